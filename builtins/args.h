// The argument and result conventions the built-ins share: a String argument arrives with one
// reference for the built-in, which releases it; a new String has one reference; a Receive
// String is replaced by a new handle; Number results are written into the result slot. A Boolean
// argument is a word: only its low 16 bits are set.
#pragma once

#include <string>

#include "platform/win/wintypes.h"
#include "runtime/strheap.h"

// The text of a String argument (up to its first NUL), its reference released.
std::string KorTakeText(HSTRING h);
// A new string of exactly size bytes (which should end with a NUL) with one reference; 0 when
// there is no room.
HSTRING KorNewBytes(const void* data, LONG size);
// A new string holding text and a NUL, with one reference; 0 when there is no room.
HSTRING KorNewString(const std::string& text);
// Replaces the Receive String's handle by a new one holding text; on failure the variable holds
// the null string and the result is false.
bool KorStoreString(HSTRING* var, const std::string& text);
// A Receive String's variable, which may lie at any address: read and written by bytes.
HSTRING KorVar(const HSTRING* var);
void KorSetVar(HSTRING* var, HSTRING h);
// A Receive String made the null string (its old string released).
void KorClearString(HSTRING* var);
// A Number argument as a long (0 for null), and a long as the Number result.
LONG KorLongOf(const BYTE* v);
BYTE* KorNumberResult(BYTE* r, LONG n);
