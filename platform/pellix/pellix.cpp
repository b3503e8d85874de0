// The Tv control classes: superclasses of "static", "edit", "listbox" and "button" that draw the
// three-dimensional look (grey faces, sunken boxes, etched group frames, raised command buttons),
// the meter "TvMeter", the dialog class "BorDlgTvDialog" over "#32770", the 3-D border painter
// and the per-control colours and bitmaps. Owns the class table and the control extras (colours,
// bitmap, meter range and position). Programs call PlxStartup; the form engine and the table
// window call the painter and the colour and bitmap setters.
#include "platform/pellix/pellix.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>

#include "platform/win/gdi/gdi.h"

namespace {

// What a control keeps beyond its base class. CLR_INVALID and the zero handles mean "not set",
// which makes Colors fall back to the parent's or the system's choice. The GDI objects remain the
// property of whoever set them; nothing here deletes them.
struct Extra {
  COLORREF text = CLR_INVALID;
  HBRUSH brush = 0;
  HBITMAP bitmap = 0;
  int range = 100, pos = 0;
};

// Keyed by window handle. The class procedures erase the entry at WM_NCDESTROY and again at
// WM_NCCREATE, because Windows reuses handles and a new control must not inherit an old one's
// colours.
std::unordered_map<HWND, Extra> g_extra;

// These values index g_base, whose size is kDialog + 1, so kDialog has to stay the last one.
enum TvBase { kStatic, kEdit, kList, kButton, kMeter, kDialog };

struct TvClass {
  const char* name;
  TvBase base;
  WNDPROC proc;  // ours
};

LRESULT TvStaticProc(HWND, UINT, WPARAM, LPARAM);
LRESULT TvEditProc(HWND, UINT, WPARAM, LPARAM);
LRESULT TvListProc(HWND, UINT, WPARAM, LPARAM);
LRESULT TvButtonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT TvMeterProc(HWND, UINT, WPARAM, LPARAM);
LRESULT TvDialogProc(HWND, UINT, WPARAM, LPARAM);

// Five button names share one kind and one procedure: whether a push button, group frame, check
// box or radio is drawn depends on the window's style bits and not on the class name.
TvClass g_classes[] = {
    {"TvStatic", kStatic, TvStaticProc},      {"tvedit", kEdit, TvEditProc},
    {"tvlistbox", kList, TvListProc},         {"TvCheckBox", kButton, TvButtonProc},
    {"tvradiobutton", kButton, TvButtonProc}, {"tvoptionbutton", kButton, TvButtonProc},
    {"tvgroupbox", kButton, TvButtonProc},    {"tvcommandbutton", kButton, TvButtonProc},
    {"TvMeter", kMeter, TvMeterProc},         {"BorDlgTvDialog", kDialog, TvDialogProc},
};

// Null for the meter, which has no standard class under it; PlxStartup builds that class from
// nothing.
const char* BaseName(TvBase b) {
  switch (b) {
    case kStatic: return "Static";
    case kEdit: return "Edit";
    case kList: return "ListBox";
    case kButton: return "Button";
    case kDialog: return "#32770";
    default: return nullptr;
  }
}

// The base procedure of each kind. Superclasses of the Tv classes (the form engine's) reach
// these procedures with windows of their own classes, so the base goes by kind, not by class.
WNDPROC g_base[kDialog + 1];

// The dialog base is looked up again on demand, since "#32770" may not have been registered yet
// when PlxStartup ran. Any base still missing falls back to DefWindowProc.
LRESULT CallBase(TvBase b, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!g_base[b] && b == kDialog) {
    WNDCLASS wc;
    if (GetClassInfo(0, "#32770", &wc)) g_base[b] = wc.lpfnWndProc;
  }
  return CallWindowProc(g_base[b] ? g_base[b] : DefWindowProc, hwnd, msg, wParam, lParam);
}

Extra* ExtraOf(HWND hwnd) {
  auto it = g_extra.find(hwnd);
  return it == g_extra.end() ? nullptr : &it->second;
}

// Asks the parent for the control's colours, then answers the brush to paint with and sets the
// text colour on the DC. Colours the parent did not set through PLX_QUERY come from its
// WM_CTLCOLOR answer, as for the standard controls: on a white dialog the control is white.
HBRUSH Colors(HWND hwnd, HDC hdc, WORD kind) {
  HWND parent = GetParent(hwnd);
  // The parent may answer by calling PlxSetTextColor or PlxSetBrush during this call, which can
  // create the control's entry. That is why the entry is looked up only afterwards.
  if (parent) SendMessage(parent, PLX_QUERY, hwnd, MAKELPARAM(hwnd, kind));
  Extra* e = ExtraOf(hwnd);
  HBRUSH b = e && e->brush ? e->brush : 0;
  // Order of choice for the brush: the one set for the control, then the parent's WM_CTLCOLOR
  // answer, then the button face colour.
  if (!b) b = CtlGetColors(hwnd, hdc, kind == PLX_KIND_TEXT ? CTLCOLOR_STATIC : CTLCOLOR_BTN);
  if (!b) b = UserGetSysColorBrush(COLOR_BTNFACE);
  // Set after CtlGetColors on purpose, so this text colour replaces any that the parent put on the
  // DC there. A disabled control is grey whatever colour was set for it.
  COLORREF text = e && e->text != CLR_INVALID ? e->text : GetSysColor(COLOR_BTNTEXT);
  if (!IsWindowEnabled(hwnd)) text = GetSysColor(COLOR_GRAYTEXT);
  SetTextColor(hdc, text);
  LOGBRUSH lb;
  // Only a solid brush has one colour to use as the text background; for a pattern or hollow brush
  // the button face colour stands in.
  if (GetObject(b, sizeof lb, &lb) == sizeof lb && lb.lbStyle == BS_SOLID)
    SetBkColor(hdc, lb.lbColor);
  else
    SetBkColor(hdc, GetSysColor(COLOR_BTNFACE));
  return b;
}

// LineTo leaves out the end point, and the coordinates in Ring and the check mark rely on that.
// The pen must be deselected before it can be deleted.
void Line(HDC hdc, int x1, int y1, int x2, int y2, COLORREF cr) {
  HPEN p = CreatePen(PS_SOLID, 1, cr);
  HGDIOBJ o = SelectObject(hdc, p);
  MoveTo(hdc, x1, y1);
  LineTo(hdc, x2, y2);
  SelectObject(hdc, o);
  DeleteObject(p);
}

// A ring of one pixel: top and left in one colour, bottom and right in the other.
void Ring(HDC hdc, RECT r, COLORREF tl, COLORREF br) {
  // Because end points are left out, the top right and bottom left corners take the second colour.
  // For a rectangle 0,0,10,5 the top covers x 0 to 8, the left side y 0 to 3, the bottom x 0 to 8
  // at y 4, and the right side y 0 to 4 at x 9.
  Line(hdc, r.left, r.top, r.right - 1, r.top, tl);
  Line(hdc, r.left, r.top, r.left, r.bottom - 1, tl);
  Line(hdc, r.left, r.bottom - 1, r.right, r.bottom - 1, br);
  Line(hdc, r.right - 1, r.top, r.right - 1, r.bottom, br);
}

// Shadow above and highlight below make the area look pressed in; Raised swaps the two.
void Sunken(HDC hdc, RECT r) {
  Ring(hdc, r, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
}
void Raised(HDC hdc, RECT r) {
  Ring(hdc, r, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
}

// The window rectangle in the parent's client coordinates, grown by one pixel.
bool RingRect(HWND hwnd, RECT* out) {
  HWND parent = GetParent(hwnd);
  // Only child windows have a ring, because it is drawn on the parent's surface. False leaves the
  // output rectangle unset, so callers must stop there.
  if (!parent || !(GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD)) return false;
  RECT r;
  GetWindowRect(hwnd, &r);
  POINT pts[2] = {{r.left, r.top}, {r.right, r.bottom}};
  ScreenToClient(parent, &pts[0]);
  ScreenToClient(parent, &pts[1]);
  *out = {pts[0].x - 1, pts[0].y - 1, pts[1].x + 1, pts[1].y + 1};
  return true;
}

// Text beyond 511 characters is cut off.
std::string Text(HWND hwnd) {
  char buf[512];
  GetWindowText(hwnd, buf, sizeof buf);
  return buf;
}

// A control that was given no font answers 0 to WM_GETFONT, and the system font is used.
HFONT FontOf(HWND hwnd) {
  HFONT f = (HFONT)SendMessage(hwnd, WM_GETFONT, 0, 0);
  return f ? f : CtlSystemFont();
}

// ---------------------------------------------------------------------------------------------
// Class procedures

LRESULT TvStaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  DWORD st = (DWORD)GetWindowLong(hwnd, GWL_STYLE);
  // The low four bits hold the static's kind. Only the text kinds are painted here; icons, frames
  // and the like go to the base procedure.
  UINT kind = st & 0x0F;
  bool text = kind == SS_LEFT || kind == SS_CENTER || kind == SS_RIGHT || kind == SS_SIMPLE ||
              kind == SS_LEFTNOWORDWRAP;
  if (msg == WM_NCDESTROY || msg == WM_NCCREATE) g_extra.erase(hwnd);
  if (msg == WM_PAINT && text) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    if (hdc) {
      RECT rc;
      GetClientRect(hwnd, &rc);
      // Colors runs as an argument, before the fill: it sets the text colour on the DC that
      // DrawText uses below and also supplies the brush.
      FillRect(hdc, &rc, Colors(hwnd, hdc, PLX_KIND_TEXT));
      HGDIOBJ old = SelectObject(hdc, FontOf(hwnd));
      UINT fmt = DT_EXPANDTABS | (kind == SS_CENTER  ? DT_CENTER | DT_WORDBREAK
                                  : kind == SS_RIGHT ? DT_RIGHT | DT_WORDBREAK
                                  : kind == SS_LEFT  ? DT_WORDBREAK
                                                     : DT_SINGLELINE);
      if (st & SS_NOPREFIX) fmt |= DT_NOPREFIX;
      SetBkMode(hdc, TRANSPARENT);
      std::string t = Text(hwnd);
      DrawText(hdc, t.c_str(), -1, &rc, fmt);
      SelectObject(hdc, old);
    }
    EndPaint(hwnd, &ps);
    return 0;
  }
  return CallBase(kStatic, hwnd, msg, wParam, lParam);
}

// Edits and lists: the control as it is, with the sunken ring around it on the parent.
LRESULT Framed(TvBase b, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_NCCREATE:
    case WM_NCDESTROY: g_extra.erase(hwnd); break;
    case WM_NCPAINT: {
      // The base paints its own frame first, then the ring goes around it on the parent, one pixel
      // outside the window.
      LRESULT r = CallBase(b, hwnd, msg, wParam, lParam);
      PlxDrawBorder3d(hwnd);
      return r;
    }
    case WM_SHOWWINDOW:
      // The ring lies outside the control, so hiding the control alone would leave it standing on
      // the parent.
      if (!wParam) PlxEraseBorder3d(hwnd);
      break;
    case WM_WINDOWPOSCHANGING: {
      const WINDOWPOS* wp = (const WINDOWPOS*)lParam;
      // The window still has its old rectangle at this moment, so this clears the ring from the
      // place it is leaving. With both SWP_NOSIZE and SWP_NOMOVE set, as in a mere change of
      // stacking order, the ring stays valid.
      if (wp && (wp->flags & (SWP_NOSIZE | SWP_NOMOVE)) != (SWP_NOSIZE | SWP_NOMOVE))
        PlxEraseBorder3d(hwnd);
      break;
    }
  }
  return CallBase(b, hwnd, msg, wParam, lParam);
}

LRESULT TvEditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return Framed(kEdit, hwnd, msg, wParam, lParam);
}

LRESULT TvListProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return Framed(kList, hwnd, msg, wParam, lParam);
}

// Fills the whole rectangle with the frame colour and then covers the inside with the face, so the
// uncovered edge forms the outline: one pixel, or two for a default button. A button 60 wide with
// def set has its face from 2 to 58.
void DrawButtonFace(HDC hdc, RECT rc, bool pushed, bool def) {
  FillRect(hdc, &rc, UserGetSysColorBrush(COLOR_WINDOWFRAME));
  RECT in = rc;
  InflateRect(&in, def ? -2 : -1, def ? -2 : -1);
  FillRect(hdc, &in, UserGetSysColorBrush(COLOR_BTNFACE));
  if (pushed) {
    Line(hdc, in.left, in.top, in.right, in.top, GetSysColor(COLOR_BTNSHADOW));
    Line(hdc, in.left, in.top, in.left, in.bottom, GetSysColor(COLOR_BTNSHADOW));
  } else {
    // Two raised rings, one inside the other, give an edge two pixels thick.
    Raised(hdc, in);
    RECT in2 = in;
    InflateRect(&in2, -1, -1);
    Raised(hdc, in2);
  }
}

// Does nothing for a null or invalid bitmap. The offset moves the picture right and down for a
// pushed look. A bitmap larger than rc gets a negative margin and runs over the edges evenly, as
// it isn't clipped here.
void DrawBitmapCentred(HDC hdc, HBITMAP hbm, RECT rc, int offset) {
  BITMAP bm;
  if (!hbm || !GetObject(hbm, sizeof bm, &bm)) return;
  HDC mem = CreateCompatibleDC(hdc);
  HGDIOBJ old = SelectObject(mem, hbm);
  int x = rc.left + (rc.right - rc.left - bm.bmWidth) / 2 + offset;
  int y = rc.top + (rc.bottom - rc.top - bm.bmHeight) / 2 + offset;
  BitBlt(hdc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
  SelectObject(mem, old);
  DeleteDC(mem);
}

void PaintTvButton(HWND hwnd, HDC hdc) {
  DWORD st = (DWORD)GetWindowLong(hwnd, GWL_STYLE);
  UINT kind = st & 0x0F;
  // The state word is kept by the standard button procedure in its own window words. It is
  // readable here because PlxStartup copies the base class with its extra bytes.
  WORD state = GetWindowWord(hwnd, 0);
  RECT rc;
  GetClientRect(hwnd, &rc);
  HGDIOBJ oldFont = SelectObject(hdc, FontOf(hwnd));
  std::string t = Text(hwnd);
  SetBkMode(hdc, TRANSPARENT);
  bool focus = (state & BST_FOCUS) != 0;
  if (kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON || kind == BS_USERBUTTON) {
    // Called for the text colour it sets; the returned brush isn't needed because DrawButtonFace
    // paints the face.
    Colors(hwnd, hdc, PLX_KIND_BUTTON);
    HWND parent = GetParent(hwnd);
    // The parent can answer with PlxSetButtonBitmap, so the entry is read only after this query
    // and the face drawing.
    if (parent) SendMessage(parent, PLX_QUERY, hwnd, MAKELPARAM(hwnd, PLX_KIND_BITMAP));
    bool pushed = (state & BST_PUSHED) != 0;
    DrawButtonFace(hdc, rc, pushed, kind == BS_DEFPUSHBUTTON);
    RECT face = rc;
    InflateRect(&face, -3, -3);
    // Moves the label and the focus rectangle together by one pixel. The bitmap is therefore drawn
    // with offset 0 below, as it already follows the moved rectangle.
    if (pushed) OffsetRect(&face, 1, 1);
    Extra* e = ExtraOf(hwnd);
    if (e && e->bitmap)
      DrawBitmapCentred(hdc, e->bitmap, face, 0);
    else
      DrawText(hdc, t.c_str(), -1, &face, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (focus) DrawFocusRect(hdc, &face);
  } else if (kind == BS_GROUPBOX) {
    HBRUSH b = Colors(hwnd, hdc, PLX_KIND_BUTTON);
    SIZE sz = {0, 0};
    GetTextExtentPoint(hdc, "X", 1, &sz);
    RECT fr = {rc.left, rc.top + sz.cy / 2, rc.right - 1, rc.bottom - 1};
    // Etched: a shadow ring with a highlight ring one pixel inside and below it.
    Ring(hdc, fr, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW));
    RECT hr = {fr.left + 1, fr.top + 1, fr.right + 1, fr.bottom + 1};
    Ring(hdc, hr, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNHIGHLIGHT));
    if (!t.empty()) {
      RECT tr = {rc.left + 8, rc.top, rc.right - 8, rc.top + sz.cy};
      // The first call only measures and shrinks tr to the caption. The fill then cuts a gap in
      // the frame, two pixels wider on either side, before the text is drawn into it.
      DrawText(hdc, t.c_str(), -1, &tr, DT_SINGLELINE | DT_CALCRECT);
      RECT bg = tr;
      InflateRect(&bg, 2, 0);
      FillRect(hdc, &bg, b);
      DrawText(hdc, t.c_str(), -1, &tr, DT_SINGLELINE);
    }
  } else {
    // Check box and radio kinds: a sunken white box or circle on the face.
    HBRUSH b = Colors(hwnd, hdc, PLX_KIND_BUTTON);
    FillRect(hdc, &rc, b);
    const int box = 13;
    // Centres the 13-pixel box: in a control 20 high it runs from 3 to 16.
    int y = (rc.bottom - box) / 2;
    RECT br = {rc.left, y, rc.left + box, y + box};
    bool radio = kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON;
    int check = state & BST_CHECKMASK;
    bool pushed = (state & BST_PUSHED) != 0;
    HBRUSH fill =
        pushed ? UserGetSysColorBrush(COLOR_BTNFACE) : (HBRUSH)GetStockObject(WHITE_BRUSH);
    if (radio) {
      HPEN sh = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
      HGDIOBJ op = SelectObject(hdc, sh), ob = SelectObject(hdc, fill);
      Ellipse(hdc, br.left, br.top, br.right, br.bottom);
      if (check) {
        // The dot needs its own brush and pen. The originals were saved at the first selection, so
        // putting back op and ob also frees the shadow pen for deletion.
        SelectObject(hdc, GetStockObject(BLACK_BRUSH));
        SelectObject(hdc, GetStockObject(BLACK_PEN));
        Ellipse(hdc, br.left + 4, br.top + 4, br.right - 4, br.bottom - 4);
      }
      SelectObject(hdc, op);
      SelectObject(hdc, ob);
      DeleteObject(sh);
    } else {
      FillRect(hdc, &br, fill);
      Sunken(hdc, br);
      RECT in = br;
      InflateRect(&in, -1, -1);
      Ring(hdc, in, GetSysColor(COLOR_WINDOWFRAME), GetSysColor(COLOR_BTNFACE));
      if (check == 1) {
        // The tick is drawn twice, the second time one pixel lower, which makes its strokes two
        // pixels high.
        for (int d = 0; d < 2; d++) {
          Line(hdc, in.left + 2, in.top + 4 + d, in.left + 4, in.top + 6 + d, RGB(0, 0, 0));
          Line(hdc, in.left + 4, in.top + 6 + d, in.right - 2, in.top + 1 + d, RGB(0, 0, 0));
        }
      } else if (check == 2) {
        RECT g = in;
        InflateRect(&g, -2, -2);
        FillRect(hdc, &g, UserGetSysColorBrush(COLOR_BTNSHADOW));
      }
    }
    RECT tr = {br.right + 5, rc.top, rc.right, rc.bottom};
    DrawText(hdc, t.c_str(), -1, &tr, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    if (focus && !t.empty()) {
      RECT f = tr;
      // Measured on a copy so that the focus rectangle hugs the text. It is then centred by hand,
      // because DT_CALCRECT here measures from the top of the control, while the text was drawn
      // vertically centred.
      DrawText(hdc, t.c_str(), -1, &f, DT_LEFT | DT_SINGLELINE | DT_CALCRECT);
      int h = f.bottom - f.top;
      f.top = (rc.bottom - h) / 2;
      f.bottom = f.top + h;
      InflateRect(&f, 1, 1);
      DrawFocusRect(hdc, &f);
    }
  }
  SelectObject(hdc, oldFont);
}

LRESULT TvButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  UINT kind = GetWindowLong(hwnd, GWL_STYLE) & 0x0F;
  if (msg == WM_NCDESTROY || msg == WM_NCCREATE) g_extra.erase(hwnd);
  // Owner-drawn buttons keep the base painting, which asks the parent with WM_DRAWITEM;
  // PlxDrawBitmapButton is made to answer that.
  if (kind == BS_OWNERDRAW) return CallBase(kButton, hwnd, msg, wParam, lParam);
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    if (hdc) PaintTvButton(hwnd, hdc);
    EndPaint(hwnd, &ps);
    return 0;
  }
  return CallBase(kButton, hwnd, msg, wParam, lParam);
}

LRESULT TvMeterProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) g_extra.erase(hwnd);
  // Creates the entry with range 100 and position 0 when there is none. References into an
  // unordered_map survive insertions of other windows, so e stays usable until its own entry is
  // erased.
  Extra& e = g_extra[hwnd];
  switch (msg) {
    case WM_NCDESTROY: g_extra.erase(hwnd); return DefWindowProc(hwnd, msg, wParam, lParam);
    case PLX_METER_SETRANGE:
      // A range of at least 1 keeps the divisions in WM_PAINT valid. Lowering the range pulls the
      // position down with it, so pos stays between 0 and range.
      e.range = std::max<int>(1, wParam);
      e.pos = std::min(e.pos, e.range);
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case PLX_METER_GETRANGE: return e.range;
    case PLX_METER_SETPOS:
      e.pos = std::clamp<int>(wParam, 0, e.range);
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case PLX_METER_GETPOS: return e.pos;
    // Claims the background as erased, since WM_PAINT fills the whole client area; this avoids
    // flicker on each change of position.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      if (hdc) {
        RECT rc;
        GetClientRect(hwnd, &rc);
        FillRect(hdc, &rc, UserGetSysColorBrush(COLOR_BTNFACE));
        Sunken(hdc, rc);
        RECT in = rc;
        InflateRect(&in, -1, -1);
        // Half the range is added to round to the nearest percent: position 33 of 200 gives (3300
        // + 100) / 200 = 17.
        int pct = (int)((e.pos * 100L + e.range / 2) / e.range);
        RECT bar = in;
        // The wide type keeps width times position from overflowing. The bar rounds down, so at 33
        // of 200 an inside width of 98 gives a bar of 16 pixels.
        bar.right = in.left + (int)((long long)(in.right - in.left) * e.pos / e.range);
        HBRUSH blue = CreateSolidBrush(RGB(0, 0, 128));
        FillRect(hdc, &bar, blue);
        DeleteObject(blue);
        char buf[8];
        snprintf(buf, sizeof buf, "%d%%", pct);
        HGDIOBJ old = SelectObject(hdc, FontOf(hwnd));
        SetBkMode(hdc, TRANSPARENT);
        SetTextColor(hdc, RGB(0, 0, 0));
        DrawText(hdc, buf, -1, &in, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        SelectObject(hdc, old);
      }
      EndPaint(hwnd, &ps);
      return 0;
    }
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// The dialog of the 3-D look: grey, and its statics and buttons on grey unless the dialog's own
// procedure chose other colours.
LRESULT TvDialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_ERASEBKGND) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    FillRect((HDC)wParam, &rc, UserGetSysColorBrush(COLOR_BTNFACE));
    return 1;
  }
  // The base goes first so that the dialog's own procedure can answer WM_CTLCOLOR; its result is
  // then only adjusted.
  LRESULT r = CallBase(kDialog, hwnd, msg, wParam, lParam);
  if (msg == WM_CTLCOLOR) {
    int kind = HIWORD(lParam);
    bool grey = kind == CTLCOLOR_STATIC || kind == CTLCOLOR_BTN || kind == CTLCOLOR_DLG ||
                kind == CTLCOLOR_MSGBOX;
    // The plain window brush is taken to mean that nobody chose a colour. Any other brush passes
    // through, and so do the answers for edits and list boxes.
    if (grey && (HBRUSH)r == UserGetSysColorBrush(COLOR_WINDOW)) {
      SetBkColor((HDC)wParam, GetSysColor(COLOR_BTNFACE));
      return UserGetSysColorBrush(COLOR_BTNFACE);
    }
  }
  return r;
}

}  // namespace

// May be called again: classes already registered with our procedure are skipped. A failure for
// one class makes the result FALSE, but the remaining classes are still tried.
BOOL PlxStartup(HINSTANCE hInstance) {
  BOOL ok = CtlRegisterClasses(hInstance);
  for (TvClass& c : g_classes) {
    const char* base = BaseName(c.base);
    WNDCLASS bc = {};
    bool haveBase = base && GetClassInfo(0, base, &bc);
    // Stored before the check that skips registered classes, because PlxShutdown clears g_base and
    // leaves the classes registered; a second start has to fill it again.
    if (haveBase) g_base[c.base] = bc.lpfnWndProc;
    WNDCLASS wc = {};
    if (GetClassInfo(0, c.name, &wc) && wc.lpfnWndProc == c.proc) continue;
    if (haveBase) {
      // Starting from the base's own class data keeps its extra window bytes, where the base
      // procedure holds its state.
      wc = bc;
    } else if (c.base == kDialog) {
      // The dialog class may come later; its window words are fixed.
      wc.style = CS_DBLCLKS | CS_SAVEBITS;
      wc.cbWndExtra = 30;
      wc.hCursor = LoadCursor(0, IDC_ARROW);
    } else if (c.base == kMeter) {
      wc.hCursor = LoadCursor(0, IDC_ARROW);
    } else {
      ok = FALSE;
      continue;
    }
    wc.style |= CS_GLOBALCLASS;
    wc.lpfnWndProc = c.proc;
    wc.hInstance = hInstance;
    wc.lpszClassName = c.name;
    // These kinds fill their background while painting, so no class brush should erase it
    // beforehand.
    if (c.base == kStatic || c.base == kButton || c.base == kMeter) wc.hbrBackground = 0;
    if (!RegisterClass(&wc)) ok = FALSE;
  }
  return ok;
}

// Windows that are still alive keep our procedures. CallBase then sends their messages to
// DefWindowProc, except for dialogs, whose base it looks up again.
void PlxShutdown() {
  g_extra.clear();
  for (WNDPROC& p : g_base) p = nullptr;
}

// Draws directly on the parent, outside any paint cycle, so it must be called again whenever the
// parent has painted over the ring.
void PlxDrawBorder3d(HWND hwnd) {
  RECT r;
  if (!IsWindowVisible(hwnd) || !RingRect(hwnd, &r)) return;
  HWND parent = GetParent(hwnd);
  HDC hdc = GetDC(parent);
  Sunken(hdc, r);
  ReleaseDC(parent, hdc);
}

// Invalidates the ring and lets the parent repaint it. There is no visibility test as in
// PlxDrawBorder3d, since the ring may need clearing just when the control is hidden. Only the four
// sides are touched, so the inside isn't repainted.
void PlxEraseBorder3d(HWND hwnd) {
  RECT r;
  if (!RingRect(hwnd, &r)) return;
  HWND parent = GetParent(hwnd);
  // The four one-pixel sides of the ring.
  RECT sides[4] = {{r.left, r.top, r.right, r.top + 1},
                   {r.left, r.bottom - 1, r.right, r.bottom},
                   {r.left, r.top, r.left + 1, r.bottom},
                   {r.right - 1, r.top, r.right, r.bottom}};
  for (const RECT& s : sides) InvalidateRect(parent, &s, TRUE);
}

// The closed part is framed on its parent like any other control. The dropped list can reach
// beyond the parent, so its ring goes on the screen DC.
void PlxDrawComboBorder3d(HWND hwndCombo) {
  PlxDrawBorder3d(hwndCombo);
  RECT rc;
  if (!SendMessage(hwndCombo, CB_GETDROPPEDSTATE, 0, 0)) return;
  SendMessage(hwndCombo, CB_GETDROPPEDCONTROLRECT, 0, (LPARAM)&rc);
  // The dropped list: a ring on the screen around the list part.
  RECT face;
  GetWindowRect(hwndCombo, &face);
  // Starts on the last row of the closed part. With that part ending at 120 and the list at 220,
  // the ring covers rows 119 to 220.
  RECT lr = {rc.left - 1, face.bottom - 1, rc.right + 1, rc.bottom + 1};
  HDC hdc = GetDC(0);
  Sunken(hdc, lr);
  ReleaseDC(0, hdc);
}

void PlxEraseComboBorder3d(HWND hwndCombo) { PlxEraseBorder3d(hwndCombo); }

// Only index -1 is supported; other values are ignored. The colour takes effect at the next paint,
// as nothing is invalidated here, and CLR_INVALID brings the default back.
void PlxSetTextColor(HWND hwnd, int index, COLORREF cr) {
  if (!IsWindow(hwnd) || index != -1) return;
  g_extra[hwnd].text = cr;
}

// The brush must outlive its use by the control, as only the handle is kept. A brush of 0 returns
// the choice to the parent. The IsWindow test keeps entries from being made for handles that no
// longer exist.
void PlxSetBrush(HWND hwnd, HBRUSH hbr) {
  if (!IsWindow(hwnd)) return;
  g_extra[hwnd].brush = hbr;
}

void PlxSetButtonBitmap(HWND hwnd, HBITMAP hbm) {
  if (!IsWindow(hwnd)) return;
  // Answering the button's own query while it paints must not start another paint.
  HBITMAP& kept = g_extra[hwnd].bitmap;
  if (kept == hbm) return;
  kept = hbm;
  InvalidateRect(hwnd, nullptr, FALSE);
}

// For a parent to call from its WM_DRAWITEM handling. FALSE means that the message wasn't for a
// button and nothing was drawn, so the parent can go on with it.
BOOL PlxDrawBitmapButton(HWND hwndParent, UINT msg, WPARAM, LPARAM lParam) {
  (void)hwndParent;
  if (msg != WM_DRAWITEM || !lParam) return FALSE;
  const DRAWITEMSTRUCT* d = (const DRAWITEMSTRUCT*)lParam;
  if (d->CtlType != ODT_BUTTON || !d->hDC) return FALSE;
  bool pushed = (d->itemState & ODS_SELECTED) != 0;
  DrawButtonFace(d->hDC, d->rcItem, pushed, false);
  RECT face = d->rcItem;
  InflateRect(&face, -3, -3);
  Extra* e = ExtraOf(d->hwndItem);
  // Here the offset moves only the picture; the focus rectangle stays in place, unlike in
  // PaintTvButton. Without a bitmap just the empty button face is shown.
  if (e && e->bitmap) DrawBitmapCentred(d->hDC, e->bitmap, face, pushed ? 1 : 0);
  if (d->itemState & ODS_FOCUS) DrawFocusRect(d->hDC, &face);
  return TRUE;
}
