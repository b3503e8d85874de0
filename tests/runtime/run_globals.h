// What tests of a compiled application's run read back: a global variable's slot, its Number
// as text ("null" for the null Number) and its String.
#pragma once

#include <string>

#include "outline/attr.h"
#include "platform/vantor/number.h"
#include "runtime/strheap.h"
#include "runtime/usermode.h"

inline BYTE* RunGlobalOf(HITEM var) { return RunGlobalBlock() + AttrGetVarOffset(var); }

inline std::string RunGlobalNumberText(HITEM var) {
  char buf[NUM_TEXT_MAX];
  if (NumIsNull(RunGlobalOf(var))) return "null";
  return NumToText(RunGlobalOf(var), buf, sizeof buf) ? buf : "?";
}

inline std::string RunGlobalStringText(HITEM var) {
  HSTRING h = GetDword(RunGlobalOf(var), 0);
  LONG length = 0;
  const char* t = HSLock(h, &length);
  std::string s = t ? std::string(t, length > 0 ? (size_t)length - 1 : 0) : "(bad)";
  if (t) HSUnlock(h);
  return s;
}
