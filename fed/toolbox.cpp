// The tool box control "FXToolbox": the instance block behind window word 0, layout with the
// remainder pixels given to the first cells, painting (shadow, the three caption kinds, buttons
// with their selected image and grey pattern), the eight messages, the mouse, and the control's
// own drag with an inverted outline and a snapshot for the repaint after the move.
#include "fed/toolbox.h"

#include <algorithm>
#include <cstring>

#include "platform/win/gdi/gdi.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/user/user.h"

namespace {

// Monochrome pattern bits of 1 come out white under OR, so half of an image's pixels vanish and
// the rest stay as they were.
constexpr DWORD kGreyRop = 0x00FC008A;     // pattern OR source
// With XNOR a 1 in the pattern leaves the destination alone and a 0 inverts it.
constexpr DWORD kBandRop = 0x00A50065;     // pattern XNOR destination
constexpr DWORD kMaxBlock = 0x10000;       // one 64 KB block

// The locked instance block of a tool box (empty when it has none).
struct Block {
  // Locks nest, so a handler that holds one Block can call a function that opens another on the
  // same window. Test the object with operator bool before using p.
  explicit Block(HWND hwnd) : h(GetWindowWord(hwnd, 0)), p(h ? (BYTE*)GlobalLock(h) : nullptr) {}
  ~Block() {
    if (p) GlobalUnlock(h);
  }
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;
  explicit operator bool() const { return p != nullptr; }
  // The cast to short restores the sign: a selection stored as 0xFFFF reads back as -1, and
  // outline coordinates may lie left of or above the screen's origin.
  int Word(int off) const { return (short)GetWord(p, off); }
  void SetW(int off, int v) { SetWord(p, off, (WORD)v); }
  RECT Rect(int off) const { return {Word(off), Word(off + 2), Word(off + 4), Word(off + 6)}; }
  void SetRect(int off, const RECT& r) {
    SetW(off, r.left), SetW(off + 2, r.top), SetW(off + 4, r.right), SetW(off + 6, r.bottom);
  }
  int Rows() const { return Word(kTbxRows); }
  int Columns() const { return Word(kTbxColumns); }
  int Count() const { return Rows() * Columns(); }
  int Selected() const { return Word(kTbxSelected); }
  // Buttons are numbered row by row. Each record holds the enabled word at +0, the bitmap handle
  // at +2 and the four words of its rectangle from +4.
  static int At(int i) { return kTbxButtons + i * kTbxButtonSize; }
  BOOL Enabled(int i) const { return Word(At(i)) != 0; }
  HBITMAP Bitmap(int i) const { return (HBITMAP)GetWord(p, At(i) + 2); }
  RECT ButtonRect(int i) const { return Rect(At(i) + 4); }

  HGLOBAL h;
  BYTE* p;
};

DWORD BlockSize(int rows, int columns) { return kTbxButtons + (DWORD)rows * columns * kTbxButtonSize; }

DWORD Style(HWND hwnd) { return (DWORD)GetWindowLong(hwnd, GWL_STYLE); }
int CaptionKind(HWND hwnd) { return (int)(Style(hwnd) & TBXS_CAPTIONMASK); }
// The shadow is part of the window, so every measure of the visible body must take it off the
// right and bottom. A 32-pixel icon width gives 32 / 12 = 2 pixels.
int ShadowX(HWND hwnd) { return (Style(hwnd) & TBXS_SHADOW) ? GetSystemMetrics(SM_CXICON) / 12 : 0; }
int ShadowY(HWND hwnd) { return (Style(hwnd) & TBXS_SHADOW) ? GetSystemMetrics(SM_CYICON) / 12 : 0; }
// The result is odd whatever the metric: 20 gives 19, and 19 gives 17. The caption button's
// height, and the rows of lines beside it, rely on that.
int CaptionHeight() { return (GetSystemMetrics(SM_CYCAPTION) & ~1) - 1; }
// Where the grid starts: below the caption, or one border down without one.
int GridTop(HWND hwnd) { return CaptionKind(hwnd) ? CaptionHeight() : GetSystemMetrics(SM_CYBORDER); }

// Sent rather than posted, so the parent has handled the notification before the caller goes on.
// The window goes in the low word of lParam and the code in the high word.
void Notify(HWND hwnd, WORD code) {
  SendMessage(GetParent(hwnd), WM_COMMAND, (WPARAM)GetWindowWord(hwnd, GWW_ID), MAKELONG(hwnd, code));
}
void Repaint(HWND hwnd, const RECT& r) {
  RECT out = r;
  InflateRect(&out, 1, 1);   // the outline one pixel outside
  InvalidateRect(hwnd, &out, FALSE);
}

// ---- layout ----------------------------------------------------------------------------------

void Layout(HWND hwnd, Block& b) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  int sx = ShadowX(hwnd), sy = ShadowY(hwnd);
  int bx = GetSystemMetrics(SM_CXBORDER), by = GetSystemMetrics(SM_CYBORDER);
  RECT bar = {}, button = {}, frame = {}, area = {}, text = {}, box = {};
  int kind = CaptionKind(hwnd);
  if (kind) {
    int d = CaptionHeight();
    bar = {0, 0, rc.right - sx, d};
    // With a border of 1 and a caption height of 19, top is 3 and bottom is 16, which makes a
    // button 13 high, and as wide, starting at x = 4 * 19 / 10 = 7.
    button.top = bar.top + 2 * bx + 1;
    button.bottom = bar.bottom - 2 * bx - 1;
    int h = button.bottom - button.top;
    if ((kind == 2 || kind == 4) && h % 2 == 0) button.top++, h--;
    button.left = bar.left + (4 * d) / 10;
    button.right = button.left + h;
    // Without the style the frame stays empty, and that emptiness is what the title placement
    // below and PaintCaption go by.
    if (Style(hwnd) & TBXS_CAPTIONBUTTON) {
      frame = button;
      InflateRect(&frame, bx, bx);
    }
    // The title area starts a quarter caption height in, or that far past the button's frame. In
    // the example above the frame ends at 21, so the area starts at 21 + 4 - 2 = 23, against 4
    // without a button.
    int left = IsRectEmpty(&frame) ? d / 4 : frame.right + d / 4 - (bx + 1);
    area = {left, bar.top, rc.right - sx - d / 4, bar.bottom};
    int len = GetWindowTextLength(hwnd);
    if (len > 0 && area.right > area.left) {
      char title[256];
      GetWindowText(hwnd, title, sizeof title);
      HDC hdc = GetDC(hwnd);
      RECT m = {0, 0, 0, 0};
      DrawText(hdc, title, -1, &m, DT_CALCRECT | DT_SINGLELINE);
      ReleaseDC(hwnd, hdc);
      // A title wider than its area is cut to the area's width, so text never has a negative
      // margin when it is centred.
      int aw = area.right - area.left, tw = std::min<int>(m.right - m.left, aw);
      text = {area.left + (aw - tw + 1) / 2, area.top, 0, area.bottom};
      text.right = text.left + tw;
      // A title that fills the area gains one border on the right, so that after the shift to the
      // left its right edge is still the area's edge.
      if (text.left <= area.left || text.right >= area.right) text.right += bx;
      OffsetRect(&text, -bx, 0);
      box = text;
      InflateRect(&box, bx, 0);
    }
  }
  // Stored for a box without a caption too: the empty rectangles replace those of an earlier
  // layout and tell the painting code that there is nothing to draw.
  b.SetRect(kTbxCaptionRect, bar);
  b.SetRect(kTbxButtonRect, button);
  b.SetRect(kTbxButtonFrame, frame);
  b.SetRect(kTbxTitleArea, area);
  b.SetRect(kTbxTitleText, text);
  b.SetRect(kTbxTitleBox, box);

  RECT grid = {bx, GridTop(hwnd), rc.right - sx, rc.bottom - sy};
  int columns = b.Columns(), rows = b.Rows();
  // Guards the divisions below against a zero divisor.
  if (columns < 1 || rows < 1) return;
  int gw = std::max(0, (int)(grid.right - grid.left)), gh = std::max(0, (int)(grid.bottom - grid.top));
  // A width of 50 over 4 columns gives cw = 12 and cwExtra = 2, so the cells are 13, 13, 12 and 12
  // wide and start at 0, 13, 26 and 38. The min() terms below add up the extra pixels already
  // handed out to the left or above.
  int cw = gw / columns, cwExtra = gw % columns, ch = gh / rows, chExtra = gh % rows;
  for (int i = 0; i < b.Count(); i++) {
    int c = i % columns, r = i / columns;
    int left = grid.left + c * cw + std::min(c, cwExtra), top = grid.top + r * ch + std::min(r, chExtra);
    int w = cw + (c < cwExtra ? 1 : 0), h = ch + (r < chExtra ? 1 : 0);
    // The button stops one border short of its cell; the strip left over on the right and bottom
    // is the dividing line. A 13-pixel cell holds a 12-pixel button.
    b.SetRect(Block::At(i) + 4, RECT{left, top, left + w - bx, top + h - by});
  }
}

// Dividing lines belong to no button, so a miss is tried again one pixel to the right, below, and
// diagonally. With buttons at x 1 to 12 and from 14 on, a click at 13 misses, then hits the second
// at 14. The exact point is tried against all buttons first, so a direct hit wins. Answers -1 for
// no button.
int HitButton(Block& b, int x, int y) {
  for (POINT p : {POINT{x, y}, POINT{x + 1, y}, POINT{x, y + 1}, POINT{x + 1, y + 1}})
    for (int i = 0; i < b.Count(); i++) {
      RECT r = b.ButtonRect(i);
      if (PtInRect(&r, p)) return i;
    }
  return -1;
}

// ---- painting --------------------------------------------------------------------------------

HBRUSH MakePatternBrush(BYTE even, BYTE odd) {
  // Scan lines of a bitmap are word aligned, so each 8-pixel row takes a whole WORD, with its
  // pixels in the low byte.
  WORD rows[8];
  for (int i = 0; i < 8; i++) rows[i] = (WORD)(i % 2 ? odd : even);
  HBITMAP bm = CreateBitmap(8, 8, 1, 1, rows);
  HBRUSH br = CreatePatternBrush(bm);
  // The brush does not need the bitmap once it is made. The brush itself belongs to the caller,
  // who must delete it.
  DeleteObject(bm);
  return br;
}

void Fill(HDC hdc, const RECT& r, int color) {
  HBRUSH br = CreateSolidBrush(GetSysColor(color));
  FillRect(hdc, &r, br);
  DeleteObject(br);
}
void Frame(HDC hdc, const RECT& r, int color) {
  HBRUSH br = CreateSolidBrush(GetSysColor(color));
  FrameRect(hdc, &r, br);
  DeleteObject(br);
}

void PaintCaption(HWND hwnd, HDC hdc, Block& b) {
  int kind = CaptionKind(hwnd);
  if (!kind) return;
  RECT bar = b.Rect(kTbxCaptionRect), button = b.Rect(kTbxButtonRect), frame = b.Rect(kTbxButtonFrame);
  RECT box = b.Rect(kTbxTitleBox), text = b.Rect(kTbxTitleText);
  int d = CaptionHeight();
  COLORREF textColor;
  if (kind == 1) {
    Fill(hdc, bar, COLOR_INACTIVECAPTION);
    Frame(hdc, bar, COLOR_WINDOWFRAME);
    if (!IsRectEmpty(&box)) Fill(hdc, box, COLOR_WINDOWFRAME);
    textColor = GetSysColor(COLOR_CAPTIONTEXT);
  } else {
    Fill(hdc, bar, COLOR_WINDOW);
    // The clip exclusions and the drawing mode set below last until RestoreDC. Without it the
    // button and title, which lie in the excluded areas, could not be painted afterwards.
    int saved = SaveDC(hdc);
    if (!IsRectEmpty(&frame)) ExcludeClipRect(hdc, frame.left, frame.top, frame.right, frame.bottom);
    if (!IsRectEmpty(&box)) ExcludeClipRect(hdc, box.left, box.top, box.right, box.bottom);
    int from = d / 7, to = (int)bar.right - d / 7;
    if (kind == 4) {
      HBRUSH br = MakePatternBrush(0xFF, 0x55);
      HGDIOBJ old = SelectObject(hdc, br);
      // The 0xFF rows leave the bar as it is, while the 0x55 rows invert every second pixel.
      PatBlt(hdc, from, button.top, to - from, button.bottom - button.top, kBandRop);
      SelectObject(hdc, old);
      DeleteObject(br);
    } else {
      // A black pen in this mode inverts what it crosses, so the lines show up on whatever window
      // colour the bar was filled with.
      SetROP2(hdc, R2_NOTXORPEN);
      HGDIOBJ old = SelectObject(hdc, GetStockObject(BLACK_PEN));
      for (int y = button.top; y < button.bottom; y += 2) {
        MoveTo(hdc, from, y);
        LineTo(hdc, to, y);
      }
      SelectObject(hdc, old);
    }
    RestoreDC(hdc, saved);
    textColor = GetSysColor(COLOR_WINDOWTEXT);
  }
  if ((Style(hwnd) & TBXS_CAPTIONBUTTON) && !IsRectEmpty(&frame)) {
    Fill(hdc, button, COLOR_BTNFACE);
    Frame(hdc, frame, COLOR_WINDOWFRAME);
    // The same inner rectangle that Press and CaptionTrack invert on the screen. A repaint while
    // the button is held down must reproduce that state, or their next inversion would show it the
    // wrong way round.
    if (b.Word(kTbxCaptionPressed)) {
      RECT in = button;
      InflateRect(&in, -1, -1);
      InvertRect(hdc, &in);
    }
  }
  char title[256];
  if (!IsRectEmpty(&text) && GetWindowText(hwnd, title, sizeof title) > 0) {
    int mode = SetBkMode(hdc, TRANSPARENT);
    COLORREF oldColor = SetTextColor(hdc, textColor);
    DrawText(hdc, title, -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    SetTextColor(hdc, oldColor);
    SetBkMode(hdc, mode);
  }
}

void PaintButton(HWND hwnd, HDC hdc, Block& b, int i, HBRUSH grey) {
  RECT r = b.ButtonRect(i);
  int w = r.right - r.left, h = r.bottom - r.top;
  // The parent may supply the background brush, and may set the text and background colours of hdc
  // that a monochrome bitmap is drawn with. A brush from the parent is not deleted here; only the
  // fallback is.
  HBRUSH back = (HBRUSH)SendMessage(GetParent(hwnd), WM_CTLCOLOR, (WPARAM)hdc, MAKELONG(hwnd, CTLCOLOR_BTN));
  BOOL ownBack = !back;
  if (ownBack) back = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
  FillRect(hdc, &r, back);
  if (ownBack) DeleteObject(back);
  HBITMAP bm = b.Bitmap(i);
  BITMAP info = {};
  if (!bm || w <= 0 || h <= 0 || !GetObject(bm, sizeof info, &info)) return;
  // A bitmap at least twice the button's width carries the selected image in its second part. For
  // a 24-pixel button a 48-pixel bitmap is read from x = 24, while a 40-pixel one shows its first
  // image in either state.
  int sx = (b.Selected() == i && info.bmWidth >= 2 * w) ? w : 0;
  // Copies no more than both the button and the bitmap hold; a smaller image sits at the top left
  // on the background.
  int cx = std::min<int>(w, info.bmWidth - sx), cy = std::min<int>(h, info.bmHeight);
  if (cx <= 0 || cy <= 0) return;
  HDC src = CreateCompatibleDC(hdc);
  HGDIOBJ oldSrc = SelectObject(src, bm);
  // Copying a monochrome bitmap to a colour device turns 1 bits into the background colour and 0
  // bits into the text colour. This overrides what the parent may have set while answering
  // WM_CTLCOLOR.
  if (Style(hwnd) & TBXS_MONO) {
    SetBkColor(hdc, RGB(255, 255, 255));
    SetTextColor(hdc, RGB(0, 0, 0));
  }
  if (b.Enabled(i)) {
    BitBlt(hdc, r.left, r.top, cx, cy, src, sx, 0, SRCCOPY);
  } else {
    // A disabled button's image: the grey pattern combined with a copy.
    HDC copy = CreateCompatibleDC(hdc);
    HBITMAP cbm = CreateCompatibleBitmap(hdc, cx, cy);
    HGDIOBJ oldCopy = SelectObject(copy, cbm);
    HGDIOBJ oldBrush = SelectObject(copy, grey);
    BitBlt(copy, 0, 0, cx, cy, src, sx, 0, kGreyRop);
    BitBlt(hdc, r.left, r.top, cx, cy, copy, 0, 0, SRCCOPY);
    // The grey brush is shared by all buttons of one paint and deleted by Paint, and cbm is
    // deleted just below, so both must be out of the DC first.
    SelectObject(copy, oldBrush);
    SelectObject(copy, oldCopy);
    DeleteObject(cbm);
    DeleteDC(copy);
  }
  SelectObject(src, oldSrc);
  DeleteDC(src);
}

void Paint(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  Block b(hwnd);
  RECT rc;
  GetClientRect(hwnd, &rc);
  int sx = ShadowX(hwnd), sy = ShadowY(hwnd);
  if (sx || sy) {
    // The two strips start sy down and sx in. The small corners at the top right and bottom left
    // are left unpainted, so what lies behind shows there.
    Fill(hdc, RECT{rc.right - sx, rc.top + sy, rc.right, rc.bottom}, COLOR_WINDOWFRAME);
    Fill(hdc, RECT{rc.left + sx, rc.bottom - sy, rc.right, rc.bottom}, COLOR_WINDOWFRAME);
  }
  if (b) {
    // A snapshot serves for one paint only. It is deleted and its word cleared here, so the
    // following paint draws from the block's state again.
    if (HBITMAP snap = (HBITMAP)GetWord(b.p, kTbxSnapshot)) {
      HDC mem = CreateCompatibleDC(hdc);
      HGDIOBJ old = SelectObject(mem, snap);
      BitBlt(hdc, 0, 0, rc.right - sx, rc.bottom - sy, mem, 0, 0, SRCCOPY);
      SelectObject(mem, old);
      DeleteDC(mem);
      DeleteObject(snap);
      b.SetW(kTbxSnapshot, 0);
    } else {
      RECT wr;
      GetWindowRect(hwnd, &wr);
      // The patterns repeat every 8 pixels, so only the remainder of the window's position counts:
      // a left edge at 21 gives an origin of 5.
      SetBrushOrg(hdc, wr.left % 8, wr.top % 8);
      PaintCaption(hwnd, hdc, b);
      HBRUSH grey = MakePatternBrush(0x55, 0xAA);
      for (int i = 0; i < b.Count(); i++) {
        RECT r = b.ButtonRect(i);
        if (b.Bitmap(i)) {
          PaintButton(hwnd, hdc, b, i, grey);
        } else {
          FillRect(hdc, &r, (HBRUSH)GetStockObject(LTGRAY_BRUSH));
        }
        // Neighbouring outlines overlap on the dividing line between them. Repaint widens its
        // rectangle by the same pixel.
        RECT outline = r;
        InflateRect(&outline, 1, 1);
        Frame(hdc, outline, COLOR_WINDOWFRAME);
      }
      DeleteObject(grey);
    }
  }
  EndPaint(hwnd, &ps);
}

// ---- the own drag --------------------------------------------------------------------------

// The outline's four bars, each corner inverted once.
void InvertOutline(HDC hdc, const RECT& r) {
  int bx = GetSystemMetrics(SM_CXBORDER), by = GetSystemMetrics(SM_CYBORDER);
  int w = r.right - r.left, h = r.bottom - r.top;
  HGDIOBJ old = SelectObject(hdc, GetStockObject(GRAY_BRUSH));
  PatBlt(hdc, r.left, r.top, w - bx, by, PATINVERT);
  PatBlt(hdc, r.right - bx, r.top, bx, h - by, PATINVERT);
  PatBlt(hdc, r.left + bx, r.bottom - by, w - bx, by, PATINVERT);
  PatBlt(hdc, r.left, r.top + by, bx, h - by, PATINVERT);
  SelectObject(hdc, old);
}

// Takes the mouse, the cursor's clipping, the focus and a screen DC, all of which EndDrag gives
// back. Positions are kept in screen coordinates.
void StartDrag(HWND hwnd, Block& b, POINT screen) {
  HWND parent = GetParent(hwnd);
  RECT clip;
  GetClientRect(parent, &clip);
  POINT tl = {clip.left, clip.top}, br = {clip.right, clip.bottom};
  ClientToScreen(parent, &tl);
  ClientToScreen(parent, &br);
  clip = {tl.x, tl.y, br.x, br.y};
  ClipCursor(&clip);
  SetCapture(hwnd);
  // A DC for the whole display, since the outline has to be drawn outside the control's own
  // window.
  HDC hdc = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  b.SetW(kTbxDragDC, (WORD)hdc);
  // The focus brings Enter and Escape to this window's WM_KEYDOWN during the drag. SetFocus
  // answers the previous holder, which is kept for EndDrag.
  b.SetW(kTbxOldFocus, (WORD)SetFocus(hwnd));
  SetDword(b.p, kTbxDragStart, MAKELONG(screen.x, screen.y));
  SetDword(b.p, kTbxDragLast, MAKELONG(screen.x, screen.y));
  RECT wr;
  GetWindowRect(hwnd, &wr);
  b.SetRect(kTbxOutline, wr);
  b.SetW(kTbxDragging, 1);
  if (hdc) InvertOutline(hdc, wr);
}

void MoveDrag(Block& b, POINT screen) {
  DWORD last = GetDword(b.p, kTbxDragLast);
  // From a last point of (100, 80) to (104, 77) the outline moves by 4 and -3. The casts to short
  // keep negative screen coordinates negative.
  int dx = screen.x - (short)LOWORD(last), dy = screen.y - (short)HIWORD(last);
  if (!dx && !dy) return;
  HDC hdc = (HDC)GetWord(b.p, kTbxDragDC);
  RECT r = b.Rect(kTbxOutline);
  // The old outline must be taken off before the rectangle changes, since only the same rectangle
  // undoes it.
  if (hdc) InvertOutline(hdc, r);
  OffsetRect(&r, dx, dy);
  if (hdc) InvertOutline(hdc, r);
  b.SetRect(kTbxOutline, r);
  SetDword(b.p, kTbxDragLast, MAKELONG(screen.x, screen.y));
}

// Puts the control at the outline's place: a snapshot of its image stands in for the paint that
// follows when it stays wholly inside the parent's client area.
void MoveToOutline(HWND hwnd, Block& b, const RECT& to) {
  HWND parent = GetParent(hwnd);
  RECT wr, pc;
  GetWindowRect(hwnd, &wr);
  GetClientRect(parent, &pc);
  POINT tl = {wr.left, wr.top}, br = {wr.right, wr.bottom};
  ScreenToClient(parent, &tl);
  ScreenToClient(parent, &br);
  // A control partly outside the parent's client area is clipped there, and its image could not be
  // copied whole. In that case no snapshot is made and the next paint draws everything.
  if (tl.x >= pc.left && tl.y >= pc.top && br.x <= pc.right && br.y <= pc.bottom) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    int w = rc.right - ShadowX(hwnd), h = rc.bottom - ShadowY(hwnd);
    HDC hdc = GetDC(hwnd);
    HDC mem = CreateCompatibleDC(hdc);
    HBITMAP snap = CreateCompatibleBitmap(hdc, std::max(w, 1), std::max(h, 1));
    if (snap) {
      HGDIOBJ old = SelectObject(mem, snap);
      BitBlt(mem, 0, 0, w, h, hdc, 0, 0, SRCCOPY);
      SelectObject(mem, old);
      // An earlier snapshot that no paint has used yet would be lost when its word is overwritten.
      if (HBITMAP before = (HBITMAP)GetWord(b.p, kTbxSnapshot)) DeleteObject(before);
      b.SetW(kTbxSnapshot, (WORD)snap);
    }
    DeleteDC(mem);
    ReleaseDC(hwnd, hdc);
  }
  POINT at = {to.left, to.top};
  ScreenToClient(parent, &at);
  // Hiding the control and updating the parent repaints the uncovered place before the control
  // appears again. The move itself draws nothing; showing the window brings the paint that uses
  // the snapshot.
  ShowWindow(hwnd, SW_HIDE);
  UpdateWindow(parent);
  SetWindowPos(hwnd, 0, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
  ShowWindow(hwnd, SW_SHOWNA);
}

// Ends the drag for a button release and for both keys; move is FALSE when it is given up.
void EndDrag(HWND hwnd, Block& b, BOOL move) {
  b.SetW(kTbxDragging, 0);
  ReleaseCapture();
  ClipCursor(nullptr);
  SetFocus((HWND)GetWord(b.p, kTbxOldFocus));
  HDC hdc = (HDC)GetWord(b.p, kTbxDragDC);
  RECT r = b.Rect(kTbxOutline);
  if (hdc) {
    // Takes the outline off before MoveToOutline copies the control's image from the screen, or
    // the inverted bars would end up in the snapshot.
    InvertOutline(hdc, r);
    DeleteDC(hdc);
  }
  b.SetW(kTbxDragDC, 0);
  // Equal start and last points mean the mouse never moved or came back, and the control stays
  // where it is.
  if (move && GetDword(b.p, kTbxDragStart) != GetDword(b.p, kTbxDragLast)) MoveToOutline(hwnd, b, r);
}

// ---- the mouse -----------------------------------------------------------------------------

BOOL InDragArea(HWND hwnd, const Block& b, POINT p) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  int sx = ShadowX(hwnd), sy = ShadowY(hwnd);
  RECT bar = b.Rect(kTbxCaptionRect);
  // Without a caption only the topmost pixel row serves as the handle, as wide as the body without
  // its shadow.
  if (CaptionKind(hwnd) ? PtInRect(&bar, p) : (p.y == 0 && p.x < rc.right - sx)) return TRUE;
  if (p.x == 0 && p.y < rc.bottom - sy) return TRUE;
  // The right edge is the body's last column plus the shadow: with a width of 102 and a shadow of
  // 2, x from 99 on. The blank corner above the shadow is left out.
  if (p.x >= rc.right - sx - 1 && p.y >= sy) return TRUE;
  return p.y >= rc.bottom - sy - 1 && p.x >= sx;
}

void Press(HWND hwnd, POINT p) {
  HWND parent = GetParent(hwnd);
  // Both windows are raised and painted before anything is tested, so that the direct inversions
  // below work on an up-to-date image.
  if (parent) BringWindowToTop(parent);
  BringWindowToTop(hwnd);
  if (parent) UpdateWindow(parent);
  UpdateWindow(hwnd);
  Block b(hwnd);
  if (!b) return;
  DWORD style = Style(hwnd);
  RECT button = b.Rect(kTbxButtonRect);
  // Tested before the drag area, because the caption button lies inside the caption bar and would
  // otherwise start a drag.
  if ((style & TBXS_CAPTIONBUTTON) && CaptionKind(hwnd) && PtInRect(&button, p)) {
    SetCapture(hwnd);
    b.SetW(kTbxCaptionTracking, 1);
    b.SetW(kTbxCaptionPressed, 1);
    HDC hdc = GetDC(hwnd);
    InflateRect(&button, -1, -1);
    InvertRect(hdc, &button);
    ReleaseDC(hwnd, hdc);
    return;
  }
  if ((style & TBXS_MOVABLE) && InDragArea(hwnd, b, p)) {
    POINT screen = p;
    ClientToScreen(hwnd, &screen);
    // The control's own drag is used only with a shadow. Otherwise the press is passed on as one
    // on a caption, in screen coordinates, and the system moves the window.
    if (style & TBXS_SHADOW) {
      StartDrag(hwnd, b, screen);
    } else {
      DefWindowProc(hwnd, WM_NCLBUTTONDOWN, HTCAPTION, MAKELONG(screen.x, screen.y));
    }
    return;
  }
  int i = HitButton(b, p.x, p.y);
  if (i < 0) return;
  int old = b.Selected();
  if (i == old) {
    if (!(style & TBXS_TOGGLE)) return;
    b.SetW(kTbxSelected, -1);
    RECT r = b.ButtonRect(i);
    HDC hdc = GetDC(hwnd);
    InvertRect(hdc, &r);
    ReleaseDC(hwnd, hdc);
  } else {
    // Both tests are needed: TBX_SETBITMAP marks a button enabled even when it is given no bitmap.
    if (!b.Bitmap(i) || !b.Enabled(i)) return;
    b.SetW(kTbxSelected, i);
    if (old >= 0 && old < b.Count()) Repaint(hwnd, b.ButtonRect(old));
    Repaint(hwnd, b.ButtonRect(i));
    // The new selection is on the screen before the parent hears of it.
    UpdateWindow(hwnd);
  }
  Notify(hwnd, TBXN_SELCHANGE);
}

void CaptionTrack(HWND hwnd, Block& b, POINT p, BOOL release) {
  RECT button = b.Rect(kTbxButtonRect);
  BOOL inside = PtInRect(&button, p);
  BOOL shown = b.Word(kTbxCaptionPressed) != 0;
  RECT in = button;
  InflateRect(&in, -1, -1);
  // While the mouse moves, the button is inverted only when the pointer crosses its edge. On
  // release it is inverted back if it is still shown pressed, wherever the pointer is.
  if (release ? shown : inside != shown) {
    HDC hdc = GetDC(hwnd);
    InvertRect(hdc, &in);
    ReleaseDC(hwnd, hdc);
    b.SetW(kTbxCaptionPressed, !shown);
  }
  if (!release) return;
  b.SetW(kTbxCaptionPressed, 0);
  b.SetW(kTbxCaptionTracking, 0);
  // The capture is given up before the parent is notified, so its handler can use the mouse
  // itself.
  ReleaseCapture();
  if (inside) Notify(hwnd, TBXN_CAPTIONBUTTON);
}

// The coordinates are signed: with the mouse captured, points left of or above the window arrive
// as negative values.
POINT ClientPoint(LPARAM lParam) { return {(short)LOWORD(lParam), (short)HIWORD(lParam)}; }
POINT ScreenPoint(HWND hwnd, LPARAM lParam) {
  POINT p = ClientPoint(lParam);
  ClientToScreen(hwnd, &p);
  return p;
}

// ---- the messages --------------------------------------------------------------------------

// A grid of 0 rows or columns, or of more buttons than one block holds, is refused.
LRESULT SetGrid(HWND hwnd, int rows, int columns) {
  if (rows < 1 || columns < 1 || BlockSize(rows, columns) > kMaxBlock) return TBX_ERR;
  Block b(hwnd);
  if (!b) return TBX_ERR;
  // The new block is complete before the old one is touched, so a failed allocation leaves the
  // existing grid as it was.
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, BlockSize(rows, columns));
  BYTE* p = h ? (BYTE*)GlobalLock(h) : nullptr;
  if (!p) {
    if (h) GlobalFree(h);
    return TBX_ERR;
  }
  // Buttons keep their index, not their place. Going from 2 by 4 to 3 by 3 keeps all 8, but button
  // 4 moves from the start of the second row to its middle, and the ninth starts disabled and
  // without a bitmap.
  int keep = std::min(b.Count(), rows * columns);
  // Header and kept records are copied together, so bitmap handles pass to the new block. Only
  // those of dropped buttons are deleted below.
  memcpy(p, b.p, kTbxButtons + (size_t)keep * kTbxButtonSize);
  for (int i = keep; i < b.Count(); i++)
    if (HBITMAP bm = b.Bitmap(i)) DeleteObject(bm);
  SetWord(p, kTbxRows, (WORD)rows);
  SetWord(p, kTbxColumns, (WORD)columns);
  // A selection that fell off the grid becomes none, without a notification. A stored -1 never
  // passes this test.
  if ((short)GetWord(p, kTbxSelected) >= keep) SetWord(p, kTbxSelected, 0xFFFF);
  GlobalUnlock(h);
  GlobalUnlock(b.h);
  GlobalFree(b.h);
  // Keeps the destructor of b from unlocking the block just freed.
  b.p = nullptr;
  SetWindowWord(hwnd, 0, h);
  // Window word 0 now names the new block, so a fresh Block is needed to lock it. The copied
  // rectangles still describe the old grid until Layout has run.
  Block nb(hwnd);
  Layout(hwnd, nb);
  InvalidateRect(hwnd, nullptr, FALSE);
  return 0;
}

LRESULT Private(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Handled before a Block is opened here, because SetGrid replaces and frees the block.
  if (msg == TBX_SETGRID) return SetGrid(hwnd, (short)LOWORD(lParam), (short)HIWORD(lParam));
  Block b(hwnd);
  if (!b) return msg == TBX_GETSEL ? -1 : msg == TBX_GETBITMAP ? 0 : TBX_ERR;
  int i = (short)wParam;
  BOOL good = i >= 0 && i < b.Count();
  switch (msg) {
    case TBX_GETSEL:
      return b.Selected();
    case TBX_GETGRID:
      return MAKELONG(b.Rows(), b.Columns());
    case TBX_SIZEFORCELLS: {
      int bx = GetSystemMetrics(SM_CXBORDER), by = GetSystemMetrics(SM_CYBORDER);
      int cw = LOWORD(lParam), ch = HIWORD(lParam), columns = b.Columns(), rows = b.Rows();
      // The inverse of Layout's division. With borders of 1, no caption or shadow, and 24 by 22
      // cells in 2 rows of 4, this gives 2 + 3 + 96 = 101 by 1 + 1 + 1 + 44 = 47. Layout then has
      // 100 by 46 for the grid, cells of 25 by 23, and buttons of 24 by 22.
      int w = 2 * bx + bx * (columns - 1) + cw * columns + ShadowX(hwnd);
      int h = GridTop(hwnd) + by * (rows - 1) + by + ch * rows + ShadowY(hwnd);
      return MAKELONG(w, h);
    }
    case TBX_GETBITMAP:
      // A bad index answers 0 here, not an error code, which a caller could take for a bitmap
      // handle.
      return good ? (LRESULT)b.Bitmap(i) : 0;
  }
  if (!good) return TBX_ERRINDEX;
  int at = Block::At(i);
  switch (msg) {
    case TBX_ENABLE: {
      b.SetW(at, lParam ? 1 : 0);
      Repaint(hwnd, b.ButtonRect(i));
      // A disabled button cannot stay selected, so the selection is dropped and the parent told.
      if (!lParam && b.Selected() == i) {
        b.SetW(kTbxSelected, -1);
        Notify(hwnd, TBXN_SELCHANGE);
      }
      return 0;
    }
    case TBX_SETBITMAP: {
      HBITMAP before = b.Bitmap(i);
      b.SetW(at + 2, (WORD)(HBITMAP)lParam);
      b.SetW(at, 1);
      Repaint(hwnd, b.ButtonRect(i));
      if (!lParam && b.Selected() == i) {
        b.SetW(kTbxSelected, -1);
        Notify(hwnd, TBXN_SELCHANGE);
      }
      // The previous bitmap passes back to the caller, as the block no longer holds it. The new
      // one is now deleted by the control, on WM_DESTROY or when the grid shrinks past it.
      return (LRESULT)before;
    }
    case TBX_SELECT: {
      if (!b.Bitmap(i) || !b.Enabled(i)) return TBX_ERR;
      int old = b.Selected();
      // A zero lParam clears the selection, whichever valid button is named. Unlike a click, this
      // message sends no TBXN_SELCHANGE.
      int now = lParam ? i : -1;
      if (old == now) return 0;
      b.SetW(kTbxSelected, now);
      if (old >= 0 && old < b.Count()) Repaint(hwnd, b.ButtonRect(old));
      if (now >= 0) Repaint(hwnd, b.ButtonRect(now));
      return 0;
    }
  }
  return TBX_ERR;
}

}  // namespace

// The rectangle is in the tool box's client coordinates, as last laid out. Without a block or with
// an index off the grid it is empty.
RECT FxToolboxButtonRect(HWND toolbox, int index) {
  Block b(toolbox);
  if (!b || index < 0 || index >= b.Count()) return RECT{};
  return b.ButtonRect(index);
}

LRESULT FxToolboxWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE: {
      HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, BlockSize(2, 4));
      if (!h) return -1;
      SetWindowWord(hwnd, 0, h);
      Block b(hwnd);
      if (!b) return -1;
      // The zeroed block would mean that button 0 is selected. Rows and columns must be set as
      // well before Layout, which returns early on a zero grid.
      b.SetW(kTbxSelected, -1);
      b.SetW(kTbxRows, 2);
      b.SetW(kTbxColumns, 4);
      Layout(hwnd, b);
      return 0;
    }
    case WM_DESTROY: {
      HGLOBAL h = GetWindowWord(hwnd, 0);
      if (!h) return 0;
      {
        // The inner scope ends the lock before the block is freed. The bitmaps and an unused
        // snapshot belong to the block and go with it.
        Block b(hwnd);
        if (b) {
          for (int i = 0; i < b.Count(); i++)
            if (HBITMAP bm = b.Bitmap(i)) DeleteObject(bm);
          if (HBITMAP snap = (HBITMAP)GetWord(b.p, kTbxSnapshot)) DeleteObject(snap);
        }
      }
      GlobalFree(h);
      // Messages that arrive after this find no block and are answered without one.
      SetWindowWord(hwnd, 0, 0);
      return 0;
    }
    case WM_SIZE: {
      Block b(hwnd);
      if (b) Layout(hwnd, b);
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    }
    // Leaving the proposed rectangle unchanged makes the whole window client area. The caption and
    // borders are therefore drawn by Paint and hit-tested by Press, with no frame for the system
    // to paint.
    case WM_NCCALCSIZE:
    case WM_NCPAINT:
    case WM_NCLBUTTONDBLCLK:
      return 0;
    case WM_ERASEBKGND:
      // Claims the background is erased, which avoids a flash before Paint covers the body.
      return 1;
    case WM_PAINT:
      Paint(hwnd);
      return 0;
    case WM_LBUTTONDOWN:
    // The second press of a double click counts as a press of its own, so fast clicking on buttons
    // loses none.
    case WM_LBUTTONDBLCLK:
      Press(hwnd, ClientPoint(lParam));
      return 0;
    case WM_MOUSEMOVE: {
      Block b(hwnd);
      if (!b) return 0;
      if (b.Word(kTbxDragging)) MoveDrag(b, ScreenPoint(hwnd, lParam));
      else if (b.Word(kTbxCaptionTracking)) CaptionTrack(hwnd, b, ClientPoint(lParam), FALSE);
      return 0;
    }
    case WM_LBUTTONUP: {
      Block b(hwnd);
      if (!b) return 0;
      if (b.Word(kTbxDragging)) {
        // Brings the outline to the release point first; EndDrag places the control by the outline
        // and compares the last point with the start.
        MoveDrag(b, ScreenPoint(hwnd, lParam));
        EndDrag(hwnd, b, TRUE);
      } else if (b.Word(kTbxCaptionTracking)) {
        CaptionTrack(hwnd, b, ClientPoint(lParam), TRUE);
      }
      return 0;
    }
    case WM_KEYDOWN: {
      Block b(hwnd);
      // Enter drops the control at the outline and Escape leaves it where it was. Outside a drag
      // both keys get the default handling.
      if (b && b.Word(kTbxDragging) && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
        EndDrag(hwnd, b, wParam == VK_RETURN);
        return 0;
      }
      break;
    }
  }
  if (msg > WM_USER && msg <= TBX_SETGRID) return Private(hwnd, msg, wParam, lParam);
  return DefWindowProc(hwnd, msg, wParam, lParam);
}
