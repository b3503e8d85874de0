// The edit built-ins run from compiled outlines on the focus window of a running form: cut,
// copy, paste, clear and undo of a data field through the engine's edit service and their
// can-do tests, the picture commands ignored by other windows; the page geometry of forms and
// the page rectangle that KOM_Print hands to a form.
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fed/paint.h"
#include "platform/vantor/number.h"
#include "platform/win/dialogs/dialogs.h"
#include "runtime/printmsg.h"
#include "shell/msgbox.h"
#include "table/table.h"
#include "tests/winrun/winrun_fixture.h"

namespace {

WORD TableKind(HWND hwnd) { return (WORD)TblGetWindowKind(hwnd); }

class EditRunTest : public WindowRunTest {
 protected:
  void SetUp() override {
    WindowRunTest::SetUp();
    ASSERT_TRUE(TblRegisterTableClasses(KrnProgramInstance(), 0));
    WobSetTableKindTest(TableKind);
  }
  void TearDown() override {
    WindowRunTest::TearDown();
    WobSetTableKindTest(nullptr);
  }
  std::string Text(HWND hwnd) {
    char buffer[256] = "";
    GetWindowText(hwnd, buffer, sizeof buffer);
    return buffer;
  }
  bool Truth(HITEM var) { return NumIsTrue(Global(var)); }
};

}  // namespace

// A selection in the focused field is cut to the clipboard, pasted back, copied, cleared and the
// clear undone; a field has no object commands: their tests answer FALSE and the commands pass.
TEST_F(EditRunTest, CommandsOnTheFocusedField) {
  HITEM form = Window(ITYP_FormWindow, "frmMain");
  Child(form, ITYP_Field, "dfName");
  HITEM main = Var(ITYP_WindowVar, "hMain");
  HITEM field = Var(ITYP_WindowVar, "hField");
  HITEM clip = Var(ITYP_StringVar, "sClip");
  const char* names[] = {"bCanCut", "bCut", "bCanCutAfter", "bPasteString", "bCanPaste", "bPaste",
                         "bCanObject", "bObject", "bCopy", "bClear", "bCanUndo", "bUndo"};
  std::vector<HITEM> b;
  for (const char* name : names) b.push_back(Var(ITYP_BooleanVar, name));
  On("KOM_AppStartup", {{0, SET, "hMain = KorCreateWindow(frmMain, hWndNULL)"},
                        {0, SET, "hField = KorGetFirstChild(hMain, TYPE_DataField)"},
                        {0, CALL, "KorSetFocus(hField)"},
                        {0, CALL, "KorSetWindowText(hField, 'hello world')"}});
  On("KOM_User", {{0, SET, "bCanCut = KorEditCanCut()"},
                  {0, SET, "bCut = KorEditCut()"},
                  {0, SET, "bCanCutAfter = KorEditCanCut()"},
                  {0, SET, "bPasteString = KorEditPasteString(sClip)"},
                  {0, SET, "bCanPaste = KorEditCanPaste()"},
                  {0, SET, "bPaste = KorEditPaste()"},
                  {0, SET, "bCanObject = KorEditCanInsertObject() or KorEditCanPasteSpecial() or KorEditCanCopyTo()"},
                  {0, SET, "bObject = KorEditInsertObject() and KorEditPasteLink() and KorEditPasteFrom()"}});
  OnWindow(form, "KOM_User", {{0, SET, "bCopy = KorEditCopy()"},
                                             {0, SET, "bClear = KorEditClear()"},
                                             {0, SET, "bCanUndo = KorEditCanUndo()"},
                                             {0, SET, "bUndo = KorEditUndo()"}});
  Run();
  ASSERT_TRUE(g_reports.empty()) << g_reports[0];
  HWND edit = Handle(field);
  ASSERT_EQ(GetFocus(), edit);
  ASSERT_TRUE(OpenClipboard(0));
  EmptyClipboard();
  CloseClipboard();

  SendMessage(edit, EM_SETSEL, 0, MAKELONG(0, 6));
  User();
  EXPECT_TRUE(Truth(b[0]));
  EXPECT_TRUE(Truth(b[1]));
  EXPECT_FALSE(Truth(b[2]));   // nothing selected any more
  EXPECT_TRUE(Truth(b[3]));
  EXPECT_EQ(String(clip), "hello ");
  EXPECT_TRUE(Truth(b[4]));
  EXPECT_TRUE(Truth(b[5]));
  EXPECT_EQ(Text(edit), "hello world");
  EXPECT_FALSE(Truth(b[6]));
  EXPECT_TRUE(Truth(b[7]));

  SendMessage(edit, EM_SETSEL, 0, MAKELONG(6, 11));
  LONG result = 0;
  RunDispatchAppMessage(&result, Handle(main), KOM_User, 0, 0);
  EXPECT_TRUE(Truth(b[8]));
  EXPECT_TRUE(Truth(b[9]));
  EXPECT_TRUE(Truth(b[10]));
  EXPECT_TRUE(Truth(b[11]));
  EXPECT_EQ(ClipboardText(), "world");
  EXPECT_EQ(Text(edit), "hello world");   // the clear undone
}

// The page geometry of forms: width and height in inches from the form's page size, the page
// count at least 1; other windows and other parameters give FALSE.
TEST_F(EditRunTest, FormPageGeometry) {
  HITEM form = Window(ITYP_FormWindow, "frmMain");
  Child(form, ITYP_Field, "dfName");
  HITEM main = Var(ITYP_WindowVar, "hMain");
  Var(ITYP_WindowVar, "hField");
  HITEM width = Var(ITYP_NumberVar, "nWidth"), height = Var(ITYP_NumberVar, "nHeight"),
        pages = Var(ITYP_NumberVar, "nPages");
  HITEM ok = Var(ITYP_BooleanVar, "bOk"), refused = Var(ITYP_BooleanVar, "bRefused");
  On("KOM_AppStartup",
     {{0, SET, "hMain = KorCreateWindow(frmMain, hWndNULL)"},
      {0, SET, "hField = KorGetFirstChild(hMain, TYPE_DataField)"},
      {0, SET, "nPages = 7"},
      {0, SET, "bOk = KorFormGetParmNum(hMain, FORM_nFormWidth, nWidth) and "
               "KorFormGetParmNum(hMain, FORM_nFormHeight, nHeight) and KorFormGetParmNum(hMain, FORM_nFormPages, nPages)"},
      {0, SET, "bRefused = KorFormGetParmNum(hField, FORM_nFormPages, nPages) or "
               "KorFormGetParmNum(hMain, 4, nPages) or KorFormGetParmNum(hWndNULL, FORM_nFormPages, nPages)"}});
  Run();
  ASSERT_TRUE(g_reports.empty()) << g_reports[0];
  EXPECT_TRUE(Truth(ok));
  EXPECT_FALSE(Truth(refused));
  SIZE page = RunFormPageSize(Handle(main), nullptr);
  ASSERT_GT(page.cx, 0);
  char expected[32];
  BYTE n[13], inches[13];
  NumFromLong(n, page.cx);
  NumShift10(inches, n, -3);
  NumToText(inches, expected, sizeof expected);
  EXPECT_EQ(Number(width), expected);
  NumFromLong(n, page.cy);
  NumShift10(inches, n, -3);
  NumToText(inches, expected, sizeof expected);
  EXPECT_EQ(Number(height), expected);
  EXPECT_EQ(Number(pages), "1");
}

// A form handling KOM_Print reads the page rectangle at the address it was given; any other
// address, and the same one once the message has been handled, is refused.
TEST_F(EditRunTest, PrintMessageCarriesThePageRectangle) {
  HITEM form = Window(ITYP_FormWindow, "frmMain");
  HITEM main = Var(ITYP_WindowVar, "hMain");
  HITEM l = Var(ITYP_NumberVar, "nLeft"), t = Var(ITYP_NumberVar, "nTop"), r = Var(ITYP_NumberVar, "nRight"),
        bottom = Var(ITYP_NumberVar, "nBottom"), page = Var(ITYP_NumberVar, "nPage");
  Var(ITYP_NumberVar, "nAddress");
  HITEM ok = Var(ITYP_BooleanVar, "bOk"), other = Var(ITYP_BooleanVar, "bOther"), later = Var(ITYP_BooleanVar, "bLater");
  On("KOM_AppStartup", {{0, SET, "hMain = KorCreateWindow(frmMain, hWndNULL)"}});
  OnWindow(form, "KOM_Print", {{0, SET, "nPage = wParam"},
                               {0, SET, "nAddress = lParam"},
                               {0, SET, "bOk = KorPrtExtractRect(lParam, nLeft, nTop, nRight, nBottom)"},
                               {0, SET, "bOther = KorPrtExtractRect(lParam + 2, nLeft, nTop, nRight, nBottom)"}});
  On("KOM_User", {{0, SET, "bLater = KorPrtExtractRect(nAddress, nLeft, nTop, nRight, nBottom)"}});
  Run();
  ASSERT_TRUE(g_reports.empty()) << g_reports[0];
  RECT rect = {10, 20, 2400, 3100};
  RunSendPrintMessage(Handle(main), 3, &rect);
  EXPECT_TRUE(Truth(ok));
  EXPECT_FALSE(Truth(other));
  EXPECT_EQ(Number(page), "3");
  EXPECT_EQ(Number(l) + " " + Number(t) + " " + Number(r) + " " + Number(bottom), "10 20 2400 3100");
  User();
  EXPECT_FALSE(Truth(later));
  // The engine's printing reaches the form the same way, wParam its device context.
  auto print = FedHook<FH_PRINT>();
  ASSERT_TRUE(print);
  print(Handle(main), (HDC)7, RECT{1, 2, 300, 400});
  EXPECT_TRUE(Truth(ok));
  EXPECT_EQ(Number(page), "7");
  EXPECT_EQ(Number(l) + " " + Number(t) + " " + Number(r) + " " + Number(bottom), "1 2 300 400");
}

// KorPrtPrintForm prints a form window as one job on the default printer: the form hears
// KOM_Print on the printer's DC and the PDF holds its page; 0 and a window without item print
// nothing, and a job that cannot run answers FALSE.
int g_printBoxes = 0;
int CountPrintBox(HWND, LPCSTR, LPCSTR, UINT) {
  g_printBoxes++;
  return IDOK;
}

TEST_F(EditRunTest, PrintFormRunsAJobOnTheDefaultPrinter) {
  char folder[] = "/tmp/fdx-printform-XXXXXX";
  ASSERT_TRUE(mkdtemp(folder));
  std::string ini = std::string(folder) + "/win.ini", pdf = std::string(folder) + "/form.pdf";
  { std::ofstream(ini) << "[windows]\ndevice=PDF Printer,PDF," << pdf << "\n"; }
  const char* old = getenv("FORMIDEX_WININI");
  std::string saved = old ? old : "";
  setenv("FORMIDEX_WININI", ini.c_str(), 1);
  HITEM form = Window(ITYP_FormWindow, "frmMain");
  Child(form, ITYP_Field, "dfName");
  Var(ITYP_WindowVar, "hMain");
  HITEM ok = Var(ITYP_BooleanVar, "bOk"), none = Var(ITYP_BooleanVar, "bNone"), page = Var(ITYP_NumberVar, "nDc");
  On("KOM_AppStartup", {{0, SET, "hMain = KorCreateWindow(frmMain, hWndNULL)"}});
  On("KOM_User", {{0, SET, "bNone = KorPrtPrintForm(hWndNULL)"}, {0, SET, "bOk = KorPrtPrintForm(hMain)"}});
  OnWindow(form, "KOM_Print", {{0, SET, "nDc = wParam"}});
  Run();
  ASSERT_TRUE(g_reports.empty()) << g_reports[0];
  User();
  EXPECT_TRUE(Truth(ok));
  EXPECT_FALSE(Truth(none));
  EXPECT_NE(Number(page), "0");   // the form was asked to add its own drawing
  std::ifstream in(pdf, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes.compare(0, 5, "%PDF-"), 0);
  EXPECT_NE(bytes.find("/Type /Page "), std::string::npos);
  // Without a printer the job cannot start: "Cannot print." and FALSE, not a success.
  { std::ofstream(ini) << "[windows]\n"; }
  g_printBoxes = 0;
  MsgBoxProc oldBox = MsgSetBoxProc(CountPrintBox);
  User();
  MsgSetBoxProc(oldBox);
  EXPECT_FALSE(Truth(ok));
  EXPECT_EQ(g_printBoxes, 1);
  if (old) setenv("FORMIDEX_WININI", saved.c_str(), 1);
  else unsetenv("FORMIDEX_WININI");
  std::string cmd = std::string("rm -rf '") + folder + "'";
  EXPECT_EQ(system(cmd.c_str()), 0);
}

// With a table window in the focus, cut asks for a row with the selected flag and paste for
// text on the clipboard.
TEST_F(EditRunTest, TableFocusAsksForSelectedRows) {
  HITEM form = Window(ITYP_FormWindow, "frmMain");
  HITEM table = Child(form, ITYP_ChildTable, "tblOrders");
  Child(table, ITYP_TableColumn, "colName");
  Var(ITYP_WindowVar, "hMain");
  HITEM handle = Var(ITYP_WindowVar, "hTable");
  HITEM cut = Var(ITYP_BooleanVar, "bCut"), paste = Var(ITYP_BooleanVar, "bPaste");
  On("KOM_AppStartup", {{0, SET, "hMain = KorCreateWindow(frmMain, hWndNULL)"},
                        {0, SET, "hTable = KorGetFirstChild(hMain, TYPE_ChildTable)"},
                        {0, CALL, "KorSetFocus(hTable)"}});
  On("KOM_User", {{0, SET, "bCut = KorEditCanCut()"}, {0, SET, "bPaste = KorEditCanPaste()"}});
  Run();
  ASSERT_TRUE(g_reports.empty()) << g_reports[0];
  HWND hwnd = Handle(handle);
  ASSERT_NE(hwnd, 0);
  ASSERT_EQ(GetFocus(), hwnd);
  enum : UINT { kSetRowFlags = 1056, kSetRowRange = 1057 };
  ASSERT_TRUE(SendMessage(hwnd, kSetRowRange, 0, MAKELONG(0, 1)));
  ASSERT_TRUE(OpenClipboard(0));
  EmptyClipboard();
  CloseClipboard();
  User();
  EXPECT_FALSE(Truth(cut));
  EXPECT_FALSE(Truth(paste));

  ASSERT_TRUE(SendMessage(hwnd, kSetRowFlags, 2, MAKELONG(1, 1)));
  ASSERT_TRUE(OpenClipboard(0));
  SetClipboardData(CF_TEXT, GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 4));
  CloseClipboard();
  User();
  EXPECT_TRUE(Truth(cut));
  EXPECT_TRUE(Truth(paste));
}

// The printer set-up runs on the default printer with a Help button that opens "winhelp.hlp"
// (there is no help: the box says so); OK makes the chosen printer (the PDF printer, without a
// default one) the default one and the three strings receive it; Cancel answers FALSE and leaves
// the printer in force.
struct SetupScript {
  std::vector<UINT> commands;
  size_t at = 0;
  std::vector<bool> helpShown;
  std::vector<std::string> boxes;
};
BOOL RunSetup(void* ctx) {
  SetupScript* s = (SetupScript*)ctx;
  HWND dialog = GetActiveWindow();
  if (s->at >= s->commands.size() || !dialog) return FALSE;
  HWND help = GetDlgItem(dialog, pshHelp);
  s->helpShown.push_back(help && IsWindowVisible(help));
  PostMessage(dialog, WM_COMMAND, s->commands[s->at++], 0);
  return TRUE;
}
int RecordBox(HWND, LPCSTR text, LPCSTR, UINT, void* ctx) {
  ((SetupScript*)ctx)->boxes.push_back(text);
  return IDOK;
}

TEST_F(EditRunTest, PrinterSetUpWithHelp) {
  char folder[] = "/tmp/fdx-setup-XXXXXX";
  ASSERT_TRUE(mkdtemp(folder));
  std::string ini = std::string(folder) + "/win.ini";
  { std::ofstream(ini) << "[windows]\ndevice=\n"; }   // no default printer yet
  const char* old = getenv("FORMIDEX_WININI");
  std::string saved = old ? old : "";
  setenv("FORMIDEX_WININI", ini.c_str(), 1);
  HITEM device = Var(ITYP_StringVar, "sDevice"), driver = Var(ITYP_StringVar, "sDriver"),
        port = Var(ITYP_StringVar, "sPort");
  HITEM ok = Var(ITYP_BooleanVar, "bOk"), cancelled = Var(ITYP_BooleanVar, "bCancelled");
  On("KOM_User", {{0, SET, "bOk = KorPrtSetup(sDevice, sDriver, sPort, TRUE)"}});
  OnWindow(Window(ITYP_FormWindow, "frmMain"), "KOM_User",
           {{0, SET, "bCancelled = KorPrtSetup(sDevice, sDriver, sPort, FALSE)"}});
  HITEM main = Var(ITYP_WindowVar, "hMain");
  On("KOM_AppStartup", {{0, SET, "hMain = KorCreateWindow(frmMain, hWndNULL)"}});
  Run();
  SetupScript script;
  script.commands = {pshHelp, IDOK};
  TstSetModalScript(RunSetup, &script);
  DlgSetScriptedAnswer(RecordBox, &script);
  User();
  EXPECT_TRUE(Truth(ok));
  EXPECT_EQ(String(device) + "|" + String(driver) + "|" + String(port), "PDF Printer|PDF|FILE:");
  ASSERT_EQ(script.boxes.size(), 1u);
  EXPECT_NE(script.boxes[0].find("winhelp.hlp"), std::string::npos);
  EXPECT_NE(script.boxes[0].find("Help is not installed."), std::string::npos);
  ASSERT_FALSE(script.helpShown.empty());
  EXPECT_TRUE(script.helpShown[0]);
  char value[80] = "";
  GetProfileString("windows", "device", "", value, sizeof value);
  EXPECT_STREQ(value, "PDF Printer,PDF,FILE:");

  script = SetupScript();
  script.commands = {IDCANCEL};
  LONG result = 0;
  RunDispatchAppMessage(&result, Handle(main), KOM_User, 0, 0);
  EXPECT_FALSE(Truth(cancelled));
  ASSERT_EQ(script.helpShown.size(), 1u);
  EXPECT_FALSE(script.helpShown[0]);
  EXPECT_EQ(String(device), "PDF Printer");
  TstSetModalScript(nullptr, nullptr);
  DlgSetScriptedAnswer(nullptr, nullptr);
  if (old) setenv("FORMIDEX_WININI", saved.c_str(), 1);
  else unsetenv("FORMIDEX_WININI");
  std::string cmd = std::string("rm -rf '") + folder + "'";
  EXPECT_EQ(system(cmd.c_str()), 0);
}
