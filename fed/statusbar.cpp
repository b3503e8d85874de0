// The status bar "Fdx:StatusBar": one line of text on a button-face background under a 3-D top
// edge and, when its flags ask for them, the key indicators CAPS, NUM and SCRL in recessed boxes
// at its right end, checked every 300 ms. Its record is a fixed local block (window word 0) of
// the program's default heap holding the sizes, colours, brushes, indicator places, the key
// state shown, the font and the text's movable block. Accessory frames and the development
// environment's frame use it.
#include <algorithm>
#include <cstring>

#include "fed/fed.h"
#include "platform/win/gdi/gdi.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/user/user.h"

namespace {

enum : UINT { kSetFlags = WM_USER + 1, kGetFlags = WM_USER + 2, kKeyTimer = 1, kKeyPeriod = 300 };
enum : WORD { kShowKeys = 1 };

struct Indicator {
  int right, bottom;   // the box's left and top, as distances from the right and bottom edges
  SIZE box;            // the text extent + 2 each way
};
struct StatusRecord {
  WORD flags;
  int width, height, half;
  int indicatorWidth;
  COLORREF text, face, shadow;
  HBRUSH faceBrush, shadowBrush;
  Indicator keys[3];   // CAPS, NUM, SCRL
  WORD keyState;       // bit 0 CAPS, 1 NUM, 2 SCRL, as last shown
  HFONT font;
  HLOCAL textBlock;
};
const char* const kKeyNames[3] = {"CAPS", "NUM", "SCRL"};
const int kKeyCodes[3] = {VK_CAPITAL, VK_NUMLOCK, VK_SCROLL};

StatusRecord* Record(HWND hwnd) {
  HLOCAL h = (HLOCAL)GetWindowWord(hwnd, 0);
  return h ? (StatusRecord*)LocalLock(h) : nullptr;
}

const char* Text(const StatusRecord* r) {
  const char* t = r->textBlock ? (const char*)LocalLock(r->textBlock) : nullptr;
  return t ? t : "";
}

WORD KeyState() {
  WORD s = 0;
  for (int i = 0; i < 3; i++)
    if (GetKeyState(kKeyCodes[i]) & 1) s |= (WORD)(1 << i);
  return s;
}

BOOL ShowsKeys(const StatusRecord* r) { return (r->flags & kShowKeys) != 0; }

// Places the three indicators from the right edge with the window's font; the key timer runs
// while the bar is visible and shows them.
void LayoutIndicators(HWND hwnd, StatusRecord* r) {
  HDC hdc = GetDC(hwnd);
  HGDIOBJ old = r->font ? SelectObject(hdc, r->font) : 0;
  for (int i = 0; i < 3; i++) {
    SIZE ext = {};
    GetTextExtentPoint(hdc, kKeyNames[i], (int)strlen(kKeyNames[i]), &ext);
    r->keys[i].box = {ext.cx + 2, ext.cy + 2};
    r->keys[i].bottom = r->keys[i].box.cy;
  }
  if (old) SelectObject(hdc, old);
  ReleaseDC(hwnd, hdc);
  Indicator& caps = r->keys[0];
  Indicator& num = r->keys[1];
  Indicator& scrl = r->keys[2];
  scrl.right = scrl.box.cx + 10;
  num.right = scrl.right + num.box.cx + 8;
  caps.right = scrl.box.cx + 10 + num.box.cx + caps.box.cx + 16;
  r->indicatorWidth = caps.right + 9;
  if (IsWindowVisible(hwnd)) {
    KillTimer(hwnd, kKeyTimer);
    if (ShowsKeys(r)) SetTimer(hwnd, kKeyTimer, kKeyPeriod, nullptr);
  }
}

int TextHeight(HWND hwnd, const StatusRecord* r, int* width) {
  HDC hdc = GetDC(hwnd);
  HGDIOBJ old = r->font ? SelectObject(hdc, r->font) : 0;
  const char* t = Text(r);
  SIZE ext = {};
  GetTextExtentPoint(hdc, t, (int)strlen(t), &ext);
  TEXTMETRIC tm = {};
  GetTextMetrics(hdc, &tm);
  if (old) SelectObject(hdc, old);
  ReleaseDC(hwnd, hdc);
  *width = ext.cx;
  return tm.tmHeight;
}

RECT TextRect(HWND hwnd, const StatusRecord* r) {
  int w = 0;
  int h = TextHeight(hwnd, r, &w);
  RECT rc;
  rc.left = r->half;
  rc.top = r->half - h / 2 + 1;
  int limit = r->width - (ShowsKeys(r) ? r->indicatorWidth : 0);
  rc.right = std::min(rc.left + w, limit);
  rc.bottom = rc.top + h;
  return rc;
}

RECT BoxRect(const StatusRecord* r, int i) {
  const Indicator& k = r->keys[i];
  return {r->width - k.right, r->height - k.bottom, r->width - k.right + k.box.cx, r->height};
}

void Line(HDC hdc, int x1, int y1, int x2, int y2, HBRUSH brush) {
  RECT rc = {x1, y1, x2, y2};
  FillRect(hdc, &rc, brush);
}

void PaintBackground(HWND hwnd, HDC hdc, StatusRecord* r) {
  HBRUSH black = (HBRUSH)GetStockObject(BLACK_BRUSH), white = (HBRUSH)GetStockObject(WHITE_BRUSH);
  Line(hdc, 0, 0, r->width, 1, black);
  Line(hdc, 0, 1, r->width, 2, white);
  RECT clip;
  GetClipBox(hdc, &clip);
  int left = r->width - r->indicatorWidth;
  HRGN rest = CreateRectRgn(0, 2, r->width, r->height);
  if (ShowsKeys(r)) {
    if (clip.right > left) {
      Line(hdc, left, 2, left + 1, r->height, black);
      Line(hdc, left + 1, 2, left + 2, r->height, white);
      RECT area = {left + 2, 2, r->width, r->height};
      FillRect(hdc, &area, r->faceBrush);
      for (int i = 0; i < 3; i++) {
        RECT b = BoxRect(r, i);
        Line(hdc, b.left, b.top, b.right, b.top + 1, r->shadowBrush);
        Line(hdc, b.left, b.top, b.left + 1, b.bottom, r->shadowBrush);
        Line(hdc, b.left, b.bottom - 1, b.right, b.bottom, white);
        Line(hdc, b.right - 1, b.top, b.right, b.bottom, white);
      }
    }
    HRGN keys = CreateRectRgn(left, 2, r->width, r->height);
    CombineRgn(rest, rest, keys, RGN_DIFF);
    DeleteObject(keys);
  }
  RECT t = TextRect(hwnd, r);
  HRGN text = CreateRectRgnIndirect(&t);
  CombineRgn(rest, rest, text, RGN_DIFF);
  DeleteObject(text);
  FillRgn(hdc, rest, r->faceBrush);
  DeleteObject(rest);
}

void PaintIndicators(HDC hdc, StatusRecord* r) {
  SetBkMode(hdc, TRANSPARENT);
  for (int i = 0; i < 3; i++) {
    RECT b = BoxRect(r, i);
    SetTextColor(hdc, (r->keyState & (1 << i)) ? r->text : r->face);
    TextOut(hdc, b.left + 1, b.top + 1, kKeyNames[i], (int)strlen(kKeyNames[i]));
  }
}

void Paint(HWND hwnd, StatusRecord* r) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  HGDIOBJ old = r->font ? SelectObject(hdc, r->font) : 0;
  if (!ps.fErase) PaintBackground(hwnd, hdc, r);
  RECT t = TextRect(hwnd, r);
  SetBkMode(hdc, OPAQUE);
  SetBkColor(hdc, r->face);
  SetTextColor(hdc, r->text);
  const char* text = Text(r);
  DrawText(hdc, text, (int)strlen(text), &t, 0);
  if (ShowsKeys(r)) PaintIndicators(hdc, r);
  if (old) SelectObject(hdc, old);
  EndPaint(hwnd, &ps);
}

void FreeRecord(HWND hwnd, HLOCAL h) {
  if (StatusRecord* r = h ? (StatusRecord*)LocalLock(h) : nullptr) {
    if (r->faceBrush) DeleteObject(r->faceBrush);
    if (r->shadowBrush) DeleteObject(r->shadowBrush);
    if (r->textBlock) LocalFree(r->textBlock);
  }
  if (h) LocalFree(h);
  SetWindowWord(hwnd, 0, 0);
}

BOOL Create(HWND hwnd, const CREATESTRUCT* cs) {
  HLOCAL h = LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, sizeof(StatusRecord));
  StatusRecord* r = h ? (StatusRecord*)LocalLock(h) : nullptr;
  if (!r) {
    if (h) LocalFree(h);
    return FALSE;
  }
  SetWindowWord(hwnd, 0, h);
  const char* name = cs && cs->lpszName ? cs->lpszName : "";
  r->textBlock = LocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT, (UINT)strlen(name) + 1);
  r->text = GetSysColor(COLOR_BTNTEXT);
  r->face = GetSysColor(COLOR_BTNFACE);
  r->shadow = GetSysColor(COLOR_BTNSHADOW);
  r->faceBrush = CreateSolidBrush(r->face);
  r->shadowBrush = CreateSolidBrush(r->shadow);
  const WORD* flags = cs ? (const WORD*)cs->lpCreateParams : nullptr;
  r->flags = flags ? *flags : 0;
  if (!r->textBlock || !r->faceBrush || !r->shadowBrush) {
    FreeRecord(hwnd, h);
    return FALSE;
  }
  return TRUE;
}

// WM_SETTEXT: the text block takes the new text (a null text is the empty one); both the old
// and the new text rectangles are repainted at once. When the block cannot grow the old text
// stays.
LRESULT SetText(HWND hwnd, StatusRecord* r, const char* text) {
  if (!text) text = "";
  RECT before = TextRect(hwnd, r);
  UINT n = (UINT)strlen(text);
  HLOCAL grown = LocalReAlloc(r->textBlock, n + 1, LMEM_MOVEABLE | LMEM_ZEROINIT);
  if (!grown) return FALSE;
  r->textBlock = grown;
  char* block = (char*)LocalLock(grown);
  if (!block) return FALSE;
  memcpy(block, text, n + 1);
  RECT after = TextRect(hwnd, r);
  InvalidateRect(hwnd, &before, FALSE);
  InvalidateRect(hwnd, &after, FALSE);
  UpdateWindow(hwnd);
  return TRUE;
}

}  // namespace

LRESULT STABSTATUSWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The record and text live in the program's default heap, whatever heap the caller selected.
  KrnLocalHeapScope heap(0);
  if (msg == WM_NCCREATE) {
    if (!Create(hwnd, (const CREATESTRUCT*)lParam)) return FALSE;
    return DefWindowProc(hwnd, msg, wParam, lParam);
  }
  StatusRecord* r = Record(hwnd);
  if (!r) return DefWindowProc(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_CREATE: {
      const CREATESTRUCT* cs = (const CREATESTRUCT*)lParam;
      const char* name = cs && cs->lpszName ? cs->lpszName : "";
      if (char* block = (char*)LocalLock(r->textBlock)) strcpy(block, name);
      RECT client;
      GetClientRect(hwnd, &client);
      r->width = client.right;
      r->height = client.bottom;
      r->half = r->height / 2;
      LayoutIndicators(hwnd, r);
      return 0;
    }
    case WM_SIZE:
      r->width = (int16_t)LOWORD(lParam);
      r->height = (int16_t)HIWORD(lParam);
      r->half = r->height / 2;
      return 0;
    case WM_ERASEBKGND:
      PaintBackground(hwnd, (HDC)wParam, r);
      return 1;
    case WM_PAINT:
      Paint(hwnd, r);
      return 0;
    case WM_SETTEXT:
      return SetText(hwnd, r, (const char*)lParam);
    case WM_GETTEXT: {
      // No room even for the terminating zero: nothing is written.
      if (wParam == 0 || !lParam) return 0;
      const char* t = Text(r);
      int n = std::min((int)strlen(t), (int)wParam - 1);
      memcpy((char*)lParam, t, (size_t)n);
      ((char*)lParam)[n] = 0;
      return n;
    }
    case WM_GETTEXTLENGTH:
      return (LRESULT)strlen(Text(r));
    case WM_SETFONT:
      r->font = (HFONT)wParam;
      LayoutIndicators(hwnd, r);
      if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case kSetFlags:
      r->flags = (WORD)wParam;
      LayoutIndicators(hwnd, r);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case kGetFlags:
      return r->flags;
    case WM_SHOWWINDOW:
      KillTimer(hwnd, kKeyTimer);
      if (wParam && ShowsKeys(r)) SetTimer(hwnd, kKeyTimer, kKeyPeriod, nullptr);
      break;
    case WM_TIMER: {
      if (wParam != kKeyTimer) break;
      WORD now = KeyState();
      if (now != r->keyState && ShowsKeys(r)) {
        r->keyState = now;
        for (int i = 0; i < 3; i++) {
          RECT b = BoxRect(r, i);
          InvalidateRect(hwnd, &b, TRUE);
        }
        UpdateWindow(hwnd);
      }
      return 0;
    }
    case WM_DESTROY:
      KillTimer(hwnd, kKeyTimer);
      FreeRecord(hwnd, (HLOCAL)GetWindowWord(hwnd, 0));
      return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

BOOL FedRegisterStatusBarClass(HINSTANCE hInstance, LPCSTR className) {
  WNDCLASS wc = {};
  if (GetClassInfo(hInstance, className, &wc) && wc.lpfnWndProc == STABSTATUSWNDPROC) return TRUE;
  wc = {};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = STABSTATUSWNDPROC;
  wc.cbWndExtra = 2;
  wc.hInstance = hInstance;
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.lpszClassName = className;
  return RegisterClass(&wc) != 0;
}
