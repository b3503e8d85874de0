// The opcode handlers of the operators, the comparisons, the concatenation, the variables of
// every scope (and through the pointer a receive window parameter keeps), variable addresses,
// the return values and the context checks. Each reads its operands from its
// children's value slots and writes its result into its own slot in the current frame; a String
// operand made by a non-constant child is released once consumed.
#include <cstddef>
#include <cstring>
#include <vector>

#include "compiler/emit.h"
#include "platform/vantor/number.h"
#include "platform/win/kernel/kernel.h"
#include "runtime/array.h"
#include "runtime/eval.h"
#include "runtime/exec.h"
#include "runtime/extcall.h"
#include "runtime/strheap.h"
#include "runtime/winctl.h"

namespace {

// The accessors every handler uses, inlined into each.
#define FDX_HOT __attribute__((always_inline)) inline
FDX_HOT BYTE* Value(const BYTE* node, int size = NUM_SIZE) { return RunNodeValue(node, size); }
FDX_HOT const BYTE* Child(const BYTE* node, int i) { return RunChild(node, i); }
FDX_HOT BYTE* ChildValue(const BYTE* node, int i, int size = NUM_SIZE) { return Value(Child(node, i), size); }
// The Numbers 0 and 1 that truth values are, in their written form (a test holds them to
// NumFromLong's), copied since.
constexpr BYTE kTruths[2][NUM_SIZE] = {{1, 0x80}, {2, 0xC1, 1}};
FDX_HOT const BYTE* Truth(bool on) { return kTruths[on ? 1 : 0]; }
void SetBool(const BYTE* node, bool on) { memcpy(Value(node), Truth(on), NUM_SIZE); }

HSTRING StringOf(const BYTE* node) { return GetDword(Value(node, 4), 0); }
// Slots and variables hold counted references; the null string (0) that a zero-filled frame or
// block holds is not counted, so the evaluation leaves the null string's count alone.
void Release(HSTRING h) {
  if (h) HSRelease(h);
}
// Releases the reference a non-constant child's String value holds.
void ReleaseOperand(const BYTE* child) {
  if (child[RN_OPCODE] == 0) return;
  BYTE* slot = Value(child);
  Release(GetDword(slot, 0));
  SetDword(slot, 0, 0);
}
// Stores a String into a slot or a variable.
void SetStringAt(BYTE* at, HSTRING h) {
  HSTRING old = GetDword(at, 0);
  if (h) HSAddRef(h);
  Release(old);
  SetDword(at, 0, h);
}

// ---- Numbers -----------------------------------------------------------------------------------

void OpArithmetic(const BYTE* node) {
  const BYTE* a = ChildValue(node, 0);
  const BYTE* b = ChildValue(node, 1);
  BYTE* r = Value(node);
  switch (node[RN_OPCODE]) {
    case 1: case 2: NumAdd(r, a, b); break;        // PLUS, PLUSDATE
    case 3: case 4: case 5: NumSub(r, a, b); break;  // SUBTRACT, SUBTRACTDATE, SUBTRACTDATEDATE
    case 6: NumMul(r, a, b); break;
    default: break;
  }
}

void OpDivide(const BYTE* node) {
  const BYTE* a = ChildValue(node, 0);
  const BYTE* b = ChildValue(node, 1);
  BYTE* r = Value(node);
  if (NumIsNull(b) || NumIsZero(b)) {
    RunAskError(RUNERR_DIVIDE);
    NumSetNull(r);
    return;
  }
  NumDiv(r, a, b);
}

void OpNegate(const BYTE* node) {
  BYTE* r = Value(node);
  NumCopy(r, ChildValue(node, 0));
  NumNegate(r);
}

// AND and OR stop at the child the walk stopped at: the skipped ones are never read.
void OpOr(const BYTE* node) {
  bool on = false;
  for (int i = 0; i < node[RN_COUNT] && !on; i++) on = !RunIsFalse(Child(node, i));
  SetBool(node, on);
}
void OpAnd(const BYTE* node) {
  bool on = true;
  for (int i = 0; i < node[RN_COUNT] && on; i++) on = !RunIsFalse(Child(node, i));
  SetBool(node, on);
}
void OpNot(const BYTE* node) { SetBool(node, RunIsFalse(Child(node, 0))); }

void OpBitwise(const BYTE* node) {
  DWORD a = NumToULong(ChildValue(node, 0)), b = NumToULong(ChildValue(node, 1));
  NumFromULong(Value(node), node[RN_OPCODE] == 38 ? (a & b) : (a | b));
}

// ---- comparisons -------------------------------------------------------------------------------

void SetCompared(const BYTE* node, int c) {
  const RunOpcodeRecord& r = RunOpcode(node[RN_OPCODE]);
  SetBool(node, (c < 0 ? r.less : c == 0 ? r.equal : r.greater) != 0);
}

void OpCompareNumber(const BYTE* node) { SetCompared(node, NumCompare(ChildValue(node, 0), ChildValue(node, 1))); }

void OpCompareHandle(const BYTE* node) {
  WORD a = GetWord(ChildValue(node, 0, 2), 0), b = GetWord(ChildValue(node, 1, 2), 0);
  SetCompared(node, a < b ? -1 : a > b ? 1 : 0);
}

// The two String operands of a node, locked; an invalid handle is 3627.
struct StringPair {
  const BYTE* ca;
  const BYTE* cb;
  HSTRING ha, hb;
  LONG la = 0, lb = 0;
  const char* a;
  const char* b;
  explicit StringPair(const BYTE* node) : ca(Child(node, 0)), cb(Child(node, 1)), ha(StringOf(ca)), hb(StringOf(cb)) {
    a = HSLock(ha, &la);
    b = a ? HSLock(hb, &lb) : nullptr;
    if (!a || !b) {
      if (a) HSUnlock(ha);
      RunReportError(RUNERR_BAD_STRING);
    }
  }
  // Unlocks both and releases the operands that non-constant children made.
  void Done() {
    HSUnlock(ha);
    HSUnlock(hb);
    ReleaseOperand(ca);
    ReleaseOperand(cb);
  }
};

// Byte by byte as unsigned characters over the second operand's text and its NUL; the first
// operand is never read past its own length (a shorter one that matched so far is less).
void OpCompareString(const BYTE* node) {
  StringPair p(node);
  const char* a = p.a;
  const char* b = p.b;
  LONG la = p.la, lb = p.lb;
  int c = 0;
  LONG n = la < lb ? la : lb;
  for (LONG i = 0; i < n && !c; i++) {
    BYTE x = (BYTE)a[i], y = (BYTE)b[i];
    c = x < y ? -1 : x > y ? 1 : 0;
  }
  if (!c && la < lb) c = -1;
  p.Done();
  SetCompared(node, c);
}

void OpConcat(const BYTE* node) {
  StringPair p(node);
  const char* a = p.a;
  const char* b = p.b;
  LONG la = p.la, lb = p.lb;
  // The result comes with the reference its slot holds, written before any other string call.
  char* out = nullptr;
  HSTRING r = HSCreateChars(la + lb - 1, &out);
  if (r) {
    memcpy(out, a, (size_t)la);
    memcpy(out + la - 1, b, (size_t)lb);
  }
  BYTE* slot = Value(node);
  HSTRING old = GetDword(slot, 0);
  SetDword(slot, 0, r);
  Release(old);
  p.Done();
}

// ---- variables ---------------------------------------------------------------------------------

// The scopes in the order of the opcodes of each class.
enum Scope { S_CUR, S_FUNL, S_FUNP, S_GLO, S_IND, S_SQL, S_CLS, S_FUNPPREV, S_PTR };
enum Cls { C_DAT, C_HAN, C_NUM, C_STR };

// The variable of an access node: its scope's base plus the offset child (after the window
// handle for IND); through a pointer (a receive window parameter), the variable child 0's far
// pointer names.
// Inlined into each opcode's handler, where the scope is a constant.
// The base of a scope held in a register (0 when it has no block).
FDX_HOT BYTE* ScopeBase(Scope scope) {
  RunRegisters& r = RunRegs();
  switch (scope) {
    case S_CUR: return r.form;
    case S_FUNL: return r.locals;
    case S_FUNP: return r.params;
    case S_GLO: return r.global;
    case S_SQL: return r.sql;
    case S_CLS: return r.object;
    case S_FUNPPREV: return r.prevParams;
    default: return nullptr;
  }
}

FDX_HOT BYTE* Variable(const BYTE* node, Scope scope) {
  if (scope == S_PTR) {
    BYTE* at = (BYTE*)FarToNative(GetDword(ChildValue(node, 0, 4), 0));
    if (!at) RunReportError(RUNERR_VARIABLE);
    return at;
  }
  BYTE* base = nullptr;
  int offsetChild = 0;
  if (scope == S_IND) {
    base = RunWindowVariables((HWND)GetWord(ChildValue(node, 0, 2), 0));
    offsetChild = 1;
  } else {
    base = ScopeBase(scope);
  }
  if (!base) RunReportError(RUNERR_VARIABLE);
  return base + GetWord(ChildValue(node, offsetChild, 2), 0);
}

int SlotSize(Cls c) { return c == C_HAN ? 2 : c == C_STR ? 4 : NUM_SIZE; }

FDX_HOT void Get(const BYTE* node, Cls c, Scope s) {
  BYTE* var = Variable(node, s);
  BYTE* slot = Value(node);
  if (c == C_STR) SetStringAt(slot, GetDword(var, 0));
  else memcpy(slot, var, (size_t)SlotSize(c));
}

FDX_HOT void Put(const BYTE* node, Cls c, Scope s) {
  BYTE* var = Variable(node, s);
  const BYTE* valueNode = Child(node, node[RN_COUNT] - 1);
  BYTE* value = Value(valueNode, SlotSize(c));
  if (c == C_STR) {
    HSTRING h = GetDword(value, 0);
    if (valueNode[RN_OPCODE] == 0) {
      SetStringAt(var, h);
    } else {
      // The reference the value's slot holds passes to the variable: the counts end as after an
      // AddRef for the variable and a Release for the slot.
      HSTRING old = GetDword(var, 0);
      SetDword(value, 0, 0);
      SetDword(var, 0, h);
      Release(old);
    }
  } else {
    memcpy(var, value, (size_t)SlotSize(c));
  }
}

template <int C, int S>
void OpGet(const BYTE* node) { Get(node, (Cls)C, (Scope)S); }
template <int C, int S>
void OpPut(const BYTE* node) { Put(node, (Cls)C, (Scope)S); }

template <int C>
void FillScopes(RunHandler* h, int getFirst, int putFirst) {
  h[getFirst + 0] = OpGet<C, S_CUR>;   h[putFirst + 0] = OpPut<C, S_CUR>;
  h[getFirst + 1] = OpGet<C, S_FUNL>;  h[putFirst + 1] = OpPut<C, S_FUNL>;
  h[getFirst + 2] = OpGet<C, S_FUNP>;  h[putFirst + 2] = OpPut<C, S_FUNP>;
  h[getFirst + 3] = OpGet<C, S_GLO>;   h[putFirst + 3] = OpPut<C, S_GLO>;
  h[getFirst + 4] = OpGet<C, S_IND>;   h[putFirst + 4] = OpPut<C, S_IND>;
  h[getFirst + 5] = OpGet<C, S_SQL>;   h[putFirst + 5] = OpPut<C, S_SQL>;
  h[getFirst + 6] = OpGet<C, S_CLS>;   h[putFirst + 6] = OpPut<C, S_CLS>;
}

// The far address of a variable (for a receive window parameter or an object reference), and
// the far pointer a variable keeps; a variable outside every global block has no far address.
template <int S>
void OpAddress(const BYTE* node) {
  FARPTR at = NativeToFar(Variable(node, (Scope)S));
  if (!at) RunReportError(RUNERR_VARIABLE);
  SetDword(Value(node, 4), 0, at);
}
template <int S>
void OpPointerIn(const BYTE* node) { SetDword(Value(node, 4), 0, GetDword(Variable(node, (Scope)S), 0)); }

// ---- return values, registers, checks ----------------------------------------------------------

template <int C>
void OpPutReturn(const BYTE* node) {
  BYTE* slot = RunRegs().returnSlot;
  if (!slot) RunReportError(RUNERR_VARIABLE);
  const BYTE* valueNode = Child(node, 0);
  BYTE* value = Value(valueNode, SlotSize((Cls)C));
  if (C == C_STR) {
    // The value's reference passes into the slot; a constant's is added.
    HSTRING h = GetDword(value, 0);
    HSTRING old = GetDword(slot, 0);
    if (valueNode[RN_OPCODE] == 0 && h) HSAddRef(h);
    else SetDword(value, 0, 0);
    Release(old);
    SetDword(slot, 0, h);
  } else {
    memcpy(slot, value, (size_t)SlotSize((Cls)C));
  }
}

void OpGetItem(const BYTE* node) { SetDword(Value(node), 0, GetDword(ChildValue(node, 0, 4), 0)); }

void OpGetHwndForm(const BYTE* node) { SetWord(Value(node), 0, (WORD)RunRegs().hWndForm); }
void OpGetHwndMdi(const BYTE* node) { SetWord(Value(node), 0, (WORD)RunRegs().hWndMDI); }

void OpCheckSqlContext(const BYTE* node) {
  if (GetDword(ChildValue(node, 0, 4), 0) != RunRegs().sqlContext) RunReportError(RUNERR_SQL_CONTEXT);
  SetWord(Value(node), 0, GetWord(ChildValue(node, 1, 2), 0));
}

void OpToBoolean(const BYTE* node) {
  const BYTE* child = Child(node, 0);
  BYTE cls = node[RN_OPERAND] & 0x0F;
  BYTE* v = Value(child, cls == 2 ? 4 : cls == 3 ? 2 : NUM_SIZE);
  bool on = false;
  switch (cls) {
    case 2: on = HSLength(GetDword(v, 0)) > 1; ReleaseOperand(child); break;
    case 3: on = GetWord(v, 0) != 0; break;
    case 4: on = !NumIsNull(v); break;
    default: break;
  }
  SetBool(node, on);
}

void OpNoop(const BYTE*) {}

// Opcodes whose services are not part of this run time yet, and class variables through a
// window handle, which the language does not offer: "This option is currently disabled."
void OpDisabled(const BYTE*) { RunReportError(RUNERR_DISABLED); }

// ---- the fast forms of laid-out steps ----------------------------------------------------------
// The same work as the handlers above, on the operands the layout found (eval.h): the checks of
// the walk were made by the block's verification and the layout.

bool g_numberSteps = true;

// Where a scope's register lies in the registers (RunFuseFastSteps records it in a step).
BYTE RegisterOffset(BYTE scope) {
  switch ((Scope)scope) {
    case S_CUR: return offsetof(RunRegisters, form);
    case S_FUNL: return offsetof(RunRegisters, locals);
    case S_FUNP: return offsetof(RunRegisters, params);
    case S_GLO: return offsetof(RunRegisters, global);
    case S_SQL: return offsetof(RunRegisters, sql);
    case S_CLS: return offsetof(RunRegisters, object);
    default: return offsetof(RunRegisters, prevParams);
  }
}

// A variable of the scope whose register lies at offset reg; a scope without a block is 3203.
FDX_HOT BYTE* ScopeVariable(BYTE reg, WORD at) {
  BYTE* base;
  memcpy(&base, (const BYTE*)&RunRegs() + reg, sizeof base);
  if (!base) RunReportError(RUNERR_VARIABLE);
  return base + at;
}

// An operand: a constant in the block, a variable a folded get read (RunFuseFastSteps) or a slot.
FDX_HOT BYTE* Operand(const RunStep& s, const BYTE* block, WORD at, int bit) {
  if ((s.constants >> bit) & 1) return const_cast<BYTE*>(block) + at;
  if ((s.constants >> (bit + 2)) & 1) return ScopeVariable(bit ? s.scopeB : s.scopeA, at);
  return g_runWalk.frame + at;
}

template <int S, int Size>
void FastGet(const RunStep& s, const BYTE*) {
  BYTE* base = ScopeBase((Scope)S);
  if (!base) RunReportError(RUNERR_VARIABLE);
  memcpy(g_runWalk.frame + s.result, base + s.variable, Size);
}
template <int S, int Size>
void FastPut(const RunStep& s, const BYTE* block) {
  BYTE* base = ScopeBase((Scope)S);
  if (!base) RunReportError(RUNERR_VARIABLE);
  memcpy(base + s.variable, Operand(s, block, s.b, 1), Size);
}
template <BOOL (*F)(BYTE*, const BYTE*, const BYTE*)>
void FastArithmetic(const RunStep& s, const BYTE* block) {
  const BYTE* a = Operand(s, block, s.a, 0);
  const BYTE* b = Operand(s, block, s.b, 1);
  BYTE* r = g_runWalk.frame + s.result;
  F(r, a, b);
  // A folded put stores the result as the put's step did.
  if (s.put) memcpy(ScopeVariable((BYTE)(s.put - 1), s.variable), r, NUM_SIZE);
}
void FastCompareNumber(const RunStep& s, const BYTE* block) {
  const BYTE* a = Operand(s, block, s.a, 0);
  const BYTE* b = Operand(s, block, s.b, 1);
  int c = NumCompare(a, b);
  memcpy(g_runWalk.frame + s.result, Truth((s.truths >> (c < 0 ? 0 : c == 0 ? 1 : 2)) & 1), NUM_SIZE);
}

// The same with the operands' kinds fixed (RunFuseFastSteps picks them once folded): a slot (0),
// a constant (1) or a folded variable (2); with a folded put or without.
template <int K>
FDX_HOT BYTE* OperandOfKind(const BYTE* block, WORD at, BYTE reg) {
  if (K == 1) return const_cast<BYTE*>(block) + at;
  if (K == 2) return ScopeVariable(reg, at);
  return g_runWalk.frame + at;
}
template <BOOL (*F)(BYTE*, const BYTE*, const BYTE*), int KA, int KB, bool Put>
void FastArithmeticOf(const RunStep& s, const BYTE* block) {
  const BYTE* a = OperandOfKind<KA>(block, s.a, s.scopeA);
  const BYTE* b = OperandOfKind<KB>(block, s.b, s.scopeB);
  BYTE* r = g_runWalk.frame + s.result;
  F(r, a, b);
  if (Put) memcpy(ScopeVariable((BYTE)(s.put - 1), s.variable), r, NUM_SIZE);
}
template <int KA, int KB>
void FastCompareNumberOf(const RunStep& s, const BYTE* block) {
  int c = NumCompare(OperandOfKind<KA>(block, s.a, s.scopeA), OperandOfKind<KB>(block, s.b, s.scopeB));
  memcpy(g_runWalk.frame + s.result, Truth((s.truths >> (c < 0 ? 0 : c == 0 ? 1 : 2)) & 1), NUM_SIZE);
}

// Counters, totals and loop bounds are mostly positive whole Numbers of a few digits. For those
// the sum and the comparison work straight on the digit bytes, inline; any other pair goes to
// NumAdd or NumCompare, which give the same result for these (RunShortSum's test holds them to
// it over every form).
//
// A positive whole Number below 10^14 whose digits the count takes in (the bytes after the count
// are ignored, as NumAdd ignores them): its base-100 digits, units in the low byte. FALSE for
// every other value, and for a first digit 0 or a digit above 99, which NumAdd treats apart.
FDX_HOT bool UnitsWord(const BYTE* v, uint64_t* word) {
  unsigned n = v[0];                 // the count, 1 + the digits (no marks in the high bits)
  unsigned e = v[1] - 0xC1u;         // positive, 100^1 to 100^7: 0-6
  if (e > 6 || n - 2 > e || v[2] == 0) return false;
  uint64_t w;
  memcpy(&w, v + 2, 8);
  w = __builtin_bswap64(w) >> (8 * (9 - n));   // the n - 1 digits, the last in the low byte
  if ((w | (w + 0x1C1C1C1C1C1C1C1CULL)) & 0x8080808080808080ULL) return false;   // above 99
  *word = w << (8 * (e + 2 - n));              // moved up to the units
  return true;
}

// The sum of two such words written as NumAdd writes it.
FDX_HOT void PutUnitsSum(BYTE* r, uint64_t x, uint64_t y) {
  // 156 more on each of the seven digit bytes: a byte whose digits reach 100 carries into the
  // next and keeps their sum less 100 (0-99), the others hold 156-255 and give the 156 back.
  uint64_t t = x + y + 0x009C9C9C9C9C9C9CULL;
  uint64_t d = t - ((t >> 7) & 0x0001010101010101ULL) * 156;
  int top = 8 - (__builtin_clzll(d) >> 3);   // the digits before the point, 1-8 (d is not 0)
  int zeros = __builtin_ctzll(d) >> 3;       // the trailing zero digits, dropped
  uint64_t digits = __builtin_bswap64(d << (8 * (8 - top)));
  memset(r + 5, 0, 8);
  memcpy(r + 2, &digits, 8);
  r[0] = (BYTE)(1 + top - zeros);
  r[1] = (BYTE)(0xC0 + top);
}

bool ShortSum(BYTE* r, const BYTE* a, const BYTE* b) {
  uint64_t x, y;
  if (!UnitsWord(a, &x) || !UnitsWord(b, &y)) return false;
  PutUnitsSum(r, x, y);
  return true;
}

// The short forms' steps: operand kinds as above, and 3 for a constant whose word the folding
// read (RunStep::word). What the short way leaves goes to the general step, out of line.
template <int KA, int KB, bool Put>
__attribute__((noinline)) void SumOther(const RunStep& s, const BYTE* block) {
  FastArithmeticOf<NumAdd, KA, KB == 3 ? 1 : KB, Put>(s, block);
}
template <int KA, int KB, bool Put>
void FastSumOf(const RunStep& s, const BYTE* block) {
  const BYTE* a = OperandOfKind<KA>(block, s.a, s.scopeA);
  uint64_t x, y;
  if (KB == 3) {
    if (UnitsWord(a, &x)) {
      y = s.word;
      goto sum;
    }
  } else {
    // A variable added to itself (n + n) is read once.
    const BYTE* b = OperandOfKind<KB>(block, s.b, s.scopeB);
    if (UnitsWord(a, &x) && (b == a ? (y = x, true) : UnitsWord(b, &y))) goto sum;
  }
  SumOther<KA, KB, Put>(s, block);
  return;
sum:
  BYTE* r = g_runWalk.frame + s.result;
  PutUnitsSum(r, x, y);
  if (Put) memcpy(ScopeVariable((BYTE)(s.put - 1), s.variable), r, NUM_SIZE);
}
template <int KA, int KB>
__attribute__((noinline)) void CompareOther(const RunStep& s, const BYTE* block) {
  FastCompareNumberOf<KA, KB == 3 ? 1 : KB>(s, block);
}
template <int KA, int KB>
void FastCompareOf(const RunStep& s, const BYTE* block) {
  const BYTE* a = OperandOfKind<KA>(block, s.a, s.scopeA);
  uint64_t x, y;
  if (KB == 3) {
    if (!UnitsWord(a, &x)) return CompareOther<KA, KB>(s, block);
    y = s.word;
  } else {
    const BYTE* b = OperandOfKind<KB>(block, s.b, s.scopeB);
    if (!UnitsWord(a, &x) || !UnitsWord(b, &y)) return CompareOther<KA, KB>(s, block);
  }
  int bit = x < y ? 0 : x == y ? 1 : 2;
  memcpy(g_runWalk.frame + s.result, Truth((s.truths >> bit) & 1), NUM_SIZE);
}
// The handlers by kinds, [a][b][put].
template <BOOL (*F)(BYTE*, const BYTE*, const BYTE*)>
RunFastHandler ArithmeticOfKinds(int ka, int kb, bool put) {
#define FDX_KINDS(A, B) {FastArithmeticOf<F, A, B, false>, FastArithmeticOf<F, A, B, true>}
  static const RunFastHandler table[3][3][2] = {
      {FDX_KINDS(0, 0), FDX_KINDS(0, 1), FDX_KINDS(0, 2)},
      {FDX_KINDS(1, 0), FDX_KINDS(1, 1), FDX_KINDS(1, 2)},
      {FDX_KINDS(2, 0), FDX_KINDS(2, 1), FDX_KINDS(2, 2)},
  };
#undef FDX_KINDS
  return table[ka][kb][put ? 1 : 0];
}
// Kind 3 for b: a constant of the short form.
RunFastHandler SumOfKinds(int ka, int kb, bool put) {
#define FDX_KINDS(A, B) {FastSumOf<A, B, false>, FastSumOf<A, B, true>}
  static const RunFastHandler table[3][4][2] = {
      {FDX_KINDS(0, 0), FDX_KINDS(0, 1), FDX_KINDS(0, 2), FDX_KINDS(0, 3)},
      {FDX_KINDS(1, 0), FDX_KINDS(1, 1), FDX_KINDS(1, 2), FDX_KINDS(1, 3)},
      {FDX_KINDS(2, 0), FDX_KINDS(2, 1), FDX_KINDS(2, 2), FDX_KINDS(2, 3)},
  };
#undef FDX_KINDS
  return table[ka][kb][put ? 1 : 0];
}
RunFastHandler ShortCompareOfKinds(int ka, int kb) {
  static const RunFastHandler table[3][4] = {
      {FastCompareOf<0, 0>, FastCompareOf<0, 1>, FastCompareOf<0, 2>, FastCompareOf<0, 3>},
      {FastCompareOf<1, 0>, FastCompareOf<1, 1>, FastCompareOf<1, 2>, FastCompareOf<1, 3>},
      {FastCompareOf<2, 0>, FastCompareOf<2, 1>, FastCompareOf<2, 2>, FastCompareOf<2, 3>},
  };
  return table[ka][kb];
}
RunFastHandler CompareOfKinds(int ka, int kb) {
  static const RunFastHandler table[3][3] = {
      {FastCompareNumberOf<0, 0>, FastCompareNumberOf<0, 1>, FastCompareNumberOf<0, 2>},
      {FastCompareNumberOf<1, 0>, FastCompareNumberOf<1, 1>, FastCompareNumberOf<1, 2>},
      {FastCompareNumberOf<2, 0>, FastCompareNumberOf<2, 1>, FastCompareNumberOf<2, 2>},
  };
  return table[ka][kb];
}
// The kind of operand bit (0: a, 1: b) of a step.
int OperandKind(const RunStep& s, int bit) {
  if ((s.constants >> bit) & 1) return 1;
  return (s.constants >> (bit + 2)) & 1 ? 2 : 0;
}
// The handler of fixed kinds for a folded arithmetic or comparison step. A sum or comparison
// with a constant b takes the short way only when the constant has the short form (its word
// read here, once); one with a constant a keeps the general step.
RunFastHandler WithKinds(RunStep& s, const BYTE* block) {
  int ka = OperandKind(s, 0), kb = OperandKind(s, 1);
  bool sum = s.fast == FastArithmetic<NumAdd>, compare = s.fast == FastCompareNumber;
  if (g_numberSteps && (sum || compare) && ka != 1) {
    if (kb == 1 && UnitsWord(block + s.b, &s.word)) kb = 3;
    if (kb != 1) return sum ? SumOfKinds(ka, kb, s.put != 0) : ShortCompareOfKinds(ka, kb);
  }
  if (sum) return ArithmeticOfKinds<NumAdd>(ka, kb, s.put != 0);
  if (s.fast == FastArithmetic<NumSub>) return ArithmeticOfKinds<NumSub>(ka, kb, s.put != 0);
  if (s.fast == FastArithmetic<NumMul>) return ArithmeticOfKinds<NumMul>(ka, kb, s.put != 0);
  if (compare) return CompareOfKinds(ka, kb);
  return s.fast;
}

// A Number or Date return value into the return slot.
void FastPutReturn(const RunStep& s, const BYTE* block) {
  BYTE* slot = RunRegs().returnSlot;
  if (!slot) RunReportError(RUNERR_VARIABLE);
  memcpy(slot, Operand(s, block, s.b, 1), NUM_SIZE);
}

// A String variable's put of a concatenation whose two operands are each a String variable of a
// scope held in a register or a constant (RunFuseFastSteps folds the gets, the concatenation and
// the put into this one step). The same checks, locks, allocation and stores in the same order as
// the handlers; the operands' references, which the gets add in their slots and the concatenation
// drops again, are left out. Where the handlers stop with an error while slots hold such
// references (abandoned with the frame), the same references are added, so the counts end alike.
FDX_HOT BYTE* RegisterBase(BYTE reg) {
  BYTE* base;
  memcpy(&base, (const BYTE*)&RunRegs() + reg, sizeof base);
  return base;
}
// The reference a get of operand bit would hold in its slot.
void KeepGotten(const RunStep& s, int bit, HSTRING h) {
  if (((s.constants >> (bit + 2)) & 1) && h) HSAddRef(h);
}
// An operand of a known kind: a variable (0 when its scope has no block) or a constant.
template <bool Variable>
FDX_HOT const BYTE* StringOperandOf(BYTE reg, const BYTE* block, WORD at) {
  if (!Variable) return block + at;
  BYTE* base = RegisterBase(reg);
  return base ? base + at : nullptr;
}
// An operand the one call may take: the null string or a string of a constant heap.
FDX_HOT bool MayBeConstant(HSTRING h) { return HIWORD(h) < HS_CONST_HEAPS; }
// The step: where every scope has its block, the string heap does the locks, the join, the store
// and the release in one call when its operands need no lock of their own (HSConcatInto), else
// the handlers' calls follow one by one. VA (VB): whether operand a (b) is a variable, else a
// constant (FoldConcatPut picks the form).
template <bool VA, bool VB>
void FastConcatPut(const RunStep& s, const BYTE* block) {
  const BYTE* va = StringOperandOf<VA>(s.scopeA, block, s.a);
  if (!va) RunReportError(RUNERR_VARIABLE);
  HSTRING ha = GetDword(va, 0);
  const BYTE* vb = StringOperandOf<VB>(s.scopeB, block, s.b);
  if (!vb) {
    KeepGotten(s, 0, ha);
    RunReportError(RUNERR_VARIABLE);
  }
  HSTRING hb = GetDword(vb, 0);
  BYTE* target = RegisterBase((BYTE)(s.put - 1));
  if (target && MayBeConstant(ha) && MayBeConstant(hb) && HSConcatInto(target + s.variable, ha, hb)) return;
  LONG la = 0, lb = 0;
  const char* a = HSLock(ha, &la);
  const char* b = a ? HSLock(hb, &lb) : nullptr;
  if (!a || !b) {
    if (a) HSUnlock(ha);
    KeepGotten(s, 0, ha);
    KeepGotten(s, 1, hb);
    RunReportError(RUNERR_BAD_STRING);
  }
  char* out = nullptr;
  HSTRING r = HSCreateChars(la + lb - 1, &out);
  if (r) {
    memcpy(out, a, (size_t)la);
    memcpy(out + la - 1, b, (size_t)lb);
  }
  HSUnlock(ha);
  HSUnlock(hb);
  // The put: a scope without a block is 3203, the new string then held by nothing but its count.
  BYTE* var = RegisterBase((BYTE)(s.put - 1));
  if (!var) RunReportError(RUNERR_VARIABLE);
  var += s.variable;
  HSTRING old = GetDword(var, 0);
  SetDword(var, 0, r);
  Release(old);
}

// The String variable handlers of the scopes held in registers, with their scopes.
struct StringVariable {
  RunHandler get, put;
  int scope;
};
const StringVariable kStringVariables[] = {
    {OpGet<C_STR, S_CUR>, OpPut<C_STR, S_CUR>, S_CUR},       {OpGet<C_STR, S_FUNL>, OpPut<C_STR, S_FUNL>, S_FUNL},
    {OpGet<C_STR, S_FUNP>, OpPut<C_STR, S_FUNP>, S_FUNP},    {OpGet<C_STR, S_GLO>, OpPut<C_STR, S_GLO>, S_GLO},
    {OpGet<C_STR, S_SQL>, OpPut<C_STR, S_SQL>, S_SQL},       {OpGet<C_STR, S_CLS>, OpPut<C_STR, S_CLS>, S_CLS},
    {OpGet<C_STR, S_FUNPPREV>, OpPut<C_STR, S_FUNPPREV>, S_FUNPPREV},
};
// The scope of a String get (put) handler, -1 for any other.
int StringScope(RunHandler h, bool put) {
  for (const StringVariable& v : kStringVariables)
    if ((put ? v.put : v.get) == h) return v.scope;
  return -1;
}

bool g_stringSteps = true;

// The variable handlers that have a fast form: Number, Date/Time and handle variables of the
// scopes held in registers.
struct FastVariable {
  RunHandler handler;
  RunFastHandler fast;
  bool put;
  int size;
  int scope;
};
template <int C, int S>
void AddFastVariable(std::vector<FastVariable>* v) {
  constexpr int size = C == C_HAN ? 2 : NUM_SIZE;
  v->push_back({OpGet<C, S>, FastGet<S, size>, false, size, S});
  v->push_back({OpPut<C, S>, FastPut<S, size>, true, size, S});
}

// The kinds of fast forms RunFuseFastSteps folds.
enum : BYTE { FAST_OTHER = 0, FAST_GET, FAST_PUT, FAST_ARITHMETIC, FAST_COMPARE, FAST_PUT_RETURN, FAST_CONCAT_PUT };
template <int C>
void AddFastScopes(std::vector<FastVariable>* v) {
  AddFastVariable<C, S_CUR>(v);
  AddFastVariable<C, S_FUNL>(v);
  AddFastVariable<C, S_FUNP>(v);
  AddFastVariable<C, S_GLO>(v);
  AddFastVariable<C, S_SQL>(v);
  AddFastVariable<C, S_CLS>(v);
  AddFastVariable<C, S_FUNPPREV>(v);
}
const std::vector<FastVariable>& FastVariables() {
  static const std::vector<FastVariable> all = [] {
    std::vector<FastVariable> v;
    AddFastScopes<C_DAT>(&v);
    AddFastScopes<C_HAN>(&v);
    AddFastScopes<C_NUM>(&v);
    return v;
  }();
  return all;
}

}  // namespace

bool RunStepWritesNumber(const RunStep& step) {
  return step.fast && (step.kind == FAST_GET || step.kind == FAST_ARITHMETIC || step.kind == FAST_COMPARE);
}

void RunSetFastHandler(const BYTE* block, WORD at, RunStep* step) {
  const BYTE* node = block + at;
  BYTE op = node[RN_OPCODE];
  RunHandler handler = RunOpcode(op).handler;
  int n = node[RN_COUNT];
  WORD size = GetWord(block, 3);
  // Child i (verified to lie in the block) and its value's location; a constant's value of width
  // bytes must lie in the block too, else the node keeps its handler (which refuses it).
  auto child = [&](int i) { return i == 0 ? node + RN_CHILDREN + 2 * (n - 1) : block + GetWord(node, (size_t)(RN_CHILDREN + 2 * (i - 1))); };
  auto operand = [&](int i, int width, WORD* location, int bit) {
    const BYTE* c = child(i);
    *location = GetWord(c, RN_VALUE);
    if (c[RN_OPCODE] != 0) return true;
    step->constants |= (BYTE)(1 << bit);
    return *location + width <= size;
  };
  step->result = GetWord(node, RN_VALUE);
  RunFastHandler fast = nullptr;
  if (handler == OpArithmetic && n >= 2) {
    switch (op) {
      case 1: case 2: fast = FastArithmetic<NumAdd>; break;
      case 3: case 4: case 5: fast = FastArithmetic<NumSub>; break;
      case 6: fast = FastArithmetic<NumMul>; break;
      default: break;
    }
    if (!operand(0, NUM_SIZE, &step->a, 0) || !operand(1, NUM_SIZE, &step->b, 1)) fast = nullptr;
    step->kind = FAST_ARITHMETIC;
  } else if (handler == OpCompareNumber && n >= 2) {
    const RunOpcodeRecord& r = RunOpcode(op);
    step->truths = (BYTE)((r.less ? 1 : 0) | (r.equal ? 2 : 0) | (r.greater ? 4 : 0));
    if (operand(0, NUM_SIZE, &step->a, 0) && operand(1, NUM_SIZE, &step->b, 1)) fast = FastCompareNumber;
    step->kind = FAST_COMPARE;
  } else if ((handler == OpPutReturn<C_NUM> || handler == OpPutReturn<C_DAT>) && n >= 1) {
    if (operand(0, NUM_SIZE, &step->b, 1)) fast = FastPutReturn;
    step->kind = FAST_PUT_RETURN;
  } else if (n >= 1) {
    for (const FastVariable& v : FastVariables()) {
      if (v.handler != handler) continue;
      // The variable's offset is a constant; a put's value is its last child.
      WORD offset = 0;
      if (operand(0, 2, &offset, 0) && (step->constants & 1)) {
        step->variable = GetWord(block, offset);
        step->constants = 0;
        if (!v.put || operand(n - 1, v.size, &step->b, 1)) fast = v.fast;
        if (v.size == NUM_SIZE) step->kind = v.put ? FAST_PUT : FAST_GET;
        step->scope = (BYTE)v.scope;
      }
      break;
    }
  }
  step->fast = fast;
  if (!fast) {
    step->constants = 0;
    step->kind = FAST_OTHER;
  }
}

namespace {

// The variable offset a verified String get or put node names in its constant child 0, when that
// constant lies in the block.
bool VariableOffset(const BYTE* block, WORD at, WORD* offset) {
  const BYTE* node = block + at;
  int n = node[RN_COUNT];
  const BYTE* c = node + RN_CHILDREN + 2 * (n - 1);
  if (n < 1 || c[RN_OPCODE] != 0) return false;
  WORD value = GetWord(c, RN_VALUE);
  if (value + 2 > GetWord(block, 3)) return false;
  *offset = GetWord(block, value);
  return true;
}

// Folds a String put whose value is the concatenation laid out just before it (see FastConcatPut):
// out ends with the concatenation's step, after the gets of its non-constant operands.
bool FoldConcatPut(const BYTE* block, const RunStep& put, std::vector<RunStep>* out) {
  int putScope = StringScope(put.handler, true);
  const BYTE* node = block + put.node;
  int n = node[RN_COUNT];
  WORD target = 0;
  if (putScope < 0 || n != 2 || out->empty() || !VariableOffset(block, put.node, &target)) return false;
  const RunStep& concat = out->back();
  if (concat.handler != OpConcat || concat.fast || concat.node != GetWord(node, RN_CHILDREN)) return false;
  const BYTE* cn = block + concat.node;
  if (cn[RN_COUNT] != 2) return false;
  WORD operands[2] = {(WORD)(concat.node + RN_CHILDREN + 2), GetWord(cn, RN_CHILDREN)};
  RunStep s = put;
  s.constants = 0;
  size_t used = 1;   // the steps of out the fold takes: the concatenation, then the gets
  for (int bit = 1; bit >= 0; bit--) {
    const BYTE* c = block + operands[bit];
    WORD& at = bit ? s.b : s.a;
    if (c[RN_OPCODE] == 0) {
      at = GetWord(c, RN_VALUE);
      if (at + 4 > GetWord(block, 3)) return false;
      s.constants |= (BYTE)(1 << bit);
      continue;
    }
    if (out->size() < used + 1) return false;
    const RunStep& get = (*out)[out->size() - 1 - used];
    int scope = StringScope(get.handler, false);
    if (scope < 0 || get.fast || get.node != operands[bit] || !VariableOffset(block, get.node, &at)) return false;
    (bit ? s.scopeB : s.scopeA) = RegisterOffset((BYTE)scope);
    s.constants |= (BYTE)(4 << bit);
    used++;
  }
  s.put = (BYTE)(RegisterOffset((BYTE)putScope) + 1);
  s.variable = target;
  s.kind = FAST_CONCAT_PUT;
  static const RunFastHandler kForms[2][2] = {{FastConcatPut<false, false>, FastConcatPut<false, true>},
                                              {FastConcatPut<true, false>, FastConcatPut<true, true>}};
  s.fast = kForms[(s.constants >> 2) & 1][(s.constants >> 3) & 1];
  out->resize(out->size() - used);
  out->push_back(s);
  return true;
}

}  // namespace

void RunUseStringSteps(BOOL on) {
  g_stringSteps = on != FALSE;
  RunDropCodeCache();
}

void RunUseNumberSteps(BOOL on) {
  g_numberSteps = on != FALSE;
  RunDropCodeCache();
}

BOOL RunShortSum(BYTE* r, const BYTE* a, const BYTE* b) { return ShortSum(r, a, b); }
BOOL RunShortCompare(const BYTE* a, const BYTE* b, int* c) {
  uint64_t x, y;
  if (!UnitsWord(a, &x) || !UnitsWord(b, &y)) return FALSE;
  *c = (x > y) - (x < y);
  return TRUE;
}

void RunFuseFastSteps(const BYTE* block, std::vector<RunStep>* steps) {
  std::vector<RunStep> out;
  out.reserve(steps->size());
  for (RunStep s : *steps) {
    const BYTE* node = block + s.node;
    int n = node[RN_COUNT];
    auto child = [&](int i) {
      return i == 0 ? (WORD)(s.node + RN_CHILDREN + 2 * (n - 1)) : GetWord(node, (size_t)(RN_CHILDREN + 2 * (i - 1)));
    };
    // The get of child i when it is the step just before.
    auto takeGet = [&](int i) {
      if (out.empty() || out.back().kind != FAST_GET || out.back().node != child(i)) return false;
      (i ? s.b : s.a) = out.back().variable;
      (i ? s.scopeB : s.scopeA) = RegisterOffset(out.back().scope);
      s.constants |= (BYTE)(4 << i);
      out.pop_back();
      return true;
    };
    if (s.kind == FAST_ARITHMETIC || s.kind == FAST_COMPARE) {
      // Child 1's steps come last before the node, child 0's before them.
      if (!(s.constants & 2)) takeGet(1);
      if (!(s.constants & 1) && ((s.constants & 2) || (s.constants & 8))) takeGet(0);
    } else if (s.kind == FAST_PUT && !(s.constants & 2) && !out.empty() && out.back().kind == FAST_ARITHMETIC &&
               !out.back().put && out.back().node == child(n - 1)) {
      out.back().put = (BYTE)(RegisterOffset(s.scope) + 1);
      out.back().variable = s.variable;
      continue;
    } else if (s.kind == FAST_PUT_RETURN && !(s.constants & 2) && !out.empty() && out.back().kind == FAST_ARITHMETIC &&
               !out.back().put && out.back().node == child(0)) {
      // A Return of arithmetic: the return slot is read as a register, 3203 when there is none,
      // as FastPutReturn reads it.
      out.back().put = (BYTE)(offsetof(RunRegisters, returnSlot) + 1);
      out.back().variable = 0;
      continue;
    } else if (g_stringSteps && s.kind == FAST_OTHER && FoldConcatPut(block, s, &out)) {
      continue;
    }
    out.push_back(s);
  }
  for (RunStep& s : out) s.fast = WithKinds(s, block);
  *steps = std::move(out);
}

void RunStoreString(BYTE* at, HSTRING h) { SetStringAt(at, h); }
void RunReleaseOperand(const BYTE* child) { ReleaseOperand(child); }

void RunFillHandlers(RunHandler* h) {
  for (int i = 1; i < RUN_OPCODES; i++) h[i] = OpDisabled;
  for (int op : {1, 2, 3, 4, 5, 6}) h[op] = OpArithmetic;
  h[7] = OpDivide;
  h[8] = OpNegate;
  h[10] = OpOr;
  h[11] = OpAnd;
  h[12] = OpNot;
  for (int i = 0; i < 6; i++) {
    h[13 + i] = OpCompareNumber;
    h[19 + i] = OpCompareString;
    h[25 + i] = OpCompareNumber;
    h[31 + i] = OpCompareHandle;
  }
  h[37] = OpConcat;
  h[38] = h[39] = OpBitwise;
  FillScopes<C_DAT>(h, 40, 82);
  FillScopes<C_HAN>(h, 47, 89);
  FillScopes<C_NUM>(h, 54, 68);
  FillScopes<C_STR>(h, 61, 75);
  h[193] = OpPut<C_DAT, S_FUNPPREV>;
  h[194] = OpPut<C_HAN, S_FUNPPREV>;
  h[195] = OpPut<C_NUM, S_FUNPPREV>;
  h[196] = OpPut<C_STR, S_FUNPPREV>;
  for (int c = 0; c < 4; c++) {
    static const RunHandler kGet[] = {OpGet<C_DAT, S_PTR>, OpGet<C_HAN, S_PTR>, OpGet<C_NUM, S_PTR>, OpGet<C_STR, S_PTR>};
    static const RunHandler kPut[] = {OpPut<C_DAT, S_PTR>, OpPut<C_HAN, S_PTR>, OpPut<C_NUM, S_PTR>, OpPut<C_STR, S_PTR>};
    h[220 + c] = kGet[c];
    h[224 + c] = kPut[c];
  }
  h[228] = OpAddress<S_CUR>;
  h[229] = OpAddress<S_IND>;
  h[230] = OpAddress<S_CLS>;
  h[232] = OpAddress<S_GLO>;
  h[233] = OpAddress<S_FUNL>;
  h[234] = OpPointerIn<S_CUR>;
  h[235] = OpPointerIn<S_IND>;
  h[117] = OpNoop;
  h[118] = OpPutReturn<C_DAT>;
  h[119] = OpPutReturn<C_HAN>;
  h[120] = OpPutReturn<C_NUM>;
  h[121] = OpPutReturn<C_STR>;
  h[129] = OpGetItem;
  h[201] = OpCheckSqlContext;
  h[219] = OpGetHwndMdi;
  h[236] = OpGetHwndForm;
  h[242] = OpToBoolean;
  RunFillCallHandlers(h);
  RunFillArrayHandlers(h);
  RunFillFunctionHandlers(h);
  RunFillWindowHandlers(h);
}
