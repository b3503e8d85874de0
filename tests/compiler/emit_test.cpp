// Code emission: the code block byte for byte, shared subtrees and values laid out once, and
// the limit of the temporaries.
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
