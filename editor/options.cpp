// The Outline Options box: the dialog procedure ITEMBOX with its layout, category combos,
// search edits and system-menu switches; item mode (the item types that may be added beside and
// below the selected item, with user classes, named menus, base classes and message names) and
// the Add of both modes. The value lists of in-place editing are in optvalues.cpp.
#include "editor/options.h"

#include <cctype>
#include <cstring>
#include <string>

#include "compiler/clsname.h"
#include "editor/classdlg.h"
#include "editor/edc.h"
#include "editor/edit.h"
#include "editor/itemlist.h"
#include "editor/oed.h"
#include "editor/optint.h"
#include "editor/status.h"
#include "editor/toolsbox.h"
#include "editor/view.h"
#include "fed/wob.h"
#include "fed/wspec.h"
#include "outline/attr.h"
#include "outline/inherit.h"
#include "outline/itype.h"
#include "outline/notify.h"
#include "outline/select.h"
#include "outline/tree.h"
#include "platform/win/controls/controls.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/gdi/gdi.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/kernel/resource.h"
#include "platform/win/menu/menu.h"
#include "platform/win/user/user.h"
#include "resources/fdxids.h"
#include "shell/geometry.h"
#include "shell/msgbox.h"

namespace {

constexpr UINT kRefreshMessage = WM_USER + 0x200;   // the refresh posted to the box
// The running key wraps from here back to 1, so it stays inside a WORD and is never 0, which
// stands for "no description".
constexpr WORD kMaxDescriptionKey = 30000;
constexpr LPCSTR kBoxProperty = "FX:OptionsBox";
constexpr UINT kHelpMessage = 0x83FF;                 // F1 through the help filter

WORD g_flags = OPT_INITIAL;
BOOL g_offerTemplates;
BOOL g_refreshPosted;
BOOL g_copying;               // a selection copies its name into the search edit
BOOL g_placed;                // the box stands where it was put: moves are stored from now on
// The change hook that was set before the box opened; WM_DESTROY puts it back.
void (*g_previousChangeHook)();
WORD g_descriptionKey;
// Key lists holding the description texts of the two lists. An entry's item data carries the key
// in its high word. They are made in WM_INITDIALOG before the first fill and freed in
// WM_NCDESTROY.
FARPTR g_descriptions[2];     // [0] left list, [1] right list
void (*g_addModeless)(HWND);
void (*g_removeModeless)(HWND);
// Called by AddItem with each new item; when it returns FALSE the item is deleted again.
BOOL (*g_itemInserted)(HITEM);

// One choice of a category combo: the bit it sets in g_flags, also kept as the combo entry's item
// data, and the string resource with its text.
struct Category {
  WORD bit;
  UINT text;
};
const Category kLeftCategories[] = {{OPT_KOR_FUNCTIONS, 2901}, {OPT_USER_FUNCTIONS, 2900},
                                    {OPT_ALL_FUNCTIONS, 2902}};
const Category kRightCategories[] = {{OPT_VARIABLES, 2903}, {OPT_CONSTANTS, 2904},
                                     {OPT_WINDOWS, 2905},   {OPT_RESOURCES, 2911},
                                     {OPT_PARAMETERS, 2912}, {OPT_BASE_CLASSES, 2913}};

// Yields "" when the string cannot be loaded, since the buffer starts empty; a longer text is cut
// to 127 characters.
std::string Text(UINT id) {
  char buf[128] = "";
  LoadString(KrnProgramInstance(), id, buf, sizeof buf);
  return buf;
}

// The box's place kept in "Options Box Location", once the box stands where it was put; not
// while minimized or in user mode.
void SavePosition(HWND box) {
  if (g_placed && !IsIconic(box) && !WobIsUserMode()) FedSaveToolWindowPosition(box, ITYP_OptionsPosition);
}

void PlaceFromPosition(HWND box) { FedApplyToolWindowPosition(box, ITYP_OptionsPosition); }

// Refills a combo and selects the entry whose bit is in selectedBits; the first entry is selected
// when none matches. An entry the combo refuses is skipped, so its index is not used for item
// data.
void FillCategoryCombo(HWND combo, const Category* cats, int n, WORD selectedBits) {
  SendMessage(combo, CB_RESETCONTENT, 0, 0);
  int selected = 0;
  for (int i = 0; i < n; i++) {
    LRESULT at = SendMessage(combo, CB_ADDSTRING, 0, (LPARAM)Text(cats[i].text).c_str());
    if (at < 0) continue;
    SendMessage(combo, CB_SETITEMDATA, (WPARAM)at, cats[i].bit);
    if (cats[i].bit & selectedBits) selected = (int)at;
  }
  SendMessage(combo, CB_SETCURSEL, (WPARAM)selected, 0);
}

// A category entry is drawn grayed when the switches hide its names.
BOOL CategoryHidden(WORD bit) {
  // With only OPT_CLASS set and OPT_GLOBALS off, for example, functions of the first category,
  // constants, resources, windows and parameters are all grayed, while variables and base classes
  // keep their normal look. A grayed category can still be chosen; this only affects drawing.
  switch (bit) {
    case OPT_KOR_FUNCTIONS: case OPT_CONSTANTS: case OPT_RESOURCES:
      return !(g_flags & OPT_GLOBALS);
    case OPT_WINDOWS: return !(g_flags & (OPT_GLOBALS | OPT_BOTH | OPT_STANDARD));
    case OPT_PARAMETERS: return !(g_flags & (OPT_BOTH | OPT_STANDARD));
    default: return FALSE;
  }
}

void SetCheck(HMENU menu, UINT id, BOOL on, BOOL enabled) {
  CheckMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
  EnableMenuItem(menu, id, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

// The check marks follow g_flags at all times, but the four entries can be used only while a
// statement is edited. Call it after any change of the switches or of the edited item.
void UpdateSystemMenu(HWND box) {
  HMENU menu = GetSystemMenu(box, FALSE);
  if (!menu) return;
  BOOL statement = OptEditingStatement();
  SetCheck(menu, kOptStandard, (g_flags & OPT_STANDARD) != 0, statement);
  SetCheck(menu, kOptClass, (g_flags & OPT_CLASS) != 0, statement);
  SetCheck(menu, kOptBoth, (g_flags & OPT_BOTH) != 0, statement);
  SetCheck(menu, kOptGlobals, (g_flags & OPT_GLOBALS) != 0, statement);
}

void AddSystemMenu(HWND box) {
  // With FALSE, GetSystemMenu hands out this window's own copy of the menu, so the added entries
  // do not show up in other windows.
  HMENU menu = GetSystemMenu(box, FALSE);
  if (!menu) return;
  AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenu(menu, MF_STRING, kOptGlobals, Text(2915).c_str());
  AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
  HMENU popup = CreatePopupMenu();
  AppendMenu(popup, MF_STRING, kOptStandard, Text(2906).c_str());
  AppendMenu(popup, MF_STRING, kOptClass, Text(2907).c_str());
  AppendMenu(popup, MF_STRING, kOptBoth, Text(2914).c_str());
  // Once attached, the popup belongs to the system menu and is destroyed with it, so no handle has
  // to be kept.
  AppendMenu(menu, MF_POPUP, (UINT)(uintptr_t)popup, "List &Non-Globals");
}

// The system-menu switches and their keys: TRUE when the word changed.
BOOL ApplySwitch(UINT command) {
  WORD old = g_flags;
  // Standard, Class and Both exclude one another: picking one clears the other two. Globals is
  // independent and toggles. Picking Class while Class is already set leaves the word as it was,
  // so the result is FALSE and the caller skips refilling the lists.
  WORD nonGlobal = OPT_STANDARD | OPT_CLASS | OPT_BOTH;
  switch (command) {
    case kOptStandard: g_flags = (WORD)((g_flags & ~nonGlobal) | OPT_STANDARD); break;
    case kOptClass: g_flags = (WORD)((g_flags & ~nonGlobal) | OPT_CLASS); break;
    case kOptBoth: g_flags = (WORD)((g_flags & ~nonGlobal) | OPT_BOTH); break;
    case kOptGlobals: g_flags ^= OPT_GLOBALS; break;
    default: return FALSE;
  }
  return g_flags != old;
}

// Looks up the description through the key in the high word of the entry's item data. With no
// selection, key 0 or no match the status bar is cleared, so the text of an earlier entry does not
// linger.
void ShowDescription(HWND box, HWND list) {
  LRESULT sel = SendMessage(list, LB_GETCURSEL, 0, 0);
  const char* text = "";
  if (sel >= 0) {
    DWORD data = (DWORD)SendMessage(list, LB_GETITEMDATA, (WPARAM)sel, 0);
    FARPTR descriptions = g_descriptions[GetDlgCtrlID(list) == kOptLeftList ? 0 : 1];
    if (HIWORD(data))
      if (const BYTE* d = WobKeyListFind(descriptions, HIWORD(data), nullptr, TRUE)) text = (const char*)d;
  }
  OedStatusText(box, kOptStatusBar, text, 0);
}

// The entry's name: its first column, without the "On " of a message entry.
std::string EntryName(HWND list, int index, BOOL withoutOn) {
  // The length leaves out the terminating zero, hence the extra byte. A bad index gives a negative
  // length and so "".
  LRESULT len = SendMessage(list, LB_GETTEXTLEN, (WPARAM)index, 0);
  if (len <= 0) return "";
  std::string s((size_t)len + 1, '\0');
  SendMessage(list, LB_GETTEXT, (WPARAM)index, (LPARAM)&s[0]);
  s.resize(strlen(s.c_str()));
  size_t tab = s.find('\t');
  if (tab != std::string::npos) s.resize(tab);
  // "On WM_SIZE" becomes "WM_SIZE" here, which is the text stored in a message item and used as a
  // help keyword.
  if (withoutOn && s.compare(0, 3, "On ") == 0) s.erase(0, 3);
  return s;
}

}  // namespace

void OptSelectionCopied(HWND box, HWND list) {
  LRESULT sel = SendMessage(list, LB_GETCURSEL, 0, 0);
  int search = GetDlgCtrlID(list) == kOptLeftList ? kOptLeftSearch : kOptRightSearch;
  // Setting the edit's text sends EN_CHANGE before SetDlgItemText returns. The flag makes ITEMBOX
  // ignore it; otherwise the copied name would start a search and could move the selection it came
  // from.
  g_copying = TRUE;
  SetDlgItemText(box, search, sel >= 0 ? EntryName(list, (int)sel, FALSE).c_str() : "");
  g_copying = FALSE;
  ShowDescription(box, list);
}

namespace {

void MakeDefault(HWND box, int button) {
  SendMessage(box, DM_SETDEFID, (WPARAM)button, 0);
}

// The layout: the status bar along the bottom, the divider in the middle, each half with its
// label and combo on top, the search edit, the list and the Add button, not smaller than the
// size marker.
void Layout(HWND box) {
  if (!GetDlgItem(box, kOptLeftSearch) || !GetDlgItem(box, kOptLeftAdd)) return;   // still being made
  RECT client = {0, 0, 0, 0};
  GetClientRect(box, &client);
  RECT marker = {0, 0, 0, 0};
  if (HWND m = GetDlgItem(box, kOptSizeMarker)) {
    // The marker's position, not its size, gives the smallest layout: its left edge is the minimum
    // width and its top edge the minimum height. It is mapped from screen to client coordinates
    // for the comparison. Hiding the marker does not change its rectangle.
    GetWindowRect(m, &marker);
    MapWindowPoints(0, box, (POINT*)&marker, 2);
  }
  int width = client.right > marker.left ? client.right : marker.left;
  int height = client.bottom > marker.top ? client.bottom : marker.top;
  int statusHeight = GetSystemMetrics(SM_CYMENU) + 1;
  if (HWND bar = GetDlgItem(box, kOptStatusBar))
    MoveWindow(bar, 0, height - statusHeight, width, statusHeight, TRUE);
  // With a width of 260 the divider stands at 130, the left half runs from 4 to 126 and the right
  // half from 135 to 256.
  int middle = width / 2;
  if (HWND divider = GetDlgItem(box, kOptDivider)) MoveWindow(divider, middle, 0, 1, height - statusHeight, TRUE);
  const int margin = 4;
  RECT edit = {0, 0, 0, 0};
  // Row and button heights are taken from the left half's controls as they stand and used for both
  // halves, so repeated layouts keep them; the fixed numbers serve only when a control has no
  // height.
  GetWindowRect(GetDlgItem(box, kOptLeftSearch), &edit);
  int rowHeight = edit.bottom - edit.top > 0 ? edit.bottom - edit.top : 20;
  RECT button = {0, 0, 0, 0};
  GetWindowRect(GetDlgItem(box, kOptLeftAdd), &button);
  int buttonHeight = button.bottom - button.top > 0 ? button.bottom - button.top : 24;
  struct Half {
    int label, combo, search, list, add, left, right;
  } halves[2] = {
      {kOptLeftLabel, kOptLeftCombo, kOptLeftSearch, kOptLeftList, kOptLeftAdd, margin, middle - margin},
      {kOptRightLabel, kOptRightCombo, kOptRightSearch, kOptRightList, kOptRightAdd, middle + 1 + margin,
       width - margin},
  };
  for (const Half& h : halves) {
    int w = h.right - h.left;
    if (w < 8) w = 8;
    int y = margin;
    HWND label = GetDlgItem(box, h.label);
    RECT lr = {0, 0, 0, 0};
    GetWindowRect(label, &lr);
    int labelWidth = lr.right - lr.left;
    MoveWindow(label, h.left, y + 3, labelWidth, rowHeight - 3, TRUE);
    // The combo's window is its face; its list keeps the height it was made with.
    HWND combo = GetDlgItem(box, h.combo);
    RECT cr = {0, 0, 0, 0};
    GetWindowRect(combo, &cr);
    MoveWindow(combo, h.left + labelWidth + 2, y, w - labelWidth - 2, cr.bottom - cr.top, TRUE);
    y += rowHeight + margin;
    MoveWindow(GetDlgItem(box, h.search), h.left, y, w, rowHeight, TRUE);
    y += rowHeight + margin;
    // With height 300, status bar 20, button 24 and rows of 20, the list starts at 52 and ends at
    // 248, and the button starts at 252. In a very low box the list height becomes 0 rather than
    // negative.
    int listBottom = height - statusHeight - margin - buttonHeight - margin;
    MoveWindow(GetDlgItem(box, h.list), h.left, y, w, listBottom > y ? listBottom - y : 0, TRUE);
    MoveWindow(GetDlgItem(box, h.add), h.left, height - statusHeight - margin - buttonHeight, w, buttonHeight,
               TRUE);
  }
}

HWND ListOf(HWND box, BOOL left) { return GetDlgItem(box, left ? kOptLeftList : kOptRightList); }

// The icon of a list entry by its item data and the box's mode.
int EntryIcon(DWORD data, HITEM reference, POINT* cell) {
  WORD low = LOWORD(data), type = low & 0x0FFF, kind = low & OPT_KIND_MASK;
  if (!low) return 0;
  if (OptInValueMode()) {
    *cell = low == kOptBuiltinData ? OedBuiltinIconCell() : OedTypeIconCell(low, 0);
    return 1;
  }
  switch (kind) {
    // A user class entry stores the type of the class definition; the icon shown is that of the
    // object the class makes, the same conversion AddItem does before inserting.
    case OPT_KIND_USER_CLASS: *cell = OedTypeIconCell(ClsClassTypeToObjectType(type), 0); break;
    case OPT_KIND_BASE_CLASS: *cell = OedTypeIconCell(ITYP_BaseClassRef, 0); break;
    case OPT_KIND_MESSAGE: *cell = OedTypeIconCell(ITYP_OnMessage, 0); break;
    case OPT_KIND_NAMED_MENU: *cell = OedTypeIconCell(ITYP_PopupMenuName, 0); break;
    default: *cell = OedTypeIconCell(type, reference ? OutlItemType(reference) : 0); break;
  }
  return 1;
}

BOOL DrawEntry(HWND box, UINT msg, LPARAM info) {
  if (!info) return FALSE;
  WPARAM id = msg == WM_MEASUREITEM ? ((MEASUREITEMSTRUCT*)info)->CtlID : ((DRAWITEMSTRUCT*)info)->CtlID;
  // The lists are measured while the dialog makes them, before GetDlgItem finds them.
  HWND ctl = GetDlgItem(box, (int)id);
  if (!ctl && msg == WM_MEASUREITEM) ctl = box;
  if (!ctl) return FALSE;
  OedListEntry e;
  e.colour = GetSysColor(COLOR_WINDOWTEXT);
  if (msg == WM_MEASUREITEM) {
    if (id == (WPARAM)kOptLeftCombo || id == (WPARAM)kOptRightCombo) {
      MEASUREITEMSTRUCT* mis = (MEASUREITEMSTRUCT*)info;
      OedDrawListEntry(ctl, msg, info, &e);
      mis->itemHeight = mis->itemHeight > (UINT)kOedIconHeight + 2 ? mis->itemHeight : kOedIconHeight;
      return TRUE;
    }
    return OedDrawListEntry(ctl, msg, info, &e);
  }
  const DRAWITEMSTRUCT* dis = (const DRAWITEMSTRUCT*)info;
  // An item index of -1 comes with an owner-drawn control that has no entry to draw; there is no
  // text to fetch then.
  if (!dis || dis->itemID == (UINT)-1) return TRUE;
  BOOL combo = id == (WPARAM)kOptLeftCombo || id == (WPARAM)kOptRightCombo;
  std::string text;
  LRESULT len = SendMessage(ctl, combo ? (UINT)CB_GETLBTEXTLEN : (UINT)LB_GETTEXTLEN, dis->itemID, 0);
  if (len > 0) {
    text.assign((size_t)len + 1, '\0');
    OedListMessage(ctl, LB_GETTEXT, dis->itemID, (LPARAM)&text[0]);
    text.resize(strlen(text.c_str()));
  }
  e.text = text.c_str();
  if (combo) {
    e.disabled = CategoryHidden((WORD)dis->itemData) || !IsWindowEnabled(ctl);
    if (!IsWindowEnabled(ctl)) {
      // A disabled combo shows its choice without the highlight.
      DRAWITEMSTRUCT plain = *dis;
      plain.itemState &= ~(UINT)(ODS_SELECTED | ODS_FOCUS);
      return OedDrawListEntry(ctl, msg, (LPARAM)&plain, &e);
    }
  } else {
    BOOL left = id == (WPARAM)kOptLeftList;
    e.icons = EntryIcon(dis->itemData, OptItemReference(left), &e.icon[0]);
    e.tabStop = OptTabStop(left);
    e.disabled = !IsWindowEnabled(ctl);
  }
  return OedDrawListEntry(ctl, msg, info, &e);
}

}  // namespace

// ---- program-wide state -----------------------------------------------------------------------

WORD OedOptFlags() { return g_flags; }
// Replaces the whole option word and lets the combos of an open box follow. The value lists and
// the system menu are not updated here.
void OedSetOptFlags(WORD flags) {
  g_flags = flags;
  if (HWND box = OedOptionsBox()) {
    FillCategoryCombo(GetDlgItem(box, kOptLeftCombo), kLeftCategories, 3, g_flags & OPT_LEFT_MASK);
    FillCategoryCombo(GetDlgItem(box, kOptRightCombo), kRightCategories, 6, g_flags & OPT_RIGHT_MASK);
  }
}
void OedSetOfferTemplates(BOOL on) { g_offerTemplates = on; }
BOOL OptOfferTemplates() { return g_offerTemplates; }
// Tells the hook about a modeless dialog; without a hook nothing happens. Each dialog announced
// here should be taken out again with OedRemoveModeless when it is destroyed.
void OedAddModeless(HWND dlg) {
  if (g_addModeless) g_addModeless(dlg);
}
void OedRemoveModeless(HWND dlg) {
  if (g_removeModeless) g_removeModeless(dlg);
}

void OedSetModelessHooks(void (*add)(HWND), void (*remove)(HWND)) {
  g_addModeless = add;
  g_removeModeless = remove;
}
void OedSetItemInsertedHook(BOOL (*fn)(HITEM)) { g_itemInserted = fn; }

namespace {
OedDialogRunner g_runDialog;
}
void OedSetDialogRunner(OedDialogRunner run) { g_runDialog = run; }
// Runs a modal dialog through the installed runner, or through DialogBox when none is set, so a
// program can put its own modal loop in place for all callers.
int OedRunDialog(LPCSTR templateName, HWND owner, DLGPROC proc) {
  if (g_runDialog) return g_runDialog(templateName, owner, proc);
  return DialogBox(KrnProgramInstance(), templateName, owner, proc);
}

WORD OedOptNextDescriptionKey() {
  // After 1 comes 2, and after 30000 comes 1 again. A start value above the limit, set through
  // OedOptSetDescriptionKey, also leads to 1.
  g_descriptionKey = g_descriptionKey >= kMaxDescriptionKey ? 1 : (WORD)(g_descriptionKey + 1);
  return g_descriptionKey;
}
void OedOptSetDescriptionKey(WORD last) { g_descriptionKey = last; }

FARPTR OptDescriptions(BOOL left) { return g_descriptions[left ? 0 : 1]; }

void OptEnable(HWND control, BOOL enable) {
  // Both sides are reduced to true or false, because BOOL values other than 1 also mean true. A
  // control already in the wanted state is left alone, which avoids flicker on each refresh.
  if (!control || (IsWindowEnabled(control) != FALSE) == (enable != FALSE)) return;
  EnableWindow(control, enable);
  RedrawWindow(control, nullptr, 0, RDW_INVALIDATE | RDW_FRAME);
}

HITEM OptItemReference(BOOL left) {
  if (OptInValueMode()) return OedEditedItem();
  // In item mode exactly one item must be selected. The left list offers its siblings, so the
  // reference is the parent; the right list offers its children, so the reference is the item
  // itself. AddItem inserts in the same two places.
  if (OutlCountSelected(OutlDocRoot()) != 1) return 0;
  HITEM selected = OutlNextSelected(OutlDocRoot());
  return left ? OutlGetParent(selected) : selected;
}

// ---- filling ----------------------------------------------------------------------------------

// Adds an entry with its description (the Description child of source, when it has one) under
// the next running key. At is where it went, -1 when the list is full.
int OptAddEntry(HWND list, const std::string& text, WORD data, HITEM source, BOOL append) {
  // LB_INSERTSTRING with index -1 appends without sorting, which keeps the caller's order;
  // LB_ADDSTRING follows the list's own sorting.
  LRESULT at = SendMessage(list, append ? LB_INSERTSTRING : LB_ADDSTRING, append ? (WPARAM)-1 : 0,
                           (LPARAM)text.c_str());
  if (at < 0) return -1;
  WORD key = 0;
  HITEM d = source ? OutlFindChild(source, ITYP_Description, FALSE) : 0;
  WORD len = 0;
  const char* v = d ? AttrGetItemValueText(d, ITYP_OWN_VALUE, FALSE, &len) : nullptr;
  if (v && len) {
    key = OedOptNextDescriptionKey();
    // If the description cannot be stored the entry stays, only with key 0. A missing description
    // is not a reason to give up the fill.
    if (!WobKeyListAdd(OptDescriptions(GetDlgCtrlID(list) == kOptLeftList), key, 0, v, len)) key = 0;
  }
  // The key travels with the entry in its item data, so later insertions that shift the index do
  // not separate it from its description.
  SendMessage(list, LB_SETITEMDATA, (WPARAM)at, MAKELONG(data, key));
  return (int)at;
}

void OptClearList(HWND list) {
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  // The descriptions go together with the entries that refer to them; otherwise they would pile up
  // with each refill and an old key could be found again after the count wraps.
  WobKeyListReset(OptDescriptions(GetDlgCtrlID(list) == kOptLeftList));
  if (HWND box = OedOptionsBox()) OedStatusText(box, kOptStatusBar, "", 0);
}

void OptFillFailed(HWND list) {
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  MsgBoxId(OedOptionsBox(), 2107, MB_OK | MB_ICONEXCLAMATION);
}

// The message name of a constant's text: up to the first character that is no letter, digit or
// '_', when it begins with one of the message prefixes; "" otherwise.
std::string OptMessageName(const char* text) {
  std::string name;
  // "WM_SIZE (5)" gives "WM_SIZE". "WM_" alone gives "" because something must follow the prefix,
  // and "MY_WM_SIZE" gives "" because the prefix must stand at the start.
  for (const char* p = text; p && *p && (isalnum((unsigned char)*p) || *p == '_'); p++) name += *p;
  for (const char* prefix : {"KOM_", "WM_", "HX_", "PM_", "PAM_"})
    if (name.compare(0, strlen(prefix), prefix) == 0 && name.size() > strlen(prefix)) return name;
  return "";
}

BOOL OedOptOffersEntry(WORD type, BYTE condition, BOOL hasValue, int value) {
  if (type == ITYP_DBInclude) return FALSE;
  const char* name = ItypTypeName(type);
  if (!name || !*name) return FALSE;
  // Types flagged as templates are offered only after OedSetOfferTemplates(TRUE).
  if ((ItypFlags(type, 11) & ITF_TEMPLATE) && !g_offerTemplates) return FALSE;
  // A condition of 0 fits any parent. Otherwise the entry is dropped only when the parent has an
  // integer value that differs: condition 3 is refused for value 2, but accepted when no value is
  // known.
  return !condition || !hasValue || condition == value;
}

// Fills one list in item mode: the plain types the reference may take, then the user classes of
// each such type, and after the loop the named menus, base classes and message names. ok turns
// FALSE as soon as an entry does not fit, which stops the rest. With no reference the list is
// empty and its controls are disabled.
void OedOptFillItemList(HWND list) {
  HWND box = OedOptionsBox();
  if (!box || !list) return;
  OptClearList(list);
  BOOL left = GetDlgCtrlID(list) == kOptLeftList;
  HITEM reference = OptItemReference(left);
  BOOL ok = TRUE;
  if (reference && OutlCanAddChild(reference, 0, FALSE)) {
    BYTE value[2] = {};
    BOOL hasInt = AttrGetInherited(reference, ATTR_OWN, ATAG_INT, value);
    // The stored word is read as signed 16 bits, so 0xFFFF compares as -1.
    int intValue = (int16_t)GetWord(value, 0);
    BOOL menus = FALSE, bases = FALSE, messages = FALSE;
    for (const ItypChild& c : ItypAddableChildren(OutlItemType(reference))) {
      if (!ok) break;
      if (!OedOptOffersEntry(c.type, c.condition, hasInt, intValue)) continue;
      const char* name = ItypTypeName(c.type);
      // A class instance needs a class to be made from, so its bare type name is not listed; it
      // appears only through the user classes below.
      if (!ItypIsClassInstance(c.type)) {
        std::string text = name;
        if (!text.empty() && text.back() == ':') text.pop_back();
        ok = OptAddEntry(list, text, c.type, 0, FALSE) >= 0;
      }
      if (ok && ItypIsWindowOrInstance(c.type) && CldCountClassesOfType(c.type)) {
        struct Ctx {
          HWND list;
          BOOL ok;
        } ctx{list, TRUE};
        // The callback returns TRUE to go on and FALSE to stop. Classes without a name are passed
        // over, while a full list ends the walk and is reported through ctx.ok.
        CldForEachClassOfType(c.type, &ctx, [](HITEM cls, void* p) -> BOOL {
          Ctx* x = (Ctx*)p;
          char n[256];
          ClsGetClassName(cls, n, sizeof n);
          if (!n[0]) return TRUE;
          // The class item is passed as source so that its own description is shown for the entry.
          // The stored type is that of the class definition and must be converted before an object
          // is inserted.
          x->ok = OptAddEntry(x->list, n, (WORD)(OPT_KIND_USER_CLASS | OutlItemType(cls)), cls, FALSE) >= 0;
          return x->ok;
        });
        ok = ctx.ok;
      }
      // Only noted here: the names are listed once after the loop, even if several child entries
      // have the same type.
      if (c.type == ITYP_PopupMenuName) menus = TRUE;
      if (c.type == ITYP_BaseClassRef) bases = TRUE;
      if (c.type == ITYP_OnMessage) messages = TRUE;
    }
    if (ok && menus) ok = OptListNamedMenus(list, reference, (WORD)(OPT_KIND_NAMED_MENU | (WORD)ITYP_PopupMenuName));
    if (ok && bases) ok = OptListBaseClasses(list, reference, (WORD)(OPT_KIND_BASE_CLASS | (WORD)ITYP_BaseClassRef));
    if (ok && messages) {
      // The messages offered depend on the object that owns the actions, so the search goes up
      // from the reference until such an item is found. Without one no message names are added.
      HITEM owner = reference;
      while (owner && !ItypIsActionOwner(OutlItemType(owner))) owner = OutlGetParent(owner);
      if (owner) ok = OptListConstants(list, owner, TRUE, (WORD)(OPT_KIND_MESSAGE | (WORD)ITYP_OnMessage), "On ");
    }
  }
  if (!ok) {
    OptFillFailed(list);
    return;
  }
  int count = (int)SendMessage(list, LB_GETCOUNT, 0, 0);
  if (count > 0) SendMessage(list, LB_SETCURSEL, 0, 0);
  OptEnable(list, TRUE);
  OptEnable(GetDlgItem(box, left ? kOptLeftSearch : kOptRightSearch), count > 0);
  OptEnable(GetDlgItem(box, left ? kOptLeftAdd : kOptRightAdd), count > 0);
  // The categories apply to value mode only, so the combo and its label are disabled here whatever
  // the list holds.
  OptEnable(GetDlgItem(box, left ? kOptLeftCombo : kOptRightCombo), FALSE);
  OptEnable(GetDlgItem(box, left ? kOptLeftLabel : kOptRightLabel), FALSE);
  EdcSetWindowTextId(GetDlgItem(box, left ? kOptLeftAdd : kOptRightAdd), left ? 2019 : 2054);
  // LB_SETCURSEL sends no LBN_SELCHANGE, so the search edit and the status bar have to be brought
  // in line by hand. For an empty list this clears both.
  OptSelectionCopied(box, list);
}

void OedOptRefresh() {
  HWND box = OedOptionsBox();
  if (!box) return;
  // While an item is edited in place both lists show values; otherwise value mode must be switched
  // off first, because OptItemReference, used by the fill, depends on it.
  if (OedEditedItem()) {
    OedOptFillValueLists(TRUE, TRUE);
  } else {
    OptSetValueMode(FALSE);
    OedOptFillItemList(ListOf(box, TRUE));
    OedOptFillItemList(ListOf(box, FALSE));
  }
  UpdateSystemMenu(box);
}

void OedRefreshOptionsBox() {
  HWND box = OedOptionsBox();
  if (!box || g_refreshPosted) return;
  // Many outline changes in a row lead to one refill: while a refresh is waiting, further calls
  // return early, and the box clears the flag on receiving it. If posting fails the flag stays
  // FALSE, so the next change tries again.
  g_refreshPosted = PostMessage(box, kRefreshMessage, 0, 0);
}

// ---- adding -----------------------------------------------------------------------------------

namespace {

// Inserts the chosen entry's item beside the selected item (left list) or as its last child (right
// list), gives it its class or name, and undoes the insertion if a later step fails. Returns TRUE
// only when the item stays in the outline.
BOOL AddItem(HWND box, HWND list, int index) {
  BOOL left = GetDlgCtrlID(list) == kOptLeftList;
  HITEM anchor = OutlNextSelected(OutlDocRoot());
  if (!anchor) return FALSE;
  DWORD data = (DWORD)SendMessage(list, LB_GETITEMDATA, (WPARAM)index, 0);
  WORD kind = LOWORD(data) & OPT_KIND_MASK, type = LOWORD(data) & 0x0FFF;
  std::string name = EntryName(list, index, kind == OPT_KIND_MESSAGE);
  if (kind == OPT_KIND_USER_CLASS) type = ClsClassTypeToObjectType(type);
  EdcClearSelection();
  EdcClearScrollTarget();
  // From here on there is no return before OedEndRowUpdate, so the pair stays balanced on failure
  // too.
  OedBeginRowUpdate();
  int row = 0;
  HITEM item = left ? OutlInsertSiblingAfter(anchor, type, &row) : OutlInsertLastChild(anchor, type, &row);
  BOOL ok = item != 0;
  // For a user class the entry's name is the class the object is made from; for base classes,
  // named menus and messages it becomes the item's own value. A plain type gets neither.
  if (ok && kind == OPT_KIND_USER_CLASS) ok = OutlSetItemClass(item, name.c_str());
  if (ok && (kind == OPT_KIND_BASE_CLASS || kind == OPT_KIND_NAMED_MENU || kind == OPT_KIND_MESSAGE))
    ok = AttrSetValueText(item, ATTR_OWN, name.c_str(), 0, TRUE);
  if (ok) {
    OutlRecountRows(FALSE);
    if (g_itemInserted && !g_itemInserted(item)) ok = FALSE;
  }
  // An item that was inserted but could not be completed, or that the hook refused, is removed so
  // that no half-made item is left. Setting item to 0 then leads to the error message below.
  if (!ok && item) {
    OutlDeleteTree(item, FALSE);
    item = 0;
  }
  OedEndRowUpdate(1);
  if (!item) {
    MsgBoxId(box, 2103, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  OedInvalidateViewsFromRow(OutlGetVisibleRow(item));
  for (HWND v : OedViews()) OedSyncViewScrollRanges(v);
  OutlNoteItemChange(ATTR_OWN, item, type, TRUE);
  // An item that takes a typed value and has none yet is opened for editing at once; others, or
  // any item when there is no active view, are just selected and shown.
  BOOL needsValue = ItypOwnValueTag(type) && !ItypValueKind(type) && AttrGetTextLength(item, ITYP_OWN_VALUE) == 0;
  HWND view = OedActiveView();
  if (needsValue && view) OedEditItemAll(view, item);
  else OedSelectAndShow(item, TRUE, 0, FALSE);
  return TRUE;
}

}  // namespace

BOOL OedOptAddChosen(HWND box, HWND list) {
  if (!box || !list) return FALSE;
  LRESULT sel = SendMessage(list, LB_GETCURSEL, 0, 0);
  if (sel < 0) {
    MessageBeep(0);
    return FALSE;
  }
  if (OptInValueMode()) return OptAddValue(box, list, (int)sel);
  return AddItem(box, list, (int)sel);
}

// ---- the dialog -------------------------------------------------------------------------------

BOOL ITEMBOX(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: {
      // The property marks the window as an options box; the next call uses the same name to find
      // such boxes of other instances.
      SetProp(dlg, kBoxProperty, (HANDLE)1);
      OedHideOtherInstanceBoxes(dlg, kBoxProperty);
      g_descriptions[0] = WobKeyListCreate(0);
      g_descriptions[1] = WobKeyListCreate(0);
      HGDIOBJ font = GetStockObject(ANSI_VAR_FONT);
      for (int id : {kOptLeftList, kOptRightList, kOptLeftSearch, kOptRightSearch})
        SendDlgItemMessage(dlg, id, WM_SETFONT, (WPARAM)font, 0);
      AddSystemMenu(dlg);
      FillCategoryCombo(GetDlgItem(dlg, kOptLeftCombo), kLeftCategories, 3, g_flags & OPT_LEFT_MASK);
      FillCategoryCombo(GetDlgItem(dlg, kOptRightCombo), kRightCategories, 6, g_flags & OPT_RIGHT_MASK);
      if (g_addModeless) g_addModeless(dlg);
      // The box must be registered before OedOptRefresh, since the fill functions return at once
      // while OedOptionsBox gives none. The key lists above must exist by then as well.
      OedSetOptionsBox(dlg);
      if (!WobIsUserMode()) FedSetToolWindowVisible(ITYP_OptionsPosition, TRUE);
      g_previousChangeHook = OutlSetItemChangeHook(OedRefreshOptionsBox);
      OedOptRefresh();
      for (int id : {kOptLeftList, kOptRightList})
        SendDlgItemMessage(dlg, id, LB_SETHORIZONTALEXTENT, 400, 0);
      ShowWindow(GetDlgItem(dlg, kOptSizeMarker), SW_HIDE);
      if (OedCreateStatusBar(dlg, kOptStatusBar, 0)) ShowWindow(GetDlgItem(dlg, kOptStatusBar), SW_SHOW);
      // Comes after the status bar is made, so that the bar is placed with the other controls.
      Layout(dlg);
      return TRUE;
    }
    case WM_MOVE:
      SavePosition(dlg);
      return FALSE;
    case WM_SIZE:
      SavePosition(dlg);
      Layout(dlg);
      return FALSE;
    case WM_ACTIVATEAPP:
      // When the application becomes active the box is shown without taking the activation, but
      // not while the frame is minimized.
      if (wParam && !(OedFrameWindow() && IsIconic(OedFrameWindow())))
        ShowWindow(dlg, SW_SHOWNOACTIVATE);
      return FALSE;
    case WM_CLOSE:
      // Closed by the user: the outline remembers the box as closed.
      if (!WobIsUserMode()) FedSetToolWindowVisible(ITYP_OptionsPosition, FALSE);
      DestroyWindow(dlg);
      return TRUE;
    case WM_DESTROY:
      RemoveProp(dlg, kBoxProperty);
      OutlSetItemChangeHook(g_previousChangeHook);
      if (g_removeModeless) g_removeModeless(dlg);
      OedSetOptionsBox(0);
      g_refreshPosted = FALSE;
      g_placed = FALSE;
      return FALSE;
    case WM_NCDESTROY:
      // Child windows are already gone at this message, so no list entry can still refer to a
      // description when the key lists are freed.
      for (FARPTR& d : g_descriptions) {
        WobKeyListFree(d);
        d = 0;
      }
      return FALSE;
    case kRefreshMessage:
      g_refreshPosted = FALSE;
      OedOptRefresh();
      return TRUE;
    case WM_MEASUREITEM:
    case WM_DRAWITEM:
      return DrawEntry(dlg, msg, lParam);
    case WM_SYSCOMMAND:
      // Other system commands, such as moving or closing, go back to the default handling. The
      // test relies on the switch ids lying between kOptStandard and kOptGlobals.
      if (wParam < kOptStandard || wParam > kOptGlobals) return FALSE;
      [[fallthrough]];
    case WM_COMMAND: {
      UINT id = (UINT)wParam;
      WORD code = HIWORD((DWORD)lParam);
      // The low word of lParam is the control's window and is 0 for menus and accelerator keys, so
      // a control's notification is not taken for a switch.
      if (id >= kOptStandard && id <= kOptGlobals && (msg == WM_SYSCOMMAND || LOWORD((DWORD)lParam) == 0)) {
        if (!OptEditingStatement()) return TRUE;
        if (ApplySwitch(id) && OedEditedItem()) OedOptFillValueLists(TRUE, TRUE);
        UpdateSystemMenu(dlg);
        // Which categories are grayed depends on the switches, so both combos must be drawn again
        // even if the lists were not refilled.
        InvalidateRect(GetDlgItem(dlg, kOptLeftCombo), nullptr, TRUE);
        InvalidateRect(GetDlgItem(dlg, kOptRightCombo), nullptr, TRUE);
        return TRUE;
      }
      switch (id) {
        case kOptLeftAdd:
        case kOptRightAdd:
          OedOptAddChosen(dlg, ListOf(dlg, id == kOptLeftAdd));
          return TRUE;
        case IDOK: {
          // Enter on a list adds from it; elsewhere the default button does.
          HWND focus = GetFocus();
          int def = LOWORD((DWORD)SendMessage(dlg, DM_GETDEFID, 0, 0));
          BOOL left = focus == ListOf(dlg, TRUE) || (focus != ListOf(dlg, FALSE) && def != kOptRightAdd);
          OedOptAddChosen(dlg, ListOf(dlg, left));
          return TRUE;
        }
        case IDCANCEL:
          // Escape ends the in-place edit and leaves the box open.
          EdcCommitPendingEdit(TRUE);
          return TRUE;
        case kOptLeftList:
        case kOptRightList: {
          HWND list = GetDlgItem(dlg, (int)id);
          if (code == LBN_SELCHANGE) OptSelectionCopied(dlg, list);
          else if (code == LBN_DBLCLK) OedOptAddChosen(dlg, list);
          else if (code == LBN_SETFOCUS) MakeDefault(dlg, id == (UINT)kOptLeftList ? kOptLeftAdd : kOptRightAdd);
          return TRUE;
        }
        case kOptLeftSearch:
        case kOptRightSearch: {
          BOOL left = id == (UINT)kOptLeftSearch;
          if (code == EN_CHANGE && !g_copying) {
            HWND list = ListOf(dlg, left);
            // Typing moves the list selection, and only the description follows. Copying the found
            // name into the edit, as a click in the list does, would overwrite what is being
            // typed.
            if (OedSelectListByText(GetDlgItem(dlg, (int)id), list)) ShowDescription(dlg, list);
          } else if (code == EN_SETFOCUS) {
            MakeDefault(dlg, left ? kOptLeftAdd : kOptRightAdd);
          }
          return TRUE;
        }
        case kOptLeftCombo:
        case kOptRightCombo:
          if (code == CBN_SELCHANGE) {
            HWND combo = GetDlgItem(dlg, (int)id);
            LRESULT sel = SendMessage(combo, CB_GETCURSEL, 0, 0);
            if (sel < 0) return TRUE;
            WORD bit = (WORD)SendMessage(combo, CB_GETITEMDATA, (WPARAM)sel, 0);
            BOOL left = id == (UINT)kOptLeftCombo;
            WORD mask = left ? OPT_LEFT_MASK : OPT_RIGHT_MASK;
            // Only this half's category bits are replaced; the other half's choice and the
            // switches stay. Accordingly only this half's list is refilled below.
            g_flags = (WORD)((g_flags & ~mask) | bit);
            if (OedEditedItem()) OedOptFillValueLists(left, !left);
          }
          return TRUE;
      }
      // The box's other keys (moving lines, User Mode) are the frame's commands.
      if (HIWORD((DWORD)lParam) == 1 && OedFrameWindow())
        return (BOOL)SendMessage(OedFrameWindow(), WM_COMMAND, wParam, lParam);
      return FALSE;
    }
    case kHelpMessage: {
      HWND focus = GetFocus();
      HWND list = 0;
      // Help is for the selected entry of the half with the focus, whether the focus is in its
      // list or its search edit. Elsewhere, or without a selection, the general help is asked for.
      if (focus == ListOf(dlg, TRUE) || focus == GetDlgItem(dlg, kOptLeftSearch)) list = ListOf(dlg, TRUE);
      if (focus == ListOf(dlg, FALSE) || focus == GetDlgItem(dlg, kOptRightSearch)) list = ListOf(dlg, FALSE);
      LRESULT sel = list ? SendMessage(list, LB_GETCURSEL, 0, 0) : -1;
      char file[32] = "";
      if (!LoadString(KrnProgramInstance(), IDS_HELPFILE, file, sizeof file)) lstrcpyn(file, "fdxide.hlp", sizeof file);
      if (sel >= 0) {
        std::string key = EntryName(list, (int)sel, TRUE);
        WinHelp(dlg, file, HELP_KEY, (DWORD)(uintptr_t)key.c_str());
      } else if (lParam) {
        ((BOOL(*)(UINT, DWORD))lParam)(HELP_CONTEXT, 6);
      }
      return TRUE;
    }
  }
  return FALSE;
}

namespace {

BOOL OpenBox(int show) {
  if (HWND box = OedOptionsBox()) {
    // Brings an existing box to the top without moving it. SW_SHOWNA also has to keep it from
    // being activated, hence the additional flag.
    SetWindowPos(box, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | (show == SW_SHOWNA ? (UINT)SWP_NOACTIVATE : 0u));
    ShowWindow(box, show);
    return TRUE;
  }
  HWND frame = OedFrameWindow();
  HWND box = CreateDialog(KrnProgramInstance(), MAKEINTRESOURCE(6), frame, (DLGPROC)ITEMBOX);
  if (!box) {
    MsgBoxId(frame, 2107, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  // Must come before g_placed is set: the moves and sizes this causes then are not stored as if
  // the user had made them. The box is shown only afterwards, so it does not jump on the screen.
  PlaceFromPosition(box);
  g_placed = TRUE;
  ShowWindow(box, show);
  return TRUE;
}

}  // namespace

BOOL OedOpenOptionsBox() { return OpenBox(SW_SHOW); }

void OedApplyStoredOptionsBox() {
  if (WobIsUserMode()) return;
  // 1 opens the box without activating it and 0 closes it. With any other value a closed box stays
  // closed and an open one is just placed.
  int stored = FedToolWindowStoredVisible(ITYP_OptionsPosition);
  HWND box = OedOptionsBox();
  if (!box) {
    if (stored == 1) OpenBox(SW_SHOWNA);
  } else if (stored == 0) {
    DestroyWindow(box);   // the outline keeps it closed already
  } else {
    PlaceFromPosition(box);   // no move of the user's: nothing is written back
  }
}

BOOL OedShowOptionsBox() { return OedOpenOptionsBox(); }
