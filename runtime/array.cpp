// Arrays (see array.h): the descriptor table, the element layout, bounds changes, element access
// and the array opcodes.
#include "runtime/array.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "compiler/clsmodel.h"
#include "compiler/emit.h"
#include "platform/vantor/number.h"
#include "platform/win/kernel/kernel.h"
#include "shell/msgbox.h"

namespace {

// Every descriptor's offset fits the 16-bit handle.
constexpr DWORD kMaxTable = (0x10000 / adSize) * adSize;
constexpr DWORD kBlock = 0x10000;

HGLOBAL g_table = 0;
BYTE* g_tableData = nullptr;
DWORD g_tableSize = 0;
int g_inUse = 0;

BYTE* Desc(HARRAY h) {
  if (!g_tableData || h == 0 || h % adSize || (DWORD)h + adSize > g_tableSize) return nullptr;
  BYTE* d = g_tableData + h;
  return (d[adFlags] & ARRF_INUSE) ? d : nullptr;
}

LONG Capacity(const BYTE* d) { return (LONG)GetDword(d, adCapacity); }
LONG Lower(const BYTE* d) { return (LONG)GetDword(d, adLower); }
LONG Upper(const BYTE* d) { return (LONG)GetDword(d, adUpper); }
WORD ElementSize(const BYTE* d) { return GetWord(d, adElementSize); }
bool Dynamic(const BYTE* d) { return d[adFlags] & ARRF_DYNAMIC; }

WORD PerBlock(WORD elementSize) {
  DWORD slot = (DWORD)elementSize + ARR_SLOT_OVERHEAD;
  return kBlock % slot ? (WORD)(kBlock / slot) : 0;
}

// The offset of slot r, and the bytes for count slots, by the layout rule.
uint64_t SlotOffset(WORD elementSize, WORD perBlock, uint64_t r) {
  uint64_t slot = (uint64_t)elementSize + ARR_SLOT_OVERHEAD;
  return perBlock ? (r / perBlock) * kBlock + (r % perBlock) * slot : r * slot;
}

BYTE* DataBase(const BYTE* d) { return (BYTE*)FarToNative(MAKELP(GetWord(d, adSelector), 0)); }

BYTE* Slot(const BYTE* d, LONG r) {
  BYTE* base = DataBase(d);
  return base ? base + SlotOffset(ElementSize(d), GetWord(d, adPerBlock), (uint64_t)r) : nullptr;
}

// The size of a kind's value in an element; 0 for an unknown kind.
WORD ValueSize(BYTE kind) {
  switch (kind) {
    case ARRK_NUMBER: case ARRK_DATETIME: return NUM_SIZE;
    case ARRK_STRING: case ARRK_LONG: return 4;
    case ARRK_HANDLE: return 2;
    case ARRK_OBJECT: return 1;
    default: return 0;
  }
}

// Sets slots r0 .. r1 - 1 to the kind's empty value. The class model may create arrays (an
// object's array members), which can move the table: the descriptor is fetched anew each time.
bool InitRange(HARRAY h, LONG r0, LONG r1) {
  for (LONG r = r0; r < r1; r++) {
    BYTE* d = Desc(h);
    BYTE* slot = d ? Slot(d, r) : nullptr;
    if (!slot) return false;
    WORD size = ElementSize(d);
    BYTE* data = slot + 2;
    memset(data, 0, size);
    WORD length = ValueSize(d[adKind]);
    switch (d[adKind]) {
      case ARRK_NUMBER: NumSetZero(data); break;
      case ARRK_DATETIME: length = 1; break;   // null: one 0 byte
      case ARRK_OBJECT:
        length = size;
        if (!ClsInitClassInstanceVars((HITEM)GetDword(d, adClassItem), data)) return false;
        break;
      default: break;
    }
    SetWord(slot, 0, length);
  }
  return true;
}

// Releases slots r0 .. r1 - 1 (Strings and objects) and leaves each empty of references.
void ReleaseRange(HARRAY h, LONG r0, LONG r1) {
  for (LONG r = r0; r < r1; r++) {
    BYTE* d = Desc(h);
    if (!d || !(d[adFlags] & ARRF_RELEASE)) return;
    BYTE* slot = Slot(d, r);
    if (!slot) return;
    BYTE* data = slot + 2;
    if (d[adKind] == ARRK_STRING) {
      HSTRING s = GetDword(data, 0);
      SetDword(data, 0, 0);
      if (s) HSRelease(s);
    } else if (d[adKind] == ARRK_OBJECT) {
      WORD size = ElementSize(d);
      ClsFreeClassInstanceVars((HITEM)GetDword(d, adClassItem), data);
      d = Desc(h);
      if (!d) return;
      memset(Slot(d, r) + 2, 0, size);
    }
  }
}

// A free descriptor after the first position, growing the table by 10 when none is left; its
// offset, 0 when the table cannot grow.
HARRAY TakeDescriptor() {
  for (DWORD at = adSize; at + adSize <= g_tableSize; at += adSize)
    if (!(g_tableData[at + adFlags] & ARRF_INUSE)) return (HARRAY)at;
  DWORD grown = g_tableSize + (DWORD)ARR_TABLE_STEP * (DWORD)adSize;
  if (grown > kMaxTable) grown = kMaxTable;
  if (grown <= g_tableSize) return 0;
  HGLOBAL t = g_table ? GlobalReAlloc(g_table, grown, GMEM_MOVEABLE | GMEM_ZEROINIT)
                      : GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, grown);
  BYTE* data = t ? (BYTE*)GlobalLock(t) : nullptr;
  if (!data) {
    if (t && !g_table) GlobalFree(t);
    return 0;
  }
  if (g_table) GlobalUnlock(t);   // keeps the one lock the table holds
  HARRAY h = (HARRAY)(g_tableSize ? g_tableSize : (DWORD)adSize);
  g_table = t;
  g_tableData = data;
  g_tableSize = grown;
  return h;
}

void FreeTable() {
  if (!g_table) return;
  GlobalUnlock(g_table);
  GlobalFree(g_table);
  g_table = 0;
  g_tableData = nullptr;
  g_tableSize = 0;
}

HGLOBAL DataHandle(const BYTE* d) { return KrnSelectorToHandle(GetWord(d, adSelector)); }

void FreeData(HGLOBAL data) {
  if (!data) return;
  GlobalUnlock(data);
  GlobalFree(data);
}

// The bytes of count slots, 0 when they pass what a global block may hold.
DWORD BlockBytes(WORD elementSize, uint64_t count) {
  uint64_t bytes = SlotOffset(elementSize, PerBlock(elementSize), count);
  return bytes > 0xFFFFFFFFull ? 0 : (DWORD)bytes;
}

// The slots of indices first .. last that lie inside the array, counted from the lower bound.
bool Range(HARRAY h, int64_t first, int64_t last, LONG* r0, LONG* r1) {
  const BYTE* d = Desc(h);
  if (!d) return false;
  int64_t a = std::max<int64_t>(first - Lower(d), 0), b = std::min<int64_t>(last - Lower(d) + 1, Capacity(d));
  if (a >= b) return false;
  *r0 = (LONG)a;
  *r1 = (LONG)b;
  return true;
}

}  // namespace

HARRAY ArrCreate(WORD elementSize, LONG lower, LONG upper, BYTE kind, HITEM classItem) {
  WORD valueSize = ValueSize(kind);
  if (!valueSize || elementSize < valueSize) return 0;
  bool dynamic = upper == ARR_DYNAMIC;
  int64_t capacity = dynamic ? (int64_t)ARR_GROW_STEP : (int64_t)upper - lower + 1;
  if (capacity < 1 || capacity > INT32_MAX) return 0;
  DWORD bytes = BlockBytes(elementSize, (uint64_t)capacity);
  if (!bytes) return 0;
  HARRAY h = TakeDescriptor();
  if (!h) return 0;
  HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  if (!data || !GlobalLock(data)) {
    if (data) GlobalFree(data);
    if (!g_inUse) FreeTable();
    return 0;
  }
  BYTE* d = g_tableData + h;
  memset(d, 0, adSize);
  SetDword(d, adCapacity, (DWORD)capacity);
  SetDword(d, adLower, (DWORD)lower);
  SetDword(d, adUpper, (DWORD)(dynamic ? lower : upper));
  SetDword(d, adClassItem, kind == ARRK_OBJECT ? classItem : 0);
  SetWord(d, adSelector, KrnGlobalSelector(data));
  SetWord(d, adElementSize, elementSize);
  SetWord(d, adPerBlock, PerBlock(elementSize));
  d[adKind] = kind;
  d[adFlags] = (BYTE)(ARRF_INUSE | (dynamic ? ARRF_DYNAMIC : 0) |
                      (kind == ARRK_STRING || kind == ARRK_OBJECT ? ARRF_RELEASE : 0));
  g_inUse++;
  if (!InitRange(h, 0, (LONG)capacity)) {
    ArrFree(h);
    return 0;
  }
  return h;
}

BOOL ArrFree(HARRAY h) {
  BYTE* d = Desc(h);
  if (!d) return FALSE;
  ReleaseRange(h, 0, Capacity(d));
  d = Desc(h);
  if (!d) return FALSE;
  FreeData(DataHandle(d));
  memset(d, 0, adSize);
  if (--g_inUse == 0) FreeTable();
  return TRUE;
}

BOOL ArrSetBounds(HARRAY h, LONG lower, LONG upper) {
  BYTE* d = Desc(h);
  if (!d) return FALSE;
  if (upper == ARR_DYNAMIC) {
    d[adFlags] |= ARRF_DYNAMIC;
    return TRUE;
  }
  if (upper < lower) return FALSE;
  int64_t count = (int64_t)upper - lower + 1;
  if (count > INT32_MAX) return FALSE;
  WORD elementSize = ElementSize(d);
  DWORD bytes = BlockBytes(elementSize, (uint64_t)count);
  if (!bytes) return FALSE;
  LONG old = Capacity(d);
  if (count < old) ReleaseRange(h, (LONG)count, old);
  d = Desc(h);
  if (!d) return FALSE;
  HGLOBAL data = DataHandle(d);
  if (!data || !GlobalReAlloc(data, bytes, GMEM_MOVEABLE | GMEM_ZEROINIT)) {
    // The released elements stay in the array, empty.
    if (count < old) InitRange(h, (LONG)count, old);
    return FALSE;
  }
  d = Desc(h);
  SetDword(d, adCapacity, (DWORD)count);
  SetDword(d, adLower, (DWORD)lower);
  SetDword(d, adUpper, (DWORD)upper);
  if (count > old && !InitRange(h, old, (LONG)count)) {
    // An object element the class model could not make: back to the old size.
    ReleaseRange(h, old, (LONG)count);
    d = Desc(h);
    if (d && GlobalReAlloc(DataHandle(d), BlockBytes(elementSize, (uint64_t)old), GMEM_MOVEABLE)) {
      SetDword(d, adCapacity, (DWORD)old);
      SetDword(d, adUpper, (DWORD)std::min<int64_t>(upper, (int64_t)lower + old - 1));
    }
    return FALSE;
  }
  return TRUE;
}

LONG ArrGetInfo(HARRAY h, BYTE* kind, WORD* elementSize, LONG* lower, LONG* upper) {
  const BYTE* d = Desc(h);
  if (!d) return 0;
  if (kind) *kind = d[adKind];
  if (elementSize) *elementSize = ElementSize(d);
  if (lower) *lower = Lower(d);
  if (upper) *upper = Upper(d);
  return (LONG)std::min<int64_t>((int64_t)Upper(d) - Lower(d) + 1, INT32_MAX);
}

BYTE* ArrGetSlot(HARRAY h, LONG index, BOOL grow) {
  BYTE* d = Desc(h);
  if (!d) return nullptr;
  int64_t r = (int64_t)index - Lower(d);
  if (r < 0) return nullptr;
  LONG upper = Upper(d);
  if (r >= Capacity(d)) {
    if (!grow || !Dynamic(d)) return nullptr;
    int64_t want = std::min<int64_t>((int64_t)index + ARR_GROW_STEP, INT32_MAX);
    if (!ArrSetBounds(h, Lower(d), (LONG)want)) return nullptr;
    d = Desc(h);
  }
  SetDword(d, adUpper, (DWORD)std::max(upper, index));
  return Slot(d, (LONG)r);
}

BOOL ArrGetElement(WORD* length, void* buffer, LONG index, HARRAY h) {
  const BYTE* slot = ArrGetSlot(h, index, TRUE);
  if (!slot) {
    const BYTE* d = Desc(h);
    if (d && Dynamic(d) && index >= Lower(d)) {
      *length = 0;
      return TRUE;
    }
    return FALSE;
  }
  WORD n = std::min(*length, GetWord(slot, 0));
  memcpy(buffer, slot + 2, n);
  *length = n;
  return TRUE;
}

BOOL ArrSetElement(WORD length, const void* data, LONG index, HARRAY h) {
  BYTE* slot = ArrGetSlot(h, index, TRUE);
  if (!slot) return FALSE;
  WORD n = std::min(length, ElementSize(Desc(h)));
  memcpy(slot + 2, data, n);
  SetWord(slot, 0, n);
  return TRUE;
}

BOOL ArrInitElements(HARRAY h, LONG first, LONG count) {
  LONG r0 = 0, r1 = 0;
  if (count <= 0 || !Range(h, first, (int64_t)first + count - 1, &r0, &r1)) return Desc(h) != nullptr;
  return InitRange(h, r0, r1);
}

void ArrReleaseElements(HARRAY h, LONG first, LONG last) {
  LONG r0 = 0, r1 = 0;
  if (Range(h, first, last, &r0, &r1)) ReleaseRange(h, r0, r1);
}

BYTE* ArrElementData(HARRAY h, LONG index, int storedLength) {
  BYTE* slot = ArrGetSlot(h, index, TRUE);
  if (!slot) return nullptr;
  if (storedLength >= 0) SetWord(slot, 0, (WORD)std::min<int>(storedLength, ElementSize(Desc(h))));
  return slot + 2;
}

BYTE* ArrGetDescriptor(HARRAY h) { return Desc(h); }

BOOL RunFreeAllArrays() {
  for (DWORD at = adSize; g_tableData && at + adSize <= g_tableSize; at += adSize)
    if ((g_tableData[at + adFlags] & ARRF_INUSE) && !ArrFree((HARRAY)at)) return FALSE;
  return TRUE;
}

int ArrCount() { return g_inUse; }

// ---- the opcodes -------------------------------------------------------------------------------

namespace {

BYTE* Value(const BYTE* node, int size = NUM_SIZE) { return RunNodeValue(node, size); }
BYTE* ChildValue(const BYTE* node, int i, int size = NUM_SIZE) { return Value(RunChild(node, i), size); }

// "Array reference out of bounds." with OK and Cancel: OK goes on, Cancel abandons the statement.
void AskOutOfBounds(int cancelCode) {
  if (MsgBoxId(0, RUNERR_ARRAY_BOUNDS, MB_OKCANCEL | MB_ICONEXCLAMATION) == IDCANCEL) RunThrow(cancelCode);
}

HARRAY ArrayOf(const BYTE* node) { return GetWord(ChildValue(node, 0, 2), 0); }
LONG IndexOf(const BYTE* node) { return NumToLong(ChildValue(node, 1)); }

enum Cls { C_DAT, C_HAN, C_NUM, C_STR };
int SizeOf(Cls c) { return c == C_HAN ? 2 : c == C_STR ? 4 : NUM_SIZE; }
BYTE KindOf(Cls c) { return c == C_HAN ? ARRK_HANDLE : c == C_STR ? ARRK_STRING : c == C_NUM ? ARRK_NUMBER : ARRK_DATETIME; }

// The data of an element whose kind suits the opcode; 0 when it is outside the array (or the
// handle names an array of another kind, which compiled code never does).
BYTE* Element(const BYTE* node, Cls c, int storedLength) {
  HARRAY h = ArrayOf(node);
  LONG index = IndexOf(node);
  const BYTE* d = Desc(h);
  if (!d || d[adKind] != KindOf(c)) return nullptr;
  return ArrElementData(h, index, storedLength);
}

template <int C>
void OpGetArray(const BYTE* node) {
  BYTE* data = Element(node, (Cls)C, -1);
  if (!data) return AskOutOfBounds(RUN_CANCEL_GET);
  BYTE* slot = Value(node, SizeOf((Cls)C));
  if (C == C_STR) RunStoreString(slot, GetDword(data, 0));
  else memcpy(slot, data, (size_t)SizeOf((Cls)C));
}

template <int C>
void OpPutArray(const BYTE* node) {
  const BYTE* valueNode = RunChild(node, 2);
  BYTE* value = Value(valueNode, SizeOf((Cls)C));
  BYTE* data = Element(node, (Cls)C, SizeOf((Cls)C));
  if (C == C_STR) {
    if (data) RunStoreString(data, GetDword(value, 0));
    RunReleaseOperand(valueNode);
  } else if (data) {
    memcpy(data, value, (size_t)SizeOf((Cls)C));
  }
  if (!data) AskOutOfBounds(RUN_CANCEL_PUT);
}

// The data of an object element; a missing one is fatal.
BYTE* ObjectElement(const BYTE* node, WORD* size) {
  HARRAY h = ArrayOf(node);
  LONG index = IndexOf(node);
  const BYTE* d = Desc(h);
  BYTE* data = d && d[adKind] == ARRK_OBJECT ? ArrElementData(h, index) : nullptr;
  if (!data) RunReportError(RUNERR_ARRAY_BOUNDS);
  *size = ElementSize(Desc(h));
  return data;
}

// An instance variable of an object element: child 2 its offset in the object; bit 7 of the
// operand set reads it into the slot, clear writes child 3 into it.
void OpArrayObjectVar(const BYTE* node) {
  WORD size = 0;
  BYTE* object = ObjectElement(node, &size);
  WORD offset = GetWord(ChildValue(node, 2, 2), 0);
  BYTE cls = EmitNodeDataClass(node);
  int bytes = cls == ARRK_STRING ? 4 : cls == ARRK_HANDLE ? 2 : NUM_SIZE;
  if (cls != ARRK_NUMBER && cls != ARRK_STRING && cls != ARRK_HANDLE && cls != ARRK_DATETIME) RunReportError(RUNERR_VARIABLE);
  if ((DWORD)offset + bytes > size) RunReportError(RUNERR_VARIABLE);
  BYTE* var = object + offset;
  if (EmitNodeObjectFlag(node)) {
    BYTE* slot = Value(node, bytes);
    if (cls == ARRK_STRING) RunStoreString(slot, GetDword(var, 0));
    else memcpy(slot, var, (size_t)bytes);
    return;
  }
  const BYTE* valueNode = RunChild(node, 3);
  BYTE* value = Value(valueNode, bytes);
  if (cls == ARRK_STRING) {
    RunStoreString(var, GetDword(value, 0));
    RunReleaseOperand(valueNode);
  } else {
    memcpy(var, value, (size_t)bytes);
  }
}

// The far address of an object element's data, for a call of a function on the element.
void OpArrayUdvAddr(const BYTE* node) {
  WORD size = 0;
  BYTE* object = ObjectElement(node, &size);
  SetDword(Value(node, 4), 0, NativeToFar(object));
}

}  // namespace

void ArrSetGlobalString(WORD offset, LONG index, HSTRING s) {
  BYTE* global = RunRegs().global;
  if (!global) RunReportError(RUNERR_VARIABLE);
  BYTE* var = global + offset;
  HARRAY h = GetWord(var, 0);
  if (!h) {
    h = ArrCreate(4, 0, 40, ARRK_STRING, 0);
    SetWord(var, 0, h);
  }
  const BYTE* d = Desc(h);
  BYTE* data = d && d[adKind] == ARRK_STRING ? ArrElementData(h, index, 4) : nullptr;
  if (!data) return AskOutOfBounds(RUN_CANCEL_PUT);
  RunStoreString(data, s);
}

void RunFillArrayHandlers(RunHandler* h) {
  h[96] = OpGetArray<C_DAT>;
  h[97] = OpGetArray<C_HAN>;
  h[98] = OpGetArray<C_NUM>;
  h[99] = OpGetArray<C_STR>;
  h[130] = OpPutArray<C_DAT>;
  h[131] = OpPutArray<C_HAN>;
  h[132] = OpPutArray<C_NUM>;
  h[133] = OpPutArray<C_STR>;
  h[237] = OpArrayObjectVar;
  h[238] = OpArrayUdvAddr;
}
