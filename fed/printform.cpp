// Printing forms: see printform.h. Every control kind prints with the job's one-pixel pen and
// no fill; texts print black on an opaque white background unless said otherwise.
#include "fed/printform.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "fed/paint.h"
#include "fed/picture.h"
#include "fed/wspec.h"
#include "platform/win/controls/controls.h"
#include "platform/win/gdi/gdi.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/user/user.h"
#include "runtime/format.h"
#include "shell/print.h"

namespace {

FedPrintJob g_job;

BOOL IsVisible(HWND hwnd) { return (GetWindowLong(hwnd, GWL_STYLE) & WS_VISIBLE) != 0; }

std::string WindowText(HWND hwnd) {
  int n = GetWindowTextLength(hwnd);
  std::string s((size_t)std::max(n, 0) + 1, '\0');
  n = GetWindowText(hwnd, s.data(), (int)s.size());
  s.resize((size_t)std::max(n, 0));
  return s;
}

// The character size of the font selected on the DC.
SIZE DcCharSize(HDC dc) {
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  return {(LONG)WobGetAvgCharWidth(&tm, dc), tm.tmHeight};
}

// Texts and captions end on whole lines: as many lines (of the character height and 5 pixels)
// as the height holds, at least one, and one more when what is left is most of a line.
int WholeLinesHeight(int height, int ch) {
  int n = std::max(1, height / (ch + 5));
  if (height - n * ch >= ch * 3 / 4) n++;
  return n * (ch + 5);
}

// The print hook (slot 16) for one control: its rectangle in device units, with its top-left
// corner as the origin.
void ControlHook(HWND hwnd, HDC dc, const RECT& r) {
  auto hook = FedHook<FH_PRINT>();
  if (!hook) return;
  POINT p[2] = {{r.left, r.top}, {r.right, r.bottom}};
  LPtoDP(dc, p, 2);
  int saved = SaveDC(dc);
  SetMapMode(dc, MM_TEXT);
  SetWindowOrg(dc, 0, 0);
  SetViewportOrg(dc, p[0].x, p[0].y);
  hook(hwnd, dc, RECT{0, 0, p[1].x - p[0].x, p[1].y - p[0].y});
  RestoreDC(dc, saved);
}

// An arrow filling a box, pointing up, down, left or right (0-3), in fifths of the box.
void Arrow(HDC dc, const RECT& box, int direction) {
  static const int kUp[8][2] = {{5, 2}, {8, 6}, {6, 6}, {6, 8}, {4, 8}, {4, 6}, {2, 6}, {5, 2}};
  int w = box.right - box.left, h = box.bottom - box.top;
  POINT pts[8];
  for (int i = 0; i < 8; i++) {
    int along = kUp[i][0], across = kUp[i][1];   // tenths
    int x = along, y = across;
    if (direction == 1) y = 10 - across;
    if (direction == 2) x = across, y = along;
    if (direction == 3) x = 10 - across, y = along;
    pts[i] = {box.left + w * x / 10, box.top + h * y / 10};
  }
  HGDIOBJ was = SelectObject(dc, GetStockObject(BLACK_BRUSH));
  Polygon(dc, pts, 8);
  SelectObject(dc, was);
}

// A scroll bar: its outline, an end box with an arrow at each end and the thumb at the
// position scaled into the range.
void PrintScrollBar(HDC dc, const RECT& r, BOOL vertical, int minimum, int maximum, int pos) {
  Rectangle(dc, r.left, r.top, r.right, r.bottom);
  int length = vertical ? r.bottom - r.top : r.right - r.left;
  int metric = GetSystemMetrics(vertical ? SM_CYVTHUMB : SM_CXHTHUMB);
  int box = std::min(length / 2, WobScaleToDevice(dc, metric, vertical));
  if (box <= 0) return;
  RECT a = r, b = r;
  if (vertical) a.bottom = r.top + box, b.top = r.bottom - box;
  else a.right = r.left + box, b.left = r.right - box;
  Rectangle(dc, a.left, a.top, a.right, a.bottom);
  Rectangle(dc, b.left, b.top, b.right, b.bottom);
  Arrow(dc, a, vertical ? 0 : 2);
  Arrow(dc, b, vertical ? 1 : 3);
  int track = length - 3 * box;
  if (maximum <= minimum || track < 0) return;
  int at = box + (int)((LONG)(std::clamp(pos, minimum, maximum) - minimum) * track / (maximum - minimum));
  RECT t = r;
  if (vertical) t.top = r.top + at, t.bottom = t.top + box;
  else t.left = r.left + at, t.right = t.left + box;
  Rectangle(dc, t.left, t.top, t.right, t.bottom);
}

int ScrollWidth(HDC dc, BOOL vertical) {
  return WobScaleToDevice(dc, GetSystemMetrics(vertical ? SM_CYHSCROLL : SM_CXVSCROLL), vertical);
}

// The border and scroll bars of a list or multi-line field; the area left inside.
RECT PrintListFrame(HWND hwnd, HDC dc, const RECT& r, BOOL border) {
  DWORD style = (DWORD)GetWindowLong(hwnd, GWL_STYLE);
  int pw = WobPenWidth(dc);
  if (border) Rectangle(dc, r.left, r.top, r.right, r.bottom);
  RECT inner = r;
  if (border) InflateRect(&inner, -pw, -pw);
  int minimum, maximum;
  if (style & WS_VSCROLL) {
    int w = ScrollWidth(dc, FALSE);
    GetScrollRange(hwnd, SB_VERT, &minimum, &maximum);
    PrintScrollBar(dc, {r.right - w, r.top, r.right, r.bottom - ((style & WS_HSCROLL) ? ScrollWidth(dc, TRUE) : 0)},
                   TRUE, minimum, maximum, GetScrollPos(hwnd, SB_VERT));
    inner.right = r.right - w;
  }
  if (style & WS_HSCROLL) {
    int h = ScrollWidth(dc, TRUE);
    GetScrollRange(hwnd, SB_HORZ, &minimum, &maximum);
    PrintScrollBar(dc, {r.left, r.bottom - h, inner.right, r.bottom}, FALSE, minimum, maximum, GetScrollPos(hwnd, SB_HORZ));
    inner.bottom = r.bottom - h;
  }
  return inner;
}

// Items of a list, one per line from the top index, as many as fit.
void PrintItems(HDC dc, const RECT& inner, SIZE c, const std::vector<std::string>& items, int top) {
  int saved = SaveDC(dc);
  IntersectClipRect(dc, inner.left, inner.top, inner.right, inner.bottom);
  SetBkMode(dc, TRANSPARENT);
  int y = inner.top;
  for (int i = std::max(top, 0); i < (int)items.size() && y + c.cy <= inner.bottom; i++, y += c.cy) {
    RECT line = {inner.left + c.cx / 2, y, inner.right - c.cx / 2, y + c.cy};
    DrawText(dc, items[i].c_str(), (int)items[i].size(), &line, DT_SINGLELINE | DT_NOPREFIX | DT_EXPANDTABS);
  }
  RestoreDC(dc, saved);
}

std::vector<std::string> ListItems(HWND list, UINT countMsg, UINT lengthMsg, UINT textMsg) {
  std::vector<std::string> items;
  LRESULT n = SendMessage(list, countMsg, 0, 0);
  for (LRESULT i = 0; i < n; i++) {
    LRESULT len = SendMessage(list, lengthMsg, (WPARAM)i, 0);
    std::string s((size_t)std::max<LRESULT>(len, 0) + 1, '\0');
    LRESULT got = SendMessage(list, textMsg, (WPARAM)i, (LPARAM)s.data());
    s.resize((size_t)std::clamp<LRESULT>(got, 0, std::max<LRESULT>(len, 0)));
    items.push_back(s);
  }
  return items;
}

// Whether a field's text must not print: password fields and fields of the Invisible format
// (they hide their text on the screen too).
BOOL HidesText(HWND hwnd) {
  return (GetWindowLong(hwnd, GWL_STYLE) & ES_PASSWORD) || FmtFieldFormat(hwnd, FMT_ATTR_FORMAT) == FMT_Format_Invisible;
}

void PrintFieldLines(HWND hwnd, HDC dc, const RECT& r, SIZE c) {
  RECT inner = PrintListFrame(hwnd, dc, r, WobEditHasBorder(hwnd) || (GetWindowLong(hwnd, GWL_STYLE) & WS_BORDER));
  if (HidesText(hwnd)) return;
  int first = (int)SendMessage(hwnd, EM_GETFIRSTVISIBLELINE, 0, 0);
  int count = (int)SendMessage(hwnd, EM_GETLINECOUNT, 0, 0);
  int shift = GetScrollPos(hwnd, SB_HORZ) * c.cx;
  int saved = SaveDC(dc);
  IntersectClipRect(dc, inner.left, inner.top, inner.right, inner.bottom);
  int y = inner.top + c.cy / 4;
  for (int i = std::max(first, 0); i < count && y < inner.bottom; i++, y += c.cy) {
    char buf[1026];
    SetWord((BYTE*)buf, 0, (WORD)(sizeof buf - 1));
    int n = (int)SendMessage(hwnd, EM_GETLINE, (WPARAM)i, (LPARAM)buf);
    n = std::clamp(n, 0, (int)sizeof buf - 1);
    TabbedTextOut(dc, inner.left + c.cx / 2 - shift, y, buf, n, 0, nullptr, inner.left);
  }
  RestoreDC(dc, saved);
}

void PrintField(HWND hwnd, HDC dc, const RECT& r, SIZE c) {
  DWORD style = (DWORD)GetWindowLong(hwnd, GWL_STYLE);
  if (style & ES_MULTILINE) {
    PrintFieldLines(hwnd, dc, r, c);
    return;
  }
  if (WobEditHasBorder(hwnd)) Rectangle(dc, r.left, r.top, r.right, r.bottom);
  if (HidesText(hwnd)) return;
  std::string text = WindowText(hwnd);
  RECT t = {r.left + c.cx / 2, r.top + c.cy / 4, r.right - c.cx / 2, r.bottom};
  UINT align = ((UINT)FedQueryObject(hwnd, FQ_JUSTIFY) & 3) | (style & 3);
  DrawText(dc, text.c_str(), (int)text.size(), &t, align | DT_NOPREFIX | DT_EXTERNALLEADING | DT_EXPANDTABS);
}

void PrintButton(HWND hwnd, HDC dc, const RECT& r, BOOL fOption) {
  int pw = WobPenWidth(dc);
  RoundRect(dc, r.left, r.top, r.right, r.bottom, 4 * pw, 4 * pw);
  RECT in = r;
  InflateRect(&in, -pw, -pw);
  std::string caption = WindowText(hwnd);
  FedPrintButtonFace(dc, hwnd, caption.c_str(), (int)caption.size(), (HBRUSH)GetStockObject(WHITE_BRUSH), &in);
  if (fOption && SendMessage(hwnd, BM_GETCHECK, 0, 0)) {
    RECT set = r;
    InflateRect(&set, -2 * pw, -2 * pw);
    RoundRect(dc, set.left, set.top, set.right, set.bottom, 4 * pw, 4 * pw);
  }
}

void PrintMark(HWND hwnd, HDC dc, const RECT& r, SIZE c, BOOL fRadio) {
  int pw = WobPenWidth(dc);
  int d = c.cx * 3 / 2, mid = (r.top + r.bottom) / 2;
  RECT box = {r.left, mid - d / 2, r.left + d, mid - d / 2 + d};
  BOOL set = SendMessage(hwnd, BM_GETCHECK, 0, 0) != 0;
  if (fRadio) {
    Ellipse(dc, box.left, box.top, box.right, box.bottom);
    if (set) {
      HGDIOBJ was = SelectObject(dc, GetStockObject(BLACK_BRUSH));
      Ellipse(dc, box.left + d / 4, box.top + d / 4, box.right - d / 4, box.bottom - d / 4);
      SelectObject(dc, was);
    }
  } else {
    Rectangle(dc, box.left, box.top, box.right, box.bottom);
    if (set) {
      MoveTo(dc, box.left + pw, box.top + pw);
      LineTo(dc, box.right - pw, box.bottom - pw);
      MoveTo(dc, box.right - pw - 1, box.top + pw);
      LineTo(dc, box.left + pw - 1, box.bottom - pw);
    }
  }
  std::string caption = WindowText(hwnd);
  RECT t = {r.left + 2 * c.cx, mid - c.cy * 5 / 12, r.right, 0};
  t.bottom = t.top + WholeLinesHeight(r.bottom - t.top, c.cy);
  DrawText(dc, caption.c_str(), (int)caption.size(), &t, DT_SINGLELINE);
}

void PrintGroup(HWND hwnd, HDC dc, const RECT& r, SIZE c) {
  std::string caption = WindowText(hwnd);
  int top = r.top + c.cy / 4;
  if (caption.empty()) {
    Rectangle(dc, r.left, top, r.right, r.bottom);
    return;
  }
  RECT ext = {0, 0, 0, 0};
  DrawText(dc, caption.c_str(), (int)caption.size(), &ext, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  int width = std::max(0, std::min((int)(ext.right - ext.left), (int)(r.right - r.left) - c.cx));
  int gapStart = r.left + c.cx - c.cx / 3, gapEnd = r.left + c.cx + width + c.cx / 3;
  int right = r.right - 1, bottom = r.bottom - 1;
  MoveTo(dc, std::min(gapEnd, right), top);
  LineTo(dc, right, top);
  LineTo(dc, right, bottom);
  LineTo(dc, r.left, bottom);
  LineTo(dc, r.left, top);
  LineTo(dc, gapStart, top);
  RECT t = {r.left + c.cx, r.top, r.left + c.cx + width, r.top + c.cy};
  DrawText(dc, caption.c_str(), (int)caption.size(), &t, DT_SINGLELINE | DT_NOPREFIX);
}

void PrintBkText(HWND hwnd, HDC dc, const RECT& r, SIZE c) {
  std::string text = WindowText(hwnd);
  text.erase(std::remove(text.begin(), text.end(), '&'), text.end());
  RECT t = r;
  t.bottom = t.top + WholeLinesHeight(r.bottom - r.top, c.cy);
  UINT align = (UINT)GetWindowLong(hwnd, GWL_STYLE) & 3;
  DrawText(dc, text.c_str(), (int)text.size(), &t, align | DT_WORDBREAK | DT_EXPANDTABS | DT_EXTERNALLEADING | DT_NOPREFIX);
}

void PrintList(HWND hwnd, HDC dc, const RECT& r, SIZE c) {
  RECT inner = PrintListFrame(hwnd, dc, r, TRUE);
  PrintItems(dc, inner, c, ListItems(hwnd, LB_GETCOUNT, LB_GETTEXTLEN, LB_GETTEXT),
             (int)SendMessage(hwnd, LB_GETTOPINDEX, 0, 0));
}

void PrintCombo(HWND hwnd, HDC dc, const RECT& r, SIZE c) {
  DWORD kind = (DWORD)GetWindowLong(hwnd, GWL_STYLE) & 3;
  std::string text = WindowText(hwnd);
  int pw = WobPenWidth(dc);
  if (kind == CBS_SIMPLE) {
    RECT edit = {r.left, r.top, r.right, r.top + c.cy * 3 / 2};
    Rectangle(dc, edit.left, edit.top, edit.right, edit.bottom);
    RECT t = {edit.left + c.cx / 2, edit.top + c.cy / 4, edit.right - c.cx / 2, edit.bottom};
    DrawText(dc, text.c_str(), (int)text.size(), &t, DT_SINGLELINE | DT_NOPREFIX | DT_EXPANDTABS);
    RECT list = {r.left, edit.bottom, r.right, r.bottom};
    HWND child = WobGetComboList(hwnd);
    RECT inner = child ? PrintListFrame(child, dc, list, TRUE) : list;
    if (!child) {
      Rectangle(dc, list.left, list.top, list.right, list.bottom);
      InflateRect(&inner, -pw, -pw);
    }
    PrintItems(dc, inner, c, ListItems(hwnd, CB_GETCOUNT, CB_GETLBTEXTLEN, CB_GETLBTEXT),
               child ? (int)SendMessage(child, LB_GETTOPINDEX, 0, 0) : 0);
    return;
  }
  int sb = ScrollWidth(dc, FALSE);
  RECT edit = {r.left, r.top, r.right - sb - (kind == CBS_DROPDOWN ? sb / 2 : 0), r.bottom};
  Rectangle(dc, edit.left, edit.top, edit.right, edit.bottom);
  RECT t = {edit.left + c.cx / 2, edit.top + c.cy / 4, edit.right - c.cx / 2, edit.bottom};
  DrawText(dc, text.c_str(), (int)text.size(), &t, DT_SINGLELINE | DT_NOPREFIX | DT_EXPANDTABS);
  RECT box = {r.right - sb, r.top, r.right, r.bottom};
  Rectangle(dc, box.left, box.top, box.right, box.bottom);
  Arrow(dc, box, 1);
}

// ---- tables -------------------------------------------------------------------------------------

// The table window's messages the printing reads (the table is a higher layer).
enum : UINT {
  kTblFetchRow = 1038, kTblRowHasFlags = 1047, kTblVisibleRange = 1050, kTblColumnWindow = 1063, kTblRowCellText = 1065,
  kTblColumnWidth = 1067, kTblColumnCount = 1072, kTblColumnHasFlags = 1073, kTblColumnAtPos = 1076,
  kTblMetrics = 1078, kTblGetHook = 1096, kTblSplitRows = 1097, kTblRowHdrFlags = 1101,
  kTblRowHdrWidth = 1102, kTblRowHdrColumn = 1103, kTblRowHdrTitle = 1105, kTblLockedColumns = 1108,
  kTblOrigin = 1111,
};
constexpr WORD kTblRowHidden = 0x2000;
constexpr LPARAM kTblColumnVisible = 1, kTblColumnInvisible = 0x10, kTblColumnRight = 0x80, kTblColumnCentred = 0x100;
constexpr WPARAM kTblRowHdrMarks = 1, kTblRowHdrShowColumn = 2, kTblRowHdrVisible = 8, kTblRowMarkSlot = 22;

// One line of text at a place, clipped to a cell inset by a pixel.
void CellText(HDC dc, const RECT& cell, int x, int y, const char* text, int n) {
  int saved = SaveDC(dc);
  IntersectClipRect(dc, cell.left + 1, cell.top + 1, cell.right - 1, cell.bottom - 1);
  TextOut(dc, x, y, text, n);
  RestoreDC(dc, saved);
}

// A table in a rectangle of the sheet: its outline, the row header and the column titles and,
// below them, the rows the table shows from its first visible one, each cell's text in its cell;
// lines between the columns and under each row; a split table prints both panes with the split
// bar between. The locked columns stay at the left, the others follow scrolled as on the screen.
// Screen measures of the table scale by its font's character size on the printer over that on
// the screen (the split bar by the resolutions).
void FedPrintTable(HDC dc, HWND table, const RECT& r, SIZE printerChar) {
  SIZE screen = WobGetFontCharSize((HFONT)SendMessage(table, WM_GETFONT, 0, 0));
  auto sx = [&](int v) { return WobScaleByCharSize(v, FALSE, screen, printerChar); };
  auto sy = [&](int v) { return WobScaleByCharSize(v, TRUE, screen, printerChar); };
  WORD metrics[11] = {};
  SendMessage(table, kTblMetrics, 0, (LPARAM)metrics);
  int titleHeight = sy(metrics[0]), rowHeight = std::max(1, sy(metrics[1])), margin = sx(metrics[6]);
  int textOffset = sy(metrics[5]);
  RECT inner = PrintListFrame(table, dc, r, TRUE);
  int saved = SaveDC(dc);
  IntersectClipRect(dc, inner.left, inner.top, inner.right, inner.bottom);
  int header = SendMessage(table, kTblRowHdrFlags, kTblRowHdrVisible, 0) ? sx((int)SendMessage(table, kTblRowHdrWidth, 0, 0)) : 0;
  char headerTitle[256] = "";
  int headerTitleLength = header ? (int)SendMessage(table, kTblRowHdrTitle, sizeof headerTitle, (LPARAM)headerTitle) : 0;
  headerTitleLength = std::clamp(headerTitleLength, 0, (int)strnlen(headerTitle, sizeof headerTitle - 1));
  // The row header shows a column's value, or the marks of the row's flags drawn by the table's
  // row-mark procedure.
  WORD headerColumn = 0xFFFF;
  typedef void (*RowMarkProc)(HWND table, HDC hdc, WORD row, WORD flags, RECT* rect);
  RowMarkProc marks = nullptr;
  if (header && SendMessage(table, kTblRowHdrFlags, kTblRowHdrShowColumn, 0))
    headerColumn = (WORD)SendMessage(table, kTblRowHdrColumn, 0, 0);
  else if (header && SendMessage(table, kTblRowHdrFlags, kTblRowHdrMarks, 0))
    marks = (RowMarkProc)SendMessage(table, kTblGetHook, kTblRowMarkSlot, 0);

  // The columns shown, left to right: the locked ones, then the others as scrolled.
  struct Column {
    WORD id;
    int start, left, right;   // where its text starts; the part of it shown
    std::string title;
    LPARAM justify;           // 0, or the flag of centred or right-justified texts
    BOOL hidden;              // texts invisible on the screen print none either
  };
  std::vector<Column> columns;
  int x = inner.left + header, visibleLeft = x;
  int locked = (int)SendMessage(table, kTblLockedColumns, 0, 0);
  int scrolled = sx((short)LOWORD(SendMessage(table, kTblOrigin, 0, 0)));
  int count = (int)SendMessage(table, kTblColumnCount, 0, 0);
  for (int pos = 0; pos < count && x < inner.right; pos++) {
    if (pos == locked) {
      visibleLeft = x;
      x -= scrolled;
    }
    WORD id = (WORD)SendMessage(table, kTblColumnAtPos, (WPARAM)pos, 0);
    HWND column = (HWND)SendMessage(table, kTblColumnWindow, id, 0);
    if (!column || !SendMessage(column, kTblColumnHasFlags, 0, kTblColumnVisible)) continue;
    int width = sx((int)SendMessage(table, kTblColumnWidth, id, 0));
    LPARAM justify = SendMessage(column, kTblColumnHasFlags, 0, kTblColumnCentred) ? kTblColumnCentred
                     : SendMessage(column, kTblColumnHasFlags, 0, kTblColumnRight)  ? kTblColumnRight
                                                                                     : 0;
    BOOL hidden = SendMessage(column, kTblColumnHasFlags, 0, kTblColumnInvisible) != 0;
    if (x + width > visibleLeft)
      columns.push_back({id, x, std::max(x, visibleLeft), x + width, WindowText(column), justify, hidden});
    x += width;
  }

  // The table writes cell texts through far pointers: a buffer in global memory.
  constexpr int kCell = 256;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kCell);
  char* text = block ? (char*)GlobalLock(block) : nullptr;
  FARPTR far = text ? NativeToFar(text) : 0;
  auto cellText = [&](int row, WORD id) {
    if (!far) return 0;
    text[0] = 0;
    WORD rec[5] = {(WORD)row, id, LOWORD(far), HIWORD(far), (WORD)kCell};
    int n = (int)SendMessage(table, kTblRowCellText, 0, (LPARAM)rec);
    return std::clamp(n, 0, (int)strnlen(text, kCell - 1));
  };

  // Where a text of that width starts in a cell: centred when it fits with a character to spare,
  // ending a cell margin before the right edge, or a cell margin in.
  auto textStart = [&](int start, int right, int width, LPARAM justify, int inset) {
    if (justify == kTblColumnCentred && width + printerChar.cx <= right - start) return start + (right - start - width) / 2;
    if (justify == kTblColumnRight) return right - margin - width;
    return start + inset;
  };
  auto extent = [&](const char* t, int n) {
    RECT ext = {0, 0, 0, 0};
    DrawText(dc, t, n, &ext, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    return (int)(ext.right - ext.left);
  };

  // One pane: its title row, the lines between the columns, and the rows it shows (pane 1: the
  // lower pane of a split table, whose rows are numbered below 0), hidden rows passed over.
  auto pane = [&](int top, int bottom, int which) {
    int titleBottom = top + titleHeight;
    if (header) {
      CellText(dc, {inner.left, top, inner.left + header, titleBottom}, inner.left + printerChar.cx / 2,
               top + textOffset, headerTitle, headerTitleLength);
      MoveTo(dc, inner.left + header, top);
      LineTo(dc, inner.left + header, bottom);
    }
    for (const Column& col : columns) {
      // Each line of the title centred when it fits with a character to spare.
      int y = top + textOffset;
      for (size_t at = 0; at <= col.title.size();) {
        size_t end = col.title.find_first_of("\r\n", at);
        std::string line = col.title.substr(at, end == std::string::npos ? std::string::npos : end - at);
        int tx = textStart(col.start, col.right, extent(line.c_str(), (int)line.size()), kTblColumnCentred, printerChar.cx / 2);
        CellText(dc, {col.left, top, col.right, titleBottom}, tx, y, line.c_str(), (int)line.size());
        y += printerChar.cy;
        if (end == std::string::npos) break;
        at = end + (col.title.compare(end, 2, "\r\n") == 0 ? 2 : 1);
      }
      MoveTo(dc, col.right, top);
      LineTo(dc, col.right, bottom);
    }
    MoveTo(dc, inner.left, titleBottom);
    LineTo(dc, inner.right, titleBottom);
    WORD range[3] = {};
    SendMessage(table, kTblVisibleRange, (WPARAM)which, (LPARAM)range);
    // The grid: a line under every row place that ends inside the pane; a last row counts when
    // more than the cell margin of it shows.
    int places = 0;
    for (int y = titleBottom; y + margin < bottom; y += rowHeight, places++) {
      if (y + rowHeight > bottom) continue;
      MoveTo(dc, inner.left, y + rowHeight);
      LineTo(dc, inner.right, y + rowHeight);
    }
    // The rows from the pane's first one: a row the table cannot make current ends the pane.
    int y = titleBottom;
    for (int row = (short)range[1]; places > 0 && row < 0x7FFF; row++) {
      if (!WobSendMessage(table, kTblFetchRow, 0, MAKELPARAM((WORD)row, 0))) break;
      if (SendMessage(table, kTblRowHasFlags, kTblRowHidden, MAKELPARAM((WORD)row, 0))) continue;
      places--;
      RECT headerCell = {inner.left, y, inner.left + header, y + rowHeight};
      if (headerColumn != 0xFFFF) {
        int n = cellText(row, headerColumn);
        CellText(dc, headerCell, inner.left + margin, y + textOffset, text, n);
      } else if (marks) {
        WORD flags = 0;
        for (DWORD bit = 1; bit <= 0x8000; bit <<= 1)
          if (SendMessage(table, kTblRowHasFlags, (WPARAM)bit, MAKELPARAM((WORD)row, 0))) flags |= (WORD)bit;
        marks(table, dc, (WORD)row, flags, &headerCell);
      }
      for (const Column& col : columns) {
        if (col.hidden) continue;
        int n = cellText(row, col.id);
        int tx = textStart(col.start, col.right, extent(text, n), col.justify, margin);
        CellText(dc, {col.left, y, col.right, y + rowHeight}, tx, y + textOffset, text, n);
      }
      y += rowHeight;
    }
  };

  int splitRows = (int)SendMessage(table, kTblSplitRows, 0, 0);
  if (splitRows > 0) {
    // The upper pane, the split bar (hatched), the lower pane in a border of its own.
    int bar = WobScaleToDevice(dc, metrics[9], TRUE);
    int inside = inner.bottom - inner.top - bar - titleHeight;
    int upperRows = std::max(1, inside / rowHeight - splitRows);
    int upperBottom = std::min((int)inner.bottom, (int)inner.top + titleHeight + upperRows * rowHeight);
    pane(inner.top, upperBottom, 0);
    HBRUSH hatch = CreateHatchBrush(HS_BDIAGONAL, RGB(0, 0, 0));
    HGDIOBJ was = SelectObject(dc, hatch);
    Rectangle(dc, inner.left, upperBottom, inner.right, upperBottom + bar);
    SelectObject(dc, was);
    DeleteObject(hatch);
    Rectangle(dc, inner.left, upperBottom + bar, inner.right, inner.bottom);
    pane(upperBottom + bar, inner.bottom, 1);
  } else {
    pane(inner.top, inner.bottom, 0);
  }
  if (block) {
    GlobalUnlock(block);
    GlobalFree(block);
  }
  RestoreDC(dc, saved);
}

// The rectangle of a window printed on its own: from (0, 0) to its size.
BOOL IsPrintedAlone(HWND hwnd) { return hwnd == WobGetPrintForm() && !WobIsFormChild(hwnd); }

// The form's own print hook: the tile with every visible, non-hollow child excluded.
void FormPrintHook(HWND form, HDC dc) {
  auto hook = FedHook<FH_PRINT>();
  if (!hook) return;
  int saved = SaveDC(dc);
  for (HWND c = GetWindow(form, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (!WobIsEngineWindow(c) || !IsVisible(c) || WobIsHollowObject(c)) continue;
    RECT r;
    WobObjectPrintRect(c, &r);
    ExcludeClipRect(dc, r.left, r.top, r.right, r.bottom);
  }
  POINT o = FedTileOrigin(dc);
  hook(form, dc, RECT{o.x, o.y, o.x + g_job.form.cx, o.y + g_job.rows * g_job.form.cy});
  RestoreDC(dc, saved);
}

int Column() { return (g_job.tile - 1) % std::max(g_job.columns, 1) + 1; }
int Row() { return (g_job.tile - 1) / std::max(g_job.columns, 1) + 1; }
// The window origin of a tile on one axis, without the page.
int TileStart(int index, int sheet, int offset) { return index == 1 ? 0 : (index - 1) * sheet - offset; }

void EndJob() {
  if (g_job.pen) {
    if (g_job.dc) SelectObject(g_job.dc, GetStockObject(BLACK_PEN));
    DeleteObject(g_job.pen);
  }
  g_job = FedPrintJob{};
  WobSetPrintState(nullptr);
}

}  // namespace

const FedPrintJob& FedGetPrintJob() { return g_job; }

int FedTileCount(int offset, int size, int sheet) {
  if (sheet <= 0) return 1;
  return std::max(1, (offset + size + sheet - 1) / sheet);
}

POINT FedTileOrigin(HDC) {
  return {TileStart(Column(), g_job.sheet.cx, g_job.offset.x),
          TileStart(Row(), g_job.sheet.cy, g_job.offset.y) + (g_job.page - 1) * g_job.form.cy};
}

SIZE FedTileExtent(HDC) {
  int column = Column(), row = Row();
  int x = TileStart(column, g_job.sheet.cx, g_job.offset.x), y = TileStart(row, g_job.sheet.cy, g_job.offset.y);
  int cx = g_job.sheet.cx - (column == 1 ? g_job.offset.x : 0);
  int cy = g_job.sheet.cy - (row == 1 ? g_job.offset.y : 0);
  return {std::max(0, std::min(cx, (int)g_job.form.cx - x)), std::max(0, std::min(cy, (int)g_job.form.cy - y))};
}

WORD FedTileFlags() {
  WORD f = 0;
  if (Column() == 1) f |= FTF_FIRSTCOLUMN;
  if (Row() == 1) f |= FTF_FIRSTROW;
  if (Column() == g_job.columns) f |= FTF_LASTCOLUMN;
  if (Row() == g_job.rows) f |= FTF_LASTROW;
  return f;
}

void FedTileSetOrigins(HDC hdc) {
  SetViewportOrg(hdc, Column() == 1 ? g_job.offset.x : 0, Row() == 1 ? g_job.offset.y : 0);
  POINT o = FedTileOrigin(hdc);
  SetWindowOrg(hdc, o.x, o.y);
}

int FedTileClip(HDC hdc, RECT* rect) {
  POINT o = FedTileOrigin(hdc);
  SIZE e = FedTileExtent(hdc);
  IntersectClipRect(hdc, o.x, o.y, o.x + e.cx, o.y + e.cy);
  return GetClipBox(hdc, rect);
}

BOOL FedPrintCallback(HDC hdc, int code, const RECT* rect) {
  switch (code) {
    case STARTDOC: {
      HWND form = WobGetPrintForm();
      g_job = FedPrintJob{};
      g_job.dc = hdc;
      WobPrintState state = {};
      state.form = form;
      state.dc = hdc;
      state.text = RGB(0, 0, 0);
      GetTextFace(hdc, sizeof state.substituteFace, state.substituteFace);
      state.screenChar = WobFormCharSize(form);
      WobSetPrintState(&state);
      SHORT draft = 0, copies = 1, all = 1, from = 1, to = 1;
      WobGetPrintParm(PRT_nDraftMode, &draft);
      WobGetPrintParm(PRT_nCopyCount, &copies);
      WobGetPrintParm(PRT_nPrintAll, &all);
      WobGetPrintParm(PRT_nFromPage, &from);
      WobGetPrintParm(PRT_nToPage, &to);
      int mode = draft, count = std::max<int>(copies, 1), set = 0;
      Escape(hdc, DRAFTMODE, sizeof mode, &mode, nullptr);
      Escape(hdc, SETCOPYCOUNT, sizeof count, &count, &set);
      g_job.copies = WobPrinterCanSetCopies(hdc, count);
      g_job.copy = 1;
      g_job.tile = 1;
      // The window's font on the printer gives the conversion of form units.
      if (HFONT font = ClrCreatePrintFontLike(hdc, form)) {
        HGDIOBJ was = SelectObject(hdc, font);
        state.printerChar = DcCharSize(hdc);
        SelectObject(hdc, was);
        DeleteObject(font);
      } else {
        state.printerChar = DcCharSize(hdc);
      }
      state.printerChar.cy &= ~1;
      WobSetPrintState(&state);
      WobFormPrintExtent(form, &g_job.form);
      int pages = 1;
      LONG width = 0, height = 0;
      WobGetFormExtent(form, &pages, &width, &height);
      g_job.pages = std::max(pages, 1);
      g_job.sheet = {GetDeviceCaps(hdc, HORZRES), GetDeviceCaps(hdc, VERTRES)};
      WobPrintOrigin(hdc, &g_job.offset);
      g_job.columns = FedTileCount(g_job.offset.x, g_job.form.cx, g_job.sheet.cx);
      g_job.rows = FedTileCount(g_job.offset.y, g_job.form.cy, g_job.sheet.cy);
      g_job.tiles = g_job.columns * g_job.rows;
      if (all) {
        g_job.firstPage = 1;
        g_job.lastPage = g_job.pages;
      } else {
        g_job.firstPage = std::clamp<int>(from, 1, g_job.pages);
        g_job.lastPage = std::clamp<int>(to, g_job.firstPage, g_job.pages);
      }
      g_job.page = g_job.firstPage;
      g_job.pen = CreatePen(PS_INSIDEFRAME, 1, RGB(0, 0, 0));
      return TRUE;
    }
    case NEWFRAME:
      if (g_job.copy < g_job.copies) {
        g_job.copy++;
      } else {
        g_job.copy = 1;
        if (g_job.tile < g_job.tiles) {
          g_job.tile++;
        } else {
          g_job.tile = 1;
          g_job.page++;
        }
      }
      return TRUE;
    case NEXTBAND: {
      if (!rect || IsRectEmpty(rect)) return TRUE;
      HWND form = WobGetPrintForm();
      int saved = SaveDC(hdc);
      // The band first, in device units while the origins are still the page's.
      IntersectClipRect(hdc, rect->left, rect->top, rect->right, rect->bottom);
      SelectObject(hdc, g_job.pen);
      SelectObject(hdc, GetStockObject(NULL_BRUSH));
      FedTileSetOrigins(hdc);
      RECT clip;
      if (form && FedTileClip(hdc, &clip) != NULLREGION) {
        SHORT frame = 0;
        WobGetPrintParm(PRT_nShowFormPageRect, &frame);
        int framed = frame ? SaveDC(hdc) : 0;
        if (WobGetObjType(form) == kObjTable) {
          FedPrintControl(form, 0);
        } else {
          FormPrintHook(form, hdc);
          FedPrintChildren(hdc, form);
        }
        if (framed) {
          RestoreDC(hdc, framed);
          SelectObject(hdc, g_job.pen);
          SelectObject(hdc, GetStockObject(NULL_BRUSH));
          int top = (g_job.page - 1) * g_job.form.cy;
          Rectangle(hdc, 0, top, g_job.form.cx, top + g_job.form.cy);
        }
      }
      RestoreDC(hdc, saved);
      return !(g_job.copy >= g_job.copies && g_job.page >= g_job.lastPage && g_job.tile >= g_job.tiles);
    }
    case ENDDOC:
      EndJob();
      return TRUE;
  }
  return TRUE;
}

void FedPrintChildren(HDC dc, HWND form) {
  FedWalkStatics(form, FedStaticPrintTextProc, nullptr, FALSE);
  std::vector<RECT> above;   // the visible, non-hollow children printed so far (higher up)
  for (HWND c = GetWindow(form, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (!WobIsEngineWindow(c) || !IsVisible(c)) continue;
    RECT r;
    WobObjectPrintRect(c, &r);
    BOOL hollow = WobIsHollowObject(c);
    int saved = SaveDC(dc);
    if (!hollow) IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
    for (const RECT& a : above) ExcludeClipRect(dc, a.left, a.top, a.right, a.bottom);
    RECT box;
    if (GetClipBox(dc, &box) != NULLREGION) {
      if (WobIsGraphicObject(c)) {
        FedPrintGraphicFilter level = {FALSE, c};
        FedWalkStatics(form, FedStaticPrintGraphicProc, &level, FALSE);
      }
      FedPrintControl(c, 0);
    }
    RestoreDC(dc, saved);
    if (!hollow) above.push_back(r);
  }
  int saved = SaveDC(dc);
  for (const RECT& a : above) ExcludeClipRect(dc, a.left, a.top, a.right, a.bottom);
  FedPrintGraphicFilter lowest = {FALSE, 0};
  FedWalkStatics(form, FedStaticPrintGraphicProc, &lowest, FALSE);
  RestoreDC(dc, saved);
}

void FedPrintControl(HWND hwnd, HRGN region) {
  HDC dc = WobGetPrintDC();
  if (!dc || !hwnd) return;
  if (WobIsFormChild(hwnd) && !IsVisible(hwnd)) return;
  WORD type = WobGetObjType(hwnd);
  int saved = SaveDC(dc);
  HFONT font = ClrCreatePrintFontLike(dc, hwnd);
  if (font) SelectObject(dc, font);
  SIZE c = DcCharSize(dc);
  SelectObject(dc, g_job.pen ? (HGDIOBJ)g_job.pen : GetStockObject(BLACK_PEN));
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkColor(dc, RGB(255, 255, 255));
  SetBkMode(dc, OPAQUE);
  RECT r;
  if (IsPrintedAlone(hwnd)) {
    SIZE size;
    WobFormPrintExtent(hwnd, &size);
    r = {0, 0, size.cx, size.cy};
  } else {
    WobObjectPrintRect(hwnd, &r);
  }
  // The application's own drawing first, for the kinds that offer it.
  switch (type) {
    case kObjField: case kObjMultiline: case kObjPush: case kObjOption: case kObjComboBox: case kObjCustom:
      ControlHook(hwnd, dc, r);
      break;
  }
  switch (type) {
    case kObjTable:
    case kObjChildTable:
      FedPrintTable(dc, hwnd, r, c);
      break;
    case kObjField:
      PrintField(hwnd, dc, r, c);
      break;
    case kObjMultiline:
      PrintFieldLines(hwnd, dc, r, c);
      break;
    case kObjPush:
      PrintButton(hwnd, dc, r, FALSE);
      break;
    case kObjOption:
      PrintButton(hwnd, dc, r, TRUE);
      break;
    case kObjRadio:
    case kObjCheck:
      PrintMark(hwnd, dc, r, c, type == kObjRadio);
      break;
    case kObjGroup:
      PrintGroup(hwnd, dc, r, c);
      break;
    case kObjHScroll:
    case kObjVScroll: {
      int minimum, maximum;
      GetScrollRange(hwnd, SB_CTL, &minimum, &maximum);
      PrintScrollBar(dc, r, type == kObjVScroll, minimum, maximum, GetScrollPos(hwnd, SB_CTL));
      break;
    }
    case kObjBkText:
      PrintBkText(hwnd, dc, r, c);
      break;
    case kObjListBox:
      PrintList(hwnd, dc, r, c);
      break;
    case kObjComboBox:
      PrintCombo(hwnd, dc, r, c);
      break;
    case kObjFrame:
    case kObjLine:
    case kObjPicture: {
      FedDrawRecord record = {dc, region, r, FALSE};
      SendMessage(hwnd, FGM_PRINT, 0, (LPARAM)&record);   // they print themselves
      break;
    }
  }
  RestoreDC(dc, saved);
  if (font) DeleteObject(font);
}

BOOL FedPrintForm(HWND form) {
  if (!form || !IsWindow(form)) return FALSE;
  WobSetPrintForm(form);
  BOOL done = PrnRunJob(form, FedPrintCallback);
  // A job cancelled or failed gets no code 11: its pen and state end here.
  EndJob();
  WobSetPrintForm(0);
  return done;
}
