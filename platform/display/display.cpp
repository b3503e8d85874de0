// The choice of back end (FORMIDEX_DISPLAY, else sdl2 when a display exists and SDL starts),
// the headless back end, PNG screenshots of the screen, and the input log with its replay.
// Owns the current back end's name and the log file. Programs call DisplayOpen at start.
#include "platform/display/display.h"

#include <png.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <poll.h>

#include "platform/display/dspint.h"
#include "platform/win/gdi/screen.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/user/user.h"

namespace {

const char* g_name = "";
FILE* g_log;
DWORD g_logStart;

// The headless back end: nothing to show; a wait just lets the time pass.
BOOL HeadlessWait(DWORD ms) {
  // A wait of no time comes right after the queue polled the DDE bridge: nothing to show, and no
  // second read of its socket.
  if (ms == 0) return FALSE;
  DWORD step = ms > 50 ? 50 : ms;
  // The DDE bridge's socket wakes the wait.
  if (int fd = UserDdeBridgeFd(); fd >= 0) {
    struct pollfd p = {fd, POLLIN, 0};
    poll(&p, 1, (int)step);
    return UserDdeBridgePoll();
  }
  struct timespec ts = {0, (long)step * 1000000L};
  nanosleep(&ts, nullptr);
  return FALSE;
}
void HeadlessFlush() {}
void HeadlessCursor(HCURSOR) {}
void HeadlessClose() {}
// No host input ever comes, and nothing is shown.
BOOL HeadlessQuiet() { return TRUE; }

const UserDisplayDriver kHeadless = {"headless", HeadlessWait, HeadlessFlush, HeadlessCursor,
                                     HeadlessClose, HeadlessQuiet};

bool HaveHostDisplay() {
  const char* x = getenv("DISPLAY");
  const char* w = getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

}  // namespace

const char* DisplayOpen() {
  int cx, cy;
  if (!GdiDefaultScreenSize(&cx, &cy))
    fprintf(stderr, "FORMIDEX_SCREEN=%s is not a screen size such as 1024x768; using %dx%d.\n",
            getenv("FORMIDEX_SCREEN"), cx, cy);
  UserInitScreen();
  const char* want = getenv("FORMIDEX_DISPLAY");
  bool asked = want && strcmp(want, "sdl2") == 0;
  bool sdl = false;
  if (asked) {
    sdl = true;
  } else if (want && strcmp(want, "headless") == 0) {
    sdl = false;
  } else {
    if (want && *want)
      fprintf(stderr, "FORMIDEX_DISPLAY=%s is not known (headless or sdl2); using the default.\n",
              want);
    sdl = HaveHostDisplay();
  }
  if (sdl) {
    // Without a host display SDL is not even tried: it would only print errors of its own.
    const UserDisplayDriver* d = HaveHostDisplay() ? DspOpenSdl() : nullptr;
    if (d) {
      UserSetDisplayDriver(d);
      g_name = d->name;
      return g_name;
    }
    if (asked) {
      fprintf(stderr, HaveHostDisplay()
                          ? "FORMIDEX_DISPLAY=sdl2: the display could not be opened.\n"
                          : "FORMIDEX_DISPLAY=sdl2: no display was found (DISPLAY and "
                            "WAYLAND_DISPLAY are not set).\n");
      return nullptr;
    }
  }
  UserSetDisplayDriver(&kHeadless);
  g_name = kHeadless.name;
  return g_name;
}

void DisplayClose() {
  UserSetDisplayDriver(nullptr);
  g_name = "";
  if (g_log) {
    fclose(g_log);
    g_log = nullptr;
  }
}

const char* DisplayName() { return g_name; }

BOOL SaveScreenPNG(LPCSTR path) {
  if (!path) return FALSE;
  GdiScreenInfo s = GdiGetScreen();
  if (!s.pBits) return FALSE;
  FILE* f = fopen(path, "wb");
  if (!f) return FALSE;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, &info);
    fclose(f);
    return FALSE;
  }
  std::vector<png_byte> row(s.cx * 3);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    fclose(f);
    return FALSE;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, s.cx, s.cy, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < s.cy; y++) {
    const uint32_t* p = s.pBits + (size_t)y * s.stride;
    for (int x = 0; x < s.cx; x++) {
      row[x * 3] = (png_byte)(p[x] >> 16);
      row[x * 3 + 1] = (png_byte)(p[x] >> 8);
      row[x * 3 + 2] = (png_byte)p[x];
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return fclose(f) == 0;
}

// ---------------------------------------------------------------------------------------------
// Host input goes through here, so that it can be logged.

void DspQueueMouse(UINT msg, int x, int y) {
  if (g_log) {
    fprintf(g_log, "M %u %d %d %u\n", msg, x, y, (unsigned)(GetTickCount() - g_logStart));
    fflush(g_log);
  }
  UserQueueMouseInput(msg, x, y);
}

void DspQueueKey(int vk, BOOL down, BYTE ch) {
  if (g_log) {
    fprintf(g_log, "K %d %d %u %u\n", vk, down ? 1 : 0, ch,
            (unsigned)(GetTickCount() - g_logStart));
    fflush(g_log);
  }
  UserQueueKeyInput(vk, down, ch);
}

void DspQueueDrop(int x, int y, const std::vector<std::string>& names) {
  if (names.empty()) return;
  if (g_log) {
    // Names go one a line; '%' and line ends are written as %XX.
    fprintf(g_log, "D %d %d %u %u\n", x, y, (unsigned)(GetTickCount() - g_logStart),
            (unsigned)names.size());
    for (const std::string& n : names) {
      fputs("F ", g_log);
      for (char c : n)
        if (c == '%' || c == '\n' || c == '\r')
          fprintf(g_log, "%%%02X", (unsigned)(BYTE)c);
        else
          fputc(c, g_log);
      fputc('\n', g_log);
    }
    fflush(g_log);
  }
  std::vector<LPCSTR> p;
  for (const std::string& n : names) p.push_back(n.c_str());
  UserDropFiles(x, y, p.data(), (int)p.size());
}

void DisplayLogReady() {
  if (!g_log) return;
  fprintf(g_log, "R %u\n", (unsigned)(GetTickCount() - g_logStart));
  fflush(g_log);
}

BOOL DisplaySetInputLog(LPCSTR path) {
  if (g_log) fclose(g_log);
  g_log = path ? fopen(path, "w") : nullptr;
  g_logStart = GetTickCount();
  return !path || g_log != nullptr;
}

namespace {

// One line of a log without its line end; FALSE at the end of the file.
bool ReadLine(FILE* f, std::string* line) {
  line->clear();
  int c;
  while ((c = fgetc(f)) != EOF && c != '\n') line->push_back((char)c);
  return c != EOF || !line->empty();
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string Unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); i++) {
    int hi = s[i] == '%' && i + 2 < s.size() ? HexDigit(s[i + 1]) : -1;
    int lo = hi >= 0 ? HexDigit(s[i + 2]) : -1;
    if (lo >= 0) {
      out.push_back((char)(hi * 16 + lo));
      i += 2;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

}  // namespace

int DisplayReplayInput(LPCSTR path) {
  FILE* f = path ? fopen(path, "r") : nullptr;
  if (!f) return -1;
  std::string line;
  int n = 0;
  unsigned last = 0;
  while (ReadLine(f, &line)) {
    unsigned a = 0, d = 0, t = 0;
    int x = 0, y = 0;
    char kind = 0;
    if (sscanf(line.c_str(), "M %u %d %d %u", &a, &x, &y, &t) == 4)
      kind = 'M';
    else if (sscanf(line.c_str(), "K %d %u %u %u", &x, &a, &d, &t) == 4)
      kind = 'K';
    else if (sscanf(line.c_str(), "D %d %d %u %u", &x, &y, &t, &a) == 4)
      kind = 'D';
    else
      continue;
    // On the virtual clock the events keep their spacing (double clicks stay what they were).
    if (KrnIsVirtualClock() && t > last) KrnAdvanceClock(t - last);
    last = t;
    if (kind == 'M') {
      UserQueueMouseInput(a, x, y);
    } else if (kind == 'K') {
      if (x > 0 && x < 256) UserQueueKeyInput(x, a != 0, (BYTE)d);
    } else {
      std::vector<std::string> names;
      for (unsigned i = 0; i < a && ReadLine(f, &line); i++)
        if (line.compare(0, 2, "F ") == 0) names.push_back(Unescape(line.substr(2)));
      std::vector<LPCSTR> p;
      for (const std::string& s : names) p.push_back(s.c_str());
      if (!p.empty()) UserDropFiles(x, y, p.data(), (int)p.size());
    }
    n++;
  }
  fclose(f);
  return n;
}

BYTE DisplayUtf8ToAnsi(const char* utf8) {
  if (!utf8 || !*utf8) return 0;
  std::string a = KrnUtf8ToAnsi(utf8);
  if (a.size() != 1) return 0;
  if (a[0] == '?' && strcmp(utf8, "?") != 0) return 0;
  return (BYTE)a[0];
}
