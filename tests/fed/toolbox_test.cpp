// The tool box control: its messages and answers, the grid change, the layout's remainder
// pixels and the size for cells, the selected and disabled images on the screen, clicks with
// their notifications, the caption button, and the own drag with Enter and Escape.
#include <gtest/gtest.h>

#include <vector>

#include "fed/fed.h"
#include "fed/toolbox.h"
#include "platform/win/gdi/gdi.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/testing/testing.h"
#include "platform/win/user/user.h"

namespace {

constexpr int kId = 55;
std::vector<int> g_codes;   // notifications the parent got

LRESULT ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COMMAND && wParam == kId) g_codes.push_back(HIWORD(lParam));
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// A bitmap of two images side by side: the normal one in one colour, the selected one in another.
HBITMAP TwoImages(int w, int h, COLORREF normal, COLORREF selected) {
  std::vector<DWORD> bits((size_t)2 * w * h);
  auto px = [](COLORREF c) { return (DWORD)(GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c)); };
  for (int y = 0; y < h; y++)
    for (int x = 0; x < 2 * w; x++) bits[(size_t)y * 2 * w + x] = px(x < w ? normal : selected);
  return CreateBitmap(2 * w, h, 1, 32, bits.data());
}

class Toolbox : public ::testing::Test {
 protected:
  void SetUp() override {
    TstBegin();
    ASSERT_TRUE(FedRegisterToolboxClass(KrnProgramInstance()));
    WNDCLASS wc = {};
    wc.lpfnWndProc = ParentProc;
    wc.hInstance = KrnProgramInstance();
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    wc.lpszClassName = "ToolboxParent";
    RegisterClass(&wc);
    parent_ = CreateWindow("ToolboxParent", "", WS_POPUP | WS_VISIBLE, 20, 20, 400, 300, 0, 0,
                           KrnProgramInstance(), nullptr);
    g_codes.clear();
  }
  void TearDown() override {
    DestroyWindow(parent_);
    TstEnd();
  }
  HWND Make(DWORD style, int x, int y, int w, int h, LPCSTR title = "") {
    HWND t = CreateWindow("FXToolbox", title, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent_,
                          (HMENU)(uintptr_t)kId, KrnProgramInstance(), nullptr);
    TstPump();
    return t;
  }
  COLORREF At(HWND hwnd, int x, int y) {
    POINT p = TstClientToScreen(hwnd, x, y);
    return TstScreenPixel(p.x, p.y);
  }
  POINT Centre(HWND t, int i) {
    RECT r = FxToolboxButtonRect(t, i);
    return TstClientToScreen(t, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  HWND parent_ = 0;
};

TEST_F(Toolbox, MessagesAnswerByTheButtonsState) {
  HWND t = Make(0, 10, 10, 104, 60);
  ASSERT_TRUE(t);
  EXPECT_EQ(SendMessage(t, TBX_GETSEL, 0, 0), -1) << "a new box has no selection";
  EXPECT_EQ(SendMessage(t, TBX_GETGRID, 0, 0), MAKELONG(2, 4));
  HBITMAP bm = TwoImages(8, 8, RGB(255, 0, 0), RGB(0, 0, 255));
  struct Case {
    UINT msg;
    WPARAM index;
    LPARAM lParam;
    LRESULT answer;
  };
  for (Case k : {Case{TBX_SELECT, 1, TRUE, TBX_ERR},          // no bitmap
                 Case{TBX_SELECT, 8, TRUE, TBX_ERRINDEX}, Case{TBX_ENABLE, 9, TRUE, TBX_ERRINDEX},
                 Case{TBX_SETBITMAP, 8, 0, TBX_ERRINDEX}, Case{TBX_GETBITMAP, 8, 0, 0},
                 Case{TBX_SETBITMAP, 1, (LPARAM)bm, 0},      // previous bitmap: none
                 Case{TBX_GETBITMAP, 1, 0, (LPARAM)bm},
                 Case{TBX_ENABLE, 1, FALSE, 0}, Case{TBX_SELECT, 1, TRUE, TBX_ERR},   // disabled
                 Case{TBX_ENABLE, 1, TRUE, 0}, Case{TBX_SELECT, 1, TRUE, 0}}) {
    EXPECT_EQ(SendMessage(t, k.msg, k.index, k.lParam), k.answer) << "message " << k.msg - WM_USER << " index " << k.index;
  }
  EXPECT_EQ(SendMessage(t, TBX_GETSEL, 0, 0), 1);
  EXPECT_TRUE(g_codes.empty()) << "selecting by message does not notify";
  // Disabling the selected button deselects it and tells the parent; so does taking its bitmap.
  EXPECT_EQ(SendMessage(t, TBX_ENABLE, 1, FALSE), 0);
  EXPECT_EQ(SendMessage(t, TBX_GETSEL, 0, 0), -1);
  EXPECT_EQ(g_codes, std::vector<int>{TBXN_SELCHANGE});
  SendMessage(t, TBX_ENABLE, 1, TRUE);
  SendMessage(t, TBX_SELECT, 1, TRUE);
  EXPECT_EQ(SendMessage(t, TBX_SETBITMAP, 1, 0), (LRESULT)bm) << "the previous bitmap comes back";
  EXPECT_EQ(SendMessage(t, TBX_GETSEL, 0, 0), -1);
  EXPECT_EQ(g_codes.size(), 2u);
  DeleteObject(bm);
}

TEST_F(Toolbox, AGridChangeKeepsTheButtonsThatFitAndRefusesAnImpossibleGrid) {
  HWND t = Make(0, 10, 10, 104, 60);
  std::vector<HBITMAP> bms;
  for (int i = 0; i < 8; i++) {
    bms.push_back(TwoImages(4, 4, RGB(i * 30, 0, 0), RGB(0, 0, 0)));
    SendMessage(t, TBX_SETBITMAP, i, (LPARAM)bms.back());
  }
  SendMessage(t, TBX_SELECT, 5, TRUE);
  EXPECT_EQ(SendMessage(t, TBX_SETGRID, 0, MAKELONG(1, 3)), 0);
  EXPECT_EQ(SendMessage(t, TBX_GETGRID, 0, 0), MAKELONG(1, 3));
  EXPECT_EQ(SendMessage(t, TBX_GETSEL, 0, 0), -1) << "the selected button went";
  for (int i = 0; i < 8; i++) {
    if (i < 3) {
      EXPECT_EQ(SendMessage(t, TBX_GETBITMAP, i, 0), (LRESULT)bms[i]) << i;
      EXPECT_EQ(GetObjectType(bms[i]), OBJ_BITMAP) << i;
    } else {
      EXPECT_EQ(GetObjectType(bms[i]), 0) << "the bitmap of button " << i << " is deleted";
    }
  }
  // No rows, no columns, or more buttons than one 64 KB block holds: refused, nothing changed.
  for (LPARAM grid : {MAKELONG(0, 4), MAKELONG(2, 0), MAKELONG(100, 100), MAKELONG(-1, 3)})
    EXPECT_EQ(SendMessage(t, TBX_SETGRID, 0, grid), TBX_ERR) << std::hex << grid;
  EXPECT_EQ(SendMessage(t, TBX_GETGRID, 0, 0), MAKELONG(1, 3));
  EXPECT_EQ(SendMessage(t, TBX_GETBITMAP, 2, 0), (LRESULT)bms[2]);
  // Growing again: new places are empty.
  EXPECT_EQ(SendMessage(t, TBX_SETGRID, 0, MAKELONG(2, 3)), 0);
  EXPECT_EQ(SendMessage(t, TBX_GETBITMAP, 4, 0), 0);
  EXPECT_EQ(SendMessage(t, TBX_GETBITMAP, 0, 0), (LRESULT)bms[0]);
}

TEST_F(Toolbox, CellsShareTheRemainderAndTheSizeForCellsHoldsThemExactly) {
  // 104 pixels less the one-pixel left border: 103 over 4 columns is 26, 26, 26, 25, each cell
  // giving one pixel to the separating line.
  HWND t = Make(0, 10, 10, 104, 61);
  int widths[4], lefts[4];
  for (int i = 0; i < 4; i++) {
    RECT r = FxToolboxButtonRect(t, i);
    widths[i] = r.right - r.left + 1;
    lefts[i] = r.left;
  }
  EXPECT_EQ(std::vector<int>(widths, widths + 4), (std::vector<int>{26, 26, 26, 25}));
  EXPECT_EQ(lefts[0], 1);
  EXPECT_EQ(lefts[3], 1 + 26 * 3);
  RECT r4 = FxToolboxButtonRect(t, 4);
  EXPECT_EQ(r4.top, 1 + 30) << "60 rows of pixels in two rows of cells";
  // A box of every style sized for 20 x 18 buttons has buttons of just that size.
  for (DWORD style : {(DWORD)0, (DWORD)TBXS_SOLID, (DWORD)(TBXS_STRIPED | TBXS_CAPTIONBUTTON | TBXS_SHADOW),
                      (DWORD)(TBXS_PATTERNED | TBXS_SHADOW)}) {
    HWND b = Make(style, 150, 10, 10, 10, "Tools");
    LRESULT size = SendMessage(b, TBX_SIZEFORCELLS, 0, MAKELONG(20, 18));
    SetWindowPos(b, 0, 0, 0, LOWORD(size), HIWORD(size), SWP_NOMOVE | SWP_NOZORDER);
    for (int i : {0, 3, 7}) {
      RECT r = FxToolboxButtonRect(b, i);
      EXPECT_EQ(r.right - r.left, 20) << "style " << style << " button " << i;
      EXPECT_EQ(r.bottom - r.top, 18) << "style " << style << " button " << i;
    }
    DestroyWindow(b);
  }
}

TEST_F(Toolbox, ButtonsShowTheirSelectedDisabledAndEmptyLooks) {
  HWND t = Make(TBXS_SOLID, 10, 10, 10, 10, "Tools");
  LRESULT size = SendMessage(t, TBX_SIZEFORCELLS, 0, MAKELONG(16, 16));
  SetWindowPos(t, 0, 0, 0, LOWORD(size), HIWORD(size), SWP_NOMOVE | SWP_NOZORDER);
  SendMessage(t, TBX_SETBITMAP, 0, (LPARAM)TwoImages(16, 16, RGB(255, 0, 0), RGB(0, 0, 255)));
  SendMessage(t, TBX_SETBITMAP, 1, (LPARAM)TwoImages(16, 16, RGB(0, 0, 0), RGB(0, 0, 0)));
  SendMessage(t, TBX_ENABLE, 1, FALSE);
  SendMessage(t, TBX_SETBITMAP, 2, (LPARAM)TwoImages(10, 10, RGB(0, 255, 0), RGB(0, 0, 0)));
  UpdateWindow(t);
  RECT r0 = FxToolboxButtonRect(t, 0), r1 = FxToolboxButtonRect(t, 1), r2 = FxToolboxButtonRect(t, 2);
  RECT r3 = FxToolboxButtonRect(t, 3);
  EXPECT_EQ(At(t, r0.left + 5, r0.top + 5), RGB(255, 0, 0)) << "the normal image";
  // The disabled black image is greyed by a checkerboard: neighbours differ.
  COLORREF a = At(t, r1.left + 4, r1.top + 4), b = At(t, r1.left + 5, r1.top + 4);
  EXPECT_NE(a, b);
  EXPECT_TRUE(a == RGB(0, 0, 0) || b == RGB(0, 0, 0));
  // A smaller image: the rest of the button in the window colour; an empty place light grey.
  EXPECT_EQ(At(t, r2.left + 3, r2.top + 3), RGB(0, 255, 0));
  EXPECT_EQ(At(t, r2.left + 13, r2.top + 13), GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(At(t, r3.left + 5, r3.top + 5), RGB(192, 192, 192));
  EXPECT_EQ(At(t, r3.left - 1, r3.top + 5), GetSysColor(COLOR_WINDOWFRAME)) << "the grid line";
  EXPECT_EQ(At(t, 2, 2), GetSysColor(COLOR_INACTIVECAPTION)) << "the solid caption";
  // A click selects: the second image is shown and the parent told.
  POINT c = Centre(t, 0);
  TstClick(c.x, c.y);
  EXPECT_EQ(SendMessage(t, TBX_GETSEL, 0, 0), 0);
  EXPECT_EQ(g_codes, std::vector<int>{TBXN_SELCHANGE});
  EXPECT_EQ(At(t, r0.left + 5, r0.top + 5), RGB(0, 0, 255));
  // The disabled and the empty place do not take the selection; clicking the selected one again
  // keeps it without the toggle style.
  for (int i : {1, 3, 0}) {
    c = Centre(t, i);
    TstClick(c.x, c.y);
  }
  EXPECT_EQ(SendMessage(t, TBX_GETSEL, 0, 0), 0);
  EXPECT_EQ(g_codes.size(), 1u);
  // A press on the separating line left of button 2 hits it.
  POINT line = TstClientToScreen(t, r2.left - 1, r2.top + 4);
  TstClick(line.x, line.y);
  EXPECT_EQ(SendMessage(t, TBX_GETSEL, 0, 0), 2);
}

TEST_F(Toolbox, TheToggleStyleDeselectsAndTheCaptionButtonNotifiesOnARelease) {
  HWND t = Make(TBXS_STRIPED | TBXS_CAPTIONBUTTON | TBXS_TOGGLE, 10, 10, 10, 10, "T");
  LRESULT size = SendMessage(t, TBX_SIZEFORCELLS, 0, MAKELONG(16, 16));
  SetWindowPos(t, 0, 0, 0, LOWORD(size), HIWORD(size), SWP_NOMOVE | SWP_NOZORDER);
  SendMessage(t, TBX_SETBITMAP, 0, (LPARAM)TwoImages(16, 16, RGB(255, 0, 0), RGB(0, 0, 255)));
  POINT c = Centre(t, 0);
  TstClick(c.x, c.y);
  TstClick(c.x, c.y);
  EXPECT_EQ(SendMessage(t, TBX_GETSEL, 0, 0), -1);
  EXPECT_EQ(g_codes, (std::vector<int>{TBXN_SELCHANGE, TBXN_SELCHANGE}));
  g_codes.clear();
  // The caption button: pressed and released inside notifies; released outside does not.
  int d = (GetSystemMetrics(SM_CYCAPTION) & ~1) - 1;
  POINT b = TstClientToScreen(t, (4 * d) / 10 + 4, d / 2);
  TstClick(b.x, b.y);
  EXPECT_EQ(g_codes, std::vector<int>{TBXN_CAPTIONBUTTON});
  TstMouseDown(b.x, b.y);
  TstMouseMove(b.x + 60, b.y + 60);
  TstMouseUp(b.x + 60, b.y + 60);
  TstPump();
  EXPECT_EQ(g_codes.size(), 1u);
  EXPECT_EQ(GetCapture(), (HWND)0);
}

TEST_F(Toolbox, TheOwnDragMovesByTheMouseAndEscapeLeavesTheBoxInPlace) {
  HWND t = Make(TBXS_SOLID | TBXS_SHADOW | TBXS_MOVABLE, 30, 40, 10, 10, "Drag");
  LRESULT size = SendMessage(t, TBX_SIZEFORCELLS, 0, MAKELONG(16, 16));
  SetWindowPos(t, 0, 0, 0, LOWORD(size), HIWORD(size), SWP_NOMOVE | SWP_NOZORDER);
  SendMessage(t, TBX_SETBITMAP, 0, (LPARAM)TwoImages(16, 16, RGB(255, 0, 0), RGB(0, 0, 255)));
  UpdateWindow(t);
  RECT before = TstWindowRect(t);
  POINT grab = TstClientToScreen(t, 30, 5);   // in the caption
  TstDrag(grab.x, grab.y, grab.x + 50, grab.y + 30);
  RECT after = TstWindowRect(t);
  EXPECT_EQ(after.left, before.left + 50);
  EXPECT_EQ(after.top, before.top + 30);
  EXPECT_EQ(GetCapture(), (HWND)0);
  // Painted from the snapshot at the new place: the button's red is there.
  RECT r0 = FxToolboxButtonRect(t, 0);
  TstPump();
  EXPECT_EQ(At(t, r0.left + 5, r0.top + 5), RGB(255, 0, 0));
  // Escape while dragging: the outline goes, the box stays.
  grab = TstClientToScreen(t, 30, 5);
  TstMouseDown(grab.x, grab.y);
  TstMouseMove(grab.x + 40, grab.y + 40);
  TstPump();
  TstKey(VK_ESCAPE);
  TstMouseUp(grab.x + 40, grab.y + 40);
  TstPump();
  EXPECT_EQ(TstWindowRect(t).left, after.left);
  EXPECT_EQ(TstWindowRect(t).top, after.top);
  EXPECT_EQ(GetCapture(), (HWND)0);
  // Enter ends the drag with the move; a press on the border (bottom row) drags too.
  POINT edge = TstClientToScreen(t, 40, HIWORD(size) - 1);
  TstMouseDown(edge.x, edge.y);
  TstMouseMove(edge.x - 10, edge.y + 5);
  TstPump();
  TstKey(VK_RETURN);
  TstMouseUp(edge.x - 10, edge.y + 5);
  TstPump();
  EXPECT_EQ(TstWindowRect(t).left, after.left - 10);
  EXPECT_EQ(TstWindowRect(t).top, after.top + 5);
}

}  // namespace
