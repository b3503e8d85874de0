// Table columns: the column records of the instance, each with a hidden child window (class
// prefix + ":Column", control id 0x8000 + index) that answers messages about its column, the
// display order, widths, maximum lengths, flags, moving and adding columns, locked columns and
// the font with the owner's rescale hook.
#include <algorithm>
#include <cstring>

#include "shell/subheap.h"
#include "table/tblint.h"

namespace {

// The id comes back as an unsigned word, so 0x8002 gives index 2. A window keeps its id for life,
// because moving a column changes only the display order, never the index.
int IndexOf(HWND column) { return (int)GetWindowWord(column, GWW_ID) - TBL_ColumnIdBase; }

// The new title is allocated and copied before the old block is freed, so a failed allocation
// leaves the old title in place. A null text gives an empty title, and the zero-filled block
// supplies the terminating zero.
BOOL SetTitle(HWND table, int index, LPCSTR text) {
  size_t n = text ? strlen(text) : 0;
  DWORD h = TblAllocLocal(table, LMEM_ZEROINIT, (UINT)n + 1);
  if (!h) return FALSE;
  TblInstance* p = TblInst(table);
  char* d = (char*)TblLockLocal(h);
  if (n) memcpy(d, text, n);
  TblFreeLocal(table, TblColumns(p)[index].hTitle);
  TblColumns(p)[index].hTitle = h;
  return TRUE;
}

}  // namespace

// The record at index must already have room in the instance block, but the column need not be
// counted yet. On failure the owner is notified and the record's hwnd stays as it was.
HWND TblCreateColumnWindow(HWND table, TblInstance* p, int index) {
  char cls[32];
  wsprintf(cls, "%s:Column", p->szClassPrefix);
  HWND w = CreateWindow(cls, nullptr, WS_CHILD, 0, 0, 0, 0, table,
                        (HMENU)(uintptr_t)(TBL_ColumnIdBase + index), p->hInstance, nullptr);
  if (!w) {
    TblNotify(table, 0, TBN_NoMemory);
    return 0;
  }
  // CreateWindow has run the window procedure and perhaps the owner's hook by now, so the instance
  // pointer is fetched again before the handle is stored.
  p = TblInst(table);
  TblColumns(p)[index].hwnd = w;
  return w;
}

// Reads the packed definition at its tcd offsets. There is no result: on failure the column is
// left without a title, and TblAddColumn tests hTitle to find out.
void TblFillColumn(TblInstance* p, HWND table, int index, const BYTE* def) {
  TblColumn& c = TblColumns(p)[index];
  c.bCellType = GetByte(def, tcdCellType);
  WORD len = GetWord(def, tcdMaxLength);
  // The owner's length counts only the bytes of a value, while a bitmap cell also stores a 4-byte
  // head (2 reserved bytes and the size), so a length of 100 is kept as 104.
  c.wMaxLength =
      (WORD)std::min<int>(c.bCellType == TBL_CellBitmap ? len + 4 : len, TBL_MaxCellBytes);
  WORD width = GetWord(def, tcdWidth);
  // A width of 0 falls back to the definition's maximum length, without the 4 bytes added for
  // bitmaps; the result is never under wCharWidth.
  c.wWidth = std::max<WORD>(width ? width : len, p->wCharWidth);
  c.wFieldHeight = p->wRowHeight;
  c.dwFlags = GetDword(def, tcdFlags);
  c.xField = GetWord(def, tcdFieldX);
  c.yField = GetWord(def, tcdFieldY);
  c.wButton = GetWord(def, tcdButtonWord);
  FARPTR title = GetDword(def, tcdTitle);
  if (!SetTitle(table, index, title ? (LPCSTR)FarToNative(title) : nullptr)) return;
  // The button data is the column's own copy; a column always has a block of it.
  WORD size = GetWord(def, tcdButtonSize);
  FARPTR data = GetDword(def, tcdButtonData);
  TblSetButtonData(table, index, data && size ? FarToNative(data) : nullptr, data ? size : 0);
}

namespace {

// The messages a column window hands to the editor open on its cell (the edit messages in their
// Win16 numbers).
bool ForEditor(UINT msg) {
  if ((msg >= WM_KEYFIRST && msg <= WM_KEYLAST) || (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST))
    return true;
  if (msg >= WM_CUT && msg <= WM_CLEAR) return true;
  // The offset is unsigned and wraps for messages below WM_USER, hence the separate test of msg.
  // Offsets 7, 15, 16 and everything from 27 up stay with the column window.
  UINT k = msg - WM_USER;
  return msg >= WM_USER && (k <= 6 || (k >= 8 && k <= 14) || (k >= 17 && k <= 26));
}

}  // namespace

// A message passes three stages: the owner's hook, which may answer it outright, then the editor
// open on the column, and last the switch. The table is reached through the parent window and the
// column through the control id.
LRESULT COLUMNWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) SetClassLong(hwnd, 0, TBL_SignatureColumn);
  HWND table = GetParent(hwnd);
  TblInstance* p = TblInst(table);
  int index = IndexOf(hwnd);
  // A column being added is made before it is counted (and given up uncounted when the addition
  // fails): its creation and its end still go to the hook, which keeps the owner's record of it.
  bool uncounted = p && index == p->nColumns && (msg == WM_NCCREATE || msg == WM_NCDESTROY);
  // For an uncounted column even WM_DESTROY ends here, so the owner gets no TBN_Destroy for a
  // column that was never completed.
  if (!p || index < 0 || (index >= p->nColumns && !uncounted)) return DefWindowProc(hwnd, msg, wParam, lParam);
  BOOL active = (p->wFlags1 & F1_Active) != 0;
  if (auto hook =
          TblHook<TBLMESSAGEHOOK>(p, active ? TBL_HookActiveMessage : TBL_HookInactiveMessage)) {
    LRESULT result = 0;
    if (hook(&result, hwnd, msg, wParam, lParam)) return result;
    // The hook may have destroyed this window or the whole table. Only after this check may the
    // instance be used, and through the new pointer.
    if (!IsWindow(hwnd) || !(p = TblInst(table))) return 0;
  }
  if (uncounted) return DefWindowProc(hwnd, msg, wParam, lParam);
  int id = TBL_ColumnIdBase + index;
  TblColumn& c = TblColumns(p)[index];
  // A column window can be driven like the edit control of its focus cell: keys, the mouse,
  // the clipboard and the edit messages go to the editor open on it.
  if (active && p->hwndEditor && p->idFocusColumn == id && c.bCellType == TBL_CellText &&
      ForEditor(msg) && !((msg == EM_GETMODIFY || msg == EM_SETMODIFY) &&
                          p->nFocusRow != p->nContextRow))
    return SendMessage(p->hwndEditor, msg, wParam, lParam);
  switch (msg) {
    // The hook and the notification come while the column is still counted and its record
    // readable. The owner may react by taking the table down, so the instance is tested again
    // before the editor is closed.
    case WM_DESTROY:
      if (auto hook = TblHook<TBLCOLUMNDESTROYHOOK>(p, TBL_HookColumnDestroy)) hook(hwnd, 0);
      TblNotify(table, hwnd, TBN_Destroy);
      if ((p = TblInst(table)) && p->idFocusColumn == id) TblCloseEditor(table);
      return 0;
    case WM_SETFOCUS:
      if (p->hwndEditor) SetFocus(p->hwndEditor);
      return 0;
    case WM_SETTEXT:
      if (!SetTitle(table, index, (LPCSTR)lParam)) return FALSE;
      TblCallUpdateHook(table, 2, id);
      return TRUE;
    case WM_GETTEXT: {
      LPCSTR t = TblColumnTitle(p, index);
      // wParam counts the terminating zero: a buffer of 5 receives 4 characters of a longer title.
      // With a size of 0, n is -1 and the buffer is not touched.
      int n = std::min<int>((int)strlen(t), (int)wParam - 1);
      if (n < 0) return 0;
      memcpy((char*)lParam, t, n);
      ((char*)lParam)[n] = 0;
      return n;
    }
    case WM_GETTEXTLENGTH:
      return (LRESULT)strlen(TblColumnTitle(p, index));
    case TBL_SetCellText:
      return active ? TblSetCellText(table, id, (LPCSTR)lParam) : FALSE;
    case TBL_SetCellValue: {
      if (!active || !lParam) return FALSE;
      // lParam points to three words: the low and high halves of a far pointer to the value, then
      // its size in bytes.
      const WORD* r = (const WORD*)lParam;
      return TblSetCellValue(table, id, (const BYTE*)FarToNative(MAKELONG(r[0], r[1])), r[2]);
    }
    case TBL_GetCellType:
      return c.bCellType;
    case TBL_GetColumnWidth:
      return c.wWidth;
    case TBL_GetColumnPos:
      return TblColumnPosition(p, index);
    case TBL_SetColumnPos:
      return TblMoveColumn(table, TblColumnPosition(p, index), (short)LOWORD(lParam), TRUE);
    case TBL_SetColumnWidth:
      return TblSetColumnWidth(table, id, (short)LOWORD(lParam));
    case TBL_ColumnHasFlags:
      return (c.dwFlags & (DWORD)lParam) != 0;
    case TBL_SetColumnFlags:
      return TblSetColumnFlags(table, id, (DWORD)lParam, wParam != 0);
    case TBL_SetMaxLength:
      return TblSetMaxLength(table, id, (short)LOWORD(lParam));
    case TBL_SetCellColour:
      return active ? TblSetCellColour(table, id, (COLORREF)lParam, wParam != 0) : FALSE;
    case TBL_GetCellColour:
      return active ? (LRESULT)TblCellTextColour(table, id) : 0;
    case TBL_GetMaxLength:
      return c.wMaxLength;
    case TBL_PlaceField:
    case TBL_GetFieldPlace: {
      // The field's place in a form view whose fields the user may move; y below the bar.
      if (!active || !(p->wFlags2 & F2_MovableFields) ||
          (p->nViewKind != TBL_ViewForm && p->nViewKind != TBL_ViewField))
        return 0;
      // Places are stored from the table's top but exchanged from below the bar: with a bar of 20,
      // a y of 10 is stored as 30 and read back as 10. A view without dataTop counts as having no
      // bar.
      int top = p->ops.dataTop ? p->ops.dataTop(table) : 0;
      p = TblInst(table);
      // The record is looked up again because dataTop was called since c was taken.
      TblColumn& f = TblColumns(p)[index];
      if (msg == TBL_GetFieldPlace)
        return (f.dwFlags & COL_Placed) ? MAKELONG(f.xField, f.yField - top) : 0;
      f.xField = (WORD)LOWORD(lParam), f.yField = (WORD)(HIWORD(lParam) + top);
      f.dwFlags |= COL_Placed;
      p->wFlags3 &= (WORD)~F3_AutoLayout;  // the owner places the fields now
      if (p->ops.invalidateRows) p->ops.invalidateRows(table, 0, 0, 3, TRUE);
      return TRUE;
    }
    case EM_GETMODIFY:
    case EM_SETMODIFY: {
      // The modified mark of the column's cell in the context row, unless the editor is open on
      // it (the editor keeps its own state then).
      if (p->hwndEditor && p->idFocusColumn == id && p->nFocusRow == p->nContextRow)
        return SendMessage(p->hwndEditor, msg, wParam, lParam);
      if (!active) return 0;
      // The context row is a row number of the store, while the cell functions take the owner's
      // number and convert it back themselves.
      int row = TblRowToFetch(p->lpRowStore, p->nContextRow);
      if (msg == EM_GETMODIFY) return TblGetCellModified(table, row, id);
      TblSetCellModified(table, row, id, wParam != 0);
      return 0;
    }
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

// Inverts the display order by search: with the order 2, 0, 1 the column of index 0 is at position
// 1. An index that is not in the order gives -1.
int TblColumnPosition(TblInstance* p, int index) {
  WORD* order = TblOrder(p);
  for (int i = 0; i < p->nColumns; i++)
    if (order[i] == index) return i;
  return -1;
}

BOOL TblIsLockedColumn(HWND table, int column) {
  TblInstance* p = TblInst(table);
  int i = p ? TblColumnIndex(p, column) : -1;
  // The locked columns are the first nLockedColumns in display order, so moving a column can lock
  // or unlock it.
  return i >= 0 && p->nLockedColumns && TblColumnPosition(p, i) < p->nLockedColumns;
}

BOOL TblIsLastVisibleColumn(HWND table, int column) {
  TblInstance* p = TblInst(table);
  int i = p ? TblColumnIndex(p, column) : -1;
  if (i < 0 || !(TblColumns(p)[i].dwFlags & COL_Visible)) return FALSE;
  WORD* order = TblOrder(p);
  for (int k = TblColumnPosition(p, i) + 1; k < p->nColumns; k++)
    if (TblColumns(p)[order[k]].dwFlags & COL_Visible) return FALSE;
  return TRUE;
}

// The new column is built at the end and moved to its position last. Its index is the old column
// count, so the indices, ids and cell order of the existing columns do not change.
BOOL TblAddColumn(HWND table, int position, const BYTE* def) {
  TblInstance* p = TblInst(table);
  if (!p || !def) return FALSE;
  int index = p->nColumns;
  // Room first: one more column record and one more display-order entry.
  DWORD self =
      TblReAllocLocal(table, p->hSelf, sizeof(TblInstance) + (index + 2) * sizeof(TblColumn));
  if (!self) return FALSE;
  // The reallocation may have moved the instance. The window's pointer must be set to the new
  // address before TblInst is called again, or it would return the old block.
  FARPTR fp = MemSubHeapDeref(HIWORD(self), LOWORD(self));
  TblSetInstancePointer(table, fp);
  p = TblInst(table);
  p->hSelf = self;
  DWORD order = TblReAllocLocal(table, p->hColumnOrder, (index + 2) * 2);
  if (!order) return FALSE;
  p = TblInst(table);
  p->hColumnOrder = order;
  p->pColumnOrder = (WORD*)TblLockLocal(order);
  memset(&TblColumns(p)[index], 0, sizeof(TblColumn));
  HWND w = TblCreateColumnWindow(table, p, index);
  if (!w) return FALSE;
  p = TblInst(table);
  // An empty cell is just its length word, so 2 more bytes are needed for the new column's cell in
  // a row's data.
  if ((p->wFlags1 & F1_Active) && !TblStoreGrowRows(p->lpRowStore, 2)) {
    TblColumns(p)[index].hwnd = 0;
    DestroyWindow(w);  // a failed addition leaves no column window behind
    return FALSE;
  }
  p = TblInst(table);
  p->nColumns++;
  TblOrder(p)[index] = (WORD)index;
  TblFillColumn(p, table, index, def);
  p = TblInst(table);
  // The count is taken back before the window is destroyed, so that the window procedure treats
  // the column as uncounted again.
  if (!TblColumns(p)[index].hTitle) {
    p->nColumns--;
    TblColumns(p)[index].hwnd = 0;
    DestroyWindow(w);
    return FALSE;
  }
  // The new column stands at the last position, which equals its index. A position out of range
  // leaves it there, and so does a move refused because the edit could not end; the addition still
  // succeeds.
  if (position != index) TblMoveColumn(table, index, position, TRUE);
  p = TblInst(table);
  if (TblColumns(p)[index].dwFlags & COL_Visible) TblCallUpdateHook(table, 9);
  return TRUE;
}

// Takes positions, not indices, and changes only the order array; records, windows and cell data
// stay where they are. With the order 0, 1, 2, 3, moving from 0 to 2 gives 1, 2, 0, 3, and moving
// from 3 to 1 gives 0, 3, 1, 2.
BOOL TblMoveColumn(HWND table, int from, int to, BOOL adjust) {
  TblInstance* p = TblInst(table);
  int n = p->nColumns;
  if (from < 0 || from >= n) return FALSE;
  if (to < 0 || to >= n) to = n - 1;
  if (to == from) return FALSE;
  WORD* order = TblOrder(p);
  int index = order[from];
  BOOL visible = (TblColumns(p)[index].dwFlags & COL_Visible) != 0;
  // Ending the edit can be refused, so it comes before the order is touched. A hidden column moves
  // without disturbing the editor.
  if (visible && !TblEndEdit(table)) return FALSE;
  p = TblInst(table);
  order = TblOrder(p);
  if (from < to)
    memmove(&order[from], &order[from + 1], (to - from) * 2);
  else
    memmove(&order[to + 1], &order[to], (from - to) * 2);
  order[to] = (WORD)index;
  if (visible) {
    if (adjust && p->nLockedColumns) {
      // A move across the border changes the wanted count: with 2 locked columns, moving from 0 to
      // 3 asks for 1, and moving from 3 to 1 asks for 3. A move within one side leaves it alone.
      BOOL wasLocked = from < p->nLockedColumns, isLocked = to < p->nLockedColumns;
      if (wasLocked && !isLocked) p->nLockedWanted = (WORD)(p->nLockedColumns - 1);
      if (!wasLocked && isLocked) p->nLockedWanted = (WORD)(p->nLockedColumns + 1);
    }
    TblCallUpdateHook(table, 8);
  }
  p = TblInst(table);
  TblNotify(table, TblColumns(p)[index].hwnd, TBN_ColumnMoved);
  return TRUE;
}

BOOL TblSetColumnWidth(HWND table, int column, int width) {
  TblColumn* c = TblGetColumn(table, &column);
  if (!c) return FALSE;
  TblInstance* p = TblInst(table);
  width = std::max<int>(width, p->wCharWidth);
  // An unchanged width, compared after raising it to the minimum, returns FALSE and causes neither
  // an end of the edit nor a notification.
  if (width == c->wWidth) return FALSE;
  if ((c->dwFlags & COL_Visible) && !TblEndEdit(table)) return FALSE;
  c = TblGetColumn(table, &column);
  c->wWidth = (WORD)width;
  if (c->dwFlags & COL_Visible) TblCallUpdateHook(table, 4, column, width);
  c = TblGetColumn(table, &column);
  TblNotify(table, c->hwnd, TBN_ColumnWidth);
  return TRUE;
}

// Cells already stored are not shortened. An editor open on the column gets the new limit at once,
// as the plain length without the 4 bytes of a bitmap head.
BOOL TblSetMaxLength(HWND table, int column, int length) {
  TblColumn* c = TblGetColumn(table, &column);
  if (!c || length < 0) return FALSE;
  c->wMaxLength =
      (WORD)std::min<int>(c->bCellType == TBL_CellBitmap ? length + 4 : length, TBL_MaxCellBytes);
  TblInstance* p = TblInst(table);
  if (p->idFocusColumn == column && p->hwndEditor)
    SendMessage(p->hwndEditor, EM_LIMITTEXT, length, 0);
  return TRUE;
}

BOOL TblSetColumnFlags(HWND table, int column, DWORD mask, BOOL set) {
  TblColumn* c = TblGetColumn(table, &column);
  if (!c) return FALSE;
  mask &= 0xFFFF | COL_Engine | COL_IgnoreCase;  // the rest of the high word is the table's
  DWORD old = c->dwFlags;
  DWORD now = set ? (old | mask) : (old & ~mask);
  // The exclusive or leaves only flags that really change, so setting a flag that is already set
  // does not end the edit.
  if (((now ^ old) & (COL_Visible | COL_InvisibleText | COL_Editable | COL_Selected)) &&
      !TblEndEdit(table))
    return FALSE;
  c = TblGetColumn(table, &column);
  c->dwFlags = now;
  TblInstance* p = TblInst(table);
  // The new flags are stored before this call, and the old ones are passed along for comparison.
  // It is made even when no flag changed.
  if (p->ops.columnFlagsChanged) p->ops.columnFlagsChanged(table, column, mask, set, old);
  c = TblGetColumn(table, &column);
  if ((now ^ old) & COL_Selected)
    TblNotify(table, c->hwnd, (now & COL_Selected) ? TBN_ColumnSelected : TBN_ColumnDeselected);
  return TRUE;
}

// The current cell and row are checked first, and either check can refuse before the selection is
// touched. With keepAll the selection stays as it is; without extend the column replaces it.
BOOL TblSelectColumn(HWND table, int column, int scroll, BOOL keepAll, BOOL extend, int select) {
  TblColumn* c = TblGetColumn(table, &column);
  if (!c) return FALSE;
  // A negative select toggles, but the value counts only with extend: there a selected column
  // becomes deselected, while a plain selection always selects.
  if (select < 0) select = (c->dwFlags & COL_Selected) ? 0 : 1;
  TblInstance* p = TblInst(table);
  if (p->hwndEditor) {
    if (!TblCheckCellChange(table, p->nFocusRow, p->idFocusColumn, p->nFocusRow, 0)) return FALSE;
    TblCloseEditor(table);
    p = TblInst(table);
  }
  if (p->wFlags1 & F1_Active) {
    if (!TblCheckRowChange(table, p->nFocusRow, -1)) return FALSE;
    TblShowFocus(table, 0, 0);
  }
  if (!keepAll && !extend) TblClearSelection(table, 2);
  if (scroll != -1) {
    c = TblGetColumn(table, &column);
    TblScrollIntoView(table, -1, c->hwnd, scroll);
  }
  if (!keepAll) TblSetColumnFlags(table, column, COL_Selected, extend ? select : TRUE);
  return TRUE;
}

// Returns the answer of the hook or, without one, of the parent window. An unknown column or a
// missing parent gives 0. The position passed is the one just after the given column.
LRESULT TblAskColumnInsert(HWND table, int column) {
  TblInstance* p = TblInst(table);
  int position = 0;  // before the first column
  if (column != 0x8FFF) {
    int i = TblColumnIndex(p, column);
    if (i < 0) return 0;
    position = TblColumnPosition(p, i) + 1;
  }
  if (auto hook = TblHook<TBLINSERTCOLUMNHOOK>(p, TBL_HookInsertColumn))
    return hook(TblControlId(table), table, position);
  HWND parent = GetParent(table);
  if (!parent) return 0;
  return SendMessage(parent, WM_USER + 1, (WPARAM)TblControlId(table), MAKELONG(table, position));
}

BOOL TblDestroyColumns(HWND table) {
  TblInstance* p = TblInst(table);
  if (!p || !(p->wFlags1 & F1_Active)) return FALSE;
  if (!TblReset(table)) return FALSE;
  p = TblInst(table);
  // nColumns stays unchanged until the loop ends, because the window procedure turns away columns
  // beyond the count, and the destroy hook and TBN_Destroy would then be skipped.
  for (int i = 0; i < p->nColumns; i++) {
    HWND w = TblColumns(p)[i].hwnd;
    TblColumns(p)[i].hwnd = 0;
    if (w) DestroyWindow(w);
    p = TblInst(table);
    TblFreeLocal(table, TblColumns(p)[i].hTitle);
    TblDestroyButtonControl(table, i);
    p = TblInst(table);
    if (TblColumns(p)[i].hButtonData) GlobalFree(TblColumns(p)[i].hButtonData);
    memset(&TblColumns(p)[i], 0, sizeof(TblColumn));
  }
  TblStoreDestroy(p->lpRowStore);
  p->lpRowStore = nullptr;
  p->nColumns = 0;
  p->nLockedColumns = p->nLockedWanted = 0;
  // The hook runs while there are no columns and lpRowStore is null; the empty store is made only
  // afterwards, and its success is the result.
  TblCallUpdateHook(table, 9);
  return TblCreateStore(table, TblInst(table));
}

BOOL TblSetLockedColumns(HWND table, int count) {
  TblInstance* p = TblInst(table);
  if (count < 0) return FALSE;
  // The comparison is with the wanted count, which TblMoveColumn can change without changing
  // nLockedColumns.
  if (count == p->nLockedWanted) return TRUE;
  if (!TblEndEdit(table)) return FALSE;
  p = TblInst(table);
  p->nLockedWanted = p->nLockedColumns = (WORD)count;
  TblCallUpdateHook(table, 10);
  return TRUE;
}

HFONT TblSetFont(HWND table, HFONT font, BOOL redraw) {
  if (!TblEndEdit(table)) return 0;
  TblInstance* p = TblInst(table);
  HFONT old = p->hFont;
  p->hFont = font;
  TblComputeMetrics(table, p);
  p = TblInst(table);
  if (auto scale = TblHook<TBLFONTSCALEHOOK>(p, TBL_HookFontScale)) {
    // The zeros matter: a hook that leaves word 0 of either array unset switches the scaling off,
    // which also prevents a division by zero.
    WORD before[11] = {}, after[11] = {};
    scale(old, before);
    scale(font, after);
    p = TblInst(table);
    if (before[0] && after[0]) {
      for (int i = 0; i < p->nColumns; i++) {
        TblColumn& c = TblColumns(p)[i];
        // Scales in thousandths and rounds to the nearest: a width of 53 going from 8 to 9 gives
        // 59625, plus 500 is 60125, so 60 instead of 59.
        c.wWidth = (WORD)(((LONG)c.wWidth * after[0] * 1000 / before[0] + 500) / 1000);
        c.wFieldHeight = (WORD)(((LONG)c.wFieldHeight * after[0] * 1000 / before[0] + 500) / 1000);
      }
    }
  }
  TblCallUpdateHook(table, 14, (WORD)old);
  if (redraw) {
    InvalidateRect(table, nullptr, TRUE);
    p = TblInst(table);
    // UpdateWindow paints at once, which must not happen inside a running paint or fetch; the
    // invalidated area is then left for a later paint.
    if (!p->hdcPaint && !(p->wFlags2 & F2_Fetching)) UpdateWindow(table);
  }
  return old;
}
