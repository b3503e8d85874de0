// The design panel of a Lumora table: made on the design window, sized by its background
// bitmap, its insert buttons pressed and released as a user does; a release inside a button
// gives an item without a definition an empty one of the button's kind, one outside does nothing.
#include <stdlib.h>

#include <vector>

#include "fed/lumora.h"
#include "tests/lumora/blocks.h"
#include "tests/tablert/tablert_fixture.h"

namespace {

class LumoraPanelTest : public TableRunTest {
 protected:
  HWND Design(HITEM item) {
    HWND t = WobCreateItemWindow(DocGetCurrent(), item, 0, FALSE, nullptr);
    EXPECT_NE(t, 0);
    return t;
  }
  void Click(HWND panel, POINT down, POINT up) {
    SendMessage(panel, WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(down.x, down.y));
    SendMessage(panel, WM_MOUSEMOVE, MK_LBUTTON, MAKELONG(up.x, up.y));
    SendMessage(panel, WM_LBUTTONUP, 0, MAKELONG(up.x, up.y));
  }
};

TEST_F(LumoraPanelTest, TheInsertButtonsGiveANewItemItsKindOfDefinition) {
  HITEM table = Window(ITYP_LumoraTableWindow, "tblTable");
  HITEM query = Window(ITYP_LumoraTableWindow, "tblQuery");
  HITEM none = Window(ITYP_LumoraTableWindow, "tblNone");
  const POINT kButton3 = {89, 45}, kButton4 = {35, 45}, kOutside = {2, 2};
  struct Case {
    const char* name;
    HITEM item;
    POINT down, up;
    int flags;   // of the stored definition, -1 none
  };
  const Case kCases[] = {
      {"button 4: a table object", table, kButton4, kButton4, 0},
      {"button 3: a query object", query, kButton3, kButton3, LQD_QUERYOBJECT},
      {"released outside: nothing", none, kButton3, kOutside, -1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    HWND t = Design(c.item);
    HWND panel = GetDlgItem(t, 0x7000);
    ASSERT_NE(panel, 0);
    RECT r;
    GetWindowRect(panel, &r);
    EXPECT_EQ(r.right - r.left, 124);
    EXPECT_EQ(r.bottom - r.top, 68);
    UpdateWindow(panel);
    if (const char* shot = getenv("FDX_LUMORA_PANEL_SHOT")) {
      SendMessage(panel, WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(kButton3.x, kButton3.y));
      UpdateWindow(panel);
      TstSaveScreenshot(shot);
      SendMessage(panel, WM_CANCELMODE, 0, 0);
    }
    Click(panel, c.down, c.up);
    EXPECT_EQ(GetCapture(), 0);
    std::vector<BYTE> def = ItemTag(c.item, ATAG_LUMORAQUERYDEF);
    if (c.flags < 0) {
      EXPECT_TRUE(def.empty());
    } else {
      ASSERT_EQ(def.size(), 161u);
      EXPECT_EQ(def[lqdFlags], c.flags);
    }
    DestroyWindow(t);
  }
}

}  // namespace
