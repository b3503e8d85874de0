// A view of more rows than a scroll bar holds (32,767): the bar maps the rows in proportion, and
// every row is reached by the bar's ends, its thumb, Page Down and the selection shown.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>

#include "editor/edc.h"
#include "editor/oed.h"
#include "editor/view.h"
#include "outline/attr.h"
#include "outline/doc.h"
#include "outline/itype.h"
#include "outline/select.h"
#include "outline/tree.h"
#include "platform/win/testing/testing.h"
#include "tests/editor/started.h"

namespace {

constexpr int kVariables = 40000;

class LongView : public StartedIde {
 protected:
  void SetUp() override {
    StartedIde::SetUp();
    std::string base;
    if (FILE* f = fopen((std::string(FDX_SOURCE_DIR) + "/samples/newapp.apt").c_str(), "rb")) {
      char buf[8192];
      for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) base.append(buf, n);
      fclose(f);
    }
    size_t at = base.find("\t\tVariables\r\n");
    ASSERT_NE(at, std::string::npos);
    at += strlen("\t\tVariables\r\n");
    std::string vars;
    // In groups under remark lines, as large outlines are kept.
    for (int i = 0; i < kVariables; i++) {
      if (i % 1000 == 0) vars += "\t\t\t! Group " + std::to_string(i / 1000) + "\r\n";
      vars += "\t\t\t\tNumber: nValue" + std::to_string(i) + "\r\n";
    }
    path_ = std::string(testing::TempDir()) + "longview_" + std::to_string(getpid()) + ".apt";
    FILE* o = fopen(path_.c_str(), "wb");
    ASSERT_NE(o, nullptr);
    std::string text = base.substr(0, at) + vars + base.substr(at);
    fwrite(text.data(), 1, text.size(), o);
    fclose(o);
    ASSERT_EQ(OedFileOpen(path_.c_str(), 0, 0), 1);
    view_ = OedMainView();
    vars_ = OutlFindPath(0, {ITYP_Application, ITYP_Globals, ITYP_Variables, 0});
    ASSERT_NE(vars_, 0u);
    EdcSelectItem(OutlGetParent(vars_), TRUE, TRUE, TRUE, 0);
    OedExpandCollapse(1);
    EdcSelectItem(vars_, TRUE, TRUE, TRUE, 0);
    OedExpandCollapse(1);
    for (HITEM g = OutlGetFirstChildRaw(vars_); g; g = OutlGetNextSiblingRaw(g)) OutlUpdateRowCounts(1, g);
    OedSyncViewScrollBars(0);
    EdcClearSelection();
    TstPump();
  }
  void TearDown() override {
    StartedIde::TearDown();
    remove(path_.c_str());
  }
  std::string TopText() {
    HITEM item = OutlItemAtRow(OedViewTop(view_) + 1, nullptr);
    char buf[64] = "";
    if (item) AttrCopyValueText(item, ATTR_OWN, buf, sizeof buf);
    return buf;
  }
  std::string path_;
  HWND view_ = 0;
  HITEM vars_ = 0;
};

TEST_F(LongView, EveryRowIsReachable) {
  int rows = OutlItemRowSpan(OutlDocRoot());
  ASSERT_GT(rows, kVariables);
  ASSERT_TRUE(OedViewBarScaled(view_));
  int lo = 0, hi = 0;
  GetScrollRange(view_, SB_VERT, &lo, &hi);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 0x7FFF);

  SendMessage(view_, WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(OedViewTop(view_), rows - 1);
  EXPECT_EQ(GetScrollPos(view_, SB_VERT), 0x7FFF);
  // The thumb in the middle: the middle row.
  SendMessage(view_, WM_VSCROLL, SB_THUMBPOSITION, MAKELONG(0x4000, 0));
  EXPECT_NEAR(OedViewTop(view_), (rows - 1) / 2, 2);
  // Page Down beyond row 32,767 moves on by a page and paints the rows there.
  SendMessage(view_, WM_VSCROLL, SB_THUMBPOSITION, MAKELONG(0x7000, 0));
  int top = OedViewTop(view_);
  ASSERT_GT(top, 32767);
  RECT rc;
  GetClientRect(view_, &rc);
  int page = rc.bottom / OedDisplayState().lineHeight;
  SendMessage(view_, WM_KEYDOWN, VK_NEXT, 0);
  EXPECT_EQ(OedViewTop(view_), top + page);
  HITEM item = OutlItemAtRow(OedViewTop(view_) + 1, nullptr);
  int below = OutlGetVisibleRow(item) - OutlGetVisibleRow(vars_) - 1;   // rows under Variables
  std::string name = "nValue" + std::to_string(below - below / 1001 - 1);
  EXPECT_EQ(TopText().substr(TopText().size() - std::min(TopText().size(), name.size())), name);

  // Showing the last variable from the top brings it into the view.
  SendMessage(view_, WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(OedViewTop(view_), 0);
  HITEM last = OutlGetLastDisplayedChild(OutlGetLastDisplayedChild(vars_));
  OedSelectAndShow(last, TRUE, 0, FALSE);
  TstPump();
  int row = OutlGetVisibleRow(last);
  EXPECT_LE(OedViewTop(view_) + 1, row);
  EXPECT_GT(OedViewTop(view_) + page + 1, row);
}

std::string Shot(const std::string& path) {
  EXPECT_TRUE(TstSaveScreenshot(path.c_str()));
  std::string bytes;
  if (FILE* f = fopen(path.c_str(), "rb")) {
    char buf[8192];
    for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
    fclose(f);
  }
  remove(path.c_str());
  return bytes;
}

// Paging repaints over the view's own pixels and blanks only what the old rows covered beyond
// the new ones: the screen equals a repaint from scratch after every page, lines long and short.
class Paging : public StartedIde {};
TEST_F(Paging, APageOverTheOldPixelsEqualsAFullRepaint) {
  std::string app = std::string(FDX_SOURCE_DIR) + "/samples/forms.apt";
  ASSERT_EQ(OedFileOpen(app.c_str(), 0, 0), 1);
  HWND view = OedMainView();
  ShowWindow(view, SW_MAXIMIZE);
  EdcSelectItem(OutlFindChild(OutlDocRoot(), ITYP_Application, FALSE), TRUE, TRUE, TRUE, 0);
  OedExpandCollapse(2);
  EdcClearSelection();
  TstPump();
  RECT rc;
  GetClientRect(view, &rc);
  ASSERT_GT(OutlItemRowSpan(OutlDocRoot()), 3 * rc.bottom / OedDisplayState().lineHeight);
  std::string path = std::string(testing::TempDir()) + "paging_" + std::to_string(getpid()) + ".png";
  for (int vk : {VK_NEXT, VK_NEXT, VK_NEXT, VK_PRIOR, VK_NEXT, VK_PRIOR, VK_PRIOR}) {
    int before = OedViewTop(view);
    SendMessage(view, WM_KEYDOWN, vk, 0);
    UpdateWindow(view);
    ASSERT_NE(OedViewTop(view), before);
    std::string paged = Shot(path);
    InvalidateRect(view, nullptr, TRUE);
    UpdateWindow(view);
    EXPECT_EQ(Shot(path), paged) << "after " << (vk == VK_NEXT ? "Page Down" : "Page Up") << " to row "
                                 << OedViewTop(view);
  }
}

}  // namespace
