// The window-object layer's predicates: class names, object types and their sets, styles, the
// relations between frames, client panes and MDI windows, combo box children, form, tool-bar
// and custom flags, and tab-order ownership (see wob.h).
#include <cstring>

#include "fed/wob.h"
#include "fed/wspec.h"
#include "platform/win/controls/controls.h"
#include "platform/win/user/user.h"

namespace {

// The class name in a fixed buffer; FALSE when the window does not exist.
struct ClassName {
  // Holds 39 characters and the terminator; a longer class name arrives cut off.
  char name[40];
  explicit ClassName(HWND hwnd, int cch = 40) {
    // Starting from an empty string makes every comparison below fail for a null or destroyed
    // window, so the class predicates need no check of their own.
    name[0] = 0;
    if (hwnd && IsWindow(hwnd)) GetClassName(hwnd, name, cch);
  }
  bool is(const char* s) const { return strcmp(name, s) == 0; }
  bool isNoCase(const char* s) const { return lstrcmpi(name, s) == 0; }
};

DWORD StyleOf(HWND hwnd) { return (DWORD)GetWindowLong(hwnd, GWL_STYLE); }


}  // namespace

// ---- class names ----------------------------------------------------------------------------

int WobClassNameOfType(WORD type, int variant, char* buffer) {
  const char* name = nullptr;
  if (type == kObjDialog) name = "Fdx:Dialog";
  else if (type == kObjToolBar) name = "Fdx:FormToolBar";
  else if (type == kObjAccFrame) name = "Fdx:AccFrame";
  else if (const FedClassInfo* ci = FedClassInfoOf(type)) {
    name = ci->plain.className;
    // Variant 1 falls back to the plain class name when the type has no Tv name, so a caller
    // cannot tell from the result which one it got; FedHasTvVariant answers that.
    if (variant == 1 && ci->tv.className && *ci->tv.className) name = ci->tv.className;
  }
  // An unknown type gives an empty string and length 0. No buffer size is passed, so the caller
  // must provide room for the longest class name and its terminator.
  if (!name) name = "";
  strcpy(buffer, name);
  return (int)strlen(buffer);
}

BOOL FedHasTvVariant(WORD type) {
  const FedClassInfo* ci = FedClassInfoOf(type);
  return ci && ci->tv.className && *ci->tv.className;
}

// Any variant other than 1 gives 0, as does a type without type information.
DWORD FedTypeDefaultStyle(WORD type, int variant) {
  const FedObjTypeInfo* ti = FedTypeInfo(type);
  return variant == 1 && ti ? ti->defStyle : 0;
}

BOOL WobIsFormClass(HWND hwnd) {
  ClassName c(hwnd);
  return c.is("Fdx:Form") || c.is("Fdx:Dialog") || c.is("Fdx:FormToolBar");
}
BOOL WobIsTableClass(HWND hwnd) {
  ClassName c(hwnd);
  return c.is("Fdx:Table") || c.is("Fdx:ChildTable");
}
BOOL WobIsHandleClass(HWND hwnd) { return ClassName(hwnd).is("Fdx:Handle"); }
BOOL WobIsTextClass(HWND hwnd) {
  ClassName c(hwnd);
  // The system's edit class is compared without regard to case, the engine's own names exactly.
  // This is also how WobRecordComboChild recognises a combo box's edit child.
  return c.is("Fdx:Text") || c.is("Fdx:Multi") || c.isNoCase("Edit");
}
BOOL WobIsMultiClass(HWND hwnd) { return ClassName(hwnd).is("Fdx:Multi"); }
BOOL WobIsBkTextClass(HWND hwnd) { return ClassName(hwnd).is("Fdx:BkText"); }
BOOL WobIsComboBoxClass(HWND hwnd) { return ClassName(hwnd).is("Fdx:ComboBox"); }
BOOL WobIsListBoxClass(HWND hwnd) { return ClassName(hwnd).is("Fdx:ListBox"); }
BOOL WobIsPushClass(HWND hwnd) { return ClassName(hwnd).is("Fdx:Push"); }
BOOL WobIsComboListClass(HWND hwnd) {
  char name[20] = "";
  if (hwnd) GetClassName(hwnd, name, sizeof name);
  return lstrcmpi(name, "COMBOLBOX") == 0;
}
BOOL WobIsMdiClientClass(HWND hwnd) {
  ClassName c(hwnd);
  return c.is("Fdx:MDIClient") || c.is("mdiclient");
}

// ---- types, styles and relations -----------------------------------------------------------

BOOL WobIsChildStyle(HWND hwnd) { return hwnd && IsWindow(hwnd) && (StyleOf(hwnd) & WS_CHILD); }
// The low half of the style word means something different for each window class (for an edit
// control this bit is ES_UPPERCASE), so the answer is meaningful only for a list box.
BOOL WobHasMultiSelStyle(HWND hwnd) { return hwnd && IsWindow(hwnd) && (StyleOf(hwnd) & 0x0008); }
// The child style is tested first because GetParent returns the owner for a popup window, and a
// popup owned by a form must not count as its child.
BOOL WobIsFormChild(HWND hwnd) { return WobIsChildStyle(hwnd) && WobIsFormClass(GetParent(hwnd)); }
BOOL WobIsFormChildOrColumn(HWND hwnd) { return WobIsFormChild(hwnd) || WobGetObjType(hwnd) == kObjColumn; }
BOOL WobIsContainer(HWND hwnd) {
  WORD t = WobGetObjType(hwnd);
  return WobIsFormClass(hwnd) || WobIsTableClass(hwnd) || t == kObjMdi || t == kObjAccFrame;
}
BOOL WobIsTopLevelType(WORD t) {
  return t == kObjForm || t == kObjTable || t == kObjMdi || t == kObjDialog || t == kObjAccFrame;
}
BOOL WobIsTopLevelObjectType(WORD t) {
  return WobIsTopLevelType(t) || t == kObjChildTable || t == kObjToolBar;
}
// Form, table and accessory frame lose this standing inside an MDI client. A client pane keeps it,
// since its parent is not an MDI client; callers that want the frame instead must test
// WobIsClientPane as well.
BOOL WobIsTopLevelObject(HWND hwnd) {
  WORD t = WobGetObjType(hwnd);
  if (t == kObjMdi || t == kObjDialog) return TRUE;
  return (t == kObjForm || t == kObjTable || t == kObjAccFrame) && !WobIsMdiChild(hwnd);
}
// The walk starts with the window itself. From a control inside a client pane it therefore stops
// at the pane and does not reach the frame around it.
HWND WobGetTopLevelObject(HWND hwnd) {
  for (HWND w = hwnd; w; w = GetParent(w))
    if (WobIsTopLevelObject(w)) return w;
  return 0;
}
BOOL WobIsGraphicType(WORD t) { return t == kObjFrame || t == kObjLine || t == kObjPicture; }
BOOL WobIsGraphicObject(HWND hwnd) { return hwnd && IsWindow(hwnd) && WobIsGraphicType(WobGetObjType(hwnd)); }
BOOL WobIsHollowType(WORD t) { return t == kObjGroup || WobIsGraphicType(t); }
BOOL WobIsHollowObject(HWND hwnd) {
  if (!hwnd || !IsWindow(hwnd)) return FALSE;
  WORD t = WobGetObjType(hwnd);
  // The type is checked before the flag because object word 2 has other uses in other types: form
  // flags, a combo box's list handle, a picture.
  return WobIsHollowType(t) || (t == kObjCustom && WobTestCustomFlags(hwnd, WCF_HOLLOW));
}
BOOL WobHoldsPicture(HWND hwnd) {
  WORD t = WobGetObjType(hwnd);
  if (t != kObjPush && t != kObjPicture && t != kObjOption) return FALSE;
  // Only the low 16 bits of the answer count: 0xFFFF in a wider result becomes -1 through the cast
  // and means no picture.
  return (int16_t)SendMessage(hwnd, 1580, 0, 0) != -1;
}
BOOL WobIsFormFillObject(HWND hwnd) {
  WORD t = WobGetObjType(hwnd);
  if (t == kObjPicture) return (SendMessage(hwnd, 0x0402, 0, 0) & 0x40) != 0;
  return t == kObjCustom && WobTestCustomFlags(hwnd, WCF_TILE);
}
BOOL WobEditHasBorder(HWND hwnd) {
  // Zeroed beforehand, so a window that does not answer EM_GETRECT reports no border. A text
  // rectangle starting below the top edge is taken as the sign of one.
  RECT rc = {0, 0, 0, 0};
  SendMessage(hwnd, EM_GETRECT, 0, (LPARAM)&rc);
  return rc.top != 0;
}
// The type is taken from the caller and must be the window's own; the window is consulted only for
// edit fields and custom controls.
BOOL WobHas3dBorder(HWND hwnd, WORD t) {
  if (t == kObjChildTable || t == kObjListBox || t == kObjComboBox || t == kObjSpin) return TRUE;
  if (t == kObjField || t == kObjMultiline) return WobEditHasBorder(hwnd);
  return t == kObjCustom && WobTestCustomFlags(hwnd, WCF_ETCHED);
}
BOOL WobIsSelected(HWND hwnd) { return (WobGetObjWord(hwnd, WOW_STATE) & WOS_SELECTED) != 0; }
BOOL WobIsPaletteOwner(HWND hwnd) {
  if (!WobIsEngineWindow(hwnd)) return FALSE;
  WORD t = WobGetObjType(hwnd);
  if (t == kObjMdi) return TRUE;
  if (t == kObjAccFrame) return !WobIsMdiChild(hwnd);
  if (t == kObjForm || t == kObjTable || t == kObjDialog) return !WobIsClientPane(hwnd) && !WobIsMdiChild(hwnd);
  return FALSE;
}
BOOL WobIsStaticType(WORD t) { return t == kObjBkText || t == kObjFrame || t == kObjLine; }
BOOL WobIsPaneType(WORD t) { return t == kObjForm || t == kObjTable || t == kObjDialog; }
BOOL WobIsClientPane(HWND hwnd) {
  // The id alone does not settle it, because an MDI frame's client window is looked up by the same
  // id; the object type tells a pane from it.
  return hwnd && IsWindow(hwnd) && GetDlgCtrlID(hwnd) == kIdClientPane && WobIsPaneType(WobGetObjType(hwnd));
}
BOOL WobIsMdiOrAccType(WORD t) { return t == kObjMdi || t == kObjAccFrame; }
BOOL WobIsMdiOrAccFrame(HWND hwnd) { return WobIsMdiOrAccType(WobGetObjType(hwnd)); }
// For an accessory frame this finds the client pane, not an MDI client; FedTabOrderForm uses it
// that way.
HWND WobGetMdiClient(HWND frame) { return frame ? GetDlgItem(frame, kIdClientPane) : 0; }
HWND WobGetFrame(HWND hwnd) {
  HWND parent = hwnd ? GetParent(hwnd) : 0;
  if (!parent) return 0;
  // Anything but a client pane is treated as an MDI window, whose parent is the client and whose
  // grandparent is the frame.
  return WobIsClientPane(hwnd) ? parent : GetParent(parent);
}
BOOL WobIsMdiChild(HWND hwnd) {
  if (!hwnd || !IsWindow(hwnd)) return FALSE;
  // Children of the client with ids from 0x7FF1 up are not MDI windows: 0x7FF0 passes, 0x7FF1 does
  // not. The cast makes an id of -1 into 0xFFFF, which is refused; as a signed number it would
  // pass.
  return WobIsMdiClientClass(GetParent(hwnd)) && (WORD)GetDlgCtrlID(hwnd) < 0x7FF1;
}
HWND WobGetActiveMdiChild(HWND frame) {
  HWND client = WobGetMdiClient(frame);
  if (!client) return 0;
  HWND active = (HWND)SendMessage(client, WM_MDIGETACTIVE, 0, 0);
  return active && IsWindow(active) ? active : 0;
}
BOOL WobIsActiveMdiChild(HWND hwnd) {
  HWND parent = hwnd ? GetParent(hwnd) : 0;
  // The parent is not checked to be an MDI client, so callers here test WobIsMdiChild first.
  return parent && (HWND)SendMessage(parent, WM_MDIGETACTIVE, 0, 0) == hwnd;
}
void WobGetMdiScrollOrigin(HWND, POINT* origin) { origin->x = origin->y = 0; }
void WobBringToTop(HWND hwnd) {
  if (WobIsMdiChild(hwnd)) {
    // The frame is raised among the top-level windows, then the MDI window among its siblings;
    // raising the latter alone would leave the frame where it was.
    BringWindowToTop(WobGetFrame(hwnd));
    BringWindowToTop(hwnd);
  } else if (WobIsClientPane(hwnd)) {
    BringWindowToTop(GetParent(hwnd));
  } else {
    BringWindowToTop(hwnd);
  }
}

// ---- combo box children ----------------------------------------------------------------------

void WobRecordComboChild(HWND combo, HWND child) {
  if (WobIsTextClass(child)) {
    WobSetObjWord(combo, WOW_COMBOEDIT, child);
  } else if (WobIsComboListClass(child)) {
    WobSetObjWord(combo, WOW_COMBOLIST, child);
    // The object word leads from combo box to list; this property is the way back, read by
    // WobGetComboOwner.
    SetProp(child, "FedCombo", combo);
    if (!WobIsRunMode(combo)) SetWindowLong(child, GWL_STYLE, GetWindowLong(child, GWL_STYLE) | WS_CLIPSIBLINGS);
  }
}
HWND WobGetComboList(HWND combo) {
  HWND h = WobGetObjWord(combo, WOW_COMBOLIST);
  // The stored handle can outlive the child, so a destroyed one is reported as 0.
  return h && IsWindow(h) ? h : 0;
}
HWND WobGetComboEdit(HWND combo) {
  HWND h = WobGetObjWord(combo, WOW_COMBOEDIT);
  return h && IsWindow(h) ? h : 0;
}
HWND WobGetComboOwner(HWND list) { return list ? (HWND)GetProp(list, "FedCombo") : 0; }

// ---- form, tool-bar and custom flags ---------------------------------------------------------

WORD WobSetFormFlags(HWND hwnd, WORD bits, BOOL set) {
  if (!WobIsFormClass(hwnd)) return 0;
  WORD old = WobGetObjWord(hwnd, WOW_FLAGS);
  // Bits outside WFF_SETTABLE are dropped silently, so the run-mode bit cannot be changed here:
  // setting 0x0003 on a word of 0 stores 0x0002.
  WORD word = set ? (WORD)(old | (bits & WFF_SETTABLE)) : (WORD)(old & ~(bits & WFF_SETTABLE));
  WobSetObjWord(hwnd, WOW_FLAGS, word);
  // The grid is repainted only outside run mode and only when its bit really changed; the XOR of
  // old and new word shows that.
  if (!WobIsRunMode(hwnd) && (bits & WFF_GRID) && ((old ^ word) & WFF_GRID)) WobInvalidate(hwnd);
  return old;
}

WORD WobGetToolBarSide(HWND toolBar) {
  WORD f = WobGetObjWord(toolBar, WOW_FLAGS);
  // If several side bits are set, the first in the order left, bottom, right wins: 0x0050 gives
  // left. With none set the side is top.
  if (f & WFF_DOCKLEFT) return WFF_DOCKLEFT;
  if (f & WFF_DOCKBOTTOM) return WFF_DOCKBOTTOM;
  if (f & WFF_DOCKRIGHT) return WFF_DOCKRIGHT;
  return WFF_DOCKTOP;
}

void WobSetToolBarSide(HWND toolBar, WORD side) {
  WORD f = WobGetObjWord(toolBar, WOW_FLAGS);
  // All four side bits are cleared before the new one goes in, so sides do not pile up and other
  // flags survive: 0x0112 with side 0x0040 becomes 0x0142.
  WobSetObjWord(toolBar, WOW_FLAGS, (WORD)((f & ~0x00F0) | (side & 0x00F0)));
}

BOOL WobGetBorderSize(HWND hwnd, SIZE* size) {
  BOOL thick = WobTestFormFlags(hwnd, WFF_THICKBORDER);
  size->cx = GetSystemMetrics(SM_CXBORDER) * (thick ? 2 : 1);
  size->cy = GetSystemMetrics(SM_CYBORDER) * (thick ? 2 : 1);
  return thick;
}

void WobSetCustomFlags(HWND hwnd, WORD bits, BOOL set) {
  WORD old = WobGetObjWord(hwnd, WOW_CUSTFLAGS);
  WORD word = set ? (WORD)(old | bits) : (WORD)(old & ~bits);
  WobSetObjWord(hwnd, WOW_CUSTFLAGS, word);
  if (!((old ^ word) & WCF_TILE)) InvalidateRect(hwnd, nullptr, TRUE);
}

// The word is tested without a type check, so the caller must know that the window is a custom
// control.
BOOL WobTestCustomFlags(HWND hwnd, WORD mask) { return (WobGetObjWord(hwnd, WOW_CUSTFLAGS) & mask) != 0; }

// ---- tab-order ownership ---------------------------------------------------------------------

BOOL FedIsTabOrderOwner(HWND hwnd) {
  if (!WobIsTopLevelObject(hwnd)) return FALSE;
  // A client pane passes the top-level test but is excluded here, because its frame is the owner.
  // Tables are neither forms nor frames and so own none.
  return (WobIsFormClass(hwnd) && !WobIsClientPane(hwnd)) || WobIsMdiOrAccFrame(hwnd);
}
HWND FedGetTabOrderBox(HWND hwnd) { return FedIsTabOrderOwner(hwnd) ? (HWND)WobGetObjWord(hwnd, WOW_TABORDER) : 0; }
BOOL FedHasTabOrderBox(HWND hwnd) { return FedGetTabOrderBox(hwnd) != 0; }
HWND FedFindTabOrderBox(HWND hwnd) {
  if (!WobIsFormClass(hwnd)) return 0;
  HWND w = WobIsClientPane(hwnd) ? GetParent(hwnd) : hwnd;
  // An MDI window borrows the box of its frame, and only while it is the active one; inactive ones
  // get 0.
  if (WobIsMdiChild(w)) return WobIsActiveMdiChild(w) ? FedGetTabOrderBox(WobGetFrame(w)) : 0;
  return FedGetTabOrderBox(w);
}
BOOL WobIsActiveForm(HWND hwnd) {
  if (!WobIsFormClass(hwnd)) return FALSE;
  HWND frame = WobIsClientPane(hwnd) ? GetParent(hwnd) : hwnd;
  if (WobIsMdiChild(frame) && !WobIsActiveMdiChild(frame)) return FALSE;
  // Being in front is not enough: a form without a tab-order box to use is not active.
  return FedFindTabOrderBox(hwnd) != 0;
}
HWND FedTabOrderForm(HWND topLevel) {
  if (!FedIsTabOrderOwner(topLevel)) return 0;
  WORD t = WobGetObjType(topLevel);
  // The active MDI window is returned whatever its class, or 0 when there is none, so callers must
  // not assume a form.
  if (t == kObjMdi) return WobGetActiveMdiChild(topLevel);
  if (t == kObjAccFrame) {
    HWND pane = WobGetMdiClient(topLevel);
    // A table in the pane has no tab order to show and gives 0.
    return WobIsFormClass(pane) ? pane : 0;
  }
  return topLevel;
}
