// The low-memory dialog 21 and its procedure LOCKSEGMENTDLGFN, the Halt/Exit action and the
// error-box handler of the memory services and the outline store. Owns the dialog's mark, the
// repaint request noted while it is up, the place of its icon and the application hooks.
#include "shell/lowmem.h"

#include <cstdio>

#include "platform/win/dialogs/dialogs.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/kernel/resource.h"
#include "platform/win/user/user.h"
#include "resources/fdxids.h"
#include "shell/msgbox.h"
#include "shell/recovery.h"

namespace {

constexpr UINT kMsgAskAnswer = WM_USER + 0x101;   // posted by the dialog once it is up
constexpr int kMaxDisabled = 50;

MaiLowMemoryAnswerFn g_maiLowMemoryAnswer = nullptr;
BOOL g_maiLowMemoryMark = FALSE;
BOOL g_maiRepaintWanted = FALSE;
BOOL g_maiDialogUp = FALSE;   // the dialog came up (its procedure saw WM_INITDIALOG)
RECT g_rcIcon;
WORD g_idButton2 = IDS_EXIT;
BOOL (*g_maiCodeRunning)() = nullptr;
void (*g_maiQuit)() = nullptr;
MemErrorBoxFn g_memErrorBox = nullptr;

BOOL MaiApplicationCodeRunning() { return g_maiCodeRunning && g_maiCodeRunning(); }

// The program's enabled top-level windows other than except and the frame (and the list of an
// open combo box) are disabled; a fixed list, since memory is what is short.
struct DisabledWindows {
  HWND list[kMaxDisabled];
  int count;
};

HWND (*g_frameWindow)() = nullptr;

void DisableOtherWindows(HWND except, DisabledWindows* d) {
  d->count = 0;
  struct Walk { HWND except; HWND frame; DisabledWindows* d; } walk = {except, g_frameWindow ? g_frameWindow() : (HWND)0, d};
  EnumWindows(
      [](HWND h, LPARAM lp) -> BOOL {
        Walk* w = (Walk*)lp;
        if (w->d->count >= kMaxDisabled) return FALSE;
        if (h == w->except || h == w->frame || !IsWindowEnabled(h) || !MaiIsOwnWindow(h))
          return TRUE;
        char cls[16];
        GetClassName(h, cls, sizeof cls);
        if (!lstrcmpi(cls, "COMBOLBOX")) return TRUE;
        w->d->list[w->d->count++] = h;
        EnableWindow(h, FALSE);
        return TRUE;
      },
      (LPARAM)&walk);
}

void EnableWindowsAgain(const DisabledWindows& d) {
  for (int i = 0; i < d.count; i++)
    if (IsWindow(d.list[i])) EnableWindow(d.list[i], TRUE);
}

// What the views postponed: every window of the program is repainted.
void RepaintAllWindows() {
  EnumWindows(
      [](HWND h, LPARAM) -> BOOL {
        if (MaiIsOwnWindow(h)) RedrawWindow(h, nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        return TRUE;
      },
      0);
}

void EndLowMemoryDialog(HWND hDlg, int button) { EndDialog(hDlg, button); }

}  // namespace

MaiLowMemoryAnswerFn MaiSetLowMemoryAnswer(MaiLowMemoryAnswerFn fn) {
  MaiLowMemoryAnswerFn prev = g_maiLowMemoryAnswer;
  g_maiLowMemoryAnswer = fn;
  return prev;
}

BOOL LOCKSEGMENTDLGFN(HWND hDlg, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG: {
      g_maiDialogUp = TRUE;
      SetWindowText(hDlg, MsgProductName());
      char text[64];
      if (!LoadString(KrnProgramInstance(), g_idButton2, text, sizeof text))
        lstrcpy(text, g_idButton2 == IDS_HALTAPPLICATION ? "Halt Application" : "Exit");
      if (HWND button2 = GetDlgItem(hDlg, 2)) SetWindowText(button2, text);
      SetRectEmpty(&g_rcIcon);
      if (HWND icon = GetDlgItem(hDlg, IDC_LOWMEMICON)) {
        GetWindowRect(icon, &g_rcIcon);
        ScreenToClient(hDlg, (POINT*)&g_rcIcon.left);
        ScreenToClient(hDlg, (POINT*)&g_rcIcon.right);
        DestroyWindow(icon);
      }
      if (g_maiLowMemoryAnswer) PostMessage(hDlg, kMsgAskAnswer, 0, 0);
      return TRUE;
    }
    case kMsgAskAnswer: {
      int answer = g_maiLowMemoryAnswer ? g_maiLowMemoryAnswer(g_idButton2) : 0;
      if (answer) EndLowMemoryDialog(hDlg, answer);
      return TRUE;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hDlg, &ps);
      if (HICON hand = LoadIcon(0, IDI_HAND)) DrawIcon(hdc, g_rcIcon.left, g_rcIcon.top, hand);
      EndPaint(hDlg, &ps);
      return TRUE;
    }
    case WM_COMMAND:
      EndLowMemoryDialog(hDlg, (int)wParam);
      return TRUE;
  }
  return FALSE;
}

int MaiLowMemoryDialog() {
  FARPROC instance = MakeProcInstance(KrnProc(LOCKSEGMENTDLGFN), KrnProgramInstance());
  if (!instance) return -1;
  g_idButton2 = MaiApplicationCodeRunning() ? IDS_HALTAPPLICATION : IDS_EXIT;
  HWND capture = GetCapture();
  if (capture) ReleaseCapture();
  g_maiLowMemoryMark = TRUE;
  g_maiRepaintWanted = FALSE;
  HWND owner = GetActiveWindow();
  DisabledWindows disabled;
  DisableOtherWindows(owner, &disabled);
  g_maiDialogUp = FALSE;
  int button = DialogBox(KrnProgramInstance(), MAKEINTRESOURCE(IDD_LOWMEMORY), owner,
                         KrnProcAs<BOOL(HWND, UINT, WPARAM, LPARAM)>(instance));
  // A test program without the template: its driver answers in place.
  if (button == -1 && !g_maiDialogUp && g_maiLowMemoryAnswer) {
    button = g_maiLowMemoryAnswer(g_idButton2);
    if (!button) button = -1;
  }
  EnableWindowsAgain(disabled);
  g_maiLowMemoryMark = FALSE;
  if (g_maiRepaintWanted) RepaintAllWindows();
  g_maiRepaintWanted = FALSE;
  if (capture && IsWindow(capture)) {
    SetCapture(capture);
    SetFocus(capture);
  }
  FreeProcInstance(instance);
  return button;
}

BOOL MaiInLowMemoryDialog() { return g_maiLowMemoryMark; }

void MaiLowMemoryRepaintWanted() {
  if (g_maiLowMemoryMark) g_maiRepaintWanted = TRUE;
}

void MaiSetFrameWindowHook(HWND (*frame)()) { g_frameWindow = frame; }
HWND MaiFrameWindow() { return g_frameWindow ? g_frameWindow() : (HWND)0; }

void MaiSetApplicationHooks(BOOL (*codeRunning)(), void (*quit)()) {
  g_maiCodeRunning = codeRunning;
  g_maiQuit = quit;
}

void MaiHaltApplication() {
  if (MaiApplicationCodeRunning() && g_maiQuit) g_maiQuit();
  MaiThrow(-1);
}

MemErrorBoxFn MemSetErrorBoxHandler(MemErrorBoxFn fn) {
  MemErrorBoxFn prev = g_memErrorBox;
  g_memErrorBox = fn;
  return prev;
}

int MemErrorBox(HWND owner, WORD id) {
  if (g_memErrorBox) g_memErrorBox(owner, id);
  else fprintf(stderr, "Formidex: error message %u\n", (unsigned)id);
  return 0;
}
