// The binder: names to access nodes, constant folding, type checks by check class, truth
// values, subscripts and assignments.
#include "compiler/binder.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "compiler/clsmodel.h"
#include "compiler/datatypes.h"
#include "compiler/scope.h"
#include "compiler/symtab.h"
#include "compiler/syscat.h"
#include "outline/attr.h"
#include "outline/itype.h"
#include "outline/tree.h"
#include "platform/win/kernel/kernel.h"
#include "platform/vantor/number.h"

namespace {

BOOL g_fullyQualified, g_runtimeChecks, g_suppress;
struct SqlPseudo {
  WORD offset;
  BYTE dataClass;
};
SqlPseudo g_sqlPseudo[2] = {{0, RDC_NUMBER}, {0, RDC_NUMBER}};
// Members of functional-class objects bound in the current tree: member name -> object name.
std::map<WORD, WORD> g_members;
// Members reached through an element of an array of objects: member name -> {array, index}.
std::map<WORD, std::pair<WORD, WORD>> g_elementMembers;
enum : BYTE { OP_ARRAYOBJECTVAR = 237, AOV_OBJECT = 0x80 };

// Name reference flags (pnNameRefFlags).
enum : WORD { NRF_HANDLE = 1, NRF_HANDLE_ONLY = 2, NRF_MDI_HANDLE = 4 };

// TRUE for an item that lies in an MDI window (a window of its contents, or inside one).
bool InMdiWindow(HITEM item) {
  for (HITEM a = item ? OutlGetParent(item) : 0; a; a = OutlGetParent(a))
    if (OutlItemType(a) == ITYP_MDIWindow) return true;
  return false;
}

BYTE* N(WORD node) { return PrsNodePtr(node); }
BYTE Kind(WORD node) { return GetByte(N(node), pnKind); }
int Pos(WORD node) { return GetWord(N(node), pnSourcePos); }
BYTE ClassOfNode(WORD node) { return GetByte(N(node), pnDataClass); }

// The access opcodes: rows Date/Time, handle, Number, String; columns FUNL ... PTR.
const BYTE kVariableOpcodes[4][9][2] = {
    {{41, 83}, {42, 84}, {40, 82}, {43, 85}, {45, 87}, {46, 88}, {44, 86}, {207, 211}, {220, 224}},
    {{48, 90}, {49, 91}, {47, 89}, {50, 92}, {52, 94}, {53, 95}, {51, 93}, {208, 212}, {221, 225}},
    {{55, 69}, {56, 70}, {54, 68}, {57, 71}, {59, 73}, {60, 74}, {58, 72}, {209, 213}, {222, 226}},
    {{62, 76}, {63, 77}, {61, 75}, {64, 78}, {66, 80}, {67, 81}, {65, 79}, {210, 214}, {223, 227}},
};
// The window-object kinds: {kind, CUR, IND}.
const BYTE kObjectOpcodes[][3] = {
    {1, 122, 123}, {3, 105, 106}, {4, 126, 127}, {5, 101, 102}, {6, 103, 104}, {8, 113, 114},
    {13, 124, 125}, {15, 111, 112}, {17, 107, 108}, {19, 109, 110}, {21, 115, 116},
};

}  // namespace

// The get kinds that have a put kind, in the order of the put kinds 13, 15, ... 29.
constexpr int kGetKinds[] = {VAL_CHECK, VAL_FDAT, VAL_FNUM, VAL_FSTR, VAL_SCROLL, VAL_VDAT, VAL_VHAN, VAL_VNUM, VAL_VSTR};

int CmpPutKind(int getKind) {
  // The put kind of each get kind up to VAL_VSTR, 0 for none.
  static constexpr struct PutKinds {
    BYTE of[VAL_VSTR + 1];
    constexpr PutKinds() : of() {
      for (int i = 0; i < 9; i++) of[kGetKinds[i]] = (BYTE)(13 + 2 * i);
    }
  } kPut;
  return getKind >= 0 && getKind <= VAL_VSTR ? kPut.of[getKind] : 0;
}

BYTE CmpAccessOpcode(int valueKind, int accessKind) {
  if (accessKind == 10) accessKind = AK_PTR;
  if (accessKind < AK_FUNL || accessKind > AK_PTR) return 0;
  bool put = valueKind > VAL_VSTR;
  int get = valueKind;
  // A put kind is 13 + 2i for the get kind i.
  if (put) get = valueKind <= 29 && valueKind % 2 == 1 ? kGetKinds[(valueKind - 13) / 2] : 0;
  if (get >= VAL_VDAT && get <= VAL_VSTR) return kVariableOpcodes[get - VAL_VDAT][accessKind - 1][put ? 1 : 0];
  if (accessKind != AK_CUR && accessKind != AK_IND) return 0;
  for (const auto& o : kObjectOpcodes)
    if (o[0] == valueKind) return accessKind == AK_CUR ? o[1] : o[2];
  return 0;
}

void CmpSetBindSettings(BOOL fullyQualifiedReferences, BOOL runtimeReferenceChecks) {
  g_fullyQualified = fullyQualifiedReferences;
  g_runtimeChecks = runtimeReferenceChecks;
}

void CmpSetBindSuppress(BOOL on) { g_suppress = on; }

void CmpSetSqlPseudoVariable(BOOL second, WORD offset, BYTE dataClass) {
  g_sqlPseudo[second ? 1 : 0] = {offset, dataClass};
}
BOOL CmpBindRuntimeChecks() { return g_runtimeChecks; }

// After a binder report: outside user mode the failing item's text is selected from the error
// on and the window the development environment recorded gets the focus back.
[[noreturn]] static void BindThrow(int position, UINT id) {
  if (!g_suppress) CmpSelectErrorText(CmpCurrentItem(), position);
  CmpThrow((int)id);
}

void CmpBindError(int position, UINT id) {
  if (!g_suppress) CmpReportError(CmpCurrentItem(), position, id);
  BindThrow(position, id);
}
void CmpBindErrorWord(int position, UINT id, int number) {
  if (!g_suppress) CmpReportErrorWord(CmpCurrentItem(), position, id, number);
  BindThrow(position, id);
}
void CmpBindErrorStr(int position, UINT id, LPCSTR text) {
  if (!g_suppress) CmpReportErrorStr(CmpCurrentItem(), position, id, text);
  BindThrow(position, id);
}
void CmpBindErrorStr2(int position, UINT id, LPCSTR text1, LPCSTR text2) {
  if (!g_suppress) CmpReportErrorStr2(CmpCurrentItem(), position, id, text1, text2);
  BindThrow(position, id);
}

BYTE CmpClassSlotSize(BYTE dataClass) {
  // By class: none, number, string, handle, date/time, template, 6, object.
  static constexpr BYTE kSizes[8] = {0, 13, 4, 2, 13, 4, 4, 4};
  return dataClass < 8 ? kSizes[dataClass] : 0;
}

void CmpSetResultClass(WORD node, BYTE dataClass) {
  BYTE size = CmpClassSlotSize(dataClass);
  SetByte(N(node), pnDataClass, dataClass);
  if (!size) return;
  WORD slot = CmpTreeAlloc(size);
  BYTE* n = N(node);
  SetWord(n, pnValueOffset, slot);
  SetByte(n, pnValueSize, size);
}

WORD CmpNewOperator(BYTE opcode, std::initializer_list<WORD> children, BYTE resultClass) {
  WORD node = PrsNewOperatorNode((int)children.size(), 0, opcode);
  BYTE* n = N(node) + pnChildren;
  for (WORD c : children) {
    SetWord(n, 0, c);
    n += 2;
  }
  CmpSetResultClass(node, resultClass);
  return node;
}

namespace {

// A child of an operator node.
WORD Child(WORD node, int i) { return GetWord(N(node), (WORD)(pnChildren + 2 * i)); }
void SetChild(WORD node, int i, WORD child) { SetWord(N(node), (WORD)(pnChildren + 2 * i), child); }

// The text of a name node, in the tree area (which does not move while a tree is bound).
const char* NameText(WORD node) { return (const char*)N(GetWord(N(node), pnNameText)); }

// ---- symbols of names ---------------------------------------------------------------------------

struct Symbol {
  BYTE entry[SYM_ENTRY_COPY];
  HITEM item() const { return GetDword(entry, entItem); }
  WORD type() const { return GetWord(entry, entType); }
  HITEM scope() const { return GetDword(entry, entScope); }
  BYTE dataClass() const { return entry[entClass]; }
  DWORD data() const { return GetDword(entry, entData); }
  WORD flags() const { return GetWord(entry, entFlags); }
  BYTE storage() const { return (BYTE)(flags() & SYMF_STORAGE); }
  bool array() const { return flags() & SYMF_ARRAY; }
};

// The window kind an item type stands for (class definitions as the kind they define).
WORD ObjectKind(WORD type) {
  WORD k = ClsClassTypeToObjectType(type);
  return k && k != ITYP_ClsObjFunction ? k : (ClsObjectTypeToClassType(type) ? type : 0);
}

bool IsWindowKind(WORD kind) {
  return kind == ITYP_FormWindow || kind == ITYP_TableWindow || kind == ITYP_DialogBox ||
         kind == ITYP_MDIWindow || kind == ITYP_LumoraTableWindow;
}

// The enclosing item of a kind, from the current context.
bool Encloses(HITEM outer, HITEM inner) {
  for (HITEM a = inner; a; a = OutlGetParent(a))
    if (a == outer) return true;
  return false;
}

// Writes the symbol into a name node.
void ApplySymbol(WORD node, const Symbol& s) {
  BYTE* n = N(node);
  SetDword(n, pnBoundItem, s.item());
  SetWord(n, pnSymbolType, s.type());
  SetDword(n, pnScopeItem, s.scope());
  SetByte(n, pnStorageClass, s.storage());
  SetWord(n, pnDataOffset, (WORD)s.data());
  SetByte(n, pnDataClass, s.dataClass());
  SetWord(n, pnRefFlags, s.flags());
  SetByte(n, pnBound, 1);
}

// A constant symbol folded into a constant node; 0 when it has no value yet.
WORD FoldConstant(WORD node, const Symbol& s) {
  BYTE value[16] = {};
  int size = 0;
  if (s.flags() & SYMF_SYSCONST) {
    if (!SymSystemConstantValue(s.entry, value, &size)) return 0;
  } else {
    BYTE b[2] = {0, 0};
    AttrGet(s.item(), ATAG_INT, b, 2);
    size = GetWord(b, 0);
    if (size <= 0 || size > 13) return 0;
    AttrGet(s.item(), ATAG_STRUCT, value, (WORD)size);
  }
  WORD c = PrsNewNode(pnHeaderSize, PNK_CONSTANT);
  WORD slot = CmpTreeAlloc((UINT)size);
  memcpy(N(slot), value, (size_t)size);
  BYTE* n = N(c);
  SetWord(n, pnSourcePos, (WORD)Pos(node));
  SetWord(n, pnValueOffset, slot);
  SetByte(n, pnValueSize, (BYTE)size);
  SetByte(n, pnDataClass, CmpTypeDataClass(s.type(), nullptr));
  WORD flags = SYMF_CONSTANT | (CmpIsBooleanType(s.type()) || s.type() == ITYP_RetBooleanVar ? SYMF_BOOLEAN : 0);
  SetWord(n, pnRefFlags, flags);
  return c;
}

// Looks the name up: in the qualifier's scope, through the open scopes, or among the window
// variables of all windows when references need not be qualified.
bool LookupName(WORD node, const char* name, HITEM templateScope, Symbol* s) {
  if (templateScope) {
    if (SymFindInScope(name, templateScope, s->entry)) return true;
    if (ItypIsClassDef(OutlItemType(templateScope))) {
      // A class's name qualifies what it inherits too: the first base, depth first in the order
      // of its Derived From entries, that has the name.
      struct Search {
        const char* name;
        Symbol* s;
        bool found;
      } search{name, s, false};
      ClsForEachBase(templateScope, FALSE, TRUE, [](HITEM, HITEM entry, void* context) -> BOOL {
        Search* q = (Search*)context;
        HITEM base = ClsBaseOfEntry(entry);
        if (base && SymFindInScope(q->name, base, q->s->entry)) q->found = true;
        return !q->found;
      }, &search);
      if (search.found) return true;
    }
    HITEM cls = ClsGetItemClass(templateScope, FALSE);
    if (!cls) cls = ClsGetItemClass(templateScope, TRUE);
    return cls && SymFindInScope(name, cls, s->entry);
  }
  if (SymLookupInScopes(name, s->entry)) return true;
  if (g_fullyQualified) return false;
  int found = 0;
  BYTE e[SYM_ENTRY_COPY];
  for (BOOL more = SymLookupFirst(name, e); more; more = SymLookupNext(name, e)) {
    BYTE sc = (BYTE)(GetWord(e, entFlags) & SYMF_STORAGE);
    if (sc != 3 && sc != 6 && sc != 7 && sc != 8) continue;
    if (found++ == 0) memcpy(s->entry, e, SYM_ENTRY_COPY);
  }
  if (found > 1) CmpBindErrorStr(Pos(node), 3126, name);
  return found == 1;
}

// ---- access nodes -------------------------------------------------------------------------------

// The value kind that reads a symbol, and the class it gives; -1 for a window (template).
int ReadKind(WORD node, WORD type, BYTE dataClass, bool array, BYTE* resultClass) {
  if (array) {
    *resultClass = RDC_HANDLE;
    return VAL_VHAN;
  }
  WORD kind = ObjectKind(type);
  if (!kind) {
    switch (CmpTypeDataClass(type, nullptr)) {
      case RDC_NUMBER: *resultClass = RDC_NUMBER; return VAL_VNUM;
      case RDC_STRING: *resultClass = RDC_STRING; return VAL_VSTR;
      case RDC_DATETIME: *resultClass = RDC_DATETIME; return VAL_VDAT;
      case RDC_HANDLE: *resultClass = RDC_HANDLE; return VAL_VHAN;
      default: break;
    }
    CmpBindError(Pos(node), 3140);
  }
  switch (kind) {
    case ITYP_PushButton: case ITYP_RadioButton: case ITYP_CheckBox: case ITYP_OptButton:
      *resultClass = RDC_NUMBER;
      return VAL_CHECK;
    case ITYP_HorizScrollBar: case ITYP_VertScrollBar:
      *resultClass = RDC_NUMBER;
      return VAL_SCROLL;
    case ITYP_Pict: case ITYP_CustControl:
      *resultClass = RDC_HANDLE;
      return VAL_FHND;
    default: break;
  }
  if (IsWindowKind(kind)) {
    *resultClass = RDC_TEMPLATE;
    return -1;
  }
  switch (dataClass) {
    case RDC_NUMBER: *resultClass = RDC_NUMBER; return VAL_FNUM;
    case RDC_STRING: *resultClass = RDC_STRING; return VAL_FSTR;
    case RDC_DATETIME: *resultClass = RDC_DATETIME; return VAL_FDAT;
    default: break;
  }
  CmpBindError(Pos(node), 3140);
}

// The window handle that reaches another window's variable or child.
WORD HandleOf(WORD node, HITEM owner) {
  const SymContextItems* c = SymContext();
  WORD h;
  if (c->windowObject && owner != c->windowObject && Encloses(owner, c->windowObject)) {
    h = CmpNewOperator(OP_GETPARENTHWNDBYHITEM, {}, RDC_HANDLE);
    SetDword(N(h), pnBoundItem, owner);
  } else if (c->windowObject && owner != c->windowObject && Encloses(c->windowObject, owner)) {
    // A child window of the current one, reached down through the control ids.
    h = CmpNewOperator(OP_GETFHNDCUR, {}, RDC_HANDLE);
    SetDword(N(h), pnBoundItem, owner);
    SetWord(N(h), pnDataOffset, AttrGetDlgItem(owner));
  } else if (c->mdiWindow && owner == c->mdiWindow) {
    h = CmpNewOperator(OP_GETHWNDMDI, {}, RDC_HANDLE);
  } else {
    h = CmpNewOperator(OP_GETHITEMHND, {}, RDC_HANDLE);
    SetDword(N(h), pnBoundItem, owner);
  }
  SetWord(N(h), pnSourcePos, (WORD)Pos(node));
  if (g_runtimeChecks) {
    WORD check = CmpNewOperator(OP_CHECKWINDOWHITEM, {h}, RDC_HANDLE);
    SetDword(N(check), pnBoundItem, owner);
    h = check;
  }
  return h;
}

// The access kind of a bound name in the current context; handle gets the handle child of an
// access through another window (0 otherwise).
int AccessKind(WORD node, HITEM templateScope, WORD* handle, WORD* offset) {
  *handle = 0;
  BYTE sc = GetByte(N(node), pnStorageClass);
  HITEM scope = GetDword(N(node), pnScopeItem);
  const SymContextItems* c = SymContext();
  WORD given = GetWord(N(node), pnHandleQualifier);
  if (given) {
    if (sc == SC_LOCAL) CmpBindError(Pos(node), 3183);
    if (GetWord(N(node), pnNameRefFlags) & NRF_HANDLE_ONLY) {
      if (sc != SC_WINDOW) CmpBindError(Pos(node), 3147);
      WORD v = CmpNewOperator(OP_GETITEMVIASYMANDHWND, {given}, RDC_HANDLE);
      BYTE e[SYM_ENTRY_COPY];
      const char* name = (const char*)N(GetWord(N(node), pnNameText));
      SetWord(N(v), pnDataOffset, SymFindInScope(name, scope, e) ? SymCurrentNumber() : 0);
      *handle = v;
      return AK_IND;
    }
    if (sc == SC_INSTANCE) {
      if (!IsWindowKind(ObjectKind(OutlItemType(templateScope)))) CmpBindError(Pos(node), 3164);
      *handle = given;
      if (g_runtimeChecks) {
        // The window must be of the class or derived from it.
        *handle = CmpNewOperator(OP_CHECKWINDOWHITEM, {given}, RDC_HANDLE);
        SetDword(N(*handle), pnBoundItem, templateScope);
        SetByte(N(*handle), pnOperand, 3);
      }
      return AK_CLSIND;
    }
    WORD h = given;
    HITEM owner = templateScope ? templateScope : scope;
    if ((GetWord(N(node), pnNameRefFlags) & NRF_MDI_HANDLE) && InMdiWindow(owner)) {
      // The MDI window's handle does not reach the windows of its contents.
      char name[64] = "";
      SymNameOfItem(owner, name, sizeof name);
      CmpBindErrorStr(Pos(node), 3155, name);
    }
    if (g_runtimeChecks) {
      h = CmpNewOperator(OP_CHECKWINDOWHITEM, {given}, RDC_HANDLE);
      SetDword(N(h), pnBoundItem, templateScope);
    }
    *handle = h;
    return AK_IND;
  }
  switch (sc) {
    case SC_LOCAL: return AK_FUNL;
    case SC_PARAMETER: return AK_FUNP;
    case SC_GLOBAL: return AK_GLO;
    case SC_SQL: return AK_SQL;
    case SC_INSTANCE: {
      HITEM current = c->cls ? c->cls : ClsGetItemClass(c->windowObject, FALSE);
      if (!current && c->windowObject) current = ClsGetItemClass(c->windowObject, TRUE);
      if (!current) CmpBindError(Pos(node), 3129);
      WORD inside = 0;
      if (!ClsBaseOffset(current, scope, FALSE, &inside)) {
        char a[64], b[64];
        ClsGetClassName(current, a, sizeof a);
        ClsGetClassName(scope, b, sizeof b);
        CmpBindErrorStr2(Pos(node), c->cls ? 3133 : 3131, a, b);
      }
      *offset = (WORD)(*offset + inside);
      return AK_CLS;
    }
    default: break;
  }
  HITEM owner = templateScope ? templateScope : scope;
  if (!templateScope && (owner == c->topWindow || owner == c->windowObject))
    return sc == SC_WINDOW_PARAMETER && CmpIsReceiveType(GetWord(N(node), pnSymbolType)) ? AK_PTR : AK_CUR;
  *handle = HandleOf(node, owner);
  return AK_IND;
}

// The read access of a bound name.
WORD ElementMemberAccess(WORD node, WORD value);

WORD BuildRead(WORD node, HITEM templateScope) {
  BYTE* n = N(node);
  if (g_elementMembers.count(node)) {
    WORD flags = GetWord(n, pnRefFlags);
    if (flags & SYMF_ARRAY) CmpBindError(Pos(node), 3427);
    if (GetByte(n, pnDataClass) == RDC_OBJECT) CmpBindErrorStr(Pos(node), 3160, NameText(node));
    return ElementMemberAccess(node, 0);
  }
  WORD type = GetWord(n, pnSymbolType);
  bool array = GetWord(n, pnRefFlags) & SYMF_ARRAY;
  BYTE result = 0;
  int kind = ReadKind(node, type, GetByte(n, pnDataClass), array, &result);
  if (kind < 0) {
    if (GetWord(n, pnHandleQualifier)) {
      // A window of an MDI window is not reached through the MDI window's handle.
      bool mdiChild = InMdiWindow(GetDword(n, pnBoundItem));
      CmpBindErrorStr(Pos(node), mdiChild ? 3155 : 3186, (const char*)N(GetWord(n, pnNameText)));
    }
    WORD t = CmpNewOperator(OP_GETHITEM, {}, RDC_TEMPLATE);
    SetDword(N(t), pnBoundItem, GetDword(n, pnBoundItem));
    SetWord(N(t), pnSourcePos, (WORD)Pos(node));
    return t;
  }
  WORD offset = GetWord(n, pnDataOffset), handle = 0;
  int access;
  auto member = g_members.find(node);
  if (member != g_members.end()) {
    // Read where the object lives, at the object's offset plus the member's.
    WORD object = member->second;
    WORD objectOffset = GetWord(N(object), pnDataOffset);
    access = AccessKind(object, templateScope, &handle, &objectOffset);
    offset = (WORD)(offset + objectOffset);
  } else {
    access = AccessKind(node, templateScope, &handle, &offset);
  }
  // A control is reached by the control id the compile has given it by now (a column named
  // by its number carries its id already).
  if (kind == VAL_CHECK || kind == VAL_FDAT || kind == VAL_FHND || kind == VAL_FNUM || kind == VAL_FSTR ||
      kind == VAL_SCROLL) {
    HITEM bound = GetDword(n, pnBoundItem);
    if (bound && OutlItemType(bound) == type) offset = AttrGetDlgItem(bound);
  }
  if (access == AK_PTR) {
    // A receive window parameter holds the address of the caller's variable: read it first.
    handle = CmpNewOperator(OP_GETVPTRCUR, {}, RDC_TEMPLATE);
    SetWord(N(handle), pnDataOffset, offset);
    SetWord(N(handle), pnSourcePos, (WORD)Pos(node));
  }
  BYTE op = CmpAccessOpcode(kind, access);
  if (!op) CmpBindError(Pos(node), 3140);
  WORD a = handle ? CmpNewOperator(op, {handle}, result) : CmpNewOperator(op, {}, result);
  BYTE* an = N(a);
  memcpy(an + pnBoundItem, n + pnBoundItem, pnHeaderSize - pnBoundItem);
  SetWord(an, pnSourcePos, (WORD)Pos(node));
  SetWord(an, pnDataOffset, offset);
  SetByte(an, pnDataClass, result);
  SetByte(an, pnCheckClass, (BYTE)access);   // the access kind, for the put that may follow
  SetByte(an, pnOperand, (BYTE)kind);
  return a;
}

bool IsTableKind(WORD kind) {
  return kind == ITYP_TableWindow || kind == ITYP_ChildTable || kind == ITYP_LumoraTableWindow ||
         kind == ITYP_LumoraChildTable;
}

// A table column by number: "table#n".
WORD BindColumn(WORD node, WORD q) {
  HITEM table = GetDword(N(q), pnBoundItem);
  if (Kind(q) != PNK_NAME || !IsTableKind(ObjectKind(GetWord(N(q), pnSymbolType)))) CmpBindError(Pos(node), 3150);
  WORD number = GetWord(N(node), pnNameText);
  double v = NumToDouble(N(GetWord(N(number), pnValueOffset)));
  if (!(v >= 1 && v <= 32767)) CmpBindError(Pos(node), 3149);
  int n = (int)v;
  BYTE cls = RDC_STRING;
  int i = 0;
  for (HITEM c = OutlGetFirstChild(OutlFindChild(table, ITYP_TableContents, FALSE)); c; c = OutlGetNextSibling(c))
    if (OutlItemType(c) == ITYP_TableColumn && ++i == n) cls = CmpItemDataClass(c, nullptr);
  BYTE* p = N(node);
  SetDword(p, pnBoundItem, table);
  SetDword(p, pnScopeItem, table);
  SetWord(p, pnSymbolType, ITYP_TableColumn);
  SetByte(p, pnStorageClass, SC_WINDOW);
  SetWord(p, pnDataOffset, (WORD)(32767 + n));
  SetByte(p, pnDataClass, cls ? cls : (BYTE)RDC_STRING);
  SetByte(p, pnBound, 1);
  return node;
}

// Among all symbols of the name, the window variables and child windows (storage class 3) that a
// reference qualified by a window handle alone may mean; they must agree in type and class.
void LookupHandleOnly(WORD node, const char* name, Symbol* s) {
  int found = 0;
  BYTE e[SYM_ENTRY_COPY];
  for (BOOL more = SymLookupFirst(name, e); more; more = SymLookupNext(name, e)) {
    if ((GetWord(e, entFlags) & SYMF_STORAGE) != SC_WINDOW) continue;
    if (found++ == 0) {
      memcpy(s->entry, e, SYM_ENTRY_COPY);
      continue;
    }
    if (GetWord(e, entType) != s->type() || e[entClass] != s->dataClass())
      CmpBindErrorStr(Pos(node), 3134, name);
  }
  if (!found) CmpBindErrorStr(Pos(node), 3135, name);
}

WORD ResolveName(WORD node, HITEM* templateScope, WORD enclosing);
BYTE BindElement(WORD subscript, WORD* array, WORD* index);
WORD BindIndex(WORD subscript);

// A member name of a functional-class object (or of the objects of an array): looked up in the
// class of the object's item, its data offset that inside the object's data.
void BindMember(WORD node, HITEM object) {
  HITEM cls = ClsGetItemClass(object, FALSE);
  if (!cls) cls = ClsGetItemClass(object, TRUE);
  const char* name = NameText(node);
  Symbol m;
  if (!cls || !LookupName(node, name, cls, &m)) CmpBindErrorStr(Pos(node), 3111, name);
  ApplySymbol(node, m);
  WORD inside = 0;
  if (m.scope() != cls) ClsBaseOffset(cls, m.scope(), FALSE, &inside);
  SetWord(N(node), pnDataOffset, (WORD)(m.data() + inside));
}

// Whether a subscript indexes an array of functional-class objects.
bool IsObjectArray(WORD subscript) {
  HITEM scope = 0;
  WORD name = ResolveName(GetWord(N(subscript), pnArray), &scope, 0);
  return Kind(name) == PNK_NAME && GetByte(N(name), pnDataClass) == RDC_OBJECT &&
         (GetWord(N(name), pnRefFlags) & SYMF_ARRAY);
}

// A member of an element of an array of objects: looked up in the objects' class; read and
// written through the array, the index and the member's offset.
WORD BindElementMember(WORD node, WORD subscript) {
  HITEM scope = 0;
  WORD arrayName = ResolveName(GetWord(N(subscript), pnArray), &scope, 0);
  BindMember(node, GetDword(N(arrayName), pnBoundItem));
  WORD array = BuildRead(arrayName, scope);
  WORD index = BindIndex(subscript);
  g_elementMembers[node] = {array, index};
  return node;
}

// The OP_ARRAYOBJECTVAR node of a member of an array element, with the value to write, if any.
WORD ElementMemberAccess(WORD node, WORD value) {
  const auto& at = g_elementMembers[node];
  BYTE cls = GetByte(N(node), pnDataClass);
  BYTE offset[2];
  SetWord(offset, 0, GetWord(N(node), pnDataOffset));
  WORD c = PrsNewNode(pnHeaderSize, PNK_CONSTANT);
  WORD slot = CmpTreeAlloc(2);
  memcpy(N(slot), offset, 2);
  SetWord(N(c), pnValueOffset, slot);
  SetByte(N(c), pnValueSize, 2);
  WORD a = value ? CmpNewOperator(OP_ARRAYOBJECTVAR, {at.first, at.second, c, value}, 0)
                 : CmpNewOperator(OP_ARRAYOBJECTVAR, {at.first, at.second, c}, cls);
  // Bit 7 set reads the member, clear writes it.
  SetByte(N(a), pnOperand, (BYTE)(value ? cls : AOV_OBJECT | cls));
  SetWord(N(a), pnSourcePos, (WORD)Pos(node));
  return a;
}

// Resolves a name node (with its qualifier) and applies its symbol; the constant node of a
// folded constant, else the name node, bound, with the qualifying window in templateScope. A
// window-handle qualifier is kept as the bound handle in the name's handle-qualifier word.
// The names bound without a look-up: 0 for "__I", 1 for "__B", 2 for "MyValue", -1 for any
// other (most names differ at their first byte).
int SpecialName(const char* name) {
  if (name[0] == '_')
    return name[1] == '_' && (name[2] == 'I' || name[2] == 'B') && !name[3] ? (name[2] == 'B' ? 1 : 0) : -1;
  return name[0] == 'M' && strcmp(name, "MyValue") == 0 ? 2 : -1;
}

WORD ResolveName(WORD node, HITEM* templateScope, WORD enclosing) {
  *templateScope = 0;
  if (Kind(node) == PNK_PARENREF) return ResolveName(GetWord(N(node), pnInner), templateScope, enclosing);
  WORD qualifier = GetWord(N(node), pnQualifier);
  WORD q = 0;
  if (qualifier) {
    HITEM inner = 0;
    BYTE qk = Kind(qualifier);
    if (qk == PNK_NAME || qk == PNK_PARENREF) {
      q = ResolveName(qualifier, &inner, node);
      if (Kind(q) == PNK_NAME && GetWord(N(q), pnSymbolType) == ITYP_ClsObjFunction) {
        // A member of a functional-class object: looked up in the object's class.
        if (GetWord(N(q), pnRefFlags) & SYMF_ARRAY) CmpBindError(Pos(node), 3144);
        BindMember(node, GetDword(N(q), pnBoundItem));
        g_members[node] = q;
        *templateScope = inner;
        return node;
      }
      if (Kind(q) == PNK_NAME && GetByte(N(q), pnStorageClass) != SC_MYVALUE &&
          (ObjectKind(GetWord(N(q), pnSymbolType)) || ItypIsClassDef(GetWord(N(q), pnSymbolType))) &&
          !(GetWord(N(q), pnRefFlags) & SYMF_ARRAY)) {
        *templateScope = GetDword(N(q), pnBoundItem);
        q = 0;
      } else if (Kind(q) == PNK_CONSTANT) {
        CmpBindError(Pos(node), 3144);
      } else {
        q = BuildRead(q, inner);
      }
    } else if (qk == PNK_SUBSCRIPT && IsObjectArray(qualifier)) {
      return BindElementMember(node, qualifier);
    } else if (qk == PNK_SUBSCRIPT || qk == PNK_CALL) {
      q = CmpCheckNode(qualifier, 0, FALSE);
    } else {
      CmpBindError(Pos(node), 3144);
    }
    if (q && ClassOfNode(q) != RDC_HANDLE) CmpBindError(Pos(node), 3144);
    // A window handle qualifies the enclosing reference, or this name alone.
    WORD target = enclosing ? enclosing : node;
    if (q) {
      if (GetWord(N(target), pnHandleQualifier)) CmpBindError(Pos(node), 3146);
      SetWord(N(target), pnHandleQualifier, q);
      WORD flags = enclosing ? NRF_HANDLE : NRF_HANDLE | NRF_HANDLE_ONLY;
      if (Kind(qualifier) == PNK_NAME && strcmp(NameText(qualifier), "hWndMDI") == 0) flags |= NRF_MDI_HANDLE;
      SetWord(N(target), pnNameRefFlags, flags);
    }
  }
  if (GetWord(N(node), pnColumnFlag)) {
    if (!qualifier) CmpBindError(Pos(node), 3150);
    HITEM inner = 0;
    WORD t = ResolveName(qualifier, &inner, 0);
    *templateScope = 0;
    return BindColumn(node, t);
  }
  const char* name = NameText(node);
  Symbol s;
  const int special = SpecialName(name);
  if (special >= 0 && special <= 1 && !*templateScope) {
    // The SQL pseudo-variables: where they live is set by the SQL variable compile.
    BYTE* n = N(node);
    const SqlPseudo& v = g_sqlPseudo[special];
    SetByte(n, pnStorageClass, SC_SQL);
    SetWord(n, pnDataOffset, v.offset);
    SetByte(n, pnDataClass, v.dataClass);
    SetWord(n, pnSymbolType, v.dataClass == RDC_STRING ? ITYP_StringVar : v.dataClass == RDC_DATETIME ? ITYP_DateTimeVar
                           : v.dataClass == RDC_HANDLE ? ITYP_SqlHandleVar : ITYP_NumberVar);
    SetByte(n, pnBound, 1);
    return node;
  }
  if (special == 2 && !*templateScope) {
    const SymContextItems* c = SymContext();
    HITEM object = c->cls ? c->cls : c->windowObject;
    if (!object) CmpBindError(Pos(node), 3138);
    BYTE cls = CmpItemDataClass(object, nullptr);
    if (!cls) CmpBindError(Pos(node), 3140);
    BYTE* n = N(node);
    SetDword(n, pnBoundItem, object);
    SetWord(n, pnSymbolType, ObjectKind(OutlItemType(object)) ? ObjectKind(OutlItemType(object)) : OutlItemType(object));
    SetByte(n, pnStorageClass, SC_MYVALUE);
    SetByte(n, pnDataClass, cls);
    if (GetWord(n, pnSymbolType) == ITYP_TableColumn) SetWord(n, pnRefFlags, GetWord(n, pnRefFlags) | CMP_REF_COLUMN);
    SetByte(n, pnBound, 1);
    return node;
  }
  if (GetWord(N(node), pnNameRefFlags) & NRF_HANDLE_ONLY) LookupHandleOnly(node, name, &s);
  else if (!LookupName(node, name, *templateScope, &s)) CmpBindErrorStr(Pos(node), 3111, name);
  if (s.flags() & SYMF_CONSTANT)
    if (WORD c = FoldConstant(node, s)) return c;
  ApplySymbol(node, s);
  return node;
}

WORD BindReference(WORD node) {
  HITEM scope = 0;
  WORD r = ResolveName(node, &scope, 0);
  if (Kind(r) == PNK_CONSTANT) return r;
  if (GetByte(N(r), pnStorageClass) == SC_MYVALUE) {
    BYTE cls = GetByte(N(r), pnDataClass);
    BYTE result = 0;
    int kind = ReadKind(r, GetWord(N(r), pnSymbolType), cls, false, &result);
    WORD a = CmpNewOperator(CmpAccessOpcode(kind > 0 ? kind : VAL_VNUM, AK_CUR), {}, result);
    memcpy(N(a) + pnBoundItem, N(r) + pnBoundItem, pnHeaderSize - pnBoundItem);
    SetByte(N(a), pnDataClass, result);
    return a;
  }
  return BuildRead(r, scope);
}

// ---- operators ----------------------------------------------------------------------------------

WORD TruthValue(WORD node) {
  BYTE cls = ClassOfNode(node);
  if (cls == RDC_NUMBER) return node;
  if (cls == RDC_STRING || cls == RDC_HANDLE || cls == RDC_DATETIME) {
    WORD c = CmpNewOperator(OP_CNVTOBOOLEAN, {node}, RDC_NUMBER);
    SetByte(N(c), pnOperand, cls);
    SetWord(N(c), pnSourcePos, (WORD)Pos(node));
    return c;
  }
  CmpBindError(Pos(node), 3101);
}

// The return class of the enclosing function of the current item (Number when none).
BYTE ExpectedReturnClass() {
  for (HITEM a = CmpCurrentItem(); a; a = OutlGetParent(a)) {
    if (OutlItemType(a) != ITYP_IntFunName) continue;
    HITEM r = OutlGetFirstChild(OutlFindChild(a, ITYP_IntReturns, FALSE));
    if (r) return CmpTypeDataClass(OutlItemType(r), nullptr);
  }
  return RDC_NUMBER;
}

WORD CheckOperator(WORD node) {
  int count = GetByte(N(node), pnChildCount);
  for (int i = 0; i < count; i++) SetChild(node, i, CmpCheckNode(Child(node, i), 0, FALSE));
  BYTE op = GetByte(N(node), pnOpcode);
  BYTE l = count > 0 ? ClassOfNode(Child(node, 0)) : 0;
  BYTE r = count > 1 ? ClassOfNode(Child(node, 1)) : 0;
  BYTE result = RDC_NUMBER;
  switch (GetByte(N(node), pnCheckClass)) {
    case PCC_LOGICAL: break;
    case PCC_ARITHMETIC:
      if (op == OP_PLUS && ((l == RDC_NUMBER && r == RDC_DATETIME) || (l == RDC_DATETIME && r == RDC_NUMBER))) {
        if (l == RDC_NUMBER) {
          WORD t = Child(node, 0);
          SetChild(node, 0, Child(node, 1));
          SetChild(node, 1, t);
        }
        op = OP_PLUSDATE;
        result = RDC_DATETIME;
      } else if (op == OP_SUBTRACT && l == RDC_DATETIME && r == RDC_NUMBER) {
        op = OP_SUBTRACTDATE;
        result = RDC_DATETIME;
      } else if (op == OP_SUBTRACT && l == RDC_DATETIME && r == RDC_DATETIME) {
        op = OP_SUBTRACTDATEDATE;
      } else if (l != RDC_NUMBER || r != RDC_NUMBER) {
        CmpBindError(Pos(node), 3100);
      }
      break;
    case PCC_COMPARISON:
      if (l != r) CmpBindError(Pos(node), 3102);
      if (l == RDC_STRING) op = (BYTE)(op + 6);
      else if (l == RDC_DATETIME) op = (BYTE)(op + 12);
      else if (l == RDC_HANDLE) {
        op = (BYTE)(op + 18);
        if (op != OP_EQH && op != OP_NOTEQH) CmpBindError(Pos(node), 3102);
      } else if (l != RDC_NUMBER) {
        CmpBindError(Pos(node), 3102);
      }
      SetWord(N(node), pnRefFlags, SYMF_BOOLEAN);
      break;
    case PCC_CONCAT:
      if (l != RDC_STRING || r != RDC_STRING) CmpBindError(Pos(node), 3103);
      result = RDC_STRING;
      break;
    case PCC_NEGATION:
      if (l != RDC_NUMBER) CmpBindError(Pos(node), 3121);
      break;
    case PCC_RETURN: {
      BYTE want = ExpectedReturnClass();
      if (l != want) CmpBindError(Pos(node), 3127);
      op = want == RDC_STRING ? OP_PUTRETURNSTR : want == RDC_HANDLE ? OP_PUTRETURNHAN
         : want == RDC_DATETIME ? OP_PUTRETURNDAT : OP_PUTRETURNNUM;
      result = 0;
      break;
    }
    default: break;
  }
  SetByte(N(node), pnOpcode, op);
  CmpSetResultClass(node, result);
  return node;
}

// AND / OR: a chain of the same operator on the left becomes one node with all the operands.
WORD CheckAndOr(WORD node) {
  BYTE op = GetByte(N(node), pnOpcode);
  int count = 1;
  for (WORD left = node; Kind(left) == PNK_ANDOR && GetByte(N(left), pnOpcode) == op; left = Child(left, 0)) count++;
  // The operands in the new node first (the leftmost, then the right operands from the
  // innermost out), then each bound in that order.
  WORD flat = PrsNewOperatorNode(count, PCC_LOGICAL, op);
  SetWord(N(flat), pnSourcePos, (WORD)Pos(node));
  WORD left = node;
  for (int i = count - 1; i > 0; i--, left = Child(left, 0)) SetChild(flat, i, Child(left, 1));
  SetChild(flat, 0, left);
  for (int i = 0; i < count; i++) SetChild(flat, i, CmpCheckNode(Child(flat, i), RDC_NUMBER, TRUE));
  CmpSetResultClass(flat, RDC_NUMBER);
  return flat;
}

// ---- subscripts and assignments -----------------------------------------------------------------

// The bound array name of a subscript (a name node bound to an array symbol).
WORD ArrayName(WORD subscript, HITEM* scope) {
  WORD name = GetWord(N(subscript), pnArray);
  WORD r = ResolveName(name, scope, 0);
  if (Kind(r) != PNK_NAME || !(GetWord(N(r), pnRefFlags) & SYMF_ARRAY)) CmpBindError(Pos(subscript), 3105);
  return r;
}

WORD BindIndex(WORD subscript) {
  WORD cell = GetWord(N(subscript), pnFirstIndex);
  WORD index = CmpCheckNode(GetWord(N(cell), pnCellExpr), RDC_NUMBER, FALSE);
  if (ClassOfNode(index) != RDC_NUMBER) CmpBindError(Pos(index), 3106);
  return index;
}

// The element class of a subscript, the read of its array as a handle and its bound index.
BYTE BindElement(WORD subscript, WORD* array, WORD* index) {
  HITEM scope = 0;
  WORD name = ArrayName(subscript, &scope);
  BYTE element = GetByte(N(name), pnDataClass);
  if (element == RDC_OBJECT) CmpBindErrorStr(Pos(subscript), 3160, NameText(name));
  *array = BuildRead(name, scope);
  *index = BindIndex(subscript);
  return element;
}

WORD BindSubscript(WORD node) {
  WORD array = 0, index = 0;
  BYTE element = BindElement(node, &array, &index);
  BYTE op = element == RDC_STRING ? OP_GETARRAYSTR : element == RDC_HANDLE ? OP_GETARRAYHAN
          : element == RDC_DATETIME ? OP_GETARRAYDAT : OP_GETARRAYNUM;
  WORD g = CmpNewOperator(op, {array, index}, element);
  SetWord(N(g), pnSourcePos, (WORD)Pos(node));
  return g;
}

// The put kind of an assignment target by its symbol type; 0 when it cannot be written.
int PutKind(WORD type, BYTE dataClass) {
  WORD kind = ObjectKind(type);
  if (!kind) {
    switch (CmpTypeDataClass(type, nullptr)) {
      case RDC_NUMBER: return CmpPutKind(VAL_VNUM);
      case RDC_DATETIME: return CmpPutKind(VAL_VDAT);
      case RDC_HANDLE: return CmpPutKind(VAL_VHAN);
      case RDC_STRING: return CmpPutKind(VAL_VSTR);
      default: return 0;
    }
  }
  switch (kind) {
    case ITYP_Field: case ITYP_MultilineText: case ITYP_TableColumn: case ITYP_ComboBox: case ITYP_SpinField:
      return dataClass == RDC_NUMBER ? CmpPutKind(VAL_FNUM) : dataClass == RDC_STRING ? CmpPutKind(VAL_FSTR)
           : dataClass == RDC_DATETIME ? CmpPutKind(VAL_FDAT) : 0;
    case ITYP_RadioButton: case ITYP_CheckBox: case ITYP_OptButton: return CmpPutKind(VAL_CHECK);
    case ITYP_HorizScrollBar: case ITYP_VertScrollBar: return CmpPutKind(VAL_SCROLL);
    default: return 0;
  }
}

bool IsSql(WORD node) { return GetByte(N(node), pnStorageClass) == SC_SQL; }

WORD BindAssignment(WORD node) {
  WORD target = GetWord(N(node), pnTarget);
  BYTE k = Kind(target);
  if (k == PNK_SUBSCRIPT) {
    WORD array = 0, index = 0;
    BYTE element = BindElement(target, &array, &index);
    WORD value = CmpCheckNode(GetWord(N(node), pnExpression), element, FALSE);
    if (ClassOfNode(value) != element) CmpBindError(Pos(node), 3109);
    BYTE op = element == RDC_STRING ? OP_PUTARRAYSTR : element == RDC_HANDLE ? OP_PUTARRAYHAN
            : element == RDC_DATETIME ? OP_PUTARRAYDAT : OP_PUTARRAYNUM;
    WORD p = CmpNewOperator(op, {array, index, value}, 0);
    SetWord(N(p), pnSourcePos, (WORD)Pos(node));
    return p;
  }
  if (k != PNK_NAME && k != PNK_PARENREF) CmpBindError(Pos(target), 3013);
  HITEM scope = 0;
  WORD name = ResolveName(target, &scope, 0);
  if (Kind(name) == PNK_CONSTANT) CmpBindError(Pos(node), 3109);
  WORD flags = GetWord(N(name), pnRefFlags);
  if (flags & SYMF_ARRAY) CmpBindError(Pos(target), 3427);
  BYTE cls = GetByte(N(name), pnDataClass);
  BOOL boolean = (flags & SYMF_BOOLEAN) || CmpIsBooleanType(GetWord(N(name), pnSymbolType));
  WORD value = CmpCheckNode(GetWord(N(node), pnExpression), cls, boolean);
  if (g_elementMembers.count(name)) {
    if (cls == RDC_OBJECT) CmpBindErrorStr(Pos(target), 3160, NameText(name));
    if (ClassOfNode(value) != cls) CmpBindError(Pos(node), 3109);
    return ElementMemberAccess(name, value);
  }
  if (ClassOfNode(value) != cls && !IsSql(name) && !IsSql(value)) CmpBindError(Pos(node), 3109);
  int put = PutKind(GetWord(N(name), pnSymbolType), cls);
  if (!put) CmpBindError(Pos(node), 3109);
  WORD read = BuildRead(name, scope);   // the access kind and the handle of the write
  int access = GetByte(N(read), pnCheckClass);
  BYTE op = CmpAccessOpcode(put, access);
  if (!op) CmpBindError(Pos(node), 3109);
  WORD handle = GetByte(N(read), pnChildCount) ? Child(read, 0) : 0;
  WORD p = handle ? CmpNewOperator(op, {handle, value}, 0) : CmpNewOperator(op, {value}, 0);
  memcpy(N(p) + pnBoundItem, N(read) + pnBoundItem, pnHeaderSize - pnBoundItem);
  SetWord(N(p), pnSourcePos, (WORD)Pos(node));
  SetByte(N(p), pnOperand, (BYTE)put);
  return p;
}

}  // namespace

WORD CmpBindName(WORD node, HITEM* templateScope, WORD enclosing) { return ResolveName(node, templateScope, enclosing); }
WORD CmpWindowHandleOf(WORD node, HITEM owner) { return HandleOf(node, owner); }

BOOL CmpBindObjectElement(WORD subscript, HITEM* objects, WORD* array, WORD* index) {
  if (Kind(subscript) != PNK_SUBSCRIPT || !IsObjectArray(subscript)) return FALSE;
  HITEM scope = 0;
  WORD name = ResolveName(GetWord(N(subscript), pnArray), &scope, 0);
  *objects = GetDword(N(name), pnBoundItem);
  *array = BuildRead(name, scope);
  *index = BindIndex(subscript);
  return TRUE;
}
WORD CmpBindAccess(WORD node, HITEM templateScope) { return BuildRead(node, templateScope); }
BOOL CmpBindLookup(WORD node, const char* name, HITEM templateScope, BYTE* entry) {
  Symbol s;
  if (!LookupName(node, name, templateScope, &s)) return FALSE;
  memcpy(entry, s.entry, SYM_ENTRY_COPY);
  return TRUE;
}

WORD CmpCheckNode(WORD node, BYTE wanted, BOOL truthValue) {
  WORD out = node;
  switch (Kind(node)) {
    case PNK_OPERATOR:
      out = CheckOperator(node);
      break;
    case PNK_NAME:
    case PNK_PARENREF:
      out = BindReference(node);
      break;
    case PNK_SUBSCRIPT:
      out = BindSubscript(node);
      break;
    case PNK_CALL:
      out = CmpBindCall(node);
      break;
    case PNK_ASSIGNMENT:
      out = BindAssignment(node);
      break;
    case PNK_CONSTDEF: {
      WORD name = GetWord(N(node), pnConstName);
      HITEM item = GetDword(N(name), pnBoundItem);
      BYTE cls = CmpItemDataClass(item, nullptr);
      WORD value = CmpCheckNode(GetWord(N(node), pnExpression), cls, CmpIsBooleanType(OutlItemType(item)));
      if (ClassOfNode(value) != cls) CmpBindError(Pos(node), 3184);
      out = value;
      break;
    }
    case PNK_ANDOR:
      out = CheckAndOr(node);
      break;
    case PNK_NOT: {
      WORD child = CmpCheckNode(Child(node, 0), RDC_NUMBER, TRUE);
      SetChild(node, 0, child);
      SetByte(N(node), pnKind, PNK_OPERATOR);
      CmpSetResultClass(node, RDC_NUMBER);
      break;
    }
    case PNK_MEMBERREF:
      CmpBindError(Pos(node), 3144);
    default:
      break;
  }
  (void)wanted;
  if (truthValue && ClassOfNode(out) != RDC_NUMBER) out = TruthValue(out);
  return out;
}

HGLOBAL CmpBindParseTree(HGLOBAL tree, BYTE* dataClass, BOOL truthValue) {
  BYTE* area = CmpTreeArea();
  if (!tree || !area) CmpThrow(3206);
  g_members.clear();
  g_elementMembers.clear();
  WORD root = CmpCheckNode(GetWord(area, thRoot), 0, truthValue);
  HGLOBAL out = EmitFinishBlock(root, GetWord(area, thTemps));
  if (dataClass) *dataClass = ClassOfNode(root);
  return out;
}

BYTE CmpGetBlockResultType(const BYTE* block, BOOL* longString) {
  if (longString) *longString = FALSE;
  if (!block) return 0;
  const BYTE* root = block + GetWord(block, thRoot);
  if (longString) *longString = (GetWord(root, pnRefFlags) & SYMF_LONGSTRING) != 0;
  return root[pnDataClass];
}
