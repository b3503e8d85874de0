// The formula library's internal records: the context, its items and expressions, parse-tree
// nodes, tokens, values, and the element arrays kept in the context's item heap. Every file of
// xel/ includes it; hosts see only xel20.h.
#pragma once

#include "xel/xel20.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/vantor/number.h"
#include "platform/win/kernel/kernel.h"

// ---- Element arrays (array.cpp): one moveable block in a sub-heap, named by a far handle
// (local handle in the low word, segment in the high word): element size, count, elements.
DWORD XelArrCreate(WORD segment, int size, int count);
void XelArrFree(DWORD array);
BYTE* XelArrElem(DWORD array, int index);        // 0 outside 0 .. count - 1
DWORD XelArrHeader(DWORD array);                 // size (low word), count (high word)
int XelArrCount(DWORD array);
DWORD XelArrInsert(DWORD array, int index);      // the new far handle, 0 on failure
DWORD XelArrDelete(DWORD array, int index);      // the far handle after shrinking
// Handle lists: append, read, find and remove 16-bit elements; a list of 0 is empty.
BOOL XelListAppend(WORD segment, DWORD* list, WORD value);
WORD XelListGet(DWORD list, int index);
std::vector<WORD> XelListItems(DWORD list);      // a copy of the elements, in order
// The elements in place: valid until the next allocation in the list's heap.
const BYTE* XelListData(DWORD list, int* count);
int XelListFind(DWORD list, WORD value);
void XelListRemoveAt(DWORD* list, int index);

// ---- Items.
struct XelItemRec {
  WORD kind = 0;
  SHORT type = 0;
  bool hasExtra = false;
  std::string extra;
  intptr_t value = 0;
  std::string name;
  SHORT paramCount = 0;
  SHORT repeat = 0;       // functions; the subclass of input items and variables
  SHORT limit = 0;
  WORD options = 0;
  std::vector<XELPARAM> params;
};

// ---- Parse trees.
enum : WORD {
  ndNumber = 0, ndMod = 37, ndMul = 42, ndAdd = 43, ndSub = 45, ndDiv = 47, ndConcat = 124,
  ndInput = 258, ndCall = 259, ndFormula = 261, ndString = 262, ndDate = 263, ndSet = 270,
  ndRange = 271
};

struct XelNode {
  WORD kind = 0;
  SHORT type = 0;
  WORD start = 0, length = 0;
  WORD flags = 0;
  WORD height = 1;   // nodes on the longest path down from here
  std::unique_ptr<XelNode> left, right;
  std::vector<std::unique_ptr<XelNode>> list;
  std::string text;
  NUMBER num = {0};
};

struct XelExpr {
  std::unique_ptr<XelNode> root;
  std::string name;
  std::string text;
  SHORT type = 0;
  HEC context = 0;
};

// ---- The context.
struct XelOperatorSlot {
  bool set = false;
  std::string text;
  intptr_t value = 0;
};

enum { xelOpAdd = 0, xelOpSub = 1, xelOpMul = 2, xelOpDiv = 3, xelOpConcat = 4 };

struct XelContext {
  WORD owner = 0;
  WORD itemHeap = 0;
  WORD stringHeap = 0;
  DWORD expressions = 0, functions = 0, inputItems = 0, variables = 0;   // element arrays
  XELRESOLVEPROC resolver = nullptr;
  WORD spare = 0;
  WORD concatAvailable = 0;
  intptr_t userValue = 0;
  WORD formulaCounter = 1, rangeCounter = 1, setCounter = 1;
  std::string picture[3];            // date, date-time, time; "" = unset
  WORD dateTextLength = 0;
  XELCALLBACK deletePermission = 0, listValues = 0;
  XELRENAMEPROC renameNotify = nullptr;
  WORD flags = 0;
  bool convertSet[3] = {false, false, false};
  std::string convert[3];            // date, date-time, time conversion formats
  WORD dateConvertMode = 0;
  XelOperatorSlot operators[5][4];   // + - * / ||, by data type of the left operand
  WORD hostModule = 0;
  std::string helpPath;
  // Records named by 16-bit handles; a freed slot is null.
  std::vector<std::unique_ptr<XelItemRec>> items;
  std::vector<std::unique_ptr<XelExpr>> exprs;
  WORD nextItem = 1, nextExpr = 1;
};

XelContext* XelCtx(HEC hec);                    // null for an unknown handle
XelExpr* XelExp(XelContext* c, HEXP hexp);      // null for an unknown handle
XelItemRec* XelItm(XelContext* c, WORD hitem);
HEXP XelNewExpr(XelContext* c, std::unique_ptr<XelExpr> e);   // 0 when the table is full
void XelFreeExpr(XelContext* c, HEXP hexp);     // the record only, not its list element
DWORD* XelItemList(XelContext* c, int kind);    // null for another kind
XelItemRec* XelFindItem(XelContext* c, int kind, const char* name);
WORD XelFindItemHandle(XelContext* c, int kind, const char* name);
XelItemRec* XelFindVariable(XelContext* c, const char* name);
HEXP XelFindExprByName(XelContext* c, const char* name);
bool XelNameUnique(XelContext* c, HEXP ignore, const char* name);
std::string XelGeneratedName(XelContext* c, WORD rootKind);
int XelOperatorIndex(WORD nodeKind);             // record order, -1 for another node
const char* XelString(int id);                   // the library's string table
extern HEC g_xelDefaultContext;

// ---- Scanner (scan.cpp).
enum : int {
  tkEnd = 0, tkNumeral = 257, tkName = 258, tkFunc = 259, tkIdent = 260, tkString = 262,
  tkDate = 263, tkConcat = 264, tkBadChar = 265, tkDatePart = 266, tkDistinct = 267,
  tkMemError = 268, tkAnd = 269
};

struct XelToken {
  int code = 0;
  int start = 0, length = 0;
  std::string text;
  NUMBER num = {0};
  int unit = 0;        // DATEPART: the date unit; DISTINCT: 1 DISTINCT, 2 ALL
};

struct XelScanner {
  XelContext* ctx = nullptr;
  const char* text = nullptr;
  int len = 0;
  int pos = 0;
  bool nameCheck = false;
  int badDate = -1, badDateLength = 0;   // first rejected date literal
  bool overflow = false;
  int overflowStart = 0, overflowLength = 0;
};
void XelScanReset(XelScanner* s, XelContext* c, const char* text, bool nameCheck);
void XelScan(XelScanner* s, XelToken* t);
int XelDatePartUnit(const char* word, int len);   // 0 when not a keyword
std::string XelRewriteKeywordNames(const char* text);

// ---- Parser (parse.cpp).
std::unique_ptr<XelNode> XelParseTree(XelContext* c, const char* text, bool nameCheck,
                                      XELERRORINFO* err);
std::unique_ptr<XelExpr> XelParseText(XelContext* c, const char* text, const char* name,
                                      XELERRORINFO* err);
// A formula's tree is at most XEL_MAX_HEIGHT nodes deep (deeper is "too complex"); walks that
// follow named formulas stop at XEL_MAX_DEPTH nodes, which also ends any cycle.
enum { XEL_MAX_HEIGHT = 500, XEL_MAX_DEPTH = 4000 };

// ---- Number and date services (numsvc.cpp).
BOOL XelDateFromText(const char* text, BYTE* out);    // the date-text parser
void XelMoveDate(BYTE* r, const BYTE* d, const BYTE* n, int unit, bool subtract);
BOOL XelFormatDateLiteral(XelContext* c, const char* text, std::string* out);
// A DateTime value the editor inserts: with conversion strings and bit 0x02 of the mode clear,
// formatted with the pictures and put through its kind's conversion ("'%s'" in set mode with bit
// 0x01); otherwise as it is.
std::string XelFormatDateValue(const XelContext* c, const char* text, bool setMode);
void XelDefaultDateText(const BYTE* d, std::string* out);
void XelIntlRequest(struct PicRequest* r);
void XelIntlChanged();

// ---- Values and the evaluator (eval.cpp).
struct XelValue {
  bool has = false;
  SHORT type = 0;
  NUMBER num = {0};
  std::string str;
};
XelValue XelEval(XelContext* c, HEC hec, HEXP cur, const XelNode* n, int depth);

// ---- The correction editor (dialogs.cpp), opened by the block loader on a formula that does
// not parse. `later` names the formulas of the block still to come. Gives 1 with the corrected
// expression in *out, 2 when the user's text names a later formula (text and name handed back
// in *text and *name, to be parsed again later), 0 when the user cancels or no editor can open.
int XelCorrectFormula(HEC hec, std::string* text, std::string* name, const XELERRORINFO& err,
                      const std::set<std::string>& later, HEXP* out);

// ---- Tree walks shared by the use tests and the loader.
void XelCollectFormulaRefs(const XelNode* n, std::vector<std::string>* names);
