// The run-control, timer, handle and version built-ins (see strings.h): ending or abandoning the
// run, timers of windows, window handles as numbers, starting other programs and the product
// version.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "builtins/args.h"
#include "builtins/strings.h"
#include "compiler/datatypes.h"
#include "compiler/symtab.h"
#include "outline/attr.h"
#include "outline/itype.h"
#include "outline/tree.h"
#include "platform/fdxrun/fdxrun.h"
#include "platform/vantor/number.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/kernel/resource.h"
#include "platform/win/user/user.h"
#include "resources/fdxids.h"
#include "runtime/eval.h"
#include "runtime/exec.h"
#include "runtime/strheap.h"
#include "runtime/usermode.h"

namespace {

// The command line a program is started with holds at most this many characters.
constexpr size_t kCommandLine = 254;

WORD KorQuitBuiltin() {
  KorQuit();
  return TRUE;
}
[[noreturn]] void KorAbort(const BYTE*) { RunThrow(-1); }

WORD KorTimerSet(WORD window, const BYTE* id, const BYTE* ms) {
  LONG t = KorLongOf(ms);
  if (!window || t < 0) return FALSE;
  return SetTimer((HWND)window, (UINT)KorLongOf(id), (UINT)t, nullptr) ? TRUE : FALSE;
}
WORD KorTimerKill(WORD window, const BYTE* id) {
  return KillTimer((HWND)window, (UINT)KorLongOf(id)) ? TRUE : FALSE;
}

BYTE* KorWindowHandleToNumber(WORD window, BYTE* r) { return KorNumberResult(r, window); }
WORD KorNumberToWindowHandle(const BYTE* n) {
  return NumIsNull(n) ? 0 : (WORD)(NumToULong(n) & 0xFFFF);
}
WORD KorPassWord(WORD n) { return n; }

// The program and its parameters, separated by a blank, started normally; a command line longer
// than the 254 characters a start takes is refused rather than cut.
WORD KorLoadApp(HSTRING program, HSTRING parameters) {
  std::string line = KorTakeText(program), params = KorTakeText(parameters);
  line += " " + params;
  if (line.size() > kCommandLine || line.find_first_not_of(' ') == std::string::npos) return FALSE;
  return WinExec(line.c_str(), SW_SHOWNORMAL) > 32 ? TRUE : FALSE;
}
WORD KorLoadAppAndWait(HSTRING command, const BYTE* show, BYTE* exitCode) {
  std::string line = KorTakeText(command);
  int code = 0;
  BOOL ok = line.empty() ? FALSE : FdxRunAndWait(line.c_str(), (UINT)KorLongOf(show), &code);
  if (ok) NumFromLong(exitCode, code);
  return ok ? TRUE : FALSE;
}

// The version text with its dots removed, read as a decimal number: "4.0.0" is 400.
BYTE* KorGetVersion(BYTE* r) {
  char text[32] = "";
  if (!LoadString(KrnProgramInstance(), IDS_VERSIONNUMBER, text, sizeof text)) return KorNumberResult(r, 0);
  std::string digits;
  for (const char* p = text; *p; p++)
    if (*p != '.') digits += *p;
  if (digits.empty() || !NumFromText(r, digits.c_str())) NumSetZero(r);
  return r;
}

WORD KorWinDebugBreak() {
  DebugBreak();
  return TRUE;
}

// Appends the text to the file (opened for appending, created when missing); a name of 100
// characters or more, which the name's buffer cannot hold, is refused.
constexpr size_t kLogName = 100;
WORD KorLog(HSTRING file, HSTRING text) {
  std::string name = KorTakeText(file), line = KorTakeText(text);
  if (name.empty() || name.size() >= kLogName) return FALSE;
  std::string host = KrnMapDosPath(name.c_str());
  FILE* f = host.empty() ? nullptr : fopen(host.c_str(), "a");
  if (!f) return FALSE;
  fputs(line.c_str(), f);
  return fclose(f) == 0 ? TRUE : FALSE;
}

// The line of the running statement among the displayed items of the outline, counted from 1;
// 0 when there is none.
LONG CurrentLine() {
  HITEM item = RunStatementItem();
  LONG line = 0;
  for (HITEM at = item ? OutlNextInTreeDisplayed(OutlDocRoot()) : 0; at; at = OutlNextInTreeDisplayed(at)) {
    line++;
    if (at == item) return line;
  }
  return 0;
}
BYTE* KorCurrentLineNumber(BYTE* r) { return KorNumberResult(r, CurrentLine()); }

// The text after the current line number and ": ", and a new line; a text of 380 characters or
// more is logged as "OVF".
constexpr size_t kLogLineText = 380;
WORD KorLogLine(HSTRING file, HSTRING text) {
  std::string line = KorTakeText(text);
  if (line.size() >= kLogLineText) line = "OVF";
  line = std::to_string(CurrentLine()) + ": " + line + "\n";
  return KorLog(file, KorNewString(line));
}
// A 16-bit number in decimal.
WORD KorLogNumber(HSTRING file, short number) { return KorLog(file, KorNewString(std::to_string(number))); }

// The symbol-table name of the window's outline item (at most 100 characters); FALSE, with the
// empty string, when there is none.
WORD KorGetItemName(WORD window, HSTRING* out) {
  char name[101] = "";
  HITEM item = window ? RunWindowItem((HWND)window) : 0;
  bool found = item && SymNameOfItem(item, name, sizeof name) && name[0];
  if (!found) name[0] = 0;
  if (KorVar(out)) HSRelease(KorVar(out));
  KorSetVar(out, 0);
  LONG n = (LONG)strlen(name) + 1;
  HSTRING h = HSCreate(n);
  if (h && HSAssign(h, name, n)) {
    HSAddRef(h);
    KorSetVar(out, h);
  } else if (h) {
    HSFree(h);
  }
  return found && KorVar(out) ? TRUE : FALSE;
}

// The resource item whose own text is exactly the name; 0 when there is none.
DWORD KorResId(HSTRING nameArg) {
  std::string name = KorTakeText(nameArg);
  HITEM resources = name.empty() ? 0 : OutlFindPath(0, {ITYP_Application, ITYP_Globals, ITYP_Resources, 0});
  for (HITEM at = resources ? OutlGetFirstChild(resources) : 0; at; at = OutlGetNextSibling(at)) {
    char text[256] = "";
    AttrCopyValueText(at, ITYP_OWN_VALUE, text, sizeof text);
    if (name == text) return at;
  }
  return 0;
}

// Copies the global String variable's text into buffer, at most size bytes with its NUL; FALSE
// for no such String variable or a size below 1.
WORD KorReadGlobalString(HSTRING nameArg, char* buffer, const BYTE* sizeArg) {
  std::string name = KorTakeText(nameArg);
  LONG size = KorLongOf(sizeArg);
  BYTE e[SYM_ENTRY_COPY] = {};
  BYTE* global = RunGlobalBlock();
  if (!buffer || size < 1 || !global || name.empty() || !SymFindInScope(name.c_str(), 0, e) ||
      e[entClass] != RDC_STRING)
    return FALSE;
  HSTRING h = GetDword(global + GetDword(e, entData), 0);
  LONG length = 0;
  const char* text = HSLock(h, &length);
  if (!text) return FALSE;
  size_t n = std::min((size_t)size - 1, strnlen(text, (size_t)std::max<LONG>(length, 1) - 1));
  memcpy(buffer, text, n);
  buffer[n] = 0;
  HSUnlock(h);
  return TRUE;
}

}  // namespace

void KorFillSystemBuiltins(FARPROC* t) {
  t[31 - 1] = KrnProc(&KorQuitBuiltin);
  t[32 - 1] = KrnProc(&KorAbort);
  t[44 - 1] = KrnProc(&KorLog);
  t[101 - 1] = KrnProc(&KorLogLine);
  t[106 - 1] = KrnProc(&KorLogNumber);
  t[179 - 1] = KrnProc(&KorLoadApp);
  t[198 - 1] = KrnProc(&KorGetItemName);
  t[199 - 1] = KrnProc(&KorPassWord);
  t[203 - 1] = KrnProc(&KorTimerSet);
  t[204 - 1] = KrnProc(&KorTimerKill);
  t[210 - 1] = KrnProc(&KorWindowHandleToNumber);
  t[211 - 1] = KrnProc(&KorNumberToWindowHandle);
  t[340 - 1] = KrnProc(&KorWinDebugBreak);
  t[445 - 1] = KrnProc(&KorGetVersion);
  t[529 - 1] = KrnProc(&KorReadGlobalString);
  t[537 - 1] = KrnProc(&KorLoadAppAndWait);
  t[571 - 1] = KrnProc(&KorCurrentLineNumber);
  t[585 - 1] = KrnProc(&KorResId);
}
