// Kernel internals shared between the kernel's own files: raw access to global blocks for the
// local heaps, the allocation-failure counter, and the helpers for host paths. Nothing outside
// platform/win/kernel includes this.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "platform/win/kernel/kernel.h"

// Guards the global block tables (callers may come from a helper thread).
std::recursive_mutex& KrnGlobalMutex();

// The native base and size of the block that owns selector wSel, without touching its lock
// count; NULL when the selector is not in use or the block is discarded. *pwPart receives the
// selector's position inside a huge block.
BYTE* KrnSelectorData(WORD wSel, DWORD* pcb, WORD* pwPart);
// Makes sure the block's storage can grow to cbCapacity without moving.
BOOL KrnGlobalReserve(HGLOBAL h, DWORD cbCapacity);
// GlobalReAlloc without the test hook (for growth that the kernel does on its own behalf).
HGLOBAL KrnGlobalResize(HGLOBAL h, DWORD cb);

// Forgets the search hints kept for the local heap of selector wSel: its block was made, freed,
// discarded or shrunk, so its bytes are not those the hints were kept for.
void KrnForgetLocalHints(WORD wSel);

// TRUE when the test hook says this allocation must fail (and counts it). The count is read
// inline: the lock is taken only while failures are still to give.
extern std::atomic<int> g_krnFailuresLeft;
BOOL KrnTakeAllocationFailureNow();
inline BOOL KrnTakeAllocationFailure() {
  return g_krnFailuresLeft.load(std::memory_order_relaxed) > 0 && KrnTakeAllocationFailureNow();
}

// Host helpers.
std::string KrnEnvOr(const char* name, const std::string& fallback);
std::string KrnHomeDir();
BOOL KrnMakeDirs(const std::string& path);      // mkdir -p
BOOL KrnFileExists(const std::string& path);
// Copies s into a caller's buffer of cb bytes; Win16 return convention of the directory calls.
UINT KrnCopyOut(const std::string& s, LPSTR lpBuffer, UINT cb);
// A host path as the system's text: Windows-1252 when the UTF-8 name converts both ways, else
// the host bytes unchanged (the DOS-name mapping finds the file from either form).
std::string KrnHostToAnsiPath(const std::string& host);
std::string KrnProgramPath();                   // /proc/self/exe
std::string KrnProgramDir();
// The case-folding rule of the system: Windows-1252 upper case and lower case.
BYTE KrnUpper(BYTE c);
BYTE KrnLower(BYTE c);
BOOL KrnEqualNoCase(const std::string& a, const std::string& b);
