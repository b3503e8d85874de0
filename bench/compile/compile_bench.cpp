// The compiler: lexes and parses statement lines (sets, calls, conditions) read from a file, one
// sentence per line with its kind first, and prints lines per second; with --app, builds an
// application whose functions hold those lines as Set, Call and If items and compiles it whole
// (every pass, code emitted and stored). run.sh runs both beside luac5.4 on the equivalent Lua
// programs. --bytes prints a digest of what the whole compile stores (of the generated application,
// or of an application text with --bytes-of), so that speed work can show it changed no byte.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "appfile/appfile.h"
#include "appfile/textread.h"
#include "compiler/driver.h"
#include "compiler/parser.h"
#include "compiler/symtab.h"
#include "compiler/syscat.h"
#include "outline/attr.h"
#include "outline/doc.h"
#include "outline/itype.h"
#include "outline/tree.h"
#include "runtime/eval.h"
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

// A line of the statements file: its sentence kind, then the statement.
std::pair<int, std::string> Statement(const std::string& line) {
  size_t blank = line.find(' ');
  std::string kind = line.substr(0, blank);
  int start = kind == "set" ? LEX_START_SET : kind == "call" ? LEX_START_CALL : LEX_START_EXPRESSION;
  return {start, blank == std::string::npos ? std::string() : line.substr(blank + 1)};
}

// FNV-1a over bytes.
struct Digest {
  DWORD hash = 2166136261u;
  void Add(const BYTE* p, size_t n) {
    for (size_t i = 0; i < n; i++) hash = (hash ^ p[i]) * 16777619u;
  }
};

std::vector<std::string> g_boxes;
int RecordBox(HWND, LPCSTR text, LPCSTR, UINT) {
  g_boxes.push_back(text ? text : "");
  return IDOK;
}

// Prints a digest of every segment of the current outline (the item heaps without their
// run-time words, the other segments from their root), of the outline record's compile words and
// of the saved file, one line each, then the whole.
void PrintStoredDigest(BOOL ok) {
  Digest all;
  printf("compiled %d, %zu boxes\n", ok, g_boxes.size());
  for (const std::string& b : g_boxes) printf("box: %s\n", b.c_str());
  const BYTE* rec = DocCurRecord();
  Digest head;
  head.Add(rec + drStats, drWeightedTotal + 4 - drStats);
  head.Add(rec + drOutlineFlags, 2);
  head.Add(rec + drSymbolBuckets, 2 * SYM_BUCKETS);
  head.Add(rec + drCompileSegs, 24);
  printf("record %08X\n", head.hash);
  all.Add((const BYTE*)&head.hash, 4);
  WORD end = GetWord(rec, drSegTableEnd);
  for (WORD seg = drSegTable; seg + seBytes <= end; seg += seBytes) {
    const BYTE* e = DocSegEntryPtr(seg);
    if (!e || !(e[seFlags] & SEG_IN_USE)) continue;
    bool heapSeg = e[seFlags2] & SEG2_ITEM_HEAP;
    BYTE* base = DocSegLockPtr(seg);
    if (!base) continue;
    DWORD bytes = heapSeg ? IhpHeapBytes(base) : DocSegGetSize(seg);
    Digest d;
    for (DWORD i = heapSeg ? 0 : 40; i < bytes; i++) {
      bool runtime = heapSeg && ((i >= ihCallback && i < ihCallback + 4) || i == ihHandle ||
                                 i == ihHandle + 1 || i == ohOutline || i == ohOutline + 1);
      BYTE b = runtime ? 0 : base[i];
      d.Add(&b, 1);
    }
    printf("segment %u %s %u bytes %08X\n", seg, heapSeg ? "heap" : "plain", bytes, d.hash);
    all.Add((const BYTE*)&d.hash, 4);
  }
  char path[] = "/tmp/fdx_bytesXXXXXX";
  int fd = mkstemp(path);
  if (fd >= 0) {
    close(fd);
    if (AppFileSaveFile(path, FALSE)) {
      std::ifstream in(path, std::ios::binary);
      std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      Digest d;
      d.Add((const BYTE*)file.data(), file.size());
      printf("file %zu bytes %08X\n", file.size(), d.hash);
    }
    remove(path);
  }
  printf("all %08X\n", all.hash);
}

// The generated application of the lines: functions of 1,000 statements each.
HOUTLINE BuildApp(const std::vector<std::pair<int, std::string>>& lines) {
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
    if (!(last = Insert(actions, type, lines[i].second.c_str(), last))) return 0;
  }
  return doc;
}

// The whole compile of the generated application, best of three.
int CompileApp(const std::vector<std::pair<int, std::string>>& lines) {
  if (!ItypLoad() || !SymLoadSystemTables(0)) return 1;
  double best = 1e9;
  for (int round = 0; round < 3; round++) {
    HOUTLINE doc = BuildApp(lines);
    if (!doc) return 1;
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

// One compile in a fresh process, then the digest of what it stored.
int PrintBytes(const char* path, bool applicationText) {
  MsgSetBoxProc(RecordBox);
  HSInitHeaps();
  CmpSetLiteralHooks(&kAppHooks);
  CmpSetConstantEvaluator(RunEvalConstant);
  if (!CmpAllocWorkAreas() || !ItypLoad() || !SymLoadSystemTables(0)) return 1;
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  HOUTLINE doc = 0;
  if (applicationText) {
    doc = AppTextParseMemory(text.c_str());
  } else {
    std::vector<std::pair<int, std::string>> lines;
    std::istringstream s(text);
    for (std::string line; std::getline(s, line);) lines.push_back(Statement(line));
    doc = BuildApp(lines);
  }
  if (!doc) return 1;
  DocSetCurrent(doc);
  HSCreateRunHeaps();
  PrintStoredDigest(CmpCompileApplication(nullptr));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool app = argc > 2 && strcmp(argv[1], "--app") == 0;
  bool bytes = argc > 2 && strcmp(argv[1], "--bytes") == 0;
  bool bytesOf = argc > 2 && strcmp(argv[1], "--bytes-of") == 0;
  if (argc < 2 + (app || bytes || bytesOf ? 1 : 0)) {
    fprintf(stderr, "usage: bench_compile [--app|--bytes] statements.txt | --bytes-of application.apt\n");
    return 2;
  }
  if (bytes || bytesOf) return PrintBytes(argv[2], bytesOf);
  std::ifstream in(argv[app ? 2 : 1]);
  std::vector<std::pair<int, std::string>> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(Statement(line));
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
