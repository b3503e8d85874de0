// The window and dialog built-ins: applications create, destroy, show, enable, move, size, focus
// and message their windows, run modal dialog boxes and read and write the texts of controls.
// The window engine and the program's message loop are higher layers: start-up installs their
// services with KorSetWindowHooks. Window parameters go from the creating call into the new
// window's variables (RunSetWindowParameters, called by the engine while it binds the window).
#pragma once

#include "outline/heap.h"
#include "platform/win/user/user.h"
#include "platform/win/wintypes.h"

struct KorWindowHooks {
  // The engine.
  HWND (*createWindow)(HITEM item, HWND parent, POINT offset);   // run mode; 0 on failure
  HITEM (*windowItem)(HWND hwnd);                                // of a run-mode window; 0 otherwise
  BOOL (*showWindow)(HWND hwnd, int cmd);                        // TRUE when it was visible
  void (*enableWindow)(HWND hwnd, BOOL enable);
  void (*setLabelState)(HWND control, WORD kind, BOOL set);      // kind 4096 shown, 2048 enabled
  int (*getLabelText)(HWND control, char* buffer, int size);
  void (*setLabelText)(HWND control, const char* text);
  void (*updateFormPageSize)(HWND form);
  BOOL (*isSystemModal)(HITEM dialog);
  SIZE (*charSize)(HWND hwnd);                                   // of the window's font; 0: the screen's
  BOOL (*isContainer)(HWND hwnd);
  HITEM (*findNamedMenu)(HITEM item, const char* name);
  HMENU (*buildPopup)(HWND hwnd, HITEM popup);
  void (*setTrackedPopup)(HITEM popup, HMENU menu);
  int (*validatePending)();                                      // 1 when nothing waits
  HWND (*pendingValidateField)();                                // the top of the validation stack, 0 none
  void (*mapEnterToTab)(BOOL on);
  HITEM (*menuOf)(HWND window, HWND* context);                   // the Menu item of a window's bar
  HITEM (*barEntry)(HITEM child);                                // 0: no place on the bar
  BOOL (*hasMdiSysMenu)(HMENU bar);
  WORD (*tableSqlHandle)(HWND table);                            // a table's Sql Handle, 0 none
  void (*setTableSqlHandle)(HWND table, WORD hSql);
  BYTE* (*windowVariables)(HWND hwnd);                           // a run-mode window's, 0 none
  HWND (*destroyingWindow)();                                    // the one being destroyed, 0 none
  void (*dropValidation)(HWND window);   // the field awaiting validation stops, when it is in window
  // The program.
  HLOCAL (*disableOtherWindows)(HWND except, BOOL restore, HLOCAL list);
  LRESULT (*processMessage)(MSG* msg);
  BOOL (*waitMessage)(int wait);
};
void KorSetWindowHooks(const KorWindowHooks* hooks);
// The hooks installed (0 before start-up): other built-in families use the program's part.
const KorWindowHooks* KorGetWindowHooks();

// KorSetWindowText's work: the text shown in a window (a column's cell of its table's context
// row, a form's caption, a field's text). FALSE for an invalid handle.
BOOL KorShowWindowText(HWND hwnd, const char* text);

// Fills the table slots of the window built-ins.
void KorFillWindowBuiltins(FARPROC* table);

// The engine's scrolling of a scroll-bar control asks here for the line and page sizes that
// KorScrollSetRange kept (what it passes stays when none were set).
void KorScrollRangeHook(HWND bar, int* minimum, int* maximum, int* line, int* page);

// Window creation (KorCreateWindow without parameters; user mode's automatic windows).
HWND KorCreateWindowOfItem(HITEM item, HWND owner);
// The window parameters of the window being created into its variable block; their strings
// are released again by RunFreeWindowParameters when the window goes.
void RunSetWindowParameters(HITEM window, BYTE* block);
void RunFreeWindowParameters(HITEM window, BYTE* block);

// Ends a dialog run by KorModalDialog with a result; fromDestroy: the dialog is being destroyed
// already. FALSE when it is gone, already ended or not run modally.
BOOL RunEndModalDialog(HWND dialog, int result, BOOL fromDestroy);
// TRUE while the dialog runs under KorModalDialog and has not been ended.
BOOL RunIsModalDialog(HWND dialog);
// KorDestroyWindow: the window ends as its kind asks (an MDI child through its client, a modal
// dialog ended with its parent's handle first); FALSE for an invalid handle.
BOOL KorDestroyWindowOf(HWND hwnd);
// Called with a top-level window about to be destroyed there, so that the floating boxes it
// owns are handed on first (the outline editor installs it).
void KorSetDestroyWindowHook(void (*releaseBoxes)(HWND window));
