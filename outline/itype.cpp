// The item-type table: loading resource 260 into its shared block (every record's offsets and
// lists checked first, so a damaged resource is refused whole), record access, the flag
// predicates and the fixed window-kind sets, the child rules, the store layout walk, name
// matching and ordering, and the choice lists (shipped entries, class-default entry and
// user-defined entries installed at run time).
#include "outline/itype.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "platform/win/kernel/kernel.h"
#include "platform/win/kernel/resource.h"
#include "resources/fdxids.h"   // IDS_CLASSDEFAULT: "Class Default"
#include "shell/mem.h"

// Holds one table of fixed-size type records that hold 16-bit offsets to names and zero-ended
// lists elsewhere in the same block. An image gets in through ItypLoadImage or ItypAttach; both
// run CheckImage before Install publishes it, so the later list walks carry no bounds checks.
// ItypRecordPtr is the gate for record reads: it loads on first need and gives null for an unknown
// type, which the accessors turn into 0, FALSE or an empty list. The choice lists are separate
// state, seeded on first use by ReadyLists and read through List.
enum : UINT { ITYP_RESOURCE = 260 };

// Null until a table has been installed. It is kept locked the whole time it is current, because
// g_ityp points straight into it.
static HGLOBAL g_itypTable = 0;
static BYTE* g_ityp = nullptr;      // the locked shared block
static bool g_itypOwned = false;
// Set even when loading fails, so that ItypRecordPtr and ItypTableHandle do not search for the
// resource again on each call.
static bool g_itypTried = false;
static bool g_doubleByte = false;
// TRUE where g_layoutTypes holds the sorted layout of that type. Install clears the flags, since
// the layouts are worked out from the table being replaced.
static bool g_layoutKnown[ITYP_MAX_TYPE + 1];   // see ItypHasAttrType

// ---- loading ----------------------------------------------------------------------------------

// A list of 3-byte entries at off must end with type 0 inside the image, and every entry must
// name a type of the table.
static bool CheckEntryList(const BYTE* img, DWORD size, WORD off) {
  // Offset 0 means the record has no such list. Other offsets must lie past the records, in the
  // list region.
  if (off == 0) return true;
  if (off < ITYP_LIST_REGION) return false;
  // p is a DWORD, so adding to an offset near 65535 cannot wrap. The end mark needs three bytes of
  // room too: a zero word in the last two bytes of the image is not accepted.
  for (DWORD p = off; p + 3 <= size; p += 3) {
    WORD t = GetWord(img, p);
    if (t == 0) return true;
    if (t > ITYP_MAX_TYPE) return false;
  }
  // The image ended before a type 0 was met; EntryList and InList would run past the block on such
  // a list.
  return false;
}

static bool CheckImage(const BYTE* img, DWORD size) {
  if (!img || size != ITYP_RESOURCE_BYTES) return false;
  for (DWORD i = 0; i < irBytes; i++)
    if (img[i]) return false;                       // record 0 (the clone item) is all zeros
  for (WORD t = 1; t <= ITYP_MAX_TYPE; t++) {
    const BYTE* r = img + (DWORD)t * irBytes;
    WORD name = GetWord(r, irName);
    BYTE len = r[irNameLength];
    if (len) {
      // The stored length and the C string must agree: with length 4 at offset n, byte n+4 is zero
      // and bytes n to n+3 are not. ItypTypeName hands out the string and ItypTypeNameLength the
      // byte, and callers may mix them.
      if (name < ITYP_LIST_REGION || (DWORD)name + len >= size || img[name + len] != 0 ||
          memchr(img + name, 0, len))
        return false;
    } else if (name != 0 && (name < ITYP_LIST_REGION || name >= size)) {
      return false;
    }
    // Keeps the record's list number usable as an index into the choice lists.
    if (r[irChoiceList] >= ITYP_CHOICE_LISTS) return false;
    if (!CheckEntryList(img, size, GetWord(r, irFixed)) ||
        !CheckEntryList(img, size, GetWord(r, irAddable)) ||
        !CheckEntryList(img, size, GetWord(r, irAttrTypes)))
      return false;
    WORD tags = GetWord(r, irValueTags);
    // The tag list is single bytes ended by a zero, which must come before the image ends because
    // ItypValueTags reads up to it.
    if (tags && (tags < ITYP_LIST_REGION || !memchr(img + tags, 0, size - tags))) return false;
  }
  return true;
}

// Makes block h (locked at p) the table; a block this instance made itself is freed when
// another takes its place, an attached one belongs to the first instance.
static void Install(HGLOBAL h, BYTE* p, bool own) {
  // Done first, so no layout sorted from the old table can answer for the new one.
  std::fill(std::begin(g_layoutKnown), std::end(g_layoutKnown), false);
  if (g_itypTable && g_itypTable != h) {
    GlobalUnlock(g_itypTable);
    if (g_itypOwned) GlobalFree(g_itypTable);
  }
  g_itypTable = h;
  g_ityp = p;
  g_itypOwned = own;
  g_itypTried = true;
}

// Copies a checked image into a fresh shared block. On failure the table in use, if there is one,
// stays in place, because Install is reached only after the check, the allocation and the lock
// have succeeded.
BOOL ItypLoadImage(const BYTE* image, DWORD size) {
  if (!CheckImage(image, size)) return FALSE;
  HGLOBAL h = MemGlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, size);
  BYTE* p = h ? (BYTE*)GlobalLock(h) : nullptr;
  if (!p) {
    if (h) GlobalFree(h);
    return FALSE;
  }
  memcpy(p, image, size);
  Install(h, p, true);
  return TRUE;
}

// A resource that is found but refused makes the load fail; the built-in copy is used only when no
// resource is found.
BOOL ItypLoad() {
  g_itypTried = true;
  HRSRC res = FindResource(0, MAKEINTRESOURCE(ITYP_RESOURCE), MAKEINTRESOURCE(ITYP_RESOURCE));
  if (res) {
    HGLOBAL data = LoadResource(0, res);
    const BYTE* bytes = data ? (const BYTE*)LockResource(data) : nullptr;
    // The bytes are copied here, so the resource can be released right after, whether or not the
    // image was accepted.
    BOOL ok = bytes && ItypLoadImage(bytes, SizeofResource(0, res));
    if (data) {
      UnlockResource(data);
      FreeResource(data);
    }
    return ok;
  }
  // A program linked without the bundle uses the copy it carries.
  return ItypLoadImage(kItypResource260, sizeof kItypResource260);
}

// Uses a block that already holds a table, without copying it. The lock taken here is kept while
// the table is current, and given back at once when the block is refused.
BOOL ItypAttach(HGLOBAL table) {
  BYTE* p = table ? (BYTE*)GlobalLock(table) : nullptr;
  if (!p) return FALSE;
  // GlobalSize may report more than was asked for at allocation, so a larger block is accepted and
  // only the first ITYP_RESOURCE_BYTES are checked.
  if ((DWORD)GlobalSize(table) < ITYP_RESOURCE_BYTES || !CheckImage(p, ITYP_RESOURCE_BYTES)) {
    GlobalUnlock(table);
    return FALSE;
  }
  Install(table, p, false);
  return TRUE;
}

HGLOBAL ItypTableHandle() {
  if (!g_itypTried) ItypLoad();
  return g_itypTable;
}

// Null for type 0, for types above ITYP_MAX_TYPE and when no table could be loaded. The pointer
// goes stale once another table is installed.
const BYTE* ItypRecordPtr(WORD type) {
  if (type == 0 || type > ITYP_MAX_TYPE) return nullptr;
  if (!g_ityp && !g_itypTried) ItypLoad();
  return g_ityp ? g_ityp + (DWORD)type * irBytes : nullptr;
}

// ---- record access ----------------------------------------------------------------------------

const char* ItypTypeName(WORD type) {
  const BYTE* r = ItypRecordPtr(type);
  if (!r || r[irNameLength] == 0) return "";
  return (const char*)g_ityp + GetWord(r, irName);
}

UINT ItypTypeNameLength(WORD type) {
  const BYTE* r = ItypRecordPtr(type);
  return r ? r[irNameLength] : 0;
}

UINT ItypNameLength(HITEM item) { return ItypTypeNameLength(OutlItemType(item)); }

// An unknown type reads as 0, so the flag predicates answer FALSE for it. For ItypValueKind that 0
// cannot be told from choice list 0.
static BYTE Field(WORD type, WORD off) {
  const BYTE* r = ItypRecordPtr(type);
  return r ? r[off] : 0;
}

BYTE ItypValueKind(WORD type) { return Field(type, irChoiceList); }
BYTE ItypDefaultValue(WORD type) { return Field(type, irDefault); }
BYTE ItypStatClass(WORD type) { return Field(type, irStatClass); }
BYTE ItypStatWeight(WORD type) { return Field(type, irFlags12) & ITF_WEIGHT_MASK; }

// Writes into the table block itself, so others sharing the block see the new weight, and
// installing another table drops it. Bits outside ITF_WEIGHT_MASK are kept, since the same byte
// carries flags such as ITF_DECLARATIONS.
void ItypSetStatWeight(WORD type, BYTE weight) {
  BYTE* r = (BYTE*)ItypRecordPtr(type);
  if (r) r[irFlags12] = (BYTE)((r[irFlags12] & ~ITF_WEIGHT_MASK) | (weight & ITF_WEIGHT_MASK));
}

// Read from a compiled-in array, not the loaded table, so it needs no load but does need its own
// range check.
BYTE ItypOwnValueTag(WORD type) { return type <= ITYP_MAX_TYPE ? kItypOwnValueTag[type] : 0; }

// byteNo is used directly as the offset in the record; 10 to 12 are the flag bytes.
BYTE ItypFlags(WORD type, int byteNo) {
  if (byteNo < 10 || byteNo > 12) return 0;
  return Field(type, (WORD)byteNo);
}

// Returns a copy, so the result stays valid when the table is replaced. Each entry is a type word
// followed by one byte, hence the step of 3.
static std::vector<ItypChild> EntryList(WORD type, WORD field) {
  std::vector<ItypChild> out;
  const BYTE* r = ItypRecordPtr(type);
  WORD off = r ? GetWord(r, field) : 0;
  if (!off) return out;
  for (const BYTE* p = g_ityp + off; GetWord(p, 0) != 0; p += 3) out.push_back({GetWord(p, 0), p[2]});
  return out;
}

std::vector<ItypChild> ItypFixedChildren(WORD type) { return EntryList(type, irFixed); }
std::vector<ItypChild> ItypAddableChildren(WORD type) { return EntryList(type, irAddable); }

std::vector<WORD> ItypAttrTypes(WORD type) {
  std::vector<WORD> out;
  for (const ItypChild& c : EntryList(type, irAttrTypes)) out.push_back(c.type);
  return out;
}

std::vector<BYTE> ItypValueTags(WORD type) {
  std::vector<BYTE> out;
  const BYTE* r = ItypRecordPtr(type);
  WORD off = r ? GetWord(r, irValueTags) : 0;
  if (off)
    for (const BYTE* p = g_ityp + off; *p; p++) out.push_back(*p);
  return out;
}

static bool InList(WORD type, WORD field, WORD childType) {
  const BYTE* r = ItypRecordPtr(type);
  WORD off = r ? GetWord(r, field) : 0;
  if (!off || childType == 0) return false;
  for (const BYTE* p = g_ityp + off; GetWord(p, 0) != 0; p += 3)
    if (GetWord(p, 0) == childType) return true;
  return false;
}

// ---- child rules ------------------------------------------------------------------------------

BOOL ItypListHasType(WORD parentType, WORD childType, int which) {
  const BYTE* r = ItypRecordPtr(parentType);
  if (!r) return FALSE;
  if (childType == ITYP_Insert) return which == 1 && GetWord(r, irAddable) != 0;
  return InList(parentType, which == 0 ? irFixed : irAddable, childType);
}

// A remark is allowed under each type the table knows, whatever its lists say.
BOOL ItypAllowsChild(WORD parentType, WORD childType) {
  if (childType == ITYP_Remark) return parentType != 0 && ItypRecordPtr(parentType) != nullptr;
  return InList(parentType, irAddable, childType);
}

BOOL ItypIsFixedChild(WORD parentType, WORD childType) {
  if (childType == ITYP_Remark || childType == ITYP_Insert) return FALSE;
  return InList(parentType, irFixed, childType);
}

BOOL ItypAllowsChildEx(WORD parentType, WORD childType, BOOL allowAttrs) {
  if (ItypAllowsChild(parentType, childType)) return TRUE;
  return allowAttrs &&
         (ItypIsFixedChild(parentType, childType) || ItypHasAttrType(parentType, childType));
}

// Depth first through the addable list, the fixed list and the attribute-type list. The type
// graph has cycles (statements under statements), so every type is searched once.
static bool CanContain(WORD type, WORD childType, std::vector<bool>& seen) {
  // The record test must come first: it also rejects types beyond the table, which would index
  // past the end of seen.
  if (!ItypRecordPtr(type) || seen[type]) return false;
  seen[type] = true;
  for (WORD field : {irAddable, irFixed, irAttrTypes})
    for (const ItypChild& c : EntryList(type, field)) {
      if (c.type == childType) return true;
      if (CanContain(c.type, childType, seen)) return true;
    }
  return false;
}

// A type counts as containing itself only when a list reached from it names it, because the test
// is made on list entries and not on the starting type.
BOOL ItypCanContain(WORD type, WORD childType) {
  if (childType == 0) return FALSE;
  std::vector<bool> seen(ITYP_MAX_TYPE + 1, false);
  return CanContain(type, childType, seen);
}

BOOL ItypAcceptsObjects(WORD type) {
  for (WORD t : {ITYP_ClsObjFunction, ITYP_FormWindow, ITYP_TableColumn, ITYP_Field})
    if (ItypAllowsChildEx(type, t, FALSE)) return TRUE;
  return FALSE;
}

// ---- class store layouts ----------------------------------------------------------------------

static bool LayoutWalk(WORD attrType, int depth, std::vector<WORD>* types) {
  if (depth > 16 || !ItypRecordPtr(attrType)) return false;   // a table that nests without end
  types->push_back(attrType);
  bool ok = true;
  for (WORD field : {irAttrTypes, irFixed})
    for (const ItypChild& c : EntryList(attrType, field))
      ok = LayoutWalk(c.type, depth + 1, types) && ok;
  return ok;
}

// On FALSE, out still holds the types reached before the depth limit or an unknown type cut a
// branch short.
BOOL ItypLayoutTypes(WORD type, std::vector<WORD>* out) {
  out->clear();
  bool ok = true;
  for (WORD a : ItypAttrTypes(type)) ok = LayoutWalk(a, 0, out) && ok;
  return ok;
}

// Counts one slot per layout type, then adds the bytes of each of its value tags. Three types
// tagged ITAG_INT, ITAG_COORD and a tag not listed add 3 slots, 2 + 4 + 2 = 8 bytes and 1 variable
// slot. FALSE means the type has no attribute types.
BOOL ItypMeasureLayout(WORD type, ItypLayoutSize* size) {
  *size = {0, 2, 0, 0};
  if (ItypAttrTypes(type).empty()) return FALSE;
  std::vector<WORD> types;
  ItypLayoutTypes(type, &types);
  for (WORD t : types) {
    size->slots++;
    for (BYTE tag : ItypValueTags(t)) {
      switch (tag) {
        case ITAG_INT: case ITAG_LIST: case ITAG_RESOURCE: size->bytes += 2; break;
        case ITAG_LONG: case ITAG_COORD: case ITAG_WINSTYLE: size->bytes += 4; break;
        default: size->bytes += 2; size->varSlots++; break;   // a block reference
      }
      if (tag == ITAG_RESOURCE) size->resSlots++;
    }
  }
  return TRUE;
}

// The sorted attribute types of each type's layout, made on first use (searches ask often).
static std::vector<WORD> g_layoutTypes[ITYP_MAX_TYPE + 1];

// Covers nested types as well as direct ones. The class-capable test has to precede the cache: it
// rejects out-of-range types, and it may load the table, which clears g_layoutKnown.
BOOL ItypHasAttrType(WORD type, WORD attrType) {
  if (attrType == 0 || attrType == ITYP_OWN_VALUE || !ItypIsClassCapable(type)) return FALSE;
  if (!g_layoutKnown[type]) {
    ItypLayoutTypes(type, &g_layoutTypes[type]);
    // Sorted for the binary search, so these lists no longer show layout order; ItypLayoutTypes
    // gives that.
    std::sort(g_layoutTypes[type].begin(), g_layoutTypes[type].end());
    g_layoutKnown[type] = true;
  }
  return std::binary_search(g_layoutTypes[type].begin(), g_layoutTypes[type].end(), attrType);
}

// Looks only at the direct attribute-type entries, unlike ItypHasAttrType, and does not ask
// whether the type is class capable.
BOOL ItypIsLayoutAttrType(WORD type, WORD attrType) {
  return attrType != 0 && InList(type, irAttrTypes, attrType);
}

// ---- predicates -------------------------------------------------------------------------------

static BOOL Flag(WORD type, WORD off, BYTE bit) { return (Field(type, off) & bit) != 0; }

BOOL ItypIsDeclarationSection(WORD type) { return Flag(type, irFlags12, ITF_DECLARATIONS); }
BOOL ItypIsLabelType(WORD type) { return type == ITYP_GroupBox || type == ITYP_BkgdText; }
// The two label types count as attributes even without the flag, while ITYP_OWN_VALUE is ruled out
// before the record is read.
BOOL ItypIsAttributeType(WORD type) {
  if (type == ITYP_OWN_VALUE) return FALSE;
  return Flag(type, irFlags11, ITF_ATTRIBUTE_TYPE) || ItypIsLabelType(type);
}
BOOL ItypIsClassInstance(WORD type) { return Flag(type, irFlags11, ITF_CLASS_INSTANCE); }
BOOL ItypIsDesignWindow(WORD type) { return Flag(type, irFlags10, ITF_DESIGN_WINDOW); }
BOOL ItypIsWindowOrInstance(WORD type) { return ItypIsDesignWindow(type) || ItypIsClassInstance(type); }
BOOL ItypIsWindowObject(WORD type) { return Flag(type, irFlags10, ITF_WINDOW_OBJECT); }
BOOL ItypIsClassDef(WORD type) { return Flag(type, irFlags10, ITF_CLASS_DEF); }
BOOL ItypIsClassCapable(WORD type) { return Flag(type, irFlags11, ITF_CLASS_CAPABLE); }
BOOL ItypIsOwnHeapType(WORD type) { return Flag(type, irFlags10, ITF_OWN_HEAP); }
BOOL ItypIsMultiLine(WORD type) { return Flag(type, irFlags10, ITF_MULTILINE); }
BOOL ItypIsActionOwner(WORD type) { return Flag(type, irFlags10, ITF_ACTION_OWNER); }
BOOL ItypIsScopeOwner(WORD type) { return Flag(type, irFlags10, ITF_SCOPE_OWNER); }
BOOL ItypIsNumbered(WORD type) { return Flag(type, irFlags11, ITF_NUMBERED); }
BOOL ItypLineGoesOn(WORD type) { return Flag(type, irFlags11, ITF_LINE_GOES_ON); }
BOOL ItypIsMessageActions(WORD type) { return Flag(type, irFlags11, ITF_MESSAGE_ACTIONS); }
BOOL ItypIsTemplate(WORD type) { return Flag(type, irFlags11, ITF_TEMPLATE); }

// The sets built on this are fixed in code, so they answer without a table and do not follow
// changes in one.
static BOOL OneOf(WORD type, std::initializer_list<WORD> set) {
  return std::find(set.begin(), set.end(), type) != set.end();
}

BOOL ItypIsToolBar(WORD type) { return type == ITYP_FormToolBar; }
BOOL ItypHasToolBarOrClass(WORD type) { return OneOf(type, {1, 2, 19, 66, 246, 247, 248, 274, 288, 290}); }
// Two separate ranges: 321 and 370 are inside, 322 to 369 are not.
BOOL ItypIsDefaultClassEntry(WORD type) { return (type >= 304 && type <= 321) || (type >= 370 && type <= 372); }
BOOL ItypIsDataFieldKind(WORD type) { return OneOf(type, {4, 5, 13, 15, 21}); }
BOOL ItypIsFormOrTableKind(WORD type) { return OneOf(type, {1, 2, 274}); }
BOOL ItypIsPopupMenuKind(WORD type) { return OneOf(type, {184, 271, 296, 298, 300}); }
BOOL ItypIsNamedMenuKind(WORD type) { return OneOf(type, {296, 300}); }
BOOL ItypIsWindowsMenu(WORD type) { return OneOf(type, {271, 300}); }
BOOL ItypIsFormKind(WORD type) { return OneOf(type, {1, 2, 3, 66, 273, 274}); }
BOOL ItypIsWindowKind(WORD type) { return OneOf(type, {1, 2, 3, 19, 66, 270, 273, 274}); }
BOOL ItypIsCountedWindowKind(WORD type) { return ItypIsWindowKind(type); }
BOOL ItypIsTableKind(WORD type) { return OneOf(type, {2, 3, 273, 274}); }
BOOL ItypIsChildTableKind(WORD type) { return OneOf(type, {3, 273}); }
BOOL ItypIsTopLevelKind(WORD type) { return OneOf(type, {1, 2, 66, 274}); }
BOOL ItypIsAutoCreateKind(WORD type) { return OneOf(type, {1, 2, 19, 274}); }
BOOL ItypCanAutoCreate(WORD type) { return ItypIsAutoCreateKind(type); }
BOOL ItypHasChildWindows(WORD type) { return OneOf(type, {1, 2, 3, 66, 270}); }
BOOL ItypHasToolBar(WORD type) { return OneOf(type, {1, 2, 19, 66, 274}); }
BOOL ItypIsFormDialogToolBar(WORD type) { return OneOf(type, {1, 66, 270}); }
// The ItypIsWindowKind set without 270; a kind added to one usually has to be weighed for the
// other.
BOOL ItypIsWindowKindNoToolBar(WORD type) { return OneOf(type, {1, 2, 3, 19, 66, 273, 274}); }
BOOL ItypIsLumoraKind(WORD type) { return OneOf(type, {273, 274}); }

WORD ItypWindowKind(WORD type) {
  if (type == ITYP_LumoraChildTable) return ITYP_ChildTable;
  if (type == ITYP_LumoraTableWindow) return ITYP_TableWindow;
  return type;
}

// Everything that is neither a table kind nor the MDI window gets form contents, including types
// that are not windows.
WORD ItypChildListType(WORD type) {
  if (ItypIsTableKind(type)) return ITYP_TableContents;
  if (type == ITYP_MDIWindow) return ITYP_MDIContents;
  return ITYP_FormContents;
}

// ---- choice lists -----------------------------------------------------------------------------

namespace {
struct ChoiceList {
  std::vector<ItypChoice> entries;             // ends with an ITC_END entry
  // Entries made by ItypSetCustomList point at the strings held here, so this vector must not
  // change while they are in use.
  std::vector<ItypCustomEntry> custom;         // user-defined entries, when installed
  // Tells an installed list that happens to be empty from one never installed.
  bool installed = false;
};
ChoiceList g_lists[ITYP_CHOICE_LISTS];
bool g_listsReady = false;
char g_classDefaultName[64] = "";
}  // namespace

static void SeedList(int n) {
  ChoiceList& l = g_lists[n];
  l.entries.clear();
  l.custom.clear();
  l.installed = false;
  // The end entry is copied too, so entries is not empty after seeding and stepping by one always
  // meets an end mark.
  for (const ItypChoiceSeed* s = kItypChoiceSeeds[n];; s++) {
    l.entries.push_back({s->kind, s->name, s->value});
    if (s->kind == ITC_END) break;
  }
}

static void ReadyLists() {
  if (g_listsReady) return;
  for (int n = 0; n < ITYP_CHOICE_LISTS; n++) SeedList(n);
  if (LoadString(0, IDS_CLASSDEFAULT, g_classDefaultName, sizeof g_classDefaultName) <= 0)
    strcpy(g_classDefaultName, "Class Default");
  g_listsReady = true;
}

// Also drops the installed user-defined lists and the class-default switches. Entry pointers
// obtained before must not be used afterwards.
void ItypResetChoiceLists() {
  g_listsReady = false;
  ReadyLists();
}

static ChoiceList* List(int n) {
  if (n < 0 || n >= ITYP_CHOICE_LISTS) return nullptr;
  ReadyLists();
  return &g_lists[n];
}

// The entry itself, or where a link at it leads (links never lead to a link first).
static const ItypChoice* Settle(const ItypChoice* e, int depth) {
  while (e && e->kind == ITC_LINK) {
    if (depth++ > ITYP_CHOICE_LISTS) return nullptr;
    ChoiceList* l = List(e->value);
    e = l ? l->entries.data() : nullptr;
    if (e && e->kind == ITC_PLACEHOLDER) e++;
  }
  return e && e->kind != ITC_END ? e : nullptr;
}

// The class-default placeholder is skipped, so position 0 is the first entry a user can pick.
const ItypChoice* ItypEnumList(int n) {
  ChoiceList* l = List(n);
  if (!l) return nullptr;
  const ItypChoice* e = l->entries.data();
  if (e->kind == ITC_PLACEHOLDER) e++;
  return Settle(e, 0);
}

const ItypChoice* ItypEnumNext(const ItypChoice* entry) {
  return entry && entry->kind != ITC_END ? Settle(entry + 1, 0) : nullptr;
}

// Counts positions as ItypLookupChoice does, across links: k = 2 takes two steps from the first
// entry. Null when the list is shorter.
const ItypChoice* ItypEnumEntry(int n, int k) {
  const ItypChoice* e = ItypEnumList(n);
  while (e && k-- > 0) e = ItypEnumNext(e);
  return k < 0 ? e : nullptr;
}

BYTE ItypEnumFreeTag(int n) { return n >= 0 && n < ITYP_CHOICE_LISTS ? kItypChoiceFreeTag[n] : 0; }

BOOL ItypEnumHasClassDefault(int n) {
  return (n >= 0 && n <= 2) || n == 4 || n == 5 || n == 23 || n == 24 || (n >= 29 && n <= 42) ||
         n == 55 || n == 56 || n == 59 || n == 60 || n == 62 || n == 64 || n == 66 ||
         (n >= 68 && n <= 70);
}

// Swaps the first entry in place. Turning it on puts the class default at position 0 and moves the
// later positions up by one, so an entry at 2 is then at 3; positions kept from before no longer
// fit.
void ItypSetEnumClassDefault(int n, BOOL on) {
  ChoiceList* l = List(n);
  if (!l || l->entries.empty()) return;
  ItypChoice& first = l->entries.front();
  // The name is compared as a pointer, so a user-defined entry with the same words is not taken
  // for the class default. Lists that start with something else are left alone.
  bool isDefault = first.kind == ITC_PLACEHOLDER ||
                   (first.kind == ITC_ENTRY && first.value == ITYP_CLASS_DEFAULT && first.name == g_classDefaultName);
  if (!isDefault) return;
  first = on ? ItypChoice{ITC_ENTRY, g_classDefaultName, ITYP_CLASS_DEFAULT}
             : ItypChoice{ITC_PLACEHOLDER, nullptr, ITYP_CLASS_DEFAULT};
}

// The cast keeps 16 bits, so -65507 would become 29; the n >= 0 test rules such values out.
BOOL ItypEnumIsExtensible(int n) { return OneOf((WORD)n, {29, 35, 36, 44, 45, 48, 49, 64}) && n >= 0; }

// Lists 35, 44 and 48 share the user-defined entries of list 53, and 36, 45 and 49 those of 54.
// Installing through 35 is therefore also seen by ItypFindCustomList(44).
static int CustomSlot(int n) {
  if (n == 35 || n == 44 || n == 48) return 53;
  if (n == 36 || n == 45 || n == 49) return 54;
  return n;
}

BOOL ItypSetCustomList(int n, const std::vector<ItypCustomEntry>& entries) {
  ChoiceList* l = List(CustomSlot(n));
  if (!l) return FALSE;
  // The copy must be made before the entries are built, since they take their name pointers from
  // l->custom and not from the caller's vector.
  l->custom = entries;
  l->installed = true;
  l->entries.clear();
  for (const ItypCustomEntry& c : l->custom) l->entries.push_back({ITC_ENTRY, c.name.c_str(), c.value});
  l->entries.push_back({ITC_END, nullptr, 0});
  return TRUE;
}

const std::vector<ItypCustomEntry>* ItypFindCustomList(int n) {
  ChoiceList* l = List(CustomSlot(n));
  return l && l->installed ? &l->custom : nullptr;
}

// Values 0 to 20 are built in for lists 29 and 64; for the others only 1 is.
BOOL ItypIsBuiltinChoice(int n, WORD value) {
  if (n == 29 || n == 64) return value <= 20;
  return value == 1;
}

static char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? (char)(c - 32) : c; }

// Ignores the case of a to z only. "bl" matches "Black"; empty text, or text longer than the name,
// matches nothing.
BOOL ItypNamePrefixMatch(const char* name, const char* text) {
  if (!name || !text || !*text) return FALSE;
  for (; *text; name++, text++)
    if (!*name || AsciiUpper(*name) != AsciiUpper(*text)) return FALSE;
  return TRUE;
}

// Returns a position for ItypEnumEntry, or -1. A full name wins over a prefix wherever it stands;
// prefixes count only in lists that are not extensible. With "Black" and "Blue", "bla" gives the
// first, while "bl" fits both and so names neither.
int ItypLookupChoice(int n, const char* text, BOOL* typed) {
  if (typed) *typed = FALSE;
  if (!text || !List(n)) return -1;
  bool extensible = ItypEnumIsExtensible(n);
  int index = 0, prefixIndex = -1, zeroIndex = -1, prefixes = 0, match = -1;
  WORD matchValue = 0;
  for (const ItypChoice* e = ItypEnumList(n); e; e = ItypEnumNext(e), index++) {
    if (e->value == 0 && zeroIndex < 0) zeroIndex = index;
    if (e->name && lstrcmpi(e->name, text) == 0) {
      match = index;
      matchValue = e->value;
      break;
    }
    // The count goes on past the first hit so that an ambiguous prefix shows up below, but only
    // the first position is kept.
    if (!extensible && ItypNamePrefixMatch(e->name, text) && prefixes++ == 0) {
      prefixIndex = index;
      matchValue = e->value;
    }
  }
  // A prefix that two entries share names neither of them: no match.
  if (match < 0 && prefixes == 1) match = prefixIndex;
  if (extensible) {
    // Here typed means the match is a user-defined entry; in the free-value case below it means
    // the text is not in the list.
    if (match >= 0 && typed && !ItypIsBuiltinChoice(n, matchValue)) *typed = TRUE;
    return match;
  }
  if (match >= 0) return match;
  // A list that takes free values answers unmatched text with its first entry of value 0, and the
  // caller keeps the text itself as the value.
  if (ItypEnumFreeTag(n) && zeroIndex >= 0) {
    if (typed) *typed = TRUE;
    return zeroIndex;
  }
  return -1;
}

// ---- names ------------------------------------------------------------------------------------

void ItypSetDoubleByte(BOOL on) { g_doubleByte = on != FALSE; }

static bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Returns where the rest of the line starts, or null when the text does not begin with the name.
// Ignoring case, a name "Class:" on "class:  cFoo" gives "cFoo".
const char* ItypMatchName(BOOL exact, WORD type, const char* text) {
  if (!text || ItypTypeNameLength(type) == 0) return nullptr;
  const char* name = ItypTypeName(type);
  if (type == ITYP_Remark) {
    // A remark is recognised by its mark, not by its name in the table.
    if (*text != '!') return nullptr;
    const char* p = text + 1;
    for (;;) {
      if (IsBlank(*p)) p++;
      else if (g_doubleByte && (BYTE)p[0] == 0x81 && (BYTE)p[1] == 0x40) p += 2;
      else break;
    }
    return p;
  }
  const char* p = text;
  bool stopped = false;
  for (; *name; name++, p++) {
    char a = *name, b = *p;
    if (!exact) {
      a = AnsiUpperChar(a);
      b = AnsiUpperChar(b);
    }
    // Text shorter than the name fails here on its ending zero, so the loop does not read past it.
    if (a != b) return nullptr;
    if (*name == ':' || *name == '?') {
      stopped = true;
      // The break skips the loop's own step, so the mark is passed by hand.
      p++;
      break;
    }
  }
  if (stopped) {
    while (IsBlank(*p)) p++;
    return p;
  }
  // Names without ':' or '?' whose line goes on accept whatever follows, with no blank required in
  // between.
  if (ItypLineGoesOn(type)) {
    while (IsBlank(*p)) p++;
    return p;
  }
  const char* q = p;
  while (*q == ' ') q++;
  // For the remaining types the line must end after the name, apart from spaces and a remark.
  // "Actions  ! x" matches a name "Actions" and returns the "!"; "Actions x" does not match.
  if (*q == 0 || *q == '!') return q;
  if (q == p) return nullptr;    // more letters follow the name
  return nullptr;
}

// Orders names up to the first ':' or '?' they share, a shorter name before a longer one that
// starts with it. Equal names are ordered by own-value tag, text first and then by rising tag, so
// 0 means both name and tag agree.
int ItypCompareNames(WORD a, WORD b, BOOL exact) {
  const char* x = ItypTypeName(a);
  const char* y = ItypTypeName(b);
  for (;; x++, y++) {
    char cx = *x, cy = *y;
    if (!exact) {
      cx = AnsiUpperChar(cx);
      cy = AnsiUpperChar(cy);
    }
    if (cx != cy) {
      if (!cx) return -1;
      if (!cy) return 1;
      // Compared as unsigned bytes so that characters from 0x80 up sort after the ASCII ones.
      return (BYTE)cx < (BYTE)cy ? -1 : 1;
    }
    if (!cx || cx == ':' || cx == '?') break;
  }
  BYTE ta = ItypOwnValueTag(a), tb = ItypOwnValueTag(b);
  if (ta == tb) return 0;
  if (ta == ITAG_TEXT) return -1;
  if (tb == ITAG_TEXT) return 1;
  return ta < tb ? -1 : 1;
}
