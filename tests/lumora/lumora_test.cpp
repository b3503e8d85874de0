// Lumora tables: the query definition and column settings read with bounds, the statements
// generated from them per database brand, and the query and write-back on the engine's live
// tables over a scratch SQLite database that SQLite itself checks.
#include <string>
#include <vector>

#include "fed/lumora.h"
#include "fed/tableglue.h"
#include "outline/indoc.h"
#include "shell/msgbox.h"
#include "tests/lumora/blocks.h"
#include "tests/tablert/tablert_fixture.h"

namespace {

// Bit k-1 of keysMask makes column k a key: 0x5 has bits 0 and 2 set and gives the keys 1 and 3.
// With no bits set the definition has no keys, and write-back then depends on the row identifier.
LumoraTable OrdersDef(DWORD keysMask = 0, bool queryObject = false) {
  LumoraTable t;
  t.name = "tblOrders";
  t.def.select = "SELECT id, customer, total";
  t.def.from = "FROM orders";
  t.def.order = "ORDER BY id";
  t.def.flags = queryObject ? LQD_QUERYOBJECT : 0;
  for (BYTE k = 1; k <= 3; k++)
    if (keysMask & (1u << (k - 1))) t.def.keys.push_back(k);
  // The columns pass through a stored block and its reader instead of being filled in directly.
  // EXPECT is used because ASSERT returns without a value and cannot stand in a function that
  // returns one.
  std::vector<BYTE> s = Settings({{"Id", "id"}, {"Customer", "customer"}, {"Total", "total"}});
  EXPECT_TRUE(WobLumoraReadSettings(s.data(), s.size(), &t.columns));
  return t;
}

// ---- the stored blocks --------------------------------------------------------------------------

TEST(LumoraDef, ReadsWhatWasBuiltAndRefusesTextsPastTheEnd) {
  LumoraDef d;
  d.database = "ORDERS";
  d.user = "sysadm";
  d.flags = LQD_QUERYOBJECT;
  d.keys = {1, 3};
  d.select = "SELECT a, b";
  d.from = "FROM t";
  d.condition = "WHERE a > 1";
  d.order = "ORDER BY a";
  d.further = {"extra"};
  std::vector<BYTE> b = WobLumoraBuildDef(d, nullptr);
  // The caller set LQD_QUERYOBJECT alone; the builder adds LQD_HASCONDITION because there is a
  // condition text.
  EXPECT_EQ(b[lqdFlags], LQD_QUERYOBJECT | LQD_HASCONDITION);
  LumoraDef r;
  ASSERT_TRUE(WobLumoraReadDef(b.data(), b.size(), &r));
  EXPECT_EQ(r.database, "ORDERS");
  EXPECT_EQ(r.user, "sysadm");
  EXPECT_EQ(r.keys, (std::vector<BYTE>{1, 3}));
  EXPECT_EQ(r.condition, "WHERE a > 1");
  EXPECT_EQ(r.further, std::vector<std::string>{"extra"});
  std::string entry;
  // Fetches one text straight from the block, without a LumoraDef to hold the rest.
  ASSERT_TRUE(WobLumoraListEntry(b.data(), b.size(), LQT_ORDER, &entry));
  EXPECT_EQ(entry, "ORDER BY a");

  // Every cut inside a text is refused; a cut at a text boundary reads the rest as empty.
  for (size_t cut = lqdTexts; cut < b.size(); cut++) {
    SCOPED_TRACE(cut);
    // A cut is at a boundary when the last byte kept is a text's NUL. The first cut keeps no text
    // at all, so there the byte looked at is the last one of the fixed part.
    bool boundary = b[cut - 1] == 0;
    EXPECT_EQ(WobLumoraReadDef(b.data(), cut, &r) != 0, boundary);
  }
  // One byte short of the fixed part is refused whatever that part holds.
  EXPECT_FALSE(WobLumoraReadDef(b.data(), lqdTexts - 1, &r));

  // A new item's definition: 161 bytes, no texts, the kind bit.
  std::vector<BYTE> fresh = WobLumoraNewDef(TRUE);
  ASSERT_EQ(fresh.size(), 161u);
  ASSERT_TRUE(WobLumoraReadDef(fresh.data(), fresh.size(), &r));
  EXPECT_TRUE(r.QueryObject());
  EXPECT_TRUE(r.select.empty());

  // Forty key bytes without a terminator give 39 keys.
  std::vector<BYTE> keys = b;
  // The reader is given no columns, so it takes the key numbers as they are. A key beyond the
  // columns matters later, when the statements are made, as badKey shows in
  // WriteBackTextsPerBrand.
  memset(&keys[lqdKeys], 7, kLumoraKeyBytes);
  ASSERT_TRUE(WobLumoraReadDef(keys.data(), keys.size(), &r));
  EXPECT_EQ(r.keys.size(), 39u);
}

TEST(LumoraSettings, ReadsRecordsAndRefusesOnesPastTheEnd) {
  std::vector<BYTE> s = Settings({{"Id", "id", 750}, {"Who", "customer", 1500, true}});
  std::vector<LumoraColumn> cols;
  ASSERT_TRUE(WobLumoraReadSettings(s.data(), s.size(), &cols));
  ASSERT_EQ(cols.size(), 2u);
  EXPECT_EQ(cols[1].name, "customer");
  EXPECT_EQ(cols[1].title, "Who");
  EXPECT_EQ(cols[1].width, 1500u);
  EXPECT_TRUE(cols[1].hidden);
  // Unlike the definition, no cut is accepted here, not even between texts or records, because the
  // count announces two whole records. The longest cut lacks just the NUL of the last empty text.
  for (size_t cut = 0; cut < s.size(); cut++) {
    SCOPED_TRACE(cut);
    EXPECT_FALSE(WobLumoraReadSettings(s.data(), cut, &cols));
  }
  // One data byte announced after the first record's texts ("Id", "id", ""), where the block ends.
  std::vector<BYTE> data = s;
  // The first record starts at lcsRecords, so its fields lie at that offset plus their own.
  SetWord(data.data(), (size_t)lcsRecords + lcrDataLength, 1);
  // "Id" and "id" take three bytes each with their NULs and the empty text one, which makes 7.
  // Cutting there drops the second record, and so the count is lowered to 1 as well.
  size_t texts = (size_t)lcsRecords + lcrTexts + 7;
  data.resize(texts);
  SetWord(data.data(), lcsCount, 1);
  EXPECT_FALSE(WobLumoraReadSettings(data.data(), data.size(), &cols));
  // With the announced byte present the same block reads, which shows that the missing byte alone
  // caused the refusal.
  data.push_back(0x5A);
  ASSERT_TRUE(WobLumoraReadSettings(data.data(), data.size(), &cols));
  EXPECT_EQ(cols[0].dataLength, 1);
  // A count larger than the records.
  SetWord(s.data(), lcsCount, 3);
  // Two records are there and three are announced; the reader must refuse the block instead of
  // returning the two it could read.
  EXPECT_FALSE(WobLumoraReadSettings(s.data(), s.size(), &cols));
}

// ---- the generated statements ----------------------------------------------------------------

TEST(LumoraStatements, SelectTextsPerBrand) {
  // The INTO variables are the table's name, "#" and a column number from 1, so three columns use
  // #1 to #3 and a fetched ROWID takes #4. The table and the query differ just in LQD_QUERYOBJECT.
  LumoraTable table = OrdersDef();
  LumoraTable query = OrdersDef(0, true);
  LumoraTable cond = OrdersDef();
  cond.def.condition = "WHERE total > 3";
  struct Case {
    const char* name;
    const LumoraTable* t;
    DWORD brand;
    const char* links;
    const char* text;
  };
  const Case kCases[] = {
      {"table object on brand 1 fetches ROWID as the fourth column", &table, 1, "",
       "SELECT id, customer, total , ROWID  INTO :tblOrders#1, :tblOrders#2, :tblOrders#3, :tblOrders#4 FROM orders  ORDER BY id"},
      {"another brand: no row identifier", &table, 10, "",
       "SELECT id, customer, total   INTO :tblOrders#1, :tblOrders#2, :tblOrders#3 FROM orders  ORDER BY id"},
      {"a query object never fetches it", &query, 1, "",
       "SELECT id, customer, total   INTO :tblOrders#1, :tblOrders#2, :tblOrders#3 FROM orders  ORDER BY id"},
      {"links only begin with WHERE", &query, 1, " id = :frm.t#1 ",
       "SELECT id, customer, total   INTO :tblOrders#1, :tblOrders#2, :tblOrders#3 FROM orders  WHERE   id = :frm.t#1  ORDER BY id"},
      {"the condition alone", &cond, 10, "",
       "SELECT id, customer, total   INTO :tblOrders#1, :tblOrders#2, :tblOrders#3 FROM orders WHERE total > 3 ORDER BY id"},
      {"the condition and links", &cond, 10, " id = :x ",
       "SELECT id, customer, total   INTO :tblOrders#1, :tblOrders#2, :tblOrders#3 FROM orders  WHERE total > 3 AND  id = :x    ORDER BY id"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The whole text is compared, blanks included, so a change in spacing fails here even where
    // the SQL would mean the same.
    EXPECT_EQ(WobLumoraSelectText(*c.t, c.brand, c.links), c.text);
  }
}

TEST(LumoraStatements, WriteBackTextsPerBrand) {
  // rowId and noKeys are equal definitions; the brand passed with them makes the difference. Brand
  // 1 can name the row by ROWID in variable #4, while brand 10 has nothing to name it by and gets
  // an empty statement.
  LumoraTable rowId = OrdersDef();
  LumoraTable keys13 = OrdersDef(0x5);
  LumoraTable noKeys = OrdersDef();
  LumoraTable badKey = OrdersDef();
  // Key 4 lies past the three columns. The whole statement is given up, because leaving out just
  // that key would keep "WHERE id = ..." alone, which may match more rows than intended.
  badKey.def.keys = {1, 4};
  struct Case {
    const char* name;
    std::string text, expected;
  };
  const Case kCases[] = {
      {"delete by ROWID", WobLumoraDelete(rowId, 1), "DELETE FROM orders WHERE ROWID = :tblOrders#4 "},
      {"delete by keys 1 and 3", WobLumoraDelete(keys13, 10),
       "DELETE FROM orders WHERE id = :tblOrders#1  AND total = :tblOrders#3 "},
      {"no keys and no ROWID: no delete at all", WobLumoraDelete(noKeys, 10), ""},
      {"a key beyond the columns: no delete", WobLumoraDelete(badKey, 10), ""},
      {"insert", WobLumoraInsert(rowId, 1),
       "INSERT INTO orders (id ,customer ,total ) VALUES ( :tblOrders#1 ,:tblOrders#2 ,:tblOrders#3 )"},
      {"update by ROWID", WobLumoraUpdate(rowId, 1),
       "UPDATE orders SET id = :tblOrders#1 ,customer = :tblOrders#2 ,total = :tblOrders#3  WHERE ROWID = :tblOrders#4 "},
      {"update by keys", WobLumoraUpdate(keys13, 10),
       "UPDATE orders SET id = :tblOrders#1 ,customer = :tblOrders#2 ,total = :tblOrders#3  WHERE id = :tblOrders#1  AND total = :tblOrders#3 "},
      {"no keys: no update", WobLumoraUpdate(noKeys, 10), ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // An empty text stands for no statement. A DELETE or UPDATE without its WHERE part would reach
    // the whole table.
    EXPECT_EQ(c.text, c.expected);
  }
}

TEST(LumoraStatements, TheFromKeywordIsStrippedOnlyWhenPresent) {
  // The keyword is matched in any case and after leading blanks, but it must be followed by a
  // blank, a tab or the end of the text. So "FROMAGE" remains a table name, and "From" alone
  // leaves nothing.
  const std::pair<const char*, const char*> kCases[] = {
      {"FROM orders", "orders"}, {"  from\torders o", "orders o"}, {"orders", "orders"},
      {"FROMAGE", "FROMAGE"}, {"From", ""}, {"", ""},
  };
  for (auto& c : kCases) {
    SCOPED_TRACE(c.first);
    EXPECT_EQ(WobLumoraTableOfFrom(c.first), c.second);
  }
}

// Wide tables with long names: the statements hold every column (no fixed blocks).
TEST(LumoraStatements, WideTablesAreWrittenWhole) {
  LumoraTable t;
  t.name = "tblWide";
  t.def.select = "SELECT *";
  t.def.from = "FROM wide";
  std::vector<Col> cols;
  std::vector<std::string> names;
  // The names are completed before the next loop takes pointers into them. Col does not own its
  // texts, and a vector that grows may move its strings and leave earlier pointers dangling.
  for (int i = 0; i < 120; i++) names.push_back("a_rather_long_column_name_" + std::to_string(i));
  for (const std::string& n : names) cols.push_back({"T", n.c_str()});
  std::vector<BYTE> s = Settings(cols);
  ASSERT_TRUE(WobLumoraReadSettings(s.data(), s.size(), &t.columns));
  std::string ins = WobLumoraInsert(t, 1), upd = WobLumoraUpdate(t, 1);
  // The 120 names alone come to more than 3,000 characters, far beyond this limit, and the two
  // searches below check that the last column is there too.
  EXPECT_GT(ins.size(), 600u);
  EXPECT_NE(ins.find("a_rather_long_column_name_119 ) VALUES"), std::string::npos);
  EXPECT_NE(ins.rfind(":tblWide#120 )"), std::string::npos);
  // Names count from 0 and variables from 1, so name 119 goes with #120. The row identifier comes
  // after the columns and takes #121.
  EXPECT_NE(upd.find("a_rather_long_column_name_119 = :tblWide#120  WHERE ROWID = :tblWide#121 "), std::string::npos);
}

// ---- live tables -------------------------------------------------------------------------------

// The message boxes shown are the fixture's g_boxes.
class LumoraRunTest : public TableRunTest {
 protected:
  // A Lumora table window tblOrders over the orders table.
  HITEM LumoraOrders(const LumoraTable& t) {
    HITEM w = Window(ITYP_LumoraTableWindow, "tblOrders");
    std::vector<BYTE> def = WobLumoraBuildDef(t.def, nullptr);
    // Just t.def is taken from the argument. The columns are the same three each time, so a test
    // that changes t.columns would see no effect here.
    std::vector<BYTE> s = Settings({{"Id", "id"}, {"Customer", "customer"}, {"Total", "total"}});
    // The length is passed as a WORD, so a block stored this way has to stay within 65,535 bytes.
    EXPECT_TRUE(AttrSet(w, ATAG_LUMORAQUERYDEF, def.data(), (WORD)def.size()));
    EXPECT_TRUE(AttrSet(w, ATAG_LUMORACOLUMNINFO, s.data(), (WORD)s.size()));
    return w;
  }
};

TEST_F(LumoraRunTest, TheQueryFillsTheTableWithRowIdsAndWritesEditsBack) {
  Orders(5);
  // The rows must exist before the run starts, and the window must be in the outline before it is
  // compiled.
  HITEM t = LumoraOrders(OrdersDef());
  HITEM applied = Var(ITYP_NumberVar, "nApplied");
  // Row 1 changed, row 3 deleted: one apply writes both and fills the table again.
  OnWindow(t, "KOM_User", {{0, CALL, "KorTblSetContext(hWndForm, 1)"},
                           {0, CALL, "KorTblSetColumnText(hWndForm, 2, 'CHANGED')"},
                           {0, CALL, "KorTblSetRowFlags(hWndForm, 1, ROW_Edited, TRUE)"},
                           {0, CALL, "KorTblSetRowFlags(hWndForm, 3, 16, TRUE)"},
                           {0, SET, "nApplied = KorLumoraTblApplyEdits(hWndForm)"}});
  // The result is added to nOk, which ends at 2 when the query succeeds and at 1 when it answers
  // FALSE.
  Startup({{0, SET, "nOk = nOk + KorLumoraTblPopulate(hTbl)"}});
  Run();
  // The streamed part is evaluated just on failure, when there is at least one report to index.
  EXPECT_TRUE(g_reports.empty()) << g_reports[0];
  EXPECT_EQ(Number(ok), "2");
  ASSERT_EQ(SendMessage(Tbl(), TBL_GetColumnCount, 0, 0), 4);   // three and the row identifier
  // The expected rows are read from the database by a query of their own, so the row identifiers
  // in the fourth column are checked along with the data.
  EXPECT_EQ(Shown(Tbl()), Rows("SELECT id, customer, total, ROWID FROM orders ORDER BY id"));

  // The edits wait for this message, so the table has been filled and checked before they start.
  RunAppMessageDispatcher(Tbl(), KOM_User, 0, 0);
  EXPECT_TRUE(g_reports.empty()) << g_reports[0];
  EXPECT_EQ(Number(applied), "1");
  // Table rows count from 0 and the ids from 1: row 1 is id 2, which changed, and row 3 is id 4,
  // which is gone.
  EXPECT_EQ(Rows("SELECT id, customer FROM orders ORDER BY id"),
            (std::vector<std::string>{"1|C999", "2|CHANGED", "3|C997", "5|C995"}));
  // The refilled table has to match the database again, with the deleted row gone.
  EXPECT_EQ(Shown(Tbl()), Rows("SELECT id, customer, total, ROWID FROM orders ORDER BY id"));
}

TEST_F(LumoraRunTest, AFailingApplyLeavesTheDatabaseAsItWas) {
  Orders(4);
  sqlite3* db = nullptr;
  // A connection of the test's own adds the trigger. It opens the file after Orders has made the
  // table, and it is closed before the run begins so that it holds nothing open meanwhile.
  ASSERT_EQ(sqlite3_open((dir + "/formidex/ORDERS.db").c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "CREATE TRIGGER no_changes BEFORE UPDATE ON orders BEGIN "
                             "SELECT RAISE(ABORT, 'refused'); END;", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  // Taken before the run and compared after it, so the check covers the rows of the whole table.
  std::vector<std::string> before = Rows("SELECT id, customer, total FROM orders ORDER BY id");
  HITEM t = LumoraOrders(OrdersDef());
  HITEM applied = Var(ITYP_NumberVar, "nApplied");
  // The deletion goes first and succeeds; the update then fails on the trigger.
  OnWindow(t, "KOM_User", {{0, CALL, "KorTblSetRowFlags(hWndForm, 0, 16, TRUE)"},
                           {0, CALL, "KorTblSetContext(hWndForm, 2)"},
                           {0, CALL, "KorTblSetColumnText(hWndForm, 2, 'CHANGED')"},
                           {0, CALL, "KorTblSetRowFlags(hWndForm, 2, ROW_Edited, TRUE)"},
                           {0, SET, "nApplied = KorLumoraTblApplyEdits(hWndForm)"}});
  Startup({{0, SET, "nOk = nOk + KorLumoraTblPopulate(hTbl)"}});
  Run();
  ASSERT_EQ(Number(ok), "2");
  // Changed just for the dispatch that is expected to fail, and put back before the next check so
  // that later tests find it TRUE.
  g_answerHalt = FALSE;
  RunAppMessageDispatcher(Tbl(), KOM_User, 0, 0);
  g_answerHalt = TRUE;
  EXPECT_EQ(Number(applied), "0");
  // Also once the run ends, and the client commits what its connections still hold.
  RunDestroyUserWindows();
  RunEndUserMode();
  // Had the deletion been kept when the update failed, the row with id 1 would be missing here.
  EXPECT_EQ(Rows("SELECT id, customer, total FROM orders ORDER BY id"), before);
}

// Object Links: each Column entry's Condition entries, joined onto the column's name; a column
// number outside the table stops the query with 2758.
TEST_F(LumoraRunTest, LinkConditionsComeFromTheObjectLinks) {
  HITEM w = LumoraOrders(OrdersDef());
  HITEM links = Insert(w, ITYP_ObjectLinks, "");
  // Makes sure that the entry became an Object Links item before others are placed by it.
  ASSERT_EQ(OutlItemType(links), ITYP_ObjectLinks);
  Insert(links, ITYP_ObjectLinksColumn, "1");
  Insert(links, ITYP_ObjectLinksConstraint, "= :frm.a");
  Insert(links, ITYP_ObjectLinksConstraint, "> 0");
  HITEM third = Insert(links, ITYP_ObjectLinksColumn, "3");
  Insert(links, ITYP_ObjectLinksConstraint, "< 9");
  LumoraTable t;
  BOOL present = FALSE;
  ASSERT_TRUE(WobLumoraLoad(DocGetCurrent(), w, &t, &present));
  std::string text, bad;
  ASSERT_TRUE(WobLumoraLinkText(t, w, &text, &bad));
  // Column 1 is id and column 3 is total. The two conditions under column 1 each get the name id
  // in front, the one under column 3 gets total, and AND joins the three.
  EXPECT_EQ(text, "   id = :frm.a  AND id > 0  AND total < 9 ");
  // 0 and 4 are the nearest numbers outside the three columns, and the other two are not numbers
  // at all. The rejected text comes back in bad just as it was entered.
  for (const char* number : {"0", "4", "x", ""}) {
    SCOPED_TRACE(number);
    ASSERT_TRUE(AttrSetValueText(third, ATTR_OWN, number, 0, FALSE));
    EXPECT_FALSE(WobLumoraLinkText(t, w, &text, &bad));
    EXPECT_EQ(bad, number);
  }
  // The query does not run: the box, and FALSE.
  Orders(2);
  ASSERT_TRUE(AttrSetValueText(third, ATTR_OWN, "0", 0, FALSE));
  Startup({{0, SET, "nOk = nOk + KorLumoraTblPopulate(hTbl)"}});
  Run();
  EXPECT_EQ(Number(ok), "1");
  EXPECT_EQ(g_boxes, std::vector<std::string>{"Illegal Lumora table column number."});
  // The answer is cut to 16 bits before it is compared, so that the sign is right. Rows count from
  // 0, and a last row of -1 means an empty table.
  EXPECT_EQ((SHORT)SendMessage(Tbl(), TBL_GetLastRow, 0, 0), -1);
}

// The definition block of a Lumora table: one column per settings record and one more for the
// row identifier (no width, no title, not shown); widths from thousandths of an inch.
TEST_F(LumoraRunTest, TheTableBlockHasTheSettingsColumnsAndOneMore) {
  HITEM w = Window(ITYP_LumoraTableWindow, "tblOrders");
  std::vector<BYTE> def = WobLumoraBuildDef(OrdersDef().def, nullptr);
  // The 300-character title lives in a temporary that lasts to the end of this statement, and
  // Settings has copied the text into the block by then.
  std::vector<BYTE> s = Settings({{"Id", "id", 500}, {std::string(300, 'T').c_str(), "customer", 2000, true}});
  ASSERT_TRUE(AttrSet(w, ATAG_LUMORAQUERYDEF, def.data(), (WORD)def.size()));
  ASSERT_TRUE(AttrSet(w, ATAG_LUMORACOLUMNINFO, s.data(), (WORD)s.size()));
  HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
  // Widths in the block are in pixels, so the expected one depends on the screen's resolution.
  int dpi = GetDeviceCaps(ic, LOGPIXELSX);
  DeleteDC(ic);
  HGLOBAL h = WobMakeTableSpec(DocGetCurrent(), w, TRUE);
  ASSERT_NE(h, 0);
  const BYTE* b = (const BYTE*)GlobalLock(h);
  // Two columns from the settings and one for the row identifier.
  ASSERT_EQ(GetWord(b, wtsColumns), 3);
  auto rec = [&](int k) { return b + wtsColumnRecords + wtsColumnBytes * k; };
  // The title field holds a far pointer as a DWORD, which has to be turned into a native one
  // before it is read.
  auto title = [&](int k) { return std::string((const char*)FarToNative(GetDword(rec(k), wtcTitle))); };
  // Adding 500 before the division rounds to the nearest pixel: at 96 dpi, 96 * 500 + 500 is
  // 48500, which gives 48.
  EXPECT_EQ(GetWord(rec(0), wtcWidth), (dpi * 500 + 500) / 1000);
  EXPECT_EQ(GetDword(rec(0), wtcFlags), 0x3u);   // shown and editable: a table object
  EXPECT_EQ(title(0), "Id");
  // Hiding takes away bit 0x1 and leaves 0x2, so a hidden column of a table object is still marked
  // as editable.
  EXPECT_EQ(GetDword(rec(1), wtcFlags), 0x2u);   // hidden
  // Of the 300 characters 254 are kept.
  EXPECT_EQ(title(1), std::string(254, 'T'));
  EXPECT_EQ(GetWord(rec(2), wtcWidth), 0);
  EXPECT_EQ(GetDword(rec(2), wtcFlags) & 0x1u, 0u);
  EXPECT_EQ(title(2), "");
  GlobalUnlock(h);
  // The column data has to go first, since the pointers to it are stored inside h and would be
  // lost with it.
  WobFreeLumoraColumnData(h);
  GlobalFree(h);
  // Settings that run past their end give no block.
  s.pop_back();
  ASSERT_TRUE(AttrSet(w, ATAG_LUMORACOLUMNINFO, s.data(), (WORD)s.size()));
  EXPECT_EQ(WobMakeTableSpec(DocGetCurrent(), w, TRUE), 0);
}

// "Discard edits?": No keeps the edits and answers FALSE; Yes fills the table again from the
// database.
int g_discardAnswer = IDNO;
// Stands in for the message box: it records the text where the fixture keeps its boxes and answers
// at once, so the test does not wait for a user.
int DiscardBox(HWND, LPCSTR text, LPCSTR, UINT) {
  CompilerTest::g_boxes.push_back(text ? text : "");
  return g_discardAnswer;
}

TEST_F(LumoraRunTest, DiscardEditsAsksFirst) {
  Orders(3);
  HITEM t = LumoraOrders(OrdersDef());
  HITEM discarded = Var(ITYP_NumberVar, "nDiscarded");
  OnWindow(t, "KOM_User", {{0, CALL, "KorTblSetContext(hWndForm, 0)"},
                           {0, CALL, "KorTblSetColumnText(hWndForm, 2, 'CHANGED')"},
                           {0, SET, "nDiscarded = KorLumoraTblDiscardEdits(hWndForm)"}});
  Startup({{0, SET, "nOk = nOk + KorLumoraTblPopulate(hTbl)"}});
  Run();
  ASSERT_EQ(Number(ok), "2");
  // Installed after the run has started and been checked, so boxes from here on get this answer.
  MsgSetBoxProc(DiscardBox);
  // No comes first, which leaves the edit in the table. The handler sets the text again on the
  // next message, so the Yes round too has an edit to discard.
  for (int answer : {IDNO, IDYES}) {
    SCOPED_TRACE(answer);
    g_boxes.clear();
    g_discardAnswer = answer;
    RunAppMessageDispatcher(Tbl(), KOM_User, 0, 0);
    EXPECT_EQ(g_boxes, std::vector<std::string>{"Discard edits?"});
    EXPECT_EQ(Number(discarded), answer == IDYES ? "1" : "0");
    // This helper counts columns from 0 while KorTblSetColumnText counts from 1, so 1 here and 2
    // there are both the customer. After Yes the database's own value is back.
    EXPECT_EQ(TstTableCellText(Tbl(), 0, 1), answer == IDYES ? "C999" : "CHANGED");
  }
}

// The form views: a column's placed position (view 2 moves it down 52), its flags and its data
// bytes copied into a block of its own, which WobFreeLumoraColumnData gives back.
TEST_F(LumoraRunTest, FormViewColumnsCarryTheirPlaceAndData) {
  HITEM w = Window(ITYP_LumoraTableWindow, "tblOrders");
  std::vector<BYTE> s = Settings({{"Id", "id"}});
  SetWord(s.data(), (size_t)lcsRecords + lcrExtra1, 5);
  SetWord(s.data(), (size_t)lcsRecords + lcrExtra2, 7);
  SetWord(s.data(), (size_t)lcsRecords + lcrExtra3, 9);
  SetDword(s.data(), (size_t)lcsRecords + lcrFlags, 0x100000);
  // The three data bytes follow the record's texts. They can simply be appended, because this is
  // the last record in the block.
  SetWord(s.data(), (size_t)lcsRecords + lcrDataLength, 3);
  for (BYTE b : {0xA1, 0xB2, 0xC3}) s.push_back(b);
  // No query definition is stored for this window, just the column settings.
  ASSERT_TRUE(AttrSet(w, ATAG_LUMORACOLUMNINFO, s.data(), (WORD)s.size()));
  for (WORD view : {2, 3}) {
    SCOPED_TRACE(view);
    // Room for two columns: the one in the settings and the extra one for the row identifier.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, WobTableSpecSize(2));
    BYTE* b = (BYTE*)GlobalLock(h);
    SetWord(b, wtsColumns, 2);
    // The view kind must be in the block before WobLumoraColumnDefs is called, since the column's
    // position depends on it.
    SetWord(b, wtsViewKind, view);
    ASSERT_TRUE(WobLumoraColumnDefs(DocGetCurrent(), w, b, WobTableSpecSize(2)));
    const BYTE* rec = b + wtsColumnRecords;
    // 0x100000 is carried over from the record's own flags, and 0x1 says that the column is shown.
    EXPECT_EQ(GetDword(rec, wtcFlags), 0x1u | 0x10000u | 0x20000u | 0x100000u);   // no table object: not editable
    EXPECT_EQ(GetWord(rec, 13), 5);
    // In view 2 the stored 7 becomes 7 + 52 = 59; view 3 takes it unchanged.
    EXPECT_EQ(GetWord(rec, 15), view == 2 ? 59 : 7);
    EXPECT_EQ(GetWord(rec, 17), 3);
    EXPECT_EQ(GetWord(rec, 23), 9);
    ASSERT_NE(GetDword(rec, 19), 0u);
    const BYTE* data = (const BYTE*)FarToNative(GetDword(rec, 19));
    EXPECT_EQ(std::vector<BYTE>(data, data + 3), (std::vector<BYTE>{0xA1, 0xB2, 0xC3}));
    // The block is unlocked before it is handed over to have its column data released.
    GlobalUnlock(h);
    WobFreeLumoraColumnData(h);
    // Locked afresh, because a moveable block may have another address after it was unlocked.
    b = (BYTE*)GlobalLock(h);
    // The pointer is cleared when the data is released, so the block does not keep the address of
    // freed memory.
    EXPECT_EQ(GetDword(b + wtsColumnRecords, 19), 0u);
    GlobalUnlock(h);
    GlobalFree(h);
  }
}

}  // namespace
