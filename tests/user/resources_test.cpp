// The free shares of the resource heaps: percentages that fall as windows and GDI objects are
// made and come back when they are freed.
#include "tests/user/usertest.h"

namespace {

class FreeResources : public UserTest {};

TEST_F(FreeResources, WindowsAndObjectsTakeTheirShare) {
  UINT user = GetFreeSystemResources(GFSR_USERRESOURCES), gdi = GetFreeSystemResources(GFSR_GDIRESOURCES);
  EXPECT_LE(user, 100u);
  EXPECT_LE(gdi, 100u);
  EXPECT_EQ(GetFreeSystemResources(GFSR_SYSTEMRESOURCES), std::min(user, gdi));
  std::vector<HWND> windows;
  for (int i = 0; i < 60; i++)
    windows.push_back(CreateWindow("Rec", "w", WS_OVERLAPPED, 0, 0, 10, 10, 0, 0, 0, nullptr));
  std::vector<HBRUSH> brushes;
  for (int i = 0; i < 100; i++) brushes.push_back(CreateSolidBrush(RGB(i, 0, 0)));
  EXPECT_LT(GetFreeSystemResources(GFSR_USERRESOURCES), user);
  EXPECT_LT(GetFreeSystemResources(GFSR_GDIRESOURCES), gdi);
  for (HWND w : windows) DestroyWindow(w);
  for (HBRUSH b : brushes) DeleteObject(b);
  EXPECT_EQ(GetFreeSystemResources(GFSR_USERRESOURCES), user);
  EXPECT_EQ(GetFreeSystemResources(GFSR_GDIRESOURCES), gdi);
}

}  // namespace
