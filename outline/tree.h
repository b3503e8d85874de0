// The item tree of the current outline: links inside a heap, clone items that hang the roots of
// other heaps (and the Message Actions kept in shared segments) into their parents, resolving an
// item's place, the raw, skipping and displayed navigation, ancestors, searches and paths, the
// walkers, the display-row bookkeeping, insertion under the type rules, deletion with heap
// freeing, moving a subtree into a heap of its own, and RESOURCEID numbering. Callers never see clone items.
// Called by the file readers and writers, the outline editor, the compiler, the run time and
// the window engine.
#pragma once

#include <functional>
#include <initializer_list>
#include <vector>

#include "outline/heap.h"

// The real item a clone stands for (the item itself when it is no clone), and the record that
// takes an item's place among its siblings (its clone for heap roots and shared-segment items).
HITEM OutlCloneTarget(HITEM item);
HITEM OutlResolvePtr(HITEM item);
HITEM OutlResolveHandle(HITEM item);
BOOL OutlIsHeapRoot(HITEM item);
HITEM OutlDocRoot();

// Navigation; 0 is none.
HITEM OutlGetFirstChildRaw(HITEM item);
HITEM OutlGetFirstChild(HITEM item);
HITEM OutlGetLastChildRaw(HITEM item);
HITEM OutlGetNextSiblingRaw(HITEM item);
HITEM OutlGetNextSibling(HITEM item);
HITEM OutlGetPrevSiblingRaw(HITEM item);
HITEM OutlGetPrevSibling(HITEM item);
HITEM OutlGetParent(HITEM item);
HITEM OutlGetGrandparent(HITEM item);
HITEM OutlGetFirstDisplayedChild(HITEM item);
HITEM OutlGetLastDisplayedChild(HITEM item);
HITEM OutlGetNextDisplayedSibling(HITEM item);
HITEM OutlGetPrevDisplayedSibling(HITEM item);
HITEM OutlNextInTreeRaw(HITEM item);
// The item that follows item's whole subtree in tree order (0 at the end of the tree).
HITEM OutlNextAfterSubtreeRaw(HITEM item);
HITEM OutlNextInTreeDisplayed(HITEM item);
HITEM OutlNextDisplayLine(HITEM item);
HITEM OutlPrevDisplayLine(HITEM item);

// Line kinds and ancestors.
BOOL OutlIsSkippedLine(HITEM item);     // Remark or Insert line
BOOL OutlIsHiddenSystemType(WORD type);
BOOL OutlIsDisplayedItem(HITEM item);
int OutlGetDepth(HITEM item);
BOOL OutlIsAncestor(HITEM ancestor, HITEM item);
BOOL OutlIsSelfOrAncestor(HITEM ancestor, HITEM item);
HITEM OutlFindTableAncestor(HITEM item);
HITEM OutlFindClassDefAncestor(HITEM item);
HITEM OutlFindMdiAncestor(HITEM item);
HITEM OutlFindWindowObjectAncestor(HITEM item, BOOL withSelf);
HITEM OutlFindFormOrMdiAncestor(HITEM item, BOOL withSelf);
HITEM OutlFindFormAncestor(HITEM item, BOOL withSelf);
BOOL OutlIsProtected(HITEM item);
BOOL OutlIsItemVisible(HITEM item);
BOOL OutlIsUnderRemark(HITEM item);
BOOL OutlIsTopLevelItem(HITEM item);
BOOL OutlIsInsideMdi(HITEM item);
BOOL OutlIsMdiChildItem(HITEM item);
BOOL OutlIsVariableDecl(HITEM item);
BOOL OutlIsClassItem(HITEM item);
void OutlSetClassFlag(HITEM item, BOOL on);
BOOL OutlHasLineFlag(HITEM item);
WORD OutlGetWindowKind(HITEM item);
BOOL OutlIsWindowObjectItem(HITEM item);
BOOL OutlIsClassDefItem(HITEM item);
BOOL OutlIsLumoraItem(HITEM item);
BOOL OutlIsChildTableItem(HITEM item);
BOOL OutlIsWindowOrInstanceItem(HITEM item);
BOOL OutlIsScopeOwnerItem(HITEM item);

// Searches. A path is a list of types ended by 0 (the item reached) or -1 (its first child).
HITEM OutlFindChild(HITEM item, WORD type, BOOL deep);
HITEM OutlFindChildIn(HITEM item, WORD type, BOOL deep);
HITEM OutlFindDescendant(HITEM item, WORD type);
HITEM OutlFindPath(HITEM item, std::initializer_list<int> path);
HITEM OutlGetTableColumn(HITEM tableItem, int n);
HITEM OutlFindAttrHolder(HITEM item, WORD attrType);
// The first child (pre-order when recursing) or sibling from item on, of that type (0: any),
// whose entry with tag holds the len bytes of value (an entry of another length never matches,
// so the comparison stays inside the caller's buffer).
HITEM OutlFindChildByAttr(HITEM parent, WORD type, BYTE tag, const BYTE* value, WORD len, BOOL recurse);
HITEM OutlFindSiblingByAttr(HITEM item, WORD type, BYTE tag, const BYTE* value, WORD len);
// The child of that type that has children; for a class definition whose own is missing or
// empty, the first found along its Derived From list (bases by their HITEM entry when byId, else
// by name), for a class-related item the one of its class. 0 when none has children.
HITEM OutlFindAttrItemViaClass(HITEM item, WORD type, BOOL byId);
BOOL OutlIsClassToolBar(HITEM item);
// Format numbers: the formats named under Global Declarations > Formats are -2, -3 ... in
// order; the run-time format pool (set by the run time) numbers its own below them.
int OutlFindFormat(const char* name);
BOOL OutlFormatName(int number, char* buffer, int cbBuffer);
struct OutlFormatPool {
  int (*find)(const char* name, int below);           // number, or -1
  BOOL (*name)(int number, char* buffer, int cbBuffer);
};
void OutlSetFormatPool(const OutlFormatPool* pool);

// Walkers: each stops and answers FALSE as soon as fn answers FALSE.
typedef std::function<BOOL(HITEM)> OutlWalkFn;
BOOL OutlWalkWindowChildren(HITEM window, const OutlWalkFn& fn, BOOL recurse, BOOL withToolBar);
BOOL OutlEnumWindows(const OutlWalkFn& fn, BOOL withMdiChildren, BOOL withMdiContents, BOOL withControls);
BOOL OutlWalkInternalFunctions(HITEM parent, const OutlWalkFn& fn);
BOOL OutlWalkExternalFunctions(const OutlWalkFn& fn);
BOOL OutlWalkResources(const OutlWalkFn& fn);
// The named menus (Menu and Windows Menu definitions) visible from item, innermost scope first.
BOOL OutlEnumNamedMenus(HITEM item, const OutlWalkFn& fn);
BOOL OutlWalkMdiWindows(const OutlWalkFn& fn, BOOL onWindow, BOOL onToolBar, BOOL recurse);

// Insertion and deletion. *row (when given) receives the display row to show, 0 when none.
HITEM OutlInsertItem(HITEM parent, HITEM after, WORD type, int* row, BOOL makeDefaults, BOOL quiet,
                     BOOL ownHeap);
HITEM OutlInsertSiblingAfter(HITEM item, WORD type, int* row);
HITEM OutlInsertLastChild(HITEM parent, WORD type, int* row);
BOOL OutlCreateDefaultChildren(HITEM item, WORD type);
BOOL OutlCanAddChild(HITEM item, WORD childType, BOOL allowAttrs);
BOOL OutlIsChildAllowed(HITEM item);
BOOL OutlCanInsertAfter(HITEM item);
HITEM DocSegForNewWindowItem(HITEM parent, BOOL* shared);
BOOL OutlDeleteItem(HITEM item);
BOOL OutlDeleteTree(HITEM item, BOOL wholeHeap);
// Hands the children of from (their records, clones included) to to, behind its last child,
// whatever their types; both items must lie in one heap (FALSE, nothing moved, otherwise).
// Row counts are the caller's.
BOOL OutlMoveChildren(HITEM from, HITEM to);
// Relinks an item among its siblings: after the sibling after, or first under its parent when
// after is 0. An only child stays where it is; row counts do not change. FALSE when after is no
// sibling of the item or either has no place in the tree.
BOOL OutlRelinkAfter(HITEM item, HITEM after);
// The bytes a subtree takes in its heap: 19 per item record plus its value data. Items that
// already live in heaps of their own (behind clones) are not counted.
DWORD OutlSubtreeBytes(HITEM item);
// Moves an item and its subtree into a new item heap of its own: the records and values are
// copied, a clone takes the item's place among its siblings and the original records are
// freed (their resource references pass to the copies). Returns the moved item (the new heap's
// root), 0 when the item cannot be moved (the document root, a heap root, a clone target, an
// item with class attribute stores below it) or memory runs out; the tree is then unchanged.
HITEM OutlMoveToOwnHeap(HITEM item);
// Every line below item except Remark and text lines becomes a text line (TextItem) holding
// its label and value text.
BOOL OutlCommentOutTree(HITEM item);
// The statistics' share of a new item (set by the statistics; freeing has the heaps' hook).
void OutlSetItemInsertedHook(void (*fn)(HITEM item));
// While an include library is refreshed its items accept children.
void OutlSetIncludeRefresh(BOOL on);
BOOL OutlIsIncludeRefresh();
// The class attribute store's check of a new class-capable item (FALSE fails the insertion);
// the store installs AttrCheckLayout here. Returns the previous check.
typedef BOOL (*OutlLayoutCheckFn)(HITEM item);
OutlLayoutCheckFn OutlSetLayoutCheck(OutlLayoutCheckFn check);

// Rows.
int OutlGetOwnRows(HITEM item);
void OutlSetOwnRows(HITEM item, int rows);
int OutlGetVisibleRows(HITEM item);
void OutlAddVisibleRows(HITEM item, int delta);
int OutlItemRowSpan(HITEM item);
int OutlCountRows(HITEM item, int mode);     // 0 collapse, 1 expand one level, 2 expand all
int OutlUpdateRowCounts(int mode, HITEM item);
// Recomputes every row count from the document root when the outline's recount flag is set
// (or always with force): expanded items keep their state, collapsed ones close their subtree.
void OutlRecountRows(BOOL force);
// The deepest nesting an outline may have; walks that recurse stop there.
enum { OUTL_MAX_DEPTH = 4096 };
// Proves the links of an outline read from a file, once, before anything walks them: from the
// document root every child is a live record reached once, names its parent and the sibling
// before it, at most OUTL_MAX_DEPTH deep. Afterwards every walk up, down or along siblings ends. FALSE for a broken tree;
// a stored item count below what the tree holds is raised to it.
BOOL OutlCheckTree();
BOOL OutlMakeVisible(HITEM item);
HITEM OutlLastMadeVisible();
int OutlGetVisibleRow(HITEM item);           // 0x7FFF when hidden
BOOL OutlGetItemRow(HITEM item, int* row);   // expands as needed
HITEM OutlItemAtRow(int row, int* offset);

// RESOURCEID numbering.
struct OutlResourceIdEntry {
  HITEM item;
  WORD id;
};
WORD OutlItemResourceId(HITEM item);       // the RESOURCEID entry, 0 when absent
BOOL OutlNumberWindowItems(HITEM item);
BOOL OutlNumberWindow(HITEM window);
std::vector<OutlResourceIdEntry> OutlCollectResourceIds(HITEM window);
// The entries of a collected list that carry id.
int OutlCountResourceId(const std::vector<OutlResourceIdEntry>& list, WORD id);
WORD OutlNextResourceId();
BOOL ItypIsUnnumberedSection(WORD type);
// The tick source that seeds the RESOURCEID counter (GetTickCount unless set); setting it
// also restarts the counter.
void OutlSetResourceIdSeed(DWORD (*ticks)());
