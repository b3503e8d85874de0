// Recovery points and fatal exits. A recovery point is a C++ try/catch around a body; Throw
// sends a signal that carries the identity of the recovery point it is meant for, and only that
// one catches it (the others let it pass on). Owns the stack of active recovery points and the
// fatal hook. The main loop, the parsers, the interpreter and the message-action executor set
// recovery points; FatalExit ends the program on inconsistencies that cannot be recovered.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <unistd.h>

#include "platform/win/kernel/krnint.h"

namespace {

struct KrnThrowSignal {
  DWORD dwId;
  int nCode;
};

// Initial-exec, like the kernel's other per-thread state: reached without a lookup on every
// Catch (every recovery point reads both, and the executor's yields make many).
__attribute__((tls_model("initial-exec"))) thread_local std::vector<DWORD> t_active;   // identities of the active recovery points
__attribute__((tls_model("initial-exec"))) thread_local DWORD t_nextId = 0;
KRNFATALHOOK g_fatalHook = nullptr;
bool g_fInFatal = false;

bool IsActive(DWORD id) {
  for (DWORD a : t_active)
    if (a == id)
      return true;
  return false;
}

[[noreturn]] void FatalMessage(const char* text, int status) {
  if (g_fInFatal)
    _exit(status);      // the hook itself failed: leave without running anything more
  g_fInFatal = true;
  fprintf(stderr, "Formidex: %s\n", KrnAnsiToUtf8(text).c_str());
  fflush(stderr);
  if (g_fatalHook)
    g_fatalHook(text);
  exit(status);
}

}  // namespace

int Catch(CATCHBUF& buf, const std::function<void()>& body) {
  DWORD prev = buf.dwId;
  DWORD id = ++t_nextId;
  if (!id)
    id = ++t_nextId;
  buf.dwId = id;
  t_active.push_back(id);
  auto leave = [&] {
    t_active.pop_back();
    buf.dwId = prev;
  };
  try {
    body();
  } catch (const KrnThrowSignal& s) {
    leave();
    if (s.dwId != id)
      throw;
    return s.nCode;
  } catch (...) {
    leave();
    throw;
  }
  leave();
  return 0;
}

void Throw(const CATCHBUF& buf, int nThrowBack) {
  if (!buf.dwId || !IsActive(buf.dwId))
    FatalMessage("Throw to a recovery point that is not active.", 3);
  throw KrnThrowSignal{buf.dwId, nThrowBack};
}

void FatalExit(int nCode) {
  char text[64];
  wsprintf(text, "Fatal exit, code %d.", nCode);
  int status = nCode & 0xFF;
  FatalMessage(text, status ? status : 1);
}

void FatalAppExit(UINT, LPCSTR lpMessage) {
  FatalMessage(lpMessage && *lpMessage ? lpMessage : "Fatal application exit.", 1);
}

KRNFATALHOOK KrnSetFatalHook(KRNFATALHOOK pfn) {
  KRNFATALHOOK prev = g_fatalHook;
  g_fatalHook = pfn;
  return prev;
}
