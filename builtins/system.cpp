// The run-control, timer, handle and version built-ins (see strings.h): ending or abandoning the
// run, timers of windows, window handles as numbers, starting other programs and the product
// version.
#include <cstring>
#include <string>

#include "builtins/strings.h"
#include "platform/fdxrun/fdxrun.h"
#include "platform/vantor/number.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/kernel/resource.h"
#include "platform/win/user/user.h"
#include "resources/fdxids.h"
#include "runtime/eval.h"
#include "runtime/exec.h"
#include "runtime/strheap.h"

namespace {

// The command line a program is started with holds at most this many characters.
constexpr size_t kCommandLine = 254;

BYTE* Result(BYTE* r, LONG n) {
  NumFromLong(r, n);
  return r;
}
LONG Long(const BYTE* v) { return NumIsNull(v) ? 0 : NumToLong(v); }
std::string Take(HSTRING h) {
  LONG size = 0;
  const char* p = HSLock(h, &size);
  std::string text = p ? std::string(p, strnlen(p, size > 0 ? (size_t)size - 1 : 0)) : "";
  if (p) HSUnlock(h);
  if (h) HSRelease(h);
  return text;
}

WORD KorQuitBuiltin() {
  KorQuit();
  return TRUE;
}
[[noreturn]] void KorAbort(const BYTE*) { RunThrow(-1); }

WORD KorTimerSet(WORD window, const BYTE* id, const BYTE* ms) {
  LONG t = Long(ms);
  if (!window || t < 0) return FALSE;
  return SetTimer((HWND)window, (UINT)Long(id), (UINT)t, nullptr) ? TRUE : FALSE;
}
WORD KorTimerKill(WORD window, const BYTE* id) { return KillTimer((HWND)window, (UINT)Long(id)) ? TRUE : FALSE; }

BYTE* KorWindowHandleToNumber(WORD window, BYTE* r) { return Result(r, window); }
WORD KorNumberToWindowHandle(const BYTE* n) {
  return NumIsNull(n) ? 0 : (WORD)(NumToULong(n) & 0xFFFF);
}
WORD KorPassWord(WORD n) { return n; }

// The program and its parameters, separated by a blank, started normally; a command line longer
// than the 254 characters a start takes is refused rather than cut.
WORD KorLoadApp(HSTRING program, HSTRING parameters) {
  std::string line = Take(program), params = Take(parameters);
  line += " " + params;
  if (line.size() > kCommandLine || line.find_first_not_of(' ') == std::string::npos) return FALSE;
  return WinExec(line.c_str(), SW_SHOWNORMAL) > 32 ? TRUE : FALSE;
}
WORD KorLoadAppAndWait(HSTRING command, const BYTE* show, BYTE* exitCode) {
  std::string line = Take(command);
  int code = 0;
  BOOL ok = line.empty() ? FALSE : FdxRunAndWait(line.c_str(), (UINT)Long(show), &code);
  if (ok) NumFromLong(exitCode, code);
  return ok ? TRUE : FALSE;
}

// The version text with its dots removed, read as a decimal number: "4.0.0" is 400.
BYTE* KorGetVersion(BYTE* r) {
  char text[32] = "";
  if (!LoadString(KrnProgramInstance(), IDS_VERSIONNUMBER, text, sizeof text)) return Result(r, 0);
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

}  // namespace

void KorFillSystemBuiltins(FARPROC* t) {
  t[31 - 1] = KrnProc(&KorQuitBuiltin);
  t[32 - 1] = KrnProc(&KorAbort);
  t[179 - 1] = KrnProc(&KorLoadApp);
  t[199 - 1] = KrnProc(&KorPassWord);
  t[203 - 1] = KrnProc(&KorTimerSet);
  t[204 - 1] = KrnProc(&KorTimerKill);
  t[210 - 1] = KrnProc(&KorWindowHandleToNumber);
  t[211 - 1] = KrnProc(&KorNumberToWindowHandle);
  t[340 - 1] = KrnProc(&KorWinDebugBreak);
  t[445 - 1] = KrnProc(&KorGetVersion);
  t[537 - 1] = KrnProc(&KorLoadAppAndWait);
}
