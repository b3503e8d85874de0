// The end of a run-mode creation: the order of the creation messages, a window hidden by its own
// KOM_Create, windows destroyed by it, window parameters; design windows placed behind the
// development environment's frame with its grid settings.
#include <cstring>
#include <string>
#include <vector>

#include "compiler/ctlids.h"
#include "fed/designops.h"
#include "tests/fed/fed_fixture.h"
#include "runtime/exec.h"
#include "runtime/usermode.h"

namespace {

struct Heard {
  std::string who;
  UINT message;
};
std::vector<Heard> g_heard;
// What a message action does when a window hears KOM_Create (set by a test).
void (*g_onCreate)(HWND hwnd);

std::string Who(HWND hwnd) {
  HITEM item = WobWindowItem(hwnd);
  if (!item) return "?";
  char text[64] = "";
  AttrCopyValueText(item, ATTR_OWN, text, sizeof text);
  return text;
}

LONG Record(HWND hwnd, UINT message, WPARAM, LPARAM) {
  if (message != KOM_Create && message != KOM_CreateComplete) return RUN_NOT_HANDLED;
  g_heard.push_back({Who(hwnd), message});
  if (message == KOM_Create && g_onCreate) g_onCreate(hwnd);
  return RUN_NOT_HANDLED;
}

std::vector<std::string> Heard(UINT message) {
  std::vector<std::string> names;
  for (auto& h : g_heard)
    if (h.message == message) names.push_back(h.who);
  return names;
}

class Creation : public FedItemTest {
 protected:
  void SetUp() override {
    FedItemTest::SetUp();
    g_heard.clear();
    g_onCreate = nullptr;
    WobSetAppMessageDispatcher(Record);
  }
  void TearDown() override {
    WobSetAppMessageDispatcher(nullptr);
    WobSetWindowParameterStore(nullptr);
    FedSetEditorLink(nullptr);
    g_onCreate = nullptr;
    FedItemTest::TearDown();
  }
  // A form with two fields and a push button, numbered as the compiler numbers them.
  HITEM Form(const char* name) {
    HITEM form = Window(ITYP_FormWindow, name, {{ITYP_WindowLeft, "0.1\""}, {ITYP_WindowTop, "0.1\""},
                                                 {ITYP_WindowWidth, "4\""}, {ITYP_WindowHeight, "3\""}});
    Child(form, ITYP_Field, "df1");
    Child(form, ITYP_Field, "df2");
    Child(form, ITYP_PushButton, "pb");
    EXPECT_TRUE(CmpAssignControlIds(form));
    return form;
  }
};

TEST_F(Creation, AFormHearsOfItsCreationAfterItsChildrenAndBeforeEachOfThem) {
  g_onCreate = [](HWND hwnd) {
    // The form's own message comes when all its children exist.
    if (Who(hwnd) == "frm") {
      EXPECT_TRUE(GetDlgItem(hwnd, 0x1003));
    }
  };
  HWND w = WobCreateItemWindow(outline_, Form("frm"), 0, TRUE, nullptr);
  ASSERT_TRUE(w);
  EXPECT_EQ(Heard(KOM_Create), (std::vector<std::string>{"frm", "df1", "df2", "pb"}));
  ASSERT_FALSE(g_heard.empty());
  EXPECT_EQ(g_heard.back().who, "frm");
  EXPECT_EQ(g_heard.back().message, (UINT)KOM_CreateComplete);
  EXPECT_TRUE(IsWindowVisible(w));
  // Design windows hear nothing.
  g_heard.clear();
  ASSERT_TRUE(WobCreateItemWindow(outline_, OutlFindChild(app_, ITYP_FormWindow, FALSE), 0, FALSE, nullptr));
  EXPECT_TRUE(g_heard.empty());
}

TEST_F(Creation, AnMdiWindowHearsOfItsCreationBeforeItsChildrenExist) {
  HITEM mdi = Window(ITYP_MDIWindow, "mdi", {{ITYP_WindowWidth, "6\""}, {ITYP_WindowHeight, "4\""}});
  HITEM list = OutlFindChild(mdi, ItypChildListType(ITYP_MDIWindow), FALSE);
  ASSERT_TRUE(list);
  HITEM child = Insert(list, ITYP_FormWindow, "frmChild");
  Set(child, ITYP_AutoCreate, "Yes");
  Child(child, ITYP_Field, "dfChild");
  ASSERT_TRUE(CmpAssignAllControlIds());
  g_onCreate = [](HWND hwnd) {
    if (Who(hwnd) == "mdi") {
      EXPECT_FALSE(GetWindow(WobGetMdiClient(hwnd), GW_CHILD));
    }
  };
  HWND w = WobCreateItemWindow(outline_, mdi, 0, TRUE, nullptr);
  ASSERT_TRUE(w);
  EXPECT_EQ(Heard(KOM_Create), (std::vector<std::string>{"mdi", "frmChild", "dfChild"}));
  EXPECT_EQ(Heard(KOM_CreateComplete), (std::vector<std::string>{"frmChild", "mdi"}));
}

TEST_F(Creation, OnlyDialogBoxesThatAreNotModalHearTheEndOfTheirCreation) {
  struct Case {
    const char* type;   // Type of Dialog
    bool complete;
  } cases[] = {{"#0", false}, {"#1", true}, {"#2", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    g_heard.clear();
    HITEM dlg = Window(ITYP_DialogBox, "dlg", {{ITYP_DialogType, c.type}});
    Child(dlg, ITYP_PushButton, "pbOk");
    ASSERT_TRUE(CmpAssignControlIds(dlg));
    HWND w = WobCreateItemWindow(outline_, dlg, 0, TRUE, nullptr);
    ASSERT_TRUE(w);
    EXPECT_EQ(Heard(KOM_Create), (std::vector<std::string>{"dlg", "pbOk"}));
    EXPECT_EQ(Heard(KOM_CreateComplete).size(), c.complete ? 1u : 0u);
    DestroyWindow(w);
  }
}

TEST_F(Creation, AWindowHiddenByItsCreateActionStaysHidden) {
  HITEM other = Form("frmOther");
  static HITEM s_other;
  s_other = other;
  static HOUTLINE s_outline;
  s_outline = outline_;
  static HWND s_made;
  s_made = 0;
  // The action hides its window (as KorHideWindow does) and then opens another form, whose own
  // creation must not take the first window's hidden mark away.
  g_onCreate = [](HWND hwnd) {
    if (Who(hwnd) != "frm") return;
    ShowWindow(hwnd, SW_HIDE);
    WobSetHiddenDuringCreation(hwnd, TRUE);
    s_made = WobCreateItemWindow(s_outline, s_other, 0, TRUE, nullptr);
    EXPECT_EQ(WobWindowInCreation(), hwnd);
  };
  HWND w = WobCreateItemWindow(outline_, Form("frm"), 0, TRUE, nullptr);
  ASSERT_TRUE(w);
  EXPECT_FALSE(IsWindowVisible(w));
  ASSERT_TRUE(s_made);
  EXPECT_TRUE(IsWindowVisible(s_made));
  EXPECT_EQ(WobWindowInCreation(), (HWND)0);
  // Marking a window that is not being created does nothing.
  g_onCreate = nullptr;
  WobSetHiddenDuringCreation(s_made, TRUE);
  HWND shown = WobCreateItemWindow(outline_, other, 0, TRUE, nullptr);
  EXPECT_TRUE(IsWindowVisible(shown));
}

TEST_F(Creation, AWindowDestroyedByItsCreateActionIsNoResult) {
  g_onCreate = [](HWND hwnd) {
    if (Who(hwnd) == "frm") DestroyWindow(hwnd);
  };
  int before = 0;
  EnumWindows([](HWND, LPARAM n) -> BOOL { ++*(int*)n; return TRUE; }, (LPARAM)&before);
  EXPECT_EQ(WobCreateItemWindow(outline_, Form("frm"), 0, TRUE, nullptr), (HWND)0);
  int after = 0;
  EnumWindows([](HWND, LPARAM n) -> BOOL { ++*(int*)n; return TRUE; }, (LPARAM)&after);
  EXPECT_EQ(after, before);
  EXPECT_EQ(Heard(KOM_Create), std::vector<std::string>{"frm"});   // its children never hear it
  EXPECT_TRUE(Heard(KOM_CreateComplete).empty());
}

TEST_F(Creation, WindowParametersGoToTheNewWindowBeforeItHearsOfItsCreation) {
  HITEM form = Form("frm");
  static const char kValues[] = "values";
  static HWND s_stored;
  static bool s_heardFirst;
  s_stored = 0;
  s_heardFirst = false;
  g_onCreate = [](HWND) { s_heardFirst = s_heardFirst || !s_stored; };
  // Without a store the parameters cannot be kept: no window.
  EXPECT_EQ(WobCreateItemWindow(outline_, form, 0, TRUE, kValues), (HWND)0);
  EXPECT_TRUE(g_heard.empty());
  WobSetWindowParameterStore([](HWND hwnd, const void* values) -> BOOL {
    EXPECT_EQ(values, (const void*)kValues);
    s_stored = hwnd;
    return TRUE;
  });
  HWND w = WobCreateItemWindow(outline_, form, 0, TRUE, kValues);
  ASSERT_TRUE(w);
  EXPECT_EQ(s_stored, w);
  EXPECT_FALSE(s_heardFirst);
  // A store that refuses fails the creation.
  WobSetWindowParameterStore([](HWND, const void*) -> BOOL { return FALSE; });
  EXPECT_EQ(WobCreateItemWindow(outline_, form, 0, TRUE, kValues), (HWND)0);
}

TEST_F(Creation, AFramedFormsToolBarHearsLastAndEveryWindowKnowsItsForm) {
  HITEM form = Window(ITYP_FormWindow, "frm", {{ITYP_WindowWidth, "4\""}, {ITYP_WindowHeight, "3\""}});
  Set(form, ITYP_AccesoriesEnabledNo, "Yes");
  Child(form, ITYP_Field, "df");
  Child(OutlFindChild(form, ITYP_FormToolBar, FALSE), ITYP_PushButton, "pbTool");
  ASSERT_TRUE(CmpAssignControlIds(form));
  HWND pane = WobCreateItemWindow(outline_, form, 0, TRUE, nullptr);
  ASSERT_TRUE(pane);
  ASSERT_TRUE(WobIsClientPane(pane));
  EXPECT_EQ(Heard(KOM_Create), (std::vector<std::string>{"frm", "df", "pbTool"}));
  HWND frame = GetParent(pane);
  HWND field = GetWindow(pane, GW_CHILD);
  HWND tool = GetWindow(GetDlgItem(frame, kIdToolBar), GW_CHILD);
  ASSERT_TRUE(field && tool);

  HITEM mdi = Window(ITYP_MDIWindow, "mdi");
  HITEM child = Insert(OutlFindChild(mdi, ITYP_MDIContents, FALSE), ITYP_FormWindow, "frmChild");
  Set(child, ITYP_AutoCreate, "Yes");
  HWND mdiWindow = WobCreateItemWindow(outline_, mdi, 0, TRUE, nullptr);
  ASSERT_TRUE(mdiWindow);
  HWND mdiChild = WobGetActiveMdiChild(mdiWindow);
  ASSERT_TRUE(mdiChild);
  struct Case {
    const char* what;
    HWND window, parent, form;
  } cases[] = {
      {"a field in a pane", field, pane, pane},
      {"a tool bar button", tool, pane, pane},
      {"the pane itself", pane, 0, pane},
      {"an MDI child", mdiChild, mdiWindow, mdiChild},
      {"a top-level window", mdiWindow, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(RunParentWindowNoOwner(c.window), c.parent);
    RunContextFrame context;
    memset(&context, 0xFF, sizeof context);
    WobInitMessageContext(c.window, WobWindowItem(c.window), &context);
    EXPECT_EQ(context.windowItem, WobWindowItem(c.window));
    EXPECT_EQ(context.hWndItem, c.window);
    EXPECT_EQ(context.hWndForm, c.form);
    EXPECT_EQ(context.form, nullptr);
    EXPECT_EQ(context.sqlContext, 0u);
  }
}

HWND g_ideFrame;

TEST_F(Creation, DesignWindowsComeUpBehindTheFrameWithItsGridSettings) {
  WobSetAppMessageDispatcher(nullptr);   // user mode is off
  g_ideFrame = CreateWindow("Fdx:Form", "IDE", WS_OVERLAPPEDWINDOW, 0, 0, 500, 400, 0, 0, KrnProgramInstance(), nullptr);
  ASSERT_TRUE(g_ideFrame);
  ShowWindow(g_ideFrame, SW_SHOW);
  SetActiveWindow(g_ideFrame);
  FedEditorLink link = {};
  link.frameWindow = [] { return g_ideFrame; };
  link.gridFlags = []() -> WORD { return WFF_GRID; };
  FedSetEditorLink(&link);
  HITEM form = Form("frm");
  HWND w = WobCreateItemWindow(outline_, form, 0, FALSE, nullptr);
  ASSERT_TRUE(w);
  EXPECT_TRUE(IsWindowVisible(w));
  EXPECT_EQ(GetWindow(g_ideFrame, GW_HWNDNEXT), w);   // just behind the frame
  EXPECT_EQ(GetActiveWindow(), g_ideFrame);
  EXPECT_TRUE(WobTestFormFlags(w, WFF_GRID));
  EXPECT_FALSE(WobTestFormFlags(w, WFF_SNAP));
  // Made because its Visible at Design time? became Yes, it comes up in front.
  WobSetShowingDesignVisible(TRUE);
  HWND front = WobCreateItemWindow(outline_, form, 0, FALSE, nullptr);
  WobSetShowingDesignVisible(FALSE);
  ASSERT_TRUE(front);
  EXPECT_NE(GetWindow(g_ideFrame, GW_HWNDNEXT), front);
  EXPECT_EQ(GetActiveWindow(), front);
  DestroyWindow(g_ideFrame);
}

}  // namespace

namespace {

// A run-mode multiline field keeps its text in a local heap of its own; the designer's
// notification of its end frees that heap once, and only in user mode and only its own.
WORD g_heapAtNotice = 0xFFFF;
LONG NoteFieldEnd(HWND hwnd, WORD code, WORD w1, WORD w2, WORD w3, WORD w4) {
  LONG answer = WobNotifyHook(hwnd, code, w1, w2, w3, w4);
  if (code == FNC_FIELDDESTROYED && w4 == kObjMultiline) g_heapAtNotice = WobGetExtWord(hwnd, WXW_LOCALHEAP);
  return answer;
}

TEST_F(Creation, AMultilineFieldsOwnHeapIsFreedOnceAtItsEnd) {
  HITEM form = Form("frmNotes");
  Child(form, kObjMultiline, "ml");
  ASSERT_TRUE(CmpAssignControlIds(form));
  HWND w = WobCreateItemWindow(outline_, form, 0, TRUE, nullptr);
  ASSERT_TRUE(w && w != kWobNoWindow);
  HWND field = 0;
  for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (WobIsEngineWindow(c) && WobGetObjType(c) == kObjMultiline) field = c;
  ASSERT_TRUE(field);
  SetWindowText(field, "a note");
  WORD heap = WobGetExtWord(field, WXW_LOCALHEAP);
  ASSERT_NE(heap, 0);
  EXPECT_EQ((WORD)(uintptr_t)GetWindowWord(field, GWW_HINSTANCE), heap);
  ASSERT_NE(KrnSelectorToHandle(heap), (HGLOBAL)0);
  // Notices that are not about this field's own heap in user mode free nothing.
  struct Case {
    bool userMode;
    WORD instance, type;
  } kept[] = {
      {false, heap, kObjMultiline},            // outside user mode the record frees it
      {true, (WORD)(heap + 8), kObjMultiline},  // not the field's own heap
      {true, heap, kObjField},                  // not a multiline field
  };
  for (const Case& c : kept) {
    WobSetAppMessageDispatcher(c.userMode ? Record : nullptr);
    WobNotifyHook(field, FNC_FIELDDESTROYED, 0, c.instance, 0, c.type);
    EXPECT_NE(KrnSelectorToHandle(heap), (HGLOBAL)0) << c.userMode << " " << c.instance << " " << c.type;
    EXPECT_EQ(WobGetExtWord(field, WXW_LOCALHEAP), heap);
  }
  // Its end in user mode: the notice takes the heap, so the record has none left to free.
  WobSetAppMessageDispatcher(Record);
  FedSetHookT<FH_NOTIFY>(NoteFieldEnd);
  DestroyWindow(w);
  EXPECT_FALSE(IsWindow(field));
  EXPECT_EQ(g_heapAtNotice, 0);
  EXPECT_EQ(KrnSelectorToHandle(heap), (HGLOBAL)0);
}

}  // namespace
