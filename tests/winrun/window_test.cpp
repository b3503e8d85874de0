// The window and dialog built-ins run from compiled outlines on the form engine's windows:
// creation and its cascade, modal dialogs and their end, control texts and their limit, the
// children walk, the application disabled and enabled, places in inches, and the control
// addressing and parent rules the interpreter shares.
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "builtins/table.h"
#include "builtins/window.h"
#include "compiler/clsname.h"
#include "fed/fed.h"
#include "fed/input.h"
#include "fed/wob.h"
#include "fed/wspec.h"
#include "outline/attr.h"
#include "platform/pellix/pellix.h"
#include "platform/win/controls/controls.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/menu/menu.h"
#include "platform/win/testing/testing.h"
#include "platform/win/user/user.h"
#include "runtime/format.h"
#include "runtime/winctl.h"
#include "shell/geometry.h"
#include "tests/runtime/run_fixture.h"
#include "tests/winrun/winrun_fixture.h"

namespace {

// One startup action creates six windows of frmMain, then asks for the items the calls do not
// take: a Modal dialog through KorCreateWindow answers 0, and a Modeless one through
// KorModalDialog answers -1. Neither refusal is a run-time error, so the report list stays empty
// and the statements after each refusal still run.
TEST_F(WindowRunTest, CreationCascadesOneItemsWindowsAndRefusesWhatItsTableSays) {
  Window(ITYP_FormWindow, "frmMain");
  Window(ITYP_FormWindow, "frmOther");
  Window(ITYP_DialogBox, "dlgModal");
  Window(ITYP_DialogBox, "dlgFree", {{ITYP_DialogType, "Modeless"}});
  std::vector<Line> lines;
  std::vector<HITEM> h;
  for (const char* name : {"h1", "h2", "h3", "h4", "h5", "h6"}) h.push_back(Var(ITYP_WindowVar, name));
  HITEM other = Var(ITYP_WindowVar, "hOther"), modal = Var(ITYP_WindowVar, "hModal"),
        free = Var(ITYP_WindowVar, "hFree"), n = Var(ITYP_NumberVar, "n");
  static const char* kSets[] = {"h1 = KorCreateWindow(frmMain, hWndNULL)", "h2 = KorCreateWindow(frmMain, hWndNULL)",
                                "h3 = KorCreateWindow(frmMain, hWndNULL)", "h4 = KorCreateWindow(frmMain, hWndNULL)",
                                "h5 = KorCreateWindow(frmMain, hWndNULL)", "h6 = KorCreateWindow(frmMain, hWndNULL)"};
  // The creations are six separate statements in the order h1 to h6, so the index in h is also the
  // number of cascade steps the window should have taken.
  for (const char* s : kSets) lines.push_back({0, SET, s});
  lines.push_back({0, SET, "hOther = KorCreateWindow(frmOther, hWndNULL)"});
  lines.push_back({0, SET, "hModal = KorCreateWindow(dlgModal, hWndNULL)"});
  lines.push_back({0, SET, "n = KorModalDialog(dlgFree, hWndNULL)"});
  lines.push_back({0, SET, "hFree = KorCreateWindow(dlgFree, hWndNULL)"});
  On("KOM_AppStartup", lines);
  Run();
  EXPECT_TRUE(g_reports.empty());
  // The cascade is measured in characters of the screen font, so the expected distances are built
  // from this size and not from fixed pixels.
  SIZE cs = FedScreenCharSize();
  RECT first = TstWindowRect(Handle(h[0])), sixth = TstWindowRect(Handle(h[5])), o = TstWindowRect(Handle(other));
  ASSERT_TRUE(IsWindow(Handle(h[5])));
  // Five steps lie between the first window and the sixth, each two characters to the right and
  // one line down. With a character of 8 by 16 pixels that would be 80 pixels in both directions.
  // The sixth window still continues the line and does not start over at the first place.
  EXPECT_EQ(sixth.left - first.left, 5 * 2 * cs.cx);
  EXPECT_EQ(sixth.top - first.top, 5 * cs.cy);
  EXPECT_EQ(o.left, first.left);   // another item starts at its own place
  EXPECT_EQ(o.top, first.top);
  EXPECT_EQ(Handle(modal), 0);     // a Modal dialog is no window to create
  EXPECT_EQ(Number(n), "-1");      // a Modeless one is no dialog to run
  EXPECT_NE(Handle(free), 0);
  EXPECT_EQ(UserWindows().size(), 8u);   // six, the other form and the modeless dialog
}

// Names are looked up in the scopes of the statement being executed: an MDI window's own form
// from its actions only, and a name that is no window (a variable) gives none.
TEST_F(WindowRunTest, WindowsByName) {
  Window(ITYP_FormWindow, "frmMain");
  HITEM ask = Window(ITYP_DialogBox, "dlgAsk");
  // The dialog ends itself as soon as its creation is complete, so the modal call returns without
  // any input and gives 3 as its value.
  OnWindow(ask, "KOM_CreateComplete", {{0, CALL, "KorEndDialog(hWndForm, 3)"}});
  HITEM mdi = Window(ITYP_MDIWindow, "mdi");
  HITEM child = Insert(OutlFindChild(mdi, ITYP_MDIContents, FALSE), ITYP_FormWindow, "frmInner");
  // Without this the MDI window would make the inner form itself, and hInner could not be told
  // from a window that was already there.
  Set(child, ITYP_AutoCreate, "No");
  HITEM named = Var(ITYP_WindowVar, "hNamed"), none = Var(ITYP_WindowVar, "hNone"), n = Var(ITYP_NumberVar, "n"),
        m = Var(ITYP_NumberVar, "m"), hm = Var(ITYP_WindowVar, "hMdi"), inner = Var(ITYP_WindowVar, "hInner"),
        outside = Var(ITYP_WindowVar, "hOutside"), var = Var(ITYP_WindowVar, "hVar");
  // The same call stands in the application's startup action, where it finds nothing. Here it runs
  // as an action of the MDI window, whose scope contains frmInner. It needs hMdi to be filled in,
  // so it is sent only after Run.
  OnWindow(mdi, "KOM_User", {{0, SET, "hInner = KorCreateWindowFromStr('frmInner', hMdi)"}});
  On("KOM_AppStartup", {{0, SET, "hNamed = KorCreateWindowFromStr('frmMain', hWndNULL)"},
                        {0, SET, "hNone = KorCreateWindowFromStr('frmmain', hWndNULL)"},
                        {0, SET, "n = KorModalDialogFromStr('dlgAsk', hWndNULL)"},
                        {0, SET, "m = KorModalDialogFromStr('dlgNone', hWndNULL)"},
                        {0, SET, "hMdi = KorCreateWindow(mdi, hWndNULL)"},
                        {0, SET, "hOutside = KorCreateWindowFromStr('frmInner', hMdi)"},
                        {0, SET, "hVar = KorCreateWindowFromStr('hNamed', hWndNULL)"}});
  Run();
  EXPECT_TRUE(g_reports.empty());
  ASSERT_TRUE(IsWindow(Handle(named)));
  // The name must lead to the top-level form item itself, which is the first form found directly
  // under the application.
  EXPECT_EQ(WobWindowItem(Handle(named)), OutlFindChild(app, ITYP_FormWindow, FALSE));
  EXPECT_EQ(Handle(none), 0);   // names are case-sensitive
  EXPECT_EQ(Number(n), "3");
  // A name that finds no dialog gives 0 and no error, unlike a Modeless dialog handed to
  // KorModalDialog, which gives -1.
  EXPECT_EQ(Number(m), "0");
  EXPECT_EQ(Handle(outside), 0);
  EXPECT_EQ(Handle(var), 0);
  ASSERT_TRUE(IsWindow(Handle(hm)));
  LONG result = 0;
  // Dispatching to the MDI window makes its scopes the ones searched. The name that gave nothing
  // during startup now gives a window of the inner form.
  RunDispatchAppMessage(&result, Handle(hm), KOM_User, 0, 0);
  ASSERT_TRUE(IsWindow(Handle(inner)));
  EXPECT_EQ(WobWindowItem(Handle(inner)), child);
}

// The innermost scope decides: in a form whose window variable is named like a dialog, the name
// is the variable's, which is no window.
TEST_F(WindowRunTest, AWindowNameHiddenByAWindowVariableGivesNone) {
  HITEM form = Window(ITYP_FormWindow, "frmMain");
  // The variable has the dialog's exact name but sits in the form's own variables, so it hides the
  // dialog only for statements that run in that form.
  Insert(OutlFindChild(form, ITYP_FormVariables, FALSE), ITYP_StringVar, "dlgAsk");
  HITEM ask = Window(ITYP_DialogBox, "dlgAsk");
  OnWindow(ask, "KOM_CreateComplete", {{0, CALL, "KorEndDialog(hWndForm, 3)"}});
  HITEM inForm = Var(ITYP_NumberVar, "nInForm"), outside = Var(ITYP_NumberVar, "nOutside");
  // Runs while the second startup statement creates the form. The lookup meets the form's variable
  // first and stops there, so it does not go on to the dialog of the same name further out.
  OnWindow(form, "KOM_Create", {{0, SET, "nInForm = KorModalDialogFromStr('dlgAsk', hWndNULL)"}});
  // The call from the application's scope comes first and does reach the dialog, which shows that
  // the dialog can be run and that the 0 seen inside the form comes from the hidden name alone.
  On("KOM_AppStartup", {{0, SET, "nOutside = KorModalDialogFromStr('dlgAsk', hWndNULL)"},
                        {0, CALL, "KorCreateWindow(frmMain, hWndNULL)"}});
  Run();
  EXPECT_TRUE(g_reports.empty());
  EXPECT_EQ(Number(outside), "3");
  EXPECT_EQ(Number(inForm), "0");
}

// An entry's enabling condition is evaluated when the menu bar is drawn. bOn is not set before the
// first KorDrawMenuBar, so Save comes out grayed; the KOM_User action sets bOn to TRUE and draws
// again, which enables it. The change of the variable is followed by a draw in the same action
// because the test looks at the menu straight afterwards.
TEST_F(WindowRunTest, DrawMenuBarGraysEntriesByTheirConditions) {
  HITEM form = Window(ITYP_FormWindow, "frmMain");
  HITEM menu = OutlFindChild(form, ITYP_Menu, FALSE);
  // The form item may come without a menu child, so one is inserted when the search finds none.
  if (!menu) menu = Insert(form, ITYP_Menu, "");
  HITEM save = Insert(menu, ITYP_MenuItem, "Save");
  Insert(menu, ITYP_MenuItem, "Help");
  // The condition is the text of an expression over a global variable. That variable is declared
  // only below, which is early enough because nothing is run until later.
  ASSERT_TRUE(AttrSetValueText(OutlFindChild(save, ITYP_EnableWhen, TRUE), ATTR_OWN, "bOn", 0, FALSE));
  HITEM main = Var(ITYP_WindowVar, "hMain");
  Var(ITYP_BooleanVar, "bOn");
  HITEM drawn = Var(ITYP_BooleanVar, "bDrawn");
  On("KOM_AppStartup", {{0, SET, "hMain = KorCreateWindow(frmMain, hWndNULL)"}, {0, SET, "bDrawn = KorDrawMenuBar(hMain)"}});
  On("KOM_User", {{0, SET, "bOn = TRUE"}, {0, CALL, "KorDrawMenuBar(hMain)"}});
  Run();
  EXPECT_TRUE(g_reports.empty());
  EXPECT_EQ(Number(drawn), "1");
  HMENU bar = GetMenu(Handle(main));
  ASSERT_TRUE(bar);
  // Position 0 is Save and position 1 is Help, in the order they were inserted under the menu.
  // GetMenuState gives a set of flags, so the grayed bit is masked out before the comparison.
  EXPECT_EQ(GetMenuState(bar, 0, MF_BYPOSITION) & MF_GRAYED, (UINT)MF_GRAYED);
  EXPECT_EQ(GetMenuState(bar, 1, MF_BYPOSITION) & MF_GRAYED, 0u);   // no condition: enabled
  User();
  EXPECT_EQ(GetMenuState(bar, 0, MF_BYPOSITION) & MF_GRAYED, 0u);
}

// With the design option on, a second window of the same item is reported as error 3630 and gives
// no handle, while the first window stays up. The comparison with a vector of one element also
// proves that the error is reported once.
TEST_F(WindowRunTest, MultipleInstancesRejectedByTheDesignOption) {
  Window(ITYP_FormWindow, "frmMain");
  Set(OutlFindChild(app, ITYP_DesignOptions, FALSE), ITYP_NoMultipleInstances, "Yes");
  Var(ITYP_WindowVar, "h1");
  HITEM h2 = Var(ITYP_WindowVar, "h2");
  On("KOM_AppStartup", {{0, SET, "h1 = KorCreateWindow(frmMain, hWndNULL)"}, {0, SET, "h2 = KorCreateWindow(frmMain, hWndNULL)"}});
  Run();
  EXPECT_EQ(g_reports, std::vector<UINT>{3630});
  EXPECT_EQ(Handle(h2), 0);
  EXPECT_EQ(UserWindows().size(), 1u);
}

// The instance rule counts run-mode windows only. A window of the same form made for design is
// already up when the startup action creates its own, yet the creation is not rejected and the new
// window is not moved on by a cascade step.
TEST_F(WindowRunTest, ADesignWindowOfTheItemIsNoInstance) {
  HITEM form = Window(ITYP_FormWindow, "frmMain");
  Set(OutlFindChild(app, ITYP_DesignOptions, FALSE), ITYP_NoMultipleInstances, "Yes");
  HITEM h = Var(ITYP_WindowVar, "h");
  On("KOM_AppStartup", {{0, SET, "h = KorCreateWindow(frmMain, hWndNULL)"}});
  // Made before Run so that it already exists when the startup action asks for the form, the one
  // moment at which it could be mistaken for an earlier instance.
  HWND design = WobCreateItemWindow(outline, form, 0, FALSE, nullptr);
  // The creation can also answer kWobNoWindow, which is not 0 and not a usable window, so both
  // values have to be ruled out.
  ASSERT_TRUE(design && design != kWobNoWindow);
  Run();
  EXPECT_TRUE(g_reports.empty());
  ASSERT_TRUE(IsWindow(Handle(h)));
  EXPECT_EQ(TstWindowRect(Handle(h)).left, TstWindowRect(design).left);   // no cascade step either
  // The design window was made by the test and not by the program, so the test removes it itself.
  DestroyWindow(design);
}

// A modal call can finish in two ways. Ended by KorEndDialog it gives the value passed there;
// destroyed by KorDestroyWindow it gives its parent's handle. Either way hMain has to be enabled
// again and the dialog's window gone, so only one user window is left.
TEST_F(WindowRunTest, ModalDialogGivesItsEndValueAndItsWindowsBack) {
  Window(ITYP_FormWindow, "frmMain");
  HITEM ask = Window(ITYP_DialogBox, "dlgAsk");
  HITEM gone = Window(ITYP_DialogBox, "dlgGone");
  HITEM main = Var(ITYP_WindowVar, "hMain"), n = Var(ITYP_NumberVar, "n"), m = Var(ITYP_NumberVar, "m");
  HITEM during = Var(ITYP_BooleanVar, "bDuring"), again = Var(ITYP_BooleanVar, "bAgain");
  // Three things are recorded while the dialog is up: whether hMain is enabled, and the answers of
  // two attempts to end the dialog. bAgain is overwritten by the second attempt, so it holds
  // FALSE, and n stays 7 because the later 8 is not taken.
  OnWindow(ask, "KOM_CreateComplete", {{0, SET, "bDuring = KorIsWindowEnabled(hMain)"},
                                       {0, SET, "bAgain = KorEndDialog(hWndForm, 7)"},
                                       {0, SET, "bAgain = KorEndDialog(hWndForm, 8)"}});
  // Destroys the dialog during its own creation message, so the modal call has to notice that its
  // window is gone without an end value having been set.
  OnWindow(gone, "KOM_CreateComplete", {{0, CALL, "KorDestroyWindow(hWndForm)"}});
  On("KOM_AppStartup", {{0, SET, "hMain = KorCreateWindow(frmMain, hWndNULL)"},
                        {0, SET, "n = KorModalDialog(dlgAsk, hMain)"},
                        {0, SET, "m = KorModalDialog(dlgGone, hMain)"}});
  Run();
  EXPECT_TRUE(g_reports.empty());
  EXPECT_EQ(Number(n), "7");
  EXPECT_EQ(Number(during), "0");   // the other windows are disabled while it runs
  EXPECT_EQ(Number(again), "0");    // a dialog ends once
  // Destroyed instead of ended: the value is its parent's handle.
  EXPECT_EQ(Number(m), std::to_string(Handle(main)));
  EXPECT_TRUE(IsWindowEnabled(Handle(main)));
  EXPECT_EQ(UserWindows().size(), 1u);
}

// A run-time error raised while a modal dialog is waiting must unwind the modal call completely:
// the assignment of its result does not happen, the dialog's window is destroyed, the owner is
// enabled again, no record of the dialog is left behind and a quit is requested.
TEST_F(WindowRunTest, AnErrorInsideTheModalLoopLeavesNoDialogState) {
  Window(ITYP_FormWindow, "frmMain");
  HITEM ask = Window(ITYP_DialogBox, "dlgAsk");
  HITEM main = Var(ITYP_WindowVar, "hMain"), dialog = Var(ITYP_WindowVar, "hDialog"), n = Var(ITYP_NumberVar, "n");
  // Keeps the handle in a global variable, since the modal call will not return one. After the
  // error it is the only way to ask what became of the dialog.
  OnWindow(ask, "KOM_CreateComplete", {{0, SET, "hDialog = hWndForm"}});
  On("KOM_AppStartup", {{0, SET, "hMain = KorCreateWindow(frmMain, hWndNULL)"},
                        {0, SET, "n = 5"},
                        {0, SET, "n = KorModalDialog(dlgAsk, hMain)"}});
  // Queued before the run starts and acted on when a message loop first takes it. hDialog is
  // filled in by then and n still holds 5, so that loop is the dialog's own.
  PostMessage(0, kBoom, 0, 0);
  Run();
  EXPECT_EQ(g_reports, std::vector<UINT>{RUNERR_BAD_WINDOW});
  EXPECT_EQ(Number(n), "5");   // the call was unwound
  HWND gone = Handle(dialog);
  EXPECT_NE(gone, 0);
  EXPECT_FALSE(IsWindow(gone));
  // Ending the dialog once more is refused, which shows that it is no longer known as a running
  // modal dialog and not just that its window is gone.
  EXPECT_FALSE(RunEndModalDialog(gone, 1, FALSE));
  EXPECT_TRUE(IsWindowEnabled(Handle(main)));
  EXPECT_TRUE(RunQuitRequested());
}

// The field's data length of 5 cuts 'abcdefgh' to 'abcde' on its way into the window, and the cut
// must not touch the string variable the text came from. Reading back is limited separately by the
// maximum in the call: 3 gives 'abc' and the length 3, while a maximum of 100 gives the whole
// title of the form.
TEST_F(WindowRunTest, WindowTextIsCutToTheDataLengthInACopy) {
  HITEM form = Window(ITYP_FormWindow, "frmMain", {{ITYP_WindowTitle, "Main"}});
  Child(form, ITYP_Field, "dfName", {{ITYP_DataLength, "=5"}});
  Var(ITYP_WindowVar, "hMain");
  HITEM field = Var(ITYP_WindowVar, "hField"), text = Var(ITYP_StringVar, "sText"), out = Var(ITYP_StringVar, "sOut"),
        caption = Var(ITYP_StringVar, "sCaption"), n = Var(ITYP_NumberVar, "n"), k = Var(ITYP_NumberVar, "k"),
        ok = Var(ITYP_BooleanVar, "bNull");
  On("KOM_AppStartup", {{0, SET, "hMain = KorCreateWindow(frmMain, hWndNULL)"},
                        {0, SET, "hField = KorGetFirstChild(hMain, TYPE_DataField)"},
                        {0, SET, "sText = 'abcdefgh'"},
                        {0, CALL, "KorSetWindowText(hField, sText)"},
                        {0, SET, "n = KorGetWindowText(hField, sOut, 3)"},
                        {0, SET, "k = KorGetWindowText(hMain, sCaption, 100)"},
                        {0, SET, "bNull = KorGetWindowText(hField, sOut, 0) = 0"}});
  Run();
  EXPECT_TRUE(g_reports.empty());
  ASSERT_TRUE(IsWindow(Handle(field)));
  EXPECT_EQ(TstWindowText(Handle(field)), "abcde");
  EXPECT_EQ(String(text), "abcdefgh");   // the caller's string is whole
  // The last statement reads into the same variable with a maximum of 0. It answers 0 and leaves
  // the text of the earlier read in place, so 'abc' is still here.
  EXPECT_EQ(String(out), "abc");
  EXPECT_EQ(Number(n), "3");
  EXPECT_EQ(String(caption), "Main");
  EXPECT_EQ(Number(k), "4");
  // In that statement the first equals sign assigns and the second compares, so the Boolean is
  // TRUE when the read with a maximum of 0 answered 0.
  EXPECT_EQ(Number(ok), "1");
}

// The walk over the children normally passes over windows that do not come from the outline. The
// extra bit 0x40000000 in the type mask makes it stop at them, and a mask of 0 asks for no type
// and finds nothing.
TEST_F(WindowRunTest, NextChildSkipsForeignWindowsUnlessTheMaskAsks) {
  HITEM form = Window(ITYP_FormWindow, "frmMain");
  Child(form, ITYP_Field, "df1");
  Child(form, ITYP_Field, "df2");
  HITEM main = Var(ITYP_WindowVar, "hMain"), first = Var(ITYP_WindowVar, "h1"), skipped = Var(ITYP_WindowVar, "h2"),
        foreign = Var(ITYP_WindowVar, "h3"), none = Var(ITYP_WindowVar, "h4");
  // The form is created in one action and walked in another, which leaves room between Run and
  // User to slip a foreign window in among its children.
  On("KOM_AppStartup", {{0, SET, "hMain = KorCreateWindow(frmMain, hWndNULL)"}});
  On("KOM_User", {{0, SET, "h1 = KorGetFirstChild(hMain, TYPE_DataField)"},
                  {0, SET, "h2 = KorGetNextChild(h1, TYPE_DataField)"},
                  {0, SET, "h3 = KorGetNextChild(h1, TYPE_DataField | 0x40000000)"},
                  {0, SET, "h4 = KorGetFirstChild(hMain, 0)"}});
  Run();
  HWND df1 = GetWindow(Handle(main), GW_CHILD);
  ASSERT_TRUE(df1);
  // A plain button made directly with CreateWindow. It is a child of the form but has no outline
  // item behind it.
  HWND plain = CreateWindow("Button", "", WS_CHILD, 0, 0, 10, 10, Handle(main), (HMENU)9, KrnProgramInstance(), nullptr);
  // Placing it behind df1 gives the order df1, plain, df2. The walk from df1 therefore has to meet
  // the button before it can reach the second field; at the end of the chain it would prove
  // nothing.
  SetWindowPos(plain, df1, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  User();
  EXPECT_EQ(Handle(first), df1);
  // The window after the button is df2, so the walk went past exactly one window.
  EXPECT_EQ(Handle(skipped), GetWindow(plain, GW_HWNDNEXT));
  EXPECT_EQ(WobGetObjType(Handle(skipped)), kObjField);
  EXPECT_EQ(Handle(foreign), plain);
  EXPECT_EQ(Handle(none), 0);
}

// Disabling the application is a state and not a count. The second KorAppDisable answers FALSE,
// one KorAppEnable is enough to enable the form again, and a second one has nothing left to do and
// answers FALSE.
TEST_F(WindowRunTest, AppDisableTwiceAndOneEnable) {
  Window(ITYP_FormWindow, "frmMain");
  HITEM main = Var(ITYP_WindowVar, "hMain"), b1 = Var(ITYP_BooleanVar, "b1"), b2 = Var(ITYP_BooleanVar, "b2"),
        b3 = Var(ITYP_BooleanVar, "b3"), b4 = Var(ITYP_BooleanVar, "b4");
  On("KOM_AppStartup", {{0, SET, "hMain = KorCreateWindow(frmMain, hWndNULL)"},
                        {0, SET, "b1 = KorAppDisable()"},
                        {0, SET, "b2 = KorAppDisable()"}});
  On("KOM_User", {{0, SET, "b3 = KorAppEnable()"}, {0, SET, "b4 = KorAppEnable()"}});
  Run();
  EXPECT_EQ(Number(b1), "1");
  EXPECT_EQ(Number(b2), "0");
  // Looked at between the two actions, because by the end of the second one the form is enabled
  // again.
  EXPECT_FALSE(IsWindowEnabled(Handle(main)));
  User();
  EXPECT_EQ(Number(b3), "1");
  EXPECT_EQ(Number(b4), "0");
  EXPECT_TRUE(IsWindowEnabled(Handle(main)));
}

// Places are given in inches, and KorMoveWindow adds to the place while KorSetWindowLoc replaces
// it: 1 and 0.5, moved by 0.5 and 0.5, give 1.5 and 1. A null window handle is refused with FALSE
// and without an error.
TEST_F(WindowRunTest, PlacesAndSizesInInches) {
  Window(ITYP_FormWindow, "frmMain");
  HITEM main = Var(ITYP_WindowVar, "hMain"), x = Var(ITYP_NumberVar, "x"), y = Var(ITYP_NumberVar, "y"),
        cx = Var(ITYP_NumberVar, "cx"), cy = Var(ITYP_NumberVar, "cy"), bad = Var(ITYP_BooleanVar, "bBad"),
        state = Var(ITYP_NumberVar, "nState");
  On("KOM_AppStartup", {{0, SET, "hMain = KorCreateWindow(frmMain, hWndNULL)"},
                        {0, CALL, "KorSetWindowLoc(hMain, 1, 0.5)"},
                        {0, CALL, "KorMoveWindow(hMain, 0.5, 0.5)"},
                        {0, CALL, "KorSetWindowSize(hMain, 2.5, 1.5)"},
                        {0, CALL, "KorGetWindowLoc(hMain, x, y)"},
                        {0, CALL, "KorGetWindowSize(hMain, cx, cy)"},
                        {0, SET, "bBad = KorSetWindowLoc(hWndNULL, 1, 1)"},
                        {0, CALL, "KorHideWindow(hMain)"},
                        {0, SET, "nState = KorGetWindowState(hMain)"}});
  Run();
  EXPECT_TRUE(g_reports.empty());
  SIZE cs = FedScreenCharSize();
  RECT rc = TstWindowRect(Handle(main));
  // The engine's units are thousandths of an inch, so 1.5 inches is 1500 units. The last argument
  // picks the vertical scale, which is why it is FALSE for left and width and TRUE for top and
  // height.
  EXPECT_EQ(rc.left, WobUnitsToPixels(1500, cs, FALSE));
  EXPECT_EQ(rc.top, WobUnitsToPixels(1000, cs, TRUE));
  EXPECT_EQ(rc.right - rc.left, WobUnitsToPixels(2500, cs, FALSE));
  EXPECT_EQ(rc.bottom - rc.top, WobUnitsToPixels(1500, cs, TRUE));
  EXPECT_EQ(Number(x), "1.5");
  EXPECT_EQ(Number(y), "1");
  EXPECT_EQ(Number(cx), "2.5");
  EXPECT_EQ(Number(cy), "1.5");
  EXPECT_EQ(Number(bad), "0");
  // The window was hidden just before its state was read, so 2 is the answer for a hidden window.
  EXPECT_EQ(Number(state), "2");
}

}  // namespace

namespace {

// Builds windows that carry a tool bar. With accessories on, a top-level form is no longer a
// single window: a frame holds the tool bar and a client pane, and the handle a program gets is
// the pane's. The tests reach the frame with GetParent and the bar with GetDlgItem.
class AddressTest : public WindowRunTest {
 protected:
  // A window item with a tool bar (accessories on).
  HITEM Framed(WORD type, const char* name, HITEM parent = 0) {
    // With a parent, the item is put into that list, as for a form among an MDI window's contents;
    // without one it becomes a top-level window of the application.
    HITEM w = parent ? Insert(parent, type, name) : Window(type, name);
    if (parent) Set(w, ITYP_AutoCreate, "Yes");   // made with its MDI window
    Set(w, ITYP_AccesoriesEnabledNo, "Yes");
    return w;
  }
  // Controls of a tool bar are not direct children of the tool bar item but of the contents list
  // beneath it, so the insertion goes down two levels from the window.
  HITEM Tool(HITEM window, WORD type, const char* name) {
    HITEM bar = OutlFindChild(window, ITYP_FormToolBar, FALSE);
    return Insert(OutlFindChild(bar, ItypChildListType(ITYP_FormToolBar), FALSE), type, name);
  }
};

// Three kinds of window are set up: a form with a tool bar, an MDI window with its own tool bar
// and a child form, and a plain form owned by the first one. The tables below then ask for a
// control by form and id, for the form and id of a control, and for the parent of each kind of
// window.
TEST_F(AddressTest, ControlIdRangesAndParentRules) {
  HITEM form = Framed(ITYP_FormWindow, "frmA");
  Child(form, ITYP_Field, "df1");
  Tool(form, ITYP_PushButton, "pbTool");
  HITEM mdi = Framed(ITYP_MDIWindow, "mdi");
  Tool(mdi, ITYP_PushButton, "pbMdi");
  HITEM child = Framed(ITYP_FormWindow, "frmChild", OutlFindChild(mdi, ITYP_MDIContents, FALSE));
  Child(child, ITYP_Field, "dfChild");
  Window(ITYP_FormWindow, "frmOwned");
  HITEM a = Var(ITYP_WindowVar, "hA"), m = Var(ITYP_WindowVar, "hMdi"), owned = Var(ITYP_WindowVar, "hOwned");
  On("KOM_AppStartup", {{0, SET, "hA = KorCreateWindow(frmA, hWndNULL)"},
                        {0, SET, "hMdi = KorCreateWindow(mdi, hWndNULL)"},
                        {0, SET, "hOwned = KorCreateWindow(frmOwned, hA)"}});
  Run();
  ASSERT_TRUE(g_reports.empty());
  HWND pane = Handle(a), mdiWindow = Handle(m);
  // The active MDI child found here is the outer frame of the child form. The pane that holds its
  // fields is a dialog item of that frame, so both handles are kept; the rules below treat them
  // differently.
  HWND childFrame = WobGetActiveMdiChild(mdiWindow);
  HWND childPane = childFrame ? GetDlgItem(childFrame, kIdClientPane) : 0;
  ASSERT_TRUE(IsWindow(pane) && IsWindow(mdiWindow) && IsWindow(childPane));
  HWND frame = GetParent(pane);
  ASSERT_EQ(WobGetObjType(frame), kObjAccFrame);
  HWND bar = GetDlgItem(frame, kIdToolBar), mdiBar = GetDlgItem(mdiWindow, kIdToolBar);
  ASSERT_TRUE(bar && mdiBar);
  // Each of these parents was given a single control, so its first child window is that control.
  HWND field = GetWindow(pane, GW_CHILD), tool = GetWindow(bar, GW_CHILD), mdiTool = GetWindow(mdiBar, GW_CHILD);
  ASSERT_TRUE(field && tool && mdiTool);
  WORD fieldId = (WORD)GetDlgCtrlID(field), toolId = (WORD)GetDlgCtrlID(tool), mdiToolId = (WORD)GetDlgCtrlID(mdiTool);
  // The two tool bars number their controls from different bases. From the id alone a lookup can
  // therefore tell whether to search the form's own tool bar or the one of the MDI window around
  // it.
  EXPECT_EQ(toolId, 0x7801);
  EXPECT_EQ(mdiToolId, 0x7001);
  struct IdCase {
    const char* what;
    HWND form;
    WORD id;
    HWND expected;
  };
  // Id 0 stands for the form itself. The first button on the form's bar is 0x7801, so 0x7802 is in
  // the range but belongs to no control and gives 0. The same id on a form without a tool bar
  // gives 0 too. An MDI tool bar id works from the child form as well as from the MDI window.
  const IdCase cases[] = {
      {"id 0 is the form", pane, 0, pane},
      {"form 0", 0, 5, 0},
      {"a control of the form", pane, fieldId, field},
      {"the form frame's tool bar", pane, toolId, tool},
      {"no such tool bar control", pane, (WORD)(toolId + 1), 0},
      {"the MDI window's tool bar from its child", childPane, mdiToolId, mdiTool},
      {"the MDI window's tool bar from itself", mdiWindow, mdiToolId, mdiTool},
      {"a form without tool bar", Handle(owned), toolId, 0},
      {"a tool bar looks in itself", bar, toolId, tool},
  };
  for (const IdCase& k : cases) EXPECT_EQ(RunGetControlWindow(k.form, k.id), k.expected) << k.what;

  HWND form0;
  WORD id0;
  // The way back from a control to its form and id. Handing the pair to RunGetControlWindow must
  // lead to the same control, which is checked for the tool bar button, where the form is not the
  // window's direct parent.
  ASSERT_TRUE(RunGetFormAndControlId(field, &form0, &id0));
  EXPECT_EQ(form0, pane);
  EXPECT_EQ(id0, fieldId);
  ASSERT_TRUE(RunGetFormAndControlId(tool, &form0, &id0));
  EXPECT_EQ(form0, pane);   // a tool bar control belongs to its frame's form
  EXPECT_EQ(RunGetControlWindow(form0, id0), tool);
  EXPECT_FALSE(RunGetFormAndControlId(0, &form0, &id0));

  struct ParentCase {
    const char* what;
    HWND window;
    HWND withOwner, withoutOwner;
  };
  // Each window is asked twice, with and without its owner counting as a parent. The two answers
  // differ for the owned top-level form alone: its owner is pane with TRUE and 0 with FALSE. For
  // the windows inside an MDI window or a form the flag changes nothing.
  const ParentCase parents[] = {
      {"invalid", 0, 0, 0},
      {"an MDI child gives its MDI window", childFrame, mdiWindow, mdiWindow},
      {"a top-level form gives its owner", Handle(owned), pane, 0},
      {"a top-level frame without owner", frame, 0, 0},
      {"a pane in an MDI child gives the MDI window", childPane, mdiWindow, mdiWindow},
      {"a pane of a top-level frame without owner", pane, 0, 0},
      {"a control gives its form", field, pane, pane},
      {"a tool bar control gives the frame's pane", tool, pane, pane},
      {"the MDI tool bar's control gives the MDI window", mdiTool, mdiWindow, mdiWindow},
  };
  for (const ParentCase& k : parents) {
    EXPECT_EQ(RunParentWindow(k.window, TRUE), k.withOwner) << k.what;
    EXPECT_EQ(RunParentWindow(k.window, FALSE), k.withoutOwner) << k.what;
  }
  // The outer window of a form with a tool bar is the frame around it, which is what has to be
  // moved or shown as a whole. A field has nothing around it that belongs to it, so it is its own
  // outer window.
  EXPECT_EQ(RunGetOuterWindow(pane), frame);
  EXPECT_EQ(RunGetOuterWindow(field), field);
}

// A tool bar button's actions run for the form whose tool bar it is: hWndForm is the form (the
// frame's client pane), whose fields and variables they reach, also in a function of the button's
// class called through its handle; on an MDI window's tool bar, hWndForm is the MDI window's active
// child.
TEST_F(AddressTest, ToolBarButtonsActForTheirForm) {
  HITEM form = Framed(ITYP_FormWindow, "frmA");
  HITEM field = Child(form, ITYP_Field, "df1");
  Insert(OutlFindChild(form, ITYP_FormVariables, FALSE), ITYP_StringVar, "sOwn");
  HITEM tool = Tool(form, ITYP_PushButton, "pbTool");
  HITEM cls = ClassDef(ITYP_ClassPushButton, "clsTool");
  // Points the fixture's function list at the class, so that the function added next becomes a
  // member of clsTool and can be called as hTool.clsTool.fnForm().
  functions = OutlFindChild(cls, ITYP_ClassFunctions, FALSE);
  Function("fnForm", ITYP_NumberVar, {}, {{0, SET, "hFnForm = hWndForm"}, {0, ITYP_ReturnStmt, "1"}});
  // Ties the button, which was inserted without a class, to clsTool by name.
  ASSERT_TRUE(ClsSetItemClassName(tool, "clsTool"));
  OutlSetClassFlag(tool, TRUE);
  // sOwn is a variable of the form and df1 one of its fields, both named without a qualifier. The
  // text 'own field' can only arrive in the field if the button's action is resolved in the form
  // behind the tool bar.
  OnWindow(tool, "KOM_Click", {{0, SET, "hForm = hWndForm"},
                               {0, SET, "hItem = hWndItem"},
                               {0, SET, "sOwn = 'own'"},
                               {0, SET, "df1 = sOwn || ' field'"}});
  HITEM mdi = Framed(ITYP_MDIWindow, "mdi");
  HITEM mdiTool = Tool(mdi, ITYP_PushButton, "pbMdi");
  OnWindow(mdiTool, "KOM_Click", {{0, SET, "hForm = hWndForm"}, {0, SET, "hMdiSeen = hWndMDI"}});
  Framed(ITYP_FormWindow, "frmChild", OutlFindChild(mdi, ITYP_MDIContents, FALSE));
  HITEM a = Var(ITYP_WindowVar, "hA"), m = Var(ITYP_WindowVar, "hMdi"), seenForm = Var(ITYP_WindowVar, "hForm");
  HITEM seenItem = Var(ITYP_WindowVar, "hItem"), seenMdi = Var(ITYP_WindowVar, "hMdiSeen");
  HITEM fnForm = Var(ITYP_WindowVar, "hFnForm"), hTool = Var(ITYP_WindowVar, "hTool"), called = Var(ITYP_NumberVar, "n");
  On("KOM_User", {{0, SET, "n = hTool.clsTool.fnForm()"}});
  On("KOM_AppStartup", {{0, SET, "hA = KorCreateWindow(frmA, hWndNULL)"},
                        {0, SET, "hMdi = KorCreateWindow(mdi, hWndNULL)"}});
  Run();
  ASSERT_TRUE(g_reports.empty());
  HWND pane = Handle(a), mdiWindow = Handle(m);
  // The program has no handle for the tool bar button, so it is reached through the windows: from
  // the pane up to its frame, down to the bar, and to the bar's first child.
  HWND button = GetWindow(GetDlgItem(GetParent(pane), kIdToolBar), GW_CHILD);
  HWND mdiButton = GetWindow(GetDlgItem(mdiWindow, kIdToolBar), GW_CHILD);
  HWND childFrame = WobGetActiveMdiChild(mdiWindow);
  ASSERT_TRUE(button && mdiButton && childFrame);

  LONG result = 0;
  RunDispatchAppMessage(&result, button, KOM_Click, 0, 0);
  EXPECT_TRUE(g_reports.empty());
  EXPECT_EQ(Handle(seenForm), pane);
  EXPECT_EQ(Handle(seenItem), button);
  char text[40] = "";
  GetWindowText(Control(a, field), text, sizeof text);
  EXPECT_STREQ(text, "own field");
  // Writes the button's handle straight into the window variable, because no statement of the
  // program assigns hTool.
  SetWord(Global(hTool), 0, button);
  const RunWindowHooks variables = {WobUserModeHooks()->windowVariables};   // as the programs have it
  // The structure is a local of the test and only its address is passed on, so the hooks are taken
  // back as soon as the call through the handle is done.
  RunSetWindowHooks(&variables);
  User();
  RunSetWindowHooks(nullptr);
  EXPECT_TRUE(g_reports.empty());
  EXPECT_EQ(Number(called), "1");
  EXPECT_EQ(Handle(fnForm), pane);

  RunSetRoutingHooks(WobRoutingHooks());   // the MDI window's active child
  RunDispatchAppMessage(&result, mdiButton, KOM_Click, 0, 0);
  RunSetRoutingHooks(nullptr);
  EXPECT_TRUE(g_reports.empty());
  // The MDI window itself has no form of its own, so hWndForm becomes the client pane of whichever
  // child is active, while hWndMDI is still the MDI window.
  EXPECT_EQ(Handle(seenForm), GetDlgItem(childFrame, kIdClientPane));
  EXPECT_EQ(Handle(seenMdi), mdiWindow);
}

}  // namespace

namespace {

// Fields, a check box and a scroll bar are used like variables through a window handle, the name
// of its form and the control's name. Each kind converts in its own way: the text is cut to the
// field's 5 characters, the number field gives 12.5 + 1 = 13.5, an empty number field reads as
// null, and the scroll bar stores its position.
TEST_F(WindowRunTest, FieldsScrollBarsAndCheckBoxesReadAndWrittenByName) {
  HITEM form = Window(ITYP_FormWindow, "frmMain");
  Child(form, ITYP_Field, "dfName", {{ITYP_DataLength, "=5"}});
  Child(form, ITYP_Field, "dfAmount", {{ITYP_DataType, "Number"}});
  Child(form, ITYP_Field, "dfEmpty", {{ITYP_DataType, "Number"}});
  Child(form, ITYP_CheckBox, "cbOn");
  Child(form, ITYP_HorizScrollBar, "sbLevel");
  Window(ITYP_FormWindow, "frmOther");
  HITEM main = Var(ITYP_WindowVar, "hMain"), s = Var(ITYP_StringVar, "s"), n = Var(ITYP_NumberVar, "n"),
        empty = Var(ITYP_NumberVar, "nEmpty"), on = Var(ITYP_BooleanVar, "bOn"), level = Var(ITYP_NumberVar, "nLevel"),
        parent = Var(ITYP_WindowVar, "hParent");
  On("KOM_AppStartup", {{0, SET, "hMain = KorCreateWindow(frmMain, hWndNULL)"},
                        {0, SET, "hMain.frmMain.dfName = 'hello world'"},
                        {0, SET, "s = hMain.frmMain.dfName"},
                        {0, SET, "hMain.frmMain.dfAmount = 12.5"},
                        {0, SET, "n = hMain.frmMain.dfAmount + 1"},
                        {0, SET, "nEmpty = hMain.frmMain.dfEmpty"},
                        {0, SET, "hMain.frmMain.cbOn = TRUE"},
                        {0, SET, "bOn = hMain.frmMain.cbOn"},
                        {0, SET, "hMain.frmMain.sbLevel = 40"},
                        {0, SET, "nLevel = hMain.frmMain.sbLevel"},
                        {0, SET, "hParent = KorParentWindow(hMain.frmMain.dfName)"}});
  Run();
  EXPECT_TRUE(g_reports.empty());
  EXPECT_EQ(String(s), "hello");
  EXPECT_EQ(Number(n), "13.5");
  EXPECT_EQ(Number(empty), "null");
  EXPECT_EQ(Number(on), "1");
  EXPECT_EQ(Number(level), "40");
  // The qualified name of a field also serves as a window handle when a call expects one, so
  // KorParentWindow is given dfName's window and answers its form.
  EXPECT_EQ(Handle(parent), Handle(main));
  // The room a field gives a buffer handed to an external function.
  HWND name = GetWindow(Handle(main), GW_CHILD), amount = GetWindow(name, GW_HWNDNEXT);
  // The child windows follow the order in which the items were added: dfName, dfAmount, dfEmpty,
  // cbOn. Two steps on from the amount is the check box, which the next line confirms before its
  // id is used.
  HWND check = GetWindow(GetWindow(amount, GW_HWNDNEXT), GW_HWNDNEXT);
  ASSERT_EQ(WobGetObjType(check), kObjCheck);
  // A field with a data length offers that many characters, one without offers 100, and a control
  // that is not a field offers none.
  EXPECT_EQ(RunFieldBufferLength(Handle(main), (WORD)GetDlgCtrlID(name)), 5);
  EXPECT_EQ(RunFieldBufferLength(Handle(main), (WORD)GetDlgCtrlID(amount)), 100);
  EXPECT_EQ(RunFieldBufferLength(Handle(main), (WORD)GetDlgCtrlID(check)), 0);
}

// hOther holds a window of frmOther, but the expression claims that it is a frmMain. With the
// run-time check for outside references switched on, that mismatch ends the action with error
// 3187. The assignment does not happen, so s keeps 'before'.
TEST_F(WindowRunTest, AQualifierOfAnotherTemplateIsFatal) {
  HITEM form = Window(ITYP_FormWindow, "frmMain");
  Child(form, ITYP_Field, "dfName");
  Window(ITYP_FormWindow, "frmOther");
  HITEM s = Var(ITYP_StringVar, "s");
  Var(ITYP_WindowVar, "hOther");
  On("KOM_AppStartup", {{0, SET, "s = 'before'"},
                        {0, SET, "hOther = KorCreateWindow(frmOther, hWndNULL)"},
                        {0, SET, "s = hOther.frmMain.dfName"}});
  // The check depends on this design option, which has to be set before the run.
  Set(OutlFindChild(app, ITYP_DesignOptions, FALSE), ITYP_DoRuntimeExtVarChecks, "Yes");
  Run();
  EXPECT_EQ(g_reports, std::vector<UINT>{3187});
  EXPECT_EQ(String(s), "before");
}

}  // namespace

namespace {

// KorScrollSetRange takes the lower and upper bound, the line size and the page size. A Windows
// scroll bar has no place for the two sizes in its plain range, so they are kept separately, and
// both KorScrollGetRange and the engine's own scrolling have to find them again.
TEST_F(WindowRunTest, ScrollBarRangesAndTheEngineStepsBySizesKept) {
  HITEM form = Window(ITYP_FormWindow, "frmMain");
  Child(form, ITYP_HorizScrollBar, "sbLevel");
  HITEM main = Var(ITYP_WindowVar, "hMain"), bar = Var(ITYP_WindowVar, "hBar");
  HITEM lo = Var(ITYP_NumberVar, "nLo"), hi = Var(ITYP_NumberVar, "nHi"), line = Var(ITYP_NumberVar, "nLine"),
        page = Var(ITYP_NumberVar, "nPage"), pos = Var(ITYP_NumberVar, "nPos"), bad = Var(ITYP_BooleanVar, "bBad");
  On("KOM_AppStartup", {{0, SET, "hMain = KorCreateWindow(frmMain, hWndNULL)"},
                        {0, SET, "hBar = KorGetFirstChild(hMain, TYPE_HorizScrollBar)"},
                        {0, CALL, "KorScrollSetRange(hBar, 10, 90, 4, 25)"},
                        {0, CALL, "KorScrollSetPos(hBar, 20)"},
                        {0, CALL, "KorScrollGetRange(hBar, nLo, nHi, nLine, nPage)"},
                        {0, CALL, "KorScrollGetPos(hBar, nPos)"},
                        {0, SET, "bBad = KorScrollGetPos(hWndNULL, nPos)"}});
  Run();
  EXPECT_TRUE(g_reports.empty());
  EXPECT_EQ(Number(lo), "10");
  EXPECT_EQ(Number(hi), "90");
  EXPECT_EQ(Number(line), "4");
  EXPECT_EQ(Number(page), "25");
  EXPECT_EQ(Number(pos), "20");
  EXPECT_EQ(Number(bad), "0");
  // The engine's scrolling steps by the kept sizes.
  FedSetHookT<FH_SCROLLRANGE>(KorScrollRangeHook);
  // Starts from the position 20 set by the program. One line down adds the line size: 20 + 4 = 24.
  // One page down adds the page size: 24 + 25 = 49. Both stay below the upper bound of 90.
  FedScrollEvent(Handle(bar), SB_LINEDOWN, 0);
  EXPECT_EQ(GetScrollPos(Handle(bar), SB_CTL), 24);
  FedScrollEvent(Handle(bar), SB_PAGEDOWN, 0);
  EXPECT_EQ(GetScrollPos(Handle(bar), SB_CTL), 49);
  (void)main;
}

// Both fields have an action that adds lParam to the same counter. One call with 5 therefore
// leaves 0 + 5 + 5 = 10, which shows that every field was reached and each of them once. The call
// with a null window answers FALSE and adds nothing.
TEST_F(WindowRunTest, MessagesToAllChildrenReachTheirActions) {
  HITEM form = Window(ITYP_FormWindow, "frmMain");
  for (const char* name : {"df1", "df2"}) {
    HITEM field = Child(form, ITYP_Field, name);
    OnWindow(field, "KOM_User", {{0, SET, "nCount = nCount + lParam"}});
  }
  Var(ITYP_WindowVar, "hMain");
  HITEM count = Var(ITYP_NumberVar, "nCount"), served = Var(ITYP_BooleanVar, "bServed"),
        none = Var(ITYP_BooleanVar, "bNone");
  // The counter is set before it is added to, so that the sum starts from 0 and not from an unset
  // number.
  On("KOM_AppStartup", {{0, SET, "nCount = 0"},
                        {0, SET, "hMain = KorCreateWindow(frmMain, hWndNULL)"},
                        {0, SET, "bServed = KorSendMsgToChildren(hMain, KOM_User, 0, 5)"},
                        {0, SET, "bNone = KorSendMsgToChildren(hWndNULL, KOM_User, 0, 5)"}});
  Run();
  EXPECT_TRUE(g_reports.empty());
  EXPECT_EQ(Number(count), "10");
  EXPECT_EQ(Number(served), "1");
  EXPECT_EQ(Number(none), "0");
}

// The box is owned by the active window, the others are disabled while it shows, and it answers
// what was pressed.
HWND g_main = 0;
// Starts as true, the value that fails the test, so a box that was not shown at all cannot pass
// for one that disabled the form.
bool g_mainEnabledDuringBox = true;
// Stands in for the user: it is called in place of showing the box, so the moment it runs is the
// moment the other windows must be disabled. The low four bits of the style are the choice of
// buttons, and 4 is Yes and No. The value returned is the button pressed.
int PressYes(HWND, LPCSTR text, LPCSTR caption, UINT style, void*) {
  g_mainEnabledDuringBox = IsWindowEnabled(g_main);
  EXPECT_STREQ(text, "Save changes?");
  EXPECT_STREQ(caption, "Orders");
  EXPECT_EQ(style & 0x0F, 4u);
  return IDYES;
}
// The form's state is read twice, inside the script and after the call. It must be disabled in the
// first case and enabled in the second, so the box both takes the input and gives it back.
TEST_F(WindowRunTest, MessageBoxDisablesTheOthersAroundIt) {
  Window(ITYP_FormWindow, "frmMain");
  HITEM main = Var(ITYP_WindowVar, "hMain"), answer = Var(ITYP_NumberVar, "nAnswer");
  On("KOM_AppStartup", {{0, SET, "hMain = KorCreateWindow(frmMain, hWndNULL)"}});
  On("KOM_User", {{0, SET, "nAnswer = KorMessageBox('Save changes?', 'Orders', MB_YesNo)"}});
  Run();
  // The handle exists only after Run, and the script needs it, so it is stored before the action
  // that shows the box is started.
  g_main = Handle(main);
  TstSetMessageBoxScript(PressYes, nullptr);
  User();
  EXPECT_EQ(Number(answer), std::to_string(IDYES));
  EXPECT_FALSE(g_mainEnabledDuringBox);
  EXPECT_TRUE(IsWindowEnabled(Handle(main)));
}

}  // namespace

namespace {

// The popup's place, then Down and Enter choose its first entry.
struct PopupScript {
  // Refreshed at each call of the script while a popup is open, so it keeps the last place seen
  // after the menu has closed.
  RECT popup = {};
  int step = 0;
};
// Called by the menu's loop whenever it waits for input. The first call presses Down, the second
// Enter, and from the third on it answers FALSE because it has nothing more to press.
BOOL ChooseFirst(void* ctx) {
  PopupScript* s = (PopupScript*)ctx;
  // The place has to be read before the keys are sent, because Enter closes the menu and its
  // window is then gone.
  if (HWND open = MenuGetOpenPopupWindow()) s->popup = TstWindowRect(open);
  if (s->step >= 2) return FALSE;
  int vk = s->step++ == 0 ? VK_DOWN : VK_RETURN;
  // Enter also carries its character, while Down is a key without one.
  TstKeyDown(vk, vk == VK_RETURN ? '\r' : 0);
  TstKeyUp(vk);
  return TRUE;
}

// KorTrackPopupMenu finds a popup by its name in the application's list. A name that is not there
// and a Windows Menu of that list both answer FALSE. The last statement centres the form, which is
// checked by its midpoint.
TEST_F(WindowRunTest, PopupOfANamedMenuAtTheCursorAndCentring) {
  HITEM list = OutlFindChild(globals, ITYP_NamedPopupMenuList, FALSE);
  if (!list) list = Insert(globals, ITYP_NamedPopupMenuList, nullptr);
  HITEM def = Insert(list, ITYP_NamedPopupMenu, "EditMenu");
  Insert(def, ITYP_MenuItem, "Cut");
  Insert(list, ITYP_NamedWindowsMenu, "Windows");
  Window(ITYP_FormWindow, "frmMain");
  HITEM main = Var(ITYP_WindowVar, "hMain"), chosen = Var(ITYP_BooleanVar, "bChosen"),
        none = Var(ITYP_BooleanVar, "bNone"), windows = Var(ITYP_BooleanVar, "bWindows"),
        centred = Var(ITYP_BooleanVar, "bCentred");
  On("KOM_AppStartup", {{0, SET, "hMain = KorCreateWindow(frmMain, hWndNULL)"}});
  On("KOM_User", {{0, SET, "bChosen = KorTrackPopupMenu(hMain, 'EditMenu', TPM_CursorX | TPM_CursorY, 0, 0)"},
                  {0, SET, "bNone = KorTrackPopupMenu(hMain, 'NoMenu', 0, 10, 10)"},
                  {0, SET, "bWindows = KorTrackPopupMenu(hMain, 'Windows', 0, 10, 10)"},
                  {0, SET, "bCentred = KorCenterWindow(hMain)"}});
  Run();
  ASSERT_TRUE(g_reports.empty()) << g_reports[0];
  // With the two cursor flags the popup opens at the mouse, and the coordinates 0 and 0 in the
  // call are ignored. A place away from the corner makes the difference visible.
  TstMouseMove(300, 200);
  PopupScript script;
  TstSetModalScript(ChooseFirst, &script);
  User();
  // The script is a local of this test, so it is taken out before the test goes on.
  TstSetModalScript(nullptr, nullptr);
  EXPECT_EQ(Number(chosen), "1");
  EXPECT_EQ(script.popup.left, 300);
  EXPECT_EQ(script.popup.top, 200);
  EXPECT_EQ(Number(none), "0");
  EXPECT_EQ(Number(windows), "0");   // a Windows Menu is no popup to track
  EXPECT_EQ(Number(centred), "1");
  RECT rc = TstWindowRect(Handle(main));
  // The midpoints are compared, not the edges, so the window's size does not matter. On a screen
  // 640 wide a window of 200 would start at 220, and 220 + 100 = 320 is half the screen.
  EXPECT_EQ(rc.left + (rc.right - rc.left) / 2, GetSystemMetrics(SM_CXSCREEN) / 2);
  EXPECT_EQ(rc.top + (rc.bottom - rc.top) / 2, GetSystemMetrics(SM_CYSCREEN) / 2);
}

}  // namespace

namespace {

// The hidden field is tried between two valid targets. KorSetFocus answers 0 for it and must leave
// the focus where it was, which is why KorGetFocus is asked before the button gets the focus.
TEST_F(WindowRunTest, FocusAndTheDefaultPushButton) {
  HITEM form = Window(ITYP_FormWindow, "frmMain");
  Child(form, ITYP_Field, "df1");
  Child(form, ITYP_PushButton, "pbOk");
  // Being the only data field behind the button, it is the one that KorGetNextChild(hButton,
  // TYPE_DataField) finds.
  Child(form, ITYP_Field, "dfHidden", {{ITYP_Visible, "No"}});
  HITEM main = Var(ITYP_WindowVar, "hMain"), field = Var(ITYP_WindowVar, "hField"),
        button = Var(ITYP_WindowVar, "hButton"), focus = Var(ITYP_WindowVar, "hFocus"),
        hidden = Var(ITYP_WindowVar, "hHidden"), checked = Var(ITYP_BooleanVar, "bChecked");
  On("KOM_AppStartup", {{0, SET, "hMain = KorCreateWindow(frmMain, hWndNULL)"},
                        {0, SET, "hField = KorGetFirstChild(hMain, TYPE_DataField)"},
                        {0, SET, "hButton = KorGetFirstChild(hMain, TYPE_PushButton)"}});
  On("KOM_User", {{0, CALL, "KorSetFocus(hField)"},
                  {0, SET, "hHidden = KorSetFocus(KorGetNextChild(hButton, TYPE_DataField))"},
                  {0, SET, "hFocus = KorGetFocus()"},
                  {0, CALL, "KorSetFocus(hButton)"},
                  {0, SET, "bChecked = KorIsButtonChecked(hButton)"}});
  Run();
  ASSERT_TRUE(g_reports.empty());
  User();
  EXPECT_EQ(Handle(hidden), 0);   // no focus for a window that is not visible
  EXPECT_EQ(Handle(focus), Handle(field));
  EXPECT_EQ(GetFocus(), Handle(button));
  // The low four bits of a button's style hold its type. The button was not declared as the
  // default; receiving the focus made it look like one.
  EXPECT_EQ(GetWindowLong(Handle(button), GWL_STYLE) & 0x0F, (LONG)BS_DEFPUSHBUTTON);   // shown as the default
  EXPECT_EQ(Number(checked), "0");   // a push button is no check box
  (void)main;
}

// A form tells its default push button: the one whose accelerator is Enter from its creation,
// another after KorSetDefButton (which takes the focus from another push button and leaves that
// one plain); a dialog box the same. A form without one, and a window that is no form, none.
TEST_F(WindowRunTest, TheDefaultPushButtonIsTheFormsToTell) {
  HITEM form = Window(ITYP_FormWindow, "frmMain");
  Child(form, ITYP_PushButton, "pbOk", {{ITYP_KbdButton, "Enter"}});
  Child(form, ITYP_PushButton, "pbOther");
  Window(ITYP_FormWindow, "frmBare");
  HITEM dialog = Window(ITYP_DialogBox, "dlgFree", {{ITYP_DialogType, "Modeless"}});
  Child(dialog, ITYP_PushButton, "pbClose");
  std::map<std::string, HITEM> handles;
  // The variables are kept by name so that the table of expected answers can name a button, whose
  // handle is not known until the program has run.
  for (const char* name : {"hMain", "hBare", "hFree", "hOk", "hOther", "hClose"}) handles[name] = Var(ITYP_WindowVar, name);
  // Each call with what it answers: a button's name, 0, TRUE or FALSE.
  const std::vector<std::pair<std::string, std::string>> asked = {
      {"KorGetDefButton(hMain)", "hOk"},         {"KorSetDefButton(hOther)", "TRUE"},
      {"KorGetDefButton(hMain)", "hOther"},      {"KorSetDefButton(hOther)", "TRUE"},
      {"KorGetDefButton(hBare)", "0"},           {"KorGetDefButton(hOk)", "0"},
      {"KorGetDefButton(hFree)", "0"},           {"KorSetDefButton(hClose)", "TRUE"},
      {"KorGetDefButton(hFree)", "hClose"},      {"KorSetDefButton(hMain)", "FALSE"},
      {"KorGetDefButton(hWndNULL)", "0"}};
  std::vector<std::string> texts;
  std::vector<HITEM> answers;
  for (size_t i = 0; i < asked.size(); i++) {
    // Calls that set something answer a Boolean, the others a window handle. The prefix of the
    // call decides which kind of variable receives the answer.
    bool set = asked[i].first.rfind("KorSet", 0) == 0;
    std::string name = (set ? "b" : "n") + std::to_string(i);
    answers.push_back(Var(set ? ITYP_BooleanVar : ITYP_NumberVar, name.c_str()));
    // A handle is turned into a number so that it can be compared as text like the rest. Entry 0
    // becomes "n0 = KorWindowHandleToNumber(KorGetDefButton(hMain))" and entry 1 becomes "b1 =
    // KorSetDefButton(hOther)".
    texts.push_back(name + " = " + (set ? asked[i].first : "KorWindowHandleToNumber(" + asked[i].first + ")"));
  }
  std::vector<Line> lines;
  // A loop of its own, run once texts is complete: a vector that still grows may move its strings,
  // and a pointer taken from c_str() earlier could then be left dangling.
  for (const std::string& t : texts) lines.push_back({0, SET, t.c_str()});
  On("KOM_AppStartup", {{0, SET, "hMain = KorCreateWindow(frmMain, hWndNULL)"},
                        {0, SET, "hBare = KorCreateWindow(frmBare, hWndNULL)"},
                        {0, SET, "hFree = KorCreateWindow(dlgFree, hWndNULL)"},
                        {0, SET, "hOk = KorGetFirstChild(hMain, TYPE_PushButton)"},
                        {0, SET, "hOther = KorGetNextChild(hOk, TYPE_PushButton)"},
                        {0, SET, "hClose = KorGetFirstChild(hFree, TYPE_PushButton)"}});
  // The table runs as one action from top to bottom, and each answer depends on the calls before
  // it. hMain tells hOk, then hOther once that has been set; hFree tells none until hClose has
  // been set.
  On("KOM_User", lines);
  Run();
  ASSERT_TRUE(g_reports.empty());
  User();
  ASSERT_TRUE(g_reports.empty());
  for (size_t i = 0; i < asked.size(); i++) {
    const std::string& want = asked[i].second;
    // TRUE becomes 1, FALSE and 0 become 0, and any other word is the name of a window variable
    // whose handle is the expected number.
    std::string expected = want == "TRUE" ? "1" : want == "FALSE" || want == "0" ? "0"
                                                : std::to_string(Handle(handles[want]));
    EXPECT_EQ(Number(answers[i]), expected) << asked[i].first << " (" << i << ")";
  }
  // The last set moved the focus from hOther to hClose: hClose looks the default, the others not.
  EXPECT_EQ(GetFocus(), Handle(handles["hClose"]));
  // Asks the button itself how it presents itself to the dialog manager. That can differ from what
  // the form tells as its default, because a button that loses the focus to another push button is
  // drawn plain again.
  auto looksDefault = [&](const char* name) {
    return (SendMessage(Handle(handles[name]), WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) != 0;
  };
  EXPECT_TRUE(looksDefault("hClose"));
  EXPECT_FALSE(looksDefault("hOther"));
  EXPECT_FALSE(looksDefault("hOk"));
}

}  // namespace

namespace {

// The child form can be named only from the MDI window's scope, so the creations are statements of
// one of its actions. The second child lies one cascade step from the first, and giving a form
// that is no MDI window as the parent ends the action with error 2917.
TEST_F(WindowRunTest, MdiChildrenCascadeAndNeedAnMdiParent) {
  HITEM mdi = Window(ITYP_MDIWindow, "mdi");
  HITEM child = Insert(OutlFindChild(mdi, ITYP_MDIContents, FALSE), ITYP_FormWindow, "frmChild");
  // Keeps the MDI window from making a child of its own, so that hC1 is the first instance and hC2
  // the second.
  Set(child, ITYP_AutoCreate, "No");
  Set(child, ITYP_WindowLeft, "=10");
  Set(child, ITYP_WindowTop, "=10");
  Window(ITYP_FormWindow, "frmMain");
  HITEM main = Var(ITYP_WindowVar, "hMain"), m = Var(ITYP_WindowVar, "hMdi"), c1 = Var(ITYP_WindowVar, "hC1"),
        c2 = Var(ITYP_WindowVar, "hC2");
  Var(ITYP_WindowVar, "hBad");
  OnWindow(mdi, "KOM_User", {{0, SET, "hC1 = KorCreateWindow(frmChild, hMdi)"},
                             {0, SET, "hC2 = KorCreateWindow(frmChild, hMdi)"},
                             {0, SET, "hBad = KorCreateWindow(frmChild, hMain)"}});
  On("KOM_AppStartup", {{0, SET, "hMain = KorCreateWindow(frmMain, hWndNULL)"},
                        {0, SET, "hMdi = KorCreateWindow(mdi, hWndNULL)"}});
  Run();
  ASSERT_TRUE(g_reports.empty());
  LONG result = 0;
  // The two good creations come before the fatal one in the same action, so their handles are
  // already assigned when the error ends it.
  RunDispatchAppMessage(&result, Handle(m), KOM_User, 0, 0);
  ASSERT_TRUE(IsWindow(Handle(c1)) && IsWindow(Handle(c2)));
  EXPECT_TRUE(RunIsMdiChild(Handle(c1)));
  SIZE cs = FedScreenCharSize();
  RECT a = TstWindowRect(Handle(c1)), b = TstWindowRect(Handle(c2));
  // The same step as for top-level windows: two characters across and one line down.
  EXPECT_EQ(b.left - a.left, 2 * cs.cx);
  EXPECT_EQ(b.top - a.top, cs.cy);
  EXPECT_EQ(RunParentWindow(Handle(c1), TRUE), Handle(m));
  // Another parent than an MDI window is fatal.
  EXPECT_EQ(g_reports, std::vector<UINT>{2917});
  (void)main;
}

}  // namespace

// A table of expressions is run as one long action, with each answer stored in a numbered variable
// of its own. The later entries build on the earlier ones: the text is cut to 3 characters, then
// its length and its edited mark are read, then a maximum of 40000 is limited to 32766. Calls on
// the wrong kind of control answer 0 without an error.
TEST_F(WindowRunTest, ObjectKindsDataTypesAndMaximumLengths) {
  HITEM form = Window(ITYP_FormWindow, "frmMain");
  Child(form, ITYP_Field, "dfName", {{ITYP_DataLength, "=8"}});
  Child(form, ITYP_Field, "dfAmount", {{ITYP_DataType, "Number"}});
  Child(form, ITYP_MultilineText, "mlNotes");
  Child(form, ITYP_CheckBox, "cbOn");
  Child(form, ITYP_HorizScrollBar, "sbLevel");
  Child(form, ITYP_PushButton, "pbOk");
  Var(ITYP_WindowVar, "hMain");
  HITEM text = Var(ITYP_StringVar, "sText");
  // Each case: the expression, assigned to a Number in order, and the value it must give.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"KorGetType(hMain)", "1"},
      {"KorGetType(hMain.frmMain.dfName)", "8"},
      {"KorGetType(hMain.frmMain.mlNotes)", "16"},
      {"KorGetType(hMain.frmMain.cbOn)", "128"},
      {"KorGetType(hMain.frmMain.sbLevel)", "512"},
      {"KorGetType(hMain.frmMain.pbOk)", "32"},
      {"KorGetType(hWndNULL)", "0"},
      {"KorGetDataType(hMain.frmMain.dfName)", "5"},
      {"KorGetDataType(hMain.frmMain.dfAmount)", "3"},
      {"KorGetDataType(hMain.frmMain.cbOn)", "1"},
      {"KorGetDataType(hMain.frmMain.sbLevel)", "3"},
      {"KorGetDataType(hMain.frmMain.pbOk)", "0"},
      {"KorGetDataType(hMain)", "0"},
      {"KorGetMaxDataLength(hMain.frmMain.dfName)", "8"},
      {"KorGetMaxDataLength(hMain.frmMain.dfAmount)", "-1"},
      {"KorGetMaxDataLength(hMain.frmMain.cbOn)", "0"},
      {"KorSetMaxDataLength(hMain.frmMain.cbOn, 4)", "0"},
      {"KorSetMaxDataLength(hWndNULL, 4)", "0"},
      // A shorter maximum cuts the text, and the field stays edited.
      {"KorSetFieldEdit(hMain.frmMain.dfName, TRUE)", "1"},
      {"KorSetMaxDataLength(hMain.frmMain.dfName, 3)", "1"},
      {"KorGetMaxDataLength(hMain.frmMain.dfName)", "3"},
      {"KorGetWindowText(hMain.frmMain.dfName, sText, 100)", "3"},
      {"KorQueryFieldEdit(hMain.frmMain.dfName)", "1"},
      {"KorSetMaxDataLength(hMain.frmMain.dfName, 40000)", "1"},
      {"KorGetMaxDataLength(hMain.frmMain.dfName)", "32766"},
      {"KorSetMaxDataLength(hMain.frmMain.mlNotes, -1)", "1"},
      {"KorGetMaxDataLength(hMain.frmMain.mlNotes)", "-1"},
  };
  // The field is filled to its full length of 8 before the table starts, so that lowering the
  // maximum to 3 has something to cut.
  std::vector<Line> lines = {{0, SET, "hMain = KorCreateWindow(frmMain, hWndNULL)"},
                             {0, SET, "hMain.frmMain.dfName = 'abcdefgh'"}};
  std::vector<HITEM> vars;
  // Given its full size at once. The strings are filled in later but not moved, so the pointers
  // handed to the lines in the loop stay good while further entries are written.
  std::vector<std::string> texts(cases.size());
  for (size_t i = 0; i < cases.size(); i++) {
    std::string name = "n" + std::to_string(i);
    vars.push_back(Var(ITYP_NumberVar, name.c_str()));
    texts[i] = name + " = " + cases[i].first;
    lines.push_back({0, SET, texts[i].c_str()});
  }
  On("KOM_AppStartup", lines);
  Run();
  EXPECT_TRUE(g_reports.empty());
  for (size_t i = 0; i < cases.size(); i++) EXPECT_EQ(Number(vars[i]), cases[i].second) << cases[i].first;
  // The text read in the middle of the table, after the maximum had been lowered from 8 to 3: the
  // field's contents were really cut, and raising the maximum again later does not change what was
  // read.
  EXPECT_EQ(String(text), "abc");
}

namespace {

// The state a run-mode window carries from its creation to its end: its variables and
// parameters, its item's instance count and window link, the live top-level count, and
// KOM_Destroy to it and its controls.
TEST_F(WindowRunTest, AWindowsVariablesAndParametersLiveAsLongAsItsWindow) {
  HITEM form = Window(ITYP_FormWindow, "frmMain");
  HITEM params = OutlFindChild(form, ITYP_WindowParameters, FALSE);
  // The parameters take the values given after the parent in KorCreateWindow, in this order:
  // nStart first, then sName.
  Insert(params, ITYP_NumberVar, "nStart");
  Insert(params, ITYP_StringVar, "sName");
  HITEM vars = OutlFindChild(form, ITYP_FormVariables, FALSE);
  Insert(vars, ITYP_NumberVar, "nCount");
  Insert(vars, ITYP_StringVar, "sNote");
  // The field counts its own end separately from the form's, which shows that the message goes to
  // the controls as well as to the window.
  OnWindow(Child(form, ITYP_Field, "dfName"), "KOM_Destroy", {{0, SET, "nFieldGone = nFieldGone + 1"}});
  OnWindow(form, "KOM_Create", {{0, SET, "nCount = nStart + 1"}, {0, SET, "sNote = sName"}});
  OnWindow(form, "KOM_User", {{0, SET, "nSeen = nCount"}, {0, SET, "sSeen = sNote"}});
  // Adds the form's own variable to a global one. If the variables were released before this
  // action ran, the sum could not come out right.
  OnWindow(form, "KOM_Destroy", {{0, SET, "nGone = nGone + nCount"}});
  HITEM one = Var(ITYP_WindowVar, "hOne"), two = Var(ITYP_WindowVar, "hTwo");
  Var(ITYP_StringVar, "sGiven");
  HITEM seen = Var(ITYP_NumberVar, "nSeen"), seenText = Var(ITYP_StringVar, "sSeen"),
        gone = Var(ITYP_NumberVar, "nGone"), fieldGone = Var(ITYP_NumberVar, "nFieldGone");
  // sGiven is changed between the two creations. The first window must keep 'abc', so its
  // parameter cannot be a mere reference to the caller's variable.
  On("KOM_AppStartup", {{0, SET, "sGiven = 'abc'"},
                        {0, SET, "hOne = KorCreateWindow(frmMain, hWndNULL, 41, sGiven)"},
                        {0, SET, "sGiven = 'xyz'"},
                        {0, SET, "hTwo = KorCreateWindow(frmMain, hWndNULL, 7, sGiven)"}});
  On("KOM_User", {{0, CALL, "KorDestroyWindow(hOne)"}});
  Run();
  ASSERT_TRUE(g_reports.empty());
  ASSERT_TRUE(IsWindow(Handle(one)) && IsWindow(Handle(two)));
  EXPECT_EQ(OutlGetInstanceCount(form), 2);
  EXPECT_EQ(WobLiveTopLevelCount(), 2);
  // Each window has variables of its own, filled from its own parameters.
  struct {
    HITEM window;
    const char* count;
    const char* note;
  } const kCases[] = {{one, "42", "abc"}, {two, "8", "xyz"}};
  // The same action is sent to both windows and copies their variables to the same two globals.
  // nCount was set from the parameter at creation: 41 + 1 = 42 for the first window and 7 + 1 = 8
  // for the second.
  for (const auto& c : kCases) {
    LONG result = 0;
    RunDispatchAppMessage(&result, Handle(c.window), KOM_User, 0, 0);
    EXPECT_EQ(Number(seen), c.count);
    EXPECT_EQ(String(seenText), c.note);
  }
  User();
  EXPECT_FALSE(IsWindow(Handle(one)));
  EXPECT_EQ(Number(gone), "42");   // the window heard of its end with its variables still there
  EXPECT_EQ(Number(fieldGone), "1");
  EXPECT_EQ(OutlGetInstanceCount(form), 1);
  EXPECT_EQ(WobLiveTopLevelCount(), 1);
  // Ends the remaining window from outside any action. Its KOM_Destroy still runs and adds its 8
  // to the 42 of the first window, which gives 50.
  RunDestroyUserWindows();
  EXPECT_EQ(Number(gone), "50");
  EXPECT_EQ(OutlGetInstanceCount(form), 0);
  // With the last instance gone the item must no longer point to a window, or a later use of the
  // item would reach a handle that is dead.
  EXPECT_EQ(OutlGetItemHwnd(form), (HWND)0);
  EXPECT_EQ(WobLiveTopLevelCount(), 0);
}

// KorHideWindow on a window in its own KOM_Create keeps it hidden at the end of its creation,
// also when that action creates another window first; KorShowWindow after it undoes it.
TEST_F(WindowRunTest, AWindowHiddenInItsOwnCreationStaysHidden) {
  HITEM hidden = Window(ITYP_FormWindow, "frmHidden");
  HITEM shown = Window(ITYP_FormWindow, "frmShown");
  HITEM nested = Window(ITYP_FormWindow, "frmNested");
  Window(ITYP_FormWindow, "frmInner");
  // KOM_Create runs before the creation is finished, and finishing it would normally show the
  // window. The request to hide has to be remembered until then.
  OnWindow(hidden, "KOM_Create", {{0, CALL, "KorHideWindow(hWndForm)"}});
  OnWindow(shown, "KOM_Create", {{0, CALL, "KorHideWindow(hWndForm)"}, {0, CALL, "KorShowWindow(hWndForm)"}});
  OnWindow(nested, "KOM_Create", {{0, CALL, "KorHideWindow(hWndForm)"}, {0, SET, "hInner = KorCreateWindow(frmInner, hWndNULL)"}});
  HITEM h = Var(ITYP_WindowVar, "hHidden"), s = Var(ITYP_WindowVar, "hShown"), n = Var(ITYP_WindowVar, "hNested"),
        inner = Var(ITYP_WindowVar, "hInner");
  On("KOM_AppStartup", {{0, SET, "hHidden = KorCreateWindow(frmHidden, hWndNULL)"},
                        {0, SET, "hShown = KorCreateWindow(frmShown, hWndNULL)"},
                        {0, SET, "hNested = KorCreateWindow(frmNested, hWndNULL)"}});
  Run();
  ASSERT_TRUE(g_reports.empty());
  // The nested case shows that the request belongs to its own window: frmInner is created while
  // frmNested is waiting to stay hidden, and it is shown as usual, while frmNested is not.
  struct {
    HITEM var;
    bool visible;
  } const kCases[] = {{h, false}, {s, true}, {n, false}, {inner, true}};
  for (const auto& c : kCases) {
    ASSERT_TRUE(IsWindow(Handle(c.var)));
    EXPECT_EQ(IsWindowVisible(Handle(c.var)) != 0, c.visible) << &c - kCases;
  }
}

// hWndMDI names the MDI window in its own actions and in those of the windows inside it.
TEST_F(WindowRunTest, AnMdiWindowsActionsKnowTheirMdiWindow) {
  HITEM mdi = Window(ITYP_MDIWindow, "mdi");
  HITEM child = Insert(OutlFindChild(mdi, ITYP_MDIContents, FALSE), ITYP_FormWindow, "frmChild");
  Set(child, ITYP_AutoCreate, "No");
  // Runs while KorCreateWindow is still at work and hMdi is not yet assigned, so hWndMDI has to be
  // known from the window being created.
  OnWindow(mdi, "KOM_Create", {{0, SET, "hOwn = hWndMDI"}});
  OnWindow(child, "KOM_Create", {{0, SET, "hFromChild = hWndMDI"}});
  // Uses hWndMDI as the parent as well, so the child can come into being only if the name already
  // gives the right window here.
  OnWindow(mdi, "KOM_User", {{0, SET, "hChild = KorCreateWindow(frmChild, hWndMDI)"}});
  HITEM m = Var(ITYP_WindowVar, "hMdi"), own = Var(ITYP_WindowVar, "hOwn"), fromChild = Var(ITYP_WindowVar, "hFromChild"),
        c = Var(ITYP_WindowVar, "hChild");
  On("KOM_AppStartup", {{0, SET, "hMdi = KorCreateWindow(mdi, hWndNULL)"}});
  Run();
  ASSERT_TRUE(g_reports.empty());
  LONG result = 0;
  RunDispatchAppMessage(&result, Handle(m), KOM_User, 0, 0);
  ASSERT_NE(Handle(m), 0);
  EXPECT_EQ(Handle(own), Handle(m));
  EXPECT_TRUE(IsWindow(Handle(c)));
  EXPECT_EQ(Handle(fromChild), Handle(m));
}

// What the user does to a control reaches its message actions: a click on a push button, the
// focus coming to a field and leaving it.
TEST_F(WindowRunTest, ClicksAndFocusReachTheControlsActions) {
  HITEM form = Window(ITYP_FormWindow, "frmMain");
  HITEM ok = Child(form, ITYP_PushButton, "pbOk", {{ITYP_WindowLeft, "=10"}, {ITYP_WindowTop, "=10"}});
  HITEM name = Child(form, ITYP_Field, "dfName");
  Child(form, ITYP_Field, "dfOther");
  OnWindow(ok, "KOM_Click", {{0, SET, "sLog = sLog || 'click '"}});
  OnWindow(name, "KOM_SetFocus", {{0, SET, "sLog = sLog || 'in '"}});
  OnWindow(name, "KOM_KillFocus", {{0, SET, "sLog = sLog || 'out '"}});
  HITEM h = Var(ITYP_WindowVar, "hMain"), log = Var(ITYP_StringVar, "sLog");
  On("KOM_AppStartup", {{0, SET, "hMain = KorCreateWindow(frmMain, hWndNULL)"}});
  Run();
  ASSERT_TRUE(g_reports.empty());
  HWND button = Control(h, ok), field = Control(h, name);
  ASSERT_TRUE(button && field);
  // Giving the focus to the field and then to the form produces 'in ' and 'out ' before the mouse
  // is used. The click that follows therefore cannot add a change of focus of the field to the
  // log.
  SetFocus(field);
  SetFocus(Handle(h));
  RECT r = TstWindowRect(button);
  // The middle of the button in screen coordinates, so the click lands on it wherever the form was
  // placed.
  TstClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  EXPECT_EQ(String(log), "in out click ");
}

// A click on a push button while an edited field is pending: the field's KOM_Validate action runs
// long enough to yield, and the queued button-up the yield lets through must not cost the click.
// A refusal keeps the field and drops the click.
TEST_F(WindowRunTest, AClickThatValidatesAnEditedFieldStillClicks) {
  HITEM form = Window(ITYP_FormWindow, "frmMain");
  HITEM ok = Child(form, ITYP_PushButton, "pbOk", {{ITYP_WindowLeft, "=10"}, {ITYP_WindowTop, "=10"}});
  HITEM name = Child(form, ITYP_Field, "dfName", {{ITYP_WindowLeft, "=10"}, {ITYP_WindowTop, "=60"}});
  // The loop runs far more statements than lie between two yields, so the action gives way to the
  // queue while the mouse click is only half handled. The answer comes from a global variable,
  // which lets the same action accept or refuse.
  OnWindow(name, "KOM_Validate", {{0, SET, "i = 0"},
                                  {0, ITYP_WhileStmt, "i < 40"},
                                  {1, SET, "i = i + 1"},
                                  {0, SET, "sLog = sLog || 'valid '"},
                                  {0, ITYP_ReturnStmt, "nAnswer"}});
  OnWindow(ok, "KOM_Click", {{0, SET, "sLog = sLog || 'click '"}});
  HITEM h = Var(ITYP_WindowVar, "hMain"), log = Var(ITYP_StringVar, "sLog"), answer = Var(ITYP_NumberVar, "nAnswer");
  Var(ITYP_NumberVar, "i");
  On("KOM_AppStartup", {{0, SET, "hMain = KorCreateWindow(frmMain, hWndNULL)"}});
  Run();
  ASSERT_TRUE(g_reports.empty());
  // The pump takes everything that is queued, the button-up of the click included, while the
  // validation is still running. That is the order of events in which a click could get lost.
  RunSetYieldPump([] {
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) Process(&msg);
  });
  HWND button = Control(h, ok), field = Control(h, name);
  ASSERT_TRUE(button && field);
  // The log is not cleared between the cases. A refusal with 0 adds only 'valid ', and the
  // accepted click with 1 adds 'valid click ' behind it, which makes 'valid valid click '.
  struct {
    int answer;
    const char* log;
    bool fieldKeepsFocus;
  } const kCases[] = {{0, "valid ", true}, {1, "valid valid click ", false}};
  for (const auto& c : kCases) {
    NumFromLong(Global(answer), c.answer);
    TstRunClock(1000);   // each case a click of its own, not the second of a double click
    SetFocus(field);
    // Typing marks the field as edited, without which there would be nothing to validate when the
    // button is clicked.
    TstType("Ann");
    RECT r = TstWindowRect(button);
    TstClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    EXPECT_EQ(String(log), c.log) << c.answer;
    EXPECT_EQ(GetFocus() == field, c.fieldKeepsFocus) << c.answer;
    // A pressed button holds the mouse capture. It must be released in both cases, or the next
    // click would go to the wrong window.
    EXPECT_EQ(GetCapture(), (HWND)0) << c.answer;
  }
  RunSetYieldPump(nullptr);
}

// A field shows its value by the format its item names: its own picture, a built-in format and
// a refused one; a change of format keeps the value shown.
TEST_F(WindowRunTest, FieldsShowTheirValuesByTheirItemsFormat) {
  HITEM form = Window(ITYP_FormWindow, "frmMain");
  HITEM amount = Child(form, ITYP_Field, "dfAmount", {{ITYP_DataType, "#2"}});
  // Gives the item a picture of its own, so the field formats with 0.00 and not with one of the
  // built-in formats named by the other two fields.
  OwnPicture(amount, ITYP_Format, "0.00");
  HITEM code = Child(form, ITYP_Field, "dfCode", {{ITYP_DataType, "#4"}, {ITYP_Format, "#9"}});
  HITEM secret = Child(form, ITYP_Field, "dfSecret", {{ITYP_DataType, "#4"}, {ITYP_Format, "#5"}});
  HITEM back = Var(ITYP_NumberVar, "nBack");
  // Sets the field and reads it back in one action. The window shows 3.50, but what comes back is
  // the value 3.5, so the picture changes how it looks and not what it is.
  OnWindow(form, "KOM_User", {{0, SET, "dfAmount = 3.5"}, {0, SET, "nBack = dfAmount"}});
  HITEM h = Var(ITYP_WindowVar, "hMain");
  On("KOM_AppStartup", {{0, SET, "hMain = KorCreateWindow(frmMain, hWndNULL)"}});
  Run();
  ASSERT_TRUE(g_reports.empty());
  LONG result = 0;
  RunDispatchAppMessage(&result, Handle(h), KOM_User, 0, 0);
  HWND a = Control(h, amount), c = Control(h, code);
  ASSERT_TRUE(a && c);
  EXPECT_EQ(TstWindowText(a), "3.50");
  EXPECT_EQ(Number(back), "3.5");
  EXPECT_EQ(FmtFieldFormat(a, FMT_ATTR_FORMAT), FMT_Format_Picture);
  EXPECT_EQ(FmtFieldFormat(c, FMT_ATTR_FORMAT), FMT_Format_UpperCase);
  EXPECT_TRUE(GetWindowLong(c, GWL_STYLE) & ES_UPPERCASE);
  // An Invisible field shows a blank for each character once created.
  HWND s = Control(h, secret);
  ASSERT_TRUE(s);
  TstPump();
  EXPECT_EQ(SendMessage(s, EM_GETPASSWORDCHAR, 0, 0), ' ');
  // A number field takes no upper case; a currency format keeps the value and shows it anew.
  EXPECT_FALSE(RunSetFieldFormat(a, FMT_Format_UpperCase, 2, ITYP_Format));
  EXPECT_EQ(TstWindowText(a), "3.50");
  ASSERT_TRUE(RunSetFieldFormat(a, FMT_Format_Unformatted, 2, ITYP_Format));
  // Changing the format writes the text again from the value: without the picture the closing zero
  // of 3.50 is dropped.
  EXPECT_EQ(TstWindowText(a), "3.5");
  // Leaving upper case clears the style.
  ASSERT_TRUE(RunSetFieldFormat(c, FMT_Format_Unformatted, 4, ITYP_Format));
  EXPECT_FALSE(GetWindowLong(c, GWL_STYLE) & ES_UPPERCASE);
}

// An edited field is validated by its KOM_Validate action: 2 and 1 are valid (2 clears the
// edited mark), anything else keeps the field; a valid field hears KOM_FieldEdit. Without an
// action a masked field is valid once its mask is filled.
TEST_F(WindowRunTest, EditedFieldsAreValidatedByTheirActionOrTheirMask) {
  HITEM form = Window(ITYP_FormWindow, "frmMain");
  HITEM asked = Child(form, ITYP_Field, "dfAsked");
  HITEM masked = Child(form, ITYP_Field, "dfMasked");
  OwnPicture(masked, ITYP_InputMask, "999");
  OnWindow(asked, "KOM_Validate", {{0, ITYP_ReturnStmt, "nAnswer"}});
  OnWindow(asked, "KOM_FieldEdit", {{0, SET, "nEdits = nEdits + 1"}});
  HITEM h = Var(ITYP_WindowVar, "hMain"), answer = Var(ITYP_NumberVar, "nAnswer"), edits = Var(ITYP_NumberVar, "nEdits");
  On("KOM_AppStartup", {{0, SET, "hMain = KorCreateWindow(frmMain, hWndNULL)"}});
  Run();
  ASSERT_TRUE(g_reports.empty());
  HWND a = Control(h, asked), m = Control(h, masked);
  ASSERT_TRUE(a && m);
  // Puts a text in the field and validates it as if the focus were going to the other window. The
  // edited mark is set after the text because SetWindowText clears it in an edit control. The
  // hook's answer is 1 for valid and 0 for a field that is kept.
  auto validate = [](HWND field, HWND takeover, const char* text) {
    SetWindowText(field, text);
    SendMessage(field, EM_SETMODIFY, TRUE, 0);
    return WobValidateFieldHook(field, takeover, 0, 0);
  };
  // The count of KOM_FieldEdit runs on through the cases: it grows for the valid answers 2 and 1
  // and stays at 2 for 0 and 7. Only the answer 2 clears the edited mark; after 1 the field is
  // valid and still counts as edited.
  struct {
    int answer;
    int valid;
    bool stillEdited;
    const char* edits;
  } const kCases[] = {{2, 1, false, "1"}, {1, 1, true, "2"}, {0, 0, true, "2"}, {7, 0, true, "2"}};
  for (const auto& c : kCases) {
    NumFromLong(Global(answer), c.answer);
    EXPECT_EQ(validate(a, m, "x"), c.valid) << c.answer;
    EXPECT_EQ(SendMessage(a, EM_GETMODIFY, 0, 0) != 0, c.stillEdited) << c.answer;
    EXPECT_EQ(Number(edits), c.edits) << c.answer;
  }
  // The mask asks for three digits. Two leave a place open and the field is refused; three fill
  // it.
  EXPECT_EQ(validate(m, a, "12"), 0);
  EXPECT_EQ(validate(m, a, "123"), 1);
}

// Window messages reach the window's message actions: the action's Return value answers, a
// message without Return goes on to the window, and a close the action answers keeps it.
TEST_F(WindowRunTest, WindowMessagesReachTheWindowsActions) {
  HITEM form = Window(ITYP_FormWindow, "frmMain");
  // Return gives the value that SendMessage answers, here 7, so the sender hears from the
  // program's action directly.
  OnWindow(form, "KOM_User", {{0, SET, "nGot = wParam"}, {0, ITYP_ReturnStmt, "7"}});
  OnWindow(form, "KOM_Close", {{0, SET, "nCloses = nCloses + 1"}, {0, ITYP_ReturnStmt, "0"}});
  // Has no Return. The action runs and takes its parameter, and then the message goes on to the
  // window, whose own answer of 0 is what the sender gets.
  OnWindow(form, "KOM_Timer", {{0, SET, "nGot = wParam"}});
  HITEM h = Var(ITYP_WindowVar, "hMain"), got = Var(ITYP_NumberVar, "nGot"), closes = Var(ITYP_NumberVar, "nCloses");
  On("KOM_AppStartup", {{0, SET, "hMain = KorCreateWindow(frmMain, hWndNULL)"}});
  Run();
  ASSERT_TRUE(g_reports.empty());
  HWND main = Handle(h);
  EXPECT_EQ(SendMessage(main, KOM_User, 5, 0), 7);
  EXPECT_EQ(Number(got), "5");
  EXPECT_EQ(SendMessage(main, WM_TIMER, 9, 0), 0);   // not handled: the window's own answer
  EXPECT_EQ(Number(got), "9");
  // The close action returns a value, so the request counts as answered and does not go on to the
  // window, which would have destroyed the form.
  SendMessage(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(Number(closes), "1");
  EXPECT_TRUE(IsWindow(main));
}

}  // namespace

namespace {

// C++ run from inside a modal loop: a kProbe message posted to the queue runs it there.
enum : UINT { kProbe = 0x0501 };
// The C++ code to run when a kProbe message is taken from the queue. The tests set it before Run
// and clear it after, because it refers to their local variables.
std::function<void()> g_probe;
// Takes the place of the fixture's message handling. A probe message is used up here, and every
// other message goes on to Process, so the loops behave as they do without it.
LRESULT ProcessWithProbe(MSG* msg) {
  if (msg->message == kProbe && g_probe) {
    g_probe();
    return 0;
  }
  return Process(msg);
}

// A modal dialog that has no action for KOM_Close offers its Close grayed and ignores WM_CLOSE;
// one with the action offers Close and still ends only by its actions; WM_CLOSE destroys any
// other window.
TEST_F(WindowRunTest, CloseRequestsAsTheWindowsKindSays) {
  Window(ITYP_FormWindow, "frmMain");
  HITEM bare = Window(ITYP_DialogBox, "dlgBare"), heard = Window(ITYP_DialogBox, "dlgHeard");
  // The action has no Return and does not end the dialog. It only counts, so the dialog must still
  // be there after the close request.
  OnWindow(heard, "KOM_Close", {{0, SET, "nCloses = nCloses + 1"}});
  HITEM main = Var(ITYP_WindowVar, "hMain"), n = Var(ITYP_NumberVar, "n"), m = Var(ITYP_NumberVar, "m"),
        closes = Var(ITYP_NumberVar, "nCloses");
  On("KOM_AppStartup", {{0, SET, "hMain = KorCreateWindow(frmMain, hWndNULL)"},
                        {0, SET, "n = KorModalDialog(dlgBare, hMain)"},
                        {0, SET, "m = KorModalDialog(dlgHeard, hMain)"}});
  std::vector<HITEM> seen;
  std::vector<bool> grayed, alive;
  // Runs inside whichever modal dialog is up. It notes the dialog, how its Close entry looks and
  // whether it survives WM_CLOSE, then ends it with 3 so that the program goes on to the next
  // statement.
  g_probe = [&] {
    HWND dialog = 0;
    for (HWND h : UserWindows())
      if (WindowItem(h) == bare || WindowItem(h) == heard) dialog = h;
    // A probe is queued for a next dialog after every dialog, the last one included. One that
    // finds no dialog up has nothing to do.
    if (!dialog) return;
    seen.push_back(WindowItem(dialog));
    // A small menu plays the part of the window menu. The high word 1 in WM_INITMENUPOPUP says
    // that it is the window menu, and the dialog is expected to set the state of Close in it.
    HMENU system = CreatePopupMenu();
    AppendMenu(system, MF_STRING, SC_CLOSE, "Close");
    SendMessage(dialog, WM_INITMENUPOPUP, (WPARAM)system, MAKELPARAM(0, 1));
    grayed.push_back(GetMenuState(system, SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED);
    DestroyMenu(system);
    SendMessage(dialog, WM_CLOSE, 0, 0);
    alive.push_back(IsWindow(dialog));
    // Neither dialog closes by itself, so without this call the modal loop would not end and Run
    // would not return.
    RunEndModalDialog(dialog, 3, FALSE);
    PostMessage(0, kProbe, 0, 0);   // for the next dialog
  };
  hooks_.processMessage = ProcessWithProbe;
  // Queued before the run, so it is waiting when the first dialog starts to take messages.
  PostMessage(0, kProbe, 0, 0);
  Run();
  g_probe = nullptr;
  EXPECT_TRUE(g_reports.empty());
  EXPECT_EQ(seen, (std::vector<HITEM>{bare, heard}));
  EXPECT_EQ(grayed, (std::vector<bool>{true, false}));
  EXPECT_EQ(alive, (std::vector<bool>{true, true}));
  EXPECT_EQ(Number(closes), "1");
  EXPECT_EQ(Number(n), "3");
  EXPECT_EQ(Number(m), "3");
  HWND form = Handle(main);
  ASSERT_TRUE(IsWindow(form));
  // The main form has no KOM_Close action and is no modal dialog, so the same message that both
  // dialogs survived destroys it.
  SendMessage(form, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(form));
}

// The application's windows torn down from inside a modal dialog's loop: each window's
// KOM_Destroy action asks for the quit, which does not cut the teardown short; afterwards a
// quit unwinds again, and the dialog's call is left with the quit passed on.
TEST_F(WindowRunTest, ATeardownWithAModalDialogUpIsNotCutShortByAQuit) {
  std::vector<HITEM> items = {Window(ITYP_FormWindow, "frmFirst"), Window(ITYP_FormWindow, "frmSecond"),
                              Window(ITYP_DialogBox, "dlgAsk")};
  // Each of the three windows counts its end and then asks for a quit. A quit normally unwinds the
  // action it is called from, which here would leave the remaining windows standing.
  for (HITEM item : items) OnWindow(item, "KOM_Destroy", {{0, SET, "nGone = nGone + 1"}, {0, CALL, "KorQuit()"}});
  HITEM n = Var(ITYP_NumberVar, "n"), gone = Var(ITYP_NumberVar, "nGone");
  Var(ITYP_WindowVar, "hFirst");
  On("KOM_AppStartup", {{0, SET, "hFirst = KorCreateWindow(frmFirst, hWndNULL)"},
                        {0, CALL, "KorCreateWindow(frmSecond, hWndNULL)"},
                        {0, SET, "n = 5"},
                        {0, SET, "n = KorModalDialog(dlgAsk, hFirst)"}});
  // Starts with a count that cannot come from the three windows, so a probe that did not run is
  // noticed.
  size_t left = 99;
  bool unwound = false;
  g_probe = [&] {
    // Called from within the dialog's own loop, so the teardown also destroys the dialog whose
    // modal call is still waiting further down the stack.
    RunDestroyUserWindows();
    left = UserWindows().size();
    // Once the teardown is over, a quit has to unwind again. RunCatch answers -1 when it does,
    // which shows that the protection was lifted.
    unwound = RunCatch([] { KorQuit(); }) == -1;
  };
  hooks_.processMessage = ProcessWithProbe;
  PostMessage(0, kProbe, 0, 0);
  Run();
  g_probe = nullptr;
  EXPECT_TRUE(g_reports.empty());
  EXPECT_EQ(left, 0u);
  EXPECT_EQ(Number(gone), "3");
  EXPECT_TRUE(unwound);   // the guard went with the teardown
  EXPECT_FALSE(RunIsModalTeardown());
  EXPECT_TRUE(RunQuitRequested());
  // The modal call was left by the quit and not by an end value, so its assignment did not run and
  // n keeps 5.
  EXPECT_EQ(Number(n), "5");
}

// The modeless dialogs of an MDI child go with it: minimizing it hides the visible ones,
// restoring it shows exactly those again, and destroying it destroys them all.
TEST_F(WindowRunTest, AnMdiChildsDialogsAreHiddenShownAndDestroyedWithIt) {
  HITEM mdi = Window(ITYP_MDIWindow, "mdi");
  HITEM child = Insert(OutlFindChild(mdi, ITYP_MDIContents, FALSE), ITYP_FormWindow, "frmChild");
  Set(child, ITYP_AutoCreate, "No");
  Window(ITYP_DialogBox, "dlgFree", {{ITYP_DialogType, "Modeless"}});
  OnWindow(mdi, "KOM_User", {{0, SET, "hChild = KorCreateWindow(frmChild, hWndMDI)"}});
  // Creates two dialogs owned by the child form and hides the second. The pair lets the test tell
  // dialogs that were hidden by the minimizing from one that was hidden before.
  OnWindow(child, "KOM_User", {{0, SET, "hShown = KorCreateWindow(dlgFree, hWndForm)"},
                               {0, SET, "hHidden = KorCreateWindow(dlgFree, hWndForm)"},
                               {0, CALL, "KorHideWindow(hHidden)"}});
  HITEM m = Var(ITYP_WindowVar, "hMdi"), c = Var(ITYP_WindowVar, "hChild"), shown = Var(ITYP_WindowVar, "hShown"),
        hidden = Var(ITYP_WindowVar, "hHidden");
  On("KOM_AppStartup", {{0, SET, "hMdi = KorCreateWindow(mdi, hWndNULL)"}});
  Run();
  ASSERT_TRUE(g_reports.empty());
  LONG result = 0;
  // The MDI window's action has to come first, since it creates the child to which the second
  // message is sent.
  RunDispatchAppMessage(&result, Handle(m), KOM_User, 0, 0);
  RunDispatchAppMessage(&result, Handle(c), KOM_User, 0, 0);
  HWND a = Handle(shown), b = Handle(hidden), owner = Handle(c);
  ASSERT_TRUE(IsWindow(a) && IsWindow(b));
  ASSERT_EQ(WobGetDialogOwner(a, nullptr), owner);
  ASSERT_TRUE(IsWindowVisible(a));
  ASSERT_FALSE(IsWindowVisible(b));
  ShowWindow(owner, SW_MINIMIZE);
  EXPECT_FALSE(IsWindowVisible(a));
  EXPECT_FALSE(IsWindowVisible(b));
  // Only the dialogs that the minimizing itself hid come back. The one hidden by the program stays
  // hidden, so the two kinds are told apart while the child is minimized.
  ShowWindow(owner, SW_RESTORE);
  EXPECT_TRUE(IsWindowVisible(a));
  EXPECT_FALSE(IsWindowVisible(b));
  KorDestroyWindowOf(owner);
  EXPECT_FALSE(IsWindow(a));
  EXPECT_FALSE(IsWindow(b));
  // The destruction stops at the child and its dialogs. The MDI window around them stays.
  EXPECT_TRUE(IsWindow(Handle(m)));
}

}  // namespace

namespace {

// A drag from one list box to another: the source is asked whether it may start and hears the
// start, the end and a note of each step; the target hears its entry and the drop. A window
// that is no window of this program hears nothing, and the drop on it is refused.
TEST_F(WindowRunTest, DragAndDropReachTheSourcesAndTargetsActions) {
  HITEM form = Window(ITYP_FormWindow, "frmMain", {{ITYP_WindowWidth, "4.0\""}});
  auto list = [&](const char* name, const char* left) {
    return Child(form, ITYP_ListBox, name,
                 {{ITYP_WindowLeft, left}, {ITYP_WindowTop, "0.1\""}, {ITYP_WindowWidth, "1.2\""}, {ITYP_WindowHeight, "1.0\""}});
  };
  HITEM from = list("lbFrom", "0.1\""), to = list("lbTo", "2.0\"");
  // The list box is asked before a drag may begin with the mouse. Answering TRUE here is what lets
  // the press and the moves below start one.
  OnWindow(from, "KOM_DragCanAutoStart", {{0, ITYP_ReturnStmt, "TRUE"}});
  OnWindow(from, "KOM_DragStart", {{0, SET, "sLog = sLog || 'start '"}});
  // The source is sent a note for each step of the drag. Only the one for the drop is logged, so
  // the log does not depend on how many moves there were.
  OnWindow(from, "KOM_DragNotify", {{0, ITYP_IfStmt, "lParam = KOM_DragDrop"}, {1, SET, "sLog = sLog || 'noted '"}});
  OnWindow(from, "KOM_DragEnd", {{0, SET, "sLog = sLog || 'end '"}});
  OnWindow(to, "KOM_DragEnter", {{0, SET, "sLog = sLog || 'enter '"}});
  OnWindow(to, "KOM_DragDrop", {{0, SET, "sLog = sLog || 'drop '"}});
  HITEM h = Var(ITYP_WindowVar, "hMain"), log = Var(ITYP_StringVar, "sLog");
  On("KOM_AppStartup", {{0, SET, "hMain = KorCreateWindow(frmMain, hWndNULL)"}});
  Run();
  ASSERT_TRUE(g_reports.empty());
  HWND a = Control(h, from), b = Control(h, to);
  ASSERT_TRUE(a && b);
  // Presses at p and holds the button a little longer than a double click takes before moving. Two
  // moves follow, to q and then four pixels further, so the drag is carried on over the target
  // after reaching it. The button stays down; the caller releases it.
  auto drag = [](POINT p, POINT q) {
    TstMouseDown(p.x, p.y);
    TstRunClock(GetDoubleClickTime() + 20);
    for (POINT m : {q, POINT{q.x + 4, q.y + 4}}) {
      TstMouseMove(m.x, m.y);
      TstPump();
    }
  };
  drag(TstClientToScreen(a, 20, 20), TstClientToScreen(b, 20, 20));
  ASSERT_TRUE(FedDragActive());
  EXPECT_TRUE(FedDragCanDrop());
  // The last point the drag moved to: 20 + 4 in both directions.
  POINT q = TstClientToScreen(b, 24, 24);
  TstMouseUp(q.x, q.y);
  TstPump();
  EXPECT_EQ(String(log), "start enter drop noted end ");

  // A window that no outline item stands behind, covering 400 to 480 across and 400 to 460 down,
  // so the points 420 and 424 of the second drag both lie on it.
  HWND foreign = CreateWindow("STATIC", "elsewhere", WS_POPUP | WS_VISIBLE, 400, 400, 80, 60, 0, 0, 0, nullptr);
  ASSERT_TRUE(foreign);
  drag(TstClientToScreen(a, 20, 20), {420, 420});
  ASSERT_TRUE(FedDragActive());
  EXPECT_FALSE(FedDragCanDrop());
  TstMouseUp(424, 424);
  TstPump();
  // The second drag adds only its start and its end. The foreign window hears no entry and no
  // drop, and the source gets no note of a drop.
  EXPECT_EQ(String(log), "start enter drop noted end start end ");
  DestroyWindow(foreign);
}

// A masked field takes typed text through its mask (the engine asks the field's mask), and a
// field the user moves to has its whole text selected.
TEST_F(WindowRunTest, MaskedFieldsTakeTypedTextThroughTheirMask) {
  HITEM form = Window(ITYP_FormWindow, "frmMain");
  HITEM phone = Child(form, ITYP_Field, "dfPhone", {{ITYP_WindowLeft, "=10"}, {ITYP_WindowTop, "=10"}});
  HITEM name = Child(form, ITYP_Field, "dfName", {{ITYP_WindowLeft, "=10"}, {ITYP_WindowTop, "=40"}});
  OwnPicture(phone, ITYP_InputMask, "(999) 999-9999");
  HITEM h = Var(ITYP_WindowVar, "hMain");
  On("KOM_AppStartup", {{0, SET, "hMain = KorCreateWindow(frmMain, hWndNULL)"}});
  Run();
  ASSERT_TRUE(g_reports.empty());
  HWND p = Control(h, phone), n = Control(h, name);
  ASSERT_TRUE(p && n);
  char mask[67] = "";
  BYTE isString = 0;
  ASSERT_TRUE(WobInputMaskHook(p, mask, &isString));
  EXPECT_STREQ(mask, "(999) 999-9999");
  EXPECT_EQ(isString, 1);
  // A field without a mask answers FALSE, which is how the engine knows that it may take the typed
  // text as it is.
  EXPECT_FALSE(WobInputMaskHook(n, mask, &isString));
  SetFocus(p);
  // Only the ten digits are typed. The brackets, the space and the dash of the result are put in
  // by the mask.
  TstType("5551234567");
  EXPECT_EQ(TstWindowText(p), "(555) 123-4567");
  SetWindowText(n, "Smith");
  // Puts the caret behind the second character with nothing selected. A selection of the whole
  // text found later must therefore come from the field receiving the focus.
  SendMessage(n, EM_SETSEL, 2, MAKELPARAM(2, 2));
  SetFocus(n);
  TstPump();
  DWORD sel = (DWORD)SendMessage(n, EM_GETSEL, 0, 0);
  // EM_GETSEL packs the start into the low word and the end into the high word. 0 and 5 cover the
  // five letters of Smith.
  EXPECT_EQ(LOWORD(sel), 0);
  EXPECT_EQ(HIWORD(sel), 5);
}

}  // namespace

namespace {

// A control's action runs in its form: hWndForm is the form and the form's variables are
// reachable.
TEST_F(WindowRunTest, AControlsActionsRunInItsForm) {
  HITEM form = Window(ITYP_FormWindow, "frmMain");
  Insert(OutlFindChild(form, ITYP_FormVariables, FALSE), ITYP_NumberVar, "nClicks");
  HITEM ok = Child(form, ITYP_PushButton, "pbOk", {{ITYP_WindowLeft, "=10"}, {ITYP_WindowTop, "=10"}});
  // nClicks belongs to the form and is named without a qualifier, so the action works only if the
  // form's scope is searched. It is copied to a global variable for the test to read.
  OnWindow(ok, "KOM_Click", {{0, SET, "hSeen = hWndForm"}, {0, SET, "nClicks = nClicks + 1"}, {0, SET, "nSeen = nClicks"}});
  HITEM h = Var(ITYP_WindowVar, "hMain"), seen = Var(ITYP_WindowVar, "hSeen"), n = Var(ITYP_NumberVar, "nSeen");
  On("KOM_AppStartup", {{0, SET, "hMain = KorCreateWindow(frmMain, hWndNULL)"}});
  Run();
  ASSERT_TRUE(g_reports.empty());
  HWND button = Control(h, ok);
  ASSERT_TRUE(button);
  // Two clicks show that the form's variable lives on between the actions: it is 2 after the
  // second one and does not start again.
  for (int i = 0; i < 2; i++) {
    RECT r = TstWindowRect(button);
    TstClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  EXPECT_TRUE(g_reports.empty());
  EXPECT_EQ(Handle(seen), Handle(h));
  EXPECT_EQ(Number(n), "2");
}

// While the application yields with no window let through, its windows' actions hear nothing;
// yielding to all windows lets their messages reach the actions.
HWND g_yieldTarget = 0;
// Used as the yield's pump. It sends a timer message straight to the target window, without the
// queue, each time a running action yields. The check matters for actions that destroy the target
// before they yield.
void SendTimerWhileYielding() {
  if (IsWindow(g_yieldTarget)) SendMessage(g_yieldTarget, WM_TIMER, 4, 0);
}

TEST_F(WindowRunTest, YieldingToNoWindowKeepsMessagesFromTheActions) {
  HITEM form = Window(ITYP_FormWindow, "frmMain");
  OnWindow(form, "KOM_Timer", {{0, SET, "nTimers = nTimers + 1"}});
  std::vector<Line> busy;
  // Yields come every 17th statement: 17 of them yield exactly once, wherever the count stands.
  for (int i = 0; i < 17; i++) busy.push_back({0, SET, "n = n + 1"});
  OnWindow(form, "KOM_User", busy);
  HITEM h = Var(ITYP_WindowVar, "hMain"), timers = Var(ITYP_NumberVar, "nTimers");
  Var(ITYP_NumberVar, "n");
  On("KOM_AppStartup", {{0, SET, "hMain = KorCreateWindow(frmMain, hWndNULL)"}});
  Run();
  ASSERT_TRUE(g_reports.empty());
  g_yieldTarget = Handle(h);
  RunSetYieldPump(SendTimerWhileYielding);
  // The two cases share one counter. With -1 the timer sent during the yield is kept from the
  // action and the count stays 0; with 0 it gets through and the count becomes 1.
  struct {
    LONG yieldWindow;
    const char* timers;
  } const kCases[] = {{-1, "0"}, {0, "1"}};
  for (const auto& c : kCases) {
    RunSetYieldWindow(c.yieldWindow);
    // Runs the 17 statements as an action of the form. They yield once, and the pump sends its
    // timer to the same form while that action is still running.
    SendMessage(g_yieldTarget, KOM_User, 0, 0);
    EXPECT_EQ(Number(timers), c.timers) << c.yieldWindow;
  }
  RunSetYieldPump(nullptr);
  // Puts the setting back to all windows, which the later tests expect of a yield.
  RunSetYieldWindow(0);
  ASSERT_TRUE(g_reports.empty());
}

// The yield skips its pump while the program's queue is known to be quiet: a message that an
// action posts, or a timer that comes due, still reaches the windows at the action's next yield.
void PumpQueue() {
  MSG msg;
  while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) Process(&msg);
}

TEST_F(WindowRunTest, AYieldAfterAQuietQueueStillLetsNewMessagesThrough) {
  HITEM form = Window(ITYP_FormWindow, "frmMain");
  OnWindow(form, "KOM_Timer", {{0, SET, "nTimers = nTimers + 1"}});
  // The counter is cleared at the start of every run, so each case sees only the timers that
  // arrived during its own action.
  std::vector<Line> busy = {{0, SET, "nTimers = 0"},
                            {0, ITYP_IfStmt, "nPost = 1"},
                            {1, CALL, "KorPostMsg( hWndForm, KOM_Timer, 0, 0 )"}};
  // Two yields at least, wherever the count stands.
  for (int i = 0; i < 34; i++) busy.push_back({0, SET, "n = n + 1"});
  busy.push_back({0, SET, "nSeen = nTimers"});
  OnWindow(form, "KOM_User", busy);
  HITEM h = Var(ITYP_WindowVar, "hMain"), seen = Var(ITYP_NumberVar, "nSeen"), post = Var(ITYP_NumberVar, "nPost");
  Var(ITYP_NumberVar, "nTimers");
  Var(ITYP_NumberVar, "n");
  On("KOM_AppStartup", {{0, SET, "hMain = KorCreateWindow(frmMain, hWndNULL)"}});
  Run();
  ASSERT_TRUE(g_reports.empty());
  HWND main = Handle(h);
  // The second argument is the question whether the queue is quiet. With it the yield may leave
  // out the pump, and the test makes sure that it does not do so once something new has arrived.
  RunSetYieldPump(PumpQueue, UserQueueQuiet);
  const struct {
    const char* source;
    bool posts;
    UINT timerMs;
    const char* seen;
  } kCases[] = {{"nothing", false, 0, "0"}, {"posted by the action", true, 0, "1"}, {"a timer come due", false, 50, "1"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.source);
    NumFromLong(Global(post), c.posts ? 1 : 0);
    if (c.timerMs) SetTimer(main, 5, c.timerMs, nullptr);
    // Empties the queue first, so that the action starts with a queue known to be quiet. What is
    // seen afterwards must have come up after that.
    PumpQueue();
    ASSERT_TRUE(UserQueueQuiet());
    // Makes the 50 ms timer due without taking any message, so it can be delivered only by a yield
    // within the action that is sent next.
    KrnAdvanceClock(c.timerMs);
    SendMessage(main, KOM_User, 0, 0);
    EXPECT_EQ(Number(seen), c.seen);
    KillTimer(main, 5);
  }
  RunSetYieldPump(nullptr);
  ASSERT_TRUE(g_reports.empty());
}

// An action that yields while another action destroys its form ends there, quietly: the rest
// would read the fields and variables of a form that is gone. A window that an action destroys
// itself, before its yield, does not end it.
TEST_F(WindowRunTest, AnActionWhoseFormGoesWhileItYieldsEndsThere) {
  HITEM form = Window(ITYP_FormWindow, "frmMain");
  HITEM name = Child(form, ITYP_Field, "dfName");
  // The timer action destroys the form only when nClose is set. It arrives through the yield pump,
  // in the middle of the field's action.
  OnWindow(form, "KOM_Timer", {{0, ITYP_IfStmt, "nClose = 1"}, {1, CALL, "KorDestroyWindow( hWndForm )"}});
  // Yields come every 17th statement: 17 of them yield exactly once, wherever the count stands.
  std::vector<Line> busy;
  for (int i = 0; i < 17; i++) busy.push_back({0, SET, "n = n + 1"});
  std::vector<Line> fieldAction = busy;
  // Comes after the yield and reads the field by name. When the form has gone in the meantime this
  // statement must not run, and sSeen stays empty.
  fieldAction.push_back({0, SET, "sSeen = dfName"});
  OnWindow(name, "KOM_User", fieldAction);
  // Destroys the form first and then goes through the same busy statements. The yield finds the
  // form gone here too, but it did not go while the action was yielding, so the rest still runs.
  std::vector<Line> formAction = {{0, CALL, "KorDestroyWindow( hWndForm )"}};
  formAction.insert(formAction.end(), busy.begin(), busy.end());
  OnWindow(form, "KOM_User", formAction);
  HITEM h = Var(ITYP_WindowVar, "hMain"), seen = Var(ITYP_StringVar, "sSeen"), n = Var(ITYP_NumberVar, "n");
  HITEM close = Var(ITYP_NumberVar, "nClose");
  // A new form and cleared variables for each case, because two of the three cases use their form
  // up.
  On("KOM_User", {{0, SET, "hMain = KorCreateWindow(frmMain, hWndNULL)"}, {0, SET, "sSeen = ''"}, {0, SET, "n = 0"}});
  Run();
  ASSERT_TRUE(g_reports.empty());
  RunSetYieldPump(SendTimerWhileYielding);
  struct {
    const char* what;
    bool close, toField;
    const char* seen;
    bool formStays;
    const char* count;   // the busy statements that ran (nullptr: the yield's place decides)
  } const kCases[] = {
      {"the form stays", false, true, "Ann", true, "17"},
      {"the form goes while the field's action yields", true, true, "", false, nullptr},
      {"the form's own action destroyed it before its yield", false, false, "", false, "17"},
  };
  for (const auto& c : kCases) {
    User();
    HWND main = Handle(h), field = Control(h, name);
    ASSERT_TRUE(IsWindow(main) && field) << c.what;
    SetWindowText(field, "Ann");
    NumFromLong(Global(close), c.close ? 1 : 0);
    g_yieldTarget = main;
    // The first two cases run the field's action, the third the form's own. Where the action runs
    // to its end, n reaches 17; where it is cut off at the yield, the place depends on the running
    // statement count and is not checked.
    SendMessage(c.toField ? field : main, KOM_User, 0, 0);
    EXPECT_TRUE(g_reports.empty()) << c.what;
    EXPECT_EQ(String(seen), c.seen) << c.what;
    EXPECT_EQ(IsWindow(main) != 0, c.formStays) << c.what;
    if (c.count) {
      EXPECT_EQ(Number(n), c.count) << c.what;
    }
    // Only the case in which the form stays has a window left to remove here.
    if (IsWindow(main)) KorDestroyWindowOf(main);
  }
  RunSetYieldPump(nullptr);
}

// A window's destroy action may destroy its window again, or tear the application's windows
// down: the window goes once (its action runs once and is answered TRUE) and the other windows go
// with the teardown.
enum : UINT { kTearDown = WM_USER + 7 };
// The program below names this message by its number, so the assertion keeps that text in step
// with the enum: 1024 + 7 = 1031.
static_assert(kTearDown == 1031);
// Gives an outline action a way to call RunDestroyUserWindows: a message sent to a window of this
// class starts the teardown while the action that sent it is still running.
LRESULT TearDownProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == kTearDown) {
    RunDestroyUserWindows();
    return 1;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

TEST_F(WindowRunTest, DestroyActionsThatDestroyTheirWindowOrTearTheWindowsDown) {
  HITEM form = Window(ITYP_FormWindow, "frmMain");
  // Counts itself first, then tries to destroy the window that is already on its way out. That
  // second call must answer TRUE and must not start the action over again, which the count would
  // show.
  OnWindow(form, "KOM_Destroy", {{0, SET, "nDestroys = nDestroys + 1"},
                                 {0, SET, "bAgain = KorDestroyWindow( hWndForm )"},
                                 {0, ITYP_IfStmt, "nTearDown = 1"},
                                 {1, CALL, "KorSendMsg( hProbe, 1031, 0, 0 )"}});   // kTearDown
  HITEM destroys = Var(ITYP_NumberVar, "nDestroys"), again = Var(ITYP_BooleanVar, "bAgain");
  HITEM tearDown = Var(ITYP_NumberVar, "nTearDown"), probe = Var(ITYP_WindowVar, "hProbe");
  HITEM a = Var(ITYP_WindowVar, "hA"), b = Var(ITYP_WindowVar, "hB");
  On("KOM_User", {{0, SET, "hA = KorCreateWindow(frmMain, hWndNULL)"},
                  {0, SET, "hB = KorCreateWindow(frmMain, hWndNULL)"},
                  {0, SET, "nDestroys = 0"},
                  {0, SET, "bAgain = FALSE"}});
  // The application's KOM_User action creates the two windows and clears the counters, and is run
  // anew for each case below.
  Run();
  ASSERT_TRUE(g_reports.empty());
  WNDCLASS wc = {};
  wc.lpfnWndProc = TearDownProc;
  wc.lpszClassName = "TestTearDown";
  ASSERT_TRUE(RegisterClass(&wc));
  HWND tear = CreateWindow("TestTearDown", "", WS_POPUP, 0, 0, 0, 0, 0, 0, 0, nullptr);
  ASSERT_TRUE(tear);
  // The probe window is made by the test, so its handle is written into the program's variable
  // directly.
  SetWord(Global(probe), 0, tear);
  // In the first case only the window that is asked to go counts its end, which makes 1. In the
  // second the teardown takes the other window as well, each of them once, which makes 2.
  struct {
    const char* what;
    int tearDown;
    bool otherStays;
    const char* destroys;
  } const kCases[] = {
      {"its own window again", 0, true, "1"},
      {"a teardown from the destroy action", 1, false, "2"},
  };
  for (const auto& c : kCases) {
    User();
    HWND first = Handle(a), other = Handle(b);
    ASSERT_TRUE(IsWindow(first) && IsWindow(other)) << c.what;
    NumFromLong(Global(tearDown), c.tearDown);
    EXPECT_TRUE(KorDestroyWindowOf(first)) << c.what;
    EXPECT_TRUE(g_reports.empty()) << c.what;
    EXPECT_FALSE(IsWindow(first)) << c.what;
    EXPECT_EQ(IsWindow(other) != 0, c.otherStays) << c.what;
    EXPECT_EQ(Number(destroys), c.destroys) << c.what;
    EXPECT_EQ(Number(again), "1") << c.what;
    // The mark for the window being destroyed must be clear again after both ways, or a later
    // destruction could be mistaken for a nested one.
    EXPECT_EQ(WobDestroyingWindow(), (HWND)0) << c.what;
    NumFromLong(Global(tearDown), 0);
    if (IsWindow(other)) KorDestroyWindowOf(other);
  }
  DestroyWindow(tear);
}

// A form destroyed while one of its fields awaits validation drops that validation: the field's
// KOM_Validate does not run while the form goes and its destroy action moves the focus to
// another form's field.
TEST_F(WindowRunTest, DestroyingAFormDropsItsFieldsPendingValidation) {
  HITEM form = Window(ITYP_FormWindow, "frmMain");
  HITEM name = Child(form, ITYP_Field, "dfName", {{ITYP_WindowLeft, "=10"}, {ITYP_WindowTop, "=10"}});
  // Would count itself and refuse the text if it ran, and a refusal could pull the focus back to a
  // field whose form is disappearing.
  OnWindow(name, "KOM_Validate", {{0, SET, "nValidations = nValidations + 1"}, {0, ITYP_ReturnStmt, "0"}});
  // Moves the focus away while the form is going. Leaving an edited field is just what normally
  // starts its validation.
  OnWindow(form, "KOM_Destroy", {{0, SET, "bFocused = KorSetFocus( frmOther.dfCity )"}});
  HITEM other = Window(ITYP_FormWindow, "frmOther");
  HITEM city = Child(other, ITYP_Field, "dfCity", {{ITYP_WindowLeft, "=10"}, {ITYP_WindowTop, "=10"}});
  HITEM h = Var(ITYP_WindowVar, "hMain"), o = Var(ITYP_WindowVar, "hOther");
  HITEM validations = Var(ITYP_NumberVar, "nValidations");
  Var(ITYP_BooleanVar, "bFocused");
  // The other form is created first, so its field exists before the form that is to be destroyed.
  On("KOM_AppStartup", {{0, SET, "hOther = KorCreateWindow(frmOther, hWndNULL)"},
                        {0, SET, "hMain = KorCreateWindow(frmMain, hWndNULL)"}});
  Run();
  ASSERT_TRUE(g_reports.empty());
  HWND main = Handle(h), field = Control(h, name), cityField = Control(o, city);
  ASSERT_TRUE(main && field && cityField);
  SetFocus(field);
  // Typing makes the field edited, and the check below confirms that the engine has it down for
  // validation. Without that state the test would prove nothing.
  TstType("Ann");
  LONG value = 0;
  ASSERT_EQ(FedGetValidateField(&value), field);   // edited: it awaits validation
  EXPECT_TRUE(KorDestroyWindowOf(main));
  EXPECT_FALSE(IsWindow(main));
  EXPECT_EQ(Number(validations), "0");
  // The destroy action's choice of focus holds after the form is gone: the focus is not taken back
  // and not lost.
  EXPECT_EQ(GetFocus(), cityField);
  EXPECT_TRUE(g_reports.empty());
}

// The program's list of modeless windows holds the run-mode top-level windows while they are
// up and not minimized.
std::vector<HWND> g_modeless;
// Adds a window only once, however often it is announced, so a count of 1 below means that it is
// listed and not how often it was reported.
void AddModeless(HWND h) {
  if (std::find(g_modeless.begin(), g_modeless.end(), h) == g_modeless.end()) g_modeless.push_back(h);
}
// Removing a window that is not on the list changes nothing, so the order and number of the calls
// do not matter.
void RemoveModeless(HWND h) { std::erase(g_modeless, h); }

TEST_F(WindowRunTest, RunModeWindowsAreOnTheModelessListWhileUp) {
  Window(ITYP_FormWindow, "frmMain");
  Window(ITYP_FormWindow, "frmOther");
  HITEM main = Var(ITYP_WindowVar, "hMain"), other = Var(ITYP_WindowVar, "hOther");
  On("KOM_AppStartup", {{0, SET, "hMain = KorCreateWindow(frmMain, hWndNULL)"},
                        {0, SET, "hOther = KorCreateWindow(frmOther, hWndNULL)"}});
  g_modeless.clear();
  // Set before the run, so that the creation of both windows is already heard.
  WobSetModelessHooks(AddModeless, RemoveModeless);
  Run();
  ASSERT_TRUE(g_reports.empty());
  HWND m = Handle(main), o = Handle(other);
  auto listed = [](HWND h) { return std::count(g_modeless.begin(), g_modeless.end(), h); };
  EXPECT_EQ(listed(m), 1);
  EXPECT_EQ(listed(o), 1);
  // Minimizing takes the window off the list and restoring it puts it back, although the window
  // exists all the time.
  ShowWindow(m, SW_MINIMIZE);
  EXPECT_EQ(listed(m), 0);
  ShowWindow(m, SW_RESTORE);
  EXPECT_EQ(listed(m), 1);
  DestroyWindow(o);
  EXPECT_EQ(listed(o), 0);
  // The hooks are functions of this test file, so they are taken back before other tests create
  // windows.
  WobSetModelessHooks(nullptr, nullptr);
}

// The application's "bStaticsAsWindows" decides whether a form's labels are windows of their own.
TEST_F(WindowRunTest, TheApplicationsStaticsAsWindowsSettingGivesLabelsWindows) {
  HITEM form = Window(ITYP_FormWindow, "frmMain");
  Child(form, ITYP_BkgdText, "Amount:");
  HITEM windowless = Var(ITYP_WindowVar, "hWindowless"), windowed = Var(ITYP_WindowVar, "hWindowed");
  // The first form is created without the setting and the second after it, so both kinds of label
  // can be compared in one run.
  On("KOM_AppStartup", {{0, SET, "hWindowless = KorCreateWindow(frmMain, hWndNULL)"}});
  On("KOM_User", {{0, SET, "bStaticsAsWindows = TRUE"}, {0, SET, "hWindowed = KorCreateWindow(frmMain, hWndNULL)"}});
  Run();
  User();
  ASSERT_TRUE(g_reports.empty());
  ASSERT_TRUE(IsWindow(Handle(windowless)) && IsWindow(Handle(windowed)));
  // The label is drawn by the form itself in this case. Since it is the form's only item, the form
  // has no child window at all.
  EXPECT_EQ(GetWindow(Handle(windowless), GW_CHILD), (HWND)0);
  HWND label = GetWindow(Handle(windowed), GW_CHILD);
  ASSERT_NE(label, (HWND)0);
  EXPECT_EQ(WobGetObjType(label), kObjBkText);
}

// A label of the default height (lower than a line of its font) shows its whole text on the
// run-time form, windowless or as a window of its own: the ink of its lower rows (the mnemonic's
// underline among them) is there.
TEST_F(WindowRunTest, ADefaultHeightLabelShowsItsWholeLine) {
  HITEM form = Window(ITYP_FormWindow, "frmMain");
  Child(form, ITYP_BkgdText, "&Amount:", {{ITYP_WindowLeft, "=10"}, {ITYP_WindowTop, "=10"}});
  HITEM windowless = Var(ITYP_WindowVar, "hWindowless"), windowed = Var(ITYP_WindowVar, "hWindowed");
  On("KOM_AppStartup", {{0, SET, "hWindowless = KorCreateWindow(frmMain, hWndNULL)"}});
  On("KOM_User", {{0, SET, "hWindowed = KorCreateWindow(frmMain, hWndNULL)"}});
  Run();
  // Answers the question about windows for labels from C++ instead of from the program's variable.
  // It covers only the second form, which User creates; the first was made during Run.
  WobSetStaticsAsWindowsReader([]() -> BOOL { return TRUE; });
  User();
  WobSetStaticsAsWindowsReader(nullptr);
  ASSERT_TRUE(g_reports.empty());
  for (HITEM var : {windowless, windowed}) {
    SCOPED_TRACE(var == windowed ? "window" : "windowless");
    HWND h = Handle(var);
    ASSERT_TRUE(IsWindow(h));
    RECT label = {0, 0, 0, 0};
    // A label with a window is measured from that window. One without has to be looked up in the
    // form's own records, because there is no handle to ask.
    if (var == windowed) {
      HWND w = GetWindow(h, GW_CHILD);
      ASSERT_EQ(WobGetObjType(w), kObjBkText);
      WobGetRectInParent(w, &label);
    } else {
      // Walks the form's windowless items and copies the rectangle of the label. The callback
      // captures nothing, so the place for the result is passed along as its data.
      FedWalkStatics(h, [](HWND, const BYTE* r, const RECT* rc, void* data) -> BOOL {
        if (GetWord(r, fsrKind) == kObjBkText) *(RECT*)data = *rc;
        return TRUE;
      }, &label, FALSE);
    }
    // Measures a line in the form's own font. The old font is selected back before the device
    // context is released.
    HDC hdc = GetDC(h);
    HGDIOBJ old = SelectObject(hdc, (HFONT)SendMessage(h, WM_GETFONT, 0, 0));
    TEXTMETRIC tm;
    GetTextMetrics(hdc, &tm);
    SelectObject(hdc, old);
    ReleaseDC(h, hdc);
    SIZE cs = WobFormCharSize(h);
    // The default height of a label is 100 thousandths of an inch. In pixels this is where the
    // text would be cut off if that height were taken literally.
    int cut = WobUnitsToPixels(100, cs, TRUE);
    ASSERT_LT(cut, tm.tmHeight);   // the default height is less than a line
    EXPECT_GE(label.bottom - label.top, tm.tmHeight);
    // Both forms are up at the same time and the pixels are read from the screen, so the form
    // being looked at has to lie on top.
    SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    RedrawWindow(h, nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    TstPump();
    // Two pixels to the right of the label, where no text is drawn, gives the background colour
    // that the ink is told apart from.
    POINT right = TstClientToScreen(h, label.right + 2, label.top);
    COLORREF back = TstScreenPixel(right.x, right.y);
    // Counts the rows between two offsets from the label's top that hold at least one pixel other
    // than the background. The inner loop stops at the first such pixel, so a row counts once
    // however much ink it has.
    auto inkRows = [&](int from, int to) {
      int n = 0;
      for (int y = label.top + from; y < label.top + to; y++)
        for (int x = label.left; x < label.right; x++) {
          POINT p = TstClientToScreen(h, x, y);
          if (TstScreenPixel(p.x, p.y) != back) {
            n++;
            break;
          }
        }
      return n;
    };
    // The rows above the cut show that the label was drawn at all, and the rows from the cut to
    // the full line height show that its lower part was not lost.
    EXPECT_GT(inkRows(0, cut), 0);
    EXPECT_GE(inkRows(cut, tm.tmHeight), 2);   // the glyphs' feet and the underline
  }
}

}  // namespace
