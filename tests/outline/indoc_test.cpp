// The forms for another outline work on the named outline and leave the current one current.
#include <string>

#include "attr_fixture.h"
#include "outline/indoc.h"
#include "outline/select.h"

namespace {

class InDoc : public AttrOutline {};

TEST_F(InDoc, TheNamedOutlineIsUsedAndTheCurrentOneStays) {
  HOUTLINE other = DocNew(0, TRUE, FALSE);
  ASSERT_NE(other, 0);
  others.push_back(other);
  DocSetCurrent(outline);
  HITEM root = GetDword(DocRecordPtr(other), drItemTop);
  HITEM app2 = OutlInsertItemInDoc(other, root, 0, ITYP_Application, nullptr, TRUE, TRUE, FALSE);
  ASSERT_NE(app2, 0u);
  EXPECT_EQ(DocGetCurrent(), outline);
  HITEM form = OutlInsertLastChildInDoc(other, app2, ITYP_FormWindow, nullptr);
  ASSERT_NE(form, 0u);
  ASSERT_TRUE(AttrSetValueTextInDoc(other, form, ATTR_OWN, "frmOther", 0, FALSE));
  // Read back through the forms, and not found in the current outline's tree.
  char name[32] = "";
  AttrCopyValueTextInDoc(other, form, ATTR_OWN, name, sizeof name);
  EXPECT_STREQ(name, "frmOther");
  EXPECT_EQ(OutlItemTypeInDoc(other, form), ITYP_FormWindow);
  EXPECT_EQ(OutlGetParentInDoc(other, form), app2);
  EXPECT_EQ(OutlFindChildInDoc(other, app2, ITYP_FormWindow, FALSE), form);
  EXPECT_EQ(OutlFindChild(app, ITYP_FormWindow, FALSE), 0u);
  WORD len = 0;
  HGLOBAL text = AttrGetValueTextGlobalInDoc(other, form, ATTR_OWN, &len);
  ASSERT_NE(text, 0);
  EXPECT_EQ(std::string((const char*)GlobalLock(text)), "frmOther");
  EXPECT_EQ(len, 8);
  GlobalUnlock(text);
  GlobalFree(text);
  // Selection in the other outline, walked with the outline handed to the callback.
  ASSERT_TRUE(OutlToggleSelectionInDoc(other, form));
  int seen = 0;
  OutlForEachSelectedInDoc(other, [&](HOUTLINE o, HITEM item) {
    EXPECT_EQ(o, other);
    EXPECT_EQ(item, form);
    EXPECT_EQ(DocGetCurrent(), other);
    seen++;
    return TRUE;
  });
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(OutlSelectionParent(), 0u);
  EXPECT_TRUE(OutlDeleteSelectionInDoc(other));
  EXPECT_EQ(OutlFindChildInDoc(other, app2, ITYP_FormWindow, FALSE), 0u);
  EXPECT_EQ(DocGetCurrent(), outline);
}

}  // namespace
