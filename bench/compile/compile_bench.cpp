// The compiler: lexes and parses statement lines (sets, calls, conditions) read from a file, one
// sentence per line with its kind first, and prints lines per second; with --app, builds an
// application whose functions hold those lines as Set, Call and If items and compiles it whole
// (every pass, code emitted and stored). run.sh runs both beside luac5.4 on the equivalent Lua
// programs.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "compiler/driver.h"
#include "compiler/parser.h"
#include "compiler/symtab.h"
#include "compiler/syscat.h"
#include "outline/attr.h"
#include "outline/doc.h"
#include "outline/itype.h"
#include "outline/tree.h"
#include "runtime/format.h"
#include "runtime/strheap.h"
#include "shell/msgbox.h"

namespace {
int QuietBox(HWND, LPCSTR, LPCSTR, UINT) { return IDOK; }
// The string constants of one statement, released after its parse: the benchmark measures the
// front end, not the growth of the string heaps over 100,000 statements.
std::vector<HSTRING> g_strings;
HSTRING CreateString(LONG length) {
  HSTRING h = HSCreate(length);
  if (h) g_strings.push_back(h);
  return h;
}
const CmpLiteralHooks kHooks = {FmtParseDateLiteral, CreateString, HSAddRef, HSAssign, HSRelease};
const CmpLiteralHooks kAppHooks = {FmtParseDateLiteral, HSCreate, HSAddRef, HSAssign, HSRelease};

HITEM Insert(HITEM parent, WORD type, const char* text, HITEM after = 0) {
  if (!after) after = OutlGetLastChildRaw(parent);
  HITEM item = OutlInsertItem(parent, after, type, nullptr, TRUE, TRUE, FALSE);
  if (item && text && *text) AttrSetValueText(item, ATTR_OWN, text, 0, FALSE);
  return item;
}

// The whole compile of an application of the lines: functions of 1,000 statements each.
int CompileApp(const std::vector<std::pair<int, std::string>>& lines) {
  if (!ItypLoad() || !SymLoadSystemTables(0)) return 1;
  double best = 1e9;
  for (int round = 0; round < 3; round++) {
    HOUTLINE doc = DocNew(0, TRUE, FALSE);
    DocSetCurrent(doc);
    HITEM app = OutlInsertItem(OutlDocRoot(), 0, ITYP_Application, nullptr, TRUE, TRUE, FALSE);
    HITEM globals = OutlFindChild(app, ITYP_Globals, FALSE);
    HITEM vars = OutlFindChild(globals, ITYP_Variables, FALSE);
    for (const char* n : {"nTotal", "nPrice", "nQty", "nTax", "nDiscount", "nCount", "nArr[*]"})
      Insert(vars, ITYP_NumberVar, n);
    for (const char* n : {"sName", "sText", "sRest"}) Insert(vars, ITYP_StringVar, n);
    Insert(vars, ITYP_BooleanVar, "bDone");
    HITEM fns = OutlFindChild(globals, ITYP_IntFunctions, FALSE);
    HITEM actions = 0, last = 0;
    for (size_t i = 0; i < lines.size(); i++) {
      if (i % 1000 == 0) {
        std::string name = "fn" + std::to_string(i / 1000);
        actions = OutlFindChild(Insert(fns, ITYP_IntFunName, name.c_str()), ITYP_DoActions, FALSE);
        last = 0;
      }
      int k = lines[i].first;
      WORD type = k == LEX_START_SET ? ITYP_SetStmt : k == LEX_START_CALL ? ITYP_FunctionCall : ITYP_IfStmt;
      // Appended after the last one (finding the last child walks the list).
      if (!(last = Insert(actions, type, lines[i].second.c_str(), last))) return 1;
    }
    HSCreateRunHeaps();
    auto t0 = std::chrono::steady_clock::now();
    BOOL ok = CmpCompileApplication(nullptr);
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    SymFreeTables();
    DocFree(doc);
    if (!ok) {
      fprintf(stderr, "the application did not compile\n");
      return 1;
    }
    if (s < best) best = s;
  }
  printf("fdx compile %.0f lines/s (%zu lines)\n", lines.size() / best, lines.size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool app = argc > 2 && strcmp(argv[1], "--app") == 0;
  if (argc < 2 + (app ? 1 : 0)) {
    fprintf(stderr, "usage: bench_compile [--app] statements.txt\n");
    return 2;
  }
  std::ifstream in(argv[app ? 2 : 1]);
  std::vector<std::pair<int, std::string>> lines;
  for (std::string line; std::getline(in, line);) {
    size_t blank = line.find(' ');
    std::string kind = line.substr(0, blank);
    int start = kind == "set" ? LEX_START_SET : kind == "call" ? LEX_START_CALL : LEX_START_EXPRESSION;
    lines.emplace_back(start, line.substr(blank + 1));
  }
  MsgSetBoxProc(app ? nullptr : QuietBox);
  HSInitHeaps();
  CmpSetLiteralHooks(app ? &kAppHooks : &kHooks);
  if (!CmpAllocWorkAreas()) return 1;
  if (app) return CompileApp(lines);
  double best = 1e9;
  int failed = 0;
  for (int round = 0; round < 5; round++) {
    HSCreateRunHeaps();
    auto t0 = std::chrono::steady_clock::now();
    for (const auto& l : lines) {
      if (CmpCatch([&] { PrsParseText(l.second.c_str(), l.first); })) failed++;
      for (HSTRING h : g_strings) HSRelease(h);
      g_strings.clear();
    }
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (s < best) best = s;
  }
  printf("fdx parse %.0f lines/s (%zu lines, %d failed)\n", lines.size() / best, lines.size(), failed);
  return failed ? 1 : 0;
}
