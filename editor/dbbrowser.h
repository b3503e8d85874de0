// The Database Browser (View > Database Browser): a modeless dialog that connects to a database,
// lists its tables and the columns of the chosen one through the catalog commands, runs the SQL
// typed in its edit and shows a SELECT's rows in a table window, and opens Column Details and
// Show SQL Plan. Owns the browser state: the window, the Sql Handle set aside for it (its
// connection outlives the window), the database and user names and the chosen table. The
// password typed in Select Database is used for the connection only, never written anywhere.
// The command dispatcher (command.cpp) opens it; the tool bar (toolbar.cpp) asks for its buttons.
#pragma once

#include "platform/win/wintypes.h"

// Controls and commands of the browser (dialog 42) and of its dialogs.
enum : int {
  kDbbTables = 4201, kDbbColumns = 4202, kDbbColumnsLabel = 4215, kDbbSqlGroup = 4214,
  kDbbSqlEdit = 4204, kDbbResult = 4211, kDbbToolBar = 4210, kDbbStatus = 4213, kDbbSizeMarker = 4212,
  kDbbCmdDatabase = 4205, kDbbCmdDisconnect = 4209, kDbbCmdExecute = 4206, kDbbCmdColumns = 4203,
  kDbbCmdPlan = 4207, kDbbCmdCut = 4216, kDbbCmdCopy = 4217, kDbbCmdPaste = 4218,
  kDbbDatabaseEdit = 4802, kDbbUserEdit = 4803, kDbbPasswordEdit = 4804,
  kDbbDetailsTable = 4701, kDbbPlanEdit = 3901,
};
enum : int { kDbbBrowserDialog = 42, kDbbSelectDialog = 48, kDbbDetailsDialog = 47, kDbbPlanDialog = 39 };

// Command 840: brings the browser to the top, else creates it (2118 when it cannot be made).
BOOL DbbOpenBrowser();
HWND DbbBrowserWindow();
// The browser's buttons for its tool bar: {x, x in the bitmaps, command} entries and the two
// bitmaps (loaded once).
int DbbToolBarButtons(const short** table, HBITMAP* up, HBITMAP* down);

BOOL DLGFNBROWSEDATABASE(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL DLGFNBROWSEDATABASEDETAILS(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL DLGFNSELECTDATABASE(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL DLGFNBROWSEDATABASEPLAN(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);

// The result table's row fetch (table hook 9): the next row of the browse handle into the
// table's context row; 1 fetched, 0 end of data (or a failed fetch), 2 no such row.
int DbbFetchRow(int id, HWND table, LONG row);
// The fetch status of the SQL run time as the table's answer: 0 and 2 a row, 1 the end, 3 no
// such row, others status - 3.
int DbbFetchAnswer(int status);

// The browser's state, as the tests read it.
int DbbBrowseHandle();          // 0 when none was set aside
WORD DbbBrowseCursor();         // 0 when not connected
LPCSTR DbbDatabaseName();
LPCSTR DbbBrowseUser();
LPCSTR DbbSelectedTable();
// Ends the browser's connection and gives its handle back (the program's end).
void DbbShutdown();
