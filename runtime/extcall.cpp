// External and built-in function calls: the EXTFUN handler, the argument conversions into their
// tagged machine form (a size byte, then the value), the copy-back conversions after the call and
// the conversions of a result. The call itself goes through the kernel's libffi bridge with the
// signature built from the conversions: 16-bit types as int16/uint16, pointers native (a tagged
// pointer is a far pointer, turned native for the call), NUMBER and DATETIME as pointers to their
// 13 bytes.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "compiler/emit.h"
#include "outline/attr.h"
#include "platform/vantor/number.h"
#include "platform/win/kernel/kernel.h"
#include "runtime/eval.h"
#include "runtime/extcall.h"
#include "runtime/strheap.h"
#include "runtime/winctl.h"

namespace {

const FARPROC* g_builtins = nullptr;
const RunExtraArgument* g_extra = nullptr;
int g_extraCount = 0;
int g_builtinCount = 0;
FARPROC g_userTest = nullptr;

BYTE* Value(const BYTE* node, int size = NUM_SIZE) { return RunNodeValue(node, size); }
const BYTE* Child(const BYTE* node, int i) { return RunChild(node, i); }
BYTE* ChildValue(const BYTE* node, int i, int size = NUM_SIZE) { return Value(Child(node, i), size); }
// The slot of a child the handler writes into: never a constant of the block.
BYTE* WritableValue(const BYTE* node) {
  if (node[RN_OPCODE] == 0) RunReportError(RUNERR_VARIABLE);
  return Value(node);
}

void Tag1(const BYTE* node, BYTE v) { BYTE* s = Value(node); s[0] = 1; s[1] = v; }
void Tag2(const BYTE* node, WORD v) { BYTE* s = Value(node); s[0] = 2; SetWord(s, 1, v); }
void Tag4(const BYTE* node, DWORD v) { BYTE* s = Value(node); s[0] = 4; SetDword(s, 1, v); }

// Number to DWORD: through a double, values above 2147483647 as (x - 2147483647) + 0x7FFFFFFF so
// that everything up to 4294967295 arrives as its unsigned value.
// Values past either end of the 32 bits saturate.
DWORD NumberToDword(const BYTE* v) {
  double d = NumToDouble(v);
  if (d <= -2147483648.0) return 0x80000000u;
  if (d <= 2147483647.0) return (DWORD)(LONG)std::trunc(d);
  if (d >= 4294967295.0) return 0xFFFFFFFFu;
  return (DWORD)std::trunc(d - 2147483647.0) + 0x7FFFFFFFu;
}

// A double as a float, saturated at the float's range.
float ToFloat(double d) {
  const double kMax = std::numeric_limits<float>::max();
  return (float)(d > kMax ? kMax : d < -kMax ? -kMax : d);
}

FARPTR FarOf(const void* p) {
  FARPTR f = NativeToFar(p);
  if (!f) RunReportError(RUNERR_VARIABLE);
  return f;
}

// ---- conversions before the call ---------------------------------------------------------------

void OpConvert(const BYTE* node) {
  BYTE op = node[RN_OPCODE];
  const BYTE* a = ChildValue(node, 0, op == 136 ? 2 : op >= 162 ? 4 : NUM_SIZE);
  BYTE* s = Value(node);
  switch (node[RN_OPCODE]) {
    case 134: case 142: Tag2(node, (WORD)NumToLong(a)); break;          // BOOL, INT
    case 138: Tag1(node, (BYTE)NumToLong(a)); break;                     // CHAR
    case 137: Tag2(node, (WORD)(NumToWord(a) & 0xFF)); break;            // BYTE
    case 145: Tag2(node, NumToWord(a)); break;                           // WORD
    case 143: Tag4(node, (DWORD)NumToLong(a)); break;                    // LONG
    case 140: Tag4(node, NumberToDword(a)); break;                       // DWORD
    case 141: {                                                          // FLOAT
      float f = ToFloat(NumToDouble(a));
      s[0] = 4;
      memcpy(s + 1, &f, 4);
      break;
    }
    case 139: {                                                          // DOUBLE
      double d = NumToDouble(a);
      s[0] = 8;
      memcpy(s + 1, &d, 8);
      break;
    }
    case 144: case 135: s[0] = 13; memmove(s + 1, a, NUM_SIZE); break;   // NUMBER, DATETIME
    case 136: Tag2(node, GetWord(a, 0)); break;                          // handles
    case 162: case 165: Tag4(node, GetDword(a, 0)); break;               // HSTRING, TEMPLATE
    case 163: case 164: {                                                // LPSTR, LPVOID
      char* p = HSLock(GetDword(a, 0), nullptr);
      if (!p) RunReportError(RUNERR_BAD_STRING);
      Tag4(node, FarOf(p));
      break;
    }
    default: break;
  }
}

// A Receive variable passed by reference: its own slot becomes the storage, converted in place.
void OpConvertReceive(const BYTE* node) {
  BYTE* v = WritableValue(Child(node, 0));
  BYTE number[NUM_SIZE];
  memcpy(number, v, NUM_SIZE);
  switch (node[RN_OPCODE]) {
    case 147: case 154: SetWord(v, 0, (WORD)NumToLong(number)); break;   // LPBOOL, LPINT
    case 155: SetDword(v, 0, (DWORD)NumToLong(number)); break;           // LPLONG
    case 150: v[0] = (BYTE)NumToLong(number); break;                     // LPCHAR
    case 149: v[0] = (BYTE)NumToWord(number); break;                     // LPBYTE
    case 157: SetWord(v, 0, NumToWord(number)); break;                   // LPWORD
    case 152: SetDword(v, 0, NumToULong(number)); break;                 // LPDWORD
    case 151: { double d = NumToDouble(number); memcpy(v, &d, 8); break; }        // LPDOUBLE
    case 153: { float f = ToFloat(NumToDouble(number)); memcpy(v, &f, 4); break; }  // LPFLOAT
    default: break;   // LPNUMBER, LPDATETIME, LPHANDLE, HSTRING and LPHSTRING: the slot as it is
  }
  Tag4(node, FarOf(v));
}

// A Receive String as a writable buffer: it must have a length. A string that other variables
// share, or a compiled constant, is copied first: the callee writes into the copy, which the
// copy-back stores into the variable.
void OpConvertBuffer(const BYTE* node) {
  const BYTE* operand = Child(node, 0);
  BYTE* slot = WritableValue(operand);
  HSTRING h = GetDword(slot, 0);
  // A field's text is handed over with room for the field's whole length.
  BYTE op = operand[RN_OPCODE];
  if ((op == 103 || op == 104) && h) {
    HWND form = op == 103 ? RunRegs().hWndForm : GetWord(ChildValue(operand, 0, 2), 0);
    WORD id = GetWord(ChildValue(operand, op == 103 ? 0 : 1, 2), 0);
    int room = RunFieldBufferLength(form, id);
    if (room > 0 && HSLength(h) < room + 1) HSSetSize(h, room + 1);
  }
  if (!h) RunReportError(RUNERR_NO_LENGTH);
  LONG own = operand[RN_OPCODE] != 0 ? 2 : 1;   // the variable's reference and the slot's
  if (HSIsConstant(h) || HSGetRef(h) > own) {
    HSTRING copy = HSCopy(h);
    if (!copy) RunReportError(RUNERR_BAD_STRING);
    if (operand[RN_OPCODE] != 0) HSRelease(h);
    SetDword(slot, 0, copy);
    h = copy;
  }
  char* p = HSLock(h, nullptr);
  if (!p) RunReportError(RUNERR_BAD_STRING);
  Tag4(node, FarOf(p));
}

// ---- after the call ----------------------------------------------------------------------------

// The storage a by-reference argument's conversion passed.
BYTE* PassedStorage(const BYTE* node) {
  const BYTE* tagged = WritableValue(Child(node, 0));
  BYTE* p = (BYTE*)FarToNative(GetDword(tagged, 1));
  if (!p) RunReportError(RUNERR_VARIABLE);
  return p;
}

void OpCopyBack(const BYTE* node) {
  BYTE* r = Value(node);
  BYTE op = node[RN_OPCODE];
  const BYTE* conv = Child(node, 0);
  // A string's reference moves from the argument's slot into the result.
  auto takeString = [&]() {
    BYTE* slot = WritableValue(Child(conv, 0));
    HSTRING h = GetDword(slot, 0);
    SetDword(slot, 0, 0);
    SetDword(r, 0, h);
    return h;
  };
  if (op == 178 || op == 180) {      // HSTRING, LPHSTRING: the handle the callee left
    takeString();
    return;
  }
  if (op == 179 || op == 181) {      // LPSTR, LPVOID buffers
    HSTRING h = takeString();
    LONG room = 0;
    char* p = HSLock(h, &room);
    if (p) {
      HSUnlock(h);    // the lock of the conversion
      HSUnlock(h);
    }
    // The new length: the text the callee wrote, never past the buffer; a callee that filled
    // the buffer without a NUL loses its last character to the NUL every string ends with.
    if (op == 179 && h && p && room > 0) {
      const char* end = (const char*)memchr(p, 0, (size_t)room);
      if (!end) p[room - 1] = 0;
      HSSetSize(h, end ? (LONG)(end - p) + 1 : room);
    }
    return;
  }
  BYTE* p = PassedStorage(node);
  switch (op) {
    case 167: case 174: NumFromShort(r, (SHORT)GetWord(p, 0)); break;   // BOOL, INT
    case 177: NumFromWord(r, GetWord(p, 0)); break;                      // WORD
    case 169: NumFromWord(r, p[0]); break;                               // BYTE
    case 170: NumFromShort(r, (SHORT)(signed char)p[0]); break;          // CHAR
    case 175: NumFromLong(r, (LONG)GetDword(p, 0)); break;               // LONG
    case 172: NumFromULong(r, GetDword(p, 0)); break;                    // DWORD
    case 173: { float f; memcpy(&f, p, 4); NumFromDouble(r, f); break; }
    case 171: { double d; memcpy(&d, p, 8); NumFromDouble(r, d); break; }
    case 176: case 168: memmove(r, p, NUM_SIZE); break;                  // NUMBER, DATETIME
    case 166: SetWord(r, 0, GetWord(p, 0)); break;                       // handles
    default: break;
  }
}

// After LPSTR / LPVOID by value: the string unlocked and the argument's reference released.
void OpUnlockUnref(const BYTE* node) {
  const BYTE* conv = Child(node, 0);
  const BYTE* operand = Child(conv, 0);
  BYTE* slot = Value(operand, 4);
  HSTRING h = GetDword(slot, 0);
  HSUnlock(h);
  if (operand[RN_OPCODE] != 0) {
    if (h) HSRelease(h);
    SetDword(slot, 0, 0);
  }
}

// After HSTRING by value: the argument's reference released.
void OpUnref(const BYTE* node) {
  const BYTE* operand = Child(node, 0);
  if (operand[RN_OPCODE] == 0) return;
  BYTE* slot = Value(operand);
  HSTRING h = GetDword(slot, 0);
  if (h) HSRelease(h);
  SetDword(slot, 0, 0);
}

// A result converted into a language value.
void OpConvertResult(const BYTE* node) {
  BYTE op = node[RN_OPCODE];
  int size = op == 182 ? 8 : op == 190 || op == 187 ? 2 : op == 191 ? 1 : op == 183 || op == 186 ? NUM_SIZE : 4;
  const BYTE* a = ChildValue(node, 0, size);
  BYTE* r = Value(node);
  switch (node[RN_OPCODE]) {
    case 182: { double d; memcpy(&d, a, 8); NumFromDouble(r, d); break; }
    case 184: { float f; memcpy(&f, a, 4); NumFromDouble(r, f); break; }
    case 185: NumFromLong(r, (LONG)GetDword(a, 0)); break;
    case 192: NumFromULong(r, GetDword(a, 0)); break;
    case 190: NumFromShort(r, (SHORT)GetWord(a, 0)); break;
    case 191: NumFromShort(r, (SHORT)(signed char)a[0]); break;
    case 183: case 186: memmove(r, a, NUM_SIZE); break;
    case 187: SetWord(r, 0, GetWord(a, 0)); break;
    case 188: case 189: case 198: memmove(r, a, 4); break;
    default: break;
  }
}

// ---- the call ----------------------------------------------------------------------------------

bool VariableListBuiltin(WORD number) { return number == 28 || number == 46 || number == 546 || number == 560; }

// The machine type of an argument by its conversion opcode.
BYTE ArgType(BYTE op) {
  switch (op) {
    case 134: case 138: case 142: return KRNT_I16;
    case 137: case 145: case 136: return KRNT_U16;
    case 143: return KRNT_I32;
    case 140: case 162: case 165: return KRNT_U32;
    case 141: return KRNT_FLOAT;
    case 139: return KRNT_DOUBLE;
    default: return KRNT_PTR;   // NUMBER, DATETIME and every pointer
  }
}

enum ResultKind { R_WORD, R_BYTE, R_LONG, R_FLOAT, R_DOUBLE, R_BUFFER, R_NONE };
ResultKind ResultOf(BYTE type) {
  switch (type) {
    case 0: case 22: case 25: case 26: case 35: case 36: case 37: case 55: return R_WORD;
    case 23: case 24: return R_BYTE;
    case 27: case 28: case 33: case 34: case 38: case 39: case 40: case 41: case 42: case 43: case 44:
    case 45: case 46: case 47: case 48: case 51: case 52: case 53: case 56: case 58: return R_LONG;
    case 29: return R_FLOAT;
    case 30: return R_DOUBLE;
    case 31: case 32: return R_BUFFER;
    default: return R_NONE;   // HARRAY, LPHSTRING and codes outside the table
  }
}

void OpExtFun(const BYTE* node) {
  int n = node[RN_COUNT];
  for (int i = 1; i < n; i += 2) RunEvalNode(Child(node, i));
  const BYTE* ref = ChildValue(node, 0, 7);
  HITEM library = GetDword(ref, 0);
  WORD number = GetWord(ref, 4);
  BYTE type = ref[6];

  std::vector<BYTE> types;
  std::vector<KrnFfiValue> args;
  for (int i = 1; i < n; i += 2) {
    const BYTE* conv = Child(node, i);
    BYTE* s = Value(conv, NUM_SIZE + 1);
    BYTE t = ArgType(conv[RN_OPCODE]);
    KrnFfiValue v{};
    if (s[0] == 13) {
      v.p = s + 1;
    } else if (t == KRNT_PTR) {
      v.p = s[0] == 4 ? FarToNative(GetDword(s, 1)) : nullptr;
    } else if (t == KRNT_FLOAT) {
      memcpy(&v.f, s + 1, 4);
    } else if (t == KRNT_DOUBLE) {
      memcpy(&v.d, s + 1, 8);
    } else {
      v.l = s[0] == 1 ? (int64_t)(signed char)s[1] : s[0] == 2 ? (int64_t)GetWord(s, 1)
          : s[0] == 4 ? (int64_t)GetDword(s, 1) : 0;
    }
    types.push_back(t);
    args.push_back(v);
  }
  // A creating built-in takes its two fixed arguments; the window parameters after them are
  // handed over beside the call.
  std::vector<RunExtraArgument> extra;
  if (!library && VariableListBuiltin(number) && args.size() > 2) {
    for (int i = 5; i < n; i += 2) {
      const BYTE* conv = Child(node, i);
      extra.push_back({conv[RN_OPCODE], Value(conv, NUM_SIZE + 1)});
    }
    types.resize(2);
    args.resize(2);
  }
  struct ExtraScope {
    const RunExtraArgument* list;
    int count;
    ~ExtraScope() {
      g_extra = list;
      g_extraCount = count;
    }
  } restore{g_extra, g_extraCount};
  g_extra = extra.data();
  g_extraCount = (int)extra.size();
  ResultKind kind = ResultOf(type);
  BYTE buffer[NUM_SIZE] = {};
  bool completed = false;
  int code = RunCatch([&] {
    FARPROC entry = RunResolveFunction(library, number);
    if (!entry) RunReportError(RUNERR_NO_FUNCTION);
    if (kind == R_NONE) return;
    // A String by value carries its reference to a built-in, which releases it: the argument's
    // slot lets go of it, so that nothing releases it a second time.
    if (!library)
      for (int i = 1; i < n; i += 2) {
        const BYTE* conv = Child(node, i);
        const BYTE* operand = Child(conv, 0);
        if (conv[RN_OPCODE] == 162 && operand[RN_OPCODE] != 0) SetDword(Value(operand, 4), 0, 0);
      }
    if (kind == R_BUFFER) {
      KrnFfiValue b{};
      b.p = buffer;
      types.push_back(KRNT_PTR);
      args.push_back(b);
    }
    static const BYTE kReturn[] = {KRNT_U16, KRNT_U8, KRNT_U32, KRNT_FLOAT, KRNT_DOUBLE, KRNT_PTR};
    KrnFfiValue result{};
    if (!KrnCallExternal(entry, kReturn[kind], types.data(), (int)types.size(), args.data(), &result))
      RunReportError(RUNERR_NO_FUNCTION);
    BYTE* slot = Value(node);
    switch (kind) {
      // 16- and 8-bit results fill the slot's 4 bytes zero-extended: a WORD or BYTE result is
      // converted as a DWORD, which must not read stale high bytes.
      case R_WORD: SetDword(slot, 0, (WORD)result.ul); break;
      case R_BYTE: SetDword(slot, 0, (BYTE)result.ul); break;
      case R_LONG: SetDword(slot, 0, (DWORD)result.ul); break;
      case R_FLOAT: memcpy(slot, &result.f, 4); break;
      case R_DOUBLE: memcpy(slot, &result.d, 8); break;
      case R_BUFFER: memmove(slot, result.p ? result.p : buffer, NUM_SIZE); break;
      default: break;
    }
    completed = true;
  });
  if (code) RunThrow(code);
  if (!completed) return;
  for (int i = 2; i < n; i += 2)
    if (EmitNodeChildOrNull(RunCodeBase(), node, i)) RunEvalNode(Child(node, i));
}

}  // namespace

int RunExtraArguments(const RunExtraArgument** list) {
  *list = g_extra;
  return g_extraCount;
}

void RunSetBuiltinTables(const FARPROC* table, int count, FARPROC userTest) {
  g_builtins = table;
  g_builtinCount = count;
  g_userTest = userTest;
}

FARPROC RunResolveFunction(HITEM library, WORD number) {
  if (library) {
    BYTE b[2] = {};
    if (!AttrGet(library, ATAG_HWND, b, 2)) return nullptr;
    return GetProcAddress((HINSTANCE)GetWord(b, 0), MAKEINTRESOURCE(number));
  }
  // Only the numbers the tables cover: 1-585 and the test function 1001.
  if (number >= 1 && number <= RUN_BUILTINS && number <= g_builtinCount && g_builtins) return g_builtins[number - 1];
  if (number == 1001) return g_userTest;
  return nullptr;
}

void RunFillCallHandlers(RunHandler* h) {
  h[9] = OpExtFun;
  for (int op : {134, 135, 136, 137, 138, 139, 140, 141, 142, 143, 144, 145, 162, 163, 164, 165}) h[op] = OpConvert;
  for (int op = 146; op <= 158; op++) h[op] = OpConvertReceive;
  h[160] = OpConvertReceive;
  h[159] = h[161] = OpConvertBuffer;
  for (int op = 166; op <= 181; op++) h[op] = OpCopyBack;
  for (int op = 182; op <= 192; op++) h[op] = OpConvertResult;
  h[197] = OpUnref;
  h[198] = OpConvertResult;
  h[240] = OpUnlockUnref;
}
