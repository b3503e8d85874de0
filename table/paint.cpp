// The table's paint cycle and the drawing of single cells: WM_PAINT (the view paints between
// BeginPaint and EndPaint with the font selected), the colour setting through the owner's
// colour hook, repaint requests for rows and row headers, the cell drawing with its overflow
// fill and alignments, and the small drawing helpers the views share.
#include <algorithm>
#include <cstring>
#include <string>

#include "table/tblint.h"

namespace {

// The buffer has no terminator, so it may only be drawn with an explicit length of at most 256.
char g_fill[256];    // the fill characters, prepared once per paint
// Measured by TblPaint with the table's font selected. While it is 0, TblDrawCell does not replace
// overflowing text.
int g_fillWidth;     // the width of one fill character in the paint DC
HBRUSH g_textBrush;  // a pattern of zero bits: paints in the DC's text colour

}  // namespace

void TblDeleteSharedBrush() {
  if (g_textBrush) DeleteObject(g_textBrush);
  // Clearing the handle lets TblPatBlt create the brush again if drawing goes on later.
  g_textBrush = 0;
}

// The system colours are set first so that the owner's hook can override them. A brush returned by
// the hook stays the owner's and must not be deleted; 0 means the caller has to supply its own.
HBRUSH TblSetColours(HWND table, HDC hdc) {
  SetBkColor(hdc, GetSysColor(COLOR_WINDOW));
  SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
  TblInstance* p = TblInst(table);
  auto hook = TblHook<TBLCOLOURHOOK>(p, TBL_HookColours);
  return hook ? hook(table, hdc) : 0;
}

void TblPaint(HWND table) {
  TblInstance* p = TblInst(table);
  PAINTSTRUCT ps;
  // A set hdcPaint marks a paint in progress. The BeginPaint and EndPaint pair is still needed
  // here, because Windows keeps sending WM_PAINT until the area is validated.
  if (p->hdcPaint) {  // a paint from inside a paint only validates
    BeginPaint(table, &ps);
    EndPaint(table, &ps);
    return;
  }
  HDC hdc = BeginPaint(table, &ps);
  // Cells are drawn into this DC; TblDrawCell draws no text while it is 0.
  p->hdcPaint = hdc;
  HBRUSH brush = TblSetColours(table, hdc);
  BOOL made = FALSE;
  if (!brush) {
    brush = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
    made = TRUE;
  }
  // Resets the brush origin, so that a patterned brush lines up with the window when it is next
  // selected.
  UnrealizeObject(brush);
  p = TblInst(table);
  HGDIOBJ oldFont = p->hFont ? SelectObject(hdc, p->hFont) : 0;
  BYTE ch = p->chFill ? p->chFill : '#';
  memset(g_fill, ch, sizeof g_fill);
  SIZE sz{};
  // Has to follow the font selection, since the width depends on the font.
  GetTextExtentPoint(hdc, g_fill, 1, &sz);
  g_fillWidth = sz.cx;
  if (p->ops.paint) {
    // The view works on a copy, so EndPaint gets the structure exactly as BeginPaint filled it.
    PAINTSTRUCT copy = ps;
    p->ops.paint(table, &copy, brush);
  }
  if ((p = TblInst(table))) {
    // The focus and the column selection come after the view's own painting, which would otherwise
    // cover them.
    if (p->wFlags1 & F1_Active) TblShowFocus(table, hdc, -1);
    p = TblInst(table);
    if (p->ops.drawColumnSelection) p->ops.drawColumnSelection(table, hdc);
  }
  if (made) DeleteObject(brush);
  if (oldFont) SelectObject(hdc, oldFont);
  if ((p = TblInst(table))) {
    // The owner's hook draws last, over everything else, and hdcPaint is still set during it.
    // EndPaint below runs even if the instance has gone.
    if (auto hook = TblHook<TBLPAINTHOOK>(p, TBL_HookPaint)) hook(table, hdc);
    if ((p = TblInst(table))) p->hdcPaint = 0;
  }
  EndPaint(table, &ps);
}

BOOL TblPaintRows(HWND table, int first, int last) {
  TblInstance* p = TblInst(table);
  if (!p || !IsWindow(table)) return FALSE;
  // The caller's rows are in the owner's numbering. Special row values are not real rows and pass
  // through unconverted.
  int a = TblIsSpecialRow(first) ? first : TblRowFromFetch(p->lpRowStore, first);
  int b = TblIsSpecialRow(last) ? last : TblRowFromFetch(p->lpRowStore, last);
  if (p->ops.invalidateRows) p->ops.invalidateRows(table, a, b, 1, TRUE);
  return TRUE;
}

int TblPaintRowHeaders(HWND table, int first, int last, BOOL erase) {
  TblInstance* p = TblInst(table);
  // Hidden headers or a view that cannot invalidate rows answer 0. The view tells the two requests
  // apart by the fourth argument: 2 here, 1 in TblPaintRows.
  if (!p || !(p->wRowHeaderFlags & TBL_RowHdr_Visible) || !p->ops.invalidateRows) return 0;
  int a = TblIsSpecialRow(first) ? first : TblRowFromFetch(p->lpRowStore, first);
  int b = TblIsSpecialRow(last) ? last : TblRowFromFetch(p->lpRowStore, last);
  return p->ops.invalidateRows(table, a, b, 2, erase);
}

void TblPatBlt(HDC hdc, int x, int y, int cx, int cy, DWORD rop) {
  // BLACKNESS is taken to mean the DC's text colour instead of black, so lines follow the colours
  // set by the owner. Other raster operations go straight to PatBlt.
  if (rop != BLACKNESS) {
    PatBlt(hdc, x, y, cx, cy, rop);
    return;
  }
  if (!g_textBrush) {
    static const WORD zeros[8] = {};
    HBITMAP bm = CreateBitmap(8, 8, 1, 1, zeros);
    g_textBrush = CreatePatternBrush(bm);
    // The brush keeps the pattern itself, so the bitmap can be deleted at once.
    DeleteObject(bm);
  }
  HGDIOBJ old = SelectObject(hdc, g_textBrush);
  PatBlt(hdc, x, y, cx, cy, PATCOPY);
  SelectObject(hdc, old);
}

void TblDrawBitmap(HDC hdc, int x, int y, int cx, int cy, HBITMAP bitmap, BOOL invert) {
  HDC mem = CreateCompatibleDC(hdc);
  SetMapMode(mem, GetMapMode(hdc));
  BITMAP info{};
  GetObject(bitmap, sizeof info, &info);
  POINT size{info.bmWidth, info.bmHeight};
  // StretchBlt takes logical units, so the bitmap's pixel size is converted with the map mode that
  // both DCs share.
  DPtoLP(hdc, &size, 1);
  // With invert the image is drawn through a copy combined with the pattern, so that the
  // shared bitmap stays as it is.
  HBITMAP copy = invert ? CreateCompatibleBitmap(hdc, info.bmWidth, info.bmHeight) : 0;
  HGDIOBJ old = SelectObject(mem, copy ? copy : bitmap);
  if (copy) {
    HDC src = CreateCompatibleDC(hdc);
    HGDIOBJ o2 = SelectObject(src, bitmap);
    BitBlt(mem, 0, 0, info.bmWidth, info.bmHeight, src, 0, 0, SRCCOPY);
    SelectObject(src, o2);
    DeleteDC(src);
    PatBlt(mem, 0, 0, info.bmWidth, info.bmHeight, 0xFA0089);
  }
  StretchBlt(hdc, x, y, cx, cy, mem, 0, 0, size.x, size.y, invert ? 0xB8074A : SRCAND);
  // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
  // Only the copy is deleted; the caller's bitmap is left alone.
  SelectObject(mem, old);
  if (copy) DeleteObject(copy);
  DeleteDC(mem);
}

void TblFillWithBrushColour(HDC hdc, int x, int y, int cx, int cy, HBRUSH brush) {
  LOGBRUSH lb{};
  GetObject(brush, sizeof lb, &lb);
  // TblPatBlt paints BLACKNESS in the text colour, so lending the brush's colour to the DC is
  // enough to fill the area with it.
  COLORREF old = SetTextColor(hdc, lb.lbColor);
  TblPatBlt(hdc, x, y, cx, cy, BLACKNESS);
  SetTextColor(hdc, old);
}

// t[0] is the thickness of the left and right edges, t[1] that of the top and bottom. A null brush
// leaves the DC's current one in use.
void TblFrameRect(HWND, HDC hdc, HBRUSH brush, DWORD rop, const RECT* r, const int* t,
                  BOOL topBottomOnly) {
  HGDIOBJ old = 0;
  if (brush) {
    UnrealizeObject(brush);
    old = SelectObject(hdc, brush);
  }
  int w = r->right - r->left, h = r->bottom - r->top;
  PatBlt(hdc, r->left, r->top, w, t[1], rop);
  PatBlt(hdc, r->left, r->bottom - t[1], w, t[1], rop);
  if (!topBottomOnly) {
    // The sides leave out the corners, which an inverting operation would otherwise hit twice. For
    // a height of 50 and t[1] of 1 they start one unit down and are 48 high.
    PatBlt(hdc, r->left, r->top + t[1], t[0], h - 2 * t[1], rop);
    PatBlt(hdc, r->right - t[0], r->top + t[1], t[0], h - 2 * t[1], rop);
  }
  if (old) SelectObject(hdc, old);
}

// Finds the end of the current line and returns the start of the next. "ab\r\ncd" gives length 2,
// lineBreak TRUE and a pointer to "cd". A lone carriage return also breaks the line, a lone line
// feed does not. On the last line the result points to the terminator.
LPCSTR TblNextTextLine(LPCSTR text, int* length, BOOL* lineBreak) {
  const char* cr = strchr(text, '\r');
  *lineBreak = cr != nullptr;
  if (!cr) {
    *length = (int)strlen(text);
    return text + *length;
  }
  *length = (int)(cr - text);
  return cr[1] == '\n' ? cr + 2 : cr + 1;
}

// Empty text counts as one line, and a break at the end opens another: "ab\r\n" gives 2.
int TblCountTextLines(LPCSTR text) {
  int n = 1, len;
  BOOL brk;
  while (*text || false) {
    text = TblNextTextLine(text, &len, &brk);
    if (!brk) break;
    n++;
  }
  return n;
}

void TblClampRows(HWND table, BOOL main, int* first, int* last) {
  TblInstance* p = TblInst(table);
  if (main) {
    // While the row count is open, a request past the last known row first tries to extend the
    // range, up to TBL_LastMainRow. The limits below then use whatever range results.
    if ((p->wFlags2 & F2_CountOpen) && *last > p->nLastRow) {
      TblSetRowRange(table, TblRowToFetch(p->lpRowStore, p->nFirstRow),
                     TblRowToFetch(p->lpRowStore, std::min(*last, (int)TBL_LastMainRow)));
      p = TblInst(table);
    }
    *first = std::max<int>(*first, p->nFirstRow);
    *last = std::min<int>(*last, p->nLastRow);
  } else {
    *first = std::max<int>(*first, p->nSplitFirst);
    *last = std::min<int>(*last, p->nSplitLast);
  }
}

// Draws one cell from the row's data. FALSE means that nothing was drawn: hidden text, no cell
// data, no paint DC or empty text.
BOOL TblDrawCell(HWND table, TblInstance* p, int index, const BYTE* data, UINT size, int x, int y,
                 int width, int height, BOOL useCellColour, BOOL multiLine) {
  TblColumn& c = TblColumns(p)[index];
  if (c.dwFlags & COL_InvisibleText) return FALSE;
  TblCell cell;
  BOOL found = TblFindCell(data, size, index, &cell);
  if (TblIsButtonColumn(p, index)) {  // the controls show the text; no text counts as empty
    std::string text;
    if (found) {
      // A two-byte length stands before the text. strnlen stops at a terminator or at that length,
      // whichever comes first.
      const char* s = (const char*)data + cell.lengthAt + 2;
      text.assign(s, strnlen(s, cell.length));
    }
    TblShowButtonValue(table, index, text.c_str());
    return TRUE;
  }
  if (!found) return FALSE;
  HDC hdc = p->hdcPaint;
  if (!hdc) return FALSE;
  const char* t = (const char*)data + cell.lengthAt + 2;
  int len = (int)strnlen(t, cell.length);
  RECT rc{x, y, x + width, y + height};
  if (c.bCellType == TBL_CellBitmap) {
    HBITMAP bm = len && (BYTE)t[0] == 18 ? p->hbmFull : p->hbmEmpty;
    TblDrawBitmap(hdc, x + p->wHalfChar, y, width - 2 * p->wHalfChar, p->wFontHeight, bm, FALSE);
    return TRUE;
  }
  if (c.bCellType == TBL_CellOwnerDrawn) {
    // The hook is called even for an empty cell. It gets the owner's row number, taken from the
    // context row, and the whole cell rectangle without margins.
    if (auto hook = TblHook<TBLOWNERDRAWHOOK>(p, TBL_HookOwnerDraw))
      hook(table, TblRowToFetch(p->lpRowStore, p->nContextRow), TBL_ColumnIdBase + index, hdc, &rc);
    return TRUE;
  }
  if (!len) return FALSE;
  int avail = width - 2 * p->wHalfChar;
  const char* text = t;
  int n = len;
  SIZE ext{};
  if ((c.dwFlags & COL_IndicateOverflow) && !multiLine) {
    GetTextExtentPoint(hdc, t, len, &ext);
    if (ext.cx > avail && g_fillWidth > 0) {
      // As many whole fill characters as fit: 50 units at a width of 8 give 6. A negative space
      // counts as 0, and 256 is the size of the buffer.
      n = std::min(std::max(avail, 0) / g_fillWidth, 256);
      text = g_fill;
    }
  }
  UINT align = (c.dwFlags & COL_CenterJustify)  ? DT_CENTER
               : (c.dwFlags & COL_RightJustify) ? DT_RIGHT
                                                : DT_LEFT;
  COLORREF oldColour = 0;
  BOOL coloured = useCellColour && cell.coloured;
  if (coloured) oldColour = SetTextColor(hdc, cell.colour);
  if (!multiLine) {
    SetTextAlign(hdc, 0);
    GetTextExtentPoint(hdc, text, n, &ext);
    if (text == g_fill) align = DT_CENTER;  // the fill is always centred
    // Centring rounds up: with 50 units free, text 47 wide starts at 2, or at 3 when
    // right-aligned. Wider text gives a negative offset and is cut off at the cell rectangle.
    int dx = align == DT_CENTER ? (avail - ext.cx + 1) / 2 : align == DT_RIGHT ? avail - ext.cx : 0;
    ExtTextOut(hdc, x + p->wHalfChar + dx, y, ETO_CLIPPED, &rc, text, n, nullptr);
  } else {
    RECT r2{x + p->wHalfChar, y, x + width - p->wHalfChar, y + height};
    // DT_NOPREFIX keeps an ampersand in the data from being drawn as an underline. The fill never
    // gets here, as it is used for single-line cells only.
    DrawText(hdc, text, n, &r2, align | DT_NOPREFIX | DT_WORDBREAK);
  }
  // The DC is shared by the cells of a paint, so the colour must not carry over to the next one.
  if (coloured) SetTextColor(hdc, oldColour);
  return TRUE;
}
