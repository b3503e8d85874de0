// The IDE's start-up, main loop and shut-down on the headless screen: what a whole run leaves
// behind, the version check, the per-message routine's thread messages and accelerator choice,
// the F1 filter hook, and the fault handler in both modes.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <csignal>
#include <cstring>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "apps/fdxide/mai.h"
#include "editor/oed.h"
#include "fed/fed.h"
#include "fed/menus.h"
#include "fed/tools.h"
#include "fed/wob.h"
#include "platform/fdxrun/fdxrun.h"
#include "platform/morven/morven.h"
#include "platform/pellix/pellix.h"
#include "platform/win/controls/controls.h"
#include "platform/win/gdi/gdi.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/kernel/resource.h"
#include "platform/win/testing/testing.h"
#include "platform/win/user/user.h"
#include "resources/fdxids.h"
#include "runtime/usermode.h"
#include "shell/msgbox.h"
#include "platform/win/menu/menu.h"
#include "tests/fdxide/idetest.h"

namespace {

struct Box {
  std::vector<std::string> texts;
  std::vector<UINT> styles;
  int windowsWhenShown = -1;
} g_box;

int CountTopLevelWindows() {
  int n = 0;
  EnumWindows([](HWND, LPARAM p) -> BOOL { ++*(int*)p; return TRUE; }, (LPARAM)&n);
  return n;
}

int RecordBox(HWND, LPCSTR text, LPCSTR, UINT style) {
  g_box.texts.push_back(text);
  g_box.styles.push_back(style);
  g_box.windowsWhenShown = CountTopLevelWindows();
  return IDOK;
}

class IdeTest : public IdeFixture {
 protected:
  void SetUp() override {
    IdeFixture::SetUp();
    WriteProfileString("Formidex", "Showlogo", "0");
    g_box = Box();
    previousBox_ = MsgSetBoxProc(RecordBox);
  }
  void TearDown() override {
    MsgSetBoxProc(previousBox_);
    FdxRunSetReportedVersion(0);
    WobSetAppMessageDispatcher(nullptr);
    IdeFixture::TearDown();
  }
  MsgBoxProc previousBox_ = nullptr;
};

// The frame's commands, seen through a subclass.
WNDPROC g_frameProc;
std::vector<UINT> g_frameCommands;
LRESULT RecordFrame(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COMMAND) g_frameCommands.push_back(wParam);
  return CallWindowProc(g_frameProc, hwnd, msg, wParam, lParam);
}

// Whether Plus on the window becomes the frame's Expand One Level command (584): only "outline"
// has it.
bool PlusIsExpand(HWND hwnd) {
  g_frameCommands.clear();
  MSG key = {hwnd, WM_KEYDOWN, VK_ADD, 0, 0, {0, 0}};
  MaiProcessMessage(&key);
  return g_frameCommands.size() == 1 && g_frameCommands[0] == IDM_EXPANDONE;
}

// What the program looked like while it ran, taken by a timer inside the loop.
struct RunState {
  bool ran = false;
  bool frameVisible = false, clientFound = false, statusFound = false;
  int accelFrame = -1, accelEditor = -1, accelOutside = -1, accelAfterEdit = -1;
  bool tablesLoaded = false;
  bool plusWhileEditing = true, plusAfterEditing = false;
  int objectClients = 0;
} g_run;

void InspectAndClose(HWND, UINT, UINT id, DWORD) {
  KillTimer(0, id);
  HWND frame = OedFrameWindow();
  g_run.ran = frame != 0;
  if (!frame) return PostQuitMessage(0);
  g_run.frameVisible = IsWindowVisible(frame);
  g_run.clientFound = GetDlgItem(frame, 1) != 0;
  g_run.statusFound = GetDlgItem(frame, 2) != 0;
  g_run.objectClients = MrvnClientCount();
  g_run.tablesLoaded = MaiAccelTable(1) && MaiAccelTable(2) && MaiAccelTable(3);
  // The in-place editor: a child of the frame that the editor names as its edit control.
  HWND edit = CreateWindow("Fdx:Hack", "", WS_CHILD, 0, 0, 10, 10, frame, (HMENU)77, 0, nullptr);
  HWND inner = CreateWindow("Fdx:Hack", "", WS_CHILD, 0, 0, 5, 5, edit, (HMENU)78, 0, nullptr);
  HWND outside = CreateWindow("Fdx:Hack", "", WS_OVERLAPPED, 0, 0, 10, 10, 0, 0, 0, nullptr);
  OedSetEditControl(edit);
  g_run.accelFrame = MaiFrameAccelFor(frame);
  g_run.accelEditor = MaiFrameAccelFor(inner);
  g_run.accelOutside = MaiFrameAccelFor(outside);
  g_frameProc = SubclassWindow(frame, RecordFrame);
  g_run.plusWhileEditing = PlusIsExpand(inner);
  OedSetEditControl(0);
  g_run.accelAfterEdit = MaiFrameAccelFor(inner);
  g_run.plusAfterEditing = PlusIsExpand(inner);
  SubclassWindow(frame, g_frameProc);
  DestroyWindow(outside);
  DestroyWindow(edit);
  PostMessage(frame, WM_CLOSE, 0, 0);
}

TEST_F(IdeTest, WholeRunLeavesNothingBehindAndEndsWithZero) {
  // A first run lets the window system make the objects it keeps for its whole life (fonts and
  // the like of its menus and controls); the second run must give back all it takes.
  char cmd[] = "";
  g_run = RunState();
  SetTimer(0, 0, 500, InspectAndClose);
  ASSERT_EQ(WinMain(KrnProgramInstance(), 0, cmd, SW_SHOWNORMAL), 0);
  int windowsBefore = CountTopLevelWindows();
  int gdiBefore = GdiObjectCount();
  g_run = RunState();
  SetTimer(0, 0, 500, InspectAndClose);
  EXPECT_EQ(WinMain(KrnProgramInstance(), 0, cmd, SW_SHOWNORMAL), 0);
  ASSERT_TRUE(g_run.ran) << (g_box.texts.empty() ? "" : g_box.texts[0]);
  EXPECT_TRUE(g_run.frameVisible);
  EXPECT_TRUE(g_run.clientFound);
  EXPECT_TRUE(g_run.statusFound);
  EXPECT_TRUE(g_run.tablesLoaded);
  EXPECT_EQ(g_run.objectClients, 1);
  EXPECT_TRUE(g_box.texts.empty());

  // The accelerator table in force follows the in-place edit state.
  EXPECT_EQ(g_run.accelFrame, 1);
  EXPECT_EQ(g_run.accelEditor, 2);
  EXPECT_EQ(g_run.accelOutside, 0);
  EXPECT_EQ(g_run.accelAfterEdit, 1);
  EXPECT_FALSE(g_run.plusWhileEditing);   // Plus stays with the edit control
  EXPECT_TRUE(g_run.plusAfterEditing);

  EXPECT_EQ(CountTopLevelWindows(), windowsBefore);
  EXPECT_EQ(GdiObjectCount(), gdiBefore);
  EXPECT_EQ(UserNextTimerDue(), 0xFFFFFFFFu);
  EXPECT_EQ(MrvnClientCount(), 0);
  EXPECT_EQ(OedFrameWindow(), 0);
  EXPECT_FALSE(MaiFaultHandlerInstalled());
  // The help filter is gone: F1 in a dialog box asks for nothing any more.
  HWND probe = CreateWindow("Fdx:Hack", "", WS_OVERLAPPED, 0, 0, 10, 10, 0, 0, 0, nullptr);
  MSG f1 = {probe, WM_KEYDOWN, VK_F1, 0, 0, {0, 0}};
  CallMsgFilter(&f1, MSGF_DIALOGBOX);
  MSG m;
  EXPECT_FALSE(PeekMessage(&m, 0, kMaiHelpMessage, kMaiHelpMessage, PM_REMOVE));
  DestroyWindow(probe);
}

TEST_F(IdeTest, VersionMismatchShows2752AndMakesNoWindow) {
  int windowsBefore = CountTopLevelWindows();
  FdxRunSetReportedVersion(399);
  char cmd[] = "";
  EXPECT_EQ(WinMain(KrnProgramInstance(), 0, cmd, SW_SHOWNORMAL), 0);
  ASSERT_EQ(g_box.texts.size(), 1u);
  EXPECT_EQ(g_box.texts[0],
            "A version mismatch has occurred between this application and the file FDXRUN.DLL.");
  EXPECT_TRUE(g_box.styles[0] & MB_ICONEXCLAMATION);
  EXPECT_EQ(g_box.windowsWhenShown, windowsBefore);
  EXPECT_EQ(CountTopLevelWindows(), windowsBefore);
  EXPECT_EQ(MrvnClientCount(), 0);
}

// A fatal error of the kernel while the program runs: the hook start-up set shows it in a
// system-modal box of the dialog layer; shut-down takes the hook away again.
struct FatalBoxSeen {
  bool hooked = false;
  std::string text, caption;
  UINT style = 0;
} g_fatal;

int RecordFatalBox(HWND, LPCSTR text, LPCSTR caption, UINT style, void*) {
  g_fatal.text = text;
  g_fatal.caption = caption;
  g_fatal.style = style;
  return IDOK;
}

void ShowFatalAndClose(HWND, UINT, UINT id, DWORD) {
  KillTimer(0, id);
  KRNFATALHOOK hook = KrnSetFatalHook(nullptr);
  KrnSetFatalHook(hook);
  g_fatal.hooked = hook != nullptr;
  TstSetMessageBoxScript(RecordFatalBox, nullptr);
  if (hook) hook("Throw to a recovery point that is not active.");
  TstSetMessageBoxScript(nullptr, nullptr);
  if (HWND frame = OedFrameWindow()) PostMessage(frame, WM_CLOSE, 0, 0);
  else PostQuitMessage(0);
}

TEST_F(IdeTest, FatalErrorIsShownInASystemModalBoxWhileTheProgramRuns) {
  g_fatal = FatalBoxSeen();
  char cmd[] = "";
  SetTimer(0, 0, 500, ShowFatalAndClose);
  EXPECT_EQ(WinMain(KrnProgramInstance(), 0, cmd, SW_SHOWNORMAL), 0);
  ASSERT_TRUE(g_fatal.hooked);
  EXPECT_EQ(g_fatal.text, "Throw to a recovery point that is not active.");
  EXPECT_EQ(g_fatal.caption, "Formidex");
  EXPECT_EQ(g_fatal.style & MB_MODEMASK, (UINT)MB_SYSTEMMODAL);
  EXPECT_EQ(g_fatal.style & MB_ICONMASK, (UINT)MB_ICONHAND);
  EXPECT_EQ(KrnSetFatalHook(nullptr), nullptr) << "shut-down removes the hook";
}

struct AppMessage {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
std::vector<AppMessage> g_appMessages;
int g_timerCalls;

LONG RecordAppMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  g_appMessages.push_back({hwnd, message, wParam, lParam});
  return 0;
}
void CountTimer(HWND, UINT, UINT id, DWORD) {
  g_timerCalls++;
  KillTimer(0, id);
}

TEST_F(IdeTest, ThreadMessagesGoToTheApplicationButTimersAreDispatched) {
  g_appMessages.clear();
  g_timerCalls = 0;
  WobSetAppMessageDispatcher(RecordAppMessage);
  PostMessage(0, WM_USER + 7, 3, 4);
  SetTimer(0, 0, 10, CountTimer);
  MSG m;
  ASSERT_TRUE(GetMessage(&m, 0, 0, 0));
  EXPECT_EQ(MaiProcessMessage(&m), 1);
  ASSERT_EQ(g_appMessages.size(), 1u);
  EXPECT_EQ(g_appMessages[0].hwnd, 0);
  EXPECT_EQ(g_appMessages[0].message, (UINT)(WM_USER + 7));
  EXPECT_EQ(g_appMessages[0].wParam, 3);
  EXPECT_EQ(g_appMessages[0].lParam, 4);
  while (g_timerCalls == 0 && GetMessage(&m, 0, 0, 0)) MaiProcessMessage(&m);
  EXPECT_EQ(g_timerCalls, 1);
  EXPECT_EQ(g_appMessages.size(), 1u);
}

// A class of plain windows for the cases that need windows of their own.
bool RegisterPlainClass() {
  WNDCLASS wc = {};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "PlainTop";
  return RegisterClass(&wc) != 0;
}

TEST_F(IdeTest, F1InADialogGoesThroughTheFilterHook) {
  ASSERT_TRUE(RegisterPlainClass());
  HWND box = CreateWindow("PlainTop", "", WS_POPUP, 0, 0, 100, 100, 0, 0, 0, nullptr);
  HWND field = CreateWindow("PlainTop", "", WS_CHILD, 0, 0, 10, 10, box, (HMENU)5, 0, nullptr);
  MaiInstallHelpFilter();

  struct Case { const char* name; int code; UINT message; WPARAM key; bool asks; };
  const Case kCases[] = {
      {"F1 in a dialog box", MSGF_DIALOGBOX, WM_KEYDOWN, VK_F1, true},
      {"another key", MSGF_DIALOGBOX, WM_KEYDOWN, VK_F2, false},
      {"F1 released", MSGF_DIALOGBOX, WM_KEYUP, VK_F1, false},
      {"F1 in a menu", MSGF_MENU, WM_KEYDOWN, VK_F1, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    MSG key = {field, c.message, c.key, 0, 0, {0, 0}};
    CallMsgFilter(&key, c.code);
    MSG m;
    bool asked = PeekMessage(&m, 0, kMaiHelpMessage, kMaiHelpMessage, PM_REMOVE);
    EXPECT_EQ(asked, c.asks);
    if (asked) {
      EXPECT_EQ(m.hwnd, box);      // the dialog, not the field
      EXPECT_EQ(m.wParam, field);
      EXPECT_EQ((MAIWINHELPPROC)m.lParam, &MAIWINHELP);
    }
  }
  MaiRemoveHelpFilter();
  DestroyWindow(box);
}

TEST_F(IdeTest, ModelessListKeepsOneEntryPerWindowAndGrows) {
  ASSERT_TRUE(MaiModelessListCreate());
  MaiAddModeless(101);
  MaiAddModeless(102);
  MaiAddModeless(101);
  EXPECT_EQ(MaiModelessCount(), 2);
  for (HWND h = 200; h < 260; h++) MaiAddModeless(h);   // past the first 50 bytes
  EXPECT_EQ(MaiModelessCount(), 62);
  MaiRemoveModeless(101);
  EXPECT_EQ(MaiModelessCount(), 61);
  EXPECT_EQ(MaiModelessAt(0), 102);
  EXPECT_EQ(MaiModelessAt(60), 259);
  MaiModelessListFree();
  EXPECT_EQ(MaiModelessCount(), 0);
}

int g_quits;
void CountQuit() { g_quits++; }

// Divides by zero as faulting user code does. The undefined-behaviour checker is kept out of it,
// so that the processor's own fault reaches the handler under test.
__attribute__((noinline, no_sanitize("integer-divide-by-zero"))) int DivideTenBy(int d) {
  return 10 / d;
}

void CloseFrame(HWND, UINT, UINT id, DWORD) {
  KillTimer(0, id);
  g_run.ran = !WobIsUserMode();
  if (HWND frame = OedFrameWindow()) PostMessage(frame, WM_CLOSE, 0, 0);
  else PostQuitMessage(0);
}

// A copy of a sample with one statement replaced, in the temporary folder; "" when the sample
// cannot be read or does not hold the statement.
std::string EditedSample(const char* sample, const std::string& statement, const std::string& replacement) {
  std::string text;
  FILE* in = fopen((std::string(FDX_SOURCE_DIR "/samples/") + sample).c_str(), "rb");
  if (!in) return "";
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, in)) > 0;) text.append(buf, n);
  fclose(in);
  size_t at = text.find(statement);
  if (at == std::string::npos) return "";
  text.replace(at, statement.size(), replacement);
  std::string path = std::string(getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") + "/fdxide_" +
                     std::to_string(getpid()) + "_" + sample;
  FILE* out = fopen(path.c_str(), "wb");
  if (!out) return "";
  fwrite(text.data(), 1, text.size(), out);
  fclose(out);
  return path;
}

// Started on an application that keeps its Tools palette open, the IDE shows the palette with
// the frame, the frame keeping the activation.
struct PaletteAtStart {
  bool open = false, visible = false, frameActive = false;
} g_paletteAtStart;
void NotePalette(HWND, UINT, UINT id, DWORD) {
  KillTimer(0, id);
  HWND box = FedToolsBox();
  g_paletteAtStart = {box != 0, box && IsWindowVisible(box), GetActiveWindow() == OedFrameWindow()};
  if (HWND frame = OedFrameWindow()) PostMessage(frame, WM_CLOSE, 0, 0);
  else PostQuitMessage(0);
}
TEST_F(IdeTest, AnApplicationKeepingItsPaletteOpenShowsItAtStartUp) {
  const std::string kPlace = "Tool Palette Location\r\n\t\t\tLeft:   Default\r\n\t\t\tTop:    Default\r\n";
  std::string path = EditedSample("newapp.apt", kPlace, kPlace + "\t\t\tVisible? Yes\r\n");
  ASSERT_FALSE(path.empty());
  g_paletteAtStart = PaletteAtStart();
  SetTimer(0, 0, 300, NotePalette);
  WinMain(KrnProgramInstance(), 0, path.data(), SW_SHOWNORMAL);
  unlink(path.c_str());
  EXPECT_TRUE(g_paletteAtStart.open);
  EXPECT_TRUE(g_paletteAtStart.visible);
  EXPECT_TRUE(g_paletteAtStart.frameActive);
}

// -r runs the application at once: its start-up action runs (a division by zero asks its
// question), and a windowless application's run has ended by the time the loop runs.
TEST_F(IdeTest, RunSwitchRunsTheApplicationAtOnce) {
  std::string path = EditedSample("compute.apt", "\t\t\t\tSet nSum = 0\n", "\t\t\t\tSet nSum = 1 / 0\n");
  ASSERT_FALSE(path.empty());
  std::string cmd = "-r " + path;
  g_run = RunState();
  SetTimer(0, 0, 500, CloseFrame);
  WinMain(KrnProgramInstance(), 0, cmd.data(), SW_SHOWNORMAL);
  unlink(path.c_str());
  EXPECT_TRUE(g_run.ran);
  ASSERT_GE(g_box.texts.size(), 1u);
  EXPECT_EQ(g_box.texts[0], "Division by zero -- Halt application?");
  EXPECT_FALSE(WobIsUserMode());
}

// With -r the application's automatically created windows are made in run mode and their
// KOM_Create actions run; closing them ends the run, and the IDE goes on.
struct WindowRun {
  bool windowShown = false, userModeWhileShown = false, userModeAfterClose = true;
  std::string greeting;
} g_windowRun;
void CheckEnded(HWND, UINT, UINT id, DWORD) {
  KillTimer(0, id);
  g_windowRun.userModeAfterClose = WobIsUserMode();
  if (HWND frame = OedFrameWindow()) PostMessage(frame, WM_CLOSE, 0, 0);
  else PostQuitMessage(0);
}
void CloseApplicationWindow(HWND, UINT, UINT id, DWORD) {
  KillTimer(0, id);
  HWND customer = TstFindWindow(nullptr, "Customer");
  g_windowRun.windowShown = customer != 0;
  g_windowRun.userModeWhileShown = WobIsUserMode();
  char greeting[64] = "";
  if (RunReadVariableByName("sGreeting", greeting, sizeof greeting, nullptr)) g_windowRun.greeting = greeting;
  if (customer) DestroyWindow(customer);
  if (HWND orders = TstFindWindow(nullptr, "Orders")) DestroyWindow(orders);
  SetTimer(0, 0, 100, CheckEnded);
}

TEST_F(IdeTest, RunSwitchShowsTheApplicationsWindowUntilItCloses) {
  g_windowRun = WindowRun();
  // The form's KOM_Create sets the greeting (the run time cannot yet assign a field, what the
  // sample's own action does).
  std::string path = EditedSample("forms.apt", "Set dfName = sGreeting", "Set sGreeting = 'Created'");
  ASSERT_FALSE(path.empty());
  std::string cmd = "-r " + path;
  SetTimer(0, 0, 500, CloseApplicationWindow);
  WinMain(KrnProgramInstance(), 0, cmd.data(), SW_SHOWNORMAL);
  unlink(path.c_str());
  EXPECT_TRUE(g_windowRun.windowShown);
  EXPECT_TRUE(g_windowRun.userModeWhileShown);
  EXPECT_EQ(g_windowRun.greeting, "Created");
  EXPECT_FALSE(g_windowRun.userModeAfterClose);
  EXPECT_TRUE(g_box.texts.empty()) << g_box.texts[0];
}

// With Enter mapped to Tab, the loop hands the key-up to the accelerators as well, so that the
// Tab key-down the Enter became gets its key-up.
TEST_F(IdeTest, EnterAsTabTurnsTheKeyUpIntoATabKeyUpToo) {
  PlxStartup(KrnProgramInstance());
  ASSERT_TRUE(FedStartup(KrnProgramInstance(), 0, 0));
  ASSERT_TRUE(WobInitialize(FALSE));
  WobSetAppMessageDispatcher(RecordAppMessage);   // user mode
  char cls[40];
  WobClassNameOfType(kObjForm, 0, cls);
  WobCreateParams params = {kObjForm, WCP_RUNMODE, nullptr};
  HWND form = CreateWindow(cls, "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200, 0, 0,
                           KrnProgramInstance(), &params);
  ASSERT_TRUE(form);
  SetActiveWindow(form);
  KorMapEnterToTab(TRUE);
  for (UINT message : {WM_KEYDOWN, WM_KEYUP}) {
    MSG key = {form, message, VK_RETURN, 0, 0, {0, 0}};
    EXPECT_EQ(MaiProcessMessage(&key), 1) << message;
    MSG posted;
    ASSERT_TRUE(PeekMessage(&posted, form, message, message, PM_REMOVE)) << message;
    EXPECT_EQ(posted.wParam, (WPARAM)VK_TAB);
  }
  KorMapEnterToTab(FALSE);
  DestroyWindow(form);
  WobTerminate();
  FedShutdown();
}

TEST_F(IdeTest, FaultInUserModeReportsARunTimeErrorAndEndsTheRun) {
  g_quits = 0;
  WobSetAppMessageDispatcher(RecordAppMessage);   // user mode
  MaiSetFaultQuit(CountQuit);
  MaiInstallFaultHandler();
  volatile int zero = 0;
  bool after = false;
  EXPECT_FALSE(MaiRunGuarded([&] {
    volatile int x = DivideTenBy(zero);
    (void)x;
    after = true;
  }));
  MaiFaultUnregister();
  MaiSetFaultQuit(nullptr);
  EXPECT_FALSE(after);
  EXPECT_EQ(g_quits, 1);
  ASSERT_EQ(g_box.texts.size(), 1u);
  EXPECT_EQ(g_box.texts[0].rfind("An error has occurred during code execution.", 0), 0u);
  EXPECT_EQ(g_box.styles[0] & MB_TYPEMASK, (UINT)MB_YESNO);
  // Without a fault the body runs to its end.
  EXPECT_TRUE(MaiRunGuarded([&] { after = true; }));
  EXPECT_TRUE(after);
}

TEST_F(IdeTest, FaultAtDesignTimeOffersToSaveAndEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        MsgSetBoxProc(nullptr);   // boxes to stderr
        MaiInstallFaultHandler();
        MaiRunGuarded([] { raise(SIGSEGV); });
      },
      testing::ExitedWithCode(1) ,
      testing::AllOf(testing::HasSubstr("An error occured that may cause Formidex to terminate."),
                     testing::HasSubstr("Exiting due to error condition")));
}

}  // namespace

namespace {

TEST_F(IdeTest, CustomResourceIsCopiedWholeIntoALockedBlock) {
  HGLOBAL mem = 0;
  void* data = nullptr;
  DWORD size = 0;
  ASSERT_TRUE(MaiLoadCustomResource(MAKEINTRESOURCE(RES_COUNTRIES), MAKEINTRESOURCE(RES_COUNTRIES),
                                    &mem, &data, &size));
  DWORD cb = 0;
  const BYTE* bytes = RcGetResourceBytes(0, MAKEINTRESOURCE(RES_COUNTRIES),
                                         MAKEINTRESOURCE(RES_COUNTRIES), &cb);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(size, cb);
  EXPECT_EQ(memcmp(data, bytes, cb), 0);
  EXPECT_EQ(GlobalFlags(mem) & GMEM_LOCKCOUNT, 1u);
  GlobalUnlock(mem);
  GlobalFree(mem);
  EXPECT_FALSE(MaiLoadCustomResource(MAKEINTRESOURCE(999), MAKEINTRESOURCE(RES_COUNTRIES), &mem,
                                     &data, &size));
  EXPECT_EQ(mem, 0);
  EXPECT_EQ(data, nullptr);
}

TEST_F(IdeTest, OtherWindowsAreDisabledAndOnlyThoseEnabledAgain) {
  ASSERT_TRUE(RegisterPlainClass());
  HWND a = CreateWindow("PlainTop", "", WS_OVERLAPPED, 0, 0, 10, 10, 0, 0, 0, nullptr);
  HWND b = CreateWindow("PlainTop", "", WS_OVERLAPPED, 0, 0, 10, 10, 0, 0, 0, nullptr);
  HWND off = CreateWindow("PlainTop", "", WS_OVERLAPPED | WS_DISABLED, 0, 0, 10, 10, 0, 0, 0,
                          nullptr);
  ASSERT_TRUE(a && b && off);
  HLOCAL list = MaiDisableOtherWindows(a, FALSE, 0);
  ASSERT_TRUE(list);
  EXPECT_TRUE(IsWindowEnabled(a));
  EXPECT_FALSE(IsWindowEnabled(b));
  EXPECT_EQ(MaiDisableOtherWindows(0, TRUE, list), 0);
  EXPECT_TRUE(IsWindowEnabled(b));
  EXPECT_FALSE(IsWindowEnabled(off));   // was disabled before: stays so
  for (HWND h : {a, b, off}) DestroyWindow(h);
}

TEST(FdxRun, ReportsItsVersionAndWaitsForAProgram) {
  EXPECT_EQ(FdxRunVersion(), 400);
  struct Case { const char* name; const char* cmd; BOOL ran; int code; };
  const Case kCases[] = {
      {"success", "sh -c \"exit 0\"", TRUE, 0},
      {"exit status passed on", "sh -c \"exit 3\"", TRUE, 3},
      {"no such program", "no-such-program-here", FALSE, -1},
      {"empty line", "", FALSE, -1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    int code = 99;
    EXPECT_EQ(FdxRunAndWait(c.cmd, SW_SHOWNORMAL, &code), c.ran);
    EXPECT_EQ(code, c.code);
  }
}

}  // namespace
