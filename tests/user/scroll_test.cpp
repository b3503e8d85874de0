// The auto-repeat of a window's scroll bar held down on an arrow or the shaft, on the virtual
// clock: the first repeat after 400 ms, then one every 50 ms, until the button is let go.
#include "tests/user/usertest.h"

#include "platform/win/kernel/kernel.h"

namespace {

class ScrollRepeat : public UserTest {
 protected:
  void SetUp() override {
    UserTest::SetUp();
    a_ = Make("A", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_VISIBLE, 100, 100, 300, 200);
    SetScrollRange(a_, SB_VERT, 0, 10, TRUE);
    TstPump();
    GetClientRect(a_, &cl_);
    org_ = TstClientToScreen(a_, cl_.right, 0);  // the bar's top left corner
    // The window scrolls as asked, and every scroll message is logged with its time.
    g_recHook = [this](HWND, UINT m, WPARAM wParam, LPARAM, LRESULT* r) {
      if (m != WM_VSCROLL) return false;
      codes_.push_back(wParam);
      times_.push_back(GetTickCount());
      int pos = GetScrollPos(a_, SB_VERT);
      if (wParam == SB_LINEDOWN || wParam == SB_PAGEDOWN) SetScrollPos(a_, SB_VERT, pos + 1, TRUE);
      *r = 0;
      return true;
    };
  }
  int CountOf(WPARAM code) { return (int)std::count(codes_.begin(), codes_.end(), code); }

  HWND a_ = 0;
  RECT cl_ = {};
  POINT org_ = {};
  std::vector<WPARAM> codes_;
  std::vector<DWORD> times_;
};

TEST_F(ScrollRepeat, HeldOnTheArrowRepeatsAfterTheDelayAtTheRate) {
  SetScrollRange(a_, SB_VERT, 0, 1000, TRUE);
  DWORD t0 = GetTickCount();
  TstMouseDown(org_.x + 8, org_.y + cl_.bottom - 5);
  TstRunClock(2000);
  // The press, then a repeat at 400 ms and every 50 ms up to 2000 ms.
  EXPECT_EQ(CountOf(SB_LINEDOWN), 1 + 1 + (2000 - 400) / 50);
  ASSERT_GE(times_.size(), 4u);
  EXPECT_EQ(times_[0] - t0, 0u);
  EXPECT_EQ(times_[1] - t0, 400u);
  EXPECT_EQ(times_[2] - t0, 450u);
  EXPECT_EQ(times_[3] - t0, 500u);
  // With no more input the loop ended as if let go; the clock running on adds nothing.
  EXPECT_EQ(codes_.back(), (WPARAM)SB_ENDSCROLL);
  EXPECT_EQ(CountOf(SB_ENDSCROLL), 1);
  EXPECT_EQ(GetCapture(), 0);
  size_t n = codes_.size();
  TstRunClock(1000);
  EXPECT_EQ(codes_.size(), n);
}

// Lets the button go once the clock reaches a time.
struct Release {
  DWORD at;
  POINT pt;
  bool done;
};

BOOL ReleaseAt(void* ctx) {
  Release* r = (Release*)ctx;
  if (r->done || (int32_t)(GetTickCount() - r->at) < 0) return FALSE;
  r->done = true;
  TstMouseUp(r->pt.x, r->pt.y);
  return TRUE;
}

TEST_F(ScrollRepeat, LettingGoStopsTheRepeat) {
  SetScrollRange(a_, SB_VERT, 0, 1000, TRUE);
  POINT at = {org_.x + 8, org_.y + cl_.bottom - 5};
  Release rel = {GetTickCount() + 1000, at, false};
  TstSetModalScript(ReleaseAt, &rel);
  TstMouseDown(at.x, at.y);
  TstRunClock(2000);
  EXPECT_TRUE(rel.done);
  EXPECT_EQ(CountOf(SB_LINEDOWN), 1 + 1 + (1000 - 400) / 50);
  EXPECT_EQ(codes_.back(), (WPARAM)SB_ENDSCROLL);
  EXPECT_EQ(GetCapture(), 0);
  // A click without the clock running is one step.
  codes_.clear();
  TstSetModalScript(nullptr, nullptr);
  TstClick(at.x, at.y);
  EXPECT_EQ(codes_, std::vector<WPARAM>({SB_LINEDOWN, SB_ENDSCROLL}));
}

TEST_F(ScrollRepeat, PagingStopsWhenTheThumbReachesThePointer) {
  // Held on the shaft near the bottom: each page moves the thumb one step nearer, and the
  // repeat stops once the thumb lies under the pointer.
  TstMouseDown(org_.x + 8, org_.y + cl_.bottom - 40);
  TstRunClock(2000);
  int pages = CountOf(SB_PAGEDOWN);
  EXPECT_GT(pages, 2);
  EXPECT_LT(pages, 10);
  EXPECT_EQ(GetScrollPos(a_, SB_VERT), pages);
  EXPECT_EQ(codes_.back(), (WPARAM)SB_ENDSCROLL);
}

}  // namespace
