// The two dialogs that define a button column: a radio-button group (dialog 10000: the group
// label and a list of buttons, each a label and a database value, one of them the default) and
// a check box (dialog 10001: the label and the values when on and when off). OK writes the
// column's flags, button word and button data; the form view then makes the controls anew.
#include <string>
#include <utility>
#include <vector>

#include "platform/win/kernel/resource.h"
#include "table/tblint.h"

namespace {

// The numbers are unique only within one dialog or within the texts: 10009 is the New button of
// the radio dialog and the off value of the check-box dialog, and 10001 is both a dialog and a
// text. Each dialog procedure must therefore use only its own group of names.
enum : int {
  kRadioDialog = 10000,
  kCheckDialog = 10001,
  // dialog 10000
  kRadioTitle = 10002,
  kGroupLabel = 10004,
  kButtonValue = 10006,
  kButtonLabel = 10008,
  kNew = 10009,
  kApply = 10010,
  kDelete = 10011,
  kMakeDefault = 10012,
  kButtonList = 10013,
  kRadioIgnoreCase = 10014,
  // dialog 10001
  kCheckTitle = 10003,
  kCheckLabel = 10005,
  kOnValue = 10007,
  kOffValue = 10009,
  kCheckIgnoreCase = 10010,
  // texts
  kNoValue = 10001,
  kNoMemory = 10002,
  kNoButton = 10004,
  kDuplicate = 10005,
  kSaveChanges = 10006,
  // help
  kHelpMessage = 0x83FF,
  kRadioHelp = 4160,
  kCheckHelp = 4150,
  kLabelLimit = 99,
};
// Every flag a button definition owns. Commit clears them all before setting the new kind, so a
// column never ends up with two kinds at once or with a left-over multi-line flag.
constexpr DWORD kButtonFlags = COL_RadioButtons | COL_CheckBox | COL_MultiLine | COL_IgnoreCase;

typedef BOOL (*HELPPROC)(UINT, DWORD);

// What a dialog works on: the table and the column, and for the radio group its buttons.
struct Define {
  // Lives on RunDialog's stack for as long as the modal dialog runs.
  HWND table;
  int index;
  std::vector<std::pair<std::string, std::string>> buttons;  // label, value
  int def = 0;         // the default button, 1 for the first; 0 none
  int selected = -1;   // the button shown in the edits, -1 a new one
  bool dirty = false;  // the label or value edit was changed since
  // Set while ShowButton fills the edits, so that the EN_CHANGE this causes is not taken for
  // typing by the user.
  bool loading = false;
};

// The dialog that runs (modal: one at a time; a nested one restores the outer one's).
Define* g_define;
// The window handle plays no part: RunDialog sets g_define before the dialog is created, so it
// also serves the messages that arrive before WM_INITDIALOG.
Define* Of(HWND) { return g_define; }

// Reads at most 255 characters; a longer text is cut there.
std::string ItemText(HWND dlg, int id) {
  char buf[256];
  int n = GetDlgItemText(dlg, id, buf, sizeof buf);
  return std::string(buf, n > 0 ? n : 0);
}

// Loads the text from the table's own module. If the string can't be loaded the box still appears,
// with an empty text.
void Say(HWND dlg, int text) {
  char buf[160];
  HWND table = Of(dlg)->table;
  TblInstance* p = TblInst(table);
  if (!LoadString(p ? p->hInstance : 0, text, buf, sizeof buf)) buf[0] = 0;
  MessageBox(dlg, buf, "Lumora", MB_OK | MB_ICONEXCLAMATION);
}

std::string Title(HWND table, int index) {
  TblInstance* p = TblInst(table);
  return TblColumnTitle(p, index);
}

// Must agree with the comparison the form view makes when it looks up a cell's value, as the
// duplicate check in Apply depends on it.
bool Equal(bool ignoreCase, const std::string& a, const std::string& b) {
  return ignoreCase ? lstrcmpi(a.c_str(), b.c_str()) == 0 : a == b;
}

// OK: the column becomes a button column of the given kind with the new data.
bool Commit(HWND dlg, DWORD kind, bool ignoreCase, WORD word, const std::string& data) {
  Define* d = Of(dlg);
  // The live control was built from the old label and texts, so it goes before the data change.
  TblDestroyButtonControl(d->table, d->index);
  if (!TblSetButtonData(d->table, d->index, data.data(), (UINT)data.size())) {
    Say(dlg, kNoMemory);
    // The dialog procedures close only when Commit returns true, so after this the dialog stays
    // open with its edits.
    return false;
  }
  // The instance and column are looked up after the data call, not carried across it.
  TblInstance* p = TblInst(d->table);
  TblColumn& c = TblColumns(p)[d->index];
  c.dwFlags = (c.dwFlags & ~kButtonFlags) | kind | (ignoreCase ? (DWORD)COL_IgnoreCase : 0);
  // For a radio group this is the default button counted from 1, 0 for none; the check box passes
  // 0.
  c.wButton = word;
  return true;
}

// --- the radio-button group ------------------------------------------------------------------

void FillList(HWND dlg) {
  // The list is rebuilt in the order of the vector, and SelectButton uses the list index directly
  // as the vector index. The list box must therefore keep insertion order. A selected value of -1
  // leaves no line highlighted.
  Define* d = Of(dlg);
  SendDlgItemMessage(dlg, kButtonList, LB_RESETCONTENT, 0, 0);
  for (auto& b : d->buttons)
    SendDlgItemMessage(dlg, kButtonList, LB_ADDSTRING, 0, (LPARAM)b.first.c_str());
  SendDlgItemMessage(dlg, kButtonList, LB_SETCURSEL, (WPARAM)d->selected, 0);
}

// Loads button k into the edits, or empties them for a new button when k is -1. It drops whatever
// was typed, so callers that want to keep pending text call Apply first.
void ShowButton(HWND dlg, int k) {
  Define* d = Of(dlg);
  d->selected = k;
  d->loading = true;
  SetDlgItemText(dlg, kButtonLabel, k >= 0 ? d->buttons[k].first.c_str() : "");
  SetDlgItemText(dlg, kButtonValue, k >= 0 ? d->buttons[k].second.c_str() : "");
  d->loading = false;
  // Cleared only after both edits are filled: what they show now equals the stored button.
  d->dirty = false;
  CheckDlgButton(dlg, kMakeDefault, k >= 0 && d->def == k + 1);
  EnableWindow(GetDlgItem(dlg, kApply), k >= 0);
  EnableWindow(GetDlgItem(dlg, kDelete), k >= 0);
  // Moves the highlight too, so the list and d->selected stay in step after every path that ends
  // here.
  SendDlgItemMessage(dlg, kButtonList, LB_SETCURSEL, (WPARAM)k, 0);
}

// Apply: the edits become the selected button, or a new one at the end. A label already used by
// another button, or else a value already used by another, is refused.
bool Apply(HWND dlg) {
  Define* d = Of(dlg);
  std::string label = ItemText(dlg, kButtonLabel), value = ItemText(dlg, kButtonValue);
  // Refused without a message; the callers that apply pending edits test for an empty label
  // beforehand.
  if (label.empty()) return false;
  bool ic = IsDlgButtonChecked(dlg, kRadioIgnoreCase) != 0;
  bool labelUsed = false, valueUsed = false;
  for (int k = 0; k < (int)d->buttons.size(); k++) {
    // The selected button may keep its own label or value. For a new button selected is -1, so
    // every existing button is compared.
    if (k == d->selected) continue;
    // Both must be unique because the form view finds a button's pair by its label and then lights
    // the button whose value equals the cell text. With two equal values, one cell text would
    // match two buttons.
    labelUsed = labelUsed || Equal(ic, d->buttons[k].first, label);
    valueUsed = valueUsed || Equal(ic, d->buttons[k].second, value);
  }
  if (labelUsed || valueUsed) {
    Say(dlg, kDuplicate);
    SetFocus(GetDlgItem(dlg, kButtonLabel));
    return false;
  }
  if (d->selected >= 0) {
    d->buttons[d->selected] = {label, value};
  } else {
    d->buttons.emplace_back(label, value);
    d->selected = (int)d->buttons.size() - 1;
    // A new button has no number until it is added, so its default mark is read from the check box
    // here. It must happen before ShowButton, which sets that box from d->def.
    if (IsDlgButtonChecked(dlg, kMakeDefault)) d->def = d->selected + 1;
  }
  FillList(dlg);
  ShowButton(dlg, d->selected);
  return true;
}

// Pending edits with a label are applied first, and a refusal keeps the user on them. Edits
// without a label are dropped.
void NewButton(HWND dlg) {
  Define* d = Of(dlg);
  if (d->dirty && !ItemText(dlg, kButtonLabel).empty() && !Apply(dlg)) return;
  ShowButton(dlg, -1);
  CheckDlgButton(dlg, kMakeDefault, 0);
}

void DeleteButton(HWND dlg) {
  Define* d = Of(dlg);
  int k = d->selected;
  if (k < 0 || k >= (int)d->buttons.size()) return;
  d->buttons.erase(d->buttons.begin() + k);
  // The default is counted from 1 and must follow its button. With three buttons and default 3,
  // deleting the first (k = 0) gives default 2; deleting the default itself makes the first
  // remaining button the default, or 0 when none is left.
  if (d->def == k + 1)
    d->def = d->buttons.empty() ? 0 : 1;
  else if (d->def > k + 1)
    d->def--;
  FillList(dlg);
  // FillList highlighted the old index, which may now name another button; this clears it and
  // starts a new one.
  ShowButton(dlg, -1);
}

void SelectButton(HWND dlg) {
  Define* d = Of(dlg);
  int k = (int)SendDlgItemMessage(dlg, kButtonList, LB_GETCURSEL, 0, 0);
  // Nothing selected gives -1. Clicking the button already shown is ignored, which keeps its
  // unsaved edits.
  if (k < 0 || k == d->selected) return;
  if (d->dirty && !ItemText(dlg, kButtonLabel).empty()) {
    char buf[160];
    TblInstance* p = TblInst(d->table);
    if (!LoadString(p ? p->hInstance : 0, kSaveChanges, buf, sizeof buf)) buf[0] = 0;
    if (MessageBox(dlg, buf, "Lumora", MB_YESNO | MB_ICONQUESTION) == IDYES) {
      // Applied in place, or as a new button at the end: k still names the button chosen.
      if (!Apply(dlg)) {
        // The list box has already moved to the line clicked, so the highlight is put back on the
        // button still in the edits, or removed for a new one.
        SendDlgItemMessage(dlg, kButtonList, LB_SETCURSEL, (WPARAM)d->selected, 0);
        return;
      }
    }
  }
  // Reached after a No as well, where the unsaved edits are overwritten.
  ShowButton(dlg, k);
}

// Collects the group into one block of zero-terminated texts. A group G with buttons A = 1 and B =
// 2 becomes G, A, 1, B, 2, ten bytes with the terminators, the layout TblButtonTexts splits again.
bool RadioOk(HWND dlg) {
  Define* d = Of(dlg);
  if (d->dirty && !ItemText(dlg, kButtonLabel).empty() && !Apply(dlg)) return false;
  if (d->buttons.empty()) {
    Say(dlg, kNoButton);
    return false;
  }
  std::string data = ItemText(dlg, kGroupLabel);
  data.push_back(0);
  for (auto& b : d->buttons) {
    data += b.first;
    data.push_back(0);
    data += b.second;
    data.push_back(0);
  }
  return Commit(dlg, COL_RadioButtons, IsDlgButtonChecked(dlg, kRadioIgnoreCase) != 0,
                (WORD)d->def, data);
}

BOOL RadioDialogProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  Define* d = Of(dlg);
  switch (msg) {
    case WM_INITDIALOG: {
      // The same Define that g_define holds.
      d = (Define*)lParam;
      SetDlgItemText(dlg, kRadioTitle, Title(d->table, d->index).c_str());
      // A label of at most 99 characters fits the 256-byte buffers through which labels are read
      // back and compared.
      SendDlgItemMessage(dlg, kButtonLabel, EM_LIMITTEXT, kLabelLimit, 0);
      const TblColumn& c = TblColumns(TblInst(d->table))[d->index];
      if (c.dwFlags & COL_RadioButtons) {
        std::vector<std::string> t = TblButtonTexts(c);
        if (!t.empty()) SetDlgItemText(dlg, kGroupLabel, t[0].c_str());
        // Text 0 is the group label, and pairs start at 1. The test on k + 1 leaves out a last
        // label that has no value.
        for (size_t k = 1; k + 1 < t.size(); k += 2) d->buttons.emplace_back(t[k], t[k + 1]);
        CheckDlgButton(dlg, kRadioIgnoreCase, (c.dwFlags & COL_IgnoreCase) != 0);
        // A stored default beyond the last button is treated as none: 3 with only two buttons
        // gives 0.
        d->def = c.wButton <= d->buttons.size() ? c.wButton : 0;
      }
      FillList(dlg);
      ShowButton(dlg, -1);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kButtonLabel:
        case kButtonValue:
          // The notification code is in the high word of lParam, as 16-bit Windows packs
          // WM_COMMAND.
          if (HIWORD(lParam) == EN_CHANGE && !d->loading) {
            d->dirty = true;
            EnableWindow(GetDlgItem(dlg, kApply), !ItemText(dlg, kButtonLabel).empty());
          }
          return TRUE;
        case kNew: NewButton(dlg); return TRUE;
        case kApply: Apply(dlg); return TRUE;
        case kDelete: DeleteButton(dlg); return TRUE;
        case kMakeDefault:
          if (HIWORD(lParam) == BN_CLICKED) {
            bool set = IsDlgButtonChecked(dlg, kMakeDefault) != 0;
            // For a button in the list the choice holds at once, without Apply; for a new one
            // Apply reads the check box when it adds the button.
            d->def = set && d->selected >= 0 ? d->selected + 1 : 0;
          }
          return TRUE;
        case kButtonList:
          if (HIWORD(lParam) == LBN_SELCHANGE) SelectButton(dlg);
          return TRUE;
        case IDOK:
          if (RadioOk(dlg)) EndDialog(dlg, 1);
          return TRUE;
        case IDCANCEL: EndDialog(dlg, 0); return TRUE;
      }
      return FALSE;
    case kHelpMessage:
      // The message brings the help routine in lParam; a null one is skipped.
      if (lParam) ((HELPPROC)lParam)(HELP_CONTEXT, kRadioHelp);
      return TRUE;
  }
  return FALSE;
}

// --- the check box ----------------------------------------------------------------------------

BOOL CheckDialogProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: {
      Define* d = (Define*)lParam;
      SetDlgItemText(dlg, kCheckTitle, Title(d->table, d->index).c_str());
      const TblColumn& c = TblColumns(TblInst(d->table))[d->index];
      if (c.dwFlags & COL_CheckBox) {
        std::vector<std::string> t = TblButtonTexts(c);
        const int ids[3] = {kCheckLabel, kOnValue, kOffValue};
        // The block splits into four texts, the last one empty because of the extra zero byte, and
        // only the first three have an edit.
        for (size_t k = 0; k < 3 && k < t.size(); k++) SetDlgItemText(dlg, ids[k], t[k].c_str());
        CheckDlgButton(dlg, kCheckIgnoreCase, (c.dwFlags & COL_IgnoreCase) != 0);
      }
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dlg, 0);
        return TRUE;
      }
      if (LOWORD(wParam) == IDOK) {
        std::string on = ItemText(dlg, kOnValue), off = ItemText(dlg, kOffValue);
        // Both values are needed since one of them is written to the cell at each click; the label
        // may stay empty. The focus goes to the first value missing.
        if (on.empty() || off.empty()) {
          Say(dlg, kNoValue);
          SetFocus(GetDlgItem(dlg, on.empty() ? kOnValue : kOffValue));
          return TRUE;
        }
        // Stored as label, on value, off value and a closing zero byte: Paid, Y and N take 5 + 2 +
        // 2 + 1 = 10 bytes.
        std::string data = ItemText(dlg, kCheckLabel);
        data.push_back(0);
        data += on;
        data.push_back(0);
        data += off;
        data.push_back(0);
        data.push_back(0);
        if (Commit(dlg, COL_CheckBox, IsDlgButtonChecked(dlg, kCheckIgnoreCase) != 0, 0, data))
          EndDialog(dlg, 1);
        return TRUE;
      }
      return FALSE;
    case kHelpMessage:
      if (lParam) ((HELPPROC)lParam)(HELP_CONTEXT, kCheckHelp);
      return TRUE;
  }
  return FALSE;
}

// Runs only for an active table in form or field view. The dialog procedure changes the column
// itself through Commit; what follows here only redraws and notifies, and only after OK.
BOOL RunDialog(HWND table, int column, int dialog, DLGPROC proc) {
  TblInstance* p = TblInst(table);
  TblColumn* c = TblGetColumn(table, &column);
  if (!c || !(p->wFlags1 & F1_Active) ||
      (p->nViewKind != TBL_ViewForm && p->nViewKind != TBL_ViewField))
    return FALSE;
  // An open edit is finished before the column changes under it; when that is refused no dialog
  // appears.
  if (!TblEndEdit(table)) return FALSE;
  p = TblInst(table);
  // Holds the column's index, while column is an id counted from TBL_ColumnIdBase.
  Define d{table, column - TBL_ColumnIdBase, {}};
  Define* outer = g_define;
  g_define = &d;
  int result = DialogBoxParam(p->hInstance, MAKEINTRESOURCE(dialog), table, proc, (LPARAM)&d);
  g_define = outer;
  // Cancel gives 0 and a dialog that could not be created gives -1, so both return FALSE.
  if (result != 1) return result > 0;
  p = TblInst(table);
  if (p->ops.invalidateRows) p->ops.invalidateRows(table, 0, 0, 3, TRUE);
  p = TblInst(table);
  TblNotify(table, TblColumns(p)[d.index].hwnd, TBN_ButtonColumn);
  return TRUE;
}

}  // namespace

BOOL TblDefineRadioColumn(HWND table, int column) {
  return RunDialog(table, column, kRadioDialog, RadioDialogProc);
}

BOOL TblDefineCheckColumn(HWND table, int column) {
  return RunDialog(table, column, kCheckDialog, CheckDialogProc);
}
