// The test driver: TstBegin/TstEnd around a case, input injection through USER's system
// queue, host drops, the pump, the virtual clock, window lookups, pixels and screenshots.
// Owns the quit flag of the pump, the clock run in progress and the modal script.
#include "platform/win/testing/testing.h"

#include <cstring>

#include "platform/display/display.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/gdi/screen.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/menu/menu.h"

namespace {

bool g_quit;
int g_quitCode;
TSTMODALPROC g_script;
void* g_scriptCtx;

// The end of the clock run in progress (TstRunClock), while g_running.
bool g_running;
DWORD g_runEnd;

// A modal loop waits: the script first; then, within a clock run, the clock moves on to the
// next timer (at most to the end of the run), so that held buttons repeat.
BOOL ModalIdle() {
  if (g_script && g_script(g_scriptCtx)) return TRUE;
  if (!g_running || !KrnIsVirtualClock()) return FALSE;
  DWORD now = GetTickCount();
  if ((int32_t)(g_runEnd - now) <= 0) return FALSE;
  DWORD due = UserNextTimerDue();
  DWORD to = (due == 0xFFFFFFFF || (int32_t)(due - g_runEnd) > 0) ? g_runEnd : due;
  if ((int32_t)(to - now) > 0) KrnAdvanceClock(to - now);
  return TRUE;
}

UINT ButtonMsg(int button, bool down) {
  switch (button) {
    case 1: return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    case 2: return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
  }
  return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
}

struct FindCtx {
  LPCSTR cls;
  LPCSTR text;
  HWND found;
};

bool Matches(HWND h, const FindCtx* c) {
  char buf[256];
  if (c->cls) {
    GetClassName(h, buf, sizeof buf);
    if (lstrcmpi(buf, c->cls) != 0) return false;
  }
  if (c->text) {
    GetWindowText(h, buf, sizeof buf);
    if (strcmp(buf, c->text) != 0) return false;
  }
  return true;
}

BOOL FindIn(HWND h, LPARAM lp) {
  FindCtx* c = (FindCtx*)lp;
  if (!Matches(h, c)) return TRUE;
  c->found = h;
  return FALSE;
}

}  // namespace

void TstSetMessageBoxScript(TSTMSGBOXPROC proc, void* ctx) { DlgSetScriptedAnswer(proc, ctx); }

// The layers above USER keep their own tables: a fresh case starts them afresh too.
static void ResetUpperLayers() {
  DlgSetScriptedAnswer(nullptr, nullptr);
  ClipReset();
  MenuReset();
}

void TstBegin() {
  ResetUpperLayers();
  UserReset();
  KrnUseVirtualClock(TRUE);
  setenv("FORMIDEX_DISPLAY", "headless", 1);
  DisplayOpen();
  UserSetModalIdleProc(ModalIdle);
  g_quit = false;
  g_quitCode = 0;
  g_script = nullptr;
  g_running = false;
  // A clean screen for every case.
  UserInitScreen();
  GdiScreenInfo s = GdiGetScreen();
  if (s.pBits) memset(s.pBits, 0, sizeof(uint32_t) * s.stride * s.cy);
  GetDesktopWindow();
}

void TstEnd() {
  ResetUpperLayers();
  UserReset();
  UserSetModalIdleProc(nullptr);
  g_script = nullptr;
  KrnUseVirtualClock(FALSE);
}

void TstMouseMove(int x, int y) { UserQueueMouseInput(WM_MOUSEMOVE, x, y); }

void TstMouseDown(int x, int y, int button) {
  UserQueueMouseInput(WM_MOUSEMOVE, x, y);
  UserQueueMouseInput(ButtonMsg(button, true), x, y);
}

void TstMouseUp(int x, int y, int button) {
  UserQueueMouseInput(WM_MOUSEMOVE, x, y);
  UserQueueMouseInput(ButtonMsg(button, false), x, y);
}

void TstClick(int x, int y, int button) {
  TstMouseDown(x, y, button);
  TstMouseUp(x, y, button);
  TstPump();
}

void TstDoubleClick(int x, int y) {
  TstClick(x, y);
  KrnAdvanceClock(50);
  TstClick(x, y);
}

void TstDrag(int x1, int y1, int x2, int y2, int steps) {
  if (steps < 1) steps = 1;
  TstMouseDown(x1, y1);
  for (int i = 1; i <= steps; i++) {
    KrnAdvanceClock(10);
    UserQueueMouseInput(WM_MOUSEMOVE, x1 + (x2 - x1) * i / steps, y1 + (y2 - y1) * i / steps);
  }
  UserQueueMouseInput(WM_LBUTTONUP, x2, y2);
  TstPump();
}

void TstKeyDown(int vk, BYTE ch) { UserQueueKeyInput(vk, TRUE, ch); }
void TstKeyUp(int vk) { UserQueueKeyInput(vk, FALSE, 0); }

void TstKey(int vk, BYTE ch) {
  TstKeyDown(vk, ch);
  TstKeyUp(vk);
  TstPump();
}

void TstType(LPCSTR text) {
  for (const char* p = text; p && *p; p++) {
    BYTE c = (BYTE)*p;
    int vk = 0;
    bool shift = false;
    if (c >= 'a' && c <= 'z')
      vk = c - 32;
    else if (c >= 'A' && c <= 'Z') {
      vk = c;
      shift = true;
    } else if (c >= '0' && c <= '9')
      vk = c;
    else if (c == ' ')
      vk = VK_SPACE;
    else if (c == '\r' || c == '\n')
      vk = VK_RETURN;
    else if (c == '\t')
      vk = VK_TAB;
    else
      vk = VK_OEM_PERIOD;  // other characters travel on a neutral key with their own byte
    if (shift) UserQueueKeyInput(VK_SHIFT, TRUE, 0);
    UserQueueKeyInput(vk, TRUE, c);
    UserQueueKeyInput(vk, FALSE, 0);
    if (shift) UserQueueKeyInput(VK_SHIFT, FALSE, 0);
  }
  TstPump();
}

int TstPump() {
  int n = 0;
  MSG m;
  // A window that never validates would keep the pump busy for ever: stop at a large count.
  while (n < 100000 && PeekMessage(&m, 0, 0, 0, PM_REMOVE | PM_NOYIELD)) {
    if (m.message == WM_QUIT) {
      g_quit = true;
      g_quitCode = (int)m.wParam;
      break;
    }
    TranslateMessage(&m);
    DispatchMessage(&m);
    n++;
  }
  return n;
}

void TstRunClock(DWORD ms) {
  DWORD end = GetTickCount() + ms;
  bool wasRunning = g_running;
  DWORD wasEnd = g_runEnd;
  g_running = true;
  g_runEnd = end;
  TstPump();
  for (;;) {
    DWORD due = UserNextTimerDue();
    DWORD now = GetTickCount();
    if (due == 0xFFFFFFFF || (int32_t)(due - end) > 0) {
      if ((int32_t)(end - now) > 0) KrnAdvanceClock(end - now);
      TstPump();
      break;
    }
    if ((int32_t)(due - now) > 0) KrnAdvanceClock(due - now);
    TstPump();
  }
  g_running = wasRunning;
  g_runEnd = wasEnd;
}

HWND TstDropFiles(int x, int y, const std::vector<std::string>& names) {
  std::vector<LPCSTR> p;
  for (const std::string& n : names) p.push_back(n.c_str());
  return UserDropFiles(x, y, p.data(), (int)p.size());
}

BOOL TstQuitPosted(int* code) {
  if (code) *code = g_quitCode;
  return g_quit;
}

HWND TstFindWindow(LPCSTR cls, LPCSTR text) {
  // Top-level windows in z-order, each followed by its descendants.
  FindCtx c = {cls, text, 0};
  for (HWND h = GetTopWindow(0); h && !c.found; h = GetWindow(h, GW_HWNDNEXT))
    if (FindIn(h, (LPARAM)&c)) EnumChildWindows(h, FindIn, (LPARAM)&c);
  return c.found;
}

RECT TstWindowRect(HWND hwnd) {
  RECT rc;
  GetWindowRect(hwnd, &rc);
  return rc;
}

RECT TstClientRectOnScreen(HWND hwnd) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  POINT p = {0, 0};
  ClientToScreen(hwnd, &p);
  OffsetRect(&rc, p.x, p.y);
  return rc;
}

std::string TstWindowText(HWND hwnd) {
  char buf[1024];
  GetWindowText(hwnd, buf, sizeof buf);
  return buf;
}

POINT TstClientToScreen(HWND hwnd, int x, int y) {
  POINT p = {x, y};
  ClientToScreen(hwnd, &p);
  return p;
}

COLORREF TstScreenPixel(int x, int y) {
  GdiScreenInfo s = GdiGetScreen();
  if (!s.pBits || x < 0 || y < 0 || x >= s.cx || y >= s.cy) return CLR_INVALID;
  uint32_t p = s.pBits[(size_t)y * s.stride + x];
  return RGB((BYTE)(p >> 16), (BYTE)(p >> 8), (BYTE)p);
}

BOOL TstSaveScreenshot(LPCSTR path) { return SaveScreenPNG(path); }

void TstSetModalScript(TSTMODALPROC proc, void* ctx) {
  g_script = proc;
  g_scriptCtx = ctx;
}
