// The table-window built-ins (see tables.h): the row and column messages, the context row, the
// row header, sorting, sums and averages, the clipboard copy and paste and the edit writers.
#include "builtins/tables.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "builtins/args.h"
#include "builtins/lumora.h"
#include "builtins/strings.h"
#include "builtins/tblint.h"
#include "builtins/window.h"
#include "outline/attr.h"
#include "outline/itype.h"
#include "outline/tree.h"
#include "platform/vantor/number.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/user/user.h"
#include "runtime/exec.h"
#include "runtime/format.h"
#include "runtime/usermode.h"
#include "runtime/winctl.h"
#include "shell/geometry.h"
#include "sql/sqlrt.h"

// ---- rows, windows, texts ------------------------------------------------------------------------

WORD RunTblRowTo16(LONG row) {
  // The three special rows have fixed 16-bit codes; other rows keep just their low word. Row -1
  // becomes 0xFFFF and comes back as -1, but row 40000 becomes 0x9C40 and would come back as
  // -25536, so ordinary rows must fit a signed 16-bit number and avoid the three codes.
  if (row == KOR_TBL_ERROR) return 0x8000;
  if (row == KOR_TBL_MAXROW) return 0x7FF0;
  if (row == KOR_TBL_MINROW) return 0x8010;
  return (WORD)(row & 0xFFFF);
}

LONG RunTblRowToLong(WORD row) {
  // The codes must be tested before the sign extension below; otherwise 0x8010 would come back as
  // the ordinary row -32752 instead of KOR_TBL_MINROW.
  if (row == 0x7FF0) return KOR_TBL_MAXROW;
  if (row == 0x8000) return KOR_TBL_ERROR;
  if (row == 0x8010) return KOR_TBL_MINROW;
  return (SHORT)row;
}

LRESULT KtbMsg(HWND table, UINT msg, WPARAM wParam, LPARAM lParam) {
  // A dead or null handle answers 0, which most callers here take as failure. Where 0 is also a
  // real answer, such as a column index or position, the caller has to check the window itself.
  return RunIsWindow(table) ? SendMessage(table, msg, wParam, lParam) : 0;
}

BOOL KtbIsKind(HWND table) {
  // Checked before RunObjType, so that the type is asked of live windows only.
  if (!RunIsWindow(table)) return FALSE;
  return ItypIsTableKind(RunObjType(table));
}

BOOL KtbRunningKind(HWND table) {
  if (!RunIsWindow(table)) return FALSE;
  // Outside user mode a live window of whatever type passes; in user mode it must also be a table
  // kind.
  return !RunIsUserMode() || KtbIsKind(table);
}

// A null argument counts as 0, so the built-ins can pass their Number arguments on without testing
// each one.
LONG KtbLong(const BYTE* v) { return v ? KorLongOf(v) : 0; }

HWND KtbColumnWindow(HWND table, int index) { return (HWND)(WORD)KtbMsg(table, TGM_COLUMNWINDOW, (WPARAM)index, 0); }

int KtbColumnCount(HWND table) { return (int)KtbMsg(table, TGM_COLUMNCOUNT, 0, 0); }

std::vector<int> KtbColumnsInPosition(HWND table) {
  std::vector<int> order;
  int n = KtbColumnCount(table);
  for (int pos = 0; pos < n; pos++) {
    // The cast to SHORT turns an answer of 0xFFFF into -1. Such positions are left out, so the
    // list can be shorter than the column count.
    int index = (int)(SHORT)KtbMsg(table, TGM_COLUMNATPOS, (WPARAM)pos, 0);
    if (index >= 0) order.push_back(index);
  }
  return order;
}

KtbFarBuffer::KtbFarBuffer(size_t size) {
  // A size of 0 still allocates one byte. The memory starts zeroed, so an unfilled buffer reads as
  // an empty text. If allocating or locking fails, p stays null and Far answers 0; users must test
  // p.
  h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (DWORD)std::max<size_t>(size, 1));
  p = h ? (char*)GlobalLock(h) : nullptr;
}
KtbFarBuffer::~KtbFarBuffer() {
  // The lock is released before the block is freed, and each step runs only if its counterpart in
  // the constructor succeeded.
  if (p) GlobalUnlock(h);
  if (h) GlobalFree(h);
}
FARPTR KtbFarBuffer::Far() const { return p ? NativeToFar(p) : 0; }

std::string KtbCellText(HWND table, int index) {
  // The request names a column but no row: the text is that of the context row, so a caller that
  // wants another row must fetch it or make it the context first.
  int length = (int)(WORD)KtbMsg(table, TGM_CELLLENGTH, (WPARAM)index, 0);
  // The buffer holds the whole text and its terminator: the table copies at most size - 1.
  KtbFarBuffer buf((size_t)length + 1);
  if (!buf.p) return "";
  FARPTR far = buf.Far();
  // The record is made of 16-bit words, so the buffer's address is split into low and high word.
  // The last word is the room with the terminator: a text of 5 characters sends 6.
  WORD record[5] = {0, (WORD)index, LOWORD(far), HIWORD(far), (WORD)(length + 1)};
  KtbMsg(table, TGM_GETCELLTEXT, 0, (LPARAM)record);
  // The scan is bounded by the announced length and stops at an earlier terminator, so a text that
  // turns out shorter carries no trailing zeros.
  return std::string(buf.p, strnlen(buf.p, (size_t)length));
}

BOOL KtbSetCell(HWND table, int index, const std::string& text) {
  return KtbMsg(table, TGM_SETCELLTEXT, (WPARAM)index, (LPARAM)text.c_str()) != 0;
}

LONG KtbFetch(HWND table, LONG row) {
  // The push and the pop must stay paired around the message; no return may be added between them.
  // The answer is a 16-bit row code or fetch result, widened after the pop.
  RunPushContext();
  LRESULT answer = KtbMsg(table, TGM_FETCHROW, 0, RunTblRowTo16(row));
  RunPopContext();
  return RunTblRowToLong((WORD)answer);
}

BOOL KtbFindNext(HWND table, LONG* row, WORD on, WORD off, BOOL next) {
  // The first word works both ways: it carries the row to search from and brings back the row
  // found. When nothing is found the caller's row is left as it was, so a loop can pass the same
  // variable again and again to walk through the matches.
  WORD record[3] = {RunTblRowTo16(*row), on, off};
  if (!KtbMsg(table, next ? TGM_FINDNEXT : TGM_FINDPREV, 0, (LPARAM)record)) return FALSE;
  *row = RunTblRowToLong(record[0]);
  return TRUE;
}

LONG KtbContextRow(HWND table) { return RunTblRowToLong((WORD)KtbMsg(table, TGM_GETCONTEXTROW, 0, 0)); }
BOOL KtbSetContext(HWND table, LONG row) { return KtbMsg(table, TGM_PREPAREROW, 0, RunTblRowTo16(row)) != 0; }

BOOL KtbSetRange(HWND table, LONG lo, LONG hi) {
  // An upper bound of KOR_TBL_MAXROW means the table fills its window instead, and lo is then
  // ignored. Otherwise both bounds travel in one LONG, lo in the low word.
  BOOL ok = hi == KOR_TBL_MAXROW
                ? KtbMsg(table, TGM_FILLWINDOW, 0, 0) != 0
                : KtbMsg(table, TGM_SETROWRANGE, 0, MAKELONG(RunTblRowTo16(lo), RunTblRowTo16(hi))) != 0;
  if (!ok) return FALSE;
  // The repaint spans the lowest to the highest row code, not just the new range. It is skipped
  // when the range could not be set, and its own failure also makes the answer FALSE.
  return KtbMsg(table, TGM_PAINTROWS, 0, MAKELONG(RunTblRowTo16(KOR_TBL_MINROW), RunTblRowTo16(KOR_TBL_MAXROW))) != 0;
}

BOOL KtbQueryFocus(HWND table, LONG* row, HWND* column) {
  WORD record[4] = {0, 0, 0, 0};
  // Both outputs are written on success only, so callers must give them a starting value.
  if (!KtbMsg(table, TGM_GETFOCUS, 0, (LPARAM)record)) return FALSE;
  *row = (SHORT)record[0];
  *column = (HWND)record[1];
  return TRUE;
}

SIZE KtbCharSize(HWND hwnd) {
  const KorWindowHooks* h = KorGetWindowHooks();
  // Without the hook a cell of 8 by 16 pixels is assumed, so conversions between inches and pixels
  // still give a usable figure.
  return h && h->charSize ? h->charSize(hwnd) : SIZE{8, 16};
}

// Thousandths of an inch in a Number of inches.
LONG KtbThousandths(const BYTE* inches) {
  // Both a missing argument and a null Number count as no width at all.
  if (!inches || NumIsNull(inches)) return 0;
  BYTE v[NUM_SIZE];
  // Scaling by 1000 before the conversion keeps three decimals: 1.25 inches becomes 1250.
  NumShift10(v, inches, 3);
  return NumToLong(v);
}

int KtbInchesToPixels(HWND window, const BYTE* inches) {
  // The pixels depend on the window's character size, so the same width in inches can differ
  // between two windows. Pass the window whose font is to count.
  return WobUnitsToPixels(KtbThousandths(inches), KtbCharSize(window), FALSE);
}

WORD KtbSqlHandle(HWND table) {
  const KorWindowHooks* h = KorGetWindowHooks();
  // 0 stands for no handle, and is also the answer when the hook or the window is missing.
  return h && h->tableSqlHandle && RunIsWindow(table) ? h->tableSqlHandle(table) : 0;
}
void KtbSetSqlHandle(HWND table, WORD hSql) {
  const KorWindowHooks* h = KorGetWindowHooks();
  if (h && h->setTableSqlHandle && RunIsWindow(table)) h->setTableSqlHandle(table, hSql);
}

BOOL KtbIsColumn(HWND column) { return RunIsWindow(column) && RunObjType(column) == RUN_OBJ_COLUMN; }

namespace {

// ---- 71-91: a message each, no window check -------------------------------------------------------

WORD KorTblClearSelection(HWND t) { return KtbMsg(t, TGM_CLEARSELECTION, 0, 0) != 0; }
WORD KorTblQueryFocus(HWND t, BYTE* row, BYTE* column) {
  LONG r = 0;
  HWND c = 0;
  // Local variables take the answer first, so the program's variables keep their values when the
  // message fails.
  if (!KtbQueryFocus(t, &r, &c)) return FALSE;
  KorNumberResult(row, r);
  SetWord(column, 0, (WORD)c);
  return TRUE;
}
WORD KorTblKillFocus(HWND t) { return KtbMsg(t, TGM_KILLFOCUS, 0, 0) != 0; }
BYTE* KorTblQueryContext(HWND t, BYTE* r) { return KorNumberResult(r, KtbContextRow(t)); }
WORD KorTblQueryScroll(HWND t, BYTE* a, BYTE* b, BYTE* c) {
  WORD record[4] = {0, 0, 0, 0};
  if (!KtbMsg(t, TGM_GETSCROLL, 0, (LPARAM)record)) return FALSE;
  KorNumberResult(a, (SHORT)record[0]);
  KorNumberResult(b, (SHORT)record[1]);
  KorNumberResult(c, (SHORT)record[2]);
  return TRUE;
}
WORD KorTblQueryVisibleRange(HWND t, BYTE* first, BYTE* last) {
  WORD record[4] = {0, 0, 0, 0};
  if (!KtbMsg(t, TGM_GETVISIBLERANGE, 0, (LPARAM)record)) return FALSE;
  // The range sits in words 1 and 2 of the record; word 0 is not used here. The casts keep
  // negative row numbers negative.
  KorNumberResult(first, (SHORT)record[1]);
  KorNumberResult(last, (SHORT)record[2]);
  return TRUE;
}
WORD KorTblScroll(HWND t, const BYTE* row, HWND column, const BYTE* flags) {
  // One LONG carries the row in its low word and the column's handle in its high word, so only 16
  // bits of each travel.
  return KtbMsg(t, TGM_SCROLLINTOVIEW, (WPARAM)KtbLong(flags), MAKELONG((WORD)KtbLong(row), (WORD)column)) != 0;
}
WORD KorTblSetContext(HWND t, const BYTE* row) { return KtbSetContext(t, KtbLong(row)); }
WORD KorTblSetFocusRow(HWND t, const BYTE* row) {
  return KtbMsg(t, TGM_SETFOCUSROW, 0, RunTblRowTo16(KtbLong(row))) != 0;
}
WORD KorTblSetRange(HWND t, const BYTE* lo, const BYTE* hi) { return KtbSetRange(t, KtbLong(lo), KtbLong(hi)); }
WORD KorTblQueryRowFlags(HWND t, const BYTE* row, const BYTE* flags) {
  return KtbMsg(t, TGM_ROWHASFLAGS, (WPARAM)KtbLong(flags), (WORD)KtbLong(row)) != 0;
}
BOOL SetRowFlags(HWND t, LONG row, WORD flags, BOOL set) {
  // A change to the edited, new or delete mark also repaints this row's header, but only when the
  // header has its flag 1 on. The repaint request goes out before the flags change, and its result
  // does not affect the answer.
  if ((flags & (ROWF_EDITED | ROWF_NEW | ROWF_MARKDELETED)) && KtbMsg(t, TGM_GETROWHDRFLAGS, 1, 0))
    KtbMsg(t, TGM_PAINTROWHEADERS, 0, MAKELONG((WORD)row, (WORD)row));
  // The high word tells setting (1) from clearing (0) the given flags.
  return KtbMsg(t, TGM_SETROWFLAGS, flags, MAKELONG((WORD)row, set ? 1 : 0)) != 0;
}
WORD KorTblSetRowFlags(HWND t, const BYTE* row, const BYTE* flags, BOOL set) {
  return SetRowFlags(t, KtbLong(row), (WORD)KtbLong(flags), set);
}
BYTE* KorTblInsertRow(HWND t, const BYTE* row, BYTE* r) {
  return KorNumberResult(r, RunTblRowToLong((WORD)KtbMsg(t, TGM_INSERTROW, 0, RunTblRowTo16(KtbLong(row)))));
}
WORD KorTblKillEdit(HWND t) { return KtbMsg(t, TGM_KILLEDIT, 0, 0) != 0; }
WORD KorTblSetFocusCell(HWND t, const BYTE* row, HWND column, const BYTE* start, const BYTE* end) {
  WORD record[4] = {(WORD)KtbLong(row), (WORD)column, (WORD)KtbLong(start), (WORD)KtbLong(end)};
  return KtbMsg(t, TGM_SETFOCUSCELL, 0, (LPARAM)record) != 0;
}
WORD FindRow(HWND t, BYTE* row, const BYTE* on, const BYTE* off, BOOL next) {
  // The program's row variable is both input and output. It is rewritten only when a row is found,
  // so a failed search leaves the old number in place.
  LONG r = KtbLong(row);
  if (!KtbFindNext(t, &r, (WORD)KtbLong(on), (WORD)KtbLong(off), next)) return FALSE;
  KorNumberResult(row, r);
  return TRUE;
}
WORD KorTblFindNextRow(HWND t, BYTE* row, const BYTE* on, const BYTE* off) { return FindRow(t, row, on, off, TRUE); }
WORD KorTblFindPrevRow(HWND t, BYTE* row, const BYTE* on, const BYTE* off) { return FindRow(t, row, on, off, FALSE); }
BYTE* KorTblFetchRow(HWND t, const BYTE* row, BYTE* r) { return KorNumberResult(r, KtbFetch(t, KtbLong(row))); }
BOOL DeleteRow(HWND t, LONG row, WORD flags) {
  return KtbMsg(t, TGM_DELETEROW, flags, MAKELONG((WORD)row, 1)) != 0;
}
WORD KorTblDeleteRow(HWND t, const BYTE* row, const BYTE* flags) {
  return DeleteRow(t, KtbLong(row), (WORD)KtbLong(flags));
}
// 81: the table's diagnostic dump, with the word in lParam.
BYTE* KorTblDebugDump(HWND t, WORD word, BYTE* r) { return KorNumberResult(r, (LONG)KtbMsg(t, TGM_DEBUGDUMP, 0, word)); }
WORD KorTblPaintRows(HWND t, const BYTE* lo, const BYTE* hi) {
  return KtbMsg(t, TGM_PAINTROWS, 0, MAKELONG(RunTblRowTo16(KtbLong(lo)), RunTblRowTo16(KtbLong(hi)))) != 0;
}

// ---- columns ---------------------------------------------------------------------------------------

BYTE* KorTblGetColumnTitle(HWND column, HSTRING* out, const BYTE* room, BYTE* r) {
  LONG n = KtbLong(room);
  if (!RunIsWindow(column) || n <= 0) return KorNumberResult(r, 0);
  // One byte more than the room asked for, because GetWindowText counts the terminator: a room of
  // 10 gives up to 10 characters. With no room or no window the answer is 0 and the program's
  // string is not touched.
  std::vector<char> buf((size_t)n + 1, 0);
  int length = GetWindowText(column, buf.data(), (int)n + 1);
  KorStoreString(out, std::string(buf.data(), (size_t)std::max(length, 0)));
  return KorNumberResult(r, length);
}
WORD KorTblSetColumnTitle(HWND column, HSTRING title) {
  // Taken before the window check, so that the string argument is dealt with on the FALSE path
  // too. Keep this order; the other setters with a text argument do the same.
  std::string t = KorTakeText(title);
  if (!RunIsWindow(column)) return FALSE;
  SetWindowText(column, t.c_str());
  return TRUE;
}
WORD KorTblSetColumnWidth(HWND column, const BYTE* inches) {
  // The parent's character size is used, not the column's, and KorTblQueryColumnWidth converts
  // back by the same measure. Changing one alone would make a width read back differ from the
  // width set.
  int pixels = KtbInchesToPixels(GetParent(column), inches);
  return KtbMsg(column, TGM_SETCOLUMNWIDTH, 0, pixels) != 0;
}
WORD KorTblQueryColumnWidth(HWND column, BYTE* inches) {
  int pixels = (int)KtbMsg(column, TGM_COLUMNWIDTH, 0, 0);
  // A width of 0 counts as failure and leaves the program's variable alone.
  if (pixels == 0) return FALSE;
  BYTE v[NUM_SIZE];
  NumFromLong(v, WobPixelsToUnits(pixels, KtbCharSize(GetParent(column)), FALSE));
  // Turns thousandths back into inches: 1500 becomes 1.5.
  NumShift10(inches, v, -3);
  return TRUE;
}
HWND KorTblGetColumnWindow(HWND t, const BYTE* n, const BYTE* kind) {
  if (!RunIsWindow(t)) return 0;
  // Programs count columns from 1 and the messages from 0. With kind 1, n is a place on the screen
  // and is first translated to a column index; with another kind it is the index itself. So n = 2
  // asks for the column at position 1 or for column 1.
  LONG index = KtbLong(n) - 1;
  if (KtbLong(kind) == 1) {
    index = (SHORT)KtbMsg(t, TGM_COLUMNATPOS, (WPARAM)index, 0);
    if (index < 0) return 0;
  }
  if (index < 0) return 0;
  return KtbColumnWindow(t, (int)index);
}
BYTE* KorTblQueryColumnPos(HWND column, BYTE* r) {
  if (!RunIsWindow(column)) return KorNumberResult(r, -1);
  LONG pos = (SHORT)KtbMsg(column, TGM_COLUMNPOS, 0, 0);
  // Position 3 is reported as 4. A negative answer is passed on unshifted, so that it stays
  // recognisable as no position.
  return KorNumberResult(r, pos >= 0 ? pos + 1 : pos);
}
WORD KorTblSetColumnPos(HWND column, const BYTE* position) {
  return KtbMsg(column, TGM_SETCOLUMNPOS, 0, KtbLong(position)) != 0;
}
WORD KorTblSetTableFlags(HWND t, const BYTE* flags, BOOL set) {
  return KtbMsg(t, TGM_SETTABLEFLAGS, (WPARAM)KtbLong(flags), set ? 1 : 0) != 0;
}
WORD KorTblQueryTableFlags(HWND t, const BYTE* flags) {
  return KtbMsg(t, TGM_GETTABLEFLAGS, (WPARAM)KtbLong(flags), 0) != 0;
}
WORD KorTblQueryColumnFlags(HWND column, const BYTE* flags) {
  return KtbMsg(column, TGM_COLUMNHASFLAGS, 0, KtbLong(flags)) != 0;
}
WORD KorTblSetColumnFlags(HWND column, const BYTE* flags, BOOL set) {
  return KtbMsg(column, TGM_SETCOLUMNFLAGS, set ? 1 : 0, KtbLong(flags)) != 0;
}
BYTE* KorTblQueryColumnID(HWND column, BYTE* r) {
  if (!RunIsWindow(column)) return KorNumberResult(r, -1);
  // The identifier is read as an unsigned word before the offset is taken off: 0x8000 gives column
  // 1. Read as a signed number it would come out far below zero.
  return KorNumberResult(r, (LONG)(WORD)GetWindowWord(column, GWW_ID) - 0x7FFF);
}
WORD KorTblSetCellTextColor(HWND column, const BYTE* colour, BOOL on) {
  // Stricter than the neighbouring column functions: the window must really be a column, not
  // merely exist.
  if (!KtbIsColumn(column)) return FALSE;
  return KtbMsg(column, TGM_SETCELLCOLOUR, on ? 1 : 0, (LPARAM)(DWORD)KtbLong(colour)) != 0;
}

// ---- the table as a whole -------------------------------------------------------------------------

WORD KorTblSetLockedColumns(HWND t, const BYTE* n) { return KtbMsg(t, TGM_SETLOCKED, (WPARAM)KtbLong(n), 0) != 0; }
BYTE* KorTblQueryLockedColumns(HWND t, BYTE* r) { return KorNumberResult(r, (LONG)KtbMsg(t, TGM_GETLOCKED, 0, 0)); }
WORD KorTblDefineSplitWindow(HWND t, const BYTE* rows, BOOL drag) {
  if (!RunIsWindow(t)) return FALSE;
  // The drag flag is set on its own and its result is dropped; the answer reports the split alone.
  // Asking for 3 rows then sends 1 and 3, and asking for none sends 0 and 0.
  KtbMsg(t, TGM_SETTABLEFLAGS, TBLF_MOVABLESPLIT, drag ? 1 : 0);
  LONG n = KtbLong(rows);
  return KtbMsg(t, TGM_DEFINESPLIT, n > 0 ? 1 : 0, n) != 0;
}
WORD KorTblQuerySplitWindow(HWND t, BYTE* rows, BYTE* drag) {
  if (!RunIsWindow(t)) return FALSE;
  SetWord(drag, 0, KtbMsg(t, TGM_GETTABLEFLAGS, TBLF_MOVABLESPLIT, 0) ? TRUE : FALSE);
  KorNumberResult(rows, (LONG)KtbMsg(t, TGM_GETSPLITROWS, 0, 0));
  return TRUE;
}
WORD KorTblDefineRowHeader(HWND t, HSTRING title, const BYTE* width, const BYTE* flags, HWND column) {
  std::string text = KorTakeText(title);
  if (!RunIsWindow(t)) return FALSE;
  // A null string handle leaves the present title alone, while an empty string would replace it.
  if (title) KtbMsg(t, TGM_SETROWHDRTITLE, 0, (LPARAM)text.c_str());
  KtbMsg(t, TGM_SETROWHDRWIDTH, (WPARAM)KtbInchesToPixels(t, width), 0);
  WORD f = (WORD)KtbLong(flags);
  // Flag 1 overrides the column argument. The identifier then becomes -1, which
  // KorTblQueryRowHeader reads back as 0xFFFF and reports as no column.
  if (f & 1) column = 0;
  int id = RunIsWindow(column) ? (int)(WORD)GetWindowWord(column, GWW_ID) : -1;
  KtbMsg(t, TGM_SETROWHDRCOLUMN, (WPARAM)id, 0);
  // All sixteen flags are cleared first, so that old ones do not survive the set below. Bit 2 is
  // added when a live column is attached: flags 4 with a column set 6, and flags 5 drop the column
  // and set 5.
  KtbMsg(t, TGM_SETROWHDRFLAGS, 0xFFFF, 0);
  return KtbMsg(t, TGM_SETROWHDRFLAGS, (WPARAM)(f | (RunIsWindow(column) ? 2 : 0)), 1) != 0;
}
WORD KorTblQueryRowHeader(HWND t, HSTRING* title, const BYTE* room, BYTE* width, BYTE* flags, BYTE* column) {
  if (!RunIsWindow(t)) return FALSE;
  // A negative room counts as 0, and the length is clamped to the room below, so the copy cannot
  // run past the buffer even if the table reports a longer title.
  LONG n = std::max<LONG>(KtbLong(room), 0);
  std::vector<char> buf((size_t)n + 1, 0);
  LONG length = (LONG)KtbMsg(t, TGM_GETROWHDRTITLE, (WPARAM)(n + 1), (LPARAM)buf.data());
  KorStoreString(title, std::string(buf.data(), (size_t)std::clamp<LONG>(length, 0, n)));
  BYTE v[NUM_SIZE];
  NumFromLong(v, WobPixelsToUnits((int)KtbMsg(t, TGM_GETROWHDRWIDTH, 0, 0), KtbCharSize(t), FALSE));
  NumShift10(width, v, -3);
  LONG f = 0;
  // Bit 2 is not among those reported; KorTblDefineRowHeader derives it from the column, which is
  // returned by its own argument.
  for (WORD bit : {4, 16, 8, 1})
    if (KtbMsg(t, TGM_GETROWHDRFLAGS, bit, 0)) f |= bit;
  KorNumberResult(flags, f);
  WORD id = (WORD)KtbMsg(t, TGM_GETROWHDRCOLUMN, 0, 0);
  SetWord(column, 0, id == 0xFFFF ? 0 : (WORD)KtbColumnWindow(t, id));
  return TRUE;
}
WORD KorTblSetView(HWND t, const BYTE* view) {
  if (!KtbIsKind(t)) return FALSE;
  LONG v = KtbLong(view);
  // Views run from 1 to 3, and view 3 is refused for a window of type RUN_OBJ_TABLE.
  if (v < 1 || v > 3 || (v == 3 && RunObjType(t) == RUN_OBJ_TABLE)) return FALSE;
  BOOL ok = KtbMsg(t, TGM_SETVIEW, (WPARAM)v, 0) != 0;
  // Redraws the whole window whether or not the view was accepted; the answer still reports the
  // message's result.
  InvalidateRect(t, nullptr, TRUE);
  return ok;
}
BYTE* KorTblQueryView(HWND t, BYTE* r) {
  if (!KtbIsKind(t)) return KorNumberResult(r, -1);
  return KorNumberResult(r, (LONG)KtbMsg(t, TGM_GETVIEW, 0, 0));
}

// ---- cells of the context row ---------------------------------------------------------------------

WORD KorTblGetColumnText(HWND t, const BYTE* id, HSTRING* out) {
  if (!KtbIsKind(t)) return FALSE;
  LONG index = KtbLong(id) - 1;
  // Checked against the live column count, so an identifier of 0 or one past the last column
  // answers FALSE and leaves the program's string alone.
  if (index < 0 || index >= KtbColumnCount(t)) return FALSE;
  return KorStoreString(out, KtbCellText(t, (int)index));
}
WORD KorTblSetColumnText(HWND t, const BYTE* id, HSTRING text) {
  std::string s = KorTakeText(text);
  if (!KtbRunningKind(t)) return FALSE;
  return KtbSetCell(t, (int)(KtbLong(id) - 1), s);
}

// ---- row loops -------------------------------------------------------------------------------------

WORD KorTblAnyRows(HWND t, const BYTE* on, const BYTE* off) {
  if (!KtbIsKind(t)) return FALSE;
  // Starting from the lowest row code lets the search reach rows with negative numbers too.
  LONG row = KOR_TBL_MINROW;
  return KtbFindNext(t, &row, (WORD)KtbLong(on), (WORD)KtbLong(off), TRUE);
}
WORD KorTblSetFlagsAnyRows(HWND t, const BYTE* flags, BOOL set, const BYTE* on, const BYTE* off) {
  return KtbSetFlagsAnyRows(t, (WORD)KtbLong(flags), set, (WORD)KtbLong(on), (WORD)KtbLong(off));
}

// The rows the table numbers from the last row down, found before the writers change them.
BOOL RowHas(HWND t, LONG row, WORD flags) { return KtbMsg(t, TGM_ROWHASFLAGS, flags, (WORD)row) != 0; }

WORD KorTblDoDeletes(HWND t, WORD hSql, const BYTE* on) {
  if (!KtbIsKind(t)) return FALSE;
  WORD flags = (WORD)KtbLong(on);
  LONG row = KOR_TBL_MINROW;
  // Deletions keep the numbers of the rows that follow: the search goes on after the row.
  while (KtbFindNext(t, &row, flags, 0, TRUE)) {
    // The row is fetched so that its cells are the current ones when the statement runs. A row
    // that can no longer be fetched ends the whole run.
    if (KtbFetch(t, row) == KOR_TBL_NOMOREROWS) return FALSE;
    // A row still marked new is removed from the table without running the statement. An early
    // FALSE leaves the rows handled so far deleted; nothing is undone here.
    if (!RowHas(t, row, ROWF_NEW) && !SqlExecuteCursor((SHORT)hSql, FALSE)) return FALSE;
    if (!DeleteRow(t, row, 1)) return FALSE;
  }
  return TRUE;
}
WORD KorTblDeleteSelected(HWND t, WORD hSql) {
  BYTE on[NUM_SIZE];
  NumFromLong(on, ROWF_SELECTED);
  return KorTblDoDeletes(t, hSql, on);
}
WORD KorTblDoInserts(HWND t, WORD hSql, BOOL clear) {
  if (!KtbIsKind(t)) return FALSE;
  LONG row = KOR_TBL_MINROW;
  while (KtbFindNext(t, &row, ROWF_NEW, 0, TRUE)) {
    // New rows are made the context rather than fetched, unlike in the delete and update loops.
    if (!KtbSetContext(t, row)) return FALSE;
    if (!SqlExecuteCursor((SHORT)hSql, FALSE)) return FALSE;
    // Clearing both marks keeps an inserted row from being inserted again, or picked up by the
    // update loop, on the next call. With clear FALSE the marks stay and the same rows match
    // again.
    if (clear && !SetRowFlags(t, row, ROWF_NEW | ROWF_EDITED, FALSE)) return FALSE;
  }
  return TRUE;
}
WORD KorTblDoUpdates(HWND t, WORD hSql, BOOL clear) {
  if (!KtbIsKind(t)) return FALSE;
  LONG row = KOR_TBL_MINROW;
  // Rows that are edited and also new are left out: they belong to KorTblDoInserts. With no
  // matching row the loop does not run and the answer is TRUE.
  while (KtbFindNext(t, &row, ROWF_EDITED, ROWF_NEW, TRUE)) {
    if (KtbFetch(t, row) == KOR_TBL_NOMOREROWS) return FALSE;
    if (!SqlExecuteCursor((SHORT)hSql, FALSE)) return FALSE;
    if (clear && !SetRowFlags(t, row, ROWF_EDITED, FALSE)) return FALSE;
  }
  return TRUE;
}

// ---- create, destroy, reset ------------------------------------------------------------------------

BYTE* KorTblCreateColumnBuiltin(HWND t, const BYTE* position, const BYTE* inches, const BYTE* chars, HSTRING title, BYTE* r) {
  std::string text = KorTakeText(title);
  return KorNumberResult(r, KtbCreateColumn(t, KtbLong(position), KtbInchesToPixels(t, inches), (int)KtbLong(chars), text));
}
WORD KorTblDestroyColumnsBuiltin(HWND t) { return KtbDestroyColumns(t); }
WORD KorTblResetBuiltin(HWND t) { return KtbReset(t); }

// ---- sums, averages ----------------------------------------------------------------------------------

// A cell's text as a Number: a column made at run time reads it as a number text, any other by
// its format.
void CellNumber(HWND column, const std::string& text, BYTE* value) {
  // Set first, so that the cell counts as 0 when no string can be made of its text.
  NumSetZero(value);
  if (KtbMsg(column, TGM_COLUMNHASFLAGS, 0, COLF_RUNTIME) || !RunIsWindow(column)) {
    HSTRING h = KorNewString(text);
    if (h) KorStrToNumber(h, value);
    return;
  }
  if (!FmtParseNumberForField(column, value, text.c_str(), 0)) NumSetZero(value);
  // A null Number becomes 0 as well, so that an empty value does not spread into the sum.
  NumNullToZero(value);
}

BOOL ColumnAggregate(HWND t, LONG id, WORD on, WORD off, BYTE* sum, LONG* count) {
  NumSetZero(sum);
  *count = 0;
  int index = (int)id - 1;
  HWND column = KtbColumnWindow(t, index);
  if (!column) return FALSE;
  // The loop below moves the context from row to row, so the program's own context row is
  // remembered here and put back after the loop.
  LONG context = KtbContextRow(t);
  // The search goes on after the given row, so -1 starts at row 0 and leaves out negative row
  // numbers, unlike the loops that start at KOR_TBL_MINROW.
  LONG row = -1;
  while (KtbFindNext(t, &row, on, off, TRUE)) {
    // Rows that do not arrive are neither added nor counted. A cell whose text cannot be read is
    // counted as 0 and so still lowers the average.
    if (KtbFetch(t, row) != KOR_TBL_ROWFETCHED) continue;
    BYTE v[NUM_SIZE], s[NUM_SIZE];
    CellNumber(column, KtbCellText(t, index), v);
    NumAdd(s, sum, v);
    NumCopy(sum, s);
    (*count)++;
  }
  KtbSetContext(t, context);
  return TRUE;
}
BYTE* KorTblColumnSum(HWND t, const BYTE* id, const BYTE* on, const BYTE* off, BYTE* r) {
  NumSetZero(r);
  LONG count = 0;
  // The result was set to 0 above, which is also the answer for a window that is no table or a
  // column that does not exist.
  if (KtbIsKind(t)) ColumnAggregate(t, KtbLong(id), (WORD)KtbLong(on), (WORD)KtbLong(off), r, &count);
  return r;
}
BYTE* KorTblColumnAverage(HWND t, const BYTE* id, const BYTE* on, const BYTE* off, BYTE* r) {
  NumSetZero(r);
  BYTE sum[NUM_SIZE], n[NUM_SIZE];
  LONG count = 0;
  if (!KtbIsKind(t) || !ColumnAggregate(t, KtbLong(id), (WORD)KtbLong(on), (WORD)KtbLong(off), sum, &count)) return r;
  // Avoids a division by 0 when no row matched. Otherwise cells of 10, 20 and 60 give a sum of 90,
  // a count of 3 and an average of 30.
  if (count == 0 || NumIsZero(sum)) return r;
  NumFromLong(n, count);
  if (!NumDiv(r, sum, n)) NumSetZero(r);
  return r;
}

// ---- moving the focus row ----------------------------------------------------------------------------

BYTE* KorTblSetRow(HWND t, const BYTE* which, BYTE* r) {
  if (!KtbIsKind(t)) return KorNumberResult(r, KOR_TBL_ERROR);
  const WORD skip = ROWF_HIDDEN | ROWF_LUMORADELETED;
  LONG focus = 0;
  HWND column = 0;
  // Without a focus row the search starts from the lowest row code, so a step forward finds the
  // first row that is not skipped.
  if (!KtbQueryFocus(t, &focus, &column)) focus = KOR_TBL_MINROW;
  LONG row = focus;
  BOOL found = FALSE;
  switch (KtbLong(which)) {
    // 0 steps forward and 1 steps back from the focus row, passing over rows that carry either
    // skip flag. A number without a case leaves found FALSE and answers KOR_TBL_ERROR.
    case 0: found = KtbFindNext(t, &row, 0, skip, TRUE); break;
    case 1: found = KtbFindNext(t, &row, 0, skip, FALSE); break;
    case 2: case 3:
      row = KtbLong(which) == 2 ? (LONG)KtbMsg(t, TGM_GETLASTROW, 0, 0) : 0;
      found = row >= 0;
      if (found && RowHas(t, row, skip)) found = KtbFindNext(t, &row, 0, skip, FALSE);
      break;
    default: break;
  }
  if (!found) return KorNumberResult(r, KOR_TBL_ERROR);
  if (!KtbMsg(t, TGM_SETFOCUSROW, 0, RunTblRowTo16(row))) return KorNumberResult(r, KOR_TBL_ERROR);
  // The number is returned only after the table has accepted the new focus row; a refusal gives
  // KOR_TBL_ERROR above.
  return KorNumberResult(r, row);
}

}  // namespace

BOOL KtbSetFlagsAnyRows(HWND t, WORD flags, BOOL set, WORD on, WORD off) {
  if (!KtbIsKind(t)) return FALSE;
  LONG row = KOR_TBL_MINROW;
  BOOL any = FALSE;
  while (KtbFindNext(t, &row, on, off, TRUE)) {
    SetRowFlags(t, row, flags, set);
    // Tells that a row matched, not that its flags were changed: the result of SetRowFlags is not
    // looked at.
    any = TRUE;
  }
  return any;
}

WORD KtbDoDeletes(HWND t, WORD hSql, WORD flags) {
  BYTE on[NUM_SIZE];
  // The built-in takes its flags as a Number, so the word is wrapped to share the same loop with
  // callers inside the engine.
  NumFromLong(on, flags);
  return KorTblDoDeletes(t, hSql, on);
}
// These two calls always clear the marks, so rows written successfully do not match again.
WORD KtbDoInserts(HWND t, WORD hSql) { return KorTblDoInserts(t, hSql, TRUE); }
WORD KtbDoUpdates(HWND t, WORD hSql) { return KorTblDoUpdates(t, hSql, TRUE); }
LONG KtbSetRow(HWND t, LONG which) {
  BYTE w[NUM_SIZE], r[NUM_SIZE];
  NumFromLong(w, which);
  return KtbLong(KorTblSetRow(t, w, r));
}

void KorFillTableBuiltins(FARPROC* t) {
  // A FARPROC carries no parameter list, so the compiler does not notice here when a function's
  // arguments change; they must keep to what the caller of that number passes. Expects room for
  // every slot up to number 577.
  t[36 - 1] = KrnProc(&KorTblResetBuiltin);
  t[71 - 1] = KrnProc(&KorTblClearSelection);
  t[72 - 1] = KrnProc(&KorTblQueryFocus);
  t[73 - 1] = KrnProc(&KorTblKillFocus);
  t[74 - 1] = KrnProc(&KorTblQueryContext);
  t[75 - 1] = KrnProc(&KorTblQueryScroll);
  t[76 - 1] = KrnProc(&KorTblQueryVisibleRange);
  t[77 - 1] = KrnProc(&KorTblScroll);
  t[78 - 1] = KrnProc(&KorTblSetContext);
  t[79 - 1] = KrnProc(&KorTblSetFocusRow);
  t[80 - 1] = KrnProc(&KorTblSetRange);
  t[81 - 1] = KrnProc(&KorTblDebugDump);
  t[82 - 1] = KrnProc(&KorTblQueryRowFlags);
  t[83 - 1] = KrnProc(&KorTblSetRowFlags);
  t[84 - 1] = KrnProc(&KorTblInsertRow);
  t[85 - 1] = KrnProc(&KorTblKillEdit);
  t[86 - 1] = KrnProc(&KorTblSetFocusCell);
  t[87 - 1] = KrnProc(&KorTblFindNextRow);
  t[88 - 1] = KrnProc(&KorTblFindPrevRow);
  t[89 - 1] = KrnProc(&KorTblFetchRow);
  t[90 - 1] = KrnProc(&KorTblDeleteRow);
  t[91 - 1] = KrnProc(&KorTblPaintRows);
  t[208 - 1] = KrnProc(&KorTblGetColumnTitle);
  t[209 - 1] = KrnProc(&KorTblSetColumnTitle);
  t[220 - 1] = KrnProc(&KorTblSetColumnWidth);
  t[221 - 1] = KrnProc(&KorTblQueryColumnWidth);
  t[304 - 1] = KrnProc(&KorTblDeleteSelected);
  t[305 - 1] = KrnProc(&KorTblDoInserts);
  t[306 - 1] = KrnProc(&KorTblDoUpdates);
  t[316 - 1] = KrnProc(&KorTblAnyRows);
  t[406 - 1] = KrnProc(&KorTblGetColumnWindow);
  t[407 - 1] = KrnProc(&KorTblQueryColumnPos);
  t[408 - 1] = KrnProc(&KorTblSetColumnPos);
  t[409 - 1] = KrnProc(&KorTblSetTableFlags);
  t[410 - 1] = KrnProc(&KorTblQueryTableFlags);
  t[411 - 1] = KrnProc(&KorTblQueryColumnFlags);
  t[412 - 1] = KrnProc(&KorTblDefineRowHeader);
  t[413 - 1] = KrnProc(&KorTblQueryRowHeader);
  t[414 - 1] = KrnProc(&KorTblDefineSplitWindow);
  t[415 - 1] = KrnProc(&KorTblQuerySplitWindow);
  t[416 - 1] = KrnProc(&KorTblSetLockedColumns);
  t[417 - 1] = KrnProc(&KorTblQueryLockedColumns);
  t[418 - 1] = KrnProc(&KorTblQueryColumnID);
  t[419 - 1] = KrnProc(&KorTblSetCellTextColor);
  t[420 - 1] = KrnProc(&KorTblSetColumnFlags);
  t[430 - 1] = KrnProc(&KorTblSetFlagsAnyRows);
  t[431 - 1] = KrnProc(&KorTblDoDeletes);
  t[518 - 1] = KrnProc(&KorTblCreateColumnBuiltin);
  t[519 - 1] = KrnProc(&KorTblGetColumnText);
  t[520 - 1] = KrnProc(&KorTblSetColumnText);
  t[538 - 1] = KrnProc(&KorTblColumnAverage);
  t[539 - 1] = KrnProc(&KorTblColumnSum);
  t[545 - 1] = KrnProc(&KorTblDestroyColumnsBuiltin);
  t[575 - 1] = KrnProc(&KorTblSetRow);
  t[576 - 1] = KrnProc(&KorTblSetView);
  t[577 - 1] = KrnProc(&KorTblQueryView);
  // These fillers write to the same table afterwards, so an entry of theirs replaces one set above
  // under the same number.
  KorFillPopulationBuiltins(t);
  KorFillTableEditBuiltins(t);
  KorFillLumoraBuiltins(t);
}
