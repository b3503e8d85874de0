// The design panel of a Lumora table: made on the design window, sized by its background
// bitmap, its insert buttons pressed and released as a user does; a release inside a button
// gives an item without a definition an empty one of the button's kind, one outside does nothing.
// A button selects the table's item alone; a window another object already shows in refuses a
// new one.
#include <stdlib.h>

#include <vector>

#include "fed/lumora.h"
#include "fed/picture.h"
#include "outline/indoc.h"
#include "platform/morven/morven.h"
#include "shell/msgbox.h"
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

std::vector<std::string> g_panelBoxes;
int RecordBox(HWND, LPCSTR text, LPCSTR, UINT) {
  g_panelBoxes.push_back(text ? text : "");
  return IDOK;
}

TEST_F(LumoraPanelTest, AWindowShowingAnotherObjectRefusesANewOne) {
  HITEM table = Window(ITYP_LumoraTableWindow, "tblTable");
  HITEM other = Window(ITYP_LumoraTableWindow, "tblOther");
  DWORD doc = WobRegisterObjectClient("(untitled)", "TEST", "Formidex");
  ASSERT_NE(doc, 0u);
  HWND t = Design(table);
  HWND panel = GetDlgItem(t, 0x7000);
  ASSERT_NE(panel, 0);
  DWORD shown = MRVNINSERTOBJECT(0, doc, "FormidexNote", 0, 0);
  OleSetObjectWindow(shown, t);
  ASSERT_TRUE(OutlToggleSelectionInDoc(DocGetCurrent(), other));
  g_panelBoxes.clear();
  MsgBoxProc previous = MsgSetBoxProc(RecordBox);
  EXPECT_FALSE(WobLumoraButtonAction(panel, 3));
  MsgSetBoxProc(previous);
  EXPECT_EQ(g_panelBoxes, std::vector<std::string>{"A Lumora object has already been inserted."});
  EXPECT_EQ(OleGetWindowObject(t), 0u);
  EXPECT_TRUE(OutlIsSelectedInDoc(DocGetCurrent(), table));
  EXPECT_FALSE(OutlIsSelectedInDoc(DocGetCurrent(), other));
  DestroyWindow(t);
  MRVNUNREGISTERCLIENT(doc);
  WobSetObjectDocument(0);
}

}  // namespace
