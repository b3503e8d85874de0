#include "tests/compiler/compiler_fixture.h"

#include "runtime/format.h"
#include "runtime/strheap.h"
#include "shell/msgbox.h"

std::vector<std::string> CompilerTest::g_boxes;

namespace {

int RecordBox(HWND, LPCSTR text, LPCSTR, UINT) {
  CompilerTest::g_boxes.push_back(text ? text : "");
  return IDOK;
}

DWORD NewStringConstant(const char* text) {
  LONG len = (LONG)strlen(text) + 1;
  HSTRING h = HSCreate(len);
  if (!h) return 0;
  HSAddRef(h);
  if (!HSAssign(h, text, len)) {
    HSRelease(h);
    return 0;
  }
  return h;
}

const CmpLiteralHooks kHooks = {FmtParseDateLiteral, NewStringConstant};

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
