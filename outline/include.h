// Include items and the marks of included items: the three kinds of include item (File
// Include:, Select From:, Database Include:), the selector children of Select From and the
// library item types they choose, and where an included item came from.
#pragma once

#include "outline/heap.h"
#include "outline/itype.h"
#include "platform/win/wintypes.h"

// A selector type gives the library type it selects and a library type its selector (the pairs
// are disjoint, so one mapping serves both ways); any other type gives itself.
WORD IncSelectorType(WORD type);
BOOL IncIsIncludeType(WORD type);
BOOL IncIsSelectorType(WORD type);
// The item itself when it is an include item, else its nearest include-item ancestor; 0 none.
HITEM IncIncludeItemOf(HITEM item);
// The include item an included item came from: the INCLUDEHITEM mark of the item or of its
// nearest marked ancestor. 0 for an item that is not included.
HITEM IncSourceOfIncluded(HITEM item);
// Included, or an include item or part of one (a selector, a connect child).
BOOL IncIsIncludeRelated(HITEM item);
