// Input: the system queue of host mouse and key events and their conversion into window
// messages when the queue is read (hit testing with WM_NCHITTEST and HTTRANSPARENT,
// WM_SETCURSOR, WM_MOUSEACTIVATE, double clicks, capture, WM_SYSKEY* for Alt and for a queue
// without focus), the key state tables, focus, activation, capture, the cursor and the caret.
// Owns the input state. queue.cpp reads converted input through UsrPeekInput.
#include <algorithm>
#include <cstdlib>
#include <deque>

#include "platform/win/kernel/kernel.h"
#include "platform/win/user/usrint.h"

namespace {

// One host event. It is queued raw, and Convert later works out its window and message and leaves
// them in m; the input state is noted at queue time because the tables may have moved on when the
// event is read.
struct RawInput {
  UINT msg;  // WM_MOUSEMOVE, a button message, WM_KEYDOWN or WM_KEYUP
  POINT pt;
  int vk;
  BYTE ch;
  bool altDown;
  bool ctrlDown;
  bool repeat;
  DWORD time;
  // MK_* flags as they stood when the event was queued; they become wParam of a client mouse
  // message.
  WPARAM mk;
  // Set once m is filled in. From then on the event belongs to m.hwnd and is not converted again,
  // so its side messages go out once.
  bool converted;
  MSG m;
};

std::deque<RawInput> g_input;
HWND g_focus, g_active, g_capture, g_sysModal;
// Two key tables, 0x80 for down and 0x01 for the toggle. g_async follows the host as events are
// queued; g_keys follows the program as messages are taken out, so that GetKeyState agrees with
// the message being handled.
BYTE g_keys[256], g_async[256];
POINT g_cursorPos;
RECT g_clip;
bool g_fClip;
HCURSOR g_cursor;
// The cursor shows while this is 0 or more.
int g_showCount;
bool g_swap;
UINT g_dblTime = 500;

// The last button press that did not complete a double click; Convert compares the next press with
// it.
struct LastClick {
  HWND hwnd;
  UINT msg;
  DWORD time;
  POINT pt;
} g_click;

// The char the host gave with the key message last taken from the queue.
struct {
  HWND hwnd;
  UINT msg;
  WPARAM vk;
  DWORD time;
  BYTE ch;
  bool valid;
} g_keyChar;

// Caret
struct {
  HWND hwnd;
  HBITMAP hbm;
  int cx, cy, x, y;
  int hide;  // hide count: the caret shows at 0
  bool on;   // drawn on the screen now
  UINT blink;
  UINT timer;
} g_caret = {0, 0, 0, 0, 0, 0, 1, false, 500, 0};

// Scan code for bits 16-23 of a key message's lParam. Digits 1 to 9 run from 0x02 to 0x0A with 0
// after them at 0x0B, so '3' gives 0x04; a key not listed gives 0.
BYTE ScanCode(int vk) {
  static const BYTE kLetters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                    0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                    0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  if (vk >= 'A' && vk <= 'Z') return kLetters[vk - 'A'];
  if (vk >= '1' && vk <= '9') return (BYTE)(0x02 + vk - '1');
  if (vk == '0') return 0x0B;
  if (vk >= VK_F1 && vk <= VK_F10) return (BYTE)(0x3B + vk - VK_F1);
  switch (vk) {
    case VK_ESCAPE: return 0x01;
    case VK_BACK: return 0x0E;
    case VK_TAB: return 0x0F;
    case VK_RETURN: return 0x1C;
    case VK_CONTROL: return 0x1D;
    case VK_SHIFT: return 0x2A;
    case VK_MENU: return 0x38;
    case VK_SPACE: return 0x39;
    case VK_CAPITAL: return 0x3A;
    case VK_F11: return 0x57;
    case VK_F12: return 0x58;
    case VK_HOME: return 0x47;
    case VK_UP: return 0x48;
    case VK_PRIOR: return 0x49;
    case VK_LEFT: return 0x4B;
    case VK_RIGHT: return 0x4D;
    case VK_END: return 0x4F;
    case VK_DOWN: return 0x50;
    case VK_NEXT: return 0x51;
    case VK_INSERT: return 0x52;
    case VK_DELETE: return 0x53;
  }
  return 0;
}

bool IsExtendedKey(int vk) {
  return vk == VK_INSERT || vk == VK_DELETE || vk == VK_HOME || vk == VK_END || vk == VK_PRIOR ||
         vk == VK_NEXT || vk == VK_LEFT || vk == VK_RIGHT || vk == VK_UP || vk == VK_DOWN ||
         vk == VK_DIVIDE;
}

// A filter of 0, 0 lets every message through; otherwise both ends are included.
bool InRange(UINT msg, UINT lo, UINT hi) {
  return (lo == 0 && hi == 0) || (msg >= lo && msg <= hi);
}

// Whether a raw event can become a message of the filter's range: keys become WM_KEY* or
// WM_SYSKEY*, mouse events client or non-client mouse messages. A raw event that cannot is left
// raw, so that it is given to a window only when it is retrieved (the focus or the capture may
// have changed by then).
bool CanMatch(UINT raw, UINT lo, UINT hi) {
  if (lo == 0 && hi == 0) return true;
  // Two closed ranges overlap when each begins no later than the other ends.
  auto meets = [&](UINT a, UINT b) { return a <= hi && b >= lo; };
  if (raw >= WM_KEYFIRST && raw <= WM_KEYLAST) return meets(WM_KEYFIRST, WM_KEYLAST);
  return meets(WM_MOUSEFIRST, WM_MOUSELAST) || meets(WM_NCMOUSEMOVE, WM_NCMBUTTONDBLCLK);
}

bool ForWindow(HWND h, HWND filter) { return !filter || h == filter || IsChild(filter, h); }

// Gives 0 for moves and also for double clicks, so callers must turn a double click into its
// button-down message first.
int ButtonVk(UINT msg) {
  int vk = 0;
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP: vk = VK_LBUTTON; break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP: vk = VK_RBUTTON; break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP: vk = VK_MBUTTON; break;
  }
  return vk;
}

bool IsButtonDown(UINT m) {
  return m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_MBUTTONDOWN;
}

WPARAM MouseKeys(const BYTE* st) {
  WPARAM mk = 0;
  if (st[VK_LBUTTON] & 0x80) mk |= MK_LBUTTON;
  if (st[VK_RBUTTON] & 0x80) mk |= MK_RBUTTON;
  if (st[VK_MBUTTON] & 0x80) mk |= MK_MBUTTON;
  if (st[VK_SHIFT] & 0x80) mk |= MK_SHIFT;
  if (st[VK_CONTROL] & 0x80) mk |= MK_CONTROL;
  return mk;
}

// Finds the window under pt below parent, going depth first; the first hit in list order wins.
// Returns 0 when no child takes the point, and the caller then tries the parent itself.
HWND HitIn(UsrWnd* parent, POINT pt, int* ht) {
  // A copy, because WM_NCHITTEST handlers run during the walk and may create or destroy windows;
  // each handle is looked up again for the same reason.
  std::vector<HWND> kids = parent->children;
  for (HWND h : kids) {
    UsrWnd* c = UsrGetWnd(h);
    if (!c || !(c->style & WS_VISIBLE) || !PtInRect(&c->rcWindow, pt)) continue;
    bool child = (c->style & WS_CHILD) != 0;
    // A disabled child is passed over, so the point falls to a sibling behind it or to its parent.
    // A disabled window that is not a child stops the search with HTERROR instead.
    if (child && (c->style & WS_DISABLED)) continue;
    if (!(c->style & WS_MINIMIZE) && PtInRect(&c->rcClient, pt)) {
      HWND r = HitIn(c, pt, ht);
      if (r) return r;
      if (!UsrGetWnd(h)) continue;
    }
    if (!child && (c->style & WS_DISABLED)) {
      *ht = HTERROR;
      return h;
    }
    *ht = (int)(short)SendMessage(h, WM_NCHITTEST, 0, MAKELPARAM((WORD)pt.x, (WORD)pt.y));
    if (*ht != HTTRANSPARENT && UsrGetWnd(h)) return h;
  }
  return 0;
}

// Converts a raw event into the message it gives; FALSE when it gives none.
bool Convert(RawInput& r) {
  MSG& m = r.m;
  m.time = r.time;
  m.pt = r.pt;
  if (r.msg == WM_KEYDOWN || r.msg == WM_KEYUP) {
    HWND target = g_focus;
    bool sys = false;
    // Without a live focus window the key goes to the active window, as a WM_SYSKEY* message.
    if (!target || !UsrGetWnd(target)) {
      target = g_active;
      sys = true;
    }
    if (!target || !UsrGetWnd(target)) return false;
    // Alt together with Ctrl does not count as a system key, since Windows reports AltGr that way.
    // The Alt key itself and F10 are system keys whatever else is held.
    if ((r.altDown && !r.ctrlDown) || r.vk == VK_MENU || r.vk == VK_F10) sys = true;
    m.hwnd = target;
    m.message =
        r.msg == WM_KEYDOWN ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    m.wParam = (WPARAM)r.vk;
    // Repeat count 1 in the low word, then scan code and flags: releasing 'A' without Alt gives
    // 0x001E0001 with bits 30 and 31 added, that is 0xC01E0001.
    DWORD lp = 1 | ((DWORD)ScanCode(r.vk) << 16);
    if (IsExtendedKey(r.vk)) lp |= 1u << 24;
    if (r.altDown) lp |= 1u << 29;
    if (r.msg == WM_KEYUP || r.repeat) lp |= 1u << 30;
    if (r.msg == WM_KEYUP) lp |= 1u << 31;
    m.lParam = (LPARAM)(LONG)lp;
    return true;
  }

  HWND target;
  int ht = HTCLIENT;
  // Captured input skips the hit test, WM_SETCURSOR and activation. ht stays HTCLIENT, so the
  // window gets client messages even for points outside it, with coordinates that may be negative.
  if (g_capture && UsrGetWnd(g_capture)) {
    target = g_capture;
  } else {
    target = UsrHitTestPoint(r.pt, &ht);
    if (!target) {
      SetCursor(LoadCursor(0, IDC_ARROW));
      return false;
    }
    // Sent before the HTERROR test, so a disabled top-level window still hears of the press
    // although it gets no mouse message.
    SendMessage(target, WM_SETCURSOR, target, MAKELPARAM((WORD)ht, (WORD)r.msg));
    if (!UsrGetWnd(target)) return false;
    if (ht == HTERROR) return false;
    if (IsButtonDown(r.msg)) {
      HWND top = UsrTopLevelOf(target);
      if (top && top != g_active) {
        // The target answers for its top-level window. MA_NOACTIVATE and 4 leave the activation
        // alone; MA_ACTIVATEANDEAT and 4 swallow the press. The handlers may destroy either
        // window, hence the checks that follow.
        LRESULT a = SendMessage(target, WM_MOUSEACTIVATE, top, MAKELPARAM((WORD)ht, (WORD)r.msg));
        if (a != MA_NOACTIVATE && a != 4 && UsrGetWnd(top)) UsrActivate(top, WA_CLICKACTIVE, false);
        if (a == MA_ACTIVATEANDEAT || a == 4) return false;
        if (!UsrGetWnd(target)) return false;
      }
    }
  }
  // A press over a child tells its parents first (unless the child asked them not to be told).
  if (IsButtonDown(r.msg) && ht == HTCLIENT && !(g_capture && target == g_capture)) {
    HWND h = target;
    // Climbs until a window that is not a child, one with WS_EX_NOPARENTNOTIFY, or the desktop as
    // parent. Each parent gets the point in its own client coordinates.
    while (UsrWnd* c = UsrGetWnd(h)) {
      if (!(c->style & WS_CHILD) || (c->exStyle & WS_EX_NOPARENTNOTIFY)) break;
      HWND parent = c->hwndParent;
      UsrWnd* p = UsrGetWnd(parent);
      if (!p || parent == GetDesktopWindow()) break;
      SendMessage(parent, WM_PARENTNOTIFY, (WPARAM)r.msg,
                  MAKELPARAM((WORD)(r.pt.x - p->rcClient.left), (WORD)(r.pt.y - p->rcClient.top)));
      h = parent;
    }
    if (!UsrGetWnd(target)) return false;
  }
  UINT msg = r.msg;
  if (IsButtonDown(msg)) {
    UsrWnd* w = UsrGetWnd(target);
    // A double click needs the same window, the same button, a short enough gap and a small enough
    // distance. The time difference is unsigned, so it survives the clock wrapping round. Client
    // presses also need CS_DBLCLKS; non-client ones do not.
    bool dbl = g_click.hwnd == target && g_click.msg == msg && r.time - g_click.time <= g_dblTime &&
               std::abs(r.pt.x - g_click.pt.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
               std::abs(r.pt.y - g_click.pt.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2 &&
               (ht != HTCLIENT || (w->cls->style & CS_DBLCLKS));
    if (dbl) {
      // The distance from down to double click is 2 for each button: 0x201 becomes 0x203, 0x204
      // becomes 0x206.
      msg += WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
      // Forgetting the click makes a third quick press a plain one, so four presses give down,
      // double, down, double.
      g_click.hwnd = 0;
    } else {
      g_click = {target, r.msg, r.time, r.pt};
    }
  }
  m.hwnd = target;
  if (ht == HTCLIENT) {
    UsrWnd* w = UsrGetWnd(target);
    m.message = msg;
    m.wParam = r.mk;
    m.lParam = MAKELPARAM((WORD)(r.pt.x - w->rcClient.left), (WORD)(r.pt.y - w->rcClient.top));
  } else {
    // Client and non-client mouse messages run in the same order 0x160 apart, so WM_LBUTTONDOWN
    // 0x201 becomes WM_NCLBUTTONDOWN 0xA1. These carry the hit code in wParam and screen
    // coordinates in lParam.
    m.message = msg - (WM_MOUSEMOVE - WM_NCMOUSEMOVE);
    m.wParam = (WPARAM)(WORD)(short)ht;
    m.lParam = MAKELPARAM((WORD)r.pt.x, (WORD)r.pt.y);
  }
  return true;
}

// Inverts the caret's rectangle, so a second call at the same place and size erases it. Callers
// keep g_caret.on in step with what has been drawn.
void DrawCaret() {
  UsrWnd* w = UsrGetWnd(g_caret.hwnd);
  if (!w || !UsrIsReallyVisible(w)) return;
  HDC hdc = GetDC(g_caret.hwnd);
  if (!hdc) return;
  if (g_caret.hbm == 1) {
    HBRUSH old = (HBRUSH)SelectObject(hdc, GetStockObject(GRAY_BRUSH));
    PatBlt(hdc, g_caret.x, g_caret.y, g_caret.cx, g_caret.cy, PATINVERT);
    SelectObject(hdc, old);
  } else {
    PatBlt(hdc, g_caret.x, g_caret.y, g_caret.cx, g_caret.cy, DSTINVERT);
  }
  ReleaseDC(g_caret.hwnd, hdc);
}

// Must run before the caret's position, size or window changes, because erasing means inverting
// exactly the pixels that were drawn.
void CaretOff() {
  if (g_caret.on) {
    DrawCaret();
    g_caret.on = false;
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The system queue

void UserQueueMouseInput(UINT msg, int x, int y) {
  UsrDesktop();
  int sx = GetSystemMetrics(SM_CXSCREEN), sy = GetSystemMetrics(SM_CYSCREEN);
  // The last valid pixel is one less than the size: on a 640 wide screen an x of 700 becomes 639.
  x = std::clamp(x, 0, sx - 1);
  y = std::clamp(y, 0, sy - 1);
  // ClipCursor sets g_fClip only for a rectangle that is not empty, so the lower bound here cannot
  // exceed the upper one, as std::clamp requires.
  if (g_fClip) {
    x = std::clamp(x, (int)g_clip.left, (int)g_clip.right - 1);
    y = std::clamp(y, (int)g_clip.top, (int)g_clip.bottom - 1);
  }
  g_cursorPos = {x, y};
  // Swapped before the key tables are touched, so both the state and the messages speak of the
  // logical button.
  if (g_swap) {
    if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP)
      msg += WM_RBUTTONDOWN - WM_LBUTTONDOWN;
    else if (msg == WM_RBUTTONDOWN || msg == WM_RBUTTONUP)
      msg -= WM_RBUTTONDOWN - WM_LBUTTONDOWN;
  }
  int vk = ButtonVk(msg);
  // Only moves and button presses or releases are queued; double clicks are worked out later in
  // Convert.
  if (msg != WM_MOUSEMOVE && !vk) return;
  if (vk) {
    if (IsButtonDown(msg))
      g_async[vk] |= 0x80;
    else
      g_async[vk] &= ~0x80;
  }
  DWORD now = UsrNow();
  if (msg == WM_MOUSEMOVE && !g_input.empty()) {
    RawInput& last = g_input.back();
    // Consecutive moves merge into one event holding the newest point. Only the last event is
    // looked at, so a move never jumps over a button or key, and a converted move is left alone
    // because its message is already fixed.
    if (last.msg == WM_MOUSEMOVE && !last.converted) {
      last.pt = g_cursorPos;
      last.time = now;
      last.mk = MouseKeys(g_async);
      UsrQueueStirred();
      return;
    }
  }
  RawInput r{};
  r.msg = msg;
  r.pt = g_cursorPos;
  r.time = now;
  r.mk = MouseKeys(g_async);
  g_input.push_back(r);
  UsrQueueStirred();
}

void UserQueueKeyInput(int vk, BOOL fDown, BYTE ch) {
  // Keeps vk inside the 256-entry tables; 0 is no key.
  if (vk <= 0 || vk > 255) return;
  UsrDesktop();
  RawInput r{};
  r.msg = fDown ? WM_KEYDOWN : WM_KEYUP;
  r.vk = vk;
  r.ch = ch;
  // Read before the table is updated, since it asks whether the key was already down.
  r.repeat = fDown && (g_async[vk] & 0x80);
  if (fDown) {
    // Only the change from up to down flips the toggle; auto-repeat leaves it alone.
    if (!(g_async[vk] & 0x80)) g_async[vk] ^= 0x01;
    g_async[vk] |= 0x80;
  } else {
    g_async[vk] &= ~0x80;
  }
  r.altDown = (g_async[VK_MENU] & 0x80) != 0;
  r.ctrlDown = (g_async[VK_CONTROL] & 0x80) != 0;
  if (vk == VK_MENU && !fDown) r.altDown = false;
  r.time = UsrNow();
  r.pt = g_cursorPos;
  g_input.push_back(r);
  UsrQueueStirred();
}

// Counts raw and converted events alike, without regard to any filter, so a following peek may
// still find nothing.
BOOL UserInputPending() { return !g_input.empty(); }

// Walks the queue from the oldest event, converting those that could match, and copies out the
// first message that fits window and range. Events that do not fit stay in place for a later call.
// With remove false the event stays too, already converted.
bool UsrPeekInput(MSG* out, HWND filter, UINT lo, UINT hi, bool remove) {
  for (size_t i = 0; i < g_input.size();) {
    RawInput& r = g_input[i];
    if (!r.converted && !CanMatch(r.msg, lo, hi)) {
      i++;
      continue;
    }
    if (!r.converted) {
      // Convert works on a copy because the messages it sends can run window procedures that read
      // or add input, which could leave a reference into the queue dangling.
      RawInput copy = r;
      bool ok = Convert(copy);
      // Conversion sends messages; the queue may have changed under it.
      if (i >= g_input.size()) return false;
      RawInput& again = g_input[i];
      // An event that no window takes is dropped, but g_keys must still follow it; otherwise a
      // button released over no window would read as held for good.
      if (!ok) {
        // Key state follows the event even when no window takes it.
        if (again.msg == WM_KEYDOWN || again.msg == WM_KEYUP) {
          MSG km = {};
          km.message = again.msg;
          km.wParam = (WPARAM)again.vk;
          UsrSetKeyStateFromMsg(km);
        } else if (int vk = ButtonVk(again.msg)) {
          if (IsButtonDown(again.msg))
            g_keys[vk] |= 0x80;
          else
            g_keys[vk] &= ~0x80;
        }
        g_input.erase(g_input.begin() + i);
        continue;
      }
      // Keeping the result means that peeking repeatedly at one event does not send WM_SETCURSOR
      // or activate again, nor count one press as two clicks.
      again.m = copy.m;
      again.converted = true;
    }
    RawInput& c = g_input[i];
    // The window may have been destroyed after the conversion.
    if (!UsrGetWnd(c.m.hwnd)) {
      g_input.erase(g_input.begin() + i);
      continue;
    }
    if (!ForWindow(c.m.hwnd, filter) || !InRange(c.m.message, lo, hi)) {
      i++;
      continue;
    }
    if (c.m.message >= WM_KEYFIRST && c.m.message <= WM_KEYLAST) {
      bool called = false;
      LRESULT eat = UsrCallHook(WH_KEYBOARD, remove ? HC_ACTION : HC_NOREMOVE, c.m.wParam,
                                c.m.lParam, &called);
      // A key the hook eats leaves the queue even on a peek without removal, and the key state
      // still records it.
      if (called && eat) {
        MSG km = c.m;
        g_input.erase(g_input.begin() + i);
        UsrSetKeyStateFromMsg(km);
        continue;
      }
      if (i >= g_input.size()) return false;
    }
    *out = g_input[i].m;
    if (remove) {
      // Key state moves only when the message is really taken, so a peek without removal does not
      // change what GetKeyState reports.
      RawInput taken = g_input[i];
      g_input.erase(g_input.begin() + i);
      UsrSetKeyStateFromMsg(taken.m);
      if (taken.msg == WM_KEYDOWN || taken.msg == WM_KEYUP)
        g_keyChar = {taken.m.hwnd, taken.m.message, taken.m.wParam, taken.m.time, taken.ch, true};
    }
    return true;
  }
  return false;
}

// Applies one message to g_keys. A toggle key such as Caps Lock goes 0x81, 0x01, 0x80, 0x00 over
// two presses and releases.
void UsrSetKeyStateFromMsg(const MSG& m) {
  switch (m.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (!(g_keys[m.wParam & 0xFF] & 0x80)) g_keys[m.wParam & 0xFF] ^= 0x01;
      g_keys[m.wParam & 0xFF] |= 0x80;
      break;
    case WM_KEYUP:
    case WM_SYSKEYUP: g_keys[m.wParam & 0xFF] &= ~0x80; break;
    default:
      if ((m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) ||
          (m.message >= WM_NCMOUSEMOVE && m.message <= WM_NCMBUTTONDBLCLK)) {
        // Brings non-client messages back to their client twins (0xA1 + 0x160 = 0x201), and double
        // clicks then count as presses, so that ButtonVk recognises them.
        UINT cm =
            m.message >= WM_MOUSEFIRST ? m.message : m.message + (WM_MOUSEMOVE - WM_NCMOUSEMOVE);
        if (cm == WM_LBUTTONDBLCLK) cm = WM_LBUTTONDOWN;
        if (cm == WM_RBUTTONDBLCLK) cm = WM_RBUTTONDOWN;
        if (cm == WM_MBUTTONDBLCLK) cm = WM_MBUTTONDOWN;
        if (int vk = ButtonVk(cm)) {
          if (IsButtonDown(cm))
            g_keys[vk] |= 0x80;
          else
            g_keys[vk] &= ~0x80;
        }
      }
  }
}

// The char TranslateMessage gives for a key message: the host's own when the message is the
// one last taken from the queue, else a US layout of the virtual key.
int UsrCharForKey(const MSG* m) {
  // Window, message, key and time must all agree, so a key message that the program made up itself
  // falls through to the table below. So does a key for which the host gave no character.
  if (g_keyChar.valid && g_keyChar.hwnd == m->hwnd && g_keyChar.vk == m->wParam &&
      g_keyChar.time == m->time && g_keyChar.msg == m->message && g_keyChar.ch)
    return g_keyChar.ch;
  int vk = m->wParam;
  bool shift = (g_keys[VK_SHIFT] & 0x80) != 0;
  bool caps = (g_keys[VK_CAPITAL] & 0x01) != 0;
  bool ctrl = (g_keys[VK_CONTROL] & 0x80) != 0;
  if (vk >= 'A' && vk <= 'Z') {
    // Ctrl with a letter gives the control codes 1 to 26: Ctrl+C is 3.
    if (ctrl) return vk - 'A' + 1;
    // Shift and Caps Lock cancel each other; lower case lies 32 above the key code, so 'A' 65
    // gives 97.
    return (shift != caps) ? vk : vk + 32;
  }
  if (ctrl) return 0;
  if (vk >= '0' && vk <= '9') return shift ? ")!@#$%^&*("[vk - '0'] : vk;
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return '0' + vk - VK_NUMPAD0;
  switch (vk) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return '\r';
    case VK_BACK: return '\b';
    case VK_TAB: return '\t';
    case VK_ESCAPE: return 0x1B;
    case VK_MULTIPLY: return '*';
    case VK_ADD: return '+';
    case VK_SUBTRACT: return '-';
    case VK_DECIMAL: return '.';
    case VK_DIVIDE: return '/';
    case VK_OEM_1: return shift ? ':' : ';';
    case VK_OEM_PLUS: return shift ? '+' : '=';
    case VK_OEM_COMMA: return shift ? '<' : ',';
    case VK_OEM_MINUS: return shift ? '_' : '-';
    case VK_OEM_PERIOD: return shift ? '>' : '.';
    case VK_OEM_2: return shift ? '?' : '/';
    case VK_OEM_3: return shift ? '~' : '`';
    case VK_OEM_4: return shift ? '{' : '[';
    case VK_OEM_5: return shift ? '|' : '\\';
    case VK_OEM_6: return shift ? '}' : ']';
    case VK_OEM_7: return shift ? '"' : '\'';
  }
  return 0;
}

HWND UsrHitTestPoint(POINT pt, int* pht) {
  int ht = HTNOWHERE;
  HWND h = HitIn(UsrGetWnd(UsrDesktop()), pt, &ht);
  // With no window found, ht may still hold the answer of a transparent one, so HTNOWHERE is put
  // in its place.
  if (pht) *pht = h ? ht : HTNOWHERE;
  return h;
}

// ---------------------------------------------------------------------------------------------
// Key state

int GetKeyState(int vk) {
  BYTE s = g_keys[vk & 0xFF];
  // Negative while the key is down, with the toggle in bit 0: down gives -128, down and toggled
  // -127, toggled only 1.
  return (int)(short)(((s & 0x80) ? 0xFF80 : 0) | (s & 0x01));
}

// Reads the host's current state, ahead of messages still in the queue. Gives -32768 for down and
// 0 for up; the toggle is not reported.
int GetAsyncKeyState(int vk) {
  BYTE s = g_async[vk & 0xFF];
  return (int)(short)((s & 0x80) ? 0x8000 : 0);
}

void GetKeyboardState(BYTE* p) {
  if (p) memcpy(p, g_keys, 256);
}

// Replaces all 256 bytes of the program's view; g_async keeps what the host reported.
void SetKeyboardState(const BYTE* p) {
  if (p) memcpy(g_keys, p, 256);
}

BOOL SwapMouseButton(BOOL fSwap) {
  BOOL old = g_swap;
  g_swap = fSwap;
  return old;
}

UINT GetDoubleClickTime() { return g_dblTime; }
void SetDoubleClickTime(UINT ms) { g_dblTime = ms ? ms : 500; }

// ---------------------------------------------------------------------------------------------
// Focus, activation, capture

HWND GetFocus() { return g_focus; }

// Returns the window that had the focus, or 0 when hwnd is invalid, the desktop, or destroyed on
// the way. With hwnd 0 no window has the focus, and keys go to the active window as WM_SYSKEY*.
HWND SetFocus(HWND hwnd) {
  HWND old = g_focus;
  if (hwnd == old) return old;
  if (hwnd) {
    UsrWnd* w = UsrGetWnd(hwnd);
    if (!w || hwnd == GetDesktopWindow()) return 0;
    HWND top = UsrTopLevelOf(hwnd);
    if (top && top != g_active) {
      // A window in another top-level window needs that one active first. Handlers of the
      // activation messages may themselves set the focus, so old is read again afterwards.
      UsrActivate(top, WA_ACTIVE, false);
      if (!UsrGetWnd(hwnd)) return 0;
      old = g_focus;
      if (old == hwnd) return old;
    }
  }
  // Set before the messages, so that GetFocus already gives the new window inside WM_KILLFOCUS.
  g_focus = hwnd;
  if (old && UsrGetWnd(old)) SendMessage(old, WM_KILLFOCUS, hwnd, 0);
  // The WM_KILLFOCUS handler moved the focus elsewhere; that inner call sent its own messages, so
  // no WM_SETFOCUS follows here.
  if (g_focus != hwnd) return old;
  if (hwnd && UsrGetWnd(hwnd)) SendMessage(hwnd, WM_SETFOCUS, old, 0);
  return old;
}

HWND GetActiveWindow() { return g_active; }

HWND SetActiveWindow(HWND hwnd) {
  HWND old = g_active;
  UsrWnd* w = UsrGetWnd(hwnd);
  if (!w || !UsrIsTopLevel(w)) return 0;
  UsrActivate(hwnd, WA_ACTIVE, false);
  return old;
}

// Deactivates the old window, records the new one, raises it if needed and then tells it. Each
// message may destroy windows or activate another one, so the state is checked again between steps
// and the rest is given up when hwnd is no longer the active window. fForce runs the steps even
// when hwnd is already active.
void UsrActivate(HWND hwnd, WPARAM how, bool fForce) {
  HWND old = g_active;
  if (hwnd == old && !fForce) return;
  // While a system modal window lives, no other window can be activated.
  if (g_sysModal && hwnd != g_sysModal && UsrGetWnd(g_sysModal)) return;
  if (old && UsrGetWnd(old)) {
    SendMessage(old, WM_NCACTIVATE, FALSE, 0);
    if (UsrGetWnd(old))
      SendMessage(old, WM_ACTIVATE, WA_INACTIVE, MAKELPARAM(hwnd, IsIconic(old) ? 1 : 0));
  }
  g_active = hwnd;
  // No window to activate: the top-level windows hear that the application is inactive, and the
  // focus goes as well.
  if (!hwnd || !UsrGetWnd(hwnd)) {
    g_active = 0;
    for (HWND t : UsrTopLevelWindows())
      if (UsrGetWnd(t)) SendMessage(t, WM_ACTIVATEAPP, FALSE, 0);
    if (g_focus) {
      HWND f = g_focus;
      g_focus = 0;
      if (UsrGetWnd(f)) SendMessage(f, WM_KILLFOCUS, 0, 0);
    }
    return;
  }
  // Without a live active window before, the application itself is becoming active.
  if (!old || !UsrGetWnd(old))
    for (HWND t : UsrTopLevelWindows())
      if (UsrGetWnd(t)) SendMessage(t, WM_ACTIVATEAPP, TRUE, 0);
  if (g_active != hwnd || !UsrGetWnd(hwnd)) return;
  UsrWnd* w = UsrGetWnd(hwnd);
  if (UsrWnd* o = UsrGetWnd(w->hwndOwner)) o->hwndLastActive = hwnd;
  // Brought to the top when a visible window (of its own kind: topmost or not) lies above it.
  bool below = false;
  // The list runs from top to bottom, so only windows met before hwnd lie above it.
  for (HWND t : UsrTopLevelWindows()) {
    if (t == hwnd) break;
    UsrWnd* o = UsrGetWnd(t);
    if (o && (o->style & WS_VISIBLE) &&
        ((o->exStyle & WS_EX_TOPMOST) == (w->exStyle & WS_EX_TOPMOST)))
      below = true;
  }
  if (below && (w->style & WS_VISIBLE)) {
    UsrSetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (!UsrGetWnd(hwnd) || g_active != hwnd) return;
  }
  SendMessage(hwnd, WM_NCACTIVATE, TRUE, 0);
  if (!UsrGetWnd(hwnd) || g_active != hwnd) return;
  SendMessage(hwnd, WM_ACTIVATE, how, MAKELPARAM(old, IsIconic(hwnd) ? 1 : 0));
}

// Chooses the successor of a window that is going: its owner if usable, else the first usable
// window that is not minimized, else a minimized one. Usable means top-level, visible, enabled and
// not being destroyed.
void UsrActivateOther(HWND going) {
  UsrWnd* g = UsrGetWnd(going);
  HWND next = 0;
  auto ok = [&](HWND h) {
    UsrWnd* w = UsrGetWnd(h);
    return w && h != going && UsrIsTopLevel(w) && (w->style & WS_VISIBLE) &&
           !(w->style & WS_DISABLED) && !w->fDestroying;
  };
  if (g && ok(g->hwndOwner)) next = g->hwndOwner;
  if (!next)
    for (HWND h : UsrTopLevelWindows())
      if (ok(h) && !(UsrGetWnd(h)->style & WS_MINIMIZE)) {
        next = h;
        break;
      }
  if (!next)
    for (HWND h : UsrTopLevelWindows())
      if (ok(h)) {
        next = h;
        break;
      }
  // Another window is already active and stays so.
  if (g_active != going && g_active) return;
  // Forced, so that next 0 still runs the deactivation steps when g_active has been cleared
  // already.
  UsrActivate(next, WA_ACTIVE, true);
}

// An invalid handle, like 0, ends the capture.
HWND SetCapture(HWND hwnd) {
  HWND old = g_capture;
  g_capture = UsrGetWnd(hwnd) ? hwnd : 0;
  return old;
}

HWND GetCapture() { return g_capture; }

void ReleaseCapture() { g_capture = 0; }

HWND SetSysModalWindow(HWND hwnd) {
  HWND old = g_sysModal;
  g_sysModal = UsrGetWnd(hwnd) ? hwnd : 0;
  if (g_sysModal) UsrActivate(hwnd, WA_ACTIVE, false);
  return old;
}

HWND GetSysModalWindow() { return g_sysModal; }

// Wipes a destroyed window from the input state without sending messages. Its converted events are
// dropped; raw ones stay, as their window is chosen only on conversion.
void UsrWindowGone(HWND hwnd) {
  if (g_focus == hwnd) g_focus = 0;
  if (g_active == hwnd) g_active = 0;
  if (g_capture == hwnd) g_capture = 0;
  if (g_sysModal == hwnd) g_sysModal = 0;
  if (g_click.hwnd == hwnd) g_click.hwnd = 0;
  if (g_keyChar.hwnd == hwnd) g_keyChar.valid = false;
  for (size_t i = 0; i < g_input.size();)
    if (g_input[i].converted && g_input[i].m.hwnd == hwnd)
      g_input.erase(g_input.begin() + i);
    else
      i++;
}

// ---------------------------------------------------------------------------------------------
// Cursor

// LoadCursor, LoadIcon and UserCursorId are in icon.cpp.

HCURSOR SetCursor(HCURSOR h) {
  HCURSOR old = g_cursor;
  g_cursor = h;
  if (old != h) UsrUpdateCursorShape();
  return old;
}

void UsrUpdateCursorShape() {
  const UserDisplayDriver* d = UserGetDisplayDriver();
  // Shape 0 stands for no cursor, both when the hide count is negative and when none is set.
  if (d && d->pfnSetCursor) d->pfnSetCursor(g_showCount >= 0 ? g_cursor : 0);
}

HCURSOR GetCursor() { return g_cursor; }

// Calls nest: after two hides the count is -2, and two shows are needed to see the cursor again.
int ShowCursor(BOOL fShow) {
  g_showCount += fShow ? 1 : -1;
  UsrUpdateCursorShape();
  return g_showCount;
}

void GetCursorPos(POINT* pt) {
  if (pt) *pt = g_cursorPos;
}

void SetCursorPos(int x, int y) {
  // Moving the cursor gives a mouse move, as the host pointer would.
  UserQueueMouseInput(WM_MOUSEMOVE, x, y);
}

// No rectangle, or one entirely off the screen, lifts the clipping.
void ClipCursor(const RECT* rc) {
  if (!rc) {
    g_fClip = false;
    return;
  }
  RECT scr = UsrRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  if (!IntersectRect(&g_clip, rc, &scr)) {
    g_fClip = false;
    return;
  }
  g_fClip = true;
  // The position is pulled inside at once, without queueing a mouse move. Right and bottom are
  // exclusive, hence the -1.
  g_cursorPos.x = std::clamp(g_cursorPos.x, (int)g_clip.left, (int)g_clip.right - 1);
  g_cursorPos.y = std::clamp(g_cursorPos.y, (int)g_clip.top, (int)g_clip.bottom - 1);
}

void GetClipCursor(RECT* rc) {
  if (!rc) return;
  *rc = g_fClip ? g_clip
                : UsrRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
}

// Resets the variables only; the display driver is not called.
void UsrResetCursor() {
  g_cursor = 0;
  g_showCount = 0;
  g_fClip = false;
  g_cursorPos = {0, 0};
}

// ---------------------------------------------------------------------------------------------
// Caret

void CreateCaret(HWND hwnd, HBITMAP hbm, int cx, int cy) {
  if (!UsrGetWnd(hwnd)) return;
  // There is one caret for all windows, so a new one replaces the old.
  DestroyCaret();
  g_caret.hwnd = hwnd;
  g_caret.hbm = hbm;
  g_caret.cx = cx ? cx : GetSystemMetrics(SM_CXBORDER);
  g_caret.cy = cy ? cy : GetSystemMetrics(SM_CYBORDER);
  g_caret.x = g_caret.y = 0;
  // A new caret starts hidden and needs one ShowCaret to appear.
  g_caret.hide = 1;
  g_caret.on = false;
  g_caret.timer = UsrSetSystemTimer(hwnd, kUsrCaretTimer, g_caret.blink);
}

void DestroyCaret() {
  if (!g_caret.hwnd) return;
  // Erasing needs g_caret.hwnd, so it comes before the handle is cleared.
  CaretOff();
  UsrKillSystemTimer(g_caret.hwnd, kUsrCaretTimer);
  g_caret.hwnd = 0;
  g_caret.hide = 1;
}

void UsrDestroyCaretOf(HWND hwnd) {
  if (g_caret.hwnd == hwnd) DestroyCaret();
}

// Hides add up, each needing its own ShowCaret. A hwnd of 0 means whichever window has the caret;
// any other window's call is ignored.
void HideCaret(HWND hwnd) {
  if (!g_caret.hwnd || (hwnd && hwnd != g_caret.hwnd)) return;
  g_caret.hide++;
  CaretOff();
}

void ShowCaret(HWND hwnd) {
  if (!g_caret.hwnd || (hwnd && hwnd != g_caret.hwnd)) return;
  if (g_caret.hide > 0) g_caret.hide--;
  if (g_caret.hide == 0 && !g_caret.on) {
    DrawCaret();
    g_caret.on = true;
  }
}

// Paired with UsrShowCaretAfterPaint: painting over an inverted caret would make the next
// inversion leave a mark instead of erasing it.
void UsrHideCaretForPaint(HWND hwnd) {
  if (g_caret.hwnd == hwnd) HideCaret(hwnd);
}

void UsrShowCaretAfterPaint(HWND hwnd) {
  if (g_caret.hwnd == hwnd) ShowCaret(hwnd);
}

// Each tick inverts the caret again, turning it on and off by turns.
void UsrCaretTimer() {
  if (!g_caret.hwnd || g_caret.hide > 0) return;
  DrawCaret();
  g_caret.on = !g_caret.on;
}

void SetCaretPos(int x, int y) {
  if (!g_caret.hwnd) return;
  bool was = g_caret.on;
  CaretOff();
  g_caret.x = x;
  g_caret.y = y;
  // A caret that is not hidden appears at its new place at once, even if the blink had it off, so
  // it stays visible while moving.
  if (was || g_caret.hide == 0) {
    DrawCaret();
    g_caret.on = true;
  }
}

void GetCaretPos(POINT* pt) {
  if (pt) *pt = {g_caret.x, g_caret.y};
}

void SetCaretBlinkTime(UINT ms) {
  g_caret.blink = ms ? ms : 500;
  // A living caret gets its timer set again with the new interval; otherwise the value waits for
  // the next CreateCaret.
  if (g_caret.hwnd)
    g_caret.timer = UsrSetSystemTimer(g_caret.hwnd, kUsrCaretTimer, g_caret.blink);
}

UINT GetCaretBlinkTime() { return g_caret.blink; }

// Puts the input state back to its starting values without sending messages or drawing.
void UsrResetInput() {
  g_input.clear();
  g_focus = g_active = g_capture = g_sysModal = 0;
  memset(g_keys, 0, sizeof g_keys);
  memset(g_async, 0, sizeof g_async);
  g_click = {};
  g_keyChar = {};
  g_swap = false;
  g_dblTime = 500;
  g_caret.hwnd = 0;
  g_caret.hide = 1;
  g_caret.on = false;
  g_caret.blink = 500;
  UsrResetCursor();
}
