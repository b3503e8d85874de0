// The demo programs' shared options, log and message loop.
#include "apps/demorun/demorun.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/display/display.h"
#include "platform/win/kernel/kernel.h"

namespace {

// Null unless DemoOpen opened a log; DemoLoop closes it and sets it back to null, so DemoLog calls
// outside that span do nothing.
FILE* g_log;

void QuitTimer(HWND, UINT, UINT, DWORD) { PostQuitMessage(0); }

}  // namespace

int DemoUsage(const char* text, bool asked) {
  fputs(text, asked ? stdout : stderr);
  return asked ? 0 : 2;
}

// Returns false with i unmoved for an option it does not know, so the caller can try its own. An
// option with a value moves i onto that value; as the last argument it gets null and i stays.
bool DemoTakeOption(DemoRun& d, int argc, char** argv, int& i) {
  const char* a = argv[i];
  auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
  if (!strcmp(a, "--screenshot"))
    d.shot = next();
  else if (!strcmp(a, "--exit-after")) {
    const char* v = next();
    // A missing value gives -1, which means no time limit; text that is not a number gives 0.
    d.exitAfter = v ? atol(v) : -1;
  } else if (!strcmp(a, "--log"))
    d.logPath = next();
  else if (!strcmp(a, "--input-log"))
    d.inputLog = next();
  else if (!strcmp(a, "--replay"))
    d.replay = next();
  else
    return false;
  return true;
}

bool DemoOpen(DemoRun& d) {
  if (d.logPath && !(g_log = fopen(d.logPath, "w"))) {
    fprintf(stderr, "%s: cannot write %s\n", d.program, d.logPath);
    return false;
  }
  d.backEnd = DisplayOpen();
  if (!d.backEnd) return false;   // DisplayOpen said why
  d.headless = strcmp(d.backEnd, "headless") == 0;
  // The headless screen runs on the virtual clock: the scene and its screenshot do not depend
  // on the speed of the machine.
  if (d.headless) KrnUseVirtualClock(TRUE);
  if (d.inputLog) DisplaySetInputLog(d.inputLog);
  return true;
}

void DemoLog(const char* fmt, ...) {
  if (!g_log) return;
  va_list ap;
  va_start(ap, fmt);
  vfprintf(g_log, fmt, ap);
  va_end(ap);
  fputc('\n', g_log);
  // Flushed line by line, so the log is complete up to the last call even if the program dies.
  fflush(g_log);
}

bool DemoStartReplay(DemoRun& d) {
  if (d.replay && DisplayReplayInput(d.replay) < 0) {
    fprintf(stderr, "%s: cannot read %s\n", d.program, d.replay);
    return false;
  }
  return true;
}

int DemoLoop(DemoRun& d, bool (*filter)(MSG*)) {
  // A headless run without a limit ends after 2000 ms of the virtual clock that DemoOpen switched
  // on.
  if (d.exitAfter < 0 && d.headless) d.exitAfter = 2000;
  // The time is capped at 65535, so 70000 ends the run after 65535 ms.
  if (d.exitAfter >= 0)
    SetTimer(0, 0, (UINT)(d.exitAfter > 0xFFFF ? 0xFFFF : d.exitAfter), QuitTimer);
  MSG m;
  auto dispatch = [&]() {
    if (filter && filter(&m)) return;
    TranslateMessage(&m);
    DispatchMessage(&m);
  };
  while (GetMessage(&m, 0, 0, 0)) dispatch();
  // Whatever is still due gets drawn before the picture is taken.
  while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
    if (m.message == WM_QUIT) break;
    dispatch();
  }
  int rc = 0;
  if (d.shot) {
    if (SaveScreenPNG(d.shot)) {
      printf("Screenshot: %s\n", d.shot);
    } else {
      fprintf(stderr, "%s: cannot write the screenshot %s\n", d.program, d.shot);
      rc = 1;
    }
  }
  // Runs after the screenshot, while the display and the log are still open.
  if (d.closing) d.closing();
  DisplayClose();
  if (g_log) fclose(g_log);
  g_log = nullptr;
  return rc;
}
