// System metrics and colours with the Windows 3.x values of a VGA screen (the screen size comes
// from the GDI screen), SetSysColors with WM_SYSCOLORCHANGE, the brushes kept for the system
// colours, the rectangle helpers of USER, the screen set-up and MessageBeep.
// Owns the metric and colour tables.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/win/gdi/gdi.h"
#include "platform/win/gdi/screen.h"
#include "platform/win/user/usrint.h"

namespace {

// The subscripts are the COLOR_ indexes themselves, so the rows must keep that order.
// COLOR_ENDCOLORS is the last valid index, not a count, hence the + 1 here and the > in the range
// checks below.
const COLORREF kDefaultColors[COLOR_ENDCOLORS + 1] = {
    RGB(192, 192, 192),  // COLOR_SCROLLBAR
    RGB(192, 192, 192),  // COLOR_BACKGROUND
    RGB(0, 0, 128),      // COLOR_ACTIVECAPTION
    RGB(255, 255, 255),  // COLOR_INACTIVECAPTION
    RGB(255, 255, 255),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(0, 0, 0),        // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
    RGB(192, 192, 192),  // COLOR_ACTIVEBORDER
    RGB(192, 192, 192),  // COLOR_INACTIVEBORDER
    RGB(255, 255, 232),  // COLOR_APPWORKSPACE
    RGB(0, 0, 128),      // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(192, 192, 192),  // COLOR_BTNFACE
    RGB(128, 128, 128),  // COLOR_BTNSHADOW
    RGB(128, 128, 128),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
    RGB(0, 0, 0),        // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
};

COLORREF g_colors[COLOR_ENDCOLORS + 1];
// Made on demand by UserGetSysColorBrush, 0 where no brush exists yet. This table owns the brushes
// and deletes them in SetSysColors and UsrResetMetrics.
HBRUSH g_brushes[COLOR_ENDCOLORS + 1];
bool g_colorsSet;
bool g_screen;

// GetSysColor, UserGetSysColorBrush and SetSysColors call this first. It zeroes the brush handles
// without deleting them, so they must be deleted before g_colorsSet goes back to false.
void InitColors() {
  if (g_colorsSet) return;
  memcpy(g_colors, kDefaultColors, sizeof g_colors);
  memset(g_brushes, 0, sizeof g_brushes);
  g_colorsSet = true;
}

}  // namespace

void UserInitScreen() {
  if (g_screen) return;
  // Set before the GDI calls, so the set-up runs once and a nested call returns at once.
  g_screen = true;
  int cx = 1024, cy = 768;
  GdiDefaultScreenSize(&cx, &cy);
  GdiScreen scr = GdiGetScreen();
  // A screen that already has pixels and the wanted size is kept; otherwise one of that size is
  // set up.
  if (!scr.pBits || scr.cx != cx || scr.cy != cy) GdiInitScreen(cx, cy);
}

int GetSystemMetrics(int i) {
  UserInitScreen();
  GdiScreen scr = GdiGetScreen();
  int cx = scr.cx, cy = scr.cy;
  switch (i) {
    case SM_CXSCREEN: return cx;
    case SM_CYSCREEN: return cy;
    case SM_CXVSCROLL: return 17;
    case SM_CYHSCROLL: return 17;
    case SM_CYCAPTION: return 20;
    case SM_CXBORDER: return 1;
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME: return 4;
    case SM_CYDLGFRAME: return 4;
    case SM_CYVTHUMB: return 17;
    case SM_CXHTHUMB: return 17;
    case SM_CXICON: return 32;
    case SM_CYICON: return 32;
    case SM_CXCURSOR: return 32;
    case SM_CYCURSOR: return 32;
    case SM_CYMENU: return 18;
    case SM_CXFULLSCREEN: return cx;
    // The screen height less the caption height: 768 gives 748.
    case SM_CYFULLSCREEN: return cy - 20;
    case SM_CYKANJIWINDOW: return 0;
    case SM_MOUSEPRESENT: return 1;
    case SM_CYVSCROLL: return 17;
    case SM_CXHSCROLL: return 17;
    case SM_DEBUG: return 0;
    case SM_SWAPBUTTON: return 0;
    case SM_CXMIN: return 100;
    case SM_CYMIN: return 27;
    case SM_CXSIZE: return 18;
    case SM_CYSIZE: return 18;
    case SM_CXFRAME: return 4;
    case SM_CYFRAME: return 4;
    case SM_CXMINTRACK: return 100;
    case SM_CYMINTRACK: return 27;
    case SM_CXDOUBLECLK: return 4;
    case SM_CYDOUBLECLK: return 4;
    case SM_CXICONSPACING: return 64;
    case SM_CYICONSPACING: return 64;
    case SM_MENUDROPALIGNMENT: return 0;
    case SM_PENWINDOWS: return 0;
    case SM_DBCSENABLED: return 0;
  }
  return 0;
}

COLORREF GetSysColor(int i) {
  InitColors();
  // The 0 for a bad index is also the value of black, so a caller cannot tell the two apart.
  if (i < 0 || i > COLOR_ENDCOLORS) return 0;
  return g_colors[i];
}

// The brush is shared: a caller must not delete it, or the table would go on handing out a dead
// handle. It lasts until SetSysColors sets that colour or UsrResetMetrics runs.
HBRUSH UserGetSysColorBrush(int i) {
  InitColors();
  if (i < 0 || i > COLOR_ENDCOLORS) return 0;
  if (!g_brushes[i]) g_brushes[i] = CreateSolidBrush(g_colors[i]);
  return g_brushes[i];
}

void SetSysColors(int n, const int* idx, const COLORREF* rgb) {
  if (n <= 0 || !idx || !rgb) return;
  InitColors();
  // Both tables are brought up to date before the broadcast, so a window handling
  // WM_SYSCOLORCHANGE already reads the new colours. A bad index is skipped and the rest still
  // apply.
  for (int k = 0; k < n; k++) {
    int i = idx[k];
    if (i < 0 || i > COLOR_ENDCOLORS) continue;
    // Keeps the three colour bytes and drops the top one: 0x02C0C0C0 is stored as 0x00C0C0C0.
    g_colors[i] = rgb[k] & 0xFFFFFF;
    // A brush keeps the colour it was made with, so the old one goes and the next request makes
    // another.
    if (g_brushes[i]) {
      DeleteObject(g_brushes[i]);
      g_brushes[i] = 0;
    }
  }
  // Every window hears of it, and the whole screen is drawn again.
  SendMessage(HWND_BROADCAST, WM_SYSCOLORCHANGE, 0, 0);
  RedrawWindow(0, nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

void UsrResetMetrics() {
  for (HBRUSH& b : g_brushes)
    if (b) {
      DeleteObject(b);
      b = 0;
    }
  g_colorsSet = false;
}

HFONT UsrSystemFont() { return (HFONT)GetStockObject(SYSTEM_FONT); }

void MessageBeep(UINT) {
  // The host bell is not rung: tests and headless runs stay quiet.
}

// ---------------------------------------------------------------------------------------------
// Rectangles

BOOL SetRect(RECT* rc, int l, int t, int r, int b) {
  if (!rc) return FALSE;
  *rc = UsrRect(l, t, r, b);
  return TRUE;
}

BOOL SetRectEmpty(RECT* rc) { return SetRect(rc, 0, 0, 0, 0); }

BOOL CopyRect(RECT* d, const RECT* s) {
  if (!d || !s) return FALSE;
  *d = *s;
  return TRUE;
}

// A null pointer, a zero width or height and an inverted rectangle all count as empty.
BOOL IsRectEmpty(const RECT* rc) { return !rc || rc->right <= rc->left || rc->bottom <= rc->top; }

BOOL EqualRect(const RECT* a, const RECT* b) {
  return a && b && a->left == b->left && a->top == b->top && a->right == b->right &&
         a->bottom == b->bottom;
}

// The result is built in a local, so d may be a or b. Rectangles that only touch do not meet:
// 0..10 and 10..20 give left 10 and right 10, which is empty.
BOOL IntersectRect(RECT* d, const RECT* a, const RECT* b) {
  if (!d || !a || !b) return FALSE;
  RECT r = UsrRect(std::max(a->left, b->left), std::max(a->top, b->top),
                   std::min(a->right, b->right), std::min(a->bottom, b->bottom));
  if (IsRectEmpty(&r)) {
    SetRectEmpty(d);
    return FALSE;
  }
  *d = r;
  return TRUE;
}

BOOL UnionRect(RECT* d, const RECT* a, const RECT* b) {
  if (!d || !a || !b) return FALSE;
  // An empty operand is left out, since its coordinates would stretch the result: an all-zero
  // rectangle joined with (50,50,60,60) gives the latter, not (0,0,60,60).
  if (IsRectEmpty(a)) {
    if (IsRectEmpty(b)) {
      SetRectEmpty(d);
      return FALSE;
    }
    *d = *b;
    return TRUE;
  }
  if (IsRectEmpty(b)) {
    *d = *a;
    return TRUE;
  }
  *d = UsrRect(std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
               std::max(a->bottom, b->bottom));
  return TRUE;
}

BOOL SubtractRect(RECT* d, const RECT* a, const RECT* b) {
  if (!d || !a || !b) return FALSE;
  RECT r = *a, i;
  // The overlap must span the full height or width of a and touch one side. With a = (0,0,100,100)
  // and b = (60,0,120,100) the overlap is (60,0,100,100), so right becomes 60. If b covers a, left
  // moves to the right side and the result is empty.
  if (IntersectRect(&i, a, b)) {
    // Only a cut that leaves a rectangle changes the result.
    if (i.top == r.top && i.bottom == r.bottom) {
      if (i.left == r.left)
        r.left = i.right;
      else if (i.right == r.right)
        r.right = i.left;
    } else if (i.left == r.left && i.right == r.right) {
      if (i.top == r.top)
        r.top = i.bottom;
      else if (i.bottom == r.bottom)
        r.bottom = i.top;
    }
  }
  if (IsRectEmpty(&r)) {
    SetRectEmpty(d);
    return FALSE;
  }
  *d = r;
  return TRUE;
}

BOOL OffsetRect(RECT* rc, int dx, int dy) {
  if (!rc) return FALSE;
  rc->left += dx;
  rc->right += dx;
  rc->top += dy;
  rc->bottom += dy;
  return TRUE;
}

// Negative amounts shrink the rectangle and can invert it; IsRectEmpty then reports it as empty.
BOOL InflateRect(RECT* rc, int dx, int dy) {
  if (!rc) return FALSE;
  rc->left -= dx;
  rc->right += dx;
  rc->top -= dy;
  rc->bottom += dy;
  return TRUE;
}

// Right and bottom are exclusive, so two adjoining rectangles do not both claim a point on their
// shared edge.
BOOL PtInRect(const RECT* rc, POINT pt) {
  return rc && pt.x >= rc->left && pt.x < rc->right && pt.y >= rc->top && pt.y < rc->bottom;
}

namespace {
void CountWindow(UsrWnd*, void* ctx) { ++*(int*)ctx; }
// 300 used of 1200 gives 75. The division rounds down, so 1199 of 1200 still gives 1 and only a
// full or overfull count gives 0.
UINT FreePercent(int used, int room) { return used >= room ? 0 : (UINT)(100 - used * 100 / room); }
}  // namespace

UINT GetFreeSystemResources(UINT fuSysResource) {
  int windows = 0;
  UsrForEachWindow(CountWindow, &windows);
  UINT user = FreePercent(windows, 1200), gdi = FreePercent(GdiObjectCount(), 2000);
  if (fuSysResource == GFSR_USERRESOURCES) return user;
  if (fuSysResource == GFSR_GDIRESOURCES) return gdi;
  // Other request values get the scarcer of the two: 75 and 50 give 50.
  return std::min(user, gdi);
}
