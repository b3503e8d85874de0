// The table built-ins that do work of their own (see tables.h): columns made and destroyed at
// run time, the reset, sorting by a column, and copying rows to the clipboard and pasting them
// back.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "builtins/args.h"
#include "builtins/edit.h"
#include "builtins/fieldtests.h"
#include "builtins/tblint.h"
#include "builtins/window.h"
#include "compiler/lexer.h"
#include "outline/attr.h"
#include "outline/itype.h"
#include "outline/tree.h"
#include "platform/vantor/number.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/user/user.h"
#include "runtime/format.h"
#include "runtime/usermode.h"
#include "runtime/winctl.h"
#include "sql/sqlrt.h"

// Works on tables through window messages and the shared Ktb helpers, with no table data kept
// between calls. Cell reads and writes go to the table's context row, so code here fetches or sets
// a row before it touches cells; sorting puts the former context row back, while pasting leaves
// the last inserted row as the context. Columns added at run time carry a flag that the destroy
// and sort code test later. Copying turns rows into tabbed lines and pasting splits such lines and
// feeds them into new rows.
void SqlTimerFreeTable(HWND table);

namespace {

// The two object types whose Sql Handle KtbReset disconnects. For the other table kinds it clears
// the stored handle and leaves the connection alone.
enum : WORD { kLumoraTable = 273, kLumoraChildTable = 274 };
enum : WORD { kDataDateTime = 1, kDataNumber = 2, kDataLongString = 6 };
// Limits in bytes, not characters: the whole copied text, one copied cell and one pasted cell.
enum : size_t { kCopyRoom = 65535, kCopyCell = 180, kPasteCell = 179 };
enum : WORD { kYes = 1 };

BOOL EveryColumnMadeAtRunTime(HWND table) {
  int n = KtbColumnCount(table);
  // Answers TRUE for a table without columns, as the loop then finds nothing to object to.
  for (int i = 0; i < n; i++)
    if (!KtbMsg(KtbColumnWindow(table, i), TGM_COLUMNHASFLAGS, 0, COLF_RUNTIME)) return FALSE;
  return TRUE;
}

}  // namespace

LONG KtbCreateColumn(HWND table, LONG position, int pixels, int maxChars, const std::string& title) {
  // The kind is tested here and not in KtbAddColumn, so a caller that goes there directly must
  // have tested it.
  return KtbRunningKind(table) ? KtbAddColumn(table, position, pixels, maxChars, title) : -1;
}

LONG KtbAddColumn(HWND table, LONG position, int pixels, int maxChars, const std::string& title) {
  // One byte more than the title: the buffer comes zero-filled, so the copy below needs no
  // terminator of its own.
  KtbFarBuffer text(title.size() + 1);
  if (!text.p) return -1;
  memcpy(text.p, title.data(), title.size());
  // The column definition is packed by byte offset: width at 0, character limit at 2, flags at 4,
  // a zero byte at 8 and the far pointer to the title at 9. What is not set stays zero.
  BYTE def[25] = {};
  // A negative width or limit becomes 0; cast straight to a WORD, -1 would read as 65535.
  SetWord(def, 0, (WORD)std::max(pixels, 0));
  SetWord(def, 2, (WORD)std::max(maxChars, 0));
  SetDword(def, 4, COLF_VISIBLE | COLF_EDITABLE);
  def[8] = 0;
  SetDword(def, 9, text.Far());
  // The count before the addition serves as the index of the new column, whatever display position
  // it gets. With three columns the new one has index 3 and the answer is 4.
  int index = KtbColumnCount(table);
  // Positions count from 1 in the caller and from 0 in the message, so position 1 is sent as 0.
  if (!KtbMsg(table, TGM_ADDCOLUMN, (WPARAM)(position - 1), (LPARAM)def)) return -1;
  HWND column = KtbColumnWindow(table, index);
  if (!column) return -1;
  // This mark is what lets KtbDestroyColumns remove the column during a run, and what makes
  // KorTblSortRows refuse it as a sort key.
  KtbMsg(column, TGM_SETCOLUMNFLAGS, 1, COLF_RUNTIME);
  return index + 1;
}

BOOL KtbDestroyColumns(HWND table) {
  // During a run one column without the run-time mark is enough to refuse, and nothing is
  // destroyed. Outside a run any live window gets the message.
  if (RunIsUserMode() && (!KtbIsKind(table) || !EveryColumnMadeAtRunTime(table))) return FALSE;
  if (!RunIsWindow(table)) return FALSE;
  BOOL ok = KtbMsg(table, TGM_DESTROYCOLUMNS, 0, 0) != 0;
  InvalidateRect(table, nullptr, TRUE);
  return ok;
}

BOOL KtbReset(HWND table) {
  if (!RunIsWindow(table)) return FALSE;
  if (RunIsUserMode()) {
    WORD type = RunObjType(table);
    WORD hSql = KtbSqlHandle(table);
    // A handle outside 1 to 99 is not disconnected, but the table's link to it is cleared below
    // all the same.
    if ((type == kLumoraTable || type == kLumoraChildTable) && hSql >= 1 && hSql <= 99) SqlDisconnectHandle(hSql);
    KtbSetSqlHandle(table, 0);
  }
  // One background fill per table: a table filled again gives up the fill it had.
  SqlTimerFreeTable(table);
  // The sideways offset is read before the scroll to the first column, which would change it. It
  // decides whether the table needs a full repaint.
  LRESULT sideways = KtbMsg(table, TGM_SCROLLOFFSET, 0, 0);
  KtbMsg(table, TGM_SCROLLINTOVIEW, 0, MAKELONG(0, (WORD)KtbColumnWindow(table, 0)));
  if (sideways) InvalidateRect(table, nullptr, TRUE);
  return KtbMsg(table, TGM_RESET, 0, 0) != 0;
}

namespace {

// ---- sorting -------------------------------------------------------------------------------------

struct SortColumn {
  HWND table, column;
  int index;
  WORD dataType;
};

// Negative, 0 or positive as a's cell is below, equal to or above b's.
int Compare(const SortColumn& c, const std::string& a, const std::string& b) {
  if (c.dataType == kDataNumber || c.dataType == kDataDateTime) {
    BYTE x[NUM_SIZE], y[NUM_SIZE];
    bool date = c.dataType == kDataDateTime;
    BOOL okA = date ? FmtParseDateForField(c.column, x, a.c_str(), 0) : FmtParseNumberForField(c.column, x, a.c_str(), 0);
    BOOL okB = date ? FmtParseDateForField(c.column, y, b.c_str(), 0) : FmtParseNumberForField(c.column, y, b.c_str(), 0);
    // A text that does not parse in the column's format counts as null, so sorting does not stop
    // at it.
    if (!okA) NumSetNull(x);
    if (!okB) NumSetNull(y);
    bool nullA = NumIsNull(x), nullB = NumIsNull(y);
    // Null sorts below any value and equals another null: an unreadable text against 5 gives -1.
    if (nullA || nullB) return nullA == nullB ? 0 : nullA ? -1 : 1;
    return NumCompare(x, y);
  }
  // Strings compare without regard to case, so "Apple" and "APPLE" tie and are not swapped.
  return strcasecmp(a.c_str(), b.c_str());
}

std::vector<std::string> RowTexts(HWND table, LONG row, int columns) {
  std::vector<std::string> texts;
  // The fetch also makes the row the context row, and SwapRows counts on that when it reads the
  // modified marks right after this call.
  KtbFetch(table, row);
  for (int i = 0; i < columns; i++) texts.push_back(KtbCellText(table, i));
  return texts;
}

// The rows' cells trade places, and with them the owner's row flags and each cell's modified
// mark: an edited or new record keeps its marks wherever it goes, so that the edit writers find
// it.
void SwapRows(HWND table, LONG a, LONG b, int columns) {
  std::vector<std::string> first = RowTexts(table, a, columns);
  std::vector<BOOL> firstMod(columns);
  for (int i = 0; i < columns; i++) firstMod[i] = KtbMsg(KtbColumnWindow(table, i), EM_GETMODIFY, 0, 0) != 0;
  WORD firstFlags = 0, secondFlags = 0;
  // Walks the bits from 0x2 to 0x2000 and asks for those in ROWF_OWNER; 0x1000 is not in that mask
  // and is passed over. One message per bit shows exactly which flags are set.
  for (WORD bit = 2; bit && bit <= ROWF_OWNER; bit = (WORD)(bit << 1))
    if (bit & ROWF_OWNER) {
      if (KtbMsg(table, TGM_ROWHASFLAGS, bit, (WORD)a)) firstFlags |= bit;
      if (KtbMsg(table, TGM_ROWHASFLAGS, bit, (WORD)b)) secondFlags |= bit;
    }
  std::vector<std::string> second = RowTexts(table, b, columns);
  std::vector<BOOL> secondMod(columns);
  for (int i = 0; i < columns; i++) secondMod[i] = KtbMsg(KtbColumnWindow(table, i), EM_GETMODIFY, 0, 0) != 0;
  auto store = [&](LONG row, const std::vector<std::string>& texts, const std::vector<BOOL>& mods, WORD flags) {
    KtbFetch(table, row);
    for (int i = 0; i < columns; i++) {
      KtbSetCell(table, i, texts[i]);
      // The mark is set after the text, so the saved value is the one that stays whatever storing
      // the text did to it.
      KtbMsg(KtbColumnWindow(table, i), EM_SETMODIFY, mods[i], 0);
    }
    // All owner flags are cleared before the saved ones are set; otherwise the row would keep
    // flags of the record that left it. The high word of the row argument is 0 to clear and 1 to
    // set.
    KtbMsg(table, TGM_SETROWFLAGS, ROWF_OWNER, MAKELONG((WORD)row, 0));
    if (flags) KtbMsg(table, TGM_SETROWFLAGS, flags, MAKELONG((WORD)row, 1));
  };
  // Both rows are in memory by now. Writing one before the other was read would lose its cells.
  store(a, second, secondMod, secondFlags);
  store(b, first, firstMod, firstFlags);
}

WORD KorTblSortRows(HWND table, const BYTE* idValue, const BYTE* orderValue) {
  if (!KtbIsKind(table)) return FALSE;
  // Column numbers start at 1, so 1 becomes index 0, and 0 or a negative number finds no column.
  int index = (int)KtbLong(idValue) - 1;
  HWND column = index >= 0 ? KtbColumnWindow(table, index) : 0;
  if (!column) return FALSE;
  WORD dataType = RunGetFieldDataType(column);
  if (dataType == kDataLongString || KtbMsg(column, TGM_COLUMNHASFLAGS, 0, COLF_RUNTIME)) return FALSE;
  const KorWindowHooks* hooks = KorGetWindowHooks();
  HITEM item = hooks && hooks->windowItem ? hooks->windowItem(table) : 0;
  HITEM mem = item ? OutlFindChild(item, ITYP_TableMemSettings, TRUE) : 0;
  if (mem && AttrGetChoiceOrDefault(mem, ITYP_TableMemDiscard) == kYes) return FALSE;
  // An order of 1 sorts upwards and any other value downwards.
  bool increasing = KtbLong(orderValue) == 1;
  SortColumn c{table, column, index, dataType};
  int columns = KtbColumnCount(table);
  LONG context = KtbContextRow(table);
  // Rows 0 to the last one are sorted. A last row of -1 makes n 0, the loops do nothing and the
  // answer is still TRUE.
  LONG n = (LONG)KtbMsg(table, TGM_GETLASTROW, 0, 0) + 1;
  auto cell = [&](LONG row) {
    KtbFetch(table, row);
    return KtbCellText(table, index);
  };
  // A Shell sort in place: ten rows are compared at gaps 5, 2 and 1. Rows with equal keys can end
  // up in a different order than before.
  for (LONG gap = n / 2; gap > 0; gap /= 2)
    for (LONG i = gap; i < n; i++)
      for (LONG j = i - gap; j >= 0; j -= gap) {
        // The compiler may evaluate the two cell calls in either order; each returns its own
        // string, so the second fetch does not disturb the first text.
        int order = Compare(c, cell(j), cell(j + gap));
        if (!(increasing ? order > 0 : order < 0)) break;
        SwapRows(table, j, j + gap, columns);
      }
  KtbSetContext(table, context);
  InvalidateRect(table, nullptr, TRUE);
  return TRUE;
}

// ---- the clipboard -------------------------------------------------------------------------------------

}  // namespace

BOOL KtbCopyRows(HWND table, WORD on, WORD off) {
  if (!KtbIsKind(table)) return FALSE;
  std::vector<int> copied;
  for (int index : KtbColumnsInPosition(table))
    if (KtbMsg(KtbColumnWindow(table, index), TGM_COLUMNHASFLAGS, 0, COLF_VISIBLE)) copied.push_back(index);
  if (copied.empty()) return FALSE;
  std::string text;
  // The search starts below the lowest row number, so KtbFindNext can move on to the first
  // matching row.
  LONG row = KOR_TBL_MINROW;
  bool full = false;
  while (!full && KtbFindNext(table, &row, on, off, TRUE)) {
    if (KtbFetch(table, row) != KOR_TBL_ROWFETCHED) continue;
    std::string line;
    for (int index : copied) {
      std::string cell = KtbCellText(table, index).substr(0, kCopyCell);
      // The tab depends on the column's display position and not on what the line already holds:
      // the cell at position 0 is the one without a tab before it.
      if ((SHORT)KtbMsg(KtbColumnWindow(table, index), TGM_COLUMNPOS, 0, 0) != 0) line += "\t";
      line += cell;
    }
    line += "\r\n";
    // Whole lines only: a line that would take the text past 65535 bytes is left out together with
    // the rows after it.
    if (text.size() + line.size() > kCopyRoom) {
      full = true;
      break;
    }
    text += line;
  }
  return KorPutClipboardText(text);
}

namespace {

WORD KorTblCopyRows(HWND table, const BYTE* on, const BYTE* off) {
  return KtbCopyRows(table, (WORD)KtbLong(on), (WORD)KtbLong(off));
}

// A lead byte of a double-byte character of the current code page.
bool IsLeadByte(unsigned char c) { return LexIsDoubleByte() && LexIsLeadByte(c); }

// Lines of cells: tabs between cells, CR, LF or CR LF between lines, a cell cut at 179 characters.
std::vector<std::vector<std::string>> PasteLines(const std::string& text) {
  std::vector<std::vector<std::string>> lines;
  std::vector<std::string> line;
  std::string cell;
  auto endCell = [&] {
    line.push_back(cell);
    cell.clear();
  };
  // "a", tab, "b", CR LF, "c" gives the lines {a, b} and {c}. An empty line in the middle gives a
  // line with one empty cell.
  for (size_t i = 0; i < text.size();) {
    unsigned char c = (unsigned char)text[i];
    if (c == '\t') {
      endCell();
      i++;
    } else if (c == '\r' || c == '\n') {
      endCell();
      lines.push_back(line);
      line.clear();
      i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
    } else {
      size_t n = IsLeadByte(c) && i + 1 < text.size() ? 2 : 1;
      // A double-byte pair goes in whole or not at all: with 178 bytes in the cell it would make
      // 180, so it is dropped.
      if (cell.size() + n <= kPasteCell) cell.append(text, i, n);
      i += n;
    }
  }
  // Ends a last line that has no line break. A text that ends in a break has nothing left here and
  // adds no empty line.
  if (!cell.empty() || !line.empty()) {
    endCell();
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

BOOL KtbPasteRows(HWND table) {
  if (!KtbIsKind(table)) return FALSE;
  std::string text;
  if (!KorTakeClipboardText(&text)) return FALSE;
  std::vector<int> order = KtbColumnsInPosition(table);
  BOOL stored = FALSE;
  for (const std::vector<std::string>& line : PasteLines(text)) {
    LONG row = RunTblRowToLong((WORD)KtbMsg(table, TGM_INSERTROW, 0, RunTblRowTo16(KOR_TBL_MAXROW)));
    // When no further row can be inserted the pasting stops, and the rows already made stay.
    if (row == KOR_TBL_ERROR) break;
    KtbSetContext(table, row);
    // Cells beyond the last column are ignored, and a short line leaves its remaining columns as
    // inserted. One accepted cell in any row makes the answer TRUE.
    for (size_t k = 0; k < line.size() && k < order.size(); k++)
      if (KorFmtTextToField(KtbColumnWindow(table, order[k]), line[k], TRUE)) stored = TRUE;
  }
  return stored;
}

namespace {
WORD KorTblPasteRows(HWND table) { return KtbPasteRows(table); }
}  // namespace

void KorFillTableEditBuiltins(FARPROC* t) {
  // Built-in numbers count from 1 and the array from 0.
  t[317 - 1] = KrnProc(&KorTblCopyRows);
  t[324 - 1] = KrnProc(&KorTblPasteRows);
  t[544 - 1] = KrnProc(&KorTblSortRows);
}
