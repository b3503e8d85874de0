// The object layer's keyed lists, the message applicability table, the windowless statics
// block and the window services (scrolling, deferred moves, check states, rescaling).
#include <cstring>
#include <string>

#include "tests/fed/fed_fixture.h"

namespace {

TEST_F(FedTest, KeyListsFindAddedEntriesAndGrow) {
  FARPTR list = WobKeyListCreate(0);
  ASSERT_TRUE(list);
  // The header and the end word fit beside the capacity.
  EXPECT_GE(GlobalSize(KrnSelectorToHandle(HIWORD(list))), 110u);
  // Adds 40 entries in rising key order, with values 1 to 40. The rising order matters, since the
  // sorted searches below rely on it.
  for (DWORD key = 10; key <= 400; key += 10) {
    char data[8];
    snprintf(data, sizeof data, "k%lu", (unsigned long)key);
    // The size includes the terminator, so the stored bytes can be read back as a C string.
    ASSERT_TRUE(WobKeyListAdd(list, key, (WORD)(key / 10), data, (WORD)(strlen(data) + 1)));
  }
  WORD value = 0;
  // Find returns a pointer to the entry's data and writes its value through the third argument;
  // the last argument says whether the keys may be taken as sorted.
  const BYTE* p = WobKeyListFind(list, 10, &value, TRUE);
  ASSERT_TRUE(p);
  EXPECT_STREQ((const char*)p, "k10");
  EXPECT_EQ(value, 1);
  p = WobKeyListFind(list, 400, &value, FALSE);
  ASSERT_TRUE(p);
  EXPECT_STREQ((const char*)p, "k400");
  // 15 falls between two stored keys, so the sorted search can give up on reaching 20.
  EXPECT_EQ(WobKeyListFind(list, 15, &value, TRUE), nullptr);
  EXPECT_TRUE(WobKeyListAdd(list, 5, 0, "x", 0));   // nothing added, success
  // Unsorted, an out-of-order key is still found; sorted, the search stops at a larger key.
  ASSERT_TRUE(WobKeyListAdd(list, 1, 9, "late", 5));
  // Key 1 now sits after 400. The full search gets there, while the sorted one below stops at the
  // first key, 10, because it is already larger.
  EXPECT_TRUE(WobKeyListFind(list, 1, &value, FALSE));
  EXPECT_EQ(WobKeyListFind(list, 1, &value, TRUE), nullptr);
  // Reset empties the list but keeps it usable, so it can still be searched and must still be
  // freed.
  WobKeyListReset(list);
  EXPECT_EQ(WobKeyListFind(list, 10, &value, FALSE), nullptr);
  WobKeyListFree(list);
}

// Several messages appear with both answers, so a table that says yes or no to everything fails:
// 0x10 applies to type 66 but not to 4, and 0x2006 to type 6 but not to 4.
TEST_F(FedTest, MessagesApplyToTheTypesThatReceiveThem) {
  struct Case { const char* name; WORD type; UINT msg; BOOL applies; };
  const Case kCases[] = {
    {"create on application actions", 28, 0x1001, FALSE},
    {"sql error on a form", 1, 0x2003, FALSE},
    {"user message on a field", 4, 0x4000, TRUE},
    {"app startup on application actions", 28, 0x2001, TRUE},
    {"close on a dialog", 66, 0x10, TRUE},
    {"close on a field", 4, 0x10, FALSE},
    {"click on a push button", 6, 0x2006, TRUE},
    {"click on a field", 4, 0x2006, FALSE},
    {"scroll on a scroll bar", 11, 0x200A, TRUE},
    {"debug break anywhere", 1, 0x2020, FALSE},
    {"drop down on a combo", 15, 0x2019, TRUE},
    {"create complete on an mdi window", 19, 0x2038, TRUE},
  };
  // All cases share one line, so the name is printed to tell which one failed.
  for (const Case& c : kCases) EXPECT_EQ(WobMessageAppliesToType(c.type, c.msg), c.applies) << c.name;
}

// Gathers what a walk visits. Each record adds one piece ending in a space, so counting spaces
// counts records as long as the texts themselves hold none.
struct Seen {
  std::string kinds;
  int lastLeft = 0;
};
// Gets its Seen through the walk's untyped data pointer. lastLeft is overwritten at each record,
// so it ends as the last one visited, and returning TRUE keeps the walk going.
BOOL Collect(HWND, const BYTE* r, const RECT* rc, void* data) {
  Seen* s = (Seen*)data;
  // The text is read for kObjBkText records alone; other kinds add just their number and a colon.
  s->kinds += std::to_string(GetWord(r, fsrKind)) + ":" + (GetWord(r, fsrKind) == kObjBkText ? (const char*)r + fsrText : "") + " ";
  s->lastLeft = rc->left;
  return TRUE;
}

TEST_F(FedTest, StaticsStayLinkedWhenTheirBlockGrows) {
  HWND form = Top(kObjForm, TRUE);
  FedStaticDesc text = {0, "&Name:", 0, 0, 0, 0};
  ASSERT_TRUE(FedAddStatic(form, kObjBkText, 4, 6, 60, 12, WS_VISIBLE, &text));
  FedStaticDesc frame = {0, nullptr, 0, 0, 0x0102, 0};
  ASSERT_TRUE(FedAddStatic(form, kObjFrame, 10, 30, 100, 50, WS_VISIBLE, &frame));
  FedStaticDesc line = {0, nullptr, 0, 0, 0x0005, 0};
  ASSERT_TRUE(FedAddStatic(form, kObjLine, 0, 90, 200, 0, WS_VISIBLE, &line));
  Seen fwd;
  EXPECT_TRUE(FedWalkStatics(form, Collect, &fwd, FALSE));
  // A forward walk follows the order of adding: text, frame, line.
  EXPECT_EQ(fwd.kinds, "12:&Name: 16: 17: ");
  // Enough texts to grow the block several times: the links still lead through every record.
  std::string big(120, 'x');
  // Adds at least 4,800 bytes of text, and each top is one lower than the last, so the final one
  // sets the bottom checked below.
  for (int i = 0; i < 40; i++) {
    FedStaticDesc t = {0, big.c_str(), 0, 0, 0, 0};
    ASSERT_TRUE(FedAddStatic(form, kObjBkText, i, 100 + i, 10, 10, WS_VISIBLE, &t));
  }
  Seen back;
  EXPECT_TRUE(FedWalkStatics(form, Collect, &back, TRUE));
  EXPECT_EQ(back.lastLeft, 4);   // the oldest record comes last
  // The 3 first records and the 40 added in the loop.
  EXPECT_EQ(std::count(back.kinds.begin(), back.kinds.end(), ' '), 43);
  WORD counts[4];
  FedStaticCounts(form, counts);
  EXPECT_EQ(counts[0], 43);
  // The first text and the 40 from the loop; the frame and the line account for the two single
  // counts that follow.
  EXPECT_EQ(counts[1], 41);
  EXPECT_EQ(counts[2], 1);
  EXPECT_EQ(counts[3], 1);
  int right = 0, bottom = 0;
  FedStaticsExtent(form, &right, &bottom);
  // The line runs from 0 to 200, well past the texts and the frame, so it decides the right edge.
  EXPECT_EQ(right, 203);   // the line's bounds: 5 borders thick grows it by 3
  // The last text has its top at 100 + 39 and is 10 high, which is lower than the frame's 80.
  EXPECT_EQ(bottom, 149);
  // The ends run from right to left, so the bounds must sort them first: the left is 0 - 1 and the
  // bottom is 20 + 1.
  RECT ends = {10, 10, 0, 20}, rc;
  FedLineBounds(&ends, 0x0001, &rc);   // one border thick: one pixel on each side
  EXPECT_EQ(rc.left, -1);
  EXPECT_EQ(rc.bottom, 21);
  DestroyWindow(form);   // frees the block with the record
}

TEST_F(FedTest, ScrollingAFormStaysInItsRange) {
  HWND form = Top(kObjForm, TRUE, nullptr, WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL);
  SetScrollRange(form, SB_VERT, 0, 32767, FALSE);
  // With the range 0 to 32767 the form does not move at all, although the range itself would leave
  // room.
  EXPECT_EQ(WobScrollForm(form, TRUE, nullptr, 1, 1, 0, 10), 0);
  SetScrollRange(form, SB_VERT, 0, 20, FALSE);
  SetScrollPos(form, SB_VERT, 5, FALSE);
  // The result is the distance really moved, not the new position: from 5 to the end at 20 is 15.
  EXPECT_EQ(WobScrollForm(form, TRUE, nullptr, 1, 7, 0, 10), 15);
  EXPECT_EQ(GetScrollPos(form, SB_VERT), 20);
  EXPECT_EQ(WobScrollForm(form, TRUE, nullptr, 1, 6, 0, 10), -20);
  EXPECT_EQ(GetScrollPos(form, SB_VERT), 0);
  EXPECT_EQ(WobScrollForm(form, TRUE, nullptr, 1, 0, 0, 10), 0);
  // Codes 51 and 4 take the position from the next argument. From 0 to 3 gives 3, then from 3 to 8
  // gives 5.
  EXPECT_EQ(WobScrollForm(form, TRUE, nullptr, 1, 51, 3, 10), 3);
  EXPECT_EQ(WobScrollForm(form, TRUE, nullptr, 1, 4, 8, 10), 5);
  // An unknown code moves nothing, so the position stays at 8 for the origin check.
  EXPECT_EQ(WobScrollForm(form, TRUE, nullptr, 1, 99, 1, 10), 0);
  POINT origin;
  EXPECT_TRUE(WobGetScrollOrigin(form, 1, &origin));
  // The origin is in pixels: the position times the form's row height.
  EXPECT_EQ(origin.y, 8 * WobFormCharSize(form).cy);
}

TEST_F(FedTest, NestedDeferredMovesApplyOnceAtTheOutermostEnd) {
  HWND form = Top(kObjForm, TRUE);
  HWND a = Control(form, kObjField), b = Control(form, kObjPush, 0, 101);
  WobBeginDefer();
  WobSetWindowPos(a, 0, 30, 40, 50, 20, SWP_NOZORDER);
  WobBeginDefer();
  WobSetWindowPos(b, 0, 60, 70, 50, 20, SWP_NOZORDER);
  // Closes the inner level alone; b's move stays queued with a's until the outer end.
  WobEndDefer();
  RECT rc;
  WobGetRectInParent(b, &rc);
  // 5 is still the left edge that Control gave it.
  EXPECT_EQ(rc.left, 5);   // not yet
  WobEndDefer();
  WobGetRectInParent(a, &rc);
  EXPECT_EQ(rc.left, 30);
  WobGetRectInParent(b, &rc);
  EXPECT_EQ(rc.top, 70);
}

TEST_F(FedTest, RadioChecksClearTheRestOfTheirGroup) {
  HWND form = Top(kObjForm, TRUE);
  // The low word holds the button's own style bits. Masking off the high word drops WS_GROUP and
  // WS_TABSTOP, so this test decides both itself.
  const DWORD radio = FedTypeInfo(kObjRadio)->defStyle & 0xFFFF;
  // A group runs from one WS_GROUP control up to the next, so r1, r2 and r3 belong together and
  // the fourth button starts another group.
  HWND r1 = Control(form, kObjRadio, radio | WS_GROUP, 1), r2 = Control(form, kObjRadio, radio, 2),
       r3 = Control(form, kObjRadio, radio, 3), after = Control(form, kObjRadio, radio | WS_GROUP, 4);
  SendMessage(after, BM_SETCHECK, 1, 0);
  // The result says whether the check changed, not whether the button is now checked.
  EXPECT_TRUE(WobSetButtonCheck(r2, 1));
  EXPECT_EQ(SendMessage(r2, BM_GETCHECK, 0, 0), 1);
  EXPECT_TRUE(WobSetButtonCheck(r3, 1));
  EXPECT_EQ(SendMessage(r1, BM_GETCHECK, 0, 0), 0);
  EXPECT_EQ(SendMessage(r2, BM_GETCHECK, 0, 0), 0);
  EXPECT_EQ(SendMessage(r3, BM_GETCHECK, 0, 0), 1);
  EXPECT_EQ(SendMessage(after, BM_GETCHECK, 0, 0), 1);   // another group
  EXPECT_FALSE(WobSetButtonCheck(r3, 1));                 // already set
  EXPECT_FALSE(WobSetButtonCheck(r1, 0));
  HWND check = Control(form, kObjCheck, BS_CHECKBOX, 5);
  // Any nonzero value counts as checked: -1 is stored as 1, so setting 1 afterwards changes
  // nothing.
  EXPECT_TRUE(WobSetButtonCheck(check, -1));
  EXPECT_EQ(SendMessage(check, BM_GETCHECK, 0, 0), 1);
  EXPECT_FALSE(WobSetButtonCheck(check, 1));
  HWND push = Control(form, kObjPush, 0, 6);
  EXPECT_TRUE(WobSetButtonCheck(push, 1));
  // No control has been given WS_TABSTOP so far, so there is none to find.
  EXPECT_EQ(WobFirstTabStop(form), 0);
  SetWindowLong(r3, GWL_STYLE, GetWindowLong(r3, GWL_STYLE) | WS_TABSTOP);
  EXPECT_EQ(WobFirstTabStop(form), r3);
}

TEST_F(FedTest, RescalingKeepsTheSizeInFormUnits) {
  HWND form = Top(kObjForm, TRUE);
  HWND field = Control(form, kObjField);
  SetWindowPos(field, 0, 16, 12, 80, 24, SWP_NOZORDER);
  // Each number is scaled by new over old cell size. Both double here: left 16 is 2 columns of 8
  // and becomes 2 of 16, which is 32.
  WobRescaleObject(field, SIZE{8, 12}, SIZE{16, 24});
  RECT rc;
  WobGetRectInParent(field, &rc);
  EXPECT_EQ(rc.left, 32);
  EXPECT_EQ(rc.top, 24);
  EXPECT_EQ(rc.right - rc.left, 160);
  EXPECT_EQ(rc.bottom - rc.top, 48);
}

}  // namespace

namespace {

TEST_F(FedTest, FlushingRemovesAWindowsPendingMessagesInItsRange) {
  HWND form = Top(kObjForm, TRUE);
  // Paints the form now, so no paint is pending when the messages are posted.
  UpdateWindow(form);
  for (int i = 0; i < 3; i++) PostMessage(form, WM_USER + 5, i, 0);
  PostMessage(form, WM_USER + 50, 0, 0);
  // FALSE does not mean that nothing was removed; the peek below shows that the three messages are
  // gone.
  EXPECT_FALSE(WobFlushMessages(form, WM_USER + 5, WM_USER + 5));
  MSG m;
  EXPECT_FALSE(PeekMessage(&m, form, WM_USER + 5, WM_USER + 5, PM_NOREMOVE));
  EXPECT_TRUE(PeekMessage(&m, form, WM_USER + 50, WM_USER + 50, PM_REMOVE));   // outside the range
  // Page keys scroll a form by its page; dialog boxes do not scroll by keys.
  HWND scrolled = Top(kObjForm, TRUE, nullptr, WS_OVERLAPPEDWINDOW | WS_VSCROLL);
  SetScrollRange(scrolled, SB_VERT, 0, 100, FALSE);
  SIZE cs = {8, 16};
  RECT rc;
  GetClientRect(scrolled, &rc);
  // A page is the whole rows that fit the client, so a partial row is dropped: a height of 200
  // gives 12. The range of 100 leaves room for the full step.
  EXPECT_EQ(WobScrollByKey(scrolled, TRUE, TRUE, cs), rc.bottom / cs.cy);
  HWND dialog = Top(kObjDialog, TRUE, nullptr, WS_POPUP | WS_CAPTION | WS_VSCROLL);
  // The same range as the form's, so the zero below comes from the window's kind and not from a
  // lack of room.
  SetScrollRange(dialog, SB_VERT, 0, 100, FALSE);
  EXPECT_EQ(WobScrollByKey(dialog, TRUE, TRUE, cs), 0);
}

}  // namespace
