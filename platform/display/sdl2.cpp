// The SDL2 back end: a host window of the screen's size shows the framebuffer whenever GDI's
// serial says it changed; host mouse and keyboard events become USER input with Windows
// virtual keys, the text the host types becomes the Windows-1252 characters of the keys, and
// files dropped on the window become WM_DROPFILES. Owns the SDL window, renderer, texture and
// cursors, the drop being collected, and the quiet test's event watch and tick.
#include <SDL.h>

#include <atomic>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/display/display.h"
#include "platform/display/dspint.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/gdi/screen.h"

namespace {

SDL_Window* g_win;
SDL_Renderer* g_ren;
SDL_Texture* g_tex;
uint32_t g_serial = 0xFFFFFFFF;
bool g_force = true;
std::map<WORD, SDL_Cursor*> g_cursors;

// A key goes down; the text event that follows it (if any) gives its character.
struct {
  bool pending;
  int vk;
} g_key;

// The quiet test. SDL reads the host's connection only when it pumps, so between pumps the back
// end cannot know whether input came; a look at SDL's own queue would cost a pump. Instead a
// drain of SDL's queue is trusted for one tick: g_stirred is set by every event that reaches
// SDL's queue (an event watch: events sent outside a pump, from any thread) and by an SDL timer
// every g_tickMs, and only a drain clears it. The tick runs while the program is busy; a wait for
// input, which pumps by itself, stops it until the next drain. So host input is read at the
// first look at the queue after the next tick: at most g_tickMs (plus the timer thread's
// latency) after it came, added to the time until that look.
std::atomic<bool> g_stirred{true};
SDL_TimerID g_tick;
Uint32 g_tickMs = 10;

int WatchEvent(void*, SDL_Event* e) {
#if SDL_VERSION_ATLEAST(2, 0, 22)
  // Every poll that finds SDL's queue empty adds and takes this marker of its own.
  if (e->type == SDL_POLLSENTINEL) return 0;
#else
  (void)e;
#endif
  g_stirred.store(true, std::memory_order_relaxed);
  return 0;
}

Uint32 Tick(Uint32 interval, void*) {
  g_stirred.store(true, std::memory_order_relaxed);
  return interval;
}

void StopTick() {
  if (g_tick) SDL_RemoveTimer(g_tick);
  g_tick = 0;
}

// The names of a host drop between SDL_DROPBEGIN and SDL_DROPCOMPLETE.
struct {
  bool open;
  std::vector<std::string> names;
} g_drop;

// Where the host mouse is on the screen: the pointer's desktop position less the window's (the
// window's own mouse state stands still while another program drags over it).
void HostMouse(int* x, int* y) {
  int gx = 0, gy = 0, wx = 0, wy = 0;
  if (g_win) {
    SDL_GetGlobalMouseState(&gx, &gy);
    SDL_GetWindowPosition(g_win, &wx, &wy);
    *x = gx - wx;
    *y = gy - wy;
  } else {
    SDL_GetMouseState(x, y);
  }
}

void FlushKey(BYTE ch) {
  if (!g_key.pending) return;
  g_key.pending = false;
  DspQueueKey(g_key.vk, TRUE, ch);
}

void Present() {
  GdiScreenInfo s = GdiGetScreen();
  if (!s.pBits || !g_tex) return;
  if (!g_force && s.serial == g_serial) return;
  g_force = false;
  g_serial = s.serial;
  SDL_UpdateTexture(g_tex, nullptr, s.pBits, s.stride * 4);
  SDL_RenderClear(g_ren);
  SDL_RenderCopy(g_ren, g_tex, nullptr, nullptr);
  SDL_RenderPresent(g_ren);
}

UINT ButtonMsg(int button, bool down) {
  switch (button) {
    case SDL_BUTTON_LEFT: return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    case SDL_BUTTON_RIGHT: return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    case SDL_BUTTON_MIDDLE: return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
  }
  return 0;
}

// Handles one host event; answers whether it gave input.
bool Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_MOUSEMOTION:
      FlushKey(0);
      DspQueueMouse(WM_MOUSEMOVE, e.motion.x, e.motion.y);
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (UINT m = ButtonMsg(e.button.button, e.type == SDL_MOUSEBUTTONDOWN)) {
        FlushKey(0);
        DspQueueMouse(m, e.button.x, e.button.y);
        return true;
      }
      return false;
    case SDL_KEYDOWN: {
      int vk = DisplaySdlKeyToVk(e.key.keysym.sym);
      if (!vk) return false;
      FlushKey(0);
      g_key.pending = true;
      g_key.vk = vk;
      return true;
    }
    case SDL_TEXTINPUT:
      if (g_key.pending) FlushKey(DisplayUtf8ToAnsi(e.text.text));
      return true;
    case SDL_KEYUP: {
      int vk = DisplaySdlKeyToVk(e.key.keysym.sym);
      if (!vk) return false;
      FlushKey(0);
      DspQueueKey(vk, FALSE, 0);
      return true;
    }
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN) {
        g_force = true;
        Present();
      } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        // Keys let go of in another host window would stay down for ever: release them.
        FlushKey(0);
        bool any = false;
        for (int vk = VK_BACK; vk < 256; vk++)
          if (GetAsyncKeyState(vk) < 0) {
            DspQueueKey(vk, FALSE, 0);
            any = true;
          }
        return any;
      }
      return false;
    case SDL_DROPBEGIN:
    case SDL_DROPFILE:
    case SDL_DROPTEXT:
    case SDL_DROPCOMPLETE: {
      int x = 0, y = 0;
      HostMouse(&x, &y);
      FlushKey(0);
      return DisplaySdlDropEvent(&e, x, y) && e.type != SDL_DROPBEGIN;
    }
    case SDL_QUIT: {
      // Closing the host window closes the program's top-level windows.
      HWND h = GetTopWindow(0);
      bool any = false;
      while (h) {
        if (IsWindowVisible(h)) {
          PostMessage(h, WM_CLOSE, 0, 0);
          any = true;
        }
        h = GetWindow(h, GW_HWNDNEXT);
      }
      if (!any) PostQuitMessage(0);
      return true;
    }
  }
  return false;
}

// Takes every event SDL has; the pump of the last, empty poll read the host's connection, so
// nothing waits then. What another thread adds meanwhile sets g_stirred again, or at worst (its
// watch ran just before the clear) waits for the next tick.
bool Drain() {
  bool got = false;
  SDL_Event e;
  for (;;) {
    g_stirred.store(false, std::memory_order_relaxed);
    if (!SDL_PollEvent(&e)) break;
    got |= Handle(e);
  }
  FlushKey(0);
  return got;
}

BOOL SdlWait(DWORD ms) {
  Present();
  bool got = Drain();
  if (got || ms == 0) {
    if (!g_tick) g_tick = SDL_AddTimer(g_tickMs, Tick, nullptr);
    return got;
  }
  // While the program waits the wait itself reads the host: no tick.
  StopTick();
  SDL_Event e;
  DWORD start = SDL_GetTicks();
  for (;;) {
    DWORD left = ms == 0xFFFFFFFF ? 100 : ms - (SDL_GetTicks() - start);
    if (ms != 0xFFFFFFFF && (int32_t)left <= 0) break;
    if (left > 100) left = 100;
    // The DDE bridge's socket is looked at every 20 ms while it is open.
    if (UserDdeBridgeFd() >= 0) {
      if (left > 20) left = 20;
      if (UserDdeBridgePoll()) {
        got = true;
        break;
      }
    }
    if (SDL_WaitEventTimeout(&e, (int)left)) {
      got |= Handle(e);
      got |= Drain();
      if (got) break;
    }
    Present();
  }
  // The tick starts again with the next look at the queue: not quiet till then.
  FlushKey(0);
  return got;
}

void SdlFlush() { Present(); }

// Quiet while the screen shown is GDI's and nothing stirred since the last drain.
BOOL SdlQuiet() {
  if (!g_tick || g_force || g_stirred.load(std::memory_order_relaxed)) return FALSE;
  return GdiGetScreen().serial == g_serial;
}

void SdlSetCursor(HCURSOR h) {
  WORD id = UserCursorId(h);
  if (!h) {
    SDL_ShowCursor(SDL_DISABLE);
    return;
  }
  SDL_ShowCursor(SDL_ENABLE);
  // A program's own cursor becomes a host colour cursor of the same shape (its handles start at
  // 0x7C00, clear of the system cursor numbers kept in the same map).
  int cx = 0, cy = 0;
  POINT hot = {};
  if (const DWORD* px = UserGetCursorImage(h, &cx, &cy, &hot)) {
    SDL_Cursor*& own = g_cursors[h];
    if (!own) {
      SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<DWORD*>(px), cx, cy, 32,
                                                             cx * 4, SDL_PIXELFORMAT_ARGB8888);
      if (surf) {
        own = SDL_CreateColorCursor(surf, hot.x, hot.y);
        SDL_FreeSurface(surf);
      }
    }
    if (own) {
      SDL_SetCursor(own);
      return;
    }
  }
  SDL_SystemCursor sc = SDL_SYSTEM_CURSOR_ARROW;
  switch (id) {
    case 32513: sc = SDL_SYSTEM_CURSOR_IBEAM; break;
    case 32514: sc = SDL_SYSTEM_CURSOR_WAIT; break;
    case 32515: sc = SDL_SYSTEM_CURSOR_CROSSHAIR; break;
    case 32640: sc = SDL_SYSTEM_CURSOR_SIZEALL; break;
    case 32642: sc = SDL_SYSTEM_CURSOR_SIZENWSE; break;
    case 32643: sc = SDL_SYSTEM_CURSOR_SIZENESW; break;
    case 32644: sc = SDL_SYSTEM_CURSOR_SIZEWE; break;
    case 32645: sc = SDL_SYSTEM_CURSOR_SIZENS; break;
  }
  SDL_Cursor*& c = g_cursors[(WORD)sc];
  if (!c) c = SDL_CreateSystemCursor(sc);
  if (c) SDL_SetCursor(c);
}

void SdlClose() {
  StopTick();
  SDL_DelEventWatch(WatchEvent, nullptr);
  g_stirred.store(true, std::memory_order_relaxed);
  for (auto& [id, c] : g_cursors)
    if (c) SDL_FreeCursor(c);
  g_cursors.clear();
  if (g_tex) SDL_DestroyTexture(g_tex);
  if (g_ren) SDL_DestroyRenderer(g_ren);
  if (g_win) SDL_DestroyWindow(g_win);
  g_tex = nullptr;
  g_ren = nullptr;
  g_win = nullptr;
  ClipSetHostDriver(nullptr);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_TIMER);
}

const UserDisplayDriver kSdl = {"sdl2", SdlWait, SdlFlush, SdlSetCursor, SdlClose, SdlQuiet};

// CF_TEXT is shared with the host's clipboard while the host window is open.
void SdlClipSetText(const char* lpszUtf8) { SDL_SetClipboardText(lpszUtf8); }

BOOL SdlClipGetText(std::string* pOut) {
  if (!SDL_HasClipboardText()) return FALSE;
  char* text = SDL_GetClipboardText();
  if (!text) return FALSE;
  *pOut = text;
  SDL_free(text);
  return TRUE;
}

const ClipHostDriver kSdlClip = {SdlClipSetText, SdlClipGetText};

}  // namespace

unsigned DisplaySdlQuietTick(unsigned ms) {
  unsigned was = g_tickMs;
  g_tickMs = ms ? ms : 1;
  // The next drain starts a tick of the new span.
  StopTick();
  return was;
}

BOOL DisplaySdlDropEvent(const SDL_Event* e, int x, int y) {
  if (!e) return FALSE;
  switch (e->type) {
    case SDL_DROPBEGIN:
      g_drop.open = true;
      g_drop.names.clear();
      return TRUE;
    case SDL_DROPFILE:
    case SDL_DROPTEXT:
      if (e->drop.file) {
        // Dropped text is not a file: only its memory is given back.
        if (e->type == SDL_DROPFILE && *e->drop.file) g_drop.names.push_back(e->drop.file);
        SDL_free(e->drop.file);
      }
      if (g_drop.open) return TRUE;
      break;
    case SDL_DROPCOMPLETE: g_drop.open = false; break;
    default: return FALSE;
  }
  std::vector<std::string> names;
  names.swap(g_drop.names);
  if (!names.empty()) DspQueueDrop(x, y, names);
  return TRUE;
}

const UserDisplayDriver* DspOpenSdl() {
  if (g_win) return &kSdl;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0) return nullptr;
  GdiScreenInfo s = GdiGetScreen();
  g_win = SDL_CreateWindow("Formidex", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, s.cx, s.cy,
                           SDL_WINDOW_SHOWN);
  if (!g_win) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_TIMER);
    return nullptr;
  }
  g_ren = SDL_CreateRenderer(g_win, -1, SDL_RENDERER_SOFTWARE);
  if (!g_ren) g_ren = SDL_CreateRenderer(g_win, -1, 0);
  g_tex = g_ren ? SDL_CreateTexture(g_ren, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                    s.cx, s.cy)
                : nullptr;
  if (!g_tex) {
    SdlClose();
    return nullptr;
  }
  SDL_StartTextInput();
  // Files dropped on the host window become WM_DROPFILES.
  SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
  SDL_EventState(SDL_DROPBEGIN, SDL_ENABLE);
  SDL_EventState(SDL_DROPCOMPLETE, SDL_ENABLE);
  ClipSetHostDriver(&kSdlClip);
  g_stirred.store(true, std::memory_order_relaxed);
  SDL_AddEventWatch(WatchEvent, nullptr);
  g_force = true;
  Present();
  return &kSdl;
}

int DisplaySdlKeyToVk(int k) {
  if (k >= SDLK_a && k <= SDLK_z) return 'A' + (k - SDLK_a);
  if (k >= SDLK_0 && k <= SDLK_9) return '0' + (k - SDLK_0);
  if (k >= SDLK_F1 && k <= SDLK_F12) return VK_F1 + (k - SDLK_F1);
  if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return VK_NUMPAD1 + (k - SDLK_KP_1);
  switch (k) {
    case SDLK_KP_0: return VK_NUMPAD0;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT: return VK_MENU;
    case SDLK_CAPSLOCK: return VK_CAPITAL;
    case SDLK_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDLK_SCROLLLOCK: return VK_SCROLL;
    case SDLK_PAUSE: return VK_PAUSE;
    case SDLK_PRINTSCREEN: return VK_SNAPSHOT;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_HOME: return VK_HOME;
    case SDLK_END: return VK_END;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_UP: return VK_UP;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_KP_MULTIPLY: return VK_MULTIPLY;
    case SDLK_KP_PLUS: return VK_ADD;
    case SDLK_KP_MINUS: return VK_SUBTRACT;
    case SDLK_KP_PERIOD: return VK_DECIMAL;
    case SDLK_KP_DIVIDE: return VK_DIVIDE;
    case SDLK_SEMICOLON: return VK_OEM_1;
    case SDLK_EQUALS: return VK_OEM_PLUS;
    case SDLK_COMMA: return VK_OEM_COMMA;
    case SDLK_MINUS: return VK_OEM_MINUS;
    case SDLK_PERIOD: return VK_OEM_PERIOD;
    case SDLK_SLASH: return VK_OEM_2;
    case SDLK_BACKQUOTE: return VK_OEM_3;
    case SDLK_LEFTBRACKET: return VK_OEM_4;
    case SDLK_BACKSLASH: return VK_OEM_5;
    case SDLK_RIGHTBRACKET: return VK_OEM_6;
    case SDLK_QUOTE: return VK_OEM_7;
  }
  return 0;
}
