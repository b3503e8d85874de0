// Buttons, statics and scroll-bar controls: clicks and their notifications, check states of the
// automatic kinds, radio groups, the state word, owner drawing, dialog codes, colour queries and
// the scroll-bar control's messages.
#include "fixture.h"

class ButtonTest : public CtlTest {};

TEST_F(ButtonTest, DialogCodesByKind) {
  struct Case {
    const char* name;
    DWORD style;
    LRESULT code;
  } cases[] = {
      {"push", BS_PUSHBUTTON, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON},
      {"default push", BS_DEFPUSHBUTTON, DLGC_BUTTON | DLGC_DEFPUSHBUTTON},
      {"check box", BS_AUTOCHECKBOX, DLGC_BUTTON},
      {"radio", BS_RADIOBUTTON, DLGC_BUTTON | DLGC_RADIOBUTTON},
      {"auto radio", BS_AUTORADIOBUTTON, DLGC_BUTTON | DLGC_RADIOBUTTON},
      {"group box", BS_GROUPBOX, DLGC_STATIC},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND b = Make("button", "B", c.style, 10, 10, 80, 24, 1);
    EXPECT_EQ(SendMessage(b, WM_GETDLGCODE, 0, 0), c.code);
    DestroyWindow(b);
  }
}

TEST_F(ButtonTest, ClickNotifiesOnlyWhenReleasedInside) {
  HWND b = Make("button", "OK", BS_PUSHBUTTON, 10, 10, 80, 24, 7);
  POINT c = Center(b);
  TstMouseDown(c.x, c.y);
  TstPump();
  EXPECT_TRUE(SendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
  EXPECT_EQ(GetFocus(), b);
  TstMouseUp(c.x, c.y);
  TstPump();
  EXPECT_FALSE(SendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
  ASSERT_EQ(Commands().size(), 1u);
  EXPECT_EQ(Commands()[0], (Note{WM_COMMAND, 7, BN_CLICKED}));
  // Pressed, then let go outside: no click.
  notes.clear();
  TstMouseDown(c.x, c.y);
  TstMouseMove(300, 300);
  TstPump();
  EXPECT_FALSE(SendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
  TstMouseUp(300, 300);
  TstPump();
  EXPECT_TRUE(Codes().empty());
  // Space pressed and released clicks as well.
  TstKey(VK_SPACE, ' ');
  EXPECT_EQ(Codes(), std::vector<WORD>{BN_CLICKED});
}

TEST_F(ButtonTest, AutomaticCheckStates) {
  HWND chk = Make("button", "Check", BS_AUTOCHECKBOX, 10, 10, 120, 20, 1);
  HWND tri = Make("button", "Three", BS_AUTO3STATE, 10, 40, 120, 20, 2);
  HWND plain = Make("button", "Plain", BS_CHECKBOX, 10, 70, 120, 20, 3);
  POINT a = Center(chk), b = Center(tri), p = Center(plain);
  TstClick(a.x, a.y);
  EXPECT_EQ(SendMessage(chk, BM_GETCHECK, 0, 0), 1);
  TstClick(a.x, a.y);
  EXPECT_EQ(SendMessage(chk, BM_GETCHECK, 0, 0), 0);
  int seen[3];
  for (int i = 0; i < 3; i++) {
    TstClick(b.x, b.y);
    seen[i] = (int)SendMessage(tri, BM_GETCHECK, 0, 0);
  }
  EXPECT_EQ(seen[0], 1);
  EXPECT_EQ(seen[1], 2);
  EXPECT_EQ(seen[2], 0);
  // A plain check box only tells; its owner sets it.
  notes.clear();
  TstClick(p.x, p.y);
  EXPECT_EQ(SendMessage(plain, BM_GETCHECK, 0, 0), 0);
  EXPECT_EQ(Commands().back(), (Note{WM_COMMAND, 3, BN_CLICKED}));
  // The indeterminate state belongs to 3-state buttons only.
  SendMessage(chk, BM_SETCHECK, 2, 0);
  EXPECT_EQ(SendMessage(chk, BM_GETCHECK, 0, 0), 1);
  // Push buttons have no check state.
  HWND push = Make("button", "P", BS_PUSHBUTTON, 10, 100, 60, 20, 4);
  SendMessage(push, BM_SETCHECK, 1, 0);
  EXPECT_EQ(SendMessage(push, BM_GETCHECK, 0, 0), 0);
}

TEST_F(ButtonTest, AutoRadioChecksOnlyWithinItsGroup) {
  HWND r1 = Make("button", "A", BS_AUTORADIOBUTTON | WS_GROUP, 10, 10, 100, 20, 1);
  HWND r2 = Make("button", "B", BS_AUTORADIOBUTTON, 10, 30, 100, 20, 2);
  HWND r3 = Make("button", "C", BS_AUTORADIOBUTTON, 10, 50, 100, 20, 3);
  HWND g2 = Make("button", "D", BS_AUTORADIOBUTTON | WS_GROUP, 10, 80, 100, 20, 4);
  SendMessage(g2, BM_SETCHECK, 1, 0);
  SendMessage(r1, BM_SETCHECK, 1, 0);
  POINT c = Center(r3);
  TstClick(c.x, c.y);
  EXPECT_EQ(SendMessage(r1, BM_GETCHECK, 0, 0), 0);
  EXPECT_EQ(SendMessage(r2, BM_GETCHECK, 0, 0), 0);
  EXPECT_EQ(SendMessage(r3, BM_GETCHECK, 0, 0), 1);
  EXPECT_EQ(SendMessage(g2, BM_GETCHECK, 0, 0), 1);  // the next group is left alone
  // A double click on a radio button is told as such.
  notes.clear();
  c = Center(r2);
  TstDoubleClick(c.x, c.y);
  EXPECT_TRUE(Has(WM_COMMAND, BN_DOUBLECLICKED));
}

TEST_F(ButtonTest, StyleStateAndOwnerDraw) {
  HWND b = Make("button", "Go", BS_PUSHBUTTON, 10, 10, 80, 24, 5);
  SendMessage(b, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  EXPECT_EQ(SendMessage(b, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
  SendMessage(b, BM_SETSTATE, TRUE, 0);
  EXPECT_TRUE(SendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
  EXPECT_TRUE(GetWindowWord(b, 0) & BST_PUSHED);  // the state word is window word 0
  SendMessage(b, BM_SETSTATE, FALSE, 0);
  EXPECT_EQ(SendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED, 0);

  notes.clear();
  HWND od = Make("button", "", BS_OWNERDRAW, 10, 50, 80, 24, 6);
  UpdateWindow(od);
  TstPump();
  EXPECT_TRUE(Has(WM_DRAWITEM, 0));
  EXPECT_EQ(SendMessage(od, WM_GETDLGCODE, 0, 0), DLGC_BUTTON);
  // Owner-drawn buttons report double clicks.
  notes.clear();
  POINT c = Center(od);
  TstDoubleClick(c.x, c.y);
  EXPECT_TRUE(Has(WM_COMMAND, BN_DOUBLECLICKED));
}

TEST_F(ButtonTest, ColourQueriesCarryTheWin16Kinds) {
  Make("edit", "e", WS_BORDER, 10, 10, 80, 20, 1);
  Make("listbox", "", WS_BORDER, 10, 40, 80, 60, 2);
  Make("button", "b", BS_AUTOCHECKBOX, 10, 110, 80, 20, 3);
  Make("static", "s", SS_LEFT, 10, 140, 80, 20, 4);
  Make("scrollbar", "", SBS_HORZ, 10, 170, 80, 16, 5);
  notes.clear();
  RedrawWindow(host, nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  TstPump();
  struct Case {
    int id;
    WORD kind;
  } cases[] = {{1, CTLCOLOR_EDIT},
               {2, CTLCOLOR_LISTBOX},
               {3, CTLCOLOR_BTN},
               {4, CTLCOLOR_STATIC},
               {5, CTLCOLOR_SCROLLBAR}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    bool found = false;
    for (const Note& n : notes)
      if (n.msg == WM_CTLCOLOR && n.id == c.id) {
        EXPECT_EQ(n.code, c.kind);
        found = true;
      }
    EXPECT_TRUE(found);
  }
}

TEST_F(ButtonTest, StaticTextAndIcon) {
  HWND s = Make("static", "Label", SS_LEFT, 10, 10, 80, 20, 1);
  EXPECT_EQ(SendMessage(s, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
  SetWindowText(s, "New");
  EXPECT_EQ(Text(s), "New");
  HICON hi = LoadIcon(0, IDI_APPLICATION);
  HWND ic = Make("static", "", SS_ICON, 10, 40, 32, 32, 2);
  EXPECT_EQ(SendMessage(ic, STM_SETICON, hi, 0), 0);
  EXPECT_EQ(SendMessage(ic, STM_GETICON, 0, 0), hi);
}

TEST_F(ButtonTest, ScrollBarControl) {
  HWND sb = Make("scrollbar", "", SBS_VERT, 10, 10, 16, 120, 9);
  EXPECT_EQ(SendMessage(sb, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS);
  SendMessage(sb, SBM_SETRANGE, FALSE, MAKELPARAM(0, 50));
  EXPECT_EQ(SendMessage(sb, SBM_SETPOS, 70, FALSE), 0);
  EXPECT_EQ(SendMessage(sb, SBM_GETPOS, 0, 0), 50);  // clamped to the range
  EXPECT_EQ(SendMessage(sb, SBM_GETRANGE, 0, 0), (LRESULT)MAKELONG(0, 50));
  // A click on the lower arrow: a line down, then the end of scrolling, from this bar.
  notes.clear();
  RECT rc = TstWindowRect(sb);
  TstClick(rc.left + 8, rc.bottom - 4);
  std::vector<WORD> want = {SB_LINEDOWN, SB_ENDSCROLL};
  EXPECT_EQ(Codes(WM_VSCROLL), want);
  EXPECT_EQ(notes[0].id, 9);
  // The page area above the thumb pages up.
  notes.clear();
  TstClick(rc.left + 8, rc.top + 30);
  EXPECT_EQ(Codes(WM_VSCROLL).front(), SB_PAGEUP);
  // Dragging the thumb tracks, then gives the final position.
  SendMessage(sb, SBM_SETPOS, 0, TRUE);
  notes.clear();
  TstDrag(rc.left + 8, rc.top + 24, rc.left + 8, rc.bottom - 20);
  std::vector<WORD> codes = Codes(WM_VSCROLL);
  ASSERT_GE(codes.size(), 3u);
  EXPECT_EQ(codes.front(), SB_THUMBTRACK);
  EXPECT_EQ(codes[codes.size() - 2], SB_THUMBPOSITION);
  EXPECT_EQ(codes.back(), SB_ENDSCROLL);
  // Keys: Down is a line, End the bottom.
  notes.clear();
  SendMessage(sb, WM_KEYDOWN, VK_END, 0);
  EXPECT_EQ(Codes(WM_VSCROLL).front(), SB_BOTTOM);
}

namespace {
WNDPROC g_buttonBase;
std::vector<bool> g_focusByMouse;
LRESULT WatchFocus(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_SETFOCUS) g_focusByMouse.push_back((GetWindowWord(hwnd, 0) & BST_MOUSEDOWN) != 0);
  return CallWindowProc(g_buttonBase, hwnd, msg, wParam, lParam);
}
}  // namespace

TEST_F(ButtonTest, StateWordTellsAFocusThatComesFromAPress) {
  // A superclass (as the form engine's option buttons) can tell whether the focus arrives with a
  // mouse press on the button, from bit 0x80 of the state word.
  WNDCLASS wc;
  ASSERT_TRUE(GetClassInfo(0, "Button", &wc));
  g_buttonBase = wc.lpfnWndProc;
  wc.lpfnWndProc = WatchFocus;
  wc.lpszClassName = "Test:Button";
  wc.cbWndExtra += 2;
  ASSERT_TRUE(RegisterClass(&wc));
  HWND b = Make("Test:Button", "R", BS_RADIOBUTTON, 10, 10, 100, 20, 1);
  g_focusByMouse.clear();
  POINT c = Center(b);
  TstClick(c.x, c.y);
  SetFocus(host);
  SetFocus(b);
  std::vector<bool> want = {true, false};
  EXPECT_EQ(g_focusByMouse, want);
  EXPECT_EQ(GetWindowWord(b, 0) & BST_MOUSEDOWN, 0);  // over once the press is
}

// The SB_CTL forms of the scroll-bar calls reach a scroll-bar control's own state.
TEST_F(CtlTest, ScrollBarControlAnswersTheScrollCalls) {
  HWND sb = Make("scrollbar", "", SBS_HORZ, 10, 10, 120, 16, 7);
  ASSERT_NE(sb, 0);
  SetScrollRange(sb, SB_CTL, 10, 90, TRUE);
  int lo = 0, hi = 0;
  GetScrollRange(sb, SB_CTL, &lo, &hi);
  EXPECT_EQ(lo, 10);
  EXPECT_EQ(hi, 90);
  EXPECT_EQ(SetScrollPos(sb, SB_CTL, 40, TRUE), 10);
  EXPECT_EQ(GetScrollPos(sb, SB_CTL), 40);
  EXPECT_EQ(SetScrollPos(sb, SB_CTL, 500, FALSE), 40);   // clamped to the range
  EXPECT_EQ(GetScrollPos(sb, SB_CTL), 90);
}

TEST_F(ButtonTest, ClicksGoThroughAGroupBoxToTheButtonsInIt) {
  // The group box comes first, so it lies above the buttons it frames, as in a dialog template.
  HWND group = Make("button", "Options", BS_GROUPBOX, 10, 10, 200, 100, 1);
  HWND check = Make("button", "Check", BS_AUTOCHECKBOX, 20, 30, 120, 20, 2);
  HWND radio = Make("button", "Radio", BS_AUTORADIOBUTTON, 20, 60, 120, 20, 3);
  EXPECT_EQ(SendMessage(group, WM_NCHITTEST, 0, 0), HTTRANSPARENT);
  POINT c = Center(check);
  EXPECT_EQ(WindowFromPoint(c), check);
  TstClick(c.x, c.y);
  EXPECT_EQ(SendMessage(check, BM_GETCHECK, 0, 0), 1);
  c = Center(radio);
  TstClick(c.x, c.y);
  EXPECT_EQ(SendMessage(radio, BM_GETCHECK, 0, 0), 1);
  // Inside the box but on no button: the window under it, the host.
  RECT g = TstWindowRect(group);
  POINT empty = {g.right - 20, g.bottom - 10};
  EXPECT_EQ(WindowFromPoint(empty), host);
}
