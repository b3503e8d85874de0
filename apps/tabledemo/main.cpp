// tabledemo: a SQLite table in a table window. With --make-db N it writes the database TBLDEMO
// (table TBLDEMO: id, name, city, amount, date; 100,000 rows by default) with bound inserts in
// one transaction. Otherwise it opens the table in result-set mode and shows it in a table
// window, one column per select item: the table asks for each row as the user scrolls (hook 9
// positions the result set and writes the row's cells), learns the row count from the result
// set (hook 24), and tells its notifications to a status line (hook 10) that shows the focus
// row and the rows in memory. The row store keeps 400 rows and discards far ones, which are
// fetched again when they come back into view. The table numbers at most 32,752 main rows; a
// longer result shows its first 32,752 rows and the status line says so.
// A View menu shows a row header with the owner's marks (hook 22), two locked columns, a split
// window of three rows, grayed headers and scrolling by columns; --view turns them on at start.
// Column and header notifications show in the status line and go to the log.
// On the headless screen a short scene runs (Page Down, End and a Shift-click), then a screenshot
// is written.
//   tabledemo [--make-db N] [--no-scene] [--view LIST] [--screenshot FILE] [--exit-after MS]
//             [--log FILE] [--input-log FILE] [--replay FILE]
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
#include "platform/win/menu/menu.h"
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

char g_event[48];  // the last column or header notification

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
    n += snprintf(text + n, sizeof text - n, "   (the table shows the first %d of %ld rows)",
                  last + 1, (long)g_resultRows);
  if (g_event[0] && n < (int)sizeof text) snprintf(text + n, sizeof text - n, "   %s", g_event);
  char old[160];
  GetWindowText(g_status, old, sizeof old);
  if (strcmp(old, text)) SetWindowText(g_status, text);
  // The row header's width and the split bar, as the user drags them.
  WORD m[11] = {};
  SendMessage(g_table, TBL_GetMetrics, 0, (LPARAM)m);
  int header = SendMessage(g_table, TBL_GetRowHdrFlags, TBL_RowHdr_Visible, 0)
                   ? (int)SendMessage(g_table, TBL_GetRowHdrWidth, 0, 0)
                   : 0;
  static int s_header = -1, s_bar = -1;
  if (header != s_header || m[8] != s_bar) {
    s_header = header, s_bar = m[8];
    DemoLog("view rowheader %d splitbar %d", header, s_bar);
  }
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

// The column and header notifications, in words for the status line's second part.
const char* NotificationText(WORD code) {
  switch (code) {
    case TBN_ColumnWidth:
      return "column width";
    case TBN_ColumnMoved:
      return "column moved";
    case TBN_ColumnSelected:
      return "column selected";
    case TBN_ColumnDeselected:
      return "column deselected";
    case TBN_HeaderToggled:
      return "header toggled";
    case TBN_HeaderClick:
      return "header click";
    case TBN_HeaderDblClk:
      return "header double click";
    case TBN_HeaderRightClick:
      return "header right click";
    case TBN_RowHeaderClick:
      return "row header click";
    case TBN_CornerClick:
      return "corner click";
    default:
      return nullptr;
  }
}

// Hook 10: every notification updates the status line; column and header ones are logged.
LRESULT Notify(HWND, WORD code, int id) {
  if (const char* text = NotificationText(code)) {
    WORD control = (WORD)id;  // a column window's control id, 0x8000 + its index
    int column = control >= TBL_ColumnIdBase && id != -1 ? control - TBL_ColumnIdBase : -1;
    int width = column >= 0 ? (int)SendMessage(g_table, TBL_GetColumnWidth, column, 0) : 0;
    snprintf(g_event, sizeof g_event, "%s %d", text, column);
    DemoLog("notify %s column %d width %d", text, column, width);
  }
  ShowStatus();
  return 0;
}

// Hook 22: the row header's mark: the row's number ("new" in the split window), and a
// triangle for a selected row.
void RowMark(HWND, HDC hdc, WORD row, WORD flags, RECT* rc) {
  char text[12];
  int n = (short)row < 0 ? snprintf(text, sizeof text, "new")  // a row of the split window
                         : snprintf(text, sizeof text, "%d", (short)row + 1);
  TextOut(hdc, rc->left + 12, rc->top, text, n);
  if (flags & ROW_Selected) {
    int y = rc->top + 2, h = std::max<int>(4, (rc->bottom - rc->top) - 6);
    for (int i = 0; i < h / 2; i++) PatBlt(hdc, rc->left + 2 + i, y + i, 1, h - 2 * i, BLACKNESS);
  }
}

// The View menu: each item turns one way of showing the table on or off.
enum ViewItem : UINT {
  kViewRowHeader = 100,
  kViewLocked,
  kViewSplit,
  kViewGrayed,
  kViewColumnScroll,
};
struct ViewEntry {
  UINT id;
  const char* name;  // for --view
  const char* text;  // in the menu
};
const ViewEntry kViews[] = {
    {kViewRowHeader, "rowheader", "&Row Header"},
    {kViewLocked, "locked", "&Locked Columns"},
    {kViewSplit, "split", "&Split Window"},
    {kViewGrayed, "grayed", "&Grayed Headers"},
    {kViewColumnScroll, "columns", "Scroll by &Columns"},
};
HMENU g_viewMenu;
bool g_view[8];

bool SetView(UINT id, bool on) {
  BOOL ok = TRUE;
  switch (id) {
    case kViewRowHeader:
      if (on) {
        SendMessage(g_table, TBL_SetRowHdrTitle, 0, (LPARAM) "Row");
        SendMessage(g_table, TBL_SetRowHdrWidth, 60, 0);
      }
      ok = (BOOL)SendMessage(g_table, TBL_SetRowHdrFlags,
                             TBL_RowHdr_Visible | TBL_RowHdr_MarkEdits | TBL_RowHdr_Sizable, on);
      break;
    case kViewLocked:
      ok = (BOOL)SendMessage(g_table, TBL_SetLockedColumns, on ? 2 : 0, 0);
      break;
    case kViewSplit:
      ok = (BOOL)SendMessage(g_table, TBL_DefineSplit, on, on ? 3 : 0);
      if (ok && on && !SendMessage(g_table, TBL_GetSplitRows, 0, 0)) {
        // The split window holds the rows the user adds; the first one is ready.
        LRESULT row = SendMessage(g_table, TBL_InsertRow, 0, MAKELONG(TBL_MinRow, 0));
        if ((WORD)row != (WORD)TBL_TempRow && SendMessage(g_table, TBL_SetContextRow, 0, row)) {
          SendMessage(g_table, TBL_SetCellText, 1, (LPARAM) "(new row)");
          SendMessage(g_table, TBL_SetRowFlags, ROW_New, MAKELONG(row, 1));
        }
      }
      break;
    case kViewGrayed:
      ok = (BOOL)SendMessage(g_table, TBL_SetTableFlags, TBL_Flag_GrayedHeaders, on);
      break;
    case kViewColumnScroll:
      ok = (BOOL)SendMessage(g_table, TBL_SetTableFlags, TBL_Flag_HScrollByCols, on);
      break;
    default:
      return false;
  }
  if (!ok) return false;
  g_view[id - kViewRowHeader] = on;
  if (g_viewMenu) CheckMenuItem(g_viewMenu, id, on ? MF_CHECKED : MF_UNCHECKED);
  return true;
}

LRESULT MainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_COMMAND:
      if (wParam >= kViewRowHeader && wParam <= kViewColumnScroll) {
        SetView((UINT)wParam, !g_view[wParam - kViewRowHeader]);
        return 0;
      }
      break;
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
  SetWord(rec, tcpStyle1,
          TBL_Style1_Active | TBL_Style1_Discardable | TBL_Style1_SizableCols |
              TBL_Style1_MovableCols | TBL_Style1_SelectableCols | TBL_Style1_MovableSplit);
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
  SendMessage(g_table, TBL_SetHook, TBL_HookRowMark, (LPARAM)KrnProc(RowMark));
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
    "usage: tabledemo [--make-db [N]] [--no-scene] [--view LIST] [--screenshot FILE]\n"
    "                 [--exit-after MS] [--log FILE] [--input-log FILE] [--replay FILE]\n"
    "Shows the SQLite table TBLDEMO in a table window, its rows fetched as the user scrolls.\n"
    "  --make-db [N]      write the database TBLDEMO with N rows (100,000) and end\n"
    "  --no-scene         no scripted scene on the headless screen\n"
    "  --view LIST        turn on View menu settings: rowheader,locked,split,grayed,columns\n"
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
  std::string views;
  for (int i = 1; i < argc; i++) {
    if (DemoTakeOption(run, argc, argv, i)) continue;
    if (!strcmp(argv[i], "--make-db")) {
      makeRows = 100000;
      if (i + 1 < argc && argv[i + 1][0] != '-') makeRows = atol(argv[++i]);
    } else if (!strcmp(argv[i], "--view") && i + 1 < argc) {
      views = argv[++i];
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
  HMENU bar = CreateMenu();
  g_viewMenu = CreatePopupMenu();
  for (const ViewEntry& v : kViews) AppendMenu(g_viewMenu, MF_STRING, v.id, v.text);
  AppendMenu(bar, MF_POPUP, g_viewMenu, "&View");
  SetMenu(g_main, bar);
  for (const ViewEntry& v : kViews)
    if (strstr(views.c_str(), v.name) && !SetView(v.id, true))
      fprintf(stderr, "tabledemo: the view setting %s could not be made\n", v.name);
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
  // The right edges of the first columns in display order, on the screen.
  char edges[160] = "";
  int x = tl.x + (SendMessage(g_table, TBL_GetRowHdrFlags, TBL_RowHdr_Visible, 0)
                      ? (int)SendMessage(g_table, TBL_GetRowHdrWidth, 0, 0)
                      : 0);
  for (int k = 0, n = 0; k < 5; k++) {
    int c = (int)SendMessage(g_table, TBL_ColumnAtPos, k, 0);
    if (c < 0) break;
    x += (int)SendMessage(g_table, TBL_GetColumnWidth, c, 0);
    n += snprintf(edges + n, sizeof edges - n, " %d", x);
  }
  DemoLog("edges%s", edges);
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
