// The symbol table in its two forms. Building: the outline record's 47 bucket words hold the
// offset of the first SymRecord of each chain, the records living in one sub-heap per bucket
// (made on the first insertion, 512 bytes that grow). Frozen: each bucket word holds the number
// of a plain outline segment whose data is the bucket's entries:
//
//   +0        word  n, the number of entries
//   +2        2n    offset of each entry from the start of the data, in chain order
//   +4n             the entries: HITEM item, word type, HITEM scope, byte class, long data (an
//                   entry with an extension: its own symbol number), word flags, name and NUL,
//                   then the extension when flag bit 11 is set
//
// A frozen table comes back from application files, so every read of it is checked against the
// segment's size: a damaged bucket is treated as empty where it stops making sense.
#include "compiler/symtab.h"

#include <cstring>

#include "compiler/datatypes.h"
#include "compiler/lexer.h"
#include "outline/attr.h"
#include "outline/doc.h"
#include "outline/itype.h"
#include "outline/tree.h"
#include "platform/win/kernel/generation.h"
#include "platform/win/kernel/kernel.h"
#include "shell/subheap.h"

namespace {

constexpr UINT kHeapReserve = 16, kHeapSize = 512;
constexpr int kItemTextMax = 120;

WORD g_heap[SYM_BUCKETS];     // the bucket sub-heaps while building
WORD g_made[SYM_BUCKETS];     // the bucket segments made so far while freezing
BOOL g_building;
HITEM g_scope;
BYTE g_storageClass = 4;
HITEM (*g_itemOfWindow)(HWND window);
BOOL g_constantPass;
DWORD g_tableVersion;

// The lookup cursor.
struct Cursor {
  int bucket = -1;
  int index = -1;
} g_cursor;

BYTE* BucketWords() {
  BYTE* rec = DocCurRecord();
  return rec ? rec + drSymbolBuckets : nullptr;
}
WORD BucketWord(int b) {
  BYTE* w = BucketWords();
  return w ? GetWord(w, 2 * b) : 0;
}
void SetBucketWord(int b, WORD v) {
  if (BYTE* w = BucketWords()) SetWord(w, 2 * b, v);
}

BYTE* Rec(int b, WORD off) { return (BYTE*)FarToNative(MAKELONG(off, g_heap[b])); }
const char* RecName(int b, WORD off) { return (const char*)Rec(b, off) + srName; }

// The name as it is stored: at most 32 characters.
void CutName(const char* name, char* out) {
  size_t n = strnlen(name ? name : "", LEX_NAME_MAX);
  memcpy(out, name, n);
  out[n] = 0;
}

// A frozen bucket, checked: its data and size, and its entries by index.
struct Bucket {
  const BYTE* data = nullptr;
  DWORD size = 0;
  int count = 0;

  BOOL Open(int b) {
    data = nullptr;
    count = 0;
    const BYTE* words = g_building ? nullptr : BucketWords();
    WORD seg = words ? GetWord(words, 2 * b) : 0;
    if (!seg) return FALSE;
    // Where the bucket's segment lies, kept while no global block changed.
    struct Place {
      const BYTE* words;
      WORD seg;
      DWORD generation;
      const BYTE* root;
      DWORD total;
    };
    __attribute__((tls_model("initial-exec"))) static thread_local Place t_places[SYM_BUCKETS];
    Place& place = t_places[b];
    const DWORD generation = KrnMemoryGeneration();
    if (place.words != words || place.seg != seg || place.generation != generation) {
      DWORD total = DocSegGetSize(seg);
      place = Place{words, seg, generation, DocSegRootPtr(seg), total};
    }
    const BYTE* root = place.root;
    DWORD total = place.total;
    if (!root || total < IHP_PREFIX_BYTES + 2) return FALSE;
    data = root;
    size = total - IHP_PREFIX_BYTES;
    count = GetWord(data, 0);
    if ((DWORD)2 + 2 * (DWORD)count > size) count = 0;
    return count > 0;
  }
  // The entry at index i, or 0 when it does not lie inside the data with its name.
  const BYTE* Entry(int i) const {
    if (i < 0 || i >= count) return nullptr;
    DWORD off = GetWord(data, 2 + 2 * i);
    if (off + entName >= size) return nullptr;
    if (!memchr(data + off + entName, 0, size - off - entName)) return nullptr;
    return data + off;
  }
  // The extension of an entry, 0 when it has none or it does not fit.
  const BYTE* Extension(const BYTE* e) const {
    if (!(GetWord(e, entFlags) & SYMF_EXTENSION)) return nullptr;
    DWORD off = (DWORD)(e - data) + entName + (DWORD)strlen((const char*)e + entName) + 1;
    if (off + spParams > size) return nullptr;
    DWORD params = GetWord(data + off, spCount);
    if (params > SYM_EXT_PARAMS || off + spParams + 4 * params > size) return nullptr;
    return data + off;
  }
};

const char* EntryName(const BYTE* e) { return (const char*)e + entName; }

// Whether index i is where key belongs in an open bucket: the entry before it is below key and
// the entry at it (if any) is not.
bool IsLowerBound(const Bucket& bucket, const char* key, int i) {
  if (i < 0 || i > bucket.count) return false;
  if (i < bucket.count) {
    const BYTE* e = bucket.Entry(i);
    if (!e || strcmp(EntryName(e), key) < 0) return false;
  }
  if (i > 0) {
    const BYTE* e = bucket.Entry(i - 1);
    if (!e || strcmp(EntryName(e), key) >= 0) return false;
  }
  return true;
}

// The index of the first entry of an open bucket whose name is not below key (the entries are in
// ascending order of their names), or -1 when an entry on the way is damaged. The answers for
// the names last asked are kept by name and tried first. One stands while no global block
// changed (the names of a frozen bucket stay as they are); after that, one that still proves
// itself against its two neighbours is the one the search would find.
int LowerBound(const Bucket& bucket, const char* key) {
  struct Answer {
    const BYTE* data;
    DWORD generation;
    int index;
    char key[LEX_NAME_MAX + 1];
  };
  __attribute__((tls_model("initial-exec"))) static thread_local Answer t_answers[256];
  size_t len = strnlen(key, LEX_NAME_MAX);
  unsigned h = 2166136261u;
  for (size_t i = 0; i < len; i++) h = (h ^ (BYTE)key[i]) * 16777619u;
  Answer& answer = t_answers[(h ^ (h >> 8)) & 255];
  const DWORD generation = KrnMemoryGeneration();
  if (answer.data == bucket.data && memcmp(answer.key, key, len) == 0 && answer.key[len] == 0 &&
      (answer.generation == generation || IsLowerBound(bucket, key, answer.index))) {
    answer.generation = generation;
    return answer.index;
  }
  int lo = 0, hi = bucket.count;
  while (lo < hi) {
    int mid = lo + (hi - lo) / 2;
    const BYTE* e = bucket.Entry(mid);
    if (!e) return -1;
    if (strcmp(EntryName(e), key) < 0) lo = mid + 1;
    else hi = mid;
  }
  answer.data = bucket.data;
  answer.generation = generation;
  answer.index = lo;
  memcpy(answer.key, key, len);
  answer.key[len] = 0;
  return lo;
}

// Finds name in bucket b: the first entry of that name (from 0) or the entry at index from when it
// bears the name; sets the cursor and copies the entry on success.
BOOL ScanFor(const char* key, int b, int from, BYTE* out) {
  Bucket bucket;
  if (!bucket.Open(b)) return FALSE;
  int i = from == 0 ? LowerBound(bucket, key) : from;
  const BYTE* e = bucket.Entry(i);
  if (!e || strcmp(EntryName(e), key) != 0) return FALSE;
  g_cursor.bucket = b;
  g_cursor.index = i;
  if (out) memcpy(out, e, SYM_ENTRY_COPY);
  return TRUE;
}

BOOL IsBlank(char c) { return c == ' ' || c == '\t'; }

// The name of a variable declaration ("name", "name[bounds]", each optionally followed by
// blanks and a "!" comment); FALSE when the text is no declaration.
BOOL ParseDeclaration(const char* text, char* name, int size, BOOL* array) {
  int i = 0;
  while (text[i] && LexCanContinueIdent((BYTE)text[i])) {
    if (LexIsDoubleByte() && LexIsLeadByte((BYTE)text[i]) && text[i + 1]) i++;
    i++;
  }
  int end = i;
  if (end == 0) return FALSE;
  BOOL blank = FALSE;
  while (IsBlank(text[i])) i++, blank = TRUE;
  *array = FALSE;
  if (text[i] == '[') {
    *array = TRUE;
    i++;
    while (text[i] && text[i] != ']') {
      char c = text[i];
      if (!((c >= '0' && c <= '9') || IsBlank(c) || c == '*' || c == ':')) return FALSE;
      i++;
    }
    if (text[i] != ']') return FALSE;
    i++;
    blank = TRUE;   // a comment may follow the brackets directly
    while (IsBlank(text[i])) i++;
  }
  if (text[i] == '!' && !blank) return FALSE;
  if (text[i] && text[i] != '!') return FALSE;
  int n = end < size - 1 ? end : size - 1;
  memcpy(name, text, (size_t)n);
  name[n] = 0;
  return TRUE;
}

BOOL IsNamedKind(WORD t) {
  return (t >= 1 && t <= 8) || t == 10 || t == 11 || (t >= 13 && t <= 15) || (t >= 18 && t <= 22) ||
         t == 66 || t == 82 || t == 135 || (t >= 245 && t <= 260) || t == 283 || t == 284 ||
         t == 289 || t == 290 || t == 324 || t == 326 || t == 327 || t == 273 || t == 274 ||
         (t >= 407 && t <= 409);
}

BOOL IsVariableKind(WORD t) {
  return t == 37 || t == 58 || t == 103 || t == 154 || t == 172 || (t >= 191 && t <= 198) ||
         t == 204 || t == 206 || t == 234 || t == 261;
}

}  // namespace

BOOL SymParseDeclaration(const char* text, char* name, int size, BOOL* array) {
  return text && name && array && ParseDeclaration(text, name, size, array);
}

WORD SymHash(const char* name) {
  size_t len = name ? strlen(name) : 0;
  if (!len) return 0;
  unsigned sum = (BYTE)name[0] + (BYTE)name[len / 2] + (BYTE)name[len - 1];
  return (WORD)(sum % SYM_BUCKETS);
}

WORD SymInsert(const char* name, const BYTE* record, const BYTE* extension) {
  g_tableVersion++;
  char key[LEX_NAME_MAX + 1];
  CutName(name, key);
  int b = SymHash(key);
  if (!BucketWords()) return 0;
  if (!g_building) {
    // The first insertion starts a new table: a frozen one goes.
    SymFreeTables();
    g_building = TRUE;
  }
  if (!g_heap[b]) {
    g_heap[b] = MemSubHeapCreate(kHeapReserve, kHeapSize);
    if (!g_heap[b]) return 0;
  }
  WORD ext = 0;
  if (extension) {
    DWORD h = MemSubHeapAlloc(g_heap[b], LMEM_FIXED | LMEM_ZEROINIT, SYM_EXT_SIZE);
    if (!h) return 0;
    ext = LOWORD(h);
    memcpy(Rec(b, ext), extension, SYM_EXT_SIZE);
  }
  DWORD h = MemSubHeapAlloc(g_heap[b], LMEM_FIXED | LMEM_ZEROINIT, srSize);
  if (!h) {
    if (ext) MemSubHeapFree(g_heap[b], ext);
    return 0;
  }
  WORD off = LOWORD(h);
  BYTE* r = Rec(b, off);
  if (record) memcpy(r, record, srSize);
  memset(r + srName, 0, LEX_NAME_MAX + 1);
  memcpy(r + srName, key, strlen(key));
  SetWord(r, srExtension, ext);
  // Ascending by name, byte by byte; before the records of the same name.
  WORD prev = 0, cur = BucketWord(b);
  while (cur && strcmp(RecName(b, cur), key) < 0) {
    prev = cur;
    cur = GetWord(Rec(b, cur), srNext);
  }
  SetWord(Rec(b, off), srNext, cur);
  if (prev) SetWord(Rec(b, prev), srNext, off);
  else SetBucketWord(b, off);
  return off;
}

void SymSetDeclareContext(HITEM scope, BYTE storageClass, BOOL constantPass) {
  g_scope = scope;
  g_storageClass = storageClass;
  g_constantPass = constantPass;
}

const BYTE* SymFindRecord(const char* name, HITEM scope) {
  if (!g_building) return nullptr;
  char key[LEX_NAME_MAX + 1];
  CutName(name, key);
  int b = SymHash(key);
  if (!g_heap[b]) return nullptr;
  for (WORD cur = BucketWord(b); cur; cur = GetWord(Rec(b, cur), srNext)) {
    int cmp = strcmp(RecName(b, cur), key);
    if (cmp > 0) break;
    if (cmp == 0 && GetDword(Rec(b, cur), srScope) == scope) return Rec(b, cur);
  }
  return nullptr;
}

BOOL SymIsBuilding() { return g_building; }

int SymDeclareItem(const char* name, HITEM item, WORD type, BOOL array) {
  char key[LEX_NAME_MAX + 1];
  CutName(name, key);
  if (char* bang = strchr(key, '!')) *bang = 0;
  for (size_t n = strlen(key); n > 0 && IsBlank(key[n - 1]); n--) key[n - 1] = 0;
  if (!key[0] || !LexCanStartIdent((BYTE)key[0])) return SYM_ILLEGAL;
  for (int i = 0; key[i]; i++) {
    if (LexIsDoubleByte() && LexIsLeadByte((BYTE)key[i]) && key[i + 1]) {
      i++;
      continue;
    }
    if (!LexCanContinueIdent((BYTE)key[i])) return SYM_ILLEGAL;
  }
  if (SymFindRecord(key, g_scope)) return SYM_DUPLICATE;
  HITEM parent = OutlGetParent(item);
  WORD parentType = parent ? OutlItemType(parent) : 0;
  if ((parentType == ITYP_IntParameters || parentType == ITYP_WindowParameters) &&
      type == ITYP_ClsObjFunction && !array)
    return SYM_CLASS_PARAMETER;
  BYTE r[srSize] = {};
  BOOL longString = FALSE;
  SetDword(r, srItem, item);
  SetWord(r, srType, type);
  SetDword(r, srScope, g_scope);
  SetByte(r, srClass, CmpItemDataClass(item, &longString));
  SetDword(r, srData, CmpItemVarOffset(item));
  WORD flags = (WORD)(g_storageClass & SYMF_STORAGE);
  if (array) flags |= SYMF_ARRAY;
  if (g_constantPass) flags |= SYMF_CONSTANT;
  if (CmpIsReceiveType(type)) flags |= SYMF_RECEIVE;
  if (longString) flags |= SYMF_LONGSTRING;
  if (CmpIsBooleanType(type)) flags |= SYMF_BOOLEAN;
  SetWord(r, srFlags, flags);
  return SymInsert(key, r, nullptr) ? SYM_DECLARED : SYM_NONE;
}

int SymDeclareOutlineItem(HITEM item) {
  WORD type = OutlItemType(item);
  char text[kItemTextMax + 1] = "";
  AttrCopyValueText(item, ATTR_OWN, text, sizeof text);
  if (IsNamedKind(type)) {
    if (!text[0]) return SYM_ILLEGAL;
    return SymDeclareItem(text, item, type, FALSE);
  }
  if (!IsVariableKind(type)) return SYM_NONE;
  char name[kItemTextMax + 1];
  BOOL array = FALSE;
  if (g_constantPass) {
    size_t n = strcspn(text, "= \t\n\r");
    if (!text[n]) return SYM_NO_EQUAL;
    memcpy(name, text, n);
    name[n] = 0;
  } else {
    if (!text[0]) return SYM_NONE;
    if (!ParseDeclaration(text, name, sizeof name, &array)) return SYM_ILLEGAL;
  }
  return SymDeclareItem(name, item, type, array);
}

void SymFreeBuildHeaps() {
  g_tableVersion++;
  for (int b = 0; b < SYM_BUCKETS; b++) {
    if (g_heap[b]) MemSubHeapDestroy(g_heap[b]);
    g_heap[b] = 0;
    // Segments of a freeze that was cut short by an unwinding allocation failure.
    if (g_made[b]) DocSegFree(g_made[b]);
    g_made[b] = 0;
    if (g_building) SetBucketWord(b, 0);
  }
  g_building = FALSE;
}

BOOL SymFreezeTable() {
  if (!g_building) return TRUE;
  g_tableVersion++;
  // The chains stay as they are until every bucket has its segment: a failure on the way (or an
  // allocation failure that unwinds) leaves a table that SymFreeBuildHeaps takes apart whole.
  for (int b = 0; b < SYM_BUCKETS; b++) {
    if (!g_heap[b] || !BucketWord(b)) continue;
    DWORD count = 0, total = 0;
    for (WORD cur = BucketWord(b); cur; cur = GetWord(Rec(b, cur), srNext)) {
      const BYTE* r = Rec(b, cur);
      count++;
      total += 18 + (DWORD)strlen((const char*)r + srName);
      if (WORD ext = GetWord(r, srExtension)) total += 8 + 4 * (DWORD)GetWord(Rec(b, ext), spCount);
    }
    WORD seg = DocSegNew(4 * count + total);
    BYTE* data = seg ? DocSegRootPtr(seg) : nullptr;
    if (!data) {
      if (seg) DocSegFree(seg);
      SymFreeBuildHeaps();
      return FALSE;
    }
    g_made[b] = seg;
    SetWord(data, 0, (WORD)count);
    DWORD at = 4 * count;
    int index = 0;
    for (WORD cur = BucketWord(b); cur; cur = GetWord(Rec(b, cur), srNext), index++) {
      const BYTE* r = Rec(b, cur);
      BYTE* e = data + at;
      SetWord(data, 2 + 2 * index, (WORD)at);
      SetDword(e, entItem, GetDword(r, srItem));
      SetWord(e, entType, GetWord(r, srType));
      SetDword(e, entScope, GetDword(r, srScope));
      SetByte(e, entClass, GetByte(r, srClass));
      WORD flags = GetWord(r, srFlags) & (WORD)~SYMF_EXTENSION;
      WORD ext = GetWord(r, srExtension);
      SetDword(e, entData, ext ? (DWORD)(index * SYM_BUCKETS + b) : GetDword(r, srData));
      size_t len = strlen((const char*)r + srName);
      memcpy(e + entName, r + srName, len + 1);
      at += 18 + (DWORD)len;
      if (ext) {
        const BYTE* x = Rec(b, ext);
        DWORD n = GetWord(x, spCount);
        if (n > SYM_EXT_PARAMS) n = SYM_EXT_PARAMS;
        memcpy(data + at, x, 8 + 4 * n);
        SetWord(data + at, spCount, (WORD)n);
        at += 8 + 4 * n;
        flags |= SYMF_EXTENSION;
      }
      SetWord(e, entFlags, flags);
    }
  }
  for (int b = 0; b < SYM_BUCKETS; b++) {
    if (g_heap[b]) MemSubHeapDestroy(g_heap[b]);
    g_heap[b] = 0;
    SetBucketWord(b, g_made[b]);
    g_made[b] = 0;
  }
  g_building = FALSE;
  g_cursor = Cursor{};
  return TRUE;
}

void SymFreeTables() {
  g_tableVersion++;
  if (g_building) {
    SymFreeBuildHeaps();
    return;
  }
  for (int b = 0; b < SYM_BUCKETS; b++) {
    if (WORD seg = BucketWord(b)) DocSegFree(seg);
    SetBucketWord(b, 0);
  }
  g_cursor = Cursor{};
}

BOOL SymLookupFirst(const char* name, BYTE* entry) {
  char key[LEX_NAME_MAX + 1];
  CutName(name, key);
  g_cursor = Cursor{};
  return ScanFor(key, SymHash(key), 0, entry);
}

BOOL SymLookupNext(const char* name, BYTE* entry) {
  char key[LEX_NAME_MAX + 1];
  CutName(name, key);
  if (g_cursor.bucket != SymHash(key)) return FALSE;
  return ScanFor(key, g_cursor.bucket, g_cursor.index + 1, entry);
}

BOOL SymFindInScope(const char* name, HITEM scope, BYTE* entry) {
  char key[LEX_NAME_MAX + 1];
  CutName(name, key);
  int b = SymHash(key);
  g_cursor = Cursor{};
  // The entries of one name lie together: the bucket is opened once for all of them.
  Bucket bucket;
  if (!bucket.Open(b)) return FALSE;
  int first = LowerBound(bucket, key);
  if (first < 0) return FALSE;
  for (int i = first; i < bucket.count; i++) {
    const BYTE* e = bucket.Entry(i);
    if (!e || strcmp(EntryName(e), key) != 0) return FALSE;
    g_cursor.bucket = b;
    g_cursor.index = i;
    if (GetDword(e, entScope) == scope) {
      if (entry) memcpy(entry, e, SYM_ENTRY_COPY);
      return TRUE;
    }
  }
  return FALSE;
}

BOOL SymCollectMatches(const char* name, SymMatches* m) {
  char key[LEX_NAME_MAX + 1];
  CutName(name, key);
  m->bucket = SymHash(key);
  m->count = 0;
  m->complete = TRUE;
  g_cursor = Cursor{};
  Bucket bucket;
  if (!bucket.Open(m->bucket)) return FALSE;
  int first = LowerBound(bucket, key);
  if (first < 0) return FALSE;
  for (int i = first; i < bucket.count; i++) {
    const BYTE* e = bucket.Entry(i);
    if (!e || strcmp(EntryName(e), key) != 0) break;
    if (m->count == SYM_MATCH_MAX) {
      m->complete = FALSE;
      break;
    }
    m->index[m->count] = i;
    memcpy(m->entry[m->count++], e, SYM_ENTRY_COPY);
  }
  if (m->count) {
    g_cursor.bucket = m->bucket;
    g_cursor.index = m->index[0];
  }
  return m->count > 0;
}

void SymSelectMatch(const SymMatches* m, int k) {
  g_cursor.bucket = m->bucket;
  g_cursor.index = m->index[k];
}

BOOL SymFindNameInScope(WORD number, HITEM scope, BYTE* entry) {
  char name[LEX_NAME_MAX + 1];
  if (!SymNameOfNumber(number, name, sizeof name)) return FALSE;
  return SymFindInScope(name, scope, entry);
}

WORD SymCurrentNumber() {
  if (g_cursor.bucket < 0) return 0;
  return (WORD)(g_cursor.index * SYM_BUCKETS + g_cursor.bucket);
}

DWORD SymCursorState() { return g_cursor.bucket < 0 ? 0 : MAKELONG(g_cursor.bucket + 1, g_cursor.index); }

void SymRestoreCursorState(DWORD state) {
  g_cursor.bucket = (int)LOWORD(state) - 1;
  g_cursor.index = LOWORD(state) ? (int)HIWORD(state) : -1;
}

DWORD SymTableVersion() { return g_tableVersion; }

// The frozen entry of a symbol number, with its bucket open; 0 when there is none.
static const BYTE* EntryOfNumber(WORD number, Bucket* bucket) {
  int b = number % SYM_BUCKETS, i = number / SYM_BUCKETS;
  if (!bucket->Open(b)) return nullptr;
  const BYTE* e = bucket->Entry(i);
  if (e) {
    g_cursor.bucket = b;
    g_cursor.index = i;
  }
  return e;
}

BOOL SymNameOfNumber(WORD number, char* buffer, int size) {
  Bucket bucket;
  const BYTE* e = EntryOfNumber(number, &bucket);
  if (!e || !buffer || size <= 0) return FALSE;
  size_t len = strlen(EntryName(e));
  if ((int)len >= size) return FALSE;
  memcpy(buffer, EntryName(e), len + 1);
  return TRUE;
}

FARPTR SymNameText(WORD number) {
  Bucket bucket;
  const BYTE* e = EntryOfNumber(number, &bucket);
  return e ? NativeToFar(e + entName) : 0;
}

FARPTR SymExtensionOf(WORD number) {
  Bucket bucket;
  const BYTE* e = EntryOfNumber(number, &bucket);
  const BYTE* x = e ? bucket.Extension(e) : nullptr;
  return x ? NativeToFar(x) : 0;
}

BOOL SymNameOfItem(HITEM item, char* buffer, int size) {
  if (buffer && size > 0) buffer[0] = 0;
  for (int b = 0; b < SYM_BUCKETS; b++) {
    Bucket bucket;
    if (!bucket.Open(b)) continue;
    for (int i = 0; i < bucket.count; i++) {
      const BYTE* e = bucket.Entry(i);
      if (!e) break;
      if (GetDword(e, entItem) != item) continue;
      size_t len = strlen(EntryName(e));
      if (!buffer || (int)len >= size) return FALSE;
      memcpy(buffer, EntryName(e), len + 1);
      return TRUE;
    }
  }
  return FALSE;
}

BOOL SymUpdateEntry(WORD number, const BYTE* entry) {
  Bucket bucket;
  const BYTE* e = EntryOfNumber(number, &bucket);
  if (!e || !entry) return FALSE;
  memcpy((BYTE*)e, entry, entName);   // the name stays as it is
  g_tableVersion++;
  DocSegSetDirty(BucketWord(number % SYM_BUCKETS), TRUE);
  return TRUE;
}

void SymSetWindowItemHook(HITEM (*itemOfWindow)(HWND window)) { g_itemOfWindow = itemOfWindow; }
HITEM SymItemOfWindow(HWND window) { return g_itemOfWindow && window ? g_itemOfWindow(window) : 0; }

LONG SymLookupWindowValue(WORD number, HWND window) {
  HITEM item = g_itemOfWindow ? g_itemOfWindow(window) : 0;
  BYTE e[SYM_ENTRY_COPY];
  if (!item || !SymFindNameInScope(number, item, e)) return -1;
  HITEM declared = GetDword(e, entItem);
  switch (GetWord(e, entType)) {
    case ITYP_BooleanVar: case ITYP_DateTimeVar: case ITYP_FileVar: case ITYP_LongStringVar:
    case ITYP_NumberVar: case ITYP_SqlHandleVar: case ITYP_StringVar: case ITYP_WindowVar:
      return CmpItemVarOffset(declared);
  }
  BYTE b[2] = {};
  AttrGet(declared, ATAG_DLGITEM, b, 2);
  return GetWord(b, 0);
}
