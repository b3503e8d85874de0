// windemo: a demo of the window system. Two overlapping top-level windows with captions, a
// child window that shows the keys it receives, text in two fonts, a pattern brush, the
// program's own icon and cursor (from its resources) and an XOR rubber band drawn with the
// mouse; a menu bar on the main window, whose File menu opens a modeless dialog box with every
// standard control and a few 3-D "Tv" controls. In the sdl2 back end the windows move with the
// mouse; on the headless screen a short scripted scene runs (the dialog box opens at its end
// unless --no-dialog) and a screenshot is written. With --menu-shot the scene ends instead by
// clicking the File menu, and the picture is taken while the menu is open.
//   windemo [--screenshot FILE] [--exit-after MS] [--log FILE] [--input-log FILE]
//           [--replay FILE] [--no-scene] [--no-dialog] [--menu-shot FILE]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "apps/demorun/demorun.h"
#include "apps/windemo/windemo.h"
#include "platform/display/display.h"
#include "platform/pellix/pellix.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/gdi/gdi.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/menu/menu.h"
#include "platform/win/user/user.h"

namespace {

HWND g_hwndMain, g_hwndSecond, g_hwndChild, g_hwndDialog;
HFONT g_fontSans, g_fontSerif;
HBRUSH g_brushPattern, g_brushHatch;
HICON g_icon;
const char* g_menuShot;  // taken when the menu loop first waits for input
char g_lastKey[32] = "(none)";

// The rubber band of the second window, in its client coordinates (View > Rubber Band turns
// it off).
struct {
  bool off;
  bool active;
  POINT from, to;
} g_band;

void Text(HDC hdc, int x, int y, LPCSTR s) { TextOut(hdc, x, y, s, lstrlen(s)); }

const char* NameOf(HWND h) {
  if (h == g_hwndMain) return "main";
  if (h == g_hwndSecond) return "second";
  if (h == g_hwndChild) return "child";
  if (h == g_hwndDialog) return "dialog";
  return "other";
}


void LogMove(HWND hwnd) {
  RECT rc;
  GetWindowRect(hwnd, &rc);
  DemoLog("move %s %d %d", NameOf(hwnd), rc.left, rc.top);
}

void DrawBandOn(HDC hdc) {
  int old = SetROP2(hdc, R2_NOT);
  HGDIOBJ oldBrush = SelectObject(hdc, GetStockObject(NULL_BRUSH));
  Rectangle(hdc, g_band.from.x, g_band.from.y, g_band.to.x, g_band.to.y);
  SelectObject(hdc, oldBrush);
  SetROP2(hdc, old);
}

void DrawBand(HWND hwnd) {
  HDC hdc = GetDC(hwnd);
  DrawBandOn(hdc);
  ReleaseDC(hwnd, hdc);
}

// ---------------------------------------------------------------------------------------------
// The dialog box of controls

const char* const kFruits[] = {"Cherry", "Apple", "Plum", "Banana", "Quince", "Damson", "Pear"};
const char* const kColours[] = {"Red", "Green", "Blue", "Yellow", "Black", "White"};

void SetMeter(HWND hDlg, int pos) {
  SendDlgItemMessage(hDlg, IDC_TVMETER, PLX_METER_SETPOS, (WPARAM)pos, 0);
}

void SetScrollPosition(HWND hDlg, int pos) {
  pos = pos < 0 ? 0 : pos > 100 ? 100 : pos;
  SetScrollPos(GetDlgItem(hDlg, IDC_SCROLL), SB_CTL, pos, TRUE);
  SetDlgItemInt(hDlg, IDC_POSITION, (UINT)pos, FALSE);
  SetMeter(hDlg, pos);
}

void FillControls(HWND hDlg) {
  SetDlgItemText(hDlg, IDC_NAME, "Formidex");
  SetDlgItemText(hDlg, IDC_NOTES, "A multi-line edit control\r\nwith a second line.");
  CheckDlgButton(hDlg, IDC_CHECK, 1);
  CheckDlgButton(hDlg, IDC_THREESTATE, 2);
  CheckRadioButton(hDlg, IDC_RADIO1, IDC_RADIO2, IDC_RADIO1);
  for (const char* f : kFruits)
    SendDlgItemMessage(hDlg, IDC_LIST, LB_ADDSTRING, 0, (LPARAM)f);
  SendDlgItemMessage(hDlg, IDC_LIST, LB_SETCURSEL, 2, 0);
  for (const char* c : kColours) {
    SendDlgItemMessage(hDlg, IDC_SIMPLE, CB_ADDSTRING, 0, (LPARAM)c);
    SendDlgItemMessage(hDlg, IDC_DROPDOWN, CB_ADDSTRING, 0, (LPARAM)c);
    SendDlgItemMessage(hDlg, IDC_DROPLIST, CB_ADDSTRING, 0, (LPARAM)c);
  }
  SendDlgItemMessage(hDlg, IDC_SIMPLE, CB_SETCURSEL, 1, 0);
  SendDlgItemMessage(hDlg, IDC_DROPDOWN, CB_SETCURSEL, 3, 0);
  SendDlgItemMessage(hDlg, IDC_DROPLIST, CB_SETCURSEL, 2, 0);
  SetDlgItemText(hDlg, IDC_TVEDIT, "3-D edit");
  CheckDlgButton(hDlg, IDC_TVCHECK, 1);
  SendDlgItemMessage(hDlg, IDC_TVMETER, PLX_METER_SETRANGE, 100, 0);
  SetScrollRange(GetDlgItem(hDlg, IDC_SCROLL), SB_CTL, 0, 100, FALSE);
  SetScrollPosition(hDlg, 40);
}

// For --log: what the edits and buttons of the dialog report, as "focus name", "change notes",
// "check 203 0" (the button's id and state after the click).
void LogControl(HWND hDlg, WPARAM id, WORD code) {
  const char* edit = id == IDC_NAME ? "name" : id == IDC_NOTES ? "notes" : nullptr;
  if (edit && code == EN_SETFOCUS) DemoLog("focus %s", edit);
  if (edit && code == EN_CHANGE) DemoLog("change %s", edit);
  if (id >= IDC_CHECK && id <= IDC_RADIO2 && code == BN_CLICKED)
    DemoLog("check %u %u", (unsigned)id, (unsigned)IsDlgButtonChecked(hDlg, id));
}

BOOL ControlsDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      FillControls(hDlg);
      // Opened without activation (the headless scene), the dialog leaves the focus alone.
      return lParam == 0;
    case WM_HSCROLL: {
      int pos = GetScrollPos(GetDlgItem(hDlg, IDC_SCROLL), SB_CTL);
      switch (wParam) {
        case SB_LINELEFT: pos -= 1; break;
        case SB_LINERIGHT: pos += 1; break;
        case SB_PAGELEFT: pos -= 10; break;
        case SB_PAGERIGHT: pos += 10; break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: pos = (int)(short)LOWORD(lParam); break;
        default: return TRUE;
      }
      SetScrollPosition(hDlg, pos);
      return TRUE;
    }
    case WM_COMMAND:
      LogControl(hDlg, wParam, HIWORD(lParam));
      switch (wParam) {
        case IDC_TVBUTTON:
          SetScrollPosition(hDlg, GetScrollPos(GetDlgItem(hDlg, IDC_SCROLL), SB_CTL) + 10);
          return TRUE;
        case IDC_APPLY: {
          char name[64];
          GetDlgItemText(hDlg, IDC_NAME, name, sizeof name);
          DemoLog("apply %s", name);
          return TRUE;
        }
        case IDOK:
        case IDCANCEL:
          DemoLog("dialog %s", wParam == IDOK ? "ok" : "cancel");
          DestroyWindow(hDlg);
          return TRUE;
      }
      return FALSE;
    case WM_DESTROY:
      if (g_hwndDialog == hDlg) g_hwndDialog = 0;
      return FALSE;
  }
  return FALSE;
}

// Opens the dialog box (or brings it forward), at the bottom right of the screen, where it
// leaves the windows of the scene visible. fActivate FALSE shows it without taking the
// activation or the focus.
void OpenControls(BOOL fActivate) {
  if (!g_hwndDialog) {
    g_hwndDialog = CreateDialogParam(KrnProgramInstance(), "WinDemoControls", g_hwndMain,
                                     ControlsDlgProc, fActivate ? 0 : 1);
    if (!g_hwndDialog) {
      DemoLog("dialog failed");
      return;
    }
    RECT rc;
    GetWindowRect(g_hwndDialog, &rc);
    int cx = rc.right - rc.left, cy = rc.bottom - rc.top;
    MoveWindow(g_hwndDialog, GetSystemMetrics(SM_CXSCREEN) - cx - 4,
               GetSystemMetrics(SM_CYSCREEN) - cy - 4, cx, cy, FALSE);
  }
  ShowWindow(g_hwndDialog, fActivate ? SW_SHOWNORMAL : SW_SHOWNA);
  if (fActivate) SetActiveWindow(g_hwndDialog);
  DemoLog("dialog open");
  // Where the buttons are, for a script that clicks them: "at 203 X Y", the screen point of
  // the middle of the box or circle.
  for (int id = IDC_CHECK; id <= IDC_RADIO2; id++) {
    RECT rc;
    GetWindowRect(GetDlgItem(g_hwndDialog, id), &rc);
    DemoLog("at %d %d %d", id, rc.left + 6, (rc.top + rc.bottom) / 2);
  }
}

void OnMenuCommand(HWND hwnd, WPARAM id) {
  switch (id) {
    case IDM_CONTROLS: OpenControls(TRUE); break;
    case IDM_EXIT: DestroyWindow(hwnd); break;
    case IDM_BAND:
      g_band.off = !g_band.off;
      CheckMenuItem(GetMenu(hwnd), IDM_BAND, g_band.off ? MF_UNCHECKED : MF_CHECKED);
      break;
    case IDM_ABOUT:
      MessageBox(hwnd, "Formidex Window Demo\nwindows, menus, dialog boxes and controls",
                 "About Window Demo", MB_OK | MB_ICONINFORMATION);
      break;
  }
}

LRESULT MainWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      SetBkMode(hdc, TRANSPARENT);
      HGDIOBJ old = SelectObject(hdc, g_fontSans);
      SetTextColor(hdc, RGB(0, 0, 0));
      Text(hdc, 16, 12, "Liberation Sans, the face of Arial");
      SelectObject(hdc, g_fontSerif);
      SetTextColor(hdc, RGB(128, 0, 0));
      Text(hdc, 16, 44, "Liberation Serif, the face of Times");
      SelectObject(hdc, old);
      RECT rc = {16, 100, 216, 180};
      FillRect(hdc, &rc, g_brushPattern);
      FrameRect(hdc, &rc, (HBRUSH)GetStockObject(BLACK_BRUSH));
      DrawIcon(hdc, 240, 100, g_icon);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_COMMAND: OnMenuCommand(hwnd, wParam); return 0;
    case WM_ENTERIDLE:
      if (wParam == MSGF_MENU && g_menuShot) {
        if (SaveScreenPNG(g_menuShot))
          printf("Screenshot: %s\n", g_menuShot);
        else
          fprintf(stderr, "windemo: cannot write the screenshot %s\n", g_menuShot);
        g_menuShot = nullptr;
      }
      return 0;
    case WM_MOVE: LogMove(hwnd); break;
    case WM_DESTROY:
      DemoLog("destroy main");
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

LRESULT SecondWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      HGDIOBJ oldBrush = SelectObject(hdc, g_brushHatch);
      Ellipse(hdc, 20, 20, 220, 140);
      SelectObject(hdc, oldBrush);
      SetBkMode(hdc, TRANSPARENT);
      HGDIOBJ oldFont = SelectObject(hdc, g_fontSans);
      Text(hdc, 20, 150, "Drag here for a rubber band");
      SelectObject(hdc, oldFont);
      // The band is XOR: drawn again only where this paint wiped it.
      if (g_band.active) DrawBandOn(hdc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN:
      if (g_band.off) return 0;
      if (g_band.active) DrawBand(hwnd);
      g_band.active = true;
      g_band.from = g_band.to = {(int)(short)LOWORD(lParam), (int)(short)HIWORD(lParam)};
      SetCapture(hwnd);
      DrawBand(hwnd);
      return 0;
    case WM_MOUSEMOVE:
      if (GetCapture() == hwnd) {
        DrawBand(hwnd);
        g_band.to = {(int)(short)LOWORD(lParam), (int)(short)HIWORD(lParam)};
        DrawBand(hwnd);
      }
      return 0;
    case WM_LBUTTONUP:
      if (GetCapture() == hwnd) {
        ReleaseCapture();
        DemoLog("band %d %d %d %d", g_band.from.x, g_band.from.y, g_band.to.x, g_band.to.y);
      }
      return 0;
    case WM_MOVE: LogMove(hwnd); break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

LRESULT ChildWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      SetBkMode(hdc, TRANSPARENT);
      HGDIOBJ old = SelectObject(hdc, g_fontSans);
      Text(hdc, 8, 8, "Child window");
      char line[64];
      wsprintf(line, "Last key: %s", g_lastKey);
      Text(hdc, 8, 36, line);
      SelectObject(hdc, old);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN: SetFocus(hwnd); return 0;
    case WM_KEYDOWN: DemoLog("key %u %s", (unsigned)wParam, NameOf(hwnd)); return 0;
    case WM_CHAR:
      DemoLog("char %u %s", (unsigned)wParam, NameOf(hwnd));
      wsprintf(g_lastKey, "'%c'", (int)(BYTE)wParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

HBRUSH MakePatternBrush() {
  // A brick pattern, one bit per pixel, word-aligned rows.
  static const WORD kBricks[8] = {0xFF, 0x80, 0x80, 0x80, 0xFF, 0x08, 0x08, 0x08};
  HBITMAP hbm = CreateBitmap(8, 8, 1, 1, kBricks);
  HBRUSH hbr = CreatePatternBrush(hbm);
  DeleteObject(hbm);
  return hbr;
}

bool Register(LPCSTR name, WNDPROC proc, int color, HICON icon, HCURSOR cursor) {
  WNDCLASS wc = {};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = proc;
  wc.hInstance = KrnProgramInstance();
  wc.hCursor = cursor ? cursor : LoadCursor(0, IDC_ARROW);
  wc.hIcon = icon ? icon : LoadIcon(0, IDI_APPLICATION);
  wc.hbrBackground = color >= 0 ? (HBRUSH)(color + 1) : CreateSolidBrush(RGB(255, 255, 192));
  wc.lpszClassName = name;
  return RegisterClass(&wc) != 0;
}


// The scene's last step: the dialog box opens, without taking the activation from the second
// window; or, for the menu's picture, a click opens the File menu.
UINT g_dialogTimer;
void DialogTimer(HWND, UINT, UINT, DWORD) {
  KillTimer(0, g_dialogTimer);
  if (!g_menuShot) {
    OpenControls(FALSE);
    return;
  }
  // The scene left the button down on the rubber band: it is let go first.
  POINT pt;
  GetCursorPos(&pt);
  UserQueueMouseInput(WM_LBUTTONUP, pt.x, pt.y);
  RECT rc;
  if (!MenuGetBarItemRect(g_hwndMain, 0, &rc)) return;
  int x = (rc.left + rc.right) / 2, y = (rc.top + rc.bottom) / 2;
  UserQueueMouseInput(WM_MOUSEMOVE, x, y);
  UserQueueMouseInput(WM_LBUTTONDOWN, x, y);
  UserQueueMouseInput(WM_LBUTTONUP, x, y);
}

// The scripted scene of a headless run: the main window is dragged by its caption, a key is
// pressed for the child, and a rubber band is pulled open in the second window.
void QueueScene() {
  RECT rc;
  GetWindowRect(g_hwndMain, &rc);
  int x = rc.left + 120, y = rc.top + 12;
  UserQueueMouseInput(WM_MOUSEMOVE, x, y);
  UserQueueMouseInput(WM_LBUTTONDOWN, x, y);
  for (int i = 1; i <= 4; i++) UserQueueMouseInput(WM_MOUSEMOVE, x + 10 * i, y + 8 * i);
  UserQueueMouseInput(WM_LBUTTONUP, x + 40, y + 32);
  UserQueueKeyInput('W', TRUE, 'w');
  UserQueueKeyInput('W', FALSE, 0);
  POINT p = {240, 110};
  ClientToScreen(g_hwndSecond, &p);
  UserQueueMouseInput(WM_MOUSEMOVE, p.x, p.y);
  UserQueueMouseInput(WM_LBUTTONDOWN, p.x, p.y);
  UserQueueMouseInput(WM_MOUSEMOVE, p.x + 120, p.y + 100);
}

const char kUsage[] =
    "usage: windemo [--screenshot FILE] [--exit-after MS] [--log FILE] [--input-log FILE]\n"
    "               [--replay FILE] [--no-scene] [--no-dialog] [--menu-shot FILE]\n"
    "A demo of the window system: overlapping windows, fonts, brushes, a menu bar and a dialog\n"
    "box with every control. On the headless screen a scripted scene runs and ends by itself.\n"
    "  --screenshot FILE  write a PNG picture of the screen to FILE at the end\n"
    "  --exit-after MS    end after MS milliseconds (2000 on the headless screen)\n"
    "  --log FILE         write what the windows get (moves, keys, clicks) to FILE\n"
    "  --input-log FILE   write the host's input to FILE; --replay FILE plays such a file\n"
    "  --no-scene         no scripted scene; --no-dialog: the scene opens no dialog box\n"
    "  --menu-shot FILE   the scene ends with the File menu open, pictured in FILE\n"
    "  --help             show this text\n";

int Usage(bool asked) { return DemoUsage(kUsage, asked); }

}  // namespace

int main(int argc, char** argv) {
  DemoRun run{"windemo"};
  bool scene = true, dialog = true;
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    if (DemoTakeOption(run, argc, argv, i)) continue;
    if (a == "--no-scene")
      scene = false;
    else if (a == "--no-dialog")
      dialog = false;
    else if (a == "--menu-shot")
      g_menuShot = i + 1 < argc ? argv[++i] : nullptr;
    else if (a == "--help")
      return Usage(true);
    else {
      fprintf(stderr, "windemo: unknown option %s.\n", argv[i]);
      return Usage(false);
    }
  }
  if (!DemoOpen(run)) return 1;
  const char* backEnd = run.backEnd;
  bool headless = run.headless;

  HINSTANCE inst = KrnProgramInstance();
  if (!PlxStartup(inst)) {
    fprintf(stderr, "windemo: the control classes could not be registered\n");
    return 1;
  }
  g_fontSans = CreateFont(-16, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0,
                          VARIABLE_PITCH | FF_SWISS, "Arial");
  g_fontSerif = CreateFont(-22, 0, 0, 0, FW_NORMAL, 1, 0, 0, ANSI_CHARSET, 0, 0, 0,
                           VARIABLE_PITCH | FF_ROMAN, "Times New Roman");
  g_brushPattern = MakePatternBrush();
  g_brushHatch = CreateHatchBrush(HS_DIAGCROSS, RGB(0, 0, 255));

  g_icon = LoadIcon(inst, "WinDemoIcon");
  HCURSOR cross = LoadCursor(inst, "WinDemoCross");
  if (!g_icon || !cross) {
    fprintf(stderr, "windemo: the program's icon or cursor could not be loaded\n");
    return 1;
  }
  if (!Register("WinDemoMain", MainWndProc, COLOR_WINDOW, g_icon, 0) ||
      !Register("WinDemoSecond", SecondWndProc, COLOR_WINDOW, g_icon, cross) ||
      !Register("WinDemoChild", ChildWndProc, -1, 0, 0)) {
    fprintf(stderr, "windemo: the window classes could not be registered\n");
    return 1;
  }
  HMENU menu = LoadMenu(inst, "WinDemoMenu");
  g_hwndSecond = CreateWindow("WinDemoSecond", "Second Window", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                              420, 260, 420, 300, 0, 0, inst, nullptr);
  g_hwndMain = CreateWindow("WinDemoMain", "Formidex Window Demo",
                            WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE, 60, 60, 500, 380, 0,
                            menu, inst, nullptr);
  g_hwndChild = CreateWindow("WinDemoChild", "Child", WS_CHILD | WS_BORDER | WS_VISIBLE, 20, 200,
                             220, 110, g_hwndMain, (HMENU)1, inst, nullptr);
  if (!menu || !g_hwndMain || !g_hwndSecond || !g_hwndChild) {
    fprintf(stderr, "windemo: the windows could not be created\n");
    return 1;
  }
  SetFocus(g_hwndChild);
  UpdateWindow(g_hwndSecond);
  UpdateWindow(g_hwndMain);
  DemoLog("ready %s", backEnd);
  RECT rcMain;
  GetWindowRect(g_hwndMain, &rcMain);
  int frame = GetSystemMetrics(SM_CXFRAME);
  DemoLog("at sysbox %d %d", rcMain.left + frame + GetSystemMetrics(SM_CXSIZE) / 2,
      rcMain.top + frame + GetSystemMetrics(SM_CYSIZE) / 2);

  if (run.replay) {
    if (!DemoStartReplay(run)) return 1;
  } else if (headless && scene) {
    QueueScene();
    // After the scene's input (the virtual clock moves only when the queue is idle).
    if (dialog || g_menuShot) g_dialogTimer = SetTimer(0, 0, 400, DialogTimer);
  }
  // The windows go before the screen; the main window takes its menu bar along.
  run.closing = [] {
    if (g_hwndDialog) DestroyWindow(g_hwndDialog);
    DestroyWindow(g_hwndMain);
    DestroyWindow(g_hwndSecond);
  };
  return DemoLoop(run, [](MSG* m) { return g_hwndDialog && IsDialogMessage(g_hwndDialog, m); });
}
