// User mode: the start of a run (the global data, the system variables, the external libraries,
// the start-up message and the windows created automatically), the delivery of every
// application message to its message action, and the end of the run. Called by the Run command
// and the run-time engine (through CmpRunApplication's hooks), by the window engine (through
// WobSendAppMessage, whose dispatcher the program installs) and by the main loop.
#pragma once

#include <string>
#include <vector>

#include "outline/heap.h"
#include "platform/win/wintypes.h"

// The application messages that message actions are written for, besides Windows messages.
enum : UINT {
  KOM_Close = 0x10, KOM_Timer = 0x113, KOM_DropFiles = 0x233, KOM_DDE_DataChange = 0x3E9,
  KOM_DDE_ClientRequest = 0x3EA, KOM_DDE_ClientExecute = 0x3EB, KOM_Create = 0x1001,
  KOM_Destroy = 0x1002, KOM_SetFocus = 0x1007, KOM_KillFocus = 0x1008, KOM_AppStartup = 0x2001,
  KOM_AppExit = 0x2002, KOM_SqlError = 0x2003, KOM_AnyEdit = 0x2004, KOM_FieldEdit = 0x2005,
  KOM_Click = 0x2006, KOM_FetchRow = 0x2007, KOM_DoubleClick = 0x2009, KOM_ScrollBar = 0x200A,
  KOM_CacheFull = 0x200B, KOM_Validate = 0x200C, KOM_ReportFetchInit = 0x200D,
  KOM_ReportFetchNext = 0x200E, KOM_ReportStart = 0x200F, KOM_ReportFinish = 0x2010,
  KOM_CountRows = 0x2011, KOM_CaptionDoubleClick = 0x2012, KOM_Print = 0x2013,
  KOM_RowHeaderClick = 0x2014, KOM_RowHeaderDoubleClick = 0x2015, KOM_CornerClick = 0x2016,
  KOM_CornerDoubleClick = 0x2017, KOM_EndCellTab = 0x2018, KOM_DropDown = 0x2019,
  KOM_FetchDone = 0x201A, KOM_ColumnSelectClick = 0x201B, KOM_Help = 0x201C,
  KOM_RowValidate = 0x201D, KOM_DebugWatchMsgs = 0x201E, KOM_DebugWatchVars = 0x201F,
  KOM_DebugBreak = 0x2020, KOM_ReportNotify = 0x2021, KOM_FetchRowDone = 0x202D,
  KOM_DragStart = 0x202E, KOM_DragEnter = 0x202F, KOM_DragMove = 0x2030, KOM_DragExit = 0x2031,
  KOM_DragDrop = 0x2032, KOM_DragCanAutoStart = 0x2033, KOM_DragEnd = 0x2034,
  KOM_DragNotify = 0x2035, KOM_LumoraDoDetails = 0x2037, KOM_CreateComplete = 0x2038,
  KOM_CustControlCmd = 0x2039, KOM_User = 0x4000,
};
enum : LONG { RUN_NOT_HANDLED = 0x7FFFFFFF };

enum : UINT {
  RUNERR_NO_GLOBALS = 2108,   // "Not enough memory to create global variables and arrays."
  RUNERR_NO_LIBRARY = 3123,   // "Cannot find library or not available: %.40Fs"
  RUNERR_WINDOW_VARS = 3513,  // "hWndForm and hWndItem must be Window type."
  RUNERR_PARAM_VARS = 3514,   // "wParam and lParam must be Number type."
};

// The window engine's services to user mode; a missing member is a window engine that is not
// there (no window is created, a window has no outline item).
// The SQL run time's end of a run (every cursor closed; rolled back first after a halt),
// installed by the built-in table; called by RunEndUserMode after the exit message.
void RunSetSqlCloseHook(void (*closeAll)());
// The file built-ins' end of a run (every file the application left open closed), installed by
// the built-in table; called by RunEndUserMode after the exit message.
void RunSetFileCloseHook(void (*closeAll)());
// The application's wait cursor turned off (KorWaitCursor with FALSE), installed by the built-in
// table; called as a run starts and when an outermost message action ends, so that an action
// that leaves the hourglass on does not leave it over a program that waits for input.
void RunSetWaitCursorOffHook(void (*off)());

struct RunUserModeHooks {
  HITEM (*windowItem)(HWND window);           // the outline item of a window, 0 when none
  BYTE* (*windowVariables)(HWND window);      // its variable block, 0 when none
  BOOL (*createWindow)(HITEM window);         // KorCreateWindow with no parameters
  void (*endOfRun)();                         // closes files, cursors and popups; the frame again
  int (*userWindowCount)();                   // the application's top-level windows
  void (*destroyUserWindows)();               // each top-level window by KorDestroyWindow
  BOOL (*modalDialogOpen)();                  // a dialog box of the Modal type is up
};
void RunSetUserModeHooks(const RunUserModeHooks* hooks);

// The window engine's part in routing a message: the Menu Item of a command on a window's bar,
// that of a command of the popup the application tracks (which is then forgotten), a popup's
// run-time set-up as it opens, whether an accelerator's entry was enabled, an MDI window's
// active child (a frame's client pane) and a window's object type. A missing member finds
// nothing.
struct RunRoutingHooks {
  HITEM (*menuCommandItem)(HWND window, UINT id);
  HITEM (*popupCommandItem)(UINT id);
  void (*initMenuPopup)(HWND window, WPARAM popup, LPARAM lParam);
  void (*acceleratorEnabled)(BOOL enabled);
  HWND (*activeMdiChild)(HWND mdi);
  WORD (*objectType)(HWND window);
  // Runs verb (command - base) of the embedded object in the focused picture.
  BOOL (*objectVerb)(UINT command, UINT base);
};
void RunSetRoutingHooks(const RunRoutingHooks* hooks);

// The global data and the variables.
BOOL RunCreateGlobals();
void RunFreeGlobals();
BYTE* RunGlobalBlock();
BOOL RunCreateEmptyVariable(BYTE* block, const BYTE* descriptor, WORD base);
void RunReleaseVariable(BYTE* block, const BYTE* descriptor, WORD base);
BOOL RunInitVariableTable(HITEM item);
// A window's variable block (zero-filled, the size of the window item's variable offset): its
// Window Variables and the instance variables of its class and of its class-based controls get
// their empty values; the release gives their strings and arrays back.
BOOL RunCreateWindowVariables(HITEM window, BYTE* block);
void RunReleaseWindowVariables(HITEM window, BYTE* block);

// External libraries: loads (load TRUE) or frees the library of every External Functions item
// up to stop (0: all). A library that cannot be loaded is 3123 with the others freed again.
BOOL RunLoadExternalLibraries(BOOL load, HITEM stop);

// The system variables.
BOOL RunBindMessageVariables();
void RunSetMessageVariables();
// Reads a global variable by name (the SQL connect reads SqlDatabase, SqlUser and SqlPassword):
// a String into buffer (size bytes, cut with its NUL), a Number into *integer (16 bits), a
// Date/Time into buffer (13 bytes, size permitting); a Window Handle is accepted without copying.
// FALSE for no such variable, another class, or no global data.
BOOL RunReadVariableByName(const char* name, char* buffer, int size, int* integer);
// The slot of the application's global variable of that name in the global data, with its data
// class and whether it is an array (either may be null); nullptr when there is no such variable
// or no global data.
BYTE* RunGlobalVariableSlot(const char* name, BYTE* cls, BOOL* array);
// The arguments the program keeps for the application (nArgCount and strArgArray).
void RunSetAppArguments(const std::vector<std::string>& args);

// The run: RunBeginRun clears the flags, switches the string heaps to run mode, makes the
// globals, binds the message variables, loads the libraries, enables yielding and starts user
// mode (FALSE when the run could not start: nothing of it is left). RunEndUserMode ends it.
BOOL RunBeginRun(BOOL wasCurrent);
// The application's windows (none without a window engine), and their end before the run's:
// RunDestroyUserWindows destroys them (with a modal dialog box open, KorQuit does not unwind
// meanwhile) and then the debugger's Debug dialog.
int RunUserWindowCount();
void RunDestroyUserWindows();
void RunStartUserMode();
void RunEndUserMode();

// The outline item of a window (0 without a window engine), and whether an item is a form-like
// window (form, table window, dialog box), whose class data follows a 2-byte header.
HITEM RunWindowItem(HWND window);
BOOL RunIsFormLike(HITEM item);
// The class of a class-based window or control: the one the compile resolved, else by name.
HITEM RunWindowItemClass(HITEM item);
// Points the registers at another window for a reference through it (hWnd.Template.Var,
// hWnd.Function): the control of templateId inside window when there is one (template 0: the
// window itself; -1: the window, with its parent's variables as the outer object). Window 0 is
// the fatal 3621.
void RunResolveTemplateWindow(HWND window, int templateId);

// Messages.
// The built-ins KorSendClassMessage and KorSendClassMessageNamed: the compiler has found the
// class's On item (action) and the offset of the class's part in the current object; the
// message runs there with wParam and lParam, and its result goes into result (a Number).
BYTE* KorSendClassMessage(DWORD action, WORD offset, const BYTE* message, WORD wParam, LONG lParam, BYTE* result);
// The drop handle of the files dropped on the window while its KOM_DropFiles action runs; 0 for
// any other window and at any other time.
HANDLE RunDropBeingHandled(HWND window);
BOOL RunDispatchAppMessage(LONG* result, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL RunSendAppMessage(HITEM action, UINT message, LONG* result);
LONG RunMessageResult();
// The truth of a condition item (a menu entry's Enabled when or Checked when) evaluated for a
// window in the running application: 1 or 0, -1 outside a run or when it cannot be evaluated.
int RunEvalWindowCondition(HWND hwnd, HITEM condition);
// RunDispatchAppMessage with the long result (0x7FFFFFFF when no action handled it).
LONG RunAppMessageDispatcher(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The On item for a message among the children of a message-action list, 0 when none.
HITEM RunFindMessageAction(HITEM list, UINT message);
// Whether a window has an action for the message: its item's own or its class's.
BOOL RunWindowHasMessageAction(HWND hwnd, UINT message);
