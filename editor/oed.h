// The outline editor as the shell sees it: the window procedures of the IDE frame, the outline
// views and the hidden helper windows, the tool-bar class, the in-place editor's text buffer,
// the item-type icon strip, the command dispatcher, the main-loop hook, the file commands the
// shell calls, and the program-wide windows the editor keeps.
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
// The main loop's hook at design time: translates nothing and answers 0.
WORD OedPreTranslateMessage(MSG* msg);
// UpdateWindow on the frame and on its tool bar (3), MDI client (1) and status bar (2).
void OedUpdateFrame();
// The highlight colour of index 0-5 (red, yellow, green, cyan, blue, magenta); 0 otherwise.
COLORREF OedEnhanceColor(int index);

// File commands the shell calls. Each answers FALSE while the file layer is not there.
int OedFileOpen(LPCSTR name, int reserved1, int reserved2);
BOOL OedOpenNewApp(int reserved);
BOOL OedFileSaveAs(int withDialog);

// Program-wide windows: the frame and its MDI client (set by the frame), the Outline Options
// box, the Tools palette and the in-place item editor (set by their openers; 0 when closed).
HWND OedFrameWindow();
HWND OedMdiClient();
HWND OedOptionsBox();
HWND OedToolsBox();
HWND OedEditControl();
void OedSetOptionsBox(HWND hwnd);
void OedSetToolsBox(HWND hwnd);
void OedSetEditControl(HWND hwnd);
// The embedded-object library's client handle of the program, kept for the title.
DWORD OedObjectClient();
void OedSetObjectClient(DWORD client);
