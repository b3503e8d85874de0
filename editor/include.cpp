// The library commands that work on the application alone (Merge, Show Item Information, Edit
// Item), the connect information of Database Includes and the Include dialog.
#include "editor/include.h"

#include <cstdlib>

#include <cstring>
#include <vector>

#include "appfile/appfile.h"
#include "compiler/compiler.h"
#include "editor/edc.h"
#include "editor/inc.h"
#include "editor/incdb.h"
#include "editor/oed.h"
#include "editor/view.h"
#include "resources/fdxids.h"
#include "outline/attr.h"
#include "outline/include.h"
#include "outline/select.h"
#include "outline/tree.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/kernel/resource.h"
#include "platform/win/user/user.h"
#include "shell/msgbox.h"
#include "shell/prefs.h"

namespace {
constexpr int kIncludeDialog = 22;
enum : int { kIdName = 2101, kIdDatabase = 2102, kIdUser = 2103, kIdPassword = 2104, kIdCancel = 2105 };
// Counts the terminating zero, so a connect part holds at most 99 characters; Fill and the Include
// dialog's edit limits both follow from it.
constexpr size_t kField = 100;
constexpr size_t kMaxEditorText = 200;   // display texts handed to the include editor

// One block shared by the connect check, the include run, the dialog and the editor start.
// IncGetConnectInfo overwrites table and name on each successful split, while database, user and
// password stay until someone empties them, so a password typed once can be used again.
IncConnectInfo g_connect;

HITEM Libraries() { return OutlFindPath(0, {ITYP_Application, ITYP_Libraries, 0}); }

std::string ValueText(HITEM item) {
  WORD len = 0;
  const char* text = item ? AttrGetItemValueText(item, ATTR_OWN, FALSE, &len) : nullptr;
  return text ? std::string(text, len) : std::string();
}

// A connect child's value, else the text stored in its STRUCT attribute.
std::string ConnectChild(HITEM include, WORD type) {
  HITEM child = include ? OutlFindChild(include, type, FALSE) : 0;
  if (!child) return "";
  // The child's own value wins. The STRUCT text is what the Include dialog stored for a part the
  // outline leaves open.
  std::string value = ValueText(child);
  if (!value.empty()) return value;
  WORD len = 0;
  const BYTE* p = AttrFind(child, ATAG_STRUCT, &len);
  // The dialog stores the text with its zero ("ABC" takes 4 bytes), so the length is cut at the
  // first zero and never runs past the attribute.
  return p ? std::string((const char*)p, strnlen((const char*)p, len)) : std::string();
}

void Fill(char* field, const std::string& text) { lstrcpyn(field, text.c_str(), (int)kField); }

// The include item that Edit Item and Show Item Information work on.
HITEM IncludeItemFor(HITEM item) {
  // The order matters: an include item stands for itself, an included item leads to the include it
  // came from, and only then is the include item looked up from the item's place in the outline.
  // The result can be 0, which callers must check.
  if (!item) return 0;
  if (IncIsIncludeType(OutlItemType(item))) return item;
  if (HITEM source = IncSourceOfIncluded(item)) return source;
  return IncIncludeItemOf(item);
}

// Keeps a place for an empty part in the slash-separated source; OedSaveDbInclude turns "*" back
// into an empty part.
std::string Star(const char* part) { return *part ? part : "*"; }

// Newline, carriage return, a double quote and a backslash written so the editor's command-line
// parser reads them back.
std::string Escaped(const std::string& text) {
  std::string out;
  // Works on one source character at a time, so a backslash added here is not escaped again: a"b
  // becomes a\"b, and a\b becomes a\\b.
  for (char c : text) {
    if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '"' || c == '\\') out += std::string("\\") + c;
    else out += c;
  }
  return out;
}

std::string EditorProgram() {
  char editor[200] = "";   // the setting's capacity
  PrfGetString(IDS_KEY_INCEDITOR, editor);
  // Without a setting the editor's name comes from the program's own string table.
  if (!*editor) LoadString(KrnProgramInstance(), IDS_MODULE, editor, sizeof editor);
  return editor;
}
}  // namespace

IncConnectInfo* IncConnectBlock() { return &g_connect; }

// Completes the shared block for a Database Include. Database, user and password are taken from
// the outline only where the block is still empty, so a caller that wants this item's own parts
// must empty them first. Whatever is still missing is asked for in the Include dialog.
BOOL IncGetConnectInfo(HITEM item, LPCSTR name) {
  IncConnectInfo& b = g_connect;
  if (!*b.database) Fill(b.database, ConnectChild(item, ITYP_DBConnectDB));
  if (!*b.user) Fill(b.user, ConnectChild(item, ITYP_DBConnectUser));
  if (!*b.password) Fill(b.password, ConnectChild(item, ITYP_DBConnectPassword));
  // name is a text not yet stored in the outline, as when an edited value is checked; null means
  // the item's current value.
  std::string text = name ? name : ValueText(item);
  // Only the first slash divides: "T/LIB/X" gives table "T" and name "LIB/X". A text without a
  // slash is refused before table and name are touched.
  size_t slash = text.find('/');
  if (slash == std::string::npos) {
    MsgBoxId(0, 3529, MB_ICONEXCLAMATION, text.c_str());
    return FALSE;
  }
  Fill(b.table, text.substr(0, slash));
  Fill(b.name, text.substr(slash + 1));
  if (*b.database && *b.user && *b.password) return TRUE;
  // The dialog procedure reads the item from the block to know whose children receive database and
  // user, so it must be set before the dialog opens.
  b.item = item;
  int result = DialogBox(KrnProgramInstance(), MAKEINTRESOURCE(kIncludeDialog), OedFrameWindow(),
                         DLGFNINCLUDE);
  if (result == -1) {
    MsgBoxId(0, 2109, MB_ICONEXCLAMATION);
    return FALSE;
  }
  return result == IDOK;
}

// Tests an edited value by really fetching the library into a temporary file and reading its
// header. An empty value passes, and the connect block keeps the parts used.
BOOL IncCheckDbInclude(LPCSTR text, HITEM include) {
  if (!text || !*text) return TRUE;
  IncConnectInfo& b = g_connect;
  // Parts left from another include would otherwise take precedence over those of this one.
  b.database[0] = b.user[0] = b.password[0] = 0;
  if (!IncGetConnectInfo(include, text)) return FALSE;
  char temp[260] = "";
  if (!GetTempFileName(0, "FXT", 0, temp)) return FALSE;
  BOOL ok = IncFetchDbLibrary(b.table, b.name, b.database, b.user, b.password, temp, FALSE, 0, nullptr);
  if (ok) {
    OFSTRUCT of;
    HFILE f = OpenFile(temp, &of, OF_READ);
    BOOL ours = FALSE, foreign = FALSE, same = FALSE, runOnly = FALSE;
    // The flags mean something only after the header was read, hence the order of the tests. A
    // library of another version is refused here, not converted as IncCheckFileInclude does.
    ok = f != HFILE_ERROR && AppFileReadHeader(f, &ours, &foreign, &same, &runOnly) && ours && same &&
         !runOnly;
    if (f != HFILE_ERROR) _lclose(f);
  }
  // GetTempFileName with a zero number has already created the file, so it is deleted after a
  // failed fetch too.
  OpenFile(temp, nullptr, OF_DELETE);
  return ok;
}

// Tries a connection with the edited text in place of the child's stored value; the other two
// parts come from the outline, then from the block. The failure box names database and user only.
BOOL IncCheckDbConnect(LPCSTR text, HITEM child) {
  if (!text || !*text) return TRUE;
  HITEM include = OutlGetParent(child);
  WORD type = OutlItemType(child);
  // The part not in the outline comes from the block (a password given in the Include dialog).
  auto part = [&](WORD t, const char* kept) {
    if (t == type) return std::string(text);
    std::string v = ConnectChild(include, t);
    return v.empty() ? std::string(kept) : v;
  };
  const IncConnectInfo& b = g_connect;
  std::string database = part(ITYP_DBConnectDB, b.database);
  std::string user = part(ITYP_DBConnectUser, b.user);
  std::string password = part(ITYP_DBConnectPassword, b.password);
  if (IncTestDbConnect(database.c_str(), user.c_str(), password.c_str())) return TRUE;
  std::string who = database + "/" + user;
  MsgBoxId(OedFrameWindow(), 3530, MB_ICONEXCLAMATION, who.c_str());
  return FALSE;
}

BOOL DLGFNINCLUDE(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  IncConnectInfo& b = g_connect;
  switch (msg) {
    case WM_INITDIALOG: {
      std::string shown = std::string(b.table) + "/" + b.name;
      SetDlgItemText(dialog, kIdName, shown.c_str());
      SetDlgItemText(dialog, kIdDatabase, b.database);
      SetDlgItemText(dialog, kIdUser, b.user);
      SetDlgItemText(dialog, kIdPassword, b.password);
      for (int id : {kIdDatabase, kIdUser, kIdPassword}) SendDlgItemMessage(dialog, id, EM_LIMITTEXT, kField - 1, 0);
      EnableWindow(GetDlgItem(dialog, IDOK), TRUE);
      // The dialog opens only when a part is missing, so if database and user are filled it must
      // be the password.
      int first = !*b.database ? kIdDatabase : !*b.user ? kIdUser : kIdPassword;
      SetFocus(GetDlgItem(dialog, first));
      // FALSE tells the dialog manager that the focus was already set and must not be moved.
      return FALSE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        GetDlgItemText(dialog, kIdDatabase, b.database, (int)kField);
        GetDlgItemText(dialog, kIdUser, b.user, (int)kField);
        GetDlgItemText(dialog, kIdPassword, b.password, (int)kField);
        // Database and user are kept with the outline; the password only here, in memory.
        for (auto [type, text] : {std::pair<WORD, const char*>{ITYP_DBConnectDB, b.database},
                                  {ITYP_DBConnectUser, b.user}}) {
          if (HITEM child = b.item ? OutlFindChild(b.item, type, FALSE) : 0)
            AttrSet(child, ATAG_STRUCT, text, (WORD)(strlen(text) + 1));
        }
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (LOWORD(wParam) == kIdCancel || LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

// Turns everything included into ordinary items of the application: the include items are deleted,
// the copies stay and lose their included mark.
void IncMerge() {
  OedBeginRowUpdate();
  OutlUnselectAll();
  // Collected first, because deleting an item during the walk would take away the link to its next
  // sibling.
  std::vector<HITEM> includes;
  for (HITEM c = OutlGetFirstChildRaw(Libraries()); c; c = OutlGetNextSiblingRaw(c))
    if (IncIsIncludeType(OutlItemType(c))) includes.push_back(c);
  for (HITEM c : includes) {
    // The views are told while the item still exists.
    OedNotifyViewsOfItem(c, 1);
    OutlDeleteItem(c);
  }
  for (HITEM i = OutlDocRoot(); i; i = OutlNextInTreeRaw(i))
    if (OutlIsIncludedItem(i)) OutlSetIncluded(i, FALSE);
  CmpUncompile();
  OedSyncViewScrollBars(0);
  OedEndRowUpdate(1);
  for (HWND v : OedViews()) OedSyncViewScrollRanges(v);
  OedInvalidateAllViews();
}

void IncShowItemInfo(HITEM item) {
  HITEM include = IncludeItemFor(item);
  if (!include) {
    MsgBoxId(OedFrameWindow(), 2709, MB_ICONEXCLAMATION);
    return;
  }
  std::string library = ValueText(include);
  if (OutlItemType(include) == ITYP_DBInclude) {
    HITEM db = OutlFindChild(include, ITYP_DBConnectDB, FALSE);
    WORD len = 0;
    const BYTE* p = db ? AttrFind(db, ATAG_STRUCT, &len) : nullptr;
    std::string database = p ? std::string((const char*)p, strnlen((const char*)p, len)) : "";
    MsgBoxId(OedFrameWindow(), 2654, MB_ICONEXCLAMATION, library.c_str(), database.c_str());
  } else {
    MsgBoxId(OedFrameWindow(), 2653, MB_ICONEXCLAMATION, library.c_str());
  }
}

BOOL IncEditItemCommand(HITEM item, std::string* line, std::string* shown) {
  HITEM include = IncludeItemFor(item);
  if (!include) {
    MsgBoxId(OedFrameWindow(), 2709, MB_ICONEXCLAMATION);
    return FALSE;
  }
  std::string editor = EditorProgram();
  if (OutlItemType(include) == ITYP_DBInclude) {
    IncConnectInfo& b = g_connect;
    // May open the Include dialog; cancelling it ends the command without a line.
    if (!IncGetConnectInfo(include, nullptr)) return FALSE;
    // The password never goes on the command line, where every process of the machine can read
    // it: its place says "*" and IncEditItem hands it over in the child's environment.
    *line = editor + " -d " + Star(b.table) + "/" + Star(b.name) + "/" + Star(b.database) + "/" +
            Star(b.user) + "/*";
    *shown = *line;
    return TRUE;
  }
  char path[260];
  std::string library = ValueText(include);
  if (!IncSearchIncludePath(path, sizeof path, library.c_str())) {
    MsgBoxId(OedFrameWindow(), 2707, MB_ICONEXCLAMATION, library.c_str());
    return FALSE;
  }
  std::string text;
  if (item != include) {
    WORD len = 0;
    const char* p = AttrGetDisplayText(item, MAKELONG(0, ATTR_OWN), &len, nullptr);
    text = p ? std::string(p, len) : "";
  }
  // For an item of type 188 with the text hi, the arguments are -n188 "-vhi" -i and the path. A
  // text of 200 characters or more is left out along with the type, so the editor gets just the
  // library. The limit counts the text before escaping.
  if (item != include && text.size() < kMaxEditorText)
    *line = editor + "  -n" + std::to_string(OutlItemType(item)) + " \"-v" + Escaped(text) + "\" -i " + path;
  else
    *line = editor + " -i " + path;
  *shown = *line;
  return TRUE;
}

void IncEditItem(HITEM item) {
  std::string line, shown;
  if (!IncEditItemCommand(item, &line, &shown)) return;
  // A Database Include's password reaches the include editor in its environment
  // (kIncPasswordVariable), readable by the same user only; it is removed again at once.
  BOOL database = OutlItemType(IncludeItemFor(item)) == ITYP_DBInclude;
  // IncEditItemCommand has just filled the block's password. The child gets its own copy of the
  // environment when it starts, so removing the variable after WinExec does not take it from the
  // child.
  if (database) setenv(kIncPasswordVariable, g_connect.password, 1);
  UINT started = WinExec(line.c_str(), SW_SHOWNORMAL);
  if (database) unsetenv(kIncPasswordVariable);
  if (started <= 32) MsgBoxId(OedFrameWindow(), 2710, MB_ICONEXCLAMATION, shown.c_str());
}

BOOL OedSaveDbInclude(LPCSTR file) {
  std::string source = EdcDatabaseSource();
  std::string part[5];
  size_t at = 0;
  for (int i = 0; i < 5; i++) {
    // The fifth part takes the rest of the source, so a password may contain slashes:
    // "T/L/D/U/a/b" ends with "a/b". Parts the source does not reach stay empty.
    size_t slash = i < 4 ? source.find('/', at) : std::string::npos;
    part[i] = source.substr(at, slash == std::string::npos ? std::string::npos : slash - at).substr(0, 40);
    if (part[i] == "*") part[i].clear();
    if (slash == std::string::npos) break;
    at = slash + 1;
  }
  return IncStoreDbLibrary(part[0].c_str(), part[1].c_str(), part[2].c_str(), part[3].c_str(),
                           part[4].c_str(), file);
}

BOOL OedShowItemByName(HWND frame, LPCSTR name) {
  if (!name || !*name) return FALSE;
  std::string wanted = std::string(name).substr(0, 199);
  HITEM app = OutlFindPath(0, {ITYP_Application, 0});
  HITEM globals = OutlFindChild(app, ITYP_Globals, FALSE);
  // Finds the first item in outline order below top, not top itself, whose value is wanted,
  // passing over the subtree of skip. The walk ends at the first item outside top.
  auto below = [&](HITEM top, HITEM skip) -> HITEM {
    for (HITEM i = top ? OutlNextInTreeRaw(top) : 0; i && OutlIsSelfOrAncestor(top, i); i = OutlNextInTreeRaw(i))
      if ((!skip || !OutlIsSelfOrAncestor(skip, i)) && ValueText(i) == wanted) return i;
    return 0;
  };
  // Global declarations are searched first, then the application's direct children, then
  // everything else, so a definition is found before a deeper item that merely has the same text.
  HITEM found = below(globals, 0);
  for (HITEM c = app ? OutlGetFirstChildRaw(app) : 0; c && !found; c = OutlGetNextSiblingRaw(c))
    if (ValueText(c) == wanted) found = c;
  if (!found) found = below(app, globals);
  if (!found) return FALSE;
  OedPostShowItem(frame, found, 0, 0);
  return TRUE;
}
