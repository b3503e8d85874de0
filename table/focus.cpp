// The focus of a table: the focus row (and, when a cell is edited, the focus column), the
// focus frame drawn by the view through inversion, the owner's validation hook asked before the
// focus leaves a cell or a row, and the end of an edit. Cell editing itself (the editor window
// over a cell) is not part of this file.
#include "table/tblint.h"

namespace {

int ToOwner(TblInstance* p, int row) { return row == -1 ? -1 : TblRowToFetch(p->lpRowStore, row); }

// Calls the validation hook; the context row is put back when the hook moved it.
int Validate(HWND table, int oldRow, int oldColumn, int newRow, int newColumn) {
  TblInstance* p = TblInst(table);
  auto hook = TblHook<TBLVALIDATEHOOK>(p, TBL_HookValidate);
  if (!hook) return 1;
  int context = p->nContextRow;
  if (oldRow != -1 && p->lpRowStore) p->nContextRow = (short)oldRow;
  int answer = hook(table, oldColumn ? oldColumn : -1, ToOwner(p, oldRow),
                    newColumn ? newColumn : -1, ToOwner(p, newRow));
  if ((p = TblInst(table))) {
    p->wLastValidation = (WORD)answer;
    if (answer) p->nContextRow = (short)context;
    if (answer == 3) {
      p->wFlags1 &= (WORD)~F1_RowEdited;
      p->wFlags2 &= (WORD)~F2_TextReplaced;
    }
  }
  return answer;
}

}  // namespace

BOOL TblCheckCellChange(HWND table, int oldRow, int oldColumn, int newRow, int newColumn) {
  int answer = Validate(table, oldRow, oldColumn, newRow, newColumn);
  TblInstance* p = TblInst(table);
  if (answer >= 2 && p && p->hwndEditor) SendMessage(p->hwndEditor, EM_SETMODIFY, 0, 0);
  return answer != 0;
}

BOOL TblCheckRowChange(HWND table, int oldRow, int newRow) {
  TblInstance* p = TblInst(table);
  auto hook = TblHook<TBLVALIDATEHOOK>(p, TBL_HookValidate);
  if (!hook) return TRUE;
  int context = p->nContextRow;
  int answer = hook(table, 0, ToOwner(p, oldRow), 0, ToOwner(p, newRow));
  if ((p = TblInst(table))) {
    p->wLastValidation = (WORD)answer;
    if (answer) p->nContextRow = (short)context;
  }
  return answer != 0;
}

void TblShowFocus(HWND table, HDC hdc, int state) {
  TblInstance* p = TblInst(table);
  if (!p || !p->lpRowStore || !IsWindowVisible(table)) return;
  WORD f = 0;
  TblStoreGetRowFlags(p->lpRowStore, p->nFocusRow, &f);
  if (f & ROW_Hidden) return;
  BOOL shown = (p->wFlags1 & F1_FocusShown) != 0;
  if (state == 1 && shown) return;
  if (state == 0 && !shown) return;
  if (state == -1 && !shown) return;
  if (p->ops.drawFocusFrame) p->ops.drawFocusFrame(table, hdc);
  if (!(p = TblInst(table))) return;
  if (state == 1) p->wFlags1 |= F1_FocusShown;
  if (state == 0) p->wFlags1 &= (WORD)~F1_FocusShown;
}

void TblKillFocus(HWND table) { TblShowFocus(table, 0, 0); }

BOOL TblInvertRow(HWND table, HDC hdc, int row) {
  TblInstance* p = TblInst(table);
  if (!p || !IsWindowVisible(table)) return TRUE;
  WORD f = 0;
  TblStoreGetRowFlags(p->lpRowStore, row, &f);
  if (f & ROW_Hidden) return TRUE;
  return p->ops.invertRow ? p->ops.invertRow(table, hdc, row) : TRUE;
}

void TblCloseEditor(HWND table) {
  TblInstance* p = TblInst(table);
  if (!p || !p->hwndEditor) return;
  p->wFlags1 |= F1_EditorDying;
  HWND w = p->hwndEditorClip ? p->hwndEditorClip : p->hwndEditor;
  DestroyWindow(w);
  if ((p = TblInst(table))) {
    p->wFlags1 &= (WORD)~F1_EditorDying;
    p->hwndEditor = p->hwndEditorClip = 0;
  }
}

BOOL TblSetFocusCell(HWND table, int r, HWND column, int, int, BOOL, BOOL* refused,
                     BOOL fromSelect) {
  *refused = FALSE;
  TblInstance* p = TblInst(table);
  if (!p->lpRowStore || column) return FALSE;  // focus on cells comes with cell editing
  WORD f = 0;
  TblStoreGetRowFlags(p->lpRowStore, r, &f);
  if (f & ROW_Hidden) return FALSE;
  if (r >= 0 && r > p->nLastRow && (p->wFlags2 & F2_CountOpen)) TblFetchUpTo(table, r);
  p = TblInst(table);
  if (!TblInRange(p, r) || r == TBL_TempRow) {
    if (!(p->wFlags2 & F2_EndingEdit)) SetFocus(table);
    return FALSE;
  }
  if (TblFetchRow(table, TblRowToFetch(p->lpRowStore, r)) != TBL_RowFetched) return FALSE;
  p = TblInst(table);
  if (!TblCheckCellChange(table, p->nFocusRow, p->idFocusColumn, r, 0)) {
    *refused = TRUE;
    return FALSE;
  }
  p = TblInst(table);
  if (p->hwndEditor) TblCloseEditor(table);
  p = TblInst(table);
  if (r != p->nFocusRow) {
    if (!fromSelect && !TblCheckRowChange(table, p->nFocusRow, r)) return FALSE;
    TblShowFocus(table, 0, 0);
    TblSetFocusRow(table, r);
  }
  TblScrollIntoView(table, r, 0, TBL_AutoScroll);
  if (GetFocus() == table) TblShowFocus(table, 0, 1);
  p = TblInst(table);
  if (GetFocus() != table && !(p->wFlags2 & F2_EndingEdit)) SetFocus(table);
  return TRUE;
}

BOOL TblFocusRowMessage(HWND table, int owner) {
  TblInstance* p = TblInst(table);
  if (!p->lpRowStore || TblIsFetchRowDiscarded(p->lpRowStore, owner)) return FALSE;
  int row = TblRowFromFetch(p->lpRowStore, owner);
  WORD f = 0;
  TblStoreGetRowFlags(p->lpRowStore, row, &f);
  if (f & ROW_Hidden) return FALSE;
  BOOL refused;
  if (!TblSetFocusCell(table, row, 0, -1, -1, FALSE, &refused)) return FALSE;
  return TblSetContextRow(table, owner);
}

BOOL TblEndEdit(HWND table) {
  TblInstance* p = TblInst(table);
  if (!p || !p->idFocusColumn) return TRUE;
  if (!TblFocusRowMessage(table, TblRowToFetch(p->lpRowStore, p->nFocusRow))) return FALSE;
  p = TblInst(table);
  int column = p->idFocusColumn;
  if (!p->hdcPaint && !(p->wFlags2 & F2_Fetching)) UpdateWindow(table);
  TblSelectRow(table, p->nFocusRow, -1, FALSE, FALSE, 1);
  p = TblInst(table);
  TblColumn* c = TblGetColumn(table, &column);
  TblNotify(table, c ? c->hwnd : 0, TBN_EditEnded);
  return TRUE;
}
