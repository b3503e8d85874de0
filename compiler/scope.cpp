// Scopes: the one scope context of the program and the lookups through it.
#include "compiler/scope.h"

#include <cstring>
#include <string>
#include <vector>

#include "compiler/clsmodel.h"
#include "compiler/lexer.h"
#include "compiler/symtab.h"
#include "outline/doc.h"
#include "outline/itype.h"
#include "outline/tree.h"
#include "platform/win/kernel/kernel.h"

enum : UINT { IDS_REDUNDANT_INHERIT = 3148 };

namespace {

struct ScopeContext {
  HITEM stack[SYM_SCOPE_DEPTH];
  int top = -1;
  int base = -1;
  int savedBase = -1, savedTop = -1;
  int savedCount = -1;      // -1 none, 0 one saved
  HITEM current = 0;
  SymContextItems items{};
  DWORD changes = 1;        // moved by every change of the stack or the frame
};

ScopeContext g_ctx;
HITEM (*g_statementItem)();

}  // namespace

void SymResetScopes() {
  g_ctx.savedCount = -1;
  g_ctx.base = -1;
  g_ctx.top = -1;
  g_ctx.changes++;
  SymPushScope(0);
}

BOOL SymPushScope(HITEM item) {
  if (g_ctx.top + 1 >= SYM_SCOPE_DEPTH) return FALSE;
  g_ctx.stack[++g_ctx.top] = item;
  g_ctx.current = item;
  g_ctx.changes++;
  return TRUE;
}

BOOL SymPopScope() {
  if (g_ctx.top <= g_ctx.base) return FALSE;
  g_ctx.top--;
  g_ctx.changes++;
  if (g_ctx.base < g_ctx.top) g_ctx.current = g_ctx.stack[g_ctx.top];
  return TRUE;
}

BOOL SymPushScopeFrame() {
  if (g_ctx.savedCount >= 0) return FALSE;
  g_ctx.savedBase = g_ctx.base;
  g_ctx.savedTop = g_ctx.top;
  g_ctx.savedCount++;
  g_ctx.base = g_ctx.top;
  g_ctx.changes++;
  return TRUE;
}

BOOL SymPopScopeFrame() {
  if (g_ctx.savedCount < 0) return FALSE;
  g_ctx.base = g_ctx.savedBase;
  g_ctx.top = g_ctx.savedTop;
  g_ctx.savedCount--;
  g_ctx.changes++;
  if (g_ctx.base < g_ctx.top) g_ctx.current = g_ctx.stack[g_ctx.top];
  return TRUE;
}

int SymScopeTop() { return g_ctx.top; }
int SymScopeBase() { return g_ctx.base; }
HITEM SymScopeEntry(int index) { return index >= 0 && index <= g_ctx.top ? g_ctx.stack[index] : 0; }
HITEM SymCurrentScopeItem() { return g_ctx.current; }
SymContextItems* SymContext() { return &g_ctx.items; }

void SymSetContextItem(HITEM item) {
  SymResetScopes();
  std::vector<HITEM> owners;
  for (HITEM a = OutlGetParent(item); a; a = OutlGetParent(a))
    if (OutlIsScopeOwnerItem(a)) owners.push_back(a);
  for (auto it = owners.rbegin(); it != owners.rend(); ++it)
    if (!SymPushScope(*it)) break;
  SymContextItems& c = g_ctx.items;
  c = SymContextItems{};
  if (g_ctx.top >= 1 && ItypIsClassDef(OutlItemType(g_ctx.stack[1]))) c.cls = g_ctx.stack[1];
  for (HITEM a = item; a; a = OutlGetParent(a)) {
    WORD t = OutlItemType(a);
    if (!c.windowObject && OutlIsWindowOrInstanceItem(a)) c.windowObject = a;
    if (!c.topWindow && ItypIsTopLevelKind(t)) c.topWindow = a;
    if (t == ITYP_MDIWindow) {
      c.mdiWindow = a;
      break;
    }
  }
}

// ---- lookups ------------------------------------------------------------------------------------

namespace {

// The class of a class-based scope item: the one the compile stored, else the one it names.
HITEM ClassOfScopeItem(HITEM item) {
  // Functions and other scopes take no class (and a search of their children for a Class:
  // item would walk every statement under them).
  if (!ClsTypeCanHaveClass(OutlItemType(item))) return 0;
  if (HITEM cls = ClsGetItemClass(item, FALSE)) return cls;
  return ClsGetItemClass(item, TRUE);
}

// Searches the bases of cls (depth first, in Derived From order, each in its own scope then its
// bases): 1 found, 0 not found, -1 inherited through two direct bases (reported). path holds
// the classes being searched, so that a circular derivation ends.
int SearchBases(const char* name, HITEM cls, std::vector<HITEM>& path, BYTE* entry);

int SearchClass(const char* name, HITEM cls, std::vector<HITEM>& path, BYTE* entry) {
  if (!cls || !ItypIsClassDef(OutlItemType(cls))) return 0;
  for (HITEM p : path)
    if (p == cls) return 0;
  if (SymFindInScope(name, cls, entry)) return 1;
  path.push_back(cls);
  int r = SearchBases(name, cls, path, entry);
  path.pop_back();
  return r;
}

int SearchBases(const char* name, HITEM cls, std::vector<HITEM>& path, BYTE* entry) {
  HITEM firstBase = 0;
  BYTE first[SYM_ENTRY_COPY];
  for (HITEM e = OutlGetFirstChild(ClsDerivedFromSection(cls)); e; e = OutlGetNextSibling(e)) {
    HITEM base = ClsBaseOfEntry(e);
    BYTE got[SYM_ENTRY_COPY];
    int r = SearchClass(name, base, path, got);
    if (r < 0) return r;
    if (!r) continue;
    if (firstBase && firstBase != base) {
      char c[64], a[64], b[64];
      ClsGetClassName(cls, c, sizeof c);
      ClsGetClassName(firstBase, a, sizeof a);
      ClsGetClassName(base, b, sizeof b);
      ClsReportBox(IDS_REDUNDANT_INHERIT, name, c, a, b);
      return -1;
    }
    if (!firstBase) {
      firstBase = base;
      memcpy(first, got, SYM_ENTRY_COPY);
    }
  }
  if (!firstBase) return 0;
  memcpy(entry, first, SYM_ENTRY_COPY);
  return 1;
}

}  // namespace

// The entry of name in scope among the name's entries read once.
static BOOL FindInScope(const char* name, const SymMatches& matches, HITEM scope, BYTE* entry) {
  if (!matches.complete) return SymFindInScope(name, scope, entry);
  for (int k = 0; k < matches.count; k++) {
    if (GetDword(matches.entry[k], entScope) != scope) continue;
    SymSelectMatch(&matches, k);
    memcpy(entry, matches.entry[k], SYM_ENTRY_COPY);
    return TRUE;
  }
  return FALSE;
}

namespace {

// The names found in the scopes open when they were looked up. A slot of an earlier context has
// an older stamp.
struct LookupCache {
  bool on = false;
  DWORD stamp = 0;
  HOUTLINE outline = 0;
  DWORD version = 0;
  DWORD scopeChanges = 0;   // the stack's changes when it was last compared
  int base = 0, top = -1;
  HITEM stack[SYM_SCOPE_DEPTH] = {};
  struct Slot {
    DWORD stamp;
    DWORD cursor;
    BYTE length;
    char name[LEX_NAME_MAX];
    BYTE entry[SYM_ENTRY_COPY];
  };
  Slot slots[256] = {};

  // The slot of a name of the hash (see Hash) for the scopes open now.
  Slot& SlotFor(unsigned hash) {
    const HOUTLINE current = DocGetCurrent();
    const DWORD tableVersion = SymTableVersion();
    if (outline == current && version == tableVersion && scopeChanges == g_ctx.changes)
      return slots[hash];
    scopeChanges = g_ctx.changes;
    bool same = outline == current && version == tableVersion && base == g_ctx.base && top == g_ctx.top;
    for (int i = base + 1; same && i <= top; i++) same = stack[i] == g_ctx.stack[i];
    if (!same) {
      stamp++;
      outline = current;
      version = tableVersion;
      base = g_ctx.base;
      top = g_ctx.top;
      memcpy(stack, g_ctx.stack, sizeof stack);
    }
    return slots[hash];
  }

  // A name's slot: FNV-1a over its bytes, folded to the slot count.
  static unsigned Hash(unsigned fnv) { return (fnv ^ (fnv >> 8)) & 255; }
};
LookupCache g_cache;

BOOL LookupInScopes(const char* name, BYTE* e);

}  // namespace

void SymCacheLookups(BOOL on) {
  g_cache.on = on != FALSE;
  g_cache.stamp++;
}

BOOL SymLookupInScopes(const char* name, BYTE* entry) {
  if (!name) return FALSE;
  if (!g_cache.on) {
    BYTE e[SYM_ENTRY_COPY];
    if (!LookupInScopes(name, e)) return FALSE;
    if (entry) memcpy(entry, e, SYM_ENTRY_COPY);
    return TRUE;
  }
  // The name as the table holds it: its first 32 characters.
  size_t length = 0;
  unsigned fnv = 2166136261u;
  for (; length < LEX_NAME_MAX && name[length]; length++) fnv = (fnv ^ (BYTE)name[length]) * 16777619u;
  LookupCache::Slot& slot = g_cache.SlotFor(LookupCache::Hash(fnv));
  bool hit = slot.stamp == g_cache.stamp && slot.length == length && memcmp(slot.name, name, length) == 0;
  if (!hit) {
    BYTE e[SYM_ENTRY_COPY];
    if (!LookupInScopes(name, e)) return FALSE;
    slot.stamp = g_cache.stamp;
    slot.cursor = SymCursorState();
    slot.length = (BYTE)length;
    memcpy(slot.name, name, length);
    memcpy(slot.entry, e, SYM_ENTRY_COPY);
  } else {
    SymRestoreCursorState(slot.cursor);
  }
  if (entry) memcpy(entry, slot.entry, SYM_ENTRY_COPY);
  return TRUE;
}

namespace {

BOOL LookupInScopes(const char* name, BYTE* entry) {
  BYTE e[SYM_ENTRY_COPY];
  SymMatches matches;
  if (!SymCollectMatches(name, &matches)) return FALSE;
  for (int i = g_ctx.top; i > g_ctx.base; i--) {
    HITEM scope = g_ctx.stack[i];
    if (FindInScope(name, matches, scope, e)) {
      if (entry) memcpy(entry, e, SYM_ENTRY_COPY);
      return TRUE;
    }
    if (!scope) continue;
    std::vector<HITEM> path;
    int r = 0;
    if (ItypIsClassDef(OutlItemType(scope))) {
      path.push_back(scope);
      r = SearchBases(name, scope, path, e);
    } else if (i == g_ctx.base + 1 || (i == g_ctx.base + 2 && !g_ctx.stack[g_ctx.base + 1])) {
      // The outermost visible scope (above the global scope when that opens the frame).
      if (HITEM cls = ClassOfScopeItem(scope)) r = SearchClass(name, cls, path, e);
    }
    if (r < 0) return FALSE;
    if (r > 0) {
      memcpy(entry, e, SYM_ENTRY_COPY);
      return TRUE;
    }
  }
  return FALSE;
}

}  // namespace

BOOL SymLookupName(const char* name, BYTE* entry) {
  if (!SymPushScopeFrame()) return FALSE;
  BOOL found = SymPushScope(0) && SymLookupInScopes(name, entry);
  SymPopScopeFrame();
  return found;
}

void SymSetRunHooks(HITEM (*statementItem)()) { g_statementItem = statementItem; }

BOOL SymLookupInStatementScope(const char* name, BYTE* entry) {
  HITEM item = g_statementItem ? g_statementItem() : 0;
  if (!item) return FALSE;
  SymSetContextItem(item);
  return SymLookupInScopes(name, entry);
}
