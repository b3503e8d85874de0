// The engine's glue to table windows: the definition block a table window is created from (built
// from the table item and its column items), the table hook slots the engine fills, the binding
// of the column windows to their items, and the turning of the table's notifications into
// application events. The table window is a higher layer: the engine talks to it only through
// its private messages (numbers below) and the procedures it hands it with message 1035.
#pragma once

#include "fed/fed.h"
#include "outline/heap.h"

// The table's private messages and hook slots the glue uses.
enum : UINT {
  TGM_SETHOOK = 1035, TGM_KILLEDIT = 1042, TGM_GETCONTEXTROW = 1045, TGM_GETFOCUS = 1046,
  TGM_ISACTIVE = 1060, TGM_RECREATE = 1061, TGM_SETCELLTEXT = 1062, TGM_GETCOLUMNWINDOW = 1063,
  TGM_GETCOLUMNWIDTH = 1067, TGM_SETCOLUMNFLAGS = 1074, TGM_GETCOLUMNPOS = 1069, TGM_SETCOLUMNPOS = 1070, TGM_HITTEST = 1077, TGM_SETFRAMEWIDTH = 1079,
  TGM_PAINTROWHEADERS = 1082, TGM_GETROWHDRFLAGS = 1101, TGM_GETVIEW = 1118,
};
// The views TGM_GETVIEW answers: 1 the list, 2 the form, 3 the form without its navigation.
enum : LRESULT { TGV_LIST = 1, TGV_FORM = 2, TGV_FIELDS = 3 };
enum : int {
  TGH_PAINT = 0, TGH_ACTIVEMESSAGE = 1, TGH_INACTIVEMESSAGE = 6, TGH_SCROLL = 21, TGH_COLOURS = 8, TGH_FETCHROW = 9, TGH_NOTIFY = 10, TGH_VALIDATE = 20,
  TGH_INSERTCOLUMN = 19, TGH_ROWMARK = 22, TGH_ENDCELLTAB = 23, TGH_ROWCOUNT = 24, TGH_FONTSCALE = 26,
  TGH_EDITORMESSAGE = 29,
};
constexpr LONG kTblStyleMdiChild = 0x0001;   // class style of a table made as an MDI child

// The definition block: 42 header bytes, 25 per column, then a 255-byte title slot per column
// starting 25 bytes after the last column record; 67 + 280 x n bytes in all.
enum : WORD {
  wtsColumns = 0, wtsRowsInMemory = 2, wtsViewKind = 4, wtsFlags1 = 6, wtsFlags2 = 8, wtsFont = 10,
  wtsRowHdrFlags = 12, wtsRowHdrWidth = 14, wtsRowHdrColumn = 16, wtsRowHdrTitle = 18,
  wtsValidateHook = 22, wtsColumnRecords = 42, wtsColumnBytes = 25, wtsTitleBytes = 255,
};
enum : WORD { wtcWidth = 0, wtcMaxLength = 2, wtcFlags = 4, wtcCellType = 8, wtcTitle = 9 };
inline DWORD WobTableSpecSize(WORD columns) { return 67u + 280u * columns; }

// Builds the block (movable, zero-filled, unlocked) for the table item; 0 when memory runs out.
HGLOBAL WobMakeTableSpec(HOUTLINE outline, HITEM tableItem, BOOL fRunMode);
// Message 1035 with the slot and the procedure.
void WobSetTableHook(HWND table, int slot, FARPROC proc);
// Slots 10 and 9, and in user mode 24, 23 and 22. TRUE.
BOOL WobInstallTableCallbacks(HWND table);
// Gives every column item its column window (stored column numbers place them); FALSE when the
// table has fewer column windows than the outline has column items.
BOOL WobBindColumnWindows(HOUTLINE outline, HITEM tableItem, HWND table);
// Object records for the table (with fMakeRecord) and its columns, and the engine's hooks.
BOOL FedHookTableWindow(HWND table, BOOL fMakeRecord, BOOL fSelect, WORD objType);

// The design-mode hooks: slot 6 the designer's message handler, slot 0 the selection mark
// painter, slot 21 the scroll hook, and the selection frame's width (1079 with SM_CXFRAME).
void FedInstallTableHooks(HWND table);
// Slot 6, design mode: a table's and its columns' messages to the engine: object records for new
// columns, the pre- and post-message hooks, palettes, 3-D frames, the designer's cursor, and the
// presses the table leaves to the designer (selecting, moving and sizing the table).
BOOL FedTableMessageHook(LRESULT* result, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Whether the table handles the mouse at the point itself: not while the designer drags, always
// while a window holds the capture, else where its own hit test finds something.
BOOL FedTableWantsMouse(HWND table, POINT pt);
// Slot 26: the font's character size (width first), with which the table rescales its columns.
void WobTableFontScaleHook(HFONT font, WORD* metrics);
// Slot 21 in design mode: scrolls the table itself, keeping the frame strips (see the code); 0.
BOOL FedTableScrollHook(HWND table, int* dxdy, RECT* rect);
void FedTableSelectionPaint(HWND table, HDC hdc);

// The row marks' bitmaps and context go (the engine's shut-down).
void WobFreeTableMarks();

// The hook procedures.
int WobFetchRowCallback(int id, HWND table, LONG row);
LRESULT WobTableNotifyHook(HWND table, WORD code, int id);
LONG WobTableRowCountHook(HWND table);
BOOL WobTableEndCellTabHook(HWND table);
void WobTableRowMarkHook(HWND table, HDC hdc, WORD unused, WORD rowFlags, RECT* rect);
BOOL FedCommonWndHook(LRESULT* result, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL FedTableEditHook(LRESULT* result, HWND column, HWND edit, UINT msg, WPARAM wParam, LPARAM lParam);
int WobRowChangeHook(HWND table, int oldColumn, int oldRow, int newColumn, int newRow);
// Design mode: double clicks and right buttons to the designer, column selection, column sizes and
// moves into the outline; nothing in tab-order mode.
void FedTableDesignNotify(HWND table, WORD code, int id);
// The column's selected mark in the table set or cleared; the table's report of the change is
// not taken for a click.
void FedMarkColumn(HWND column, BOOL fMark);
// Run mode: the notification as events, to the column (when id is not -1) and then the table.
void FedTableNotify(HWND table, WORD code, int id);
// The event code of a run-mode notification and whether it goes to the column too; 0 for none.
WORD FedTableEventCode(WORD code, BOOL* toColumn);
