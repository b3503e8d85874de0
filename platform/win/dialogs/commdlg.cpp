// The common dialogs, as dialogs of this manager with templates of our own (or the caller's):
// open and save (filters, default extension, hooks, custom templates, the standard control
// ids), the colour dialog, the font dialog and the print dialogs with the stand-in's PDF
// printer; CommDlgExtendedError; WinHelp, which has no help engine behind it.
// Owns the last common-dialog error and the records of the dialogs that are up.
// Callers: the editor's and the run time's dialog wrappers.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <unordered_map>
#include <vector>

#include "platform/win/dialogs/dlgint.h"
#include "platform/win/kernel/resource.h"

namespace {

// Runs the modal file, colour, font and print dialogs, and a help call that just shows a message.
// An entry function clears g_lastError, checks the caller's structure, takes the caller's template
// or builds one, puts a record on its own stack and starts the dialog. WM_INITDIALOG moves the
// record from a "starting" pointer into a map keyed by window, where later messages find it, pass
// through CommonStep and reach the dialog's own handling. OK writes the choices into the caller's
// structure and ends with IDOK, which becomes TRUE. After FALSE, a g_lastError still at zero
// points to Cancel, not to a failure.
DWORD g_lastError;

// List box and combo box messages and notifications (the Windows 3.x numbers).
enum : UINT {
  // The two families overlap: WM_USER + 7 sets the selection of a list box but reads that of a
  // combo box. A constant from the wrong family compiles and does something else.
  kLbAddString = WM_USER + 1, kLbResetContent = WM_USER + 5, kLbSetCurSel = WM_USER + 7,
  kLbGetCurSel = WM_USER + 9, kLbGetText = WM_USER + 10,
  kCbAddString = WM_USER + 3, kCbGetCurSel = WM_USER + 7, kCbGetLbText = WM_USER + 8,
  kCbResetContent = WM_USER + 11, kCbSetCurSel = WM_USER + 14,
};
// Both selection-change codes are 1, so a handler must look at the control id in wParam before it
// reads the code.
enum : WORD { kLbnSelChange = 1, kLbnDblClk = 2, kCbnSelChange = 1 };
constexpr DWORD kEsAutoHScroll = 0x80, kLbsNotify = 0x01, kLbsSort = 0x02,
                kCbsDropDown = 0x02, kCbsDropDownList = 0x03, kBsAutoCheckBox = 0x03,
                kBsAutoRadio = 0x09;

// Text beyond 511 characters is cut by the buffer.
std::string ItemText(HWND hDlg, int id) {
  char buf[512];
  GetDlgItemText(hDlg, id, buf, sizeof buf);
  return buf;
}

// A template for a common dialog: the caller's (by name or by block) or ours.
bool CallerTemplate(bool fByName, bool fByHandle, HINSTANCE hInst, LPCSTR name,
                    std::string* out) {
  // The block handle arrives in the hInst argument, and it wins when the caller asks for both a
  // handle and a name.
  if (fByHandle) {
    HGLOBAL h = (HGLOBAL)hInst;
    const char* p = (const char*)GlobalLock(h);
    if (!p) {
      g_lastError = CDERR_LOCKRESFAILURE;
      return false;
    }
    // The bytes are copied so that the caller's block can be unlocked at once and need not stay
    // locked while the dialog runs.
    out->assign(p, GlobalSize(h));
    GlobalUnlock(h);
    return true;
  }
  if (fByName) {
    DWORD cb = 0;
    const BYTE* p = RcGetResourceBytes(hInst, name, RT_DIALOG, &cb);
    if (!p) {
      g_lastError = CDERR_FINDRESFAILURE;
      return false;
    }
    out->assign((const char*)p, cb);
    return true;
  }
  // Success with out still empty means that the caller gave no template. The entry functions test
  // for that and build their own.
  return true;
}

// The hook sees each message first; TRUE from it ends the default handling.
bool CallHook(COMMDLGHOOKPROC hook, HWND h, UINT msg, WPARAM w, LPARAM l) {
  return hook && hook(h, msg, w, l) != 0;
}

// What every common dialog does with a message after WM_INITDIALOG before its own handling:
// the hook first, the record forgotten with the window, Cancel ends the dialog. Answers 1 when
// the message is done, 0 when it is not for the dialog, -1 to go on.
template <typename Rec>
int CommonStep(std::unordered_map<HWND, Rec*>& records, COMMDLGHOOKPROC hook, HWND h, UINT msg,
               WPARAM w, LPARAM l) {
  if (CallHook(hook, h, msg, w, l)) return 1;
  // The record lives on the stack of the function that runs the dialog, so its map entry must go
  // with the window or it would be left pointing at a dead frame.
  if (msg == WM_NCDESTROY) {
    records.erase(h);
    return 0;
  }
  // Cancel writes nothing to the caller's structure; the entry function sees a result other than
  // IDOK and answers FALSE.
  if (msg == WM_COMMAND && w == IDCANCEL) {
    EndDialog(h, IDCANCEL);
    return 1;
  }
  return -1;
}

// ---------------------------------------------------------------------------------------------
// Open and save

struct FileDlg {
  // The caller's own structure, not a copy: flags, offsets and the chosen name are written
  // straight into it on OK.
  OPENFILENAME* ofn;
  bool fSave;
  std::string dir;                         // host folder shown
  std::string pattern;                     // the current filter's pattern
  std::vector<std::string> patterns;       // one per filter pair
  std::string drives;                      // the letters of the drives list after the root
};
std::unordered_map<HWND, FileDlg*> g_fileDlgs;
// Carries the record from RunFileDialog to WM_INITDIALOG, before the window is in the map.
// RunFileDialog restores the earlier value afterwards, so a file dialog opened from within another
// leaves it as it was.
FileDlg* g_fileStarting;

bool IsDir(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
// Whatever exists and is not a folder counts as a file, devices included. stat follows symbolic
// links, so a link to a folder is a folder here.
bool IsFile(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// An absolute name replaces the folder, and an empty name gives the folder itself. The test on the
// last character keeps "/" and "a" from becoming "//a".
std::string JoinPath(const std::string& dir, const std::string& name) {
  if (name.empty()) return dir;
  if (name[0] == '/') return name;
  if (dir.empty() || dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// Works on the text alone and does not look at the disk. "/a/./b//../c" keeps a, adds b, drops b
// at "..", adds c and gives "/a/c". A ".." at the root is ignored. The result starts with a slash
// even for relative input, and callers rely on that when they search for the last slash.
std::string Normalise(const std::string& path) {
  std::vector<std::string> parts;
  size_t a = 0;
  while (a < path.size()) {
    size_t b = path.find('/', a);
    if (b == std::string::npos) b = path.size();
    std::string p = path.substr(a, b - a);
    if (p == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!p.empty() && p != ".") {
      parts.push_back(p);
    }
    a = b + 1;
  }
  std::string out;
  for (const std::string& p : parts) out += "/" + p;
  return out.empty() ? "/" : out;
}

// A name as the user typed it, made a host path: DOS forms are mapped, relative names are
// taken in the folder shown.
std::string ResolveName(const std::string& folder, const std::string& typed) {
  // A backslash, or a colon as the second character as in "C:X", marks the DOS form.
  bool dos = typed.find('\\') != std::string::npos || (typed.size() > 1 && typed[1] == ':');
  std::string t = dos ? KrnMapDosPath(typed.c_str()) : typed;
  if (!dos) {
    std::string direct = JoinPath(folder, t);
    // A name that exists exactly as typed is taken first; just when it does not is the DOS mapping
    // tried, and if that answers nothing the direct path stands. This lets a name for a new file
    // through.
    if (IsFile(direct) || IsDir(direct)) return Normalise(direct);
    std::string mapped = KrnMapDosPath(direct.c_str());
    return Normalise(mapped.empty() ? direct : mapped);
  }
  // A mapping that is empty or relative is taken in the folder shown; an absolute one stands by
  // itself.
  return Normalise(t.empty() || t[0] != '/' ? JoinPath(folder, t) : t);
}

// The drives list: the host root first, then each drive [Drives] maps; the entry of the drive
// the folder shown lies on is selected.
void FillDrives(HWND hDlg, FileDlg* d) {
  SendDlgItemMessage(hDlg, cmb2, kCbResetContent, 0, 0);
  SendDlgItemMessage(hDlg, cmb2, kCbAddString, 0, (LPARAM)"/");
  // The letters are kept in the record because the combo box handler turns a selection back into a
  // drive through them.
  d->drives = KrnDosDrives();
  std::string dos = KrnHostToDosPath(d->dir);
  // Entry 0 is the root, so drive i sits at i + 1. With drives "CD" and a folder on D, i is 1 and
  // entry 2 is selected. A folder that maps to no listed drive leaves the root selected.
  int sel = 0;
  for (size_t i = 0; i < d->drives.size(); i++) {
    char entry[3] = {AnsiLowerChar(d->drives[i]), ':', 0};
    SendDlgItemMessage(hDlg, cmb2, kCbAddString, 0, (LPARAM)entry);
    if (dos.size() >= 2 && dos[1] == ':' && dos[0] == d->drives[i]) sel = (int)i + 1;
  }
  SendDlgItemMessage(hDlg, cmb2, kCbSetCurSel, (WPARAM)sel, 0);
}

// Reloads the whole view from d->dir and d->pattern. Code that changes either must call this
// afterwards, or the lists show the old folder.
void FillLists(HWND hDlg, FileDlg* d) {
  SetDlgItemText(hDlg, stc1, KrnUtf8ToAnsi(d->dir.c_str()).c_str());
  SendDlgItemMessage(hDlg, lst1, kLbResetContent, 0, 0);
  SendDlgItemMessage(hDlg, lst2, kLbResetContent, 0, 0);
  std::vector<KRNDIRENTRY> entries;
  KrnReadDosDir(d->dir, &entries);
  for (const KRNDIRENTRY& e : entries) {
    if (e.bAttr & KRN_ATTR_HIDDEN) continue;
    // Folders skip the pattern test, so a filter such as "*.txt" does not hide the way to other
    // folders. The brackets added here are stripped again when the entry is double-clicked.
    if (e.bAttr & KRN_ATTR_DIRECTORY) {
      std::string s = "[" + e.name + "]";
      SendDlgItemMessage(hDlg, lst2, kLbAddString, 0, (LPARAM)s.c_str());
    } else if (KrnMatchDosPattern(d->pattern.c_str(), e.name.c_str())) {
      SendDlgItemMessage(hDlg, lst1, kLbAddString, 0, (LPARAM)e.name.c_str());
    }
  }
  FillDrives(hDlg, d);
}

// The message box borrows the dialog's own title as its caption, so a title set by the caller
// shows up there too.
int Box(HWND hDlg, const std::string& text, UINT style) {
  char cap[128];
  GetWindowText(hDlg, cap, sizeof cap);
  return MessageBox(hDlg, text.c_str(), cap, style);
}

// OK in a file dialog: a pattern filters, a folder opens, a file ends the dialog when the
// flags allow it.
void FileOk(HWND hDlg, FileDlg* d) {
  OPENFILENAME* o = d->ofn;
  std::string typed = ItemText(hDlg, edt1);
  while (!typed.empty() && typed.back() == ' ') typed.pop_back();
  while (!typed.empty() && typed[0] == ' ') typed.erase(0, 1);
  if (typed.empty()) {
    MessageBeep(0);
    return;
  }
  if (typed.find_first_of("*?") != std::string::npos) {
    size_t slash = typed.find_last_of("/\\");
    if (slash != std::string::npos) {
      std::string folder = ResolveName(d->dir, typed.substr(0, slash + 1));
      if (IsDir(folder)) d->dir = folder;
      typed = typed.substr(slash + 1);
    }
    d->pattern = typed;
    SetDlgItemText(hDlg, edt1, typed.c_str());
    FillLists(hDlg, d);
    return;
  }
  std::string path = ResolveName(d->dir, typed);
  if (IsDir(path)) {
    d->dir = path;
    // The edit goes back to the pattern, so the folder name just opened is not left there to be
    // taken as the next input.
    SetDlgItemText(hDlg, edt1, d->pattern.c_str());
    FillLists(hDlg, d);
    return;
  }
  size_t slash = path.find_last_of('/');
  std::string name = path.substr(slash + 1);
  // The default extension is added just when the name has no dot: "notes" with "txt" becomes
  // "notes.txt", while "notes.c" is kept. This must come before the checks on existence, which
  // have to look at the final name.
  if (name.find('.') == std::string::npos && o->lpstrDefExt && *o->lpstrDefExt) {
    path += std::string(".") + o->lpstrDefExt;
    name = path.substr(slash + 1);
  }
  // The caller's buffer and the messages get the ANSI form, while the disk checks go on using the
  // host path.
  std::string shown = KrnUtf8ToAnsi(path.c_str());
  // For "/x" the last slash is at 0, and cutting there would leave an empty folder, so one
  // character is kept.
  std::string folder = path.substr(0, slash == 0 ? 1 : slash);
  // The folder is checked before the file so that the message names the real obstacle. Returning
  // without EndDialog leaves the dialog up for another try.
  if ((o->Flags & OFN_PATHMUSTEXIST) && !IsDir(folder)) {
    Box(hDlg, shown + "\nPath does not exist.\nPlease verify the correct path was given.",
        MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  bool exists = IsFile(path);
  if (!d->fSave && (o->Flags & OFN_FILEMUSTEXIST) && !exists) {
    Box(hDlg, shown + "\nFile not found.\nPlease verify the correct filename was given.",
        MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (d->fSave && exists && (o->Flags & OFN_OVERWRITEPROMPT) &&
      Box(hDlg, shown + " already exists.\nDo you want to replace it?", MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
    return;
  if (!exists && (o->Flags & OFN_CREATEPROMPT) &&
      Box(hDlg, shown + "\nThis file does not exist.\nCreate the file?", MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  std::string ansiName = KrnUtf8ToAnsi(name.c_str());
  // The room needed includes the closing zero. When it is lacking, the needed size goes into the
  // first two bytes of the buffer if they exist, and IDABORT makes the call answer FALSE with the
  // error kept.
  if (!o->lpstrFile || o->nMaxFile < shown.size() + 1) {
    g_lastError = FNERR_BUFFERTOOSMALL;
    if (o->lpstrFile && o->nMaxFile >= 2) SetWord(o->lpstrFile, 0, (WORD)(shown.size() + 1));
    EndDialog(hDlg, IDABORT);
    return;
  }
  memcpy(o->lpstrFile, shown.c_str(), shown.size() + 1);
  // Both lengths are taken from the ANSI forms, since the offsets index the caller's ANSI buffer.
  // For "/home/a/b.txt" the size is 13 and the name has 5 characters, so the name starts at 8 and
  // the extension at 10. Without a dot the extension offset points at the closing zero.
  size_t nameAt = shown.size() - ansiName.size();
  o->nFileOffset = (WORD)nameAt;
  size_t dot = ansiName.find_last_of('.');
  o->nFileExtension = (WORD)(dot == std::string::npos ? shown.size() : nameAt + dot + 1);
  if (o->lpstrFileTitle && o->nMaxFileTitle > 0) lstrcpyn(o->lpstrFileTitle, ansiName.c_str(), (int)o->nMaxFileTitle);
  // These two bits carry results, so what the caller passed in is cleared before they are set from
  // the dialog.
  o->Flags &= ~(OFN_READONLY | OFN_EXTENSIONDIFFERENT);
  if (IsDlgButtonChecked(hDlg, chx1)) o->Flags |= OFN_READONLY;
  if (o->lpstrDefExt && dot != std::string::npos &&
      lstrcmpi(ansiName.c_str() + dot + 1, o->lpstrDefExt) != 0)
    o->Flags |= OFN_EXTENSIONDIFFERENT;
  LRESULT sel = SendDlgItemMessage(hDlg, cmb1, kCbGetCurSel, 0, 0);
  // Filter indexes count from 1 while the combo box counts from 0. A caller's template may leave
  // the type list out, and then the index is not touched.
  if (sel >= 0 && GetDlgItem(hDlg, cmb1)) o->nFilterIndex = (DWORD)sel + 1;
  // The current directory belongs to the whole process, so relative paths elsewhere in the program
  // are affected unless the caller sets OFN_NOCHANGEDIR.
  if (!(o->Flags & OFN_NOCHANGEDIR)) {
    if (chdir(d->dir.c_str()) != 0) { /* the folder stays as it was */ }
  }
  EndDialog(hDlg, IDOK);
}

// Messages that come before WM_INITDIALOG find no record and answer FALSE. After it, CommonStep
// gets the message first and its answer is final unless it is -1.
BOOL FileDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto it = g_fileDlgs.find(hDlg);
  FileDlg* d = it == g_fileDlgs.end() ? nullptr : it->second;
  if (msg == WM_INITDIALOG) {
    d = g_fileStarting;
    g_fileDlgs[hDlg] = d;
    OPENFILENAME* o = d->ofn;
    if (o->lpstrTitle) SetWindowText(hDlg, o->lpstrTitle);
    // The filter pairs fill the type list; the current one chooses the pattern.
    const char* f = o->lpstrFilter;
    // The filter is a run of zero-ended strings in pairs, a label and then a pattern, closed by an
    // empty string. "Text\0*.txt\0\0" adds "Text" to the combo box and "*.txt" to patterns at the
    // same index, which is how a selection finds its pattern.
    while (f && *f) {
      const char* pat = f + strlen(f) + 1;
      SendDlgItemMessage(hDlg, cmb1, kCbAddString, 0, (LPARAM)f);
      d->patterns.push_back(pat);
      if (!*pat) break;
      f = pat + strlen(pat) + 1;
    }
    // The caller's index counts from 1; 0 or a value past the last pair falls back to the first.
    // With no pairs at all the pattern is "*.*".
    DWORD idx = o->nFilterIndex ? o->nFilterIndex : 1;
    if (idx > d->patterns.size()) idx = 1;
    d->pattern = d->patterns.empty() ? "*.*" : d->patterns[idx - 1];
    SendDlgItemMessage(hDlg, cmb1, kCbSetCurSel, (WPARAM)(idx - 1), 0);
    std::string initial = o->lpstrFile ? o->lpstrFile : "";
    // A starting name with a path is split: a folder is opened and the edit shows the pattern;
    // otherwise the folder part is opened if it exists and the last part goes to the edit. A bare
    // name stays as given.
    if (!initial.empty() && initial.find_first_of("/\\") != std::string::npos) {
      std::string p = ResolveName(d->dir, initial);
      if (IsDir(p)) {
        d->dir = p;
        initial.clear();
      } else {
        size_t s = p.find_last_of('/');
        if (IsDir(p.substr(0, s ? s : 1))) d->dir = p.substr(0, s ? s : 1);
        initial = KrnUtf8ToAnsi(p.substr(s + 1).c_str());
      }
    }
    SetDlgItemText(hDlg, edt1, initial.empty() ? d->pattern.c_str() : initial.c_str());
    if (o->Flags & OFN_HIDEREADONLY) ShowWindow(GetDlgItem(hDlg, chx1), SW_HIDE);
    CheckDlgButton(hDlg, chx1, (o->Flags & OFN_READONLY) ? 1 : 0);
    if (!(o->Flags & OFN_SHOWHELP)) ShowWindow(GetDlgItem(hDlg, pshHelp), SW_HIDE);
    // The lists are filled before the hook runs, so the hook sees a complete dialog and can change
    // what it finds.
    FillLists(hDlg, d);
    BOOL r = TRUE;
    if (o->Flags & OFN_ENABLEHOOK) r = o->lpfnHook(hDlg, msg, wParam, (LPARAM)o) ? TRUE : FALSE;
    return r;
  }
  if (!d) return FALSE;
  OPENFILENAME* o = d->ofn;
  int step = CommonStep(g_fileDlgs, (o->Flags & OFN_ENABLEHOOK) ? o->lpfnHook : nullptr, hDlg, msg,
                        wParam, lParam);
  if (step >= 0) return step;
  switch (msg) {
    case WM_COMMAND: {
      WORD code = HIWORD(lParam);
      switch (wParam) {
        case IDOK: FileOk(hDlg, d); return TRUE;
        case lst1:
          if (code == kLbnSelChange || code == kLbnDblClk) {
            char buf[256];
            LRESULT sel = SendDlgItemMessage(hDlg, lst1, kLbGetCurSel, 0, 0);
            if (sel >= 0 && SendDlgItemMessage(hDlg, lst1, kLbGetText, (WPARAM)sel, (LPARAM)buf) > 0) {
              SetDlgItemText(hDlg, edt1, buf);
              // A double click puts the name in the edit and then goes the same way as OK, so the
              // same checks apply.
              if (code == kLbnDblClk) FileOk(hDlg, d);
            }
          }
          return TRUE;
        case lst2:
          if (code == kLbnDblClk) {
            char buf[256];
            LRESULT sel = SendDlgItemMessage(hDlg, lst2, kLbGetCurSel, 0, 0);
            // More than two characters means there is something between the brackets. "[SUB]" has
            // length 5, and the three characters after the first are "SUB".
            if (sel >= 0 && SendDlgItemMessage(hDlg, lst2, kLbGetText, (WPARAM)sel, (LPARAM)buf) > 2) {
              std::string n(buf + 1, strlen(buf) - 2);
              d->dir = Normalise(JoinPath(d->dir, KrnAnsiToUtf8(n.c_str())));
              FillLists(hDlg, d);
            }
          }
          return TRUE;
        case cmb2:
          if (code == kCbnSelChange) {
            LRESULT sel = SendDlgItemMessage(hDlg, cmb2, kCbGetCurSel, 0, 0);
            // Entry 0 is the root and entry n is letter n - 1. No selection, or one past the
            // letters, gives an empty folder, which is ignored below.
            std::string folder = sel == 0 ? "/" : sel > 0 && (size_t)sel <= d->drives.size()
                                                      ? KrnDosDriveFolder(d->drives[sel - 1])
                                                      : std::string();
            if (!folder.empty()) {
              d->dir = folder;
              FillLists(hDlg, d);
            }
          }
          return TRUE;
        case cmb1:
          if (code == kCbnSelChange) {
            LRESULT sel = SendDlgItemMessage(hDlg, cmb1, kCbGetCurSel, 0, 0);
            if (sel >= 0 && (size_t)sel < d->patterns.size()) {
              d->pattern = d->patterns[sel];
              // Choosing a type overwrites the edit, so a name typed before is replaced by the new
              // pattern.
              SetDlgItemText(hDlg, edt1, d->pattern.c_str());
              FillLists(hDlg, d);
            }
          }
          return TRUE;
      }
      return FALSE;
    }
  }
  return FALSE;
}

// Positions are in dialog units. Items are made in tab order, and a label comes just before its
// control because the label's mnemonic moves the focus to the next item that can take it.
void DefaultFileTemplate(DlgTemplateBuilder* t, bool fSave) {
  t->Begin(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 36, 24, 268, 134,
           fSave ? "Save As" : "Open", 8, "Helv");
  DWORD tab = WS_VISIBLE | WS_TABSTOP;
  t->Item("static", "File &Name:", stc3, WS_VISIBLE, 6, 6, 76, 9);
  t->Item("edit", "", edt1, tab | WS_BORDER | WS_GROUP | kEsAutoHScroll, 6, 16, 90, 12);
  t->Item("listbox", "", lst1, tab | WS_BORDER | WS_VSCROLL | kLbsSort | kLbsNotify, 6, 32, 90, 68);
  t->Item("static", "&Directories:", -1, WS_VISIBLE | WS_GROUP, 110, 6, 92, 9);
  t->Item("static", "", stc1, WS_VISIBLE | 0x80, 110, 18, 92, 9);
  t->Item("listbox", "", lst2, tab | WS_BORDER | WS_VSCROLL | kLbsSort | kLbsNotify, 110, 32, 92, 68);
  t->Item("static", fSave ? "Save File as &Type:" : "List Files of &Type:", stc2,
          WS_VISIBLE | WS_GROUP, 6, 104, 90, 9);
  t->Item("combobox", "", cmb1, tab | WS_VSCROLL | kCbsDropDownList, 6, 114, 90, 36);
  t->Item("static", "Dri&ves:", stc4, WS_VISIBLE | WS_GROUP, 110, 104, 92, 9);
  t->Item("combobox", "", cmb2, tab | WS_VSCROLL | kCbsDropDownList, 110, 114, 92, 68);
  t->Item("button", "OK", IDOK, tab | WS_GROUP | kBsDefPushButton, 212, 6, 50, 14);
  t->Item("button", "Cancel", IDCANCEL, tab | WS_GROUP, 212, 24, 50, 14);
  t->Item("button", "&Help", pshHelp, tab | WS_GROUP, 212, 46, 50, 14);
  t->Item("button", "&Read Only", chx1, tab | WS_GROUP | kBsAutoCheckBox, 212, 68, 50, 12);
}

// Shared by open and save; fSave changes the texts and decides which of the checks in FileOk
// apply.
BOOL RunFileDialog(OPENFILENAME* o, bool fSave) {
  g_lastError = 0;
  if (!o) {
    g_lastError = CDERR_INITIALIZATION;
    return FALSE;
  }
  if (o->lStructSize != sizeof(OPENFILENAME)) {
    g_lastError = CDERR_STRUCTSIZE;
    return FALSE;
  }
  // Checked here because the dialog procedure calls the hook at WM_INITDIALOG without a further
  // test.
  if ((o->Flags & OFN_ENABLEHOOK) && !o->lpfnHook) {
    g_lastError = CDERR_NOHOOK;
    return FALSE;
  }
  std::string tmpl;
  if (!CallerTemplate((o->Flags & OFN_ENABLETEMPLATE) != 0, (o->Flags & OFN_ENABLETEMPLATEHANDLE) != 0,
                      o->hInstance, o->lpTemplateName, &tmpl))
    return FALSE;
  DlgTemplateBuilder t;
  if (tmpl.empty()) {
    DefaultFileTemplate(&t, fSave);
    tmpl = t.bytes;
  }
  FileDlg d{o, fSave, "", "*.*", {}, ""};
  if (o->lpstrInitialDir && *o->lpstrInitialDir) d.dir = Normalise(KrnMapDosPath(o->lpstrInitialDir));
  // A missing or bad starting folder falls back to the current directory, and to the root if that
  // cannot be read.
  if (d.dir.empty() || !IsDir(d.dir)) {
    char cwd[1024];
    d.dir = getcwd(cwd, sizeof cwd) ? cwd : "/";
  }
  FileDlg* prev = g_fileStarting;
  g_fileStarting = &d;
  int r = DlgBoxFromBytesSized(o->hInstance, (const BYTE*)tmpl.data(), tmpl.size(), o->hwndOwner,
                               FileDlgProc, (LPARAM)o);
  g_fileStarting = prev;
  // A more exact error set while the dialog was being made is kept; the general one fills in when
  // there is none.
  if (r == -1 && !g_lastError) g_lastError = CDERR_DIALOGFAILURE;
  return r == IDOK;
}

// ---------------------------------------------------------------------------------------------
// Colours

struct ColorDlg {
  CHOOSECOLOR* cc;
  // The working colour. It reaches the caller's rgbResult on OK, so Cancel leaves that field
  // alone.
  COLORREF current;
};
std::unordered_map<HWND, ColorDlg*> g_colorDlgs;
ColorDlg* g_colorStarting;
constexpr int kSwatchW = 18, kSwatchH = 14, kSwatchX = 8, kSwatchY = 20, kCustomY = 120;

// The index must be from 0 to 47, since i / 16 picks one of three blue levels. Index 21 gives red
// level 1, green level 1 and blue level 1, that is RGB(128, 128, 128). Painting and clicking both
// come here, so a swatch and the colour it yields agree.
COLORREF BasicColor(int i) {
  static const BYTE kLevels[] = {0, 128, 192, 255};
  // 48 colours: the 4 x 4 x 3 mixes of these levels, in a stable order.
  int r = i % 4, g = (i / 4) % 4, b = i / 16;
  static const BYTE kBlue[] = {0, 128, 255};
  return RGB(kLevels[r], kLevels[g], kBlue[b]);
}

// Used for drawing and for hit testing alike, so the two cannot drift apart. Eight swatches make a
// row, with steps of 22 across and 18 down, in client pixels. Basic swatch 10 is column 2 of row
// 1, so it runs from (52, 38) to (70, 52).
RECT SwatchRect(int i, bool custom) {
  int col = i % 8, row = i / 8;
  int x = kSwatchX + col * (kSwatchW + 4), y = (custom ? kCustomY : kSwatchY) + row * (kSwatchH + 4);
  RECT rc = {x, y, x + kSwatchW, y + kSwatchH};
  return rc;
}

// Writes the three edits and repaints, because the black frame around the current swatch moves
// with the colour. The edits are filled even while hidden, so that OK reads the right values from
// them.
void ShowColor(HWND hDlg, COLORREF c) {
  SetDlgItemInt(hDlg, COLOR_RED, GetRValue(c), FALSE);
  SetDlgItemInt(hDlg, COLOR_GREEN, GetGValue(c), FALSE);
  SetDlgItemInt(hDlg, COLOR_BLUE, GetBValue(c), FALSE);
  InvalidateRect(hDlg, nullptr, TRUE);
}

// The colour the edits name; FALSE when one of them is not a number from 0 to 255.
bool EditedColor(HWND hDlg, COLORREF* out) {
  UINT v[3];
  const int ids[3] = {COLOR_RED, COLOR_GREEN, COLOR_BLUE};
  for (int i = 0; i < 3; i++) {
    // A caller's template may lack these edits; the caller of this function then keeps the colour
    // it had.
    if (!GetDlgItem(hDlg, ids[i])) return false;
    BOOL ok;
    v[i] = GetDlgItemInt(hDlg, ids[i], &ok, FALSE);
    if (!ok || v[i] > 255) return false;
  }
  *out = RGB((BYTE)v[0], (BYTE)v[1], (BYTE)v[2]);
  return true;
}

BOOL ColorDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto it = g_colorDlgs.find(hDlg);
  ColorDlg* d = it == g_colorDlgs.end() ? nullptr : it->second;
  if (msg == WM_INITDIALOG) {
    d = g_colorStarting;
    g_colorDlgs[hDlg] = d;
    ShowColor(hDlg, d->current);
    if (!(d->cc->Flags & CC_FULLOPEN))
      for (int id : {COLOR_RED, COLOR_GREEN, COLOR_BLUE, COLOR_ADD}) ShowWindow(GetDlgItem(hDlg, id), SW_HIDE);
    // The button has no use when the edits are already shown, and must not work when the caller
    // forbids opening them.
    if (d->cc->Flags & (CC_FULLOPEN | CC_PREVENTFULLOPEN)) EnableWindow(GetDlgItem(hDlg, psh1), FALSE);
    if (!(d->cc->Flags & CC_SHOWHELP)) ShowWindow(GetDlgItem(hDlg, pshHelp), SW_HIDE);
    if (d->cc->Flags & CC_ENABLEHOOK) return d->cc->lpfnHook(hDlg, msg, wParam, (LPARAM)d->cc) ? TRUE : FALSE;
    return TRUE;
  }
  if (!d) return FALSE;
  int step = CommonStep(g_colorDlgs, (d->cc->Flags & CC_ENABLEHOOK) ? d->cc->lpfnHook : nullptr, hDlg,
                        msg, wParam, lParam);
  if (step >= 0) return step;
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hDlg, &ps);
      for (int i = 0; i < 64; i++) {
        // Indexes 0 to 47 are the basic colours and 48 to 63 the sixteen custom slots. Slots are
        // drawn white when the caller gave no array.
        bool custom = i >= 48;
        RECT rc = SwatchRect(custom ? i - 48 : i, custom);
        COLORREF c = custom ? (d->cc->lpCustColors ? d->cc->lpCustColors[i - 48] : RGB(255, 255, 255))
                            : BasicColor(i);
        HBRUSH b = CreateSolidBrush(c);
        FillRect(hdc, &rc, b);
        DeleteObject(b);
        // The frame goes by colour, not by position, so two swatches of the same colour are both
        // marked.
        FrameRect(hdc, &rc, (HBRUSH)GetStockObject(c == d->current ? BLACK_BRUSH : GRAY_BRUSH));
      }
      EndPaint(hDlg, &ps);
      return TRUE;
    }
    case WM_LBUTTONDOWN: {
      // The short casts keep the sign of a coordinate, which a plain word would turn into a large
      // positive number.
      POINT pt = {(int)(short)LOWORD(lParam), (int)(short)HIWORD(lParam)};
      for (int i = 0; i < 64; i++) {
        bool custom = i >= 48;
        RECT rc = SwatchRect(custom ? i - 48 : i, custom);
        if (!PtInRect(&rc, pt)) continue;
        // Without the caller's array there is no colour to take, so a click on a custom slot does
        // nothing.
        if (custom && !d->cc->lpCustColors) break;
        d->current = custom ? d->cc->lpCustColors[i - 48] : BasicColor(i);
        ShowColor(hDlg, d->current);
        break;
      }
      return TRUE;
    }
    case WM_COMMAND:
      switch (wParam) {
        case IDOK: {
          COLORREF c;
          // Values typed in the edits win over the last swatch clicked. If one is not valid, the
          // colour chosen before is used without a message.
          if (EditedColor(hDlg, &c)) d->current = c;
          d->cc->rgbResult = d->current;
          EndDialog(hDlg, IDOK);
          return TRUE;
        }
        case COLOR_ADD: {
          COLORREF c;
          if (EditedColor(hDlg, &c)) d->current = c;
          if (d->cc->lpCustColors) {
            // The new colour goes to the first white slot, else the last one moves out.
            int slot = 15;
            for (int i = 0; i < 16; i++)
              if (d->cc->lpCustColors[i] == RGB(255, 255, 255)) { slot = i; break; }
            // This writes straight into the caller's array, so an added colour stays there even if
            // the dialog is then cancelled.
            d->cc->lpCustColors[slot] = d->current;
          }
          InvalidateRect(hDlg, nullptr, TRUE);
          return TRUE;
        }
        case psh1:   // "Define Custom Colors >>"
          // The controls were made with the dialog and just hidden, so opening the custom part is
          // a matter of showing them.
          for (int id : {COLOR_RED, COLOR_GREEN, COLOR_BLUE, COLOR_ADD}) ShowWindow(GetDlgItem(hDlg, id), SW_SHOW);
          return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

// ---------------------------------------------------------------------------------------------
// Fonts

struct FontDlg {
  CHOOSEFONT* cf;
  // Filled and sorted by ChooseFont before the dialog starts; the first one is the face offered
  // when the caller names none.
  std::vector<std::string> faces;
};
std::unordered_map<HWND, FontDlg*> g_fontDlgs;
FontDlg* g_fontStarting;
// The index is a pair of bits: 1 for bold, 2 for italic. The code that reads and writes the font
// depends on this order, so 3 must stay "Bold Italic".
const char* const kStyles[] = {"Regular", "Bold", "Italic", "Bold Italic"};
const int kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
// Runs in parallel with kFontColorNames: the combo box index of a name is used to look up its
// colour here, so both lists must keep the same order.
const COLORREF kFontColors[16] = {
  RGB(0, 0, 0), RGB(128, 0, 0), RGB(0, 128, 0), RGB(128, 128, 0), RGB(0, 0, 128),
  RGB(128, 0, 128), RGB(0, 128, 128), RGB(128, 128, 128), RGB(192, 192, 192), RGB(255, 0, 0),
  RGB(0, 255, 0), RGB(255, 255, 0), RGB(0, 0, 255), RGB(255, 0, 255), RGB(0, 255, 255),
  RGB(255, 255, 255)};
const char* const kFontColorNames[16] = {"Black", "Maroon", "Green", "Olive", "Navy", "Purple",
                                         "Teal", "Gray", "Silver", "Red", "Lime", "Yellow",
                                         "Blue", "Fuchsia", "Aqua", "White"};

int AddFace(const LOGFONT* plf, const TEXTMETRIC*, int, LPARAM lp) {
  std::vector<std::string>* v = (std::vector<std::string>*)lp;
  // The same family may be reported more than once, and a name already in the list is skipped.
  if (std::find(v->begin(), v->end(), plf->lfFaceName) == v->end()) v->push_back(plf->lfFaceName);
  // A value other than zero asks for the enumeration to go on.
  return 1;
}

BOOL FontDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto it = g_fontDlgs.find(hDlg);
  FontDlg* d = it == g_fontDlgs.end() ? nullptr : it->second;
  if (msg == WM_INITDIALOG) {
    d = g_fontStarting;
    g_fontDlgs[hDlg] = d;
    CHOOSEFONT* cf = d->cf;
    for (const std::string& f : d->faces) SendDlgItemMessage(hDlg, cmb1, kCbAddString, 0, (LPARAM)f.c_str());
    for (const char* s : kStyles) SendDlgItemMessage(hDlg, cmb2, kCbAddString, 0, (LPARAM)s);
    for (int s : kSizes) {
      if ((cf->Flags & CF_LIMITSIZE) && (s < cf->nSizeMin || s > cf->nSizeMax)) continue;
      char buf[8];
      wsprintf(buf, "%d", s);
      SendDlgItemMessage(hDlg, cmb3, kCbAddString, 0, (LPARAM)buf);
    }
    for (const char* s : kFontColorNames) SendDlgItemMessage(hDlg, cmb4, kCbAddString, 0, (LPARAM)s);
    // The defaults are Regular and 10 points; a caller's font replaces them when the flag and the
    // pointer are both there.
    int style = 0, size = 10;
    std::string face = d->faces.empty() ? "" : d->faces[0];
    if ((cf->Flags & CF_INITTOLOGFONTSTRUCT) && cf->lpLogFont) {
      const LOGFONT* lf = cf->lpLogFont;
      if (lf->lfFaceName[0]) face = lf->lfFaceName;
      style = (lf->lfWeight >= FW_BOLD ? 1 : 0) + (lf->lfItalic ? 2 : 0);
      HDC hdc = GetDC(0);
      int h = lf->lfHeight < 0 ? -lf->lfHeight : lf->lfHeight;
      // Pixels become points, rounded by adding half the divisor. At 96 dots per inch a height of
      // 13 gives (936 + 48) / 96, which is 10. A height of 0 keeps the default size.
      if (h) size = (h * 72 + GetDeviceCaps(hdc, LOGPIXELSY) / 2) / GetDeviceCaps(hdc, LOGPIXELSY);
      ReleaseDC(0, hdc);
      CheckDlgButton(hDlg, chx1, lf->lfStrikeOut ? 1 : 0);
      CheckDlgButton(hDlg, chx2, lf->lfUnderline ? 1 : 0);
    }
    // Face and size are set as text, not as a selection, so a value that is missing from the list
    // can still be shown.
    SetDlgItemText(hDlg, cmb1, face.c_str());
    SendDlgItemMessage(hDlg, cmb2, kCbSetCurSel, (WPARAM)style, 0);
    SetDlgItemInt(hDlg, cmb3, (UINT)size, FALSE);
    // A colour that is not among the sixteen shows as entry 0, Black.
    int ci = 0;
    for (int i = 0; i < 16; i++)
      if (kFontColors[i] == cf->rgbColors) ci = i;
    SendDlgItemMessage(hDlg, cmb4, kCbSetCurSel, (WPARAM)ci, 0);
    if (!(cf->Flags & CF_EFFECTS))
      for (int id : {chx1, chx2, cmb4, stc4}) ShowWindow(GetDlgItem(hDlg, id), SW_HIDE);
    if (cf->Flags & CF_ENABLEHOOK) return cf->lpfnHook(hDlg, msg, wParam, (LPARAM)cf) ? TRUE : FALSE;
    return TRUE;
  }
  if (!d) return FALSE;
  CHOOSEFONT* cf = d->cf;
  int step = CommonStep(g_fontDlgs, (cf->Flags & CF_ENABLEHOOK) ? cf->lpfnHook : nullptr, hDlg, msg,
                        wParam, lParam);
  if (step >= 0) return step;
  if (msg != WM_COMMAND || wParam != IDOK) return FALSE;
  std::string face = ItemText(hDlg, cmb1);
  bool known = false;
  for (const std::string& f : d->faces)
    if (lstrcmpi(f.c_str(), face.c_str()) == 0) {
      // The comparison ignores case, and the list's own spelling replaces what was typed. An
      // unknown name is accepted unless CF_FORCEFONTEXIST is set.
      face = f;
      known = true;
    }
  if (face.empty() || ((cf->Flags & CF_FORCEFONTEXIST) && !known)) {
    Box(hDlg, "There is no font with that name.\nChoose a font from the list of fonts.",
        MB_OK | MB_ICONEXCLAMATION);
    return TRUE;
  }
  BOOL ok;
  int size = (int)GetDlgItemInt(hDlg, cmb3, &ok, FALSE);
  if (!ok || size <= 0 || size > 999) {
    Box(hDlg, "Size must be a number.", MB_OK | MB_ICONEXCLAMATION);
    return TRUE;
  }
  if ((cf->Flags & CF_LIMITSIZE) && (size < cf->nSizeMin || size > cf->nSizeMax)) {
    char buf[96];
    wsprintf(buf, "Size must be between %d and %d points.", cf->nSizeMin, cf->nSizeMax);
    Box(hDlg, buf, MB_OK | MB_ICONEXCLAMATION);
    return TRUE;
  }
  LRESULT style = SendDlgItemMessage(hDlg, cmb2, kCbGetCurSel, 0, 0);
  // No selection in the style list counts as Regular, which also keeps the index within kStyles
  // below.
  if (style < 0 || style > 3) style = 0;
  if (cf->lpLogFont) {
    LOGFONT* lf = cf->lpLogFont;
    // The structure is rebuilt from zero, so fields the caller had set, such as width or
    // escapement, do not survive. Without CF_EFFECTS strikeout and underline stay off.
    memset(lf, 0, sizeof *lf);
    HDC hdc = GetDC(0);
    // Points become pixels, and the minus sign asks for character height, not cell height. Adding
    // 36 rounds: 10 points at 96 dots per inch give -(960 + 36) / 72, which is -13. WM_INITDIALOG
    // turns that 13 back into 10.
    lf->lfHeight = -(size * GetDeviceCaps(hdc, LOGPIXELSY) + 36) / 72;
    ReleaseDC(0, hdc);
    lf->lfWeight = (style & 1) ? FW_BOLD : FW_NORMAL;
    lf->lfItalic = (style & 2) ? 1 : 0;
    if (cf->Flags & CF_EFFECTS) {
      lf->lfStrikeOut = IsDlgButtonChecked(hDlg, chx1) ? 1 : 0;
      lf->lfUnderline = IsDlgButtonChecked(hDlg, chx2) ? 1 : 0;
    }
    lf->lfCharSet = ANSI_CHARSET;
    lstrcpyn(lf->lfFaceName, face.c_str(), LF_FACESIZE);
  }
  // The unit is a tenth of a point, so 12 points are stored as 120.
  cf->iPointSize = size * 10;
  if (cf->Flags & CF_EFFECTS) {
    LRESULT ci = SendDlgItemMessage(hDlg, cmb4, kCbGetCurSel, 0, 0);
    if (ci >= 0 && ci < 16) cf->rgbColors = kFontColors[ci];
  }
  cf->nFontType = (WORD)(SCREEN_FONTTYPE | ((style & 1) ? BOLD_FONTTYPE : REGULAR_FONTTYPE) |
                         ((style & 2) ? ITALIC_FONTTYPE : 0));
  // The copy has no length limit. The longest name, "Bold Italic", needs 12 bytes with its closing
  // zero, so the caller's buffer must hold that many.
  if ((cf->Flags & CF_USESTYLE) && cf->lpszStyle) lstrcpy(cf->lpszStyle, kStyles[style]);
  EndDialog(hDlg, IDOK);
  return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Printing

struct PrintDlgRec { PRINTDLG* pd; bool fSetup; };
std::unordered_map<HWND, PrintDlgRec*> g_printDlgs;
PrintDlgRec* g_printStarting;

bool MakeDevNames(PRINTDLG* pd) {
  // A block the caller passed in is kept as it is. A new one stays in the structure even if the
  // dialog is cancelled, and a later call with the same structure uses it again.
  if (pd->hDevNames) return true;
  pd->hDevNames = DlgMakeDevNames(DLG_PRINTER_DRIVER, DLG_PRINTER_DEVICE, DLG_PRINTER_PORT);
  if (!pd->hDevNames) g_lastError = CDERR_MEMALLOCFAILURE;
  return pd->hDevNames != 0;
}

BOOL PrintDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto it = g_printDlgs.find(hDlg);
  PrintDlgRec* d = it == g_printDlgs.end() ? nullptr : it->second;
  if (msg == WM_INITDIALOG) {
    d = g_printStarting;
    g_printDlgs[hDlg] = d;
    PRINTDLG* pd = d->pd;
    SetDlgItemText(hDlg, stc1, DLG_PRINTER_DEVICE " on " DLG_PRINTER_PORT);
    if (d->fSetup && !(pd->Flags & PD_SHOWHELP)) ShowWindow(GetDlgItem(hDlg, pshHelp), SW_HIDE);
    if (!d->fSetup) {
      // When both flags are set, the page range wins over the selection; with neither, the first
      // button, for the whole document, is checked.
      int r = (pd->Flags & PD_PAGENUMS) ? rad3 : (pd->Flags & PD_SELECTION) ? rad2 : rad1;
      CheckRadioButton(hDlg, rad1, rad3, r);
      if (pd->Flags & PD_NOSELECTION) EnableWindow(GetDlgItem(hDlg, rad2), FALSE);
      if (pd->Flags & PD_NOPAGENUMS)
        for (int id : {rad3, edt1, edt2}) EnableWindow(GetDlgItem(hDlg, id), FALSE);
      SetDlgItemInt(hDlg, edt1, pd->nFromPage, FALSE);
      SetDlgItemInt(hDlg, edt2, pd->nToPage, FALSE);
      // A count of 0 is shown as 1, since OK would refuse 0.
      SetDlgItemInt(hDlg, edt3, pd->nCopies ? pd->nCopies : 1, FALSE);
    }
    // Setup and print have separate hooks with separate flags. The same choice is made again below
    // for later messages, so a change here belongs there too.
    COMMDLGHOOKPROC hook = d->fSetup ? ((pd->Flags & PD_ENABLESETUPHOOK) ? pd->lpfnSetupHook : nullptr)
                                     : ((pd->Flags & PD_ENABLEPRINTHOOK) ? pd->lpfnPrintHook : nullptr);
    if (hook) return hook(hDlg, msg, wParam, (LPARAM)pd) ? TRUE : FALSE;
    return TRUE;
  }
  if (!d) return FALSE;
  PRINTDLG* pd = d->pd;
  COMMDLGHOOKPROC hook = d->fSetup ? ((pd->Flags & PD_ENABLESETUPHOOK) ? pd->lpfnSetupHook : nullptr)
                                   : ((pd->Flags & PD_ENABLEPRINTHOOK) ? pd->lpfnPrintHook : nullptr);
  int step = CommonStep(g_printDlgs, hook, hDlg, msg, wParam, lParam);
  if (step >= 0) return step;
  if (msg != WM_COMMAND || wParam != IDOK) return FALSE;
  if (!d->fSetup) {
    BOOL ok;
    UINT copies = GetDlgItemInt(hDlg, edt3, &ok, FALSE);
    if (!ok || copies < 1 || copies > 999) {
      Box(hDlg, "Copies must be a number from 1 to 999.", MB_OK | MB_ICONEXCLAMATION);
      return TRUE;
    }
    // Both bits are cleared first so that the flags reflect the button now checked; with neither
    // set, the whole document is meant.
    pd->Flags &= ~(PD_SELECTION | PD_PAGENUMS);
    if (IsDlgButtonChecked(hDlg, rad2)) pd->Flags |= PD_SELECTION;
    if (IsDlgButtonChecked(hDlg, rad3)) {
      BOOL okFrom, okTo;
      UINT from = GetDlgItemInt(hDlg, edt1, &okFrom, FALSE), to = GetDlgItemInt(hDlg, edt2, &okTo, FALSE);
      // A maximum of 0 means that the caller set no limits, and just the order is checked. With
      // limits 1 to 5, pages 2 to 6 are refused and 2 to 5 pass.
      if (!okFrom || !okTo || from > to || (pd->nMaxPage && (from < pd->nMinPage || to > pd->nMaxPage))) {
        Box(hDlg, "The page range is not valid.", MB_OK | MB_ICONEXCLAMATION);
        return TRUE;
      }
      pd->Flags |= PD_PAGENUMS;
      pd->nFromPage = (WORD)from;
      pd->nToPage = (WORD)to;
    }
    pd->nCopies = (WORD)copies;
  }
  // The setup dialog has no fields to read back, so its OK comes straight here.
  EndDialog(hDlg, IDOK);
  return TRUE;
}

}  // namespace

// The value lasts until the next dialog call resets it, so it should be read right after a FALSE.
DWORD CommDlgExtendedError() { return g_lastError; }

// Builds one block with a header of offsets followed by the three strings. A null name is stored
// as an empty string. The handle comes back unlocked, and 0 means that memory ran out.
HGLOBAL DlgMakeDevNames(LPCSTR driver, LPCSTR device, LPCSTR port) {
  const char* names[3] = {driver ? driver : "", device ? device : "", port ? port : ""};
  DWORD cb = dnSize;
  for (const char* n : names) cb += (DWORD)strlen(n) + 1;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, cb);
  BYTE* p = h ? (BYTE*)GlobalLock(h) : nullptr;
  if (!p) return h ? GlobalFree(h) : 0;
  WORD off = dnSize;
  const WORD offs[3] = {dnDriverOffset, dnDeviceOffset, dnOutputOffset};
  for (int i = 0; i < 3; i++) {
    // Offsets count from the start of the block. Names of 1, 3 and 1 characters start at dnSize,
    // dnSize + 2 and dnSize + 6, because the closing zero of each is counted.
    SetWord(p, offs[i], off);
    strcpy((char*)p + off, names[i]);
    off = (WORD)(off + strlen(names[i]) + 1);
  }
  SetWord(p, dnDefault, DN_DEFAULTPRN);
  GlobalUnlock(h);
  return h;
}

BOOL GetOpenFileName(OPENFILENAME* o) { return RunFileDialog(o, false); }
BOOL GetSaveFileName(OPENFILENAME* o) { return RunFileDialog(o, true); }

// Answers 0 on success, -1 when there is no name to give, and otherwise the buffer size needed.
// "C:\DOCS\A.TXT" has the title "A.TXT", so a buffer under 6 bytes gets 6 back and is not written
// to.
short GetFileTitle(LPCSTR lpszFile, LPSTR lpszTitle, WORD cbBuf) {
  if (!lpszFile || !*lpszFile) return -1;
  const char* t = lpszFile;
  for (const char* p = lpszFile; *p; p++)
    if (*p == '/' || *p == '\\' || *p == ':') t = p + 1;
  // The path ends in a separator, so it names a folder or a drive and has no title.
  if (!*t) return -1;
  short need = (short)(strlen(t) + 1);
  if (!lpszTitle || cbBuf < (WORD)need) return need;
  memcpy(lpszTitle, t, need);
  return 0;
}

BOOL ChooseColor(CHOOSECOLOR* cc) {
  g_lastError = 0;
  if (!cc || cc->lStructSize != sizeof(CHOOSECOLOR)) {
    g_lastError = CDERR_STRUCTSIZE;
    return FALSE;
  }
  if ((cc->Flags & CC_ENABLEHOOK) && !cc->lpfnHook) {
    g_lastError = CDERR_NOHOOK;
    return FALSE;
  }
  std::string tmpl;
  if (!CallerTemplate((cc->Flags & CC_ENABLETEMPLATE) != 0, (cc->Flags & CC_ENABLETEMPLATEHANDLE) != 0,
                      (HINSTANCE)cc->hInstance, cc->lpTemplateName, &tmpl))
    return FALSE;
  if (tmpl.empty()) {
    DlgTemplateBuilder t;
    t.Begin(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 20, 20, 300, 124, "Color", 8, "Helv");
    DWORD tab = WS_VISIBLE | WS_TABSTOP;
    t.Item("static", "&Basic Colors:", -1, WS_VISIBLE, 4, 2, 100, 8);
    t.Item("static", "&Custom Colors:", -1, WS_VISIBLE, 4, 62, 100, 8);
    t.Item("button", "&Define Custom Colors >>", psh1, tab | WS_GROUP, 4, 102, 138, 14);
    t.Item("static", "&Red:", -1, WS_VISIBLE | WS_GROUP, 152, 20, 40, 8);
    t.Item("edit", "", COLOR_RED, tab | WS_BORDER | WS_GROUP, 194, 18, 24, 12);
    t.Item("static", "&Green:", -1, WS_VISIBLE | WS_GROUP, 152, 36, 40, 8);
    t.Item("edit", "", COLOR_GREEN, tab | WS_BORDER | WS_GROUP, 194, 34, 24, 12);
    t.Item("static", "Bl&ue:", -1, WS_VISIBLE | WS_GROUP, 152, 52, 40, 8);
    t.Item("edit", "", COLOR_BLUE, tab | WS_BORDER | WS_GROUP, 194, 50, 24, 12);
    t.Item("button", "&Add to Custom Colors", COLOR_ADD, tab | WS_GROUP, 152, 70, 140, 14);
    t.Item("button", "OK", IDOK, tab | WS_GROUP | kBsDefPushButton, 152, 102, 44, 14);
    t.Item("button", "Cancel", IDCANCEL, tab | WS_GROUP, 200, 102, 44, 14);
    tmpl = t.bytes;
  }
  // The caller's colour is the starting one just when CC_RGBINIT says that the field is filled in;
  // otherwise black is.
  ColorDlg d{cc, (cc->Flags & CC_RGBINIT) ? cc->rgbResult : RGB(0, 0, 0)};
  ColorDlg* prev = g_colorStarting;
  g_colorStarting = &d;
  int r = DlgBoxFromBytesSized(0, (const BYTE*)tmpl.data(), tmpl.size(), cc->hwndOwner, ColorDlgProc,
                               (LPARAM)cc);
  g_colorStarting = prev;
  if (r == -1) g_lastError = CDERR_DIALOGFAILURE;
  return r == IDOK;
}

BOOL ChooseFont(CHOOSEFONT* cf) {
  g_lastError = 0;
  if (!cf || cf->lStructSize != sizeof(CHOOSEFONT)) {
    g_lastError = CDERR_STRUCTSIZE;
    return FALSE;
  }
  if ((cf->Flags & CF_ENABLEHOOK) && !cf->lpfnHook) {
    g_lastError = CDERR_NOHOOK;
    return FALSE;
  }
  // With the bounds reversed no size could pass the check on OK, so the dialog is not opened.
  if ((cf->Flags & CF_LIMITSIZE) && cf->nSizeMax < cf->nSizeMin) {
    g_lastError = CFERR_MAXLESSTHANMIN;
    return FALSE;
  }
  FontDlg d{cf, {}};
  HDC hdc = GetDC(0);
  EnumFontFamilies(hdc, nullptr, AddFace, (LPARAM)&d.faces);
  ReleaseDC(0, hdc);
  // The dialog takes its default face from this list, so an empty one is reported before a window
  // is made.
  if (d.faces.empty()) {
    g_lastError = CFERR_NOFONTS;
    return FALSE;
  }
  // The order goes by byte value, so capitals come before small letters.
  std::sort(d.faces.begin(), d.faces.end());
  std::string tmpl;
  if (!CallerTemplate((cf->Flags & CF_ENABLETEMPLATE) != 0, (cf->Flags & CF_ENABLETEMPLATEHANDLE) != 0,
                      cf->hInstance, cf->lpTemplateName, &tmpl))
    return FALSE;
  if (tmpl.empty()) {
    DlgTemplateBuilder t;
    t.Begin(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 13, 54, 264, 147, "Font", 8, "Helv");
    DWORD tab = WS_VISIBLE | WS_TABSTOP;
    t.Item("static", "&Font:", stc1, WS_VISIBLE, 6, 3, 40, 9);
    t.Item("combobox", "", cmb1, tab | WS_VSCROLL | WS_GROUP | kCbsDropDown, 6, 13, 94, 54);
    t.Item("static", "Font St&yle:", stc2, WS_VISIBLE | WS_GROUP, 108, 3, 44, 9);
    t.Item("combobox", "", cmb2, tab | WS_VSCROLL | WS_GROUP | kCbsDropDownList, 108, 13, 64, 54);
    t.Item("static", "&Size:", stc3, WS_VISIBLE | WS_GROUP, 179, 3, 30, 9);
    t.Item("combobox", "", cmb3, tab | WS_VSCROLL | WS_GROUP | kCbsDropDown, 179, 13, 32, 54);
    t.Item("button", "OK", IDOK, tab | WS_GROUP | kBsDefPushButton, 218, 6, 40, 14);
    t.Item("button", "Cancel", IDCANCEL, tab | WS_GROUP, 218, 23, 40, 14);
    t.Item("button", "Effects", -1, WS_VISIBLE | WS_GROUP | 0x07, 6, 72, 84, 64);
    t.Item("button", "Stri&keout", chx1, tab | WS_GROUP | kBsAutoCheckBox, 10, 82, 49, 10);
    t.Item("button", "&Underline", chx2, tab | kBsAutoCheckBox, 10, 94, 51, 10);
    t.Item("static", "&Color:", stc4, WS_VISIBLE | WS_GROUP, 10, 110, 30, 9);
    t.Item("combobox", "", cmb4, tab | WS_VSCROLL | WS_GROUP | kCbsDropDownList, 10, 120, 74, 100);
    t.Item("static", "AaBbYyZz", stc5, WS_VISIBLE | WS_GROUP | 0x01, 98, 80, 160, 50);
    tmpl = t.bytes;
  }
  FontDlg* prev = g_fontStarting;
  g_fontStarting = &d;
  int r = DlgBoxFromBytesSized(cf->hInstance, (const BYTE*)tmpl.data(), tmpl.size(), cf->hwndOwner,
                               FontDlgProc, (LPARAM)cf);
  g_fontStarting = prev;
  if (r == -1) g_lastError = CDERR_DIALOGFAILURE;
  return r == IDOK;
}

BOOL PrintDlg(PRINTDLG* pd) {
  g_lastError = 0;
  if (!pd || pd->lStructSize != sizeof(PRINTDLG)) {
    g_lastError = CDERR_STRUCTSIZE;
    return FALSE;
  }
  // This comes before the test for PD_RETURNDEFAULT, so a caller that wants no dialog still gets
  // the printer names.
  if (!MakeDevNames(pd)) return FALSE;
  bool fSetup = (pd->Flags & PD_PRINTSETUP) != 0;
  if (!(pd->Flags & PD_RETURNDEFAULT)) {
    std::string tmpl;
    bool byName = (pd->Flags & (fSetup ? PD_ENABLESETUPTEMPLATE : PD_ENABLEPRINTTEMPLATE)) != 0;
    HGLOBAL hTmpl = fSetup ? pd->hSetupTemplate : pd->hPrintTemplate;
    // A flag without a handle does not count, and the name or the built-in template is used
    // instead.
    bool byHandle = (pd->Flags & (fSetup ? PD_ENABLESETUPTEMPLATEHANDLE : PD_ENABLEPRINTTEMPLATEHANDLE)) != 0 && hTmpl;
    if (!CallerTemplate(byName, byHandle, byHandle ? (HINSTANCE)hTmpl : pd->hInstance,
                        fSetup ? pd->lpSetupTemplateName : pd->lpPrintTemplateName, &tmpl))
      return FALSE;
    if (tmpl.empty()) {
      DlgTemplateBuilder t;
      DWORD tab = WS_VISIBLE | WS_TABSTOP;
      if (fSetup) {
        t.Begin(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 30, 23, 240, 60, "Print Setup", 8, "Helv");
        t.Item("static", "Printer:", -1, WS_VISIBLE, 6, 8, 40, 9);
        t.Item("static", "", stc1, WS_VISIBLE | 0x80, 46, 8, 140, 9);
        t.Item("button", "OK", IDOK, tab | WS_GROUP | kBsDefPushButton, 190, 6, 44, 14);
        t.Item("button", "Cancel", IDCANCEL, tab | WS_GROUP, 190, 24, 44, 14);
        t.Item("button", "&Help", pshHelp, tab | WS_GROUP, 190, 42, 44, 14);
      } else {
        t.Begin(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 36, 52, 225, 112, "Print", 8, "Helv");
        t.Item("static", "Printer:", -1, WS_VISIBLE, 4, 4, 40, 9);
        t.Item("static", "", stc1, WS_VISIBLE | 0x80, 44, 4, 120, 9);
        t.Item("button", "Print Range", -1, WS_VISIBLE | 0x07, 4, 20, 132, 64);
        t.Item("button", "&All", rad1, tab | WS_GROUP | kBsAutoRadio, 10, 32, 76, 12);
        t.Item("button", "S&election", rad2, WS_VISIBLE | kBsAutoRadio, 10, 46, 76, 12);
        t.Item("button", "&Pages", rad3, WS_VISIBLE | kBsAutoRadio, 10, 60, 76, 12);
        t.Item("static", "&From:", -1, WS_VISIBLE | WS_GROUP, 20, 72, 24, 9);
        t.Item("edit", "", edt1, tab | WS_BORDER | WS_GROUP, 44, 70, 26, 12);
        t.Item("static", "&To:", -1, WS_VISIBLE, 74, 72, 16, 9);
        t.Item("edit", "", edt2, tab | WS_BORDER | WS_GROUP, 90, 70, 26, 12);
        t.Item("static", "&Copies:", -1, WS_VISIBLE | WS_GROUP, 4, 94, 40, 9);
        t.Item("edit", "", edt3, tab | WS_BORDER | WS_GROUP, 44, 92, 26, 12);
        t.Item("button", "OK", IDOK, tab | WS_GROUP | kBsDefPushButton, 174, 4, 44, 14);
        t.Item("button", "Cancel", IDCANCEL, tab | WS_GROUP, 174, 22, 44, 14);
      }
      tmpl = t.bytes;
    }
    // One record type serves both dialogs; fSetup tells the shared procedure which controls and
    // which hook belong to this one.
    PrintDlgRec d{pd, fSetup};
    PrintDlgRec* prev = g_printStarting;
    g_printStarting = &d;
    int r = DlgBoxFromBytesSized(pd->hInstance, (const BYTE*)tmpl.data(), tmpl.size(), pd->hwndOwner,
                                 PrintDlgProc, (LPARAM)pd);
    g_printStarting = prev;
    if (r == -1) g_lastError = CDERR_DIALOGFAILURE;
    if (r != IDOK) return FALSE;
  }
  // Reached after OK, or directly with PD_RETURNDEFAULT. If both flags are set, a full device
  // context is made, not an information context.
  if (pd->Flags & (PD_RETURNDC | PD_RETURNIC)) {
    HDC h = (pd->Flags & PD_RETURNDC)
                ? CreateDC(DLG_PRINTER_DRIVER, DLG_PRINTER_DEVICE, DLG_PRINTER_PORT, nullptr)
                : CreateIC(DLG_PRINTER_DRIVER, DLG_PRINTER_DEVICE, DLG_PRINTER_PORT, nullptr);
    // The same error code covers both kinds of context. What the user chose is already in the
    // structure by then, although the call answers FALSE.
    if (!h) {
      g_lastError = PDERR_CREATEICFAILURE;
      return FALSE;
    }
    pd->hDC = h;
  }
  return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Help

namespace {
// Upper-cased names of the help files already reported, kept for the life of the program.
std::set<std::string> g_helpTold;
}

BOOL WinHelp(HWND hwnd, LPCSTR lpszHelpFile, UINT uCommand, DWORD) {
  // There is nothing to close, so a request to quit succeeds without a message.
  if (uCommand == HELP_QUIT) return TRUE;
  std::string file = lpszHelpFile ? lpszHelpFile : "";
  for (char& c : file) c = AnsiUpperChar(c);
  // The insertion succeeds just the first time, so repeated requests do not pile up message boxes.
  // "Editor.hlp" and "EDITOR.HLP" count as one file because of the upper-casing, while the message
  // shows the caller's spelling.
  if (g_helpTold.insert(file).second) {
    std::string text = "Help is not installed.";
    if (!file.empty()) text = std::string(lpszHelpFile) + "\n" + text;
    MessageBox(hwnd && IsWindow(hwnd) ? hwnd : 0, text.c_str(), "Help", MB_OK | MB_ICONINFORMATION);
  }
  return FALSE;
}
