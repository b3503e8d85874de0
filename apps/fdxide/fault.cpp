// The fault handler: POSIX signals for division by zero (SIGFPE), invalid instructions (SIGILL)
// and protection faults (SIGSEGV, SIGBUS) in place of the interrupt callback. The signal handler
// only leaves the faulting code, by a jump back to the guard around the message being handled;
// the report (a run-time error in user mode; at design time the offer to save, then the end with
// "Exiting due to error condition") runs there, outside the signal handler. A fault outside any
// guard ends the program at once with that text. Owns the installed flag and the guard chain.
#include <csetjmp>
#include <csignal>
#include <cstring>
#include <unistd.h>

#include "apps/fdxide/mai.h"
#include "editor/oed.h"
#include "fed/wob.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/kernel/resource.h"
#include "resources/fdxids.h"
#include "shell/msgbox.h"
#include "sql/dbc.h"

namespace {

const int kSignals[] = {SIGFPE, SIGILL, SIGSEGV, SIGBUS};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];
struct sigaction g_previous[kSignalCount];
BOOL g_installed;
void (*g_quit)();

// The guards, innermost last; the handler jumps to the innermost one.
struct Guard {
  sigjmp_buf jump;
  Guard* outer;
};
Guard* volatile g_guard;

void OnFault(int sig) {
  if (Guard* g = g_guard) siglongjmp(g->jump, sig);
  // No guard: nothing of the program can run safely any more.
  static const char kText[] = "Exiting due to error condition\n";
  ssize_t ignored = write(2, kText, sizeof kText - 1);
  (void)ignored;
  _exit(3);
}

}  // namespace

void MaiInstallFaultHandler() {
  if (g_installed) return;
  struct sigaction sa;
  memset(&sa, 0, sizeof sa);
  sa.sa_handler = OnFault;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_NODEFER;
  for (int i = 0; i < kSignalCount; i++) sigaction(kSignals[i], &sa, &g_previous[i]);
  g_installed = TRUE;
}

void MaiFaultUnregister() {
  if (!g_installed) return;
  for (int i = 0; i < kSignalCount; i++) sigaction(kSignals[i], &g_previous[i], nullptr);
  g_installed = FALSE;
}

BOOL MaiFaultHandlerInstalled() { return g_installed; }

void MaiSetFaultQuit(void (*quit)()) { g_quit = quit; }

void MaiFaultReport() {
  if (WobIsUserMode()) {
    // Run-time error 2089 with Yes and No; either way the faulting run cannot go on.
    char arg[400] = "";
    LoadString(MaiInstance(), IDS_RUNERRFAULTARG, arg, sizeof arg);
    MsgBoxId(0, IDS_RUNERRFAULT, MB_YESNO | MB_ICONHAND, (LPCSTR)arg);
    if (g_quit) g_quit();
    return;
  }
  MaiFaultUnregister();
  MsgBoxId(0, IDS_FAULTSAVE, MB_ICONHAND);
  OedFileSaveAs(1);
  char text[80] = "Exiting due to error condition";
  LoadString(MaiInstance(), IDS_FAULTEXIT, text, sizeof text);
  SqlShutdown();
  FatalAppExit(0, text);
}

BOOL MaiRunGuarded(const std::function<void()>& body) {
  if (!g_installed) {
    body();
    return TRUE;
  }
  Guard guard;
  guard.outer = g_guard;
  if (sigsetjmp(guard.jump, 1) == 0) {
    g_guard = &guard;
    body();
    g_guard = guard.outer;
    return TRUE;
  }
  g_guard = guard.outer;
  MaiFaultReport();
  return FALSE;
}
