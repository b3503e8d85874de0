// Custom-control libraries: one reference per outline, case-blind class registrations, the
// name limit, the release order of two outlines, and the placeholder and its messages (the
// window system's own modules as libraries, whose classes such as "Edit" every program has);
// and a library of our own, libfdxgauge.so beside this program, whose gauge paints in a form.
#include "fed/custctl.h"
#include "fed/designops.h"

#include <string>

#include "fed_fixture.h"
#include "shell/msgbox.h"

namespace {

// RecordBox appends here once a test installs it with MsgSetBoxProc. TearDown empties the list, so
// a test that expects exactly one box is not upset by those of an earlier one.
std::vector<std::string> g_boxes;
int RecordBox(HWND, LPCSTR text, LPCSTR, UINT) {
  g_boxes.push_back(text);
  return IDOK;
}

// Reads the entry count from the word at byte offset 2 of the list's memory block, so these tests
// depend on that layout.
WORD Count(HGLOBAL list) {
  BYTE* p = (BYTE*)GlobalLock(list);
  WORD n = GetWord(p, 2);
  GlobalUnlock(list);
  return n;
}

// Looks up the name composed from module and class under the program's own instance. Asking for
// plain "Edit" would prove nothing, since that class exists in every program.
BOOL Registered(HINSTANCE module, const char* cls) {
  char name[260];
  WobCustomClassName(name, (WORD)module, cls);
  WNDCLASS wc;
  return GetClassInfo(FedInstance(), name, &wc);
}

class CustCtlTest : public FedItemTest {
 protected:
  // Runs after a test that has already released outline_, and after one that has set it to 0, so
  // WobCustReleaseOutline must accept both. The box procedure is reset here so that RecordBox does
  // not stay installed for later tests.
  void TearDown() override {
    if (second_) {
      WobCustReleaseOutline(second_);
      DocFree(second_);
    }
    WobCustReleaseOutline(outline_);
    MsgSetBoxProc(nullptr);
    g_boxes.clear();
    FedItemTest::TearDown();
  }
  // Nonzero only while a test owns a second outline. A test that frees it itself must set it back
  // to 0, or TearDown would free it again.
  HOUTLINE second_ = 0;
};

TEST_F(CustCtlTest, EachOutlineHoldsOneReferenceAndClassesAreOneRegistrationWhateverTheCase) {
  HINSTANCE user = WobCustLoadDll("USER");
  // By the old LoadLibrary convention, values below 32 are error codes, not module handles.
  ASSERT_GE((UINT)user, 32u);
  EXPECT_EQ(WobCustLoadDll("USER"), user);
  EXPECT_EQ(Count(WobCustDllList()), 1);
  EXPECT_GE(WobCustFindDll(user), 0);
  second_ = DocNew(0, TRUE, FALSE);
  ASSERT_TRUE(second_);
  // WobCustLoadDll and WobCustFindDll take no outline and work on the current one, so the test
  // switches to the second outline and then restores the first.
  HOUTLINE before = DocSetCurrent(second_);
  EXPECT_LT(WobCustFindDll(user), 0);
  EXPECT_EQ(WobCustLoadDll("USER"), user);
  DocSetCurrent(before);
  // The same module now has two entries, one for each outline that loaded it.
  EXPECT_EQ(Count(WobCustDllList()), 2);

  EXPECT_TRUE(WobCustRegisterClass(user, "Edit"));
  EXPECT_TRUE(WobCustRegisterClass(user, "EDIT"));
  EXPECT_EQ(Count(WobCustClassList()), 1);
  EXPECT_EQ(WobCustFindClass(user, "eDiT"), 0);
  EXPECT_TRUE(Registered(user, "Edit"));
  EXPECT_FALSE(WobCustRegisterClass(user, "NoSuchClass"));
  EXPECT_FALSE(WobCustRegisterClass(user, std::string(201, 'E').c_str()));
  // Neither the unknown class nor the 201-character name left an entry behind.
  EXPECT_EQ(Count(WobCustClassList()), 1);

  // Closing the first outline leaves the classes; closing the last takes them.
  WobCustReleaseOutline(outline_);
  EXPECT_EQ(Count(WobCustDllList()), 1);
  EXPECT_TRUE(Registered(user, "Edit"));
  EXPECT_EQ(Count(WobCustClassList()), 1);
  DocFree(second_);   // closing an outline releases it
  second_ = 0;
  EXPECT_EQ(Count(WobCustDllList()), 0);
  EXPECT_EQ(Count(WobCustClassList()), 0);
  EXPECT_FALSE(Registered(user, "Edit"));
}

TEST_F(CustCtlTest, TheListsGrowPastTheirFirstTenEntries) {
  std::vector<HOUTLINE> outlines;
  // Loading a library again in one outline adds no entry, so each of the twelve needs its own
  // outline. The fixture's outline_ loads nothing here, which makes the count 12 and not 13.
  for (int i = 0; i < 12; i++) {
    HOUTLINE o = DocNew(0, TRUE, FALSE);
    ASSERT_TRUE(o);
    outlines.push_back(o);
    HOUTLINE before = DocSetCurrent(o);
    ASSERT_GE((UINT)WobCustLoadDll("USER"), 32u);
    DocSetCurrent(before);
  }
  EXPECT_EQ(Count(WobCustDllList()), 12);
  for (HOUTLINE o : outlines) {
    WobCustReleaseOutline(o);
    DocFree(o);
  }
  EXPECT_EQ(Count(WobCustDllList()), 0);
}

TEST_F(CustCtlTest, AMissingLibraryIsReportedAndLeavesThePlaceholderWithItsCaption) {
  MsgSetBoxProc(RecordBox);
  HITEM form = Window(ITYP_FormWindow, "frm");
  HITEM cc = Child(form, ITYP_CustControl, "cc", {{ITYP_DLLName, "nosuchgauge"}, {ITYP_MSWinClass, "Gauge"}});
  EXPECT_FALSE(FedLoadCustomControl(outline_, cc, TRUE));
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0], "Cannot load custom control DLL: nosuchgauge");
  HITEM edit = Child(form, ITYP_CustControl, "edit", {{ITYP_DLLName, "USER"}, {ITYP_MSWinClass, "Edit"}});
  EXPECT_TRUE(FedLoadCustomControl(outline_, edit, TRUE));
  // The form's window is still created although one of its two controls could not be loaded.
  HWND w = WobCreateItemWindow(outline_, form, 0, FALSE, nullptr);
  ASSERT_TRUE(w);
  HWND placeholder = 0, library = 0;
  // Children are matched by their item, so the test does not depend on their order.
  for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (WobWindowItem(c) == cc) placeholder = c;
    if (WobWindowItem(c) == edit) library = c;
  }
  ASSERT_TRUE(placeholder && library);
  EXPECT_TRUE(WobCustIsPlaceholder(placeholder));
  EXPECT_EQ(TstWindowText(placeholder), "<Unresolved MS Windows Class: Gauge>");
  EXPECT_FALSE(WobCustIsPlaceholder(library));
  char cls[260];
  GetClassName(library, cls, sizeof cls);
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  EXPECT_EQ(std::string(cls).rfind("FdxCC::", 0), 0u) << cls;
  DestroyWindow(w);
}


TEST_F(CustCtlTest, AGaugeFromOurLibraryPaintsInItsFormAndGoesWithTheOutline) {
  MsgSetBoxProc(RecordBox);
  HITEM form = Window(ITYP_FormWindow, "frm");
  // The class named in other letters: registrations are case-blind.
  HITEM gauge = Child(form, ITYP_CustControl, "gauge50",
                      {{ITYP_DLLName, "fdxgauge"}, {ITYP_MSWinClass, "fdxGAUGE"}, {ITYP_WindowLeft, "0.1\""}, {ITYP_WindowTop, "0.1\""}, {ITYP_WindowWidth, "2\""},
                       {ITYP_WindowHeight, "0.4\""}});
  ASSERT_TRUE(FedLoadCustomControl(outline_, gauge, TRUE)) << (g_boxes.empty() ? "" : g_boxes[0]);
  // GetModuleHandle adds no reference, so this call does not keep the library loaded when its
  // unloading is checked below.
  HINSTANCE module = GetModuleHandle("fdxgauge");
  ASSERT_GE((UINT)module, 32u);
  EXPECT_GE(WobCustFindDll(module), 0);
  EXPECT_TRUE(Registered(module, "fdxGAUGE"));
  EXPECT_NE(GetProcAddress(module, "GaugeWndProc"), nullptr);

  HWND w = WobCreateItemWindow(outline_, form, 0, TRUE, nullptr);
  ASSERT_TRUE(w);
  HWND g = 0;
  for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (WobWindowItem(c) == gauge) g = c;
  ASSERT_TRUE(g);
  EXPECT_FALSE(WobCustIsPlaceholder(g));
  EXPECT_EQ(TstWindowText(g), "gauge50");
  ShowWindow(w, SW_SHOW);
  Show(w);
  Show(g);
  RECT rc;
  GetClientRect(g, &rc);
  const COLORREF green = RGB(0, 128, 0);
  int y = rc.bottom - 3;   // below the percentage text
  EXPECT_EQ(At(g, 2, y), green);
  // The text "gauge50" puts the position at 50. In a client area 200 pixels wide, x = 98 would be
  // green and x = 102 would not.
  EXPECT_EQ(At(g, rc.right / 2 - 2, y), green);
  EXPECT_NE(At(g, rc.right / 2 + 2, y), green);
  EXPECT_NE(At(g, rc.right - 2, y), green);
  // The position follows the number that ends the text, and the library's own message, within 0
  // to 100.
  SetWindowText(g, "Full 100");
  Show(g);
  EXPECT_EQ(At(g, rc.right - 2, y), green);
  // A position of -5 is below the range. It reads back as 0, and even column 2 loses its green.
  SendMessage(g, WM_USER, (WPARAM)-5, 0);
  EXPECT_EQ(SendMessage(g, WM_USER + 1, 0, 0), 0);
  Show(g);
  EXPECT_NE(At(g, 2, y), green);
  DestroyWindow(w);

  // Closing the outline unregisters the class and unloads the library, which takes its own
  // class with it.
  HOUTLINE closing = outline_;
  // Cleared first so that TearDown does not release or free the outline a second time.
  outline_ = 0;
  DocFree(closing);
  // The library is unloaded by now, so module serves only as a number from which the registered
  // name is composed.
  EXPECT_FALSE(Registered(module, "FdxGauge"));
  EXPECT_EQ(GetModuleHandle("fdxgauge"), 0);
  WNDCLASS wc;
  EXPECT_FALSE(GetClassInfo(0, "FdxGauge", &wc));
}
}  // namespace

namespace {

TEST_F(CustCtlTest, ANewLibraryNameMakesTheDesignControlAgainFromIt) {
  MsgSetBoxProc(RecordBox);
  HITEM form = Window(ITYP_FormWindow, "frm");
  // The class name is valid from the start, so changing the library name alone is enough to
  // resolve the control.
  HITEM cc = Child(form, ITYP_CustControl, "cc", {{ITYP_DLLName, "nosuchgauge"}, {ITYP_MSWinClass, "Edit"}});
  FedLoadCustomControl(outline_, cc, FALSE);
  HWND w = WobCreateItemWindow(outline_, form, 0, FALSE, nullptr);
  ASSERT_TRUE(w);
  HWND before = OutlGetItemHwnd(cc);
  ASSERT_TRUE(before && WobCustIsPlaceholder(before));
  // Setting the attribute changes the item; FedApplyAttribute then brings the design window into
  // line with it.
  Set(cc, ITYP_DLLName, "USER");
  EXPECT_TRUE(FedApplyAttribute(outline_, cc, ITYP_DLLName));
  EXPECT_TRUE(FedWindowRecreated());
  // The handle must be fetched again from the item, because recreating the control leaves the one
  // in before out of date.
  HWND after = OutlGetItemHwnd(cc);
  ASSERT_TRUE(after && IsWindow(after));
  EXPECT_FALSE(WobCustIsPlaceholder(after));
  EXPECT_EQ(GetParent(after), w);
  DestroyWindow(w);
}

}  // namespace
