/*
 * Builds the surroundings the compiler tests run in, in three layers: work areas with hooks and a
 * message box recorder, then an application outline with its symbol context, then the system
 * symbol tables. Each SetUp runs the layer below first and each TearDown runs it last, so nothing
 * is released while a higher layer still needs it. Message boxes never reach the screen; their
 * texts collect in g_boxes, where tests read them.
 */
#include "tests/compiler/compiler_fixture.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "appfile/appfile.h"
#include "compiler/symtab.h"
#include "compiler/driver.h"
#include "compiler/syscat.h"
#include "platform/win/kernel/kernel.h"
#include "outline/attr.h"
#include "outline/itype.h"
#include "outline/tree.h"
#include "runtime/eval.h"
#include "runtime/format.h"
#include "runtime/strheap.h"
#include "shell/msgbox.h"

std::vector<std::string> CompilerTest::g_boxes;

namespace {

// Answers OK at once, so a report does not wait for a user. A null text is stored as "".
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
  CmpSetConstantEvaluator(RunEvalConstant);
}

void CompilerTest::TearDown() {
  CmpSetConstantEvaluator(nullptr);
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
  // Found, not inserted: creating the application item also creates its default children.
  globals = OutlFindChild(app, ITYP_Globals, FALSE);
  ASSERT_NE(globals, 0u);
  variables = OutlFindChild(globals, ITYP_Variables, FALSE);
  ASSERT_NE(variables, 0u);
  SymSetDeclareContext(0, 4, FALSE);
}

HOUTLINE CompilerOutlineTest::SaveAndReopen() {
  char dir[] = "/tmp/fdx_compilerXXXXXX";
  if (!mkdtemp(dir)) return 0;
  // Recorded before saving, so tear-down removes the directory even when a later step fails.
  savedDir = dir;
  std::string path = savedDir + "/saved.app";
  if (!AppFileSaveFile(path.c_str(), FALSE)) return 0;
  AppFileRef ref;
  AppFileRefInit(&ref);
  HFILE f = OpenFile(path.c_str(), &ref.of, OF_READ);
  if (f == HFILE_ERROR) return 0;
  ref.hFile = (SHORT)f;
  FARPTR read = AppFileRead(0, &ref, FALSE, FALSE);
  _lclose(f);
  // A read that leaves the old outline current also counts as failure. On success both outlines
  // exist, and the caller frees the returned one.
  if (!read || read == AF_NOT_BINARY || DocGetCurrent() == outline) return 0;
  return DocGetCurrent();
}

void CompilerOutlineTest::TearDown() {
  if (!savedDir.empty()) {
    // The file goes first, since rmdir removes only empty directories.
    remove((savedDir + "/saved.app").c_str());
    rmdir(savedDir.c_str());
  }
  SymFreeTables();
  DocFree(outline);
  CompilerTest::TearDown();
}

HITEM CompilerOutlineTest::Insert(HITEM parent, WORD type, const char* text) {
  // The current last child is passed as the predecessor, so repeated calls keep their order.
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
  // Bases are stored as names in the given order.
  for (const char* b : bases) Insert(derived, ITYP_BaseClassRef, b);
  return c;
}

void CatalogOutlineTest::SetUp() {
  CompilerOutlineTest::SetUp();
  ASSERT_TRUE(SymLoadSystemTables(0));
}

void CatalogOutlineTest::TearDown() {
  SymFreeSystemTables();
  CompilerOutlineTest::TearDown();
}
