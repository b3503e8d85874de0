// A few controls on the headless screen: the look that dialogs rely on, checked pixel by pixel,
// and a screenshot kept in the build tree for people to look at.
#include <string>

#include "fixture.h"

class ScreenTest : public CtlTest {};

TEST_F(ScreenTest, ControlsLookAsExpected) {
  HWND def = Make("button", "OK", BS_DEFPUSHBUTTON, 10, 10, 80, 26, 1);
  HWND push = Make("button", "Cancel", BS_PUSHBUTTON, 100, 10, 80, 26, 2);
  HWND chk = Make("button", "Check", BS_AUTOCHECKBOX, 10, 50, 120, 20, 3);
  HWND lb = Make("listbox", "", WS_BORDER, 10, 80, 120, 80, 4);
  HWND ed = Make("edit", "selected", WS_BORDER | ES_AUTOHSCROLL, 150, 80, 120, 24, 5);
  Make("static", "Label:", SS_LEFT, 150, 120, 80, 20, 6);
  Make("combobox", "", CBS_DROPDOWNLIST | WS_VSCROLL, 150, 150, 120, 100, 7);
  SendMessage(chk, BM_SETCHECK, 1, 0);
  SendMessage(lb, LB_ADDSTRING, 0, (LPARAM) "first");
  SendMessage(lb, LB_ADDSTRING, 0, (LPARAM) "second");
  SendMessage(lb, LB_SETCURSEL, 1, 0);
  SetFocus(ed);
  SendMessage(ed, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
  RedrawWindow(host, nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  TstPump();
  std::string path = std::string(FDX_BINARY_DIR) + "/controls_screen.png";
  EXPECT_TRUE(TstSaveScreenshot(path.c_str()));

  COLORREF frame = GetSysColor(COLOR_WINDOWFRAME), face = GetSysColor(COLOR_BTNFACE);
  RECT d = TstWindowRect(def), p = TstWindowRect(push);
  int dm = (d.top + d.bottom) / 2;
  // A default button's outline is two pixels wide; another button's one pixel; both cut corners.
  EXPECT_EQ(TstScreenPixel(d.left, dm), frame);
  EXPECT_EQ(TstScreenPixel(d.left + 1, dm), frame);
  EXPECT_EQ(TstScreenPixel(p.left, dm), frame);
  EXPECT_NE(TstScreenPixel(p.left + 1, dm), frame);
  EXPECT_NE(TstScreenPixel(d.left, d.top), frame);
  EXPECT_NE(TstScreenPixel(p.right - 1, p.bottom - 1), frame);
  // The face is grey with a white highlight along its top.
  EXPECT_EQ(TstScreenPixel(p.left + 5, p.top + 1), GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(TstScreenPixel(p.left + 8, p.bottom - 6), face);
  // The checked box has its cross: the centre of the box is drawn.
  RECT c = TstWindowRect(chk);
  int boxTop = c.top + (20 - 12) / 2;
  EXPECT_EQ(TstScreenPixel(c.left + 6, boxTop + 6), frame);
  EXPECT_EQ(TstScreenPixel(c.left + 2, boxTop + 6), RGB(255, 255, 255));
  // The selected list item and the selected text of the focused edit are highlighted.
  RECT li;
  SendMessage(lb, LB_GETITEMRECT, 1, (LPARAM)&li);
  POINT lp = TstClientToScreen(lb, li.right - 3, (li.top + li.bottom) / 2);
  EXPECT_EQ(TstScreenPixel(lp.x, lp.y), GetSysColor(COLOR_HIGHLIGHT));
  lp = TstClientToScreen(lb, li.right - 3, li.top - 3);
  EXPECT_EQ(TstScreenPixel(lp.x, lp.y), GetSysColor(COLOR_WINDOW));
  RECT er = TstClientRectOnScreen(ed);
  int highlit = 0;
  for (int x = er.left; x < er.left + 30; x++)
    highlit += TstScreenPixel(x, (er.top + er.bottom) / 2) == GetSysColor(COLOR_HIGHLIGHT);
  EXPECT_GT(highlit, 5);
}
