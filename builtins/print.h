// The print built-ins: the print parameters of form printing read and set (margins in inches),
// the page rectangle of KOM_Print, the page geometry of forms, and the default printer of
// WIN.INI read, set and set up.
#pragma once

#include "platform/win/wintypes.h"

// The page geometry and the printing of forms belong to the form engine, a higher layer:
// start-up installs them (KorFormGetParmNum and KorPrtPrintForm answer FALSE while none is).
struct KorPrintHooks {
  // The page count and the page width and height in thousandths of an inch.
  void (*formGeometry)(HWND form, int* pages, LONG* width, LONG* height);
  // Prints the window on the default printer as one job; FALSE when none ran.
  BOOL (*printForm)(HWND form);
};
void KorSetPrintHooks(const KorPrintHooks* hooks);

// Fills the table slots of the print built-ins.
void KorFillPrintBuiltins(FARPROC* table);
