// Class attribute stores: layouts built from the item-type table and cached most recently used
// first, WINATTR blocks made from the default images, slot reads and writes (variable values in
// blocks of the item's heap: {16-bit length, data}), copies within and between outlines, the
// heaps' block enumeration and remapping for moves and compaction, and the two bit sets.
#include "outline/classstore.h"

#include <algorithm>
#include <cstring>

#include "outline/attr.h"
#include "outline/doc.h"
#include "outline/itype.h"
#include "outline/restable.h"
#include "outline/sort.h"
#include "outline/tree.h"
#include "shell/lowmem.h"

// Packs an item's class attribute values into one WINATTR entry of its attribute list: a type
// word, the slots, then one or two bit sets. AttrLayoutGet supplies the offsets for an item type,
// and Store pairs an item's entry with that layout before slot reads, writes, copies and bit tests
// touch it. Variable values live outside the entry, which holds only their block indices, so the
// heap reaches them through HookBlocks and HookRemap. Store pointers are plain addresses inside
// the item's heap and must be fetched again after a call that may move it.
static AttrLayout* g_layouts = nullptr;   // MRU chain
static bool g_hooksInstalled = false;

// A variable tag takes 2 bytes in a slot whatever its value's length, because only the index of
// its heap block is kept there. Fixed tags lie in the slot itself at their table size.
WORD AttrSlotTagSize(BYTE tag) {
  BYTE size = AttrTagSize(tag);
  return AttrIsVariableTag(tag) ? 2 : size;
}

// ---- layouts ----------------------------------------------------------------------------------

namespace {
struct Builder {
  std::vector<AttrSlot> slots;
  std::vector<WORD> vars;
  std::vector<AttrSlot> res;
  // Starts at 2 because the type word fills bytes 0 and 1. No slot can therefore have offset 0,
  // which frees 0 to mean "none" in TagOffset, AttrLayoutResSlot and the varOffsets list.
  DWORD bytes = 2;
  bool ok = true;
};
}  // namespace

// One slot of the layout: its value tags in order, the variable and RESOURCE ones noted.
static void AddSlot(Builder& b, WORD attrType) {
  // The slot's offset is that of its first tag. For example, a slot at 2 holding a 2-byte LIST and
  // then a variable tag notes 4 in vars, and the next slot begins at 6. TagOffset and DefaultImage
  // walk ItypValueTags in the same order, so a change to that order or to a tag's size would
  // misread stores that already exist.
  b.slots.push_back({attrType, (WORD)b.bytes});
  for (BYTE tag : ItypValueTags(attrType)) {
    if (tag >= ATAG_COUNT) {
      b.ok = false;
      return;
    }
    if (AttrIsVariableTag(tag)) b.vars.push_back((WORD)b.bytes);
    if (tag == ATAG_RESOURCE) b.res.push_back({attrType, (WORD)b.bytes});
    b.bytes += AttrSlotTagSize(tag);
  }
}

// The default image: the type word, and in every LIST slot the value a new store starts with.
static std::vector<BYTE> DefaultImage(const AttrLayout* l, bool imageB) {
  std::vector<BYTE> img(l->storeSize, 0);
  SetWord(img.data(), 0, l->type);
  for (const AttrSlot& s : l->slots) {
    WORD off = s.offset;
    for (BYTE tag : ItypValueTags(s.attrType)) {
      if (tag == ATAG_LIST) {
        bool ownList = ItypOwnValueTag(s.attrType) == ATAG_LIST;
        // A LIST that is the attribute's own value starts with the type table's default; a LIST
        // that accompanies another own value starts with 1.
        WORD v = ownList ? ItypDefaultValue(s.attrType) : 1;
        // In the B image, own LIST values flagged as attribute types start as 399, so they are
        // taken from the class until something is stored over them.
        if (imageB && ownList && (ItypFlags(s.attrType, 11) & ITF_ATTRIBUTE_TYPE)) v = ATTR_CLASS_DEFAULT;
        SetWord(img.data(), off, v);
      }
      off += AttrSlotTagSize(tag);
    }
  }
  return img;
}

// Offsets follow the order given by ItypLayoutTypes, while the slot table is sorted afterwards for
// searching, so neighbours in slots need not be neighbours in the store. Returns nullptr when the
// type has no attributes or its layout breaks a limit.
static AttrLayout* BuildLayout(WORD type) {
  if (ItypAttrTypes(type).empty()) return nullptr;
  Builder b;
  std::vector<WORD> types;
  b.ok = ItypLayoutTypes(type, &types) != FALSE;
  for (WORD t : types) AddSlot(b, t);
  // varOffsets and resSlots are filled below without further checks, so their limits of 8 and 4
  // are enforced here, before the layout is allocated.
  if (!b.ok || b.slots.size() > 256 || b.vars.size() > 8 || b.res.size() > 4) return nullptr;
  bool classDef = ItypIsClassDef(type) != FALSE;
  bool withB = classDef || type == ITYP_FormToolBar;
  // One bit per slot, rounded so that there is always at least one byte: 10 slots take 2 bytes,
  // and 16 slots take 3, the last one spare.
  WORD bitBytes = (WORD)(b.slots.size() / 8 + 1);
  DWORD size = b.bytes + bitBytes + (withB ? bitBytes : 0);
  if (size > 512) return nullptr;   // the default areas hold 512 bytes
  AttrLayout* l = new AttrLayout();
  l->next = nullptr;
  l->type = type;
  l->storeSize = (WORD)size;
  l->slots = b.slots;
  std::sort(l->slots.begin(), l->slots.end(),
            [](const AttrSlot& x, const AttrSlot& y) { return x.attrType < y.attrType; });
  l->slotCount = (WORD)l->slots.size();
  l->resCount = (WORD)b.res.size();
  l->bitsA = (WORD)b.bytes;
  // Only class definitions and form toolbars carry the second bit set. A bitsB of 0 marks its
  // absence, and AttrBitLocate relies on that.
  l->bitsB = withB ? (WORD)(b.bytes + bitBytes) : 0;
  // The zero fill also ends the list: the loops over varOffsets stop at the first 0 rather than
  // using a count.
  memset(l->varOffsets, 0, sizeof l->varOffsets);
  for (size_t i = 0; i < b.vars.size(); i++) l->varOffsets[i] = b.vars[i];
  memset(l->resSlots, 0, sizeof l->resSlots);
  for (size_t i = 0; i < b.res.size(); i++) l->resSlots[i] = b.res[i];
  bool classObject = ItypIsClassInstance(type) != FALSE;
  // A type may get one image or both, and ChooseImage falls back to the other when the one it
  // wants is empty.
  if (!classDef && !classObject) l->defaultA = DefaultImage(l, false);
  if (ItypIsDesignWindow(type) || classObject || classDef || type == ITYP_FormToolBar)
    l->defaultB = DefaultImage(l, true);
  return l;
}

// Nothing here deletes a layout, so a returned pointer stays valid while the chain is reordered,
// and two stores of one type share the same pointer. A type whose layout cannot be built is not
// cached and is tried again on the next call.
const AttrLayout* AttrLayoutGet(WORD type) {
  AttrInstallStoreHooks();
  if (!ItypIsClassCapable(type)) return nullptr;
  for (AttrLayout **at = &g_layouts, *l = *at; l; at = &l->next, l = *at) {
    if (l->type != type) continue;
    *at = l->next;
    // The layout was unlinked through at before this point, so the move to the front also works
    // when it is already first: g_layouts then holds its successor, and the same chain is rebuilt.
    l->next = g_layouts;
    g_layouts = l;
    return l;
  }
  AttrLayout* l = BuildLayout(type);
  if (!l) return nullptr;
  l->next = g_layouts;
  g_layouts = l;
  return l;
}

// Binary search that depends on the sort in BuildLayout. The result is also the attribute's bit
// number in both bit sets, so adding or removing an attribute type shifts the bits of those sorted
// after it.
int AttrLayoutSlotIndex(const AttrLayout* layout, WORD attrType) {
  if (!layout) return -1;
  auto it = std::lower_bound(layout->slots.begin(), layout->slots.end(), attrType,
                             [](const AttrSlot& s, WORD t) { return s.attrType < t; });
  if (it == layout->slots.end() || it->attrType != attrType) return -1;
  return (int)(it - layout->slots.begin());
}

const AttrSlot* AttrLayoutFind(const AttrLayout* layout, WORD attrType) {
  int i = AttrLayoutSlotIndex(layout, attrType);
  return i < 0 ? nullptr : &layout->slots[i];
}

// Steps through a type's attributes in ascending order: pass the last result to get the next one.
// 0 means the end, or a type without a layout.
WORD AttrLayoutNextType(WORD type, WORD attrType) {
  const AttrLayout* l = AttrLayoutGet(type);
  if (!l) return 0;
  for (const AttrSlot& s : l->slots)
    if (s.attrType > attrType) return s.attrType;
  return 0;
}

std::vector<WORD> AttrLayoutTypeList(WORD type) {
  std::vector<WORD> out;
  if (const AttrLayout* l = AttrLayoutGet(type))
    for (const AttrSlot& s : l->slots) out.push_back(s.attrType);
  return out;
}

// Works on a raw WINATTR block, not an item. A block too short to hold the whole 2-byte handle
// gives 0, as does an n out of range.
WORD AttrLayoutResSlot(const BYTE* block, WORD len, int n) {
  const AttrLayout* l = AttrLayoutGet(AttrWinAttrType(block, len));
  if (!l || n < 0 || n >= l->resCount || l->resSlots[n].offset + 2 > len) return 0;
  return l->resSlots[n].offset;
}

// FALSE means only that fn stopped the walk; a type without a layout counts as a completed one.
BOOL ItypEnumAttrTypes(WORD type, BOOL (*fn)(WORD, void*), void* ctx) {
  const AttrLayout* l = AttrLayoutGet(type);
  if (!l) return TRUE;
  for (const AttrSlot& s : l->slots)
    if (!fn(s.attrType, ctx)) return FALSE;
  return TRUE;
}

// ---- the WINATTR entry ------------------------------------------------------------------------

WORD AttrWinAttrType(const BYTE* block, WORD len) { return block && len >= 2 ? GetWord(block, 0) : 0; }

// lenOut is filled even when the result is nullptr, as for an entry whose type word is 0. The
// length is not checked against the layout here; Store does that.
BYTE* AttrGetWinAttr(HITEM item, WORD* layoutType, WORD* lenOut) {
  WORD len = 0;
  BYTE* p = (BYTE*)AttrFind(item, ATAG_WINATTR, &len);
  WORD t = AttrWinAttrType(p, len);
  if (layoutType) *layoutType = t;
  if (lenOut) *lenOut = len;
  return t ? p : nullptr;
}

// The item's store and its layout, when the store is as long as its layout says.
static BYTE* Store(HITEM item, const AttrLayout** layout) {
  WORD type = 0, len = 0;
  BYTE* p = AttrGetWinAttr(item, &type, &len);
  const AttrLayout* l = p ? AttrLayoutGet(type) : nullptr;
  // A longer entry is accepted, a shorter one refused, so offsets taken from the layout stay
  // inside the entry. On refusal the caller's layout pointer is left as it was.
  if (!l || len < l->storeSize) return nullptr;
  if (layout) *layout = l;
  return p;
}

// A variable value's block in a heap: its length and data, 0 for no value or a bad index.
static BYTE* VarBlock(BYTE* heap, WORD index, WORD* len) {
  *len = 0;
  if (index == 0 || index == IHP_NO_BLOCK) return nullptr;
  DWORD room = IhpBlockDataBytes(heap, index);
  if (room < 2) return nullptr;
  BYTE* b = IhpUnitPtr(heap, index);
  WORD n = GetWord(b, 0);
  // The stored length must fit the block: with 12 bytes of room, a length of up to 10 is accepted.
  // A damaged length thus reads as no value rather than running into the next block.
  if ((DWORD)n + 2 > room) return nullptr;
  *len = n;
  return b + 2;
}

static bool IsClassRelated(HITEM item) {
  BYTE* p = IhpHandleToPtr(item);
  return p && (p[oiFlags2] & OIF2_CLASS);
}

// Class-related items and class definitions want image B. A form toolbar has no say of its own
// unless it is class-related: its parent decides, so a toolbar on a class form starts with class
// defaults too.
static const std::vector<BYTE>* ChooseImage(HITEM item, const AttrLayout* l) {
  WORD type = OutlItemType(item);
  bool useB = IsClassRelated(item) || ItypIsClassDef(type);
  if (!useB && type == ITYP_FormToolBar) {
    HITEM parent = OutlGetParent(item);
    useB = IsClassRelated(parent) || ItypIsClassDef(OutlItemType(parent));
  }
  const std::vector<BYTE>* img = useB ? &l->defaultB : &l->defaultA;
  if (img->empty()) img = useB ? &l->defaultA : &l->defaultB;
  return img->empty() ? nullptr : img;
}

static void FreeBlocks(HITEM item);

// Makes sure the item has a store that matches its present type. A store of the right type and
// sufficient length is left untouched; otherwise the entry is replaced by the default image. Types
// without attributes need none and succeed at once.
BOOL AttrCheckLayout(HITEM item) {
  WORD type = OutlItemType(item);
  if (ItypAttrTypes(type).empty()) return TRUE;
  const AttrLayout* l = AttrLayoutGet(type);
  if (!l || l->storeSize == 0) return FALSE;
  WORD have = 0;
  if (AttrGetWinAttr(item, &have) && have == type && Store(item, nullptr)) return TRUE;
  const std::vector<BYTE>* img = ChooseImage(item, l);
  return img && AttrSet(item, ATAG_WINATTR, img->data(), (WORD)img->size());
}

BOOL AttrResetToClass(HITEM item) {
  WORD type = OutlItemType(item);
  const AttrLayout* l = AttrLayoutGet(type);
  if (!l) return FALSE;
  // Must come before the image is written: the old store holds the only indices and handles by
  // which its blocks and resources can be found. The new image also clears the bit sets, whose
  // bytes are 0 in it.
  FreeBlocks(item);
  const std::vector<BYTE>* img = ChooseImage(item, l);
  return img && AttrSet(item, ATAG_WINATTR, img->data(), (WORD)img->size());
}

// ---- slots ------------------------------------------------------------------------------------

// Offset of a tag inside the store, 0 when the attribute type or the tag has no place there.
static WORD TagOffset(const AttrLayout* l, WORD attrType, BYTE tag) {
  const AttrSlot* s = AttrLayoutFind(l, attrType);
  if (!s) return 0;
  WORD off = s->offset;
  for (BYTE t : ItypValueTags(attrType)) {
    if (t == tag) return off;
    off += AttrSlotTagSize(t);
  }
  return 0;
}

// For a variable tag the pointer leads to the block index in the slot, not to the value;
// AttrFindInClassStore follows the index.
BYTE* AttrClassStoreSlot(HITEM item, WORD attrType, BYTE tag) {
  const AttrLayout* l = nullptr;
  BYTE* store = Store(item, &l);
  WORD off = store ? TagOffset(l, attrType, tag) : 0;
  return off ? store + off : nullptr;
}

// Writes one tag of a slot. A variable value keeps its block when the length is unchanged;
// otherwise the new block is allocated first, so that a failure leaves the old value in place.
static BOOL StoreWrite(HITEM item, WORD attrType, BYTE tag, const void* data, WORD len) {
  const AttrLayout* l = nullptr;
  BYTE* store = Store(item, &l);
  WORD off = store ? TagOffset(l, attrType, tag) : 0;
  if (!off) return FALSE;
  WORD heapNo = HIWORD(item);
  if (!AttrIsVariableTag(tag)) {
    // A fixed tag takes exactly its table size; any other length is refused and the slot stays
    // unchanged.
    if (len != AttrTagSize(tag)) return FALSE;
    memcpy(store + off, data, len);
    DocSegSetDirty(heapNo, TRUE);
    return TRUE;
  }
  BYTE* heap = DocSegLockPtr(heapNo);
  if (!heap) return FALSE;
  WORD old = GetWord(store, off), oldLen = 0;
  BYTE* oldData = VarBlock(heap, old, &oldLen);
  // Writing over the same block avoids an allocation, so nothing moves on this path. memmove
  // allows data to be the stored value itself.
  if (oldData && len && oldLen == len) {
    memmove(oldData, data, len);
    DocSegSetDirty(heapNo, TRUE);
    return TRUE;
  }
  // Stays 0 for an empty value: the slot is then cleared and its old block freed. Otherwise,
  // replacing 5 bytes by 8 allocates 10, puts the new index in the slot and only then frees the
  // old block.
  WORD fresh = 0;
  if (len) {
    fresh = IhpAllocBlock(heap, (DWORD)len + 2, heapNo);
    if (fresh == 0 || fresh == IHP_NO_BLOCK) {
      MemErrorBox(0, IDS_NOMEM_ITEMDATA);
      return FALSE;
    }
    BYTE* b = IhpUnitPtr(heap, fresh);
    SetWord(b, 0, len);
    memmove(b + 2, data, len);
  }
  // The heap may have moved: the store is looked up again.
  store = Store(item, &l);
  if (!store) return FALSE;
  // Read again from the slot, because HookRemap updates indices there when blocks are renumbered;
  // the copy taken before the allocation could name another block.
  old = GetWord(store, off);
  SetWord(store, off, fresh);
  heap = DocSegLockPtr(heapNo);
  if (old && VarBlock(heap, old, &oldLen)) IhpFreeBlock(heap, old);
  DocSegSetDirty(heapNo, TRUE);
  return TRUE;
}

// Storing a COORD also recomputes the INT in the same slot at the design font's size, so callers
// need not write the pixels themselves. The attribute's ITF_VERTICAL flag picks the direction.
BOOL AttrClassStoreSet(HITEM item, WORD attrType, BYTE tag, const void* data, WORD len) {
  if (!StoreWrite(item, attrType, tag, data, len)) return FALSE;
  if (tag == ATAG_COORD) {
    // The pixel companion of a coordinate, when the slot has one.
    const AttrLayout* l = nullptr;
    BYTE* store = Store(item, &l);
    if (store && TagOffset(l, attrType, ATAG_INT)) {
      LONG units = (LONG)GetDword(data, 0);
      BOOL vertical = (ItypFlags(attrType, 10) & ITF_VERTICAL) != 0;
      BYTE px[2];
      SetWord(px, 0, (WORD)AttrCoordPixels(units, vertical));
      StoreWrite(item, attrType, ATAG_INT, px, 2);
    }
  }
  return TRUE;
}

// Returns the value's full length, not the number of bytes copied: a 10-byte value read with size
// 4 copies 4 and returns 10. The rest of the buffer is zeroed, and a null buffer just asks for the
// length.
WORD AttrClassStoreGet(HITEM item, WORD attrType, BYTE tag, void* buffer, WORD size) {
  WORD len = 0;
  const BYTE* p = AttrFindInClassStore(HIWORD(item), LOWORD(item), attrType, tag, &len);
  if (buffer && size) memset(buffer, 0, size);
  if (!p) return 0;
  if (buffer) memcpy(buffer, p, std::min(len, size));
  return len;
}

// The result points into the heap, so copy it before any write that may allocate. A variable slot
// without a value gives nullptr and length 0, while a fixed slot gives its bytes even when they
// are all 0.
const BYTE* AttrFindInClassStore(WORD heapNo, WORD index, WORD attrType, BYTE tag, WORD* len) {
  if (len) *len = 0;
  HITEM item = MAKELONG(index, heapNo);
  BYTE* slot = AttrClassStoreSlot(item, attrType, tag);
  if (!slot) return nullptr;
  if (!AttrIsVariableTag(tag)) {
    if (len) *len = AttrTagSize(tag);
    return slot;
  }
  WORD n = 0;
  BYTE* data = VarBlock(DocSegLockPtr(heapNo), GetWord(slot, 0), &n);
  if (len) *len = n;
  return data;
}

// ---- copies -----------------------------------------------------------------------------------

// Gives every variable slot of dst (a byte copy of src's store) a block of its own in dst's heap;
// slots whose copy failed are left without a value.
static BOOL CopyBlocks(HITEM dst, HITEM src, HOUTLINE dstOutline, HOUTLINE srcOutline) {
  HOUTLINE cur = DocGetCurrent();
  if (srcOutline == 0) srcOutline = cur;
  if (dstOutline == 0) dstOutline = cur;
  const AttrLayout* l = nullptr;
  DocSetCurrent(srcOutline);
  // Values are copied out while the source outline is current, since its pointers may not outlast
  // the outline switch and the allocations below. A missing value is kept as an empty entry so
  // that position i still matches varOffsets[i].
  std::vector<std::vector<BYTE>> values;
  BYTE* s = Store(src, &l);
  if (s) {
    BYTE* heap = DocSegLockPtr(HIWORD(src));
    for (int i = 0; l->varOffsets[i]; i++) {
      WORD n = 0;
      BYTE* d = VarBlock(heap, GetWord(s, l->varOffsets[i]), &n);
      values.push_back(d ? std::vector<BYTE>(d, d + n) : std::vector<BYTE>());
    }
  }
  std::vector<WORD> resources;
  if (s)
    for (int i = 0; i < l->resCount; i++) resources.push_back(GetWord(s, l->resSlots[i].offset));
  DocSetCurrent(dstOutline);
  const AttrLayout* dl = nullptr;
  BYTE* d = Store(dst, &dl);
  // Cached layouts are unique per type, so comparing the pointers is enough to prove that both
  // stores have the same offsets.
  BOOL ok = s && d && dl == l;
  BOOL resOk = TRUE;
  if (ok) {
    // These slots may still hold the source's block indices, which mean nothing in the
    // destination's heap. Clearing them all first means that a copy which fails halfway leaves
    // empty slots, not ones naming foreign blocks.
    for (int i = 0; dl->varOffsets[i]; i++) SetWord(d, dl->varOffsets[i], 0);
    DocSegSetDirty(HIWORD(dst), TRUE);
    // Resource handles name entries of the source's resource table: the copy gets entries of
    // its own in the destination's table (never a handle of another outline's table).
    for (size_t i = 0; i < resources.size(); i++) {
      WORD h = AttrCopyResourceRef(dstOutline, srcOutline, resources[i]);
      if (resources[i] && !h) resOk = FALSE;   // the slot is left without a resource
      // Copying the resource may have changed the current outline or moved the heap, so both the
      // outline and the store address are set up again before the handle is written.
      DocSetCurrent(dstOutline);
      d = Store(dst, &dl);
      if (d) SetWord(d, dl->resSlots[i].offset, h);
    }
  }
  for (size_t i = 0; ok && i < values.size(); i++) {
    if (values[i].empty()) continue;
    WORD heapNo = HIWORD(dst);
    BYTE* heap = DocSegLockPtr(heapNo);
    WORD fresh = heap ? IhpAllocBlock(heap, values[i].size() + 2, heapNo) : 0;
    if (fresh == 0 || fresh == IHP_NO_BLOCK) {
      MemErrorBox(0, IDS_NOMEM_ITEMDATA);
      ok = FALSE;
      // Leaves the loop instead of returning, so that the caller's current outline is restored
      // below.
      break;
    }
    BYTE* b = IhpUnitPtr(heap, fresh);
    SetWord(b, 0, (WORD)values[i].size());
    memcpy(b + 2, values[i].data(), values[i].size());
    d = Store(dst, &dl);
    SetWord(d, dl->varOffsets[i], fresh);
  }
  DocSetCurrent(cur);
  return ok && resOk;
}

BOOL AttrClassStoreCopy(HITEM dst, HITEM src, HOUTLINE dstOutline, HOUTLINE srcOutline) {
  return CopyBlocks(dst, src, dstOutline, srcOutline);
}

// Replaces the whole store of dst with that of src, both in the current outline, and only when
// src's store is of dst's item type. The entry goes in first with its block indices cleared, then
// CopyBlocks fills in blocks and resource entries of its own.
BOOL AttrCopyWinAttr(HITEM dst, HITEM src) {
  WORD srcType = 0, len = 0, dstType = 0;
  BYTE* s = AttrGetWinAttr(src, &srcType, &len);
  if (!s || srcType != OutlItemType(dst)) return FALSE;
  // Taken before dst is freed and rewritten, as AttrSet may move the heap that s points into.
  std::vector<BYTE> bytes(s, s + len);
  if (AttrGetWinAttr(dst, &dstType)) FreeBlocks(dst);
  // Until the blocks are copied the destination must not name the source's blocks.
  const AttrLayout* l = AttrLayoutGet(srcType);
  if (!l) return FALSE;
  for (int i = 0; l->varOffsets[i]; i++)
    if (l->varOffsets[i] + 2u <= bytes.size()) SetWord(bytes.data(), l->varOffsets[i], 0);
  if (!AttrSet(dst, ATAG_WINATTR, bytes.data(), (WORD)bytes.size())) return FALSE;
  return CopyBlocks(dst, src, 0, 0);
}

// Copies a single attribute, tag by tag. It uses StoreWrite directly, so a COORD's pixel INT is
// copied as its own tag, not worked out again. A tag without a place in either store makes the
// result FALSE, but the remaining tags are still copied; an empty variable value clears the one in
// dst.
BOOL AttrClassStoreCopySlots(WORD attrType, HITEM dst, HITEM src) {
  BOOL ok = TRUE;
  for (BYTE tag : ItypValueTags(attrType)) {
    WORD len = 0;
    const BYTE* p = AttrFindInClassStore(HIWORD(src), LOWORD(src), attrType, tag, &len);
    if (!AttrClassStoreSlot(src, attrType, tag) || !AttrClassStoreSlot(dst, attrType, tag)) {
      ok = FALSE;
      continue;
    }
    std::vector<BYTE> value(p, p + len);   // the write may move the heap under p
    if (!StoreWrite(dst, attrType, tag, value.data(), (WORD)value.size())) ok = FALSE;
  }
  return ok;
}

// ---- freeing, enumeration, heap hooks ---------------------------------------------------------


static void FreeBlocks(HITEM item) {
  const AttrLayout* l = nullptr;
  BYTE* store = Store(item, &l);
  if (!store) return;
  BYTE* heap = DocSegLockPtr(HIWORD(item));
  for (int i = 0; l->varOffsets[i]; i++) {
    WORD index = GetWord(store, l->varOffsets[i]), n = 0;
    // VarBlock vets the index first, so a damaged one is cleared from the slot without being
    // passed to the heap.
    if (VarBlock(heap, index, &n)) IhpFreeBlock(heap, index);
    SetWord(store, l->varOffsets[i], 0);
  }
  for (int i = 0; i < l->resCount; i++) {
    WORD h = GetWord(store, l->resSlots[i].offset);
    if (h) ResRelease(0, h);
    SetWord(store, l->resSlots[i].offset, 0);
  }
  DocSegSetDirty(HIWORD(item), TRUE);
}

void AttrClassStoreFree(HITEM item) {
  // The blocks go first, as their indices are lost once the entry is emptied.
  FreeBlocks(item);
  if (AttrHasTag(item, ATAG_WINATTR)) AttrSet(item, ATAG_WINATTR, nullptr, 0);
}

// The store of the item at unit in a heap, read straight from the heap (no outline needed).
static BYTE* HeapStore(BYTE* heap, WORD unit, const AttrLayout** layout) {
  // Units are 4 bytes, so unit 100 lies at byte 400 of the heap.
  BYTE* item = heap + (DWORD)unit * 4;
  WORD off = 0, len = 0;
  BYTE* data = OutlItemData(heap, item);
  if (!data || !AttrListFindEntry(data, AttrItemListLength(heap, item), ATAG_WINATTR, &off, &len))
    return nullptr;
  const AttrLayout* l = AttrLayoutGet(AttrWinAttrType(data + off, len));
  if (!l || len < l->storeSize) return nullptr;
  *layout = l;
  return data + off;
}

// Tells the heap which blocks belong to this item's store. Resource slots are left out because
// they hold handles of the resource table, not block indices.
static void HookBlocks(BYTE* heap, WORD unit, void (*add)(void*, WORD), void* ctx) {
  const AttrLayout* l = nullptr;
  BYTE* store = HeapStore(heap, unit, &l);
  if (!store) return;
  for (int i = 0; l->varOffsets[i]; i++) {
    WORD index = GetWord(store, l->varOffsets[i]);
    if (index && index != IHP_NO_BLOCK) add(ctx, index);
  }
}

static void HookRemap(BYTE* heap, WORD unit, WORD (*map)(void*, WORD), void* ctx) {
  const AttrLayout* l = nullptr;
  BYTE* store = HeapStore(heap, unit, &l);
  if (!store) return;
  for (int i = 0; l->varOffsets[i]; i++) {
    WORD index = GetWord(store, l->varOffsets[i]);
    WORD fresh = index ? map(ctx, index) : 0;
    // A result of 0 from map means the block has no new index, and the slot keeps its old one.
    if (fresh) SetWord(store, l->varOffsets[i], fresh);
  }
}

UINT AttrClassStoreBlocks(HITEM item, std::vector<WORD>& table, WORD lo, WORD hi) {
  // Keeps empty slots, whose index is 0, out of the range; the next line does the same for 0xFFFF.
  if (lo == 0) lo = 1;
  if (hi == 0xFFFF) hi = 0xFFFE;
  const AttrLayout* l = nullptr;
  BYTE* store = Store(item, &l);
  UINT count = 0;
  if (!store) return 0;
  for (int i = 0; l->varOffsets[i]; i++) {
    WORD index = GetWord(store, l->varOffsets[i]);
    if (index >= lo && index <= hi) {
      // Each block adds a pair: its index, and a 0 as the place for its new index. Slots holding
      // 0, 30 and 90 with a range of 0 to 50 add just 30 and 0, and the count returned is 1 pair,
      // not 2 words.
      table.push_back(index);
      table.push_back(0);
      count++;
    }
  }
  return count;
}

// Counterpart of AttrClassStoreBlocks: count is the number of pairs in table, and an index without
// a new value there is left as it is.
void AttrClassStoreRemap(HITEM item, const BYTE* table, UINT count) {
  const AttrLayout* l = nullptr;
  BYTE* store = Store(item, &l);
  if (!store) return;
  for (int i = 0; l->varOffsets[i]; i++) {
    WORD index = GetWord(store, l->varOffsets[i]);
    WORD fresh = index ? UtilPairLookup(table, count, index, TRUE) : 0;
    if (fresh) SetWord(store, l->varOffsets[i], fresh);
  }
  DocSegSetDirty(HIWORD(item), TRUE);
}

// Visits values in ascending attribute type and looks each one up just before its call, so fn may
// change the store between values. The data pointer is good only until fn does something that
// moves the heap. FALSE means that fn stopped the walk.
BOOL AttrEnumValues(HITEM item, AttrEnumFn fn, void* a, void* b) {
  const AttrLayout* l = nullptr;
  if (!Store(item, &l)) return TRUE;
  for (const AttrSlot& s : l->slots)
    for (BYTE tag : ItypValueTags(s.attrType)) {
      WORD len = 0;
      const BYTE* data = AttrFindInClassStore(HIWORD(item), LOWORD(item), s.attrType, tag, &len);
      // Variable tags without a value are passed over, but fixed tags are reported even when they
      // are 0.
      if (!data || (AttrIsVariableTag(tag) && len == 0)) continue;
      if (!fn(item, s.attrType, tag, data, len, a, b)) return FALSE;
    }
  return TRUE;
}

// ---- bit sets ---------------------------------------------------------------------------------

BOOL AttrBitLocate(HITEM item, WORD attrType, int set, BYTE** byte, BYTE* mask) {
  const AttrLayout* l = nullptr;
  BYTE* store = Store(item, &l);
  int i = store ? AttrLayoutSlotIndex(l, attrType) : -1;
  WORD base = set ? l->bitsB : l->bitsA;
  // A bit set lies after the type word and the slots, so a base of 0 can only mean that the layout
  // lacks this set. Otherwise slot 11, for instance, is found in byte 1 of the set with mask 0x08.
  if (i < 0 || base == 0) return FALSE;
  *byte = store + base + i / 8;
  *mask = (BYTE)(1 << (i % 8));
  return TRUE;
}

BOOL AttrTestBit(HITEM item, WORD attrType, int set) {
  BYTE* p;
  BYTE m;
  return AttrBitLocate(item, attrType, set, &p, &m) && (*p & m);
}

// Changes one slot's bit and leaves its neighbours in the byte alone. FALSE means the attribute
// has no bit in that set, and nothing is written.
BOOL AttrChangeBit(HITEM item, WORD attrType, BOOL on, int set) {
  BYTE* p;
  BYTE m;
  if (!AttrBitLocate(item, attrType, set, &p, &m)) return FALSE;
  *p = (BYTE)(on ? (*p | m) : (*p & ~m));
  DocSegSetDirty(HIWORD(item), TRUE);
  return TRUE;
}

BOOL AttrSetInheritedBit(HITEM item, WORD attrType, BOOL on) { return AttrChangeBit(item, attrType, on, 0); }
BOOL AttrIsInheritedBit(HITEM item, WORD attrType) { return AttrTestBit(item, attrType, 0); }
// Uses the second set, so it gives FALSE for stores whose layout has no bitsB.
BOOL AttrSetMarkBit(HITEM item, WORD attrType, BOOL on) { return AttrChangeBit(item, attrType, on, 1); }
BOOL AttrIsMarkBit(HITEM item, WORD attrType) { return AttrTestBit(item, attrType, 1); }

void AttrInstallStoreHooks() {
  if (g_hooksInstalled) return;
  // Set before the hooks are registered, so a nested call returns at once. AttrLayoutGet calls
  // this function on every lookup, which makes repeated calls normal.
  g_hooksInstalled = true;
  // Static because the heap layer is handed its address, which must stay valid after this function
  // returns.
  static const IhpClassStoreHooks hooks = {HookBlocks, HookRemap};
  IhpSetClassStoreHooks(&hooks);
  OutlSetLayoutCheck(AttrCheckLayout);
}

// Installed when the program starts, so that the first heap move already sees the stores.
static const bool g_installedAtStart = (AttrInstallStoreHooks(), true);
