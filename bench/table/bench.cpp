// The table window's speed and memory, each as a ratio to an anchor in the same run:
// - row fetch: 1,000,000 fetches through the table (message 1038, the owner's hook positioning a
//   result set of 32,752 five-column SQLite rows and writing each cell with message 1062), the
//   table paged through about 31 times with a discardable 6,400-row store, per row; against a
//   plain sqlite3_step loop over the same columns read as text;
// - Page Down of a 1024 x 768 table, with its rows in the store and without (rows fetched as
//   they come into view); against memcpy of the 3 MB framebuffer, and against TextOut of the
//   same visible cells;
// - memory per cached row (row store with its heaps, and the instance) against the row's text.
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win/testing/testing.h"
#include "shell/subheap.h"
#include "sql/dbc.h"
#include "table/tblint.h"

namespace {

constexpr int kRows = TBL_MainRowLimit;  // 32,752
constexpr long kFetches = 1000000;
const char kSelect[] = "SELECT id, name, city, amount, date FROM bench_t ORDER BY id";

WORD g_cursor;
char g_buf[5][256];
long g_textBytes;

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

int Fetch(int, HWND table, LONG row) {
  if (DbcFetchRowAt(g_cursor, row) != 0 || DbcFetch(g_cursor) != 0) return TBL_NoMoreRows;
  for (int c = 0; c < 5; c++) {
    g_textBytes += (long)strlen(g_buf[c]);
    SendMessage(table, TBL_SetCellText, c, (LPARAM)g_buf[c]);
  }
  return TBL_RowFetched;
}
LONG Count(HWND) { return kRows; }

bool Fill(WORD c) {
  return DbcCompile(c,
                    "CREATE TABLE bench_t (id INTEGER PRIMARY KEY, name VARCHAR(24), "
                    "city VARCHAR(16), amount DECIMAL(10,2), date DATE)",
                    0) &&
         DbcExecute(c) &&
         DbcCompile(c,
                    "INSERT INTO bench_t WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT "
                    "i + 1 FROM n WHERE i < 32752) SELECT i, 'Name ' || i, 'City ' || (i % 97), "
                    "(i * 37 % 10000) || '.25', '2024-01-' || (10 + i % 18) FROM n",
                    0) &&
         DbcExecute(c) && DbcCommit(c);
}

double SqlitePlain(const std::string& path, long* check) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, kSelect, -1, &st, nullptr);
  long rows = 0, sum = 0;
  double t0 = Now();
  while (rows < kFetches) {
    sqlite3_reset(st);
    while (rows < kFetches && sqlite3_step(st) == SQLITE_ROW) {
      for (int c = 0; c < 5; c++)
        sum += sqlite3_column_bytes(st, c) + sqlite3_column_text(st, c)[0];
      rows++;
    }
  }
  double t = Now() - t0;
  sqlite3_finalize(st);
  sqlite3_close(db);
  *check = sum;
  return t;
}

HWND MakeTable(int rowsWanted) {
  std::vector<std::string> titles = {"id", "name", "city", "amount", "date"};
  const WORD widths[5] = {90, 260, 200, 160, 160};
  static HGLOBAL h = 0;
  if (h) GlobalFree(h);
  h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, tcpColumnDefs + 5 * tcdSize + 64);
  BYTE* rec = (BYTE*)GlobalLock(h);
  SetWord(rec, tcpColumns, 5);
  SetWord(rec, tcpRowsWanted, (WORD)rowsWanted);
  SetWord(rec, tcpViewKind, TBL_ViewColumns);
  SetWord(rec, tcpStyle1, TBL_Style1_Active | TBL_Style1_Discardable);
  SetWord(rec, tcpRowHdrColumn, 0xFFFF);
  size_t at = tcpColumnDefs + 5 * tcdSize;
  for (int i = 0; i < 5; i++) {
    BYTE* d = rec + tcpColumnDefs + i * tcdSize;
    SetWord(d, tcdWidth, widths[i]);
    SetWord(d, tcdMaxLength, 255);
    SetDword(d, tcdFlags, COL_Visible | (i == 0 || i == 3 ? COL_RightJustify : 0u));
    strcpy((char*)rec + at, titles[i].c_str());
    SetDword(d, tcdTitle, NativeToFar(rec + at));
    at += titles[i].size() + 1;
  }
  HWND t = CreateWindow("Fdx:Table", nullptr, WS_POPUP | WS_VISIBLE | WS_VSCROLL, 0, 0, 1024, 768,
                        0, 0, KrnProgramInstance(), rec);
  GlobalUnlock(h);
  SendMessage(t, TBL_SetHook, TBL_HookFetchRow, (LPARAM)KrnProc(Fetch));
  SendMessage(t, TBL_SetHook, TBL_HookRowCount, (LPARAM)KrnProc(Count));
  SendMessage(t, TBL_FillWindow, 0, 0);
  SendMessage(t, TBL_GetLastRow, 0, 0);
  UpdateWindow(t);
  return t;
}

void PageDown(HWND t) {
  SendMessage(t, WM_VSCROLL, SB_PAGEDOWN, 0);
  UpdateWindow(t);
}
void PageUp(HWND t) {
  SendMessage(t, WM_VSCROLL, SB_PAGEUP, 0);
  UpdateWindow(t);
}

// TextOut of the cells that one page shows, in the table's font, into its window.
double TextOutPage(HWND t, int pages) {
  TblInstance* p = TblInst(t);
  HDC dc = GetDC(t);
  SelectObject(dc, GetStockObject(SYSTEM_FONT));
  int rows = 768 / p->wRowHeight;
  const int xs[5] = {0, 90, 350, 550, 710};
  double t0 = Now();
  for (int k = 0; k < pages; k++) {
    RECT rc{0, 0, 1024, 768};
    FillRect(dc, &rc, (HBRUSH)GetStockObject(WHITE_BRUSH));
    for (int r = 0; r < rows; r++) {
      char cells[5][32];
      snprintf(cells[0], 32, "%d", k * rows + r);
      snprintf(cells[1], 32, "Name %d", k * rows + r);
      snprintf(cells[2], 32, "City %d", r % 97);
      snprintf(cells[3], 32, "%d.25", r * 37);
      snprintf(cells[4], 32, "2024-01-%d", 10 + r % 18);
      for (int c = 0; c < 5; c++)
        TextOut(dc, xs[c] + 4, 22 + r * p->wRowHeight, cells[c], (int)strlen(cells[c]));
    }
  }
  double el = Now() - t0;
  ReleaseDC(t, dc);
  return el / pages;
}

}  // namespace

int main() {
  char tmpl[] = "/tmp/fdx-table-bench.XXXXXX";
  std::string tmp = mkdtemp(tmpl);
  setenv("XDG_DATA_HOME", tmp.c_str(), 1);
  setenv("FORMIDEX_WININI", (tmp + "/win.ini").c_str(), 1);
  setenv("FORMIDEX_DISPLAY", "headless", 1);
  int result = 0;
  if (!DbcInit(nullptr, &result) || DbcConnect(&g_cursor, "TBLBENCH", "u", "p", 0) != 0) return 1;
  if (!Fill(g_cursor)) {
    fprintf(stderr, "cannot fill the bench table\n");
    return 1;
  }
  DbcResultSetOn(g_cursor);
  if (!DbcCompile(g_cursor, kSelect, 0) || !DbcExecute(g_cursor)) return 1;
  for (int c = 0; c < 5; c++)
    DbcSetSelectBuffer(g_cursor, (WORD)(c + 1), dorTypeString, g_buf[c], 255);
  TstBegin();
  if (!TblRegisterTableClasses(KrnProgramInstance(), 0)) return 1;

  // Row fetch.
  long check = 0;
  double plain = SqlitePlain(tmp + "/formidex/TBLBENCH.db", &check);
  HWND t = MakeTable(6400);
  long fetches = 0;
  int passes = 0;
  double t0 = Now();
  for (long i = 0; i < kFetches; i++) {
    int row = (int)(i % kRows);
    if (row == 0) passes++;
    if (SendMessage(t, TBL_FetchRow, 0, row) == TBL_RowFetched) fetches++;
  }
  double fetch = Now() - t0;
  printf(
      "row fetch: %ld fetches over %d passes, %.0f ns per row (plain sqlite3_step loop %.0f "
      "ns per row): ratio %.2f\n",
      fetches, passes, fetch / kFetches * 1e9, plain / kFetches * 1e9, fetch / plain);

  // Memory per cached row, with the store full.
  TblInstance* p = TblInst(t);
  int inMemory = TblStoreRowsInMemory(p->lpRowStore);
  DWORD storeBytes = TblStoreBytes(p->lpRowStore);
  DWORD instBytes = GlobalSize(KrnSelectorToHandle(p->segSubHeap));
  long text = 0;
  for (int r = 0, n = 0; n < inMemory && r < kRows; r++) {
    WORD f = 0;
    TblStoreGetRowFlags(p->lpRowStore, r, &f);
    if (!(f & ROW_Fetched)) continue;
    BYTE* d;
    TblLockRowData(p->lpRowStore, r, &d);
    TblCell cell;
    for (int c = 0; c < 5 && TblFindCell(d, TblRowDataSize(p->lpRowStore, r), c, &cell); c++)
      text += (long)strnlen((const char*)d + cell.lengthAt + 2, cell.length);
    TblUnlockRowData(p->lpRowStore, r);
    n++;
  }
  long live = 0;
  for (int r = 0; r < kRows; r++) live += TblRowDataSize(p->lpRowStore, r);
  double perRow = (double)(storeBytes + instBytes) / inMemory, textPerRow = (double)text / inMemory;
  printf(
      "memory: %d rows in memory, %.1f bytes per row (store and heaps %lu, instance %lu; the "
      "row blocks themselves %.1f) for %.1f bytes of text: ratio %.2f\n",
      inMemory, perRow, (unsigned long)storeBytes, (unsigned long)instBytes,
      (double)live / inMemory, textPerRow, perRow / textPerRow);
  DestroyWindow(t);

  // Page Down: the anchor copies the framebuffer once.
  std::vector<uint32_t> a(1024 * 768), b(1024 * 768, 1);
  const int kCopies = 200;
  t0 = Now();
  for (int k = 0; k < kCopies; k++) {
    memcpy(a.data(), b.data(), a.size() * 4);
    b[k] = a[k + 1];
  }
  double copy = (Now() - t0) / kCopies;
  t = MakeTable(6400);
  const int kPages = 200;
  PageDown(t);
  PageUp(t);
  t0 = Now();
  for (int k = 0; k < kPages; k++) {  // back and forth over rows the store holds
    if (k % 2)
      PageUp(t);
    else
      PageDown(t);
  }
  double cached = (Now() - t0) / kPages;
  DestroyWindow(t);
  t = MakeTable(100);  // a small store: every page brings rows that are not in it
  t0 = Now();
  for (int k = 0; k < kPages; k++) PageDown(t);
  double fresh = (Now() - t0) / kPages;
  double text1 = TextOutPage(t, 50);
  DestroyWindow(t);
  printf(
      "Page Down of a 1024 x 768 table: rows cached %.0f us, not cached %.0f us; memcpy of "
      "the 3 MB framebuffer %.0f us: ratios %.2f and %.2f; TextOut of the same cells %.0f us: "
      "ratios %.2f and %.2f\n",
      cached * 1e6, fresh * 1e6, copy * 1e6, cached / copy, fresh / copy, text1 * 1e6,
      cached / text1, fresh / text1);
  TstEnd();
  DbcExit();
  if (check == 42) printf("\n");
  system(("rm -rf " + tmp).c_str());
  return 0;
}
