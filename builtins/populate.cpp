// Tables and lists filled from a SELECT (see tables.h): the automatic INTO list built from the
// select list, the three fill methods, the row fetch the engine's hook calls, the background
// fill's 16 slots and its 250 ms timer, and the list fill.
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "builtins/args.h"
#include "builtins/lists.h"
#include "builtins/tblint.h"
#include "builtins/window.h"
#include "platform/vantor/number.h"
#include "platform/win/controls/controls.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/user/user.h"
#include "runtime/eval.h"
#include "runtime/exec.h"
#include "runtime/usermode.h"
#include "runtime/winctl.h"
#include "sql/dbc.h"
#include "sql/sqlrt.h"

namespace {

// A cursor slot with this brand is executed before its select list is described; with other brands
// the columns are described and the buffers bound first, and execution comes last.
enum : DWORD { kBrandExecuteFirst = 8 };
enum : UINT { kTimerMs = 250 };
// kSelectMax caps the bytes handed to the client for a column. EntryText applies the same cap, so
// both must change together.
enum : int { kTimerSlots = 16, kSelectMax = 255 };

// The display width of a column by its describe type; -1 for a type outside 1-10.
int DisplayWidth(BYTE type, BYTE length, BYTE precision) {
  // Widths are in characters. Types 4 and 5 use their declared length, and type 7 its precision
  // plus one: a precision of 15 gives 16.
  switch (type) {
    case 1: return 11;
    case 2: return 6;
    case 3: return 27;
    case 4: case 5: return length;
    case 6: return 11;
    case 7: return precision + 1;
    case 8: return 10;
    case 9: return 15;
    case 10: return 26;
    default: return -1;
  }
}

// Builds the automatic INTO list of a statement from its select list: for a table its columns
// (new ones titled with the select names, or the designer's when their count matches), for a
// list the tab stops and the horizontal extent. *charWidth is the list's character width when
// it has one column, else 0.
BOOL SqlBuildAutoColumns(int hSql, HWND window, int* charWidth, BOOL forList) {
  SqlCursorSlot* s = SqlSlot(hSql);
  if (!s) return FALSE;
  BYTE count = 0;
  DbcColumnCount(s->cursor, &count);
  if (count == 0) return FALSE;
  BOOL newColumns = TRUE;
  std::vector<int> tabStops;
  if (forList) {
    *charWidth = 0;
  } else if (KtbColumnCount(window) > 0) {
    // Columns that cannot be destroyed are kept, but only if their number equals the select
    // list's. The loop below then adds none and builds just the INTO entries.
    if (!KtbDestroyColumns(window)) {
      if (KtbColumnCount(window) != count) return FALSE;
      newColumns = FALSE;
    }
  }
  s->into.clear();
  s->intoBuffer.clear();
  SIZE cs = KtbCharSize(window);
  // Never below 1, because the tab stop calculation divides by it.
  int cw = std::max<int>(cs.cx, 1);
  int totalPixels = 0, stop = 0;
  BYTE two[NUM_SIZE];
  NumFromLong(two, 2);
  for (WORD i = 1; i <= count; i++) {
    BYTE type = 0, length = 0, nameLength = 0, precision = 0, scale = 0;
    char name[64] = "";
    if (!DbcDescribe(s->cursor, i, &type, &length, name, &nameLength, &precision, &scale)) return FALSE;
    int width = DisplayWidth(type, length, precision);
    if (width < 0) {
      s->into.clear();
      return FALSE;
    }
    if (forList) {
      totalPixels += (width + 4) * cw;
      // List box tab stops count in quarters of the average character width, so the pixel width is
      // converted. With width 11 and cw 8 the column takes 15 * 8 = 120 pixels, and the stop moves
      // on by 120 * 4 / 8 = 60.
      stop += ((width + 4) * cw * 4) / cw;
      tabStops.push_back(stop);
    } else if (newColumns) {
      std::string title(name, std::min<size_t>(nameLength, strnlen(name, sizeof name)));
      if (KtbAddColumn(window, i, KtbInchesToPixels(window, two), width + 1, title) < 0) {
        s->into.clear();
        return FALSE;
      }
    }
    SqlVarEntry e;
    // An offset is stored, not a pointer, because the resize below may move the buffer. Widths 11
    // and 6 give areas at 0 (12 bytes) and 12 (7 bytes), 19 bytes in all; the extra byte of each
    // area holds the ending zero.
    e.offset = (WORD)s->intoBuffer.size();
    e.size = (WORD)(width + 1);
    e.clientType = dorTypeText;
    e.longString = type == dorColLong;
    s->intoBuffer.resize(s->intoBuffer.size() + e.size, 0);
    s->into.push_back(std::move(e));
  }
  if (forList && RunObjType(window) == RUN_OBJ_LISTBOX) {
    // A count of 0 puts the list box back to its default stops, so none remain from an earlier
    // fill.
    SendMessage(window, LB_SETTABSTOPS, 0, 0);
    // A stop after each column but the last: n columns are n - 1 tab-separated fields apart.
    if (count > 1) SendMessage(window, LB_SETTABSTOPS, (WPARAM)(count - 1), (LPARAM)tabStops.data());
    // A single column has no tabs, and its extent depends on the longest line. The character width
    // goes back to KorListPopulate, which sets the extent after the last row.
    if (count == 1)
      *charWidth = cw;
    else
      SendMessage(window, LB_SETHORIZONTALEXTENT, (WPARAM)totalPixels, 0);
  } else if (forList && count == 1) {
    *charWidth = cw;
  }
  // Marks the list as built here rather than written in the statement: SqlPopulateTable then binds
  // its buffers, and KorListPopulate accepts it again when called without a statement.
  s->flags |= SQLF_AUTO_INTO;
  return TRUE;
}

// Tells the client where each column of the automatic INTO list goes.
BOOL SqlDefineAutoBuffers(SqlCursorSlot* s) {
  // Raw pointers into intoBuffer go to the client, so this must run after the buffer has reached
  // its final size, and the buffer must not be resized while rows are fetched. Long columns get no
  // pointer; a list holding only those still answers TRUE.
  BOOL any = FALSE;
  for (size_t i = 0; i < s->into.size(); i++) {
    SqlVarEntry& e = s->into[i];
    if (e.longString) continue;
    DbcSetSelectBuffer(s->cursor, (WORD)(i + 1), e.clientType, s->intoBuffer.data() + e.offset,
                       std::min<WORD>(e.size, kSelectMax));
    any = TRUE;
  }
  return any || !s->into.empty();
}

// The text of entry i of the automatic INTO list in the row just fetched, cut at the last byte
// of its area; a long column has no area and is read whole.
std::string EntryText(const SqlCursorSlot* s, size_t i) {
  const SqlVarEntry& e = s->into[i];
  if (e.longString) {
    std::string text;
    if (!SqlReadLongColumn(s->cursor, (WORD)(i + 1), &text)) text.clear();
    return text;
  }
  const char* p = (const char*)s->intoBuffer.data() + e.offset;
  // A column of length 255 has an area of 256 bytes, is capped at 255 and so yields at most 254
  // characters.
  size_t area = std::min<size_t>(e.size, kSelectMax);
  return std::string(p, strnlen(p, area ? area - 1 : 0));
}

// One row in result-set mode at its number, else the next one.
BOOL FetchSlotRow(int hSql, SqlCursorSlot* s, LONG row, int* code) {
  // Cleared before each fetch so that a shorter value cannot show the tail of the previous row's
  // text.
  std::fill(s->intoBuffer.begin(), s->intoBuffer.end(), 0);
  // A negative row means the cursor is not in result-set mode; the row number asked for is then
  // ignored and rows come strictly in sequence.
  if (s->row >= 0) {
    s->row = row;
    BOOL ok = SqlFetchIntoVars(hSql, code, FALSE);
    s->row++;
    return ok;
  }
  return SqlFetchIntoVars(hSql, code, TRUE);
}

// ---- the background fill ----------------------------------------------------------------------------

struct TimerSlot {
  // 0 marks a free slot.
  HWND table = 0;
  // The row the next tick fetches for this table.
  LONG next = 0;
};
std::unique_ptr<std::array<TimerSlot, kTimerSlots>> g_timerSlots;
// 0 while no timer runs. StartTimer overwrites it, so callers test it first; otherwise the id of a
// running timer would be lost and could not be killed.
UINT g_timer = 0;

void StopTimer() {
  if (g_timer) KillTimer(0, g_timer);
  g_timer = 0;
}
BOOL StartTimer() {
  g_timer = SetTimer(0, 0, kTimerMs, KORTBLTIMERPROC);
  return g_timer != 0;
}

BOOL SqlTimerAddTable(HWND table, LONG next) {
  // The slots are created with the first background fill and dropped again when the tick finds no
  // work. With all 16 taken the answer is FALSE.
  if (!g_timerSlots) g_timerSlots = std::make_unique<std::array<TimerSlot, kTimerSlots>>();
  for (TimerSlot& slot : *g_timerSlots)
    if (!slot.table) {
      slot = {table, next};
      return TRUE;
    }
  return FALSE;
}

bool AnySlotBusy() {
  if (!g_timerSlots) return false;
  for (const TimerSlot& slot : *g_timerSlots)
    if (slot.table) return true;
  return false;
}

// ---- the built-ins ------------------------------------------------------------------------------------

// Prepares a given statement: it must be a SELECT or CATALOG.
BOOL PrepareSelect(WORD hSql, SqlCursorSlot* s, const std::string& text) {
  // No text means the statement already prepared on the handle is used as it is.
  if (text.empty()) return TRUE;
  if (!SqlIsSelectOrCatalog(text.c_str())) return FALSE;
  SqlNoteStatement(text);
  if (s->row >= 0) s->row = 0;
  // The mark described the previous statement's INTO list; SqlBuildAutoColumns sets it again if
  // this statement gets an automatic one.
  s->flags &= (BYTE)~SQLF_AUTO_INTO;
  return SqlCompileStatement((SHORT)hSql, text.c_str(), FALSE, FALSE);
}

WORD KorTblPopulate(HWND table, WORD hSql, HSTRING statement, const BYTE* methodValue) {
  std::string text = KorTakeText(statement);
  LONG method = KtbLong(methodValue);
  if (RunIsUserMode() && !KtbIsKind(table)) return FALSE;
  return SqlPopulateTable(table, hSql, text, method);
}

WORD KorListPopulate(HWND list, WORD hSql, HSTRING statement) {
  std::string text = KorTakeText(statement);
  SqlCursorSlot* s = SqlValidateHandle((SHORT)hSql);
  if (!s) return FALSE;
  WORD type = RunObjType(list);
  if (type != RUN_OBJ_LISTBOX && type != RUN_OBJ_COMBOBOX) return FALSE;
  if (!text.empty()) {
    if (!PrepareSelect(hSql, s, text)) return FALSE;
    // A list takes its rows as lines of text, so a statement that brings its own INTO variables is
    // refused.
    if (!s->into.empty()) {
      SqlResetStatement(s);
      return FALSE;
    }
  } else if (!s->into.empty() && !(s->flags & SQLF_AUTO_INTO)) {
    return FALSE;
  }
  bool executeFirst = s->brand == kBrandExecuteFirst;
  if (executeFirst && !SqlExecuteCursor((SHORT)hSql, FALSE)) return FALSE;
  int charWidth = 0;
  if (s->into.empty() && !SqlBuildAutoColumns(hSql, list, &charWidth, TRUE)) {
    SqlResetStatement(s);
    return FALSE;
  }
  if (!executeFirst && !SqlExecuteCursor((SHORT)hSql, FALSE)) return FALSE;
  // Redrawing is off while lines are added, and every path from here on must reach the line that
  // turns it on again.
  SendMessage(list, WM_SETREDRAW, FALSE, 0);
  SqlDefineAutoBuffers(s);
  size_t longest = 0;
  for (;;) {
    std::fill(s->intoBuffer.begin(), s->intoBuffer.end(), 0);
    int code = DbcFetch(s->cursor);
    // Code 1 ends the rows, while 0, 2 and 3 each give a line. Another code is reported and ends
    // the loop, but the lines already added stay and the result is still TRUE.
    if (code == 1) break;
    if (code != 0 && code != 2 && code != 3) {
      SqlReportError((SHORT)hSql);
      break;
    }
    std::string line;
    for (size_t i = 0; i < s->into.size(); i++) line += (i ? "\t" : "") + EntryText(s, i);
    longest = std::max(longest, line.size());
    KorListAdd(list, line.c_str());
  }
  // Measured in bytes of the longest line: 20 bytes at 8 pixels give an extent of 160.
  if (s->into.size() == 1 && charWidth && type == RUN_OBJ_LISTBOX)
    SendMessage(list, LB_SETHORIZONTALEXTENT, (WPARAM)(longest * (size_t)charWidth), 0);
  SendMessage(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
  UpdateWindow(list);
  return TRUE;
}

}  // namespace

BOOL SqlFetchTableRow(HWND table, int hSql, LONG row, int* code) {
  SqlCursorSlot* s = SqlSlot(hSql);
  if (!s) return FALSE;
  BOOL ok = FetchSlotRow(hSql, s, row, code);
  if (!ok) return FALSE;
  for (size_t i = 0; i < s->into.size(); i++) KtbSetCell(table, (int)i, EntryText(s, i));
  return ok;
}

BOOL SqlPopulateTable(HWND table, WORD hSql, const std::string& text, LONG method) {
  if (!RunIsWindow(table)) return FALSE;
  SqlCursorSlot* s = SqlValidateHandle((SHORT)hSql);
  if (!s) return FALSE;
  if (!PrepareSelect(hSql, s, text)) return FALSE;
  if (!KtbReset(table)) return FALSE;
  // SqlTableFetchRow finds the cursor through this handle when the table asks for a row.
  if (RunIsUserMode()) KtbSetSqlHandle(table, hSql);
  // Looked up afresh after the reset instead of relying on the earlier pointer.
  s = SqlSlot((SHORT)hSql);
  if (!s) return FALSE;
  bool executeFirst = s->brand == kBrandExecuteFirst;
  if (executeFirst && !SqlExecuteCursor((SHORT)hSql, FALSE)) return FALSE;
  if (s->into.empty()) {
    int unused = 0;
    // With neither a statement nor an INTO list there is nothing to build columns for.
    if (text.empty()) return FALSE;
    if (!SqlBuildAutoColumns(hSql, table, &unused, FALSE)) {
      SqlResetStatement(s);
      return FALSE;
    }
  }
  if ((s->flags & SQLF_AUTO_INTO) && !SqlDefineAutoBuffers(s)) return FALSE;
  if (!executeFirst && !SqlExecuteCursor((SHORT)hSql, FALSE)) return FALSE;

  if (method == KOR_TBL_FILLALL) {
    // The row count is unknown until fetching stops, so the range starts fully open and is
    // narrowed afterwards. If rows 0 to 2 arrive and row 3 does not, count is 3 and the range
    // becomes 0 to 2.
    if (!KtbSetRange(table, 0, KOR_TBL_MAXROW)) return FALSE;
    LONG count = 0;
    while (KtbFetch(table, count) == KOR_TBL_ROWFETCHED) count++;
    KtbMsg(table, TGM_SETROWRANGE, 0, MAKELONG(0, RunTblRowTo16(count - 1)));
    KtbMsg(table, TGM_PAINTROWS, 0, MAKELONG(RunTblRowTo16(KOR_TBL_MINROW), RunTblRowTo16(KOR_TBL_MAXROW)));
    return KtbFetch(table, 0) != 0 || count == 0;
  }
  if (method == KOR_TBL_FILLBACKGROUND) {
    if (!KtbSetRange(table, 0, KOR_TBL_MAXROW)) return FALSE;
    if (!g_timer && !StartTimer()) return FALSE;
    WORD record[4] = {0, 0, 0, 0};
    if (!KtbMsg(table, TGM_GETVISIBLERANGE, 0, (LPARAM)record)) return FALSE;
    // The fill starts after the row in the third word, read as signed: 9 starts it at row 10, and
    // 0xFFFF is -1 and starts it at row 0.
    return SqlTimerAddTable(table, (SHORT)record[2] + 1);
  }
  // Any other method only opens the range; rows are then read as the table asks for them.
  return KtbSetRange(table, 0, KOR_TBL_MAXROW);
}

int SqlTableFetchRow(HWND table, LONG row, BOOL* handled) {
  *handled = FALSE;
  // Without a cursor behind the table, handled stays FALSE and the caller knows that no fetch was
  // tried.
  WORD hSql = KtbSqlHandle(table);
  SqlCursorSlot* s = SqlSlot(hSql);
  if (!s) return 0;
  *handled = TRUE;
  // The earlier setting is kept and put back, not simply switched on, so a caller that had
  // yielding off still has it off.
  BOOL yield = RunYieldEnabled();
  KorYieldEnable(FALSE);
  RunPushContext();
  int code = 1;
  BOOL ok = FALSE;
  if (s->flags & SQLF_AUTO_INTO) {
    ok = SqlFetchTableRow(table, hSql, row, &code);
  } else {
    // The INTO list names the table's columns and variables: the code runs as the table's own.
    const KorWindowHooks* hooks = KorGetWindowHooks();
    RunRegisters& r = RunRegs();
    r.hWndForm = table;
    if (hooks && hooks->windowItem) r.sqlContext = hooks->windowItem(table);
    if (hooks && hooks->windowVariables) r.form = hooks->windowVariables(table);
    // If the fetch is broken off inside RunCatch, ok stays FALSE, the context is still popped and
    // the answer is KOR_TBL_NOMOREROWS.
    RunCatch([&] { ok = FetchSlotRow(hSql, s, row, &code); });
  }
  RunPopContext();
  KorYieldEnable(yield);
  if (!ok) return KOR_TBL_NOMOREROWS;
  if (code == 0 || code == 2) return KOR_TBL_ROWFETCHED;
  if (code == 3) return KOR_TBL_ROWDELETED;
  return KOR_TBL_NOMOREROWS;
}

BOOL SqlTableResultSetCount(HWND table, LONG* count) {
  SqlCursorSlot* s = SqlSlot(KtbSqlHandle(table));
  // The count is available only in result-set mode.
  if (!s || s->row < 0) return FALSE;
  return DbcResultSetCount(s->cursor, count) == 0;
}

void SqlTimerFreeTable(HWND table) {
  // Only the slot is cleared; a running timer is left to the next tick, which stops it and finds
  // whether work remains.
  if (!g_timerSlots) return;
  for (TimerSlot& slot : *g_timerSlots)
    if (slot.table == table) slot = {};
}

void SqlTimerReset() {
  StopTimer();
  g_timerSlots.reset();
}

void KORTBLTIMERPROC(HWND, UINT, UINT, DWORD) {
  // Stopped first, so that no second tick can start while this one fetches; it is set again at the
  // end if work remains.
  StopTimer();
  if (!RunIsUserMode() || !g_timerSlots) {
    SqlTimerReset();
    return;
  }
  bool work = false;
  for (int i = 0; i < kTimerSlots && g_timerSlots; i++) {
    // A copy, because the fetch and the message below can run application code that frees or
    // resets the slots. That is why g_timerSlots is tested again after each of them.
    TimerSlot slot = (*g_timerSlots)[i];
    if (!slot.table) continue;
    if (!RunIsWindow(slot.table)) {
      (*g_timerSlots)[i] = {};
      continue;
    }
    LONG focusRow = 0;
    HWND focusColumn = 0;
    // A table with the focus in a cell is passed over for this tick but keeps its slot, so the
    // fill goes on once the focus has left.
    if (KtbQueryFocus(slot.table, &focusRow, &focusColumn) && focusColumn) {
      work = true;
      continue;
    }
    LONG context = KtbContextRow(slot.table);
    // One row per table and tick, so at 250 ms a table gains at most about four rows a second.
    if (KtbFetch(slot.table, slot.next) == KOR_TBL_ROWFETCHED) {
      if (g_timerSlots && (*g_timerSlots)[i].table == slot.table) (*g_timerSlots)[i].next = slot.next + 1;
      work = true;
    } else {
      // The slot is freed before KOM_FetchDone is sent, so the application's handler can already
      // start another fill.
      if (g_timerSlots) (*g_timerSlots)[i] = {};
      RunAppMessageDispatcher(slot.table, KOM_FetchDone, 0, 0);
    }
    // The handler may have destroyed the table, hence the test before its context row is restored.
    if (RunIsWindow(slot.table)) KtbSetContext(slot.table, context);
  }
  if (work || AnySlotBusy()) {
    // A fill begun by the code this tick ran has set the timer already.
    if (!g_timer && !StartTimer()) SqlTimerReset();
  } else if (!g_timer) {
    g_timerSlots.reset();
  }
}

void KorFillPopulationBuiltins(FARPROC* t) {
  // Slots are counted from 0 and built-ins from 1, so number 303 goes into slot 302.
  t[303 - 1] = KrnProc(&KorTblPopulate);
  t[318 - 1] = KrnProc(&KorListPopulate);
}
