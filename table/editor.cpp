// Editing in place: the cell editor (an "edit" control over the focus cell, subclassed by
// CELLEDITWNDPROC), the long-cell window that holds the focus of bitmap and owner-drawn cells,
// the cell rectangle they are made in, the step to the next editable cell, and where the text
// of a right-justified or centred cell begins. Both windows sit in the view's clip window when
// the view makes one, so that they never paint over the header, the locked columns or the
// split bar.
#include <algorithm>
#include <cstring>
#include <string>

#include "table/tblint.h"

namespace {

constexpr int kEditorId = 768;
constexpr UINT kEditorResize = 1223;  // the table tells the editor its new client size

// Read from the first editor before its procedure is replaced. CELLEDITWNDPROC falls back on it
// when the table's own lpfnEditClass can't be reached, as when TblInst gives nothing for the
// table.
WNDPROC g_editClass;   // the "edit" class's procedure, from the first editor on
DWORD g_longClickTick;  // when a long-cell window was opened by a click, 0 otherwise

WNDPROC AsWndProc(FARPROC f) { return reinterpret_cast<WNDPROC>(reinterpret_cast<void (*)()>(f)); }

// The table of an editor: its parent, or its grandparent when the editor sits in a clip window.
HWND TableOf(HWND w) {
  // A parent of window kind 1 is the table itself; any other parent is taken to be the clip
  // window, whose parent is the table.
  HWND parent = GetParent(w);
  return TblGetWindowKind(parent) == 1 ? parent : GetParent(parent);
}

// Two row numbers are in use: the focus, the scan and TblSetFocusCell work with the table's row,
// the cell text and the hooks with the owner's. Convert here before reading or writing a cell.
int OwnerRow(TblInstance* p, int row) { return TblRowToFetch(p->lpRowStore, row); }

HWND ColumnWindow(HWND table, int column) {
  TblColumn* c = column ? TblGetColumn(table, &column) : nullptr;
  return c ? c->hwnd : 0;
}

int TextExtent(HWND table, TblInstance* p, LPCSTR text, int n) {
  HDC dc = GetDC(table);
  HGDIOBJ old = p->hFont ? SelectObject(dc, p->hFont) : 0;
  SIZE ext{};
  GetTextExtentPoint(dc, text, n, &ext);
  if (old) SelectObject(dc, old);
  ReleaseDC(table, dc);
  return ext.cx;
}

// Scans the display order from position pos (exclusive) for a visible editable column, going
// on into the next (previous) row that is not hidden past the end (start); *row becomes the row
// reached, TBL_MaxRow when the rows ran out. Answers the column's id, 0 for none.
int ScanEditable(HWND table, int* row, int pos, BOOL backward) {
  TblInstance* p = TblInst(table);
  // Without an editable visible column the loop below would step through all the remaining rows
  // for nothing. The flags belong to the column, not to the row, so with one present the next row
  // found normally ends the search.
  int n = p->nColumns;
  bool any = false;
  for (int i = 0; i < n; i++) {
    DWORD f = TblColumns(p)[i].dwFlags;
    any = any || ((f & COL_Visible) && (f & COL_Editable));
  }
  if (!any) return 0;
  int r = *row;
  for (;;) {
    // The step comes before the test, which makes pos exclusive: -1 starts a forward scan at
    // position 0, nColumns starts a backward one at the last position. With 3 columns, going
    // forward from 2 gives 3, so the next row is sought and pos restarts at -1.
    pos += backward ? -1 : 1;
    if (pos < 0 || pos >= n) {
      WORD rec[3] = {(WORD)OwnerRow(p, r), 0, ROW_Hidden};
      if (!TblFindRow(table, rec, !backward)) {
        *row = TBL_MaxRow;
        return 0;
      }
      p = TblInst(table);
      // The cast to short keeps the sign, so that a negative row (one of the split rows) survives
      // the trip through the WORD record.
      r = TblRowFromFetch(p->lpRowStore, (short)rec[0]);
      pos = backward ? n : -1;
      continue;
    }
    const TblColumn& c = TblColumns(p)[TblOrder(p)[pos]];
    if ((c.dwFlags & COL_Visible) && (c.dwFlags & COL_Editable)) {
      *row = r;
      return TBL_ColumnIdBase + TblOrder(p)[pos];
    }
  }
}

// Negative rows are those of the split part, rows from 0 up those of the main part; a move with
// Tab must not cross from one to the other.
bool SameSet(int a, int b) { return (a < 0) == (b < 0); }

// Moves the edit to (row, column) for the editors' keys: the whole text selected, 1800 when the
// cell changed; a refusal of the owner leaves everything as it was, another failure ends the
// edit.
void MoveEdit(HWND table, int row, int column) {
  TblInstance* p = TblInst(table);
  if (row == p->nFocusRow && column == p->idFocusColumn) return;
  int oldRow = p->nFocusRow, oldColumn = p->idFocusColumn;
  BOOL refused = FALSE;
  if (TblSetFocusCell(table, row, ColumnWindow(table, column), -1, -1, FALSE, &refused)) {
    // Success alone doesn't prove a move, so the focus cell is compared with the old one before
    // the owner is told. The instance is fetched again because the owner's code may have run
    // meanwhile and the table may be gone.
    if ((p = TblInst(table)) && (p->nFocusRow != oldRow || p->idFocusColumn != oldColumn))
      TblNotify(table, ColumnWindow(table, p->idFocusColumn), TBN_RowSelected);
  } else if (!refused) {
    TblEndEdit(table);
  }
}

// The row one position above or below the focus row; TBL_TempRow above the first.
int RowStep(TblInstance* p, int delta) {
  // The step is made in positions, not in row numbers, and converted back, so it follows the order
  // the row store keeps. The floor is the first row of the part that holds the focus: nSplitFirst
  // for a negative focus row, nFirstRow otherwise.
  int pos = TblRowToPos(p->lpRowStore, p->nFocusRow) + delta;
  int first = p->nFocusRow < 0 ? p->nSplitFirst : p->nFirstRow;
  if (pos < TblRowToPos(p->lpRowStore, first)) return TBL_TempRow;
  return TblPosToRow(p->lpRowStore, pos);
}

// GetKeyState sets the high bit of its short result while the key is held, which makes the value
// negative.
bool Down(int vk) { return GetKeyState(vk) < 0; }

// The editor's keys; TRUE when the key was taken (the answer is 0).
bool EditorKey(HWND table, WPARAM vk) {
  TblInstance* p = TblInst(table);
  switch (vk) {
    case VK_TAB: {
      int row = p->nFocusRow;
      // On 0 there is nothing left to do: TblNextEditableColumn has already ended the edit, or a
      // refusal or the hook has kept it open. The key counts as taken either way.
      int column = TblNextEditableColumn(table, &row, Down(VK_SHIFT));
      if (column) MoveEdit(table, row, column);
      return true;
    }
    case VK_ESCAPE:
      TblEndEdit(table);
      return true;
    case VK_UP:
    case VK_DOWN: {
      // When the view has no query function or it answers 0, the key goes on to the edit control,
      // which moves its caret between the lines of the text.
      if (!p->ops.query || !p->ops.query(table, 1)) return false;
      int row = RowStep(p, vk == VK_UP ? -1 : 1);
      if (row == TBL_TempRow)
        TblEndEdit(table);
      else
        MoveEdit(table, row, p->idFocusColumn);
      return true;
    }
    case VK_INSERT:
      // Shift+Insert and Ctrl+Insert are the edit control's paste and copy, so they are passed on;
      // only the plain key ends the edit.
      if ((p->wFlags1 & F1_NoInsertEdit) || Down(VK_SHIFT) || Down(VK_CONTROL)) return false;
      TblEndEdit(table);
      return true;
    default:
      return false;
  }
}

// Both flags are needed: COL_Protected without COL_Editable doesn't count here.
bool Protected(const TblColumn* c) {
  return c && (c->dwFlags & (COL_Editable | COL_Protected)) == (COL_Editable | COL_Protected);
}

// What a protected column refuses: every change. Copying (WM_COPY, Ctrl+C, Ctrl+Insert) and
// moving the caret stay.
bool RefusedChange(UINT msg, WPARAM wParam) {
  switch (msg) {
    case WM_CHAR:
      // Ctrl+C reaches the control as character 3. Every other character is refused, which covers
      // Ctrl+V and Ctrl+X, since they also arrive as control characters.
      return wParam != 3;  // Ctrl+C copies
    case WM_CUT:
    case WM_PASTE:
    case WM_CLEAR:
      return true;
    case WM_KEYDOWN:
      // Shift+Delete, the old key for cutting, is caught by the first test; Ctrl+Insert passes, so
      // copying still works.
      return wParam == VK_DELETE || (wParam == VK_INSERT && Down(VK_SHIFT));
    default:
      return false;
  }
}

// The editor's end: its text stored in the focus cell when it changed, the cell's modified
// mark from the editor's state.
void EditorDestroyed(HWND table, HWND editor, WNDPROC base) {
  TblInstance* p = TblInst(table);
  if (!p || p->hwndEditor != editor) return;
  // Column and row are noted first, because storing and notifying below can run code that moves
  // the focus.
  int column = p->idFocusColumn, owner = OwnerRow(p, p->nFocusRow);
  // Either flag makes the text be stored, but only F1_RowEdited leads to TBN_Stored: text put in
  // by replacement is saved without that notice.
  BOOL edited = (p->wFlags1 & F1_RowEdited) != 0, store = edited || (p->wFlags2 & F2_TextReplaced);
  // The base procedure is called directly, so these queries bypass the message hook and the checks
  // in CELLEDITWNDPROC.
  BOOL modified = CallWindowProc(base, editor, EM_GETMODIFY, 0, 0) != 0;
  std::string text;
  if (store) {
    int n = (int)CallWindowProc(base, editor, WM_GETTEXTLENGTH, 0, 0);
    // One byte more for the terminator, then a cut to the real length: for "abc" n is 3, the
    // buffer 4 bytes and the final string 3. The reported length may exceed what is copied, so
    // strlen decides.
    text.resize(n + 1);
    CallWindowProc(base, editor, WM_GETTEXT, n + 1, (LPARAM)text.data());
    text.resize(strlen(text.c_str()));
  }
  p->hwndEditor = 0;  // the cell itself is written now, no longer the editor
  p->wFlags1 &= (WORD)~F1_RowEdited;
  p->wFlags2 &= (WORD)~F2_TextReplaced;
  if (store) {
    TblSetRowCellText(table, owner, column, text.c_str());
    if (edited) TblNotify(table, ColumnWindow(table, column), TBN_Stored);
  }
  TblSetCellModified(table, owner, column, modified);
  // Cleared last, since the calls above still work on this cell, and only if the table outlived
  // them. nFocusRow stays as it is.
  if ((p = TblInst(table))) p->idFocusColumn = 0;
}

// The new editor window takes the focus cell: its row becomes the focus row, its column the
// focus column, and it gets the input focus. FALSE when it is gone after that.
bool TakeFocusCell(HWND table, int row, int column, HWND w) {
  TblInstance* p = TblInst(table);
  if (p->nFocusRow != row) TblSetFocusRow(table, row);
  p = TblInst(table);
  // Column and window must be set before SetFocus: CELLEDITWNDPROC treats a window that isn't
  // hwndEditor as a plain edit control, so its WM_SETFOCUS would otherwise bring no notice and no
  // focus display.
  p->idFocusColumn = (WORD)column;
  p->hwndEditor = w;
  if (p->hwndEditorClip) TblListViewReclip(table);
  SetFocus(w);
  // The focus change runs handlers of the table and its owner, and either window may be gone
  // afterwards. Callers must stop using w when this is false.
  return IsWindow(w) && TblInst(table);
}

void ShowEditor(HWND table, HWND w) {
  TblInstance* p = TblInst(table);
  if (p->hwndEditorClip) ShowWindow(p->hwndEditorClip, SW_SHOWNA);
  ShowWindow(w, SW_SHOWNA);
}

}  // namespace

BOOL TblGetCellRect(HWND table, int row, int column, RECT* rc, LONG* style) {
  TblInstance* p = TblInst(table);
  LONG st = 0;
  *rc = RECT{0, 0, 0, 0};
  // The rectangle is already emptied here, but *style is left unwritten on both early returns.
  if (!p || !p->ops.cellRect) return FALSE;
  BOOL visible = p->ops.cellRect(table, row, column, rc, &st);
  if (!(p = TblInst(table))) return FALSE;
  TblColumn* c = TblGetColumn(table, &column);
  // Half a character is taken off on each side. In a very narrow cell right could pass left, so it
  // is held at left below: 10 to 14 with a half character of 4 becomes 14 to 14, width 0.
  rc->left += p->wHalfChar;
  rc->right -= p->wHalfChar;
  // The same condition gives the editor its WS_VSCROLL style in TblOpenCellEditor; the two must
  // change together.
  if (c && (c->dwFlags & COL_MultiLine) && p->nViewKind != TBL_ViewColumns)
    rc->right -= GetSystemMetrics(SM_CXVSCROLL);
  rc->right = std::max(rc->right, rc->left);
  if (style) *style = st;
  return visible;
}

int TblCellTextOffset(HWND table, int row, int column) {
  TblInstance* p = TblInst(table);
  TblColumn* c = p ? TblGetColumn(table, &column) : nullptr;
  if (!c || !(c->dwFlags & (COL_RightJustify | COL_CenterJustify))) return 0;
  DWORD flags = c->dwFlags;
  int width = c->wWidth;
  char text[400];
  // The text is measured only as far as this buffer holds it. For longer text that matters little,
  // because the extent is capped at the cell's inner width below.
  int n = TblGetRowCellText(table, OwnerRow(p, row), column, text, sizeof text);
  p = TblInst(table);
  int e = TextExtent(table, p, text, n);
  // Text that fits is justified by the edit control itself (ES_RIGHT or ES_CENTER, chosen by the
  // same test in TblOpenCellEditor), so no offset is needed. Under F1_EditLeftJustify the editor
  // stays left-justified and the offset is worked out.
  if (e <= width - p->wCharWidth && !(p->wFlags1 & F1_EditLeftJustify)) return 0;
  // With width 100, half character 4 and border 1, w is 91. A text 31 wide then starts at 45 - 15
  // = 30 when centred and at 60 when right-justified. A text wider than w is cut to w and starts
  // at 0 in both cases.
  int w = width - 2 * p->wHalfChar - p->wBorderWidth, e2 = std::min(e, w);
  if (flags & COL_CenterJustify) return w / 2 - e2 / 2;
  return w - e2;
}

HWND TblCreateEditorWindow(HWND table, int column, LPCSTR cls, LPCSTR caption, DWORD style,
                           RECT* rc) {
  TblInstance* p = TblInst(table);
  HWND clip = 0;
  // The view gets rc by pointer and may change it; the window below is placed by whatever rc holds
  // afterwards, relative to the clip window if there is one.
  if (p->ops.createEditorClip && !p->ops.createEditorClip(table, column, &clip, rc)) {
    TblNotify(table, 0, TBN_NoMemory);
    return 0;
  }
  p = TblInst(table);
  p->hwndEditorClip = clip;
  // The column id travels as the creation parameter, from which CELLLONGWNDPROC fills its window
  // word 4. The style has no WS_VISIBLE: the window stays hidden until ShowEditor.
  HWND w = CreateWindow(cls, caption, style, rc->left, rc->top, rc->right - rc->left,
                        rc->bottom - rc->top, clip ? clip : table, (HMENU)kEditorId,
                        p->hInstance, (LPVOID)(uintptr_t)(WORD)column);
  if (!w) {
    // A clip window without an editor must not remain, nor its handle in the instance, where
    // TblPlaceEditor and ShowEditor would use it.
    if (clip) DestroyWindow(clip);
    if ((p = TblInst(table))) p->hwndEditorClip = 0;
    TblNotify(table, 0, TBN_NoMemory);
  }
  return w;
}

// With click set, x and y are a point in the table's client area; otherwise they are the start and
// end of the selection. TRUE means the editor was made, even if a hook or handler has destroyed it
// since; FALSE means there is none. For a button column the answer is that of TblFocusButtonCell.
BOOL TblOpenCellEditor(HWND table, int row, int column, int x, int y, BOOL click) {
  TblInstance* p = TblInst(table);
  TblColumn* c = TblGetColumn(table, &column);
  if (!c) return FALSE;
  if (TblIsButtonColumn(p, column - TBL_ColumnIdBase))  // its control takes the focus
    return TblFocusButtonCell(table, column - TBL_ColumnIdBase);
  RECT rc;
  LONG viewStyle = 0;
  if (!TblGetCellRect(table, row, column, &rc, &viewStyle)) return FALSE;
  TblClearSelection(table, 2);
  p = TblInst(table);
  int owner = OwnerRow(p, row);
  // The first call, without a buffer, gives the length; the second fills the string, which is then
  // cut to the length really read.
  std::string text((size_t)TblGetRowCellText(table, owner, column, nullptr, 0) + 1, '\0');
  text.resize(TblGetRowCellText(table, owner, column, text.data(), (int)text.size()));
  p = TblInst(table);
  c = TblGetColumn(table, &column);
  DWORD f = c->dwFlags;
  // ES_MULTILINE is used for ordinary cells too, because an edit control obeys EM_SETRECTNP only
  // when it is multi-line.
  DWORD style = WS_CHILD | ES_MULTILINE | (DWORD)viewStyle;
  // Hidden text: a single-line editor, since an edit control hides the text of single-line
  // editors only.
  if (f & COL_InvisibleText) style = (style | ES_PASSWORD) & ~(DWORD)ES_MULTILINE;
  if (p->wFlags2 & F2_NoHideSel) style |= ES_NOHIDESEL;
  if (f & COL_Uppercase) style |= ES_UPPERCASE;
  if (f & COL_Lowercase) style |= ES_LOWERCASE;
  if ((f & COL_MultiLine) && p->nViewKind != TBL_ViewColumns) style |= WS_VSCROLL;
  bool fits =
      TextExtent(table, p, text.c_str(), (int)text.size()) <= c->wWidth - p->wCharWidth;
  if (fits && !(p->wFlags1 & F1_EditLeftJustify)) {
    DWORD j = f & (COL_RightJustify | COL_CenterJustify);
    if (j == COL_RightJustify) style |= ES_RIGHT;
    if (j == COL_CenterJustify) style |= ES_CENTER;
  }
  // Copied now, since creating the window can run other code and c is not looked up again
  // afterwards.
  WORD limit = c->wMaxLength;
  HWND ed = TblCreateEditorWindow(table, column, "edit", text.c_str(), style, &rc);
  if (!ed) return FALSE;
  p = TblInst(table);
  // The class procedure must be read before SetWindowLong puts CELLEDITWNDPROC in its place, or
  // the editor would end up calling itself.
  if (!g_editClass) g_editClass = UserLongToProc(GetWindowLong(ed, GWL_WNDPROC));
  if (!p->lpfnEditClass) p->lpfnEditClass = KrnProc(g_editClass);
  if (!p->lpfnCellEdit) p->lpfnCellEdit = MakeProcInstance(KrnProc(CELLEDITWNDPROC), p->hInstance);
  SetWindowLong(ed, GWL_WNDPROC, UserProcToLong(AsWndProc(p->lpfnCellEdit)));
  p->wFlags1 &= (WORD)~(F1_RowEdited | F1_EditorLostFocus);
  p->wFlags2 &= (WORD)~F2_TextReplaced;
  SendMessage(ed, WM_SETFONT, (WPARAM)p->hFont, 0);
  if (f & COL_InvisibleText) SendMessage(ed, EM_SETPASSWORDCHAR, ' ', 0);
  RECT client{0, 0, rc.right - rc.left, rc.bottom - rc.top};
  SendMessage(ed, WM_SIZE, SIZE_RESTORED, MAKELONG(client.right, client.bottom));
  // Set after the font and the size, since the control works out its own formatting rectangle when
  // it is resized. The text then fills the whole client area, without the usual margin.
  SendMessage(ed, EM_SETRECTNP, 0, (LPARAM)&client);
  // A limit of 0 doesn't forbid input: the edit control takes it as its own largest size.
  SendMessage(ed, EM_LIMITTEXT, limit, 0);
  if (!TakeFocusCell(table, row, column, ed)) return TRUE;  // a hook destroyed it
  if (click) {
    POINT pt{x, y};
    MapWindowPoints(table, ed, &pt, 1);
    SendMessage(ed, WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(pt.x, pt.y));
    // The moves pending before the release are dropped, and the release is taken; the input
    // after them stays where it is.
    MSG m;
    bool up = GetKeyState(VK_LBUTTON) >= 0;
    while (PeekMessage(&m, 0, WM_MOUSEMOVE, WM_LBUTTONUP, PM_NOREMOVE) &&
           m.message != WM_LBUTTONDOWN) {
      // The filter is narrowed to the message just seen, so that only this one is removed.
      PeekMessage(&m, 0, m.message, m.message, PM_REMOVE);
      if (m.message == WM_LBUTTONUP) {
        up = true;
        break;
      }
    }
    // The release goes to the point of the press, so a quick click just places the caret. If the
    // button is still held, no release is sent and the user can go on dragging a selection.
    if (up && IsWindow(ed)) SendMessage(ed, WM_LBUTTONUP, 0, MAKELONG(pt.x, pt.y));
    if (IsWindow(ed)) ValidateRect(ed, nullptr);
  } else {
    // A negative start becomes 0, and an end before the start becomes 0x7FFF, the end of the text.
    // So -1, -1 selects everything, 2, 6 selects characters 2 to 5, and 5, -1 selects from 5 on.
    int start = std::max(x, 0), end = y < start ? 0x7FFF : y;
    SendMessage(ed, EM_SETSEL, 0, MAKELONG(start, end));
  }
  if (!IsWindow(ed) || !(p = TblInst(table))) return TRUE;
  // The control's modify state starts as a copy of the cell's mark, and EditorDestroyed writes it
  // back; without this line, opening and closing a cell would clear its mark.
  SendMessage(ed, EM_SETMODIFY, TblGetCellModified(table, owner, column), 0);
  p = TblInst(table);
  if (auto hook = TblHook<TBLEDITORHOOK>(p, TBL_HookEditorCreated))
    hook(ed, MAKELONG(column, owner));
  if (!IsWindow(ed) || !(p = TblInst(table))) return TRUE;
  ShowEditor(table, ed);
  UpdateWindow(ed);
  return TRUE;
}

BOOL TblOpenLongCell(HWND table, int row, int column, BOOL click) {
  RECT rc;
  if (!TblGetCellRect(table, row, column, &rc, nullptr)) return FALSE;
  TblClearSelection(table, 2);
  TblInstance* p = TblInst(table);
  char cls[32];
  wsprintf(cls, "%s:Long", p->szClassPrefix);
  HWND w = TblCreateEditorWindow(table, column, cls, "", WS_CHILD, &rc);
  if (!w) return FALSE;
  if (!TakeFocusCell(table, row, column, w)) return TRUE;
  ValidateRect(w, nullptr);
  ShowEditor(table, w);
  // At least 1, because 0 in g_longClickTick stands for "not opened by a click".
  if (click) g_longClickTick = std::max<DWORD>(GetTickCount(), 1);
  return TRUE;
}

int TblNextEditableColumn(HWND table, int* row, BOOL backward) {
  TblInstance* p = TblInst(table);
  int focus = p->nFocusRow;
  // With no focus column the scan starts outside the row, so that its first or last column is
  // considered too.
  int pos = p->idFocusColumn ? TblColumnPosition(p, p->idFocusColumn - TBL_ColumnIdBase)
                             : (backward ? p->nColumns : -1);
  int r = focus;
  int column = ScanEditable(table, &r, pos, backward);
  p = TblInst(table);
  // *row is written only when the cell lies in the same part of the table and in its range; in all
  // other cases the caller's row is untouched.
  if (column && r != TBL_MaxRow && SameSet(r, focus) && TblInRange(p, r)) {
    *row = r;
    return column;
  }
  // The Tab left the table's rows.
  if (TblHook<TBLENDCELLTABHOOK>(p, TBL_HookEndCellTab)) {
    // The owner is asked about leaving the cell before the hook runs. A refusal, or a nonzero
    // answer of the hook, returns 0 with the edit still open; otherwise the edit is ended below.
    if (!TblCheckCellChange(table, p->nFocusRow, p->idFocusColumn, -1, 0)) return 0;
    p = TblInst(table);
    if (TblHook<TBLENDCELLTABHOOK>(p, TBL_HookEndCellTab)(table)) return 0;
  }
  TblEndEdit(table);
  return 0;
}

int TblFirstEditableColumn(HWND table) {
  TblInstance* p = TblInst(table);
  // Goes by display position through TblOrder, so the result is the leftmost such column on the
  // screen, not the one with the lowest index.
  for (int k = 0; k < p->nColumns; k++) {
    const TblColumn& c = TblColumns(p)[TblOrder(p)[k]];
    if ((c.dwFlags & COL_Visible) && (c.dwFlags & COL_Editable))
      return TBL_ColumnIdBase + TblOrder(p)[k];
  }
  return 0;
}

int TblEditableFrom(HWND table, int* row, int column) {
  TblInstance* p = TblInst(table);
  int r = *row;
  // The given column itself is not considered: the scan starts after it and may run on into a
  // later row. Unlike TblNextEditableColumn, a failure here neither calls the hook nor ends the
  // edit.
  int id = ScanEditable(table, &r, TblColumnPosition(p, column - TBL_ColumnIdBase), FALSE);
  p = TblInst(table);
  if (!id || r == TBL_MaxRow || !SameSet(r, *row) || !TblInRange(p, r)) return 0;
  *row = r;
  return id;
}


LRESULT CELLEDITWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND table = TableOf(hwnd);
  TblInstance* p = TblInst(table);
  WNDPROC base = p && p->lpfnEditClass ? AsWndProc(p->lpfnEditClass) : g_editClass;
  // Until TakeFocusCell has set hwndEditor, the set-up messages of TblOpenCellEditor go straight
  // to the base procedure, past the hook and the protection.
  if (!p || p->hwndEditor != hwnd) return CallWindowProc(base, hwnd, msg, wParam, lParam);
  int column = p->idFocusColumn;
  TblColumn* c = column ? TblGetColumn(table, &column) : nullptr;
  if (c) {
    if (auto hook = TblHook<TBLEDITORMSGHOOK>(p, TBL_HookEditorMessage)) {
      LRESULT result = 0;
      // A nonzero answer ends the handling with the hook's result. Otherwise everything is read
      // again, as the hook may have closed the editor or moved the focus column.
      if (hook(&result, c->hwnd, hwnd, msg, wParam, lParam)) return result;
      if (!IsWindow(hwnd) || !(p = TblInst(table))) return result;
      column = p->idFocusColumn;
      c = column ? TblGetColumn(table, &column) : nullptr;
    }
  }
  // Placed after the hook, which therefore also sees the messages refused here, and before the
  // switch.
  if (Protected(c) && RefusedChange(msg, wParam)) return 0;
  HWND columnWnd = c ? c->hwnd : 0;
  switch (msg) {
    case WM_CREATE:
      p->wFlags1 &= (WORD)~F1_RowEdited;
      p->wFlags2 &= (WORD)~F2_TextReplaced;
      break;
    case WM_DESTROY:
      // Must come before the base procedure handles WM_DESTROY, while the control still has its
      // text and modify state.
      EditorDestroyed(table, hwnd, base);
      return CallWindowProc(base, hwnd, msg, wParam, lParam);
    case WM_SETFOCUS: {
      p->wFlags1 &= (WORD)~F1_EditorLostFocus;
      LRESULT r = CallWindowProc(base, hwnd, msg, wParam, lParam);
      if (!(p = TblInst(table))) return r;
      // Focus coming from the table itself needs no check. From elsewhere, entering the cell is
      // checked first, and a refusal leaves out the notice and the focus display.
      if ((HWND)wParam == table ||
          TblCheckCellChange(table, -1, 0, p->nFocusRow, p->idFocusColumn)) {
        TblNotify(table, columnWnd, TBN_SetFocus);
        TblShowFocus(table, 0, 1);
      }
      return r;
    }
    case WM_KILLFOCUS: {
      LRESULT r = CallWindowProc(base, hwnd, msg, wParam, lParam);
      if (!(p = TblInst(table))) return r;
      p->wFlags1 |= F1_EditorLostFocus;
      TblNotify(table, columnWnd, TBN_KillFocus);
      if ((HWND)wParam != table) TblShowFocus(table, 0, 0);
      return r;
    }
    case WM_KEYDOWN:
      if (EditorKey(table, wParam)) return 0;
      break;
    case WM_CHAR:
      // The Tab was dealt with at WM_KEYDOWN, but its character still follows, and a multi-line
      // control would insert it.
      if (wParam == '\t') return 0;
      break;
    case WM_COMMAND:
      return SendMessage(table, msg, wParam, lParam);
    case WM_LBUTTONDOWN: {
      // Noted before SetFocus, whose WM_SETFOCUS clears the flag. If this click brings the focus
      // back, a release is posted behind it, so that it only places the caret and starts no
      // selection by dragging.
      bool lost = (p->wFlags1 & F1_EditorLostFocus) != 0;
      p->wFlags1 &= (WORD)~F1_EditorLostFocus;
      SetFocus(hwnd);
      if (!IsWindow(hwnd)) return 0;
      if (lost && GetFocus() == hwnd) PostMessage(hwnd, WM_LBUTTONUP, wParam, lParam);
      break;
    }
    case WM_RBUTTONDOWN:
      if (p->wFlags1 & F1_RightSelects) {
        // The casts to short keep negative coordinates. The point is converted because the table
        // expects its own client coordinates.
        POINT pt{(short)LOWORD(lParam), (short)HIWORD(lParam)};
        MapWindowPoints(hwnd, table, &pt, 1);
        SendMessage(table, msg, wParam, MAKELONG(pt.x, pt.y));
        return 0;
      }
      break;
    case WM_GETDLGCODE:
      // Inside a dialog these flags make the dialog manager leave the arrows, Tab, Enter and
      // Escape to the editor.
      return CallWindowProc(base, hwnd, msg, wParam, lParam) | DLGC_WANTARROWS | DLGC_WANTTAB |
             DLGC_WANTALLKEYS;
    case kEditorResize: {
      RECT r{0, 0, (short)LOWORD(lParam), (short)HIWORD(lParam)};
      return CallWindowProc(base, hwnd, EM_SETRECTNP, 0, (LPARAM)&r);
    }
    default:
      break;
  }
  bool keyOrMouse =
      (msg >= WM_KEYFIRST && msg <= WM_KEYLAST) || (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST);
  if (!keyOrMouse) return CallWindowProc(base, hwnd, msg, wParam, lParam);
  // The caret check: the view scrolls the caret into view; a moved selection is told.
  LRESULT before = CallWindowProc(base, hwnd, EM_GETSEL, 0, 0);
  LRESULT r = CallWindowProc(base, hwnd, msg, wParam, lParam);
  // The key or click may have ended this edit and opened another, so the window must still be the
  // current editor before the view scrolls for it.
  if (!IsWindow(hwnd) || !(p = TblInst(table)) || p->hwndEditor != hwnd) return r;
  if (p->ops.scrollIntoView)
    p->ops.scrollIntoView(table, p->nFocusRow, ColumnWindow(table, p->idFocusColumn),
                          MAKELONG(0, 1));
  if (!IsWindow(hwnd) || !(p = TblInst(table))) return r;
  // EM_GETSEL packs start and end into one value, so a single comparison catches a change of
  // either.
  if (CallWindowProc(base, hwnd, EM_GETSEL, 0, 0) != before)
    TblNotify(table, ColumnWindow(table, p->idFocusColumn), TBN_CaretMoved);
  return r;
}

// The focus window of bitmap and owner-drawn cells: the cell drawn over the whole window and
// inverted; keys move the focus from cell to cell, Enter and a double click activate the cell.
// Window words: 0 width, 2 height, 4 column id.
LRESULT CELLLONGWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND table = TableOf(hwnd);
  TblInstance* p = TblInst(table);
  // Handled before the instance is needed: the column id stored here is read back for every later
  // message.
  if (msg == WM_CREATE) {
    const CREATESTRUCT* cs = (const CREATESTRUCT*)lParam;
    SetWindowWord(hwnd, 4, (WORD)(uintptr_t)cs->lpCreateParams);
    return 0;
  }
  if (!p) return DefWindowProc(hwnd, msg, wParam, lParam);
  int column = (short)GetWindowWord(hwnd, 4);
  HWND columnWnd = ColumnWindow(table, column);
  switch (msg) {
    case WM_SIZE:
      SetWindowWord(hwnd, 0, LOWORD(lParam));
      SetWindowWord(hwnd, 2, HIWORD(lParam));
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      RECT rc{0, 0, (short)GetWindowWord(hwnd, 0), (short)GetWindowWord(hwnd, 2)};
      TblColumn* c = TblGetColumn(table, &column);
      if (c && c->bCellType == TBL_CellBitmap) {
        // Room for one character and the terminator; only the first byte decides which bitmap is
        // drawn.
        char b[2] = {};
        TblGetRowCellText(table, OwnerRow(p, p->nFocusRow), column, b, 2);
        p = TblInst(table);
        TblDrawBitmap(hdc, 0, 0, rc.right, rc.bottom,
                      (BYTE)b[0] == 18 ? p->hbmFull : p->hbmEmpty, FALSE);
      } else if (c && c->bCellType == TBL_CellOwnerDrawn) {
        if (auto hook = TblHook<TBLOWNERDRAWHOOK>(p, TBL_HookOwnerDraw))
          hook(table, OwnerRow(p, p->nFocusRow), column, hdc, &rc);
      }
      InvertRect(hdc, &rc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTALLKEYS;
    case WM_SETFOCUS:
      TblNotify(table, columnWnd, TBN_SetFocus);
      TblShowFocus(table, 0, 1);
      return 0;
    case WM_KILLFOCUS: {
      p->wFlags1 |= F1_EditorLostFocus;
      TblNotify(table, columnWnd, TBN_KillFocus);
      HWND to = (HWND)wParam;
      // Unlike in the cell editor, focus going to any child of the table also leaves the focus
      // display on.
      if (to != table && !IsChild(table, to)) TblShowFocus(table, 0, 0);
      return 0;
    }
    case WM_KEYDOWN: {
      int row = p->nFocusRow, target = column;
      switch (wParam) {
        case VK_TAB:
        // Left and Right act like Shift+Tab and Tab, as there is no caret to move, and so can also
        // pass into the neighbouring row.
        case VK_LEFT:
        case VK_RIGHT:
          target = TblNextEditableColumn(
              table, &row, wParam == VK_LEFT || (wParam == VK_TAB && Down(VK_SHIFT)));
          if (!target) return 0;
          break;
        case VK_RETURN:
          TblNotify(table, columnWnd, TBN_Activated);
          return 0;
        case VK_ESCAPE:
          TblEndEdit(table);
          return 0;
        case VK_UP:
        case VK_DOWN:
          row = RowStep(p, wParam == VK_UP ? -1 : 1);
          // Above the first row the key is simply ignored, whereas in the cell editor it ends the
          // edit.
          if (row == TBL_TempRow) return 0;
          break;
        case VK_INSERT:
          if (!(p->wFlags1 & F1_NoInsertEdit)) TblEndEdit(table);
          return 0;
        default:
          return 0;
      }
      MoveEdit(table, row, target);
      return 0;
    }
    case WM_LBUTTONDOWN:
      // The first click of a double click landed on the table and opened this window, so Windows
      // can't pair it with the second; the ticks do it instead. Opened at 5000 and clicked at 5300
      // with a limit of 500, 300 is within it. The unsigned difference also holds when the tick
      // count wraps.
      if (g_longClickTick && GetTickCount() - g_longClickTick <= GetDoubleClickTime())
        PostMessage(hwnd, WM_LBUTTONDBLCLK, wParam, lParam);
      g_longClickTick = 0;
      return 0;
    case WM_LBUTTONDBLCLK:
      TblNotify(table, columnWnd, TBN_Activated);
      return 0;
    case WM_RBUTTONDOWN:
      if (p->wFlags1 & F1_RightSelects) {
        TblSelectRow(table, p->nFocusRow, -1, FALSE, TRUE, -1);
        return 0;
      }
      break;
    case WM_DESTROY:
      // No text has to be stored here, so only the fields are cleared, and only if they still
      // belong to this window.
      if (p->hwndEditor == hwnd) {
        p->hwndEditor = 0;
        p->idFocusColumn = 0;
      }
      return 0;
    default:
      break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

void TblPlaceEditor(HWND table) {
  TblInstance* p = TblInst(table);
  if (!p || !p->hwndEditor) return;
  RECT rc;
  BOOL seen = TblGetCellRect(table, p->nFocusRow, p->idFocusColumn, &rc, nullptr);
  // Working out the rectangle calls into the view, so both the table and the editor are checked
  // again.
  if (!(p = TblInst(table)) || !p->hwndEditor) return;
  HWND ed = p->hwndEditor, clip = p->hwndEditorClip;
  int w = rc.right - rc.left, h = rc.bottom - rc.top;
  if (clip) {
    // Inside a clip window the editor stays at 0, 0 and the clip window takes the cell's place in
    // the table; the view then adjusts the clipping to the new position.
    MoveWindow(ed, 0, 0, w, h, TRUE);
    MoveWindow(clip, rc.left, rc.top, w, h, TRUE);
    TblListViewReclip(table);
  } else {
    MoveWindow(ed, rc.left, rc.top, w, h, TRUE);
  }
  if (!IsWindow(ed)) return;
  // Sent after the move, because the resize makes the control compute its own formatting
  // rectangle. A long-cell window passes the message to DefWindowProc, where it has no effect.
  SendMessage(ed, kEditorResize, 0, MAKELONG(w, h));
  HWND top = clip ? clip : ed;
  if (seen && !IsWindowVisible(top)) {
    ShowWindow(top, SW_SHOWNA);
    // The counterpart of the hiding below: the table holds the focus for a hidden editor and hands
    // it back when the cell is seen again. Focus held by another window is left alone.
    if (GetFocus() == table) SetFocus(ed);
  } else if (!seen && IsWindowVisible(top)) {
    // Asked before hiding, since hiding can itself change the focus. The table takes over, so that
    // keys don't go to an editor out of sight.
    bool had = GetFocus() == ed;
    ShowWindow(top, SW_HIDE);
    if (had) SetFocus(table);
  }
}
