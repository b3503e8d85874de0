// The copy of a definition from a query-tool server: the table's server object names a stand-in
// server window of the test in its own data; that window answers message 1564 with the column
// settings and the query definition in the server's formats; the item then holds them as the
// Lumora layer reads them, and every block handed over is freed. A design window makes the
// object stored with its item again.
#include <string>
#include <vector>

#include "fed/colors.h"
#include "fed/designops.h"
#include "fed/lumora.h"
#include "fed/picture.h"
#include "fed/wob.h"
#include "outline/indoc.h"
#include "platform/morven/morven.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/gdi/gdi.h"
#include "tests/lumora/blocks.h"
#include "tests/lumora/server.h"
#include "tests/tablert/tablert_fixture.h"

namespace {

std::vector<BYTE> Named(const std::vector<const char*>& names) {
  std::vector<Col> cols;
  for (const char* n : names) cols.push_back({"T", n, 0});
  return Settings(cols);
}

class LumoraServerTest : public TableRunTest {
 protected:
  void SetUp() override {
    TableRunTest::SetUp();
    server = LumoraServerWindow();
    ASSERT_NE(server, 0);
    doc = WobRegisterObjectClient("(untitled)", "TEST", "Formidex");
    ASSERT_NE(doc, 0u);
    object = Object(server);
    ASSERT_NE(object, 0u);
  }
  void TearDown() override {
    MRVNUNREGISTERCLIENT(doc);
    WobSetObjectDocument(0);
    DestroyWindow(server);
    TableRunTest::TearDown();
  }
  DWORD Object(HWND window) { return LumoraServerObject(doc, window); }
  HWND server = 0;
  DWORD doc = 0, object = 0;
};

TEST_F(LumoraServerTest, TheRowIdColumnGoesAndKeysAreNumberedByName) {
  HITEM w = Window(ITYP_LumoraTableWindow, "tblOrders");
  std::vector<BYTE> table = WobLumoraNewDef(FALSE);
  ASSERT_TRUE(AttrSet(w, ATAG_LUMORAQUERYDEF, table.data(), (WORD)table.size()));
  LumoraServer().settings = Named({"ROWID", "id", "customer"});
  LumoraServer().select = "SELECT ROWID, id, customer";
  LumoraServer().from = "FROM orders";
  LumoraServer().condition = "WHERE id > 2";
  LumoraServer().keyNames = {"customer", "nowhere", "id"};
  ASSERT_TRUE(OleLumoraLoadData(DocGetCurrent(), w, object));

  std::vector<BYTE> s = ItemTag(w, ATAG_LUMORACOLUMNINFO), d = ItemTag(w, ATAG_LUMORAQUERYDEF);
  EXPECT_EQ(s, Named({"id", "customer"}));
  LumoraDef def;
  ASSERT_TRUE(WobLumoraReadDef(d.data(), d.size(), &def));
  EXPECT_EQ(def.select, "SELECT        id, customer");
  EXPECT_EQ(def.condition, "WHERE id > 2");
  EXPECT_EQ(d[lqdFlags], LQD_HASCONDITION);        // still a table object
  EXPECT_EQ(def.keys, (std::vector<BYTE>{2, 1}));  // "nowhere" names no column
  EXPECT_EQ(def.database, "ORDERS");
  EXPECT_EQ(def.user, "sysadm");
  EXPECT_EQ(def.password, "");                     // never copied into the outline
  for (int i = lqdSettings; i < lqdFlags; i++) EXPECT_EQ(d[(size_t)i], (BYTE)(i - lqdSettings + 49)) << i;
  for (HGLOBAL h : LumoraServer().made) EXPECT_EQ(GlobalSize(h), 0u);
}

TEST_F(LumoraServerTest, KeysStopAtThirtyNineAndAMissingBlockLeavesTheItemEmpty) {
  HITEM w = Window(ITYP_LumoraTableWindow, "tblOrders");
  LumoraServer().settings = Named({"id"});
  LumoraServer().select = "SELECT id";
  LumoraServer().from = "FROM orders";
  LumoraServer().keyNames.assign(45, "id");
  ASSERT_TRUE(OleLumoraLoadData(DocGetCurrent(), w, object));
  std::vector<BYTE> d = ItemTag(w, ATAG_LUMORAQUERYDEF);
  LumoraDef def;
  ASSERT_TRUE(WobLumoraReadDef(d.data(), d.size(), &def));
  EXPECT_EQ(def.keys, std::vector<BYTE>(39, 1));
  EXPECT_TRUE(def.QueryObject());   // a new item's kind

  LumoraServer().noDefinition = true;
  EXPECT_FALSE(OleLumoraLoadData(DocGetCurrent(), w, object));
  EXPECT_TRUE(ItemTag(w, ATAG_LUMORAQUERYDEF).empty());
  EXPECT_TRUE(OleLumoraLoadData(DocGetCurrent(), w, 0));   // no object: nothing to copy
  for (HGLOBAL h : LumoraServer().made) EXPECT_EQ(GlobalSize(h), 0u);
}

// An object whose data names no window (none, or one that is gone) copies nothing and leaves
// the item's definition as it was.
TEST_F(LumoraServerTest, AServerThatCannotBeReachedLeavesTheDefinition) {
  HITEM w = Window(ITYP_LumoraTableWindow, "tblOrders");
  std::vector<BYTE> def = WobLumoraNewDef(FALSE);
  ASSERT_TRUE(AttrSet(w, ATAG_LUMORAQUERYDEF, def.data(), (WORD)def.size()));
  HWND gone = CreateWindow("LumoraTestServer", "", 0, 0, 0, 10, 10, 0, 0, KrnProgramInstance(), nullptr);
  DWORD stale = Object(gone);
  DestroyWindow(gone);
  DWORD empty = MRVNINSERTOBJECT(0, doc, "FormidexNote", 0, 0);
  for (DWORD o : {stale, empty}) {
    ASSERT_NE(o, 0u);
    EXPECT_EQ(OleLumoraServerWindow(o), 0);
    EXPECT_FALSE(OleLumoraLoadData(DocGetCurrent(), w, o));
    EXPECT_EQ(ItemTag(w, ATAG_LUMORAQUERYDEF), def);
  }
  EXPECT_EQ(OleLumoraServerWindow(object), server);
}

// A refresh after the server changed: the design table's columns follow the new settings.
TEST_F(LumoraServerTest, ARefreshRebuildsTheDesignTablesColumns) {
  HITEM w = Window(ITYP_LumoraTableWindow, "tblOrders");
  HWND t = WobCreateItemWindow(DocGetCurrent(), w, 0, FALSE, nullptr);
  ASSERT_NE(t, 0);
  EXPECT_EQ(SendMessage(t, TBL_GetColumnCount, 0, 0), 1);   // only the row identifier's
  LumoraServer().settings = Named({"id", "customer", "total"});
  LumoraServer().select = "SELECT id, customer, total";
  LumoraServer().from = "FROM orders";
  OleSetWindowObject(t, object);
  ASSERT_TRUE(OleLumoraRefresh(t, TRUE));
  EXPECT_EQ(SendMessage(t, TBL_GetColumnCount, 0, 0), 4);
  EXPECT_NE(GetDlgItem(t, 0x7000), 0);
  DestroyWindow(t);
}

// The object saved with the item comes back on the next design window: made again from its
// stored bytes, kept as the table's object, bound to the item, at design time only. Another
// object in its place deletes the first.
TEST_F(LumoraServerTest, ADesignWindowMakesTheStoredObjectAgain) {
  HITEM w = Window(ITYP_LumoraTableWindow, "tblOrders");
  HWND first = WobCreateItemWindow(DocGetCurrent(), w, 0, FALSE, nullptr);
  ASSERT_NE(first, 0);
  EXPECT_EQ(OleGetWindowObject(first), 0u);   // nothing stored yet
  DestroyWindow(first);
  ASSERT_TRUE(OleSaveObjectToOutline(w, object));
  int before = MrvnObjectCount();

  HWND t = WobCreateItemWindow(DocGetCurrent(), w, 0, FALSE, nullptr);
  ASSERT_NE(t, 0);
  DWORD made = OleGetWindowObject(t);
  ASSERT_NE(made, 0u);
  EXPECT_NE(made, object);
  EXPECT_EQ(MrvnObjectCount(), before + 1);
  EXPECT_EQ(OleLumoraServerWindow(made), server);   // its data came back with it
  EXPECT_EQ(OleGetObjectItem(made), w);
  EXPECT_EQ(OleGetObjectWindow(made), t);
  EXPECT_TRUE(OleTestObjectFlags(made, OBJ_DESIGN));
  OleSetWindowObject(t, object);
  EXPECT_EQ(MrvnObjectCount(), before);            // the made one is gone
  EXPECT_EQ(OleGetWindowObject(t), object);
  DestroyWindow(t);

  HWND run = WobCreateItemWindow(DocGetCurrent(), w, 0, TRUE, nullptr);
  ASSERT_NE(run, 0);
  EXPECT_EQ(OleGetWindowObject(run), 0u);
  EXPECT_FALSE(OleLumoraCreateObject(run));
  DestroyWindow(run);
}

// Closing a design table deletes the object it kept, and the objects still waiting for its data;
// another window's object stays.
TEST_F(LumoraServerTest, ClosingADesignTableDeletesItsObjects) {
  HITEM w = Window(ITYP_LumoraTableWindow, "tblOrders");
  ASSERT_TRUE(OleSaveObjectToOutline(w, object));
  HWND t = WobCreateItemWindow(DocGetCurrent(), w, 0, FALSE, nullptr);
  ASSERT_NE(t, 0);
  DWORD made = OleGetWindowObject(t);
  ASSERT_NE(made, 0u);
  DWORD waiting = MRVNINSERTOBJECT(0, doc, "FormidexNote", 0, 0);
  OleSetObjectWindow(waiting, t);
  OleSetObjectFlags(waiting, OBJ_WAITING, TRUE);
  int before = MrvnObjectCount();
  SendMessage(t, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(t));
  EXPECT_EQ(MrvnObjectCount(), before - 2);
  EXPECT_EQ(MrvnObjectClass(made), std::string());
  EXPECT_EQ(MrvnObjectClass(waiting), std::string());
  EXPECT_STREQ(MrvnObjectClass(object), "FormidexNote");
}

// A Lumora table's column widths come from its settings in inches: a new font leaves them, on the
// new window and after a rebuild. A plain design table's columns follow the font before and after.
TEST_F(LumoraServerTest, OnlyPlainTablesColumnsFollowTheFont) {
  HITEM lumora = Window(ITYP_LumoraTableWindow, "tblLines");
  std::vector<BYTE> def = WobLumoraNewDef(FALSE);
  std::vector<BYTE> settings = Settings({{"Line", "line", 1000}, {"Item", "item", 2000}});
  ASSERT_TRUE(AttrSet(lumora, ATAG_LUMORAQUERYDEF, def.data(), (WORD)def.size()));
  ASSERT_TRUE(AttrSet(lumora, ATAG_LUMORACOLUMNINFO, settings.data(), (WORD)settings.size()));
  HITEM plain = OrdersTable({"colId", "colName"});
  HFONT big = CreateFont(-32, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
  ASSERT_TRUE(big);
  for (HITEM item : {lumora, plain}) {
    BOOL follows = item == plain;
    HWND t = WobCreateItemWindow(DocGetCurrent(), item, 0, FALSE, nullptr);
    ASSERT_NE(t, 0);
    for (BOOL rebuilt : {FALSE, TRUE}) {
      SCOPED_TRACE(std::string(follows ? "plain" : "Lumora") + (rebuilt ? ", rebuilt" : ", new"));
      if (rebuilt) {
        ASSERT_TRUE(FedRebuildTableWindow(DocGetCurrent(), item));
      }
      HWND second = (HWND)SendMessage(t, TBL_GetColumnWindow, 1, 0);
      ASSERT_NE(second, 0);
      HFONT before = (HFONT)SendMessage(t, WM_GETFONT, 0, 0);
      LONG width = (LONG)SendMessage(second, TBL_GetColumnWidth, 0, 0);
      LONG from = WobGetFontCharSize(before).cx, to = WobGetFontCharSize(big).cx;
      ASSERT_NE(from, to);
      SendMessage(t, WM_SETFONT, (WPARAM)big, FALSE);
      EXPECT_EQ((LONG)SendMessage(second, TBL_GetColumnWidth, 0, 0), follows ? (width * to * 1000 / from + 500) / 1000 : width);
      SendMessage(t, WM_SETFONT, (WPARAM)before, FALSE);
      EXPECT_EQ((LONG)SendMessage(second, TBL_GetColumnWidth, 0, 0), width);
    }
    DestroyWindow(t);
  }
  DeleteObject(big);
}

// The font and colours of the query definition are the table's from its creation, at design and
// at run time; a definition without them leaves the item's.
TEST_F(LumoraServerTest, ANewTableTakesItsDefinitionsFontAndColours) {
  HITEM w = Window(ITYP_LumoraTableWindow, "tblOrders");
  std::vector<BYTE> settings = Settings({{"Id", "id", 1000}});
  ASSERT_TRUE(AttrSet(w, ATAG_LUMORACOLUMNINFO, settings.data(), (WORD)settings.size()));
  BYTE look[lqdFlags - lqdSettings] = {};
  LOGFONT lf = {};
  lf.lfHeight = -20;
  lf.lfWeight = FW_BOLD;
  strcpy(lf.lfFaceName, "Arial");
  GdiPackLogFont(&lf, look);
  SetDword(look, lqdLong1 - lqdSettings, RGB(0, 0, 128));
  SetDword(look, lqdLong2 - lqdSettings, RGB(255, 255, 192));
  LumoraDef d;
  d.select = "SELECT id";
  d.from = "FROM orders";
  for (BOOL withLook : {TRUE, FALSE}) {
    std::vector<BYTE> def = WobLumoraBuildDef(d, withLook ? look : nullptr);
    ASSERT_TRUE(AttrSet(w, ATAG_LUMORAQUERYDEF, def.data(), (WORD)def.size()));
    for (BOOL run : {FALSE, TRUE}) {
      SCOPED_TRACE(std::string(withLook ? "with a look" : "without") + (run ? ", run" : ", design"));
      HWND t = WobCreateItemWindow(DocGetCurrent(), w, 0, run, nullptr);
      ASSERT_NE(t, 0);
      char face[64] = "";
      int points = 0;
      WORD style = 0;
      ClrGetWindowFontInfo(t, face, &points, &style);
      COLORREF text = 0, background = 0;
      ClrGetWindowColors(t, &text, &background);
      if (withLook) {
        EXPECT_STREQ(face, "Arial");
        EXPECT_EQ(text, RGB(0, 0, 128));
        EXPECT_EQ(background, RGB(255, 255, 192));
      } else {
        EXPECT_STRNE(face, "Arial");
        EXPECT_NE(background, RGB(255, 255, 192));
      }
      DestroyWindow(t);
    }
  }
}

}  // namespace
