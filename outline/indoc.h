// The forms for another outline: each makes the given outline current, calls the operation of
// the same name without "InDoc" and makes the previous outline current again, answering what the
// operation answers. The outline must name an open outline. Called by the window engine (the
// windows of an application and of its libraries), the outline built-ins and the editor.
#pragma once

#include <functional>

#include "outline/attr.h"
#include "outline/doc.h"
#include "outline/heap.h"
#include "platform/win/kernel/kernel.h"

// Runs f with the outline current and makes the previous outline current again, on every way out.
template <typename F>
auto DocInOutline(HOUTLINE outline, F f) {
  struct Restore {
    HOUTLINE prev;
    ~Restore() { DocSetCurrent(prev); }
  } restore{DocSetCurrent(outline)};
  return f();
}

// Whether a handle that came from outside names a live item: the outline's slot is in use, the
// item's heap is an item heap of that outline, and the unit is the start of a slot in use. Only
// then may the other forms be given the item.
BOOL OutlIsValidItemInDoc(HOUTLINE outline, HITEM item);

const char* AttrGetValueTextPtrInDoc(HOUTLINE outline, WORD heap, WORD index, DWORD typeSel, WORD* len,
                                     int* rows);
// The text in a new moveable global block (zero-terminated), its length in *len; 0 on failure.
HGLOBAL AttrGetValueTextGlobalInDoc(HOUTLINE outline, HITEM item, WORD type, WORD* len);
WORD AttrCopyValueTextInDoc(HOUTLINE outline, HITEM item, WORD type, char* buffer, int max);
HITEM OutlFindPathInDoc(HOUTLINE outline, HITEM item, std::initializer_list<int> path);
HITEM OutlGetFirstChildInDoc(HOUTLINE outline, HITEM item);
HITEM OutlGetFirstChildRawInDoc(HOUTLINE outline, HITEM item);
HITEM OutlGetLastChildRawInDoc(HOUTLINE outline, HITEM item);
HITEM OutlGetNextSiblingInDoc(HOUTLINE outline, HITEM item);
HITEM OutlGetNextSiblingRawInDoc(HOUTLINE outline, HITEM item);
HITEM OutlGetPrevSiblingRawInDoc(HOUTLINE outline, HITEM item);
HITEM OutlGetParentInDoc(HOUTLINE outline, HITEM item);
HITEM OutlNextInTreeDisplayedInDoc(HOUTLINE outline, HITEM item);
HITEM OutlFindChildInDoc(HOUTLINE outline, HITEM item, WORD type, BOOL deep);
HITEM OutlFindAttrItemViaClassInDoc(HOUTLINE outline, HITEM item, WORD type, BOOL byId);
HITEM OutlFindTableAncestorInDoc(HOUTLINE outline, HITEM item);
HITEM OutlFindMdiAncestorInDoc(HOUTLINE outline, HITEM item);
HITEM OutlFindClassDefAncestorInDoc(HOUTLINE outline, HITEM item);
BOOL OutlIsAncestorInDoc(HOUTLINE outline, HITEM ancestor, HITEM item);
WORD OutlItemTypeInDoc(HOUTLINE outline, HITEM item);
WORD OutlGetWindowKindInDoc(HOUTLINE outline, HITEM item);
BOOL OutlIsLumoraItemInDoc(HOUTLINE outline, HITEM item);
BOOL OutlIsChildTableItemInDoc(HOUTLINE outline, HITEM item);
BOOL OutlIsTopLevelItemInDoc(HOUTLINE outline, HITEM item);
BOOL OutlIsMdiChildItemInDoc(HOUTLINE outline, HITEM item);
BOOL OutlIsWindowObjectItemInDoc(HOUTLINE outline, HITEM item);
BOOL OutlIsClassDefItemInDoc(HOUTLINE outline, HITEM item);
BOOL OutlIsClassItemInDoc(HOUTLINE outline, HITEM item);
BOOL OutlIsIncludedItemInDoc(HOUTLINE outline, HITEM item);
BOOL OutlIsItemVisibleInDoc(HOUTLINE outline, HITEM item);
BOOL OutlIsSelectedInDoc(HOUTLINE outline, HITEM item);
HITEM OutlNextSelectedInDoc(HOUTLINE outline, HITEM item);
BOOL OutlToggleSelectionInDoc(HOUTLINE outline, HITEM item);
BOOL OutlDeleteSelectionInDoc(HOUTLINE outline);
// fn(outline, item) for every selected item, in order, while it answers TRUE.
BOOL OutlForEachSelectedInDoc(HOUTLINE outline, const std::function<BOOL(HOUTLINE, HITEM)>& fn);
HITEM OutlInsertItemInDoc(HOUTLINE outline, HITEM parent, HITEM after, WORD type, int* row,
                          BOOL makeDefaults, BOOL quiet, BOOL ownHeap);
HITEM OutlInsertLastChildInDoc(HOUTLINE outline, HITEM parent, WORD type, int* row);
HITEM OutlInsertSiblingAfterInDoc(HOUTLINE outline, HITEM item, WORD type, int* row);
BOOL OutlDeleteItemInDoc(HOUTLINE outline, HITEM item);
int OutlUpdateRowCountsInDoc(HOUTLINE outline, int mode, HITEM item);
void OutlSetOwnRowsInDoc(HOUTLINE outline, HITEM item, int rows);
int OutlGetOwnRowsInDoc(HOUTLINE outline, HITEM item);
BOOL OutlSetItemHwndInDoc(HOUTLINE outline, HITEM item, HWND hwnd);
HWND OutlGetItemHwndInDoc(HOUTLINE outline, HITEM item);
BOOL AttrGetInDoc(HOUTLINE outline, HITEM item, BYTE tag, void* buffer, WORD size);
const BYTE* AttrFindInDoc(HOUTLINE outline, HITEM item, BYTE tag, WORD* len);
BOOL AttrSetInDoc(HOUTLINE outline, HITEM item, BYTE tag, const void* data, WORD len);
BOOL AttrSetExInDoc(HOUTLINE outline, HITEM item, WORD type, BYTE tag, const void* data, WORD len);
BOOL AttrGetInheritedInDoc(HOUTLINE outline, HITEM item, WORD type, BYTE tag, void* buffer);
BOOL AttrGetViaClassInDoc(HOUTLINE outline, HITEM item, WORD type, BYTE tag, void* buffer, WORD len);
WORD AttrGetChoiceInDoc(HOUTLINE outline, HITEM item, WORD type, int* intValue);
WORD AttrGetChoiceOrDefaultInDoc(HOUTLINE outline, HITEM item, WORD attrType);
WORD AttrGetChildTextInDoc(HOUTLINE outline, HITEM item, WORD type, char* buffer, int size);
BOOL AttrSetValueTextInDoc(HOUTLINE outline, HITEM item, WORD type, const char* text, int rows,
                           BOOL updateRows);
BOOL AttrIsClassSlotInDoc(HOUTLINE outline, HITEM item, WORD attrType);
BOOL AttrIsInheritedForItemInDoc(HOUTLINE outline, WORD heap, WORD index, WORD attrType);
BOOL AttrGetGeometryInDoc(HOUTLINE outline, HITEM item, AttrWindowRect* rect, SIZE charSize);
BOOL DocTransferPasteInDoc(HOUTLINE outline, HGLOBAL block, UINT command, HITEM parent, HITEM after,
                           BOOL execute);
HGLOBAL DocTransferCopySelectionInDoc(HOUTLINE outline);
