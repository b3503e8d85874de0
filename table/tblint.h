// The table window's inside: the instance record with its flags, metrics, hook slots, view
// operations and column records, the row store's interface, and the routines the files of this
// folder call among themselves. Only table/ includes it.
#pragma once

#include <string>
#include <vector>

#include "platform/win/controls/controls.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/gdi/gdi.h"
#include "platform/win/kernel/kernel.h"
#include "table/table.h"

struct TblRowStore;
struct TblListViewData;

// Instance flag bits (word, bit).
enum : WORD {
  F1_Active = 1 << 0,
  F1_Discardable = 1 << 1,
  F1_EditorDying = 1 << 2,
  F1_FocusShown = 1 << 3,
  F1_SelectableCols = 1 << 4,
  F1_ColumnInsert = 1 << 5,
  F1_SizableCols = 1 << 6,
  F1_MovableCols = 1 << 7,
  F1_HeaderDblClk = 1 << 8,
  F1_ShowVScroll = 1 << 9,
  F1_RowEdited = 1 << 10,
  F1_RightSelects = 1 << 11,
  F1_EditorLostFocus = 1 << 12,
  F1_EditLeftJustify = 1 << 13,
  F1_NoInsertEdit = 1 << 14,
  F1_Split = 1 << 15,
  F2_MovableSplit = 1 << 0,
  F2_CountOpen = 1 << 1,
  F2_NoHideSel = 1 << 2,
  F2_CountDiscardable = 1 << 3,
  F2_TextReplaced = 1 << 4,
  F2_HScrollByCols = 1 << 5,
  F2_GrayedHeaders = 1 << 6,
  F2_Fetching = 1 << 7,
  F2_ShowWaitCursor = 1 << 8,
  F2_EndingEdit = 1 << 9,
  F2_SuppressRowLines = 1 << 10,
  F2_SingleSelection = 1 << 11,
  F2_SuppressLastColLine = 1 << 12,
  F2_NoUpdate11 = 1 << 13,
  F2_AutoScroll = 1 << 14,
  F2_MovableFields = 1 << 15,
  F3_AutoLayout = 1 << 0,
  F3_List1 = 1 << 1,
  F3_List2 = 1 << 2,
  F3_SettingEditor = 1 << 3,  // the table itself sets the editor's text: no EN_CHANGE mark
  F3_RadioFocus = 1 << 4,     // the next display of a radio group focuses its button that is on
  F3_SettingButtonFocus = 1 << 5,  // the table gives a radio button the focus: not a click
};

// The 23 view operations, in table order.
struct TblViewOps {
  BOOL (*leave)(HWND);
  void (*paint)(HWND, PAINTSTRUCT*, HBRUSH);
  BOOL (*drawFocusFrame)(HWND, HDC);
  int (*invalidateRows)(HWND, int first, int last, int mode, BOOL erase);
  BOOL (*invertRow)(HWND, HDC, int row);
  BOOL (*cellRect)(HWND, int row, int column, RECT*, LONG* style);
  void (*update)(HWND, int code, int w1, int w2, int w3, int w4);
  LRESULT (*resetScroll)(HWND);
  LRESULT (*flagsChanged)(HWND, WORD mask, BOOL set);
  BOOL (*message)(LRESULT*, HWND, UINT, WPARAM, LPARAM);
  int (*hitTest)(HWND, WORD mask, int y, int x);
  int (*firstColumn)(HWND);
  void (*metrics)(HWND, WORD* record);
  void (*origin)(HWND, int pane, int* x, int* y);
  BOOL (*scrollIntoView)(HWND, int row, HWND column, LONG mode);
  BOOL (*split)(HWND, int rows);
  BOOL (*moveSplitBar)(HWND, int y);
  int (*paneRows)(HWND, int pane);
  BOOL (*createEditorClip)(HWND, int column, HWND* clip, RECT*);
  LRESULT (*columnFlagsChanged)(HWND, int column, DWORD mask, BOOL set, DWORD oldFlags);
  BOOL (*drawColumnSelection)(HWND, HDC);
  BOOL (*query)(HWND, int code);
  int (*dataTop)(HWND);
};
typedef BOOL (*TBLVIEWCREATE)(HWND, int previousKind, FARPTR* viewData);
typedef BOOL (*TBLVIEWDESTROY)(HWND, FARPTR* viewData);

// Records in the table's sub-heap are 4-aligned; these two are packed to match.
#pragma pack(push, 4)
struct TblColumn {
  WORD wMaxLength;
  WORD wWidth;
  WORD wFieldHeight;
  DWORD hTitle;  // far handle of the title in the sub-heap (locked)
  DWORD dwFlags;
  BYTE bCellType;
  WORD xField, yField;
  WORD cbButtonData;
  HGLOBAL hButtonData;
  HWND hwndButton;
  WORD wButton;
  FARPROC lpfnButtonProc;
  HWND hwnd;  // the column window
};

struct TblInstance {
  WORD wFrameWidth;
  short nFirstRow, nLastRow;
  short nTopRow;
  short nContextRow;
  short nFocusRow;
  WORD idFocusColumn;
  short nMainFocusRow, nSplitFocusRow;
  WORD nRowsWanted;
  HDC hdcPaint;
  HWND hwndEditor, hwndEditorClip;
  WORD wFlags1, wFlags2, wFlags3;
  WORD nViewKind;
  HINSTANCE hInstance;
  TblRowStore* lpRowStore;
  FARPROC lpfnEditClass;
  FARPROC lpfnCellEdit, lpfnCellLong;
  WORD nColumns;
  HFONT hFont;
  WORD wRowHeaderWidth, wRowHeaderFlags, idRowHeaderColumn;
  DWORD hRowHeaderTitle;  // far handle in the sub-heap (locked)
  WORD nSplitRows;
  short nSplitFirst, nSplitLast, nSplitTop;
  WORD nSplitRowsWanted;
  WORD nFetchAhead;
  short nLastFetched;
  WORD nLockedColumns, nLockedWanted;
  BYTE chFill;
  FARPROC aHooks[TBL_HookSlots];
  char szClassPrefix[11];
  // metrics
  WORD wExtLeading, wRowHeight, wCharWidth, wFontHeight, wBorderWidth, wBorderHeight, wHalfChar,
      wTwoBorders;
  // GDI objects and cursors
  HBRUSH hbrPattern, hbrWindow, hbrBlack;
  HCURSOR hcurArrow, hcurIBeam, hcurCell, hcurBitmapCell, hcurSize, hcurMove, hcurInsert, hcurSplit,
      hcurDrag, hcurNo;
  HBITMAP hbmFull, hbmEmpty;
  WORD wLastValidation;
  TblViewOps ops;
  FARPTR lpFormViewData, lpListViewData;
  WORD segSubHeap;
  HLOCAL hFetchQueue;
  DWORD hColumnOrder;  // far handle of the display order (n + 1 words, locked)
  DWORD hSelf;         // far handle of this block
  // Native addresses of two locked blocks, kept beside their handles (locked blocks stay put).
  WORD* pColumnOrder;
  TblListViewData* pListView;
};
#pragma pack(pop)

// ---------------------------------------------------------------------------------------------
// Instance access (window.cpp)
TblInstance* TblInst(HWND table);                         // null without instance
void TblSetInstancePointer(HWND table, FARPTR instance);  // window long 0
TblColumn* TblColumns(TblInstance* p);                    // the n records after the instance
WORD* TblOrder(TblInstance* p);                           // the display order
LPSTR TblColumnTitle(TblInstance* p, int index);          // never null
LPCSTR TblRowHeaderTitle(TblInstance* p);
// Accepts an index or a control id, rewrites *column to the control id; null when out of range.
TblColumn* TblGetColumn(HWND table, int* column);
int TblColumnIndex(TblInstance* p, int column);  // index, -1 when out of range
int TblControlId(HWND table);                    // -1 without parent
FARPROC TblGetHook(TblInstance* p, int slot);
BOOL TblSetHook(TblInstance* p, int slot, FARPROC proc);
template <typename F>  // F is one of the hook pointer types of table.h
inline F TblHook(TblInstance* p, int slot) {
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(TblGetHook(p, slot)));
}

LRESULT TblDefWindowProc(HWND table, TblInstance* p, UINT msg, WPARAM, LPARAM);
BOOL TblOnCreate(HWND table, HINSTANCE hInstance, const BYTE* record);
BOOL TblOnDestroy(HWND table);
BOOL TblComputeMetrics(HWND table, TblInstance* p);
BOOL TblActivate(HWND table, BOOL on);
BOOL TblCreateStore(HWND table, TblInstance* p);

// Memory helpers: failures notify 1796.
DWORD TblAllocLocal(HWND table, UINT flags, UINT size);
DWORD TblReAllocLocal(HWND table, DWORD block, UINT size);
void TblFreeLocal(HWND table, DWORD block);
void* TblLockLocal(DWORD block);  // native address of a locked sub-heap block
HGLOBAL TblGlobalAlloc(HWND table, UINT flags, DWORD size);
BOOL TblGlobalReAlloc(HWND table, HGLOBAL h, DWORD size, UINT flags);

// ---------------------------------------------------------------------------------------------
// Messages and notifications (message.cpp)
LRESULT TblDispatchMessage(HWND table, TblInstance* p, UINT msg, WPARAM, LPARAM);
LRESULT TblNotify(HWND table, HWND window, WORD code);
LRESULT TblNotifyId(HWND table, int id, WORD code);
void TblCallUpdateHook(HWND table, int code, int w1 = 0, int w2 = 0, int w3 = 0, int w4 = 0);
BOOL TblSetTableFlags(HWND table, WORD flags, BOOL set);
BOOL TblGetTableFlags(TblInstance* p, WORD flags);

// ---------------------------------------------------------------------------------------------
// Row store (store.cpp)
TblRowStore* TblStoreCreate(HWND owner, int rowsWanted, BOOL countDiscardableOnly, UINT rowDataSize,
                            BOOL discardable);
void TblStoreDestroy(TblRowStore* s);
BOOL TblStoreGetRowFlags(TblRowStore* s, int row, WORD* flags);
BOOL TblStoreSetRowFlags(TblRowStore* s, int row, WORD flags);
BOOL TblChangeRowFlags(TblRowStore* s, int row, WORD bits, BOOL set);
BOOL TblStoreNextRow(TblRowStore* s, int* row, WORD wanted, WORD refused);
BOOL TblStorePrevRow(TblRowStore* s, int* row, WORD wanted, WORD refused);
BOOL TblStoreInsertRow(TblRowStore* s, int row, WORD flags);
BOOL TblStoreDeleteRow(TblRowStore* s, int row, BOOL keepNumbering);
BOOL TblLockRowData(TblRowStore* s, int row, BYTE** data);
void TblUnlockRowData(TblRowStore* s, int row);
UINT TblRowDataSize(TblRowStore* s, int row);
BOOL TblStoreGrowRows(TblRowStore* s, UINT bytes);
BOOL TblStoreOpenRowData(TblRowStore* s, int row, UINT offset, UINT count, UINT newSize);
// Grows the row's block to at least size bytes (zero-filled), in place or into a new block.
BOOL TblStoreGrowData(TblRowStore* s, int row, UINT size);
int TblStoreDiscard(TblRowStore* s, int protectedRow, int count);
void TblStoreSetCountMode(TblRowStore* s, BOOL discardableOnly);
int TblRowToFetch(TblRowStore* s, int row);
int TblRowFromFetch(TblRowStore* s, int fetchRow);
BOOL TblIsFetchRowDiscarded(TblRowStore* s, int fetchRow);
void TblRemapFree(TblRowStore* s);
int TblPosToRow(TblRowStore* s, int pos);
int TblRowToPos(TblRowStore* s, int row);
// Counters and the dump text (the dump lines as the debug dump shows them).
int TblStoreRowsInMemory(TblRowStore* s);
int TblStoreDiscardableRows(TblRowStore* s);
int TblStoreRowLimit(TblRowStore* s);
UINT TblStoreRowSize(TblRowStore* s);
DWORD TblStoreBytes(TblRowStore* s);  // the block, the remap table and the row-data heaps
BOOL TblStoreDumpText(TblRowStore* s, char* buffer, int size);
BOOL TblDebugDump(HWND table, int option);

// ---------------------------------------------------------------------------------------------
// Rows (rows.cpp)
inline bool TblIsSpecialRow(int r) {
  return r == TBL_MaxRow || r == TBL_TempRow || r == TBL_MinRow;
}
int TblFetchRow(HWND table, int row);
BOOL TblQueueFetch(HWND table, int row);
void TblRunFetchQueue(HWND table);
int TblGetLastRow(HWND table);
BOOL TblFetchUpTo(HWND table, int row);
void TblExtendOpenRange(HWND table);
void TblFillWindow(HWND table);
BOOL TblSetRowRange(HWND table, int first, int last);
int TblInsertRow(HWND table, int row);
BOOL TblDeleteRow(HWND table, int row, BOOL keepNumbering, BOOL repaint, BOOL fromFetch = FALSE);
BOOL TblSetRowFlags(HWND table, int row, WORD flags, BOOL set);
BOOL TblRowHasFlags(HWND table, int row, WORD flags);
BOOL TblSelectRow(HWND table, int row, int scrollMode, BOOL keepAll, BOOL extend, int select);
// The split window: on or off with the rows wanted (1088), the rows it shows (1097), its bar,
// and the focus moved to the other pane's last focus row (1113).
BOOL TblDefineSplitWindow(HWND table, BOOL on, int rows);
int TblGetSplitRows(HWND table);
BOOL TblMoveSplitBar(HWND table, int y);
BOOL TblSwitchPane(HWND table);
void TblClearSelection(HWND table, int what);
BOOL TblSetContextRow(HWND table, int row, BOOL noFetch = FALSE);
BOOL TblPrepareRow(HWND table, int row);
int TblGetContextRow(HWND table);
BOOL TblFindRow(HWND table, WORD* record, BOOL forward);
BOOL TblScrollIntoView(HWND table, int row, HWND column, int mode);
BOOL TblReset(HWND table);
BOOL TblSetRowCache(HWND table, int rowsWanted, BOOL activate, BOOL discardable);
int TblFetchTempRow(HWND table, LONG row);
void TblSetFocusRow(HWND table, int row);  // rows in the table's numbering
BOOL TblInRange(TblInstance* p, int row);  // row of its set's range (no fetching)
void TblFreeFetchQueue(TblInstance* p);

// ---------------------------------------------------------------------------------------------
// Focus (focus.cpp)
BOOL TblSetFocusCell(HWND table, int row, HWND column, int x, int y, BOOL click, BOOL* refused,
                     BOOL fromSelect = FALSE);
BOOL TblEndEdit(HWND table);
void TblKillFocus(HWND table);
void TblShowFocus(HWND table, HDC hdc, int state);
BOOL TblInvertRow(HWND table, HDC hdc, int row);
BOOL TblCheckCellChange(HWND table, int oldRow, int oldColumn, int newRow, int newColumn);
BOOL TblCheckRowChange(HWND table, int oldRow, int newRow);
void TblCloseEditor(HWND table);
BOOL TblFocusRowMessage(HWND table, int ownerRow);
BOOL TblFocusCellMessage(HWND table, int ownerRow, HWND column, int start, int end);

// ---------------------------------------------------------------------------------------------
// Editing in place (editor.cpp)
LRESULT CELLEDITWNDPROC(HWND, UINT, WPARAM, LPARAM);
// The focus cell's rectangle for its editor (table coordinates, inset by half a character);
// FALSE when the cell is not visible (the rectangle is filled all the same).
BOOL TblGetCellRect(HWND table, int row, int column, RECT* rc, LONG* style);
int TblCellTextOffset(HWND table, int row, int column);
HWND TblCreateEditorWindow(HWND table, int column, LPCSTR cls, LPCSTR caption, DWORD style,
                           RECT* rc);
BOOL TblOpenCellEditor(HWND table, int row, int column, int x, int y, BOOL click);
BOOL TblOpenLongCell(HWND table, int row, int column, BOOL click);
// The next editable cell from the focus cell (the row may change); 0 when the Tab left the rows.
int TblNextEditableColumn(HWND table, int* row, BOOL backward);
int TblFirstEditableColumn(HWND table);  // the first visible editable column in display order
// The first editable column from column on (the row may change); 0 for none in the set's rows.
int TblEditableFrom(HWND table, int* row, int column);
// Puts the editor (or its clip window) over the focus cell again and shows or hides it by
// whether the cell can be seen.
void TblPlaceEditor(HWND table);

// ---------------------------------------------------------------------------------------------
// Columns (column.cpp) and cells (cell.cpp)
LRESULT COLUMNWNDPROC(HWND, UINT, WPARAM, LPARAM);
LRESULT CELLLONGWNDPROC(HWND, UINT, WPARAM, LPARAM);
HWND TblCreateColumnWindow(HWND table, TblInstance* p, int index);
void TblFillColumn(TblInstance* p, HWND table, int index, const BYTE* def);
BOOL TblAddColumn(HWND table, int position, const BYTE* def);
BOOL TblMoveColumn(HWND table, int from, int to, BOOL adjustLocked);
BOOL TblSetColumnWidth(HWND table, int column, int width);
BOOL TblSetColumnFlags(HWND table, int column, DWORD mask, BOOL set);
BOOL TblSelectColumn(HWND table, int column, int scroll, BOOL keepAll, BOOL extend, int select);
int TblColumnPosition(TblInstance* p, int index);
// Whether the column (index or id) is one of the locked columns in effect; whether it is
// visible with no visible column after it in display order.
BOOL TblIsLockedColumn(HWND table, int column);
BOOL TblIsLastVisibleColumn(HWND table, int column);
BOOL TblDestroyColumns(HWND table);
// Asks the owner (hook 19, else WM_USER + 1 to the parent) for a column after the column, or
// before the first for 0x8FFF; the owner's answer.
LRESULT TblAskColumnInsert(HWND table, int column);
BOOL TblSetLockedColumns(HWND table, int count);
HFONT TblSetFont(HWND table, HFONT font, BOOL redraw);
BOOL TblSetMaxLength(HWND table, int column, int length);

// The cell of a column in a row's data: its offset and length.
struct TblCell {
  UINT start;     // offset of the cell (its prefix, if any)
  UINT lengthAt;  // offset of the length word
  UINT length;    // L
  BOOL modified;
  BOOL coloured;
  COLORREF colour;
};
BOOL TblFindCell(const BYTE* data, UINT size, int index, TblCell* cell);
int TblGetCellText(HWND table, int column, LPSTR buffer, int size);
int TblGetRowCellText(HWND table, int row, int column, LPSTR buffer, int size);
BOOL TblSetCellText(HWND table, int column, LPCSTR text);
BOOL TblSetRowCellText(HWND table, int row, int column, LPCSTR text);
BOOL TblSetCellValue(HWND table, int column, const BYTE* value, int size);
int TblGetCellValue(HWND table, int column, BYTE* buffer, int size);
int TblGetRowCellValue(HWND table, int row, int column, BYTE* buffer, int size);
BOOL TblGetCellModified(HWND table, int row, int column);
BOOL TblSetCellModified(HWND table, int row, int column, BOOL mark);
BOOL TblSetCellColour(HWND table, int column, COLORREF colour, BOOL noMark);
COLORREF TblCellTextColour(HWND table, int column);
BOOL TblWriteCellBytes(HWND table, TblInstance* p, int index, UINT offset, const BYTE* bytes,
                       UINT count);

// ---------------------------------------------------------------------------------------------
// Button columns (buttons.cpp): check-box and radio-button columns of the form view.
LRESULT TBLCHECKBOXPROC(HWND, UINT, WPARAM, LPARAM);
LRESULT TBLGROUPBOXPROC(HWND, UINT, WPARAM, LPARAM);
// The texts of the column's button data, in order.
std::vector<std::string> TblButtonTexts(const TblColumn& c);
// A check-box or radio-button column while the view is a form view.
BOOL TblIsButtonColumn(TblInstance* p, int index);
// Replaces the column's button data with a copy (a block of at least 1 byte).
BOOL TblSetButtonData(HWND table, int index, const void* bytes, UINT size);
// The column's control in its frame window at (x, y) of the table; FALSE when it cannot be made.
BOOL TblMakeButtonControl(HWND table, int index, int x, int y);
void TblDestroyButtonControl(HWND table, int index);
void TblButtonControlFont(HWND table);  // every control gets the table's font again
void TblShowButtonValue(HWND table, int index, LPCSTR text);
// The focus goes to a button cell: the check box, or the radio button on at the next display.
BOOL TblFocusButtonCell(HWND table, int index);
// WM_COMMAND of a check box's frame: the focus row's cell takes the on or the off value.
BOOL TblButtonCommand(HWND table, WPARAM, LPARAM);
void TblSetRadioDefaults(HWND table, int row);  // the row's radio cells take their defaults
BOOL TblMakeButtonColumn(HWND table, int column, const WORD* record);  // message 1131
BOOL TblDefineRadioColumn(HWND table, int column);                     // message 1126
BOOL TblDefineCheckColumn(HWND table, int column);                     // message 1127

// ---------------------------------------------------------------------------------------------
// Painting (paint.cpp)
void TblPaint(HWND table);
HBRUSH TblSetColours(HWND table, HDC hdc);
BOOL TblPaintRows(HWND table, int first, int last);
int TblPaintRowHeaders(HWND table, int first, int last, BOOL erase);
BOOL TblDrawCell(HWND table, TblInstance* p, int index, const BYTE* data, UINT size, int x, int y,
                 int width, int height, BOOL useCellColour, BOOL multiLine);
void TblPatBlt(HDC hdc, int x, int y, int cx, int cy, DWORD rop);
void TblFillWithBrushColour(HDC hdc, int x, int y, int cx, int cy, HBRUSH brush);
void TblFrameRect(HWND table, HDC hdc, HBRUSH brush, DWORD rop, const RECT* rect,
                  const int* thickness, BOOL topBottomOnly);
LPCSTR TblNextTextLine(LPCSTR text, int* length, BOOL* lineBreak);
int TblCountTextLines(LPCSTR text);
void TblClampRows(HWND table, BOOL main, int* first, int* last);
void TblDeleteSharedBrush();
// Stretches the whole bitmap into the rectangle (with invert, as the inverse over the pattern).
void TblDrawBitmap(HDC hdc, int x, int y, int cx, int cy, HBITMAP bitmap, BOOL invert);

// ---------------------------------------------------------------------------------------------
// Views (view.cpp, listview.cpp, listinput.cpp)
BOOL TblSetView(HWND table, int kind);
BOOL TblFormViewRegister(HINSTANCE, HINSTANCE, LPCSTR prefix, TBLVIEWCREATE*, TBLVIEWDESTROY*);
BOOL TblListViewRegister(HINSTANCE, HINSTANCE, LPCSTR prefix, TBLVIEWCREATE*, TBLVIEWDESTROY*);
void TblDestroyViews(HWND table, TblInstance* p);
int TblViewPaneRows(HWND table, int pane);  // 1 without view
void TblViewOrigin(HWND table, int pane, int* x, int* y);
LRESULT TBLLISTCLIPWNDPROC(HWND, UINT, WPARAM, LPARAM);
LRESULT TBLFORMCLIPWNDPROC(HWND, UINT, WPARAM, LPARAM);

// The list view's record (listview.cpp); sixteen words.
struct TblListViewData {
  WORD cxClient, cyClient;
  HWND hwndUpperBar, hwndSplitBar;
  WORD cxBar;
  WORD ySplitBar, cySplitBar, ySplitRows, cySplit, nSplitWanted;
  WORD cyHeader;
  WORD cxLocked;
  short yContext;
  WORD nHorzPos;
  WORD nHorzOffset;
  WORD wFlags;
};
enum : WORD { LV_Creating = 1, LV_SplitSetUp = 2, LV_InVScroll = 4 };
TblListViewData* TblListData(TblInstance* p);
BOOL TblListViewCreate(HWND table, int previousKind, FARPTR* viewData);
// The form view's record (formview.cpp).
enum : int { TBL_NavButtons = 5 };
struct TblFormViewData {
  WORD cxClient, cyClient;
  WORD nVertPos, nVertOffset;
  WORD cxLabel;
  WORD yRowHdrBox, xRowHdrBox;
  WORD xOf, yOf, cxOf, cyOf;
  WORD xRow, yRow, cxRow, cyRow;
  RECT rcCount, rcNumber;
  HWND hwndButtons[TBL_NavButtons];  // first, previous, next, last, switch
  HBITMAP hbmButtons[TBL_NavButtons];
  WORD cyNav;
  WORD nHorzPos, nHorzOffset;
  WORD wFlags;
  WORD nKind;
};
BOOL TblFormViewCreate(HWND table, int previousKind, FARPTR* viewData);
// A form clip window with the control id over the rectangle (the frame of a button control),
// its top kept below the navigation bar; the rectangle is made relative to it.
BOOL TblMakeFieldClip(HWND table, int id, HWND* clip, RECT* rc);
BOOL TblFormViewDestroy(HWND table, FARPTR* viewData);
BOOL TblListViewDestroy(HWND table, FARPTR* viewData);
BOOL TblListViewScroll(HWND table, HWND control, BOOL vertical, int code, int pos);
void TblListViewVertRange(HWND table);
void TblListViewHorzRange(HWND table);
int TblListViewColumnX(TblInstance* p, TblListViewData* v, int index);
// Lowers the locked columns in effect to those that fit; TRUE when the locked width changed.
BOOL TblListViewLockColumns(HWND table);
BOOL TblListViewMessage(LRESULT* result, HWND table, UINT msg, WPARAM, LPARAM);
BOOL TblListScrollIntoView(HWND table, int row, HWND column, LONG mode);
// The list clip window takes the part of the editor that may show; the editor stays in place.
void TblListViewReclip(HWND table);
