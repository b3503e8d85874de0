// Copying items and subtrees inside an outline and between outlines, the replacement of the
// outline record's references by a copy's, and moving a subtree out of a full shared segment.
// Each copy runs with the destination outline current and reads the source with its own outline
// current; the current outline is the caller's again on return.
#include "outline/copy.h"

#include <vector>

#include "outline/attr.h"
#include "outline/doc.h"
#include "outline/itype.h"
#include "outline/notify.h"
#include "outline/tree.h"

namespace {

struct InDoc {
  HOUTLINE prev;
  explicit InDoc(HOUTLINE outline) : prev(outline ? DocSetCurrent(outline) : DocGetCurrent()) {}
  ~InDoc() { DocSetCurrent(prev); }
};

const DocItemRefHook* g_refHook;

// The record bits that describe the slot rather than the item: they stay the new record's.
constexpr BYTE kSlotFlags = OIF_FREE | OIF_INLINE | OIF_CLONE | OIF_ROOT;
constexpr BYTE kSlotFlags2 = OIF2_CLONE_TARGET;

struct SourceRecord {
  WORD type = 0;
  BYTE flags = 0, flags2 = 0, ownRows = 0;
  WORD visibleRows = 0;
  BOOL heapRoot = FALSE;
};

BOOL ReadSource(HOUTLINE src, HITEM item, SourceRecord* out) {
  InDoc in(src);
  BYTE* p = IhpHandleToPtr(item);
  if (!p || LOWORD(item) < IHP_FIRST_ITEM || (p[oiFlags] & OIF_FREE)) return FALSE;
  out->type = GetWord(p, oiType);
  out->flags = p[oiFlags];
  out->flags2 = p[oiFlags2];
  out->ownRows = p[oiOwnRows];
  out->visibleRows = GetWord(p, oiVisibleRows);
  out->heapRoot = OutlIsHeapRoot(item);
  return out->type != 0;
}

HOUTLINE Resolve(HOUTLINE outline) { return outline ? outline : DocGetCurrent(); }

HITEM CopyTree(HOUTLINE dst, HITEM parent, HITEM after, HOUTLINE src, HITEM item, BOOL note,
               BOOL ownHeap, int depth, BOOL filtered, BOOL withChildWindows, BOOL withActions) {
  if (depth > OUTL_MAX_DEPTH) return 0;
  HITEM copy = OutlCopyItem(dst, parent, after, src, item, FALSE, ownHeap);
  if (!copy) return 0;
  InDoc in(dst);
  BYTE* p = IhpHandleToPtr(copy);
  if (filtered) {
    p[oiFlags] &= (BYTE)~OIF_MARKED;
    SetWord(p, oiVisibleRows, 0);
  }
  if (note || filtered) OutlNoteItemChange(ATTR_OWN, copy, OutlItemType(copy), FALSE);
  if (filtered) {
    BYTE f12 = ItypFlags(OutlItemType(copy), 12);
    if ((f12 & ITF_CONTAINER) && !withChildWindows) return copy;
    if ((f12 & ITF_ACTION_LIST) && !withActions) return copy;
  }
  std::vector<HITEM> children;
  {
    InDoc s(src);
    for (HITEM c = OutlGetFirstChildRaw(item); c; c = OutlGetNextSiblingRaw(c)) children.push_back(c);
  }
  HITEM prev = 0;
  for (HITEM c : children) {
    HITEM cc = CopyTree(dst, copy, prev, src, c, note, FALSE, depth + 1, filtered, withChildWindows,
                        withActions);
    if (!cc) {
      OutlDeleteTree(copy, FALSE);
      return 0;
    }
    prev = cc;
  }
  return copy;
}

}  // namespace

HITEM OutlCopyItem(HOUTLINE dstOutline, HITEM parent, HITEM after, HOUTLINE srcOutline, HITEM src,
                   BOOL clearResourceId, BOOL ownHeap) {
  HOUTLINE dst = Resolve(dstOutline), from = Resolve(srcOutline);
  SourceRecord s;
  if (!ReadSource(from, src, &s)) return 0;
  InDoc in(dst);
  HITEM copy = OutlInsertItem(parent, after, s.type, nullptr, FALSE, TRUE, ownHeap || s.heapRoot);
  if (!copy) return 0;
  BYTE* p = IhpHandleToPtr(copy);
  p[oiFlags] = (BYTE)((p[oiFlags] & kSlotFlags) | (s.flags & ~kSlotFlags));
  p[oiFlags2] = (BYTE)((p[oiFlags2] & kSlotFlags2) | (s.flags2 & ~kSlotFlags2));
  p[oiOwnRows] = s.ownRows;
  SetWord(p, oiVisibleRows, s.visibleRows);
  // A clone target in a shared segment finds its clone through its HITEM entry: that link is
  // the copy's own, not the source's.
  BYTE link[4];
  BOOL keepLink = (p[oiFlags2] & OIF2_CLONE_TARGET) && !OutlIsHeapRoot(copy) &&
                  AttrGet(copy, ATAG_HITEM, link, 4);
  BOOL ok = AttrCopyDataToDoc(dst, from, copy, src);
  if (ok && keepLink) ok = AttrSet(copy, ATAG_HITEM, link, 4);
  if (ok && clearResourceId && AttrHasTag(copy, ATAG_RESOURCEID))
    ok = AttrRemoveTagInDoc(0, copy, ATAG_RESOURCEID);
  if (ok && AttrHasTag(copy, ATAG_FDXB)) {
    BYTE zero[8] = {};
    ok = AttrSet(copy, ATAG_FDXB, zero, AttrTagSize(ATAG_FDXB));
  }
  if (!ok) {
    OutlDeleteTree(copy, FALSE);
    return 0;
  }
  return copy;
}

HITEM OutlCopyTree(HOUTLINE dstOutline, HITEM parent, HITEM after, HOUTLINE srcOutline, HITEM src,
                   BOOL noteChanges, BOOL, BOOL ownHeap) {
  return CopyTree(Resolve(dstOutline), parent, after, Resolve(srcOutline), src, noteChanges, ownHeap,
                  0, FALSE, TRUE, TRUE);
}

HITEM OutlCopyTreeToDoc(HOUTLINE dstOutline, HITEM parent, HITEM after, HOUTLINE srcOutline,
                        HITEM src, BOOL withChildWindows, BOOL withActions) {
  HOUTLINE dst = Resolve(dstOutline);
  {
    InDoc in(dst);
    OutlUpdateRowCounts(0, parent);
  }
  HITEM copy = CopyTree(dst, parent, after, Resolve(srcOutline), src, TRUE, FALSE, 0, TRUE,
                        withChildWindows, withActions);
  InDoc in(dst);
  OutlUpdateRowCounts(0, parent);
  return copy;
}

void DocSetItemRefHook(const DocItemRefHook* hook) { g_refHook = hook; }

void DocReplaceItemRef(HITEM newItem, HITEM old) {
  if (BYTE* rec = DocCurRecord()) {
    for (WORD field : {drItemTop, drItemEdit, drItemMarkParent})
      if (GetDword(rec, field) == old) SetDword(rec, field, newItem);
  }
  if (g_refHook && g_refHook->get && g_refHook->get() == old) g_refHook->set(newItem);
}

HITEM DocReplaceItemRefs(HITEM newItem, HITEM old, HITEM item) {
  HITEM found = 0;
  // Both subtrees in parallel: the copy has the same shape as the original.
  std::vector<std::pair<HITEM, HITEM>> stack{{old, newItem}};
  while (!stack.empty()) {
    auto [o, n] = stack.back();
    stack.pop_back();
    if (o == item) found = n;
    DocReplaceItemRef(n, o);
    if (stack.size() > 0x10000) break;
    for (HITEM oc = OutlGetFirstChildRaw(o), nc = OutlGetFirstChildRaw(n); oc && nc;
         oc = OutlGetNextSiblingRaw(oc), nc = OutlGetNextSiblingRaw(nc))
      stack.push_back({oc, nc});
  }
  return found;
}

HITEM OutlLocalizeIncludedItem(HITEM item, void (*removing)(HITEM old)) {
  WORD seg = HIWORD(item);
  if (!item || DocSegGetSize(seg) < 0x8000) return item;
  // The clone target at the top of the item's subtree inside the segment.
  HITEM top = item;
  for (HITEM p = OutlGetParent(top); p && HIWORD(p) == seg; p = OutlGetParent(p)) top = p;
  BYTE* tp = IhpHandleToPtr(top);
  if (!tp || !(tp[oiFlags2] & OIF2_CLONE_TARGET) || OutlIsHeapRoot(top)) return item;
  // The segment must be shared by more than one subtree.
  BYTE* heap = DocSegLockPtr(seg);
  if (!heap) return item;
  int targets = 0;
  for (WORD u = GetWord(heap, ohFirstItem) + IHP_SLOT_UNITS; u < GetWord(heap, ohItemLimit);
       u += IHP_SLOT_UNITS) {
    BYTE* p = IhpUnitPtr(heap, u);
    if (!(p[oiFlags] & OIF_FREE) && (p[oiFlags2] & OIF2_CLONE_TARGET)) targets++;
  }
  if (targets < 2) return item;
  HITEM parent = OutlGetParent(top);
  int before = OutlGetVisibleRows(parent);
  HITEM copy = OutlCopyTree(0, parent, top, 0, top, TRUE, FALSE, FALSE);
  if (!copy) return item;
  HITEM itemCopy = DocReplaceItemRefs(copy, top, item);
  if (removing) removing(top);
  OutlDeleteItem(top);
  int drop = before - OutlGetVisibleRows(parent);
  if (drop > 0) OutlAddVisibleRows(parent, drop);
  if ((heap = DocSegLockPtr(seg)) != nullptr) IhpCompact(heap, seg);
  return itemCopy ? itemCopy : item;
}
