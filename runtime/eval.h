// The expression evaluator: runs the code blocks the compiler emits (compiler/emit.h), a tree of
// code nodes walked depth first, each node's handler computing its value into a slot of the
// current value frame (constants keep theirs in the block). Owns the value area (20 frames of
// 1120 bytes), the depth, the code base register, the interpreter's data registers, the opcode
// table and the run-time error frames. Called by the statement executor, the message dispatcher,
// the condition tests of menus and windows, the built-ins that evaluate text and the compiler
// (constant expressions, through the hook CmpSetConstantEvaluator installs).
#pragma once

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "compiler/emit.h"
#include "outline/heap.h"
#include "platform/win/wintypes.h"
#include "runtime/strheap.h"

enum : int { RUN_FRAME_SIZE = 1120, RUN_FRAMES = 20, RUN_VALUE_AREA = RUN_FRAME_SIZE * RUN_FRAMES };

// Run-time errors. RunCatch runs body under an error frame: 0 when it returned, else the code
// thrown. RunThrow unwinds to the innermost frame. RunReportError reports a fatal run-time error
// (through the hook the error layer installs) and throws its code; RunAskError asks a Yes/No
// question (Yes halts: the code is thrown) and returns when the answer was No. Without a hook a
// report shows nothing and a question is answered Yes. In a run the first report sets the halt
// flag and requests the quit; later ones are silent (exec.h).
struct RunErrorHooks {
  void (*report)(UINT id);
  BOOL (*askHalt)(UINT id);   // TRUE: halt
};
const RunErrorHooks* RunSetErrorHooks(const RunErrorHooks* hooks);   // the previous ones
int RunCatch(const std::function<void()>& body);
BOOL RunInErrorFrame();   // TRUE while a RunCatch is active
[[noreturn]] void RunThrow(int code);
[[noreturn]] void RunReportError(UINT id);
void RunAskError(UINT id);

enum : UINT {
  RUNERR_DISABLED = 2027,         // "This option is currently disabled."
  RUNERR_SQL_CONTEXT = 3020,
  RUNERR_VARIABLE = 3203,         // a variable reference problem (no data block, a bad offset)
  RUNERR_BAD_WINDOW = 3621,
  RUNERR_DIVIDE = 3624,
  RUNERR_NO_FUNCTION = 3625,
  RUNERR_BAD_STRING = 3627,
  RUNERR_NO_LENGTH = 3628,
  RUNERR_RECURSION = 3629,
};

// The interpreter's data registers: the bases of the variable scopes, the current windows and the
// return slot of the current nesting level. The statement executor and the message dispatcher
// set them; a scope without a block is 0 (a reference to it is 3203).
struct RunRegisters {
  BYTE* global;        // GLO
  BYTE* form;          // CUR: the current form window's variables
  BYTE* object;        // CLS: the current object's instance variables
  BYTE* locals;        // FUNL
  BYTE* params;        // FUNP
  BYTE* prevParams;    // FUNPPREV
  BYTE* sql;           // SQL
  HWND hWndForm, hWndMDI;
  BYTE* returnSlot;    // 13 bytes
  HITEM sqlContext;    // the SQL context item of the statement being bound or fetched
};
extern RunRegisters g_runRegs;   // eval.cpp's
inline RunRegisters& RunRegs() { return g_runRegs; }

// The window engine's services: the variable block of a window (0 when the handle is not a
// window), installed by the window layer.
struct RunWindowHooks {
  BYTE* (*windowVariables)(HWND window);
};
void RunSetWindowHooks(const RunWindowHooks* hooks);
BYTE* RunWindowVariables(HWND window);   // 3621 when there is none

typedef void (*RunHandler)(const BYTE* node);

// Evaluation. RunEvalExpression evaluates a code block (size bytes at block): with wantTruth it
// returns 1 when the root's value is TRUE, else 0; without, 1. An error unwinds through it with
// the depth restored. The 21st nested evaluation is 3629.
WORD RunEvalExpression(const BYTE* block, BOOL wantTruth);
// A block evaluated many times (a statement's, kept by the executor) is verified on its first
// evaluation: every node reachable through a child link lies inside the block with its children,
// has a handler and a slot inside the frame, no node is its own descendant, and the tree's depth
// and node count stay within the walk's bounds. A verified block is then walked without the
// per-node checks; one that fails is walked checked, and refused exactly as an unkept one.
// A verified tree of moderate size is also laid out as the list of steps its walk takes, run in
// a loop: a handler to call on a node, or (AND, OR) a child's truth test that jumps to the
// handler of its parent when the rest of its children are skipped.
// The commonest handlers (Number and handle variables, arithmetic, Number comparisons) have a
// fast form that reads its operands where the layout found them.
struct RunStep;
typedef void (*RunFastHandler)(const RunStep& step, const BYTE* block);
struct RunStep {
  RunHandler handler;   // 0: the truth test of the child at node
  WORD node;            // the node's offset in the block
  WORD jump;            // a test's target step
  BYTE jumpWhen;        // a test jumps when the child is TRUE (1, OR) or FALSE (0, AND)
  // The fast form, when the node has one: its result slot, its operands (frame slots, or
  // constants in the block when the bit of constants says so) and a variable's offset.
  RunFastHandler fast = nullptr;
  BYTE constants = 0;   // bit 0: a is a constant, bit 1: b is
  BYTE truths = 0;      // a comparison's results: bit 0 less, bit 1 equal, bit 2 greater
  WORD result = 0, a = 0, b = 0, variable = 0;
  // What RunFuseFastSteps needs: the kind of fast form and a variable's scope; and what it made
  // of a step: an operand read from a variable (bits 2 and 3 of constants, the offsets of the
  // scopes' registers in RunRegisters in scopeA and scopeB, the variables' offsets in a and b),
  // the result also put into a variable (put: its register's offset + 1, at variable).
  BYTE kind = 0, scope = 0;
  BYTE scopeA = 0, scopeB = 0, put = 0;
  // A Number sum's or comparison's constant b of the short form, read once (opcodes.cpp).
  uint64_t word = 0;
};
// Gives step the fast form of the verified node at offset at when it has one.
void RunSetFastHandler(const BYTE* block, WORD at, RunStep* step);
// Folds the fast steps of a laid-out tree without truth tests: a Number variable's get into the
// arithmetic or comparison that reads it right after, and a put into the arithmetic whose value
// it stores.
void RunFuseFastSteps(const BYTE* block, std::vector<RunStep>* steps);
// It also folds a String variable's put of a concatenation of String variables and constants into
// one step with the same effects; tests turn that off (FALSE) to compare with the general way
// (the kept code is dropped).
void RunUseStringSteps(BOOL on);
// Number sums and comparisons of two positive whole Numbers below 10^14 are worked on the digit
// bytes inline, with NumAdd's and NumCompare's results; tests turn that off (FALSE) and compare.
void RunUseNumberSteps(BOOL on);
// That sum and comparison alone: FALSE, nothing written, for a pair they leave to NumAdd or
// NumCompare.
BOOL RunShortSum(BYTE* r, const BYTE* a, const BYTE* b);
BOOL RunShortCompare(const BYTE* a, const BYTE* b, int* c);
struct RunBlockCheck {
  BYTE state = 0;   // 0 not yet verified, 1 verified, 2 failed
  WORD depth = 0;   // the deepest nesting of its tree
  std::vector<RunStep> steps;   // empty when the tree is walked (too large to lay out)
  bool allFast = false;         // every step has its fast form
  // Read once by the verification: the tree's temporaries and the root's slot.
  WORD temporaries = 0, rootSlot = 0;
  // A step of a tree of fast steps alone writes the root's slot whole (a Number get, arithmetic
  // or comparison): its truth then needs no cleared frame (see RunEvalFast).
  bool rootOfSteps = false;
  // The depth when every step is fast, else past any nesting: RunKeptFast's one compare.
  WORD fastDepth = 0xFFFF;
};
// Whether a fast step writes the whole Number of its result slot.
bool RunStepWritesNumber(const RunStep& step);
WORD RunEvalKeptExpression(const BYTE* block, BOOL wantTruth, RunBlockCheck* check);
void RunEvalNode(const BYTE* node);
BOOL RunIsFalse(const BYTE* node);
// The value of a node by the value-location rule (the block of the evaluation running); size
// bytes of a constant must lie inside the block (3203 when they do not).
inline BYTE* RunNodeValue(const BYTE* node, int size = 13);
// EmitNodeChild inside the running block: a child outside it, or past the node's count, is 3203.
inline const BYTE* RunChild(const BYTE* node, int i);
const BYTE* RunCodeBase();
int RunDepth();                                    // -1120 between evaluations
// The root value of a block after evaluating it (no truth test); for a non-constant root it
// lies in the frame just released and holds until the next evaluation.
const BYTE* RunEvalBlockValue(const BYTE* block);
// Items: the code block of a statement item (its CODE attribute), its condition with a default
// (any error gives the default), its root value.
WORD RunEvalItemExpression(HITEM item, BOOL wantTruth);
BOOL RunItemHasCode(HITEM item);   // FALSE for an empty condition (nothing compiled)
BOOL RunEvalCondition(HITEM item, BOOL defaultValue);
const BYTE* RunEvalItemValue(HITEM item);
// A compiled constant expression as a long: FALSE when requireConstant and the root is not a
// constant node.
BOOL RunConstantToLong(const BYTE* block, LONG* value, BOOL requireConstant);
// The compiler's constant evaluator: the root value of block, of dataClass, into value (13 bytes
// of room); a String result becomes a compile-time constant. FALSE when it cannot be evaluated.
BOOL RunEvalConstant(const BYTE* block, BYTE dataClass, BYTE* value);

// The String rules of the handlers: storing into a slot or a variable takes a reference to the
// new handle and releases the old one (the null string is not counted); a String value made by
// a non-constant child holds a reference, released once the value is consumed.
void RunStoreString(BYTE* at, HSTRING h);
void RunReleaseOperand(const BYTE* child);

// The opcode table.
struct RunOpcodeRecord {
  RunHandler handler;
  BYTE less, equal, greater;
  BYTE operatorFlag;
  BYTE zero;
  BYTE counterpart;
};
enum : int { RUN_OPCODES = 243 };
const RunOpcodeRecord& RunOpcode(BYTE opcode);
// The handler families fill their opcodes' handlers into the table (opcodes.cpp).
void RunFillHandlers(RunHandler* handlers);

// ---- the walk's accessors, inline: every handler reads its children and values through them --

// The walk's registers (eval.cpp keeps them): the code base register and its block's size, the
// current value frame, and the node whose header was checked last before its handler ran (its
// children need no second header check).
struct RunWalkRegisters {
  const BYTE* base;
  BYTE* frame;
  const BYTE* checkedNode;
  WORD baseSize;
  bool verified;   // the running block passed its verification: nodes need no checks
  // The value area and the offset of the current frame in it (-1120 between evaluations), the
  // error frames active and the nesting of the node walk.
  BYTE* area;
  SHORT depth;
  int catchDepth;
  int nodeDepth;
};
extern RunWalkRegisters g_runWalk;
// A node or a value outside the block (a damaged block read from a file): 3203, never a read
// past the block.
[[noreturn]] void RunBadNode();
// An operator node's header and its list of child offsets lie inside the block.
void RunCheckNodeHeader(const BYTE* node);

inline const BYTE* RunChild(const BYTE* node, int i) {
  const RunWalkRegisters& w = g_runWalk;
  // A constant has no children (and its bytes may end before a count would be).
  if (node[RN_OPCODE] == 0) RunBadNode();
  if (!w.verified && node != w.checkedNode) RunCheckNodeHeader(node);
  int n = node[RN_COUNT];
  if ((unsigned)i >= (unsigned)n) RunBadNode();
  // Child 0 follows its node; the others are at their offsets.
  const BYTE* child = i == 0 ? node + RN_CHILDREN + 2 * (n - 1) : w.base + GetWord(node, (size_t)(RN_CHILDREN + 2 * (i - 1)));
  if (!w.verified && child + RN_CONSTANT_SIZE > w.base + w.baseSize) RunBadNode();
  return child;
}

// A frame slot lies inside its frame; the area has room after the last frame for the widest
// value (a tagged 13-byte argument) that a slot at a frame's end may hold.
// The evaluation of a kept tree of fast steps alone, inlined into the statement loop: they read
// and write nothing of the walk's state but the frame (no handler, no nested evaluation), so the
// frame one level on is all that is entered, and a guard brings it back on an error. It takes
// this way inside an error frame, once the value area exists, when the tree's nesting fits.
// A tree of fast steps alone was verified and evaluated once, so the value area exists.
// RunFastRoom is the nesting such a tree may have now: -1 outside an error frame, and with no
// frame left in the value area (the general way then reports 3629 before any step). It stands
// between two statements of a block (every evaluation and error frame inside a statement ends
// with it, and the depth with them), so a statement loop may read it once.
enum : int { RUN_MAX_NODE_DEPTH = 2000 };
inline int RunFastRoom() {
  const RunWalkRegisters& w = g_runWalk;
  return w.catchDepth > 0 && w.depth < RUN_VALUE_AREA - RUN_FRAME_SIZE ? RUN_MAX_NODE_DEPTH - w.nodeDepth : -1;
}
inline bool RunKeptFast(const RunBlockCheck* check, int room) { return (int)check->fastDepth <= room; }
inline bool RunKeptFast(const RunBlockCheck* check) { return RunKeptFast(check, RunFastRoom()); }
// Whether a kept block takes the laid-out way of RunEvalKeptExpression (verified, laid out, its
// nesting within room, the value area made); RunEvalKeptSteps is that way.
inline bool RunKeptSteps(const RunBlockCheck* check, int room) {
  return check->state == 1 && !check->steps.empty() && (int)check->depth <= room && g_runWalk.area;
}
WORD RunEvalKeptSteps(const BYTE* block, BOOL wantTruth, const RunBlockCheck* check);
[[noreturn]] void RunRecursionError();   // 3629
// Zeroes the first bytes of a frame (no stale String handle is ever released): the few slots
// of most trees as four 16-byte stores (a call of memset costs more), a larger tree's as one run.
inline void RunClearSlots(BYTE* frame, WORD temporaries) {
  if (temporaries <= 64) {
    static const BYTE kZero[16] = {};
    memcpy(frame, kZero, 16);
    memcpy(frame + 16, kZero, 16);
    memcpy(frame + 32, kZero, 16);
    memcpy(frame + 48, kZero, 16);
    return;
  }
  memset(frame, 0, temporaries);
}
// Runs the steps of check's tree (RunKeptFast said yes); the root's value, which lies in the
// frame just released and holds until the next evaluation. Fast steps read no slot that a step
// before them did not write whole (Numbers and handles, no String to release), so the frame is
// cleared only for a truth read from a root slot no step writes (it then reads as zeros).
// RunEvalFast with its frame given: the area's frame one level on (a statement loop reads it
// once, as it reads RunFastRoom).
inline BYTE* RunFastFrame() { return g_runWalk.area ? g_runWalk.area + g_runWalk.depth + RUN_FRAME_SIZE : nullptr; }
inline const BYTE* RunEvalFastAt(const BYTE* block, const RunBlockCheck* check, bool truth, BYTE* frame) {
  RunWalkRegisters& w = g_runWalk;
  struct FrameBack {
    BYTE* frame;
    ~FrameBack() { g_runWalk.frame = frame; }
  } back{w.frame};
  w.frame = frame;
  if (truth && !check->rootOfSteps) RunClearSlots(frame, check->temporaries);
  // Such a tree has at least one step; most have one.
  const RunStep* s = std::to_address(check->steps.begin());
  const RunStep* end = std::to_address(check->steps.end());
  do s->fast(*s, block);
  while (++s != end);
  return frame + check->rootSlot;
}
inline const BYTE* RunEvalFast(const BYTE* block, const RunBlockCheck* check, bool truth) {
  return RunEvalFastAt(block, check, truth, g_runWalk.area + g_runWalk.depth + RUN_FRAME_SIZE);
}

inline BYTE* RunNodeValue(const BYTE* node, int size) {
  const RunWalkRegisters& w = g_runWalk;
  WORD offset = GetWord(node, RN_VALUE);
  if (node[RN_OPCODE] == 0) {
    if (offset + size > w.baseSize) RunBadNode();
    return const_cast<BYTE*>(w.base) + offset;
  }
  if (!w.verified && (!w.frame || offset >= RUN_FRAME_SIZE)) RunBadNode();
  return w.frame + offset;
}
