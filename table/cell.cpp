// Cell data of the rows: the cells of a row's data block one after the other in column
// creation order, each an optional colour prefix (0x7F01 and a COLORREF), a length word (bit 15
// the modified mark, bits 0-14 the length L) and L bytes. Texts keep their terminating zero;
// cells grow and never shrink. Every write caps a cell at TBL_MaxCellBytes bytes, so that a
// length word can never read as a prefix.
#include <algorithm>
#include <cstring>
#include <string>

#include "table/tblint.h"

namespace {

constexpr WORD kColourPrefix = 0x7F01;
constexpr COLORREF kNoColour = 0x3000000;
constexpr UINT kMaxText = TBL_MaxCellBytes - 1;  // bytes before the zero

struct RowLock {  // the context row's data, locked for one operation
  TblRowStore* store = nullptr;
  int row = 0;
  BYTE* data = nullptr;
  UINT size = 0;
  RowLock(TblInstance* p, int r) : store(p->lpRowStore), row(r) {
    if (store && TblLockRowData(store, row, &data)) size = TblRowDataSize(store, row);
  }
  ~RowLock() {
    if (data) TblUnlockRowData(store, row);
  }
};

int Index(TblInstance* p, int column) { return TblColumnIndex(p, column); }

BOOL CellColoured(TblInstance* p, int index) {
  RowLock lock(p, p->nContextRow);
  TblCell cell;
  return lock.data && TblFindCell(lock.data, lock.size, index, &cell) && cell.coloured;
}

// Runs fn with the row (owner's number) fetched as the context row; the old context row is put
// back. FALSE when the row cannot be fetched.
template <typename F>
BOOL WithRow(HWND table, int owner, F fn) {
  TblInstance* p = TblInst(table);
  int saved = p->nContextRow;
  BOOL ok = TblFetchRow(table, owner) == TBL_RowFetched && fn();
  if ((p = TblInst(table))) p->nContextRow = (short)saved;
  return ok;
}

}  // namespace

BOOL TblFindCell(const BYTE* data, UINT size, int index, TblCell* cell) {
  UINT off = 0;
  for (int i = 0;; i++) {
    cell->start = off;
    cell->coloured = FALSE;
    cell->colour = 0;
    for (;;) {
      if (off + 2 > size) return FALSE;
      WORD w = GetWord(data, off);
      if (w < kColourPrefix || w > 0x7FFF) break;
      if (w == kColourPrefix) {
        if (off + 6 > size) return FALSE;
        cell->coloured = TRUE;
        cell->colour = GetDword(data, off + 2);
        off += 6;
      } else {
        off += 2;
      }
    }
    WORD len = GetWord(data, off);
    cell->lengthAt = off;
    cell->length = len & 0x7FFF;
    cell->modified = (len & 0x8000) != 0;
    if (off + 2 + cell->length > size) return FALSE;
    if (i == index) return TRUE;
    off += 2 + cell->length;
  }
}

BOOL TblWriteCellBytes(HWND table, TblInstance* p, int index, UINT k, const BYTE* bytes, UINT n) {
  int row = p->nContextRow;
  TblRowStore* store = p->lpRowStore;
  BYTE* data;
  if (!TblLockRowData(store, row, &data)) return FALSE;
  UINT size = TblRowDataSize(store, row);
  TblCell cell, last;
  BOOL found = TblFindCell(data, size, index, &cell);
  // A coloured cell stays 6 bytes below the cap, so that removing its colour keeps it within.
  if (!found || k + n > TBL_MaxCellBytes - (cell.coloured ? 6u : 0u)) {
    TblUnlockRowData(store, row);
    return FALSE;
  }
  if (cell.length < k + n) {
    // Open the difference as zero bytes after the cell's data (or at k inside it); the later
    // cells move up. The block grows with room for more, so that a row being filled cell by
    // cell grows about once.
    UINT grow = k + n - cell.length, at = cell.lengthAt + 2 + std::min(cell.length, k);
    UINT used = cell.lengthAt + 2 + cell.length;
    for (int i = index + 1; i < p->nColumns && TblFindCell(data + used, size - used, 0, &last); i++)
      used += last.lengthAt + 2 + last.length;
    if (used + grow > size) {
      TblUnlockRowData(store, row);
      if (!TblStoreGrowData(store, row, (used + grow + 48 + 15) & ~15u)) return FALSE;
      p = TblInst(table);
      if (!TblLockRowData(store, row, &data)) return FALSE;
      size = TblRowDataSize(store, row);
    }
    memmove(data + at + grow, data + at, used - at);
    memset(data + at, 0, grow);
    WORD mark = (WORD)(GetWord(data, cell.lengthAt) & 0x8000);
    SetWord(data, cell.lengthAt, (WORD)(mark | (k + n)));
    cell.length = k + n;
  }
  BYTE* d = data + cell.lengthAt + 2;
  if (n > 0)
    memcpy(d + k, bytes, n);
  else if (cell.length > k)
    d[k] = 0;
  TblUnlockRowData(store, row);
  return TRUE;
}

int TblGetCellText(HWND table, int column, LPSTR buffer, int size) {
  if (buffer && size > 0) buffer[0] = 0;
  TblInstance* p = TblInst(table);
  int index = Index(p, column);
  if (index < 0 || !p->lpRowStore) return 0;
  TblColumn& c = TblColumns(p)[index];
  if (p->hwndEditor && p->nFocusRow == p->nContextRow &&
      p->idFocusColumn == TBL_ColumnIdBase + index && c.bCellType != TBL_CellBitmap) {
    if (!buffer || size <= 0) return (int)SendMessage(p->hwndEditor, WM_GETTEXTLENGTH, 0, 0);
    return (int)SendMessage(p->hwndEditor, WM_GETTEXT, size, (LPARAM)buffer);
  }
  RowLock lock(p, p->nContextRow);
  TblCell cell;
  if (!lock.data || !TblFindCell(lock.data, lock.size, index, &cell)) return 0;
  const char* t = (const char*)lock.data + cell.lengthAt + 2;
  int len = (int)strnlen(t, cell.length);
  if (!buffer || size <= 0) return len;
  len = std::min(len, size - 1);
  memcpy(buffer, t, len);
  buffer[len] = 0;
  return len;
}

int TblGetRowCellText(HWND table, int row, int column, LPSTR buffer, int size) {
  if (buffer && size > 0) buffer[0] = 0;
  int n = 0;
  WithRow(table, row, [&] { return (n = TblGetCellText(table, column, buffer, size)), TRUE; });
  return n;
}

BOOL TblSetCellText(HWND table, int column, LPCSTR text) {
  TblInstance* p = TblInst(table);
  int index = Index(p, column);
  if (index < 0 || !p->lpRowStore) return FALSE;
  TblColumn& c = TblColumns(p)[index];
  BYTE type = c.bCellType;
  if ((type == TBL_CellText || type == TBL_CellOwnerDrawn) && p->hwndEditor &&
      p->nFocusRow == p->nContextRow && p->idFocusColumn == TBL_ColumnIdBase + index) {
    HWND ed = p->hwndEditor;
    p->wFlags3 |= F3_SettingEditor;  // not the user's change: the row is not marked edited
    SetWindowText(ed, text ? text : "");
    SendMessage(ed, EM_SETSEL, 0, MAKELONG(0, 0x7FFF));
    if ((p = TblInst(table))) {
      p->wFlags3 &= (WORD)~F3_SettingEditor;
      p->wFlags2 |= F2_TextReplaced;
    }
    return TRUE;
  }
  BOOL ok;
  if (type == TBL_CellBitmap && (uintptr_t)text >> 16 == 0 && text) {
    // An image marker given as a number: 10002 or 10003.
    WORD marker = (WORD)(uintptr_t)text;
    if (marker != 10002 && marker != 10003) return FALSE;
    BYTE b[2] = {(BYTE)(marker == 10002 ? 18 : 19), 0};
    ok = TblWriteCellBytes(table, p, index, 0, b, 2);
  } else {
    size_t n = text ? strnlen(text, kMaxText + 1) : 0;
    if (n > kMaxText - 6 && CellColoured(p, index)) n = std::min<size_t>(n, kMaxText - 6);
    n = std::min<size_t>(n, kMaxText);  // a longer text is cut, its zero kept
    if (n == 0) {
      ok = TblWriteCellBytes(table, p, index, 0, nullptr, 0);
    } else {
      std::string copy(text, n);
      if (c.dwFlags & COL_Lowercase)
        AnsiLowerBuff(copy.data(), (UINT)n);
      else if (c.dwFlags & COL_Uppercase)
        AnsiUpperBuff(copy.data(), (UINT)n);
      ok = TblWriteCellBytes(table, p, index, 0, (const BYTE*)copy.c_str(), (UINT)n + 1);
    }
  }
  if (!ok) return FALSE;
  TblCallUpdateHook(table, 5, TBL_ColumnIdBase + index);
  return TRUE;
}

BOOL TblSetRowCellText(HWND table, int row, int column, LPCSTR text) {
  return WithRow(table, row, [&] { return TblSetCellText(table, column, text); });
}

BOOL TblSetCellValue(HWND table, int column, const BYTE* value, int size) {
  TblInstance* p = TblInst(table);
  int index = Index(p, column);
  if (index < 0 || !p->lpRowStore || TblColumns(p)[index].bCellType != TBL_CellBitmap) return FALSE;
  int room = TblColumns(p)[index].wMaxLength - 4;
  size = std::max(0, std::min(size, room));
  if (size && !value) return FALSE;
  BYTE head[4] = {0, 0, (BYTE)size, (BYTE)(size >> 8)};
  if (!TblWriteCellBytes(table, p, index, 4, value, (UINT)size)) return FALSE;
  p = TblInst(table);
  if (!TblWriteCellBytes(table, p, index, 0, head, 4)) return FALSE;
  TblCallUpdateHook(table, 5, TBL_ColumnIdBase + index);
  return TRUE;
}

int TblGetCellValue(HWND table, int column, BYTE* buffer, int size) {
  TblInstance* p = TblInst(table);
  int index = Index(p, column);
  if (index < 0 || !p->lpRowStore || TblColumns(p)[index].bCellType != TBL_CellBitmap) return 0;
  RowLock lock(p, p->nContextRow);
  TblCell cell;
  if (!lock.data || !TblFindCell(lock.data, lock.size, index, &cell)) return 0;
  // A value is 2 reserved bytes, its size s and s bytes; shorter cells (markers) hold none.
  if (cell.length < 4) return 0;
  const BYTE* d = lock.data + cell.lengthAt + 2;
  int s = std::min<int>(GetWord(d, 2), (int)cell.length - 4);
  if (!buffer) return s;
  int n = std::min(s, size);
  memcpy(buffer, d + 4, std::max(n, 0));
  return std::max(n, 0);
}

int TblGetRowCellValue(HWND table, int row, int column, BYTE* buffer, int size) {
  int n = 0;
  WithRow(table, row, [&] { return (n = TblGetCellValue(table, column, buffer, size)), TRUE; });
  return n;
}

BOOL TblGetCellModified(HWND table, int row, int column) {
  TblInstance* p = TblInst(table);
  int index = Index(p, column);
  if (index < 0 || !p->lpRowStore) return FALSE;
  RowLock lock(p, TblRowFromFetch(p->lpRowStore, row));
  TblCell cell;
  return lock.data && TblFindCell(lock.data, lock.size, index, &cell) && cell.modified;
}

BOOL TblSetCellModified(HWND table, int row, int column, BOOL mark) {
  TblInstance* p = TblInst(table);
  if (!p->lpRowStore) return FALSE;
  int index = column == -1 ? -1 : Index(p, column);
  if (column != -1 && index < 0) return FALSE;
  int r = TblRowFromFetch(p->lpRowStore, row);
  WORD f = 0;
  TblStoreGetRowFlags(p->lpRowStore, r, &f);
  if (!(f & ROW_Fetched)) {
    if (!mark) return TRUE;
    int saved = p->nContextRow;
    int got = TblFetchRow(table, row);
    if ((p = TblInst(table))) p->nContextRow = (short)saved;
    if (got != TBL_RowFetched) return FALSE;
  }
  {
    RowLock lock(p, r);
    if (!lock.data) return FALSE;
    for (int i = 0; i < p->nColumns; i++) {
      if (index >= 0 && i != index) continue;
      TblCell cell;
      if (!TblFindCell(lock.data, lock.size, i, &cell)) break;
      WORD w = GetWord(lock.data, cell.lengthAt);
      SetWord(lock.data, cell.lengthAt, mark ? (WORD)(w | 0x8000) : (WORD)(w & 0x7FFF));
    }
  }
  if (mark) TblSetRowFlags(table, row, ROW_Edited, TRUE);
  return TRUE;
}

BOOL TblSetCellColour(HWND table, int column, COLORREF v, BOOL noMark) {
  TblInstance* p = TblInst(table);
  int index = Index(p, column);
  if (index < 0 || !p->lpRowStore) return FALSE;
  int row = p->nContextRow;
  TblCell cell;
  {
    RowLock lock(p, row);
    if (!lock.data || !TblFindCell(lock.data, lock.size, index, &cell)) return FALSE;
  }
  if (v < kNoColour) {
    if (!cell.coloured) {
      if (cell.length + 6 > TBL_MaxCellBytes) return FALSE;  // the cell keeps within its cap
      UINT used = 0;
      {
        RowLock lock(p, row);
        TblCell last;
        for (int i = 0; TblFindCell(lock.data, lock.size, i, &last); i++)
          used = last.lengthAt + 2 + last.length;
      }
      if (!TblStoreOpenRowData(p->lpRowStore, row, cell.start, 6, used + 6)) return FALSE;
      p = TblInst(table);
    }
    RowLock lock(p, row);
    SetWord(lock.data, cell.start, kColourPrefix);
    SetDword(lock.data, cell.start + 2, v);
    if (!noMark) TblChangeRowFlags(p->lpRowStore, row, ROW_Coloured, TRUE);
  } else if (cell.coloured) {
    // The prefix goes; the cell keeps its size, its length counting the 6 bytes freed (a
    // coloured cell is never longer than the cap less 6, so the word never reads as a prefix).
    RowLock lock(p, row);
    BYTE* s = lock.data + cell.start;
    UINT total = 6 + 2 + cell.length;
    WORD mark = (WORD)(GetWord(s, 6) & 0x8000);
    memmove(s, s + 6, total - 6);
    memset(s + total - 6, 0, 6);
    SetWord(s, 0, (WORD)(mark | (cell.length + 6)));
    BOOL any = FALSE;
    TblCell c;
    for (int i = 0; TblFindCell(lock.data, lock.size, i, &c); i++) any |= c.coloured;
    if (!any) TblChangeRowFlags(p->lpRowStore, row, ROW_Coloured, FALSE);
  }
  TblCallUpdateHook(table, 6, TBL_ColumnIdBase + index);
  p = TblInst(table);
  if (p->hwndEditor && p->idFocusColumn == TBL_ColumnIdBase + index && p->nFocusRow == row)
    InvalidateRect(p->hwndEditor, nullptr, TRUE);
  return TRUE;
}

COLORREF TblCellTextColour(HWND table, int column) {
  TblInstance* p = TblInst(table);
  int index = Index(p, column);
  if (index >= 0 && p->lpRowStore) {
    RowLock lock(p, p->nContextRow);
    TblCell cell;
    if (lock.data && TblFindCell(lock.data, lock.size, index, &cell) && cell.coloured)
      return cell.colour;
  }
  HDC hdc = GetDC(table);
  COLORREF c = GetSysColor(COLOR_WINDOWTEXT);
  if (TblSetColours(table, hdc)) c = GetTextColor(hdc);
  ReleaseDC(table, hdc);
  return c;
}
