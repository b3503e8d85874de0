// Icons and cursors of a program's own bundle (data/icons.rc): LoadIcon / LoadCursor pick and
// decode the best image of a group, DrawIcon puts its opaque, transparent and inverting pixels
// on the screen, the back ends get a cursor's shape, and damaged groups and images are refused;
// LoadBitmap reads both header forms and refuses a bitmap cut short.
#include "tests/user/usertest.h"

#include "platform/win/kernel/kernel.h"

namespace {

// Checks resource loading by what ends up visible: the tests load a resource from the program's
// own bundle, draw it or select it into a device context, and read single pixels back. The fixture
// paints a known gray area on the screen first, so an untouched pixel, an inverted one and an
// opaque one can be told apart. Expected pixels are tables of named points handed to one shared
// checker. The refusal tests look only at return values, where zero or false means nothing was
// loaded or drawn.
class IconTest : public UserTest {
 protected:
  HDC hdc = 0;
  void SetUp() override {
    UserTest::SetUp();
    hdc = GetDC(0);
    HBRUSH gray = CreateSolidBrush(kGray);
    // The area must cover each place a test draws on the screen; a point outside it would not
    // start out as kGray.
    RECT rc = {0, 0, 400, 400};
    FillRect(hdc, &rc, gray);
    DeleteObject(gray);
  }
  void TearDown() override {
    // Goes before the base teardown, the reverse of the order in SetUp.
    ReleaseDC(0, hdc);
    UserTest::TearDown();
  }
  static constexpr COLORREF kGray = RGB(192, 192, 192);
  // Inverting takes each channel from 255, so 255 - 192 = 63; a change to kGray has to change this
  // too.
  static constexpr COLORREF kInverted = RGB(63, 63, 63);
};

// The coordinates count from the image's top left corner, not the screen's.
struct PixelCase {
  const char* name;
  int x, y;
  COLORREF want;
};

// Adds the origin to each point, so one table style serves both the screen and a memory device
// context. The trace puts the case's name into a failure message.
void ExpectPixels(HDC hdc, int x0, int y0, const std::vector<PixelCase>& cases) {
  for (const PixelCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GetPixel(hdc, x0 + c.x, y0 + c.y), c.want);
  }
}

TEST_F(IconTest, ProgramIconDrawsItsLargeImageWithMaskAndInversion) {
  HINSTANCE inst = KrnProgramInstance();
  HICON h = LoadIcon(inst, MAKEINTRESOURCE(7));
  ASSERT_NE(h, 0);
  EXPECT_EQ(LoadIcon(inst, MAKEINTRESOURCE(7)), h) << "one handle per resource";
  HICON named = LoadIcon(inst, "appicon");
  ASSERT_NE(named, 0) << "names compare without regard to case";

  ASSERT_TRUE(DrawIcon(hdc, 100, 100, h));
  // The group also holds an all-green 16 x 16 image: any green means the wrong one was taken.
  ExpectPixels(hdc, 100, 100,
               {{"left half, opaque red", 0, 0, RGB(255, 0, 0)},
                {"left half, last pixel", 15, 31, RGB(255, 0, 0)},
                {"top right, transparent", 16, 0, kGray},
                {"top right, corner", 31, 15, kGray},
                {"bottom right, inverted", 16, 16, kInverted},
                {"bottom right, corner", 31, 31, kInverted},
                {"beside the icon", 32, 0, kGray},
                {"below the icon", 0, 32, kGray}});
  // Drawn again, inverted pixels come back and opaque ones stay.
  ASSERT_TRUE(DrawIcon(hdc, 100, 100, named));
  // The second inversion works on the first one's result: 192 became 63, and 255 - 63 gives 192
  // again.
  ExpectPixels(hdc, 100, 100,
               {{"inverted twice", 20, 20, kGray}, {"opaque again", 4, 20, RGB(255, 0, 0)}});

  // Partly off the screen: the visible part is drawn.
  ASSERT_TRUE(DrawIcon(hdc, -16, 200, h));
  // Column 16 of the image lands on screen column -16 + 16 = 0, the first visible one; a smaller x
  // could not be read back.
  ExpectPixels(hdc, -16, 200, {{"right half at the left edge", 16, 20, kInverted}});
}

TEST_F(IconTest, TrueColourIconKeepsItsColours) {
  HICON h = LoadIcon(KrnProgramInstance(), "TrueColor");
  ASSERT_NE(h, 0);
  ASSERT_TRUE(DrawIcon(hdc, 50, 60, h));
  ExpectPixels(hdc, 50, 60,
               {{"top left", 0, 0, RGB(10, 20, 30)},
                {"top right", 1, 0, RGB(40, 50, 60)},
                {"bottom left", 0, 1, RGB(70, 80, 90)},
                {"bottom right, transparent", 1, 1, kGray}});
}

TEST_F(IconTest, ProgramCursorGivesItsShapeToTheBackEnds) {
  HCURSOR h = LoadCursor(KrnProgramInstance(), "Arrow");
  ASSERT_NE(h, 0);
  EXPECT_EQ(UserCursorId(h), 0) << "not a standard cursor";
  int cx = 0, cy = 0;
  POINT hot = {};
  const DWORD* px = UserGetCursorImage(h, &cx, &cy, &hot);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(cx, 32);
  EXPECT_EQ(cy, 32);
  EXPECT_EQ(hot.x, 5);
  EXPECT_EQ(hot.y, 7);
  EXPECT_EQ(px[0], 0xFFFFFFFFu) << "white, shown";
  // Pixels are indexed as row * width + column, so this is row 20, column 4. The top byte is the
  // opacity: 0 here, 0xFF in the shown pixels.
  EXPECT_EQ(px[20 * 32 + 4], 0u) << "transparent";
  EXPECT_EQ(px[20 * 32 + 20], 0xFF000000u) << "inverting, shown black";

  HCURSOR old = SetCursor(h);
  EXPECT_EQ(GetCursor(), h);
  SetCursor(old);
  EXPECT_EQ(UserGetCursorImage(LoadCursor(0, IDC_ARROW), &cx, &cy, &hot), nullptr);
}

TEST_F(IconTest, MissingOrDamagedResourcesGiveNoHandle) {
  HINSTANCE inst = KrnProgramInstance();
  struct Case {
    const char* name;
    const char* resource;
  };
  const Case kCases[] = {
      {"no such group", "Missing"},
      {"a cursor group among the icons", "WrongType"},
      {"the image is missing", "NoImage"},
      {"more entries than bytes", "CountPastEnd"},
      {"image shorter than its header", "ShortImage"},
      {"unknown bit count", "BadBits"},
      {"bits cut short", "TruncatedBits"},
      {"a cursor asked for as an icon", "Arrow"},
  };
  // "Arrow" loads as a cursor in the test above, so its refusal here comes from the kind asked
  // for, not from a missing name.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LoadIcon(inst, c.resource), 0);
  }
  EXPECT_EQ(LoadCursor(inst, "AppIcon"), 0) << "an icon asked for as a cursor";
  EXPECT_EQ(LoadIcon(0, "AppIcon"), 0) << "without an instance only the standard icons";
  // Shows that a zero instance is itself acceptable, so the refusal just before is due to the
  // name.
  EXPECT_NE(LoadIcon(0, IDI_APPLICATION), 0);
  // A made-up value that no load returned.
  EXPECT_FALSE(DrawIcon(hdc, 0, 0, (HICON)0x1234));
  EXPECT_FALSE(DrawIcon(hdc, 0, 0, 0));
}

TEST_F(IconTest, LoadBitmapReadsTheCoreFormAndRefusesShortBits) {
  HINSTANCE inst = KrnProgramInstance();
  EXPECT_EQ(LoadBitmap(inst, "ShortBits"), 0);
  EXPECT_EQ(LoadBitmap(inst, "NoSuchBitmap"), 0);
  HBITMAP bm = LoadBitmap(inst, "CoreBits");
  ASSERT_NE(bm, 0);
  BITMAP info;
  // Asserted because info is uninitialised until the call fills it.
  ASSERT_GT(GetObject(bm, sizeof info, &info), 0);
  EXPECT_EQ(info.bmWidth, 2);
  EXPECT_EQ(info.bmHeight, 2);
  HDC mem = CreateCompatibleDC(hdc);
  HGDIOBJ old = SelectObject(mem, bm);
  ExpectPixels(mem, 0, 0, {{"top left", 0, 0, RGB(0, 0, 0)}, {"top right", 1, 0, RGB(255, 0, 0)},
                           {"bottom left", 0, 1, RGB(255, 0, 0)},
                           {"bottom right", 1, 1, RGB(0, 0, 0)}});
  // The bitmap has to leave the device context before DeleteObject, since GDI does not delete a
  // bitmap that is still selected.
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(bm);
}

}  // namespace
