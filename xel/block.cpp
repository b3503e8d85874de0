// The serialised context block: writes a context's operator strings, input items and
// formulas as version 3, and reads versions 0 to 3 back into a context. A block is outside
// input: the reader first walks the whole block checking every length, count and string
// against the size (a block may end after any complete piece), refuses trailing data, and
// only then loads; a load that fails later (the resolver refuses a string, a formula does not
// parse) is undone, so nothing is half-loaded.
// When the context's owner is a window, a formula of a version 2 or 3 block that fails opens
// the formula editor (dialogs.cpp) for the user to correct it; cancelling refuses the block.
// Owns the block layout and the put-aside passes that parse formulas naming later ones, which
// the context copy (context.cpp) uses too.
#include "platform/win/user/user.h"
#include "xel/xelint.h"

#include <cstring>
#include <set>

namespace {
enum : WORD { kItemSection = 250, kOldSection = 251, kExprSection = 252 };
// The 85-byte input-item record of versions 2 and 3.
enum : int {
  irKind = 0, irType = 2, irExtra = 4, irValue = 8, irName = 12, irParamCount = 77,
  irSubclass = 79, irWord81 = 81, irOptions = 83, irSize = 85, irNameSize = 65
};
// Versions 0 and 1: a 40-byte name, then the count (and, version 1, three more words).
enum : int {
  orName = 12, orNameSize = 40, orParamCount = 52, orSubclass = 54, orWord81 = 56,
  orOptions = 58, orSize1 = 60, orSize0 = 54
};

struct LoadItem {
  SHORT type = 0;
  std::string name, extra;
  SHORT paramCount = 0, subclass = 0, word81 = 0;
  WORD options = 0;
};

struct LoadBlock {
  int version = 3;
  std::string ops[20];
  std::vector<LoadItem> items;
  std::vector<std::pair<std::string, std::string>> formulas;   // text, name
};

struct Reader {
  const BYTE* p;
  size_t size, pos = 0;
  bool Take(size_t n) {
    if (n > size - pos) return false;
    pos += n;
    return true;
  }
  bool String(std::string* out) {
    if (pos >= size) return false;
    const void* z = memchr(p + pos, 0, size - pos);
    if (!z) return false;
    size_t n = (const BYTE*)z - (p + pos);
    out->assign((const char*)p + pos, n);
    pos += n + 1;
    return true;
  }
  bool Word(WORD* w) {
    if (size - pos < 2) return false;
    *w = GetWord(p, pos);
    pos += 2;
    return true;
  }
  bool PeekWord(WORD* w) const {
    if (size - pos < 2) return false;
    *w = GetWord(p, pos);
    return true;
  }
};

std::string FixedName(const BYTE* field, int size) {
  return std::string((const char*)field, strnlen((const char*)field, size - 1));   // NUL forced
}

// A block ends where `size` ends, after any complete piece (the version byte, a string, a
// section header, an entry): a block cut there by the writer holds what came before the cut.
// A piece that would end beyond `size`, or bytes left after the last section, refuse it.
bool ParseBlock(const BYTE* block, size_t size, LoadBlock* b) {
  Reader r{block, size};
  if (size == 0) return false;
  if (block[0] >= 1 && block[0] <= 3) {
    b->version = block[0];
    r.pos = 1;
  } else if (block[0] == 0) {
    b->version = 0;
  } else {
    return false;
  }
  auto complete = [&] { return r.pos == size; };
  if (complete()) return true;
  for (std::string& s : b->ops) {
    if (!r.String(&s)) return false;
    if (complete()) return true;
  }
  WORD w, count;
  if (r.PeekWord(&w) && w == kItemSection) {
    r.pos += 2;
    if (!r.Word(&count)) return false;
    if (complete()) return true;
    int entry = b->version >= 2 ? (int)irSize : b->version == 1 ? (int)orSize1 : (int)orSize0;
    for (WORD i = 0; i < count; i++) {
      const BYTE* e = block + r.pos;
      if (!r.Take(entry)) return false;
      LoadItem it;
      it.type = (SHORT)GetWord(e, irType);
      if (b->version >= 2) {
        it.name = FixedName(e + irName, irNameSize);
        it.paramCount = (SHORT)GetWord(e, irParamCount);
        it.subclass = (SHORT)GetWord(e, irSubclass);
        it.word81 = (SHORT)GetWord(e, irWord81);
        it.options = GetWord(e, irOptions);
      } else {
        it.name = FixedName(e + orName, orNameSize);
        it.paramCount = (SHORT)GetWord(e, orParamCount);
        if (b->version == 1) {
          it.subclass = (SHORT)GetWord(e, orSubclass);
          it.word81 = (SHORT)GetWord(e, orWord81);
          it.options = GetWord(e, orOptions);
        }
      }
      if (!r.String(&it.extra)) return false;
      b->items.push_back(it);
      if (complete()) return true;
    }
  }
  if (b->version == 0 && r.PeekWord(&w) && w == kOldSection) {
    r.pos += 2;
    if (!r.Word(&count)) return false;
    if (complete()) return true;
    for (WORD i = 0; i < count; i++) {
      if (size - r.pos < orSize0) return false;
      SHORT pc = (SHORT)GetWord(block + r.pos, orParamCount);
      std::string skip;
      if (!r.Take(orSize0 + 6 * (pc > 0 ? pc : 0)) || !r.String(&skip)) return false;
      if (complete()) return true;
    }
  }
  if (r.PeekWord(&w) && w == kExprSection) {
    r.pos += 2;
    if (!r.Word(&count)) return false;
    if (complete()) return true;
    for (WORD i = 0; i < count; i++) {
      std::string text, name;
      if (!r.String(&text) || !r.String(&name)) return false;
      b->formulas.emplace_back(text, name);
      if (complete()) return true;
    }
  }
  return complete();   // anything left over is not a block of ours
}

// What a failed load undoes.
struct Snapshot {
  XelOperatorSlot ops[5][4];
  std::set<HEXP> exprs;
  std::vector<WORD> exprOrder;
  std::set<WORD> inputs;
  std::vector<std::pair<WORD, SHORT>> subclasses;
};

Snapshot Take(XelContext* c) {
  Snapshot s;
  for (int g = 0; g < 5; g++)
    for (int k = 0; k < 4; k++) s.ops[g][k] = c->operators[g][k];
  for (int i = 0; i < XelArrCount(c->expressions); i++) {
    s.exprs.insert(XelListGet(c->expressions, i));
    s.exprOrder.push_back(XelListGet(c->expressions, i));
  }
  for (int i = 0; i < XelArrCount(c->inputItems); i++) {
    WORD h = XelListGet(c->inputItems, i);
    s.inputs.insert(h);
    if (XelItemRec* it = XelItm(c, h)) s.subclasses.emplace_back(h, it->repeat);
  }
  return s;
}

void Restore(XelContext* c, const Snapshot& s) {
  for (int g = 0; g < 5; g++)
    for (int k = 0; k < 4; k++) c->operators[g][k] = s.ops[g][k];
  for (int i = XelArrCount(c->expressions) - 1; i >= 0; i--) {
    HEXP h = XelListGet(c->expressions, i);
    if (!s.exprs.count(h)) {
      XelListRemoveAt(&c->expressions, i);
      XelFreeExpr(c, h);
    }
  }
  for (int i = XelArrCount(c->inputItems) - 1; i >= 0; i--) {
    WORD h = XelListGet(c->inputItems, i);
    if (!s.inputs.count(h)) {
      XelListRemoveAt(&c->inputItems, i);
      c->items[h - 1].reset();
    }
  }
  for (auto& [h, sub] : s.subclasses)
    if (XelItemRec* it = XelItm(c, h)) it->repeat = sub;
}

std::string RTrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

void Report(HEC hec, XELLOADERRORPROC onError, const std::string& text, const XELERRORINFO& e) {
  if (onError) onError(hec, text.c_str(), &e);
}

WORD Put(BYTE* buf, uint32_t size, uint32_t* pos, const void* data, size_t n) {
  if (n > size - *pos) return 0;
  memcpy(buf + *pos, data, n);
  *pos += (uint32_t)n;
  return 1;
}
}  // namespace

WORD XelAddItemRecord(XelContext* c, std::unique_ptr<XelItemRec> it);

// Parses the formulas of a block into the context in block order. A formula that names a
// later one (error 103 on a name of the list) is put aside and parsed again in later passes;
// a pass that parses none of the put-aside formulas ends the loading.
// With `correct`, and when the context's owner is a window, a formula that fails for another
// reason opens the correction editor; without a window the failure goes to the error callback
// and ends the loading.
static bool LoadFormulas(HEC hec, std::vector<std::pair<std::string, std::string>> list,
                         int version, XELLOADERRORPROC onError, bool correct) {
  XelContext* ctx = XelCtx(hec);
  HWND owner = ctx ? (HWND)ctx->owner : 0;
  bool window = correct && owner && IsWindow(owner);
  std::set<std::string> names;
  for (const auto& f : list) names.insert(f.second);
  std::vector<HEXP> loaded(list.size(), 0);
  std::vector<size_t> pending;
  for (size_t i = 0; i < list.size(); i++) pending.push_back(i);
  bool outOfOrder = false;
  while (!pending.empty()) {
    std::vector<size_t> aside;
    XELERRORINFO first{0, 0, 0};
    for (size_t idx : pending) {
      const auto& f = list[idx];
      XELERRORINFO err{0, 0, 0};
      int16_t type;
      HEXP h = XELPARSESTRING(hec, f.first.c_str(), f.second.empty() ? nullptr : f.second.c_str(),
                              &err, &type);
      if (h) {
        loaded[idx] = h;
        if (!aside.empty() || idx != pending.front()) outOfOrder = true;
        continue;
      }
      bool later = false;
      if (version >= 2 && err.code == 103 && err.start < f.first.size()) {
        std::string missing = RTrim(f.first.substr(err.start, err.length));
        later = names.count(missing) && missing != f.second;
      }
      if (!later && window && version >= 2 && err.code != 121 && err.code != 0) {
        std::string text = f.first, name = f.second;
        HEXP fixed = 0;
        int r = XelCorrectFormula(hec, &text, &name, err, names, &fixed);
        if (r == 0) return false;
        list[idx] = {text, name};
        if (r == 1) {
          loaded[idx] = fixed;
          outOfOrder = true;   // the editor appends; the list is put back in block order
          continue;
        }
        later = true;
      }
      if (!later) {
        if (!onError && window && err.code == 121)
          XELERRORDISPLAY((uint16_t)owner, f.first.c_str(), &err);
        Report(hec, onError, f.first, err);
        return false;
      }
      if (aside.empty()) first = err;
      aside.push_back(idx);
    }
    if (aside.size() == pending.size()) {
      Report(hec, onError, list[aside.front()].first, first);
      return false;
    }
    if (!aside.empty()) outOfOrder = true;
    pending.swap(aside);
  }
  XelContext* c = XelCtx(hec);
  if (c && outOfOrder) {
    std::set<HEXP> mine(loaded.begin(), loaded.end());
    for (int i = XelArrCount(c->expressions) - 1; i >= 0; i--)
      if (mine.count(XelListGet(c->expressions, i))) XelListRemoveAt(&c->expressions, i);
    for (HEXP h : loaded)
      if (!XelListAppend(c->itemHeap, &c->expressions, h)) return false;
  }
  return true;
}

bool XelLoadFormulaList(HEC hec, const std::vector<std::pair<std::string, std::string>>& list,
                        int version, XELLOADERRORPROC onError) {
  return LoadFormulas(hec, list, version, onError, false);
}

extern "C" uint32_t XELGETECBLOCKSIZE(HEC hec, int withExpressions) {
  XelContext* c = XelCtx(hec);
  if (!c) return 1;
  uint32_t n = 1;
  for (int g = 0; g < 5; g++)
    for (int k = 0; k < 4; k++) n += (uint32_t)c->operators[g][k].text.size() + 1;
  int items = XelArrCount(c->inputItems);
  if (items) {
    n += 4;
    for (int i = 0; i < items; i++)
      if (XelItemRec* it = XelItm(c, XelListGet(c->inputItems, i)))
        n += irSize + (uint32_t)it->extra.size() + 1;
  }
  int exprs = XelArrCount(c->expressions);
  if (withExpressions && exprs) {
    n += 4;
    for (int i = 0; i < exprs; i++)
      if (XelExpr* e = XelExp(c, XelListGet(c->expressions, i)))
        n += (uint32_t)(e->text.size() + e->name.size() + 2);
  }
  return n;
}

// Writes version 3. A piece that would pass `size` ends the block there; the section counts
// are those of the context, and the reader takes a block that ends after a complete piece.
extern "C" uint32_t XELGETECBLOCK(HEC hec, uint32_t size, uint8_t* buf) {
  if (!buf || size == 0) return 0;
  uint32_t pos = 0;
  BYTE version = 3;
  Put(buf, size, &pos, &version, 1);
  XelContext* c = XelCtx(hec);
  if (!c) return pos;
  for (int g = 0; g < 5; g++)
    for (int k = 0; k < 4; k++) {
      const std::string& s = c->operators[g][k].text;
      if (!Put(buf, size, &pos, s.c_str(), s.size() + 1)) return pos;
    }
  int items = XelArrCount(c->inputItems);
  if (items) {
    if (size - pos < 4) return pos;
    uint32_t header = pos;
    pos += 4;
    SetWord(buf, header, kItemSection);
    WORD n = 0;
    for (int i = 0; i < items; i++) n += XelItm(c, XelListGet(c->inputItems, i)) != nullptr;
    SetWord(buf, header + 2, n);
    bool cut = false;
    for (int i = 0; i < items && !cut; i++) {
      XelItemRec* it = XelItm(c, XelListGet(c->inputItems, i));
      if (!it) continue;
      if ((size_t)irSize + it->extra.size() + 1 > size - pos) {
        cut = true;
        break;
      }
      BYTE rec[irSize] = {0};
      SetWord(rec, irKind, it->kind);
      SetWord(rec, irType, (WORD)it->type);
      SetDword(rec, irExtra, 0);
      SetDword(rec, irValue, 0);
      memcpy(rec + irName, it->name.c_str(), it->name.size() < irNameSize ? it->name.size() : irNameSize - 1);
      SetWord(rec, irParamCount, (WORD)it->paramCount);
      SetWord(rec, irSubclass, (WORD)it->repeat);
      SetWord(rec, irWord81, (WORD)it->limit);
      SetWord(rec, irOptions, it->options);
      Put(buf, size, &pos, rec, irSize);
      Put(buf, size, &pos, it->extra.c_str(), it->extra.size() + 1);
    }
    if (cut) return pos;
  }
  int exprs = XelArrCount(c->expressions);
  if (exprs) {
    if (size - pos < 4) return pos;
    uint32_t header = pos;
    pos += 4;
    SetWord(buf, header, kExprSection);
    WORD m = 0;
    for (int i = 0; i < exprs; i++) m += XelExp(c, XelListGet(c->expressions, i)) != nullptr;
    SetWord(buf, header + 2, m);
    for (int i = 0; i < exprs; i++) {
      XelExpr* e = XelExp(c, XelListGet(c->expressions, i));
      if (!e) continue;
      if (e->text.size() + e->name.size() + 2 > size - pos) break;
      Put(buf, size, &pos, e->text.c_str(), e->text.size() + 1);
      Put(buf, size, &pos, e->name.c_str(), e->name.size() + 1);
    }
  }
  return pos;
}

extern "C" int XELSETECCONTENTS(HEC hec, uint32_t size, const uint8_t* block, int loadExpressions,
                                XELLOADERRORPROC onError) {
  XelContext* c = XelCtx(hec);
  if (!c || !block) return 0;
  LoadBlock b;
  if (!ParseBlock(block, size, &b)) return 0;
  Snapshot snap = Take(c);
  auto fail = [&]() {
    if (XelContext* now = XelCtx(hec)) Restore(now, snap);
    return 0;
  };
  for (int i = 0; i < 20; i++) {
    if (b.ops[i].empty()) continue;
    XelOperatorSlot& s = c->operators[i / 4][i % 4];
    s.text = b.ops[i];
    s.set = true;
    s.value = c->resolver ? c->resolver(s.text.c_str()) : 0;
    if (!s.value) return fail();
  }
  bool prefixed = false;
  for (const LoadItem& li : b.items) {
    auto it = std::make_unique<XelItemRec>();
    it->kind = XEL_KIND_INPUT;   // the block holds input items only, whatever it says
    it->type = li.type;
    it->name = li.name;
    if (b.version == 0) {
      char buf[XEL_NAME_MAX + 2];
      if (XELINPUTNAMEISKEYWORD(buf, li.name.c_str())) prefixed = true;
      it->name = buf;
    }
    it->hasExtra = !li.extra.empty();
    it->extra = li.extra;
    it->paramCount = li.paramCount;
    it->repeat = li.subclass;
    it->limit = li.word81;
    it->options = li.options;
    it->value = c->resolver ? c->resolver(li.extra.c_str()) : 0;
    if (!it->value || !XelAddItemRecord(c, std::move(it))) return fail();
  }
  if (b.version <= 2) {
    XelItemRec* avg = XelFindItem(c, 0, "ReportAverage");
    if (avg && !avg->params.empty())
      for (int i = 0; i < XelArrCount(c->inputItems); i++)
        if (XelItemRec* it = XelItm(c, XelListGet(c->inputItems, i))) it->repeat = avg->params[0].subclass;
  }
  if (loadExpressions && !b.formulas.empty()) {
    if (b.version == 0) {
      for (auto& f : b.formulas) {
        char buf[XEL_NAME_MAX + 2];
        if (f.second.size() <= XEL_NAME_MAX && XELINPUTNAMEISKEYWORD(buf, f.second.c_str())) {
          prefixed = true;
          f.second = buf;
        }
        if (prefixed) f.first = XelRewriteKeywordNames(f.first.c_str());
      }
    }
    if (b.version <= 1) {
      for (const auto& f : b.formulas) {
        XELERRORINFO err{0, 0, 0};
        int16_t type;
        if (!XELPARSESTRING(hec, f.first.c_str(), f.second.empty() ? nullptr : f.second.c_str(),
                            &err, &type)) {
          Report(hec, onError, f.first, err);
          return fail();
        }
      }
    } else if (!LoadFormulas(hec, b.formulas, b.version, onError, true)) {
      return fail();
    }
  }
  return 1;
}
