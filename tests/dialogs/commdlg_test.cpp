// The common dialogs driven by script: open and save with their checks, the default
// extension, a hook, the caller's errors; the colour, font and print dialogs; WinHelp.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/win/menu/menu.h"
#include "tests/dialogs/dlgtest.h"

using namespace dlgtest;

namespace {

// One step of a script: the text put into a control of the dialog that is up, then a command.
struct Step { int id; const char* text; int command; };
// State shared by RunSteps and BoxAnswer, which hold the fixture's address of it. Assigning a
// fresh Steps() therefore rewinds the script and clears the recorded boxes without registering the
// callbacks again.
struct Steps {
  std::vector<Step> steps;
  size_t at = 0;
  std::vector<std::string> boxes;    // texts of the message boxes that came up
  int boxAnswer = IDOK;
};

HWND ActiveDialog() {
  HWND h = GetActiveWindow();
  return h;
}

// Plays one step per call and returns FALSE when the script is used up or no window is active. The
// index moves on before the window check, so a step that finds no window is still consumed. The
// command is posted, not sent, so the dialog handles it after this function has returned.
BOOL RunSteps(void* ctx) {
  Steps* s = (Steps*)ctx;
  if (s->at >= s->steps.size()) return FALSE;
  const Step& st = s->steps[s->at++];
  HWND hDlg = ActiveDialog();
  if (!hDlg) return FALSE;
  if (st.text) SetDlgItemText(hDlg, st.id, st.text);
  PostMessage(hDlg, WM_COMMAND, (WPARAM)st.command, 0);
  return TRUE;
}

// Answers each message box without showing it: the text is kept for the test to inspect, and the
// same boxAnswer is returned until the test changes it.
int BoxAnswer(HWND, LPCSTR text, LPCSTR, UINT, void* ctx) {
  Steps* s = (Steps*)ctx;
  s->boxes.push_back(text);
  return s->boxAnswer;
}

// Each test gets its own temporary folder with a small report.app and an empty folder sub, and
// starts with an empty script and IDOK as the box answer.
class CommDlgTest : public DialogTest {
 protected:
  std::string dir;
  Steps steps;
  void SetUp() override {
    DialogTest::SetUp();
    // mkdtemp writes the chosen name over the X's, so this must be a writable array.
    char tmpl[] = "/tmp/fdxcdlgXXXXXX";
    dir = mkdtemp(tmpl);
    FILE* f = fopen((dir + "/report.app").c_str(), "w");
    fputs("x", f);
    fclose(f);
    mkdir((dir + "/sub").c_str(), 0700);
    TstSetModalScript(RunSteps, &steps);
    DlgSetScriptedAnswer(BoxAnswer, &steps);
  }
  void TearDown() override {
    // rmdir removes only empty folders, so the contents go before the folder itself.
    unlink((dir + "/report.app").c_str());
    rmdir((dir + "/sub").c_str());
    rmdir(dir.c_str());
    DialogTest::TearDown();
  }
  // Clears the whole structure first, so a test must make its own changes after this call. The
  // sizes set here must match the caller's buffers: 256 bytes for file and 64 for title.
  void Fill(OPENFILENAME* o, char* file, char* title) {
    memset(o, 0, sizeof *o);
    o->lStructSize = sizeof *o;
    // Pairs of label and pattern, each ended by a zero. The last written \0 plus the literal's own
    // terminator form the double zero that ends the list.
    o->lpstrFilter = "Normal (*.app)\0*.app\0Text (*.apt)\0*.apt\0";
    o->nFilterIndex = 1;
    o->lpstrFile = file;
    o->nMaxFile = 256;
    o->lpstrFileTitle = title;
    o->nMaxFileTitle = 64;
    o->lpstrInitialDir = dir.c_str();
    o->lpstrDefExt = "app";
    o->Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
  }
};

}  // namespace

TEST_F(CommDlgTest, OpenAnExistingFileWithTheDefaultExtension) {
  char file[256] = "", title[64] = "";
  OPENFILENAME o;
  Fill(&o, file, title);
  // The typed name has no extension, so lpstrDefExt turns it into report.app, which exists and
  // passes OFN_FILEMUSTEXIST.
  steps.steps = {{edt1, "report", IDOK}};
  ASSERT_TRUE(GetOpenFileName(&o));
  EXPECT_EQ(std::string(file), dir + "/report.app");
  EXPECT_STREQ(title, "report.app");
  // Both offsets count from the start of the full path. The folder name has 18 characters, so
  // after the slash the file name starts at 19 and the extension at 26.
  EXPECT_EQ(std::string(file + o.nFileOffset), "report.app");
  EXPECT_STREQ(file + o.nFileExtension, "app");
  EXPECT_EQ(o.nFilterIndex, 1u);
  EXPECT_EQ(CommDlgExtendedError(), 0u);
}

TEST_F(CommDlgTest, OpenRefusesAMissingFileAndStaysUp) {
  char file[256] = "", title[64] = "";
  OPENFILENAME o;
  Fill(&o, file, title);
  // The missing name raises a box and leaves the dialog up, "sub" moves into that folder, and
  // "../report.app" is then resolved from there. Only the first step may produce a box.
  steps.steps = {{edt1, "missing.app", IDOK}, {edt1, "sub", IDOK}, {edt1, "../report.app", IDOK}};
  ASSERT_TRUE(GetOpenFileName(&o));
  ASSERT_EQ(steps.boxes.size(), 1u);
  EXPECT_NE(steps.boxes[0].find("missing.app"), std::string::npos);
  EXPECT_EQ(std::string(file), dir + "/report.app");   // "sub" opened the folder first
}

TEST_F(CommDlgTest, SaveAsksBeforeReplacing) {
  char file[256] = "", title[64] = "";
  OPENFILENAME o;
  Fill(&o, file, title);
  // Replaces the flags from Fill, dropping OFN_FILEMUSTEXIST, since a save may name a new file.
  o.Flags = OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR;
  steps.boxAnswer = IDNO;
  // Answering No returns to the dialog, so a second step has to cancel it.
  steps.steps = {{edt1, "report.app", IDOK}, {0, nullptr, IDCANCEL}};
  EXPECT_FALSE(GetSaveFileName(&o));
  EXPECT_EQ(steps.boxes.size(), 1u);
  EXPECT_EQ(CommDlgExtendedError(), 0u);   // cancelled, not failed
  steps = Steps();
  steps.boxAnswer = IDYES;
  steps.steps = {{edt1, "report.app", IDOK}};
  EXPECT_TRUE(GetSaveFileName(&o));
  steps = Steps();
  steps.steps = {{edt1, "new.txt", IDOK}};
  EXPECT_TRUE(GetSaveFileName(&o));
  EXPECT_EQ(std::string(file), dir + "/new.txt");
  // The typed extension "txt" is kept and differs from the default "app", which the dialog reports
  // through this flag.
  EXPECT_TRUE(o.Flags & OFN_EXTENSIONDIFFERENT);
}

namespace {
LPARAM g_hookInit;
// Returning TRUE keeps the dialog from handling the message itself. OK with an empty name thus
// ends the dialog as accepted, while other messages go on to the normal handling.
UINT EmptyNameHook(HWND hDlg, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_INITDIALOG) g_hookInit = l;
  if (msg == WM_COMMAND && w == IDOK && GetWindowTextLength(GetDlgItem(hDlg, edt1)) == 0) {
    EndDialog(hDlg, IDOK);
    return TRUE;
  }
  return FALSE;
}
}  // namespace

TEST_F(CommDlgTest, HookSeesMessagesFirst) {
  char file[256] = "", title[64] = "";
  OPENFILENAME o;
  Fill(&o, file, title);
  o.Flags |= OFN_ENABLEHOOK;
  o.lpfnHook = EmptyNameHook;
  steps.steps = {{edt1, "", IDOK}};
  EXPECT_TRUE(GetOpenFileName(&o));
  // WM_INITDIALOG hands the hook the address of the caller's own structure.
  EXPECT_EQ(g_hookInit, (LPARAM)&o);
  EXPECT_TRUE(steps.boxes.empty());
}

// Each case starts again from Fill, so the error provoked by one does not carry into the next.
TEST_F(CommDlgTest, CallerErrorsAreReported) {
  char file[256] = "", title[64] = "";
  OPENFILENAME o;
  Fill(&o, file, title);
  o.lStructSize = 10;
  EXPECT_FALSE(GetOpenFileName(&o));
  EXPECT_EQ(CommDlgExtendedError(), (DWORD)CDERR_STRUCTSIZE);
  Fill(&o, file, title);
  o.Flags |= OFN_ENABLETEMPLATE;
  o.lpTemplateName = "NOSUCHTEMPLATE";
  EXPECT_FALSE(GetOpenFileName(&o));
  EXPECT_EQ(CommDlgExtendedError(), (DWORD)CDERR_FINDRESFAILURE);
  Fill(&o, file, title);
  // The hook flag is set while lpfnHook is still null from Fill.
  o.Flags |= OFN_ENABLEHOOK;
  EXPECT_FALSE(GetOpenFileName(&o));
  EXPECT_EQ(CommDlgExtendedError(), (DWORD)CDERR_NOHOOK);
  // A buffer too small for the path: the size needed comes back in its first word.
  Fill(&o, file, title);
  o.nMaxFile = 8;
  steps.steps = {{edt1, "report.app", IDOK}};
  EXPECT_FALSE(GetOpenFileName(&o));
  EXPECT_EQ(CommDlgExtendedError(), (DWORD)FNERR_BUFFERTOOSMALL);
  // "/report.app" is 11 characters and the terminating zero makes 12. With the 18-character folder
  // the size needed is 30, well over the 8 allowed.
  EXPECT_EQ(GetWord(file, 0), (WORD)(dir.size() + 12));
}

TEST_F(CommDlgTest, ColourFromTheEdits) {
  COLORREF custom[16];
  // White in all slots makes the one that COLOR_ADD fills stand out.
  for (COLORREF& c : custom) c = RGB(255, 255, 255);
  CHOOSECOLOR cc = {};
  cc.lStructSize = sizeof cc;
  cc.lpCustColors = custom;
  cc.Flags = CC_FULLOPEN;
  // The three edits build the colour, COLOR_ADD stores it in the first custom slot, and the last
  // step accepts it.
  steps.steps = {{COLOR_RED, "10", 0}, {COLOR_GREEN, "20", 0}, {COLOR_BLUE, "30", COLOR_ADD}, {0, nullptr, IDOK}};
  // Steps 1 and 2 post command 0, which the dialog ignores.
  ASSERT_TRUE(ChooseColor(&cc));
  EXPECT_EQ(cc.rgbResult, RGB(10, 20, 30));
  EXPECT_EQ(custom[0], RGB(10, 20, 30));
  steps = Steps();
  steps.steps = {{0, nullptr, IDCANCEL}};
  // A cancelled dialog must leave the caller's colour as it was.
  cc.rgbResult = RGB(1, 2, 3);
  EXPECT_FALSE(ChooseColor(&cc));
  EXPECT_EQ(cc.rgbResult, RGB(1, 2, 3));
}

namespace {
// Keeps the first face name only: later calls find the string filled. Returning 1 lets the
// enumeration continue.
int FirstFace(const LOGFONT* lf, const TEXTMETRIC*, int, LPARAM lp) {
  std::string* s = (std::string*)lp;
  if (s->empty()) *s = lf->lfFaceName;
  return 1;
}
}  // namespace

TEST_F(CommDlgTest, FontFromTheControls) {
  // Picks a face the system really offers, so the test does not depend on a particular font being
  // installed.
  std::string face;
  HDC hdc = GetDC(0);
  EnumFontFamilies(hdc, nullptr, FirstFace, (LPARAM)&face);
  ReleaseDC(0, hdc);
  ASSERT_FALSE(face.empty());
  LOGFONT lf = {};
  CHOOSEFONT cf = {};
  cf.lStructSize = sizeof cf;
  cf.lpLogFont = &lf;
  cf.Flags = CF_SCREENFONTS | CF_EFFECTS | CF_FORCEFONTEXIST;
  // The unknown face is refused with a box and the dialog stays up, so the next steps can enter a
  // valid face and a size.
  steps.steps = {{cmb1, "No Such Face", IDOK}, {cmb1, face.c_str(), 0}, {cmb3, "12", IDOK}};
  ASSERT_TRUE(ChooseFont(&cf));
  EXPECT_EQ(steps.boxes.size(), 1u);    // the unknown face was refused
  EXPECT_STREQ(lf.lfFaceName, face.c_str());
  // iPointSize is in tenths of a point, so 12 comes back as 120.
  EXPECT_EQ(cf.iPointSize, 120);
  // A negative height asks for a character height, without the internal leading.
  EXPECT_LT(lf.lfHeight, 0);
  EXPECT_TRUE(cf.nFontType & SCREEN_FONTTYPE);
}

TEST_F(CommDlgTest, PrintDefaultsNameThePdfPrinter) {
  PRINTDLG pd = {};
  pd.lStructSize = sizeof pd;
  // Returns the default printer's data without showing a dialog, so no script is needed.
  pd.Flags = PD_RETURNDEFAULT;
  ASSERT_TRUE(PrintDlg(&pd));
  const BYTE* p = (const BYTE*)GlobalLock(pd.hDevNames);
  // The names lie inside the block at offsets counted from its start, so they can be read only
  // while it is locked.
  EXPECT_STREQ((const char*)p + GetWord(p, dnDeviceOffset), DLG_PRINTER_DEVICE);
  EXPECT_STREQ((const char*)p + GetWord(p, dnDriverOffset), DLG_PRINTER_DRIVER);
  GlobalUnlock(pd.hDevNames);
  GlobalFree(pd.hDevNames);
  // The DC or information context it hands back is the PDF printer's.
  for (DWORD flag : {(DWORD)PD_RETURNDC, (DWORD)PD_RETURNIC}) {
    SCOPED_TRACE(flag);
    PRINTDLG dc = {};
    dc.lStructSize = sizeof dc;
    // The caller owns both the context and the names block, and releases them in each round.
    dc.Flags = PD_RETURNDEFAULT | flag;
    ASSERT_TRUE(PrintDlg(&dc));
    ASSERT_NE(dc.hDC, 0);
    EXPECT_EQ(GetDeviceCaps(dc.hDC, TECHNOLOGY), DT_RASPRINTER);
    EXPECT_EQ(GetDeviceCaps(dc.hDC, LOGPIXELSX), 300);
    DeleteDC(dc.hDC);
    GlobalFree(dc.hDevNames);
  }
  // A zeroed structure has size 0 and is rejected for that.
  PRINTDLG bad = {};
  EXPECT_FALSE(PrintDlg(&bad));
  EXPECT_EQ(CommDlgExtendedError(), (DWORD)CDERR_STRUCTSIZE);
  // The dialog: copies and a page range come back.
  PRINTDLG run = {};
  run.lStructSize = sizeof run;
  run.nMinPage = 1;
  run.nMaxPage = 9;
  // edt3 takes the number of copies, edt1 the first page and edt2 the last.
  steps.steps = {{edt3, "3", 0}, {edt1, "2", 0}, {edt2, "4", 0}};
  steps.steps.push_back({0, nullptr, 0});
  ASSERT_EQ(steps.steps.size(), 4u);
  steps.steps[3] = {edt2, "4", IDOK};
  // Pages are chosen by checking the third radio button before OK.
  TstSetModalScript([](void* ctx) -> BOOL {
    Steps* s = (Steps*)ctx;
    // At index 3 the script is about to post OK, so the page range button is checked just before
    // the dialog reads its controls.
    if (s->at == 3) CheckRadioButton(GetActiveWindow(), rad1, rad3, rad3);
    return RunSteps(ctx);
  }, &steps);
  ASSERT_TRUE(PrintDlg(&run));
  EXPECT_EQ(run.nCopies, 3);
  EXPECT_TRUE(run.Flags & PD_PAGENUMS);
  EXPECT_EQ(run.nFromPage, 2);
  EXPECT_EQ(run.nToPage, 4);
  if (run.hDevNames) GlobalFree(run.hDevNames);
}

// The first call shows the box and fails. The second fails silently although the file name is in
// another case, and HELP_QUIT succeeds without a box.
TEST_F(CommDlgTest, WinHelpSaysHelpIsMissingOnce) {
  EXPECT_FALSE(WinHelp(0, "FDXIDE.HLP", HELP_INDEX, 0));
  EXPECT_FALSE(WinHelp(0, "fdxide.hlp", HELP_CONTEXT, 13061));
  EXPECT_TRUE(WinHelp(0, "fdxide.hlp", HELP_QUIT, 0));
  ASSERT_EQ(steps.boxes.size(), 1u);
  EXPECT_NE(steps.boxes[0].find("Help is not installed."), std::string::npos);
}

// A program's external calls find the dialog layer's functions under the system library names.
TEST(DialogExports, TheLayersFunctionsAreFoundByLibraryAndName) {
  struct Case { const char* library; const char* name; FARPROC fn; };
  // The library is given with and without its extension and in both cases, since all these
  // spellings must lead to the same module.
  const Case kCases[] = {
      {"USER.EXE", "MessageBox", KrnProc(&MessageBox)},
      {"USER", "DialogBoxParam", KrnProc(&DialogBoxParam)},
      {"user", "DlgDirList", KrnProc(&DlgDirList)},
      {"USER", "OpenClipboard", KrnProc(&OpenClipboard)},
      {"USER", "WinHelp", KrnProc(&WinHelp)},
      {"USER", "LoadMenu", KrnProc(&LoadMenu)},
      {"USER", "TrackPopupMenu", KrnProc(&TrackPopupMenu)},
      {"COMMDLG.DLL", "GetOpenFileName", KrnProc(&GetOpenFileName)},
      {"COMMDLG", "PrintDlg", KrnProc(&PrintDlg)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.library) + "!" + c.name);
    HINSTANCE lib = LoadLibrary(c.library);
    // LoadLibrary signals failure with values below 32.
    ASSERT_GE(lib, 32);
    // The address found by name must be that of the function linked into the test, not just any
    // non-null pointer.
    EXPECT_EQ(GetProcAddress(lib, c.name), c.fn);
  }
}
