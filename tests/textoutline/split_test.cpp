// Large remark subtrees: a Remark whose subtree holds more than 4000 bytes is read into an item
// heap of its own once its level closes, a smaller one stays in its parent's heap, nested large
// remarks each get their own heap; the items stay reachable through the normal navigation and
// the text goes through writer -> reader -> writer unchanged in both forms.
#include "tests/textoutline/textoutline_fixture.h"
#include "tests/filetext.h"

namespace {

std::string Value(HITEM item) {
  WORD len = 0;
  const char* t = AttrGetItemValueText(item, ATTR_OWN, FALSE, &len);
  return t ? std::string(t, len) : std::string();
}

// count remark lines of 60 characters at a tab depth, each numbered.
std::string Remarks(int tabs, int count, const char* tag) {
  std::string out;
  for (int i = 0; i < count; i++)
    out += std::string(tabs, '\t') + "! " + tag + " " + std::to_string(i) + " " + std::string(50, 'x') + "\r\n";
  return out;
}

// The forms sample with lines added below the remark of the form's description.
std::string FormsWith(const std::string& below) {
  std::string text = TstReadFile(std::string(FDX_SOURCE_DIR) + "/samples/forms.apt");
  const std::string at = "\t\t\t\t\tEsc leaves the form.\r\n";
  size_t pos = text.find(at);
  if (pos == std::string::npos) return "";
  return text.insert(pos + at.size(), below);
}

HITEM DescriptionRemark() {
  HITEM app = OutlGetFirstChildRaw(OutlDocRoot());
  HITEM form = OutlFindChild(app, ITYP_FormWindow, FALSE);
  return OutlGetFirstChildRaw(OutlFindChild(form, ITYP_Description, FALSE));
}

// Every item of the outline, by the normal navigation: no clone among them.
int CountItems() {
  int n = 0;
  for (HITEM i = OutlGetFirstChildRaw(OutlDocRoot()); i; i = OutlNextInTreeRaw(i)) {
    EXPECT_NE(OutlItemType(i), 0) << "a clone was seen";
    n++;
  }
  return n;
}

class LargeRemarks : public TextOutline {};

TEST_F(LargeRemarks, SplitIntoHeapsOfTheirOwn) {
  struct Case {
    const char* name;
    std::string below;     // lines under the description's remark
    bool outerOwn;         // the description's remark is a heap root
    bool innerOwn;         // so is the remark "inner" below it (when there is one)
  };
  const Case kCases[] = {
      {"small subtree stays", Remarks(4, 10, "small"), false, false},
      {"large subtree", Remarks(4, 70, "large"), true, false},
      {"large subtree with a continued line", Remarks(4, 70, "large") + "\t\t\t\t\t\tcontinued\r\n", true, false},
      {"nested large subtrees", "\t\t\t\t! inner\r\n" + Remarks(5, 70, "deep") + Remarks(4, 70, "after"), true,
       true},
      {"large inner, small rest", "\t\t\t\t! inner\r\n" + Remarks(5, 70, "deep"), false, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string text = FormsWith(c.below);
    ASSERT_FALSE(text.empty());
    Boxes() = BoxLog{};
    ASSERT_NE(Read(text), 0);
    EXPECT_TRUE(Boxes().ids.empty());
    HITEM remark = DescriptionRemark();
    ASSERT_EQ(OutlItemType(remark), ITYP_Remark);
    HITEM description = OutlGetParent(remark);
    EXPECT_EQ(OutlItemType(description), ITYP_Description);
    EXPECT_EQ(OutlIsHeapRoot(remark) != FALSE, c.outerOwn);
    EXPECT_EQ(HIWORD(remark) != HIWORD(description), c.outerOwn);
    EXPECT_EQ(Value(remark), "Enter a customer and save it.\r\nEsc leaves the form.");
    // The lines after the remark are still its siblings.
    EXPECT_EQ(OutlGetNextSiblingRaw(remark), 0u);
    EXPECT_EQ(OutlItemType(OutlGetNextSiblingRaw(description)), ITYP_NamedPopupMenuList);
    HITEM inner = OutlGetFirstChildRaw(remark);
    if (Value(inner) == "inner") {
      EXPECT_EQ(OutlIsHeapRoot(inner) != FALSE, c.innerOwn);
      EXPECT_EQ(OutlGetParent(inner), remark);
      if (c.outerOwn && c.innerOwn) {
        EXPECT_NE(HIWORD(inner), HIWORD(remark));
      }
    }
    EXPECT_GT(CountItems(), 70);
    EXPECT_EQ(Write(TRUE), text);
    EXPECT_EQ(RoundTrip(text, TRUE), text);
    std::string plain = Write(FALSE);
    EXPECT_EQ(RoundTrip(plain, FALSE), plain);
    EXPECT_EQ(OutlIsHeapRoot(DescriptionRemark()) != FALSE, c.outerOwn);
  }
}

TEST_F(LargeRemarks, ChildrenInOrderAndReachable) {
  std::string text = FormsWith(Remarks(4, 70, "large"));
  ASSERT_NE(Read(text), 0);
  HITEM remark = DescriptionRemark();
  ASSERT_TRUE(OutlIsHeapRoot(remark));
  int i = 0;
  for (HITEM c = OutlGetFirstChildRaw(remark); c; c = OutlGetNextSiblingRaw(c), i++) {
    EXPECT_EQ(OutlGetParent(c), remark);
    EXPECT_EQ(HIWORD(c), HIWORD(remark));
    EXPECT_EQ(Value(c), "large " + std::to_string(i) + " " + std::string(50, 'x'));
  }
  EXPECT_EQ(i, 70);
  EXPECT_EQ(Value(OutlGetPrevSiblingRaw(OutlGetLastChildRaw(remark))), "large 68 " + std::string(50, 'x'));
}

}  // namespace
