// String heaps: the null string, reference counts past 32767, round robin over the run-time
// heaps, long strings moving into and out of global blocks, the rules while compiling, and the
// constant heaps' trip through the outline's segments.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/win/kernel/kernel.h"
#include "runtime/strheap.h"

namespace {

// The outline's 12 string-heap segments, as plain global blocks.
WORD g_segments[HS_CONST_HEAPS];
WORD LoadSegment(int n) { return g_segments[n]; }
WORD StoreSegment(int n, DWORD size) {
  if (!g_segments[n]) {
    HGLOBAL h = GlobalAlloc(GHND, size);
    if (!h || !GlobalLock(h)) return 0;
    g_segments[n] = KrnGlobalSelector(h);
  }
  return g_segments[n];
}
void FreeSegment(int n) {
  if (g_segments[n]) {
    HGLOBAL h = KrnSelectorToHandle(g_segments[n]);
    GlobalUnlock(h);
    GlobalFree(h);
  }
  g_segments[n] = 0;
}

class Strings : public ::testing::Test {
 protected:
  void SetUp() override {
    static const HSOutlineAccess access = {LoadSegment, StoreSegment, FreeSegment};
    HSSetOutlineAccess(&access);
    // A compiled application at run time: no constants yet, 20 run-time heaps.
    ASSERT_TRUE(HSResetAllHeaps());
    ASSERT_TRUE(HSHeapsToOutline());
    ASSERT_TRUE(HSSelectOutlineHeaps());
  }
  void TearDown() override {
    HSShutdown();
    for (int n = 0; n < HS_CONST_HEAPS; n++) FreeSegment(n);
    HSSetOutlineAccess(nullptr);
  }
  static HSTRING Make(const std::string& s) {
    HSTRING h = HSCreate((LONG)s.size() + 1);
    EXPECT_NE(h, 0u);
    EXPECT_TRUE(HSAssign(h, s.c_str(), (LONG)s.size() + 1));
    return h;
  }
  static std::string Text(HSTRING h) {
    LONG n = 0;
    char* p = HSLock(h, &n);
    std::string s = p ? std::string(p) : "<invalid>";
    HSUnlock(h);
    return s;
  }
};

TEST_F(Strings, NullStringAndInvalidHandles) {
  EXPECT_EQ(HSLength(0), 1);
  LONG n = 0;
  char* p = HSLock(0, &n);
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(p, "");
  EXPECT_EQ(n, 1);
  EXPECT_EQ(HSLock(MAKELONG(3, 12), &n), nullptr);     // odd low word
  EXPECT_EQ(HSLock(MAKELONG(4, 40), &n), nullptr);     // no such heap
  EXPECT_EQ(HSGetRef(0), 1);
  HSAddRef(0);
  EXPECT_EQ(HSGetRef(0), 2);
  EXPECT_EQ(HSRelease(0), 0u);
  EXPECT_TRUE(HSIsConstant(0));                        // compiled
  HSTRING e = HSCreateEmpty();
  ASSERT_NE(e, 0u);
  EXPECT_EQ(HSLength(e), 1);
  EXPECT_EQ(Text(e), "");
}

TEST_F(Strings, ReferenceCountsFreeAtOneAndDoNotWrap) {
  HSTRING h = Make("abc");
  EXPECT_EQ(HSGetRef(h), 0);
  HSTRING var = 0;
  HSSetVar(&var, h);
  EXPECT_EQ(HSGetRef(h), 1);
  HSTRING copy = HSCopy(h);
  EXPECT_EQ(Text(copy), "abc");
  EXPECT_EQ(HSGetRef(copy), 1);
  EXPECT_NE(copy, h);
  // 40000 references: past the 16-bit count, and released again without an early free.
  for (int i = 0; i < 40000; i++) HSAddRef(h);
  EXPECT_EQ(HSGetRef(h), 40001);
  for (int i = 0; i < 40000; i++) ASSERT_EQ(HSRelease(h), h);
  EXPECT_EQ(HSGetRef(h), 1);
  EXPECT_EQ(Text(h), "abc");
  HSSetVar(&var, 0);                                   // the last reference frees it
  EXPECT_EQ(var, 0u);
  EXPECT_EQ(HSLength(h), 0);
  EXPECT_EQ(HSRelease(copy), 0u);
}

TEST_F(Strings, RoundRobinOverTheRunTimeHeaps) {
  std::set<int> heaps;
  for (int i = 0; i < 40; i++) {
    HSTRING h = Make("x" + std::to_string(i));
    EXPECT_GE((int)HIWORD(h), HS_RUN_FIRST);
    EXPECT_EQ(LOWORD(h) & 1, 0);
    heaps.insert(HIWORD(h));
  }
  EXPECT_EQ(heaps.size(), (size_t)HS_RUN_HEAPS);
}

// Records found once are found again after their heap compacts: the survivors between freed
// records slide when a larger record needs the room, and keep their counts and characters. A
// record locked across the compaction stays where it is (more of them than the string heap
// holds locks for itself, one of them locked twice and unlocked once), and moves again once
// unlocked.
TEST_F(Strings, RecordsFoundAgainAfterTheirHeapCompacts) {
  auto text = [](int i) { return std::string(100, (char)('a' + i % 26)) + std::to_string(i); };
  std::vector<HSTRING> strings;
  for (int i = 0; i < 4 * HS_RUN_HEAPS; i++) {
    HSTRING h = Make(text(i));
    for (int k = 0; k <= i % 5; k++) HSAddRef(h);
    strings.push_back(h);
  }
  // The strings go round robin over the heaps: in each heap, the first and third go.
  auto survives = [](size_t i) { return i / HS_RUN_HEAPS % 2 == 1; };
  for (size_t i = 0; i < strings.size(); i++)
    while (!survives(i) && HSRelease(strings[i])) {
    }
  std::vector<const char*> before(strings.size());
  for (size_t i = 0; i < strings.size(); i++) {
    if (!survives(i)) continue;
    before[i] = HSLock(strings[i], nullptr);
    HSUnlock(strings[i]);
    EXPECT_EQ(HSGetRef(strings[i]), (LONG)(i % 5 + 1));
  }
  auto pinned = [&](size_t i) { return survives(i) && i % 3 == 0; };
  std::vector<char*> locked(strings.size());
  for (size_t i = 0; i < strings.size(); i++)
    if (pinned(i)) locked[i] = HSLock(strings[i], nullptr);
  HSLock(strings[HS_RUN_HEAPS + 2], nullptr);   // a second lock, given back before the change
  HSUnlock(strings[HS_RUN_HEAPS + 2]);
  std::vector<HSTRING> big;
  for (int i = 0; i < HS_RUN_HEAPS; i++) big.push_back(Make(std::string(180, 'b')));
  int moved = 0, pins = 0;
  for (size_t i = 0; i < strings.size(); i++) {
    if (!survives(i)) continue;
    EXPECT_EQ(HSGetRef(strings[i]), (LONG)(i % 5 + 1)) << i;
    EXPECT_EQ(Text(strings[i]), text((int)i));
    char* now = HSLock(strings[i], nullptr);
    HSUnlock(strings[i]);
    if (pinned(i)) {
      EXPECT_EQ(now, locked[i]) << i;
      pins++;
    } else {
      moved += now != before[i];
    }
  }
  EXPECT_GT(moved, 0);
  EXPECT_GT(pins, 8);
  for (HSTRING h : big) EXPECT_EQ(Text(h), std::string(180, 'b'));
  // Unlocked, the pinned records move with the next compaction.
  for (size_t i = 0; i < strings.size(); i++)
    if (pinned(i)) HSUnlock(strings[i]);
  for (size_t i = 0; i < strings.size(); i++)
    if (survives(i) && !pinned(i)) HSRelease(strings[i]);
  for (int i = 0; i < HS_RUN_HEAPS; i++) big.push_back(Make(std::string(300, 'c')));
  int movedAfter = 0;
  for (size_t i = 0; i < strings.size(); i++) {
    if (!pinned(i)) continue;
    EXPECT_EQ(Text(strings[i]), text((int)i));
    movedAfter += HSLock(strings[i], nullptr) != locked[i];
    HSUnlock(strings[i]);
  }
  EXPECT_GT(movedAfter, 0);
}

TEST_F(Strings, LongStringsMoveToGlobalBlocksAndBack) {
  std::string a(9999, 'a');
  HSTRING h = Make(a);                                 // 10000 bytes with the NUL: inline
  ASSERT_TRUE(HSSetSize(h, 20001));
  EXPECT_EQ(HSLength(h), 20001);
  LONG n;
  char* p = HSLock(h, &n);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::string(p, 9999), a);                  // kept across the move
  memset(p + 9999, 'b', 20000 - 9999);
  p[20000] = 0;
  HSUnlock(h);
  ASSERT_TRUE(HSSetSize(h, 5001));                     // back inline
  p = HSLock(h, &n);
  EXPECT_EQ(n, 5001);
  EXPECT_EQ(std::string(p, 5000), std::string(5000, 'a'));
  HSUnlock(h);
  // Concatenation of two strings of 40000 characters: one NUL, length 80001.
  HSTRING x = Make(std::string(40000, 'x')), y = Make(std::string(40000, 'y'));
  LONG la = HSLength(x), lb = HSLength(y);
  HSTRING c = HSCreate(la);
  ASSERT_NE(c, 0u);
  ASSERT_TRUE(HSAssign(c, HSLock(x, nullptr), la));
  HSUnlock(x);
  ASSERT_TRUE(HSSetSize(c, la + lb - 1));
  char* cp = HSLock(c, nullptr);
  memcpy(cp + la - 1, HSLock(y, nullptr), lb);
  HSUnlock(y);
  HSUnlock(c);
  EXPECT_EQ(HSLength(c), 80001);
  std::string t = Text(c);
  EXPECT_EQ(t.size(), 80000u);
  EXPECT_EQ(t.substr(39998, 4), "xxyy");
  // Small growth keeps the storage (up to 10 spare bytes).
  HSTRING s = Make("hello");
  char* before = HSLock(s, nullptr);
  HSUnlock(s);
  ASSERT_TRUE(HSSetSize(s, 3));
  EXPECT_EQ(HSLock(s, nullptr), before);
  HSUnlock(s);
}

TEST_F(Strings, CompilingUsesTheConstantHeapsAndRefusesLongStrings) {
  ASSERT_TRUE(HSResetAllHeaps());
  EXPECT_FALSE(HSIsCompiled());
  EXPECT_EQ(HSCreate(20000), 0u);                      // no long strings during a compile
  HSTRING k = Make("constant");
  EXPECT_LT((int)HIWORD(k), HS_CONST_HEAPS);
  EXPECT_FALSE(HSIsConstant(k));
  EXPECT_FALSE(HSSetSize(k, 12000));                   // cannot grow into a global block
  EXPECT_EQ(Text(k), "constant");
  ASSERT_TRUE(HSHeapsToOutline());
  ASSERT_TRUE(HSSelectOutlineHeaps());
  EXPECT_TRUE(HSIsConstant(k));
  EXPECT_EQ(Text(k), "constant");                      // read through the outline segment
  EXPECT_EQ(HSGetRef(k), -1);
  EXPECT_EQ(HSRelease(k), k);                          // never counted or freed
  HSFree(k);
  EXPECT_EQ(Text(k), "constant");
  // A recompile that keeps the constants takes them back into private heaps.
  ASSERT_TRUE(HSHeapsFromOutline());
  EXPECT_FALSE(HSIsConstant(k));
  EXPECT_EQ(Text(k), "constant");
  HSTRING k2 = Make("second");
  ASSERT_TRUE(HSHeapsToOutline());
  ASSERT_TRUE(HSSelectOutlineHeaps());
  EXPECT_EQ(Text(k), "constant");
  EXPECT_EQ(Text(k2), "second");
  // A failed compile drops its private heaps.
  ASSERT_TRUE(HSResetAllHeaps());
  Make("lost");
  HSFreeOutlineHeaps();
  EXPECT_GE((int)HIWORD(HSCreate(5)), HS_RUN_FIRST);    // no constant heaps left
}

TEST_F(Strings, BeforeTheFirstCompileStringsUseTheRunTimeHeaps) {
  HSShutdown();
  ASSERT_TRUE(HSInitHeaps());
  HSTRING h = Make("start-up");
  EXPECT_GE((int)HIWORD(h), HS_RUN_FIRST);
  EXPECT_EQ(Text(h), "start-up");
  // The run-time heaps take long strings before any compile too (a run of an application
  // whose constants were never saved to heap images).
  HSTRING big = HSCreate(20000);
  ASSERT_NE(big, 0u);
  ASSERT_TRUE(HSAssign(big, std::string(19999, 'x').c_str(), 20000));
  ASSERT_TRUE(HSSetSize(h, 30000));
  EXPECT_EQ(Text(h), "start-up");
  EXPECT_EQ(Text(big), std::string(19999, 'x'));
}

TEST_F(Strings, FailedAllocationIsReportedAsZero) {
  KrnFailAllocations(1000);
  HSTRING h = HSCreate(50);
  KrnFailAllocations(0);
  EXPECT_EQ(h, 0u);
  // While compiling, a string that cannot grow keeps its length and characters.
  ASSERT_TRUE(HSResetAllHeaps());
  HSTRING s = Make("keep");
  KrnFailAllocations(1000);
  EXPECT_FALSE(HSSetSize(s, 9000));
  KrnFailAllocations(0);
  EXPECT_EQ(HSLength(s), 5);
  EXPECT_EQ(Text(s), "keep");
}

// Random sets, concatenations, reference changes, resizes and frees over the run-time heaps,
// against a model of every string's bytes and count. Freed handles not made again must read as
// freed; a new string's room reads as zeros; records locked across the steps keep their address.
TEST_F(Strings, RandomOperationsMatchAModel) {
  struct Model {
    std::vector<char> bytes;   // HSLength of them, NUL included
    LONG refs;
  };
  std::map<HSTRING, Model> live;
  std::set<HSTRING> freed;
  std::map<HSTRING, char*> locked;
  std::mt19937 rng(28);
  auto pick = [&]() {
    auto it = live.begin();
    std::advance(it, rng() % live.size());
    return it->first;
  };
  auto made = [&](HSTRING h, std::vector<char> bytes, LONG refs) {
    ASSERT_EQ(live.count(h), 0u);
    freed.erase(h);
    live[h] = Model{std::move(bytes), refs};
  };
  auto gone = [&](HSTRING h) {
    live.erase(h);
    freed.insert(h);
  };
  auto length = [&]() -> LONG {
    int k = (int)(rng() % 100);
    return k < 2 ? 10500 + (LONG)(rng() % 3000) : k < 50 ? 17 : 1 + (LONG)(rng() % 300);
  };
  for (int step = 0; step < 6000; step++) {
    int op = (int)(rng() % 100);
    bool fail = rng() % 50 == 0;
    if (fail) KrnFailAllocations(1 + (int)(rng() % 40));
    if (op < 25 || live.size() < 4) {
      // A new string with count 1, written at once.
      LONG n = length();
      char* p = nullptr;
      HSTRING h = HSCreateChars(n, &p);
      if (h) {
        ASSERT_NE(p, nullptr);
        for (LONG i = 0; i < n; i++) ASSERT_EQ(p[i], 0) << step;
        std::vector<char> bytes(n);
        for (LONG i = 0; i + 1 < n; i++) bytes[i] = p[i] = (char)('a' + rng() % 26);
        made(h, bytes, 1);
      }
    } else if (op < 45) {
      // A concatenation of two strings (one may be the null string), count 1.
      HSTRING a = rng() % 8 ? pick() : 0, b = pick();
      std::vector<char> ta = a ? live[a].bytes : std::vector<char>{0}, tb = live[b].bytes;
      char* p = nullptr;
      HSTRING h = HSCreateChars((LONG)(ta.size() + tb.size() - 1), &p);
      if (h) {
        memcpy(p, HSLock(a, nullptr), ta.size());
        memcpy(p + ta.size() - 1, HSLock(b, nullptr), tb.size());
        HSUnlock(a);
        HSUnlock(b);
        std::vector<char> bytes(ta.begin(), ta.end() - 1);
        bytes.insert(bytes.end(), tb.begin(), tb.end());
        made(h, bytes, 1);
      }
    } else if (op < 55) {
      // A set: a variable takes a reference to one string and lets another go.
      HSTRING var = pick(), old = var, h = pick();
      if (locked.count(old) && live[old].refs == 1) continue;
      HSSetVar(&var, h);
      ASSERT_EQ(var, h);
      live[h].refs++;
      if (--live[old].refs == 0) gone(old);
    } else if (op < 70) {
      HSTRING h = pick();
      if (locked.count(h) && live[h].refs == 1) continue;
      if (rng() % 3 == 0) {
        HSAddRef(h);
        live[h].refs++;
      } else if (HSRelease(h) == 0) {
        ASSERT_EQ(live[h].refs, 1) << step;
        gone(h);
      } else {
        live[h].refs--;
      }
    } else if (op < 75) {
      HSTRING h = pick();
      if (locked.count(h)) continue;
      HSFree(h);
      gone(h);
    } else if (op < 85) {
      HSTRING h = pick();
      if (locked.count(h)) continue;
      LONG n = length();
      if (HSSetSize(h, n)) {
        live[h].bytes.resize(n, 0);
      } else {
        EXPECT_TRUE(fail) << step;
      }
    } else if (op < 92) {
      HSTRING h = pick();
      if (locked.size() < 3 && !locked.count(h)) locked[h] = HSLock(h, nullptr);
    } else if (!locked.empty()) {
      auto it = locked.begin();
      HSUnlock(it->first);
      locked.erase(it);
    }
    KrnFailAllocations(0);
    for (const auto& [h, m] : live) {
      LONG n = 0;
      const char* p = HSLock(h, &n);
      ASSERT_NE(p, nullptr) << step;
      ASSERT_EQ(n, (LONG)m.bytes.size()) << step;
      ASSERT_EQ(memcmp(p, m.bytes.data(), m.bytes.size()), 0) << step;
      HSUnlock(h);
      ASSERT_EQ(HSGetRef(h), m.refs) << step;
      if (locked.count(h)) {
        ASSERT_EQ(p, locked[h]) << step;
      }
    }
    for (HSTRING h : freed) {
      ASSERT_EQ(HSLength(h), 0) << step;
      ASSERT_EQ(HSLock(h, nullptr), nullptr) << step;
      ASSERT_EQ(HSGetRef(h), 0) << step;
    }
  }
  for (const auto& [h, p] : locked) HSUnlock(h);
  // Every string let go and the heaps changed once more: only the one string made then is left
  // in the run-time heaps (a freed string's room kept for the next one goes back by then).
  for (const auto& [h, m] : live)
    for (LONG k = 0; k < m.refs; k++) HSRelease(h);
  HSTRING last = HSCreate(17);
  ASSERT_NE(last, 0u);
  ASSERT_TRUE(HSSetSize(last, 3000));
  UINT handles = 0;
  for (int n = HS_RUN_FIRST; n < HS_HEAPS; n++) {
    KRNHEAPINFO info;
    ASSERT_TRUE(KrnLocalHeapInfo(HSHeapSelector(n), &info));
    handles += info.nHandles;
  }
  EXPECT_EQ(handles, 1u);
}

// The bytes of every run-time heap, one after another.
std::vector<BYTE> RunHeapImages() {
  std::vector<BYTE> all;
  for (int n = HS_RUN_FIRST; n < HS_HEAPS; n++) {
    WORD sel = HSHeapSelector(n);
    const BYTE* p = (const BYTE*)FarToNative(MAKELP(sel, 0));
    all.insert(all.end(), p, p + GlobalSize(KrnSelectorToHandle(sel)));
  }
  return all;
}

// Strings the random scripts below hold locked across steps: locking one also counts it, so it
// stays while it is locked; letting go unlocks and releases it.
DWORD Hold(std::vector<HSTRING>* held, HSTRING h) {
  DWORD locked = HSLock(h, nullptr) != nullptr;
  HSAddRef(h);
  held->push_back(h);
  return locked;
}
DWORD LetGoOfFirst(std::vector<HSTRING>* held) {
  HSTRING h = held->front();
  held->erase(held->begin());
  HSUnlock(h);
  return HSRelease(h);
}
void LetGoOfAll(std::vector<HSTRING>* held) {
  while (!held->empty()) LetGoOfFirst(held);
}

// The kept shortcuts (the local heaps' hints, the room of a freed string taken again without
// the kernel's search) change nothing that can be seen: the same random concatenations, sets,
// releases, frees, resizes, locks and allocation failures, run once with them and once without,
// give the same handles, counts and bytes of every run-time heap after every step.
TEST_F(Strings, ShortcutsLeaveTheHeapsAsThePlainWayDoes) {
  struct Run {
    std::vector<DWORD> results;
    std::vector<std::vector<BYTE>> images;
  };
  Run runs[2];
  for (int r = 0; r < 2; r++) {
    // Both runs start from fresh heaps and the same round robin.
    HSShutdown();
    for (int n = 0; n < HS_CONST_HEAPS; n++) FreeSegment(n);
    SetUp();
    KrnUseLocalHints(r == 0);
    std::mt19937 rng(2828);
    std::vector<HSTRING> vars(12, 0);   // variables, each holding one reference
    std::vector<HSTRING> held;          // strings locked across steps
    for (int step = 0; step < 4000; step++) {
      int op = (int)(rng() % 100);
      size_t v = rng() % vars.size(), w = rng() % vars.size();
      if (rng() % 40 == 0) KrnFailAllocations(1 + (int)(rng() % 3));
      DWORD result = 0;
      if (op < 55) {
        // vars[v] = vars[w] || a short text: the lengths repeat, so that freed rooms fit again
        LONG extra = 1 + (LONG)(rng() % 3) * 4;
        LONG la = 0;
        const char* a = HSLock(vars[w], &la);
        char* out = nullptr;
        HSTRING h = a ? HSCreateChars((la > 40 ? 1 : la) + extra, &out) : 0;
        if (h) {
          memcpy(out, a, la > 40 ? 1 : la - 1);
          memset(out + (la > 40 ? 0 : la - 1), 'x', extra);
        }
        HSUnlock(vars[w]);
        HSRelease(vars[v]);
        vars[v] = h;
        result = h;
      } else if (op < 70) {
        HSSetVar(&vars[v], vars[w]);
        result = (DWORD)HSGetRef(vars[v]);
      } else if (op < 78) {
        result = HSRelease(vars[v]);
        vars[v] = 0;
      } else if (op < 84 && vars[v] && std::count(held.begin(), held.end(), vars[v]) == 0) {
        result = HSSetSize(vars[v], 1 + (LONG)(rng() % 60));
      } else if (op < 92 && held.size() < 4 && vars[v]) {
        result = Hold(&held, vars[v]);
      } else if (!held.empty()) {
        result = LetGoOfFirst(&held);
      }
      KrnFailAllocations(0);
      runs[r].results.push_back(result);
      runs[r].images.push_back(RunHeapImages());
    }
    LetGoOfAll(&held);
    KrnUseLocalHints(TRUE);
  }
  ASSERT_EQ(runs[0].results.size(), runs[1].results.size());
  for (size_t i = 0; i < runs[0].results.size(); i++) {
    ASSERT_EQ(runs[0].results[i], runs[1].results[i]) << i;
    ASSERT_TRUE(runs[0].images[i] == runs[1].images[i]) << i;
  }
}

// A join stored in one call (HSConcatInto) leaves what the calls it stands for leave: random
// joins of constants (compiled ones of 1 to 21 bytes), the null string and run-time strings into
// variables, among sets, releases, resizes, held locks and allocation failures, run once trying
// the call first and once with the calls alone, give the same handles, counts and bytes of every
// run-time heap after every step.
TEST_F(Strings, AJoinInOneCallLeavesWhatItsCallsLeave) {
  // vars[v] = x || y as the interpreter's steps do it.
  auto join = [](HSTRING* var, HSTRING x, HSTRING y) -> DWORD {
    LONG la = 0, lb = 0;
    const char* a = HSLock(x, &la);
    const char* b = a ? HSLock(y, &lb) : nullptr;
    if (!a || !b) {
      if (a) HSUnlock(x);
      return 1;
    }
    char* out = nullptr;
    HSTRING r = HSCreateChars(la + lb - 1, &out);
    if (r) {
      memcpy(out, a, (size_t)la);
      memcpy(out + la - 1, b, (size_t)lb);
    }
    HSUnlock(x);
    HSUnlock(y);
    HSTRING old = *var;
    *var = r;
    if (old) HSRelease(old);
    return r;
  };
  struct Run {
    std::vector<DWORD> results;
    std::vector<std::vector<BYTE>> images;
    std::vector<std::string> texts;
  };
  Run runs[2];
  for (int r = 0; r < 2; r++) {
    HSShutdown();
    for (int n = 0; n < HS_CONST_HEAPS; n++) FreeSegment(n);
    ASSERT_TRUE(HSResetAllHeaps());
    std::vector<HSTRING> constants;
    for (const char* text : {"", "a", "bc", "def", "ghij", "klmno", "pqrstuv", "wxyz0123", "456789abcdefghi",
                             "jklmnopqrstuvwxyz012"})
      constants.push_back(Make(text));
    ASSERT_TRUE(HSHeapsToOutline());
    ASSERT_TRUE(HSSelectOutlineHeaps());
    ASSERT_TRUE(HSIsConstant(constants[3]));
    std::mt19937 rng(1928);
    std::vector<HSTRING> vars(8, 0);   // variables, each holding one reference
    std::vector<HSTRING> held;         // strings locked across steps
    // An operand: mostly a constant or the null string, at times a variable.
    auto operand = [&]() -> HSTRING {
      unsigned k = rng() % 16;
      if (k < 10) return constants[k];
      if (k < 12) return 0;
      return vars[rng() % vars.size()];
    };
    for (int step = 0; step < 6000; step++) {
      int op = (int)(rng() % 100);
      size_t v = rng() % vars.size(), w = rng() % vars.size();
      // Failures only under joins: a resize that fails asks the user.
      if (op < 60 && rng() % 30 == 0) KrnFailAllocations(1 + (int)(rng() % 3));
      DWORD result = 0;
      if (op < 60) {
        HSTRING x = operand(), y = operand();
        if (HSLength(x) + HSLength(y) > 400) x = 0;   // no long strings: their blocks' selectors differ
        if (r == 0 && HSConcatInto((BYTE*)&vars[v], x, y)) result = vars[v];
        else result = join(&vars[v], x, y);
      } else if (op < 72) {
        HSSetVar(&vars[v], rng() % 2 ? vars[w] : operand());
        result = (DWORD)HSGetRef(vars[v]);
      } else if (op < 80) {
        result = vars[v] ? HSRelease(vars[v]) : 0;
        vars[v] = 0;
      } else if (op < 85 && vars[v] && !HSIsConstant(vars[v]) && std::count(held.begin(), held.end(), vars[v]) == 0) {
        result = HSSetSize(vars[v], 1 + (LONG)(rng() % 30));
      } else if (op < 93 && held.size() < 4 && vars[v]) {
        result = Hold(&held, vars[v]);
      } else if (!held.empty()) {
        result = LetGoOfFirst(&held);
      }
      KrnFailAllocations(0);
      runs[r].results.push_back(result);
      runs[r].images.push_back(RunHeapImages());
      std::string texts = std::to_string(HSGetRef(0));
      for (HSTRING h : vars) texts += " " + std::to_string(h) + " " + Text(h) + " " + std::to_string(HSGetRef(h));
      runs[r].texts.push_back(texts);
    }
    LetGoOfAll(&held);
  }
  ASSERT_EQ(runs[0].results.size(), runs[1].results.size());
  for (size_t i = 0; i < runs[0].results.size(); i++) {
    ASSERT_EQ(runs[0].results[i], runs[1].results[i]) << i;
    ASSERT_EQ(runs[0].texts[i], runs[1].texts[i]) << i;
    ASSERT_TRUE(runs[0].images[i] == runs[1].images[i]) << i;
  }
}

// Every heap full of strings: the room one leaves serves the next change of its heap, a
// string of another size or its neighbour grown in place.
TEST_F(Strings, TheRoomOfAFreedStringServesItsHeap) {
  std::vector<HSTRING> strings;
  for (int i = 0; i < 2000; i++) {
    HSTRING h = HSCreate(5000);
    if (!h) break;
    strings.push_back(h);
  }
  ASSERT_GT(strings.size(), (size_t)(2 * HS_RUN_HEAPS));
  ASSERT_LT(strings.size(), 2000u);
  auto inHeap = [](HSTRING h) {
    const BYTE* base = (const BYTE*)FarToNative(MAKELP(HSHeapSelector(HIWORD(h)), 0));
    const BYTE* p = (const BYTE*)HSLock(h, nullptr);
    HSUnlock(h);
    return p > base && p < base + 0x10000;
  };
  // The strings of one heap lie one after the other: strings[i + HS_RUN_HEAPS] follows strings[i].
  HSFree(strings[HS_RUN_HEAPS + 3]);
  ASSERT_TRUE(HSSetSize(strings[3], 9000));
  EXPECT_TRUE(inHeap(strings[3]));
  HSFree(strings[HS_RUN_HEAPS + 5]);
  HSTRING h = HSCreate(3000);
  ASSERT_NE(h, 0u);
  EXPECT_EQ(HIWORD(h), HIWORD(strings[5]));
}

}  // namespace
