// Classes read from text: once Global Declarations is complete the class inheritance is applied,
// so that derived classes show what their bases give them, and the outline goes through
// writer -> reader -> writer unchanged.
#include "outline/inherit.h"
#include "tests/textoutline/textoutline_fixture.h"

namespace {

std::string Text(HITEM item, WORD type) {
  WORD len = 0;
  const char* t = AttrGetItemValueText(item, type, FALSE, &len);
  return t ? std::string(t, len) : std::string();
}

class ReadClasses : public TextOutline {
 protected:
  HITEM ClassDef(HITEM app, WORD type, const char* name, const char* base) {
    HITEM defs = OutlFindPath(app, {ITYP_Globals, ITYP_ClassDefines, 0});
    HITEM c = Insert(defs, type, name);
    if (base) Insert(OutlFindChild(c, ITYP_DerivedFrom, FALSE), ITYP_BaseClassRef, base);
    return c;
  }
};

TEST_F(ReadClasses, BaseValuesReachDerivedClassesAndWindows) {
  HITEM app = NewApp("classes");
  HITEM base = ClassDef(app, ITYP_ClassFormWindow, "clsBase", nullptr);
  ClassDef(app, ITYP_ClassFormWindow, "clsDerived", "clsBase");
  HITEM form = Insert(app, ITYP_FormWindow, "frmPlain");
  ASSERT_TRUE(OutlSetItemClass(form, "clsDerived"));
  ASSERT_TRUE(AttrSetValueText(base, ITYP_BkgdColor, "Red", 0, FALSE));
  std::string text = Write(TRUE);
  for (BOOL indented : {TRUE, FALSE}) {
    SCOPED_TRACE(indented ? "indented" : "text form");
    std::string written = Write(indented);
    ASSERT_NE(Read(written), 0);
    HITEM readApp = OutlGetFirstChildRaw(OutlDocRoot());
    HITEM defs = OutlFindPath(readApp, {ITYP_Globals, ITYP_ClassDefines, 0});
    HITEM readBase = OutlGetFirstChild(defs);
    HITEM derived = OutlGetNextSibling(readBase);
    EXPECT_EQ(Text(readBase, ITYP_BkgdColor), "Red");
    EXPECT_EQ(Text(derived, ITYP_BkgdColor), "Red");
    EXPECT_TRUE(AttrIsMarkBit(derived, ITYP_BkgdColor));   // supplied by its base
    EXPECT_EQ(Write(TRUE), text);
  }
}

}  // namespace
