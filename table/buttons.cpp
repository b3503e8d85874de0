// Button columns: a column that the form view shows as a check box or as a group of radio
// buttons. Its button data are texts one after the other (radio: the group label, then a label
// and a value for each button; check box: the label, the value when on, the value when off and
// one more zero byte); the cell text is one of the values. Here: the data, the controls the form
// view makes for a column and the table subclasses, the cell text they show and store, and the
// two dialogs that define a column's buttons.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/pellix/pellix.h"
#include "platform/vantor/strings.h"
#include "table/tblint.h"

namespace {

// The cast goes through void (*)() as a neutral step between two unlike function types.
WNDPROC AsWndProc(FARPROC f) { return reinterpret_cast<WNDPROC>(reinterpret_cast<void (*)()>(f)); }

// The procedure instances of the two subclass procedures, made on first use, and the classes'
// own procedures (the same for every control of a class).
FARPROC g_checkProc, g_groupProc;
// Used for a control that no column claims any more, when the procedure kept in the column can't
// be reached.
WNDPROC g_checkBase, g_groupBase;
const DWORD kButtonKinds = COL_RadioButtons | COL_CheckBox;
// A column is of one kind at a time, so TblMakeButtonColumn clears all of these before it sets a
// new kind.
const DWORD kButtonFlags = COL_RadioButtons | COL_CheckBox | COL_MultiLine | COL_IgnoreCase;


// The column's COL_IgnoreCase flag decides how both labels and values are compared.
bool Same(DWORD flags, const std::string& a, LPCSTR b) {
  return (flags & COL_IgnoreCase) ? lstrcmpi(a.c_str(), b ? b : "") == 0
                                  : VtrStringEqual(a.c_str(), b) != 0;
}

// At most 255 characters are read; a longer caption is cut and would no longer equal its full
// label.
std::string WindowText(HWND hwnd) {
  char buf[256];
  int n = GetWindowText(hwnd, buf, sizeof buf);
  return std::string(buf, std::max(n, 0));
}

// The column whose control this is (the check box or the group box); -1 for none.
int ColumnOfControl(TblInstance* p, HWND control) {
  for (int i = 0; p && i < p->nColumns; i++)
    if (TblColumns(p)[i].hwndButton == control) return i;
  return -1;
}

// Measures with the table's font, not with the font a WM_SETFONT carries. The table's hFont must
// therefore already be the new font when the controls are sent that message, or they are sized for
// the old one.
int TextWidth(HWND table, LPCSTR text) {
  TblInstance* p = TblInst(table);
  HDC hdc = GetDC(table);
  HGDIOBJ old = p && p->hFont ? SelectObject(hdc, p->hFont) : 0;
  SIZE sz{};
  GetTextExtentPoint(hdc, text, (int)strlen(text), &sz);
  // The old font goes back before the context is released.
  if (old) SelectObject(hdc, old);
  ReleaseDC(table, hdc);
  return sz.cx;
}

// WM_ERASEBKGND of the controls: the table's cell background.
LRESULT EraseWithCellColour(HWND table, HWND hwnd, HDC hdc) {
  HBRUSH b = TblSetColours(table, hdc);
  RECT rc;
  GetClientRect(hwnd, &rc);
  FillRect(hdc, &rc, b ? b : UserGetSysColorBrush(COLOR_WINDOW));
  // Nonzero tells Windows that the background is done.
  return 1;
}

// Posts a left-button message of a control to the table, in the table's coordinates.
void PostToTable(HWND table, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The casts to short keep negative coordinates, which occur when the mouse is released left of
  // or above a control that holds the capture.
  POINT pt{(short)LOWORD(lParam), (short)HIWORD(lParam)};
  MapWindowPoints(hwnd, table, &pt, 1);
  PostMessage(table, msg, wParam, MAKELONG(pt.x, pt.y));
}

bool IsMouseButton(UINT msg) {
  return msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP || msg == WM_LBUTTONDBLCLK;
}

HGLOBAL CopyData(HWND table, const void* bytes, UINT size) {
  // At least one byte is asked for, so empty data still gets a real handle and 0 can only mean
  // failure.
  HGLOBAL h = TblGlobalAlloc(table, GMEM_MOVEABLE | GMEM_ZEROINIT, std::max<UINT>(size, 1));
  if (!h) return 0;
  if (size && bytes) {
    memcpy(GlobalLock(h), bytes, size);
    GlobalUnlock(h);
  }
  return h;
}

// The user changed a button cell: the row is edited and the cell takes the value, marked.
void StoreButtonValue(HWND table, int index, const std::string& value) {
  // Called by TblButtonCommand and by the group box's WM_COMMAND, after the control has its new
  // state. It always writes to the focus row, so that row must be the one the control shows.
  TblInstance* p = TblInst(table);
  p->wFlags1 |= F1_RowEdited;
  int owner = TblRowToFetch(p->lpRowStore, p->nFocusRow);
  // Read before the flag is set below, so that TBN_RowEdited goes out only for the first change of
  // a row.
  BOOL was = TblRowHasFlags(table, owner, ROW_Edited);
  // The row is marked edited as the editor marks it, so that the owner saves the change.
  TblSetRowFlags(table, owner, ROW_Edited, TRUE);
  p = TblInst(table);
  HWND column = TblColumns(p)[index].hwnd;
  // Both notifications are issued before the new text is written to the cell.
  TblNotify(table, column, TBN_Changed);
  if (!was) TblNotify(table, column, TBN_RowEdited);
  TblSetRowCellText(table, owner, TBL_ColumnIdBase + index, value.c_str());
  TblSetCellModified(table, owner, TBL_ColumnIdBase + index, TRUE);
}

void SetCheck(HWND button, BOOL on) {
  // The message is sent only when the state differs, so an unchanged button isn't drawn again.
  if ((SendMessage(button, BM_GETCHECK, 0, 0) != 0) != (on != 0))
    SendMessage(button, BM_SETCHECK, on ? 1 : 0, 0);
}

// Radio buttons side by side in the group box from x 5 at y R, each its caption's width + 40
// wide and 45 pixels apart; the group and its frame three rows high.
void LayOutRadioButtons(HWND table, HWND group, HFONT font) {
  TblInstance* p = TblInst(table);
  // With a row height of 20 and captions 30 and 50 wide, the first button gets x 5 and width 70,
  // the second x 120 and width 90. The right edge becomes 215 and the group 60 high.
  int R = p->wRowHeight, x = 5, right = 5;
  for (HWND b = GetWindow(group, GW_CHILD); b; b = GetWindow(b, GW_HWNDNEXT)) {
    SendMessage(b, WM_SETFONT, (WPARAM)font, FALSE);
    int w = TextWidth(table, WindowText(b).c_str()) + 40;
    MoveWindow(b, x, R, w, R, TRUE);
    right = x + w + 5;
    x += w + 45;
  }
  // A long group label can need more room than the buttons do.
  right = std::max(right, TextWidth(table, WindowText(group).c_str()) + 20);
  MoveWindow(group, 0, 0, right, 3 * R, TRUE);
  MoveWindow(GetParent(group), 0, 0, right, 3 * R, FALSE);
}

void ResizeFrame(HWND frame, int cx, int cy) {
  // SWP_NOMOVE makes the zero position meaningless; only the size changes.
  SetWindowPos(frame, 0, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

// Empty when the column has no data. Indexes matter to all callers: in a radio group button n
// (from 1) has its label at 2n - 1 and its value at 2n; in a check box 1 is the on value and 2 the
// off value.
std::vector<std::string> TblButtonTexts(const TblColumn& c) {
  std::vector<std::string> out;
  const char* d = c.hButtonData ? (const char*)GlobalLock(c.hButtonData) : nullptr;
  if (!d) return out;
  for (UINT i = 0; i < c.cbButtonData;) {
    // The search stops at the end of the block, so a last text without its zero byte is still
    // taken whole.
    UINT n = (UINT)strnlen(d + i, c.cbButtonData - i);
    out.emplace_back(d + i, n);
    i += n + 1;
  }
  GlobalUnlock(c.hButtonData);
  return out;
}

// The flags alone are not enough: outside the form and field views such a column is handled as an
// ordinary one.
BOOL TblIsButtonColumn(TblInstance* p, int index) {
  return p && index >= 0 && index < p->nColumns &&
         (TblColumns(p)[index].dwFlags & kButtonKinds) &&
         (p->nViewKind == TBL_ViewForm || p->nViewKind == TBL_ViewField);
}

BOOL TblSetButtonData(HWND table, int index, const void* bytes, UINT size) {
  // The copy is made before the old block is freed, so a failed allocation leaves the column's
  // data as they were.
  HGLOBAL h = CopyData(table, bytes, size);
  if (!h) return FALSE;
  TblInstance* p = TblInst(table);
  TblColumn& c = TblColumns(p)[index];
  if (c.hButtonData) GlobalFree(c.hButtonData);
  c.hButtonData = h;
  // The length is kept in 16 bits, so a caller must stay within 65,535 bytes.
  c.cbButtonData = (WORD)size;
  return TRUE;
}

void TblDestroyButtonControl(HWND table, int index) {
  TblInstance* p = TblInst(table);
  if (!p || index < 0 || index >= p->nColumns) return;
  HWND control = TblColumns(p)[index].hwndButton;
  // Cleared before the window is destroyed. Messages sent during the destruction then find no
  // column and go straight to the class's own procedure.
  TblColumns(p)[index].hwndButton = 0;
  // Destroying the frame takes the control and its radio buttons with it.
  if (control && IsWindow(control)) DestroyWindow(GetParent(control));
}

BOOL TblMakeButtonControl(HWND table, int index, int x, int y) {
  TblInstance* p = TblInst(table);
  TblColumn* c = &TblColumns(p)[index];
  std::vector<std::string> texts = TblButtonTexts(*c);
  BOOL check = (c->dwFlags & COL_CheckBox) != 0;
  // TblButtonCommand turns this back into the index by subtracting the same base and column count:
  // column 2 of 5 gets base + 7. The id therefore holds only while the number of columns stays the
  // same.
  WORD id = (WORD)(TBL_ColumnIdBase + index + p->nColumns);
  int R = p->wRowHeight;
  HINSTANCE inst = p->hInstance;
  RECT rc{x, y, x + 1, y + R};
  HWND frame;
  if (!TblMakeFieldClip(table, id, &frame, &rc)) return FALSE;
  HWND control;
  std::string caption = texts.empty() ? std::string() : texts[0];
  if (check) {
    // Created hidden and shown at the end, once it has its font, size and enabled state.
    control = CreateWindow("tvcheckbox", caption.c_str(),
                           WS_CHILD | WS_GROUP | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 0,
                           TextWidth(table, caption.c_str()) + 40, R, frame, (HMENU)(uintptr_t)id,
                           inst, nullptr);
  } else {
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP;
    // The width of 1 is provisional, like that of the radio buttons; LayOutRadioButtons sets the
    // real sizes on WM_SETFONT.
    control = CreateWindow("tvgroupbox", caption.c_str(), style | BS_GROUPBOX, 0, 0, 1, 3 * R,
                           frame, (HMENU)(uintptr_t)id, inst, nullptr);
    // Button ids count from 1: k = 1 gives 1 and k = 3 gives 2. The group box's WM_COMMAND relies
    // on this to find the value at twice the id. A button that fails to be created fails the whole
    // control.
    for (size_t k = 1; control && k + 1 < texts.size(); k += 2)
      if (!CreateWindow("tvradiobutton", texts[k].c_str(), style | BS_RADIOBUTTON, 0, R, 1, R,
                        control, (HMENU)(uintptr_t)(k / 2 + 1), inst, nullptr))
        control = 0;
  }
  if (!control) {
    // Also removes a group box of which only some buttons were made.
    DestroyWindow(frame);
    return FALSE;
  }
  // Subclassed: one procedure instance for each kind.
  p = TblInst(table);
  FARPROC& proc = check ? g_checkProc : g_groupProc;
  if (!proc) proc = MakeProcInstance(KrnProc(check ? TBLCHECKBOXPROC : TBLGROUPBOXPROC), inst);
  // Has to be read before SetWindowLong puts the subclass procedure in its place.
  WNDPROC base = UserLongToProc(GetWindowLong(control, GWL_WNDPROC));
  (check ? g_checkBase : g_groupBase) = base;
  c = &TblColumns(p)[index];
  c->lpfnButtonProc = KrnProc(base);
  // ControlOf finds the column through this handle, so it is set before the subclass procedure
  // starts to receive messages.
  c->hwndButton = control;
  SetWindowLong(control, GWL_WNDPROC, UserProcToLong(AsWndProc(proc)));
  // Sent after the subclassing on purpose: the subclass procedures answer it by sizing the control
  // and its frame and by setting the column's field height. Sent earlier, a radio group would stay
  // one pixel wide.
  SendMessage(control, WM_SETFONT, (WPARAM)p->hFont, FALSE);
  p = TblInst(table);
  EnableWindow(control, !(TblColumns(p)[index].dwFlags & COL_Grayed));
  ShowWindow(control, SW_SHOWNA);
  ShowWindow(frame, SW_SHOWNA);
  return TRUE;
}

// The controls resize themselves when they get the font. Radio buttons are not addressed here, as
// the group box passes the font on to them.
void TblButtonControlFont(HWND table) {
  TblInstance* p = TblInst(table);
  for (int i = 0; p && i < p->nColumns; i++) {
    if (HWND control = TblColumns(p)[i].hwndButton) {
      SendMessage(control, WM_SETFONT, (WPARAM)p->hFont, TRUE);
      // Fetched again after each message, and the loop ends if the table is gone.
      p = TblInst(table);
    }
  }
}

// Shows a cell text in the column's control without changing the cell. A text that matches no
// value turns a check box off; in a radio group it lights the default button, if there is one.
void TblShowButtonValue(HWND table, int index, LPCSTR text) {
  TblInstance* p = TblInst(table);
  TblColumn& c = TblColumns(p)[index];
  HWND control = c.hwndButton;
  if (!control) return;
  std::vector<std::string> texts = TblButtonTexts(c);
  DWORD flags = c.dwFlags;
  BOOL enable = !(flags & COL_Grayed);
  if (flags & COL_CheckBox) {
    EnableWindow(control, enable);
    // Only the on value is tested, so the off value, an empty text and an unknown text all look
    // the same.
    SetCheck(control, texts.size() > 1 && Same(flags, texts[1], text));
    return;
  }
  // Each radio button by its label's pair; none on: the default pair's button.
  HWND on = 0;
  for (HWND b = GetWindow(control, GW_CHILD); b; b = GetWindow(b, GW_HWNDNEXT)) {
    std::string label = WindowText(b);
    BOOL match = FALSE;
    for (size_t k = 1; k + 1 < texts.size(); k += 2) {
      // The first pair with this button's label decides. The pairs are searched by label, so the
      // order in which Windows lists the child windows doesn't matter.
      if (!Same(flags, texts[k], label.c_str())) continue;
      match = Same(flags, texts[k + 1], text);
      break;
    }
    SetCheck(b, match);
    if (match && !on) on = b;
  }
  WORD def = c.wButton;
  // The default's label is at 2 * def - 1: for default 2 in G, A, 1, B, 2 that is index 3, B. A
  // default beyond the texts is ignored.
  if (!on && def && (size_t)def * 2 - 1 < texts.size()) {
    for (HWND b = GetWindow(control, GW_CHILD); b && !on; b = GetWindow(b, GW_HWNDNEXT))
      if (Same(flags, texts[def * 2 - 1], WindowText(b).c_str())) on = b;
    if (on) SetCheck(on, TRUE);
  }
  // Disabling the group box alone would not grey its buttons, so each one is set too.
  for (HWND b = GetWindow(control, GW_CHILD); b; b = GetWindow(b, GW_HWNDNEXT))
    EnableWindow(b, enable);
  EnableWindow(control, enable);
  p = TblInst(table);
  if (p && (p->wFlags3 & F3_RadioFocus)) {
    // The request from TblFocusButtonCell is used up even when no button is on, so it can't move
    // the focus at some later redraw.
    p->wFlags3 &= (WORD)~F3_RadioFocus;
    if (on) {
      // Moving the focus to a radio button can make it report a click. While this flag is up the
      // group box ignores clicks, so showing a row isn't stored as a change by the user.
      p->wFlags3 |= F3_SettingButtonFocus;
      SetFocus(on);
      // SetFocus runs other windows' code, so the table is looked up again and may be gone.
      if ((p = TblInst(table))) p->wFlags3 &= (WORD)~F3_SettingButtonFocus;
    }
  }
}

BOOL TblFocusButtonCell(HWND table, int index) {
  TblInstance* p = TblInst(table);
  if (!TblIsButtonColumn(p, index)) return FALSE;
  if (TblColumns(p)[index].dwFlags & COL_RadioButtons) {
    // The button to focus depends on the cell text, so only a request is left here. The redraw
    // asked for below leads to TblShowButtonValue, which knows the button and carries it out.
    p->wFlags3 |= F3_RadioFocus;
    if (HWND control = TblColumns(p)[index].hwndButton) InvalidateRect(control, nullptr, FALSE);
    InvalidateRect(table, nullptr, FALSE);
  } else if (HWND control = TblColumns(p)[index].hwndButton) {
    SetFocus(control);
  }
  return TRUE;
}

// Handles only check boxes; radio buttons report to their group box instead. FALSE means the
// command belongs to something else.
BOOL TblButtonCommand(HWND table, WPARAM wParam, LPARAM lParam) {
  TblInstance* p = TblInst(table);
  int index = (int)(WORD)wParam - TBL_ColumnIdBase - p->nColumns;
  if (!TblIsButtonColumn(p, index) || !(TblColumns(p)[index].dwFlags & COL_CheckBox)) return FALSE;
  HWND control = TblColumns(p)[index].hwndButton;
  // The low word of lParam is the control's handle in the 16-bit message layout. An equal id from
  // another window is turned away here.
  if (!control || (HWND)LOWORD(lParam) != control) return FALSE;
  std::vector<std::string> texts = TblButtonTexts(TblColumns(p)[index]);
  // The check box is of the automatic kind and has already switched, so this is the new state.
  BOOL on = SendMessage(control, BM_GETCHECK, 0, 0) != 0;
  size_t k = on ? 1 : 2;
  // A missing text stores an empty cell.
  StoreButtonValue(table, index, k < texts.size() ? texts[k] : std::string());
  return TRUE;
}

void TblSetRadioDefaults(HWND table, int row) {
  TblInstance* p = TblInst(table);
  for (int i = 0; p && i < p->nColumns; i++) {
    const TblColumn& c = TblColumns(p)[i];
    if (!TblIsButtonColumn(p, i) || !(c.dwFlags & COL_RadioButtons) || !c.wButton) continue;
    std::vector<std::string> texts = TblButtonTexts(c);
    // The value, not the label: default 2 in G, A, 1, B, 2 gives index 4 and stores 2. A default
    // without a value leaves the cell alone.
    size_t k = (size_t)c.wButton * 2;
    if (k < texts.size()) TblSetRowCellText(table, row, TBL_ColumnIdBase + i, texts[k].c_str());
    p = TblInst(table);
  }
}

// The record is six words: the size of the data, the far address of the data (low, high), the
// flags to add (low, high) and the default button. A size of 0 is allowed and gives an empty
// block.
BOOL TblMakeButtonColumn(HWND table, int column, const WORD* rec) {
  TblInstance* p = TblInst(table);
  TblColumn* c = TblGetColumn(table, &column);
  if (!c || !rec || (p->nViewKind != TBL_ViewForm && p->nViewKind != TBL_ViewField)) return FALSE;
  int index = column - TBL_ColumnIdBase;
  // A column that already has a kind is first brought back to a plain one, so nothing of the old
  // kind mixes with the new.
  if (c->dwFlags & (kButtonKinds | COL_MultiLine)) {
    // The editor is closed while the column still has its old flags and height.
    if (p->idFocusColumn == column && p->hwndEditor) TblCloseEditor(table);
    p = TblInst(table);
    c = &TblColumns(p)[index];
    c->wButton = 0;
    c->dwFlags &= ~kButtonFlags;
    c->wFieldHeight = p->wRowHeight;
    if (c->hButtonData) GlobalFree(c->hButtonData);
    // Cleared along with the free, as TblSetButtonData would otherwise free the same block again.
    c->hButtonData = 0, c->cbButtonData = 0;
    TblDestroyButtonControl(table, index);
  }
  const void* data = rec[0] ? FarToNative(MAKELONG(rec[1], rec[2])) : nullptr;
  // The old kind is already gone at this point, so a failure from here on leaves the column plain.
  if (rec[0] && !data) return FALSE;
  if (!TblSetButtonData(table, index, data, rec[0])) return FALSE;
  p = TblInst(table);
  c = &TblColumns(p)[index];
  c->wButton = rec[5];
  c->dwFlags |= MAKELONG(rec[3], rec[4]);
  // A default means something only for a radio group.
  if (c->dwFlags & COL_CheckBox) c->wButton = 0;
  // Four rows high: 80 for a row height of 20.
  if (c->dwFlags & COL_MultiLine) c->wFieldHeight = (WORD)(4 * p->wRowHeight);
  HWND window = c->hwnd;
  if (p->ops.invalidateRows) p->ops.invalidateRows(table, 0, 0, 3, TRUE);
  UpdateWindow(table);
  TblNotify(table, window, TBN_ButtonColumn);
  return TRUE;
}

namespace {

// A subclassed control: its table (the parent of its frame), its column (-1 once the column has
// let it go) and the class's own procedure.
struct Control {
  HWND table;
  TblInstance* p;
  int index;
  WNDPROC base;
};
// The control sits in a frame and the frame in the table, hence the parent's parent. A column that
// still owns the control supplies the procedure saved at subclassing; otherwise the class's own
// one serves, and DefWindowProc when even that is not set yet.
Control ControlOf(HWND hwnd, WNDPROC classBase) {
  Control k{GetParent(GetParent(hwnd)), nullptr, -1, classBase};
  k.p = TblInst(k.table);
  k.index = ColumnOfControl(k.p, hwnd);
  if (k.index >= 0 && TblColumns(k.p)[k.index].lpfnButtonProc)
    k.base = AsWndProc(TblColumns(k.p)[k.index].lpfnButtonProc);
  if (!k.base) k.base = DefWindowProc;
  return k;
}

}  // namespace

LRESULT TBLCHECKBOXPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto [table, p, index, base] = ControlOf(hwnd, g_checkBase);
  if (index >= 0) {
    BOOL active = (p->wFlags1 & F1_Active) != 0;
    // Locked means the user can't switch it: the table is inactive or the column is protected.
    BOOL locked = !active || (TblColumns(p)[index].dwFlags & COL_Protected);
    if (msg == WM_ERASEBKGND) return EraseWithCellColour(table, hwnd, (HDC)wParam);
    // Tested before the lock, so a press on a protected check box still reaches the table, though
    // the box itself doesn't switch.
    if (active && (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP))
      PostToTable(table, hwnd, msg, wParam, lParam);
    // Swallowed here, as the automatic check box would otherwise toggle itself.
    if (locked && (msg == WM_KEYDOWN || msg == WM_KEYUP || msg == WM_CHAR ||
                   msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP))
      return 1;
    if (msg == WM_SETFONT) {
      // The control takes the font first; then its width follows from the caption, plus 40 for the
      // box, and its height from the row.
      LRESULT r = CallWindowProc(base, hwnd, msg, wParam, lParam);
      int w = TextWidth(table, WindowText(hwnd).c_str()) + 40, R = TblInst(table)->wRowHeight;
      SetWindowPos(hwnd, 0, 0, 0, w, R, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      ResizeFrame(GetParent(hwnd), w, R);
      // The column is looked up again, since the calls above send messages.
      if ((p = TblInst(table)) && (index = ColumnOfControl(p, hwnd)) >= 0)
        TblColumns(p)[index].wFieldHeight = (WORD)R;
      return r;
    }
  }
  return CallWindowProc(base, hwnd, msg, wParam, lParam);
}

LRESULT TBLGROUPBOXPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto [table, p, index, base] = ControlOf(hwnd, g_groupBase);
  if (index >= 0) {
    BOOL active = (p->wFlags1 & F1_Active) != 0;
    switch (msg) {
      case WM_ERASEBKGND:
        return EraseWithCellColour(table, hwnd, (HDC)wParam);
      case WM_NCHITTEST:  // presses on the group itself reach it (and then the table)
        // A group box normally answers that it is transparent to the mouse, and the press would go
        // to the window behind it.
        return HTCLIENT;
      case WM_SETFONT: {
        LRESULT r = CallWindowProc(base, hwnd, msg, wParam, lParam);
        // Hands the font on to the radio buttons and sizes the group and its frame.
        LayOutRadioButtons(table, hwnd, (HFONT)wParam);
        if ((p = TblInst(table)) && (index = ColumnOfControl(p, hwnd)) >= 0)
          TblColumns(p)[index].wFieldHeight = (WORD)(3 * p->wRowHeight);
        return r;
      }
      case WM_COMMAND: {
        HWND clicked = (HWND)LOWORD(lParam);
        const TblColumn& c = TblColumns(p)[index];
        // Clicks reported while TblShowButtonValue moves the focus are left out, as are those on a
        // protected column and any command that isn't a click of one of the group's own buttons.
        if (!active || (p->wFlags3 & F3_SettingButtonFocus) || (c.dwFlags & COL_Protected) ||
            GetParent(clicked) != hwnd || HIWORD(lParam) != BN_CLICKED)
          break;
        std::vector<std::string> texts = TblButtonTexts(c);
        // These buttons are not of the automatic kind, so the others have to be switched off here.
        for (HWND b = GetWindow(hwnd, GW_CHILD); b; b = GetWindow(b, GW_HWNDNEXT))
          SetCheck(b, b == clicked);
        // Button ids count from 1, so the value is at twice the id: button 2 of G, A, 1, B, 2
        // stores text 4, which is 2.
        size_t k = (size_t)(WORD)wParam * 2;
        StoreButtonValue(table, index, k < texts.size() ? texts[k] : std::string());
        return 0;
      }
      default:
        // Only presses on the group box itself come here; those on a radio button go to that
        // button's own window.
        if (active && IsMouseButton(msg)) PostToTable(table, hwnd, msg, wParam, lParam);
        break;
    }
  }
  return CallWindowProc(base, hwnd, msg, wParam, lParam);
}
