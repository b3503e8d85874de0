// The focus of a table: the focus row (and, when a cell is edited, the focus column), the
// focus frame drawn by the view through inversion, the owner's validation hook asked before the
// focus leaves a cell or a row, moving the focus cell, and the end of an edit. The editor
// windows themselves are in editor.cpp.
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
  if (oldRow != -1 && p->lpRowStore) p->nContextRow = (short)oldRow;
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

BOOL TblSetFocusCell(HWND table, int r, HWND column, int x, int y, BOOL click, BOOL* refused,
                     BOOL fromSelect) {
  *refused = FALSE;
  TblInstance* p = TblInst(table);
  if (!p->lpRowStore) return FALSE;
  int col = 0;  // the column's id
  if (column) {
    if (!IsWindow(column) || GetParent(column) != table) return FALSE;
    col = (short)GetWindowWord(column, GWW_ID);
    if (!TblGetColumn(table, &col)) return FALSE;
  }
  WORD f = 0;
  TblStoreGetRowFlags(p->lpRowStore, r, &f);
  if (f & ROW_Hidden) return FALSE;
  if (r >= 0 && r > p->nLastRow && (p->wFlags2 & F2_CountOpen)) TblFetchUpTo(table, r);
  p = TblInst(table);
  if (!TblInRange(p, r) || r == TBL_TempRow) {
    if (!(p->wFlags2 & F2_EndingEdit)) SetFocus(table);
    return FALSE;
  }
  // A column that cannot be edited hands on to the next editable one; without one the row is
  // selected and no editor opens.
  BOOL rowSelection = FALSE;
  if (col && !(TblGetColumn(table, &col)->dwFlags & COL_Editable)) {
    int row = r, next = TblEditableFrom(table, &row, col);
    if (next) {
      col = next, r = row;
    } else {
      TblSetRowFlags(table, TblRowToFetch(TblInst(table)->lpRowStore, r), ROW_Selected, TRUE);
      rowSelection = TRUE;
    }
  }
  p = TblInst(table);
  if (TblFetchRow(table, TblRowToFetch(p->lpRowStore, r)) != TBL_RowFetched) return FALSE;
  p = TblInst(table);
  if (!TblCheckCellChange(table, p->nFocusRow, p->idFocusColumn, r, rowSelection ? 0 : col)) {
    *refused = TRUE;
    return FALSE;
  }
  // The row change is asked before the editor closes, so that a refusal keeps the editor and
  // its text (the owner reads the edited text through the context row meanwhile).
  p = TblInst(table);
  if (r != p->nFocusRow && !fromSelect && !TblCheckRowChange(table, p->nFocusRow, r)) {
    *refused = TRUE;
    return FALSE;
  }
  p = TblInst(table);
  if (p->hwndEditor) {
    if (p->nFocusRow == r && p->idFocusColumn == col && !rowSelection) {
      HWND ed = p->hwndEditor;
      if (p->hwndEditorClip) ShowWindow(p->hwndEditorClip, SW_SHOWNA);
      ShowWindow(ed, SW_SHOWNA);
      SetFocus(ed);
      if (x >= 0 && IsWindow(ed)) SendMessage(ed, EM_SETSEL, 0, MAKELONG(x, y));
      return TRUE;
    }
    int old = p->nFocusRow;
    if (old != r) TblSetContextRow(table, TblRowToFetch(p->lpRowStore, old));
    TblCloseEditor(table);
    p = TblInst(table);
    if (old != r) TblSetContextRow(table, TblRowToFetch(p->lpRowStore, r));
  }
  p = TblInst(table);
  if (r != p->nFocusRow) {
    TblShowFocus(table, 0, 0);
    TblSetFocusRow(table, r);
  }
  // Scrolling the cell into view moves the text under the mouse: the click point follows, and
  // so does the pointer, so that it stays over the same place of the text.
  int pane = r < 0 ? 1 : 0, x0, y0, x1, y1;
  TblViewOrigin(table, pane, &x0, &y0);
  TblScrollIntoView(table, r, rowSelection ? 0 : column ? TblGetColumn(table, &col)->hwnd : 0,
                    TBL_AutoScroll);
  TblViewOrigin(table, pane, &x1, &y1);
  int dx = x1 - x0, dy = y1 - y0, k = 0;
  if (click && col && !rowSelection) {
    k = TblCellTextOffset(table, r, col);
    if (dx || dy || k) x -= dx + k, y -= dy;
    if (dx || dy) {
      POINT pt;
      GetCursorPos(&pt);
      SetCursorPos(pt.x - dx, pt.y - dy);
    }
  }
  p = TblInst(table);
  if (GetFocus() == table || (col && !rowSelection)) TblShowFocus(table, 0, 1);
  p = TblInst(table);
  if (col && !rowSelection) {
    BYTE type = TblGetColumn(table, &col)->bCellType;
    if (type == TBL_CellText) {
      if (TblOpenCellEditor(table, r, col, x, y, click) && k && (p = TblInst(table)) &&
          p->hwndEditor && IsWindow(p->hwndEditor)) {
        // The pointer goes to the caret, where the clicked text now shows; its height stays
        // over the clicked row.
        POINT caret, pt;
        GetCaretPos(&caret);
        ClientToScreen(p->hwndEditor, &caret);
        GetCursorPos(&pt);
        SetCursorPos(caret.x, pt.y);
      }
    } else if (type == TBL_CellBitmap || type == TBL_CellOwnerDrawn) {
      TblOpenLongCell(table, r, col, click);
    }
    return TRUE;
  }
  if (GetFocus() != table && !(p->wFlags2 & F2_EndingEdit)) SetFocus(table);
  return TRUE;
}

BOOL TblFocusCellMessage(HWND table, int owner, HWND column, int start, int end) {
  TblInstance* p = TblInst(table);
  if (!p->lpRowStore || TblIsFetchRowDiscarded(p->lpRowStore, owner)) return FALSE;
  int row = TblRowFromFetch(p->lpRowStore, owner);
  WORD f = 0;
  TblStoreGetRowFlags(p->lpRowStore, row, &f);
  if (f & ROW_Hidden) return FALSE;
  BOOL refused;
  if (!TblSetFocusCell(table, row, column, start, end, FALSE, &refused)) return FALSE;
  return TblSetContextRow(table, owner);
}

BOOL TblFocusRowMessage(HWND table, int owner) {
  return TblFocusCellMessage(table, owner, 0, -1, -1);
}

BOOL TblEndEdit(HWND table) {
  TblInstance* p = TblInst(table);
  if (!p || !p->idFocusColumn) return TRUE;
  int column = p->idFocusColumn;
  if (!TblFocusRowMessage(table, TblRowToFetch(p->lpRowStore, p->nFocusRow))) return FALSE;
  p = TblInst(table);
  if (!p->hdcPaint && !(p->wFlags2 & F2_Fetching)) UpdateWindow(table);
  TblSelectRow(table, p->nFocusRow, -1, FALSE, FALSE, 1);
  p = TblInst(table);
  TblColumn* c = TblGetColumn(table, &column);
  TblNotify(table, c ? c->hwnd : 0, TBN_EditEnded);
  return TRUE;
}
