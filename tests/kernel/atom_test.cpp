// Atoms: case-insensitive names with use counts, integer atoms, the separate local table.
#include "ktest.h"

namespace {

TEST(Atoms, NamesCountsAndIntegers) {
  ATOM a = GlobalAddAtom("Fdx:OutlFrame");
  ASSERT_GE(a, 0xC000);
  EXPECT_EQ(GlobalAddAtom("FDX:OUTLFRAME"), a);      // same name, any case: one atom, two uses
  EXPECT_EQ(GlobalFindAtom("fdx:outlframe"), a);
  char name[64];
  EXPECT_EQ(GlobalGetAtomName(a, name, sizeof name), 13u);
  EXPECT_STREQ(name, "Fdx:OutlFrame");               // the first spelling is kept
  EXPECT_EQ(GlobalDeleteAtom(a), 0);
  EXPECT_EQ(GlobalFindAtom("Fdx:OutlFrame"), a);     // one use left
  EXPECT_EQ(GlobalDeleteAtom(a), 0);
  EXPECT_EQ(GlobalFindAtom("Fdx:OutlFrame"), 0);
  EXPECT_EQ(GlobalDeleteAtom(a), a);                 // no longer in the table
  EXPECT_EQ(GlobalGetAtomName(a, name, sizeof name), 0u);

  struct Case {
    const char* name;
    LPCSTR text;
    ATOM atom;
  };
  const Case kInts[] = {
      {"hash digits", "#123", 123},
      {"MAKEINTATOM", MAKEINTATOM(456), 456},
      {"largest", "#49151", 0xBFFF},
      {"too large", "#49152", 0},
  };
  for (const Case& c : kInts) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GlobalAddAtom(c.text), c.atom);
    EXPECT_EQ(GlobalFindAtom(c.text), c.atom);
  }
  EXPECT_EQ(GlobalGetAtomName(123, name, sizeof name), 4u);
  EXPECT_STREQ(name, "#123");
  EXPECT_EQ(GlobalAddAtom(""), 0);
  EXPECT_EQ(GlobalAddAtom(std::string(256, 'x').c_str()), 0);
  EXPECT_NE(GlobalAddAtom("#12a"), 0);               // not all digits: an ordinary name

  ATOM local = AddAtom("OnlyLocal");
  EXPECT_NE(local, 0);
  EXPECT_EQ(GlobalFindAtom("OnlyLocal"), 0);
  EXPECT_EQ(FindAtom("onlylocal"), local);
  GetAtomName(local, name, 5);
  EXPECT_STREQ(name, "Only");                        // cut to the buffer
  EXPECT_EQ(DeleteAtom(local), 0);
}

}  // namespace
