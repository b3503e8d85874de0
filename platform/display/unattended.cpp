// The shared unattended-run options (see unattended.h).
#include "platform/display/unattended.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/display/display.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/user/user.h"

namespace {

UnattendedRun* g_run;
long g_exitLeft;   // of --exit-after past the timer that runs: a timer waits 65,535 ms at most

// The next stretch of --exit-after.
UINT ExitStretch() {
  UINT ms = (UINT)(g_exitLeft > 0xFFFF ? 0xFFFF : g_exitLeft);
  g_exitLeft -= ms;
  return ms;
}

void UpdateTopLevelWindows() {
  EnumWindows([](HWND h, LPARAM) -> BOOL {
    UpdateWindow(h);
    return TRUE;
  }, 0);
}

// The --exit-after timer: the picture is taken as the screen is, then the program is closed.
void ExitAfterTimer(HWND, UINT, UINT id, DWORD) {
  KillTimer(0, id);
  if (g_exitLeft > 0) {
    SetTimer(0, 0, ExitStretch(), ExitAfterTimer);
    return;
  }
  DlgSetAwaitInput(FALSE);
  UnattendedRun* run = g_run;
  if (!run) return;
  if (run->shot) {
    (run->update ? run->update : UpdateTopLevelWindows)();
    if (SaveScreenPNG(run->shot)) {
      printf("Screenshot: %s\n", run->shot);
      fflush(stdout);
    } else {
      fprintf(stderr, "%s: cannot write the screenshot %s\n", run->program, run->shot);
      run->status = 1;
    }
    run->shot = nullptr;
  }
  if (run->close) run->close();
  else PostQuitMessage(0);
}

// The replay starts in the message loop, once start-up has made the program's windows.
void ReplayTimer(HWND, UINT, UINT id, DWORD) {
  KillTimer(0, id);
  if (g_run && g_run->replay && DisplayReplayInput(g_run->replay) < 0) {
    fprintf(stderr, "%s: cannot read %s\n", g_run->program, g_run->replay);
    g_run->status = 1;
  }
}

// A timer comes only once the queue holds nothing else: start-up's own messages have been taken.
void ReadyTimer(HWND, UINT, UINT id, DWORD) {
  KillTimer(0, id);
  DisplayLogReady();
}

}  // namespace

int UnattendedTakeOption(UnattendedRun& run, int argc, char** argv, int& i) {
  const char* a = argv[i];
  const char** slot = !strcmp(a, "--screenshot")  ? &run.shot
                      : !strcmp(a, "--input-log") ? &run.inputLog
                      : !strcmp(a, "--replay")    ? &run.replay
                                                  : nullptr;
  bool exitAfter = !strcmp(a, "--exit-after");
  if (!slot && !exitAfter) return 0;
  if (i + 1 >= argc) {
    fprintf(stderr, "%s: %s needs a value.\n", run.program, a);
    return -1;
  }
  const char* value = argv[++i];
  if (exitAfter) run.exitAfter = atol(value);
  else *slot = value;
  return 1;
}

bool UnattendedStart(UnattendedRun& run, const char* backEnd) {
  g_run = &run;
  if (backEnd && !strcmp(backEnd, "headless")) {
    KrnUseVirtualClock(TRUE);
    if (run.exitAfter < 0 && run.shot) run.exitAfter = 2000;
  }
  if (run.inputLog && !DisplaySetInputLog(run.inputLog)) {
    fprintf(stderr, "%s: cannot write %s\n", run.program, run.inputLog);
    return false;
  }
  if (run.inputLog) SetTimer(0, 0, 1, ReadyTimer);
  // The exit timer ends the run: until it has, a dialog left open waits for it.
  if (run.exitAfter >= 0) {
    g_exitLeft = run.exitAfter;
    if (SetTimer(0, 0, ExitStretch(), ExitAfterTimer)) DlgSetAwaitInput(TRUE);
  }
  if (run.replay) SetTimer(0, 0, 1, ReplayTimer);
  return true;
}

int UnattendedFinish(UnattendedRun& run) {
  if (run.shot) {
    fprintf(stderr, "%s: the run ended before the screenshot %s was taken\n", run.program, run.shot);
    run.status = 1;
    run.shot = nullptr;
  }
  if (g_run == &run) g_run = nullptr;
  return run.status;
}
