// The fixture of the window-system suites: the recording window class and its log.
#include "tests/user/usertest.h"

#include <map>

// Logs the messages that reach windows of the two test classes and turns that log into text a case
// can compare. Make and MakeIn leave a name in g_pending before creating a window, so RecProc can
// file even the creation messages under it. RecProc logs first, then offers the message to the
// hook, and passes what the hook declines to DefWindowProc. The log, hook and names are globals
// shared by a whole case, so SetUp resets them and registers the classes before any window is
// made.
std::vector<RecEntry> g_rec;
std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)> g_recHook;
// Gates the logging only: when false, the hook and DefWindowProc still get each message.
bool g_recOn = true;

namespace {

// Entries outlive their windows until the next SetUp, so RecName still answers for a handle
// already destroyed.
std::map<HWND, std::string> g_names;
std::string g_pending;  // the name of the window being created

LRESULT RecProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The first message of an unnamed window arrives while its creation call is still running, and
  // claims the pending name. Clearing it at once keeps a second window, created from inside that
  // message, from taking the same name.
  if (!g_pending.empty() && !g_names.count(hwnd)) {
    g_names[hwnd] = g_pending;
    g_pending.clear();
  }
  if (g_recOn) g_rec.push_back({RecName(hwnd), msg, wParam, lParam});
  LRESULT r = 0;
  // A hook that returns true without writing its result answers 0.
  if (g_recHook && g_recHook(hwnd, msg, wParam, lParam, &r)) return r;
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

std::string RecName(HWND hwnd) {
  // A find, not an index: indexing would add an empty name, and RecProc would then take the window
  // as already named.
  auto it = g_names.find(hwnd);
  return it == g_names.end() ? "?" : it->second;
}

void RecNameWindow(HWND hwnd, const std::string& name) { g_names[hwnd] = name; }

const char* MsgName(UINT m) {
  switch (m) {
    case WM_CREATE: return "WM_CREATE";
    case WM_DESTROY: return "WM_DESTROY";
    case WM_MOVE: return "WM_MOVE";
    case WM_SIZE: return "WM_SIZE";
    case WM_ACTIVATE: return "WM_ACTIVATE";
    case WM_SETFOCUS: return "WM_SETFOCUS";
    case WM_KILLFOCUS: return "WM_KILLFOCUS";
    case WM_ENABLE: return "WM_ENABLE";
    case WM_SETTEXT: return "WM_SETTEXT";
    case WM_GETTEXT: return "WM_GETTEXT";
    case WM_PAINT: return "WM_PAINT";
    case WM_CLOSE: return "WM_CLOSE";
    case WM_ERASEBKGND: return "WM_ERASEBKGND";
    case WM_SHOWWINDOW: return "WM_SHOWWINDOW";
    case WM_ACTIVATEAPP: return "WM_ACTIVATEAPP";
    case WM_SETCURSOR: return "WM_SETCURSOR";
    case WM_MOUSEACTIVATE: return "WM_MOUSEACTIVATE";
    case WM_GETMINMAXINFO: return "WM_GETMINMAXINFO";
    case WM_WINDOWPOSCHANGING: return "WM_WINDOWPOSCHANGING";
    case WM_WINDOWPOSCHANGED: return "WM_WINDOWPOSCHANGED";
    case WM_NCCREATE: return "WM_NCCREATE";
    case WM_NCDESTROY: return "WM_NCDESTROY";
    case WM_NCCALCSIZE: return "WM_NCCALCSIZE";
    case WM_NCHITTEST: return "WM_NCHITTEST";
    case WM_NCPAINT: return "WM_NCPAINT";
    case WM_NCACTIVATE: return "WM_NCACTIVATE";
    case WM_PARENTNOTIFY: return "WM_PARENTNOTIFY";
    case WM_KEYDOWN: return "WM_KEYDOWN";
    case WM_KEYUP: return "WM_KEYUP";
    case WM_CHAR: return "WM_CHAR";
    case WM_SYSKEYDOWN: return "WM_SYSKEYDOWN";
    case WM_SYSKEYUP: return "WM_SYSKEYUP";
    case WM_SYSCHAR: return "WM_SYSCHAR";
    case WM_SYSCOMMAND: return "WM_SYSCOMMAND";
    case WM_TIMER: return "WM_TIMER";
    case WM_VSCROLL: return "WM_VSCROLL";
    case WM_HSCROLL: return "WM_HSCROLL";
    case WM_MOUSEMOVE: return "WM_MOUSEMOVE";
    case WM_LBUTTONDOWN: return "WM_LBUTTONDOWN";
    case WM_LBUTTONUP: return "WM_LBUTTONUP";
    case WM_LBUTTONDBLCLK: return "WM_LBUTTONDBLCLK";
    case WM_RBUTTONDOWN: return "WM_RBUTTONDOWN";
    case WM_NCMOUSEMOVE: return "WM_NCMOUSEMOVE";
    case WM_NCLBUTTONDOWN: return "WM_NCLBUTTONDOWN";
    case WM_NCLBUTTONUP: return "WM_NCLBUTTONUP";
    case WM_NCLBUTTONDBLCLK: return "WM_NCLBUTTONDBLCLK";
    case WM_CANCELMODE: return "WM_CANCELMODE";
    case WM_QUERYOPEN: return "WM_QUERYOPEN";
    case WM_ICONERASEBKGND: return "WM_ICONERASEBKGND";
  }
  // These share one label, so WM_USER and WM_USER + 1 look alike in a trace; compare RecEntry::msg
  // to tell them apart.
  if (m >= WM_USER) return "WM_USER+";
  return "WM_?";
}

std::vector<std::string> RecTrace(bool withNoise) {
  std::vector<std::string> out;
  for (const RecEntry& e : g_rec) {
    // Only the trace is filtered: g_rec and Count still see these messages.
    if (!withNoise &&
        (e.msg == WM_NCHITTEST || e.msg == WM_SETCURSOR || e.msg == WM_GETTEXT ||
         e.msg == WM_GETTEXTLENGTH || e.msg == WM_NCMOUSEMOVE || e.msg == WM_MOUSEMOVE))
      continue;
    out.push_back(e.win + ":" + MsgName(e.msg));
  }
  return out;
}

void UserTest::SetUp() {
  TstBegin();
  g_names.clear();
  g_rec.clear();
  g_recHook = nullptr;
  g_recOn = true;
  WNDCLASS wc = {};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = RecProc;
  wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.lpszClassName = "Rec";
  RegisterClass(&wc);
  // Only style and name differ from "Rec": without CS_DBLCLKS a quick second press arrives as
  // another WM_LBUTTONDOWN.
  wc.style = 0;
  wc.lpszClassName = "RecNoDbl";
  RegisterClass(&wc);
}

void UserTest::TearDown() {
  // Hooks often capture a case's locals by reference, and those are gone by now, so the hook must
  // go before TstEnd can cause any message.
  g_recHook = nullptr;
  g_recOn = false;
  TstEnd();
  g_rec.clear();
}

HWND UserTest::Make(const std::string& name, DWORD style, int x, int y, int cx, int cy, HWND parent,
                    int id, DWORD exStyle) {
  g_pending = name;
  HWND h = CreateWindowEx(exStyle, "Rec", name.c_str(), style, x, y, cx, cy, parent, (HMENU)id, 0,
                          nullptr);
  // Needed when no message claimed the name, or it would pass to the next window created.
  g_pending.clear();
  RecNameWindow(h, name);
  return h;
}

HWND UserTest::MakeIn(const char* cls, const std::string& name, DWORD style, int x, int y, int cx,
                      int cy, HWND parent, int id) {
  g_pending = name;
  HWND h = CreateWindow(cls, name.c_str(), style, x, y, cx, cy, parent, (HMENU)id, 0, nullptr);
  g_pending.clear();
  // A class with another window procedure never claims the pending name, so it is stored here once
  // the handle is known.
  RecNameWindow(h, name);
  return h;
}
