// Code emission: lays a bound tree out once more as a code block, the compact tree of code nodes
// with their constant values that the interpreter evaluates and that is stored with the
// statement item (its CODE attribute) and saved with the application. Owns the code block's
// format. Called by the compiler's passes and by the run time for the text it compiles.
//
// The block: byte flags (0), word root offset, word size (header included), word temporaries
// (bytes of the value frame the tree uses), then the nodes and values in layout order. A node:
// word value offset (a constant: where its value is in the block; an operator: its result slot
// in the value frame), byte opcode (0 a constant, which ends there); an operator goes on with
// byte operand (data class in bits 0-3, bit 7 the object flag), byte child count n and the block
// offsets of children 1 ... n-1 (0 for an absent child). Child 0 follows its node directly. A
// variable access carries its data offset as a word constant child: child 0, or child 1 after
// the window handle of another window's variable; an item reference (GETHITEM) its item as a
// long constant child 0.
#pragma once

#include "compiler/compiler.h"

enum : WORD {
  RN_VALUE = 0, RN_OPCODE = 2, RN_OPERAND = 3, RN_COUNT = 4, RN_CHILDREN = 5,
  RN_CONSTANT_SIZE = 3,
  EMIT_TEMPORARIES_MAX = 1120,
};
enum : BYTE { OP_CNVUNREF = 197, OP_CNVHSTRINGHSTRING = 198 };

// Lays out the bound tree of the tree area (tree is its handle) into the tree area as a code
// block and returns the area's handle; 0 after 3019 (reported on the current item at position
// 0) when the block or its temporaries do not fit.
HGLOBAL EmitGenerateCode(HGLOBAL tree);
// The same for a caller inside a compiler recovery point, which needs no point of its own:
// 3019 is reported as above and then unwinds to the caller's point.
HGLOBAL EmitGenerateCodeOrThrow(HGLOBAL tree);
// Reading a block: child i of the node at node (its address inside block), 0 for an absent
// child (EmitNodeChildOrNull; EmitNodeChild gives the block start then), the operand byte's
// class and object flag.
const BYTE* EmitNodeChild(const BYTE* block, const BYTE* node, int i);
const BYTE* EmitNodeChildOrNull(const BYTE* block, const BYTE* node, int i);
BYTE EmitNodeDataClass(const BYTE* node);
BOOL EmitNodeObjectFlag(const BYTE* node);
