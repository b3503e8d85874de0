// The kernel's memory generation: a count that moves on whenever a global block is made,
// resized, discarded or freed. An address or size found through a selector or handle stays true
// while the count stands, so that callers that reach the same blocks again and again (the item
// heaps, the outline records) may keep what they found. Defined in global.cpp.
#pragma once

#include <atomic>

#include "platform/win/wintypes.h"

const std::atomic<DWORD>& KrnMemoryGeneration();
