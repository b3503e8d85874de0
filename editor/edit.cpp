// The in-place item editor: the edit state, starting an edit over a view's line, and the edit
// control's subclass (read-only swallowing, Page keys, choice stepping, moves to the neighbour
// line, Enter and Esc, Ctrl+Enter, word selection).
#include "editor/edit.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "editor/oed.h"
#include "editor/view.h"
#include "fed/wob.h"
#include "fed/wspec.h"
#include "outline/attr.h"
#include "outline/doc.h"
#include "outline/itype.h"
#include "outline/select.h"
#include "outline/tree.h"
#include "appfile/textread.h"
#include "platform/win/controls/controls.h"
#include "platform/win/gdi/gdi.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/user/user.h"
#include "shell/msgbox.h"

namespace {

// The part of the edit state kept in the outline's record (the record's 18 bytes at its edit
// offset); the item's own row count at the start does not fit and stays program-wide.
enum : WORD {
  // An attribute edit is recognised by this word alone: OedEditingAttribute compares it with the
  // item's own type, and a difference means that an attribute is being edited. A commit that ends
  // the edit resets it to 0.
  esType = 0,         // the item's type, or the attribute type of an attribute edit
  esKind = 2,         // in-place edit kind
  esValue = 4,        // 8 bytes: a choice list's user-defined value
  esList = 12,        // choice list number
  esChoice = 14,      // index of the choice shown
  esStartRow = 16,    // display row of the item when editing started
};
constexpr int kEditId = 1;
constexpr int kKindNone = 0, kKindText = 1, kKindChoice = 5;

// There is one edit at a time for the whole program. These fields keep old values after an edit
// ends, so most readers test OedEditControl() first and treat them as meaningless without a
// control.
struct Program {
  HWND view = 0;          // the view holding the edit
  WNDPROC editProc = 0;   // the class's own procedure under the subclass
  BOOL mayChange = FALSE;
  // Both ways of starting an edit clear this flag when they succeed, so a caller that wants insert
  // mode has to set it after the start, not before.
  BOOL insertMode = FALSE;
  BOOL destroying = FALSE;
  int startRows = 0;      // the item's own rows when editing started
  BOOL labelInText = FALSE;
  // Counts the keyword without the blank that follows it; code that turns a value position into a
  // position in the control therefore adds labelLength + 1.
  WORD labelLength = 0;
};
Program g;

// Null when there is no current record. StateWord then reads 0 and SetStateWord does nothing, so
// callers need no test of their own.
BYTE* State() {
  BYTE* r = DocCurRecord();
  return r ? r + drEditState : nullptr;
}
// Words are stored low byte first and moved byte by byte, so the record needs no alignment: 0x0105
// is kept as 05 01.
WORD StateWord(WORD at) {
  BYTE* s = State();
  return s ? (WORD)(s[at] | s[at + 1] << 8) : 0;
}
void SetStateWord(WORD at, WORD v) {
  if (BYTE* s = State()) {
    s[at] = (BYTE)v;
    s[at + 1] = (BYTE)(v >> 8);
  }
}
void SetEditedItem(HITEM item) {
  if (BYTE* r = DocCurRecord()) memcpy(r + drItemEdit, &item, sizeof item);
}

// A type without an own value tag cannot be edited in place. A non-zero value kind makes it a
// choice, and that same number serves as the choice list number kept in esList.
int EditKind(WORD type) {
  if (!ItypOwnValueTag(type)) return kKindNone;
  return ItypValueKind(type) ? kKindChoice : kKindText;
}

BOOL IsWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
// strchr also finds the terminating zero of its string, so a zero character would count as a
// delimiter without the second test.
BOOL IsDelimiter(char c) { return strchr(" ,([])=:.\n\t\r", c) != nullptr && c != 0; }

// The buffer has one byte more than the reported length for the terminator; the result is then cut
// to the count that was really copied.
std::string ControlText(HWND edit) {
  int n = GetWindowTextLength(edit);
  std::string s(n + 1, '\0');
  n = GetWindowText(edit, s.data(), n + 1);
  s.resize(n < 0 ? 0 : n);
  return s;
}

// The text an edit of item starts with: label, a blank and the value for items whose keyword is
// edited with the text, else the value alone.
std::string EditText(HITEM item, BOOL labelInText) {
  WORD len = 0;
  const char* v = AttrGetDisplayText(item, MAKELONG(0, ATTR_OWN), &len, nullptr);
  std::string value(v ? v : "", v ? len : 0);
  if (!labelInText) return value;
  len = 0;
  const char* l = OutlGetItemLabel(item, &len, nullptr, nullptr);
  return std::string(l ? l : "", l ? len : 0) + " " + value;
}

// Starts the edit again on the display line one row above or below the caret.
void MoveToNeighbour(HWND edit, BOOL down) {
  // The neighbour is checked before the commit, so a refused move leaves the current edit open.
  // The caret is read and mapped to the view before the commit too, because the control it is
  // relative to may be gone afterwards.
  HWND view = g.view;
  HITEM item = OedEditedItem();
  if (!view || !item) return;
  HITEM next = down ? OutlNextDisplayLine(item) : OutlPrevDisplayLine(item);
  if (!next || next == OutlDocRoot() || !OedItemUnderRoot(OedViewRoot(view), next)) return;
  if (EditKind(OutlItemType(next)) == kKindNone || WobIsUserMode() || OutlIsIncludedItem(next)) return;
  POINT caret;
  GetCaretPos(&caret);
  MapWindowPoints(edit, view, &caret, 1);
  if (!EdcCommitPendingEdit(FALSE)) return;
  RECT label, value;
  // The rectangles are measured after the commit, which can change row counts and so shift lines.
  // The caret's x is kept, but not left of the value, and y is the middle of the value; the new
  // edit then places its caret there as if clicked.
  if (!OedItemRects(view, next, &label, &value, TRUE)) return;
  POINT at = {caret.x, (value.top + value.bottom) / 2};
  if (at.x < value.left) at.x = value.left;
  OedBeginItemEdit(view, next, -1, -1, &at, TRUE, TRUE, TRUE, TRUE);
}

// Word selection from the caret: bounded by the text buffer's size.
void SelectWord(HWND edit, BOOL shift) {
  // Without shift the whole word around the start is taken: in "foo.bar" with the caret at 5, from
  // goes back to 4 and end runs on to 7, selecting "bar". With shift the start stays and the end
  // grows to the next delimiter.
  DWORD sel = (DWORD)SendMessage(edit, EM_GETSEL, 0, 0);
  int start = LOWORD(sel), end = HIWORD(sel);
  DWORD have = 0;
  int len = GetWindowTextLength(edit);
  char* buf = OedGrowTextBuffer(len + 1, &have);
  if (!buf || have == 0) return;
  int n = GetWindowText(edit, buf, (int)have);
  if (n < 0) n = 0;
  if (start > n) start = n;
  if (end > n) end = n;
  int from = start;
  if (!shift) {
    while (from > 0 && !IsDelimiter(buf[from - 1])) from--;
    end = from;
  }
  while (end < n && !IsDelimiter(buf[end])) end++;
  SendMessage(edit, EM_SETSEL, 0, MAKELONG(from, end));
}

// Calls the class's own procedure directly. Code here uses it for queries that must not pass
// through OEDEDITWNDPROC, which answers some messages, such as EM_GETMODIFY, with 0 when the edit
// may not change its item.
LRESULT CallEdit(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return g.editProc ? CallWindowProc(g.editProc, hwnd, msg, wParam, lParam)
                    : DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

// ---- state ------------------------------------------------------------------------------------

HITEM OedEditedItem() {
  // The record may still hold a handle when no control is open, so the handle is returned only
  // while the control exists. Callers can take a non-zero result as proof of an open edit.
  BYTE* r = DocCurRecord();
  HITEM item = 0;
  if (r) memcpy(&item, r + drItemEdit, sizeof item);
  return OedEditControl() ? item : 0;
}
WORD OedEditType() { return StateWord(esType); }
HWND OedEditView() { return OedEditControl() ? g.view : 0; }
// For the keyword "Data Field:" of 11 characters this gives 12, the position where the value
// starts in the control.
int OedEditLabelLength() { return OedEditControl() && g.labelInText ? g.labelLength + 1 : 0; }

BOOL OedEditingAttribute() {
  HITEM item = OedEditedItem();
  return item && OedEditType() != OutlItemType(item);
}
BOOL OedCommitOnBorderClick(WPARAM hit) {
  // The minimise and maximise buttons and the sizing border end the edit first.
  if (!OedEditControl() || hit < HTMINBUTTON || hit > HTBOTTOMRIGHT) return FALSE;
  return !EdcCommitPendingEdit(TRUE);
}
BOOL OedEditMayChange() { return OedEditControl() && g.mayChange; }
BOOL OedInsertMode() { return g.insertMode; }
void OedSetInsertMode(BOOL on) { g.insertMode = on; }

BOOL OedEditTextIsBlank() {
  HWND edit = OedEditControl();
  if (!edit) return TRUE;
  // A tab is not in this list, so a text of tabs counts as content.
  for (char c : ControlText(edit))
    if (c != ' ' && c != '\r' && c != '\n') return FALSE;
  return TRUE;
}

// ---- starting an edit -------------------------------------------------------------------------

BOOL OedBeginItemEdit(HWND view, HITEM item, int start, int end, const POINT* point, BOOL click,
                      BOOL edit, BOOL clearOthers, BOOL focus) {
  (void)click;
  if (!view || !item || item == OutlDocRoot()) return FALSE;
  // An earlier edit must be committed first, since state and control are shared; when it cannot
  // be, it stays open and no new one starts.
  if (!EdcCommitPendingEdit(FALSE)) return FALSE;
  UpdateWindow(view);
  WORD type = OutlItemType(item);
  int kind = EditKind(type);
  EdcClearScrollTarget();
  // Lines that cannot be edited are still selected and scrolled into view. FALSE here means that
  // no edit was opened, not that nothing happened.
  if (WobIsUserMode() || kind == kKindNone || !edit || OutlIsIncludedItem(item)) {
    EdcSelectItem(item, TRUE, TRUE, clearOthers, 0);
    EdcScrollTargetIntoView(0);
    return FALSE;
  }
  if (!OutlIsSelected(item) || OutlCountSelected(OutlDocRoot()) != 1) EdcSelectItem(item, TRUE, TRUE, TRUE, 0);
  RECT label, value;
  if (!OedItemRects(view, item, &label, &value, TRUE)) return FALSE;
  BOOL labelInText = OutlIsChildAllowed(item);
  // The keyword length is found by subtraction: "Data Field: abc" has 15 characters and its value
  // 3, so 15 - 3 - 1 leaves 11.
  std::string text = EditText(item, labelInText);
  // The keyword may hold blanks ("Data Field:"): its length is what precedes the value.
  WORD labelLength = labelInText ? (WORD)(text.size() - EditText(item, FALSE).size() - 1) : 0;
  RECT at = value;   // for a keyword edited with the text, the value's rectangle starts at it
  int rows = OutlGetOwnRows(item);
  if (rows < 1) rows = 1;
  at.bottom = at.top + rows * OedDisplayState().lineHeight;
  // The control is created hidden. Font, text and selection are set first and ShowWindow comes
  // near the end, so the half-prepared states are not seen.
  HWND ctl = CreateWindow("Edit", "", WS_CHILD | ES_MULTILINE | ES_AUTOVSCROLL | ES_NOHIDESEL,
                          at.left, at.top, at.right - at.left, at.bottom - at.top, view,
                          (HMENU)kEditId, KrnProgramInstance(), nullptr);
  if (!ctl) {
    MsgBoxId(view, 2101, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  if (HFONT font = OedItemFont(item)) SendMessage(ctl, WM_SETFONT, (WPARAM)font, 0);
  g.editProc = SubclassWindow(ctl, OEDEDITWNDPROC);
  SetWindowText(ctl, text.c_str());
  // A control that took only part of the text must not be used: a later commit would write the
  // shortened text back into the item.
  if (!g.editProc || GetWindowTextLength(ctl) != (int)text.size()) {
    DestroyWindow(ctl);
    MsgBoxId(view, 2101, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  // Finds the word that ends at end by walking back over word characters. For the value "foo bar"
  // and end 7 the walk starts at 6 and stops at the blank, giving start 4. If the character before
  // end is no word character, start equals end and only a caret is set.
  if (end >= 0 && start < 0) {
    int value0 = end - 1;
    const char* v = text.c_str() + (labelInText ? labelLength + 1 : 0);
    int n = (int)strlen(v);
    if (value0 >= n) value0 = n - 1;
    start = end;
    while (value0 >= 0 && IsWordChar(v[value0])) start = value0--;
  }
  // Callers count positions from the start of the value, so both are moved past the keyword and
  // its blank: with an 11-character keyword, 0 becomes 12. The end is held at 0x7FFF, because it
  // is sent as a 16-bit half of a long.
  if (labelInText && start >= 0) {
    start += labelLength + 1;
    end = end >= 0x7FFF - labelLength - 1 ? 0x7FFF : end + labelLength + 1;
  }
  // The view, item and type are recorded only now that the control exists and holds the full text,
  // so the failure returns above leave them untouched.
  g.view = view;
  g.mayChange = TRUE;
  g.labelInText = labelInText;
  g.labelLength = labelLength;
  // Kept so that a commit that drops the text can undo the row changes OedEditResize made while
  // the user typed.
  g.startRows = OutlGetOwnRows(item);
  SetEditedItem(item);
  SetStateWord(esType, type);
  SetStateWord(esKind, (WORD)kind);
  SetStateWord(esList, ItypValueKind(type));
  int choice = 0;
  if (kind == kKindChoice) {
    BOOL typed = FALSE;
    WORD vlen = 0;
    const char* v = AttrGetDisplayText(item, MAKELONG(0, ATTR_OWN), &vlen, nullptr);
    choice = ItypLookupChoice(ItypValueKind(type), std::string(v ? v : "", v ? vlen : 0).c_str(), &typed);
    if (choice < 0) choice = 0;
  }
  SetStateWord(esChoice, (WORD)choice);
  SetStateWord(esStartRow, (WORD)OutlGetVisibleRow(item));
  // From this call on OedEditedItem and the other accessors report the edit, so the state they
  // read has to be written before it.
  OedSetEditControl(ctl);
  SetWindowPos(ctl, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  if (focus) SetFocus(ctl);
  SendMessage(ctl, EM_FMTLINES, 0, 0);
  // The commit parses a non-empty text only when the modify flag is set, so it must start clear or
  // an untouched edit would be parsed as a change.
  SendMessage(ctl, EM_SETMODIFY, FALSE, 0);
  // The caret is placed by replaying the click to the new control in its own coordinates, which
  // lets the control itself find the character under the point.
  if (point && start < 0) {
    POINT p = *point;
    MapWindowPoints(view, ctl, &p, 1);
    LPARAM lp = MAKELONG((WORD)p.x, (WORD)p.y);
    SendMessage(ctl, WM_LBUTTONDOWN, MK_LBUTTON, lp);
    MSG m;
    while (PeekMessage(&m, ctl, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE)) {
    }
    // If a button release is already waiting, it will end the replayed click. If none is, a move
    // and a release are sent here, so that the control is not left in the middle of a drag
    // selection.
    if (!PeekMessage(&m, 0, WM_LBUTTONUP, WM_LBUTTONUP, PM_NOREMOVE)) {
      SendMessage(ctl, WM_MOUSEMOVE, MK_LBUTTON, lp);
      SendMessage(ctl, WM_LBUTTONUP, 0, lp);
    }
    ValidateRect(ctl, nullptr);
  } else {
    // Without a point, -1 for both ends selects the whole text, keyword included.
    if (start < 0) start = 0;
    if (end < 0) end = 0x7FFF;
    SendMessage(ctl, EM_SETSEL, 0, MAKELONG(start, end));
  }
  ShowWindow(ctl, SW_SHOW);
  UpdateWindow(ctl);
  g.insertMode = FALSE;
  OedEditCaretRect(1);
  // Scrolling on both axes is switched on for this one scroll and off again, so that later scrolls
  // keep their usual behaviour.
  EdcSetScrollBothAxes(TRUE);
  OedScrollCaretIntoView();
  EdcSetScrollBothAxes(FALSE);
  return TRUE;
}

// ---- the attribute popup -----------------------------------------------------------------------

namespace {

constexpr int kLabelId = 2;
constexpr int kBitmapWidth = 8;

// Handed to the popup through CreateWindow's last argument. It lives on the caller's stack, which
// is enough because WM_CREATE arrives before CreateWindow returns; the window procedure must not
// keep the pointer.
struct PopupCreate {
  HITEM item;
  WORD attrType;
};

int TextWidth(HWND window, HFONT font, const char* text) {
  HDC dc = GetDC(window);
  HGDIOBJ old = font ? SelectObject(dc, font) : 0;
  SIZE size{};
  GetTextExtentPoint(dc, text, (int)strlen(text), &size);
  if (old) SelectObject(dc, old);
  ReleaseDC(window, dc);
  return size.cx;
}

}  // namespace

// The popup stands in for its edit child: focus, text, clipboard and private edit messages are
// passed down, notifications are passed up to the view. The child does not exist before WM_CREATE
// has run, hence the tests of edit.
LRESULT OEDEDITATTRIBUTEPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND edit = GetDlgItem(hwnd, kEditId);
  switch (msg) {
    case WM_CREATE: {
      const CREATESTRUCT* cs = (const CREATESTRUCT*)lParam;
      const PopupCreate* pc = (const PopupCreate*)cs->lpCreateParams;
      // Returning -1 from WM_CREATE makes CreateWindow destroy the window and return 0, which
      // OedBeginAttributeEdit reports as message 2101.
      if (!pc) return -1;
      HFONT font = OedItemFont(pc->item);
      const char* name = ItypTypeName(pc->attrType);
      // The width rule, 20 for an empty name included, must match the one in
      // OedBeginAttributeEdit, which sizes the popup. With a name 60 wide and characters 8 wide
      // the popup is 328 + 60 + 8 = 396; the edit starts at 74 and gets 396 - 74 - 2 = 320.
      int nameWidth = *name ? TextWidth(hwnd, font, name) : 20;
      int h = cs->cy - 4;
      HWND label = CreateWindow("static", name, WS_CHILD | WS_VISIBLE, kBitmapWidth + 2, 2, nameWidth, h,
                                hwnd, (HMENU)kLabelId, KrnProgramInstance(), nullptr);
      HWND ctl = CreateWindow("Edit", "", WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL |
                              ES_AUTOHSCROLL | ES_NOHIDESEL, kBitmapWidth + 2 + nameWidth + 4, 2,
                              cs->cx - (kBitmapWidth + 2 + nameWidth + 4) - 2, h, hwnd, (HMENU)kEditId,
                              KrnProgramInstance(), nullptr);
      if (!label || !ctl) return -1;
      if (font) {
        SendMessage(label, WM_SETFONT, (WPARAM)font, 0);
        SendMessage(ctl, WM_SETFONT, (WPARAM)font, 0);
      }
      int tab = 32;
      SendMessage(ctl, EM_SETTABSTOPS, 1, (LPARAM)&tab);
      return 0;
    }
    case WM_ERASEBKGND:
      // WM_PAINT fills the whole client area, so erasing first would only add flicker.
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT rc;
      GetClientRect(hwnd, &rc);
      HBRUSH window = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
      FillRect(dc, &rc, window);
      DeleteObject(window);
      // The attribute mark at the left edge, the frame right of it.
      RECT mark = {0, 0, kBitmapWidth, rc.bottom};
      HBRUSH markBrush = CreateSolidBrush(GetSysColor(COLOR_HIGHLIGHT));
      FillRect(dc, &mark, markBrush);
      DeleteObject(markBrush);
      RECT frame = {kBitmapWidth, 0, rc.right, rc.bottom};
      HBRUSH frameBrush = CreateSolidBrush(GetSysColor(COLOR_WINDOWFRAME));
      FrameRect(dc, &frame, frameBrush);
      DeleteObject(frameBrush);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_SETFOCUS:
      if (edit) SetFocus(edit);
      return 0;
    case WM_CTLCOLOR:
      SetTextColor((HDC)wParam, GetSysColor(COLOR_WINDOWTEXT));
      SetBkColor((HDC)wParam, GetSysColor(COLOR_WINDOW));
      return (LRESULT)UserGetSysColorBrush(COLOR_WINDOW);
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
    case WM_CUT:
    case WM_COPY:
    case WM_PASTE:
    case WM_CLEAR:
    // These three numbers are kOedEditCommit, kOedEditShowCaret and kOedEditCommitKeep from
    // edit.h, and must change with them.
    case 0x3002:
    case 0x3003:
    case 0x3006:
      return edit ? SendMessage(edit, msg, wParam, lParam) : 0;
    case WM_COMMAND:
      // The edit's notifications go on to the view that holds the popup.
      return SendMessage(GetParent(hwnd), msg, wParam, lParam);
  }
  if (msg >= WM_USER && edit) return SendMessage(edit, msg, wParam, lParam);
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

BOOL OedBeginAttributeEdit(HWND view, HITEM item, WORD attrType, int start, int end, BOOL edit, WORD,
                           BOOL focus) {
  if (!view || !item || item == OutlDocRoot() || !attrType) return FALSE;
  if (!EdcCommitPendingEdit(FALSE)) return FALSE;
  UpdateWindow(view);
  int kind = EditKind(attrType);
  // Unlike an item edit, an attribute edit that may not change anything still opens: the text can
  // be viewed, and OEDEDITWNDPROC swallows the messages that would alter it.
  BOOL mayChange = !WobIsUserMode() && kind != kKindNone && edit && !OutlIsIncludedItem(item);
  EdcSelectItem(item, TRUE, TRUE, TRUE, 0);
  if (!OutlIsSelected(item)) EdcSelectItem(item, TRUE, TRUE, TRUE, 0);
  RECT label, value;
  if (!OedItemRects(view, item, &label, &value, TRUE)) return FALSE;
  SetEditedItem(item);
  SetStateWord(esType, attrType);
  SetStateWord(esKind, (WORD)kind);
  SetStateWord(esList, ItypValueKind(attrType));
  SetStateWord(esChoice, 0);
  SetStateWord(esStartRow, (WORD)OutlGetVisibleRow(item));
  const OedDisplay& d = OedDisplayState();
  const char* name = ItypTypeName(attrType);
  int nameWidth = *name ? TextWidth(view, OedItemFont(item), name) : 20;
  // A multi-line type gets two lines of height. The extra 4 pixels are the 2 above and 2 below
  // that WM_CREATE takes off again.
  BOOL multi = (ItypFlags(attrType, 10) & ITF_MULTILINE) != 0;
  int x = label.left + 3 * d.charWidth, y = label.top + d.lineHeight;
  int w = 41 * d.charWidth + nameWidth + 8, h = d.lineHeight * (multi ? 2 : 1) + 4;
  PopupCreate pc{item, attrType};
  HWND popup = CreateWindow("Fdx:EditAttribute", "", WS_CHILD | WS_CLIPCHILDREN, x, y, w, h, view, 0,
                            KrnProgramInstance(), &pc);
  HWND ctl = popup ? GetDlgItem(popup, kEditId) : 0;
  WORD len = 0;
  const char* v = AttrGetDisplayText(item, MAKELONG(0, attrType), &len, nullptr);
  std::string text(v ? v : "", v ? len : 0);
  if (ctl) {
    g.editProc = SubclassWindow(ctl, OEDEDITWNDPROC);
    SetWindowText(ctl, text.c_str());
  }
  // Destroying the popup also destroys the edit inside it. The item and type were written before
  // the popup was made, so they are cleared here.
  if (!ctl || !g.editProc || GetWindowTextLength(ctl) != (int)text.size()) {
    if (popup) DestroyWindow(popup);
    SetEditedItem(0);
    SetStateWord(esType, 0);
    MsgBoxId(view, 2101, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  g.view = view;
  g.mayChange = mayChange;
  g.labelInText = FALSE;
  g.labelLength = 0;
  g.startRows = OutlGetOwnRows(item);
  OedSetEditControl(ctl);
  SendMessage(ctl, EM_SETMODIFY, FALSE, 0);
  SendMessage(ctl, EM_SETSEL, 0, MAKELONG(start < 0 ? 0 : start, end < 0 ? 0x7FFF : end));
  ShowWindow(popup, SW_SHOW);
  SetWindowPos(popup, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  UpdateWindow(popup);
  if (focus) SetFocus(ctl);
  g.insertMode = FALSE;
  return TRUE;
}

BOOL OedEditAttributeRange(HWND view, HITEM item, WORD attrType, int start, int end, BOOL focus) {
  return OedBeginAttributeEdit(view, item, attrType, start, end, TRUE, 0, focus);
}

// Because start is 0 and not -1, it is shifted past a keyword edited with the text, so the value
// alone is selected.
BOOL OedEditItemAll(HWND view, HITEM item) {
  return OedBeginItemEdit(view, item, 0, 0x7FFF, nullptr, FALSE, TRUE, TRUE, TRUE);
}
BOOL OedEditItemRange(HWND view, HITEM item, int start, int end, BOOL focus) {
  return OedBeginItemEdit(view, item, start, end, nullptr, FALSE, TRUE, TRUE, focus);
}

// An open edit of the same item and type is reused, which keeps what the user has typed. There the
// keyword shift is added here; on the other path OedBeginItemEdit adds it.
void OedSelectItemText(HITEM item, WORD type, int start, int length) {
  HWND edit = OedEditControl();
  if (edit && item == OedEditedItem() && type == OedEditType()) {
    int shift = g.labelInText ? g.labelLength + 1 : 0;
    SendMessage(edit, EM_SETSEL, 0, MAKELONG(start + shift, start + shift + length));
    SendMessage(edit, kOedEditShowCaret, 0, 0);
    return;
  }
  if (HWND view = OedActiveView()) OedEditItemRange(view, item, start, start + length, TRUE);
}

// ---- choices, size and caret ------------------------------------------------------------------

void OedEditStepChoice(int step) {
  // The step starts from the text now in the control, not from the stored index, so typed text
  // counts. Text not found in the list goes to entry 0 whatever the direction. The ends wrap: with
  // 3 entries, 2 + 1 gives 0 and 0 - 1 gives 2.
  HWND edit = OedEditControl();
  HITEM item = OedEditedItem();
  if (!edit || !item) return;
  int list = StateWord(esList);
  std::string text = ControlText(edit).substr(0, 80);
  const char* value = text.c_str();
  if (g.labelInText) {
    WORD type = 0;
    if (const char* rest = ItypMatchLine(&type, OutlGetParent(item), value)) value = rest;
    while (*value == ' ') value++;
  }
  BOOL typed = FALSE;
  int index = ItypLookupChoice(list, value, &typed);
  int count = 0;
  for (const ItypChoice* e = ItypEnumList(list); e; e = ItypEnumNext(e)) count++;
  if (count == 0) return;
  index = index < 0 ? 0 : index + step;
  if (index < 0) index = count - 1;
  if (index >= count) index = 0;
  const ItypChoice* e = ItypEnumEntry(list, index);
  if (!e) return;
  OedEditSetChoiceText(e->name, index);
}

void OedEditSetChoiceText(const char* text, int index) {
  HWND edit = OedEditControl();
  HITEM item = OedEditedItem();
  if (!edit || !item || !text) return;
  std::string s = text;
  int from = 0;
  if (g.labelInText) {
    WORD len = 0;
    const char* l = OutlGetItemLabel(item, &len, nullptr, nullptr);
    std::string label(l ? l : "", l ? len : 0);
    s = label + " " + s;
    from = (int)label.size() + 1;
  }
  SetWindowText(edit, s.c_str());
  SendMessage(edit, EM_SETSEL, 0, MAKELONG(from, 0x7FFF));
  // Setting a control's text clears its modify flag; without setting it again the commit would
  // ignore the new choice.
  SendMessage(edit, EM_SETMODIFY, TRUE, 0);
  SetStateWord(esChoice, (WORD)index);
}

void OedEditResize(HWND view) {
  HWND edit = OedEditControl();
  HITEM item = OedEditedItem();
  // An attribute's popup lies over the lines and takes no rows of its own, so the item's row count
  // must not follow it.
  if (!edit || !item || OedEditingAttribute()) return;
  int lines = (int)SendMessage(edit, EM_GETLINECOUNT, 0, 0);
  int own = OutlGetOwnRows(item);
  if (lines < 1 || lines == own) return;
  OedBeginRowUpdate();
  OutlSetOwnRows(item, lines);
  OedEndRowUpdate(1);
  RECT rc;
  GetWindowRect(edit, &rc);
  MapWindowPoints(0, view, (POINT*)&rc, 2);
  SetWindowPos(edit, 0, 0, 0, rc.right - rc.left, lines * OedDisplayState().lineHeight,
               SWP_NOMOVE | SWP_NOZORDER);
  OedInvalidateViewsFromRow(OutlGetVisibleRow(item));
  // Other views can show the same outline, so a changed row count affects all their scroll ranges.
  for (HWND v : OedViews()) OedSyncViewScrollRanges(v);
}

void OedEditCaretRect(int mode) {
  HWND edit = OedEditControl();
  HWND view = g.view;
  if (!edit || !view) return;
  RECT rc;
  GetWindowRect(edit, &rc);
  MapWindowPoints(0, view, (POINT*)&rc, 2);
  EdcClearScrollTarget();
  if (mode != -1) {
    // The line of the caret, from the start of the edit to the caret's column.
    const OedDisplay& d = OedDisplayState();
    DWORD sel = (DWORD)CallEdit(edit, EM_GETSEL, 0, 0);
    int at = mode == 0 ? HIWORD(sel) : LOWORD(sel);
    int line = (int)CallEdit(edit, EM_LINEFROMCHAR, at, 0);
    int column = at - (int)CallEdit(edit, EM_LINEINDEX, line, 0);
    if (line < 0) line = 0;
    if (column < 0) column = 0;
    int top = rc.top + line * d.lineHeight;
    RECT r = {rc.left, top, rc.left + (column + 1) * d.charWidth, top + d.lineHeight};
    if (r.right > rc.right) r.right = rc.right;
    EdcUnionScrollTarget(view, &r);
  } else {
    EdcUnionScrollTarget(view, &rc);
  }
}

// ---- the edit control's subclass --------------------------------------------------------------

LRESULT OedReadOnlyEditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_CHAR) return 0;
  // An edit control acts on Insert and Delete at the key press, for paste, cut and delete, so
  // swallowing WM_CHAR alone would not protect the text.
  if (msg == WM_KEYDOWN && (wParam == VK_INSERT || wParam == VK_DELETE)) return 0;
  return CallEdit(hwnd, msg, wParam, lParam);
}

LRESULT OEDEDITWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!g.mayChange) {
    switch (msg) {
      case WM_CHAR: case WM_CUT: case WM_PASTE: case WM_CLEAR: case WM_UNDO: case EM_GETMODIFY:
      case EM_REPLACESEL: case EM_CANUNDO: case WM_COPY:
        return 0;
      case WM_KEYDOWN:
        if (wParam == VK_INSERT || wParam == VK_DELETE) return 0;
        break;
    }
  }
  BOOL ctrl = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0;
  switch (msg) {
    case WM_NCDESTROY: {
      WNDPROC proc = g.editProc;
      // The control is forgotten as its window goes, so the accessors stop reporting an edit
      // however the window came to be destroyed.
      if (OedEditControl() == hwnd) OedSetEditControl(0);
      return proc ? CallWindowProc(proc, hwnd, msg, wParam, lParam) : 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case kOedEditCommit:
      // The commit can destroy this very window, so its result is returned at once and hwnd is not
      // touched again.
      return OedCommitEdit(TRUE, (BOOL)wParam);
    case kOedEditCommitKeep:
      return OedCommitEdit(FALSE, FALSE);
    case kOedEditShowCaret:
      OedEditCaretRect(1);
      EdcSetScrollBothAxes(TRUE);
      OedScrollCaretIntoView();
      EdcSetScrollBothAxes(FALSE);
      return 0;
    case WM_COMMAND:
      return SendMessage(GetParent(hwnd), msg, wParam, lParam);
    case WM_LBUTTONDBLCLK:
      SelectWord(hwnd, shift);
      return 0;
    case WM_CHAR:
      // Ctrl+Enter arrives as a line feed. As a carriage return it makes the control break the
      // line; attribute edits get the character unchanged.
      if (wParam == '\n' && !OedEditingAttribute()) wParam = '\r';
      break;
    case WM_KEYDOWN: {
      BOOL choice = StateWord(esKind) == kKindChoice;
      switch (wParam) {
        case VK_CLEAR:
          OedEditCaretRect(-1);
          EdcSetScrollBothAxes(TRUE);
          OedScrollCaretIntoView();
          EdcSetScrollBothAxes(FALSE);
          break;
        case VK_PRIOR:
        case VK_NEXT:
          if (g.view) OedScrollViewByKey(g.view, wParam == VK_NEXT);
          return 0;
        case VK_UP:
        case VK_DOWN:
          if (choice) {
            OedEditStepChoice(wParam == VK_UP ? -1 : 1);
            return 0;
          }
          // The arrows leave the edit only from its first line upward or its last line downward;
          // in between they move the caret inside the text. With shift they extend the selection
          // and never leave.
          if (!shift && !OedEditingAttribute()) {
            int line = (int)CallEdit(hwnd, EM_LINEFROMCHAR, (WPARAM)-1, 0);
            int lines = (int)CallEdit(hwnd, EM_GETLINECOUNT, 0, 0);
            if (wParam == VK_UP && line == 0) {
              MoveToNeighbour(hwnd, FALSE);
              return 0;
            }
            if (wParam == VK_DOWN && line >= lines - 1) {
              MoveToNeighbour(hwnd, TRUE);
              return 0;
            }
          }
          break;
        case VK_RETURN:
          if (ctrl) break;
          // Posted rather than sent, so the command is not run here ahead of the commit on the
          // next line.
          if (g.insertMode) PostMessage(OedFrameWindow(), WM_COMMAND, 509, MAKELONG(0, 1));
          EdcCommitPendingEdit(TRUE);
          return 0;
        case VK_ESCAPE:
          // Esc takes the same path as Enter without the insert-mode command: it does not discard
          // the typed text.
          EdcCommitPendingEdit(TRUE);
          return 0;
      }
      break;
    }
  }
  LRESULT r = CallEdit(hwnd, msg, wParam, lParam);
  // The message may have ended the edit, so the caret is followed only if this window is still the
  // current edit control.
  if (OedEditControl() == hwnd &&
      (msg == WM_CHAR || msg == WM_KEYDOWN || (msg == WM_MOUSEMOVE && (wParam & MK_LBUTTON)))) {
    OedEditCaretRect(0);
    OedScrollCaretIntoView();
  }
  return r;
}

// ---- the commit -------------------------------------------------------------------------------

BOOL OedCommitEdit(BOOL end, BOOL reselect) {
  HWND edit = OedEditControl();
  HITEM item = OedEditedItem();
  if (!edit || !item) return TRUE;
  BOOL hadFocus = GetFocus() == edit;
  HWND view = g.view;
  WORD editType = OedEditType();
  WORD oldType = OutlItemType(item);
  BOOL apply = FALSE, typeChanged = FALSE, classChanged = FALSE;
  BOOL modified = (BOOL)CallEdit(edit, EM_GETMODIFY, 0, 0);
  // An empty control is processed even when its modify flag is clear.
  if (g.mayChange && (modified || GetWindowTextLength(edit) == 0)) {
    BOOL blank = OedEditTextIsBlank();
    // Makes the control include its soft line breaks in the text it returns, so that the parser
    // sees the lines as displayed. It must be switched off again on the paths that leave the edit
    // open.
    CallEdit(edit, EM_FMTLINES, 1, 0);
    int lines = (int)CallEdit(edit, EM_GETLINECOUNT, 0, 0);
    if (lines < 1) lines = 1;
    // Dropping is the starting assumption, so a blank insert line or a buffer that cannot grow
    // ends in the branch that restores the row count.
    int outcome = OED_PARSE_DROP;
    if (blank && g.insertMode) {
      reselect = TRUE;
    } else {
      DWORD have = 0;
      int len = GetWindowTextLength(edit);
      char* buf = OedGrowTextBuffer(len + 1, &have);
      if (!buf || have < (DWORD)len + 1) {
        OedEditMessageBox(item, 0, 2101, MB_OK | MB_ICONEXCLAMATION);
      } else {
        GetWindowText(edit, buf, (int)have);
        // A soft line break (CR CR LF) becomes CR LF.
        char* w = buf;
        // The copy works in place because w never passes r: "ab\r\r\ncd" loses the first of the
        // two returns and becomes "ab\r\ncd".
        for (const char* r = buf; *r; r++)
          if (!(r[0] == '\r' && r[1] == '\r')) *w++ = *r;
        *w = 0;
        WobFlushMessages(edit, 0, 0xFFFF);
        if (oldType == ITYP_Remark && !g.labelInText) {
          char* s = buf;
          while (*s == ' ' || *s == '\t') s++;
          memmove(buf, s, strlen(s) + 1);
        }
        HITEM parsed = item;
        WORD type = editType;
        outcome = OedParseItemText(&parsed, &type, buf, lines, &typeChanged, &classChanged, TRUE, TRUE);
        // The parser wants the user to go on editing, so the function leaves before anything is
        // closed or applied.
        if (outcome == OED_PARSE_KEEP) {
          CallEdit(edit, EM_FMTLINES, 0, 0);
          return FALSE;
        }
        // The parser may hand back another item than the one it was given; the state and all later
        // steps must follow it.
        if (parsed != item) {
          item = parsed;
          SetEditedItem(item);
        }
        SetStateWord(esType, type);
        editType = type;
      }
    }
    if (outcome == OED_PARSE_OK) {
      apply = TRUE;
    } else {
      if (g.insertMode) reselect = TRUE;
      if (OutlGetOwnRows(item) != g.startRows) {
        OedBeginRowUpdate();
        OutlSetOwnRows(item, g.startRows);
        OedEndRowUpdate(1);
        OedInvalidateViewsFromRow(StateWord(esStartRow));
      }
    }
  }
  if (OedEditControl() == edit) {
    // Focus goes to the view before the control is destroyed, so that it does not fall to some
    // other window.
    if (hadFocus && end && view) SetFocus(view);
    UpdateWindow(edit);
  }
  if (end) {
    BOOL labelInText = g.labelInText;
    g.destroying = TRUE;
    // An attribute's edit goes with its popup.
    HWND holder = GetParent(edit);
    // An item's edit is a direct child of the view, an attribute's is a child of the popup. A
    // parent other than the view is therefore the popup, and destroying it takes the edit along.
    DestroyWindow(holder && holder != view ? holder : edit);
    g.destroying = FALSE;
    OedInvalidateViewsFromRow(OutlGetVisibleRow(item));
    (void)labelInText;
    SetEditedItem(0);
    SetStateWord(esType, 0);
    SetStateWord(esStartRow, 0);
    if (editType != OutlItemType(item) && !typeChanged) OedRepaintItemNow(item);
    if (reselect && OutlIsSelected(item)) OedScrollCaretIntoView();
  } else {
    CallEdit(edit, EM_SETMODIFY, FALSE, 0);
    CallEdit(edit, EM_FMTLINES, 0, 0);
  }
  BOOL gone = !IsWindow(edit);
  // A type that still differs from the item's, with no type change reported by the parser, marks
  // an attribute edit; anything else is applied to the item itself.
  if (editType != OutlItemType(item) && !typeChanged) {
    if (apply) OedNoteAttributeEdit(item, editType);
  } else if (!OedApplyItemEdit(item, oldType, apply, typeChanged, classChanged)) {
    // When applying fails, the result says only whether the control is gone, so a commit that was
    // to keep the edit open reports FALSE.
    return gone;
  }
  if (gone) {
    if (hadFocus && view && IsWindow(view)) SetFocus(view);
    g.view = 0;
  }
  return !end || gone;
}
