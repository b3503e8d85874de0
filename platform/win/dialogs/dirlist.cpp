// Directory lists in dialogs: DlgDirList and DlgDirListComboBox (change to the folder a DOS
// spec names, fill the list through LB_DIR / CB_DIR, show the current folder), and
// DlgDirSelect(Ex) / DlgDirSelectComboBox(Ex) (the selected entry back as a name, a folder or a
// drive). Owns nothing; the run time's list built-ins and the applications' dialogs call it.
#include <cstring>
#include <string>

#include "platform/win/dialogs/dlgint.h"

namespace {

// The list messages of a list box or of a combo box.
UINT Msg(bool fCombo, UINT lb, UINT cb) { return fCombo ? cb : lb; }

BOOL DirList(HWND hDlg, LPSTR lpPathSpec, int idList, int idStatic, UINT uFileType, bool fCombo) {
  if (!hDlg || !IsWindow(hDlg)) return FALSE;
  HWND hList = idList ? GetDlgItem(hDlg, idList) : 0;
  if (idList && !hList) return FALSE;
  std::string spec = lpPathSpec && *lpPathSpec ? lpPathSpec : "*.*";
  while (!spec.empty() && spec.back() == ' ') spec.pop_back();
  std::string dir, pattern;
  // A spec without wildcards that names a folder is that folder, with every file.
  if (spec.find_first_of("*?") == std::string::npos && !KrnDosDirToHost(spec).empty()) {
    dir = spec;
    pattern = "*.*";
  } else {
    KrnSplitDosSpec(spec.c_str(), &dir, &pattern);
  }
  if (!dir.empty() && !KrnSetDosCurrentDir(dir.c_str())) return FALSE;
  // The caller's buffer holds at least what it gave; a longer pattern is not written into it.
  if (lpPathSpec && pattern.size() <= strlen(lpPathSpec))
    memcpy(lpPathSpec, pattern.c_str(), pattern.size() + 1);
  // The lists are filled at once also for DDL_POSTMSGS: the pattern would not outlive a post.
  WPARAM attrs = (WPARAM)(uFileType & ~DDL_POSTMSGS);
  if (hList) {
    SendMessage(hList, Msg(fCombo, LB_RESETCONTENT, CB_RESETCONTENT), 0, 0);
    if (IsWindow(hList))
      SendMessage(hList, Msg(fCombo, LB_DIR, CB_DIR), attrs, (LPARAM)pattern.c_str());
  }
  if (idStatic && IsWindow(hDlg)) SetDlgItemText(hDlg, idStatic, KrnGetDosCurrentDir().c_str());
  return TRUE;
}

BOOL DirSelect(HWND hDlg, LPSTR lpString, int cbString, int idList, bool fCombo) {
  if (lpString && cbString > 0) lpString[0] = 0;
  HWND hList = hDlg ? GetDlgItem(hDlg, idList) : 0;
  if (!hList) return FALSE;
  LRESULT sel = SendMessage(hList, Msg(fCombo, LB_GETCURSEL, CB_GETCURSEL), 0, 0);
  if (sel < 0) return FALSE;
  LRESULT len = SendMessage(hList, Msg(fCombo, LB_GETTEXTLEN, CB_GETLBTEXTLEN), (WPARAM)sel, 0);
  if (len < 0) return FALSE;
  std::string text((size_t)len + 1, '\0');
  SendMessage(hList, Msg(fCombo, LB_GETTEXT, CB_GETLBTEXT), (WPARAM)sel, (LPARAM)text.data());
  text.resize(strlen(text.c_str()));
  BOOL fDir = FALSE;
  size_t n = text.size();
  if (n == 5 && text.compare(0, 2, "[-") == 0 && text.compare(3, 2, "-]") == 0) {
    text = std::string(1, text[2]) + ":";
    fDir = TRUE;
  } else if (n >= 3 && text[0] == '[' && text[n - 1] == ']') {
    text = text.substr(1, n - 2) + "\\";
    fDir = TRUE;
  }
  if (lpString && cbString > 0) lstrcpyn(lpString, text.c_str(), cbString);
  return fDir;
}

}  // namespace

BOOL DlgDirList(HWND hDlg, LPSTR lpPathSpec, int idListBox, int idStaticPath, UINT uFileType) {
  return DirList(hDlg, lpPathSpec, idListBox, idStaticPath, uFileType, false);
}

BOOL DlgDirListComboBox(HWND hDlg, LPSTR lpPathSpec, int idComboBox, int idStaticPath,
                        UINT uFileType) {
  return DirList(hDlg, lpPathSpec, idComboBox, idStaticPath, uFileType, true);
}

BOOL DlgDirSelect(HWND hDlg, LPSTR lpString, int idListBox) {
  return DirSelect(hDlg, lpString, 128, idListBox, false);
}

BOOL DlgDirSelectEx(HWND hDlg, LPSTR lpString, int cbString, int idListBox) {
  return DirSelect(hDlg, lpString, cbString, idListBox, false);
}

BOOL DlgDirSelectComboBox(HWND hDlg, LPSTR lpString, int idComboBox) {
  return DirSelect(hDlg, lpString, 128, idComboBox, true);
}

BOOL DlgDirSelectComboBoxEx(HWND hDlg, LPSTR lpString, int cbString, int idComboBox) {
  return DirSelect(hDlg, lpString, cbString, idComboBox, true);
}
