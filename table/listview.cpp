// The list view: the rows of a table as a grid. From top to bottom the header line with the
// column titles and the rows of the pane; from left to right the columns side by side. This
// file holds the view's record, its geometry and scroll ranges, its painting, the scroller that
// every movement goes through, scrolling rows and columns into view, and its answers to the
// mouse, the keyboard and the scroll bars. From left to right the optional row header (width W),
// the locked columns, which never scroll sideways, and the scrolling columns.
#include <algorithm>
#include <cstring>
#include <vector>

#include "table/tblint.h"

namespace {

// Geometry of one table at one moment.
struct Geo {
  TblInstance* p;
  TblListViewData* v;
  int R, cw, bx, by, W;
};

Geo GeoOf(HWND table) {
  TblInstance* p = TblInst(table);
  TblListViewData* v = p ? TblListData(p) : nullptr;
  Geo g{p, v, 0, 0, 0, 0, 0};
  if (p) g.R = p->wRowHeight, g.cw = p->wCharWidth, g.bx = p->wBorderWidth, g.by = p->wBorderHeight;
  if (p && (p->wRowHeaderFlags & TBL_RowHdr_Visible)) g.W = p->wRowHeaderWidth;
  return g;
}

bool Visible(const TblColumn& c) { return (c.dwFlags & COL_Visible) != 0; }

// One visible column as it lies on the screen: its index, display position, left edge (after
// the horizontal offset) and width; locked columns do not move with the offset.
struct Place {
  int index, k, left, width;
  bool locked;
};

// The visible columns in display order with their places.
std::vector<Place> Places(const Geo& g) {
  std::vector<Place> out;
  WORD* order = TblOrder(g.p);
  int x = g.W;
  for (int k = 0; k < g.p->nColumns; k++) {
    const TblColumn& c = TblColumns(g.p)[order[k]];
    bool locked = k < g.p->nLockedColumns;
    if (k == g.p->nLockedColumns) x = g.W + g.v->cxLocked - g.v->nHorzOffset;
    if (!Visible(c)) continue;
    out.push_back({order[k], k, x, c.wWidth, locked});
    x += c.wWidth;
  }
  return out;
}

// x of the left edge of the scrolling columns' area.
int ScrollLeft(const Geo& g) { return g.W + g.v->cxLocked; }

// Whether a column's right edge lies where it can be seen: a scrolling column's edge hidden
// under the locked columns or the row header does not count.
bool EdgeShown(const Geo& g, const Place& c) {
  int edge = c.left + c.width;
  return c.locked ? edge >= g.W : edge >= ScrollLeft(g);
}

// The column under x, or -1: the locked columns first, then the scrolling ones right of them.
int ColumnAt(const Geo& g, int x) {
  for (const Place& c : Places(g)) {
    if (!c.locked && x < ScrollLeft(g)) continue;
    if (x >= c.left && x < c.left + c.width) return c.index;
  }
  return -1;
}

// The column whose right edge is within 4 pixels left or 2 right of x, or -1.
int EdgeAt(const Geo& g, int x) {
  for (const Place& c : Places(g)) {
    int edge = c.left + c.width;
    if (EdgeShown(g, c) && x >= edge - 4 && x <= edge + 2) return c.index;
  }
  return -1;
}

int Pos(TblInstance* p, int row) { return TblRowToPos(p->lpRowStore, row); }

int HeaderHeight(TblInstance* p) {
  int lines = 1;
  if (p->wRowHeaderFlags & TBL_RowHdr_Visible)
    lines = std::max(lines, TblCountTextLines(TblRowHeaderTitle(p)));
  for (int i = 0; i < p->nColumns; i++)
    if (Visible(TblColumns(p)[i])) lines = std::max(lines, TblCountTextLines(TblColumnTitle(p, i)));
  return (p->wExtLeading + p->wFontHeight) * (lines - 1) + p->wRowHeight;
}

// The scroll stops of column mode: each visible column one stop, a column wider than the
// available width several pieces that overlap by 2cw.
struct Stop {
  int offset, width;
};
std::vector<Stop> Stops(TblInstance* p, int avail) {
  std::vector<Stop> stops;
  int x = 0, cw2 = 2 * p->wCharWidth, step = std::max(avail - cw2, 1);
  WORD* order = TblOrder(p);
  for (int k = p->nLockedColumns; k < p->nColumns; k++) {
    const TblColumn& c = TblColumns(p)[order[k]];
    if (!Visible(c)) continue;
    int w = c.wWidth;
    if (w <= avail) {
      stops.push_back({x, w});
    } else {
      int pieces = 1 + (w - cw2 - 1) / step;
      for (int j = 0; j < pieces; j++) {
        int off = x + j * step;
        stops.push_back({off, std::min(avail, x + w - off)});
      }
    }
    x += w;
  }
  return stops;
}

// The total width of the visible scrolling columns.
int TotalWidth(TblInstance* p) {
  int s = 0;
  WORD* order = TblOrder(p);
  for (int k = p->nLockedColumns; k < p->nColumns; k++)
    if (Visible(TblColumns(p)[order[k]])) s += TblColumns(p)[order[k]].wWidth;
  return s;
}

int Avail(const Geo& g) { return g.v->cxClient - g.W - g.v->cxLocked; }

int LargestHorz(const Geo& g, int* offsetOf = nullptr, int pos = 0) {
  int A = Avail(g), S = TotalWidth(g.p);
  if (!(g.p->wFlags2 & F2_HScrollByCols)) {
    if (offsetOf) *offsetOf = pos * g.cw;
    return S <= A ? 0 : (S - A + g.cw - 1) / g.cw;
  }
  std::vector<Stop> stops = Stops(g.p, A);
  if (offsetOf) *offsetOf = pos >= 0 && pos < (int)stops.size() ? stops[pos].offset : 0;
  for (int n = 0; n < (int)stops.size(); n++)
    if (S - stops[n].offset <= A) return n;
  return 0;
}

int OffsetOf(const Geo& g, int pos) {
  int off = 0;
  LargestHorz(g, &off, pos);
  return off;
}

bool IsSplit(const Geo& g) { return (g.p->wFlags1 & F1_Split) && g.v->hwndSplitBar; }

// One pane of rows: the upper pane, or the split window below the split bar.
struct Pane {
  bool split;
  int y0, y1;         // the rows' first y and the pane's bottom
  int top;            // top position
  int first, last;    // the pane's row range
  HWND bar;           // its scroll bar control, 0 for the window's own bar
};

Pane PaneOf(const Geo& g, bool split) {
  Pane n{};
  n.split = split && IsSplit(g);
  if (n.split) {
    n.y0 = g.v->ySplitRows, n.y1 = g.v->cyClient, n.top = g.p->nSplitTop;
    n.first = g.p->nSplitFirst, n.last = g.p->nSplitLast, n.bar = g.v->hwndSplitBar;
  } else {
    n.y0 = g.v->cyHeader, n.y1 = IsSplit(g) ? g.v->ySplitBar : g.v->cyClient;
    n.top = g.p->nTopRow, n.first = g.p->nFirstRow, n.last = g.p->nLastRow;
    n.bar = IsSplit(g) ? g.v->hwndUpperBar : 0;
  }
  return n;
}

// The split bar's range: a row left in each pane; in a window too short for that, one row below
// the header (the split window shrinks).
void SplitLimits(const Geo& g, int* lo, int* hi) {
  *lo = g.v->cyHeader + g.R, *hi = g.v->cyClient - g.v->cySplitBar - g.R;
  if (*hi < *lo)  // never above the header nor below the client area
    *lo = *hi = std::max<int>(g.v->cyHeader, std::min<int>(*lo, g.v->cyClient - g.v->cySplitBar));
}

// Split rows are negative; every other row belongs to the upper pane.
Pane PaneOfRow(const Geo& g, int row) { return PaneOf(g, row < 0); }

int PaneRows(const Geo& g, const Pane& n) {
  if (n.split) return (g.v->cyClient - g.v->ySplitRows) / std::max(g.R, 1) - 1;
  return (n.y1 - g.v->cyHeader + 1) / std::max(g.R, 1) - 1;
}
int PaneRows(const Geo& g) { return PaneRows(g, PaneOf(g, false)); }

// y of the slot of a row in its pane.
int SlotTop(const Geo& g, int row) {
  Pane n = PaneOfRow(g, row);
  return n.y0 + (Pos(g.p, row) - n.top) * g.R;
}

// Whether a row's slot lies within its pane's visible rows (one more for a cut-off last row).
bool InView(const Geo& g, int row) {
  if (row < 0 && !IsSplit(g)) return false;
  Pane n = PaneOfRow(g, row);
  int pos = Pos(g.p, row);
  return pos >= n.top && pos <= n.top + PaneRows(g, n) + 1;
}

void Invalidate(HWND table, int l, int t, int r, int b, BOOL erase) {
  RECT rc{l, t, r, b};
  InvalidateRect(table, &rc, erase);
}

BOOL Busy(const Geo& g) {
  return g.p->hdcPaint || (g.p->wFlags2 & F2_Fetching) || (g.v->wFlags & LV_Creating);
}

// The scroll position of a pane's bar: the control's, or the window's vertical bar.
int BarPos(HWND table, HWND bar) { return bar ? GetScrollPos(bar, SB_CTL) : GetScrollPos(table, SB_VERT); }
void SetBarPos(HWND table, HWND bar, int pos, BOOL redraw) {
  if (bar)
    SetScrollPos(bar, SB_CTL, pos, redraw);
  else
    SetScrollPos(table, SB_VERT, pos, redraw);
}

// --- the view operations --------------------------------------------------------------------

BOOL OpLeave(HWND) { return TRUE; }

void OpPaint(HWND table, PAINTSTRUCT* ps, HBRUSH brush);

BOOL OpDrawFocusFrame(HWND table, HDC hdc) {
  Geo g = GeoOf(table);
  if (!g.v || !g.p->lpRowStore || !InView(g, g.p->nFocusRow)) return TRUE;
  Pane n = PaneOfRow(g, g.p->nFocusRow);
  int top = SlotTop(g, g.p->nFocusRow);
  if (top < n.y0 - 2 * g.by) return TRUE;
  int t = 3 * g.by;
  RECT bars[2] = {{0, top, g.v->cxClient, top + t}, {0, top + g.R - t, g.v->cxClient, top + g.R}};
  if (g.p->hdcPaint && hdc != g.p->hdcPaint) {
    for (RECT& r : bars) InvalidateRect(table, &r, FALSE);
    return TRUE;
  }
  HDC dc = hdc ? hdc : GetDC(table);
  int save = SaveDC(dc);
  IntersectClipRect(dc, 0, n.y0, g.v->cxClient, n.y1);
  for (RECT& r : bars) PatBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, DSTINVERT);
  RestoreDC(dc, save);
  if (!hdc) ReleaseDC(table, dc);
  return TRUE;
}

int OpInvalidateRows(HWND table, int first, int last, int mode, BOOL erase) {
  Geo g = GeoOf(table);
  if (!g.v || mode == 3) return mode - 2;
  int y0, y1;
  if (first == TBL_MinRow && last == TBL_MaxRow) {
    y0 = g.v->cyHeader, y1 = 30000;
  } else {
    bool upper = first >= 0 || (last >= 0 && last != TBL_MaxRow) || !IsSplit(g);
    Pane n = PaneOf(g, !upper);
    y0 = first == TBL_MinRow || (upper && first < 0) ? n.y0 : n.y0 + (Pos(g.p, first) - n.top) * g.R;
    y1 = last == TBL_MaxRow || (!upper && last >= 0) ? 30000
                                                     : n.y0 + (Pos(g.p, last) - n.top + 1) * g.R;
    y0 = std::max(y0, n.y0);
    if (upper && IsSplit(g)) y1 = std::min(y1, n.y1);
  }
  y0 = std::max(y0, (int)g.v->cyHeader);
  y1 = std::min(y1, 30000);
  if (y1 <= y0) return mode - 2;
  if (mode == 1)
    Invalidate(table, 0, y0, g.v->cxClient, y1, TRUE);
  else if (mode == 2)
    Invalidate(table, 0, y0, g.W, y1, first != last || erase);
  return mode - 2;
}

BOOL OpInvertRow(HWND table, HDC hdc, int row) {
  Geo g = GeoOf(table);
  if (!g.v || row == TBL_TempRow || !InView(g, row)) return TRUE;
  Pane n = PaneOfRow(g, row);
  int top = SlotTop(g, row);
  if (g.p->hdcPaint && hdc != g.p->hdcPaint) {
    Invalidate(table, 0, top, g.v->cxClient, top + g.R - g.by, FALSE);
    return TRUE;
  }
  HDC dc = hdc ? hdc : GetDC(table);
  int save = SaveDC(dc);
  IntersectClipRect(dc, 0, n.y0, g.v->cxClient, n.y1);
  PatBlt(dc, 0, top, g.v->cxClient, g.R - g.by, DSTINVERT);
  RestoreDC(dc, save);
  if (!hdc) ReleaseDC(table, dc);
  return TRUE;
}

// Where the editor of a column's cell in a row may show: below the header (in a split table,
// its own pane), right of the row header and, for a column that is not locked, right of the
// locked columns.
RECT EditorArea(const Geo& g, int index, int row) {
  Pane n = PaneOfRow(g, row);
  int left = g.W + (TblColumnPosition(g.p, index) < g.p->nLockedColumns ? 0 : g.v->cxLocked);
  return RECT{left, n.y0, g.v->cxClient, n.y1};
}

BOOL OpCellRect(HWND table, int row, int column, RECT* rc, LONG* style) {
  Geo g = GeoOf(table);
  int i = TblColumnIndex(g.p, column);
  if (!g.v || i < 0 || !Visible(TblColumns(g.p)[i])) return FALSE;
  int x = TblListViewColumnX(g.p, g.v, i) - g.v->nHorzOffset;
  int y = SlotTop(g, row) + 2 * g.bx;
  *rc = RECT{x, y, x + TblColumns(g.p)[i].wWidth - g.bx, y + g.p->wFontHeight};
  *style = ES_AUTOHSCROLL;
  RECT area = EditorArea(g, i, row), seen;
  if (!InView(g, row) || !IntersectRect(&seen, rc, &area)) return FALSE;
  InvalidateRect(table, rc, FALSE);
  if (!Busy(g)) UpdateWindow(table);
  return TRUE;
}

void ContextY(const Geo& g) {
  int r = g.p->nContextRow;
  if (r != TBL_TempRow && r != TBL_MaxRow && (r >= 0 || IsSplit(g)))
    g.v->yContext = (short)(SlotTop(g, r) + 2 * g.bx);
}

void InvalidateContextCell(HWND table, int column) {
  Geo g = GeoOf(table);
  int i = TblColumnIndex(g.p, column);
  if (i < 0 || !Visible(TblColumns(g.p)[i]) || g.p->nContextRow == TBL_TempRow) return;
  if (!InView(g, g.p->nContextRow)) return;
  int x = TblListViewColumnX(g.p, g.v, i) - g.v->nHorzOffset;
  int y = SlotTop(g, g.p->nContextRow) + 2 * g.bx;
  Invalidate(table, x, y, x + TblColumns(g.p)[i].wWidth - g.by, y + g.p->wFontHeight, TRUE);
  if (g.W && (g.p->wRowHeaderFlags & TBL_RowHdr_ShowColumn) &&
      !(g.p->wRowHeaderFlags & TBL_RowHdr_MarkEdits) &&
      TblColumnIndex(g.p, g.p->idRowHeaderColumn) == i) {  // the row header shows it too
    if (!Busy(g)) UpdateWindow(table);
    Invalidate(table, 0, y, g.W, y + g.p->wFontHeight, TRUE);
  }
}

void OpUpdate(HWND table, int code, int w1, int, int, int) {
  Geo g = GeoOf(table);
  if (!g.v) return;
  switch (code) {
    case 1:
      ContextY(g);
      break;
    case 2: {
      int h = HeaderHeight(g.p);
      if (h != g.v->cyHeader) {
        g.v->cyHeader = (WORD)h;
        InvalidateRect(table, nullptr, TRUE);
      } else {
        int i = (short)w1 == -1 ? -1 : TblColumnIndex(g.p, w1);
        if ((short)w1 == -1)
          Invalidate(table, 0, 0, g.W, g.v->cyClient, TRUE);
        else if (i >= 0) {
          int x = TblListViewColumnX(g.p, g.v, i) - g.v->nHorzOffset;
          Invalidate(table, x, 0, x + TblColumns(g.p)[i].wWidth, g.v->cyHeader - g.by, TRUE);
        }
      }
      break;
    }
    case 3:
    case 14:
      g.v->cyHeader = (WORD)HeaderHeight(g.p);
      TblListViewLockColumns(table);
      TblListViewHorzRange(table);
      if (code == 14) TblListViewVertRange(table);
      InvalidateRect(table, nullptr, TRUE);
      break;
    case 4:
    case 7:
    case 9:
      TblListViewLockColumns(table);
      TblListViewHorzRange(table);
      InvalidateRect(table, nullptr, TRUE);
      break;
    case 5:
    case 6:
      InvalidateContextCell(table, w1);
      break;
    case 8:
      TblListViewLockColumns(table);
      InvalidateRect(table, nullptr, TRUE);
      break;
    case 10:
      if (TblListViewLockColumns(table)) InvalidateRect(table, nullptr, TRUE);
      break;
    case 11:
      TblListViewVertRange(table);
      break;
    default:
      break;
  }
}

LRESULT OpResetScroll(HWND table) {
  Geo g = GeoOf(table);
  if (!g.v) return 0;
  g.v->yContext = 0;
  g.v->nHorzPos = g.v->nHorzOffset = 0;
  SetScrollPos(table, SB_HORZ, 0, TRUE);
  if (!IsSplit(g)) {
    SetScrollPos(table, SB_VERT, 0, TRUE);
    return 0;
  }
  SetScrollPos(g.v->hwndUpperBar, SB_CTL, 0, TRUE);
  SetScrollPos(g.v->hwndSplitBar, SB_CTL, TBL_MinSplitRow + 2, TRUE);
  g.p->nSplitFirst = (short)(TBL_MinSplitRow + 2), g.p->nSplitLast = (short)(TBL_MinSplitRow + 1);
  return 0;
}

LRESULT OpFlagsChanged(HWND table, WORD mask, BOOL) {
  Geo g = GeoOf(table);
  if (!g.v) return 0;
  if (mask & TBL_Flag_ShowVScroll) TblListViewVertRange(table);
  if (mask & TBL_Flag_HScrollByCols) {
    g.v->nHorzPos = g.v->nHorzOffset = 0;
    TblListViewHorzRange(table);
    InvalidateRect(table, nullptr, TRUE);
  }
  if (mask & (TBL_Flag_GrayedHeaders | TBL_Flag_SuppressRowLines | TBL_Flag_SuppressLastColLine))
    InvalidateRect(table, nullptr, TRUE);
  return 0;
}

int OpHitTest(HWND table, WORD mask, int y, int x) {
  Geo g = GeoOf(table);
  if (!g.v) return 0;
  bool header = y >= 0 && y < g.v->cyHeader;
  bool rowHeaderEdge = g.W && std::abs(x - g.W) <= 3;
  if ((mask & 16) && g.W && (g.p->wRowHeaderFlags & TBL_RowHdr_Sizable) && header && rowHeaderEdge)
    return 16;
  int edge = x >= g.W ? EdgeAt(g, x) : -1;
  if ((mask & 1) && (g.p->wFlags1 & F1_SizableCols) && header && edge >= 0) return 1;
  if ((mask & 2) && (g.p->wFlags1 & F1_MovableCols) && header && y >= g.v->cyHeader - 6 &&
      x >= g.W && ColumnAt(g, x) >= 0)
    return 2;
  if ((mask & 8) && (g.p->wFlags1 & F1_SelectableCols) && header) return 8;
  // The row header's edge counts only while the row header is shown, as in the header band.
  if ((mask & 4) && (g.p->wFlags1 & F1_ColumnInsert) && !header && (edge >= 0 || rowHeaderEdge))
    return 4;
  return 0;
}

int OpFirstColumn(HWND table) {
  Geo g = GeoOf(table);
  return g.v ? g.v->nHorzPos : 0;
}

void OpMetrics(HWND table, WORD* rec) {
  Geo g = GeoOf(table);
  if (!g.v) return;
  rec[0] = g.v->cyHeader;
  rec[8] = g.v->ySplitBar;
  rec[9] = g.v->cySplitBar;
  rec[10] = g.v->cxLocked;
}

void OpOrigin(HWND table, int pane, int* x, int* y) {
  Geo g = GeoOf(table);
  if (!g.v) return;
  *x = g.v->nHorzOffset;
  if (!IsSplit(g))
    *y = GetScrollPos(table, SB_VERT) * g.p->wFontHeight;
  else
    *y = GetScrollPos(pane == 1 ? g.v->hwndSplitBar : g.v->hwndUpperBar, SB_CTL) *
         g.p->wFontHeight;
}

int OpPaneRows(HWND table, int pane) {
  Geo g = GeoOf(table);
  return g.v ? PaneRows(g, PaneOf(g, pane == 1)) : 1;
}

// Puts the split bar at y, kept so that each pane has a row. In a window too short for that
// the bar goes one row below the header and the split window shrinks, never above the header
// nor below the client area.
BOOL OpMoveSplitBar(HWND table, int y) {
  Geo g = GeoOf(table);
  if (!g.v || !IsSplit(g)) return FALSE;
  int lo, hi;
  SplitLimits(g, &lo, &hi);
  y = std::clamp(y, lo, hi);
  g.v->ySplitBar = (WORD)y;
  g.v->ySplitRows = (WORD)(y + g.v->cySplitBar);
  g.v->cySplit = (WORD)(g.v->cyClient - y);
  InvalidateRect(table, nullptr, TRUE);
  SendMessage(table, WM_SIZE, SIZE_RESTORED, MAKELONG(g.v->cxClient + g.v->cxBar, g.v->cyClient));
  return TRUE;
}

// The two pane scroll bars at the right edge, ids 256 (upper pane) and 512 (split window).
BOOL CreateSplitBars(HWND table, TblListViewData* v) {
  RECT rc;
  GetClientRect(table, &rc);
  DWORD style = WS_CHILD | SBS_VERT | SBS_RIGHTALIGN;
  v->cySplitBar = (WORD)GetSystemMetrics(SM_CYFRAME);
  TblInstance* p = TblInst(table);
  // Right-aligned bars of the standard width; the control here takes the rectangle as given.
  int cx = GetSystemMetrics(SM_CXVSCROLL), x = std::max(0, (int)rc.right - cx);
  v->hwndUpperBar = CreateWindow("scrollbar", nullptr, style, x, 0, rc.right - x, rc.bottom, table,
                                 (HMENU)256, p->hInstance, nullptr);
  if (!v->hwndUpperBar) return FALSE;
  v->hwndSplitBar = CreateWindow("scrollbar", nullptr, style, x, 0, rc.right - x, rc.bottom, table,
                                 (HMENU)512, p->hInstance, nullptr);
  if (!v->hwndSplitBar) {
    DestroyWindow(v->hwndUpperBar);
    v->hwndUpperBar = 0;
    return FALSE;
  }
  RECT bar;
  GetWindowRect(v->hwndUpperBar, &bar);
  v->cxBar = (WORD)(bar.right - bar.left);
  return TRUE;
}

BOOL OpSplit(HWND table, int rows) {
  Geo g = GeoOf(table);
  if (!g.v) return FALSE;
  TblListViewData* v = g.v;
  BOOL on = (g.p->wFlags1 & F1_Split) != 0;
  v->nSplitWanted = (WORD)rows;
  RECT rc;
  GetClientRect(table, &rc);
  if (on && !v->hwndSplitBar) {
    if (!CreateSplitBars(table, v)) return FALSE;
    v->wFlags |= LV_SplitSetUp;
    SetScrollRange(table, SB_VERT, 0, 0, TRUE);  // the panes have bars of their own
    GetClientRect(table, &rc);
    g = GeoOf(table);
    v = g.v;
    v->cxClient = (WORD)(rc.right - v->cxBar), v->cyClient = (WORD)rc.bottom;
    TblMoveSplitBar(table, rc.bottom - std::max(rows, 1) * g.R - v->cySplitBar);
    ShowWindow(v->hwndUpperBar, SW_SHOW);
    ShowWindow(v->hwndSplitBar, SW_SHOW);
  } else if (!on && v->hwndSplitBar) {
    DestroyWindow(v->hwndUpperBar);
    DestroyWindow(v->hwndSplitBar);
    g = GeoOf(table);
    v = g.v;
    v->hwndUpperBar = v->hwndSplitBar = 0;
    v->cxBar = 0;
    v->wFlags &= (WORD)~LV_SplitSetUp;
    InvalidateRect(table, nullptr, TRUE);
    SendMessage(table, WM_SIZE, SIZE_RESTORED, MAKELONG(rc.right, rc.bottom));
  }
  return TRUE;
}

// The editor's clip window, with a row header, locked columns or a split window; the rectangle
// becomes relative to it. Without them the editor needs none.
BOOL OpCreateEditorClip(HWND table, int column, HWND* clip, RECT* rc) {
  Geo g = GeoOf(table);
  *clip = 0;
  if (!g.v || (!g.W && !IsSplit(g) && !g.p->nLockedColumns)) return TRUE;
  char cls[32];
  wsprintf(cls, "%s:ListClip", g.p->szClassPrefix);
  int index = TblColumnIndex(g.p, column);
  int left = EditorArea(g, index, g.p->nFocusRow).left;
  RECT c = *rc;
  c.left = std::min<int>(std::max<int>(c.left, left), c.right);
  *clip = CreateWindow(cls, nullptr, WS_CHILD | WS_CLIPSIBLINGS, c.left, c.top,
                       c.right - c.left, c.bottom - c.top, table, (HMENU)1024,
                       TblInst(table)->hInstance, nullptr);
  if (!*clip) return FALSE;
  OffsetRect(rc, -c.left, -c.top);
  return TRUE;
}

bool g_reclipping;  // the clip window is being moved by the re-clip itself

}  // namespace

void TblListViewReclip(HWND table) {
  Geo g = GeoOf(table);
  if (g_reclipping || !g.v || !g.p->hwndEditor || !g.p->hwndEditorClip) return;
  HWND ed = g.p->hwndEditor, clip = g.p->hwndEditorClip;
  RECT e, now, inClip;
  GetWindowRect(ed, &e);
  MapWindowPoints(0, table, (POINT*)&e, 2);
  GetWindowRect(clip, &now);
  MapWindowPoints(0, table, (POINT*)&now, 2);
  GetWindowRect(ed, &inClip);
  MapWindowPoints(0, clip, (POINT*)&inClip, 2);
  RECT a = EditorArea(g, TblColumnIndex(g.p, g.p->idFocusColumn), g.p->nFocusRow);
  // The part that may show, never of negative size; the editor keeps its place on the screen.
  RECT c{std::max(e.left, a.left), std::max(e.top, a.top), 0, 0};
  c.right = std::max(c.left, std::min(e.right, a.right));
  c.bottom = std::max(c.top, std::min(e.bottom, a.bottom));
  POINT off{e.left - c.left, e.top - c.top};
  if (EqualRect(&now, &c) && inClip.left == off.x && inClip.top == off.y) return;
  g_reclipping = true;
  MoveWindow(clip, c.left, c.top, c.right - c.left, c.bottom - c.top, TRUE);
  MoveWindow(ed, off.x, off.y, e.right - e.left, e.bottom - e.top, TRUE);
  g_reclipping = false;
}

namespace {

LRESULT OpColumnFlagsChanged(HWND table, int column, DWORD mask, BOOL, DWORD old) {
  Geo g = GeoOf(table);
  int i = TblColumnIndex(g.p, column);
  if (!g.v || i < 0) return 0;
  DWORD now = TblColumns(g.p)[i].dwFlags, changed = (now ^ old) & mask;
  if (changed & (COL_Visible | COL_RightJustify | COL_CenterJustify | COL_IndicateOverflow |
                 COL_InvisibleText)) {
    TblListViewHorzRange(table);
    if (changed & COL_Visible) g.v->cyHeader = (WORD)HeaderHeight(g.p);
    TblListViewLockColumns(table);
    InvalidateRect(table, nullptr, TRUE);
  } else if (Visible(TblColumns(g.p)[i]) && (changed & (COL_Grayed | COL_Selected))) {
    InvalidateRect(table, nullptr, TRUE);
  }
  return 0;
}

BOOL OpDrawColumnSelection(HWND table, HDC hdc) {
  Geo g = GeoOf(table);
  if (!g.v) return TRUE;
  for (int i = 0; i < g.p->nColumns; i++) {
    const TblColumn& c = TblColumns(g.p)[i];
    if (!Visible(c) || !(c.dwFlags & COL_Selected)) continue;
    int x = TblListViewColumnX(g.p, g.v, i) - g.v->nHorzOffset;
    PatBlt(hdc, x, 0, c.wWidth - 1, g.v->cyClient, DSTINVERT);
  }
  return TRUE;
}

BOOL OpQuery(HWND, int code) { return code == 1; }
int OpDataTop(HWND table) {
  Geo g = GeoOf(table);
  return g.v ? g.v->cyHeader : 0;
}

BOOL OpMessage(LRESULT* result, HWND table, UINT msg, WPARAM wParam, LPARAM lParam) {
  return TblListViewMessage(result, table, msg, wParam, lParam);
}

BOOL OpScrollIntoView(HWND table, int row, HWND column, LONG mode) {
  return TblListScrollIntoView(table, row, column, mode);
}

const TblViewOps kListOps = {
    OpLeave,
    OpPaint,
    OpDrawFocusFrame,
    OpInvalidateRows,
    OpInvertRow,
    OpCellRect,
    OpUpdate,
    OpResetScroll,
    OpFlagsChanged,
    OpMessage,
    OpHitTest,
    OpFirstColumn,
    OpMetrics,
    OpOrigin,
    OpScrollIntoView,
    OpSplit,
    OpMoveSplitBar,
    OpPaneRows,
    OpCreateEditorClip,
    OpColumnFlagsChanged,
    OpDrawColumnSelection,
    OpQuery,
    OpDataTop,
};

// --- painting --------------------------------------------------------------------------------

void DrawTitle(HDC hdc, TblInstance* p, int index, int x, int width, int cyHeader, int bx) {
  LPCSTR t = TblColumnTitle(p, index);
  int save = SaveDC(hdc);
  IntersectClipRect(hdc, x, 0, x + width, cyHeader);
  int y = 2 * bx, len;
  BOOL more;
  BOOL grayed = (TblColumns(p)[index].dwFlags & COL_Grayed) != 0;
  do {
    LPCSTR line = t;
    t = TblNextTextLine(t, &len, &more);
    SIZE sz{};
    GetTextExtentPoint(hdc, line, len, &sz);
    int lx = x + (width - std::min<int>(sz.cx, width - p->wCharWidth)) / 2 + 1;
    if (grayed) {
      GrayString(hdc, p->hbrBlack, nullptr, (LPARAM)line, len, lx, y, 0, 0);
    } else {
      TextOut(hdc, lx, y, line, len);
    }
    y += p->wExtLeading + p->wFontHeight;
  } while (more);
  RestoreDC(hdc, save);
}

// The raised edge of a grayed header cell: a highlight line inside its left border.
void RaisedEdge(HDC hdc, int x, int y, int cx, int cy) {
  HBRUSH hi = CreateSolidBrush(GetSysColor(COLOR_BTNHIGHLIGHT));
  TblFillWithBrushColour(hdc, x, y, cx, cy, hi);
  DeleteObject(hi);
}

// The row-header cell of the row whose data is locked: the owner's edit mark (hook 22) or the
// cell of the row-header column.
void PaintRowHeaderCell(HWND table, const Geo& g, HDC hdc, int row, WORD flags, const BYTE* data,
                        UINT size, int y) {
  BOOL grayed = (g.p->wFlags2 & F2_GrayedHeaders) != 0;
  RECT cell{0, y, g.W - g.bx, y + g.R - g.by};
  if (grayed)  // moved up by one border, then shrunk by two borders on each side
    cell = RECT{2 * g.bx, y + g.by, g.W - 3 * g.bx, y + g.R - 4 * g.by};
  if (g.p->wRowHeaderFlags & TBL_RowHdr_MarkEdits) {
    if (auto hook = TblHook<TBLROWMARKHOOK>(g.p, TBL_HookRowMark))
      hook(table, hdc, (WORD)TblRowToFetch(g.p->lpRowStore, row), flags, &cell);
  } else if ((g.p->wRowHeaderFlags & TBL_RowHdr_ShowColumn) && g.p->idRowHeaderColumn != 0xFFFF) {
    int i = TblColumnIndex(g.p, g.p->idRowHeaderColumn);
    if (i >= 0)
      TblDrawCell(table, g.p, i, data, size, 0, y, g.W - 1, g.R,
                  (g.p->wRowHeaderFlags & TBL_RowHdr_ShareColor) != 0, FALSE);
  }
}

// The rows of one pane that meet the paint rectangle: their lines, then their cells, the row
// header's cells and the inverted selection.
void PaintPane(HWND table, HDC hdc, const RECT& paint, bool split) {
  Geo g = GeoOf(table);
  Pane n = PaneOf(g, split);
  int save = SaveDC(hdc);
  IntersectClipRect(hdc, 0, n.y0, g.v->cxClient, n.y1);
  RECT pr = paint;
  pr.top = std::max<int>(pr.top, n.y0), pr.bottom = std::min<int>(pr.bottom, n.y1);
  int W = g.W, y0 = n.y0;
  BOOL grayed = (g.p->wFlags2 & F2_GrayedHeaders) != 0;
  int top = n.top, firstPos = INT32_MIN, lastPos = INT32_MIN;
  HGDIOBJ oldBrush = SelectObject(hdc, g.p->hbrPattern);
  for (int k = 0; pr.top < pr.bottom; k++) {
    int y = y0 + k * g.R;
    if (y >= pr.bottom + g.R || y >= n.y1) break;
    if (y + g.R > pr.top && y < pr.bottom) {
      if (firstPos == INT32_MIN) firstPos = top + k;
      lastPos = top + k;
      if (!(g.p->wFlags2 & F2_SuppressRowLines)) {
        SelectObject(hdc, g.p->hbrPattern);
        PatBlt(hdc, W, y + g.R - g.by, g.v->cxClient - W, g.by, PATCOPY);
        if (W) TblPatBlt(hdc, 0, y + g.R - g.by, W, g.by, BLACKNESS);
      }
      if (W && grayed) RaisedEdge(hdc, g.bx, y, W - 2 * g.bx, g.by);
    }
  }
  SelectObject(hdc, oldBrush);
  if (!(g.p->wFlags1 & F1_Active) || firstPos == INT32_MIN || !g.p->lpRowStore) {
    RestoreDC(hdc, save);
    return;
  }
  int savedContext = TblRowToFetch(g.p->lpRowStore, g.p->nContextRow);
  int first = TblPosToRow(g.p->lpRowStore, firstPos), last = TblPosToRow(g.p->lpRowStore, lastPos);
  if (split) {
    first = std::max(first, n.first), last = std::min(last, n.last);
  } else {
    TblClampRows(table, TRUE, &first, &last);
  }
  int posFirst = Pos(TblInst(table), first), posLast = lastPos;
  if (split && first > last) posLast = posFirst - 1;  // no split rows in view
  for (int pos = posFirst; pos <= posLast;) {
    TblInstance* p = TblInst(table);
    if (!p || !p->lpRowStore) break;
    int row = TblPosToRow(p->lpRowStore, pos);
    if (split ? row > p->nSplitLast : row > p->nLastRow && !(p->wFlags2 & F2_CountOpen)) break;
    int got = TblFetchRow(table, TblRowToFetch(p->lpRowStore, row));
    if (got == TBL_NoMoreRows) break;
    if (got == TBL_RowDeleted) continue;  // the same position once more
    p = TblInst(table);
    WORD f = 0;
    TblStoreGetRowFlags(p->lpRowStore, row, &f);
    if (f & ROW_Hidden) {
      posLast++;
      pos++;
      continue;
    }
    BYTE* data;
    if (!TblLockRowData(p->lpRowStore, row, &data)) break;
    UINT size = TblRowDataSize(p->lpRowStore, row);
    g = GeoOf(table);
    int y = y0 + (pos - top) * g.R + 2 * g.bx;
    int rowSave = SaveDC(hdc);
    if (g.W && pr.left < g.W) PaintRowHeaderCell(table, g, hdc, row, f, data, size, y);
    if (g.W) ExcludeClipRect(hdc, 0, 0, g.W, g.v->cyClient);
    bool excluded = false;
    for (const Place& c : Places(g)) {
      if (!c.locked && !excluded) {
        if (g.v->cxLocked) ExcludeClipRect(hdc, g.W, 0, ScrollLeft(g), g.v->cyClient);
        excluded = true;
      }
      if (c.left > pr.right) {
        if (c.locked) continue;
        break;
      }
      if (c.left + c.width >= pr.left)
        TblDrawCell(table, p, c.index, data, size, c.left, y, c.width - g.bx, g.R, TRUE, FALSE);
    }
    TblUnlockRowData(p->lpRowStore, row);
    RestoreDC(hdc, rowSave);
    if (f & ROW_Selected) OpInvertRow(table, hdc, row);
    pos++;
  }
  TblSetContextRow(table, savedContext, TRUE);
  RestoreDC(hdc, save);
}

void OpPaint(HWND table, PAINTSTRUCT* ps, HBRUSH brush) {
  Geo g = GeoOf(table);
  if (!g.v) return;
  HDC hdc = ps->hdc;
  const RECT& pr = ps->rcPaint;
  SetBkMode(hdc, TRANSPARENT);
  int ox = 0, oy = 0;
  OpOrigin(table, 0, &ox, &oy);
  SetBrushOrg(hdc, (-ox) & 7, (-oy) & 7);
  int cyH = g.v->cyHeader, W = g.W;
  BOOL grayed = (g.p->wFlags2 & F2_GrayedHeaders) != 0;
  HBRUSH face = grayed ? CreateSolidBrush(GetSysColor(COLOR_BTNFACE)) : 0;
  if (pr.top < cyH) {
    RECT r{pr.left, 0, pr.right, cyH};
    FillRect(hdc, &r, face ? face : brush);
    if (face) TblFillWithBrushColour(hdc, pr.left, 0, pr.right - pr.left, g.by, brush);
  }
  if (W && pr.left < W && pr.bottom > cyH) {
    RECT r{pr.left, cyH, W, pr.bottom};
    FillRect(hdc, &r, face ? face : brush);
    if (face) TblFillWithBrushColour(hdc, 0, cyH, g.bx, pr.bottom - cyH, brush);
  }
  if (face) DeleteObject(face);
  if (!(g.p->wFlags1 & F1_EditorDying) && pr.bottom > cyH) {
    RECT r{std::max<int>(pr.left, W), std::max<int>(pr.top, cyH), pr.right, pr.bottom};
    FillRect(hdc, &r, brush);
  }
  // Titles and vertical lines.
  HGDIOBJ oldBrush = SelectObject(hdc, g.p->hbrPattern);
  int save = SaveDC(hdc);
  if (W) {  // the table title, the row header's right edge, then the row header is left alone
    if (pr.top < cyH) {
      LPCSTR t = TblRowHeaderTitle(g.p);
      int y = 2 * g.bx, len;
      BOOL more;
      int inner = SaveDC(hdc);
      IntersectClipRect(hdc, 0, 0, W, cyH);
      do {
        LPCSTR line = t;
        t = TblNextTextLine(t, &len, &more);
        SIZE sz{};
        GetTextExtentPoint(hdc, line, len, &sz);
        TextOut(hdc, (W - std::min<int>(sz.cx, W - g.cw)) / 2 + 1, y, line, len);
        y += g.p->wExtLeading + g.p->wFontHeight;
      } while (more);
      RestoreDC(hdc, inner);
    }
    TblPatBlt(hdc, W - g.bx, 0, g.bx, g.v->cyClient, BLACKNESS);
    ExcludeClipRect(hdc, 0, 0, W, g.v->cyClient);
  }
  std::vector<Place> places = Places(g);
  int lastLocked = -1;
  for (const Place& c : places)
    if (c.locked) lastLocked = c.k;
  bool excluded = false;
  if (g.v->nHorzOffset == 0 && !places.empty())
    TblPatBlt(hdc, ScrollLeft(g), 0, g.bx, cyH, BLACKNESS);
  for (const Place& c : places) {
    if (!c.locked && !excluded) {  // the scrolling columns never paint over the locked ones
      if (g.v->cxLocked) ExcludeClipRect(hdc, W, 0, ScrollLeft(g), g.v->cyClient);
      excluded = true;
    }
    int x = c.left;
    if (x > pr.right) break;
    int right = x + c.width - g.bx;
    if (right + g.bx < pr.left) continue;
    if (pr.top < cyH) DrawTitle(hdc, g.p, c.index, x, c.width, cyH, g.bx);
    if (grayed && pr.top < cyH) RaisedEdge(hdc, x + g.bx, g.by, g.bx, cyH - 2 * g.by);
    TblPatBlt(hdc, right, 0, g.bx, cyH, BLACKNESS);
    if (c.k == lastLocked) {  // the locking line: solid, one border wider than a grid line
      TblPatBlt(hdc, right, cyH, 2 * g.bx, g.v->cyClient - cyH, BLACKNESS);
    } else if (!((g.p->wFlags2 & F2_SuppressLastColLine) && TblIsLastVisibleColumn(table, c.index))) {
      SelectObject(hdc, g.p->hbrPattern);
      PatBlt(hdc, right, cyH, g.bx, g.v->cyClient - cyH, PATCOPY);
    }
  }
  RestoreDC(hdc, save);
  TblSetColours(table, hdc);
  TblPatBlt(hdc, 0, cyH - g.by, g.v->cxClient, g.by, BLACKNESS);
  SelectObject(hdc, oldBrush);
  // Rows of the upper pane; when split, the split bar and the rows of the split window.
  PaintPane(table, hdc, pr, false);
  g = GeoOf(table);
  if (g.v && IsSplit(g)) {
    int y = g.v->ySplitBar, h = g.v->cySplitBar;
    if (y < pr.bottom && y + h > pr.top) {
      TblPatBlt(hdc, 0, y, g.v->cxClient, g.by, BLACKNESS);
      HBRUSH bar = CreateSolidBrush(GetSysColor(COLOR_ACTIVEBORDER));
      RECT r{0, y + g.by, g.v->cxClient, y + h - g.by};
      FillRect(hdc, &r, bar);
      DeleteObject(bar);
      TblPatBlt(hdc, 0, y + h - g.by, g.v->cxClient, g.by, BLACKNESS);
    }
    PaintPane(table, hdc, pr, true);
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------

TblListViewData* TblListData(TblInstance* p) { return p->lpListViewData ? p->pListView : nullptr; }

int TblListViewColumnX(TblInstance* p, TblListViewData* v, int index) {
  int W = (p->wRowHeaderFlags & TBL_RowHdr_Visible) ? p->wRowHeaderWidth : 0;
  int x = W + v->nHorzOffset;  // locked columns stay put once the offset is taken off
  WORD* order = TblOrder(p);
  for (int k = 0; k < p->nColumns; k++) {
    if (k == p->nLockedColumns) x = W + v->cxLocked;
    if (order[k] == index) return x;
    if (Visible(TblColumns(p)[order[k]])) x += TblColumns(p)[order[k]].wWidth;
  }
  return x;
}

BOOL TblListViewLockColumns(HWND table) {
  Geo g = GeoOf(table);
  if (!g.v) return FALSE;
  int n = std::min<int>(g.p->nLockedWanted, g.p->nColumns), width = 0;
  int room = g.v->cxClient - 2 * g.cw - g.W;
  WORD* order = TblOrder(g.p);
  for (int k = 0; k < n; k++) {
    const TblColumn& c = TblColumns(g.p)[order[k]];
    if (!Visible(c)) continue;
    if (width + c.wWidth > room) {
      n = k;
      break;
    }
    width += c.wWidth;
  }
  if (width) width += g.bx;  // the locking line
  g.p->nLockedColumns = (WORD)n;
  if (width == g.v->cxLocked) return FALSE;
  g.v->cxLocked = (WORD)width;
  TblListViewHorzRange(table);
  return TRUE;
}

BOOL TblListViewCreate(HWND table, int previous, FARPTR* data) {
  if (!*data && !(*data = TblAllocLocal(table, LMEM_ZEROINIT, sizeof(TblListViewData))))
    return FALSE;
  TblInstance* p = TblInst(table);
  p->pListView = (TblListViewData*)TblLockLocal(p->lpListViewData);
  p->ops = kListOps;
  Geo g = GeoOf(table);
  g.v->wFlags |= LV_Creating;
  g.v->cyHeader = (WORD)HeaderHeight(g.p);
  RECT rc;
  GetClientRect(table, &rc);
  g.v->cxClient = (WORD)rc.right, g.v->cyClient = (WORD)rc.bottom;
  InvalidateRect(table, nullptr, TRUE);
  g.v->nHorzPos = g.v->nHorzOffset = 0;
  SendMessage(table, WM_SIZE, SIZE_RESTORED, MAKELONG(rc.right, rc.bottom));
  p = TblInst(table);
  if ((p->wFlags1 & F1_Active) && previous != TBL_ViewColumns)
    TblScrollIntoView(table, p->nFocusRow, 0, TBL_AutoScroll);
  g = GeoOf(table);
  g.v->wFlags &= (WORD)~LV_Creating;
  return TRUE;
}

BOOL TblListViewDestroy(HWND table, FARPTR* data) {
  if (!*data) return FALSE;
  TblFreeLocal(table, *data);
  *data = 0;
  if (TblInstance* p = TblInst(table)) p->pListView = nullptr;
  return TRUE;
}

namespace {

void SetBarRange(HWND table, HWND bar, int lo, int hi, BOOL redraw) {
  if (bar)
    SetScrollRange(bar, SB_CTL, lo, hi, redraw);
  else
    SetScrollRange(table, SB_VERT, lo, hi, redraw);
}

// The split window's range: its split rows, the top kept within them.
void SplitRange(HWND table) {
  Geo g = GeoOf(table);
  if (!IsSplit(g)) return;
  Pane n = PaneOf(g, true);
  int height = g.v->cyClient - g.v->ySplitRows;
  int firstPos = n.first, lastPos = n.last >= n.first ? Pos(g.p, n.last) : n.first - 1;
  int largest = std::max(lastPos - height / std::max(g.R, 1) + 1, firstPos);
  int top = std::max(std::min(BarPos(table, n.bar), largest), firstPos);
  SetScrollRange(n.bar, SB_CTL, firstPos, largest, top == n.top);
  g = GeoOf(table);
  if (top != g.p->nSplitTop) {
    g.p->nSplitTop = (short)top;
    if (g.p->nContextRow < 0) ContextY(g);
    SetScrollPos(n.bar, SB_CTL, top, TRUE);
    if (!g.p->hdcPaint) OpInvalidateRows(table, n.first, n.last, 1, TRUE);
  }
}

}  // namespace

void TblListViewVertRange(HWND table) {
  Geo g = GeoOf(table);
  if (!g.v || !g.p->lpRowStore) return;
  Pane n = PaneOf(g, false);
  bool split = IsSplit(g);
  int pane = (split ? g.v->ySplitBar : g.v->cyClient) + g.by - g.v->cyHeader;
  int first = g.p->nFirstRow;
  int lastPos = g.p->nLastRow >= first ? Pos(g.p, g.p->nLastRow) : first;
  int largest = std::max(lastPos - pane / std::max(g.R, 1) - first + 1, first);
  int oldTop = g.p->nTopRow;
  int top = std::min(BarPos(table, n.bar), largest);
  top = std::max(top, first);
  int rangeEnd = largest;
  if (largest == first && (split || (g.p->wFlags1 & F1_ShowVScroll))) rangeEnd = 0x7FFF;
  BOOL open = (g.p->wFlags2 & F2_CountOpen) != 0;
  LONG style = GetWindowLong(table, GWL_STYLE);
  SetBarRange(table, n.bar, first, rangeEnd, top == oldTop && !open);
  g = GeoOf(table);
  if (((style ^ GetWindowLong(table, GWL_STYLE)) & WS_VSCROLL) && g.p->hdcPaint)
    InvalidateRect(table, nullptr, TRUE);
  if (top != oldTop) {
    if (!(g.v->wFlags & LV_Creating)) {
      g.p->nTopRow = (short)top;
      if (g.p->nContextRow >= 0) ContextY(g);
      OpInvalidateRows(table, TBL_MinRow, TBL_MaxRow, 1, TRUE);
    }
    SetBarPos(table, n.bar, top, !open);
  }
  if (open) {
    MSG m;
    if (!PeekMessage(&m, table, TBL_RedrawThumb, TBL_RedrawThumb, PM_NOREMOVE))
      PostMessage(table, TBL_RedrawThumb, 0, 0);
  }
  if (split) SplitRange(table);
}

void TblListViewHorzRange(HWND table) {
  Geo g = GeoOf(table);
  if (!g.v) return;
  int largest = LargestHorz(g);
  int pos = std::min<int>(g.v->nHorzPos, largest);
  SetScrollRange(table, SB_HORZ, 0, largest, pos == g.v->nHorzPos);
  g = GeoOf(table);
  if (pos != g.v->nHorzPos && !(g.v->wFlags & LV_Creating)) {
    g.v->nHorzPos = (WORD)pos;
    g.v->nHorzOffset = (WORD)OffsetOf(g, pos);
    SetScrollPos(table, SB_HORZ, pos, TRUE);
    InvalidateRect(table, nullptr, TRUE);
  }
}

BOOL TblListViewScroll(HWND table, HWND control, BOOL vertical, int code, int pos) {
  Geo g = GeoOf(table);
  if (!g.v) return FALSE;
  bool split = IsSplit(g);
  if (vertical && split && !control) control = g.v->hwndUpperBar;
  bool lower = vertical && split && control == g.v->hwndSplitBar;  // the split window scrolls
  Pane n = PaneOf(g, lower);
  int current = vertical ? n.top : g.v->nHorzPos;
  int bar = vertical ? SB_VERT : SB_HORZ;
  LONG style = GetWindowLong(table, GWL_STYLE);
  int lo = 0, hi = 0;
  if (control)
    GetScrollRange(control, SB_CTL, &lo, &hi);
  else if (style & (vertical ? WS_VSCROLL : WS_HSCROLL))
    GetScrollRange(table, bar, &lo, &hi);
  if (hi == 0x7FFF) return FALSE;  // nothing to scroll
  RECT rc;
  if (vertical) {
    if (!(style & WS_VSCROLL) && !split) return FALSE;
    rc = RECT{0, n.y0, g.v->cxClient, n.y1};
  } else {
    if (!(style & WS_HSCROLL) && code != 52 && code != 53) return FALSE;
    rc = RECT{std::max(0, g.W + g.v->cxLocked - 1), 0, g.v->cxClient, g.v->cyClient};
  }
  int unit = vertical ? g.R : g.cw;
  int page;
  if (vertical || !(g.p->wFlags2 & F2_HScrollByCols)) {
    page = std::max(1, (vertical ? rc.bottom - rc.top : rc.right - rc.left) / std::max(unit, 1));
  } else {
    std::vector<Stop> stops = Stops(g.p, Avail(g));
    page = 0;
    int room = Avail(g);
    if (code == SB_PAGEUP) {
      for (int n = current - 1; n >= 0 && room - stops[n].width >= 0; n--, page++)
        room -= stops[n].width;
    } else {
      for (int n = current; n < (int)stops.size() && room - stops[n].width >= 0; n++, page++)
        room -= stops[n].width;
    }
    page = std::max(page, 1);
  }
  int move = 0;
  switch (code) {
    case SB_LINEUP:
      move = -1;
      break;
    case SB_LINEDOWN:
      move = 1;
      break;
    case SB_PAGEUP:
      move = -page;
      break;
    case SB_PAGEDOWN:
      move = page;
      break;
    case SB_THUMBPOSITION:
      move = pos - current;
      break;
    case SB_TOP:
      move = -30000;
      break;
    case SB_BOTTOM:
      move = 30000;
      break;
    case 50:
      move = -pos;
      break;
    case 51:
      move = pos;
      break;
    case 52: {  // pixel scroll of the offset alone
      int step = pos * std::min(5 * unit, (int)(rc.right - rc.left) / 2);
      int off = std::max(0, (int)g.v->nHorzOffset + step);
      int dx = g.v->nHorzOffset - off;
      if (!dx) return FALSE;
      g.v->nHorzOffset = (WORD)off;
      ScrollWindow(table, dx, 0, &rc, &rc);
      if (!Busy(g)) UpdateWindow(table);
      if (g.p->hwndEditor) TblPlaceEditor(table);
      return TRUE;
    }
    case 53:
      move = pos - current;
      break;
    default:
      return FALSE;
  }
  if (vertical && !lower && move > 0 && (g.p->wFlags2 & F2_CountOpen)) {
    if (move >= 30000)
      TblGetLastRow(table);
    else
      TblFetchUpTo(table, TblPosToRow(g.p->lpRowStore, current + move + PaneRows(g, n)));
    g = GeoOf(table);
    if (control)
      GetScrollRange(control, SB_CTL, &lo, &hi);
    else
      GetScrollRange(table, bar, &lo, &hi);
  }
  int target = std::clamp(current + move, lo, std::max(lo, hi));
  move = target - current;
  if (!move) return FALSE;
  if (!Busy(g)) UpdateWindow(table);
  BOOL frame = vertical && (g.p->wFlags1 & F1_FocusShown);
  if (frame) TblShowFocus(table, 0, 0);
  g = GeoOf(table);
  if (control)
    SetScrollPos(control, SB_CTL, target, TRUE);
  else
    SetScrollPos(table, bar, target, TRUE);
  MSG m;
  while (PeekMessage(&m, table, TBL_RedrawThumb, TBL_RedrawThumb, PM_REMOVE)) {
  }
  int dx = 0, dy = 0;
  if (vertical)
    dy = -unit * move;
  else
    dx = g.v->nHorzOffset - OffsetOf(g, target);
  int pair[2] = {dx, dy};
  BOOL scroll = TRUE;
  if (auto hook = TblHook<TBLSCROLLHOOK>(g.p, TBL_HookScroll)) scroll = hook(table, pair, &rc);
  g = GeoOf(table);
  if (vertical) {
    (lower ? g.p->nSplitTop : g.p->nTopRow) = (short)target;
    ContextY(g);
  } else {
    g.v->nHorzPos = (WORD)target;
    g.v->nHorzOffset = (WORD)OffsetOf(g, target);
  }
  if (scroll) {
    if (g.p->hdcPaint || (g.v->wFlags & LV_Creating))
      InvalidateRect(table, nullptr, TRUE);
    else
      ScrollWindow(table, pair[0], pair[1], &rc, &rc);
  }
  if (!Busy(g)) UpdateWindow(table);
  if (TblInst(table)->hwndEditor) TblPlaceEditor(table);  // child windows do not move with it
  if (frame) TblShowFocus(table, 0, 1);
  return TRUE;
}

BOOL TblListScrollIntoView(HWND table, int row, HWND column, LONG mode) {
  Geo g = GeoOf(table);
  if (!g.v) return FALSE;
  int kind = HIWORD(mode), sub = LOWORD(mode);
  if (kind == 2) {
    if (row >= 0 && (g.p->wFlags2 & F2_CountOpen) && row > g.p->nLastRow &&
        !TblFetchUpTo(table, row))
      return FALSE;
    g = GeoOf(table);
    if (!TblInRange(g.p, row) || (row < 0 && !IsSplit(g))) return FALSE;
    Pane n = PaneOfRow(g, row);
    int rows = PaneRows(g, n);
    int pos = Pos(g.p, row), T = n.top, L = T + rows;
    int newTop = T;
    if (sub == TBL_ScrollTop)
      newTop = pos;
    else if (sub == TBL_ScrollBottom)
      newTop = pos - rows;
    else if (pos < T)
      newTop = pos;
    else if (pos > L)
      newTop = pos - rows;
    if (newTop != T) TblListViewScroll(table, n.bar, TRUE, SB_THUMBPOSITION, newTop);
    return TRUE;
  }
  if (kind == 1) {  // the editor's caret
    HWND ed = g.p->hwndEditor;
    if (!ed || GetFocus() != ed || !column) return FALSE;
    int i = (int)GetWindowWord(column, GWW_ID) - TBL_ColumnIdBase;
    if (i < 0 || i >= g.p->nColumns || TblIsLockedColumn(table, i)) return TRUE;
    POINT caret;
    GetCaretPos(&caret);
    MapWindowPoints(ed, table, &caret, 1);
    int left = ScrollLeft(g), right = g.v->cxClient;
    if (caret.x >= left && caret.x <= right) return TRUE;
    bool back = caret.x < left;
    RECT er;
    GetWindowRect(ed, &er);
    if (er.right - er.left > Avail(g)) {
      if (g.p->wFlags2 & F2_HScrollByCols) {
        TblListViewScroll(table, 0, FALSE, back ? SB_LINEUP : SB_LINEDOWN, 0);
      } else {
        int d = (back ? left - caret.x : caret.x - right) / std::max(g.cw, 1);
        TblListViewScroll(table, 0, FALSE, back ? 50 : 51, std::max(d + 1, 4));
      }
      return TRUE;
    }
    return TblListScrollIntoView(table, row, column, MAKELONG(TBL_AutoScroll, 3));
  }
  if (kind == 3 && column) {
    int i = (int)GetWindowWord(column, GWW_ID) - TBL_ColumnIdBase;
    if (i < 0 || i >= g.p->nColumns || !Visible(TblColumns(g.p)[i])) return FALSE;
    if (TblIsLockedColumn(table, i)) return TRUE;  // locked: always in view
    int x0 = TblListViewColumnX(g.p, g.v, i) - ScrollLeft(g), w = TblColumns(g.p)[i].wWidth;
    int A = Avail(g);
    int off = g.v->nHorzOffset, target = -1;
    if (!(g.p->wFlags2 & F2_HScrollByCols)) {
      if (x0 < off || w > A)
        target = x0 / std::max(g.cw, 1);
      else if (x0 + w > off + A)
        target = (x0 + w - A + g.cw - 1) / std::max(g.cw, 1);
    } else {
      std::vector<Stop> stops = Stops(g.p, A);
      if (x0 < off || w > A) {
        for (int n = 0; n < (int)stops.size(); n++)
          if (stops[n].offset >= x0) {
            target = n;
            break;
          }
      } else if (x0 + w > off + A) {
        for (int n = 0; n < (int)stops.size(); n++)
          if (x0 + w - stops[n].offset <= A) {
            target = n;
            break;
          }
      }
    }
    if (target >= 0) TblListViewScroll(table, 0, FALSE, 53, target);
    return TRUE;
  }
  return TRUE;
}

// --- input -----------------------------------------------------------------------------------

namespace {

int g_scrollRepeat;  // WM_HSCROLL messages since the last press on the non-client area

// The drag in progress, shared by all tables: one window holds the capture, and no table
// starts a drag while another one runs.
struct Drag {
  int state;   // 0 none, 1 sizing a column, 2 moving a column, 3 moving the split bar,
               // 4/5 (de)selecting rows, 6 sizing the row header
  HDC dc;      // window DC of the feedback
  int x;       // x of the sizing line
  int grab;    // line x less the mouse x at the press
  int column;  // the column being sized
  int minX;    // the line's smallest x
  int maxX;    // sizing the row header: the line's largest x
  int height;  // the line's height
  int anchor;  // row drags: the row pressed
  int end;     // row drags: the row the selection has reached
  bool pane;   // row drags: the drag runs in the split window
  bool moved;  // row drags: the mouse moved at all
  int moves;   // row drags: moves acted on
  DWORD time;  // row drags: when the press happened
};
Drag g_drag;

// Starts a drag when no other runs (one capture at a time, shared by all tables).
bool BeginDrag(HWND table, int state) {
  if (g_drag.state || GetCapture()) return false;
  g_drag.state = state;
  SetCapture(table);
  g_drag.dc = GetDC(table);
  return true;
}

void EndDrag(HWND table) {
  if (g_drag.dc) ReleaseDC(table, g_drag.dc);
  g_drag.dc = 0;
  g_drag.state = 0;
  ReleaseCapture();
}


void DragLine(HWND, int x) { PatBlt(g_drag.dc, x, 0, 1, g_drag.height, DSTINVERT); }

// Moves the drag's feedback (drawn by inversion) to a new place.
void MoveFeedback(HWND table, int to, void (*feedback)(HWND, int)) {
  if (to == g_drag.x) return;
  feedback(table, g_drag.x);
  g_drag.x = to;
  feedback(table, g_drag.x);
}

// A press on a column's right edge in the header band, with sizable columns: the sizing line
// appears at the edge and follows the mouse until the button is let go.
// With the automatic-scrolling style a drag at the window's edge scrolls the view by one
// pixel step (code 52) and puts the mouse back 2 pixels inside; answers the change of the
// offset. The feedback is taken off the screen meanwhile, since the scroll moves the bits.
int AutoScroll(HWND table, int direction, int x, void (*feedback)(HWND, int)) {
  Geo g = GeoOf(table);
  int before = g.v->nHorzOffset;
  feedback(table, g_drag.x);
  TblListViewScroll(table, 0, FALSE, 52, direction);
  g = GeoOf(table);
  int change = g.v->nHorzOffset - before;
  POINT pt{direction > 0 ? g.v->cxClient - 3 : x + 2, 0};
  POINT cur;
  GetCursorPos(&cur);
  ClientToScreen(table, &pt);
  SetCursorPos(pt.x, cur.y);
  g_drag.x -= change;
  feedback(table, g_drag.x);
  return change;
}

// The outline of the moved column's strip, bx and by thick, drawn by inversion.
void DragOutline(HWND table, int x) {
  Geo g = GeoOf(table);
  int w = TblColumns(g.p)[g_drag.column].wWidth;
  RECT r{x, 0, x + w, g.v->cyClient};
  const int t[2] = {g.bx, g.by};
  TblFrameRect(table, g_drag.dc, 0, DSTINVERT, &r, t, FALSE);
}

// A press in the lowest 6 pixels of a column's header, with movable columns: the column's
// outline follows the mouse, and the column goes where the button is let go.
bool StartMoving(HWND table, const Geo& g, int x, int y) {
  if (!(g.p->wFlags1 & F1_MovableCols) || y < g.v->cyHeader - 6) return false;
  int col = ColumnAt(g, x);
  if (col < 0 || x < g.W) return false;
  if (!TblEndEdit(table) || GetKeyState(VK_LBUTTON) >= 0) return true;
  Geo h = GeoOf(table);
  if (!(h.p->wFlags1 & F1_Active) && (h.p->wFlags1 & F1_SelectableCols)) {
    // In design mode the column moved is selected first.
    TblSelectColumn(table, TBL_ColumnIdBase + col, -1, FALSE, FALSE, 1);
    TblNotify(table, TblColumns(TblInst(table))[col].hwnd, TBN_HeaderClick);
    h = GeoOf(table);
  }
  if (!BeginDrag(table, 2)) return true;
  g_drag.column = col;
  g_drag.x = TblListViewColumnX(h.p, h.v, col) - h.v->nHorzOffset;
  g_drag.grab = g_drag.x - x;
  DragOutline(table, g_drag.x);
  return true;
}

void MoveMoving(HWND table, int x) {
  Geo g = GeoOf(table);
  int w = TblColumns(g.p)[g_drag.column].wWidth;
  if (g.p->wFlags2 & F2_AutoScroll) {
    int full = OffsetOf(g, LargestHorz(g));
    if (x <= std::max(g.W, 1) && g.v->nHorzOffset > 0) {
      AutoScroll(table, -1, std::max(g.W, 1), DragOutline);
      x = std::max(g.W, 1) + 2;
    } else if (x >= g.v->cxClient - 1 && g.v->nHorzOffset < full) {
      AutoScroll(table, 1, x, DragOutline);
      x = g.v->cxClient - 3;
    }
    g = GeoOf(table);
  }
  MoveFeedback(table, std::clamp(x + g_drag.grab, -w, g.v->cxClient - 1), DragOutline);
}

void EndMoving(HWND table, int x) {
  DragOutline(table, g_drag.x);
  EndDrag(table);
  Geo g = GeoOf(table);
  int pos = g.v->nHorzPos;
  int target = ColumnAt(g, std::clamp(x, g.W, g.v->cxClient - 1));
  if (target >= 0)
    TblMoveColumn(table, TblColumnPosition(g.p, g_drag.column), TblColumnPosition(g.p, target),
                  TRUE);
  UpdateWindow(table);
  g = GeoOf(table);
  if (g.v->nHorzPos != pos) TblListViewScroll(table, 0, FALSE, 53, pos);
}

bool StartSizing(HWND table, const Geo& g, int x) {
  if (!(g.p->wFlags1 & F1_SizableCols) || x < g.W) return false;
  int index = EdgeAt(g, x);
  if (index < 0) return false;
  if (!TblEndEdit(table) || GetKeyState(VK_LBUTTON) >= 0) return true;
  Geo h = GeoOf(table);
  int left = TblListViewColumnX(h.p, h.v, index) - h.v->nHorzOffset;
  int edge = left + TblColumns(h.p)[index].wWidth;
  if (!BeginDrag(table, 1)) return true;
  g_drag.column = index;
  g_drag.x = edge - h.bx;
  g_drag.grab = g_drag.x - x;
  g_drag.minX = std::max(left + 2 * h.cw, h.W);
  g_drag.height = h.v->cyClient;
  DragLine(table, g_drag.x);
  return true;
}

void MoveSizing(HWND table, int x) {
  Geo g = GeoOf(table);
  if (g_drag.state == 1 && (g.p->wFlags2 & F2_AutoScroll) && x >= g.v->cxClient - 1 &&
      !TblIsLockedColumn(table, g_drag.column)) {
    int change = AutoScroll(table, 1, x, DragLine);
    g_drag.minX = std::max(g_drag.minX - change, g.W);
    x = g.v->cxClient - 3;
  }
  int nx = std::max(x + g_drag.grab, g_drag.minX);
  if (g_drag.state == 6) nx = std::min(nx, g_drag.maxX);
  MoveFeedback(table, nx, DragLine);
}

void EndSizing(HWND table) {
  DragLine(table, g_drag.x);
  EndDrag(table);
  Geo g = GeoOf(table);
  int left = TblListViewColumnX(g.p, g.v, g_drag.column) - g.v->nHorzOffset;
  int pos = g.v->nHorzPos;
  TblSetColumnWidth(table, TBL_ColumnIdBase + g_drag.column, g_drag.x - left + 1);
  UpdateWindow(table);
  g = GeoOf(table);
  if (g.v->nHorzPos != pos) TblListViewScroll(table, 0, FALSE, 53, pos);
}

// The split bar's outline, inverted, while it is dragged (state 3).
void SplitOutline(HWND table, int y) {
  Geo g = GeoOf(table);
  PatBlt(g_drag.dc, 0, y, g.v->cxClient, g.v->cySplitBar, DSTINVERT);
}


void StartSplitDrag(HWND table, const Geo& g, int y) {
  if (!TblEndEdit(table) || GetKeyState(VK_LBUTTON) >= 0) return;
  Geo h = GeoOf(table);
  if (!BeginDrag(table, 3)) return;
  g_drag.x = h.v->ySplitBar;
  g_drag.grab = g_drag.x - y;
  (void)g;
  SplitOutline(table, g_drag.x);
}

void MoveSplitDrag(HWND table, int y) {
  Geo g = GeoOf(table);
  int lo, hi;
  SplitLimits(g, &lo, &hi);
  MoveFeedback(table, std::clamp(y + g_drag.grab, lo, hi), SplitOutline);
}

void EndSplitDrag(HWND table) {
  SplitOutline(table, g_drag.x);
  int y = g_drag.x;
  EndDrag(table);
  TblMoveSplitBar(table, y);
}

// Sizing the row header at its edge in the header band (state 6): the line stays within
// 2cw … client width − 2cw − 1, and the row header takes its x as the new width.
void StartRowHeaderSizing(HWND table, int x) {
  if (!TblEndEdit(table) || GetKeyState(VK_LBUTTON) >= 0) return;
  Geo g = GeoOf(table);
  if (!BeginDrag(table, 6)) return;
  g_drag.x = g.W - g.bx;
  g_drag.grab = g_drag.x - x;
  g_drag.minX = 2 * g.cw;
  g_drag.maxX = g.v->cxClient - 2 * g.cw - 1;
  g_drag.height = g.v->cyClient;
  DragLine(table, g_drag.x);
}

void EndRowHeaderSizing(HWND table) {
  DragLine(table, g_drag.x);
  int x = g_drag.x;
  EndDrag(table);
  SendMessage(table, TBL_SetRowHdrWidth, (WPARAM)x, 0);
  UpdateWindow(table);
}

// A row drag: each move selects (state 4) or deselects (state 5) the rows on the way from the
// end row to the row under the mouse; rows left behind towards the anchor lose their selection.
void MoveRows(HWND table, int y, const MSG* move) {
  Geo g = GeoOf(table);
  MSG m;
  // A release already queued makes the move moot, except for the one made at the release.
  if (move && PeekMessage(&m, table, WM_LBUTTONUP, WM_LBUTTONUP, PM_NOREMOVE)) return;
  Pane n = PaneOf(g, g_drag.pane);
  int top = n.top, rows = PaneRows(g, n) + 1;
  int pos = y < n.y0 ? top - 1 : std::min((y - n.y0) / g.R + top, top + rows);
  if (n.last < n.first) return;
  int first = Pos(g.p, n.first), last = Pos(g.p, n.last);
  int r = TblPosToRow(g.p->lpRowStore, std::clamp(pos, first, last));
  if (r == g_drag.end) return;
  bool visible = pos >= top && pos < top + rows;
  // Rows out of view are acted on only after half the double-click time since the press, so
  // that a quick press does not scroll.
  if (!visible && !g_drag.moves && GetTickCount() - g_drag.time < GetDoubleClickTime() / 2) return;
  if (g.p->wFlags2 & F2_SingleSelection) {
    TblSelectRow(table, r, -1, FALSE, FALSE, 1);
    TblNotify(table, 0, TBN_RowSelected);
    g_drag.end = r;
  } else {
    int step = r > g_drag.end ? 1 : -1;
    int lo = std::min(g_drag.anchor, r), hi = std::max(g_drag.anchor, r);
    for (int x = step > 0 ? g_drag.end + 1 : g_drag.end; step > 0 ? x <= r : x > r; x += step) {
      TblInstance* p = TblInst(table);
      WORD f = 0;
      TblStoreGetRowFlags(p->lpRowStore, x, &f);
      if (f & ROW_Hidden) continue;
      BOOL want = g_drag.state == 4 && x >= lo && x <= hi;
      if (((f & ROW_Selected) != 0) != (want != 0) &&
          TblSetRowFlags(table, TblRowToFetch(p->lpRowStore, x), ROW_Selected, want))
        TblNotify(table, 0, TBN_RowSelected);
    }
    g_drag.end = r;
  }
  TblScrollIntoView(table, g_drag.end, 0, TBL_AutoScroll);
  g_drag.moves++;
  g = GeoOf(table);
  // While the view scrolls the selection keeps growing with the mouse at rest outside the pane.
  if (PaneOf(g, g_drag.pane).top != top && move &&
      !PeekMessage(&m, table, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_NOREMOVE))
    PostMessage(table, WM_MOUSEMOVE, move->wParam, move->lParam);
}

void EndRows(HWND table, int y) {
  if (g_drag.moved) {  // one more move at the release point, even when every move was dropped
    MoveRows(table, y, nullptr);
    TblInstance* p = TblInst(table);
    if (g_drag.end != p->nFocusRow) {
      BOOL refused;
      TblSetFocusCell(table, g_drag.end, 0, 0, 0, FALSE, &refused);
    }
  }
  EndDrag(table);
}
BOOL g_inVScroll;

// The pane under y: the split window below the split bar, else the upper pane.
bool InSplitPane(const Geo& g, int y) { return IsSplit(g) && y >= g.v->ySplitRows; }
bool InSplitBar(const Geo& g, int y) {
  return IsSplit(g) && y >= g.v->ySplitBar && y < g.v->ySplitRows;
}

// The row under y in its pane, or TBL_TempRow when the pane has no row there.
int PaneRowAt(const Geo& g, int y) {
  Pane n = PaneOf(g, InSplitPane(g, y));
  int row = TblPosToRow(g.p->lpRowStore, std::max(0, y - n.y0) / std::max(g.R, 1) + n.top);
  return n.split && (row > n.last || row < n.first) ? TBL_TempRow : row;
}

void KeyDown(HWND table, WPARAM vk) {
  Geo g = GeoOf(table);
  BOOL ctrl = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0;
  TblInstance* p = g.p;
  Pane n = PaneOfRow(g, p->nFocusRow);  // the keys move within the focus row's pane
  int firstPos = Pos(p, n.first), lastPos = n.last >= n.first ? Pos(p, n.last) : firstPos - 1;
  int focusPos = Pos(p, p->nFocusRow), rows = PaneRows(g, n) + 1;
  int target = focusPos, mode = TBL_AutoScroll;
  BOOL select = TRUE, range = FALSE;
  switch (vk) {
    case VK_INSERT:
    case VK_TAB: {
      // The focus goes to the first editable column, unless Shift or Ctrl is down or, for
      // Insert, the table says that Insert does not edit.
      int column = ctrl || shift || (vk == VK_INSERT && (p->wFlags1 & F1_NoInsertEdit))
                       ? 0
                       : TblFirstEditableColumn(table);
      BOOL refused;
      if (column) {
        TblSetFocusCell(table, p->nFocusRow, TblColumns(p)[column - TBL_ColumnIdBase].hwnd, -1,
                        -1, FALSE, &refused);
        return;
      }
      TblSelectRow(table, p->nFocusRow, -1, FALSE, FALSE, 1);
      return;
    }
    case VK_SPACE:
      if (p->wFlags2 & F2_SingleSelection) return;
      TblSetRowFlags(
          table, TblRowToFetch(p->lpRowStore, p->nFocusRow), ROW_Selected,
          !TblRowHasFlags(table, TblRowToFetch(p->lpRowStore, p->nFocusRow), ROW_Selected));
      TblScrollIntoView(table, p->nFocusRow, 0, TBL_AutoScroll);
      if (TblInRange(TblInst(table), TblInst(table)->nFocusRow))
        TblNotify(table, 0, TBN_RowSelected);
      return;
    case VK_PRIOR:
      target = n.top - (rows - 1);
      mode = TBL_ScrollTop, range = TRUE;
      break;
    case VK_NEXT: {
      target = n.top + rows - 1;
      mode = TBL_ScrollTop, range = TRUE;
      if (!n.split && (p->wFlags2 & F2_CountOpen)) {
        int row = TblPosToRow(p->lpRowStore, target);
        if (!TblFetchUpTo(table, row)) {
          TblGetLastRow(table);
        }
        p = TblInst(table);
        lastPos = Pos(p, p->nLastRow);
      }
      break;
    }
    case VK_END:
      if (!n.split) {
        if (p->wFlags2 & F2_CountOpen) TblGetLastRow(table);
        p = TblInst(table);
        lastPos = p->nLastRow >= p->nFirstRow ? Pos(p, p->nLastRow) : -1;
      }
      target = lastPos, mode = TBL_ScrollBottom, range = TRUE;
      break;
    case VK_HOME:
      target = firstPos, mode = TBL_ScrollTop, range = TRUE;
      break;
    case VK_LEFT:
    case VK_RIGHT:
      TblListViewScroll(table, 0, FALSE, vk == VK_LEFT ? SB_PAGEUP : SB_PAGEDOWN, 0);
      return;
    case VK_UP:
    case VK_DOWN: {
      target = focusPos + (vk == VK_UP ? -1 : 1);
      WORD f = 0;
      TblStoreGetRowFlags(p->lpRowStore, p->nFocusRow, &f);
      select = (f & ROW_Selected) != 0;
      break;
    }
    default:
      return;
  }
  if (lastPos < firstPos) return;
  target = std::clamp(target, firstPos, lastPos);
  int oldFocus = p->nFocusRow;
  HCURSOR old = 0;
  if (std::abs(target - focusPos) > 1 && (p->wFlags2 & F2_ShowWaitCursor))
    old = SetCursor(LoadCursor(0, IDC_WAIT));
  for (int t = target; t >= firstPos; t--) {
    p = TblInst(table);
    if (TblSelectRow(table, TblPosToRow(p->lpRowStore, t), mode, ctrl, shift, select)) break;
  }
  if (old) SetCursor(old);
  p = TblInst(table);
  if (p->nFocusRow == oldFocus) return;
  TblNotify(table, 0, TBN_RowSelected);
  if (range && shift && !ctrl && !(p->wFlags2 & F2_SingleSelection)) {
    int a = std::min<int>(oldFocus, p->nFocusRow), b = std::max<int>(oldFocus, p->nFocusRow);
    for (int r = a; r <= b; r++) {
      p = TblInst(table);
      WORD f = 0;
      TblStoreGetRowFlags(p->lpRowStore, r, &f);
      if (f & (ROW_Hidden | ROW_Selected)) continue;
      if (TblSetRowFlags(table, TblRowToFetch(p->lpRowStore, r), ROW_Selected, TRUE))
        TblNotify(table, 0, TBN_RowSelected);
    }
  }
}

// A row drag from the row pressed: selecting (state 4) when the row is now selected or with
// single selection, else deselecting (state 5).
void StartRowDrag(HWND table, int row) {
  TblInstance* p = TblInst(table);
  WORD f = 0;
  TblStoreGetRowFlags(p->lpRowStore, row, &f);
  if (!BeginDrag(table, (p->wFlags2 & F2_SingleSelection) || (f & ROW_Selected) ? 4 : 5)) return;
  ReleaseDC(table, g_drag.dc);  // row drags draw no feedback
  g_drag.dc = 0;
  g_drag.anchor = g_drag.end = row;
  g_drag.pane = row < 0;
  g_drag.moves = 0;
  g_drag.moved = false;
  g_drag.time = GetTickCount();
}

void ButtonDown(HWND table, UINT msg, WPARAM keys, int x, int y) {
  if (g_drag.state) return;  // a drag runs (in this table or another): no second one
  Geo g = GeoOf(table);
  bool header = y < g.v->cyHeader;
  if (msg == WM_LBUTTONDOWN && header && OpHitTest(table, 16, y, x)) {
    StartRowHeaderSizing(table, x);
    return;
  }
  if (msg == WM_LBUTTONDOWN && header && (StartSizing(table, g, x) || StartMoving(table, g, x, y)))
    return;
  if (msg == WM_LBUTTONDOWN && InSplitBar(g, y) && (g.p->wFlags2 & F2_MovableSplit)) {
    StartSplitDrag(table, g, y);
    return;
  }
  int col = ColumnAt(g, x);
  HWND colWnd = col >= 0 ? TblColumns(g.p)[col].hwnd : 0;
  bool corner = header && x < g.W, rowHeader = !header && x < g.W && !InSplitBar(g, y);
  if (msg == WM_LBUTTONDBLCLK) {
    if (header && col >= 0 && (g.p->wFlags1 & F1_HeaderDblClk) &&
        !(TblColumns(g.p)[col].dwFlags & COL_NoHeaderToggle)) {
      TblSetColumnFlags(table, TBL_ColumnIdBase + col, COL_Grayed,
                        !(TblColumns(g.p)[col].dwFlags & COL_Grayed));
      TblNotify(table, colWnd, TBN_HeaderToggled);
      return;
    }
    if (rowHeader && PaneRowAt(g, y) == g.p->nFocusRow) {
      TblNotify(table, 0, TBN_RowHeaderDblClk);
      return;
    }
    TblNotify(table, colWnd,
              corner ? TBN_CornerDblClk : header && col >= 0 ? TBN_HeaderDblClk : TBN_Activated);
    return;
  }
  if (msg == WM_RBUTTONDOWN) {
    if (!header && !InSplitBar(g, y) && (g.p->wFlags1 & F1_RightSelects) &&
        (g.p->wFlags1 & F1_Active)) {
      int row = PaneRowAt(g, y);
      if (row != TBL_TempRow && (row < 0 || row <= g.p->nLastRow) &&
          TblSelectRow(table, row, TBL_AutoScroll, (keys & MK_CONTROL) != 0,
                       (keys & MK_SHIFT) != 0, 1)) {
        if (GetKeyState(VK_RBUTTON) < 0) StartRowDrag(table, row);
        TblNotify(table, 0, TBN_RowSelected);
      }
    }
    g = GeoOf(table);
    colWnd = col >= 0 ? TblColumns(g.p)[col].hwnd : 0;
    TblNotify(table, colWnd,
              corner                    ? TBN_CornerRightClick
              : header && col >= 0      ? TBN_HeaderRightClick
                                        : TBN_RightClick);
    return;
  }
  if (msg == WM_LBUTTONDOWN && !header && !InSplitBar(g, y) && (g.p->wFlags1 & F1_ColumnInsert)) {
    // A press at a column's edge below the header asks the owner for a column after it (at the
    // row header's edge, before the first column).
    int asked = -1;
    if (g.W && std::abs(x - g.W) <= 3) asked = 0x8FFF;
    int edge = x >= g.W ? EdgeAt(g, x) : -1;
    if (asked < 0 && edge >= 0) asked = TBL_ColumnIdBase + edge;
    if (asked >= 0 && TblAskColumnInsert(table, asked)) return;
    g = GeoOf(table);
  }
  if (msg == WM_LBUTTONDOWN && header && col >= 0 && x >= g.W &&
      (g.p->wFlags1 & F1_SelectableCols)) {
    // A press on a column's header selects the column (Shift toggles it among the others).
    BOOL shift = (keys & MK_SHIFT) != 0;
    TblSelectColumn(table, TBL_ColumnIdBase + col, TBL_AutoScroll, (keys & MK_CONTROL) != 0, shift,
                    shift ? -1 : 1);
    TblNotify(table, colWnd, TBN_HeaderClick);
    return;
  }
  if (!(g.p->wFlags1 & F1_Active)) return;
  if (header) {
    if (corner) {
      TblNotify(table, 0, TBN_CornerClick);
      return;
    }
    if (g.p->wFlags1 & F1_SelectableCols) return;
    // Over an editable column the focus row's cell of that column is edited; over any other
    // the focus stays on its row without a cell.
    BOOL refused;
    if (col >= 0 && (TblColumns(g.p)[col].dwFlags & COL_Editable)) {
      if (TblSetFocusCell(table, g.p->nFocusRow, colWnd, -1, -1, FALSE, &refused))
        TblNotify(table, colWnd, TBN_RowSelected);
      return;
    }
    TblSetFocusCell(table, g.p->nFocusRow, 0, 0, 0x7FFF, FALSE, &refused);
    return;
  }
  int row = PaneRowAt(g, y);
  if (row == TBL_TempRow || (row >= 0 && row > g.p->nLastRow)) return;
  if (!rowHeader && !InSplitBar(g, y) && col >= 0 &&
      (TblColumns(g.p)[col].dwFlags & COL_Editable)) {
    BOOL refused;  // an editable cell: edited at the point pressed (the report names its column)
    if (TblSetFocusCell(table, row, colWnd, x, y, TRUE, &refused))
      TblNotify(table, colWnd, TBN_RowSelected);
    return;
  }
  if (!TblSelectRow(table, row, TBL_AutoScroll, (keys & MK_CONTROL) != 0, (keys & MK_SHIFT) != 0,
                    1))
    return;
  if (GetKeyState(VK_LBUTTON) < 0) StartRowDrag(table, row);  // the button is still down
  if (rowHeader) TblNotify(table, 0, TBN_RowHeaderClick);
  TblNotify(table, 0, TBN_RowSelected);
}

// The cursor for a place of the client area.
HCURSOR CursorAt(HWND table, int x, int y) {
  Geo g = GeoOf(table);
  if (InSplitBar(g, y)) return (g.p->wFlags2 & F2_MovableSplit) ? g.p->hcurSplit : g.p->hcurArrow;
  if (y < g.v->cyHeader) {
    if (OpHitTest(table, 16 | 1, y, x)) return g.p->hcurSize;
    return OpHitTest(table, 2, y, x) ? g.p->hcurMove : g.p->hcurArrow;
  }
  if (OpHitTest(table, 4, y, x)) return g.p->hcurInsert;
  // A point in the row header counts as over the first column.
  int col = x < g.W ? -1 : ColumnAt(g, x);
  if (x < g.W) {
    std::vector<Place> places = Places(g);
    if (!places.empty()) col = places.front().index;
  }
  if (col < 0 || !(TblColumns(g.p)[col].dwFlags & COL_Editable)) return g.p->hcurCell;
  if (x < g.W) return g.p->hcurArrow;
  BYTE t = TblColumns(g.p)[col].bCellType;
  return t == TBL_CellBitmap                            ? g.p->hcurBitmapCell
         : t == TBL_CellText || t == TBL_CellOwnerDrawn ? g.p->hcurIBeam
                                                        : g.p->hcurArrow;
}

BOOL SetCursorFor(HWND table, int x, int y) {
  SetCursor(CursorAt(table, x, y));
  return TRUE;
}

}  // namespace

BOOL TblListViewMessage(LRESULT* result, HWND table, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {  // the view's messages; the rest go on to the core at once
    case WM_CREATE:
    case WM_SIZE:
    case WM_GETMINMAXINFO:
    case WM_SETCURSOR:
    case WM_NCLBUTTONDOWN:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case TBL_RedrawThumb:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_GETDLGCODE:
    case WM_KEYDOWN:
      break;
    case WM_MOUSEMOVE: {  // a drag's own handling; the core then goes on
      MSG move{table, msg, wParam, lParam, 0, {0, 0}};
      if (g_drag.state == 1 || g_drag.state == 6) MoveSizing(table, (short)LOWORD(lParam));
      if (g_drag.state == 2) MoveMoving(table, (short)LOWORD(lParam));
      if (g_drag.state == 3) MoveSplitDrag(table, (short)HIWORD(lParam));
      if (g_drag.state == 4 || g_drag.state == 5) {
        g_drag.moved = true;
        MoveRows(table, (short)HIWORD(lParam), &move);
      }
      return FALSE;
    }
    case WM_RBUTTONUP:
      if (g_drag.state == 4 || g_drag.state == 5) EndRows(table, (short)HIWORD(lParam));
      return FALSE;
    case WM_LBUTTONUP:
      if (g_drag.state == 1) EndSizing(table);
      if (g_drag.state == 6) EndRowHeaderSizing(table);
      if (g_drag.state == 2) EndMoving(table, (short)LOWORD(lParam));
      if (g_drag.state == 3) EndSplitDrag(table);
      if (g_drag.state == 4 || g_drag.state == 5) EndRows(table, (short)HIWORD(lParam));
      return FALSE;
    case WM_KILLFOCUS:
      if (g_drag.state == 4 || g_drag.state == 5) EndDrag(table);  // a row drag is cancelled
      return FALSE;
    default:
      return FALSE;
  }
  Geo g = GeoOf(table);
  if (!g.v) return FALSE;
  *result = 0;
  BOOL active = (g.p->wFlags1 & F1_Active) != 0;
  switch (msg) {
    case WM_CREATE:
    case WM_SIZE: {
      if (msg == WM_SIZE &&
          (wParam == SIZE_MINIMIZED || wParam == SIZE_MAXSHOW || wParam == SIZE_MAXHIDE))
        return FALSE;
      RECT rc;
      GetClientRect(table, &rc);
      g.v->cxClient = (WORD)(rc.right - (g.v->hwndUpperBar ? g.v->cxBar : 0));
      g.v->cyClient = (WORD)rc.bottom;
      if (msg == WM_CREATE) return FALSE;
      if (IsSplit(g)) {  // the split window keeps its height
        TblListViewData* v = g.v;
        if ((g.p->wFlags2 & F2_MovableSplit) && v->cyClient - v->cySplit < v->cyHeader + g.R)
          v->cySplit = (WORD)std::max(0, (v->cyClient - v->cyHeader) / 2);
        int y = std::max<int>(v->cyHeader, v->cyClient - v->cySplit);
        v->ySplitBar = (WORD)y;
        v->ySplitRows = (WORD)(y + v->cySplitBar);
        MoveWindow(v->hwndUpperBar, v->cxClient, 0, v->cxBar, v->ySplitBar, TRUE);
        MoveWindow(v->hwndSplitBar, v->cxClient, v->ySplitRows, v->cxBar,
                   std::max(0, v->cyClient - v->ySplitRows), TRUE);
        g = GeoOf(table);
      }
      if (g.p->wFlags2 & F2_CountOpen) {
        g.p->nFetchAhead = (WORD)(PaneRows(g) + 2);  // the visible rows (PaneRows + 1), one more
        TblExtendOpenRange(table);
      }
      TblListViewLockColumns(table);
      TblListViewHorzRange(table);
      TblListViewVertRange(table);
      return FALSE;
    }
    case WM_GETMINMAXINFO: {
      *result = TblDefWindowProc(table, g.p, msg, wParam, lParam);
      g = GeoOf(table);
      if (g.W && lParam) {  // room for the row header and two characters of a column
        RECT w, c;
        GetWindowRect(table, &w);
        GetClientRect(table, &c);
        int frame = (w.right - w.left) - c.right;
        auto* mm = (MINMAXINFO*)lParam;
        mm->ptMinTrackSize.x = 2 * g.cw + g.W + frame + g.v->cxBar + 1;
      }
      return TRUE;
    }
    case WM_SETCURSOR: {
      LRESULT r = TblDefWindowProc(table, g.p, msg, wParam, lParam);
      if (r) {
        *result = r;
        return TRUE;
      }
      if ((HWND)wParam != table || LOWORD(lParam) != HTCLIENT || g_drag.state) return FALSE;
      POINT pt;
      GetCursorPos(&pt);
      ScreenToClient(table, &pt);
      *result = SetCursorFor(table, pt.x, pt.y);
      return TRUE;
    }
    case WM_NCLBUTTONDOWN:
      g_scrollRepeat = 0;
      return FALSE;
    case WM_HSCROLL: {
      g_scrollRepeat++;
      int code = (int)wParam, pos = (short)LOWORD(lParam);
      int accel = std::max(1, std::min(g_scrollRepeat, g.v->cxClient / 3 / std::max(g.cw, 1)));
      if (code == SB_LINEUP)
        code = 50, pos = accel;
      else if (code == SB_LINEDOWN && !(g.p->wFlags2 & F2_HScrollByCols))
        code = 51, pos = accel;
      TblListViewScroll(table, 0, FALSE, code, pos);
      return TRUE;
    }
    case WM_VSCROLL: {
      if (g_inVScroll) return FALSE;
      int code = (int)wParam, pos = (short)LOWORD(lParam);
      HWND control = (HWND)HIWORD(lParam);  // a pane's scroll bar, or 0
      if (control != g.v->hwndUpperBar && control != g.v->hwndSplitBar) control = 0;
      if ((g.p->wFlags2 & F2_CountOpen) && code == SB_THUMBPOSITION &&
          control != g.v->hwndSplitBar) {
        int lo, hi;
        if (control)
          GetScrollRange(control, SB_CTL, &lo, &hi);
        else
          GetScrollRange(table, SB_VERT, &lo, &hi);
        if (pos >= hi) code = SB_BOTTOM;
      }
      HCURSOR old = 0;
      if ((g.p->wFlags2 & F2_ShowWaitCursor) &&
          (code == SB_PAGEUP || code == SB_PAGEDOWN || code == SB_THUMBPOSITION || code == SB_TOP ||
           code == SB_BOTTOM))
        old = SetCursor(LoadCursor(0, IDC_WAIT));
      g_inVScroll = TRUE;
      TblListViewScroll(table, control, TRUE, code, pos);
      g_inVScroll = FALSE;
      UpdateWindow(table);
      if (old) SetCursor(old);
      return TRUE;
    }
    case TBL_RedrawThumb: {
      MSG m;
      while (PeekMessage(&m, table, TBL_RedrawThumb, TBL_RedrawThumb, PM_REMOVE)) {
      }
      HWND bar = IsSplit(g) ? g.v->hwndUpperBar : 0;
      SetBarPos(table, bar, BarPos(table, bar), TRUE);
      return TRUE;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
      ButtonDown(table, msg, wParam, (short)LOWORD(lParam), (short)HIWORD(lParam));
      if (msg == WM_RBUTTONDOWN) return FALSE;
      return TRUE;
    case WM_GETDLGCODE:
      if (!active) return FALSE;
      *result = DLGC_WANTARROWS;
      return TRUE;
    case WM_KEYDOWN:
      if (!active) return FALSE;
      KeyDown(table, wParam);
      return TRUE;
    default:
      return FALSE;
  }
}
