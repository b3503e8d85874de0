// Window specifications of item fixtures: style, extended style, default flags and rectangle per
// kind, the attribute cache's answers against the outline's, and the conditional writes.
#include "tests/fed/fed_fixture.h"

namespace {

// The character size used for converting to pixels. At 8 x 16 an inch is 80 pixels across and 96
// down, so a left of 1.5" is 120, a top of 0.5" is 48 and a width of 2" is 160.
const SIZE kChar = {8, 16};

// One item with the attributes set on it and the complete specification expected; attributes not
// listed keep their defaults.
struct SpecCase {
  const char* name;
  WORD type;
  std::initializer_list<std::pair<WORD, const char*>> attrs;
  DWORD style, exStyle;
  int left, top, width, height;
};

TEST_F(FedItemTest, ControlSpecsFollowTheirAttributes) {
  // A new data field has "Border? No".
  const DWORD F = WS_CHILD | WS_GROUP | WS_TABSTOP | ES_AUTOHSCROLL;
  // Some attributes bring more than their own bit: a centred field also becomes multiline, while
  // "Left" gives the same style as no setting at all. A multiline field without word wrap scrolls
  // sideways and gets a horizontal bar.
  const SpecCase kCases[] = {
    {"field, defaults", kObjField, {}, F, 0, 0, 0, 66, 14},
    {"field centred", kObjField, {{ITYP_Justify, "Center"}}, F | ES_CENTER | ES_MULTILINE, 0, 0, 0, 66, 14},
    {"field left", kObjField, {{ITYP_Justify, "Left"}}, F, 0, 0, 0, 66, 14},
    {"field with border, invisible", kObjField, {{ITYP_Border, "Yes"}, {ITYP_Format, "#5"}},
     F | WS_BORDER | ES_PASSWORD, 0, 0, 0, 66, 14},
    {"field upper case at a place", kObjField,
     {{ITYP_Format, "#9"}, {ITYP_WindowLeft, "1.5\""}, {ITYP_WindowTop, "0.5\""}, {ITYP_WindowWidth, "2\""}},
     F | ES_UPPERCASE, 0, 120, 48, 160, 14},
    {"multiline with scroll bar, no wrap", kObjMultiline, {{ITYP_VertScroll, "Yes"}, {ITYP_WordWrap, "No"}},
     WS_CHILD | WS_GROUP | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL | ES_AUTOHSCROLL | WS_HSCROLL,
     0, 0, 0, 80, 38},
    {"group box", kObjGroup, {}, WS_CHILD | WS_GROUP | BS_GROUPBOX, WS_EX_TRANSPARENT, 0, 0, 30, 19},
    {"right text", kObjBkText, {{ITYP_Justify, "Right"}}, WS_CHILD | WS_GROUP | SS_RIGHT, 0, 0, 0, 66, 10},
    {"sorted multi list", kObjListBox, {{ITYP_VertScroll, "Yes"}, {ITYP_MultSel, "Yes"}, {ITYP_Sorted, "Yes"}},
     WS_CHILD | WS_BORDER | WS_GROUP | WS_TABSTOP | LBS_NOTIFY | LBS_USETABSTOPS | WS_VSCROLL | LBS_MULTIPLESEL | LBS_SORT,
     0, 0, 0, 96, 48},
    {"simple combo", kObjComboBox, {{ITYP_AlwaysShowList, "Yes"}},
     WS_CHILD | WS_BORDER | WS_GROUP | WS_TABSTOP | CBS_AUTOHSCROLL | CBS_SIMPLE, 0, 0, 0, 96, 72},
    {"drop-down list combo", kObjComboBox, {{ITYP_Editable, "No"}, {ITYP_Sorted, "Yes"}},
     WS_CHILD | WS_BORDER | WS_GROUP | WS_TABSTOP | CBS_AUTOHSCROLL | CBS_DROPDOWNLIST | CBS_SORT, 0, 0, 0, 96, 72},
    {"check-style option button", kObjOption, {{ITYP_ButtonStyle, "Check"}},
     WS_CHILD | 0x0002 | WS_GROUP | WS_TABSTOP, 0, 0, 0, 30, 19},
    {"radio-style option button", kObjOption, {{ITYP_ButtonStyle, "Radio"}}, WS_CHILD | 0x0004, 0, 0, 0, 30, 19},
  };
  HITEM form = Window(ITYP_FormWindow, "frmSpec");
  for (const SpecCase& c : kCases) {
    SCOPED_TRACE(c.name);
    HITEM item = Child(form, c.type, "ctl", c.attrs);
    // Loaded first, so that the first computation can take the attributes from the cache.
    AttrCacheLoad(outline_, item);
    WobWindowSpec spec;
    WobComputeWindowSpec(outline_, item, FALSE, &spec, kChar);
    // Compared as a whole number, so a style bit too many fails just like one missing.
    EXPECT_EQ(spec.style, c.style) << std::hex << spec.style;
    EXPECT_EQ(spec.exStyle, c.exStyle);
    EXPECT_EQ(spec.left, c.left);
    EXPECT_EQ(spec.top, c.top);
    EXPECT_EQ(spec.width, c.width);
    EXPECT_EQ(spec.height, c.height);
    // A control's place is always given, 0 included; only windows can leave theirs to the system.
    EXPECT_EQ(spec.fDefaultPosition, 0);
    EXPECT_EQ(spec.fTopLevelFrame, 0);
    // The cache and the outline give the same spec.
    AttrCacheClear();
    // Computed again with the cache empty, so the values now come from the outline itself.
    WobWindowSpec plain;
    WobComputeWindowSpec(outline_, item, FALSE, &plain, kChar);
    EXPECT_EQ(plain.style, spec.style);
    EXPECT_EQ(plain.width, spec.width);
  }
}

TEST_F(FedItemTest, WindowSpecsFollowTheirKind) {
  HITEM form = Window(ITYP_FormWindow, "frm", {{ITYP_SystemMenu, "No"}, {ITYP_Maximizable, "No"},
                                                {ITYP_Minimizable, "Yes"}, {ITYP_Resizable, "Yes"}});
  WobWindowSpec spec;
  WobComputeWindowSpec(outline_, form, FALSE, &spec, kChar);
  // No system menu: no title bar, a thin border.
  EXPECT_EQ(spec.style, (DWORD)(WS_BORDER | WS_HSCROLL | WS_VSCROLL | WS_MINIMIZEBOX | WS_THICKFRAME));
  EXPECT_EQ(spec.fTopLevelFrame, 1);
  EXPECT_EQ(spec.fDefaultPosition, 1);
  EXPECT_EQ(spec.fDefaultSize, 1);
  // TRUE asks for the same form as a child window, which adds WS_CHILD.
  WobComputeWindowSpec(outline_, form, TRUE, &spec, kChar);
  EXPECT_TRUE(spec.style & WS_CHILD);
  Set(form, ITYP_InitState, "Maximized");
  WobComputeWindowSpec(outline_, form, FALSE, &spec, kChar);
  EXPECT_TRUE(spec.style & WS_MAXIMIZE);

  // Unlike the form above, a dialog box starts with a place and size of its own, so neither
  // default flag is set. Only the modal kinds get the dialog frame, in the style and in the
  // extended style.
  HITEM modeless = Window(ITYP_DialogBox, "dlg", {{ITYP_DialogType, "Modeless"}});
  WobComputeWindowSpec(outline_, modeless, FALSE, &spec, kChar);
  EXPECT_EQ(spec.style, (DWORD)(WS_POPUP | WS_CAPTION | WS_SYSMENU));
  EXPECT_EQ(spec.exStyle, 0u);
  EXPECT_EQ(spec.fModal, 0);
  EXPECT_EQ(spec.left, 50);
  EXPECT_EQ(spec.top, 60);
  EXPECT_EQ(spec.width, 400);
  EXPECT_EQ(spec.height, 200);
  // The sum of the two flags is 0 only if both are 0.
  EXPECT_EQ(spec.fDefaultPosition + spec.fDefaultSize, 0);
  HITEM modal = Window(ITYP_DialogBox, "dlgModal", {{ITYP_DialogType, "System Modal"}});
  WobComputeWindowSpec(outline_, modal, FALSE, &spec, kChar);
  EXPECT_EQ(spec.style, (DWORD)(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME));
  EXPECT_EQ(spec.exStyle, (DWORD)WS_EX_DLGMODALFRAME);
  EXPECT_EQ(spec.fModal, 1);
  EXPECT_EQ(spec.fSystemModal, 1);

  HITEM mdi = Window(ITYP_MDIWindow, "mdi");
  WobComputeWindowSpec(outline_, mdi, FALSE, &spec, kChar);
  EXPECT_TRUE(spec.style & WS_CAPTION);
  EXPECT_FALSE(spec.style & WS_HSCROLL);
  EXPECT_EQ(spec.fTopLevelFrame, 0);

  // Controls of forms and dialog boxes are numbered from 4097 and those of child tables from
  // 0x8000; an MDI window answers 0.
  EXPECT_EQ(WobFirstControlId(kObjForm), 4097);
  EXPECT_EQ(WobFirstControlId(kObjDialog), 4097);
  EXPECT_EQ(WobFirstControlId(kObjChildTable), 0x8000);
  EXPECT_EQ(WobFirstControlId(kObjMdi), 0);
  EXPECT_TRUE(WobIsChildType(kObjChildTable));
  EXPECT_FALSE(WobIsChildType(kObjToolBar));
}

TEST_F(FedItemTest, CacheReadsMatchTheOutlineAndNameBothOutlineAndItem) {
  HITEM form = Window(ITYP_FormWindow, "frm");
  HITEM a = Child(form, kObjField, "dfA", {{ITYP_Justify, "Right"}, {ITYP_DataLength, "40"}});
  HITEM b = Child(form, kObjField, "dfB", {{ITYP_Justify, "Center"}});
  AttrCacheLoad(outline_, a);
  // 1 means that the cache knows the flag and it is set; -1 that the cache has no answer, as for
  // every flag once it has been cleared.
  EXPECT_EQ(AttrFlagCacheTest(ITYP_Justify), 1);
  EXPECT_EQ(AttrFlagCacheTest(ITYP_WindowTitle), -1);
  // Choices read as their numbers: "Right" is 2 and "Center" is 1. The two fields differ on
  // purpose, so an answer taken from the wrong item shows at once.
  EXPECT_EQ(AttrCacheGetWord(outline_, a, ITYP_Justify), 2);
  EXPECT_EQ(AttrCacheGetWord(outline_, b, ITYP_Justify), 1);   // another item: the outline
  int length = 0;
  AttrCacheGetInt(outline_, a, ITYP_DataLength, &length);
  EXPECT_EQ(length, 40);
  // The same HITEM in another outline is another item: its reads go to that outline.
  HOUTLINE other = DocNew(0, TRUE, FALSE);
  ASSERT_NE(other, 0);
  // If the cache compared only the item, it would answer 2 here with the first outline's "Right".
  EXPECT_NE(AttrCacheGetWord(other, a, ITYP_Justify), 2);
  DocFree(other);
  // A new outline was made and freed in between, so the fixture's outline is made the current one
  // again before the next reads.
  DocSetCurrent(outline_);
  AttrCacheClear();
  EXPECT_EQ(AttrFlagCacheTest(ITYP_Justify), -1);
  // Clearing the cache loses no data: the same read now goes to the outline and gives the same 2.
  EXPECT_EQ(AttrCacheGetWord(outline_, a, ITYP_Justify), 2);
}

TEST_F(FedItemTest, ConditionalWritesChangeOnlyWhatDiffers) {
  HITEM form = Window(ITYP_FormWindow, "frm");
  HITEM field = Child(form, kObjField, "df", {{ITYP_Justify, "Right"}});
  // The choice numbers 2 and 1 as words, low byte first, which is how a list attribute is stored.
  BYTE right[2] = {2, 0}, centre[2] = {1, 0};
  BYTE* rec = DocCurRecord();
  // Building the items has already marked the document as modified. The mark is cleared so that
  // the next check shows whether the conditional write itself sets it.
  SetWord(rec, drOutlineFlags, 0);
  // "Right" is already stored, so nothing is written and the document stays unmodified.
  EXPECT_FALSE(AttrSetIfChanged(field, ITYP_Justify, ATAG_LIST, right, 2, 0));
  EXPECT_EQ(GetWord(DocCurRecord(), drOutlineFlags) & DOCF_MODIFIED, 0);
  EXPECT_TRUE(AttrSetIfChanged(field, ITYP_Justify, ATAG_LIST, centre, 2, 0));
  EXPECT_EQ(AttrGetChoiceOrDefault(field, ITYP_Justify), 1);
  // Item 0 is no item: the write is refused and reports no change.
  EXPECT_FALSE(AttrSetIfChanged(0, ITYP_Justify, ATAG_LIST, centre, 2, 0));
}

}  // namespace

namespace {

TEST_F(FedItemTest, FontsColoursAndDisplayStyleOfItemsAndDefaults) {
  HITEM form = Window(ITYP_FormWindow, "frm");
  HITEM field = Child(form, kObjPush, "pbFont", {{ITYP_FontName, "$Arial"}, {ITYP_FontSize, "=10"}, {ITYP_FontEnh, "Bold"}});
  char face[32];
  // Starts at -1, so that the 0 expected further down for an item without a font must really have
  // been written.
  int points = -1;
  WORD style = 0;
  // The leading $ and = of the two settings are not part of the answer: the face reads "Arial" and
  // the size 10. "Bold" gives style 8.
  WobGetItemFont(outline_, field, face, &points, &style, FALSE);
  EXPECT_STREQ(face, "Arial");
  EXPECT_EQ(points, 10);
  EXPECT_EQ(style, 8);
  HITEM push = Child(form, kObjPush, "pb");
  // A button with no font settings answers an empty face, 0 points and style 1, which differs from
  // any font an item names itself.
  WobGetItemFont(outline_, push, face, &points, &style, FALSE);
  EXPECT_STREQ(face, "");
  EXPECT_EQ(points, 0);
  EXPECT_EQ(style, 1);
  HITEM defs = OutlFindPath(app_, {ITYP_Globals, ITYP_WindowDefs, ITYP_FormWindowDefs, 0});
  ASSERT_NE(defs, 0u);
  Set(defs, ITYP_TextColorTDefs, "Red");
  COLORREF fg = 0, bg = 0;
  // Only the text colour was set. The background answers a value whose high byte is not 0, which
  // RGB() never yields, so a caller can tell "not set" from a real colour.
  WobGetDefaultColors(outline_, defs, FALSE, &fg, &bg);
  EXPECT_EQ(fg, AttrColorToRgb(2));
  EXPECT_EQ(bg, 0x30000000u);
  // Display style: the form's own, else its Window Defaults entry's (the tool bar's has one).
  EXPECT_EQ(WobFormDisplayStyle(outline_, form), 1);
  Set(form, ITYP_FormDispStyle, "Etched");
  EXPECT_EQ(WobFormDisplayStyle(outline_, form), 2);
  Set(form, ITYP_FormDispStyle, "Standard");
  EXPECT_EQ(WobFormDisplayStyle(outline_, form), 1);
  HITEM barDefs = OutlFindPath(app_, {ITYP_Globals, ITYP_WindowDefs, ITYP_FormToolBarDefs, ITYP_FormDispStyleDefs, 0});
  ASSERT_NE(barDefs, 0u);
  // The form still says "Standard" at this point, so the 2 that the bar answers at the end can
  // come only from its Window Defaults entry.
  HITEM bar = OutlFindChild(form, ITYP_FormToolBar, FALSE);
  Set(barDefs, ATTR_OWN, "Standard");
  EXPECT_EQ(WobFormDisplayStyle(outline_, bar), 1);
  Set(barDefs, ATTR_OWN, "Etched");
  EXPECT_EQ(WobFormDisplayStyle(outline_, bar), 2);
}

}  // namespace

namespace {

// The default classes of Global Declarations answer slot 39 for the active window's outline.
TEST_F(FedItemTest, ANewControlTakesItsDefaultClassesSizeInFormUnits) {
  HITEM defs = OutlFindPath(app_, {ITYP_Globals, ITYP_ClassDefines, 0});
  ASSERT_NE(defs, 0u);
  HITEM cls = Insert(defs, ITYP_ClassPushButton, "clsWide");
  // The class sets only a width, so the test can tell which of the two measures comes from the
  // class and which from the type.
  Set(cls, ITYP_WindowWidth, "2\"");
  ASSERT_TRUE(OutlSetDefaultClass(ITYP_PushButton, "clsWide"));
  HITEM form = Window(ITYP_FormWindow, "frmDefaults");
  HITEM button = Child(form, kObjPush, "pb");
  const FedObjTypeInfo* info = FedTypeInfo(kObjPush);
  ASSERT_TRUE(info);
  // The type's sizes are in form units; converting them with the same character size makes them
  // comparable with the specification.
  int typeWidth = WobUnitsToPixels(info->defWidth, kChar, FALSE);
  int typeHeight = WobUnitsToPixels(info->defHeight, kChar, TRUE);
  // Clears the cache on each call, so that the second call cannot repeat what was read before the
  // window became active.
  auto Size = [&] {
    AttrCacheClear();
    WobWindowSpec spec;
    WobComputeWindowSpec(outline_, button, FALSE, &spec, kChar);
    return std::pair<int, int>(spec.width, spec.height);
  };
  // Without an active window of the outline the type's own size.
  SetActiveWindow(0);
  EXPECT_EQ(Size(), std::make_pair(typeWidth, typeHeight));
  HWND w = WobCreateItemWindow(outline_, form, 0, FALSE, nullptr);
  // A failed creation can give either 0 or kWobNoWindow, so both are ruled out.
  ASSERT_TRUE(w && w != kWobNoWindow);
  ShowWindow(w, SW_SHOW);
  SetActiveWindow(w);
  ASSERT_EQ(GetActiveWindow(), w);
  // 2" at 8 x 16: the class's width, the type's height (the class has none).
  EXPECT_EQ(Size(), std::make_pair(160, typeHeight));

  // One question to the hook per row. An answer of 0 means that the hook has nothing to say and
  // the caller keeps its own default, as for a field, which has no default class here.
  struct Case {
    WORD objType, itemType, query;
    BOOL answer;
    WORD out;   // 0xFFFF: not written
  } cases[] = {
      {kObjPush, 0, 3, 2, 1},              // width and height editable: not said No
      {kObjPush, 0, 4, 2, 1},
      {kObjPush, 0, 5, 4, 0xFFFF},         // size: checked above
      {kObjField, 0, 5, 0, 0xFFFF},        // no default class
      {kObjField, 0, 3, 0, 0xFFFF},
      {kObjPush, 0, 2, 0, 0xFFFF},         // no such query
      {kObjChildTable, 3, 1, 0, 0xFFFF},   // only Lumora child tables have a cursor of their own
  };
  for (const Case& c : cases) {
    // Filled with 0xFFFF, which no row expects as a result, so a word that the hook should have
    // written but did not is noticed.
    WORD out[2] = {0xFFFF, 0xFFFF};
    EXPECT_EQ(WobClassDefaultsHook(c.objType, c.itemType, c.query, 0, out), c.answer) << c.objType << " " << c.query;
    if (c.out != 0xFFFF) {
      EXPECT_EQ(out[0], c.out) << c.objType << " " << c.query;
    }
  }
  HCURSOR cursor = 0;
  // Here the last argument receives a cursor handle instead of words. The item type decides: the
  // row above with type 3 gets no cursor, and 274 gets one.
  EXPECT_EQ(WobClassDefaultsHook(kObjChildTable, 274, 1, 0, &cursor), 2);
  EXPECT_NE(cursor, (HCURSOR)0);
  DestroyWindow(w);
}

}  // namespace
