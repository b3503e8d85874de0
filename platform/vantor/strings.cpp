// The tools library's string services that callers use by name.
#include "platform/vantor/strings.h"

#include <cstring>

BOOL VtrStringEqual(LPCSTR a, LPCSTR b) {
  return std::strcmp(a ? a : "", b ? b : "") == 0;
}
