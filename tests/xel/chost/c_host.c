/* A host written in C: the public header compiles as C99 and the library's exports link and
 * run from C. Parses and evaluates one formula over an input item; exit status 0 on success. */
#include <stdio.h>
#include <string.h>

#include "xel/xel20.h"

/* An input item whose value is never available. */
static int Price(HEC hec, HEXP hexp, uint16_t size, void* result, const char* name) {
  (void)hec; (void)hexp; (void)size; (void)result; (void)name;
  return 0;
}

int main(void) {
  XELERRORINFO err;
  int16_t type = -1;
  char out[64];
  HEC hec = XELCREATEEC(0, 0, 0, 0);
  XELITEM item;
  HEXP h;
  if (!hec || !FUNDEFINEFUNCTIONS(hec)) return 1;
  memset(&item, 0, sizeof item);
  item.kind = XEL_KIND_INPUT;
  item.type = XEL_NUMBER;
  item.value = (intptr_t)&Price;
  strcpy(item.name, "Price");
  if (!XELADDEXPRESSIONITEM(hec, &item)) return 2;
  h = XELPARSESTRING(hec, "StrUpper('ab') || StrLeft('cdef', 2)", "Label", &err, &type);
  if (!h || type != XEL_STRING) return 3;
  if (!XELEVALUATEEXPRESSION(hec, h, sizeof out, out) || strcmp(out, "ABcd") != 0) return 4;
  if (XELPARSESTRING(hec, "Price +", 0, &err, &type) || err.code != 109) return 5;
  h = XELPARSESTRING(hec, "Price * 2", 0, &err, &type);
  if (!h || XELEVALUATEEXPRESSION(hec, h, sizeof out, out)) return 6; /* the input refuses */
  XELDESTROYEC(hec);
  puts("ok");
  return 0;
}
