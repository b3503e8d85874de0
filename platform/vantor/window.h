// The tools library's window placement: centring a window (ordinal 8).
#pragma once

#include "platform/win/wintypes.h"

// Centres a window over its parent's client area (a child), over its owner (an owned top-level
// window), else over the screen, kept on the screen; no size, z-order or activation change.
// FALSE for an invalid handle.
BOOL VtrCenterWindow(HWND hwnd);
