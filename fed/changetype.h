// Changing an outline item's type in place, for the item editor's commit.
#pragma once

#include "outline/heap.h"

// Gives item the type newType where its parent accepts that type; its children stay. A new
// comment turns its descendants into text lines. Answers the item that now stands there, 0 when
// the type is not allowed under the parent (the item is left as it was).
HITEM FedChangeItemType(HITEM item, WORD newType);
