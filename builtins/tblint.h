// Inside the table built-ins: the table window's private messages they send (the table is a
// higher layer, so its numbers are repeated here), the row and column flags they read, and the
// helpers the built-in files share.
#pragma once

#include <string>
#include <vector>

#include "builtins/tables.h"
#include "platform/win/wintypes.h"

enum : UINT {
  TGM_CLEARSELECTION = 1036, TGM_DELETEROW = 1037, TGM_FETCHROW = 1038, TGM_FINDNEXT = 1039,
  TGM_FINDPREV = 1040, TGM_INSERTROW = 1041, TGM_KILLEDIT = 1042, TGM_KILLFOCUS = 1043,
  TGM_PAINTROWS = 1044, TGM_GETCONTEXTROW = 1045, TGM_GETFOCUS = 1046, TGM_ROWHASFLAGS = 1047,
  TGM_GETSCROLL = 1048, TGM_RESET = 1049, TGM_GETVISIBLERANGE = 1050, TGM_SCROLLINTOVIEW = 1051,
  TGM_PREPAREROW = 1052, TGM_SETFOCUSCELL = 1054, TGM_SETFOCUSROW = 1055, TGM_SETROWFLAGS = 1056,
  TGM_SETROWRANGE = 1057, TGM_DEBUGDUMP = 1058, TGM_SETCELLTEXT = 1062, TGM_COLUMNWINDOW = 1063, TGM_GETCELLTEXT = 1064,
  TGM_COLUMNWIDTH = 1067, TGM_COLUMNPOS = 1069, TGM_SETCOLUMNPOS = 1070, TGM_SETCOLUMNWIDTH = 1071,
  TGM_COLUMNCOUNT = 1072, TGM_COLUMNHASFLAGS = 1073, TGM_SETCOLUMNFLAGS = 1074, TGM_ADDCOLUMN = 1075,
  TGM_COLUMNATPOS = 1076, TGM_CELLLENGTH = 1081, TGM_PAINTROWHEADERS = 1082, TGM_DEFINESPLIT = 1088,
  TGM_FILLWINDOW = 1089, TGM_SETCELLCOLOUR = 1092, TGM_SETTABLEFLAGS = 1094, TGM_GETTABLEFLAGS = 1095,
  TGM_GETSPLITROWS = 1097, TGM_SETROWHDRFLAGS = 1098, TGM_SETROWHDRWIDTH = 1099,
  TGM_SETROWHDRCOLUMN = 1100, TGM_GETROWHDRFLAGS = 1101, TGM_GETROWHDRWIDTH = 1102,
  TGM_GETROWHDRCOLUMN = 1103, TGM_SETROWHDRTITLE = 1104, TGM_GETROWHDRTITLE = 1105,
  TGM_SETLOCKED = 1107, TGM_GETLOCKED = 1108, TGM_SCROLLOFFSET = 1111, TGM_GETLASTROW = 1116,
  TGM_SETVIEW = 1117, TGM_GETVIEW = 1118, TGM_DESTROYCOLUMNS = 1122,
};
enum : WORD {
  ROWF_SELECTED = 0x2, ROWF_EDITED = 0x4, ROWF_NEW = 0x8, ROWF_LUMORADELETED = 0x10,
  ROWF_MARKDELETED = 0x20, ROWF_HIDDEN = 0x2000, ROWF_OWNER = 0x2ffe,
};
enum : DWORD { COLF_VISIBLE = 0x1, COLF_EDITABLE = 0x2, COLF_RUNTIME = 0x8 };
enum : WORD { TBLF_MOVABLESPLIT = 0x20 };

// A message to a live window (0 for any other).
LRESULT KtbMsg(HWND table, UINT msg, WPARAM wParam, LPARAM lParam);
// A table kind (object type 2, 3, 273 or 274); while an application runs only (KtbRunningKind:
// any live window outside a run).
BOOL KtbIsKind(HWND table);
BOOL KtbRunningKind(HWND table);
BOOL KtbIsColumn(HWND column);
LONG KtbLong(const BYTE* v);
HWND KtbColumnWindow(HWND table, int index);
int KtbColumnCount(HWND table);
// The column indexes in display order.
std::vector<int> KtbColumnsInPosition(HWND table);
// A cell of the context row, read whole, and written.
std::string KtbCellText(HWND table, int index);
BOOL KtbSetCell(HWND table, int index, const std::string& text);
// KorTblFetchRow: the row made present inside a context frame; the answer widened.
LONG KtbFetch(HWND table, LONG row);
BOOL KtbFindNext(HWND table, LONG* row, WORD on, WORD off, BOOL next);
LONG KtbContextRow(HWND table);
BOOL KtbSetContext(HWND table, LONG row);
BOOL KtbSetRange(HWND table, LONG lo, LONG hi);
BOOL KtbQueryFocus(HWND table, LONG* row, HWND* column);
SIZE KtbCharSize(HWND hwnd);
int KtbInchesToPixels(HWND window, const BYTE* inches);
// The table's Sql Handle (its object record's word 28), 0 for none.
WORD KtbSqlHandle(HWND table);
void KtbSetSqlHandle(HWND table, WORD hSql);

// KorTblCreateColumn: index + 1 of the new column, -1 on failure. KtbAddColumn is the same on a
// table whose kind the caller has checked.
LONG KtbCreateColumn(HWND table, LONG position, int pixels, int maxChars, const std::string& title);
LONG KtbAddColumn(HWND table, LONG position, int pixels, int maxChars, const std::string& title);
BOOL KtbDestroyColumns(HWND table);
BOOL KtbReset(HWND table);
// The edit writers with the row flags they take, and KorTblSetRow's move (TBL_SetFirstRow 3 ...),
// for the Lumora built-ins: the writers clear the flags of the rows they wrote.
WORD KtbDoDeletes(HWND table, WORD hSql, WORD flags);
WORD KtbDoInserts(HWND table, WORD hSql);
WORD KtbDoUpdates(HWND table, WORD hSql);
LONG KtbSetRow(HWND table, LONG which);

// A zero-filled global block, locked, for the texts the table reaches by far pointers.
struct KtbFarBuffer {
  explicit KtbFarBuffer(size_t size);
  ~KtbFarBuffer();
  KtbFarBuffer(const KtbFarBuffer&) = delete;
  KtbFarBuffer& operator=(const KtbFarBuffer&) = delete;
  FARPTR Far() const;
  HGLOBAL h = 0;
  char* p = nullptr;
};

void KorFillPopulationBuiltins(FARPROC* table);
void KorFillTableEditBuiltins(FARPROC* table);
