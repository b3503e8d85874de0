// The IDE program's start-up, main message loop, per-message routine, modeless-dialog list,
// modal-dialog routine, help hook, custom-resource loader, logo, fault handler and shut-down.
// The program's main() (main.cpp) and the test suites call these; every message loop of the
// system goes through MaiProcessMessage.
#pragma once

#include <functional>

#include "platform/win/wintypes.h"

struct MSG;

// The whole program: start-up, the batch job or the message loop, shut-down. Returns 1 when a
// batch job of -c or -m succeeded, else 0.
int WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);

BOOL MaiStartup(HINSTANCE hPrevInstance, LPCSTR lpCmdLine, int nCmdShow);
BOOL MaiInitInstance(HINSTANCE hPrevInstance);
BOOL MaiLoadAccelerators(HINSTANCE hPrevInstance, LPCSTR lpCmdLine, int nCmdShow);
BOOL MaiRegisterClasses(HINSTANCE hPrevInstance);
HWND MaiCreateFrameWindows();
// The interactive run: installs the help filter and runs the loop until WM_QUIT or a Throw to
// the main recovery point.
void MaiRunMessageLoop();
void MaiExitCleanup();
void MaiShutdown();

// One message taken from the queue: nonzero when a filter consumed it, else DispatchMessage's
// result.
LRESULT MaiProcessMessage(MSG* msg);
// Ends user mode when the running application asked to quit or has no window left: its windows
// are destroyed and the run ends (the main loop calls it after every message).
void MaiEndUserModeIfDone();
// wait 0: whether a message is queued; wait 1: waits until one is.
BOOL MaiWaitMessage(int wait);

// The accelerator table in force on the frame for a message's window: 0 none (the window is not
// the frame's), 1 "outline", 2 "edito" (the in-place item editor or a window inside it).
int MaiFrameAccelFor(HWND hwnd);
HACCEL MaiAccelTable(int which);    // 1 "outline", 2 "edito", 3 "itemb"
HMENU MaiFrameMenu();

// The list of modeless dialogs (zero-terminated words in a local block of 50 bytes, growing by
// 50), made at start-up and freed at shut-down.
BOOL MaiModelessListCreate();
void MaiModelessListFree();
void MaiAddModeless(HWND hwnd);
void MaiRemoveModeless(HWND hwnd);
int MaiModelessCount();
HWND MaiModelessAt(int index);

int MaiDialogBox(LPCSTR lpTemplate, HWND owner, DLGPROC dialogProc);
HLOCAL MaiDisableOtherWindows(HWND except, BOOL restore, HLOCAL list);
HCURSOR MaiBeginWait();
void MaiUpdateAllWindows();
void MaiEnumEngineWindows(void (*fn)(HWND));
BOOL MaiLoadCustomResource(LPCSTR name, LPCSTR type, HGLOBAL* phMem, void** lpData,
                           DWORD* pSize);

// Help: the exported WinHelp entry, the message-filter hook and the help request.
BOOL MAIWINHELP(UINT command, DWORD data);
LRESULT MAIMESSAGEFILTER(int code, WPARAM wParam, LPARAM lParam);
void MaiPostHelpRequest(HWND hwnd);
// The WH_MSGFILTER hook of the interactive run: installed by MaiRunMessageLoop, removed by
// WinMain after shut-down.
void MaiInstallHelpFilter();
void MaiRemoveHelpFilter();
constexpr UINT kMaiHelpMessage = 0x83FF;
constexpr UINT kKomHelp = 0x201C;
typedef BOOL (*MAIWINHELPPROC)(UINT command, DWORD data);

// The start-up logo (bitmap "fdx").
void MaiShowLogo(int show);
void MaiLogoReveal(HWND hwnd, HBITMAP bitmap, int effect, int seconds);
HWND MaiLogoWindow();

// The fault handler: division by zero, invalid instruction and protection faults while a
// message is handled. The report runs after the faulting code is left, outside the signal
// handler: in user mode a run-time error that ends the run, at design time the offer to save
// and the program's end with "Exiting due to error condition".
void MaiInstallFaultHandler();
void MaiFaultUnregister();
BOOL MaiFaultHandlerInstalled();
// Runs body with faults caught; TRUE when body ended normally, FALSE after a fault (the report
// has run, and in user mode the run was ended).
BOOL MaiRunGuarded(const std::function<void()>& body);
void MaiFaultReport();
// Ends the running application after a fault in user mode (set by the run time).
void MaiSetFaultQuit(void (*quit)());

// Starts another program and waits for its end, with the program's windows disabled meanwhile.
BOOL MaiRunAndWait(LPCSTR cmdLine, UINT nCmdShow, int* pExitCode);

// Program-wide state the loop and the tests read.
HINSTANCE MaiInstance();
DWORD MaiObjectClientHandle();
HGLOBAL MaiValueArea();
