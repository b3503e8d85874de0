// The page rectangle that form printing hands to a form with KOM_Print: the form gets the
// rectangle's address in lParam, and KorPrtExtractRect reads the rectangle back only for that
// address while the message is being handled.
#pragma once

#include "platform/win/user/user.h"

// Sends KOM_Print to the form with wParam and the address of the page rectangle (four 16-bit
// values: left, top, right, bottom) as lParam; the form's answer.
LRESULT RunSendPrintMessage(HWND form, WPARAM wParam, const RECT* rect);
// The page rectangle of the KOM_Print being handled, when address is the lParam it came with;
// FALSE for any other address and outside KOM_Print.
BOOL RunPrintRectangle(LONG address, RECT* rect);
