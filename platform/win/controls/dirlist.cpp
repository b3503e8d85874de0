// LB_DIR (and CB_DIR through the combo box's list): the entries of a DOS file spec added to a
// list as DOS shows them: file names in upper case, folders as "[NAME]" with "[..]" below the
// root, drives as "[-c-]". Folders and names come from the kernel's DOS directories, so the
// [Drives] map and the case-insensitive lookup hold here as for every file the system opens.
// Owns nothing; the list box procedure calls it.
#include <string>
#include <vector>

#include "platform/win/controls/ctlint.h"
#include "platform/win/kernel/kernel.h"

namespace {

constexpr BYTE kFileAttrs =
    KRN_ATTR_READONLY | KRN_ATTR_HIDDEN | KRN_ATTR_SYSTEM | KRN_ATTR_ARCHIVE;

// Whether a file with these attributes is listed for the request: only the kinds named when
// exclusive; otherwise every file except hidden and system ones not asked for.
bool TakeFile(BYTE attr, WPARAM req) {
  BYTE want = (BYTE)(req & kFileAttrs);
  if (req & DDL_EXCLUSIVE) return (attr & want) != 0;
  if ((attr & KRN_ATTR_HIDDEN) && !(req & DDL_HIDDEN)) return false;
  if ((attr & KRN_ATTR_SYSTEM) && !(req & DDL_SYSTEM)) return false;
  return true;
}

}  // namespace

LRESULT CtlListDir(HWND hwndList, WPARAM uAttrs, LPCSTR lpSpec) {
  // An owner-drawn list that keeps no strings would keep pointers to texts gone by now.
  DWORD st = CtlStyle(hwndList);
  if ((st & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) && !(st & LBS_HASSTRINGS)) return LB_ERR;
  std::string dosDir, pattern;
  KrnSplitDosSpec(lpSpec && *lpSpec ? lpSpec : "*.*", &dosDir, &pattern);
  std::string host = KrnDosDirToHost(dosDir);
  std::vector<KRNDIRENTRY> entries;
  if (host.empty() || !KrnReadDosDir(host, &entries)) return LB_ERR;
  std::vector<std::string> texts;
  for (const KRNDIRENTRY& e : entries) {
    if (e.bAttr & KRN_ATTR_DIRECTORY) continue;
    if (TakeFile(e.bAttr, uAttrs) && KrnMatchDosPattern(pattern.c_str(), e.name.c_str()))
      texts.push_back(e.name);
  }
  if (uAttrs & DDL_DIRECTORY) {
    bool root = KrnIsDosRoot(host);
    for (const KRNDIRENTRY& e : entries) {
      if (!(e.bAttr & KRN_ATTR_DIRECTORY) || (e.name == ".." && root)) continue;
      if ((e.bAttr & KRN_ATTR_HIDDEN) && !(uAttrs & DDL_HIDDEN)) continue;
      if (KrnMatchDosPattern(pattern.c_str(), e.name.c_str())) texts.push_back("[" + e.name + "]");
    }
  }
  for (std::string& t : texts) AnsiUpper(t.data());
  if (uAttrs & DDL_DRIVES)
    for (char c : KrnDosDrives()) texts.push_back(std::string("[-") + AnsiLowerChar(c) + "-]");
  LRESULT last = LB_ERR;
  for (const std::string& t : texts) {
    if (!IsWindow(hwndList)) return LB_ERR;
    LRESULT r = SendMessage(hwndList, LB_ADDSTRING, 0, (LPARAM)t.c_str());
    if (r == LB_ERRSPACE) return LB_ERRSPACE;
    if (r >= 0) last = r;
  }
  return last;
}
