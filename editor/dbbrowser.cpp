// The Database Browser and its three dialogs (Select Database for Browsing, Column Details,
// Show SQL Plan): the browser state, the layout by thirds and halves, the tables and columns
// lists through the catalog commands, the tool bar's commands, the status prompts, and the
// result table filled with every row of a SELECT or catalog command. All database work goes
// through the SQL run time's Sql Handle set aside for the browser and the Dbc* wrappers.
#include "editor/dbbrowser.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "builtins/tables.h"
#include "editor/oed.h"
#include "editor/options.h"
#include "fed/tableglue.h"
#include "platform/win/win.h"
#include "resources/fdxids.h"
#include "shell/mem.h"
#include "shell/msgbox.h"
#include "sql/dbc.h"
#include "sql/sqlrt.h"
#include "table/table.h"

namespace {

constexpr UINT kHelpMessage = 0x83FF;
constexpr UINT kStatusTimer = 1;
constexpr char kDefaultUser[] = "SYSADM";   // the browse user when none was given
constexpr int kNameRoom = 64, kTableRoom = 130, kConnectRoom = 64;
constexpr int kPlanRoom = 2000;

// The browser's eight tool bar buttons: {x, x in the bitmaps, command}.
constexpr short kButtons[] = {
    6,   6,   kDbbCmdDatabase, 31,  31,  kDbbCmdDisconnect, 74,  74,  kDbbCmdExecute,
    98,  98,  kDbbCmdPlan,     122, 122, kDbbCmdColumns,    156, 156, kDbbCmdCut,
    180, 180, kDbbCmdCopy,     204, 204, kDbbCmdPaste,
};
// Each button takes three shorts, so the 24 numbers above make 8 buttons; a button added with
// fewer than three would shift the commands after it.
constexpr int kButtonCount = sizeof kButtons / sizeof kButtons[0] / 3;
// The status prompt of each command's button.
struct Prompt { int command; UINT text; };
// Looked up by command, not by position, so the order may differ from kButtons. The browser also
// hides the dialog children with these ids when it opens.
constexpr Prompt kPrompts[] = {
    {kDbbCmdDatabase, 5056}, {kDbbCmdExecute, 5057}, {kDbbCmdDisconnect, 5058}, {kDbbCmdColumns, 5059},
    {kDbbCmdPlan, 5060},     {kDbbCmdCut, 5061},     {kDbbCmdCopy, 5062},       {kDbbCmdPaste, 5063},
};

// One instance serves the browser window and its dialogs. The handle and the connection outlive
// the window: closing the browser clears only window and editProc, while Disconnect and
// DbbShutdown end the rest. A nonzero cursor is the test for being connected.
struct Browser {
  HWND window = 0;
  int handle = 0;                 // the Sql Handle set aside for the browser
  WORD cursor = 0;                // its client cursor while connected
  char database[kNameRoom] = "";
  char user[kNameRoom] = "";
  // Either a bare name or creator.name, empty while no table is chosen. Two names of 64
  // characters, the dot and the terminator fill exactly 130.
  char table[kTableRoom] = "";
  WNDPROC editProc = 0;           // the SQL edit's class procedure under the subclass
  HBITMAP up = 0, down = 0;
};
Browser g;

// ---- helpers ------------------------------------------------------------------------------------

std::string Text(UINT id) {
  char buf[256] = "";
  LoadString(KrnProgramInstance(), id, buf, sizeof buf);
  return buf;
}

// Cuts text that is too long, terminates the result, and turns a null source into an empty string.
void Copy(char* to, int room, const char* from) { snprintf(to, (size_t)room, "%s", from ? from : ""); }

std::string WindowText(HWND w) {
  int n = GetWindowTextLength(w);
  // One character more than the text length gives GetWindowText room for its terminator; the
  // string is then cut to the count really copied, which leaves it empty on failure.
  std::string s((size_t)(n > 0 ? n : 0) + 1, '\0');
  int got = GetWindowText(w, &s[0], (int)s.size());
  s.resize((size_t)(got > 0 ? got : 0));
  return s;
}

// One trailing ";" (blanks after it too) taken off a statement.
void DropSemicolon(std::string* text) {
  // Blanks are skipped only to find the last real character. "SELECT 1; " becomes "SELECT 1", and
  // text without a final semicolon keeps its trailing blanks.
  size_t end = text->find_last_not_of(" \t\r\n");
  if (end != std::string::npos && (*text)[end] == ';') text->erase(end);
}

// Restores the previous cursor when the scope ends, so the early returns of the functions that use
// it need no cleanup of their own.
struct WaitCursor {
  HCURSOR old;
  WaitCursor() : old(SetCursor(LoadCursor(0, IDC_WAIT))) {}
  ~WaitCursor() { SetCursor(old); }
};

void SetCaption(HWND dlg) {
  if (!dlg) return;
  char buf[256];
  // String 2761 serves as the format and takes the database name as its one argument.
  if (g.cursor) snprintf(buf, sizeof buf, Text(2761).c_str(), g.database);
  else Copy(buf, sizeof buf, Text(2762).c_str());
  SetWindowText(dlg, buf);
}

// A catalog condition's value: written as it is, or in single quotes when it holds a character
// that would end it (the catalog command reads '' as a quote inside quotes).
std::string CatalogValue(const std::string& v) {
  // An empty value is quoted too, as '', so that the condition still has a value. A'B is written
  // as 'A''B', while ORDERS stays bare.
  if (!v.empty() && v.find_first_of(",' \t\r\n") == std::string::npos) return v;
  std::string q = "'";
  for (char c : v) q += c == '\'' ? std::string("''") : std::string(1, c);
  return q + "'";
}

// The chosen table as creator and table: split at the first ".", or the browse user's.
void SplitTable(std::string* creator, std::string* table) {
  // Reverses the naming in FillTables: APP.ORDERS gives creator APP and table ORDERS, while plain
  // ORDERS belongs to the browse user, whose name was left off there.
  std::string t = g.table;
  size_t dot = t.find('.');
  if (dot == std::string::npos) {
    *creator = g.user;
    *table = t;
  } else {
    *creator = t.substr(0, dot);
    *table = t.substr(dot + 1);
  }
}

std::string ColumnsCommand(const char* select) {
  // For the entry APP.ORDERS and COLNAME this builds CATALOG COLUMN TBNAME=ORDERS,CREATOR=APP
  // SELECT COLNAME.
  std::string creator, table;
  SplitTable(&creator, &table);
  return "CATALOG COLUMN TBNAME=" + CatalogValue(table) + ",CREATOR=" + CatalogValue(creator) +
         " SELECT " + select;
}

// Runs a catalog command on the browse cursor and calls each(row) with the first two columns
// of every row (at most room - 1 characters each); commits afterwards.
template <class Each>
void RunCatalog(const std::string& command, int room, Each each) {
  // The buffers are handed to the cursor once and filled anew by each fetch, so they must stay in
  // place until the loop ends. Fetched lengths come back in a BYTE, which the callers' rooms of 65
  // and 51 fit.
  std::vector<char> a((size_t)room), b((size_t)room);
  if (DbcCompile(g.cursor, command.c_str(), 0) && DbcExecute(g.cursor)) {
    BYTE columns = DbcColumnCount(g.cursor, nullptr);
    DbcSetSelectBuffer(g.cursor, 1, dorTypeString, a.data(), (WORD)(room - 1));
    // A command with a single column gets no second buffer, and the callback then receives an
    // empty second string.
    if (columns > 1) DbcSetSelectBuffer(g.cursor, 2, dorTypeString, b.data(), (WORD)(room - 1));
    while (DbcFetch(g.cursor) == 0) {
      BYTE la = 0, lb = 0, status = 0;
      DbcGetFetchedLength(g.cursor, 1, &la, &status);
      if (columns > 1) DbcGetFetchedLength(g.cursor, 2, &lb, &status);
      each(std::string(a.data(), la), std::string(b.data(), columns > 1 ? lb : 0));
    }
  } else {
    SqlReportError(g.handle);
  }
  // Reached after a failed command as well, so neither outcome leaves a transaction open on the
  // browse cursor.
  DbcCommit(g.cursor);
}

void FillTables(HWND dlg) {
  WaitCursor wait;
  // Both lists are emptied before the connection is tested, so that a browser without one shows no
  // leftover names.
  SendDlgItemMessage(dlg, kDbbTables, LB_RESETCONTENT, 0, 0);
  SendDlgItemMessage(dlg, kDbbColumns, LB_RESETCONTENT, 0, 0);
  if (!g.cursor) return;
  RunCatalog("CATALOG TABLE SELECT TBNAME, CREATOR", kNameRoom + 1, [&](const std::string& name,
                                                                         const std::string& creator) {
    // The creator is shown only when it differs from the browse user, without regard to case. For
    // user APP, table ORDERS of app is listed as ORDERS and table T1 of SYS as SYS.T1.
    std::string entry = lstrcmpi(creator.c_str(), g.user) != 0 ? creator + "." + name : name;
    SendDlgItemMessage(dlg, kDbbTables, LB_ADDSTRING, 0, (LPARAM)entry.c_str());
  });
}

void FillColumns(HWND dlg) {
  WaitCursor wait;
  HWND list = GetDlgItem(dlg, kDbbTables);
  LRESULT sel = SendMessage(list, LB_GETCURSEL, 0, 0);
  // LB_GETCURSEL answers a negative value when nothing is selected; the chosen table and the
  // column list then stay as they are.
  if (sel < 0) return;
  char entry[kTableRoom] = "";
  // LB_GETTEXT takes no buffer size, so the length is checked first. The longest entry FillTables
  // makes is 64 + 1 + 64 = 129 characters, which just fits with its terminator.
  if (SendMessage(list, LB_GETTEXTLEN, (WPARAM)sel, 0) < kTableRoom)
    SendMessage(list, LB_GETTEXT, (WPARAM)sel, (LPARAM)entry);
  // Remembered here for Column Details, which builds its command from g.table and not from the
  // list.
  Copy(g.table, sizeof g.table, entry);
  SendDlgItemMessage(dlg, kDbbColumns, LB_RESETCONTENT, 0, 0);
  if (!g.cursor) return;
  RunCatalog(ColumnsCommand("COLNAME"), 51, [&](const std::string& column, const std::string&) {
    SendDlgItemMessage(dlg, kDbbColumns, LB_ADDSTRING, 0, (LPARAM)column.c_str());
  });
}

// ---- the result table -------------------------------------------------------------------------

// A child's rectangle in the dialog's client area.
RECT ChildRect(HWND dlg, int id) {
  // A missing child answers an all-zero rectangle, so callers can compute with the result without
  // a test.
  RECT r = {};
  HWND w = GetDlgItem(dlg, id);
  if (!w) return r;
  GetWindowRect(w, &r);
  POINT a = {r.left, r.top}, b = {r.right, r.bottom};
  ScreenToClient(dlg, &a);
  ScreenToClient(dlg, &b);
  return RECT{a.x, a.y, b.x, b.y};
}


// A procedure as the creation record holds it: the token of the procedure taken as a WNDPROC.
template <class F>
WNDPROC ProcToken(F* fn) { return reinterpret_cast<WNDPROC>(reinterpret_cast<void (*)()>(fn)); }

// A table window in place of the placeholder control, with its id, border and child style.
HWND CreateResultTable(HWND dlg, int id) {
  HWND placeholder = GetDlgItem(dlg, id);
  if (!placeholder) return 0;
  // The rectangle has to be read before the placeholder is destroyed. The new window takes over
  // its id, so later GetDlgItem calls and Layout find the table where the placeholder was.
  RECT r = ChildRect(dlg, id);
  DestroyWindow(placeholder);
  // The record ends where column definitions would start, because the table is created with none;
  // PopulateResult brings the columns later.
  BYTE rec[tcpColumnDefs] = {};
  SetWord(rec, tcpColumns, 0);
  SetWord(rec, tcpRowsWanted, 6000);
  SetWord(rec, tcpViewKind, TBL_ViewColumns);
  SetWord(rec, tcpStyle1, 0x0002 | 0x0004 | 0x0008 | 0x0100 | 0x2000 | 0x4000 | 0x8000);
  SetWord(rec, tcpStyle2, 0x0008 | 0x0010);
  SetWord(rec, tcpFont, (WORD)GetStockObject(ANSI_VAR_FONT));
  SetWord(rec, tcpRowHdrFlags, TBL_RowHdr_MarkEdits | TBL_RowHdr_Visible);
  SetWord(rec, tcpRowHdrWidth, (WORD)GetSystemMetrics(SM_CXHTHUMB));
  SetWord(rec, tcpRowHdrColumn, 0xFFFF);
  SetDword(rec, tcpUnused1, (DWORD)UserProcToLong(ProcToken(&MemLocalAlloc)));   // not read
  SetDword(rec, tcpUnused2, (DWORD)UserProcToLong(ProcToken(&MemLocalReAlloc)));
  SetDword(rec, tcpGlobalAllocHook, (DWORD)UserProcToLong(ProcToken(&MemGlobalAlloc)));
  SetDword(rec, tcpGlobalReAllocHook, (DWORD)UserProcToLong(ProcToken(&MemGlobalReAlloc)));
  HWND table = CreateWindow("Fdx:ChildTable", nullptr, WS_CHILD | WS_BORDER | WS_VISIBLE | WS_TABSTOP,
                            r.left, r.top, r.right - r.left, r.bottom - r.top, dlg, (HMENU)(intptr_t)id,
                            KrnProgramInstance(), rec);
  // From here on the table asks DbbFetchRow for its rows.
  if (table) WobSetTableHook(table, TGH_FETCHROW, KrnProc(DbbFetchRow));
  return table;
}

// Fills a result table with every row of a SELECT or catalog command on the browse handle, in
// new columns titled from its select list (the old ones go first, so that this holds while an
// application runs too).
void PopulateResult(HWND table, const std::string& statement) {
  SendMessage(table, TBL_DestroyColumns, 0, 0);
  SqlPopulateTable(table, (WORD)g.handle, statement, KOR_TBL_FILLALL);
}

// A SELECT or catalog command into the result table; any other statement executed.
void Execute(HWND dlg) {
  HWND frame = OedFrameWindow();
  // The connection is tested before the text, so an unconnected browser reports 3413 even when the
  // edit is empty.
  if (!g.cursor) {
    MsgBoxId(frame, 3413, MB_ICONEXCLAMATION);
    return;
  }
  std::string text = WindowText(GetDlgItem(dlg, kDbbSqlEdit));
  if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
    MsgBoxId(frame, 3412, MB_ICONEXCLAMATION);
    return;
  }
  DropSemicolon(&text);
  WaitCursor wait;
  // Statements that return rows go to the table. Others are prepared and executed on the handle,
  // and message 2031 appears only when both steps succeed; the WM_TIMER case of the browser later
  // puts the idle prompt back.
  if (SqlIsSelectOrCatalog(text.c_str())) {
    PopulateResult(GetDlgItem(dlg, kDbbResult), text);
  } else if (SqlPrepare(g.handle, text.c_str()) && SqlExecuteCursor(g.handle, FALSE)) {
    OedStatusTextId(dlg, kDbbStatus, 2031, kStatusTimer);
  }
  // The handle's slot holds this same cursor, so an INSERT executed above is committed at once;
  // the browser offers no rollback.
  DbcCommit(g.cursor);
}

void Disconnect(HWND dlg) {
  // Calling this without a connection does nothing, which lets DbbShutdown call it
  // unconditionally.
  if (!g.cursor) return;
  DbcDisconnect(g.cursor);
  g.cursor = 0;
  // Only the connection leaves the slot. The browser mark stays, so the handle remains set aside
  // and the next connect reuses it.
  if (SqlCursorSlot* s = SqlSlot(g.handle)) {
    s->cursor = 0;
    s->flags = SQLF_BROWSER;
  }
  g.database[0] = g.user[0] = g.table[0] = 0;
  // DbbShutdown passes no dialog, since its window is already gone; only the state is reset then.
  if (dlg) {
    SendDlgItemMessage(dlg, kDbbTables, LB_RESETCONTENT, 0, 0);
    SendDlgItemMessage(dlg, kDbbColumns, LB_RESETCONTENT, 0, 0);
    SetCaption(dlg);
  }
}

void SelectDatabase(HWND dlg) {
  // Runs modally and reports nothing back: callers read g.cursor afterwards to learn whether there
  // is a connection.
  DialogBox(KrnProgramInstance(), MAKEINTRESOURCE(kDbbSelectDialog), dlg, (DLGPROC)DLGFNSELECTDATABASE);
}

// ---- layout, prompts and the SQL edit -----------------------------------------------------------

void Place(HWND dlg, int id, int x, int y, int cx, int cy) {
  // Sizes below zero are raised to zero, as the subtractions in Layout can go negative in a small
  // window.
  if (HWND w = GetDlgItem(dlg, id)) MoveWindow(w, x, y, cx > 0 ? cx : 0, cy > 0 ? cy : 0, TRUE);
}

void Layout(HWND dlg) {
  RECT client;
  GetClientRect(dlg, &client);
  RECT marker = ChildRect(dlg, kDbbSizeMarker);
  // The hidden marker sets the smallest layout. With the marker at x 400, a client area 300 wide
  // is still laid out for 400 and its right part is cut off.
  int width = client.right > marker.left ? client.right : marker.left;
  int height = client.bottom > marker.top ? client.bottom : marker.top;
  HWND bar = GetDlgItem(dlg, kDbbToolBar);
  Place(dlg, kDbbToolBar, 0, 0, width, OedToolBarHeight(bar));
  int statusHeight = GetSystemMetrics(SM_CYMENU) + 1;
  Place(dlg, kDbbStatus, 0, height - statusHeight, width, statusHeight);
  // For 640 by 480 with a status bar of 20, third is 160 and half is 320. The tables list is 313
  // wide, and the columns list runs from 325 to 634.
  int third = (height - client.top) / 3, half = (width - client.left) / 2;
  RECT tables = ChildRect(dlg, kDbbTables);
  Place(dlg, kDbbTables, tables.left, tables.top, half - 7, third - tables.top - 7);
  RECT columns = ChildRect(dlg, kDbbColumns);
  Place(dlg, kDbbColumns, half + 5, columns.top, half - 11, third - columns.top - 7);
  RECT label = ChildRect(dlg, kDbbColumnsLabel);
  Place(dlg, kDbbColumnsLabel, half + 5, label.top, label.right - label.left, label.bottom - label.top);
  RECT group = ChildRect(dlg, kDbbSqlGroup);
  // Continuing with 640 by 480: the group starts at 155 and is 302 high, ending at 457, just above
  // the status bar at 460.
  int gy = third - 5, gw = width - 4 - group.left, gh = 2 * third - statusHeight + 2;
  Place(dlg, kDbbSqlGroup, group.left, gy, gw, gh);
  // In the same example the edit starts at 170 and is 84 high; the result table follows at 258 and
  // ends at 445, 12 above the bottom of the group.
  int ex = group.left + 8, ey = gy + 15, ew = gw - 16, eh = gh / 3 - 16;
  Place(dlg, kDbbSqlEdit, ex, ey, ew, eh);
  Place(dlg, kDbbResult, ex, ey + eh + 4, ew, gy + gh - 12 - (ey + eh + 4));
}

// The status prompt for the child under the pointer.
void ShowPrompt(HWND dlg, HWND child) {
  // The idle prompt, kept for any other child and for the gaps between buttons.
  UINT text = 5050;
  if (child == GetDlgItem(dlg, kDbbSqlEdit)) {
    text = 5055;
  } else if (child == GetDlgItem(dlg, kDbbToolBar)) {
    POINT pt;
    GetCursorPos(&pt);
    ScreenToClient(child, &pt);
    for (int i = 0; i < kButtonCount; i++) {
      // Each button covers 25 pixels, and only x is tested. Neighbours such as 74 and 98 share the
      // pixel at 98; the loop does not stop at a match, so the later button's prompt wins there.
      if (pt.x < kButtons[3 * i] || pt.x >= kButtons[3 * i] + 25) continue;
      for (const Prompt& p : kPrompts)
        if (p.command == kButtons[3 * i + 2]) text = p.text;
    }
  }
  OedStatusTextId(dlg, kDbbStatus, text, 0);
}

// The SQL edit: Ctrl+E, Ctrl+Enter, Alt+E and a right-button release execute the statement.
LRESULT DBBEDITWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Ctrl+E arrives as character 5 and Ctrl+Enter as 10. Plain Enter arrives as 13 and so still
  // reaches the edit as a line break.
  bool execute = (msg == WM_CHAR && (wParam == 5 || wParam == 10)) || msg == WM_RBUTTONUP ||
                 (msg == WM_SYSCHAR && (wParam == 'e' || wParam == 'E'));
  if (execute) {
    // Sent as a command, so the keys take the same path as the Execute button. The message ends
    // here and the edit never sees the character or the button release.
    SendMessage(GetParent(hwnd), WM_COMMAND, kDbbCmdExecute, 0);
    return 0;
  }
  return g.editProc ? CallWindowProc(g.editProc, hwnd, msg, wParam, lParam)
                    : DefWindowProc(hwnd, msg, wParam, lParam);
}

void Help(LPARAM lParam, DWORD context) {
  // The lParam of a help message is called as a function taking a help command and a context; zero
  // means there is nothing to call.
  if (lParam) ((BOOL(*)(UINT, DWORD))lParam)(HELP_CONTEXT, context);
}

// OK and Cancel of Column Details and Show SQL Plan end them with 1; help has their context.
BOOL CloseOrHelp(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam, DWORD context) {
  if (msg == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL)) {
    EndDialog(dlg, 1);
    return TRUE;
  }
  if (msg != kHelpMessage) return FALSE;
  Help(lParam, context);
  return TRUE;
}


}  // namespace

// ---- the state ----------------------------------------------------------------------------------

HWND DbbBrowserWindow() { return g.window; }
int DbbBrowseHandle() { return g.handle; }
WORD DbbBrowseCursor() { return g.cursor; }
// This and the two functions below return pointers into g, not copies: the text changes with the
// next connect, disconnect or table selection.
LPCSTR DbbDatabaseName() { return g.database; }
LPCSTR DbbBrowseUser() { return g.user; }
LPCSTR DbbSelectedTable() { return g.table; }

int DbbToolBarButtons(const short** table, HBITMAP* up, HBITMAP* down) {
  // The bitmaps are loaded on the first call and shared by later ones. They belong to the browser
  // state, and DbbShutdown deletes them, so callers must not.
  if (!g.up) g.up = LoadBitmap(KrnProgramInstance(), MAKEINTRESOURCE(IDB_DBBTOOLUP));
  if (!g.down) g.down = LoadBitmap(KrnProgramInstance(), MAKEINTRESOURCE(IDB_DBBTOOLDOWN));
  *table = kButtons;
  *up = g.up;
  *down = g.down;
  return kButtonCount;
}

void DbbShutdown() {
  // The window goes first, while the state its handlers use is still there. Disconnect needs the
  // handle to reach its slot, so the handle is given up only after that.
  if (g.window) DestroyWindow(g.window);
  Disconnect(0);
  if (SqlCursorSlot* s = SqlSlot(g.handle)) s->flags = 0;
  g.handle = 0;
  if (g.up) DeleteObject(g.up);
  if (g.down) DeleteObject(g.down);
  g.up = g.down = 0;
}

BOOL DbbOpenBrowser() {
  // There is one state and so one browser: a second request raises the existing window.
  if (g.window) {
    SetWindowPos(g.window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ShowWindow(g.window, SW_SHOW);
    return TRUE;
  }
  HWND frame = OedFrameWindow();
  HWND box = CreateDialog(KrnProgramInstance(), MAKEINTRESOURCE(kDbbBrowserDialog), frame,
                          (DLGPROC)DLGFNBROWSEDATABASE);
  if (!box) {
    if (!g.window) MsgBoxId(frame, 2118, MB_ICONEXCLAMATION);
    return FALSE;
  }
  ShowWindow(box, SW_SHOW);
  return TRUE;
}

int DbbFetchAnswer(int status) {
  switch (status) {
    case 0:
    // Status 2 still counts as a row, so the table goes on asking; only 1 ends the rows.
    case 2: return TBL_RowFetched;
    case 1: return TBL_NoMoreRows;
    case 3: return TBL_RowDeleted;
    default: return status - 3;
  }
}

int DbbFetchRow(int, HWND table, LONG row) {
  // Once disconnected, the table is told that there are no more rows, and the handle is not
  // touched.
  int status = dorFetchEnd;
  // The end of the data and a failed fetch both end the rows.
  if (!g.cursor || !SqlFetchTableRow(table, g.handle, row, &status)) return TBL_NoMoreRows;
  return DbbFetchAnswer(status);
}

// ---- the browser ----------------------------------------------------------------------------------

BOOL DLGFNBROWSEDATABASE(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: {
      g.window = dlg;
      // The connection survives closing the window, so a reopened browser goes straight to its
      // tables and skips the database dialog.
      if (!g.cursor) {
        if (!g.handle) {
          WORD h = 0;
          if (!SqlAllocCursor(&h)) {
            // Cleared before the destroy, so that the WM_DESTROY case does not remove a dialog
            // that was never added to the modeless list.
            g.window = 0;
            DestroyWindow(dlg);
            return TRUE;
          }
          g.handle = h;
          SqlSlot(h)->flags = SQLF_BROWSER;
        }
        // Comes after the handle exists, because a successful connect writes into its slot, and
        // before the caption and tables, which depend on the cursor. Cancelling opens the browser
        // unconnected.
        SelectDatabase(dlg);
      }
      SetCaption(dlg);
      OedAddModeless(dlg);
      if (g.cursor) FillTables(dlg);
      OedCreateToolBar(dlg, kDbbToolBar);
      CreateResultTable(dlg, kDbbResult);
      g.editProc = SubclassWindow(GetDlgItem(dlg, kDbbSqlEdit), DBBEDITWNDPROC);
      // Hidden but kept, since Layout reads its position on every resize.
      ShowWindow(GetDlgItem(dlg, kDbbSizeMarker), SW_HIDE);
      if (OedCreateStatusBar(dlg, kDbbStatus, 0)) {
        HWND status = GetDlgItem(dlg, kDbbStatus);
        SetWindowPos(status, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        ShowWindow(status, SW_SHOW);
      }
      ShowWindow(GetDlgItem(dlg, kDbbToolBar), SW_SHOW);
      // Runs after the tool bar, result table and status bar are made, so that it places the final
      // windows.
      Layout(dlg);
      for (const Prompt& p : kPrompts) ShowWindow(GetDlgItem(dlg, p.command), SW_HIDE);
      return TRUE;
    }
    case WM_SIZE:
      Layout(dlg);
      return TRUE;
    case WM_COMMAND: {
      UINT id = wParam;
      if (id == kDbbToolBar) {   // a tool bar button released over itself carries its command
        if (HIWORD(lParam) != 2) return TRUE;
        // The command replaces the control id, so a tool bar button continues through the same
        // cases as a command sent directly.
        id = (UINT)SendDlgItemMessage(dlg, kDbbToolBar, WM_USER + 11, 0, 0);
      }
      switch (id) {
        case kDbbTables:
          if (HIWORD(lParam) == LBN_SELCHANGE) FillColumns(dlg);
          return TRUE;
        case kDbbCmdDatabase:
          SelectDatabase(dlg);
          // Also runs when the dialog was cancelled over an existing connection; the lists are
          // then simply read again.
          if (g.cursor) FillTables(dlg);
          SetCaption(dlg);
          return TRUE;
        case kDbbCmdDisconnect:
          Disconnect(dlg);
          return TRUE;
        case kDbbCmdExecute:
          Execute(dlg);
          return TRUE;
        case kDbbCmdColumns:
          DialogBox(KrnProgramInstance(), MAKEINTRESOURCE(kDbbDetailsDialog), dlg,
                    (DLGPROC)DLGFNBROWSEDATABASEDETAILS);
          return TRUE;
        case kDbbCmdPlan:
          DialogBox(KrnProgramInstance(), MAKEINTRESOURCE(kDbbPlanDialog), dlg, (DLGPROC)DLGFNBROWSEDATABASEPLAN);
          return TRUE;
        case kDbbCmdCut:
        case kDbbCmdCopy:
        case kDbbCmdPaste:
          SendDlgItemMessage(dlg, kDbbSqlEdit,
                             id == kDbbCmdCut ? WM_CUT : id == kDbbCmdCopy ? WM_COPY : WM_PASTE, 0, 0);
          return TRUE;
        case IDCANCEL:
          // The browser is modeless, so it is ended with DestroyWindow and not with EndDialog.
          DestroyWindow(dlg);
          return TRUE;
      }
      return FALSE;
    }
    case WM_SETCURSOR:
      if ((HWND)wParam != dlg) ShowPrompt(dlg, (HWND)wParam);
      // FALSE leaves the choice of the pointer shape to the default handling; only the prompt is
      // changed here.
      return FALSE;
    case WM_TIMER:
      // Stopped at the first tick, so the idle prompt is restored once.
      KillTimer(dlg, wParam);
      OedStatusTextId(dlg, kDbbStatus, 5050, 0);
      return TRUE;
    case WM_SHOWWINDOW: {
      // shown while hidden: shown without being activated (the inner show is the one that runs)
      static bool showing = false;
      if (!wParam || IsWindowVisible(dlg) || showing) return FALSE;
      // The ShowWindow below sends WM_SHOWWINDOW again before it returns; the flag lets that inner
      // message through instead of starting over.
      showing = true;
      ShowWindow(dlg, SW_SHOWNA);
      showing = false;
      return TRUE;
    }
    case kHelpMessage:
      Help(lParam, kDbbBrowserDialog);
      return TRUE;
    case WM_CLOSE:
      DestroyWindow(dlg);
      return TRUE;
    case WM_DESTROY:
      if (g.window == dlg) {
        OedRemoveModeless(dlg);
        g.window = 0;
      }
      return FALSE;
    case WM_NCDESTROY:
      // Cleared only now because the children are destroyed between WM_DESTROY and this message,
      // and the SQL edit needs its class procedure until its own end.
      g.editProc = 0;
      return FALSE;
  }
  return FALSE;
}

// ---- Select Database for Browsing ------------------------------------------------------------------

BOOL DLGFNSELECTDATABASE(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: {
      static const struct { int id; const char* key; } kFields[] = {
          {kDbbDatabaseEdit, "SqlDatabase"}, {kDbbUserEdit, "SqlUser"}, {kDbbPasswordEdit, "SqlPassword"}};
      for (const auto& f : kFields) {
        char value[kConnectRoom] = "";
        GetProfileString(MsgProductName(), f.key, "", value, sizeof value);
        // 63 characters and the terminator fill the buffers that the OK branch reads into.
        SendDlgItemMessage(dlg, f.id, EM_LIMITTEXT, kConnectRoom - 1, 0);
        SetDlgItemText(dlg, f.id, value);
        // The last field read through this buffer is the password, so it is wiped after each use.
        memset(value, 0, sizeof value);
      }
      return TRUE;
    }
    case WM_COMMAND:
      if (wParam == IDOK) {
        char database[kConnectRoom] = "", user[kConnectRoom] = "", password[kConnectRoom] = "";
        GetDlgItemText(dlg, kDbbDatabaseEdit, database, sizeof database);
        GetDlgItemText(dlg, kDbbUserEdit, user, sizeof user);
        GetDlgItemText(dlg, kDbbPasswordEdit, password, sizeof password);
        WORD cursor = 0;
        int result;
        {
          WaitCursor wait;
          // Connects into a local cursor, so a failure leaves g and the old connection untouched.
          // The inner scope restores the pointer before a message box can appear.
          result = DbcConnect(&cursor, database, user, password, 0);
        }
        // Wiped ahead of the result test, so that both ways out are covered.
        memset(password, 0, sizeof password);
        if (result != 0) {   // the browser stays as it was
          MsgBoxId(dlg, 3428, MB_ICONEXCLAMATION, database);
          EndDialog(dlg, 1);
          return TRUE;
        }
        // The old connection is dropped only once the new one stands.
        if (g.cursor) DbcDisconnect(g.cursor);
        g.cursor = cursor;
        if (SqlCursorSlot* s = SqlSlot(g.handle)) {
          s->cursor = cursor;
          s->flags = SQLF_BROWSER | SQLF_CONNECTED;
          s->row = 0;   // so that turning result-set mode off reaches the client
        }
        // Works through the handle, so the slot must already hold the new cursor.
        SqlBuiltinSetResultSet((WORD)g.handle, FALSE);
        DbcSetIsolation(cursor, "RL");
        // Database and user become the defaults of the next dialog; the password is not written.
        WriteProfileString(MsgProductName(), "SqlDatabase", database);
        WriteProfileString(MsgProductName(), "SqlUser", user);
        Copy(g.database, sizeof g.database, database);
        // An empty user is browsed as SYSADM, which decides the names in FillTables and the
        // creator in SplitTable. The profile above keeps the field empty as typed.
        Copy(g.user, sizeof g.user, user[0] ? user : kDefaultUser);
        g.table[0] = 0;
        EndDialog(dlg, 1);
        return TRUE;
      }
      if (wParam == IDCANCEL) {
        EndDialog(dlg, 1);
        return TRUE;
      }
      return FALSE;
    case kHelpMessage:
      Help(lParam, kDbbSelectDialog);
      return TRUE;
  }
  return FALSE;
}

// ---- Column Details --------------------------------------------------------------------------------

BOOL DLGFNBROWSEDATABASEDETAILS(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: {
      if (!g.cursor) {
        MsgBoxId(OedFrameWindow(), 3413, MB_ICONEXCLAMATION);
        EndDialog(dlg, 0);
        return TRUE;
      }
      HWND table = CreateResultTable(dlg, kDbbDetailsTable);
      // Without a chosen table there is nothing to describe; ending the dialog during
      // WM_INITDIALOG closes it before it is shown.
      if (!g.table[0] || !table) {
        EndDialog(dlg, 0);
        return TRUE;
      }
      std::string command = ColumnsCommand("COLNAME,COLTYPE,LENGTH,NULLS,CREATOR,REMARKS");
      {
        WaitCursor wait;
        // Uses the same handle as the browser's own result table; all rows are brought in here,
        // ahead of the commit.
        PopulateResult(table, command);
        DbcCommit(g.cursor);
      }
      std::string creator, name;
      SplitTable(&creator, &name);
      char caption[256];
      snprintf(caption, sizeof caption, Text(2760).c_str(), name.c_str());
      SetWindowText(dlg, caption);
      // Keeps the first column, COLNAME, in view while the others scroll sideways.
      SendMessage(table, TBL_SetLockedColumns, 1, 0);
      return TRUE;
    }
  }
  return CloseOrHelp(dlg, msg, wParam, lParam, kDbbDetailsDialog);
}

// ---- Show SQL Plan ---------------------------------------------------------------------------------

BOOL DLGFNBROWSEDATABASEPLAN(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: {
      SendDlgItemMessage(dlg, kDbbPlanEdit, WM_SETFONT, (WPARAM)GetStockObject(ANSI_FIXED_FONT), 0);
      std::string text = g.window ? WindowText(GetDlgItem(g.window, kDbbSqlEdit)) : std::string();
      // Without a statement or a connection the dialog still opens, with an empty plan.
      if (!text.empty() && g.cursor) {
        DropSemicolon(&text);
        // The extra zero byte ends the text even when the plan fills all 2000 characters, and the
        // loop below relies on it.
        std::vector<char> plan(kPlanRoom + 1, '\0');
        if (DbcCompile(g.cursor, text.c_str(), 0) && DbcExecutionPlan(g.cursor, plan.data(), kPlanRoom)) {
          std::string shown;
          for (const char* p = plan.data(); *p; p++) {
            // A multiline edit breaks lines at CR LF, so "a\nb" is shown as "a\r\nb".
            if (*p == '\n') shown += '\r';
            shown += *p;
          }
          SetDlgItemText(dlg, kDbbPlanEdit, shown.c_str());
        }
        DbcCommit(g.cursor);
      }
      return TRUE;
    }
  }
  return CloseOrHelp(dlg, msg, wParam, lParam, kDbbPlanDialog);
}
