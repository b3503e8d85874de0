// Memory services: far blocks and their pools, the retrying global allocators with the
// low-memory dialog and Halt, and sub-heaps with far handles.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/win/controls/controls.h"
#include "platform/win/testing/testing.h"
#include "platform/win/user/user.h"
#include "resources/fdxids.h"
#include "shell/mem.h"
#include "shell/recovery.h"

namespace {

// Checks far blocks in pools and in global memory, the global allocators' retry path, sub-heaps
// and the recovery points that Exit and Halt unwind to. Header reads the word just in front of a
// block, from which PoolOf takes the pool number. In the low-memory tests KrnFailAllocations makes
// allocations fail, ScriptedAnswer stands in for the user at the dialog and notes what it sees
// through g_script, and MaiCatch receives the code when an allocation does not return. The failure
// count and the hooks are shared state, so the fixture resets them after each test.
WORD Header(FARPTR block) { return GetWord(MemPtr(block - 2), 0); }
WORD PoolOf(FARPTR block) { return Header(block) & MEM_HDR_POOL_MASK; }

// Walks the native address, where the block is contiguous, so a 70000-byte block needs no selector
// steps.
bool AllZero(FARPTR block, DWORD n) {
  const BYTE* p = (const BYTE*)MemPtr(block);
  for (DWORD i = 0; i < n; i++)
    if (p[i]) return false;
  return true;
}

TEST(MemAlloc, SizesChooseThePoolOrGlobalMemory) {
  struct Case {
    const char* name;
    DWORD size;
    bool pool;
  };
  const Case kCases[] = {
      {"tiny", 1, true},
      {"ten bytes", 10, true},
      {"just below the split", 19999, true},
      {"at the split", 20000, false},
      {"over 64 KB", 70000, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    FARPTR p = MemAlloc(c.size);
    ASSERT_NE(p, 0u);
    // The global mark is in both kinds of header, so the pool number alone tells them apart:
    // non-zero in a pool, zero for a block with its own global memory.
    if (c.pool) {
      EXPECT_NE(PoolOf(p), 0);
      EXPECT_EQ(Header(p) & ~MEM_HDR_POOL_MASK, MEM_HDR_GLOBAL);
    } else {
      EXPECT_EQ(Header(p), MEM_HDR_GLOBAL);
    }
    EXPECT_GE(MemSize(p), c.size);
    EXPECT_TRUE(AllZero(p, c.size));
    // Dirties the block before it is freed, so that a later case given the same pool memory passes
    // the zero check only if the allocator clears it.
    memset(MemPtr(p), 0x5A, c.size);
    MemFree(p);
  }
}

TEST(MemAlloc, ZeroAndNullAreNoBlocks) {
  EXPECT_EQ(MemAlloc(0), 0u);
  EXPECT_EQ(MemSize(0), 0u);
  MemFree(0);
  FARPTR p = MemReAlloc(0, 40);   // a null block is a new allocation
  ASSERT_NE(p, 0u);
  // p must not be freed again after this call.
  EXPECT_EQ(MemReAlloc(p, 0), 0u);  // size 0 frees
}

TEST(MemAlloc, NativeAddressStaysValidWhileThePoolGrows) {
  FARPTR first = MemAlloc(16);
  ASSERT_NE(first, 0u);
  BYTE* native = (BYTE*)MemPtr(first);
  memcpy(native, "sixteen bytes ok", 16);
  std::vector<FARPTR> more;
  // Adds at least 20000 bytes of blocks to the pools while the caller still holds a native pointer
  // into one of them.
  for (int i = 0; i < 200; i++) more.push_back(MemAlloc(100));
  EXPECT_EQ(MemPtr(first), native);
  EXPECT_EQ(memcmp(native, "sixteen bytes ok", 16), 0);
  for (FARPTR p : more) MemFree(p);
  MemFree(first);
}

TEST(MemReAlloc, MovesBetweenPoolAndGlobalKeepingContents) {
  // Each MemReAlloc below may move the block, so only the newest address is used afterwards and
  // only the last one is freed.
  FARPTR p = MemAlloc(100);
  ASSERT_NE(p, 0u);
  for (int i = 0; i < 100; i++) ((BYTE*)MemPtr(p))[i] = (BYTE)i;

  FARPTR grown = MemReAlloc(p, 30000);   // pool -> global
  ASSERT_NE(grown, 0u);
  EXPECT_EQ(Header(grown), MEM_HDR_GLOBAL);
  const BYTE* g = (const BYTE*)MemPtr(grown);
  for (int i = 0; i < 100; i++) ASSERT_EQ(g[i], (BYTE)i);
  for (int i = 100; i < 30000; i++) ASSERT_EQ(g[i], 0) << i;

  FARPTR bigger = MemReAlloc(grown, 50000);  // global stays global
  ASSERT_NE(bigger, 0u);
  EXPECT_EQ(Header(bigger), MEM_HDR_GLOBAL);
  EXPECT_GE(MemSize(bigger), 50000u);

  FARPTR small = MemReAlloc(bigger, 50);   // global -> pool, the first 50 bytes kept
  ASSERT_NE(small, 0u);
  EXPECT_NE(PoolOf(small), 0);
  const BYTE* s = (const BYTE*)MemPtr(small);
  for (int i = 0; i < 50; i++) ASSERT_EQ(s[i], (BYTE)i);
  MemFree(small);
}

TEST(MemReAlloc, FailureLeavesTheOldBlock) {
  FARPTR p = MemAlloc(30000);
  ASSERT_NE(p, 0u);
  memset(MemPtr(p), 7, 30000);
  // 1000 is far more failures than one call should use up, so retries inside it fail as well. The
  // count is cleared before the checks.
  KrnFailAllocations(1000);
  FARPTR q = MemReAlloc(p, 2000000);
  KrnFailAllocations(0);
  // A zero answer leaves p with the caller, contents and size intact, and p still has to be freed.
  EXPECT_EQ(q, 0u);
  EXPECT_EQ(((BYTE*)MemPtr(p))[29999], 7);
  EXPECT_GE(MemSize(p), 30000u);
  MemFree(p);
}

// Three blocks of 19000 bytes fill a pool's 64 KB; the walk then marks it full.
TEST(MemFree, LastBlockOfABackPoolDestroysItAndFreesItsNumber) {
  // Three blocks take 57000 bytes; a fourth would need 76000, more than a 64 KB segment holds.
  const DWORD kBig = 19000;
  std::vector<FARPTR> blocks;
  for (int i = 0; i < 40; i++) blocks.push_back(MemAlloc(kBig));
  for (FARPTR b : blocks) ASSERT_NE(b, 0u);
  // The last three pools in allocation order are ours alone: every older pool is full.
  std::vector<WORD> order;
  // Notes a pool number whenever it changes from one block to the next, which gives the pools in
  // the order they came into use.
  for (FARPTR b : blocks)
    if (order.empty() || order.back() != PoolOf(b)) order.push_back(PoolOf(b));
  ASSERT_GE(order.size(), 3u);
  // The last pool is the front one, which stays even when empty, so the pool before it is emptied
  // instead.
  WORD back = order[order.size() - 2];
  WORD segment = 0;
  std::vector<FARPTR> kept;
  for (FARPTR b : blocks) {
    if (PoolOf(b) == back) {
      // The selector is noted before the free, because the address is dead afterwards and the
      // check below needs it.
      segment = SELECTOROF(b);
      MemFree(b);
    } else {
      kept.push_back(b);
    }
  }
  EXPECT_EQ(KrnSelectorToHandle(segment), 0) << "the pool's sub-heap is destroyed";
  // The next new pool takes the freed number.
  WORD front = order.back();
  WORD reused = 0;
  // The front pool may still have room for up to two more blocks, and these say nothing about
  // numbering. Six tries are enough to get past it to a new pool.
  for (int i = 0; i < 6 && !reused; i++) {
    FARPTR b = MemAlloc(kBig);
    ASSERT_NE(b, 0u);
    kept.push_back(b);
    if (PoolOf(b) != front) reused = PoolOf(b);
  }
  EXPECT_EQ(reused, back);
  for (FARPTR b : kept) MemFree(b);
}

TEST(MemFree, EmptyFrontPoolStays) {
  FARPTR p = MemAlloc(30);
  ASSERT_NE(p, 0u);
  // Unlike a back pool, the front pool keeps its segment after its block is freed, and the next
  // small block comes from that same segment.
  WORD segment = SELECTOROF(p);
  MemFree(p);
  EXPECT_NE(KrnSelectorToHandle(segment), 0);
  FARPTR q = MemAlloc(30);
  EXPECT_EQ(SELECTOROF(q), segment);
  MemFree(q);
}

// ---- low memory ---------------------------------------------------------------------------------

// What the dialog looked like when the script answered it.
struct LowMemoryScript {
  // Answers are used in order, one for each dialog; once they run out, ScriptedAnswer gives 2, the
  // second button.
  std::vector<int> answers;
  std::vector<WORD> button2;
  std::vector<std::string> button2Texts;
  std::vector<WORD> errors;
  std::string caption;
  bool iconControlGone = false;
  bool markSet = false;
  HWND capture = 0;
  HWND other = 0;
  bool otherEnabled = true;
  bool wantRepaint = false;
};
// The hooks are plain functions and cannot reach the fixture, so they use this pointer. They do
// not test it for null: it must be set as long as they are installed.
LowMemoryScript* g_script = nullptr;

std::string TextOf(HWND h) {
  char text[80] = "";
  if (h) GetWindowText(h, text, sizeof text);
  return text;
}

int ScriptedAnswer(WORD idButton2) {
  g_script->button2.push_back(idButton2);
  // Runs while the dialog is up, so the active window is the dialog itself.
  HWND dlg = GetActiveWindow();
  g_script->caption = TextOf(dlg);
  g_script->button2Texts.push_back(TextOf(GetDlgItem(dlg, 2)));
  // Button 1 must exist as well, so that a missing dialog does not count as a missing icon.
  g_script->iconControlGone = dlg && !GetDlgItem(dlg, IDC_LOWMEMICON) && GetDlgItem(dlg, 1);
  g_script->markSet = MaiInLowMemoryDialog();
  g_script->capture = GetCapture();
  if (g_script->other) g_script->otherEnabled = IsWindowEnabled(g_script->other);
  if (g_script->wantRepaint) MaiLowMemoryRepaintWanted();
  // The push at the top has already counted this dialog, so its index is size - 1.
  size_t i = g_script->button2.size() - 1;
  int answer = i < g_script->answers.size() ? g_script->answers[i] : 2;
  // Without this the retry would fail again and bring up another dialog.
  if (answer == 1) KrnFailAllocations(0);   // the user closed other applications
  return answer;
}
void RecordError(HWND, WORD id) { g_script->errors.push_back(id); }

class LowMemory : public ::testing::Test {
 protected:
  void SetUp() override {
    TstBegin();
    CtlRegisterClasses(KrnProgramInstance());
    g_script = &script;
    prevAnswer = MaiSetLowMemoryAnswer(ScriptedAnswer);
    prevError = MemSetErrorBoxHandler(RecordError);
  }
  void TearDown() override {
    // Ends the failures first, so that neither the cleanup below nor the next test meets them.
    // TearDown also runs when an ASSERT leaves the test early.
    KrnFailAllocations(0);
    MaiSetLowMemoryAnswer(prevAnswer);
    MemSetErrorBoxHandler(prevError);
    MaiSetApplicationHooks(nullptr, nullptr);
    g_script = nullptr;
    TstEnd();
  }
  LowMemoryScript script;
  MaiLowMemoryAnswerFn prevAnswer = nullptr;
  MemErrorBoxFn prevError = nullptr;
};

TEST_F(LowMemory, CompactAndRetrySucceedsWithoutTheDialog) {
  KrnFailAllocations(1);   // only the first try fails
  HGLOBAL h = MemGlobalAlloc(GHND, 1000);
  EXPECT_NE(h, 0);
  EXPECT_TRUE(script.button2.empty());
  GlobalFree(h);
}

TEST_F(LowMemory, RetryAfterTheDialogAllocates) {
  script.answers = {1};
  KrnFailAllocations(1000);
  HGLOBAL h = MemGlobalAlloc(GHND, 1000);
  EXPECT_NE(h, 0);
  ASSERT_EQ(script.button2.size(), 1u);
  EXPECT_EQ(script.button2[0], IDS_EXIT);   // no application is running
  EXPECT_EQ(script.button2Texts[0], "Exit");
  EXPECT_EQ(script.caption, "Formidex");
  EXPECT_TRUE(script.iconControlGone) << "the stop icon is drawn in its place";
  EXPECT_TRUE(script.markSet);
  EXPECT_FALSE(MaiInLowMemoryDialog());
  GlobalFree(h);
}

// Counts paints in the window's own extra bytes, which is why the class asks for 4 of them.
// DefWindowProc then validates the window, so one request is not painted again and again.
LRESULT CountPaints(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_PAINT) SetWindowLong(hwnd, 0, GetWindowLong(hwnd, 0) + 1);
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

TEST_F(LowMemory, DialogTakesCaptureAndOtherWindowsAndGivesThemBack) {
  WNDCLASS wc = {};
  wc.lpfnWndProc = CountPaints;
  wc.cbWndExtra = 4;
  wc.lpszClassName = "LowMemTest";
  ASSERT_TRUE(RegisterClass(&wc));
  HWND main = CreateWindow("LowMemTest", "main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                           0, 0, 0, nullptr);
  // Apart from where the dialog comes up, so that only a noted repaint paints it again.
  HWND other = CreateWindow("LowMemTest", "other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 540, 400, 100,
                            60, 0, 0, 0, nullptr);
  ASSERT_TRUE(main && other);
  SetActiveWindow(main);
  SetCapture(main);
  // Drains the paints from creating the windows before the counter is set to zero.
  TstPump();
  SetWindowLong(other, 0, 0);
  struct Case { const char* name; bool wantRepaint; bool repainted; };
  const Case kCases[] = {{"a view asked for repainting", true, true},
                         {"no view asked", false, false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Clears the record in place, so g_script stays valid. With the first case's entries left, the
    // second dialog would have index 1, find no answer and get 2.
    script = LowMemoryScript();
    script.answers = {1};
    script.other = other;
    script.wantRepaint = c.wantRepaint;
    ASSERT_EQ(GetCapture(), main);
    EXPECT_EQ(MaiLowMemoryDialog(), 1);
    EXPECT_EQ(script.capture, 0) << "the capture is released while the dialog is up";
    EXPECT_FALSE(script.otherEnabled);
    EXPECT_TRUE(IsWindowEnabled(other));
    EXPECT_TRUE(IsWindowEnabled(main));
    EXPECT_EQ(GetCapture(), main);
    // Reset after the dialog has closed, so only paints still pending from it are counted.
    SetWindowLong(other, 0, 0);
    TstPump();
    EXPECT_EQ(GetWindowLong(other, 0) > 0, c.repainted);
  }
  ReleaseCapture();
  MaiLowMemoryRepaintWanted();   // outside the dialog: nothing to postpone
  // The windows go first, because a class cannot be unregistered while windows of it exist.
  DestroyWindow(other);
  DestroyWindow(main);
  UnregisterClass("LowMemTest", 0);
}

TEST_F(LowMemory, UnansweredDialogWithoutInputEndsAsTheSecondButton) {
  MaiSetLowMemoryAnswer(nullptr);
  EXPECT_EQ(MaiLowMemoryDialog(), 2);
}

TEST_F(LowMemory, ExitUnwindsToTheRecoveryPoint) {
  script.answers = {2};
  KrnFailAllocations(1000);
  bool returned = false;
  // The allocation never returns to its caller: choosing Exit throws -1 to this recovery point, so
  // the line after it is not reached.
  int code = MaiCatch([&] {
    MemGlobalAlloc(GHND, 1000);
    returned = true;
  });
  EXPECT_EQ(code, -1);
  EXPECT_FALSE(returned);
  EXPECT_EQ(script.button2.size(), 1u);
  EXPECT_TRUE(script.errors.empty());
}

// -1 is what DialogBox returns when it cannot create a dialog. The allocator then reports
// IDS_NOMEMEXIT and unwinds with -1.
int DialogFails(WORD) { return -1; }

TEST_F(LowMemory, NoDialogReportsAndHalts) {
  MaiSetLowMemoryAnswer(DialogFails);   // the dialog ends as one that could not be made
  KrnFailAllocations(1000);
  int code = MaiCatch([&] { MemGlobalAlloc(GHND, 1000); });
  EXPECT_EQ(code, -1);
  ASSERT_EQ(script.errors.size(), 1u);
  EXPECT_EQ(script.errors[0], IDS_NOMEMEXIT);
}

BOOL CodeRunning() { return TRUE; }
// Throws a code of its own, so 77 in the test shows that this hook ended the application and not
// the Exit path, which gives -1.
void QuitApplication() { MaiThrow(77); }

TEST_F(LowMemory, HaltApplicationEndsTheRunningApplication) {
  MaiSetApplicationHooks(CodeRunning, QuitApplication);
  script.answers = {2};
  KrnFailAllocations(1000);
  int code = MaiCatch([&] { MemGlobalAlloc(GHND, 1000); });
  EXPECT_EQ(code, 77);
  ASSERT_EQ(script.button2.size(), 1u);
  EXPECT_EQ(script.button2[0], IDS_HALTAPPLICATION);
  EXPECT_EQ(script.button2Texts[0], "Halt Application");
}

TEST_F(LowMemory, ReAllocRetriesThroughTheDialog) {
  script.answers = {1};
  // Allocated before the failures start, so that only the resize meets them.
  HGLOBAL h = GlobalAlloc(GHND, 100);
  KrnFailAllocations(1000);
  HGLOBAL h2 = MemGlobalReAlloc(h, 5000, GMEM_MOVEABLE | GMEM_ZEROINIT);
  EXPECT_NE(h2, 0);
  EXPECT_EQ(GlobalSize(h2), 5000u);
  EXPECT_EQ(script.button2.size(), 1u);
  GlobalFree(h2);
}

TEST_F(LowMemory, ReAllocFallbackCopiesIntoANewBlock) {
  HGLOBAL h = GlobalAlloc(GHND, 100);
  BYTE* p = (BYTE*)GlobalLock(h);
  // The values run from 1 to 100 and are never 0, so copied bytes cannot be mistaken for the zero
  // fill that follows them.
  for (int i = 0; i < 100; i++) p[i] = (BYTE)(i + 1);
  GlobalUnlock(h);
  KrnFailAllocations(1);   // the resize fails, the fresh block after compaction does not
  HGLOBAL h2 = MemGlobalReAlloc(h, 300, GMEM_MOVEABLE | GMEM_ZEROINIT);
  ASSERT_NE(h2, 0);
  EXPECT_NE(h2, h);
  EXPECT_EQ(GlobalSize(h), 0u) << "the old block is freed";
  BYTE* q = (BYTE*)GlobalLock(h2);
  for (int i = 0; i < 100; i++) ASSERT_EQ(q[i], (BYTE)(i + 1));
  for (int i = 100; i < 300; i++) ASSERT_EQ(q[i], 0);
  GlobalUnlock(h2);
  GlobalFree(h2);
  EXPECT_TRUE(script.button2.empty());
}

TEST_F(LowMemory, SizeZeroReturnsAtOnce) {
  KrnFailAllocations(1000);
  // A request for 0 bytes must not count as out of memory, or the dialog would appear with nothing
  // to retry.
  MemGlobalAlloc(GMEM_FIXED, 0);
  EXPECT_TRUE(script.button2.empty());
}

// ---- sub-heaps ----------------------------------------------------------------------------------

TEST(MemSubHeap, FixedBlocksAreTheirOwnFarAddress) {
  WORD seg = MemSubHeapCreate(16, 128);
  ASSERT_NE(seg, 0);
  // A far handle holds the segment in its high word and the local handle in its low word. For a
  // fixed block the low word is also the offset, so locking gives back the same value.
  DWORD fixed = MemSubHeapAlloc(seg, LPTR, 24);
  ASSERT_NE(fixed, 0u);
  EXPECT_EQ(HIWORD(fixed), seg);
  EXPECT_EQ(MemSubHeapLock(seg, LOWORD(fixed)), (FARPTR)fixed);
  EXPECT_GE(MemSubHeapSize(seg, LOWORD(fixed)), 24u);
  memcpy(FarToNative(fixed), "fixed", 6);

  // Growing the segment far past its first 128 bytes keeps every far address.
  std::vector<DWORD> moveable;
  // 100 blocks of 200 bytes make 20000 bytes, so the segment has to grow many times over while the
  // fixed block stays where it is.
  for (int i = 0; i < 100; i++) {
    DWORD h = MemSubHeapAlloc(seg, LHND, 200);
    ASSERT_NE(h, 0u) << i;
    FARPTR p = MemSubHeapLock(seg, LOWORD(h));
    ASSERT_NE(p, 0u);
    SetWord(FarToNative(p), 0, (WORD)i);
    MemSubHeapUnlock(seg, LOWORD(h));
    moveable.push_back(h);
  }
  EXPECT_STREQ((const char*)FarToNative(fixed), "fixed");
  for (int i = 0; i < 100; i++) {
    // The address is taken anew from the handle, since an unlocked moveable block may have moved
    // as the heap grew.
    FARPTR p = MemSubHeapDeref(seg, LOWORD(moveable[i]));
    ASSERT_NE(p, 0u);
    EXPECT_EQ(SELECTOROF(p), seg);
    EXPECT_EQ(GetWord(FarToNative(p), 0), i);
  }
  DWORD grown = MemSubHeapReAlloc(seg, LOWORD(moveable[0]), 1000, LMEM_MOVEABLE | LMEM_ZEROINIT);
  ASSERT_NE(grown, 0u);
  EXPECT_GE(MemSubHeapSize(seg, LOWORD(grown)), 1000u);
  EXPECT_EQ(GetWord(FarToNative(MemSubHeapDeref(seg, LOWORD(grown))), 0), 0);
  EXPECT_EQ(MemSubHeapFree(seg, LOWORD(fixed)), 1);
  // The moveable blocks are not freed one by one; they go with the segment, whose selector then
  // has no handle.
  EXPECT_EQ(MemSubHeapDestroy(seg), 1);
  EXPECT_EQ(KrnSelectorToHandle(seg), 0);
}

TEST(MemSubHeap, FailuresReturnZero) {
  EXPECT_EQ(MemSubHeapCreate(16, 0x10000), 0);   // more than a segment
  // This one failure is used up by the next create, so the same call after it succeeds.
  KrnFailAllocations(1);
  EXPECT_EQ(MemSubHeapCreate(16, 128), 0);
  WORD seg = MemSubHeapCreate(16, 128);
  ASSERT_NE(seg, 0);
  KrnFailAllocations(1);
  EXPECT_EQ(MemSubHeapAlloc(seg, LPTR, 10), 0u);
  KrnFailAllocations(0);
  // 0x10000 cut to 16 bits would be 0, so the size has to be refused before any such narrowing.
  EXPECT_EQ(MemSubHeapAlloc(seg, LPTR, 0x10000), 0u);
  MemSubHeapDestroy(seg);
}

}  // namespace

namespace {

TEST(MaiCatch, ThrowReachesTheInnermostRecoveryPoint) {
  EXPECT_FALSE(MaiHasRecoveryPoint());
  int inner = 0;
  int outer = MaiCatch([&] {
    // The inner MaiCatch takes code 5 and removes its own recovery point, which makes the outer
    // one innermost again; so 6 goes there. A body that ends without a throw gives 0.
    inner = MaiCatch([] { MaiThrow(5); });
    EXPECT_TRUE(MaiHasRecoveryPoint());
    MaiThrow(6);
  });
  EXPECT_EQ(inner, 5);
  EXPECT_EQ(outer, 6);
  EXPECT_FALSE(MaiHasRecoveryPoint());
  EXPECT_EQ(MaiCatch([] {}), 0);
}

}  // namespace
