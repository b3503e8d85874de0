// Outline items of the editor suites found and read by their values.
#pragma once

#include <cstring>
#include <string>

#include "outline/attr.h"
#include "outline/itype.h"
#include "outline/tree.h"

// The first item of the type whose own value reads value, 0 when none.
inline HITEM FindByValue(WORD type, const char* value) {
  for (HITEM it = OutlDocRoot(); it; it = OutlNextInTreeRaw(it)) {
    if (OutlItemType(it) != type) continue;
    char buf[256];
    AttrCopyValueText(it, ITYP_OWN_VALUE, buf, sizeof buf);
    if (strcmp(buf, value) == 0) return it;
  }
  return 0;
}

inline std::string Value(HITEM item) {
  char buf[512];
  AttrCopyValueText(item, ITYP_OWN_VALUE, buf, sizeof buf);
  return buf;
}
