// The compiler's front end: lexes and parses statement lines (sets, calls, conditions) read from
// a file, one sentence per line with its kind first, and prints lines per second. run.sh runs
// it beside luac5.4 on the equivalent Lua program.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "compiler/parser.h"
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
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: bench_compile statements.txt\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  std::vector<std::pair<int, std::string>> lines;
  for (std::string line; std::getline(in, line);) {
    size_t blank = line.find(' ');
    std::string kind = line.substr(0, blank);
    int start = kind == "set" ? LEX_START_SET : kind == "call" ? LEX_START_CALL : LEX_START_EXPRESSION;
    lines.emplace_back(start, line.substr(blank + 1));
  }
  MsgSetBoxProc(QuietBox);
  HSInitHeaps();
  CmpSetLiteralHooks(&kHooks);
  if (!CmpAllocWorkAreas()) return 1;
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
