// Class names: the class-name table, the class of a class-based item and the class-name prefix
// of an item's line.
//
// The table is one far block: word reference count, word lowest and word highest used bucket
// (73 and -1 when empty), then 73 far chain heads. An entry is a far block of its own: far next,
// HITEM class item, the name with its NUL. Entries are appended to their chain, so that the
// first class of a name in outline order is the one found, as a walk of the section finds it.
#include "compiler/clsname.h"

#include <cstring>
#include <string>

#include "compiler/lexer.h"
#include "outline/attr.h"
#include "outline/doc.h"
#include "outline/itype.h"
#include "outline/tree.h"
#include "platform/win/kernel/kernel.h"
#include "shell/huge.h"
#include "shell/mem.h"

// ---- kinds ------------------------------------------------------------------------------------

static const WORD kKindToDefaultClass[][2] = {
  {1, 304}, {2, 306}, {3, 313}, {4, 308}, {5, 309}, {6, 310}, {7, 311}, {8, 312}, {9, 329},
  {10, 319}, {11, 318}, {12, 328}, {13, 320}, {14, 315}, {15, 316}, {16, 331}, {17, 330},
  {18, 317}, {19, 321}, {20, 371}, {21, 370}, {22, 372}, {66, 305}, {273, 314}, {274, 307},
};

WORD ClsObjectTypeToDefClassType(WORD objectType) {
  for (const auto& m : kKindToDefaultClass)
    if (m[0] == objectType) return m[1];
  return 0;
}

BOOL ClsTypeCanHaveClass(WORD type) { return ClsObjectTypeToClassType(type) != 0; }

// ---- the name table -----------------------------------------------------------------------------

enum : WORD {
  ntRefs = 0, ntLow = 2, ntHigh = 4, ntHeads = 6, ntSize = ntHeads + 4 * CLS_NAME_BUCKETS,
  neNext = 0, neItem = 4, neName = 8,
};

static FARPTR g_table;
static HOUTLINE g_tableOutline;   // the outline the table was built from

WORD ClsNameHash(const char* name) {
  DWORD crc = UtilCrc32((const BYTE*)name, (DWORD)strlen(name), 0xFFFFFFFF);
  return (WORD)((crc & 0xFFFF) % CLS_NAME_BUCKETS);
}

static BYTE* Table() { return (BYTE*)MemPtr(g_table); }

BOOL ClsHaveNameTable() { return g_table != 0; }

BOOL ClsNameTableAdd(const char* name, HITEM cls) {
  BYTE* t = Table();
  if (!t || !name) return FALSE;
  size_t n = strlen(name);
  FARPTR e = MemAlloc((DWORD)(neName + n + 1));
  if (!e) return FALSE;
  BYTE* p = (BYTE*)MemPtr(e);
  SetDword(p, neItem, cls);
  memcpy(p + neName, name, n + 1);
  WORD b = ClsNameHash(name);
  WORD link = (WORD)(ntHeads + 4 * b);
  BYTE* at = t;   // the far word that will point at the new entry
  while (FARPTR next = GetDword(at, link)) {
    at = (BYTE*)MemPtr(next);
    link = neNext;
  }
  SetDword(at, link, e);
  if (b < GetWord(t, ntLow)) SetWord(t, ntLow, b);
  if ((SHORT)GetWord(t, ntHigh) < (SHORT)b) SetWord(t, ntHigh, b);
  return TRUE;
}

HITEM ClsNameTableFind(const char* name) {
  BYTE* t = Table();
  if (!t || !name) return 0;
  for (FARPTR e = GetDword(t, ntHeads + 4 * ClsNameHash(name)); e;) {
    const BYTE* p = (const BYTE*)MemPtr(e);
    if (strcmp((const char*)p + neName, name) == 0) return GetDword(p, neItem);
    e = GetDword(p, neNext);
  }
  return 0;
}

static BOOL FindThroughTable(const char* name, HITEM* cls) {
  if (!g_table || DocGetCurrent() != g_tableOutline) return FALSE;
  *cls = ClsNameTableFind(name);
  return TRUE;
}

static void FreeTable() {
  BYTE* t = Table();
  if (!t) return;
  SHORT high = (SHORT)GetWord(t, ntHigh);
  for (SHORT b = (SHORT)GetWord(t, ntLow); b <= high && b < CLS_NAME_BUCKETS; b++) {
    for (FARPTR e = GetDword(t, ntHeads + 4 * b); e;) {
      FARPTR next = GetDword((const BYTE*)MemPtr(e), neNext);
      MemFree(e);
      e = next;
    }
  }
  MemFree(g_table);
  g_table = 0;
  g_tableOutline = 0;
  ClsSetClassFinder(nullptr);
}

BOOL ClsAcquireNameTable() {
  if (g_table) {
    BYTE* t = Table();
    SetWord(t, ntRefs, (WORD)(GetWord(t, ntRefs) + 1));
    return TRUE;
  }
  HITEM section = ClsClassDefinitions();
  if (!section) return FALSE;
  g_table = MemAlloc(ntSize);
  if (!g_table) return FALSE;
  BYTE* t = Table();
  SetWord(t, ntRefs, 1);
  SetWord(t, ntLow, CLS_NAME_BUCKETS);
  SetWord(t, ntHigh, 0xFFFF);
  g_tableOutline = DocGetCurrent();
  for (HITEM c = OutlGetFirstChild(section); c; c = OutlGetNextSibling(c)) {
    if (!ItypIsClassDef(OutlItemType(c))) continue;
    char name[256];
    if (!ClsGetClassName(c, name, sizeof name)) continue;
    if (!ClsNameTableAdd(name, c)) {
      FreeTable();
      return FALSE;
    }
  }
  ClsSetClassFinder(FindThroughTable);
  return TRUE;
}

void ClsReleaseNameTable() {
  BYTE* t = Table();
  if (!t) return;
  WORD refs = GetWord(t, ntRefs);
  if (refs > 1) {
    SetWord(t, ntRefs, (WORD)(refs - 1));
    return;
  }
  FreeTable();
}

// ---- classes ------------------------------------------------------------------------------------

BOOL ClsForEachClass(ClsClassFn fn, void* context) {
  for (HITEM c = OutlGetFirstChild(ClsClassDefinitions()); c; c = OutlGetNextSibling(c))
    if (ItypIsClassDef(OutlItemType(c)) && !fn(c, context)) return FALSE;
  return TRUE;
}

WORD ClsGetClassName(HITEM cls, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = 0;
  WORD len = 0;
  const char* t = cls ? AttrGetItemValueText(cls, ATTR_OWN, FALSE, &len) : nullptr;
  if (!t) return 0;
  WORD n = len < size ? len : (WORD)(size - 1);
  memcpy(buffer, t, n);
  buffer[n] = 0;
  return n;
}

HITEM ClsGetItemClass(HITEM item, BOOL byName) {
  if (!item) return 0;
  if (byName) return ClsClassOfItem(item);
  BYTE b[4] = {0, 0, 0, 0};
  return AttrGet(item, ATAG_HITEM, b, 4) ? GetDword(b, 0) : 0;
}

BOOL ClsSetItemClass(HITEM item, HITEM cls) {
  BYTE b[4];
  SetDword(b, 0, cls);
  return AttrSet(item, ATAG_HITEM, b, 4);
}

BOOL ClsSetItemClassName(HITEM item, const char* name) {
  if (!name) name = "";
  size_t n = strlen(name) + 1;
  if (n > 0xFFF0) return FALSE;
  return AttrSetEx(item, ITYP_ClassName, ATAG_TEXT, name, (WORD)n);
}

// ---- the class-name prefix ----------------------------------------------------------------------

static const char* SkipBlanks(const char* p) {
  for (;;) {
    if (*p == ' ' || *p == '\t') p++;
    else if (LexIsDoubleByte() && (BYTE)p[0] == 0x81 && (BYTE)p[1] == 0x40) p += 2;
    else return p;
  }
}

// The rest after a type's own label when the label is the text's prefix up to its first colon.
static const char* MatchLabel(WORD type, const char* text, const char* colon) {
  UINT n = ItypTypeNameLength(type);
  if (!n || ItypTypeName(type)[n - 1] != ':' || (UINT)(colon - text) + 1 != n) return nullptr;
  return ItypMatchName(FALSE, type, text) ? SkipBlanks(colon + 1) : nullptr;
}

const char* ClsParseClassPrefix(HITEM item, const char* text, char* buffer, int size, WORD* type,
                                BOOL* ownLabel) {
  if (buffer && size > 0) buffer[0] = 0;
  if (type) *type = 0;
  if (ownLabel) *ownLabel = FALSE;
  if (!text || !buffer || size <= 0) return nullptr;
  if (const char* rest = ItypMatchName(TRUE, ITYP_Remark, text)) {
    if (type) *type = ITYP_Remark;
    if (ownLabel) *ownLabel = TRUE;
    return rest;
  }
  WORD own = OutlItemType(item);
  // A comment or an Insert line may become any kind its parent accepts.
  bool anyKind = own == ITYP_Remark || own == ITYP_Insert;
  WORD parentType = OutlItemType(OutlGetParent(item));
  auto accepted = [&](WORD t) {
    return anyKind ? ClsTypeCanHaveClass(t) && ItypAllowsChild(parentType, t) : t == own;
  };
  const char* colon = strchr(text, ':');
  if (!colon) {
    if (anyKind || ItypTypeNameLength(own) != 0) return nullptr;
    if (type) *type = own;
    if (ownLabel) *ownLabel = TRUE;
    return text;
  }
  // A type's own label.
  for (WORD t = anyKind ? 1 : own; t <= (anyKind ? (WORD)ITYP_MAX_TYPE : own); t++) {
    if (!accepted(t)) continue;
    if (const char* rest = MatchLabel(t, text, colon)) {
      if (type) *type = t;
      if (ownLabel) *ownLabel = TRUE;
      return rest;
    }
  }
  // A class name.
  size_t n = (size_t)(colon - text);
  while (n && (text[n - 1] == ' ' || text[n - 1] == '\t')) n--;
  if (n == 0 || n >= (size_t)size) return nullptr;
  std::string name(text, n);
  HITEM cls = ClsFindClassByName(name.c_str());
  WORD kind = cls ? ClsClassTypeToObjectType(OutlItemType(cls)) : 0;
  if (!kind || !accepted(kind)) return nullptr;
  memcpy(buffer, name.c_str(), n + 1);
  if (type) *type = kind;
  return SkipBlanks(colon + 1);
}
