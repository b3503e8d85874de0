// The progress dialog of long operations (dialog 12, STATUSDLGFN): creation, the status lines,
// the throttled count and meter, and the pump that lets only paint and the button through. Also
// the file layer's progress display of a text read. The reader, the compiler and the frame (its
// hourglass) call it.
#include "editor/status.h"

#include <cstdint>
#include <cstdio>

#include "appfile/appfile.h"
#include "editor/oed.h"
#include "editor/view.h"
#include "platform/pellix/pellix.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/kernel/resource.h"
#include "platform/win/user/user.h"

namespace {
constexpr int kLine1 = 1201, kLine2 = 1202, kCount = 1203, kMeter = 1205, kButton = 2;
constexpr UINT kOkText = 2031, kReadingText = 2032;
constexpr DWORD kThrottleMs = 250;
constexpr int kPumpEvery = 50;

HWND g_dialog, g_meter;
int g_pressed;
DWORD g_count, g_total, g_position, g_threshold, g_lastUpdate;
WORD g_pumpCounter;
BOOL g_unattended, g_batch;
HLOCAL g_disabled;
HLOCAL (*g_disableWindows)(HWND, BOOL, HLOCAL);

// The meter's percent of position (limited to 0 .. total), rounded to nearest, and the position
// at which it moves to the next percent. Both in 64 bits: a file size as the total passes the
// 32-bit product of position x 100 long before it passes 32 bits itself.
DWORD Percent(DWORD position, DWORD total) {
  if (position > total) position = total;
  return (DWORD)(((uint64_t)total / 2 + (uint64_t)position * 100) / total);
}
DWORD NextThreshold(DWORD percent, DWORD total) { return (DWORD)(((uint64_t)percent + 1) * total / 100); }
}  // namespace

void EdcSetWindowTextId(HWND hwnd, UINT stringId) {
  char text[81];
  if (!LoadString(KrnProgramInstance(), stringId, text, sizeof text)) text[0] = 0;
  SetWindowText(hwnd, text);
}

BOOL STATUSDLGFN(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      g_dialog = dlg;
      if (g_disableWindows) g_disabled = g_disableWindows(dlg, FALSE, 0);
      g_total = g_position = g_threshold = g_lastUpdate = 0;
      g_meter = GetDlgItem(dlg, kMeter);
      if (g_meter) {
        ShowWindow(g_meter, SW_HIDE);
        SendMessage(g_meter, PLX_METER_SETRANGE, 100, 0);
        SendMessage(g_meter, PLX_METER_SETPOS, 0, 0);
      }
      return TRUE;
    case WM_COMMAND:
      g_pressed = (int)wParam;
      return TRUE;
    case WM_SETCURSOR:
      SetCursor(LoadCursor(0, (HWND)wParam == dlg ? IDC_WAIT : IDC_ARROW));
      SetWindowLong(dlg, DWL_MSGRESULT, TRUE);
      return TRUE;
    case WM_NCDESTROY:
      g_meter = 0;
      g_dialog = 0;
      if (g_disableWindows && g_disabled) g_disabled = g_disableWindows(0, TRUE, g_disabled);
      g_disabled = 0;
      return FALSE;
  }
  (void)lParam;
  return FALSE;
}

BOOL EdcCreateStatusDialog(HWND owner) {
  if (g_dialog) EdcCloseStatusDialog();
  g_count = 0;
  g_pressed = 0;
  return CreateDialog(KrnProgramInstance(), MAKEINTRESOURCE(12), owner, STATUSDLGFN) != 0;
}

BOOL EdcEnsureStatusDialog() {
  if (g_dialog) return TRUE;
  if (!EdcCreateStatusDialog(0)) return FALSE;
  EdcSetWindowTextId(GetDlgItem(g_dialog, kButton), kOkText);
  ShowWindow(g_dialog, SW_SHOW);
  UpdateWindow(g_dialog);
  return TRUE;
}

void EdcCloseStatusDialog() {
  if (!g_dialog) return;
  HWND dialog = g_dialog;
  if (GetActiveWindow() == dialog) {
    HWND owner = GetWindow(dialog, GW_OWNER);
    if (owner) SetActiveWindow(owner);
  }
  DestroyWindow(dialog);
  g_dialog = 0;
  g_meter = 0;
}

HWND EdcStatusDialog() { return g_dialog; }
DWORD EdcProgressCount() { return g_count; }

void EdcStatusSetTitle(UINT stringId) {
  if (EdcEnsureStatusDialog()) EdcSetWindowTextId(GetDlgItem(g_dialog, kLine1), stringId);
}

void EdcStatusSetText(UINT stringId) {
  if (!EdcEnsureStatusDialog()) return;
  EdcSetWindowTextId(GetDlgItem(g_dialog, kLine2), stringId);
  UpdateWindow(g_dialog);
}

void EdcProgressSetTotal(DWORD total) {
  g_total = total;
  g_position = g_threshold = 0;
  if (g_meter) {
    SendMessage(g_meter, PLX_METER_SETPOS, 0, 0);
    ShowWindow(g_meter, total ? SW_SHOW : SW_HIDE);
    UpdateWindow(g_meter);
  }
}

void EdcProgressStep(DWORD value) {
  if (value == 1) g_position++;
  else g_position = value;
  if (g_position > g_total) g_position = g_total;
  EdcProgressUpdate();
}

void EdcProgressUpdate() {
  g_count++;
  if (!g_dialog) return;
  DWORD now = GetTickCount();
  bool meter = g_total && g_meter;
  bool due = meter && g_position >= g_threshold;
  if (now - g_lastUpdate < kThrottleMs && !due) return;
  g_lastUpdate = now;
  if (due) {
    DWORD percent = Percent(g_position, g_total);
    g_threshold = NextThreshold(percent, g_total);
    SendMessage(g_meter, PLX_METER_SETPOS, percent, 0);
    UpdateWindow(g_meter);
  }
  char text[16];
  snprintf(text, sizeof text, "%lu", (unsigned long)g_count);
  SetDlgItemText(g_dialog, kCount, text);
}

int EdcPumpStatusDialog() {
  if (++g_pumpCounter < kPumpEvery) return 0;
  g_pumpCounter = 0;
  if (!g_dialog || g_unattended) return 0;
  g_pressed = 0;
  // Only the button's messages and the paints are taken out of the queue; everything else (keys
  // and commands typed meanwhile) stays queued for when the operation ends.
  auto dispatch = [](MSG* msg) {
    if (!IsDialogMessage(g_dialog, msg)) {
      TranslateMessage(msg);
      DispatchMessage(msg);
    }
  };
  MSG msg;
  while (g_dialog) {
    HWND button = GetDlgItem(g_dialog, kButton);
    if (button && PeekMessage(&msg, button, 0, 0, PM_REMOVE)) {
      dispatch(&msg);
      continue;
    }
    if (!PeekMessage(&msg, 0, WM_PAINT, WM_PAINT, PM_REMOVE) && !PeekMessage(&msg, 0, WM_PAINTICON, WM_PAINTICON, PM_REMOVE))
      break;
    if (msg.hwnd && (OedIsViewWindow(msg.hwnd) || msg.hwnd == OedEditControl())) {
      break;   // the views and the edit keep their update regions: repainted when it ends
    }
    dispatch(&msg);
  }
  return g_pressed;
}

void EdcSetUnattended(BOOL on) { g_unattended = on; }
BOOL EdcUnattended() { return g_unattended; }
void EdcSetBatchMode(BOOL on) { g_batch = on; }
BOOL EdcBatchMode() { return g_batch; }
void EdcSetDisableWindowsHook(HLOCAL (*fn)(HWND, BOOL, HLOCAL)) { g_disableWindows = fn; }

namespace {
BOOL ReadBegin(HWND owner, DWORD size) {
  if (!EdcCreateStatusDialog(owner)) return FALSE;
  EdcSetWindowTextId(GetDlgItem(g_dialog, kLine1), kReadingText);
  if (g_batch) ShowWindow(GetDlgItem(g_dialog, kButton), SW_HIDE);
  ShowWindow(g_dialog, SW_SHOWNA);
  UpdateWindow(g_dialog);
  EdcProgressSetTotal(size);
  return TRUE;
}

BOOL ReadStep(DWORD position) {
  EdcProgressStep(position);
  HWND frame = OedFrameWindow();
  if (frame && IsIconic(frame)) return FALSE;
  return EdcPumpStatusDialog() == IDCANCEL;
}

void ReadEnd() { EdcCloseStatusDialog(); }

const AppFileProgress kReadProgress = {ReadBegin, ReadStep, ReadEnd};
}  // namespace

void EdcInstallReadProgress() { AppFileSetProgress(&kReadProgress); }
