// The Library Browser (dialog 29): a modeless box owned by the frame that lists the objects of
// chosen library files which an application may include (windows, declarations, functions,
// classes, resources) with their icons and descriptions, and includes the chosen one by
// creating or extending a Select From item. With it go Objects To View (dialog 30: the kinds and
// a name pattern) and Select File Libraries (dialog 31: the files). Owns the browser's settings,
// its library and object records and the box's window; View > Library Browser opens it.
#pragma once

#include <string>
#include <vector>

#include "platform/win/wintypes.h"

// Controls of dialog 29.
enum : int {
  kLbrLibraries = 2900, kLbrDirLabel = 2901, kLbrDbLabel = 2902, kLbrFileMode = 2903,
  kLbrDbMode = 2904, kLbrLibrariesButton = 2905, kLbrKinds = 2906, kLbrPattern = 2907,
  kLbrObjectsButton = 2908, kLbrObjects = 2909, kLbrLibraryName = 2910, kLbrDate = 2911,
  kLbrPatternLabel = 2912, kLbrInclude = 2913, kLbrUsePath = 2914, kLbrDescription = 2916,
  kLbrNameEdit = 2917,
};
// Controls of dialog 30: the pattern edit and the kinds' check boxes.
enum : int {
  kLbcPattern = 3000, kLbcForms = 3001, kLbcTables = 3002, kLbcDialogs = 3003, kLbcConstants = 3004,
  kLbcExtLibs = 3005, kLbcExtFunctions = 3006, kLbcIntFunctions = 3007, kLbcGlobals = 3008,
  kLbcMdiWindows = 3009, kLbcClasses = 3010, kLbcResources = 3011,
};
// Controls of dialog 31.
enum : int {
  kLbdAvailable = 3100, kLbdSelected = 3101, kLbdAdd = 3102, kLbdAddAll = 3103, kLbdRemove = 3104,
  kLbdRemoveAll = 3105, kLbdPattern = 3106, kLbdDirectories = 3107, kLbdPath = 3108, kLbdApply = 3109,
};
// Private messages of the browser.
enum : UINT {
  kLbrFreeLibraries = 1280,   // wParam: redraw the libraries list afterwards
  kLbrAddLibrary = 1281,      // lParam: an IncBrowseLibrary* the browser takes over
  kLbrShowMode = 1282,        // wParam: 1 file mode, 0 database mode
  kLbrRedrawLibraries = 1283,
  kLbrFreeLibrary = 1284,     // wParam: index in the libraries list
  kLbrShowDescription = 1285,
};

// The kinds of object the browser lists, in the order of the kinds list.
enum IncBrowseKind : int {
  kBrowseMdiWindows, kBrowseForms, kBrowseTables, kBrowseDialogs, kBrowseConstants, kBrowseGlobals,
  kBrowseExtLibs, kBrowseExtFunctions, kBrowseIntFunctions, kBrowseClasses, kBrowseResources,
  kBrowseKinds,
};

// The browser's settings ("IncludeDbName" ... "IncludeShowResources"), read when it opens and
// written when it closes.
struct IncBrowseSettings {
  std::string dbName, dbUser, dbTable, extension;
  BOOL isFile = TRUE, usePath = FALSE;
  BOOL show[kBrowseKinds] = {};
};
IncBrowseSettings IncReadBrowseSettings();
void IncWriteBrowseSettings(const IncBrowseSettings& settings);

struct IncBrowseLibrary;
// An object of a library: what the list shows and what including it writes. Names and paths are
// held whole; only the listed texts are cut for display.
struct IncBrowseObject {
  IncBrowseObject* next = nullptr;     // the next object of the same library
  IncBrowseLibrary* library = nullptr;
  WORD selector = 0;                   // selector item type of Select From
  POINT icon = {};                     // the type's icon in the icon strip
  std::string name;                    // empty for objects that are whole sections
  std::string description;
};
struct IncBrowseLibrary {
  IncBrowseObject* first = nullptr;
  std::string listed;                  // as the libraries list shows it
  std::string file;                    // file name within the browser's directory
  BYTE date[13] = {};                  // modification Date/Time of the file
  BOOL dateKnown = FALSE;
};

// View > Library Browser (command 810): brings the open browser to the top, else makes it
// (2118 when it cannot be made).
BOOL IncOpenLibraryBrowser();
HWND IncLibraryBrowser();
// The browser's directory (with a trailing backslash) that its libraries are read from.
std::string IncBrowseDirectory();

// The list texts of a library's objects of the enabled kinds that match pattern (every text when
// the pattern is empty), as the object list shows them; FALSE when the file cannot be read.
BOOL IncListLibraryObjects(LPCSTR path, const BOOL show[kBrowseKinds], LPCSTR pattern,
                           std::vector<std::string>* texts);
// Includes an object into the application: a Select From of its library made or extended, its
// selector added and the library refreshed. FALSE when nothing could be included (2706 for a
// library the application includes with File Include).
BOOL IncIncludeBrowsedObject(const IncBrowseObject* object, BOOL usePath, LPCSTR directory);

BOOL DLGFNBROWSEINC(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL DLGFNBROWSEINCCRITERIA(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL DLGFNBROWSEINCNEWDIR(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
