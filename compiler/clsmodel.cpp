// The class model: bases, data sizes, message tables and their cache, late-bound function
// tables, inherited menus and instance-variable walks.
//
// Items keep the links between classes: a Derived From entry holds the class it names (HITEM)
// and the offset of that base's data inside the derived class's data (VAROFFSET); a class's
// Instance Variables hold the size of its data (VAROFFSET, 0xFFFF while not computed).
#include "compiler/clsmodel.h"

#include <cstdarg>
#include <cstring>
#include <map>
#include <string>

#include "compiler/compiler.h"
#include "compiler/datatypes.h"
#include "compiler/symtab.h"
#include "outline/attr.h"
#include "outline/itype.h"
#include "outline/tree.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/kernel/resource.h"
#include "platform/win/user/user.h"
#include "shell/mem.h"
#include "shell/msgbox.h"

// Works out what a class inherits and where each base's data lies inside it, storing the results
// as attributes on outline items so that a later pass reads what an earlier one wrote.
// ClsCheckClasses binds base names to classes and drops old message tables and merge marks; sizing
// then stores the offsets that the message tables, late-bound tables, menu lookup and variable
// walk add up along the derivation. So names are bound first, sizes computed next, and the rest
// follows. The recursive walks carry the current route to stop at circles, while the size pass
// shares g_chain and is the one that reports them. Message lookup by window goes through a
// one-table cache keyed by window and class.
enum : UINT {
  IDS_DUPLICATE_MESSAGES = 2059,
  IDS_NOT_A_CLASS = 2060,
  IDS_MULTIPLE_MENUS = 3141,
  IDS_MULTIPLE_MENUS_FROM = 3142,
  IDS_MENU_THROUGH = 3143,
  IDS_CIRCULAR = 3171,
  IDS_CIRCULAR_CONTAINS = 3172,
  IDS_CIRCULAR_DERIVED = 3173,
  IDS_CIRCULAR_MORE = 3174,
  IDS_CLASS_BOX = 3175,
  IDS_CLASSES_FAILED = 3176,
  IDS_LATE_TWO_BASES = 3177,
  IDS_LATE_CONFLICT = 3178,
  IDS_LATE_RETURN = 3179,
  IDS_LATE_COUNT = 3180,
  IDS_LATE_PARAM = 3181,
};

// DataSize refuses totals above 0xFFFE, so a real size can't be mistaken for this mark.
static const WORD kNotComputed = 0xFFFF;

namespace {

// Gives an empty string when the resource can't be loaded, so callers go on with blank text rather
// than a failure.
std::string LoadText(UINT id) {
  char buffer[600];
  if (LoadString(KrnProgramInstance(), id, buffer, sizeof buffer) <= 0) return "";
  return buffer;
}

// The arguments must match the format held in the string resource in number and type; nothing here
// checks them. Strings have to be passed as plain character pointers.
std::string Format(UINT id, ...) {
  std::string format = LoadText(id);
  char text[WSPRINTF_MAX];
  va_list args;
  va_start(args, id);
  wvsprintf(text, format.c_str(), args);
  va_end(args);
  return text;
}

std::string ClassName(HITEM cls) {
  char name[256];
  ClsGetClassName(cls, name, sizeof name);
  return name;
}

// The fallback is returned only when the attribute can't be read; a stored 0 comes back as 0. With
// the default fallback, an entry without an offset reads as offset 0.
WORD OwnWord(HITEM item, BYTE tag, WORD none = 0) {
  BYTE b[2] = {0, 0};
  return AttrGet(item, tag, b, 2) ? GetWord(b, 0) : none;
}

BOOL SetOwnWord(HITEM item, BYTE tag, WORD value) {
  BYTE b[2];
  SetWord(b, 0, value);
  return AttrSet(item, tag, b, 2);
}

BOOL IsClass(HITEM item) { return item && ItypIsClassDef(OutlItemType(item)); }

// The class an item is based on: the one the compile stored, else the one its Class: names.
HITEM ClassOf(HITEM item) {
  if (HITEM cls = ClsGetItemClass(item, FALSE)) return cls;
  return ClsGetItemClass(item, TRUE);
}

HITEM ClassOrItsClass(HITEM itemOrClass) { return IsClass(itemOrClass) ? itemOrClass : ClassOf(itemOrClass); }

// The class definition that holds an item.
HITEM EnclosingClass(HITEM item) {
  for (HITEM a = item; a; a = OutlGetParent(a))
    if (IsClass(a)) return a;
  return 0;
}

std::string ItemText(HITEM item) {
  // The text is copied by the returned length, so it does not depend on a closing NUL.
  WORD len = 0;
  const char* t = AttrGetItemValueText(item, ATTR_OWN, FALSE, &len);
  return t ? std::string(t, len) : std::string();
}

// Reads a table attribute (word count, then entries of the given size), cut to whole entries.
BOOL ReadTable(HITEM cls, BYTE tag, WORD entrySize, std::vector<BYTE>* out) {
  // Returns FALSE when the attribute is absent or too short for its count word, and leaves the
  // output untouched. With 8-byte entries and a length of 20, (20 - 2) / 8 gives 2 whole entries,
  // so a stored count of 5 is cut to 2.
  WORD len = 0;
  const BYTE* p = AttrFind(cls, tag, &len);
  if (!p || len < 2) return FALSE;
  WORD count = GetWord(p, 0);
  WORD fits = (WORD)((len - 2) / entrySize);
  if (count > fits) count = fits;
  out->assign(p, p + 2 + count * entrySize);
  // The cut count is written back into the copy because the readers loop by this word alone.
  SetWord(out->data(), 0, count);
  return TRUE;
}

// A table attribute: the word count, then count entries of the given size (filled by the caller).
std::vector<BYTE> TableBytes(size_t count, WORD entrySize) {
  std::vector<BYTE> bytes(2 + count * entrySize);
  SetWord(bytes.data(), 0, (WORD)count);
  return bytes;
}

BOOL StoreTable(HITEM cls, BYTE tag, const std::vector<BYTE>& bytes) {
  // The length is handed on as a WORD, so a bigger table is refused here instead of being
  // shortened by the cast.
  if (bytes.size() > 0xFFF0 || !AttrSet(cls, tag, bytes.data(), (WORD)bytes.size()))
    return CmpReportError(cls, 0, IDS_NOMEM_ITEMDATA);
  return TRUE;
}

}  // namespace

// The result is 0 in every case, which lets a caller show the box and fail in one return
// statement.
int ClsReportBox(UINT id, ...) {
  std::string format = LoadText(id);
  char text[WSPRINTF_MAX];
  va_list args;
  va_start(args, id);
  wvsprintf(text, format.c_str(), args);
  va_end(args);
  // Long class and function names are cut: the box's text has room for 300 characters with
  // its NUL.
  text[CLS_REPORT_MAX - 1] = 0;
  MsgBoxId(0, IDS_CLASS_BOX, MB_TASKMODAL | MB_ICONHAND, (LPCSTR)text);
  return 0;
}

// ---- bases --------------------------------------------------------------------------------------

HITEM ClsDerivedFromSection(HITEM cls) { return cls ? OutlFindChild(cls, ITYP_DerivedFrom, FALSE) : 0; }

// The stored handle wins over the text, so an entry whose text was changed still gives its old
// class until ClsCheckClasses binds it again. The name is looked up only when no handle is stored.
HITEM ClsBaseOfEntry(HITEM entry) {
  BYTE b[4] = {0, 0, 0, 0};
  if (AttrGet(entry, ATAG_HITEM, b, 4) && GetDword(b, 0)) return GetDword(b, 0);
  return ClsFindClassByName(ItemText(entry).c_str());
}

namespace {

// With D derived from B and C, and B from A, pre-order calls the function for B's entry A, then
// D's entries B and C; post-order gives D's B, then B's A, then D's C. Setting both flags walks
// each base's branch twice. An entry whose base can't be found is still passed to the function,
// and a FALSE from it ends the walk.
BOOL ForEachBase(HITEM cls, BOOL pre, BOOL post, ClsBaseFn fn, void* ctx, std::vector<HITEM>& path) {
  for (HITEM p : path)
    if (p == cls) return TRUE;   // a circular derivation is reported by the size pass
  path.push_back(cls);
  BOOL ok = TRUE;
  for (HITEM e = OutlGetFirstChild(ClsDerivedFromSection(cls)); e && ok; e = OutlGetNextSibling(e)) {
    HITEM base = ClsBaseOfEntry(e);
    if (pre && base) ok = ForEachBase(base, pre, post, fn, ctx, path);
    if (ok) ok = fn(cls, e, ctx);
    if (ok && post && base) ok = ForEachBase(base, pre, post, fn, ctx, path);
  }
  // The path holds just the route down to the current class, so a base shared by two branches is
  // visited in each of them and is not taken for a circle.
  path.pop_back();
  return ok;
}

}  // namespace

BOOL ClsForEachBase(HITEM cls, BOOL preOrder, BOOL postOrder, ClsBaseFn fn, void* context) {
  std::vector<HITEM> path;
  return cls && fn ? ForEachBase(cls, preOrder, postOrder, fn, context, path) : FALSE;
}

BOOL ClsCheckClasses() {
  BOOL ok = ClsForEachClass(
      [](HITEM cls, void*) -> BOOL {
        for (HITEM e = OutlGetFirstChild(ClsDerivedFromSection(cls)); e; e = OutlGetNextSibling(e)) {
          std::string name = ItemText(e);
          // Looks the name up afresh instead of using ClsBaseOfEntry, which would return the
          // handle left by an earlier compile. An empty entry counts as no class.
          HITEM base = name.empty() ? 0 : ClsFindClassByName(name.c_str());
          if (!base) return CmpReportError(e, 0, IDS_NOT_A_CLASS);
          BYTE b[4];
          SetDword(b, 0, base);
          if (!AttrSet(e, ATAG_HITEM, b, 4)) return CmpReportError(e, 0, IDS_NOMEM_ITEMDATA);
        }
        // Both marks make later passes skip work: Merge returns at once for a merged class, and
        // ClsBuildAllMessageTables passes over a class that has a table. Clearing them here forces
        // both to be rebuilt from the current outline.
        if (!SetOwnWord(cls, ATAG_VIRTFUNMERGED, 0)) return CmpReportError(cls, 0, IDS_NOMEM_ITEMDATA);
        AttrRemoveTagInDoc(0, cls, ATAG_CLASS_MSGS);
        return TRUE;
      },
      nullptr);
  if (!ok) MsgBoxId(0, IDS_CLASSES_FAILED, MB_TASKMODAL | MB_ICONHAND);
  return ok;
}

namespace {

// The offset of base inside cls along the first Derived From path that reaches it.
BOOL BaseOffset(HITEM cls, HITEM base, BOOL byName, WORD* offset, std::vector<HITEM>& path) {
  if (cls == base) {
    *offset = 0;
    return TRUE;
  }
  for (HITEM p : path)
    if (p == cls) return FALSE;
  path.push_back(cls);
  BOOL found = FALSE;
  for (HITEM e = OutlGetFirstChild(ClsDerivedFromSection(cls)); e && !found; e = OutlGetNextSibling(e)) {
    // By name, the search follows the text as it stands now, even where a stored handle still
    // points to another class.
    HITEM b = byName ? ClsFindClassByName(ItemText(e).c_str()) : ClsBaseOfEntry(e);
    WORD inner = 0;
    // Offsets add up along the route: if B lies at 10 in D and A at 4 in B, then A lies at 14 in
    // D. When a base is reachable by two routes, the entry that comes first decides, and the
    // second copy is not looked at.
    if (b && BaseOffset(b, base, byName, &inner, path)) {
      *offset = (WORD)(OwnWord(e, ATAG_VAROFFSET) + inner);
      found = TRUE;
    }
  }
  path.pop_back();
  return found;
}

}  // namespace

// On FALSE the caller's offset is left as it was. The pointer may be null when only the relation
// matters.
BOOL ClsBaseOffset(HITEM cls, HITEM base, BOOL byName, WORD* offset) {
  WORD o = 0;
  std::vector<HITEM> path;
  if (!cls || !base || !BaseOffset(cls, base, byName, &o, path)) return FALSE;
  if (offset) *offset = o;
  return TRUE;
}

// A class counts as derived from itself, since the search succeeds at offset 0 when both are the
// same.
BOOL ClsIsDerivedFrom(HITEM cls, HITEM base) { return ClsBaseOffset(cls, base, FALSE, nullptr); }

WORD ClsItemClassOffset(HITEM item, HITEM cls) {
  if (IsClass(item)) {
    // A result of 0 can mean that cls starts the data or that it is no base at all; use
    // ClsIsDerivedFrom to tell the two apart.
    WORD o = 0;
    return ClsBaseOffset(item, cls, FALSE, &o) ? o : 0;
  }
  // The class part of a window sits after the window's own first word; that of a control or
  // an object at the item's own slot.
  WORD part = ItypIsWindowKindNoToolBar(OutlItemType(item)) ? 2 : CmpItemVarOffset(item);
  WORD inner = 0;
  HITEM own = ClassOf(item);
  // For a window whose class holds cls at 14, the result is 2 + 14 = 16. If cls is not a base of
  // the item's class, inner stays 0 and the start of the class part is returned.
  if (own && cls && own != cls) ClsBaseOffset(own, cls, FALSE, &inner);
  return (WORD)(part + inner);
}

// ---- class data sizes ---------------------------------------------------------------------------

namespace {

// One step of a size computation under way. asVariable tells that the class was reached through
// the variable var rather than by derivation; var is 0 for a derivation step, and the flag picks
// the wording in ReportCircle.
struct ChainLink {
  HITEM cls;
  BOOL asVariable;
  HITEM var;
};
// The classes being sized, outermost first. It is empty between computations, and ClsClassDataSize
// relies on that to recognize an outermost call, so each successful push needs its pop.
std::vector<ChainLink> g_chain;

// Shows the chain from the first appearance of the class on, four links to a box.
void ReportCircle(size_t from, const ChainLink& again) {
  // Classes that merely led to the circle are left out. With A, B, C on the chain and B coming
  // again, the links shown are B to C and C to B.
  std::vector<ChainLink> links(g_chain.begin() + from, g_chain.end());
  links.push_back(again);
  std::string box = LoadText(IDS_CIRCULAR);
  int inBox = 0;
  for (size_t i = 0; i + 1 < links.size(); i++) {
    std::string a = ClassName(links[i].cls), b = ClassName(links[i + 1].cls);
    if (links[i + 1].asVariable) {
      std::string v = ItemText(links[i + 1].var);
      box += Format(IDS_CIRCULAR_CONTAINS, a.c_str(), b.c_str(), v.c_str());
    } else {
      box += Format(IDS_CIRCULAR_DERIVED, a.c_str(), b.c_str());
    }
    // The closing text about more links is added only when some remain. Five links in the circle
    // give a box of four and a box of one; exactly four give a single box without that text.
    if (++inBox == 4 && i + 2 < links.size()) {
      box += LoadText(IDS_CIRCULAR_MORE);
      MsgBoxId(0, IDS_CLASS_BOX, MB_TASKMODAL | MB_ICONHAND, box.c_str());
      box.clear();
      inBox = 0;
    }
  }
  MsgBoxId(0, IDS_CLASS_BOX, MB_TASKMODAL | MB_ICONHAND, box.c_str());
}

// On FALSE nothing was pushed, so the caller must not pop. Derivation and containment are compared
// alike, because a class holding a variable of its own class has no finite size either.
BOOL PushChain(const ChainLink& link) {
  for (size_t i = 0; i < g_chain.size(); i++) {
    if (g_chain[i].cls == link.cls) {
      ReportCircle(i, link);
      return FALSE;
    }
  }
  g_chain.push_back(link);
  return TRUE;
}

BOOL DataSize(HITEM cls, WORD* size);

// element is the size of one value and slot the room taken in the class's data: an array of a
// 10-byte class has element 10 and slot 2. The class is sized for arrays as well, so an array of
// the class that contains it is reported as a circle too. chained is for calls from DataSize,
// which keep the running chain and name the variable in it.
BOOL VariableSize(HITEM var, WORD* element, WORD* slot, BOOL chained) {
  char name[64];
  BOOL array = FALSE;
  std::string text = ItemText(var);
  SymParseDeclaration(text.c_str(), name, sizeof name, &array);
  WORD type = OutlItemType(var);
  WORD e = (WORD)CmpTypeValueSize(type);
  if (type == ITYP_ClsObjFunction) {
    HITEM cls = ClassOf(var);
    if (!cls) return CmpReportError(var, 0, IDS_NOT_A_CLASS);
    if (chained) {
      if (!PushChain({cls, TRUE, var})) return FALSE;
      BOOL ok = DataSize(cls, &e);
      g_chain.pop_back();
      if (!ok) return FALSE;
    } else if (!ClsClassDataSize(cls, &e)) {
      return FALSE;
    }
  }
  *element = e;
  *slot = array ? 2 : e;   // an array's slot holds its handle
  return TRUE;
}

// The size of a class whose link is on the chain already.
BOOL DataSize(HITEM cls, WORD* size) {
  // The total is kept on the Instance Variables section. A class without that section has nowhere
  // to keep it, so its size is worked out anew on each call.
  HITEM vars = OutlFindChild(cls, ITYP_InstanceVars, FALSE);
  WORD known = vars ? OwnWord(vars, ATAG_VAROFFSET, kNotComputed) : kNotComputed;
  if (known != kNotComputed) {
    *size = known;
    return TRUE;
  }
  // Bases are laid out first, in the order of their entries, then the variables, without padding.
  // With bases of 6 and 4 bytes, the second base lies at 6 and the first variable at 10. The sum
  // is a DWORD so that the limit check below sees an overflow instead of a wrapped value.
  DWORD at = 0;
  for (HITEM e = OutlGetFirstChild(ClsDerivedFromSection(cls)); e; e = OutlGetNextSibling(e)) {
    HITEM base = ClsBaseOfEntry(e);
    // An entry that names no class takes no room; the bases after it move up.
    if (!base) continue;
    if (!SetOwnWord(e, ATAG_VAROFFSET, (WORD)at)) return CmpReportError(e, 0, IDS_NOMEM_ITEMDATA);
    if (!PushChain({base, FALSE, 0})) return FALSE;
    WORD part = 0;
    BOOL ok = DataSize(base, &part);
    g_chain.pop_back();
    if (!ok) return FALSE;
    at += part;
  }
  for (HITEM v = OutlGetFirstChild(vars); v; v = OutlGetNextSibling(v)) {
    WORD element = 0, slot = 0;
    if (!VariableSize(v, &element, &slot, TRUE)) return FALSE;
    // The variable's offset counts from the start of the whole class, bases included. The element
    // size is stored beside it, as an array's slot shows only the size of the handle.
    if (!SetOwnWord(v, ATAG_VAROFFSET, (WORD)at) || !SetOwnWord(v, ATAG_INT, element))
      return CmpReportError(v, 0, IDS_NOMEM_ITEMDATA);
    at += slot;
  }
  if (at > 0xFFFE) return CmpReportError(cls, 0, IDS_NOMEM_ITEMDATA);
  if (vars && !SetOwnWord(vars, ATAG_VAROFFSET, (WORD)at)) return CmpReportError(vars, 0, IDS_NOMEM_ITEMDATA);
  *size = (WORD)at;
  return TRUE;
}

}  // namespace

// DataSize returns a stored total without walking the class, so offsets stay as they were until
// this reset. Only the totals need clearing, because the next computation overwrites the offsets
// of bases and variables as it goes.
void ClsResetDataSizes() {
  ClsForEachClass(
      [](HITEM cls, void*) -> BOOL {
        if (HITEM vars = OutlFindChild(cls, ITYP_InstanceVars, FALSE)) SetOwnWord(vars, ATAG_VAROFFSET, kNotComputed);
        return TRUE;
      },
      nullptr);
}

BOOL ClsClassDataSize(HITEM cls, WORD* size) {
  if (!IsClass(cls)) return FALSE;
  // An empty chain marks the outermost call, which clears the chain when done, whether or not it
  // succeeded. A call made while another class is being sized joins the running chain instead, so
  // a circle through it is still found. The caller's size is written only on success.
  if (g_chain.empty()) {
    g_chain.push_back({cls, FALSE, 0});
    WORD s = 0;
    BOOL ok = DataSize(cls, &s);
    g_chain.clear();
    if (ok && size) *size = s;
    return ok;
  }
  if (!PushChain({cls, FALSE, 0})) return FALSE;
  WORD s = 0;
  BOOL ok = DataSize(cls, &s);
  g_chain.pop_back();
  if (ok && size) *size = s;
  return ok;
}

// The outputs may be null and are written only on success.
BOOL ClsVariableSize(HITEM var, WORD* element, WORD* slot) {
  WORD e = 0, s = 0;
  if (!VariableSize(var, &e, &s, FALSE)) return FALSE;
  if (element) *element = e;
  if (slot) *slot = s;
  return TRUE;
}

// ---- class message tables -----------------------------------------------------------------------

namespace {

// offset is where the data of the class that owns the handler starts within the class that owns
// the table; it is 0 for the class's own handlers.
struct MessageEntry {
  WORD message, offset;
  HITEM on;
};

WORD MessageOf(HITEM on) {
  BYTE b[2] = {0, 0};
  AttrGet(on, ATAG_INT, b, 2);
  return GetWord(b, 0);
}

// Goes by the count word alone, which is sound for tables from ReadTable, as that has cut the
// count to the bytes present. A vector left empty by a failed read gives no entries.
std::vector<MessageEntry> Entries(const std::vector<BYTE>& table) {
  std::vector<MessageEntry> out;
  WORD n = table.size() >= 2 ? GetWord(table.data(), 0) : 0;
  for (WORD i = 0; i < n; i++) {
    const BYTE* p = table.data() + 2 + i * CLS_MSG_ENTRY;
    out.push_back({GetWord(p, 0), GetWord(p, 2), GetDword(p, 4)});
  }
  return out;
}

BOOL OwnsActions(HITEM cls) { return OutlGetFirstChild(OutlFindChild(cls, ITYP_OnActions, FALSE)) != 0; }

BOOL BuildTable(HITEM cls, std::vector<HITEM>& building) {
  for (HITEM b : building)
    if (b == cls) return TRUE;   // a circular derivation is reported by the size pass
  building.push_back(cls);
  std::vector<MessageEntry> table;
  auto add = [&](const MessageEntry& m) -> BOOL {
    for (const MessageEntry& t : table) {
      if (t.message != m.message) continue;
      // The same handler can arrive through two bases that share an ancestor. It is kept once,
      // with the offset of the first route; two different handlers for one message are an error.
      if (t.on == m.on) return TRUE;
      std::string both = ClassName(EnclosingClass(t.on)) + ": On " + ItemText(t.on) + ", " +
                         ClassName(EnclosingClass(m.on)) + ": On " + ItemText(m.on);
      return CmpReportErrorStr(cls, 0, IDS_DUPLICATE_MESSAGES, both.c_str());
    }
    table.push_back(m);
    return TRUE;
  };
  BOOL ok = TRUE;
  // Messages the class handles itself override inherited ones without a duplicate error. If it
  // handles 5 and its base handles 5 and 7, the table gets its own 5 at offset 0 and the base's 7
  // at the base's offset.
  std::vector<WORD> own;
  for (HITEM on = OutlGetFirstChild(OutlFindChild(cls, ITYP_OnActions, FALSE)); on && ok; on = OutlGetNextSibling(on)) {
    if (OutlItemType(on) != ITYP_OnMessage) continue;
    ok = add({MessageOf(on), 0, on});
    own.push_back(MessageOf(on));
  }
  for (HITEM e = OutlGetFirstChild(ClsDerivedFromSection(cls)); e && ok; e = OutlGetNextSibling(e)) {
    HITEM base = ClsBaseOfEntry(e);
    if (!base || !OwnsActions(base)) continue;
    std::vector<BYTE> raw;
    // A base's table is built on demand, so classes may be processed in any order. For a base
    // already being built, BuildTable succeeds without storing anything, the read below then finds
    // no table and the base adds nothing.
    if (!AttrHasTag(base, ATAG_CLASS_MSGS) && !BuildTable(base, building)) {
      ok = FALSE;
      break;
    }
    ReadTable(base, ATAG_CLASS_MSGS, CLS_MSG_ENTRY, &raw);
    // This offset comes from the size pass, which must have run before. An entry at 4 in the
    // base's table becomes 14 here when the base lies at 10.
    WORD shift = OwnWord(e, ATAG_VAROFFSET);
    for (const MessageEntry& m : Entries(raw)) {
      bool handled = false;
      for (WORD w : own) handled = handled || w == m.message;
      if (!handled && !(ok = add({m.message, (WORD)(m.offset + shift), m.on}))) break;
    }
  }
  building.pop_back();
  if (!ok) return FALSE;
  std::vector<BYTE> bytes = TableBytes(table.size(), CLS_MSG_ENTRY);
  for (size_t i = 0; i < table.size(); i++) {
    BYTE* p = bytes.data() + 2 + i * CLS_MSG_ENTRY;
    SetWord(p, 0, table[i].message);
    SetWord(p, 2, table[i].offset);
    SetDword(p, 4, table[i].on);
  }
  // A class with no handlers gets a table too, consisting of a zero count.
  return StoreTable(cls, ATAG_CLASS_MSGS, bytes);
}

// Bounded by both the count word and the byte length, because it also runs on the raw attribute,
// whose count has not been cut. The first match wins, and null outputs are skipped.
BOOL SearchTable(const BYTE* table, DWORD len, WORD message, HITEM* on, WORD* offset) {
  WORD n = len >= 2 ? GetWord(table, 0) : 0;
  for (WORD i = 0; i < n && 2u + (i + 1u) * CLS_MSG_ENTRY <= len; i++) {
    const BYTE* p = table + 2 + i * CLS_MSG_ENTRY;
    if (GetWord(p, 0) != message) continue;
    if (offset) *offset = GetWord(p, 2);
    if (on) *on = GetDword(p, 4);
    return TRUE;
  }
  return FALSE;
}

}  // namespace

BOOL ClsBuildMessageTable(HITEM cls) {
  std::vector<HITEM> building;
  return IsClass(cls) && BuildTable(cls, building);
}

// Keeps tables that are already there, including those built on demand for a derived class.
// ClsBuildMessageTable, by contrast, rebuilds the table of the class it is given.
BOOL ClsBuildAllMessageTables() {
  return ClsForEachClass(
      [](HITEM cls, void*) -> BOOL { return AttrHasTag(cls, ATAG_CLASS_MSGS) || ClsBuildMessageTable(cls); },
      nullptr);
}

BOOL ClsGetMessageTable(HITEM cls, std::vector<BYTE>* out) {
  return cls && out && ReadTable(cls, ATAG_CLASS_MSGS, CLS_MSG_ENTRY, out);
}

BOOL ClsFindMessageInClass(HITEM itemOrClass, WORD message, HITEM* on, WORD* offset) {
  std::vector<BYTE> table;
  HITEM cls = ClassOrItsClass(itemOrClass);
  if (!ClsGetMessageTable(cls, &table)) return FALSE;
  return SearchTable(table.data(), (DWORD)table.size(), message, on, offset);
}

// ---- the message cache --------------------------------------------------------------------------

namespace {

// Byte offsets of the keys at the head of the cache block: a word for the window, a word for
// validity and a double word for the class. The copied table starts at CLS_MESSAGE_CACHE_TABLE.
enum : WORD { mcWindow = 0, mcValid = 2, mcClass = 4 };
FARPTR g_cache;
BOOL g_cacheHit;
BOOL g_notifyAdded;

BYTE* Cache() { return (BYTE*)MemPtr(g_cache); }

void ForgetOnDestroy(HWND window) { ClsForgetWindow(window); }

}  // namespace

BOOL ClsAllocMessageCache() {
  // Registered once and kept when the cache is freed and allocated again. If registering fails the
  // flag stays FALSE, and the next allocation tries again.
  if (!g_notifyAdded) g_notifyAdded = UserAddDestroyNotify(ForgetOnDestroy);
  if (!g_cache) g_cache = MemAlloc(CLS_MESSAGE_CACHE);
  ClsResetMessageCache();
  return g_cache != 0;
}

void ClsFreeMessageCache() {
  MemFree(g_cache);
  g_cache = 0;
}

void ClsResetMessageCache() {
  // Clearing the keys is enough: without the valid mark, the old table bytes behind them are not
  // searched.
  if (BYTE* c = Cache()) memset(c, 0, CLS_MESSAGE_CACHE_TABLE);
}

void ClsForgetWindow(HWND window) {
  BYTE* c = Cache();
  // Window handles can be reused, so a new window of another class might otherwise match the old
  // key. The class key and the table stay, and the next window of that class can still use them.
  if (c && window && GetWord(c, mcWindow) == window) SetWord(c, mcWindow, 0);
}

BOOL ClsMessageCacheHit() { return g_cacheHit; }

BOOL ClsFindClassMessage(HWND window, WORD message, HITEM* on, WORD* offset) {
  g_cacheHit = FALSE;
  BYTE* c = Cache();
  const DWORD room = CLS_MESSAGE_CACHE - CLS_MESSAGE_CACHE_TABLE;
  // The quickest path, which needs no class lookup. A message missing from the cached table
  // returns FALSE and still counts as a hit. The copy is not compared with the attribute, so
  // ClsResetMessageCache has to be called after tables are rebuilt.
  if (c && window && GetWord(c, mcValid) && GetWord(c, mcWindow) == window) {
    g_cacheHit = TRUE;
    return SearchTable(c + CLS_MESSAGE_CACHE_TABLE, room, message, on, offset);
  }
  HITEM cls = ClassOf(SymItemOfWindow(window));
  if (!cls) return FALSE;
  // Another window of the cached class only replaces the window key; the table is not copied
  // again.
  if (c && GetWord(c, mcValid) && GetDword(c, mcClass) == cls) {
    SetWord(c, mcWindow, window);
    g_cacheHit = TRUE;
    return SearchTable(c + CLS_MESSAGE_CACHE_TABLE, room, message, on, offset);
  }
  WORD len = 0;
  const BYTE* table = AttrFind(cls, ATAG_CLASS_MSGS, &len);
  if (!table) return FALSE;
  // The table is copied only when it fits beside the cache's keys.
  if (c && len <= room) {
    memcpy(c + CLS_MESSAGE_CACHE_TABLE, table, len);
    // Hits are searched with the full room as the length, so what an earlier, longer table left
    // behind is zeroed.
    memset(c + CLS_MESSAGE_CACHE_TABLE + len, 0, room - len);
    SetWord(c, mcWindow, window);
    SetWord(c, mcValid, 1);
    SetDword(c, mcClass, cls);
    return SearchTable(c + CLS_MESSAGE_CACHE_TABLE, len, message, on, offset);
  }
  // The table is too long or there is no cache block, so the keys are cleared and the attribute
  // itself is searched.
  ClsResetMessageCache();
  return SearchTable(table, len, message, on, offset);
}

// ---- late-bound function tables -----------------------------------------------------------------

namespace {

struct LateEntry {
  WORD symbol;
  HITEM function;
  WORD offset;
};

std::vector<LateEntry> LateEntries(HITEM cls) {
  std::vector<BYTE> raw;
  std::vector<LateEntry> out;
  if (!ReadTable(cls, ATAG_VIRTFUN, CLS_VIRT_ENTRY, &raw)) return out;
  WORD n = GetWord(raw.data(), 0);
  for (WORD i = 0; i < n; i++) {
    const BYTE* p = raw.data() + 2 + i * CLS_VIRT_ENTRY;
    out.push_back({GetWord(p, 0), GetDword(p, 2), GetWord(p, 6)});
  }
  return out;
}

BOOL StoreLate(HITEM cls, const std::vector<LateEntry>& table) {
  std::vector<BYTE> bytes = TableBytes(table.size(), CLS_VIRT_ENTRY);
  for (size_t i = 0; i < table.size(); i++) {
    BYTE* p = bytes.data() + 2 + i * CLS_VIRT_ENTRY;
    SetWord(p, 0, table[i].symbol);
    SetDword(p, 2, table[i].function);
    SetWord(p, 6, table[i].offset);
  }
  return StoreTable(cls, ATAG_VIRTFUN, bytes);
}

// The data class of a declaration and its array flag.
void DeclaredClass(HITEM var, BYTE* cls, BOOL* array) {
  char name[64];
  *array = FALSE;
  SymParseDeclaration(ItemText(var).c_str(), name, sizeof name, array);
  *cls = CmpItemDataClass(var, nullptr);
}

// A function without a return item is taken to return a number, so it agrees with one that
// declares a number.
BYTE ReturnClass(HITEM function) {
  HITEM ret = OutlGetFirstChild(OutlFindChild(function, ITYP_IntReturns, FALSE));
  return ret ? CmpTypeDataClass(OutlItemType(ret), nullptr) : (BYTE)RDC_NUMBER;
}

// 0 when the signatures agree, else the text of the mismatch.
std::string Mismatch(HITEM a, HITEM b) {
  if (ReturnClass(a) != ReturnClass(b)) return LoadText(IDS_LATE_RETURN);
  HITEM pa = OutlGetFirstChild(OutlFindChild(a, ITYP_IntParameters, FALSE));
  HITEM pb = OutlGetFirstChild(OutlFindChild(b, ITYP_IntParameters, FALSE));
  // Parameters are compared in pairs up to the end of the shorter list, and the first difference
  // is reported with its position counted from 1. A differing second parameter is thus reported
  // before a differing count.
  for (int n = 1; pa && pb; n++, pa = OutlGetNextSibling(pa), pb = OutlGetNextSibling(pb)) {
    BYTE ca, cb;
    BOOL xa, xb;
    DeclaredClass(pa, &ca, &xa);
    DeclaredClass(pb, &cb, &xb);
    if (ca != cb || xa != xb) return LoadText(IDS_LATE_PARAM) + std::to_string(n);
  }
  if (pa || pb) return LoadText(IDS_LATE_COUNT);
  return "";
}

std::string SymbolName(WORD symbol) {
  char name[64] = "";
  SymNameOfNumber(symbol, name, sizeof name);
  return name;
}

// TRUE means there is no conflict. On a mismatch it shows the box and returns FALSE, which ends
// the merge.
BOOL Conflict(HITEM cls, WORD symbol, HITEM mine, HITEM theirs, HITEM base) {
  std::string why = Mismatch(mine, theirs);
  if (why.empty()) return TRUE;
  return ClsReportBox(IDS_LATE_CONFLICT, ClassName(cls).c_str(), SymbolName(symbol).c_str(),
                      ClassName(base).c_str(), why.c_str());
}

BOOL Merge(HITEM cls, std::vector<HITEM>& merging) {
  if (OwnWord(cls, ATAG_VIRTFUNMERGED) == 1) return TRUE;
  for (HITEM m : merging)
    if (m == cls) return TRUE;   // a circular derivation is reported by the size pass
  merging.push_back(cls);
  // Starts from the calls recorded for this class by ClsRecordLateBoundCall; the loop adds what
  // the bases contribute.
  std::vector<LateEntry> table = LateEntries(cls);
  std::map<WORD, HITEM> contributedBy;
  BOOL ok = TRUE;
  for (HITEM e = OutlGetFirstChild(ClsDerivedFromSection(cls)); e && ok; e = OutlGetNextSibling(e)) {
    HITEM base = ClsBaseOfEntry(e);
    // A failed merge of a base also takes this continue, and the loop then ends because ok is
    // FALSE. Bases are merged first so that their tables already hold what they inherit.
    if (!base || !(ok = Merge(base, merging))) continue;
    WORD shift = OwnWord(e, ATAG_VAROFFSET);
    for (const LateEntry& b : LateEntries(base)) {
      auto other = contributedBy.find(b.symbol);
      // Keyed by direct base, so a symbol arriving through two of them is refused even if both
      // inherited the same function from one ancestor. The test comes before the class's own
      // entries are looked at, so an override in the class does not lift it.
      if (other != contributedBy.end() && other->second != base) {
        ok = ClsReportBox(IDS_LATE_TWO_BASES, ClassName(cls).c_str(), SymbolName(b.symbol).c_str(),
                          ClassName(other->second).c_str(), ClassName(base).c_str());
        break;
      }
      contributedBy[b.symbol] = base;
      LateEntry* mine = nullptr;
      for (LateEntry& t : table)
        if (t.symbol == b.symbol) mine = &t;
      // The class's own entry stays, and only its signature is checked against the base's.
      // Comparing a function with itself is skipped.
      if (mine) {
        if (mine->function != b.function && !(ok = Conflict(cls, b.symbol, mine->function, b.function, base)))
          break;
        continue;
      }
      BYTE sym[SYM_ENTRY_COPY];
      // The class defines the function but has no entry for it yet. Its own version replaces the
      // inherited one, at offset 0 because it works on the class's data from the start.
      if (SymFindNameInScope(b.symbol, cls, sym) && GetWord(sym, entType) == ITYP_IntFunName) {
        HITEM own = GetDword(sym, entItem);
        if (!(ok = Conflict(cls, b.symbol, own, b.function, base))) break;
        table.push_back({b.symbol, own, 0});
      } else {
        // An inherited function needs the data of the class that owns it: offset 4 in the base,
        // with the base at 10, gives 14.
        table.push_back({b.symbol, b.function, (WORD)(b.offset + shift)});
      }
    }
  }
  merging.pop_back();
  if (!ok) return FALSE;
  if (!StoreLate(cls, table)) return FALSE;
  // Marked only after the table is stored, so a failed merge is tried again on the next call.
  if (!SetOwnWord(cls, ATAG_VIRTFUNMERGED, 1)) return CmpReportError(cls, 0, IDS_NOMEM_ITEMDATA);
  return TRUE;
}

}  // namespace

BOOL ClsRecordLateBoundCall(HITEM cls, WORD symbol, HITEM function, WORD offset) {
  if (!IsClass(cls)) return FALSE;
  std::vector<LateEntry> table = LateEntries(cls);
  // The first record for a symbol stays, even if a later call brings another function or offset.
  // Calls are to be recorded before merging: the merge mark is not touched here, so a later
  // addition does not reach derived classes already merged.
  for (const LateEntry& t : table)
    if (t.symbol == symbol) return TRUE;
  table.push_back({symbol, function, offset});
  return StoreLate(cls, table);
}

BOOL ClsMergeLateBound(HITEM cls) {
  std::vector<HITEM> merging;
  return IsClass(cls) && Merge(cls, merging);
}

BOOL ClsMergeAllLateBound() {
  return ClsForEachClass([](HITEM cls, void*) -> BOOL { return ClsMergeLateBound(cls); }, nullptr);
}

BOOL ClsGetLateBoundTable(HITEM cls, std::vector<BYTE>* out) {
  return cls && out && ReadTable(cls, ATAG_VIRTFUN, CLS_VIRT_ENTRY, out);
}

// Searches the late-bound table by symbol number, not the table of window messages. The outputs
// are written only when the symbol is found.
BOOL ClsFindItemMessage(HITEM itemOrClass, WORD symbol, HITEM* function, WORD* offset) {
  for (const LateEntry& t : LateEntries(ClassOrItsClass(itemOrClass))) {
    if (t.symbol != symbol) continue;
    if (function) *function = t.function;
    if (offset) *offset = t.offset;
    return TRUE;
  }
  return FALSE;
}

// ---- inherited menus ----------------------------------------------------------------------------

namespace {

// A menu section without items counts as no menu.
BOOL HasMenu(HITEM item) { return OutlGetFirstChild(OutlFindChild(item, ITYP_Menu, FALSE)) != 0; }

struct MenuFound {
  HITEM cls;
  HITEM through;   // the direct base it was reached through, 0 for a direct base or the class
};

// The classes with a menu that cls passes on: itself when it has one, else what its bases pass.
// direct is the direct base of the window's class whose branch is searched (0 at the top).
void MenusOf(HITEM cls, HITEM direct, std::vector<MenuFound>& found, std::vector<HITEM>& path) {
  for (HITEM p : path)
    if (p == cls) return;
  // A class's own menu hides those of its bases, so the search stops here. A class reached by two
  // routes is listed once, which keeps a shared ancestor from looking like two menus.
  if (HasMenu(cls)) {
    for (const MenuFound& f : found)
      if (f.cls == cls) return;
    found.push_back({cls, cls == direct ? 0 : direct});
    return;
  }
  path.push_back(cls);
  // A path of length 1 means cls is the window's own class, so each of its bases starts a new
  // branch; deeper levels pass on the branch they belong to.
  for (HITEM e = OutlGetFirstChild(ClsDerivedFromSection(cls)); e; e = OutlGetNextSibling(e))
    if (HITEM base = ClsBaseOfEntry(e)) MenusOf(base, path.size() == 1 ? base : direct, found, path);
  path.pop_back();
}

}  // namespace

// TRUE with a class of 0 means that nothing is inherited: the window has its own menu, has no
// class, or no class in its derivation has a menu.
BOOL ClsResolveInheritedMenu(HITEM window, HITEM* menuClass) {
  if (menuClass) *menuClass = 0;
  if (HasMenu(window)) return TRUE;
  HITEM cls = ClassOf(window);
  if (!cls) return TRUE;
  std::vector<MenuFound> found;
  std::vector<HITEM> path;
  MenusOf(cls, 0, found, path);
  // More than one menu class is ambiguous. The message names the first two found, each with the
  // direct base it came through, if any.
  if (found.size() > 1) {
    auto through = [](HITEM t) { return t ? Format(IDS_MENU_THROUGH, ClassName(t).c_str()) : std::string(); };
    std::string a = ClassName(found[0].cls), b = ClassName(found[1].cls);
    std::string ta = through(found[0].through), tb = through(found[1].through);
    std::string from = Format(IDS_MULTIPLE_MENUS_FROM, a.c_str(), ta.c_str(), b.c_str(), tb.c_str());
    return CmpReportErrorStr2(window, 0, IDS_MULTIPLE_MENUS, ItemText(window).c_str(), from.c_str());
  }
  if (found.empty()) {
    // Removes the record of an earlier compile, which would otherwise still name a menu class.
    AttrRemoveTagInDoc(0, window, ATAG_STRUCT);
    return TRUE;
  }
  // The first four bytes name the class that owns the menu; the word at 4 is its data offset.
  BYTE s[6];
  SetDword(s, 0, found[0].cls);
  SetWord(s, 4, ClsItemClassOffset(window, found[0].cls));
  if (!AttrSet(window, ATAG_STRUCT, s, 6)) return CmpReportError(window, 0, IDS_NOMEM_ITEMDATA);
  if (menuClass) *menuClass = found[0].cls;
  return TRUE;
}

// ---- instance variables -------------------------------------------------------------------------

namespace {

// Bases come before the class's own variables, matching the order of the data. The function gets
// the start of the part that declares the variable, not the variable's place: for a part at 10 and
// a variable stored at 4, it gets 10 and the variable lies at 14. A base shared by two branches is
// walked once for each, with its own offset.
BOOL ForEachVar(HITEM cls, ClsVarFn fn, WORD base, void* ctx, std::vector<HITEM>& path) {
  for (HITEM p : path)
    if (p == cls) return TRUE;
  path.push_back(cls);
  BOOL ok = TRUE;
  for (HITEM e = OutlGetFirstChild(ClsDerivedFromSection(cls)); e && ok; e = OutlGetNextSibling(e))
    if (HITEM b = ClsBaseOfEntry(e)) ok = ForEachVar(b, fn, (WORD)(base + OwnWord(e, ATAG_VAROFFSET)), ctx, path);
  HITEM vars = OutlFindChild(cls, ITYP_InstanceVars, FALSE);
  for (HITEM v = OutlGetFirstChild(vars); v && ok; v = OutlGetNextSibling(v)) ok = fn(v, base, ctx);
  path.pop_back();
  return ok;
}

}  // namespace

// baseOffset is where the class's data begins in the caller's block and is added to every offset
// passed on. The result is also FALSE when the function ends the walk early.
BOOL ClsForEachInstanceVar(HITEM cls, ClsVarFn fn, WORD baseOffset, void* context) {
  std::vector<HITEM> path;
  return IsClass(cls) && fn && ForEachVar(cls, fn, baseOffset, context, path);
}
