// The IDE frame window "Fdx:OutlFrame": its MDI client (id 1), status bar (id 2) and tool bar
// (id 3), their layout, menu prompts in the status bar, the tool bar's notifications, the show
// request, the menu state on WM_INITMENU, settings changes and closing. Owns the program-wide
// window handles of the editor. The shell registers the class and creates the frame; every menu
// command comes here and goes on to OedCommand.
#include <vector>

#include "editor/debug.h"
#include "editor/edit.h"
#include "editor/oed.h"
#include "editor/run.h"
#include "editor/options.h"
#include "editor/status.h"
#include "editor/toolsbox.h"

#include "appfile/appfile.h"
#include "editor/clipboard.h"
#include "editor/edc.h"
#include "editor/incfile.h"
#include "editor/view.h"
#include "fed/tools.h"
#include "fed/wob.h"
#include "fed/wspec.h"
#include "outline/attr.h"
#include "outline/doc.h"
#include "outline/itype.h"
#include "outline/tree.h"
#include "platform/win/controls/controls.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/kernel/resource.h"
#include "platform/win/menu/menu.h"
#include "platform/win/user/user.h"
#include "resources/fdxids.h"
#include "shell/prefs.h"

namespace {

// This instance's top-level windows, in their order, directly behind the first of them: the
// program comes to the front as one block.
void RestackOwnWindows(HWND frame) {
  WORD own = GetWindowWord(frame, GWW_HINSTANCE);
  std::vector<HWND> windows;
  for (HWND h = GetWindow(GetDesktopWindow(), GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
    if (GetWindowWord(h, GWW_HINSTANCE) == own) windows.push_back(h);
  for (size_t i = 1; i < windows.size(); i++)
    SetWindowPos(windows[i], windows[i - 1], 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

constexpr int kFrameMdiClientId = 1, kFrameStatusBarId = 2, kFrameToolBarId = 3;
constexpr int kToolBarHeight = 27;
constexpr int kWindowMenuPos = 7;
constexpr UINT kHelpIndex = 3;   // HELP_INDEX

HWND g_frame, g_client, g_optionsBox, g_editControl;
void (*g_displayRebuild)();
void (*g_exitCleanup)();
DWORD g_objectClient;
BOOL g_menuPrompt;

void StatusText(UINT id) {
  HWND bar = g_frame ? GetDlgItem(g_frame, kFrameStatusBarId) : 0;
  if (!bar) return;
  char text[256] = "";
  if (id) LoadString(KrnProgramInstance(), id, text, sizeof text);
  SetWindowText(bar, text);
}

void Layout(HWND frame) {
  RECT rc;
  GetClientRect(frame, &rc);
  if (HWND bar = GetDlgItem(frame, kFrameToolBarId)) {
    MoveWindow(bar, 0, 0, rc.right, kToolBarHeight, TRUE);
    if (PrfGetInt(IDS_KEY_TOOLBAR)) rc.top += kToolBarHeight;
  }
  if (HWND bar = GetDlgItem(frame, kFrameStatusBarId)) {
    int h = GetSystemMetrics(SM_CYMENU) + 1;
    MoveWindow(bar, 0, rc.bottom - h, rc.right, h, TRUE);
    if (PrfGetInt(IDS_KEY_STATUSBAR)) rc.bottom -= h;
  }
  InflateRect(&rc, GetSystemMetrics(SM_CXBORDER), GetSystemMetrics(SM_CYBORDER));
  if (g_client)
    MoveWindow(g_client, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, TRUE);
  OedAutoTile();
}

BOOL CreateChildren(HWND frame) {
  // Without the "mdiclient" class (the controls register it at start-up) the frame goes on
  // without a client.
  WNDCLASS mdiClass;
  if (GetClassInfo(0, "mdiclient", &mdiClass) && !OedCreateMdiClient(frame)) return FALSE;
  if (!OedCreateStatusBar(frame, kFrameStatusBarId, 0)) return FALSE;
  if (PrfGetInt(IDS_KEY_STATUSBAR)) ShowWindow(GetDlgItem(frame, kFrameStatusBarId), SW_SHOWNA);
  if (!OedCreateToolBar(frame, kFrameToolBarId)) return FALSE;
  if (PrfGetInt(IDS_KEY_TOOLBAR)) ShowWindow(GetDlgItem(frame, kFrameToolBarId), SW_SHOWNA);
  return TRUE;
}

// Notifications of the tool bar: the prompt while pressed, the command on release over the
// button unless its menu entry is gray (a beep then), the default prompt otherwise.
void ToolBarNotify(HWND frame, HWND bar, WORD code) {
  LRESULT command = SendMessage(bar, WM_USER + 11, 0, 0);
  if (code == 1) {
    if (command >= 0) StatusText((UINT)(4000 + command));
  } else if (code == 2) {
    StatusText(IDS_HELPPROMPT);
    if (command < 0) return;
    HMENU menu = GetMenu(frame);
    if (command != 841 && command != 842) OedInitFrameMenu(frame, menu);
    UINT state = menu ? GetMenuState(menu, (UINT)command, MF_BYCOMMAND) : 0;
    if (state == (UINT)-1 || (state & (MF_GRAYED | MF_DISABLED))) {
      MessageBeep(0);
      return;
    }
    SendMessage(frame, WM_COMMAND, (WPARAM)command, 0);
  } else if (code == 3) {
    StatusText(IDS_HELPPROMPT);
  }
}

// The frame's show state in "Outline Window State:" of the Design-time Settings: Normal 2,
// Minimized 1, Maximized 0; nothing in user mode or while Temporary Positioning is on.
void StoreFrameState(WPARAM sizeType) {
  if (WobIsUserMode() || OedTemporaryPositioning() || FedPositionsFrozen() || !DocCurRecord()) return;
  WORD value;
  if (sizeType == SIZE_RESTORED) value = 2;
  else if (sizeType == SIZE_MINIMIZED) value = 1;
  else if (sizeType == SIZE_MAXIMIZED) value = 0;
  else return;
  HITEM item = OutlFindPath(0, {ITYP_Application, ITYP_DesignOptions, ITYP_OutlineState, 0});
  if (!item) return;
  WORD len = 0;
  const BYTE* old = AttrFind(item, ATAG_LIST, &len);
  if (old && len == 2 && GetWord(old, 0) == value) return;
  AttrSet(item, ATAG_LIST, &value, 2);
}

// The frame's place and size in "Outline Window Location and Size", while it is neither
// minimised nor maximised.
void StoreFramePosition(HWND frame) {
  if (WobIsUserMode() || OedTemporaryPositioning() || IsIconic(frame) || IsZoomed(frame)) return;
  FedSaveToolWindowPosition(frame, ITYP_OutlinePosition);
}

}  // namespace

HWND OedFrameWindow() { return g_frame; }
void OedSetDisplayRebuild(void (*fn)()) { g_displayRebuild = fn; }
void OedSetExitCleanup(void (*fn)()) { g_exitCleanup = fn; }
HWND OedMdiClient() { return g_client; }
HWND OedOptionsBox() { return g_optionsBox; }
HWND OedToolsBox() { return FedToolsBox(); }
HWND OedEditControl() { return g_editControl; }
void OedSetOptionsBox(HWND hwnd) { g_optionsBox = hwnd; }
void OedSetEditControl(HWND hwnd) {
  g_editControl = hwnd;
  OedRefreshOptionsBox();   // editing started or ended: the box changes mode
}
DWORD OedObjectClient() { return g_objectClient; }
void OedSetObjectClient(DWORD client) { g_objectClient = client; }

HWND OedCreateMdiClient(HWND frame) {
  CLIENTCREATESTRUCT ccs = {};
  HMENU menu = GetMenu(frame);
  ccs.hWindowMenu = menu ? GetSubMenu(menu, kWindowMenuPos) : 0;
  ccs.idFirstChild = IDM_FIRSTMDICHILD;
  g_client = CreateWindow("mdiclient", "",
                          WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_BORDER | WS_VSCROLL |
                              WS_HSCROLL,
                          0, 0, 0, 0, frame, (HMENU)kFrameMdiClientId, KrnProgramInstance(), &ccs);
  if (g_client) ShowWindow(g_client, SW_SHOW);
  return g_client;
}

void OedUpdateFrame() {
  if (!g_frame) return;
  UpdateWindow(g_frame);
  for (int id : {kFrameToolBarId, kFrameMdiClientId, kFrameStatusBarId})
    if (HWND child = GetDlgItem(g_frame, id)) UpdateWindow(child);
}

COLORREF OedEnhanceColor(int index) {
  static const COLORREF kColours[6] = {0x0000FF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFF0000, 0xFF00FF};
  return index >= 0 && index < 6 ? kColours[index] : 0;
}

WORD OedPreTranslateMessage(MSG*) { return 0; }

LRESULT OEDFRAMEWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT clip = 0;
  if (EdcClipboardMessage(hwnd, msg, wParam, lParam, &clip)) return clip;
  switch (msg) {
    case WM_NCLBUTTONDOWN:
      if (OedCommitOnBorderClick(wParam)) return 0;
      break;
    case WM_NCCREATE:
      g_frame = hwnd;
      if (!CreateChildren(hwnd)) return FALSE;
      AppFileSetLoadHook(OedAfterLoad);
      break;
    case WM_CREATE:
      OedAddArrangeMenus(hwnd);
      break;
    case WM_INITMENU:
      OedInitFrameMenu(hwnd, (HMENU)wParam);
      break;
    case kOedShowItemMessage:
      OedShowRequestedItem();
      return 0;
    case WM_ACTIVATE:
      if (!WobIsUserMode()) OedReownBoxes(hwnd, LOWORD(wParam) != WA_INACTIVE);
      break;
    case kOedTakeBoxesMessage:
      OedFrameTakesBoxes();
      return 0;
    case WM_ACTIVATEAPP:
      if (wParam) PostMessage(hwnd, kOedActivatedMessage, wParam, lParam);
      break;
    case kOedActivatedMessage:
      if (DocCurRecord() && !WobIsUserMode()) RestackOwnWindows(hwnd);
      // Libraries changed while the program was in the background are brought in again.
      if (DocCurRecord() && !WobIsUserMode() && !IncIsCheckSuppressed() && PrfGetInt(IDS_KEY_INCCHECK))
        IncCheckAtLoad(TRUE);
      return 0;
    case WM_TIMER:
      StatusText(IDS_HELPPROMPT);
      break;
    case WM_SIZE:
      if (wParam != SIZE_MINIMIZED) Layout(hwnd);
      if (wParam == SIZE_MINIMIZED || wParam == SIZE_RESTORED || wParam == SIZE_MAXIMIZED)
        OedBoxesFollowFrame(wParam == SIZE_MINIMIZED);
      if (EdcCommitPendingEdit(TRUE)) {
        StoreFrameState(wParam);
        StoreFramePosition(hwnd);
      }
      return 0;
    case WM_MOVE:
      if (EdcCommitPendingEdit(TRUE)) StoreFramePosition(hwnd);
      break;
    case WM_NCLBUTTONDBLCLK: {
      // A double click on a maximised view's system-menu icon in the menu bar closes the view.
      POINT pt = {(int16_t)LOWORD((DWORD)lParam), (int16_t)HIWORD((DWORD)lParam)};
      if (WobMdiMenuIconDblClick(hwnd, g_client, (int)wParam, pt)) return 0;
      break;
    }
    case WM_COMMAND:
      if (wParam == 890 || wParam == 891) return OedCommand(hwnd, wParam, lParam);
      if (wParam == kFrameToolBarId && LOWORD((DWORD)lParam)) {
        ToolBarNotify(hwnd, (HWND)LOWORD((DWORD)lParam), HIWORD((DWORD)lParam));
        return 0;
      }
      if (LOWORD((DWORD)lParam) == 0) {
        if (HIWORD((DWORD)lParam) != 1)
          SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        if (OedCommand(hwnd, wParam, lParam)) return 0;
      }
      break;
    case WM_MENUSELECT: {
      g_menuPrompt = TRUE;
      UINT id = wParam;
      WORD flags = LOWORD((DWORD)lParam);
      if (flags == 0xFFFF || id == 0 || id > 4095) StatusText(0);
      else if (id >= IDM_FIRSTMDICHILD) StatusText(IDS_ACTIVATEWINDOW);
      else StatusText(4000 + id);
      break;
    }
    case WM_SETCURSOR:
      if (g_menuPrompt) {
        g_menuPrompt = FALSE;
        StatusText(IDS_HELPPROMPT);
      }
      if (EdcStatusDialog()) {   // a long operation runs
        SetCursor(LoadCursor(0, IDC_WAIT));
        return TRUE;
      }
      break;
    case 0x83FF:
      // Context help from the F1 filter: lParam is the program's WinHelp entry. Item-specific
      // topics come with the outline views; until then the index opens.
      if (lParam) ((BOOL(*)(UINT, DWORD))lParam)(kHelpIndex, 0);
      return 0;
    case WM_WININICHANGE:
      // A changed setting rebuilds the outline's fonts (the shell's share) and repaints the views.
      if (PrfLoad((LPCSTR)lParam) && g_displayRebuild) {
        g_displayRebuild();
        OedInvalidateAllViews();
      }
      break;
    case WM_SYSCOLORCHANGE:
      if (g_displayRebuild) g_displayRebuild();
      OedInvalidateAllViews();
      break;
    case WM_SYSCOMMAND:
      if (OedFrameSysCommand(hwnd, wParam, lParam)) return 0;
      break;
    case WM_QUERYENDSESSION:
      return DbgIsStopped() ? 0 : OedQuerySave();
    case WM_ENDSESSION:
      // The session ends: the program's exit clean-up runs (the shell installs it).
      if (wParam && g_exitCleanup) g_exitCleanup();
      return 0;
    case WM_CLOSE: {
      // Refused while the running application is stopped in the debugger.
      if (OedCheckStopped()) return 0;
      if (DocCurRecord() && !OedQuerySave()) return 0;
      char help[32];
      if (!LoadString(KrnProgramInstance(), IDS_HELPFILE, help, sizeof help)) lstrcpy(help, "fdxide.hlp");
      WinHelp(hwnd, help, HELP_QUIT, 0);
      DestroyWindow(hwnd);
      return 0;
    }
    case WM_DESTROY:
      // The floating boxes may be owned by no window (or by a design window that went): they go
      // with the frame however it is destroyed.
      if (g_optionsBox && IsWindow(g_optionsBox)) DestroyWindow(g_optionsBox);
      g_optionsBox = 0;
      if (HWND tab = OedTabOrderBox()) DestroyWindow(tab);
      if (HWND tools = FedToolsBox()) DestroyWindow(tools);
      PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY:
      EdcClearUndo();
      AppFileSetLoadHook(nullptr);
      g_frame = 0;
      g_client = 0;
      break;
  }
  if (g_client) return DefFrameProc(hwnd, g_client, msg, wParam, lParam);
  return DefWindowProc(hwnd, msg, wParam, lParam);
}
