// The outline tool bar "Fdx:OutlToolBar": a row of bitmap buttons kept sorted by their left edge
// in a growable array, painted from a released and a pressed image, pressed with the mouse under
// capture, and telling its parent 1 (pressed), 2 (released over it) or 3 (released elsewhere).
// Also the frame's 17 buttons, its status bar and the status texts. Owns the tool bar records
// and the pressed index (one tool bar can hold the capture at a time).
#include <cstring>
#include <vector>

#include "editor/dbbrowser.h"
#include "editor/oed.h"
#include "editor/view.h"
#include "platform/win/gdi/gdi.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/kernel/resource.h"
#include "platform/win/user/user.h"
#include "resources/fdxids.h"

namespace {

// Serves as the first reservation and as each later growth step, so additions reallocate once per
// ten buttons at most.
constexpr int kGrowBy = 10;
constexpr int kToolBarHeight = 27;

struct ToolBar {
  HBRUSH background = 0;
  std::vector<OedToolBarButton> buttons;   // capacity grows by ten buttons
};
std::vector<ToolBar*> g_bars;   // window word 0 holds index + 1
// Index into the buttons of the bar being pressed, -1 for none. It stays set while the parent is
// notified, because WM_USER + 11 reads it to name the command.
int g_pressed = -1;

// A zero window word (before WM_NCCREATE or after WM_DESTROY) gives null, as does an emptied slot,
// so callers have to test the result.
ToolBar* Bar(HWND hwnd) {
  WORD h = (WORD)GetWindowWord(hwnd, 0);
  return h && h <= g_bars.size() ? g_bars[h - 1] : nullptr;
}

// The frame's buttons: {x, x in the bitmaps, command}.
struct Entry {
  // The two differ just in the last two entries, whose pictures lie 48 pixels further right than
  // their places on the bar (437 and 485).
  short x, bx;
  WORD command;
};
// The length 17 is written out again in OedCreateToolBar, for the table and for two counts; a new
// entry has to change those too.
const Entry kFrameButtons[] = {
    {6, 6, 514},     {30, 30, 515},   {54, 54, 519},   {89, 89, 506},   {113, 113, 505},
    {137, 137, 516}, {171, 171, 524}, {205, 205, 800}, {229, 229, 801}, {263, 263, 608},
    {287, 287, 609}, {321, 321, 772}, {345, 345, 810}, {369, 369, 804}, {403, 403, 816},
    {437, 485, 841}, {461, 509, 842},
};

// The first match in left-edge order wins. Frame buttons at 6 and 30 are 25 wide and so share
// pixel column 30 (PtInRect leaves out the right edge): a click there belongs to the left one,
// which PaintBar also lets own that column.
int HitButton(ToolBar* bar, POINT pt) {
  for (size_t i = 0; i < bar->buttons.size(); i++) {
    const OedToolBarButton& b = bar->buttons[i];
    RECT rc = {b.rect[0], b.rect[1], b.rect[2], b.rect[3]};
    if (PtInRect(&rc, pt)) return (int)i;
  }
  return -1;
}

void RedrawButton(HWND hwnd, ToolBar* bar, int i) {
  const OedToolBarButton& b = bar->buttons[i];
  RECT rc = {b.rect[0], b.rect[1], b.rect[2], b.rect[3]};
  InvalidateRect(hwnd, &rc, FALSE);
  UpdateWindow(hwnd);
}

// An index out of range is ignored, so g_pressed may be passed while it is -1. An unchanged state
// returns early, which keeps mouse moves within one button from repainting it.
void SetPressed(HWND hwnd, ToolBar* bar, int i, BOOL down) {
  if (i < 0 || i >= (int)bar->buttons.size()) return;
  WORD state = down ? 1 : 0;
  if ((bar->buttons[i].state & 1) == state) return;
  bar->buttons[i].state = (WORD)((bar->buttons[i].state & ~1) | state);
  RedrawButton(hwnd, bar, i);
}

// Uses the 16-bit packing of WM_COMMAND: the control id in wParam, the bar's handle in the low
// word of lParam and the code in the high word. The parent has handled it by the time this
// returns.
void Notify(HWND hwnd, WORD code) {
  SendMessage(GetParent(hwnd), WM_COMMAND, (WPARAM)GetWindowWord(hwnd, GWW_ID),
              MAKELONG(hwnd, code));
}

// Works front to back: whatever is drawn is cut out of the clip region, so the closing fill
// touches just the gaps and nothing flickers. A button without a bitmap is left to that fill.
void PaintBar(HWND hwnd, HDC hdc) {
  ToolBar* bar = Bar(hwnd);
  if (!bar) return;
  RECT clip, client;
  GetClipBox(hdc, &clip);
  GetClientRect(hwnd, &client);
  HDC mem = CreateCompatibleDC(hdc);
  if (mem) {
    HGDIOBJ old = GetCurrentObject(mem, OBJ_BITMAP);
    for (const OedToolBarButton& b : bar->buttons) {
      RECT rc = {b.rect[0], b.rect[1], b.rect[2], b.rect[3]}, meet;
      if (!IntersectRect(&meet, &rc, &clip)) continue;
      BOOL down = b.state & 1;
      HBITMAP bm = down ? b.downBitmap : b.upBitmap;
      if (!bm) continue;
      SelectObject(mem, bm);
      BitBlt(hdc, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, mem,
             down ? b.downX : b.upX, down ? b.downY : b.upY, SRCCOPY);
      ExcludeClipRect(hdc, rc.left, rc.top, rc.right, rc.bottom);
    }
    // The DC's own bitmap goes back in first; a button bitmap still selected here could not be
    // selected into another DC.
    SelectObject(mem, old);
    DeleteDC(mem);
  }
  if (clip.bottom >= client.bottom) {
    RECT line = {clip.left, client.bottom - 1, clip.right, client.bottom};
    FillRect(hdc, &line, (HBRUSH)GetStockObject(BLACK_BRUSH));
    ExcludeClipRect(hdc, line.left, line.top, line.right, line.bottom);
  }
  FillRect(hdc, &clip, bar->background ? bar->background : (HBRUSH)GetStockObject(LTGRAY_BRUSH));
}

}  // namespace

LRESULT OedToolBarWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_NCCREATE: {
      ToolBar* bar = new (std::nothrow) ToolBar();
      if (!bar) return FALSE;
      bar->background = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
      if (!bar->background) {
        delete bar;
        return FALSE;
      }
      bar->buttons.reserve(kGrowBy);
      // The lowest empty slot is reused; slots are never removed, since that would shift the
      // indexes kept in other bars' window words.
      size_t slot = 0;
      while (slot < g_bars.size() && g_bars[slot]) slot++;
      if (slot == g_bars.size()) g_bars.push_back(nullptr);
      g_bars[slot] = bar;
      SetWindowWord(hwnd, 0, (WORD)(slot + 1));
      // The default procedure has to see this message as well: its nonzero answer lets the
      // creation go on.
      break;
    }
    case WM_DESTROY:
      if (ToolBar* bar = Bar(hwnd)) {
        DeleteObject(bar->background);
        delete bar;
        // The slot is found through the window word, so it must be emptied before the word is
        // cleared. Later messages then find no record.
        g_bars[GetWindowWord(hwnd, 0) - 1] = nullptr;
        SetWindowWord(hwnd, 0, 0);
      }
      break;
    case WM_USER + 10: {
      ToolBar* bar = Bar(hwnd);
      const OedToolBarButton* add = (const OedToolBarButton*)lParam;
      if (!bar || !add) return 0;
      // Growing here, inside the try, means the insert below needs no memory and a failure is
      // answered with 0 instead of an exception leaving the window procedure.
      if (bar->buttons.size() == bar->buttons.capacity()) {
        try {
          bar->buttons.reserve(bar->buttons.capacity() + kGrowBy);
        } catch (...) {
          return 0;
        }
      }
      // Equal left edges keep their order of arrival: with buttons at 6, 30 and 54, a new one at
      // 30 goes to index 2.
      size_t at = 0;
      while (at < bar->buttons.size() && bar->buttons[at].rect[0] <= add->rect[0]) at++;
      OedToolBarButton b = *add;
      b.state = 0;
      bar->buttons.insert(bar->buttons.begin() + (long)at, b);
      return 1;
    }
    // Answers the command of the pressed button, or -1. It is meant to be asked from within the
    // notifications, as g_pressed is reset after the last of them.
    case WM_USER + 11: {
      ToolBar* bar = Bar(hwnd);
      if (!bar || g_pressed < 0 || g_pressed >= (int)bar->buttons.size()) return -1;
      return bar->buttons[g_pressed].command;
    }
    case WM_ERASEBKGND:
      PaintBar(hwnd, (HDC)wParam);
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      if (ps.fErase) PaintBar(hwnd, hdc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN: {
      ToolBar* bar = Bar(hwnd);
      POINT pt = {(short)LOWORD((DWORD)lParam), (short)HIWORD((DWORD)lParam)};
      int i = bar ? HitButton(bar, pt) : -1;
      if (i < 0) return 0;
      // Set before Notify so that the parent can already ask for the command when it receives code
      // 1.
      g_pressed = i;
      SetCapture(hwnd);
      Notify(hwnd, 1);
      SetPressed(hwnd, bar, i, TRUE);
      return 0;
    }
    case WM_MOUSEMOVE: {
      ToolBar* bar = Bar(hwnd);
      if (!bar) return 0;
      // The casts keep the sign: under capture the mouse may be left of or above the bar, and
      // 0xFFFB has to mean -5, not 65531.
      POINT pt = {(short)LOWORD((DWORD)lParam), (short)HIWORD((DWORD)lParam)};
      if (GetCapture() == hwnd) {
        // While captured, the button comes up when the mouse leaves it and goes down again on
        // return; other buttons do not react.
        SetPressed(hwnd, bar, g_pressed, HitButton(bar, pt) == g_pressed);
      } else if (HitButton(bar, pt) < 0) {
        g_pressed = -1;
      }
      return 0;
    }
    case WM_LBUTTONUP: {
      ToolBar* bar = Bar(hwnd);
      if (!bar || GetCapture() != hwnd) return 0;
      POINT pt = {(short)LOWORD((DWORD)lParam), (short)HIWORD((DWORD)lParam)};
      BOOL inside = HitButton(bar, pt) == g_pressed;
      // The image and the capture are given back before the parent is told, since it may run a
      // whole command inside Notify. g_pressed is cleared last so that the command can still be
      // asked for.
      SetPressed(hwnd, bar, g_pressed, FALSE);
      ReleaseCapture();
      Notify(hwnd, inside ? 2 : 3);
      g_pressed = -1;
      return 0;
    }
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

BOOL OedToolBarRegister(LPCSTR className, HINSTANCE hInstance) {
  WNDCLASS wc = {};
  wc.lpfnWndProc = OedToolBarWndProc;
  // Room for window word 0, which Bar reads.
  wc.cbWndExtra = 2;
  wc.hInstance = hInstance;
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.lpszClassName = className;
  return RegisterClass(&wc) != 0;
}

// The table holds triples of x, x in the bitmaps and command. Adding stops at the first failure
// and leaves the earlier buttons in place. The bar stores the bitmap handles without deleting
// them, so they have to outlive it.
BOOL OedToolBarAddButtons(HWND bar, const short* table, int count, HBITMAP up, HBITMAP down) {
  for (int i = 0; i < count; i++) {
    short x = table[3 * i], bx = table[3 * i + 1];
    OedToolBarButton b = {};
    b.command = (WORD)table[3 * i + 2];
    b.rect[0] = x;
    b.rect[1] = 2;
    b.rect[2] = (short)(x + 25);
    b.rect[3] = 24;
    b.upBitmap = up;
    b.upX = bx;
    b.upY = 2;
    b.downBitmap = down;
    b.downX = bx;
    b.downY = 2;
    if (!SendMessage(bar, WM_USER + 10, 0, (LPARAM)&b)) return FALSE;
  }
  return TRUE;
}

// FALSE does not mean that there is no window: once CreateWindow has succeeded, the bar stays,
// empty or partly filled.
BOOL OedCreateToolBar(HWND owner, int id) {
  HWND bar = CreateWindow("Fdx:OutlToolBar", "", WS_CHILD | WS_CLIPCHILDREN, 0, 0, 0, 0, owner,
                          (HMENU)(intptr_t)id, KrnProgramInstance(), nullptr);
  if (!bar) return FALSE;
  if (owner == DbbBrowserWindow()) {
    const short* buttons = nullptr;
    HBITMAP up = 0, down = 0;
    int n = DbbToolBarButtons(&buttons, &up, &down);
    return up && down && OedToolBarAddButtons(bar, buttons, n, up, down);
  }
  if (owner != OedFrameWindow()) return FALSE;   // the library browser adds its own when it comes
  short table[3 * 17];
  for (int i = 0; i < 17; i++) {
    table[3 * i] = kFrameButtons[i].x;
    table[3 * i + 1] = kFrameButtons[i].bx;
    table[3 * i + 2] = (short)kFrameButtons[i].command;
  }
  const OedDisplay& d = OedDisplayState();
  return OedToolBarAddButtons(bar, table, 17, d.toolUp, d.toolDown);
}

int OedToolBarHeight(HWND) { return kToolBarHeight; }

BOOL OedCreateStatusBar(HWND owner, int id, WORD parameter) {
  char text[64] = "";
  LoadString(KrnProgramInstance(), IDS_HELPPROMPT, text, sizeof text);
  HWND bar = CreateWindow("Fdx:StatusBar", text, WS_CHILD | WS_CLIPCHILDREN, 0, 0, 0, 0, owner,
                          (HMENU)(intptr_t)id, KrnProgramInstance(), (void*)(intptr_t)parameter);
  if (!bar) return FALSE;
  SendMessage(bar, WM_SETFONT, (WPARAM)GetStockObject(ANSI_VAR_FONT), 0);
  return TRUE;
}

// Text beyond 512 characters is cut and null shows as empty. A running timer is restarted, so its
// second counts from the newest text; without a callback it reaches window as WM_TIMER.
BOOL OedStatusText(HWND window, int id, LPCSTR text, UINT timer) {
  HWND child = window ? GetDlgItem(window, id) : 0;
  if (!child) return FALSE;
  char buf[513];
  lstrcpyn(buf, text ? text : "", sizeof buf);
  SetWindowText(child, buf);
  if (timer) {
    KillTimer(window, timer);
    SetTimer(window, timer, 1000, nullptr);
  }
  return TRUE;
}

BOOL OedStatusTextId(HWND window, int id, UINT stringId, UINT timer) {
  char buf[513];
  // A string that is missing leaves the shown text and the timer as they were.
  if (!LoadString(KrnProgramInstance(), stringId, buf, sizeof buf)) return FALSE;
  return OedStatusText(window, id, buf, timer);
}
