// tabledemo: a SQLite table in a table window. With --make-db N it writes the database TBLDEMO
// (table TBLDEMO: id, name, city, amount, date; 100,000 rows by default) with bound inserts in
// one transaction. Otherwise it opens the table in result-set mode and shows it in a table
// window, one column per select item: the table asks for each row as the user scrolls (hook 9
// positions the result set and writes the row's cells), learns the row count from the result
// set (hook 24), and tells its notifications to a status line (hook 10) that shows the focus
// row and the rows in memory. The row store keeps 400 rows and discards far ones, which are
// fetched again when they come back into view. The table numbers at most 32,752 main rows; a
// longer result shows its first 32,752 rows and the status line says so.
// On the headless screen a short scene runs (Page Down, End and a Shift-click), then a screenshot
// is written.
//   tabledemo [--make-db N] [--no-scene] [--screenshot FILE] [--exit-after MS] [--log FILE]
//             [--input-log FILE] [--replay FILE]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "apps/demorun/demorun.h"
#include "platform/win/controls/controls.h"
#include "platform/win/gdi/gdi.h"
#include "platform/win/kernel/kernel.h"
#include "sql/dbc.h"
#include "table/table.h"

namespace {

constexpr int kStatusHeight = 22;
constexpr int kTableId = 100;
const char kDatabase[] = "TBLDEMO";
const char kUser[] = "sysadm";
const char kSelect[] = "SELECT id, name, city, amount, date FROM TBLDEMO ORDER BY id";

WORD g_cursor;
HWND g_main, g_table, g_status;
LONG g_resultRows = -1;                    // rows of the result set, -1 unknown
std::vector<std::vector<char>> g_buffers;  // one select buffer per column

bool Run(WORD c, const char* sql) { return DbcCompile(c, sql, 0) && DbcExecute(c); }

bool Connect() {
  int result = -1;
  if (!DbcInit(nullptr, &result)) {
    fprintf(stderr, "tabledemo: the database client did not start (%d)\n", result);
    return false;
  }
  if (DbcConnect(&g_cursor, kDatabase, kUser, "", 0) != 0) {
    fprintf(stderr, "tabledemo: cannot connect to %s\n", kDatabase);
    return false;
  }
  return true;
}

// Writes the demo table: n rows, values made from the row number, bound one row at a time.
int MakeDatabase(long n) {
  if (!Connect()) return 1;
  static const char* const kNames[] = {"Ada",   "Bruno", "Clara", "Dmitri", "Elena", "Farid",
                                       "Greta", "Hugo",  "Ines",  "Jonas",  "Kaia",  "Luis"};
  static const char* const kCities[] = {"Aberdeen", "Bergen", "Cadiz",   "Dresden", "Evora",
                                        "Florence", "Ghent",  "Hamburg", "Izmir",   "Lyon"};
  Run(g_cursor, "DROP TABLE IF EXISTS TBLDEMO");
  if (!Run(g_cursor,
           "CREATE TABLE TBLDEMO (id INTEGER PRIMARY KEY, name VARCHAR(24), "
           "city VARCHAR(16), amount DECIMAL(10,2), date DATE)") ||
      !DbcCompile(g_cursor, "INSERT INTO TBLDEMO VALUES (:1, :2, :3, :4, :5)", 0)) {
    fprintf(stderr, "tabledemo: cannot create the table TBLDEMO\n");
    return 1;
  }
  char v[5][32];
  for (long i = 0; i < n; i++) {
    snprintf(v[0], sizeof v[0], "%ld", i + 1);
    snprintf(v[1], sizeof v[1], "%s %ld", kNames[i % 12], i / 12 + 1);
    snprintf(v[2], sizeof v[2], "%s", kCities[(i * 7) % 10]);
    snprintf(v[3], sizeof v[3], "%ld.%02ld", (i * 37) % 10000, (i * 13) % 100);
    snprintf(v[4], sizeof v[4], "20%02ld-%02ld-%02ld", 10 + i % 15, 1 + i % 12, 1 + i % 28);
    bool ok = true;
    for (int k = 0; k < 5 && ok; k++)
      ok = DbcBind(g_cursor, (WORD)(k + 1), v[k], (WORD)(strlen(v[k]) + 1), 0, dorTypeString);
    if (!ok || !DbcExecute(g_cursor)) {
      fprintf(stderr, "tabledemo: insert %ld failed\n", i + 1);
      return 1;
    }
  }
  if (!DbcCommit(g_cursor)) {
    fprintf(stderr, "tabledemo: the commit failed\n");
    return 1;
  }
  printf("tabledemo: %ld rows written to %s\n", n, kDatabase);
  DbcDisconnect(g_cursor);
  DbcExit();
  return 0;
}

// Hook 9: position the result set on the row and write its cells.
int FetchRow(int, HWND table, LONG row) {
  if (DbcFetchRowAt(g_cursor, row) != 0 || DbcFetch(g_cursor) != 0) return TBL_NoMoreRows;
  for (size_t c = 0; c < g_buffers.size(); c++) {
    BYTE len = 0, status = 0;
    DbcGetFetchedLength(g_cursor, (WORD)(c + 1), &len, &status);
    const char* text = status == dorStatusNull ? "" : g_buffers[c].data();
    SendMessage(table, TBL_SetCellText, (WPARAM)c, (LPARAM)text);
  }
  return TBL_RowFetched;
}

// Hook 24: the result set's row count.
LONG RowCount(HWND) {
  LONG n = -1;
  if (DbcResultSetCount(g_cursor, &n) != 0) return -1;
  g_resultRows = n;
  return n;
}

// The status line: the focus row, the rows and the rows in memory; changes of the focus row
// and the top row go to the log.
void ShowStatus() {
  if (!g_table || !IsWindow(g_table)) return;
  int focus = (short)SendMessage(g_table, TBL_GetFocusRow, 0, 0);
  int last = (short)SendMessage(g_table, TBL_GetLastRow, 0, 0);
  WORD scroll[4] = {};
  SendMessage(g_table, TBL_GetScroll, 0, (LPARAM)scroll);
  char text[160];
  int n = snprintf(text, sizeof text, "Row %d of %d   rows in memory: %d", focus + 1, last + 1,
                   TblRowsInMemory(g_table));
  if (g_resultRows > last + 1)
    snprintf(text + n, sizeof text - n, "   (the table shows the first %d of %ld rows)", last + 1,
             (long)g_resultRows);
  char old[160];
  GetWindowText(g_status, old, sizeof old);
  if (strcmp(old, text)) SetWindowText(g_status, text);
  static int s_focus = -2, s_top = -2;
  if (focus != s_focus || (short)scroll[0] != s_top) {
    s_focus = focus, s_top = (short)scroll[0];
    DemoLog("state focus %d top %d", focus, s_top);
  }
}

// After each message, what it changed shows in the status line (scrolling tells the owner
// nothing, so the status follows the table this way).
bool FollowTable(MSG* m) {
  TranslateMessage(m);
  DispatchMessage(m);
  ShowStatus();
  return true;
}

// Hook 10: every notification updates the status line.
LRESULT Notify(HWND, WORD code, int) {
  if (code == TBN_FocusRow || code == TBN_RowSelected) ShowStatus();
  return 0;
}

LRESULT MainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SIZE:
      if (g_table) {
        int cx = LOWORD(lParam), cy = HIWORD(lParam);
        MoveWindow(g_table, 0, 0, cx, cy - kStatusHeight, TRUE);
        MoveWindow(g_status, 0, cy - kStatusHeight, cx, kStatusHeight, TRUE);
      }
      return 0;
    case WM_SETFOCUS:
      if (g_table) SetFocus(g_table);
      return 0;
    case WM_DESTROY:
      g_table = 0;
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// The creation record: one global block, the titles behind the column definitions.
HGLOBAL MakeRecord(const std::vector<std::string>& titles, const std::vector<WORD>& widths,
                   const std::vector<DWORD>& flags) {
  size_t n = titles.size(), size = tcpColumnDefs + n * tcdSize;
  for (const std::string& t : titles) size += t.size() + 1;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  BYTE* rec = h ? (BYTE*)GlobalLock(h) : nullptr;
  if (!rec) return 0;
  SetWord(rec, tcpColumns, (WORD)n);
  SetWord(rec, tcpRowsWanted, 400);
  SetWord(rec, tcpViewKind, TBL_ViewColumns);
  SetWord(rec, tcpStyle1, TBL_Style1_Active | TBL_Style1_Discardable | TBL_Style1_SizableCols);
  SetWord(rec, tcpRowHdrColumn, 0xFFFF);
  size_t at = tcpColumnDefs + n * tcdSize;
  for (size_t i = 0; i < n; i++) {
    BYTE* d = rec + tcpColumnDefs + i * tcdSize;
    SetWord(d, tcdWidth, widths[i]);
    SetWord(d, tcdMaxLength, 255);
    SetDword(d, tcdFlags, flags[i]);
    memcpy(rec + at, titles[i].c_str(), titles[i].size() + 1);
    SetDword(d, tcdTitle, NativeToFar(rec + at));
    at += titles[i].size() + 1;
  }
  return h;
}

bool OpenTable(HINSTANCE inst) {
  if (!Connect()) return false;
  if (!DbcResultSetOn(g_cursor) || !DbcCompile(g_cursor, kSelect, 0) || !DbcExecute(g_cursor)) {
    fprintf(stderr, "tabledemo: cannot read the table TBLDEMO (make it with --make-db N)\n");
    return false;
  }
  BYTE count = DbcColumnCount(g_cursor, nullptr);
  std::vector<std::string> titles;
  std::vector<WORD> widths;
  std::vector<DWORD> flags;
  for (WORD c = 1; c <= count; c++) {
    BYTE type = 0, length = 0, nameLength = 0, precision = 0, scale = 0, ext = 0, nullable = 0;
    char name[32] = {};
    WORD extLength = 0;
    DbcDescribe(g_cursor, c, &type, &length, name, &nameLength, &precision, &scale);
    DbcDescribeColumn(g_cursor, c, &ext, &extLength, 0, 0, &precision, &scale, &nullable);
    titles.push_back(name);
    int chars = std::max<int>((int)strlen(name), ext == dorExtNumber ? 10 : length ? length : 16);
    widths.push_back((WORD)(std::min(chars, 24) * 8 + 12));
    flags.push_back(COL_Visible | (ext == dorExtNumber ? (DWORD)COL_RightJustify : 0u));
    g_buffers.emplace_back(256);
    DbcSetSelectBuffer(g_cursor, c, dorTypeString, g_buffers.back().data(), 255);
  }
  HGLOBAL rec = MakeRecord(titles, widths, flags);
  if (!rec) return false;
  RECT rc;
  GetClientRect(g_main, &rc);
  g_table = CreateWindow("Fdx:Table", nullptr, WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, 0,
                         0, rc.right, rc.bottom - kStatusHeight, g_main, (HMENU)kTableId, inst,
                         GlobalLock(rec));
  GlobalUnlock(rec);
  GlobalUnlock(rec);
  GlobalFree(rec);
  if (!g_table) {
    fprintf(stderr, "tabledemo: the table window could not be created\n");
    return false;
  }
  g_status =
      CreateWindow("static", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 0, rc.bottom - kStatusHeight,
                   rc.right, kStatusHeight, g_main, (HMENU)1, inst, nullptr);
  SendMessage(g_table, TBL_SetHook, TBL_HookFetchRow, (LPARAM)KrnProc(FetchRow));
  SendMessage(g_table, TBL_SetHook, TBL_HookRowCount, (LPARAM)KrnProc(RowCount));
  SendMessage(g_table, TBL_SetHook, TBL_HookNotify, (LPARAM)KrnProc(Notify));
  SendMessage(g_table, TBL_FillWindow, 0, 0);
  SendMessage(g_table, TBL_SetFocusRow, 0, 0);
  SetFocus(g_table);
  ShowStatus();
  return true;
}

void Key(int vk, bool shift = false) {
  if (shift) UserQueueKeyInput(VK_SHIFT, TRUE, 0);
  UserQueueKeyInput(vk, TRUE, 0);
  UserQueueKeyInput(vk, FALSE, 0);
  if (shift) UserQueueKeyInput(VK_SHIFT, FALSE, 0);
}

// The headless scene: Page Down, End, then a Shift-click on a row higher up.
void QueueScene() {
  Key(VK_NEXT);
  Key(VK_END);
  RECT rc;
  GetWindowRect(g_table, &rc);
  int metrics[6] = {};
  WORD m[11] = {};
  SendMessage(g_table, TBL_GetMetrics, 0, (LPARAM)m);
  metrics[0] = m[0], metrics[1] = m[1];
  int x = rc.left + 140, y = rc.top + metrics[0] + metrics[1] * 8 + metrics[1] / 2;
  UserQueueKeyInput(VK_SHIFT, TRUE, 0);
  UserQueueMouseInput(WM_MOUSEMOVE, x, y);
  UserQueueMouseInput(WM_LBUTTONDOWN, x, y);
  UserQueueMouseInput(WM_LBUTTONUP, x, y);
  UserQueueKeyInput(VK_SHIFT, FALSE, 0);
}

const char kUsage[] =
    "usage: tabledemo [--make-db [N]] [--no-scene] [--screenshot FILE] [--exit-after MS]\n"
    "                 [--log FILE] [--input-log FILE] [--replay FILE]\n"
    "Shows the SQLite table TBLDEMO in a table window, its rows fetched as the user scrolls.\n"
    "  --make-db [N]      write the database TBLDEMO with N rows (100,000) and end\n"
    "  --no-scene         no scripted scene on the headless screen\n"
    "  --screenshot FILE  write a PNG picture of the screen to FILE at the end\n"
    "  --exit-after MS    end after MS milliseconds (2000 on the headless screen)\n"
    "  --log FILE         write the focus row and the top row to FILE as they change\n"
    "  --input-log FILE   write the host's input to FILE; --replay FILE plays such a file\n"
    "  --help             show this text\n";

}  // namespace

int main(int argc, char** argv) {
  DemoRun run{"tabledemo"};
  long makeRows = -1;
  bool scene = true;
  for (int i = 1; i < argc; i++) {
    if (DemoTakeOption(run, argc, argv, i)) continue;
    if (!strcmp(argv[i], "--make-db")) {
      makeRows = 100000;
      if (i + 1 < argc && argv[i + 1][0] != '-') makeRows = atol(argv[++i]);
    } else if (!strcmp(argv[i], "--no-scene")) {
      scene = false;
    } else if (!strcmp(argv[i], "--help")) {
      return DemoUsage(kUsage, true);
    } else {
      fprintf(stderr, "tabledemo: unknown option %s.\n", argv[i]);
      return DemoUsage(kUsage, false);
    }
  }
  if (makeRows >= 0) return MakeDatabase(makeRows);
  if (!DemoOpen(run)) return 1;
  HINSTANCE inst = KrnProgramInstance();
  if (!CtlRegisterClasses(inst) || !TblRegisterTableClasses(inst, 0)) {
    fprintf(stderr, "tabledemo: the window classes could not be registered\n");
    return 1;
  }
  WNDCLASS wc{};
  wc.lpfnWndProc = MainProc;
  wc.hInstance = inst;
  wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.lpszClassName = "TableDemoMain";
  if (!RegisterClass(&wc)) return 1;
  g_main = CreateWindow("TableDemoMain", "Formidex Table Demo",
                        WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE, 40, 30, 640, 480, 0, 0,
                        inst, nullptr);
  if (!g_main || !OpenTable(inst)) return 1;
  UpdateWindow(g_main);
  // Where the table lies on the screen, for the scripts that drive it.
  RECT rc;
  GetClientRect(g_table, &rc);
  POINT tl{0, 0};
  ClientToScreen(g_table, &tl);
  WORD m[11] = {};
  SendMessage(g_table, TBL_GetMetrics, 0, (LPARAM)m);
  DemoLog("geometry %d %d %d %d header %d row %d", (int)tl.x, (int)tl.y, (int)(tl.x + rc.right),
          (int)(tl.y + rc.bottom), m[0], m[1]);
  DemoLog("ready %s", run.backEnd);
  if (run.replay) {
    if (!DemoStartReplay(run)) return 1;
  } else if (run.headless && scene) {
    QueueScene();
  }
  int code = DemoLoop(run, FollowTable);
  DbcDisconnect(g_cursor);
  DbcExit();
  return code;
}
