// The display back ends: PNG screenshots of the screen, the host key and character mapping of
// the SDL2 back end, its host drops, the replay of an input log, and the demo's headless
// screenshot.
#include <SDL.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/display/display.h"
#include "platform/win/gdi/screen.h"
#include "platform/win/testing/testing.h"
#include "tests/display/pngread.h"

namespace {

std::string TempPath(const char* name) {
  const char* dir = getenv("TMPDIR");
  return std::string(dir ? dir : "/tmp") + "/fdx_display_" + std::to_string(getpid()) + "_" + name;
}

class Display : public ::testing::Test {
 protected:
  void SetUp() override { TstBegin(); }
  void TearDown() override { TstEnd(); }
};

TEST_F(Display, ScreenshotHoldsTheScreenPixels) {
  HDC hdc = GetDC(0);
  RECT rc = {10, 20, 30, 40};
  HBRUSH br = CreateSolidBrush(RGB(12, 200, 77));
  FillRect(hdc, &rc, br);
  DeleteObject(br);
  ReleaseDC(0, hdc);
  std::string path = TempPath("shot.png");
  ASSERT_TRUE(SaveScreenPNG(path.c_str()));
  Png png;
  ASSERT_TRUE(ReadPng(path, &png));
  remove(path.c_str());
  EXPECT_EQ(png.cx, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(png.cy, GetSystemMetrics(SM_CYSCREEN));
  EXPECT_EQ(png.At(10, 20), RGB(12, 200, 77));
  EXPECT_EQ(png.At(29, 39), RGB(12, 200, 77));
  EXPECT_EQ(png.At(30, 40), TstScreenPixel(30, 40));
  EXPECT_FALSE(SaveScreenPNG("/nonexistent-folder/x.png"));
}

TEST_F(Display, TheBackEndIsChosenByTheEnvironment) {
  struct Case {
    const char* want;  // FORMIDEX_DISPLAY, or nullptr for none
    const char* x11;   // DISPLAY
    const char* name;
  };
  // Only cases that stay off any host display: the SDL2 back end has its own test.
  const Case kCases[] = {
      {"headless", ":0", "headless"},
      {nullptr, nullptr, "headless"},
      {"", nullptr, "headless"},
      {"no-such-back-end", nullptr, "headless"},
  };
  std::string savedDisplay = getenv("DISPLAY") ? getenv("DISPLAY") : "";
  bool hadDisplay = getenv("DISPLAY") != nullptr;
  unsetenv("WAYLAND_DISPLAY");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.want ? c.want : "(unset)");
    if (c.want)
      setenv("FORMIDEX_DISPLAY", c.want, 1);
    else
      unsetenv("FORMIDEX_DISPLAY");
    if (c.x11)
      setenv("DISPLAY", c.x11, 1);
    else
      unsetenv("DISPLAY");
    EXPECT_STREQ(DisplayOpen(), c.name);
    EXPECT_STREQ(DisplayName(), c.name);
    EXPECT_STREQ(UserGetDisplayDriver()->name, c.name);
  }
  if (hadDisplay)
    setenv("DISPLAY", savedDisplay.c_str(), 1);
  else
    unsetenv("DISPLAY");
  setenv("FORMIDEX_DISPLAY", "headless", 1);
}

TEST(DisplayMapping, HostKeysBecomeVirtualKeys) {
  struct Case {
    int sdl;
    int vk;
  };
  const Case kCases[] = {
      {'a', 'A'},
      {'z', 'Z'},
      {'0', '0'},
      {'\r', VK_RETURN},
      {27, VK_ESCAPE},
      {(1 << 30) | 58, VK_F1},      // SDLK_F1
      {(1 << 30) | 80, VK_LEFT},    // SDLK_LEFT
      {(1 << 30) | 225, VK_SHIFT},  // SDLK_LSHIFT
      {(1 << 30) | 226, VK_MENU},   // SDLK_LALT
      {';', VK_OEM_1},
      {'/', VK_OEM_2},
      {(1 << 30) | 0x123, 0},  // a key Windows 3.x has no name for
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.sdl);
    EXPECT_EQ(DisplaySdlKeyToVk(c.sdl), c.vk);
  }
}

TEST(DisplayMapping, HostTextBecomesWindows1252) {
  struct Case {
    const char* utf8;
    BYTE ansi;
  };
  const Case kCases[] = {
      {"a", 'a'},
      {"?", '?'},
      {"\xC3\xA9", 0xE9},
      {"\xE2\x82\xAC", 0x80},
      {"\xC3\x9F", 0xDF},
      {"\xE4\xB8\xAD", 0},  // not in the code page
      {"", 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(DisplayUtf8ToAnsi(c.utf8), c.ansi);
  }
}

std::vector<UINT> g_got;
LRESULT LogProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_LBUTTONDOWN || m == WM_LBUTTONDBLCLK || m == WM_KEYDOWN || m == WM_CHAR)
    g_got.push_back(m);
  return DefWindowProc(h, m, w, l);
}

TEST_F(Display, ReplayedInputKeepsItsOrderAndSpacing) {
  WNDCLASS wc = {};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = LogProc;
  wc.lpszClassName = "ReplayWin";
  ASSERT_TRUE(RegisterClass(&wc));
  HWND h = CreateWindow("ReplayWin", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, 0, 0, 0, nullptr);
  TstPump();
  std::string path = TempPath("input.log");
  FILE* f = fopen(path.c_str(), "w");
  ASSERT_TRUE(f);
  // Two clicks 100 ms apart (a double click), two 900 ms apart (two clicks), then a key; the
  // start-up's ready line and a stray line are skipped.
  fprintf(f, "M 513 10 10 0\nM 514 10 10 10\nR 50\nM 513 10 10 100\nM 514 10 10 110\n");
  fprintf(f, "M 513 10 10 1000\nM 514 10 10 1010\nM 513 10 10 1900\nM 514 10 10 1910\n");
  fprintf(f, "K 75 1 107 2000\nK 75 0 0 2050\nnot a line\n");
  fclose(f);
  g_got.clear();
  EXPECT_EQ(DisplayReplayInput(path.c_str()), 10);
  remove(path.c_str());
  SetFocus(h);
  TstPump();
  const std::vector<UINT> want = {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN,
                                  WM_LBUTTONDOWN, WM_KEYDOWN,       WM_CHAR};
  EXPECT_EQ(g_got, want);
  EXPECT_EQ(DisplayReplayInput("/nonexistent/input.log"), -1);
}

// The names of every WM_DROPFILES a window got, one list per drop.
std::vector<std::vector<std::string>> g_drops;

LRESULT DropProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m != WM_DROPFILES) return DefWindowProc(h, m, w, l);
  std::vector<std::string> names;
  UINT n = DragQueryFile((HDROP)w, 0xFFFF, nullptr, 0);
  for (UINT i = 0; i < n; i++) {
    char buf[256];
    DragQueryFile((HDROP)w, i, buf, sizeof buf);
    names.push_back(buf);
  }
  DragFinish((HDROP)w);
  g_drops.push_back(names);
  return 0;
}

SDL_Event DropEvent(Uint32 type, const char* file = nullptr) {
  SDL_Event e = {};
  e.type = type;
  e.drop.file = file ? SDL_strdup(file) : nullptr;
  return e;
}

TEST_F(Display, HostDropsBecomeOneDropEachAndAreLogged) {
  WNDCLASS wc = {};
  wc.lpfnWndProc = DropProc;
  wc.lpszClassName = "DropWin";
  ASSERT_TRUE(RegisterClass(&wc));
  CreateWindowEx(WS_EX_ACCEPTFILES, "DropWin", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, 0, 0,
                 0, nullptr);
  TstPump();
  // A WIN.INI of its own: no drive of the user's maps the names.
  std::string ini = TempPath("win.ini");
  const char* oldIni = getenv("FORMIDEX_WININI");
  std::string keep = oldIni ? oldIni : "";
  setenv("FORMIDEX_WININI", ini.c_str(), 1);
  std::string log = TempPath("drop.log");
  ASSERT_TRUE(DisplaySetInputLog(log.c_str()));
  g_drops.clear();
  // Two files dropped together, text (no file), then a file on its own without a begin.
  const std::vector<SDL_Event> events = {
      DropEvent(SDL_DROPBEGIN),
      DropEvent(SDL_DROPFILE, "/srv/a b.txt"),
      DropEvent(SDL_DROPFILE, "/srv/100%.txt"),
      DropEvent(SDL_DROPCOMPLETE),
      DropEvent(SDL_DROPBEGIN),
      DropEvent(SDL_DROPTEXT, "some text"),
      DropEvent(SDL_DROPCOMPLETE),
      DropEvent(SDL_DROPFILE, "/srv/c"),
  };
  for (const SDL_Event& e : events) EXPECT_TRUE(DisplaySdlDropEvent(&e, 50, 60));
  SDL_Event key = {};
  key.type = SDL_KEYDOWN;
  EXPECT_FALSE(DisplaySdlDropEvent(&key, 50, 60));
  // A drop with no files gives nothing.
  SDL_Event begin = DropEvent(SDL_DROPBEGIN), done = DropEvent(SDL_DROPCOMPLETE);
  EXPECT_TRUE(DisplaySdlDropEvent(&begin, 50, 60));
  EXPECT_TRUE(DisplaySdlDropEvent(&done, 50, 60));
  DisplaySetInputLog(nullptr);
  TstPump();
  const std::vector<std::vector<std::string>> want = {{"\\SRV\\A B.TXT", "\\SRV\\100%.TXT"},
                                                      {"\\SRV\\C"}};
  EXPECT_EQ(g_drops, want);
  // The log replays the same drops.
  g_drops.clear();
  EXPECT_EQ(DisplayReplayInput(log.c_str()), 2);
  remove(log.c_str());
  TstPump();
  EXPECT_EQ(g_drops, want);
  if (oldIni)
    setenv("FORMIDEX_WININI", keep.c_str(), 1);
  else
    unsetenv("FORMIDEX_WININI");
  remove(ini.c_str());
}

// The SDL2 back end on SDL's dummy video driver, which needs no host display: events pushed into
// SDL's queue stand for host input, and the host window's surface holds what was shown.
class SdlBackEnd : public Display {
 protected:
  void SetUp() override {
    Display::SetUp();
    for (const char* name : {"SDL_VIDEODRIVER", "DISPLAY", "FORMIDEX_DISPLAY", "DBUS_SESSION_BUS_ADDRESS"}) {
      const char* v = getenv(name);
      saved_.push_back({name, v ? v : "", v != nullptr});
    }
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("DISPLAY", ":0", 1);  // only so that the back end is tried: dummy never connects
    setenv("FORMIDEX_DISPLAY", "sdl2", 1);
    // No session bus: SDL would launch one, whose library keeps memory to the end of the process.
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    const char* name = DisplayOpen();
    ASSERT_STREQ(name, "sdl2");
    for (Uint32 id = 1; id < 100 && !win_; id++)
      if (SDL_Window* w = SDL_GetWindowFromID(id); w && strcmp(SDL_GetWindowTitle(w), "Formidex") == 0)
        win_ = w;
    ASSERT_TRUE(win_);
    // A tick long enough that only what a case does ends the quiet state.
    tick_ = DisplaySdlQuietTick(600000);
    Look();
  }
  void TearDown() override {
    DisplaySdlQuietTick(tick_);
    DisplayClose();
    for (const Saved& v : saved_)
      if (v.set)
        setenv(v.name, v.value.c_str(), 1);
      else
        unsetenv(v.name);
    Display::TearDown();
  }
  // One look at the whole queue, as a yield's pump makes: answers the message taken, if any.
  UINT Look() {
    MSG m;
    if (!PeekMessage(&m, 0, 0, 0, PM_REMOVE)) return 0;
    TranslateMessage(&m);
    DispatchMessage(&m);
    return m.message;
  }
  // The pixel of the host window's surface (what was last shown).
  uint32_t Shown(int x, int y) {
    SDL_Surface* s = SDL_GetWindowSurface(win_);
    return s ? ((const uint32_t*)s->pixels)[y * (s->pitch / 4) + x] & 0xFFFFFF : 0xDEAD;
  }
  struct Saved {
    const char* name;
    std::string value;
    bool set;
  };
  std::vector<Saved> saved_;
  SDL_Window* win_ = nullptr;
  unsigned tick_ = 0;
};

SDL_Event HostEvent(Uint32 type) {
  SDL_Event e = {};
  e.type = type;
  return e;
}

LRESULT CALLBACK StayingProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  return msg == WM_CLOSE ? 0 : DefWindowProc(h, msg, wp, lp);
}

// While nothing reaches SDL's queue and nothing is drawn, the queue stays quiet and a peek costs
// nothing; every host event and every drawing ends that state, and the next look takes the
// event's message (or shows the screen) and leaves the queue quiet again.
TEST_F(SdlBackEnd, EveryHostEventAndDrawingEndsTheQuietState) {
  // The input's target, which stays when the host window is closed.
  WNDCLASS wc = {};
  wc.lpfnWndProc = StayingProc;
  wc.lpszClassName = "Staying";
  ASSERT_TRUE(RegisterClass(&wc));
  HWND w = CreateWindow("Staying", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, 0, 0, 0, nullptr);
  SetFocus(w);
  SDL_Event key = HostEvent(SDL_KEYDOWN);
  key.key.keysym.sym = SDLK_a;
  SDL_Event text = HostEvent(SDL_TEXTINPUT);
  strcpy(text.text.text, "a");
  SDL_Event press = HostEvent(SDL_MOUSEBUTTONDOWN);
  press.button.button = SDL_BUTTON_LEFT;
  press.button.x = 30;
  press.button.y = 40;
  SDL_Event release = press;
  release.type = SDL_MOUSEBUTTONUP;
  SDL_Event motion = HostEvent(SDL_MOUSEMOTION);
  motion.motion.x = 70;
  motion.motion.y = 80;
  SDL_Event exposed = HostEvent(SDL_WINDOWEVENT);
  exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
  const struct {
    const char* name;
    std::function<void()> source;
    UINT message;   // the message the next look takes; 0 for none
  } kCases[] = {
      {"key and its text", [&] { SDL_PushEvent(&key); SDL_PushEvent(&text); }, WM_KEYDOWN},
      {"button", [&] { SDL_PushEvent(&press); }, WM_LBUTTONDOWN},
      {"button up", [&] { SDL_PushEvent(&release); }, WM_LBUTTONUP},
      {"motion", [&] { SDL_PushEvent(&motion); }, WM_MOUSEMOVE},
      {"host window closed", [] { SDL_Event q = HostEvent(SDL_QUIT); SDL_PushEvent(&q); }, WM_CLOSE},
      {"window exposed", [&] { SDL_PushEvent(&exposed); }, 0},
      {"an event of another thread",
       [] {
         std::thread([] { SDL_Event u = HostEvent(SDL_USEREVENT); SDL_PushEvent(&u); }).join();
       },
       0},
      {"drawing",
       [] {
         GdiGetScreen().pBits[5 * GdiGetScreen().stride + 6] = 0x123456;
         GdiTouchScreen();
       },
       0},
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.name);
    while (Look()) {}
    ASSERT_TRUE(UserQueueQuiet());
    MSG m;
    EXPECT_FALSE(PeekMessage(&m, 0, 0, 0, PM_NOREMOVE));
    k.source();
    EXPECT_FALSE(UserQueueQuiet());
    EXPECT_EQ(Look(), k.message);
    EXPECT_FALSE(SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT));
    while (Look()) {}
    EXPECT_TRUE(UserQueueQuiet());
  }
  // The drawing was shown by the look that followed it.
  EXPECT_EQ(Shown(6, 5), 0x123456u);
}

// A drain of SDL's queue is trusted for one tick only: after it the next look pumps SDL, which
// reads the host's connection. A wait for input pumps by itself and stops the tick: the queue is
// not quiet after it until a look has drained SDL's queue again.
TEST_F(SdlBackEnd, QuietLastsOneTickAfterADrain) {
  DisplaySdlQuietTick(2);
  Look();
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  EXPECT_FALSE(UserQueueQuiet());
  DisplaySdlQuietTick(600000);
  Look();
  ASSERT_TRUE(UserQueueQuiet());
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  EXPECT_TRUE(UserQueueQuiet());

  EXPECT_FALSE(UserGetDisplayDriver()->pfnWait(5));
  EXPECT_FALSE(UserQueueQuiet());
  Look();
  EXPECT_TRUE(UserQueueQuiet());
}

#ifdef FDX_WINDEMO
TEST(Windemo, HeadlessSceneScreenshot) {
  std::string shot = TempPath("windemo.png");
  std::string cmd = std::string("FORMIDEX_DISPLAY=headless FORMIDEX_SCREEN=1024x768 '") +
                    FDX_WINDEMO + "' --screenshot '" + shot + "' --exit-after 500 > /dev/null";
  ASSERT_EQ(system(cmd.c_str()), 0);
  Png png;
  ASSERT_TRUE(ReadPng(shot, &png));
  remove(shot.c_str());
  ASSERT_EQ(png.cx, 1024);
  ASSERT_EQ(png.cy, 768);
  struct Case {
    const char* name;
    int x, y;
    COLORREF want;
  };
  // The main window was dragged from (60, 60) to (100, 92); the second window, clicked last,
  // is active; its rubber band runs from (664, 393) to (784, 493).
  const Case kCases[] = {
      {"desktop", 10, 10, RGB(192, 192, 192)},
      {"where the main window was", 70, 70, RGB(192, 192, 192)},
      {"main window frame, outer line", 100, 300, RGB(0, 0, 0)},
      {"main window caption, inactive", 150, 100, RGB(255, 255, 255)},
      {"second window caption, active", 760, 268, RGB(0, 0, 128)},
      {"child window background", 300, 400, RGB(255, 255, 192)},
      {"main window client", 500, 200, RGB(255, 255, 255)},
      {"rubber band, top edge", 700, 393, RGB(0, 0, 0)},
      {"inside the rubber band", 720, 440, RGB(255, 255, 255)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(png.At(c.x, c.y), c.want);
  }
}
#endif

}  // namespace
