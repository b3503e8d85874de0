// The Tv controls: behaviour kept from the standard controls (also through a further superclass,
// as the form engine makes them), the 3-D look on the screen, the border painter, the colour and
// bitmap setters answered through the parent's query, the meter and the 3-D dialog class.
#include <gtest/gtest.h>

#include "platform/pellix/pellix.h"
#include "platform/win/gdi/gdi.h"
#include "platform/win/testing/testing.h"

namespace {

HBRUSH g_answerBrush;
int g_queries;

LRESULT HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == PLX_QUERY) {
    g_queries++;
    if (g_answerBrush && HIWORD(lParam) == PLX_KIND_TEXT) PlxSetBrush((HWND)wParam, g_answerBrush);
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// A superclass of a Tv class, made the way the form engine makes its own.
WNDPROC g_tvCheckBase;
int g_seenBySuper;
LRESULT SuperProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_LBUTTONUP) g_seenBySuper++;
  return CallWindowProc(g_tvCheckBase, hwnd, msg, wParam, lParam);
}

}  // namespace

class PellixTest : public ::testing::Test {
 protected:
  HWND host = 0;
  void SetUp() override {
    TstBegin();
    ASSERT_TRUE(PlxStartup(0));
    g_answerBrush = 0;
    g_queries = 0;
    WNDCLASS wc = {};
    wc.lpfnWndProc = HostProc;
    wc.lpszClassName = "PlxTestHost";
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    RegisterClass(&wc);
    host = CreateWindow("PlxTestHost", "", WS_POPUP | WS_VISIBLE, 0, 0, 500, 400, 0, 0, 0, nullptr);
    SetActiveWindow(host);
    TstPump();
  }
  void TearDown() override {
    PlxShutdown();
    TstEnd();
  }
  HWND Make(LPCSTR cls, LPCSTR text, DWORD style, int x, int y, int cx, int cy, int id = 1) {
    HWND h = CreateWindow(cls, text, WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, host, (HMENU)id,
                          0, nullptr);
    UpdateWindow(h);
    TstPump();
    return h;
  }
  POINT Center(HWND h) {
    RECT rc = TstWindowRect(h);
    return {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
  }
};

TEST_F(PellixTest, EveryClassIsRegistered) {
  const char* names[] = {"TvStatic",        "tvedit",         "TvCheckBox",    "tvlistbox",
                         "tvcommandbutton", "tvgroupbox",     "tvradiobutton", "TvRadioButton",
                         "TvGroupBox",      "tvoptionbutton", "TvMeter",       "BorDlgTvDialog",
                         "tvstatic"};
  for (const char* n : names) {
    SCOPED_TRACE(n);
    WNDCLASS wc;
    EXPECT_TRUE(GetClassInfo(0, n, &wc));
  }
  // Registering again after a fresh start is harmless.
  EXPECT_TRUE(PlxStartup(0));
}

TEST_F(PellixTest, BehaviourOfTheBaseClassesIsKept) {
  HWND chk = Make("TvCheckBox", "Check", BS_AUTOCHECKBOX, 10, 10, 120, 20);
  POINT c = Center(chk);
  TstClick(c.x, c.y);
  EXPECT_EQ(SendMessage(chk, BM_GETCHECK, 0, 0), 1);
  HWND ed = Make("tvedit", "abc", WS_BORDER | ES_AUTOHSCROLL, 10, 40, 120, 22, 2);
  SendMessage(ed, EM_SETSEL, 0, MAKELPARAM(1, 2));
  EXPECT_EQ(SendMessage(ed, EM_GETSEL, 0, 0), (LRESULT)MAKELONG(1, 2));
  HWND lb = Make("tvlistbox", "", WS_BORDER | LBS_SORT, 10, 70, 120, 60, 3);
  SendMessage(lb, LB_ADDSTRING, 0, (LPARAM) "b");
  EXPECT_EQ(SendMessage(lb, LB_ADDSTRING, 0, (LPARAM) "a"), 0);
  // Through a superclass of the Tv class, as the form engine registers "Fdx:TvCheck".
  WNDCLASS wc;
  ASSERT_TRUE(GetClassInfo(0, "TvCheckBox", &wc));
  g_tvCheckBase = wc.lpfnWndProc;
  wc.lpfnWndProc = SuperProc;
  wc.lpszClassName = "Test:TvCheck";
  wc.cbWndExtra += 2;
  ASSERT_TRUE(RegisterClass(&wc));
  HWND sup = Make("Test:TvCheck", "Super", BS_AUTOCHECKBOX, 200, 10, 120, 20, 4);
  g_seenBySuper = 0;
  c = Center(sup);
  TstClick(c.x, c.y);
  EXPECT_EQ(g_seenBySuper, 1);
  EXPECT_EQ(SendMessage(sup, BM_GETCHECK, 0, 0), 1);
}

TEST_F(PellixTest, ThreeDimensionalLookOnTheScreen) {
  HWND chk = Make("TvCheckBox", "", BS_CHECKBOX, 10, 10, 100, 20);
  RECT rc = TstWindowRect(chk);
  int boxTop = rc.top + (20 - 13) / 2;
  // The box is sunken: shadow at its top-left edge, highlight at its bottom-right edge.
  EXPECT_EQ(TstScreenPixel(rc.left, boxTop), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(TstScreenPixel(rc.left + 12, boxTop + 12), GetSysColor(COLOR_BTNHIGHLIGHT));
  // On the parent's background (its WM_CTLCOLOR answer: the window colour), not a grey band.
  EXPECT_EQ(TstScreenPixel(rc.right - 2, rc.top + 1), GetSysColor(COLOR_WINDOW));
  // Checked: the mark is drawn inside.
  SendMessage(chk, BM_SETCHECK, 1, 0);
  TstPump();
  int dark = 0;
  for (int y = boxTop + 2; y < boxTop + 11; y++)
    for (int x = rc.left + 2; x < rc.left + 11; x++) dark += TstScreenPixel(x, y) == RGB(0, 0, 0);
  EXPECT_GT(dark, 6);
  // A group box is etched: a shadow line with a highlight line just inside.
  HWND grp = Make("tvgroupbox", "", BS_GROUPBOX, 10, 50, 120, 80, 2);
  RECT g = TstWindowRect(grp);
  int mid = (g.top + g.bottom) / 2;
  EXPECT_EQ(TstScreenPixel(g.left, mid), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(TstScreenPixel(g.left + 1, mid), GetSysColor(COLOR_BTNHIGHLIGHT));
}

TEST_F(PellixTest, BorderPainterDrawsAndErasesTheRing) {
  HWND ed = Make("tvedit", "", WS_BORDER, 50, 50, 100, 24);
  RECT r = TstWindowRect(ed);
  RedrawWindow(ed, nullptr, 0, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  TstPump();
  EXPECT_EQ(TstScreenPixel(r.left - 1, r.top - 1), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(TstScreenPixel(r.right, r.bottom), GetSysColor(COLOR_BTNHIGHLIGHT));
  // Hidden, the ring goes and the parent's background is back.
  ShowWindow(ed, SW_HIDE);
  UpdateWindow(host);
  TstPump();
  EXPECT_EQ(TstScreenPixel(r.left - 1, r.top - 1), GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(TstScreenPixel(r.right, r.bottom), GetSysColor(COLOR_WINDOW));
  // The painter is callable on any child, and does nothing for a top-level window.
  HWND plain = Make("edit", "", WS_BORDER, 200, 50, 80, 24, 2);
  PlxDrawBorder3d(plain);
  RECT p = TstWindowRect(plain);
  EXPECT_EQ(TstScreenPixel(p.left - 1, p.top - 1), GetSysColor(COLOR_BTNSHADOW));
  PlxDrawBorder3d(host);
  PlxEraseBorder3d(host);
}

TEST_F(PellixTest, ColoursComeFromTheParentsAnswer) {
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  g_answerBrush = red;
  HWND st = Make("TvStatic", "", SS_LEFT, 10, 10, 80, 20);
  EXPECT_GT(g_queries, 0);
  RECT r = TstWindowRect(st);
  EXPECT_EQ(TstScreenPixel(r.left + 2, r.top + 2), RGB(255, 0, 0));
  // Back to the parent's WM_CTLCOLOR answer, as for a standard static.
  g_answerBrush = 0;
  PlxSetBrush(st, 0);
  InvalidateRect(st, nullptr, TRUE);
  UpdateWindow(st);
  EXPECT_EQ(TstScreenPixel(r.left + 2, r.top + 2), GetSysColor(COLOR_WINDOW));
  DestroyWindow(st);
  DeleteObject(red);
}

TEST_F(PellixTest, CommandButtonBitmap) {
  HWND b = Make("tvcommandbutton", "", 0, 10, 10, 40, 40);
  HDC screen = GetDC(0);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP bm = CreateCompatibleBitmap(screen, 8, 8);
  HGDIOBJ old = SelectObject(mem, bm);
  RECT all = {0, 0, 8, 8};
  HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
  FillRect(mem, &all, green);
  SelectObject(mem, old);
  DeleteDC(mem);
  ReleaseDC(0, screen);
  PlxSetButtonBitmap(b, bm);
  UpdateWindow(b);
  POINT c = Center(b);
  EXPECT_EQ(TstScreenPixel(c.x, c.y), RGB(0, 255, 0));
  // The same look for an owner-drawn button handed over by its parent.
  HWND od = Make("button", "", BS_OWNERDRAW, 100, 10, 40, 40, 2);
  PlxSetButtonBitmap(od, bm);
  DRAWITEMSTRUCT dis = {};
  dis.CtlType = ODT_BUTTON;
  dis.hwndItem = od;
  dis.hDC = GetDC(od);
  GetClientRect(od, &dis.rcItem);
  EXPECT_TRUE(PlxDrawBitmapButton(host, WM_DRAWITEM, 2, (LPARAM)&dis));
  ReleaseDC(od, dis.hDC);
  c = Center(od);
  EXPECT_EQ(TstScreenPixel(c.x, c.y), RGB(0, 255, 0));
  EXPECT_FALSE(PlxDrawBitmapButton(host, WM_PAINT, 0, 0));
  DestroyWindow(b);
  DestroyWindow(od);
  DeleteObject(bm);
  DeleteObject(green);
}

TEST_F(PellixTest, MeterFillsToItsPosition) {
  HWND m = Make("TvMeter", "", 0, 10, 10, 202, 20);
  SendMessage(m, PLX_METER_SETRANGE, 100, 0);
  SendMessage(m, PLX_METER_SETPOS, 50, 0);
  UpdateWindow(m);
  RECT r = TstWindowRect(m);
  EXPECT_EQ(TstScreenPixel(r.left + 30, r.top + 3), RGB(0, 0, 128));
  EXPECT_EQ(TstScreenPixel(r.right - 30, r.top + 3), GetSysColor(COLOR_BTNFACE));
  SendMessage(m, PLX_METER_SETPOS, 500, 0);
  EXPECT_EQ(SendMessage(m, PLX_METER_GETPOS, 0, 0), 100);
  SendMessage(m, PLX_METER_SETRANGE, 0, 0);  // a range of 0 is taken as 1
  EXPECT_EQ(SendMessage(m, PLX_METER_GETRANGE, 0, 0), 1);
  UpdateWindow(m);
  EXPECT_EQ(TstScreenPixel(r.right - 30, r.top + 3), RGB(0, 0, 128));
}

TEST_F(PellixTest, DialogClassIsGrey) {
  HWND d = CreateWindow("BorDlgTvDialog", "Dlg", WS_POPUP | WS_VISIBLE | WS_CAPTION, 100, 100, 200,
                        120, host, 0, 0, nullptr);
  ASSERT_TRUE(d);
  UpdateWindow(d);
  RECT c = TstClientRectOnScreen(d);
  EXPECT_EQ(TstScreenPixel(c.left + 5, c.bottom - 5), GetSysColor(COLOR_BTNFACE));
  HDC hdc = GetDC(d);
  HBRUSH b = (HBRUSH)SendMessage(d, WM_CTLCOLOR, (WPARAM)hdc, MAKELPARAM(d, CTLCOLOR_STATIC));
  EXPECT_EQ(b, UserGetSysColorBrush(COLOR_BTNFACE));
  EXPECT_EQ(GetBkColor(hdc), GetSysColor(COLOR_BTNFACE));
  // Edits keep the window colour.
  b = (HBRUSH)SendMessage(d, WM_CTLCOLOR, (WPARAM)hdc, MAKELPARAM(d, CTLCOLOR_EDIT));
  EXPECT_EQ(b, UserGetSysColorBrush(COLOR_WINDOW));
  ReleaseDC(d, hdc);
  // Its 3-D statics and check boxes take that grey: no band of another colour around them.
  const char* const kClasses[] = {"TvStatic", "TvCheckBox"};
  for (const char* cls : kClasses) {
    SCOPED_TRACE(cls);
    HWND h = CreateWindow(cls, "x", WS_CHILD | WS_VISIBLE | (cls[2] == 'C' ? BS_CHECKBOX : SS_LEFT),
                          10, 10, 100, 20, d, (HMENU)5, 0, nullptr);
    UpdateWindow(h);
    TstPump();
    RECT rc = TstWindowRect(h);
    EXPECT_EQ(TstScreenPixel(rc.right - 2, rc.top + 1), GetSysColor(COLOR_BTNFACE));
    DestroyWindow(h);
  }
}
