// Colours and fonts of engine windows: colour values, the colour table's sharing and reuse, how a
// window's pair is resolved (3-D look, type defaults through slot 44, the other-colour marker),
// system colour changes, the font table (creation, lookup, form fonts released and derived
// again), the face and size lists.
#include <cstring>
#include <set>
#include <string>

#include "fed/colors.h"
#include "platform/win/gdi/gdi.h"
#include "tests/fed/fed_fixture.h"

namespace {

class Colors : public FedTest {};

// Each row passes a different default index and fallback, so a wrong branch shows. kClrDefault
// takes the system colour named by defIndex, kClrOther takes the fallback, and a plain RGB value
// comes back untouched. The rows with a named window colour pass COLOR_BTNFACE, which they must
// ignore.
TEST_F(Colors, ValuesResolveToSystemColoursDefaultsAndTheOtherColour) {
  struct Case {
    DWORD value;
    int defIndex;
    COLORREF fallback, want;
  } cases[] = {
      {kClrWindow, COLOR_BTNFACE, 0, GetSysColor(COLOR_WINDOW)},
      {kClrWindowText, COLOR_BTNFACE, 0, GetSysColor(COLOR_WINDOWTEXT)},
      {kClrWindowFrame, COLOR_BTNFACE, 0, GetSysColor(COLOR_WINDOWFRAME)},
      {kClrDefault, COLOR_BTNFACE, 0, GetSysColor(COLOR_BTNFACE)},
      {kClrOther, COLOR_WINDOW, RGB(1, 2, 3), RGB(1, 2, 3)},
      {RGB(10, 20, 30), COLOR_WINDOW, 0, RGB(10, 20, 30)},
  };
  for (const Case& c : cases) EXPECT_EQ(ClrResolveColor(c.value, c.defIndex, c.fallback), c.want) << std::hex << c.value;
}

TEST_F(Colors, PairsShareEntriesAndThe257thReusesEntry255) {
  HWND form = Top(kObjForm, TRUE);
  HWND a = Control(form, kObjField, 0, 101), b = Control(form, kObjField, 0, 102);
  ASSERT_TRUE(ClrSetWindowColors(a, RGB(1, 0, 0), RGB(0, 0, 1), FALSE));
  ASSERT_TRUE(ClrSetWindowColors(b, RGB(1, 0, 0), RGB(0, 0, 1), FALSE));
  // The masked bits of the state word hold the entry's index plus one, with 0 for no entry. Both
  // windows therefore hold 1 here, for entry 0, and the table has grown by one pair only.
  EXPECT_EQ(WobGetObjWord(a, WOW_STATE) & WOS_COLORMASK, WobGetObjWord(b, WOW_STATE) & WOS_COLORMASK);
  EXPECT_EQ(ClrColorCount(), 1);
  // Fill the table; a window on entry 255 shows the pair that takes it over.
  for (int i = 1; i < 256; i++) ASSERT_EQ(ClrFindColorEntry(RGB(i, 0, 0), RGB(0, i, 0), FALSE), i);
  // The loop filled entries 1 to 255 beside the pair already in entry 0. This pair equals the one
  // made for i = 255, so b shares that entry and its state word holds 255 + 1 = 256.
  ASSERT_TRUE(ClrSetWindowColors(b, RGB(255, 0, 0), RGB(0, 255, 0), FALSE));
  EXPECT_EQ(WobGetObjWord(b, WOW_STATE) & WOS_COLORMASK, 256);
  // The table is full at 256 entries, so a new pair overwrites entry 255 and the count stays.
  // Window b was not touched, but it keeps only an index and so shows the new pair below.
  EXPECT_EQ(ClrFindColorEntry(RGB(7, 7, 7), RGB(8, 8, 8), FALSE), 255);
  EXPECT_EQ(ClrColorCount(), 256);
  COLORREF t, bg;
  EXPECT_NE(ClrGetWindowColors(b, &t, &bg), 0);
  EXPECT_EQ(t, RGB(7, 7, 7));
  EXPECT_EQ(bg, RGB(8, 8, 8));
  // Scroll bars and plain windows take no colours; the state word's high bits stay.
  EXPECT_FALSE(ClrSetWindowColors(Control(form, kObjVScroll, 0, 103), RGB(1, 1, 1), RGB(2, 2, 2), FALSE));
  // Overwrites the whole word with entry 0 (stored as 1) and one bit outside the colour mask.
  // Setting both colours to default must clear the index to 0 and leave WOS_SHOWN standing.
  WobSetObjWord(a, WOW_STATE, WOS_SHOWN | 1);
  ClrSetWindowColors(a, kClrDefault, kClrDefault, FALSE);
  EXPECT_EQ(WobGetObjWord(a, WOW_STATE), WOS_SHOWN);
}

TEST_F(Colors, WindowsInheritFromTypeDefaultsTheirFormAndThe3dLook) {
  HWND form = Top(kObjForm, TRUE);
  HWND field = Control(form, kObjField, 0, 101), check = Control(form, kObjCheck, 0, 102);
  DWORD t, b;
  // A field that was given no colours reports both as kClrDefault. The resolved call below then
  // turns them into system colours, and its result of 0 means there is no brush to go with them.
  EXPECT_EQ(ClrGetWindowColorEntry(field, &t, &b), 1);
  EXPECT_EQ(t, kClrDefault);
  EXPECT_EQ(b, kClrDefault);
  COLORREF tc, bc;
  EXPECT_EQ(ClrGetWindowColors(field, &tc, &bc), 0);
  EXPECT_EQ(bc, GetSysColor(COLOR_WINDOW));
  // The form's background reaches its controls.
  ClrSetWindowColors(form, kClrDefault, RGB(0, 128, 0), FALSE);
  ClrGetWindowColors(check, &tc, &bc);
  EXPECT_EQ(bc, RGB(0, 128, 0));
  // The two halves of a pair are inherited separately: the form gave only a background, so the
  // check box's text still falls back to the system's window text colour.
  EXPECT_EQ(tc, GetSysColor(COLOR_WINDOWTEXT));
  // Under the 3-D look fields are white, check boxes keep the form's colour.
  WobSetFormFlags(form, WFF_3D, TRUE);
  EXPECT_EQ(ClrGetWindowColors(field, &tc, &bc), GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(bc, RGB(255, 255, 255));
  ClrGetWindowColors(check, &tc, &bc);
  EXPECT_EQ(bc, RGB(0, 128, 0));
  // A 3-D form on the window colour is light grey.
  ClrSetWindowColors(form, kClrDefault, kClrWindow, FALSE);
  EXPECT_EQ(ClrGetWindowColors(form, &tc, &bc), GetStockObject(LTGRAY_BRUSH));
  // The other-colour marker paints text in the background colour.
  ClrSetWindowColors(check, kClrOther, RGB(9, 9, 9), FALSE);
  ClrGetWindowColors(check, &tc, &bc);
  EXPECT_EQ(tc, RGB(9, 9, 9));
  // Type defaults of the block, then of slot 44.
  ClrSetTypeDefaultColors(kObjField, TRUE, RGB(0, 0, 200), RGB(200, 200, 0), FALSE);
  // The form still has its 3-D flag, under which this field was white a moment ago. The type's
  // default from the block now replaces that white, so it ranks above the 3-D look.
  ClrGetWindowColors(field, &tc, &bc);
  EXPECT_EQ(tc, RGB(0, 0, 200));
  EXPECT_EQ(bc, RGB(200, 200, 0));
  // The hook answers only for fields and declines other types with FALSE. Its colours replace the
  // block's RGB(0, 0, 200) on RGB(200, 200, 0), which shows that the hook is asked first.
  FedSetHookT<FH_DEFCOLORS>([](WORD, WORD type, COLORREF* t, COLORREF* b) -> BOOL {
    if (type != kObjField) return FALSE;
    *t = RGB(1, 1, 1);
    *b = RGB(2, 2, 2);
    return TRUE;
  });
  ClrGetWindowColors(field, &tc, &bc);
  EXPECT_EQ(tc, RGB(1, 1, 1));
  EXPECT_EQ(bc, RGB(2, 2, 2));
  // The hook is not tied to the form or the field, so it is taken out explicitly before the test
  // ends.
  FedSetHookT<FH_DEFCOLORS>(nullptr);
}

TEST_F(Colors, ASystemColourChangeRenewsOnlySystemColourBrushes) {
  int sys = ClrFindColorEntry(kClrDefault, kClrWindow, FALSE);
  int rgb = ClrFindColorEntry(kClrDefault, RGB(5, 6, 7), FALSE);
  HBRUSH sysBrush, rgbBrush;
  // This handle is read before the change, because only a comparison of handles can show that the
  // fixed colour's brush was kept and not made anew in the same colour.
  ClrColorEntry(rgb, nullptr, nullptr, &rgbBrush);
  int index = COLOR_WINDOW;
  COLORREF old = GetSysColor(COLOR_WINDOW), changed = RGB(250, 240, 200);
  // SetSysColors changes the colour for the whole desktop, so the old value must be put back. Only
  // EXPECTs stand between here and the restoring call, so a failed check does not skip it.
  SetSysColors(1, &index, &changed);
  ClrSysColorChange();
  ClrColorEntry(sys, nullptr, nullptr, &sysBrush);
  LOGBRUSH lb = {};
  GetObject(sysBrush, sizeof lb, &lb);
  EXPECT_EQ(lb.lbColor, changed);
  HBRUSH after;
  ClrColorEntry(rgb, nullptr, nullptr, &after);
  EXPECT_EQ(after, rgbBrush);
  SetSysColors(1, &index, &old);
  // The table has to hear of the restored colour as well, or its system colour brush would keep
  // the changed one.
  ClrSysColorChange();
  // The default background makes no brush.
  EXPECT_EQ(ClrBrushOfBackground(kClrDefault), 1);
}

TEST_F(Colors, FontsCarryTheirStyleAndAreLookedUpByHandle) {
  // CFS_NOTGIVEN outweighs the bold and italic bits given with it: the font comes out with style
  // 0. The second font, made without that bit, keeps its bold and underline.
  HFONT plain = ClrCreateFont(0, "Arial", 12, CFS_NOTGIVEN | CFS_BOLD | CFS_ITALIC);
  LOGFONT lf = {};
  GetObject(plain, sizeof lf, &lf);
  EXPECT_EQ(ClrFontStyleFromLogFont(&lf), 0);
  // A negative lfHeight asks GDI for the character height without internal leading, which is how a
  // point size is meant. The pixels depend on the display, so the expected value is computed and
  // not written as a number.
  EXPECT_EQ(lf.lfHeight, -(int)WobPointsToPixels(0, 12));
  DeleteObject(plain);
  HFONT bold = ClrCreateFont(0, "Arial", 10, CFS_BOLD | CFS_UNDERLINE);
  GetObject(bold, sizeof lf, &lf);
  EXPECT_EQ(ClrFontStyleFromLogFont(&lf), CFS_BOLD | CFS_UNDERLINE);
  DeleteObject(bold);

  int i = ClrFindFontEntry(0, FALSE, FALSE, "Courier New", 9, CFS_ITALIC, "Courier New", 9, CFS_ITALIC);
  ASSERT_GE(i, 0);
  // Face names are compared without regard to case, so the lower-case request finds the same entry
  // and makes no second font. The lookup below still returns the spelling of the first request.
  EXPECT_EQ(ClrFindFontEntry(0, FALSE, FALSE, "courier new", 9, CFS_ITALIC, "courier new", 9, CFS_ITALIC), i);
  char face[32];
  int size;
  WORD style;
  EXPECT_TRUE(ClrLookupFont(ClrFontEntryHandle(i), face, &size, &style));
  EXPECT_STREQ(face, "Courier New");
  EXPECT_EQ(size, 9);
  EXPECT_EQ(style, CFS_ITALIC);
  // A window without a font: nothing given, completed from the display font.
  HWND form = Top(kObjForm, TRUE);
  EXPECT_EQ(ClrGetWindowFontInfo(form, face, &size, &style), 0);
  EXPECT_STREQ(face, "");
  EXPECT_EQ(size, 0);
  EXPECT_EQ(style, CFS_NOTGIVEN);
  ClrGetWindowFontInfoFull(form, face, &size, &style);
  EXPECT_STRNE(face, "");
  EXPECT_GT(size, 0);
  EXPECT_EQ(style, 0);
  // Only a form has a character size; a control answers with a width of 0.
  EXPECT_EQ(WobGetFormCharSize(Control(form, kObjField)).cx, 0);
  EXPECT_GT(WobGetFormCharSize(form).cx, 0);
}

TEST_F(Colors, ANewFormFontReleasesTheChildrensFontsAndTheyFollowIt) {
  HWND form = Top(kObjForm, TRUE);
  HWND inherit = Control(form, kObjField, 0, 101), own = Control(form, kObjField, 0, 102);
  SendMessage(form, WM_SETFONT, ClrGetFont(form, kObjForm, FALSE, "Arial", 10, CFS_NOTGIVEN, "", 0, 1), 0);
  ASSERT_TRUE(ClrSetChildFont(inherit, "", 0, CFS_NOTGIVEN, FALSE, FALSE));
  // An empty face, a size of 0 and CFS_NOTGIVEN each mean that this part comes from the form. The
  // first child leaves all three open, while this one fixes size and style and leaves only the
  // face.
  ASSERT_TRUE(ClrSetChildFont(own, "", 14, CFS_BOLD, FALSE, FALSE));
  HFONT oldInherit = (HFONT)SendMessage(inherit, WM_GETFONT, 0, 0), oldOwn = (HFONT)SendMessage(own, WM_GETFONT, 0, 0);
  ASSERT_NE(oldInherit, 0);
  LOGFONT lf = {};
  GetObject(oldOwn, sizeof lf, &lf);
  EXPECT_STREQ(lf.lfFaceName, "Arial");   // the size and style its own, the face the form's
  EXPECT_EQ(lf.lfWeight, 700);

  HFONT courier = ClrGetFont(form, kObjForm, FALSE, "Courier New", 12, CFS_NOTGIVEN, "", 0, 1);
  // WM_SETFONT on the form is all that is sent. Handling it must derive the children's fonts again
  // from what each had asked for: the first follows to 12 points, the second takes the new face
  // but stays at 14.
  SendMessage(form, WM_SETFONT, courier, 0);
  EXPECT_EQ(SendMessage(form, WM_GETFONT, 0, 0), courier);
  HFONT newInherit = (HFONT)SendMessage(inherit, WM_GETFONT, 0, 0), newOwn = (HFONT)SendMessage(own, WM_GETFONT, 0, 0);
  GetObject(newInherit, sizeof lf, &lf);
  EXPECT_STREQ(lf.lfFaceName, "Courier New");
  EXPECT_EQ(lf.lfHeight, -(int)WobPointsToPixels(0, 12));
  GetObject(newOwn, sizeof lf, &lf);
  EXPECT_STREQ(lf.lfFaceName, "Courier New");
  EXPECT_EQ(lf.lfHeight, -(int)WobPointsToPixels(0, 14));
  // The children's old fonts were deleted (handles may be reused, entries are not kept).
  char face[32];
  int size;
  WORD style;
  ClrLookupFont(newOwn, face, &size, &style);
  EXPECT_EQ(size, 14);
  int owned = 0;
  // Counts the entries that hold either child's new font. Two means that each font stands in the
  // table exactly once.
  for (int i = 0; i < ClrFontEntryCount(); i++) {
    HFONT h = ClrFontEntryHandle(i);
    if (h == newInherit || h == newOwn) owned++;
  }
  EXPECT_EQ(owned, 2);
  DestroyWindow(form);
  // The handle is only compared here, since its font went with the window; no entry may still hold
  // it.
  for (int i = 0; i < ClrFontEntryCount(); i++) EXPECT_NE(ClrFontEntryHandle(i), newOwn);
}

TEST_F(Colors, FaceListsAreSortedUniqueAndEndInAZeroByte) {
  // An empty list is three zero bytes: a count word of 0 and the zero byte that ends it. The
  // callback gets the address of the handle, not a locked pointer, because the block has to grow.
  HGLOBAL list = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 3);
  const char* names[] = {"Times", "Arial", "Courier", "Arial", "Zapf", "Times"};
  for (const char* n : names) {
    LOGFONT lf = {};
    strcpy(lf.lfFaceName, n);
    // The callback must answer 1 for a repeated name too, since 0 would end a GDI enumeration. Six
    // names go in and four remain.
    ASSERT_EQ(ClrEnumFaceProc(&lf, nullptr, 0, (LPARAM)&list), 1);
  }
  BYTE* p = (BYTE*)GlobalLock(list);
  ASSERT_EQ(GetWord(p, 0) & 0x7FF, 4);
  EXPECT_GE(GlobalSize(list), 2u + 4 * 32 + 1);
  const char* want[] = {"Arial", "Courier", "Times", "Zapf"};
  // Names have fixed slots of 32 bytes after the count word, so Courier starts at 2 + 32 = 34 and
  // the ending zero byte stands at 2 + 4 * 32 = 130.
  for (int i = 0; i < 4; i++) EXPECT_STREQ((const char*)p + 2 + 32 * i, want[i]);
  EXPECT_EQ(p[2 + 4 * 32], 0);
  // The block is unlocked before it grows again, and p is fetched anew afterwards because the
  // memory may have moved.
  GlobalUnlock(list);
  // The count has 11 bits: no more than 2047 faces.
  for (int i = 0; i < 2060; i++) {
    LOGFONT lf = {};
    snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "Face%05d", i);
    ClrEnumFaceProc(&lf, nullptr, 0, (LPARAM)&list);
  }
  p = (BYTE*)GlobalLock(list);
  // Four faces and 2060 new ones would make 2064, which wraps to 16 in 11 bits. The list must stop
  // at its limit instead.
  EXPECT_EQ(GetWord(p, 0) & 0x7FF, kClrMaxFaces);
  GlobalUnlock(list);
  GlobalFree(list);

  HGLOBAL faces = ClrEnumFontFaces(1);
  ASSERT_NE(faces, 0);
  p = (BYTE*)GlobalLock(faces);
  int n = GetWord(p, 0) & 0x7FF;
  // Strictly less checks order and uniqueness at once, as two equal neighbours would fail.
  for (int i = 1; i < n; i++) EXPECT_LT(strcmp((const char*)p + 2 + 32 * (i - 1), (const char*)p + 2 + 32 * i), 0);
  GlobalUnlock(faces);
  GlobalFree(faces);
}

TEST_F(Colors, ScalableFacesGetTheDefaultSizes) {
  HGLOBAL sizes = ClrEnumFontSizes(1, "Arial");
  ASSERT_NE(sizes, 0);
  BYTE* p = (BYTE*)GlobalLock(sizes);
  ASSERT_EQ(GetWord(p, 0), 18);
  EXPECT_EQ(GetWord(p, 2), 2);
  // The size list has records of 52 bytes after its count word, each beginning with the size. The
  // last of 18 is at 2 + 17 * 52 = 886.
  EXPECT_EQ(GetWord(p, 2 + 17 * 52), 72);
  GlobalUnlock(sizes);
  GlobalFree(sizes);
  // A raster face's sizes: ascending, once each.
  HGLOBAL list = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 2);
  HDC ic = CreateIC("DISPLAY", 0, 0, 0);
  ClrSizeEnum e = {ic, &list, TRUE};
  for (int h : {20, 13, 20, 16}) {
    LOGFONT lf = {};
    TEXTMETRIC tm = {};
    tm.tmHeight = h;
    // The callback is fed by hand, so the result does not depend on installed fonts. Heights 20,
    // 13, 20 and 16 arrive unsorted with one repeat and must leave three records, at offsets 2, 54
    // and 106. Raster faces leave fAllRaster as it started, TRUE.
    ClrEnumSizeProc(&lf, &tm, RASTER_FONTTYPE, (LPARAM)&e);
  }
  DeleteDC(ic);
  p = (BYTE*)GlobalLock(list);
  ASSERT_EQ(GetWord(p, 0), 3);
  EXPECT_LT(GetWord(p, 2), GetWord(p, 54));
  EXPECT_LT(GetWord(p, 54), GetWord(p, 106));
  EXPECT_TRUE(e.fAllRaster);
  GlobalUnlock(list);
  GlobalFree(list);
}

TEST_F(Colors, WindowCursorsAreKeptAsPropertiesPlusOne) {
  HWND form = Top(kObjForm, TRUE);
  // Kind 4 is refused, while kinds 1 and 2 below are accepted even with a null cursor.
  EXPECT_FALSE(FedSetWindowCursor(form, 0, 4, FALSE));
  EXPECT_TRUE(FedSetWindowCursor(form, 0, 1, FALSE));
  EXPECT_EQ(GetProp(form, "FedWindowCursor"), 0);
  HCURSOR c = LoadCursor(0, IDC_CROSS);
  EXPECT_TRUE(FedSetWindowCursor(form, c, 2, TRUE));
  EXPECT_EQ(GetProp(form, "FedDragDropCursor"), c + 1);
  EXPECT_EQ(GetProp(form, "FedCursorFlags"), 32);
  EXPECT_TRUE(FedSetWindowCursor(form, 0, 2, FALSE));
  // For kind 2 a null cursor is stored as 0 + 1 = 1, which differs from the 0 that GetProp returns
  // for a missing property. Kind 1 with a null cursor left no property at all. The flag 32 follows
  // the last argument and is cleared by FALSE.
  EXPECT_EQ(GetProp(form, "FedDragDropCursor"), 1);
  EXPECT_EQ(GetProp(form, "FedCursorFlags"), 0);
}

}  // namespace

namespace {

class WindowDefaults : public FedItemTest {};

TEST_F(WindowDefaults, EntriesGiveTheirTypesColoursAndTypeFontsReachTheChildren) {
  BOOL child = FALSE;
  HITEM fieldDefs = FedFindWindowDefaults(outline_, kObjField, &child);
  ASSERT_NE(fieldDefs, 0u);
  EXPECT_TRUE(child);
  Set(fieldDefs, ITYP_BkgdColorCDefs, "Yellow");
  Set(fieldDefs, ITYP_TextColorCDefs, "Blue");
  // child still holds TRUE from the field's entry, so the function must write FALSE itself. A type
  // without an entry, such as the column below, gives item 0.
  HITEM formDefs = FedFindWindowDefaults(outline_, kObjForm, &child);
  ASSERT_NE(formDefs, 0u);
  EXPECT_FALSE(child);
  EXPECT_EQ(FedFindWindowDefaults(outline_, kObjColumn, &child), 0u);
  // A type's default font from the defaults block when the outline's entry sets none.
  FedSetHookT<FH_DEFFONT>(nullptr);
  ASSERT_TRUE(ClrSetTypeDefaultFont(kObjForm, FALSE, "Courier New", 12, CFS_NOTGIVEN, FALSE));
  HITEM item = Window(ITYP_FormWindow, "frm", {{ITYP_WindowLeft, "0.1\""}, {ITYP_WindowTop, "0.1\""},
                                               {ITYP_WindowWidth, "3\""}, {ITYP_WindowHeight, "2\""}});
  Child(item, ITYP_Field, "df", {{ITYP_WindowLeft, "0.2\""}, {ITYP_WindowTop, "0.2\""}, {ITYP_WindowWidth, "1\""}});
  HWND form = WobCreateItemWindow(outline_, item, 0, TRUE, nullptr);
  ASSERT_NE(form, 0);
  HWND field = GetWindow(form, GW_CHILD);
  COLORREF t, b;
  ClrGetWindowColors(field, &t, &b);
  EXPECT_EQ(b, RGB(255, 255, 0));
  EXPECT_EQ(t, RGB(0, 0, 255));
  // The form takes its type's font; the field inherits it.
  LOGFONT lf = {};
  GetObject((HFONT)SendMessage(form, WM_GETFONT, 0, 0), sizeof lf, &lf);
  EXPECT_STREQ(lf.lfFaceName, "Courier New");
  EXPECT_EQ(lf.lfHeight, -(int)WobPointsToPixels(0, 12));
  GetObject((HFONT)SendMessage(field, WM_GETFONT, 0, 0), sizeof lf, &lf);
  EXPECT_EQ(lf.lfHeight, -(int)WobPointsToPixels(0, 12));
  DestroyWindow(form);
  // Applying an entry makes its colours the type's defaults of the table.
  EXPECT_TRUE(FedApplyWindowDefaults(outline_, fieldDefs, TRUE, FALSE));
  // With the hook gone, the yellow read below can only come from the table, where applying the
  // entry must have put it.
  FedSetHookT<FH_DEFCOLORS>(nullptr);
  DWORD dt, db;
  ClrGetTypeDefaultColors(0, kObjField, TRUE, &dt, &db);
  EXPECT_EQ(db, RGB(255, 255, 0));
  // Every entry applied again after a change under Window Defaults.
  Set(fieldDefs, ITYP_BkgdColorCDefs, "Red");
  Set(formDefs, ITYP_BkgdColorTDefs, "Green");
  // One call must carry both edits into the table: red for the field as a child type, green for
  // the form as a top-level one.
  WobReapplyWindowDefaults(0);
  ClrGetTypeDefaultColors(0, kObjField, TRUE, &dt, &db);
  EXPECT_EQ(db, RGB(255, 0, 0));
  ClrGetTypeDefaultColors(0, kObjForm, FALSE, &dt, &db);
  EXPECT_EQ(db, RGB(0, 255, 0));
}

}  // namespace
