// The low-memory dialog (its answer from a settable handler until dialogs exist), the Halt/Exit
// action and the error-box seam of the memory services and the outline store.
#include "shell/lowmem.h"

#include <cstdio>

#include "shell/recovery.h"

static MaiLowMemoryAnswerFn g_maiLowMemoryAnswer = nullptr;
static BOOL g_maiLowMemoryMark = FALSE;
static BOOL (*g_maiCodeRunning)() = nullptr;
static void (*g_maiQuit)() = nullptr;
static MemErrorBoxFn g_memErrorBox = nullptr;

MaiLowMemoryAnswerFn MaiSetLowMemoryAnswer(MaiLowMemoryAnswerFn fn) {
  MaiLowMemoryAnswerFn prev = g_maiLowMemoryAnswer;
  g_maiLowMemoryAnswer = fn;
  return prev;
}

static BOOL MaiApplicationCodeRunning() { return g_maiCodeRunning && g_maiCodeRunning(); }

int MaiLowMemoryDialog() {
  if (!g_maiLowMemoryAnswer) return -1;
  WORD idButton2 = MaiApplicationCodeRunning() ? IDS_HALTAPPLICATION : IDS_EXIT;
  g_maiLowMemoryMark = TRUE;
  int button = g_maiLowMemoryAnswer(idButton2);
  g_maiLowMemoryMark = FALSE;
  return button;
}

BOOL MaiInLowMemoryDialog() { return g_maiLowMemoryMark; }

void MaiSetApplicationHooks(BOOL (*codeRunning)(), void (*quit)()) {
  g_maiCodeRunning = codeRunning;
  g_maiQuit = quit;
}

void MaiHaltApplication() {
  if (MaiApplicationCodeRunning() && g_maiQuit) g_maiQuit();
  MaiThrow(-1);
}

MemErrorBoxFn MemSetErrorBoxHandler(MemErrorBoxFn fn) {
  MemErrorBoxFn prev = g_memErrorBox;
  g_memErrorBox = fn;
  return prev;
}

int MemErrorBox(HWND owner, WORD id) {
  if (g_memErrorBox) g_memErrorBox(owner, id);
  else fprintf(stderr, "Formidex: error message %u\n", (unsigned)id);
  return 0;
}
