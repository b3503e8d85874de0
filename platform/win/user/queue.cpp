// The message queue of the program: SendMessage, PostMessage (and broadcast), PostQuitMessage,
// GetMessage/PeekMessage with window and range filters in the Win16 order (posted messages,
// input, WM_QUIT, WM_PAINT, WM_TIMER), WaitMessage, TranslateMessage, DispatchMessage,
// timers on the kernel's clock, the hook chains, and the hand-over to the display back end.
// Owns the posted queue, the timer list, the hook chains and the quiet state: once a look at the
// whole queue has found nothing, every source of work clears it (UsrQueueStirred) and a peek
// asked while it holds returns at once (UserQueueQuiet).
#include <time.h>

#include <algorithm>
#include <deque>

#include "platform/win/kernel/kernel.h"
#include "platform/win/user/usrint.h"

namespace {

// Bounded by g_queueMax when PostMessage adds to the back. TranslateMessage puts its character
// message at the front without that check, so the size can exceed the limit.
std::deque<MSG> g_posted;
size_t g_queueMax = 8;
bool g_quit;
int g_quitCode;
MSG g_lastMsg;
std::vector<UsrTimer> g_timers;
UINT g_nextTimerId = 1;
const UserDisplayDriver* g_driver;
USERIDLEPROC g_idleProc;
bool g_idleActed;   // the idle proc answered TRUE in the wait in progress
int g_paintDispatch;  // set while a WM_PAINT is dispatched: BeginPaint clears it
HWND g_paintHwnd;

// The quiet state. g_stirs counts the calls of UsrQueueStirred, so that a look during which a
// source added work (a conversion of input sends messages) does not make the queue quiet.
bool g_quiet;
uint32_t g_stirs;
bool g_quietTimed;   // a timer runs: the state ends at g_quietUntil, the first due time
DWORD g_quietUntil;

struct Hook {
  int id;
  HOOKPROC proc;
  HHOOK h;
};
std::vector<Hook> g_hooks;  // newest first
// Handles start at 1 because 0 is what SetWindowsHookEx returns for failure.
HHOOK g_nextHook = 1;

// A range of 0 to 0 means no filter. Otherwise both ends are inclusive.
bool InRange(UINT msg, UINT lo, UINT hi) {
  return (lo == 0 && hi == 0) || (msg >= lo && msg <= hi);
}
bool ForWindow(HWND h, HWND filter) { return !filter || h == filter || IsChild(filter, h); }

// Looks for one message in a fixed order and stops at the first source that has a match. With
// remove false the posted message, the quit flag and the timer due times stay as they are, so the
// next look can find the same message again.
bool TakeMessage(MSG* out, HWND filter, UINT lo, UINT hi, bool remove) {
  // Due caret blinks happen without a message.
  DWORD now = UsrNow();
  // Times are compared by the sign of their 32-bit difference, so the test survives the wrap of
  // the tick count: with due 0xFFFFFFF0 and now 5 the difference is 21, and the timer is due. The
  // blink runs whatever the filters of the caller are.
  for (auto& t : g_timers)
    if (t.fSystem && t.id == kUsrCaretTimer && (int32_t)(now - t.due) >= 0) {
      t.due = now + t.interval;
      UsrCaretTimer();
    }

  for (size_t i = 0; i < g_posted.size(); i++) {
    const MSG& m = g_posted[i];
    // A message posted without a window is found only by a caller that gives no window filter. A
    // message with a window must belong to the filter window or one of its children.
    if ((m.hwnd && !ForWindow(m.hwnd, filter)) || (!m.hwnd && filter) ||
        !InRange(m.message, lo, hi))
      continue;
    *out = m;
    if (remove) g_posted.erase(g_posted.begin() + i);
    return true;
  }
  if (UsrPeekInput(out, filter, lo, hi, remove)) return true;
  if (g_quit && InRange(WM_QUIT, lo, hi)) {
    *out = {};
    out->message = WM_QUIT;
    out->wParam = (WPARAM)g_quitCode;
    out->time = UsrNow();
    GetCursorPos(&out->pt);
    // Quitting is a flag, so taking WM_QUIT delivers it once. A nested loop that takes it has to
    // call PostQuitMessage again for the loop outside, as NextInput in track.cpp does.
    if (remove) g_quit = false;
    return true;
  }
  if (InRange(WM_PAINT, lo, hi)) {
    if (HWND h = UsrFindPaintWindow(filter)) {
      *out = {};
      out->hwnd = h;
      out->message = WM_PAINT;
      out->time = UsrNow();
      GetCursorPos(&out->pt);
      // Taking WM_PAINT does not validate the window: while an update region remains, the message
      // is produced again. A paint request with no region has nothing to validate, so its flag is
      // cleared here.
      if (remove) {
        UsrWnd* w = UsrGetWnd(h);
        if (w && !w->hrgnUpdate) w->fInternalPaint = false;
      }
      return true;
    }
  }
  if (InRange(WM_TIMER, lo, hi)) {
    UsrTimer* best = nullptr;
    for (auto& t : g_timers) {
      if (t.fSystem) continue;
      if ((int32_t)(now - t.due) < 0) continue;
      if (t.hwnd ? !ForWindow(t.hwnd, filter) : filter != 0) continue;
      // Among the due timers the one that has waited longest wins, so a short interval cannot
      // starve the others.
      if (!best || (int32_t)(t.due - best->due) < 0) best = &t;
    }
    if (best) {
      *out = {};
      out->hwnd = best->hwnd;
      out->message = WM_TIMER;
      out->wParam = (WPARAM)best->id;
      out->lParam = (LPARAM)best->proc;
      out->time = now;
      GetCursorPos(&out->pt);
      // The next due time counts from now and not from the old due time, so missed ticks merge
      // into one. With interval 100, due 1000 and now 1350, one WM_TIMER comes and the next is due
      // at 1450.
      if (remove) best->due = now + best->interval;
      return true;
    }
  }
  if (InRange(WM_SYSTIMER, lo, hi)) {
    for (auto& t : g_timers) {
      // The caret timer is left out because its blink was already handled at the top, without a
      // message.
      if (!t.fSystem || t.id == kUsrCaretTimer || (int32_t)(now - t.due) < 0) continue;
      if (!ForWindow(t.hwnd, filter)) continue;
      *out = {};
      out->hwnd = t.hwnd;
      out->message = WM_SYSTIMER;
      out->wParam = (WPARAM)t.id;
      out->time = now;
      GetCursorPos(&out->pt);
      if (remove) t.due = now + t.interval;
      return true;
    }
  }
  return false;
}

void Flush() {
  if (g_driver && g_driver->pfnFlush) g_driver->pfnFlush();
}

// Gives the DDE bridge and the back end a chance to bring in new work. The wait time of 0 asks the
// driver not to block.
void Poll() {
  UsrDdeBridgeGlance();
  if (g_driver && g_driver->pfnWait) g_driver->pfnWait(0);
}

// After a look at the whole queue that found nothing: quiet until a source stirs or the first
// timer (the caret's too, whose blink needs no message) comes due.
void BecomeQuiet() {
  // The look may have been followed by new work, so the cheap sources are checked once more before
  // the state is set.
  if (!g_posted.empty() || UserInputPending() || g_quit) return;
  g_quiet = true;
  g_quietTimed = !g_timers.empty();
  if (g_quietTimed) {
    // The earliest due time is found by signed differences, starting from a real entry, since no
    // constant is a valid minimum on a clock that wraps.
    g_quietUntil = g_timers.front().due;
    for (const auto& t : g_timers)
      if ((int32_t)(t.due - g_quietUntil) < 0) g_quietUntil = t.due;
  }
}

bool GetOrPeek(MSG* msg, HWND filter, UINT lo, UINT hi, bool remove) {
  uint32_t stirs = g_stirs;
  if (!TakeMessage(msg, filter, lo, hi, remove)) {
    // Only a look without window or range filter shows that the whole queue is empty. The stir
    // count must also be unchanged, or work added during the look would be hidden behind the quiet
    // state.
    if (!filter && !lo && !hi && stirs == g_stirs) BecomeQuiet();
    return false;
  }
  if (remove) {
    // The copy is made before the hook runs. The hook gets the caller's own message and may change
    // it, while GetMessageTime and GetMessagePos go on answering from the message as it was taken.
    g_lastMsg = *msg;
    bool called = false;
    UsrCallHook(WH_GETMESSAGE, HC_ACTION, 0, (LPARAM)msg, &called);
  }
  return true;
}

}  // namespace

DWORD UsrNow() { return GetTickCount(); }

void UsrQueueStirred() {
  g_quiet = false;
  g_stirs++;
}

// An expired timer deadline ends the quiet state. The DDE bridge and the driver can merely veto it
// for this call, leaving g_quiet set. A driver without pfnQuiet vetoes it each time, so every peek
// then does a full look.
BOOL UserQueueQuiet() {
  if (!g_quiet) return FALSE;
  if (g_quietTimed && (int32_t)(UsrNow() - g_quietUntil) >= 0) {
    g_quiet = false;
    return FALSE;
  }
  if (!UsrDdeBridgeResting()) return FALSE;
  return !g_driver || (g_driver->pfnQuiet && g_driver->pfnQuiet());
}

// ---------------------------------------------------------------------------------------------
// Sending and posting

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Each handle is checked again just before its call, because the procedure of an earlier window
  // may have destroyed a later one.
  if (hwnd == HWND_BROADCAST) {
    for (HWND h : UsrTopLevelWindows())
      if (UsrGetWnd(h)) SendMessage(h, msg, wParam, lParam);
    // A conversation asked for here may be answered by another program.
    if (msg == WM_DDE_INITIATE) UsrDdeBridgeInitiate((HWND)wParam, lParam);
    return 0;
  }
  UsrWnd* w = UsrGetWnd(hwnd);
  if (!w || !w->proc) return 0;
  // The procedure runs directly on the caller's stack and the queue is not touched, so a sent
  // message overtakes everything posted. The window may be gone on return, and callers must look
  // it up again.
  return w->proc(hwnd, msg, wParam, lParam);
}

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (hwnd == HWND_BROADCAST) {
    BOOL ok = TRUE;
    // One failure makes the result FALSE but does not stop the broadcast. With 6 of 8 places taken
    // and three windows, two get the message, the third does not, and the answer is FALSE.
    for (HWND h : UsrTopLevelWindows())
      if (UsrGetWnd(h)) ok &= PostMessage(h, msg, wParam, lParam);
    return ok;
  }
  if (hwnd && !UsrGetWnd(hwnd)) return FALSE;
  if (g_posted.size() >= g_queueMax) return FALSE;
  MSG m = {};
  m.hwnd = hwnd;
  m.message = msg;
  m.wParam = wParam;
  m.lParam = lParam;
  m.time = UsrNow();
  GetCursorPos(&m.pt);
  g_posted.push_back(m);
  UsrQueueStirred();
  return TRUE;
}

BOOL PostAppMessage(HTASK, UINT msg, WPARAM wParam, LPARAM lParam) {
  return PostMessage(0, msg, wParam, lParam);
}

// Needs no place in the posted queue, so it works when that is full, and TakeMessage hands out
// matching posted messages and input first. A second call replaces the exit code.
void PostQuitMessage(int code) {
  g_quit = true;
  g_quitCode = code;
  UsrQueueStirred();
}

BOOL SetMessageQueue(int cMsg) {
  if (cMsg <= 0 || cMsg > 120) return FALSE;
  // A smaller limit drops nothing already queued. It just makes PostMessage fail until the queue
  // has drained below it.
  g_queueMax = (size_t)cMsg;
  return TRUE;
}

void UsrRemoveMessagesFor(HWND hwnd) {
  for (size_t i = 0; i < g_posted.size();)
    if (g_posted[i].hwnd == hwnd) {
      // The message is copied and erased before UsrDropLost gets it, since the erase ends the life
      // of the element. The index stays put, as the next message has moved into its place.
      MSG m = g_posted[i];
      g_posted.erase(g_posted.begin() + i);
      UsrDropLost(m);
    } else {
      i++;
    }
}

BOOL InSendMessage() { return FALSE; }  // one task: no message comes from another
BOOL ReplyMessage(LRESULT) { return FALSE; }

// ---------------------------------------------------------------------------------------------
// Reading the queue

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT lo, UINT hi, UINT flags) {
  if (!msg) return FALSE;
  // Comes before the flush and the poll, so a program that peeks in a tight loop pays almost
  // nothing while there is no work.
  if (UserQueueQuiet()) return FALSE;
  UsrDesktop();
  // PM_NOYIELD leaves out only the flush. The poll for new work still happens.
  if (!(flags & PM_NOYIELD)) Flush();
  Poll();
  return GetOrPeek(msg, hwnd, lo, hi, (flags & PM_REMOVE) != 0);
}

// Returns FALSE only for WM_QUIT, tested after the WH_GETMESSAGE hook has seen the message, or for
// a null pointer. A wait may end with nothing to deliver, so each turn looks at the queue afresh.
BOOL GetMessage(MSG* msg, HWND hwnd, UINT lo, UINT hi) {
  if (!msg) return FALSE;
  UsrDesktop();
  for (;;) {
    Poll();
    if (GetOrPeek(msg, hwnd, lo, hi, true)) return msg->message != WM_QUIT;
    DWORD due = UserNextTimerDue();
    DWORD now = UsrNow();
    // The wait lasts until the first timer: due 1200 at time 1000 gives 200 ms, an overdue timer
    // gives 0, and no timer gives 0xFFFFFFFF, a wait without limit.
    UsrWaitForInput(due == 0xFFFFFFFF ? 0xFFFFFFFF : ((int32_t)(due - now) > 0 ? due - now : 0));
  }
}

void WaitMessage() { UserWaitMessageScripted(); }

BOOL UserWaitMessageScripted() {
  UsrDesktop();
  Poll();
  if (UserQueueHasWork()) return FALSE;
  DWORD due = UserNextTimerDue();
  DWORD now = UsrNow();
  // UsrWaitForInput only ever sets this flag, so it must be cleared here or an earlier wait would
  // decide the answer.
  g_idleActed = false;
  UsrWaitForInput(due == 0xFFFFFFFF ? 0xFFFFFFFF : ((int32_t)(due - now) > 0 ? due - now : 0));
  return g_idleActed;
}

// Tries the ways of getting work from cheapest to slowest: pending work, the idle procedure, the
// virtual clock, the driver's wait, and last a plain sleep. TRUE does not promise a message, so
// callers must look again.
BOOL UsrWaitForInput(DWORD ms) {
  Flush();
  if (UserDdeBridgePoll() || UserQueueHasWork()) return TRUE;
  if (g_idleProc && g_idleProc()) {
    g_idleActed = true;
    return TRUE;
  }
  if (KrnIsVirtualClock() && UsrDdeBridgeTalking()) {
    // Another program answers in its own time: the clock moves as the host's does meanwhile.
    return UsrDdeBridgeWait(ms);
  }
  if (KrnIsVirtualClock()) {
    DWORD due = UserNextTimerDue();
    if (due != 0xFFFFFFFF) {
      DWORD now = UsrNow();
      // On the virtual clock no real time passes: the clock jumps exactly to the next due time, so
      // the caller's next look finds that timer due.
      if ((int32_t)(due - now) > 0) KrnAdvanceClock(due - now);
      return TRUE;
    }
  }
  if (g_driver && g_driver->pfnWait)
    return g_driver->pfnWait(KrnIsVirtualClock() ? 0xFFFFFFFF : ms);
  if (ms == 0) return FALSE;
  // Without a driver to wake the program, sleep is cut into slices of at most 50 ms. Even an
  // unlimited wait returns after one slice, and the loop in GetMessage polls again.
  DWORD step = std::min<DWORD>(ms, 50);
  struct timespec ts = {(time_t)(step / 1000), (long)(step % 1000) * 1000000L};
  nanosleep(&ts, nullptr);
  return FALSE;
}

// Neither waits nor moves the clock. FALSE tells a modal loop that nothing more will come, and
// NextInput then ends its tracking.
BOOL UsrModalIdle() {
  Flush();
  if (UserQueueHasWork()) return TRUE;
  return g_idleProc && g_idleProc();
}

BOOL UserQueueHasWork() {
  if (!g_posted.empty() || UserInputPending() || g_quit) return TRUE;
  if (UsrFindPaintWindow(0)) return TRUE;
  DWORD now = UsrNow();
  // A due caret timer is not counted, as it yields no message. Counting it would end a wait with
  // nothing to fetch.
  for (auto& t : g_timers)
    if ((!t.fSystem || t.id != kUsrCaretTimer) && (int32_t)(now - t.due) >= 0) return TRUE;
  return FALSE;
}

DWORD UserNextTimerDue() {
  DWORD best = 0xFFFFFFFF;
  bool any = false;
  DWORD now = UsrNow();
  for (auto& t : g_timers) {
    if (!any || (int32_t)(t.due - best) < 0) best = t.due;
    any = true;
  }
  // An overdue timer is reported as due now, so callers that subtract the current time get 0. The
  // caret timer is included here, so that waits end in time for its blink.
  if (any && (int32_t)(best - now) < 0) best = now;
  return any ? best : 0xFFFFFFFF;
}

DWORD GetQueueStatus(UINT flags) {
  UINT st = 0;
  if (!g_posted.empty()) st |= QS_POSTMESSAGE;
  if (UserInputPending()) st |= QS_KEY | QS_MOUSE;
  if (UsrFindPaintWindow(0)) st |= QS_PAINT;
  DWORD now = UsrNow();
  for (auto& t : g_timers)
    if (!t.fSystem && (int32_t)(now - t.due) >= 0) st |= QS_TIMER;
  st &= flags;
  // Both words carry the same bits: what is present now, with no record of what is new since the
  // last call.
  return MAKELONG((WORD)st, (WORD)st);
}

BOOL GetInputState() { return UserInputPending(); }

DWORD GetMessageTime() { return g_lastMsg.time; }
DWORD GetMessagePos() { return MAKELONG((WORD)g_lastMsg.pt.x, (WORD)g_lastMsg.pt.y); }
LONG GetMessageExtraInfo() { return 0; }

BOOL TranslateMessage(const MSG* m) {
  if (!m) return FALSE;
  if (m->message != WM_KEYDOWN && m->message != WM_SYSKEYDOWN) return FALSE;
  int ch = UsrCharForKey(m);
  if (!ch) return FALSE;
  MSG c = *m;
  c.message = m->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
  c.wParam = (WPARAM)(BYTE)ch;
  // Placed at the front so that the character is the next posted message, ahead of those already
  // waiting; at the back, typed text could fall behind them. The copy keeps the window, time and
  // position of the key message.
  g_posted.push_front(c);
  UsrQueueStirred();
  return TRUE;
}

LRESULT DispatchMessage(const MSG* m) {
  if (!m) return 0;
  // Window, id and procedure must all match a live timer. A message left from before SetTimer
  // replaced the procedure is therefore dropped too. The procedure is given the current time, not
  // the time in the message.
  if (m->message == WM_TIMER && m->lParam) {
    // The timer must still exist: a killed timer's message is not delivered.
    for (auto& t : g_timers)
      if (!t.fSystem && t.hwnd == m->hwnd && t.id == m->wParam && (LPARAM)t.proc == m->lParam) {
        t.proc(m->hwnd, WM_TIMER, m->wParam, UsrNow());
        return 0;
      }
    return 0;
  }
  if (!m->hwnd) return 0;
  UsrWnd* w = UsrGetWnd(m->hwnd);
  if (!w) return 0;
  if (m->message == WM_PAINT) {
    // Saved and restored because a paint procedure may itself dispatch WM_PAINT for another
    // window. Without this the inner dispatch would spoil the outer one's check for BeginPaint.
    int saved = g_paintDispatch;
    HWND savedH = g_paintHwnd;
    g_paintDispatch = 1;
    g_paintHwnd = m->hwnd;
    LRESULT r = w->proc(m->hwnd, m->message, m->wParam, m->lParam);
    // A window that did not call BeginPaint would get WM_PAINT for ever: validate it.
    if (g_paintDispatch && UsrGetWnd(m->hwnd)) {
      // The window is looked up again because its procedure may have destroyed it, which would
      // leave w dangling.
      UsrWnd* pw = UsrGetWnd(m->hwnd);
      if (pw->hrgnUpdate) {
        DeleteObject(pw->hrgnUpdate);
        pw->hrgnUpdate = 0;
      }
      pw->fErase = false;
      pw->fInternalPaint = false;
    }
    g_paintDispatch = saved;
    g_paintHwnd = savedH;
    return r;
  }
  return w->proc(m->hwnd, m->message, m->wParam, m->lParam);
}

void UsrBeginPaintCalled(HWND hwnd) {
  // The handle is compared so that BeginPaint on some other window does not count for the one
  // being painted.
  if (g_paintHwnd == hwnd) g_paintDispatch = 0;
}

// ---------------------------------------------------------------------------------------------
// Timers

UINT SetTimer(HWND hwnd, UINT id, UINT ms, TIMERPROC proc) {
  if (hwnd && !UsrGetWnd(hwnd)) return 0;
  UsrDesktop();
  if (ms == 0) ms = 1;
  // The interval is kept within 1 to 65535 ms: 0 becomes 1 and 100000 becomes 65535.
  if (ms > 0xFFFF) ms = 0xFFFF;
  DWORD now = UsrNow();
  if (hwnd) {
    for (auto& t : g_timers)
      if (!t.fSystem && t.hwnd == hwnd && t.id == id) {
        // Setting an existing timer of a window restarts it in place, so this works even when the
        // list is full.
        t.interval = ms;
        t.due = now + ms;
        t.proc = proc;
        UsrQueueStirred();
        return id ? id : 1;
      }
  } else {
    // A timer without a window gets an id of its own.
    for (;;) {
      // Ids run from 1 to 0x7FFF and then start over, skipping those still held by timers without
      // a window.
      id = g_nextTimerId++;
      if (g_nextTimerId > 0x7FFF) g_nextTimerId = 1;
      bool used = false;
      for (auto& t : g_timers)
        if (!t.hwnd && t.id == id) used = true;
      if (!used) break;
    }
  }
  // System timers count towards the 64 as well, though UsrSetSystemTimer itself does not check the
  // limit.
  if (g_timers.size() >= 64) return 0;
  g_timers.push_back({hwnd, id, ms, now + ms, proc, false});
  UsrQueueStirred();
  return hwnd ? (id ? id : 1) : id;
}

// The quiet state is left alone: if the killed timer set its deadline, the state merely ends early
// and costs one extra look.
BOOL KillTimer(HWND hwnd, UINT id) {
  for (size_t i = 0; i < g_timers.size(); i++)
    if (!g_timers[i].fSystem && g_timers[i].hwnd == hwnd && g_timers[i].id == id) {
      g_timers.erase(g_timers.begin() + i);
      return TRUE;
    }
  return FALSE;
}

UINT UsrSetSystemTimer(HWND hwnd, UINT id, UINT ms) {
  // Removing the old entry first keeps one timer per window and id. TrackScrollBar relies on this
  // when it changes from the repeat delay to the repeat rate.
  UsrKillSystemTimer(hwnd, id);
  g_timers.push_back({hwnd, id, ms ? ms : 1, UsrNow() + (ms ? ms : 1), nullptr, true});
  UsrQueueStirred();
  return id;
}

void UsrKillSystemTimer(HWND hwnd, UINT id) {
  for (size_t i = 0; i < g_timers.size(); i++)
    if (g_timers[i].fSystem && g_timers[i].hwnd == hwnd && g_timers[i].id == id) {
      g_timers.erase(g_timers.begin() + i);
      return;
    }
}

void UsrKillTimersOf(HWND hwnd) {
  for (size_t i = 0; i < g_timers.size();)
    if (g_timers[i].hwnd == hwnd)
      g_timers.erase(g_timers.begin() + i);
    else
      i++;
}

// ---------------------------------------------------------------------------------------------
// Hooks

HOOKPROC SetWindowsHook(int id, HOOKPROC proc) {
  if (!proc) return nullptr;
  HOOKPROC prev = nullptr;
  for (auto& h : g_hooks)
    if (h.id == id) {
      prev = h.proc;
      break;
    }
  g_hooks.insert(g_hooks.begin(), {id, proc, g_nextHook++});
  return prev;
}

BOOL UnhookWindowsHook(int id, HOOKPROC proc) {
  for (size_t i = 0; i < g_hooks.size(); i++)
    if (g_hooks[i].id == id && g_hooks[i].proc == proc) {
      g_hooks.erase(g_hooks.begin() + i);
      return TRUE;
    }
  return FALSE;
}

HHOOK SetWindowsHookEx(int id, HOOKPROC proc, HINSTANCE, HTASK) {
  if (!proc) return 0;
  HHOOK h = g_nextHook++;
  // After a wrap the counter skips 0, which would read as failure.
  if (!g_nextHook) g_nextHook = 1;
  g_hooks.insert(g_hooks.begin(), {id, proc, h});
  return h;
}

BOOL UnhookWindowsHookEx(HHOOK hh) {
  for (size_t i = 0; i < g_hooks.size(); i++)
    if (g_hooks[i].h == hh) {
      g_hooks.erase(g_hooks.begin() + i);
      return TRUE;
    }
  return FALSE;
}

// Finds the caller's hook, then calls the next older one of the same id. With handles 3, 2 and 1
// in the list, where 3 and 1 share an id, a call from 3 goes to 1. An unknown handle or the end of
// the chain gives 0.
LRESULT CallNextHookEx(HHOOK hh, int code, WPARAM wParam, LPARAM lParam) {
  bool seen = false;
  int id = 0;
  for (size_t i = 0; i < g_hooks.size(); i++) {
    if (!seen) {
      if (g_hooks[i].h == hh) {
        seen = true;
        id = g_hooks[i].id;
      }
      continue;
    }
    if (g_hooks[i].id == id) return g_hooks[i].proc(code, wParam, lParam);
  }
  return 0;
}

LRESULT DefHookProc(int code, WPARAM wParam, LPARAM lParam, HOOKPROC* next) {
  if (!next || !*next) return 0;
  return (*next)(code, wParam, lParam);
}

// Calls just the newest hook of the id; older ones run only if that hook passes the call on. The
// called flag tells a missing hook from one that answered 0.
LRESULT UsrCallHook(int id, int code, WPARAM wParam, LPARAM lParam, bool* called) {
  *called = false;
  for (auto& h : g_hooks)
    if (h.id == id) {
      *called = true;
      // The hook may unhook itself while it runs, which changes g_hooks. The pointer is copied
      // first and the loop is left straight after the call, so the changed list is not touched
      // again.
      HOOKPROC p = h.proc;
      return p(code, wParam, lParam);
    }
  return 0;
}

BOOL CallMsgFilter(MSG* m, int code) {
  if (!m) return FALSE;
  bool called = false;
  LRESULT r = UsrCallHook(WH_SYSMSGFILTER, code, 0, (LPARAM)m, &called);
  // A nonzero answer from the system-wide filter consumes the message, and the WH_MSGFILTER hook
  // does not see it.
  if (called && r) return TRUE;
  r = UsrCallHook(WH_MSGFILTER, code, 0, (LPARAM)m, &called);
  return called && r;
}

void UsrResetHooks() { g_hooks.clear(); }

// ---------------------------------------------------------------------------------------------
// Back end and reset

void UserSetDisplayDriver(const UserDisplayDriver* d) {
  // Setting the same driver again does not close it.
  if (g_driver && g_driver != d && g_driver->pfnClose) g_driver->pfnClose();
  g_driver = d;
  UsrQueueStirred();
  UsrUpdateCursorShape();
}

const UserDisplayDriver* UserGetDisplayDriver() { return g_driver; }

void UserSetModalIdleProc(USERIDLEPROC proc) { g_idleProc = proc; }

void UsrResetQueue() {
  std::deque<MSG> posted;
  // The messages are moved to a local list first, so whatever UsrDropLost does to the queue cannot
  // disturb this loop. The driver and the idle procedure are kept through a reset.
  posted.swap(g_posted);
  for (const MSG& m : posted) UsrDropLost(m);
  g_queueMax = 8;
  g_quit = false;
  g_quitCode = 0;
  g_lastMsg = {};
  g_timers.clear();
  g_nextTimerId = 1;
  g_paintDispatch = 0;
  g_paintHwnd = 0;
  UsrQueueStirred();
}

void UserReset() {
  // Windows go first, while their procedures can still be told.
  for (;;) {
    // The list is fetched anew each turn, since destroying one window can remove or create others.
    std::vector<HWND> tops = UsrTopLevelWindows();
    if (tops.empty()) break;
    HWND h = tops.front();
    DestroyWindow(h);
    // A window that survives DestroyWindow would be first in the list again and again, so the loop
    // gives up.
    if (IsWindow(h)) break;
  }
  UsrResetPaint();
  UsrResetWindows();
  UsrResetWinPos();
  UsrResetClasses();
  // Follows the destruction of the windows, so that messages their procedures posted on the way
  // out are dropped too.
  UsrResetQueue();
  UsrResetHooks();
  UsrResetInput();
  UsrResetMetrics();
}
