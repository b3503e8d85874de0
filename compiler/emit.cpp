// Code emission (see emit.h). The bound tree is copied into the second work area and laid out
// from there into the tree area in one pass; the node-offset map (a word for each byte offset of
// the tree) records where each tree node and each tree value went, as the code offset plus 1, so
// that shared subtrees and shared values are laid out once.
#include "compiler/emit.h"

#include <cstring>

#include "compiler/parser.h"

namespace {

const BYTE* g_tree;     // the copy of the bound tree
WORD* g_map;            // tree offset -> code offset + 1, 0 not yet laid out
WORD g_temporaries;

[[noreturn]] void TooComplex() {
  CmpReportError(CmpCurrentItem(), 0, 3019);
  CmpThrow(3019);
}

// Room for size bytes at the end of the code; 3019 when the block would pass its area (which
// lies below 0xFFFF). The room reads zero: the area past the bump pointer is kept zero.
inline WORD Allocate(UINT size) {
  static_assert(CMP_TREE_AREA_SIZE < 0xFFFF, "a code offset is a word");
  if (size > CMP_TREE_AREA_SIZE - CmpTreeUsed()) TooComplex();
  return CmpTreeAlloc(size);
}

// The constant an access carries among its children: a variable access (a get, a put, an address,
// a pointer kept in a variable) its data offset (a word), child 0 or child 1 after the window
// handle of another window's variable (the scope IND, and CLSIND for an address); a control
// access its control id (a word) in the same places; an
// item reference (GETHITEM, GETHITEMHND, GETPARENTHWNDBYHITEM) its item (a long), child 0, or
// child 1 after the window handle it checks or starts from (CHECKWINDOWHITEM,
// GETPARENTHWNDBYHITEMIND). -1 for the other opcodes.
enum : BYTE {
  OP_GETHITEMHND_CODE = 128, OP_GETHITEM_CODE = 129, OP_CHECKWINDOWHITEM_CODE = 200,
  OP_GETPARENTHWNDBYHITEM_CODE = 202, OP_GETPARENTHWNDBYHITEMIND_CODE = 203,
};
constexpr bool CarriesItem(BYTE opcode) {
  return opcode == OP_GETHITEM_CODE || opcode == OP_GETHITEMHND_CODE || opcode == OP_CHECKWINDOWHITEM_CODE ||
         opcode == OP_GETPARENTHWNDBYHITEM_CODE || opcode == OP_GETPARENTHWNDBYHITEMIND_CODE;
}
constexpr int CarriedChildOf(BYTE opcode) {
  if (opcode >= 40 && opcode <= 95) return (opcode - 40) % 7 == 4 ? 1 : 0;
  if (opcode >= 193 && opcode <= 196) return 0;
  // The variable addresses and the pointers kept in variables (228-235): the IND forms after
  // their window handle.
  if (opcode >= 228 && opcode <= 235) return opcode == 229 || opcode == 231 || opcode == 235 ? 1 : 0;
  if (opcode == OP_CHECKWINDOWHITEM_CODE || opcode == OP_GETPARENTHWNDBYHITEMIND_CODE) return 1;
  if (CarriesItem(opcode)) return 0;
  // The controls (fields, scroll bars, check boxes, control handles, 101-116 and 122-127) carry
  // their control id: the IND forms after their window handle.
  if (opcode >= 101 && opcode <= 116) return opcode % 2 == 0 ? 1 : 0;
  if (opcode >= 122 && opcode <= 127) return opcode % 2 == 1 ? 1 : 0;
  return -1;
}

// The two above for every opcode, read once per node.
constexpr struct Carried {
  signed char child[256];
  bool item[256];
  constexpr Carried() : child(), item() {
    for (int op = 0; op < 256; op++) {
      child[op] = (signed char)CarriedChildOf((BYTE)op);
      item[op] = CarriesItem((BYTE)op);
    }
  }
} kCarried;

WORD LayoutCarried(const BYTE* treeNode) {
  bool item = kCarried.item[treeNode[pnOpcode]];
  WORD node = Allocate(RN_CONSTANT_SIZE + (item ? 4 : 2));
  BYTE* code = CmpTreeArea() + node;   // its opcode is 0
  SetWord(code, RN_VALUE, (WORD)(node + RN_CONSTANT_SIZE));
  if (item) SetDword(code, RN_CONSTANT_SIZE, GetDword(treeNode, pnBoundItem));
  else SetWord(code, RN_CONSTANT_SIZE, GetWord(treeNode, pnDataOffset));
  return node;
}

// A node and its subtree, or the code of a node laid out before. Child 0 must follow its node,
// so a child 0 that is laid out already (the conversion a receive argument's copy-back shares
// with the call) gets a copy of its own there, sharing the values of the first.
//
// A value laid out before is shared; an operator's value is a temporary, any other node's value
// is copied after its node. New code reads zero, so zero fields (a constant's opcode) are not
// written.
WORD LayoutNode(WORD treeNode, bool copy = false) {
  WORD* const map = g_map;
  if (map[treeNode] && !copy) return (WORD)(map[treeNode] - 1);
  const BYTE* const n = g_tree + treeNode;
  const WORD treeValue = GetWord(n, pnValueOffset);
  const BYTE size = n[pnValueSize];
  BYTE* const area = CmpTreeArea();
  if (n[pnKind] != PNK_OPERATOR) {
    const WORD node = Allocate(RN_CONSTANT_SIZE);
    if (!map[treeNode]) map[treeNode] = (WORD)(node + 1);
    WORD value;
    if (treeValue && map[treeValue]) {
      value = (WORD)(map[treeValue] - 1);
    } else {
      value = size ? Allocate(size) : CmpTreeUsed();
      if (size && treeValue) memcpy(area + value, g_tree + treeValue, size);
      if (treeValue) map[treeValue] = (WORD)(value + 1);
    }
    SetWord(area, node + RN_VALUE, value);
    return node;
  }
  const BYTE opcode = n[pnOpcode];
  const int treeCount = n[pnChildCount];
  int offsetAt = kCarried.child[opcode];
  if (offsetAt > treeCount) offsetAt = -1;
  const int count = treeCount + (offsetAt >= 0 ? 1 : 0);
  const WORD node = Allocate(count ? RN_CHILDREN + 2 * (count - 1) : RN_CHILDREN);
  BYTE* const code = area + node;
  code[RN_OPCODE] = opcode;
  code[RN_OPERAND] = n[pnOperand];
  code[RN_COUNT] = (BYTE)count;
  if (!map[treeNode]) map[treeNode] = (WORD)(node + 1);
  if (treeValue && map[treeValue]) {
    SetWord(code, RN_VALUE, (WORD)(map[treeValue] - 1));
  } else {
    const WORD value = g_temporaries;
    if (value + size >= EMIT_TEMPORARIES_MAX) TooComplex();
    g_temporaries = (WORD)(value + size);
    SetWord(code, RN_VALUE, value);
    if (treeValue) map[treeValue] = (WORD)(value + 1);
  }
  for (int i = 0, t = 0; i < count; i++) {
    WORD at;
    if (i == offsetAt) {
      at = LayoutCarried(n);
    } else {
      const WORD child = GetWord(n, (WORD)(pnChildren + 2 * t++));
      at = child ? LayoutNode(child, i == 0 && map[child]) : 0;
    }
    if (i > 0) SetWord(code, (WORD)(RN_CHILDREN + 2 * (i - 1)), at);
  }
  return node;
}

// The layout of a checked tree; errors are reported and unwind to the caller's recovery point.
HGLOBAL LayOut() {
  BYTE* area = CmpTreeArea();
  WORD used = GetWord(area, thUsed);
  WORD root = GetWord(area, thRoot);
  if (used < thSize || used > CMP_TREE_AREA_SIZE || root < thSize || root >= used) TooComplex();
  memcpy(CmpSecondArea(), area, used);
  g_tree = CmpSecondArea();
  g_map = (WORD*)CmpNodeMap();
  memset(g_map, 0, 2u * used);
  g_temporaries = 0;
  CmpTreeReset();
  WORD top = LayoutNode(root);
  HGLOBAL result = EmitFinishBlock(top, g_temporaries);
  g_tree = nullptr;
  g_map = nullptr;
  return result;
}

}  // namespace

HGLOBAL EmitGenerateCode(HGLOBAL tree) {
  if (!tree || tree != CmpTreeAreaHandle() || !CmpHaveWorkAreas()) return 0;
  HGLOBAL result = 0;
  int code = CmpCatch([&] { result = LayOut(); });
  g_tree = nullptr;
  g_map = nullptr;
  return code ? 0 : result;
}

HGLOBAL EmitGenerateCodeOrThrow(HGLOBAL tree) {
  if (!tree || tree != CmpTreeAreaHandle() || !CmpHaveWorkAreas()) return 0;
  if (!CmpInRecovery()) return EmitGenerateCode(tree);
  return LayOut();
}

const BYTE* EmitNodeChild(const BYTE* block, const BYTE* node, int i) {
  int n = node[RN_COUNT];
  if (i == 0) return node + RN_CHILDREN + 2 * (n - 1);
  return block + GetWord(node, (WORD)(RN_CHILDREN + 2 * (i - 1)));
}

const BYTE* EmitNodeChildOrNull(const BYTE* block, const BYTE* node, int i) {
  if (i > 0 && !GetWord(node, (WORD)(RN_CHILDREN + 2 * (i - 1)))) return nullptr;
  return EmitNodeChild(block, node, i);
}

BYTE EmitNodeDataClass(const BYTE* node) { return (BYTE)(node[RN_OPERAND] & 0x0F); }
BOOL EmitNodeObjectFlag(const BYTE* node) { return (node[RN_OPERAND] & 0x80) != 0; }
