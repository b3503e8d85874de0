// The built-ins' shared argument and result conventions (see args.h).
#include "builtins/args.h"

#include <cstring>

#include "platform/vantor/number.h"

// Moves text between String handles and std::string while keeping the reference counts right:
// arguments are released once read, and new strings are handed out with one reference.
std::string KorTakeText(HSTRING h) {
  LONG size = 0;
  const char* p = HSLock(h, &size);
  // The last byte is never taken as text: a 5-byte string yields at most 4 characters, a 1-byte
  // string none.
  std::string text = p ? std::string(p, strnlen(p, size > 0 ? (size_t)size - 1 : 0)) : "";
  if (p) HSUnlock(h);
  if (h) HSRelease(h);
  return text;
}

HSTRING KorNewBytes(const void* data, LONG size) {
  if (size < 1) return 0;
  HSTRING h = HSCreate(size);
  if (!h) return 0;
  // No reference has been added yet, so a failed string is freed outright instead of released.
  if (!HSAssign(h, data, size)) {
    HSFree(h);
    return 0;
  }
  HSAddRef(h);
  return h;
}

HSTRING KorNewString(const std::string& text) {
  if (text.size() >= 0x7FFFFF00u) return 0;
  return KorNewBytes(text.c_str(), (LONG)text.size() + 1);
}

bool KorStoreString(HSTRING* var, const std::string& text) {
  if (KorVar(var)) HSRelease(KorVar(var));
  KorSetVar(var, KorNewString(text));
  return KorVar(var) != 0;
}

HSTRING KorVar(const HSTRING* var) {
  HSTRING h;
  memcpy(&h, var, sizeof h);
  return h;
}
void KorSetVar(HSTRING* var, HSTRING h) { memcpy(var, &h, sizeof h); }
void KorClearString(HSTRING* var) {
  if (KorVar(var)) HSRelease(KorVar(var));
  KorSetVar(var, 0);
}

LONG KorLongOf(const BYTE* v) { return NumIsNull(v) ? 0 : NumToLong(v); }

BYTE* KorNumberResult(BYTE* r, LONG n) {
  NumFromLong(r, n);
  return r;
}
