// Table windows of applications: the definition block built from the table item and its column
// items, the live table the creation walk makes from it (columns bound to their items), and the
// table's notifications and callbacks reaching the application.
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "appfile/textread.h"
#include "builtins/edit.h"
#include "compiler/ctlids.h"
#include "fed/colors.h"
#include "fed/designer.h"
#include "fed/designops.h"
#include "fed/printform.h"
#include "fed/tableglue.h"
#include "fed/wspec.h"
#include "outline/select.h"
#include "platform/vantor/picture.h"
#include "runtime/winctl.h"
#include "shell/geometry.h"
#include "table/table.h"
#include "tests/fed/fed_fixture.h"

namespace {

std::string SampleText() {
  std::ifstream in(std::string(FDX_SOURCE_DIR) + "/samples/table.apt", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

WORD TableKind(HWND hwnd) { return (WORD)TblGetWindowKind(hwnd); }

// The block of a table item, copied out.
struct Spec {
  std::vector<BYTE> bytes;
  WORD Word(int off) const { return GetWord(bytes.data(), off); }
  WORD Columns() const { return Word(wtsColumns); }
  const BYTE* Column(int r) const { return bytes.data() + wtsColumnRecords + wtsColumnBytes * r; }
  DWORD Flags(int r) const { return GetDword(Column(r), wtcFlags); }
  int Width(int r) const { return GetWord(Column(r), wtcWidth); }
  int MaxLength(int r) const { return GetWord(Column(r), wtcMaxLength); }
  std::string Title(int r) const { return title[r]; }
  std::vector<std::string> title;
};
Spec MakeSpec(HOUTLINE outline, HITEM item, BOOL run) {
  Spec s;
  HGLOBAL h = WobMakeTableSpec(outline, item, run);
  EXPECT_NE(h, 0);
  if (!h) return s;
  const BYTE* b = (const BYTE*)GlobalLock(h);
  WORD n = GetWord(b, wtsColumns);
  EXPECT_GE(GlobalSize(h), WobTableSpecSize(n));
  s.bytes.assign(b, b + WobTableSpecSize(n));
  for (int r = 0; r < n; r++) {
    FARPTR fp = GetDword(b + wtsColumnRecords + wtsColumnBytes * r, wtcTitle);
    // Titles are read only through their pointers, which point into the block's title slots.
    const BYTE* t = (const BYTE*)FarToNative(fp);
    EXPECT_EQ(t, b + 67 + 25 * n + 255 * r);
    s.title.push_back((const char*)t);
  }
  GlobalUnlock(h);
  GlobalFree(h);
  return s;
}

class TableGlueText : public FedTest {
 protected:
  void SetUp() override {
    FedTest::SetUp();
    ASSERT_TRUE(ItypLoad());
  }
  void TearDown() override {
    AttrCacheClear();
    if (outline_) DocFree(outline_);
    FedTest::TearDown();
  }
  HITEM Read(const std::string& text) {
    outline_ = AppTextParseBuffer(text.data(), text.size(), TRUE, nullptr);
    EXPECT_NE(outline_, 0);
    HITEM app = OutlFindChild(OutlDocRoot(), ITYP_Application, FALSE);
    return OutlFindChild(app, ITYP_TableWindow, FALSE);
  }
  HOUTLINE outline_ = 0;
};

TEST_F(TableGlueText, TheSamplesBlockCarriesItsColumns) {
  HITEM table = Read(SampleText());
  ASSERT_NE(table, 0u);
  Spec s = MakeSpec(outline_, table, TRUE);
  ASSERT_EQ(s.Columns(), 3);
  EXPECT_EQ(s.Word(wtsRowsInMemory), 6400);
  EXPECT_EQ(s.Word(wtsViewKind), 1);
  EXPECT_EQ(s.Word(wtsFlags1), 0x02 | 0x04 | 0x08 | 0x100 | 0x2000 | 0x4000 | 0x8000);
  EXPECT_EQ(s.Word(wtsFlags2), 0x18);
  EXPECT_EQ(s.Word(wtsRowHdrFlags), 9);
  EXPECT_EQ(s.Word(wtsRowHdrWidth), GetSystemMetrics(SM_CXHTHUMB));
  EXPECT_EQ(s.Word(wtsRowHdrColumn), 0xFFFF);
  // Order: right, not editable; Customer: left, editable; Total: right, editable.
  EXPECT_EQ(s.Flags(0), 0x10081u);
  EXPECT_EQ(s.Flags(1), 0x10003u);
  EXPECT_EQ(s.Flags(2), 0x10083u);
  EXPECT_EQ(s.Title(0), "Order");
  EXPECT_EQ(s.Title(2), "Total");
  SIZE cs = FedScreenCharSize();
  EXPECT_EQ(s.Width(0), WobUnitsToPixels(800, cs, FALSE));
  EXPECT_EQ(s.Width(1), WobUnitsToPixels(2000, cs, FALSE));
  EXPECT_EQ(s.MaxLength(1), 100);
  // At design time: no row store, the designer's flags.
  Spec d = MakeSpec(outline_, table, FALSE);
  EXPECT_EQ(d.Word(wtsRowsInMemory), 0);
  EXPECT_EQ(d.Word(wtsFlags1), 0x02 | 0x04 | 0x10 | 0x20 | 0x40 | 0x80 | 0x100 | 0x2000 | 0x4000 | 0x8000);
}

TEST_F(TableGlueText, MemorySettingsGiveTheRowsAndTheDiscardFlag) {
  struct Case {
    const char* rows;
    const char* discard;
    WORD want;
    bool discardable;
  } cases[] = {{"500", "Yes", 500, true}, {"10", "Yes", 78, true}, {"Default", "No", 0, false}};
  for (const Case& c : cases) {
    std::string text = Replaced(SampleText(), "Maximum Rows in Memory: 6400", std::string("Maximum Rows in Memory: ") + c.rows);
    text = Replaced(text, "Discardable? No", std::string("Discardable? ") + c.discard);
    HITEM table = Read(text);
    Spec s = MakeSpec(outline_, table, TRUE);
    EXPECT_EQ(s.Word(wtsRowsInMemory), c.want) << c.rows;
    EXPECT_EQ((s.Word(wtsFlags1) & 0x10) != 0, c.discardable) << c.discard;
    DocFree(outline_);
    outline_ = 0;
  }
}

TEST_F(TableGlueText, ANumberColumnsMaskAddsItsLiterals) {
  std::string text = SampleText();
  size_t at = text.find("Title: Total");
  size_t mask = text.find("Input Mask:", at), type = text.find("Data Type: String", at);
  ASSERT_NE(mask, std::string::npos);
  text.replace(type, strlen("Data Type: String"), "Data Type: Number");
  text.replace(mask, strlen("Input Mask:"), "Input Mask: 999-999");
  HITEM table = Read(text);
  Spec s = MakeSpec(outline_, table, TRUE);
  EXPECT_EQ(s.MaxLength(2), 100 + MaskLiteralCount("999-999"));
  EXPECT_GT(MaskLiteralCount("999-999"), 0);
}

class TableGlue : public FedItemTest {
 protected:
  HITEM Table(std::initializer_list<const char*> titles) {
    HITEM t = Window(ITYP_TableWindow, "tbl");
    for (const char* title : titles) Child(t, ITYP_TableColumn, "col", {{ITYP_ColumnTitle, title}});
    return t;
  }
  static std::vector<HITEM> Columns(HITEM table) {
    std::vector<HITEM> v;
    for (HITEM c = OutlGetFirstChild(OutlFindChild(table, ITYP_TableContents, FALSE)); c; c = OutlGetNextSibling(c))
      v.push_back(c);
    return v;
  }
  static void Number(HITEM column, WORD n) {
    BYTE b[2];
    SetWord(b, 0, (WORD)(0x8000 | n));
    ASSERT_TRUE(AttrSet(column, ATAG_DLGITEM, b, 2));
  }
};

TEST_F(TableGlue, ATableWithoutColumnsHasTheHeaderAlone) {
  HITEM t = Table({});
  HGLOBAL h = WobMakeTableSpec(outline_, t, TRUE);
  ASSERT_NE(h, 0);
  EXPECT_EQ(GlobalSize(h), 67u);
  const BYTE* b = (const BYTE*)GlobalLock(h);
  EXPECT_EQ(GetWord(b, wtsColumns), 0);
  EXPECT_EQ(GetWord(b, wtsRowsInMemory), 0);   // no Memory Settings
  GlobalUnlock(h);
  GlobalFree(h);
}

TEST_F(TableGlue, ALongTitleIsCutTo254Characters) {
  std::string title(300, 'x');
  title[253] = 'y';
  HITEM t = Table({title.c_str()});
  Spec s = MakeSpec(outline_, t, TRUE);
  EXPECT_EQ(s.Title(0), title.substr(0, 254));
  EXPECT_EQ(s.Width(0), FedScreenCharSize().cx * 12);   // no width: 12 characters
}

TEST_F(TableGlue, StoredColumnNumbersPlaceRecordsAndBadOnesFallBack) {
  struct Case {
    std::vector<int> numbers;        // -1: none stored
    std::vector<std::string> want;   // titles by record
  } cases[] = {
      {{2, 0, 1}, {"B", "C", "A"}},
      {{40, 0, 1}, {"B", "C", "A"}},    // 40 is past the block: the lowest free record
      {{1, 1, 0}, {"C", "A", "B"}},     // the repeated one falls back
      {{-1, -1, -1}, {"A", "B", "C"}},  // outline order
  };
  for (const Case& c : cases) {
    HITEM t = Table({"A", "B", "C"});
    std::vector<HITEM> cols = Columns(t);
    for (size_t k = 0; k < cols.size(); k++)
      if (c.numbers[k] >= 0) Number(cols[k], (WORD)c.numbers[k]);
    Spec s = MakeSpec(outline_, t, TRUE);
    ASSERT_EQ(s.Columns(), 3);
    EXPECT_EQ(s.title, c.want) << c.numbers[0] << " " << c.numbers[1] << " " << c.numbers[2];
    OutlDeleteItem(t);
  }
}

TEST_F(TableGlue, AnIncludedDesignTableHasNoSizableOrMovableColumns) {
  HITEM t = Table({"A"});
  OutlSetIncluded(t, TRUE);
  Spec s = MakeSpec(outline_, t, FALSE);
  EXPECT_EQ(s.Word(wtsFlags1) & 0x06, 0);
  EXPECT_EQ(s.Word(wtsFlags1) & 0x40, 0);
  EXPECT_NE(s.Word(wtsFlags1) & 0x20, 0);
  Spec r = MakeSpec(outline_, t, TRUE);   // at run time columns size and move
  EXPECT_EQ(r.Word(wtsFlags1) & 0x06, 0x06);
}

// ---- the live table ------------------------------------------------------------------------

struct Posted {
  HWND hwnd;
  WORD code, flags;
  LONG value;
};
std::vector<Posted> g_posted;
LONG RecordEvent(HWND hwnd, WORD code, WORD flags, LONG value) {
  g_posted.push_back({hwnd, code, flags, value});
  return 0;
}
LONG g_answer;
UINT g_asked;
LONG Dispatch(HWND, UINT message, WPARAM, LPARAM) {
  g_asked = message;
  return g_answer;
}

class LiveTable : public TableGlue {
 protected:
  void SetUp() override {
    TableGlue::SetUp();
    ASSERT_TRUE(TblRegisterTableClasses(KrnProgramInstance(), 0));
    WobSetTableKindTest(TableKind);
    g_posted.clear();
  }
  void TearDown() override {
    if (table_ && IsWindow(table_)) DestroyWindow(table_);
    WobSetAppMessageDispatcher(nullptr);
    WobSetTableKindTest(nullptr);
    TableGlue::TearDown();
  }
  HWND Make(HITEM item) {
    table_ = WobCreateItemWindow(outline_, item, 0, TRUE, nullptr);
    EXPECT_TRUE(table_ && table_ != kWobNoWindow);
    return table_;
  }
  HWND table_ = 0;
};

TEST_F(LiveTable, TheTableIsAnEngineObjectWithItsColumnsBound) {
  HITEM t = Table({"A", "B", "C"});
  std::vector<HITEM> cols = Columns(t);
  Number(cols[0], 40);   // a damaged number: outline order
  Set(cols[1], ITYP_Justify, "Right");
  HWND table = Make(t);
  ASSERT_TRUE(IsWindow(table));
  EXPECT_EQ(WobGetObjType(table), kObjTable);
  EXPECT_TRUE(WobIsRunMode(table));
  EXPECT_EQ(SendMessage(table, TBL_GetColumnCount, 0, 0), 3);
  for (int k = 0; k < 3; k++) {
    HWND column = (HWND)SendMessage(table, TBL_GetColumnWindow, k, 0);
    ASSERT_TRUE(column) << k;
    EXPECT_EQ(WobGetObjType(column), kObjColumn) << k;
    EXPECT_EQ(WobWindowItem(column), cols[k]) << k;
  }
  HWND second = (HWND)SendMessage(table, TBL_GetColumnWindow, 1, 0);
  EXPECT_TRUE(SendMessage(second, TBL_ColumnHasFlags, 0, COL_RightJustify));
  EXPECT_TRUE(SendMessage(second, TBL_ColumnHasFlags, 0, COL_Editable));
  // The engine's hooks are in the table's slots.
  EXPECT_EQ(SendMessage(table, TBL_GetHook, TBL_HookNotify, 0), (LRESULT)KrnProc(WobTableNotifyHook));
  EXPECT_EQ(SendMessage(table, TBL_GetHook, TBL_HookActiveMessage, 0), (LRESULT)KrnProc(FedCommonWndHook));
  EXPECT_EQ(SendMessage(table, TBL_GetHook, TBL_HookEditorMessage, 0), (LRESULT)KrnProc(FedTableEditHook));
}

// A table window whose item enables accessories is the client pane of a frame that carries its
// caption, a status bar and its tool bar with the tool bar's controls; the table starts below
// the tool bar.
TEST_F(LiveTable, ATableWithAccessoriesIsTheClientPaneOfItsFrame) {
  HITEM t = Table({"A"});
  Set(t, ITYP_WindowTitle, "Orders");
  Set(t, ITYP_AccesoriesEnabledNo, "Yes");
  HITEM tools = OutlFindChild(t, ITYP_FormToolBar, FALSE);
  ASSERT_TRUE(tools);
  Child(tools, ITYP_PushButton, "pbTool");
  ASSERT_TRUE(CmpAssignControlIds(t));
  HWND table = Make(t);
  ASSERT_TRUE(IsWindow(table));
  ASSERT_TRUE(WobIsClientPane(table));
  HWND frame = GetParent(table);
  EXPECT_EQ(WobGetObjType(frame), kObjAccFrame);
  EXPECT_EQ(TstWindowText(frame), "Orders");
  HWND bar = GetDlgItem(frame, kIdToolBar);
  ASSERT_TRUE(bar);
  EXPECT_TRUE(IsWindowVisible(bar));
  EXPECT_TRUE(GetWindow(bar, GW_CHILD));
  EXPECT_TRUE(GetDlgItem(frame, kIdStatusBar));
  RECT rb, rt;
  WobGetRectInParent(bar, &rb);
  WobGetRectInParent(table, &rt);
  EXPECT_EQ(rt.top, rb.bottom - GetSystemMetrics(SM_CYBORDER));
  EXPECT_EQ(SendMessage(table, TBL_GetColumnCount, 0, 0), 1);
  DestroyWindow(frame);
  EXPECT_FALSE(IsWindow(table));
}

TEST_F(LiveTable, NotificationsPostEventsToTheColumnThenTheTable) {
  HWND table = Make(Table({"A", "B"}));
  FedSetHookT<FH_EVENT>(RecordEvent);
  HWND column = (HWND)SendMessage(table, TBL_GetColumnWindow, 1, 0);
  int id = TBL_ColumnIdBase + 1;
  LONG row = (LONG)(short)SendMessage(table, TBL_GetContextRow, 0, 0);
  WobTableNotifyHook(table, TBN_RowSelected, id);
  ASSERT_EQ(g_posted.size(), 2u);
  EXPECT_EQ(g_posted[0].hwnd, column);
  EXPECT_EQ(g_posted[1].hwnd, table);
  EXPECT_EQ(g_posted[0].code, FEV_CLICK);
  EXPECT_EQ(g_posted[1].value, row);
  // A corner click goes to the table alone; a title double click carries the column.
  g_posted.clear();
  WobTableNotifyHook(table, TBN_CornerClick, -1);
  ASSERT_EQ(g_posted.size(), 1u);
  EXPECT_EQ(g_posted[0].hwnd, table);
  EXPECT_EQ(g_posted[0].code, FEV_CORNERCLICK);
  g_posted.clear();
  WobTableNotifyHook(table, TBN_HeaderDblClk, id);
  ASSERT_EQ(g_posted.size(), 2u);
  EXPECT_EQ(g_posted[0].code, FEV_CAPTIONDBLCLK);
  EXPECT_EQ(g_posted[0].flags, id);
  // Codes without an event post nothing.
  g_posted.clear();
  WobTableNotifyHook(table, TBN_ColumnWidth, id);
  EXPECT_TRUE(g_posted.empty());
}

TEST_F(LiveTable, TheEventMap) {
  struct Case {
    WORD code, event;
    bool column;
  } cases[] = {
      {1792, FEV_SETFOCUS, true},  {1793, FEV_KILLFOCUS, true},      {1794, FEV_ANYEDIT, true},
      {1796, FEV_CACHEFULL, false}, {1799, FEV_CACHEFULL, false},    {1803, FEV_CACHEFULL, false},
      {1800, FEV_CLICK, true},     {1801, FEV_DBLCLK, true},         {1814, FEV_CAPTIONDBLCLK, true},
      {1815, FEV_ROWHEADERCLICK, false}, {1816, FEV_ROWHEADERDBLCLK, false},
      {1817, FEV_CORNERCLICK, false}, {1824, FEV_CORNERDBLCLK, false}, {1825, FEV_COLUMNSELECT, true},
      {1806, 0, false}, {1811, 0, false}, {1826, 0, false},
  };
  for (const Case& c : cases) {
    BOOL column = FALSE;
    EXPECT_EQ(FedTableEventCode(c.code, &column), c.event) << c.code;
    if (c.event) {
      EXPECT_EQ(column != 0, c.column) << c.code;
    }
  }
}

TEST_F(LiveTable, TheRowCountAndEndOfTabAskTheApplication) {
  HWND table = Make(Table({"A"}));
  WobSetAppMessageDispatcher(Dispatch);
  g_answer = 0;
  EXPECT_EQ(WobTableRowCountHook(table), 0);
  EXPECT_EQ(g_asked, 0x2011u);
  g_answer = 0x7FFFFFFF;   // no action answered, no result set
  EXPECT_EQ(WobTableRowCountHook(table), -1);
  EXPECT_EQ(WobTableEndCellTabHook(table), 0);
  EXPECT_EQ(g_asked, 0x2018u);
  g_answer = 1;
  EXPECT_EQ(WobTableEndCellTabHook(table), 1);
  // A fetch no action answers gives the row as fetched.
  g_answer = 0x7FFFFFFF;
  EXPECT_EQ(WobFetchRowCallback(0, table, 0), 1);
  g_answer = 0;
  EXPECT_EQ(WobFetchRowCallback(0, table, 5), 0);
}

}  // namespace

namespace {

// The row-header mark drawn for some row flags into a white 16 x 16 rectangle: its black pixels.
std::vector<bool> Mark(WORD flags) {
  HDC screen = GetDC(0);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bm = CreateCompatibleBitmap(screen, 16, 16);
  HGDIOBJ old = SelectObject(dc, bm);
  RECT rc = {0, 0, 16, 16};
  FillRect(dc, &rc, (HBRUSH)GetStockObject(WHITE_BRUSH));
  SetTextColor(dc, RGB(0, 0, 0));
  WobTableRowMarkHook(0, dc, 0, flags, &rc);
  std::vector<bool> black;
  for (int y = 0; y < 16; y++)
    for (int x = 0; x < 16; x++) black.push_back(GetPixel(dc, x, y) == RGB(0, 0, 0));
  SelectObject(dc, old);
  DeleteObject(bm);
  DeleteDC(dc);
  ReleaseDC(0, screen);
  return black;
}

TEST_F(FedTest, RowMarksPaintDeletedThenNewThenEdited) {
  std::vector<bool> none(256, false);
  std::vector<bool> deleted = Mark(0x20), added = Mark(0x08), edited = Mark(0x04);
  EXPECT_NE(deleted, none);
  EXPECT_NE(added, none);
  EXPECT_NE(edited, none);
  EXPECT_NE(deleted, added);
  EXPECT_NE(added, edited);
  EXPECT_EQ(Mark(0x28), deleted);   // deleted wins over new
  EXPECT_EQ(Mark(0x0C), added);     // new wins over edited
  EXPECT_EQ(Mark(0x68), none);      // hidden marks
  EXPECT_EQ(Mark(0x01), none);      // no mark for a fetched row
}

}  // namespace

namespace {

BOOL PhoneMask(HWND, char* mask, BYTE* flag) {
  strcpy(mask, "999-999");
  *flag = 0;
  return TRUE;
}

TEST_F(LiveTable, ACellTextSetThroughTheTableTakesTheColumnsMask) {
  HWND table = Make(Table({"A"}));
  ASSERT_NE((short)SendMessage(table, TBL_InsertRow, 0, TBL_MaxRow), TBL_TempRow);
  EXPECT_TRUE(SendMessage(table, TBL_SetCellText, 0, (LPARAM) "x"));
  EXPECT_EQ(SendMessage(table, TBL_GetCellLength, 0, 0), 1);
  FedSetHookT<FH_INPUTMASK>(PhoneMask);
  EXPECT_TRUE(SendMessage(table, TBL_SetCellText, 0, (LPARAM) "123456"));
  EXPECT_EQ(SendMessage(table, TBL_GetCellLength, 0, 0), 7);   // "123-456"
}

}  // namespace

namespace {

// Rows 0-2 from the application; every other message unanswered.
LONG ThreeRows(HWND, UINT message, WPARAM, LPARAM lParam) {
  if (message == 0x2007) return lParam < 3 ? 1 : 0;
  return 0x7FFFFFFF;
}

TEST_F(LiveTable, AClickOnACellReachesTheColumnThenTheTable) {
  WobSetAppMessageDispatcher(ThreeRows);
  HWND table = Make(Table({"A", "B"}));
  SetWindowPos(table, 0, 0, 0, 400, 300, SWP_NOZORDER | SWP_SHOWWINDOW);
  SendMessage(table, TBL_SetRowRange, 0, MAKELONG(0, 2));
  TstPump();
  FedSetHookT<FH_EVENT>(RecordEvent);
  HWND first = (HWND)SendMessage(table, TBL_GetColumnWindow, 0, 0);
  HWND second = (HWND)SendMessage(table, TBL_GetColumnWindow, 1, 0);
  WORD m[11] = {};
  SendMessage(table, TBL_GetMetrics, 0, (LPARAM)m);
  int x = (int)SendMessage(table, TBL_GetRowHdrWidth, 0, 0) + (int)SendMessage(first, TBL_GetColumnWidth, 0, 0) + 10;
  POINT cell = {x, m[0] + m[1] / 2};   // the first row's cell of the second column
  ClientToScreen(table, &cell);
  TstClick(cell.x, cell.y);
  std::vector<HWND> clicks, focus;
  for (const Posted& p : g_posted) {
    if (p.code == FEV_CLICK) clicks.push_back(p.hwnd);
    if (p.code == FEV_SETFOCUS) focus.push_back(p.hwnd);
    EXPECT_EQ(p.value, 0) << p.code;   // the context row
  }
  // The cell's column takes the focus first, then the table; so does the click.
  EXPECT_EQ(focus, (std::vector<HWND>{second, table}));
  EXPECT_EQ(clicks, (std::vector<HWND>{second, table}));
}

}  // namespace

namespace {

// Design-mode tables: columns inserted and deleted in the outline, the table made again.
class DesignTable : public LiveTable {
 protected:
  HWND MakeDesign(HITEM item) {
    table_ = WobCreateItemWindow(outline_, item, 0, FALSE, nullptr);
    EXPECT_TRUE(table_ && table_ != kWobNoWindow);
    return table_;
  }
  HWND Current(HITEM item) {
    HITEM owner = 0;
    table_ = FedFindItemWindow(outline_, &owner, item);
    return table_;
  }
  std::string Names(HITEM table) {
    std::string s;
    for (HITEM c : Columns(table)) {
      char name[32] = "";
      AttrCopyValueText(c, ATTR_OWN, name, sizeof name);
      s += std::string(s.empty() ? "" : " ") + name;
    }
    return s;
  }
};

TEST_F(DesignTable, AColumnInsertedAtFiveOfThreeGoesLastAndTheTableIsMadeAgain) {
  HITEM t = Window(ITYP_TableWindow, "tbl");
  for (const char* name : {"col1", "col2", "col3"}) Child(t, ITYP_TableColumn, name, {{ITYP_ColumnTitle, name}});
  HWND table = MakeDesign(t);
  ASSERT_FALSE(WobIsRunMode(table));
  EXPECT_EQ(SendMessage(table, TBL_GetHook, TBL_HookInsertColumn, 0), (LRESULT)KrnProc(FedInsertColumnHook));
  EXPECT_EQ(SendMessage(table, TBL_GetColumnCount, 0, 0), 3);
  EXPECT_TRUE(FedInsertColumnHook(0, table, 5));
  EXPECT_EQ(Names(t), "col1 col2 col3 col4");
  HWND made = Current(t);
  EXPECT_EQ(made, table);   // the same window took the new columns
  EXPECT_EQ(SendMessage(made, TBL_GetColumnCount, 0, 0), 4);
  HWND last = (HWND)SendMessage(made, TBL_GetColumnWindow, 3, 0);
  EXPECT_EQ(WobWindowItem(last), Columns(t).back());
  EXPECT_EQ(SendMessage(made, TBL_GetHook, TBL_HookInsertColumn, 0), (LRESULT)KrnProc(FedInsertColumnHook));
  EXPECT_TRUE(OutlIsSelected(Columns(t).back()));
  // Position 0 puts the new column first.
  EXPECT_TRUE(FedInsertColumnHook(0, made, 0));
  EXPECT_EQ(Names(t), "col5 col1 col2 col3 col4");
}

TEST_F(DesignTable, DeletingAColumnItemRebuildsTheTableWithoutIt) {
  HITEM t = Table({"A", "B", "C"});
  HWND table = MakeDesign(t);
  ASSERT_EQ(SendMessage(table, TBL_GetColumnCount, 0, 0), 3);
  std::vector<HITEM> cols = Columns(t);
  ASSERT_TRUE(FedFindItemWindow(outline_, nullptr, cols[1]));
  EXPECT_TRUE(FedDeleteItemWithWindow(outline_, cols[1]));
  EXPECT_EQ(Columns(t).size(), 2u);
  HWND made = Current(t);
  ASSERT_TRUE(made && IsWindow(made));
  EXPECT_EQ(SendMessage(made, TBL_GetColumnCount, 0, 0), 2);
  HWND second = (HWND)SendMessage(made, TBL_GetColumnWindow, 1, 0);
  EXPECT_EQ(WobWindowItem(second), cols[2]);
}

}  // namespace

namespace {

std::string Titles(HITEM table) {
  std::string s;
  for (HITEM c = OutlGetFirstChild(OutlFindChild(table, ITYP_TableContents, FALSE)); c; c = OutlGetNextSibling(c)) {
    char title[32] = "";
    AttrGetChildText(c, ITYP_ColumnTitle, title, sizeof title);
    s += title;
  }
  return s;
}

TEST_F(DesignTable, AColumnDraggedFirstMovesItsItemFirstAndASizedOneWritesItsWidth) {
  HITEM t = Table({"A", "B", "C"});
  HWND table = MakeDesign(t);
  HWND c = (HWND)SendMessage(table, TBL_GetColumnWindow, 2, 0);
  ASSERT_TRUE(c);
  SendMessage(c, TBL_SetColumnPos, 0, MAKELONG(0, 0));
  FedTableColumnNotify(table, TBN_ColumnMoved, GetDlgCtrlID(c));
  EXPECT_EQ(Titles(t), "CAB");
  HWND first = (HWND)SendMessage(table, TBL_GetColumnWindow, 0, 0);
  EXPECT_EQ(WobWindowItem(first), Columns(t)[0]);
  EXPECT_EQ(SendMessage(table, TBL_GetColumnCount, 0, 0), 3);
  // Sized to 80 pixels: the Width is 80 pixels at the table's font.
  HWND b = (HWND)SendMessage(table, TBL_GetColumnWindow, 2, 0);
  ASSERT_TRUE(b);
  SendMessage(b, TBL_SetColumnWidth, 0, MAKELONG(80, 0));
  int pixels = (int)SendMessage(b, TBL_GetColumnWidth, 0, 0);
  FedTableColumnNotify(table, TBN_ColumnWidth, GetDlgCtrlID(b));
  char text[32] = "";
  AttrCopyValueText(WobWindowItem(b), ITYP_ColumnWidth, text, sizeof text);
  LONG units = 0;
  ASSERT_TRUE(WobParseInches(text, &units)) << text;
  SIZE cs = WobGetFontCharSize((HFONT)SendMessage(table, WM_GETFONT, 0, 0));
  EXPECT_EQ(units, WobPixelsToUnits(pixels, cs, FALSE));
  EXPECT_GT(pixels, 0);
}

}  // namespace

namespace {

TEST_F(DesignTable, AColumnJoinsTheSelectionOnlyBesideItsOwnSiblings) {
  HITEM form = Window(ITYP_FormWindow, "frm");
  HITEM field = Child(form, ITYP_Field, "df1");
  HITEM t = Table({"A", "B"});
  HWND table = MakeDesign(t);
  HWND a = (HWND)SendMessage(table, TBL_GetColumnWindow, 0, 0);
  ASSERT_TRUE(a);
  EXPECT_TRUE(FedColumnMultiSelectHook(a));   // nothing marked
  ASSERT_TRUE(OutlToggleSelection(field));
  EXPECT_FALSE(FedColumnMultiSelectHook(a));  // a form's field is marked
  EXPECT_FALSE(FedIsColumnItemSelected(a));
  OutlUnselectAll();
  ASSERT_TRUE(OutlToggleSelection(Columns(t)[1]));
  EXPECT_TRUE(FedColumnMultiSelectHook(a));   // a column of the same table is
  ASSERT_TRUE(OutlToggleSelection(Columns(t)[0]));
  EXPECT_TRUE(FedIsColumnItemSelected(a));
}

}  // namespace

namespace {

TEST_F(DesignTable, AMovedDesignTableWritesItsPlace) {
  HITEM t = Table({"A"});
  Set(t, ITYP_WindowLeft, "1\"");
  HWND table = MakeDesign(t);
  ASSERT_TRUE(table);
  RECT r;
  GetWindowRect(table, &r);
  SIZE cs = FedScreenCharSize();
  SetWindowPos(table, 0, r.left + cs.cx, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  char text[32] = "";
  AttrCopyValueText(t, ITYP_WindowLeft, text, sizeof text);
  LONG units = 0;
  ASSERT_TRUE(WobParseInches(text, &units)) << text;
  EXPECT_EQ(units, WobPixelsToUnits(r.left + cs.cx, cs, FALSE));
  // Closing a design table destroys it.
  SendMessage(table, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(table));
  table_ = 0;
}

}  // namespace

namespace {

TEST_F(LiveTable, TheFormViewsOfATableAreLightGreyWhateverItsBackground) {
  HITEM t = Table({"A", "B"});
  Set(t, ITYP_BkgdColor, "Yellow");
  HWND table = Make(t);
  COLORREF text, back;
  ClrGetWindowColors(table, &text, &back);
  EXPECT_EQ(back, RGB(255, 255, 0));   // the list view keeps the item's colour
  for (WPARAM view : {TBL_ViewForm, TBL_ViewField}) {
    SCOPED_TRACE(view);
    ASSERT_TRUE(SendMessage(table, TBL_SetView, view, 0));
    HBRUSH brush = ClrGetWindowColors(table, &text, &back);
    EXPECT_EQ(back, RGB(192, 192, 192));
    EXPECT_EQ(brush, (HBRUSH)GetStockObject(LTGRAY_BRUSH));
  }
  ASSERT_TRUE(SendMessage(table, TBL_SetView, TBL_ViewColumns, 0));
  ClrGetWindowColors(table, &text, &back);
  EXPECT_EQ(back, RGB(255, 255, 0));
}

}  // namespace

namespace {

// A design-mode table gets the designer's hooks (6, 0, 21) and the frame width; a horizontal
// scroll keeps the frame strips out of the moved area and draws them again, and without a left
// strip to keep (a row header there) the whole area.
TEST_F(DesignTable, DesignHooksAndTheScrollStrips) {
  HITEM t = Window(ITYP_TableWindow, "tbl");
  for (const char* name : {"col1", "col2"}) Child(t, ITYP_TableColumn, name, {{ITYP_ColumnTitle, name}});
  HWND table = MakeDesign(t);
  ASSERT_FALSE(WobIsRunMode(table));
  EXPECT_EQ(SendMessage(table, TBL_GetHook, TBL_HookInactiveMessage, 0), (LRESULT)KrnProc(FedTableMessageHook));
  EXPECT_EQ(SendMessage(table, TBL_GetHook, TBL_HookPaint, 0), (LRESULT)KrnProc(FedTableSelectionPaint));
  EXPECT_EQ(SendMessage(table, TBL_GetHook, TBL_HookScroll, 0), (LRESULT)KrnProc(FedTableScrollHook));
  UpdateWindow(table);
  struct Case {
    const char* what;
    int dx, dy;
    bool rowHeader;
    RECT updated;   // the update rectangle after the scroll
  };
  const Case cases[] = {
      {"sideways: both strips", 10, 0, false, {20, 30, 220, 130}},
      {"sideways with a row header: the whole area", 10, 0, true, {20, 30, 220, 130}},
      {"down: the whole area", 0, 12, false, {20, 30, 220, 130}},
  };
  for (const Case& c : cases) {
    SendMessage(table, TBL_SetRowHdrFlags, TBL_RowHdr_Visible, c.rowHeader ? 1 : 0);
    UpdateWindow(table);
    ValidateRect(table, nullptr);
    RECT area = {20, 30, 220, 130};
    int d[2] = {c.dx, c.dy};
    EXPECT_FALSE(FedTableScrollHook(table, d, &area)) << c.what;
    RECT u{};
    EXPECT_TRUE(GetUpdateRect(table, &u, FALSE)) << c.what;
    EXPECT_EQ(u.left, c.updated.left) << c.what;
    EXPECT_EQ(u.right, c.updated.right) << c.what;
    if (!c.rowHeader && c.dx) {
      // Only the two strips: the middle of the area is not to be drawn again.
      HRGN rgn = CreateRectRgn(0, 0, 0, 0);
      GetUpdateRgn(table, rgn, FALSE);
      EXPECT_FALSE(PtInRegion(rgn, 120, 80)) << c.what;
      EXPECT_TRUE(PtInRegion(rgn, 22, 80)) << c.what;
      EXPECT_TRUE(PtInRegion(rgn, 217, 80)) << c.what;
      DeleteObject(rgn);
    }
  }
}

}  // namespace

namespace {

struct Noted {
  HWND hwnd;
  WORD code, w1;
};
std::vector<Noted> g_noted;
LONG RecordNotify(HWND hwnd, WORD code, WORD w1, WORD, WORD, WORD) {
  g_noted.push_back({hwnd, code, w1});
  return 0;
}

// Design mode: double clicks and right buttons on the table and its columns reach the designer as
// its mouse notes, and a column click selects the column.
TEST_F(DesignTable, DesignNotificationsReachTheDesigner) {
  HITEM t = Window(ITYP_TableWindow, "tbl");
  for (const char* name : {"col1", "col2"}) Child(t, ITYP_TableColumn, name, {{ITYP_ColumnTitle, name}});
  HWND table = MakeDesign(t);
  HWND second = (HWND)SendMessage(table, TBL_GetColumnWindow, 1, 0);
  int id = GetDlgCtrlID(second);
  g_noted.clear();
  FedSetHookT<FH_NOTIFY>(RecordNotify);
  struct Case {
    WORD code;
    int id;
    HWND to;
    WORD message;
  };
  const Case cases[] = {{1801, -1, table, 515}, {1814, id, second, 515}, {1829, id, second, 515},
                        {1826, id, second, 516}, {1827, -1, table, 516}};
  for (const Case& c : cases) {
    g_noted.clear();
    FedTableNotify(table, c.code, c.id);
    ASSERT_EQ(g_noted.size(), 1u) << c.code;
    EXPECT_EQ(g_noted[0].hwnd, c.to) << c.code;
    EXPECT_EQ(g_noted[0].code, FNC_DESIGNMOUSE) << c.code;
    EXPECT_EQ(g_noted[0].w1, c.message) << c.code;
  }
  FedTableNotify(table, 1806, id);
  EXPECT_TRUE(WobIsSelected(second));
  FedSetHookT<FH_NOTIFY>(nullptr);
}

}  // namespace

namespace {

// A table printed on its own: its column titles and the texts of the rows it shows, row by row;
// a hidden row is passed over; a row header prints its title and the value of its column; a
// split table prints its lower pane below its own title row.
HDC g_tableDc;
std::vector<std::string> g_texts;
void RecordText(HDC hdc, const char* call, const int*, int, const char* text, int cb) {
  if (hdc == g_tableDc && !strcmp(call, "ExtTextOut") && cb > 0) g_texts.push_back(std::string(text, (size_t)cb));
}

TEST_F(LiveTable, APrintedTableShowsItsTitlesAndTheTextsOfItsRows) {
  HWND table = Make(Table({"A", "B"}));
  SetWindowPos(table, 0, 0, 0, 400, 300, SWP_NOZORDER | SWP_SHOWWINDOW);
  const char* cells[3][2] = {{"a1", "b1"}, {"a2", "b2"}, {"a3", "b3"}};
  for (auto& row : cells) {
    ASSERT_NE((short)SendMessage(table, TBL_InsertRow, 0, TBL_MaxRow), TBL_TempRow);
    SendMessage(table, TBL_SetCellText, 0, (LPARAM)row[0]);
    SendMessage(table, TBL_SetCellText, 1, (LPARAM)row[1]);
  }
  SendMessage(table, TBL_SetRowFlags, 0x2000, MAKELONG(1, 1));   // the second row hidden
  std::string titles[2];
  for (int k = 0; k < 2; k++) {
    char t[64] = "";
    GetWindowText((HWND)SendMessage(table, TBL_GetColumnWindow, k, 0), t, sizeof t);
    titles[k] = t;
  }
  g_tableDc = CreateCompatibleDC(0);
  HBITMAP bitmap = CreateCompatibleBitmap(g_tableDc, 900, 700);
  SelectObject(g_tableDc, bitmap);
  SIZE cs = WobFormCharSize(table);
  WobPrintState state = {table, g_tableDc, cs, {2 * cs.cx, 2 * cs.cy}, RGB(0, 0, 0), ""};
  WobSetPrintState(&state);
  auto print = [&] {
    g_texts.clear();
    GDICALLRECORDER was = GdiSetCallRecorder(RecordText);
    FedPrintControl(table, 0);
    GdiSetCallRecorder(was);
    return g_texts;
  };
  std::vector<std::string> expected;
  for (const std::string& t : titles)
    if (!t.empty()) expected.push_back(t);
  for (const char* t : {"a1", "b1", "a3", "b3"}) expected.push_back(t);
  EXPECT_EQ(print(), expected);
  // A row header with its title showing the first column's values, the first column locked.
  SendMessage(table, TBL_SetRowHdrFlags, TBL_RowHdr_Visible | TBL_RowHdr_ShowColumn, MAKELONG(1, 0));
  SendMessage(table, TBL_SetRowHdrWidth, 40, 0);
  SendMessage(table, TBL_SetRowHdrColumn, 0, 0);
  SendMessage(table, TBL_SetRowHdrTitle, 0, (LPARAM) "No.");
  SendMessage(table, TBL_SetLockedColumns, 1, 0);
  expected = {"No."};
  for (const std::string& t : titles)
    if (!t.empty()) expected.push_back(t);
  for (const char* t : {"a1", "a1", "b1", "a3", "a3", "b3"}) expected.push_back(t);
  EXPECT_EQ(print(), expected);
  // Split: the lower pane's rows below their own title row.
  ASSERT_TRUE(SendMessage(table, TBL_DefineSplit, 1, MAKELONG(2, 0)));
  ASSERT_LT((short)SendMessage(table, TBL_InsertRow, 0, MAKELONG((WORD)TBL_MinSplitRow, 0)), 0);
  SendMessage(table, TBL_SetCellText, 0, (LPARAM) "s1");
  SendMessage(table, TBL_SetCellText, 1, (LPARAM) "t1");
  ASSERT_GT(SendMessage(table, TBL_GetSplitRows, 0, 0), 0);
  std::vector<std::string> split = print();
  expected.push_back("No.");
  for (const std::string& t : titles)
    if (!t.empty()) expected.push_back(t);
  for (const char* t : {"s1", "s1", "t1"}) expected.push_back(t);
  EXPECT_EQ(split, expected);
  WobSetPrintState(nullptr);
  DeleteDC(g_tableDc);
  DeleteObject(bitmap);
}

}  // namespace

namespace {

// A column whose texts the screen hides (an Invisible format) prints none of them.
TEST_F(LiveTable, APrintedTableKeepsTheTextsOfAnInvisibleColumnHidden) {
  HWND table = Make(Table({"A", "B"}));
  SetWindowPos(table, 0, 0, 0, 400, 300, SWP_NOZORDER | SWP_SHOWWINDOW);
  ASSERT_NE((short)SendMessage(table, TBL_InsertRow, 0, TBL_MaxRow), TBL_TempRow);
  SendMessage(table, TBL_SetCellText, 0, (LPARAM) "shown");
  SendMessage(table, TBL_SetCellText, 1, (LPARAM) "secret");
  HWND second = (HWND)SendMessage(table, TBL_GetColumnWindow, 1, 0);
  SendMessage(second, TBL_SetColumnFlags, 1, COL_InvisibleText);
  g_tableDc = CreateCompatibleDC(0);
  SIZE cs = WobFormCharSize(table);
  WobPrintState state = {table, g_tableDc, cs, {2 * cs.cx, 2 * cs.cy}, RGB(0, 0, 0), ""};
  WobSetPrintState(&state);
  g_texts.clear();
  GDICALLRECORDER was = GdiSetCallRecorder(RecordText);
  FedPrintControl(table, 0);
  GdiSetCallRecorder(was);
  WobSetPrintState(nullptr);
  DeleteDC(g_tableDc);
  EXPECT_NE(std::find(g_texts.begin(), g_texts.end(), "shown"), g_texts.end());
  EXPECT_EQ(std::find(g_texts.begin(), g_texts.end(), "secret"), g_texts.end());
}

}  // namespace

namespace {

// A row header that marks edits has the table's row-mark procedure draw each row's flags in the
// header cell.
struct MarkCall {
  WORD row, flags;
  RECT cell;
};
std::vector<MarkCall> g_marks;
void RecordMark(HWND, HDC, WORD row, WORD flags, RECT* rect) { g_marks.push_back({row, flags, *rect}); }

TEST_F(LiveTable, APrintedRowHeaderHasTheRowMarksDrawn) {
  HWND table = Make(Table({"A"}));
  SetWindowPos(table, 0, 0, 0, 400, 300, SWP_NOZORDER | SWP_SHOWWINDOW);
  for (int i = 0; i < 2; i++) ASSERT_NE((short)SendMessage(table, TBL_InsertRow, 0, TBL_MaxRow), TBL_TempRow);
  SendMessage(table, TBL_SetRowFlags, ROW_New, MAKELONG(0, 0));   // the first row no longer new
  SendMessage(table, TBL_SetRowHdrFlags, TBL_RowHdr_Visible | TBL_RowHdr_MarkEdits, MAKELONG(1, 0));
  SendMessage(table, TBL_SetRowHdrWidth, 30, 0);
  WobSetTableHook(table, TBL_HookRowMark, KrnProc(&RecordMark));
  HDC dc = CreateCompatibleDC(0);
  SIZE cs = WobFormCharSize(table);
  WobPrintState state = {table, dc, cs, {2 * cs.cx, 2 * cs.cy}, RGB(0, 0, 0), ""};
  WobSetPrintState(&state);
  g_marks.clear();
  FedPrintControl(table, 0);
  WobSetPrintState(nullptr);
  DeleteDC(dc);
  ASSERT_EQ(g_marks.size(), 2u);
  EXPECT_EQ(g_marks[0].row, 0);
  EXPECT_FALSE(g_marks[0].flags & ROW_New);
  EXPECT_EQ(g_marks[1].row, 1);
  EXPECT_TRUE(g_marks[1].flags & ROW_New);
  EXPECT_GT(g_marks[1].cell.right - g_marks[1].cell.left, 0);
  EXPECT_EQ(g_marks[1].cell.top, g_marks[0].cell.bottom);   // one below the other
}

}  // namespace

namespace {

// The application of the run-time table tests: rows 0-2, KOM_RowValidate and the column's
// WM_CHAR answered as set; every message asked is noted.
struct Asked {
  HWND hwnd;
  UINT message;
  LPARAM lParam;
};
std::vector<Asked> g_asks;
LONG g_rowAnswer, g_charAnswer;
LONG RowsAndAnswers(HWND hwnd, UINT message, WPARAM, LPARAM lParam) {
  g_asks.push_back({hwnd, message, lParam});
  if (message == 0x2007) return lParam < 3 ? 1 : 0;
  if (message == 0x201D) return g_rowAnswer;
  if (message == WM_CHAR) return g_charAnswer;
  return 0x7FFFFFFF;
}

class RunTable : public LiveTable {
 protected:
  void SetUp() override {
    LiveTable::SetUp();
    g_asks.clear();
    g_rowAnswer = g_charAnswer = 0x7FFFFFFF;
    WobSetAppMessageDispatcher(RowsAndAnswers);
    RunSetControlHooks(WobControlHooks());
  }
  void TearDown() override {
    LiveTable::TearDown();
    RunSetControlHooks(nullptr);
  }
  HWND Shown(HITEM item, int rows) {
    HWND table = Make(item);
    SetWindowPos(table, 0, 0, 0, 400, 300, SWP_NOZORDER | SWP_SHOWWINDOW);
    if (rows) SendMessage(table, TBL_SetRowRange, 0, MAKELONG(0, rows - 1));
    TstPump();
    return table;
  }
  static LONG FocusRow(HWND table) {
    WORD rec[4] = {};
    SendMessage(table, TBL_GetFocus, 0, (LPARAM)rec);
    return (short)rec[0];
  }
  static size_t Count(UINT message) {
    return (size_t)std::count_if(g_asks.begin(), g_asks.end(), [&](const Asked& a) { return a.message == message; });
  }
  // Rows holding the texts, in memory.
  static void Fill(HWND table, std::initializer_list<const char*> texts) {
    for (const char* text : texts) {
      ASSERT_NE((short)SendMessage(table, TBL_InsertRow, 0, TBL_MaxRow), TBL_TempRow);
      ASSERT_TRUE(SendMessage(table, TBL_SetCellText, 0, (LPARAM)text));
    }
  }
  static bool Has(HWND table, int row, WORD flags) { return SendMessage(table, TBL_RowHasFlags, flags, row) != 0; }
};

TEST_F(RunTable, LeavingARowAsksTheApplicationWhichMayKeepTheFocusThere) {
  HWND table = Shown(Table({"A"}), 3);
  ASSERT_TRUE(SendMessage(table, TBL_SetFocusRow, 0, 0));
  struct Case {
    LONG answer;
    bool moves;
  } cases[] = {{0, false}, {2, true}, {0x7FFFFFFF, true}, {1, true}};
  LONG from = FocusRow(table);
  for (const Case& c : cases) {
    g_rowAnswer = c.answer;
    g_asks.clear();
    LONG to = from == 1 ? 2 : 1;
    SendMessage(table, TBL_SetFocusRow, 0, to);
    EXPECT_EQ(FocusRow(table), c.moves ? to : from) << c.answer;
    ASSERT_EQ(Count(0x201D), 1u) << c.answer;
    auto ask = std::find_if(g_asks.begin(), g_asks.end(), [](const Asked& a) { return a.message == 0x201D; });
    EXPECT_EQ(ask->hwnd, table);
    EXPECT_EQ(ask->lParam, from);   // the row left
    from = FocusRow(table);
  }
  // Entering the temporary row asks nothing.
  g_asks.clear();
  g_rowAnswer = 0;
  EXPECT_TRUE(WobRowValidateHook(table, 1, TBL_TempRow));
  EXPECT_EQ(Count(0x201D), 0u);
  EXPECT_FALSE(WobRowValidateHook(table, 1, 2));
}

TEST_F(RunTable, ACellEditorsMessagesGoFirstToTheColumnsActions) {
  HWND table = Shown(Table({"A"}), 3);
  HWND column = (HWND)SendMessage(table, TBL_GetColumnWindow, 0, 0);
  WORD cell[4] = {0, (WORD)(uintptr_t)column, 0, 0};
  ASSERT_TRUE(SendMessage(table, TBL_SetFocusCell, 0, (LPARAM)cell));
  TstPump();
  HWND editor = GetFocus();
  ASSERT_TRUE(editor && editor != column && editor != table) << editor;
  // A character the column's action answers never reaches the editor; one it leaves does.
  g_charAnswer = 0;
  SendMessage(editor, WM_CHAR, 'x', 0);
  EXPECT_EQ(TstWindowText(editor), "");
  g_charAnswer = 0x7FFFFFFF;
  SendMessage(editor, WM_CHAR, 'y', 0);
  EXPECT_EQ(TstWindowText(editor), "y");
  // Which messages are offered: keys, the mouse, the cursor, the clipboard and private ones.
  struct Case {
    UINT message;
    bool offered;
  } cases[] = {{WM_KEYDOWN, true}, {0x108, true},    {WM_LBUTTONDOWN, true}, {0x209, true},
               {WM_SETCURSOR, true}, {WM_PASTE, true}, {WM_UNDO, true},       {WM_USER + 7, true},
               {WM_PAINT, false},  {WM_SETTEXT, false}, {0x109, false},       {0x20A, false},
               {WM_KILLFOCUS, false}};
  for (const Case& c : cases) {
    g_asks.clear();
    LRESULT result = -1;
    EXPECT_FALSE(WobFirstChanceHook(&result, column, editor, c.message, 0, 0)) << c.message;
    EXPECT_EQ(Count(c.message), c.offered ? 1u : 0u) << c.message;
  }
  // Unanswered, but the editor is gone: handled with 0.
  HWND gone = CreateWindow("STATIC", "", WS_CHILD, 0, 0, 1, 1, table, 0, 0, nullptr);
  DestroyWindow(gone);
  LRESULT result = -1;
  EXPECT_TRUE(WobFirstChanceHook(&result, column, gone, WM_KEYDOWN, 0, 0));
  EXPECT_EQ(result, 0);
  // Outside user mode nothing is offered.
  WobSetAppMessageDispatcher(nullptr);
  g_charAnswer = 0;
  EXPECT_FALSE(WobFirstChanceHook(&result, column, editor, WM_CHAR, 'z', 0));
}

TEST_F(RunTable, ClipboardMessagesActOnTheSelectedRows) {
  HWND table = Shown(Table({"A"}), 0);
  Fill(table, {"a", "b", "c"});
  for (int row : {0, 2}) SendMessage(table, TBL_SetRowFlags, ROW_Selected, MAKELONG(row, 1));
  ASSERT_EQ(SendMessage(table, WM_COPY, 0, 0), TRUE);
  std::string text;
  ASSERT_TRUE(KorTakeClipboardText(&text));
  EXPECT_EQ(text, "a\r\nc\r\n");
  EXPECT_FALSE(Has(table, 0, ROW_MarkDeleted));
  SendMessage(table, WM_CLEAR, 0, 0);
  EXPECT_TRUE(Has(table, 0, ROW_MarkDeleted));
  EXPECT_FALSE(Has(table, 1, ROW_MarkDeleted));
  EXPECT_TRUE(Has(table, 2, ROW_MarkDeleted));
  // Paste adds the clipboard's lines as rows at the end.
  ASSERT_TRUE(SendMessage(table, WM_PASTE, 0, 0));
  SendMessage(table, TBL_SetContextRow, 0, 4);
  EXPECT_EQ(SendMessage(table, TBL_GetCellLength, 0, 0), 1);   // "c"
}

TEST_F(RunTable, ACutThatCannotCopyDeletesNothing) {
  HITEM t = Table({"A"});
  Set(Columns(t)[0], ITYP_Visible, "No");   // nothing to copy
  HWND table = Shown(t, 0);
  Fill(table, {"a"});
  SendMessage(table, TBL_SetRowFlags, ROW_Selected, MAKELONG(0, 1));
  EXPECT_EQ(SendMessage(table, WM_CUT, 0, 0), FALSE);
  EXPECT_FALSE(Has(table, 0, ROW_MarkDeleted));
}

TEST_F(RunTable, ATableClosesThroughItsSystemMenuOnlyWhenItHasOne) {
  for (bool menu : {false, true}) {
    HITEM t = Table({"A"});
    Set(t, ITYP_SystemMenu, menu ? "Yes" : "No");
    HWND table = Shown(t, 0);
    EXPECT_EQ((GetWindowLong(table, GWL_STYLE) & WS_SYSMENU) != 0, menu);
    SendMessage(table, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(IsWindow(table) != 0, !menu) << menu;
    if (IsWindow(table)) DestroyWindow(table);
    OutlDeleteItem(t);
  }
}

TEST_F(RunTable, AColumnThatGoesLeavesNoWindowInItsItem) {
  HITEM t = Table({"A", "B"});
  HWND table = Shown(t, 0);
  std::vector<HITEM> cols = Columns(t);
  HWND second = (HWND)SendMessage(table, TBL_GetColumnWindow, 1, 0);
  OutlSetItemHwnd(cols[1], second);
  OutlSetItemHwnd(cols[0], table);   // a link to another window stays
  DestroyWindow(table);
  EXPECT_EQ(OutlGetItemHwnd(cols[1]), (HWND)0);
  EXPECT_EQ(OutlGetItemHwnd(cols[0]), table);
}

}  // namespace

namespace {

BOOL g_joinAllowed;
BOOL AskJoin(HWND) { return g_joinAllowed; }

// A column the table marks on a click: alone without Shift; with Shift only when slot 9 lets
// it join the selection, else its mark goes again.
TEST_F(DesignTable, AShiftClickedColumnJoinsTheSelectionOnlyWhenTheDesignerAllowsIt) {
  HWND table = MakeDesign(Table({"A", "B"}));
  HWND a = (HWND)SendMessage(table, TBL_GetColumnWindow, 0, 0);
  HWND b = (HWND)SendMessage(table, TBL_GetColumnWindow, 1, 0);
  auto Marked = [](HWND column) { return SendMessage(column, TBL_ColumnHasFlags, 0, COL_Selected) != 0; };
  FedSetHookT<FH_COLUMNSHIFTCLICK>(AskJoin);
  SendMessage(a, TBL_SetColumnFlags, TRUE, COL_Selected);
  EXPECT_TRUE(WobIsSelected(a));
  TstKeyDown(VK_SHIFT);
  TstPump();
  ASSERT_LT(GetKeyState(VK_SHIFT), 0);
  g_joinAllowed = FALSE;
  SendMessage(b, TBL_SetColumnFlags, TRUE, COL_Selected);
  EXPECT_FALSE(Marked(b));
  EXPECT_FALSE(WobIsSelected(b));
  EXPECT_TRUE(WobIsSelected(a));
  g_joinAllowed = TRUE;
  SendMessage(b, TBL_SetColumnFlags, TRUE, COL_Selected);
  EXPECT_TRUE(Marked(b));
  EXPECT_TRUE(WobIsSelected(b));
  EXPECT_TRUE(WobIsSelected(a));
  TstKeyUp(VK_SHIFT);
  TstPump();
  // Marking a column from the engine's side is no click: the selection stays as it is.
  FedMarkColumn(a, FALSE);
  EXPECT_FALSE(Marked(a));
  EXPECT_TRUE(WobIsSelected(a));
}

}  // namespace

namespace {

// A design table keeps the presses on its header (column selection, sizing, moving) and leaves
// those on its rows to the designer, which selects the table.
TEST_F(DesignTable, APressOnTheRowsSelectsTheTableAndOneOnTheHeaderItsColumn) {
  HITEM t = Table({"A", "B"});
  Set(t, ITYP_WindowTitle, "Orders");
  HWND table = MakeDesign(t);
  SetWindowPos(table, HWND_TOP, 20, 20, 400, 300, SWP_SHOWWINDOW);
  UpdateWindow(table);
  TstPump();
  HWND a = (HWND)SendMessage(table, TBL_GetColumnWindow, 0, 0);
  WORD m[11] = {};
  SendMessage(table, TBL_GetMetrics, 0, (LPARAM)m);
  int x = (int)SendMessage(table, TBL_GetRowHdrWidth, 0, 0) + (int)SendMessage(a, TBL_GetColumnWidth, 0, 0) / 2;
  POINT header = {x, m[0] / 2}, rows = {x, m[0] + 3 * m[1]};
  EXPECT_TRUE(FedTableWantsMouse(table, header));
  EXPECT_FALSE(FedTableWantsMouse(table, rows));
  SetCapture(table);
  EXPECT_TRUE(FedTableWantsMouse(table, rows));   // the table's own drag goes on
  ReleaseCapture();

  ClientToScreen(table, &rows);
  TstClick(rows.x, rows.y);
  EXPECT_TRUE(WobIsSelected(table));
  EXPECT_FALSE(WobIsSelected(a));
  ClientToScreen(table, &header);
  TstClick(header.x, header.y);
  EXPECT_TRUE(SendMessage(a, TBL_ColumnHasFlags, 0, COL_Selected));
  EXPECT_TRUE(WobIsSelected(a));
}

// A new font rescales the columns by the ratio of the fonts' character widths.
TEST_F(LiveTable, ColumnsFollowTheTablesFont) {
  HWND table = Make(Table({"A"}));
  HWND a = (HWND)SendMessage(table, TBL_GetColumnWindow, 0, 0);
  HFONT before = (HFONT)SendMessage(table, WM_GETFONT, 0, 0);
  LONG width = (LONG)SendMessage(a, TBL_GetColumnWidth, 0, 0);
  HFONT big = CreateFont(-32, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
  ASSERT_TRUE(big);
  LONG from = WobGetFontCharSize(before).cx, to = WobGetFontCharSize(big).cx;
  ASSERT_NE(from, to);
  SendMessage(table, WM_SETFONT, (WPARAM)big, FALSE);
  EXPECT_EQ((LONG)SendMessage(a, TBL_GetColumnWidth, 0, 0), (width * to * 1000 / from + 500) / 1000);
  SendMessage(table, WM_SETFONT, (WPARAM)before, FALSE);
  DeleteObject(big);
}

}  // namespace

namespace {

std::vector<HWND> g_badges;
LRESULT BadgeBox(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == 1528) g_badges.push_back((HWND)wParam);
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// A child table painted on a form that shows its tab order has its number drawn by the box.
TEST_F(DesignTable, AChildTableOnAFormShowingItsTabOrderGetsItsNumber) {
  HITEM form = Window(ITYP_FormWindow, "frm");
  HITEM child = Child(form, ITYP_ChildTable, "tblChild");
  Child(child, ITYP_TableColumn, "col", {{ITYP_ColumnTitle, "A"}});
  HWND w = WobCreateItemWindow(outline_, form, 0, FALSE, nullptr);
  ASSERT_TRUE(w && w != kWobNoWindow);
  ShowWindow(w, SW_SHOW);
  HWND table = 0;
  for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (WobIsTableClass(c)) table = c;
  ASSERT_TRUE(table);
  WNDCLASS wc = {};
  wc.lpfnWndProc = BadgeBox;
  wc.hInstance = KrnProgramInstance();
  wc.lpszClassName = "TestBadgeBox";
  RegisterClass(&wc);
  HWND box = CreateWindow("TestBadgeBox", "", WS_POPUP, 0, 0, 5, 5, 0, 0, KrnProgramInstance(), nullptr);
  ASSERT_TRUE(box);
  g_badges.clear();
  InvalidateRect(table, nullptr, TRUE);
  UpdateWindow(table);
  TstPump();
  EXPECT_TRUE(g_badges.empty());   // no tab order shown
  WobSetObjWord(w, WOW_TABORDER, box);
  InvalidateRect(table, nullptr, TRUE);
  UpdateWindow(table);
  TstPump();
  EXPECT_NE(std::find(g_badges.begin(), g_badges.end(), table), g_badges.end());
  WobSetObjWord(w, WOW_TABORDER, 0);
  DestroyWindow(box);
  DestroyWindow(w);
}

}  // namespace

namespace {

// The colour and place of one opaque pixel of an icon: drawn on white and on black alike.
bool OpaqueIconPixel(HICON icon, POINT* at, COLORREF* colour) {
  HDC screen = GetDC(0);
  HDC dc[2];
  HBITMAP bm[2];
  HGDIOBJ old[2];
  for (int k = 0; k < 2; k++) {
    dc[k] = CreateCompatibleDC(screen);
    bm[k] = CreateCompatibleBitmap(screen, 32, 32);
    old[k] = SelectObject(dc[k], bm[k]);
    RECT rc = {0, 0, 32, 32};
    FillRect(dc[k], &rc, (HBRUSH)GetStockObject(k ? BLACK_BRUSH : WHITE_BRUSH));
    DrawIcon(dc[k], 0, 0, icon);
  }
  bool found = false;
  for (int y = 4; y < 28 && !found; y++)
    for (int x = 4; x < 28 && !found; x++) {
      COLORREF c = GetPixel(dc[0], x, y);
      if (c == GetPixel(dc[1], x, y)) *at = {x, y}, *colour = c, found = true;
    }
  for (int k = 0; k < 2; k++) {
    SelectObject(dc[k], old[k]);
    DeleteObject(bm[k]);
    DeleteDC(dc[k]);
  }
  ReleaseDC(0, screen);
  return found;
}

// A minimized design table shows its icon.
TEST_F(DesignTable, AMinimizedDesignTableShowsItsIcon) {
  HWND table = MakeDesign(Table({"A"}));
  SetWindowPos(table, HWND_TOP, 40, 40, 300, 200, SWP_SHOWWINDOW);
  ShowWindow(table, SW_MINIMIZE);
  ASSERT_TRUE(IsIconic(table));
  InvalidateRect(table, nullptr, TRUE);
  UpdateWindow(table);
  TstPump();
  POINT at;
  COLORREF colour;
  ASSERT_TRUE(OpaqueIconPixel(WobGetWindowIcon(table), &at, &colour));
  POINT screen = TstClientToScreen(table, at.x, at.y);
  EXPECT_EQ(TstScreenPixel(screen.x, screen.y), colour);
}

}  // namespace

namespace {

// What a design table hands to the editor: its keys to the outline view that shows its item, its
// menu and system commands to the design-window filter.
std::vector<UINT> g_viewKeys, g_filtered;
HITEM g_shownItem;
BOOL g_filterTakes;
LRESULT ViewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_KEYDOWN || msg == WM_KEYUP || msg == WM_CHAR) g_viewKeys.push_back(msg);
  return DefWindowProc(hwnd, msg, wParam, lParam);
}
HWND g_view;

TEST_F(DesignTable, KeysGoToTheOutlineViewAndCommandsToTheFilterAndSystemMenuDecidesSCClose) {
  g_view = FedTestWindow("FedTestView", ViewProc, 50, 50);
  FedEditorLink link = {};
  link.showItem = [](HITEM item) {
    g_shownItem = item;
    return g_view;
  };
  link.designFilter = [](HWND, UINT msg, WPARAM, LPARAM) -> LRESULT {
    g_filtered.push_back(msg);
    return g_filterTakes;
  };
  FedSetEditorLink(&link);
  struct Case {
    const char* name;
    const char* systemMenu;
    BOOL filterTakes, closes;
  };
  const Case cases[] = {
      {"no system menu: kept", "No", FALSE, FALSE},
      {"a system menu: closed", "Yes", FALSE, TRUE},
      {"the filter took it", "Yes", TRUE, FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HITEM t = Table({"A", "B"});
    Set(t, ITYP_SystemMenu, c.systemMenu);
    HWND table = MakeDesign(t);
    g_viewKeys.clear();
    g_filtered.clear();
    g_shownItem = 0;
    g_filterTakes = c.filterTakes;
    SendMessage(table, WM_KEYDOWN, VK_DOWN, 0);
    SendMessage(table, WM_CHAR, 'x', 0);
    SendMessage(table, WM_KEYUP, VK_DOWN, 0);
    EXPECT_EQ(g_viewKeys, (std::vector<UINT>{WM_KEYDOWN, WM_KEYUP}));
    EXPECT_EQ(g_shownItem, t);
    // A menu command reaches the filter; a control's notification does not.
    SendMessage(table, WM_COMMAND, 1234, 0);
    SendMessage(table, WM_COMMAND, 1, (LPARAM)g_view);
    SendMessage(table, WM_SYSCOMMAND, SC_CLOSE, 0);
    TstPump();
    EXPECT_EQ(g_filtered, (std::vector<UINT>{WM_COMMAND, WM_SYSCOMMAND}));
    EXPECT_EQ(!IsWindow(table), c.closes);
    if (IsWindow(table)) DestroyWindow(table);
    table_ = 0;
  }
  FedSetEditorLink(nullptr);
  DestroyWindow(g_view);
}

LONG Inches(HITEM item, WORD type) {
  char text[32] = "";
  AttrCopyValueText(item, type, text, sizeof text);
  LONG units = 0;
  EXPECT_TRUE(WobParseInches(text, &units)) << text;
  return units;
}

// A design table without a sizing frame is sized from its edges by the designer and writes its
// new size back; the second press of a double click on an edge sizes it as a first one does; an
// edge whose size the designer refuses is no edge.
TEST_F(DesignTable, ATableWithoutASizingFrameIsSizedByItsEdgesAndWritesItsSize) {
  HITEM t = Table({"A", "B"});
  Set(t, ITYP_Resizable, "No");
  HWND table = MakeDesign(t);
  ASSERT_FALSE(GetWindowLong(table, GWL_STYLE) & WS_THICKFRAME);
  SetWindowPos(table, HWND_TOP, 40, 40, 300, 200, SWP_SHOWWINDOW);
  UpdateWindow(table);
  TstPump();
  SIZE cs = FedScreenCharSize();
  auto size = [&]() {
    RECT r = TstWindowRect(table);
    return SIZE{r.right - r.left, r.bottom - r.top};
  };
  // The right edge.
  TstRunClock(1000);
  RECT r = TstWindowRect(table);
  int y = (r.top + r.bottom) / 2;
  TstDrag(r.right - 1, y, r.right + 39, y);
  EXPECT_EQ(size().cx, 340);
  EXPECT_EQ(Inches(t, ITYP_WindowWidth), WobPixelsToUnits(340, cs, FALSE));
  // A click on the edge, then at once a second press there that drags: a double click.
  TstRunClock(1000);
  r = TstWindowRect(table);
  TstClick(r.right - 1, y);
  EXPECT_EQ(size().cx, 340);
  TstDrag(r.right - 1, y, r.right + 19, y);
  EXPECT_EQ(size().cx, 360);
  // The bottom-right corner: both.
  TstRunClock(1000);
  r = TstWindowRect(table);
  TstDrag(r.right - 1, r.bottom - 1, r.right - 41, r.bottom + 23);
  EXPECT_EQ(size().cx, 320);
  EXPECT_EQ(size().cy, 224);
  EXPECT_EQ(Inches(t, ITYP_WindowWidth), WobPixelsToUnits(320, cs, FALSE));
  EXPECT_EQ(Inches(t, ITYP_WindowHeight), WobPixelsToUnits(224, cs, TRUE));
  // With the width refused, the right edge is the table's client.
  FedSetHookT<FH_PERMISSION>([](HWND, WORD query) -> BOOL { return query != FPM_WIDTH; });
  r = TstWindowRect(table);
  EXPECT_EQ(SendMessage(table, WM_NCHITTEST, 0, MAKELPARAM(r.right - 1, y)), HTCLIENT);
  EXPECT_EQ(SendMessage(table, WM_NCHITTEST, 0, MAKELPARAM(r.left + 100, r.bottom - 1)), HTBOTTOM);
  FedSetHook(FH_PERMISSION, nullptr);
}

}  // namespace
