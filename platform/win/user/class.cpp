// Window classes: RegisterClass/UnregisterClass/GetClassInfo, the class words and longs with
// the class extra bytes, and the system classes USER registers itself (the desktop).
// Owns the class table. The window code (window.cpp) looks classes up by name.
#include <strings.h>

#include <memory>

#include "platform/win/user/usrint.h"

namespace {

// Windows (UsrWnd::cls) and callers of UsrFindClass hold plain pointers to these records. Keeping
// each class in its own allocation lets the vector grow or close a gap without moving them.
std::vector<std::unique_ptr<UsrClass>> g_classes;
const int kFirstAtom = 0xC000, kAtoms = 0x4000;   // class atoms are 0xC000 to 0xFFFF
// An offset from kFirstAtom, not an atom. UsrResetClasses leaves it alone, so numbering goes on
// from there after a reset.
int g_atomCursor = 0;                              // where the search for the next one starts

// An atom no registered class holds, the first at or after the cursor (round the range); 0 when
// all are taken. Atoms of unregistered classes come round again, so a process that registers
// and unregisters classes for long does not run out of them.
ATOM FreeAtom() {
  std::vector<bool> used(kAtoms);
  for (auto& c : g_classes) used[c->atom - kFirstAtom] = true;
  for (int i = 0; i < kAtoms; i++) {
    // With the cursor at 0x3FFF the first try is atom 0xFFFF; if that is free the cursor wraps to
    // 0, and the next search starts at 0xC000.
    int k = (g_atomCursor + i) % kAtoms;
    if (used[k]) continue;
    g_atomCursor = (k + 1) % kAtoms;
    return (ATOM)(kFirstAtom + k);
  }
  return 0;
}

// The name may be an atom carried in the pointer value, so that form must be told apart before
// anything reads it as a string. A null name counts as atom 0, which no class holds.
bool NameIs(const UsrClass* c, LPCSTR name) {
  if (IS_INTRESOURCE(name)) return c->atom == (ATOM)(uintptr_t)name;
  return strcasecmp(c->name.c_str(), name) == 0;
}

// Made on first use and then shared by measuring and painting, so that a title fits the rectangle
// worked out for it. Callers select it but must not delete it.
HFONT IconTitleFont() {
  static HFONT s_font;
  if (!s_font)
    s_font = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0,
                        VARIABLE_PITCH | FF_SWISS, "MS Sans Serif");
  return s_font;
}

LRESULT DesktopWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_ERASEBKGND) {
    HDC hdc = (HDC)wParam;
    RECT rc;
    GetClientRect(hwnd, &rc);
    FillRect(hdc, &rc, UserGetSysColorBrush(COLOR_BACKGROUND));
    // The titles of the icons lie on the desktop, under their icons.
    HGDIOBJ hfOld = SelectObject(hdc, IconTitleFont());
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, RGB(0, 0, 0));
    for (HWND h : UsrTopLevelWindows()) {
      UsrWnd* w = UsrGetWnd(h);
      // Only visible minimized windows have a title here; the others are skipped.
      if (!w || !(w->style & WS_MINIMIZE) || !(w->style & WS_VISIBLE)) continue;
      RECT rt = UsrIconTitleRect(w);
      // DT_NOPREFIX keeps an ampersand in a title as a plain character instead of an underline
      // mark.
      DrawText(hdc, w->text.c_str(), -1, &rt, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    // The DC belongs to the sender of the message, so it gets its own font back.
    SelectObject(hdc, hfOld);
    return 1;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

RECT UsrIconTitleRect(const UsrWnd* w) {
  // As wide as the title, centred under the icon and moved in where it would leave the screen.
  HDC hdc = CreateCompatibleDC(0);
  HGDIOBJ old = SelectObject(hdc, IconTitleFont());
  SIZE sz = {0, 0};
  GetTextExtentPoint(hdc, w->text.c_str(), (int)w->text.size(), &sz);
  SelectObject(hdc, old);
  DeleteDC(hdc);
  int width = sz.cx + 4;
  // For an icon from x 100 to 132 and a text 60 wide, width is 64 and left is (232 - 64) / 2 = 84,
  // so the title runs from 84 to 148 around the centre 116.
  int left = (w->rcWindow.left + w->rcWindow.right - width) / 2;
  // The limit at 0 is applied last, so a title wider than the screen starts at the left edge and
  // is cut on the right.
  left = std::max(0, std::min(left, GetSystemMetrics(SM_CXSCREEN) - width));
  return UsrRect(left, w->rcWindow.bottom + 1, left + width, w->rcWindow.bottom + 15);
}

// The strip is worked out from the window's present text and place. To repaint where an old title
// stood, call this before changing either, and again afterwards for the new one.
void UsrInvalidateIconTitle(const UsrWnd* w) {
  if (!w || !(w->style & WS_MINIMIZE) || !UsrIsTopLevel(w)) return;
  HRGN r = UsrRectRgn(UsrIconTitleRect(w));
  UsrInvalidateScreen(r, 0);
  DeleteObject(r);
}

// A class of the very instance wins at once, wherever it stands in the table. Otherwise the last
// global or system match is taken; with hInstance 0 any match counts as one.
UsrClass* UsrFindClass(LPCSTR name, HINSTANCE hInstance) {
  if (!name) return nullptr;
  UsrClass* global = nullptr;
  for (auto& c : g_classes) {
    if (!NameIs(c.get(), name)) continue;
    if (c->hInstance == hInstance) return c.get();
    if (c->fGlobal || c->fSystem || hInstance == 0) global = c.get();
  }
  if (global) return global;
  // A local class of another instance is found too: this program is one task.
  for (auto& c : g_classes)
    if (NameIs(c.get(), name)) return c.get();
  return nullptr;
}

ATOM RegisterClass(const WNDCLASS* wc) {
  if (!wc || !wc->lpszClassName || !wc->lpfnWndProc) return 0;
  if (wc->cbClsExtra < 0 || wc->cbWndExtra < 0 || wc->cbClsExtra > 4096 || wc->cbWndExtra > 4096)
    return 0;
  // Two instances may each register the same name, but a system class's name is closed to all.
  for (auto& c : g_classes)
    if (NameIs(c.get(), wc->lpszClassName) && (c->hInstance == wc->hInstance || c->fSystem))
      return 0;
  if (IS_INTRESOURCE(wc->lpszClassName)) return 0;
  // Taken only after the checks, so a refused registration does not move the cursor.
  ATOM atom = FreeAtom();
  if (!atom) return 0;
  auto c = std::make_unique<UsrClass>();
  c->atom = atom;
  c->name = wc->lpszClassName;
  c->hInstance = wc->hInstance;
  c->style = wc->style;
  c->proc = wc->lpfnWndProc;
  c->cbClsExtra = wc->cbClsExtra;
  c->cbWndExtra = wc->cbWndExtra;
  c->hIcon = wc->hIcon;
  c->hCursor = wc->hCursor;
  c->hbrBackground = wc->hbrBackground;
  c->menuId = 0;
  if (wc->lpszMenuName) {
    if (IS_INTRESOURCE(wc->lpszMenuName))
      c->menuId = (WORD)(uintptr_t)wc->lpszMenuName;
    else
      c->menuName = wc->lpszMenuName;
  }
  c->extra.assign(wc->cbClsExtra, 0);
  c->hdcClass = 0;
  c->nWindows = 0;
  c->fGlobal = (wc->style & CS_GLOBALCLASS) != 0;
  c->fSystem = false;
  // Read out before the move below, which leaves c empty.
  ATOM a = c->atom;
  g_classes.push_back(std::move(c));
  return a;
}

BOOL UnregisterClass(LPCSTR name, HINSTANCE hInstance) {
  for (size_t i = 0; i < g_classes.size(); i++) {
    UsrClass* c = g_classes[i].get();
    if (!NameIs(c, name) || c->fSystem) continue;
    if (c->hInstance != hInstance && !c->fGlobal) continue;
    // Windows still point at this record, so it must outlive them.
    if (c->nWindows > 0) return FALSE;
    if (c->hdcClass) GdiDeleteDisplayDC(c->hdcClass);
    g_classes.erase(g_classes.begin() + i);
    return TRUE;
  }
  return FALSE;
}

BOOL GetClassInfo(HINSTANCE hInstance, LPCSTR name, WNDCLASS* wc) {
  UsrClass* c = UsrFindClass(name, hInstance);
  if (!c || !wc) return FALSE;
  wc->style = c->style;
  wc->lpfnWndProc = c->proc;
  wc->cbClsExtra = c->cbClsExtra;
  wc->cbWndExtra = c->cbWndExtra;
  wc->hInstance = c->hInstance;
  wc->hIcon = c->hIcon;
  wc->hCursor = c->hCursor;
  wc->hbrBackground = c->hbrBackground;
  // A numeric menu id goes before a name. A name is handed out as a pointer into the class record,
  // good only while the class stays registered.
  wc->lpszMenuName = c->menuId ? MAKEINTRESOURCE(c->menuId)
                               : (c->menuName.empty() ? nullptr : c->menuName.c_str());
  wc->lpszClassName = IS_INTRESOURCE(name) ? c->name.c_str() : name;
  return TRUE;
}

int GetClassName(HWND hwnd, LPSTR buf, int cchMax) {
  UsrWnd* w = UsrGetWnd(hwnd);
  if (!w || !buf || cchMax <= 0) return 0;
  int n = (int)w->cls->name.size();
  // Room is kept for the terminator, which the result does not count: "#32769" with cchMax 4 gives
  // "#32" and 3.
  if (n > cchMax - 1) n = cchMax - 1;
  memcpy(buf, w->cls->name.data(), n);
  buf[n] = 0;
  return n;
}

WORD GetClassWord(HWND hwnd, int off) {
  UsrWnd* w = UsrGetWnd(hwnd);
  if (!w) return 0;
  UsrClass* c = w->cls;
  // The whole word must lie inside the extra bytes: with 4 of them the last valid offset is 2.
  if (off >= 0) return off + 2 <= c->cbClsExtra ? GetWord(c->extra.data(), off) : 0;
  switch (off) {
    case GCW_HBRBACKGROUND: return c->hbrBackground;
    case GCW_HCURSOR: return c->hCursor;
    case GCW_HICON: return c->hIcon;
    case GCW_HMODULE: return c->hInstance;
    case GCW_CBWNDEXTRA: return (WORD)c->cbWndExtra;
    case GCW_CBCLSEXTRA: return (WORD)c->cbClsExtra;
    case GCW_STYLE: return (WORD)c->style;
    case GCW_ATOM: return c->atom;
  }
  return 0;
}

WORD SetClassWord(HWND hwnd, int off, WORD v) {
  UsrWnd* w = UsrGetWnd(hwnd);
  if (!w) return 0;
  UsrClass* c = w->cls;
  WORD old = GetClassWord(hwnd, off);
  if (off >= 0) {
    if (off + 2 > c->cbClsExtra) return 0;
    SetWord(c->extra.data(), off, v);
    return old;
  }
  switch (off) {
    case GCW_HBRBACKGROUND: c->hbrBackground = v; break;
    case GCW_HCURSOR: c->hCursor = v; break;
    case GCW_HICON: c->hIcon = v; break;
    case GCW_STYLE: c->style = v; break;
    // The atom, the module and the two extra sizes can be read but not set; the extra bytes were
    // allocated to their size at registration.
    default: return 0;
  }
  return old;
}

LONG GetClassLong(HWND hwnd, int off) {
  UsrWnd* w = UsrGetWnd(hwnd);
  if (!w) return 0;
  UsrClass* c = w->cls;
  if (off >= 0) return off + 4 <= c->cbClsExtra ? (LONG)GetDword(c->extra.data(), off) : 0;
  if (off == GCL_MENUNAME) return c->menuId;
  // A procedure pointer may not fit a LONG, so a value standing for it is passed; SetClassLong
  // turns it back with UserLongToProc.
  if (off == GCL_WNDPROC) return UserProcToLong(c->proc);
  return 0;
}

LONG SetClassLong(HWND hwnd, int off, LONG v) {
  UsrWnd* w = UsrGetWnd(hwnd);
  if (!w) return 0;
  UsrClass* c = w->cls;
  if (off == GCL_WNDPROC) {
    WNDPROC p = UserLongToProc(v);
    // A value that yields no procedure leaves the class unchanged. RegisterClass and
    // SetClassWndProc refuse null as well, so a registered class always has a procedure.
    if (!p) return 0;
    LONG old = UserProcToLong(c->proc);
    c->proc = p;
    return old;
  }
  if (off < 0 || off + 4 > c->cbClsExtra) return 0;
  LONG old = (LONG)GetDword(c->extra.data(), off);
  SetDword(c->extra.data(), off, (DWORD)v);
  return old;
}

WNDPROC GetClassWndProc(HWND hwnd) {
  UsrWnd* w = UsrGetWnd(hwnd);
  return w ? w->cls->proc : nullptr;
}

WNDPROC SetClassWndProc(HWND hwnd, WNDPROC proc) {
  UsrWnd* w = UsrGetWnd(hwnd);
  if (!w || !proc) return nullptr;
  WNDPROC old = w->cls->proc;
  w->cls->proc = proc;
  return old;
}

void UsrRegisterSystemClasses() {
  // Makes repeated calls harmless.
  if (UsrFindClass("#32769", 0)) return;
  WNDCLASS wc = {};
  wc.lpfnWndProc = DesktopWndProc;
  wc.lpszClassName = "#32769";
  wc.hbrBackground = (HBRUSH)(COLOR_BACKGROUND + 1);
  RegisterClass(&wc);
  // RegisterClass clears fSystem and appends the class, so the mark is set afterwards on the last
  // entry.
  g_classes.back()->fSystem = true;
}

// System classes go too, so UsrRegisterSystemClasses must run again before the desktop class can
// be found. No window may use its cls pointer after this.
void UsrResetClasses() {
  for (auto& c : g_classes)
    if (c->hdcClass) GdiDeleteDisplayDC(c->hdcClass);
  g_classes.clear();
}
