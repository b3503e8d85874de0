// Item attributes: the entries of an attribute list moving between inline and block storage,
// fixed sizes, COORD values and their pixel companions, value texts in both directions
// (choices, prefixes, inches, placeholders), inch texts, colours, font styles and window
// rectangles.
#include <cstring>
#include <string>

#include "attr_fixture.h"
#include "shell/geometry.h"

namespace {

// Checks item attributes from their stored bytes up to the texts a user types. The first tests
// write tagged entries to an item without a value and watch the list's length and whether it lies
// inline or in a block. Later ones turn texts into a list choice, with a typed value such as a
// COORD and its pixel INT where needed, and read them back as text. Window rectangles are then
// worked out from those values and a character size. Tests without a fixture call the conversions
// and tables directly.
bool IsInline(HITEM item) { return (IhpHandleToPtr(item)[oiFlags] & OIF_INLINE) != 0; }
WORD ValueLength(HITEM item) { return OutlItemDataLength(IhpHandleToPtr(item)); }

// Starts from a list of 0 bytes, so the lengths expected below are the sums of the entries
// written.
class AttrList : public AttrOutline {
 protected:
  void SetUp() override {
    AttrOutline::SetUp();
    item = OutlFindChild(globals, ITYP_Variables, FALSE);   // a section: no value of its own
    ASSERT_NE(item, 0u);
    ASSERT_EQ(ValueLength(item), 0);
  }
  HITEM item = 0;
};

TEST_F(AttrList, InlineAndBlockTransitions) {
  BYTE i2[2];
  SetWord(i2, 0, 0x1234);
  ASSERT_TRUE(AttrSet(item, ATAG_INT, i2, 2));
  EXPECT_TRUE(IsInline(item));
  // One byte of tag and two of data.
  EXPECT_EQ(ValueLength(item), 3);

  // A COORD grows the list past 3 bytes: it moves into a block and gets its pixel INT.
  BYTE c4[4];
  SetDword(c4, 0, 1500);
  // The new entry takes 1 + 4 bytes. Its pixel value overwrites the INT already there instead of
  // adding a second one, so the list grows from 3 bytes to 8.
  ASSERT_TRUE(AttrSet(item, ATAG_COORD, c4, 4));
  EXPECT_FALSE(IsInline(item));
  EXPECT_EQ(ValueLength(item), 3 + 5);
  EXPECT_EQ(AttrGetInt(item), 120);   // 1500 units at 10 x 8 pixels per inch

  // Without the COORD the list is 3 bytes again and goes back inline.
  ASSERT_TRUE(AttrRemoveTagInDoc(0, item, ATAG_COORD));
  EXPECT_TRUE(IsInline(item));
  EXPECT_EQ(ValueLength(item), 3);
  // The pixel value stays when its COORD goes; the earlier 0x1234 does not come back.
  EXPECT_EQ(AttrGetInt(item), 120);
  EXPECT_FALSE(AttrHasTag(item, ATAG_COORD));
}

TEST_F(AttrList, EntriesReplaceAndKeepTheirNeighbours) {
  ASSERT_TRUE(AttrSet(item, ATAG_TEXT, "first", 6));
  BYTE l[4];
  SetDword(l, 0, 0xA1B2C3D4);
  ASSERT_TRUE(AttrSet(item, ATAG_LONG, l, 4));
  ASSERT_TRUE(AttrSet(item, ATAG_TEXT, "a longer text", 14));   // grows in the middle
  WORD len = 0;
  const BYTE* t = AttrFind(item, ATAG_TEXT, &len);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(len, 14);
  EXPECT_STREQ((const char*)t, "a longer text");
  EXPECT_EQ((DWORD)AttrGetLong(item), 0xA1B2C3D4u);
  ASSERT_TRUE(AttrSet(item, ATAG_TEXT, nullptr, 0));             // emptied, still present
  // A null pointer means that the entry is absent. An empty entry still gives a pointer, with
  // length 0.
  EXPECT_NE(AttrFind(item, ATAG_TEXT, &len), nullptr);
  EXPECT_EQ(len, 0);
  EXPECT_EQ((DWORD)AttrGetLong(item), 0xA1B2C3D4u);
  // The emptied TEXT still takes 3 bytes, its tag and a two-byte length; the LONG takes 1 + 4.
  EXPECT_EQ(ValueLength(item), 3 + 5);

  // AttrGet: 1 when it fitted, 0 when cut; an absent entry zero-fills.
  char buf[4] = {'x', 'x', 'x', 'x'};
  ASSERT_TRUE(AttrSet(item, ATAG_TEXT, "abcdef", 7));
  // The 7 bytes, terminator included, do not fit in 4. The cut copy has no terminating zero, so it
  // is compared by count.
  EXPECT_FALSE(AttrGet(item, ATAG_TEXT, buf, 4));
  EXPECT_EQ(std::string(buf, 4), "abcd");
  EXPECT_FALSE(AttrGet(item, ATAG_HWND, buf, 2));
  EXPECT_EQ(buf[0], 0);
  EXPECT_EQ(buf[1], 0);

  // Tag 0 replaces the whole list.
  const BYTE raw[] = {ATAG_INT, 7, 0};
  ASSERT_TRUE(AttrSet(item, ATAG_NULL, raw, 3));
  EXPECT_TRUE(IsInline(item));
  EXPECT_EQ(AttrGetInt(item), 7);
  EXPECT_FALSE(AttrHasTag(item, ATAG_LONG));
}

TEST_F(AttrList, WrongFixedSizeIsRefused) {
  BYTE b[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  // A valid INT goes in first, so that each refusal can be seen to leave it alone: 3 bytes long
  // and 0x0201, from the bytes 1 and 2 with the low byte first.
  ASSERT_TRUE(AttrSet(item, ATAG_INT, b, 2));
  struct Case { const char* name; BYTE tag; WORD len; };
  const Case kCases[] = {
    {"INT with 4", ATAG_INT, 4}, {"LIST with 1", ATAG_LIST, 1}, {"COORD with 2", ATAG_COORD, 2},
    {"ARRAYBOUNDS with 4", ATAG_ARRAYBOUNDS, 4}, {"tag past the table", 31, 2},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(AttrSet(item, c.tag, b, c.len));
    EXPECT_EQ(ValueLength(item), 3);
    EXPECT_EQ(AttrGetInt(item), 0x0201);
  }
}

TEST_F(AttrList, GrowthFailureKeepsTheValue) {
  ASSERT_TRUE(AttrSet(item, ATAG_TEXT, "kept", 5));
  // With the terminator this makes 65519 bytes, which a WORD can still hold. The cast loses
  // nothing, and the failure comes from growing the list.
  std::string huge(0xFFEE, 'x');
  EXPECT_FALSE(AttrSet(item, ATAG_TEXT, huge.c_str(), (WORD)(huge.size() + 1)));
  EXPECT_EQ(Errors(), std::vector<WORD>{IDS_NOMEM_ITEMDATA});
  WORD len = 0;
  EXPECT_STREQ((const char*)AttrFind(item, ATAG_TEXT, &len), "kept");
}

// A list whose recorded length runs past its block is no list, but the block is still the
// item's: a write takes that block again (here in place, as it shrinks), leaving no block behind.
TEST_F(AttrList, WriteTakesTheBlockOfAListLongerThanItsBlock) {
  // 41 bytes with the terminator are too many for inline storage, so the item has a block to test
  // with.
  const std::string text(40, 't');
  ASSERT_TRUE(AttrSet(item, ATAG_TEXT, text.c_str(), (WORD)(text.size() + 1)));
  BYTE* rec = IhpHandleToPtr(item);
  const WORD block = GetWord(rec, oiDataIndex);
  SetWord(rec, oiDataLength, 0x7000);  // past the block
  ASSERT_EQ(AttrFind(item, ATAG_TEXT, nullptr), nullptr);
  const BYTE l[4] = {1, 2, 3, 4};
  ASSERT_TRUE(AttrSet(item, ATAG_LONG, l, 4));
  // The record is looked up again in case the write moved it.
  rec = IhpHandleToPtr(item);
  EXPECT_EQ(GetWord(rec, oiDataIndex), block);
  // One LONG entry, 1 + 4 bytes, so nothing of the old text was carried over. It is also too long
  // for inline storage, so the item still needs its block.
  EXPECT_EQ(ValueLength(item), 5);
  EXPECT_EQ((DWORD)AttrGetLong(item), 0x04030201u);
}

TEST(AttrTags, TableSizesAndTextFlags) {
  // The table is indexed by tag, so a row added or dropped before this one would put another name
  // here.
  EXPECT_STREQ(kAttrTagInfo[ATAG_VIRTFUNMERGED].name, "VIRTFUNMERGED");
  struct Case { BYTE tag; BYTE size; BYTE textFlag; };
  const Case kCases[] = {{ATAG_TEXT, 0, 0}, {ATAG_COORD, 4, 0}, {ATAG_ARRAYBOUNDS, 8, 0},
                         {ATAG_ICON, 0, 1}, {ATAG_FDXB, 4, 1}, {ATAG_RESOURCE, 2, 1},
                         {ATAG_WINATTR_TAG, 0, 0}, {ATAG_HITEM, 4, 0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(kAttrTagInfo[c.tag].name);
    EXPECT_EQ(kAttrTagInfo[c.tag].size, c.size);
    EXPECT_EQ(kAttrTagInfo[c.tag].textFlag, c.textFlag);
  }
}

// ---- texts ------------------------------------------------------------------------------------

class AttrText : public AttrOutline {
 protected:
  void SetUp() override {
    AttrOutline::SetUp();
    // The name becomes the form's own value; its title is a separate attribute and stays unset.
    form = Window(ITYP_FormWindow, "frmMain");
    ASSERT_NE(form, 0u);
  }
  HITEM form = 0;
};

TEST_F(AttrText, ChoicesByNameAndPrefix) {
  struct Case { const char* name; const char* text; BOOL ok; WORD list; const char* shown; };
  // The rows run in order on one form. The refused texts expect 1 because an earlier row chose
  // Yes, and a refusal must keep the last choice.
  const Case kCases[] = {
    {"whole name", "No", TRUE, 0, "No"},
    {"case ignored", "yes", TRUE, 1, "Yes"},
    {"unique prefix", "y", TRUE, 1, "Yes"},
    {"no choice", "Perhaps", FALSE, 1, "Yes"},
    {"empty text", "", FALSE, 1, "Yes"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AttrSetValueText(form, ITYP_Visible, c.text, 0, FALSE), c.ok);
    EXPECT_EQ(StoreList(form, ITYP_Visible), c.list);
    EXPECT_EQ(Text(form, ITYP_Visible), c.shown);
  }
}

TEST_F(AttrText, CoordinatesWithTheirPixelCompanion) {
  ASSERT_TRUE(AttrSetValueText(form, ITYP_WindowTop, "1.5\"", 0, FALSE));
  EXPECT_EQ(StoreList(form, ITYP_WindowTop), 0);   // "(Inches)": the typed value follows
  BYTE b[4];
  ASSERT_TRUE(AttrClassStoreGet(form, ITYP_WindowTop, ATAG_COORD, b, 4));
  EXPECT_EQ(GetDword(b, 0), 1500u);
  ASSERT_TRUE(AttrClassStoreGet(form, ITYP_WindowTop, ATAG_INT, b, 2));
  EXPECT_EQ(GetWord(b, 0), 144);                    // Top: is vertical: 6 lines of 16 pixels
  EXPECT_EQ(Text(form, ITYP_WindowTop), "1.5\"");

  // The inch mark may be left out and is added when the value is shown. 0.25 x 80 pixels gives the
  // 20 below.
  ASSERT_TRUE(AttrSetValueText(form, ITYP_WindowLeft, "0.25", 0, FALSE));
  ASSERT_TRUE(AttrClassStoreGet(form, ITYP_WindowLeft, ATAG_INT, b, 2));
  EXPECT_EQ(GetWord(b, 0), 20);                     // horizontal: 10 characters of 8 pixels
  EXPECT_EQ(Text(form, ITYP_WindowLeft), "0.25\"");

  // Another unit is refused, and the earlier 0.25 stays.
  EXPECT_FALSE(AttrSetValueText(form, ITYP_WindowLeft, "1.5cm", 0, FALSE));
  EXPECT_EQ(Text(form, ITYP_WindowLeft), "0.25\"");
  // A choice takes the place of the typed value, so the inches no longer show.
  ASSERT_TRUE(AttrSetValueText(form, ITYP_WindowLeft, "Default", 0, FALSE));
  EXPECT_EQ(Text(form, ITYP_WindowLeft), "Default");
}

TEST_F(AttrText, PlaceholdersOnlyWhenDisplayed) {
  // A fresh window's title was never set: it shows the placeholder all the same.
  EXPECT_EQ(Text(form, ITYP_WindowTitle, TRUE), "(no name)");
  // Without the display flag the real, empty value comes back, so the placeholder cannot be
  // mistaken for a title.
  EXPECT_EQ(Text(form, ITYP_WindowTitle, FALSE), "");
  ASSERT_TRUE(AttrSetValueText(form, ITYP_WindowTitle, "", 0, FALSE));
  EXPECT_EQ(Text(form, ITYP_WindowTitle, TRUE), "(no name)");
  EXPECT_EQ(Text(form, ITYP_WindowTitle, FALSE), "");
  ASSERT_TRUE(AttrSetValueText(form, ITYP_WindowTitle, "Main", 0, FALSE));
  EXPECT_EQ(Text(form, ITYP_WindowTitle, TRUE), "Main");
  EXPECT_EQ(Text(form, ATTR_OWN), "frmMain");
}

TEST_F(AttrText, OwnValuesAndRows) {
  HITEM vars = OutlFindChild(globals, ITYP_Variables, FALSE);
  HITEM num = Insert(vars, ITYP_NumberVar, "nCount");
  EXPECT_EQ(Text(num, ATTR_OWN), "nCount");
  // The 3 is the number of rows, kept along with the text.
  ASSERT_TRUE(AttrSetValueText(num, ATTR_OWN, "nTotal", 3, FALSE));
  EXPECT_EQ(OutlGetOwnRows(num), 3);
  // A null buffer only measures: 6 characters, without the terminator.
  EXPECT_EQ(AttrCopyValueText(num, ATTR_OWN, nullptr, 0), 6);
  char small[4];
  // Four bytes hold three characters and the terminator. The result is the number copied, not the
  // full length.
  EXPECT_EQ(AttrCopyValueText(num, ATTR_OWN, small, sizeof small), 3);
  EXPECT_STREQ(small, "nTo");
}

TEST(AttrTypedText, IntCoordAndStyle) {
  struct Case { const char* name; BYTE tag; const char* text; BOOL ok; DWORD value; WORD len; };
  // In 16 bits -42 is 0x10000 - 42 = 0xFFD6, and 40000 is past 32767, the largest signed value.
  // Inches are stored in thousandths, so 2 inches give 2000.
  const Case kCases[] = {
    {"int", ATAG_INT, "-42", TRUE, 0xFFD6, 2},
    {"int out of range", ATAG_INT, "40000", FALSE, 0, 0},
    {"int not a number", ATAG_INT, "4x", FALSE, 0, 0},
    {"inches", ATAG_COORD, "2\"", TRUE, 2000, 4},
    {"negative inches", ATAG_COORD, "-0.5", TRUE, (DWORD)-500, 4},
    {"empty inches", ATAG_COORD, "", FALSE, 0, 0},
    {"style", ATAG_WINSTYLE, "0x00CF0000", TRUE, 0x00CF0000, 4},
    {"style not hex", ATAG_WINSTYLE, "0xZZ", FALSE, 0, 0},
    {"other tags take no value", ATAG_TEXT, "anything", TRUE, 0, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    BYTE out[8] = {0};
    // No case expects 99, so a refused text has to set the length to 0 itself.
    WORD len = 99;
    EXPECT_EQ(AttrParseTypedText(c.tag, c.text, out, &len), c.ok);
    EXPECT_EQ(len, c.len);
    if (c.ok && c.len == 2) {
      EXPECT_EQ(GetWord(out, 0), c.value);
    }
    if (c.ok && c.len == 4) {
      EXPECT_EQ(GetDword(out, 0), c.value);
    }
  }
}

TEST(AttrInches, FormatAndParse) {
  struct Case { LONG units; const char* text; };
  // At least one decimal is shown and at most three, without further trailing zeros. The last case
  // is the smallest LONG, which has no positive counterpart, so its digits cannot come from simply
  // negating it.
  const Case kCases[] = {{2000, "2.0\""}, {1500, "1.5\""}, {1250, "1.25\""}, {1001, "1.001\""},
                         {0, "0.0\""}, {-500, "-0.5\""}, {-2147483647L - 1, "-2147483.648\""}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    char buf[24];
    WobFormatInches(c.units, buf);
    EXPECT_STREQ(buf, c.text);
  }
  struct Parse { const char* text; BOOL ok; LONG units; };
  // 1.2345 gives 1234 because digits past the third decimal are cut, not rounded. 9999999 inches
  // would be 9999999000 units, past the LONG limit of 2147483647.
  const Parse kParses[] = {{"1.5\"", TRUE, 1500}, {"1.2345", TRUE, 1234}, {"-3", TRUE, -3000},
                           {"", FALSE, 0}, {"1.2.3", FALSE, 0}, {"1-2", FALSE, 0},
                           {"9999999", FALSE, 0}, {"1\"\"", FALSE, 0}};
  for (const Parse& p : kParses) {
    SCOPED_TRACE(p.text);
    // Preset so that a refused text can be seen to write 0.
    LONG v = 77;
    EXPECT_EQ(WobParseInches(p.text, &v), p.ok);
    EXPECT_EQ(v, p.units);
  }
  // Rounding half away from zero, both signs.
  EXPECT_EQ(WobUnitsToPixels(1562, {8, 16}, FALSE), 125);    // 124.96
  // -1562 x 80 / 1000 is -124.96; plain integer division would stop at -124.
  EXPECT_EQ(WobUnitsToPixels(-1562, {8, 16}, FALSE), -125);
  EXPECT_EQ(WobUnitsToPixels(6250, {8, 16}, FALSE), 500);
}

// ---- choices, styles and rectangles -----------------------------------------------------------

TEST(AttrColors, ChoiceValuesToColorref) {
  struct Case { WORD value; DWORD rgb; };
  // In these cases a value from 400 up comes back unchanged, while 0, 37 and 399 give the same
  // result as choice 1. A COLORREF has red in its low byte, so 0x0000FF is red and 0x800000 a dark
  // blue.
  const Case kCases[] = {{1, 0x30000000}, {399, 0x30000000}, {2, 0x0000FF}, {7, 0x800000},
                         {17, 0x000000}, {18, 0x10000000}, {19, 0x20000000}, {20, 0x50000000},
                         {26, 0x5D0000}, {36, 0x404040}, {0, 0x30000000}, {37, 0x30000000},
                         {400, 400}, {0x1234, 0x1234}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(AttrColorToRgb(c.value), c.rgb);
  }
}

TEST(AttrFontStyles, ChoiceValuesToBits) {
  struct Case { WORD value; WORD bits; };
  // Combined styles are sums of bits: 17 gives 30, which is 2 + 4 + 8 + 16. 18 and 399 give the
  // same bit as choice 1, and choice 2 has no bits at all.
  const Case kCases[] = {{1, 1}, {2, 0}, {3, 8}, {4, 4}, {5, 16}, {6, 2}, {9, 8 | 2},
                         {12, 16 | 4}, {17, 30}, {18, 1}, {399, 1}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(AttrFontStyleBits(c.value), c.bits);
  }
}

TEST_F(AttrText, WindowRectangles) {
  AttrWindowRect r;
  ASSERT_TRUE(AttrGetWindowRect(form, &r, {8, 16}));
  EXPECT_EQ(r.posDefault, 1);      // a new form: "Default" position and size
  EXPECT_EQ(r.sizeDefault, 1);
  EXPECT_EQ(r.left, 0);

  ASSERT_TRUE(AttrSetValueText(form, ITYP_WindowLeft, "1", 0, FALSE));
  ASSERT_TRUE(AttrSetValueText(form, ITYP_WindowTop, "0.5", 0, FALSE));
  ASSERT_TRUE(AttrSetValueText(form, ITYP_WindowWidth, "2", 0, FALSE));
  ASSERT_TRUE(AttrSetValueText(form, ITYP_WindowHeight, "1", 0, FALSE));
  // The position was typed at 8 x 16 but is worked out at the design size in force when it is
  // read: 1 x 10 x 6 = 60 and 0.5 x 6 x 12 = 36. Width and height use the size passed in: 2 x 80 =
  // 160 and 1 x 96 = 96.
  AttrSetDesignCharSize({6, 12});
  ASSERT_TRUE(AttrGetWindowRect(form, &r, {8, 16}));
  EXPECT_EQ(r.posDefault, 0);
  EXPECT_EQ(r.sizeDefault, 0);
  EXPECT_EQ(r.left, 60);           // a top-level position uses the design font
  EXPECT_EQ(r.top, 36);
  EXPECT_EQ(r.width, 160);         // sizes use the given font
  EXPECT_EQ(r.height, 96);

  // One default coordinate is enough: Top still holds half an inch, yet the whole position counts
  // as default. The size is judged separately.
  ASSERT_TRUE(AttrSetValueText(form, ITYP_WindowLeft, "Default", 0, FALSE));
  ASSERT_TRUE(AttrGetWindowRect(form, &r, {8, 16}));
  EXPECT_EQ(r.posDefault, 1);
  EXPECT_EQ(r.sizeDefault, 0);

  // A section of variables is no window, so there is no rectangle to return.
  HITEM vars = OutlFindChild(globals, ITYP_Variables, FALSE);
  EXPECT_FALSE(AttrGetWindowRect(vars, &r, {8, 16}));
}

TEST_F(AttrText, LinesMeasureFromBeginToEnd) {
  HITEM contents = OutlFindChild(form, ITYP_FormContents, FALSE);
  HITEM line = Insert(contents, ITYP_Line);
  ASSERT_TRUE(AttrSetValueText(line, ITYP_BeginX, "1", 0, FALSE));
  ASSERT_TRUE(AttrSetValueText(line, ITYP_EndX, "1.5", 0, FALSE));
  ASSERT_TRUE(AttrSetValueText(line, ITYP_BeginY, "2", 0, FALSE));
  ASSERT_TRUE(AttrSetValueText(line, ITYP_EndY, "1", 0, FALSE));
  AttrWindowRect r;
  ASSERT_TRUE(AttrGetWindowRect(line, &r, {8, 16}));
  // Width and height are end minus begin and keep their sign: (1.5 - 1) x 80 = 40, and (1 - 2) x
  // 96 = -96 for a line that runs upwards.
  EXPECT_EQ(r.left, 80);
  EXPECT_EQ(r.width, 40);
  EXPECT_EQ(r.top, 192);
  EXPECT_EQ(r.height, -96);
}

TEST_F(AttrText, WindowHandlesAndResourceIds) {
  EXPECT_EQ(OutlGetItemHwnd(form), 0);
  ASSERT_TRUE(OutlSetItemHwnd(form, 0x1234));   // a heap root: kept in its segment entry
  EXPECT_EQ(OutlGetItemHwnd(form), 0x1234);
  EXPECT_FALSE(AttrHasTag(form, ATAG_HWND));
  HITEM contents = OutlFindChild(form, ITYP_FormContents, FALSE);
  HITEM text = Insert(contents, ITYP_BkgdText, "Name");
  // An item inside the form keeps its handle as an entry in its own attribute list instead.
  ASSERT_TRUE(OutlSetItemHwnd(text, 0x55));
  EXPECT_EQ(OutlGetItemHwnd(text), 0x55);
  EXPECT_TRUE(AttrHasTag(text, ATAG_HWND));

  // Cleared first, so that the modified flag seen below must come from setting the resource id.
  SetWord(DocCurRecord(), drOutlineFlags, 0);
  ASSERT_TRUE(AttrSetResourceId(4711, text));
  EXPECT_EQ(AttrGetResourceId(HIWORD(text), LOWORD(text)), 4711);
  EXPECT_TRUE(GetWord(DocCurRecord(), drOutlineFlags) & DOCF_MODIFIED);
  EXPECT_EQ(AttrGetResourceId(HIWORD(form), LOWORD(form)), 0);   // forms are not numbered
}

TEST_F(AttrText, CustomModeTakesUserFormats) {
  HITEM contents = OutlFindChild(form, ITYP_FormContents, FALSE);
  HITEM field = Insert(contents, ITYP_Field, "dfAmount");
  ASSERT_TRUE(ItypHasAttrType(ITYP_Field, ITYP_Format));
  EXPECT_FALSE(AttrSetValueText(field, ITYP_Format, "#,##0.00", 0, FALSE));   // not a choice
  // The custom call also accepts a text that matches no choice: the list value becomes 21 and the
  // typed format is kept as the text to show.
  ASSERT_TRUE(AttrSetValueTextCustom(field, ITYP_Format, "#,##0.00", 0, FALSE));
  EXPECT_EQ(StoreList(field, ITYP_Format), 21);
  EXPECT_EQ(Text(field, ITYP_Format), "#,##0.00");
  EXPECT_STREQ(OutlGetItemLabel(field, nullptr, nullptr, nullptr), "Data Field:");
}

// Font names and sizes that are not installed are user entries: they keep their text (and so
// survive a text save), while the built-in entry still shows its name.
TEST_F(AttrText, FontEntriesThatAreNotInstalled) {
  HITEM contents = OutlFindChild(form, ITYP_FormContents, FALSE);
  HITEM field = Insert(contents, ITYP_Field, "dfName");
  struct Case { const char* name; WORD type; const char* text; const char* shown; };
  // The rows share one field, so the Default rows also show that a built-in choice replaces the
  // user text set before it.
  const Case kCases[] = {
    {"font name", ITYP_FontName, "Courier New", "Courier New"},
    {"font size", ITYP_FontSize, "10", "10"},
    {"built-in name", ITYP_FontName, "Default", "Default"},
    {"built-in size", ITYP_FontSize, "Default", "Default"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(AttrSetValueTextCustom(field, c.type, c.text, 0, FALSE));
    EXPECT_EQ(Text(field, c.type), c.shown);
    EXPECT_EQ(Text(field, c.type, TRUE), c.shown);
  }
}

// A new application's design-time settings open its outline window in the normal state.
TEST_F(AttrText, OutlineWindowStartsNormal) {
  // The type's default is list value 2. The text read from the new application's item shows that
  // this default was applied and that it reads as Normal.
  EXPECT_EQ(ItypDefaultValue(ITYP_OutlineState), 2);
  HITEM state = OutlFindPath(app, {ITYP_DesignOptions, ITYP_OutlineState});
  ASSERT_NE(state, 0u);
  EXPECT_EQ(Text(state, ATTR_OWN), "Normal");
}

}  // namespace
