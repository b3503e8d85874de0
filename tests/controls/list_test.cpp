// List boxes and combo boxes: sorted insertion, searching, the selection kinds, item data and
// owner drawing, the order of the notifications for mouse and keyboard choices, integral height
// and multiple columns, and the combo box's children (edit 1001, the "COMBOLBOX" list that keeps
// working after SetParent) with the drag from its button into its list.
#include <cstring>
#include <string>

#include "fixture.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/kernel/kernel.h"

namespace {

std::string ItemText(HWND lb, int i) {
  char buf[64] = "";
  SendMessage(lb, LB_GETTEXT, i, (LPARAM)buf);
  return buf;
}

void Fill(HWND h, UINT msg, std::initializer_list<const char*> items) {
  for (const char* s : items) SendMessage(h, msg, 0, (LPARAM)s);
}

}  // namespace

class ListTest : public CtlTest {
 protected:
  HWND List(DWORD style, int id = 10, int x = 10) {
    return Make("listbox", "", WS_BORDER | style, x, 10, 150, 120, id);
  }
  // Screen point of item i's middle.
  POINT ItemPoint(HWND lb, int i) {
    RECT r;
    SendMessage(lb, LB_GETITEMRECT, i, (LPARAM)&r);
    return TstClientToScreen(lb, 20, (r.top + r.bottom) / 2);
  }
};

TEST_F(ListTest, SortedInsertAndSearch) {
  HWND lb = List(LBS_SORT);
  struct Case {
    const char* text;
    int index;  // where it lands when added
  } adds[] = {{"pear", 0}, {"Apple", 0}, {"banana", 1}, {"zucchini", 3}, {"apple pie", 1}};
  for (const Case& c : adds) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(SendMessage(lb, LB_ADDSTRING, 0, (LPARAM)c.text), c.index);
  }
  std::vector<std::string> order;
  for (int i = 0; i < (int)SendMessage(lb, LB_GETCOUNT, 0, 0); i++)
    order.push_back(ItemText(lb, i));
  std::vector<std::string> want = {"Apple", "apple pie", "banana", "pear", "zucchini"};
  EXPECT_EQ(order, want);
  // Prefix search ignores case, starts after the given item and wraps.
  EXPECT_EQ(SendMessage(lb, LB_FINDSTRING, (WPARAM)-1, (LPARAM) "APP"), 0);
  EXPECT_EQ(SendMessage(lb, LB_FINDSTRING, 0, (LPARAM) "app"), 1);
  EXPECT_EQ(SendMessage(lb, LB_FINDSTRING, 1, (LPARAM) "app"), 0);
  EXPECT_EQ(SendMessage(lb, LB_FINDSTRING, (WPARAM)-1, (LPARAM) "kiwi"), LB_ERR);
  EXPECT_EQ(SendMessage(lb, LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM) "APPLE"), 0);
  EXPECT_EQ(SendMessage(lb, LB_GETTEXTLEN, 1, 0), 9);
  // Insertion at a place ignores sorting; out-of-range indexes fail.
  EXPECT_EQ(SendMessage(lb, LB_INSERTSTRING, 0, (LPARAM) "zz first"), 0);
  EXPECT_EQ(SendMessage(lb, LB_INSERTSTRING, (WPARAM)-1, (LPARAM) "last"), 6);
  EXPECT_EQ(SendMessage(lb, LB_INSERTSTRING, 40, (LPARAM) "x"), LB_ERR);
  EXPECT_EQ(SendMessage(lb, LB_GETTEXT, 40, (LPARAM) nullptr), LB_ERR);
  EXPECT_EQ(SendMessage(lb, LB_DELETESTRING, 0, 0), 6);
  EXPECT_EQ(SendMessage(lb, LB_DELETESTRING, 6, 0), LB_ERR);
}

TEST_F(ListTest, SingleSelectionAndItemData) {
  HWND lb = List(LBS_NOTIFY);
  Fill(lb, LB_ADDSTRING, {"a", "b", "c"});
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), LB_ERR);
  EXPECT_EQ(SendMessage(lb, LB_SETCURSEL, 1, 0), 1);
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 1);
  EXPECT_TRUE(SendMessage(lb, LB_GETSEL, 1, 0));
  EXPECT_TRUE(Codes().empty());                            // selection by message is not told
  EXPECT_EQ(SendMessage(lb, LB_SETSEL, TRUE, 2), LB_ERR);  // only for multiple selection
  EXPECT_EQ(SendMessage(lb, LB_SETCURSEL, (WPARAM)-1, 0), LB_ERR);
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), LB_ERR);
  SendMessage(lb, LB_SETITEMDATA, 2, 0x12345678);
  EXPECT_EQ(SendMessage(lb, LB_GETITEMDATA, 2, 0), 0x12345678);
  EXPECT_EQ(SendMessage(lb, LB_GETITEMDATA, 9, 0), LB_ERR);
  // Deleting the selected item leaves no selection; deleting before it moves it.
  SendMessage(lb, LB_SETCURSEL, 2, 0);
  SendMessage(lb, LB_DELETESTRING, 0, 0);
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 1);
  SendMessage(lb, LB_DELETESTRING, 1, 0);
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), LB_ERR);
  SendMessage(lb, LB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessage(lb, LB_GETCOUNT, 0, 0), 0);
}

TEST_F(ListTest, MouseAndKeyNotificationOrder) {
  HWND lb = List(LBS_NOTIFY);
  Fill(lb, LB_ADDSTRING, {"one", "two", "three", "four"});
  POINT p = ItemPoint(lb, 1);
  TstClick(p.x, p.y);
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 1);
  std::vector<WORD> want = {LBN_SETFOCUS, LBN_SELCHANGE};
  EXPECT_EQ(Codes(), want);
  // A click on the selected item changes nothing.
  notes.clear();
  KrnAdvanceClock(1000);
  TstClick(p.x, p.y);
  EXPECT_TRUE(Codes().empty());
  // A double click on another item: the change, then the double click.
  notes.clear();
  KrnAdvanceClock(1000);
  p = ItemPoint(lb, 2);
  TstDoubleClick(p.x, p.y);
  want = {LBN_SELCHANGE, LBN_DBLCLK};
  EXPECT_EQ(Codes(), want);
  // Keys move the selection and tell each step.
  notes.clear();
  TstKey(VK_DOWN);
  TstKey(VK_HOME);
  TstKey(VK_HOME);  // already there: nothing to tell
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 0);
  want = {LBN_SELCHANGE, LBN_SELCHANGE};
  EXPECT_EQ(Codes(), want);
  // A character picks the next item that begins with it.
  TstType("t");
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 1);
  TstType("t");
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 2);
  // Without LBS_NOTIFY only the focus changes are told.
  HWND quiet = List(0, 11, 300);
  Fill(quiet, LB_ADDSTRING, {"x", "y"});
  notes.clear();
  p = ItemPoint(quiet, 1);
  TstClick(p.x, p.y);
  EXPECT_EQ(SendMessage(quiet, LB_GETCURSEL, 0, 0), 1);
  for (const Note& n : Commands())
    if (n.id == 11) {
      EXPECT_NE(n.code, LBN_SELCHANGE);
    }
}

TEST_F(ListTest, MultipleAndExtendedSelection) {
  HWND ms = List(LBS_MULTIPLESEL | LBS_NOTIFY);
  Fill(ms, LB_ADDSTRING, {"a", "b", "c", "d"});
  POINT p1 = ItemPoint(ms, 1), p3 = ItemPoint(ms, 3);
  TstClick(p1.x, p1.y);
  KrnAdvanceClock(1000);
  TstClick(p3.x, p3.y);
  EXPECT_EQ(SendMessage(ms, LB_GETSELCOUNT, 0, 0), 2);
  KrnAdvanceClock(1000);
  TstClick(p1.x, p1.y);  // a second click takes it away again
  EXPECT_EQ(SendMessage(ms, LB_GETSELCOUNT, 0, 0), 1);
  int items[4] = {-1, -1, -1, -1};
  EXPECT_EQ(SendMessage(ms, LB_GETSELITEMS, 4, (LPARAM)items), 1);
  EXPECT_EQ(items[0], 3);
  SendMessage(ms, LB_SETSEL, TRUE, (LPARAM)-1);
  EXPECT_EQ(SendMessage(ms, LB_GETSELCOUNT, 0, 0), 4);
  SendMessage(ms, LB_SELITEMRANGE, FALSE, MAKELPARAM(1, 2));
  EXPECT_EQ(SendMessage(ms, LB_GETSELCOUNT, 0, 0), 2);
  // Space toggles the caret item.
  SetFocus(ms);
  SendMessage(ms, LB_SETCARETINDEX, 1, 0);
  TstKey(VK_SPACE, ' ');
  EXPECT_TRUE(SendMessage(ms, LB_GETSEL, 1, 0));

  HWND ex = List(LBS_EXTENDEDSEL | LBS_NOTIFY, 12, 300);
  Fill(ex, LB_ADDSTRING, {"a", "b", "c", "d", "e"});
  POINT e1 = ItemPoint(ex, 1), e3 = ItemPoint(ex, 3), e4 = ItemPoint(ex, 4);
  TstClick(e1.x, e1.y);
  KrnAdvanceClock(1000);
  TstKeyDown(VK_SHIFT);
  TstClick(e3.x, e3.y);  // Shift extends from the anchor
  TstKeyUp(VK_SHIFT);
  TstPump();
  EXPECT_EQ(SendMessage(ex, LB_GETSELCOUNT, 0, 0), 3);
  KrnAdvanceClock(1000);
  TstKeyDown(VK_CONTROL);
  TstClick(e4.x, e4.y);  // Ctrl adds one
  TstKeyUp(VK_CONTROL);
  TstPump();
  EXPECT_EQ(SendMessage(ex, LB_GETSELCOUNT, 0, 0), 4);
  KrnAdvanceClock(1000);
  TstClick(e1.x, e1.y);  // a plain click starts over
  EXPECT_EQ(SendMessage(ex, LB_GETSELCOUNT, 0, 0), 1);
}

TEST_F(ListTest, OwnerDrawVariableMeasuresEachItem) {
  measureHeight = 10;
  HWND lb = List(LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS, 20);
  notes.clear();
  Fill(lb, LB_ADDSTRING, {"a", "b", "c"});
  int measured = 0;
  for (const Note& n : notes) measured += n.msg == WM_MEASUREITEM && n.id == 20;
  EXPECT_EQ(measured, 3);
  // The owner answered 10 + index.
  EXPECT_EQ(SendMessage(lb, LB_GETITEMHEIGHT, 2, 0), 12);
  RECT r;
  SendMessage(lb, LB_GETITEMRECT, 2, (LPARAM)&r);
  EXPECT_EQ(r.top, 10 + 11);
  UpdateWindow(lb);
  notes.clear();
  InvalidateRect(lb, nullptr, TRUE);
  UpdateWindow(lb);
  int drawn = 0;
  for (const Note& n : notes) drawn += n.msg == WM_DRAWITEM && n.id == 20;
  EXPECT_EQ(drawn, 3);
  // Without LBS_HASSTRINGS the item is its data.
  HWND data = List(LBS_OWNERDRAWFIXED, 21, 300);
  SendMessage(data, LB_ADDSTRING, 0, 0xCAFE);
  EXPECT_EQ(SendMessage(data, LB_GETITEMDATA, 0, 0), 0xCAFE);
}

class ComboTest : public ListTest {
 protected:
  HWND Combo(DWORD kind, int id = 30) {
    return Make("combobox", "", kind | WS_VSCROLL, 10, 10, 150, 120, id);
  }
  // The list of the one combo box of a case, found by class: it may live anywhere.
  HWND ListOf(HWND) { return TstFindWindow("ComboLBox", nullptr); }
};

TEST_F(ComboTest, ChildrenAndTextFollowTheSelection) {
  HWND cb = Combo(CBS_DROPDOWN);
  HWND edit = GetDlgItem(cb, 1001);
  ASSERT_TRUE(edit);
  char cls[32];
  GetClassName(edit, cls, sizeof cls);
  EXPECT_STREQ(cls, "Edit");
  HWND list = ListOf(cb);
  ASSERT_TRUE(list);
  EXPECT_FALSE(IsWindowVisible(list));
  // The combo box is as high as its edit; the list is what the creation height had left.
  RECT rc = TstWindowRect(cb);
  EXPECT_LT(rc.bottom - rc.top, 40);
  Fill(cb, CB_ADDSTRING, {"red", "green", "blue"});
  EXPECT_EQ(SendMessage(cb, CB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessage(cb, CB_SETCURSEL, 1, 0), 1);
  EXPECT_EQ(Text(edit), "green");
  EXPECT_EQ(Text(cb), "green");
  EXPECT_EQ(SendMessage(cb, CB_SELECTSTRING, (WPARAM)-1, (LPARAM) "bl"), 2);
  EXPECT_EQ(Text(cb), "blue");
  EXPECT_EQ(SendMessage(cb, CB_GETLBTEXTLEN, 0, 0), 3);
  EXPECT_EQ(SendMessage(cb, CB_FINDSTRING, (WPARAM)-1, (LPARAM) "zz"), CB_ERR);
  SendMessage(cb, CB_RESETCONTENT, 0, 0);
  EXPECT_EQ(Text(cb), "");
  EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), CB_ERR);
  // A drop-down list has no edit; its text is the selected item.
  HWND dl = Combo(CBS_DROPDOWNLIST, 31);
  EXPECT_FALSE(GetDlgItem(dl, 1001));
  Fill(dl, CB_ADDSTRING, {"x", "y"});
  EXPECT_EQ(Text(dl), "");
  SendMessage(dl, CB_SETCURSEL, 1, 0);
  EXPECT_EQ(Text(dl), "y");
  EXPECT_EQ(SendMessage(dl, WM_GETTEXTLENGTH, 0, 0), 1);
}

TEST_F(ComboTest, DropDownChoiceNotificationOrder) {
  HWND cb = Combo(CBS_DROPDOWNLIST);
  Fill(cb, CB_ADDSTRING, {"alpha", "beta", "gamma"});
  RECT rc = TstWindowRect(cb);
  notes.clear();
  TstClick(rc.right - 5, (rc.top + rc.bottom) / 2);
  EXPECT_TRUE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
  HWND list = ListOf(cb);
  ASSERT_TRUE(IsWindowVisible(list));
  RECT lr = TstWindowRect(list);
  EXPECT_EQ(lr.top, rc.bottom);  // the list drops just below the face
  KrnAdvanceClock(1000);
  POINT p = ItemPoint(list, 2);
  TstClick(p.x, p.y);
  EXPECT_FALSE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_FALSE(IsWindowVisible(list));
  EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(Text(cb), "gamma");
  std::vector<WORD> codes;
  for (const Note& n : Commands())
    if (n.id == 30 && n.code != CBN_SETFOCUS) codes.push_back(n.code);
  std::vector<WORD> want = {CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP};
  EXPECT_EQ(codes, want);
  // Keys step through the list without dropping it; F4 drops and closes it.
  notes.clear();
  TstKey(VK_UP);
  EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(Codes(), std::vector<WORD>{CBN_SELCHANGE});
  TstKey(VK_F4);
  EXPECT_TRUE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
  TstKey(VK_ESCAPE);
  EXPECT_FALSE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
  // A typed letter selects the item that begins with it.
  TstType("a");
  EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), 0);
}

TEST_F(ComboTest, ListSurvivesSetParent) {
  HWND cb = Combo(CBS_DROPDOWN);
  Fill(cb, CB_ADDSTRING, {"one", "two", "three"});
  HWND list = ListOf(cb);
  // Moved to the combo box's parent, as a designer shows it, the list still serves the combo.
  SetParent(list, host);
  SetWindowPos(list, HWND_TOP, 200, 10, 150, 100, SWP_SHOWWINDOW | SWP_NOACTIVATE);
  TstPump();
  notes.clear();
  POINT p = ItemPoint(list, 1);
  TstClick(p.x, p.y);
  EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(Text(cb), "two");
  bool told = false;
  for (const Note& n : Commands()) told |= n.id == 30 && n.code == CBN_SELCHANGE;
  EXPECT_TRUE(told);
  // Dropping it down places it in its new parent's coordinates.
  SendMessage(cb, CB_SHOWDROPDOWN, TRUE, 0);
  RECT cr = TstWindowRect(cb), lr = TstWindowRect(list);
  EXPECT_EQ(lr.left, cr.left);
  EXPECT_EQ(lr.top, cr.bottom);
  SendMessage(cb, CB_SHOWDROPDOWN, FALSE, 0);
  // Destroying the combo box takes the list with it.
  DestroyWindow(cb);
  EXPECT_FALSE(IsWindow(list));
}

TEST_F(ComboTest, EditNotificationsAndSimpleKind) {
  HWND cb = Combo(CBS_SIMPLE | CBS_SORT);
  HWND list = ListOf(cb);
  ASSERT_TRUE(list);
  EXPECT_TRUE(IsWindowVisible(list));
  EXPECT_EQ(GetParent(list), cb);  // a simple combo box keeps its list inside
  Fill(cb, CB_ADDSTRING, {"b", "a"});
  char buf[8];
  SendMessage(cb, CB_GETLBTEXT, 0, (LPARAM)buf);
  EXPECT_STREQ(buf, "a");
  SetFocus(cb);
  EXPECT_EQ(GetFocus(), GetDlgItem(cb, 1001));
  notes.clear();
  TstType("z");
  std::vector<WORD> want = {CBN_EDITUPDATE, CBN_EDITCHANGE};
  EXPECT_EQ(Codes(), want);
  EXPECT_EQ(Text(cb), "z");
  // Arrows in the edit move the list's selection.
  notes.clear();
  TstKey(VK_DOWN);
  EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(Text(cb), "a");
  EXPECT_TRUE(Has(WM_COMMAND, CBN_SELCHANGE));
  SendMessage(cb, CB_LIMITTEXT, 2, 0);
  SetWindowText(cb, "");
  TstType("xyz");
  EXPECT_EQ(Text(cb), "xy");
  notes.clear();
  SetFocus(host);
  EXPECT_TRUE(Has(WM_COMMAND, CBN_KILLFOCUS));
}

namespace {
WNDPROC g_comboBase;
std::vector<std::string> g_created;
LRESULT RecordingCombo(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_PARENTNOTIFY && wParam == WM_CREATE) {
    char cls[32];
    GetClassName(LOWORD(lParam), cls, sizeof cls);
    g_created.push_back(cls);
  }
  return CallWindowProc(g_comboBase, hwnd, msg, wParam, lParam);
}
}  // namespace

TEST_F(ComboTest, SuperclassHearsOfEditAndListChildren) {
  // A superclass of the combo box, made as the form engine makes its own, learns its children
  // from WM_PARENTNOTIFY while the combo box is made.
  WNDCLASS wc;
  ASSERT_TRUE(GetClassInfo(0, "ComboBox", &wc));
  g_comboBase = wc.lpfnWndProc;
  wc.lpfnWndProc = RecordingCombo;
  wc.lpszClassName = "Test:Combo";
  wc.cbWndExtra += 2;
  ASSERT_TRUE(RegisterClass(&wc));
  g_created.clear();
  HWND cb = Make("Test:Combo", "", CBS_DROPDOWN | WS_VSCROLL, 10, 10, 150, 100, 40);
  ASSERT_TRUE(cb);
  std::vector<std::string> want = {"Edit", "ComboLBox"};
  EXPECT_EQ(g_created, want);
  // And it works as a combo box.
  SendMessage(cb, CB_ADDSTRING, 0, (LPARAM) "item");
  SendMessage(cb, CB_SETCURSEL, 0, 0);
  EXPECT_EQ(Text(cb), "item");
}

TEST_F(ListTest, TabStopsAndHorizontalExtent) {
  // Dialog units: a quarter of the dialog base width each, whatever font the list draws with
  // (callers convert pixels with the base units); the second list's font is narrower.
  HFONT narrow = CreateFont(-10, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
  ASSERT_NE(narrow, (HFONT)0);
  int base = LOWORD(GetDialogBaseUnits());
  int tab = 40;
  for (HFONT font : {(HFONT)0, narrow}) {
    SCOPED_TRACE(font ? "own font" : "system font");
    HWND lb = List(LBS_USETABSTOPS, font ? 52 : 50, font ? 200 : 10);
    if (font) SendMessage(lb, WM_SETFONT, (WPARAM)font, FALSE);
    EXPECT_TRUE(SendMessage(lb, LB_SETTABSTOPS, 1, (LPARAM)&tab));
    SendMessage(lb, LB_ADDSTRING, 0, (LPARAM) "a\tb");
    UpdateWindow(lb);
    TstPump();
    HDC hdc = GetDC(0);
    HGDIOBJ old = SelectObject(hdc, font ? (HGDIOBJ)font : GetStockObject(SYSTEM_FONT));
    TEXTMETRIC tm;
    GetTextMetrics(hdc, &tm);
    SelectObject(hdc, old);
    ReleaseDC(0, hdc);
    if (font) {
      EXPECT_LT(tm.tmAveCharWidth, base);   // the case where the two units differ
    }
    int tabX = tab * base / 4;
    RECT r;
    SendMessage(lb, LB_GETITEMRECT, 0, (LPARAM)&r);
    // Ink of "b" lies at the tab stop; nothing between "a" and the stop.
    auto inkIn = [&](int x0, int x1) {
      int n = 0;
      for (int x = x0; x < x1; x++)
        for (int y = r.top; y < r.bottom; y++) {
          POINT p = TstClientToScreen(lb, x, y);
          n += TstScreenPixel(p.x, p.y) != GetSysColor(COLOR_WINDOW);
        }
      return n;
    };
    EXPECT_GT(inkIn(tabX, tabX + 12), 0);
    EXPECT_EQ(inkIn(tm.tmMaxCharWidth + 4, tabX - 1), 0);
  }
  DeleteObject(narrow);
  // The horizontal extent gives a list with a horizontal bar its scrolling range.
  HWND wide = List(WS_HSCROLL, 51, 300);
  SendMessage(wide, LB_SETHORIZONTALEXTENT, 600, 0);
  EXPECT_EQ(SendMessage(wide, LB_GETHORIZONTALEXTENT, 0, 0), 600);
  int lo = 0, hi = 0;
  GetScrollRange(wide, SB_HORZ, &lo, &hi);
  RECT cr;
  GetClientRect(wide, &cr);
  EXPECT_EQ(hi, 600 - cr.right);
}

TEST_F(ComboTest, ChildrenAskForColoursThroughTheComboBox) {
  HWND cb = Combo(CBS_DROPDOWN);
  SendMessage(cb, CB_ADDSTRING, 0, (LPARAM) "x");
  SendMessage(cb, CB_SHOWDROPDOWN, TRUE, 0);
  notes.clear();
  HWND list = ListOf(cb);
  RedrawWindow(cb, nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  RedrawWindow(list, nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  TstPump();
  // The parent hears both kinds, each about the combo box's own child.
  bool edit = false, lst = false;
  for (const Note& n : notes) {
    if (n.msg != WM_CTLCOLOR) continue;
    edit |= n.code == CTLCOLOR_EDIT && n.id == 1001;
    lst |= n.code == CTLCOLOR_LISTBOX && n.id == 1000;
  }
  EXPECT_TRUE(edit);
  EXPECT_TRUE(lst);
  SendMessage(cb, CB_SHOWDROPDOWN, FALSE, 0);
}

// A drop-down combo box's text is its edit's text, both ways.
TEST_F(CtlTest, DropDownComboTextIsItsEdit) {
  HWND cb = Make("combobox", "", CBS_DROPDOWN, 10, 10, 120, 100, 9);
  ASSERT_NE(cb, 0);
  SetWindowText(cb, "typed text");
  char buf[32] = {};
  GetWindowText(GetDlgItem(cb, 1001), buf, sizeof buf);
  EXPECT_STREQ(buf, "typed text");
  GetWindowText(cb, buf, sizeof buf);
  EXPECT_STREQ(buf, "typed text");
}

TEST_F(ListTest, IntegralHeightShowsWholeItemsOnly) {
  struct Case { const char* name; DWORD style; bool integral; };
  const Case kCases[] = {
    {"integral", 0, true},
    {"no integral height", LBS_NOINTEGRALHEIGHT, false},
  };
  int id = 40;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    HWND lb = Make("listbox", "", WS_BORDER | WS_VSCROLL | c.style, 10, 10, 150, 125, id++);
    int h = (int)SendMessage(lb, LB_GETITEMHEIGHT, 0, 0);
    ASSERT_GT(h, 0);
    for (int cy : {125, 107, 3 * h + 2 + 1}) {
      SCOPED_TRACE(cy);
      MoveWindow(lb, 10, 10, 150, cy, TRUE);
      RECT rc;
      GetClientRect(lb, &rc);
      if (c.integral) {
        EXPECT_EQ(rc.bottom % h, 0);
        EXPECT_GT(rc.bottom, cy - 2 - h);
      } else {
        EXPECT_EQ(rc.bottom, cy - 2);
      }
    }
    // The vertical bar comes and goes with the items; the height stays.
    RECT before = TstWindowRect(lb);
    EXPECT_FALSE(GetWindowLong(lb, GWL_STYLE) & WS_VSCROLL);
    for (int i = 0; i < 10; i++) SendMessage(lb, LB_ADDSTRING, 0, (LPARAM) "row");
    EXPECT_TRUE(GetWindowLong(lb, GWL_STYLE) & WS_VSCROLL);
    SendMessage(lb, LB_RESETCONTENT, 0, 0);
    SendMessage(lb, LB_ADDSTRING, 0, (LPARAM) "row");
    EXPECT_FALSE(GetWindowLong(lb, GWL_STYLE) & WS_VSCROLL);
    for (int i = 0; i < 10; i++) SendMessage(lb, LB_ADDSTRING, 0, (LPARAM) "row");
    EXPECT_TRUE(GetWindowLong(lb, GWL_STYLE) & WS_VSCROLL);
    RECT after = TstWindowRect(lb);
    EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
  }
}

TEST_F(ListTest, MultiColumnLayoutHitTestingAndKeys) {
  // Four rows under the horizontal bar, columns of 100 pixels: three in view of five.
  HWND lb = Make("listbox", "", WS_BORDER | LBS_MULTICOLUMN | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 10,
                 10, 302, 100, 50);
  int h = (int)SendMessage(lb, LB_GETITEMHEIGHT, 0, 0);
  MoveWindow(lb, 10, 10, 302, 4 * h + 2 + GetSystemMetrics(SM_CYHSCROLL), TRUE);
  SendMessage(lb, LB_SETCOLUMNWIDTH, 100, 0);
  for (int i = 0; i < 20; i++) {
    std::string s = "item" + std::to_string(i);
    SendMessage(lb, LB_ADDSTRING, 0, (LPARAM)s.c_str());
  }
  RECT rc;
  GetClientRect(lb, &rc);
  ASSERT_EQ(rc.bottom / h, 4);
  int lo = -1, hi = -1;
  GetScrollRange(lb, SB_HORZ, &lo, &hi);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 2);   // five columns, three in view
  RECT r;
  SendMessage(lb, LB_GETITEMRECT, 5, (LPARAM)&r);
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.top, h);
  EXPECT_EQ(r.right, 200);
  struct Hit { const char* name; int x, y, item; };
  const Hit kHits[] = {
    {"first column", 50, h / 2, 0},
    {"second column, second row", 150, h + h / 2, 5},
    {"third column, last row", 250, 3 * h + h / 2, 11},
  };
  for (const Hit& c : kHits) {
    SCOPED_TRACE(c.name);
    ClickAt(lb, c.x, c.y);
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), c.item);
  }
  // Left and Right move a column, Up and Down an item; moving out of view scrolls by columns.
  struct Key { int vk; int item, top; };
  const Key kKeys[] = {
    {VK_LEFT, 7, 0}, {VK_DOWN, 8, 0}, {VK_RIGHT, 12, 4}, {VK_RIGHT, 16, 8},
    {VK_RIGHT, 19, 8}, {VK_HOME, 0, 0}, {VK_NEXT, 12, 4}, {VK_END, 19, 8},
  };
  for (const Key& k : kKeys) {
    SCOPED_TRACE(k.vk);
    TstKey(k.vk);
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), k.item);
    EXPECT_EQ(SendMessage(lb, LB_GETTOPINDEX, 0, 0), k.top);
  }
  EXPECT_EQ(GetScrollPos(lb, SB_HORZ), 2);
  // Scrolled, the first column in view holds item 8; the bar scrolls a column at a time.
  ClickAt(lb, 50, h / 2);
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 8);
  SendMessage(lb, WM_HSCROLL, SB_LINEUP, 0);
  EXPECT_EQ(SendMessage(lb, LB_GETTOPINDEX, 0, 0), 4);
  SendMessage(lb, WM_HSCROLL, SB_THUMBPOSITION, MAKELPARAM(0, 0));
  EXPECT_EQ(SendMessage(lb, LB_GETTOPINDEX, 0, 0), 0);
  // A press past the last item takes the last one.
  SendMessage(lb, WM_HSCROLL, SB_BOTTOM, 0);
  ClickAt(lb, 250, 3 * h + h / 2);
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 19);
}

TEST_F(ComboTest, DragFromTheButtonIntoTheListChooses) {
  HWND cb = Combo(CBS_DROPDOWNLIST);
  Fill(cb, CB_ADDSTRING, {"alpha", "beta", "gamma"});
  RECT rc = TstWindowRect(cb);
  POINT button = {rc.right - 5, (rc.top + rc.bottom) / 2};
  notes.clear();
  TstMouseDown(button.x, button.y);
  TstPump();
  HWND list = ListOf(cb);
  ASSERT_TRUE(IsWindowVisible(list));
  // Over the face nothing is chosen; over the list the selection follows the mouse.
  TstMouseMove(button.x - 20, button.y);
  TstPump();
  EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), CB_ERR);
  POINT p1 = ItemPoint(list, 1), p2 = ItemPoint(list, 2);
  TstMouseMove(p1.x, p1.y);
  TstPump();
  EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), 1);
  TstMouseMove(p2.x, p2.y);
  TstMouseUp(p2.x, p2.y);
  TstPump();
  EXPECT_FALSE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(Text(cb), "gamma");
  std::vector<WORD> codes;
  for (const Note& n : Commands())
    if (n.id == 30 && n.code != CBN_SETFOCUS && n.code != CBN_SELCHANGE) codes.push_back(n.code);
  EXPECT_EQ(codes, (std::vector<WORD>{CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP}));
  // Released where it was pressed, the list stays down and a click in it chooses.
  KrnAdvanceClock(1000);
  TstClick(button.x, button.y);
  EXPECT_TRUE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
  KrnAdvanceClock(1000);
  POINT p0 = ItemPoint(list, 0);
  TstClick(p0.x, p0.y);
  EXPECT_FALSE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(Text(cb), "alpha");
}
