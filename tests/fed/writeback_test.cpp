// The designer and the outline in step: drawing a Data Field makes item df1 with its rectangle in
// form units; moves and sizes write Left, Top, Width and Height back (not for maximized forms,
// not for top-level windows while positions are frozen); default names; in-place texts;
// permissions; a hosted designer's reply to a new object; changed attributes reaching the design
// windows (Title, Border?, Visible at Design time?, InitState); the walk over design windows.
#include "fed/designer.h"
#include "fed/designops.h"
#include "fed_fixture.h"

#include <functional>
#include <string>

#include "fed/changetype.h"
#include "fed/colors.h"
#include "fed/paint.h"
#include "outline/doc.h"
#include "outline/inherit.h"
#include "outline/restable.h"
#include "outline/select.h"
#include "shell/geometry.h"

namespace {

// Fixture for tests that run a real design window against its outline item. Each test starts with
// a reset designer and its hooks installed, so a window change can reach the item and the reverse.
class WritebackTest : public FedItemTest {
 protected:
  void SetUp() override {
    FedItemTest::SetUp();
    FedResetDesigner();
    FedInstallDesignerHooks();
  }
  // The dispatcher and the frozen flag are put back here as well as in the tests, because a failed
  // ASSERT leaves the test body early and would carry them into the next test. The base fixture
  // goes last, in reverse of SetUp.
  void TearDown() override {
    FedClearHooks();
    FedResetDesigner();
    WobSetAppMessageDispatcher(nullptr);
    FedSetPositionsFrozen(FALSE);
    FedItemTest::TearDown();
  }
  HITEM FormItem(const char* name = "frm") {
    return Window(ITYP_FormWindow, name, {{ITYP_WindowLeft, "0.5\""}, {ITYP_WindowTop, "0.5\""},
                                          {ITYP_WindowWidth, "4\""}, {ITYP_WindowHeight, "3\""}});
  }
  // Shows, paints and pumps before returning, so the caller sees a settled window. The caller
  // destroys it. The check is an EXPECT because an ASSERT can't be used in a function that returns
  // a value.
  HWND Open(HITEM item) {
    HWND w = WobCreateItemWindow(outline_, item, 0, FALSE, nullptr);
    EXPECT_TRUE(w && w != kWobNoWindow);
    ShowWindow(w, SW_SHOW);
    UpdateWindow(w);
    TstPump();
    return w;
  }
  // Looks for the attribute as a child line first and falls back to the item's value text. An
  // empty result therefore means that neither source gave any text, which the in-place edit test
  // uses to see an emptied Title.
  std::string Attr(HITEM item, WORD type) {
    char text[64] = "";
    AttrGetChildText(item, type, text, sizeof text);
    if (!text[0]) AttrCopyValueText(item, type, text, sizeof text);
    return text;
  }
  // Gives the attribute in thousandths of an inch, so 0.5" reads as 500. The value starts at 0 for
  // an attribute that has no text.
  LONG Units(HITEM item, WORD type) {
    LONG v = 0;
    WobParseInches(Attr(item, type).c_str(), &v);
    return v;
  }
  std::string Name(HITEM item) {
    char text[64] = "";
    AttrCopyValueText(item, ATTR_OWN, text, sizeof text);
    return text;
  }
  HWND WindowOf(HITEM item) { return OutlGetItemHwnd(item); }
  // Controls hang under the form's contents item, not under the form itself, so the tests look for
  // siblings and first children here.
  HITEM Contents(HITEM form) { return OutlFindChild(form, ITYP_FormContents, FALSE); }
  // A control item one inch wide and 0.3 inch high at an inch place.
  HITEM Placed(HITEM form, WORD type, const char* name, const char* left, const char* top) {
    return Child(form, type, name, {{ITYP_WindowLeft, left}, {ITYP_WindowTop, top},
                                    {ITYP_WindowWidth, "1\""}, {ITYP_WindowHeight, "0.3\""}});
  }
};

// Pixels to thousandths of an inch at 10 characters per inch across and 6 lines down.
LONG Expected(int pixels, int charPixels, int perInch) {
  // Works the value out separately from the library's own conversion. 16 pixels at 8 a character
  // are 16 * 1000 / 80 = 200, and 24 pixels at 16 a line are 24 * 1000 / 96 = 250. The half is
  // added away from zero because the cast cuts toward zero.
  double v = pixels * 1000.0 / (perInch * charPixels);
  return (LONG)(v < 0 ? v - 0.5 : v + 0.5);
}

TEST_F(WritebackTest, DrawingADataFieldMakesDf1WithItsRectangleInFormUnitsAndSelectsIt) {
  HITEM form = FormItem();
  HWND w = Open(form);
  FedSelectTool(kObjField, ITYP_Field, FALSE);
  SlowDrag(TstClientToScreen(w, 16, 24), TstClientToScreen(w, 120, 48));
  HITEM df = OutlGetFirstChild(Contents(form));
  ASSERT_NE(df, 0u);
  EXPECT_EQ(OutlItemType(df), ITYP_Field);
  EXPECT_EQ(Name(df), "df1");
  HWND field = WindowOf(df);
  ASSERT_TRUE(field && IsWindow(field));
  EXPECT_EQ(GetParent(field), w);
  // The stored values are compared with the rectangle the window really has, not with the drag
  // points, so the size may be adjusted while drawing. Only the left edge is pinned to the press
  // at 16.
  RECT r;
  WobGetRectInParent(field, &r);
  SIZE cs = WobFormCharSize(w);
  EXPECT_EQ(Units(df, ITYP_WindowLeft), Expected(r.left, cs.cx, 10));
  EXPECT_EQ(Units(df, ITYP_WindowTop), Expected(r.top, cs.cy, 6));
  EXPECT_EQ(Units(df, ITYP_WindowWidth), Expected(r.right - r.left, cs.cx, 10));
  EXPECT_EQ(Units(df, ITYP_WindowHeight), Expected(r.bottom - r.top, cs.cy, 6));
  EXPECT_EQ(r.left, 16);
  EXPECT_TRUE(OutlIsSelected(df));
  EXPECT_TRUE(WobIsSelected(field));
  // A second field is df2.
  FedSelectTool(kObjField, ITYP_Field, FALSE);
  SlowDrag(TstClientToScreen(w, 16, 80), TstClientToScreen(w, 120, 100));
  HITEM df2 = OutlGetNextSibling(df);
  ASSERT_NE(df2, 0u);
  EXPECT_EQ(Name(df2), "df2");
  DestroyWindow(w);
}

TEST_F(WritebackTest, DrawingALineWritesItsEndsIntoCoordinates) {
  HITEM form = FormItem();
  HWND w = Open(form);
  FedSelectTool(kObjLine, ITYP_Line, FALSE);
  SlowDrag(TstClientToScreen(w, 10, 20), TstClientToScreen(w, 90, 60));
  HITEM line = OutlGetFirstChild(Contents(form));
  ASSERT_NE(line, 0u);
  EXPECT_EQ(OutlItemType(line), ITYP_Line);
  SIZE cs = WobFormCharSize(w);
  EXPECT_EQ(Units(line, ITYP_BeginX), Expected(10, cs.cx, 10));
  EXPECT_EQ(Units(line, ITYP_EndY), Expected(60, cs.cy, 6));
  // A line keeps its place in its begin and end coordinates alone; a position entry beside them
  // would be a second record of the same place.
  EXPECT_EQ(OutlFindChild(line, ITYP_WindowPosition, TRUE), 0u);
  EXPECT_EQ(Name(line), "");   // lines are not named
  DestroyWindow(w);
}

TEST_F(WritebackTest, MovingAChildByOneCharacterWidthWrites100AndTopLevelMovesFollowTheirRules) {
  HITEM form = FormItem();
  // Set before the form is opened, as the last part of the test maximizes and minimizes it.
  Set(form, ITYP_Maximizable, "Yes");
  Set(form, ITYP_Minimizable, "Yes");
  HITEM pb = Child(form, ITYP_PushButton, "pbOk", {{ITYP_WindowLeft, "1\""}, {ITYP_WindowTop, "0.5\""},
                                                   {ITYP_WindowWidth, "1\""}, {ITYP_WindowHeight, "0.5\""}});
  HWND w = Open(form);
  HWND button = WindowOf(pb);
  ASSERT_TRUE(button);
  SIZE cs = WobFormCharSize(w);
  LONG before = Units(pb, ITYP_WindowLeft);
  // One character width is a tenth of an inch: 8 pixels at an 8-pixel font write 100.
  FedOffsetObject(button, 0, cs.cx, FALSE);
  // Only the horizontal place has changed, so Left grows by 100 while the text of Top must stay
  // exactly as it was typed.
  EXPECT_EQ(Units(pb, ITYP_WindowLeft), before + 100);
  EXPECT_EQ(Attr(pb, ITYP_WindowTop), "0.5\"");

  // The form moves: its Left follows at the screen's character size.
  SIZE scs = FedScreenCharSize();
  RECT wr;
  GetWindowRect(w, &wr);
  LONG formLeft = Units(form, ITYP_WindowLeft);
  SetWindowPos(w, 0, wr.left + scs.cx, wr.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(Units(form, ITYP_WindowLeft), formLeft + 100);

  // While positions are frozen the form keeps its stored place, the control does not.
  FedSetPositionsFrozen(TRUE);
  // This puts the form three character widths from where it began. Had the move been written, Left
  // would read formLeft + 300; it must stay at the + 100 of the move before the freeze.
  SetWindowPos(w, 0, wr.left + 3 * scs.cx, wr.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(Units(form, ITYP_WindowLeft), formLeft + 100);
  FedOffsetObject(button, 0, cs.cx, FALSE);
  // The second 100 was written during the freeze, which shows that the freeze covers the top-level
  // window and not its children.
  EXPECT_EQ(Units(pb, ITYP_WindowLeft), before + 200);
  FedSetPositionsFrozen(FALSE);

  // Maximized: nothing of the place is written, the state is.
  ShowWindow(w, SW_SHOWMAXIMIZED);
  TstPump();

  EXPECT_EQ(Units(form, ITYP_WindowLeft), formLeft + 100);
  EXPECT_EQ(AttrGetChoice(form, ITYP_InitState, nullptr), 0);   // Maximized
  ShowWindow(w, SW_RESTORE);
  TstPump();
  EXPECT_EQ(AttrGetChoice(form, ITYP_InitState, nullptr), 2);   // Normal
  ShowWindow(w, SW_SHOWMINIMIZED);
  TstPump();
  EXPECT_EQ(AttrGetChoice(form, ITYP_InitState, nullptr), 1);   // Minimized
  DestroyWindow(w);
}

// A form without a sizing frame is sized by the designer from its edges; the window system's
// size loop takes the edge the form's own hit test answers, and the new height is written back.
TEST_F(WritebackTest, AFormWithoutASizingFrameIsSizedByItsBottomEdge) {
  HITEM form = FormItem();
  Set(form, ITYP_Resizable, "No");
  HWND w = Open(form);
  // With a sizing frame the window system would answer the hit test by itself and the rest would
  // prove nothing about the designer.
  ASSERT_FALSE(GetWindowLong(w, GWL_STYLE) & WS_THICKFRAME);
  RECT r = TstWindowRect(w);
  int x = (r.left + r.right) / 2;
  // The bottom of a window rectangle is exclusive, so the last row that belongs to the form is
  // bottom - 1. The drag below starts on that same row.
  EXPECT_EQ(SendMessage(w, WM_NCHITTEST, 0, MAKELPARAM(x, r.bottom - 1)), HTBOTTOM);
  LONG before = Units(form, ITYP_WindowHeight);
  TstDrag(x, r.bottom - 1, x, r.bottom + 23);
  RECT now = TstWindowRect(w);
  EXPECT_EQ(now.bottom - now.top, r.bottom - r.top + 24);
  EXPECT_EQ(now.right - now.left, r.right - r.left);
  // A top-level form is measured at the screen's character size, not at the form's own. With
  // 16-pixel lines the 24 pixels add 250 units. The width must keep the 4000 units of its stored 4
  // inches.
  EXPECT_EQ(Units(form, ITYP_WindowHeight), before + WobPixelsToUnits(24, FedScreenCharSize(), TRUE));
  EXPECT_EQ(Units(form, ITYP_WindowWidth), 4000);
  DestroyWindow(w);
}

TEST_F(WritebackTest, DefaultNamesTakeTheNextNumberOfTheirKind) {
  struct Case {
    const char* name;
    std::vector<const char*> others;
    const char* want;
  };
  // The wanted names agree with one more than the larger of two numbers: how many others of the
  // kind there are, and the highest number after the prefix. Cancel and OK are two, giving pb3;
  // pb2x does not count as a number but pb7 does, giving pb8.
  const Case cases[] = {
      {"after pb1, pb3 and OK", {"pb1", "pb3", "OK"}, "pb4"},
      {"after Cancel and OK", {"Cancel", "OK"}, "pb3"},
      {"none yet", {}, "pb1"},
      {"digits only after the prefix", {"pb2x", "pb7"}, "pb8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HITEM form = FormItem();
    for (const char* o : c.others) Child(form, ITYP_PushButton, o);
    Child(form, ITYP_Field, "df9");   // another kind does not count
    // The new button is added without a name and after the others, as it would be when just drawn.
    HITEM fresh = Child(form, ITYP_PushButton);
    char name[32];
    ASSERT_TRUE(FedMakeDefaultName(outline_, fresh, name, sizeof name));
    EXPECT_STREQ(name, c.want);
  }
  // Group boxes, background texts, frames and lines get no name.
  HITEM form = FormItem();
  char name[32];
  EXPECT_FALSE(FedMakeDefaultName(outline_, Child(form, ITYP_GroupBox), name, sizeof name));
  EXPECT_FALSE(FedMakeDefaultName(outline_, Child(form, ITYP_Frame), name, sizeof name));
}

TEST_F(WritebackTest, InPlaceTextsGoToTitleOrToTheOwnValue) {
  HITEM form = FormItem();
  HITEM pb = Child(form, ITYP_PushButton, "pb1", {{ITYP_WindowTitle, "Old"}, {ITYP_WindowLeft, "0.2\""},
                                                  {ITYP_WindowTop, "0.2\""}, {ITYP_WindowWidth, "1\""},
                                                  {ITYP_WindowHeight, "0.4\""}});
  HITEM label = Child(form, ITYP_BkgdText, "Label", {{ITYP_WindowLeft, "0.2\""}, {ITYP_WindowTop, "1\""},
                                                    {ITYP_WindowWidth, "1\""}, {ITYP_WindowHeight, "0.4\""}});
  HWND w = Open(form);
  HWND button = WindowOf(pb), text = WindowOf(label);
  ASSERT_TRUE(button && text);
  // The hook answers FALSE although it takes the text: Title and window both change. The button's
  // own value is its name and must stay pb1, while a background text, which is all text, has its
  // own value replaced.
  EXPECT_FALSE(FedCommitTextHook(button, "Save", 1));
  EXPECT_EQ(Attr(pb, ITYP_WindowTitle), "Save");
  EXPECT_EQ(TstWindowText(button), "Save");
  EXPECT_EQ(Name(pb), "pb1");
  FedCommitTextHook(text, "Customer", 1);
  EXPECT_EQ(Name(label), "Customer");
  EXPECT_EQ(TstWindowText(text), "Customer");
  // Committed through the in-place edit itself, an empty text reaches the item too.
  FedOpenInPlaceEdit(button, TRUE);
  // The edit window must exist here, since the next step sets its text in place of typing, and the
  // commit reads it from there.
  ASSERT_TRUE(FedGetInPlaceEdit());
  SetWindowText(FedGetInPlaceEdit(), "");
  EXPECT_TRUE(FedCommitInPlaceEdit());
  EXPECT_EQ(Attr(pb, ITYP_WindowTitle), "");
  EXPECT_EQ(FedCountLines("a\r\nb\r\nc"), 3);
  DestroyWindow(w);
}

TEST_F(WritebackTest, IncludedItemsAreNeitherMovedNorSized) {
  HITEM form = FormItem();
  HITEM df = Placed(form, ITYP_Field, "df1", "0.2\"", "0.2\"");
  HWND w = Open(form);
  HWND field = WindowOf(df);
  // Granted before the item is marked as included, so the refusals that follow can only come from
  // that mark.
  EXPECT_TRUE(FedPermissionHook(field, FPM_WIDTH));
  OutlSetIncluded(df, TRUE);
  struct Case { WORD code; BOOL want; };
  const Case cases[] = {{FPM_EDITTEXT, FALSE}, {FPM_MOVE, FALSE}, {FPM_WIDTH, FALSE}, {FPM_HEIGHT, FALSE},
                        {FPM_COPY, FALSE}, {FPM_SELECT, TRUE}, {FPM_MULTISELECT, TRUE}};
  for (const Case& c : cases) EXPECT_EQ(FedPermissionHook(field, c.code), c.want) << c.code;
  // In the class editor's preview outline: no copy tool; once its contents are built, sizes are
  // granted (the item is the class's own) and no children are drawn.
  BYTE* doc = DocCurRecord();
  WORD state = GetWord(doc, drStateFlags);
  SetWord(doc, drStateFlags, state | DOCS_PREVIEW1);
  EXPECT_FALSE(FedPermissionHook(field, FPM_COPY));
  // The item is still marked as included at this point, so the width is granted by the two preview
  // flags together. The saved state is put back before the move below, which must be judged by the
  // included mark alone.
  SetWord(doc, drStateFlags, state | DOCS_PREVIEW1 | DOCS_PREVIEW2);
  EXPECT_TRUE(FedPermissionHook(field, FPM_WIDTH));
  EXPECT_FALSE(FedPermissionHook(field, FPM_CHILDREN));
  SetWord(doc, drStateFlags, state);
  // An included item's move is not written.
  LONG before = Units(df, ITYP_WindowLeft);
  FedOffsetObject(field, 0, 16, FALSE);
  EXPECT_EQ(Units(df, ITYP_WindowLeft), before);
  DestroyWindow(w);
}

// The hosted designer's notify window: answers 0x2023 with what the test says.
LRESULT g_reply;
std::vector<UINT> g_hostMessages;
// Records each message of the designer's range in order and answers FDN_CREATING with g_reply, the
// others with 1. Messages outside the range go to the default procedure and leave no record.
LRESULT HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg >= FDN_DESTROYING && msg <= FDN_KEY) {
    g_hostMessages.push_back(msg);
    return msg == FDN_CREATING ? g_reply : 1;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}
LONG AnyDispatcher(HWND, UINT, WPARAM, LPARAM) { return 0x7FFFFFFF; }

TEST_F(WritebackTest, AHostedDesignersReplyMovesTheNewItemOnlyAfterASiblingOfTheSameList) {
  HWND host = FedTestWindow("FedTestHost", HostProc, 10, 10);
  HITEM form = FormItem();
  HITEM first = Placed(form, ITYP_PushButton, "pb1", "0.2\"", "0.2\"");
  Placed(form, ITYP_PushButton, "pb2", "2\"", "0.2\"");
  HITEM other = FormItem("frm2");
  HITEM stranger = Child(other, ITYP_PushButton, "pbX");
  HWND w = Open(form);
  // The form must know its notify window before a control is drawn, or no question reaches
  // HostProc.
  WobSetObjWord(w, WOW_NOTIFYWINDOW, host);
  WobSetAppMessageDispatcher(AnyDispatcher);
  RECT drawn = {20, 80, 100, 100};
  struct Case {
    const char* name;
    LRESULT reply;
    BOOL made;
    HITEM after;   // the item before the new one; 0: last
  };
  // A reply is 1, 2 or an item handle. A handle counts only when it names a sibling in the same
  // contents list: pb1 puts the new button between pb1 and pb2, while an item of another form or a
  // number that is no item leaves it last.
  const Case cases[] = {
      {"1 creates as usual", 1, TRUE, 0},
      {"a sibling: after it", (LRESULT)first, TRUE, first},
      {"an item of another form: as usual", (LRESULT)stranger, TRUE, 0},
      {"no item at all: as usual", 0x12345, TRUE, 0},
      {"2 cancels and leaves no item", 2, FALSE, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_reply = c.reply;
    g_hostMessages.clear();
    int before = 0;
    // Buttons made in earlier rounds stay in the form, so each round compares with its own count
    // and not with a fixed number.
    for (HITEM i = OutlGetFirstChild(Contents(form)); i; i = OutlGetNextSibling(i)) before++;
    FedSelectTool(kObjPush, ITYP_PushButton, FALSE);
    HWND made = FedCreateItemHook(w, 0, &drawn);
    int after = 0;
    HITEM last = 0;
    // Both parts of the comma expression are the loop body, so last ends on the final sibling, the
    // place expected when the reply names no usable one.
    for (HITEM i = OutlGetFirstChild(Contents(form)); i; i = OutlGetNextSibling(i)) after++, last = i;
    EXPECT_EQ(made != 0, c.made);
    EXPECT_EQ(after, before + (c.made ? 1 : 0));
    if (made) {
      HITEM item = WobWindowItem(made);
      EXPECT_EQ(OutlGetParent(item), Contents(form));
      if (c.after) {
        EXPECT_EQ(OutlGetPrevSibling(item), c.after);
      } else {
        EXPECT_EQ(item, last);
      }
      // The created notice must be the last message of the round, coming after the question that
      // HostProc answered.
      EXPECT_EQ(g_hostMessages.back(), (UINT)FDN_CREATED);
      // Closes an in-place edit, should one be open on the new button, so that the next round
      // starts without it.
      FedCommitInPlaceEdit();
    }
  }
  WobSetAppMessageDispatcher(nullptr);
  DestroyWindow(w);
  DestroyWindow(host);
}

TEST_F(WritebackTest, ChangedAttributesReachTheDesignWindow) {
  HITEM form = FormItem();
  HITEM df = Placed(form, ITYP_Field, "df1", "0.2\"", "0.2\"");
  HWND w = Open(form);
  // A new Title retitles the window.
  Set(form, ITYP_WindowTitle, "Customers");
  EXPECT_TRUE(FedApplyAttribute(outline_, form, ITYP_WindowTitle));
  EXPECT_EQ(TstWindowText(w), "Customers");
  // A new Left moves the field.
  Set(df, ITYP_WindowLeft, "1\"");
  // Passes the attribute's own line when there is one and the control otherwise; the type says
  // which attribute is meant in both cases.
  FedApplyAttribute(outline_, OutlFindChild(df, ITYP_WindowLeft, TRUE) ? OutlFindChild(df, ITYP_WindowLeft, TRUE) : df,
                    ITYP_WindowLeft);
  RECT r;
  WobGetRectInParent(WindowOf(df), &r);
  EXPECT_EQ(r.left, WobUnitsToPixels(1000, WobFormCharSize(w), FALSE));
  // A new Border? makes the field again.
  HWND old = WindowOf(df);
  DWORD oldStyle = GetWindowLong(old, GWL_STYLE);
  // The choice is given by its index and flipped from whatever it is now, so the border really
  // changes whatever the default is.
  Set(df, ITYP_Border, AttrGetChoice(df, ITYP_Border, nullptr) == 1 ? "#0" : "#1");
  EXPECT_TRUE(FedApplyAttribute(outline_, df, ITYP_Border));
  EXPECT_TRUE(FedWindowRecreated());
  // Making the field again gives it a new window, so the handle is fetched from the item anew; old
  // must not be used for anything but its saved style.
  HWND made = WindowOf(df);
  ASSERT_TRUE(made && IsWindow(made));
  EXPECT_EQ(GetParent(made), w);
  EXPECT_NE(GetWindowLong(made, GWL_STYLE) & WS_BORDER, oldStyle & WS_BORDER);
  // Visible at Design time? No closes the form; Yes opens it again at its stored place.
  RECT before;
  GetWindowRect(w, &before);
  Set(form, ITYP_Visible, "No");
  FedApplyAttribute(outline_, form, ITYP_Visible);
  EXPECT_FALSE(IsWindow(w));
  EXPECT_EQ(FedFindItemWindow(outline_, nullptr, form), (HWND)0);
  Set(form, ITYP_Visible, "Yes");
  FedApplyAttribute(outline_, form, ITYP_Visible);
  // The reopened form is another window, found through its item. w died with the old one, which is
  // why the end of the test destroys again instead.
  HWND again = FedFindItemWindow(outline_, nullptr, form);
  ASSERT_TRUE(again);
  RECT now;
  GetWindowRect(again, &now);
  EXPECT_EQ(now.left, before.left);
  EXPECT_EQ(now.top, before.top);
  DestroyWindow(again);
}

// The type is noted before the window is destroyed, since it can't be asked for afterwards. TRUE
// keeps the walk going even when the window just visited is gone.
BOOL DestroyFields(HWND hwnd, LPARAM, void* seen) {
  ((std::vector<WORD>*)seen)->push_back(WobGetObjType(hwnd));
  if (WobGetObjType(hwnd) == kObjField) DestroyWindow(hwnd);
  return TRUE;
}

TEST_F(WritebackTest, TheWalkOverDesignWindowsSurvivesACallbackThatDestroysThem) {
  HITEM form = FormItem();
  // Odd numbers are fields and even ones push buttons, six of each. The walk must still visit all
  // 12, and the six buttons must be what is left.
  for (int i = 0; i < 12; i++) Child(form, i % 2 ? ITYP_Field : ITYP_PushButton, nullptr);
  HWND w = Open(form);
  std::vector<WORD> seen;
  EXPECT_TRUE(FedEnumDesignWindows(w, DestroyFields, 0, &seen));
  EXPECT_EQ(seen.size(), 12u);
  int left = 0;
  // Selection handles may be children of the form too, so they are left out of the count along
  // with windows that aren't the engine's.
  for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (WobIsEngineWindow(c) && !WobIsHandleClass(c)) left++;
  EXPECT_EQ(left, 6);
  // The destroyed fields' items no longer name a window.
  for (HITEM i = OutlGetFirstChild(Contents(form)); i; i = OutlGetNextSibling(i)) {
    if (OutlItemType(i) != ITYP_Field) continue;
    EXPECT_EQ(FedFindItemWindow(outline_, nullptr, i), (HWND)0);
  }
  DestroyWindow(w);
}

TEST_F(WritebackTest, DeletingAFieldRemovesItsWindowAndItsItem) {
  HITEM form = FormItem();
  HITEM df = Placed(form, ITYP_Field, "df1", "0.2\"", "0.2\"");
  HWND w = Open(form);
  HWND field = WindowOf(df);
  ASSERT_TRUE(field);
  EXPECT_TRUE(FedDeleteItemWithWindow(outline_, df));
  EXPECT_FALSE(IsWindow(field));
  EXPECT_EQ(OutlGetFirstChild(Contents(form)), 0u);
  DestroyWindow(w);
}

}  // namespace

namespace {

class DesignUpdateTest : public WritebackTest {
 protected:
  // Puts a class definition under the application's Globals. Where the class section is absent it
  // reports a failure and returns 0, so it needs an outline that already has one.
  HITEM ClassDef(WORD type, const char* name) {
    HITEM globals = OutlFindChild(app_, ITYP_Globals, FALSE);
    HITEM defs = globals ? OutlFindChild(globals, ITYP_ClassDefines, FALSE) : 0;
    EXPECT_NE(defs, 0u);
    return defs ? Insert(defs, type, name) : 0;
  }
  // Asks for the colours the window works with, so inherited values show without painting
  // anything. Tests that care about the painted result read a screen pixel as well.
  COLORREF Background(HWND hwnd) {
    COLORREF t = 0, b = 0;
    ClrGetWindowColors(hwnd, &t, &b);
    return b;
  }
};

TEST_F(DesignUpdateTest, AClassColourReachesOnlyTheWindowsThatInheritIt) {
  HITEM cls = ClassDef(ITYP_ClassFormWindow, "clsBase");
  HITEM plain = FormItem("frmPlain");
  HITEM own = FormItem("frmOwn");
  HITEM other = FormItem("frmOther");
  ASSERT_TRUE(OutlSetItemClass(plain, "clsBase"));
  ASSERT_TRUE(OutlSetItemClass(own, "clsBase"));
  ASSERT_TRUE(AttrSetValueText(own, ITYP_BkgdColor, "Blue", 0, FALSE));
  HWND wPlain = Open(plain), wOwn = Open(own), wOther = Open(other);
  ASSERT_EQ(Background(wOwn), RGB(0, 0, 255));
  // Noted before the class changes, because this form has no class and must keep whatever default
  // colour it has.
  COLORREF otherBefore = Background(wOther);
  ASSERT_TRUE(AttrSetValueText(cls, ITYP_BkgdColor, "Red", 0, FALSE));
  EXPECT_TRUE(FedApplyAttribute(outline_, cls, ITYP_BkgdColor));
  EXPECT_EQ(Background(wPlain), RGB(255, 0, 0));
  EXPECT_EQ(Background(wOwn), RGB(0, 0, 255));
  EXPECT_EQ(Background(wOther), otherBefore);
  // The plain form repaints in the class's colour.
  SetWindowPos(wPlain, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // The three forms share one place and size, so a pixel read from the screen belongs to the
  // topmost. The plain form has been raised above for that reason and is painted before the pixel
  // is read.
  UpdateWindow(wPlain);
  TstPump();
  EXPECT_EQ(TstScreenPixel(TstClientToScreen(wPlain, 40, 40).x, TstClientToScreen(wPlain, 40, 40).y), RGB(255, 0, 0));
  for (HWND w : {wPlain, wOwn, wOther}) DestroyWindow(w);
}

TEST_F(DesignUpdateTest, AFormsFrameFollowsItsTitleAndAccessoriesEnabled) {
  HITEM form = FormItem();
  Set(form, ITYP_AccesoriesEnabledNo, "Yes");
  HWND w = Open(form);
  ASSERT_TRUE(WobIsClientPane(w));
  HWND frame = GetParent(w);
  Set(form, ITYP_WindowTitle, "Orders");
  FedApplyAttribute(outline_, form, ITYP_WindowTitle);
  EXPECT_EQ(TstWindowText(frame), "Orders");
  // Accessories off: the form is made again outside a frame.
  Set(form, ITYP_AccesoriesEnabledNo, "No");
  // Taking the frame away can't be done on the live window, so the form is remade. Both w and
  // frame are stale after this, and the Title must have carried over to the new window.
  EXPECT_TRUE(FedApplyAttribute(outline_, form, ITYP_AccesoriesEnabledNo));
  EXPECT_TRUE(FedWindowRecreated());
  HWND made = FedFindItemWindow(outline_, nullptr, form);
  ASSERT_TRUE(made);
  EXPECT_FALSE(WobIsClientPane(made));
  EXPECT_EQ(TstWindowText(made), "Orders");
  // And on again: back inside a frame.
  Set(form, ITYP_AccesoriesEnabledNo, "Yes");
  FedApplyAttribute(outline_, form, ITYP_AccesoriesEnabledNo);
  made = FedFindItemWindow(outline_, nullptr, form);
  ASSERT_TRUE(made);
  EXPECT_TRUE(WobIsClientPane(made));
  // The pane sits inside the frame, so destroying the frame takes the form with it.
  DestroyWindow(GetParent(made));
}

TEST_F(DesignUpdateTest, AnEtchedDisplayStyleRemakesTheCheckBoxesAsTheirThreeDimensionalKind) {
  HITEM form = FormItem();
  HITEM cb = Placed(form, ITYP_CheckBox, "cb1", "0.2\"", "0.2\"");
  HITEM pb = Placed(form, ITYP_PushButton, "pb1", "0.2\"", "1\"");
  HWND w = Open(form);
  HWND button = WindowOf(pb);
  char cls[40];
  GetClassName(WindowOf(cb), cls, sizeof cls);
  ASSERT_STREQ(cls, "Fdx:Check");
  // Choice 2 of the display style, confirmed below before it is applied. Only the check box has a
  // window class of its own for it, so it gets a new window while the push button's handle must
  // stay the same.
  Set(form, ITYP_FormDispStyle, "#2");
  ASSERT_EQ(WobFormDisplayStyle(outline_, form), 2);
  FedApplyAttribute(outline_, form, ITYP_FormDispStyle);
  EXPECT_TRUE(WobTestFormFlags(w, WFF_3D));
  HWND made = WindowOf(cb);
  ASSERT_TRUE(made && IsWindow(made));
  GetClassName(made, cls, sizeof cls);
  EXPECT_STREQ(cls, "Fdx:TvCheck");
  EXPECT_EQ(WindowOf(pb), button);   // a push button has no such variant: it stays
  DestroyWindow(w);
}

TEST_F(DesignUpdateTest, ARemarkBecomesADataFieldInItsPlace) {
  HITEM form = FormItem();
  HITEM before = Child(form, ITYP_PushButton, "pb1");
  HITEM remark = Insert(Contents(form), ITYP_Remark, "df1");
  HITEM after = Child(form, ITYP_PushButton, "pb2");
  // The type change gives back the item to use from here on. Its neighbours are checked because
  // the field must take the remark's place between the two buttons, not go to the end.
  HITEM field = FedChangeItemType(remark, ITYP_Field);
  ASSERT_NE(field, 0u);
  EXPECT_EQ(OutlItemType(field), ITYP_Field);
  EXPECT_EQ(OutlGetPrevSibling(field), before);
  EXPECT_EQ(OutlGetNextSibling(field), after);
}

TEST_F(DesignUpdateTest, RefreshingWindowsOfATypePutsTheirControlsBackOnTheirItems) {
  HITEM form = FormItem();
  HITEM df = Placed(form, ITYP_Field, "df1", "0.5\"", "0.5\"");
  HWND w = Open(form);
  HWND field = WindowOf(df);
  RECT home;
  WobGetRectInParent(field, &home);
  // Moves the window behind the designer's back. The item must keep its stored place through this,
  // as the refresh can only bring the field home from there.
  SetWindowPos(field, 0, home.left + 37, home.top + 11, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  FedRefreshWindowsOfType(w, kObjField);
  RECT now;
  WobGetRectInParent(field, &now);
  EXPECT_EQ(now.left, home.left);
  EXPECT_EQ(now.top, home.top);
  DestroyWindow(w);
}

}  // namespace

namespace {

TEST_F(DesignUpdateTest, AFontChangeLaysTheFormOutAgainWithoutWritingItBack) {
  HITEM form = FormItem();
  HITEM pb = Placed(form, ITYP_PushButton, "pb1", "1\"", "1\"");
  HWND w = Open(form);
  HWND button = WindowOf(pb);
  RECT before;
  WobGetRectInParent(button, &before);
  SIZE small = WobFormCharSize(w);
  std::string left = Attr(pb, ITYP_WindowLeft), formLeft = Attr(form, ITYP_WindowLeft);
  Set(form, ITYP_FontSize, "=24");
  EXPECT_TRUE(FedApplyAttribute(outline_, form, ITYP_FontSize));
  SIZE large = WobFormCharSize(w);
  // If the new font were no wider, the comparisons below would hold without any new layout.
  ASSERT_GT(large.cx, small.cx);
  RECT after;
  WobGetRectInParent(button, &after);
  // The button sits where its inch values put it at the larger font ...
  EXPECT_EQ(after.left, WobUnitsToPixels(1000, large, FALSE));
  EXPECT_GT(after.left, before.left);
  // ... and those values are what they were.
  EXPECT_EQ(Attr(pb, ITYP_WindowLeft), left);
  // The texts are compared, not their numbers, so even writing back a value that rounds to the
  // same place would show.
  EXPECT_EQ(Attr(form, ITYP_WindowLeft), formLeft);
  EXPECT_FALSE(WobRelayoutInProgress());
  DestroyWindow(w);
}

TEST_F(DesignUpdateTest, HostedDesignKeysReachTheNotifyWindowAsEditCommands) {
  HWND host = FedTestWindow("FedTestHost", HostProc, 10, 10);
  HWND w = Open(FormItem());
  WobSetObjWord(w, WOW_NOTIFYWINDOW, host);
  g_hostMessages.clear();
  EXPECT_TRUE(FedDesignKey(w, VK_DELETE, 0));
  // Bit 29 of a key message's lParam is set while Alt is down. The same key without that bit is
  // refused below, and so is a plain letter.
  EXPECT_TRUE(FedDesignKey(w, VK_BACK, 0x20000000));   // Alt+Backspace
  EXPECT_FALSE(FedDesignKey(w, 'A', 0));
  EXPECT_FALSE(FedDesignKey(w, VK_BACK, 0));
  // Each accepted key sent exactly one message and each refused key none.
  EXPECT_EQ(g_hostMessages.size(), 2u);
  DestroyWindow(w);
  DestroyWindow(host);
}

}  // namespace

namespace {

// The commands on the outline's selection: the moves reach the items.
TEST_F(WritebackTest, AlignLeftOnTheOutlineSelectionWritesTheOthersLeft) {
  HITEM form = Window(ITYP_FormWindow, "frm", {{ITYP_WindowLeft, "0.5\""}, {ITYP_WindowTop, "0.5\""},
                                               {ITYP_WindowWidth, "4\""}, {ITYP_WindowHeight, "3\""}});
  HITEM a = Child(form, ITYP_PushButton, "pb1", {{ITYP_WindowLeft, "0.5\""}, {ITYP_WindowTop, "0.2\""},
                                                 {ITYP_WindowWidth, "1\""}, {ITYP_WindowHeight, "0.3\""}});
  HITEM b = Child(form, ITYP_PushButton, "pb2", {{ITYP_WindowLeft, "2\""}, {ITYP_WindowTop, "1\""},
                                                 {ITYP_WindowWidth, "1\""}, {ITYP_WindowHeight, "0.3\""}});
  HWND w = WobCreateItemWindow(outline_, form, 0, FALSE, nullptr);
  ASSERT_TRUE(w);
  EXPECT_FALSE(FedCanArrangeCommand(910));   // nothing selected
  FedClickSelect(OutlGetItemHwnd(a), FALSE);
  EXPECT_FALSE(FedCanArrangeCommand(910));   // one is not enough
  EXPECT_TRUE(FedCanArrangeCommand(600));    // but is for the grid
  FedClickSelect(OutlGetItemHwnd(b), TRUE);
  ASSERT_TRUE(OutlIsSelected(a) && OutlIsSelected(b));
  EXPECT_TRUE(FedCanArrangeCommand(910));
  EXPECT_FALSE(FedCanArrangeCommand(918));
  // pb1 was selected first and stays the reference: its Left of 0.5" replaces the 2" of pb2. The
  // result is read from the item, so the window's move must have been written back.
  EXPECT_TRUE(FedArrangeCommand(910));
  char text[32] = "";
  AttrCopyValueText(b, ITYP_WindowLeft, text, sizeof text);
  EXPECT_STREQ(text, "0.5\"");
  DestroyWindow(w);
}

}  // namespace

namespace {

TEST_F(DesignUpdateTest, ALinesNewThicknessIsDrawnWithoutMakingItAgain) {
  HITEM form = FormItem();
  HITEM line = Child(form, ITYP_Line, nullptr, {{ITYP_BeginX, "0.2\""}, {ITYP_BeginY, "0.5\""},
                                                {ITYP_EndX, "2\""}, {ITYP_EndY, "0.5\""}});
  HWND w = Open(form);
  HWND hwnd = WindowOf(line);
  ASSERT_TRUE(hwnd);
  DWORD before = (DWORD)SendMessage(hwnd, FGM_GETSTYLE, 0, 0);
  // Choice 3 must come out as 4 in the low byte of the line's style. The line keeps its window, so
  // the same handle can be asked before and after.
  Set(line, ITYP_LineThick, "#3");
  EXPECT_TRUE(FedApplyAttribute(outline_, line, ITYP_LineThick));
  EXPECT_FALSE(FedWindowRecreated());
  EXPECT_EQ(WindowOf(line), hwnd);
  DWORD after = (DWORD)SendMessage(hwnd, FGM_GETSTYLE, 0, 0);
  EXPECT_EQ(after & 0xFF, 4u);   // the thickness choice + 1
  EXPECT_NE(after, before);
  DestroyWindow(w);
}

}  // namespace

namespace {

TEST_F(DesignUpdateTest, AnInsertedControlGetsItsDesignWindowAndAListBoxItsDefaultSize) {
  HITEM form = FormItem();
  HWND w = Open(form);
  HITEM pb = Placed(form, ITYP_PushButton, "pbNew", "1\"", "1\"");
  // An item added through the outline alone has no window yet; telling the designer about the
  // insertion is what makes it.
  ASSERT_EQ(WindowOf(pb), (HWND)0);
  EXPECT_TRUE(FedItemInserted(outline_, pb));
  HWND button = WindowOf(pb);
  ASSERT_TRUE(button && IsWindow(button));
  EXPECT_EQ(GetParent(button), w);
  RECT r;
  WobGetRectInParent(button, &r);
  EXPECT_EQ(r.left, WobUnitsToPixels(1000, WobFormCharSize(w), FALSE));
  // A list box whose size is still Default gets the type's default size written.
  HITEM lb = Child(form, ITYP_ListBox, "lb1", {{ITYP_WindowLeft, "2\""}, {ITYP_WindowTop, "0.2\""}});
  EXPECT_TRUE(FedItemInserted(outline_, lb));
  EXPECT_EQ(Units(lb, ITYP_WindowWidth), FedTypeInfo(kObjListBox)->defWidth);
  // Its window then writes what it really is (a list keeps to whole rows).
  ASSERT_TRUE(WindowOf(lb));
  RECT lr;
  WobGetRectInParent(WindowOf(lb), &lr);
  EXPECT_EQ(Units(lb, ITYP_WindowHeight), Expected(lr.bottom - lr.top, WobFormCharSize(w).cy, 6));
  // The default height is the upper limit: cutting the list down to whole rows can only take
  // height away, never add any.
  EXPECT_LE(Units(lb, ITYP_WindowHeight), FedTypeInfo(kObjListBox)->defHeight);
  // An item without a parent has nowhere to go.
  EXPECT_FALSE(FedItemInserted(outline_, OutlDocRoot()));
  DestroyWindow(w);
}

}  // namespace

namespace {

// A class that keeps the width and/or the height of the data fields drawn (slot 39, asked 3 for
// the width and 4 for the height).
BOOL g_keepWidth, g_keepHeight;
BOOL KeepSizeHook(WORD objType, WORD, WORD query, WORD, void* out) {
  // 0 means the question is left to others; 2 means it is answered through out. The answer there
  // is turned round: a kept size stores 0 and a free one 1.
  if (objType != kObjField || (query != 3 && query != 4) || !out) return 0;
  *(WORD*)out = query == 3 ? !g_keepWidth : !g_keepHeight;
  return 2;
}

TEST_F(WritebackTest, DrawingLeavesTheSizeAClassKeepsAtTheDefault) {
  struct Case {
    BOOL keepWidth, keepHeight;
    const char* form;
  };
  for (const Case& c : {Case{TRUE, FALSE, "frmW"}, Case{FALSE, TRUE, "frmH"}, Case{TRUE, TRUE, "frmWH"},
                        Case{FALSE, FALSE, "frmFree"}}) {
    SCOPED_TRACE(c.form);
    HITEM form = FormItem(c.form);
    HWND w = Open(form);
    g_keepWidth = c.keepWidth;
    g_keepHeight = c.keepHeight;
    // The hook reads the two globals at each call, so they are set first. It stays in place for
    // the later rounds and goes with the other hooks in TearDown.
    FedSetHookT<FH_CLASSDEFAULTS>(KeepSizeHook);
    FedSelectTool(kObjField, ITYP_Field, FALSE);
    LONG def = 0;
    // The default size comes packed in one LONG, the width in the low word and the height in the
    // high word, in pixels at this form's character size.
    ASSERT_TRUE(FedToolDefaultSize(kObjField, ITYP_Field, 5, WobFormCharSize(w), &def));
    POINT from = TstClientToScreen(w, 16, 24), to = TstClientToScreen(w, 260, 110);
    TstMouseDown(from.x, from.y);
    TstRunClock(400);
    // With nothing to choose the field is there on the press.
    EXPECT_EQ(OutlGetFirstChild(Contents(form)) != 0, c.keepWidth && c.keepHeight);
    TstMouseMove(to.x, to.y);
    TstRunClock(400);
    TstMouseUp(to.x, to.y);
    TstPump();
    HITEM df = OutlGetFirstChild(Contents(form));
    ASSERT_NE(df, 0u);
    EXPECT_EQ(OutlGetNextSibling(df), 0u);   // one field only
    ASSERT_TRUE(WindowOf(df));
    RECT r;
    WobGetRectInParent(WindowOf(df), &r);
    EXPECT_EQ(r.left, 16);
    EXPECT_EQ(r.top, 24);
    // A kept width must be exactly the default even though the drag went far beyond it. A free one
    // has to follow the mouse, with ten pixels of slack below the release point at 260.
    if (c.keepWidth) EXPECT_EQ(r.right - r.left, LOWORD(def));
    else EXPECT_GE(r.right, 250);
    if (c.keepHeight) EXPECT_EQ(r.bottom - r.top, HIWORD(def));
    else EXPECT_GE(r.bottom, 100);
    DestroyWindow(w);
  }
}

TEST_F(DesignUpdateTest, AWindowDefaultsColourRepaintsTheDesignWindowsOfItsType) {
  HITEM form = FormItem();
  HITEM df = Placed(form, ITYP_Field, "df1", "0.5\"", "0.5\"");
  HITEM pb = Placed(form, ITYP_PushButton, "pb1", "0.5\"", "1.5\"");
  HWND w = Open(form);
  HWND field = WindowOf(df);
  ASSERT_TRUE(field);
  RECT r;
  WobGetRectInParent(field, &r);
  // The middle of the field stays clear of its border, so the pixel there shows the background.
  POINT mid = TstClientToScreen(w, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  COLORREF buttonBefore = Background(WindowOf(pb));
  BOOL child = FALSE;
  HITEM defs = FedFindWindowDefaults(outline_, kObjField, &child);
  ASSERT_NE(defs, 0u);
  // Called for the entry with the attribute's type, and for the attribute item itself.
  Set(defs, ITYP_BkgdColorCDefs, "Yellow");
  EXPECT_TRUE(FedApplyAttribute(outline_, defs, ITYP_BkgdColorCDefs));
  UpdateWindow(field);
  TstPump();
  EXPECT_EQ(TstScreenPixel(mid.x, mid.y), RGB(255, 255, 0));
  EXPECT_EQ(Background(WindowOf(pb)), buttonBefore);
  Set(defs, ITYP_BkgdColorCDefs, "Red");
  HITEM bg = OutlFindChild(defs, ITYP_BkgdColorCDefs, FALSE);
  ASSERT_NE(bg, 0u);
  // Here the changed line itself is passed and its own value is meant, where the call above passed
  // the parent entry and named the attribute. Both ways must repaint the field.
  EXPECT_TRUE(FedApplyAttribute(outline_, bg, ATTR_OWN));
  UpdateWindow(field);
  TstPump();
  EXPECT_EQ(TstScreenPixel(mid.x, mid.y), RGB(255, 0, 0));
  DestroyWindow(w);
}

}  // namespace

namespace {

TEST_F(DesignUpdateTest, ANewBaseClassReachesTheWindowsOfTheDerivedClass) {
  HITEM base = ClassDef(ITYP_ClassFormWindow, "clsBase");
  HITEM derived = ClassDef(ITYP_ClassFormWindow, "clsDerived");
  ASSERT_TRUE(AttrSetValueText(base, ITYP_BkgdColor, "Red", 0, FALSE));
  HITEM form = FormItem();
  ASSERT_TRUE(OutlSetItemClass(form, "clsDerived"));
  HWND w = Open(form);
  // The derived class names no base yet, so the red must not show already; otherwise the last
  // check would prove nothing.
  ASSERT_NE(Background(w), RGB(255, 0, 0));
  HITEM from = OutlFindChild(derived, ITYP_DerivedFrom, FALSE);
  ASSERT_NE(from, 0u);
  HITEM line = Insert(from, ITYP_BaseClassRef, "clsBase");
  EXPECT_TRUE(FedApplyAttribute(outline_, line, ATTR_OWN));
  w = FedFindItemWindow(outline_, nullptr, form);   // the form may have been made again
  ASSERT_TRUE(w);
  EXPECT_EQ(Background(w), RGB(255, 0, 0));
  DestroyWindow(w);
}

}  // namespace

namespace {

TEST_F(DesignUpdateTest, TheToolBarDefaultsDisplayStyleReachesTheDesignToolBars) {
  HITEM form = FormItem();
  Set(form, ITYP_AccesoriesEnabledNo, "Yes");
  HWND w = Open(form);
  ASSERT_TRUE(WobIsClientPane(w));
  // The tool bar is a child of the frame, beside the form's pane, so it is looked up through the
  // pane's parent.
  HWND bar = GetDlgItem(GetParent(w), kIdToolBar);
  ASSERT_TRUE(bar);
  BOOL child = FALSE;
  HITEM defs = FedFindWindowDefaults(outline_, kObjToolBar, &child);
  ASSERT_NE(defs, 0u);
  HITEM style = OutlFindChild(defs, ITYP_FormDispStyleDefs, FALSE);
  ASSERT_NE(style, 0u);
  BOOL before = WobTestFormFlags(bar, WFF_3D);
  Set(style, ATTR_OWN, before ? "#0" : "#1");   // Standard, Etched
  EXPECT_TRUE(FedApplyAttribute(outline_, style, ATTR_OWN));
  // A flag test may answer with any nonzero value, so both sides are reduced to true or false
  // before they are compared.
  EXPECT_NE(WobTestFormFlags(bar, WFF_3D) != 0, before != 0);
  DestroyWindow(GetParent(w));
}

// A form's tool bar is sized only by the edge that faces the form, and only when the designer
// allows the tool bar's size.
TEST_F(DesignUpdateTest, AFormToolBarOffersOnlyTheEdgeFacingTheForm) {
  HITEM form = FormItem();
  Set(form, ITYP_AccesoriesEnabledNo, "Yes");
  HWND w = Open(form);
  HWND bar = GetDlgItem(GetParent(w), kIdToolBar);
  ASSERT_TRUE(bar);
  // The bar lies along the top, so the form is below it and the bottom edge is the one to offer.
  // The corner is refused too, as it would size the width as well.
  ASSERT_EQ(WobGetToolBarSide(bar), WFF_DOCKTOP);
  RECT r = TstWindowRect(bar);
  int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
  auto hit = [&](int px, int py) { return SendMessage(bar, WM_NCHITTEST, 0, MAKELPARAM(px, py)); };
  EXPECT_EQ(hit(x, r.bottom - 1), HTBOTTOM);
  EXPECT_NE(hit(x, r.top), HTTOP);
  EXPECT_NE(hit(r.right - 1, y), HTRIGHT);
  EXPECT_NE(hit(r.right - 1, r.bottom - 1), HTBOTTOMRIGHT);
  // Refuses the tool bar's size and grants everything else, so the same point must turn from a
  // sizing edge into plain client area.
  FedSetHookT<FH_PERMISSION>([](HWND, WORD query) -> BOOL { return query != FPM_TOOLBARSIZE; });
  EXPECT_EQ(hit(x, r.bottom - 1), HTCLIENT);
  FedSetHook(FH_PERMISSION, nullptr);
  DestroyWindow(GetParent(w));
}

}  // namespace

namespace {

// What the editor does for the designer, recorded: includes made again, and the Options box and
// Tools palette as plain windows of the test.
std::vector<HITEM> g_refreshed;
HWND g_boxes[2];
HWND g_frame;
// Anything but the Options position maps to the second box, so only the two palette types may be
// passed.
int BoxIndex(WORD placeType) { return placeType == ITYP_OptionsPosition ? 0 : 1; }
// A closed box leaves its old handle in g_boxes, so the handle counts as open only while it still
// names a window.
HWND TestToolWindow(WORD placeType) {
  HWND box = g_boxes[BoxIndex(placeType)];
  return box && IsWindow(box) ? box : 0;
}
BOOL TestOpenToolWindow(WORD placeType) {
  g_boxes[BoxIndex(placeType)] = CreateWindow("static", "box", WS_POPUP | WS_VISIBLE, 300, 300, 60, 40, 0, 0,
                                              KrnProgramInstance(), nullptr);
  return g_boxes[BoxIndex(placeType)] != 0;
}

// Stands in for the editor through a link of callbacks that record includes in g_refreshed and
// keep the tool windows in g_boxes. The link is a member because the designer is handed its
// address; TearDown withdraws it before the fixture goes.
class DesignSettingsTest : public DesignUpdateTest {
 protected:
  void SetUp() override {
    DesignUpdateTest::SetUp();
    g_refreshed.clear();
    g_boxes[0] = g_boxes[1] = 0;
    g_frame = CreateWindow("static", "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 150, 0, 0,
                           KrnProgramInstance(), nullptr);
    link_.frameWindow = [] { return g_frame; };
    link_.refreshInclude = [](HITEM item) -> BOOL {
      g_refreshed.push_back(item);
      return TRUE;
    };
    link_.toolWindow = TestToolWindow;
    link_.openToolWindow = TestOpenToolWindow;
    FedSetEditorLink(&link_);
  }
  void TearDown() override {
    // Withdrawn before the windows are destroyed, so the designer no longer asks the link about
    // them while they go.
    FedSetEditorLink(nullptr);
    for (HWND w : {g_boxes[0], g_boxes[1], g_frame})
      if (w && IsWindow(w)) DestroyWindow(w);
    DesignUpdateTest::TearDown();
  }
  // A child of the application's Design-time Settings (made when missing).
  HITEM Setting(WORD type) {
    HITEM settings = OutlFindChild(app_, ITYP_DesignOptions, FALSE);
    if (!settings) settings = Insert(app_, ITYP_DesignOptions);
    HITEM item = OutlFindChild(settings, type, FALSE);
    return item ? item : Insert(settings, type);
  }
  // Finds the section or makes it, so tests may ask for the same one more than once without adding
  // a second.
  HITEM Section(HITEM parent, WORD type) {
    HITEM s = OutlFindChild(parent, type, FALSE);
    return s ? s : Insert(parent, type);
  }
  POINT Place(HWND hwnd) {
    RECT r;
    GetWindowRect(hwnd, &r);
    return {r.left, r.top};
  }
  FedEditorLink link_ = {};
};

TEST_F(DesignSettingsTest, AChangedDeclarationLosesItsArrayBoundsAndLeavesTheWindowAlone) {
  HITEM form = FormItem();
  HITEM formVar = Insert(Section(form, ITYP_FormVariables), ITYP_NumberVar, "nRows[10]");
  HITEM globals = Section(app_, ITYP_Globals);
  HITEM globalVar = Insert(Section(globals, ITYP_Variables), ITYP_StringVar, "sNames[5]");
  HWND w = Open(form);
  for (HITEM var : {formVar, globalVar}) {
    SCOPED_TRACE(OutlItemType(var));
    BYTE bounds[8] = {0, 0, 10, 0, 0, 0, 0, 0};
    // The bounds are stored by hand so that their removal can be seen. The new name has no
    // brackets, so applying it must drop them.
    ASSERT_TRUE(AttrSet(var, ATAG_ARRAYBOUNDS, bounds, sizeof bounds));
    AttrSetValueText(var, ATTR_OWN, "nRows", 0, FALSE);
    EXPECT_TRUE(FedApplyAttribute(outline_, var, ATTR_OWN));
    EXPECT_FALSE(AttrHasTag(var, ATAG_ARRAYBOUNDS));
    EXPECT_FALSE(FedWindowRecreated());
    EXPECT_EQ(FedFindItemWindow(outline_, nullptr, form), w);
  }
  DestroyWindow(w);
}

TEST_F(DesignSettingsTest, IncludesAreMadeAgainWhenTheirLinesOrTheirConnectionChange) {
  HITEM libraries = Section(app_, ITYP_Libraries);
  HITEM file = Insert(libraries, ITYP_IncludeFile, "lib.app");
  HITEM select = Insert(libraries, ITYP_SelectInclude, "other.app");
  HITEM selector = Insert(select, ITYP_IncFormWindow, "frmShared");
  HITEM db = Insert(libraries, ITYP_DBInclude, "LIBS/shared");
  HITEM database = Insert(db, ITYP_DBConnectDB, "island");
  HITEM password = Insert(db, ITYP_DBConnectPassword, "secret");
  struct Case {
    const char* name;
    HITEM item;
    BOOL refreshed;
  };
  // The order matters. The first round on the database stores the name it connected with, and the
  // second finds that same name and has nothing to do. Swapping them would turn both expectations
  // round.
  const Case cases[] = {
      {"a File Include line", file, TRUE},
      {"a selector under Select From", selector, TRUE},
      {"a new database name", database, TRUE},
      {"the same database name again", database, FALSE},
      {"a password", password, TRUE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_refreshed.clear();
    // The call answers TRUE even when no include is made again, so only g_refreshed tells the two
    // outcomes apart.
    EXPECT_TRUE(FedApplyAttribute(outline_, c.item, ATTR_OWN));
    EXPECT_EQ(g_refreshed.size(), c.refreshed ? 1u : 0u);
    if (c.refreshed && !g_refreshed.empty()) {
      EXPECT_EQ(g_refreshed[0], c.item);
    }
  }
  // The database connected with is kept beside the value; the password is not written again.
  WORD len = 0;
  const BYTE* stored = AttrFind(database, ATAG_STRUCT, &len);
  ASSERT_TRUE(stored);
  EXPECT_STREQ((const char*)stored, "island");
  EXPECT_FALSE(AttrFind(password, ATAG_STRUCT, &len));
  Set(database, ATTR_OWN, "harbour");
  g_refreshed.clear();
  FedApplyAttribute(outline_, database, ATTR_OWN);
  // The stored name still says island when this is applied, and that difference is what causes the
  // one refresh; afterwards the new name is the stored one.
  EXPECT_EQ(g_refreshed.size(), 1u);
  EXPECT_STREQ((const char*)AttrFind(database, ATAG_STRUCT, &len), "harbour");
}

TEST_F(DesignSettingsTest, ToolWindowPlacesOpenCloseAndMoveTheirBoxes) {
  SIZE cs = AttrDesignCharSize();
  for (WORD placeType : {ITYP_OptionsPosition, ITYP_ToolsPosition}) {
    SCOPED_TRACE(placeType);
    HITEM place = Setting(placeType);
    Set(place, ITYP_WindowLeft, "1\"");
    Set(place, ITYP_WindowTop, "0.5\"");
    Set(place, ITYP_Visible, "Yes");
    // Closed and Yes: opened.
    EXPECT_TRUE(FedApplyAttribute(outline_, place, ATTR_OWN));
    HWND box = TestToolWindow(placeType);
    ASSERT_TRUE(box);
    // Open and Yes: a new Left (reaching the place through its own line) moves it there.
    Set(place, ITYP_WindowLeft, "2\"");
    // Passes the child line instead of the place itself, so the designer has to find its way up to
    // the place. At 8 pixels a character the 2000 units put the box at 160.
    FedApplyAttribute(outline_, OutlFindChild(place, ITYP_WindowLeft, FALSE), ITYP_WindowLeft);
    EXPECT_EQ(TestToolWindow(placeType), box);
    EXPECT_EQ(Place(box).x, WobUnitsToPixels(2000, cs, FALSE));
    EXPECT_EQ(Place(box).y, WobUnitsToPixels(500, cs, TRUE));
    // Open and No: closed.
    Set(place, ITYP_Visible, "No");
    FedApplyAttribute(outline_, OutlFindChild(place, ITYP_Visible, FALSE), ATTR_OWN);
    EXPECT_FALSE(IsWindow(box));
    // While positions are frozen the palette's place is left to whoever froze them.
    Set(place, ITYP_Visible, "Yes");
    FedSetPositionsFrozen(TRUE);
    FedApplyAttribute(outline_, place, ATTR_OWN);
    FedSetPositionsFrozen(FALSE);
    // Only the Options box opens during the freeze; the Tools palette stays closed. The freeze is
    // lifted before this check so the next round starts without it.
    EXPECT_EQ(TestToolWindow(placeType) != 0, placeType == ITYP_OptionsPosition);
  }
}

TEST_F(DesignSettingsTest, TheOutlineWindowTakesItsStoredPlaceAndState) {
  SIZE cs = AttrDesignCharSize();
  HITEM place = Setting(ITYP_OutlinePosition);
  for (auto [type, text] : {std::pair<WORD, const char*>{ITYP_WindowLeft, "1\""}, {ITYP_WindowTop, "1\""},
                            {ITYP_WindowWidth, "5\""}, {ITYP_WindowHeight, "3\""}})
    Set(place, type, text);
  EXPECT_TRUE(FedApplyAttribute(outline_, place, ATTR_OWN));
  RECT r;
  GetWindowRect(g_frame, &r);
  EXPECT_EQ(r.left, WobUnitsToPixels(1000, cs, FALSE));
  EXPECT_EQ(r.right - r.left, WobUnitsToPixels(5000, cs, FALSE));
  EXPECT_EQ(r.bottom - r.top, WobUnitsToPixels(3000, cs, TRUE));
  HITEM state = Setting(ITYP_OutlineState);
  struct Case {
    const char* value;
    BOOL zoomed, iconic;
  };
  // The first choice maximizes, the second minimizes and the third restores. The rounds share one
  // frame window, so each starts from the state the last one left, including the step straight
  // from maximized to minimized.
  for (const Case& c : {Case{"#0", TRUE, FALSE}, Case{"#1", FALSE, TRUE}, Case{"#2", FALSE, FALSE}}) {
    SCOPED_TRACE(c.value);
    Set(state, ATTR_OWN, c.value);
    EXPECT_TRUE(FedApplyAttribute(outline_, state, ATTR_OWN));
    TstPump();
    EXPECT_EQ(IsZoomed(g_frame) != 0, c.zoomed);
    EXPECT_EQ(IsIconic(g_frame) != 0, c.iconic);
  }
}

TEST_F(DesignSettingsTest, AChangedBindingSettingDropsTheCompiledState) {
  // Either flag counts as compiled, so a drop passes only when both are off. markCompiled sets
  // just one of them, which is enough to see the change.
  auto compiled = [] { return (GetWord(DocCurRecord(), drOutlineFlags) & (DOCF_COMPILED | DOCF_CURRENT)) != 0; };
  auto markCompiled = [] {
    BYTE* rec = DocCurRecord();
    SetWord(rec, drOutlineFlags, GetWord(rec, drOutlineFlags) | DOCF_CURRENT);
  };
  for (WORD type : {ITYP_QualifyExtReferences, ITYP_NoMultipleInstances, ITYP_DoRuntimeExtVarChecks}) {
    SCOPED_TRACE(type);
    HITEM flag = Setting(type);
    Set(flag, ATTR_OWN, "No");
    // Brings the setting to a known No first. That may itself be a change and drop the state, so
    // the document is marked only afterwards.
    FedApplyAttribute(outline_, flag, ATTR_OWN);
    markCompiled();
    // The same value again keeps the code; another drops it.
    FedApplyAttribute(outline_, flag, ATTR_OWN);
    EXPECT_TRUE(compiled());
    Set(flag, ATTR_OWN, "Yes");
    EXPECT_TRUE(FedApplyAttribute(outline_, flag, ATTR_OWN));
    EXPECT_FALSE(compiled());
  }
}

TEST_F(DesignSettingsTest, ANewResourceFileNameIsTheReferenceLoadedNow) {
  std::string dir = ::testing::TempDir();
  std::string first = dir + "fed_res_a.bmp", second = dir + "fed_res_b.bmp";
  for (auto [path, bytes] : {std::pair<const std::string*, int>{&first, 40}, {&second, 90}}) {
    FILE* f = fopen(path->c_str(), "wb");
    ASSERT_TRUE(f);
    // The two files differ in length, 40 and 90 bytes with the two leading letters counted, so the
    // length of the loaded data alone tells which file it came from.
    std::string data = "BM" + std::string(bytes - 2, 'x');
    fwrite(data.data(), 1, data.size(), f);
    fclose(f);
  }
  HITEM resources = Section(Section(app_, ITYP_Globals), ITYP_Resources);
  HITEM bitmap = Insert(resources, ITYP_ResBitmap, "bmpLogo");
  HITEM name = Section(bitmap, ITYP_ResFile);
  Set(name, ATTR_OWN, first.c_str());
  // Returns the length of the data the bitmap refers to, or 0 without a reference, and hands the
  // name back in lower case so the search for it does not depend on how the path was stored.
  auto loaded = [&](std::string* file) {
    WORD entry = AttrGetResourceInDoc(outline_, bitmap, ATTR_OWN);
    char text[RES_MAX_NAME + 1] = "";
    if (entry) ResGetName(outline_, entry, text, sizeof text);
    *file = text;
    // tolower needs a value in the range of unsigned char; a plain char may be negative for
    // letters outside ASCII.
    for (char& ch : *file) ch = (char)tolower((unsigned char)ch);
    return entry ? ResGetDataLength(outline_, entry) : 0;
  };
  std::string file;
  EXPECT_TRUE(FedApplyAttribute(outline_, name, ATTR_OWN));
  EXPECT_EQ(loaded(&file), 40u);
  Set(name, ATTR_OWN, second.c_str());
  EXPECT_TRUE(FedApplyAttribute(outline_, name, ATTR_OWN));
  EXPECT_EQ(loaded(&file), 90u);
  EXPECT_NE(file.find("fed_res_b"), std::string::npos);
  // No file: no reference.
  Set(name, ATTR_OWN, "");
  EXPECT_TRUE(FedApplyAttribute(outline_, name, ATTR_OWN));
  EXPECT_EQ(AttrGetResourceInDoc(outline_, bitmap, ATTR_OWN), 0);
  remove(first.c_str());
  remove(second.c_str());
}

}  // namespace

namespace {

TEST_F(DesignSettingsTest, NewDesignTimeSettingsGiveTheProgramWideFlagsTheirValues) {
  for (WORD type : {ITYP_QualifyExtReferences, ITYP_NoMultipleInstances, ITYP_DoRuntimeExtVarChecks})
    Set(Setting(type), ATTR_OWN, "No");
  // Reporting the whole settings section as inserted must take its values as the starting point.
  // The mark is set after that, so only the later calls could remove it.
  ASSERT_TRUE(FedItemInserted(outline_, OutlFindChild(app_, ITYP_DesignOptions, FALSE)));
  BYTE* rec = DocCurRecord();
  SetWord(rec, drOutlineFlags, GetWord(rec, drOutlineFlags) | DOCF_CURRENT);
  // The values the settings came with are no change.
  for (WORD type : {ITYP_QualifyExtReferences, ITYP_NoMultipleInstances, ITYP_DoRuntimeExtVarChecks})
    FedApplyAttribute(outline_, Setting(type), ATTR_OWN);
  // All three settings are applied with unchanged values. Had one of them passed for a change, the
  // mark would be gone.
  EXPECT_TRUE(GetWord(DocCurRecord(), drOutlineFlags) & DOCF_CURRENT);
}

}  // namespace

namespace {

LONG g_markUnits;   // the page width the extent hook answers

// Answers one page whose width the test moves through g_markUnits. The height stays at 2000 units,
// so only the vertical mark changes its place.
void MarkExtent(HWND, int* pages, LONG* width, LONG* height) {
  *pages = 1;
  *width = g_markUnits;
  *height = 2000;
}

// Each change that can move a form's page edge repaints the marks: the old column is clean after
// it and the new one marked.
TEST_F(DesignUpdateTest, ChangesThatMoveThePageEdgeRepaintTheMarks) {
  HITEM form = FormItem();
  HITEM df = Placed(form, ITYP_Field, "df1", "0.2\"", "0.2\"");
  HITEM cb = Placed(form, ITYP_ComboBox, "cb1", "0.2\"", "1\"");
  HWND w = Open(form);
  SIZE cs = WobFormCharSize(w);
  // The width in units whose mark falls on an even column (the mark pattern's dots are there).
  auto unitsFor = [&](int pixels) {
    // Rounding may land below the wanted width, so the units climb until the pixels are reached
    // and the column before the edge is even. For 150 pixels that column would be 149, so the
    // width becomes 151 and the mark falls on 150.
    LONG u = WobPixelsToUnits(pixels, cs, FALSE);
    while (WobUnitsToPixels(u, cs, FALSE) < pixels || (WobUnitsToPixels(u, cs, FALSE) - 1) % 2) u++;
    return u;
  };
  auto column = [&](LONG u) { return WobUnitsToPixels(u, cs, FALSE) - 1; };
  auto marked = [&](int x) {
    // The pixel near the corner serves as the unmarked colour. Eight rows are searched because the
    // marks are dots with gaps, and one differing pixel is enough.
    COLORREF bare = At(w, 3, 3);
    for (int y = 60; y < 68; y++)
      if (At(w, x, y) != bare) return TRUE;
    return FALSE;
  };
  FedSetHookT<FH_FORMEXTENT>(MarkExtent);
  g_markUnits = unitsFor(150);
  FedRememberPageMarks(w);
  InvalidateRect(w, nullptr, TRUE);
  TstPump();
  // Without a mark at the start, finding the old column empty after the first change would mean
  // nothing.
  ASSERT_TRUE(marked(column(g_markUnits)));
  struct Case { const char* what; std::function<void()> change; };
  const Case cases[] = {
      {"Form Size", [&] { FedApplyAttribute(outline_, form, ITYP_FormSize); }},
      {"Border? of a data field", [&] {
         Set(df, ITYP_Border, AttrGetChoice(df, ITYP_Border, nullptr) == 1 ? "#0" : "#1");
         FedApplyAttribute(outline_, df, ITYP_Border);
       }},
      {"Always Show List? of a combo box", [&] {
         Set(cb, ITYP_AlwaysShowList, AttrGetChoice(cb, ITYP_AlwaysShowList, nullptr) == 1 ? "#0" : "#1");
         FedApplyAttribute(outline_, cb, ITYP_AlwaysShowList);
       }},
      {"an inserted control", [&] {
         FedItemInserted(outline_, Placed(form, ITYP_PushButton, "pb1", "0.2\"", "2\""));
       }},
      {"deleted children", [&] { FedChildrenDeleted(outline_, Contents(form)); }},
  };
  int pixels = 150;
  for (const Case& c : cases) {
    int old = column(g_markUnits);
    // A step of 16 pixels keeps the old and new columns well apart, so neither can be taken for
    // the other.
    pixels += 16;
    // Set before the change is applied, since the extent hook must already answer the new width
    // when the designer asks for it.
    g_markUnits = unitsFor(pixels);
    c.change();
    TstPump();
    EXPECT_FALSE(marked(old)) << c.what;
    EXPECT_TRUE(marked(column(g_markUnits))) << c.what;
  }
  DestroyWindow(w);
}

}  // namespace
