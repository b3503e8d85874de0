// Files dropped on windows: which window gets WM_DROPFILES, what the drop block answers
// (count, lengths, cut names, point, client flag), DragAcceptFiles, DragFinish, and the names
// in DOS form through the [Drives] section of WIN.INI.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/win/kernel/kernel.h"
#include "tests/user/usertest.h"

namespace {

// What a window read from a drop it got, before it finished the drop.
struct Got {
  std::string win;
  std::vector<std::string> names;
  POINT pt;
  BOOL fClient;
};

// A private WIN.INI and a folder for the drive mappings, so that the user's own is never read.
class Drop : public UserTest {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/fdx_drop_XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    dir_ = tmpl;
    const char* old = getenv("FORMIDEX_WININI");
    hadIni_ = old != nullptr;
    if (old) oldIni_ = old;
    setenv("FORMIDEX_WININI", (dir_ + "/win.ini").c_str(), 1);
    UserTest::SetUp();
    got_.clear();
    // Every drop is read and finished by the window that gets it.
    g_recHook = [this](HWND h, UINT m, WPARAM wParam, LPARAM, LRESULT* r) {
      if (m != WM_DROPFILES) return false;
      HDROP hDrop = (HDROP)wParam;
      Got g;
      g.win = RecName(h);
      UINT n = DragQueryFile(hDrop, 0xFFFF, nullptr, 0);
      for (UINT i = 0; i < n; i++) {
        char buf[512];
        DragQueryFile(hDrop, i, buf, sizeof buf);
        g.names.push_back(buf);
      }
      g.fClient = DragQueryPoint(hDrop, &g.pt);
      got_.push_back(g);
      if (finish_) DragFinish(hDrop);
      *r = 0;
      return true;
    };
  }
  void TearDown() override {
    UserTest::TearDown();
    if (hadIni_)
      setenv("FORMIDEX_WININI", oldIni_.c_str(), 1);
    else
      unsetenv("FORMIDEX_WININI");
    std::string cmd = "rm -rf '" + dir_ + "'";
    if (system(cmd.c_str()) != 0) ADD_FAILURE() << "could not remove " << dir_;
  }

  std::string dir_;
  std::vector<Got> got_;
  bool finish_ = true;

 private:
  bool hadIni_ = false;
  std::string oldIni_;
};

TEST_F(Drop, TheInnermostAcceptingWindowGetsIt) {
  // A accepts; its child B accepts; its child C does not, nor C's child D; E accepts nothing.
  HWND a = Make("A", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 10, 10, 300, 200);
  HWND b = Make("B", WS_CHILD | WS_VISIBLE, 10, 10, 60, 60, a, 1);
  HWND c = Make("C", WS_CHILD | WS_VISIBLE, 100, 10, 150, 120, a, 2);
  HWND d = Make("D", WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, c, 3);
  HWND e = Make("E", WS_POPUP | WS_VISIBLE, 500, 10, 100, 100);
  DragAcceptFiles(a, TRUE);
  DragAcceptFiles(b, TRUE);
  TstPump();
  struct Case {
    const char* name;
    POINT at;
    HWND want;
    const char* wantName;
  };
  const Case kCases[] = {
      {"on an accepting child", TstClientToScreen(b, 5, 5), b, "B"},
      {"on a grandchild: its accepting ancestor", TstClientToScreen(d, 5, 5), a, "A"},
      {"on a child that does not accept", TstClientToScreen(c, 100, 100), a, "A"},
      {"nothing accepts", TstClientToScreen(e, 5, 5), 0, nullptr},
      {"the bare desktop", {900, 700}, 0, nullptr},
  };
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.name);
    got_.clear();
    EXPECT_EQ(TstDropFiles(k.at.x, k.at.y, {"/tmp/x.txt"}), k.want);
    TstPump();
    if (!k.want) {
      EXPECT_TRUE(got_.empty());
      continue;
    }
    ASSERT_EQ(got_.size(), 1u);
    EXPECT_EQ(got_[0].win, k.wantName);
    POINT want = k.at;
    ScreenToClient(k.want, &want);
    EXPECT_EQ(got_[0].pt.x, want.x);
    EXPECT_EQ(got_[0].pt.y, want.y);
    EXPECT_TRUE(got_[0].fClient);
  }
  // The caption of A is outside its client area: the point is still in client coordinates.
  RECT wr = TstWindowRect(a);
  got_.clear();
  EXPECT_EQ(TstDropFiles(wr.left + 40, wr.top + 8, {"/tmp/x.txt"}), a);
  TstPump();
  ASSERT_EQ(got_.size(), 1u);
  EXPECT_FALSE(got_[0].fClient);
  EXPECT_LT(got_[0].pt.y, 0);
  // Nothing to drop is no drop.
  EXPECT_EQ(TstDropFiles(wr.left + 40, wr.top + 40, {}), 0);
}

TEST_F(Drop, AcceptingIsTheExtendedStyleAndCanBeTakenBack) {
  HWND a = Make("A", WS_POPUP | WS_VISIBLE, 10, 10, 100, 100);
  HWND b = Make("B", WS_POPUP | WS_VISIBLE, 200, 10, 100, 100, 0, 0, WS_EX_ACCEPTFILES);
  TstPump();
  EXPECT_EQ(TstDropFiles(250, 50, {"/tmp/x"}), b);  // created accepting
  DragAcceptFiles(a, TRUE);
  EXPECT_TRUE(GetWindowLong(a, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
  EXPECT_EQ(TstDropFiles(50, 50, {"/tmp/x"}), a);
  DragAcceptFiles(a, FALSE);
  EXPECT_FALSE(GetWindowLong(a, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
  EXPECT_EQ(TstDropFiles(50, 50, {"/tmp/x"}), 0);
  TstPump();
  ASSERT_EQ(got_.size(), 2u);
  EXPECT_EQ(got_[0].win, "B");
  EXPECT_EQ(got_[1].win, "A");
  // Applications reach the calls through the SHELL module.
  HINSTANCE shell = LoadLibrary("SHELL.DLL");
  ASSERT_GE(shell, 32);
  EXPECT_EQ(GetProcAddress(shell, "DragAcceptFiles"), KrnProc(&DragAcceptFiles));
  EXPECT_EQ(GetProcAddress(shell, "DragQueryFile"), KrnProc(&DragQueryFile));
  EXPECT_EQ(GetProcAddress(shell, "DragQueryPoint"), KrnProc(&DragQueryPoint));
  EXPECT_EQ(GetProcAddress(shell, "DragFinish"), KrnProc(&DragFinish));
}

TEST_F(Drop, QueryFileCountsMeasuresAndCuts) {
  HWND a = Make("A", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, 0, 0, WS_EX_ACCEPTFILES);
  TstPump();
  finish_ = false;
  ASSERT_EQ(TstDropFiles(5, 5, {"/data/one.txt", "/b", "/data/three.dat"}), a);
  TstPump();
  ASSERT_EQ(got_.size(), 1u);
  EXPECT_EQ(got_[0].names,
            std::vector<std::string>({"\\DATA\\ONE.TXT", "\\B", "\\DATA\\THREE.DAT"}));
  MSG m = {};
  // The same block, read again by hand (the window left it unfinished).
  ASSERT_EQ(TstDropFiles(5, 5, {"/data/one.txt", "/b"}), a);
  ASSERT_TRUE(PeekMessage(&m, a, WM_DROPFILES, WM_DROPFILES, PM_REMOVE));
  HDROP h = (HDROP)m.wParam;
  EXPECT_EQ(DragQueryFile(h, 0xFFFF, nullptr, 0), 2u);
  EXPECT_EQ(DragQueryFile(h, 0, nullptr, 0), 13u);  // "\DATA\ONE.TXT"
  EXPECT_EQ(DragQueryFile(h, 1, nullptr, 0), 2u);
  EXPECT_EQ(DragQueryFile(h, 2, nullptr, 0), 0u);  // no third name
  struct Case {
    const char* name;
    UINT cb;
    UINT want;
    const char* text;
  };
  const Case kCases[] = {
      {"room to spare", 64, 13, "\\DATA\\ONE.TXT"},
      {"exactly the name and its NUL", 14, 13, "\\DATA\\ONE.TXT"},
      {"one byte short", 13, 12, "\\DATA\\ONE.TX"},
      {"room for the NUL only", 1, 0, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    char buf[80];
    memset(buf, 'X', sizeof buf);
    EXPECT_EQ(DragQueryFile(h, 0, buf, c.cb), c.want);
    EXPECT_STREQ(buf, c.text);
    EXPECT_EQ(buf[c.cb], 'X');  // nothing written past cb
  }
  char buf[8] = "keep";
  EXPECT_EQ(DragQueryFile(h, 0, buf, 0), 0u);
  EXPECT_STREQ(buf, "keep");
  DragFinish(h);
}

TEST_F(Drop, FinishFreesTheBlockAndOnlyADropBlock) {
  HWND a = Make("A", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, 0, 0, WS_EX_ACCEPTFILES);
  TstPump();
  ASSERT_EQ(TstDropFiles(5, 5, {"/x"}), a);
  MSG m = {};
  ASSERT_TRUE(PeekMessage(&m, a, WM_DROPFILES, WM_DROPFILES, PM_REMOVE));
  HDROP h = (HDROP)m.wParam;
  EXPECT_GT(GlobalSize(h), 0u);
  DragFinish(h);
  EXPECT_EQ(GlobalSize(h), 0u);
  POINT pt = {7, 7};
  EXPECT_EQ(DragQueryFile(h, 0xFFFF, nullptr, 0), 0u);
  EXPECT_FALSE(DragQueryPoint(h, &pt));
  DragFinish(h);  // twice is harmless
  // A block that is no drop is neither read nor freed.
  HGLOBAL other = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 64);
  ASSERT_TRUE(other);
  EXPECT_EQ(DragQueryFile(other, 0xFFFF, nullptr, 0), 0u);
  DragFinish(other);
  EXPECT_EQ(GlobalSize(other), 64u);
  GlobalFree(other);
  // A drop whose window goes before it is delivered is finished with the window.
  ASSERT_EQ(TstDropFiles(5, 5, {"/x"}), a);
  ASSERT_TRUE(PeekMessage(&m, a, WM_DROPFILES, WM_DROPFILES, PM_NOREMOVE));
  h = (HDROP)m.wParam;
  DestroyWindow(a);
  EXPECT_EQ(GlobalSize(h), 0u);
}

TEST_F(Drop, NamesComeInDosFormThatLeadsBackToTheFiles) {
  char real[4096];
  ASSERT_TRUE(realpath(dir_.c_str(), real));
  const std::string dos = std::string(real) + "/dos";
  ASSERT_EQ(mkdir(dos.c_str(), 0700), 0);
  WriteProfileString("Drives", "C", dos.c_str());
  const std::string file = dos + "/Caf\xC3\xA9 Notes.txt";  // "Café Notes.txt" in UTF-8
  FILE* f = fopen(file.c_str(), "w");
  ASSERT_TRUE(f);
  fclose(f);
  HWND a = Make("A", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, 0, 0, WS_EX_ACCEPTFILES);
  TstPump();
  // Under a drive, under none, and a name Windows-1252 cannot spell (left out).
  ASSERT_EQ(TstDropFiles(5, 5, {file, "/srv/x.txt", dos + "/\xE4\xB8\xAD.txt"}), a);
  TstPump();
  ASSERT_EQ(got_.size(), 1u);
  EXPECT_EQ(got_[0].names, std::vector<std::string>({"C:\\CAF\xC9 NOTES.TXT", "\\SRV\\X.TXT"}));
  // The kernel maps the DOS form back to the same file.
  EXPECT_EQ(KrnMapDosPath(got_[0].names[0].c_str()), file);
  // A drop of nothing but such names is no drop.
  got_.clear();
  EXPECT_EQ(TstDropFiles(5, 5, {dos + "/\xE4\xB8\xAD.txt", ""}), 0);
  TstPump();
  EXPECT_TRUE(got_.empty());
}

}  // namespace
