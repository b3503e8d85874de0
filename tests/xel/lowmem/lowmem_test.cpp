// Allocation failures inside the formula library, driven through the kernel's failure hook
// against the static build of the library: a failed addition leaves no empty element, a
// formula that cannot be appended reports 121 and leaves nothing behind, and a context whose
// heap cannot be made is not created, and the editor shows 121 when a formula cannot be saved.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "platform/win/controls/controls.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/testing/testing.h"
#include "xel/xel20.h"

namespace {

int Count(HEC hec, int kind) {
  static int n;
  n = 0;
  XELENUMEXPITEMS(hec, kind, [](HEC, const char*, uint16_t, uint16_t) { return ++n; }, 0, 0);
  return n;
}

XELITEM Input(const char* name) {
  XELITEM it;
  memset(&it, 0, sizeof it);
  it.kind = XEL_KIND_INPUT;
  snprintf(it.name, sizeof it.name, "%s", name);
  it.value = 1;
  return it;
}

TEST(LowMemory, FailedAdditionsLeaveNothingBehind) {
  HEC hec = XELCREATEEC(0, nullptr, nullptr, 0);
  ASSERT_NE(hec, 0);
  XELITEM a = Input("A");
  KrnFailAllocations(1);
  EXPECT_EQ(XELADDEXPRESSIONITEM(hec, &a), 0);   // the first element's array
  KrnFailAllocations(0);
  EXPECT_EQ(Count(hec, XEL_KIND_INPUT), 0);
  ASSERT_EQ(XELADDEXPRESSIONITEM(hec, &a), 1);
  // growing the array fails whenever it cannot grow in place: every failed addition leaves
  // the count as it was
  int added = 1, failed = 0;
  for (int i = 0; i < 64; i++) {
    char name[16];
    snprintf(name, sizeof name, "B%d", i);
    XELITEM b = Input(name);
    KrnFailAllocations(1);
    int ok = XELADDEXPRESSIONITEM(hec, &b);
    KrnFailAllocations(0);
    ok ? added++ : failed++;
    ASSERT_EQ(Count(hec, XEL_KIND_INPUT), added);
  }
  EXPECT_GT(failed, 0);
  XELERRORINFO e{0, 0, 0};
  int16_t type;
  KrnFailAllocations(1);
  EXPECT_EQ(XELPARSESTRING(hec, "1 + 2", "F", &e, &type), 0);
  KrnFailAllocations(0);
  EXPECT_EQ(e.code, 121);
  EXPECT_EQ(XELGETEXPRESSIONCOUNT(hec), 0);
  EXPECT_EQ(XELHEXPFROMNAME(hec, "F"), 0);
  EXPECT_NE(XELPARSESTRING(hec, "1 + 2", "F", &e, &type), 0);
  XELDESTROYEC(hec);
}

TEST(LowMemory, NoContextWithoutItsHeaps) {
  for (int n = 1; n <= 2; n++) {
    KrnFailAllocations(n);
    EXPECT_EQ(XELCREATEEC(0, nullptr, nullptr, 0), 0) << n;
    KrnFailAllocations(0);
  }
  HEC hec = XELCREATEEC(0, nullptr, nullptr, 0);
  EXPECT_NE(hec, 0);
  XELDESTROYEC(hec);
}

// The editor on a formula that cannot be saved for want of memory: the error dialog shows 121
// with an empty text, and the editor stays open with the user's formula.
typedef std::function<void(HWND)> Step;
struct Script {
  std::vector<Step> steps;
  size_t at = 0;
};
BOOL RunStep(void* ctx) {
  Script* s = (Script*)ctx;
  HWND d = GetActiveWindow();
  if (s->at >= s->steps.size() || !d) return FALSE;
  s->steps[s->at++](d);
  PostMessage(d, WM_NULL, 0, 0);
  return TRUE;
}

TEST(LowMemory, TheEditorShowsErrorTwentyOneWhenItCannotSave) {
  TstBegin();
  CtlRegisterClasses(0);
  HEC hec = XELCREATEEC(0, nullptr, nullptr, 0);
  ASSERT_NE(hec, 0);
  std::string shown = "-", message, kept;
  Script script;
  script.steps = {
      [](HWND d) {
        SetDlgItemText(d, 100, "1 + 2");
        SetDlgItemText(d, 101, "Three");
        KrnFailAllocations(1);
        PostMessage(d, WM_COMMAND, IDOK, 0);
      },
      [&](HWND d) {   // the error dialog, over the editor
        KrnFailAllocations(0);
        shown = TstWindowText(GetDlgItem(d, 200));
        message = TstWindowText(GetDlgItem(d, 201));
        PostMessage(d, WM_COMMAND, 202, 0);
      },
      [&](HWND d) {
        kept = TstWindowText(GetDlgItem(d, 100));
        PostMessage(d, WM_COMMAND, IDCANCEL, 0);
      }};
  TstSetModalScript(RunStep, &script);
  EXPECT_EQ(XELBUILDEXPRESSION(0, hec, 0, 0), 0);
  TstSetModalScript(nullptr, nullptr);
  KrnFailAllocations(0);
  EXPECT_EQ(script.at, script.steps.size());
  EXPECT_EQ(shown, "");
  EXPECT_EQ(message, XELERRORTEXT(121));
  EXPECT_EQ(kept, "1 + 2");
  EXPECT_EQ(XELGETEXPRESSIONCOUNT(hec), 0);
  XELDESTROYEC(hec);
  TstEnd();
}

}  // namespace
