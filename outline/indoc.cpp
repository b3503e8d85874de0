// The forms for another outline: one helper makes the outline current around the call.
#include "outline/indoc.h"

#include <cstring>

#include "outline/doc.h"
#include "outline/inherit.h"
#include "outline/select.h"
#include "outline/transfer.h"
#include "outline/tree.h"

namespace {

// The forms below go through this helper. It runs f before it returns, so the lambdas can capture
// the arguments of their form by reference.
template <typename F>
auto In(HOUTLINE outline, F f) {
  return DocInOutline(outline, f);
}

}  // namespace

// Checks from the outside in: outline record, heap entry, unit, slot. Each step uses what the one
// before it has established, so the order matters.
BOOL OutlIsValidItemInDoc(HOUTLINE o, HITEM item) {
  // Tested before the switch, because DocInOutline makes the outline current without looking at
  // the handle.
  if (!item || !DocRecordPtr(o)) return FALSE;
  // The return type is spelled out because the lambda returns both FALSE and a bool expression,
  // from which no single type can be deduced.
  return In(o, [&]() -> BOOL {
    // The high word of an item handle names the heap and the low word the unit in it. The handle
    // does not say which outline it belongs to, so the lookup has to run with o current.
    const BYTE* e = DocSegEntryPtr(HIWORD(item));
    // Both flags are needed: an entry can be in use without being an item heap.
    if (!e || !(e[seFlags] & SEG_IN_USE) || !(e[seFlags2] & SEG2_ITEM_HEAP)) return FALSE;
    WORD unit = LOWORD(item);
    // Slots start at IHP_FIRST_ITEM and follow every IHP_SLOT_UNITS units. The lower bound needs
    // its own test, because a unit exactly one slot below the first also leaves remainder 0.
    if (unit < IHP_FIRST_ITEM || (unit - IHP_FIRST_ITEM) % IHP_SLOT_UNITS != 0) return FALSE;
    const BYTE* p = IhpItemPtr(HIWORD(item), unit);
    // A freed slot still has an address, so its flag decides whether the item is live.
    return p && !(p[oiFlags] & OIF_FREE);
  });
}

// heap and index are the high and low word of an item handle. The text is not copied here: the
// pointer is handed on after the previous outline is current again.
const char* AttrGetValueTextPtrInDoc(HOUTLINE o, WORD heap, WORD index, DWORD typeSel, WORD* len, int* rows) {
  return In(o, [&] { return AttrGetValueTextPtr(heap, index, typeSel, len, rows); });
}
// Copies the text while o is current, so the result does not depend on the outline afterwards. The
// caller owns the block and releases it with GlobalFree.
HGLOBAL AttrGetValueTextGlobalInDoc(HOUTLINE o, HITEM item, WORD type, WORD* len) {
  return In(o, [&]() -> HGLOBAL {
    WORD n = 0;
    const char* t = AttrGetItemValueText(item, type, FALSE, &n);
    // Set before the allocation, so that a failure leaves 0 in *len and not the length of a text
    // that was not delivered.
    if (len) *len = 0;
    // One byte more than the text, for the terminator: a text of 5 bytes asks for 6.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (DWORD)n + 1);
    char* p = block ? (char*)GlobalLock(block) : nullptr;
    // Reached when the allocation or the lock failed; in the second case there is a block to give
    // back.
    if (!p) {
      if (block) GlobalFree(block);
      return 0;
    }
    // An empty text skips the copy and still yields a block of one zero byte, which callers can
    // tell from the 0 of a failure.
    if (n && t) memcpy(p, t, n);
    // Written here whatever the source holds. With n = 5 the text fills p[0] to p[4] and the zero
    // goes to p[5]; *len stays 5.
    p[n] = 0;
    // The block is handed over unlocked, so the caller must lock it to read the text.
    GlobalUnlock(block);
    if (len) *len = n;
    return block;
  });
}
WORD AttrCopyValueTextInDoc(HOUTLINE o, HITEM item, WORD type, char* buffer, int max) {
  return In(o, [&] { return AttrCopyValueText(item, type, buffer, max); });
}
HITEM OutlFindPathInDoc(HOUTLINE o, HITEM item, std::initializer_list<int> path) {
  return In(o, [&] { return OutlFindPath(item, path); });
}
// An item handle answered by this and the following forms has a meaning only together with o; the
// same number in another outline names a different slot.
HITEM OutlGetFirstChildInDoc(HOUTLINE o, HITEM i) { return In(o, [&] { return OutlGetFirstChild(i); }); }
HITEM OutlGetFirstChildRawInDoc(HOUTLINE o, HITEM i) { return In(o, [&] { return OutlGetFirstChildRaw(i); }); }
HITEM OutlGetLastChildRawInDoc(HOUTLINE o, HITEM i) { return In(o, [&] { return OutlGetLastChildRaw(i); }); }
HITEM OutlGetNextSiblingInDoc(HOUTLINE o, HITEM i) { return In(o, [&] { return OutlGetNextSibling(i); }); }
HITEM OutlGetNextSiblingRawInDoc(HOUTLINE o, HITEM i) { return In(o, [&] { return OutlGetNextSiblingRaw(i); }); }
HITEM OutlGetPrevSiblingRawInDoc(HOUTLINE o, HITEM i) { return In(o, [&] { return OutlGetPrevSiblingRaw(i); }); }
HITEM OutlGetParentInDoc(HOUTLINE o, HITEM i) { return In(o, [&] { return OutlGetParent(i); }); }
HITEM OutlNextInTreeDisplayedInDoc(HOUTLINE o, HITEM i) { return In(o, [&] { return OutlNextInTreeDisplayed(i); }); }
HITEM OutlFindChildInDoc(HOUTLINE o, HITEM i, WORD type, BOOL deep) {
  return In(o, [&] { return OutlFindChild(i, type, deep); });
}
HITEM OutlFindAttrItemViaClassInDoc(HOUTLINE o, HITEM i, WORD type, BOOL byId) {
  return In(o, [&] { return OutlFindAttrItemViaClass(i, type, byId); });
}
HITEM OutlFindTableAncestorInDoc(HOUTLINE o, HITEM i) { return In(o, [&] { return OutlFindTableAncestor(i); }); }
HITEM OutlFindMdiAncestorInDoc(HOUTLINE o, HITEM i) { return In(o, [&] { return OutlFindMdiAncestor(i); }); }
HITEM OutlFindClassDefAncestorInDoc(HOUTLINE o, HITEM i) { return In(o, [&] { return OutlFindClassDefAncestor(i); }); }
BOOL OutlIsAncestorInDoc(HOUTLINE o, HITEM a, HITEM i) { return In(o, [&] { return OutlIsAncestor(a, i); }); }
WORD OutlItemTypeInDoc(HOUTLINE o, HITEM i) { return In(o, [&] { return OutlItemType(i); }); }
WORD OutlGetWindowKindInDoc(HOUTLINE o, HITEM i) { return In(o, [&] { return OutlGetWindowKind(i); }); }
BOOL OutlIsLumoraItemInDoc(HOUTLINE o, HITEM i) { return In(o, [&] { return OutlIsLumoraItem(i); }); }
BOOL OutlIsChildTableItemInDoc(HOUTLINE o, HITEM i) { return In(o, [&] { return OutlIsChildTableItem(i); }); }
BOOL OutlIsTopLevelItemInDoc(HOUTLINE o, HITEM i) { return In(o, [&] { return OutlIsTopLevelItem(i); }); }
BOOL OutlIsMdiChildItemInDoc(HOUTLINE o, HITEM i) { return In(o, [&] { return OutlIsMdiChildItem(i); }); }
BOOL OutlIsWindowObjectItemInDoc(HOUTLINE o, HITEM i) { return In(o, [&] { return OutlIsWindowObjectItem(i); }); }
BOOL OutlIsClassDefItemInDoc(HOUTLINE o, HITEM i) { return In(o, [&] { return OutlIsClassDefItem(i); }); }
BOOL OutlIsClassItemInDoc(HOUTLINE o, HITEM i) { return In(o, [&] { return OutlIsClassItem(i); }); }
BOOL OutlIsIncludedItemInDoc(HOUTLINE o, HITEM i) { return In(o, [&] { return OutlIsIncludedItem(i); }); }
BOOL OutlIsItemVisibleInDoc(HOUTLINE o, HITEM i) { return In(o, [&] { return OutlIsItemVisible(i); }); }
BOOL OutlIsSelectedInDoc(HOUTLINE o, HITEM i) { return In(o, [&] { return OutlIsSelected(i); }); }
HITEM OutlNextSelectedInDoc(HOUTLINE o, HITEM i) { return In(o, [&] { return OutlNextSelected(i); }); }
BOOL OutlToggleSelectionInDoc(HOUTLINE o, HITEM i) { return In(o, [&] { return OutlToggleSelection(i); }); }
BOOL OutlDeleteSelectionInDoc(HOUTLINE o) { return In(o, [&] { return OutlDeleteSelection(); }); }
// The outline stays current for the whole walk, also while fn runs, so fn can call the plain
// operations. An InDoc form called from fn makes o current again when it returns.
BOOL OutlForEachSelectedInDoc(HOUTLINE o, const std::function<BOOL(HOUTLINE, HITEM)>& fn) {
  return In(o, [&] { return OutlForEachSelected([&](HITEM item) { return fn(o, item); }); });
}
HITEM OutlInsertItemInDoc(HOUTLINE o, HITEM parent, HITEM after, WORD type, int* row, BOOL makeDefaults,
                          BOOL quiet, BOOL ownHeap) {
  return In(o, [&] { return OutlInsertItem(parent, after, type, row, makeDefaults, quiet, ownHeap); });
}
HITEM OutlInsertLastChildInDoc(HOUTLINE o, HITEM parent, WORD type, int* row) {
  return In(o, [&] { return OutlInsertLastChild(parent, type, row); });
}
HITEM OutlInsertSiblingAfterInDoc(HOUTLINE o, HITEM item, WORD type, int* row) {
  return In(o, [&] { return OutlInsertSiblingAfter(item, type, row); });
}
BOOL OutlDeleteItemInDoc(HOUTLINE o, HITEM i) { return In(o, [&] { return OutlDeleteItem(i); }); }
// The plain operation takes the mode before the item, and this form keeps that order.
int OutlUpdateRowCountsInDoc(HOUTLINE o, int mode, HITEM i) { return In(o, [&] { return OutlUpdateRowCounts(mode, i); }); }
// The lambda returns nothing, which DocInOutline passes through as void.
void OutlSetOwnRowsInDoc(HOUTLINE o, HITEM i, int rows) { In(o, [&] { OutlSetOwnRows(i, rows); }); }
int OutlGetOwnRowsInDoc(HOUTLINE o, HITEM i) { return In(o, [&] { return OutlGetOwnRows(i); }); }
BOOL OutlSetItemHwndInDoc(HOUTLINE o, HITEM i, HWND hwnd) { return In(o, [&] { return OutlSetItemHwnd(i, hwnd); }); }
HWND OutlGetItemHwndInDoc(HOUTLINE o, HITEM i) { return In(o, [&] { return OutlGetItemHwnd(i); }); }
// Fills a buffer of the caller, so the value can be used after the previous outline is current
// again.
BOOL AttrGetInDoc(HOUTLINE o, HITEM i, BYTE tag, void* buffer, WORD size) {
  return In(o, [&] { return AttrGet(i, tag, buffer, size); });
}
// Hands out the pointer that AttrFind gives, without a copy; AttrGetInDoc is the form for a value
// the caller wants to keep.
const BYTE* AttrFindInDoc(HOUTLINE o, HITEM i, BYTE tag, WORD* len) { return In(o, [&] { return AttrFind(i, tag, len); }); }
BOOL AttrSetInDoc(HOUTLINE o, HITEM i, BYTE tag, const void* data, WORD len) {
  return In(o, [&] { return AttrSet(i, tag, data, len); });
}
BOOL AttrSetExInDoc(HOUTLINE o, HITEM i, WORD type, BYTE tag, const void* data, WORD len) {
  return In(o, [&] { return AttrSetEx(i, type, tag, data, len); });
}
// No buffer size goes with this call, unlike AttrGetViaClassInDoc, so the caller must bring a
// buffer that fits the value of the tag.
BOOL AttrGetInheritedInDoc(HOUTLINE o, HITEM i, WORD type, BYTE tag, void* buffer) {
  return In(o, [&] { return AttrGetInherited(i, type, tag, buffer); });
}
BOOL AttrGetViaClassInDoc(HOUTLINE o, HITEM i, WORD type, BYTE tag, void* buffer, WORD len) {
  return In(o, [&] { return AttrGetViaClass(i, type, tag, buffer, len); });
}
WORD AttrGetChoiceInDoc(HOUTLINE o, HITEM i, WORD type, int* intValue) {
  return In(o, [&] { return AttrGetChoice(i, type, intValue); });
}
WORD AttrGetChoiceOrDefaultInDoc(HOUTLINE o, HITEM i, WORD attrType) {
  return In(o, [&] { return AttrGetChoiceOrDefault(i, attrType); });
}
WORD AttrGetChildTextInDoc(HOUTLINE o, HITEM i, WORD type, char* buffer, int size) {
  return In(o, [&] { return AttrGetChildText(i, type, buffer, size); });
}
BOOL AttrSetValueTextInDoc(HOUTLINE o, HITEM i, WORD type, const char* text, int rows, BOOL updateRows) {
  return In(o, [&] { return AttrSetValueText(i, type, text, rows, updateRows); });
}
BOOL AttrIsClassSlotInDoc(HOUTLINE o, HITEM i, WORD attrType) { return In(o, [&] { return AttrIsClassSlot(i, attrType); }); }
// Takes the item as the two words of its handle: heap is the high word, index the low word.
BOOL AttrIsInheritedForItemInDoc(HOUTLINE o, WORD heap, WORD index, WORD attrType) {
  return In(o, [&] { return AttrIsInheritedForItem(heap, index, attrType); });
}
// The plain operation behind this form is AttrGetWindowRect; the names differ.
BOOL AttrGetGeometryInDoc(HOUTLINE o, HITEM i, AttrWindowRect* rect, SIZE charSize) {
  return In(o, [&] { return AttrGetWindowRect(i, rect, charSize); });
}
// The outline given is the target: parent and after must be items of o, while the block can come
// from DocTransferCopySelectionInDoc on another outline.
BOOL DocTransferPasteInDoc(HOUTLINE o, HGLOBAL block, UINT command, HITEM parent, HITEM after, BOOL execute) {
  return In(o, [&] { return DocTransferPaste(block, command, parent, after, execute); });
}
HGLOBAL DocTransferCopySelectionInDoc(HOUTLINE o) { return In(o, [&] { return DocTransferCopySelection(); }); }
