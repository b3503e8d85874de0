// The include of libraries into the current application: the library's items copied in and
// marked included, their removal, the refresh of one include item or of all, and the check at
// load that refreshes the includes whose library changed.
#pragma once

#include "outline/heap.h"
#include "platform/win/wintypes.h"

// Opens a library file as an outline of its own beside the application, which stays current; 0
// when it is no library that can be read: reported (2705 naming shown) when shown is not null,
// else a file that is no library of this version is passed over without a word.
HOUTLINE IncOpenLibraryFile(LPCSTR path, LPCSTR shown);
// Frees an outline IncOpenLibraryFile opened; the application stays current.
void IncCloseLibraryOutline(HOUTLINE lib);
// Copies the library of item's include item into the application (FALSE when the library cannot
// be opened; reported).
BOOL IncIncludeLibrary(HITEM item);
// Removes the items included from item's include item (for a selector, those of its kind); 0
// removes every included item.
void IncDropIncludedItems(HITEM item);
// Destroys the design windows of the included top-level objects that came from item's include
// item (for a selector, only when its kind has windows; 0: of every include).
void IncDestroyIncludedWindows(HITEM item);
// Drops and includes again. report: the failure messages; following: the include items this
// refresh appended (nested libraries) are refreshed in turn.
BOOL IncRefreshLibraryItem(HITEM item, BOOL report, BOOL following);
// File > Refresh: every included item dropped, every include item included again in order.
void IncRefreshAll();
// Refreshes every include whose library is newer than when it was included; TRUE when any was.
BOOL IncCheckAtLoad(BOOL report);
// A File Include or Select From of the application has that library (case-insensitive), or the
// name's last component is the application's own file.
BOOL IncIsLibraryIncluded(LPCSTR name);
// The value of an edited File Include or Select From: empty, or a library found along the include
// path that is an editable application file (its path in out).
BOOL IncCheckFileInclude(LPCSTR name, LPSTR out, int size);
// A library file's modification time in seconds as the file system keeps it (0 when it cannot
// be read).
LONG IncLibraryFileTime(LPCSTR dosPath);
// TRUE while a refresh runs.
BOOL IncIsRefreshing();
// The check on frame activation waits while a check or refresh runs (its boxes and dialogs
// activate the program again) and while a caller suppresses it (calls nest).
void IncSuppressCheck(BOOL on);
BOOL IncIsCheckSuppressed();
