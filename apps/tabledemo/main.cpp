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
// Name, city (upper case) and amount are edited in place; id is protected. A validation hook
// refuses an amount that is not a number, and writes an edited row back to the database with a
// bound UPDATE when the focus leaves the row. A gauge column (a bitmap cell: full from an amount
// of 300 on) and an owner-drawn bar column show the amount.
// On the headless screen a short scene runs (Page Down, End and a Shift-click; with --edit-scene
// an amount edited and the view scrolled sideways under it), then a screenshot
// is written.
//   tabledemo [--make-db N] [--no-scene | --edit-scene] [--view LIST] [--screenshot FILE]
//             [--exit-after MS]
//             [--log FILE] [--input-log FILE] [--replay FILE]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "apps/demorun/demorun.h"
#include "platform/pellix/pellix.h"
#include "platform/win/controls/controls.h"
#include "platform/win/dialogs/dialogs.h"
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

// The columns of the select, then the four the demo adds.
enum Column { kId, kName, kCity, kAmount, kDate, kGauge, kBar, kPaid, kStatus, kColumns };
constexpr int kSelected = kDate + 1;
constexpr int kFullGauge = 300;  // amounts from here on show a full gauge
constexpr double kBarScale = 1000;  // the amount of a bar across the whole cell

WORD g_cursor, g_update;  // the result set's cursor; the cursor of the UPDATE
HWND g_main, g_table, g_status;
// The rows written back: the result set shows the rows as they were selected, so the values
// written are shown in their place when such a row is fetched again.
std::map<LONG, std::vector<std::string>> g_written;
LONG g_resultRows = -1;                    // rows of the result set, -1 unknown
std::vector<std::vector<char>> g_buffers;  // one select buffer per column
// The form view's button columns: "paid" a check box, "status" a radio group; their button data
// as the two dialogs write it. Their cells are the demo's own, kept here once the user changed
// them.
const char kPaidButtons[] = "Paid\0Y\0N\0";  // label, on, off, and the final zero
const char kStatusButtons[] = "Status\0Open\0O\0Held\0H\0Closed\0C";
std::map<LONG, std::string> g_paidCells, g_statusCells;
constexpr UINT kLogButtonCell = WM_USER + 101;

bool Run(WORD c, const char* sql) { return DbcCompile(c, sql, 0) && DbcExecute(c); }

bool Connect(WORD* cursor = &g_cursor) {
  int result = -1;
  if (cursor == &g_cursor && !DbcInit(nullptr, &result)) {
    fprintf(stderr, "tabledemo: the database client did not start (%d)\n", result);
    return false;
  }
  if (DbcConnect(cursor, kDatabase, kUser, "", 0) != 0) {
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

// The gauge and the bar of the context row follow its amount.
void ShowAmount(HWND table, const char* amount) {
  double v = atof(amount);
  SendMessage(table, TBL_SetCellText, kGauge, (LPARAM)(uintptr_t)(v >= kFullGauge ? 10002 : 10003));
  SendMessage(table, TBL_SetCellText, kBar, (LPARAM)amount);
}

// Hook 9: position the result set on the row and write its cells.
int FetchRow(int, HWND table, LONG row) {
  if (DbcFetchRowAt(g_cursor, row) != 0 || DbcFetch(g_cursor) != 0) return TBL_NoMoreRows;
  auto written = g_written.find(row);
  for (size_t c = 0; c < g_buffers.size(); c++) {
    BYTE len = 0, status = 0;
    DbcGetFetchedLength(g_cursor, (WORD)(c + 1), &len, &status);
    const char* text = status == dorStatusNull ? "" : g_buffers[c].data();
    if (written != g_written.end() && c >= kName && c <= kAmount)
      text = written->second[c - kName].c_str();
    SendMessage(table, TBL_SetCellText, (WPARAM)c, (LPARAM)text);
    if (c == kAmount) ShowAmount(table, text);
  }
  auto paid = g_paidCells.find(row), status = g_statusCells.find(row);
  static const char* const kStatusValues[] = {"O", "H", "C"};
  SendMessage(table, TBL_SetCellText, kPaid,
              (LPARAM)(paid != g_paidCells.end() ? paid->second.c_str() : row % 3 ? "N" : "Y"));
  SendMessage(table, TBL_SetCellText, kStatus,
              (LPARAM)(status != g_statusCells.end() ? status->second.c_str() : kStatusValues[row % 3]));
  return TBL_RowFetched;
}

// The text of a cell of the context row (the editor's text while it is edited).
std::string ContextText(HWND table, int column) {
  static HGLOBAL s_buffer;  // a far buffer for message 1064
  constexpr WORD kSize = 256;
  if (!s_buffer) s_buffer = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kSize);
  char* p = (char*)GlobalLock(s_buffer);
  FARPTR fp = NativeToFar(p);
  WORD rec[5] = {0, (WORD)column, LOWORD(fp), HIWORD(fp), kSize};
  SendMessage(table, TBL_GetCellText, 0, (LPARAM)rec);
  std::string text = p;
  GlobalUnlock(s_buffer);
  return text;
}

// An amount: a number with at most two decimals, or nothing.
bool IsAmount(const std::string& text) {
  if (text.empty()) return true;
  char* end = nullptr;
  strtod(text.c_str(), &end);
  return end && *end == 0 && text.find_first_not_of("0123456789.-") == std::string::npos;
}

LONG g_savedRow = -1;  // written back; its marks are cleared once the focus has left it

// Writes the edited row (the context row, in the owner's numbers) back: a bound UPDATE of its
// name, city and amount, by its id.
bool WriteBack(HWND table, LONG row) {
  std::vector<std::string> v = {ContextText(table, kName), ContextText(table, kCity),
                                ContextText(table, kAmount)};
  std::string id = ContextText(table, kId);
  bool ok = DbcCompile(g_update, "UPDATE TBLDEMO SET name = :1, city = :2, amount = :3 WHERE id = :4",
                       0);
  for (int k = 0; k < 3 && ok; k++)
    ok = DbcBind(g_update, (WORD)(k + 1), v[k].c_str(), (WORD)(v[k].size() + 1), 0, dorTypeString);
  ok = ok && DbcBind(g_update, 4, id.c_str(), (WORD)(id.size() + 1), 0, dorTypeString) &&
       DbcExecute(g_update) && DbcCommit(g_update);
  if (!ok) {
    WORD error = 0;
    DbcLastError(g_update, &error);
    char text[96];
    snprintf(text, sizeof text, "Row %ld could not be saved (error %u).", (long)row + 1, error);
    MessageBox(g_main, text, "Formidex Table Demo", MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  g_written[row] = v;
  ShowAmount(table, v[2].c_str());
  DemoLog("saved row %ld id %s name %s city %s amount %s", (long)row, id.c_str(), v[0].c_str(),
          v[1].c_str(), v[2].c_str());
  return true;
}

// Hook 20: the owner's validation. Leaving the amount's cell asks for a number; leaving an
// edited row writes it back.
int Validate(HWND table, int oldColumn, int oldRow, int newColumn, int newRow) {
  if (oldRow < 0) return 1;  // entering from no cell
  if (oldColumn == TBL_ColumnIdBase + kAmount && (oldColumn != newColumn || oldRow != newRow) &&
      !IsAmount(ContextText(table, kAmount))) {
    DemoLog("refused amount %s row %d", ContextText(table, kAmount).c_str(), oldRow);
    MessageBox(g_main, "The amount must be a number.", "Formidex Table Demo",
               MB_OK | MB_ICONEXCLAMATION);
    return 0;
  }
  if (oldColumn == 0 && newColumn == 0 && oldRow != newRow &&
      SendMessage(table, TBL_RowHasFlags, ROW_Edited, MAKELONG(oldRow, 0))) {
    if (!WriteBack(table, oldRow)) return 0;
    g_savedRow = oldRow;
  }
  return 1;
}

bool g_editScene;  // the editing scene waits for its editor
constexpr UINT kSceneStep = WM_USER + 100;
void SceneStep(int step);
void QueueEditSceneTyping();

// Hook 25: an editor opened; where its caret is, for the scripts.
void EditorOpened(HWND editor, LONG columnAndRow) {
  if (g_editScene) QueueEditSceneTyping();
  DemoLog("editor column %d row %d caret %d", (int)LOWORD(columnAndRow) - TBL_ColumnIdBase,
          (int)(short)HIWORD(columnAndRow), (int)LOWORD(SendMessage(editor, EM_GETSEL, 0, 0)));
}

// Hook 27: the bar column: a bar as long as the amount's share of 1,000.
void DrawBar(HWND table, int, int column, HDC hdc, RECT* rc) {
  double v = atof(ContextText(table, column - TBL_ColumnIdBase).c_str());
  int w = (int)((rc->right - rc->left - 4) * std::min(1.0, std::max(0.0, v / kBarScale)));
  HBRUSH brush = CreateSolidBrush(v >= kFullGauge ? RGB(0, 128, 0) : RGB(0, 0, 192));
  RECT bar{rc->left + 2, rc->top + 3, rc->left + 2 + w, rc->bottom - 3};
  FillRect(hdc, &bar, brush);
  DeleteObject(brush);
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

// The list, the form (with its navigation bar) or the fields alone; F2 goes round them.
void ShowKind(int kind) {
  if (!SendMessage(g_table, TBL_SetView, kind, 0))
    fprintf(stderr, "tabledemo: the view could not be made\n");
  DemoLog("view kind %d", (int)SendMessage(g_table, TBL_GetView, 0, 0));
  if (kind == TBL_ViewColumns) return;
  if (kind == TBL_ViewForm) {  // where the record buttons lie on the screen, for the scripts
    char text[160] = "nav";
    for (int id = 32758, n = 3; id <= 32761; id++) {
      RECT r;
      GetWindowRect(GetDlgItem(g_table, id), &r);
      n += snprintf(text + n, sizeof text - n, " %d %d", (int)(r.left + r.right) / 2,
                    (int)(r.top + r.bottom) / 2);
    }
    DemoLog("%s", text);
  }
  // The button fields go to the right of the others (the first time the fields are laid out).
  UpdateWindow(g_table);
  static bool s_placed;
  if (!s_placed) {
    s_placed = true;
    SendMessage(g_table, TBL_PlaceField, kPaid, MAKELONG(288, 16));
    SendMessage(g_table, TBL_PlaceField, kStatus, MAKELONG(288, 104));
    UpdateWindow(g_table);
  }
  // The check box, the name's label and the city's field, on the screen.
  HWND frame = GetDlgItem(g_table, TBL_ColumnIdBase + kPaid + kColumns);
  RECT box{};
  if (frame) GetWindowRect(GetWindow(frame, GW_CHILD), &box);
  WORD m[11] = {};
  SendMessage(g_table, TBL_GetMetrics, 0, (LPARAM)m);
  LONG name = (LONG)SendMessage(g_table, TBL_GetFieldPlace, kName, 0);
  LONG city = (LONG)SendMessage(g_table, TBL_GetFieldPlace, kCity, 0);
  POINT label{(short)LOWORD(name) - m[2] - 6, (short)HIWORD(name) + m[0] + 4};
  POINT field{(short)LOWORD(city) + 10, (short)HIWORD(city) + m[0] + 6};
  ClientToScreen(g_table, &label);
  ClientToScreen(g_table, &field);
  DemoLog("fields paid %d %d label %d %d field %d %d", (int)box.left + 6,
          (int)(box.top + box.bottom) / 2, (int)label.x, (int)label.y, (int)field.x,
          (int)field.y);
}

// After each message, what it changed shows in the status line (scrolling tells the owner
// nothing, so the status follows the table this way).
bool FollowTable(MSG* m) {
  if (m->message == WM_KEYDOWN && m->wParam == VK_F2 && g_table) {
    ShowKind((int)SendMessage(g_table, TBL_GetView, 0, 0) % 3 + 1);
    return true;
  }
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
LRESULT Notify(HWND table, WORD code, int id) {
  if (code == TBN_FocusRow && g_savedRow >= 0) {  // the saved row is no longer edited
    SendMessage(table, TBL_SetRowFlags, ROW_Edited, MAKELONG(g_savedRow, 0));
    SendMessage(table, TBL_PaintRowHeaders, TRUE, MAKELONG(g_savedRow, g_savedRow));
    g_savedRow = -1;
  }
  if (code == TBN_RowEdited) {  // the row header's mark shows it
    int focus = (short)SendMessage(table, TBL_GetFocusRow, 0, 0);
    SendMessage(table, TBL_PaintRowHeaders, TRUE, MAKELONG(focus, focus));
  }
  if (code == TBN_CaretMoved) {
    WORD rec[2] = {};
    SendMessage(table, TBL_GetFocus, 0, (LPARAM)rec);
    if (rec[1]) DemoLog("caret %d", (int)LOWORD(SendMessage((HWND)rec[1], EM_GETSEL, 0, 0)));
  }
  if (code == TBN_EditEnded) DemoLog("edit ended");
  if (code == TBN_Changed && ((WORD)id == TBL_ColumnIdBase + kPaid ||
                              (WORD)id == TBL_ColumnIdBase + kStatus))
    PostMessage(g_main, kLogButtonCell, (WORD)id - TBL_ColumnIdBase, 0);  // once it is stored
  if (code == TBN_ButtonColumn) DemoLog("button column %d", (int)(WORD)id - TBL_ColumnIdBase);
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
  if (flags & ROW_Edited) TextOut(hdc, rc->right - 12, rc->top, "*", 1);  // edited, not saved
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
enum : UINT { kDefineCheckBox = 120, kDefineRadioGroup };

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

// A button cell the user changed: kept for the row, and logged.
void LogButtonCell(int column) {
  LONG row = (short)SendMessage(g_table, TBL_GetFocusRow, 0, 0);
  SendMessage(g_table, TBL_SetContextRow, 0, MAKELONG(row, 0));
  std::string text = ContextText(g_table, column);
  (column == kPaid ? g_paidCells : g_statusCells)[row] = text;
  DemoLog("cell %s row %ld %s", column == kPaid ? "paid" : "status", (long)row, text.c_str());
}

LRESULT MainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case kSceneStep:
      SceneStep((int)wParam);
      return 0;
    case kLogButtonCell:
      LogButtonCell((int)wParam);
      return 0;
    case WM_COMMAND:
      if (wParam >= kViewRowHeader && wParam <= kViewColumnScroll) {
        SetView((UINT)wParam, !g_view[wParam - kViewRowHeader]);
        return 0;
      }
      if (wParam == kDefineCheckBox || wParam == kDefineRadioGroup) {  // form views only
        if (!SendMessage(g_table, wParam == kDefineCheckBox ? TBL_DefineCheckColumn
                                                             : TBL_DefineRadioColumn,
                         wParam == kDefineCheckBox ? kPaid : kStatus, 0))
          DemoLog("button dialog ended without a change");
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
// A column's button data and button word travel in its definition.
struct Buttons {
  std::string data;
  WORD word = 0;
};

HGLOBAL MakeRecord(const std::vector<std::string>& titles, const std::vector<WORD>& widths,
                   const std::vector<WORD>& lengths, const std::vector<DWORD>& flags,
                   const std::vector<BYTE>& types, const std::vector<Buttons>& buttons) {
  size_t n = titles.size(), size = tcpColumnDefs + n * tcdSize;
  for (const std::string& t : titles) size += t.size() + 1;
  for (const Buttons& b : buttons) size += b.data.size();
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  BYTE* rec = h ? (BYTE*)GlobalLock(h) : nullptr;
  if (!rec) return 0;
  SetWord(rec, tcpColumns, (WORD)n);
  SetWord(rec, tcpRowsWanted, 400);
  SetWord(rec, tcpViewKind, TBL_ViewColumns);
  SetWord(rec, tcpStyle1,
          TBL_Style1_Active | TBL_Style1_Discardable | TBL_Style1_SizableCols |
              TBL_Style1_MovableCols | TBL_Style1_SelectableCols | TBL_Style1_MovableSplit);
  SetWord(rec, tcpStyle2, TBL_Style2_MovableFields);  // the form view's fields can be dragged
  SetWord(rec, tcpRowHdrColumn, 0xFFFF);
  size_t at = tcpColumnDefs + n * tcdSize;
  for (size_t i = 0; i < n; i++) {
    BYTE* d = rec + tcpColumnDefs + i * tcdSize;
    SetWord(d, tcdWidth, widths[i]);
    SetWord(d, tcdMaxLength, lengths[i]);
    SetDword(d, tcdFlags, flags[i]);
    SetByte(d, tcdCellType, types[i]);
    memcpy(rec + at, titles[i].c_str(), titles[i].size() + 1);
    SetDword(d, tcdTitle, NativeToFar(rec + at));
    at += titles[i].size() + 1;
    if (!buttons[i].data.empty()) {
      memcpy(rec + at, buttons[i].data.data(), buttons[i].data.size());
      SetWord(d, tcdButtonSize, (WORD)buttons[i].data.size());
      SetDword(d, tcdButtonData, NativeToFar(rec + at));
      SetWord(d, tcdButtonWord, buttons[i].word);
      at += buttons[i].data.size();
    }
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
  std::vector<WORD> widths, lengths;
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
    lengths.push_back((WORD)std::min(chars, 255));  // the form view's field heights follow it
    flags.push_back(COL_Visible | (ext == dorExtNumber ? (DWORD)COL_RightJustify : 0u));
    g_buffers.emplace_back(256);
    DbcSetSelectBuffer(g_cursor, c, dorTypeString, g_buffers.back().data(), 255);
  }
  if (count != kSelected) {
    fprintf(stderr, "tabledemo: the table TBLDEMO has %d columns, not %d\n", count, kSelected);
    return false;
  }
  flags[kId] |= COL_Editable | COL_Protected;
  flags[kName] |= COL_Editable;
  flags[kCity] |= COL_Editable | COL_Uppercase;
  flags[kAmount] |= COL_Editable | COL_RightJustify;
  std::vector<BYTE> types(kColumns, TBL_CellText);
  titles.push_back("gauge"), widths.push_back(72), flags.push_back(COL_Visible);
  lengths.push_back(16);
  types[kGauge] = TBL_CellBitmap;
  titles.push_back("bar"), widths.push_back(90), flags.push_back(COL_Visible);
  lengths.push_back(16);
  types[kBar] = TBL_CellOwnerDrawn;
  // Shown as text in the list; a check box and a radio group (default "Open") in the form.
  std::vector<Buttons> buttons(kColumns);
  titles.push_back("paid"), widths.push_back(48), lengths.push_back(1);
  flags.push_back(COL_Visible | COL_Editable | COL_CheckBox);
  buttons[kPaid] = {std::string(kPaidButtons, sizeof kPaidButtons), 0};
  titles.push_back("status"), widths.push_back(56), lengths.push_back(1);
  flags.push_back(COL_Visible | COL_Editable | COL_RadioButtons);
  buttons[kStatus] = {std::string(kStatusButtons, sizeof kStatusButtons), 1};
  if (!Connect(&g_update)) return false;
  HGLOBAL rec = MakeRecord(titles, widths, lengths, flags, types, buttons);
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
  SendMessage(g_table, TBL_SetHook, TBL_HookValidate, (LPARAM)KrnProc(Validate));
  SendMessage(g_table, TBL_SetHook, TBL_HookEditorCreated, (LPARAM)KrnProc(EditorOpened));
  SendMessage(g_table, TBL_SetHook, TBL_HookOwnerDraw, (LPARAM)KrnProc(DrawBar));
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

// The editing scene: a click into the amount of the fourth row (a column that scrolls), a digit
// typed, then the view scrolled right step by step until the cell slides under the locked
// columns: the editor moves with its cell and is cut off at the locked columns.
void QueueEditScene() {
  RECT rc;
  GetWindowRect(g_table, &rc);
  WORD m[11] = {};
  SendMessage(g_table, TBL_GetMetrics, 0, (LPARAM)m);
  int x = rc.left, row = rc.top + m[0] + m[1] * 3 + m[1] / 2;
  if (SendMessage(g_table, TBL_GetRowHdrFlags, TBL_RowHdr_Visible, 0))
    x += (int)SendMessage(g_table, TBL_GetRowHdrWidth, 0, 0);
  for (int k = 0; k <= kAmount; k++) {
    int c = (int)SendMessage(g_table, TBL_ColumnAtPos, k, 0);
    x += (int)SendMessage(g_table, TBL_GetColumnWidth, c, 0);
  }
  x -= 6;  // at the end of the right-justified amount
  UserQueueMouseInput(WM_MOUSEMOVE, x, row);
  UserQueueMouseInput(WM_LBUTTONDOWN, x, row);
  UserQueueMouseInput(WM_LBUTTONUP, x, row);
  g_editScene = true;  // the rest when the editor is open (input goes where the focus was)
}

void QueueEditSceneTyping() {
  g_editScene = false;
  UserQueueKeyInput('5', TRUE, '5');
  UserQueueKeyInput('5', FALSE, 0);
  PostMessage(g_main, kSceneStep, 0, 0);
}

// One step of the scene's scrolling, until the editor is cut off at the locked columns.
void SceneStep(int step) {
  HWND editor = GetFocus(), clip = GetParent(editor);
  RECT e, c;
  GetWindowRect(editor, &e);
  GetWindowRect(clip, &c);
  if (clip == g_table || e.left + 8 < c.left || step > 60) return;
  SendMessage(g_table, WM_HSCROLL, SB_LINEDOWN, 0);
  PostMessage(g_main, kSceneStep, step + 1, 0);
}

const char kUsage[] =
    "usage: tabledemo [--make-db [N]] [--no-scene | --edit-scene] [--view LIST]\n"
    "                 [--kind K] [--screenshot FILE]\n"
    "                 [--exit-after MS] [--log FILE] [--input-log FILE] [--replay FILE]\n"
    "Shows the SQLite table TBLDEMO in a table window, its rows fetched as the user scrolls.\n"
    "  --make-db [N]      write the database TBLDEMO with N rows (100,000) and end\n"
    "  --no-scene         no scripted scene on the headless screen\n"
    "  --edit-scene       the headless scene edits an amount and scrolls the editor sideways\n"
    "  --view LIST        turn on View menu settings: rowheader,locked,split,grayed,columns\n"
    "  --kind K           start in view kind K: 1 list, 2 form, 3 fields alone (F2 cycles)\n"
    "  --screenshot FILE  write a PNG picture of the screen to FILE at the end\n"
    "  --exit-after MS    end after MS milliseconds (2000 on the headless screen)\n"
    "  --log FILE         write the focus row and the top row to FILE as they change\n"
    "  --input-log FILE   write the host's input to FILE; --replay FILE plays such a file\n"
    "  --help             show this text\n";

}  // namespace

int main(int argc, char** argv) {
  DemoRun run{"tabledemo"};
  long makeRows = -1;
  bool scene = true, editScene = false;
  std::string views;
  int kind = TBL_ViewColumns;
  for (int i = 1; i < argc; i++) {
    if (DemoTakeOption(run, argc, argv, i)) continue;
    if (!strcmp(argv[i], "--make-db")) {
      makeRows = 100000;
      if (i + 1 < argc && argv[i + 1][0] != '-') makeRows = atol(argv[++i]);
    } else if (!strcmp(argv[i], "--view") && i + 1 < argc) {
      views = argv[++i];
    } else if (!strcmp(argv[i], "--kind") && i + 1 < argc) {
      kind = atoi(argv[++i]);
    } else if (!strcmp(argv[i], "--no-scene")) {
      scene = false;
    } else if (!strcmp(argv[i], "--edit-scene")) {
      editScene = true;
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
  if (!CtlRegisterClasses(inst) || !PlxStartup(inst) || !TblRegisterTableClasses(inst, 0)) {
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
  HMENU columns = CreatePopupMenu();
  AppendMenu(columns, MF_STRING, kDefineCheckBox, "Define &Check Box...");
  AppendMenu(columns, MF_STRING, kDefineRadioGroup, "Define &Radio Group...");
  AppendMenu(bar, MF_POPUP, columns, "&Columns");
  SetMenu(g_main, bar);
  for (const ViewEntry& v : kViews)
    if (strstr(views.c_str(), v.name) && !SetView(v.id, true))
      fprintf(stderr, "tabledemo: the view setting %s could not be made\n", v.name);
  if (kind != TBL_ViewColumns) ShowKind(kind);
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
  } else if (run.headless && editScene) {
    QueueEditScene();
  } else if (run.headless && scene) {
    QueueScene();
  }
  int code = DemoLoop(run, FollowTable);
  DbcDisconnect(g_update);
  DbcDisconnect(g_cursor);
  DbcExit();
  return code;
}
