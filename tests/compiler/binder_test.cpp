// The binder and the call binder: (text, place) -> bound tree or message, over an application
// with globals, a form with variables, a field and a function, a second form, and the built-ins.
#include <functional>
#include <vector>
#include <string>

#include "compiler/binder.h"
#include "compiler/clsmodel.h"
#include "compiler/clsname.h"
#include "compiler/datatypes.h"
#include "compiler/scope.h"
#include "compiler/symtab.h"
#include "compiler/syscat.h"
#include "outline/attr.h"
#include "outline/itype.h"
#include "outline/tree.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/user/user.h"
#include "tests/compiler/compiler_fixture.h"

namespace {

class BinderTest : public CompilerOutlineTest {
 protected:
  void SetUp() override {
    CompilerOutlineTest::SetUp();
    ASSERT_TRUE(SymLoadSystemTables(0));
    ASSERT_TRUE(SymLoadSystemSymbols());
    form = Insert(app, ITYP_FormWindow, "frmMain");
    other = Insert(app, ITYP_FormWindow, "frmOther");
    HITEM fns = OutlFindChild(form, ITYP_WindowFunctions, FALSE);
    fn = Insert(fns, ITYP_IntFunName, "fnGo");
    fnText = Insert(fns, ITYP_IntFunName, "fnText");
    Insert(OutlFindChild(fnText, ITYP_IntReturns, FALSE), ITYP_StringVar, "");
    Insert(OutlFindChild(fnText, ITYP_IntParameters, FALSE), ITYP_NumberVar, "nP");
    Insert(OutlFindChild(fnText, ITYP_IntParameters, FALSE), ITYP_RetStringVar, "sOut");
    for (auto [type, text] : std::initializer_list<std::pair<WORD, const char*>>{
             {ITYP_NumberVar, "nG"}, {ITYP_StringVar, "sG"}, {ITYP_DateTimeVar, "dtG"},
             {ITYP_WindowVar, "hG"}, {ITYP_NumberVar, "aN[*]"}, {ITYP_BooleanVar, "bG"}}) {
      Declare(variables, type, text, 0, 4);
    }
    Declare(OutlFindChild(form, ITYP_FormVariables, FALSE), ITYP_NumberVar, "nW", form, 3);
    Declare(OutlFindChild(other, ITYP_FormVariables, FALSE), ITYP_NumberVar, "nOther", other, 3);
    Declare(OutlFindChild(form, ITYP_FormContents, FALSE), ITYP_PushButton, "pbOk", form, 3);
    Declare(OutlFindChild(form, ITYP_FormContents, FALSE), ITYP_Field, "dfName", form, 3);
    Declare(OutlFindChild(fn, ITYP_IntLocals, FALSE), ITYP_NumberVar, "nL", fn, 1);
    Declare(OutlFindChild(fn, ITYP_IntLocals, FALSE), ITYP_NumberVar, "nG", fn, 1);   // hides the global
    SymSetDeclareContext(form, 3, FALSE);
    ASSERT_EQ(SymDeclareOutlineItem(fn), SYM_DECLARED);
    ASSERT_EQ(SymDeclareOutlineItem(fnText), SYM_DECLARED);
    SymSetDeclareContext(0, 4, FALSE);
    ASSERT_EQ(SymDeclareOutlineItem(form), SYM_DECLARED);
    ASSERT_EQ(SymDeclareOutlineItem(other), SYM_DECLARED);
    table = Insert(app, ITYP_TableWindow, "tblMain");
    ASSERT_EQ(SymDeclareOutlineItem(table), SYM_DECLARED);
    HITEM columns = OutlFindChild(table, ITYP_TableContents, FALSE);
    Declare(columns, ITYP_TableColumn, "colA", table, 3);
    Declare(columns, ITYP_TableColumn, "colB", table, 3);
    HITEM lib = Insert(OutlFindChild(globals, ITYP_ExtFunctions, FALSE), ITYP_LibraryName, "mylib.dll");
    HITEM noOrdinal = Insert(lib, ITYP_ExtFunName, "extNoOrdinal");
    HITEM withOrdinal = Insert(lib, ITYP_ExtFunName, "extFive");
    EXPECT_TRUE(AttrSetValueText(OutlFindChild(withOrdinal, ITYP_ExportOrdinal, FALSE), ATTR_OWN, "5", 0, FALSE));
    SymSetDeclareContext(0, 4, FALSE);
    ASSERT_EQ(SymDeclareOutlineItem(noOrdinal), SYM_DECLARED);
    ASSERT_EQ(SymDeclareOutlineItem(withOrdinal), SYM_DECLARED);
    Insert(OutlFindChild(other, ITYP_WindowParameters, FALSE), ITYP_NumberVar, "nArg");
    Insert(OutlFindChild(other, ITYP_WindowParameters, FALSE), ITYP_RetStringVar, "sBack");
    HITEM child = Insert(OutlFindChild(form, ITYP_FormContents, FALSE), ITYP_ChildTable, "tblChild");
    Declare(OutlFindChild(child, ITYP_TableContents, FALSE), ITYP_TableColumn, "colC", child, 3);
    Declare(OutlFindChild(form, ITYP_WindowParameters, FALSE), ITYP_RetNumberVar, "nRet", form, 12);
    Declare(OutlFindChild(form, ITYP_WindowParameters, FALSE), ITYP_NumberVar, "nIn", form, 12);
    // An MDI window with a form in its contents.
    mdi = Insert(app, ITYP_MDIWindow, "mdiMain");
    SymSetDeclareContext(0, 4, FALSE);
    ASSERT_EQ(SymDeclareOutlineItem(mdi), SYM_DECLARED);
    Declare(OutlFindChild(mdi, ITYP_MDIContents, FALSE), ITYP_FormWindow, "frmInMdi", mdi, 4);
    HITEM inMdi = OutlFindChild(OutlFindChild(mdi, ITYP_MDIContents, FALSE), ITYP_FormWindow, FALSE);
    Declare(OutlFindChild(inMdi, ITYP_FormVariables, FALSE), ITYP_NumberVar, "nInMdi", inMdi, 3);
    ASSERT_TRUE(SymFreezeTable());
    inMdiActions = Insert(Insert(OutlFindChild(mdi, ITYP_OnActions, FALSE), ITYP_OnMessage, "SAM_Create"),
                          ITYP_SetStmt, "x");
    inFunction = Insert(OutlFindChild(fn, ITYP_DoActions, FALSE), ITYP_SetStmt, "x");
    global = Insert(OutlFindChild(globals, ITYP_IntFunctions, FALSE), ITYP_IntFunName, "fnGlobal");
    inGlobal = Insert(OutlFindChild(global, ITYP_DoActions, FALSE), ITYP_SetStmt, "x");
    CmpSetBindSettings(FALSE, FALSE);
  }
  void TearDown() override {
    SymFreeSystemTables();
    CompilerOutlineTest::TearDown();
  }
  void Declare(HITEM parent, WORD type, const char* text, HITEM scope, BYTE storage) {
    HITEM item = Insert(parent, type, text);
    SymSetDeclareContext(scope, storage, FALSE);
    EXPECT_EQ(SymDeclareOutlineItem(item), SYM_DECLARED) << text;
  }

  // The bound tree: constants as "c" and their class, operators as their opcode with their
  // children in parentheses (0 for an empty child); or "error N".
  static std::string Dump(WORD node) {
    if (!node) return "0";
    const BYTE* n = PrsNodePtr(node);
    if (n[pnKind] == PNK_CONSTANT) return "c" + std::to_string(n[pnDataClass]);
    if (n[pnKind] != PNK_OPERATOR) return "?" + std::to_string(n[pnKind]);
    std::string s = std::to_string(n[pnOpcode]);
    int count = n[pnChildCount];
    if (!count) return s;
    s += "(";
    for (int i = 0; i < count; i++) s += (i ? " " : "") + Dump(GetWord(n, (WORD)(pnChildren + 2 * i)));
    return s + ")";
  }
  static WORD Child0(WORD node) { return GetWord(PrsNodePtr(node), pnChildren); }
  std::string Bind(const char* text, HITEM place, int start = LEX_START_EXPRESSION, bool truth = false) {
    SymSetContextItem(place);
    CmpNoteCurrentItem(place);
    std::string out;
    int code = CmpCatch([&] {
      HGLOBAL tree = PrsParseText(text, start);
      BYTE cls = 0;
      CmpBindParseTree(tree, &cls, truth);
      out = Dump(GetWord(CmpTreeArea(), thRoot));
    });
    return code ? "error " + std::to_string(code) : out;
  }

  HITEM mdi = 0, inMdiActions = 0;
  HITEM form = 0, other = 0, table = 0, fn = 0, fnText = 0, inFunction = 0, global = 0, inGlobal = 0;
};

struct Case {
  const char* text;
  int start;
  bool truth;
  const char* tree;
};

TEST_F(BinderTest, ExpressionsInAFunctionOfAForm) {
  const int E = LEX_START_EXPRESSION, S = LEX_START_SET, R = LEX_START_RETURN, C = LEX_START_CALL;
  const Case kCases[] = {
      // Names by where they live: local (hiding the global), window variable, global, another
      // form's variable (unqualified, found in exactly one form), a window as a template.
      {"nL", E, false, "55"},
      {"nG", E, false, "55"},
      {"nW", E, false, "54"},
      {"sG", E, false, "64"},
      {"dtG", E, false, "43"},
      {"hG", E, false, "50"},
      {"nOther", E, false, "58(128)"},
      {"frmOther.nOther", E, false, "58(128)"},
      {"frmMain", E, false, "129"},
      {"pbOk", E, false, "122"},
      {"nUnknown", E, false, "error 3111"},
      {"MyValue", E, false, "error 3140"},
      // Arithmetic and dates.
      {"nL + 1", E, false, "1(55 c1)"},
      {"dtG + 1", E, false, "2(43 c1)"},
      {"1 + dtG", E, false, "2(43 c1)"},
      {"dtG - 1", E, false, "4(43 c1)"},
      {"dtG - dtG", E, false, "5(43 43)"},
      {"1 - dtG", E, false, "error 3100"},
      {"sG * 2", E, false, "error 3100"},
      {"-sG", E, false, "error 3121"},
      {"-nW", E, false, "8(54)"},
      // Comparisons move by class; handles compare for equality only.
      {"sG = 'a'", E, false, "21(64 c2)"},
      {"dtG < dtG", E, false, "25(43 43)"},
      {"hG = hG", E, false, "33(50 50)"},
      {"hG != hG", E, false, "36(50 50)"},
      {"hG < hG", E, false, "error 3102"},
      {"sG = 1", E, false, "error 3102"},
      {"sG || 'x'", E, false, "37(64 c2)"},
      {"sG || 1", E, false, "error 3103"},
      // Truth values, AND / OR chains, NOT.
      {"sG", E, true, "242(64)"},
      {"hG", E, true, "242(50)"},
      {"frmMain", E, true, "error 3101"},
      {"nL AND nW AND nG", E, false, "11(55 54 55)"},
      {"nL OR nW AND nG", E, false, "10(55 11(54 55))"},
      {"NOT sG", E, false, "12(242(64))"},
      // Constants are folded.
      {"TRUE", E, false, "c1"},
      {"nL + TRUE", E, false, "1(55 c1)"},
      // Subscripts.
      {"aN[1]", E, false, "98(50 c1)"},
      {"aN['a']", E, false, "error 3106"},
      {"nG[1]", E, false, "error 3105"},
      // Assignments.
      {"nL = 1", S, false, "69(c1)"},
      {"nW = nL", S, false, "68(55)"},
      {"sG = 'x'", S, false, "78(c2)"},
      {"nOther = 2", S, false, "72(128 c1)"},
      {"bG = sG", S, false, "71(242(64))"},
      {"aN = 1", S, false, "error 3427"},
      {"aN[2] = 3", S, false, "132(50 c1 c1)"},
      {"aN[2] = 'x'", S, false, "error 3109"},
      {"nL = 'x'", S, false, "error 3109"},
      {"TRUE = 1", S, false, "error 3109"},
      {"pbOk = 1", S, false, "error 3109"},
      // Returns take the class of the function (Number without Returns).
      {"nL", R, false, "120(55)"},
      {"sG", R, false, "error 3127"},
      // Calls: built-ins with their conversions, receive arguments with their copy-back,
      // internal functions.
      {"KorStrLength(sG)", E, false, "183(9(c0 162(64) 0))"},
      {"KorStrLength()", E, false, "error 3110"},
      {"KorStrLength(sG, sG)", E, false, "error 3110"},
      {"KorStrLength(1)", E, false, "error 3113"},
      {"KorStrLeft(sG, 1, sG)", E, false, "183(9(c0 162(64) 0 144(c1) 0 160(64) 78(180(160(64)))))"},
      {"KorStrLeft(sG, 1, 'x')", E, false, "error 3017"},
      {"KorSetFocus(pbOk)", E, false, "187(9(c0 136(126) 0))"},
      {"KorSetFocus(frmOther)", E, false, "187(9(c0 136(128) 0))"},
      {"KorSetFocus(1)", E, false, "error 3015"},
      {"KorCreateWindowFromStr('a', hG, 1)", E, false, "error 3154"},
      {"fnGo()", E, false, "100(c0)"},
      {"fnGo()", C, false, "100(c0)"},
      {"fnText(1, sG)", E, false, "198(100(c0 c1 0 64 78(64)))"},
      {"fnText(1, 'x')", E, false, "error 3017"},
      {"fnNone()", E, false, "error 3112"},
      {"..fnGo()", E, false, "error 3167"},
  };
  for (const Case& c : kCases) EXPECT_EQ(Bind(c.text, inFunction, c.start, c.truth), c.tree) << c.text;
}

TEST_F(BinderTest, PlaceAndSettingsDecide) {
  // In a global function: no locals, no window variables of a current form.
  EXPECT_EQ(Bind("nG", inGlobal), "57");
  EXPECT_EQ(Bind("nL", inGlobal), "error 3111");
  EXPECT_EQ(Bind("nW", inGlobal), "58(128)");
  EXPECT_EQ(Bind("MyValue", inGlobal), "error 3138");
  // Fully qualified references required: another window's variable must be qualified.
  CmpSetBindSettings(TRUE, FALSE);
  EXPECT_EQ(Bind("nOther", inFunction), "error 3111");
  EXPECT_EQ(Bind("frmOther.nOther", inFunction), "58(128)");
  // Run-time checks wrap the handle that reaches another window.
  CmpSetBindSettings(FALSE, TRUE);
  EXPECT_EQ(Bind("nOther", inFunction), "58(200(128))");
}

TEST_F(BinderTest, ReferencesThroughTablesAndHandles) {
  const Case kCases[] = {
      // Columns by number: the n-th column, String when there is none.
      {"tblMain#1", 0, false, "104(128)"},
      {"tblMain#5", 0, false, "104(128)"},
      {"tblMain#0", 0, false, "error 3149"},
      {"tblMain#40000", 0, false, "error 3149"},
      {"frmOther#1", 0, false, "error 3150"},
      // Qualified by a window handle only: a window variable or child of some window.
      {"hG.nW", 0, false, "58(199(50))"},
      {"hG.pbOk", 0, false, "123(199(50))"},
      {"hG.nL", 0, false, "error 3135"},
      {"hG.nG", 0, false, "error 3135"},
      // A window handle and a template: through the given handle.
      {"hG.frmOther.nOther", 0, false, "58(50)"},
      {"hG.nL.nW", 0, false, "error 3144"},
      {"sG.nW", 0, false, "error 3144"},
      // Calls: a field passes its window handle, external functions need their ordinal, the
      // window-creation built-ins take the window parameters of the window they create.
      {"KorSetFocus(dfName)", 0, false, "187(9(c0 136(126) 0))"},
      {"extNoOrdinal()", 0, false, "error 3117"},
      // A child window of the current window, its receive window parameters, its parameters.
      {"colC", 0, false, "104(126)"},
      {"nRet", 0, false, "222(234)"},
      {"nIn", 0, false, "54"},
      {"nRet = 1", LEX_START_SET, false, "226(234 c1)"},
      {"extFive()", 0, false, "9(c0)"},
      {"KorCreateWindow(frmOther, hG, 1, sG)", 0, false, "187(9(c0 165(129) 0 136(50) 0 144(c1) 0 165(232) 0))"},
      {"KorCreateWindow(frmOther, hG, 1)", 0, false, "error 3110"},
      {"KorCreateWindow(frmOther, hG, 1, 'x')", 0, false, "error 3152"},
      {"KorCreateWindow('frmOther', hG)", 0, false, "187(9(c0 163(c2) 240(163(c2)) 136(50) 0))"},
      {"KorCreateWindow('frmOther', hG, 1)", 0, false, "error 3154"},
  };
  for (const Case& c : kCases) EXPECT_EQ(Bind(c.text, inFunction, c.start ? c.start : LEX_START_EXPRESSION), c.tree) << c.text;
  CmpSetBindSettings(FALSE, TRUE);
  EXPECT_EQ(Bind("hG.frmOther.nOther", inFunction), "58(200(50))");
}

TEST_F(BinderTest, LateBoundCallCheckAndBlockResult) {
  struct CheckCase { std::vector<BYTE> data; int result; };
  const CheckCase kChecks[] = {
      {{0, 0, 0, 2, 2, 1, 2}, 0},       // String fnText(Number, Receive String)
      {{0, 0, 0, 1, 2, 1, 2}, 3127},
      {{0, 0, 0, 2, 2, 1, 1}, 3169},
      {{0, 0, 0, 2, 2, 0x81, 2}, 3169},
      {{0, 0, 0, 2, 1, 1}, 3110},
      {{0, 0, 0, 2, 3, 1, 2, 1}, 3110},
  };
  for (const CheckCase& c : kChecks)
    EXPECT_EQ(ClsCheckLateBoundCall(c.data.data(), (int)c.data.size(), fnText), c.result);
  ASSERT_EQ(Bind("sG || 'x'", inFunction), "37(64 c2)");
  BOOL longString = TRUE;
  EXPECT_EQ(CmpGetBlockResultType(CmpTreeArea(), &longString), 2);
  EXPECT_FALSE(longString);
}

TEST_F(BinderTest, SqlPseudoVariablesAndMyValue) {
  CmpSetSqlPseudoVariable(FALSE, 0, 1);
  CmpSetSqlPseudoVariable(TRUE, 13, 2);
  EXPECT_EQ(Bind("__I", inFunction), "59");
  EXPECT_EQ(Bind("__B", inFunction), "66");
  EXPECT_EQ(Bind("nL = __B", inFunction, LEX_START_SET), "69(66)");   // no type check against them
  EXPECT_EQ(GetWord(PrsNodePtr(Child0(GetWord(CmpTreeArea(), thRoot))), pnDataOffset), 13);
  // Only the exact names (case counts): the others are looked up, and are not declared here.
  for (const char* name : {"__b", "__i", "__I2", "__BB", "_I", "__", "_", "MyValue2", "Myvalue",
                           "myValue", "MyValu", "M"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Bind(name, inFunction), "error 3111");
  }
  // The value of the current object: a field class's field value.
  HITEM fieldCls = ClassDef(ITYP_ClassField, "clsField");
  HITEM f = Insert(OutlFindChild(fieldCls, ITYP_ClassFunctions, FALSE), ITYP_IntFunName, "fnF");
  HITEM stmt = Insert(OutlFindChild(f, ITYP_DoActions, FALSE), ITYP_SetStmt, "x");
  std::string tree = Bind("MyValue", stmt);
  EXPECT_TRUE(tree == "101" || tree == "103" || tree == "105") << tree;
  // A pushbutton's value is its check state.
  HITEM button = Insert(OutlFindChild(form, ITYP_FormContents, FALSE), ITYP_PushButton, "pbGo");
  HITEM actions = OutlFindChild(button, ITYP_OnActions, FALSE);
  HITEM on = Insert(actions, ITYP_OnMessage, "SAM_Click");
  EXPECT_EQ(Bind("MyValue", Insert(on, ITYP_SetStmt, "x")), "122");
  EXPECT_FALSE(GetWord(PrsNodePtr(GetWord(CmpTreeArea(), thRoot)), pnRefFlags) & CMP_REF_COLUMN);
  // A column's value is read from the current row: its access carries the column flag.
  HITEM column = OutlFindChild(OutlFindChild(table, ITYP_TableContents, FALSE), ITYP_TableColumn, FALSE);
  HITEM onColumn = Insert(OutlFindChild(column, ITYP_OnActions, FALSE), ITYP_OnMessage, "SAM_Click");
  EXPECT_NE(Bind("MyValue", Insert(onColumn, ITYP_SetStmt, "x")).find("error"), 0u);
  EXPECT_TRUE(GetWord(PrsNodePtr(GetWord(CmpTreeArea(), thRoot)), pnRefFlags) & CMP_REF_COLUMN);
}

// The windows of an MDI window are not reached through the MDI window's handle; a handle of
// its own reaches them.
TEST_F(BinderTest, MdiContentsNotThroughTheMdiHandle) {
  EXPECT_EQ(Bind("hWndMDI.frmInMdi.nInMdi", inMdiActions), "error 3155");
  EXPECT_NE(LastBox().find("frmInMdi"), std::string::npos) << LastBox();
  EXPECT_EQ(Bind("hG.frmInMdi.nInMdi", inMdiActions), "58(50)");
}

// A binder error selects the failing item's text from the error on and gives the focus back
// to the recorded window; in user mode or with the reports suppressed nothing is selected.
TEST_F(BinderTest, ErrorsSelectTheItemTextAndRefocus) {
  static std::vector<std::pair<HITEM, int>> selected;
  static BOOL userMode;
  selected.clear();
  userMode = FALSE;
  CmpSetSelectTextHook([](HITEM item, WORD type, int position) {
    EXPECT_EQ(type, OutlItemType(item));
    selected.push_back({item, position});
  });
  CmpSetUserModeQuery([]() { return userMode; });
  WNDCLASS wc = {};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "BinderRefocus";
  RegisterClass(&wc);
  HWND focus = CreateWindow("BinderRefocus", "", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, 0, 0, 0, nullptr);
  ASSERT_NE(focus, (HWND)0);
  CmpSetRefocusWindow(focus);
  EXPECT_EQ(Bind("nL + nMissing + 1", inFunction), "error 3111");
  ASSERT_EQ(selected.size(), 1u);
  EXPECT_EQ(selected[0].first, inFunction);
  EXPECT_EQ(selected[0].second, 13);   // a name's position is the end of its token
  EXPECT_EQ(GetFocus(), focus);
  userMode = TRUE;
  EXPECT_EQ(Bind("nMissing", inFunction), "error 3111");
  userMode = FALSE;
  CmpSetBindSuppress(TRUE);
  EXPECT_EQ(Bind("nMissing", inFunction), "error 3111");
  CmpSetBindSuppress(FALSE);
  EXPECT_EQ(selected.size(), 1u);
  CmpSetSelectTextHook(nullptr);
  CmpSetUserModeQuery(nullptr);
  CmpSetRefocusWindow(0);
  DestroyWindow(focus);
}

TEST_F(BinderTest, TablesOfOpcodes) {
  struct Access { int kind, access; BYTE opcode; };
  const Access kAccess[] = {
      {9, 1, 41},   {23, 1, 83},  {10, 8, 208}, {25, 8, 212}, {11, 9, 222}, {27, 10, 226},
      {12, 4, 64},  {29, 4, 78},  {12, 7, 65},  {1, 3, 122},  {1, 7, 123},  {3, 3, 105},
      {4, 7, 127},  {21, 3, 115}, {19, 7, 110}, {1, 4, 0},    {16, 3, 0},   {5, 6, 0},
  };
  for (const Access& a : kAccess) EXPECT_EQ((int)CmpAccessOpcode(a.kind, a.access), (int)a.opcode) << a.kind << "/" << a.access;
  // Every kind: a put kind is 13 + 2i for the i-th get kind that has one, and writes where its
  // get kind reads; nothing else writes.
  const int kGets[] = {VAL_CHECK, VAL_FDAT, VAL_FNUM, VAL_FSTR, VAL_SCROLL, VAL_VDAT, VAL_VHAN, VAL_VNUM, VAL_VSTR};
  for (int kind = -1; kind <= 40; kind++) {
    int slowPut = 0, slowGet = 0;
    for (int i = 0; i < 9; i++) {
      if (kGets[i] == kind) slowPut = 13 + 2 * i;
      if (13 + 2 * i == kind) slowGet = kGets[i];
    }
    EXPECT_EQ(CmpPutKind(kind), slowPut) << kind;
    for (int access = 0; access <= 11; access++) {
      if (kind <= VAL_VSTR) continue;
      bool reads = slowGet && CmpAccessOpcode(slowGet, access);
      EXPECT_EQ(CmpAccessOpcode(kind, access) != 0, reads) << kind << "/" << access;
      if (reads) {
        EXPECT_NE(CmpAccessOpcode(kind, access), CmpAccessOpcode(slowGet, access));
      }
    }
  }
  struct Conv { BYTE cls; WORD ext; BOOL receive, window; BYTE opcode, size; };
  const Conv kConv[] = {
      {1, 22, 0, 0, 134, 2},  {1, 30, 0, 0, 139, 8},  {1, 31, 0, 0, 144, 13}, {1, 47, 1, 0, 156, 4},
      {2, 33, 0, 0, 162, 4},  {2, 33, 1, 0, 158, 4},  {2, 58, 1, 0, 161, 4},  {2, 57, 0, 0, 160, 4},
      {3, 55, 0, 0, 136, 2},  {3, 56, 1, 0, 146, 4},  {4, 32, 0, 0, 135, 13}, {4, 48, 1, 0, 148, 4},
      {5, 53, 0, 0, 165, 4},  {7, 54, 0, 0, 136, 2},  {2, 54, 0, 0, 136, 2},  {1, 33, 0, 0, 0, 0},
      {7, 53, 0, 0, 0, 0},    {1, 31, 1, 1, 165, 4},  {1, 0, 0, 0, 0, 0},     {1, 86, 0, 0, 0, 0},
      {6, 22, 0, 0, 0, 0},    {0, 22, 0, 0, 0, 0},    {255, 22, 0, 0, 0, 0},  {5, 0xFFFF, 0, 0, 0, 0},
  };
  for (const Conv& c : kConv) {
    BYTE size = 99;
    EXPECT_EQ(CmpConversionOpcode(c.cls, c.ext, c.receive, c.window, &size), c.opcode) << (int)c.cls << "/" << c.ext;
    EXPECT_EQ(size, c.size) << (int)c.cls << "/" << c.ext;
  }
  EXPECT_EQ(CmpCounterpartOpcode(55), 69);
  EXPECT_EQ(CmpCounterpartOpcode(69), 55);
  EXPECT_EQ(CmpCounterpartOpcode(98), 132);
  EXPECT_EQ(CmpCounterpartOpcode(147), 167);
  EXPECT_EQ(CmpCounterpartOpcode(163), 240);
  EXPECT_EQ(CmpCounterpartOpcode(162), 0);
}

}  // namespace

namespace {

class ClassBinderTest : public BinderTest {
 protected:
  void SetUp() override {
    BinderTest::SetUp();
    SymFreeTables();
    ASSERT_TRUE(SymLoadSystemSymbols());
    base = ClassDef(ITYP_ClassFormWindow, "clsBase");
    cls = ClassDef(ITYP_ClassFormWindow, "clsForm", {"clsBase"});
    lonely = ClassDef(ITYP_ClassFormWindow, "clsLonely");
    Declare(OutlFindChild(base, ITYP_InstanceVars, FALSE), ITYP_NumberVar, "nB", base, 5);
    Declare(OutlFindChild(cls, ITYP_InstanceVars, FALSE), ITYP_NumberVar, "nI", cls, 5);
    baseFn = Insert(OutlFindChild(base, ITYP_ClassFunctions, FALSE), ITYP_IntFunName, "fnBase");
    clsFn = Insert(OutlFindChild(cls, ITYP_ClassFunctions, FALSE), ITYP_IntFunName, "fnCls");
    SymSetDeclareContext(base, 4, FALSE);
    ASSERT_EQ(SymDeclareOutlineItem(baseFn), SYM_DECLARED);
    SymSetDeclareContext(cls, 4, FALSE);
    ASSERT_EQ(SymDeclareOutlineItem(clsFn), SYM_DECLARED);
    SymSetDeclareContext(0, 4, FALSE);
    ASSERT_EQ(SymDeclareOutlineItem(cls), SYM_DECLARED);
    Declare(variables, ITYP_NumberVar, "nG", 0, 4);
    Declare(variables, ITYP_WindowVar, "hG", 0, 4);
    SymSetDeclareContext(0, 4, FALSE);
    ASSERT_EQ(SymDeclareOutlineItem(other), SYM_DECLARED);
    HITEM on = Insert(OutlFindChild(base, ITYP_OnActions, FALSE), ITYP_OnMessage, "SAM_User");
    BYTE b[2];
    SetWord(b, 0, 5);
    ASSERT_TRUE(AttrSet(on, ATAG_INT, b, 2));
    fun = ClassDef(ITYP_ClassFunction, "clsFun");
    // Laid out before the symbols are declared, as the compile does.
    HITEM pad = Insert(OutlFindChild(fun, ITYP_InstanceVars, FALSE), ITYP_StringVar, "sPad");
    HITEM nF = Insert(OutlFindChild(fun, ITYP_InstanceVars, FALSE), ITYP_NumberVar, "nF");
    ASSERT_TRUE(ClsClassDataSize(fun, nullptr));
    SymSetDeclareContext(fun, 5, FALSE);
    ASSERT_EQ(SymDeclareOutlineItem(pad), SYM_DECLARED);
    ASSERT_EQ(SymDeclareOutlineItem(nF), SYM_DECLARED);
    HITEM object = Insert(OutlFindChild(form, ITYP_FormContents, FALSE), ITYP_ClsObjFunction, "oThing");
    ASSERT_TRUE(ClsSetItemClassName(object, "clsFun"));
    HITEM objects = Insert(OutlFindChild(form, ITYP_FormContents, FALSE), ITYP_ClsObjFunction, "aThings[5]");
    ASSERT_TRUE(ClsSetItemClassName(objects, "clsFun"));
    SymSetDeclareContext(form, 3, FALSE);
    ASSERT_EQ(SymDeclareOutlineItem(object), SYM_DECLARED);
    ASSERT_EQ(SymDeclareOutlineItem(objects), SYM_DECLARED);
    SymSetDeclareContext(0, 4, FALSE);
    ASSERT_EQ(SymDeclareOutlineItem(fun), SYM_DECLARED);
    HITEM funFn = Insert(OutlFindChild(fun, ITYP_ClassFunctions, FALSE), ITYP_IntFunName, "fnFun");
    SymSetDeclareContext(fun, 4, FALSE);
    ASSERT_EQ(SymDeclareOutlineItem(funFn), SYM_DECLARED);
    Declare(variables, ITYP_NumberVar, "aN[*]", 0, 4);
    based = Insert(app, ITYP_FormWindow, "frmBased");
    ASSERT_TRUE(ClsSetItemClassName(based, "clsForm"));
    ASSERT_TRUE(SymFreezeTable());
    ASSERT_TRUE(ClsCheckClasses());
    ClsResetDataSizes();
    ASSERT_TRUE(ClsClassDataSize(cls, nullptr));
    ASSERT_TRUE(ClsClassDataSize(fun, nullptr));
    ASSERT_TRUE(ClsBuildAllMessageTables());
    inClass = Insert(OutlFindChild(clsFn, ITYP_DoActions, FALSE), ITYP_SetStmt, "x");
    inLonely = Insert(OutlFindChild(Insert(OutlFindChild(lonely, ITYP_ClassFunctions, FALSE), ITYP_IntFunName, "fnL"),
                                    ITYP_DoActions, FALSE), ITYP_SetStmt, "x");
    HITEM bfn = Insert(OutlFindChild(based, ITYP_WindowFunctions, FALSE), ITYP_IntFunName, "fnB");
    inBased = Insert(OutlFindChild(bfn, ITYP_DoActions, FALSE), ITYP_SetStmt, "x");
  }
  HITEM base = 0, cls = 0, lonely = 0, fun = 0, baseFn = 0, clsFn = 0, based = 0, inClass = 0, inLonely = 0, inBased = 0;
};

TEST_F(ClassBinderTest, InstanceDataFunctionsAndClassMessages) {
  struct PlaceCase {
    const char* text;
    HITEM place;
    const char* tree;
  };
  const PlaceCase kCases[] = {
      {"nI", inClass, "60"},
      {"nB", inClass, "60"},
      {"nG", inClass, "57"},
      {"nI", inLonely, "error 3111"},
      {"fnBase()", inClass, "100(217(c0 c0))"},
      {"..fnBase()", inClass, "100(216(c0))"},
      {"fnCls()", inBased, "100(217(c0 c0))"},
      {"KorSendClassMessage(5, 1, 2)", inClass,
       "183(9(c0 140(c1) 0 145(c1) 0 144(c1) 0 145(c1) 0 143(c1) 0))"},
      {"KorSendClassMessage(6, 1, 2)", inClass, "error 3137"},
      {"KorSendClassMessage(nG, 1, 2)", inClass, "error 3107"},
      {"KorSendClassMessage(5, 1)", inClass, "error 3110"},
      {"KorSendClassMessage(5, 1, 2)", inFunction, "error 3129"},
      {"KorSendClassMessage(5, 1, 2)", inBased,
       "183(9(c0 140(c1) 0 145(c1) 0 144(c1) 0 145(c1) 0 143(c1) 0))"},
      {"KorSendClassMessageNamed(clsBase, 5, 1, 2)", inClass,
       "183(9(c0 140(c1) 0 145(c1) 0 144(c1) 0 145(c1) 0 143(c1) 0))"},
      {"KorSendClassMessageNamed(clsLonely, 5, 1, 2)", inClass, "error 3133"},
      {"KorSendClassMessageNamed(nG, 5, 1, 2)", inClass, "error 3130"},
      {"MyValue", inClass, "error 3140"},
      {"oThing.nF", inFunction, "54"},
      {"oThing.nNone", inFunction, "error 3111"},
  };
  for (const PlaceCase& c : kCases) EXPECT_EQ(Bind(c.text, c.place), c.tree) << c.text;
  EXPECT_EQ(Bind("oThing.nF = 2", inFunction, LEX_START_SET), "68(c1)");
  // Instance data through a window handle: the class must define a top-level window.
  EXPECT_EQ(Bind("hG.clsForm.nI", inFunction), "209(50)");
  EXPECT_EQ(Bind("hG.clsFun.nF", inFunction), "error 3164");
  CmpSetBindSettings(FALSE, TRUE);
  EXPECT_EQ(Bind("hG.clsForm.nI", inFunction), "209(200(50))");
  CmpSetBindSettings(FALSE, FALSE);
  EXPECT_EQ(Bind("hG.frmOther", inFunction), "error 3135");
  // Functions of objects: through the object, or through an element of an array of them.
  EXPECT_EQ(Bind("oThing.fnFun()", inFunction), "100(241(c0 c0 c0))");
  EXPECT_EQ(Bind("aThings[2].fnFun()", inFunction), "100(239(c0 238(47 c1) c0 c0))");
  EXPECT_EQ(Bind("aN[2].fnFun()", inFunction), "error 3165");
  EXPECT_EQ(Bind("hG.fnCls()", inFunction), "error 3165");
  EXPECT_EQ(Bind("oThing.fnNone()", inFunction), "error 3112");
  // Members of elements of an array of objects: through the array, the index and the offset.
  EXPECT_EQ(Bind("aThings[2].nF", inFunction), "237(47 c1 c0)");
  EXPECT_EQ(Bind("aThings[2].nF = 3", inFunction, LEX_START_SET), "237(47 c1 c0 c1)");
  // The operand byte: the member's class, with bit 7 for a read only.
  EXPECT_EQ(GetByte(PrsNodePtr(GetWord(CmpTreeArea(), thRoot)), pnOperand), RDC_NUMBER);
  ASSERT_EQ(Bind("aThings[2].nF", inFunction), "237(47 c1 c0)");
  EXPECT_EQ(GetByte(PrsNodePtr(GetWord(CmpTreeArea(), thRoot)), pnOperand), 0x80 | RDC_NUMBER);
  EXPECT_EQ(Bind("aThings[2].nF = 'x'", inFunction, LEX_START_SET), "error 3109");
  EXPECT_EQ(Bind("aThings[2].nNone", inFunction), "error 3111");
  EXPECT_EQ(Bind("aThings[2]", inFunction), "error 3160");
  // A member is read at the object's offset plus its own (after the String before it).
  ASSERT_EQ(Bind("oThing.nF", inFunction), "54");
  EXPECT_EQ(GetWord(PrsNodePtr(GetWord(CmpTreeArea(), thRoot)), pnDataOffset), 4);
  // The late-bound call was recorded for the class.
  BYTE e[SYM_ENTRY_COPY];
  ASSERT_TRUE(SymLookupFirst("fnBase", e));
  HITEM fn = 0;
  EXPECT_TRUE(ClsFindItemMessage(cls, SymCurrentNumber(), &fn, nullptr));
  EXPECT_EQ(fn, baseFn);
}

}  // namespace

// The slot a result of each data class takes (its size in the tree and in the temporaries),
// for every byte, against the classes written out.
TEST(BinderSlots, SlotSizeOfEveryClass) {
  for (int c = 0; c < 256; c++) {
    int want = c == RDC_NUMBER || c == RDC_DATETIME ? 13
               : c == RDC_HANDLE                    ? 2
               : c == RDC_STRING || c == RDC_TEMPLATE || c == 6 || c == RDC_OBJECT ? 4
                                                                                    : 0;
    EXPECT_EQ(CmpClassSlotSize((BYTE)c), want) << c;
  }
}
