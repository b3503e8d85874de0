// The print built-ins: the print parameters of form printing read and set (margins in inches),
// the page rectangle of KOM_Print, the page geometry of forms, and the default printer of
// WIN.INI read, set and set up.
#pragma once

#include "platform/win/wintypes.h"

// The page geometry of forms belongs to the form engine, a higher layer: start-up installs it
// (KorFormGetParmNum answers FALSE while none is installed).
struct KorPrintHooks {
  // The page count and the page width and height in thousandths of an inch.
  void (*formGeometry)(HWND form, int* pages, LONG* width, LONG* height);
};
void KorSetPrintHooks(const KorPrintHooks* hooks);

// Fills the table slots of the print built-ins.
void KorFillPrintBuiltins(FARPROC* table);
