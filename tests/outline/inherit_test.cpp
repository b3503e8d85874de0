// Class attribute inheritance: a base class change pushed down to derived classes and their
// windows (but not to a window with its own value), inherit texts, cycles among bases, unknown
// classes and labels inheriting their class's title.
#include <string>

#include "attr_fixture.h"
#include "outline/inherit.h"
#include "outline/notify.h"

namespace {

// Links class definitions and windows by class name, changes a value at one end of the chain and
// reads the effective value at the other. A change to a class travels to the classes that name it
// as a base and on to their windows, and stops where an item holds its own value. The tests check
// the resolved text, the text shown to the user and the inherited state, since these can differ
// for one attribute. Attaching a class and setting a value are separate steps, and their order
// decides what a window ends up with.
class Inherit : public AttrOutline {};

TEST_F(Inherit, BaseColorReachesDerivedClassesAndTheirWindows) {
  HITEM base = ClassDef(ITYP_ClassFormWindow, "clsBase");
  HITEM derived = ClassDef(ITYP_ClassFormWindow, "clsDerived", {"clsBase"});
  HITEM plain = Window(ITYP_FormWindow, "frmPlain");
  HITEM own = Window(ITYP_FormWindow, "frmOwn");
  HITEM other = Window(ITYP_FormWindow, "frmOther");
  ASSERT_TRUE(OutlSetItemClass(plain, "clsDerived"));
  ASSERT_TRUE(OutlSetItemClass(own, "clsDerived"));
  // Blue is set before the base changes, so the later push meets a window that already has its own
  // value.
  ASSERT_TRUE(AttrSetValueText(own, ITYP_BkgdColor, "Blue", 0, FALSE));
  EXPECT_FALSE(AttrIsInheritedForItem(HIWORD(own), LOWORD(own), ITYP_BkgdColor));
  EXPECT_TRUE(AttrIsInheritedForItem(HIWORD(plain), LOWORD(plain), ITYP_BkgdColor));

  // The colour has two levels to cross: clsBase to clsDerived, then clsDerived to the windows
  // attached to it.
  ASSERT_TRUE(AttrSetValueText(base, ITYP_BkgdColor, "Red", 0, FALSE));
  EXPECT_EQ(Text(derived, ITYP_BkgdColor), "Red");
  EXPECT_TRUE(AttrIsMarkBit(derived, ITYP_BkgdColor));   // supplied by a base
  EXPECT_EQ(Text(plain, ITYP_BkgdColor), "Red");
  EXPECT_EQ(Text(own, ITYP_BkgdColor), "Blue");
  // frmOther has the same type but no class, so it shows that the push follows class links and not
  // window types.
  EXPECT_EQ(Text(other, ITYP_BkgdColor), "Default");
  // The display text names the source of the value, while Text gives the resolved "Red".
  EXPECT_EQ(std::string(AttrGetDisplayText(plain, MAKELONG(1, ITYP_BkgdColor), nullptr, nullptr)),
            "Class Default");

  // "Class Default" gives an own value back to the class.
  ASSERT_TRUE(AttrSetValueText(own, ITYP_BkgdColor, "Class Default", 0, FALSE));
  // Nothing is written to a class here: giving up Blue must fetch Red again through clsDerived.
  EXPECT_EQ(Text(own, ITYP_BkgdColor), "Red");
  EXPECT_TRUE(AttrIsInheritedForItem(HIWORD(own), LOWORD(own), ITYP_BkgdColor));
}

TEST_F(Inherit, TextsInheritWhenEmpty) {
  HITEM cls = ClassDef(ITYP_ClassFormWindow, "clsTitled");
  ASSERT_TRUE(AttrSetValueText(cls, ITYP_WindowTitle, "From the class", 0, FALSE));
  HITEM form = Window(ITYP_FormWindow, "frmTitled");
  ASSERT_TRUE(OutlSetItemClass(form, "clsTitled"));
  EXPECT_EQ(Text(form, ITYP_WindowTitle), "From the class");
  ASSERT_TRUE(AttrSetValueText(form, ITYP_WindowTitle, "Mine", 0, FALSE));
  EXPECT_EQ(Text(form, ITYP_WindowTitle), "Mine");
  // For a text, the empty string plays the part that "Class Default" plays for a colour: it drops
  // the own value and brings the class's text back.
  ASSERT_TRUE(AttrSetValueText(form, ITYP_WindowTitle, "", 0, FALSE));
  EXPECT_EQ(Text(form, ITYP_WindowTitle), "From the class");
  EXPECT_EQ(std::string(AttrGetDisplayText(form, MAKELONG(1, ITYP_WindowTitle), nullptr, nullptr)),
            "(class default)");
}

TEST_F(Inherit, CyclicBasesAreHandledOnce) {
  // clsB does not exist yet when clsA names it; the loop closes once the next line defines it.
  HITEM a = ClassDef(ITYP_ClassFormWindow, "clsA", {"clsB"});
  HITEM b = ClassDef(ITYP_ClassFormWindow, "clsB", {"clsA"});
  HITEM form = Window(ITYP_FormWindow, "frmCycle");
  ASSERT_TRUE(OutlSetItemClass(form, "clsB"));
  EXPECT_TRUE(AttrInheritAllClasses(0));
  // Green goes from clsA to clsB and on to the form; clsB's derived class is clsA again, where the
  // push has to stop.
  ASSERT_TRUE(AttrSetValueText(a, ITYP_BkgdColor, "Green", 0, FALSE));   // pushes down, ends
  EXPECT_EQ(Text(b, ITYP_BkgdColor), "Green");
  EXPECT_EQ(Text(form, ITYP_BkgdColor), "Green");
  EXPECT_TRUE(AttrInheritToDerived(b, 0, 0));
  EXPECT_EQ(Text(a, ITYP_BkgdColor), "Green");   // A's own value stays

  // The list records the classes already visited. The caller creates it and frees it, and the
  // entries stand in visiting order, so clsA comes before its base clsB.
  OUTLITEMLIST list = OutlItemListNew();
  ASSERT_NE(list, 0);
  EXPECT_TRUE(AttrInheritClass(a, list));
  EXPECT_EQ(OutlItemListCount(list), 2);          // each class once
  EXPECT_EQ(AttrVisitedEntry(list, 0), a);
  EXPECT_EQ(AttrVisitedEntry(list, 1), b);
  OutlItemListFree(list);
}

TEST_F(Inherit, UnknownOrWrongClassGivesDefaults) {
  ClassDef(ITYP_ClassDialogBox, "clsDialog");
  struct Case { const char* name; const char* cls; };
  const Case kCases[] = {{"no such class", "clsMissing"}, {"a class of another kind", "clsDialog"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    HITEM form = Window(ITYP_FormWindow, "frmLost");
    // Both values are set before the class is assigned, so the checks below show that an unusable
    // class also drops what the window had of its own.
    ASSERT_TRUE(AttrSetValueText(form, ITYP_BkgdColor, "Red", 0, FALSE));
    ASSERT_TRUE(AttrSetValueText(form, ITYP_WindowTitle, "Own title", 0, FALSE));
    ASSERT_TRUE(OutlSetItemClass(form, c.cls));
    EXPECT_EQ(Text(form, ITYP_BkgdColor), "Default");
    EXPECT_EQ(Text(form, ITYP_WindowTitle), "");
    // The name stays as typed, even though no usable class answers to it.
    EXPECT_EQ(Text(form, ITYP_ClassName), c.cls);
  }
}

TEST_F(Inherit, LabelsKeepTheirInheritedBitInTheClassSlot) {
  ClassDef(ITYP_ClassBkgdText, "clsLabel");   // a label class: it has no Title: to give
  HITEM form = Window(ITYP_FormWindow, "frmLabels");
  HITEM label = Insert(OutlFindChild(form, ITYP_FormContents, FALSE), ITYP_BkgdText, "Own");
  ASSERT_TRUE(OutlSetItemClass(label, "clsLabel"));
  EXPECT_TRUE(AttrIsClassSlot(label, ATTR_OWN));
  ASSERT_TRUE(AttrSetValueText(label, ATTR_OWN, "", 0, FALSE));
  EXPECT_TRUE(AttrIsInheritedForItem(HIWORD(label), LOWORD(label), ATTR_OWN));
  // The label's inherited state sits in its class name slot, so clearing the text must set the bit
  // there.
  EXPECT_TRUE(AttrIsInheritedBit(label, ITYP_ClassName));
  EXPECT_EQ(Text(label, ATTR_OWN), "");
  ASSERT_TRUE(AttrSetValueText(label, ATTR_OWN, "Typed", 0, FALSE));
  EXPECT_FALSE(AttrIsInheritedForItem(HIWORD(label), LOWORD(label), ATTR_OWN));
  EXPECT_EQ(Text(label, ATTR_OWN), "Typed");
  // Taking the bit away again must leave the class name in the same slot intact.
  EXPECT_EQ(Text(label, ITYP_ClassName), "clsLabel");
}

TEST_F(Inherit, DefaultClassesOfNewWindows) {
  HITEM cls = ClassDef(ITYP_ClassFormWindow, "clsDefault");
  ASSERT_TRUE(AttrSetValueText(cls, ITYP_BkgdColor, "Gray", 0, FALSE));
  char name[64];
  BOOL none = FALSE;
  // Having no default is not a failure: the call still returns TRUE and reports the absence
  // through the last argument.
  ASSERT_TRUE(OutlGetDefaultClassName(ITYP_FormWindow, name, sizeof name, &none));
  EXPECT_TRUE(none);
  ASSERT_TRUE(OutlSetDefaultClass(ITYP_FormWindow, "clsDefault"));
  ASSERT_TRUE(OutlGetDefaultClassName(ITYP_FormWindow, name, sizeof name, &none));
  EXPECT_FALSE(none);
  EXPECT_STREQ(name, "clsDefault");
  EXPECT_EQ(OutlGetDefaultClassItemInDoc(0, ITYP_FormWindow), cls);
  // A default is held per window type, so the one for form windows says nothing about dialog
  // boxes.
  EXPECT_EQ(OutlGetDefaultClassItemInDoc(0, ITYP_DialogBox), 0u);

  HITEM form = Window(ITYP_FormWindow, "frmNew");
  ASSERT_TRUE(OutlApplyDefaultClassInDoc(0, form));
  EXPECT_TRUE(OutlIsClassItem(form));
  EXPECT_EQ(Text(form, ITYP_BkgdColor), "Gray");
  EXPECT_STREQ(OutlGetItemLabel(form, nullptr, nullptr, nullptr), "clsDefault:");

  ASSERT_TRUE(OutlSetDefaultClass(ITYP_FormWindow, "Standard"));   // stored as empty
  ASSERT_TRUE(OutlGetDefaultClassName(ITYP_FormWindow, name, sizeof name, &none));
  EXPECT_TRUE(none);
  // The buffer still held "clsDefault" from the earlier call, so this shows that it is overwritten
  // with an empty name.
  EXPECT_STREQ(name, "");
}

}  // namespace
