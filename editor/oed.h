// The outline editor: the IDE frame "Fdx:OutlFrame" with its MDI client, status bar and tool bar;
// the outline views (editor/view.h: painting, input, scrolling, selection, captions, layouts);
// the command dispatcher and the menu state; opening applications and the file dialogs; the
// title, settings and About box (editor/edc.h). It owns the program-wide windows of the editor
// and the views' records. The shell (apps/fdxide) registers its classes, creates the frame and
// opens the first application through this header; nothing below the editor calls it except
// through the hooks it installs (the file layer's load hook).
#pragma once

#include "platform/win/wintypes.h"

struct MSG;

// Window procedures registered by the shell.
LRESULT OEDFRAMEWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT OEDCHILDWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT OEDDIALOGMENUWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT OEDEDITATTRIBUTEPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT OedPopupHandlerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// The outline tool bar: registers the class under className ("Fdx:OutlToolBar").
BOOL OedToolBarRegister(LPCSTR className, HINSTANCE hInstance);
LRESULT OedToolBarWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// One button: WM_USER+10 adds a copy (kept sorted by left edge); WM_USER+11 answers the command
// of the pressed button, -1 when none. The parent gets WM_COMMAND (id, MAKELONG(bar, code)):
// 1 pressed, 2 released over the button, 3 released elsewhere.
struct OedToolBarButton {
  WORD command;
  short rect[4];          // left, top, right, bottom in the tool bar
  WORD state;             // bit 0: drawn pressed
  HBITMAP upBitmap;
  short upX, upY;
  HBITMAP downBitmap;
  short downX, downY;
};
// table: count entries of {x, x in the bitmaps, command}.
BOOL OedToolBarAddButtons(HWND bar, const short* table, int count, HBITMAP up, HBITMAP down);
// The tool bar of the frame (17 buttons) as child id; FALSE for another owner (the bar stays).
BOOL OedCreateToolBar(HWND owner, int id);
int OedToolBarHeight(HWND bar);
BOOL OedCreateStatusBar(HWND owner, int id, WORD parameter);
// Puts a text (or a string by id) into the child; with a timer id that timer of the window is
// restarted at 1000 ms.
BOOL OedStatusText(HWND window, int id, LPCSTR text, UINT timer);
BOOL OedStatusTextId(HWND window, int id, UINT stringId, UINT timer);
// Creates the frame's MDI client (id 1) with the Window popup as its window menu.
HWND OedCreateMdiClient(HWND frame);

// The in-place item editor's 1 KB text buffer, made at start-up and kept locked.
BOOL OedAllocTextBuffer();
void OedFreeTextBuffer();
// The item-type icon strip (bitmap 125) in a memory DC.
BOOL OedLoadViewBitmaps(HINSTANCE hInstance);
void OedFreeViewBitmaps();

// The command dispatcher: nonzero when the command was handled.
LRESULT OedCommand(HWND hwnd, UINT command, LPARAM lParam);
// Queries through OedCommand: the first selected item's type into the WORD lParam points to
// (0 when none), its value text into the buffer of OED_QUERY_TEXT_BYTES lParam points to.
enum : UINT { OED_QUERY_SELECTED_TYPE = 890, OED_QUERY_SELECTED_VALUE = 891, OED_QUERY_TEXT_BYTES = 256 };
// WM_INITMENU of the frame: enabled, grayed and checked entries.
void OedInitFrameMenu(HWND frame, HMENU menu);
// Whether a command's work is part of the program (the others stay grayed).
// position + 1 when a maximised view put its system menu in front of the nine popups.
int OedMenuPos(HMENU menu, int position);
// The Align, Even Spacing and Equal Sizing popups the frame appends to its Arrange menu when it
// is created; their entries are the arrange bitmaps the program loaded, which it hands over by
// command (910-917, 919-921). FALSE when the menu or a bitmap is missing.
void OedSetArrangeBitmaps(HBITMAP (*bitmap)(UINT command));
BOOL OedAddArrangeMenus(HWND frame);
// The Draw menu: the check mark moved from tool old + 200 (default + 200 when old is 0) to
// new + 200; a popup's entries checked for the designer's current tool.
void OedCheckDrawTool(WORD oldTool, WORD newTool, WORD defaultTool);
void OedCheckToolMenu(HMENU popup);
void OedShowBar(HWND frame, int id, BOOL show);
void OedSetAnimateMode(BOOL animate, BOOL slow, BOOL third);
BOOL OedPostAfterUserMode(HWND hwnd, WPARAM wParam, LPARAM lParam, BOOL system);
void OedHelp();
// Temporary Positioning (Arrange menu): while on, the frame does not record its state.
BOOL OedTemporaryPositioning();
// The main loop's hook at design time: translates nothing and answers 0.
WORD OedPreTranslateMessage(MSG* msg);
// UpdateWindow on the frame and on its tool bar (3), MDI client (1) and status bar (2).
void OedUpdateFrame();
// The highlight colour of index 0-5 (red, yellow, green, cyan, blue, magenta); 0 otherwise.
COLORREF OedEnhanceColor(int index);

// Opening applications. OedFileOpen: 1 done, 2 the dialog was cancelled, 0 nothing could be
// loaded (an empty application was made). A name that exists is opened without the dialog.
int OedFileOpen(LPCSTR name, int untitled, int fromNewApp);
// The NewApp template as a new untitled application; TRUE when it was loaded.
BOOL OedOpenNewApp(int afterFailedLoad);
struct AppFileRef;
// Replaces the current outline by the opened file (binary, else text); without a file or when
// nothing can be read, the NewApp template or an empty application.
BOOL OedLoadApplication(AppFileRef* opened, LPCSTR name, BOOL untitled, BOOL fromNewApp);
// The common open dialog for the whole program; flags: 2 open the file (skip the dialog when the
// name exists), 4 an empty name is allowed, 8 keep the current directory. Two may be open at once
// (one opened from another); a third is refused.
BOOL DlgGetOpenFileName(LPSTR name, LPSTR path, HWND owner, LPCSTR title, const LPCSTR* filters,
                        int filterCount, int* filterIndex, DWORD helpContext, AppFileRef* opened,
                        LPCSTR cancelText, LPCSTR templateName, LPCSTR checkText, BOOL* checkState,
                        UINT flags);
UINT DLGFILEOPENHOOKPROC(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
int DlgFileDialogDepth();
// The file layer's load hook: the views of the outline just read.
void OedAfterLoad(HWND owner);
// The save dialog: as the open dialog, without opening (flags 2 and 4 do not apply); its check
// box starts checked when it has a text.
BOOL DlgGetSaveFileName(LPSTR name, LPSTR path, HWND owner, LPCSTR title, const LPCSTR* filters,
                        int filterCount, int* filterIndex, DWORD helpContext, LPCSTR templateName,
                        LPCSTR checkText, BOOL* checkState, UINT flags);
// The save dialog with the Help button relabelled helpText and, with iconFile (256 bytes; in and
// out), the icon edit (3301) whose file the picker fills and the canvas (3303) previews. OK with
// a name that is no icon file shows 3201 and keeps the dialog open.
enum : UINT { kDlgNoChangeDir = 8 };
BOOL DlgGetSaveFileNameWithIcon(LPSTR name, LPSTR path, HWND owner, LPCSTR title, const LPCSTR* filters,
                                int filterCount, int* filterIndex, DWORD helpContext, LPCSTR templateName,
                                LPCSTR checkText, BOOL* checkState, UINT flags, LPCSTR helpText,
                                LPSTR iconFile);
UINT DLGFILESAVEASHOOKPROC(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
// Save (withDialog 0; an untitled outline gets the dialog) and Save As: Normal, Text or Indented
// Text onto the target, which is replaced whole or not at all. TRUE when saved.
BOOL OedFileSaveAs(int withDialog);
// Before New, Open, closing and the end of the session: 2006 for a changed outline (Yes saves).
// FALSE when the user cancelled.
BOOL OedQuerySave();
// The save query of User Mode: a Compiled save it makes leaves the design windows to the run.
BOOL OedQuerySaveBeforeRun();
// The running application is stopped in the debugger (there is no debugger yet: FALSE).
BOOL OedCheckStopped();

// Program-wide windows: the frame and its MDI client (set by the frame), the Outline Options
// box, the Tools palette (the designer keeps it) and the in-place item editor (set by their
// openers; 0 when closed).
HWND OedFrameWindow();
HWND OedMdiClient();
HWND OedOptionsBox();
HWND OedToolsBox();
HWND OedEditControl();
void OedSetOptionsBox(HWND hwnd);
void OedSetEditControl(HWND hwnd);
// The shell's rebuild of the views' fonts, brushes and bullets (settings or system colours
// changed); the frame calls it and repaints the views.
void OedSetDisplayRebuild(void (*fn)());
// The shell's exit clean-up, run by the frame when the session ends (WM_ENDSESSION).
void OedSetExitCleanup(void (*fn)());
// The embedded-object library's client handle of the program, kept for the title.
DWORD OedObjectClient();
void OedSetObjectClient(DWORD client);
