// The wildcard match: stars that take nothing or a run, question marks, letters without case,
// and the back-tracking a first wrong guess needs.
#include "platform/vantor/text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Wildcard, MatchesAsAWhole) {
  struct Case { const char* pattern; const char* text; BOOL match; };
  const Case cases[] = {
      {"", "", TRUE},           {"", "a", FALSE},         {"*", "", TRUE},
      {"*", "frmCustomer", TRUE}, {"frm*", "frmCustomer", TRUE}, {"FRM*", "frmCustomer", TRUE},
      {"*mer", "frmCustomer", TRUE}, {"*cust*", "frmCustomer", TRUE}, {"frm", "frmCustomer", FALSE},
      {"?rm*", "frmCustomer", TRUE}, {"??", "a", FALSE},     {"a?c", "abc", TRUE},
      {"a?c", "ac", FALSE},     {"*a*b", "xaxxb", TRUE},  {"*a*b", "xaxxbx", FALSE},
      {"a*b*c", "abbbc", TRUE}, {"a*b*c", "acb", FALSE},  {"**x", "x", TRUE},
      {"lib: *", "lib: Beep", TRUE}, {"*:*", "Twice", FALSE},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TxtWildcardMatch(c.pattern, c.text), c.match) << c.pattern << " / " << c.text;
}

TEST(Wildcard, ManyStarsStayQuick) {
  // A pattern that makes naive recursion explode: it must still answer (and say no).
  std::string text(5000, 'a'), pattern;
  for (int i = 0; i < 40; i++) pattern += "*a";
  pattern += "b";
  EXPECT_FALSE(TxtWildcardMatch(pattern.c_str(), text.c_str()));
  EXPECT_FALSE(TxtWildcardMatch(nullptr, "a"));
}

}  // namespace
