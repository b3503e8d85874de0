// Recovery points of the shell: MaiCatch, MaiThrow and the depth count that tells whether a
// recovery point is active. Called by the memory services, the open outlines and the main loop.
#include "shell/recovery.h"

static CATCHBUF g_maiRecovery;
static int g_maiRecoveryDepth = 0;

int MaiCatch(const std::function<void()>& body) {
  struct Depth {
    Depth() { g_maiRecoveryDepth++; }
    ~Depth() { g_maiRecoveryDepth--; }
  } depth;
  return Catch(g_maiRecovery, body);
}

BOOL MaiHasRecoveryPoint() { return g_maiRecoveryDepth > 0; }

void MaiThrow(int code) {
  if (g_maiRecoveryDepth > 0) Throw(g_maiRecovery, code);
  FatalExit(code);
}
