// Item attributes: the tag table, the entries of an item's attribute list (inline up to 3 bytes,
// else one block of the item's heap; entries are {tag, data} or {tag, length, data}), the text
// form of values for display and editing, parsing texts back into values, and the helpers that
// read choices, colours, font styles, window geometry, window handles, RESOURCEIDs and the
// default classes.
#include "outline/attr.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "shell/geometry.h"
#include "outline/classstore.h"
#include "outline/doc.h"
#include "outline/inherit.h"
#include "outline/itype.h"
#include "outline/notify.h"
#include "outline/restable.h"
#include "outline/tree.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/kernel/resource.h"
#include "shell/lowmem.h"

// Rows are indexed by the tag byte, so their order must match the ATAG_ constants. The last column
// is the data size of a fixed entry. A 0 there means variable length, with a 2-byte length stored
// after the tag. An INT entry thus takes 1 + 2 = 3 bytes, and a TEXT entry of 4 data bytes takes 1
// + 2 + 4 = 7. Changing a size changes how stored lists are walked.
const AttrTagInfo kAttrTagInfo[ATAG_COUNT] = {
  {"NULL", 0, 0},          {"TEXT", 0, 0},          {"INT", 0, 2},
  {"LONG", 0, 4},          {"HBITMAP", 0, 0},       {"LIST", 0, 2},
  {"HWND", 0, 2},          {"STRUCT", 0, 0},        {"COORD", 0, 4},
  {"CODE", 0, 0},          {"VAROFFSET", 0, 2},     {"DLGITEM", 0, 2},
  {"METAFILEPICT", 1, 0},  {"HANDLE", 0, 2},        {"ICON", 1, 0},
  {"ARRAYBOUNDS", 0, 8},   {"INCLUDEHITEM", 0, 4},  {"PICTURE", 0, 0},
  {"CLASS_MSGS", 0, 0},    {"HITEM", 0, 4},         {"WINATTR", 0, 0},
  {"RESOURCEID", 0, 2},    {"LUMORAQUERYDEF", 1, 0}, {"LUMORACOLUMNINFO", 1, 0},
  {"WINSTYLE", 0, 4},      {"FDXB", 1, 4},          {"RESOURCE", 1, 2},
  {"VIEWSIZE", 1, 2},      {"VIEWINFO", 1, 0},      {"VIRTFUN", 0, 0},
  {"VIRTFUNMERGED", 0, 2},
};

// An unknown tag counts as not variable and has size 0 in AttrTagSize, so a size of 0 alone does
// not tell a variable tag from a bad one. Code that walks a list must check the tag against
// ATAG_COUNT as well.
BOOL AttrIsVariableTag(BYTE tag) { return tag < ATAG_COUNT && kAttrTagInfo[tag].size == 0; }
BYTE AttrTagSize(BYTE tag) { return tag < ATAG_COUNT ? kAttrTagInfo[tag].size : 0; }

// Shared by all items: AttrSet uses it to turn a COORD into pixels, and AttrGetWindowRect uses it
// to place top-level windows. A new size does not touch INT pixel values that AttrSet has already
// stored.
static SIZE g_designCharSize = {7, 16};
void AttrSetDesignCharSize(SIZE size) { g_designCharSize = size; }
SIZE AttrDesignCharSize() { return g_designCharSize; }
int AttrCoordPixels(LONG units, BOOL vertical) { return WobUnitsToPixels(units, g_designCharSize, vertical); }

// ---- lists ------------------------------------------------------------------------------------

BOOL AttrListFindEntry(const BYTE* list, WORD len, BYTE tag, WORD* dataOff, WORD* dataLen) {
  // Offsets are kept as DWORD because an entry's length can be up to 65535, and adding it to a
  // WORD offset would wrap and make the walk loop or read the wrong bytes. The outputs are written
  // only when the tag is found.
  DWORD at = 0;
  while (list && at < len) {
    BYTE t = list[at];
    DWORD off, n;
    // The size of an unknown entry cannot be worked out, so there is no way to step over it. The
    // search ends here even if the wanted tag comes later.
    if (t >= ATAG_COUNT) return FALSE;
    if (kAttrTagInfo[t].size == 0) {
      // The 3 head bytes (tag and length) must lie inside the list before the length is read.
      if (at + 3 > len) return FALSE;
      n = GetWord(list, at + 1);
      off = at + 3;
    } else {
      n = AttrTagSize(t);
      off = at + 1;
    }
    if (off + n > len) return FALSE;
    if (t == tag) {
      *dataOff = (WORD)off;
      *dataLen = (WORD)n;
      return TRUE;
    }
    // With an INT entry followed by a TEXT entry of 4 data bytes, at goes 0, 3, 10, and the walk
    // ends when it reaches len.
    at = off + n;
  }
  return FALSE;
}

WORD AttrItemListLength(BYTE* heap, const BYTE* rec) {
  // The heap passed in must be the one that holds rec, since the data index is looked up there. An
  // inline value has no block, and the index field must not be read for it.
  WORD len = OutlItemDataLength(rec);
  if (rec[oiFlags] & OIF_INLINE) return len;
  // A damaged length never reaches past the value's block.
  DWORD room = IhpBlockDataBytes(heap, GetWord(rec, oiDataIndex));
  return len > room ? (WORD)room : len;
}

// The item's record, 0 for a free slot or a clone (whose value is the HITEM it stands for).
static BYTE* Rec(HITEM item) {
  // Unit numbers below IHP_FIRST_ITEM do not belong to items, so they are turned away before any
  // look-up.
  if (LOWORD(item) < IHP_FIRST_ITEM) return nullptr;
  BYTE* p = IhpHandleToPtr(item);
  return p && !(p[oiFlags] & (OIF_FREE | OIF_CLONE)) ? p : nullptr;
}

// An item's record, its heap and its list (bytes and length), found once for a read or a write.
struct ItemList {
  // The three pointers point straight into the heap and hold only until something writes to it or
  // allocates from it. After that the item has to be looked up again.
  BYTE* heap;
  BYTE* rec;
  // Null when the item has no readable value; len is then 0, so the pair reads as an empty list.
  BYTE* data;
  WORD len;
};

// FALSE for a free slot or a clone.
static bool ListFor(HITEM item, ItemList* l) {
  *l = ItemList{nullptr, nullptr, nullptr, 0};
  if (LOWORD(item) < IHP_FIRST_ITEM) return false;
  BYTE* p = IhpItemPtrInHeap(item, &l->heap);
  if (!p || (p[oiFlags] & (OIF_FREE | OIF_CLONE))) return false;
  l->rec = p;
  // The value's bytes: found only when its block holds the whole recorded length.
  l->data = OutlItemData(l->heap, p);
  l->len = l->data ? OutlItemDataLength(p) : 0;
  // True even when data is null: an item whose list is empty or unreadable can still be written,
  // and AttrSet then starts from an empty list.
  return true;
}

// The item's list: its bytes in the heap and their length.
static BYTE* ListOf(HITEM item, WORD* len) {
  ItemList l;
  // The result can be ignored because ListFor clears the struct first; a free slot or clone gives
  // a null list of length 0.
  ListFor(item, &l);
  *len = l.len;
  return l.data;
}

// Returns a pointer into the heap to the entry's data, past its tag and length. It goes stale with
// the next write, so callers copy or use the bytes at once.
const BYTE* AttrFind(HITEM item, BYTE tag, WORD* len) {
  WORD n = 0, off = 0, dlen = 0;
  if (len) *len = 0;
  BYTE* list = ListOf(item, &n);
  if (!list || !AttrListFindEntry(list, n, tag, &off, &dlen)) return nullptr;
  if (len) *len = dlen;
  return list + off;
}

BOOL AttrHasTag(HITEM item, BYTE tag) {
  WORD len;
  return AttrFind(item, tag, &len) != nullptr;
}

// A missing entry gives FALSE and a zeroed buffer. An entry longer than size is cut to size and
// also gives FALSE. A shorter one gives TRUE but leaves the rest of the buffer untouched, so
// callers preset it where that matters.
BOOL AttrGet(HITEM item, BYTE tag, void* buffer, WORD size) {
  WORD len = 0;
  const BYTE* p = AttrFind(item, tag, &len);
  if (!p) {
    // AttrGetInt, AttrGetLong and other readers ignore the result and rely on these zeros.
    if (buffer && size) memset(buffer, 0, size);
    return FALSE;
  }
  memcpy(buffer, p, len < size ? len : size);
  return len <= size;
}

// Stores a whole list as the item's value: inline when it fits in 3 bytes, else in a block that
// is reallocated (or allocated) first, so that a failure leaves the old value as it was. l is
// the item's list as ListFor found it, with no write since.
static BOOL WriteList(HITEM item, ItemList& l, const BYTE* bytes, size_t size) {
  // The bytes must not lie in the item's own value: the old block may be freed, or the inline
  // bytes cleared, before they are copied. AttrSet therefore passes a buffer outside the heap.
  WORD heapNo = HIWORD(item), unit = LOWORD(item);
  BYTE* heap = l.heap;
  BYTE* p = l.rec;
  if (!heap || !p) return FALSE;
  // The length is stored in a WORD, so larger lists are refused before anything is touched.
  if (size > 0xFFF0) {
    MemErrorBox(0, IDS_NOMEM_ITEMDATA);
    return FALSE;
  }
  // While the value is inline, the field that would hold the block index holds value bytes, so it
  // must not be taken for a block to free or replace.
  WORD old = (p[oiFlags] & OIF_INLINE) ? 0 : GetWord(p, oiDataIndex);
  // A list found in a block is in a used block (the look-up made sure of it).
  bool hasBlock = old != 0 && old != IHP_NO_BLOCK &&
                  ((l.data && l.data != p + oiInlineData) || IhpBlockDataBytes(heap, old) != 0);
  // The inline form is one length byte and up to 3 data bytes. A lone INT entry fits exactly, with
  // length 3, while a lone LONG entry needs 5 bytes and goes to a block. An empty list is stored
  // inline with length 0.
  if (size <= 3) {
    if (hasBlock) IhpFreeBlock(heap, old);
    p[oiFlags] |= OIF_INLINE;
    memset(p + oiValue, 0, 4);
    p[oiValue] = (BYTE)size;
    if (size) memcpy(p + oiInlineData, bytes, size);
  } else {
    WORD index = hasBlock ? IhpReplaceBlock(heap, old, (DWORD)size, heapNo)
                          : IhpAllocBlock(heap, (DWORD)size, heapNo);
    if (index == 0 || index == IHP_NO_BLOCK) {
      MemErrorBox(0, IDS_NOMEM_ITEMDATA);
      return FALSE;
    }
    // Item numbers count units of 4 bytes from the start of the heap, so unit 10 lies at byte 40.
    // The record is located again here because p was taken before the allocation.
    p = heap + (DWORD)unit * 4;
    memcpy(IhpUnitPtr(heap, index), bytes, size);
    p[oiFlags] &= ~OIF_INLINE;
    SetWord(p, oiDataIndex, index);
    SetWord(p, oiDataLength, (WORD)size);
  }
  DocSegSetDirty(heapNo, TRUE);
  return TRUE;
}

// Looks the item up afresh, for callers that hold no ItemList or whose list pointers may be out of
// date.
static BOOL WriteList(HITEM item, const BYTE* bytes, size_t size) {
  ItemList l;
  return ListFor(item, &l) && WriteList(item, l, bytes, size);
}

// Replaces or adds one entry and keeps the others in their order. ATAG_NULL is special: data is
// then a complete list that replaces the old one, which is how AttrCopyDataToDoc moves values
// between items.
BOOL AttrSet(HITEM item, BYTE tag, const void* data, WORD len) {
  if (tag >= ATAG_COUNT) return FALSE;
  ItemList l;
  if (!ListFor(item, &l)) return FALSE;
  const BYTE* src = (const BYTE*)data;
  if (tag == ATAG_NULL) {
    // A copy: the bytes may lie in the heap that the write moves.
    std::vector<BYTE> copy(src, src + (src ? len : 0));
    return WriteList(item, l, copy.data(), copy.size());
  }
  bool variable = AttrIsVariableTag(tag) != FALSE;
  // A fixed entry carries no length, so data of another size would shift every entry behind it
  // when the list is next walked.
  if (!variable && len != AttrTagSize(tag)) return FALSE;
  if (len && !src) return FALSE;
  // The new list: the old one with the entry (tag, length when variable, data) in place of the
  // old entry or at the end, built in a buffer kept from one write to the next (a write that
  // comes in while one is being stored, from a heap's move, builds its own).
  WORD off = 0, dlen = 0;
  const size_t headLen = variable ? 3 : 1;
  // Without an old entry, at and after both stay at the end of the list, so the new entry is
  // appended and nothing follows it.
  size_t at = l.len, after = l.len;
  if (AttrListFindEntry(l.data, l.len, tag, &off, &dlen)) {
    // Steps back from the data to the entry's tag. In a list of one INT entry and a 3-byte TEXT,
    // TEXT data starts at 6, so at = 3 and after = 9. Bytes 0 to 2 are kept in front, and whatever
    // starts at 9 is kept behind.
    at = off - headLen;
    after = (size_t)off + dlen;
  }
  thread_local std::vector<BYTE> t_kept;
  thread_local bool t_busy = false;
  std::vector<BYTE> own;
  std::vector<BYTE>& v = t_busy ? own : t_kept;
  const size_t size = at + headLen + len + (l.len - after);
  // The kept buffer only grows, so it can be longer than the list. That is why size, and not
  // v.size(), goes to WriteList.
  if (v.size() < size) v.resize(size);
  BYTE* out = v.data();
  if (at) memcpy(out, l.data, at);
  out[at] = tag;
  if (variable) SetWord(out, at + 1, len);
  if (len) memcpy(out + at + headLen, src, len);
  if (after < l.len) memcpy(out + at + headLen + len, l.data + after, l.len - after);
  // Only the call that found the buffer free may release it. A nested call uses its own vector and
  // must leave the flag set, or a third call could overwrite the bytes the outer one is still
  // storing.
  const bool outer = !t_busy;
  t_busy = true;
  BOOL ok = WriteList(item, l, out, size);
  if (outer) t_busy = false;
  if (!ok) return FALSE;
  // A COORD keeps an INT entry beside it with the same distance in pixels, measured along the
  // height or the width as the item's type says. The nested call sets an INT, so it goes no
  // deeper, and its result becomes the result of this call.
  if (tag == ATAG_COORD) {
    BYTE px[2];
    BOOL vertical = (ItypFlags(OutlItemType(item), 10) & ITF_VERTICAL) != 0;
    SetWord(px, 0, (WORD)AttrCoordPixels((LONG)GetDword(src, 0), vertical));
    return AttrSet(item, ATAG_INT, px, 2);
  }
  return TRUE;
}

// True when the attribute's value lives in the item's class store: the type is not the item's own,
// the item is class-capable, and the layout for its own type lists the attribute. Readers fall
// back to an attribute child when this is false.
static bool HoldsInStore(HITEM item, WORD type) {
  WORD own = OutlItemType(item);
  if (type == ATTR_OWN || type == own) return false;
  return ItypIsClassCapable(own) && AttrLayoutFind(AttrLayoutGet(own), type) != nullptr;
}

// Another type than the item's own names a class store attribute of a class-capable item.
static bool StoreType(HITEM item, WORD type) {
  // Unlike HoldsInStore, this does not consult the layout. A type the layout lacks is still passed
  // to the class store calls, which then decide.
  WORD own = OutlItemType(item);
  return type != ATTR_OWN && type != own && ItypIsClassCapable(own);
}

// Does not look for attribute children. For an item that is not class-capable, the type is ignored
// and the item's own list is written, so a caller that means a child must pass the child itself.
BOOL AttrSetEx(HITEM item, WORD type, BYTE tag, const void* data, WORD len) {
  if (StoreType(item, type)) return AttrClassStoreSet(item, type, tag, data, len);
  return AttrSet(item, tag, data, len);
}

const BYTE* AttrFindForType(HITEM item, WORD type, BYTE tag, WORD* len) {
  if (StoreType(item, type)) return AttrFindInClassStore(HIWORD(item), LOWORD(item), type, tag, len);
  return AttrFind(item, tag, len);
}

BOOL AttrRemoveTagInDoc(HOUTLINE outline, HITEM item, BYTE tag) {
  // The outline is switched before the list is fetched, because item handles are resolved in the
  // current outline. The previous one is restored at the end.
  HOUTLINE prev = outline ? DocSetCurrent(outline) : DocGetCurrent();
  WORD n = 0;
  BYTE* list = ListOf(item, &n);
  std::vector<BYTE> out;
  DWORD at = 0;
  BOOL ok = Rec(item) != nullptr;
  while (ok && list && at < n) {
    BYTE t = list[at];
    DWORD size = AttrIsVariableTag(t) ? (at + 3 <= n ? 3u + GetWord(list, at + 1) : n - at)
                                      : 1u + AttrTagSize(t);
    if (t >= ATAG_COUNT || at + size > n) break;   // a damaged tail is dropped
    if (t != tag) out.insert(out.end(), list + at, list + at + size);
    at += size;
  }
  // Written even when the tag was not present, so the segment is marked dirty either way. Removing
  // the last entry leaves an empty inline list. The bytes come from out, not from the heap, as
  // WriteList requires.
  if (ok) ok = WriteList(item, out.data(), out.size());
  DocSetCurrent(prev);
  return ok;
}

// The attribute child of an item that holds a type, for attributes not kept in a store.
static HITEM AttrChild(HITEM item, WORD type) {
  if (type == ATTR_OWN || type == OutlItemType(item)) return item;
  return OutlFindChild(item, type, TRUE);
}

BOOL AttrGetInherited(HITEM item, WORD type, BYTE tag, void* buffer) {
  // The caller gives no buffer size, so the buffer must hold the table size of the tag, such as 4
  // bytes for a LONG. For a variable tag the size is 0 and no data is copied.
  WORD size = AttrIsVariableTag(tag) ? 0 : AttrTagSize(tag);
  if (HoldsInStore(item, type)) return AttrClassStoreGet(item, type, tag, buffer, size) != 0;
  return AttrGet(item, tag, buffer, size) && AttrHasTag(item, tag);
}

BOOL AttrGetViaClass(HITEM item, WORD type, BYTE tag, void* buffer, WORD len) {
  if (HoldsInStore(item, type)) return AttrClassStoreGet(item, type, tag, buffer, len) != 0;
  // Where the value is not in a store, it is read from the attribute child. AttrGetInherited reads
  // the item's own list in that case.
  HITEM child = AttrChild(item, type);
  return child && AttrGet(child, tag, buffer, len) && AttrHasTag(child, tag);
}

int AttrGetInt(HITEM item) {
  BYTE b[2];
  AttrGet(item, ATAG_INT, b, 2);
  // The cast restores the sign, so a stored 0xFFFF comes back as -1. An item without an INT entry
  // gives 0.
  return (int16_t)GetWord(b, 0);
}
LONG AttrGetLong(HITEM item) {
  BYTE b[4];
  AttrGet(item, ATAG_LONG, b, 4);
  return (LONG)GetDword(b, 0);
}
WORD AttrGetVarOffset(HITEM item) {
  BYTE b[2];
  AttrGet(item, ATAG_VAROFFSET, b, 2);
  return GetWord(b, 0);
}
WORD AttrGetDlgItem(HITEM item) {
  BYTE b[2];
  AttrGet(item, ATAG_DLGITEM, b, 2);
  return GetWord(b, 0);
}

// Returns the LIST value of an attribute, and through intValue the INT stored beside it. The
// result is 1 when the attribute is absent from the store or has no child, but 0 when the child
// exists and simply lacks a LIST entry.
WORD AttrGetChoice(HITEM item, WORD type, int* intValue) {
  if (intValue) *intValue = 0;
  BYTE b[2] = {0, 0};
  if (HoldsInStore(item, type)) {
    if (!AttrClassStoreGet(item, type, ATAG_LIST, b, 2)) return 1;
    if (intValue) {
      BYTE i[2] = {0, 0};
      AttrClassStoreGet(item, type, ATAG_INT, i, 2);
      *intValue = (int16_t)GetWord(i, 0);
    }
    return GetWord(b, 0);
  }
  HITEM child = AttrChild(item, type);
  if (!child) return 1;
  AttrGet(child, ATAG_LIST, b, 2);
  if (intValue) *intValue = AttrGetInt(child);
  return GetWord(b, 0);
}

// The return value is the attribute's LIST choice and not a text length. The text goes to the
// buffer, which is emptied first, so an attribute without text gives an empty string.
WORD AttrGetChildText(HITEM item, WORD type, char* buffer, int size) {
  if (buffer && size) buffer[0] = 0;
  WORD len = 0;
  const BYTE* p = AttrFindForType(item, type, ATAG_TEXT, &len);
  HITEM child = HoldsInStore(item, type) ? item : AttrChild(item, type);
  if (!p && child && child != item) p = AttrFind(child, ATAG_TEXT, &len);
  if (p && buffer && size > 0) {
    // One byte is kept for the zero: 6 bytes of text in a buffer of 4 become 3 characters and a
    // zero.
    int n = len < size ? len : size - 1;
    memcpy(buffer, p, n);
    buffer[n] = 0;
  }
  if (!child) return 0;
  BYTE b[2] = {0, 0};
  const BYTE* l = child == item ? AttrFindForType(item, type, ATAG_LIST, &len) : AttrFind(child, ATAG_LIST, &len);
  if (l) memcpy(b, l, 2);
  return GetWord(b, 0);
}

WORD AttrGetChoiceOrDefault(HITEM item, WORD attrType) {
  WORD len = 0;
  const BYTE* p = nullptr;
  if (HoldsInStore(item, attrType) || attrType == ATTR_OWN) {
    p = AttrFindForType(item, attrType, ATAG_LIST, &len);
  } else if (HITEM child = AttrChild(item, attrType)) {
    p = AttrFind(child, ATAG_LIST, &len);
  }
  if (p) return GetWord(p, 0);
  // Reached when no LIST entry is stored at all. A stored 0 is a real choice and is returned
  // above.
  return ItypDefaultValue(attrType == ATTR_OWN ? OutlItemType(item) : attrType);
}

// Picks the tag that carries the actual value. LIST is returned only when the type has no other
// usable tag, so {LIST, INT} gives INT. ScaleHeight and ScaleWidth pass over COORD. The result is
// 0 when nothing qualifies.
BYTE AttrValueTag(WORD attrType) {
  std::vector<BYTE> tags = ItypValueTags(attrType);
  bool sizeType = attrType == ITYP_ScaleHeight || attrType == ITYP_ScaleWidth;
  bool hasList = false;
  for (BYTE t : tags) {
    if (t == ATAG_LIST) {
      hasList = true;
      continue;
    }
    if (sizeType && t == ATAG_COORD) continue;
    return t;
  }
  return hasList ? ATAG_LIST : 0;
}

// ---- text of values ---------------------------------------------------------------------------

static std::string g_text;   // the text handed out by the value-text calls

static const char* StringOr(WORD id, const char* fallback) {
  // One buffer serves all calls, so the returned string must be used or copied before the next
  // call.
  static char buf[256];
  if (LoadString(0, id, buf, sizeof buf) > 0) return buf;
  return fallback;
}

// Maps the default value of a text type to the text shown while it is empty. Other numbers, 0
// included, show nothing.
static const char* Placeholder(BYTE def) {
  switch (def) {
    case 1: return StringOr(2002, "(untitled)");
    case 2: return StringOr(2026, "(none)");
    case 3: return StringOr(2025, "(no name)");
    case 4: return StringOr(2046, "(prompt)");
    case 5: return StringOr(2072, "Standard");
    default: return "";
  }
}

// Finds a value of the type: the own list, the class store, or the attribute child.
struct ValueSource {
  HITEM item;      // the item whose list holds it, or the store owner
  WORD type;       // the type whose value it is
  bool store;
};
static bool SourceFor(HITEM item, WORD type, ValueSource* s) {
  // A type of 0 means there is no such item, and then there is nowhere to read or write.
  WORD own = OutlItemType(item);
  if (!own) return false;
  if (type == ATTR_OWN || type == own) {
    *s = {item, own, false};
    return true;
  }
  if (HoldsInStore(item, type)) {
    *s = {item, type, true};
    return true;
  }
  HITEM child = OutlFindChild(item, type, TRUE);
  if (!child) return false;
  *s = {child, type, false};
  return true;
}

static const BYTE* SourceFind(const ValueSource& s, BYTE tag, WORD* len) {
  if (s.store) return AttrFindInClassStore(HIWORD(s.item), LOWORD(s.item), s.type, tag, len);
  return AttrFind(s.item, tag, len);
}

// The text of one typed value (TEXT, INT, LONG, COORD, WINSTYLE).
static bool TypedText(BYTE tag, const BYTE* p, WORD len, std::string& out) {
  char buf[40];
  switch (tag) {
    // The stored length normally counts the closing zero, so the text ends at the first zero or at
    // len, whichever comes first. An entry stored without a zero is not read past its end.
    case ATAG_TEXT: out.assign((const char*)p, strnlen((const char*)p, len)); return true;
    case ATAG_INT: sprintf(buf, "%d", (int16_t)GetWord(p, 0)); break;
    case ATAG_LONG: sprintf(buf, "%ld", (long)(LONG)GetDword(p, 0)); break;
    case ATAG_COORD: WobFormatInches((LONG)GetDword(p, 0), buf); break;
    case ATAG_WINSTYLE: WobFormatHexLong(GetDword(p, 0), buf); break;
    default: return false;
  }
  out = buf;
  return true;
}

// ---- number format pictures ------------------------------------------------------------------

static AttrPictureNotation g_notation = {nullptr, nullptr};

void AttrSetPictureNotation(const AttrPictureNotation* notation) {
  g_notation = notation ? *notation : AttrPictureNotation{nullptr, nullptr};
}

// A Number: picture under Formats, whose text is shown and entered in the country's notation.
static bool IsNumberPicture(const ValueSource& s) {
  // Such a picture is an item with its own list, so a value from the class store is ruled out
  // first. Only then does s.item name the picture, whose parent must be Formats.
  return !s.store && s.type == ITYP_NumberFormat && OutlItemType(OutlGetParent(s.item)) == ITYP_Formats;
}

// Converts a picture with one of the installed conversions; without one (or when it fails) the
// text stays as it is.
static std::string ConvertPicture(BOOL (*fn)(const char*, char*, int), const std::string& text) {
  if (!fn) return text;
  // The conversion may lengthen the text. It gets twice the length plus 2 bytes, so 22 bytes for a
  // picture of 10 characters.
  std::vector<char> out(text.size() * 2 + 2);
  return fn(text.c_str(), out.data(), (int)out.size()) ? std::string(out.data()) : text;
}

// Builds the text of a value from wherever SourceFor finds it. False means there is no such
// attribute; an attribute with nothing stored gives true and an empty text. With display set,
// placeholders and the country's notation are applied, so that form must not be stored back as a
// value.
static bool ValueText(HITEM item, WORD type, bool display, std::string& out) {
  out.clear();
  ValueSource s;
  if (!SourceFor(item, type, &s)) return false;
  BYTE tag = ItypOwnValueTag(s.type);
  if (tag == 0) return true;
  WORD len = 0;
  const BYTE* p = SourceFind(s, tag, &len);
  if (!p && tag != ATAG_TEXT) return true;
  if (tag == ATAG_TEXT) {
    // A text never set (a fresh window's title) is an empty text.
    if (p) TypedText(tag, p, len, out);
    if (display && IsNumberPicture(s)) out = ConvertPicture(g_notation.toCountry, out);
    if (out.empty() && display) {
      BYTE def = ItypDefaultValue(s.type);
      // A window's title stands in for the window's name and shows the window's placeholder.
      if (!def && s.store && s.type == ITYP_WindowTitle) def = ItypDefaultValue(OutlItemType(item));
      out = Placeholder(def);
    }
    return true;
  }
  if (tag != ATAG_LIST) return TypedText(tag, p, len, out);
  int list = ItypValueKind(s.type);
  WORD value = GetWord(p, 0);
  BYTE freeTag = ItypEnumFreeTag(list);
  // Choice 0 on a list with a free tag means the value was typed in. Its text comes from the entry
  // under that tag, not from the list's names.
  if (value == 0 && freeTag) {
    const BYTE* typed = SourceFind(s, freeTag, &len);
    if (typed) TypedText(freeTag, typed, len, out);
    return true;
  }
  if (value == ATTR_CLASS_DEFAULT) {
    out = StringOr(21442, "Class Default");
    return true;
  }
  // A user-defined entry of an extensible list keeps its typed value (a font's name or size);
  // while the list of installed entries is not there, its empty stand-in names nothing.
  const BYTE* typed = ItypEnumIsExtensible(list) && freeTag ? SourceFind(s, freeTag, &len) : nullptr;
  // Entries are matched by value. One with an empty name is passed over when a typed value exists,
  // so the typed value below is shown instead of a blank.
  for (const ItypChoice* e = ItypEnumList(list); e; e = ItypEnumNext(e))
    if (e->value == value && e->name && (*e->name || !typed)) {
      out = e->name;
      return true;
    }
  if (typed) TypedText(freeTag, typed, len, out);
  return true;
}

// The low word of typeSel asks for display text, and the high word is the attribute type, where 0
// stands for the item's own value. The result points into g_text, which the next value-text call
// overwrites, even one that only asks for a length.
const char* AttrGetValueTextPtr(WORD heap, WORD index, DWORD typeSel, WORD* len, int* rows) {
  HITEM item = MAKELONG(index, heap);
  WORD type = HIWORD(typeSel);
  ValueText(item, type ? type : (WORD)ATTR_OWN, LOWORD(typeSel) != 0, g_text);
  if (len) *len = (WORD)g_text.size();
  if (rows) *rows = OutlGetOwnRows(item);
  return g_text.c_str();
}

const char* AttrGetItemValueText(HITEM item, WORD type, BOOL display, WORD* len) {
  return AttrGetValueTextPtr(HIWORD(item), LOWORD(item), MAKELONG(display ? 1 : 0, type), len, nullptr);
}

WORD AttrCopyValueText(HITEM item, WORD type, char* buffer, int max) {
  WORD len = 0;
  const char* t = AttrGetItemValueText(item, type, FALSE, &len);
  // Without a buffer the full length is returned. With one, the result is the number of characters
  // copied, which is less when the text was cut.
  if (!buffer || max <= 0) return len;
  int n = len < max ? len : max - 1;
  memcpy(buffer, t, n);
  buffer[n] = 0;
  return (WORD)n;
}

WORD AttrGetTextLength(HITEM item, WORD type) {
  WORD len = 0;
  AttrGetItemValueText(item, type, FALSE, &len);
  return len;
}

const char* AttrGetDisplayText(HITEM item, DWORD typeSel, WORD* len, int* rows) {
  WORD type = HIWORD(typeSel) ? HIWORD(typeSel) : (WORD)ATTR_OWN;
  // An attribute taken from the class shows a class default wording instead of the value it
  // inherited. Types whose value tag is neither LIST nor TEXT show the inherited value itself.
  if (type != ATTR_OWN && type != OutlItemType(item) && AttrIsClassSlot(item, type) &&
      AttrIsInheritedForItem(HIWORD(item), LOWORD(item), type)) {
    BYTE tag = ItypOwnValueTag(type);
    if (tag == ATAG_LIST) g_text = StringOr(21442, "Class Default");
    else if (tag == ATAG_TEXT) g_text = StringOr(21435, "(class default)");
    else return AttrGetValueTextPtr(HIWORD(item), LOWORD(item), MAKELONG(1, type), len, rows);
    if (len) *len = (WORD)g_text.size();
    if (rows) *rows = OutlGetOwnRows(item);
    return g_text.c_str();
  }
  return AttrGetValueTextPtr(HIWORD(item), LOWORD(item), MAKELONG(1, type), len, rows);
}

WORD AttrCopyValueTextChecked(HITEM item, WORD type, char* buffer, int max, WORD* len) {
  WORD n = 0;
  AttrGetItemValueText(item, type, FALSE, &n);
  if (len) *len = n;
  // Unlike AttrCopyValueText, this never cuts. A text of 10 characters needs max to be at least
  // 11; otherwise the buffer is emptied, 0 is returned, and len tells how much room is needed. An
  // empty text also returns 0.
  if (!buffer || max <= 0 || n >= max) {
    if (buffer && max > 0) buffer[0] = 0;
    return 0;
  }
  return AttrCopyValueText(item, type, buffer, max);
}

// A new local block holding text (and its zero); 0 when memory runs out.
static HLOCAL LocalText(const std::string& text) {
  // The caller owns the returned block and must free it. It is left unlocked.
  HLOCAL h = LocalAlloc(LMEM_MOVEABLE, (UINT)text.size() + 1);
  char* p = h ? (char*)LocalLock(h) : nullptr;
  if (!p) {
    if (h) LocalFree(h);
    MemErrorBox(0, IDS_NOMEM_ITEMDATA);
    return 0;
  }
  memcpy(p, text.c_str(), text.size() + 1);
  LocalUnlock(h);
  return h;
}

HLOCAL AttrLocalValueText(HITEM item, WORD type) {
  WORD len = 0;
  const char* t = AttrGetItemValueText(item, type, FALSE, &len);
  return LocalText(std::string(t, len));
}

HLOCAL AttrLocalDisplayText(HITEM item, WORD type) {
  WORD len = 0;
  const char* t = AttrGetDisplayText(item, MAKELONG(1, type), &len, nullptr);
  return LocalText(std::string(t, len));
}

HLOCAL AttrLocalLabelValueText(HITEM item) {
  WORD len = 0;
  // The label is copied out of its static buffer before the value text is fetched, and len is then
  // reused for the value's length.
  std::string label = OutlGetItemLabel(item, &len, nullptr, nullptr);
  const char* t = AttrGetItemValueText(item, ATTR_OWN, FALSE, &len);
  return LocalText(label + " " + std::string(t, len));
}

const char* OutlGetItemLabel(HITEM item, WORD* len, int* depth, BOOL* selected) {
  // Overwritten by the next call for any item. A class name of at most 125 characters, the colon
  // and the zero take 127 bytes, so the snprintf below never cuts.
  static char label[128];
  WORD type = OutlItemType(item);
  BYTE* p = Rec(item);
  if (p && (p[oiFlags2] & OIF2_CLASS) && type != ITYP_ClsObjFunction) {
    // A class-related item shows its class name in place of its type name.
    char name[126];
    AttrGetChildText(item, ITYP_ClassName, name, sizeof name);
    snprintf(label, sizeof label, "%s:", name);
  } else {
    const char* name = ItypTypeName(type);
    size_t n = name ? strnlen(name, sizeof label - 1) : 0;
    memcpy(label, name ? name : "", n);
    label[n] = 0;
  }
  if (len) *len = (WORD)strlen(label);
  if (depth) *depth = OutlGetDepth(item);
  if (selected) *selected = p && (p[oiFlags] & OIF_MARKED);
  return label;
}

WORD OutlCopyItemLabel(HITEM item, char* buffer, int size) {
  WORD len = 0;
  const char* l = OutlGetItemLabel(item, &len, nullptr, nullptr);
  if (!buffer || size <= 0) return len;
  int n = len < size ? len : size - 1;
  memcpy(buffer, l, n);
  buffer[n] = 0;
  return (WORD)n;
}

// ---- parsing texts ----------------------------------------------------------------------------

static bool ParseNumber(const char* text, bool isLong, LONG* out) {
  // Only the first 30 characters are looked at. Leading white space and trailing blanks are
  // accepted, but anything else after the digits is refused: "12 " gives 12, while "12a" and an
  // empty text fail.
  char buf[31];
  strncpy(buf, text, 30);
  buf[30] = 0;
  char* end = nullptr;
  long v = strtol(buf, &end, 10);
  if (end == buf) return false;
  while (*end == ' ') end++;
  if (*end) return false;
  // An INT is stored in 2 bytes, so 40000 is refused here although it would do as a LONG.
  if (!isLong && (v < -32768 || v > 32767)) return false;
  if (isLong && (v < -2147483647L - 1 || v > 2147483647L)) return false;
  *out = v;
  return true;
}

// Turns text into the stored bytes of one entry; out needs room for 4 bytes. FALSE means the text
// is malformed.
BOOL AttrParseTypedText(BYTE tag, const char* text, BYTE* out, WORD* len) {
  *len = 0;
  if (!text) return FALSE;
  LONG v = 0;
  DWORD d = 0;
  switch (tag) {
    case ATAG_INT:
      if (!ParseNumber(text, false, &v)) return FALSE;
      SetWord(out, 0, (WORD)v);
      *len = 2;
      return TRUE;
    case ATAG_COORD:
      if (!WobParseInches(text, &v)) return FALSE;
      SetDword(out, 0, (DWORD)v);
      *len = 4;
      return TRUE;
    case ATAG_WINSTYLE:
      if (!WobParseHexLong(text, &d)) return FALSE;
      SetDword(out, 0, d);
      *len = 4;
      return TRUE;
    default:
      // Tags without a parser here, such as TEXT and LONG, also return TRUE, but with *len left at
      // 0. Callers must check the length before storing anything.
      return TRUE;
  }
}

// Finds a text in a choice list and, when the match is an entry for typed values, parses the text
// for the list's free tag. A negative result means no match. A plain named choice leaves tag and
// length at 0.
int ItypLookupChoice(int list, const char* text, BYTE* tag, WORD* len, BYTE* data, BOOL* typed) {
  BOOL wantsTyped = FALSE;
  *tag = 0;
  *len = 0;
  int index = ItypLookupChoice(list, text, &wantsTyped);
  if (typed) *typed = wantsTyped;
  if (index < 0 || !wantsTyped) return index;
  BYTE freeTag = ItypEnumFreeTag(list);
  // Text is not copied to data, since the caller's buffer is only sized for numbers. Just the tag
  // and the length with its zero are returned.
  if (freeTag == ATAG_TEXT) {
    size_t n = strlen(text) + 1;
    if (n > 0xFFF0) return -1;
    *tag = ATAG_TEXT;
    *len = (WORD)n;
    return index;   // the caller takes the text itself
  }
  if (!AttrParseTypedText(freeTag, text, data, len)) {
    // A user entry that is not a typed value is still a choice; the value-0 entry is not.
    return ItypEnumIsExtensible(list) ? index : -1;
  }
  *tag = freeTag;
  return index;
}

// In normal mode a write also updates class inheritance. Raw stores the value with no class
// bookkeeping and no notation conversion. Custom also accepts user-defined texts for extensible
// lists and leaves inheritance flags to its caller.
enum class ParseMode { normal, raw, custom };

static BOOL Write(const ValueSource& s, BYTE tag, const void* data, WORD len) {
  if (s.store) return AttrClassStoreSet(s.item, s.type, tag, data, len);
  return AttrSet(s.item, tag, data, len);
}

// Drops the text of an earlier user-defined choice once a named entry is chosen, as ValueText
// could otherwise still find it. In a class store the text is set to zero length instead of being
// removed.
static BOOL ClearText(HITEM item, const ValueSource& s) {
  WORD len = 0;
  if (!SourceFind(s, ATAG_TEXT, &len) || len == 0) return TRUE;
  if (s.store) return AttrClassStoreSet(s.item, s.type, ATAG_TEXT, nullptr, 0);
  return AttrRemoveTagInDoc(0, item, ATAG_TEXT);
}

// Common path of the three setters: inherit texts are handled first, then the text is parsed and
// stored by the type's value tag, then inheritance flags, rows and derived classes follow. Those
// later steps run only after a successful write, since they act on the new value.
static BOOL SetValueText(HITEM item, WORD type, const char* text, int rows, BOOL updateRows, ParseMode mode) {
  if (!text) text = "";
  ValueSource s;
  if (!SourceFor(item, type, &s)) return FALSE;
  BYTE tag = ItypOwnValueTag(s.type);
  WORD attrType = type == ATTR_OWN ? OutlItemType(item) : type;
  bool classSlot = mode != ParseMode::raw && AttrIsClassSlot(item, attrType);
  bool classDef = ItypIsClassDef(OutlItemType(item)) != FALSE;

  // 1. Class bookkeeping: an inherit text takes the value from the class.
  if (classSlot) {
    // For a class slot, clearing a text or choosing the class default in a list means going back
    // to the class's value, not storing that text. Raw mode never gets here because classSlot is
    // false for it.
    bool inherit = (tag == ATAG_TEXT && !*text) ||
                   (tag == ATAG_LIST && lstrcmpi(text, StringOr(21442, "Class Default")) == 0);
    if (inherit) {
      // The text reader stores the class default itself and leaves inheritance to its caller.
      if (mode == ParseMode::custom) return AttrSetClassDefaultValue(item, attrType);
      AttrSetInheritedForItem(item, attrType, TRUE);
      return AttrInheritFromClass(item, 0, attrType);
    }
  }

  // 2. The value by the type's own value tag; nothing changes on failure.
  BYTE buf[16] = {0};
  WORD len = 0;
  LONG v = 0;
  BOOL ok = FALSE;
  switch (tag) {
    case ATAG_TEXT: {
      std::string stored = text;
      // The reverse of the conversion in ValueText, so what the user sees in the country's
      // notation is stored in the neutral one.
      if (mode != ParseMode::raw && IsNumberPicture(s)) stored = ConvertPicture(g_notation.fromCountry, stored);
      size_t n = stored.size() + 1;
      ok = n <= 0xFFF0 && Write(s, ATAG_TEXT, stored.c_str(), (WORD)n);
      break;
    }
    case ATAG_INT:
    case ATAG_LONG:
      if (!ParseNumber(text, tag == ATAG_LONG, &v)) return FALSE;
      SetDword(buf, 0, (DWORD)v);
      // The number is laid out as 4 bytes with the low word first, so an INT takes the first 2.
      // For -1 both are 0xFF.
      ok = Write(s, tag, buf, tag == ATAG_INT ? 2 : 4);
      break;
    case ATAG_COORD:
    case ATAG_WINSTYLE:
      if (!AttrParseTypedText(tag, text, buf, &len)) return FALSE;
      ok = Write(s, tag, buf, len);
      break;
    case ATAG_LIST: {
      int list = ItypValueKind(s.type);
      BYTE typedTag = 0;
      BOOL typed = FALSE;
      int index = ItypLookupChoice(list, text, &typedTag, &len, buf, &typed);
      WORD value = 0;
      if (index >= 0) {
        const ItypChoice* e = ItypEnumEntry(list, index);
        if (!e) return FALSE;
        value = e->value;
      } else if (mode == ParseMode::custom && ItypEnumIsExtensible(list) && *text) {
        // 3. A user-defined text of an extensible list.
        typed = TRUE;
        typedTag = ItypEnumFreeTag(list);
        len = 0;
        if (typedTag != ATAG_TEXT && !AttrParseTypedText(typedTag, text, buf, &len)) return FALSE;
        // The choice number stored for a user-defined text is 21 on lists 29 and 64 and 2 on the
        // others. The text or number itself follows in an entry under the free tag, where
        // ValueText finds it.
        value = (list == 29 || list == 64) ? 21 : 2;
      } else {
        return FALSE;
      }
      BYTE lv[2];
      SetWord(lv, 0, value);
      // Catches a parse that succeeded without producing bytes, as AttrParseTypedText does for a
      // LONG. Checking before the LIST write keeps the old choice in place.
      if (typed && typedTag != ATAG_TEXT && typedTag && !len) return FALSE;
      ok = Write(s, ATAG_LIST, lv, 2);
      if (ok && typed && typedTag == ATAG_TEXT) {
        ok = Write(s, ATAG_TEXT, text, (WORD)(strlen(text) + 1));
      } else if (ok && typed && typedTag) {
        ok = Write(s, typedTag, buf, len);
      } else if (ok && ItypEnumIsExtensible(list)) {
        ok = ClearText(s.item, s);
      }
      break;
    }
    default:
      return FALSE;
  }
  if (!ok) return FALSE;
  // A value entered by hand no longer follows the class, so the inherited flag is cleared. On a
  // class definition its mark bit is cleared as well.
  if (classSlot && mode == ParseMode::normal) {
    AttrSetInheritedForItem(item, attrType, FALSE);
    if (classDef) AttrSetMarkBit(item, attrType, FALSE);
  }

  // 4. Rows of values that are not held in the class store.
  if (!s.store && rows >= 1 && rows <= 255 && rows != OutlGetOwnRows(s.item)) {
    if (updateRows) {
      OutlSetOwnRows(s.item, rows);
    } else if (BYTE* p = Rec(s.item)) {
      p[oiOwnRows] = (BYTE)rows;
    }
  }

  // 5. A changed attribute of a class definition reaches the classes derived from it.
  if (classSlot && mode == ParseMode::normal && classDef) AttrInheritToDerived(item, 0, attrType);
  return TRUE;
}

BOOL AttrSetValueText(HITEM item, WORD type, const char* text, int rows, BOOL updateRows) {
  return SetValueText(item, type, text, rows, updateRows, ParseMode::normal);
}
BOOL AttrSetValueTextRaw(HITEM item, WORD type, const char* text, int rows, BOOL updateRows) {
  return SetValueText(item, type, text, rows, updateRows, ParseMode::raw);
}
BOOL AttrSetValueTextCustom(HITEM item, WORD type, const char* text, int rows, BOOL updateRows) {
  return SetValueText(item, type, text, rows, updateRows, ParseMode::custom);
}

const char* AttrCheckedWhenFromChoiceText(const char* text) {
  std::string t = text ? text : "";
  // Blank text makes both searches fail together, so testing a is enough.
  size_t a = t.find_first_not_of(" \t"), b = t.find_last_not_of(" \t");
  t = a == std::string::npos ? std::string() : t.substr(a, b - a + 1);
  BOOL typed = FALSE;
  int index = t.empty() ? -1 : ItypLookupChoice(1, t.c_str(), &typed);
  const ItypChoice* e = index >= 0 && !typed ? ItypEnumEntry(1, index) : nullptr;
  if (!e) return nullptr;
  // Only whether the choice is zero matters: non-zero gives "TRUE" and zero gives an empty
  // condition. A null result means the text is not a named entry of list 1, and the caller has to
  // treat it as something else.
  return e->value ? "TRUE" : "";
}

BOOL AttrUpgradeCheckedWhen(HITEM item) {
  if (OutlItemType(item) != ITYP_CheckWhen) return TRUE;
  BYTE b[2];
  // The LIST entry marks an item not yet converted. It is read into b and then removed, so a
  // second call finds nothing to do.
  if (!AttrGet(item, ATAG_LIST, b, 2)) return TRUE;
  AttrRemoveTagInDoc(DocGetCurrent(), item, ATAG_LIST);
  WORD len = 0;
  const BYTE* text = AttrFind(item, ATAG_TEXT, &len);
  if ((text && len && *text) || GetWord(b, 0) == 0) return TRUE;   // a condition written wins
  // Raw mode stores the condition without touching class inheritance or derived classes.
  return AttrSetValueTextRaw(item, ATTR_OWN, "TRUE", 0, FALSE);
}

// ---- choices and styles -----------------------------------------------------------------------

DWORD AttrColorToRgb(WORD value) {
  static const DWORD kRgb[37] = {
    0,          0x30000000, 0x0000FF,   0x000080,   0x00FF00,   0x008000,   0xFF0000,   0x800000,
    0x00FFFF,   0x008080,   0xFF00FF,   0x800080,   0xFFFF00,   0x808000,   0xFFFFFF,   0xC0C0C0,
    0x808080,   0x000000,   0x10000000, 0x20000000, 0x50000000, 0xE2E2E2,   0xBFFFBF,   0xFFFFBF,
    0x80FFFF,   0x7F7FFF,   0x5D0000,   0x007FFF,   0x800000,   0x404000,   0xFFFF7F,   0xBFBF25,
    0x000050,   0xFF7FFF,   0xFF7F7F,   0xFFBFBF,   0x404040,
  };
  // Value 0 is not read from the table: it ends at the last line with the default, as do 37 to
  // 399. Value 2 gives the entry 0x0000FF, and 500 is returned unchanged. The class default is
  // tested before the ranges so that none of them can claim it.
  if (value == ATTR_CLASS_DEFAULT || value == 1) return 0x30000000;
  if (value >= 2 && value <= 36) return kRgb[value];
  if (value >= 400) return value;      // a colour value of its own
  return 0x30000000;                   // anything else: the default colour
}

WORD AttrFontStyleBits(WORD value) {
  enum : WORD { B = 8, I = 2, S = 16, U = 4 };
  static const WORD kBits[18] = {
    0, 0, 0, B, U, S, I, B | U, B | S, B | I, I | S, I | U, S | U, B | I | S, B | I | U, B | S | U,
    I | S | U, B | I | S | U,
  };
  // Value 2 is a plain style with no bits, 7 is bold and underlined (8 + 4 = 12), and 17 has all
  // four (30). Anything else returns 1, which is none of the four bits, so callers can tell a
  // default style from a plain one.
  if (value >= 2 && value <= 17) return kBits[value];
  return 1;
}

// ---- geometry and windows ---------------------------------------------------------------------

static void CoordOf(HITEM item, WORD attrType, WORD* list, LONG* units) {
  // Reads one coordinate as a pair of choice and distance. A missing attribute keeps the preset 1
  // and 0. The buffer is shared by both reads, so it is used only after a read that succeeded.
  BYTE b[4] = {0, 0, 0, 0};
  *list = 1;
  *units = 0;
  if (HoldsInStore(item, attrType)) {
    if (AttrClassStoreGet(item, attrType, ATAG_LIST, b, 2)) *list = GetWord(b, 0);
    if (AttrClassStoreGet(item, attrType, ATAG_COORD, b, 4)) *units = (LONG)GetDword(b, 0);
    return;
  }
  HITEM child = OutlFindChild(item, attrType, TRUE);
  if (!child) return;
  if (AttrGet(child, ATAG_LIST, b, 2)) *list = GetWord(b, 0);
  if (AttrGet(child, ATAG_COORD, b, 4)) *units = (LONG)GetDword(b, 0);
}

BOOL AttrGetWindowRect(HITEM item, AttrWindowRect* r, SIZE charSize) {
  memset(r, 0, sizeof *r);
  WORD type = OutlItemType(item);
  WORD l = ITYP_WindowLeft, t = ITYP_WindowTop, w = ITYP_WindowWidth, h = ITYP_WindowHeight;
  bool line = type == ITYP_Line;
  if (line) {
    // A line stores its two end points, so the end point travels in the width and height variables
    // until the start is subtracted below.
    l = ITYP_BeginX, t = ITYP_BeginY, w = ITYP_EndX, h = ITYP_EndY;
  } else if (!(ItypIsWindowObject(type) || OutlIsClassItem(item) || type == ITYP_OptionsPosition ||
               type == ITYP_OutlinePosition || type == ITYP_ToolsPosition ||
               type == ITYP_WindowPosition)) {
    return FALSE;
  }
  WORD ll, tl, wl, hl;
  LONG lu, tu, wu, hu;
  CoordOf(item, l, &ll, &lu);
  CoordOf(item, t, &tl, &tu);
  CoordOf(item, w, &wl, &wu);
  CoordOf(item, h, &hl, &hu);
  if (line) {
    // Turns the end point into an extent: from 1000 to 3000 gives 2000. It is negative when the
    // line ends left of, or above, its start.
    wu -= lu;
    hu -= tu;
  }
  // The position of a top-level or MDI window is measured with the design character size, while
  // its extent uses the caller's size. Everything else uses the caller's size for both.
  SIZE pos = (ItypIsTopLevelKind(type) || type == ITYP_MDIWindow) ? g_designCharSize : charSize;
  r->left = WobUnitsToPixels(lu, pos, FALSE);
  r->top = WobUnitsToPixels(tu, pos, TRUE);
  r->width = WobUnitsToPixels(wu, charSize, FALSE);
  r->height = WobUnitsToPixels(hu, charSize, TRUE);
  // Non-zero when at least one of the two choices is non-zero. A coordinate that was never stored
  // counts too, because CoordOf then reports choice 1.
  r->posDefault = ll | tl;
  r->sizeDefault = wl | hl;
  return TRUE;
}

HWND OutlGetItemHwnd(HITEM item) {
  // The window of a heap's root item is kept in the segment entry, not in the item's list, so
  // getter and setter must both make this distinction. Without a window the result is 0.
  if (OutlIsHeapRoot(item)) {
    BYTE* e = DocSegEntryPtr(HIWORD(item));
    return e ? GetWord(e, seRootWindow) : 0;
  }
  BYTE b[2];
  AttrGet(item, ATAG_HWND, b, 2);
  return GetWord(b, 0);
}

BOOL OutlSetItemHwnd(HITEM item, HWND hwnd) {
  if (OutlIsHeapRoot(item)) {
    BYTE* e = DocSegEntryPtr(HIWORD(item));
    if (!e) return FALSE;
    SetWord(e, seRootWindow, hwnd);
    return TRUE;
  }
  BYTE b[2];
  SetWord(b, 0, hwnd);
  return AttrSet(item, ATAG_HWND, b, 2);
}

// The count belongs to the segment entry, so all items in the same heap share it.
WORD OutlGetInstanceCount(HITEM item) {
  BYTE* e = DocSegEntryPtr(HIWORD(item));
  return e ? GetWord(e, seInstances) : 0;
}

void OutlSetInstanceCount(HITEM item, WORD count) {
  if (BYTE* e = DocSegEntryPtr(HIWORD(item))) SetWord(e, seInstances, count);
}

WORD AttrFormatSlot(WORD type) { return type == ITYP_Format ? 8 : 20; }

// ---- item flags -------------------------------------------------------------------------------

static void SetFlag2(HITEM item, BYTE bit, BOOL on) {
  // Free slots and clones are ignored. The segment is marked dirty even when the bit already had
  // the wanted value.
  BYTE* p = Rec(item);
  if (!p) return;
  p[oiFlags2] = (BYTE)(on ? (p[oiFlags2] | bit) : (p[oiFlags2] & ~bit));
  DocSegSetDirty(HIWORD(item), TRUE);
}
static BOOL Flag2(HITEM item, BYTE bit) {
  BYTE* p = Rec(item);
  return p && (p[oiFlags2] & bit);
}

BOOL OutlIsCompiled(HITEM item) { return Flag2(item, OIF2_COMPILED); }
void OutlSetCompiled(HITEM item, BOOL on) { SetFlag2(item, OIF2_COMPILED, on); }
void OutlSetBreakpoint(HITEM item, BOOL on) { SetFlag2(item, OIF2_BREAKPOINT, on); }
BOOL OutlIsIncludedItem(HITEM item) { return Flag2(item, OIF2_INCLUDED); }
void OutlSetIncluded(HITEM item, BOOL on) { SetFlag2(item, OIF2_INCLUDED, on); }
void OutlSetDebugMark(HITEM item, BOOL on) { SetFlag2(item, OIF2_DEBUG_MARK, on); }
BOOL OutlIsBreakpoint(HITEM item) { return Flag2(item, OIF2_BREAKPOINT); }
BOOL OutlHasDebugMark(HITEM item) { return Flag2(item, OIF2_DEBUG_MARK); }
int OutlGetUserFlags(HITEM item) {
  BYTE* p = Rec(item);
  // The two user flags sit 3 bits up in the flag byte. Callers see them shifted down, so flag 1 is
  // stored as 8.
  return p ? (p[oiFlags2] & (OIF2_USER1 | OIF2_USER2)) >> 3 : 0;
}
void OutlSetUserFlags(HITEM item, int flags, BOOL on) {
  BYTE bits = (BYTE)((flags << 3) & (OIF2_USER1 | OIF2_USER2));
  // Flags outside the two user bits are masked away, and if none remain the item is not touched or
  // marked dirty.
  if (bits) SetFlag2(item, bits, on);
}

BOOL OutlHasStatementFrom(HITEM item) {
  for (HITEM i = item; i; i = OutlNextInTreeRaw(i))
    if (ItypStatClass(OutlItemType(i)) == 4) return TRUE;
  return FALSE;
}

BOOL OutlInSettingsGroup(HITEM item) {
  static const WORD kGroups[] = {102, 169, 36, 44, 47, 51, 67, 101, 120, 122, 125, 148, 150, 170,
                                 179, 185, 187, 221, 272, 374};
  // The parent's type decides, not the item's own. An item that is itself one of these groups
  // gives FALSE unless its parent is one too.
  WORD t = OutlItemType(OutlGetParent(item));
  for (WORD g : kGroups)
    if (t == g) return TRUE;
  return FALSE;
}

// ---- resource references --------------------------------------------------------------------

// Each call runs in the given outline (0 = the current one) and restores the current outline.
namespace {
struct InDoc {
  // The outline to go back to. The destructor restores it on each return path, and calls nested
  // with outline 0 simply stay in the one already chosen.
  HOUTLINE prev;
  explicit InDoc(HOUTLINE outline) : prev(outline ? DocSetCurrent(outline) : DocGetCurrent()) {}
  ~InDoc() { DocSetCurrent(prev); }
};
}  // namespace

WORD AttrGetResourceInDoc(HOUTLINE outline, HITEM item, WORD type) {
  InDoc in(outline);
  BYTE b[2] = {0, 0};
  WORD len = 0;
  const BYTE* p = AttrFindForType(item, type, ATAG_RESOURCE, &len);
  if (p && len == 2) memcpy(b, p, 2);
  return GetWord(b, 0);
}

BOOL AttrSetResourceHandleInDoc(HOUTLINE outline, HITEM item, WORD type, WORD handle) {
  InDoc in(outline);
  // The old handle is read before it is overwritten and released only after the new one is stored,
  // so a failed write leaves the attribute with a handle it still holds a use of. On success the
  // attribute takes over the caller's use of the new handle.
  WORD old = AttrGetResourceInDoc(0, item, type);
  BYTE b[2];
  SetWord(b, 0, handle);
  if (!AttrSetEx(item, type, ATAG_RESOURCE, b, 2)) return FALSE;
  if (old && old != handle) ResRelease(0, old);
  return TRUE;
}

WORD AttrSetResourceInDoc(HOUTLINE outline, HITEM item, WORD type, const char* fileName, WORD resType,
                          const BYTE* data, DWORD size) {
  InDoc in(outline);
  WORD h = ResAddByName(0, data ? "" : (fileName ? fileName : ""), resType);
  if (!h) return 0;
  // From here on this function holds one use of h, and each way out must either release it or hand
  // it to the attribute.
  if (data && !ResSetData(0, h, data, size, TRUE)) {
    ResRelease(0, h);
    return 0;
  }
  // A file name the attribute already names finds its entry again with one more use: the
  // attribute keeps a single use of it.
  if (h == AttrGetResourceInDoc(0, item, type)) {
    ResRelease(0, h);
    return h;
  }
  if (!AttrSetResourceHandleInDoc(0, item, type, h)) {
    ResRelease(0, h);
    return 0;
  }
  return h;
}

BOOL AttrClearResourceInDoc(HOUTLINE outline, HITEM item, WORD type) {
  InDoc in(outline);
  if (!AttrGetResourceInDoc(0, item, type)) return TRUE;
  return AttrSetResourceHandleInDoc(0, item, type, 0);
}

WORD AttrCopyResourceRef(HOUTLINE dst, HOUTLINE src, WORD handle) {
  return handle ? ResCopyToDoc(dst, src, handle) : 0;
}

void AttrReleaseRefs(HITEM item) {
  // Resources held through the class store are dealt with first, then the item's own. Removing the
  // RESOURCE entry afterwards keeps a second call from releasing the same use twice.
  AttrClassStoreFree(item);
  BYTE b[2];
  if (AttrGet(item, ATAG_RESOURCE, b, 2) && GetWord(b, 0)) {
    ResRelease(0, GetWord(b, 0));
    AttrRemoveTagInDoc(0, item, ATAG_RESOURCE);
  }
}

BOOL AttrFixRefsInDoc(HOUTLINE dst, HOUTLINE src, HITEM copy, HITEM original) {
  InDoc in(dst);
  BOOL ok = TRUE;
  // Window handles are run-time values of the original.
  if (AttrHasTag(copy, ATAG_HWND)) ok = AttrRemoveTagInDoc(0, copy, ATAG_HWND) && ok;
  BYTE b[2];
  if (AttrGet(copy, ATAG_RESOURCE, b, 2) && GetWord(b, 0)) {
    // The handle names an entry of the source's table; a copy that cannot be made leaves the
    // attribute without a resource (never with a handle of another table) and fails the call.
    WORD h = AttrCopyResourceRef(dst, src, GetWord(b, 0));
    if (!h) ok = FALSE;
    SetWord(b, 0, h);
    ok = AttrSet(copy, ATAG_RESOURCE, b, 2) && ok;
  }
  if (AttrGetWinAttr(copy, nullptr)) ok = AttrClassStoreCopy(copy, original, dst, src) && ok;
  return ok;
}

BOOL AttrCopyDataToDoc(HOUTLINE dst, HOUTLINE src, HITEM copy, HITEM original) {
  // Copies the raw list first and repairs its references afterwards. The bytes are held in a
  // vector because source and target may be in different outlines, and only one is current at a
  // time.
  HOUTLINE cur = DocGetCurrent();
  HOUTLINE d = dst ? dst : cur, s = src ? src : cur;
  if (d == s && copy == original) return FALSE;   // would release the references it copies
  std::vector<BYTE> bytes;
  {
    InDoc in(s);
    if (!Rec(original)) return FALSE;
    WORD n = 0;
    BYTE* list = ListOf(original, &n);
    if (list) bytes.assign(list, list + n);
  }
  InDoc in(d);
  if (!Rec(copy)) return FALSE;
  // Must come before the list is overwritten, since the old handles would be lost with it and
  // their uses never released.
  AttrReleaseRefs(copy);
  if (!AttrSet(copy, ATAG_NULL, bytes.data(), (WORD)bytes.size())) return FALSE;
  return AttrFixRefsInDoc(d, s, copy, original);
}

// ---- RESOURCEID -------------------------------------------------------------------------------

WORD AttrGetResourceId(WORD heap, WORD index) {
  HITEM item = MAKELONG(index, heap);
  if (!ItypIsNumbered(OutlItemType(item))) return 0;
  return OutlItemResourceId(item);
}

BOOL AttrSetResourceId(WORD id, HITEM item) {
  // The reported id alone is not enough: the entry must exist as well, or it is stored even though
  // the number is the same. When both hold, the document is not flagged as modified.
  if (OutlItemResourceId(item) == id && AttrHasTag(item, ATAG_RESOURCEID)) return TRUE;
  BYTE b[2];
  SetWord(b, 0, id);
  if (!AttrSet(item, ATAG_RESOURCEID, b, 2)) return FALSE;
  if (BYTE* rec = DocCurRecord()) SetWord(rec, drOutlineFlags, GetWord(rec, drOutlineFlags) | DOCF_MODIFIED);
  return TRUE;
}

// ---- Visible at Design time? of a top-level window ----------------------------------------------

BOOL AttrIsDesignVisibleHolder(HITEM item) {
  WORD t = OutlItemType(item);
  return ItypIsTopLevelKind(t) || t == ITYP_MDIWindow;
}

BOOL AttrGetDesignVisible(HITEM item, WORD* value) {
  WORD len = 0;
  // The choice sits in the window item's own list. Without it the result is FALSE and *value is
  // left alone, so callers can apply their own default.
  const BYTE* p = AttrIsDesignVisibleHolder(item) ? AttrFind(item, ATAG_LIST, &len) : nullptr;
  if (!p || len != 2) return FALSE;
  if (value) *value = GetWord(p, 0);
  return TRUE;
}

BOOL AttrSetDesignVisible(HITEM item, WORD value) {
  if (!AttrIsDesignVisibleHolder(item)) return FALSE;
  BYTE b[2];
  SetWord(b, 0, value);
  return AttrSet(item, ATAG_LIST, b, 2);
}

// ---- default classes --------------------------------------------------------------------------

static WORD DefaultClassEntryType(WORD windowType) {
  // Pairs a window type with the item type that holds its default class, so 8 leads to 312. A type
  // that is not listed has no default class and gives 0.
  static const WORD kMap[][2] = {
    {1, 304}, {66, 305}, {2, 306}, {274, 307}, {4, 308}, {5, 309}, {6, 310}, {7, 311},
    {8, 312}, {3, 313}, {273, 314}, {14, 315}, {15, 316}, {18, 317}, {11, 318}, {10, 319},
    {13, 320}, {19, 321}, {21, 370}, {20, 371}, {22, 372},
  };
  for (const auto& m : kMap)
    if (m[0] == windowType) return m[1];
  return 0;
}

static HITEM DefaultClassEntry(WORD windowType) {
  WORD entry = DefaultClassEntryType(windowType);
  if (!entry) return 0;
  // Globals is looked for under the Application item first, and only then by a wider search from
  // the document root.
  HITEM globals = OutlFindChild(OutlFindChild(OutlDocRoot(), ITYP_Application, FALSE), ITYP_Globals, FALSE);
  if (!globals) globals = OutlFindChild(OutlDocRoot(), ITYP_Globals, TRUE);
  return OutlFindChild(OutlFindChild(globals, ITYP_DefaultClasses, FALSE), entry, FALSE);
}

BOOL OutlGetDefaultClassName(WORD windowType, char* buffer, int size, BOOL* none) {
  if (buffer && size) buffer[0] = 0;
  if (none) *none = TRUE;
  HITEM e = DefaultClassEntry(windowType);
  if (!e) return FALSE;
  AttrCopyValueText(e, ATTR_OWN, buffer, size);
  // An empty name and "Standard" in any letter case both mean that no class is set. The buffer is
  // read here, so it must be a real one with room for at least the zero.
  if (none) *none = !buffer[0] || lstrcmpi(buffer, "Standard") == 0;
  return TRUE;
}

BOOL OutlSetDefaultClass(WORD windowType, const char* name) {
  HITEM e = DefaultClassEntry(windowType);
  if (!e) return FALSE;
  // "Standard" is stored as an empty text, the form OutlGetDefaultClassName also reads as no
  // class.
  if (!name || lstrcmpi(name, "Standard") == 0) name = "";
  if (!AttrSetValueTextRaw(e, ATTR_OWN, name, 0, FALSE)) return FALSE;
  OutlNoteItemChange(0, e, ATTR_OWN, FALSE);
  return TRUE;
}

HITEM OutlGetDefaultClassItemInDoc(HOUTLINE outline, WORD windowType) {
  HOUTLINE prev = outline ? DocSetCurrent(outline) : DocGetCurrent();
  char name[256];
  BOOL none = TRUE;
  HITEM cls = 0;
  if (OutlGetDefaultClassName(windowType, name, sizeof name, &none) && !none) {
    // The name is looked up in the outline selected above. A class whose type does not match the
    // window type is treated as if none were set.
    cls = ClsFindClassByName(name);
    if (OutlItemType(cls) != ClsObjectTypeToClassType(windowType)) cls = 0;
  }
  DocSetCurrent(prev);
  return cls;
}

BOOL OutlApplyDefaultClassInDoc(HOUTLINE outline, HITEM item) {
  HOUTLINE prev = outline ? DocSetCurrent(outline) : DocGetCurrent();
  // Having no default class is not a failure: the item stays as it is and the result is TRUE.
  BOOL ok = TRUE;
  HITEM cls = OutlGetDefaultClassItemInDoc(0, OutlItemType(item));
  if (cls) {
    // The name is copied because it points into g_text, which later value-text calls overwrite
    // while the class is being set.
    std::string name = AttrGetItemValueText(cls, ATTR_OWN, FALSE, nullptr);
    ok = OutlSetItemClass(item, name.c_str());
  }
  DocSetCurrent(prev);
  return ok;
}

BOOL OutlSetItemClass(HITEM item, const char* className) {
  if (!Rec(item) || !className) return FALSE;
  OutlSetClassFlag(item, TRUE);
  WORD type = OutlItemType(item);
  // The attributes are reset before the class name is replaced. A failure here leaves the old name
  // in place, though the class flag is already set.
  if (ItypIsWindowObject(type) && !AttrResetToClass(item)) return FALSE;
  size_t n = strlen(className) + 1;
  if (n > 0xFFF0 || !AttrSetEx(item, ITYP_ClassName, ATAG_TEXT, className, (WORD)n)) return FALSE;
  if (ItypIsWindowObject(type)) {
    // Values are fetched only after the new name is stored: the call gets just the item, so the
    // class has to be recorded on it by then.
    AttrMarkAllInherited(item, FALSE);
    return AttrInheritFromClass(item, 0, 0);
  }
  return TRUE;
}
