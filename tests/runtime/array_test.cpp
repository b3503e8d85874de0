// Arrays: compiled code fills and reads arrays of every kind (static and dynamic, of objects
// too), dynamic arrays grow, an element outside an array asks "Array reference out of bounds."
// (OK goes on, Cancel abandons the statement), the 64 KB layout, bounds changes with their
// releases, the descriptor table and its limits.
#include "runtime/array.h"

#include <functional>
#include <string>
#include <vector>

#include "builtins/table.h"
#include "compiler/clsmodel.h"
#include "compiler/datatypes.h"
#include "compiler/emit.h"
#include "compiler/driver.h"
#include "outline/attr.h"
#include "outline/itype.h"
#include "outline/tree.h"
#include "platform/vantor/number.h"
#include "platform/win/kernel/kernel.h"
#include "runtime/eval.h"
#include "runtime/format.h"
#include "runtime/strheap.h"
#include "shell/msgbox.h"
#include "tests/compiler/compiler_fixture.h"

namespace {

std::string Text(const BYTE* v) {
  char buf[NUM_TEXT_MAX];
  return NumToText(v, buf, sizeof buf) ? buf : "?";
}
std::string Chars(HSTRING h) {
  LONG n = 0;
  const char* t = HSLock(h, &n);
  std::string s = t ? std::string(t, (size_t)(n ? n - 1 : 0)) : "(bad)";
  if (t) HSUnlock(h);
  return s;
}
HSTRING NewString(const char* text) {
  HSTRING h = HSCreate((LONG)strlen(text) + 1);
  EXPECT_TRUE(h && HSAssign(h, text, (LONG)strlen(text) + 1));
  return h;
}

// The boxes shown, and the answer the next one gets.
std::vector<std::string> g_shown;
int g_answer = IDOK;
int AnswerBox(HWND, LPCSTR text, LPCSTR, UINT) {
  g_shown.push_back(text ? text : "");
  return g_answer;
}
std::vector<UINT> g_reports;
const RunErrorHooks kErrorHooks = {[](UINT id) { g_reports.push_back(id); }, [](UINT) -> BOOL { return TRUE; }};

// What the run's variable set-up does with a variable descriptor: an array gets its handle, a
// String the null string, a Number zero, anything else zeros.
BOOL CreateEmpty(BYTE* block, const BYTE* d) {
  BYTE* at = block + GetWord(d, 0);
  if (d[5]) {
    HARRAY h = ArrCreate(GetWord(d, 3), (LONG)GetDword(d, 10), (LONG)GetDword(d, 14), d[2], GetDword(d, 6));
    SetWord(at, 0, h);
    return h != 0;
  }
  if (d[2] == ARRK_NUMBER) NumSetZero(at);
  return TRUE;
}
void ReleaseVariable(BYTE* block, const BYTE* d) {
  BYTE* at = block + GetWord(d, 0);
  if (d[5]) ArrFree(GetWord(at, 0));
  else if (d[2] == ARRK_STRING && GetDword(at, 0)) HSRelease(GetDword(at, 0));
  SetDword(at, 0, 0);
}
const ClsVariableHooks kVariableHooks = {CreateEmpty, ReleaseVariable};

class ArrayTest : public CatalogOutlineTest {
 protected:
  void SetUp() override {
    CatalogOutlineTest::SetUp();
    MsgSetBoxProc(AnswerBox);
    g_shown.clear();
    g_reports.clear();
    g_answer = IDOK;
    RunSetErrorHooks(&kErrorHooks);
    ClsSetVariableHooks(&kVariableHooks);
    RunRegs() = RunRegisters{};
    block.assign(2048, 0);
    RunRegs().global = block.data();
  }
  void TearDown() override {
    EXPECT_TRUE(RunFreeAllArrays());
    EXPECT_EQ(ArrCount(), 0);
    ClsSetVariableHooks(nullptr);
    RunSetErrorHooks(nullptr);
    RunRegs() = RunRegisters{};
    CatalogOutlineTest::TearDown();
  }
  // A statement of a function of functions (the global ones by default).
  HITEM Statement(const char* text) {
    if (!fn) fn = Insert(functions ? functions : OutlFindChild(globals, ITYP_IntFunctions, FALSE), ITYP_IntFunName, "fnArrays");
    return Insert(OutlFindChild(fn, ITYP_DoActions, FALSE), ITYP_SetStmt, text);
  }
  // Compiles the outline and creates the globals as the start of a run does.
  void Compile() {
    ASSERT_TRUE(CmpCompileApplication(nullptr)) << (g_shown.empty() ? "" : g_shown.back());
    for (HITEM v = OutlGetFirstChild(variables); v; v = OutlGetNextSibling(v)) {
      BYTE d[18];
      WORD length = 0;
      ASSERT_TRUE(CmpDescribeVariable(v, 0, d, &length));
      ASSERT_TRUE(CreateEmpty(block.data(), d));
    }
  }
  WORD Offset(HITEM var) { return CmpItemVarOffset(var); }
  HARRAY Array(HITEM var) { return GetWord(block.data() + Offset(var), 0); }
  // Runs a statement; the code it unwound with (0 when it ended).
  int Run(HITEM statement) {
    return RunCatch([&] { RunEvalItemExpression(statement, FALSE); });
  }
  std::vector<BYTE> block;
  HITEM fn = 0, functions = 0;
};

// Static and dynamic arrays of each kind, written and read by compiled Set statements; Strings
// keep one reference per holder.
TEST_F(ArrayTest, CompiledCodeFillsAndReadsArraysOfEveryKind) {
  HITEM nA = Insert(variables, ITYP_NumberVar, "nA[5]");
  HITEM sA = Insert(variables, ITYP_StringVar, "sA[1:*]");
  HITEM dA = Insert(variables, ITYP_DateTimeVar, "dA[1:3]");
  HITEM hA = Insert(variables, ITYP_WindowVar, "hA[*]");
  Insert(variables, ITYP_BooleanVar, "bA[2]");
  HITEM nSum = Insert(variables, ITYP_NumberVar, "nSum");
  HITEM sOut = Insert(variables, ITYP_StringVar, "sOut");
  HITEM hG = Insert(variables, ITYP_WindowVar, "hG");
  HITEM dOut = Insert(variables, ITYP_DateTimeVar, "dOut");
  std::vector<HITEM> run = {
      Statement("nA[0] = 1.5"),
      Statement("nA[4] = nA[0] * 2"),
      Statement("nA[nA[0] + 1.9] = 7"),   // the index drops its fraction: 3
      Statement("sA[1] = 'ab'"),
      Statement("sA[2] = sA[1] || 'c'"),
      Statement("sA[3] = sA[2]"),
      Statement("sOut = sA[3] || sA[1]"),
      Statement("dA[3] = 2026-12-20"),
      Statement("dOut = dA[3]"),
      Statement("hA[3] = hG"),
      Statement("bA[1] = nA[4] = 3"),
      Statement("nSum = nA[0] + nA[1] + nA[3] + nA[4] + bA[1]"),
  };
  Compile();
  SetWord(block.data() + Offset(hG), 0, 0x1234);
  for (HITEM s : run) ASSERT_EQ(Run(s), 0);
  EXPECT_TRUE(g_shown.empty());
  BYTE* g = block.data();
  EXPECT_EQ(Text(g + Offset(nSum)), "12.5");   // 1.5 + 0 (an empty element is zero) + 7 + 3 + 1
  EXPECT_EQ(Text(ArrElementData(Array(nA), 3)), "7");
  HSTRING abc = GetDword(ArrElementData(Array(sA), 2), 0);
  EXPECT_EQ(Chars(abc), "abc");
  EXPECT_EQ(GetDword(ArrElementData(Array(sA), 3), 0), abc);
  EXPECT_EQ(HSGetRef(abc), 2);   // elements 2 and 3
  EXPECT_EQ(Chars(GetDword(g + Offset(sOut), 0)), "abcab");
  EXPECT_EQ(HSGetRef(GetDword(g + Offset(sOut), 0)), 1);
  BYTE expect[NUM_SIZE] = {};
  ASSERT_GT(FmtParseDateLiteral("2026-12-20", expect), 0);
  EXPECT_EQ(NumCompare(g + Offset(dOut), expect), 0);
  EXPECT_TRUE(NumIsNull(ArrElementData(Array(dA), 2)));   // an empty Date/Time is null
  EXPECT_EQ(GetWord(ArrElementData(Array(hA), 3), 0), 0x1234);
  LONG lower = 0, upper = 0;
  EXPECT_EQ(ArrGetInfo(Array(sA), nullptr, nullptr, &lower, &upper), 3);   // dynamic: 1 .. 3 used
  EXPECT_EQ(lower, 1);
  EXPECT_EQ(upper, 3);
  // Freeing the array releases its Strings.
  HSAddRef(abc);
  ASSERT_TRUE(ArrFree(Array(sA)));
  EXPECT_EQ(HSGetRef(abc), 1);
  HSRelease(abc);
  SetWord(g + Offset(sA), 0, 0);
  HSRelease(GetDword(g + Offset(sOut), 0));
}

// Elements outside an array ask "Array reference out of bounds.": OK goes on with the slot or
// the array unchanged, Cancel abandons the statement (99 for a read, 98 for a write). A
// dynamic array grows instead, for reads as well as writes.
TEST_F(ArrayTest, OutOfBoundsAsksAndDynamicArraysGrow) {
  HITEM nS = Insert(variables, ITYP_NumberVar, "nS[10]");
  Insert(variables, ITYP_StringVar, "sS[0:9]");
  HITEM nD = Insert(variables, ITYP_NumberVar, "nD[1:*]");
  HITEM nG = Insert(variables, ITYP_NumberVar, "nG");
  HITEM sG = Insert(variables, ITYP_StringVar, "sG");
  HITEM readPast = Statement("nG = nS[10] + 1");
  HITEM readBelow = Statement("nG = nS[-1]");
  HITEM writePast = Statement("nS[10] = 5");
  HITEM writeString = Statement("sS[10] = sG");
  HITEM writeMade = Statement("sS[-1] = sG || 'x'");
  HITEM grow = Statement("nD[100] = 4");
  HITEM readGrown = Statement("nG = nD[116] + nD[50]");
  HITEM readFar = Statement("nG = nD[200]");
  Compile();
  BYTE* g = block.data();
  HSTRING s = NewString("kept");
  SetDword(g + Offset(sG), 0, s);
  HSAddRef(s);
  NumFromLong(g + Offset(nG), 9);
  struct Case {
    HITEM statement;
    int answer;
    int code;
  };
  const Case kCases[] = {
      {readPast, IDOK, 0},      {readPast, IDCANCEL, RUN_CANCEL_GET},  {readBelow, IDCANCEL, RUN_CANCEL_GET},
      {writePast, IDOK, 0},     {writePast, IDCANCEL, RUN_CANCEL_PUT}, {writeString, IDCANCEL, RUN_CANCEL_PUT},
      {writeString, IDOK, 0},   {writeMade, IDCANCEL, RUN_CANCEL_PUT},
  };
  for (const Case& c : kCases) {
    g_shown.clear();
    g_answer = c.answer;
    EXPECT_EQ(Run(c.statement), c.code);
    ASSERT_EQ(g_shown.size(), 1u);
    EXPECT_EQ(g_shown[0], "Array reference out of bounds.");
  }
  // OK after a read went on with the element's slot unchanged (null in a fresh frame) + 1.
  EXPECT_EQ(HSGetRef(s), 1);   // sG alone: a refused write took no reference and leaked none
  LONG lower = 0, upper = 0;
  EXPECT_EQ(ArrGetInfo(Array(nS), nullptr, nullptr, &lower, &upper), 10);
  EXPECT_EQ(upper, 9);
  // A dynamic array of lower bound 1: element 100 grows it to hold up to 116, its upper bound
  // reads 100; reading element 50 gives an empty value without a box.
  g_shown.clear();
  ASSERT_EQ(Run(grow), 0);
  EXPECT_EQ(ArrGetInfo(Array(nD), nullptr, nullptr, &lower, &upper), 100);
  EXPECT_EQ(upper, 100);
  EXPECT_EQ(GetDword(ArrGetDescriptor(Array(nD)), adCapacity), 116u);
  ASSERT_EQ(Run(readGrown), 0);
  EXPECT_EQ(Text(g + Offset(nG)), "0");
  EXPECT_EQ(GetDword(ArrGetDescriptor(Array(nD)), adCapacity), 116u);   // 116 was inside
  ArrGetInfo(Array(nD), nullptr, nullptr, nullptr, &upper);
  EXPECT_EQ(upper, 116);
  ASSERT_EQ(Run(readFar), 0);
  ArrGetInfo(Array(nD), nullptr, nullptr, nullptr, &upper);
  EXPECT_EQ(upper, 200);
  EXPECT_EQ(GetDword(ArrGetDescriptor(Array(nD)), adCapacity), 216u);
  EXPECT_TRUE(g_shown.empty());
  HSRelease(s);
  HSRelease(s);
}

// Members of the elements of an array of objects: written and read through the array, the
// index and the member's offset; a missing element is fatal.
TEST_F(ArrayTest, ObjectElementsHoldTheirInstanceVariables) {
  HITEM fun = ClassDef(ITYP_ClassFunction, "clsThing");
  Insert(OutlFindChild(fun, ITYP_InstanceVars, FALSE), ITYP_StringVar, "sName");
  Insert(OutlFindChild(fun, ITYP_InstanceVars, FALSE), ITYP_NumberVar, "nSize");
  HITEM form = Insert(app, ITYP_FormWindow, "frmMain");
  HITEM objects = Insert(OutlFindChild(form, ITYP_FormContents, FALSE), ITYP_ClsObjFunction, "aThings[1:3]");
  ASSERT_TRUE(ClsSetItemClassName(objects, "clsThing"));
  functions = OutlFindChild(form, ITYP_WindowFunctions, FALSE);
  HITEM nG = Insert(variables, ITYP_NumberVar, "nG");
  HITEM sG = Insert(variables, ITYP_StringVar, "sG");
  std::vector<HITEM> run = {
      Statement("aThings[2].nSize = 4.5"),
      Statement("aThings[3].nSize = aThings[2].nSize * 2"),
      Statement("aThings[2].sName = 'two'"),
      Statement("sG = aThings[2].sName"),
      Statement("nG = aThings[3].nSize + aThings[1].nSize"),
  };
  HITEM missing = Statement("aThings[4].nSize = 1");
  Compile();
  // The window's variables, as the window engine makes them.
  std::vector<BYTE> window(256, 0);
  BYTE d[18];
  WORD length = 0;
  ASSERT_TRUE(CmpDescribeVariable(objects, 0, d, &length));
  ASSERT_TRUE(CreateEmpty(window.data(), d));
  RunRegs().form = window.data();
  HARRAY things = GetWord(window.data() + Offset(objects), 0);
  for (HITEM s : run) ASSERT_EQ(Run(s), 0);
  BYTE* g = block.data();
  EXPECT_EQ(Text(g + Offset(nG)), "9");
  HSTRING two = GetDword(g + Offset(sG), 0);
  EXPECT_EQ(Chars(two), "two");
  LONG held = HSGetRef(two);   // the member, sG and the code's constant
  EXPECT_EQ(Run(missing), (int)RUNERR_ARRAY_BOUNDS);
  EXPECT_EQ(g_reports, std::vector<UINT>{RUNERR_ARRAY_BOUNDS});
  // Freeing the array frees the objects' instance variables.
  ASSERT_TRUE(ArrFree(things));
  EXPECT_EQ(HSGetRef(two), held - 1);
  HSRelease(two);
}

// Functions of objects run on the object's own data: through a window's object, through an
// element of an array of objects, and an inherited function on its class's part of the object.
TEST_F(ArrayTest, ObjectFunctionsRunOnTheirObject) {
  HITEM base = ClassDef(ITYP_ClassFunction, "clsBase");
  Insert(OutlFindChild(base, ITYP_InstanceVars, FALSE), ITYP_NumberVar, "nBumps");
  HITEM bump = Insert(OutlFindChild(base, ITYP_ClassFunctions, FALSE), ITYP_IntFunName, "fnBump");
  Insert(OutlFindChild(bump, ITYP_DoActions, FALSE), ITYP_SetStmt, "nBumps = nBumps + 1");
  HITEM other = ClassDef(ITYP_ClassFunction, "clsOther");   // puts clsBase's part after its own
  Insert(OutlFindChild(other, ITYP_InstanceVars, FALSE), ITYP_NumberVar, "nOther");
  HITEM cls = ClassDef(ITYP_ClassFunction, "clsThing", {"clsOther", "clsBase"});
  Insert(OutlFindChild(cls, ITYP_InstanceVars, FALSE), ITYP_NumberVar, "nSize");
  HITEM grow = Insert(OutlFindChild(cls, ITYP_ClassFunctions, FALSE), ITYP_IntFunName, "fnGrow");
  Insert(OutlFindChild(grow, ITYP_IntReturns, FALSE), ITYP_NumberVar, "");
  Insert(OutlFindChild(grow, ITYP_IntParameters, FALSE), ITYP_NumberVar, "nBy");
  Insert(OutlFindChild(grow, ITYP_DoActions, FALSE), ITYP_FunctionCall, "fnBump()");
  Insert(OutlFindChild(grow, ITYP_DoActions, FALSE), ITYP_SetStmt, "nSize = nSize + nBy");
  Insert(OutlFindChild(grow, ITYP_DoActions, FALSE), ITYP_ReturnStmt, "nSize * 100 + nBumps");
  HITEM form = Insert(app, ITYP_FormWindow, "frmMain");
  HITEM contents = OutlFindChild(form, ITYP_FormContents, FALSE);
  HITEM one = Insert(contents, ITYP_ClsObjFunction, "oThing");
  ASSERT_TRUE(ClsSetItemClassName(one, "clsThing"));
  HITEM many = Insert(contents, ITYP_ClsObjFunction, "aThings[1:3]");
  ASSERT_TRUE(ClsSetItemClassName(many, "clsThing"));
  functions = OutlFindChild(form, ITYP_WindowFunctions, FALSE);
  HITEM nG = Insert(variables, ITYP_NumberVar, "nG");
  struct {
    const char* statement;
    const char* nG;
  } cases[] = {
      {"nG = oThing.fnGrow(5)", "501"},
      {"nG = oThing.fnGrow(2)", "702"},
      {"nG = aThings[2].fnGrow(3)", "301"},
      {"nG = aThings[3].fnGrow(1) + aThings[2].fnGrow(1)", "503"},   // 101 + 402
      {"nG = aThings[2].nSize * 10 + aThings[1].nSize + oThing.nSize", "47"},   // 40 + 0 + 7
  };
  std::vector<HITEM> run;
  for (auto& c : cases) run.push_back(Statement(c.statement));
  HITEM missing = Statement("nG = aThings[4].fnGrow(1)");
  Compile();
  std::vector<BYTE> window(512, 0);
  for (HITEM v : {one, many}) {
    BYTE d[18];
    WORD length = 0;
    ASSERT_TRUE(CmpDescribeVariable(v, 0, d, &length));
    ASSERT_TRUE(CreateEmpty(window.data(), d));
  }
  ASSERT_TRUE(ClsInitClassInstanceVars(cls, window.data() + Offset(one)));
  RunRegs().form = RunRegs().object = window.data();
  for (size_t i = 0; i < run.size(); i++) {
    SCOPED_TRACE(cases[i].statement);
    ASSERT_EQ(Run(run[i]), 0) << (g_reports.empty() ? 0 : g_reports.back());
    EXPECT_EQ(Text(block.data() + Offset(nG)), cases[i].nG);
    EXPECT_EQ(RunRegs().object, window.data());   // the caller's registers are back
  }
  EXPECT_EQ(Run(missing), (int)RUNERR_ARRAY_BOUNDS);
  EXPECT_TRUE(ArrFree(GetWord(window.data() + Offset(many), 0)));
}

// Element slots: at most 64 KB / slot size of them in each 64 KB block, none across a
// boundary; a slot size that divides 64 KB packs the slots end to end.
TEST_F(ArrayTest, SlotsNeverCrossA64KBoundary) {
  HARRAY h = ArrCreate(21842, 0, 9, ARRK_LONG, 0);
  ASSERT_NE(h, 0);
  EXPECT_EQ(GetWord(ArrGetDescriptor(h), adPerBlock), 3);
  BYTE* base = ArrGetSlot(h, 0, FALSE);
  for (LONG i = 0; i < 10; i++) {
    size_t at = (size_t)(ArrGetSlot(h, i, FALSE) - base);
    EXPECT_EQ(at, (size_t)(i / 3) * 0x10000 + (size_t)(i % 3) * 21845) << i;
    EXPECT_LE(at % 0x10000 + 21845, 0x10000u) << i;
    DWORD v = 1000 + (DWORD)i;
    ASSERT_TRUE(ArrSetElement(4, &v, i, h));
  }
  for (LONG i = 0; i < 10; i++) {
    BYTE v[8] = {};
    WORD length = sizeof v;
    ASSERT_TRUE(ArrGetElement(&length, v, i, h));
    EXPECT_EQ(length, 4);
    EXPECT_EQ(GetDword(v, 0), 1000u + (DWORD)i);
  }
  // The same elements through the built-in table (numbers 260 and 261).
  auto get = KrnProcAs<BOOL(WORD*, void*, LONG, HARRAY)>(KorBuiltinTable()[260 - 1]);
  auto set = KrnProcAs<BOOL(WORD, const void*, LONG, HARRAY)>(KorBuiltinTable()[261 - 1]);
  BYTE big[30000] = {};
  big[21841] = 7;
  ASSERT_TRUE(set(sizeof big, big, 9, h));   // clipped to the element size
  WORD length = sizeof big;
  big[21841] = 0;
  ASSERT_TRUE(get(&length, big, 9, h));
  EXPECT_EQ(length, 21842);
  EXPECT_EQ(big[21841], 7);
  length = 2;
  ASSERT_TRUE(get(&length, big, 3, h));
  EXPECT_EQ(length, 2);
  EXPECT_FALSE(set(4, big, 10, h));
  HARRAY packed = ArrCreate(NUM_SIZE, 0, 9, ARRK_NUMBER, 0);   // 16-byte slots
  EXPECT_EQ(GetWord(ArrGetDescriptor(packed), adPerBlock), 0);
  EXPECT_EQ(ArrGetSlot(packed, 5, FALSE) - ArrGetSlot(packed, 0, FALSE), 80);
}

// Bounds changes: shrinking releases the Strings that drop out, growing adds empty elements, a
// new lower bound renumbers without moving; refused changes leave the array as it was.
TEST_F(ArrayTest, BoundsChangesReleaseAndRenumber) {
  HARRAY h = ArrCreate(4, 0, 4, ARRK_STRING, 0);
  ASSERT_NE(h, 0);
  std::vector<HSTRING> held;
  for (LONG i = 0; i < 5; i++) {
    HSTRING s = NewString(std::string(1, (char)('a' + i)).c_str());
    HSAddRef(s);   // ours
    HSAddRef(s);   // the element's
    SetDword(ArrElementData(h, i, 4), 0, s);
    held.push_back(s);
  }
  ASSERT_TRUE(ArrSetBounds(h, 0, 1));
  EXPECT_EQ(HSGetRef(held[1]), 2);
  for (int i = 2; i < 5; i++) EXPECT_EQ(HSGetRef(held[i]), 1) << i;
  ASSERT_TRUE(ArrSetBounds(h, 10, 13));
  EXPECT_EQ(GetDword(ArrElementData(h, 11), 0), held[1]);   // old 1 is 11 now
  EXPECT_EQ(GetDword(ArrElementData(h, 13), 0), 0u);        // new and empty
  EXPECT_EQ(GetWord(ArrGetSlot(h, 13, FALSE), 0), 4);
  EXPECT_EQ(ArrGetSlot(h, 9, TRUE), nullptr);
  EXPECT_EQ(ArrGetSlot(h, 14, TRUE), nullptr);              // static: no growth
  // Refused: upper below lower, and a data block that cannot grow.
  EXPECT_FALSE(ArrSetBounds(h, 5, 4));
  KrnFailAllocations(1);
  EXPECT_FALSE(ArrSetBounds(h, 10, 5000));
  KrnFailAllocations(0);
  LONG lower = 0, upper = 0;
  EXPECT_EQ(ArrGetInfo(h, nullptr, nullptr, &lower, &upper), 4);
  EXPECT_EQ(lower, 10);
  EXPECT_EQ(GetDword(ArrElementData(h, 10), 0), held[0]);
  // The dynamic marker only makes the array dynamic.
  ASSERT_TRUE(ArrSetBounds(h, 0, ARR_DYNAMIC));
  EXPECT_EQ(ArrGetInfo(h, nullptr, nullptr, &lower, &upper), 4);
  EXPECT_NE(ArrGetSlot(h, 20, TRUE), nullptr);
  EXPECT_EQ(GetDword(ArrGetDescriptor(h), adCapacity), 27u);   // 10 .. 36
  ArrReleaseElements(h, 10, 11);
  EXPECT_EQ(HSGetRef(held[0]), 1);
  EXPECT_EQ(GetDword(ArrElementData(h, 10), 0), 0u);
  ASSERT_TRUE(ArrFree(h));
  EXPECT_FALSE(ArrFree(h));
  for (HSTRING s : held) HSRelease(s);
}

// What makes no array, and the descriptor table: handles are descriptor offsets from 24, freed
// ones are used again, and the table holds as many as a 16-bit offset reaches.
TEST_F(ArrayTest, CreationLimitsAndTheDescriptorTable) {
  struct Case {
    WORD size;
    LONG lower, upper;
    BYTE kind;
  };
  const Case kRefused[] = {
      {12, 0, 3, ARRK_NUMBER},           // smaller than a Number
      {3, 0, 3, ARRK_STRING},
      {4, 0, 3, 6},                      // no such kind
      {4, 5, 4, ARRK_STRING},            // upper below lower
      {4, INT32_MIN + 1, INT32_MAX, ARRK_STRING},
      {13, 0, 2000000, ARRK_NUMBER},     // past what one global block holds
  };
  for (const Case& c : kRefused) EXPECT_EQ(ArrCreate(c.size, c.lower, c.upper, c.kind, 0), 0) << c.size << " " << c.upper;
  EXPECT_EQ(ArrCount(), 0);
  KrnFailAllocations(1);
  EXPECT_EQ(ArrCreate(4, 0, 3, ARRK_STRING, 0), 0);
  KrnFailAllocations(0);
  std::vector<HARRAY> made;
  for (;;) {
    HARRAY h = ArrCreate(2, 0, 0, ARRK_HANDLE, 0);
    if (!h) break;
    made.push_back(h);
  }
  ASSERT_EQ(made.size(), 65520u / adSize - 1);
  EXPECT_EQ(made.front(), adSize);
  EXPECT_EQ(made.back(), 65520 - adSize);
  ASSERT_TRUE(ArrFree(made[5]));
  EXPECT_EQ(ArrCreate(2, 0, 0, ARRK_HANDLE, 0), made[5]);
  EXPECT_EQ(ArrGetInfo(0, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(ArrGetInfo(made[5] + 1, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_TRUE(RunFreeAllArrays());
  EXPECT_EQ(ArrCount(), 0);
  EXPECT_EQ(ArrGetDescriptor(made[0]), nullptr);
}

// strArgArray's setter: the array is made on the first element (bounds 0 to 40); an index
// past them asks, and Cancel abandons the statement.
TEST_F(ArrayTest, GlobalStringElementsBySetter) {
  HSTRING a = NewString("arg");
  ArrSetGlobalString(100, 0, a);
  HARRAY h = GetWord(block.data() + 100, 0);
  ASSERT_NE(h, 0);
  LONG lower = -1, upper = 0;
  EXPECT_EQ(ArrGetInfo(h, nullptr, nullptr, &lower, &upper), 41);
  EXPECT_EQ(HSGetRef(a), 1);
  ArrSetGlobalString(100, 40, a);
  EXPECT_EQ(HSGetRef(a), 2);
  g_answer = IDCANCEL;
  EXPECT_EQ(RunCatch([&] { ArrSetGlobalString(100, 41, a); }), RUN_CANCEL_PUT);
  EXPECT_EQ(g_shown.size(), 1u);
  EXPECT_EQ(HSGetRef(a), 2);
}

// OP_ARRAYUDVADDR: the far address of an object element's data; a missing element is fatal.
TEST_F(ArrayTest, ObjectElementAddress) {
  HITEM fun = ClassDef(ITYP_ClassFunction, "clsThing");
  Insert(OutlFindChild(fun, ITYP_InstanceVars, FALSE), ITYP_NumberVar, "nSize");
  Compile();
  ASSERT_TRUE(ClsClassDataSize(fun, nullptr));
  HARRAY h = ArrCreate(NUM_SIZE, 0, 2, ARRK_OBJECT, fun);
  ASSERT_NE(h, 0);
  EXPECT_EQ(Text(ArrElementData(h, 1)), "0");   // the class model made the member
  // 238(constant handle, constant index): laid out as the emitter does.
  auto block238 = [](HARRAY array, LONG index) {
    std::vector<BYTE> b(7, 0);
    WORD root = 7;
    b.resize(root + RN_CHILDREN + 2);
    b[root + RN_OPCODE] = 238;
    b[root + RN_COUNT] = 2;
    WORD handle = (WORD)b.size();   // child 0 follows the node
    b.resize(handle + RN_CONSTANT_SIZE + 2);
    SetWord(b.data(), handle, (WORD)(handle + RN_CONSTANT_SIZE));
    SetWord(b.data(), handle + RN_CONSTANT_SIZE, array);
    WORD number = (WORD)b.size();
    b.resize(number + RN_CONSTANT_SIZE + NUM_SIZE);
    SetWord(b.data(), number, (WORD)(number + RN_CONSTANT_SIZE));
    NumFromLong(b.data() + number + RN_CONSTANT_SIZE, index);
    SetWord(b.data(), root + RN_CHILDREN, number);
    SetWord(b.data(), 1, root);
    SetWord(b.data(), 3, (WORD)b.size());
    SetWord(b.data(), 5, 4);
    return b;
  };
  std::vector<BYTE> code = block238(h, 1);
  const BYTE* v = RunEvalBlockValue(code.data());
  EXPECT_EQ(FarToNative(GetDword(v, 0)), ArrElementData(h, 1));
  code = block238(h, 3);
  EXPECT_EQ(RunCatch([&] { RunEvalBlockValue(code.data()); }), (int)RUNERR_ARRAY_BOUNDS);
}

}  // namespace
