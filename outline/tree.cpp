// The item tree: slot links inside a heap, clone items between heaps, navigation, searches,
// walkers, display rows, insertion under the type rules, deletion with heap freeing, moving a
// subtree into a heap of its own and RESOURCEID numbering, all on the current outline. Every
// sibling and parent step starts at an item's resolved place and every step that lands on a
// clone returns the clone's real item.
#include "outline/tree.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "outline/attr.h"
#include "outline/classstore.h"
#include "outline/doc.h"
#include "outline/inherit.h"
#include "outline/itype.h"
#include "outline/select.h"
#include "platform/win/kernel/kernel.h"

// SHARED_SEG_LIMIT stops DocSegForNewWindowItem from adding to a shared segment whose
// DocSegGetSize has reached 32768. WINDOW_SLOT_RESERVE is the slot count OutlInsertItem asks of
// the heap that receives a new window object.
enum : DWORD { SHARED_SEG_LIMIT = 32768, WINDOW_SLOT_RESERVE = 512 };

// Optional check that OutlInsertItem runs on a new class-capable item whose type has attribute
// types. Null skips it; a FALSE answer makes the insertion fail and the new item is deleted again.
static OutlLayoutCheckFn g_layoutCheck = nullptr;
// While set, OutlCanAddChild no longer refuses children under items flagged OIF2_INCLUDED.
static bool g_includeRefresh = false;
// Holds the item of the last OutlMakeVisible call that opened something. The recursion stores the
// ancestors first, so the item asked for is the one that remains.
static HITEM g_lastMadeVisible = 0;
// Called at the end of a successful insertion, default children included, and for each real item
// copied by OutlMoveToOwnHeap. Null means nobody listens.
static void (*g_itemInserted)(HITEM) = nullptr;

void OutlSetItemInsertedHook(void (*fn)(HITEM item)) { g_itemInserted = fn; }

// The previous check is handed back so that a caller can install its own for a while and then
// restore the old one.
OutlLayoutCheckFn OutlSetLayoutCheck(OutlLayoutCheckFn check) {
  OutlLayoutCheckFn prev = g_layoutCheck;
  g_layoutCheck = check;
  return prev;
}
void OutlSetIncludeRefresh(BOOL on) { g_includeRefresh = on != FALSE; }
BOOL OutlIsIncludeRefresh() { return g_includeRefresh; }

// ---- records ----------------------------------------------------------------------------------

static BYTE* Rec(HITEM item) {
  // The gate for reading records: a handle below the first item unit, an unresolvable one and a
  // freed record all give null, so callers can pass 0 or a stale handle and test one result. The
  // pointer leads into the heap, so code here fetches it again after steps that allocate.
  if (LOWORD(item) < IHP_FIRST_ITEM) return nullptr;
  BYTE* p = IhpHandleToPtr(item);
  return p && !(p[oiFlags] & OIF_FREE) ? p : nullptr;
}
// A link is a 16-bit unit within the item's own heap; the high word of the handle is added back
// here. A link can therefore not name a record in another heap, which is why a clone record,
// holding a full 32-bit handle, stands in for such an item. 0 ends a chain.
static HITEM Link(HITEM item, WORD field) {
  BYTE* p = Rec(item);
  WORD u = p ? GetWord(p, field) : 0;
  return u ? MAKELONG(u, HIWORD(item)) : 0;
}
// Stores only the low word, so item and to must lie in the same heap. This is not checked: a
// record of another heap would silently become a link to whatever has that unit here.
static void SetLink(HITEM item, WORD field, HITEM to) {
  BYTE* p = Rec(item);
  if (p) SetWord(p, field, LOWORD(to));
}
// A missing item has type 0, so the predicates below can be asked about a parent that does not
// exist.
static WORD Type(HITEM item) {
  BYTE* p = Rec(item);
  return p ? GetWord(p, oiType) : 0;
}
static bool IsClone(const BYTE* p) { return p && (p[oiFlags] & OIF_CLONE); }

// Turns a clone into the item it stands for and leaves a real item as it is. A clone keeps the
// target's full handle in oiValue, where other records hold their value.
HITEM OutlCloneTarget(HITEM item) {
  BYTE* p = Rec(item);
  if (!p) return 0;
  return IsClone(p) ? GetDword(p, oiValue) : item;
}

HITEM OutlDocRoot() {
  BYTE* rec = DocCurRecord();
  return rec ? GetDword(rec, drItemTop) : 0;
}

// The first unit of a heap marks its root, except for the outline's root, which carries OIF_ROOT
// and has no clone.
BOOL OutlIsHeapRoot(HITEM item) {
  BYTE* p = Rec(item);
  return p && LOWORD(item) == IHP_FIRST_ITEM && !(p[oiFlags] & OIF_ROOT);
}

// ---- value ----------------------------------------------------------------------------------

static void FreeValue(HITEM item) {
  BYTE* heap = DocSegLockPtr(HIWORD(item));
  BYTE* p = Rec(item);
  // A clone must be passed over because its oiValue is a handle and not a data block; an inline
  // value has no block to free.
  if (!heap || !p || IsClone(p) || (p[oiFlags] & OIF_INLINE)) return;
  WORD index = GetWord(p, oiDataIndex);
  if (index && index != IHP_NO_BLOCK) IhpFreeBlock(heap, index);
  // The record becomes an inline zero value, so a second call finds nothing to free and the old
  // block index cannot be used again.
  p[oiFlags] |= OIF_INLINE;
  memset(p + oiValue, 0, 4);
}

// ---- places -----------------------------------------------------------------------------------

// The clone that stands for a real item, 0 when it has none (or none is recorded).
static HITEM CloneOf(HITEM item) {
  BYTE* p = Rec(item);
  if (!p || (p[oiFlags] & OIF_ROOT)) return 0;
  // There are two back references to a clone. A heap root has its clone in the heap header, which
  // has room for one; an item in a shared segment keeps its own in an ATAG_HITEM entry.
  if (OutlIsHeapRoot(item)) {
    BYTE* heap = DocSegLockPtr(HIWORD(item));
    return heap ? GetDword(heap, ohCloneItem) : 0;
  }
  if (!(p[oiFlags2] & OIF2_CLONE_TARGET)) return 0;
  WORD len = 0;
  const BYTE* d = AttrFind(item, ATAG_HITEM, &len);
  return d && len == 4 ? GetDword(d, 0) : 0;
}

// The record that takes the item's place in its parent's child chain; 0 when a heap root or
// clone target has lost its clone.
// Whether a used record holds its own place (it is no heap root and no clone target).
static bool HoldsOwnPlace(HITEM item, const BYTE* p) {
  bool heapRoot = LOWORD(item) == IHP_FIRST_ITEM && !(p[oiFlags] & OIF_ROOT);
  return !heapRoot && !(p[oiFlags2] & OIF2_CLONE_TARGET);
}

// Sibling and parent links must be read from the record returned here. If item C lives in heap 7
// and its clone K sits in the parent's heap 3, Place(C) is K, and K's oiNext and oiParent are the
// ones in use. A clone passed in is its own place.
static HITEM Place(HITEM item) {
  BYTE* p = Rec(item);
  if (!p) return 0;
  if (!HoldsOwnPlace(item, p)) {
    HITEM c = CloneOf(item);
    if (OutlIsHeapRoot(item)) return c;
    return c ? c : ((p[oiFlags2] & OIF2_CLONE_TARGET) ? 0 : item);
  }
  return item;
}

// Differs from Place in one case: a shared-segment item without a recorded clone answers itself
// instead of 0. A heap root without a clone gives 0 in both.
HITEM OutlResolvePtr(HITEM item) {
  BYTE* p = Rec(item);
  if (!p) return 0;
  if (OutlIsHeapRoot(item)) return CloneOf(item);
  if (p[oiFlags2] & OIF2_CLONE_TARGET) {
    HITEM c = CloneOf(item);
    return c ? c : item;
  }
  return item;
}
HITEM OutlResolveHandle(HITEM item) { return OutlResolvePtr(item); }

static HITEM Real(HITEM item) { return item ? OutlCloneTarget(item) : 0; }

// The real item of the record a link word of p names in item's heap.
static HITEM RealOfLink(HITEM item, const BYTE* p, WORD field) {
  WORD u = GetWord(p, field);
  return u ? Real(MAKELONG(u, HIWORD(item))) : 0;
}

// ---- navigation -------------------------------------------------------------------------------

HITEM OutlGetFirstChildRaw(HITEM item) {
  // Children hang from the real record, in its own heap, so a clone answers 0 here; pass
  // OutlCloneTarget's result to get them.
  BYTE* p = Rec(item);
  if (!p || IsClone(p)) return 0;
  return RealOfLink(item, p, oiFirstChild);
}
// The real item that a link of the item's place names. Most records hold their own place: the
// link is then read from the record found once.
static HITEM PlaceLink(HITEM item, WORD field) {
  BYTE* p = Rec(item);
  if (p && HoldsOwnPlace(item, p)) return RealOfLink(item, p, field);
  return Real(Link(Place(item), field));
}
// The Raw calls return each neighbour, remarks, blank lines and hidden types included. Code that
// edits or checks the tree needs these, since the filtered variants would miss items.
HITEM OutlGetNextSiblingRaw(HITEM item) { return PlaceLink(item, oiNext); }
HITEM OutlGetPrevSiblingRaw(HITEM item) { return PlaceLink(item, oiPrev); }
HITEM OutlGetParent(HITEM item) { return PlaceLink(item, oiParent); }
HITEM OutlGetGrandparent(HITEM item) { return OutlGetParent(OutlGetParent(item)); }

HITEM OutlGetLastChildRaw(HITEM item) {
  HITEM c = OutlGetFirstChildRaw(item), last = 0;
  // The guard of 0x40000 (262144) steps ends the loop when damaged sibling links form a ring; the
  // last item reached is then returned.
  for (int guard = 0; c && guard < 0x40000; guard++) {
    last = c;
    c = OutlGetNextSiblingRaw(c);
  }
  return last;
}

BOOL OutlIsSkippedLine(HITEM item) {
  WORD t = Type(item);
  return t == ITYP_Remark || t == ITYP_Insert;
}
// These types stay in the tree but have no line on display, so the row code and the Displayed
// navigation pass over them.
BOOL OutlIsHiddenSystemType(WORD type) {
  return type == ITYP_Version || type == ITYP_OutlBrowserPosition || type == ITYP_SpinFieldDefs;
}
BOOL OutlIsDisplayedItem(HITEM item) { return Rec(item) && !OutlIsHiddenSystemType(Type(item)); }

// Tests c itself before stepping, so the caller passes the first candidate and not the item it
// starts from. Returns 0 when nothing acceptable follows.
static HITEM Forward(HITEM c, BOOL (*skip)(HITEM)) {
  for (int guard = 0; c && skip(c) && guard < 0x40000; guard++) c = OutlGetNextSiblingRaw(c);
  return c;
}
static HITEM Backward(HITEM c, BOOL (*skip)(HITEM)) {
  for (int guard = 0; c && skip(c) && guard < 0x40000; guard++) c = OutlGetPrevSiblingRaw(c);
  return c;
}
static BOOL NotDisplayed(HITEM item) { return !OutlIsDisplayedItem(item); }

// Two filters are in use from here on: the plain calls pass over remarks and blank Insert lines,
// while the Displayed calls pass over hidden system types only and do return remarks.
HITEM OutlGetFirstChild(HITEM item) { return Forward(OutlGetFirstChildRaw(item), OutlIsSkippedLine); }
HITEM OutlGetNextSibling(HITEM item) { return Forward(OutlGetNextSiblingRaw(item), OutlIsSkippedLine); }
HITEM OutlGetPrevSibling(HITEM item) { return Backward(OutlGetPrevSiblingRaw(item), OutlIsSkippedLine); }
HITEM OutlGetFirstDisplayedChild(HITEM item) { return Forward(OutlGetFirstChildRaw(item), NotDisplayed); }
HITEM OutlGetLastDisplayedChild(HITEM item) { return Backward(OutlGetLastChildRaw(item), NotDisplayed); }
HITEM OutlGetNextDisplayedSibling(HITEM item) { return Forward(OutlGetNextSiblingRaw(item), NotDisplayed); }
HITEM OutlGetPrevDisplayedSibling(HITEM item) { return Backward(OutlGetPrevSiblingRaw(item), NotDisplayed); }

// Preorder step: first child, else the next item outside the subtree. Calling it until 0 visits
// everything after item in source order.
HITEM OutlNextInTreeRaw(HITEM item) {
  HITEM c = OutlGetFirstChildRaw(item);
  return c ? c : OutlNextAfterSubtreeRaw(item);
}

HITEM OutlNextAfterSubtreeRaw(HITEM item) {
  // The climb ends at the root, or where a damaged file's parent links go round.
  int depth = 0;
  for (HITEM a = item; a && depth <= 4096; a = OutlGetParent(a), depth++) {
    HITEM n = OutlGetNextSiblingRaw(a);
    if (n) return n;
  }
  return 0;
}

static HITEM NextDisplayedUp(HITEM item) {
  // Looks for a following displayed sibling of the item, then of its parent and so on upward; 0
  // means that item was on the last line.
  for (HITEM a = item; a; a = OutlGetParent(a)) {
    HITEM n = OutlGetNextDisplayedSibling(a);
    if (n) return n;
  }
  return 0;
}

HITEM OutlNextInTreeDisplayed(HITEM item) {
  HITEM c = OutlGetFirstDisplayedChild(item);
  return c ? c : NextDisplayedUp(item);
}

HITEM OutlNextDisplayLine(HITEM item) {
  // A visible row count of 0 means collapsed or childless, so its children are no lines of their
  // own and the search goes on beside or above it.
  if (OutlGetVisibleRows(item) > 0) {
    HITEM c = OutlGetFirstDisplayedChild(item);
    if (c) return c;
  }
  return NextDisplayedUp(item);
}

HITEM OutlPrevDisplayLine(HITEM item) {
  HITEM p = OutlGetPrevDisplayedSibling(item);
  if (p) {
    // The line before an item is the deepest last line under its previous sibling, so this
    // descends through last children as long as they are expanded.
    for (int guard = 0; OutlGetVisibleRows(p) > 0 && guard < 0x40000; guard++) {
      HITEM last = OutlGetLastDisplayedChild(p);
      if (!last) break;
      p = last;
    }
    return p;
  }
  HITEM parent = OutlGetParent(item);
  // Without a previous sibling the parent is the line above. The root has no line, so its first
  // child answers 0.
  return parent && parent != OutlDocRoot() ? parent : 0;
}

// ---- ancestors and predicates -----------------------------------------------------------------

int OutlGetDepth(HITEM item) {
  int n = 0;
  for (HITEM a = OutlGetParent(item); a; a = OutlGetParent(a)) n++;
  // The root itself gives -1, its children 0 and their children 1, because the root is counted as
  // an ancestor and then taken off.
  return n - 1;
}

BOOL OutlIsAncestor(HITEM ancestor, HITEM item) {
  if (!ancestor) return FALSE;
  for (HITEM a = OutlGetParent(item); a; a = OutlGetParent(a))
    if (a == ancestor) return TRUE;
  return FALSE;
}
BOOL OutlIsSelfOrAncestor(HITEM ancestor, HITEM item) {
  return (ancestor && ancestor == item) || OutlIsAncestor(ancestor, item);
}

static HITEM FindUp(HITEM item, BOOL withSelf, BOOL (*pred)(WORD)) {
  // Returns the nearest match going up. Starting at item or at its parent decides whether an item
  // of the wanted kind finds itself or the one enclosing it.
  for (HITEM a = withSelf ? item : OutlGetParent(item); a; a = OutlGetParent(a))
    if (pred(Type(a))) return a;
  return 0;
}
static BOOL IsMdi(WORD t) { return t == ITYP_MDIWindow; }
static BOOL IsFormOrMdi(WORD t) { return ItypIsFormKind(t) || t == ITYP_MDIWindow; }

HITEM OutlFindTableAncestor(HITEM item) { return FindUp(item, TRUE, ItypIsTableKind); }
HITEM OutlFindClassDefAncestor(HITEM item) { return FindUp(item, TRUE, ItypIsClassDef); }
HITEM OutlFindMdiAncestor(HITEM item) { return FindUp(item, TRUE, IsMdi); }
HITEM OutlFindWindowObjectAncestor(HITEM item, BOOL withSelf) { return FindUp(item, withSelf, ItypIsWindowObject); }
HITEM OutlFindFormOrMdiAncestor(HITEM item, BOOL withSelf) { return FindUp(item, withSelf, IsFormOrMdi); }
HITEM OutlFindFormAncestor(HITEM item, BOOL withSelf) { return FindUp(item, withSelf, ItypIsFormKind); }

BOOL OutlIsProtected(HITEM item) {
  BYTE* p = Rec(item);
  return p && (p[oiFlags] & OIF_ROOT);
}

BOOL OutlIsItemVisible(HITEM item) {
  if (!Rec(item)) return FALSE;
  HITEM parent = OutlGetParent(item);
  // Only the direct parent is asked. That is enough as long as counts below a collapsed item are
  // 0, which Recount enforces through CollapseBelow; OutlGetVisibleRow checks the whole chain.
  return !parent || OutlGetVisibleRows(parent) > 0;
}

BOOL OutlIsUnderRemark(HITEM item) {
  for (HITEM a = OutlGetParent(item); a; a = OutlGetParent(a))
    if (Type(a) == ITYP_Remark || Type(a) == ITYP_TextItem) return TRUE;
  return FALSE;
}

BOOL OutlIsTopLevelItem(HITEM item) { return ItypIsTopLevelKind(Type(item)); }

BOOL OutlIsInsideMdi(HITEM item) {
  // The climb ends at the Application item, so nothing above it is looked at.
  for (HITEM a = item; a && Type(a) != ITYP_Application; a = OutlGetParent(a))
    if (Type(a) == ITYP_MDIWindow) return TRUE;
  return FALSE;
}

BOOL OutlIsMdiChildItem(HITEM item) {
  WORD t = Type(item);
  // The search starts at the parent so that a form or table is judged by what encloses it.
  return ItypIsFormOrTableKind(t) && OutlFindMdiAncestor(OutlGetParent(item)) != 0;
}

BOOL OutlIsVariableDecl(HITEM item) {
  WORD t = Type(OutlGetParent(item));
  return t == ITYP_Variables || t == ITYP_ClassVars || t == ITYP_StaticVars;
}

BOOL OutlIsClassItem(HITEM item) {
  BYTE* p = Rec(item);
  WORD t = Type(item);
  // The class flag is ignored on remarks and text items, so a line that was commented out does not
  // count as a class item even if the flag is still set.
  return p && t != ITYP_Remark && t != ITYP_TextItem && (p[oiFlags2] & OIF2_CLASS);
}
void OutlSetClassFlag(HITEM item, BOOL on) {
  BYTE* p = Rec(item);
  if (!p) return;
  if (on) p[oiFlags2] |= OIF2_CLASS;
  else p[oiFlags2] &= ~OIF2_CLASS;
}
BOOL OutlHasLineFlag(HITEM item) {
  BYTE* p = Rec(item);
  return p && (p[oiFlags] & OIF_MULTILINE);
}
WORD OutlGetWindowKind(HITEM item) { return ItypWindowKind(Type(item)); }
BOOL OutlIsWindowObjectItem(HITEM item) { return ItypIsWindowObject(Type(item)); }
BOOL OutlIsClassDefItem(HITEM item) { return ItypIsClassDef(Type(item)); }
BOOL OutlIsLumoraItem(HITEM item) { return ItypIsLumoraKind(Type(item)); }
BOOL OutlIsChildTableItem(HITEM item) { return ItypIsChildTableKind(Type(item)); }
BOOL OutlIsWindowOrInstanceItem(HITEM item) { return ItypIsWindowOrInstance(Type(item)); }
BOOL OutlIsScopeOwnerItem(HITEM item) { return ItypIsScopeOwner(Type(item)); }

// ---- searches ---------------------------------------------------------------------------------

// The sections a deep search does not enter.
static bool Sealed(WORD t) {
  switch (t) {
    case ITYP_FormContents: case ITYP_TableContents: case ITYP_FormToolBar: case ITYP_MDIContents:
    case ITYP_Menu: case ITYP_NamedPopupMenuList: case ITYP_WindowFunctions: case ITYP_ClassFunctions:
    case ITYP_WindowParameters: case ITYP_FormVariables: case ITYP_OnActions: case ITYP_ClassVars:
    case ITYP_InstanceVars: case ITYP_DerivedFrom: return true;
    default: return false;
  }
}

HITEM OutlFindChildIn(HITEM item, WORD type, BOOL deep) {
  // A child is compared before it is entered, so a sealed section can itself be found although
  // nothing inside it can. The order is depth first: a match inside the first child wins over a
  // later direct child.
  for (HITEM c = OutlGetFirstChildRaw(item); c; c = OutlGetNextSiblingRaw(c)) {
    if (Type(c) == type) return c;
    if (deep && !Sealed(Type(c))) {
      HITEM f = OutlFindChildIn(c, type, TRUE);
      if (f) return f;
    }
  }
  return 0;
}

HITEM OutlFindChild(HITEM item, WORD type, BOOL deep) {
  if (!Rec(item)) return 0;
  // Some types carry the attribute type themselves. A deep search then answers item at once; a
  // shallow one prefers a real child and falls back to item. Callers that need a child must
  // compare the result with item, as AttrItemViaClass does.
  BOOL holds = ItypHasAttrType(Type(item), type);
  if (holds && deep) return item;
  HITEM f = OutlFindChildIn(item, type, deep);
  return f ? f : (holds ? item : 0);
}

HITEM OutlFindDescendant(HITEM item, WORD type) {
  for (HITEM c = OutlGetFirstChildRaw(item); c; c = OutlGetNextSiblingRaw(c)) {
    if (Type(c) == type) return c;
    if (!Sealed(Type(c))) {
      HITEM f = OutlFindDescendant(c, type);
      if (f) return f;
    }
  }
  return 0;
}

HITEM OutlFindPath(HITEM item, std::initializer_list<int> path) {
  // Follows the types one level at a time from item, or from the outline's root for 0. A step of 0
  // ends the path at the item reached and -1 ends it at that item's first child that is no remark
  // or blank line. A type that is not found gives 0.
  HITEM at = item ? item : OutlDocRoot();
  for (int step : path) {
    if (step == 0) return at;
    if (step == -1) return OutlGetFirstChild(at);
    at = OutlFindChild(at, (WORD)step, FALSE);
    if (!at) return 0;
  }
  return at;
}

HITEM OutlGetTableColumn(HITEM tableItem, int n) {
  if (!ItypIsTableKind(Type(tableItem)) || n < 0) return 0;
  HITEM contents = OutlFindChild(tableItem, ITYP_TableContents, FALSE);
  // Columns count from 0 and remarks take no number: with the children remark, A, B and n = 1, A
  // lowers n to 0 and B is returned.
  for (HITEM c = OutlGetFirstChildRaw(contents); c; c = OutlGetNextSiblingRaw(c))
    if (Type(c) != ITYP_Remark && n-- == 0) return c;
  return 0;
}

HITEM OutlFindAttrHolder(HITEM item, WORD attrType) {
  if (!Rec(item)) return 0;
  if (ItypHasAttrType(Type(item), attrType)) return item;
  return OutlFindDescendant(item, attrType);
}

// A class definition's own section of that type when it has children, else the first such
// section found along its bases; each class is looked at once, so a cycle of bases ends.
static HITEM AttrItemViaClass(HITEM item, WORD type, BOOL byId, std::vector<HITEM>& seen) {
  // The list of visited items is shared by the whole search, so a class reached along two paths is
  // examined once and a class that derives from itself ends here.
  if (!Rec(item) || std::find(seen.begin(), seen.end(), item) != seen.end()) return 0;
  seen.push_back(item);
  HITEM own = OutlFindChild(item, type, FALSE);
  // An empty section does not count as the class's own, so the bases are asked. The comparison
  // with item rejects OutlFindChild's fallback answer.
  if (own && own != item && OutlGetFirstChildRaw(own)) return own;
  if (ItypIsClassDef(Type(item))) {
    // Bases are tried in listed order, each with its own bases before the next one, so the first
    // base that supplies a filled section wins.
    for (HITEM r = OutlGetFirstChild(OutlFindChild(item, ITYP_DerivedFrom, FALSE)); r; r = OutlGetNextSibling(r)) {
      HITEM base = 0;
      // A base is found by the item handle stored in its entry or by the class name in the entry's
      // value, as the caller chooses.
      if (byId) {
        BYTE b[4];
        if (AttrGet(r, ATAG_HITEM, b, 4) && AttrHasTag(r, ATAG_HITEM)) base = GetDword(b, 0);
      } else {
        WORD len = 0;
        const char* name = AttrGetItemValueText(r, ATTR_OWN, FALSE, &len);
        base = ClsFindClassByName(std::string(name ? name : "", name ? len : 0).c_str());
      }
      // A base of another type than the class, or one that was not found, is passed over instead
      // of ending the search.
      if (base && Type(base) == Type(item))
        if (HITEM found = AttrItemViaClass(base, type, byId, seen)) return found;
    }
    return 0;
  }
  // An item that is no class definition but belongs to a class continues the search at its class;
  // other items end with 0.
  if (OutlIsClassItem(item)) return AttrItemViaClass(ClsClassOfItem(item), type, byId, seen);
  return 0;
}

HITEM OutlFindAttrItemViaClass(HITEM item, WORD type, BOOL byId) {
  std::vector<HITEM> seen;
  return AttrItemViaClass(item, type, byId, seen);
}

static bool EntryEquals(HITEM item, BYTE tag, const BYTE* value, WORD len) {
  WORD have = 0;
  const BYTE* d = AttrFind(item, tag, &have);
  // Both length and bytes must agree, so a longer entry that merely begins with the value is no
  // match. A null value never matches.
  return d && value && have == len && memcmp(d, value, len) == 0;
}

static HITEM FindByAttr(HITEM parent, WORD type, BYTE tag, const BYTE* value, WORD len, bool recurse,
                        int depth) {
  if (depth > OUTL_MAX_DEPTH) return 0;
  for (HITEM c = OutlGetFirstChildRaw(parent); c; c = OutlGetNextSiblingRaw(c)) {
    // Type 0 matches items of whatever type. An item is tested before its subtree, and the depth
    // limit above ends the recursion in a damaged tree.
    if ((!type || Type(c) == type) && EntryEquals(c, tag, value, len)) return c;
    if (recurse) {
      HITEM f = FindByAttr(c, type, tag, value, len, true, depth + 1);
      if (f) return f;
    }
  }
  return 0;
}

HITEM OutlFindChildByAttr(HITEM parent, WORD type, BYTE tag, const BYTE* value, WORD len, BOOL recurse) {
  return FindByAttr(parent, type, tag, value, len, recurse != FALSE, 0);
}

HITEM OutlFindSiblingByAttr(HITEM item, WORD type, BYTE tag, const BYTE* value, WORD len) {
  // The search begins with item itself; pass its next sibling to leave it out.
  for (HITEM s = item; s; s = OutlGetNextSiblingRaw(s))
    if ((!type || Type(s) == type) && EntryEquals(s, tag, value, len)) return s;
  return 0;
}

BOOL OutlIsClassToolBar(HITEM item) {
  if (Type(item) != ITYP_FormToolBar) return FALSE;
  HITEM parent = OutlGetParent(item);
  return ItypIsClassDef(Type(parent)) || OutlIsClassItem(parent);
}

// Optional second source of formats, asked when the outline's own list has no answer. The table
// and each of its function pointers may be null.
static const OutlFormatPool* g_formatPool = nullptr;
void OutlSetFormatPool(const OutlFormatPool* pool) { g_formatPool = pool; }

static const char* TextValue(HITEM item) {
  WORD len = 0;
  const BYTE* d = AttrFind(item, ATAG_TEXT, &len);
  // The text is used only if its last byte is zero, because callers hand it to strcmp and
  // lstrcpyn, which read to the terminator.
  return d && len && d[len - 1] == 0 ? (const char*)d : nullptr;
}

int OutlFindFormat(const char* name) {
  if (!name) return -1;
  HITEM formats = OutlFindPath(0, {ITYP_Application, ITYP_Globals, ITYP_Formats, 0});
  // Formats are numbered -2, -3 and on in list order, with other lines taking no number: A, a
  // remark, B gives A = -2 and B = -3. -1 is kept for not found.
  int number = -2;
  for (HITEM c = OutlGetFirstChildRaw(formats); c; c = OutlGetNextSiblingRaw(c)) {
    WORD t = Type(c);
    if (t != ITYP_NumberFormat && t != ITYP_DateTimeFormat) continue;
    const char* text = TextValue(c);
    if (text && strcmp(text, name) == 0) return number;
    number--;
  }
  // After the loop, number is the first one the outline does not use, so the pool can continue
  // from there: with two formats in the outline it receives -4.
  return g_formatPool && g_formatPool->find ? g_formatPool->find(name, number) : -1;
}

BOOL OutlFormatName(int number, char* buffer, int cbBuffer) {
  if (!buffer || cbBuffer <= 0 || number > -2) return FALSE;
  HITEM formats = OutlFindPath(0, {ITYP_Application, ITYP_Globals, ITYP_Formats, 0});
  int n = -2;
  for (HITEM c = OutlGetFirstChildRaw(formats); c; c = OutlGetNextSiblingRaw(c)) {
    WORD t = Type(c);
    if (t != ITYP_NumberFormat && t != ITYP_DateTimeFormat) continue;
    // Counts the same items as OutlFindFormat, so the two stay inverse to each other; change both
    // together. A format without usable text still takes its number and answers an empty name.
    if (n-- == number) {
      const char* text = TextValue(c);
      lstrcpyn(buffer, text ? text : "", cbBuffer);
      return TRUE;
    }
  }
  return g_formatPool && g_formatPool->name ? g_formatPool->name(number, buffer, cbBuffer) : FALSE;
}

// ---- walkers ----------------------------------------------------------------------------------

static HITEM Globals() { return OutlFindPath(0, {ITYP_Application, ITYP_Globals, 0}); }

// Reports each child before its own children, then the tool bar's items. The first FALSE from fn
// ends the whole walk and is passed up through each recursion, so FALSE means stopped and TRUE
// means completed.
BOOL OutlWalkWindowChildren(HITEM window, const OutlWalkFn& fn, BOOL recurse, BOOL withToolBar) {
  WORD t = Type(window);
  HITEM list = OutlFindChild(window, ItypChildListType(t), FALSE);
  for (HITEM c = OutlGetFirstChildRaw(list); c; c = OutlGetNextSiblingRaw(c)) {
    if (OutlIsSkippedLine(c)) continue;
    if (!fn(c)) return FALSE;
    if (recurse && ItypHasChildWindows(Type(c)) && !OutlWalkWindowChildren(c, fn, TRUE, withToolBar))
      return FALSE;
  }
  if (withToolBar && ItypHasToolBar(t)) {
    HITEM bar = OutlFindPath(window, {ITYP_FormToolBar, ITYP_FormContents, 0});
    for (HITEM c = OutlGetFirstChildRaw(bar); c; c = OutlGetNextSiblingRaw(c))
      if (!OutlIsSkippedLine(c) && !fn(c)) return FALSE;
  }
  return TRUE;
}

BOOL OutlEnumWindows(const OutlWalkFn& fn, BOOL withMdiChildren, BOOL withMdiContents, BOOL withControls) {
  HITEM g = Globals();
  // Top-level windows are siblings that follow the Globals item, so the walk starts behind it;
  // without Globals nothing is visited and the answer is TRUE.
  for (HITEM w = g ? OutlGetNextSiblingRaw(g) : 0; w; w = OutlGetNextSiblingRaw(w)) {
    WORD t = Type(w);
    if (t == ITYP_MDIWindow) {
      // The MDI window itself is not reported here, only its children and contents as the flags
      // ask; OutlWalkMdiWindows is the walker that reports it.
      if (withMdiChildren && !OutlWalkWindowChildren(w, fn, FALSE, TRUE)) return FALSE;
      if (withMdiContents) {
        HITEM list = OutlFindChild(w, ITYP_MDIContents, FALSE);
        for (HITEM c = OutlGetFirstChildRaw(list); c; c = OutlGetNextSiblingRaw(c)) {
          if (!ItypIsFormKind(Type(c))) continue;
          if (!fn(c)) return FALSE;
          if (withControls && !OutlWalkWindowChildren(c, fn, TRUE, TRUE)) return FALSE;
        }
      }
      continue;
    }
    if (!ItypIsFormKind(t)) continue;
    if (!fn(w)) return FALSE;
    if (withControls && !OutlWalkWindowChildren(w, fn, TRUE, TRUE)) return FALSE;
  }
  return TRUE;
}

static BOOL WalkType(HITEM parent, WORD type, const OutlWalkFn& fn) {
  for (HITEM c = OutlGetFirstChildRaw(parent); c; c = OutlGetNextSiblingRaw(c))
    if (Type(c) == type && !fn(c)) return FALSE;
  return TRUE;
}

BOOL OutlWalkInternalFunctions(HITEM parent, const OutlWalkFn& fn) {
  HITEM list = parent ? parent : OutlFindPath(0, {ITYP_Application, ITYP_Globals, ITYP_IntFunctions, 0});
  return WalkType(list, ITYP_IntFunName, fn);
}

BOOL OutlWalkExternalFunctions(const OutlWalkFn& fn) {
  HITEM ext = OutlFindPath(0, {ITYP_Application, ITYP_Globals, ITYP_ExtFunctions, 0});
  for (HITEM lib = OutlGetFirstChildRaw(ext); lib; lib = OutlGetNextSiblingRaw(lib))
    if (Type(lib) == ITYP_LibraryName && !WalkType(lib, ITYP_ExtFunName, fn)) return FALSE;
  return TRUE;
}

BOOL OutlWalkResources(const OutlWalkFn& fn) {
  HITEM res = OutlFindPath(0, {ITYP_Application, ITYP_Globals, ITYP_Resources, 0});
  for (HITEM c = OutlGetFirstChildRaw(res); c; c = OutlGetNextSiblingRaw(c))
    if (!OutlIsSkippedLine(c) && !fn(c)) return FALSE;
  return TRUE;
}

BOOL OutlEnumNamedMenus(HITEM item, const OutlWalkFn& fn) {
  // Climbs from item to the root, so the menus of the nearest window are reported before those of
  // enclosing ones and the application's come last.
  for (HITEM a = item; a; a = OutlGetParent(a)) {
    WORD t = Type(a);
    HITEM menus = 0;
    // The application keeps its named menus one level deeper, under Globals; windows hold the list
    // directly.
    if (t == ITYP_Application) menus = OutlFindPath(a, {ITYP_Globals, ITYP_NamedPopupMenuList, 0});
    else if (t == ITYP_FormWindow || t == ITYP_TableWindow || t == ITYP_MDIWindow)
      menus = OutlFindChild(a, ITYP_NamedPopupMenuList, FALSE);
    // Both kinds of named definition: Menu and Windows Menu, in the list's order.
    for (HITEM c = OutlGetFirstChildRaw(menus); c; c = OutlGetNextSiblingRaw(c))
      if (ItypIsNamedMenuKind(Type(c)) && !fn(c)) return FALSE;
  }
  return TRUE;
}

BOOL OutlWalkMdiWindows(const OutlWalkFn& fn, BOOL onWindow, BOOL onToolBar, BOOL recurse) {
  HITEM g = Globals();
  for (HITEM w = g ? OutlGetNextSiblingRaw(g) : 0; w; w = OutlGetNextSiblingRaw(w)) {
    if (Type(w) != ITYP_MDIWindow) continue;
    if (onWindow && !fn(w)) return FALSE;
    if (!onToolBar) continue;
    HITEM bar = OutlFindPath(w, {ITYP_FormToolBar, ITYP_FormContents, 0});
    for (HITEM c = OutlGetFirstChildRaw(bar); c; c = OutlGetNextSiblingRaw(c)) {
      if (OutlIsSkippedLine(c)) continue;
      if (!fn(c)) return FALSE;
      if (recurse && ItypHasChildWindows(Type(c)) && !OutlWalkWindowChildren(c, fn, TRUE, FALSE)) return FALSE;
    }
  }
  return TRUE;
}

// ---- rows -------------------------------------------------------------------------------------

int OutlGetOwnRows(HITEM item) {
  BYTE* p = Rec(item);
  return p ? p[oiOwnRows] : 0;
}
// Rows shown below the item, its own not included. The same number is the expanded state: 0 means
// collapsed or without displayed children.
int OutlGetVisibleRows(HITEM item) {
  BYTE* p = Rec(item);
  return p ? GetWord(p, oiVisibleRows) : 0;
}
static void AddVisible(HITEM item, int delta) {
  BYTE* p = Rec(item);
  if (!p) return;
  int v = (int)GetWord(p, oiVisibleRows) + delta;
  // The count is a 16-bit field, so it is held within 0 to 65535 instead of wrapping: 3 with a
  // delta of -5 becomes 0.
  SetWord(p, oiVisibleRows, (WORD)(v < 0 ? 0 : v > 0xFFFF ? 0xFFFF : v));
}
// Passes a change of an item's span up the tree; a collapsed ancestor takes none of it.
static void AddToAncestors(HITEM item, int delta) {
  // Each open ancestor counts the rows of its whole displayed subtree, so one change is added at
  // each level. The climb stops at a collapsed ancestor because rows below it are not shown.
  if (!delta) return;
  for (HITEM a = OutlGetParent(item); a; a = OutlGetParent(a)) {
    if (OutlGetVisibleRows(a) == 0) return;
    AddVisible(a, delta);
  }
}
void OutlSetOwnRows(HITEM item, int rows) {
  BYTE* p = Rec(item);
  if (!p) return;
  // The row count is stored in a byte. The difference is taken after limiting: going from 1 to 300
  // stores 255 and passes 254 up.
  rows = rows < 0 ? 0 : rows > 255 ? 255 : rows;
  int delta = rows - p[oiOwnRows];
  p[oiOwnRows] = (BYTE)rows;
  if (OutlIsItemVisible(item) && OutlIsDisplayedItem(item)) AddToAncestors(item, delta);
}
void OutlAddVisibleRows(HITEM item, int delta) {
  AddVisible(item, delta);
  AddToAncestors(item, delta);
}
int OutlItemRowSpan(HITEM item) { return OutlGetOwnRows(item) + OutlGetVisibleRows(item); }

// Mode 0 collapses the subtree, 1 opens one level and collapses the children, other values open
// every level. Returns the change in rows below item, which the caller must pass to the ancestors.
// The sums rely on counts of 0 below a collapsed item.
int OutlCountRows(HITEM item, int mode) {
  if (!Rec(item)) return 0;
  bool collapsed = OutlGetVisibleRows(item) == 0;
  int sum = 0;
  // Children are handled first and their changes are part of the sum. For an open item with two
  // one-row children, the second showing three more, collapsing gets -3 here and -2 from their own
  // rows below: -5 takes the count from 5 to 0.
  if (mode != 0 || !collapsed)
    for (HITEM c = OutlGetFirstDisplayedChild(item); c; c = OutlGetNextDisplayedSibling(c))
      sum += OutlCountRows(c, mode == 1 ? 0 : mode);
  // A collapsed item being opened gains its children's own rows, 2 in the same example. One that
  // is already open has them in its count, so only the children's changes apply.
  if (mode != 0 && collapsed)
    for (HITEM c = OutlGetFirstDisplayedChild(item); c; c = OutlGetNextDisplayedSibling(c))
      sum += OutlGetOwnRows(c);
  else if (mode == 0 && !collapsed)
    for (HITEM c = OutlGetFirstDisplayedChild(item); c; c = OutlGetNextDisplayedSibling(c))
      sum -= OutlGetOwnRows(c);
  AddVisible(item, sum);
  return sum;
}

int OutlUpdateRowCounts(int mode, HITEM item) {
  bool visible = OutlIsItemVisible(item);
  int d = OutlCountRows(item, mode);
  // OutlCountRows changes the item's own count only. The ancestors take the difference if the item
  // is itself on display; otherwise their counts never held these rows.
  if (visible) AddToAncestors(item, d);
  return d;
}

// The recount visits every item once; a walk that takes more steps than the outline has items
// is going round a damaged link, and stops.
struct WalkBudget {
  DWORD left;
  bool Step() {
    if (left == 0) return false;
    left--;
    return true;
  }
};

static WalkBudget ItemBudget() {
  BYTE* rec = DocCurRecord();
  // An outline counted at 100 items allows 101 steps; without a current outline the first step
  // already fails.
  return WalkBudget{rec ? GetDword(rec, drItemCount) + 1 : 0};
}

static bool CollapseBelow(HITEM item, int depth, WalkBudget& budget) {
  if (depth > OUTL_MAX_DEPTH) return false;
  for (HITEM c = OutlGetFirstChildRaw(item); c; c = OutlGetNextSiblingRaw(c)) {
    if (!budget.Step()) return false;
    BYTE* p = Rec(c);
    if (p) SetWord(p, oiVisibleRows, 0);
    if (!CollapseBelow(c, depth + 1, budget)) return false;
  }
  return true;
}

static int Recount(HITEM item, int depth, WalkBudget& budget, bool& ok) {
  BYTE* p = Rec(item);
  if (!p || !ok) return 0;
  if (depth > OUTL_MAX_DEPTH) {
    ok = false;
    return 0;
  }
  // A count of 0 is kept as collapsed, not recomputed, so a recount preserves which items are
  // open. Everything below is set to 0 as well, to suit OutlIsItemVisible.
  if (GetWord(p, oiVisibleRows) == 0) {
    ok = CollapseBelow(item, depth, budget);
    return 0;
  }
  int sum = 0;
  for (HITEM c = OutlGetFirstDisplayedChild(item); c && ok; c = OutlGetNextDisplayedSibling(c)) {
    if (!budget.Step()) {
      ok = false;
      break;
    }
    sum += OutlGetOwnRows(c) + Recount(c, depth + 1, budget, ok);
  }
  p = Rec(item);
  // The stored count stops at 65535 while the full sum is returned, so ancestors add up the true
  // number before limiting their own.
  SetWord(p, oiVisibleRows, (WORD)(sum > 0xFFFF ? 0xFFFF : sum));
  return sum;
}

void OutlRecountRows(BOOL force) {
  BYTE* rec = DocCurRecord();
  // Without force the recount runs only when the outline's state flag asks for it, so calling this
  // repeatedly costs little.
  if (!rec || (!force && !(GetWord(rec, drStateFlags) & DOCS_RECOUNT_ROWS))) return;
  WalkBudget budget = ItemBudget();
  bool ok = true;
  Recount(OutlDocRoot(), 0, budget, ok);
  rec = DocCurRecord();
  // The flag is cleared even when the walk was cut short, so a damaged outline is reported once
  // and not walked again on each call.
  SetWord(rec, drStateFlags, (WORD)(GetWord(rec, drStateFlags) & ~DOCS_RECOUNT_ROWS));
  if (!ok) DocReportUnreadable();
}

// One stored link (a unit of the given heap) to the real item it names: FALSE when it names
// something that is no live record.
static bool Follow(WORD heap, WORD unit, HITEM* to) {
  *to = unit ? Real(MAKELONG(unit, heap)) : 0;
  // Unit 0 is a valid end of chain and gives TRUE with *to at 0; only a link that leads to no live
  // record is an error.
  return unit == 0 || (*to != 0 && Rec(*to) != nullptr);
}

// The items a walk has reached: a bit per unit of each heap met.
struct SeenItems {
  std::unordered_map<WORD, std::vector<bool>> heaps;
  WORD lastHeap = 0;
  // Remembers the bit array of the last heap, since neighbours often share one. The pointer stays
  // good when more heaps are added, because an unordered_map does not move its elements when it
  // grows.
  std::vector<bool>* last = nullptr;
  bool Insert(HITEM item) {   // false when the item was reached before
    if (!last || HIWORD(item) != lastHeap) {
      lastHeap = HIWORD(item);
      last = &heaps[lastHeap];
      // 0x10000 bits cover each value of a 16-bit unit, so no index from a damaged link can fall
      // outside the array.
      if (last->empty()) last->resize(0x10000);
    }
    if ((*last)[LOWORD(item)]) return false;
    (*last)[LOWORD(item)] = true;
    return true;
  }
};

// Checks the tree from the root with an explicit stack: each item is reached once, its parent link
// leads back to the node it was found under, its previous link names the sibling before it, and
// the depth stays within OUTL_MAX_DEPTH. FALSE at the first violation; no outline counts as sound.
BOOL OutlCheckTree() {
  HITEM root = OutlDocRoot();
  if (!root) return TRUE;
  if (!Rec(root) || OutlGetParent(root) != 0) return FALSE;
  SeenItems seen;
  seen.Insert(root);
  std::vector<std::pair<HITEM, int>> stack{{root, 0}};
  DWORD records = 1;
  while (!stack.empty()) {
    auto [node, depth] = stack.back();
    stack.pop_back();
    if (depth > OUTL_MAX_DEPTH) return FALSE;
    // The links are read straight from each record once, as the navigation calls read them.
    HITEM prev = 0, c = 0;
    const BYTE* np = Rec(node);
    if (np && !IsClone(np) && !Follow(HIWORD(node), GetWord(np, oiFirstChild), &c)) return FALSE;
    while (c) {
      HITEM place = Place(c);
      const BYTE* pp = place ? Rec(place) : nullptr;
      // An item met a second time means a ring of links or two parents sharing a child; refusing
      // it here also guarantees that the loop ends.
      if (!pp || !seen.Insert(c)) return FALSE;
      WORD parent = GetWord(pp, oiParent), before = GetWord(pp, oiPrev), next = GetWord(pp, oiNext);
      HITEM p = 0, b = 0;
      // Parent, previous and next are read from the place but compared as real items, since a
      // neighbour may be represented by a clone.
      if (!Follow(HIWORD(place), parent, &p) || p != node) return FALSE;
      if (!Follow(HIWORD(place), before, &b) || b != prev) return FALSE;
      records += place != c ? 2 : 1;   // a clone stands in the chain for its item
      stack.push_back({c, depth + 1});
      prev = c;
      if (!Follow(HIWORD(place), next, &c)) return FALSE;
    }
  }
  BYTE* rec = DocCurRecord();
  // The count is only ever raised. ItemBudget builds on it, and a stored count that is too low
  // would cut off the recount of a sound tree.
  if (rec && GetDword(rec, drItemCount) < records) SetDword(rec, drItemCount, records);
  return TRUE;
}

BOOL OutlMakeVisible(HITEM item) {
  if (!OutlIsDisplayedItem(item) || OutlIsItemVisible(item)) return FALSE;
  HITEM parent = OutlGetParent(item);
  // The ancestors are opened first, from the outside in: OutlUpdateRowCounts passes rows upward
  // only when the parent is itself visible, so the other order would lose them.
  OutlMakeVisible(parent);
  OutlUpdateRowCounts(1, parent);
  g_lastMadeVisible = item;
  return TRUE;
}
HITEM OutlLastMadeVisible() { return g_lastMadeVisible; }

// Rows count from 1; 0x7FFF means that the item has no row because it is the root, hidden, or
// below something collapsed.
int OutlGetVisibleRow(HITEM item) {
  HITEM root = OutlDocRoot();
  if (!Rec(item) || item == root || !OutlIsDisplayedItem(item)) return 0x7FFF;
  int row = 0;
  for (HITEM a = item; a && a != root; a = OutlGetParent(a)) {
    if (!OutlIsItemVisible(a) || !OutlIsDisplayedItem(a)) return 0x7FFF;
    // At each level the spans of the earlier siblings are added, and the parent's own rows below.
    // With A open over A1 and A2, one row each, A2 gets 1 for A1 and 1 for A, hence row 3; an item
    // after A gets A's span of 3, hence row 4.
    for (HITEM s = OutlGetPrevDisplayedSibling(a); s; s = OutlGetPrevDisplayedSibling(s))
      row += OutlItemRowSpan(s);
    HITEM parent = OutlGetParent(a);
    if (parent && parent != root) row += OutlGetOwnRows(parent);
  }
  return row + 1;
}

BOOL OutlGetItemRow(HITEM item, int* row) {
  if (!Rec(item)) return FALSE;
  // The item is opened to view first, so this call can change the row counts of its ancestors.
  OutlMakeVisible(item);
  int r = OutlGetVisibleRow(item);
  if (row) *row = r;
  return r != 0x7FFF;
}

HITEM OutlItemAtRow(int row, int* offset) {
  if (row < 1) return 0;
  HITEM root = OutlDocRoot();
  if (OutlGetVisibleRows(root) == 0) return 0;
  int first = 1;
  for (HITEM c = OutlGetFirstDisplayedChild(root); c;) {
    int own = OutlGetOwnRows(c), vis = OutlGetVisibleRows(c);
    // A row within the item's own lines ends the search; offset tells which line of a multi-line
    // item was hit, from 0.
    if (row < first + own) {
      if (offset) *offset = row - first;
      return c;
    }
    // The row lies below this item, so its own lines are stepped over and the search enters its
    // children. With A over A1 and A2, row 3 passes A (first = 2) and A1 (first = 3) and stops at
    // A2. Other subtrees are skipped by their span without a visit.
    if (row < first + own + vis) {
      first += own;
      c = OutlGetFirstDisplayedChild(c);
      continue;
    }
    first += own + vis;
    c = OutlGetNextDisplayedSibling(c);
  }
  return 0;
}

// ---- linking ----------------------------------------------------------------------------------

// Links record rec (in the parent's heap) after the record after, or first when after is 0.
static void LinkRecord(HITEM parent, HITEM after, HITEM rec) {
  SetLink(rec, oiParent, parent);
  // The old neighbour is read before a link changes. All records named here must lie in the
  // parent's heap, so an item with a heap of its own is linked through its clone.
  HITEM next = after ? Link(after, oiNext) : Link(parent, oiFirstChild);
  SetLink(rec, oiPrev, after);
  SetLink(rec, oiNext, next);
  if (next) SetLink(next, oiPrev, rec);
  if (after) SetLink(after, oiNext, rec);
  else SetLink(parent, oiFirstChild, rec);
}

static void UnlinkRecord(HITEM rec) {
  HITEM parent = Link(rec, oiParent), prev = Link(rec, oiPrev), next = Link(rec, oiNext);
  if (prev) SetLink(prev, oiNext, next);
  else if (parent && Link(parent, oiFirstChild) == rec) SetLink(parent, oiFirstChild, next);
  if (next) SetLink(next, oiPrev, prev);
  SetLink(rec, oiParent, 0);
  SetLink(rec, oiPrev, 0);
  SetLink(rec, oiNext, 0);
}

BOOL OutlMoveChildren(HITEM from, HITEM to) {
  // The records stay where they are and only links change, which works within one heap alone
  // because links have no heap number.
  if (HIWORD(from) != HIWORD(to) || !Rec(from) || !Rec(to) || from == to) return FALSE;
  HITEM last = 0;
  for (HITEM c = Link(to, oiFirstChild); c; c = Link(c, oiNext)) last = c;
  for (HITEM c = Link(from, oiFirstChild); c;) {
    // The next record must be read first, since UnlinkRecord clears the link.
    HITEM next = Link(c, oiNext);
    UnlinkRecord(c);
    LinkRecord(to, last, c);
    last = c;
    c = next;
  }
  DocSegSetDirty(HIWORD(to), TRUE);
  return TRUE;
}

BOOL OutlRelinkAfter(HITEM item, HITEM after) {
  // Works on the places, so items with heaps of their own move by their clones. after 0 makes the
  // item the first child. Row counts need no change, because the parent keeps the same children.
  HITEM rec = Place(item), behind = after ? Place(after) : 0;
  if (!rec || (after && !behind) || rec == behind) return FALSE;
  HITEM parent = Link(rec, oiParent);
  if (!parent || (behind && Link(behind, oiParent) != parent)) return FALSE;
  // A record without neighbours is already in position, so nothing is written and the segment is
  // not marked dirty.
  if (!Link(rec, oiPrev) && !Link(rec, oiNext)) return TRUE;
  UnlinkRecord(rec);
  LinkRecord(parent, behind, rec);
  DocSegSetDirty(HIWORD(rec), TRUE);
  return TRUE;
}

// ---- insertion --------------------------------------------------------------------------------

BOOL OutlCanAddChild(HITEM item, WORD childType, BOOL allowAttrs) {
  BYTE* p = Rec(item);
  if (!p) return FALSE;
  if (p[oiFlags] & OIF_ROOT) return TRUE;
  if ((p[oiFlags2] & OIF2_INCLUDED) && !g_includeRefresh) return FALSE;
  WORD t = Type(item);
  // The contents of a tool bar that belongs directly to a class definition take no new items.
  if (t == ITYP_FormContents && Type(OutlGetParent(item)) == ITYP_FormToolBar &&
      ItypIsClassDef(Type(OutlGetGrandparent(item))))
    return FALSE;
  if (childType == 0 || childType == ITYP_Insert) {
    // A returns section holds one line at most, so a blank line is accepted only while it is
    // empty.
    if (t == ITYP_ExtReturns || t == ITYP_IntReturns) return OutlGetFirstChildRaw(item) == 0;
    if (t == ITYP_FunctionCall || t == ITYP_SetStmt) return FALSE;
    return ItypListHasType(t, ITYP_Insert, 1);
  }
  return ItypAllowsChildEx(t, childType, allowAttrs);
}

BOOL OutlIsChildAllowed(HITEM item) {
  return ItypAllowsChild(Type(OutlGetParent(item)), Type(item));
}

BOOL OutlCanInsertAfter(HITEM item) {
  WORD pt = Type(OutlGetParent(item));
  // Nothing may come between two fixed children. After the last fixed one, or after an ordinary
  // child, insertion is allowed.
  if (ItypIsFixedChild(pt, Type(item))) {
    HITEM next = OutlGetNextSiblingRaw(item);
    return !next || !ItypIsFixedChild(pt, Type(next));
  }
  return TRUE;
}

static bool SharedCandidate(WORD t) {
  // The range test compares raw type codes, so renumbering the ITYP_ values would change which
  // children are considered for sharing.
  return t >= 4 && t <= 21 && t != ITYP_GroupBox && t != ITYP_BkgdText && t != ITYP_Frame &&
         t != ITYP_Line && t != ITYP_MDIWindow;
}

HITEM DocSegForNewWindowItem(HITEM parent, BOOL* shared) {
  if (shared) *shared = FALSE;
  // Provides a record for the message actions of an item in a window. It first looks for a segment
  // already shared by the window's other children, so that small sections are packed together, and
  // creates a new one only when none has room.
  HITEM window = FindUp(parent, TRUE, ItypIsWindowKind);
  HITEM list = window ? OutlFindChild(window, ItypChildListType(Type(window)), FALSE) : 0;
  for (HITEM c = OutlGetFirstChildRaw(list); c; c = OutlGetNextSiblingRaw(c)) {
    if (!SharedCandidate(Type(c))) continue;
    HITEM actions = OutlFindChild(c, ITYP_OnActions, FALSE);
    // Actions in the item's own heap, or at the root of a heap, are not in a shared segment, so
    // their segment must not be joined.
    if (!actions || OutlIsHeapRoot(actions) || HIWORD(actions) == HIWORD(c)) continue;
    WORD seg = HIWORD(actions);
    if (DocSegGetSize(seg) >= SHARED_SEG_LIMIT) continue;
    HITEM rec = OutlNewItemRecord(seg);
    if (rec) {
      if (shared) *shared = TRUE;
      return rec;
    }
  }
  HITEM heapRef = DocSegNewItemHeap(0);
  if (!heapRef) return 0;
  // The first record of a heap would count as its root. This placeholder takes that unit, so the
  // items that follow are recognised as shared ones, each with its clone in an ATAG_HITEM entry.
  HITEM placeholder = OutlNewItemRecord(HIWORD(heapRef));
  if (!placeholder) {
    DocSegFree(HIWORD(heapRef));
    return 0;
  }
  DocAddItemCount(-1);   // the placeholder root is no item of the outline
  HITEM rec = OutlNewItemRecord(HIWORD(heapRef));
  if (!rec) {
    DocSegFree(HIWORD(heapRef));
    return 0;
  }
  if (shared) *shared = TRUE;
  return rec;
}

// A LIST value holds the type's default choice; other tags start empty: their fixed size in
// zeros, or one zero byte for a variable tag.
static bool SetOwnValue(HITEM item, WORD type) {
  // Tag 0 means that the type has no value of its own, which is a success.
  BYTE tag = ItypOwnValueTag(type);
  if (tag == 0) return true;
  BYTE data[8] = {0};
  if (tag == ATAG_LIST) data[0] = ItypDefaultValue(type);
  WORD len = AttrIsVariableTag(tag) ? 1 : AttrTagSize(tag);
  return AttrSetEx(item, ATTR_OWN, tag, data, len) != FALSE;
}

// Runs in stages: check the arguments, open the display, allocate the records, link them, fill in
// value and default children, then count the rows. Returns the real item, never its clone. The
// order matters: what can fail before linking is undone by freeing records, what fails later by
// OutlDeleteTree.
HITEM OutlInsertItem(HITEM parent, HITEM after, WORD type, int* row, BOOL makeDefaults, BOOL quiet,
                     BOOL ownHeap) {
  if (row) *row = 0;
  BYTE* pp = Rec(parent);
  if (!pp || IsClone(pp) || !ItypRecordPtr(type)) return 0;
  WORD parentType = Type(parent);
  bool root = (pp[oiFlags] & OIF_ROOT) != 0;
  // A blank line may stand anywhere until it is given a type; the editor asks OutlCanAddChild.
  bool allowed = root || type == ITYP_Insert || ItypAllowsChildEx(parentType, type, TRUE);
  if (!allowed) return 0;
  // after must be a child of parent, since links are rewritten on that assumption; 0 asks for the
  // first position.
  if (after && OutlGetParent(after) != parent) return 0;

  bool expanded = false;
  // A quiet insertion leaves the display and the row counts alone and takes after exactly as
  // given. The default children use it; their parent thus starts out collapsed.
  if (!quiet) {
    HITEM at = after ? after : OutlGetFirstChildRaw(parent);
    while (at && OutlIsHiddenSystemType(Type(at))) {
      if (after) after = at;
      at = OutlGetNextSiblingRaw(at);
    }
    expanded = OutlMakeVisible(at ? at : parent) != FALSE;
    if (!at && !OutlIsItemVisible(parent)) expanded = OutlMakeVisible(parent) != FALSE;
    if (expanded && row) *row = OutlGetVisibleRow(OutlLastMadeVisible());
    // New items never come before or between the fixed children.
    HITEM n = after ? OutlGetNextSiblingRaw(after) : OutlGetFirstChildRaw(parent);
    while (n && ItypIsFixedChild(parentType, Type(n))) {
      after = n;
      n = OutlGetNextSiblingRaw(n);
    }
    // A collapsed parent that already shows children is opened, so that its count stays whole.
    if (OutlGetVisibleRows(parent) == 0 && OutlGetFirstDisplayedChild(parent) && OutlIsItemVisible(parent)) {
      OutlUpdateRowCounts(1, parent);
      expanded = true;
    }
  }
  // Resolved only now, because the steps above may have moved after; the chain holds the clone
  // when the sibling has a heap of its own.
  HITEM afterRec = after ? Place(after) : 0;
  if (after && !afterRec) return 0;

  WORD parentHeap = HIWORD(parent);
  bool own = ownHeap || ItypIsOwnHeapType(type);
  HITEM rec = 0, item = 0;
  bool shared = false;
  // Message actions of an item inside a window go into a segment shared with its neighbours. The
  // window's own actions are left out by the parent type test and get a heap to themselves.
  if (own && ItypIsMessageActions(type) && !ItypIsWindowKind(parentType) &&
      FindUp(parent, TRUE, ItypIsWindowKind)) {
    BOOL s = FALSE;
    item = DocSegForNewWindowItem(parent, &s);
    if (!item) return 0;
    shared = true;
  }
  // This record always lies in the parent's heap, because that is where the links are. It becomes
  // the clone when the item lives elsewhere, and the item itself otherwise.
  rec = OutlNewItemRecord(parentHeap);
  if (!rec) {
    if (item) OutlFreeItemRecord(item);
    return 0;
  }
  if (own) {
    if (!item) {
      HITEM heapRef = DocSegNewItemHeap(0);
      item = heapRef ? OutlNewItemRecord(HIWORD(heapRef)) : 0;
      if (!item) {
        if (heapRef) DocSegFree(HIWORD(heapRef));
        OutlFreeItemRecord(rec);
        return 0;
      }
    }
    BYTE* c = Rec(rec);
    // The inline mark goes because oiValue now holds the target's handle. The target is flagged in
    // turn, so that Place knows to look for a clone.
    c[oiFlags] = (BYTE)((c[oiFlags] | OIF_CLONE) & ~OIF_INLINE);
    SetDword(c, oiValue, item);
    Rec(item)[oiFlags2] |= OIF2_CLONE_TARGET;
    // The way back to the clone depends on the segment: several items share this one, so each
    // stores its own entry, while an item alone in its heap uses the header field.
    if (shared) {
      SetWord(Rec(item), oiType, type);
      BYTE ref[4];
      SetDword(ref, 0, rec);
      if (!AttrSet(item, ATAG_HITEM, ref, 4)) {
        OutlFreeItemRecord(rec);
        OutlFreeItemRecord(item);
        if (IhpIsEmpty(HIWORD(item))) DocSegFree(HIWORD(item));
        return 0;
      }
    } else {
      BYTE* heap = DocSegLockPtr(HIWORD(item));
      SetDword(heap, ohCloneItem, rec);
    }
  } else {
    item = rec;
  }
  if (ItypIsWindowObject(type)) {
    BYTE* heap = DocSegLockPtr(HIWORD(item));
    // Reserved before the record is linked, so a failure only has to free records and segments and
    // the tree is still untouched.
    if (!heap || !IhpReserveSlots(heap, WINDOW_SLOT_RESERVE, HIWORD(item))) {
      if (own) {
        if (shared) {
          OutlFreeItemRecord(item);
          if (IhpIsEmpty(HIWORD(item))) DocSegFree(HIWORD(item));
        } else {
          DocSegFree(HIWORD(item));
        }
      }
      OutlFreeItemRecord(rec);
      return 0;
    }
  }
  BYTE* p = Rec(item);
  SetWord(p, oiType, type);
  if (ItypIsMultiLine(type)) p[oiFlags] |= OIF_MULTILINE;
  if (ItypIsFixedChild(parentType, type)) p[oiFlags] |= OIF_FIXED;
  p[oiOwnRows] = 1;
  // It is rec that enters the chain, the clone if there is one; linking item would put a unit of
  // another heap into the parent's list.
  LinkRecord(parent, afterRec, rec);
  DocSegSetDirty(parentHeap, TRUE);

  // From here a failure takes the partial item out again: a window without its store or its
  // fixed children is never left in the tree.
  bool ok = SetOwnValue(item, type);
  if (ok && ItypIsClassCapable(type) && !ItypAttrTypes(type).empty() && g_layoutCheck)
    ok = g_layoutCheck(item) != FALSE;
  if (ok && makeDefaults) ok = OutlCreateDefaultChildren(item, type) != FALSE;
  if (!ok) {
    OutlDeleteTree(item, FALSE);
    return 0;
  }
  if (!quiet) {
    if (OutlIsItemVisible(parent) && OutlIsDisplayedItem(item)) {
      // The parent takes the new row first and its ancestors follow. An empty visible parent goes
      // from 0 to 1 and is thereby open.
      AddVisible(parent, OutlGetOwnRows(item));
      AddToAncestors(parent, OutlGetOwnRows(item));
    }
    if (!expanded && row) *row = OutlGetVisibleRow(item);
  }
  // Told last, when the item is complete. Default children were inserted by nested calls, so the
  // hook hears of them before their parent.
  if (g_itemInserted) g_itemInserted(item);
  return item;
}

HITEM OutlInsertSiblingAfter(HITEM item, WORD type, int* row) {
  return OutlInsertItem(OutlGetParent(item), item, type, row, TRUE, FALSE, FALSE);
}

HITEM OutlInsertLastChild(HITEM parent, WORD type, int* row) {
  return OutlInsertItem(parent, OutlGetLastChildRaw(parent), type, row, TRUE, FALSE, FALSE);
}

BOOL OutlCreateDefaultChildren(HITEM item, WORD type) {
  for (const ItypChild& c : ItypFixedChildren(type))
    if (!OutlInsertItem(item, OutlGetLastChildRaw(item), c.type, nullptr, TRUE, TRUE, FALSE)) return FALSE;
  return TRUE;
}

// ---- deletion ---------------------------------------------------------------------------------

static void DeleteTree(HITEM item, bool wholeHeap, int depth) {
  BYTE* p = Rec(item);
  if (!p || IsClone(p) || (p[oiFlags] & OIF_ROOT) || depth > OUTL_MAX_DEPTH) return;
  bool heapRoot = OutlIsHeapRoot(item) != FALSE;
  bool sharedTarget = !heapRoot && (p[oiFlags2] & OIF2_CLONE_TARGET);
  // Below a heap root nothing is freed singly, as the segment goes in one piece. A shared item
  // resets this, because its segment is a different one and may hold items that survive.
  if (heapRoot) wholeHeap = true;
  else if (sharedTarget) wholeHeap = false;   // its segment is not the one going away
  for (HITEM c = OutlGetFirstChildRaw(item); c;) {
    // Must be read before the child is deleted, since its record and links are gone afterwards.
    HITEM next = OutlGetNextSiblingRaw(c);
    DeleteTree(c, wholeHeap, depth + 1);
    c = next;
  }
  if (wholeHeap && !heapRoot) {
    // The heap goes as a whole, but resource-table entries are outline-wide: the item's
    // references (its own and those of its class store) are released all the same.
    AttrReleaseRefs(item);
    OutlCountItemRemove(item, Type(item));   // no record is freed, so the statistics are told here
    DocAddItemCount(-1);
    return;
  }
  // Looked up first: a shared item keeps this reference in its attribute data, which the next two
  // calls release.
  HITEM clone = CloneOf(item);
  AttrReleaseRefs(item);
  FreeValue(item);
  if (heapRoot) {
    OutlCountItemRemove(item, Type(item));
    DocAddItemCount(-1);
    DocSegFree(HIWORD(item));
    if (clone) {
      UnlinkRecord(clone);
      OutlFreeItemRecord(clone);
    }
    return;
  }
  WORD seg = HIWORD(item);
  if (sharedTarget) {
    OutlFreeItemRecord(item);
    // The shared segment is given back only when IhpIsEmpty finds no items left in it.
    if (IhpIsEmpty(seg)) DocSegFree(seg);
    if (clone) {
      UnlinkRecord(clone);
      OutlFreeItemRecord(clone);
    }
    return;
  }
  // An ordinary item holds its own place, so it is unlinked directly and its segment lives on.
  UnlinkRecord(item);
  OutlFreeItemRecord(item);
  DocSegSetDirty(seg, TRUE);
}

BOOL OutlDeleteTree(HITEM item, BOOL wholeHeap) {
  BYTE* p = Rec(item);
  if (!p || IsClone(p) || (p[oiFlags] & OIF_ROOT)) return FALSE;
  // Row counts are not touched here. For an item on display use OutlDeleteItem, which takes its
  // rows off first.
  DeleteTree(item, wholeHeap != FALSE, 0);
  return TRUE;
}

BOOL OutlDeleteItem(HITEM item) {
  if (!Rec(item) || OutlIsProtected(item)) return FALSE;
  if (OutlIsItemVisible(item) && OutlIsDisplayedItem(item)) {
    HITEM parent = OutlGetParent(item);
    // The span must be taken off while the item is still linked: one own row and four below it
    // lower each open ancestor by 5.
    int span = OutlItemRowSpan(item);
    if (OutlGetVisibleRows(parent) > 0) {
      AddVisible(parent, -span);
      AddToAncestors(parent, -span);
    }
  }
  return OutlDeleteTree(item, FALSE);
}

// ---- moving a subtree into a heap of its own ---------------------------------------------------

// Records are walked as they lie in the heap (clones included), not through their real items.
static DWORD SubtreeBytes(HITEM rec, int depth) {
  BYTE* p = Rec(rec);
  if (!p || depth > OUTL_MAX_DEPTH) return 0;
  // A clone counts with its bare record and nothing below it, because the item it stands for lies
  // in another heap and would not be copied.
  DWORD n = oiSize + (IsClone(p) ? 0 : OutlItemDataLength(p));
  if (IsClone(p)) return n;
  for (HITEM c = Link(rec, oiFirstChild); c; c = Link(c, oiNext)) n += SubtreeBytes(c, depth + 1);
  return n;
}

DWORD OutlSubtreeBytes(HITEM item) {
  BYTE* p = Rec(item);
  if (!p || IsClone(p)) return 0;
  return SubtreeBytes(item, 0);
}

// Whether a subtree can be copied record by record: no class attribute store (its blocks are
// referenced from elsewhere in the record) and no shared-segment item, whose segment is kept
// apart on purpose.
static bool Movable(HITEM rec, int depth) {
  BYTE* p = Rec(rec);
  if (!p || depth > OUTL_MAX_DEPTH) return false;
  if (IsClone(p)) return true;
  if (p[oiFlags2] & OIF2_CLONE_TARGET) return false;
  std::vector<WORD> blocks;
  WORD layoutType = 0;
  if (AttrClassStoreBlocks(rec, blocks, 0, 0xFFFF) || AttrGetWinAttr(rec, &layoutType)) return false;
  for (HITEM c = Link(rec, oiFirstChild); c; c = Link(c, oiNext))
    if (!Movable(c, depth + 1)) return false;
  return true;
}

struct MovedRecord {
  HITEM from, to;
};

// Copies record src and the records below it into heap; dstParent 0 makes the copy the heap's
// root. Appends every pair made to moved (so that a failure can count them out again).
static HITEM CopyRecords(HITEM src, WORD heap, HITEM dstParent, HITEM dstAfter,
                         std::vector<MovedRecord>& moved) {
  BYTE* sp = Rec(src);
  if (!sp) return 0;
  // Record and data are copied out before anything is allocated, so the writes below do not depend
  // on pointers into a heap that may have changed since.
  BYTE rec[oiSize];
  memcpy(rec, sp, oiSize);
  std::vector<BYTE> data;
  bool block = !IsClone(rec) && !(rec[oiFlags] & OIF_INLINE);
  if (block) {
    BYTE* d = OutlItemData(DocSegLockPtr(HIWORD(src)), sp);
    WORD len = OutlItemDataLength(sp);
    if (d && len) data.assign(d, d + len);
  }
  HITEM dst = OutlNewItemRecord(heap);
  if (!dst) return 0;
  // Noted before the data block is allocated, so that a failure there still counts this record.
  moved.push_back({src, dst});
  WORD index = IHP_NO_BLOCK;
  if (block && !data.empty()) {
    BYTE* base = DocSegLockPtr(heap);
    index = base ? IhpAllocBlock(base, (DWORD)data.size(), heap) : 0;
    if (!index || index == IHP_NO_BLOCK) return 0;
    memcpy(IhpUnitPtr(base, index), data.data(), data.size());
  }
  BYTE* dp = Rec(dst);
  memcpy(dp, rec, oiSize);
  dp[oiFlags] &= (BYTE)~OIF_ROOT;
  if (block) {
    SetWord(dp, oiDataIndex, index);
    SetWord(dp, oiDataLength, (WORD)data.size());
  }
  // The copied links are units of the old heap and mean nothing in this one; LinkRecord and the
  // loop below build new ones.
  SetWord(dp, oiParent, 0);
  SetWord(dp, oiNext, 0);
  SetWord(dp, oiPrev, 0);
  SetWord(dp, oiFirstChild, 0);
  if (dstParent) LinkRecord(dstParent, dstAfter, dst);
  // A copied clone still names the same target, so there is nothing below it to copy.
  if (IsClone(rec)) return dst;
  HITEM after = 0;
  for (HITEM c = Link(src, oiFirstChild); c; c = Link(c, oiNext)) {
    after = CopyRecords(c, heap, dst, after, moved);
    if (!after) return 0;
  }
  return dst;
}

HITEM OutlMoveToOwnHeap(HITEM item) {
  BYTE* p = Rec(item);
  // Refuses clones, the outline's root and items that already head a heap. On success the old
  // handles of the whole subtree are dead; callers must go on with the returned root.
  if (!p || IsClone(p) || (p[oiFlags] & OIF_ROOT) || OutlIsHeapRoot(item)) return 0;
  HITEM parentRec = Link(item, oiParent);
  if (!parentRec || !Movable(item, 0)) return 0;
  HITEM heapRef = DocSegNewItemHeap(0);
  if (!heapRef) return 0;
  WORD heap = HIWORD(heapRef);
  std::vector<MovedRecord> moved;
  // Everything is copied and the clone allocated before the original is touched, so running out of
  // memory leaves the tree as it was.
  HITEM root = CopyRecords(item, heap, 0, 0, moved);
  HITEM clone = root ? OutlNewItemRecord(HIWORD(item)) : 0;
  if (!clone) {
    // The copies go with their heap; the outline's item count drops back.
    DocAddItemCount(-(LONG)moved.size());
    DocSegFree(heap);
    return 0;
  }
  BYTE* c = Rec(clone);
  c[oiFlags] = (BYTE)((c[oiFlags] | OIF_CLONE) & ~OIF_INLINE);
  SetDword(c, oiValue, root);
  Rec(root)[oiFlags2] |= OIF2_CLONE_TARGET;
  SetDword(DocSegLockPtr(heap), ohCloneItem, clone);
  // Read before unlinking, which clears it; the clone then takes exactly the position the item
  // had.
  HITEM prev = Link(item, oiPrev);
  UnlinkRecord(item);
  LinkRecord(parentRec, prev, clone);

  // Heaps of their own below the subtree now hang through the copied clones.
  for (const MovedRecord& m : moved) {
    BYTE* mp = Rec(m.to);
    if (!IsClone(mp)) continue;
    HITEM target = GetDword(mp, oiValue);
    if (OutlIsHeapRoot(target))
      if (BYTE* th = DocSegLockPtr(HIWORD(target))) SetDword(th, ohCloneItem, m.to);
  }
  // The originals are freed without releasing their references: the copies hold them now.
  for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
    FreeValue(it->from);
    OutlFreeItemRecord(it->from);
  }
  if (g_itemInserted)
    for (const MovedRecord& m : moved)
      if (!IsClone(Rec(m.to))) g_itemInserted(m.to);
  DocSegSetDirty(HIWORD(item), TRUE);
  DocSegSetDirty(heap, TRUE);
  return root;
}

// ---- commenting out ---------------------------------------------------------------------------

// Turns one line into a text line with its label and value text. A shared-segment item keeps
// the HITEM entry that leads to its clone.
static BOOL CommentOutLine(HITEM item) {
  WORD t = Type(item);
  if (t == ITYP_Remark || t == ITYP_TextItem) return TRUE;
  HLOCAL h = AttrLocalLabelValueText(item);
  const char* text = h ? (const char*)LocalLock(h) : nullptr;
  if (!text) {
    if (h) LocalFree(h);
    return FALSE;
  }
  std::string line = text;
  // The text has been copied into line by now, so the block can be released before the attributes
  // are rewritten.
  LocalUnlock(h);
  LocalFree(h);
  BYTE ref[4] = {0};
  WORD len = 0;
  const BYTE* back = AttrFind(item, ATAG_HITEM, &len);
  bool keepRef = back && len == 4;
  // back points into the item's attribute data, which is cleared below, so the four bytes are
  // saved first. Without them a shared item could no longer find its clone and would drop out of
  // its parent's chain.
  if (keepRef) memcpy(ref, back, 4);
  AttrReleaseRefs(item);   // the text line keeps no store blocks and no resource entries
  if (!AttrSet(item, ATAG_NULL, nullptr, 0)) return FALSE;
  if (!AttrSet(item, ATAG_TEXT, line.c_str(), (WORD)(line.size() + 1))) return FALSE;
  if (keepRef && !AttrSet(item, ATAG_HITEM, ref, 4)) return FALSE;
  OutlSetItemType(item, ITYP_TextItem);   // moves its count to the comment lines
  BYTE* p = Rec(item);
  // As a text line the item is no longer one of its parent's fixed children.
  p[oiFlags] = (BYTE)((p[oiFlags] & ~OIF_FIXED) | OIF_MULTILINE);
  DocSegSetDirty(HIWORD(item), TRUE);
  return TRUE;
}

static BOOL CommentOutBelow(HITEM item, int depth) {
  if (depth > OUTL_MAX_DEPTH) return FALSE;
  for (HITEM c = OutlGetFirstChildRaw(item); c; c = OutlGetNextSiblingRaw(c))
    if (!CommentOutLine(c) || !CommentOutBelow(c, depth + 1)) return FALSE;
  return TRUE;
}

BOOL OutlCommentOutTree(HITEM item) {
  if (!Rec(item)) return FALSE;
  // Only what lies below item is converted, so the caller must deal with the item's own line.
  return CommentOutBelow(item, 0);
}

// ---- RESOURCEID numbering ---------------------------------------------------------------------

static DWORD (*g_ticks)() = GetTickCount;
// The last number given out; 0 means that none has been drawn and the next call takes a start from
// the tick source.
static WORD g_nextResourceId = 0;

void OutlSetResourceIdSeed(DWORD (*ticks)()) {
  g_ticks = ticks ? ticks : GetTickCount;
  g_nextResourceId = 0;
}

WORD OutlNextResourceId() {
  // The low 16 bits of the tick count are the start, read again up to 16 times while they are 0.
  for (int guard = 0; g_nextResourceId == 0 && guard < 16; guard++) g_nextResourceId = (WORD)g_ticks();
  g_nextResourceId++;
  // 0 means no number, so it is skipped when the counter wraps: after 65535 comes 1.
  if (g_nextResourceId == 0) g_nextResourceId++;
  return g_nextResourceId;
}

WORD OutlItemResourceId(HITEM item) {
  WORD len = 0;
  const BYTE* d = AttrFind(item, ATAG_RESOURCEID, &len);
  return d && len == 2 ? GetWord(d, 0) : 0;
}

BOOL ItypIsUnnumberedSection(WORD type) {
  return type == ITYP_AppActions || type == ITYP_DesignOptions || type == ITYP_FormVariables ||
         type == ITYP_Globals || type == ITYP_OnActions || type == ITYP_OnMessage;
}

static bool Included(HITEM item) {
  BYTE* p = Rec(item);
  return p && (p[oiFlags2] & OIF2_INCLUDED);
}

static void Collect(HITEM item, std::vector<OutlResourceIdEntry>& out, int depth) {
  if (depth > OUTL_MAX_DEPTH) return;
  for (HITEM c = OutlGetFirstChildRaw(item); c; c = OutlGetNextSiblingRaw(c)) {
    WORD t = Type(c);
    // The whole subtree is left out along with the item. A window nested inside another is
    // numbered by its own OutlNumberWindow call.
    if (Included(c) || ItypIsUnnumberedSection(t) || ItypIsWindowKind(t)) continue;
    if (ItypIsNumbered(t)) out.push_back({c, OutlItemResourceId(c)});
    Collect(c, out, depth + 1);
  }
}

// The list grows as far as the window needs: no window has a fixed limit of numbered items.
std::vector<OutlResourceIdEntry> OutlCollectResourceIds(HITEM window) {
  std::vector<OutlResourceIdEntry> out;
  Collect(window, out, 0);
  return out;
}

int OutlCountResourceId(const std::vector<OutlResourceIdEntry>& list, WORD id) {
  return (int)std::count_if(list.begin(), list.end(), [id](const OutlResourceIdEntry& e) { return e.id == id; });
}

BOOL OutlNumberWindow(HITEM window) {
  std::vector<OutlResourceIdEntry> list = OutlCollectResourceIds(window);
  std::stable_sort(list.begin(), list.end(),
                   [](const OutlResourceIdEntry& a, const OutlResourceIdEntry& b) { return a.id < b.id; });
  // Of equal numbers the last in tree order keeps its own and the earlier ones are cleared for
  // renumbering: 5, 5, 0, 7 sorts to 0, 5, 5, 7 and becomes 0, 0, 5, 7. The stable sort makes that
  // choice predictable.
  for (size_t i = 0; i + 1 < list.size(); i++)
    if (list[i].id != 0 && list[i].id == list[i + 1].id) list[i].id = 0;
  std::vector<WORD> taken;
  for (const OutlResourceIdEntry& e : list)
    if (e.id) taken.push_back(e.id);
  std::sort(taken.begin(), taken.end());
  BOOL ok = TRUE;
  for (OutlResourceIdEntry& e : list) {
    if (e.id) continue;
    WORD id;
    // Draws until a number is free in this window. Numbers are unique per window only, and the
    // loop relies on fewer than 65535 being taken.
    do id = OutlNextResourceId();
    while (std::binary_search(taken.begin(), taken.end(), id));
    // Inserted in sorted position, because binary_search needs order and the next item must not
    // get this number again.
    taken.insert(std::upper_bound(taken.begin(), taken.end(), id), id);
    e.id = id;
    // A failure is remembered but the remaining items are still numbered.
    if (!AttrSetResourceId(id, e.item)) ok = FALSE;
  }
  return ok;
}

static void NumberWalk(HITEM item, BOOL& ok, int depth) {
  if (depth > OUTL_MAX_DEPTH) return;
  for (HITEM c = OutlGetFirstChildRaw(item); c; c = OutlGetNextSiblingRaw(c)) {
    WORD t = Type(c);
    if (Included(c) || ItypIsUnnumberedSection(t)) continue;
    if (ItypIsWindowKind(t) && !OutlNumberWindow(c)) ok = FALSE;
    // Windows are entered too, so windows inside windows are reached and each is numbered
    // separately.
    NumberWalk(c, ok, depth + 1);
  }
}

BOOL OutlNumberWindowItems(HITEM item) {
  if (!Rec(item)) return FALSE;
  BOOL ok = TRUE;
  // The item itself is numbered first if it is a window, since NumberWalk only looks at what lies
  // below it.
  if (ItypIsWindowKind(Type(item)) && !OutlNumberWindow(item)) ok = FALSE;
  NumberWalk(item, ok, 0);
  return ok;
}
