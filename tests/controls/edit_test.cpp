// The edit control: selection, replacing and undo, the multi-line line queries with and without
// soft breaks, keyboard editing through the test driver, the text limit, password, read-only and
// the notifications.
#include <cstring>

#include "fixture.h"
#include "platform/win/kernel/kernel.h"

namespace {

LRESULT Sel(HWND h) { return SendMessage(h, EM_GETSEL, 0, 0); }

}  // namespace

class EditTest : public CtlTest {
 protected:
  HWND Edit(LPCSTR text, DWORD style = 0, int cx = 200, int cy = 24) {
    return Make("edit", text, WS_BORDER | style, 10, 10, cx, cy, 100);
  }
};

TEST_F(EditTest, SetSelClampsAndReportsOrderedRange) {
  HWND e = Edit("hello world");
  struct Case {
    const char* name;
    int start, end;
    WORD expStart, expEnd;
  } cases[] = {
      {"plain", 2, 5, 2, 5},
      {"reversed is ordered", 5, 2, 2, 5},
      {"end past text", 3, 500, 3, 11},
      {"end -1 means end", 0, -1, 0, 11},
      {"start and end past text", 40, 50, 11, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SendMessage(e, EM_SETSEL, 0, MAKELPARAM((WORD)c.start, (WORD)c.end));
    LRESULT r = Sel(e);
    EXPECT_EQ(LOWORD(r), c.expStart);
    EXPECT_EQ(HIWORD(r), c.expEnd);
  }
  // Start -1 takes the selection away and leaves the caret.
  SendMessage(e, EM_SETSEL, 0, MAKELPARAM(1, 4));
  SendMessage(e, EM_SETSEL, 0, MAKELPARAM(0xFFFF, 0));
  EXPECT_EQ(LOWORD(Sel(e)), HIWORD(Sel(e)));
}

TEST_F(EditTest, ReplaceSelAndOneLevelUndoThatRedoes) {
  HWND e = Edit("hello world");
  EXPECT_FALSE(SendMessage(e, EM_CANUNDO, 0, 0));
  EXPECT_FALSE(SendMessage(e, EM_GETMODIFY, 0, 0));
  SendMessage(e, EM_SETSEL, 0, MAKELPARAM(0, 5));
  SendMessage(e, EM_REPLACESEL, 0, (LPARAM) "goodbye");
  EXPECT_EQ(Text(e), "goodbye world");
  EXPECT_EQ(LOWORD(Sel(e)), 7);
  EXPECT_TRUE(SendMessage(e, EM_GETMODIFY, 0, 0));
  ASSERT_TRUE(SendMessage(e, EM_CANUNDO, 0, 0));
  SendMessage(e, EM_UNDO, 0, 0);
  EXPECT_EQ(Text(e), "hello world");
  EXPECT_EQ(Sel(e), (LRESULT)MAKELONG(0, 5));  // the replaced range is selected again
  SendMessage(e, WM_UNDO, 0, 0);               // undoing the undo redoes
  EXPECT_EQ(Text(e), "goodbye world");
  // A new text empties the undo buffer.
  SetWindowText(e, "fresh");
  EXPECT_FALSE(SendMessage(e, EM_CANUNDO, 0, 0));
  SendMessage(e, EM_UNDO, 0, 0);
  EXPECT_EQ(Text(e), "fresh");
}

TEST_F(EditTest, SingleLineDropsLineBreaks) {
  HWND e = Edit("");
  SetWindowText(e, "first\r\nsecond");
  EXPECT_EQ(Text(e), "first");
  SendMessage(e, EM_SETSEL, 0, MAKELPARAM(5, 5));
  SendMessage(e, EM_REPLACESEL, 0, (LPARAM) "+x\r\ny");
  EXPECT_EQ(Text(e), "first+x");
  EXPECT_EQ(SendMessage(e, EM_GETLINECOUNT, 0, 0), 1);
}

TEST_F(EditTest, MultiLineQueriesOnHardBreaks) {
  // No wrap: lines end only at CR LF.
  HWND e = Edit("ab\r\ncde\r\n\r\nf", ES_MULTILINE | ES_AUTOHSCROLL, 200, 100);
  EXPECT_EQ(SendMessage(e, EM_GETLINECOUNT, 0, 0), 4);
  struct Line {
    int index, length;
  } lines[] = {{0, 2}, {4, 3}, {9, 0}, {11, 1}};
  for (int i = 0; i < 4; i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(SendMessage(e, EM_LINEINDEX, i, 0), lines[i].index);
    EXPECT_EQ(SendMessage(e, EM_LINELENGTH, lines[i].index, 0), lines[i].length);
    EXPECT_EQ(SendMessage(e, EM_LINEFROMCHAR, lines[i].index, 0), i);
  }
  EXPECT_EQ(SendMessage(e, EM_LINEINDEX, 4, 0), -1);
  EXPECT_EQ(SendMessage(e, EM_LINEFROMCHAR, 6, 0), 1);
  EXPECT_EQ(SendMessage(e, EM_LINEFROMCHAR, 500, 0), 3);
  // -1 asks about the caret's line.
  SendMessage(e, EM_SETSEL, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(SendMessage(e, EM_LINEFROMCHAR, (WPARAM)-1, 0), 1);
  EXPECT_EQ(SendMessage(e, EM_LINEINDEX, (WPARAM)-1, 0), 4);
  // EM_LINELENGTH -1: the unselected characters of the lines the selection touches.
  SendMessage(e, EM_SETSEL, 0, MAKELPARAM(1, 6));
  EXPECT_EQ(SendMessage(e, EM_LINELENGTH, (WPARAM)-1, 0), 1 + 1);
  // EM_GETLINE copies without a terminator, limited by the first word of the buffer.
  char buf[16];
  memset(buf, 'z', sizeof buf);
  SetWord(buf, 0, 2);
  EXPECT_EQ(SendMessage(e, EM_GETLINE, 1, (LPARAM)buf), 2);
  EXPECT_EQ(std::string(buf, 3), "cdz");
}

TEST_F(EditTest, WordWrapSoftBreaksAndFmtLines) {
  const char* text = "one two three four five six seven eight nine ten";
  HWND e = Edit(text, ES_MULTILINE, 90, 200);
  int lines = (int)SendMessage(e, EM_GETLINECOUNT, 0, 0);
  ASSERT_GT(lines, 2);
  // Lines cover the text in order, without gaps except the breaking blanks.
  int prevEnd = 0;
  for (int i = 0; i < lines; i++) {
    int ix = (int)SendMessage(e, EM_LINEINDEX, i, 0);
    EXPECT_GE(ix, prevEnd);
    EXPECT_EQ(SendMessage(e, EM_LINEFROMCHAR, ix, 0), i);
    prevEnd = ix + (int)SendMessage(e, EM_LINELENGTH, ix, 0);
  }
  EXPECT_EQ(prevEnd, (int)strlen(text));
  // Off: the text as it was. On: a CR CR LF at every soft break.
  EXPECT_EQ(Text(e), text);
  SendMessage(e, EM_FMTLINES, TRUE, 0);
  std::string f = Text(e);
  int soft = 0;
  for (size_t p = 0; (p = f.find("\r\r\n", p)) != std::string::npos; p += 3) soft++;
  EXPECT_EQ(soft, lines - 1);
  EXPECT_EQ(SendMessage(e, WM_GETTEXTLENGTH, 0, 0), (LRESULT)f.size());
  // Handed back in, soft breaks are no part of the text.
  SendMessage(e, EM_FMTLINES, FALSE, 0);
  SetWindowText(e, f.c_str());
  EXPECT_EQ(Text(e), text);
}

TEST_F(EditTest, KeyboardEditingAndSelection) {
  HWND e = Edit("");
  SetFocus(e);
  TstType("hello");
  EXPECT_EQ(Text(e), "hello");
  TstKey(VK_BACK, 8);
  EXPECT_EQ(Text(e), "hell");
  TstKey(VK_HOME);
  TstKey(VK_DELETE);
  EXPECT_EQ(Text(e), "ell");
  // Shift+End selects to the end; typing replaces the selection.
  TstKeyDown(VK_SHIFT);
  TstKey(VK_END);
  TstKeyUp(VK_SHIFT);
  TstPump();
  EXPECT_EQ(Sel(e), (LRESULT)MAKELONG(0, 3));
  TstType("X");
  EXPECT_EQ(Text(e), "X");
  // Left with a selection collapses it to its start; Right then moves one.
  SetWindowText(e, "abcdef");
  SendMessage(e, EM_SETSEL, 0, MAKELPARAM(2, 4));
  TstKey(VK_LEFT);
  EXPECT_EQ(Sel(e), (LRESULT)MAKELONG(2, 2));
  TstKey(VK_RIGHT);
  EXPECT_EQ(Sel(e), (LRESULT)MAKELONG(3, 3));
  // Ctrl+Right jumps over a word and its blanks.
  SetWindowText(e, "ab cd");
  SendMessage(e, EM_SETSEL, 0, MAKELPARAM(0, 0));
  TstKeyDown(VK_CONTROL);
  TstKey(VK_RIGHT);
  TstKeyUp(VK_CONTROL);
  TstPump();
  EXPECT_EQ(Sel(e), (LRESULT)MAKELONG(3, 3));
}

TEST_F(EditTest, MultiLineEnterAndArrowsMoveByLine) {
  HWND e = Edit("", ES_MULTILINE | ES_AUTOHSCROLL, 200, 100);
  SetFocus(e);
  TstType("ab\rcd");
  EXPECT_EQ(Text(e), "ab\r\ncd");
  EXPECT_EQ(SendMessage(e, EM_GETLINECOUNT, 0, 0), 2);
  TstKey(VK_UP);
  EXPECT_EQ(SendMessage(e, EM_LINEFROMCHAR, (WPARAM)-1, 0), 0);
  TstKey(VK_END);
  EXPECT_EQ(Sel(e), (LRESULT)MAKELONG(2, 2));
  // Backspace over a line break removes CR and LF together.
  TstKey(VK_DOWN);
  TstKey(VK_HOME);
  TstKey(VK_BACK, 8);
  EXPECT_EQ(Text(e), "abcd");
  // The dialog codes: every key for a multi-line edit, not for a single line.
  EXPECT_TRUE(SendMessage(e, WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS);
  HWND s = Make("edit", "", 0, 0, 150, 100, 20, 101);
  LRESULT code = SendMessage(s, WM_GETDLGCODE, 0, 0);
  EXPECT_FALSE(code & DLGC_WANTALLKEYS);
  EXPECT_TRUE(code & DLGC_HASSETSEL);
}

TEST_F(EditTest, NotificationOrderAndLimit) {
  HWND e = Edit("");
  SetFocus(e);
  notes.clear();
  TstType("a");
  std::vector<WORD> want = {EN_UPDATE, EN_CHANGE};
  EXPECT_EQ(Codes(), want);
  SendMessage(e, EM_LIMITTEXT, 3, 0);
  TstType("bcd");
  EXPECT_EQ(Text(e), "abc");
  EXPECT_TRUE(Has(WM_COMMAND, EN_MAXTEXT));
  // A replacement that does not fit is cut at the limit.
  SendMessage(e, EM_SETSEL, 0, MAKELPARAM(1, 1));
  SendMessage(e, EM_LIMITTEXT, 4, 0);
  SendMessage(e, EM_REPLACESEL, 0, (LPARAM) "XYZ");
  EXPECT_EQ(Text(e), "aXbc");
  // Focus changes are told as well.
  notes.clear();
  SetFocus(host);
  EXPECT_TRUE(Has(WM_COMMAND, EN_KILLFOCUS));
}

TEST_F(EditTest, CaseStylesPasswordAndReadOnly) {
  HWND up = Make("edit", "", ES_UPPERCASE | ES_AUTOHSCROLL, 10, 10, 100, 20, 1);
  SendMessage(up, EM_REPLACESEL, 0, (LPARAM) "MiXed");
  EXPECT_EQ(Text(up), "MIXED");
  HWND low = Make("edit", "", ES_LOWERCASE | ES_AUTOHSCROLL, 10, 40, 100, 20, 2);
  SendMessage(low, EM_REPLACESEL, 0, (LPARAM) "MiXed");
  EXPECT_EQ(Text(low), "mixed");

  HWND pw = Make("edit", "secret", ES_PASSWORD | ES_AUTOHSCROLL, 10, 70, 100, 20, 3);
  EXPECT_EQ(SendMessage(pw, EM_GETPASSWORDCHAR, 0, 0), '*');
  EXPECT_EQ(Text(pw), "secret");  // the text is kept, only its look is masked
  SendMessage(pw, EM_SETPASSWORDCHAR, '#', 0);
  EXPECT_EQ(SendMessage(pw, EM_GETPASSWORDCHAR, 0, 0), '#');
  // A password is never copied out.
  SendMessage(pw, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
  SendMessage(low, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
  SendMessage(low, WM_COPY, 0, 0);
  SendMessage(pw, WM_COPY, 0, 0);
  SendMessage(up, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
  SendMessage(up, WM_PASTE, 0, 0);
  EXPECT_EQ(Text(up), "MIXED");  // "mixed" pasted into the upper-case edit

  HWND ro = Make("edit", "fixed", ES_READONLY | ES_AUTOHSCROLL, 10, 100, 100, 20, 4);
  SetFocus(ro);
  TstType("zz");
  TstKey(VK_DELETE);
  SendMessage(ro, WM_CUT, 0, 0);
  SendMessage(ro, WM_PASTE, 0, 0);
  EXPECT_EQ(Text(ro), "fixed");
  SendMessage(ro, EM_SETREADONLY, FALSE, 0);
  SendMessage(ro, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
  TstType("z");
  EXPECT_EQ(Text(ro), "z");
}

TEST_F(EditTest, CutCopyPasteKeysRoundTrip) {
  HWND e = Edit("alpha beta");
  SetFocus(e);
  SendMessage(e, EM_SETSEL, 0, MAKELPARAM(0, 6));
  TstKeyDown(VK_SHIFT);
  TstKey(VK_DELETE);  // Shift+Del cuts
  TstKeyUp(VK_SHIFT);
  TstPump();
  EXPECT_EQ(Text(e), "beta");
  SendMessage(e, EM_SETSEL, 0, MAKELPARAM(4, 4));
  TstKeyDown(VK_SHIFT);
  TstKey(VK_INSERT);  // Shift+Ins pastes
  TstKeyUp(VK_SHIFT);
  TstPump();
  EXPECT_EQ(Text(e), "betaalpha ");
}

TEST_F(EditTest, MouseSetsCaretAndDragSelects) {
  HWND e = Edit("abcdefgh");
  RECT rc = TstClientRectOnScreen(e);
  int y = (rc.top + rc.bottom) / 2;
  TstClick(rc.left + 1, y);
  EXPECT_EQ(GetFocus(), e);
  EXPECT_EQ(Sel(e), (LRESULT)MAKELONG(0, 0));
  TstDrag(rc.left + 1, y, rc.right - 2, y);
  EXPECT_EQ(Sel(e), (LRESULT)MAKELONG(0, 8));
  // A double click selects the word under the pointer.
  SetWindowText(e, "ab cd");
  TstDoubleClick(rc.left + 2, y);
  EXPECT_EQ(Sel(e), (LRESULT)MAKELONG(0, 2));
}

TEST_F(EditTest, FormattingRectTellsBorder) {
  HWND framed = Edit("x");
  HWND plain = Make("edit", "x", 0, 10, 50, 100, 20, 2);
  RECT a, b;
  SendMessage(framed, EM_GETRECT, 0, (LPARAM)&a);
  SendMessage(plain, EM_GETRECT, 0, (LPARAM)&b);
  EXPECT_GT(a.top, 0);
  EXPECT_EQ(b.top, 0);
}

TEST_F(EditTest, TextBufferAsLocalBlock) {
  HWND e = Edit("", ES_MULTILINE, 200, 60);
  HLOCAL h = LocalAlloc(LMEM_MOVEABLE, 16);
  ASSERT_TRUE(h);
  char* p = (char*)LocalLock(h);
  strcpy(p, "from block");
  LocalUnlock(h);
  SendMessage(e, EM_SETHANDLE, h, 0);
  EXPECT_EQ(Text(e), "from block");
  SendMessage(e, EM_SETSEL, 0, MAKELPARAM(0, 4));
  SendMessage(e, EM_REPLACESEL, 0, (LPARAM) "taken from the");
  // The handle handed back holds the text as it is now, grown as needed.
  HLOCAL g = (HLOCAL)SendMessage(e, EM_GETHANDLE, 0, 0);
  ASSERT_TRUE(g);
  p = (char*)LocalLock(g);
  EXPECT_STREQ(p, "taken from the block");
  LocalUnlock(g);
}

TEST_F(EditTest, AlignmentOfMultiLineText) {
  struct Case {
    const char* name;
    DWORD style;
    bool centred, right;
  } cases[] = {{"left", ES_LEFT, false, false},
               {"centre", ES_CENTER, true, false},
               {"right", ES_RIGHT, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND e = Make("edit", "ab", ES_MULTILINE | c.style, 10, 10, 200, 40, 7);
    SetFocus(e);
    SendMessage(e, EM_SETSEL, 0, MAKELPARAM(0, 0));
    POINT p;
    GetCaretPos(&p);
    if (c.centred) {
      EXPECT_GT(p.x, 60);
      EXPECT_LT(p.x, 120);
    } else if (c.right) {
      EXPECT_GT(p.x, 150);
    } else {
      EXPECT_LT(p.x, 5);
    }
    DestroyWindow(e);
  }
}

TEST_F(EditTest, DisabledLookFollowsWmEnable) {
  HWND e = Edit("MMMMMM");
  RECT rc = TstClientRectOnScreen(e);
  auto count = [&](COLORREF cr) {
    int n = 0;
    for (int y = rc.top; y < rc.bottom; y++)
      for (int x = rc.left; x < rc.right; x++) n += TstScreenPixel(x, y) == cr;
    return n;
  };
  COLORREF gray = GetSysColor(COLOR_GRAYTEXT), ink = GetSysColor(COLOR_WINDOWTEXT);
  EXPECT_GT(count(ink), 0);
  EnableWindow(e, FALSE);
  UpdateWindow(e);
  EXPECT_GT(count(gray), 0);
  EXPECT_EQ(count(ink), 0);
  // Told it is enabled (the window itself stays disabled), it paints its text as enabled.
  SendMessage(e, WM_ENABLE, TRUE, 0);
  UpdateWindow(e);
  EXPECT_FALSE(IsWindowEnabled(e));
  EXPECT_GT(count(ink), 0);
}

TEST_F(EditTest, LimitBindsTheUserNotTheProgram) {
  HWND e = Edit("");
  SendMessage(e, EM_LIMITTEXT, 4, 0);
  SetWindowText(e, "longer than four");
  EXPECT_EQ(Text(e), "longer than four");
  SetFocus(e);
  SendMessage(e, EM_SETSEL, 0, MAKELPARAM(0xFFFF, 0xFFFF));
  TstType("x");
  EXPECT_EQ(Text(e), "longer than four");
}

TEST_F(EditTest, TabStopsInDialogUnitsMoveTheText) {
  HWND e = Make("edit", "\t\t\tX", ES_MULTILINE, 10, 10, 400, 40, 7);
  SetFocus(e);
  HDC dc = GetDC(e);
  HFONT font = (HFONT)SendMessage(e, WM_GETFONT, 0, 0);
  SelectObject(dc, font ? font : GetStockObject(SYSTEM_FONT));
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  ReleaseDC(e, dc);
  int ave = tm.tmAveCharWidth;
  auto caretAt = [&](int pos) {
    SendMessage(e, EM_SETSEL, 0, MAKELPARAM(pos, pos));
    POINT p;
    GetCaretPos(&p);
    return p.x;
  };
  int origin = caretAt(0);
  struct Case { const char* name; std::vector<int> stops; int at; };
  const Case kCases[] = {
      {"default: every 32 units", {}, 24 * ave},
      {"one stop: every 12 units", {12}, 9 * ave},
      {"a list: 8, 40, 48 units", {8, 40, 48}, 12 * ave},
      {"past the list: default stops after its last", {8, 12}, 11 * ave},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<int> stops = c.stops;
    EXPECT_TRUE(SendMessage(e, EM_SETTABSTOPS, (WPARAM)stops.size(),
                            stops.empty() ? 0 : (LPARAM)stops.data()));
    EXPECT_EQ(caretAt(3) - origin, c.at);
  }
  EXPECT_FALSE(SendMessage(Edit("a\tb"), EM_SETTABSTOPS, 0, 0));   // single-line edits have none
  DestroyWindow(e);
}

TEST_F(EditTest, MultiLineLeavesTabToTheDialogUnlessCtrlIsDown) {
  HWND ml = Make("edit", "", ES_MULTILINE, 10, 10, 200, 60, 1);
  struct Case {
    const char* name;
    UINT message;
    WPARAM key;
    bool ctrl;
    bool wanted;   // DLGC_WANTALLKEYS in the answer
  };
  const Case kCases[] = {
      {"Tab key", WM_KEYDOWN, VK_TAB, false, false},
      {"Tab character", WM_CHAR, '\t', false, false},
      {"Ctrl+Tab types a tab", WM_KEYDOWN, VK_TAB, true, true},
      {"Enter stays in the edit", WM_KEYDOWN, VK_RETURN, false, true},
      {"no message asked about", 0, 0, false, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    if (c.ctrl) TstKeyDown(VK_CONTROL);
    TstPump();
    MSG m = {ml, c.message, c.key, 0, 0, {0, 0}};
    LRESULT code = SendMessage(ml, WM_GETDLGCODE, 0, c.message ? (LPARAM)&m : 0);
    EXPECT_EQ((code & DLGC_WANTALLKEYS) != 0, c.wanted);
    EXPECT_TRUE(code & DLGC_WANTCHARS);
    if (c.ctrl) TstKeyUp(VK_CONTROL);
    TstPump();
  }
}
