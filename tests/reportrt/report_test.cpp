// Reports from applications: compiled outlines view and print reports of the engine, feeding
// records from their actions (a SQL cursor fetched in KOM_ReportFetchNext) and from table
// windows, with inputs read from their variables; the tests read the text and PDF the engine
// writes, the application messages that arrive, the error codes and boxes, and the report
// records left.
#include <dlfcn.h>

#include <deque>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "builtins/objects.h"
#include "builtins/reports.h"
#include "platform/plovr/plovr.h"
#include "tests/morven/objbytes.h"
#include "tests/tablert/tablert_fixture.h"
#include "tests/filetext.h"

namespace {

enum : WORD { IF = ITYP_IfStmt, RET = ITYP_ReturnStmt };

const char* const kTemplate =
    "PLOVR REPORT 1\n"
    "PAGE 8500 11000 1000 750 1000 750\n"
    "INPUT 1 3 \"Id\"\n"
    "INPUT 2 4 \"Customer\"\n"
    "INPUT 3 3 \"Total\"\n"
    "VARIABLE 1 3 \"Sum\" \"\"\n"
    "VARIABLE 2 4 \"Title\" \"Orders\"\n"
    "VARIABLE 3 1 \"When\" \"\"\n"
    "BAND DETAIL 200\n"
    "FIELD 1000 0 1000 LEFT \"Arial\" 10 - INPUT 1 \"\"\n"
    "FIELD 2000 0 2000 LEFT \"Arial\" 10 - INPUT 2 \"\"\n"
    "FIELD 4000 0 1500 RIGHT \"Arial\" 10 - INPUT 3 \"0.00\"\n"
    "BAND REPORTFOOTER 200\n"
    "FIELD 1000 0 1500 LEFT \"Arial\" 10 - VARIABLE 2 \"\"\n"
    "FIELD 4000 0 1500 RIGHT \"Arial\" 10 - VARIABLE 1 \"0.00\"\n"
    "END\n";

// The text rendering's lines with their trailing blanks cut, empty lines left out.
std::vector<std::string> TextLines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream s(text);
  std::string line;
  while (std::getline(s, line)) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\f')) line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}
// The page count of the PDF's page tree.
int PdfPages(const std::string& pdf) {
  size_t at = pdf.find("/Count ");
  return at == std::string::npos ? -1 : atoi(pdf.c_str() + at + 7);
}

class ReportRunTest : public TableRunTest {
 protected:
  void SetUp() override {
    TableRunTest::SetUp();
    setenv("FORMIDEX_LIBPATH", PLOVR_DIR, 1);
    setenv("FORMIDEX_PRINT_DIR", dir.c_str(), 1);
    tmpl = dir + "/orders.plv";
    std::ofstream(tmpl) << kTemplate;
    out = dir + "/out.txt";
    err = Var(ITYP_NumberVar, "nErr");
    rpt = Var(ITYP_WindowVar, "hRpt");
    main = Var(ITYP_WindowVar, "hMain");
    Var(ITYP_NumberVar, "nId");
    Var(ITYP_StringVar, "sCust");
    Var(ITYP_NumberVar, "nTotal");
    Var(ITYP_NumberVar, "nFetch");
    sum = Var(ITYP_NumberVar, "nSum");
    starts = Var(ITYP_NumberVar, "nStarts");
    finishes = Var(ITYP_NumberVar, "nFinishes");
    finishParam = Var(ITYP_NumberVar, "nFinishParam");
    sections = Var(ITYP_StringVar, "sSections");
  }
  void TearDown() override {
    for (HWND h : UserWindows())
      if (IsWindow(h)) DestroyWindow(h);
    TableRunTest::TearDown();
    RptLoadLibrary(FALSE);
    unsetenv("FORMIDEX_PRINT_DIR");
  }
  // A statement text kept for the run.
  const char* T(const std::string& text) {
    texts_.push_back(text);
    return texts_.back().c_str();
  }
  std::string Q(const std::string& s) { return "'" + s + "'"; }
  // The form frmMain that owns the reports: its fetch actions read the orders through hSql; its
  // notifications keep the sum of the totals and set the report variable Sum before the footer.
  HITEM OwnerForm(std::vector<Line> moreNotify = {},
                  const char* fetchInit = "SqlPrepareAndExecute(hSql, 'SELECT id, customer, total FROM orders "
                                          "ORDER BY id INTO :nId, :sCust, :nTotal')") {
    HITEM form = Window(ITYP_FormWindow, "frmMain");
    OnWindow(form, "KOM_ReportStart", {{0, SET, "nStarts = nStarts + 1"}});
    OnWindow(form, "KOM_ReportFetchInit", {{0, SET, "nSum = 0"}, {0, RET, T(fetchInit)}});
    OnWindow(form, "KOM_ReportFetchNext", {{0, RET, "SqlFetchNext(hSql, nFetch)"}});
    std::vector<Line> notify = {{0, SET, "sSections = sSections || KorNumberToStrX(lParam, 0) || ' '"},
                                {0, IF, "lParam = RPT_BeforeDetail"},
                                {1, SET, "nSum = nSum + nTotal"},
                                {0, IF, "lParam = RPT_BeforeReportFooter"},
                                {1, CALL, "KorReportSetNumberVar(KorNumberToWindowHandle(wParam), 'Sum', nSum)"}};
    notify.insert(notify.end(), moreNotify.begin(), moreNotify.end());
    OnWindow(form, "KOM_ReportNotify", notify);
    OnWindow(form, "KOM_ReportFinish", {{0, SET, "nFinishes = nFinishes + 1"}, {0, SET, "nFinishParam = lParam"}});
    return form;
  }
  // Start-up: connect to ORDERS, create the owner form, then the given lines.
  void Begin(std::vector<Line> lines) {
    std::vector<Line> all = {{0, SET, "SqlDatabase = 'ORDERS'"},
                             {0, SET, "nOk = SqlConnect(hSql)"},
                             {0, SET, "hMain = KorCreateWindow(frmMain, hWndNULL)"}};
    all.insert(all.end(), lines.begin(), lines.end());
    On("KOM_AppStartup", all);
  }
  std::string PrintToFile(const std::string& vars, const std::string& inputs, const std::string& templ = "") {
    return "hRpt = KorReportPrintToFile(hMain, " + Q(templ.empty() ? tmpl : templ) + ", " + Q(out) + ", " + Q(vars) +
           ", " + Q(inputs) + ", 1, RPT_PrintAll, 0, 0, nErr, FALSE)";
  }
  std::deque<std::string> texts_;   // the statements point into it
  std::string tmpl, out;
  HITEM err = 0, rpt = 0, main = 0, sum = 0, starts = 0, finishes = 0, finishParam = 0, sections = 0;
};

// A print into a text file: the owner's actions feed the orders of a SQL cursor, the inputs read
// the INTO variables, the notifications set a report variable; the start and the end (posted)
// reach the owner and the report record is freed.
TEST_F(ReportRunTest, ActionsFeedAPrintIntoATextFile) {
  Orders(4);
  OwnerForm();
  Begin({{0, SET, T(PrintToFile("nId, sCust, nTotal", "Id, Customer, Total"))}});
  Run();
  EXPECT_TRUE(g_boxes.empty()) << LastBox();
  EXPECT_TRUE(g_reports.empty()) << g_reports[0];
  EXPECT_EQ(Number(err), "0");
  EXPECT_NE(Handle(rpt), 0);
  EXPECT_EQ(RptSessionCount(), 0);
  TstPump();
  EXPECT_EQ(TextLines(TstReadFile(out)),
            (std::vector<std::string>{"1         C999                           1.50",
                                      "2         C998                           3.00",
                                      "3         C997                           4.50",
                                      "4         C996                           6.00",
                                      "Orders                                  15.00"}));
  EXPECT_EQ(Number(sum), "15");
  EXPECT_EQ(Number(starts), "1");
  EXPECT_EQ(Number(finishes), "1");
  EXPECT_EQ(Number(finishParam), "0");
  EXPECT_EQ(String(sections), "5 5 5 5 4 ");
}

// A KOM_ReportFetchInit that answers FALSE gives an empty report; a String input whose variable a
// later record empties shows nothing there, not the earlier value; a Date/Time input shows the
// variable's date.
TEST_F(ReportRunTest, FetchInitEndsTheReportAndStringsFollowTheirVariable) {
  std::string dated = dir + "/dated.plv";
  std::ofstream(dated) << "PLOVR REPORT 1\nPAGE 8500 11000 1000 750 1000 750\nINPUT 1 3 \"Id\"\nINPUT 2 4 \"Customer\"\n"
                          "INPUT 3 1 \"Shipped\"\nBAND DETAIL 200\nFIELD 1000 0 1000 LEFT \"Arial\" 10 - INPUT 1 \"\"\n"
                          "FIELD 2000 0 2000 LEFT \"Arial\" 10 - INPUT 2 \"\"\n"
                          "FIELD 4000 0 1500 LEFT \"Arial\" 10 - INPUT 3 \"yyyy-MM-dd\"\nEND\n";
  HITEM form = Window(ITYP_FormWindow, "frmMain");
  Var(ITYP_DateTimeVar, "dtShipped");
  Var(ITYP_NumberVar, "nI");
  Var(ITYP_NumberVar, "nInitAnswer");
  OnWindow(form, "KOM_ReportFetchInit", {{0, SET, "nI = 0"}, {0, RET, "nInitAnswer"}});
  OnWindow(form, "KOM_ReportFetchNext", {{0, SET, "nI = nI + 1"},
                                         {0, SET, "nId = nI"},
                                         {0, SET, "nTotal = nI * 2"},
                                         {0, SET, "dtShipped = KorDateConstruct(1996, 3, nI + 10, 0, 0, 0)"},
                                         {0, IF, "nI = 1"},
                                         {1, SET, "sCust = 'Kept'"},
                                         {0, ITYP_ElseStmt, ""},
                                         {1, SET, "sCust = ''"},
                                         {0, RET, "nI <= 3"}});
  std::string empty = dir + "/empty.txt";
  Begin({{0, SET, "nInitAnswer = FALSE"},
         {0, SET, T("hRpt = KorReportPrintToFile(hMain, " + Q(tmpl) + ", " + Q(empty) +
                    ", 'nId, sCust, nTotal', 'Id, Customer, Total', 1, RPT_PrintAll, 0, 0, nErr, FALSE)")},
         {0, SET, "nInitAnswer = TRUE"},
         {0, SET, T(PrintToFile("nId, sCust, nTotal", "Id, Customer, Total"))},
         {0, SET, T("hRpt = KorReportPrintToFile(hMain, " + Q(dated) + ", " + Q(dir + "/dated.txt") +
                    ", 'nId, sCust, dtShipped', 'Id, Customer, Shipped', 1, RPT_PrintAll, 0, 0, nErr, FALSE)")}});
  Run();
  EXPECT_TRUE(g_boxes.empty()) << LastBox();
  EXPECT_EQ(Number(err), "0");
  EXPECT_EQ(TextLines(TstReadFile(empty)), (std::vector<std::string>{"Orders"}));
  EXPECT_EQ(TextLines(TstReadFile(dir + "/dated.txt")),
            (std::vector<std::string>{"1         Kept                1996-03-11", "2                             1996-03-12",
                                      "3                             1996-03-13"}));
  EXPECT_EQ(TextLines(TstReadFile(out)), (std::vector<std::string>{"1         Kept                           2.00",
                                                                "2                                        4.00",
                                                                "3                                        6.00",
                                                                "Orders"}));
  EXPECT_EQ(RptSessionCount(), 0);
}

// Each failure shows its message at the statement and stores its code, with the variable's
// number times 256 where one is named; the named constants of the last two keep their values.
TEST_F(ReportRunTest, FailuresShowAndStoreTheirCodes) {
  Orders(2);
  OwnerForm();
  struct Case {
    std::string call;
    const char* code;
    const char* box;
  };
  std::string longName = dir + "/" + std::string(143 - dir.size(), 'x');
  ASSERT_EQ(longName.size(), 144u);
  const std::vector<Case> cases = {
      {PrintToFile("nId, nNope, nTotal", "Id, Customer, Total"), "515", "Error in bind variable #2 (nNope)"},
      {PrintToFile("nId, sCust, nTotal", "Id, Custmer, Total"), "522", "Mismatch in input variable #2 (Custmer)"},
      {PrintToFile("nId, nTotal, nTotal", "Id, Customer, Total"), "523", "Mismatch in data type of input variable #2"},
      {PrintToFile("nId, sCust", "Id, Customer"), "9", "Wrong number of bind/input variables"},
      {PrintToFile("nId, sCust, nTotal", "Id, Customer, Total", longName), "4", "Report file name length too long"},
      {PrintToFile("nId, sCust, nTotal", "Id, Customer, Total", dir + "/none.plv"), "5", "Cannot open report file"},
      {"hRpt = KorReportView(hMain, hWndNULL, " + Q(dir + "/none.plv") + ", 'nId', 'Id', nErr)", "5",
       "Cannot open report file"},
  };
  std::vector<Line> lines;
  std::vector<HITEM> codes;
  for (size_t i = 0; i < cases.size(); i++) {
    std::string name = "nCode" + std::to_string(i);
    codes.push_back(Var(ITYP_NumberVar, T(name)));
    lines.push_back({0, SET, T(cases[i].call)});
    lines.push_back({0, SET, T(name + " = nErr")});
  }
  HITEM constants = Var(ITYP_NumberVar, "nConstants");
  lines.push_back({0, SET, "nConstants = RPT_ErrInput * 100 + RPT_ErrType"});
  Begin(lines);
  Run();
  ASSERT_EQ(g_boxes.size(), cases.size());
  for (size_t i = 0; i < cases.size(); i++) {
    EXPECT_EQ(Number(codes[i]), cases[i].code) << cases[i].call;
    EXPECT_NE(g_boxes[i].find(cases[i].box), std::string::npos) << g_boxes[i];
  }
  EXPECT_EQ(Number(constants), "1617");
  EXPECT_EQ(Handle(rpt), 0);
  EXPECT_EQ(RptSessionCount(), 0);
  EXPECT_TRUE(g_reports.empty());
}

// Ten reports can be open at once; the eleventh is refused. Every report record is freed when
// its view ends (the owner's windows going with it).
TEST_F(ReportRunTest, AnEleventhReportIsRefusedAndEndedViewsFreeTheirRecords) {
  Orders(3);
  OwnerForm();
  Var(ITYP_NumberVar, "nOpened");
  HITEM eleventh = Var(ITYP_NumberVar, "nEleventh");
  Var(ITYP_StringVar, "sTmpl");
  Var(ITYP_StringVar, "sVars");
  Var(ITYP_StringVar, "sInputs");
  // The fixture's literals are plain strings that the first call releases: the texts repeat
  // through variables.
  Begin({{0, SET, "nOpened = 0"},
         {0, SET, T("sTmpl = " + Q(tmpl))},
         {0, SET, "sVars = 'nId, sCust, nTotal'"},
         {0, SET, "sInputs = 'Id, Customer, Total'"},
         {0, ITYP_WhileStmt, "nOpened < 10"},
         {1, SET, "hRpt = KorReportView(hMain, hWndNULL, sTmpl, sVars, sInputs, nErr)"},
         {1, SET, "nOpened = nOpened + 1"},
         {0, SET, T("hRpt = KorReportView(hMain, hWndNULL, " + Q(tmpl) + ", 'nId, sCust, nTotal', 'Id, Customer, Total', nEleventh)")}});
  Run();
  EXPECT_EQ(Number(err), "0");
  EXPECT_EQ(Number(eleventh), "2");
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_NE(g_boxes[0].find("Maximum number of reports exceeded"), std::string::npos);
  EXPECT_EQ(RptSessionCount(), 10);
  TstPump();
  EXPECT_EQ(Number(starts), "10");
  DestroyWindow(Handle(main));
  TstPump();
  EXPECT_EQ(RptSessionCount(), 0);
}

// A table report: KorReportTableCreate makes a template of the table's columns (input names from
// the titles: "3rd" in the third column is A3, "Unit price" is Unit), KorReportTableView shows
// it inside a form window (the report window filling the form's client area as the form is
// sized), and KorReportTablePrint prints the table's rows on the PDF printer. The engine's input
// ids beyond the matched ones read nothing.
TEST_F(ReportRunTest, TablesMakeViewAndPrintTheirReports) {
  Orders(90);
  HITEM t = Window(ITYP_TableWindow, "tblOrders");
  Child(t, ITYP_TableColumn, "colId", {{ITYP_ColumnTitle, "Id"}, {ITYP_DataType, "Number"}});
  Child(t, ITYP_TableColumn, "colCustomer", {{ITYP_ColumnTitle, "Unit price"}, {ITYP_DataType, "String"}});
  Child(t, ITYP_TableColumn, "colTotal", {{ITYP_ColumnTitle, "3rd"}, {ITYP_DataType, "Number"}});
  Window(ITYP_FormWindow, "frmMain");
  Var(ITYP_NumberVar, "nParams[*]");
  HITEM created = Var(ITYP_NumberVar, "nCreated");
  HITEM printErr = Var(ITYP_NumberVar, "nPrintErr");
  HITEM printed = Var(ITYP_WindowVar, "hPrinted");
  std::string made = dir + "/table.plv";
  Begin({{0, SET, "hTbl = KorCreateWindow(tblOrders, hWndNULL)"},
         {0, SET, "nOk = KorTblPopulate(hTbl, hSql, 'SELECT id, customer, total FROM orders ORDER BY id "
                  "INTO :colId, :colCustomer, :colTotal', TBL_FillAll)"},
         {0, SET, T("nCreated = KorReportTableCreate(" + Q(made) + ", hTbl, nErr)")},
         {0, SET, T("hRpt = KorReportTableView(hTbl, hMain, " + Q(made) + ", nErr)")},
         {0, SET, "nParams[3] = 1"},
         {0, SET, T("hPrinted = KorReportTablePrint(hTbl, " + Q(made) + ", nParams, nPrintErr)")}});
  Run();
  EXPECT_TRUE(g_boxes.empty()) << LastBox();
  EXPECT_TRUE(g_reports.empty()) << g_reports[0];
  EXPECT_EQ(Number(created), "1");
  EXPECT_EQ(Number(err), "0");
  EXPECT_EQ(Number(printErr), "0");
  EXPECT_NE(Handle(printed), 0);
  std::string text = TstReadFile(made);
  for (const char* input : {"INPUT 1 3 \"Id\"", "INPUT 2 4 \"Unit\"", "INPUT 3 3 \"A3\""})
    EXPECT_NE(text.find(input), std::string::npos) << input << "\n" << text;
  // 90 rows of 0.25" under the titles, 33 on a page.
  std::string pdf = TstReadFile(dir + "/table.plv.pdf");
  EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
  EXPECT_EQ(PdfPages(pdf), 3);
  // The view is a child of the form, over its client area.
  HWND report = Handle(rpt), form = Handle(main);
  ASSERT_TRUE(IsWindow(report));
  EXPECT_EQ(GetParent(report), form);
  TstPump();
  RECT client, shown;
  GetClientRect(form, &client);
  GetClientRect(report, &shown);
  EXPECT_EQ(shown.right, client.right);
  MoveWindow(form, 10, 10, 500, 400, TRUE);
  GetClientRect(form, &client);
  GetClientRect(report, &shown);
  EXPECT_EQ(shown.right, client.right);
  EXPECT_EQ(shown.bottom, client.bottom);
  ShowWindow(form, SW_SHOW);
  TstPump();
  ASSERT_TRUE(TstSaveScreenshot((std::string(FDX_BINARY_DIR) + "/tests/reportrt/table_view.png").c_str()));
  // The engine asks for the inputs of its current record: ids it was not matched to read nothing.
  HWND engine = (HWND)LOWORD(SendMessage(report, PLV_GETENGINE, 0, 0));
  BYTE rec[ivSize] = {};
  SetWord(rec, ivType, PLV_NUMBER);
  EXPECT_TRUE(KORREPORTFETCHINPUT(engine, 1, rec));
  for (WORD id : {0, 4, 999}) EXPECT_FALSE(KORREPORTFETCHINPUT(engine, id, rec)) << id;
  EXPECT_EQ(RptSessionCount(), 1);
  DestroyWindow(form);
  EXPECT_EQ(RptSessionCount(), 0);
}

// A print that the user cancels at its print dialog ends with KOM_ReportFinish carrying 1.
LRESULT CancelPrint(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_USER + 1)
    if (HWND dialog = TstFindWindow(nullptr, "Report Print")) SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

TEST_F(ReportRunTest, ACancelledPrintFinishesWithOne) {
  Orders(30);
  OwnerForm({{0, IF, "lParam = RPT_BeforeDetail"}, {1, CALL, "KorSendMsg(hCancel, 1025, 0, 0)"}});
  HITEM cancel = Var(ITYP_WindowVar, "hCancel");
  On("KOM_User", {{0, SET, T("hRpt = KorReportPrint(hMain, " + Q(tmpl) +
                             ", 'nId, sCust, nTotal', 'Id, Customer, Total', 1, RPT_PrintAll, 0, 0, nErr)")}});
  Begin({});
  Run();
  WNDCLASS wc = {};
  wc.lpfnWndProc = CancelPrint;
  wc.lpszClassName = "RptCancelTest";
  RegisterClass(&wc);
  HWND canceller = CreateWindow("RptCancelTest", "", WS_POPUP, 0, 0, 0, 0, 0, 0, 0, nullptr);
  SetWord(Global(cancel), 0, (WORD)canceller);
  User();
  EXPECT_TRUE(g_boxes.empty()) << LastBox();
  EXPECT_EQ(Number(err), "0");
  EXPECT_NE(Handle(rpt), 0);
  EXPECT_EQ(RptSessionCount(), 0);
  TstPump();
  EXPECT_EQ(Number(finishes), "1");
  EXPECT_EQ(Number(finishParam), "1");
  DestroyWindow(canceller);
  UnregisterClass("RptCancelTest", 0);
}

// Templates made from variable lists: one input per variable by its class, laid out in the detail
// band; a Window Handle variable is refused with error 11. A display window that is not a form
// window is refused with its message and the view opens in a window of its own. The view's
// report variables are read and set by type, its commands reach its pages, and closing it ends
// its record and tells the owner.
TEST_F(ReportRunTest, TemplatesVariablesAndCommandsOfAView) {
  Orders(3);
  OwnerForm();
  Window(ITYP_TableWindow, "tblOrders");
  std::string made = dir + "/made.plv", refused = dir + "/refused.plv";
  HITEM created = Var(ITYP_NumberVar, "nCreated"), badCreate = Var(ITYP_NumberVar, "nBadCreate");
  HITEM badErr = Var(ITYP_NumberVar, "nBadErr");
  Var(ITYP_DateTimeVar, "dtWhen");
  Var(ITYP_DateTimeVar, "dtBack");
  Var(ITYP_NumberVar, "nNum");
  HITEM title = Var(ITYP_StringVar, "sTitle");
  struct Case {
    const char* expr;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"KorReportGetStringVar(hRpt, 'Title', sTitle)", "1"},
      {"KorReportSetStringVar(hRpt, 'Title', 'All orders')", "1"},
      {"KorReportGetNumberVar(hRpt, 'Title', nNum)", "0"},
      {"KorReportSetNumberVar(hRpt, 'Sum', 12.5)", "1"},
      {"KorReportGetNumberVar(hRpt, 'Sum', nNum) + nNum", "13.5"},
      {"KorReportGetNumberVar(hRpt, 'Nope', nNum)", "0"},
      {"KorReportSetDateTimeVar(hRpt, 'When', dtWhen)", "1"},
      {"KorReportGetDateTimeVar(hRpt, 'When', dtBack) + (dtBack = dtWhen)", "2"},
      {"KorReportSetDateTimeVar(hRpt, 'Sum', dtWhen)", "0"},
      {"KorReportCmd(hRpt, RPT_CmdLastPage)", "1"},
      {"KorReportCmd(hRpt, 12)", "0"},
      {"KorReportReset(hRpt)", "1"},
      {"KorReportDlgOptions(hRpt, 'Printing orders', 'Line 1', '', 'Orders')", "1"},
      {"KorReportSetPrintParameter(hRpt, RPT_PrintParamCopies, 2)", "0"},
      {"KorReportClose(hRpt)", "1"},
      {"KorReportClose(hRpt)", "0"},
  };
  std::vector<Line> lines = {{0, SET, "dtWhen = KorDateConstruct(1996, 3, 20, 10, 30, 0)"}};
  std::vector<HITEM> vars;
  for (size_t i = 0; i < cases.size(); i++) vars.push_back(Var(ITYP_NumberVar, T("nCase" + std::to_string(i))));
  for (size_t i = 0; i < cases.size(); i++) lines.push_back({0, SET, T("nCase" + std::to_string(i) + " = " + cases[i].expr)});
  On("KOM_User", lines);
  Begin({{0, SET, T("nCreated = KorReportCreate(" + Q(made) + ", 'nId, sCust, nTotal, dtWhen', '', TRUE, nErr)")},
         {0, SET, T("nBadCreate = KorReportCreate(" + Q(refused) + ", 'nId, hMain', 'Id, Main', FALSE, nBadErr)")},
         {0, SET, "hTbl = KorCreateWindow(tblOrders, hWndNULL)"},
         {0, SET, T("hRpt = KorReportView(hMain, hTbl, " + Q(tmpl) + ", 'nId, sCust, nTotal', 'Id, Customer, Total', nErr)")}});
  Run();
  EXPECT_EQ(Number(created), "1");
  EXPECT_EQ(Number(badCreate), "0");
  EXPECT_EQ(Number(badErr), "523");
  EXPECT_EQ(Number(err), "0");
  std::string text = TstReadFile(made);
  for (const char* line : {"INPUT 1 3 \"nId\"", "INPUT 2 4 \"sCust\"", "INPUT 3 3 \"nTotal\"", "INPUT 4 1 \"dtWhen\"",
                           "BAND DETAIL"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  EXPECT_EQ(TstReadFile(refused), "");
  ASSERT_EQ(g_boxes.size(), 2u);
  EXPECT_NE(g_boxes[0].find("Mismatch in data type of input variable #2"), std::string::npos) << g_boxes[0];
  EXPECT_NE(g_boxes[1].find("Form Windows are required for custom report displays."), std::string::npos);
  HWND report = Handle(rpt);
  ASSERT_TRUE(IsWindow(report));
  EXPECT_NE(GetParent(report), Handle(hTbl));
  TstPump();
  EXPECT_EQ(Number(starts), "1");

  g_boxes.clear();
  User();
  EXPECT_TRUE(g_boxes.empty()) << LastBox();
  for (size_t i = 0; i < cases.size(); i++) EXPECT_EQ(Number(vars[i]), cases[i].expected) << cases[i].expr;
  EXPECT_EQ(String(title), "Orders");
  EXPECT_EQ(RptSessionCount(), 0);
  TstPump();
  EXPECT_EQ(Number(finishes), "1");
}

// An input may name a function's local variable: a print inside the function reads it; a view
// that starts after the function has returned reads nothing from the frame that is gone. The
// end of the run closes the view, which has no owner to go with.
TEST_F(ReportRunTest, LocalInputsAreReadOnlyWhileTheirFunctionRuns) {
  Orders(1);
  OwnerForm();
  std::string view = "hRpt = KorReportView(hWndNULL, hWndNULL, " + Q(tmpl) + ", 'nLocal, sCust, nTotal', 'Id, Customer, Total', nErr)";
  Function("Report", 0, {}, {{0, SET, "nLocal = 42"}, {0, SET, T(PrintToFile("nLocal, sCust, nTotal", "Id, Customer, Total"))},
                             {0, SET, T(view)}},
           {{ITYP_NumberVar, "nLocal"}});
  Begin({{0, CALL, "Report()"}});
  Run();
  EXPECT_TRUE(g_boxes.empty()) << LastBox();
  EXPECT_EQ(TextLines(TstReadFile(out)), (std::vector<std::string>{"42        C999                           1.50",
                                                              "Orders                                   1.50"}));
  HWND report = Handle(rpt);
  ASSERT_TRUE(IsWindow(report));
  TstPump();
  HWND engine = (HWND)LOWORD(SendMessage(report, PLV_GETENGINE, 0, 0));
  BYTE rec[ivSize] = {};
  SetWord(rec, ivType, PLV_NUMBER);
  EXPECT_FALSE(KORREPORTFETCHINPUT(engine, 1, rec));
  SetWord(rec, ivType, PLV_STRING);
  EXPECT_TRUE(KORREPORTFETCHINPUT(engine, 2, rec));
  RunDestroyUserWindows();
  EXPECT_EQ(RptSessionCount(), 1);
  RunEndUserMode();
  EXPECT_EQ(RptSessionCount(), 0);
  EXPECT_FALSE(IsWindow(report));
}

// Without the engine beside the program or on its library path every report built-in fails with
// "Cannot load Report DLLs" and code 1.
TEST_F(ReportRunTest, AMissingEngineIsReported) {
  // The engine is never unloaded: once an earlier test of this program loaded it, it is found.
  if (void* loaded = dlopen("libplovr20.so", RTLD_NOW | RTLD_NOLOAD)) {
    dlclose(loaded);
    GTEST_SKIP() << "the report engine was loaded by an earlier test of this program";
  }
  unsetenv("FORMIDEX_LIBPATH");
  OwnerForm();
  HITEM created = Var(ITYP_NumberVar, "nCreated"), createErr = Var(ITYP_NumberVar, "nCreateErr");
  Begin({{0, SET, T("hRpt = KorReportView(hMain, hWndNULL, " + Q(tmpl) + ", 'nId', 'Id', nErr)")},
         {0, SET, T("nCreated = KorReportCreate(" + Q(dir + "/made.plv") + ", 'nId', '', FALSE, nCreateErr)")}});
  Run();
  EXPECT_EQ(Handle(rpt), 0);
  EXPECT_EQ(Number(err), "1");
  EXPECT_EQ(Number(created), "0");
  EXPECT_EQ(Number(createErr), "1");
  ASSERT_EQ(g_boxes.size(), 2u);
  EXPECT_NE(g_boxes[0].find("Cannot load Report DLLs"), std::string::npos) << g_boxes[0];
  EXPECT_EQ(RptSessionCount(), 0);
}

}  // namespace

// Object inputs and object report variables carry the stored bytes of embedded objects: a String
// of an object's bytes (read from a file) shows as an object, an empty one as nothing, bytes that
// are not an object's leave the input empty with one box for the report; an object variable set
// from such bytes gives the same bytes back, refuses bad ones, and every object made for the
// report goes with it.
TEST_F(ReportRunTest, ObjectInputsAndVariablesAreEmbeddedObjects) {
  std::string objects = dir + "/objects.plv", printed = dir + "/objects.txt";
  std::ofstream(objects) << "PLOVR REPORT 1\nPAGE 8500 11000 1000 750 1000 750\nINPUT 1 3 \"Id\"\nINPUT 2 5 \"Photo\"\n"
                            "VARIABLE 1 5 \"Logo\" \"\"\nBAND DETAIL 200\n"
                            "FIELD 1000 0 1000 LEFT \"Arial\" 10 - INPUT 1 \"\"\n"
                            "FIELD 2000 0 2000 LEFT \"Arial\" 10 - INPUT 2 \"\"\nBAND REPORTFOOTER 200\n"
                            "FIELD 1000 0 1500 LEFT \"Arial\" 10 - VARIABLE 1 \"\"\nEND\n";
  const std::vector<BYTE> stored = MrvnTestStored("FormidexNote", "minutes", std::string("a\0b", 3));
  std::ofstream(dir + "/note.obj", std::ios::binary).write((const char*)stored.data(), (std::streamsize)stored.size());
  DWORD doc = KorObjectDocument();
  ASSERT_NE(doc, 0u);
  auto count = [doc] {
    int n = 0;
    for (DWORD o = MRVNENUMOBJECTS(doc, 0); o; o = MRVNENUMOBJECTS(doc, o)) n++;
    return n;
  };
  HITEM form = Window(ITYP_FormWindow, "frmMain");
  Var(ITYP_FileVar, "fObj");
  Var(ITYP_NumberVar, "nI");
  Var(ITYP_StringVar, "sPhoto");
  HITEM back = Var(ITYP_StringVar, "sBack");
  Var(ITYP_StringVar, "sNote");
  Var(ITYP_StringVar, "sJunk");
  Var(ITYP_StringVar, "sNone");
  struct Case {
    const char* expr;
    const char* expected;
  };
  // At the report footer, in this order.
  const std::vector<Case> cases = {
      {"KorReportSetObjectVar(KorNumberToWindowHandle(wParam), 'Logo', sJunk)", "0"},
      {"KorReportSetObjectVar(KorNumberToWindowHandle(wParam), 'Nope', sNote)", "0"},
      {"KorReportGetObjectVar(KorNumberToWindowHandle(wParam), 'Logo', sBack) + KorStrLength(sBack) * 10", "1"},
      {"KorReportSetObjectVar(KorNumberToWindowHandle(wParam), 'Logo', sNote)", "1"},
      {"KorReportSetObjectVar(KorNumberToWindowHandle(wParam), 'Logo', sNote)", "1"},
      {"KorReportGetObjectVar(KorNumberToWindowHandle(wParam), 'Logo', sBack)", "1"},
  };
  std::vector<Line> footer;
  std::vector<HITEM> vars;
  for (size_t i = 0; i < cases.size(); i++) {
    std::string name = "nCase" + std::to_string(i);
    vars.push_back(Var(ITYP_NumberVar, T(name)));
    footer.push_back({1, SET, T(name + " = " + cases[i].expr)});
  }
  OnWindow(form, "KOM_ReportFetchInit", {{0, SET, "nI = 0"}, {0, RET, "TRUE"}});
  OnWindow(form, "KOM_ReportFetchNext", {{0, SET, "nI = nI + 1"},
                                         {0, SET, "nId = nI"},
                                         {0, IF, "nI = 1"},
                                         {1, SET, "sPhoto = sNote"},
                                         {0, IF, "nI = 2"},
                                         {1, SET, "sPhoto = sNone"},
                                         {0, IF, "nI >= 3"},
                                         {1, SET, "sPhoto = sJunk"},
                                         {0, RET, "nI <= 4"}});
  std::vector<Line> notify = {{0, IF, "lParam = RPT_BeforeReportFooter"}};
  notify.insert(notify.end(), footer.begin(), footer.end());
  OnWindow(form, "KOM_ReportNotify", notify);
  Begin({{0, SET, "sJunk = 'not an object'"},
         {0, SET, "sNone = ''"},
         {0, SET, T("nOk = KorFileOpen(fObj, " + Q(dir + "/note.obj") + ", OF_Read | OF_Binary)")},
         {0, SET, "nOk = KorFileRead(fObj, sNote, 1000)"},
         {0, SET, "nOk = KorFileClose(fObj)"},
         {0, SET, T("hRpt = KorReportPrintToFile(hMain, " + Q(objects) + ", " + Q(printed) +
                    ", 'nId, sPhoto', 'Id, Photo', 1, RPT_PrintAll, 0, 0, nErr, FALSE)")}});
  int before = count();
  Run();
  EXPECT_EQ(Number(err), "0");
  ASSERT_EQ(g_boxes.size(), 1u) << LastBox();
  EXPECT_NE(g_boxes[0].find("Mismatch in data type of input variable #2"), std::string::npos) << g_boxes[0];
  EXPECT_EQ(TextLines(TstReadFile(printed)),
            (std::vector<std::string>{"1         (object)", "2", "3", "4", "(object)"}));
  for (size_t i = 0; i < cases.size(); i++) EXPECT_EQ(Number(vars[i]), cases[i].expected) << cases[i].expr;
  HSTRING h = GetDword(Global(back), 0);
  LONG size = 0;
  const char* p = h ? HSLock(h, &size) : nullptr;
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::vector<BYTE>(p, p + size), stored);
  HSUnlock(h);
  EXPECT_EQ(RptSessionCount(), 0);
  EXPECT_EQ(count(), before);
}
