// The compiled templates, decoded field by field: a menu with nested popups and every item
// option, a dialog with its header statements and every control form, accelerators, and the
// bitmap, icon and cursor resources made from files.
#include <gtest/gtest.h>

#include "rctest.h"
#include "tests/rc/data/test_ids.h"
// Defined before the include below, because a header can only react to a macro that is already set
// when it is read.
#define FDX_RC_INVOKED 1
#include "tools/rc/rcstyles.h"

// One decoded item of the flattened menu tree. Depth alone records the nesting, so a popup and its
// children can sit in one plain vector, and the equality operator lets whole menus be compared at
// once.
struct MenuItem {
  int depth;
  WORD flags;
  WORD id;         // 0 for popups
  std::string text;
  bool operator==(const MenuItem& o) const {
    return depth == o.depth && flags == o.flags && id == o.id && text == o.text;
  }
};

// Googletest finds this through argument-dependent lookup and uses it when a comparison fails.
// Flags are shown in hex, then the stream goes back to decimal for the id.
static void PrintTo(const MenuItem& m, std::ostream* os) {
  *os << "{" << m.depth << ", 0x" << std::hex << m.flags << std::dec << ", " << m.id << ", \""
      << m.text << "\"}";
}

// Walks one level of items until MF_END, descending into popups.
static void ReadMenuLevel(RcTestReader& r, int depth, std::vector<MenuItem>& out) {
  // A level normally ends at MF_END. The limit of 100 items and the overrun flag stop the loop
  // when a damaged template never supplies one.
  for (int guard = 0; guard < 100 && !r.fOver; guard++) {
    MenuItem m{depth, r.Word(), 0, ""};
    // A popup has no id word in the template. Reading one anyway would swallow the first two bytes
    // of its text and shift everything after it.
    if (!(m.flags & MF_POPUP)) m.id = r.Word();
    m.text = r.Sz();
    out.push_back(m);
    // The children follow their popup directly in the bytes, so they are read before MF_END is
    // tested. Returning first would leave the children of a last popup unread. The reader is
    // shared by reference, so this level resumes where the nested one stopped.
    if (m.flags & MF_POPUP) ReadMenuLevel(r, depth + 1, out);
    if (m.flags & MF_END) return;
  }
}

TEST(Template, MenuDecodesItemByItem) {
  std::vector<BYTE> b = RcTestBytes("outline", RT_MENU);
  RcTestReader r(b);
  EXPECT_EQ(r.Word(), 0);  // version
  EXPECT_EQ(r.Word(), 0);  // header size
  std::vector<MenuItem> items;
  ReadMenuLevel(r, 0, items);
  EXPECT_FALSE(r.fOver);
  EXPECT_TRUE(r.AtEnd());
  // Items stand in template order, each popup before its children. MF_END closes one level at a
  // time: "Zoom &Out" ends depth 2, "E&xit" depth 1 and "&Help" depth 0. The separator is no
  // popup, so its zero id is really read from the bytes.
  const std::vector<MenuItem> kExpected = {
    {0, MF_POPUP, 0, "&File"},
    {1, 0, IDM_OPEN, "&Open...\tCtrl+O"},
    {1, MF_GRAYED, IDM_SAVE, "&Save"},
    {1, MF_SEPARATOR, 0, ""},
    {1, MF_POPUP | MF_CHECKED, 0, "&Zoom"},
    {2, MF_MENUBREAK, IDM_ZOOM_IN, "Zoom &In"},
    {2, MF_CHECKED | MF_DISABLED | MF_END, IDM_ZOOM_OUT, "Zoom &Out"},
    {1, MF_MENUBARBREAK | MF_END, IDM_EXIT, "E&xit"},
    {0, MF_HELP | MF_END, IDM_ABOUT, "&Help"},
  };
  EXPECT_EQ(items, kExpected);
}

TEST(Template, DialogHeader) {
  std::vector<BYTE> b = RcTestBytes(MAKEINTRESOURCE(IDD_ABOUT), RT_DIALOG);
  // Fatal on failure, since the checks below index the fixed part of the header directly.
  ASSERT_GT(b.size(), (size_t)dtMenuName);
  EXPECT_EQ(GetDword(b.data(), dtStyle),
            (DWORD)(DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT));
  // Must equal the number of entries in kItems of the DialogControls test, which describes the
  // same dialog.
  EXPECT_EQ(b[dtItemCount], 17);
  EXPECT_EQ(GetWord(b.data(), dtX), 10);
  EXPECT_EQ(GetWord(b.data(), dtY), 20);
  EXPECT_EQ(GetWord(b.data(), dtCX), 180);
  EXPECT_EQ(GetWord(b.data(), dtCY), 120);
  RcTestReader r(b);
  // From here on the fields vary in length, so they can only be reached by reading them in order.
  r.pos = dtMenuName;
  EXPECT_EQ(r.Sz(), "OUTLINE");        // menu by name
  EXPECT_EQ(r.Sz(), "TestDlgClass");   // class
  EXPECT_EQ(r.Sz(), "About Tests");    // caption
  EXPECT_EQ(r.Word(), 8);              // font size, with DS_SETFONT
  EXPECT_EQ(r.Sz(), "Helv");
  EXPECT_FALSE(r.fOver);
}

TEST(Template, DialogControls) {
  struct Item {
    const char* name;
    std::string cls;   // one byte 0x80-0x85, or a class name
    WORD id;
    DWORD style;
    WORD x, y, cx, cy;
    std::string text;  // "\xFF" and a word for a number
  };
  const DWORD kChild = WS_CHILD | WS_VISIBLE;
  const Item kItems[] = {
    {"LTEXT", "\x82", 0xFFFF, kChild | SS_LEFT | WS_GROUP, 4, 6, 30, 8, "&Name:"},
    {"RTEXT", "\x82", 0xFFFF, kChild | SS_RIGHT | WS_GROUP, 4, 16, 30, 8, "Right"},
    {"CTEXT with a style", "\x82", 0xFFFF, kChild | SS_CENTER | WS_GROUP | SS_NOPREFIX,
     4, 26, 30, 8, "Centre"},
    {"EDITTEXT, NOT removes a default", "\x81", IDC_NAME, kChild | ES_LEFT | WS_TABSTOP | ES_AUTOHSCROLL,
     40, 4, 100, 12, ""},
    {"LISTBOX", "\x83", IDC_LIST, kChild | LBS_NOTIFY | WS_BORDER | WS_VSCROLL | LBS_SORT,
     4, 40, 60, 40, ""},
    {"COMBOBOX", "\x85", IDC_COMBO, kChild | WS_TABSTOP | CBS_DROPDOWNLIST, 70, 40, 60, 50, ""},
    {"COMBOBOX drop-down keeps its edit field", "\x85", IDC_COMBO + 20,
     kChild | WS_TABSTOP | CBS_DROPDOWN | CBS_AUTOHSCROLL, 70, 40, 60, 50, ""},
    {"COMBOBOX without a kind is simple", "\x85", IDC_COMBO + 21, kChild | WS_TABSTOP | CBS_SIMPLE, 70, 40, 60, 50, ""},
    {"SCROLLBAR", "\x84", IDC_SCROLL, kChild | SBS_VERT, 140, 40, 10, 50, ""},
    {"CHECKBOX", "\x80", IDC_CHECK, kChild | BS_CHECKBOX | WS_TABSTOP, 4, 84, 50, 10, "&Check"},
    {"RADIOBUTTON without tab stop", "\x80", IDC_RADIO, kChild | BS_RADIOBUTTON, 60, 84, 50, 10, "&Radio"},
    {"GROUPBOX", "\x80", 0xFFFF, kChild | BS_GROUPBOX, 2, 36, 176, 64, "Group"},
    {"ICON without a size", "\x82", 0xFFFF, kChild | SS_ICON, 150, 4, 0, 0, "TESTICON"},
    {"CONTROL of a custom class", "TvStatic", IDC_CUSTOM, kChild | WS_BORDER | 0x0004,
     4, 100, 40, 10, "Custom"},
    {"CONTROL of a predefined class", "\x80", IDC_CHECK + 10, kChild | BS_AUTOCHECKBOX | WS_TABSTOP,
     50, 100, 40, 10, ""},
    {"DEFPUSHBUTTON", "\x80", 1, kChild | BS_DEFPUSHBUTTON | WS_TABSTOP, 100, 100, 36, 14, "OK"},
    {"PUSHBUTTON", "\x80", 2, kChild | BS_PUSHBUTTON | WS_TABSTOP, 140, 100, 36, 14, "Cancel"},
  };
  std::vector<BYTE> b = RcTestBytes(MAKEINTRESOURCE(IDD_ABOUT), RT_DIALOG);
  RcTestReader r(b);
  // Skips the menu name, class, caption, font size and font name in turn. The first control starts
  // right after them, with no padding.
  r.pos = dtMenuName;
  r.Sz();
  r.Sz();
  r.Sz();
  r.Word();
  r.Sz();
  for (const Item& it : kItems) {
    SCOPED_TRACE(it.name);
    EXPECT_EQ(r.Word(), it.x);
    EXPECT_EQ(r.Word(), it.y);
    EXPECT_EQ(r.Word(), it.cx);
    EXPECT_EQ(r.Word(), it.cy);
    EXPECT_EQ(r.Word(), it.id);
    EXPECT_EQ(r.Dword(), it.style);
    // Looks at the byte without consuming it. A value of 0x80 or more is a complete one-byte class
    // code, while "TvStatic" starts with 0x54 and is read as a string.
    BYTE first = r.b[r.pos];
    std::string cls = first >= 0x80 ? std::string(1, (char)r.Byte()) : r.Sz();
    EXPECT_EQ(cls, it.cls);
    EXPECT_EQ(r.Sz(), it.text);
    EXPECT_EQ(r.Byte(), 0);  // no creation data
  }
  EXPECT_FALSE(r.fOver);
  EXPECT_TRUE(r.AtEnd());
}

TEST(Template, Accelerators) {
  struct Entry { const char* name; BYTE flags; WORD key; WORD cmd; };
  // For "^O" the key is the letter's code less 0x40: 0x4F - 0x40 = 0x0F. The ASCII 's' keeps its
  // lower case, unlike the virtual key 'X'. Only the final entry carries acLast.
  const Entry kEntries[] = {
    {"^O is control-O", 0, 0x0F, IDM_OPEN},
    {"ASCII with ALT", FALT, 's', IDM_SAVE},
    {"letter as VIRTKEY is upper case", FVIRTKEY | FCONTROL | FSHIFT, 'X', IDM_EXIT},
    {"VK_F1", FVIRTKEY | FNOINVERT, VK_F1, IDM_HELP_KEYS},
    {"last entry", FVIRTKEY | FALT | FSHIFT | FCONTROL | acLast, VK_ADD, IDM_ZOOM_IN},
  };
  std::vector<BYTE> b = RcTestBytes("outline", RT_ACCELERATOR);
  // An exact size rules out extra entries and keeps the unchecked offsets in the loop within the
  // data.
  ASSERT_EQ(b.size(), sizeof kEntries / sizeof kEntries[0] * acEntrySize);
  for (size_t i = 0; i < sizeof kEntries / sizeof kEntries[0]; i++) {
    SCOPED_TRACE(kEntries[i].name);
    const BYTE* e = b.data() + i * acEntrySize;
    EXPECT_EQ(e[acFlags], kEntries[i].flags);
    EXPECT_EQ(GetWord(e, acKey), kEntries[i].key);
    EXPECT_EQ(GetWord(e, acCmd), kEntries[i].cmd);
  }
}

TEST(Template, BitmapLosesItsFileHeader) {
  std::vector<BYTE> file = RcTestData("tiny.bmp");
  ASSERT_GT(file.size(), 14u);
  // The first 14 bytes are the BITMAPFILEHEADER, which exists only in files. The resource begins
  // at the bitmap info header.
  EXPECT_EQ(RcTestBytes("TestBitmap", RT_BITMAP), std::vector<BYTE>(file.begin() + 14, file.end()));
}

TEST(Template, IconAndCursorGroups) {
  struct Case {
    const char* name;
    const char* file;
    LPCSTR lpName, groupType, imageType;
    bool cursor;
  };
  const Case kCases[] = {
    {"icon", "tiny.ico", "TESTICON", RT_GROUP_ICON, RT_ICON, false},
    {"cursor", "tiny.cur", MAKEINTRESOURCE(7), RT_GROUP_CURSOR, RT_CURSOR, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<BYTE> file = RcTestData(c.file);
    // 22 bytes are the 6-byte file header plus one 16-byte directory entry.
    ASSERT_GE(file.size(), 22u);
    // The entry starts at byte 6, with the image size 8 bytes into it and the image's file offset
    // 12 bytes in, so these read bytes 14 and 18.
    DWORD size = GetDword(file.data(), 6 + 8), off = GetDword(file.data(), 6 + 12);
    std::vector<BYTE> image(file.begin() + off, file.begin() + off + size);
    std::vector<BYTE> g = RcTestBytes(c.lpName, c.groupType);
    ASSERT_EQ(g.size(), (size_t)grpEntries + grpEntrySize);
    EXPECT_EQ(GetWord(g.data(), 0), 0);
    EXPECT_EQ(GetWord(g.data(), grpType), c.cursor ? 2 : 1);
    EXPECT_EQ(GetWord(g.data(), grpCount), 1);
    const BYTE* e = g.data() + grpEntries;
    WORD bits = GetWord(image.data(), 14);  // from the image's bitmap header
    // The two kinds share an entry size but not a layout: a cursor stores width and height as
    // words, an icon as single bytes followed by the colour count. The cursor height covers both
    // masks, 2 * 16 = 32.
    if (c.cursor) {
      EXPECT_EQ(GetWord(e, 0), 16);      // width
      EXPECT_EQ(GetWord(e, 2), 32);      // height of image and mask
      EXPECT_EQ(GetWord(e, 4), 1);       // planes
      EXPECT_EQ(GetWord(e, 6), bits);
      // The four extra bytes are the hot spot, two words placed before the image in a cursor
      // resource.
      EXPECT_EQ(GetDword(e, 8), size + 4);
    } else {
      EXPECT_EQ(e[0], 16);
      EXPECT_EQ(e[1], 16);
      EXPECT_EQ(e[2], 16);               // colours
      EXPECT_EQ(GetWord(e, 4), 1);
      EXPECT_EQ(GetWord(e, 6), bits);
      EXPECT_EQ(GetDword(e, 8), size);
    }
    std::vector<BYTE> expected = image;
    // A .cur file keeps the hot spot in its directory entry, so it is not part of the image bytes
    // cut out above. The words 3 and 5 are little-endian.
    if (c.cursor) expected.insert(expected.begin(), {3, 0, 5, 0});  // hot spot 3, 5
    // The image is looked up by the id stored in the group entry, so this also checks that the
    // group points to the right image.
    EXPECT_EQ(RcTestBytes(MAKEINTRESOURCE(GetWord(e, grpEntryId)), c.imageType), expected);
  }
}
