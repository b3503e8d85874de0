// Run-time menus: building the bar and the application's popups from a Menu definition, the
// numbering of commands (one 0x100 block per child of the Menu, popup entries counted on through
// nested popups), the lookups back from an id or a popup handle, popup states, status texts,
// named menus and the accelerator filter of the message loop.
#include "fed/menus.h"

#include <cstring>

#include "fed/fed.h"
#include "fed/wob.h"
#include "fed/input.h"
#include "fed/picture.h"
#include "fed/wspec.h"
#include "outline/attr.h"
#include "outline/tree.h"
#include "platform/win/controls/controls.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/kernel/resource.h"
#include "platform/win/menu/menu.h"
#include "platform/win/user/user.h"
#include "shell/msgbox.h"
#include "outline/itype.h"

namespace {

enum : int { kTextMax = 256, kNameMax = 200 };
enum : UINT { kIdsUnresolvedMenu = 2071 };   // "<%s>"

HMENU g_windowList = 0;          // the first Windows Menu of the bar being built
BOOL g_buildingAppPopup = FALSE; // no status texts while a popup for the application is built
HITEM g_trackedPopup = 0;        // the popup the application tracks, and its menu
HMENU g_trackedMenu = 0;
BOOL g_enterToTab = FALSE;
// Evaluates a condition item: 0 grays an entry and 1 checks it, and other results leave it enabled
// and unchecked. Without a hook, ApplyConditions leaves these states alone.
MnuConditionHook g_condition = nullptr;

BOOL IsPopupKind(WORD t) {
  return t == ITYP_PopupMenu || t == ITYP_WindowsMenu || t == ITYP_NamedPopupMenu ||
         t == ITYP_PopupMenuName || t == ITYP_NamedWindowsMenu;
}
// The kinds whose entries lie in place below them and share the count of the enclosing popup.
// Named definitions and references to them are not walked into from here.
BOOL IsNestedPopup(WORD t) { return t == ITYP_PopupMenu || t == ITYP_WindowsMenu; }
BOOL IsWindowsMenu(WORD t) { return t == ITYP_WindowsMenu || t == ITYP_NamedWindowsMenu; }

void ItemText(HITEM item, char* buffer, int size) {
  // Emptied first, so a null item yields an empty string.
  buffer[0] = 0;
  if (item) AttrCopyValueText(item, ATTR_OWN, buffer, size);
}

// The window that keeps a bar's state: an accessory frame's client pane.
HWND MenuOwner(HWND hwnd) {
  if (WobGetObjType(hwnd) == kObjAccFrame)
    if (HWND pane = GetDlgItem(hwnd, kIdClientPane)) return pane;
  return hwnd;
}
// The window that shows the bar: the frame of a client pane.
HWND BarWindow(HWND hwnd) { return WobIsClientPane(hwnd) ? GetParent(hwnd) : hwnd; }

// One list per window holds two sorts of entries: named popup definitions keyed by the referencing
// item, and status text items keyed by command id. With create FALSE, a window that has no list
// yields null.
FARPTR KeyList(HWND hwnd, BOOL create) {
  FARPTR list = (FARPTR)WobGetExtLong(hwnd, WXL_KEYLIST);
  if (!list && create) {
    list = WobKeyListCreate(0);
    if (list) WobSetExtLong(hwnd, WXL_KEYLIST, (LONG)list);
  }
  return list;
}

// The definition a popup entry shows: a Named Menu reference's resolution (the one recorded
// when the bar was built, else found by name), else the entry itself.
HITEM Definition(HWND hwnd, HITEM entry) {
  if (!entry || OutlItemType(entry) != ITYP_PopupMenuName) return entry;
  if (HITEM d = hwnd ? MnuFindNamedPopup(hwnd, LOWORD(entry), HIWORD(entry)) : 0) return d;
  return MnuResolveNamedMenu(entry);
}

// Walks a popup's entries as the build numbers them: the counter grows by one before each
// entry and nested popups continue the count. fn answers FALSE to stop; so does the walk.
template <class Fn>
BOOL WalkEntries(HITEM popup, WORD* counter, Fn&& fn) {
  // With base 0x2000 and the entries A, a popup holding B and C, then D, the numbers are A 0x2001,
  // the popup 0x2002, B 0x2003, C 0x2004 and D 0x2005. Separators and column breaks take numbers
  // too. FillPopup counts the same way, and the two must stay in step or ids lead to the wrong
  // items.
  for (HITEM e = MnuFirstEntry(popup); e; e = OutlGetNextSibling(e)) {
    ++*counter;
    if (!fn(e, *counter)) return FALSE;
    if (IsNestedPopup(OutlItemType(e)) && !WalkEntries(e, counter, fn)) return FALSE;
  }
  return TRUE;
}

// The Menu Item numbered id inside a popup whose count starts at base.
HITEM FindInPopup(HITEM popup, WORD base, UINT id) {
  HITEM found = 0;
  WORD counter = base;
  WalkEntries(popup, &counter, [&](HITEM e, WORD n) {
    if (n == id && OutlItemType(e) == ITYP_MenuItem) found = e;
    // Numbers only grow along the walk, so it can stop once id is reached, even when that entry is
    // no Menu Item and nothing is found.
    return !found && n < id;
  });
  return found;
}

// ---- building ------------------------------------------------------------------------------

struct Builder {
  HWND hwnd;
  // TRUE while a window's bar is built; only then may a Windows Menu become g_windowList.
  BOOL forBar;
};

BOOL BuildPopup(Builder& b, HMENU parent, UINT flags, WORD* counter, WORD block, HITEM popup,
                HITEM caption);

// Appends the entries of popup to menu. On FALSE the menu is left partly filled and the caller
// must destroy it.
BOOL FillPopup(Builder& b, HMENU menu, WORD* counter, WORD block, HITEM popup) {
  UINT pending = 0;
  for (HITEM e = MnuFirstEntry(popup); e; e = OutlGetNextSibling(e)) {
    ++*counter;
    // A popup whose numbering would leave its block would give commands of another entry.
    if ((*counter & 0xFF00) != block) return FALSE;
    WORD t = OutlItemType(e);
    if (t == ITYP_MenuColumn) {
      // A column break adds nothing to the menu itself; the flag waits for the next appended
      // entry. It still used up a number, but no position.
      pending = MF_MENUBARBREAK;
    } else if (t == ITYP_MenuItem) {
      if (!MnuAddMenuItem(b.hwnd, menu, e, *counter, pending, TRUE)) return FALSE;
      pending = 0;
    } else if (t == ITYP_MenuSeparator) {
      if (!AppendMenu(menu, MF_SEPARATOR | pending, 0, nullptr)) return FALSE;
      pending = 0;
    } else if (IsNestedPopup(t)) {
      if (!BuildPopup(b, menu, pending, counter, block, e, e)) return FALSE;
      pending = 0;
    } else if (t == ITYP_ObjectMenu) {
      char text[101] = "";
      OleObjectMenuText(b.hwnd, text, sizeof text);
      // The entry gets one fixed id instead of its number, so it can be recognised in whatever
      // block it stands. It starts grayed; ApplyConditions with fObjects passes it to
      // OleSetFocusMenuState.
      if (!AppendMenu(menu, MF_STRING | MF_GRAYED | pending, kMnuObjectMenu, text)) return FALSE;
      if (!g_buildingAppPopup)
        if (HITEM st = OutlFindChild(e, ITYP_StatusText, FALSE)) MnuRegisterStatusText(st, kMnuObjectMenu, b.hwnd);
      pending = 0;
    }
  }
  return TRUE;
}

// The caption of a popup: the Title of a named definition, else the item's own value.
void PopupCaption(HITEM popup, char* text, int size) {
  WORD t = OutlItemType(popup);
  if (t == ITYP_NamedPopupMenu || t == ITYP_NamedWindowsMenu) {
    HITEM title = OutlFindChild(popup, ITYP_PopupMenuTitle, FALSE);
    ItemText(title, text, size);
  } else {
    ItemText(popup, text, size);
  }
}

BOOL BuildPopup(Builder& b, HMENU parent, UINT flags, WORD* counter, WORD block, HITEM popup, HITEM) {
  HMENU menu = CreatePopupMenu();
  if (!menu) return FALSE;
  // Recorded before the entries are filled in, so an outer Windows Menu wins over one nested
  // inside it, and the first on the bar over later ones.
  if (b.forBar && !g_windowList && IsWindowsMenu(OutlItemType(popup))) g_windowList = menu;
  char caption[kTextMax];
  PopupCaption(popup, caption, sizeof caption);
  if (!FillPopup(b, menu, counter, block, popup) ||
      !AppendMenu(parent, MF_POPUP | flags, (UINT)(uintptr_t)menu, caption)) {
    // The popup was not attached to its parent, so nobody else will destroy it. The window list
    // must not keep a handle to the destroyed menu.
    if (g_windowList == menu) g_windowList = 0;
    DestroyMenu(menu);
    return FALSE;
  }
  return TRUE;
}

// Applies the Enabled when conditions of a menu's entries (by position) and, for Menu Items,
// their Checked when conditions.
// The conditions are evaluated for context (0: hwnd, whose named menus the entries resolve by).
// With fObjects an Object Menu is filled with the verbs of the focused picture's object.
void ApplyConditions(HWND hwnd, HMENU menu, HITEM first, int position, HWND context = 0, BOOL fObjects = FALSE) {
  if (!context) context = hwnd;
  for (HITEM e = first; e; e = OutlGetNextSibling(e)) {
    WORD t = OutlItemType(e);
    if (t == ITYP_MenuRow || t == ITYP_MenuColumn) continue;
    if (t == ITYP_ObjectMenu && fObjects) OleSetFocusMenuState(menu, position, kMnuObjectMenu, kMnuObjectMenuEnd);
    if ((t == ITYP_MenuItem || IsPopupKind(t)) && g_condition) {
      HITEM def = t == ITYP_MenuItem ? e : Definition(hwnd, e);
      // A Menu Item keeps its conditions under its Menu Settings.
      HITEM cond = def ? OutlFindChild(def, ITYP_EnableWhen, t == ITYP_MenuItem) : 0;
      int on = cond ? g_condition(context, cond) : -1;
      // Only a result of 0 grays. An entry without a condition counts as -1 and is enabled, which
      // also undoes an earlier graying.
      EnableMenuItem(menu, position, MF_BYPOSITION | (on == 0 ? MF_GRAYED : MF_ENABLED));
      if (t == ITYP_MenuItem) {
        HITEM check = OutlFindChild(e, ITYP_CheckWhen, TRUE);
        int set = check ? g_condition(context, check) : -1;
        CheckMenuItem(menu, position, MF_BYPOSITION | (set == 1 ? MF_CHECKED : MF_UNCHECKED));
      }
    }
    if (t == ITYP_MenuItem || t == ITYP_MenuSeparator || IsPopupKind(t) || t == ITYP_ObjectMenu) position++;
  }
}

// Finds the definition of a shown popup below a menu whose entries come from first.
HITEM FindShownPopup(HWND hwnd, HMENU menu, HITEM first, int position, HMENU target, BOOL topOnly) {
  for (HITEM e = first; e; e = OutlGetNextSibling(e)) {
    WORD t = OutlItemType(e);
    if (t == ITYP_MenuRow || t == ITYP_MenuColumn) continue;
    if (IsPopupKind(t)) {
      HITEM def = Definition(hwnd, e);
      HMENU sub = GetSubMenu(menu, position);
      if (sub && sub == target) return def;
      if (sub && def && !topOnly)
        if (HITEM r = FindShownPopup(hwnd, sub, MnuFirstEntry(def), 0, target, FALSE)) return r;
    }
    if (t == ITYP_MenuItem || t == ITYP_MenuSeparator || IsPopupKind(t) || t == ITYP_ObjectMenu) position++;
  }
  return 0;
}

}  // namespace

// Steps over the leading children that describe the popup itself. Build, walk and lookups all
// start here, so a kind added to this test shifts neither numbers nor positions between them.
HITEM MnuFirstEntry(HITEM popup) {
  HITEM e = popup ? OutlGetFirstChild(popup) : 0;
  while (e) {
    WORD t = OutlItemType(e);
    if (t != ITYP_Description && t != ITYP_EnableWhen && t != ITYP_PopupMenuTitle && t != ITYP_StatusText) break;
    e = OutlGetNextSibling(e);
  }
  return e;
}

// ---- named menus ---------------------------------------------------------------------------

BOOL MnuRegisterNamedPopup(HWND hwnd, DWORD key, HITEM definition) {
  FARPTR list = KeyList(hwnd, TRUE);
  // What is stored is the item handle itself, which MnuFindNamedPopup copies back out; the key is
  // the referencing item, split there into its two words.
  return list && WobKeyListAdd(list, key, 0, &definition, sizeof definition);
}

HITEM MnuFindNamedPopup(HWND hwnd, WORD keyLow, WORD keyHigh) {
  FARPTR list = KeyList(hwnd, FALSE);
  WORD value = 0;
  const BYTE* data = list ? WobKeyListFind(list, MAKELONG(keyLow, keyHigh), &value, FALSE) : nullptr;
  HITEM item = 0;
  if (data) memcpy(&item, data, sizeof item);
  return item;
}

HITEM MnuFindNamedMenu(HITEM item, const char* name) {
  HITEM found = 0;
  if (!item || !name || !*name) return 0;
  OutlEnumNamedMenus(item, [&](HITEM d) {
    char text[kNameMax + 1];
    ItemText(d, text, sizeof text);
    // Names must match exactly, including case, and the first match ends the enumeration.
    if (!strcmp(text, name)) found = d;
    return !found;
  });
  return found;
}

HITEM MnuResolveNamedMenu(HITEM reference) {
  char name[kNameMax + 1];
  ItemText(reference, name, sizeof name);
  return name[0] ? MnuFindNamedMenu(reference, name) : 0;
}

// Tells whether a maximized MDI child has put its system menu at the front of the bar, which moves
// the bar's own entries one position to the right. System commands have ids from 0xF000 up.
BOOL MnuHasMdiSysMenu(HMENU bar) {
  HMENU first = bar ? GetSubMenu(bar, 0) : 0;
  if (!first) return FALSE;
  UINT id = GetMenuItemID(first, 0);
  // GetMenuItemID gives -1 for an entry that opens a popup or does not exist; both the 16-bit and
  // the wider form of it are ruled out here, as they would pass the first test.
  return id > 0xEFFF && id != 0xFFFF && id != (UINT)-1;
}

// ---- bars ----------------------------------------------------------------------------------

HMENU MnuWindowListPopup() { return g_windowList; }

BOOL MnuAddMenuItem(HWND hwnd, HMENU menu, HITEM item, WORD id, UINT flags, BOOL fWithKey) {
  // Room for the item's text of up to 255 characters, the tab and up to 63 characters of key text.
  char text[kTextMax * 2];
  ItemText(item, text, kTextMax);
  if (fWithKey) {
      char keyText[64] = "";
      WORD len = 0;
      if (const char* shown = AttrGetItemValueText(item, ITYP_KbdMenu, TRUE, &len)) {
        // The text comes with a length, so it is cut to the buffer and terminated here.
        len = len < sizeof keyText - 1 ? len : (WORD)(sizeof keyText - 1);
        memcpy(keyText, shown, len);
        keyText[len] = 0;
      }
      // A key text starting with a parenthesis is not shown as a shortcut.
      if (keyText[0] && keyText[0] != '(') {
        strcat(text, "\t");
        strcat(text, keyText);
      }
    }
  // Popups for the application number their entries from a base of their own and are not entered
  // in the window's list; MnuGetStatusText finds their texts through the tracked popup.
  if (!g_buildingAppPopup)
    if (HITEM st = OutlFindChild(item, ITYP_StatusText, FALSE)) MnuRegisterStatusText(st, id, hwnd);
  return AppendMenu(menu, MF_STRING | flags, id, text);
}

// Gives the item that stands for a child of the Menu on the bar: 0 for children that show nothing,
// the definition for a resolved reference, and the reference itself when its name leads nowhere.
HITEM MnuBarEntry(HITEM child) {
  WORD t = OutlItemType(child);
  if (t != ITYP_MenuItem && !IsPopupKind(t)) return 0;
  if (t == ITYP_PopupMenuName)
    if (HITEM def = MnuResolveNamedMenu(child)) return def;
  return child;
}

BOOL MnuBuildMenuBar(HITEM menu, HWND hwnd) {
  // Having no bar to build counts as success, and the window's present menu stays as it is.
  if (!menu || !OutlGetFirstChild(menu) || WobIsMdiChild(hwnd) || WobGetObjType(hwnd) == kObjChildTable) return TRUE;
  // Ids and references of the previous bar lose their meaning, so their entries must go before the
  // loop below registers new ones.
  MnuResetKeyList(hwnd);
  g_windowList = 0;
  HMENU bar = CreateMenu();
  if (!bar) return FALSE;
  Builder b = {hwnd, TRUE};
  UINT pending = 0;
  WORD block = kMnuFirstBlock;
  BOOL ok = TRUE, any = FALSE;
  // The block advances for each child, also for a row or a skipped kind. If the children are an
  // item, a row and a popup, the popup's block is the first block plus 0x200 and its first entry
  // has that plus 0x201 as offset from the first block. MnuFindCommandItem and MenuAccelerator
  // must step alike.
  for (HITEM c = OutlGetFirstChild(menu); c && ok; c = OutlGetNextSibling(c), block += 0x100) {
    WORD t = OutlItemType(c);
    if (t == ITYP_MenuRow) {
      pending = MF_MENUBREAK;
      continue;
    }
    if (t != ITYP_MenuItem && !IsPopupKind(t)) continue;
    // Past 0x6FFF the blocks reach the Object Menu's ids and then the system commands.
    if (block > kMnuLastId) {
      ok = FALSE;
      break;
    }
    WORD counter = block;
    if (t == ITYP_MenuItem) {
      // A Menu Item directly on the bar has the bare block number as its id and shows no key text.
      ok = MnuAddMenuItem(hwnd, bar, c, block, pending, FALSE);
    } else if (t == ITYP_PopupMenuName) {
      HITEM def = MnuResolveNamedMenu(c);
      if (def) {
        // The resolution is recorded under the reference, so later lookups reach the definition
        // that was shown without searching by name again.
        ok = MnuRegisterNamedPopup(hwnd, c, def) && BuildPopup(b, bar, pending, &counter, block, def, def);
      } else {
        char name[kNameMax + 1], format[32], caption[kNameMax + 32];
        ItemText(c, name, sizeof name);
        if (LoadString(KrnProgramInstance(), kIdsUnresolvedMenu, format, sizeof format) <= 0) strcpy(format, "<%s>");
        snprintf(caption, sizeof caption, format, name);
        // An unresolved name still gets an empty popup, which keeps bar positions in line with the
        // children of the Menu.
        HMENU empty = CreatePopupMenu();
        ok = empty && AppendMenu(bar, MF_POPUP | pending, (UINT)(uintptr_t)empty, caption);
        if (!ok && empty) DestroyMenu(empty);
      }
    } else {
      ok = BuildPopup(b, bar, pending, &counter, block, c, c);
    }
    pending = 0;
    any = TRUE;
  }
  if (!ok) {
    g_windowList = 0;
    // Popups already attached are destroyed along with the bar.
    DestroyMenu(bar);
    return FALSE;
  }
  if (!any) {
    DestroyMenu(bar);
    return TRUE;
  }
  // From here the bar belongs to the window.
  MnuAttachMenu(hwnd, bar, g_windowList, WobGetObjType(hwnd) == kObjMdi);
  return TRUE;
}

// Puts menu on the window showing the bar and destroys the one it replaces. A zero menu removes
// the bar.
void MnuAttachMenu(HWND hwnd, HMENU menu, HMENU windowList, BOOL fMdi) {
  HWND target = BarWindow(hwnd);
  HMENU old = GetMenu(target);
  if (fMdi && menu) {
    // The MDI client has to set the menu itself, since it maintains the list of open children in
    // the windowList popup.
    if (HWND client = WobGetMdiClient(target)) SendMessage(client, WM_MDISETMENU, 0, MAKELPARAM(menu, windowList));
    else SetMenu(target, menu);
  } else {
    SetMenu(target, menu);
  }
  if (menu) MnuDrawMenuBar(hwnd);
  else DrawMenuBar(target);
  // The old bar is destroyed only after the window has let go of it, and not when the same menu
  // was set again.
  if (old && old != menu && IsMenu(old)) DestroyMenu(old);
}

BOOL MnuDrawMenuBar(HWND hwnd) {
  HWND target = BarWindow(hwnd);
  HMENU bar = target ? GetMenu(target) : 0;
  if (!bar) return TRUE;
  // In user mode the bar's entries gray by their Enabled when conditions, evaluated for the MDI
  // child whose menu an MDI window shows.
  if (WobIsUserMode())
    if (HITEM def = (HITEM)WobGetExtLong(hwnd, WXL_MENU)) {
      HWND context = WobGetObjType(hwnd) == kObjMdi ? (HWND)WobGetExtWord(hwnd, WXW_MENUCHILD) : 0;
      // The child was recorded when the bar was built and may have been closed since; the
      // conditions are then evaluated for hwnd.
      if (context && !IsWindow(context)) context = 0;
      ApplyConditions(hwnd, bar, OutlGetFirstChild(def), MnuHasMdiSysMenu(bar) ? 1 : 0, context);
    }
  DrawMenuBar(target);
  return TRUE;
}

// Chooses the Menu definition for a window and builds its bar. An MDI window shows the menu of its
// active child when that has one, else its own; fOwnOnly passes over the child.
BOOL MnuSetWindowMenu(HWND hwnd, BOOL fOwnOnly) {
  if (WobGetObjType(hwnd) == kObjAccFrame) hwnd = MenuOwner(hwnd);
  WORD type = WobGetObjType(hwnd);
  if (!hwnd || type == kObjDialog || WobIsMdiChild(BarWindow(hwnd))) return TRUE;
  HITEM menu = 0;
  HWND shown = 0;
  if (type == kObjMdi && !fOwnOnly)
    if (HWND child = WobGetActiveMdiChild(hwnd)) {
      HWND c = MenuOwner(child);
      if (HITEM ci = WobWindowItem(c)) menu = OutlFindAttrItemViaClass(ci, ITYP_Menu, FALSE);
      if (menu) shown = child;
    }
  if (!menu)
    if (HITEM item = WobWindowItem(hwnd)) menu = OutlFindAttrItemViaClass(item, ITYP_Menu, FALSE);
  // Without any definition the bar and the recorded menu are left untouched.
  if (!menu) return TRUE;
  // The definition and the child must be recorded before the build, because attaching the bar
  // draws it and MnuDrawMenuBar reads both.
  WobSetExtLong(hwnd, WXL_MENU, (LONG)menu);
  if (type == kObjMdi) WobSetExtWord(hwnd, WXW_MENUCHILD, (WORD)(uintptr_t)shown);
  return MnuBuildMenuBar(menu, hwnd);
}

// Builds a popup without a caption and without a parent; the caller owns the result. Its first
// entry has the id kMnuAppPopupBase + 1, the numbering MnuFindPopupCommandItem relies on.
HMENU MnuBuildPopupMenu(HWND hwnd, HITEM popup) {
  HMENU menu = CreatePopupMenu();
  if (!menu) return 0;
  Builder b = {hwnd, FALSE};
  WORD counter = kMnuAppPopupBase;
  // The former value is put back rather than FALSE, so a build started inside another leaves the
  // outer one's setting intact.
  BOOL saved = g_buildingAppPopup;
  g_buildingAppPopup = TRUE;
  BOOL ok = FillPopup(b, menu, &counter, kMnuAppPopupBase, Definition(hwnd, popup));
  g_buildingAppPopup = saved;
  if (!ok) {
    DestroyMenu(menu);
    return 0;
  }
  return menu;
}

// ---- lookups -------------------------------------------------------------------------------

HITEM MnuFindObjectMenu(HITEM entry) {
  HITEM found = 0;
  // The walk needs a counter, but the numbers play no part in this search.
  WORD counter = 0;
  WalkEntries(entry, &counter, [&](HITEM e, WORD) {
    if (OutlItemType(e) == ITYP_ObjectMenu) found = e;
    return !found;
  });
  return found;
}

// Finds a bar entry from a popup handle with MNU_BYPOPUP, else the Menu Item with the command id
// key. Two counts run along: block moves with each child, position only with those shown on the
// bar.
HITEM MnuFindCommandItem(HWND hwnd, HITEM menu, UINT key, UINT flags) {
  if (!menu) return 0;
  HMENU bar = GetMenu(BarWindow(hwnd));
  int position = MnuHasMdiSysMenu(bar) ? 1 : 0;
  WORD block = kMnuFirstBlock;
  for (HITEM c = OutlGetFirstChild(menu); c; c = OutlGetNextSibling(c), block += 0x100) {
    WORD t = OutlItemType(c);
    if (t == ITYP_MenuRow) continue;
    if (t != ITYP_MenuItem && !IsPopupKind(t)) continue;
    if (flags & MNU_BYPOPUP) {
      if (IsPopupKind(t) && bar && (UINT)(uintptr_t)GetSubMenu(bar, position) == key) return Definition(hwnd, c);
    } else if (t == ITYP_MenuItem) {
      if (key == block) return c;
    } else if (key == kMnuObjectMenu) {
      if (HITEM o = MnuFindObjectMenu(Definition(hwnd, c))) return o;
    } else if ((key & 0xFF00) == block) {
      // The high byte settles the popup, so a miss inside it ends the whole search. The first
      // block plus 0x203 is the third entry counted in the popup that is the third child.
      return FindInPopup(Definition(hwnd, c), block, key);
    }
    position++;
  }
  return 0;
}

HITEM MnuFindMenuItem(HWND hwnd, UINT key, UINT flags) {
  hwnd = MenuOwner(hwnd);
  return MnuFindCommandItem(hwnd, (HITEM)WobGetExtLong(hwnd, WXL_MENU), key, flags);
}

// There is no window to ask for recorded resolutions, so a reference is resolved by name.
HITEM MnuFindPopupCommandItem(HITEM popup, UINT id) { return FindInPopup(Definition(0, popup), kMnuAppPopupBase, id); }

void MnuSetTrackedPopup(HITEM popup, HMENU menu) {
  g_trackedPopup = popup;
  g_trackedMenu = menu;
}

// Answers once: the tracked popup is forgotten after the lookup, whether or not the id was found.
HITEM MnuTakePopupCommandItem(UINT id) {
  HITEM item = g_trackedPopup ? MnuFindPopupCommandItem(g_trackedPopup, id) : 0;
  MnuSetTrackedPopup(0, 0);
  return item;
}

HITEM MnuFindPopupItem(HWND hwnd, HMENU popup, BOOL fTopOnly) {
  hwnd = MenuOwner(hwnd);
  // While a popup is tracked for the application, only that popup and those below it are
  // considered, not the bar.
  if (g_trackedMenu) {
    if (popup == g_trackedMenu) return g_trackedPopup;
    return FindShownPopup(hwnd, g_trackedMenu, MnuFirstEntry(g_trackedPopup), 0, popup, fTopOnly);
  }
  HITEM menu = (HITEM)WobGetExtLong(hwnd, WXL_MENU);
  HMENU bar = GetMenu(BarWindow(hwnd));
  if (!menu || !bar) return 0;
  return FindShownPopup(hwnd, bar, OutlGetFirstChild(menu), MnuHasMdiSysMenu(bar) ? 1 : 0, popup, fTopOnly);
}

MnuConditionHook MnuSetConditionHook(MnuConditionHook fn) {
  MnuConditionHook old = g_condition;
  g_condition = fn;
  return old;
}

void MnuInitPopup(HWND hwnd, HMENU popup, int, BOOL fSystemMenu) {
  if (fSystemMenu || !WobIsUserMode() || !popup) return;
  UINT first = GetMenuItemID(popup, 0);
  // Popups that begin with an Object Menu id or a system command are left alone. A first id of -1
  // means an empty popup or one that begins with a nested popup, and goes on to the lookup.
  if (first == kMnuObjectMenu || (first >= kMnuSystemIds && first != (UINT)-1)) return;
  HITEM def = MnuFindPopupItem(hwnd, popup, FALSE);
  if (def) ApplyConditions(MenuOwner(hwnd), popup, MnuFirstEntry(def), 0, 0, TRUE);
}

// ---- status texts --------------------------------------------------------------------------

BOOL MnuRegisterStatusText(HITEM statusText, WORD id, HWND hwnd) {
  // A missing or empty text is not worth an entry and is no failure.
  if (!statusText || !AttrGetTextLength(statusText, ATTR_OWN)) return TRUE;
  FARPTR list = KeyList(hwnd, TRUE);
  return list && WobKeyListAdd(list, id, 0, &statusText, sizeof statusText);
}

// The result lies in a static buffer that the next call overwrites. With MF_POPUP, key is a popup
// handle, otherwise a command id. Null means there is no text to show.
const char* MnuGetStatusText(HWND hwnd, UINT key, UINT flags) {
  static char text[kTextMax];
  hwnd = MenuOwner(hwnd);
  HITEM st = 0;
  if (flags & MF_POPUP) {
    if (HITEM def = MnuFindPopupItem(hwnd, (HMENU)(uintptr_t)key, TRUE)) st = OutlFindChild(def, ITYP_StatusText, FALSE);
  } else {
    // The verbs filled into an Object Menu have a range of ids, but its status text is registered
    // once under the first of them.
    UINT id = key >= kMnuObjectMenu && key <= kMnuObjectMenuEnd ? (UINT)kMnuObjectMenu : key;
    if (g_trackedPopup && id != kMnuObjectMenu) {
      if (HITEM item = MnuFindPopupCommandItem(g_trackedPopup, id)) st = OutlFindChild(item, ITYP_StatusText, FALSE);
    } else if (FARPTR list = KeyList(hwnd, FALSE)) {
      WORD value = 0;
      if (const BYTE* data = WobKeyListFind(list, id, &value, FALSE)) memcpy(&st, data, sizeof st);
    }
  }
  if (!st) return nullptr;
  ItemText(st, text, sizeof text);
  return text[0] ? text : nullptr;
}

void MnuResetKeyList(HWND hwnd) {
  if (FARPTR list = KeyList(hwnd, FALSE)) WobKeyListReset(list);
}

void MnuFreeKeyList(HWND hwnd) {
  if (FARPTR list = KeyList(hwnd, FALSE)) {
    // The window forgets the list before it is freed, so a lookup cannot reach freed memory and a
    // later registration creates a new list.
    WobSetExtLong(hwnd, WXL_KEYLIST, 0);
    WobKeyListFree(list);
  }
}

// ---- accelerators --------------------------------------------------------------------------

void KorMapEnterToTab(BOOL on) { g_enterToTab = on; }

// Turns a key press into the code stored as an accelerator, or 0 when the key cannot be one. Plain
// letters and digits are refused, so typing goes on to the focused window.
WORD MnuAcceleratorCode(UINT message, WPARAM vk, LPARAM lParam, BOOL ctrl, BOOL shift) {
  // Bit 29 of lParam is set while Alt is down; of those keys only Alt+Backspace has a code. F10
  // without Alt also arrives as WM_SYSKEYDOWN, but with the bit clear, and goes on below.
  if (message == WM_SYSKEYDOWN && (lParam & 0x20000000)) return vk == VK_BACK ? 0x1208 : 0;
  BOOL taken = vk == VK_RETURN || (vk == VK_ESCAPE && !ctrl && !shift) || vk == VK_INSERT ||
               vk == VK_DELETE || vk == VK_ADD || vk == VK_SUBTRACT ||
               (vk >= 'A' && vk <= 'Z' && ctrl && !shift) || (vk >= VK_F1 && vk <= VK_F12 && !ctrl);
  if (!taken) return 0;
  // Ctrl adds 0x1100 and Shift 0x1000: Ctrl+C is 0x43 + 0x1100 = 0x1143, Shift+Delete is 0x2E +
  // 0x1000 = 0x102E, and plain F5 stays 0x74. With both held, Ctrl decides.
  return (WORD)(vk + (ctrl ? 0x1100 : shift ? 0x1000 : 0));
}

namespace {

// A Keyboard Accelerator's code (its list value; 1 when the item has none, which is no key).
WORD KeyCodeOf(HITEM item, WORD attr) { return AttrGetChoice(item, attr, nullptr); }

// Whether the run time found the accelerator's entry enabled: it ran, even without a result.
BOOL g_acceleratorRan;

BOOL Dispatch(HWND hwnd, WORD id) {
  // Cleared before the send, because MnuNoteAcceleratorEnabled sets it while the message is
  // handled. A result of 0x7FFFFFFF without that note means nobody took the command.
  g_acceleratorRan = FALSE;
  // The high word 1 in lParam marks the command as coming from an accelerator rather than from a
  // menu choice.
  LONG result = WobSendAppMessage(hwnd, WM_COMMAND, id, 0x00010000);
  return g_acceleratorRan || result != 0x7FFFFFFF;
}

// The menu accelerators of the active window's bar: TRUE when a message action handled one.
BOOL MenuAccelerator(HWND hwnd, WORD code) {
  HITEM menu = (HITEM)WobGetExtLong(hwnd, WXL_MENU);
  if (!menu) return FALSE;
  WORD block = kMnuFirstBlock;
  for (HITEM c = OutlGetFirstChild(menu); c; c = OutlGetNextSibling(c), block += 0x100) {
    WORD t = OutlItemType(c);
    if (t == ITYP_MenuItem) {
      if (KeyCodeOf(c, ITYP_KbdMenu) == code && Dispatch(hwnd, block)) return TRUE;
    } else if (IsPopupKind(t)) {
      WORD counter = block;
      BOOL done = FALSE;
      WalkEntries(Definition(hwnd, c), &counter, [&](HITEM e, WORD id) {
        if (OutlItemType(e) == ITYP_MenuItem && KeyCodeOf(e, ITYP_KbdMenu) == code && Dispatch(hwnd, id)) done = TRUE;
        return !done;
      });
      if (done) return TRUE;
    }
  }
  return FALSE;
}

// A push button of a form's contents answering the key: the default button for Enter, else
// the one whose Keyboard Accelerator is the code.
HWND FindButton(HWND form, WORD code, BOOL enter) {
  if (!form) return 0;
  for (HWND c = GetWindow(form, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (WobGetObjType(c) != kObjPush) continue;
    if (enter) {
      if (SendMessage(c, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) return c;
    } else if (HITEM item = WobWindowItem(c)) {
      if (KeyCodeOf(item, ITYP_KbdButton) == code) return c;
    }
  }
  return 0;
}

}  // namespace

void MnuNoteAcceleratorEnabled(BOOL enabled) { g_acceleratorRan = enabled; }

// TRUE means the message is used up and must not be dispatched. The order sets the precedence: MDI
// system keys, Enter as Tab, line breaks, menu accelerators, then push buttons.
BOOL MnuTranslateAccelerator(MSG* msg) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN && msg->message != WM_KEYUP)) return FALSE;
  HWND active = GetActiveWindow();
  if (!active || !WobIsEngineWindow(active) || !WobIsRunMode(MenuOwner(active))) return FALSE;
  WORD type = WobGetObjType(active);
  if (type == kObjMdi)
    if (HWND client = WobGetMdiClient(active))
      if (TranslateMDISysAccel(client, msg)) return TRUE;
  BOOL enter = msg->wParam == VK_RETURN;
  // Placed before the WM_KEYUP test so that the release of Enter becomes a release of Tab as well,
  // matching the press.
  if (enter && g_enterToTab) {
    PostMessage(msg->hwnd, msg->message, VK_TAB, msg->lParam);
    return TRUE;
  }
  if (msg->message == WM_KEYUP) return FALSE;
  BOOL ctrl = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0;
  WORD code = MnuAcceleratorCode(msg->message, msg->wParam, msg->lParam, ctrl, shift);
  if (!code) return FALSE;
  if (enter && WobIsMultiClass(msg->hwnd)) {
    // Enter goes to such a window as a line feed character, ahead of menu items and the default
    // button.
    SendMessage(msg->hwnd, WM_CHAR, 10, msg->lParam);
    return TRUE;
  }
  HWND owner = MenuOwner(active);
  if (MenuAccelerator(owner, code)) return TRUE;
  // Push buttons: the active form (an MDI window's active child), the tool bar of a client
  // pane's frame, the MDI window's tool bar.
  HWND form = owner;
  // Without an active child there is no form to search, and only the MDI window's tool bar
  // remains.
  if (type == kObjMdi) form = WobGetActiveMdiChild(active) ? MenuOwner(WobGetActiveMdiChild(active)) : 0;
  HWND places[3] = {form, 0, 0};
  if (form && WobIsClientPane(form)) places[1] = GetDlgItem(GetParent(form), kIdToolBar);
  if (type == kObjMdi) places[2] = GetDlgItem(active, kIdToolBar);
  for (HWND place : places)
    if (HWND button = FindButton(place, code, enter)) {
      // The key is used up even if the button is disabled or the pending validation fails; no
      // click is posted then.
      if (IsWindowEnabled(button) && FedValidatePending(button, FALSE)) FedPostEvent(button, FEV_CLICK, 0, 0);
      return TRUE;
    }
  return FALSE;
}

BOOL MnuTranslateMnemonic(MSG* msg) {
  if (!msg || (msg->message != WM_SYSCHAR && msg->message != WM_CHAR)) return FALSE;
  HWND active = GetActiveWindow();
  if (!active || !WobIsEngineWindow(active) || !WobIsRunMode(MenuOwner(active))) return FALSE;
  WORD type = WobGetObjType(active);
  if (type != kObjForm && type != kObjMdi && type != kObjAccFrame) return FALSE;
  HMENU bar = GetMenu(active);
  if (!bar) return FALSE;
  // Both sides are compared in upper case, so f and F open the same entry.
  char key = (char)toupper((unsigned char)msg->wParam);
  int n = GetMenuItemCount(bar);
  for (int i = 0; i < n; i++) {
    char title[41] = "";
    GetMenuString(bar, i, title, sizeof title, MF_BYPOSITION);
    const char* amp = strchr(title, '&');
    if (amp && amp[1] && toupper((unsigned char)amp[1]) == key) {
      // The default handling of WM_SYSCHAR opens the matching entry of the bar. It goes to the
      // active window, since the focus may be in a child without a menu.
      DefWindowProc(active, WM_SYSCHAR, msg->wParam, msg->lParam);
      return TRUE;
    }
  }
  return FALSE;
}

BOOL MnuTranslateRunKeys(MSG* msg) {
  if (!msg) return FALSE;
  HWND form = msg->hwnd;
  while (form && !WobIsFormClass(form)) form = GetParent(form);
  // A mnemonic inside the form comes before the accelerators and before a bar entry with the same
  // letter.
  if (form && FedTranslateMnemonic(form, msg)) return TRUE;
  if ((msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN || msg->message == WM_KEYUP) &&
      MnuTranslateAccelerator(msg))
    return TRUE;
  return msg->message == WM_SYSCHAR && MnuTranslateMnemonic(msg);
}

// ---- design-time refresh -------------------------------------------------------------------

void FedRefreshMenuOwner(HOUTLINE, HITEM changed) {
  // The window item owning the definition, and whether the change lies inside Named Menus.
  BOOL inNamed = FALSE, isReference = changed && OutlItemType(changed) == ITYP_PopupMenuName;
  HITEM owner = 0;
  for (HITEM a = changed; a && !owner; a = OutlGetParent(a)) {
    WORD t = OutlItemType(a);
    // The change counts as inside when the list is a true ancestor, not when the list item itself
    // changed.
    if (t == ITYP_NamedPopupMenuList && a != changed) inNamed = TRUE;
    // An ancestor without a window handle is passed over, as it has no bar to rebuild.
    if (OutlGetItemHwnd(a) && (t == ITYP_FormWindow || t == ITYP_TableWindow || t == ITYP_MDIWindow)) owner = a;
  }
  auto rebuild = [&](HWND w, BOOL onlyNamed) {
    w = MenuOwner(w);
    // An MDI child shows no bar of its own: its parent is the MDI client and the parent of that is
    // the MDI window, whose bar is rebuilt instead.
    if (WobIsMdiChild(BarWindow(w))) w = MenuOwner(GetParent(GetParent(BarWindow(w))));
    // Named popups are recorded in the key list during the build, so a window without a list has
    // none on its bar to refresh.
    if (onlyNamed && !KeyList(w, FALSE)) return;
    MnuSetWindowMenu(w, FALSE);
  };
  if (owner) {
    rebuild(OutlGetItemHwnd(owner), inNamed);
    return;
  }
  // The change belongs to no open window, so those that now show a bar are rebuilt. A changed
  // reference skips the key list test.
  OutlEnumWindows([&](HITEM w) {
    if (HWND h = OutlGetItemHwnd(w))
      if (GetMenu(BarWindow(MenuOwner(h)))) rebuild(h, !isReference);
    return TRUE;
  }, TRUE, FALSE, FALSE);
}
