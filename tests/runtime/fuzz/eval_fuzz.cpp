// Fuzz target: code blocks come back from application files, so their nodes are outside bytes.
// The input is evaluated as a block (its size word set to the input's size) with every scope
// and the return slot in place, unkept and then kept (verified once); whatever the bytes say,
// the evaluation must stay inside the block, the frame and the scopes, and end normally or with
// a run-time error.
#include <cstring>
#include <vector>

#include "runtime/eval.h"
#include "runtime/strheap.h"
#include "shell/msgbox.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = HSInitHeaps();
  static const RunErrorHooks kHooks = {nullptr, [](UINT) -> BOOL { return FALSE; }};
  if (!ready || size < 7 || size > 0xFFFF) return 0;
  std::vector<BYTE> block(data, data + size);
  SetWord(block.data(), 3, (WORD)size);
  static BYTE scopes[7][0x10010];
  static BYTE returnSlot[16];
  RunRegisters& r = RunRegs();
  r.global = scopes[0];
  r.form = scopes[1];
  r.object = scopes[2];
  r.locals = scopes[3];
  r.params = scopes[4];
  r.prevParams = scopes[5];
  r.sql = scopes[6];
  r.returnSlot = returnSlot;
  RunSetErrorHooks(&kHooks);
  // Questions (an array element out of bounds) are answered OK, without a word on stderr.
  MsgSetBoxProc([](HWND, LPCSTR, LPCSTR, UINT) -> int { return IDOK; });
  RunCatch([&] { RunEvalExpression(block.data(), TRUE); });
  // Kept, as a statement's block: verified on the first evaluation, walked unchecked once it
  // passed.
  RunBlockCheck check;
  for (int i = 0; i < 2; i++) RunCatch([&] { RunEvalKeptExpression(block.data(), TRUE, &check); });
  return 0;
}
