// Find and Change: the two modeless dialogs over one search state, the search through the
// values and attributes of the subtree shown in the active view, the matches opened as in-place
// edits, Change, Change All and Repeat Last Find; the Statistics dialog.
#pragma once

#include "outline/heap.h"
#include "platform/win/wintypes.h"

// The longest Find What and Change To (characters).
constexpr int kEdcSearchTextMax = 99;

// Opens the modeless Find (dialog 8) or Change (dialog 9) dialog, or gives the open one the
// focus. FALSE (after 2109) when it cannot be made.
BOOL EdcOpenFindDialog(HWND owner, DLGPROC proc);
BOOL EdcOpenChangeDialog(HWND owner, DLGPROC proc);
BOOL EdcHasSearchText();
// Forgets the pass and the match; the Change dialog's Change and Change-then-Find are disabled.
void EdcResetChangeState();
// Enables the controls of ids (ending with a negative id) as the edit control holds text.
void EdcEnableOnText(HWND dlg, int editId, const int* ids);

// Where a pass starts (Change All: fromTop) and the place after item/type in the search order
// (type ITYP_OWN_VALUE for the item's own value); *wrapped is set past the end of the subtree.
HITEM OedSearchStart(BOOL fromTop, WORD* type, int* offset);
HITEM OedNextSearchPosition(HITEM item, WORD type, WORD* nextType, BOOL* wrapped);
// The in-place edit is a line edit whose text carries the item's keyword.
BOOL OedEditCarriesLabel();

// The first offset at or after from where find occurs in text (len characters); -1 when none.
// Only offsets with the whole of find left in the text are compared.
int EdcMatchText(const char* text, int len, int from, const char* find, int n, BOOL caseSensitive);

// The searched subtree: the active view's root, else the Application Description.
HITEM EdcSearchRoot();
// Fills list (combo box) with the outline views (of root only, when given), item data the view,
// the active one selected; the number added.
int EdcFillViewList(HWND list, HITEM root);
// Refills the Search View lists; a running pass whose root is gone is forgotten.
void EdcRefreshSearchViews();
// Edit > Repeat Last Find.
void EdcRepeatFind(HWND window);
// Commands 800 (Find), 801 (Change), 802 (Repeat Last Find); 0 for others.
LRESULT OedFindCommand(HWND window, UINT command);
HWND EdcFindDialog();
HWND EdcChangeDialog();
// The search texts kept for the run (the tests and the bench set them as the dialogs would).
void EdcSetSearchTexts(const char* find, const char* change, BOOL caseSensitive);
// Search once; with changeAll a new pass from the root. TRUE on a hit (the current item, type
// and offset in *item, *type, *offset).
BOOL EdcSearchNext(BOOL changeAll, HITEM* item, WORD* type, int* offset);
// Change All from the root of the searched subtree; the number of replacements.
int EdcChangeAll(HWND owner);

BOOL OEDDLGFNSEARCH(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL OEDDLGFNREPLACE(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL EDCDLGFNSEARCH(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL EDCDLGFNREPLACE(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
// View > Statistics (dialog 43, modal).
BOOL EDCDLGFNSTATS(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
void OedStatisticsCommand(HWND owner);
