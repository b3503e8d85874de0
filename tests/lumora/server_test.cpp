// The copy of a definition from a query-tool server: a stand-in server window of the test answers
// message 1564 with the column settings and the query definition in the server's formats; the
// item then holds them as the Lumora layer reads them, and every block handed over is freed.
#include <string>
#include <vector>

#include "fed/lumora.h"
#include "outline/indoc.h"
#include "platform/win/dialogs/dialogs.h"
#include "tests/lumora/blocks.h"
#include "tests/tablert/tablert_fixture.h"

namespace {

// What the stand-in server hands over; the handles it made, to see that they were freed.
struct ServerData {
  std::vector<BYTE> settings;
  std::string select, from, condition, order;
  std::vector<std::string> keyNames;
  bool noDefinition = false;
  std::vector<HGLOBAL> made;
} g_server;

HGLOBAL Block(const void* data, size_t n) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (DWORD)std::max<size_t>(n, 1));
  memcpy(GlobalLock(h), data, n);
  GlobalUnlock(h);
  g_server.made.push_back(h);
  return h;
}
HGLOBAL TextBlock(const std::string& s) { return s.empty() ? 0 : Block(s.c_str(), s.size() + 1); }

LRESULT ServerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg != kLumoraServerMessage) return DefWindowProc(hwnd, msg, wParam, lParam);
  if (wParam == RegisterClipboardFormat("Tarvel:ColumnSettings"))
    return Block(g_server.settings.data(), g_server.settings.size());
  if (wParam != RegisterClipboardFormat("Tarvel:QueryDef") || g_server.noDefinition) return 0;
  std::vector<BYTE> q(110, 0);
  memcpy(&q[0], "ORDERS", 6);
  memcpy(&q[9], "sysadm", 6);
  memcpy(&q[18], "secret", 6);
  const std::pair<WORD, const std::string*> kTexts[] = {
      {37, &g_server.select}, {39, &g_server.from}, {41, &g_server.condition}, {43, &g_server.order}};
  for (auto& t : kTexts) SetWord(q.data(), t.first, TextBlock(*t.second));
  for (int i = 49; i < 107; i++) q[(size_t)i] = (BYTE)i;   // settings and longs, kept as received
  std::string names;
  for (const std::string& n : g_server.keyNames) names += n + '\0';
  names += '\0';
  SetWord(q.data(), 107, Block(names.data(), names.size()));
  q[109] = 1;   // the form view
  return Block(q.data(), q.size());
}

std::vector<BYTE> Named(const std::vector<const char*>& names) {
  std::vector<Col> cols;
  for (const char* n : names) cols.push_back({"T", n, 0});
  return Settings(cols);
}

class LumoraServerTest : public TableRunTest {
 protected:
  void SetUp() override {
    TableRunTest::SetUp();
    g_server = ServerData{};
    WNDCLASS wc = {};
    wc.lpfnWndProc = ServerProc;
    wc.hInstance = KrnProgramInstance();
    wc.lpszClassName = "LumoraTestServer";
    RegisterClass(&wc);
    server = CreateWindow("LumoraTestServer", "", 0, 0, 0, 10, 10, 0, 0, KrnProgramInstance(), nullptr);
    ASSERT_NE(server, 0);
  }
  void TearDown() override {
    DestroyWindow(server);
    TableRunTest::TearDown();
  }
  HWND server = 0;
};

TEST_F(LumoraServerTest, TheRowIdColumnGoesAndKeysAreNumberedByName) {
  HITEM w = Window(ITYP_LumoraTableWindow, "tblOrders");
  std::vector<BYTE> table = WobLumoraNewDef(FALSE);
  ASSERT_TRUE(AttrSet(w, ATAG_LUMORAQUERYDEF, table.data(), (WORD)table.size()));
  g_server.settings = Named({"ROWID", "id", "customer"});
  g_server.select = "SELECT ROWID, id, customer";
  g_server.from = "FROM orders";
  g_server.condition = "WHERE id > 2";
  g_server.keyNames = {"customer", "nowhere", "id"};
  ASSERT_TRUE(OleLumoraLoadData(DocGetCurrent(), w, server));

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
  for (HGLOBAL h : g_server.made) EXPECT_EQ(GlobalSize(h), 0u);
}

TEST_F(LumoraServerTest, KeysStopAtThirtyNineAndAMissingBlockLeavesTheItemEmpty) {
  HITEM w = Window(ITYP_LumoraTableWindow, "tblOrders");
  g_server.settings = Named({"id"});
  g_server.select = "SELECT id";
  g_server.from = "FROM orders";
  g_server.keyNames.assign(45, "id");
  ASSERT_TRUE(OleLumoraLoadData(DocGetCurrent(), w, server));
  std::vector<BYTE> d = ItemTag(w, ATAG_LUMORAQUERYDEF);
  LumoraDef def;
  ASSERT_TRUE(WobLumoraReadDef(d.data(), d.size(), &def));
  EXPECT_EQ(def.keys, std::vector<BYTE>(39, 1));
  EXPECT_TRUE(def.QueryObject());   // a new item's kind

  g_server.noDefinition = true;
  EXPECT_FALSE(OleLumoraLoadData(DocGetCurrent(), w, server));
  EXPECT_TRUE(ItemTag(w, ATAG_LUMORAQUERYDEF).empty());
  EXPECT_TRUE(OleLumoraLoadData(DocGetCurrent(), w, 0));   // no object: nothing to copy
  for (HGLOBAL h : g_server.made) EXPECT_EQ(GlobalSize(h), 0u);
}

// A refresh after the server changed: the design table's columns follow the new settings.
TEST_F(LumoraServerTest, ARefreshRebuildsTheDesignTablesColumns) {
  HITEM w = Window(ITYP_LumoraTableWindow, "tblOrders");
  HWND t = WobCreateItemWindow(DocGetCurrent(), w, 0, FALSE, nullptr);
  ASSERT_NE(t, 0);
  EXPECT_EQ(SendMessage(t, TBL_GetColumnCount, 0, 0), 1);   // only the row identifier's
  g_server.settings = Named({"id", "customer", "total"});
  g_server.select = "SELECT id, customer, total";
  g_server.from = "FROM orders";
  ASSERT_TRUE(OleLumoraRefresh(t, server));
  EXPECT_EQ(SendMessage(t, TBL_GetColumnCount, 0, 0), 4);
  EXPECT_NE(GetDlgItem(t, 0x7000), 0);
  DestroyWindow(t);
}

}  // namespace
