// Formula throughput: parses and evaluates 100,000 formulas of the kind a query tool keeps
// (arithmetic on input items, string functions, date differences) through the C interface,
// and prints formulas per second for parsing, evaluating and both. run.sh runs it beside the
// same formulas in Python's eval with decimal numbers.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/fennic/date.h"
#include "platform/vantor/number.h"
#include "xel/xel20.h"

namespace {
// Registers seven input items that share this one callback, generates formulas over them, then
// parses, evaluates and destroys them batch by batch in one context. The callback tells the items
// apart by name and writes each value in the form its registered type calls for. Functions and
// items are registered before the first parse, since the formulas name them.
int Value(HEC, HEXP, uint16_t size, void* result, const char* name) {
  if (strcmp(name, "Name") == 0) return FUNSTRVARRESULT((XELSTRBUF*)result, size, "Widget");
  if (strcmp(name, "City") == 0) return FUNSTRVARRESULT((XELSTRBUF*)result, size, "Lisbon");
  BYTE* v = (BYTE*)result;
  if (strcmp(name, "Ordered") == 0 || strcmp(name, "Shipped") == 0) {
    // The parts begin month, day, year, so Ordered is 1 March 1996 and Shipped 20 March, both at
    // 10:30: 19 days apart.
    DateParts p = {3, (WORD)(name[0] == 'O' ? 1 : 20), 1996, 10, 30, 0, 0, 0};
    return DatMake(v, &p);
  }
  // Any name not matched so far gets 0.15, which among the registered items is only Discount.
  NumFromText(v, strcmp(name, "Price") == 0 ? "19.95" : strcmp(name, "Qty") == 0 ? "12" : "0.15");
  return 1;
}

std::vector<std::string> Formulas(int n) {
  std::vector<std::string> out;
  char buf[160];
  for (int i = 0; i < n; i++) {
    switch (i % 4) {
      case 0: snprintf(buf, sizeof buf, "Price * Qty * (1 - Discount) + %d.5", i % 97); break;
      // The count runs from 0 to 6, from no letters up to all six of Widget.
      case 1: snprintf(buf, sizeof buf, "StrLeft(Name, %d) || StrUpper(City)", i % 7); break;
      case 2: snprintf(buf, sizeof buf, "Shipped - Ordered + %d", i % 31); break;
      // The padding keeps the factor's size right: i = 3 gives 1.03, where a bare %d would give
      // 1.3.
      default: snprintf(buf, sizeof buf, "NumberRound(Price * 1.%02d, 2)", i % 100); break;
    }
    out.push_back(buf);
  }
  return out;
}

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}
}  // namespace

int main() {
  const int kCount = 100000;
  HEC hec = XELCREATEEC(0, nullptr, nullptr, 0);
  FUNDEFINEFUNCTIONS(hec);
  for (auto [name, type] : {std::pair{"Price", 0}, {"Qty", 0}, {"Discount", 0}, {"Name", 2},
                            {"City", 2}, {"Ordered", 1}, {"Shipped", 1}}) {
    XELITEM it;
    memset(&it, 0, sizeof it);
    it.kind = XEL_KIND_INPUT;
    it.type = (int16_t)type;
    it.value = (intptr_t)&Value;
    snprintf(it.name, sizeof it.name, "%s", name);
    XELADDEXPRESSIONITEM(hec, &it);
  }
  std::vector<std::string> formulas = Formulas(kCount);
  std::vector<HEXP> handles;
  handles.reserve(kCount);
  double parse = 0, eval = 0, checksum = 0;
  // Parsed in batches, so that a context holds as many formulas as a large query keeps.
  const int kBatch = 1000;
  // The inner loop does not check the end of formulas, so kCount must stay a multiple of kBatch;
  // here it makes 100 batches.
  for (int start = 0; start < kCount; start += kBatch) {
    auto t0 = std::chrono::steady_clock::now();
    handles.clear();
    for (int i = start; i < start + kBatch; i++) {
      XELERRORINFO e;
      int16_t type;
      HEXP h = XELPARSESTRING(hec, formulas[i].c_str(), nullptr, &e, &type);
      if (!h) {
        fprintf(stderr, "formula %d does not parse: %s\n", i, XELERRORTEXT(e.code));
        return 1;
      }
      handles.push_back(h);
    }
    auto t1 = std::chrono::steady_clock::now();
    for (HEXP h : handles) {
      BYTE out[128];
      // A string result is laid out as a string buffer, not a number, so it is left out of the
      // checksum, as is a failed evaluation.
      if (XELEVALUATEEXPRESSION(hec, h, sizeof out, out) &&
          XELGETEXPRESSIONDATATYPE(hec, h) != XEL_STRING)
        checksum += NumToDouble(out);
    }
    auto t2 = std::chrono::steady_clock::now();
    // Runs after t2, so destroying the formulas counts in neither figure.
    for (HEXP h : handles) XELDESTROYEXP(hec, h);
    parse += Seconds(t0, t1);
    eval += Seconds(t1, t2);
  }
  printf("xel parse %.0f formulas/s\n", kCount / parse);
  printf("xel evaluate %.0f formulas/s\n", kCount / eval);
  printf("xel both %.0f formulas/s\n", kCount / (parse + eval));
  printf("check %.2f\n", checksum);
  XELDESTROYEC(hec);
  return 0;
}
