// Code emission: the code block byte for byte, shared subtrees and values laid out once, and
// the limit of the temporaries.
#include <cstdint>
#include <cstring>
#include <vector>

#include "compiler/binder.h"
#include "compiler/emit.h"
#include "compiler/parser.h"
#include "platform/win/kernel/kernel.h"
#include "tests/compiler/compiler_fixture.h"

namespace {

class EmitTest : public CompilerTest {
 protected:
  // The code block of a parsed and bound expression, empty after an error.
  std::vector<BYTE> Emit(const char* text) {
    std::vector<BYTE> out;
    int code = CmpCatch([&] {
      HGLOBAL tree = PrsParseText(text, LEX_START_EXPRESSION);
      CmpBindParseTree(tree, nullptr, FALSE);
    });
    if (code) return out;
    return Finish(CmpTreeAreaHandle());
  }
  std::vector<BYTE> Finish(HGLOBAL tree) {
    std::vector<BYTE> out;
    if (!EmitGenerateCode(tree)) return out;
    const BYTE* b = CmpTreeArea();
    out.assign(b, b + GetWord(b, 3));
    return out;
  }
  // A hand-made bound tree in the tree area: the header written with root.
  HGLOBAL Tree(WORD root) { return EmitFinishBlock(root, 0); }
  WORD Constant(BYTE value) {
    WORD node = PrsNewNode(pnHeaderSize, PNK_CONSTANT);
    WORD slot = CmpTreeAlloc(13);
    CmpTreeArea()[slot] = value;
    SetWord(PrsNodePtr(node), pnValueOffset, slot);
    SetByte(PrsNodePtr(node), pnValueSize, 13);
    return node;
  }
};

TEST_F(EmitTest, OneConstantAndOneOperatorByteForByte) {
  std::vector<BYTE> one = Emit("7");
  ASSERT_EQ(one.size(), 7u + 3 + 13);
  EXPECT_EQ(one[0], 0);
  EXPECT_EQ(GetWord(one.data(), 1), 7);     // root
  EXPECT_EQ(GetWord(one.data(), 3), 23);    // size
  EXPECT_EQ(GetWord(one.data(), 5), 0);     // no temporaries
  EXPECT_EQ(GetWord(one.data(), 7), 10);    // the value follows its node
  EXPECT_EQ(one[9], 0);                     // a constant
  std::vector<BYTE> seven(one.begin() + 10, one.end());

  // An operator with two constants: the node (7 bytes), child 0 right behind it at 14 with its
  // value at 17, child 1 at 30 with its value at 33.
  CmpTreeReset();
  WORD root = CmpNewOperator(OP_PLUS, {Constant(1), Constant(2)}, 1);
  std::vector<BYTE> sum = Finish(Tree(root));
  ASSERT_EQ(sum.size(), 46u);
  const BYTE expectHead[] = {0, 7, 0, 46, 0, 13, 0,        // header: temporaries 13
                             0, 0, OP_PLUS, 0, 2, 30, 0,   // value slot 0, operand 0, 2 children
                             17, 0, 0};                    // child 0: value at 17
  EXPECT_EQ(std::vector<BYTE>(sum.begin(), sum.begin() + 17), std::vector<BYTE>(expectHead, expectHead + 17));
  EXPECT_EQ(sum[17], 1);
  EXPECT_EQ(GetWord(sum.data(), 30), 33);
  EXPECT_EQ(sum[32], 0);
  EXPECT_EQ(sum[33], 2);
  // The readers of a block.
  const BYTE* n = sum.data() + 7;
  EXPECT_EQ(EmitNodeChild(sum.data(), n, 0), sum.data() + 14);
  EXPECT_EQ(EmitNodeChild(sum.data(), n, 1), sum.data() + 30);
}

TEST_F(EmitTest, SharedSubtreesAndValuesOnce) {
  // One subtree as children 1 and 2, and a second constant node sharing the first one's value.
  CmpTreeReset();
  WORD shared = CmpNewOperator(OP_NOT, {Constant(5)}, 1);
  WORD first = Constant(9);
  WORD twin = PrsNewNode(pnHeaderSize, PNK_CONSTANT);
  memcpy(PrsNodePtr(twin) + pnValueOffset, PrsNodePtr(first) + pnValueOffset, 3);
  WORD root = CmpNewOperator(OP_PLUS, {first, shared, shared, twin}, 1);
  std::vector<BYTE> b = Finish(Tree(root));
  ASSERT_FALSE(b.empty());
  const BYTE* n = b.data() + 7;
  ASSERT_EQ(n[RN_COUNT], 4);
  EXPECT_EQ(GetWord(n, RN_CHILDREN), GetWord(n, RN_CHILDREN + 2));                  // one copy
  const BYTE* c0 = EmitNodeChild(b.data(), n, 0);
  const BYTE* c3 = EmitNodeChild(b.data(), n, 3);
  EXPECT_NE(c0, c3);
  EXPECT_EQ(GetWord(c0, RN_VALUE), GetWord(c3, RN_VALUE));                          // one value
  // root 11 bytes, first 3+13, NOT 5 + its constant 3+13, the twin 3.
  EXPECT_EQ(b.size(), 7u + 11 + 16 + 5 + 16 + 3);
  EXPECT_EQ(GetWord(b.data(), 5), 26);   // two operator results
}

TEST_F(EmitTest, TooManyTemporariesIs3019) {
  // 86 nested operators take 1118 bytes of temporaries; 87 take 1131.
  for (int depth : {86, 87}) {
    CmpTreeReset();
    WORD node = Constant(1);
    for (int i = 0; i < depth; i++) node = CmpNewOperator(OP_NOT, {node}, 1);
    g_boxes.clear();
    std::vector<BYTE> b = Finish(Tree(node));
    if (depth == 86) {
      ASSERT_FALSE(b.empty());
      EXPECT_EQ(GetWord(b.data(), 5), 1118);
      EXPECT_TRUE(g_boxes.empty());
    } else {
      EXPECT_TRUE(b.empty());
      EXPECT_NE(LastBox().find("too complex"), std::string::npos) << LastBox();
    }
  }
}

// Inside a recovery point the layout needs none of its own: the same block, and the same
// report of 3019, which then unwinds to the caller's point; outside one it is the plain layout.
TEST_F(EmitTest, LayoutInTheCallersRecoveryPoint) {
  auto build = [this](int depth) {
    CmpTreeReset();
    WORD node = Constant(1);
    for (int i = 0; i < depth; i++) node = CmpNewOperator(OP_NOT, {node}, 1);
    return Tree(node);
  };
  for (int depth : {3, 86, 87}) {
    g_boxes.clear();
    std::vector<BYTE> plain = Finish(build(depth));
    const std::vector<std::string> plainBoxes = g_boxes;
    g_boxes.clear();
    std::vector<BYTE> inner;
    HGLOBAL tree = build(depth);
    int code = CmpCatch([&] {
      if (EmitGenerateCodeOrThrow(tree)) inner.assign(CmpTreeArea(), CmpTreeArea() + GetWord(CmpTreeArea(), 3));
    });
    EXPECT_EQ(inner, plain) << depth;
    EXPECT_EQ(g_boxes, plainBoxes) << depth;
    EXPECT_EQ(code, plain.empty() ? 3019 : 0) << depth;
    g_boxes.clear();
    HGLOBAL outside = EmitGenerateCodeOrThrow(build(depth));
    EXPECT_EQ(outside != 0, !plain.empty()) << depth;
    EXPECT_EQ(g_boxes, plainBoxes) << depth;
  }
}

}  // namespace

// A variable access carries its data offset as a word constant (after the window handle of
// another window's variable, before a put's value); an item reference carries its item.
TEST_F(EmitTest, AccessesCarryTheirOffsetAndItem) {
  CmpTreeReset();
  WORD handle = Constant(9);
  WORD put = CmpNewOperator(72, {handle, Constant(5)}, 0);   // PUTVNUMIND
  SetWord(PrsNodePtr(put), pnDataOffset, 0x1234);
  std::vector<BYTE> b = Finish(Tree(put));
  ASSERT_FALSE(b.empty());
  const BYTE* n = b.data() + 7;
  ASSERT_EQ(n[RN_COUNT], 3);
  EXPECT_EQ(*(b.data() + GetWord(EmitNodeChild(b.data(), n, 0), RN_VALUE)), 9);
  const BYTE* offset = EmitNodeChild(b.data(), n, 1);
  EXPECT_EQ(offset[RN_OPCODE], 0);
  EXPECT_EQ(GetWord(b.data(), GetWord(offset, RN_VALUE)), 0x1234);
  EXPECT_EQ(*(b.data() + GetWord(EmitNodeChild(b.data(), n, 2), RN_VALUE)), 5);

  CmpTreeReset();
  WORD item = CmpNewOperator(129, {}, 5);   // GETHITEM
  SetDword(PrsNodePtr(item), pnBoundItem, 0x00ABCDEF);
  b = Finish(Tree(item));
  ASSERT_FALSE(b.empty());
  n = b.data() + 7;
  ASSERT_EQ(n[RN_COUNT], 1);
  EXPECT_EQ(GetDword(b.data(), GetWord(EmitNodeChild(b.data(), n, 0), RN_VALUE)), 0x00ABCDEFu);

  // Addresses of variables and pointers kept in them carry their offset; the window checks and
  // the walks up by item their item; both after the handle of the forms that take one.
  struct Case {
    BYTE opcode;
    bool handle, item;
  };
  const Case kCases[] = {{232, false, false}, {229, true, false}, {234, false, false}, {235, true, false},
                         {200, true, true},   {202, false, true}, {203, true, true},  {101, false, false},
                         {102, true, false},  {116, true, false}, {122, false, false}, {127, true, false}};
  for (const Case& c : kCases) {
    CmpTreeReset();
    WORD op = c.handle ? CmpNewOperator(c.opcode, {Constant(9)}, 3) : CmpNewOperator(c.opcode, {}, 3);
    SetWord(PrsNodePtr(op), pnDataOffset, 0x0321);
    SetDword(PrsNodePtr(op), pnBoundItem, 0x00123456);
    b = Finish(Tree(op));
    ASSERT_FALSE(b.empty());
    n = b.data() + 7;
    ASSERT_EQ(n[RN_COUNT], c.handle ? 2 : 1) << (int)c.opcode;
    if (c.handle) {
      EXPECT_EQ(*(b.data() + GetWord(EmitNodeChild(b.data(), n, 0), RN_VALUE)), 9);
    }
    const BYTE* carried = EmitNodeChild(b.data(), n, c.handle ? 1 : 0);
    EXPECT_EQ(carried[RN_OPCODE], 0);
    const BYTE* value = b.data() + GetWord(carried, RN_VALUE);
    DWORD want = c.item ? 0x00123456u : 0x0321u;
    EXPECT_EQ(c.item ? GetDword(value, 0) : GetWord(value, 0), want) << (int)c.opcode;
  }
}

namespace {

// The layout written out plainly, one node at a time, as the model of the emitter: a node, its
// value (shared when laid out before; a temporary for an operator, else copied after the node),
// its children in order, child 0 right behind its node (a copy when laid out before), and the
// constant an access carries among them. The carried constants of the opcodes used here: 40
// (a get) at child 0, 44 at child 1, 129 (an item) at child 0, 200 (an item) at child 1.
struct LayoutModel {
  const BYTE* tree;
  std::vector<BYTE> code = std::vector<BYTE>(thSize, 0);
  std::vector<WORD> map = std::vector<WORD>(CMP_TREE_AREA_SIZE, 0);
  WORD temporaries = 0;
  int copies = 0;   // child 0 nodes laid out a second time

  static int CarriedChild(BYTE op) { return op == 40 || op == 129 ? 0 : op == 44 || op == 200 ? 1 : -1; }
  WORD Allocate(size_t size) {
    WORD at = (WORD)code.size();
    code.resize(code.size() + size, 0);
    return at;
  }
  WORD Layout(WORD t, bool copy) {
    if (map[t] && !copy) return (WORD)(map[t] - 1);
    copies += copy;
    const BYTE* n = tree + t;
    bool op = n[pnKind] == PNK_OPERATOR;
    int treeCount = op ? n[pnChildCount] : 0;
    int carried = op ? CarriedChild(n[pnOpcode]) : -1;
    if (carried > treeCount) carried = -1;
    int count = treeCount + (carried >= 0 ? 1 : 0);
    WORD node = Allocate(op ? (count ? RN_CHILDREN + 2 * (count - 1) : RN_CHILDREN) : RN_CONSTANT_SIZE);
    if (op) {
      code[node + RN_OPCODE] = n[pnOpcode];
      code[node + RN_OPERAND] = n[pnOperand];
      code[node + RN_COUNT] = (BYTE)count;
    }
    if (!map[t]) map[t] = (WORD)(node + 1);
    WORD treeValue = GetWord(n, pnValueOffset);
    BYTE size = n[pnValueSize];
    WORD value;
    if (treeValue && map[treeValue]) {
      value = (WORD)(map[treeValue] - 1);
    } else {
      if (op) {
        value = temporaries;
        temporaries = (WORD)(temporaries + size);
      } else {
        value = Allocate(size);
        if (treeValue) memcpy(code.data() + value, tree + treeValue, size);
      }
      if (treeValue) map[treeValue] = (WORD)(value + 1);
    }
    SetWord(code.data(), (WORD)(node + RN_VALUE), value);
    for (int i = 0, k = 0; i < count; i++) {
      WORD at = 0;
      if (i == carried) {
        bool item = n[pnOpcode] == 129 || n[pnOpcode] == 200;
        at = Allocate(RN_CONSTANT_SIZE + (item ? 4 : 2));
        SetWord(code.data(), (WORD)(at + RN_VALUE), (WORD)(at + RN_CONSTANT_SIZE));
        if (item) SetDword(code.data(), (WORD)(at + RN_CONSTANT_SIZE), GetDword(n, pnBoundItem));
        else SetWord(code.data(), (WORD)(at + RN_CONSTANT_SIZE), GetWord(n, pnDataOffset));
      } else if (WORD child = GetWord(n, (WORD)(pnChildren + 2 * k++))) {
        at = Layout(child, i == 0 && map[child]);
      }
      if (i > 0) SetWord(code.data(), (WORD)(node + RN_CHILDREN + 2 * (i - 1)), at);
    }
    return node;
  }
};

// Random bound trees (operators of zero to three children, null children, subtrees and values
// shared among nodes, carried constants, values of 0, 2, 4 and 13 bytes) laid out by the
// emitter and by the model: the same block, byte for byte.
TEST_F(EmitTest, RandomTreesLayOutAsTheModel) {
  uint32_t seed = 99;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  static const BYTE kOpcodes[] = {OP_PLUS, OP_NOT, 40, 44, 129, 200};
  static const BYTE kSizes[] = {0, 2, 4, 13};
  int shared = 0, copies = 0;
  for (int round = 0; round < 3000; round++) {
    CmpTreeReset();
    std::vector<WORD> nodes, values;
    int total = 1 + (int)next(12);
    for (int k = 0; k < total; k++) {
      WORD node;
      if (nodes.empty() || next(3) == 0) {
        node = PrsNewNode(pnHeaderSize, PNK_CONSTANT);
      } else {
        int count = (int)next(4);
        node = PrsNewOperatorNode(count, 0, kOpcodes[next(6)]);
        SetByte(PrsNodePtr(node), pnOperand, (BYTE)next(256));
        SetDword(PrsNodePtr(node), pnBoundItem, 0x00010000u + next(1000));
        SetWord(PrsNodePtr(node), pnDataOffset, (WORD)next(5000));
        for (int i = 0; i < count; i++) {
          WORD child = i > 0 && next(6) == 0 ? 0 : nodes[next((uint32_t)nodes.size())];
          SetWord(PrsNodePtr(node), (WORD)(pnChildren + 2 * i), child);
        }
      }
      if (!values.empty() && next(4) == 0) {
        WORD from = values[next((uint32_t)values.size())];
        memcpy(PrsNodePtr(node) + pnValueOffset, PrsNodePtr(from) + pnValueOffset, 3);
        shared++;
      } else if (BYTE size = kSizes[next(4)]) {
        WORD slot = CmpTreeAlloc(size);
        for (int b = 0; b < size; b++) PrsNodePtr(slot)[b] = (BYTE)next(256);
        SetWord(PrsNodePtr(node), pnValueOffset, slot);
        SetByte(PrsNodePtr(node), pnValueSize, size);
        values.push_back(node);
      }
      nodes.push_back(node);
    }
    HGLOBAL tree = Tree(nodes.back());
    std::vector<BYTE> before(CmpTreeArea(), CmpTreeArea() + CmpTreeUsed());
    LayoutModel model{before.data()};
    WORD root = model.Layout(nodes.back(), false);
    SetWord(model.code.data(), thRoot, root);
    SetWord(model.code.data(), thUsed, (WORD)model.code.size());
    SetWord(model.code.data(), thTemps, model.temporaries);
    copies += model.copies;
    std::vector<BYTE> got = Finish(tree);
    if (model.temporaries >= EMIT_TEMPORARIES_MAX) continue;
    ASSERT_EQ(got, model.code) << "round " << round;
  }
  EXPECT_GT(shared, 1000);
  EXPECT_GT(copies, 100);
}

}  // namespace
