// The Library Browser and its two dialogs: the settings, the library and object records behind
// the lists, the filling from library files read as outlines of their own, the selection, the
// include of the chosen object through a Select From item, Objects To View and Select File
// Libraries.
#include "editor/libbrowser.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>

#include "editor/edc.h"
#include "editor/inc.h"
#include "editor/incfile.h"
#include "editor/itemlist.h"
#include "editor/oed.h"
#include "editor/options.h"
#include "editor/toolsbox.h"
#include "editor/view.h"
#include "fed/wob.h"
#include "outline/attr.h"
#include "outline/doc.h"
#include "outline/include.h"
#include "outline/itype.h"
#include "outline/notify.h"
#include "outline/tree.h"
#include "platform/fennic/date.h"
#include "platform/vantor/picture.h"
#include "platform/vantor/text.h"
#include "platform/win/win.h"
#include "resources/fdxids.h"
#include "shell/msgbox.h"

namespace {

// Shows the objects of chosen library files in a modeless dialog and includes the selected one in
// the open application. Select File Libraries ends in NewDirOk, which sends library records to the
// browser by private messages; FillObjectList then reads the files as outlines, collects matching
// items and turns them into object records. List rows hold numeric ids that lead to the records in
// g. Include passes the selected record to IncIncludeBrowsedObject, which edits the application's
// outline. The dialogs share g, so pattern, settings and directory must be set before the object
// list is filled.
constexpr LPCSTR kBrowseProperty = "FX:BrowseBox";
constexpr UINT kHelpMessage = 0x83FF;
constexpr int kPatternLength = 78, kListedLength = 80, kTextLength = 199;
constexpr WORD kRemark = 188;

// The kinds in the order of the kinds list: the setting, the check box of Objects To View, the
// list line, the selector type of Select From and the default.
struct Kind {
  UINT key;
  int check;
  UINT text;
  WORD selector;
  BOOL byDefault;
};
// The position in this table is the kind number used for the show flags, for the check boxes and
// in CollectObjects, so the rows must keep the order of the kBrowse constants. External libraries
// and external functions share one selector type: choosing a function includes by its section.
constexpr Kind kKinds[kBrowseKinds] = {
    {21041, kLbcMdiWindows, 21408, ITYP_IncMDIWindow, TRUE},
    {21031, kLbcForms, 21400, ITYP_IncFormWindow, TRUE},
    {21034, kLbcTables, 21401, ITYP_IncTableWindow, TRUE},
    {21035, kLbcDialogs, 21402, ITYP_IncDialogBox, TRUE},
    {21036, kLbcConstants, 21403, ITYP_IncConstants, FALSE},
    {21037, kLbcGlobals, 21404, ITYP_IncVariables, FALSE},
    {21038, kLbcExtLibs, 21405, ITYP_IncExtFunctions, FALSE},
    {21039, kLbcExtFunctions, 21406, ITYP_IncExtFunctions, FALSE},
    {21040, kLbcIntFunctions, 21407, ITYP_IncIntFunction, FALSE},
    {21042, kLbcClasses, 21410, ITYP_IncClassDefines, FALSE},
    {21066, kLbcResources, 21409, ITYP_IncResources, FALSE},
};
constexpr UINT kKeyDbName = 21026, kKeyDbUser = 21027, kKeyDbTable = 21028, kKeyIsFile = 21029,
               kKeyUsePath = 21030, kKeyExtension = 21065;
constexpr UINT kDefDbName = 21108, kDefDbUser = 21109, kDefExtension = 21110;

// The browser's state while it is open.
struct Browser {
  HWND box = 0;
  IncBrowseSettings settings;
  std::string pattern;
  std::string directory;               // with a trailing backslash
  BOOL chooseAll = FALSE;              // Select File Libraries takes every file at once
  // Set while one control is changed on behalf of the other; without it, filling the edit would
  // start a search that could move the selection.
  BOOL guard = FALSE;                  // the name edit and the object list updating each other
  // Libraries and objects draw ids from one counter. It starts at 1, so a row whose item data is
  // still 0 matches no record.
  DWORD nextId = 1;
  // The maps own the records, while list rows hold ids. An id whose record is gone is simply not
  // found, where a stored pointer would dangle. Objects point at their library, so they are
  // cleared before the libraries.
  std::map<DWORD, std::unique_ptr<IncBrowseLibrary>> libraries;
  std::map<DWORD, std::unique_ptr<IncBrowseObject>> objects;
} g;

std::string LoadText(UINT id) {
  char buf[256] = "";
  LoadString(KrnProgramInstance(), id, buf, sizeof buf);
  return buf;
}

std::string WithBackslash(std::string dir) {
  // "C:\LIB" becomes "C:\LIB\", so a file name can be appended directly. An empty text and a bare
  // "C:" are left alone, as a backslash would turn them into a root directory.
  if (!dir.empty() && dir.back() != '\\' && dir.back() != ':') dir += '\\';
  return dir;
}

// Gives an empty text for an invalid index as well as for an empty row, since LB_ERR is negative.
std::string ListText(HWND list, int index) {
  LRESULT len = SendMessage(list, LB_GETTEXTLEN, (WPARAM)index, 0);
  if (len <= 0) return "";
  std::string text((size_t)len + 1, '\0');
  SendMessage(list, LB_GETTEXT, (WPARAM)index, (LPARAM)text.data());
  // The reported length may exceed the real one, so the text is cut at its NUL.
  text.resize(strlen(text.c_str()));
  return text;
}

IncBrowseLibrary* LibraryAt(HWND list, int index) {
  // An invalid index makes the list return LB_ERR, which matches no id handed out in practice and
  // so ends as a null pointer.
  auto it = g.libraries.find((DWORD)SendMessage(list, LB_GETITEMDATA, (WPARAM)index, 0));
  return it == g.libraries.end() ? nullptr : it->second.get();
}

IncBrowseObject* ObjectOf(DWORD id) {
  auto it = g.objects.find(id);
  return it == g.objects.end() ? nullptr : it->second.get();
}

IncBrowseObject* SelectedObject(HWND box) {
  HWND list = GetDlgItem(box, kLbrObjects);
  LRESULT sel = SendMessage(list, LB_GETCURSEL, 0, 0);
  return sel < 0 ? nullptr : ObjectOf((DWORD)SendMessage(list, LB_GETITEMDATA, (WPARAM)sel, 0));
}

void FreeObjectsOf(IncBrowseLibrary* lib) {
  for (IncBrowseObject* o = lib->first; o;) {
    // The successor is read first because erasing the map entry destroys the object. The search
    // goes by address, as an object does not know its own id.
    IncBrowseObject* next = o->next;
    for (auto it = g.objects.begin(); it != g.objects.end(); ++it)
      if (it->second.get() == o) {
        g.objects.erase(it);
        break;
      }
    o = next;
  }
  lib->first = nullptr;
}

// The value text of an item of the current outline (its first line, or all of it).
std::string ItemText(HITEM item, BOOL firstLine) {
  if (firstLine) {
    char buf[kTextLength + 1];
    OedItemLineText(item, buf, sizeof buf, FALSE);
    return buf;
  }
  // The full value is copied by its length. Names need this form, whereas the first-line form is
  // cut at 199 characters.
  WORD len = 0;
  const char* v = AttrGetItemValueText(item, ITYP_OWN_VALUE, TRUE, &len);
  return v ? std::string(v, len) : std::string();
}

// One object found in a library outline (the library being current).
struct Found {
  std::string text, name, description;
  WORD selector = 0;
  POINT icon = {};
};

// Adds the item to the results unless it is a remark, comes from an include itself, or fails the
// pattern. The pattern sees the text as listed, with prefix and after the cut to 199 characters,
// so for external functions it must allow for the library name in front.
void Collect(HITEM item, int kind, const std::string& prefix, LPCSTR pattern, std::vector<Found>* out) {
  if (OutlItemType(item) == kRemark || OutlIsIncludedItem(item)) return;
  Found f;
  f.text = prefix + ItemText(item, TRUE);
  if (f.text.size() > (size_t)kTextLength) f.text.resize(kTextLength);
  if (pattern && *pattern && !TxtWildcardMatch(pattern, f.text.c_str())) return;
  f.selector = kKinds[kind].selector;
  // The icon and the texts are taken now, as copies, because the library outline is closed once
  // collecting ends.
  f.icon = OedTypeIconOrigin(item);
  WORD type = OutlItemType(item);
  // Windows, dialog boxes and internal functions are included by name. For other types the name
  // stays empty, which IncIncludeBrowsedObject takes as a request for the whole section.
  BOOL named = type == ITYP_FormWindow || type == ITYP_TableWindow || type == ITYP_MDIWindow ||
               type == ITYP_DialogBox || type == ITYP_IntFunName;
  if (named) f.name = ItemText(item, FALSE);
  if (HITEM d = OutlFindChild(item, ITYP_Description, FALSE)) f.description = ItemText(d, FALSE);
  out->push_back(std::move(f));
}

// The objects of the current outline (a library) of the enabled kinds.
void CollectObjects(const BOOL show[kBrowseKinds], LPCSTR pattern, std::vector<Found>* out) {
  HITEM app = OutlFindPath(0, {ITYP_Application, 0});
  HITEM globals = OutlFindChild(app, ITYP_Globals, FALSE);
  auto children = [&](HITEM parent, int kind, const std::string& prefix) {
    for (HITEM c = parent ? OutlGetFirstChildRaw(parent) : 0; c; c = OutlGetNextSiblingRaw(c))
      Collect(c, kind, prefix, pattern, out);
  };
  // Indexed by the kind number, so the four window kinds must be 0 to 3 in this order.
  constexpr WORD kWindowTypes[] = {ITYP_MDIWindow, ITYP_FormWindow, ITYP_TableWindow, ITYP_DialogBox};
  for (int kind = 0; kind < kBrowseKinds; kind++) {
    if (!show[kind]) continue;
    switch (kind) {
      case kBrowseMdiWindows: case kBrowseForms: case kBrowseTables: case kBrowseDialogs:
        // Windows lie directly under the application item, mixed with other children, so they are
        // picked out by type. The other kinds have sections of their own below the globals.
        for (HITEM c = app ? OutlGetFirstChildRaw(app) : 0; c; c = OutlGetNextSiblingRaw(c))
          if (OutlItemType(c) == kWindowTypes[kind]) Collect(c, kind, "", pattern, out);
        break;
      case kBrowseConstants:
        children(OutlFindChild(OutlFindChild(globals, ITYP_Constants, FALSE), ITYP_UserConstants, FALSE), kind, "");
        break;
      case kBrowseGlobals: children(OutlFindChild(globals, ITYP_Variables, FALSE), kind, ""); break;
      case kBrowseExtLibs: children(OutlFindChild(globals, ITYP_ExtFunctions, FALSE), kind, ""); break;
      case kBrowseExtFunctions:
        // Functions lie one level below their library, and the library's text is put in front: a
        // function Open under TOOLS.DLL is listed as "TOOLS.DLL: Open". Remarks and included
        // libraries are passed over with their functions.
        for (HITEM lib = OutlGetFirstChildRaw(OutlFindChild(globals, ITYP_ExtFunctions, FALSE)); lib;
             lib = OutlGetNextSiblingRaw(lib))
          if (OutlItemType(lib) != kRemark && !OutlIsIncludedItem(lib))
            for (HITEM f = OutlGetFirstChildRaw(lib); f; f = OutlGetNextSiblingRaw(f))
              if (OutlItemType(f) == ITYP_ExtFunName) Collect(f, kind, ItemText(lib, TRUE) + ": ", pattern, out);
        break;
      case kBrowseIntFunctions: children(OutlFindChild(globals, ITYP_IntFunctions, FALSE), kind, ""); break;
      case kBrowseClasses: children(OutlFindChild(globals, ITYP_ClassDefines, FALSE), kind, ""); break;
      case kBrowseResources: children(OutlFindChild(globals, ITYP_Resources, FALSE), kind, ""); break;
    }
  }
}

// Reads a library file and collects its objects; FALSE when it cannot be read (2705 naming shown
// when shown is given).
BOOL ReadLibrary(LPCSTR path, LPCSTR shown, const BOOL show[kBrowseKinds], LPCSTR pattern,
                 std::vector<Found>* out) {
  HOUTLINE lib = IncOpenLibraryFile(path, shown);
  if (!lib) return FALSE;
  HOUTLINE app = DocSetCurrent(lib);
  CollectObjects(show, pattern, out);
  DocSetCurrent(app);
  IncCloseLibraryOutline(lib);
  return TRUE;
}

// The file's modification time as a Date/Time value (FALSE when it cannot be read).
BOOL FileDateTime(LPCSTR dosPath, BYTE* value) {
  // A time of 0 stands for failure here.
  LONG seconds = IncLibraryFileTime(dosPath);
  if (!seconds) return FALSE;
  struct tm t;
  // Going through DWORD keeps a time with the top bit set positive instead of letting it become a
  // date before 1970.
  time_t when = (time_t)(DWORD)seconds;
  if (!localtime_r(&when, &t)) return FALSE;
  DateParts p = {};
  // struct tm counts years from 1900 and months from 0: 95 and 0 become 1995 and 1.
  p.year = (WORD)(t.tm_year + 1900);
  p.month = (WORD)(t.tm_mon + 1);
  p.day = (WORD)t.tm_mday;
  p.hour = (WORD)t.tm_hour;
  p.minute = (WORD)t.tm_min;
  p.second = (WORD)t.tm_sec;
  return DatMake(value, &p);
}

std::string DateText(const BYTE* value) {
  char out[64] = "";
  PicRequest r;
  PicInit(&r);
  r.kind = PIC_DATETIME;
  r.out = out;
  r.outSize = sizeof out;
  // A value that cannot be split or formatted gives an empty text, so the date field is left
  // blank.
  if (!DatSplit(value, &r.parts) || !PicFormatDate(&r)) return "";
  return out;
}

// ---- the lists of the browser -----------------------------------------------------------------

void FillKindsList(HWND box) {
  SetDlgItemText(box, kLbrPattern, g.pattern.c_str());
  EnableWindow(GetDlgItem(box, kLbrPatternLabel), !g.pattern.empty());
  HWND list = GetDlgItem(box, kLbrKinds);
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  for (int k = 0; k < kBrowseKinds; k++)
    if (g.settings.show[k]) SendMessage(list, LB_ADDSTRING, 0, (LPARAM)LoadText(kKinds[k].text).c_str());
}

void ClearSelection(HWND box) {
  SetDlgItemText(box, kLbrLibraryName, "");
  SetDlgItemText(box, kLbrDate, "");
  EnableWindow(GetDlgItem(box, kLbrInclude), FALSE);
}

// Brings description, library, date and the Include button in line with the selected row. Setting
// the selection from code sends no notification, so callers that do so must call this themselves.
void ShowSelected(HWND box) {
  IncBrowseObject* o = SelectedObject(box);
  if (!o) {
    SetDlgItemText(box, kLbrDescription, "");
    ClearSelection(box);
    return;
  }
  SetDlgItemText(box, kLbrDescription, o->description.c_str());
  SetDlgItemText(box, kLbrLibraryName, o->library->listed.c_str());
  SetDlgItemText(box, kLbrDate, o->library->dateKnown ? DateText(o->library->date).c_str() : "");
  EnableWindow(GetDlgItem(box, kLbrInclude), TRUE);
}

// Frees the library's objects before the library, since they point at it. Rows already in the
// object list are not removed; their ids then find no record, so they draw without an icon and
// cannot be included.
void RemoveLibrary(HWND box, int index) {
  HWND list = GetDlgItem(box, kLbrLibraries);
  DWORD id = (DWORD)SendMessage(list, LB_GETITEMDATA, (WPARAM)index, 0);
  auto it = g.libraries.find(id);
  if (it != g.libraries.end()) {
    FreeObjectsOf(it->second.get());
    g.libraries.erase(it);
  }
  SendMessage(list, LB_DELETESTRING, (WPARAM)index, 0);
}

void FreeLibraries(HWND box, BOOL redraw) {
  HWND list = GetDlgItem(box, kLbrLibraries);
  SendMessage(list, WM_SETREDRAW, FALSE, 0);
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  SendDlgItemMessage(box, kLbrObjects, LB_RESETCONTENT, 0, 0);
  // Objects go first because they hold plain pointers to the libraries.
  g.objects.clear();
  g.libraries.clear();
  SendMessage(list, WM_SETREDRAW, redraw, 0);
  if (redraw) InvalidateRect(list, nullptr, TRUE);
}

// Takes ownership of the record on entry, so it is freed here if the list refuses the row and the
// caller must not touch it again after a FALSE.
BOOL AddLibrary(HWND box, IncBrowseLibrary* lib) {
  std::unique_ptr<IncBrowseLibrary> owned(lib);
  HWND list = GetDlgItem(box, kLbrLibraries);
  // The row shows at most 79 characters; the record keeps the full text.
  std::string shown = lib->listed.substr(0, kListedLength - 1);
  LRESULT at = SendMessage(list, LB_ADDSTRING, 0, (LPARAM)shown.c_str());
  if (at < 0) {
    MsgBoxId(box, 2118, MB_ICONEXCLAMATION);
    return FALSE;
  }
  DWORD id = g.nextId++;
  // The id goes to the position the list returned, which in a sorted list need not be the last.
  SendMessage(list, LB_SETITEMDATA, (WPARAM)at, (LPARAM)id);
  g.libraries[id] = std::move(owned);
  return TRUE;
}

// Rebuilds the object list from the files now in the library list. With report set, the library's
// name is passed on for the message about an unreadable file; either way such a library is dropped
// from the list.
void FillObjectList(HWND box, BOOL report) {
  HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
  HWND objects = GetDlgItem(box, kLbrObjects), libs = GetDlgItem(box, kLbrLibraries);
  SendMessage(objects, WM_SETREDRAW, FALSE, 0);
  SendMessage(objects, LB_RESETCONTENT, 0, 0);
  g.objects.clear();
  // The object records have just been destroyed, so the chains that linked them must be emptied
  // too.
  for (auto& entry : g.libraries) entry.second->first = nullptr;
  SetDlgItemText(box, kLbrDescription, "");
  ClearSelection(box);
  bool full = false;
  // Goes from the last row to the first because RemoveLibrary deletes rows: with rows 0 to 2,
  // removing row 1 moves row 2, which is already done, and leaves row 0 in place.
  for (int i = (int)SendMessage(libs, LB_GETCOUNT, 0, 0) - 1; i >= 0 && !full; i--) {
    IncBrowseLibrary* lib = LibraryAt(libs, i);
    if (!lib) continue;
    std::string path = g.directory + lib->file;
    std::vector<Found> found;
    if (!ReadLibrary(path.c_str(), report ? lib->listed.c_str() : nullptr, g.settings.show, g.pattern.c_str(), &found)) {
      RemoveLibrary(box, i);
      continue;
    }
    // Serves as a progress display during the reading; it is blanked again at the end.
    SetDlgItemText(box, kLbrLibraryName, lib->listed.c_str());
    for (Found& f : found) {
      LRESULT at = SendMessage(objects, LB_ADDSTRING, 0, (LPARAM)f.text.c_str());
      if (at < 0) {
        MsgBoxId(box, 2118, MB_ICONEXCLAMATION);
        // Ends the loop over the libraries as well. The rows added so far stay usable.
        full = true;
        break;
      }
      auto o = std::make_unique<IncBrowseObject>();
      o->library = lib;
      o->selector = f.selector;
      o->icon = f.icon;
      o->name = std::move(f.name);
      o->description = std::move(f.description);
      // Links the object in front of the library's chain, so the chain runs in reverse order of
      // collecting; FreeObjectsOf does not depend on the order.
      o->next = lib->first;
      lib->first = o.get();
      DWORD id = g.nextId++;
      SendMessage(objects, LB_SETITEMDATA, (WPARAM)at, (LPARAM)id);
      // The map takes ownership last; until then the pointer held in the library's chain refers to
      // the object owned by o, whose address does not change by the move.
      g.objects[id] = std::move(o);
    }
  }
  SetDlgItemText(box, kLbrLibraryName, "");
  SendMessage(objects, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(objects, nullptr, TRUE);
  SetCursor(old);
}

void ShowMode(HWND box, BOOL file) {
  ShowWindow(GetDlgItem(box, kLbrDirLabel), file ? SW_SHOW : SW_HIDE);
  ShowWindow(GetDlgItem(box, kLbrDbLabel), file ? SW_HIDE : SW_SHOW);
  ShowWindow(GetDlgItem(box, kLbrUsePath), file ? SW_SHOW : SW_HIDE);
}

// Select File Libraries, modally; TRUE on OK.
BOOL ChooseLibraries(HWND box) {
  if (!g.settings.isFile) return FALSE;
  // NewDirOk ends the dialog with 1 and Cancel with 0. A dialog that could not be created also
  // counts as not chosen, so callers don't refill the lists.
  return DialogBox(KrnProgramInstance(), MAKEINTRESOURCE(31), box, (DLGPROC)DLGFNBROWSEINCNEWDIR) == 1;
}

void Include(HWND box) {
  IncBrowseObject* o = SelectedObject(box);
  if (!o) return;
  if (WobIsUserMode()) {
    MessageBeep(0);
    return;
  }
  if (!g.settings.isFile) {
    EdcOptionDisabled();
    return;
  }
  // The path check box is read at this moment and not from the settings, so the current state of
  // the control decides.
  IncIncludeBrowsedObject(o, IsDlgButtonChecked(box, kLbrUsePath) != 0, g.directory.c_str());
}

BOOL DrawObject(HWND box, UINT msg, LPARAM info) {
  HWND list = GetDlgItem(box, kLbrObjects);
  if (!list) list = box;   // measured while the dialog makes it
  OedListEntry e;
  e.colour = GetSysColor(COLOR_WINDOWTEXT);
  // Measuring needs no row, so it is answered before the item data is looked at.
  if (msg == WM_MEASUREITEM) return OedDrawListEntry(list, msg, info, &e);
  const DRAWITEMSTRUCT* dis = (const DRAWITEMSTRUCT*)info;
  // An item id of -1 means the list is empty and just the focus is to be drawn; nothing is drawn
  // and the message counts as handled.
  if (!dis || dis->itemID == (UINT)-1) return TRUE;
  // The entry keeps a bare pointer into this string, so the string must live until the drawing
  // call returns.
  std::string text = ListText(list, (int)dis->itemID);
  e.text = text.c_str();
  if (IncBrowseObject* o = ObjectOf((DWORD)dis->itemData)) {
    e.icons = 1;
    e.icon[0] = o->icon;
  }
  return OedDrawListEntry(list, msg, info, &e);
}

// ---- Select File Libraries ----------------------------------------------------------------------

struct NewDir {
  BOOL chosen = FALSE;                  // a directory was chosen (double-click or Apply)
} g_newDir;

std::string FilePattern() { return "*." + g.settings.extension; }

// Fills the file list from the spec, then the directory list, and leaves the spec without its path
// in the pattern edit. DlgDirList changes the current directory when the spec names one, so the
// file listing must come first for the directories to match.
void ListFiles(HWND dlg, const std::string& spec) {
  std::vector<char> buf(spec.begin(), spec.end());
  // DlgDirList writes into the text it is given, so it gets a writable copy with room for a path.
  buf.resize(spec.size() + 260, '\0');
  DlgDirList(dlg, buf.data(), kLbdAvailable, kLbdPath, 0);
  std::vector<char> dirs(4, '\0');
  strcpy(dirs.data(), "*.*");
  // DDL_EXCLUSIVE keeps ordinary files out of the directory list.
  DlgDirList(dlg, dirs.data(), kLbdDirectories, 0, DDL_DIRECTORY | DDL_DRIVES | DDL_EXCLUSIVE);
  SetDlgItemText(dlg, kLbdPattern, buf.data());
}

// Derives the button states from the lists and the pattern edit alone, so it can be called after
// any change and in any order.
void EnableNewDir(HWND dlg) {
  auto count = [&](int id) { return SendDlgItemMessage(dlg, id, LB_GETCOUNT, 0, 0); };
  auto sel = [&](int id) { return SendDlgItemMessage(dlg, id, LB_GETCURSEL, 0, 0) >= 0; };
  EnableWindow(GetDlgItem(dlg, kLbdAdd), sel(kLbdAvailable));
  EnableWindow(GetDlgItem(dlg, kLbdRemove), sel(kLbdSelected));
  EnableWindow(GetDlgItem(dlg, kLbdAddAll), count(kLbdAvailable) > 0);
  EnableWindow(GetDlgItem(dlg, kLbdRemoveAll), count(kLbdSelected) > 0);
  EnableWindow(GetDlgItem(dlg, IDOK), count(kLbdSelected) > 0);
  EnableWindow(GetDlgItem(dlg, kLbdApply), GetWindowTextLength(GetDlgItem(dlg, kLbdPattern)) > 0);
}

// Moves entries from one list to the other: the selected one, or all.
void Move(HWND dlg, int from, int to, BOOL all) {
  HWND src = GetDlgItem(dlg, from), dst = GetDlgItem(dlg, to);
  int n = (int)SendMessage(src, LB_GETCOUNT, 0, 0);
  int sel = (int)SendMessage(src, LB_GETCURSEL, 0, 0);
  // Counts down so that deleting a row does not shift those still to come: with A and B, row 1
  // goes first, then row 0. For a single move the loop runs once, and with no selection, sel being
  // -1, not at all.
  for (int i = all ? n - 1 : sel; i >= 0 && (all || i == sel); i--) {
    std::string text = ListText(src, i);
    // A text already in the target is not added twice, but still leaves the source.
    if (SendMessage(dst, LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)text.c_str()) < 0 &&
        SendMessage(dst, LB_ADDSTRING, 0, (LPARAM)text.c_str()) < 0) {
      MsgBoxId(dlg, 2118, MB_ICONEXCLAMATION);
      // Stops before the deletion, so the entry that could not be added remains in its old list.
      break;
    }
    SendMessage(src, LB_DELETESTRING, (WPARAM)i, 0);
    if (!all) break;
  }
  EnableNewDir(dlg);
}


// Takes the typed text in three ways. With extension "lib", "C:\WORK\" becomes "C:\WORK\*.lib" and
// is listed as a pattern; a text that has wildcards is listed as it stands; a plain "SALES" is
// tried as a file, then as "SALES.lib". An unknown file or directory beeps and leaves the lists
// alone.
void Apply(HWND dlg) {
  char buf[260];
  GetDlgItemText(dlg, kLbdPattern, buf, sizeof buf);
  std::string text = buf;
  if (text.empty()) return;
  if (text.back() == '\\' || text.back() == ':') text += FilePattern();
  if (text.find_first_of("*?") != std::string::npos) {
    ListFiles(dlg, text);
    g_newDir.chosen = TRUE;
    EnableNewDir(dlg);
    return;
  }
  if (!IncIsRegularFile(text.c_str())) text += "." + g.settings.extension;
  if (!IncIsRegularFile(text.c_str())) {
    MessageBeep(0);
    return;
  }
  std::string dir, name;
  KrnSplitDosSpec(text.c_str(), &dir, &name);
  // NewDirOk takes the library directory from the current directory, so a typed path has to be
  // made current here.
  if (!dir.empty() && !KrnSetDosCurrentDir(dir.c_str())) {
    MessageBeep(0);
    return;
  }
  SetDlgItemText(dlg, kLbdPath, KrnGetDosCurrentDir().c_str());
  HWND avail = GetDlgItem(dlg, kLbdAvailable);
  // The available list is reduced to the one file that was named.
  SendMessage(avail, LB_RESETCONTENT, 0, 0);
  SendMessage(avail, LB_ADDSTRING, 0, (LPARAM)name.c_str());
  g_newDir.chosen = TRUE;
  EnableNewDir(dlg);
}

// Hands the chosen files to the browser: the old libraries are freed, then the new ones are added,
// and finally the list is redrawn. The object list is left to the caller, which fills it after the
// dialog has ended.
void NewDirOk(HWND dlg) {
  HWND box = g.box;
  // Fixed before the loop, since the file dates are looked up with this prefix and FillObjectList
  // later opens the files with it.
  g.directory = WithBackslash(KrnGetDosCurrentDir());
  if (box) SendMessage(box, kLbrFreeLibraries, FALSE, 0);
  HWND sel = GetDlgItem(dlg, kLbdSelected);
  int n = (int)SendMessage(sel, LB_GETCOUNT, 0, 0);
  for (int i = 0; i < n; i++) {
    auto lib = std::make_unique<IncBrowseLibrary>();
    lib->file = ListText(sel, i);
    lib->listed = lib->file;
    lib->dateKnown = FileDateTime((g.directory + lib->file).c_str(), lib->date);
    // release gives the record to AddLibrary, which frees it on failure; the loop then stops with
    // the libraries added so far. Without a browser box the record is freed at the end of the
    // pass.
    if (box && !SendMessage(box, kLbrAddLibrary, 0, (LPARAM)lib.release())) break;
  }
  if (box) SendMessage(box, kLbrRedrawLibraries, 0, 0);
  EndDialog(dlg, 1);
}

}  // namespace

// ---- settings -----------------------------------------------------------------------------------

IncBrowseSettings IncReadBrowseSettings() {
  IncBrowseSettings s;
  char buf[128];
  EdcGetProfileString(kKeyDbName, kDefDbName, buf, 9);
  s.dbName = buf;
  EdcGetProfileString(kKeyDbUser, kDefDbUser, buf, 9);
  s.dbUser = buf;
  EdcGetProfileString(kKeyDbTable, 0, buf, 128);
  s.dbTable = buf;
  EdcGetProfileString(kKeyExtension, kDefExtension, buf, 8);
  s.extension = buf;
  s.isFile = EdcGetProfileInt(kKeyIsFile, 1) != 0;
  s.usePath = EdcGetProfileInt(kKeyUsePath, 0) != 0;
  // Reading and writing both run over the kinds table, so a row added there is stored without
  // further code here.
  for (int k = 0; k < kBrowseKinds; k++) s.show[k] = EdcGetProfileInt(kKinds[k].key, kKinds[k].byDefault) != 0;
  return s;
}

void IncWriteBrowseSettings(const IncBrowseSettings& s) {
  EdcWriteProfileString(kKeyDbName, s.dbName.c_str());
  EdcWriteProfileString(kKeyDbUser, s.dbUser.c_str());
  EdcWriteProfileString(kKeyDbTable, s.dbTable.c_str());
  EdcWriteProfileString(kKeyExtension, s.extension.c_str());
  EdcWriteProfileInt(kKeyIsFile, s.isFile ? 1 : 0);
  EdcWriteProfileInt(kKeyUsePath, s.usePath ? 1 : 0);
  for (int k = 0; k < kBrowseKinds; k++) EdcWriteProfileInt(kKinds[k].key, s.show[k] ? 1 : 0);
}

// ---- reading and including ----------------------------------------------------------------------

BOOL IncListLibraryObjects(LPCSTR path, const BOOL show[kBrowseKinds], LPCSTR pattern,
                           std::vector<std::string>* texts) {
  std::vector<Found> found;
  if (!ReadLibrary(path, nullptr, show, pattern, &found)) return FALSE;
  for (const Found& f : found) texts->push_back(f.text);
  return TRUE;
}

// Finds or creates the Select From item for the library, adds a selector for the object below it,
// and then refreshes that selector from the file. An object already chosen counts as success and
// changes nothing in the libraries section.
BOOL IncIncludeBrowsedObject(const IncBrowseObject* object, BOOL usePath, LPCSTR directory) {
  if (!object || !object->library) return FALSE;
  HWND frame = OedFrameWindow();
  // The name is with or without the directory as the check box says, and the search below compares
  // it in just this form: "C:\LIB\A.LIB" does not match an item that reads "A.LIB".
  std::string name = (usePath && directory ? std::string(directory) : std::string()) + object->library->file;
  HITEM libs = OutlFindPath(0, {ITYP_Application, ITYP_Libraries, 0});
  if (!libs) return FALSE;
  HITEM select = 0;
  for (HITEM c = OutlGetFirstChildRaw(libs); c; c = OutlGetNextSiblingRaw(c)) {
    WORD t = OutlItemType(c);
    if (t != ITYP_IncludeFile && t != ITYP_SelectInclude) continue;
    char value[300] = "";
    AttrCopyValueText(c, ATTR_OWN, value, sizeof value);
    if (lstrcmpi(value, name.c_str()) != 0) continue;
    // A Select From item for the file is reused. An Include File item ends the search with nothing
    // found, so the check below can refuse a file that is already included.
    select = t == ITYP_SelectInclude ? c : 0;
    if (!select) break;
  }
  if (!select && IncIsLibraryIncluded(name.c_str())) {
    MsgBoxId(frame, 2706, MB_ICONEXCLAMATION, name.c_str());
    return FALSE;
  }
  // A pending edit belongs to the outline as it is now, so it is committed before items are
  // inserted; if that fails, nothing has been changed yet.
  if (!EdcCommitPendingEdit(TRUE)) return FALSE;
  // From here on each way out must pass an OedEndRowUpdate.
  OedBeginRowUpdate();
  if (!select) {
    select = OutlInsertLastChild(libs, ITYP_SelectInclude, nullptr);
    if (select && !AttrSetValueText(select, ATTR_OWN, name.c_str(), 1, TRUE)) {
      // The new item is removed again when its name cannot be set, so no Select From item without
      // a file is left behind.
      OutlDeleteTree(select, FALSE);
      select = 0;
    }
    OutlRecountRows(FALSE);
    if (!select) {
      OedEndRowUpdate(1);
      MsgBoxId(frame, 2103, MB_ICONEXCLAMATION);
      return FALSE;
    }
  }
  // A selector of that type with that name (any one for a section) already chooses the object.
  BOOL section = object->name.empty();
  for (HITEM s = OutlGetFirstChildRaw(select); s; s = OutlGetNextSiblingRaw(s)) {
    if (OutlItemType(s) != object->selector) continue;
    char value[300] = "";
    AttrCopyValueText(s, ATTR_OWN, value, sizeof value);
    // For a section the type alone decides; otherwise the name must be equal, and here upper and
    // lower case differ.
    if (section || object->name == value) {
      OedEndRowUpdate(1);
      OedInvalidateViewsFromRow(OutlGetVisibleRow(select));
      return TRUE;
    }
  }
  // If this fails, a Select From item created above stays in the outline, and a later attempt
  // finds it by name and reuses it.
  HITEM selector = OutlInsertLastChild(select, object->selector, nullptr);
  if (selector && !section && !AttrSetValueText(selector, ATTR_OWN, object->name.c_str(), 1, TRUE)) {
    OutlDeleteTree(selector, FALSE);
    selector = 0;
  }
  OutlRecountRows(FALSE);
  OedEndRowUpdate(1);
  if (!selector) {
    MsgBoxId(frame, 2103, MB_ICONEXCLAMATION);
    return FALSE;
  }
  // The result of this refresh is what the caller gets. The selector stays in the outline even
  // when it is FALSE.
  BOOL ok = IncRefreshLibraryItem(selector, TRUE, FALSE);
  OutlNoteItemChange(ATTR_OWN, selector, object->selector, TRUE);
  OedInvalidateViewsFromRow(OutlGetVisibleRow(select));
  // The insertion and the refresh may change the number of rows, so the scroll ranges of the open
  // views are set again.
  for (HWND v : OedViews()) OedSyncViewScrollRanges(v);
  return ok;
}

// ---- the browser ------------------------------------------------------------------------------

HWND IncLibraryBrowser() { return g.box; }
std::string IncBrowseDirectory() { return g.directory; }

// Keeps to one browser per program: an open one is raised and shown without moving or resizing it.
BOOL IncOpenLibraryBrowser() {
  if (g.box) {
    SetWindowPos(g.box, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ShowWindow(g.box, SW_SHOW);
    return TRUE;
  }
  HWND frame = OedFrameWindow();
  HWND box = CreateDialog(KrnProgramInstance(), MAKEINTRESOURCE(29), frame, (DLGPROC)DLGFNBROWSEINC);
  if (!box) {
    MsgBoxId(frame, 2118, MB_ICONEXCLAMATION);
    return FALSE;
  }
  ShowWindow(box, SW_SHOW);
  return TRUE;
}

// Serves its own controls and also the private kLbr messages, through which Select File Libraries
// changes the library list without touching the records itself.
BOOL DLGFNBROWSEINC(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: {
      SetProp(dlg, kBrowseProperty, (HANDLE)1);
      OedHideOtherInstanceBoxes(dlg, kBrowseProperty);
      // Set before ChooseLibraries is called below, because NewDirOk sends its messages to this
      // handle.
      g.box = dlg;
      OedAddModeless(dlg);
      g.settings = IncReadBrowseSettings();
      g.pattern.clear();
      g.directory = WithBackslash(KrnGetDosCurrentDir());
      FillKindsList(dlg);
      CheckRadioButton(dlg, kLbrFileMode, kLbrDbMode, g.settings.isFile ? kLbrFileMode : kLbrDbMode);
      CheckDlgButton(dlg, kLbrUsePath, g.settings.usePath ? 1 : 0);
      for (int id : {kLbrFileMode, kLbrDbMode}) ShowWindow(GetDlgItem(dlg, id), SW_HIDE);
      ShowMode(dlg, g.settings.isFile);
      ClearSelection(dlg);
      if (g.settings.isFile) {
        // With this flag the dialog takes the matching files of the current directory during its
        // own initialization and ends at once, so the user is not asked when the browser opens.
        g.chooseAll = TRUE;
        ChooseLibraries(dlg);
        g.chooseAll = FALSE;
        // Unreadable files are dropped without a name for a message here, as the user has not
        // chosen them; the later refills do report.
        FillObjectList(dlg, FALSE);
      }
      return TRUE;
    }
    case WM_COMMAND: {
      UINT id = wParam;
      // Notifications are read in the 16-bit layout: wParam is the control id alone and the code
      // lies in the high word of lParam.
      UINT code = HIWORD(lParam);
      switch (id) {
        case kLbrLibrariesButton:
          if (ChooseLibraries(dlg)) FillObjectList(dlg, TRUE);
          return TRUE;
        case kLbrObjectsButton:
          if (DialogBox(KrnProgramInstance(), MAKEINTRESOURCE(30), dlg, (DLGPROC)DLGFNBROWSEINCCRITERIA) == 1) {
            FillKindsList(dlg);
            FillObjectList(dlg, TRUE);
          }
          return TRUE;
        case kLbrLibraries:
        case kLbrKinds:
          if (code == LBN_SELCHANGE) {
            // These two lists are for display. A click is undone, and the focus goes to the button
            // that changes the list's contents.
            SendDlgItemMessage(dlg, (int)id, LB_SETCURSEL, (WPARAM)-1, 0);
            SetFocus(GetDlgItem(dlg, id == kLbrLibraries ? kLbrLibrariesButton : kLbrObjectsButton));
          }
          return TRUE;
        case kLbrObjects:
          if (code == LBN_SELCHANGE) {
            ShowSelected(dlg);
            LRESULT sel = SendDlgItemMessage(dlg, kLbrObjects, LB_GETCURSEL, 0, 0);
            if (sel >= 0 && !g.guard) {
              // Setting the text raises EN_CHANGE at once. Without the guard the search would jump
              // to the first entry beginning with that text, which can be another row than the one
              // clicked.
              g.guard = TRUE;
              SetDlgItemText(dlg, kLbrNameEdit, ListText(GetDlgItem(dlg, kLbrObjects), (int)sel).c_str());
              g.guard = FALSE;
            }
          } else if (code == LBN_DBLCLK) {
            Include(dlg);
          }
          return TRUE;
        case kLbrNameEdit:
          if (code == EN_CHANGE && !g.guard) {
            g.guard = TRUE;
            // The description is renewed by hand, as a selection set from code sends no
            // LBN_SELCHANGE.
            if (OedSelectListByText(GetDlgItem(dlg, kLbrNameEdit), GetDlgItem(dlg, kLbrObjects))) ShowSelected(dlg);
            g.guard = FALSE;
          }
          return TRUE;
        case kLbrInclude:
          Include(dlg);
          return TRUE;
        case kLbrFileMode:
        case kLbrDbMode:
          if (id == kLbrDbMode) EdcOptionDisabled();
          return TRUE;
        case kLbrUsePath:
          g.settings.usePath = IsDlgButtonChecked(dlg, kLbrUsePath) != 0;
          return TRUE;
        case IDCANCEL:
          // Escape commits a pending edit but leaves the browser open; WM_CLOSE is what destroys
          // it.
          EdcCommitPendingEdit(TRUE);
          return TRUE;
      }
      return FALSE;
    }
    case WM_MEASUREITEM:
    case WM_DRAWITEM:
      return DrawObject(dlg, msg, lParam);
    case kLbrFreeLibraries:
      FreeLibraries(dlg, (BOOL)wParam);
      return TRUE;
    case kLbrAddLibrary:
      // A dialog procedure's return value just says that the message was handled, so the real
      // result goes through DWL_MSGRESULT, where the SendMessage in NewDirOk picks it up.
      SetWindowLong(dlg, DWL_MSGRESULT, AddLibrary(dlg, (IncBrowseLibrary*)lParam));
      return TRUE;
    case kLbrShowMode:
      ShowMode(dlg, (BOOL)wParam);
      return TRUE;
    case kLbrRedrawLibraries:
      InvalidateRect(GetDlgItem(dlg, kLbrLibraries), nullptr, TRUE);
      return TRUE;
    case kLbrFreeLibrary:
      RemoveLibrary(dlg, (int)wParam);
      return TRUE;
    case kLbrShowDescription:
      ShowSelected(dlg);
      return TRUE;
    case kHelpMessage:
      // The sender passes the function to call in lParam; with 0 nothing happens.
      if (lParam) ((BOOL(*)(UINT, DWORD))lParam)(HELP_CONTEXT, 29);
      return TRUE;
    case WM_CLOSE:
      DestroyWindow(dlg);
      return TRUE;
    case WM_DESTROY:
      // The check box can still be read because child windows are destroyed after their parent
      // gets this message.
      g.settings.usePath = IsDlgButtonChecked(dlg, kLbrUsePath) != 0;
      g.objects.clear();
      g.libraries.clear();
      // The one place where the browser's settings are stored, so changes made in its dialogs last
      // through this write.
      IncWriteBrowseSettings(g.settings);
      RemoveProp(dlg, kBrowseProperty);
      OedRemoveModeless(dlg);
      // Clearing the handle lets IncOpenLibraryBrowser create a new box instead of raising a
      // destroyed one.
      g.box = 0;
      return FALSE;
  }
  return FALSE;
}

// ---- Objects To View ----------------------------------------------------------------------------

BOOL DLGFNBROWSEINCCRITERIA(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      // The limit is 79 characters, which together with the NUL fills the 80-byte buffer used on
      // OK.
      SendDlgItemMessage(dlg, kLbcPattern, EM_LIMITTEXT, kPatternLength + 1, 0);
      SetDlgItemText(dlg, kLbcPattern, g.pattern.c_str());
      for (int k = 0; k < kBrowseKinds; k++)
        CheckDlgButton(dlg, kKinds[k].check, g.settings.show[k] ? 1 : 0);
      return TRUE;
    case WM_COMMAND:
      if (wParam == IDOK) {
        char buf[kPatternLength + 2] = "";
        GetDlgItemText(dlg, kLbcPattern, buf, sizeof buf);
        g.pattern = buf;
        for (int k = 0; k < kBrowseKinds; k++)
          g.settings.show[k] = IsDlgButtonChecked(dlg, kKinds[k].check) != 0;
        EndDialog(dlg, 1);
        return TRUE;
      }
      if (wParam == IDCANCEL) {
        EndDialog(dlg, 0);
        return TRUE;
      }
      return FALSE;
    case kHelpMessage:
      if (lParam) ((BOOL(*)(UINT, DWORD))lParam)(HELP_CONTEXT, 30);
      return TRUE;
  }
  return FALSE;
}

// ---- Select File Libraries ----------------------------------------------------------------------

BOOL DLGFNBROWSEINCNEWDIR(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      g_newDir = NewDir();
      ListFiles(dlg, FilePattern());
      EnableNewDir(dlg);
      // Ending the dialog during initialization means it is closed before it is shown. An empty
      // directory takes this way too, which leaves the browser without libraries.
      if (g.chooseAll) {
        Move(dlg, kLbdAvailable, kLbdSelected, TRUE);
        NewDirOk(dlg);
      }
      return TRUE;
    case WM_COMMAND: {
      UINT code = HIWORD(lParam);
      switch (wParam) {
        case kLbdAvailable:
          if (code == LBN_DBLCLK) Move(dlg, kLbdAvailable, kLbdSelected, FALSE);
          else if (code == LBN_SELCHANGE) EnableNewDir(dlg);
          return TRUE;
        case kLbdSelected:
          if (code == LBN_DBLCLK) Move(dlg, kLbdSelected, kLbdAvailable, FALSE);
          else if (code == LBN_SELCHANGE) EnableNewDir(dlg);
          return TRUE;
        case kLbdAdd: Move(dlg, kLbdAvailable, kLbdSelected, FALSE); return TRUE;
        case kLbdAddAll: Move(dlg, kLbdAvailable, kLbdSelected, TRUE); return TRUE;
        case kLbdRemove: Move(dlg, kLbdSelected, kLbdAvailable, FALSE); return TRUE;
        case kLbdRemoveAll: Move(dlg, kLbdSelected, kLbdAvailable, TRUE); return TRUE;
        case kLbdPattern:
          // While the pattern edit has the focus, Enter applies it.
          if (code == EN_SETFOCUS || code == EN_KILLFOCUS) {
            BOOL focused = code == EN_SETFOCUS;
            // DM_SETDEFID decides which button Enter presses; the two style messages merely move
            // the heavy border, so the three must change together.
            SendMessage(dlg, DM_SETDEFID, focused ? (WPARAM)kLbdApply : (WPARAM)IDOK, 0);
            SendDlgItemMessage(dlg, kLbdApply, BM_SETSTYLE, focused ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
            SendDlgItemMessage(dlg, IDOK, BM_SETSTYLE, focused ? BS_PUSHBUTTON : BS_DEFPUSHBUTTON, TRUE);
          } else if (code == EN_CHANGE) {
            EnableNewDir(dlg);
          }
          return TRUE;
        case kLbdApply: Apply(dlg); return TRUE;
        case kLbdDirectories:
          if (code == LBN_DBLCLK) {
            char dir[260] = "";
            // Changing the directory has to come first, since the pattern listed below has no path
            // and is looked up in the current directory.
            if (!DlgDirSelectEx(dlg, dir, sizeof dir, kLbdDirectories) || !KrnSetDosCurrentDir(dir)) {
              MessageBeep(0);
              return TRUE;
            }
            g_newDir.chosen = TRUE;
            ListFiles(dlg, FilePattern());
            EnableNewDir(dlg);
          }
          return TRUE;
        case IDOK:
          // The count is tested again so that an IDOK arriving with nothing selected does not
          // empty the browser's library list.
          if (SendDlgItemMessage(dlg, kLbdSelected, LB_GETCOUNT, 0, 0) > 0) NewDirOk(dlg);
          return TRUE;
        case IDCANCEL:
          EndDialog(dlg, 0);
          return TRUE;
      }
      return FALSE;
    }
    case kHelpMessage:
      if (lParam) ((BOOL(*)(UINT, DWORD))lParam)(HELP_CONTEXT, 31);
      return TRUE;
  }
  return FALSE;
}
