// The serialised context block: sizes, the written layout (pinned by golden bytes), save ->
// load -> save, hand-built blocks of the older versions, formulas that name later ones, and
// refusal of damaged blocks (truncated, trailing data, unknown version, refused strings)
// without anything half-loaded.
#include "xeltest.h"

#include <cstring>
#include <map>
#include <vector>

using namespace xeltest;

namespace {

using Bytes = std::vector<uint8_t>;

void Put(Bytes* b, const std::string& s) {
  b->insert(b->end(), s.begin(), s.end());
  b->push_back(0);
}
void PutWord(Bytes* b, uint16_t w) {
  b->push_back((uint8_t)(w & 0xFF));
  b->push_back((uint8_t)(w >> 8));
}
// An input-item entry: a record of `size` bytes with the name at 12 in a field of nameField
// bytes, the type at 2 and the kind at 0, then the extra string.
void PutItem(Bytes* b, int size, int nameField, const std::string& name, int type,
             const std::string& extra, int kind = 1) {
  Bytes rec(size, 0);
  rec[0] = (uint8_t)kind;
  rec[2] = (uint8_t)type;
  for (size_t i = 0; i < name.size() && (int)i < nameField; i++) rec[12 + i] = (uint8_t)name[i];
  b->insert(b->end(), rec.begin(), rec.end());
  Put(b, extra);
}

// A block of the given version up to its sections: the version byte and 20 empty strings.
Bytes Head(uint8_t version) {
  Bytes b = {version};
  b.insert(b.end(), 20, 0);
  return b;
}

Bytes Save(HEC hec) {
  uint32_t n = XELGETECBLOCKSIZE(hec, 1);
  Bytes b(n + 8, 0xEE);
  uint32_t written = XELGETECBLOCK(hec, n, b.data());
  EXPECT_EQ(written, n);
  b.resize(written);
  return b;
}

int InputCount(HEC hec) {
  static int count;
  count = 0;
  XELENUMEXPITEMS(hec, XEL_KIND_INPUT, [](HEC, const char*, uint16_t, uint16_t) {
    count++;
    return 1;
  }, 0, 0);
  return count;
}

std::vector<std::string> Formulas(HEC hec) {
  std::vector<std::string> out;
  for (int i = 0; i < XELGETEXPRESSIONCOUNT(hec); i++) {
    char name[80], text[200];
    HEXP h = XELHEXPFROMORDINAL(hec, i);
    XELGETEXPRESSIONNAME(hec, h, sizeof name, name);
    XELGETEXPRESSIONTEXT(hec, h, sizeof text, text);
    out.push_back(std::string(name) + "=" + text);
  }
  return out;
}

class Block : public Host {
 protected:
  HEC Fresh() {
    HEC h = XELCREATEEC(0, Resolver, nullptr, 0);
    FUNDEFINEFUNCTIONS(h);
    opened.push_back(h);
    return h;
  }
  void TearDown() override {
    for (HEC h : opened) XELDESTROYEC(h);
    Host::TearDown();
  }
  std::vector<HEC> opened;

  // A context with operator strings, two input items and formulas, Total naming Tax.
  HEC Filled() {
    HEC h = Fresh();
    XELSETOPERATORCALLBACK(h, 0, 0, "plus-number");
    XELSETOPERATORCALLBACK(h, 4, 2, "concat-string");
    XELITEM a = Item(XEL_KIND_INPUT, XEL_NUMBER, "Price", "input:price");
    XELITEM b = Item(XEL_KIND_INPUT, XEL_STRING, "Label", "input:label");
    b.repeat = 3;
    EXPECT_TRUE(XELADDEXPRESSIONITEM(h, &a));
    EXPECT_TRUE(XELADDEXPRESSIONITEM(h, &b));
    EXPECT_NE(XELPARSESTRING(h, "Price * 0.2", "Tax", nullptr, nullptr), 0);
    EXPECT_NE(XELPARSESTRING(h, "Price + Tax()", "Total", nullptr, nullptr), 0);
    EXPECT_NE(XELPARSESTRING(h, "StrLeft(Label, 2) || 'x'", nullptr, nullptr, nullptr), 0);
    return h;
  }
};

TEST_F(Block, EmptyContextWritesVersionAndTwentyEmptyStrings) {
  HEC h = Fresh();
  EXPECT_EQ(XELGETECBLOCKSIZE(h, 1), 21u);
  Bytes b = Save(h);
  Bytes expected(21, 0);
  expected[0] = 3;
  EXPECT_EQ(b, expected);
  EXPECT_EQ(XELGETECBLOCKSIZE(0, 1), 1u);
}

TEST_F(Block, OperatorStringsFollowTheRecordOrderNotTheGroupNumbers) {
  HEC h = Fresh();
  ASSERT_EQ(XELSETOPERATORCALLBACK(h, 2, 0, "DIV"), 1);   // group 2 is '/'
  ASSERT_EQ(XELSETOPERATORCALLBACK(h, 3, 1, "MUL"), 1);   // group 3 is '*'
  const uint8_t kGolden[] = {3,                                     // version
                             0, 0, 0, 0,                            // '+' slots 0-3
                             0, 0, 0, 0,                            // '-'
                             0, 'M', 'U', 'L', 0, 0, 0,             // '*': slot 1
                             'D', 'I', 'V', 0, 0, 0, 0,             // '/': slot 0
                             0, 0, 0, 0};                           // '||'
  EXPECT_EQ(Save(h), Bytes(kGolden, kGolden + sizeof kGolden));
  HEC back = Fresh();
  ASSERT_EQ(XELSETECCONTENTS(back, sizeof kGolden, kGolden, 1, nullptr), 1);
  EXPECT_EQ(Save(back), Bytes(kGolden, kGolden + sizeof kGolden));
  // group 3 permits '*' for strings, not '/'
  HEC strings = Fresh();
  ASSERT_EQ(XELSETOPERATORCALLBACK(strings, 3, 2, "MUL"), 1);
  EXPECT_NE(XELPARSESTRING(strings, "'a' * 'b'", nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(XELPARSESTRING(strings, "'a' / 'b'", nullptr, nullptr, nullptr), 0);
}

TEST_F(Block, SaveLoadSaveIsByteIdentical) {
  HEC src = Filled();
  Bytes first = Save(src);
  HEC dst = Fresh();
  ASSERT_EQ(XELSETECCONTENTS(dst, (uint32_t)first.size(), first.data(), 1, nullptr), 1);
  EXPECT_EQ(Formulas(dst), Formulas(src));
  EXPECT_EQ(Save(dst), first);
  // without expressions only the strings and items come in
  HEC items = Fresh();
  ASSERT_EQ(XELSETECCONTENTS(items, (uint32_t)first.size(), first.data(), 0, nullptr), 1);
  EXPECT_EQ(XELGETEXPRESSIONCOUNT(items), 0);
  EXPECT_EQ(InputCount(items), 2);
}

TEST_F(Block, FormulasThatNameLaterOnesLoadInBlockOrder) {
  Bytes b = Head(3);
  PutWord(&b, 250);
  PutWord(&b, 1);
  PutItem(&b, 85, 65, "Price", XEL_NUMBER, "input:price");
  PutWord(&b, 252);
  PutWord(&b, 3);
  Put(&b, "Price + Tax()");
  Put(&b, "Total");
  Put(&b, "Rate() * Price");
  Put(&b, "Tax");
  Put(&b, "0.2");
  Put(&b, "Rate");
  HEC h = Fresh();
  ASSERT_EQ(XELSETECCONTENTS(h, (uint32_t)b.size(), b.data(), 1, nullptr), 1);
  EXPECT_EQ(Formulas(h), (std::vector<std::string>{"Total=Price + Tax()", "Tax=Rate() * Price",
                                                    "Rate=0.2"}));
  EXPECT_EQ(Save(h), b);
}

TEST_F(Block, FormulasThatNameEachOtherAreRefused) {
  Bytes b = Head(3);
  PutWord(&b, 252);
  PutWord(&b, 3);
  Put(&b, "1");
  Put(&b, "One");
  Put(&b, "B() + 1");
  Put(&b, "A");
  Put(&b, "A() + 1");
  Put(&b, "B");
  HEC h = Fresh();
  static int reported;
  reported = 0;
  EXPECT_EQ(XELSETECCONTENTS(h, (uint32_t)b.size(), b.data(), 1,
                             [](HEC, const char*, const XELERRORINFO* e) {
                               reported = e->code;
                               return 0;
                             }),
            0);
  EXPECT_EQ(reported, 103);
  EXPECT_EQ(XELGETEXPRESSIONCOUNT(h), 0);   // One is not left behind
}

TEST_F(Block, OlderVersionsLoad) {
  // version 2: the 85-byte record; ReportAverage gives every input item its subclass
  XELITEM avg = Item(XEL_KIND_FUNCTION, XEL_NUMBER, "ReportAverage");
  avg.paramCount = 1;
  avg.params[0] = {1, XEL_NUMBER, 7};
  Bytes v2 = Head(2);
  PutWord(&v2, 250);
  PutWord(&v2, 1);
  PutItem(&v2, 85, 65, "Sales", XEL_NUMBER, "input:sales");
  PutWord(&v2, 252);
  PutWord(&v2, 1);
  Put(&v2, "Sales * 2");
  Put(&v2, "Double");
  HEC h2 = Fresh();
  ASSERT_TRUE(XELADDEXPRESSIONITEM(h2, &avg));
  ASSERT_EQ(XELSETECCONTENTS(h2, (uint32_t)v2.size(), v2.data(), 1, nullptr), 1);
  EXPECT_EQ(Formulas(h2), (std::vector<std::string>{"Double=Sales * 2"}));
  EXPECT_EQ(XELGETSIMPLEINPUTSUBCLASS(h2, XELPARSESTRING(h2, "Sales", "S1", nullptr, nullptr)), 7);

  // version 1: 60-byte entries with a 40-byte name
  Bytes v1 = {1};
  Put(&v1, "");
  Put(&v1, "plus");
  for (int i = 0; i < 18; i++) v1.push_back(0);
  PutWord(&v1, 250);
  PutWord(&v1, 1);
  PutItem(&v1, 60, 40, "Amount", XEL_NUMBER, "input:amount");
  PutWord(&v1, 252);
  PutWord(&v1, 1);
  Put(&v1, "Amount + 1");
  Put(&v1, "Next");
  HEC h1 = Fresh();
  ASSERT_EQ(XELSETECCONTENTS(h1, (uint32_t)v1.size(), v1.data(), 1, nullptr), 1);
  EXPECT_EQ(Formulas(h1), (std::vector<std::string>{"Next=Amount + 1"}));
  // written again as version 3, the operator string in slot '+' 1
  Bytes again = Save(h1);
  EXPECT_EQ(again[0], 3);
  EXPECT_EQ(std::string((const char*)&again[2]), "plus");

  // version 0: no version byte, 54-byte entries, a skipped section 251, keyword names
  Bytes v0;
  for (int i = 0; i < 20; i++) v0.push_back(0);
  PutWord(&v0, 250);
  PutWord(&v0, 1);
  PutItem(&v0, 54, 40, "Days", XEL_NUMBER, "input:days");
  PutWord(&v0, 251);
  PutWord(&v0, 1);
  Bytes old(54 + 6, 0);
  old[52] = 1;   // one parameter entry follows the record
  v0.insert(v0.end(), old.begin(), old.end());
  Put(&v0, "skipped");
  PutWord(&v0, 252);
  PutWord(&v0, 1);
  Put(&v0, "Days*2");
  Put(&v0, "Twice");
  HEC h0 = Fresh();
  ASSERT_EQ(XELSETECCONTENTS(h0, (uint32_t)v0.size(), v0.data(), 1, nullptr), 1);
  EXPECT_EQ(Formulas(h0), (std::vector<std::string>{"Twice=_Days*2"}));
}

TEST_F(Block, DamagedBlocksAreRefusedWithNothingLoaded) {
  HEC src = Filled();
  Bytes good = Save(src);
  // The pieces of the block: the version byte, the 20 strings, the item header and entries,
  // the formula header and entries. A block that ends after a complete piece holds what came
  // before; one that ends inside a piece is refused.
  struct Piece { size_t bytes; int items, formulas; };
  std::vector<Piece> pieces = {{1, 0, 0}, {12, 0, 0}};
  for (int i = 0; i < 17; i++) pieces.push_back({1, 0, 0});
  pieces.push_back({14, 0, 0});
  pieces.push_back({1, 0, 0});
  pieces.push_back({4, 0, 0});
  pieces.push_back({85 + 12, 1, 0});
  pieces.push_back({85 + 12, 2, 0});
  pieces.push_back({4, 2, 0});
  pieces.push_back({strlen("Price * 0.2") + strlen("Tax") + 2, 2, 1});
  pieces.push_back({strlen("Price + Tax()") + strlen("Total") + 2, 2, 2});
  pieces.push_back({strlen("StrLeft(Label, 2) || 'x'") + strlen("Formula1") + 2, 2, 3});
  std::map<size_t, Piece> ends;
  size_t at = 0;
  for (const Piece& p : pieces) ends[at += p.bytes] = p;
  ASSERT_EQ(at, good.size());
  for (size_t len = 1; len < good.size(); len++) {
    SCOPED_TRACE(len);
    HEC h = Fresh();
    int ok = XELSETECCONTENTS(h, (uint32_t)len, good.data(), 1, nullptr);
    auto end = ends.find(len);
    if (end != ends.end()) {
      EXPECT_EQ(ok, 1);
      EXPECT_EQ(InputCount(h), end->second.items);
      EXPECT_EQ(XELGETEXPRESSIONCOUNT(h), end->second.formulas);
    } else {
      EXPECT_EQ(ok, 0);
      EXPECT_EQ(XELGETEXPRESSIONCOUNT(h), 0);
      EXPECT_EQ(InputCount(h), 0);
      EXPECT_EQ(XELGETECBLOCKSIZE(h, 1), 21u);   // no operator string either
    }
    XELDESTROYEC(h);
    opened.pop_back();
  }
  HEC h = Fresh();
  Bytes trailing = good;
  trailing.push_back(0);
  EXPECT_EQ(XELSETECCONTENTS(h, (uint32_t)trailing.size(), trailing.data(), 1, nullptr), 0);
  Bytes version = good;
  version[0] = 4;
  EXPECT_EQ(XELSETECCONTENTS(h, (uint32_t)version.size(), version.data(), 1, nullptr), 0);
  EXPECT_EQ(XELSETECCONTENTS(h, 0, good.data(), 1, nullptr), 0);
  EXPECT_EQ(XELGETECBLOCKSIZE(h, 1), 21u);
}

TEST_F(Block, RefusedStringsAndFormulasUndoTheLoad) {
  Bytes b = Head(3);
  PutWord(&b, 250);
  PutWord(&b, 2);
  PutItem(&b, 85, 65, "Good", XEL_NUMBER, "input:good");
  PutItem(&b, 85, 65, "Bad", XEL_NUMBER, "refuse");
  HEC h = Fresh();
  EXPECT_EQ(XELSETECCONTENTS(h, (uint32_t)b.size(), b.data(), 1, nullptr), 0);
  EXPECT_EQ(InputCount(h), 0);

  Bytes f = Head(3);
  PutWord(&f, 252);
  PutWord(&f, 2);
  Put(&f, "1 + 1");
  Put(&f, "Fine");
  Put(&f, "1 +");
  Put(&f, "Broken");
  static std::string failedText;
  EXPECT_EQ(XELSETECCONTENTS(h, (uint32_t)f.size(), f.data(), 1,
                             [](HEC, const char* text, const XELERRORINFO*) {
                               failedText = text;
                               return 0;
                             }),
            0);
  EXPECT_EQ(failedText, "1 +");
  EXPECT_EQ(XELGETEXPRESSIONCOUNT(h), 0);
}

TEST_F(Block, NameFieldsAndKindsAreForced) {
  Bytes b = Head(3);
  PutWord(&b, 250);
  PutWord(&b, 1);
  PutItem(&b, 85, 65, std::string(65, 'n'), XEL_NUMBER, "input:n", /*kind=*/0);
  HEC h = Fresh();
  ASSERT_EQ(XELSETECCONTENTS(h, (uint32_t)b.size(), b.data(), 1, nullptr), 1);
  EXPECT_EQ(InputCount(h), 1);
  std::string name(64, 'n');
  EXPECT_NE(XELPARSESTRING(h, name.c_str(), nullptr, nullptr, nullptr), 0);
}

TEST_F(Block, ACutBlockHoldsTheFormulasThatFit) {
  HEC src = Filled();
  uint32_t full = XELGETECBLOCKSIZE(src, 1);
  Bytes b(full, 0);
  // room for the first formula only ("Price * 0.2", "Tax")
  uint32_t cut = full - (uint32_t)(strlen("Price + Tax()") + strlen("Total") + 2) -
                 (uint32_t)(strlen("StrLeft(Label, 2) || 'x'") + strlen("Formula1") + 2);
  uint32_t written = XELGETECBLOCK(src, cut + 3, b.data());
  EXPECT_EQ(written, cut);
  // The section count is the context's, not the number of formulas that fit.
  size_t header = cut - (strlen("Price * 0.2") + strlen("Tax") + 2) - 4;
  EXPECT_EQ(b[header] | b[header + 1] << 8, 252);
  EXPECT_EQ(b[header + 2] | b[header + 3] << 8, 3);
  HEC h = Fresh();
  ASSERT_EQ(XELSETECCONTENTS(h, written, b.data(), 1, nullptr), 1);
  EXPECT_EQ(Formulas(h), (std::vector<std::string>{"Tax=Price * 0.2"}));
}

// Hand-built blocks that end after a complete piece, before their counts are reached.
TEST_F(Block, BlocksEndingBeforeTheirCountsLoadWhatIsThere) {
  Bytes exprs = Head(3);
  PutWord(&exprs, 252);
  PutWord(&exprs, 3);
  Put(&exprs, "Power(2, 3)");
  Put(&exprs, "Eight");
  Put(&exprs, "StrLeft('ab', 1)");
  Put(&exprs, "A");
  HEC h = Fresh();
  ASSERT_EQ(XELSETECCONTENTS(h, (uint32_t)exprs.size(), exprs.data(), 1, nullptr), 1);
  EXPECT_EQ(Formulas(h), (std::vector<std::string>{"Eight=Power(2, 3)", "A=StrLeft('ab', 1)"}));

  Bytes items = Head(3);
  PutWord(&items, 250);
  PutWord(&items, 1);
  HEC g = Fresh();
  EXPECT_EQ(XELSETECCONTENTS(g, (uint32_t)items.size(), items.data(), 1, nullptr), 1);
  EXPECT_EQ(InputCount(g), 0);
}

}  // namespace
