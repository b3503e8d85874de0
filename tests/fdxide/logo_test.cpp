// The start-up logo: centred on the screen with the bitmap in its middle and the gray static
// around it, not made when the setting turns it off, and the reveal's plain effect.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "apps/fdxide/mai.h"
#include "platform/win/controls/controls.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/testing/testing.h"
#include "platform/win/user/user.h"
#include "tests/fdxide/idetest.h"

namespace {

class LogoTest : public IdeFixture {
 protected:
  void TearDown() override {
    MaiShowLogo(0);
    IdeFixture::TearDown();
  }
};

TEST_F(LogoTest, ShownCentredWithTheBitmapInItsMiddle) {
  MaiShowLogo(1);
  HWND logo = MaiLogoWindow();
  ASSERT_TRUE(logo);
  RECT rc = TstWindowRect(logo);
  EXPECT_EQ(rc.right - rc.left, 386);
  EXPECT_EQ(rc.bottom - rc.top, 249);
  EXPECT_EQ(rc.left, (GetSystemMetrics(SM_CXSCREEN) - 386) / 2);
  EXPECT_EQ(rc.top, (GetSystemMetrics(SM_CYSCREEN) - 249) / 2);
  TstPump();
  COLORREF corner = TstScreenPixel(rc.left + 2, rc.top + 2);
  COLORREF middle = TstScreenPixel((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2 + 40);
  EXPECT_NE(corner, middle);
  EXPECT_EQ(GetRValue(corner), GetGValue(corner));   // the gray fill around the bitmap
  EXPECT_LT(GetRValue(middle), GetBValue(middle));   // the logo's blue-green ground
  MaiShowLogo(0);
  EXPECT_FALSE(MaiLogoWindow());
  EXPECT_FALSE(IsWindow(logo));
}

TEST_F(LogoTest, SettingOffMakesNoWindow) {
  WriteProfileString("Formidex", "Showlogo", "0");
  MaiShowLogo(1);
  EXPECT_FALSE(MaiLogoWindow());
  MaiShowLogo(0);   // nothing to close
  EXPECT_FALSE(MaiLogoWindow());
}

}  // namespace
