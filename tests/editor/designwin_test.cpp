// The design windows of an opened application: made on load (not in batch mode), gone with the
// outline, the selection's top-level window, the designer's arrange commands through the
// frame's menu, and the outline built-ins that drive the designer on its windows.
#include <gtest/gtest.h>

#include <string>

#include "builtins/args.h"
#include "builtins/table.h"
#include "editor/designwin.h"
#include "editor/edc.h"
#include "editor/oed.h"
#include "editor/status.h"
#include "editor/view.h"
#include "fed/designer.h"
#include "fed/designops.h"
#include "fed/fed.h"
#include "fed/wob.h"
#include "fed/wspec.h"
#include "outline/doc.h"
#include "outline/indoc.h"
#include "outline/itype.h"
#include "outline/select.h"
#include "outline/tree.h"
#include "platform/vantor/number.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/menu/menu.h"
#include "platform/win/testing/testing.h"
#include "platform/win/user/user.h"
#include "resources/fdxids.h"
#include "shell/msgbox.h"
#include "shell/prefs.h"
#include "tests/editor/items.h"
#include "tests/editor/started.h"

namespace {

// The IDE started on NewApp, then the sample opened as File Open does.
class DesignWindows : public StartedIde {
 protected:
  void Start(const char* sample) {
    std::string app = std::string(FDX_SOURCE_DIR) + "/samples/" + sample;
    ASSERT_EQ(OedFileOpen(app.c_str(), 0, 0), 1);
    TstPump();
  }
  HWND WindowOf(HITEM item) { return FedFindItemWindow(DocGetCurrent(), nullptr, item); }
};

BOOL Modified() { return (GetWord(DocCurRecord(), drOutlineFlags) & DOCF_MODIFIED) != 0; }
void ClearModified() { SetWord(DocCurRecord(), drOutlineFlags, GetWord(DocCurRecord(), drOutlineFlags) & ~DOCF_MODIFIED); }
WORD FormFlags(HWND form) { return WobSetFormFlags(form, 0, TRUE); }

BOOL Grayed(HMENU menu, UINT id) { return (GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED) != 0; }

}  // namespace

TEST_F(DesignWindows, OpeningMakesThemAndAnotherOutlineTakesThemAway) {
  Start("forms.apt");
  HITEM form = FindByValue(ITYP_FormWindow, "frmCustomer");
  ASSERT_NE(form, 0u);
  HWND w = WindowOf(form);
  ASSERT_TRUE(w && IsWindow(w));
  EXPECT_TRUE(IsWindowVisible(w));
  EXPECT_FALSE(WobIsRunMode(w));
  // Its controls came with it.
  HITEM name = FindByValue(ITYP_Field, "dfName");
  ASSERT_NE(name, 0u);
  EXPECT_TRUE(IsWindow(WindowOf(name)));
  EXPECT_EQ(GetParent(WindowOf(name)), w);

  // The selection's top-level window: from a control, from the form's own attribute; none from
  // an item outside every window.
  // The form has its accessories on: the controls' parent is the client pane inside the frame.
  ASSERT_TRUE(WobIsClientPane(w));
  HWND frame = GetParent(w);
  EdcSelectItem(name, TRUE, TRUE, TRUE, 0);
  EXPECT_EQ(OedSelectedTopWindow(), frame);
  EdcSelectItem(OutlFindChild(form, ITYP_FormContents, FALSE), TRUE, TRUE, TRUE, 0);
  EXPECT_EQ(OedSelectedTopWindow(), frame);
  EdcSelectItem(OutlFindChild(OutlFindChild(OutlDocRoot(), ITYP_Application, FALSE), ITYP_Libraries, FALSE),
                TRUE, TRUE, TRUE, 0);
  EXPECT_EQ(OedSelectedTopWindow(), (HWND)0);

  // Batch mode makes none; destroying leaves none behind.
  OedDestroyDesignWindows();
  EXPECT_FALSE(IsWindow(w));
  EXPECT_EQ(WindowOf(form), (HWND)0);
  EdcSetBatchMode(TRUE);
  EXPECT_TRUE(OedCreateDesignWindows());
  EXPECT_EQ(WindowOf(form), (HWND)0);
  EdcSetBatchMode(FALSE);
  EXPECT_TRUE(OedCreateDesignWindows());
  w = WindowOf(form);
  ASSERT_TRUE(w && IsWindow(w));

  // New drops the outline: its design windows go first (nothing left bound to freed items; a
  // handle may be used again by a window of the new outline).
  EXPECT_EQ(TstWindowText(GetParent(w)), "Customer");
  ClearModified();
  OedCommand(OedFrameWindow(), IDM_NEW, 0);
  TstPump();
  EXPECT_TRUE(!IsWindow(w) || TstWindowText(w) != "Customer");
  EXPECT_EQ(FindByValue(ITYP_FormWindow, "frmCustomer"), 0u);
}

TEST_F(DesignWindows, ArrangeCommandsWorkOnTheDesignersSelectionAndGrayWithoutOne) {
  Start("forms.apt");
  HWND form = WindowOf(FindByValue(ITYP_FormWindow, "frmCustomer"));
  HWND name = WindowOf(FindByValue(ITYP_Field, "dfName"));
  HWND city = WindowOf(FindByValue(ITYP_Field, "dfCity"));
  ASSERT_TRUE(form && name && city);
  HMENU menu = GetMenu(OedFrameWindow());
  ASSERT_NE(menu, (HMENU)0);
  // Nothing selected in the designer: Align to Grid and the align entries are gray and do nothing.
  SendMessage(OedFrameWindow(), WM_INITMENU, (WPARAM)menu, 0);
  EXPECT_TRUE(Grayed(menu, IDM_ALIGNGRID));
  RECT before;
  FedObjectRect(city, &before);
  OedCommand(OedFrameWindow(), IDM_ALIGNLEFT + 3, 0);   // Align Top
  RECT r;
  FedObjectRect(city, &r);
  EXPECT_EQ(r.top, before.top);

  // Two fields selected, dfName the anchor: Align Top moves dfCity up to it (Grid off, so
  // that it lands on the anchor's top and not the nearest grid line).
  if (PrfGetInt(IDS_KEY_GRID)) OedCommand(OedFrameWindow(), IDM_GRID, 0);
  FedClickSelect(name, FALSE);
  FedClickSelect(city, TRUE);
  SendMessage(OedFrameWindow(), WM_INITMENU, (WPARAM)menu, 0);
  EXPECT_FALSE(Grayed(menu, IDM_ALIGNGRID));
  EXPECT_TRUE(OedIsCommandBuilt(IDM_ALIGNLEFT));
  RECT anchor;
  FedObjectRect(name, &anchor);
  ASSERT_NE(anchor.top, before.top);
  OedCommand(OedFrameWindow(), IDM_ALIGNLEFT + 3, 0);
  FedObjectRect(city, &r);
  RECT after;
  FedObjectRect(name, &after);
  EXPECT_EQ(r.top, anchor.top);
  EXPECT_EQ(after.top, anchor.top);
  EXPECT_TRUE(Modified());
}

TEST_F(DesignWindows, GridAndShowGridTurnOverTheSettingAndTheDesignWindows) {
  Start("forms.apt");
  HWND form = WindowOf(FindByValue(ITYP_FormWindow, "frmCustomer"));
  ASSERT_TRUE(form);
  for (UINT command : {IDM_GRID, IDM_SHOWGRID}) {
    UINT key = command == IDM_GRID ? IDS_KEY_GRID : IDS_KEY_GRIDSHOW;
    WORD flag = command == IDM_GRID ? WFF_SNAP : WFF_GRID;
    BOOL was = PrfGetInt(key) != 0;
    EXPECT_EQ((FormFlags(form) & flag) != 0, was) << command;
    OedCommand(OedFrameWindow(), command, 0);
    EXPECT_EQ(PrfGetInt(key) != 0, !was) << command;
    EXPECT_EQ((FormFlags(form) & flag) != 0, !was) << command;
  }
}

TEST_F(DesignWindows, DrawEntriesPickTheDesignersToolAndCarryItsCheckMark) {
  Start("forms.apt");
  HWND frame = OedFrameWindow();
  HMENU menu = GetMenu(frame);
  ASSERT_NE(menu, (HMENU)0);
  auto checked = [&](UINT id) { return (GetMenuState(menu, id, MF_BYCOMMAND) & MF_CHECKED) != 0; };
  // Data Field, then the Lumora child window: the tool and its kind; one check mark.
  OedCommand(frame, 204, 0);
  EXPECT_EQ(FedCurrentTool(), (WORD)ITYP_Field);
  EXPECT_EQ(FedCurrentToolParam(), (WORD)ITYP_Field);
  EXPECT_TRUE(checked(204));
  OedCommand(frame, 473, 0);
  EXPECT_EQ(FedCurrentTool(), (WORD)ITYP_LumoraChildTable);
  EXPECT_EQ(FedCurrentToolParam(), (WORD)ITYP_ChildTable);
  EXPECT_TRUE(checked(473));
  EXPECT_FALSE(checked(204));
  // The menu's state follows a tool picked elsewhere.
  FedSelectTool(kObjToolPointer, kObjToolPointer, FALSE);
  SendMessage(frame, WM_INITMENU, (WPARAM)menu, 0);
  EXPECT_TRUE(checked(223));
  EXPECT_FALSE(checked(473));
  EXPECT_FALSE(Grayed(menu, 206));
  // ... and carries its check mark at once, without the menu being opened.
  FedSelectTool(kObjPush, kObjPush, FALSE);
  EXPECT_TRUE(checked(200 + kObjPush));
  EXPECT_FALSE(checked(223));
  FedSelectTool(kObjToolPointer, kObjToolPointer, FALSE);
  EXPECT_TRUE(checked(223));
  EXPECT_FALSE(checked(200 + kObjPush));
  // While the tab order is being set the tool stays.
  FedSetStateFlags(FDS_TABORDER, TRUE);
  OedCommand(frame, 206, 0);
  EXPECT_EQ(FedCurrentTool(), (WORD)kObjToolPointer);
  FedSetStateFlags(FDS_TABORDER, FALSE);
}

namespace {

// The built-ins as application code calls them; numbers go as the number form.
struct Num {
  explicit Num(LONG v) { NumFromLong(b, v); }
  BYTE b[NUM_SIZE];
};
template <typename F>
F* Builtin(int n) {
  return KrnProcAs<F>(KorBuiltinTable()[n - 1]);
}
std::vector<UINT> g_heard;
LRESULT CALLBACK Notified(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg >= 0x2000 && msg < 0x2100) {
    g_heard.push_back(msg);
    return 77;
  }
  return DefWindowProc(h, msg, w, l);
}

}  // namespace

// The designer's built-ins on the design windows of forms.apt: a design window made for a form of
// another outline, recorded with its notify window and refused a second time (and for an item
// whose window is open); the tool, its lock and the form flags; aligning the designer's
// selection; the Tab Order box; the selection driven from the outline.
TEST_F(DesignWindows, OutlineBuiltinsDriveTheDesignerOnItsWindows) {
  Start("forms.apt");
  HWND current = (HWND)DocGetCurrent();
  HITEM formItem = FindByValue(ITYP_FormWindow, "frmCustomer"), nameItem = FindByValue(ITYP_Field, "dfName");
  HWND form = WindowOf(formItem), name = WindowOf(nameItem), city = WindowOf(FindByValue(ITYP_Field, "dfCity"));
  ASSERT_TRUE(form && name && city);
  auto create = Builtin<HWND(HWND, DWORD, HWND, HWND)>(479);
  EXPECT_EQ(create(current, formItem, 0, 0), (HWND)0);

  WNDCLASS wc = {};
  wc.lpfnWndProc = Notified;
  wc.hInstance = KrnProgramInstance();
  wc.lpszClassName = "DesignNotify";
  RegisterClass(&wc);
  HWND notify = CreateWindow("DesignNotify", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
  g_heard.clear();
  HWND other = Builtin<HWND(HSTRING)>(271)(KorNewString(std::string(FDX_SOURCE_DIR) + "/samples/windows.apt"));
  ASSERT_NE(other, (HWND)0);
  HITEM otherForm = OutlFindChildInDoc((HOUTLINE)other, OutlGetFirstChildRawInDoc((HOUTLINE)other, DocInOutline(
                                           (HOUTLINE)other, [] { return OutlDocRoot(); })), ITYP_FormWindow, FALSE);
  ASSERT_NE(otherForm, 0u);
  HWND made = create(other, otherForm, 0, notify);
  ASSERT_TRUE(made && IsWindow(made));
  EXPECT_FALSE(WobIsRunMode(made));
  EXPECT_EQ(Builtin<HWND(HWND)>(495)(made), other);
  EXPECT_EQ(Builtin<DWORD(HWND)>(494)(made), otherForm);
  EXPECT_EQ(Builtin<HWND(HWND, DWORD)>(496)(other, otherForm), made);
  EXPECT_EQ(create(other, otherForm, 0, notify), (HWND)0);
  EXPECT_EQ(RunSendTableMessage(made, FDN_CREATING, 0, 0, 0), 77);
  EXPECT_EQ(g_heard, std::vector<UINT>{FDN_CREATING});
  EXPECT_TRUE(Builtin<BOOL(HWND)>(272)(other));
  EXPECT_FALSE(IsWindow(made));
  DestroyWindow(notify);

  // The tool and its lock, the form's flags.
  EXPECT_TRUE(Builtin<BOOL(HWND, const BYTE*)>(482)(form, Num(ITYP_PushButton).b));
  EXPECT_EQ(FedCurrentTool(), (WORD)ITYP_PushButton);
  BYTE tool[NUM_SIZE];
  Builtin<BYTE*(HWND, BYTE*)>(483)(form, tool);
  EXPECT_EQ(NumToLong(tool), ITYP_PushButton);
  Builtin<BOOL(HWND, const BYTE*)>(482)(form, Num(kObjToolPointer).b);
  for (BOOL lock : {TRUE, FALSE}) {
    EXPECT_TRUE(Builtin<BOOL(HWND, BOOL)>(497)(form, lock));
    EXPECT_EQ(Builtin<BOOL(HWND)>(501)(form), lock);
  }
  BOOL grid = (FormFlags(form) & WFF_GRID) != 0;
  EXPECT_TRUE(Builtin<BOOL(HWND, const BYTE*, BOOL)>(480)(form, Num(WFF_GRID).b, !grid));
  EXPECT_EQ(Builtin<BOOL(HWND, const BYTE*)>(481)(form, Num(WFF_GRID).b), !grid);
  Builtin<BOOL(HWND, const BYTE*, BOOL)>(480)(form, Num(WFF_GRID).b, grid);

  // Selecting from the outline selects the design window too, toggling adds another, and
  // deselecting takes the item and its window away.
  HITEM cityItem = FindByValue(ITYP_Field, "dfCity");
  auto change = Builtin<BOOL(HWND, DWORD, BOOL, BOOL, BOOL)>(500);
  auto marked = Builtin<BOOL(HWND, DWORD)>(499);
  EXPECT_TRUE(change(current, nameItem, TRUE, TRUE, TRUE));
  EXPECT_TRUE(marked(current, nameItem));
  EXPECT_TRUE(WobIsSelected(name));
  EXPECT_FALSE(WobIsSelected(city));
  EXPECT_TRUE(change(current, cityItem, TRUE, FALSE, FALSE));
  EXPECT_EQ(Builtin<DWORD(HWND)>(508)(current), nameItem);
  EXPECT_EQ(Builtin<DWORD(HWND, DWORD)>(509)(current, nameItem), cityItem);
  EXPECT_TRUE(WobIsSelected(city));
  EXPECT_TRUE(change(current, nameItem, FALSE, FALSE, FALSE));
  EXPECT_FALSE(marked(current, nameItem));
  EXPECT_FALSE(WobIsSelected(name));
  EXPECT_TRUE(marked(current, cityItem));
  EXPECT_TRUE(change(current, 0, TRUE, TRUE, FALSE));   // no item: nothing stays selected
  EXPECT_FALSE(marked(current, cityItem));
  EXPECT_FALSE(WobIsSelected(city));

  // Align Top: refused without a selection, then dfCity goes up to dfName (the anchor).
  const int alignTop = FedArrangeCommandCode(IDM_ALIGNLEFT + 3);
  auto canAlign = Builtin<BOOL(HWND, const BYTE*)>(484), align = Builtin<BOOL(HWND, const BYTE*)>(485);
  EXPECT_FALSE(canAlign(form, Num(alignTop).b));
  EXPECT_FALSE(align(form, Num(alignTop).b));
  if (PrfGetInt(IDS_KEY_GRID)) OedCommand(OedFrameWindow(), IDM_GRID, 0);
  FedClickSelect(name, FALSE);
  FedClickSelect(city, TRUE);
  EXPECT_TRUE(canAlign(form, Num(alignTop).b));
  EXPECT_TRUE(align(form, Num(alignTop).b));
  RECT a, b;
  FedObjectRect(name, &a);
  FedObjectRect(city, &b);
  EXPECT_EQ(b.top, a.top);

  // The Tab Order box, with the caption given.
  HWND box = Builtin<HWND(HWND, HSTRING)>(490)(form, KorNewString("Order of the fields"));
  ASSERT_TRUE(box && IsWindow(box));
  char caption[64] = "";
  GetWindowText(box, caption, sizeof caption);
  EXPECT_STREQ(caption, "Order of the fields");
  SendMessage(box, WM_CLOSE, 0, 0);
  TstPump();

}
