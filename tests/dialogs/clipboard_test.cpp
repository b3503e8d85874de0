// The clipboard: ownership and opening, data replaced and freed, delayed rendering on
// request and when the owner goes, registered formats, enumeration, text conversion and the
// host's text.
#include <cstring>

#include "tests/dialogs/dlgtest.h"

using namespace dlgtest;

namespace {

// Records what OwnerProc was sent: the formats requested one by one, how often the contents were
// dropped, and how often everything had to be rendered. All windows from MakeOwner share this one
// log, so a count doesn't say which window got the message.
struct OwnerLog {
  std::vector<UINT> rendered;
  int destroyed = 0;
  int renderAll = 0;
};
OwnerLog g_log;

// The block includes the terminating zero and is returned unlocked, ready for SetClipboardData.
// Once that call succeeds the clipboard owns the block; if it is refused, the caller still has to
// free it.
HGLOBAL Text(const char* s) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, (DWORD)strlen(s) + 1);
  strcpy((char*)GlobalLock(h), s);
  GlobalUnlock(h);
  return h;
}

// Copies the text while the block is locked, so the string stays valid after the clipboard closes
// or replaces the data. A handle that can't be locked reads as "".
std::string Read(HANDLE h) {
  const char* p = (const char*)GlobalLock(h);
  std::string s = p ? p : "";
  GlobalUnlock(h);
  return s;
}

// WM_RENDERFORMAT comes while a reader already has the clipboard open, so the data is set
// directly. WM_RENDERALLFORMATS comes with no reader, so the handler has to open and close the
// clipboard itself.
LRESULT OwnerProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_RENDERFORMAT:
      g_log.rendered.push_back(w);
      SetClipboardData(w, Text(w == CF_TEXT ? "late text" : "late private"));
      return 0;
    case WM_RENDERALLFORMATS:
      g_log.renderAll++;
      if (OpenClipboard(h)) {
        SetClipboardData(CF_TEXT, Text("all rendered"));
        CloseClipboard();
      }
      return 0;
    case WM_DESTROYCLIPBOARD:
      g_log.destroyed++;
      return 0;
  }
  return DefWindowProc(h, msg, w, l);
}

// May be called several times in a test: a repeated RegisterClass fails because the class exists,
// and its result is ignored. The window is created without WS_VISIBLE.
HWND MakeOwner() {
  WNDCLASS wc = {};
  wc.lpfnWndProc = OwnerProc;
  wc.lpszClassName = "ClipOwner";
  RegisterClass(&wc);
  return CreateWindow("ClipOwner", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
}

class ClipboardTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    g_log = OwnerLog();
  }
};

}  // namespace

TEST_F(ClipboardTest, OpenIsExclusiveAndCallsNeedIt) {
  HWND a = MakeOwner(), b = MakeOwner();
  HGLOBAL x = Text("x");
  EXPECT_EQ(SetClipboardData(CF_TEXT, x), 0);   // not open
  // The refused block still belongs to the test.
  GlobalFree(x);
  EXPECT_FALSE(EmptyClipboard());
  ASSERT_TRUE(OpenClipboard(a));
  EXPECT_FALSE(OpenClipboard(b));
  EXPECT_EQ(GetOpenClipboardWindow(), a);
  // Emptying, not opening, is what makes the opening window the owner.
  EXPECT_TRUE(EmptyClipboard());
  EXPECT_EQ(GetClipboardOwner(), a);
  EXPECT_TRUE(CloseClipboard());
  EXPECT_FALSE(CloseClipboard());
  EXPECT_TRUE(OpenClipboard(b));
  CloseClipboard();
}

TEST_F(ClipboardTest, DataIsReplacedAndEmptyingTellsTheOwner) {
  HWND a = MakeOwner(), b = MakeOwner();
  ASSERT_TRUE(OpenClipboard(a));
  EmptyClipboard();
  HGLOBAL first = Text("one");
  SetClipboardData(CF_TEXT, first);
  SetClipboardData(CF_TEXT, Text("two"));
  EXPECT_EQ(GlobalSize(first), 0u);      // the replaced block was freed
  EXPECT_EQ(Read(GetClipboardData(CF_TEXT)), "two");
  CloseClipboard();
  ASSERT_TRUE(OpenClipboard(b));
  EmptyClipboard();                      // a's contents go: a hears of it
  // One message only: when a emptied the clipboard earlier there was no owner to tell, and
  // replacing "one" with "two" sends none.
  EXPECT_EQ(g_log.destroyed, 1);
  EXPECT_EQ(CountClipboardFormats(), 0);
  EXPECT_EQ(GetClipboardOwner(), b);
  CloseClipboard();
}

TEST_F(ClipboardTest, DelayedRenderingOnRequest) {
  HWND owner = MakeOwner();
  UINT priv = RegisterClipboardFormat("Fdx:OutlFrame");
  ASSERT_GE(priv, 0xC000u);
  // Format names compare without regard to case, and the first spelling registered is the one read
  // back below.
  EXPECT_EQ(RegisterClipboardFormat("fdx:outlframe"), priv);
  char name[32];
  EXPECT_GT(GetClipboardFormatName(priv, name, sizeof name), 0);
  EXPECT_STREQ(name, "Fdx:OutlFrame");
  ASSERT_TRUE(OpenClipboard(owner));
  EmptyClipboard();
  // A null handle promises the format without supplying data; the owner is asked for it when a
  // reader wants it.
  SetClipboardData(CF_OWNERDISPLAY, 0);
  SetClipboardData(priv, 0);
  SetClipboardData(CF_TEXT, 0);
  CloseClipboard();
  EXPECT_TRUE(g_log.rendered.empty());
  EXPECT_TRUE(IsClipboardFormatAvailable(priv));
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_BITMAP));

  HWND reader = MakeOwner();
  ASSERT_TRUE(OpenClipboard(reader));
  std::vector<UINT> order;
  for (UINT f = EnumClipboardFormats(0); f; f = EnumClipboardFormats(f)) order.push_back(f);
  // Formats come in the order they were set. CF_OEMTEXT was not set by the owner: it follows
  // because it can be converted from CF_TEXT.
  EXPECT_EQ(order, (std::vector<UINT>{CF_OWNERDISPLAY, priv, CF_TEXT, CF_OEMTEXT}));
  EXPECT_EQ(Read(GetClipboardData(CF_TEXT)), "late text");
  EXPECT_EQ(Read(GetClipboardData(CF_TEXT)), "late text");   // rendered once, then kept
  EXPECT_EQ(g_log.rendered, std::vector<UINT>{CF_TEXT});
  EXPECT_EQ(Read(GetClipboardData(CF_OEMTEXT)), "late text");
  UINT list[] = {CF_BITMAP, priv};
  // The first available entry in the list wins: CF_BITMAP is absent, so the answer is the private
  // format.
  EXPECT_EQ(GetPriorityClipboardFormat(list, 2), (int)priv);
  CloseClipboard();
}

TEST_F(ClipboardTest, OwnerGoingRendersEverything) {
  HWND owner = MakeOwner();
  UINT priv = RegisterClipboardFormat("Fdx:OutlFrame");
  ASSERT_TRUE(OpenClipboard(owner));
  EmptyClipboard();
  SetClipboardData(priv, 0);
  SetClipboardData(CF_TEXT, 0);
  CloseClipboard();
  DestroyWindow(owner);   // USER tells the clipboard before WM_DESTROY
  EXPECT_EQ(g_log.renderAll, 1);
  EXPECT_EQ(GetClipboardOwner(), 0);
  EXPECT_FALSE(IsClipboardFormatAvailable(priv));   // it rendered only the text
  HWND reader = MakeOwner();
  ASSERT_TRUE(OpenClipboard(reader));
  EXPECT_EQ(Read(GetClipboardData(CF_TEXT)), "all rendered");
  CloseClipboard();
}

namespace {
std::string g_host;
// Tells a host with no text apart from one whose text is empty.
bool g_hostHas;
void HostSet(const char* s) {
  g_host = s;
  g_hostHas = true;
}
BOOL HostGet(std::string* out) {
  if (!g_hostHas) return FALSE;
  *out = g_host;
  return TRUE;
}
const ClipHostDriver kHost = {HostSet, HostGet};
}  // namespace

TEST_F(ClipboardTest, TextIsSharedWithTheHost) {
  // With no host text, the first OpenClipboard has nothing to take over and a can become the
  // owner.
  g_hostHas = false;
  ClipSetHostDriver(&kHost);
  HWND a = MakeOwner();
  ASSERT_TRUE(OpenClipboard(a));
  EmptyClipboard();
  SetClipboardData(CF_TEXT, Text("caf\xE9"));
  CloseClipboard();
  EXPECT_EQ(g_host, "caf\xC3\xA9");      // UTF-8 on the host side
  // Someone else on the host copies: our clipboard takes it over on the next look.
  g_host = "na\xC3\xAFve";
  ASSERT_TRUE(OpenClipboard(a));
  // Taking over the host's text counts as emptying: a is told once and no window owns the result.
  // The text a itself sent to the host did not trigger this.
  EXPECT_EQ(g_log.destroyed, 1);
  EXPECT_EQ(GetClipboardOwner(), 0);
  EXPECT_EQ(Read(GetClipboardData(CF_TEXT)), "na\xEFve");
  CloseClipboard();
  // The driver is global, so it is removed before other tests use the clipboard.
  ClipSetHostDriver(nullptr);
}
