// The system built-ins that run the window system, from compiled outlines on the engine's
// windows: pauses on the virtual clock and a quit that ends one, files dropped on a form, and
// the common dialogs answered by script with the other windows disabled around them.
#include <cstdlib>
#include <string>
#include <vector>

#include "builtins/sysui.h"
#include "platform/vantor/number.h"
#include "runtime/exec.h"
#include "runtime/winctl.h"
#include "tests/winrun/winrun_fixture.h"

namespace {

struct Step {
  int id;             // the control given the text
  const char* text;   // 0: none
  int command;        // posted to the dialog as WM_COMMAND (0: none)
};
struct Script {
  std::vector<Step> steps;
  size_t at = 0;
  std::vector<bool> othersEnabled;   // at each step: whether the form was enabled
  HWND form = 0;
};
BOOL RunScript(void* ctx) {
  Script* s = (Script*)ctx;
  if (s->at >= s->steps.size()) return FALSE;
  const Step& st = s->steps[s->at++];
  HWND dialog = GetActiveWindow();
  if (!dialog) return FALSE;
  if (s->form) s->othersEnabled.push_back(IsWindowEnabled(s->form));
  if (st.text) SetDlgItemText(dialog, st.id, st.text);
  if (st.command) PostMessage(dialog, WM_COMMAND, (WPARAM)st.command, 0);
  return TRUE;
}

// The loop's pump: the engine's run-mode windows hand their messages to their actions.
void PumpToActions() {
  MSG msg;
  while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

class SystemWindowTest : public WindowRunTest {
 protected:
  void SetUp() override {
    WindowRunTest::SetUp();
    char pattern[] = "/tmp/fdx-sysui-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    dir = pattern;
    n = Var(ITYP_NumberVar, "n");
    m = Var(ITYP_NumberVar, "m");
    b = Var(ITYP_BooleanVar, "b");
    s = Var(ITYP_StringVar, "s");
    t = Var(ITYP_StringVar, "t");
    h = Var(ITYP_WindowVar, "h");
  }
  void TearDown() override {
    TstSetModalScript(nullptr, nullptr);
    WindowRunTest::TearDown();
    std::string cmd = "rm -rf '" + dir + "'";
    if (!dir.empty() && system(cmd.c_str()) != 0) ADD_FAILURE() << cmd;
  }
  bool Truth(HITEM var) { return NumIsTrue(Global(var)); }
  std::string dir;
  HITEM n = 0, m = 0, b = 0, s = 0, t = 0, h = 0;
};

}  // namespace

// A pause longer than 65535 ms lasts 65535 ms of the clock and lets the program's timers run.
TEST_F(SystemWindowTest, PauseIsCutTo65535AndLetsMessagesRun) {
  HITEM frm = Window(ITYP_FormWindow, "frmMain");
  OnWindow(frm, "KOM_Timer", {{0, SET, "m = m + 1"}});
  On("KOM_AppStartup", {{0, SET, "h = KorCreateWindow(frmMain, hWndNULL)"},
                        {0, SET, "b = KorTimerSet(h, 1, 10000)"},
                        {0, SET, "b = b and KorPause(100000)"}});
  DWORD start = GetTickCount();
  Run();
  EXPECT_TRUE(Truth(b));
  EXPECT_EQ(GetTickCount() - start, 65535u);
  EXPECT_EQ(Number(m), "6");
  EXPECT_TRUE(TstFindWindow("Fdx:Hack", nullptr));
}

// A quit requested by an action that runs during the pause ends the pause at once: the
// statements after it do not run and the pause window is gone.
TEST_F(SystemWindowTest, AQuitDuringAPauseEndsIt) {
  HITEM frm = Window(ITYP_FormWindow, "frmMain");
  OnWindow(frm, "KOM_Timer", {{0, SET, "m = m + 1"}, {0, CALL, "KorQuit()"}});
  On("KOM_AppStartup", {{0, SET, "h = KorCreateWindow(frmMain, hWndNULL)"},
                        {0, SET, "b = KorTimerSet(h, 1, 1500)"},
                        {0, SET, "b = KorPause(30000)"},
                        {0, SET, "n = -1"}});
  DWORD start = GetTickCount();
  Run();
  EXPECT_NE(Number(n), "-1");
  EXPECT_TRUE(RunQuitRequested());
  EXPECT_EQ(GetTickCount() - start, 1500u);
  EXPECT_EQ(Number(m), "1");
  EXPECT_FALSE(TstFindWindow("Fdx:Hack", nullptr));
}

// Files dropped on a form that accepts them are read by its KOM_DropFiles action: the names in
// order, the upper bound raised to the count, and the point in client coordinates. The drop is
// finished once the action is done.
TEST_F(SystemWindowTest, DroppedFilesAreReadWhileTheDropIsHandled) {
  HITEM frm = Window(ITYP_FormWindow, "frmMain");
  Var(ITYP_StringVar, "names[1]");
  HITEM x = Var(ITYP_NumberVar, "x"), y = Var(ITYP_NumberVar, "y"), d = Var(ITYP_NumberVar, "d");
  OnWindow(frm, "KOM_DropFiles", {{0, SET, "n = KorDropFilesQueryFiles(hWndForm, names)"},
                                  {0, SET, "s = names[0] || '|' || names[1] || '|' || names[2]"},
                                  {0, SET, "b = KorDropFilesQueryPoint(hWndForm, x, y)"},
                                  {0, SET, "m = KorDropFilesQueryFiles(hWndNULL, names)"},
                                  {0, SET, "d = wParam"}});
  On("KOM_AppStartup", {{0, SET, "h = KorCreateWindow(frmMain, hWndNULL)"},
                        {0, SET, "b = KorDropFilesAcceptFiles(h, TRUE)"}});
  Run();
  ASSERT_TRUE(Truth(b));
  HWND form = Handle(h);
  EXPECT_TRUE(GetWindowLong(form, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
  POINT at = TstClientToScreen(form, 20, 15);
  ASSERT_EQ(TstDropFiles(at.x, at.y, {dir + "/a.txt", dir + "/b.txt", dir + "/c.dat"}), form);
  PumpToActions();
  EXPECT_EQ(Number(n), "3");
  EXPECT_EQ(Number(m), "0");
  std::string names = String(s);
  EXPECT_NE(names.find("A.TXT|"), std::string::npos) << names;
  EXPECT_NE(names.find("C.DAT"), std::string::npos) << names;
  EXPECT_EQ(names.find("C.DAT"), names.size() - 5) << names;
  EXPECT_TRUE(Truth(b));
  EXPECT_EQ(Number(x), "20");
  EXPECT_EQ(Number(y), "15");
  HDROP drop = (HDROP)std::stoi(Number(d));
  ASSERT_NE(drop, 0);
  EXPECT_EQ(DragQueryFile(drop, 0xFFFF, nullptr, 0), 0u);   // finished
}

// The open dialog answered by script: the path, the name alone and the filter index come back;
// the form is disabled while the dialog runs and enabled after. Cancel gives FALSE and leaves
// the variables alone.
TEST_F(SystemWindowTest, OpenFileDialogGivesPathNameAndFilter) {
  FILE* f = fopen((dir + "/report.txt").c_str(), "w");
  ASSERT_TRUE(f);
  fputs("x", f);
  fclose(f);
  Window(ITYP_FormWindow, "frmMain");
  Var(ITYP_StringVar, "filters[*]");
  On("KOM_AppStartup", {{0, SET, "h = KorCreateWindow(frmMain, hWndNULL)"},
                        {0, SET, "filters[0] = 'Apps'"}, {0, SET, "filters[1] = '*.app'"},
                        {0, SET, "filters[2] = 'Text'"}, {0, SET, "filters[3] = '*.txt'"}});
  On("KOM_User", {{0, SET, "s = 'start.txt'"},
                  {0, SET, "b = KorDlgOpenFile(h, 'Pick', filters, 4, n, s, t)"}});
  Run();
  HWND form = Handle(h);
  ASSERT_TRUE(form);
  Script script;
  script.form = form;
  std::string typed = dir + "/report.txt";
  script.steps = {{edt1, typed.c_str(), IDOK}};
  TstSetModalScript(RunScript, &script);
  User();
  EXPECT_TRUE(Truth(b));
  EXPECT_EQ(String(t), "report.txt");
  EXPECT_EQ(String(s), typed);
  EXPECT_EQ(Number(n), "1");
  ASSERT_FALSE(script.othersEnabled.empty());
  EXPECT_FALSE(script.othersEnabled[0]);
  EXPECT_TRUE(IsWindowEnabled(form));

  Script cancel;
  cancel.steps = {{0, nullptr, IDCANCEL}};
  TstSetModalScript(RunScript, &cancel);
  User();
  EXPECT_FALSE(Truth(b));
  EXPECT_EQ(String(s), "start.txt");
  EXPECT_TRUE(IsWindowEnabled(form));
}

// Colours, fonts, cursors and the drag state of a form: each colour index keeps the other, a
// font of a listed face comes back with its size and enhancement, and what the form cannot hold
// or no drag runs for is refused.
TEST_F(SystemWindowTest, ColoursFontsCursorsAndDragOfAForm) {
  Window(ITYP_FormWindow, "frmMain");
  Var(ITYP_StringVar, "faces[*]");
  Var(ITYP_NumberVar, "sizes[*]");
  HITEM faces = Var(ITYP_NumberVar, "nFaces"), nSizes = Var(ITYP_NumberVar, "nSizes");
  HITEM back = Var(ITYP_NumberVar, "back"), text = Var(ITYP_NumberVar, "text");
  HITEM refused = Var(ITYP_BooleanVar, "refused"), cursors = Var(ITYP_BooleanVar, "cursors");
  On("KOM_AppStartup",
     {{0, SET, "h = KorCreateWindow(frmMain, hWndNULL)"},
      {0, SET, "b = KorColorSet(h, 5, 255) and KorColorSet(h, 8, 65280)"},
      {0, SET, "back = KorColorGet(h, 5)"},
      {0, SET, "text = KorColorGet(h, 8)"},
      {0, SET, "refused = KorColorSet(h, 7, 1) or KorColorSet(hWndNULL, 5, 1) or KorColorGet(h, 100) != 0 or "
               "KorPicClear(h) or KorDragDropStop() or KorDragDropGetSource(h, n, m)"},
      {0, SET, "cursors = KorCursorClear(h, 1)"},
      {0, SET, "nFaces = KorFontGetNames(1, faces)"},
      {0, SET, "t = faces[0]"},
      {0, SET, "nSizes = KorFontGetSizes(1, t, sizes)"},
      {0, SET, "b = b and KorFontSet(h, t, 12, 8)"},
      {0, SET, "b = b and KorFontGet(h, s, n, m)"}});
  Run();
  EXPECT_TRUE(g_reports.empty()) << g_reports[0];
  EXPECT_TRUE(Truth(b));
  EXPECT_EQ(Number(back), "255");
  EXPECT_EQ(Number(text), "65280");
  EXPECT_FALSE(Truth(refused));
  EXPECT_TRUE(Truth(cursors));
  EXPECT_NE(Number(faces), "0");
  EXPECT_NE(Number(nSizes), "0");
  EXPECT_EQ(String(s), String(t));
  EXPECT_EQ(Number(n), "12");
  EXPECT_EQ(Number(m), "8");
  // A system cursor by its id; an outline item that is no cursor resource is refused.
  auto set = KrnProcAs<WORD(WORD, DWORD, const BYTE*)>(KorBuiltinTable()[568 - 1]);
  BYTE kind[NUM_SIZE];
  NumFromLong(kind, 1);
  EXPECT_TRUE(set(Handle(h), 32512, kind));
  EXPECT_FALSE(set(Handle(h), 0x10000, kind));
  EXPECT_FALSE(set(0, 32512, kind));
}

// The wait cursor stays on through the actions that run inside the one that turned it on, and
// is turned off when the outermost action ends and when a run starts.
TEST_F(SystemWindowTest, WaitCursorEndsWithTheOutermostAction) {
  HCURSOR arrow = LoadCursor(0, IDC_ARROW);
  SetCursor(arrow);
  KrnProcAs<WORD(WORD)>(KorBuiltinTable()[37 - 1])(TRUE);   // left on before the run
  ASSERT_TRUE(KorWaitCursorIsOn());
  HITEM frm = Window(ITYP_FormWindow, "frmMain");
  HITEM atStart = Var(ITYP_BooleanVar, "atStart"), inner = Var(ITYP_BooleanVar, "inner");
  OnWindow(frm, "KOM_Timer", {{0, SET, "m = m + 1"}, {0, SET, "inner = KorWaitCursor(TRUE)"}});
  On("KOM_AppStartup", {{0, SET, "atStart = KorWaitCursor(FALSE)"},
                        {0, SET, "h = KorCreateWindow(frmMain, hWndNULL)"},
                        {0, SET, "b = KorTimerSet(h, 1, 100) and KorWaitCursor(TRUE)"},
                        {0, SET, "b = b and KorPause(250)"},
                        {0, SET, "b = b and KorWaitCursor(FALSE) and KorWaitCursor(TRUE)"}});
  On("KOM_User", {{0, SET, "n = KorWaitCursor(TRUE)"}});
  Run();
  EXPECT_FALSE(Truth(atStart));
  EXPECT_EQ(Number(m), "2");
  EXPECT_TRUE(Truth(inner));
  EXPECT_TRUE(Truth(b));   // still on after the timer's actions ended
  EXPECT_FALSE(KorWaitCursorIsOn());
  EXPECT_EQ(GetCursor(), arrow);
  User();
  EXPECT_EQ(Number(n), "1");
  EXPECT_FALSE(KorWaitCursorIsOn());
  EXPECT_EQ(GetCursor(), arrow);
}

// A range of a data field's text is selected in the field, a combo box's in its edit part; a
// window that is gone is refused.
TEST_F(SystemWindowTest, SelectFieldTextInFieldsAndCombos) {
  HITEM frm = Window(ITYP_FormWindow, "frmMain");
  Child(frm, ITYP_Field, "dfName");
  Child(frm, ITYP_ComboBox, "cmbPick");
  HITEM field = Var(ITYP_WindowVar, "hField"), combo = Var(ITYP_WindowVar, "hCombo");
  On("KOM_AppStartup", {{0, SET, "h = KorCreateWindow(frmMain, hWndNULL)"},
                        {0, SET, "hField = KorGetFirstChild(h, TYPE_DataField)"},
                        {0, SET, "hCombo = KorGetFirstChild(h, TYPE_ComboBox)"}});
  Run();
  ASSERT_TRUE(g_reports.empty()) << g_reports[0];
  struct Case {
    HITEM var;
    UINT getSel;
  } cases[] = {{field, EM_GETSEL}, {combo, CB_GETEDITSEL}};
  for (const Case& c : cases) {
    HWND w = Handle(c.var);
    ASSERT_TRUE(w);
    SetWindowText(w, "abcdefgh");
    EXPECT_TRUE(RunSelectFieldText(w, 2, 5));
    EXPECT_EQ((DWORD)SendMessage(w, c.getSel, 0, 0), (DWORD)MAKELONG(2, 5)) << c.getSel;
  }
  HWND gone = Handle(field);
  DestroyWindow(gone);
  EXPECT_FALSE(RunSelectFieldText(gone, 0, 1));
}
