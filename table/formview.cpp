// The form view: the focus row as one labelled field per visible column, under a navigation bar
// with the record buttons, the row number and the row count (kind 2), or the fields alone
// without border or scroll bars (kind 3). Layout, scroll ranges, painting, the view operations
// and the keys and buttons that move from row to row.
#include <algorithm>
#include <cstring>

#include "platform/pellix/pellix.h"
#include "table/tblint.h"

namespace {

// Set while TblFormViewCreate builds the view. Scroll then skips the UpdateWindow before its move
// and invalidates the area instead of shifting its pixels.
enum : WORD { FV_Creating = 1 };
// The button ids run on from kFirstButtonId, so button k has the id 32758 + k; OpMessage takes the
// index back by subtraction.
enum : int {
  kNavButtons = TBL_NavButtons,
  kFirstButtonId = 32758,
  kButtonWidth = 30,
  kButtonHeight = 22
};
// The order is shared with hbmButtons, hwndButtons and the key table in OpMessage: entries 0 to 3
// move the row, and entry 4 switches the pane.
const char* const kBitmapNames[kNavButtons] = {"FirstRec", "PrevRec", "NextRec", "LastRec",
                                                "switch"};

}  // namespace


namespace {

// A snapshot of the table's metrics with raw pointers to its instance and its form data. Take it
// again with GeoOf after a call that can run a hook, send a message or move the focus, since the
// old copy may be out of date.
struct Geo {
  TblInstance* p;
  TblFormViewData* v;
  int R, cw, bx, by, W;
};

// Null both for a window without an instance and for a table without form data, so callers need a
// single test of the result.
TblFormViewData* FormData(TblInstance* p) {
  return p && p->lpFormViewData ? (TblFormViewData*)TblLockLocal(p->lpFormViewData) : nullptr;
}

// The W member stays 0 when the row header is not visible, and that is how the rest of the code
// tests for a header box in the bar.
Geo GeoOf(HWND table) {
  TblInstance* p = TblInst(table);
  Geo g{p, FormData(p), 0, 0, 0, 0, 0};
  if (p) g.R = p->wRowHeight, g.cw = p->wCharWidth, g.bx = p->wBorderWidth, g.by = p->wBorderHeight;
  if (p && (p->wRowHeaderFlags & TBL_RowHdr_Visible)) g.W = p->wRowHeaderWidth;
  return g;
}

bool Visible(const TblColumn& c) { return (c.dwFlags & COL_Visible) != 0; }
bool Placed(const TblColumn& c) { return (c.dwFlags & COL_Placed) != 0; }
// Clears the low three bits, so it rounds towards minus infinity: 47 gives 40 and -3 gives -8.
int Down8(int v) { return v & ~7; }
int Pos(TblInstance* p, int row) { return TblRowToPos(p->lpRowStore, row); }

// The visible columns in display order.
std::vector<int> Fields(TblInstance* p) {
  // The result holds column indexes, not ids. It is a copy, so a loop over it keeps running over
  // the same indexes even if the column order changes meanwhile.
  std::vector<int> out;
  WORD* order = TblOrder(p);
  for (int k = 0; k < p->nColumns; k++)
    if (Visible(TblColumns(p)[order[k]])) out.push_back(order[k]);
  return out;
}

// A field's place in form coordinates: its stored place once it has one, else the stacked place.
POINT FieldXY(const Geo& g, int index) {
  const TblColumn& c = TblColumns(g.p)[index];
  // Places are stored as WORD but read back as signed numbers.
  if (Placed(c)) return POINT{(short)c.xField, (short)c.yField};
  // The label row comes before the field. With a bar of 30, a row height of 20 and a border of 1,
  // the first field is at y 49; if it is 20 high, the next one is at 49 + 20 + 20 = 89.
  int y = g.v->cyNav + g.R - g.by;
  for (int i : Fields(g.p)) {
    if (i == index) break;
    y += g.R + TblColumns(g.p)[i].wFieldHeight;
  }
  return POINT{g.v->cxLabel, y};
}

// A field shown through a check box or a radio group.
bool ControlField(const Geo& g, int index) { return TblIsButtonColumn(g.p, index) != 0; }

// The field box on the screen (scrolled); a control's field is as large as its frame.
RECT FieldBox(const Geo& g, int index) {
  POINT pt = FieldXY(g, index);
  const TblColumn& c = TblColumns(g.p)[index];
  // Places are kept unscrolled; the scroll offsets are subtracted here, so they must be up to date
  // before a box is asked for.
  int x = pt.x - g.v->nHorzOffset, y = pt.y - g.v->nVertOffset;
  int cx = c.wWidth, cy = c.wFieldHeight;
  // The frame's real size counts here, as it may differ from the column width and the computed
  // field height.
  if (c.hwndButton && IsWindow(c.hwndButton)) {
    RECT r;
    GetWindowRect(GetParent(c.hwndButton), &r);
    cx = r.right - r.left, cy = r.bottom - r.top;
  }
  return RECT{x, y, x + cx, y + cy};
}

// The frames of the controls follow their fields; a frame that would cover the bar is hidden.
void PlaceControls(HWND table) {
  Geo g = GeoOf(table);
  if (!g.v) return;
  for (int i = 0; i < g.p->nColumns; i++) {
    HWND control = TblColumns(g.p)[i].hwndButton;
    if (!control) continue;
    HWND frame = GetParent(control);
    RECT b = FieldBox(g, i);
    // A child window is not clipped by the bar the way painted fields are, so a frame that starts
    // even one pixel above the bar's lower edge is hidden as a whole.
    bool shown = (TblColumns(g.p)[i].dwFlags & COL_Visible) && b.top >= (int)g.v->cyNav;
    SetWindowPos(frame, 0, b.left, b.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE |
                     (shown ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
  }
}

void Invalidate(HWND table, int l, int t, int r, int b) {
  RECT rc{l, t, r, b};
  InvalidateRect(table, &rc, TRUE);
}
// Covers the client area below the bar, so that scrolling or laying out fields does not make the
// bar flicker.
void InvalidateFieldArea(HWND table, const Geo& g) {
  Invalidate(table, 0, g.v->cyNav, g.v->cxClient, g.v->cyClient);
}
void InvalidateNav(HWND table, const Geo& g) { Invalidate(table, 0, 0, g.v->cxClient, g.v->cyNav); }

// A negative length measures the whole string. Title lines need the explicit length, because they
// are not ended by a zero where the line stops.
int TextWidth(HDC hdc, LPCSTR s, int len = -1) {
  SIZE sz{};
  GetTextExtentPoint(hdc, s, len < 0 ? (int)strlen(s) : len, &sz);
  return sz.cx;
}

// The first line of a column's title.
int TitleLine(TblInstance* p, int index, LPCSTR* line) {
  *line = TblColumnTitle(p, index);
  int len;
  BOOL more;
  TblNextTextLine(*line, &len, &more);
  return len;
}

// The widest first title line, the colon and four character widths. With 60, 3 and a character
// width of 7 this gives 91, which is also the x of the stacked fields.
int LabelWidth(HWND table, const Geo& g) {
  HDC hdc = GetDC(table);
  HGDIOBJ old = g.p->hFont ? SelectObject(hdc, g.p->hFont) : 0;
  int widest = 0;
  for (int i : Fields(g.p)) {
    LPCSTR t;
    int len = TitleLine(g.p, i, &t);
    widest = std::max(widest, TextWidth(hdc, t, len));
  }
  int w = widest + TextWidth(hdc, ":") + 4 * g.cw;
  if (old) SelectObject(hdc, old);
  ReleaseDC(table, hdc);
  return w;
}

// Stores the height of each visible field and returns their sum. It must run before VertRange and
// before a stacked place is computed, as both add up the stored heights.
int FieldHeights(const Geo& g) {
  int sum = 0;
  for (int i : Fields(g.p)) {
    TblColumn& c = TblColumns(g.p)[i];
    int n = 1;
    if (TblIsButtonColumn(g.p, i)) {
      n = (c.dwFlags & COL_CheckBox) ? 1 : 3;
    } else if (c.bCellType == TBL_CellText) {
      // Plain text gets as many lines as its longest value needs, rounded up: 40 characters of 8
      // pixels in a field 100 wide make (320 + 99) / 100 = 4 lines. A width of 0 skips the
      // division and leaves one line.
      if (c.dwFlags & COL_Engine)
        n = (c.dwFlags & COL_MultiLine) ? 4 : 1;
      else if (c.wWidth)
        n = std::max(1, ((int)c.wMaxLength * g.cw + c.wWidth - 1) / c.wWidth);
    }
    c.wFieldHeight = (WORD)(n * g.R);
    sum += c.wFieldHeight;
  }
  return sum;
}

// The tallest of three things decides: a third of the first bitmap, the button height, and the
// lower edge of the header box. With 22, 22 and 12 + 20 the bar is 32 + 6 = 38 high. yRowHdrBox
// must already be set.
int NavHeight(const Geo& g) {
  BITMAP bm{};
  if (g.v->hbmButtons[0]) GetObject(g.v->hbmButtons[0], sizeof bm, &bm);
  return std::max({(int)bm.bmHeight / 3, (int)kButtonHeight, g.v->yRowHdrBox + g.R}) + 6;
}

// Computes the label column, the bar and its contents from the current font and metrics. The order
// matters: the header box's y goes into the bar height, and the bar height into the places of the
// buttons and boxes.
void Layout(HWND table) {
  Geo g = GeoOf(table);
  if (!g.v) return;
  // An information context is enough for measuring text and needs no window.
  HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
  HGDIOBJ old = g.p->hFont ? SelectObject(ic, g.p->hFont) : 0;
  SIZE row{}, of{};
  GetTextExtentPoint(ic, "Row:", 4, &row);
  GetTextExtentPoint(ic, "of:", 3, &of);
  if (old) SelectObject(ic, old);
  DeleteDC(ic);
  g.v->cxRow = (WORD)row.cx, g.v->cyRow = (WORD)row.cy, g.v->cxOf = (WORD)of.cx,
  g.v->cyOf = (WORD)of.cy;
  g.v->cxLabel = (WORD)LabelWidth(table, g);
  g.v->yRowHdrBox = g.W ? (WORD)(4 * g.bx + g.p->wExtLeading + g.p->wFontHeight) : 0;
  g.v->xRowHdrBox = 0;
  g.v->cyNav = g.v->nKind == TBL_ViewForm ? (WORD)NavHeight(g) : 0;
  FieldHeights(g);
  // The fields alone have no bar: cyNav is 0 by now, and the places within the bar are not needed.
  if (g.v->nKind != TBL_ViewForm) return;
  int mid = g.v->cyNav / 2;
  int x0 = 2 * g.cw + g.W;
  // Centres the header box in the space left of the first button. With a character width of 8 and
  // a header of 40, x0 is 56 and the box starts at 28 - 20 = 8.
  if (g.W) g.v->xRowHdrBox = (WORD)std::max(0, x0 / 2 - g.W / 2);
  for (int k = 0; k < kNavButtons; k++) {
    HWND b = g.v->hwndButtons[k];
    if (!b) continue;
    MoveWindow(b, x0 + k * (2 * g.cw + kButtonWidth), mid - kButtonHeight / 2, kButtonWidth,
               kButtonHeight, TRUE);
    // The fifth button switches panes, so it is shown only while the table is split.
    ShowWindow(b, k < 4 || (g.p->wFlags1 & F1_Split) ? SW_SHOWNA : SW_HIDE);
  }
  // Room for the fifth button is kept even while it is hidden, so the numbers do not jump when the
  // table is split or joined.
  int x = x0 + 4 * (2 * g.cw + kButtonWidth) + kButtonWidth + g.cw;
  g.v->xRow = (WORD)x, g.v->yRow = (WORD)(mid - row.cy / 2);
  int boxW = 7 * g.cw + 2 * g.bx, boxH = 2 * g.by + g.p->wFontHeight;
  x += row.cx + g.cw;
  g.v->rcNumber = RECT{x, mid - boxH / 2, x + boxW, mid - boxH / 2 + boxH};
  x += boxW + g.cw;
  g.v->xOf = (WORD)x, g.v->yOf = (WORD)(mid - of.cy / 2);
  x += of.cx + g.cw;
  g.v->rcCount = RECT{x, mid - boxH / 2, x + boxW, mid - boxH / 2 + boxH};
}

// Recomputes the horizontal range and pulls the position back when the content has become
// narrower. It changes numbers and the scroll bar; repainting and moving the control frames are
// left to the caller.
void HorzRange(HWND table) {
  Geo g = GeoOf(table);
  if (!g.v) return;
  int edge = 0;
  for (int i : Fields(g.p)) {
    RECT b = FieldBox(g, i);  // a control's field is as wide as its frame
    // The place is unscrolled while the box is scrolled, so just the width is taken from the box.
    edge = std::max<int>(edge, FieldXY(g, i).x + (b.right - b.left));
  }
  // The hidden part in character widths, rounded up: an edge at 500 in a client 300 wide with
  // characters of 8 gives (200 + 7) / 8 = 25. Content that fits gives 0.
  int largest = std::max(0, (edge - g.v->cxClient + g.cw - 1) / std::max(g.cw, 1));
  int pos = std::min<int>(g.v->nHorzPos, largest);
  // The bar is redrawn here only if the position stays; otherwise the SetScrollPos below redraws
  // it, which saves one redraw.
  if (GetWindowLong(table, GWL_STYLE) & WS_HSCROLL)
    SetScrollRange(table, SB_HORZ, 0, largest, pos == g.v->nHorzPos);
  if (pos != g.v->nHorzPos) {
    // Position and pixel offset are two forms of one value and must change together.
    g.v->nHorzPos = (WORD)pos, g.v->nHorzOffset = (WORD)(pos * g.cw);
    if (GetWindowLong(table, GWL_STYLE) & WS_HSCROLL) SetScrollPos(table, SB_HORZ, pos, TRUE);
  }
}

// The vertical counterpart of HorzRange. It relies on the heights stored by FieldHeights, and
// leaves range and position alone when no column is visible.
void VertRange(HWND table) {
  Geo g = GeoOf(table);
  if (!g.v) return;
  std::vector<int> fields = Fields(g.p);
  if (fields.empty()) return;
  bool allPlaced = true;
  int heights = 0, bottom = 0;
  for (int i : fields) {
    const TblColumn& c = TblColumns(g.p)[i];
    allPlaced = allPlaced && Placed(c);
    heights += c.wFieldHeight;
    bottom = std::max<int>(bottom, FieldXY(g, i).y + c.wFieldHeight);
  }
  int R = std::max(g.R, 1), largest;
  // While a field still lacks a place, the form counts as a stack: one label row per field plus
  // the field rows, less the rows that fit. Ten fields of one row of 20, a border of 1, a client
  // height of 230 and a bar of 30 give 10 + 10 - 10 = 10.
  if (!allPlaced)
    largest = (int)fields.size() + heights / R - (g.by + g.v->cyClient - g.v->cyNav) / R;
  else
    largest = (bottom - g.v->cyClient + g.p->wFontHeight - 1) / std::max<int>(g.p->wFontHeight, 1);
  largest = std::max(largest, 0);
  // A range of 0 would make Windows hide the bar. The range 0x7FFF keeps it shown, and Scroll
  // takes that value as nothing to scroll.
  if (largest == 0 && (g.p->wFlags1 & F1_ShowVScroll)) largest = 0x7FFF;
  int pos = std::min<int>(g.v->nVertPos, largest);
  if (GetWindowLong(table, GWL_STYLE) & WS_VSCROLL)
    SetScrollRange(table, SB_VERT, 0, largest, pos == g.v->nVertPos);
  if (pos != g.v->nVertPos) {
    g.v->nVertPos = (WORD)pos, g.v->nVertOffset = (WORD)(pos * g.R);
    if (GetWindowLong(table, GWL_STYLE) & WS_VSCROLL) SetScrollPos(table, SB_VERT, pos, TRUE);
  }
}

// The pane of the focus row: the split window for a negative row, else the main rows.
void PaneRange(TblInstance* p, int* first, int* last) {
  // A pane without rows comes back with last below first, which callers must test before they use
  // the bounds.
  if (p->nFocusRow < 0)
    *first = p->nSplitFirst, *last = p->nSplitLast;
  else
    *first = p->nFirstRow, *last = p->nLastRow;
}

void EnableButtons(HWND table) {
  Geo g = GeoOf(table);
  if (!g.v || g.v->nKind != TBL_ViewForm) return;
  int first, last;
  PaneRange(g.p, &first, &last);
  int focus = g.p->nFocusRow;
  // Going back is possible unless the focus is on the pane's first row or the pane is empty.
  BOOL back = focus != first && last >= first;
  // While the row count is still open, the last row known may not be the last there is, so the
  // forward buttons stay enabled for the main rows.
  BOOL on = focus < last || (focus >= 0 && (g.p->wFlags2 & F2_CountOpen));
  for (int k = 0; k < 4; k++)
    if (HWND b = g.v->hwndButtons[k]) EnableWindow(b, k < 2 ? back : on);
  if (HWND s = g.v->hwndButtons[4]) ShowWindow(s, (g.p->wFlags1 & F1_Split) ? SW_SHOWNA : SW_HIDE);
}

// Fields without a place get one: stacked in one column on the 8-pixel grid, below the placed
// fields when there are any.
void PlaceFields(const Geo& g) {
  // Adding 4 before Down8 rounds to the nearest multiple of 8: a label column of 91 gives 95 and
  // then 88. The rounding is done in scrolled coordinates, and the offset is added again when the
  // place is stored.
  int x = Down8(g.v->cxLabel - g.v->nHorzOffset + 4);
  int y = Down8(g.v->cyNav + g.R - g.by - g.v->nVertOffset + 4);
  int lowest = -1;
  for (int i : Fields(g.p)) {
    const TblColumn& c = TblColumns(g.p)[i];
    if (Placed(c)) lowest = std::max<int>(lowest, c.yField + c.wFieldHeight);
  }
  // Fields that already have a place stay there; the new ones start one row below the lowest of
  // them.
  if (lowest >= 0) y = Down8(lowest - g.v->nVertOffset + g.R + 4);
  for (int i : Fields(g.p)) {
    TblColumn& c = TblColumns(g.p)[i];
    if (Placed(c)) continue;
    c.xField = (WORD)(x + g.v->nHorzOffset), c.yField = (WORD)(y + g.v->nVertOffset);
    // From here on FieldXY uses the stored place, so a later change of the label width no longer
    // moves this field.
    c.dwFlags |= COL_Placed;
    // One row is left for the next label. From y 48 with a field of 20 and rows of 20, the next
    // field comes to 92 rounded down, which is 88.
    y = Down8(y + c.wFieldHeight + g.R + 4);
  }
}

// Button columns get their controls on the first paint: a check box, or a group box of radio
// buttons, each in a frame window at the field's place. One that cannot be made is tried again
// on the next paint.
void MakeControls(HWND table) {
  // Runs within OpPaint, after the boxes are drawn. Making a control can end an edit and so run
  // hooks, which is why the Geo is taken again after each such step.
  Geo g = GeoOf(table);
  bool made = false;
  for (int i : Fields(g.p)) {
    if (!ControlField(g, i)) continue;
    if (HWND control = TblColumns(g.p)[i].hwndButton) {
      if (!(g.p->wFlags1 & F1_Active)) {  // no row to show: the control is only redrawn
        InvalidateRect(control, nullptr, TRUE);
        UpdateWindow(control);
        g = GeoOf(table);
      }
      continue;
    }
    // An open edit is ended before a control is made. If the owner refuses, nothing more is made
    // now, and the next paint comes back to it.
    if ((g.p->wFlags1 & F1_Active) && !TblEndEdit(table)) return;
    g = GeoOf(table);
    RECT b = FieldBox(g, i);
    if (!TblMakeButtonControl(table, i, b.left, b.top)) continue;
    g = GeoOf(table);
    TblColumns(g.p)[i].dwFlags |= COL_Placed;
    made = true;
  }
  // New frames can be larger than the boxes used so far, so the ranges are computed again before
  // the frames are placed.
  if (!made) return;
  HorzRange(table);
  VertRange(table);
  PlaceControls(table);
}

// The shadow goes on the top and left and white on the bottom and right. White is drawn last and
// so owns the two corners where the colours meet.
void Sunken(HDC hdc, const RECT& r, int bx, int by) {
  HBRUSH shadow = CreateSolidBrush(GetSysColor(COLOR_BTNSHADOW));
  RECT t{r.left, r.top, r.right, r.top + by}, l{r.left, r.top, r.left + bx, r.bottom};
  FillRect(hdc, &t, shadow);
  FillRect(hdc, &l, shadow);
  DeleteObject(shadow);
  HBRUSH white = (HBRUSH)GetStockObject(WHITE_BRUSH);
  RECT b{r.left, r.bottom - by, r.right, r.bottom}, rt{r.right - bx, r.top, r.right, r.bottom};
  FillRect(hdc, &b, white);
  FillRect(hdc, &rt, white);
}

// The split rows do not depend on F2_CountOpen, so with the focus on a negative row the count is
// taken as known.
bool CountKnown(TblInstance* p) { return !(p->wFlags2 & F2_CountOpen) || p->nFocusRow < 0; }

void PaintNumbers(const Geo& g, HDC hdc) {
  TblInstance* p = g.p;
  int first, last;
  PaneRange(p, &first, &last);
  bool split = p->nFocusRow < 0;
  // Split rows are numbered from the pane's own start: the position of the lowest split row is
  // subtracted, so that row shows as 1.
  int pos = Pos(p, p->nFocusRow) - (split ? Pos(p, TBL_MinSplitRow) : 0);
  bool known = CountKnown(p);
  // The test for -1 covers main rows of which none exists yet; the count box then shows 0.
  bool empty = last < first || last == -1;
  char s[16];
  // Positions start at 0 and the number shown at 1, so position 4 reads 5. In a pane known to be
  // empty nothing is added.
  wsprintf(s, "%d", known && empty ? pos : pos + 1);
  TextOut(hdc, g.v->rcNumber.left + g.bx, g.v->rcNumber.top + g.by, s, (int)strlen(s));
  if (known) {
    wsprintf(s, "%d", empty ? 0 : last - first + 1);
    TextOut(hdc, g.v->rcCount.left + g.bx, g.v->rcCount.top + g.by, s, (int)strlen(s));
  }
}

// Paints from back to front: backgrounds, field boxes, the focus row's cells, then the labels. In
// between it gives places to new fields, makes missing controls and fetches the row, so pointers
// and the Geo are renewed after those steps.
void OpPaint(HWND table, PAINTSTRUCT* ps, HBRUSH brush) {
  Geo g = GeoOf(table);
  if (!g.v) return;
  HDC hdc = ps->hdc;
  const RECT& pr = ps->rcPaint;
  SetBkMode(hdc, TRANSPARENT);
  // The brush origin moves with the scroll offset, so that an 8-pixel pattern joins up with the
  // pixels ScrollWindow has shifted. An offset of 13 gives -13 & 7 = 3.
  SetBrushOrg(hdc, (-g.v->nHorzOffset) & 7, (-g.v->nVertOffset) & 7);
  int nav = g.v->cyNav;
  BOOL grayed = (g.p->wFlags2 & F2_GrayedHeaders) != 0;
  bool navShown = nav && pr.top < nav;
  if (navShown) {
    HBRUSH face = grayed ? CreateSolidBrush(GetSysColor(COLOR_BTNFACE)) : 0;
    RECT r{pr.left, 0, pr.right, nav};
    FillRect(hdc, &r, face ? face : brush);
    if (face) {
      DeleteObject(face);
      TblFillWithBrushColour(hdc, pr.left, 0, pr.right - pr.left, g.by, brush);
    }
    TextOut(hdc, g.v->xRow, g.v->yRow, "Row:", 4);
    if (CountKnown(g.p)) TextOut(hdc, g.v->xOf, g.v->yOf, "of:", 3);
    if (grayed) {
      Sunken(hdc, g.v->rcNumber, g.bx, g.by);
      if (CountKnown(g.p)) Sunken(hdc, g.v->rcCount, g.bx, g.by);
    }
  }
  // While TblCloseEditor destroys the editor, the background is left as it is; the boxes below are
  // still filled.
  if (!(g.p->wFlags1 & F1_EditorDying) && pr.bottom > nav) {
    RECT r{pr.left, std::max<int>(pr.top, nav), pr.right, pr.bottom};
    FillRect(hdc, &r, brush);
  }
  TblSetColours(table, hdc);
  if (nav) TblPatBlt(hdc, 0, nav - g.by, g.v->cxClient, g.by, BLACKNESS);
  bool first = false;
  for (int i : Fields(g.p))
    if (!Placed(TblColumns(g.p)[i])) first = true;
  // Places must exist before the boxes are drawn. New places also change the ranges and the
  // frames, and possibly the scroll position, hence the fresh Geo.
  if (first) {
    PlaceFields(g);
    HorzRange(table);
    VertRange(table);
    PlaceControls(table);
    g = GeoOf(table);
  }
  int save = SaveDC(hdc);
  // Scrolled fields can reach up under the bar. The clip keeps them off it, and the RestoreDC
  // below lifts the clip again.
  if (nav) ExcludeClipRect(hdc, 0, 0, g.v->cxClient, nav);
  HBRUSH window = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
  for (int i : Fields(g.p)) {
    // The check box or radio group draws itself in its own window.
    if (ControlField(g, i)) continue;
    RECT b = FieldBox(g, i);
    int thick[2] = {g.bx, g.by};
    TblFrameRect(table, hdc, (HBRUSH)GetStockObject(BLACK_BRUSH), PATCOPY, &b, thick, FALSE);
    RECT inside{b.left + g.bx, b.top + g.by, b.right - g.bx, b.bottom - g.by};
    FillRect(hdc, &inside, window);
    TblPatBlt(hdc, b.right, b.top + g.by, g.bx, b.bottom - b.top, WHITENESS);
    TblPatBlt(hdc, b.left + g.bx, b.bottom, b.right - b.left, g.by, WHITENESS);
  }
  DeleteObject(window);
  RestoreDC(hdc, save);
  MakeControls(table);
  TblInstance* p = TblInst(table);
  bool fetched = false;
  // Fetching can move the context row, which the owner must find unchanged after a paint. It is
  // kept as the owner's row number, not as the internal row, and put back once the cells are
  // drawn.
  int savedContext = p->lpRowStore ? TblRowToFetch(p->lpRowStore, p->nContextRow) : 0;
  if ((p->wFlags1 & F1_Active) && p->lpRowStore) {
    // The fetch can run owner code that deletes the row or moves the focus. The loop then tries
    // the new focus row, at most 8 times, so an owner that keeps moving the focus cannot hold up
    // the paint for good.
    for (int tries = 0; tries < 8; tries++) {
      p = TblInst(table);
      int focus = p->nFocusRow;
      int got = TblFetchRow(table, TblRowToFetch(p->lpRowStore, focus));
      p = TblInst(table);
      // Without a row, fetched stays false: boxes and labels are still drawn, but the cells stay
      // empty.
      if (got == TBL_NoMoreRows) break;
      if (got == TBL_RowDeleted || p->nFocusRow != focus) continue;
      fetched = true;
      break;
    }
  }
  g = GeoOf(table);
  // The numbers come after the fetch, because it can change the focus row and make the row count
  // known.
  if (navShown && g.v->nKind == TBL_ViewForm) PaintNumbers(g, hdc);
  WORD f = 0;
  BYTE* data;
  if (fetched && TblStoreGetRowFlags(g.p->lpRowStore, g.p->nFocusRow, &f) && !(f & ROW_Hidden) &&
      TblLockRowData(g.p->lpRowStore, g.p->nFocusRow, &data)) {
    // The row is kept for the unlock below, so that lock and unlock name the same row even if the
    // mark hook moves the focus.
    int row = g.p->nFocusRow;
    UINT size = TblRowDataSize(g.p->lpRowStore, row);
    if (g.W && navShown) {  // the row-header box in the bar: the owner's mark or a column's cell
      int x = g.v->xRowHdrBox, y = g.v->yRowHdrBox;
      RECT box{x, y, x + g.W, y + g.R};
      if (g.p->wFlags2 & F2_GrayedHeaders)  // up by one border, shrunk by two
        box = RECT{x + g.bx, y, x + g.W - g.bx, y + g.R - 2 * g.by};
      // The owner's mark takes precedence; the column chosen for the header is drawn only when
      // edits are not marked.
      if (g.p->wRowHeaderFlags & TBL_RowHdr_MarkEdits) {
        if (auto hook = TblHook<TBLROWMARKHOOK>(g.p, TBL_HookRowMark))
          hook(table, hdc, (WORD)TblRowToFetch(g.p->lpRowStore, row), f, &box);
      } else if ((g.p->wRowHeaderFlags & TBL_RowHdr_ShowColumn) &&
                 g.p->idRowHeaderColumn != 0xFFFF) {
        int i = TblColumnIndex(g.p, g.p->idRowHeaderColumn);
        if (i >= 0)
          TblDrawCell(table, g.p, i, data, size, box.left, box.top, box.right - box.left, g.R,
                      (g.p->wRowHeaderFlags & TBL_RowHdr_ShareColor) != 0, FALSE);
      }
      g = GeoOf(table);
    }
    int s2 = SaveDC(hdc);
    if (nav) ExcludeClipRect(hdc, 0, 0, g.v->cxClient, nav);
    for (int i : Fields(g.p)) {
      RECT b = FieldBox(g, i);
      const TblColumn& c = TblColumns(g.p)[i];
      TblDrawCell(table, g.p, i, data, size, b.left + g.bx, b.top + g.by, c.wWidth - 2 * g.bx,
                  c.wFieldHeight, TRUE, c.wFieldHeight != g.R);
    }
    RestoreDC(hdc, s2);
    TblUnlockRowData(g.p->lpRowStore, row);
  }
  if (g.p->lpRowStore) TblSetContextRow(table, savedContext, TRUE);
  g = GeoOf(table);
  // Labels: the first title line and ":", ending cw left of the field.
  int s3 = SaveDC(hdc);
  HGDIOBJ oldBrush = SelectObject(hdc, g.p->hbrPattern);
  if (nav) ExcludeClipRect(hdc, 0, 0, g.v->cxClient, nav);
  for (int i : Fields(g.p)) {
    const TblColumn& c = TblColumns(g.p)[i];
    if (ControlField(g, i)) continue;
    LPCSTR t;
    int len = TitleLine(g.p, i, &t);
    char label[256];
    // The cut to 250 leaves room in the 256-byte buffer for the colon. The length is passed on, so
    // no closing zero is needed.
    len = std::min(len, 250);
    memcpy(label, t, len);
    label[len++] = ':';
    RECT b = FieldBox(g, i);
    int w = TextWidth(hdc, label, len);
    // Labels are aligned on the right: with a field at 91, a character width of 7 and a text of
    // 50, the label starts at 34. One that is too long begins at a negative x and loses its
    // beginning.
    int x = b.left - g.cw - w, y = b.top - g.by;
    RECT clip{0, y, b.left - g.cw, y + g.R};
    if (c.dwFlags & COL_Grayed)
      GrayString(hdc, g.p->hbrBlack, nullptr, (LPARAM)label, len, x, y, 0, 0);
    else
      ExtTextOut(hdc, x, y, ETO_CLIPPED, &clip, label, len, nullptr);
  }
  SelectObject(hdc, oldBrush);
  RestoreDC(hdc, s3);
}

// --- the view operations --------------------------------------------------------------------

// The non-client area follows a style change of the border or the scroll bars.
void Reframe(HWND table) {
  SetWindowPos(table, 0, 0, 0, 0, 0,
               SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Undoes what the form view did to the window before another view takes over: the border, the
// buttons and the field controls. The bitmaps stay with the form data until TblFormViewDestroy.
BOOL OpLeave(HWND table) {
  Geo g = GeoOf(table);
  if (!g.v) return TRUE;
  if (g.v->nKind == TBL_ViewField) {
    SetWindowLong(table, GWL_STYLE, GetWindowLong(table, GWL_STYLE) | WS_BORDER);
    Reframe(table);
  }
  for (HWND& b : g.v->hwndButtons) {
    if (b && IsWindow(b)) DestroyWindow(b);
    // The handles are cleared so that TblFormViewDestroy does not try to destroy them a second
    // time.
    b = 0;
  }
  for (int i = 0; i < g.p->nColumns; i++) TblDestroyButtonControl(table, i);
  return TRUE;
}

// The form shows a single row, so a range of rows matters only if it contains the focus row. Mode
// 3 lays out the fields, mode 1 repaints the whole row, and other modes repaint just the header
// box.
int OpInvalidateRows(HWND table, int first, int last, int mode, BOOL) {
  Geo g = GeoOf(table);
  if (!g.v) return 0;
  if (mode == 3) {  // the fields laid out again; while the view places them, from the start
    FieldHeights(g);
    // Dropping the places makes the next paint stack the fields afresh. A field move ends
    // F3_AutoLayout, and from then on the places are kept.
    if (g.p->wFlags3 & F3_AutoLayout)
      for (int i : Fields(g.p)) TblColumns(g.p)[i].dwFlags &= ~COL_Placed;
    HorzRange(table);
    VertRange(table);
    PlaceControls(table);
    g = GeoOf(table);
    InvalidateFieldArea(table, g);
    return 0;
  }
  int focus = g.p->nFocusRow;
  // The result 1 says that none of the rows asked for is on the screen.
  if (focus < first || focus > last) return 1;
  if (mode == 1) {
    for (int i : Fields(g.p)) {
      RECT b = FieldBox(g, i);
      // Starts at x 0 so that the label is repainted with its field.
      Invalidate(table, 0, b.top - g.by, b.right + g.bx, b.bottom + g.by);
    }
    InvalidateRect(table, &g.v->rcNumber, TRUE);
  }
  if (g.W)
    Invalidate(table, g.v->xRowHdrBox, g.v->yRowHdrBox, g.v->xRowHdrBox + g.W,
               g.v->yRowHdrBox + g.R);
  return 0;
}

// The rectangle is where an editor's text goes, inside the frame. The result tells whether a part
// of it shows below the bar; the rectangle and style are filled in even when it is out of view.
BOOL OpCellRect(HWND table, int, int column, RECT* rc, LONG* style) {
  Geo g = GeoOf(table);
  int i = g.p ? TblColumnIndex(g.p, column) : -1;
  if (!g.v || i < 0 || !Visible(TblColumns(g.p)[i])) return FALSE;
  const TblColumn& c = TblColumns(g.p)[i];
  RECT b = FieldBox(g, i);
  int lines = std::max(1, c.wFieldHeight / std::max(g.R, 1));
  *rc = RECT{b.left + g.bx, b.top + g.by + 2 * g.bx, b.right - g.bx,
             b.top + g.by + 2 * g.bx + lines * g.p->wFontHeight};
  // A multi-line field uses the height of its box rather than whole text lines: a height of 80
  // with borders of 1 gives 80 - 4 - 1 = 75.
  if (c.dwFlags & COL_MultiLine) {
    rc->bottom = rc->top + c.wFieldHeight - 4 * g.bx - g.by;
    *style = ES_AUTOVSCROLL;
  } else {
    *style = lines >= 2 ? ES_AUTOVSCROLL : ES_AUTOHSCROLL;
  }
  return rc->right > 0 && rc->left < g.v->cxClient && rc->bottom > g.v->cyNav &&
         rc->top < g.v->cyClient;
}

void OpUpdate(HWND table, int code, int w1, int, int, int) {
  Geo g = GeoOf(table);
  if (!g.v) return;
  switch (code) {
    case 2:
      if (w1 == -1) {
        InvalidateNav(table, g);
      } else {
        // If the label column keeps its width, repainting this one label is enough. Otherwise the
        // stacked fields move, and the whole area is invalidated.
        int old = g.v->cxLabel;
        g.v->cxLabel = (WORD)LabelWidth(table, g);
        if (old == g.v->cxLabel) {
          int i = TblColumnIndex(g.p, w1);
          if (i >= 0) {
            RECT b = FieldBox(g, i);
            Invalidate(table, 3 * g.cw, b.top - g.by, b.left, b.top - g.by + g.R);
          }
        } else {
          InvalidateFieldArea(table, g);
        }
      }
      break;
    case 3:
    case 7:
      Layout(table);
      InvalidateNav(table, GeoOf(table));
      break;
    case 4:
      // A new width can change how many lines a text needs, so the heights are computed before the
      // vertical range that adds them up.
      HorzRange(table);
      FieldHeights(GeoOf(table));
      VertRange(table);
      InvalidateFieldArea(table, GeoOf(table));
      break;
    case 8:
      InvalidateFieldArea(table, g);
      break;
    case 9:
      g.v->cxLabel = (WORD)LabelWidth(table, g);
      FieldHeights(g);
      HorzRange(table);
      VertRange(table);
      InvalidateFieldArea(table, GeoOf(table));
      break;
    case 11:
      EnableButtons(table);
      // While the count is open no number stands in the box for the main rows, so there is nothing
      // to repaint.
      if (!(g.p->nFocusRow >= 0 && (g.p->wFlags2 & F2_CountOpen)))
        InvalidateRect(table, &g.v->rcCount, TRUE);
      break;
    case 12:
      EnableButtons(table);
      OpInvalidateRows(table, g.p->nFocusRow, g.p->nFocusRow, 1, TRUE);
      InvalidateRect(table, &g.v->rcCount, TRUE);
      // The word "of:" appears or goes away with the count, so its strip is repainted together
      // with the count box.
      Invalidate(table, g.v->xOf, 0, g.v->xOf + g.v->cxOf, g.v->cyNav);
      break;
    case 13:
      // With the focus on a split row the bar shows the split pane's count, which this change does
      // not concern.
      if (g.p->nFocusRow >= 0) {
        Invalidate(table, g.v->xOf, 0, g.v->xOf + g.v->cxOf, g.v->cyNav);
        InvalidateRect(table, &g.v->rcCount, TRUE);
        EnableButtons(table);
      }
      break;
    case 14:
      Layout(table);
      TblButtonControlFont(table);
      HorzRange(table);
      VertRange(table);
      PlaceControls(table);
      break;
    default:
      break;
  }
}

// Resets positions, offsets and scroll bars without repainting or moving the control frames.
LRESULT OpResetScroll(HWND table) {
  Geo g = GeoOf(table);
  if (!g.v) return 0;
  g.v->nVertPos = g.v->nVertOffset = g.v->nHorzPos = g.v->nHorzOffset = 0;
  LONG st = GetWindowLong(table, GWL_STYLE);
  if (st & WS_VSCROLL) SetScrollPos(table, SB_VERT, 0, TRUE);
  if (st & WS_HSCROLL) SetScrollPos(table, SB_HORZ, 0, TRUE);
  EnableButtons(table);
  return 0;
}

LRESULT OpFlagsChanged(HWND table, WORD mask, BOOL) {
  Geo g = GeoOf(table);
  if (g.v && (mask & TBL_Flag_GrayedHeaders)) InvalidateRect(table, nullptr, TRUE);
  return 0;
}

int OpFirstColumn(HWND table) {
  Geo g = GeoOf(table);
  return g.v ? g.v->nHorzPos : 0;
}

void OpMetrics(HWND table, WORD* rec) {
  Geo g = GeoOf(table);
  if (!g.v) return;
  rec[0] = g.v->cyNav;
  rec[8] = rec[9] = rec[10] = 0;
}

// The origin is the scroll offset in pixels and is the same for both panes. Comparing it before
// and after a scroll gives the distance moved. Without form data the outputs stay untouched.
void OpOrigin(HWND table, int, int* x, int* y) {
  Geo g = GeoOf(table);
  if (g.v) *x = g.v->nHorzOffset, *y = g.v->nVertOffset;
}

BOOL OpSplit(HWND table, int) {
  Geo g = GeoOf(table);
  if (g.v && g.v->hwndButtons[4])
    ShowWindow(g.v->hwndButtons[4], (g.p->wFlags1 & F1_Split) ? SW_SHOWNA : SW_HIDE);
  return TRUE;
}

// The form holds one row at a time, whatever the pane or window size.
int OpPaneRows(HWND, int) { return 1; }

BOOL OpCreateEditorClip(HWND table, int, HWND* clip, RECT* rc) {
  Geo g = GeoOf(table);
  *clip = 0;
  // Without a bar there is nothing an editor could cover. TRUE with an empty clip means that the
  // editor needs none.
  if (!g.v || !g.v->cyNav) return TRUE;
  return TblMakeFieldClip(table, 1024, clip, rc);
}

LRESULT OpColumnFlagsChanged(HWND table, int column, DWORD mask, BOOL, DWORD old) {
  Geo g = GeoOf(table);
  int i = g.v ? TblColumnIndex(g.p, column) : -1;
  if (i < 0) return 0;
  // Keeps the bits that really changed and that the caller asked about: old 5, now 7 and mask 6
  // leave 2.
  DWORD now = TblColumns(g.p)[i].dwFlags, changed = (now ^ old) & mask;
  if (changed & (COL_Visible | COL_RightJustify | COL_CenterJustify | COL_IndicateOverflow |
                 COL_InvisibleText)) {
    if (changed & COL_Visible) g.v->cxLabel = (WORD)LabelWidth(table, g);
    FieldHeights(g);
    HorzRange(table);
    VertRange(table);
    InvalidateFieldArea(table, GeoOf(table));
  } else if (changed & COL_Grayed) {
    RECT b = FieldBox(g, i);
    Invalidate(table, 0, b.top - g.by, b.left, b.top - g.by + g.R);
  } else if (changed & COL_Selected) {
    HDC hdc = GetDC(table);
    RECT b = FieldBox(g, i);
    // Inverting twice restores the pixels. The rectangle must therefore stay the same as in
    // OpDrawColumnSelection, or a selection drawn by a paint would not be removed completely here.
    PatBlt(hdc, b.left, b.top - 1, b.right - b.left - 1, b.bottom - b.top + 1, DSTINVERT);
    ReleaseDC(table, hdc);
  }
  return 0;
}

BOOL OpDrawColumnSelection(HWND table, HDC hdc) {
  Geo g = GeoOf(table);
  if (!g.v) return FALSE;
  for (int i : Fields(g.p)) {
    if (!(TblColumns(g.p)[i].dwFlags & COL_Selected)) continue;
    RECT b = FieldBox(g, i);
    PatBlt(hdc, b.left, b.top - 1, b.right - b.left - 1, b.bottom - b.top + 1, DSTINVERT);
  }
  return TRUE;
}

BOOL OpQuery(HWND, int) { return FALSE; }
int OpDataTop(HWND table) {
  Geo g = GeoOf(table);
  return g.v ? g.v->cyNav : 0;
}

// The scroller: code as in the list view (50/51 move by the position given), unit R or cw.
BOOL Scroll(HWND table, BOOL vertical, int code, int pos) {
  // Moves the view along one axis and returns TRUE only if the position changed. The order is
  // fixed: flush old paint, shift the pixels, store the new offsets, then move the editor and the
  // controls by those offsets.
  Geo g = GeoOf(table);
  if (!g.v) return FALSE;
  int bar = vertical ? SB_VERT : SB_HORZ;
  if (!(GetWindowLong(table, GWL_STYLE) & (vertical ? WS_VSCROLL : WS_HSCROLL))) return FALSE;
  int lo = 0, hi = 0;
  GetScrollRange(table, bar, &lo, &hi);
  // This range is the mark VertRange sets when all fields fit but the bar stays shown.
  if (hi == 0x7FFF) return FALSE;
  int unit = vertical ? g.R : g.cw;
  int page = vertical ? (g.v->cyClient - g.v->cyNav) / std::max(g.R, 1)
                      : g.v->cxClient / std::max(g.cw, 1);
  int cur = vertical ? g.v->nVertPos : g.v->nHorzPos, d = 0;
  switch (code) {
    case SB_LINEUP: d = -1; break;
    case SB_LINEDOWN: d = 1; break;
    case SB_PAGEUP: d = -page; break;
    case SB_PAGEDOWN: d = page; break;
    // The position given is absolute here, while 50 and 51 move by a relative amount.
    case SB_THUMBPOSITION: d = pos - cur; break;
    // Larger than needed on purpose: the clamp below cuts it to the end of the range.
    case SB_TOP: d = -30000; break;
    case SB_BOTTOM: d = 30000; break;
    case 50: d = -pos; break;
    case 51: d = pos; break;
    default: return FALSE;
  }
  int to = std::clamp(cur + d, lo, std::max(lo, hi));
  if (to == cur) return FALSE;
  // Invalid areas must be painted with the old offset before the pixels move. During a paint, a
  // fetch or the creation of the view, an update here would start a paint within that work.
  if (!g.p->hdcPaint && !(g.p->wFlags2 & F2_Fetching) && !(g.v->wFlags & FV_Creating))
    UpdateWindow(table);
  SetScrollPos(table, bar, to, TRUE);
  // The content moves against the position: from 2 to 5 with rows of 20 the amount is -60, so the
  // fields go up.
  int amount = -(to - cur) * unit;
  int pair[2] = {vertical ? 0 : amount, vertical ? amount : 0};
  RECT area{0, g.v->cyNav, g.v->cxClient, g.v->cyClient};
  BOOL scroll = TRUE;
  // The hook gets the amounts and the area by pointer and can change both. With FALSE it stops the
  // ScrollWindow call, but the new position is stored all the same.
  if (auto hook = TblHook<TBLSCROLLHOOK>(g.p, TBL_HookScroll)) scroll = hook(table, pair, &area);
  g = GeoOf(table);
  if (g.p->hdcPaint || (g.v->wFlags & FV_Creating))
    InvalidateRect(table, &area, TRUE);
  else if (scroll)
    ScrollWindow(table, pair[0], pair[1], &area, &area);
  if (vertical)
    g.v->nVertPos = (WORD)to, g.v->nVertOffset = (WORD)(to * g.R);
  else
    g.v->nHorzPos = (WORD)to, g.v->nHorzOffset = (WORD)(to * g.cw);
  // ScrollWindow does not move child windows when it is given a rectangle. The editor and the
  // frames are therefore placed by hand, after the offsets are stored.
  TblPlaceEditor(table);
  PlaceControls(table);
  if (!TblInst(table)->hdcPaint) UpdateWindow(table);
  return TRUE;
}

BOOL OpScrollIntoView(HWND table, int row, HWND column, LONG mode) {
  Geo g = GeoOf(table);
  if (!g.v) return FALSE;
  // The high word selects the job: 2 moves the focus to the row, 1 follows the caret of the open
  // editor, and 3 brings a column's field into view.
  int kind = HIWORD(mode);
  if (kind == 2) {
    if (!TblInRange(g.p, row)) return FALSE;
    // The notification goes out only if the focus really moved; a refusal by the owner sends none.
    if (row != g.p->nFocusRow && TblFocusRowMessage(table, TblRowToFetch(g.p->lpRowStore, row)))
      TblNotify(table, 0, TBN_RowSelected);
    return TRUE;
  }
  if (kind == 1 && g.p->hwndEditor) {
    POINT caret{};
    GetCaretPos(&caret);
    MapWindowPoints(g.p->hwndEditor, table, &caret, 1);
    if (caret.x >= 0 && caret.x <= g.v->cxClient) return TRUE;
    RECT er;
    GetWindowRect(g.p->hwndEditor, &er);
    // An editor wider than the window cannot be shown whole, so the view follows the caret, by at
    // least 4 characters. A caret at 340 in a client of 300 with characters of 8 moves it by 40 /
    // 8 + 1 = 6.
    if (g.v->cxClient < er.right - er.left) {
      int d = std::abs(caret.x < 0 ? caret.x : caret.x - g.v->cxClient) / std::max(g.cw, 1);
      return Scroll(table, FALSE, caret.x < 0 ? 50 : 51, std::max(d + 1, 4));
    }
    if (TblInst(table)->idFocusColumn) {
      int id = TblInst(table)->idFocusColumn;
      column = TblColumns(g.p)[TblColumnIndex(g.p, id)].hwnd;
    }
    // An editor that fits goes on as kind 3, which brings the focus column's field into view.
    kind = 3;
  }
  if (kind == 3 && column) {
    int id = GetDlgCtrlID(column), i = TblColumnIndex(g.p, id);
    if (i < 0) return FALSE;
    POINT pt = FieldXY(g, i);
    RECT b = FieldBox(g, i);
    // The field's left edge goes to the left of the window: a field at 400 with characters of 8
    // asks for position 50, which Scroll cuts to the range.
    if (b.left < 0 || b.right > g.v->cxClient)
      Scroll(table, FALSE, SB_THUMBPOSITION, pt.x / std::max(g.cw, 1));
    g = GeoOf(table);
    b = FieldBox(g, i);
    // The target leaves the label row visible: a field at 249 with a border of 1, a bar of 30 and
    // rows of 20 gives 218 / 20 = 10, so the box ends up at 49, just under its label.
    if (b.top - g.by < g.v->cyNav || b.bottom > g.v->cyClient)
      Scroll(table, TRUE, SB_THUMBPOSITION,
             std::max(0, (pt.y - g.by - g.v->cyNav) / std::max(g.R, 1)));
  }
  return TRUE;
}

// The navigation keys: the target row within the focus row's pane.
void KeyDown(HWND table, WPARAM vk) {
  // Also serves the four row buttons, which OpMessage turns into Home, Up, Down and End. Targets
  // are positions in display order, not row numbers, since split rows are negative.
  TblInstance* p = TblInst(table);
  BOOL ctrl = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0;
  int first, last, mode = TBL_AutoScroll;
  PaneRange(p, &first, &last);
  switch (vk) {
    case VK_INSERT:
    case VK_TAB: {
      if (ctrl || shift || (vk == VK_INSERT && (p->wFlags1 & F1_NoInsertEdit))) return;
      // Opens the first editable column of the focus row; 0 means that there is none. The id less
      // TBL_ColumnIdBase is the column's index.
      int column = TblFirstEditableColumn(table);
      BOOL refused;
      if (column)
        TblSetFocusCell(table, p->nFocusRow, TblColumns(p)[column - TBL_ColumnIdBase].hwnd, -1, -1,
                        FALSE, &refused);
      return;
    }
    case VK_PRIOR:
    case VK_NEXT:
      Scroll(table, TRUE, vk == VK_PRIOR ? SB_PAGEUP : SB_PAGEDOWN, 0);
      return;
    case VK_LEFT:
    case VK_RIGHT:
      Scroll(table, FALSE, vk == VK_LEFT ? SB_PAGEUP : SB_PAGEDOWN, 0);
      return;
    default:
      break;
  }
  int focusPos = Pos(p, p->nFocusRow), target;
  bool split = p->nFocusRow < 0;
  switch (vk) {
    case VK_END:
      // The last row can be known only after the remaining rows are fetched. The fetch can run
      // owner code, so the instance and the pane's bounds are read again.
      if (!split && (p->wFlags2 & F2_CountOpen)) {
        HCURSOR old = (p->wFlags2 & F2_ShowWaitCursor) ? SetCursor(LoadCursor(0, IDC_WAIT)) : 0;
        TblGetLastRow(table);
        if (old) SetCursor(old);
        p = TblInst(table);
        PaneRange(p, &first, &last);
      }
      target = last >= first ? Pos(p, last) : focusPos;
      mode = TBL_ScrollBottom;
      break;
    case VK_HOME:
      target = Pos(p, first);
      mode = TBL_ScrollTop;
      break;
    case VK_UP:
    case VK_DOWN:
      target = focusPos + (vk == VK_UP ? -1 : 1);
      // Going down past the last row known fetches just as far as needed. If no row comes, the
      // clamp below leaves the target on the old last row.
      if (vk == VK_DOWN && !split && (p->wFlags2 & F2_CountOpen) && target > Pos(p, last)) {
        TblFetchUpTo(table, TblPosToRow(p->lpRowStore, target));
        p = TblInst(table);
        PaneRange(p, &first, &last);
      }
      break;
    default:
      return;
  }
  if (last < first) return;
  // Up on the first row and Down on the last one thus stay where they are.
  target = std::clamp(target, Pos(p, first), Pos(p, last));
  int oldFocus = p->nFocusRow;
  HCURSOR old = 0;
  // A step to the next row is quick enough without the wait cursor; longer jumps may have to
  // fetch.
  if (std::abs(target - focusPos) > 1 && (p->wFlags2 & F2_ShowWaitCursor))
    old = SetCursor(LoadCursor(0, IDC_WAIT));
  // A position that TblSelectRow does not accept hands on to the one before it, until one is
  // accepted or the pane's first row has been tried.
  for (int t = target; t >= Pos(p, first); t--) {
    p = TblInst(table);
    if (TblSelectRow(table, TblPosToRow(p->lpRowStore, t), mode, ctrl, shift, FALSE)) break;
  }
  if (old) SetCursor(old);
  p = TblInst(table);
  if (p->nFocusRow != oldFocus) TblNotify(table, 0, TBN_RowSelected);
  EnableButtons(table);
}

// The field under a point, -1 for none.
int FieldAt(const Geo& g, int x, int y) {
  // Fields scrolled up under the bar cannot be hit through it.
  if (y < g.v->cyNav) return -1;
  for (int i : Fields(g.p)) {
    RECT b = FieldBox(g, i);
    POINT pt{x, y};
    if (PtInRect(&b, pt)) return i;
  }
  return -1;
}

// --- sizing a field -------------------------------------------------------------------------

// A field's width being sized: a focus rectangle from the field's left to the line. Static: the
// capture keeps it to one table at a time.
struct FieldSize {
  HWND table;  // 0 when none
  HDC dc;
  int index;
  int lineX, grab, top, bottom, left, lower;
  bool shown;
};
// The table member is the switch: while it is set, OpMessage sends that table's messages to
// SizeMessage first.
FieldSize g_size;

// The field whose right edge lies within 3 pixels of the point (controls are not sized).
int SizingEdgeAt(const Geo& g, int x, int y) {
  // Fields are tested in display order and the first match wins. With an edge at 200, points from
  // 197 to 203 count.
  if (!(g.p->wFlags1 & F1_SizableCols) || y < g.v->cyNav) return -1;
  for (int i : Fields(g.p)) {
    if (ControlField(g, i)) continue;
    RECT b = FieldBox(g, i);
    if (y >= b.top - g.by && y < b.bottom + g.by && std::abs(x - b.right) <= 3) return i;
  }
  return -1;
}

// DrawFocusRect works by inversion, so a second call with the same rectangle erases the first. The
// line must not move while the rectangle is shown.
void SizeFeedback() {
  RECT r{g_size.left, g_size.top, g_size.lineX, g_size.bottom};
  DrawFocusRect(g_size.dc, &r);
  g_size.shown = !g_size.shown;
}

bool BeginFieldSize(HWND table, int index, int x) {
  // Ending the edit can run owner code and take time. If the owner refuses or the button is up by
  // then, no sizing starts, as its release would be missed.
  if (!TblEndEdit(table) || GetKeyState(VK_LBUTTON) >= 0) return false;
  Geo g = GeoOf(table);
  RECT b = FieldBox(g, index);
  // grab holds the distance from the edge to the press: pressing at 202 beside an edge at 200
  // gives 2, so the line does not jump on the first move. The lower limit keeps the field at least
  // four characters wide.
  g_size = FieldSize{table, GetDC(table), index, b.right, x - b.right, b.top - 2 * g.by, b.bottom,
                     (int)b.left, (int)b.left + 4 * g.cw, false};
  SetCapture(table);
  SizeFeedback();
  return true;
}

// While a field is sized: the line follows the mouse; the release sets the column's width.
bool SizeMessage(HWND table, UINT msg, LPARAM lParam) {
  int x = (short)LOWORD(lParam);
  switch (msg) {
    case WM_MOUSEMOVE:
      if (g_size.shown) SizeFeedback();
      // The old rectangle was erased just above, so the line may move now. With the capture the
      // mouse can be left of the window, and the limit holds there too.
      g_size.lineX = std::max(g_size.lower, x - g_size.grab);
      SizeFeedback();
      return true;
    case WM_LBUTTONUP:
    case WM_CANCELMODE: {
      if (g_size.shown) SizeFeedback();
      ReleaseDC(table, g_size.dc);
      // Cleared before the capture is released, so that messages caused by the release no longer
      // come here.
      g_size.table = 0;
      if (GetCapture() == table) ReleaseCapture();
      // A cancelled sizing removes the feedback and leaves the width as it was.
      if (msg == WM_CANCELMODE) return true;
      Geo g = GeoOf(table);
      TblColumn& c = TblColumns(g.p)[g_size.index];
      // Line and place are brought to form coordinates first: an offset of 16, a line at 250 and a
      // field at 96 give a width of 16 + 250 - 96 + 1 = 171.
      int width = g.v->nHorzOffset + g_size.lineX - FieldXY(g, g_size.index).x + 1;
      HWND column = c.hwnd;
      TblSetColumnWidth(table, GetDlgCtrlID(column), width);
      UpdateWindow(table);
      return true;
    }
    case WM_SETCURSOR:
      SetCursor(TblInst(table)->hcurSize);
      return true;
    default:
      return false;
  }
}

// --- moving a field -------------------------------------------------------------------------

enum : UINT { kHoldTimer = 0xF123 };

// The press held back while the hold timer runs, and the field being moved. Static: only one
// table holds the mouse at a time.
struct FieldMove {
  // The table whose press is held back and the column pressed. The window handle is kept rather
  // than the index, as columns can change before the timer fires.
  HWND pending, pendingColumn;
  POINT press;
  // Set while Replay sends the held press again, so that FieldMoveMessage lets it through instead
  // of holding it once more.
  HWND replaying;
  HWND table;  // the table whose field moves, 0 when none
  int index;
  HDC dc;
  HGDIOBJ oldFont;
  RECT field, label;
  POINT labelOffset;  // from the label's corner to the field's corner
  bool hasLabel, shown, dropAllowed;
};
FieldMove g_move;

// 43 gives 40 and 44 gives 48.
int Snap(int v) { return (v + 4) & ~7; }  // the nearest multiple of 8

// The label's rectangle of a field: the title's first line and ":", ending cw left of it.
RECT LabelRect(HWND table, const Geo& g, int index) {
  RECT b = FieldBox(g, index);
  HDC hdc = GetDC(table);
  HGDIOBJ old = g.p->hFont ? SelectObject(hdc, g.p->hFont) : 0;
  LPCSTR t;
  int len = TitleLine(g.p, index, &t);
  int w = TextWidth(hdc, t, len) + TextWidth(hdc, ":");
  if (old) SelectObject(hdc, old);
  ReleaseDC(table, hdc);
  int top = b.top - g.p->wExtLeading + g.by;
  return RECT{b.left - g.cw - w, top, b.left - g.cw, top + g.p->wFontHeight};
}

int LabelAt(const Geo& g, int x, int y) {
  for (int i : Fields(g.p)) {
    const TblColumn& c = TblColumns(g.p)[i];
    // A field without a place is still stacked by the view, and a control has no painted label, so
    // neither can be picked up here.
    if (!Placed(c) || c.hwndButton) continue;
    RECT b = FieldBox(g, i), l{0, b.top - g.by, b.left, b.top - g.by + g.R};
    POINT pt{x, y};
    if (y >= g.v->cyNav && PtInRect(&l, pt)) return i;
  }
  return -1;
}

// Draws by inversion: calling it again with the same rectangles erases them, and shown tells which
// of the two is due.
void MoveFeedback() {
  DrawFocusRect(g_move.dc, &g_move.field);
  if (g_move.hasLabel) DrawFocusRect(g_move.dc, &g_move.label);
  g_move.shown = !g_move.shown;
}

// Clears the pending table and column but not the press point. Callers that need the column must
// copy it first.
void EndHold() {
  if (g_move.pending) KillTimer(g_move.pending, kHoldTimer);
  g_move.pending = g_move.pendingColumn = 0;
}

void Replay(HWND table, POINT pt) {
  g_move.replaying = table;
  // SendMessage returns after the press has been handled, so the mark covers just this one
  // message.
  SendMessage(table, WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(pt.x, pt.y));
  g_move.replaying = 0;
}

bool Within(POINT a, POINT b) {
  return std::abs(a.x - b.x) <= 2 * GetSystemMetrics(SM_CXBORDER) &&
         std::abs(a.y - b.y) <= 2 * GetSystemMetrics(SM_CYBORDER);
}

void BeginFieldMove(HWND table, int index) {
  // The hold timer may fire after the button is up; without a button down there would be no
  // release to end the move.
  if (GetKeyState(VK_LBUTTON) >= 0 && GetKeyState(VK_RBUTTON) >= 0) return;
  Geo g = GeoOf(table);
  SetCapture(table);
  g_move.table = table, g_move.index = index;
  g_move.dc = GetDC(table);
  g_move.oldFont = g.p->hFont ? SelectObject(g_move.dc, g.p->hFont) : 0;
  RECT b = FieldBox(g, index);
  g_move.field = RECT{b.left, b.top - 2 * g.by, b.right, b.bottom};
  g_move.hasLabel = !TblColumns(g.p)[index].hwndButton;
  g_move.label = g_move.hasLabel ? LabelRect(table, g, index) : g_move.field;
  // With this distance the field follows the label, whose corner is what the mouse carries. It is
  // zero for a control.
  g_move.labelOffset = POINT{g_move.field.left - g_move.label.left,
                             g_move.field.top - g_move.label.top};
  g_move.shown = false, g_move.dropAllowed = true;
  SetCursor(g.p->hcurDrag);
  MoveFeedback();
  POINT corner{g_move.label.left, g_move.label.top};
  ClientToScreen(table, &corner);
  // The pointer goes to the label's corner, because TrackFieldMove puts that corner at the mouse.
  // Without this the label would jump on the first move.
  SetCursorPos(corner.x, corner.y);
}

// Ends a move after a drop as well as after a cancel. The feedback is erased and the font put back
// before the DC is released.
void EndFieldMove(HWND table) {
  if (g_move.table != table) return;
  g_move.table = 0;
  if (GetCapture() == table) ReleaseCapture();
  if (g_move.shown) MoveFeedback();
  if (g_move.oldFont) SelectObject(g_move.dc, g_move.oldFont);
  ReleaseDC(table, g_move.dc);
  g_move.dc = 0;
  // Once a field has been picked up, a new layout no longer drops the stored places, even if the
  // move was cancelled.
  if (TblInstance* p = TblInst(table)) p->wFlags3 &= (WORD)~F3_AutoLayout;
}

// The feedback follows the mouse over the table below the bar; elsewhere the drop is refused.
void TrackFieldMove(HWND table, int x, int y) {
  Geo g = GeoOf(table);
  POINT screen{x, y};
  ClientToScreen(table, &screen);
  HWND over = WindowFromPoint(screen);
  bool inside = over == table && y >= g.v->cyNav;
  bool child = over && over != table && IsChild(table, over);
  // Over a child window, such as a control's frame, the feedback and the last answer about
  // dropping stay as they are.
  if (child) return;
  g_move.dropAllowed = inside;
  SetCursor(inside ? g.p->hcurDrag : g.p->hcurNo);
  if (!inside) return;
  // The old rectangles are erased before they change, as the inversion needs the same coordinates.
  if (g_move.shown) MoveFeedback();
  int w = g_move.label.right - g_move.label.left, h = g_move.label.bottom - g_move.label.top;
  int fw = g_move.field.right - g_move.field.left, fh = g_move.field.bottom - g_move.field.top;
  g_move.label = RECT{x, y, x + w, y + h};
  int fx = x + g_move.labelOffset.x, fy = y + g_move.labelOffset.y;
  g_move.field = RECT{fx, fy, fx + fw, fy + fh};
  MoveFeedback();
}

void DropField(HWND table, int x, int y) {
  // Brings the feedback and the drop permission up to the point of release first.
  TrackFieldMove(table, x, y);
  if (!g_move.dropAllowed) {
    EndFieldMove(table);
    return;
  }
  Geo g = GeoOf(table);
  int index = g_move.index;
  // Scrolled coordinates become form coordinates on the 8-pixel grid: a release at x 100 with a
  // label distance of 57 and no scrolling gives 157, which snaps to 160.
  int nx = Snap(g.v->nHorzOffset + g_move.labelOffset.x + x);
  // The feedback rectangle starts two borders above the field, and they are added back here.
  int ny = Snap(y + 2 * g.by + g.v->nVertOffset + g_move.labelOffset.y);
  // A control takes its place from the rectangle last drawn. That one can differ from the release
  // point when the mouse is over a child window.
  if (!g_move.hasLabel) nx = Snap(g_move.field.left + g.v->nHorzOffset),
                        ny = Snap(g_move.field.top + 2 * g.by + g.v->nVertOffset);
  TblColumn& c = TblColumns(g.p)[index];
  c.xField = (WORD)std::max(0, nx), c.yField = (WORD)std::max(0, ny);
  c.dwFlags |= COL_Placed;
  HWND column = c.hwnd;
  EndFieldMove(table);
  TblNotify(table, column, TBN_ColumnWidth);
  // The notification can run owner code, so the Geo is taken again before the editor and the
  // controls are placed.
  g = GeoOf(table);
  if (g.p && g.p->hwndEditor && g.p->idFocusColumn == TBL_ColumnIdBase + index)
    TblPlaceEditor(table);
  PlaceControls(table);
  InvalidateRect(table, nullptr, TRUE);
  HorzRange(table);
  VertRange(table);
}

void HoldTimer(HWND table, UINT, UINT, DWORD) {
  // Copied before EndHold, which clears the column.
  POINT press = g_move.press;
  HWND column = g_move.pendingColumn;
  EndHold();
  if (GetKeyState(VK_LBUTTON) >= 0) return;
  POINT now;
  GetCursorPos(&now);
  ScreenToClient(table, &now);
  Geo g = GeoOf(table);
  int index = g.v && column ? TblColumnIndex(g.p, GetDlgCtrlID(column)) : -1;
  // A mouse that stayed near the press for the whole time picks the field up; one that has
  // wandered off gives an ordinary press.
  if (Within(now, press) && index >= 0)
    BeginFieldMove(table, index);
  else
    Replay(table, press);
}

// The field-move handler: TRUE when it took the message.
bool FieldMoveMessage(HWND table, const Geo& g, UINT msg, WPARAM, LPARAM lParam) {
  POINT pt{(short)LOWORD(lParam), (short)HIWORD(lParam)};
  switch (msg) {
    case WM_LBUTTONDOWN: {
      // A replayed press and a press on a sizing edge are not for moving, so they go on to the
      // normal handling.
      if (g_move.replaying == table || SizingEdgeAt(g, pt.x, pt.y) >= 0) return false;
      int label = LabelAt(g, pt.x, pt.y);
      // A label has no other use for a click, so its move starts at once, without the timer.
      if (label >= 0) {
        g_move.press = pt;
        BeginFieldMove(table, label);
        return true;
      }
      int field = FieldAt(g, pt.x, pt.y);
      if (field < 0) {
        KillTimer(table, kHoldTimer);
        return false;
      }
      // Inside a field a press can mean editing or moving. It is held for the double-click time
      // and decided by the timer, by mouse movement or by the release.
      SetTimer(table, kHoldTimer, GetDoubleClickTime(), HoldTimer);
      g_move.pending = table, g_move.pendingColumn = TblColumns(g.p)[field].hwnd, g_move.press = pt;
      return true;
    }
    case WM_MOUSEMOVE:
      // Moving before the timer fires means ordinary use of the field, such as selecting text, so
      // the press is passed on late.
      if (g_move.pending == table && !Within(pt, g_move.press)) {
        POINT press = g_move.press;
        EndHold();
        if (GetKeyState(VK_LBUTTON) < 0) Replay(table, press);
      }
      return false;
    case WM_LBUTTONUP:
      if (g_move.pending == table) {
        POINT press = g_move.press;
        EndHold();
        // A short click: the press is sent first, and the result false then lets the release
        // follow it in the right order.
        Replay(table, press);
      }
      return false;
    case WM_DESTROY:
      // Without this the timer could fire for a window that no longer exists.
      if (g_move.pending == table) EndHold();
      return false;
    default:
      return false;
  }
}

// While a field moves: the tracking messages.
bool TrackMessage(HWND table, UINT msg, WPARAM wParam, LPARAM lParam) {
  int x = (short)LOWORD(lParam), y = (short)HIWORD(lParam);
  switch (msg) {
    case WM_MOUSEMOVE:
      TrackFieldMove(table, x, y);
      return true;
    // The release of whichever button drops the field, because a move can begin with the left or
    // the right one down.
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      DropField(table, x, y);
      return true;
    case WM_CANCELMODE:
      EndFieldMove(table);
      return true;
    case WM_PARENTNOTIFY:
      // The column being moved is going away, so the move ends before its index could mean another
      // column.
      if (LOWORD(wParam) == WM_DESTROY && g_move.index >= 0 &&
          (HWND)LOWORD(lParam) == TblColumns(TblInst(table))[g_move.index].hwnd)
        EndFieldMove(table);
      return false;
    default:
      return false;
  }
}

// Messages pass through layers: a move or sizing in progress first, then the start of a new one,
// then the messages handled in both states, and last those of an active table. FALSE leaves a
// message to further handling.
BOOL OpMessage(LRESULT* result, HWND table, UINT msg, WPARAM wParam, LPARAM lParam) {
  Geo g = GeoOf(table);
  if (!g.v) return FALSE;
  *result = 0;
  BOOL active = (g.p->wFlags1 & F1_Active) != 0;
  if (g_move.table == table && TrackMessage(table, msg, wParam, lParam)) return TRUE;
  if (g_size.table == table && SizeMessage(table, msg, lParam)) {
    *result = msg == WM_SETCURSOR;
    return TRUE;
  }
  // The edge is tested before the move handler, which would otherwise take a press just inside the
  // field's right border.
  if (active && msg == WM_LBUTTONDOWN) {
    int x = (short)LOWORD(lParam), y = (short)HIWORD(lParam), i = SizingEdgeAt(g, x, y);
    if (i >= 0) {
      BeginFieldSize(table, i, x);
      return TRUE;
    }
  }
  if (active && (g.p->wFlags2 & F2_MovableFields) &&
      FieldMoveMessage(table, g, msg, wParam, lParam))
    return TRUE;
  switch (msg) {
    case WM_CREATE:
    case WM_SIZE: {
      if (msg == WM_SIZE &&
          (wParam == SIZE_MINIMIZED || wParam == SIZE_MAXSHOW || wParam == SIZE_MAXHIDE))
        return FALSE;
      RECT rc;
      GetClientRect(table, &rc);
      // The ranges and the field area depend on this size, so it is stored before they are
      // computed.
      g.v->cxClient = (WORD)rc.right, g.v->cyClient = (WORD)rc.bottom;
      if (msg == WM_SIZE) {
        HorzRange(table);
        VertRange(table);
      }
      return FALSE;
    }
    case WM_DRAWITEM:
      PlxDrawBitmapButton(table, msg, wParam, lParam);
      return FALSE;
    case PLX_QUERY:
      if (HIWORD(lParam) == PLX_KIND_BITMAP) {
        for (int k = 0; k < kNavButtons; k++)
          if (g.v->hwndButtons[k] == (HWND)wParam)
            PlxSetButtonBitmap(g.v->hwndButtons[k], g.v->hbmButtons[k]);
      }
      return FALSE;
    case WM_SETCURSOR: {
      // The default handling goes first, so that borders and child windows can set their own
      // cursor.
      LRESULT r = TblDefWindowProc(table, g.p, msg, wParam, lParam);
      *result = 1;
      if (r) return TRUE;
      if ((HWND)wParam != table || LOWORD(lParam) != HTCLIENT) return FALSE;
      POINT pt;
      GetCursorPos(&pt);
      ScreenToClient(table, &pt);
      int i = FieldAt(g, pt.x, pt.y);
      HCURSOR cur = g.p->hcurCell;
      if (SizingEdgeAt(g, pt.x, pt.y) >= 0) {
        cur = g.p->hcurSize;
      } else if (i >= 0 && (TblColumns(g.p)[i].dwFlags & COL_Editable)) {
        BYTE type = TblColumns(g.p)[i].bCellType;
        cur = type == TBL_CellBitmap ? g.p->hcurBitmapCell
              : type == TBL_CellText ? (ControlField(g, i) ? g.p->hcurCell : g.p->hcurIBeam)
                                     : g.p->hcurArrow;
      }
      SetCursor(cur);
      return TRUE;
    }
    case WM_HSCROLL:
      // The arrows of the horizontal bar move by one character, using the codes that take an
      // amount.
      if (LOWORD(wParam) == SB_LINEUP || LOWORD(wParam) == SB_LINEDOWN) {
        Scroll(table, FALSE, LOWORD(wParam) == SB_LINEUP ? 50 : 51, 1);
      } else {
        Scroll(table, FALSE, LOWORD(wParam), (short)LOWORD(lParam));
      }
      return TRUE;
    case WM_VSCROLL:
      Scroll(table, TRUE, LOWORD(wParam), (short)LOWORD(lParam));
      return TRUE;
    case WM_RBUTTONDOWN: {
      int i = FieldAt(g, (short)LOWORD(lParam), (short)HIWORD(lParam));
      TblNotify(table, i >= 0 ? TblColumns(g.p)[i].hwnd : 0, TBN_RightClick);
      return FALSE;
    }
    default:
      break;
  }
  // An inactive table reports double clicks but neither takes the focus nor opens an editor.
  if (!active) {
    if (msg == WM_LBUTTONDBLCLK) {
      int i = FieldAt(g, (short)LOWORD(lParam), (short)HIWORD(lParam));
      TblNotify(table, i >= 0 ? TblColumns(g.p)[i].hwnd : 0, i >= 0 ? 1829 : TBN_Activated);
    }
    return FALSE;
  }
  switch (msg) {
    case WM_GETDLGCODE:
      *result = DLGC_WANTARROWS;
      return TRUE;
    case WM_COMMAND: {
      static const WPARAM keys[4] = {VK_HOME, VK_UP, VK_DOWN, VK_END};
      int id = (int)LOWORD(wParam);
      // The row buttons act as keys: id 32760 is index 2 and so works like Down.
      if (id >= kFirstButtonId && id < kFirstButtonId + 4) {
        KeyDown(table, keys[id - kFirstButtonId]);
        return TRUE;
      }
      if (id == kFirstButtonId + 4) SendMessage(table, TBL_SwitchPane, 0, 0);
      return FALSE;
    }
    case WM_KEYDOWN:
      KeyDown(table, wParam);
      return TRUE;
    case WM_LBUTTONDOWN: {
      int x = (short)LOWORD(lParam), y = (short)HIWORD(lParam);
      int i = FieldAt(g, x, y);
      // A field with a control gets its clicks through that control's own window, so no editor is
      // opened for it.
      if (i >= 0 && (TblColumns(g.p)[i].dwFlags & COL_Editable) && !TblColumns(g.p)[i].hwndButton) {
        BOOL refused;
        TblSetFocusCell(table, g.p->nFocusRow, TblColumns(g.p)[i].hwnd, x, y, TRUE, &refused);
        TblNotify(table, 0, TBN_RowSelected);
      }
      return TRUE;
    }
    case WM_LBUTTONDBLCLK: {
      int i = FieldAt(g, (short)LOWORD(lParam), (short)HIWORD(lParam));
      if (i < 0) TblNotify(table, 0, TBN_Activated);
      else TblNotify(table, TblColumns(g.p)[i].hwnd, TBN_Activated);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

}  // namespace

// A form clip window over the rectangle, its top moved down below the navigation bar; the
// rectangle comes back in the clip's coordinates.
BOOL TblMakeFieldClip(HWND table, int id, HWND* clip, RECT* rc) {
  Geo g = GeoOf(table);
  *clip = 0;
  if (!g.v) return FALSE;
  char cls[32];
  wsprintf(cls, "%s:FormClip", g.p->szClassPrefix);
  RECT c = *rc;
  // The top is kept between the bar and the rectangle's bottom. From 20 to 60 under a bar of 38
  // the clip starts at 38; a rectangle wholly behind the bar gives a clip of no height.
  c.top = std::min<int>(std::max<int>(c.top, g.v->cyNav), c.bottom);
  *clip = CreateWindow(cls, nullptr, WS_CHILD | WS_CLIPSIBLINGS, c.left, c.top, c.right - c.left,
                       c.bottom - c.top, table, (HMENU)(uintptr_t)(WORD)id, g.p->hInstance,
                       nullptr);
  if (!*clip) return FALSE;
  // In the clip's coordinates the editor's top becomes 20 - 38 = -18, so the part behind the bar
  // is cut off. If the clip cannot be made, the rectangle stays unchanged.
  OffsetRect(rc, -c.left, -c.top);
  return TRUE;
}

namespace {

// The entries are matched by position, so their order must follow the members of TblViewOps. Empty
// slots are operations the form does not have, and callers must test for them, as TblShowFocus
// does with drawFocusFrame.
const TblViewOps kFormOps = {
    OpLeave,          OpPaint,
    nullptr,          OpInvalidateRows,
    nullptr,          OpCellRect,
    OpUpdate,         OpResetScroll,
    OpFlagsChanged,   OpMessage,
    nullptr,          OpFirstColumn,
    OpMetrics,        OpOrigin,
    OpScrollIntoView, OpSplit,
    nullptr,          OpPaneRows,
    OpCreateEditorClip, OpColumnFlagsChanged,
    OpDrawColumnSelection, OpQuery,
    OpDataTop,
};

}  // namespace

// Also cleans up after a creation that stopped halfway: the block starts out zeroed, so members
// that were not filled are skipped.
BOOL TblFormViewDestroy(HWND table, FARPTR* data) {
  if (!*data) return FALSE;
  TblFormViewData* v = (TblFormViewData*)TblLockLocal(*data);
  for (int k = 0; k < kNavButtons; k++) {
    if (v->hwndButtons[k] && IsWindow(v->hwndButtons[k])) DestroyWindow(v->hwndButtons[k]);
    if (v->hbmButtons[k]) DeleteObject(v->hbmButtons[k]);
  }
  TblFreeLocal(table, *data);
  *data = 0;
  return TRUE;
}

// Builds the form data and the buttons, then installs the operations. The table's nViewKind must
// already hold the new kind.
BOOL TblFormViewCreate(HWND table, int previous, FARPTR* data) {
  TblInstance* p = TblInst(table);
  int kind = p->nViewKind;
  // Data left by an earlier form kind is rebuilt, as the two kinds differ in whether they have
  // bitmaps.
  if ((previous == TBL_ViewForm || previous == TBL_ViewField) && *data)
    TblFormViewDestroy(table, data);
  p = TblInst(table);
  BOOL active = (p->wFlags1 & F1_Active) != 0;
  if (kind == TBL_ViewField && active) {
    SetWindowLong(table, GWL_STYLE,
                  GetWindowLong(table, GWL_STYLE) & ~(WS_BORDER | WS_VSCROLL | WS_HSCROLL));
    Reframe(table);
  }
  if (!*data) {
    if (!(*data = TblAllocLocal(table, LMEM_ZEROINIT, sizeof(TblFormViewData)))) return FALSE;
    p = TblInst(table);
    TblFormViewData* v = (TblFormViewData*)TblLockLocal(*data);
    if (kind != TBL_ViewField) {
      for (int k = 0; k < kNavButtons; k++) {
        v->hbmButtons[k] = LoadBitmap(p->hInstance, kBitmapNames[k]);
        // One missing bitmap fails the whole creation; those already loaded are freed with the
        // block.
        if (!v->hbmButtons[k]) {
          TblFormViewDestroy(table, data);
          return FALSE;
        }
      }
    }
  }
  p = TblInst(table);
  TblFormViewData* v = (TblFormViewData*)TblLockLocal(*data);
  v->nKind = (WORD)kind;
  // Installed before the selection below, so that whatever it draws or scrolls goes to the form
  // view.
  p->ops = kFormOps;
  v->wFlags |= FV_Creating;
  if (active) {
    TblClearSelection(table, 1);
    TblSelectRow(table, TblInst(table)->nFocusRow, -1, FALSE, FALSE, 1);
  }
  // Changing the selection can run owner code, so the instance and the form data are looked up
  // again.
  p = TblInst(table);
  v = FormData(p);
  LONG st = GetWindowLong(table, GWL_STYLE);
  // An empty range hides the bars until the WM_SIZE below computes the real ones.
  if (st & WS_HSCROLL) SetScrollRange(table, SB_HORZ, 0, 0, FALSE);
  if (st & WS_VSCROLL) SetScrollRange(table, SB_VERT, 0, 0, FALSE);
  v->nVertPos = v->nVertOffset = v->nHorzPos = v->nHorzOffset = 0;
  if (kind != TBL_ViewField) {
    for (int k = 0; k < kNavButtons; k++) {
      // Made hidden and with a makeshift size; Layout gives the buttons their places and shows
      // them.
      v->hwndButtons[k] = CreateWindow("tvcommandbutton", "", WS_CHILD, 0, 0, 20, 20, table,
                                       (HMENU)(kFirstButtonId + k), p->hInstance, nullptr);
      if (!v->hwndButtons[k]) return FALSE;
    }
  }
  RECT rc;
  GetClientRect(table, &rc);
  v->cxClient = (WORD)rc.right, v->cyClient = (WORD)rc.bottom;
  Layout(table);
  InvalidateRect(table, nullptr, TRUE);
  // The window itself has not changed size, so the message is sent by hand to have the ranges
  // computed.
  SendMessage(table, WM_SIZE, SIZE_RESTORED, MAKELONG(rc.right, rc.bottom));
  EnableButtons(table);
  // The sent messages can run other code, so the form data is looked up and tested once more
  // before the mark is cleared.
  if ((v = FormData(TblInst(table)))) v->wFlags &= (WORD)~FV_Creating;
  return TRUE;
}
