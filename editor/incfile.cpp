// The include of libraries: a library file (or a library fetched from its database row into a
// temporary file) is read as an outline of its own beside the application, the items that pass
// the include item's filter are copied into the application and marked included, and the
// library is closed again. Owns the refresh bracket's state.
#include "editor/incfile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "appfile/appfile.h"
#include "appfile/convert.h"
#include "compiler/compiler.h"
#include "editor/inc.h"
#include "editor/incdb.h"
#include "editor/include.h"
#include "editor/edc.h"
#include "editor/oed.h"
#include "editor/status.h"
#include "editor/toolsbox.h"
#include "editor/view.h"
#include "fed/designops.h"
#include "fed/tools.h"
#include "fed/wob.h"
#include "outline/attr.h"
#include "outline/copy.h"
#include "outline/doc.h"
#include "outline/include.h"
#include "outline/indoc.h"
#include "outline/inherit.h"
#include "outline/itype.h"
#include "outline/select.h"
#include "outline/tree.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/kernel/resource.h"
#include "platform/win/user/user.h"
#include "resources/fdxids.h"
#include "shell/msgbox.h"

namespace {
constexpr WORD kRemark = 188;
constexpr int kFrameStatusBar = 2;   // the frame's status bar child

// A status text of the frame: string id formatted with the library name.
void Status(UINT id, const std::string& name = "") {
  char format[128] = "", text[300];
  if (!LoadString(KrnProgramInstance(), id, format, sizeof format)) return;
  UtilSprintfFar(text, sizeof text, format, name.c_str());
  OedStatusText(OedFrameWindow(), kFrameStatusBar, text, 0);
}

struct Bracket {
  int depth = 0;
  BOOL refreshing = FALSE;
  int suppressed = 0;            // callers holding the activation check back
  bool classesChanged = false;   // a class (not a functional one) came in or went
  bool windowsToCreate = false;  // an included window object came in
} g_bracket;

// A class definition whose coming or going changes what the classes give the objects.
void NoteClass(HITEM item) {
  WORD type = OutlItemType(item);
  if (ItypIsClassDef(type) && type != ITYP_ClassFunction) g_bracket.classesChanged = true;
}

// The places an include copies into and drops from, under Global Declarations.
constexpr WORD kDropSections[] = {ITYP_IntFunctions, ITYP_ExtFunctions, ITYP_SystemConstants,
                                  ITYP_UserConstants, ITYP_Variables, ITYP_Resources,
                                  ITYP_ClassDefines};

// An item's own value in outline (0: the current one).
std::string Text(HOUTLINE outline, HITEM item) {
  char buf[260] = "";
  if (item && outline) AttrCopyValueTextInDoc(outline, item, ATTR_OWN, buf, sizeof buf);
  else if (item) AttrCopyValueText(item, ATTR_OWN, buf, sizeof buf);
  return buf;
}

HITEM AppGlobals() { return OutlFindPath(0, {ITYP_Application, ITYP_Globals, 0}); }
HITEM AppSection(WORD type) {
  HITEM globals = AppGlobals();
  if (type == ITYP_SystemConstants || type == ITYP_UserConstants)
    return OutlFindChild(OutlFindChild(globals, ITYP_Constants, FALSE), type, FALSE);
  return OutlFindChild(globals, type, FALSE);
}


void MarkIncluded(HITEM copy, HITEM include) {
  for (HITEM i = copy; i && OutlIsSelfOrAncestor(copy, i); i = OutlNextInTreeRaw(i)) OutlSetIncluded(i, TRUE);
  AttrSet(copy, ATAG_INCLUDEHITEM, &include, sizeof include);
}

// Items included from include lying directly under parent.
bool HoldsIncludedFrom(HITEM parent, HITEM include) {
  for (HITEM c = OutlGetFirstChildRaw(parent); c; c = OutlGetNextSiblingRaw(c))
    if (OutlIsIncludedItem(c) && IncSourceOfIncluded(c) == include) return true;
  return false;
}

// A selector of the include item of that type naming name (any name for a section selector).
bool Selected(HITEM include, WORD libraryType, const std::string& name, HITEM only) {
  WORD selType = IncSelectorType(libraryType);
  if (selType == libraryType) return false;
  for (HITEM s = OutlGetFirstChildRaw(include); s; s = OutlGetNextSiblingRaw(s)) {
    if (OutlItemType(s) != selType || (only && s != only)) continue;
    if (!AttrHasTag(s, ATAG_TEXT) && Text(0, s).empty()) return true;   // a section selector
    if (Text(0, s) == name) return true;
  }
  return false;
}

// The copy of a library item at the end of parent; a parent that showed its children still does
// (the copy between outlines leaves its parent collapsed).
HITEM CopyKeepingOpen(HOUTLINE app, HITEM parent, HOUTLINE lib, HITEM item) {
  BOOL open = OutlGetVisibleRows(parent) > 0;
  HITEM copy = OutlCopyTreeToDoc(app, parent, OutlGetLastChildRaw(parent), lib, item, TRUE, TRUE);
  if (copy && open) OutlUpdateRowCounts(1, parent);
  return copy;
}

bool IsNamedKind(WORD type) {
  return type == ITYP_FormWindow || type == ITYP_TableWindow || type == ITYP_MDIWindow ||
         type == ITYP_DialogBox || type == ITYP_IntFunName;
}

// One include run: the library outline and what it copies where.
struct Include {
  HOUTLINE app = 0, lib = 0;
  HITEM include = 0;
  HITEM only = 0;         // the selector the refresh started at, 0 for all
  WORD kind = 0;
  bool matched = false;
  bool failed = false;

  bool Passes(HITEM libItem, HITEM appParent) {
    if (OutlIsIncludedItemInDoc(lib, libItem)) return false;
    if (kind != ITYP_SelectInclude) return true;
    WORD type = OutlItemTypeInDoc(lib, libItem);
    std::string name = Text(lib, libItem);
    if (!IsNamedKind(type)) return true;    // whole sections are chosen by the caller
    if (!Selected(include, type, name, only)) return false;
    matched = true;
    for (HITEM c = OutlGetFirstChildRaw(appParent); c; c = OutlGetNextSiblingRaw(c))
      if (OutlIsIncludedItem(c) && IncSourceOfIncluded(c) == include && Text(0, c) == name) return false;
    return true;
  }
  void Copy(HITEM libItem, HITEM appParent) {
    if (failed || !appParent || !Passes(libItem, appParent)) return;
    HITEM copy = CopyKeepingOpen(app, appParent, lib, libItem);
    if (!copy) {
      MsgBoxId(OedFrameWindow(), 2103, MB_ICONEXCLAMATION);
      failed = true;
      return;
    }
    OutlSelectFrom(copy, FALSE, 0);
    MarkIncluded(copy, include);
    NoteClass(copy);
    // A window object shows in a design window of its own, made when the bracket ends.
    if (OutlGetParent(copy) == OutlFindPath(0, {ITYP_Application, 0}) && OutlIsWindowObjectItem(copy)) {
      OutlSetItemHwnd(copy, 0);
      g_bracket.windowsToCreate = true;
    }
  }
  void CopyChildren(HITEM libParent, HITEM appParent) {
    for (HITEM c = OutlGetFirstChildRawInDoc(lib, libParent); c && !failed; c = OutlGetNextSiblingRawInDoc(lib, c))
      Copy(c, appParent);
  }
  // A declaration section: whole for a file or database include; for Select From only when one
  // of its selectors chooses the section and nothing of it is in yet.
  void CopySection(HITEM libSection, WORD type) {
    HITEM appSection = AppSection(type);
    if (!appSection) return;
    if (kind == ITYP_SelectInclude) {
      WORD sectionType = type == ITYP_SystemConstants || type == ITYP_UserConstants ? (WORD)ITYP_Constants : type;
      if (!Selected(include, sectionType, "", only) || HoldsIncludedFrom(appSection, include)) return;
    }
    CopyChildren(libSection, appSection);
  }
  void Run() {
    HITEM libApp = OutlFindPathInDoc(lib, 0, {ITYP_Application, 0});
    HITEM libGlobals = OutlFindChildInDoc(lib, libApp, ITYP_Globals, FALSE);
    // Nested libraries come after the last include item, once each.
    if (kind != ITYP_SelectInclude) {
      HITEM libLibs = OutlFindChildInDoc(lib, libApp, ITYP_Libraries, FALSE);
      HITEM appLibs = OutlFindPath(0, {ITYP_Application, ITYP_Libraries, 0});
      for (HITEM c = OutlGetFirstChildRawInDoc(lib, libLibs); c && appLibs; c = OutlGetNextSiblingRawInDoc(lib, c)) {
        if (OutlItemTypeInDoc(lib, c) != ITYP_IncludeFile) continue;
        std::string name = Text(lib, c);
        if (name.empty() || IncIsLibraryIncluded(name.c_str())) continue;
        if (!CopyKeepingOpen(app, appLibs, lib, c)) {
          MsgBoxId(OedFrameWindow(), 2103, MB_ICONEXCLAMATION);
          failed = true;
          return;
        }
      }
    }
    for (HITEM s = OutlGetFirstChildRawInDoc(lib, libGlobals); s && !failed; s = OutlGetNextSiblingRawInDoc(lib, s)) {
      WORD type = OutlItemTypeInDoc(lib, s);
      if (type == ITYP_IntFunctions) {
        CopyChildren(s, AppSection(ITYP_IntFunctions));
      } else if (type == ITYP_Constants) {
        for (HITEM sub = OutlGetFirstChildRawInDoc(lib, s); sub; sub = OutlGetNextSiblingRawInDoc(lib, sub))
          CopySection(sub, OutlItemTypeInDoc(lib, sub));
      } else if (ItypIsDeclarationSection(type)) {
        CopySection(s, type);
      }
    }
    HITEM appTop = OutlFindPath(0, {ITYP_Application, 0});
    bool afterGlobals = false;
    for (HITEM c = OutlGetFirstChildRawInDoc(lib, libApp); c && !failed; c = OutlGetNextSiblingRawInDoc(lib, c)) {
      if (c == libGlobals) {
        afterGlobals = true;
        continue;
      }
      if (afterGlobals && OutlItemTypeInDoc(lib, c) != kRemark) Copy(c, appTop);
    }
  }
};

// An item's design window goes before the item: a window must not outlive the item it shows.
// A client pane goes with the frame around it, whose floating boxes are handed on first.
void DestroyItemWindow(HITEM item) {
  HWND window = OutlGetItemHwnd(item);
  if (!window) return;
  if (IsWindow(window)) {
    HWND top = WobIsClientPane(window) ? GetParent(window) : window;
    OedReleaseBoxes(top);
    DestroyWindow(top);
  }
  OutlSetItemHwnd(item, 0);
}

// Dropped through the designer's delete, which also tells the views and drops the item's
// waiting embedded objects.
void RemoveItem(HITEM item) {
  NoteClass(item);
  DestroyItemWindow(item);
  OutlSelectFrom(item, FALSE, 0);
  FedDeleteItem(DocGetCurrent(), item);
}

// Drops under parent the included children that came from include (all when include is 0; for
// a selector only the objects it names, unless another selector names them too).
bool DropUnder(HITEM parent, HITEM include, HITEM selector) {
  bool any = false;
  std::vector<HITEM> gone;
  for (HITEM c = OutlGetFirstChildRaw(parent); c; c = OutlGetNextSiblingRaw(c)) {
    if (!OutlIsIncludedItem(c)) continue;
    if (include && IncSourceOfIncluded(c) != include) continue;
    if (selector && IsNamedKind(OutlItemType(c))) {
      if (Text(0, selector) != Text(0, c)) continue;
    }
    gone.push_back(c);
  }
  for (HITEM c : gone) {
    RemoveItem(c);
    any = true;
  }
  return any;
}

void BracketBegin() {
  if (g_bracket.depth++ == 0) g_bracket.classesChanged = g_bracket.windowsToCreate = false;
}

// The included window objects without a design window get one; 2104 and no more at the first
// that cannot be made.
void CreateIncludedWindows() {
  if (EdcBatchMode()) return;
  HOUTLINE outline = DocGetCurrent();
  for (HITEM c = OutlGetFirstChildRaw(OutlFindPath(0, {ITYP_Application, 0})); c; c = OutlGetNextSiblingRaw(c)) {
    if (!OutlIsIncludedItem(c) || !OutlIsWindowObjectItem(c) || FedFindItemWindow(outline, nullptr, c)) continue;
    if (!FedItemInserted(outline, c)) {
      MsgBoxId(OedFrameWindow(), IDS_NORESWINDOW, MB_OK | MB_ICONEXCLAMATION);
      return;
    }
  }
}

void BracketEnd() {
  if (--g_bracket.depth > 0) return;
  g_bracket.depth = 0;
  if (g_bracket.classesChanged) {
    Status(5053);
    HCURSOR before = SetCursor(LoadCursor(0, IDC_WAIT));
    // Every class, the objects of each, then their design windows.
    FedRefreshAllClasses(DocGetCurrent(), 0, TRUE);
    FedToolsRefreshList();
    SetCursor(before);
  }
  if (g_bracket.windowsToCreate) CreateIncludedWindows();
  g_bracket.classesChanged = g_bracket.windowsToCreate = false;
  OedSyncViewScrollBars(0);
  Status(IDS_HELPPROMPT);
}

std::vector<HITEM> IncludeItems() {
  std::vector<HITEM> items;
  for (HITEM c = OutlGetFirstChildRaw(OutlFindPath(0, {ITYP_Application, ITYP_Libraries, 0})); c;
       c = OutlGetNextSiblingRaw(c))
    if (IncIsIncludeType(OutlItemType(c))) items.push_back(c);
  return items;
}
}  // namespace

HOUTLINE IncOpenLibraryFile(LPCSTR path, LPCSTR shown) {
  // Silently: a file that is no library of this version is left before the reader reports it.
  HOUTLINE lib = AppFileOpenAsOutline(OedFrameWindow(), path, !shown);
  if (!lib && shown) MsgBoxId(OedFrameWindow(), 2705, MB_ICONEXCLAMATION, shown);
  return lib;
}

void IncCloseLibraryOutline(HOUTLINE lib) {
  HOUTLINE app = DocGetCurrent();
  DocFree(lib);
  DocSetCurrent(app);
}

BOOL IncCheckFileInclude(LPCSTR name, LPSTR out, int size) {
  if (!name || !*name) return TRUE;
  if (!IncSearchIncludePath(out, size, name)) return FALSE;
  OFSTRUCT of;
  HFILE f = OpenFile(out, &of, OF_READ | OF_SHARE_DENY_WRITE);
  if (f == HFILE_ERROR) return FALSE;
  BYTE header[AF_HEADER_SIZE];
  BOOL read = AppFileReadHeaderAt(f, header);
  _lclose(f);
  if (!read) return FALSE;
  BOOL ours = FALSE, foreign = FALSE, same = FALSE, runOnly = FALSE;
  AppFileCheckHeader(header, &ours, &foreign, &same, &runOnly);
  if (!ours || runOnly) return FALSE;
  if (same) return TRUE;
  // A library of an older version is converted in place (asked unless AutoConvert is on), since
  // an include reads only files of this version.
  DocConvertScope(TRUE);
  BOOL failed = FALSE;
  int done = AppFileConvert(&failed, header, of.szPathName);
  if (done == 1 && !AppFileFinishReplacements()) done = 0;
  AppFileDropReplacements();
  DocConvertScope(FALSE);
  return done == 1;
}

LONG IncLibraryFileTime(LPCSTR dosPath) {
  struct stat st;
  std::string host = KrnMapDosPath(dosPath);
  return !host.empty() && stat(host.c_str(), &st) == 0 ? (LONG)(DWORD)st.st_mtime : 0;
}

BOOL IncIsRefreshing() { return g_bracket.refreshing; }

void IncSuppressCheck(BOOL on) {
  if (on) g_bracket.suppressed++;
  else if (g_bracket.suppressed > 0) g_bracket.suppressed--;
}
BOOL IncIsCheckSuppressed() { return g_bracket.depth > 0 || g_bracket.suppressed > 0; }

BOOL IncIsLibraryIncluded(LPCSTR name) {
  auto last = [](const std::string& s) {
    size_t at = s.find_last_of("/\\:");
    return at == std::string::npos ? s : s.substr(at + 1);
  };
  for (HITEM c : IncludeItems()) {
    WORD t = OutlItemType(c);
    if ((t == ITYP_IncludeFile || t == ITYP_SelectInclude) && lstrcmpi(Text(0, c).c_str(), name) == 0) return TRUE;
  }
  std::string own = last(EdcFileName() ? EdcFileName() : "");
  return !own.empty() && lstrcmpi(own.c_str(), last(name).c_str()) == 0;
}

BOOL IncIncludeLibrary(HITEM item) {
  Include run;
  run.include = IncIncludeItemOf(item);
  if (!run.include) return FALSE;
  run.kind = OutlItemType(run.include);
  run.only = IncIsSelectorType(OutlItemType(item)) ? item : 0;
  std::string value = Text(0, run.include);
  if (value.empty()) return FALSE;
  if (run.kind == ITYP_SelectInclude && !OutlGetFirstChildRaw(run.include)) return TRUE;
  Status(5052, value);
  std::string path, temp;
  if (run.kind == ITYP_DBInclude) {
    IncConnectInfo* b = IncConnectBlock();
    b->database[0] = b->user[0] = b->password[0] = 0;
    char name[260] = "";
    if (!IncGetConnectInfo(run.include, nullptr) || !GetTempFileName(0, "FXT", 0, name) ||
        !IncFetchDbLibrary(b->table, b->name, b->database, b->user, b->password, name, FALSE, 0, nullptr)) {
      if (*name) OpenFile(name, nullptr, OF_DELETE);
      MsgBoxId(OedFrameWindow(), 2712, MB_ICONEXCLAMATION);
      return FALSE;
    }
    path = temp = name;
  } else {
    char found[260];
    if (!IncSearchIncludePath(found, sizeof found, value.c_str())) {
      MsgBoxId(OedFrameWindow(), 2707, MB_ICONEXCLAMATION, value.c_str());
      return FALSE;
    }
    path = found;
  }
  run.app = DocGetCurrent();
  run.lib = IncOpenLibraryFile(path.c_str(), path.c_str());
  if (!run.lib) {
    if (!temp.empty()) OpenFile(temp.c_str(), nullptr, OF_DELETE);
    return FALSE;
  }
  OutlSetIncludeRefresh(TRUE);
  run.Run();
  OutlSetIncludeRefresh(g_bracket.refreshing);
  IncCloseLibraryOutline(run.lib);
  if (run.only && IsNamedKind(IncSelectorType(OutlItemType(run.only))) && !run.matched)
    MsgBoxId(OedFrameWindow(), 2713, MB_ICONEXCLAMATION);
  if (run.kind == ITYP_DBInclude) {
    OpenFile(temp.c_str(), nullptr, OF_DELETE);
    IncConnectInfo* b = IncConnectBlock();
    BYTE when[32];
    WORD length = sizeof when;
    if (IncQueryDbLibraryTime(run.include, when, &length, b->table, b->name, b->database, b->user, b->password)) {
      AttrSet(run.include, ATAG_STRUCT, when, length);
      int n = length;
      AttrSet(run.include, ATAG_INT, &n, sizeof(WORD));
    }
  } else {
    LONG time = IncLibraryFileTime(path.c_str());
    AttrSet(run.include, ATAG_LONG, &time, sizeof time);
  }
  return !run.failed;
}

void IncDestroyIncludedWindows(HITEM item) {
  HITEM include = item ? IncIncludeItemOf(item) : 0;
  if (item && IncIsSelectorType(OutlItemType(item))) {
    WORD lib = IncSelectorType(OutlItemType(item));
    if (lib != ITYP_FormWindow && lib != ITYP_TableWindow && lib != ITYP_MDIWindow && lib != ITYP_DialogBox) return;
  }
  for (HITEM c = OutlGetFirstChildRaw(OutlFindPath(0, {ITYP_Application, 0})); c; c = OutlGetNextSiblingRaw(c))
    if (OutlIsIncludedItem(c) && (!include || IncSourceOfIncluded(c) == include)) DestroyItemWindow(c);
}

void IncDropIncludedItems(HITEM item) {
  HITEM include = item ? IncIncludeItemOf(item) : 0;
  HITEM selector = item && IncIsSelectorType(OutlItemType(item)) ? item : 0;
  bool any = false;
  if (selector) {
    WORD lib = IncSelectorType(OutlItemType(selector));
    if (IsNamedKind(lib)) {
      any = DropUnder(lib == ITYP_IntFunName ? AppSection(ITYP_IntFunctions) : OutlFindPath(0, {ITYP_Application, 0}),
                      include, selector);
    } else {
      // A section goes only when no other selector of its kind remains.
      for (HITEM s = OutlGetFirstChildRaw(include); s; s = OutlGetNextSiblingRaw(s))
        if (s != selector && OutlItemType(s) == OutlItemType(selector)) return;
      if (lib == ITYP_Constants) {
        // Both sections are cleared, so neither call may be skipped.
        BOOL system = DropUnder(AppSection(ITYP_SystemConstants), include, 0);
        BOOL user = DropUnder(AppSection(ITYP_UserConstants), include, 0);
        any = system || user;
      } else
        any = DropUnder(AppSection(lib), include, 0);
    }
  } else {
    any = DropUnder(OutlFindPath(0, {ITYP_Application, 0}), include, 0);
    for (WORD section : kDropSections) any = DropUnder(AppSection(section), include, 0) || any;
  }
  if (any) CmpUncompile();
}

BOOL IncRefreshLibraryItem(HITEM item, BOOL report, BOOL following) {
  HITEM include = IncIncludeItemOf(item);
  if (!include) return FALSE;
  std::vector<HITEM> before = IncludeItems();
  BracketBegin();
  IncDestroyIncludedWindows(item);
  IncDropIncludedItems(item);
  BOOL ok = IncIncludeLibrary(item);
  if (!ok && report) {
    UINT id = OutlItemType(include) == ITYP_DBInclude ? 3538 : 3528;
    MsgBoxId(OedFrameWindow(), id, MB_ICONEXCLAMATION, Text(0, include).c_str());
  }
  if (following) {
    std::vector<HITEM> after = IncludeItems();
    for (size_t i = before.size(); i < after.size(); i++) {
      BOOL next = IncRefreshLibraryItem(after[i], ok && report, FALSE);
      ok = ok && next;
    }
  }
  BracketEnd();
  return ok;
}

void IncRefreshAll() {
  OedBeginRowUpdate();
  g_bracket.refreshing = TRUE;
  OutlSetIncludeRefresh(TRUE);
  BracketBegin();
  Status(5054);
  IncDestroyIncludedWindows(0);
  IncDropIncludedItems(0);
  // Items appended while the loop runs (nested libraries) are reached too.
  for (size_t i = 0;; i++) {
    std::vector<HITEM> items = IncludeItems();
    if (i >= items.size()) break;
    if (!Text(0, items[i]).empty()) IncIncludeLibrary(items[i]);
  }
  BracketEnd();
  g_bracket.refreshing = FALSE;
  OutlSetIncludeRefresh(FALSE);
  OedEndRowUpdate(1);
  OedCloseEmptyViews();
}

BOOL IncCheckAtLoad(BOOL report) {
  BOOL any = FALSE;
  BracketBegin();
  for (HITEM c : IncludeItems()) {
    WORD t = OutlItemType(c);
    std::string name = Text(0, c);
    if (name.empty()) continue;
    if (t == ITYP_DBInclude) {
      IncConnectInfo* b = IncConnectBlock();
      if (!IncGetConnectInfo(c, nullptr)) break;
      BYTE when[32];
      WORD length = sizeof when;
      if (!IncQueryDbLibraryTime(c, when, &length, b->table, b->name, b->database, b->user, b->password)) continue;
      WORD storedLen = 0;
      const BYTE* stored = AttrFind(c, ATAG_STRUCT, &storedLen);
      // Date/Time values in the client's digit form compare in time order byte by byte.
      if (!stored || storedLen != length || memcmp(stored, when, length) < 0) any = IncRefreshLibraryItem(c, report, TRUE) || any;
      continue;
    }
    Status(5051, name);
    char path[260];
    if (!IncSearchIncludePath(path, sizeof path, name.c_str()) || IncLibraryFileTime(path) == 0) {
      if (report) MsgBoxId(OedFrameWindow(), 3528, MB_ICONEXCLAMATION, name.c_str());
      continue;
    }
    LONG stored = 0;
    BOOL has = AttrGet(c, ATAG_LONG, &stored, sizeof stored);
    if (!has || (DWORD)stored < (DWORD)IncLibraryFileTime(path)) {
      IncRefreshLibraryItem(c, report, TRUE);
      any = TRUE;
    }
  }
  BracketEnd();
  OedCloseEmptyViews();
  return any;
}
