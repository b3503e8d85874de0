// The expression evaluator (see eval.h): the value area and its frames, the depth-first walk,
// the opcode table and the run-time error frames.
#include "runtime/eval.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "compiler/emit.h"
#include "outline/attr.h"
#include "platform/vantor/number.h"
#include "platform/win/kernel/kernel.h"
#include "compiler/compiler.h"
#include "compiler/datatypes.h"
#include "runtime/exec.h"
#include "runtime/strheap.h"

RunWalkRegisters g_runWalk = {nullptr, nullptr, nullptr, 0, false, nullptr, -RUN_FRAME_SIZE, 0, 0};
RunRegisters g_runRegs;

namespace {
// The walk's registers under their old names.
const BYTE*& g_base = g_runWalk.base;   // the code base register
WORD& g_baseSize = g_runWalk.baseSize;  // its block's size, for the checks of node and value offsets
BYTE*& g_frame = g_runWalk.frame;
const BYTE*& g_checkedNode = g_runWalk.checkedNode;
// The value area: one global block of 20 frames, made on the first evaluation and kept locked
// (far pointers to its slots pass to external functions); the depth is the offset of the current
// frame.
BYTE*& g_area = g_runWalk.area;
SHORT& g_depth = g_runWalk.depth;
int& g_catchDepth = g_runWalk.catchDepth;   // the error frames active
int& g_nodeDepth = g_runWalk.nodeDepth;     // the nesting of RunEvalNode
}  // namespace

namespace {

const RunErrorHooks* g_errorHooks = nullptr;
const RunWindowHooks* g_windowHooks = nullptr;
CATCHBUF g_errorFrame;
long g_nodeCount = 0;           // the nodes the running evaluation ran
constexpr int kMaxNodeDepth = RUN_MAX_NODE_DEPTH;
constexpr long kMaxNodes = 1000000;

constexpr int kSlotSlack = 16;
enum : BYTE {
  OP_OR = 10, OP_AND = 11, OP_EXTFUN = 9, OP_INTFUN = 100,
};

BYTE* Area() {
  if (!g_area) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, RUN_VALUE_AREA + kSlotSlack);
    g_area = h ? (BYTE*)GlobalLock(h) : nullptr;
    if (!g_area) FatalAppExit(0, "Not enough memory for the value area.");
  }
  return g_area;
}

void SetDepth(int depth) {
  g_depth = (SHORT)depth;
  g_frame = depth >= 0 ? g_area + depth : nullptr;
}

struct Table {
  RunOpcodeRecord records[RUN_OPCODES] = {};
  Table() {
    RunHandler handlers[RUN_OPCODES] = {};
    RunFillHandlers(handlers);
    for (int i = 0; i < RUN_OPCODES; i++) records[i].handler = handlers[i];
    // Comparisons: the result for less, equal and greater; the four classes in steps of 6.
    static const BYTE kCompare[6][3] = {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {1, 1, 0}, {0, 1, 1}, {1, 0, 1}};
    for (int c = 0; c < 4; c++)
      for (int k = 0; k < 6; k++) {
        RunOpcodeRecord& r = records[13 + 6 * c + k];
        r.less = kCompare[k][0];
        r.equal = kCompare[k][1];
        r.greater = kCompare[k][2];
      }
    for (int op = 1; op <= 39; op++)
      if (op != 9) records[op].operatorFlag = 1;
    auto pair = [&](int a, int b) {
      records[a].counterpart = (BYTE)b;
      records[b].counterpart = (BYTE)a;
    };
    // Get and put variable: the gets by class DAT HAN NUM STR, the puts by NUM STR DAT HAN, each
    // in the scope order CUR FUNL FUNP GLO IND SQL CLS.
    static const int kPutOfGetClass[4] = {82, 89, 68, 75};
    for (int c = 0; c < 4; c++)
      for (int s = 0; s < 7; s++) pair(40 + 7 * c + s, kPutOfGetClass[c] + s);
    for (int i = 0; i < 4; i++) pair(96 + i, 130 + i);
    for (int i = 0; i < 6; i++) pair(101 + i, 107 + i);
    pair(113, 115);
    pair(114, 116);
    pair(122, 124);
    pair(123, 125);
    for (int i = 0; i < 16; i++) records[146 + i].counterpart = (BYTE)(166 + i);
    records[163].counterpart = 240;
    records[164].counterpart = 240;
    for (int i = 0; i < 4; i++) pair(207 + i, 211 + i);
    for (int i = 0; i < 4; i++) pair(220 + i, 224 + i);
  }
};

const Table& OpcodeTable() {
  static const Table table;
  return table;
}

}  // namespace

// ---- errors ------------------------------------------------------------------------------------

const RunErrorHooks* RunSetErrorHooks(const RunErrorHooks* hooks) {
  const RunErrorHooks* previous = g_errorHooks;
  g_errorHooks = hooks;
  return previous;
}

int RunCatch(const std::function<void()>& body) {
  struct Depth {
    Depth() { g_catchDepth++; }
    ~Depth() { g_catchDepth--; }
  } depth;
  return Catch(g_errorFrame, body);
}

BOOL RunInErrorFrame() { return g_catchDepth > 0; }

void RunThrow(int code) { Throw(g_errorFrame, code); }

// A run reports one error: once halted, a fatal error unwinds silently and a question is
// answered No (the expression goes on; no statement runs again). While errors are inhibited the
// error unwinds at once with -1. Outside a run (constants of a compile, tests of single
// expressions) every error is reported.
void RunReportError(UINT id) {
  if (RunErrorsInhibited()) RunThrow(-1);
  bool run = RunIsUserMode();
  if (run) {
    if (RunIsHalted()) RunThrow((int)id);
    RunSetHalted(TRUE);
    RunSelectFailingStatement();
  }
  if (g_errorHooks && g_errorHooks->report) g_errorHooks->report(id);
  if (run) RunRequestQuit();
  RunThrow((int)id);
}

void RunAskError(UINT id) {
  if (RunErrorsInhibited()) RunThrow(-1);
  bool run = RunIsUserMode();
  if (run) {
    if (RunIsHalted()) return;
    RunSetHalted(TRUE);
    RunSelectFailingStatement();
  }
  BOOL halt = g_errorHooks && g_errorHooks->askHalt ? g_errorHooks->askHalt(id) : TRUE;
  if (!halt) return;
  if (run) RunRequestQuit();
  RunThrow((int)id);
}

// ---- registers and windows ---------------------------------------------------------------------


void RunSetWindowHooks(const RunWindowHooks* hooks) { g_windowHooks = hooks; }

BYTE* RunWindowVariables(HWND window) {
  BYTE* v = window && g_windowHooks && g_windowHooks->windowVariables ? g_windowHooks->windowVariables(window) : nullptr;
  if (!v) RunReportError(RUNERR_BAD_WINDOW);
  return v;
}

// ---- the walk ----------------------------------------------------------------------------------

namespace {
const RunOpcodeRecord* g_records = nullptr;   // the table's records, once made
const RunOpcodeRecord kNoRecord = {};
}  // namespace

const RunOpcodeRecord& RunOpcode(BYTE opcode) {
  if (!g_records) g_records = OpcodeTable().records;
  return opcode < RUN_OPCODES ? g_records[opcode] : kNoRecord;
}

const BYTE* RunCodeBase() { return g_base; }
int RunDepth() { return g_depth; }

void RunRecursionError() {
  RunReportError(RUNERR_RECURSION);
  abort();   // RunReportError always unwinds
}

void RunBadNode() {
  RunReportError(RUNERR_VARIABLE);
  abort();   // RunReportError always unwinds
}

namespace {
inline void CheckNodeHeader(const BYTE* node) {
  const BYTE* end = g_base + g_baseSize;
  if (node + RN_CHILDREN > end) RunBadNode();
  int n = node[RN_COUNT];
  if (n > 1 && node + RN_CHILDREN + 2 * (n - 1) > end) RunBadNode();
}
}  // namespace

void RunCheckNodeHeader(const BYTE* node) { CheckNodeHeader(node); }

BOOL RunIsFalse(const BYTE* node) { return !NumIsTrue(RunNodeValue(node)); }

namespace {
// The calls evaluate their own children; a copy-back conversion reads the conversion that ran
// before the call, which must not run again.
inline bool OwnsChildren(BYTE op) { return op == OP_EXTFUN || op == OP_INTFUN || (op >= 166 && op <= 181) || op == 240; }

// The walk of a verified block: its verification stands for every check of the checked walk.
void EvalVerified(const BYTE* node) {
  BYTE op = node[RN_OPCODE];
  if (!OwnsChildren(op)) {
    int n = node[RN_COUNT];
    const BYTE* children = node + RN_CHILDREN;
    for (int i = 0; i < n; i++) {
      const BYTE* child = i == 0 ? children + 2 * (n - 1) : g_base + GetWord(children, (size_t)(2 * (i - 1)));
      if (child[RN_OPCODE] != 0) EvalVerified(child);
      if (op == OP_AND && RunIsFalse(child)) break;
      if (op == OP_OR && !RunIsFalse(child)) break;
    }
  }
  g_records[op].handler(node);
}
}  // namespace

void RunEvalNode(const BYTE* node) {
  BYTE op = node[RN_OPCODE];
  if (op == 0) return;
  if (g_runWalk.verified) {
    EvalVerified(node);
    return;
  }
  CheckNodeHeader(node);
  // A damaged block may link a node back to its ancestors, or share subtrees without end: the
  // nesting and the nodes one evaluation runs are bounded far above any compiled tree's.
  if (g_nodeDepth >= kMaxNodeDepth || ++g_nodeCount > kMaxNodes) RunReportError(RUNERR_VARIABLE);
  struct Nest {
    Nest() { g_nodeDepth++; }
    ~Nest() { g_nodeDepth--; }
  } nest;
  if (!g_records) g_records = OpcodeTable().records;
  const RunOpcodeRecord& record = op < RUN_OPCODES ? g_records[op] : kNoRecord;
  if (!record.handler) RunReportError(RUNERR_VARIABLE);
  if (!OwnsChildren(op)) {
    int n = node[RN_COUNT];
    for (int i = 0; i < n; i++) {
      // The header was checked above; a child's walk moves the mark.
      g_checkedNode = node;
      const BYTE* child = RunChild(node, i);
      if (child[RN_OPCODE] != 0) RunEvalNode(child);
      if (op == OP_AND && RunIsFalse(child)) break;
      if (op == OP_OR && !RunIsFalse(child)) break;
    }
  }
  g_checkedNode = node;
  record.handler(node);
}

namespace {

// The verification of a kept block: each node reached through a child link is checked once
// (shared subtrees are not walked again), and its depth and walk count are summed from its
// children's. A node met again while its own subtree is being verified is a cycle.
struct Verifier {
  const BYTE* block;
  WORD size;
  std::vector<BYTE> state;   // per offset: 0 not met, 1 being verified, 2 verified
  std::vector<WORD> depth;
  std::vector<long> count;

  // FALSE when the node at offset at fails; else its depth and count (a constant: 0 and 0, as
  // the walk does not enter one).
  bool Visit(size_t at, int level, WORD* d, long* c) {
    if (at + RN_CONSTANT_SIZE > size) return false;
    const BYTE* node = block + at;
    BYTE op = node[RN_OPCODE];
    *d = 0;
    *c = 0;
    if (op == 0) return true;
    if (state[at] == 1 || level > kMaxNodeDepth) return false;
    if (state[at] == 2) {
      *d = depth[at];
      *c = count[at];
      return true;
    }
    if (at + RN_CHILDREN > size) return false;
    int n = node[RN_COUNT];
    if (n > 1 && at + RN_CHILDREN + 2 * (size_t)(n - 1) > size) return false;
    if (op >= RUN_OPCODES || !g_records[op].handler || GetWord(node, RN_VALUE) >= RUN_FRAME_SIZE) return false;
    state[at] = 1;
    WORD deepest = 0;
    long total = 1;
    for (int i = 0; i < n; i++) {
      size_t child = i == 0 ? at + RN_CHILDREN + 2 * (size_t)(n - 1) : GetWord(node, (size_t)(RN_CHILDREN + 2 * (i - 1)));
      WORD cd = 0;
      long cc = 0;
      if (!Visit(child, level + 1, &cd, &cc)) return false;
      if (cd > deepest) deepest = cd;
      total += cc;
      if (total > kMaxNodes) return false;
    }
    state[at] = 2;
    depth[at] = *d = (WORD)(deepest + 1);
    count[at] = *c = total;
    return true;
  }
};

// The steps of the walk of a verified node, in the order EvalVerified takes them.
void LayOut(const BYTE* block, WORD at, std::vector<RunStep>* steps) {
  const BYTE* node = block + at;
  BYTE op = node[RN_OPCODE];
  if (op == 0) return;
  size_t tests = steps->size();
  RunHandler run = g_records[op].handler;
  if (op == OP_INTFUN && run == RunIntFun) {
    // The arguments' steps, then the call of the evaluated arguments.
    for (int i = 1; i < node[RN_COUNT]; i += 2) LayOut(block, GetWord(node, (size_t)(RN_CHILDREN + 2 * (i - 1))), steps);
    run = RunIntFunCall;
  } else if (!OwnsChildren(op)) {
    int n = node[RN_COUNT];
    bool shortCircuit = op == OP_AND || op == OP_OR;
    for (int i = 0; i < n; i++) {
      WORD child = i == 0 ? (WORD)(at + RN_CHILDREN + 2 * (n - 1)) : GetWord(node, (size_t)(RN_CHILDREN + 2 * (i - 1)));
      LayOut(block, child, steps);
      if (shortCircuit) steps->push_back({nullptr, child, 0, (BYTE)(op == OP_OR ? 1 : 0)});
    }
  }
  WORD handler = (WORD)steps->size();
  for (size_t k = tests; k < steps->size(); k++)
    if (!(*steps)[k].handler && (*steps)[k].jump == 0) (*steps)[k].jump = handler;
  RunStep step{run, at, 0, 0};
  RunSetFastHandler(block, at, &step);
  steps->push_back(step);
}

// Trees walking more nodes than this are walked, not laid out.
constexpr long kMaxLaidOut = 1000;

bool VerifyBlock(const BYTE* block, RunBlockCheck* check) {
  WORD size = GetWord(block, 3), root = GetWord(block, 1), temporaries = GetWord(block, 5);
  if (size < 7 || root < 7 || root + RN_CONSTANT_SIZE > size || temporaries > RUN_FRAME_SIZE) return false;
  if (!g_records) g_records = OpcodeTable().records;
  Verifier v{block, size, std::vector<BYTE>(size), std::vector<WORD>(size), std::vector<long>(size)};
  long count = 0;
  if (!v.Visit(root, 1, &check->depth, &count)) return false;
  if (count <= kMaxLaidOut) LayOut(block, root, &check->steps);
  check->temporaries = temporaries;
  check->rootSlot = GetWord(block + root, RN_VALUE);
  check->allFast = !check->steps.empty();
  bool tests = false;
  for (const RunStep& s : check->steps) {
    check->allFast = check->allFast && s.fast;
    tests = tests || (!s.handler && !s.fast);
  }
  // The fast steps fold among handlers too (a fold joins neighbours only, and no handler reads
  // the slot of a get folded into its parent); not where the truth tests' jumps count steps.
  if (!tests) RunFuseFastSteps(block, &check->steps);
  // A fold may make a tree of handlers one of fast steps alone.
  check->allFast = !check->steps.empty();
  for (const RunStep& s : check->steps) check->allFast = check->allFast && s.fast;
  for (const RunStep& s : check->steps)
    if (check->allFast && RunStepWritesNumber(s) && s.result == check->rootSlot) check->rootOfSteps = true;
  check->fastDepth = check->allFast ? check->depth : 0xFFFF;
  return true;
}

// The walk of a laid-out tree.
inline void RunSteps(const BYTE* block, const RunStep* s, const RunStep* end) {
  const RunStep* first = s;
  while (s < end) {
    if (s->fast) {
      s->fast(*s, block);
      s++;
    } else if (s->handler) {
      s->handler(block + s->node);
      s++;
    } else if (RunIsFalse(block + s->node) != (s->jumpWhen != 0)) {
      s = first + s->jump;
    } else {
      s++;
    }
  }
}
void RunSteps(const BYTE* block, const std::vector<RunStep>& steps) { RunSteps(block, steps.data(), steps.data() + steps.size()); }

// The walk state of one evaluation: entered with its block, the frame one level on with the
// tree's slots zeroed, and brought back however the evaluation ends (inside an error frame an
// error unwinds straight through). A nested evaluation inside a handler must not leave the
// handler reading its children through another block; a verified tree's nesting counts whole
// for the evaluations nested in it.
struct EnteredBlock {
  const BYTE* base;
  WORD size;
  int depth;
  bool verified;
  WORD verifiedDepth;
  EnteredBlock(const BYTE* block, WORD blockSize, WORD temporaries, bool verifiedWalk, WORD treeDepth)
      : base(g_base), size(g_baseSize), depth(g_depth), verified(g_runWalk.verified), verifiedDepth(treeDepth) {
    g_base = block;
    g_baseSize = blockSize;
    g_checkedNode = nullptr;
    g_runWalk.verified = verifiedWalk;
    g_nodeDepth += treeDepth;
    SetDepth(depth + RUN_FRAME_SIZE);
    RunClearSlots(g_frame, temporaries);
  }
  ~EnteredBlock() {
    g_checkedNode = nullptr;
    g_runWalk.verified = verified;
    g_nodeDepth -= verifiedDepth;
    SetDepth(depth);
    g_base = base;
    g_baseSize = size;
  }
};

WORD Evaluate(const BYTE* block, BOOL wantTruth, const RunBlockCheck* check) {
  WORD size = GetWord(block, 3), root = GetWord(block, 1), temporaries = GetWord(block, 5);
  if (size < 7 || root < 7 || root + RN_CONSTANT_SIZE > size || temporaries > RUN_FRAME_SIZE) RunReportError(RUNERR_VARIABLE);
  if (g_depth >= RUN_VALUE_AREA - RUN_FRAME_SIZE) RunReportError(RUNERR_RECURSION);
  Area();
  struct CountBack {
    long count;
    ~CountBack() { g_nodeCount = count; }
  } countBack{g_nodeCount};
  g_nodeCount = 0;
  EnteredBlock entered(block, size, temporaries, check != nullptr, check ? check->depth : 0);
  WORD result = 1;
  const BYTE* top = block + root;
  const std::vector<RunStep>* steps = check && !check->steps.empty() ? &check->steps : nullptr;
  auto walk = [&] {
    if (steps) RunSteps(block, *steps);
    else RunEvalNode(top);
    if (wantTruth) result = RunIsFalse(top) ? 0 : 1;
  };
  if (g_catchDepth > 0) {
    walk();
    return result;
  }
  int code = RunCatch(walk);
  if (code) RunThrow(code);
  return result;
}

// Evaluate for a laid-out tree inside an error frame (the run's usual case): the same state
// saved and brought back, without the walk's counters, which its steps do not use.
inline WORD EvaluateSteps(const BYTE* block, BOOL wantTruth, const RunBlockCheck* check) {
  if (g_depth >= RUN_VALUE_AREA - RUN_FRAME_SIZE) RunReportError(RUNERR_RECURSION);
  EnteredBlock entered(block, GetWord(block, 3), GetWord(block, 5), true, check->depth);
  RunSteps(block, std::to_address(check->steps.begin()), std::to_address(check->steps.end()));
  return wantTruth ? (RunIsFalse(block + GetWord(block, 1)) ? 0 : 1) : 1;
}

// EvaluateSteps for a tree of fast steps alone (RunEvalFast).
inline WORD EvaluateFast(const BYTE* block, BOOL wantTruth, const RunBlockCheck* check) {
  const BYTE* root = RunEvalFast(block, check, wantTruth);
  return wantTruth ? (NumIsTrue(root) ? 1 : 0) : 1;
}

// A kept block's first evaluation verifies it; one that cannot take the laid-out way (failed,
// walked, nested too deep, outside an error frame) is evaluated the general way.
__attribute__((noinline)) WORD EvaluateKept(const BYTE* block, BOOL wantTruth, RunBlockCheck* check) {
  if (check->state == 0) check->state = VerifyBlock(block, check) ? 1 : 2;
  // A tree that would pass the nesting bound inside the evaluations around it is walked checked,
  // and stops where the checked walk stops.
  bool verified = check->state == 1 && g_nodeDepth + check->depth <= kMaxNodeDepth;
  if (verified && !check->steps.empty() && g_catchDepth > 0 && g_area) return EvaluateSteps(block, wantTruth, check);
  return Evaluate(block, wantTruth, verified ? check : nullptr);
}

}  // namespace

WORD RunEvalExpression(const BYTE* block, BOOL wantTruth) { return Evaluate(block, wantTruth, nullptr); }

WORD RunEvalKeptExpression(const BYTE* block, BOOL wantTruth, RunBlockCheck* check) {
  if (RunKeptFast(check)) return EvaluateFast(block, wantTruth, check);
  if (check->state == 1 && g_catchDepth > 0 && !check->steps.empty() && g_nodeDepth + check->depth <= kMaxNodeDepth && g_area)
    return EvaluateSteps(block, wantTruth, check);
  return EvaluateKept(block, wantTruth, check);
}

WORD RunEvalKeptSteps(const BYTE* block, BOOL wantTruth, const RunBlockCheck* check) {
  return EvaluateSteps(block, wantTruth, check);
}

const BYTE* RunEvalBlockValue(const BYTE* block) {
  RunEvalExpression(block, FALSE);
  const BYTE* top = block + GetWord(block, 1);
  WORD offset = GetWord(top, RN_VALUE);
  if (top[RN_OPCODE] == 0) return block + offset;
  return g_area + (g_depth + RUN_FRAME_SIZE) + offset;
}

namespace {

// The code block of an item, copied out of its CODE attribute; empty when it has none.
bool ItemCode(HITEM item, std::vector<BYTE>* code) {
  if (!item) return false;
  WORD size = 0;
  BYTE b[2];
  if (!AttrGet(item, ATAG_INT, b, 2) || !(size = GetWord(b, 0))) return false;
  code->resize(size);
  if (!AttrGet(item, ATAG_CODE, code->data(), size) || size < 7 || GetWord(code->data(), 3) > size) return false;
  return true;
}

std::vector<BYTE> g_itemValueCode;   // the block whose root value RunEvalItemValue returned

}  // namespace

BOOL RunItemHasCode(HITEM item) {
  BYTE b[2];
  return item && AttrGet(item, ATAG_INT, b, 2) && GetWord(b, 0) >= 7;
}

WORD RunEvalItemExpression(HITEM item, BOOL wantTruth) {
  std::vector<BYTE> code;
  if (!ItemCode(item, &code)) return wantTruth ? 0 : 1;
  return RunEvalExpression(code.data(), wantTruth);
}

BOOL RunEvalCondition(HITEM item, BOOL defaultValue) {
  std::vector<BYTE> code;
  if (!ItemCode(item, &code)) return defaultValue;
  WORD result = 0;
  if (RunCatch([&] { result = RunEvalExpression(code.data(), TRUE); })) return defaultValue;
  return result ? TRUE : FALSE;
}

const BYTE* RunEvalItemValue(HITEM item) {
  if (!ItemCode(item, &g_itemValueCode)) return nullptr;
  return RunEvalBlockValue(g_itemValueCode.data());
}

BOOL RunConstantToLong(const BYTE* block, LONG* value, BOOL requireConstant) {
  *value = 0;
  const BYTE* top = block + GetWord(block, 1);
  if (top[RN_OPCODE] != 0) {
    if (requireConstant) return FALSE;
    const BYTE* v = nullptr;
    if (RunCatch([&] { v = RunEvalBlockValue(block); })) return FALSE;
    *value = NumToLong(v);
    return TRUE;
  }
  *value = NumToLong(block + GetWord(top, RN_VALUE));
  return TRUE;
}

BOOL RunEvalConstant(const BYTE* block, BYTE dataClass, BYTE* value) {
  const BYTE* top = block + GetWord(block, 1);
  bool constant = top[RN_OPCODE] == 0;
  const BYTE* v = nullptr;
  if (RunCatch([&] { v = RunEvalBlockValue(block); })) return FALSE;
  switch (dataClass) {
    case RDC_NUMBER: case RDC_DATETIME: memcpy(value, v, NUM_SIZE); return TRUE;
    case RDC_HANDLE: memcpy(value, v, 2); return TRUE;
    case RDC_STRING: {
      if (constant) {
        memcpy(value, v, 4);
        return TRUE;
      }
      // A string made while evaluating becomes a constant of its own; the run-time one goes.
      HSTRING made = GetDword(v, 0);
      LONG length = 0;
      const char* text = HSLock(made, &length);
      DWORD c = text ? CmpNewStringConstant(text) : 0;
      if (text) HSUnlock(made);
      HSRelease(made);
      if (!c) return FALSE;
      SetDword(value, 0, c);
      return TRUE;
    }
    default: return FALSE;
  }
}
