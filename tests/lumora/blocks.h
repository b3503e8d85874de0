// The blocks of the Lumora tests: a column-settings block as the query tool writes it, and the
// bytes of an item's attribute entry.
#pragma once

#include <cstring>
#include <vector>

#include "fed/lumora.h"
#include "outline/doc.h"
#include "outline/indoc.h"

namespace {

struct Col {
  const char* title;
  const char* name;
  DWORD width = 1000;
  bool hidden = false;
};

[[maybe_unused]] std::vector<BYTE> Settings(const std::vector<Col>& cols) {
  std::vector<BYTE> b(lcsRecords, 0);
  SetWord(b.data(), lcsCount, (WORD)cols.size());
  for (const Col& c : cols) {
    std::vector<BYTE> r(lcrTexts, 0);
    SetDword(r.data(), lcrWidth, c.width);
    SetWord(r.data(), lcrExtra1, 0xFFFF);
    SetWord(r.data(), lcrExtra2, 0xFFFF);
    SetWord(r.data(), lcrHidden, c.hidden ? 1 : 0);
    for (const char* t : {c.title, c.name, ""}) r.insert(r.end(), t, t + strlen(t) + 1);
    b.insert(b.end(), r.begin(), r.end());
  }
  return b;
}

[[maybe_unused]] std::vector<BYTE> ItemTag(HITEM item, BYTE tag) {
  WORD n = 0;
  const BYTE* p = AttrFindInDoc(DocGetCurrent(), item, tag, &n);
  return p ? std::vector<BYTE>(p, p + n) : std::vector<BYTE>();
}

}  // namespace
