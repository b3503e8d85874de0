// The attribute cache of the item being created (AttrFlagCache): the thirty attributes that
// window creation reads, loaded by one enumeration of the item's attribute store, and the
// readers that answer from it when it holds the asked item of the asked outline and from the
// outline otherwise. Also the designer's conditional attribute writes. Owns the cache.
// A reader falls back to the outline for an attribute the enumeration did not deliver (an
// attribute held by a child line, or a text too long for its slot), so that a cached answer is
// always the outline's answer.
#include <cstring>

#include "fed/wspec.h"
#include "outline/classstore.h"
#include "outline/doc.h"
#include "outline/inherit.h"
#include "outline/itype.h"
#include "outline/notify.h"
#include "outline/tree.h"

namespace {

// The cached attribute types in present-bit order.
const WORD kCached[30] = {
  ITYP_DataLength, ITYP_FontSize, ITYP_Editable, ITYP_Border, ITYP_Justify, ITYP_Format,
  ITYP_BkgdColor, ITYP_LineColor, ITYP_BorderColor, ITYP_TextColor, ITYP_FontEnh, ITYP_DataType,
  ITYP_Country, ITYP_BeginX, ITYP_BeginY, ITYP_EndX, ITYP_EndY, ITYP_WindowLeft, ITYP_WindowTop,
  ITYP_WindowWidth, ITYP_WindowHeight, ITYP_FontName, ITYP_InputMask, ITYP_ChildVisible,
  ITYP_AutoCreate, ITYP_DesignVisible, ITYP_Maximizable, ITYP_Minimizable, ITYP_Resizable,
  ITYP_SystemMenu,
};
enum { kBitDataLength = 0, kBitFontSize = 1, kBitFormat = 5, kBitFirstCoord = 13, kBitFontName = 21, kBitMask = 22 };

// The Window Defaults entries, whose attributes are never cached.
const WORD kDefaultsTypes[] = {36, 44, 47, 51, 67, 101, 120, 122, 125, 148, 150, 170, 179, 185, 187, 221, 272, 373, 374};

struct Cache {
  HOUTLINE outline;
  HITEM item;
  DWORD present;
  DWORD lists;           // the attributes whose choice (LIST) form was delivered
  WORD choice[30];
  int ints[2];           // DataLength, FontSize
  LONG coords[8];        // BeginX ... WindowHeight
  char fontName[32];
  char format[200];
  char mask[200];
} g_cache;

BOOL g_disabled;   // every read goes to the outline (the benchmark's comparison)

int BitOf(WORD attrType) {
  for (int i = 0; i < 30; i++)
    if (kCached[i] == attrType) return i;
  return -1;
}

HOUTLINE Resolve(HOUTLINE outline) { return outline ? outline : DocGetCurrent(); }

bool Holds(HOUTLINE outline, HITEM item) {
  return g_cache.item && g_cache.item == item && g_cache.outline == Resolve(outline);
}

// The bit of an attribute the cache holds for the item in this kind (tag), or -1.
int Hit(HOUTLINE outline, HITEM item, WORD attrType) {
  if (!Holds(outline, item)) return -1;
  int bit = BitOf(attrType);
  return bit >= 0 && (g_cache.present >> bit & 1) ? bit : -1;
}

BOOL StoreCb(HITEM, WORD attrType, BYTE tag, const BYTE* data, WORD len, void*, void*) {
  int bit = BitOf(attrType);
  if (bit < 0) return TRUE;
  char* text = bit == kBitFontName ? g_cache.fontName : bit == kBitFormat ? g_cache.format
             : bit == kBitMask ? g_cache.mask : nullptr;
  switch (tag) {
    case ATAG_TEXT:
      if (!text) return TRUE;
      if (len >= (bit == kBitFontName ? 32 : 200)) return TRUE;   // too long: read from the outline
      memcpy(text, data, len);
      text[len] = 0;
      break;
    case ATAG_INT:
      if (bit != kBitDataLength && bit != kBitFontSize) return TRUE;
      if (len >= 2) g_cache.ints[bit] = (int16_t)GetWord(data, 0);
      break;
    case ATAG_LIST:
      if (len >= 2) g_cache.choice[bit] = GetWord(data, 0);
      g_cache.lists |= 1u << bit;
      break;
    case ATAG_COORD:
      if (bit < kBitFirstCoord || bit >= kBitFirstCoord + 8) return TRUE;
      if (len >= 4) g_cache.coords[bit - kBitFirstCoord] = (LONG)GetDword(data, 0);
      break;
    default:
      return TRUE;
  }
  g_cache.present |= 1u << bit;
  return TRUE;
}

}  // namespace

void AttrCacheSetEnabled(BOOL on) { g_disabled = !on; }

void AttrCacheLoad(HOUTLINE outline, HITEM item) {
  memset(&g_cache, 0, sizeof g_cache);
  if (!item || g_disabled) return;
  WobOutlineScope in(outline);
  WORD type = OutlItemType(item);
  for (WORD t : kDefaultsTypes)
    if (t == type) return;
  g_cache.outline = Resolve(outline);
  g_cache.item = item;
  AttrEnumValues(item, StoreCb, nullptr, nullptr);
}

void AttrCacheClear() { memset(&g_cache, 0, sizeof g_cache); }

int AttrFlagCacheTest(WORD attrType) {
  int bit = BitOf(attrType);
  if (bit < 0 || !g_cache.item) return -1;
  return g_cache.present >> bit & 1;
}

HITEM AttrCacheFindDeep(HOUTLINE outline, HITEM item, WORD attrType) {
  if (Hit(outline, item, attrType) >= 0) return item;
  WobOutlineScope in(outline);
  return OutlFindChild(item, attrType, TRUE);
}

WORD AttrCacheGetWord(HOUTLINE outline, HITEM item, WORD attrType) {
  int bit = Hit(outline, item, attrType);
  if (bit >= 0 && bit != kBitDataLength && bit != kBitFontSize && bit != kBitFontName && bit != kBitMask)
    return g_cache.choice[bit];
  WobOutlineScope in(outline);
  return AttrGetChoiceOrDefault(item, attrType);
}

WORD AttrCacheGetInt(HOUTLINE outline, HITEM item, WORD attrType, int* value) {
  int bit = Hit(outline, item, attrType);
  if (bit == kBitDataLength || bit == kBitFontSize) {
    *value = g_cache.ints[bit];
    return g_cache.choice[bit];
  }
  WobOutlineScope in(outline);
  return AttrGetChoice(item, attrType, value);
}

WORD AttrCacheGetText(HOUTLINE outline, HITEM item, WORD attrType, char* buffer, int size) {
  int bit = Hit(outline, item, attrType);
  const char* text = bit == kBitFontName ? g_cache.fontName : bit == kBitFormat ? g_cache.format
                   : bit == kBitMask ? g_cache.mask : nullptr;
  if (text && size > 0) {
    strncpy(buffer, text, size - 1);
    buffer[size - 1] = 0;
    return g_cache.choice[bit];
  }
  WobOutlineScope in(outline);
  return AttrGetChildText(item, attrType, buffer, size);
}

BOOL AttrCacheGetLong(HOUTLINE outline, HITEM item, WORD attrType, BYTE tag, LONG* value) {
  int bit = Hit(outline, item, attrType);
  if (tag == ATAG_COORD && bit >= kBitFirstCoord && bit < kBitFirstCoord + 8) {
    *value = g_cache.coords[bit - kBitFirstCoord];
    return TRUE;
  }
  WobOutlineScope in(outline);
  BYTE b[4] = {0, 0, 0, 0};
  BOOL ok = AttrGetViaClass(item, attrType, tag, b, 4);
  *value = (LONG)GetDword(b, 0);
  return ok;
}

BOOL AttrGetWindowRectInDoc(HOUTLINE outline, HITEM item, AttrWindowRect* r, SIZE charSize) {
  memset(r, 0, sizeof *r);
  WobOutlineScope in(outline);
  WORD type = OutlItemType(item);
  bool line = type == ITYP_Line;
  // A class definition keeps the geometry its objects inherit.
  if (!line && !ItypIsWindowObject(type) && !OutlIsClassItem(item) && !ItypIsClassDef(type)) return FALSE;
  WORD types[4] = {ITYP_WindowLeft, ITYP_WindowTop, ITYP_WindowWidth, ITYP_WindowHeight};
  if (line) types[0] = ITYP_BeginX, types[1] = ITYP_BeginY, types[2] = ITYP_EndX, types[3] = ITYP_EndY;
  WORD list[4];
  LONG units[4];
  for (int i = 0; i < 4; i++) {
    // The choice form is 1 (Default) when the item has no value of its own.
    int bit = Hit(outline, item, types[i]);
    if (bit >= 0) {
      list[i] = (g_cache.lists >> bit & 1) ? g_cache.choice[bit] : 1;
      units[i] = g_cache.coords[bit - kBitFirstCoord];
    } else {
      list[i] = AttrGetChoice(item, types[i], nullptr);
      AttrCacheGetLong(outline, item, types[i], ATAG_COORD, &units[i]);
    }
  }
  if (line) {
    units[2] -= units[0];
    units[3] -= units[1];
  }
  r->left = WobUnitsToPixels(units[0], charSize, FALSE);
  r->top = WobUnitsToPixels(units[1], charSize, TRUE);
  r->width = list[2] ? 0 : WobUnitsToPixels(units[2], charSize, FALSE);
  r->height = list[3] ? 0 : WobUnitsToPixels(units[3], charSize, TRUE);
  r->posDefault = (list[0] || list[1]) ? 1 : 0;
  r->sizeDefault = (list[2] || list[3]) ? 1 : 0;
  return TRUE;
}

// ---- writing only what changes ----------------------------------------------------------------

BOOL AttrSetIfChanged(HITEM item, WORD attrType, BYTE tag, const void* data, WORD length, WORD) {
  if (!item) return FALSE;
  if (attrType == ITYP_DesignVisible && tag == ATAG_LIST && length == 2 && AttrIsDesignVisibleHolder(item)) {
    // A top-level window keeps it in its own attribute list, not in its store.
    WORD old = 0, value = GetWord(data, 0);
    if (AttrGetDesignVisible(item, &old) && old == value) return FALSE;
    if (!AttrSetDesignVisible(item, value)) return FALSE;
    OutlNoteItemChange(attrType, item, OutlItemType(item), FALSE);
    return TRUE;
  }
  if (attrType == ATTR_OWN) attrType = OutlItemType(item);
  BOOL own = attrType == OutlItemType(item);
  WORD curLen = 0;
  const BYTE* cur = own ? AttrFind(item, tag, &curLen) : AttrFindForType(item, attrType, tag, &curLen);
  if (!cur && !own) {
    if (HITEM child = OutlFindChild(item, attrType, TRUE)) cur = AttrFind(child, tag, &curLen);
  }
  if (cur && curLen == length && (!length || !memcmp(cur, data, length))) return FALSE;
  BOOL classSlot = AttrIsClassSlot(item, attrType);
  HITEM owner = item;
  WORD childType = 0;
  if (classSlot && OutlIsClassToolBar(item)) {
    owner = OutlGetParent(item);
    childType = ITYP_FormToolBar;
  }
  BOOL ok;
  if (classSlot && ((tag == ATAG_TEXT && length == 0) ||
                    (tag == ATAG_LIST && length >= 2 && GetWord(data, 0) == ATTR_CLASS_DEFAULT))) {
    ok = AttrInheritFromClass(owner, childType, attrType);
  } else {
    if (classSlot) {
      AttrSetInheritedForItem(item, attrType, FALSE);
      if (ItypIsClassDef(OutlItemType(owner))) AttrSetMarkBit(owner, attrType, FALSE);
    }
    if (own || cur || !OutlFindChild(item, attrType, TRUE)) {
      ok = AttrSetEx(item, attrType, tag, data, length);
    } else {
      ok = AttrSet(OutlFindChild(item, attrType, TRUE), tag, data, length);
    }
  }
  if (ok && ItypIsClassDef(OutlItemType(owner))) AttrInheritToDerived(owner, childType, attrType);
  if (ok) OutlNoteItemChange(attrType, item, OutlItemType(item), FALSE);
  return ok;
}

BOOL AttrSetChildIfChanged(HITEM item, WORD attrType, BYTE tag, const void* data, WORD length, WORD notify) {
  HITEM child = item ? OutlFindChild(item, attrType, FALSE) : 0;
  if (!child) return FALSE;
  return AttrSetIfChanged(child, ATTR_OWN, tag, data, length, notify);
}
