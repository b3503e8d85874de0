// The table's message switch: every private message (1035-1131), the standard window messages
// the table handles, the notifications to the owner, the update codes to the view, the table
// flags and the row-header messages. Messages that need an active table fall through to the
// default procedure (which answers 0) on an inactive one.
#include <cstring>

#include "table/tblint.h"

namespace {

// One public table flag and where its state is kept: word 1 selects wFlags1, while 2 selects
// wFlags2.
struct FlagMap {
  WORD table;
  BYTE word;
  WORD bit;
};
// TblSetTableFlags and TblGetTableFlags both walk this table, so a flag bit without an entry here
// is neither stored nor ever reported as set.
const FlagMap kTableFlags[] = {
    {TBL_Flag_SizableCols, 1, F1_SizableCols},
    {TBL_Flag_MovableCols, 1, F1_MovableCols},
    {TBL_Flag_ShowVScroll, 1, F1_ShowVScroll},
    {TBL_Flag_RightSelects, 1, F1_RightSelects},
    {TBL_Flag_NoInsertEdit, 1, F1_NoInsertEdit},
    {TBL_Flag_MovableSplit, 2, F2_MovableSplit},
    {TBL_Flag_NoHideSel, 2, F2_NoHideSel},
    {TBL_Flag_SelectableCols, 1, F1_SelectableCols},
    {TBL_Flag_HScrollByCols, 2, F2_HScrollByCols},
    {TBL_Flag_GrayedHeaders, 2, F2_GrayedHeaders},
    {TBL_Flag_ShowWaitCursor, 2, F2_ShowWaitCursor},
    {TBL_Flag_SuppressRowLines, 2, F2_SuppressRowLines},
    {TBL_Flag_SingleSelection, 2, F2_SingleSelection},
    {TBL_Flag_SuppressLastColLine, 2, F2_SuppressLastColLine},
    {TBL_Flag_EditLeftJustify, 1, F1_EditLeftJustify},
};

// Returns a reference into the instance, so the caller's |= and &= change the stored word. It must
// not be kept across a call after which the instance is fetched again.
WORD& FlagWord(TblInstance* p, int word) { return word == 1 ? p->wFlags1 : p->wFlags2; }

// The owner and the table number rows differently. Row numbers are converted where a message comes
// in or an answer goes out; these two are the shorthand for each direction.
int OwnerRow(TblInstance* p, int row) { return TblRowToFetch(p->lpRowStore, row); }
int TableRow(TblInstance* p, int owner) { return TblRowFromFetch(p->lpRowStore, owner); }

// Column-window messages: forwarded to the named column's window.
LRESULT ToColumn(HWND table, UINT msg, WPARAM column, LPARAM lParam, BOOL passId) {
  int id = (short)column;
  TblColumn* c = TblGetColumn(table, &id);
  // A missing column answers -1 to a position query because 0 is a real position; the other
  // messages answer 0.
  if (!c || !c->hwnd) return msg == TBL_GetColumnPos ? -1 : 0;
  // The id sent on is the one TblGetColumn left in the variable, not the raw wParam. Without
  // passId the column window receives 0 in its place.
  return SendMessage(c->hwnd, msg, passId ? (WPARAM)id : 0, lParam);
}

// Sets or clears the given bits. With old flags 5 and flags 4, clearing stores 1. A request that
// changes nothing succeeds at once, without ending an edit or telling the view.
BOOL SetRowHeaderFlags(HWND table, WORD flags, BOOL set) {
  TblInstance* p = TblInst(table);
  WORD old = p->wRowHeaderFlags;
  WORD now = set ? (WORD)(old | flags) : (WORD)(old & ~flags);
  if (now == old) return TRUE;
  p->wRowHeaderFlags = now;
  // The new flags are already stored while the edit ends. If the edit refuses to end, the old
  // flags go back, provided the instance still exists.
  if ((p->wFlags1 & F1_Active) && !TblEndEdit(table)) {
    if ((p = TblInst(table))) p->wRowHeaderFlags = old;
    return FALSE;
  }
  // The view gets the old flags with code 3; the new ones are in the instance by now, so it can
  // compare the two.
  TblCallUpdateHook(table, 3, old);
  return TRUE;
}

BOOL SetRowHeaderTitle(HWND table, LPCSTR text) {
  TblInstance* p = TblInst(table);
  size_t n = text ? strlen(text) : 0;
  // The new block is allocated before the old title is freed, so a failed allocation leaves the
  // title as it was. The extra zeroed byte is the terminator, and a null text becomes an empty
  // title.
  DWORD h = TblAllocLocal(table, LMEM_ZEROINIT, (UINT)n + 1);
  if (!h) return FALSE;
  p = TblInst(table);
  char* d = (char*)TblLockLocal(h);
  if (n) memcpy(d, text, n);
  TblFreeLocal(table, p->hRowHeaderTitle);
  p->hRowHeaderTitle = h;
  TblCallUpdateHook(table, 2, -1);
  return TRUE;
}

// Tears the table down and builds it again on the same window. If creation fails, whatever it had
// set up is destroyed again. Afterwards instance pointers fetched by the caller are stale.
BOOL Recreate(HWND table, HINSTANCE inst, const BYTE* record) {
  TblOnDestroy(table);
  if (!TblOnCreate(table, inst, record)) {
    TblOnDestroy(table);
    return FALSE;
  }
  RECT rc;
  GetClientRect(table, &rc);
  // The window itself keeps its size, so Windows sends no WM_SIZE of its own; the new instance
  // learns its client area from this one.
  SendMessage(table, WM_SIZE, SIZE_RESTORED, MAKELONG(rc.right, rc.bottom));
  return TRUE;
}

// WM_SETFOCUS and WM_KILLFOCUS of an active table.
void OnSetFocus(HWND table, HWND from) {
  TblInstance* p = TblInst(table);
  // Focus coming from outside the table must first pass the cell-change check. A refusal ends
  // here, with no focus shown and no TBN_SetFocus. Moves between the table and its own children
  // skip the check.
  if (from != table && !IsChild(table, from)) {
    int col = p->idFocusColumn ? p->idFocusColumn : 0;
    if (!TblCheckCellChange(table, -1, 0, p->nFocusRow, col)) return;
    p = TblInst(table);
  }
  // Without a focus column or an editor there is no child window to take the focus, so the table
  // shows the focus itself.
  if (!p->idFocusColumn || !p->hwndEditor) {
    TblShowFocus(table, 0, 1);
  } else if (from != p->hwndEditor) {
    // The editor gets the focus back through its column window, unless it just gave it away.
    int column = p->idFocusColumn;
    if (TblColumn* c = TblGetColumn(table, &column)) SetFocus(c->hwnd);
  }
  TblNotify(table, 0, TBN_SetFocus);
}

// WM_COMMAND: the editor's EN_CHANGE marks the focus cell's row edited.
void OnCommand(HWND table, LPARAM lParam) {
  TblInstance* p = TblInst(table);
  // The editor's handle comes in the low word of lParam and the notification code in the high
  // word. While F3_SettingEditor is set, a change of the editor's text does not count as an edit.
  if (!p->hwndEditor || (HWND)LOWORD(lParam) != p->hwndEditor || HIWORD(lParam) != EN_CHANGE ||
      (p->wFlags3 & F3_SettingEditor))
    return;
  p->wFlags1 |= F1_RowEdited;
  int owner = OwnerRow(p, p->nFocusRow);
  // The flag is read before it is set, so that TBN_RowEdited goes out only when the row turns
  // edited. Three changes in an unedited row give three TBN_Changed but one TBN_RowEdited, as long
  // as the flag stays set.
  BOOL was = TblRowHasFlags(table, owner, ROW_Edited);
  TblSetRowFlags(table, owner, ROW_Edited, TRUE);
  p = TblInst(table);
  int column = p->idFocusColumn;
  TblColumn* c = TblGetColumn(table, &column);
  // If the focus column is not found, the notification still goes out, with id -1.
  TblNotify(table, c ? c->hwnd : 0, TBN_Changed);
  if (!was) TblNotify(table, c ? c->hwnd : 0, TBN_RowEdited);
}

// WM_CTLCOLOR of the list view's editor: the table's colours and the focus cell's text colour.
LRESULT OnCtlColour(HWND table, WPARAM wParam, LPARAM lParam) {
  TblInstance* p = TblInst(table);
  // The default procedure is asked first, so other controls get its answer unchanged. The instance
  // is fetched again because it may be gone after the call.
  LRESULT result = TblDefWindowProc(table, p, WM_CTLCOLOR, wParam, lParam);
  p = TblInst(table);
  if (!p || !p->hwndEditor || (HWND)LOWORD(lParam) != p->hwndEditor) return result;
  // In the form and field views the editor gets 0, whatever the default procedure answered.
  if (p->nViewKind == TBL_ViewForm || p->nViewKind == TBL_ViewField) return 0;
  HDC hdc = (HDC)wParam;
  if (HBRUSH brush = TblSetColours(table, hdc)) result = (LRESULT)brush;
  p = TblInst(table);
  int context = p->nContextRow;
  p->nContextRow = p->nFocusRow;  // the focus row is fetched; its cell's own colour counts
  COLORREF colour = TblCellTextColour(table, p->idFocusColumn);
  if ((p = TblInst(table))) p->nContextRow = (short)context;
  // A colour equal to the system's window text is not set, so a text colour chosen by the owner's
  // colour hook inside TblSetColours stays in force for such a cell.
  if (colour != GetSysColor(COLOR_WINDOWTEXT)) SetTextColor(hdc, colour);
  return result;
}

// WM_SIZE with an editor: it is told its client size and put over the focus cell again.
void OnSize(HWND table, WPARAM type) {
  TblInstance* p = TblInst(table);
  // SIZE_MAXSHOW and SIZE_MAXHIDE report that some other window was restored or maximized, and a
  // minimized table has no cell to put the editor over.
  if (!p->hwndEditor || type == SIZE_MINIMIZED || type == SIZE_MAXSHOW || type == SIZE_MAXHIDE)
    return;
  TblPlaceEditor(table);
}

}  // namespace

// ---------------------------------------------------------------------------------------------

LRESULT TblNotifyId(HWND table, int id, WORD code) {
  // A notify hook replaces the message to the parent entirely, and its result becomes the answer.
  // The hook takes the code before the id, the reverse of this function's own order.
  TblInstance* p = TblInst(table);
  if (auto hook = TblHook<TBLNOTIFYHOOK>(p, TBL_HookNotify)) return hook(table, code, id);
  HWND parent = GetParent(table);
  if (!parent) return 0;
  // This is the 16-bit WM_COMMAND layout: the id in wParam, the window handle in the low word and
  // the code in the high word. An id of -1 arrives as 0xFFFF.
  return SendMessage(parent, WM_COMMAND, (WPARAM)(WORD)id, MAKELONG(table, code));
}

LRESULT TblNotify(HWND table, HWND window, WORD code) {
  // The id is read from the window itself, sign-extended. No window, or one already destroyed,
  // gives -1, which stands for the table as a whole.
  int id = window && IsWindow(window) ? (int)(short)GetWindowWord(window, GWW_ID) : -1;
  return TblNotifyId(table, id, code);
}

// Passes an update code and its arguments to the view. Without an instance or a view handler the
// call does nothing, so callers need not check for either.
void TblCallUpdateHook(HWND table, int code, int w1, int w2, int w3, int w4) {
  TblInstance* p = TblInst(table);
  if (!p || !p->ops.update) return;
  // Code 11 alone can be held back, through F2_NoUpdate11; the other codes always reach the view.
  if (code == 11 && (p->wFlags2 & F2_NoUpdate11)) return;
  p->ops.update(table, code, w1, w2, w3, w4);
}

// Sets or clears several flags in one call. A running edit is ended first only for the three flags
// tested here, and a refusal returns before anything has changed.
BOOL TblSetTableFlags(HWND table, WORD flags, BOOL set) {
  TblInstance* p = TblInst(table);
  if ((flags & (TBL_Flag_ShowVScroll | TBL_Flag_NoHideSel | TBL_Flag_HScrollByCols)) &&
      !TblEndEdit(table))
    return FALSE;
  p = TblInst(table);
  // The old state is kept because the loop below overwrites it, and the test after the loop needs
  // to know whether single selection really switched.
  BOOL single = (p->wFlags2 & F2_SingleSelection) != 0;
  // The selection is cleared whenever this flag is named, even if its value stays the same.
  if (flags & TBL_Flag_SingleSelection) TblClearSelection(table, 2);
  p = TblInst(table);
  for (const FlagMap& f : kTableFlags) {
    if (!(flags & f.table)) continue;
    if (set)
      FlagWord(p, f.word) |= f.bit;
    else
      FlagWord(p, f.word) &= (WORD)~f.bit;
  }
  // Only a real switch of the mode leads on to the focus row; setting the flag when it is already
  // set does not.
  if ((flags & TBL_Flag_SingleSelection) && single != ((p->wFlags2 & F2_SingleSelection) != 0))
    TblSelectRow(table, p->nFocusRow, -1, FALSE, FALSE, 1);
  p = TblInst(table);
  // The view gets the request as it was made, including bits that already had the wanted value.
  if (p && p->ops.flagsChanged) p->ops.flagsChanged(table, flags, set);
  return TRUE;
}

// Answers whether at least one of the asked flags is set, not whether all are: asking for two with
// only one set gives TRUE.
BOOL TblGetTableFlags(TblInstance* p, WORD flags) {
  for (const FlagMap& f : kTableFlags)
    if ((flags & f.table) && (FlagWord(p, f.word) & f.bit)) return TRUE;
  return FALSE;
}

// Works in two stages. The first switch serves a table in any state, the second only an active
// one. A case that returns gives the final answer; a case that breaks carries on and ends in the
// default procedure, whose result is then the answer. The caller must pass a valid instance.
LRESULT TblDispatchMessage(HWND table, TblInstance* p, UINT msg, WPARAM wParam, LPARAM lParam) {
  BOOL active = (p->wFlags1 & F1_Active) != 0;
  // The halves are signed so that special values such as -1 survive. For messages that pass a
  // record, rec is the same lParam seen as an array of words, hence the null tests before its use.
  short lo = (short)LOWORD(lParam), hi = (short)HIWORD(lParam);
  WORD* rec = (WORD*)lParam;
  switch (msg) {
    // --- messages for any state
    case TBL_SetHook:
      TblSetHook(p, (int)wParam, (FARPROC)lParam);
      break;
    case TBL_GetScroll: {
      // This message is also served on an inactive table, so the row store may not exist yet.
      if (!p->lpRowStore || !rec) return FALSE;
      BOOL split = wParam == 1;
      // The top is held as a position, not a row, and needs two steps: position to table row, then
      // table row to the owner's number. The first and last rows need only the second step.
      int top = TblPosToRow(p->lpRowStore, split ? p->nSplitTop : p->nTopRow);
      rec[0] = (WORD)OwnerRow(p, top);
      rec[1] = (WORD)OwnerRow(p, split ? p->nSplitFirst : p->nFirstRow);
      rec[2] = (WORD)OwnerRow(p, split ? p->nSplitLast : p->nLastRow);
      rec[3] = (WORD)(p->ops.firstColumn ? p->ops.firstColumn(table) : 0);
      return TRUE;
    }
    case TBL_ScrollIntoView:
      // A row of -1 is passed on as it is; converting it would turn the special value into an
      // ordinary row lookup.
      return TblScrollIntoView(table, lo == -1 ? -1 : TableRow(p, lo), (HWND)(WORD)hi, (int)wParam);
    case TBL_Activate:
      TblActivate(table, wParam != 0);
      p = TblInst(table);
      break;
    case TBL_IsActive:
      return active ? 1 : 0;
    case TBL_Recreate:
      // Returns directly because p and active describe the instance that was just replaced.
      return Recreate(table, (HINSTANCE)wParam, (const BYTE*)lParam);
    case TBL_GetColumnWindow: {
      int id = (short)wParam;
      TblColumn* c = TblGetColumn(table, &id);
      return c ? (WORD)c->hwnd : 0;
    }
    case TBL_GetCellType:
    case TBL_GetColumnWidth:
    case TBL_GetColumnPos:
    case TBL_SetColumnPos:
    case TBL_SetColumnWidth:
    case TBL_SetMaxLength:
    case TBL_GetMaxLength:
      return ToColumn(table, msg, wParam, lParam, FALSE);
    case TBL_GetColumnCount:
      return p->nColumns;
    case TBL_AddColumn:
      return TblAddColumn(table, (short)wParam, (const BYTE*)lParam);
    case TBL_ColumnAtPos: {
      int pos = (short)wParam;
      // Positions run from 0 to nColumns - 1; anything outside answers -1 instead of reading past
      // the order list.
      return pos >= 0 && pos < p->nColumns ? TblOrder(p)[pos] : -1;
    }
    case TBL_HitTest:
      return p->ops.hitTest ? p->ops.hitTest(table, (WORD)wParam, hi, lo) : 0;
    case TBL_GetMetrics: {
      if (!rec) return 0;
      WORD w[7] = {p->wRowHeight,    p->wCharWidth, p->wFontHeight, p->wBorderWidth,
                   p->wBorderHeight, p->wHalfChar,  p->wTwoBorders};
      // The seven words go to rec[1] to rec[7], so the caller's record needs at least eight.
      // rec[0] is not written here, and the view may still change the record afterwards.
      memcpy(rec + 1, w, sizeof w);
      if (p->ops.metrics) p->ops.metrics(table, rec);
      return 0;
    }
    case TBL_SetFrameWidth:
      p->wFrameWidth = (WORD)wParam;
      return 0;
    case TBL_SetCellValue:
      if (!active) return 0;
      // The data pointer arrives split into two words, low word first, and is joined and turned
      // into a native pointer. The size follows in rec[2].
      return rec ? TblSetCellValue(table, (short)wParam,
                                   (const BYTE*)FarToNative(MAKELONG(rec[0], rec[1])), rec[2])
                 : FALSE;
    case TBL_GetRowCellValue:
    case TBL_GetCellValue: {
      if (!active || !rec) return 0;
      // The record holds the row, the column, the buffer pointer in two words and the buffer size.
      // TBL_GetCellValue uses the same layout but ignores the row.
      BYTE* buf = (BYTE*)FarToNative(MAKELONG(rec[2], rec[3]));
      if (msg == TBL_GetCellValue) return TblGetCellValue(table, (short)rec[1], buf, rec[4]);
      return TblGetRowCellValue(table, (short)rec[0], (short)rec[1], buf, rec[4]);
    }
    case TBL_GetRowCellValueSize:
      // A null buffer of size 0 turns the read into a query for the size.
      return active ? TblGetRowCellValue(table, lo, (short)wParam, nullptr, 0) : 0;
    case TBL_GetCellValueSize:
      return active ? TblGetCellValue(table, (short)wParam, nullptr, 0) : 0;
    case TBL_GetHook:
      return (LRESULT)TblGetHook(p, (int)wParam);
    case TBL_SetRowHdrFlags:
      return SetRowHeaderFlags(table, (WORD)wParam, lo != 0);
    case TBL_SetRowHdrWidth: {
      // The edit has to end before the width changes; if it refuses, the old width stays.
      if (active && !TblEndEdit(table)) return FALSE;
      p = TblInst(table);
      WORD old = p->wRowHeaderWidth;
      p->wRowHeaderWidth = (WORD)wParam;
      // The view hears of the change only if the width differs and the headers are visible; code 7
      // carries the old width.
      if (old != wParam && (p->wRowHeaderFlags & TBL_RowHdr_Visible))
        TblCallUpdateHook(table, 7, old);
      return TRUE;
    }
    case TBL_SetRowHdrColumn: {
      int id = (short)wParam;
      // An unknown column is stored as 0xFFFF, meaning no column. TBL_GetRowHdrColumn passes that
      // value through and subtracts the id base from any other.
      p->idRowHeaderColumn = TblGetColumn(table, &id) ? (WORD)id : 0xFFFF;
      // Repainting is needed only when the headers are visible and also show the column; either
      // flag alone changes nothing on the screen.
      if ((p->wRowHeaderFlags & (TBL_RowHdr_ShowColumn | TBL_RowHdr_Visible)) ==
          (TBL_RowHdr_ShowColumn | TBL_RowHdr_Visible))
        TblPaintRowHeaders(table, TBL_MinRow, TBL_MaxRow, TRUE);
      return TRUE;
    }
    case TBL_GetRowHdrFlags:
      return (p->wRowHeaderFlags & wParam) != 0;
    case TBL_GetRowHdrWidth:
      return p->wRowHeaderWidth;
    case TBL_GetRowHdrColumn:
      return p->idRowHeaderColumn == 0xFFFF ? 0xFFFF
                                            : (WORD)(p->idRowHeaderColumn - TBL_ColumnIdBase);
    case TBL_SetRowHdrTitle:
      SetRowHeaderTitle(table, lParam ? (LPCSTR)lParam : nullptr);
      return 0;
    case TBL_GetRowHdrTitle: {
      LPCSTR t = TblRowHeaderTitle(p);
      int n = (int)strlen(t);
      if (!lParam || !wParam) return n;
      // wParam counts the terminator too: the title "Total" with wParam 4 is copied as "Tot" and
      // answers 3. Without a buffer or a size the full length is returned.
      n = n < (int)wParam - 1 ? n : (int)wParam - 1;
      memcpy((char*)lParam, t, n);
      ((char*)lParam)[n] = 0;
      return n;
    }
    case TBL_GetRowHdrTitleLength:
      return (LRESULT)strlen(TblRowHeaderTitle(p));
    case TBL_SetLockedColumns:
      return TblSetLockedColumns(table, (short)wParam);
    case TBL_GetLockedColumns:
      return p->nLockedWanted;
    case TBL_GetView:
      return p->nViewKind;
    case TBL_DestroyColumns:
      if (!active) break;
      return TblDestroyColumns(table);
    case TBL_DefineRadioColumn:
      return TblDefineRadioColumn(table, (short)wParam);
    case TBL_DefineCheckColumn:
      return TblDefineCheckColumn(table, (short)wParam);

    // --- standard window messages
    case WM_DESTROY:
      // The owner is told while the instance and its columns still exist; they are torn down only
      // at WM_NCDESTROY.
      TblNotify(table, 0, TBN_Destroy);
      if (active) TblCloseEditor(table);
      break;
    case WM_PAINT:
      TblPaint(table);
      return 0;
    case WM_ERASEBKGND:
      // Reports the background as erased, which keeps Windows from filling it before the view
      // paints with the brush from TblPaint.
      return 1;
    case WM_SETFONT:
      return (LRESULT)(WORD)TblSetFont(table, (HFONT)wParam, lo != 0);
    case WM_GETFONT:
      return (LRESULT)(WORD)p->hFont;
    case WM_NCDESTROY: {
      // The hook has to be fetched before TblOnDestroy, which takes the instance away. From then
      // on p must not be used, so the default procedure is given a null instance.
      auto hook = TblHook<TBLDEFAULTHOOK>(p, TBL_HookDefault);
      TblOnDestroy(table);
      if (hook)
        hook(table, msg, wParam, lParam);
      else
        TblDefWindowProc(table, nullptr, msg, wParam, lParam);
      return 1;
    }
    case WM_SYSCOMMAND:
      if (auto hook = TblHook<TBLSYSCOMMANDHOOK>(p, TBL_HookSysCommand))
        if (hook(table, (WORD)wParam)) return 0;
      break;
    case WM_INITMENUPOPUP:
      if (auto hook = TblHook<TBLINITMENUHOOK>(p, TBL_HookInitMenu))
        hook(table, (HMENU)wParam, lo, hi);
      break;
    case WM_MENUSELECT:
      if (auto hook = TblHook<TBLMENUSELECTHOOK>(p, TBL_HookMenuSelect))
        hook(table, (HMENU)(WORD)hi, (WORD)wParam, (WORD)lo);
      break;
    default:
      break;
  }
  // The instance is fetched again because a case above may have destroyed it. An active table that
  // has lost its instance is treated like an inactive one.
  if (!active || !(p = TblInst(table))) return TblDefWindowProc(table, p, msg, wParam, lParam);

  // --- messages of an active table
  switch (msg) {
    case TBL_ClearSelection:
      TblClearSelection(table, (int)wParam);
      return TRUE;
    case TBL_DeleteRow:
      return TblDeleteRow(table, lo, (wParam & 1) != 0, hi != 0);
    case TBL_FetchRow:
      return TblFetchRow(table, lo);
    case TBL_FindNextRow:
    case TBL_FindPrevRow:
      return rec ? TblFindRow(table, rec, msg == TBL_FindNextRow) : FALSE;
    case TBL_InsertRow:
      return (short)TblInsertRow(table, lo);
    case TBL_KillEdit: {
      // The flag is raised only while the edit ends and is lowered whether or not that succeeds,
      // unless the instance is gone.
      p->wFlags2 |= F2_EndingEdit;
      BOOL ok = TblEndEdit(table);
      if ((p = TblInst(table))) p->wFlags2 &= (WORD)~F2_EndingEdit;
      return ok;
    }
    case TBL_KillFocus:
      TblKillFocus(table);
      return TRUE;
    case TBL_PaintRows:
      return TblPaintRows(table, lo, hi);
    case TBL_GetContextRow:
      return (short)TblGetContextRow(table);
    case TBL_GetFocus:
      if (!rec) return FALSE;
      rec[0] = (WORD)OwnerRow(p, p->nFocusRow);
      // Column ids start at TBL_ColumnIdBase, so subtracting it gives the array index. An id of 0
      // means no focus column and must be caught before the subtraction.
      rec[1] = p->idFocusColumn ? (WORD)TblColumns(p)[p->idFocusColumn - TBL_ColumnIdBase].hwnd : 0;
      return TRUE;
    case TBL_RowHasFlags:
      return TblRowHasFlags(table, lo, (WORD)wParam);
    case TBL_Reset:
      return TblReset(table);
    case TBL_GetVisibleRange: {
      if (!rec) return FALSE;
      BOOL split = wParam == 1;
      int top = split ? p->nSplitTop : p->nTopRow;
      // The range is worked out in positions and only then converted to the owner's rows: a top
      // position of 10 with a pane count of 20 looks up positions 10 and 30. rec[0] is left alone.
      int last = top + TblViewPaneRows(table, split ? 1 : 0);
      p = TblInst(table);
      rec[1] = (WORD)OwnerRow(p, TblPosToRow(p->lpRowStore, top));
      rec[2] = (WORD)OwnerRow(p, TblPosToRow(p->lpRowStore, last));
      return TRUE;
    }
    case TBL_PrepareRow:
      return TblPrepareRow(table, lo);
    case TBL_SetContextRow:
      return TblSetContextRow(table, lo);
    case TBL_SetFocusCell:
      if (!rec) return FALSE;
      return TblFocusCellMessage(table, (short)rec[0], (HWND)rec[1], (short)rec[2],
                                 (short)rec[3]);
    case TBL_SetFocusRow:
      return TblFocusRowMessage(table, lo);
    case TBL_SetRowFlags:
      return TblSetRowFlags(table, lo, (WORD)wParam, hi != 0);
    case TBL_SetRowRange: {
      // Setting a range closes an open row count. The flag is cleared before the call, and code 13
      // tells the view about it even when the range is refused.
      BOOL open = (p->wFlags2 & F2_CountOpen) != 0;
      p->wFlags2 &= (WORD)~F2_CountOpen;
      BOOL ok = TblSetRowRange(table, lo, hi);
      if (open) TblCallUpdateHook(table, 13);
      return ok;
    }
    case TBL_DebugDump:
      return TblDebugDump(table, lo);
    case TBL_SetCellText:
      return ToColumn(table, msg, wParam, lParam, TRUE);
    case TBL_GetCellText:
    case TBL_GetRowCellText: {
      if (!rec) return 0;
      LPSTR buf = (LPSTR)FarToNative(MAKELONG(rec[2], rec[3]));
      if (msg == TBL_GetCellText) return (WORD)TblGetCellText(table, (short)rec[1], buf, rec[4]);
      return (WORD)TblGetRowCellText(table, (short)rec[0], (short)rec[1], buf, rec[4]);
    }
    case TBL_SetRowCache:
      return TblSetRowCache(table, (int)wParam, lo != 0, hi != 0);
    case TBL_GetRowCellLength:
      return (WORD)TblGetRowCellText(table, lo, (short)wParam, nullptr, 0);
    case TBL_GetCellLength:
      return (WORD)TblGetCellText(table, (short)wParam, nullptr, 0);
    case TBL_PaintRowHeaders:
      return TblPaintRowHeaders(table, lo, hi, wParam != 0);
    case TBL_FillWindow:
      TblFillWindow(table);
      return TRUE;
    case TBL_SetCountDiscardable:
      if (wParam)
        p->wFlags2 |= F2_CountDiscardable;
      else
        p->wFlags2 &= (WORD)~F2_CountDiscardable;
      // The mode is kept twice, as a flag in the instance and inside the row store, and both must
      // change together.
      TblStoreSetCountMode(p->lpRowStore, wParam != 0);
      return TRUE;
    case TBL_SetTableFlags:
      return TblSetTableFlags(table, (WORD)wParam, lo != 0);
    case TBL_GetTableFlags:
      return TblGetTableFlags(p, (WORD)wParam);
    case TBL_GetSplitRows:
      return TblGetSplitRows(table);
    case TBL_DefineSplit:
      return TblDefineSplitWindow(table, wParam == 1, lo);
    case TBL_SwitchPane: {
      BOOL ok = TblSwitchPane(table);
      TblDefWindowProc(table, TblInst(table), WM_COMMAND, wParam, lParam);  // on as WM_COMMAND
      // The answer is the result of the pane switch; what the default procedure returned is
      // dropped.
      return ok;
    }
    case TBL_SetFillChar:
      p->chFill = (BYTE)wParam;
      return TRUE;
    case TBL_GetFillChar:
      return p->chFill;
    case TBL_GetOrigin: {
      int x = 0, y = 0;
      TblViewOrigin(table, (int)wParam, &x, &y);
      return MAKELONG(x, y);
    }
    case TBL_GetFocusRow:
      return (short)OwnerRow(p, p->nFocusRow);
    case TBL_IsCountOpen:
      return (p->wFlags2 & F2_CountOpen) ? 1 : 0;
    case TBL_GetLastRow:
      return (short)OwnerRow(p, TblGetLastRow(table));
    case TBL_SetView:
      // Asking for the current view succeeds without ending the edit. A real change needs the edit
      // ended first, and a refusal keeps the old view.
      if (wParam == p->nViewKind) return TRUE;
      if (!TblEndEdit(table)) return FALSE;
      return TblSetView(table, (int)wParam);
    case TBL_GetLastValidation:
      return p->wLastValidation;
    case TBL_FetchTempRow:
      return TblFetchTempRow(table, (LONG)lParam);
    case TBL_RunFetchQueue:
      TblRunFetchQueue(table);
      break;
    case TBL_IsAutoLayout:
      return (p->wFlags3 & F3_AutoLayout) ? 1 : 0;
    case TBL_PlaceField:
      // Placing a single field switches automatic layout off for the whole table, even if the
      // column turns out not to exist.
      p->wFlags3 &= (WORD)~F3_AutoLayout;
      return ToColumn(table, msg, wParam, lParam, TRUE);
    case TBL_GetFieldPlace:
      return ToColumn(table, msg, wParam, lParam, TRUE);
    case TBL_GetButtonDataSize:
    case TBL_GetButtonData:
    case TBL_GetButtonWord: {
      int id = (short)wParam;
      TblColumn* c = TblGetColumn(table, &id);
      if (!c || !(c->dwFlags & (COL_RadioButtons | COL_CheckBox))) return 0;
      if (msg == TBL_GetButtonDataSize) return c->cbButtonData;
      if (msg == TBL_GetButtonWord) return c->wButton;
      // No buffer size is passed, so the caller must first ask for TBL_GetButtonDataSize and
      // supply at least that much. A column with a block of size 0 succeeds with nothing copied.
      if (!lParam || !c->hButtonData) return FALSE;
      if (c->cbButtonData) {
        memcpy((void*)lParam, GlobalLock(c->hButtonData), c->cbButtonData);
        GlobalUnlock(c->hButtonData);
      }
      return TRUE;
    }
    case TBL_MakeButtonColumn:
      return TblMakeButtonColumn(table, (short)wParam, rec);
    case WM_PAINTICON:
      if (auto hook = TblHook<TBLPAINTICONHOOK>(p, TBL_HookPaintIcon)) {
        hook(table, wParam, lParam);
        return 0;
      }
      break;
    case WM_SETFOCUS:
      OnSetFocus(table, (HWND)wParam);
      break;
    case WM_COMMAND:
      // The button columns see the command first; only what they do not take is tested as a change
      // in the editor. Both ways lead on to the default procedure.
      if (!TblButtonCommand(table, wParam, lParam)) OnCommand(table, lParam);
      break;
    case WM_CTLCOLOR:
      return OnCtlColour(table, wParam, lParam);
    case WM_SIZE:
      OnSize(table, wParam);
      break;
    case WM_KILLFOCUS: {
      HWND to = (HWND)wParam;
      // Focus moving to a child, such as the editor, keeps the table's focus state. The owner gets
      // TBN_KillFocus in both cases.
      if (!to || !IsChild(table, to)) TblKillFocus(table);
      TblNotify(table, 0, TBN_KillFocus);
      break;
    }
    default:
      break;
  }
  return TblDefWindowProc(table, TblInst(table), msg, wParam, lParam);
}
