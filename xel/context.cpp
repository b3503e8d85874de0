// Expression contexts: the context table, the context record's settings, the items (functions,
// input items, function variables) and the expressions with their names, list order and use
// tests. Owns the tables that turn the 16-bit HEC, HEXP and item handles into records, so an
// unknown handle gives 0. Hosts call the XEL* exports here; the parser, evaluator and block
// code reach the records through XelCtx/XelExp/XelItm.
#include "xel/xelint.h"

#include <cstdio>
#include <cstring>
#include <set>

#include "platform/vantor/picture.h"
#include "shell/subheap.h"

// Keeps each context as a record in a global slot table; inside it, expressions and items sit in
// slot tables of their own. Beside these tables run handle lists, which fix the order and are what
// name searches go through, so adding or deleting touches both the slot and the list. Trees refer
// to functions, inputs and other formulas by name, not by handle. The use tests therefore walk
// trees and look names up as they go, a rename has to rewrite both text and tree, and deletion
// asks the use tests first.
HEC g_xelDefaultContext = 0;

namespace {
// A destroyed context leaves a null entry here, so the positions of the others, and with them
// their handles, never shift.
std::vector<std::unique_ptr<XelContext>> g_contexts;   // handle = index + 1
WORD g_nextContext = 1;

const char* Str(const char* s) { return s ? s : ""; }

// Finds a free 16-bit slot, going round so that a freed handle is not reused at once.
template <class T>
WORD NewSlot(std::vector<std::unique_ptr<T>>& table, WORD& next) {
  // Handles run from 1 to 65534. After 65534 has been tried, next goes back to 1, and once every
  // number has been tried without finding a gap the result is 0.
  const size_t kMax = 0xFFFE;
  for (size_t tries = 0; tries < kMax; tries++) {
    WORD h = next;
    next = (WORD)(next >= kMax ? 1 : next + 1);
    // The table grows only as far as the handle being tried. The slot stays null until the caller
    // stores a record in it, so a caller that gives up after this point has nothing to undo in the
    // table.
    if (h > table.size()) table.resize(h);
    if (!table[h - 1]) return h;
  }
  return 0;
}

// Releases only the two sub-heaps. The record itself belongs to its unique_ptr, and either heap
// may be 0 when creation stopped halfway.
void FreeContext(XelContext* c) {
  if (c->itemHeap) MemSubHeapDestroy(c->itemHeap);
  if (c->stringHeap) MemSubHeapDestroy(c->stringHeap);
}

int ExprIndex(XelContext* c, HEXP h) { return h ? XelListFind(c->expressions, h) : -1; }

// A walk over a tree that follows named formulas, with a guard against cycles.
struct UseWalk {
  // kind tells what name means: 0 a function, 1 an input item, 2 a named formula. seen holds the
  // formulas already entered, and the caller puts the starting expression in it.
  XelContext* c;
  int kind;
  const char* name;
  std::set<HEXP> seen;
  bool Visit(const XelNode* n, int depth) {
    // Depth goes on counting through named formulas, so the limit covers the whole chain and not
    // each tree. Whatever lies deeper is reported as not used.
    if (!n || depth > XEL_MAX_DEPTH) return false;
    switch (n->kind) {
      case ndInput: return kind == 1 && n->text == name;
      case ndCall:
        // calls nested in arguments count too, so that deleting a function finds every user
        if (kind == 0 && n->text == name) return true;
        break;
      case ndFormula: {
        // The name is compared before the lookup, so a reference counts even if no expression of
        // that name exists or if it was entered before.
        if (kind == 2 && n->text == name) return true;
        HEXP h = XelFindExprByName(c, n->text.c_str());
        // A formula met a second time can be skipped: a hit would have ended the walk with true,
        // so it either gave none or is still being walked further up.
        if (!h || !seen.insert(h).second) return false;
        XelExpr* e = XelExp(c, h);
        return e && Visit(e->root.get(), depth + 1);
      }
      default: break;
    }
    if (Visit(n->left.get(), depth + 1) || Visit(n->right.get(), depth + 1)) return true;
    for (const auto& a : n->list)
      if (Visit(a.get(), depth + 1)) return true;
    return false;
  }
};

// A function counts as an aggregate as soon as one of its parameters has a kind other than 0.
bool ItemIsAggregate(const XelItemRec* it) {
  for (const XELPARAM& p : it->params)
    if (p.kind != 0) return true;
  return false;
}

bool AggregateUsed(XelContext* c, const XelNode* n, int depth) {
  if (!n || depth > XEL_MAX_DEPTH) return false;
  if (n->kind == ndCall) {
    XelItemRec* it = XelFindItem(c, 0, n->text.c_str());
    if (it && ItemIsAggregate(it)) return true;
  }
  // Unlike UseWalk, this test stops at a named formula: an aggregate inside the formula referred
  // to does not count for the expression that names it.
  if (n->kind == ndFormula) return false;
  if (AggregateUsed(c, n->left.get(), depth + 1) || AggregateUsed(c, n->right.get(), depth + 1))
    return true;
  for (const auto& a : n->list)
    if (AggregateUsed(c, a.get(), depth + 1)) return true;
  return false;
}

bool VariableUsed(XelContext* c, const XelNode* n, const char* fn, const char* var, int depth,
                  std::set<HEXP>* seen) {
  if (!n || depth > XEL_MAX_DEPTH) return false;
  // Only a direct argument counts. With fn F and var x, F(x) is a hit, but in F(x+1) the argument
  // is an add node and the input below it is not compared. Nested calls to fn are still found by
  // the walk further down.
  if (n->kind == ndCall && n->text == fn) {
    for (const auto& a : n->list)
      if (a->kind == ndInput && a->text == var) return true;
  }
  if (n->kind == ndFormula) {
    HEXP h = XelFindExprByName(c, n->text.c_str());
    // seen is shared by the whole recursion through a pointer, so two formulas that name each
    // other are each entered once.
    if (!h || !seen->insert(h).second) return false;
    XelExpr* e = XelExp(c, h);
    return e && VariableUsed(c, e->root.get(), fn, var, depth + 1, seen);
  }
  if (VariableUsed(c, n->left.get(), fn, var, depth + 1, seen) ||
      VariableUsed(c, n->right.get(), fn, var, depth + 1, seen))
    return true;
  for (const auto& a : n->list)
    if (VariableUsed(c, a.get(), fn, var, depth + 1, seen)) return true;
  return false;
}

// Handles kinds 0 and 1 only and does not enter named formulas. The rename calls it for each
// listed expression, so a formula's own tree gets its turn there.
void RenameInTree(XelNode* n, int kind, const std::string& from, const std::string& to) {
  if (!n) return;
  if ((kind == 1 && n->kind == ndInput && n->text == from) ||
      (kind == 0 && n->kind == ndCall && n->text == from))
    n->text = to;
  RenameInTree(n->left.get(), kind, from, to);
  RenameInTree(n->right.get(), kind, from, to);
  for (auto& a : n->list) RenameInTree(a.get(), kind, from, to);
}

// Returns the full length if the text fitted, or size if it was cut. For "ABCDE", size 6 copies
// everything and returns 5, while size 4 copies "ABC" with the terminator and returns 4. A result
// equal to size thus means the text was cut.
int CopyOut(const std::string& s, int size, char* buf) {
  if (!buf || size <= 0) return 0;
  int n = (int)s.size() < size - 1 ? (int)s.size() : size - 1;
  memcpy(buf, s.data(), n);
  buf[n] = 0;
  return (int)s.size() < size ? (int)s.size() : size;
}
}  // namespace

// ---- Tables.

XelContext* XelCtx(HEC hec) {
  // Handles start at 1, so 0 can mean none. A handle inside the table whose context was destroyed
  // gives null as well, through the empty slot.
  if (hec == 0 || hec > g_contexts.size()) return nullptr;
  return g_contexts[hec - 1].get();
}

XelExpr* XelExp(XelContext* c, HEXP h) {
  if (!c || h == 0 || h > c->exprs.size()) return nullptr;
  return c->exprs[h - 1].get();
}

XelItemRec* XelItm(XelContext* c, WORD h) {
  if (!c || h == 0 || h > c->items.size()) return nullptr;
  return c->items[h - 1].get();
}

// Takes ownership and gives the record a handle, but does not put it in c->expressions. Until the
// caller does that, name lookups and ordinals do not see it. With no free slot the record is
// destroyed and 0 comes back.
HEXP XelNewExpr(XelContext* c, std::unique_ptr<XelExpr> e) {
  WORD h = NewSlot(c->exprs, c->nextExpr);
  if (h) c->exprs[h - 1] = std::move(e);
  return h;
}

// Empties the slot only. A caller whose expression is listed must take the handle out of
// c->expressions itself, as XELDESTROYEXP does.
void XelFreeExpr(XelContext* c, HEXP h) {
  if (XelExp(c, h)) c->exprs[h - 1].reset();
}

// Returns the address of the list, not its value, because adding and removing change the list in
// place. Kind 2 has no item list: in the use tests it stands for named formulas, which are kept in
// c->expressions.
DWORD* XelItemList(XelContext* c, int kind) {
  switch (kind) {
    case 0: return &c->functions;
    case 1: return &c->inputItems;
    case 3: return &c->variables;
    default: return nullptr;
  }
}

WORD XelFindItemHandle(XelContext* c, int kind, const char* name) {
  DWORD* list = XelItemList(c, kind);
  if (!list || !name) return 0;
  int n;
  const BYTE* e = XelListData(*list, &n);
  for (int i = 0; i < n; i++) {
    // The list is a packed array of 16-bit handles, so entry i starts at byte 2 * i.
    WORD h = GetWord(e, 2 * i);
    XelItemRec* it = XelItm(c, h);
    // Names are compared exactly, case included, and with duplicates the first in list order wins.
    if (it && it->name == name) return h;
  }
  return 0;
}

XelItemRec* XelFindItem(XelContext* c, int kind, const char* name) {
  return XelItm(c, XelFindItemHandle(c, kind, name));
}

XelItemRec* XelFindVariable(XelContext* c, const char* name) {
  int n;
  const BYTE* e = XelListData(c->variables, &n);
  for (int i = 0; i < n; i++) {
    XelItemRec* it = XelItm(c, GetWord(e, 2 * i));
    if (!it) continue;
    // A variable with a nonzero limit must match in case too, while one with limit 0 matches in
    // any case. With limit 0, a variable "Total" is found as "TOTAL".
    if (it->limit ? it->name == name : lstrcmpi(it->name.c_str(), name) == 0) return it;
  }
  return nullptr;
}

// Compares names exactly and needs a non-null name, which the exported wrappers check before they
// call.
HEXP XelFindExprByName(XelContext* c, const char* name) {
  int n;
  const BYTE* list = XelListData(c->expressions, &n);
  for (int i = 0; i < n; i++) {
    HEXP h = GetWord(list, 2 * i);
    XelExpr* e = XelExp(c, h);
    if (e && e->name == name) return h;
  }
  return 0;
}

// Formulas and functions share one set of names, while input items are not looked at. ignore lets
// an expression keep its own name when it is edited, but it does not lift a clash with a function.
bool XelNameUnique(XelContext* c, HEXP ignore, const char* name) {
  HEXP h = XelFindExprByName(c, name);
  if (h && h != ignore) return false;
  return XelFindItem(c, 0, name) == nullptr;
}

std::string XelGeneratedName(XelContext* c, WORD rootKind) {
  int id = rootKind == ndSet ? 215 : rootKind == ndRange ? 214 : 208;
  WORD* counter = rootKind == ndSet ? &c->setCounter
                  : rootKind == ndRange ? &c->rangeCounter : &c->formulaCounter;
  // From the counter up; past 65535 the numbers start again at 1.
  for (unsigned i = 0; i < 0xFFFF; i++) {
    // With the counter at 65535, i = 0 gives 65534 % 65535 + 1 = 65535 and i = 1 gives 65535 %
    // 65535 + 1 = 1, so 0 is never produced.
    unsigned n = (*counter + i - 1) % 0xFFFF + 1;
    std::string name = std::string(XelString(id)) + std::to_string(n);
    if (XelNameUnique(c, 0, name.c_str())) {
      *counter = (WORD)n;
      // The counter keeps the number just given, not the next one. If the caller never uses the
      // name, the next call offers it again; if it is taken, the search moves on by itself.
      return name;
    }
  }
  // An empty name means that all 65535 numbers are taken for this prefix.
  return std::string();
}

int XelOperatorIndex(WORD kind) {
  switch (kind) {
    case ndAdd: return xelOpAdd;
    case ndSub: return xelOpSub;
    case ndMul: return xelOpMul;
    case ndDiv: return xelOpDiv;
    case ndConcat: return xelOpConcat;
    default: return -1;
  }
}

// ---- Contexts.

extern "C" HEC XELCREATEEC(uint16_t owner, XELRESOLVEPROC resolver, XELRENAMEPROC rename,
                           uint16_t flags) {
  auto c = std::make_unique<XelContext>();
  c->owner = owner;
  c->resolver = resolver;
  c->renameNotify = rename;
  c->flags = flags;
  c->concatAvailable = (flags & XEL_NO_CONCAT) ? 0 : 1;
  c->itemHeap = MemSubHeapCreate(16, 4096);
  // The second heap is tried only if the first one exists. The test below then covers both
  // failures, and FreeContext releases the one that was made.
  c->stringHeap = c->itemHeap ? MemSubHeapCreate(16, 4096) : 0;
  if (!c->itemHeap || !c->stringHeap) {
    FreeContext(c.get());
    return 0;
  }
  WORD h = NewSlot(g_contexts, g_nextContext);
  if (!h) {
    FreeContext(c.get());
    return 0;
  }
  g_contexts[h - 1] = std::move(c);
  return h;
}

extern "C" int XELDESTROYEC(HEC hec) {
  XelContext* c = XelCtx(hec);
  if (!c) return 1;
  FreeContext(c);
  g_contexts[hec - 1].reset();
  // Without this, a later context that was given the same handle would silently become the default
  // one.
  if (hec == g_xelDefaultContext) g_xelDefaultContext = 0;
  return 1;
}

bool XelLoadFormulaList(HEC hec, const std::vector<std::pair<std::string, std::string>>& list,
                        int version, XELLOADERRORPROC onError);

// Builds a new context with the source's callbacks and settings, then its items, then its
// formulas. Formulas travel as text and name and are parsed again, so the two contexts share no
// trees. Any failure after creation destroys the partly filled copy and returns 0.
extern "C" HEC XELCOPYEC(HEC src) {
  XelContext* s = XelCtx(src);
  if (!s) return 0;
  HEC hec = XELCREATEEC(s->owner, s->resolver, s->renameNotify, s->flags);
  XelContext* d = XelCtx(hec);
  if (!d) return 0;
  s = XelCtx(src);
  d->spare = s->spare;
  d->userValue = s->userValue;
  d->deletePermission = s->deletePermission;
  d->listValues = s->listValues;
  if (s->convertSet[0] || s->convertSet[1] || s->convertSet[2]) {
    for (int i = 0; i < 3; i++) {
      d->convertSet[i] = s->convertSet[i];
      d->convert[i] = s->convert[i];
    }
    d->dateConvertMode = s->dateConvertMode;
  }
  if (!s->picture[0].empty()) {
    for (int i = 0; i < 3; i++) d->picture[i] = s->picture[i];
    d->dateTextLength = s->dateTextLength;
  }
  for (int kind : {0, 1, 3}) {
    DWORD list = *XelItemList(s, kind);
    int n = XelArrCount(list);
    for (int i = 0; i < n; i++) {
      XelItemRec* it = XelItm(s, XelListGet(list, i));
      if (!it) continue;
      // The record is copied whole, with the value already resolved, so the resolver is not asked
      // again. The copy gets a handle of its own, which can differ from the source's if items were
      // deleted there.
      auto copy = std::make_unique<XelItemRec>(*it);
      WORD h = NewSlot(d->items, d->nextItem);
      if (!h || !XelListAppend(d->itemHeap, XelItemList(d, kind), h)) {
        XELDESTROYEC(hec);
        return 0;
      }
      d->items[h - 1] = std::move(copy);
    }
  }
  // Formulas may name later ones: the loader's put-aside passes parse them in any order.
  std::vector<std::pair<std::string, std::string>> formulas;
  int n = XelArrCount(s->expressions);
  for (int i = 0; i < n; i++) {
    XelExpr* e = XelExp(s, XelListGet(s->expressions, i));
    if (e) formulas.emplace_back(e->text, e->name);
  }
  if (!XelLoadFormulaList(hec, formulas, 3, nullptr)) {
    XELDESTROYEC(hec);
    return 0;
  }
  return hec;
}

extern "C" uint16_t XELSETHELPPATH(HEC hec, const char* path, uint16_t module) {
  XelContext* c = XelCtx(hec);
  if (!c) return 0;
  // A null path or one of 128 characters or more leaves the old path in place, while the module is
  // stored in either case.
  if (path && strlen(path) < 128) c->helpPath = path;
  c->hostModule = module;
  return module;
}

// A null text leaves that slot as it was, but mode is replaced on each call. Call this before
// XELSETDATEPICTURE, which reads the texts and the mode to work out dateTextLength; nothing here
// works it out again.
extern "C" int XELSETDATECONVERT(HEC hec, const char* date, const char* dateTime,
                                 const char* time, uint16_t mode) {
  XelContext* c = XelCtx(hec);
  if (!c) return 0;
  const char* s[3] = {date, dateTime, time};
  for (int i = 0; i < 3; i++)
    if (s[i]) {
      c->convert[i] = s[i];
      c->convertSet[i] = true;
    }
  c->dateConvertMode = mode;
  return 1;
}

extern "C" int XELSETDATEPICTURE(HEC hec, const char* date, const char* dateTime,
                                 const char* time) {
  XelContext* c = XelCtx(hec);
  if (!c) return 0;
  const char* s[3] = {date, dateTime, time};
  static const int kKinds[3] = {PIC_DATE, PIC_DATETIME, PIC_TIME};
  int total = 0;
  for (int i = 0; i < 3; i++) {
    // A null picture clears the slot, unlike the conversion texts, where null means no change.
    c->picture[i] = Str(s[i]);
    if (!c->picture[i].empty()) total += PicPictureWidth(c->picture[i].c_str(), kKinds[i]);
  }
  // With bit 0x02 set, room for the longest conversion text is added once, not once per picture.
  // Picture widths of 10, 19 and 8 with a longest text of 12 give 37 + 12 = 49.
  if (c->dateConvertMode & 0x02) {
    size_t longest = 0;
    for (int i = 0; i < 3; i++)
      if (c->convertSet[i] && c->convert[i].size() > longest) longest = c->convert[i].size();
    total += (int)longest;
  }
  c->dateTextLength = (WORD)(total > 0xFFFF ? 0xFFFF : total);
  return 1;
}

extern "C" XELCALLBACK XELSETLISTVALUESCALLBACK(HEC hec, XELCALLBACK cb) {
  XelContext* c = XelCtx(hec);
  if (!c) return 0;
  c->listValues = cb;
  return cb;
}

extern "C" XELCALLBACK XELSETDELPERMISSIONCALLBACK(HEC hec, XELCALLBACK cb) {
  XelContext* c = XelCtx(hec);
  if (!c) return 0;
  c->deletePermission = cb;
  return cb;
}

// Returns the previous value, so a host can put it back later. An unknown context gives 0, which
// looks the same as a previous value of 0.
extern "C" intptr_t XELSETUSERLONG(HEC hec, intptr_t value) {
  XelContext* c = XelCtx(hec);
  if (!c) return 0;
  intptr_t old = c->userValue;
  c->userValue = value;
  return old;
}

extern "C" intptr_t XELGETUSERLONG(HEC hec) {
  XelContext* c = XelCtx(hec);
  return c ? c->userValue : 0;
}

extern "C" int XELSETOPERATORCALLBACK(HEC hec, int group, int slot, const char* text) {
  XelContext* c = XelCtx(hec);
  if (!c) return 0;
  // The callback groups number '/' before '*'; the record keeps + - * / || in the block's order.
  static const int kGroupToRecord[5] = {xelOpAdd, xelOpSub, xelOpDiv, xelOpMul, xelOpConcat};
  // A group or slot out of range changes nothing and still returns 1; 0 is kept for an unknown
  // context.
  if (group < 0 || group > 4 || slot < 0 || slot > 3) return 1;
  XelOperatorSlot& s = c->operators[kGroupToRecord[group]][slot];
  s.text = Str(text);
  // A null or empty text clears the slot: set becomes false and value 0. Otherwise the text is
  // resolved here, once, so the resolver must already be able to handle it.
  s.set = !s.text.empty();
  s.value = (c->resolver && s.set) ? c->resolver(s.text.c_str()) : 0;
  return 1;
}

// ---- Items.

WORD XelAddItemRecord(XelContext* c, std::unique_ptr<XelItemRec> it) {
  // Takes ownership in every case, so on failure the record is gone. The handle is listed before
  // the slot is filled, because a failed append then leaves the slot free.
  DWORD* list = XelItemList(c, it->kind);
  if (!list) return 0;
  WORD h = NewSlot(c->items, c->nextItem);
  if (!h || !XelListAppend(c->itemHeap, list, h)) return 0;
  // A value given by the host wins. The resolver is asked only if the value is 0 and an extra text
  // was supplied.
  if (it->value == 0 && it->hasExtra && c->resolver) it->value = c->resolver(it->extra.c_str());
  c->items[h - 1] = std::move(it);
  return h;
}

extern "C" int XELADDEXPRESSIONITEM(HEC hec, const XELITEM* item) {
  XelContext* c = XelCtx(hec);
  if (!c || !item || !XelItemList(c, item->kind)) return 0;
  auto it = std::make_unique<XelItemRec>();
  it->kind = item->kind;
  it->type = item->type;
  it->hasExtra = item->extra != nullptr;
  it->extra = Str(item->extra);
  it->value = item->value;
  // The length is bounded because a name that fills the whole field may have no terminator.
  it->name.assign(item->name, strnlen(item->name, XEL_NAME_MAX));
  it->paramCount = item->paramCount;
  it->repeat = item->repeat;
  it->limit = item->limit;
  it->options = item->options;
  if (item->kind == 0) {
    // A negative count still carries one parameter description. For -1, n is 1, so params gets one
    // entry, and paramCount is then stored as 0.
    int n = item->paramCount < 0 ? 1 : item->paramCount;
    if (n > XEL_MAX_PARAMS) return 0;
    it->params.assign(item->params, item->params + n);
    if (item->paramCount < 0) it->paramCount = 0;
  }
  return XelAddItemRecord(c, std::move(it)) != 0;
}

extern "C" int XELGETITEM(HEC hec, XELHITEM h, XELITEM* out) {
  XelItemRec* it = XelItm(XelCtx(hec), h);
  if (!it || !out) return 0;
  // Clearing first also leaves extra null, since the stored text is not handed out, and zeroes the
  // parameter entries past those the item has.
  memset(out, 0, sizeof *out);
  out->kind = it->kind;
  out->type = it->type;
  out->value = it->value;
  lstrcpyn(out->name, it->name.c_str(), sizeof out->name);
  out->paramCount = it->paramCount;
  out->repeat = it->repeat;
  out->limit = it->limit;
  out->options = it->options;
  for (size_t i = 0; i < it->params.size() && i < XEL_MAX_PARAMS; i++) out->params[i] = it->params[i];
  return 1;
}

extern "C" int XELENUMEXPITEMS(HEC hec, int kind, XELENUMITEMPROC cb, uint16_t u1, uint16_t u2) {
  XelContext* c = XelCtx(hec);
  if (!c || !XelItemList(c, kind)) return 0;
  DWORD list = *XelItemList(c, kind);
  int n = XelArrCount(list);
  if (n == 0) return 0;
  // The handles are copied first because the callback may add or delete items and so change the
  // list. Context and item are looked up again on each round, so one deleted meanwhile is skipped.
  std::vector<WORD> handles;
  for (int i = 0; i < n; i++) handles.push_back(XelListGet(list, i));
  for (WORD h : handles) {
    XelItemRec* it = XelItm(XelCtx(hec), h);
    if (it && cb) cb(hec, it->name.c_str(), u1, u2);
  }
  return 1;
}

// Deletes without asking whether expressions still name the item. The handle returned is already
// free and serves only as a sign of success.
extern "C" XELHITEM XELDELEXPITEMNOCHECK(HEC hec, int kind, const char* name) {
  XelContext* c = XelCtx(hec);
  if (!c || !XelItemList(c, kind)) return 0;
  WORD h = XelFindItemHandle(c, kind, Str(name));
  if (!h) return 0;
  DWORD* list = XelItemList(c, kind);
  XelListRemoveAt(list, XelListFind(*list, h));
  c->items[h - 1].reset();
  return h;
}

extern "C" int XELDELETEEXPITEM(HEC hec, int kind, const char* name, XELDELETEPROC cb) {
  XelContext* c = XelCtx(hec);
  if (!c) return 0;
  // Each kind other than 1 is treated as a function here.
  int itemKind = kind == 1 ? 1 : 0;
  WORD item = XelFindItemHandle(c, itemKind, Str(name));
  std::vector<HEXP> todo;
  int n = XelArrCount(c->expressions);
  for (int i = 0; i < n; i++) todo.push_back(XelListGet(c->expressions, i));
  // Expressions that other expressions name go last, so that the host removes the users first;
  // a pass that removes nothing ends the walk.
  while (!todo.empty()) {
    // Say A calls the function and B names A. The first pass puts A aside, because B names it, and
    // offers B to the host. Once the host has destroyed B, the second pass offers A.
    std::vector<HEXP> aside;
    size_t removed = 0;
    for (HEXP h : todo) {
      XelExpr* e = XelExp(c, h);
      if (!e || ExprIndex(c, h) < 0) continue;
      if (!XELISITEMUSED(hec, h, itemKind, name)) continue;
      if (XELISNAMEDFORMULAUSED(hec, e->name.c_str())) {
        aside.push_back(h);
        continue;
      }
      // A refusal by the host, or no callback at all while a user exists, stops everything and
      // keeps the item. Users agreed to earlier are not restored.
      if (!cb || !cb(hec, h, item)) return 0;
      // The host may have destroyed the whole context in its callback, so the old pointer must not
      // be used again.
      c = XelCtx(hec);
      if (!c) return 0;
      removed++;
    }
    if (aside.size() == todo.size() && removed == 0) break;
    todo.swap(aside);
  }
  XELDELEXPITEMNOCHECK(hec, itemKind, name);
  return 1;
}

extern "C" int XELRENAMEEXPRESSIONITEM(HEC hec, int input, const char* oldName,
                                       const char* newName) {
  XelContext* c = XelCtx(hec);
  if (!c || !oldName || !newName || strlen(newName) > XEL_NAME_MAX) return 0;
  int kind = input ? 1 : 0;
  XelItemRec* it = XelFindItem(c, kind, oldName);
  if (!it) return 0;
  // Both names are copied before the record changes, since oldName may point at the item's own
  // name, as handed out by XELENUMEXPITEMS.
  std::string from = oldName, to = newName;
  it->name = to;
  int n = XelArrCount(c->expressions);
  for (int i = 0; i < n; i++) {
    XelExpr* e = XelExp(c, XelListGet(c->expressions, i));
    if (!e) continue;
    // Only name and function tokens are rewritten: string literals and longer names stay.
    XelScanner s;
    XelScanReset(&s, c, e->text.c_str(), false);
    std::string out;
    int copied = 0;
    for (;;) {
      XelToken t;
      XelScan(&s, &t);
      if (t.code == tkEnd || t.code == tkMemError) break;
      if ((t.code == tkName || t.code == tkFunc) && t.text == from &&
          t.start + t.length <= (int)e->text.size()) {
        // Token positions refer to the old text, so the result is built apart and stored after the
        // scan. Renaming Rate to Tax in "Rate*Rate2" writes "Tax", sets copied to 4, and the tail
        // adds "*Rate2".
        out.append(e->text, copied, t.start - copied);
        out += to;
        copied = t.start + t.length;
      }
    }
    out.append(e->text, copied, std::string::npos);
    e->text = out;
    RenameInTree(e->root.get(), kind, from, to);
  }
  return 0;
}

extern "C" int XELISITEMAGGREGATE(HEC hec, int kind, const char* name) {
  XelContext* c = XelCtx(hec);
  if (!c || !name) return 0;
  XelItemRec* it = XelFindItem(c, kind, name);
  return it && ItemIsAggregate(it);
}

// ---- Expressions.

extern "C" int XELGETEXPRESSIONCOUNT(HEC hec) {
  XelContext* c = XelCtx(hec);
  return c ? XelArrCount(c->expressions) : 0;
}

extern "C" int XELGETEXPRESSIONORDINAL(HEC hec, HEXP h) {
  XelContext* c = XelCtx(hec);
  return c ? ExprIndex(c, h) : -1;
}

extern "C" HEXP XELHEXPFROMORDINAL(HEC hec, int pos) {
  XelContext* c = XelCtx(hec);
  return c ? XelListGet(c->expressions, pos) : 0;
}

extern "C" HEXP XELHEXPFROMNAME(HEC hec, const char* name) {
  XelContext* c = XelCtx(hec);
  return c && name ? XelFindExprByName(c, name) : 0;
}

// The text or the name of an expression, cut to the buffer and always terminated.
static int CopyField(HEC hec, HEXP h, std::string XelExpr::*field, int size, char* buf) {
  XelExpr* e = XelExp(XelCtx(hec), h);
  if (!e) {
    if (buf && size > 0) buf[0] = 0;
    return 0;
  }
  return CopyOut(e->*field, size, buf);
}

// The terminator is not counted, so a host needs a buffer of this length plus 1 to get the text
// uncut.
extern "C" int XELGETEXPRESSIONTEXTLENGTH(HEC hec, HEXP h) {
  XelExpr* e = XelExp(XelCtx(hec), h);
  return e ? (int)e->text.size() : 0;
}

extern "C" int XELGETEXPRESSIONTEXT(HEC hec, HEXP h, int size, char* buf) {
  return CopyField(hec, h, &XelExpr::text, size, buf);
}

extern "C" int XELGETEXPRESSIONNAMELENGTH(HEC hec, HEXP h) {
  XelExpr* e = XelExp(XelCtx(hec), h);
  return e ? (int)e->name.size() : 0;
}

extern "C" int XELGETEXPRESSIONNAME(HEC hec, HEXP h, int size, char* buf) {
  return CopyField(hec, h, &XelExpr::name, size, buf);
}

extern "C" int XELGETEXPRESSIONDATATYPE(HEC hec, HEXP h) {
  XelExpr* e = XelExp(XelCtx(hec), h);
  return e ? e->type : -1;
}

extern "C" int XELISEXPRANGE(HEC hec, HEXP h, int which) {
  XelExpr* e = XelExp(XelCtx(hec), h);
  if (!e || !e->root) return 0;
  return (which == 1 && e->root->kind == ndSet) || (which == 2 && e->root->kind == ndRange);
}

extern "C" int XELISEXPRESSIONSIMPLE(HEC hec, HEXP h) {
  // Handle 0 stands for no expression and counts as simple, whereas an unknown handle does not.
  if (h == 0) return 1;
  XelExpr* e = XelExp(XelCtx(hec), h);
  if (!e || !e->root) return 0;
  WORD k = e->root->kind;
  return k == ndNumber || k == ndString || k == ndDate;
}

extern "C" int XELISEXPRESSIONSIMPLEINPUT(HEC hec, HEXP h) {
  XelExpr* e = XelExp(XelCtx(hec), h);
  return e && e->root && e->root->kind == ndInput;
}

extern "C" int XELGETSIMPLEINPUTSUBCLASS(HEC hec, HEXP h) {
  XelContext* c = XelCtx(hec);
  XelExpr* e = XelExp(c, h);
  if (!e || !e->root || e->root->kind != ndInput) return -1;
  // For an input item the subclass is kept in the repeat field. -1 means that the root is not a
  // lone input or that no such item is registered.
  XelItemRec* it = XelFindItem(c, 1, e->root->text.c_str());
  return it ? it->repeat : -1;
}

extern "C" int XELISEXPNAMEGENERATED(HEC hec, HEXP h) {
  XelExpr* e = XelExp(XelCtx(hec), h);
  if (!e) return 0;
  // Only the prefix that XelGeneratedName uses for plain formulas is tested, not those for sets
  // and ranges.
  const char* prefix = XelString(208);
  size_t n = strlen(prefix);
  if (e->name.compare(0, n, prefix) != 0) return 0;
  for (size_t i = n; i < e->name.size(); i++)
    if (e->name[i] < '0' || e->name[i] > '9') return 0;
  return 1;
}

extern "C" int XELISEXPNAMEUNIQUE(HEC hec, HEXP ignore, const char* name) {
  XelContext* c = XelCtx(hec);
  return c && XelNameUnique(c, ignore, Str(name));
}

extern "C" int XELDESTROYEXP(HEC hec, HEXP h) {
  XelContext* c = XelCtx(hec);
  if (!c) return 0;
  if (h == 0) return 1;
  int index = ExprIndex(c, h);
  XelExpr* e = XelExp(c, h);
  // Refuses while a listed expression still names this one, since trees refer to it by name and
  // would lose their target. Users must therefore be destroyed first. Handle 0 was already
  // accepted above as nothing to do.
  if (index < 0 || !e || XELISNAMEDFORMULAUSED(hec, e->name.c_str())) return 0;
  XelListRemoveAt(&c->expressions, index);
  XelFreeExpr(c, h);
  return 1;
}

extern "C" int XELENUMEXPRESSIONS(HEC hec, XELENUMEXPPROC cb) {
  XelContext* c = XelCtx(hec);
  if (!c || !cb) return 0;
  // Works on a copy of the handles, so the callback may change the list without shifting the walk.
  // A callback result of 0 ends it, and the last result is passed back to the host.
  std::vector<HEXP> handles;
  int n = XelArrCount(c->expressions);
  for (int i = 0; i < n; i++) handles.push_back(XelListGet(c->expressions, i));
  int result = 0;
  for (int i = 0; i < (int)handles.size(); i++) {
    result = cb(hec, handles[i], i);
    if (!result) break;
  }
  return result;
}

extern "C" HEXP XELCLONEEXPRESSION(HEC hec, HEXP h, const char* newName, int16_t* type) {
  XelContext* c = XelCtx(hec);
  XelExpr* e = XelExp(c, h);
  if (!e || e->text.empty()) return 0;
  // The clone is made by parsing the text again, not by copying the tree. The text is copied first
  // so that parsing does not depend on the source record.
  std::string text = e->text;
  // A name that is already taken does not make the call fail: it is dropped and null is passed,
  // just as for a missing or empty name.
  const char* name = (newName && *newName && XelNameUnique(c, 0, newName)) ? newName : nullptr;
  XELERRORINFO err;
  return XELPARSESTRING(hec, text.c_str(), name, &err, type);
}

extern "C" int XELISITEMUSED(HEC hec, HEXP h, int kind, const char* name) {
  XelContext* c = XelCtx(hec);
  XelExpr* e = XelExp(c, h);
  if (!e || !name) return 0;
  // The starting expression goes into seen at once, so a cycle leading back to it does not walk
  // its tree again.
  UseWalk w{c, kind, name, {h}};
  return w.Visit(e->root.get(), 0);
}

extern "C" int XELISITEMUSEDINCOMPLEX(HEC hec, const char* name) {
  XelContext* c = XelCtx(hec);
  if (!c || !name) return 0;
  int n = XelArrCount(c->expressions);
  for (int i = 0; i < n; i++) {
    HEXP h = XelListGet(c->expressions, i);
    // A lone input as the root does not count as complex. An expression that only names another
    // formula does count if that formula leads to the input.
    if (XELISITEMUSED(hec, h, 1, name) && !XELISEXPRESSIONSIMPLE(hec, h) &&
        !XELISEXPRESSIONSIMPLEINPUT(hec, h))
      return 1;
  }
  return 0;
}

extern "C" int XELISNAMEDFORMULAUSED(HEC hec, const char* name) {
  XelContext* c = XelCtx(hec);
  if (!c || !name) return 0;
  // Walks the tree of every listed expression and the formulas it leads to, so indirect users
  // count as well. XELDELETEEXPITEM calls this for each expression that uses the item, which makes
  // deletion costly in large contexts.
  for (HEXP h : XelListItems(c->expressions))
    if (XELISITEMUSED(hec, h, 2, name)) return 1;
  return 0;
}

extern "C" int XELISFUNCTIONVARIABLEUSED(HEC hec, HEXP h, const char* fn, const char* var) {
  XelContext* c = XelCtx(hec);
  XelExpr* e = XelExp(c, h);
  if (!e || !fn || !var) return 0;
  std::set<HEXP> seen{h};
  return VariableUsed(c, e->root.get(), fn, var, 0, &seen);
}

extern "C" int XELISAGGREGATEUSED(HEC hec, HEXP h) {
  XelContext* c = XelCtx(hec);
  XelExpr* e = XelExp(c, h);
  return e && AggregateUsed(c, e->root.get(), 0);
}

// Collects only the references in this tree, without entering the formulas named. A name used
// twice appears twice, and the caller's vector is added to, not cleared.
void XelCollectFormulaRefs(const XelNode* n, std::vector<std::string>* names) {
  if (!n) return;
  if (n->kind == ndFormula) names->push_back(n->text);
  XelCollectFormulaRefs(n->left.get(), names);
  XelCollectFormulaRefs(n->right.get(), names);
  for (const auto& a : n->list) XelCollectFormulaRefs(a.get(), names);
}
