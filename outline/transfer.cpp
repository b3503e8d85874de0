// Transfer outlines: copying the selection out with its anchors, pasting it back by command,
// freeing it. The anchor list lives in a plain segment of the transfer outline named by its
// record's anchor word.
#include "outline/transfer.h"

#include <vector>

#include "outline/attr.h"
#include "outline/copy.h"
#include "outline/doc.h"
#include "outline/itype.h"
#include "outline/select.h"
#include "outline/tree.h"

namespace {

// Makes an outline current for one scope and puts the previous one back on exit, early returns
// included. The item helpers work on the current outline, so each step inside a transfer outline
// is bracketed by one of these. Passing 0 keeps the current outline.
struct InDoc {
  HOUTLINE prev;
  explicit InDoc(HOUTLINE outline) : prev(outline ? DocSetCurrent(outline) : DocGetCurrent()) {}
  ~InDoc() { DocSetCurrent(prev); }
};

void MarkItem(HITEM item, BOOL on) {
  if (BYTE* p = IhpHandleToPtr(item)) p[oiFlags] = (BYTE)(on ? p[oiFlags] | OIF_MARKED : p[oiFlags] & ~OIF_MARKED);
}

// Entry 0 is the source parent, followed by one anchor per copied item and a closing 0. The last
// 40 bytes of the segment size are not read as entries, and a segment smaller than that gives an
// empty list.
std::vector<DWORD> ReadAnchors(HOUTLINE t) {
  std::vector<DWORD> out;
  InDoc in(t);
  BYTE* rec = DocCurRecord();
  WORD seg = rec ? GetWord(rec, drAnchorSeg) : 0;
  BYTE* p = seg ? DocSegRootPtr(seg) : nullptr;
  DWORD size = seg ? DocSegGetSize(seg) : 0;
  if (!p || size < 40) return out;
  for (DWORD off = 0; off + 4 <= size - 40; off += 4) {
    DWORD a = GetDword(p, off);
    out.push_back(a);
    // A zero further forward does not end the list: it marks an item that directly followed the
    // one copied before it.
    if (out.size() > 1 && a == 0 && off + 8 > size - 40) break;
  }
  return out;
}

// Where one top-level item goes for a command: parent and predecessor; FALSE when refused.
BOOL Place(UINT command, DWORD anchor, HITEM srcParent, HITEM prevParent, HITEM prevPasted,
           BOOL first, BOOL execute, HITEM* parent, HITEM* after) {
  // A zero anchor means the item belongs to the same run as the one before, so it follows that one
  // whatever the command is.
  if (!first && anchor == 0) {
    *parent = prevParent;
    *after = prevPasted;
    return TRUE;
  }
  HITEM a = anchor == DOC_ANCHOR_FIRST ? 0 : anchor;
  switch (command) {
    case DOC_PASTE_AT_ANCHORS:
      *parent = srcParent;
      *after = a;
      return TRUE;
    case DOC_MOVE_LEFT:
      *parent = OutlGetParent(srcParent);
      *after = first ? srcParent : prevPasted;
      return *parent != 0;
    case DOC_MOVE_RIGHT:
      // The unselected sibling before the run becomes the new parent, so a run at the head of its
      // list cannot move right.
      if (!a) return FALSE;
      *parent = a;
      *after = OutlGetLastChildRaw(a);
      return TRUE;
    case DOC_MOVE_DOWN: {
      // With siblings A, B, C and B selected, the anchor is A. While B is still in place, next is
      // B and a follower (C) must exist; once B is gone, next is C and B goes behind it.
      HITEM next = a ? OutlGetNextSiblingRaw(a) : OutlGetFirstChildRaw(srcParent);
      if (!next || (!execute && !OutlGetNextSiblingRaw(next))) return FALSE;
      *parent = srcParent;
      *after = next;
      return TRUE;
    }
    case DOC_MOVE_UP:
      // With A, B, C and C selected, the anchor is B and the predecessor becomes A, giving A, C,
      // B. If the anchor is the first child, the predecessor is 0.
      if (!a || !ItypAllowsChild(OutlItemType(srcParent), OutlItemType(a))) return FALSE;
      *parent = srcParent;
      *after = OutlGetPrevSiblingRaw(a);
      return TRUE;
  }
  return FALSE;
}

// Negative means no limit. Otherwise the item at this index counts as a failed copy, except when
// pasting at the anchors.
int g_pasteLimit = -1;

}  // namespace

void DocTransferSetPasteLimit(int items) { g_pasteLimit = items; }

// Returns a block holding only the transfer outline's handle, or 0 when nothing is selected or a
// step fails. In window mode the copy starts at the enclosing window object, which is taken
// whether or not it is selected itself.
HGLOBAL DocTransferCopy(BOOL windowMode) {
  HITEM selParent = OutlSelectionParent();
  int n = OutlCountSelected(OutlDocRoot());
  if (!selParent || n == 0) return 0;
  HITEM start = OutlGetFirstChildRaw(selParent), srcParent = selParent;
  HITEM window = 0;
  DWORD anchor = DOC_ANCHOR_FIRST;
  if (windowMode) {
    window = OutlWindowObjectOfSelection(OutlDocRoot());
    if (!window) return 0;
    srcParent = OutlGetParent(window);
    HITEM prev = OutlGetPrevSiblingRaw(window);
    anchor = prev ? prev : DOC_ANCHOR_FIRST;
    start = window;
    n++;
  }
  HOUTLINE src = DocGetCurrent();
  HOUTLINE t = DocNew(0, TRUE, TRUE);
  DocSetCurrent(src);
  if (!t) return 0;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE, 2);
  BYTE* b = block ? (BYTE*)GlobalLock(block) : nullptr;
  if (!b) {
    if (block) GlobalFree(block);
    DocFree(t);
    return 0;
  }
  SetWord(b, 0, t);
  GlobalUnlock(block);
  std::vector<DWORD> anchors{srcParent};
  BOOL ok = TRUE;
  HITEM last = 0, troot = 0;
  {
    InDoc in(t);
    troot = OutlDocRoot();
    // Room for the source parent, n anchors and the closing 0: three items need 5 entries, 20
    // bytes.
    WORD seg = DocSegNew((DWORD)(n + 2) * 4);
    if (seg) SetWord(DocCurRecord(), drAnchorSeg, seg);
    ok = seg != 0;
  }
  for (HITEM c = start; ok && c; c = OutlGetNextSiblingRaw(c)) {
    // An unselected sibling becomes the anchor of the next copied item. For A, b, c, D, e with b,
    // c and e selected, the anchors are A, 0, D.
    if (c != window && !OutlIsSelected(c)) {
      anchor = c;
      continue;
    }
    HITEM copy = OutlCopyTree(t, troot, last, src, c, FALSE, FALSE, FALSE);
    if (!copy) {
      ok = FALSE;
      break;
    }
    InDoc in(t);
    MarkItem(copy, TRUE);
    if (OutlIsDisplayedItem(copy)) OutlAddVisibleRows(troot, OutlItemRowSpan(copy));
    anchors.push_back(anchor);
    anchor = 0;
    last = copy;
  }
  if (ok) {
    anchors.push_back(0);
    InDoc in(t);
    BYTE* p = DocSegRootPtr(GetWord(DocCurRecord(), drAnchorSeg));
    ok = p && anchors.size() <= (size_t)n + 2;
    for (size_t i = 0; ok && i < anchors.size(); i++) SetDword(p, (WORD)(i * 4), anchors[i]);
  }
  if (!ok) {
    DocTransferFree(block);
    return 0;
  }
  return block;
}

HGLOBAL DocTransferCopySelection() { return DocTransferCopy(FALSE); }
HGLOBAL DocTransferCopyWindowOfSelection() { return DocTransferCopy(TRUE); }

HOUTLINE DocTransferOutline(HGLOBAL block) {
  BYTE* b = block ? (BYTE*)GlobalLock(block) : nullptr;
  if (!b) return 0;
  HOUTLINE t = GetWord(b, 0);
  GlobalUnlock(block);
  return t;
}

// count receives the full number of entries, source parent and closing 0 included, even when max
// cuts off what is stored.
BOOL DocTransferAnchors(HGLOBAL block, DWORD* anchors, int max, int* count) {
  HOUTLINE t = DocTransferOutline(block);
  if (!t) return FALSE;
  std::vector<DWORD> a = ReadAnchors(t);
  int n = 0;
  for (DWORD v : a) {
    if (n < max) anchors[n] = v;
    n++;
  }
  if (count) *count = n;
  return TRUE;
}

// With execute FALSE the same placement checks run but nothing is copied or unselected. A refusal
// during execution leaves the items already pasted in place.
BOOL DocTransferPaste(HGLOBAL block, UINT command, HITEM parent, HITEM after, BOOL execute) {
  HOUTLINE t = DocTransferOutline(block), dst = DocGetCurrent();
  if (!t || t == dst) return FALSE;
  std::vector<DWORD> anchors = ReadAnchors(t);
  std::vector<HITEM> items;
  {
    InDoc in(t);
    for (HITEM c = OutlGetFirstChildRaw(OutlDocRoot()); c; c = OutlGetNextSiblingRaw(c)) items.push_back(c);
  }
  // Each item needs its anchor besides the source parent; surplus entries do no harm.
  if (items.empty() || anchors.size() < items.size() + 1) return FALSE;
  HITEM srcParent = anchors[0];
  HITEM prevParent = parent, prevPasted = after;
  std::vector<HITEM> pasted;
  if (execute) OutlUnselectAll();
  // The pasted items are the selection, also when a refusal stops the paste part-way.
  auto finish = [&](BOOL ok) {
    if (execute && !pasted.empty()) {
      if (BYTE* rec = DocCurRecord()) SetDword(rec, drItemMarkParent, prevParent);
      for (HITEM p : pasted) MarkItem(p, TRUE);
    }
    return ok;
  };
  for (size_t i = 0; i < items.size(); i++) {
    WORD type;
    {
      InDoc in(t);
      type = OutlItemType(items[i]);
    }
    HITEM to = 0, behind = 0;
    // A plain paste ignores the anchors: the first item goes where the caller says, the rest line
    // up behind it.
    if (command == DOC_PASTE) {
      to = i == 0 ? parent : prevParent;
      behind = i == 0 ? after : prevPasted;
    } else if (!Place(command, anchors[i + 1], srcParent, prevParent, prevPasted, i == 0, execute, &to, &behind)) {
      return finish(FALSE);
    }
    // The predecessor must still be a child of the target parent.
    if (!to || (behind && OutlGetParent(behind) != to)) return finish(FALSE);
    WORD pt = OutlItemType(to);
    if (command == DOC_PASTE && OutlIsClassToolBar(OutlGetParent(to)) && pt == ITYP_FormContents)
      return finish(FALSE);
    // Items of an include library take pastes only while the library is refreshed.
    BOOL refresh = OutlIsIncludeRefresh();
    if (OutlIsIncludedItem(to) && !refresh) return finish(FALSE);
    BOOL asRemark = FALSE;
    if (!ItypAllowsChild(pt, type) && to != OutlDocRoot()) {
      if (type != ITYP_TextItem || !ItypAllowsChild(pt, ITYP_Remark)) return finish(FALSE);
      asRemark = TRUE;
    }
    if (!execute) {
      // Nothing was pasted, so the existing predecessor stands in for the copy when the next item
      // is checked.
      prevParent = to;
      prevPasted = behind;
      continue;
    }
    // A hidden destination is opened down to it, so that what is pasted shows.
    if (!refresh && !OutlIsItemVisible(to)) OutlMakeVisible(to);
    if (asRemark) {
      // The transfer's own line becomes the comment it is pasted as.
      InDoc in(t);
      OutlSetItemType(items[i], ITYP_Remark);
    }
    HITEM copy = g_pasteLimit >= 0 && command != DOC_PASTE_AT_ANCHORS && (int)i >= g_pasteLimit
                     ? 0 : OutlCopyTree(dst, to, behind, t, items[i], TRUE, FALSE, FALSE);
    if (!copy) return finish(FALSE);
    if (OutlIsItemVisible(to) && OutlIsDisplayedItem(copy)) {
      // A parent already showing rows grows by the copy's span; one showing none is expanded by
      // one level instead.
      if (OutlGetVisibleRows(to) > 0) OutlAddVisibleRows(to, OutlItemRowSpan(copy));
      else if (!refresh) OutlUpdateRowCounts(1, to);
    }
    // The copies come marked from the transfer: only those under the last parent stay selected.
    if (to != prevParent && !pasted.empty()) {
      // Selected items must share one parent.
      for (HITEM p : pasted) OutlMarkTree(p, FALSE);
      pasted.clear();
    }
    pasted.push_back(copy);
    prevParent = to;
    prevPasted = copy;
  }
  return finish(TRUE);
}

// Zeroes the handle but keeps the block, so a second call finds no outline and does nothing.
void DocTransferFreeRecord(HGLOBAL block) {
  HOUTLINE t = DocTransferOutline(block);
  if (!t) return;
  HOUTLINE cur = DocGetCurrent();
  DocFree(t);
  if (cur != t) DocSetCurrent(cur);
  if (BYTE* b = (BYTE*)GlobalLock(block)) {
    SetWord(b, 0, 0);
    GlobalUnlock(block);
  }
}

void DocTransferFree(HGLOBAL block) {
  if (!block) return;
  DocTransferFreeRecord(block);
  GlobalFree(block);
}

BOOL OutlDeleteSelection() {
  std::vector<HITEM> selected;
  // Collected up front, because deleting an item would break the sibling walk.
  for (HITEM c = OutlNextSelected(OutlDocRoot()); c; c = OutlNextSelected(c)) selected.push_back(c);
  if (selected.empty()) return FALSE;
  OutlUnselectAll();
  BOOL ok = TRUE;
  // The delete comes before the && so that one failure does not skip the remaining items.
  for (HITEM c : selected) ok = OutlDeleteItem(c) && ok;
  return ok;
}
