// USER's private records: the class table, the window table (WND records and their trees),
// the queue state, and the helpers the USER files share. Only platform/win/user includes it.
#pragma once

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/win/user/user.h"
#include "platform/win/gdi/screen.h"

struct UsrClass {
  ATOM atom;
  std::string name;  // compared without case
  HINSTANCE hInstance;
  UINT style;
  WNDPROC proc;
  int cbClsExtra, cbWndExtra;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  std::string menuName;
  WORD menuId;  // a numeric menu name, else 0
  std::vector<BYTE> extra;
  HDC hdcClass;  // CS_CLASSDC
  int nWindows;
  bool fGlobal, fSystem;
};

struct UsrScrollBar {
  int nMin = 0, nMax = 100, nPos = 0;
  bool fDisabled = false;
};

struct UsrProp {
  std::string name;  // an atom-like number is kept as "#n"
  HANDLE h;
};

struct UsrWnd {
  HWND hwnd;
  UsrClass* cls;
  WNDPROC proc;
  DWORD style, exStyle;
  HWND hwndParent;  // the desktop for top-level windows
  HWND hwndOwner;
  std::vector<HWND> children;  // z-order, topmost first
  RECT rcWindow, rcClient;     // screen coordinates
  RECT rcNormal;               // restored position, parent client coordinates
  POINT ptIcon;                // icon position, parent client coordinates (x < 0: none yet)
  bool fHasNormal, fHasIcon;
  WORD id;      // child id (the hMenu argument of a child)
  HMENU hMenu;  // menu bar of a top-level window
  int cyMenuBar;  // the bar's height with its lower line, set by WM_NCCALCSIZE (0: one line)
  HINSTANCE hInstance;
  std::string text;
  std::vector<BYTE> extra;
  std::vector<UsrProp> props;
  HRGN hrgnUpdate;  // client coordinates; 0 when nothing is invalid
  bool fErase;      // WM_ERASEBKGND is due with the next BeginPaint
  bool fNcDirty;    // WM_NCPAINT is due
  bool fInternalPaint;
  bool fActiveFrame;  // the caption is drawn active
  bool fDestroying, fDestroyed;
  bool fCreated;        // past WM_NCCREATE
  bool fHiddenByOwner;  // a popup hidden while its owner is an icon
  HWND hwndLastActive;  // the last active popup of an owner
  UsrScrollBar sbH, sbV;
  HDC hdcOwn;  // CS_OWNDC
  bool fRestoreMax;  // an icon that opens maximised
};

// Window table
UsrWnd* UsrGetWnd(HWND hwnd);         // 0 for a bad or destroyed handle
HWND UsrDesktop();                    // creates the desktop window on first use
bool UsrIsTopLevel(const UsrWnd* w);  // parent is the desktop
HWND UsrTopLevelOf(HWND hwnd);
bool UsrIsReallyVisible(const UsrWnd* w);  // itself and every ancestor visible
void UsrOffsetTree(UsrWnd* w, int dx, int dy);
void UsrUnlinkFromParent(UsrWnd* w);
void UsrLinkToParent(UsrWnd* w, HWND hwndAfter);  // HWND_TOP / HWND_BOTTOM / a sibling
std::vector<HWND> UsrTopLevelWindows();
void UsrForEachWindow(void (*fn)(UsrWnd*, void*), void* ctx);
UsrClass* UsrFindClass(LPCSTR name, HINSTANCE hInstance);
void UsrRegisterSystemClasses();
void UsrResetClasses();
void UsrResetWindows();
void UsrResetWinPos();   // the cascade of default positions starts again

// Non-client geometry: the client rect for a window rect (both in the same coordinates).
void UsrCalcClientRect(const UsrWnd* w, const RECT* rcWindow, RECT* rcClient);
// The height the window's bar takes off the client area (its lines and the line below them);
// UsrMeasureMenuBar asks the menu layer for a window cxWindow wide.
int UsrMenuBarHeight(const UsrWnd* w);
int UsrMeasureMenuBar(const UsrWnd* w, int cxWindow);
void UsrNcCalcSize(UsrWnd* w, RECT* rcWindowToClient);
void UsrGetNcParts(const UsrWnd* w, RECT* rcCaption, RECT* rcSysBox, RECT* rcMin, RECT* rcMax,
                   RECT* rcMenu, RECT* rcHScroll, RECT* rcVScroll);
int UsrNcHitTest(UsrWnd* w, POINT pt);
void UsrNcPaint(UsrWnd* w, HRGN hrgn);
void UsrDrawScrollBar(UsrWnd* w, HDC hdcWindow, int nBar);
void UsrSysCommand(HWND hwnd, WPARAM cmd, LPARAM lParam);
bool UsrTrackCaptionButton(HWND hwnd, int ht);
void UsrScrollBarGeometry(UsrWnd* w, int nBar, RECT* bar, int* arrow, int* thumbPos, int* thumbLen);
void UsrPaintIcon(HWND hwnd, HDC hdc, int x, int y);
// Forgets every decoded icon and cursor of the resource bundles (their handles stop drawing), so
// that a bundle can go: the fuzz target of icon groups calls it before it drops its bundle.
void UsrForgetResImages();
RECT UsrIconTitleRect(const UsrWnd* w);     // screen coordinates, on the desktop
void UsrInvalidateIconTitle(const UsrWnd* w);

// Positions, visibility and activation
BOOL UsrSetWindowPos(HWND hwnd, HWND hwndAfter, int x, int y, int cx, int cy, UINT flags);
void UsrActivate(HWND hwnd, WPARAM how, bool fForce);
void UsrActivateOther(HWND hwndGoing);
void UsrWindowGone(HWND hwnd);  // input state forgets a destroyed window
void UsrDestroyCaretOf(HWND hwnd);
void UsrGetMinMaxInfo(UsrWnd* w, MINMAXINFO* mmi);
void UsrCascadePosition(int* x, int* y, int* cx, int* cy);
void UsrHideCaretForPaint(HWND hwnd);
void UsrShowCaretAfterPaint(HWND hwnd);
void UsrCaretTimer();

// Visible regions (screen coordinates) and invalidation
HRGN UsrVisRgn(UsrWnd* w, bool fWindow, bool fClipChildren, bool fClipSiblings);
void UsrInvalidateScreen(HRGN hrgnScreen, HWND hwndExcept);
void UsrInvalidateWindowRgn(UsrWnd* w, HRGN hrgnClient, bool fErase, bool fChildren);
void UsrInvalidateWhole(UsrWnd* w, bool fErase);
void UsrEraseNow();
void UsrValidateTree(UsrWnd* w);
bool UsrNeedsPaint(const UsrWnd* w);
HWND UsrFindPaintWindow(HWND hwndFilter);
void UsrRefreshOwnDCs();
void UsrReleaseWindowDCs(UsrWnd* w);
void UsrResetPaint();

// Queue
struct UsrTimer {
  HWND hwnd;
  UINT id;
  UINT interval;
  DWORD due;
  TIMERPROC proc;
  bool fSystem;
};
DWORD UsrNow();
void UsrRemoveMessagesFor(HWND hwnd);
void UsrKillTimersOf(HWND hwnd);
// System timers: the caret's blink (handled inside the queue, no message) and the others, which
// come as WM_SYSTIMER with the id in wParam to the modal loop that set them.
constexpr UINT kUsrCaretTimer = 0xFFFE;
constexpr UINT kUsrScrollTimer = 0xFFFD;  // the scroll-bar loop's repeat
UINT UsrSetSystemTimer(HWND hwnd, UINT id, UINT ms);
void UsrKillSystemTimer(HWND hwnd, UINT id);
BOOL UsrWaitForInput(DWORD msTimeout);
// A modal loop of USER on the headless screen has nothing to take: shows the screen and asks the
// modal idle procedure; TRUE when the queue has work or the procedure answered TRUE.
BOOL UsrModalIdle();
void UsrResetQueue();
// Every source of work for a peek calls this when it adds some (a message posted, input queued,
// a window to paint, a timer set, the quit): the queue is no longer known to be quiet
// (UserQueueQuiet).
void UsrQueueStirred();
void UsrDropLost(const MSG& m);  // finishes the drop block of a WM_DROPFILES never delivered
LRESULT UsrCallHook(int idHook, int code, WPARAM wParam, LPARAM lParam, bool* pfCalled);
void UsrResetHooks();

// Input
bool UsrPeekInput(MSG* out, HWND hwndFilter, UINT lo, UINT hi, bool fRemove);
int UsrCharForKey(const MSG* m);
void UsrSetKeyStateFromMsg(const MSG& m);
void UsrResetInput();
HWND UsrHitTestPoint(POINT pt, int* pht);
void UsrResetCursor();
void UsrUpdateCursorShape();

// Metrics
void UsrResetMetrics();
HFONT UsrSystemFont();

// Rectangles helpers
inline RECT UsrRect(int l, int t, int r, int b) {
  RECT rc = {l, t, r, b};
  return rc;
}
inline int UsrRcW(const RECT& rc) { return rc.right - rc.left; }
inline int UsrRcH(const RECT& rc) { return rc.bottom - rc.top; }
HRGN UsrRectRgn(const RECT& rc);

// ---- the DDE bridge (ddebridge.cpp) ---------------------------------------------------------------
// One datagram between two programs: an initiate asked of the others, a server's answer to it,
// the end of the others' answers, or a message posted to a proxy. Names are atom names (at most
// 255 bytes, no NUL); the block is a shareable block's bytes.
enum : WORD { USR_DDE_INITIATE = 1, USR_DDE_INITIATE_ACK = 2, USR_DDE_INITIATE_DONE = 3, USR_DDE_POST = 4 };
enum : WORD { USR_DDE_HAS_BLOCK = 0x0001, USR_DDE_COMMAND_ACK = 0x0002 };
constexpr size_t USER_DDE_MAX_PACKET = 30 + 255 + 255 + USER_DDE_MAX_BLOCK;
struct UsrDdePacket {
  WORD kind = 0;
  DWORD pid = 0;
  HWND to = 0, from = 0;   // the receiver's window (0 for an initiate) and the sender's
  WORD message = 0, low = 0, flags = 0;
  std::string name1, name2, block;
};
BOOL UsrDdeWrite(const UsrDdePacket& packet, std::vector<BYTE>* out);
// Reads a datagram's bytes; FALSE for anything but a whole, well-formed packet.
BOOL UsrDdeRead(const BYTE* data, size_t size, UsrDdePacket* packet);
// A broadcast WM_DDE_INITIATE after the local windows had it: the other programs are asked too
// and answer within 500 ms (their answers reach the client as WM_DDE_ACK from proxies).
void UsrDdeBridgeInitiate(HWND client, LPARAM lParam);
BOOL UsrIsDdeProxy(HWND hwnd);
// TRUE while the program converses with another one (it has proxies).
BOOL UsrDdeBridgeTalking();
// A wait of at most ms (0xFFFFFFFF: 50 ms at a time) on the bridge's socket in the host's time,
// moving the virtual clock on by the time it took; TRUE when something arrived.
BOOL UsrDdeBridgeWait(DWORD ms);
// The look of a queue that does not wait (PeekMessage): the bridge's socket is read as
// UserDdeBridgePoll does, except within a millisecond of a read that found nothing (a program
// that yields every few statements would otherwise spend most of its time in that system call).
// A wait always reads it.
BOOL UsrDdeBridgeGlance();
// TRUE when UsrDdeBridgeGlance would not read the socket now: the bridge is stopped, or its last
// read found nothing less than a millisecond ago.
bool UsrDdeBridgeResting();
