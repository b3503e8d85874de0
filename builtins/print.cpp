// The print built-ins (see print.h).
#include "builtins/print.h"

#include <algorithm>
#include <string>

#include "builtins/args.h"
#include "builtins/window.h"
#include "outline/heap.h"
#include "platform/vantor/number.h"
#include "platform/vantor/printer.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/user/user.h"
#include "runtime/printmsg.h"
#include "runtime/strheap.h"
#include "shell/print.h"

namespace {

const KorPrintHooks* g_hooks = nullptr;

// Margins are kept in thousandths of an inch and given in inches.
bool IsMargin(LONG parm) { return parm == PRT_nMarginLeft || parm == PRT_nMarginTop; }

WORD KorPrtGetParmNum(const BYTE* parm, BYTE* out) {
  LONG p = KorLongOf(parm);
  SHORT value = 0;
  if (!WobGetPrintParm((int)p, &value)) return FALSE;
  BYTE n[NUM_SIZE];
  NumFromShort(n, value);
  if (IsMargin(p)) {
    BYTE inches[NUM_SIZE];
    if (!NumShift10(inches, n, -3)) return FALSE;
    NumCopy(n, inches);
  }
  NumCopy(out, n);
  return TRUE;
}

// A value that does not fit 16 bits is refused rather than stored by its low bits (65.536
// inches would otherwise become a margin of 0).
WORD KorPrtSetParmNum(const BYTE* parm, const BYTE* value) {
  LONG p = KorLongOf(parm);
  BYTE n[NUM_SIZE];
  NumCopy(n, value);
  NumNullToZero(n);
  if (IsMargin(p)) {
    BYTE thousandths[NUM_SIZE];
    if (!NumShift10(thousandths, n, 3)) return FALSE;
    NumCopy(n, thousandths);
  }
  int64_t whole = NumToInt64(n);
  if (whole < -32768 || whole > 32767) return FALSE;
  return WobSetPrintParm((int)p, (SHORT)whole);
}

WORD KorPrtSetParmDefaults() {
  WobResetPrintParms();
  return TRUE;
}

constexpr int kPrinterRoom = 80;   // 79 characters and the NUL

WORD KorPrtGetDefault(HSTRING* device, HSTRING* driver, HSTRING* port) {
  char dev[kPrinterRoom], drv[kPrinterRoom], prt[kPrinterRoom];
  if (VtrGetDefaultPrinter(drv, sizeof drv, dev, sizeof dev, prt, sizeof prt)) {
    bool stored = KorStoreString(device, dev);
    stored = KorStoreString(driver, drv) && stored;
    if (KorStoreString(port, prt) && stored) return TRUE;
  }
  KorClearString(device);
  KorClearString(driver);
  KorClearString(port);
  return FALSE;
}

// The set-up runs on the default printer with "winhelp.hlp" behind its Help button (shown when
// help is TRUE); the strings receive the printer in force afterwards.
WORD KorPrtSetup(HSTRING* device, HSTRING* driver, HSTRING* port, WORD help) {
  char dev[kPrinterRoom], drv[kPrinterRoom], prt[kPrinterRoom];
  VtrGetDefaultPrinter(drv, sizeof drv, dev, sizeof dev, prt, sizeof prt);
  BOOL ok = VtrPrinterSetupHelp(GetActiveWindow(), dev, drv, prt, kPrinterRoom, "winhelp.hlp", help != 0);
  bool stored = KorStoreString(device, dev);
  stored = KorStoreString(driver, drv) && stored;
  stored = KorStoreString(port, prt) && stored;
  return ok && stored;
}

WORD KorPrtSetDefault(HSTRING device, HSTRING driver, HSTRING port) {
  std::string dev = KorTakeText(device), drv = KorTakeText(driver), prt = KorTakeText(port);
  if (dev.empty() || drv.empty() || prt.empty()) return FALSE;
  return WriteProfileString("windows", "device", (dev + "," + drv + "," + prt).c_str());
}

// Only the page rectangle of the KOM_Print being handled is read: any other address is refused
// rather than read from.
WORD KorPrtExtractRect(const BYTE* address, BYTE* left, BYTE* top, BYTE* right, BYTE* bottom) {
  RECT r;
  if (!RunPrintRectangle(KorLongOf(address), &r)) return FALSE;
  NumFromLong(left, r.left);
  NumFromLong(top, r.top);
  NumFromLong(right, r.right);
  NumFromLong(bottom, r.bottom);
  return TRUE;
}

// ---- the page geometry of forms -----------------------------------------------------------------

enum : LONG { FORM_nFormWidth = 1, FORM_nFormHeight = 2, FORM_nFormPages = 3 };

// The item behind a window of the running application (0: none).
HITEM ItemOf(HWND window) {
  const KorWindowHooks* windows = KorGetWindowHooks();
  return windows && windows->windowItem && window ? windows->windowItem(window) : 0;
}

// Only form windows, table windows and dialog boxes print.
WORD KorPrtPrintForm(HWND form) {
  HITEM item = ItemOf(form);
  if (!item || !g_hooks || !g_hooks->printForm) return FALSE;
  WORD type = OutlItemType(item);
  if (type != 1 && type != 2 && type != 66) return FALSE;
  return g_hooks->printForm(form);
}

// The kinds with pages: form windows, table windows, child tables, dialog boxes and the Lumora
// table kinds.
bool HasPages(WORD type) { return (type >= 1 && type <= 3) || type == 66 || type == 273 || type == 274; }

WORD KorFormGetParmNum(HWND form, const BYTE* parm, BYTE* out) {
  HITEM item = ItemOf(form);
  if (!item || !HasPages(OutlItemType(item)) || !g_hooks || !g_hooks->formGeometry) return FALSE;
  int pages = 1;
  LONG width = 0, height = 0;
  g_hooks->formGeometry(form, &pages, &width, &height);
  BYTE n[NUM_SIZE];
  switch (KorLongOf(parm)) {
    case FORM_nFormWidth:
    case FORM_nFormHeight: {
      BYTE units[NUM_SIZE];
      NumFromLong(units, KorLongOf(parm) == FORM_nFormWidth ? width : height);
      if (!NumShift10(n, units, -3)) return FALSE;
      break;
    }
    case FORM_nFormPages: NumFromLong(n, std::max(pages, 1)); break;
    default: return FALSE;
  }
  NumCopy(out, n);
  return TRUE;
}

}  // namespace

void KorSetPrintHooks(const KorPrintHooks* hooks) { g_hooks = hooks; }

void KorFillPrintBuiltins(FARPROC* t) {
  t[192 - 1] = KrnProc(&KorPrtPrintForm);
  t[193 - 1] = KrnProc(&KorPrtGetParmNum);
  t[194 - 1] = KrnProc(&KorPrtSetParmNum);
  t[195 - 1] = KrnProc(&KorPrtSetParmDefaults);
  t[200 - 1] = KrnProc(&KorFormGetParmNum);
  t[266 - 1] = KrnProc(&KorPrtExtractRect);
  t[389 - 1] = KrnProc(&KorPrtSetup);
  t[390 - 1] = KrnProc(&KorPrtGetDefault);
  t[391 - 1] = KrnProc(&KorPrtSetDefault);
}
