// The system built-ins that run the window system, from compiled outlines on the engine's
// windows: pauses on the virtual clock and a quit that ends one, files dropped on a form, and
// the common dialogs answered by script with the other windows disabled around them.
#include <cstdlib>
#include <string>
#include <tuple>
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

namespace {

void PutLE(std::vector<BYTE>& b, size_t at, DWORD v, int n) {
  if (b.size() < at + n) b.resize(at + n);
  for (int i = 0; i < n; i++) b[at + i] = (BYTE)(v >> (8 * i));
}
void WriteFile(const std::string& path, const std::vector<BYTE>& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_TRUE(f);
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}
// A 4 x 2 bitmap file of 24 bits, all red.
std::vector<BYTE> BitmapFile() {
  std::vector<BYTE> b;
  PutLE(b, 0, 'B' | ('M' << 8), 2);
  PutLE(b, 10, 54, 4);
  PutLE(b, 14, 40, 4);
  PutLE(b, 18, 4, 4);
  PutLE(b, 22, 2, 4);
  PutLE(b, 26, 1, 2);
  PutLE(b, 28, 24, 2);
  b.resize(54);
  for (int i = 0; i < 8; i++) b.insert(b.end(), {0, 0, 255});
  PutLE(b, 2, (DWORD)b.size(), 4);
  return b;
}
// A cursor file of one 32 x 32 image of 1 bit with its hot spot at (5, 7).
std::vector<BYTE> CursorFile() {
  std::vector<BYTE> b;
  PutLE(b, 2, 2, 2);
  PutLE(b, 4, 1, 2);
  PutLE(b, 6, 32, 1);
  PutLE(b, 7, 32, 1);
  PutLE(b, 8, 2, 1);
  PutLE(b, 10, 5, 2);
  PutLE(b, 12, 7, 2);
  PutLE(b, 18, 22, 4);
  std::vector<BYTE> image;
  PutLE(image, 0, 40, 4);
  PutLE(image, 4, 32, 4);
  PutLE(image, 8, 64, 4);
  PutLE(image, 12, 1, 2);
  PutLE(image, 14, 1, 2);
  image.resize(40);
  image.insert(image.end(), {0, 0, 0, 0, 255, 255, 255, 0});   // black, white
  image.resize(image.size() + 128, 0x0F);                      // the image
  image.resize(image.size() + 128, 0xF0);                      // the mask
  PutLE(b, 14, (DWORD)image.size(), 4);
  b.insert(b.end(), image.begin(), image.end());
  return b;
}

// The window's own cursor is the one of CursorFile: 32 pixels wide, its hot spot at (5, 7).
void ExpectCursorFileSet(HWND window) {
  HANDLE held = GetProp(window, "FedWindowCursor");
  ASSERT_GT(held, (HANDLE)1);
  POINT hot = {0, 0};
  int cx = 0, cy = 0;
  ASSERT_NE(UserGetCursorImage((HCURSOR)(held - 1), &cx, &cy, &hot), nullptr);
  EXPECT_EQ(hot.x, 5);
  EXPECT_EQ(hot.y, 7);
  EXPECT_EQ(cx, 32);
}
// An icon file of the same image as the cursor's: type 1, one plane of 1 bit.
std::vector<BYTE> IconFile() {
  std::vector<BYTE> b = CursorFile();
  PutLE(b, 2, 1, 2);
  PutLE(b, 10, 1, 2);
  PutLE(b, 12, 1, 2);
  return b;
}

}  // namespace

// A picture loaded from a bitmap file gives its bitmap back, which loads into a second picture
// as the same bitmap; a file that is not there or not a picture is refused. A cursor file sets
// the window's cursor with the file's hot spot.
TEST_F(SystemWindowTest, PicturesAndCursorsFromFiles) {
  std::string bmp = dir + "/red.bmp", cur = dir + "/hand.cur", junk = dir + "/junk.bmp";
  WriteFile(bmp, BitmapFile());
  WriteFile(cur, CursorFile());
  WriteFile(junk, {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'});
  HITEM frm = Window(ITYP_FormWindow, "frmMain");
  Child(frm, ITYP_Pict, "picOne");
  Child(frm, ITYP_Pict, "picTwo");
  HITEM one = Var(ITYP_WindowVar, "hOne"), two = Var(ITYP_WindowVar, "hTwo");
  HITEM loaded = Var(ITYP_BooleanVar, "loaded"), refused = Var(ITYP_BooleanVar, "refused"),
        cursor = Var(ITYP_BooleanVar, "cursor");
  HITEM size = Var(ITYP_NumberVar, "nSize"), again = Var(ITYP_NumberVar, "nAgain"), icon = Var(ITYP_NumberVar, "nIcon");
  HITEM object = Var(ITYP_NumberVar, "nObject"), u = Var(ITYP_StringVar, "u");
  On("KOM_AppStartup", {{0, SET, "h = KorCreateWindow(frmMain, hWndNULL)"},
                        {0, SET, "hOne = KorGetFirstChild(h, TYPE_Picture)"},
                        {0, SET, "hTwo = KorGetNextChild(hOne, TYPE_Picture)"}});
  std::string setPaths = "sPath = '" + bmp + "'", setCur = "sCur = '" + cur + "'", setJunk = "sJunk = '" + junk + "'";
  Var(ITYP_StringVar, "sPath");
  Var(ITYP_StringVar, "sCur");
  Var(ITYP_StringVar, "sJunk");
  On("KOM_User", {{0, SET, setPaths.c_str()}, {0, SET, setCur.c_str()}, {0, SET, setJunk.c_str()},
                  {0, SET, "loaded = KorPicSetFile(hOne, sPath)"},
                  {0, SET, "nSize = KorPicGetString(hOne, 1, s)"},
                  {0, SET, "nIcon = KorPicGetString(hOne, 2, t)"},
                  {0, SET, "nObject = KorPicGetString(hOne, 3, u)"},
                  {0, SET, "loaded = loaded and KorPicSetString(hTwo, 1, s)"},
                  {0, SET, "nAgain = KorPicGetString(hTwo, 1, t)"},
                  {0, SET, "refused = KorPicSetFile(hOne, sJunk) or KorPicSetFile(hOne, sPath || '.none') or "
                           "KorCursorSetFile(h, sJunk, 1)"},
                  {0, SET, "cursor = KorCursorSetFile(h, sCur, 1)"}});
  Run();
  ASSERT_TRUE(g_reports.empty()) << g_reports[0];
  ASSERT_TRUE(Handle(one) && Handle(two));
  User();
  ASSERT_TRUE(g_reports.empty()) << g_reports[0];
  EXPECT_TRUE(Truth(loaded));
  EXPECT_NE(Number(size), "0");
  EXPECT_EQ(Number(again), Number(size));
  EXPECT_EQ(String(t), String(s));
  EXPECT_EQ(Number(icon), "0");   // a bitmap asked for as an icon
  // a bitmap asked for as an object: behind the object store's static-object header
  BYTE header[100];
  int headerSize = MRVNCREATESTATICOBJECTHEADER((DWORD)std::stol(Number(size)), header, sizeof header);
  ASSERT_GT(headerSize, 0);
  EXPECT_EQ(std::stol(Number(object)), std::stol(Number(size)) + headerSize);
  EXPECT_EQ(String(u).substr(0, 4), "MRVO");
  EXPECT_FALSE(Truth(refused));
  ASSERT_TRUE(Truth(cursor));
  ExpectCursorFileSet(Handle(h));
}

// A drag started from a list box by the application: its source and point while it runs, the
// target and point as the mouse moves over the other list box, the source told of the entry
// and the drop, and its end; stopped by the application, the drag is gone at once.
TEST_F(SystemWindowTest, ARunningDragBetweenTwoLists) {
  HITEM frm = Window(ITYP_FormWindow, "frmMain");
  HITEM from = Child(frm, ITYP_ListBox, "lbFrom");
  Child(frm, ITYP_ListBox, "lbTo");
  HITEM hFrom = Var(ITYP_WindowVar, "hFrom"), hTo = Var(ITYP_WindowVar, "hTo"), hSeen = Var(ITYP_WindowVar, "hSeen");
  HITEM x = Var(ITYP_NumberVar, "x"), y = Var(ITYP_NumberVar, "y");
  Var(ITYP_NumberVar, "nNotes");
  HITEM last = Var(ITYP_NumberVar, "nLast"), ends = Var(ITYP_NumberVar, "nEnds"), starts = Var(ITYP_NumberVar, "nStarts");
  HITEM gone = Var(ITYP_BooleanVar, "gone");
  OnWindow(from, "KOM_DragStart", {{0, SET, "nStarts = nStarts + 1"}});
  OnWindow(from, "KOM_DragNotify", {{0, SET, "nNotes = nNotes + 1"}, {0, SET, "nLast = lParam"}});
  OnWindow(from, "KOM_DragEnd", {{0, SET, "nEnds = nEnds + 1"}});
  On("KOM_AppStartup", {{0, SET, "h = KorCreateWindow(frmMain, hWndNULL)"},
                        {0, SET, "hFrom = KorGetFirstChild(h, TYPE_ListBox)"},
                        {0, SET, "hTo = KorGetNextChild(hFrom, TYPE_ListBox)"}});
  On("0x4001", {{0, SET, "b = KorDragDropStart(hFrom)"}, {0, SET, "b = b and KorDragDropGetSource(hSeen, x, y)"}});
  On("0x4002", {{0, SET, "b = KorDragDropGetTarget(hSeen, x, y)"}});
  On("0x4003", {{0, SET, "gone = not KorDragDropGetSource(hSeen, x, y) and not KorDragDropStop()"}});
  On("0x4004", {{0, SET, "b = KorDragDropStart(hFrom) and KorDragDropStop()"}});
  Run();
  ASSERT_TRUE(g_reports.empty()) << g_reports[0];
  HWND source = Handle(hFrom), target = Handle(hTo);
  ASSERT_TRUE(source && target);
  MoveWindow(source, 0, 0, 100, 80, TRUE);
  MoveWindow(target, 120, 0, 100, 80, TRUE);
  auto send = [](UINT message) {
    LONG result = 0;
    RunDispatchAppMessage(&result, 0, message, 0, 0);
  };
  // Started with the button held over the first list, at (6, 4) of it.
  POINT at = TstClientToScreen(source, 6, 4);
  TstMouseDown(at.x, at.y);
  TstPump();
  send(0x4001);
  EXPECT_TRUE(Truth(b));
  EXPECT_EQ(Handle(hSeen), source);
  EXPECT_EQ(Number(x), "6");
  EXPECT_EQ(Number(y), "4");
  EXPECT_EQ(Number(starts), "1");
  // Over the second list: the target and the point in its own client area.
  POINT over = TstClientToScreen(target, 10, 8);
  TstMouseMove(over.x, over.y);
  TstPump();
  send(0x4002);
  EXPECT_TRUE(Truth(b));
  EXPECT_EQ(Handle(hSeen), target);
  EXPECT_EQ(Number(x), "10");
  EXPECT_EQ(Number(y), "8");
  EXPECT_EQ(Number(last), std::to_string(KOM_DragEnter));
  // Released there: the drop is told to the source, then the end; no drag is left.
  TstMouseUp(over.x, over.y);
  TstPump();
  EXPECT_EQ(Number(last), std::to_string(KOM_DragDrop));
  EXPECT_EQ(Number(ends), "1");
  send(0x4003);
  EXPECT_TRUE(Truth(gone));
  EXPECT_NE(GetCapture(), Handle(h));
  // Started and stopped by the application.
  TstMouseDown(at.x, at.y);
  TstPump();
  send(0x4004);
  EXPECT_TRUE(Truth(b));
  EXPECT_EQ(Number(ends), "2");
  send(0x4003);
  EXPECT_TRUE(Truth(gone));
  TstMouseUp(at.x, at.y);
}

// Pictures and cursors from the application's resources (loaded from their files by the
// compile): a bitmap set into a picture shows on screen and gives the file's bitmap back, an
// icon goes into an icon picture, a cursor item sets the window's cursor with its hot spot.
// The wrong item for the format, a cursor as a picture, a bitmap as a cursor, a window that holds
// no picture, no item and an unknown format are refused and leave the picture as it was.
TEST_F(SystemWindowTest, PicturesAndCursorsFromResources) {
  std::string bmp = dir + "/red.bmp", ico = dir + "/mark.ico", cur = dir + "/hand.cur";
  WriteFile(bmp, BitmapFile());
  WriteFile(ico, IconFile());
  WriteFile(cur, CursorFile());
  HITEM resources = OutlFindChild(globals, ITYP_Resources, FALSE);
  ASSERT_TRUE(resources);
  for (auto [type, name, file] : {std::tuple{ITYP_ResBitmap, "Red", bmp}, {ITYP_ResIcon, "Mark", ico},
                                  {ITYP_ResCursor, "Hand", cur}}) {
    HITEM r = Insert(resources, type, name);
    ASSERT_TRUE(r);
    Set(OutlFindChild(r, ITYP_ResFile, FALSE), ATTR_OWN, file.c_str());
  }
  HITEM frm = Window(ITYP_FormWindow, "frmMain");
  Child(frm, ITYP_Pict, "picOne");
  Child(frm, ITYP_Pict, "picTwo");
  HITEM one = Var(ITYP_WindowVar, "hOne"), two = Var(ITYP_WindowVar, "hTwo");
  HITEM loaded = Var(ITYP_BooleanVar, "loaded"), refused = Var(ITYP_BooleanVar, "refused"),
        cursor = Var(ITYP_BooleanVar, "cursor"), noCursor = Var(ITYP_BooleanVar, "noCursor");
  HITEM size = Var(ITYP_NumberVar, "nSize"), fromFile = Var(ITYP_NumberVar, "nFile"),
        icon = Var(ITYP_NumberVar, "nIcon"), after = Var(ITYP_NumberVar, "nAfter");
  Var(ITYP_StringVar, "u");
  Var(ITYP_StringVar, "sPath");
  On("KOM_AppStartup", {{0, SET, "h = KorCreateWindow(frmMain, hWndNULL)"},
                        {0, SET, "hOne = KorGetFirstChild(h, TYPE_Picture)"},
                        {0, SET, "hTwo = KorGetNextChild(hOne, TYPE_Picture)"},
                        {0, SET, "b = KorPicSetFit(hOne, 1, 100, 100)"}});
  std::string setPath = "sPath = '" + bmp + "'";
  On("KOM_User", {{0, SET, "loaded = KorPicSet(hOne, KorResId('Red'), 1)"},
                  {0, SET, "nSize = KorPicGetString(hOne, 1, s)"},
                  {0, SET, setPath.c_str()},
                  {0, SET, "loaded = loaded and KorPicSetFile(hTwo, sPath)"},
                  {0, SET, "nFile = KorPicGetString(hTwo, 1, t)"},
                  {0, SET, "loaded = loaded and KorPicSet(hTwo, KorResId('Mark'), 2)"},
                  {0, SET, "nIcon = KorPicGetString(hTwo, 1, u)"},
                  {0, SET, "loaded = loaded and KorPicSet(hOne, KorResId('Red'), 0)"},
                  {0, SET, "refused = KorPicSet(hOne, KorResId('Red'), 2) or KorPicSet(hOne, KorResId('Mark'), 1) or "
                           "KorPicSet(hOne, KorResId('Mark'), 3) or KorPicSet(hOne, KorResId('Hand'), 0) or "
                           "KorPicSet(h, KorResId('Red'), 1) or KorPicSet(hOne, KorResId('None'), 0) or "
                           "KorPicSet(hOne, KorResId('Red'), 4)"},
                  {0, SET, "nAfter = KorPicGetString(hOne, 1, s)"},
                  {0, SET, "noCursor = KorCursorSet(h, KorResId('Red'), 1) or KorCursorSet(h, KorResId('None'), 1)"},
                  {0, SET, "cursor = KorCursorSet(h, KorResId('Hand'), 1)"}});
  Run();
  ASSERT_TRUE(g_reports.empty()) << g_reports[0];
  ASSERT_TRUE(Handle(one) && Handle(two));
  RECT r;
  GetClientRect(Handle(one), &r);
  POINT middle = TstClientToScreen(Handle(one), r.right / 2, r.bottom / 2);
  TstPump();
  EXPECT_NE(TstScreenPixel(middle.x, middle.y), RGB(255, 0, 0));
  User();
  ASSERT_TRUE(g_reports.empty()) << g_reports[0];
  TstPump();
  EXPECT_EQ(TstScreenPixel(middle.x, middle.y), RGB(255, 0, 0));   // the red bitmap fills the picture
  EXPECT_TRUE(Truth(loaded));
  EXPECT_NE(Number(size), "0");
  EXPECT_EQ(Number(fromFile), Number(size));
  EXPECT_EQ(String(t), String(s));
  EXPECT_EQ(Number(icon), "0");   // the icon took the bitmap's place
  EXPECT_EQ(SendMessage(Handle(two), PCM_GETKIND, 0, 0), PIC_ICON);
  EXPECT_FALSE(Truth(refused));
  EXPECT_EQ(Number(after), Number(size));
  EXPECT_FALSE(Truth(noCursor));
  ASSERT_TRUE(Truth(cursor));
  ExpectCursorFileSet(Handle(h));
}
