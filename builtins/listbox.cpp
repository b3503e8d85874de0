// The list-box, MDI and bar built-ins (see listbox.h). A window that is no list, no MDI window or
// has no bar answers -1 for Number results and FALSE for Boolean ones, without a message.
#include "builtins/listbox.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "builtins/args.h"
#include "builtins/lists.h"
#include "platform/vantor/number.h"
#include "platform/win/controls/controls.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/user/user.h"
#include "runtime/array.h"
#include "runtime/winctl.h"
#include "shell/geometry.h"

namespace {

// Stays null until KorSetListHooks runs, so each use tests the pointer and the member. Without the
// hooks a combo box has no list part, MDI built-ins answer FALSE, tab stops assume an 8 by 16
// character and a frame is not laid out again. The pointer is kept, not a copy, so the structure
// must outlive its use here.
const KorListHooks* g_hooks = nullptr;

enum : DWORD { kMultipleSelection = 0x0008 };
enum : int { kPathRoom = 260, kTemporaryTextLength = 199 };

WORD Kind(HWND h) {
  WORD type = RunObjType(h);
  return type == RUN_OBJ_LISTBOX || type == RUN_OBJ_COMBOBOX ? type : 0;
}
// IsCombo and IsMulti do not test the handle themselves; their callers go through this test or
// RunIsWindow first.
bool IsList(HWND h) { return RunIsWindow(h) && Kind(h) != 0; }
bool IsCombo(HWND h) { return Kind(h) == RUN_OBJ_COMBOBOX; }
bool IsMulti(HWND h) { return Kind(h) == RUN_OBJ_LISTBOX && (GetWindowLong(h, GWL_STYLE) & kMultipleSelection); }
LONG Long(const BYTE* v) { return KorLongOf(v); }
BYTE* Result(BYTE* r, LONG n) { return KorNumberResult(r, n); }

// A list message in the form the window takes; its answer.
int Send(HWND h, UINT msg, WPARAM w, LPARAM l) { return (int)SendMessage(h, KorListMessage(h, msg), w, l); }
// The list part a combo box acts through; a list box itself.
HWND ListPart(HWND h) {
  // Callers must expect 0 here, which is the answer for a combo box when no hook can name its
  // list.
  if (!IsCombo(h)) return h;
  return g_hooks && g_hooks->comboList ? g_hooks->comboList(h) : 0;
}

// The text of a Receive String variable, the variable left as it is.
std::string TextOf(const HSTRING* var) {
  HSTRING h = KorVar(var);
  LONG size = 0;
  const char* p = h ? HSLock(h, &size) : nullptr;
  // The locked size counts the closing NUL, hence the minus one; the text also ends at an earlier
  // NUL, and a size of 0 gives an empty text.
  std::string text = p ? std::string(p, strnlen(p, size > 0 ? (size_t)size - 1 : 0)) : "";
  if (p) HSUnlock(h);
  return text;
}

// ---- lists -------------------------------------------------------------------------------------

BYTE* KorListAddBuiltin(HWND h, HSTRING text, BYTE* r) { return Result(r, KorListAdd(h, KorTakeText(text).c_str())); }
BYTE* KorListInsert(HWND h, const BYTE* index, HSTRING text, BYTE* r) {
  // The text is taken before the window is tested, so a refused call treats its string argument
  // just as a successful one does.
  std::string s = KorTakeText(text);
  if (!IsList(h)) return Result(r, -1);
  return Result(r, Send(h, LB_INSERTSTRING, (WPARAM)Long(index), (LPARAM)s.c_str()));
}
BYTE* KorListDelete(HWND h, const BYTE* index, BYTE* r) {
  if (!IsList(h)) return Result(r, -1);
  return Result(r, Send(h, LB_DELETESTRING, (WPARAM)Long(index), 0));
}
BYTE* KorListQueryCount(HWND h, BYTE* r) { return Result(r, IsList(h) ? Send(h, LB_GETCOUNT, 0, 0) : -1); }
BYTE* KorListQuerySelection(HWND h, BYTE* r) {
  // LB_GETCURSEL names a selection only in a single-selection list, so a multiple-selection one is
  // refused. The -1 can also mean that nothing is selected.
  if (!IsList(h) || IsMulti(h)) return Result(r, -1);
  return Result(r, Send(h, LB_GETCURSEL, 0, 0));
}
BOOL KorListQueryState(HWND h, const BYTE* index) {
  if (!IsList(h)) return FALSE;
  HWND list = ListPart(h);
  // LB_GETSEL has no combo box counterpart, so it goes straight to the list part. Comparing with 0
  // also turns the error answer -1 into FALSE.
  return list && SendMessage(list, LB_GETSEL, (WPARAM)Long(index), 0) > 0;
}
BYTE* KorListQueryTextLength(HWND h, const BYTE* index, BYTE* r) {
  if (!IsList(h)) return Result(r, -1);
  return Result(r, Send(h, LB_GETTEXTLEN, (WPARAM)Long(index), 0));
}
// The item's text: -1 when the index has no item.
int ItemText(HWND h, LONG index, std::string* text) {
  if (!IsList(h)) return -1;
  int length = Send(h, LB_GETTEXTLEN, (WPARAM)index, 0);
  if (length < 0) return -1;
  // One byte more than the reported length, for the NUL that LB_GETTEXT writes: "abc" reports 3,
  // gets 4 bytes and is cut back to 3 below.
  text->assign((size_t)length + 1, '\0');
  int got = Send(h, LB_GETTEXT, (WPARAM)index, (LPARAM)text->data());
  if (got < 0) return -1;
  text->resize(strnlen(text->c_str(), (size_t)std::min(got, length)));
  return (int)text->size();
}
BYTE* KorListQueryText(HWND h, const BYTE* index, HSTRING* out, BYTE* r) {
  std::string text;
  int length = ItemText(h, Long(index), &text);
  // With no item the caller's variable keeps its former value.
  if (length >= 0) KorStoreString(out, text);
  return Result(r, length);
}
HSTRING KorListQueryTextX(HWND h, const BYTE* index) {
  std::string text;
  ItemText(h, Long(index), &text);
  return KorNewString(text);
}
BYTE* KorListSelectString(HWND h, const BYTE* start, HSTRING prefix, BYTE* r) {
  std::string s = KorTakeText(prefix);
  LONG from = Long(start);
  // A start of -1 is let through because it makes LB_SELECTSTRING search from the first item; any
  // other start searches from the item after it and wraps round.
  if (!IsList(h) || IsMulti(h) || from < -1) return Result(r, -1);
  return Result(r, Send(h, LB_SELECTSTRING, (WPARAM)from, (LPARAM)s.c_str()));
}
BOOL KorListSetSelect(HWND h, const BYTE* index) {
  if (!IsList(h)) return FALSE;
  LONG i = Long(index);
  if (!IsMulti(h)) return Send(h, LB_SETCURSEL, (WPARAM)i, 0) != -1;
  // An item number of -1 addresses all items, so this clears the whole selection before the next
  // message selects the one item. In the other order nothing would stay selected.
  SendMessage(h, LB_SETSEL, 0, (LPARAM)-1);
  SendMessage(h, LB_SETSEL, 1, (LPARAM)i);
  return TRUE;
}
BOOL KorListSetMultiSelect(HWND h, const BYTE* index, BOOL select) {
  // A combo box is never multiple-selection, so it is refused here too.
  if (!RunIsWindow(h) || !IsMulti(h)) return FALSE;
  return SendMessage(h, LB_SETSEL, select ? 1 : 0, (LPARAM)Long(index)) != -1;
}
BOOL KorListGetMultiSelect(HWND h, HARRAY array) {
  BYTE kind = 0;
  if (!IsList(h) || !ArrGetInfo(array, &kind, nullptr, nullptr, nullptr) || kind != ARRK_NUMBER) return FALSE;
  // A single-selection list box answers -1 here, so it leaves with FALSE like a list with nothing
  // selected, and the array is not touched.
  int count = (int)SendMessage(h, LB_GETSELCOUNT, 0, 0);
  if (count <= 0) return FALSE;
  std::vector<int> items((size_t)count);
  count = (int)SendMessage(h, LB_GETSELITEMS, (WPARAM)count, (LPARAM)items.data());
  // The array's former bounds are replaced: with items 2 and 5 selected it runs from 0 to 1 and
  // holds 2 and 5. The second count is used, as it tells how many entries were really filled.
  if (count <= 0 || !ArrSetBounds(array, 0, count - 1)) return FALSE;
  for (int i = 0; i < count; i++) {
    BYTE n[NUM_SIZE];
    NumFromLong(n, items[(size_t)i]);
    if (!ArrSetElement(NUM_SIZE, n, i, array)) return FALSE;
  }
  return TRUE;
}
BYTE* KorListQueryMultiCount(HWND h, BYTE* r) {
  if (!IsList(h)) return Result(r, -1);
  int count = (int)SendMessage(h, LB_GETSELCOUNT, 0, 0);
  // A list without multiple selection reports -1, which becomes 0 so that -1 keeps meaning that
  // the window is no list.
  return Result(r, count < 0 ? 0 : count);
}
BOOL KorListRedraw(HWND h, BOOL redraw) {
  if (!IsList(h)) return FALSE;
  HWND list = ListPart(h);
  if (!list) return FALSE;
  SendMessage(list, WM_SETREDRAW, redraw ? 1 : 0, 0);
  if (redraw) {
    // Changes made while drawing was off were not painted, so the whole list is invalidated and
    // then painted at once.
    InvalidateRect(list, nullptr, TRUE);
    UpdateWindow(list);
  }
  return TRUE;
}

// Tab stops in inches become dialog units of the list's form font: zeros and repeats dropped,
// the rest ascending.
BOOL KorListSetTabs(HWND h, HARRAY array) {
  BYTE kind = 0;
  LONG lower = 0, upper = 0;
  if (!IsList(h) || !ArrGetInfo(array, &kind, nullptr, &lower, &upper) || kind != ARRK_NUMBER) return FALSE;
  HWND list = ListPart(h);
  if (!list) return FALSE;
  SIZE cs = g_hooks && g_hooks->charSize ? g_hooks->charSize(h) : SIZE{8, 16};
  // At least 1, because it is the divisor below.
  int base = std::max<int>(1, LOWORD(GetDialogBaseUnits()));
  std::vector<int> stops;
  for (LONG i = lower; i <= upper; i++) {
    BYTE n[NUM_SIZE + 2];
    WORD length = sizeof n;
    if (!ArrGetElement(&length, n, i, array)) break;
    // Null elements are skipped, while an element that cannot be read ends the loop; the stops
    // gathered up to there still apply.
    if (length < NUM_SIZE || NumIsNull(n)) continue;
    BYTE thousandths[NUM_SIZE], k[NUM_SIZE];
    // Scaling before rounding keeps the fraction of an inch: 1.5 becomes 1500, where rounding
    // first would lose the half.
    NumFromLong(k, 1000);
    if (!NumMul(thousandths, n, k)) continue;
    BYTE whole[NUM_SIZE];
    NumRound(whole, thousandths, 0);
    int pixels = WobUnitsToPixels(NumToLong(whole), cs, FALSE);
    // A horizontal dialog unit is a quarter of the base width, and half the base is added to round
    // to the nearest: 10 pixels at a base of 7 give (40 + 3) / 7 = 6, where plain division gives
    // 5.
    int units = (pixels * 4 + base / 2) / base;
    if (units > 0 && std::find(stops.begin(), stops.end(), units) == stops.end()) stops.push_back(units);
  }
  // LB_SETTABSTOPS needs its stops in ascending order, whatever order the array has.
  std::sort(stops.begin(), stops.end());
  // A count of 0 restores the default stops, so an array without a usable stop resets the list.
  SendMessage(list, LB_SETTABSTOPS, 0, 0);
  if (!stops.empty()) SendMessage(list, LB_SETTABSTOPS, (WPARAM)stops.size(), (LPARAM)stops.data());
  return TRUE;
}

// The first control id no child of the parent uses: 1 when that is free, else from 2 upward.
int FreeId(HWND parent) {
  // Starts at 1 because an id of 0 tells the directory functions that there is no such control; 0
  // is therefore also the answer when none is free.
  for (int id = 1; id < 0x7F00; id++)
    if (!GetDlgItem(parent, id)) return id;
  return 0;
}

BOOL KorListFiles(HWND list, HWND pathText, HSTRING* spec, const BYTE* fileType) {
  // Either window may be left out, but not both; without a list only the path is found and shown.
  if ((list && !IsList(list)) || (!list && !RunIsWindow(pathText))) return FALSE;
  if (pathText && !RunIsWindow(pathText)) return FALSE;
  std::string pattern = TextOf(spec);
  // The directory functions write the specification back into this buffer, so it has room for a
  // path even when the pattern is short.
  std::vector<char> buffer(std::max<size_t>(pattern.size() + 1, kPathRoom), '\0');
  memcpy(buffer.data(), pattern.c_str(), pattern.size());
  HWND parent = GetParent(list ? list : pathText);
  if (!parent) return FALSE;
  int tempId = 0;
  HWND temporary = 0;
  // DlgDirList finds the control for the path by its id within the parent. A temporary static with
  // an unused id takes that part, so pathText may have any id or another parent. It lacks
  // WS_VISIBLE and is not shown.
  if (pathText) {
    tempId = FreeId(parent);
    RECT rc;
    GetWindowRect(pathText, &rc);
    POINT p = {rc.left, rc.top};
    ScreenToClient(parent, &p);
    temporary = CreateWindow("Static", std::string(kTemporaryTextLength, ' ').c_str(), WS_CHILD, p.x, p.y,
                             rc.right - rc.left, rc.bottom - rc.top, parent, (HMENU)(uintptr_t)tempId,
                             KrnProgramInstance(), nullptr);
    if (!temporary) return FALSE;
  }
  UINT type = (UINT)Long(fileType);
  BOOL filled = list && IsCombo(list) ? DlgDirListComboBox(parent, buffer.data(), GetDlgCtrlID(list), tempId, type)
                                      : DlgDirList(parent, buffer.data(), list ? GetDlgCtrlID(list) : 0, tempId, type);
  if (temporary) {
    // The path is passed on only after success, so a failed call leaves pathText as it was; the
    // temporary control goes either way.
    if (filled) {
      char path[kPathRoom] = "";
      GetWindowText(temporary, path, sizeof path);
      SetWindowText(pathText, path);
    }
    DestroyWindow(temporary);
  }
  // Written back after a failure too, with whatever the call left in the buffer.
  KorStoreString(spec, std::string(buffer.data(), strnlen(buffer.data(), buffer.size())));
  return filled;
}

BOOL KorListQueryFile(HWND h, HSTRING* out) {
  if (!IsList(h)) return FALSE;
  HWND parent = GetParent(h);
  int id = GetDlgCtrlID(h);
  char text[kPathRoom] = "";
  BOOL result;
  if (IsCombo(h)) {
    // A dropped-down list lives elsewhere: it is closed and taken back for the call.
    HWND list = ListPart(h), former = list ? GetParent(list) : 0;
    // When the combo box is already the parent, nothing is moved and nothing has to be put back.
    bool moved = list && former != h;
    if (moved) {
      if (IsWindowVisible(list)) SendMessage(h, CB_SHOWDROPDOWN, FALSE, 0);
      SetParent(list, h);
    }
    result = DlgDirSelectComboBoxEx(parent, text, sizeof text, id);
    // The list is tested again because the messages sent during the call could have destroyed it.
    if (moved && IsWindow(list)) SetParent(list, former);
  } else {
    result = DlgDirSelectEx(parent, text, sizeof text, id);
  }
  // The variable changes only when a name was found. The result tells a directory from a file, so
  // FALSE with a stored name is the normal answer for a file.
  if (text[0]) KorStoreString(out, text);
  return result;
}

// ---- MDI ---------------------------------------------------------------------------------------

HWND MdiClient(HWND h) {
  if (!RunIsWindow(h) || RunObjType(h) != RUN_OBJ_MDI || !g_hooks || !g_hooks->mdiClient) return 0;
  return g_hooks->mdiClient(h);
}
BOOL ToClient(HWND h, UINT msg, WPARAM w) {
  HWND client = MdiClient(h);
  if (!client) return FALSE;
  // The client window, not the frame, carries out the arranging messages. TRUE means only that the
  // message was sent.
  SendMessage(client, msg, w, 0);
  return TRUE;
}
BOOL KorMDIArrangeIcons(HWND h) { return ToClient(h, WM_MDIICONARRANGE, 0); }
BOOL KorMDITile(HWND h, BOOL vertical) { return ToClient(h, WM_MDITILE, vertical ? MDITILE_VERTICAL : MDITILE_HORIZONTAL); }
BOOL KorMDICascade(HWND h) { return ToClient(h, WM_MDICASCADE, 0); }

// ---- status bar and tool bar -------------------------------------------------------------------

HWND StatusBarOf(HWND h) {
  // MDI children are passed over, so a window inside one reaches the status bar of the frame
  // around it.
  HWND frame = RunIsWindow(h) ? RunFindBarFrame(h, TRUE) : 0;
  return frame ? GetDlgItem(frame, RUN_ID_STATUSBAR) : 0;
}
BOOL KorStatusSetText(HWND h, HSTRING text) {
  std::string s = KorTakeText(text);
  HWND bar = StatusBarOf(h);
  if (!bar) return FALSE;
  SetWindowText(bar, s.c_str());
  return TRUE;
}
BYTE* KorStatusGetText(HWND h, HSTRING* out, const BYTE* max, BYTE* r) {
  LONG n = Long(max);
  HWND bar = n > 0 ? StatusBarOf(h) : 0;
  if (!bar) return Result(r, 0);
  // The maximum does not count the NUL: a maximum of 5 gives 6 bytes and at most 5 characters. The
  // cap keeps the size within what GetWindowText takes.
  std::string text((size_t)std::min<LONG>(n, 0x7FFF) + 1, '\0');
  int length = GetWindowText(bar, text.data(), (int)text.size());
  text.resize((size_t)std::max(length, 0));
  KorStoreString(out, text);
  return Result(r, (LONG)text.size());
}
BOOL SetBarVisible(HWND h, WORD id, BOOL visible) {
  HWND frame = RunIsWindow(h) ? RunFindBarFrame(h, FALSE) : 0;
  HWND bar = frame ? GetDlgItem(frame, id) : 0;
  if (!bar) return FALSE;
  // The bar is a child of the frame, so h must be the frame itself or a direct child of it; a
  // window nested deeper is refused.
  if (h != frame && GetParent(bar) != GetParent(h)) return FALSE;
  // The bar's own style bit is read, since IsWindowVisible would also be false whenever a parent
  // is hidden.
  bool shown = (GetWindowLong(bar, GWL_STYLE) & WS_VISIBLE) != 0;
  // Asking for the present state still gives TRUE, but spares the frame a new layout.
  if (shown != (visible != FALSE)) {
    ShowWindow(bar, visible ? SW_SHOWNA : SW_HIDE);
    if (g_hooks && g_hooks->layoutFrame) g_hooks->layoutFrame(frame);
  }
  return TRUE;
}
BOOL KorStatusSetVisible(HWND h, BOOL visible) { return SetBarVisible(h, RUN_ID_STATUSBAR, visible); }
BOOL KorTBarSetVisible(HWND h, BOOL visible) { return SetBarVisible(h, RUN_ID_TOOLBAR, visible); }

}  // namespace

void KorSetListHooks(const KorListHooks* hooks) { g_hooks = hooks; }

HWND RunFindBarFrame(HWND hwnd, BOOL skipMdiChildren) {
  // Up through the parents only: a top-level window's owner is no frame of it.
  for (HWND w = hwnd; w && IsWindow(w); w = (GetWindowLong(w, GWL_STYLE) & WS_CHILD) ? GetParent(w) : 0) {
    // The search starts with the window itself, so a frame finds itself. A skipped MDI child does
    // not end it: the climb goes on to the frame outside.
    WORD type = RunObjType(w);
    if (type != RUN_OBJ_MDI && type != RUN_OBJ_ACCFRAME) continue;
    if (skipMdiChildren && RunIsMdiChild(w)) continue;
    return w;
  }
  return 0;
}
BOOL RunInBarFrame(HWND hwnd) { return RunFindBarFrame(hwnd, TRUE) != 0; }

void KorFillListBuiltins(FARPROC* t) {
  // Built-in numbers count from 1 and the table from 0, so number 57 goes into t[56]. The table
  // must reach number 543, the highest one set here. Its FARPROC entries carry no parameter types,
  // so a changed signature above is not checked against the callers.
  t[57 - 1] = KrnProc(&KorListQueryFile);
  t[58 - 1] = KrnProc(&KorListAddBuiltin);
  t[60 - 1] = KrnProc(&KorListDelete);
  t[61 - 1] = KrnProc(&KorListInsert);
  t[62 - 1] = KrnProc(&KorListQueryCount);
  t[63 - 1] = KrnProc(&KorListQuerySelection);
  t[64 - 1] = KrnProc(&KorListQueryState);
  t[65 - 1] = KrnProc(&KorListQueryText);
  t[66 - 1] = KrnProc(&KorListQueryTextLength);
  t[67 - 1] = KrnProc(&KorListSelectString);
  t[68 - 1] = KrnProc(&KorListSetSelect);
  t[69 - 1] = KrnProc(&KorListSetMultiSelect);
  t[70 - 1] = KrnProc(&KorListFiles);
  t[255 - 1] = KrnProc(&KorListSetTabs);
  t[354 - 1] = KrnProc(&KorListGetMultiSelect);
  t[355 - 1] = KrnProc(&KorListQueryMultiCount);
  t[369 - 1] = KrnProc(&KorListRedraw);
  t[511 - 1] = KrnProc(&KorListQueryTextX);
  t[514 - 1] = KrnProc(&KorMDITile);
  t[515 - 1] = KrnProc(&KorMDIArrangeIcons);
  t[516 - 1] = KrnProc(&KorMDICascade);
  t[517 - 1] = KrnProc(&KorStatusSetText);
  t[541 - 1] = KrnProc(&KorStatusSetVisible);
  t[542 - 1] = KrnProc(&KorTBarSetVisible);
  t[543 - 1] = KrnProc(&KorStatusGetText);
}
