// DDE between the windows of one program, from compiled outlines on the engine's windows: a hot
// link shown in a field and in the table row it started on, requests and execute commands
// answered by the server's actions, the three server records shared by copies, time-outs, the
// raw block and atom built-ins, and the records freed again as conversations end.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "builtins/dde.h"
#include "platform/vantor/number.h"
#include "runtime/exec.h"
#include "table/table.h"
#include "tests/table/celltext.h"
#include "tests/user/dde_far.h"
#include "tests/winrun/winrun_fixture.h"

namespace {

WORD TableKind(HWND hwnd) { return (WORD)TblGetWindowKind(hwnd); }

class DdeRunTest : public WindowRunTest {
 protected:
  void SetUp() override {
    WindowRunTest::SetUp();
    DdeReset();
    WNDCLASS wc;
    if (!GetClassInfo(KrnProgramInstance(), "Fdx:Table", &wc)) {
      ASSERT_TRUE(TblRegisterTableClasses(KrnProgramInstance(), 0));
    }
    WobSetTableKindTest(TableKind);
    server = Window(ITYP_FormWindow, "frmServer");
    client = Window(ITYP_FormWindow, "frmClient");
    hSrv = Var(ITYP_WindowVar, "hSrv");
    hCli = Var(ITYP_WindowVar, "hCli");
    hField = Var(ITYP_WindowVar, "hField");
    for (const char* name : {"b1", "b2", "b3", "b4", "b5"}) b.push_back(Var(ITYP_BooleanVar, name));
    n = Var(ITYP_NumberVar, "n");
    s = Var(ITYP_StringVar, "s");
    t = Var(ITYP_StringVar, "t");
  }
  void TearDown() override {
    WindowRunTest::TearDown();
    WobSetTableKindTest(nullptr);
    DdeReset();
  }
  // Start-up: both forms made, the server registered for Shop / Quotes / Price, then the lines.
  void Startup(std::vector<Line> lines) {
    std::vector<Line> all = {{0, SET, "hSrv = KorCreateWindow(frmServer, hWndNULL)"},
                             {0, SET, "hCli = KorCreateWindow(frmClient, hWndNULL)"},
                             {0, SET, "hField = KorGetFirstChild(hCli, TYPE_DataField)"},
                             {0, SET, "b1 = KorDDEStartServer(hSrv, 'Shop', 'Quotes', 'Price')"}};
    all.insert(all.end(), lines.begin(), lines.end());
    On("KOM_AppStartup", all);
  }
  bool Truth(int i) { return NumIsTrue(Global(b[(size_t)i])); }
  void Pump() {
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
  // Lets this program and the bridge run (5 ms at a time) until done or 5 s have passed.
  template <class Done>
  void PumpUntil(Done done) {
    for (int i = 0; i < 1000 && !done(); i++) {
      Pump();
      UserDdeBridgePoll();
      usleep(5000);
    }
  }
  int BusyServers() {
    int busy = 0;
    for (int i = 0; i < DDE_RECORDS; i++) busy += DdeServerRecords()[i].client != 0;
    return busy;
  }
  int BusyClients() {
    int busy = 0;
    for (int i = 0; i < DDE_RECORDS; i++) busy += DdeClientRecords()[i].window != 0;
    return busy;
  }
  HITEM server = 0, client = 0, hSrv = 0, hCli = 0, hField = 0, n = 0, s = 0, t = 0;
  std::vector<HITEM> b;
};

}  // namespace

// A hot link: the data the server sends shows in the client's field without its CR LF and is
// announced with KOM_DDE_DataChange; stopping the link frees the conversation on both sides.
TEST_F(DdeRunTest, HotLinkShowsInAFieldUntilStopped) {
  HITEM field = Child(client, ITYP_Field, "dfPrice");
  OnWindow(field, "KOM_DDE_DataChange", {{0, SET, "n = n + 1"}});
  Startup({{0, SET, "b2 = KorDDEStartSession(hField, 'Shop', 'Quotes', 'Price', 1000)"},
           {0, SET, "b3 = KorDDESendToClient(hSrv, '12.50', 0, 1000)"}});
  On("KOM_User", {{0, SET, "b4 = KorDDEStopSession(hField)"}});
  Run();
  EXPECT_TRUE(g_reports.empty()) << g_reports[0];
  EXPECT_TRUE(Truth(0) && Truth(1) && Truth(2));
  EXPECT_EQ(TstWindowText(Handle(hField)), "12.50");
  EXPECT_EQ(Number(n), "1");
  const DdeServerRecord& rec = DdeServerRecords()[0];
  EXPECT_EQ(rec.client, Handle(hField));
  EXPECT_EQ(rec.advise, 1);
  EXPECT_EQ(DdeClientRecords()[0].server, Handle(hSrv));

  User();
  Pump();
  EXPECT_TRUE(Truth(3));
  EXPECT_EQ(BusyServers(), 0);
  EXPECT_EQ(BusyClients(), 0);
  EXPECT_EQ(DdeServerRecords()[0].window, Handle(hSrv));   // still serving
}

// A request is answered by the server's KOM_DDE_ClientRequest action and an execute's command
// read from its block in KOM_DDE_ClientExecute and acknowledged there; each built-in ends its
// conversation. A client built-in started while a wait runs answers FALSE and leaves that wait
// alone.
TEST_F(DdeRunTest, RequestAndExecuteAreAnsweredByTheServersActions) {
  HITEM nested = Var(ITYP_BooleanVar, "bNested");
  Var(ITYP_WindowVar, "hClient");
  OnWindow(server, "KOM_DDE_ClientRequest",
           {{0, SET, "bNested = KorDDERequest(hWndForm, 'Shop', 'Quotes', 'Price', 100, t)"},
            {0, SET, "b5 = KorDDESendToClient(hWndForm, 'answer', wParam, 1000)"}});
  OnWindow(server, "KOM_DDE_ClientExecute",
           {{0, SET, "t = KorDDEGetExecuteString(lParam)"},
            {0, SET, "hClient = KorNumberToWindowHandle(wParam)"},
            {0, SET, "n = KorDDEPost(hClient, WM_DDE_Ack, hWndForm, DDE_fAck, lParam / 65536)"}});
  Startup({{0, SET, "b2 = KorDDERequest(hCli, 'Shop', 'Quotes', 'Price', 1000, s)"},
           {0, SET, "b3 = KorDDESendExecute(hCli, 'Shop', 'Quotes', '', 1000, '[Buy(3)]')"}});
  Run();
  Pump();
  EXPECT_TRUE(g_reports.empty()) << g_reports[0];
  EXPECT_TRUE(Truth(1));
  EXPECT_EQ(String(s), "answer");
  EXPECT_TRUE(Truth(4));
  EXPECT_FALSE(NumIsTrue(Global(nested)));
  EXPECT_TRUE(Truth(2));
  EXPECT_EQ(String(t), "[Buy(3)]");
  EXPECT_EQ(Number(n), "1");
  EXPECT_EQ(BusyServers(), 0);
  EXPECT_EQ(BusyClients(), 0);
}

// A second and third client with the same application and topic get copies of the server
// record; a fourth is not answered. A server that never answers a request lets the wait run to
// its time-out and the built-in answer FALSE. Application and topic are compared exactly.
TEST_F(DdeRunTest, CopiesForFurtherClientsAndTimeOuts) {
  for (const char* name : {"df1", "df2", "df3", "df4"}) Child(client, ITYP_Field, name);
  HITEM h2 = Var(ITYP_WindowVar, "h2"), h3 = Var(ITYP_WindowVar, "h3"), h4 = Var(ITYP_WindowVar, "h4");
  HITEM late = Var(ITYP_BooleanVar, "bLate"), cased = Var(ITYP_BooleanVar, "bCase");
  Startup({{0, SET, "h2 = KorGetNextChild(hField, TYPE_DataField)"},
           {0, SET, "h3 = KorGetNextChild(h2, TYPE_DataField)"},
           {0, SET, "h4 = KorGetNextChild(h3, TYPE_DataField)"},
           {0, SET, "bCase = KorDDEStartSession(hField, 'shop', 'Quotes', 'Price', 1000)"},
           {0, SET, "b2 = KorDDEStartSession(hField, 'Shop', 'Quotes', 'Price', 1000)"},
           {0, SET, "b3 = KorDDEStartSession(h2, 'Shop', 'Quotes', 'Price', 1000)"},
           {0, SET, "b4 = KorDDEStartSession(h3, 'Shop', 'Quotes', 'Price', 1000)"},
           {0, SET, "b5 = KorDDEStartSession(h4, 'Shop', 'Quotes', 'Price', 1000)"}});
  On("KOM_User", {{0, CALL, "KorDDEStopServer(hSrv)"}, {0, SET, "b1 = KorDDEStartServer(hSrv, 'Shop', 'Quotes', 'Price')"}});
  OnWindow(client, "KOM_User", {{0, SET, "bLate = KorDDERequest(hCli, 'Shop', 'Quotes', 'Price', 700, s)"}});
  Run();
  EXPECT_TRUE(g_reports.empty()) << g_reports[0];
  EXPECT_FALSE(NumIsTrue(Global(cased)));
  EXPECT_TRUE(Truth(1) && Truth(2) && Truth(3));
  EXPECT_FALSE(Truth(4));
  const DdeServerRecord* recs = DdeServerRecords();
  HWND clients[] = {Handle(hField), Handle(h2), Handle(h3)};
  for (int i = 0; i < DDE_RECORDS; i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(recs[i].window, Handle(hSrv));
    EXPECT_EQ(recs[i].client, clients[i]);
    EXPECT_STREQ(recs[i].item, "Price");
    EXPECT_EQ(recs[i].copy != 0, i > 0);
  }
  (void)h4;

  User();
  Pump();
  EXPECT_EQ(BusyClients(), 0);
  DWORD start = GetTickCount();
  LONG ignored = 0;
  RunDispatchAppMessage(&ignored, Handle(hCli), KOM_User, 0, 0);
  EXPECT_EQ(GetTickCount() - start, 700u);
  Pump();
  EXPECT_TRUE(Truth(0));
  EXPECT_FALSE(NumIsTrue(Global(late)));
  EXPECT_EQ(BusyServers(), 0);
  EXPECT_EQ(BusyClients(), 0);
  EXPECT_EQ(DdeServerRecords()[1].window, 0);   // the copies went with the server's stop
}

// Two servers of the same application and topic both answer an initiate: the client keeps the
// first and lets the second go again.
TEST_F(DdeRunTest, ASecondAnswerToOneInitiateIsLetGo) {
  Window(ITYP_FormWindow, "frmOther");
  HITEM other = Var(ITYP_WindowVar, "hOther");
  Startup({{0, SET, "hOther = KorCreateWindow(frmOther, hWndNULL)"},
           {0, SET, "b2 = KorDDEStartServer(hOther, 'Shop', 'Quotes', 'Price')"},
           {0, SET, "b3 = KorDDEStartSession(hCli, 'Shop', 'Quotes', 'Price', 1000)"}});
  Run();
  Pump();
  EXPECT_TRUE(Truth(1) && Truth(2));
  EXPECT_EQ(BusyClients(), 1);
  EXPECT_EQ(BusyServers(), 1);
  EXPECT_EQ(DdeClientRecords()[0].server, DdeServerRecords()[0].client ? Handle(hSrv) : Handle(other));
}

// A hot link started from a table column writes the data into the row that was the context row
// when the link started, whatever the context row is when the data comes.
TEST_F(DdeRunTest, TableColumnLinkWritesTheRowItStartedOn) {
  HITEM table = Window(ITYP_TableWindow, "tblQuotes");
  Child(table, ITYP_TableColumn, "colPrice", {{ITYP_ColumnTitle, "Price"}, {ITYP_DataType, "String"}});
  HITEM hTbl = Var(ITYP_WindowVar, "hTbl"), hCol = Var(ITYP_WindowVar, "hCol");
  Startup({{0, SET, "hTbl = KorCreateWindow(tblQuotes, hWndNULL)"},
           {0, SET, "hCol = KorTblGetColumnWindow(hTbl, 1, COL_GetID)"},
           {0, SET, "n = KorTblInsertRow(hTbl, TBL_MaxRow)"},
           {0, SET, "n = KorTblInsertRow(hTbl, TBL_MaxRow)"},
           {0, SET, "n = KorTblInsertRow(hTbl, TBL_MaxRow)"},
           {0, SET, "b5 = KorTblSetContext(hTbl, 2)"},
           {0, SET, "b2 = KorDDEStartSession(hCol, 'Shop', 'Quotes', 'Price', 1000)"},
           {0, SET, "b5 = b5 and KorTblSetContext(hTbl, 0)"},
           {0, SET, "b3 = KorDDESendToClient(hSrv, '9.75', 0, 1000)"}});
  Run();
  EXPECT_TRUE(g_reports.empty()) << g_reports[0];
  EXPECT_TRUE(Truth(1));
  EXPECT_TRUE(Truth(2));
  EXPECT_TRUE(Truth(4));
  EXPECT_EQ(DdeClientRecords()[0].row, 2);
  EXPECT_NE(Handle(hCol), 0);
  EXPECT_EQ(TstTableCellText(Handle(hTbl), 2, 0), "9.75");
  EXPECT_EQ(TstTableCellText(Handle(hTbl), 0, 0), "");
}

// A quit (the debugger's stop among them) requested while a request waits ends the wait and
// leaves the running code: the statements after it do not run, the wait's hidden window goes,
// the conversation is ended, and the client built-ins work again afterwards.
TEST_F(DdeRunTest, AQuitDuringAWaitLeavesTheRunningCode) {
  OnWindow(server, "KOM_DDE_ClientRequest", {{0, SET, "n = n + 1"}, {0, CALL, "KorQuit()"}});
  Startup({{0, SET, "b2 = KorDDERequest(hCli, 'Shop', 'Quotes', 'Price', 5000, s)"}, {0, SET, "n = -1"}});
  On("KOM_User", {{0, SET, "b3 = KorDDERequest(hCli, 'Shop', 'Quotes', 'Price', 100, s)"}});
  DWORD start = GetTickCount();
  Run();
  EXPECT_EQ(Number(n), "1");
  EXPECT_TRUE(RunQuitRequested());
  EXPECT_LT(GetTickCount() - start, 5000u);
  EXPECT_FALSE(TstFindWindow("Fdx:Hack", nullptr));
  EXPECT_EQ(BusyClients(), 0);
  EXPECT_EQ(BusyServers(), 0);
  RunClearQuit();
  User();
  EXPECT_EQ(Number(n), "2");   // the next request reached the server: no wait was left counted
}

// The raw built-ins: a data block built with KorDDESetDataText reads back through
// KorDDEExtractDataText only when the text and its terminator fit the room; options, commands
// and atoms alike; an execute's lParam is read by its high word, and a number that names no
// shareable block gives "".
TEST_F(DdeRunTest, RawBlocksAndAtomsReadBack) {
  HITEM h = Var(ITYP_NumberVar, "hBlock"), f = Var(ITYP_NumberVar, "nFlags"), g = Var(ITYP_NumberVar, "nFormat");
  HITEM atom = Var(ITYP_NumberVar, "nAtom"), found = Var(ITYP_NumberVar, "nFound"), len = Var(ITYP_NumberVar, "nLen");
  HITEM cmd = Var(ITYP_StringVar, "sCmd"), bogus = Var(ITYP_StringVar, "sBogus"), w = Var(ITYP_WindowVar, "hW");
  HITEM lo = Var(ITYP_NumberVar, "nLow"), hi = Var(ITYP_NumberVar, "nHigh");
  On("KOM_AppStartup", {{0, SET, "hBlock = KorDDEAlloc()"},
                        {0, SET, "b1 = KorDDESetDataText(hBlock, DDE_fAck | DDE_fRelease, 'abc')"},
                        {0, SET, "b2 = KorDDEExtractDataText(hBlock, nFlags, s, 4)"},
                        {0, SET, "b3 = KorDDEExtractDataText(hBlock, nFlags, t, 3)"},
                        {0, SET, "b4 = KorDDESetOptions(hBlock, DDE_fAck, 2) and KorDDEExtractOptions(hBlock, n, nFormat)"},
                        {0, SET, "b5 = KorDDEExtractDataText(hBlock, nLen, t, 100)"},
                        {0, CALL, "KorDDESetCmd(hBlock, '[Open]')"},
                        {0, SET, "sCmd = KorDDEGetExecuteString(hBlock * 65536)"},
                        {0, SET, "sBogus = KorDDEGetExecuteString(12345 * 65536)"},
                        {0, SET, "nAtom = KorDDEAddAtom('Quotes')"},
                        {0, SET, "nFound = KorDDEFindAtom('QUOTES')"},
                        {0, SET, "nLen = KorDDEGetAtomName(nAtom, t, 3)"},
                        {0, CALL, "KorDDEExtract(hBlock, 0x12345678, hW, nLow, nHigh)"},
                        {0, SET, "nFound = nFound - KorDDEDeleteAtom(nAtom) - KorDDEFree(hBlock)"}});
  Run();
  EXPECT_TRUE(g_reports.empty()) << g_reports[0];
  EXPECT_TRUE(Truth(0) && Truth(1));
  EXPECT_EQ(String(s), "abc");
  EXPECT_EQ(Number(f), std::to_string(0xA000));
  EXPECT_FALSE(Truth(2));
  EXPECT_TRUE(Truth(3));
  EXPECT_EQ(Number(n), std::to_string(0x8000));
  EXPECT_EQ(Number(g), "2");
  EXPECT_FALSE(Truth(4));   // an options block is no text
  EXPECT_EQ(String(cmd), "[Open]");
  EXPECT_EQ(String(bogus), "");
  EXPECT_NE(Number(atom), "0");
  EXPECT_EQ(Number(found), Number(atom));   // atoms ignore case; delete and free answer 0
  EXPECT_EQ(String(t), "Quo");
  EXPECT_EQ(Number(len), "3");
  EXPECT_EQ(Handle(w), (HWND)atoi(Number(h).c_str()));
  EXPECT_EQ(Number(lo), std::to_string(0x5678));
  EXPECT_EQ(Number(hi), std::to_string(0x1234));
  EXPECT_EQ(GlobalFindAtom("Quotes"), 0);
}

// ---- between two programs ---------------------------------------------------------------------

namespace {

// A plain client window in a forked program: it records the initiate answers and the data it
// gets, and acknowledges data that asks for it.
struct Far {
  int answered = 0;
  HWND server = 0;
  std::string data;
};
Far g_far;
LRESULT FarClientProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_DDE_ACK:
      g_far.answered++;
      if (!g_far.server) g_far.server = (HWND)wParam;
      GlobalDeleteAtom(LOWORD(lParam));
      GlobalDeleteAtom(HIWORD(lParam));
      return 0;
    case WM_DDE_DATA: {
      g_far.data = DdeFarTakeData((HGLOBAL)LOWORD(lParam));
      PostMessage((HWND)wParam, WM_DDE_ACK, hwnd, MAKELONG(DDE_ACK, HIWORD(lParam)));
      return 0;
    }
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// The forked program: four client windows initiate Shop / Quotes, the first requests Price;
// what it saw goes up the pipe as "answered|data", then it waits to be killed.
[[noreturn]] void FarProgram(int go, int report) {
  char c;
  if (read(go, &c, 1) != 1 || !UserDdeBridgeStart()) _exit(2);
  HWND first = 0;
  for (int i = 0; i < 4; i++) {
    HWND w = DdeFarWindow("FarClient", FarClientProc);
    if (!first) first = w;
    ATOM a = GlobalAddAtom("Shop"), t = GlobalAddAtom("Quotes");
    SendMessage(HWND_BROADCAST, WM_DDE_INITIATE, w, MAKELONG(a, t));
    GlobalDeleteAtom(a);
    GlobalDeleteAtom(t);
  }
  PostMessage(g_far.server, WM_DDE_REQUEST, first, MAKELONG(1, GlobalAddAtom("Price")));
  for (int i = 0; i < 400 && g_far.data.empty(); i++) DdeFarPump();
  std::string out = std::to_string(g_far.answered) + "|" + g_far.data;
  if (write(report, out.data(), out.size()) != (ssize_t)out.size()) _exit(3);
  DdeFarLoop();
}

}  // namespace

// A client program's three conversations take the server's record and two copies and its fourth
// is not answered; its request is answered by KOM_DDE_ClientRequest with the text and CR LF; when
// it is killed, the server's records are free again.
TEST_F(DdeRunTest, ServerRecordsAcrossProgramsAndAProgramKilled) {
  DdeRendezvous rendezvous;
  // The far program is forked before this one makes any window of the application.
  int go[2], report[2];
  ASSERT_EQ(pipe(go), 0);
  ASSERT_EQ(pipe(report), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) FarProgram(go[0], report[1]);
  close(report[1]);
  fcntl(report[0], F_SETFL, O_NONBLOCK);
  OnWindow(server, "KOM_DDE_ClientRequest", {{0, SET, "b2 = KorDDESendToClient(hWndForm, 'answer', wParam, 1000)"}});
  Startup({});
  Run();
  ASSERT_TRUE(Truth(0));
  ASSERT_TRUE(UserDdeBridgeStart());
  ASSERT_EQ(write(go[1], "g", 1), 1);
  std::string seen;
  PumpUntil([&] {
    char buf[128];
    ssize_t n = read(report[0], buf, sizeof buf);
    if (n > 0) seen.assign(buf, (size_t)n);
    return !seen.empty();
  });
  EXPECT_EQ(seen, "3|answer\r\n");
  EXPECT_TRUE(Truth(1));
  EXPECT_EQ(BusyServers(), 3);

  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  PumpUntil([&] { return BusyServers() == 0; });
  EXPECT_EQ(BusyServers(), 0);
  EXPECT_EQ(DdeServerRecords()[0].window, Handle(hSrv));
  EXPECT_EQ(DdeServerRecords()[1].window, 0);
  UserDdeBridgeStop();
}

namespace {

// A plain server window in a forked program: it answers Shop / Quotes, acknowledges each advise
// and sends the n-th client that asked "12.50" then "9.75", each with CR LF, asking for an ack.
int g_advised = 0;
LRESULT FarServerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_DDE_INITIATE:
      DdeFarAnswerInitiate(hwnd, wParam, lParam);
      return 0;
    case WM_DDE_ADVISE: {
      GlobalFree((HGLOBAL)LOWORD(lParam));
      PostMessage((HWND)wParam, WM_DDE_ACK, hwnd, MAKELONG(DDE_ACK, HIWORD(lParam)));
      HGLOBAL h = DdeFarDataBlock(DDE_ACK | DDE_RELEASE, g_advised++ ? "9.75\r\n" : "12.50\r\n");
      PostMessage((HWND)wParam, WM_DDE_DATA, hwnd, MAKELONG(h, GlobalAddAtom("Price")));
      return 0;
    }
    case WM_DDE_ACK:
      GlobalDeleteAtom(HIWORD(lParam));
      return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

// Hot links to another program: the data shows in the field without its CR LF, and a table
// column's link writes the row that was the context row when it started.
TEST_F(DdeRunTest, HotLinksToAnotherProgram) {
  DdeRendezvous rendezvous;
  pid_t child = DdeFarStart("FarServer", FarServerProc);
  ASSERT_GT(child, 0);
  ASSERT_TRUE(UserDdeBridgeStart());

  Child(client, ITYP_Field, "dfPrice");
  HITEM table = Window(ITYP_TableWindow, "tblQuotes");
  Child(table, ITYP_TableColumn, "colPrice", {{ITYP_ColumnTitle, "Price"}, {ITYP_DataType, "String"}});
  HITEM hTbl = Var(ITYP_WindowVar, "hTbl");
  Var(ITYP_WindowVar, "hCol");
  On("KOM_AppStartup", {{0, SET, "hCli = KorCreateWindow(frmClient, hWndNULL)"},
                        {0, SET, "hField = KorGetFirstChild(hCli, TYPE_DataField)"},
                        {0, SET, "hTbl = KorCreateWindow(tblQuotes, hWndNULL)"},
                        {0, SET, "hCol = KorTblGetColumnWindow(hTbl, 1, COL_GetID)"},
                        {0, SET, "n = KorTblInsertRow(hTbl, TBL_MaxRow)"},
                        {0, SET, "n = KorTblInsertRow(hTbl, TBL_MaxRow)"},
                        {0, SET, "n = KorTblInsertRow(hTbl, TBL_MaxRow)"},
                        {0, SET, "b1 = KorDDEStartSession(hField, 'Shop', 'Quotes', 'Price', 2000)"},
                        {0, SET, "b5 = KorTblSetContext(hTbl, 1)"},
                        {0, SET, "b2 = KorDDEStartSession(hCol, 'Shop', 'Quotes', 'Price', 2000)"},
                        {0, SET, "b3 = KorTblSetContext(hTbl, 0)"}});
  Run();
  PumpUntil([&] { return !TstTableCellText(Handle(hTbl), 1, 0).empty(); });
  EXPECT_TRUE(g_reports.empty()) << g_reports[0];
  EXPECT_TRUE(Truth(0));
  EXPECT_TRUE(Truth(1));
  EXPECT_EQ(TstWindowText(Handle(hField)), "12.50");
  EXPECT_EQ(TstTableCellText(Handle(hTbl), 1, 0), "9.75");
  EXPECT_EQ(TstTableCellText(Handle(hTbl), 0, 0), "");
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  PumpUntil([&] { return BusyClients() == 0; });
  EXPECT_EQ(BusyClients(), 0);   // the links ended with the server's program
  UserDdeBridgeStop();
}
