// Text helpers of the tools library that are not pictures or numbers: the wildcard match of
// names against a pattern.
#pragma once

#include "platform/win/wintypes.h"

// Whether text matches pattern as a whole, letters compared without case: "*" stands for any
// run of characters (none too), "?" for exactly one. An empty pattern matches only "".
BOOL TxtWildcardMatch(LPCSTR pattern, LPCSTR text);
