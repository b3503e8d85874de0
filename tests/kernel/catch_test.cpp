// Recovery points: a Throw reaches its own recovery point through nested ones, a re-entered
// buffer reaches its innermost use, a Throw to an inactive point and the fatal exits end the
// program with a message and a non-zero status.
#include <string>

#include "ktest.h"

namespace {

TEST(CatchThrow, NestedPointsCatchOnlyTheirOwnThrows) {
  CATCHBUF outer, inner;
  std::string trail;
  int rcInner = -1;
  int rcOuter = Catch(outer, [&] {
    rcInner = Catch(inner, [&] {
      trail += "in;";
      Throw(outer, 7);          // passes the inner point by
      trail += "not here;";
    });
    trail += "not here either;";
  });
  EXPECT_EQ(rcOuter, 7);
  EXPECT_EQ(rcInner, -1);
  EXPECT_EQ(trail, "in;");
  EXPECT_EQ(outer.dwId, 0u);    // both points are closed again
  EXPECT_EQ(inner.dwId, 0u);

  rcOuter = Catch(outer, [&] {
    rcInner = Catch(inner, [&] { Throw(inner, 3); });
    trail += "after inner;";
  });
  EXPECT_EQ(rcInner, 3);
  EXPECT_EQ(rcOuter, 0);
  EXPECT_EQ(trail, "in;after inner;");
  EXPECT_EQ(Catch(outer, [] {}), 0);
}

// A recursive procedure that uses one buffer at every level: a Throw reaches the innermost.
int Descend(CATCHBUF& buf, int depth, std::string& trail) {
  return Catch(buf, [&] {
    if (depth < 3) {
      int rc = Descend(buf, depth + 1, trail);
      trail += std::to_string(depth) + ":" + std::to_string(rc) + ";";
      if (depth == 1)
        Throw(buf, 10 + depth);   // the buffer is the one of this level again
    } else {
      Throw(buf, 99);
    }
  });
}

TEST(CatchThrow, ReenteredBufferReachesInnermostUse) {
  CATCHBUF buf;
  std::string trail;
  EXPECT_EQ(Descend(buf, 0, trail), 0);
  EXPECT_EQ(trail, "2:99;1:0;0:11;");
}

using CatchThrowDeathTest = ::testing::Test;

TEST(CatchThrowDeathTest, ThrowToInactivePointIsFatal) {
  CATCHBUF stale;
  Catch(stale, [] {});
  EXPECT_EXIT(Throw(stale, 1), ::testing::ExitedWithCode(3), "not active");
  // A copy of a buffer names the same recovery point while that point is active.
  CATCHBUF copy;
  EXPECT_EQ(Catch(stale, [&] {
              copy = stale;
              Throw(copy, 4);
            }),
            4);
  EXPECT_EXIT(Throw(copy, 1), ::testing::ExitedWithCode(3), "not active");
}

void HookToStderr(LPCSTR text) { fprintf(stderr, "hook saw <%s>\n", text); }

TEST(CatchThrowDeathTest, FatalExitsReportAndLeave) {
  EXPECT_EXIT(FatalAppExit(0, "Out of memory."), ::testing::ExitedWithCode(1),
              "Formidex: Out of memory\\.");
  EXPECT_EXIT(FatalExit(0x42), ::testing::ExitedWithCode(0x42), "code 66");
  EXPECT_EXIT(FatalExit(0x100), ::testing::ExitedWithCode(1), "");
  EXPECT_EXIT(
      {
        KrnSetFatalHook(HookToStderr);
        FatalAppExit(0, "broken");
      },
      ::testing::ExitedWithCode(1), "hook saw <broken>");
  EXPECT_EQ(KrnSetFatalHook(nullptr), nullptr);   // the hook was only set in the child
}

}  // namespace
