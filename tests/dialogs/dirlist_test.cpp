// Directory lists with the real controls: LB_DIR and CB_DIR by attribute, DlgDirList changing
// folders and writing back the pattern and the path, DlgDirSelect on files, folders and
// drives, and the drives list of the file dialog. A temporary tree holds two mapped drives:
//   c/apps/{report.app notes.txt Mixed.Txt readme locked.txt(read-only) .hidden.txt}
//   c/apps/sub/inner.dat, c/apps/.cache/, d/
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/dialogs/dlgtest.h"

namespace {

enum : int { kList = 10, kPath = 11, kCombo = 12 };

class DirListTest : public ::testing::Test {
 protected:
  std::string root, prevIni, prevCwd;
  bool hadIni = false;
  HWND host = 0, list = 0, path = 0, combo = 0;

  // The path is relative to root. A failed ASSERT leaves Touch but not SetUp, which goes on with
  // the remaining files.
  void Touch(const std::string& rel) {
    FILE* f = fopen((root + "/" + rel).c_str(), "w");
    ASSERT_NE(f, nullptr) << rel;
    fputs("x", f);
    fclose(f);
  }

  void SetUp() override {
    char tmpl[] = "/tmp/fdxdirXXXXXX";
    // mkdtemp writes the generated name over the X's, so the template has to be a writable array.
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    char real[PATH_MAX];
    root = realpath(tmpl, real) ? real : tmpl;   // the current folder is read back canonical
    // Parents come before their children, because mkdir makes one level at a time.
    for (const char* d : {"/c", "/c/apps", "/c/apps/sub", "/c/apps/.cache", "/d"})
      mkdir((root + d).c_str(), 0700);
    for (const char* f : {"c/apps/report.app", "c/apps/notes.txt", "c/apps/Mixed.Txt",
                          "c/apps/readme", "c/apps/locked.txt", "c/apps/.hidden.txt",
                          "c/apps/sub/inner.dat"})
      Touch(f);
    // Without write permission the file stands for the read-only attribute that the LB_DIR rows
    // ask for.
    chmod((root + "/c/apps/locked.txt").c_str(), 0444);
    // The old value is copied into a string before setenv replaces it, since getenv's pointer may
    // not outlive that. hadIni keeps an unset variable apart from an empty one, so TearDown can
    // restore either.
    const char* ini = getenv("FORMIDEX_WININI");
    hadIni = ini != nullptr;
    prevIni = ini ? ini : "";
    std::string iniPath = root + "/win.ini";
    FILE* f = fopen(iniPath.c_str(), "w");
    ASSERT_NE(f, nullptr);
    // Maps C: and D: to two folders of the tree, so that a host path such as root/c/apps has the
    // DOS name C:\APPS.
    fprintf(f, "[Drives]\nC=%s/c\nD=%s/d\n", root.c_str(), root.c_str());
    fclose(f);
    setenv("FORMIDEX_WININI", iniPath.c_str(), 1);
    char* cwd = getcwd(nullptr, 0);
    prevCwd = cwd ? cwd : "/";
    free(cwd);
    // The relative patterns in the tests start from here, that is from C:\APPS.
    ASSERT_EQ(chdir((root + "/c/apps").c_str()), 0);

    TstBegin();
    ASSERT_TRUE(CtlRegisterClasses(0));
    DlgSetScriptedAnswer(nullptr, nullptr);
    host = CreateWindow("static", "", WS_POPUP | WS_VISIBLE, 0, 0, 500, 300, 0, 0, 0, nullptr);
    // There is no LBS_SORT, so entries keep the order in which they were added; the tests of the
    // order and of the returned index rely on it. For a child window the menu argument is its id.
    list = CreateWindow("listbox", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 10, 10, 200, 200, host,
                        (HMENU)kList, 0, nullptr);
    path = CreateWindow("static", "", WS_CHILD | WS_VISIBLE, 220, 10, 200, 20, host,
                        (HMENU)kPath, 0, nullptr);
    combo = CreateWindow("combobox", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST,
                         220, 40, 150, 120, host, (HMENU)kCombo, 0, nullptr);
    ASSERT_TRUE(host && list && path && combo);
  }

  void TearDown() override {
    TstSetModalScript(nullptr, nullptr);
    TstEnd();
    // The process has to leave the tree before it is removed, and later tests expect the folder
    // they started in.
    if (chdir(prevCwd.c_str()) != 0) ADD_FAILURE() << "cannot return to " << prevCwd;
    if (hadIni)
      setenv("FORMIDEX_WININI", prevIni.c_str(), 1);
    else
      unsetenv("FORMIDEX_WININI");
    // FTW_DEPTH visits a folder's contents before the folder, as remove needs it empty; FTW_PHYS
    // keeps the walk from following symbolic links out of the tree.
    nftw(root.c_str(),
         [](const char* p, const struct stat*, int, struct FTW*) { return remove(p); }, 16,
         FTW_DEPTH | FTW_PHYS);
  }

  // Serves list boxes and combo boxes alike, through the pair of messages passed in. The buffer is
  // emptied for each entry, so a failed read gives an empty string and not the previous name.
  std::vector<std::string> Entries(HWND h, UINT countMsg = LB_GETCOUNT, UINT textMsg = LB_GETTEXT) {
    std::vector<std::string> v;
    int n = (int)SendMessage(h, countMsg, 0, 0);
    for (int i = 0; i < n; i++) {
      char buf[256] = "";
      SendMessage(h, textMsg, (WPARAM)i, (LPARAM)buf);
      v.push_back(buf);
    }
    return v;
  }
  static std::vector<std::string> Sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
  }
  std::string Cwd() {
    char* c = getcwd(nullptr, 0);
    std::string s = c ? c : "";
    free(c);
    return s;
  }
  // The search from -1 covers the whole list and wants the full text. If nothing matches, the
  // resulting -1 clears the selection, so a missing entry shows up as no selection.
  void Select(HWND h, const char* text) {
    SendMessage(h, LB_SETCURSEL, (WPARAM)SendMessage(h, LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)text), 0);
  }
};

}  // namespace

TEST_F(DirListTest, ListDirTakesTheKindsTheAttributesAsk) {
  using V = std::vector<std::string>;
  // Names are listed in upper case. The read-only file counts as a plain one, while the hidden one
  // has to be asked for.
  const V kFiles = {"LOCKED.TXT", "MIXED.TXT", "NOTES.TXT", "README", "REPORT.APP"};
  auto with = [](V v, V more) {
    v.insert(v.end(), more.begin(), more.end());
    return v;
  };
  struct Case { const char* name; WPARAM attrs; const char* spec; V want; };
  const Case kCases[] = {
    {"plain files, read-only too", DDL_READWRITE, "*.*", kFiles},
    {"hidden files on request", DDL_HIDDEN, "*.*", with(kFiles, {".HIDDEN.TXT"})},
    {"read-only alone", DDL_EXCLUSIVE | DDL_READONLY, "*.*", {"LOCKED.TXT"}},
    {"pattern ignores case", DDL_READWRITE, "*.txt", {"LOCKED.TXT", "MIXED.TXT", "NOTES.TXT"}},
    {"names without extension", DDL_READWRITE, "*.", {"README"}},
    {"folders with the files", DDL_DIRECTORY, "*.*", with(kFiles, {"[..]", "[SUB]"})},
    {"folders alone", DDL_EXCLUSIVE | DDL_DIRECTORY, "*.*", {"[..]", "[SUB]"}},
    {"hidden files and folders alone", DDL_EXCLUSIVE | DDL_DIRECTORY | DDL_HIDDEN, "*.*",
     {".HIDDEN.TXT", "[..]", "[.CACHE]", "[SUB]"}},
    {"drives alone", DDL_EXCLUSIVE | DDL_DRIVES, "*.*", {"[-c-]", "[-d-]"}},
    {"drive root has no parent", DDL_EXCLUSIVE | DDL_DIRECTORY, "C:\\*.*", {"[APPS]"}},
    {"parent never above the root", DDL_EXCLUSIVE | DDL_DIRECTORY, "..\\..\\*.*", {"[APPS]"}},
    {"relative folder in any case", DDL_READWRITE, "SUB\\*.*", {"INNER.DAT"}},
    {"forward slashes", DDL_READWRITE, "c:/apps/sub/*.dat", {"INNER.DAT"}},
    {"nothing matches", DDL_READWRITE, "*.xyz", {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // LB_DIR adds to what the list holds, so each row starts from an empty one.
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    LRESULT r = SendMessage(list, LB_DIR, c.attrs, (LPARAM)c.spec);
    V got = Entries(list);
    EXPECT_EQ(Sorted(got), Sorted(c.want));
    // LB_DIR answers the index of the last entry added: the five plain files give 4, and no match
    // gives LB_ERR.
    EXPECT_EQ(r, c.want.empty() ? LB_ERR : (LRESULT)got.size() - 1);
  }
}

TEST_F(DirListTest, ListDirAddsFilesThenFoldersThenDrivesAndRefusesBadPaths) {
  SendMessage(list, LB_DIR, DDL_DIRECTORY | DDL_DRIVES, (LPARAM) "*.APP");
  SendMessage(list, LB_DIR, DDL_EXCLUSIVE | DDL_DIRECTORY | DDL_DRIVES, (LPARAM) "*.*");
  // The first call gives REPORT.APP and the drives: the pattern *.APP also applies to folders, so
  // [..] and [SUB] drop out, but not to drives. The second call adds its four entries after those
  // three, folders before drives.
  EXPECT_EQ(Entries(list), (std::vector<std::string>{"REPORT.APP", "[-c-]", "[-d-]", "[..]",
                                                      "[SUB]", "[-c-]", "[-d-]"}));
  for (const char* bad : {"Z:\\*.*", "NOWHERE\\*.*", "readme\\*.*"}) {
    SCOPED_TRACE(bad);
    // The three ways to fail are a drive that is not mapped, a folder that does not exist and a
    // file used as a folder.
    EXPECT_EQ(SendMessage(list, LB_DIR, DDL_READWRITE, (LPARAM)bad), LB_ERR);
  }
  // An owner-drawn list without strings is refused: it would keep pointers, not names.
  HWND owned = CreateWindow("listbox", "", WS_CHILD | LBS_OWNERDRAWFIXED, 0, 0, 50, 50, host,
                            (HMENU)20, 0, nullptr);
  EXPECT_EQ(SendMessage(owned, LB_DIR, DDL_READWRITE, (LPARAM) "*.*"), LB_ERR);
  EXPECT_EQ(SendMessage(owned, LB_GETCOUNT, 0, 0), 0);
  // A combo box lists through its own list.
  EXPECT_EQ(SendMessage(combo, CB_DIR, DDL_EXCLUSIVE | DDL_DRIVES, (LPARAM) "*.*"), 1);
  EXPECT_EQ(Entries(combo, CB_GETCOUNT, CB_GETLBTEXT), (std::vector<std::string>{"[-c-]", "[-d-]"}));
  EXPECT_EQ(SendMessage(combo, CB_DIR, DDL_READWRITE, (LPARAM) "Z:*.*"), CB_ERR);
}

TEST_F(DirListTest, DirListChangesFolderAndWritesBackPatternAndPath) {
  struct Case { const char* name; const char* spec; const char* pattern; const char* shown; const char* host; };
  // The rows depend on their order, each starting in the folder the one before it left: "Sub" is
  // found because the ".." row returned to C:\APPS. The pattern is written over the caller's text,
  // so "Sub" has just enough room for "*.*" while "d:" is one character short and stays.
  const Case kCases[] = {
    {"folder and pattern", "sub\\*.dat", "*.dat", "C:\\APPS\\SUB", "/c/apps/sub"},
    {"parent", "..\\*.*", "*.*", "C:\\APPS", "/c/apps"},
    {"a folder named alone", "Sub", "*.*", "C:\\APPS\\SUB", "/c/apps/sub"},
    {"a drive, too short for the pattern", "d:", "d:", "D:\\", "/d"},
    {"a full folder path", "C:\\APPS\\", "*.*", "C:\\APPS", "/c/apps"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // DlgDirList writes into its argument, so each row gets a writable copy of the literal.
    char spec[64];
    strcpy(spec, c.spec);
    ASSERT_TRUE(DlgDirList(host, spec, kList, kPath, DDL_DIRECTORY));
    EXPECT_STREQ(spec, c.pattern);
    EXPECT_EQ(TstWindowText(path), c.shown);
    EXPECT_EQ(Cwd(), root + c.host);
  }
  // The pattern lists the new folder; the path static and the list are optional.
  char spec[32] = "sub\\*.dat";
  ASSERT_TRUE(DlgDirList(host, spec, kList, 0, DDL_READWRITE));
  // The list still held entries from the rows above; finding just this one shows that DlgDirList
  // empties it first.
  EXPECT_EQ(Entries(list), std::vector<std::string>{"INNER.DAT"});
  char up[32] = "..";
  // This also brings the folder back to C:\APPS, which the bad paths below are checked against.
  ASSERT_TRUE(DlgDirList(host, up, 0, kPath, DDL_READWRITE));
  EXPECT_EQ(TstWindowText(path), "C:\\APPS");
  // A bad path changes nothing.
  for (const char* bad : {"nowhere\\*.*", "Q:\\*.*", "readme\\*.*"}) {
    SCOPED_TRACE(bad);
    char b[32];
    strcpy(b, bad);
    // A refused path must leave both the caller's text and the current folder as they were, so
    // that the caller can show the text again.
    EXPECT_FALSE(DlgDirList(host, b, kList, kPath, DDL_READWRITE));
    EXPECT_STREQ(b, bad);
    EXPECT_EQ(Cwd(), root + "/c/apps");
  }
  char any[8] = "*.*";
  EXPECT_FALSE(DlgDirList(host, any, 99, 0, DDL_READWRITE));   // no such list
}

TEST_F(DirListTest, DirListComboBoxFillsTheComboAndShowsThePath) {
  char spec[16] = "*.APP";
  ASSERT_TRUE(DlgDirListComboBox(host, spec, kCombo, kPath, DDL_DRIVES));
  EXPECT_EQ(Entries(combo, CB_GETCOUNT, CB_GETLBTEXT),
            (std::vector<std::string>{"REPORT.APP", "[-c-]", "[-d-]"}));
  EXPECT_EQ(TstWindowText(path), "C:\\APPS");
  // Index 2 is [-d-], after REPORT.APP and [-c-].
  SendMessage(combo, CB_SETCURSEL, 2, 0);
  char out[16];
  EXPECT_TRUE(DlgDirSelectComboBoxEx(host, out, sizeof out, kCombo));
  EXPECT_STREQ(out, "d:");
  SendMessage(combo, CB_SETCURSEL, 0, 0);
  // FALSE here means that the selection is a file, not that the call failed; the name is still
  // written.
  EXPECT_FALSE(DlgDirSelectComboBox(host, out, kCombo));
  EXPECT_STREQ(out, "REPORT.APP");
}

TEST_F(DirListTest, DirSelectTellsFilesFromFoldersAndDrives) {
  SendMessage(list, LB_DIR, DDL_DIRECTORY | DDL_DRIVES, (LPARAM) "*.*");
  struct Case { const char* entry; BOOL fDir; const char* out; };
  // The brackets tell the kinds apart: [SUB] becomes "SUB\" and [-d-] becomes "d:", both with
  // TRUE, while a bare name is a file and gives FALSE. Either directory form can have a pattern
  // appended to it.
  const Case kCases[] = {
    {"REPORT.APP", FALSE, "REPORT.APP"},
    {"[SUB]", TRUE, "SUB\\"},
    {"[..]", TRUE, "..\\"},
    {"[-d-]", TRUE, "d:"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.entry);
    Select(list, c.entry);
    // The filler makes an output that was not written show up in the comparison.
    char out[128] = "junk";
    EXPECT_EQ(DlgDirSelect(host, out, kList), c.fDir);
    EXPECT_STREQ(out, c.out);
  }
  // The selection fits the caller's room; no selection answers nothing.
  Select(list, "REPORT.APP");
  // Five bytes hold four characters and the terminator, so REPORT.APP is cut to "REPO".
  char small[5];
  EXPECT_FALSE(DlgDirSelectEx(host, small, sizeof small, kList));
  EXPECT_STREQ(small, "REPO");
  SendMessage(list, LB_SETCURSEL, (WPARAM)-1, 0);
  char none[8] = "junk";
  EXPECT_FALSE(DlgDirSelectEx(host, none, sizeof none, kList));
  EXPECT_STREQ(none, "");
  // What DlgDirSelect gives is what DlgDirList takes next.
  Select(list, "[SUB]");
  char next[128];
  ASSERT_TRUE(DlgDirSelect(host, next, kList));
  ASSERT_TRUE(DlgDirList(host, next, kList, kPath, DDL_READWRITE));
  EXPECT_EQ(TstWindowText(path), "C:\\APPS\\SUB");
}

namespace {

// Carries the results out of the modal loop: the drive entries followed by one line with the
// selected index, and the folder shown after the change.
struct DriveScript {
  std::vector<std::string> drives;
  std::string shownAfter;
  int step = 0;
};

// Called while the file dialog's loop runs, so the active window is taken to be that dialog. The
// first call reads the drives and picks one; that call and later ones then post a cancel, so the
// dialog is sure to end.
BOOL PickDrive(void* ctx) {
  DriveScript* s = (DriveScript*)ctx;
  HWND hDlg = GetActiveWindow();
  if (!hDlg) return FALSE;
  if (s->step++ == 0) {
    int n = (int)SendDlgItemMessage(hDlg, cmb2, CB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; i++) {
      char buf[64] = "";
      SendDlgItemMessage(hDlg, cmb2, CB_GETLBTEXT, (WPARAM)i, (LPARAM)buf);
      s->drives.push_back(buf);
    }
    s->drives.push_back("selected " + std::to_string(SendDlgItemMessage(hDlg, cmb2, CB_GETCURSEL, 0, 0)));
    SendDlgItemMessage(hDlg, cmb2, CB_SETCURSEL, 2, 0);
    // CB_SETCURSEL does not notify the parent, so the script sends the CBN_SELCHANGE that a user's
    // choice would have caused.
    SendMessage(hDlg, WM_COMMAND, cmb2, MAKELPARAM(GetDlgItem(hDlg, cmb2), CBN_SELCHANGE));
    char buf[512] = "";
    GetDlgItemText(hDlg, stc1, buf, sizeof buf);
    s->shownAfter = buf;
  }
  // Posted, not sent, so that the script has returned before the dialog handles its cancel.
  PostMessage(hDlg, WM_COMMAND, IDCANCEL, 0);
  return TRUE;
}

}  // namespace

TEST_F(DirListTest, FileDialogListsTheMappedDrives) {
  DriveScript s;
  TstSetModalScript(PickDrive, &s);
  char file[256] = "";
  OPENFILENAME o;
  memset(&o, 0, sizeof o);
  o.lStructSize = sizeof o;
  // The filter is a list of description and pattern pairs ended by an empty string; the literal's
  // own terminator supplies that last zero.
  o.lpstrFilter = "All (*.*)\0*.*\0";
  o.lpstrFile = file;
  o.nMaxFile = sizeof file;
  o.Flags = OFN_NOCHANGEDIR;
  EXPECT_FALSE(GetOpenFileName(&o));
  // The selected index is 1, c:, because the current folder lies in C:\APPS. The script then chose
  // index 2, d:, hence the D: folder below.
  EXPECT_EQ(s.drives, (std::vector<std::string>{"/", "c:", "d:", "selected 1"}));
  EXPECT_EQ(s.shownAfter, root + "/d");
}

TEST_F(DirListTest, PathsOutsideTheDrivesAndDrivesInsideDrives) {
  // A folder no drive maps has a DOS form without a drive, which leads back to it.
  mkdir((root + "/else").c_str(), 0700);
  std::string dos = root + "/else";
  for (char& ch : dos)
    if (ch == '/') ch = '\\';
  char spec[256];
  snprintf(spec, sizeof spec, "%s", dos.c_str());
  ASSERT_TRUE(DlgDirList(host, spec, kList, kPath, DDL_EXCLUSIVE | DDL_DIRECTORY));
  std::string shown = dos;
  // The path is shown in upper case although the host folder has lower-case letters, so going back
  // through it below also tests that case is ignored.
  AnsiUpper(shown.data());
  EXPECT_EQ(TstWindowText(path), shown);
  EXPECT_EQ(Cwd(), root + "/else");
  // The folder is empty, so the parent entry is all there is to list.
  EXPECT_EQ(Entries(list), std::vector<std::string>{"[..]"});   // not a root
  char back[256];
  snprintf(back, sizeof back, "%s", TstWindowText(path).c_str());
  ASSERT_TRUE(DlgDirList(host, back, 0, 0, DDL_READWRITE));
  EXPECT_EQ(Cwd(), root + "/else");
  // The drive with the longest folder names a path; its folder is a root.
  ASSERT_TRUE(WriteProfileString("Drives", "E", (root + "/c/apps").c_str()));
  char apps[64] = "C:\\APPS";
  ASSERT_TRUE(DlgDirList(host, apps, kList, kPath, DDL_EXCLUSIVE | DDL_DIRECTORY));
  EXPECT_EQ(TstWindowText(path), "E:\\");
  EXPECT_EQ(Entries(list), std::vector<std::string>{"[SUB]"});
}
