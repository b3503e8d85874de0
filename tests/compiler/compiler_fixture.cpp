#include "tests/compiler/compiler_fixture.h"

#include "compiler/symtab.h"
#include "outline/attr.h"
#include "outline/itype.h"
#include "outline/tree.h"
#include "runtime/format.h"
#include "runtime/strheap.h"
#include "shell/msgbox.h"

std::vector<std::string> CompilerTest::g_boxes;

namespace {

int RecordBox(HWND, LPCSTR text, LPCSTR, UINT) {
  CompilerTest::g_boxes.push_back(text ? text : "");
  return IDOK;
}

const CmpLiteralHooks kHooks = {FmtParseDateLiteral, HSCreate, HSAddRef, HSAssign, HSRelease};

}  // namespace

void CompilerTest::SetUp() {
  g_boxes.clear();
  MsgSetBoxProc(RecordBox);
  HSInitHeaps();
  ASSERT_TRUE(CmpAllocWorkAreas());
  CmpSetLiteralHooks(&kHooks);
}

void CompilerTest::TearDown() {
  CmpSetLiteralHooks(nullptr);
  CmpFreeWorkAreas();
  MsgSetBoxProc(nullptr);
}

std::string CompilerTest::LastBox() { return g_boxes.empty() ? "" : g_boxes.back(); }

void CompilerOutlineTest::SetUp() {
  CompilerTest::SetUp();
  ASSERT_TRUE(ItypLoad());
  outline = DocNew(0, TRUE, FALSE);
  ASSERT_NE(outline, 0);
  DocSetCurrent(outline);
  app = OutlInsertItem(OutlDocRoot(), 0, ITYP_Application, nullptr, TRUE, TRUE, FALSE);
  ASSERT_NE(app, 0u);
  globals = OutlFindChild(app, ITYP_Globals, FALSE);
  ASSERT_NE(globals, 0u);
  variables = OutlFindChild(globals, ITYP_Variables, FALSE);
  ASSERT_NE(variables, 0u);
  SymSetDeclareContext(0, 4, FALSE);
}

void CompilerOutlineTest::TearDown() {
  SymFreeTables();
  DocFree(outline);
  CompilerTest::TearDown();
}

HITEM CompilerOutlineTest::Insert(HITEM parent, WORD type, const char* text) {
  HITEM item = OutlInsertItem(parent, OutlGetLastChildRaw(parent), type, nullptr, TRUE, TRUE, FALSE);
  EXPECT_NE(item, 0u);
  if (item && *text) {
    EXPECT_TRUE(AttrSetValueText(item, ATTR_OWN, text, 0, FALSE));
  }
  return item;
}

HITEM CompilerOutlineTest::ClassDef(WORD type, const char* name, std::vector<const char*> bases) {
  HITEM defs = OutlFindChild(globals, ITYP_ClassDefines, FALSE);
  EXPECT_NE(defs, 0u);
  HITEM c = Insert(defs, type, name);
  HITEM derived = OutlFindChild(c, ITYP_DerivedFrom, FALSE);
  for (const char* b : bases) Insert(derived, ITYP_BaseClassRef, b);
  return c;
}
