// Find and Change: one search state shared by the modeless Find and Change dialogs. A pass walks
// the subtree of the active view: each item's own value, for class-capable items their
// attributes in layout order, then the next displayed item, wrapping once at the end; a match
// is opened as an in-place edit with the found characters selected, so that Change works on
// the edit control. Change All replaces in the stored texts.
#include "editor/find.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "editor/edit.h"
#include "editor/oed.h"
#include "editor/options.h"
#include "editor/view.h"
#include "fed/wob.h"
#include "outline/attr.h"
#include "outline/classstore.h"
#include "outline/itype.h"
#include "outline/select.h"
#include "outline/tree.h"
#include "platform/win/controls/controls.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/kernel/resource.h"
#include "platform/win/user/user.h"
#include "shell/msgbox.h"

namespace {

// Both dialogs share the first three ids; Change To and the change buttons are touched only for
// the Change dialog. 802 is also the Repeat Last Find command in OedFindCommand, but that one is
// sent to the frame and this one to a dialog.
enum : int {
  kViewCombo = 803, kFindWhat = 101, kCaseSensitive = 802, kChangeTo = 901,
  kChange = 902, kChangeThenFind = 903, kChangeAll = 904,
};
constexpr UINT kHelpMessage = 0x83FF, kHelpContext = 8;   // F1 through the help filter

// Kept outside the dialogs, so the texts survive closing them and Repeat Last Find works with
// neither open. Each buffer holds 99 characters and the terminating zero, the same limit
// InitDialog sets on the edit controls.
struct Texts {
  char find[kEdcSearchTextMax + 1] = "";
  char change[kEdcSearchTextMax + 1] = "";
  BOOL caseSensitive = FALSE;
};
Texts g_texts;

// The start place and the current place of the running pass. A place is an item, a type and an
// offset into the text that PlaceText builds, which for a class item begins with the label. After
// a hit pos is the start of the match until ShowMatch or EdcChangeAll moves it on.
struct Pass {
  HITEM startItem = 0;   // 0: no pass running
  WORD startType = 0;
  int startPos = 0;
  HITEM item = 0;
  WORD type = 0;
  int pos = 0;
  BOOL wrapped = FALSE;
  BOOL found = FALSE;
  // Together with an open edit control and design mode this enables Change and Change-then-Find;
  // see SetButtons.
  BOOL matchSelected = FALSE;
  BOOL continueFromCaret = FALSE;
  BOOL lastSearchHit = FALSE;   // the last search selected or changed a match
  int matchLength = 0;
};
Pass g_pass;
HWND g_findDlg, g_changeDlg;
// Set while EdcFillViewList rebuilds a list, so that ViewComboMessage does not take a selection
// change made by the program for the user's choice.
BOOL g_filling;

int FindLength() { return lstrlen(g_texts.find); }

// The item's own value is written as ITYP_OWN_VALUE throughout the search.
BOOL IsOwn(WORD type) { return type == ITYP_OWN_VALUE; }

// Order of a place within one item: the own value first, then the attributes in layout order.
int PlaceOrder(HITEM item, WORD type) {
  // With the layout {A, B} the own value is 0, A is 1 and B is 2. A type that is not in the layout
  // sorts behind all of them, so a wrapped pass that meets it in the start item stops unless the
  // pass began there.
  if (IsOwn(type)) return 0;
  std::vector<WORD> types = AttrLayoutTypeList(OutlItemType(item));
  for (size_t i = 0; i < types.size(); i++)
    if (types[i] == type) return (int)i + 1;
  return INT_MAX;
}

// TRUE when the place is open in the in-place edit: the item's own line, or the attribute in
// the attribute popup.
BOOL Edits(HITEM item, WORD type) {
  if (!OedEditControl() || item != OedEditedItem()) return FALSE;
  return IsOwn(type) ? !OedEditingAttribute() : OedEditingAttribute() && OedEditType() == type;
}

// The text searched at a place and the offset of the stored value's first character in it.
std::string PlaceText(HITEM item, WORD type, int* valueAt) {
  *valueAt = 0;
  // An open edit is searched in its control, so text typed but not yet committed counts. The label
  // is cut off here and *valueAt stays 0: offsets then run from the first character after the
  // label.
  if (Edits(item, type)) {
    int n = GetWindowTextLength(OedEditControl());
    std::string s((size_t)n + 1, '\0');
    GetWindowText(OedEditControl(), &s[0], n + 1);
    s.resize((size_t)lstrlen(s.c_str()));
    int skip = OedEditLabelLength();
    return s.substr(std::min<size_t>((size_t)skip, s.size()));
  }
  WORD len = 0;
  const char* t = AttrGetDisplayText(item, MAKELONG(0, IsOwn(type) ? (WORD)ATTR_OWN : type), &len, nullptr);
  std::string value(t ? t : "", t ? len : 0);
  // A class item is searched as it is displayed, label, blank, value. With the label "Form" the
  // value starts at offset 5, and a match may lie in the label or run across the blank.
  if (IsOwn(type) && OutlIsClassItem(item)) {
    WORD llen = 0;
    const char* l = OutlGetItemLabel(item, &llen, nullptr, nullptr);
    std::string label(l ? l : "", l ? llen : 0);
    *valueAt = (int)label.size() + 1;
    return label + " " + value;
  }
  return value;
}

void SetButtons() {
  if (!g_changeDlg) return;
  BOOL can = g_pass.matchSelected && OedEditControl() && !WobIsUserMode();
  EnableWindow(GetDlgItem(g_changeDlg, kChange), can);
  EnableWindow(GetDlgItem(g_changeDlg, kChangeThenFind), can);
  // Enter presses Change, then Find once a match is selected; before that it finds.
  SendMessage(g_changeDlg, DM_SETDEFID, (WPARAM)(can ? (int)kChangeThenFind : (int)IDOK), 0);
}

// The current place starts out equal to the start place; SearchOn compares the two after wrapping
// to know when the round is complete. Clearing found makes ReportEnd speak for this pass only.
void StartPass(BOOL fromTop) {
  WORD type = ITYP_OWN_VALUE;
  int offset = 0;
  HITEM item = OedSearchStart(fromTop, &type, &offset);
  g_pass.startItem = g_pass.item = item;
  g_pass.startType = g_pass.type = type;
  g_pass.startPos = g_pass.pos = offset;
  g_pass.wrapped = g_pass.found = FALSE;
}

// The search from the current place; TRUE on a hit (the place and pos then name the match).
BOOL SearchOn(BOOL changeAll) {
  HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
  // A pass goes on only when the last search ended in a hit that was shown or changed. New search
  // text, a changed case option or a reset clears that state, and the search then starts again
  // from the caret or the selection.
  if (changeAll || !g_pass.startItem || !g_pass.lastSearchHit) StartPass(changeAll);
  // Callers set this again once they have moved pos past the match. If ShowMatch cannot open the
  // match it stays FALSE, and the next search begins a new pass.
  g_pass.lastSearchHit = FALSE;
  int n = FindLength();
  BOOL hit = FALSE;
  int wraps = 0;
  while (g_pass.item && n > 0) {
    int limit = INT_MAX;
    BOOL atStart = FALSE;
    // Back in the start item after wrapping, places before the start are searched whole, the start
    // place only for matches that begin before startPos, and later places not at all. With
    // startPos 10 a match at 9 still counts, one at 10 does not. Change All starts at offset 0 of
    // the root, so it never searches its own replacements in a second round.
    if (g_pass.wrapped && g_pass.item == g_pass.startItem) {
      int here = PlaceOrder(g_pass.item, g_pass.type), start = PlaceOrder(g_pass.startItem, g_pass.startType);
      if (here > start) break;
      if (here == start) {
        atStart = TRUE;
        limit = g_pass.startPos;
      }
    }
    int valueAt = 0;
    std::string text = PlaceText(g_pass.item, g_pass.type, &valueAt);
    int at = EdcMatchText(text.data(), (int)text.size(), g_pass.pos, g_texts.find, n, g_texts.caseSensitive);
    if (at >= 0 && at < limit) {
      g_pass.pos = at;
      g_pass.matchLength = n;
      g_pass.found = hit = TRUE;
      break;
    }
    if (atStart) break;
    WORD next = 0;
    BOOL wrapped = FALSE;
    g_pass.item = OedNextSearchPosition(g_pass.item, g_pass.type, &next, &wrapped);
    g_pass.type = next;
    g_pass.pos = 0;
    if (wrapped) {
      g_pass.wrapped = TRUE;
      // The start lies under the root; should it have left the display, one round is the end.
      if (++wraps > 1) break;
    }
  }
  SetCursor(old);
  return hit;
}

// Opens the match for editing with its characters selected: the item's line, or the attribute
// in the attribute popup; TRUE when shown.
BOOL ShowMatch() {
  HITEM item = g_pass.item;
  // The match may be in the edit that is already open; otherwise that edit must be committed
  // first, since opening another would take its place. A refused commit leaves the pass without a
  // shown hit.
  if (!Edits(item, g_pass.type) && !EdcCommitPendingEdit(FALSE)) return FALSE;
  if (!OutlIsItemVisible(item)) OedSelectAndShow(item, TRUE, 0, FALSE);
  int valueAt = 0;
  PlaceText(item, g_pass.type, &valueAt);
  // Turns the offset in the searched text into one in the value alone. With a five-character
  // prefix, a match at 7 gives 2, and one at 1 gives -4: it begins in the label, cannot be
  // selected in the edit, and falls to the last branch, which only selects the item and leaves
  // Change disabled.
  int start = g_pass.pos - valueAt;
  if (IsOwn(g_pass.type) && start >= 0) {
    OedSelectItemText(item, OutlItemType(item), start, g_pass.matchLength);
    g_pass.matchSelected = OedEditControl() && OedEditedItem() == item;
  } else if (!IsOwn(g_pass.type)) {
    int end = start + g_pass.matchLength;
    if (Edits(item, g_pass.type)) {
      SendMessage(OedEditControl(), EM_SETSEL, 0, MAKELONG(start, end));
      SendMessage(OedEditControl(), kOedEditShowCaret, 0, 0);
    } else if (HWND view = OedActiveView()) {
      OedEditAttributeRange(view, item, g_pass.type, start, end, TRUE);
    }
    g_pass.matchSelected = Edits(item, g_pass.type);
  } else {
    OedSelectAndShow(item, TRUE, 0, FALSE);
    g_pass.matchSelected = FALSE;
  }
  // The next search starts behind the whole match, so matches do not overlap: "aa" in "aaaa" is
  // found at 0 and 2.
  g_pass.pos += g_pass.matchLength;
  g_pass.lastSearchHit = TRUE;
  SetButtons();
  return TRUE;
}

// A message box disables only its owner. When that is a dialog, its own owner, the frame, is
// disabled here as well, and enabled again only if it was enabled before. The closing reset makes
// the next Find start a new pass.
void ReportEnd(HWND dlg) {
  HWND owner = dlg ? dlg : OedFrameWindow();
  HWND top = owner ? GetParent(owner) : 0;
  BOOL disable = top && IsWindowEnabled(top);
  if (disable) EnableWindow(top, FALSE);
  // found stays TRUE from the first hit of a pass on, so 2022 reports the end after at least one
  // match and 2023 a pass without any.
  MsgBoxId(owner, g_pass.found ? 2022 : 2023, MB_OK | MB_ICONINFORMATION);
  if (disable) EnableWindow(top, TRUE);
  EdcResetChangeState();
}

void FindNext(HWND dlg) {
  if (SearchOn(FALSE)) {
    // The dialog keeps the focus, so that Find Next can be pressed again.
    HWND focus = GetFocus();
    if (!ShowMatch()) return;
    if (dlg && focus && IsChild(dlg, focus)) SetFocus(focus);
  } else {
    ReportEnd(dlg);
  }
}

// Replaces the selected match in the edit control by Change To.
BOOL ChangeSelected(HWND dlg) {
  HWND edit = OedEditControl();
  HITEM item = OedEditedItem();
  if (!edit || !item || !g_pass.matchSelected) return FALSE;
  if (OutlIsIncludedItem(item)) {
    MsgBoxId(dlg, 2727, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  // The selection is read before the replacement moves it. If it began at 5 and Change To has 3
  // characters, the new text is selected as 5 to 8.
  DWORD sel = (DWORD)SendMessage(edit, EM_GETSEL, 0, 0);
  SendMessage(edit, EM_REPLACESEL, 0, (LPARAM)g_texts.change);
  int from = LOWORD(sel), to = from + lstrlen(g_texts.change);
  SendMessage(edit, EM_SETSEL, 0, MAKELONG(from, to));
  SendMessage(edit, EM_SETMODIFY, TRUE, 0);
  SendMessage(edit, kOedEditShowCaret, 0, 0);
  // Converts from the control's offsets to those of PlaceText, which leaves the label out: 8 with
  // a label of 5 becomes 3. The search resumes behind the new text, so changing "a" to "aa" does
  // not find its own result.
  g_pass.pos = to - OedEditLabelLength();
  // What is selected now is the replacement, so Change stays disabled until another match is
  // found.
  g_pass.matchSelected = FALSE;
  g_pass.continueFromCaret = TRUE;
  g_pass.lastSearchHit = TRUE;
  SetButtons();
  return TRUE;
}

// An empty text counts as one line, "a\nb" as two.
int Lines(const std::string& s) {
  int n = 1;
  for (char c : s) n += c == '\n';
  return n;
}

// Stores text (the searched form of the place) back into the outline.
BOOL StoreText(HITEM item, WORD type, const std::string& text, int valueAt) {
  if (IsOwn(type)) {
    // Cuts off the label that PlaceText put in front. valueAt must not exceed the length of text;
    // EdcChangeAll ensures this by skipping matches that begin before the value, so the first
    // valueAt characters are unchanged.
    std::string value = text.substr((size_t)valueAt);
    if (OutlIsChildAllowed(item)) {
      WORD llen = 0;
      const char* l = OutlGetItemLabel(item, &llen, nullptr, nullptr);
      value = std::string(l ? l : "", l ? llen : 0) + " " + value;
    }
    return OedSetItemText(item, OutlItemType(item), value.c_str(), Lines(value));
  }
  if (!AttrSetValueText(item, type, text.c_str(), Lines(text), TRUE)) return FALSE;
  OedNoteAttributeEdit(item, type);
  return TRUE;
}

// The caller must have stored dlg in its slot already, because SetButtons reaches the Change
// dialog through g_changeDlg. OedAddModeless is paired with OedRemoveModeless in the WM_DESTROY
// branch of CommonMessage.
void InitDialog(HWND dlg, BOOL change) {
  SendDlgItemMessage(dlg, kFindWhat, EM_LIMITTEXT, kEdcSearchTextMax, 0);
  SetDlgItemText(dlg, kFindWhat, g_texts.find);
  CheckDlgButton(dlg, kCaseSensitive, g_texts.caseSensitive);
  if (change) {
    SendDlgItemMessage(dlg, kChangeTo, EM_LIMITTEXT, kEdcSearchTextMax, 0);
    SetDlgItemText(dlg, kChangeTo, g_texts.change);
  }
  EdcFillViewList(GetDlgItem(dlg, kViewCombo), 0);
  static const int findIds[] = {IDOK, -1}, changeIds[] = {IDOK, kChangeAll, -1};
  EdcEnableOnText(dlg, kFindWhat, change ? changeIds : findIds);
  g_pass.matchSelected = FALSE;
  g_pass.continueFromCaret = FALSE;
  SetButtons();
  OedAddModeless(dlg);
  // Typing replaces the text kept from the last search.
  SetFocus(GetDlgItem(dlg, kFindWhat));
  SendDlgItemMessage(dlg, kFindWhat, EM_SETSEL, 0, MAKELONG(0, 0x7FFF));
}

void ReadTexts(HWND dlg) {
  GetDlgItemText(dlg, kFindWhat, g_texts.find, sizeof g_texts.find);
  // The Find dialog has no Change To field, so a search from there leaves the kept replacement
  // text alone.
  if (dlg == g_changeDlg) GetDlgItemText(dlg, kChangeTo, g_texts.change, sizeof g_texts.change);
  g_texts.caseSensitive = IsDlgButtonChecked(dlg, kCaseSensitive) != 0;
}

// The messages both dialogs handle alike; TRUE when handled.
BOOL CommonMessage(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam, HWND* slot) {
  switch (msg) {
    case WM_COMMAND: {
      // In this message form wParam is the control id alone, and the notification code is the high
      // word of lParam.
      WORD code = HIWORD((DWORD)lParam);
      if (wParam == kFindWhat && code == EN_CHANGE) {
        static const int findIds[] = {IDOK, -1}, changeIds[] = {IDOK, kChangeAll, -1};
        EdcEnableOnText(dlg, kFindWhat, dlg == g_changeDlg ? changeIds : findIds);
        // The pass belonged to the old text. The new one is not copied here but by ReadTexts when
        // a button is pressed.
        g_pass.lastSearchHit = FALSE;
        g_pass.matchSelected = FALSE;
        SetButtons();
        return TRUE;
      }
      if (wParam == kCaseSensitive) {
        g_pass.lastSearchHit = FALSE;
        g_pass.matchSelected = FALSE;
        SetButtons();
        return FALSE;
      }
      if (wParam == IDCANCEL) {
        DestroyWindow(dlg);
        return TRUE;
      }
      if (wParam == IDOK) {
        // Find is disabled while Find What is empty, so an IDOK that arrives then is swallowed
        // before ReadTexts can replace the kept text by an empty one.
        if (!IsWindowEnabled(GetDlgItem(dlg, IDOK))) return TRUE;
        ReadTexts(dlg);
        FindNext(dlg);
        return TRUE;
      }
      return FALSE;
    }
    case kHelpMessage:
      if (lParam) ((BOOL(*)(UINT, DWORD))lParam)(HELP_CONTEXT, kHelpContext);
      return TRUE;
    case WM_CLOSE:
      DestroyWindow(dlg);
      return TRUE;
    case WM_DESTROY:
      // Runs however the dialog is destroyed. The cleared slot makes OpenDialog create a new
      // dialog next time instead of setting the focus to a dead handle.
      OedRemoveModeless(dlg);
      *slot = 0;
      return TRUE;
  }
  return FALSE;
}

// Search View: picking another view activates it.
BOOL ViewComboMessage(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg != WM_COMMAND || wParam != kViewCombo || HIWORD((DWORD)lParam) != CBN_SELCHANGE || g_filling)
    return FALSE;
  HWND combo = GetDlgItem(dlg, kViewCombo);
  LRESULT sel = SendMessage(combo, CB_GETCURSEL, 0, 0);
  HWND view = sel >= 0 ? (HWND)SendMessage(combo, CB_GETITEMDATA, (WPARAM)sel, 0) : 0;
  // The handle comes from the item data stored when the list was filled, and the view may have
  // been closed since, so it is checked before use.
  if (view && IsWindow(view) && OedMdiClient()) {
    SendMessage(OedMdiClient(), WM_MDIACTIVATE, (WPARAM)view, 0);
    EdcRefreshSearchViews();
  }
  return TRUE;
}

BOOL OpenDialog(HWND owner, int id, DLGPROC proc, HWND* slot) {
  // The slot is not set here: the dialog procedure fills it on WM_INITDIALOG, while CreateDialog
  // is still running.
  if (*slot) {
    SetFocus(*slot);
    return TRUE;
  }
  HWND dlg = CreateDialog(KrnProgramInstance(), MAKEINTRESOURCE(id), owner, proc);
  if (!dlg) {
    MsgBoxId(owner, 2109, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  ShowWindow(dlg, SW_SHOW);
  return TRUE;
}

}  // namespace

int EdcMatchText(const char* text, int len, int from, const char* find, int n, BOOL caseSensitive) {
  // An empty search text matches nowhere. A negative start counts as 0, and a start too near the
  // end skips the loop: with 5 characters and a find text of 2, offset 3 is the last one tried.
  if (n <= 0 || len < n) return -1;
  if (from < 0) from = 0;
  for (int at = from; at + n <= len; at++) {
    int i = 0;
    if (caseSensitive)
      while (i < n && text[at + i] == find[i]) i++;
    else
      while (i < n && tolower((unsigned char)text[at + i]) == tolower((unsigned char)find[i])) i++;
    if (i == n) return at;
  }
  return -1;
}

BOOL EdcOpenFindDialog(HWND owner, DLGPROC proc) { return OpenDialog(owner, 8, proc, &g_findDlg); }
BOOL EdcOpenChangeDialog(HWND owner, DLGPROC proc) { return OpenDialog(owner, 9, proc, &g_changeDlg); }
BOOL EdcHasSearchText() { return g_texts.find[0] != 0; }
HWND EdcFindDialog() { return g_findDlg; }
HWND EdcChangeDialog() { return g_changeDlg; }

// The search texts and found are kept. With startItem 0 the next SearchOn has to start a new pass.
void EdcResetChangeState() {
  g_pass.startItem = 0;
  g_pass.lastSearchHit = FALSE;
  g_pass.matchSelected = FALSE;
  g_pass.continueFromCaret = FALSE;
  SetButtons();
}

void EdcEnableOnText(HWND dlg, int editId, const int* ids) {
  BOOL on = GetWindowTextLength(GetDlgItem(dlg, editId)) > 0;
  for (const int* id = ids; *id >= 0; id++) EnableWindow(GetDlgItem(dlg, *id), on);
}

HITEM EdcSearchRoot() {
  HITEM root = OedViewRoot(OedActiveView());
  return root ? root : OutlFindChild(OutlDocRoot(), ITYP_Application, FALSE);
}

BOOL OedEditCarriesLabel() { return OedEditControl() && OedEditLabelLength() > 0; }

HITEM OedSearchStart(BOOL fromTop, WORD* type, int* offset) {
  HITEM root = EdcSearchRoot();
  *type = ITYP_OWN_VALUE;
  *offset = 0;
  // The start is chosen in this order: the caret of an open edit, the first selected item, the
  // root. The first two count only when they lie under the searched root.
  if (fromTop || !root) return root;
  HITEM edited = OedEditControl() ? OedEditedItem() : 0;
  if (edited && OedItemUnderRoot(root, edited)) {
    // The high word is the end of the selection, so the search begins behind selected text. With a
    // label of 5, a selection from 5 to 9 gives offset 4; a caret inside the label gives 0.
    DWORD sel = (DWORD)SendMessage(OedEditControl(), EM_GETSEL, 0, 0);
    *type = OedEditingAttribute() ? OedEditType() : (WORD)ITYP_OWN_VALUE;
    *offset = std::max(0, (int)HIWORD(sel) - OedEditLabelLength());
    return edited;
  }
  HITEM first = OutlNextSelected(OutlDocRoot());
  if (first && OedItemUnderRoot(root, first)) return first;
  return root;
}

HITEM OedNextSearchPosition(HITEM item, WORD type, WORD* nextType, BOOL* wrapped) {
  // Asked anew at each step and not kept in the pass, so the walk follows the active view. With no
  // root the result is 0, which ends the loop in SearchOn.
  HITEM root = EdcSearchRoot();
  *wrapped = FALSE;
  *nextType = ITYP_OWN_VALUE;
  WORD itemType = OutlItemType(item);
  if (ItypIsClassCapable(itemType)) {
    std::vector<WORD> types = AttrLayoutTypeList(itemType);
    size_t i = 0;
    // From the own value the walk enters the layout at its first attribute, from an attribute at
    // the one behind it. A type missing from the layout runs to the end, and the walk goes on with
    // the next item. ITYP_ClassName is passed over.
    if (!IsOwn(type)) {
      while (i < types.size() && types[i] != type) i++;
      if (i < types.size()) i++;
    }
    for (; i < types.size(); i++)
      if (types[i] != ITYP_ClassName) {
        *nextType = types[i];
        return item;
      }
  }
  HITEM next = OutlNextInTreeDisplayed(item);
  if (next && next != root && OedItemUnderRoot(root, next)) return next;
  *wrapped = TRUE;
  return root;
}

int EdcFillViewList(HWND list, HITEM root) {
  if (!list) return 0;
  // The Search View combo boxes and the New View prompt's list box take the same entries.
  char cls[16] = "";
  GetClassName(list, cls, sizeof cls);
  // Combo boxes and list boxes use different message numbers for the same operations, so the set
  // is picked by window class.
  BOOL combo = lstrcmpi(cls, "ComboBox") == 0;
  UINT reset = combo ? (UINT)CB_RESETCONTENT : (UINT)LB_RESETCONTENT, add = combo ? (UINT)CB_ADDSTRING : (UINT)LB_ADDSTRING,
       setData = combo ? (UINT)CB_SETITEMDATA : (UINT)LB_SETITEMDATA,
       getData = combo ? (UINT)CB_GETITEMDATA : (UINT)LB_GETITEMDATA,
       count = combo ? (UINT)CB_GETCOUNT : (UINT)LB_GETCOUNT, setSel = combo ? (UINT)CB_SETCURSEL : (UINT)LB_SETCURSEL;
  g_filling = TRUE;
  SendMessage(list, reset, 0, 0);
  int added = 0;
  HWND active = OedActiveView();
  for (HWND view : OedViews()) {
    if (root && OedViewRoot(view) != root) continue;
    char caption[160];
    GetWindowText(view, caption, sizeof caption);
    // The item data goes to the index the control returns, since a sorting list may insert
    // anywhere. For the same reason the active view is looked up only after all entries are in.
    LRESULT at = SendMessage(list, add, 0, (LPARAM)caption);
    if (at < 0) continue;
    SendMessage(list, setData, (WPARAM)at, (LPARAM)view);
    added++;
  }
  int n = (int)SendMessage(list, count, 0, 0);
  for (int i = 0; i < n; i++)
    if ((HWND)SendMessage(list, getData, (WPARAM)i, 0) == active) SendMessage(list, setSel, (WPARAM)i, 0);
  g_filling = FALSE;
  return added;
}

void EdcRefreshSearchViews() {
  if (g_pass.startItem && !OedItemUnderRoot(EdcSearchRoot(), g_pass.startItem)) EdcResetChangeState();
  for (HWND dlg : {g_findDlg, g_changeDlg})
    if (dlg) EdcFillViewList(GetDlgItem(dlg, kViewCombo), 0);
}

void EdcSetSearchTexts(const char* find, const char* change, BOOL caseSensitive) {
  // A null text counts as empty, and longer ones are cut to 99 characters.
  lstrcpyn(g_texts.find, find ? find : "", sizeof g_texts.find);
  lstrcpyn(g_texts.change, change ? change : "", sizeof g_texts.change);
  g_texts.caseSensitive = caseSensitive;
  g_pass.lastSearchHit = FALSE;
}

BOOL EdcSearchNext(BOOL changeAll, HITEM* item, WORD* type, int* offset) {
  BOOL hit = SearchOn(changeAll);
  // Each output pointer may be null. Without a hit *item is 0, while *type and *offset still
  // receive the place where the search stopped.
  if (item) *item = hit ? g_pass.item : 0;
  if (type) *type = g_pass.type;
  if (offset) *offset = g_pass.pos;
  return hit;
}

void EdcRepeatFind(HWND window) {
  if (!EdcHasSearchText()) return;
  // No dialog is passed, so an end report belongs to the frame and no focus is given back; the
  // edit opened on the match takes it below.
  FindNext(0);
  if (HWND edit = OedEditControl()) SetFocus(edit);
  (void)window;
}

int EdcChangeAll(HWND owner) {
  if (WobIsUserMode()) return 0;
  // With the edit committed, PlaceText reads stored texts, which are what StoreText writes back.
  // If the commit is refused, nothing is changed.
  if (!EdcCommitPendingEdit(FALSE)) return 0;
  EdcResetChangeState();
  HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
  int changed = 0, n = FindLength(), m = lstrlen(g_texts.change);
  BOOL fromTop = TRUE;
  while (SearchOn(fromTop)) {
    // Only the first search starts at the root. The later ones go on from pos because
    // lastSearchHit is set again at the end of each round; without it SearchOn would start over
    // from the selection.
    fromTop = FALSE;
    HITEM item = g_pass.item;
    // An included item ends the whole run and is not skipped; replacements made before it stay.
    if (OutlIsIncludedItem(item)) break;
    int valueAt = 0;
    std::string text = PlaceText(item, g_pass.type, &valueAt);
    if (g_pass.pos < valueAt) {
      // A match inside a class name shown before the value is not stored text.
      g_pass.pos += n;
      g_pass.lastSearchHit = TRUE;
      continue;
    }
    // In "a cat now" with "cat" at 2, this joins "a ", the new text and " now".
    std::string replaced = text.substr(0, (size_t)g_pass.pos) + g_texts.change + text.substr((size_t)(g_pass.pos + n));
    if (!StoreText(item, g_pass.type, replaced, valueAt)) {
      OedSelectAndShow(item, TRUE, 0, FALSE);
      MsgBoxId(owner, 2016, MB_OK | MB_ICONEXCLAMATION);
      break;
    }
    changed++;
    // The item may have been replaced by the store; the search goes on after the replacement.
    g_pass.pos += m;
    g_pass.lastSearchHit = TRUE;
  }
  SetCursor(old);
  // found has to be read before the reset and tells whether the pass had a hit at all. Without one
  // ReportEnd shows 2023.
  if (g_pass.found) OedInvalidateAllViews();
  else ReportEnd(owner);
  EdcResetChangeState();
  return changed;
}

LRESULT OedFindCommand(HWND window, UINT command) {
  HWND frame = OedFrameWindow();
  switch (command) {
    case 800: EdcOpenFindDialog(frame, OEDDLGFNSEARCH); return 1;
    case 801:
      // User mode allows searching but not changing. The command still counts as handled, so 1 is
      // returned after the beep.
      if (WobIsUserMode()) MessageBeep(0);
      else EdcOpenChangeDialog(frame, OEDDLGFNREPLACE);
      return 1;
    case 802: EdcRepeatFind(window); return 1;
  }
  return 0;
}

BOOL OEDDLGFNSEARCH(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The Search View combo is looked at first; every other message goes on to the EDC procedure,
  // which also works without this layer.
  if (ViewComboMessage(dlg, msg, wParam, lParam)) return TRUE;
  return EDCDLGFNSEARCH(dlg, msg, wParam, lParam);
}

BOOL OEDDLGFNREPLACE(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (ViewComboMessage(dlg, msg, wParam, lParam)) return TRUE;
  return EDCDLGFNREPLACE(dlg, msg, wParam, lParam);
}

BOOL EDCDLGFNSEARCH(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    g_findDlg = dlg;
    InitDialog(dlg, FALSE);
    // FALSE tells the dialog manager to leave the focus where InitDialog put it, in Find What.
    return FALSE;
  }
  return CommonMessage(dlg, msg, wParam, lParam, &g_findDlg);
}

BOOL EDCDLGFNREPLACE(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    g_changeDlg = dlg;
    InitDialog(dlg, TRUE);
    return FALSE;
  }
  if (msg == WM_COMMAND && (wParam == kChange || wParam == kChangeThenFind)) {
    // The buttons' state is checked again because the command itself does not prove that the
    // button was enabled. The search goes on only after a replacement was really made.
    if (!IsWindowEnabled(GetDlgItem(dlg, (int)wParam))) return TRUE;
    ReadTexts(dlg);
    if (ChangeSelected(dlg) && wParam == kChangeThenFind) FindNext(dlg);
    return TRUE;
  }
  if (msg == WM_COMMAND && wParam == kChangeAll) {
    if (WobIsUserMode()) {
      EnableWindow(GetDlgItem(dlg, kChangeAll), FALSE);
      return TRUE;
    }
    ReadTexts(dlg);
    EdcChangeAll(dlg);
    return TRUE;
  }
  return CommonMessage(dlg, msg, wParam, lParam, &g_changeDlg);
}
