// A Lumora table's design window in the development environment (samples/lumora.apt opened):
// when the server of its object saves, the new column settings and query definition reach the
// item and the table shows their columns; the Edit menu's object commands act on the table's
// server object.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/objects.h"
#include "editor/oed.h"
#include "editor/view.h"
#include "fed/lumora.h"
#include "fed/picture.h"
#include "outline/doc.h"
#include "outline/indoc.h"
#include "outline/restable.h"
#include "platform/morven/morven.h"
#include "platform/win/testing/testing.h"
#include "resources/fdxids.h"
#include "table/table.h"
#include "tests/editor/items.h"
#include "tests/editor/started.h"
#include "tests/lumora/blocks.h"
#include "tests/lumora/server.h"

namespace {

class LumoraDesign : public StartedIde {
 protected:
  void SetUp() override {
    StartedIde::SetUp();
    std::string app = std::string(FDX_SOURCE_DIR) + "/samples/lumora.apt";
    ASSERT_EQ(OedFileOpen(app.c_str(), 0, 0), 1);
    TstPump();
    server = LumoraServerWindow();
    ASSERT_NE(server, 0);
    item = FindByValue(ITYP_LumoraTableWindow, "tblOrders");
    ASSERT_NE(item, 0u);
    table = OutlGetItemHwnd(item);
    ASSERT_TRUE(table && IsWindow(table));
  }
  void TearDown() override {
    DestroyWindow(server);
    StartedIde::TearDown();
  }
  // A server object kept by the design table as the one stored with its item would be.
  DWORD Attach() {
    DWORD o = LumoraServerObject(OedObjectClient(), server);
    OleSetWindowObject(table, o);
    OleSetObjectFlags(o, OBJ_DESIGN, TRUE);
    OleBindObject(DocGetCurrent(), o, item);
    return o;
  }
  std::string Title(int position) {
    HWND column = (HWND)SendMessage(table, TBL_GetColumnWindow, (WPARAM)position, 0);
    return column ? TstWindowText(column) : "(none)";
  }
  HWND server = 0, table = 0;
  HITEM item = 0;
};

}  // namespace

TEST_F(LumoraDesign, AServersSaveReachesTheTable) {
  EXPECT_EQ(SendMessage(table, TBL_GetColumnCount, 0, 0), 4);   // the sample's three and the row identifier's
  DWORD object = Attach();
  LumoraServer().settings = Settings({{"Order", "id"}, {"Total", "total"}});
  LumoraServer().select = "SELECT id, total";
  LumoraServer().from = "FROM orders";
  ASSERT_TRUE(MrvnTestServerEvent(object, MRVN_SAVED, nullptr, 0, nullptr));

  EXPECT_EQ(ItemTag(item, ATAG_LUMORACOLUMNINFO), LumoraServer().settings);
  std::vector<BYTE> d = ItemTag(item, ATAG_LUMORAQUERYDEF);
  LumoraDef def;
  ASSERT_TRUE(WobLumoraReadDef(d.data(), d.size(), &def));
  EXPECT_EQ(def.select, "SELECT id, total");
  EXPECT_EQ(SendMessage(table, TBL_GetColumnCount, 0, 0), 3);
  EXPECT_EQ(Title(0), "Order");
  EXPECT_EQ(Title(1), "Total");
  EXPECT_EQ(OleGetWindowObject(table), object);
  EXPECT_NE(GetDlgItem(table, 0x7000), 0);   // the panel stays
  // the object's bytes went into the item with it
  WORD res = AttrGetResourceInDoc(DocGetCurrent(), item, ITYP_LumoraTableWindow);
  ASSERT_NE(res, 0);
  EXPECT_EQ(ResGetLong(DocGetCurrent(), res), (DWORD)PIC_OBJECT);
  for (HGLOBAL h : LumoraServer().made) EXPECT_EQ(GlobalSize(h), 0u);
}

// Edit > Insert Object on the selected Lumora item: the table keeps the new object (an earlier
// one goes), the item stores it, and the server's first change, while the object waits for it,
// reaches the table as well. Clear drops the object and its stored bytes.
TEST_F(LumoraDesign, InsertObjectAndClearWorkOnTheTablesServerObject) {
  EdcSelectItem(item, TRUE, TRUE, TRUE, 0);
  ASSERT_TRUE(OleCurItemIsObjectItem(0));
  EXPECT_FALSE(OleCurItemHasObject(0));
  ASSERT_TRUE(OleInsertObject(0, OedFrameWindow(), "FormidexNote"));
  DWORD first = OleCurItemObject(0);
  ASSERT_NE(first, 0u);
  ASSERT_TRUE(OleInsertObject(0, OedFrameWindow(), "FormidexNote"));
  DWORD object = OleCurItemObject(0);
  ASSERT_NE(object, 0u);
  EXPECT_NE(object, first);
  EXPECT_EQ(MrvnObjectClass(first), std::string());
  EXPECT_EQ(OleGetWindowObject(table), object);
  EXPECT_EQ(OleGetObjectWindow(object), table);
  EXPECT_TRUE(OleTestObjectFlags(object, OBJ_WAITING));
  EXPECT_NE(AttrGetResourceInDoc(DocGetCurrent(), item, ITYP_LumoraTableWindow), 0);

  LumoraServer().settings = Settings({{"Order", "id"}, {"Total", "total"}});
  LumoraServer().select = "SELECT id, total";
  LumoraServer().from = "FROM orders";
  BYTE native[2];
  SetWord(native, 0, server);
  ASSERT_TRUE(MrvnTestServerEvent(object, MRVN_CHANGED, native, sizeof native, nullptr));
  EXPECT_FALSE(OleTestObjectFlags(object, OBJ_WAITING));
  EXPECT_EQ(OleGetWindowObject(table), object);
  EXPECT_EQ(ItemTag(item, ATAG_LUMORACOLUMNINFO), LumoraServer().settings);
  EXPECT_EQ(SendMessage(table, TBL_GetColumnCount, 0, 0), 3);

  // the Edit menu's verbs run on the table's object
  std::vector<std::string> shown;
  TstSetMessageBoxScript(
      [](HWND, LPCSTR text, LPCSTR, UINT, void* ctx) -> int {
        ((std::vector<std::string>*)ctx)->push_back(text);
        return IDOK;
      },
      &shown);
  SendMessage(OedFrameWindow(), WM_COMMAND, IDM_FIRSTVERB + 1, 0);
  TstSetMessageBoxScript(nullptr, nullptr);
  EXPECT_EQ(shown, (std::vector<std::string>{"No program to Open Formidex Note objects is available here."}));

  ASSERT_TRUE(OleClearCurObject(0));
  EXPECT_EQ(OleGetWindowObject(table), 0u);
  EXPECT_EQ(MrvnObjectClass(object), std::string());
  EXPECT_EQ(AttrGetResourceInDoc(DocGetCurrent(), item, ITYP_LumoraTableWindow), 0);
  EXPECT_FALSE(OleCurItemHasObject(0));
  EXPECT_FALSE(OleClearCurObject(0));
}
