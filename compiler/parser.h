// The parser: turns the text of one statement, condition, constant definition or expression into
// a parse tree in the tree area, with the LALR(1) tables that tools/parsegen generates from
// grammar.txt. Owns the tree area's layout (its header and the nodes), the node builders and
// the parser's driver with its error recovery. Called by the compiler's passes, and by the run
// time for the texts it parses (debugger evaluation, SQL variables, report inputs).
#pragma once

#include <cstring>

#include "compiler/compiler.h"
#include "compiler/lexer.h"

// The tree area's header (the code block has the same one): offsets.
enum : WORD { thFlags = 0, thRoot = 1, thUsed = 3, thTemps = 5, thSize = 7 };

// Node kinds (PrsNodeKind).
enum : BYTE {
  PNK_EMPTY = 1,
  PNK_OPERATOR = 2,
  PNK_CONSTANT = 3,
  PNK_NAME = 4,
  PNK_SUBSCRIPT = 5,
  PNK_INDEX = 6,
  PNK_CALL = 7,
  PNK_ARGUMENT = 8,
  PNK_ASSIGNMENT = 9,
  PNK_CONSTDEF = 10,
  PNK_ANDOR = 11,
  PNK_PARENREF = 12,
  PNK_MEMBERREF = 13,
  PNK_NOT = 14,
};

// Check classes of operator nodes (PrsCheckClass).
enum : BYTE {
  PCC_LOGICAL = 1, PCC_ARITHMETIC = 2, PCC_COMPARISON = 3, PCC_CONCAT = 4, PCC_NEGATION = 5,
  PCC_RETURN = 6,
};

// The opcodes the parser writes into operator nodes.
enum : BYTE {
  OPC_PLUS = 1, OPC_SUBTRACT = 3, OPC_TIMES = 6, OPC_DIVIDE = 7, OPC_NEGATE = 8, OPC_OR = 10,
  OPC_AND = 11, OPC_NOT = 12, OPC_LESSN = 13, OPC_GREATERN = 14, OPC_EQN = 15, OPC_LESSEQN = 16,
  OPC_GREATEREQN = 17, OPC_NOTEQN = 18, OPC_CONCAT = 37, OPC_LOGICALAND = 38,
  OPC_LOGICALOR = 39, OPC_PUTRETURNNUM = 120,
};

// PrsTreeNode: the header every node starts with (offsets), then the fields of its kind.
enum : WORD {
  pnKind = 0,            // byte
  pnSourcePos = 1,       // word
  pnValueOffset = 3,     // word, 0 none
  pnValueSize = 5,       // byte
  pnBoundItem = 6,       // long (binder)
  pnSymbolType = 10,     // word
  pnScopeItem = 12,      // long
  pnDataClass = 16,      // byte
  pnStorageClass = 17,   // byte
  pnDataOffset = 18,     // word
  pnRefFlags = 20,       // word
  pnHeaderSize = 22,
  // operator (2), AND or OR (11), NOT (14)
  pnOpcode = 22, pnCheckClass = 23, pnOperand = 24, pnChildCount = 25, pnChildren = 26,
  // name (4); a parenthesized reference (12) has its inner reference in place of the text
  pnNameText = 22, pnInner = 22, pnQualifier = 24, pnHandleQualifier = 26, pnLateBound = 28,
  pnNameRefFlags = 30, pnColumnFlag = 32, pnBound = 34, pnNameSize = 35,
  // subscript (5)
  pnArray = 22, pnFirstIndex = 24, pnSubscriptSize = 26,
  // index cell (6) and argument cell (8)
  pnCellExpr = 22, pnCellNext = 24, pnCellFirst = 26, pnCellSize = 28,
  // call (7)
  pnCallee = 22, pnFirstArgument = 24, pnCallFlags = 26, pnCallSize = 27,
  // assignment (9) and constant definition (10)
  pnTarget = 22, pnConstName = 22, pnExpression = 24, pnPairSize = 26,
};

// Call flags.
enum : BYTE { PCF_INTERNAL = 1, PCF_BUILTIN = 2, PCF_STATEMENT = 4, PCF_EXTENSION = 8 };

// Parses text with a start token into the tree area and returns the area's handle; the tree's
// root offset and used size are in its header. A failure is reported on the current item and
// unwinds with its message id (3158 "Syntax Error" when no error rule applies).
HGLOBAL PrsParseText(const char* text, int startToken);
HGLOBAL PrsParseTextForItem(const char* text, int startToken, HITEM item);
HGLOBAL PrsParseCall(const char* text);
HGLOBAL PrsParseExpression(const char* text);
HGLOBAL PrsParseCondition(const char* text);
HGLOBAL PrsParseReturn(const char* text);
HGLOBAL PrsParseAssignment(const char* text);
HGLOBAL PrsParseConstant(const char* text, HITEM item);

// The driver follows chains of reductions by one-symbol rules without an action in one step
// (on by default); off, it takes them one by one. Both build the same trees and stop at the
// same errors: tests compare them.
void PrsUseUnitChains(BOOL on);

// Node builders: zero-filled nodes from the tree area with the current scan position. Every
// allocation is bounded by the area; one that does not fit reports 3019 and unwinds.
WORD PrsOperatorToOpcode(WORD left, int token, WORD right);
inline BYTE* PrsNodePtr(WORD offset) { return CmpTreeArea() + offset; }   // the node at an offset of the tree area

// The tree area's bump allocator: reset to just past the header, bounded allocation (3019 when
// it does not fit), and the header written at the end of a parse or of code emission.
// The allocation is inline: every node of a parse comes from it. Allocations are zero-filled:
// the area past the bump pointer is kept zero (the reset clears what was allocated since the
// last one), so that an allocation clears nothing itself.
void CmpTreeReset();
extern CMP_HIDDEN WORD g_cmpTreeUsed;  // only workarea.cpp and CmpTreeAlloc move it
[[noreturn]] void CmpTreeFull();  // reports 3019 and throws
inline WORD CmpTreeAlloc(UINT size) {
  if (!CmpTreeArea() || size > CMP_TREE_AREA_SIZE - g_cmpTreeUsed) CmpTreeFull();
  WORD offset = g_cmpTreeUsed;
  g_cmpTreeUsed = (WORD)(offset + size);
  return offset;
}
inline WORD CmpTreeUsed() { return g_cmpTreeUsed; }
// A node builder (see above), inline: the parser and the binder build every node with it.
inline WORD PrsNewNode(WORD length, BYTE kind) {
  WORD node = CmpTreeAlloc(length);
  BYTE* n = CmpTreeArea() + node;
  n[pnKind] = kind;
  SetWord(n, pnSourcePos, (WORD)LexPosition());
  return node;
}
inline WORD PrsNewOperatorNode(int childCount, BYTE checkClass, BYTE opcode) {
  WORD node = PrsNewNode((WORD)(pnChildren + 2 * childCount), PNK_OPERATOR);
  BYTE* n = CmpTreeArea() + node;
  n[pnOpcode] = opcode;
  n[pnCheckClass] = checkClass;
  n[pnChildCount] = (BYTE)childCount;
  return node;
}
HGLOBAL EmitFinishBlock(WORD root, WORD temporaries);
