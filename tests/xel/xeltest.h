// Test fixture of the formula library: a host as the query tool would be, with the function
// library registered, a table of input items whose values the test sets, and helpers that
// parse, evaluate and render values as text. Every test file of tests/xel includes it.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "platform/fennic/date.h"
#include "platform/vantor/number.h"
#include "xel/xel20.h"

namespace xeltest {

struct InputValue {
  int type = XEL_NUMBER;
  std::string text;      // a number, a date as "yyyy-mm-dd hh:mm:ss", or the string itself
  bool null = false;     // supplies a null NUMBER
  bool refuse = false;   // the callback answers 0
};

inline std::map<std::string, InputValue>& Inputs() {
  static std::map<std::string, InputValue> values;
  return values;
}

inline void DateValue(const std::string& text, BYTE* out) {
  DateParts p = {};
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s);
  p.year = (WORD)y; p.month = (WORD)mo; p.day = (WORD)d;
  p.hour = (WORD)h; p.minute = (WORD)mi; p.second = (WORD)s;
  DatMake(out, &p);
}

inline int InputCallback(HEC, HEXP, uint16_t size, void* result, const char* name) {
  auto it = Inputs().find(name);
  if (it == Inputs().end() || it->second.refuse) return 0;
  const InputValue& v = it->second;
  if (v.type == XEL_STRING) return FUNSTRVARRESULT((XELSTRBUF*)result, size, v.text.c_str());
  BYTE* n = (BYTE*)result;
  if (v.null) NumSetNull(n);
  else if (v.type == XEL_DATETIME) DateValue(v.text, n);
  else NumFromText(n, v.text.c_str());
  return 1;
}

inline intptr_t Resolver(const char* text) {
  if (strcmp(text, "refuse") == 0) return 0;
  if (strncmp(text, "input", 5) == 0) return (intptr_t)&InputCallback;
  return (intptr_t)0x1234;   // operator strings: a stored value the tests never call
}

inline XELITEM Item(int kind, int type, const char* name, const char* extra = nullptr) {
  XELITEM it;
  memset(&it, 0, sizeof it);
  it.kind = (int16_t)kind;
  it.type = (int16_t)type;
  it.extra = extra;
  snprintf(it.name, sizeof it.name, "%s", name);
  if (kind == XEL_KIND_INPUT && !extra) it.value = (intptr_t)&InputCallback;
  return it;
}

inline std::string NumberText(const BYTE* v) {
  if (NumIsNull(v)) return "null";
  char buf[NUM_TEXT_MAX];
  NumToText(v, buf, sizeof buf);
  return buf;
}

inline std::string DateText(const BYTE* v) {
  DateParts p;
  if (!DatSplit(v, &p)) return "null";
  char buf[64];
  snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour,
           p.minute, p.second);
  return buf;
}

// A context with the function library and the input items N (Number), D and D2 (DateTime),
// S and T (String).
class Host : public ::testing::Test {
 protected:
  HEC hec = 0;
  void SetUp() override { Open(0); }
  void TearDown() override {
    XELDESTROYEC(hec);
    Inputs().clear();
  }
  void Open(uint16_t flags) {
    if (hec) XELDESTROYEC(hec);
    hec = XELCREATEEC(0, Resolver, nullptr, flags);
    ASSERT_NE(hec, 0);
    ASSERT_EQ(FUNDEFINEFUNCTIONS(hec), 1);
    for (auto [name, type] : {std::pair{"N", XEL_NUMBER}, {"M", XEL_NUMBER}, {"D", XEL_DATETIME},
                              {"D2", XEL_DATETIME}, {"S", XEL_STRING}, {"T", XEL_STRING}}) {
      XELITEM it = Item(XEL_KIND_INPUT, type, name);
      ASSERT_TRUE(XELADDEXPRESSIONITEM(hec, &it));
    }
  }
  void Set(const char* name, int type, const std::string& text) {
    InputValue v;
    v.type = type;
    v.text = text;
    Inputs()[name] = v;
  }
  HEXP Parse(const char* text, const char* name = nullptr, XELERRORINFO* err = nullptr) {
    XELERRORINFO e{0, 0, 0};
    int16_t type = -1;
    HEXP h = XELPARSEFORMULA(hec, 0, text, name, &e, &type);
    if (err) *err = e;
    return h;
  }
  // The value as text: a number, a date "yyyy-mm-dd hh:mm:ss", 'text' for strings, "none"
  // when there is no value, or "error N@start+length" when the text does not parse.
  std::string Eval(const char* text) {
    XELERRORINFO e{0, 0, 0};
    int16_t type = -1;
    HEXP h = XELPARSESTRING(hec, text, nullptr, &e, &type);
    if (!h) return "error " + std::to_string(e.code) + "@" + std::to_string(e.start) + "+" +
                  std::to_string(e.length);
    std::string out;
    BYTE buf[512];
    if (!XELEVALUATEEXPRESSION(hec, h, sizeof buf, buf)) out = "none";
    else if (type == XEL_NUMBER) out = NumberText(buf);
    else if (type == XEL_DATETIME) out = DateText(buf);
    else out = "'" + std::string((char*)buf) + "'";
    XELDESTROYEXP(hec, h);
    return out;
  }
};

}  // namespace xeltest
