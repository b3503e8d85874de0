// The DDE bridge between two programs: a forked child serves an application and topic from a
// plain window; the parent's broadcast initiate gets its answer through a proxy, a request's data
// crosses as new atoms and blocks, and the child's end is seen as WM_DDE_TERMINATE from the
// proxy. Malformed datagrams are refused by the reader.
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/win/kernel/kernel.h"
#include "platform/win/user/user.h"
#include "platform/win/user/usrint.h"
#include "tests/user/dde_far.h"

namespace {

// The child's server: answers an initiate for Shop / Quotes and a request with "42" CR LF.
LRESULT ServerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_DDE_INITIATE:
      DdeFarAnswerInitiate(hwnd, wParam, lParam);
      return 0;
    case WM_DDE_REQUEST:
      PostMessage((HWND)wParam, WM_DDE_DATA, hwnd, MAKELONG(DdeFarDataBlock(DDE_RELEASE, "42\r\n"), HIWORD(lParam)));
      return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

struct Seen {
  HWND server = 0;
  std::string app, data;
  bool terminated = false;
};
Seen g_seen;

LRESULT ClientProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  char name[64] = "";
  switch (msg) {
    case WM_DDE_ACK:
      g_seen.server = (HWND)wParam;
      GlobalGetAtomName(LOWORD(lParam), name, sizeof name);
      g_seen.app = name;
      GlobalDeleteAtom(LOWORD(lParam));
      GlobalDeleteAtom(HIWORD(lParam));
      return 0;
    case WM_DDE_DATA: {
      g_seen.data = DdeFarTakeData((HGLOBAL)LOWORD(lParam));
      GlobalDeleteAtom(HIWORD(lParam));
      return 0;
    }
    case WM_DDE_TERMINATE:
      g_seen.terminated = (HWND)wParam == g_seen.server;
      return 0;
  }
  (void)hwnd;
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

void PumpFor(DWORD ms, bool (*done)()) {
  DWORD start = GetTickCount();
  while (GetTickCount() - start < ms && !(done && done())) DdeFarPump();
}

}  // namespace

TEST(DdeBridge, ConversationWithAnotherProgramAndItsEnd) {
  DdeRendezvous rendezvous;
  pid_t child = DdeFarStart("DdeTestServer", ServerProc);
  ASSERT_GT(child, 0);
  ASSERT_TRUE(UserDdeBridgeStart());
  HWND client = DdeFarWindow("DdeTestClient", ClientProc);

  ATOM a = GlobalAddAtom("Shop"), t = GlobalAddAtom("Quotes");
  SendMessage(HWND_BROADCAST, WM_DDE_INITIATE, client, MAKELONG(a, t));
  GlobalDeleteAtom(a);
  GlobalDeleteAtom(t);
  ASSERT_NE(g_seen.server, 0);
  EXPECT_EQ(g_seen.app, "Shop");
  char cls[32] = "";
  GetClassName(g_seen.server, cls, sizeof cls);
  EXPECT_STREQ(cls, "Fdx:DdeProxy");

  ATOM item = GlobalAddAtom("Price");
  ASSERT_TRUE(PostMessage(g_seen.server, WM_DDE_REQUEST, client, MAKELONG(1, item)));
  PumpFor(3000, [] { return !g_seen.data.empty(); });
  EXPECT_EQ(g_seen.data, "42\r\n");
  EXPECT_EQ(GlobalFindAtom("Price"), 0);   // every copy of the item's atom was deleted

  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  PumpFor(3000, [] { return g_seen.terminated; });
  EXPECT_TRUE(g_seen.terminated);
  EXPECT_FALSE(IsWindow(g_seen.server));
  UserDdeBridgeStop();
  DestroyWindow(client);
}

// A datagram waiting on the bridge's socket is taken by a wait right after a read that found
// nothing, and by the look of a queue that does not wait once a moment has passed since then.
TEST(DdeBridge, WaitingDatagramsAreTakenByWaitsAndPeeks) {
  DdeRendezvous rendezvous;
  ASSERT_TRUE(UserDdeBridgeStart());
  int s = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(s, 0);
  sockaddr_un a = {};
  a.sun_family = AF_UNIX;
  std::string path = rendezvous.dir + "/" + std::to_string(getpid());
  strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
  auto send = [&] { return sendto(s, "x", 1, 0, (const sockaddr*)&a, sizeof a) == 1; };
  EXPECT_FALSE(UserDdeBridgePoll());
  ASSERT_TRUE(send());
  EXPECT_TRUE(UserDdeBridgePoll());
  EXPECT_FALSE(UsrDdeBridgeGlance());
  ASSERT_TRUE(send());
  usleep(5000);   // past the moment after an empty read
  EXPECT_TRUE(UsrDdeBridgeGlance());
  EXPECT_FALSE(UserDdeBridgePoll());
  // A queue found empty is quiet only while the bridge's socket is not due for a read: a peek
  // once the moment has passed reads it.
  MSG m;
  for (int i = 0; i < 100 && PeekMessage(&m, 0, 0, 0, PM_REMOVE); i++) DispatchMessage(&m);
  EXPECT_TRUE(UserQueueQuiet());
  ASSERT_TRUE(send());
  usleep(5000);
  EXPECT_FALSE(UserQueueQuiet());
  EXPECT_FALSE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
  EXPECT_FALSE(UserDdeBridgePoll());   // the peek took the datagram
  EXPECT_TRUE(UserQueueQuiet());
  close(s);
  UserDdeBridgeStop();
}

// The reader takes only whole packets whose lengths, kinds and messages agree.
TEST(DdeBridge, ReaderRefusesMalformedPackets) {
  UsrDdePacket good;
  good.kind = USR_DDE_POST;
  good.pid = 77;
  good.to = 5;
  good.from = 9;
  good.message = WM_DDE_DATA;
  good.flags = USR_DDE_HAS_BLOCK;
  good.name1 = "Price";
  good.block = std::string("\0\x20\x01\0" "12\r\n", 9);
  std::vector<BYTE> bytes;
  ASSERT_TRUE(UsrDdeWrite(good, &bytes));
  UsrDdePacket back;
  ASSERT_TRUE(UsrDdeRead(bytes.data(), bytes.size(), &back));
  EXPECT_EQ(back.name1, "Price");
  EXPECT_EQ(back.block, good.block);
  EXPECT_EQ(back.to, 5);

  struct Case {
    const char* name;
    size_t offset;   // a byte changed, or SIZE_MAX to cut the last byte
    BYTE value;
  };
  const Case kCases[] = {
      {"bad magic", 0, 'X'},          {"bad version", 4, 2},        {"unknown kind", 6, 9},
      {"not a DDE message", 16, 0},   {"unknown flag", 20, 0x80},   {"name longer than the bytes", 22, 200},
      {"block length too large", 29, 1}, {"cut short", SIZE_MAX, 0}, {"no sender window", 14, 0},
  };
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.name);
    std::vector<BYTE> b = bytes;
    if (k.offset == SIZE_MAX) b.pop_back();
    else b[k.offset] = k.value;
    if (k.offset == 14) b[15] = 0;
    EXPECT_FALSE(UsrDdeRead(b.data(), b.size(), &back));
  }
  UsrDdePacket noBlock = good;
  noBlock.flags = 0;
  noBlock.block.clear();
  ASSERT_TRUE(UsrDdeWrite(noBlock, &bytes));
  EXPECT_FALSE(UsrDdeRead(bytes.data(), bytes.size(), &back));   // data without its block
  UsrDdePacket nul = good;
  nul.name1 = std::string("Pr\0ce", 5);
  EXPECT_FALSE(UsrDdeWrite(nul, &bytes));
}
