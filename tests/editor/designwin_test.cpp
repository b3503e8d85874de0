// The design windows of an opened application: made on load (not in batch mode), gone with the
// outline, the selection's top-level window, the designer's arrange commands through the
// frame's menu, and the outline built-ins that drive the designer on its windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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
#include "outline/transfer.h"
#include "outline/tree.h"
#include "platform/vantor/number.h"
#include "platform/win/controls/controls.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/kernel/resource.h"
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

// The top-level design windows of the samples come up behind the frame, each still reaching
// past it: some point of the screen shows the window itself (or a child of it).
TEST_F(DesignWindows, TheSamplesTopLevelWindowsShowBesideTheFrame) {
  const struct {
    const char* sample;
    WORD type;
    const char* name;
  } kCases[] = {
      {"table.apt", ITYP_TableWindow, "tblOrders"},
      {"lumora.apt", ITYP_LumoraTableWindow, "tblOrders"},
      {"lumora.apt", ITYP_LumoraTableWindow, "tblLines"},
  };
  RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.sample) + " " + c.name);
    Start(c.sample);
    HITEM item = FindByValue(c.type, c.name);
    ASSERT_NE(item, 0u);
    HWND w = WindowOf(item);
    ASSERT_TRUE(w && IsWindow(w));
    EXPECT_TRUE(IsWindowVisible(w));
    RECT rc;
    GetWindowRect(w, &rc);
    IntersectRect(&rc, &rc, &screen);
    bool shows = false;
    for (int y = rc.top; y < rc.bottom && !shows; y += 4)
      for (int x = rc.left; x < rc.right && !shows; x += 4) {
        HWND at = WindowFromPoint(POINT{x, y});
        shows = at == w || IsChild(w, at);
      }
    EXPECT_TRUE(shows) << "the frame covers the whole window";
  }
}

// A child's rectangle in its parent's client coordinates, and a drop-down's list rectangle.
TEST_F(DesignWindows, ChildRectanglesAreInTheParentsClientCoordinates) {
  HWND parent = CreateWindowEx(0, "static", "", WS_POPUP | WS_CAPTION | WS_VISIBLE, 40, 50, 300, 200, 0, 0,
                               KrnProgramInstance(), nullptr);
  HWND combo = CreateWindowEx(0, "combobox", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 12, 20, 100, 90, parent,
                              (HMENU)5, KrnProgramInstance(), nullptr);
  ASSERT_TRUE(parent && combo);
  RECT face = {}, dropped = {};
  ASSERT_TRUE(OedGetChildRect(combo, FALSE, &face));
  ASSERT_TRUE(OedGetChildRect(combo, TRUE, &dropped));
  RECT screen = TstWindowRect(combo);
  EXPECT_EQ(face.left, 12);
  EXPECT_EQ(face.top, 20);
  EXPECT_EQ(face.right - face.left, screen.right - screen.left);
  EXPECT_EQ(face.bottom - face.top, screen.bottom - screen.top);
  EXPECT_EQ(dropped.left, 12);
  EXPECT_EQ(dropped.top, 20);
  EXPECT_GT(dropped.bottom, face.bottom) << "the list hangs below the face";
  DestroyWindow(parent);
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

namespace {

// Three overlapping frames drawn on frmCustomer with the Frame tool, told apart by where they lie
// (A leftmost): appended to the form's contents in the order A, B, C.
class FrontBack : public DesignWindows {
 protected:
  void TearDown() override {
    DocTransferSetPasteLimit(-1);
    DesignWindows::TearDown();
  }
  void Draw() {
    Start("forms.apt");
    formItem_ = FindByValue(ITYP_FormWindow, "frmCustomer");
    form_ = WindowOf(formItem_);
    ASSERT_TRUE(form_);
    contents_ = OutlFindChild(formItem_, ITYP_FormContents, FALSE);
    FedSelectTool(ITYP_Frame, ItypWindowKind(ITYP_Frame), TRUE);
    for (int i = 0; i < 3; i++) {
      RECT r = {20 + 40 * i, 100 + 10 * i, 120 + 40 * i, 160 + 10 * i};
      ASSERT_TRUE(FedCreateItemHook(form_, 0, &r)) << i;
    }
    FedSelectTool(kObjToolPointer, 0, TRUE);
    ASSERT_EQ(Order(), "ABC");
    Boxes().clear();
  }
  // The frames of the contents in their order, each by its window's place.
  std::string Order() {
    std::string out;
    for (HITEM c = OutlGetFirstChild(contents_); c; c = OutlGetNextSibling(c)) {
      if (OutlItemType(c) != ITYP_Frame) continue;
      HWND w = WindowOf(c);
      RECT r{};
      if (!w || OutlGetParent(c) != contents_ || !FedObjectRect(w, &r)) return out + "?";
      out += (char)('A' + (r.left - 20) / 40);
    }
    return out;
  }
  HITEM Frame(char name) {
    for (HITEM c = OutlGetFirstChild(contents_); c; c = OutlGetNextSibling(c)) {
      RECT r{};
      if (OutlItemType(c) == ITYP_Frame && FedObjectRect(WindowOf(c), &r) && (char)('A' + (r.left - 20) / 40) == name)
        return c;
    }
    return 0;
  }
  // The frames' windows from the top of the form's z-order down.
  std::string Stacking() {
    std::string out;
    for (HWND w = GetWindow(form_, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
      for (char n : {'A', 'B', 'C'})
        if (WindowOf(Frame(n)) == w) out += n;
    return out;
  }
  void Select(std::initializer_list<HITEM> items) {
    BOOL first = TRUE;
    for (HITEM i : items) {
      EdcSelectItem(i, TRUE, TRUE, first, 0);
      FedFollowItemSelection(DocGetCurrent(), i);
      first = FALSE;
    }
  }
  BOOL Gray(UINT id) {
    HMENU menu = GetMenu(OedFrameWindow());
    SendMessage(OedFrameWindow(), WM_INITMENU, (WPARAM)menu, 0);
    return (GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED) != 0;
  }
  HITEM formItem_ = 0, contents_ = 0;
  HWND form_ = 0;
};

std::string BoxText(UINT id) {
  char buf[256] = "";
  LoadString(KrnProgramInstance(), id, buf, sizeof buf);
  return buf;
}

}  // namespace

// Bring to Front and Send to Back move the selected frames to the end or the start of the form's
// contents, the form draws them so, and they stay selected in the outline and the designer.
TEST_F(FrontBack, CommandsRestackTheSelectedGraphicsAndKeepThemSelected) {
  Draw();
  EXPECT_EQ(Stacking(), "CBA");
  struct Step {
    std::vector<char> selected;
    UINT command;
    const char* order;
    const char* stacking;
  } steps[] = {
      {{'A'}, IDM_BRINGFRONT, "BCA", "ACB"},
      {{'C', 'A'}, IDM_SENDBACK, "CAB", "BAC"},
      {{'B'}, IDM_SENDBACK, "BCA", "ACB"},
      {{'A'}, IDM_BRINGFRONT, "BCA", "ACB"},   // already in front: stays
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.selected.begin(), s.selected.end()) + " " + std::to_string(s.command));
    std::vector<HITEM> items;
    for (char n : s.selected) items.push_back(Frame(n));
    std::vector<HITEM> sorted;
    for (HITEM c = OutlGetFirstChild(contents_); c; c = OutlGetNextSibling(c))
      if (std::find(items.begin(), items.end(), c) != items.end()) sorted.push_back(c);
    EdcSelectItem(sorted[0], TRUE, TRUE, TRUE, 0);
    for (size_t i = 1; i < sorted.size(); i++) EdcToggleItemSelectionCur(sorted[i], 0, TRUE);
    EXPECT_FALSE(Gray(IDM_BRINGFRONT));
    EXPECT_FALSE(Gray(IDM_SENDBACK));
    ClearModified();
    OedCommand(OedFrameWindow(), s.command, 0);
    TstPump();
    EXPECT_EQ(Order(), s.order);
    EXPECT_EQ(Stacking(), s.stacking);
    EXPECT_TRUE(Modified());
    for (char n : s.selected) {
      EXPECT_TRUE(OutlIsSelected(Frame(n))) << n;
      EXPECT_TRUE(WobIsSelected(WindowOf(Frame(n)))) << n;
    }
  }
  EXPECT_TRUE(Boxes().empty());
}

// A push button among the selection grays both and the commands leave everything in place; a
// selected attribute of a frame moves that frame alone (it is not copied twice); a paste that
// fails after the frames went puts them back where they were and says so.
TEST_F(FrontBack, PushButtonsGrayTheCommandsAndAFailedPasteLosesNothing) {
  Draw();
  HITEM save = FindByValue(ITYP_PushButton, "pbSave");
  ASSERT_NE(save, 0u);
  EdcSelectItem(save, TRUE, TRUE, TRUE, 0);
  EdcToggleItemSelectionCur(Frame('A'), 0, TRUE);
  EXPECT_TRUE(Gray(IDM_BRINGFRONT));
  EXPECT_TRUE(Gray(IDM_SENDBACK));
  OedCommand(OedFrameWindow(), IDM_BRINGFRONT, 0);
  EXPECT_EQ(Order(), "ABC");
  HITEM pbBefore = OutlGetPrevSibling(save);
  EXPECT_EQ(FindByValue(ITYP_PushButton, "pbSave"), save);
  EXPECT_EQ(OutlGetPrevSibling(save), pbBefore);

  // Nothing selected, or only items outside every window: gray.
  EdcSelectItem(OutlFindChild(OutlFindChild(OutlDocRoot(), ITYP_Application, FALSE), ITYP_Libraries, FALSE),
                TRUE, TRUE, TRUE, 0);
  EXPECT_TRUE(Gray(IDM_BRINGFRONT));

  HITEM attr = OutlInsertItem(Frame('A'), 0, ITYP_BkgdColor, nullptr, TRUE, TRUE, FALSE);
  ASSERT_NE(attr, 0u);
  EdcSelectItem(attr, TRUE, TRUE, TRUE, 0);
  EXPECT_FALSE(Gray(IDM_BRINGFRONT));
  OedCommand(OedFrameWindow(), IDM_BRINGFRONT, 0);
  EXPECT_EQ(Order(), "BCA");

  Select({Frame('C')});
  DocTransferSetPasteLimit(0);
  ClearModified();
  OedCommand(OedFrameWindow(), IDM_SENDBACK, 0);
  DocTransferSetPasteLimit(-1);
  EXPECT_EQ(Order(), "BCA");
  EXPECT_EQ(Stacking(), "ACB");
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], BoxText(2102));
  EXPECT_TRUE(OutlIsSelected(Frame('C')));
}

// The outline built-ins 486-489 on the same design window: allowed for frames, refused with a
// push button among them or for a handle that names no outline; moving answers TRUE.
TEST_F(FrontBack, OutlineBuiltinsMoveTheSelectionToTheFrontOrBack) {
  Draw();
  HWND current = (HWND)DocGetCurrent();
  auto canFront = Builtin<BOOL(HWND)>(486), canBack = Builtin<BOOL(HWND)>(487);
  auto front = Builtin<BOOL(HWND)>(488), back = Builtin<BOOL(HWND)>(489);
  auto change = Builtin<BOOL(HWND, DWORD, BOOL, BOOL, BOOL)>(500);
  ASSERT_TRUE(change(current, Frame('A'), TRUE, TRUE, TRUE));
  EXPECT_TRUE(WobIsSelected(WindowOf(Frame('A'))));
  EXPECT_TRUE(canFront(current));
  EXPECT_TRUE(canBack(current));
  EXPECT_FALSE(canFront((HWND)0x7777));
  EXPECT_FALSE(front((HWND)0x7777));
  EXPECT_TRUE(front(current));
  EXPECT_EQ(Order(), "BCA");
  EXPECT_EQ(Stacking(), "ACB");
  ASSERT_TRUE(change(current, Frame('C'), TRUE, TRUE, TRUE));
  EXPECT_TRUE(back(current));
  EXPECT_EQ(Order(), "CBA");
  EXPECT_EQ(Stacking(), "ABC");

  ASSERT_TRUE(change(current, FindByValue(ITYP_PushButton, "pbClose"), TRUE, FALSE, FALSE));
  EXPECT_FALSE(canFront(current));
  EXPECT_FALSE(canBack(current));
  EXPECT_FALSE(front(current));
  EXPECT_FALSE(back(current));
  EXPECT_EQ(Order(), "CBA");
  EXPECT_TRUE(Boxes().empty());

  // The tab order's relink, with another outline current meanwhile: A becomes the first child.
  HOUTLINE other = DocNew(0, TRUE, FALSE);
  ASSERT_NE(other, 0);
  DocSetCurrent(other);
  EXPECT_TRUE(EdcMoveItemAfter((HOUTLINE)current, 0, DocInOutline((HOUTLINE)current, [&] { return Frame('A'); })));
  EXPECT_EQ(DocGetCurrent(), other);
  DocSetCurrent((HOUTLINE)current);
  DocFree(other);
  DocSetCurrent((HOUTLINE)current);
  EXPECT_EQ(OutlGetFirstChildRaw(contents_), Frame('A'));
}
