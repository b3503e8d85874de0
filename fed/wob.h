// The window-object layer's services that the shell and the outline editor use now: start-up and
// shut-down of the layer, the application-message entry, the engine-window tests, text-metric
// and fixed-point helpers. The rest of the layer comes with the form engine.
#pragma once

#include "platform/win/wintypes.h"

struct TEXTMETRIC;

// Start-up of the layer for this instance; called once by the shell after FedStartup.
BOOL WobInitialize(BOOL fNoPanelClass);
// Frees what WobInitialize made; called once at shut-down.
void WobTerminate();

// Hands an application message to the message actions of the window (0: the application's own
// actions) when user mode is on; returns the action's Return value, 0x7FFFFFFF when none handled
// it, 0 outside user mode (no dispatcher is set until the run time sets one).
LONG WobSendAppMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The run time's message dispatcher, set when user mode starts and cleared when it ends.
typedef LONG (*WobAppMessageDispatcher)(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
WobAppMessageDispatcher WobSetAppMessageDispatcher(WobAppMessageDispatcher fn);
// TRUE while user mode runs (a dispatcher is set).
BOOL WobIsUserMode();

// The class signature of engine windows, the class long at cbClsExtra - 6.
constexpr DWORD kWobSignature = 0x46454457;
BOOL WobIsEngineWindow(HWND hwnd);
WORD WobGetObjType(HWND hwnd);       // 0 for a window that is not the engine's
WORD WobGetObjTypeRaw(HWND hwnd);

// Average character width of the DC's font: for a variable-pitch font the extent of the 52
// letters a-z and A-Z divided by 52, else tmAveCharWidth.
WORD WobGetAvgCharWidth(TEXTMETRIC* ptm, HDC hdc);

