// Contexts, items and expressions through the C interface: handles, generated names, list
// order and lookups, removal, the use tests, renaming and deleting items, and copies.
#include "xeltest.h"

#include <vector>

using namespace xeltest;

namespace {

using Context = Host;

std::string Name(HEC hec, HEXP h) {
  char buf[80];
  XELGETEXPRESSIONNAME(hec, h, sizeof buf, buf);
  return buf;
}
// The buffer takes 199 characters and the terminator, so a longer text would come back cut, as the
// list-order test shows with a 4-byte buffer.
std::string Text(HEC hec, HEXP h) {
  char buf[200];
  XELGETEXPRESSIONTEXT(hec, h, sizeof buf, buf);
  return buf;
}

// The neutral answer differs by call: counts and lengths give 0 and the data type gives -1.
// Destroying context 0 reports 1, while destroying an unknown expression reports 0.
TEST_F(Context, UnknownHandlesGiveZero) {
  EXPECT_EQ(XELGETEXPRESSIONCOUNT(0x4242), 0);
  EXPECT_EQ(XELDESTROYEC(0), 1);
  EXPECT_EQ(XELGETEXPRESSIONTEXTLENGTH(hec, 0x4242), 0);
  EXPECT_EQ(XELGETEXPRESSIONDATATYPE(hec, 0x4242), -1);
  EXPECT_EQ(XELDESTROYEXP(hec, 0x4242), 0);
  // A second context is used so that the fixture's own hec stays alive while this one is
  // destroyed.
  HEC other = XELCREATEEC(0, Resolver, nullptr, 0);
  HEXP h = XELPARSESTRING(other, "1", nullptr, nullptr, nullptr);
  ASSERT_NE(h, 0);
  XELDESTROYEC(other);
  // the destroyed context and its expression are gone, not dangling
  EXPECT_EQ(XELGETEXPRESSIONCOUNT(other), 0);
  EXPECT_EQ(XELGETEXPRESSIONTEXTLENGTH(other, h), 0);
  // The output buffer is a valid one, so the refusal can only come from the dead handles.
  char buf[8] = "x";
  EXPECT_FALSE(XELEVALUATEEXPRESSION(other, h, sizeof buf, buf));
}

// Generated names take the lowest free number per kind. Formula1 is in use and Formula2 belongs to
// a function, so the third name asked for is Formula3.
TEST_F(Context, GeneratedNames) {
  HEXP f1 = Parse("1");
  EXPECT_EQ(Name(hec, f1), "Formula1");
  XELITEM fn = Item(XEL_KIND_FUNCTION, XEL_NUMBER, "Formula2");
  ASSERT_TRUE(XELADDEXPRESSIONITEM(hec, &fn));
  HEXP f3 = Parse("2");
  EXPECT_EQ(Name(hec, f3), "Formula3");   // Formula2 is a function's name
  // Whether a name counts as generated is judged by its form, not by who gave it: Formula12 is
  // given here by hand and still counts, while the trailing letter rules out Formula1a.
  HEXP f12 = Parse("3", "Formula12");
  HEXP odd = Parse("3", "Formula1a");
  HEXP range = Parse("4", "Range1");
  EXPECT_EQ(XELISEXPNAMEGENERATED(hec, f12), 1);
  EXPECT_EQ(XELISEXPNAMEGENERATED(hec, odd), 0);
  EXPECT_EQ(XELISEXPNAMEGENERATED(hec, range), 0);
  // This starts a fresh context: Range1 was taken above, yet the first range below receives that
  // name again.
  Open(XEL_RANGES);
  EXPECT_EQ(Name(hec, Parse("1 AND 2")), "Range1");
  EXPECT_EQ(Name(hec, Parse("1, 2")), "Set1");
  // The last argument picks the kind asked about: 1 for a set, 2 for a range.
  EXPECT_EQ(XELISEXPRANGE(hec, XELHEXPFROMNAME(hec, "Set1"), 1), 1);
  EXPECT_EQ(XELISEXPRANGE(hec, XELHEXPFROMNAME(hec, "Range1"), 2), 1);
}

TEST_F(Context, ListOrderLookupsAndCopiesOut) {
  HEXP a = Parse("N + 1", "A");
  HEXP b = Parse("'text'", "B");
  HEXP c = Parse("N", "C");
  EXPECT_EQ(XELGETEXPRESSIONCOUNT(hec), 3);
  EXPECT_EQ(XELGETEXPRESSIONORDINAL(hec, c), 2);
  EXPECT_EQ(XELHEXPFROMORDINAL(hec, 1), b);
  EXPECT_EQ(XELHEXPFROMORDINAL(hec, 3), 0);
  EXPECT_EQ(XELHEXPFROMNAME(hec, "a"), 0);   // names compare case-sensitively
  EXPECT_EQ(XELHEXPFROMNAME(hec, "A"), a);
  // Four bytes hold three characters and the terminator, so "N + 1" is cut to "N +". The returned
  // 4 counts the terminator.
  char buf[4];
  EXPECT_EQ(XELGETEXPRESSIONTEXT(hec, a, sizeof buf, buf), 4);
  EXPECT_STREQ(buf, "N +");
  EXPECT_EQ(XELISEXPRESSIONSIMPLE(hec, b), 1);
  EXPECT_EQ(XELISEXPRESSIONSIMPLE(hec, a), 0);
  EXPECT_EQ(XELISEXPRESSIONSIMPLEINPUT(hec, c), 1);
  EXPECT_EQ(XELGETSIMPLEINPUTSUBCLASS(hec, a), -1);
  EXPECT_EQ(XELGETEXPRESSIONDATATYPE(hec, b), XEL_STRING);
  // Removing B closes the gap and C moves from ordinal 2 to 1, so an ordinal must not be kept
  // across a removal.
  EXPECT_TRUE(XELDESTROYEXP(hec, b));
  EXPECT_EQ(XELHEXPFROMORDINAL(hec, 1), c);
  std::vector<int> seen;
  // The enumeration takes a plain function pointer, so the lambda cannot capture the vector and
  // reaches it through a static pointer instead.
  static std::vector<int>* sink;
  sink = &seen;
  EXPECT_EQ(XELENUMEXPRESSIONS(hec, [](HEC, HEXP, int pos) { sink->push_back(pos); return 1; }), 1);
  EXPECT_EQ(seen, (std::vector<int>{0, 1}));
}

TEST_F(Context, UseTestsAndProtectedFormulas) {
  // Sum is only parsed and asked about here, never evaluated, so the item needs no working
  // implementation.
  XELITEM agg = Item(XEL_KIND_FUNCTION, XEL_NUMBER, "Sum");
  agg.paramCount = 1;
  agg.params[0] = {1, XEL_NUMBER, 0};
  ASSERT_TRUE(XELADDEXPRESSIONITEM(hec, &agg));
  HEXP tax = Parse("N * 0.2", "Tax");
  HEXP total = Parse("Tax() + Sum(M)", "Total");
  ASSERT_NE(total, 0);
  EXPECT_TRUE(XELISITEMUSED(hec, total, XEL_KIND_INPUT, "N"));   // through Tax
  EXPECT_TRUE(XELISITEMUSED(hec, total, XEL_KIND_FORMULA, "Tax"));
  EXPECT_TRUE(XELISITEMUSED(hec, total, XEL_KIND_FUNCTION, "Sum"));
  EXPECT_TRUE(XELISITEMUSED(hec, total, XEL_KIND_INPUT, "M"));   // inside a call too
  HEXP nested = Parse("StrLeft(StrUpper('a'), 1)", "Nested");
  ASSERT_NE(nested, 0);
  EXPECT_TRUE(XELISITEMUSED(hec, nested, XEL_KIND_FUNCTION, "StrLeft"));
  EXPECT_TRUE(XELISITEMUSED(hec, nested, XEL_KIND_FUNCTION, "StrUpper"));   // below a call too
  // Nested has to go before the count of 2 is checked further down.
  XELDESTROYEXP(hec, nested);
  EXPECT_TRUE(XELISAGGREGATEUSED(hec, total));
  EXPECT_FALSE(XELISAGGREGATEUSED(hec, tax));
  EXPECT_TRUE(XELISITEMAGGREGATE(hec, 0, "Sum"));
  EXPECT_TRUE(XELISFUNCTIONVARIABLEUSED(hec, total, "Sum", "M"));
  EXPECT_TRUE(XELISNAMEDFORMULAUSED(hec, "Tax"));
  EXPECT_TRUE(XELISITEMUSEDINCOMPLEX(hec, "N"));
  // A formula that another one names cannot be destroyed. Total has to go first, after which the
  // same call on Tax succeeds.
  EXPECT_EQ(XELDESTROYEXP(hec, tax), 0);   // Total names it
  EXPECT_EQ(XELGETEXPRESSIONCOUNT(hec), 2);
  EXPECT_EQ(XELDESTROYEXP(hec, total), 1);
  EXPECT_EQ(XELDESTROYEXP(hec, tax), 1);
}

TEST_F(Context, RenameRewritesOnlyNames) {
  // One name is the beginning of the other, so a plain text replacement would wrongly turn
  // SalesTax into RevenueTax.
  XELITEM sales = Item(XEL_KIND_INPUT, XEL_NUMBER, "Sales");
  XELITEM tax = Item(XEL_KIND_INPUT, XEL_NUMBER, "SalesTax");
  ASSERT_TRUE(XELADDEXPRESSIONITEM(hec, &sales));
  ASSERT_TRUE(XELADDEXPRESSIONITEM(hec, &tax));
  HEXP h = Parse("Sales*2+SalesTax");
  // The quoted 'Sales' is a string constant and must survive the renaming; only the input after
  // the plus sign changes.
  HEXP s = Parse("StrLength('Sales') + Sales");
  XELRENAMEEXPRESSIONITEM(hec, 1, "Sales", "Revenue");
  EXPECT_EQ(Text(hec, h), "Revenue*2+SalesTax");
  EXPECT_EQ(Text(hec, s), "StrLength('Sales') + Revenue");
  // The renamed formula gives 5 * 2 + 1 = 11, which shows that evaluation asks for the input under
  // its new name.
  Set("Revenue", XEL_NUMBER, "5");
  Set("SalesTax", XEL_NUMBER, "1");
  BYTE v[16];
  ASSERT_TRUE(XELEVALUATEEXPRESSION(hec, h, sizeof v, v));
  EXPECT_EQ(NumberText(v), "11");
  // A new name of 65 characters is refused, and the formula texts must then stay as they were.
  std::string longName(65, 'x');
  EXPECT_EQ(XELRENAMEEXPRESSIONITEM(hec, 1, "Revenue", longName.c_str()), 0);
  EXPECT_EQ(Text(hec, h), "Revenue*2+SalesTax");
  // a renamed function keeps its calls working
  XELRENAMEEXPRESSIONITEM(hec, 0, "StrLength", "Len");
  EXPECT_EQ(Text(hec, s), "Len('Sales') + Revenue");
  // The length of 'Sales' is 5 and Revenue is still 5, hence 10.
  ASSERT_TRUE(XELEVALUATEEXPRESSION(hec, s, sizeof v, v));
  EXPECT_EQ(NumberText(v), "10");
}

std::vector<HEXP> g_asked;
// The callback removes the formula itself and passes on the outcome, so a refused removal also
// counts as a refusal to delete the item.
int AllowAndRemove(HEC hec, HEXP h, XELHITEM) {
  g_asked.push_back(h);
  return XELDESTROYEXP(hec, h);
}
int Refuse(HEC, HEXP h, XELHITEM) {
  g_asked.push_back(h);
  return 0;
}

TEST_F(Context, DeletingAnItemRemovesItsUsersUsersFirst) {
  // User reaches N only through Base. It must be asked about first, because Base cannot be
  // destroyed while User names it.
  HEXP base = Parse("N + 1", "Base");
  HEXP user = Parse("Base() * 2", "User");
  Parse("M", "Other");
  g_asked.clear();
  EXPECT_EQ(XELDELETEEXPITEM(hec, 1, "N", Refuse), 0);
  // The first refusal ends the deletion: Base is never asked about and all three formulas remain.
  EXPECT_EQ(g_asked, (std::vector<HEXP>{user}));
  EXPECT_EQ(XELGETEXPRESSIONCOUNT(hec), 3);
  g_asked.clear();
  EXPECT_EQ(XELDELETEEXPITEM(hec, 1, "N", AllowAndRemove), 1);
  EXPECT_EQ(g_asked, (std::vector<HEXP>{user, base}));
  EXPECT_EQ(XELGETEXPRESSIONCOUNT(hec), 1);
  XELERRORINFO e;
  EXPECT_EQ(Parse("N", nullptr, &e), 0);
  EXPECT_EQ(e.code, 102);
  // This variant deletes the item although Other still uses it. The second call finds no M and
  // gives 0.
  EXPECT_NE(XELDELEXPITEMNOCHECK(hec, 1, "M"), 0);
  EXPECT_EQ(XELDELEXPITEMNOCHECK(hec, 1, "M"), 0);
}

TEST_F(Context, CopyKeepsFormulasThatNameLaterOnes) {
  // First begins as a constant and is then replaced in place, which is how a formula at ordinal 0
  // comes to name one at ordinal 1. Copying strictly in list order would meet Later() before it
  // exists.
  HEXP first = Parse("1", "First");
  Parse("N * 2", "Later");
  int16_t type;
  XELERRORINFO e;
  ASSERT_EQ(XELPARSEFORMULA(hec, first, "Later() + 1", "First", &e, &type), first) << e.code;
  XELSETUSERLONG(hec, 77);
  HEC copy = XELCOPYEC(hec);
  ASSERT_NE(copy, 0);
  EXPECT_EQ(XELGETUSERLONG(copy), 77);
  ASSERT_EQ(XELGETEXPRESSIONCOUNT(copy), 2);
  EXPECT_EQ(Name(copy, XELHEXPFROMORDINAL(copy, 0)), "First");
  EXPECT_EQ(Text(copy, XELHEXPFROMORDINAL(copy, 0)), "Later() + 1");
  // The copy asks the same resolver, so a value set after copying reaches it: 4 * 2 + 1 = 9.
  Set("N", XEL_NUMBER, "4");
  BYTE v[16];
  ASSERT_TRUE(XELEVALUATEEXPRESSION(copy, XELHEXPFROMORDINAL(copy, 0), sizeof v, v));
  EXPECT_EQ(NumberText(v), "9");
  XELDESTROYEC(copy);
}

TEST_F(Context, ReplacingAFormulaCannotMakeACycle) {
  HEXP a = Parse("N", "A");
  HEXP b = Parse("A() + 1", "B");
  int16_t type;
  XELERRORINFO e;
  // B already uses A, so letting A use B would close a loop. The replacement fails with 125 and A
  // keeps its old text.
  EXPECT_EQ(XELPARSEFORMULA(hec, a, "B() * 2", "A", &e, &type), 0);
  EXPECT_EQ(e.code, 125);
  EXPECT_EQ(Text(hec, a), "N");
  // renaming A leaves B naming a formula that no longer exists: no value, no fault
  ASSERT_EQ(XELPARSEFORMULA(hec, a, "N", "A2", &e, &type), a);
  BYTE v[16];
  EXPECT_FALSE(XELEVALUATEEXPRESSION(hec, b, sizeof v, v));
  EXPECT_FALSE(XELISITEMUSED(hec, b, XEL_KIND_INPUT, "N"));
}

std::string g_renamedFrom, g_renamedTo;
TEST_F(Context, RenameCallbackOnReplace) {
  // The fixture's context has no rename callback, so it is replaced by one that has, kept in the
  // same variable for the rest of the fixture to use.
  XELDESTROYEC(hec);
  hec = XELCREATEEC(0, Resolver, [](HEC, const char* from, const char* to) {
    g_renamedFrom = from;
    g_renamedTo = to;
  }, 0);
  HEXP h = Parse("1", "Old");
  int16_t type;
  XELERRORINFO e;
  ASSERT_EQ(XELPARSEFORMULA(hec, h, "2", "New", &e, &type), h);
  EXPECT_EQ(g_renamedFrom, "Old");
  EXPECT_EQ(g_renamedTo, "New");
  HEXP clone = XELCLONEEXPRESSION(hec, h, "New", &type);
  EXPECT_EQ(Name(hec, clone), "Formula1");   // the given name is taken
}

}  // namespace
