// Accelerator tables: loading the compiled ACCELERATORS layout and TranslateAccelerator, which
// turns a matching key into WM_COMMAND (lParam high word 1) or, for a system-menu command,
// WM_SYSCOMMAND, after the menu has had WM_INITMENU / WM_INITMENUPOPUP to set its states.
// Owns the table of accelerator handles. Callers: every message loop of the system.
#include <vector>

#include "platform/win/menu/mnuint.h"
#include "platform/win/kernel/resource.h"

namespace {

struct Accel { BYTE flags; WORD key; WORD cmd; };
constexpr HACCEL kFirstAccel = 0x7000;
std::vector<std::vector<Accel>> g_tables;

// The popup of the bar that holds cmd, with its position; 0 when the bar does not hold it.
HMENU PopupHolding(HMENU hBar, UINT cmd, int* pPos) {
  int n = GetMenuItemCount(hBar);
  for (int i = 0; i < n; i++) {
    HMENU sub = GetSubMenu(hBar, i);
    if (sub && GetMenuState(sub, cmd, MF_BYCOMMAND) != (UINT)-1) {
      *pPos = i;
      return sub;
    }
  }
  return 0;
}

}  // namespace

HACCEL MenuCreateAcceleratorTable(const BYTE* p, int n) {
  if (!p || n <= 0 || g_tables.size() >= 0x1000) return 0;
  std::vector<Accel> t;
  for (int i = 0; i < n; i++) {
    const BYTE* e = p + (size_t)i * acEntrySize;
    t.push_back({(BYTE)(GetByte(e, acFlags) & ~acLast), GetWord(e, acKey), GetWord(e, acCmd)});
  }
  g_tables.push_back(t);
  return (HACCEL)(kFirstAccel + g_tables.size() - 1);
}

HACCEL LoadAccelerators(HINSTANCE hInstance, LPCSTR name) {
  DWORD cb = 0;
  const BYTE* p = RcGetResourceBytes(hInstance, name, RT_ACCELERATOR, &cb);
  if (!p) return 0;
  int n = 0;
  while ((size_t)(n + 1) * acEntrySize <= cb) {
    n++;
    if (GetByte(p, (size_t)(n - 1) * acEntrySize + acFlags) & acLast) break;
  }
  return MenuCreateAcceleratorTable(p, n);
}

int TranslateAccelerator(HWND hwnd, HACCEL haccl, MSG* m) {
  if (!m || !hwnd || !IsWindow(hwnd) || haccl < kFirstAccel ||
      (size_t)(haccl - kFirstAccel) >= g_tables.size())
    return 0;
  bool virt = m->message == WM_KEYDOWN || m->message == WM_SYSKEYDOWN;
  bool chr = m->message == WM_CHAR || m->message == WM_SYSCHAR;
  if (!virt && !chr) return 0;
  bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
  bool alt = (m->lParam & (1L << 29)) != 0 || GetKeyState(VK_MENU) < 0;
  for (const Accel& a : g_tables[haccl - kFirstAccel]) {
    if (virt) {
      if (!(a.flags & FVIRTKEY) || a.key != m->wParam) continue;
      if (((a.flags & FSHIFT) != 0) != shift || ((a.flags & FCONTROL) != 0) != ctrl ||
          ((a.flags & FALT) != 0) != alt)
        continue;
    } else {
      if ((a.flags & FVIRTKEY) || a.key != m->wParam) continue;
      if (((a.flags & FALT) != 0) != (m->message == WM_SYSCHAR)) continue;
    }
    // The menu is brought up to date first; a grayed or disabled command is swallowed.
    HMENU hBar = GetMenu(hwnd);
    bool hasSys = (GetWindowLong(hwnd, GWL_STYLE) & WS_SYSMENU) != 0;
    HMENU hSys = hasSys ? GetSystemMenu(hwnd, FALSE) : 0;
    bool sys = false;
    UINT state = (UINT)-1;
    if (hBar && GetMenuState(hBar, a.cmd, MF_BYCOMMAND) != (UINT)-1 && GetCapture() == 0) {
      SendMessage(hwnd, WM_INITMENU, hBar, 0);
      int pos = 0;
      if (HMENU pop = PopupHolding(hBar, a.cmd, &pos))
        SendMessage(hwnd, WM_INITMENUPOPUP, pop, MAKELPARAM((WORD)pos, 0));
      if (!IsWindow(hwnd)) return 1;
      state = GetMenuState(GetMenu(hwnd), a.cmd, MF_BYCOMMAND);
    } else if (hSys && GetMenuState(hSys, a.cmd, MF_BYCOMMAND) != (UINT)-1) {
      sys = true;
      MnuSetSysMenuStates(hwnd, hSys);
      state = GetMenuState(hSys, a.cmd, MF_BYCOMMAND);
    }
    if (state != (UINT)-1 && (state & (MF_GRAYED | MF_DISABLED))) return 1;
    if (sys) SendMessage(hwnd, WM_SYSCOMMAND, a.cmd, 0);
    else SendMessage(hwnd, WM_COMMAND, a.cmd, MAKELPARAM(0, 1));
    return 1;
  }
  return 0;
}
