// Change notes and item lists. A change note marks the current outline modified; a change that
// can affect compiled code drops the whole compiled state (through the compiler), any other
// change of an item that carries its own code clears that item's compiled flag. Item lists are
// moveable global blocks of {HITEM, 0} entries, grown 10 entries at a time.
#include "outline/notify.h"

#include <cstring>
#include <string>

#include "outline/attr.h"
#include "outline/doc.h"
#include "outline/itype.h"
#include "outline/tree.h"
#include "platform/win/kernel/kernel.h"

// Translates edits of outline items into the modified and compiled flags of the current outline,
// and keeps growable lists of item handles. An edit enters through OutlNoteItemChange, which
// settles the types and passes them to OutlNoteTypeChange; there the type predicates decide
// whether the whole compiled state goes or only the item's own flag. A subtree is walked only as
// long as nothing has been dropped. The flags live in the current outline's record, so the edited
// outline must be current when the note is sent. The item lists are independent of this and lock
// their block anew in each call.
static void (*g_compiledFlagHook)(BOOL on) = nullptr;
static void (*g_uncompile)() = nullptr;

void OutlSetUncompileHook(void (*fn)()) { g_uncompile = fn; }
void OutlUncompile() {
  if (g_uncompile) g_uncompile();
}

void OedSetCompiledFlag(BOOL on) {
  if (BYTE* rec = DocCurRecord()) {
    WORD f = GetWord(rec, drOutlineFlags);
    SetWord(rec, drOutlineFlags, on ? (f | DOCF_CURRENT) : (f & ~DOCF_CURRENT));
  }
  if (g_compiledFlagHook) g_compiledFlagHook(on);
}

static WORD Flags() {
  BYTE* rec = DocCurRecord();
  return rec ? GetWord(rec, drOutlineFlags) : 0;
}

static void SetModified() {
  if (BYTE* rec = DocCurRecord()) SetWord(rec, drOutlineFlags, GetWord(rec, drOutlineFlags) | DOCF_MODIFIED);
}

BOOL OutlIsCompiledKind(WORD type) { return ItypStatWeight(type) != 0; }

// TRUE means that a change of this type leaves compiled code valid: OutlNoteTypeChange drops the
// compiled state on FALSE. Types not named here give FALSE when they may stand under
// ITYP_SelectInclude or have a statistics weight other than 0.
BOOL OutlTypeAffectsCode(WORD type) {
  switch (type) {
    case 0:
    case ITYP_BreakStmt: case ITYP_ElseIfStmt: case ITYP_ElseStmt: case ITYP_FunctionCall:
    case ITYP_IfStmt: case ITYP_JumpStmt: case ITYP_OnSqlError: case ITYP_ReturnStmt:
    case ITYP_SetStmt:
    case ITYP_BkgdText: case ITYP_Frame: case ITYP_Line: case ITYP_IconFile: case ITYP_PictFile:
    case ITYP_PictStore: case ITYP_PictFile2: case ITYP_BaseClassRef:
      return TRUE;
    case ITYP_LoopStmt: case ITYP_WhileStmt: case ITYP_IncludeFile: case ITYP_SelectInclude:
    case ITYP_DBInclude:
      return FALSE;
    default:
      break;
  }
  if (ItypAllowsChild(ITYP_SelectInclude, type)) return FALSE;
  return ItypStatWeight(type) == 0;
}

BOOL OutlNoteTypeChange(WORD attrType, HITEM item, WORD itemType) {
  if (itemType == ATTR_OWN) itemType = OutlItemType(item);
  BOOL dropped = FALSE;
  // An attrType of 0 means that no single attribute is concerned, so the item's type decides
  // alone.
  if ((attrType && !OutlTypeAffectsCode(attrType)) || !OutlTypeAffectsCode(itemType)) {
    if (Flags() & DOCF_COMPILED) OutlUncompile();
    if (Flags() & DOCF_CURRENT) OedSetCompiledFlag(FALSE);
    // Set even if nothing was compiled: the result tells callers to look no further, not that
    // OutlUncompile ran.
    dropped = TRUE;
  } else if (OutlIsCompiledKind(itemType)) {
    OutlSetCompiled(item, FALSE);
    if (Flags() & DOCF_CURRENT) OedSetCompiledFlag(FALSE);
  }
  SetModified();
  return dropped;
}

// Goes depth first and stops at the first item that drops the whole state, because the rest could
// not drop more.
BOOL OutlNoteSubtreeChange(HITEM firstChild) {
  for (HITEM c = firstChild; c; c = OutlGetNextSiblingRaw(c)) {
    if (OutlNoteTypeChange(0, c, ATTR_OWN)) return TRUE;
    if (OutlNoteSubtreeChange(OutlGetFirstChildRaw(c))) return TRUE;
  }
  return FALSE;
}

static void (*g_changeHook)() = nullptr;

void (*OutlSetItemChangeHook(void (*fn)()))() {
  void (*previous)() = g_changeHook;
  g_changeHook = fn;
  return previous;
}

void OutlNoteItemChange(WORD type, HITEM item, WORD itemType, BOOL subtree) {
  if (!DocCurRecord()) return;
  if (g_changeHook) g_changeHook();
  if (!item) {
    SetModified();
    return;
  }
  if (itemType == ATTR_OWN) itemType = OutlItemType(item);
  if (itemType == ITYP_Insert) {
    if (type == 0) {
      SetModified();
      return;
    }
  }
  // OutlTypeAffectsCode gives TRUE for ITYP_SetStmt, so this attribute never drops the compiled
  // state by itself; the item's type still can.
  if (type == ITYP_Insert) type = ITYP_SetStmt;
  if (OutlNoteTypeChange(type, item, itemType)) return;
  if (subtree) OutlNoteSubtreeChange(OutlGetFirstChildRaw(item));
}

// ---- item lists -------------------------------------------------------------------------------

enum : WORD { ilCapacity = 0, ilCount = 2, ilFirst = 4, IL_ENTRY = 6, IL_START = 40, IL_GROW = 60 };

OUTLITEMLIST OutlItemListNew() {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, IL_START);
  BYTE* p = h ? (BYTE*)GlobalLock(h) : nullptr;
  if (!p) {
    if (h) GlobalFree(h);
    return 0;
  }
  // Ten bytes are held back, 4 for the header words and 6 for a zero entry behind the last item:
  // (40 - 10) / 6 = 5 entries.
  SetWord(p, ilCapacity, (IL_START - 10) / IL_ENTRY);
  GlobalUnlock(h);
  return h;
}

void OutlItemListFree(OUTLITEMLIST list) {
  if (list) GlobalFree(list);
}

BOOL AttrVisitedAdd(OUTLITEMLIST list, HITEM item) {
  BYTE* p = list ? (BYTE*)GlobalLock(list) : nullptr;
  if (!p) return FALSE;
  WORD cap = GetWord(p, ilCapacity), n = GetWord(p, ilCount);
  // Grows early to keep room for the zero entry: at a capacity of 5 the fourth item (n = 3)
  // already triggers it. The block is unlocked first so that GlobalReAlloc can move it; if that
  // fails, the list keeps its old entries.
  if (n + 2 >= cap || n >= cap) {
    DWORD size = GlobalSize(list) + IL_GROW;
    GlobalUnlock(list);
    if (!GlobalReAlloc(list, size, GMEM_MOVEABLE | GMEM_ZEROINIT)) return FALSE;
    p = (BYTE*)GlobalLock(list);
    if (!p) return FALSE;
    cap = (WORD)((GlobalSize(list) - 10) / IL_ENTRY);
    SetWord(p, ilCapacity, cap);
  }
  SetDword(p, ilFirst + n * IL_ENTRY, item);
  SetWord(p, ilFirst + n * IL_ENTRY + 4, 0);
  SetWord(p, ilCount, (WORD)(n + 1));
  memset(p + ilFirst + (n + 1) * IL_ENTRY, 0, IL_ENTRY);
  GlobalUnlock(list);
  return TRUE;
}

HITEM AttrVisitedEntry(OUTLITEMLIST list, int n) {
  BYTE* p = list ? (BYTE*)GlobalLock(list) : nullptr;
  if (!p) return 0;
  HITEM item = n >= 0 && n < GetWord(p, ilCount) ? GetDword(p, ilFirst + n * IL_ENTRY) : 0;
  GlobalUnlock(list);
  return item;
}

int OutlItemListCount(OUTLITEMLIST list) {
  BYTE* p = list ? (BYTE*)GlobalLock(list) : nullptr;
  if (!p) return 0;
  int n = GetWord(p, ilCount);
  GlobalUnlock(list);
  return n;
}

BOOL OutlItemListHas(OUTLITEMLIST list, HITEM item) {
  int n = OutlItemListCount(list);
  for (int i = 0; i < n; i++)
    if (AttrVisitedEntry(list, i) == item) return TRUE;
  return FALSE;
}

int OutlItemListFind(OUTLITEMLIST list, const char* text) {
  if (!text) return -1;
  int n = OutlItemListCount(list);
  for (int i = 0; i < n; i++) {
    WORD len = 0;
    const char* t = AttrGetItemValueText(AttrVisitedEntry(list, i), ATTR_OWN, FALSE, &len);
    if (std::string(t, len) == text) return i;
  }
  return -1;
}

// An empty text gives -1 at once, so it never matches an entry whose value is empty.
int OutlItemListFindAttr(OUTLITEMLIST list, HITEM item, WORD type) {
  WORD len = 0;
  std::string text = AttrGetItemValueText(item, type, FALSE, &len);
  if (text.empty()) return -1;
  return OutlItemListFind(list, text.c_str());
}
