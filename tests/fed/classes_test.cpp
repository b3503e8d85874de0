// The engine's classes and object records: registration as superclasses, the class extra bytes
// written at a window's first WM_NCCREATE, the record's size and growth, the read caches, the
// run-mode test and the predicates on types and relations.
#include <cstring>

#include "tests/fed/fed_fixture.h"

namespace {

// Looks up each engine class beside the class it wraps and compares their registration data. A
// wrapped window still runs the base procedure, so the base's layout has to survive under the
// engine's additions.
TEST_F(FedTest, EveryTypeClassIsRegisteredAsASuperclassOfItsBase) {
  struct Case { const char* cls; const char* base; };
  const Case kCases[] = {
    {"Fdx:Text", "Edit"}, {"Fdx:Multi", "Edit"}, {"Fdx:Push", "Button"}, {"Fdx:Radio", "Button"},
    {"Fdx:TvRadio", "TvRadioButton"}, {"Fdx:Check", "Button"}, {"Fdx:TvCheck", "TvCheckBox"},
    {"Fdx:Group", "Button"}, {"Fdx:TvGroup", "TvGroupBox"}, {"Fdx:HScrl", "ScrollBar"},
    {"Fdx:VScrl", "ScrollBar"}, {"Fdx:BkText", "Static"}, {"Fdx:ListBox", "ListBox"},
    {"Fdx:ComboBox", "ComboBox"}, {"Fdx:Frame", "Fdx:RealFrame"}, {"Fdx:Line", "Fdx:RealLine"},
    {"Fdx:Pict", "Fdx:RealFrame"}, {"Fdx:OptButton", "Button"}, {"Fdx:SpinField", "Edit"},
    {"Fdx:DefaultCustControl", "Static"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.cls);
    WNDCLASS wc, base;
    ASSERT_TRUE(GetClassInfo(KrnProgramInstance(), c.cls, &wc));
    // Instance 0 finds the system's own classes. Bases registered by the program itself, such as
    // Fdx:RealFrame, may need the second lookup.
    ASSERT_TRUE(GetClassInfo(0, c.base, &base) || GetClassInfo(KrnProgramInstance(), c.base, &base));
    // The base procedure addresses its own window bytes by fixed offsets, so its count is kept and
    // two bytes are added: a base with 6 gives 8.
    EXPECT_EQ(wc.cbWndExtra, base.cbWndExtra + 2);
    // Signature and base procedure are both read as longs and take 8 of these bytes. This is a
    // lower bound, not an exact size.
    EXPECT_GE(wc.cbClsExtra, 10);
    EXPECT_TRUE(wc.style & CS_DBLCLKS);
    // System classes are global, and a style copied from one would carry this bit along. The
    // engine's classes stay local to the program's instance.
    EXPECT_FALSE(wc.style & CS_GLOBALCLASS);
  }
  WNDCLASS form, dialog, bar;
  ASSERT_TRUE(GetClassInfo(KrnProgramInstance(), "Fdx:Form", &form));
  ASSERT_TRUE(GetClassInfo(KrnProgramInstance(), "Fdx:Dialog", &dialog));
  ASSERT_TRUE(GetClassInfo(KrnProgramInstance(), "Fdx:FormToolBar", &bar));
  EXPECT_FALSE(form.style & CS_SAVEBITS);
  EXPECT_TRUE(dialog.style & CS_SAVEBITS);
  // Without CS_HREDRAW a change of width does not invalidate the form's whole client area.
  EXPECT_FALSE(form.style & CS_HREDRAW);
  WNDCLASS mdi;
  EXPECT_TRUE(GetClassInfo(KrnProgramInstance(), "Fdx:MDIClient", &mdi));
  EXPECT_TRUE(GetClassInfo(KrnProgramInstance(), "Fdx:AccFrame", &mdi));
  // A second start-up registers afresh and succeeds.
  EXPECT_TRUE(FedStartup(KrnProgramInstance(), 0, 0));
}

TEST_F(FedTest, FirstWindowWritesTheSignatureTypeAndBaseProcedure) {
  HWND form = Top(kObjForm, TRUE);
  ASSERT_TRUE(form);
  HWND field = Control(form, kObjField);
  ASSERT_TRUE(field);
  // Class bytes belong to the class, not to one window, so any field can be used to read them once
  // the first field has been created.
  EXPECT_EQ((DWORD)WobGetClassLong(field, WCX_SIGNATURE), kWobSignature);
  EXPECT_EQ(WobGetObjType(field), kObjField);
  EXPECT_NE(WobGetClassLong(field, WCX_BASEPROC), 0);
  EXPECT_TRUE(WobIsEngineWindow(field));
  EXPECT_TRUE(WobIsEngineWindow(form));
  // A bare Edit inside an engine form has no signature in its class. Being a child of an engine
  // window is not enough to count as one.
  HWND plain = CreateWindow("Edit", "", WS_CHILD, 0, 0, 10, 10, form, 0, KrnProgramInstance(), nullptr);
  EXPECT_FALSE(WobIsEngineWindow(plain));
  EXPECT_EQ(WobGetObjType(plain), 0);
  EXPECT_EQ(WobGetObjType(0), 0);
  // The field behaves as an edit control.
  SetWindowText(field, "abc");
  EXPECT_EQ(TstWindowText(field), "abc");
}

TEST_F(FedTest, RecordsTakeTheirTypePartAndGrowZeroFilled) {
  HWND form = Top(kObjForm, TRUE);
  HWND field = Control(form, kObjField);
  HWND dialog = Top(kObjDialog, TRUE, nullptr, WS_POPUP | WS_CAPTION);
  ASSERT_TRUE(form && field && dialog);
  // The sum is the type's own part plus 18 bytes. The bounds are minimums because a write beyond
  // the end makes a record larger.
  EXPECT_GE(WobRecordSize(form), 22u + 18);
  EXPECT_GE(WobRecordSize(field), 2u + 18);
  EXPECT_GE(WobRecordSize(dialog), 22u + 18);   // types above 26 take 22 bytes
  // Beyond the end: 0, and a write grows the record with 16 bytes of slack, all zero.
  EXPECT_EQ(WobGetExtLong(field, 60), 0);
  // The setters return the previous value, which is 0 here because the offset was beyond the end
  // of the record.
  EXPECT_EQ(WobSetExtLong(field, 60, 0x12345678), 0);
  EXPECT_GE(WobRecordSize(field), 2u + 60 + 22);
  EXPECT_EQ(WobGetExtLong(field, 60), 0x12345678);
  // Words 0 to 58 lie below the long at 60. They were never written, so growing must leave them
  // zero.
  for (int n = 0; n < 60; n += 2) EXPECT_EQ(WobGetExtWord(field, n), 0) << n;
  EXPECT_EQ(WobSetExtLong(field, 60, 7), 0x12345678);
  // This write grows the record a second time. The long at 60 must come through it, which the read
  // of 7 below confirms.
  EXPECT_EQ(WobSetExtWord(field, 100, 9), 0);
  EXPECT_EQ(WobGetExtWord(field, 100), 9);
  EXPECT_EQ(WobGetExtLong(field, 60), 7);
  EXPECT_EQ(WobSetObjWord(field, 0, 0x1234), 0);
  EXPECT_EQ(WobGetObjWord(field, 0), 0x1234);
  EXPECT_EQ(WobSetObjWord(field, 0, 5), 0x1234);
  // A window without a record reads 0 and takes no writes.
  HWND plain = CreateWindow("Edit", "", WS_CHILD, 0, 0, 10, 10, form, 0, KrnProgramInstance(), nullptr);
  EXPECT_EQ(WobSetExtLong(plain, 0, 5), 0);
  EXPECT_EQ(WobGetExtLong(plain, 0), 0);
  EXPECT_EQ(WobGetObjWord(plain, 0), 0);
}

TEST_F(FedTest, DestructionEmptiesTheReadCaches) {
  HWND form = Top(kObjForm, TRUE);
  HWND a = Control(form, kObjField);
  WobSetObjWord(a, 0, 77);
  WobSetExtLong(a, 0, 99);
  // These reads put the values into the caches, and word 0 of the type part stays 77 beside the 99
  // at extra offset 0, so the two offsets count from different places.
  EXPECT_EQ(WobGetObjWord(a, 0), 77);
  EXPECT_EQ(WobGetExtLong(a, 0), 99);
  DestroyWindow(a);
  // Whatever handle the new window gets, it reads its own (empty) record.
  HWND b = Control(form, kObjField);
  // Windows can hand out a freed handle again. If destruction left the cache filled, a reused
  // handle would return the old 77.
  EXPECT_EQ(WobGetObjWord(b, 0), 0);
  EXPECT_EQ(WobGetExtLong(b, 0), 0);
  // The expected value is 0 either way: the old handle now names b with its empty record, or it
  // names no window.
  EXPECT_EQ(WobGetObjWord(a, 0), a == b ? 0 : 0);
}

TEST_F(FedTest, RunModeHoldsUntilTheFirstDesignWindow) {
  HWND run = Top(kObjForm, TRUE);
  HWND runField = Control(run, kObjField);
  EXPECT_TRUE(WobIsRunMode(run));
  EXPECT_TRUE(WobIsRunMode(runField));
  // A null window counts as run mode.
  EXPECT_TRUE(WobIsRunMode(0));
  EXPECT_FALSE(FedDesignObjectMade());
  HWND design = Top(kObjForm, FALSE);
  HWND designField = Control(design, kObjField);
  EXPECT_TRUE(FedDesignObjectMade());
  EXPECT_FALSE(WobIsRunMode(design));
  EXPECT_FALSE(WobIsRunMode(designField));
  // Asked again now that a design window exists: run and design forms live side by side, and each
  // field answers for the form it sits in.
  EXPECT_TRUE(WobIsRunMode(runField));
  EXPECT_TRUE(WobIsRunMode(run));
  // A window outside any engine window has no mode of its own.
  HWND plain = CreateWindow("Edit", "", WS_POPUP, 0, 0, 10, 10, 0, 0, KrnProgramInstance(), nullptr);
  EXPECT_FALSE(WobIsRunMode(plain));
}

TEST_F(FedTest, FormFlagsKeepTheRunModeBit) {
  HWND form = Top(kObjForm, TRUE);
  EXPECT_TRUE(WobTestFormFlags(form, WFF_RUNMODE));
  // FALSE clears the bits in the mask and the old word comes back. On a new run-mode form that
  // word holds the run-mode bit alone.
  WORD old = WobSetFormFlags(form, 0xFFFF, FALSE);
  EXPECT_EQ(old, WFF_RUNMODE);
  EXPECT_TRUE(WobTestFormFlags(form, WFF_RUNMODE));
  WobSetFormFlags(form, 0xFFFF, TRUE);
  WORD word = WobGetObjWord(form, WOW_FLAGS);
  // Setting with a full mask reaches just the settable bits; the others, 0x0008 among them, stay
  // off.
  EXPECT_EQ(word, WFF_RUNMODE | WFF_SETTABLE);
  EXPECT_FALSE(word & 0x0008);
  EXPECT_TRUE(WobTestFormFlags(form, WFF_3D));
  HWND field = Control(form, kObjField);
  // A field is no form, so the call returns 0 and stores nothing.
  EXPECT_EQ(WobSetFormFlags(field, WFF_3D, TRUE), 0);
  EXPECT_FALSE(WobTestFormFlags(field, WFF_3D));
  // Tool bar sides.
  HWND bar = Top(kObjToolBar, TRUE);
  EXPECT_EQ(WobGetToolBarSide(bar), WFF_DOCKTOP);
  WobSetToolBarSide(bar, WFF_DOCKBOTTOM);
  // The new side replaces the old one. If the bits were merely added, top and bottom would both be
  // set and this comparison would fail.
  EXPECT_EQ(WobGetToolBarSide(bar), WFF_DOCKBOTTOM);
}

TEST_F(FedTest, MdiChildrenFramesAndClientPanes) {
  HWND mdi = Top(kObjMdi, TRUE, "Fdx:MDIFrame");
  ASSERT_TRUE(mdi);
  HWND client = WobGetMdiClient(mdi);
  ASSERT_TRUE(client);
  EXPECT_TRUE(WobIsMdiClientClass(client));
  WobCreateParams p = {kObjForm, WCP_RUNMODE, nullptr};
  // The engine's parameters travel in the last member. An MDI client passes this whole structure
  // on as the child's creation parameter, so they lie one step deeper than for a plain
  // CreateWindow.
  MDICREATESTRUCT mcs = {"Fdx:Form", "Child", KrnProgramInstance(), 0, 0, 200, 100, 0, (LPARAM)&p};
  HWND child = (HWND)SendMessage(client, WM_MDICREATE, 0, (LPARAM)&mcs);
  ASSERT_TRUE(child);
  EXPECT_TRUE(WobIsMdiChild(child));
  // The child's direct parent is the client, so the search for the frame has to go one level
  // further up.
  EXPECT_EQ(WobGetFrame(child), mdi);
  EXPECT_FALSE(WobIsTopLevelObject(child));
  EXPECT_TRUE(WobIsTopLevelObject(mdi));
  EXPECT_EQ(WobGetActiveMdiChild(mdi), child);
  EXPECT_TRUE(WobIsActiveMdiChild(child));
  HWND field = Control(child, kObjField);
  // The climb goes from field to child to client to frame and does not stop at the child, although
  // a form is a top-level type.
  EXPECT_EQ(WobGetTopLevelObject(field), mdi);
  // The status bar and a pane beside the client (children of the frame) are no MDI children.
  for (int id : {0x7FF1, 0x7FF2}) {
    HWND w = CreateWindow("Static", "", WS_CHILD, 0, 0, 5, 5, mdi, (HMENU)(uintptr_t)id, KrnProgramInstance(), nullptr);
    EXPECT_FALSE(WobIsMdiChild(w)) << id;
  }
  // A client pane inside an accessory frame.
  HWND acc = Top(kObjAccFrame, TRUE, "Fdx:AccFrame");
  ASSERT_TRUE(acc);
  WobCreateParams pp = {kObjForm, WCP_RUNMODE, nullptr};
  HWND pane = CreateWindow("Fdx:Form", "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, acc, (HMENU)kIdClientPane,
                           KrnProgramInstance(), &pp);
  ASSERT_TRUE(pane);
  EXPECT_TRUE(WobIsClientPane(pane));
  EXPECT_EQ(WobGetFrame(pane), acc);
  EXPECT_FALSE(WobIsTopLevelObject(child));
  EXPECT_TRUE(WobIsContainer(acc));
  EXPECT_TRUE(WobIsPaletteOwner(acc));
  // The palette belongs to the frame around the pane, not to the pane.
  EXPECT_FALSE(WobIsPaletteOwner(pane));
}

TEST_F(FedTest, TypeSetsAndClassNames) {
  // The flags are compared for equality, so the predicates must return exactly 0 or 1, not just
  // something nonzero.
  struct Case { WORD type; BOOL topLevel, graphic, hollow, statik, pane; };
  const Case kCases[] = {
    {kObjForm, 1, 0, 0, 0, 1}, {kObjTable, 1, 0, 0, 0, 1}, {kObjGroup, 0, 0, 1, 0, 0},
    {kObjBkText, 0, 0, 0, 1, 0}, {kObjFrame, 0, 1, 1, 1, 0}, {kObjLine, 0, 1, 1, 1, 0},
    {kObjPicture, 0, 1, 1, 0, 0}, {kObjMdi, 1, 0, 0, 0, 0}, {kObjDialog, 1, 0, 0, 0, 1},
    {kObjAccFrame, 1, 0, 0, 0, 0}, {kObjField, 0, 0, 0, 0, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(WobIsTopLevelType(c.type), c.topLevel);
    EXPECT_EQ(WobIsGraphicType(c.type), c.graphic);
    EXPECT_EQ(WobIsHollowType(c.type), c.hollow);
    EXPECT_EQ(WobIsStaticType(c.type), c.statik);
    EXPECT_EQ(WobIsPaneType(c.type), c.pane);
  }
  char name[40];
  // The result is the name's length without the terminator: four characters for the prefix and six
  // for Dialog.
  EXPECT_EQ(WobClassNameOfType(kObjDialog, 0, name), 10);
  EXPECT_STREQ(name, "Fdx:Dialog");
  WobClassNameOfType(kObjRadio, 1, name);
  EXPECT_STREQ(name, "Fdx:TvRadio");
  // A field has no Tv class, so asking for that variant falls back to the ordinary name, unlike
  // the radio button above.
  WobClassNameOfType(kObjField, 1, name);
  EXPECT_STREQ(name, "Fdx:Text");
  // A column has no window class, which is reported as length 0.
  EXPECT_EQ(WobClassNameOfType(kObjColumn, 0, name), 0);
  EXPECT_TRUE(FedHasTvVariant(kObjCheck));
  EXPECT_FALSE(FedHasTvVariant(kObjDialog));
  EXPECT_EQ(FedTypeDefaultStyle(kObjField, 0), 0u);
  EXPECT_EQ(FedTypeDefaultStyle(kObjField, 1), (DWORD)(WS_CHILD | WS_BORDER | WS_GROUP | WS_TABSTOP | ES_AUTOHSCROLL));
}

TEST_F(FedTest, StartUpSetsTheTypeTablesFromTheDisplay) {
  const FedObjTypeInfo* h = FedTypeInfo(kObjHScroll);
  EXPECT_EQ(h->defHeight, GetSystemMetrics(SM_CYHSCROLL));
  // Room for two arrow buttons, each a pixel less than the system width: 17 gives 32.
  EXPECT_EQ(h->minWidth, 2 * (GetSystemMetrics(SM_CXHSCROLL) - 1));
  const FedObjTypeInfo* v = FedTypeInfo(kObjVScroll);
  EXPECT_EQ(v->defWidth, GetSystemMetrics(SM_CXVSCROLL));
  // Half the width, rounded up: 17 gives 9.
  EXPECT_EQ(v->minWidth, (GetSystemMetrics(SM_CXVSCROLL) + 1) / 2);
  // The background text's vertical text offset is the data field's formatting-rectangle top.
  HWND form = Top(kObjForm, TRUE);
  // A real edit control is measured because its formatting rectangle depends on the border and
  // font in use, so a constant would not suit every display.
  HWND field = CreateWindow("Edit", "", WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, 0, 0, 825, 150, form, 0,
                            KrnProgramInstance(), nullptr);
  RECT rc = {0, 0, 0, 0};
  SendMessage(field, EM_GETRECT, 0, (LPARAM)&rc);
  EXPECT_EQ(FedTypeInfo(kObjBkText)->textOffsetY, rc.top);
  // Own and system cursors are loaded for every id.
  for (WORD id = 11000; id <= 11040; id++) EXPECT_NE(FedCursor(id), 0) << id;
  EXPECT_EQ(FedCursor(11009), LoadCursor(0, IDC_ARROW));
  // The table keeps cursor handles as 16-bit words, so the loaded handle is cut to the same width
  // before comparing.
  EXPECT_EQ(FedTypeInfo(kObjField)->runCursor, (WORD)LoadCursor(0, IDC_IBEAM));
  // A type without an entry gives a null pointer, so callers must test the result before using it.
  EXPECT_EQ(FedTypeInfo(27), nullptr);
}

}  // namespace
