// The table suites' host, owner and creation record.
#include "fixture.h"

#include "platform/pellix/pellix.h"
#include "platform/win/controls/controls.h"
#include "tests/table/celltext.h"

#include <cstring>

// These are static because HostProc and the hooks are plain callbacks with no fixture object to
// reach. SetUp resets them, so one test's records don't leak into the next.
std::vector<WORD> TableTest::notes;
std::vector<LONG> TableTest::fetched;
int TableTest::answerFrom;
int TableTest::deletedRow;
LONG TableTest::rowCount;

// The block holds the fixed header, then one tcdSize definition per column, then the titles with
// their terminators. Titles Id, Name and City add 3 + 5 + 5 = 13 bytes.
Record::Record(const std::vector<ColumnSpec>& cols, WORD style1, WORD style2, WORD rowsWanted) {
  size_t titles = 0;
  for (const ColumnSpec& c : cols) titles += strlen(c.title) + 1;
  size_t size = tcpColumnDefs + cols.size() * tcdSize + titles;
  h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  bytes = (BYTE*)GlobalLock(h);
  SetWord(bytes, tcpColumns, (WORD)cols.size());
  SetWord(bytes, tcpRowsWanted, rowsWanted);
  SetWord(bytes, tcpViewKind, TBL_ViewColumns);
  SetWord(bytes, tcpStyle1, style1);
  SetWord(bytes, tcpStyle2, style2);
  SetWord(bytes, tcpRowHdrColumn, 0xFFFF);
  size_t at = tcpColumnDefs + cols.size() * tcdSize;
  for (size_t i = 0; i < cols.size(); i++) {
    BYTE* d = bytes + tcpColumnDefs + i * tcdSize;
    SetWord(d, tcdWidth, cols[i].width);
    SetWord(d, tcdMaxLength, 200);
    SetDword(d, tcdFlags, cols[i].flags);
    SetByte(d, tcdCellType, cols[i].type);
    strcpy((char*)bytes + at, cols[i].title);
    // The title pointer refers into this same block, so the block must stay locked while anyone
    // reads the record.
    SetDword(d, tcdTitle, NativeToFar(bytes + at));
    at += strlen(cols[i].title) + 1;
  }
}

Record::~Record() {
  GlobalUnlock(h);
  GlobalFree(h);
}

LRESULT TableTest::HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The low word of lParam is the sending window and the high word the code. Commands from windows
  // of another kind fall through to DefWindowProc and are not noted.
  if (msg == WM_COMMAND && TblGetWindowKind((HWND)LOWORD(lParam)) == 1) {
    notes.push_back(HIWORD(lParam));
    return 0;
  }
  if (msg == WM_USER && TblGetWindowKind((HWND)LOWORD(lParam)) == 1) {  // a row to fetch
    // The offset keeps these requests apart from the rows FetchHook records: row 3 is noted as
    // -1003 here and as 3 there.
    fetched.push_back(-1000 - (short)HIWORD(lParam));
    return (int)(short)HIWORD(lParam) < answerFrom || answerFrom < 0 ? TBL_RowFetched
                                                                     : TBL_NoMoreRows;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// The deleted row is tested before the limit, so it reports deleted even when it lies at or past
// answerFrom. Neither answer fills any cell.
int TableTest::FetchHook(int, HWND t, LONG row) {
  fetched.push_back(row);
  if (row == deletedRow) return TBL_RowDeleted;
  if (answerFrom >= 0 && row >= answerFrom) return TBL_NoMoreRows;
  int n = (int)SendMessage(t, TBL_GetColumnCount, 0, 0);
  for (int c = 0; c < n; c++) {
    std::string text = "r" + std::to_string(row) + "c" + std::to_string(c);
    HWND w = (HWND)SendMessage(t, TBL_GetColumnWindow, c, 0);
    // The message carries no row number, so the text goes to whichever row the table has current
    // during the fetch.
    SendMessage(w, TBL_SetCellText, 0, (LPARAM)text.c_str());
  }
  return TBL_RowFetched;
}

LONG TableTest::CountHook(HWND) { return rowCount; }

// SetUp does not reset this, so a test that installs ValidationAnswer has to set it first.
int g_validation = 1;
int ValidationAnswer(HWND, int, int, int, int) { return g_validation; }

void TableTest::SetUp() {
  TstBegin();
  ASSERT_TRUE(CtlRegisterClasses(KrnProgramInstance()));  // the split window's scroll bars
  ASSERT_TRUE(PlxStartup(KrnProgramInstance()));  // the form view's buttons
  ASSERT_TRUE(TblRegisterTableClasses(KrnProgramInstance(), 0));
  notes.clear();
  fetched.clear();
  answerFrom = -1;
  deletedRow = -1;
  rowCount = -1;
  WNDCLASS wc = {};
  wc.lpfnWndProc = HostProc;
  wc.lpszClassName = "TblTestHost";
  wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
  RegisterClass(&wc);
  host = CreateWindow("TblTestHost", "Host", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 640,
                      480, 0, 0, 0, nullptr);
  ASSERT_TRUE(host);
  SetActiveWindow(host);
  TstPump();
}

std::vector<ColumnSpec> TableTest::ThreeColumns() {
  return {{"Id", 60, COL_Visible | COL_RightJustify},
          {"Name", 120, COL_Visible},
          {"City", 100, COL_Visible}};
}

HWND TableTest::MakeTable(const std::vector<ColumnSpec>& cols, int x, int y, int cx, int cy,
                          WORD style1, WORD style2, WORD rows) {
  // The record is freed when this function returns, so the table can rely on its bytes only during
  // CreateWindow.
  Record rec(cols, style1, style2, rows);
  table = CreateWindow("Fdx:Table", nullptr,
                       WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL, x, y, cx, cy,
                       host, (HMENU)7, KrnProgramInstance(), rec.bytes);
  // The hook can only be set once the window exists, so it serves no fetch made during creation.
  if (table) SendMessage(table, TBL_SetHook, TBL_HookFetchRow, (LPARAM)KrnProc(FetchHook));
  return table;
}

std::string TableTest::Cell(int row, int column) { return TstTableCellText(table, row, column); }

void TableTest::Scroll(int& top, int& first, int& last) {
  WORD rec[4] = {};
  Send(TBL_GetScroll, 0, (LPARAM)rec);
  // Rows can be negative, so each word is read as signed: 0xFFFF comes back as -1, not 65535.
  top = (short)rec[0], first = (short)rec[1], last = (short)rec[2];
}
