// The "button" control: push and default push buttons, check boxes (plain, automatic, 3-state),
// radio buttons (plain and automatic), group boxes, user and owner-drawn buttons (WM_DRAWITEM).
// Keeps its state word in window word 0 (check state, pushed, focus, mouse press) and its font in
// word 2, so that superclasses (the form engine's option buttons) can read them. Mouse and Space
// presses become BN_CLICKED; double clicks of radio and owner-drawn buttons BN_DOUBLECLICKED.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/win/controls/ctlint.h"

namespace {

// Draws buttons and turns mouse and key input into clicks. CtlButtonWndProc records input as bits
// of the state word; SetPushed and SetCheck change that word and call Redraw, which ends in Paint,
// where the button kind picks the painter. A press sets BST_MOUSEDOWN and takes the capture, moves
// switch BST_PUSHED on and off, and a release inside the button calls Click. Click updates the
// automatic kinds before it notifies the parent. Messages sent along the way can destroy the
// window, so the handlers check it or do their notifying last.
constexpr int kStateWord = 0, kFontWord = 2;
constexpr int kBox = 12;  // check box and radio circle size in pixels

UINT Kind(HWND hwnd) { return CtlStyle(hwnd) & 0x0F; }
WORD State(HWND hwnd) { return GetWindowWord(hwnd, kStateWord); }
void SetState(HWND hwnd, WORD s) { SetWindowWord(hwnd, kStateWord, s); }
// A zero font word means that no font was set, and the system font stands in.
HFONT Font(HWND hwnd) {
  HFONT f = GetWindowWord(hwnd, kFontWord);
  return f ? f : CtlSystemFont();
}

bool IsCheckKind(UINT k) {
  return k == BS_CHECKBOX || k == BS_AUTOCHECKBOX || k == BS_3STATE || k == BS_AUTO3STATE;
}
bool IsRadioKind(UINT k) { return k == BS_RADIOBUTTON || k == BS_AUTORADIOBUTTON; }

std::string Text(HWND hwnd) {
  char buf[512];
  GetWindowText(hwnd, buf, sizeof buf);
  return buf;
}

void Line(HDC hdc, int x1, int y1, int x2, int y2) {
  MoveTo(hdc, x1, y1);
  LineTo(hdc, x2, y2);
}

HPEN Pen(int color) { return CreatePen(PS_SOLID, 1, GetSysColor(color)); }

void DrawCaption(HWND hwnd, HDC hdc, RECT rc, UINT fmt) {
  std::string t = Text(hwnd);
  if (t.empty()) return;
  SetBkMode(hdc, TRANSPARENT);
  // Comes after the painter's own SetTextColor, so grey wins on a disabled button.
  if (!IsWindowEnabled(hwnd)) SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
  DrawText(hdc, t.c_str(), -1, &rc, fmt);
}

// Measures the caption with the same format flags that draw it, then places the focus frame where
// the text lies. A text 40 wide centred in 0 to 100 spans 30 to 70, and the frame 29 to 71.
// Without a caption an "X" is measured, so the frame still has a size.
void FocusAround(HWND hwnd, HDC hdc, RECT rc, UINT fmt) {
  std::string t = Text(hwnd);
  RECT r = rc;
  DrawText(hdc, t.empty() ? "X" : t.c_str(), -1, &r, fmt | DT_CALCRECT);
  int w = r.right - r.left, h = r.bottom - r.top;
  RECT f;
  if (fmt & DT_CENTER)
    f.left = rc.left + (rc.right - rc.left - w) / 2;
  else
    f.left = rc.left;
  f.right = f.left + w;
  f.top = rc.top + ((fmt & DT_VCENTER) ? (rc.bottom - rc.top - h) / 2 : 0);
  f.bottom = f.top + h;
  InflateRect(&f, 1, 1);
  // Clipped to the text area, so a long caption cannot push the frame over the button's border.
  IntersectRect(&f, &f, &rc);
  DrawFocusRect(hdc, &f);
}

void PaintPush(HWND hwnd, HDC hdc, WORD st) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  bool def = Kind(hwnd) == BS_DEFPUSHBUTTON;
  bool pushed = (st & BST_PUSHED) != 0;
  CtlGetColors(hwnd, hdc, CTLCOLOR_BTN);
  // Outline with cut corners; a default button's is two pixels wide.
  HPEN frame = Pen(COLOR_WINDOWFRAME);
  HPEN old = (HPEN)SelectObject(hdc, frame);
  int w = def ? 2 : 1;
  for (int i = 0; i < w; i++) {
    // The lines start one pixel in and LineTo leaves out its end point, so the corner pixels stay
    // undrawn.
    Line(hdc, rc.left + 1, rc.top + i, rc.right - 1, rc.top + i);
    Line(hdc, rc.left + 1, rc.bottom - 1 - i, rc.right - 1, rc.bottom - 1 - i);
    Line(hdc, rc.left + i, rc.top + 1, rc.left + i, rc.bottom - 1);
    Line(hdc, rc.right - 1 - i, rc.top + 1, rc.right - 1 - i, rc.bottom - 1);
  }
  RECT face = rc;
  InflateRect(&face, -w, -w);
  FillRect(hdc, &face, UserGetSysColorBrush(COLOR_BTNFACE));
  HPEN hi = Pen(COLOR_BTNHIGHLIGHT), sh = Pen(COLOR_BTNSHADOW);
  // A pushed face has a single shadow line at the top and left; a raised one has two-pixel
  // highlight and shadow edges, each inner line shortened by a pixel to give a slanted joint.
  if (pushed) {
    SelectObject(hdc, sh);
    Line(hdc, face.left, face.top, face.right, face.top);
    Line(hdc, face.left, face.top, face.left, face.bottom);
  } else {
    SelectObject(hdc, hi);
    for (int i = 0; i < 2; i++) {
      Line(hdc, face.left, face.top + i, face.right - 1 - i, face.top + i);
      Line(hdc, face.left + i, face.top, face.left + i, face.bottom - 1 - i);
    }
    SelectObject(hdc, sh);
    for (int i = 0; i < 2; i++) {
      Line(hdc, face.left + i, face.bottom - 1 - i, face.right, face.bottom - 1 - i);
      Line(hdc, face.right - 1 - i, face.top + i, face.right - 1 - i, face.bottom);
    }
  }
  // The old pen goes back first, because a pen must not be deleted while it is selected into a
  // device context.
  SelectObject(hdc, old);
  DeleteObject(frame);
  DeleteObject(hi);
  DeleteObject(sh);
  RECT tr = face;
  // The caption moves with the face, one pixel right and down, and the focus frame follows since
  // it uses the same rectangle.
  if (pushed) OffsetRect(&tr, 1, 1);
  SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
  UINT fmt = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
  DrawCaption(hwnd, hdc, tr, fmt);
  if (st & BST_FOCUS) {
    InflateRect(&tr, -2, -2);
    FocusAround(hwnd, hdc, tr, fmt);
  }
}

void PaintCheck(HWND hwnd, HDC hdc, WORD st) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  HBRUSH hbr = CtlGetColors(hwnd, hdc, CTLCOLOR_BTN);
  FillRect(hdc, &rc, hbr);
  bool leftText = (CtlStyle(hwnd) & BS_LEFTTEXT) != 0;
  // Centres the box vertically: in a client area 20 high it starts at y = 4.
  int y = rc.top + (rc.bottom - rc.top - kBox) / 2;
  int x = leftText ? rc.right - kBox : rc.left;
  RECT box = {x, y, x + kBox, y + kBox};
  bool radio = IsRadioKind(Kind(hwnd));
  bool pushed = (st & BST_PUSHED) != 0;
  int check = st & BST_CHECKMASK;
  // Both brushes are shared ones, so unlike the pen they are not deleted below.
  HBRUSH fill = pushed ? UserGetSysColorBrush(COLOR_BTNFACE) : (HBRUSH)GetStockObject(WHITE_BRUSH);
  HPEN pen = Pen(COLOR_WINDOWFRAME);
  HPEN oldPen = (HPEN)SelectObject(hdc, pen);
  HBRUSH oldBr = (HBRUSH)SelectObject(hdc, fill);
  if (radio) {
    Ellipse(hdc, box.left, box.top, box.right, box.bottom);
    if (check) {
      SelectObject(hdc, GetStockObject(BLACK_BRUSH));
      // Inset by 3 on each side, the dot is 6 pixels across in the 12-pixel circle.
      Ellipse(hdc, box.left + 3, box.top + 3, box.right - 3, box.bottom - 3);
    }
  } else {
    Rectangle(hdc, box.left, box.top, box.right, box.bottom);
    // State 1 draws a cross. LineTo omits its end point, so in a box at 0,0 the strokes run from
    // 1,1 to 10,10 and from 10,1 to 1,10, inside the outline.
    if (check == 1) {
      Line(hdc, box.left + 1, box.top + 1, box.right - 1, box.bottom - 1);
      Line(hdc, box.right - 2, box.top + 1, box.left, box.bottom - 1);
    } else if (check == 2) {
      RECT in = box;
      InflateRect(&in, -2, -2);
      FillRect(hdc, &in, UserGetSysColorBrush(COLOR_BTNSHADOW));
    }
  }
  SelectObject(hdc, oldBr);
  SelectObject(hdc, oldPen);
  DeleteObject(pen);
  RECT tr = rc;
  if (leftText)
    tr.right = box.left - 4;
  else
    tr.left = box.right + 4;
  UINT fmt = DT_LEFT | DT_VCENTER | DT_SINGLELINE;
  DrawCaption(hwnd, hdc, tr, fmt);
  if (st & BST_FOCUS) FocusAround(hwnd, hdc, tr, fmt);
}

void PaintGroup(HWND hwnd, HDC hdc) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  HBRUSH hbr = CtlGetColors(hwnd, hdc, CTLCOLOR_BTN);
  std::string t = Text(hwnd);
  SIZE sz = {0, 0};
  GetTextExtentPoint(hdc, t.empty() ? "X" : t.c_str(), t.empty() ? 1 : (int)t.size(), &sz);
  // The frame's upper edge runs through the middle of the caption's height.
  int top = rc.top + sz.cy / 2;
  HPEN pen = Pen(COLOR_WINDOWFRAME);
  HPEN old = (HPEN)SelectObject(hdc, pen);
  // With the null brush Rectangle draws just the outline and leaves the inside of the group alone.
  SelectObject(hdc, GetStockObject(NULL_BRUSH));
  Rectangle(hdc, rc.left, top, rc.right, rc.bottom);
  SelectObject(hdc, old);
  DeleteObject(pen);
  if (!t.empty()) {
    RECT tr = {rc.left + 8, rc.top, rc.left + 8, rc.top + sz.cy};
    DrawText(hdc, t.c_str(), -1, &tr, DT_SINGLELINE | DT_CALCRECT);
    // Widened by 2 on both sides to wipe a gap in the frame line; the left edge then moves back so
    // the text starts 8 pixels in.
    tr.left -= 2;
    tr.right += 2;
    FillRect(hdc, &tr, hbr);
    tr.left += 2;
    DrawCaption(hwnd, hdc, tr, DT_LEFT | DT_SINGLELINE);
  }
}

void OwnerDraw(HWND hwnd, HDC hdc, UINT action) {
  WORD st = State(hwnd);
  DRAWITEMSTRUCT dis = {};
  dis.CtlType = ODT_BUTTON;
  dis.CtlID = GetDlgCtrlID(hwnd);
  dis.itemAction = action;
  // Translates the button's own state bits into the ODS_ flags that the parent expects.
  dis.itemState = ((st & BST_PUSHED) ? ODS_SELECTED : 0) | ((st & BST_FOCUS) ? ODS_FOCUS : 0) |
                  (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED);
  dis.hwndItem = hwnd;
  dis.hDC = hdc;
  GetClientRect(hwnd, &dis.rcItem);
  CtlGetColors(hwnd, hdc, CTLCOLOR_BTN);
  HWND parent = GetParent(hwnd);
  // The structure lives on this stack frame, so the parent may use it only while it handles the
  // message.
  if (parent) SendMessage(parent, WM_DRAWITEM, 0, (LPARAM)&dis);
}

void Paint(HWND hwnd, HDC hdc, UINT action) {
  // Selected before the painters run, since they measure text as well as draw it.
  HFONT old = (HFONT)SelectObject(hdc, Font(hwnd));
  WORD st = State(hwnd);
  UINT k = Kind(hwnd);
  if (k == BS_OWNERDRAW)
    OwnerDraw(hwnd, hdc, action);
  else if (k == BS_PUSHBUTTON || k == BS_DEFPUSHBUTTON || k == BS_USERBUTTON)
    PaintPush(hwnd, hdc, st);
  else if (k == BS_GROUPBOX)
    PaintGroup(hwnd, hdc);
  else
    PaintCheck(hwnd, hdc, st);
  SelectObject(hdc, old);
}

// A change of state shows at once. Owner-drawn buttons are told what changed; the others repaint
// through WM_PAINT, so that a superclass that draws its own look keeps it.
void Redraw(HWND hwnd, UINT action) {
  // Nothing to draw while hidden; callers have stored the new state already, so the next paint
  // shows it.
  if (!IsWindowVisible(hwnd)) return;
  if (Kind(hwnd) != BS_OWNERDRAW) {
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
    return;
  }
  // Drawn directly, because WM_PAINT would report ODA_DRAWENTIRE instead of the action that took
  // place.
  HDC hdc = GetDC(hwnd);
  Paint(hwnd, hdc, action);
  ReleaseDC(hwnd, hdc);
}

void SetPushed(HWND hwnd, bool on) {
  WORD st = State(hwnd);
  WORD ns = on ? (st | BST_PUSHED) : (st & ~BST_PUSHED);
  // Mouse moves and repeated key presses call this again and again; an unchanged state must not
  // repaint.
  if (ns == st) return;
  SetState(hwnd, ns);
  Redraw(hwnd, ODA_SELECT);
}

void SetCheck(HWND hwnd, int check) {
  WORD st = State(hwnd);
  WORD ns = (WORD)((st & ~BST_CHECKMASK) | (check & BST_CHECKMASK));
  if (ns == st) return;
  SetState(hwnd, ns);
  Redraw(hwnd, ODA_SELECT);
}

// An automatic radio button checks itself and clears the other radio buttons of its group.
void CheckInGroup(HWND hwnd) {
  HWND parent = GetParent(hwnd);
  if (!parent) return;
  // The group runs from the last WS_GROUP sibling at or before hwnd to the next WS_GROUP one.
  HWND first = hwnd;
  // Without a WS_GROUP sibling on the way back, the walk ends at the first sibling and the group
  // starts there.
  for (HWND h = hwnd; h; h = GetWindow(h, GW_HWNDPREV)) {
    first = h;
    if (CtlStyle(h) & WS_GROUP) break;
  }
  for (HWND h = first; h; h = GetWindow(h, GW_HWNDNEXT)) {
    // The first window is exempt, since it normally carries the WS_GROUP style itself.
    if (h != first && (CtlStyle(h) & WS_GROUP)) break;
    if (h == hwnd) continue;
    // Asks by message rather than by class, so a window of another class that reports
    // DLGC_RADIOBUTTON is cleared too.
    if (SendMessage(h, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) SendMessage(h, BM_SETCHECK, 0, 0);
  }
  SendMessage(hwnd, BM_SETCHECK, 1, 0);
}

// The automatic kinds change their check state here; the others leave it to the parent, which just
// gets BN_CLICKED.
void Click(HWND hwnd) {
  switch (Kind(hwnd)) {
    case BS_AUTOCHECKBOX:
      SendMessage(hwnd, BM_SETCHECK, (State(hwnd) & BST_CHECKMASK) ? 0 : 1, 0);
      break;
    case BS_AUTO3STATE:
      // Cycles 0, 1, 2 and back to 0.
      SendMessage(hwnd, BM_SETCHECK, ((State(hwnd) & BST_CHECKMASK) + 1) % 3, 0);
      break;
    case BS_AUTORADIOBUTTON: CheckInGroup(hwnd); break;
  }
  // The messages sent above may have led to the window's destruction.
  if (IsWindow(hwnd)) CtlNotifyParent(hwnd, BN_CLICKED);
}

bool Inside(HWND hwnd, LPARAM lParam) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  // Under capture the mouse can be left of or above the button. The casts keep such coordinates
  // negative: 0xFFFF becomes -1, not 65535.
  POINT p = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
  return PtInRect(&rc, p) != 0;
}

}  // namespace

LRESULT CtlButtonWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  UINT k = Kind(hwnd);
  switch (msg) {
    case WM_NCCREATE: SetState(hwnd, 0); return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_GETDLGCODE:
      switch (k) {
        case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        case BS_PUSHBUTTON:
        case BS_USERBUTTON: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
        case BS_GROUPBOX: return DLGC_STATIC;
      }
      return DLGC_BUTTON;
    case WM_SETFONT:
    case WM_GETFONT:
    case WM_SETTEXT:
    case WM_ENABLE: return CtlFaceMessage(hwnd, msg, wParam, lParam, kFontWord);
    // Reports the background as erased, so nothing is wiped before WM_PAINT.
    case WM_ERASEBKGND: return 1;
    case WM_NCHITTEST:
      // A group box only frames its group: clicks go through it to the controls inside.
      if (k == BS_GROUPBOX) return HTTRANSPARENT;
      break;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      if (hdc) Paint(hwnd, hdc, ODA_DRAWENTIRE);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_SETFOCUS:
      SetState(hwnd, State(hwnd) | BST_FOCUS);
      Redraw(hwnd, ODA_FOCUS);
      return 0;
    case WM_KILLFOCUS: {
      WORD st = State(hwnd) & ~BST_FOCUS;
      SetState(hwnd, st);
      // Losing the focus cancels a press. With BST_MOUSEDOWN and BST_PUSHED cleared, the later
      // button-up or key-up finds no press and sends no click.
      if ((st & BST_MOUSEDOWN) && GetCapture() == hwnd) ReleaseCapture();
      SetState(hwnd, st & ~(BST_MOUSEDOWN | BST_PUSHED));
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    case WM_LBUTTONDBLCLK:
      // These kinds report the double click and start no press, so the button-up after it is
      // ignored. Other kinds fall through and treat the second press as an ordinary one, so quick
      // clicks all count.
      if (IsRadioKind(k) || k == BS_OWNERDRAW || k == BS_USERBUTTON) {
        CtlNotifyParent(hwnd, BN_DOUBLECLICKED);
        return 0;
      }
      [[fallthrough]];
    case WM_LBUTTONDOWN:
      if (k == BS_GROUPBOX) return 0;
      SetState(hwnd, State(hwnd) | BST_MOUSEDOWN);
      SetCapture(hwnd);
      if (GetFocus() != hwnd) SetFocus(hwnd);
      // SetFocus runs other windows' handlers, which may destroy this button or take the capture.
      // Either way the press is given up before the button is shown as pushed.
      if (!IsWindow(hwnd)) return 0;
      if (GetCapture() != hwnd) {
        SetState(hwnd, State(hwnd) & ~BST_MOUSEDOWN);
        return 0;
      }
      SetPushed(hwnd, true);
      return 0;
    case WM_MOUSEMOVE:
      // Dragging out raises the button and dragging back in pushes it again, as long as the press
      // lasts.
      if (State(hwnd) & BST_MOUSEDOWN) SetPushed(hwnd, Inside(hwnd, lParam));
      return 0;
    case WM_LBUTTONUP: {
      WORD st = State(hwnd);
      if (!(st & BST_MOUSEDOWN)) return 0;
      SetState(hwnd, st & ~BST_MOUSEDOWN);
      ReleaseCapture();
      // Uses the state saved before the release. The button is raised first and Click comes last,
      // because the parent's handler may destroy the window.
      bool click = (st & BST_PUSHED) && Inside(hwnd, lParam);
      SetPushed(hwnd, false);
      if (click) Click(hwnd);
      return 0;
    }
    case WM_KEYDOWN:
      if (wParam == VK_SPACE && k != BS_GROUPBOX) SetPushed(hwnd, true);
      return 0;
    case WM_KEYUP:
      // Space does not click while the mouse holds the button down; the button-up decides then.
      if (wParam == VK_SPACE && (State(hwnd) & BST_PUSHED) && !(State(hwnd) & BST_MOUSEDOWN)) {
        SetPushed(hwnd, false);
        Click(hwnd);
      }
      return 0;
    case WM_CHAR: return 0;

    case BM_GETCHECK: return (IsCheckKind(k) || IsRadioKind(k)) ? (State(hwnd) & BST_CHECKMASK) : 0;
    case BM_SETCHECK: {
      if (!IsCheckKind(k) && !IsRadioKind(k)) return 0;
      int c = wParam;
      // Two-state kinds know no third state: a 2 sent to BS_CHECKBOX is stored as 1.
      if (c > 2 || (c == 2 && k != BS_3STATE && k != BS_AUTO3STATE)) c = 1;
      SetCheck(hwnd, c);
      return 0;
    }
    // The mouse press bit is internal bookkeeping and is kept from callers.
    case BM_GETSTATE: return State(hwnd) & ~BST_MOUSEDOWN;
    case BM_SETSTATE: SetPushed(hwnd, wParam != 0); return 0;
    case BM_SETSTYLE: {
      DWORD st = CtlStyle(hwnd);
      // Replaces the four kind bits alone; WS_GROUP, BS_LEFTTEXT and the other styles stay.
      SetWindowLong(hwnd, GWL_STYLE, (LONG)((st & ~0x0FUL) | (wParam & 0x0F)));
      if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}
