// The "scrollbar" control: a horizontal or vertical bar (SBS_HORZ / SBS_VERT) with arrows, page
// areas and a thumb, or a size box (SBS_SIZEBOX). Owns the range, position and tracking state of
// every bar. Presses and keys become WM_HSCROLL / WM_VSCROLL to the parent with the Win16 packing
// (wParam the code, lParam MAKELONG(position, bar)); SetScrollPos/Range with SB_CTL reach it as
// SBM_* messages.
#include <algorithm>

#include "platform/win/controls/ctlint.h"

namespace {

// Mouse input is turned into a part of the bar by hit testing, and the part into a scroll code
// sent to the parent. Painting, hit testing and dragging share one geometry calculation, so what
// is drawn and what responds agree. The bar does not move its own stored position on a press, drag
// or key: the parent must answer with SBM_SETPOS. Since the parent or a focus change can destroy
// the window during a call, state is looked up again before it is used afterwards.
enum Part { kNone, kArrowUp, kPageUp, kThumb, kPageDown, kArrowDown };
constexpr UINT kRepeatTimer = 1;

// The state of one bar, living from WM_NCCREATE to WM_NCDESTROY. tracking is other than kNone only
// between a press and its release.
struct Bar {
  int nMin = 0, nMax = 100, nPos = 0;
  bool disabled = false;
  Part tracking = kNone;
  int grab = 0;  // thumb tracking: press offset inside the thumb
  // Position under the dragged thumb; it stands apart from nPos, which keeps its value until the
  // parent sets it.
  int trackPos = 0;
};

CtlStateTable<Bar> g_bars;

bool Vertical(HWND hwnd) { return (CtlStyle(hwnd) & SBS_VERT) != 0; }

// Lengths along the bar: the arrow size, the thumb's offset from the bar start and its size.
void Geometry(HWND hwnd, const Bar* b, int* len, int* arrow, int* thumbAt, int* thumbLen) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  bool v = Vertical(hwnd);
  *len = v ? rc.bottom : rc.right;
  // The arrows and thumb are square, as long as the bar is thick, until space runs out. A bar 16
  // thick and 20 long gets two arrows of 10 and a thumb of 0.
  int thick = v ? rc.right : rc.bottom;
  *arrow = std::min(thick, *len / 2);
  *thumbLen = std::min(thick, std::max(0, *len - 2 * *arrow));
  // span is the thumb's free travel. With length 116 and thickness 16 it is 116 - 32 - 16 = 68, so
  // position 50 in 0-100 puts the thumb at 16 + 50 * 68 / 100 = 50. The product is taken in 64
  // bits so it cannot overflow.
  int span = *len - 2 * *arrow - *thumbLen;
  int range = b->nMax - b->nMin;
  int pos = b->tracking == kThumb ? b->trackPos : b->nPos;
  *thumbAt =
      *arrow + (range > 0 && span > 0 ? (int)((long long)(pos - b->nMin) * span / range) : 0);
}

Part HitPart(HWND hwnd, const Bar* b, POINT p) {
  int len, arrow, at, tl;
  Geometry(hwnd, b, &len, &arrow, &at, &tl);
  int a = Vertical(hwnd) ? p.y : p.x;
  // The arrows are tested before the range, so they still respond when the range is empty and
  // there is no thumb or page area.
  if (a < arrow) return kArrowUp;
  if (a >= len - arrow) return kArrowDown;
  if (b->nMin == b->nMax) return kNone;
  if (a < at) return kPageUp;
  if (a < at + tl) return kThumb;
  return kPageDown;
}

void Notify(HWND hwnd, WPARAM code, int pos) {
  HWND parent = GetParent(hwnd);
  if (parent)
    SendMessage(parent, Vertical(hwnd) ? WM_VSCROLL : WM_HSCROLL, code,
                MAKELPARAM((WORD)pos, hwnd));
}

void PaintArrow(HDC hdc, RECT r, int dir) {
  FillRect(hdc, &r, UserGetSysColorBrush(COLOR_BTNFACE));
  FrameRect(hdc, &r, UserGetSysColorBrush(COLOR_WINDOWFRAME));
  int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  POINT pts[3];
  switch (dir) {
    case 0:
      pts[0] = {cx, cy - 3};
      pts[1] = {cx - 4, cy + 2};
      pts[2] = {cx + 4, cy + 2};
      break;
    case 1:
      pts[0] = {cx, cy + 3};
      pts[1] = {cx - 4, cy - 2};
      pts[2] = {cx + 4, cy - 2};
      break;
    case 2:
      pts[0] = {cx - 3, cy};
      pts[1] = {cx + 2, cy - 4};
      pts[2] = {cx + 2, cy + 4};
      break;
    default:
      pts[0] = {cx + 3, cy};
      pts[1] = {cx - 2, cy - 4};
      pts[2] = {cx - 2, cy + 4};
      break;
  }
  // Stock objects need no deletion, but the previous brush and pen are put back so the caller's DC
  // is unchanged.
  HGDIOBJ ob = SelectObject(hdc, GetStockObject(BLACK_BRUSH));
  HGDIOBJ op = SelectObject(hdc, GetStockObject(BLACK_PEN));
  Polygon(hdc, pts, 3);
  SelectObject(hdc, ob);
  SelectObject(hdc, op);
}

void Paint(HWND hwnd, HDC hdc, Bar* b) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  if (CtlStyle(hwnd) & SBS_SIZEBOX) {
    FillRect(hdc, &rc, UserGetSysColorBrush(COLOR_BTNFACE));
    return;
  }
  HBRUSH hbr = CtlGetColors(hwnd, hdc, CTLCOLOR_SCROLLBAR);
  // The colour query ran the parent's code, which may have destroyed the bar, so the pointer
  // passed in can be stale.
  if (!(b = g_bars.Get(hwnd))) return;
  FillRect(hdc, &rc, hbr);
  FrameRect(hdc, &rc, UserGetSysColorBrush(COLOR_WINDOWFRAME));
  int len, arrow, at, tl;
  Geometry(hwnd, b, &len, &arrow, &at, &tl);
  bool v = Vertical(hwnd);
  auto seg = [&](int from, int to) {
    return v ? RECT{rc.left, from, rc.right, to} : RECT{from, rc.top, to, rc.bottom};
  };
  PaintArrow(hdc, seg(0, arrow), v ? 0 : 2);
  PaintArrow(hdc, seg(len - arrow, len), v ? 1 : 3);
  if (b->nMin != b->nMax && tl > 0 && !b->disabled && IsWindowEnabled(hwnd)) {
    RECT t = seg(at, at + tl);
    FillRect(hdc, &t, UserGetSysColorBrush(COLOR_BTNFACE));
    FrameRect(hdc, &t, UserGetSysColorBrush(COLOR_WINDOWFRAME));
  }
}

void Redraw(HWND hwnd) { InvalidateRect(hwnd, nullptr, FALSE); }

// Callers pass only arrow and page parts; the thumb has its own codes, sent directly by the drag
// and release handling.
WPARAM CodeOf(Part p) {
  switch (p) {
    case kArrowUp: return SB_LINEUP;
    case kArrowDown: return SB_LINEDOWN;
    case kPageUp: return SB_PAGEUP;
    case kPageDown: return SB_PAGEDOWN;
    default: return SB_ENDSCROLL;
  }
}

}  // namespace

LRESULT CtlScrollBarWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Bar* b = g_bars.Get(hwnd);
  // Messages that arrive before WM_NCCREATE or after WM_NCDESTROY find no state and get default
  // handling.
  if (!b && msg != WM_NCCREATE) return DefWindowProc(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_NCCREATE:
      b = g_bars.Make(hwnd);
      b->nMax = 0;  // a new bar control has the range 0-0
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_NCDESTROY: g_bars.Drop(hwnd); return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    // Painting covers the whole client area, so erasing first would only add flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      if (hdc) Paint(hwnd, hdc, b);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ENABLE: Redraw(hwnd); return 0;
    case WM_LBUTTONDOWN:
    // The class has CS_DBLCLKS, so the second of two quick presses arrives as a double click;
    // handling both alike keeps rapid clicking from losing steps.
    case WM_LBUTTONDBLCLK: {
      if (CtlStyle(hwnd) & SBS_SIZEBOX) {
        HWND top = GetParent(hwnd);
        if (top) SendMessage(top, WM_SYSCOMMAND, SC_SIZE + 8, lParam);
        return 0;
      }
      if (b->disabled) return 0;
      POINT p = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
      Part part = HitPart(hwnd, b, p);
      if (part == kNone) return 0;
      if ((CtlStyle(hwnd) & WS_TABSTOP) && GetFocus() != hwnd) SetFocus(hwnd);
      // SetFocus sends messages to other windows and to this one, so the state must be fetched
      // again.
      if (!(b = g_bars.Get(hwnd))) return 0;
      b->tracking = part;
      // Starting from nPos keeps the thumb in place when Geometry switches to trackPos.
      b->trackPos = b->nPos;
      SetCapture(hwnd);
      if (part == kThumb) {
        int len, arrow, at, tl;
        Geometry(hwnd, b, &len, &arrow, &at, &tl);
        // Keeps the pressed point under the pointer: a press at 55 on a thumb starting at 50 gives
        // 5.
        b->grab = (Vertical(hwnd) ? p.y : p.x) - at;
      } else {
        Notify(hwnd, CodeOf(part), 0);
        SetTimer(hwnd, kRepeatTimer, USER_SCROLL_REPEAT_DELAY, nullptr);
      }
      return 0;
    }
    case WM_TIMER:
      if (wParam == kRepeatTimer && b->tracking != kNone && b->tracking != kThumb) {
        POINT p;
        GetCursorPos(&p);
        ScreenToClient(hwnd, &p);
        // Repeats only while the pointer is over the part first pressed. Paging therefore pauses
        // once the parent has moved the thumb under the pointer.
        if (HitPart(hwnd, b, p) == b->tracking) Notify(hwnd, CodeOf(b->tracking), 0);
        // Setting the same timer id again replaces the longer first delay with the repeat rate.
        if ((b = g_bars.Get(hwnd))) SetTimer(hwnd, kRepeatTimer, USER_SCROLL_REPEAT_RATE, nullptr);
      }
      return 0;
    case WM_MOUSEMOVE:
      if (b->tracking == kThumb) {
        int len, arrow, at, tl;
        Geometry(hwnd, b, &len, &arrow, &at, &tl);
        int span = len - 2 * arrow - tl;
        // This reverses the mapping in Geometry. With grab 5, arrow 16, span 68 and range 0-100, a
        // pointer at 55 gives 34, and 34 * 100 / 68 = 50. Clamping holds the thumb at an end when
        // the pointer goes past it.
        int a = (Vertical(hwnd) ? (short)HIWORD(lParam) : (short)LOWORD(lParam)) - b->grab - arrow;
        int pos =
            span > 0
                ? b->nMin + (int)((long long)std::clamp(a, 0, span) * (b->nMax - b->nMin) / span)
                : b->nMin;
        // Moves too small to change the position send nothing, which spares the parent duplicate
        // messages.
        if (pos != b->trackPos) {
          b->trackPos = pos;
          Redraw(hwnd);
          Notify(hwnd, SB_THUMBTRACK, pos);
        }
      }
      return 0;
    case WM_LBUTTONUP:
      if (b->tracking != kNone) {
        Part part = b->tracking;
        int pos = b->trackPos;
        // The part and position are copied and tracking is cleared before the parent is told, so a
        // repaint during its handler already uses nPos. If the parent has not set the position,
        // the thumb returns to where it was.
        b->tracking = kNone;
        KillTimer(hwnd, kRepeatTimer);
        ReleaseCapture();
        if (part == kThumb) Notify(hwnd, SB_THUMBPOSITION, pos);
        Notify(hwnd, SB_ENDSCROLL, 0);
        if (g_bars.Get(hwnd)) Redraw(hwnd);
      }
      return 0;
    case WM_KEYDOWN: {
      bool v = Vertical(hwnd);
      WPARAM code;
      switch (wParam) {
        case VK_UP:
          // Arrow keys across the bar's direction are swallowed without a notification.
          if (!v) return 0;
          code = SB_LINEUP;
          break;
        case VK_LEFT:
          if (v) return 0;
          code = SB_LINEUP;
          break;
        case VK_DOWN:
          if (!v) return 0;
          code = SB_LINEDOWN;
          break;
        case VK_RIGHT:
          if (v) return 0;
          code = SB_LINEDOWN;
          break;
        case VK_PRIOR: code = SB_PAGEUP; break;
        case VK_NEXT: code = SB_PAGEDOWN; break;
        case VK_HOME: code = SB_TOP; break;
        case VK_END: code = SB_BOTTOM; break;
        default: return 0;
      }
      Notify(hwnd, code, 0);
      Notify(hwnd, SB_ENDSCROLL, 0);
      return 0;
    }
    case SBM_SETPOS: {
      int old = b->nPos;
      // The bounds are ordered with min and max because std::clamp requires low <= high and a
      // range may be set reversed. The cast to short keeps negatives: 0xFFFB is -5. In 0-100, a
      // request for 150 stores 100.
      b->nPos =
          std::clamp((int)(short)wParam, std::min(b->nMin, b->nMax), std::max(b->nMin, b->nMax));
      if (lParam && old != b->nPos) Redraw(hwnd);
      return old;
    }
    case SBM_GETPOS: return b->nPos;
    case SBM_SETRANGE: {
      // wParam: redraw; lParam: MAKELONG(min, max)
      b->nMin = (short)LOWORD(lParam);
      b->nMax = (short)HIWORD(lParam);
      // A shrinking range pulls the position along: 80 becomes 50 when the range changes to 0-50.
      b->nPos = std::clamp(b->nPos, std::min(b->nMin, b->nMax), std::max(b->nMin, b->nMax));
      if (wParam) Redraw(hwnd);
      return 0;
    }
    // Each half must be read back as a short: a minimum of -10 travels as 65526.
    case SBM_GETRANGE: return (LRESULT)MAKELONG((WORD)b->nMin, (WORD)b->nMax);
    case SBM_ENABLE_ARROWS:
      // One flag covers the whole bar: while it is set, presses are ignored and the thumb is not
      // drawn.
      b->disabled = wParam != 0;
      Redraw(hwnd);
      return TRUE;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}
