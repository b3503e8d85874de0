// Editor services for the frame title, the program's settings by string id, the extension
// patterns, the current-directory pair around file dialogs and the About box.
#pragma once

#include "outline/heap.h"
#include "platform/win/wintypes.h"

// GetProfileString in the program's section; key and default are string-table texts (no default
// id: empty default).
int EdcGetProfileString(UINT keyId, UINT defaultId, LPSTR buffer, int size);
UINT EdcGetProfileInt(UINT keyId, int defaultValue);
BOOL EdcWriteProfileString(UINT keyId, LPCSTR text);
BOOL EdcWriteProfileInt(UINT keyId, int value);
// The longest text the Preferences dialog accepts for a setting (0: not edited there).
int EdcPrefFieldLength(UINT keyId);
// Appends the file pattern of extension setting index (0 AppExtension, 1 RunExtension,
// 2 ExeExtension, 3 IconExtension, 4 ResourceExtension, 5 AptExtension): the setting as it is
// when it holds a '.', else "*." and the setting.
void EdcGetExtension(int index, LPSTR buffer);

// The frame's title: the product name (after "DB Include: " for a database library), " [Library
// Editor]" in that mode, " - " and the current application's file name ("(untitled)" for a new
// one; a database source with its password shown as "*"), cut to 149 characters; also renames
// the embedded-object client.
void EdcSetTitle();
// The current application's file name as the title shows it ("" for untitled).
void EdcSetFileName(LPCSTR name);
LPCSTR EdcFileName();
void EdcSetLibraryEditor(BOOL on);
BOOL EdcIsLibraryEditor();
void EdcSetDatabaseSource(LPCSTR source);   // "" or 0: not a database library
LPCSTR EdcDatabaseSource();                 // "table/name/database/user/password" or ""
void EdcActivateMainWindow();
// The current directory, kept across a file dialog that may change it.
void EdcSaveCurrentDir();
void EdcRestoreCurrentDir();
// Bring to Front (back FALSE) and Send to Back of the selected frames, lines and pictures: they
// become the last or first children of their parent and the form draws them so; the parent, or 0
// when nothing moved. A paste that fails puts the objects back where they were and says so.
HITEM EdcMoveSelectionFrontBack(HOUTLINE outline, BOOL back);
// Both TRUE when the selection has window objects and each is a frame, line or picture.
void EdcCanMoveSelection(HOUTLINE outline, BOOL* front, BOOL* back);
// Relinks item after the sibling after (first child when 0); no row counts change.
BOOL EdcMoveItemAfter(HOUTLINE outline, HITEM after, HITEM item);
// "This option is currently disabled."
void EdcOptionDisabled();
// The About box (dialog 1): control 103 gets "Version " and the version number.
constexpr int kAboutVersionId = 103;
BOOL EDCDLGFNABOUT(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
