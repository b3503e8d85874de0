// The print job: see print.h.
#include "shell/print.h"

#include <array>
#include <cstring>
#include <string>

#include "platform/vantor/printer.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/menu/menu.h"
#include "platform/win/user/user.h"
#include "shell/msgbox.h"

namespace {

// Drives one banded print job from start to finish. PrnRunJob opens the printer, disables the
// other windows, shows the Cancel box and then hands each band to the caller's page procedure,
// while ABORTTEST keeps pumping messages. Cancel reaches DLGFNABORT and errors reach PrnEndJob;
// both set g_abort, which the band loop and ABORTTEST poll. The statics below hold the state of
// that single job, so hooks must be set before it starts. The print parameters at the end are a
// separate table that the job loop does not read.
PrnHooks g_hooks;
// Cleared only when PrnRunJob starts, so PrnAborted still answers TRUE after a cancelled or failed
// job.
WORD g_abort;
HWND g_dialog;
// What disableOtherWindows returned; it goes back to the same hook to enable those windows again.
HLOCAL g_disabled;
HWND g_owner;        // the owner, disabled for the job
BOOL g_running;
HMENU g_sysMenu;
TEXTMETRIC g_tm;

// The file title of the current application ("" without one).
std::string FileTitle() {
  const char* name = g_hooks.fileName ? g_hooks.fileName() : nullptr;
  if (!name) return "";
  const char* t = name;
  // AnsiNext steps over whole characters, so the second byte of a double-byte character that
  // equals a backslash is not taken for a separator. "C:\APPS\ORDER.APP" gives "ORDER.APP".
  for (const char* p = name; *p; p = AnsiNext(p))
    if (*p == '/' || *p == '\\' || *p == ':') t = p + 1;
  return t;
}

// May run twice in one job: each global is zeroed once used, so the second call does nothing.
// IsWindow covers an owner destroyed while messages were let through.
void EnableOthers() {
  if (g_hooks.disableOtherWindows && g_disabled) g_hooks.disableOtherWindows(0, TRUE, g_disabled);
  g_disabled = 0;
  if (g_owner && IsWindow(g_owner)) EnableWindow(g_owner, TRUE);
  g_owner = 0;
}

void CloseAbortDialog() {
  if (!g_dialog) return;
  // Before the box is destroyed: with the owner still disabled, Windows would activate some other
  // program's window.
  EnableOthers();
  HWND dialog = g_dialog;
  // Cleared first, so that code run by the destruction no longer finds a box.
  g_dialog = 0;
  DestroyWindow(dialog);
}

}  // namespace

void PrnSetHooks(const PrnHooks* hooks) { g_hooks = hooks ? *hooks : PrnHooks(); }
const TEXTMETRIC& PrnTextMetrics() { return g_tm; }
BOOL PrnAborted() { return g_abort != 0; }
HWND PrnAbortWindow() { return g_dialog; }

// The caller owns the DC and must delete it. Without a printer the metrics of the last one stay in
// g_tm.
HDC PrnCreateDefaultDC() {
  char driver[81], device[81], port[81];
  if (!VtrGetDefaultPrinter(driver, sizeof driver, device, sizeof device, port, sizeof port)) return 0;
  HDC hdc = CreateDC(driver, device, port, nullptr);
  if (hdc) GetTextMetrics(hdc, &g_tm);
  return hdc;
}

void PrnJobTitle(char* title) {
  std::string t = std::string(MsgProductName()) + " - " + FileTitle();
  // At most 31 characters and the zero: a product name of 8 characters and the 3 of " - " leave 20
  // for the file title.
  if (t.size() > kPrnTitleField - 1) t.resize(kPrnTitleField - 1);
  memcpy(title, t.c_str(), t.size() + 1);
}

BOOL PrnRunJob(HWND owner, PRNPAGEPROC callback) {
  if (g_running) return FALSE;   // one job at a time
  g_abort = 0;
  g_dialog = 0;
  HDC hdc = PrnCreateDefaultDC();
  if (!hdc) {
    PrnEndJob(owner, SP_ERROR);
    return FALSE;
  }
  // A driver's error ends the job as a failure; the user's or the application's abort does not.
  BOOL failed = FALSE;
  // PrnEndJob sets g_abort, and that is what stops the band loop after an error.
  auto fail = [&](int code) {
    if (code != SP_USERABORT && code != SP_APPABORT) failed = TRUE;
    PrnEndJob(owner, code);
  };
  char title[kPrnTitleField];
  PrnJobTitle(title);
  // Set before any message is dispatched, so a nested call is refused.
  g_running = TRUE;
  g_disabled = g_hooks.disableOtherWindows ? g_hooks.disableOtherWindows(0, FALSE, 0) : 0;
  // The owner too: its menus would start another job, or change what is being printed, while
  // the abort procedure lets messages through.
  if (owner && IsWindowEnabled(owner)) {
    // Only an owner that was enabled is remembered; one disabled for another reason stays so after
    // the job.
    EnableWindow(owner, FALSE);
    g_owner = owner;
  }
  // WM_INITDIALOG runs inside this call, while g_dialog is still 0. If the box cannot be made, the
  // job goes on without it.
  g_dialog = CreateDialog(KrnProgramInstance(), MAKEINTRESOURCE(kPrnAbortDialog), owner, DLGFNABORT);
  // Must precede STARTDOC, since the driver may call the abort procedure from then on.
  Escape(hdc, SETABORTPROC, 0, (const void*)&ABORTTEST, nullptr);
  RECT band = {0, 0, 0, 0};
  int r = Escape(hdc, STARTDOC, (int)strlen(title), title, nullptr);
  if (r < 0) {
    fail(r);
  } else {
    r = Escape(hdc, NEXTBAND, 0, nullptr, &band);
    if (r < 0) fail(r);
    else ABORTTEST(hdc, 0);
  }
  RECT page = {0, 0, GetDeviceCaps(hdc, HORZRES), GetDeviceCaps(hdc, VERTRES)};
  // Sent even when STARTDOC or the first NEXTBAND failed; the page procedure then gets neither
  // bands nor ENDDOC.
  callback(hdc, STARTDOC, &page);
  BOOL more = TRUE;
  while (!g_abort) {
    // An empty band ends a page, and the latest answer in more decides whether another follows.
    // With one band per page, two pages give the codes 10, 3, 1, 3 (empty band), 3, 11.
    if (IsRectEmpty(&band)) {
      if (!more) break;
      callback(hdc, NEWFRAME, &page);
    }
    ABORTTEST(hdc, 0);
    more = callback(hdc, NEXTBAND, &band);
    ABORTTEST(hdc, 0);
    // Cancel during the band ends the job before the driver is asked for another.
    if (g_abort) break;
    r = Escape(hdc, NEXTBAND, 0, nullptr, &band);
    if (r < 0) fail(r);
  }
  if (g_abort) {
    // The box is already gone here, because Cancel and PrnEndJob both close it when they set
    // g_abort.
    Escape(hdc, ABORTDOC, 0, nullptr, nullptr);
  } else {
    callback(hdc, ENDDOC, &page);
    Escape(hdc, ENDDOC, 0, nullptr, nullptr);
    CloseAbortDialog();
  }
  // Needed when the box could not be created: CloseAbortDialog then returns without enabling
  // anything.
  EnableOthers();
  DeleteDC(hdc);
  g_running = FALSE;
  return !failed;
}

BOOL ABORTTEST(HDC, int) {
  MSG msg;
  while (!g_abort && PeekMessage(&msg, 0, 0, 0, PM_REMOVE | PM_NOYIELD)) {
    // With this hook IsDialogMessage is not called here; the hook learns of the box through
    // addModeless.
    if (g_hooks.processMessage) {
      g_hooks.processMessage(&msg);
    } else if (!g_dialog || !IsDialogMessage(g_dialog, &msg)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
  if (g_hooks.waitMessage) g_hooks.waitMessage(0);
  // FALSE tells the driver to stop printing.
  return !g_abort;
}

BOOL DLGFNABORT(HWND hwnd, UINT message, WPARAM, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      g_sysMenu = GetSystemMenu(hwnd, FALSE);
      SetWindowText(hwnd, MsgProductName());
      SetDlgItemText(hwnd, kPrnAbortFileName, FileTitle().c_str());
      PrnCenterDialog(hwnd);
      SetFocus(hwnd);
      if (g_hooks.addModeless) g_hooks.addModeless(hwnd);
      return TRUE;
    case WM_INITMENU:
      if (g_sysMenu) EnableMenuItem(g_sysMenu, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
      return TRUE;
    // The control id is not looked at: every command from the box cancels the job.
    case WM_COMMAND:
      g_abort = TRUE;
      // The two differ while CreateDialog has not yet returned; the box is then destroyed
      // directly.
      if (g_dialog == hwnd) CloseAbortDialog();
      else DestroyWindow(hwnd);
      return TRUE;
    case WM_DESTROY:
      if (g_hooks.removeModeless) g_hooks.removeModeless(hwnd);
      return FALSE;
  }
  return FALSE;
}

void PrnEndJob(HWND owner, int code) {
  g_abort = TRUE;
  CloseAbortDialog();
  WORD c = (WORD)code;
  // SP_OUTOFDISK, -4, becomes 0xFFFC, which has the SP_NOTREPORTED bit, so 2011 is shown. The cast
  // back to short restores the sign for the cases.
  if (!(c & SP_NOTREPORTED)) return;   // the spooler has told the user already
  UINT id = 2012;
  switch ((short)c) {
    case SP_OUTOFMEMORY: id = 2113; break;
    case SP_OUTOFDISK: id = 2011; break;
    case SP_USERABORT:
    case SP_APPABORT: id = 0; break;
  }
  if (id) MsgBoxId(owner, id, MB_ICONEXCLAMATION);
}

void PrnCenterDialog(HWND hwnd) {
  RECT rc;
  GetWindowRect(hwnd, &rc);
  int width = rc.right - rc.left, height = rc.bottom - rc.top;
  HWND parent = GetParent(hwnd);
  POINT pt;
  PrnCenterPoint(parent ? parent : GetDesktopWindow(), &pt, width, height);
  // The point is the centre, MoveWindow wants the corner: centre 400,300 and a box of 300 by 100
  // give 250,250.
  MoveWindow(hwnd, pt.x - width / 2, pt.y - height / 2, width, height, FALSE);
  ShowWindow(hwnd, SW_SHOW);
}

void PrnCenterPoint(HWND hwnd, POINT* point, int width, int height) {
  HDC hdc = GetDC(hwnd);
  int sx = GetDeviceCaps(hdc, HORZRES), sy = GetDeviceCaps(hdc, VERTRES);
  ReleaseDC(hwnd, hdc);
  if (IsIconic(hwnd)) {
    point->x = sx / 2;
    point->y = sy / 2;
    return;
  }
  RECT rc;
  GetWindowRect(hwnd, &rc);
  int x = (rc.left + rc.right) / 2, y = (rc.top + rc.bottom) / 2;
  int hx = width / 2, hy = height / 2;
  // Keeps the box on the screen: centre 570, width 200 and a screen of 640 give 540, so the box
  // spans 440 to 640.
  if (x + hx > sx) x = sx - hx;
  else if (x < hx) x = hx;
  if (y + hy > sy) y = sy - hy;
  else if (y < hy) y = hy;
  point->x = x;
  point->y = y;
}

namespace {
// Indexed by parameter number; index 0 and parameter 2 are never used.
constexpr std::array<SHORT, 10> kDefaults = {0, 0, 0, 1, 0, 0, 1, 1, 1, 0};
std::array<SHORT, 10> g_parms = kDefaults;
BOOL IsParm(int parm) { return parm >= 1 && parm <= 9 && parm != 2; }
}  // namespace

BOOL WobGetPrintParm(int parm, SHORT* value) {
  if (!IsParm(parm)) return FALSE;
  *value = g_parms[parm];
  return TRUE;
}

BOOL WobSetPrintParm(int parm, SHORT value) {
  // A refused call leaves the stored value as it was.
  if (!IsParm(parm)) return FALSE;
  switch (parm) {
    case PRT_nCopyCount:
      if (value < 1) return FALSE;
      break;
    case PRT_nMarginLeft:
    case PRT_nMarginTop:
      if (value < 0 || value > 31999) return FALSE;
      break;
    case PRT_nDraftMode:
    case PRT_nPrintAll:
    case PRT_nShowFormPageRect: value = value != 0; break;
  }
  // The page numbers have no case above and are stored unchecked.
  g_parms[parm] = value;
  return TRUE;
}

void WobResetPrintParms() {
  g_parms = kDefaults;
}
