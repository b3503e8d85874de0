// Menu objects: creating, loading (MENU templates) and destroying menus, appending, inserting,
// changing and removing items, their states, the queries, and the windows' system menus.
// Owns the table of menu handles and the system-menu copies of the windows.
// Callers: the form engine's menu builder, the editor, the MDI client, the menu loop.
#include <cstring>
#include <unordered_map>

#include "platform/win/menu/mnuint.h"
#include "platform/win/kernel/resource.h"

namespace {

// A handle is a slot index in g_menus plus this base, so slot 3 is 0x5003 and 0 can't name a menu.
// With kMaxMenus slots the highest handle is 0xAFFF, which fits the 16-bit window word where the
// menu loop keeps a popup's handle.
constexpr HMENU kFirstMenu = 0x5000;
constexpr size_t kMaxMenus = 0x6000;
// Owns the menu objects. A null slot is free and NewMenu hands it out again, so a handle kept
// after its menu is destroyed may later name another menu.
std::vector<MnuMenu*> g_menus;
// Filled by GetSystemMenu on a window's first request. DestroyTree does not touch it, so callers
// that destroy a system menu erase its entry themselves.
std::unordered_map<HWND, HMENU> g_sysMenus;

HMENU NewMenu(bool fPopup) {
  MenuInit();
  size_t i = 0;
  while (i < g_menus.size() && g_menus[i]) i++;
  if (i >= kMaxMenus) return 0;
  if (i == g_menus.size()) g_menus.push_back(nullptr);
  g_menus[i] = new MnuMenu;
  g_menus[i]->fPopup = fPopup;
  return (HMENU)(kFirstMenu + i);
}

// Fills an item from the arguments of AppendMenu & co.; FALSE when they do not make one.
bool MakeItem(UINT flags, UINT idNew, LPCSTR lpNew, MnuItem* it) {
  // The mask drops bits that only steer the call, such as MF_BYPOSITION, and also 0x0080, which is
  // MF_HILITE as well as MF_END, so a new item starts without a highlight.
  it->flags = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_MENUBARBREAK |
                       MF_MENUBREAK | MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW | MF_HELP);
  it->hSub = 0;
  it->id = 0;
  it->text.clear();
  it->data = 0;
  if (flags & MF_POPUP) {
    // The popup must exist already. Attaching it also marks it as a popup, because it may have
    // come from CreateMenu.
    if (!MnuGet((HMENU)idNew)) return false;
    it->hSub = (HMENU)idNew;
    MnuGet(it->hSub)->fPopup = true;
  } else if (!(flags & MF_SEPARATOR)) {
    // Ids are kept to 16 bits, and FindPos cuts the id it looks for in the same way.
    it->id = idNew & 0xFFFF;
  }
  if (flags & MF_SEPARATOR) {
    it->flags &= ~(MF_BITMAP | MF_OWNERDRAW | MF_POPUP);
  } else if (flags & MF_BITMAP) {
    it->data = (DWORD)(uintptr_t)lpNew & 0xFFFF;
  } else if (flags & MF_OWNERDRAW) {
    it->data = (DWORD)(uintptr_t)lpNew;
  } else if (lpNew) {
    it->text = lpNew;
  }
  return true;
}

// Destroys a menu and the popups below it. The slot is cleared before the items are walked, so a
// popup reached a second time fails MnuGet and is not deleted twice.
void DestroyTree(HMENU h) {
  MnuMenu* m = MnuGet(h);
  if (!m) return;
  g_menus[h - kFirstMenu] = nullptr;
  for (MnuItem& it : m->items)
    if (it.hSub) DestroyTree(it.hSub);
  delete m;
}

// Gives an item's position and, in pOwner, the menu that holds it; pOwner is written only on
// success. By position it looks in hmenu alone. By command it goes depth first in item order, so
// an id inside the first item's popup is found before the same id in the second item.
int FindPos(HMENU hmenu, UINT idItem, UINT fuFlags, HMENU* pOwner) {
  MnuMenu* m = MnuGet(hmenu);
  if (!m) return -1;
  if (fuFlags & MF_BYPOSITION) {
    if (idItem >= m->items.size()) return -1;
    *pOwner = hmenu;
    return (int)idItem;
  }
  for (size_t i = 0; i < m->items.size(); i++) {
    const MnuItem& it = m->items[i];
    // Popup items and separators carry id 0, so they are left out or a search for command 0 would
    // stop at them.
    if (!it.hSub && !(it.flags & MF_SEPARATOR) && it.id == (idItem & 0xFFFF)) {
      *pOwner = hmenu;
      return (int)i;
    }
    if (it.hSub) {
      int r = FindPos(it.hSub, idItem, fuFlags, pOwner);
      if (r >= 0) return r;
    }
  }
  return -1;
}

// Reads one level of a MENU template; FALSE when the bytes end early or nest too deep.
bool ReadLevel(const BYTE* p, size_t n, size_t* off, HMENU h, int depth) {
  // The top level is depth 0, so 17 levels are accepted; the limit keeps the data from driving the
  // recursion without end.
  if (depth > 16) return false;
  for (;;) {
    if (*off + 2 > n) return false;
    WORD flags = GetWord(p, *off);
    *off += 2;
    UINT id = 0;
    // A popup entry has no id word: its text follows the flags directly, and its own items follow
    // the text.
    if (!(flags & MF_POPUP)) {
      if (*off + 2 > n) return false;
      id = GetWord(p, *off);
      *off += 2;
    }
    size_t start = *off;
    while (*off < n && p[*off]) (*off)++;
    if (*off >= n) return false;
    std::string text((const char*)p + start, *off - start);
    (*off)++;
    // MF_END marks the last entry of a level and is no item flag; the raw flags are kept for the
    // test at the end of the loop.
    UINT f = flags & ~MF_END;
    if (flags & MF_POPUP) {
      HMENU sub = CreatePopupMenu();
      // The nested call moves the shared offset past the popup's last entry, so this level goes on
      // with the next one. On failure sub is not attached to h yet and has to be destroyed here; h
      // is left to LoadFromBytes.
      if (!sub || !ReadLevel(p, n, off, sub, depth + 1)) {
        DestroyMenu(sub);
        return false;
      }
      AppendMenu(h, f, sub, text.c_str());
    } else if ((f & MF_SEPARATOR) || (id == 0 && text.empty())) {
      AppendMenu(h, MF_SEPARATOR, 0, nullptr);
    } else {
      AppendMenu(h, f, id, text.c_str());
    }
    if (flags & MF_END) return true;
  }
}

HMENU LoadFromBytes(const BYTE* p, size_t n) {
  if (!p || n < mtItems) return 0;
  // The header size word pushes the first entry further on: a value of 4 starts reading at mtItems
  // + 4.
  size_t off = mtItems + GetWord(p, mtHeaderSize);
  HMENU h = CreateMenu();
  if (!h) return 0;
  // A template that ends at its header gives an empty menu, while one that breaks off inside an
  // entry gives 0.
  if (off < n && !ReadLevel(p, n, &off, h, 0)) {
    DestroyMenu(h);
    return 0;
  }
  return h;
}

}  // namespace

void MnuMarkChanged(HMENU h) {
  if (MnuMenu* m = MnuGet(h)) m->fBarDirty = true;
}

MnuMenu* MnuGet(HMENU h) {
  if (h < kFirstMenu || (size_t)(h - kFirstMenu) >= g_menus.size()) return nullptr;
  return g_menus[h - kFirstMenu];
}

// The pointer goes into the owner's item vector, so it holds only until items are added to or
// removed from that menu.
MnuItem* MnuFindItem(HMENU hmenu, UINT idItem, UINT fuFlags, HMENU* pOwner) {
  HMENU owner = 0;
  int pos = FindPos(hmenu, idItem, fuFlags, &owner);
  if (pos < 0) return nullptr;
  if (pOwner) *pOwner = owner;
  return &MnuGet(owner)->items[pos];
}

// Gives the upper-case letter after the first single '&', or 0. "Mi&nimize" gives 'N'; in "A&&B
// &c" the doubled '&' is skipped and the answer is 'C'. The shortcut text after a tab is not
// searched.
char MnuMnemonic(const std::string& text) {
  for (size_t i = 0; i < text.size() && text[i] != '\t'; i++) {
    if (text[i] != '&') continue;
    if (i + 1 < text.size() && text[i + 1] == '&') {
      i++;
      continue;
    }
    return i + 1 < text.size() ? AnsiUpperChar(text[i + 1]) : 0;
  }
  return 0;
}

HMENU CreateMenu() { return NewMenu(false); }
HMENU CreatePopupMenu() { return NewMenu(true); }

HMENU LoadMenuIndirect(const void* lpTemplate) {
  // No size comes with an in-memory template: its MF_END marks bound the reading.
  return LoadFromBytes((const BYTE*)lpTemplate, 0x10000);
}

HMENU LoadMenu(HINSTANCE hInstance, LPCSTR name) {
  DWORD cb = 0;
  const BYTE* p = RcGetResourceBytes(hInstance, name, RT_MENU, &cb);
  return p ? LoadFromBytes(p, cb) : 0;
}

BOOL DestroyMenu(HMENU h) {
  if (!MnuGet(h)) return FALSE;
  // The window's entry goes before the slot is freed. Otherwise a new menu given the same handle
  // would pass for that window's system menu.
  for (auto it = g_sysMenus.begin(); it != g_sysMenus.end(); ++it)
    if (it->second == h) {
      g_sysMenus.erase(it);
      break;
    }
  DestroyTree(h);
  return TRUE;
}

BOOL IsMenu(HMENU h) { return MnuGet(h) != nullptr; }

BOOL AppendMenu(HMENU h, UINT flags, UINT idNew, LPCSTR lpNew) {
  MnuMenu* m = MnuGet(h);
  MnuItem it;
  if (!m || !MakeItem(flags, idNew, lpNew, &it)) return FALSE;
  m->items.push_back(it);
  m->fBarDirty = true;
  return TRUE;
}

BOOL InsertMenu(HMENU h, UINT idItem, UINT flags, UINT idNew, LPCSTR lpNew) {
  MnuMenu* m = MnuGet(h);
  MnuItem it;
  if (!m || !MakeItem(flags, idNew, lpNew, &it)) return FALSE;
  HMENU owner = h;
  // By command the match may lie in a nested popup; the new item then goes in front of it there,
  // and that popup, not h, is marked as changed.
  int pos = FindPos(h, idItem, flags & MF_BYPOSITION, &owner);
  if (pos < 0) {
    // A position past the end (or -1) appends, as Win16 does for MF_BYPOSITION.
    if (!(flags & MF_BYPOSITION)) return FALSE;
    m->items.push_back(it);
    m->fBarDirty = true;
    return TRUE;
  }
  MnuMenu* om = MnuGet(owner);
  om->items.insert(om->items.begin() + pos, it);
  om->fBarDirty = true;
  return TRUE;
}

BOOL ModifyMenu(HMENU h, UINT idItem, UINT flags, UINT idNew, LPCSTR lpNew) {
  HMENU owner = 0;
  int pos = FindPos(h, idItem, flags & MF_BYPOSITION, &owner);
  if (pos < 0) return FALSE;
  MnuItem it;
  // The new item is made before the old one is touched, so a failure leaves the menu as it was.
  // The flags are replaced as a whole: a checked item modified with plain MF_STRING loses its
  // check mark.
  if (!MakeItem(flags, idNew, lpNew, &it)) return FALSE;
  MnuItem& old = MnuGet(owner)->items[pos];
  // The old popup is destroyed unless the new item carries the same handle.
  if (old.hSub && old.hSub != it.hSub) DestroyTree(old.hSub);
  MnuGet(owner)->items[pos] = it;
  MnuMarkChanged(owner);
  return TRUE;
}

// A popup taken out this way is no longer reached when h is destroyed, so the caller has to attach
// it again or destroy it.
BOOL RemoveMenu(HMENU h, UINT idItem, UINT flags) {
  HMENU owner = 0;
  int pos = FindPos(h, idItem, flags & MF_BYPOSITION, &owner);
  if (pos < 0) return FALSE;
  MnuMenu* om = MnuGet(owner);
  om->items.erase(om->items.begin() + pos);
  om->fBarDirty = true;
  return TRUE;
}

BOOL DeleteMenu(HMENU h, UINT idItem, UINT flags) {
  HMENU owner = 0;
  int pos = FindPos(h, idItem, flags & MF_BYPOSITION, &owner);
  if (pos < 0) return FALSE;
  MnuMenu* om = MnuGet(owner);
  // The handle is read before the erase, which removes the item that holds it.
  HMENU sub = om->items[pos].hSub;
  om->items.erase(om->items.begin() + pos);
  om->fBarDirty = true;
  if (sub) DestroyTree(sub);
  return TRUE;
}

int EnableMenuItem(HMENU h, UINT idItem, UINT flags) {
  MnuItem* it = MnuFindItem(h, idItem, flags & MF_BYPOSITION, nullptr);
  if (!it) return -1;
  int prev = (int)(it->flags & (MF_GRAYED | MF_DISABLED));
  // Both bits are replaced together, so MF_ENABLED, being 0, clears them. The bar is not marked
  // dirty because these bits do not change an item's width.
  it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
  return prev;
}

int CheckMenuItem(HMENU h, UINT idItem, UINT flags) {
  MnuItem* it = MnuFindItem(h, idItem, flags & MF_BYPOSITION, nullptr);
  if (!it) return -1;
  int prev = (int)(it->flags & MF_CHECKED);
  it->flags = (it->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
  return prev;
}

BOOL HiliteMenuItem(HWND hwnd, HMENU h, UINT idItem, UINT flags) {
  MnuItem* it = MnuFindItem(h, idItem, flags & MF_BYPOSITION, nullptr);
  if (!it) return FALSE;
  it->flags = (it->flags & ~MF_HILITE) | (flags & MF_HILITE);
  // The bar is repainted only when h is the window's own menu, not when h is one of its popups.
  if (hwnd && GetMenu(hwnd) == h) DrawMenuBar(hwnd);
  return TRUE;
}

HMENU GetSubMenu(HMENU h, int pos) {
  MnuMenu* m = MnuGet(h);
  if (!m || pos < 0 || (size_t)pos >= m->items.size()) return 0;
  return m->items[pos].hSub;
}

int GetMenuItemCount(HMENU h) {
  MnuMenu* m = MnuGet(h);
  return m ? (int)m->items.size() : -1;
}

UINT GetMenuItemID(HMENU h, int pos) {
  MnuMenu* m = MnuGet(h);
  if (!m || pos < 0 || (size_t)pos >= m->items.size() || m->items[pos].hSub) return (UINT)-1;
  return m->items[pos].id;
}

int GetMenuString(HMENU h, UINT idItem, LPSTR buf, int cch, UINT flags) {
  MnuItem* it = MnuFindItem(h, idItem, flags & MF_BYPOSITION, nullptr);
  // The buffer is emptied first, so a failed query leaves an empty string. Without a buffer the
  // answer is the full length; with one it is the length copied, so "&Open" with cch 4 gives "&Op"
  // and 3.
  if (buf && cch > 0) buf[0] = 0;
  if (!it || (it->flags & (MF_BITMAP | MF_OWNERDRAW | MF_SEPARATOR))) return 0;
  if (!buf || cch <= 0) return (int)it->text.size();
  lstrcpyn(buf, it->text.c_str(), cch);
  return lstrlen(buf);
}

UINT GetMenuState(HMENU h, UINT idItem, UINT flags) {
  MnuItem* it = MnuFindItem(h, idItem, flags & MF_BYPOSITION, nullptr);
  if (!it) return (UINT)-1;
  UINT f = it->flags & 0xFFFF;
  // The count goes above the low flag byte: a grayed popup with 3 items gives 0x0311.
  if (it->hSub) return ((UINT)GetMenuItemCount(it->hSub) << 8) | (f & 0xFF) | MF_POPUP;
  return f;
}

DWORD GetMenuCheckMarkDimensions() { return MAKELONG(12, 12); }

// ---------------------------------------------------------------------------------------------
// System menus

namespace {
HMENU BuildSystemMenu() {
  HMENU h = CreatePopupMenu();
  if (!h) return 0;
  AppendMenu(h, MF_STRING, SC_RESTORE, "&Restore");
  AppendMenu(h, MF_STRING, SC_MOVE, "&Move");
  AppendMenu(h, MF_STRING, SC_SIZE, "&Size");
  AppendMenu(h, MF_STRING, SC_MINIMIZE, "Mi&nimize");
  AppendMenu(h, MF_STRING, SC_MAXIMIZE, "Ma&ximize");
  AppendMenu(h, MF_SEPARATOR, 0, nullptr);
  AppendMenu(h, MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
  AppendMenu(h, MF_SEPARATOR, 0, nullptr);
  AppendMenu(h, MF_STRING, SC_TASKLIST, "S&witch To...\tCtrl+Esc");
  // The menu loop reads this mark to set MF_SYSMENU in WM_MENUSELECT.
  MnuGet(h)->fSystem = true;
  return h;
}
}  // namespace

// Builds the window's copy on the first request and gives the same handle after that. A revert
// destroys the copy and answers 0; the next plain call builds a fresh one.
HMENU GetSystemMenu(HWND hwnd, BOOL fRevert) {
  if (!IsWindow(hwnd)) return 0;
  auto it = g_sysMenus.find(hwnd);
  // An entry can outlive its menu when that menu was destroyed as part of another tree, so it is
  // dropped before use.
  if (it != g_sysMenus.end() && !MnuGet(it->second)) {
    g_sysMenus.erase(it);
    it = g_sysMenus.end();
  }
  if (fRevert) {
    if (it != g_sysMenus.end()) {
      HMENU h = it->second;
      g_sysMenus.erase(it);
      DestroyTree(h);
    }
    return 0;
  }
  if (it != g_sysMenus.end()) return it->second;
  HMENU h = BuildSystemMenu();
  if (h) g_sysMenus[hwnd] = h;
  return h;
}

// USER calls this through the hook set in MenuInit. The system copy goes first, then the window's
// own menu if it still exists.
void MnuWindowDestroyed(HWND hwnd, HMENU hmenu) {
  auto it = g_sysMenus.find(hwnd);
  if (it != g_sysMenus.end()) {
    HMENU hSys = it->second;
    g_sysMenus.erase(it);
    if (MnuGet(hSys)) DestroyTree(hSys);
  }
  if (hmenu && MnuGet(hmenu)) DestroyMenu(hmenu);
}

// The system menu's entries follow the window's state before it opens.
void MnuSetSysMenuStates(HWND hwnd, HMENU hSys) {
  DWORD style = (DWORD)GetWindowLong(hwnd, GWL_STYLE);
  bool mini = IsIconic(hwnd), maxi = IsZoomed(hwnd);
  // Entries are found by command, so one the program has removed from its copy is passed over. A
  // maximized window gets Restore enabled and Move, Size and Maximize grayed.
  auto set = [&](UINT cmd, bool on) { EnableMenuItem(hSys, cmd, on ? MF_ENABLED : MF_GRAYED); };
  set(SC_RESTORE, mini || maxi);
  set(SC_MOVE, !maxi);
  set(SC_SIZE, (style & WS_THICKFRAME) && !mini && !maxi);
  set(SC_MINIMIZE, (style & WS_MINIMIZEBOX) && !mini);
  set(SC_MAXIMIZE, (style & WS_MAXIMIZEBOX) && !maxi);
  WORD clsStyle = GetClassWord(hwnd, GCW_STYLE);
  set(SC_CLOSE, !(clsStyle & CS_NOCLOSE));
  // There is no task list to switch to here.
  set(SC_TASKLIST, false);
}

void MenuReset() {
  // Popups have slots of their own, so a flat pass deletes each menu once; DestroyTree is not
  // needed here.
  for (size_t i = 0; i < g_menus.size(); i++) {
    delete g_menus[i];
    g_menus[i] = nullptr;
  }
  g_menus.clear();
  g_sysMenus.clear();
}
