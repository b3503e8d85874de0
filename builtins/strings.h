// The string built-ins: cutting, joining, converting and examining String values, each in its
// built-in slot. A String argument arrives with one reference for the built-in, which releases it
// before it returns; a Receive String is replaced by a new handle of the result's size. The
// character-count built-ins count a lead byte and its trail byte as one character in
// double-byte mode.
#pragma once

#include <string>

#include "platform/win/wintypes.h"
#include "runtime/strheap.h"

// A String argument's text; the reference the call carried is released.
std::string KorTakeString(HSTRING h);
// A new string with text into a Receive String (the old one released); false when out of room.
bool KorStoreString(HSTRING* var, const std::string& text);
// Enters the string and number built-ins into the table.
void KorFillStringBuiltins(FARPROC* table);
void KorFillNumberBuiltins(FARPROC* table);
