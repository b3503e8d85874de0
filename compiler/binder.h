// The binder: walks a parse tree once from its root and turns it into a tree of operator and
// constant nodes for the emitter. Names are resolved through the scopes to their symbols and
// become access nodes (operator nodes whose opcode reads or writes the value where it lives,
// the symbol's item, scope, storage class and data offset in their header); constants are
// folded; operators get their final opcodes and result classes; conditions become truth
// values. New nodes and value slots are allocated after the tree in the tree area. Every error
// is reported at the node's source position on the current item and abandons the statement.
// Called by the compiler's statement passes and by the run time for the text it compiles.
#pragma once

#include "compiler/compiler.h"
#include "compiler/parser.h"

// Opcodes the binder writes (RunOpcode).
enum : BYTE {
  OP_PLUS = 1, OP_PLUSDATE = 2, OP_SUBTRACT = 3, OP_SUBTRACTDATE = 4, OP_SUBTRACTDATEDATE = 5,
  OP_TIMES = 6, OP_EXTFUN = 9, OP_OR = 10, OP_AND = 11, OP_NOT = 12, OP_LESSN = 13,
  OP_NOTEQN = 18, OP_LESSH = 31, OP_GREATERH = 32, OP_EQH = 33, OP_LESSEQH = 34,
  OP_GREATEREQH = 35, OP_NOTEQH = 36,
  OP_GETARRAYDAT = 96, OP_GETARRAYHAN = 97, OP_GETARRAYNUM = 98, OP_GETARRAYSTR = 99,
  OP_INTFUN = 100, OP_PUTRETURNDAT = 118, OP_PUTRETURNHAN = 119, OP_PUTRETURNNUM = 120,
  OP_PUTRETURNSTR = 121, OP_GETFHNDCUR = 126, OP_GETFHNDIND = 127, OP_GETHITEMHND = 128,
  OP_GETHITEM = 129, OP_PUTARRAYDAT = 130, OP_PUTARRAYHAN = 131, OP_PUTARRAYNUM = 132,
  OP_PUTARRAYSTR = 133, OP_GETITEMVIASYMANDHWND = 199, OP_CHECKWINDOWHITEM = 200,
  OP_GETPARENTHWNDBYHITEM = 202, OP_GETHWNDMDI = 219, OP_GETVPTRCUR = 234, OP_CNVTOBOOLEAN = 242,
};

// Value kinds and access kinds of CmpAccessOpcode.
enum : int {
  VAL_CHECK = 1, VAL_FDAT = 3, VAL_FHND = 4, VAL_FNUM = 5, VAL_FSTR = 6, VAL_SCROLL = 8, VAL_VDAT = 9,
  VAL_VHAN = 10, VAL_VNUM = 11, VAL_VSTR = 12,
  AK_FUNL = 1, AK_FUNP = 2, AK_CUR = 3, AK_GLO = 4, AK_SQL = 5, AK_CLS = 6, AK_IND = 7,
  AK_CLSIND = 8, AK_PTR = 9,
};
// The opcode that reads (get kinds) or writes (put kinds) a value; 0 when there is none.
BYTE CmpAccessOpcode(int valueKind, int accessKind);
// The put kind of a get kind (13, 15, ... 29 in the order of the get kinds; 0 for none).
int CmpPutKind(int getKind);

// Storage classes of symbols (the low bits of their flags).
enum : BYTE {
  SC_LOCAL = 1, SC_PARAMETER = 2, SC_WINDOW = 3, SC_GLOBAL = 4, SC_INSTANCE = 5, SC_MYVALUE = 9,
  SC_SQL = 11, SC_WINDOW_PARAMETER = 12,
};

// A bound reference's flag (pnRefFlags, beside the symbol flags): the value of a table column,
// read from the current row.
enum : WORD { CMP_REF_COLUMN = 0x1000 };

// The settings of the application the binder follows (Design-time Settings).
void CmpSetBindSettings(BOOL fullyQualifiedReferences, BOOL runtimeReferenceChecks);
BOOL CmpBindRuntimeChecks();
// Where the SQL pseudo-variables "__I" (first) and "__B" (second) live while SQL variables
// are compiled: their data offset and class.
void CmpSetSqlPseudoVariable(BOOL second, WORD offset, BYTE dataClass);

// The size of a value slot of a data class (13 Number and Date/Time, 4 String, template and
// object, 2 handle); a node's result class and its new slot.
BYTE CmpClassSlotSize(BYTE dataClass);
void CmpSetResultClass(WORD node, BYTE dataClass);

// Binds the tree of the tree area: the root with CmpCheckNode, the header written again with
// the new root; the root's data class in dataClass when asked. Errors unwind to the caller.
HGLOBAL CmpBindParseTree(HGLOBAL tree, BYTE* dataClass, BOOL truthValue);
// Binds a node and returns the node that takes its place. wanted is the class the context
// asks for (0 none), truthValue asks for a Number truth value.
WORD CmpCheckNode(WORD node, BYTE wanted, BOOL truthValue);
// The pieces the call binder shares: a name node resolved (and bound) with the window that
// qualifies it (a window handle in the chain goes to enclosing, when given), the read access of
// a bound name, the lookup of a name (the entry copied).
WORD CmpBindName(WORD node, HITEM* templateScope, WORD enclosing = 0);
// The handle that reaches another window from the current one (wrapped in the run-time check
// when the setting asks for it).
WORD CmpWindowHandleOf(WORD node, HITEM owner);
// A subscript of an array of functional-class objects: the array's item, its read as a handle
// and the bound index; FALSE for any other subscript.
BOOL CmpBindObjectElement(WORD subscript, HITEM* objects, WORD* array, WORD* index);
WORD CmpBindAccess(WORD node, HITEM templateScope);
BOOL CmpBindLookup(WORD node, const char* name, HITEM templateScope, BYTE* entry);
// Function calls: the call node bound, and the node that takes its place.
WORD CmpBindCall(WORD node);
// The conversion of an argument to a parameter's external type at a call, with its slot size;
// 0 when the class cannot be passed as that type.
BYTE CmpConversionOpcode(BYTE dataClass, WORD extType, BOOL receive, BOOL windowParameter, BYTE* size);
// The run time's check of a late-bound call (the data of its function-setting constant: flag,
// word symbol, byte return class, byte argument count, a byte per argument) against the function
// it reached: 0, or 3127 (return class), 3169 (a parameter) or 3110 (the count).
int ClsCheckLateBoundCall(const BYTE* call, int length, HITEM function);
// The data class of a bound tree's root and its long-string flag.
BYTE CmpGetBlockResultType(const BYTE* block, BOOL* longString);
// The opcode that copies a by-reference value back after the call (the put of a get, and back),
// 0 when none.
BYTE CmpCounterpartOpcode(BYTE opcode);

// Builds an operator node with its children and result class.
WORD CmpNewOperator(BYTE opcode, std::initializer_list<WORD> children, BYTE resultClass);

// The binder's reports: unless suppressed, on the current item at the position; then the
// message id is thrown.
void CmpSetBindSuppress(BOOL on);
[[noreturn]] void CmpBindError(int position, UINT id);
[[noreturn]] void CmpBindErrorWord(int position, UINT id, int number);
[[noreturn]] void CmpBindErrorStr(int position, UINT id, LPCSTR text);
[[noreturn]] void CmpBindErrorStr2(int position, UINT id, LPCSTR text1, LPCSTR text2);
