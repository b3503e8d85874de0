// The DDE bridge between two programs: a forked child serves an application and topic from a
// plain window; the parent's broadcast initiate gets its answer through a proxy, a request's data
// crosses as new atoms and blocks, and the child's end is seen as WM_DDE_TERMINATE from the
// proxy. Malformed datagrams are refused by the reader.
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/win/kernel/kernel.h"
#include "platform/win/user/user.h"
#include "platform/win/user/usrint.h"

namespace {

// The child's server: answers an initiate for Shop / Quotes and a request with "42" CR LF.
LRESULT ServerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  char a[64] = "", t[64] = "";
  switch (msg) {
    case WM_DDE_INITIATE:
      GlobalGetAtomName(LOWORD(lParam), a, sizeof a);
      GlobalGetAtomName(HIWORD(lParam), t, sizeof t);
      if (!strcmp(a, "Shop") && !strcmp(t, "Quotes"))
        SendMessage((HWND)wParam, WM_DDE_ACK, hwnd, MAKELONG(GlobalAddAtom("Shop"), GlobalAddAtom("Quotes")));
      return 0;
    case WM_DDE_REQUEST: {
      HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, 4 + 5);
      BYTE* p = (BYTE*)GlobalLock(h);
      SetWord(p, 0, DDE_RELEASE);
      SetWord(p, 2, 1);
      memcpy(p + 4, "42\r\n", 5);
      GlobalUnlock(h);
      PostMessage((HWND)wParam, WM_DDE_DATA, hwnd, MAKELONG(h, HIWORD(lParam)));
      return 0;
    }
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
      HGLOBAL h = (HGLOBAL)LOWORD(lParam);
      const char* p = (const char*)GlobalLock(h);
      if (p && GlobalSize(h) > 4) g_seen.data.assign(p + 4, strnlen(p + 4, GlobalSize(h) - 4));
      GlobalUnlock(h);
      GlobalFree(h);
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

HWND MakeWindow(const char* cls, WNDPROC proc) {
  WNDCLASS wc = {};
  wc.lpfnWndProc = proc;
  wc.lpszClassName = cls;
  RegisterClass(&wc);
  return CreateWindow(cls, "", WS_POPUP, 0, 0, 0, 0, 0, 0, 0, nullptr);
}

void PumpFor(DWORD ms, bool (*done)()) {
  DWORD start = GetTickCount();
  while (GetTickCount() - start < ms && !(done && done())) {
    MSG m;
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) DispatchMessage(&m);
    UserDdeBridgePoll();
    usleep(5000);
  }
}

}  // namespace

TEST(DdeBridge, ConversationWithAnotherProgramAndItsEnd) {
  char tmpl[] = "/tmp/fdx-dde-XXXXXX";
  ASSERT_TRUE(mkdtemp(tmpl));
  setenv("FORMIDEX_DDE_DIR", tmpl, 1);
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(ready[0]);
    bool ok = UserDdeBridgeStart() && MakeWindow("DdeTestServer", ServerProc);
    if (write(ready[1], ok ? "1" : "0", 1) != 1) _exit(2);
    for (;;) PumpFor(100000, nullptr);
  }
  close(ready[1]);
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, '1');
  ASSERT_TRUE(UserDdeBridgeStart());
  HWND client = MakeWindow("DdeTestClient", ClientProc);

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
  std::string rm = std::string("rm -rf ") + tmpl;
  EXPECT_EQ(system(rm.c_str()), 0);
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
