// Windowless labels as mnemonics (200 labels without windows, cycling labels that share a
// letter, push-button and radio targets, disabled labels), label state and text, the scroll
// ranges of forms and the amounts that reveal a rectangle.
#include <string>
#include <vector>

#include "fed/colors.h"
#include "fed/paint.h"
#include "tests/fed/fed_fixture.h"

namespace {

// Keys are not typed here: Press builds a message and passes it straight to the translator, so the
// focus has to be set before each run of presses.
class Labels : public FedTest {
 protected:
  HWND Form() {
    HWND form = Top(kObjForm, TRUE, nullptr, WS_POPUP | WS_VISIBLE);
    SetWindowPos(form, 0, 0, 0, 500, 400, SWP_NOZORDER);
    return form;
  }
  // A windowless label for a control.
  void Label(HWND form, HWND control, const char* text, DWORD style = WS_VISIBLE) {
    // Zeroed first, so descriptor members that the helper does not set go in as zero.
    FedStaticDesc d = {};
    d.control = control;
    d.text = text;
    // A failed ASSERT returns from this helper, not from the test that called it.
    ASSERT_TRUE(FedAddStatic(form, kObjBkText, 0, 0, 50, 10, style, &d));
  }
  // Aims the message at the focused window, or at the form's first child when nothing or the form
  // itself has the focus, so the translator gets a control as the target whenever the form has
  // one.
  BOOL Press(HWND form, char letter) {
    MSG m = {};
    m.hwnd = GetFocus() ? GetFocus() : form;
    if (m.hwnd == form) m.hwnd = GetWindow(form, GW_CHILD);
    m.message = WM_SYSCHAR;
    // The cast to BYTE keeps a char above 127 from being sign-extended into a huge wParam.
    m.wParam = (BYTE)letter;
    return FedTranslateMnemonic(form, &m);
  }
};

TEST_F(Labels, AltLetterMovesToTheFieldAfterItsLabelAmong200) {
  HWND form = Form();
  std::vector<HWND> fields;
  for (int i = 0; i < 200; i++) {
    HWND f = Control(form, kObjField, WS_TABSTOP, 100 + i);
    fields.push_back(f);
    char text[16];
    snprintf(text, sizeof text, "L%03d", i);   // no mnemonic
    // Label 150 alone carries an ampersand, so the 'z' below has exactly one possible target.
    Label(form, f, i == 150 ? "&Zone" : text);
  }
  WORD counts[4];
  FedStaticCounts(form, counts);
  EXPECT_EQ(counts[1], 200);
  SetFocus(fields[0]);
  // A lower case letter has to find "&Zone", so the match ignores case.
  EXPECT_TRUE(Press(form, 'z'));
  EXPECT_EQ(GetFocus(), fields[150]);
  EXPECT_FALSE(Press(form, 'q'));   // no label has it
  // Alt+Space is the Windows key for the system menu, so the translator must leave it unhandled.
  MSG space = {fields[0], WM_SYSCHAR, ' ', 0, 0, {0, 0}};
  EXPECT_FALSE(FedTranslateMnemonic(form, &space));
  // A field takes plain characters itself.
  MSG typed = {fields[0], WM_CHAR, 'z', 0, 0, {0, 0}};
  EXPECT_FALSE(FedTranslateMnemonic(form, &typed));
}

TEST_F(Labels, LabelsSharingALetterCycleAndDisabledOnesAreSkipped) {
  HWND form = Form();
  HWND a = Control(form, kObjField, WS_TABSTOP, 101), b = Control(form, kObjField, WS_TABSTOP, 102),
       c = Control(form, kObjField, WS_TABSTOP, 103);
  Label(form, a, "&Save");
  Label(form, b, "&Size");
  // The disabled style goes to the label record; field c itself is created without it.
  Label(form, c, "&Stop", WS_VISIBLE | WS_DISABLED);
  SetFocus(a);
  // The search starts after the focused field's own label, so from a the next match is b.
  EXPECT_TRUE(Press(form, 's'));
  EXPECT_EQ(GetFocus(), b);
  // From b the next label is c's, which is disabled, so the search passes it and wraps round to a.
  EXPECT_TRUE(Press(form, 'S'));
  EXPECT_EQ(GetFocus(), a);
  EXPECT_TRUE(Press(form, 's'));
  EXPECT_EQ(GetFocus(), b);
  // Enabling the third label through its control's label state brings it into the cycle.
  FedSetLabelState(c, FLS_DISABLED, FALSE);
  EXPECT_TRUE(Press(form, 's'));
  EXPECT_EQ(GetFocus(), c);
  FedSetLabelState(a, FLS_VISIBLE, FALSE);   // hidden labels are skipped too
  // The focus is on c, so the search wraps, passes a's hidden label and ends on b.
  EXPECT_TRUE(Press(form, 's'));
  EXPECT_EQ(GetFocus(), b);
}

// A global, because the hook is a plain function with no argument for caller data; a test must
// clear it before use.
UINT g_command;
BOOL RecordCommand(LRESULT*, HWND, UINT msg, WPARAM wParam, LPARAM) {
  if (msg == WM_COMMAND) g_command = (UINT)wParam;
  return FALSE;
}

TEST_F(Labels, AMnemonicClicksAPushButtonAndChecksARadioButton) {
  HWND form = Form();
  HWND field = Control(form, kObjField, WS_TABSTOP, 101);
  HWND push = Control(form, kObjPush, WS_TABSTOP | BS_PUSHBUTTON, 102);
  HWND radio = Control(form, kObjRadio, WS_TABSTOP | BS_RADIOBUTTON, 103);
  Label(form, push, "&Go");
  Label(form, radio, "&Left");
  SetFocus(field);
  g_command = 0;
  // Installed just before the presses, so commands sent while the controls were created are not
  // recorded.
  FedSetHookT<FH_POSTMESSAGE>(RecordCommand);
  EXPECT_TRUE(Press(form, 'g'));
  // For a button click wParam carries the control id with a zero notification code above it, so it
  // equals 102 exactly.
  EXPECT_EQ(g_command, 102u);
  EXPECT_TRUE(Press(form, 'l'));
  EXPECT_EQ(SendMessage(radio, BM_GETCHECK, 0, 0), 1);
  // Unlike a label for a field, one for a button acts on its target and leaves the focus where it
  // was.
  EXPECT_EQ(GetFocus(), field);
  // The hook outlives the form, so it is taken out here; the checks above are EXPECTs so that a
  // failure still reaches this line.
  FedSetHookT<FH_POSTMESSAGE>(nullptr);
}

TEST_F(Labels, LabelTextsAreReadAndGrowTheirRecords) {
  HWND form = Form();
  HWND a = Control(form, kObjField, WS_TABSTOP, 101), b = Control(form, kObjField, WS_TABSTOP, 102);
  Label(form, a, "&Name:");
  Label(form, b, "&Town:");
  char text[64];
  // The length counts the ampersand but not the terminator.
  EXPECT_EQ(FedGetLabelText(a, text, sizeof text), 6);
  EXPECT_STREQ(text, "&Name:");
  std::string longer(40, 'x');
  // 42 characters replace 6, so the record must grow and push b's record along, yet the text still
  // fits the 64-byte buffer.
  longer = "&Q" + longer;
  FedSetLabelText(a, longer.c_str());
  FedGetLabelText(a, text, sizeof text);
  EXPECT_EQ(longer, text);
  FedGetLabelText(b, text, sizeof text);
  EXPECT_STREQ(text, "&Town:");   // the record after it moved intact
  // A 4-byte buffer leaves room for 3 characters and the terminator, and the result is the copied
  // length, not the full one.
  EXPECT_EQ(FedGetLabelText(a, text, 4), 3);
  // The moved records stay linked both ways.
  int forward = 0, backward = 0;
  FedWalkStatics(form, [](HWND, const BYTE*, const RECT*, void* n) -> BOOL { ++*(int*)n; return TRUE; }, &forward, FALSE);
  FedWalkStatics(form, [](HWND, const BYTE*, const RECT*, void* n) -> BOOL { ++*(int*)n; return TRUE; }, &backward, TRUE);
  EXPECT_EQ(forward, 2);
  EXPECT_EQ(backward, 2);
  SetFocus(b);
  // The letter comes from the new text, so replacing a label also replaces its mnemonic.
  EXPECT_TRUE(Press(form, 'q'));
  EXPECT_EQ(GetFocus(), a);
}

// Amounts are whole units, positive towards the far edge. For -17 with unit 8, 2.125 units become
// -3. For 50..300 with unit 16 the far edge would ask for 13 units, but the near edge allows 50 /
// 16, rounded up to 4.
TEST_F(Labels, RevealAmountsRoundAwayFromZeroAndTheNearEdgeWins) {
  struct Case {
    int nearEdge, farEdge, areaNear, areaFar, unit, want;
  } cases[] = {
      {10, 50, 0, 100, 8, 0},      // inside
      {90, 120, 0, 100, 8, 3},     // 20 past the far edge: 3 units
      {90, 116, 0, 100, 8, 2},     // exactly 2 units
      {-5, 20, 0, 100, 8, -1},     // before the near edge
      {-17, 20, 0, 100, 8, -3},
      {50, 300, 0, 100, 16, 4},    // larger than the area: the near edge comes to the start
      {120, 140, 0, 100, 10, 4},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FedRevealAmount(c.nearEdge, c.farEdge, c.areaNear, c.areaFar, c.unit), c.want)
        << c.nearEdge << ".." << c.farEdge;
}

TEST_F(Labels, RevealingARectangleScrollsTheFormByWholeUnits) {
  HWND form = Top(kObjForm, TRUE, nullptr, WS_POPUP | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL);
  SetWindowPos(form, 0, 0, 0, 300, 200, SWP_NOZORDER);
  SetScrollRange(form, SB_VERT, 0, 50, FALSE);
  SetScrollRange(form, SB_HORZ, 0, 50, FALSE);
  SIZE cs = {8, 16};
  RECT client;
  GetClientRect(form, &client);
  // The far edge lies 30 pixels below the client, and 30 / 16 rounds up to 2 lines.
  FedRevealRect(form, 10, client.bottom + 20, 50, client.bottom + 30, cs, 0x30);
  EXPECT_EQ(GetScrollPos(form, SB_VERT), 2);   // 30 pixels: two lines
  EXPECT_EQ(GetScrollPos(form, SB_HORZ), 0);
  // 40 pixels above the client asks for 3 lines back, but the position is 2, so it stops at 0.
  FedRevealRect(form, 10, -40, 50, -30, cs, 0x30);
  EXPECT_EQ(GetScrollPos(form, SB_VERT), 0);   // limited by the range
  // Without the horizontal bar in the mask only scrolls back to the left happen.
  SetScrollPos(form, SB_HORZ, 10, FALSE);
  FedRevealRect(form, client.right + 8, 10, client.right + 16, 20, cs, 0x20);
  EXPECT_EQ(GetScrollPos(form, SB_HORZ), 10);
  // Position 10 within 0 to 50 leaves room both ways, so an unwanted scroll in either direction
  // would show.
  FedRevealRect(form, 10, 10, 20, 20, cs, 0x30);   // inside: nothing
  EXPECT_EQ(GetScrollPos(form, SB_HORZ), 10);
  FedRevealRect(form, 20, 10, 10, 20, cs, 0x30);   // empty: nothing
  EXPECT_EQ(GetScrollPos(form, SB_HORZ), 10);
}

// Adds nothing to its base; it gives these tests a suite name of their own.
class ScrollRanges : public FedItemTest {};

TEST_F(ScrollRanges, DesignFormsScrollOverTheSurfaceOf320By192Cells) {
  HITEM item = Window(ITYP_FormWindow, "frm", {{ITYP_WindowLeft, "0.1\""}, {ITYP_WindowTop, "0.1\""},
                                               {ITYP_WindowWidth, "4\""}, {ITYP_WindowHeight, "3\""}});
  HWND form = WobCreateItemWindow(outline_, item, 0, FALSE, nullptr);
  // An ASSERT, because everything after it needs a real window.
  ASSERT_NE(form, 0);
  SetWindowLong(form, GWL_STYLE, GetWindowLong(form, GWL_STYLE) | WS_VSCROLL | WS_HSCROLL);
  RemoveProp(form, "FedScrollBars");
  FedUpdateScrollRange(form, TRUE);
  SIZE cs = WobFormCharSize(form);
  RECT client;
  GetClientRect(form, &client);
  int lo, hi;
  GetScrollRange(form, SB_HORZ, &lo, &hi);
  // The maximum is the first column shown when the last one is in view. With a usable width of 364
  // and 8-pixel cells, 45 + 1 columns are taken off 320, giving 274.
  EXPECT_EQ(hi, 320 - ((client.right - GetSystemMetrics(SM_CXVSCROLL)) / cs.cx + 1));
  GetScrollRange(form, SB_VERT, &lo, &hi);
  // The same sum for rows, with the horizontal bar's height taken off the client first.
  EXPECT_EQ(hi, 192 - ((client.bottom - GetSystemMetrics(SM_CYHSCROLL)) / cs.cy + 1));
  DestroyWindow(form);
}

TEST_F(ScrollRanges, RunFormsScrollOverTheirContents) {
  HITEM item = Window(ITYP_FormWindow, "frm", {{ITYP_AutoCreate, "Yes"}, {ITYP_WindowLeft, "0.1\""},
                                               {ITYP_WindowTop, "0.1\""}, {ITYP_WindowWidth, "2\""},
                                               {ITYP_WindowHeight, "1.5\""}});
  // Its top at 3 inches is below the 1.5 inch form, while its right edge at 1.2 inches is within
  // the 2 inch width, so one bar is needed and the other is not.
  Child(item, ITYP_Field, "dfFar", {{ITYP_WindowLeft, "0.2\""}, {ITYP_WindowTop, "3\""}, {ITYP_WindowWidth, "1\""}});
  Child(item, ITYP_BkgdText, "Label", {{ITYP_WindowLeft, "0.2\""}, {ITYP_WindowTop, "0.2\""}, {ITYP_WindowWidth, "1\""}});
  HWND form = WobCreateItemWindow(outline_, item, 0, TRUE, nullptr);
  ASSERT_NE(form, 0);
  EXPECT_TRUE(GetWindowLong(form, GWL_STYLE) & WS_VSCROLL);   // the field lies below the client
  EXPECT_FALSE(GetWindowLong(form, GWL_STYLE) & WS_HSCROLL);  // and fits across
  int lo, hi;
  GetScrollRange(form, SB_VERT, &lo, &hi);
  EXPECT_GT(hi, 0);
  int pages;
  LONG w, h;
  WobGetFormExtent(form, &pages, &w, &h);
  EXPECT_EQ(pages, 1);
  EXPECT_GT(h, 3000);
  // A page key scrolls it.
  SendMessage(form, WM_KEYDOWN, VK_NEXT, 0);
  // VK_NEXT is Page Down; it is sent to the form directly, so the focus plays no part.
  EXPECT_GT(GetScrollPos(form, SB_VERT), 0);
  DestroyWindow(form);
}

}  // namespace
