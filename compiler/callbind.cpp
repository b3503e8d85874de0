// Function call binding: the callee (built-in, external or internal function), the parameter
// descriptors, the window-creation built-ins' window parameters, handle coercion, receive
// arguments with their copy-back, the conversions at calls of built-in and external functions,
// the function reference and the result conversion.
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "compiler/binder.h"
#include "compiler/clsmodel.h"
#include "compiler/datatypes.h"
#include "compiler/scope.h"
#include "compiler/symtab.h"
#include "compiler/syscat.h"
#include "outline/attr.h"
#include "outline/inherit.h"
#include "outline/itype.h"
#include "outline/tree.h"
#include "platform/win/kernel/kernel.h"
#include "platform/vantor/number.h"

namespace {

// The FN_ numbers are compared with Callee::number only when the kind is BUILTIN, because for an
// external function the same field holds an export ordinal that could have the same value.
enum : WORD {
  FN_CREATEWINDOW = 28, FN_MODALDIALOG = 46, FN_SENDCLASSMESSAGE = 281, FN_SENDCLASSMESSAGENAMED = 444, FN_CREATEWINDOWFROMSTR = 546, FN_MODALDIALOGFROMSTR = 560,
  EXT_LPSTR = 34, EXT_ARRAY = 54, CMP_MAX_PARAMS = 74,
};
enum : BYTE {
  OP_CNVUNLOCKUNREF = 240, OP_CNVHSTRINGHSTRING = 198, OP_CNVHSTRINGSTR = 188,
  OP_CNVHANDLEHAN = 187, OP_CNVDATETIMEDAT = 186, OP_CNVTEMPLATEHITEM = 189, OP_CNVDWORDNUM = 192,
  OP_FUNSETLATE = 216, OP_FUNSETIND = 215, OP_FUNSETCLS = 217, OP_FUNSETCLSIND = 218, OP_INTFUNSETCLSARRAY = 239,
  OP_INTFUNSETCLSOBJECT = 241, OP_ARRAYUDVADDR = 238,
};

// Nodes are passed around as WORD numbers and turned into pointers at the moment of access. No
// function here keeps a node pointer across a call that allocates in the tree, and text needed
// later is copied first.
BYTE* N(WORD node) { return PrsNodePtr(node); }
BYTE Kind(WORD node) { return GetByte(N(node), pnKind); }
int Pos(WORD node) { return GetWord(N(node), pnSourcePos); }
BYTE ClassOf(WORD node) { return GetByte(N(node), pnDataClass); }
// Yields 0 for names and constants, so the opcode range tests below fail for them without a
// separate kind test.
BYTE Opcode(WORD node) { return Kind(node) == PNK_OPERATOR ? GetByte(N(node), pnOpcode) : 0; }

// CmpParamDesc.
struct Param {
  BYTE dataClass = 0;
  WORD extType = 0;
  WORD itemType = 0;
  HITEM item = 0;
  bool array = false, receive = false, boolean = false, windowParameter = false;
};

// Describes a parameter or return item from its declaration. extType stays 0 for internal
// functions, whose arguments are passed without a conversion, and window parameters get theirs
// later in CmpBindCall.
Param ParamOfItem(HITEM item, bool external) {
  Param p;
  p.item = item;
  p.itemType = OutlItemType(item);
  p.dataClass = CmpItemDataClass(item, nullptr);
  p.receive = CmpIsReceiveType(p.itemType);
  p.boolean = CmpIsBooleanType(p.itemType);
  char name[64];
  BOOL array = FALSE;
  WORD len = 0;
  const char* text = AttrGetItemValueText(item, ATTR_OWN, FALSE, &len);
  // The text is parsed for its array mark alone; the parsed name is dropped. An item without text
  // is parsed as an empty declaration.
  SymParseDeclaration(std::string(text ? text : "", len).c_str(), name, sizeof name, &array);
  p.array = array;
  if (external) {
    BYTE b[2] = {0, 0};
    AttrGet(item, ATAG_LIST, b, 2);
    p.extType = GetWord(b, 0);
    // The external type overrides the class derived from the item, so the argument is bound and
    // checked as a handle.
    if (p.extType == EXT_ARRAY) p.dataClass = RDC_HANDLE;
  }
  return p;
}

// Filled by BindCallee and then adjusted by CmpBindCall, which may append window parameters or
// switch the built-in number. templateScope is where the name was looked up, while scope is where
// it was found declared; they differ when a class inherits the function, and the offsets between
// the two are worked out from that pair. object and elementArray come from different branches and
// are not both set.
struct Callee {
  enum { BUILTIN, EXTERNAL, INTERNAL } kind = BUILTIN;
  HITEM item = 0;            // the function's item (0 for a built-in)
  HITEM library = 0;
  WORD number = 0;           // built-in number or export ordinal
  BYTE resultClass = 0;
  WORD resultExt = 0;
  bool lateBound = false;
  WORD symbol = 0;
  HITEM templateScope = 0;
  HITEM scope = 0;           // the scope the function is declared in
  WORD handle = 0;           // the window handle that qualifies the call
  WORD object = 0;           // the bound name of the object whose function is called
  WORD elementArray = 0, elementIndex = 0;   // or the array and index of its element
  std::vector<Param> params;
};

// Reads a built-in's signature, where each parameter is a pair of words: item type, then external
// type. The third parameter has its item type at spParams + 8 and its external type at spParams +
// 10. The array flag is left false, so an EXT_ARRAY parameter of a built-in goes through
// CoerceToHandle.
void Fill(Callee* c, const BYTE* list) {
  WORD count = GetWord(list, spCount);
  c->number = GetWord(list, spNumber);
  c->resultClass = CmpTypeDataClass(GetWord(list, spReturnType), nullptr);
  c->resultExt = GetWord(list, spReturnExt);
  if (c->resultExt == EXT_ARRAY) c->resultClass = RDC_HANDLE;
  c->params.reserve(c->params.size() + (count < SYM_EXT_PARAMS ? count : (WORD)SYM_EXT_PARAMS));
  for (WORD i = 0; i < count && i < SYM_EXT_PARAMS; i++) {
    Param p;
    p.itemType = GetWord(list, (WORD)(spParams + 4 * i));
    p.extType = GetWord(list, (WORD)(spParams + 4 * i + 2));
    p.dataClass = p.extType == EXT_ARRAY ? (BYTE)RDC_HANDLE : CmpTypeDataClass(p.itemType, nullptr);
    p.receive = CmpIsReceiveType(p.itemType);
    p.boolean = CmpIsBooleanType(p.itemType);
    c->params.push_back(p);
  }
}

// Resolves the callee in three steps: the qualifier settles the scope to search and the object,
// element or handle the call goes through; the name is looked up in that scope; the symbol's type
// then picks built-in, external or internal and loads the parameters. Failures throw, so a
// returned Callee is complete.
Callee BindCallee(WORD call) {
  Callee c;
  WORD name = GetWord(N(call), pnCallee);
  if (Kind(name) != PNK_NAME && Kind(name) != PNK_PARENREF) CmpBindErrorStr(Pos(call), 3112, "");
  if (Kind(name) == PNK_PARENREF) name = GetWord(N(name), pnInner);
  std::string text = (const char*)N(GetWord(N(name), pnNameText));
  WORD qualifier = GetWord(N(name), pnQualifier);
  c.lateBound = GetWord(N(name), pnLateBound) != 0;
  if (qualifier && Kind(qualifier) != PNK_NAME && Kind(qualifier) != PNK_PARENREF) {
    // A function of the objects of an array, called through one element; any other value
    // qualifying a call is a window handle alone.
    if (c.lateBound || !CmpBindObjectElement(qualifier, &c.templateScope, &c.elementArray, &c.elementIndex))
      CmpBindError(Pos(name), 3165);
  } else if (qualifier) {
    HITEM inner = 0;
    // The name node is passed as the enclosing node so that a window handle found in the qualifier
    // chain is stored on it. That is why pnHandleQualifier may be read only after this call.
    WORD q = CmpBindName(qualifier, &inner, name);
    if (Kind(q) == PNK_NAME && GetWord(N(q), pnSymbolType) == ITYP_ClsObjFunction) c.object = q;
    WORD qtype = Kind(q) == PNK_NAME ? GetWord(N(q), pnSymbolType) : 0;
    bool template_ = Kind(q) == PNK_NAME && (ClsTypeCanHaveClass(qtype) || ItypIsClassDef(qtype));
    if (!template_) CmpBindError(Pos(name), 3165);   // a handle alone qualifies no call
    // A late-bound call through a qualifier needs both a class as qualifier and a window handle;
    // the test further down covers the unqualified form, which needs a current class.
    if (c.lateBound && !ItypIsClassDef(qtype)) CmpBindError(Pos(name), 3166);
    c.handle = GetWord(N(name), pnHandleQualifier);
    if (c.lateBound && !c.handle) CmpBindError(Pos(name), 3168);
    c.templateScope = GetDword(N(q), pnBoundItem);
  } else if (c.lateBound && !SymContext()->cls) {
    CmpBindError(Pos(name), 3167);
  }
  BYTE entry[SYM_ENTRY_COPY];
  if (!CmpBindLookup(name, text.c_str(), c.templateScope, entry)) CmpBindErrorStr(Pos(name), 3112, text.c_str());
  // SymCurrentNumber takes no argument and refers to the symbol just looked up, so it is read
  // straight after the lookup.
  c.symbol = SymCurrentNumber();
  c.item = GetDword(entry, entItem);
  c.scope = GetDword(entry, entScope);
  WORD type = GetWord(entry, entType);
  WORD flags = GetWord(entry, entFlags);
  if (type == ITYP_ExtFunName && (flags & SYMF_BUILTIN)) {
    c.kind = Callee::BUILTIN;
    c.item = 0;
    BYTE list[SYM_EXT_SIZE] = {};
    FARPTR ext = (flags & SYMF_EXTENSION) ? SymExtensionOf(c.symbol) : 0;
    if (ext) {
      // The frozen extension holds as many parameter pairs as its count says.
      const BYTE* e = (const BYTE*)FarToNative(ext);
      WORD count = GetWord(e, spCount);
      // Clamping before the copy bounds both the read from the extension and the write to list.
      // With a count of 3, spParams + 12 bytes are copied and the rest of list stays zero.
      if (count > SYM_EXT_PARAMS) count = SYM_EXT_PARAMS;
      memcpy(list, e, spParams + 4u * count);
      SetWord(list, spCount, count);
    }
    else SymCatalogSignature(GetDword(entry, entData), list);
    Fill(&c, list);
  } else if (type == ITYP_ExtFunName) {
    c.kind = Callee::EXTERNAL;
    c.library = OutlGetParent(c.item);
    BYTE b[2] = {0, 0};
    AttrGet(OutlFindChild(c.item, ITYP_ExportOrdinal, FALSE), ATAG_INT, b, 2);
    c.number = GetWord(b, 0);
    // Ordinal 0 means that no usable ordinal was stored, and the call is refused because the
    // function reference carries nothing else to identify the export.
    if (!c.number) CmpBindErrorStr(Pos(name), 3117, text.c_str());
    if (HITEM r = OutlGetFirstChild(OutlFindChild(c.item, ITYP_ExtReturns, FALSE))) {
      Param rp = ParamOfItem(r, true);
      c.resultClass = rp.dataClass;
      c.resultExt = rp.extType;
    }
    for (HITEM p = OutlGetFirstChild(OutlFindChild(c.item, ITYP_ExtParameters, FALSE)); p; p = OutlGetNextSibling(p))
      c.params.push_back(ParamOfItem(p, true));
  } else if (type == ITYP_IntFunName) {
    c.kind = Callee::INTERNAL;
    HITEM r = OutlGetFirstChild(OutlFindChild(c.item, ITYP_IntReturns, FALSE));
    // An internal function that declares no return still has class Number. ClsCheckLateBoundCall
    // applies the same default, and the two must agree or late-bound calls would fail with 3127.
    c.resultClass = r ? CmpTypeDataClass(OutlItemType(r), nullptr) : (BYTE)RDC_NUMBER;
    for (HITEM p = OutlGetFirstChild(OutlFindChild(c.item, ITYP_IntParameters, FALSE)); p; p = OutlGetNextSibling(p))
      c.params.push_back(ParamOfItem(p, false));
  } else {
    CmpBindErrorStr(Pos(name), 3112, text.c_str());
  }
  return c;
}

// Tells whether an opcode reads something that can also be written, which is what a receive
// argument must be. The range 126 to 129 takes in the handle reads that CoerceToHandle writes, so
// an argument coerced there still passes this test.
bool IsVariableRead(BYTE op) {
  return (op >= 40 && op <= 67) || (op >= 96 && op <= 99) || (op >= 101 && op <= 106) || op == 113 ||
         op == 114 || op == 122 || op == 123 || (op >= 126 && op <= 129) || (op >= 207 && op <= 210);
}

// A handle parameter takes the window handle of what the argument names.
WORD CoerceToHandle(WORD arg, int number) {
  BYTE op = Opcode(arg);
  BYTE to = 0;
  switch (op) {
    case 101: case 103: case 105: case 113: case 122: to = OP_GETFHNDCUR; break;
    case 102: case 104: case 106: case 114: case 123: to = OP_GETFHNDIND; break;
    case OP_GETHITEM: to = OP_GETHITEMHND; break;
    default: break;
  }
  // The node is changed in place: the same operands now yield the window handle instead of the
  // value, and the result class and slot must follow the new opcode. Anything else must already be
  // a handle, or 3015 reports the argument's number.
  if (to) {
    SetByte(N(arg), pnOpcode, to);
    CmpSetResultClass(arg, RDC_HANDLE);
    return arg;
  }
  if (ClassOf(arg) != RDC_HANDLE) CmpBindErrorWord(Pos(arg), 3015, number);
  return arg;
}

// The copy-back of a receive argument: the put of the same variable whose last child is value.
WORD CopyBack(WORD arg, WORD value) {
  // Returns 0 when the read has no matching put. Otherwise the put takes the read's children plus
  // value at the end: an array read 98 with two children becomes put 132 with three. The children
  // are shared with the read, not cloned.
  BYTE put = CmpCounterpartOpcode(Opcode(arg));
  if (!put) return 0;
  int count = GetByte(N(arg), pnChildCount);
  WORD p = PrsNewOperatorNode(count + 1, 0, put);
  for (int i = 0; i < count; i++) SetWord(N(p), (WORD)(pnChildren + 2 * i), GetWord(N(arg), (WORD)(pnChildren + 2 * i)));
  SetWord(N(p), (WORD)(pnChildren + 2 * count), value);
  // Copying the header from pnBoundItem onward makes the put address the same storage as the read.
  // The value slot is then cleared, since the copied offset belongs to the read.
  memcpy(N(p) + pnBoundItem, N(arg) + pnBoundItem, pnHeaderSize - pnBoundItem);
  SetByte(N(p), pnValueSize, 0);
  SetWord(N(p), pnValueOffset, 0);
  return p;
}

// The bytes go to a slot of their own in the tree and the node keeps the slot's offset. The size
// is a byte, which limits the data to 255 bytes. Class 0 is used for raw data such as function
// references.
WORD Constant(const BYTE* value, BYTE size, BYTE dataClass) {
  WORD c = PrsNewNode(pnHeaderSize, PNK_CONSTANT);
  WORD slot = CmpTreeAlloc(size);
  memcpy(N(slot), value, size);
  SetWord(N(c), pnValueOffset, slot);
  SetByte(N(c), pnValueSize, size);
  SetByte(N(c), pnDataClass, dataClass);
  return c;
}

WORD NumberConstant(double v) {
  BYTE value[13];
  NumFromDouble(value, v);
  return Constant(value, 13, RDC_NUMBER);
}

std::string ClassText(HITEM cls) {
  char name[64];
  ClsGetClassName(cls, name, sizeof name);
  return name;
}

// The class of a class-based item: the one the compile stored, else the one it names.
HITEM ItemClass(HITEM item) {
  if (!item) return 0;
  HITEM cls = ClsGetItemClass(item, FALSE);
  return cls ? cls : ClsGetItemClass(item, TRUE);
}

// The class the code being compiled runs in: the current class, else the class of the current
// object; 0 outside both.
HITEM CurrentClass() {
  const SymContextItems* c = SymContext();
  return c->cls ? c->cls : ItemClass(c->windowObject);
}

// KorSendClassMessage and KorSendClassMessageNamed: the handler of the message is found now and
// the call passes its On item and the data offset of its class part before the message.
void RewriteClassMessage(WORD call, Callee* c, std::vector<WORD>* args) {
  bool named = c->number == FN_SENDCLASSMESSAGENAMED;
  // The count is checked on the source form: class, message and two more arguments when named,
  // three otherwise. Dropping the class name and adding two constants leaves five in both cases (4
  // - 1 + 2 and 3 + 2), and that is the count later compared with the signature.
  if (args->size() != (named ? 4u : 3u)) CmpBindError(Pos(call), 3110);
  HITEM target = 0;
  if (named) {
    WORD name = (*args)[0];
    // The class name is read as plain text from the unbound node and then removed from the list,
    // so it is never resolved as a variable.
    if (Kind(name) == PNK_NAME) target = ClsFindClassByName((const char*)N(GetWord(N(name), pnNameText)));
    if (!target) CmpBindErrorWord(Pos(name), 3130, 1);
    args->erase(args->begin());
  }
  WORD message = CmpCheckNode((*args)[0], RDC_NUMBER, FALSE);
  // The handler is looked up during compilation, so the message must have folded to a Number
  // constant. The bound node goes back into the list and passes through CmpCheckNode again in
  // CmpBindCall's loop.
  if (Kind(message) != PNK_CONSTANT || ClassOf(message) != RDC_NUMBER) CmpBindError(Pos(message), 3107);
  (*args)[0] = message;
  WORD number = (WORD)NumToDouble(N(GetWord(N(message), pnValueOffset)));
  HITEM on = 0;
  WORD offset = 0;
  const SymContextItems* ctx = SymContext();
  if (named) {
    HITEM current = CurrentClass();
    if (!current) CmpBindError(Pos(call), 3129);
    WORD inside = 0;
    if (!ClsBaseOffset(current, target, FALSE, &inside)) {
      std::string a = ClassText(current), b = ClassText(target);
      CmpBindErrorStr2(Pos(call), ctx->cls ? 3133 : 3131, a.c_str(), b.c_str());
    }
    if (!ClsFindMessageInClass(target, number, &on, &offset)) CmpBindError(Pos(call), 3136);
    // The handler's offset is relative to the named class, so the position of that class inside
    // the current one is added: 12 within a part that starts at 40 gives 52.
    offset = (WORD)(offset + inside);
  } else if (HITEM cls = ItemClass(ctx->windowObject)) {
    if (!ClsFindMessageInClass(cls, number, &on, &offset)) CmpBindError(Pos(call), 3136);
  } else {
    if (!ctx->cls) CmpBindError(Pos(call), 3129);
    HITEM foundIn = 0;
    // Inside a class the search covers the entries it derives from, not the class itself. Two
    // bases that lead to the same On item are accepted, and the later entry's offset is used; two
    // different On items are ambiguous and end in 2059.
    for (HITEM e = OutlGetFirstChild(ClsDerivedFromSection(ctx->cls)); e; e = OutlGetNextSibling(e)) {
      HITEM base = ClsBaseOfEntry(e);
      HITEM o = 0;
      WORD off = 0;
      if (!base || !ClsFindMessageInClass(base, number, &o, &off)) continue;
      if (foundIn && o != on) {
        std::string both = ClassText(foundIn) + ", " + ClassText(base);
        CmpBindErrorStr(Pos(call), 2059, both.c_str());
      }
      BYTE b[2] = {0, 0};
      AttrGet(e, ATAG_VAROFFSET, b, 2);
      foundIn = base;
      on = o;
      offset = (WORD)(off + GetWord(b, 0));
    }
    if (!foundIn) CmpBindError(Pos(call), 3137);
  }
  // Both values travel as Number constants in front of the message. A double holds any 32-bit item
  // exactly, so the conversion loses nothing.
  args->insert(args->begin(), {NumberConstant((double)on), NumberConstant(offset)});
}

}  // namespace

// EXT_ARRAY is decided first and ignores the class; a receive window parameter comes next and
// ignores the external type; the rest comes from the table. A String passed as type 34 gives
// opcode 163, or 159 when received, with size 4 in both cases.
BYTE CmpConversionOpcode(BYTE dataClass, WORD extType, BOOL receive, BOOL windowParameter, BYTE* size) {
  struct Row {
    BYTE cls;
    WORD ext;
    BYTE op, receiveOp, size;
  };
  static constexpr Row kRows[] = {
      {1, 22, 134, 134, 2}, {1, 23, 138, 138, 2}, {1, 24, 137, 137, 2}, {1, 25, 142, 142, 2},
      {1, 26, 145, 145, 2}, {1, 27, 143, 143, 4}, {1, 28, 140, 140, 4}, {1, 29, 141, 141, 4},
      {1, 30, 139, 139, 8}, {1, 31, 144, 144, 13}, {1, 38, 147, 147, 4}, {1, 39, 150, 150, 4},
      {1, 40, 149, 149, 4}, {1, 41, 154, 154, 4}, {1, 42, 157, 157, 4}, {1, 43, 155, 155, 4},
      {1, 44, 152, 152, 4}, {1, 45, 153, 153, 4}, {1, 46, 151, 151, 4}, {1, 47, 156, 156, 4},
      {2, 33, 162, 158, 4}, {2, 34, 163, 159, 4}, {2, 57, 160, 160, 4}, {2, 58, 164, 161, 4},
      {3, 35, 136, 136, 2}, {3, 36, 136, 136, 2}, {3, 55, 136, 136, 2}, {3, 51, 146, 146, 4},
      {3, 52, 146, 146, 4}, {3, 56, 146, 146, 4}, {4, 32, 135, 135, 13}, {4, 48, 148, 148, 4},
      {5, 53, 165, 165, 4},
  };
  BYTE s = 0, op = 0;
  if (extType == EXT_ARRAY) {
    op = 136;
    s = 2;
  } else if (receive && windowParameter) {
    op = 165;
    s = 4;
  } else {
    // The row of each class and external type (1 + its index, 0 none), the last when two match.
    static constexpr struct RowIndex {
      // Row numbers are stored plus one so that 0 can mean no row. A new row with class 6 or
      // above, or external type 64 or above, needs larger dimensions here and in the test below;
      // otherwise the constexpr constructor fails to compile.
      BYTE of[6][64];
      constexpr RowIndex() : of() {
        for (size_t i = 0; i < sizeof kRows / sizeof *kRows; i++) of[kRows[i].cls][kRows[i].ext] = (BYTE)(i + 1);
      }
    } kIndex;
    static_assert(sizeof kRows / sizeof *kRows < 256, "row numbers are bytes");
    if (dataClass < 6 && extType < 64) {
      if (BYTE i = kIndex.of[dataClass][extType]) {
        const Row& r = kRows[i - 1];
        op = receive ? r.receiveOp : r.op;
        s = r.size;
      }
    }
  }
  if (size) *size = s;
  return op;
}

// Looks in the table of variable accesses first, then in fixed opcode ranges: array reads and
// writes lie 34 apart (96 and 130), by-reference conversions and their reversals 20 apart (159 and
// 179).
BYTE CmpCounterpartOpcode(BYTE op) {
  // Variable reads and writes: every get kind against its put kind (the pairs made once).
  // Entry 0x100 + op marks an opcode found in the matrix (its counterpart may be 0).
  static const std::array<BYTE, 512> kPairs = [] {
    std::array<BYTE, 512> pairs{};
    auto pair = [&](BYTE from, BYTE to) {
      // The first pair recorded for an opcode wins, so the order of the kinds and access kinds in
      // the loops matters if an opcode turns up twice. Opcode 0 is skipped because it stands for
      // no access.
      if (from && !pairs[0x100 + from]) {
        pairs[from] = to;
        pairs[0x100 + from] = 1;
      }
    };
    for (int kind : {VAL_CHECK, VAL_FDAT, VAL_FNUM, VAL_FSTR, VAL_SCROLL, VAL_VDAT, VAL_VHAN, VAL_VNUM, VAL_VSTR}) {
      for (int access = AK_FUNL; access <= AK_PTR; access++) {
        BYTE get = CmpAccessOpcode(kind, access), put = CmpAccessOpcode(CmpPutKind(kind), access);
        pair(get, put);
        pair(put, get);
      }
    }
    return pairs;
  }();
  if (kPairs[0x100 + op]) return kPairs[op];
  if (op >= OP_GETARRAYDAT && op <= OP_GETARRAYSTR) return (BYTE)(op + 34);
  if (op >= OP_PUTARRAYDAT && op <= OP_PUTARRAYSTR) return (BYTE)(op - 34);
  // By-reference conversions and the conversions that copy them back.
  if (op >= 146 && op <= 161) return (BYTE)(op + 20);
  if (op >= 166 && op <= 181) return (BYTE)(op - 20);
  // These are the by-value string conversions. Their follow-up writes nothing to the variable, and
  // CmpBindCall queues it even though the argument is not received.
  if (op == 163 || op == 164) return OP_CNVUNLOCKUNREF;
  return 0;
}

// Binds the callee, rewrites special built-ins, binds and converts each argument, builds the
// function reference for the way the function is reached, and joins them in one call operator,
// wrapped in a result conversion where needed. values and copies grow in step, one entry per
// argument, with 0 where nothing follows the call.
WORD CmpBindCall(WORD node) {
  Callee c = BindCallee(node);
  std::vector<WORD> args;
  size_t cells = 0;
  for (WORD cell = GetWord(N(node), pnFirstArgument); cell; cell = GetWord(N(cell), pnCellNext)) cells++;
  args.reserve(cells);
  for (WORD cell = GetWord(N(node), pnFirstArgument); cell; cell = GetWord(N(cell), pnCellNext))
    args.push_back(GetWord(N(cell), pnCellExpr));
  if (c.params.size() > CMP_MAX_PARAMS) CmpBindError(Pos(node), 3153);
  // This must come before bound is sized, because the rewrite changes the number of arguments.
  if (c.kind == Callee::BUILTIN && (c.number == FN_SENDCLASSMESSAGE || c.number == FN_SENDCLASSMESSAGENAMED))
    RewriteClassMessage(node, &c, &args);
  std::vector<WORD> bound(args.size());
  size_t first = 0;
  bool windowCreation = c.kind == Callee::BUILTIN && (c.number == FN_CREATEWINDOW || c.number == FN_MODALDIALOG);
  if (windowCreation && !args.empty()) {
    // The first argument is bound early and without a wanted class, since its class decides the
    // rest: a template names the window now and so supplies its parameters, while any other value
    // turns the call into the from-string variant. The loop below reuses the bound node instead of
    // binding it twice.
    bound[0] = CmpCheckNode(args[0], 0, FALSE);
    first = 1;
    if (ClassOf(bound[0]) == RDC_TEMPLATE) {
      HITEM window = GetDword(N(bound[0]), pnBoundItem);
      for (HITEM p = OutlGetFirstChild(OutlFindChild(window, ITYP_WindowParameters, FALSE)); p; p = OutlGetNextSibling(p)) {
        Param wp = ParamOfItem(p, false);
        wp.windowParameter = true;
        // Passed as the run time holds them: Number, string handle, window handle, Date/Time.
        static const WORD kExt[] = {0, 31, 33, 35, 32};
        // The table is indexed by data class, so a String (2) gets type 33. Classes above
        // Date/Time get 0, which has no conversion row and ends in error 3113 unless the parameter
        // is received.
        wp.extType = wp.dataClass <= RDC_DATETIME ? kExt[wp.dataClass] : 0;
        c.params.push_back(wp);
      }
      if (c.params.size() > CMP_MAX_PARAMS) CmpBindError(Pos(node), 3153);
    } else {
      c.number = c.number == FN_CREATEWINDOW ? FN_CREATEWINDOWFROMSTR : FN_MODALDIALOGFROMSTR;
      if (args.size() >= 3) CmpBindError(Pos(node), 3154);
      if (!c.params.empty()) {
        c.params[0].dataClass = RDC_STRING;
        c.params[0].extType = EXT_LPSTR;
      }
    }
  }
  // Repeats the argument limit for calls that name the from-string built-ins directly, which skip
  // the block above.
  if (c.kind == Callee::BUILTIN && (c.number == FN_CREATEWINDOWFROMSTR || c.number == FN_MODALDIALOGFROMSTR) &&
      args.size() >= 3)
    CmpBindError(Pos(node), 3154);
  // Window parameters have been appended by now, so they count as required arguments. The equality
  // also keeps c.params[i] in range in the loop.
  if (args.size() != c.params.size()) CmpBindError(Pos(node), 3110);
  bool external = c.kind != Callee::INTERNAL;
  std::vector<WORD> values, copies;
  values.reserve(args.size());
  copies.reserve(args.size());
  for (size_t i = 0; i < args.size(); i++) {
    const Param& p = c.params[i];
    int number = (int)i + 1;
    // A truth value is requested only for parameters passed by value. A receive argument has to
    // stay a plain variable read, or it could not be written back.
    WORD a = i < first ? bound[i] : CmpCheckNode(args[i], p.dataClass, p.boolean && !p.receive);
    if (p.windowParameter && p.receive) {
      static const BYTE kAddress[][2] = {{AK_CUR, 228}, {AK_FUNL, 233}, {AK_GLO, 232}, {AK_IND, 229},
                                         {AK_CLS, 230}, {AK_CLSIND, 231}};
      BYTE address = 0;
      // The address opcode depends on the access kind kept in pnCheckClass. The limit of 96
      // excludes array elements and the other later reads, and access kinds absent from the table
      // also end in 3152.
      if (IsVariableRead(Opcode(a)) && Opcode(a) < 96)
        for (const auto& k : kAddress)
          if (GetByte(N(a), pnCheckClass) == k[0]) address = k[1];
      if (!address) CmpBindErrorWord(Pos(a), 3152, number);
      SetByte(N(a), pnOpcode, address);
      CmpSetResultClass(a, RDC_TEMPLATE);
      BYTE size = 0;
      WORD conv = CmpNewOperator(CmpConversionOpcode(RDC_TEMPLATE, 0, TRUE, TRUE, &size), {a}, RDC_TEMPLATE);
      values.push_back(conv);
      copies.push_back(0);
      continue;
    }
    if (p.dataClass == RDC_HANDLE && !p.array) {
      a = CoerceToHandle(a, number);
    } else {
      // Array and single value must match exactly in both directions. The reference flags are
      // consulted only for opcodes from 40 up, so other nodes count as single values.
      bool array = Opcode(a) >= 40 && (GetWord(N(a), pnRefFlags) & SYMF_ARRAY);
      if (ClassOf(a) != p.dataClass || array != p.array) CmpBindErrorWord(Pos(a), 3113, number);
    }
    if (p.receive) {
      BYTE op = Opcode(a);
      // These opcodes would fail the next test as well; testing them first gives them their own
      // message.
      if (op >= 220 && op <= 227) CmpBindError(Pos(a), 3185);
      if (!IsVariableRead(op)) CmpBindError(Pos(a), 3017);
    }
    WORD copy = 0;
    if (external) {
      BYTE size = 0;
      BYTE cnv = CmpConversionOpcode(ClassOf(a), p.extType, p.receive, p.windowParameter, &size);
      if (!cnv) CmpBindErrorWord(Pos(a), 3113, number);
      WORD conv = PrsNewOperatorNode(1, 0, cnv);
      SetWord(N(conv), pnChildren, a);
      SetWord(N(conv), pnSourcePos, (WORD)Pos(a));
      // The slot is one byte larger than the converted value, so a 13-byte Number takes 14, and
      // the size stored in the node includes that byte.
      WORD slot = CmpTreeAlloc((UINT)size + 1);
      SetWord(N(conv), pnValueOffset, slot);
      SetByte(N(conv), pnValueSize, (BYTE)(size + 1));
      SetByte(N(conv), pnDataClass, ClassOf(a));
      BYTE back = CmpCounterpartOpcode(cnv);
      if (back == OP_CNVUNLOCKUNREF) {
        copy = PrsNewOperatorNode(1, 0, back);
        SetWord(N(copy), pnChildren, conv);
      } else if (p.receive && back) {
        WORD b = PrsNewOperatorNode(1, 0, back);
        SetWord(N(b), pnChildren, conv);
        CmpSetResultClass(b, ClassOf(a));
        copy = CopyBack(a, b);
      }
      a = conv;
    } else if (p.receive) {
      // Without a conversion the argument node itself serves as the value that the put writes
      // back.
      copy = CopyBack(a, a);
      // A parameter of the caller is written into the caller's frame.
      static const BYTE kPrev[][2] = {{70, 195}, {77, 196}, {84, 193}, {91, 194}};
      if (copy)
        for (const auto& k : kPrev)
          if (Opcode(copy) == k[0]) SetByte(N(copy), pnOpcode, k[1]);
    }
    values.push_back(a);
    copies.push_back(copy);
  }

  // Child 0: the function reference.
  WORD ref;
  if (external) {
    // Seven bytes: library item, function number, result type. The library is 0 for a built-in.
    BYTE r[7];
    SetDword(r, 0, c.library);
    SetWord(r, 4, c.number);
    r[6] = (BYTE)c.resultExt;
    ref = Constant(r, 7, 0);
  } else {
    // Five bytes: the function's item and whether the call is a statement. The branches below wrap
    // this constant according to how the function's data is reached, and their order matters
    // because several conditions can hold at once. If none applies, the bare constant is the
    // reference.
    BYTE r[5];
    SetDword(r, 0, c.item);
    r[4] = GetByte(N(node), pnCallFlags) & PCF_STATEMENT ? 1 : 0;
    ref = Constant(r, 5, 0);
    const SymContextItems* ctx = SymContext();
    HITEM current = CurrentClass();
    auto check = [&](WORD h, BYTE kind) {
      if (!CmpBindRuntimeChecks()) return h;
      WORD w = CmpNewOperator(OP_CHECKWINDOWHITEM, {h}, RDC_HANDLE);
      SetDword(N(w), pnBoundItem, c.templateScope);
      SetByte(N(w), pnOperand, kind);
      return w;
    };
    WORD objectPart = 0;
    if (c.object || c.elementArray) {
      HITEM cls = ItemClass(c.templateScope);
      // A function inherited by the object's class works on its own class part, so that part's
      // offset is added to the object's: data at 120 with the part at 16 gives 136.
      if (cls && ItypIsClassDef(OutlItemType(c.scope))) ClsBaseOffset(cls, c.scope, FALSE, &objectPart);
    }
    // An object's function runs on the object's data and has its class as window item.
    BYTE classItem[4];
    SetDword(classItem, 0, c.object || c.elementArray ? ItemClass(c.templateScope) : 0);
    if (c.object) {
      // A function of a functional-class object: its data at the object's offset in the global
      // data (operand 1), the locals (2) or the current object (0).
      BYTE off[2];
      SetWord(off, 0, (WORD)(GetWord(N(c.object), pnDataOffset) + objectPart));
      ref = CmpNewOperator(OP_INTFUNSETCLSOBJECT, {ref, Constant(off, 2, 0), Constant(classItem, 4, 0)}, 0);
      BYTE storage = GetByte(N(c.object), pnStorageClass);
      SetByte(N(ref), pnOperand, storage == SC_GLOBAL ? 1 : storage == SC_LOCAL ? 2 : 0);
    } else if (c.elementArray) {
      // A function of an element of an array of objects: the element's address comes first.
      BYTE off[2];
      SetWord(off, 0, objectPart);
      WORD address = CmpNewOperator(OP_ARRAYUDVADDR, {c.elementArray, c.elementIndex}, 0);
      SetWord(N(address), pnValueOffset, CmpTreeAlloc(4));
      SetByte(N(address), pnValueSize, 4);
      ref = CmpNewOperator(OP_INTFUNSETCLSARRAY, {ref, address, Constant(off, 2, 0), Constant(classItem, 4, 0)}, 0);
    } else if (c.lateBound) {
      // The layout must stay in step with ClsCheckLateBoundCall: flag at 0, symbol at 1, return
      // class at 3, count at 4, arguments from 5. A Number array is stored as 0x81. With at most
      // 74 arguments the record is 79 bytes, which fits Constant's byte size.
      std::vector<BYTE> data = {(BYTE)(r[4]), 0, 0, c.resultClass, (BYTE)args.size()};
      SetWord(data.data(), 1, c.symbol);
      for (WORD v : values) data.push_back((BYTE)(ClassOf(v) | ((GetWord(N(v), pnRefFlags) & SYMF_ARRAY) ? 0x80 : 0)));
      WORD d = Constant(data.data(), (BYTE)data.size(), 0);
      if (c.handle) {
        // The operand byte tells the run time that child 1 is the window handle.
        ref = CmpNewOperator(OP_FUNSETLATE, {d, check(c.handle, 3)}, 0);
        SetByte(N(ref), pnOperand, 1);
      } else {
        ref = CmpNewOperator(OP_FUNSETLATE, {d}, 0);
      }
      // One of the two is set here, since BindCallee has already refused an unqualified late-bound
      // call outside a class.
      HITEM recordIn = ctx->cls ? ctx->cls : c.templateScope;
      WORD offset = 0;
      if (ItypIsClassDef(OutlItemType(c.scope))) ClsBaseOffset(recordIn, c.scope, FALSE, &offset);
      ClsRecordLateBoundCall(recordIn, c.symbol, c.item, offset);
    } else if (c.handle && ItypIsClassDef(OutlItemType(c.templateScope))) {
      // hWnd.Class.Function: the registers of the window (a control's outer object is its
      // parent's: template -1), the offset of the function's class part in the named class, and
      // the named class, whose part the run time finds in the window's own class.
      BYTE tpl[2], off[2];
      SetWord(tpl, 0, ItypIsWindowKindNoToolBar(ClsClassTypeToObjectType(OutlItemType(c.templateScope))) ? 0 : 0xFFFF);
      WORD part = 0;
      if (c.scope != c.templateScope && !ClsBaseOffset(c.templateScope, c.scope, FALSE, &part)) {
        std::string a = ClassText(c.templateScope), b = ClassText(c.scope);
        CmpBindErrorStr2(Pos(node), 3131, a.c_str(), b.c_str());
      }
      SetWord(off, 0, part);
      SetDword(classItem, 0, c.templateScope);
      ref = CmpNewOperator(OP_FUNSETCLSIND, {ref, check(c.handle, 1), Constant(tpl, 2, 0), Constant(off, 2, 0),
                                             Constant(classItem, 4, 0)}, 0);
    } else if (ItypIsClassDef(OutlItemType(c.scope)) && current) {
      WORD offset = 0;
      // The function's class must be part of the class the calling code runs in; the offset moves
      // the call to that part's data.
      if (!ClsBaseOffset(current, c.scope, FALSE, &offset)) {
        std::string a = ClassText(current), b = ClassText(c.scope);
        CmpBindErrorStr2(Pos(node), ctx->cls ? 3133 : 3131, a.c_str(), b.c_str());
      }
      BYTE off[2];
      SetWord(off, 0, offset);
      ref = CmpNewOperator(OP_FUNSETCLS, {ref, Constant(off, 2, 0)}, 0);
    } else if (c.scope && !ItypIsClassDef(OutlItemType(c.scope)) && c.scope != ctx->topWindow &&
               c.scope != ctx->windowObject) {
      // The function belongs to some other window, so the call needs its handle: the one written
      // in the source, or else one derived from the declaring scope.
      WORD h = c.handle ? check(c.handle, 0) : CmpWindowHandleOf(node, c.scope);
      ref = CmpNewOperator(OP_FUNSETIND, {ref, h}, 0);
    }
  }
  // Children are the reference followed by a value and copy-back pair per argument: argument i
  // sits at child 2i + 1 and its copy-back at 2i + 2, so two arguments make five children. A
  // missing copy-back keeps its place as 0.
  WORD call = PrsNewOperatorNode((int)(2 * values.size() + 1), 0, external ? OP_EXTFUN : OP_INTFUN);
  SetWord(N(call), pnSourcePos, (WORD)Pos(node));
  SetWord(N(call), pnChildren, ref);
  for (size_t i = 0; i < values.size(); i++) {
    SetWord(N(call), (WORD)(pnChildren + 2 * (2 * i + 1)), values[i]);
    SetWord(N(call), (WORD)(pnChildren + 2 * (2 * i + 2)), copies[i]);
  }
  CmpSetResultClass(call, external ? 0 : c.resultClass);
  if (external && c.resultExt) {
    // The raw result (at most a 13-byte NUMBER) gets a slot of its own: sharing one with the
    // arguments would overwrite what their copy-backs read after the call.
    SetWord(N(call), pnValueOffset, CmpTreeAlloc(13));
    SetByte(N(call), pnValueSize, 13);
  }
  if (!external) {
    if (c.resultClass != RDC_STRING) return call;
    return CmpNewOperator(OP_CNVHSTRINGHSTRING, {call}, RDC_STRING);
  }
  if (!c.resultExt && !c.resultClass) return call;
  switch (c.resultClass) {
    case RDC_NUMBER: {
      // Result types without an opcode of their own here fall back to the double-word conversion.
      BYTE op = c.resultExt == 23 ? 191 : (c.resultExt == 22 || c.resultExt == 25) ? 190 : c.resultExt == 27 ? 185 : c.resultExt == 29 ? 184
              : c.resultExt == 30 ? 182 : c.resultExt == 31 ? 183 : OP_CNVDWORDNUM;
      return CmpNewOperator(op, {call}, RDC_NUMBER);
    }
    case RDC_STRING:
      // An external string takes two steps, first into a string handle and then through the same
      // conversion that an internal function's string result gets above.
      return CmpNewOperator(OP_CNVHSTRINGHSTRING, {CmpNewOperator(OP_CNVHSTRINGSTR, {call}, RDC_STRING)}, RDC_STRING);
    case RDC_HANDLE: return CmpNewOperator(OP_CNVHANDLEHAN, {call}, RDC_HANDLE);
    case RDC_DATETIME: return CmpNewOperator(OP_CNVDATETIMEDAT, {call}, RDC_DATETIME);
    case RDC_TEMPLATE: return CmpNewOperator(OP_CNVTEMPLATEHITEM, {call}, RDC_TEMPLATE);
    default: return call;
  }
}

// Reads the record that CmpBindCall builds for a late-bound call. The return class is compared
// first, then each parameter in order. Receive parameters are not told apart, because the record
// holds just class and array bit.
int ClsCheckLateBoundCall(const BYTE* call, int length, HITEM function) {
  if (!call || length < 5) return 3110;
  HITEM r = OutlGetFirstChild(OutlFindChild(function, ITYP_IntReturns, FALSE));
  BYTE returns = r ? CmpTypeDataClass(OutlItemType(r), nullptr) : (BYTE)RDC_NUMBER;
  if (returns != call[3]) return 3127;
  int count = call[4];
  int i = 0;
  for (HITEM p = OutlGetFirstChild(OutlFindChild(function, ITYP_IntParameters, FALSE)); p; p = OutlGetNextSibling(p), i++) {
    // Stops when the function has more parameters than the call passed, and keeps the read inside
    // the record. The opposite case, fewer parameters than arguments, is caught by the final
    // comparison of i with count.
    if (i >= count || 5 + i >= length) return 3110;
    Param d = ParamOfItem(p, false);
    if ((BYTE)(d.dataClass | (d.array ? 0x80 : 0)) != call[5 + i]) return 3169;
  }
  return i == count ? 0 : 3110;
}
