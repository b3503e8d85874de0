// A library that takes over the SQL variable steps by name: compile, bind, fetch and free entry
// points of the shapes the SQL run time calls, each counting its calls.
#include <cstring>

#include "platform/win/wintypes.h"

namespace {
int g_calls[4];
char g_value[16] = "hooked";
}  // namespace

extern "C" {

BOOL HookCompile(const char* name, WORD into, DWORD* code, WORD* type, WORD* longString, WORD* size, WORD* spare) {
  g_calls[0]++;
  *code = (DWORD)strlen(name) + (into ? 100 : 0);
  *type = 5;
  *longString = 0;
  *size = sizeof g_value;
  *spare = 0;
  return TRUE;
}
const void* HookBind(DWORD) {
  g_calls[1]++;
  return g_value;
}
void HookFetch(DWORD, void* value) {
  g_calls[2]++;
  memcpy(g_value, value, sizeof g_value - 1);
}
void HookFree(DWORD) { g_calls[3]++; }
// How often entry point i (0 compile, 1 bind, 2 fetch, 3 free) was called.
int HookCalls(int i) { return g_calls[i]; }

}
