// The table window: a grid control that any owner drives through its private messages and its
// hook slots. The control owns no data source: it asks its owner for every row (hook 9, or
// WM_USER to its parent), keeps the rows it was given in its row store, and shows them through
// a view (the list view here) that plugs in through the view operations.
//
// The table owns: its window classes (the table classes, prefix + ":Column", ":Long",
// ":ListClip", ":FormClip"), the instance record of each table window (in a sub-heap of its
// own), the column windows, the row store with the row data, the deferred-fetch queue, the
// windows that edit the focus cell in place (an "edit" control it subclasses, or the long-cell
// window of bitmap and owner-drawn cells, in a clip window), and the resources it loads (icon
// 10001, cursors 10001-10010, bitmaps 10001-10003).
//
// Who calls it: the form engine's start-up calls TblRegisterTableClasses once; owners (the
// form engine's table glue, the language's table built-ins, the tools, the table demo) create
// windows of the classes "Fdx:Table" or "Fdx:ChildTable" with a creation record and then talk
// to them only through the messages below. The table answers through notifications (hook 10,
// else WM_COMMAND to its parent with lParam = MAKELONG(table, code)).
#pragma once

#include "platform/win/user/user.h"

// ---------------------------------------------------------------------------------------------
// Classes and registration

// Registers "Fdx:Table" and "Fdx:ChildTable" with their column, long-cell and clip classes.
// Called once by the engine's start-up; TRUE only when both registrations succeed.
BOOL TblRegisterTableClasses(HINSTANCE hInstance, HINSTANCE hPrevInstance);
// 1 for a table window, 2 for a column window of a table, 0 for anything else.
int TblGetWindowKind(HWND hwnd);
// The rows of an active table that hold their cells in memory now (0 when inactive).
int TblRowsInMemory(HWND table);

// Class signatures in the first class long of the table and column classes.
constexpr LONG TBL_SignatureTable = 0x54414C57;   // "WLAT"
constexpr LONG TBL_SignatureColumn = 0x434F4C57;  // "WLOC"

// Class-specific window styles read at creation.
constexpr LONG TBL_StyleMDIChild = 0x0001;  // an MDI child: the record is in the MDICREATESTRUCT
constexpr LONG TBL_StyleNoRecord = 0x4000;  // no creation record: the defaults

// ---------------------------------------------------------------------------------------------
// The creation record TblCreateParams (16-bit little-endian words), as the owner builds it.
// Texts are far pointers (FARPTR) into global blocks, 0 for none. A procedure field holds the
// 32-bit token of the procedure (UserProcToLong of the procedure cast to WNDPROC), 0 for none,
// since a native procedure address does not fit 32 bits.
enum : WORD {
  tcpColumns = 0,             // word: column count n
  tcpRowsWanted = 2,          // word: rows wanted in memory (0: 100; at most 6400)
  tcpViewKind = 4,            // word: 0 none, TBL_ViewColumns, TBL_ViewForm, TBL_ViewField
  tcpStyle1 = 6,              // word: creation style 1
  tcpStyle2 = 8,              // word: creation style 2
  tcpFont = 10,               // word: font handle, 0 the system font
  tcpRowHdrFlags = 12,        // word: TBL_RowHdr_ flags
  tcpRowHdrWidth = 14,        // word: row-header width base (plus one border width)
  tcpRowHdrColumn = 16,       // word: column shown in the row header, 0xFFFF none
  tcpRowHdrTitle = 18,        // far pointer: row-header title
  tcpValidateHook = 22,       // procedure token: hook slot 20
  tcpUnused1 = 26,            // not read by the table
  tcpUnused2 = 30,            // not read by the table
  tcpGlobalAllocHook = 34,    // procedure token: hook slot 17
  tcpGlobalReAllocHook = 38,  // procedure token: hook slot 18
  tcpColumnDefs = 42,         // n column definitions of tcdSize bytes each
};

// The column definition TblColumnDef (inside the creation record, and for message 1075).
enum : WORD {
  tcdWidth = 0,        // word: width in pixels (0: the maximum length)
  tcdMaxLength = 2,    // word: maximum data length
  tcdFlags = 4,        // long: column flags (COL_)
  tcdCellType = 8,     // byte: TBL_CellText, TBL_CellBitmap, TBL_CellOwnerDrawn
  tcdTitle = 9,        // far pointer: the title, or 0
  tcdFieldX = 13,      // word: x of the field in the form view
  tcdFieldY = 15,      // word: y of the field in the form view
  tcdButtonSize = 17,  // word: size of the button data
  tcdButtonData = 19,  // far pointer: button data, or 0
  tcdButtonWord = 23,  // word: button word
  tcdSize = 25,
};

// Creation style 1 bits (copied into the instance flags).
enum : WORD {
  TBL_Style1_HeaderDblClk = 0x0001,  // header double click toggles a column's flag 0x20
  TBL_Style1_SizableCols = 0x0002,
  TBL_Style1_MovableCols = 0x0004,
  TBL_Style1_Active = 0x0008,       // active at once
  TBL_Style1_Discardable = 0x0010,  // rows may be discarded
  TBL_Style1_SelectableCols = 0x0020,
  TBL_Style1_ColumnInsert = 0x0040,  // presses at a column edge ask for a new column
  TBL_Style1_ShowVScroll = 0x0080,
  TBL_Style1_RightSelects = 0x0100,
  TBL_Style1_NoInsertEdit = 0x0400,
  TBL_Style1_MovableSplit = 0x0800,
  TBL_Style1_NoHideSel = 0x1000,
  TBL_Style1_CountDiscardable = 0x2000,
  TBL_Style1_HScrollByCols = 0x4000,
  TBL_Style1_GrayedHeaders = 0x8000,
};
// Creation style 2 bits.
enum : WORD {
  TBL_Style2_SuppressRowLines = 0x0001,
  TBL_Style2_SuppressLastColLine = 0x0002,
  TBL_Style2_SingleSelection = 0x0004,
  TBL_Style2_ShowWaitCursor = 0x0008,
  TBL_Style2_AutoScroll = 0x0010,
  TBL_Style2_EditLeftJustify = 0x0020,
  TBL_Style2_MovableFields = 0x0040,
};

// ---------------------------------------------------------------------------------------------
// View kinds, row numbers, scroll modes, cell types

enum : WORD { TBL_ViewNone = 0, TBL_ViewColumns = 1, TBL_ViewForm = 2, TBL_ViewField = 3 };

constexpr short TBL_MaxRow = 0x7FF0;          // the place after the last row
constexpr short TBL_MinRow = (short)0x8010;   // the place before the first row
constexpr short TBL_TempRow = (short)0x8000;  // the temporary row; also "no row"
constexpr short TBL_Error = (short)0x8000;
constexpr short TBL_MinSplitRow = -32750;  // the first row of the split window
// Main rows end here: fetching stops at this row as at the end of data, and a row count above
// it is cut to TBL_MainRowLimit rows, so that the numbers 0x7FF0-0x7FFF stay special.
constexpr short TBL_LastMainRow = 0x7FEF;
constexpr int TBL_MainRowLimit = TBL_LastMainRow + 1;  // 32,752

enum : WORD { TBL_AutoScroll = 0, TBL_ScrollTop = 1, TBL_ScrollBottom = 2 };
// Answers of the row fetch (hook 9, message 1038).
enum : int { TBL_NoMoreRows = 0, TBL_RowFetched = 1, TBL_RowDeleted = 2 };
enum : BYTE { TBL_CellText = 0, TBL_CellBitmap = 1, TBL_CellOwnerDrawn = 3 };

// Table flags (messages 1094, 1095).
enum : WORD {
  TBL_Flag_SizableCols = 0x1,
  TBL_Flag_MovableCols = 0x2,
  TBL_Flag_ShowVScroll = 0x4,
  TBL_Flag_RightSelects = 0x8,
  TBL_Flag_NoInsertEdit = 0x10,
  TBL_Flag_MovableSplit = 0x20,
  TBL_Flag_NoHideSel = 0x40,
  TBL_Flag_SelectableCols = 0x80,
  TBL_Flag_HScrollByCols = 0x100,
  TBL_Flag_GrayedHeaders = 0x200,
  TBL_Flag_ShowWaitCursor = 0x400,
  TBL_Flag_SuppressRowLines = 0x800,
  TBL_Flag_SingleSelection = 0x1000,
  TBL_Flag_SuppressLastColLine = 0x2000,
  TBL_Flag_EditLeftJustify = 0x4000,
};

// Row-header flags.
enum : WORD {
  TBL_RowHdr_MarkEdits = 0x1,
  TBL_RowHdr_ShowColumn = 0x2,
  TBL_RowHdr_Sizable = 0x4,
  TBL_RowHdr_Visible = 0x8,
  TBL_RowHdr_ShareColor = 0x10,
};

// Row flags.
enum : WORD {
  ROW_Fetched = 0x0001,
  ROW_Selected = 0x0002,
  ROW_Edited = 0x0004,
  ROW_New = 0x0008,
  ROW_LumoraDeleted = 0x0010,  // rows a Lumora table deletes
  ROW_MarkDeleted = 0x0020,
  ROW_HideMarks = 0x0040,
  ROW_UnusedFlag1 = 0x0080,
  ROW_UnusedFlag2 = 0x0100,
  ROW_Coloured = 0x1000,
  ROW_Hidden = 0x2000,
  ROW_Changing = 0x8000,
  ROW_Dirty = ROW_Edited | ROW_New | ROW_Coloured,  // never discarded
  ROW_OwnerFlags = 0x2ffe,                          // the flags an owner may set and clear
};

// Column flags.
enum : DWORD {
  COL_Visible = 0x1,
  COL_Editable = 0x2,
  COL_Selected = 0x4,
  COL_InvisibleText = 0x10,
  COL_Grayed = 0x20,
  COL_NoHeaderToggle = 0x40,
  COL_RightJustify = 0x80,
  COL_CenterJustify = 0x100,
  COL_Protected = 0x200,
  COL_Uppercase = 0x400,
  COL_Lowercase = 0x800,
  COL_IndicateOverflow = 0x1000,
  COL_Engine = 0x10000,
  COL_Placed = 0x20000,
  COL_RadioButtons = 0x40000,
  COL_CheckBox = 0x80000,
  COL_MultiLine = 0x100000,
  COL_IgnoreCase = 0x200000,
};
constexpr WORD TBL_ColumnIdBase = 0x8000;  // control id of column i: 0x8000 + i
constexpr int TBL_MaxCellBytes = 0x7F00;   // the longest cell, zero included

// ---------------------------------------------------------------------------------------------
// Private messages (WM_USER + 11 to WM_USER + 107)
enum : UINT {
  TBL_SetHook = 1035,
  TBL_ClearSelection,
  TBL_DeleteRow,
  TBL_FetchRow,
  TBL_FindNextRow,
  TBL_FindPrevRow,
  TBL_InsertRow,
  TBL_KillEdit,
  TBL_KillFocus,
  TBL_PaintRows,
  TBL_GetContextRow,
  TBL_GetFocus,
  TBL_RowHasFlags,
  TBL_GetScroll,
  TBL_Reset,
  TBL_GetVisibleRange,
  TBL_ScrollIntoView,
  TBL_PrepareRow,
  TBL_SetContextRow,
  TBL_SetFocusCell,
  TBL_SetFocusRow,
  TBL_SetRowFlags,
  TBL_SetRowRange,
  TBL_DebugDump,
  TBL_Activate,
  TBL_IsActive,
  TBL_Recreate,
  TBL_SetCellText,
  TBL_GetColumnWindow,
  TBL_GetCellText,
  TBL_GetRowCellText,
  TBL_GetCellType,
  TBL_GetColumnWidth,
  TBL_SetRowCache,
  TBL_GetColumnPos,
  TBL_SetColumnPos,
  TBL_SetColumnWidth,
  TBL_GetColumnCount,
  TBL_ColumnHasFlags,
  TBL_SetColumnFlags,
  TBL_AddColumn,
  TBL_ColumnAtPos,
  TBL_HitTest,
  TBL_GetMetrics,
  TBL_SetFrameWidth,
  TBL_GetRowCellLength,
  TBL_GetCellLength,
  TBL_PaintRowHeaders,
  TBL_SetCellValue,
  TBL_GetRowCellValue,
  TBL_GetCellValue,
  TBL_GetRowCellValueSize,
  TBL_GetCellValueSize,
  TBL_DefineSplit,
  TBL_FillWindow,
  TBL_SetCountDiscardable,
  TBL_SetMaxLength,
  TBL_SetCellColour,
  TBL_GetCellColour,
  TBL_SetTableFlags,
  TBL_GetTableFlags,
  TBL_GetHook,
  TBL_GetSplitRows,
  TBL_SetRowHdrFlags,
  TBL_SetRowHdrWidth,
  TBL_SetRowHdrColumn,
  TBL_GetRowHdrFlags,
  TBL_GetRowHdrWidth,
  TBL_GetRowHdrColumn,
  TBL_SetRowHdrTitle,
  TBL_GetRowHdrTitle,
  TBL_GetRowHdrTitleLength,
  TBL_SetLockedColumns,
  TBL_GetLockedColumns,
  TBL_SetFillChar,
  TBL_GetFillChar,
  TBL_GetOrigin,
  TBL_GetFocusRow,
  TBL_SwitchPane,
  TBL_IsCountOpen,
  TBL_GetMaxLength,
  TBL_GetLastRow,
  TBL_SetView,
  TBL_GetView,
  TBL_GetLastValidation,
  TBL_FetchTempRow,
  TBL_RunFetchQueue,
  TBL_DestroyColumns,
  TBL_PlaceField,
  TBL_GetFieldPlace,
  TBL_IsAutoLayout,
  TBL_DefineRadioColumn,
  TBL_DefineCheckColumn,
  TBL_GetButtonDataSize,
  TBL_GetButtonData,
  TBL_GetButtonWord,
  TBL_MakeButtonColumn,
  TBL_LastMessage = TBL_MakeButtonColumn,
  // Posted to itself by the list view while the row count is open: redraw the thumb once.
  TBL_RedrawThumb = 1222,
};
static_assert(TBL_GetCellColour == 1093 && TBL_GetHook == 1096 && TBL_GetLastRow == 1116 &&
                  TBL_MakeButtonColumn == 1131,
              "message numbers");

// Notifications (hook 10 or WM_COMMAND with lParam = MAKELONG(table, code)).
enum : WORD {
  TBN_SetFocus = 1792,
  TBN_KillFocus = 1793,
  TBN_Changed = 1794,
  TBN_Stored = 1795,
  TBN_NoMemory = 1796,
  TBN_RowSelected = 1800,
  TBN_Activated = 1801,
  TBN_Destroy = 1802,
  TBN_CacheFull = 1803,
  TBN_ColumnWidth = 1804,
  TBN_ColumnMoved = 1805,
  TBN_ColumnSelected = 1806,
  TBN_HeaderToggled = 1809,
  TBN_ColumnDeselected = 1810,
  TBN_RowEdited = 1811,
  TBN_EditEnded = 1812,
  TBN_CaretMoved = 1813,
  TBN_HeaderDblClk = 1814,
  TBN_RowHeaderClick = 1815,
  TBN_RowHeaderDblClk = 1816,
  TBN_CornerClick = 1817,
  TBN_CornerDblClk = 1824,
  TBN_HeaderClick = 1825,
  TBN_HeaderRightClick = 1826,
  TBN_RightClick = 1827,
  TBN_CornerRightClick = 1828,
  TBN_FocusRow = 1830,
  TBN_ButtonColumn = 1831,
};

// ---------------------------------------------------------------------------------------------
// Hook slots: 0 to 12 and 15 to 29 (13 and 14 do not exist). Message 1035 sets one (lParam the
// procedure as FARPROC), 1096 reads it.
enum : WORD {
  TBL_HookPaint = 0,
  TBL_HookActiveMessage = 1,
  TBL_HookInitMenu = 2,
  TBL_HookPaintIcon = 3,
  TBL_HookMenuSelect = 4,
  TBL_HookSysCommand = 5,
  TBL_HookInactiveMessage = 6,
  TBL_HookColumnDestroy = 7,
  TBL_HookColours = 8,
  TBL_HookFetchRow = 9,
  TBL_HookNotify = 10,
  TBL_HookUnused11 = 11,
  TBL_HookDefault = 12,
  TBL_HookUnused15 = 15,
  TBL_HookUnused16 = 16,
  TBL_HookGlobalAlloc = 17,
  TBL_HookGlobalReAlloc = 18,
  TBL_HookInsertColumn = 19,
  TBL_HookValidate = 20,
  TBL_HookScroll = 21,
  TBL_HookRowMark = 22,
  TBL_HookEndCellTab = 23,
  TBL_HookRowCount = 24,
  TBL_HookEditorCreated = 25,
  TBL_HookFontScale = 26,
  TBL_HookOwnerDraw = 27,
  TBL_HookFetchStart = 28,
  TBL_HookEditorMessage = 29,
  TBL_HookSlots = 28,
};

// The procedures of the slots.
typedef void (*TBLPAINTHOOK)(HWND table, HDC hdc);                                     // 0
typedef BOOL (*TBLMESSAGEHOOK)(LRESULT* result, HWND hwnd, UINT msg, WPARAM, LPARAM);  // 1, 6
typedef void (*TBLINITMENUHOOK)(HWND table, HMENU menu, int index, BOOL sysMenu);      // 2
typedef void (*TBLPAINTICONHOOK)(HWND table, WPARAM, LPARAM);                          // 3
typedef void (*TBLMENUSELECTHOOK)(HWND table, HMENU menu, WORD item, WORD flags);      // 4
typedef BOOL (*TBLSYSCOMMANDHOOK)(HWND table, WORD command);                           // 5
typedef void (*TBLCOLUMNDESTROYHOOK)(HWND column, int zero);                           // 7
typedef HBRUSH (*TBLCOLOURHOOK)(HWND table, HDC hdc);                                  // 8
typedef int (*TBLFETCHHOOK)(int id, HWND table, LONG row);                             // 9
typedef LRESULT (*TBLNOTIFYHOOK)(HWND table, WORD code, int id);                       // 10
typedef LRESULT (*TBLDEFAULTHOOK)(HWND table, UINT msg, WPARAM, LPARAM);               // 12
typedef HGLOBAL (*TBLGLOBALALLOCHOOK)(UINT flags, DWORD size);                         // 17
typedef HGLOBAL (*TBLGLOBALREALLOCHOOK)(HGLOBAL h, DWORD size, UINT flags);            // 18
typedef LRESULT (*TBLINSERTCOLUMNHOOK)(int id, HWND table, int position);              // 19
typedef int (*TBLVALIDATEHOOK)(HWND table, int oldColumn, int oldRow, int newColumn,
                               int newRow);                                                // 20
typedef BOOL (*TBLSCROLLHOOK)(HWND table, int* dxdy, RECT* rect);                          // 21
typedef void (*TBLROWMARKHOOK)(HWND table, HDC hdc, WORD unused, WORD flags, RECT* rect);  // 22
typedef BOOL (*TBLENDCELLTABHOOK)(HWND table);                                             // 23
typedef LONG (*TBLROWCOUNTHOOK)(HWND table);                                               // 24
typedef void (*TBLEDITORHOOK)(HWND editor, LONG columnAndRow);                             // 25
typedef void (*TBLFONTSCALEHOOK)(HFONT font, WORD* metrics);                               // 26
typedef void (*TBLOWNERDRAWHOOK)(HWND table, int row, int columnId, HDC hdc, RECT* rect);  // 27
typedef BOOL (*TBLFETCHSTARTHOOK)();                                                       // 28
typedef BOOL (*TBLEDITORMSGHOOK)(LRESULT* result, HWND column, HWND editor, UINT msg, WPARAM,
                                 LPARAM);  // 29

// Records of messages 1039/1040 ({row, wanted, refused}), 1046 ({row, column window}),
// 1048 ({top, first, last, horizontal}), 1050 ({ignored, first, last}), 1064/1065/1084/1085
// ({row, column, far buffer (2 words), size}): 16-bit words, lParam the native address.
// The metrics record of message 1078: eleven words (data top, row height, character width, font
// height, border width, border height, half character width, twice the border width, pane
// bottom, split bar height, locked width).
