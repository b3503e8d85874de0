// Recovery points of the shell: one Catch buffer that every shell recovery point re-enters, so
// that a Throw through it reaches the innermost one. The main loop runs each message under
// MaiCatch; memory exhaustion (Halt) and unreadable outline segments unwind through MaiThrow.
#pragma once

#include <functional>

#include "platform/win/kernel/kernel.h"

// Runs body under a new innermost recovery point: 0 when body returns, else the thrown code.
int MaiCatch(const std::function<void()>& body);
// TRUE while at least one MaiCatch is active.
BOOL MaiHasRecoveryPoint();
// Unwinds to the innermost MaiCatch with code; a fatal exit with that code when none is active.
[[noreturn]] void MaiThrow(int code);
