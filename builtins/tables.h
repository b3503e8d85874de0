// The table-window built-ins and the filling of tables and lists from SQL. Nearly every table
// built-in is a check and one of the table window's private messages; sorting, sums and
// averages, the clipboard copy and paste and the writing of a table's edits with SQL do work of
// their own. KorTblPopulate ties a table to a Sql Handle (kept in the table's object record
// through KorWindowHooks) and lets the table ask for its rows: as it paints, all at once, or one
// row per table on every tick of a 250 ms timer. The table window and the engine are higher
// layers: only messages cross to the table, and the engine's row-fetch hook calls
// SqlTableFetchRow.
#pragma once

#include <string>

#include "platform/win/wintypes.h"

// The language's row numbers and the table's 16-bit ones.
enum : LONG {
  KOR_TBL_MAXROW = 0x7FFFFFF0, KOR_TBL_MINROW = -0x7FFFFFF0, KOR_TBL_ERROR = 0x7FFFFFF1,
};
// TBL_Error, TBL_MaxRow and TBL_MinRow become 0x8000, 0x7FF0 and 0x8010; any other row keeps
// its low 16 bits (so rows from 32,752 on are not addressable).
WORD RunTblRowTo16(LONG row);
// The reverse of a table's 16-bit reply: the three special values back, any other sign-extended.
LONG RunTblRowToLong(WORD row);

// The row-fetch answers.
enum : int { KOR_TBL_NOMOREROWS = 0, KOR_TBL_ROWFETCHED = 1, KOR_TBL_ROWDELETED = 2 };
// The fill methods: rows as the table paints them, all at once, or in the background.
enum : LONG { KOR_TBL_FILLNORMAL = 0, KOR_TBL_FILLALL = 1, KOR_TBL_FILLBACKGROUND = 2 };

// Fills the table slots of the table built-ins and of the population built-ins (303, 318).
void KorFillTableBuiltins(FARPROC* table);

// KorTblPopulate past its check that a running application names a table: the statement (a
// SELECT or catalog command; "" for the one compiled on the handle) fills the table by the
// method, in new columns titled from its select list unless it has an INTO list. A table window
// of the program's own (not an engine window) fills this way too; while an application runs it
// must come without columns, as those made here can be destroyed only in a table kind then.
BOOL SqlPopulateTable(HWND table, WORD hSql, const std::string& text, LONG method);
// One row of a handle filled with its automatic INTO list into the table's context row: at the
// row in result-set mode, else the next one. FALSE at the end of the data or on a failed fetch
// (reported); *code the fetch status.
BOOL SqlFetchTableRow(HWND table, int hSql, LONG row, int* code);
// The row of a table populated from a Sql Handle, fetched into the table's context row (the
// engine's row-fetch hook calls this when no KOM_FetchRow action answered). 0 when the table
// has no handle that names a slot (*handled FALSE), else the answer.
int SqlTableFetchRow(HWND table, LONG row, BOOL* handled);
// The result-set row count of a populated table's handle in result-set mode; FALSE when there is
// none.
BOOL SqlTableResultSetCount(HWND table, LONG* count);

// The rows of a table kind that carry the flags in on and none of those in off: copied to the
// clipboard as text (visible columns in display order, tabs between cells), or given flags set
// or cleared (FALSE when no row matched). The clipboard's lines pasted as new rows at the end.
BOOL KtbCopyRows(HWND table, WORD on, WORD off);
BOOL KtbPasteRows(HWND table);
BOOL KtbSetFlagsAnyRows(HWND table, WORD flags, BOOL set, WORD on, WORD off);

// The background fill's slots are emptied and its timer stopped (the end of a run).
void SqlTimerReset();
// The timer procedure of the background fill.
void KORTBLTIMERPROC(HWND hwnd, UINT msg, UINT id, DWORD time);
