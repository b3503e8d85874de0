// The hook slots and their callers: slot numbering, each caller's fall-back when its slot is
// empty, the top-level substitution of designer notifications, and the widening of the
// message slot's 16-bit answer.
#include "tests/fed/fed_fixture.h"

namespace {

HWND g_notified;
WORD g_code;
LONG RecordNotify(HWND hwnd, WORD code, WORD, WORD, WORD, WORD) {
  g_notified = hwnd;
  g_code = code;
  return 5;
}
LRESULT AnswerFFFF(HWND, UINT, WPARAM, LPARAM) { return 0xFFFF; }
LONG QueryAnswer(HWND, WORD query) { return query * 10; }

TEST_F(FedTest, SlotsThatDoNotExistIgnoreWrites) {
  for (int slot : {2, 8, 23, 29, 35, 46, -1, 100}) {
    SCOPED_TRACE(slot);
    EXPECT_FALSE(FedIsHookSlot(slot));
    FedSetHook(slot, reinterpret_cast<FedHookProc>(&RecordNotify));
    EXPECT_EQ(FedGetHookRaw(slot), nullptr);
  }
  int count = 0;
  for (int slot = 0; slot < kFedHookSlotLimit; slot++) count += FedIsHookSlot(slot);
  EXPECT_EQ(count, 41);
}

TEST_F(FedTest, EmptySlotsLeaveAPlainWindowLibrary) {
  HWND form = Top(kObjForm, TRUE);
  HWND field = Control(form, kObjField);
  EXPECT_EQ(FedQueryObject(field, FQ_EDITABLE), 0);
  EXPECT_EQ(WobGetWindowIcon(form), LoadIcon(0, IDI_APPLICATION));
  EXPECT_EQ(FedPostEvent(field, FEV_CLICK, 0, 0), 0);
  FedSetHook(FH_NOTIFY, nullptr);   // the layer's start-up fills it
  EXPECT_EQ(FedNotify(field, FNC_CLICKSELECTED, 0, 0, 0, 0), 0);
  EXPECT_TRUE(FedCommitDesignEdits());
  int pages = 0;
  LONG w = -1, h = -1;
  WobGetFormExtent(form, &pages, &w, &h);
  EXPECT_EQ(pages, 1);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  SetWindowText(field, "x");
  EXPECT_EQ(WobSendMessage(field, WM_GETTEXTLENGTH, 0, 0), 1);
}

TEST_F(FedTest, CallersUseTheirSlots) {
  HWND form = Top(kObjForm, TRUE);
  HWND field = Control(form, kObjField);
  FedSetHookT<FH_NOTIFY>(RecordNotify);
  FedSetHookT<FH_SENDMESSAGE>(AnswerFFFF);
  FedSetHookT<FH_QUERY>(QueryAnswer);
  // Batch notifications name the top-level object, the others the control itself.
  EXPECT_EQ(FedNotify(field, FNC_BEGINSELECT, 0, 0, 0, 0), 5);
  EXPECT_EQ(g_notified, form);
  FedNotify(field, FNC_ENDSELECT, 0, 0, 0, 0);
  EXPECT_EQ(g_notified, form);
  FedNotify(field, FNC_CLICKSELECTED, 0, 0, 0, 0);
  EXPECT_EQ(g_notified, field);
  EXPECT_EQ(g_code, FNC_CLICKSELECTED);
  EXPECT_EQ(WobSendMessage(field, WM_USER, 0, 0), -1);
  EXPECT_EQ(FedQueryObject(field, FQ_JUSTIFY), 40);
  FedSetHook(FH_SENDMESSAGE, nullptr);
  EXPECT_EQ(FedHook<FH_SENDMESSAGE>(), nullptr);
}

// A refused WM_NCCREATE of a top-level window fails the creation.
BOOL Refuse(LRESULT* result, HWND, UINT msg, WPARAM, LPARAM) {
  if (msg != WM_NCCREATE) return FALSE;
  *result = 0;
  return TRUE;
}

TEST_F(FedTest, APreMessageHookMayRefuseTheCreation) {
  FedSetHookT<FH_PREMESSAGE>(Refuse);
  EXPECT_EQ(Top(kObjForm, TRUE), 0);
  HWND form = (FedSetHook(FH_PREMESSAGE, nullptr), Top(kObjForm, TRUE));
  FedSetHookT<FH_PREMESSAGE>(Refuse);
  EXPECT_EQ(Control(form, kObjField), 0);
}

}  // namespace
