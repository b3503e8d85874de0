// Selection and statistics of the current outline. The counters and the weighted total live in
// the outline record and follow every insertion, freeing and type change of an item; the
// selection is the marked flag of sibling items under the record's selection parent, or, after
// the Application Description item was selected, the record's all-marked state, in which every
// item but the document root counts as selected without any flag being set.
#include "outline/select.h"

#include "outline/doc.h"
#include "outline/itype.h"
#include "outline/tree.h"

namespace {

constexpr WORD kWeightedTotalMin = 500;   // a compile mark from here on is its own progress total

BYTE* Record() { return DocCurRecord(); }

BYTE* Item(HITEM item) { return item ? IhpHandleToPtr(item) : nullptr; }

bool AllMarked() {
  BYTE* r = Record();
  return r && (GetWord(r, drStateFlags) & DOCS_ALL_MARKED);
}

void SetAllMarked(bool on) {
  BYTE* r = Record();
  if (!r) return;
  WORD f = GetWord(r, drStateFlags);
  SetWord(r, drStateFlags, on ? (WORD)(f | DOCS_ALL_MARKED) : (WORD)(f & ~DOCS_ALL_MARKED));
}

void SetMarkParent(HITEM parent) {
  if (BYTE* r = Record()) SetDword(r, drItemMarkParent, parent);
}

void AddLong(WORD offset, LONG delta) {
  if (BYTE* r = Record()) SetDword(r, offset, (DWORD)((LONG)GetDword(r, offset) + delta));
}

bool IsClone(HITEM item) {
  BYTE* p = Item(item);
  return p && (p[oiFlags] & OIF_CLONE);
}

void Inserted(HITEM item) {
  if (!IsClone(item)) OutlCountItemAdd(item, OutlItemType(item));
}

void Freed(HITEM item) {
  if (!IsClone(item)) OutlCountItemRemove(item, OutlItemType(item));
}

// Sets or clears the marked flag on the item and its subtree; the walk is iterative so a deep
// outline cannot exhaust the stack.
void MarkSubtree(HITEM top, bool on) {
  for (HITEM item = top; item;) {
    if (BYTE* p = Item(item))
      p[oiFlags] = on ? (BYTE)(p[oiFlags] | OIF_MARKED) : (BYTE)(p[oiFlags] & ~OIF_MARKED);
    HITEM next = OutlGetFirstChildRaw(item);
    if (next) {
      item = next;
      continue;
    }
    while (item != top && !(next = OutlGetNextSiblingRaw(item))) item = OutlGetParent(item);
    item = item == top ? 0 : next;
  }
}

}  // namespace

void OutlStatsInstall() {
  OutlSetItemInsertedHook(Inserted);
  OutlSetItemFreedHook(Freed);
}

int OutlStatSlot(WORD type, WORD parentType, BOOL* weighted) {
  if (weighted) *weighted = FALSE;
  if (type == 0) return -1;
  BYTE cls = ItypStatClass(type);
  if (cls == 5 && parentType == ITYP_IntReturns) return -1;
  if (weighted) *weighted = TRUE;
  switch (type) {
    case ITYP_DialogBox: return OSTAT_DIALOGS;
    case ITYP_FormWindow: return OSTAT_FORMS;
    case ITYP_TableWindow: return OSTAT_TABLES;
    case ITYP_MDIWindow: return OSTAT_MDI;
    case ITYP_ExtFunName:
    case ITYP_IntFunName: return OSTAT_FUNCTIONS;
    case ITYP_Remark:
    case ITYP_TextItem: return OSTAT_COMMENTS;
  }
  if (ItypFlags(type, 10) & ITF_WINDOW_OBJECT) return OSTAT_WINDOW_OBJECTS;
  if (cls == 4) return OSTAT_STATEMENTS;
  if (cls == 5) return OSTAT_VARIABLES;
  return -1;
}

void OutlCountItem(HITEM item, WORD type, int delta) {
  HITEM parent = OutlGetParent(item);
  BOOL weighted = FALSE;
  int slot = OutlStatSlot(type, parent ? OutlItemType(parent) : 0, &weighted);
  if (slot >= 0) AddLong((WORD)(drStats + 4 * slot), delta);
  if (weighted) AddLong(drWeightedTotal, (LONG)delta * ItypStatWeight(type));
}

void OutlCountItemAdd(HITEM item, WORD type) { OutlCountItem(item, type, 1); }
void OutlCountItemRemove(HITEM item, WORD type) { OutlCountItem(item, type, -1); }

LONG OutlGetStat(int slot) {
  BYTE* r = Record();
  return r && slot >= 0 && slot < OSTAT_COUNT ? (LONG)GetDword(r, drStats + 4 * slot) : 0;
}

LONG OutlGetWeightedTotal() {
  BYTE* r = Record();
  return r ? (LONG)GetDword(r, drWeightedTotal) : 0;
}

WORD OutlSetItemType(HITEM item, WORD type) {
  BYTE* p = Item(item);
  if (!p) return 0;
  WORD old = GetWord(p, oiType);
  if (old == type) return old;
  OutlCountItemRemove(item, old);
  if ((p = Item(item))) SetWord(p, oiType, type);
  OutlCountItemAdd(item, type);
  DocSegSetDirty(HIWORD(item), TRUE);
  return old;
}

void DocSetCompileMark(BOOL ok) {
  if (BYTE* r = Record()) SetDword(r, drCompileMark, ok ? 0 : 0xFFFFFFFFu);
}

LONG DocGetCompileProgressTotal() {
  BYTE* r = Record();
  if (!r) return 0;
  LONG mark = (LONG)GetDword(r, drCompileMark);
  if (mark == -1) return (LONG)GetDword(r, drWeightedTotal);
  return mark >= kWeightedTotalMin ? mark : 0;
}

void OutlNoteCompiledItem(HITEM item) {
  WORD type = OutlItemType(item);
  if (!type || ItypStatWeight(type) != 0) return;
  ItypSetStatWeight(type, 1);
  AddLong(drWeightedTotal, 1);
}

// ---- selection --------------------------------------------------------------------------------

HITEM OutlSelectionParent() {
  BYTE* r = Record();
  return r ? GetDword(r, drItemMarkParent) : 0;
}

BOOL OutlIsSelected(HITEM item) {
  if (!item || item == OutlDocRoot()) return FALSE;
  if (AllMarked()) return TRUE;
  BYTE* p = Item(item);
  return p && (p[oiFlags] & OIF_MARKED);
}

void OutlMarkTree(HITEM item, BOOL on) {
  if (!item) return;
  if (OutlItemType(item) == ITYP_Application) {
    // The application item stands for the whole outline: the state flag, not item flags.
    SetAllMarked(on);
    if (on) {
      SetMarkParent(OutlDocRoot());
    } else {
      SetMarkParent(0);
      MarkSubtree(item, false);
    }
    return;
  }
  MarkSubtree(item, on);
}

void OutlSelectFrom(HITEM item, BOOL on, HITEM parent) {
  OutlMarkTree(item, on);
  SetMarkParent(parent);
}

BOOL OutlToggleSelection(HITEM item) {
  if (!item || item == OutlDocRoot() || !Record()) return FALSE;
  HITEM parent = OutlGetParent(item);
  HITEM markParent = OutlSelectionParent();
  if (!OutlIsSelected(item)) {
    if (markParent && markParent != parent) return FALSE;
    OutlMarkTree(item, TRUE);
    if (!AllMarked()) SetMarkParent(parent);
    return TRUE;
  }
  if (OutlIsSelected(parent)) return FALSE;
  OutlMarkTree(item, FALSE);
  if (!OutlNextSelected(OutlDocRoot())) SetMarkParent(0);
  return TRUE;
}

HITEM OutlNextSelected(HITEM item) {
  HITEM parent = OutlSelectionParent();
  if (!parent) return 0;
  // Every line can be selected, comment and text lines too: the walk passes over none of them.
  HITEM c = item == OutlDocRoot() || !item ? OutlGetFirstChildRaw(parent) : OutlGetNextSiblingRaw(item);
  for (; c; c = OutlGetNextSiblingRaw(c))
    if (OutlIsSelected(c)) return c;
  return 0;
}

HITEM OutlLastSelected() {
  HITEM last = 0;
  for (HITEM c = OutlNextSelected(OutlDocRoot()); c; c = OutlNextSelected(c)) last = c;
  return last;
}

int OutlCountSelected(HITEM item) {
  int n = 0;
  for (HITEM c = OutlNextSelected(item); c; c = OutlNextSelected(c)) n++;
  return n;
}

BOOL OutlForEachSelected(const std::function<BOOL(HITEM)>& fn) {
  for (HITEM c = OutlNextSelected(OutlDocRoot()); c;) {
    HITEM next = OutlNextSelected(c);   // fn may deselect c
    if (!fn(c)) return FALSE;
    c = next;
  }
  return TRUE;
}

void OutlUnselectAll() {
  if (AllMarked()) {
    if (HITEM app = OutlFindChild(OutlDocRoot(), ITYP_Application, FALSE)) OutlMarkTree(app, FALSE);
    SetAllMarked(false);
  }
  for (HITEM c = OutlNextSelected(OutlDocRoot()); c;) {
    HITEM next = OutlNextSelected(c);
    OutlToggleSelection(c);
    c = next;
  }
  SetMarkParent(0);
}

int OutlUpdateSelectedRowCounts(int mode) {
  int total = 0;
  OutlForEachSelected([&](HITEM item) {
    total += OutlUpdateRowCounts(mode, item);
    return TRUE;
  });
  return total;
}

HITEM OutlWindowObjectOfSelection(HITEM item) {
  HITEM next = OutlNextSelected(item);
  return next ? OutlFindWindowObjectAncestor(next, TRUE) : 0;
}
