// WM_SYSCOMMAND: the move and size tracking loops (SC_MOVE, SC_SIZE, the mouse forms 0xF012
// and 0xF001-0xF008) with their XOR drag frame, SC_CLOSE, SC_MINIMIZE, SC_MAXIMIZE, SC_RESTORE,
// the window scroll bars' click, auto-repeat and thumb tracking (SC_VSCROLL, SC_HSCROLL), and
// the pressing of the caption's minimise and maximise buttons. Called by DefWindowProc.
#include <algorithm>
#include <cstring>

#include "platform/win/user/usrint.h"

namespace {

// Takes the next input message for a modal loop of USER, or the WM_SYSTIMER of the scroll-bar
// repeat; other messages are dispatched. On a live display it waits for input or the next
// timer. On the headless screen only the queue and the modal idle procedure (a test script, or
// the test driver running the clock) can give more: when neither has anything, the answer is
// FALSE and the loop ends as if the button were let go.
bool NextInput(MSG* m, int filterCode) {
  for (;;) {
    if (PeekMessage(m, 0, 0, 0, PM_REMOVE)) {
      if (CallMsgFilter(m, filterCode)) continue;
      bool input = (m->message >= WM_KEYFIRST && m->message <= WM_KEYLAST) ||
                   (m->message >= WM_MOUSEFIRST && m->message <= WM_MOUSELAST) ||
                   (m->message >= WM_NCMOUSEMOVE && m->message <= WM_NCMBUTTONDBLCLK);
      if (input || (m->message == WM_SYSTIMER && m->wParam == kUsrScrollTimer)) return true;
      if (m->message == WM_QUIT) {
        PostQuitMessage((int)m->wParam);
        return false;
      }
      DispatchMessage(m);
      continue;
    }
    const UserDisplayDriver* d = UserGetDisplayDriver();
    bool live = d && strcmp(d->name, "headless") != 0;
    if (!live) {
      if (!UsrModalIdle()) return false;
      continue;
    }
    DWORD due = UserNextTimerDue();
    DWORD now = UsrNow();
    UsrWaitForInput(due == 0xFFFFFFFF ? 0xFFFFFFFF : ((int32_t)(due - now) > 0 ? due - now : 0));
  }
}

POINT MsgScreenPoint(const MSG& m) {
  if (m.message >= WM_NCMOUSEMOVE && m.message <= WM_NCMBUTTONDBLCLK)
    return {(int)(short)LOWORD(m.lParam), (int)(short)HIWORD(m.lParam)};
  POINT p = {(int)(short)LOWORD(m.lParam), (int)(short)HIWORD(m.lParam)};
  ClientToScreen(m.hwnd, &p);
  return p;
}

// The gray XOR frame of a window being moved or sized, drawn over everything.
void DragFrame(const RECT& rc, int thick, HWND hwndClip) {
  HDC hdc = GetDC(0);
  if (hwndClip) {
    // A child is dragged inside its parent's client area.
    RECT pc;
    GetClientRect(hwndClip, &pc);
    POINT o = {0, 0};
    ClientToScreen(hwndClip, &o);
    IntersectClipRect(hdc, o.x + pc.left, o.y + pc.top, o.x + pc.right, o.y + pc.bottom);
  }
  HBRUSH old = (HBRUSH)SelectObject(hdc, GetStockObject(GRAY_BRUSH));
  int w = UsrRcW(rc), h = UsrRcH(rc);
  thick = std::min(thick, std::min(w, h) / 2);
  if (thick < 1) thick = 1;
  PatBlt(hdc, rc.left, rc.top, w, thick, PATINVERT);
  PatBlt(hdc, rc.left, rc.bottom - thick, w, thick, PATINVERT);
  PatBlt(hdc, rc.left, rc.top + thick, thick, h - 2 * thick, PATINVERT);
  PatBlt(hdc, rc.right - thick, rc.top + thick, thick, h - 2 * thick, PATINVERT);
  SelectObject(hdc, old);
  ReleaseDC(0, hdc);
}

void TrackMoveSize(HWND hwnd, WPARAM cmd, LPARAM lParam) {
  UsrWnd* w = UsrGetWnd(hwnd);
  if (!w || (w->style & WS_MAXIMIZE)) return;
  bool sizing = (cmd & 0xFFF0) == SC_SIZE;
  if (sizing && (w->style & WS_MINIMIZE)) return;
  int low = cmd & 0x000F;
  bool mouse = low != 0;
  int ht = sizing ? (low ? low - 1 + HTLEFT : 0) : HTCAPTION;
  // A mouse loop starts where the button went down: the point given, else that of the message
  // being answered (the pointer may be further on already).
  POINT ptStart;
  if (mouse && lParam) {
    ptStart = {(int)(short)LOWORD(lParam), (int)(short)HIWORD(lParam)};
  } else if (mouse) {
    DWORD pos = GetMessagePos();
    ptStart = {(int)(short)LOWORD(pos), (int)(short)HIWORD(pos)};
  } else {
    GetCursorPos(&ptStart);
  }
  // A window without a sizing frame is sized only from an edge it offers itself: its own hit
  // test must answer, at the point the press began, the edge or corner the command names.
  if (sizing && !(w->style & WS_THICKFRAME)) {
    if (!mouse || SendMessage(hwnd, WM_NCHITTEST, 0, MAKELPARAM(ptStart.x, ptStart.y)) != ht) return;
    if (!(w = UsrGetWnd(hwnd))) return;
  }

  MINMAXINFO mmi;
  UsrGetMinMaxInfo(w, &mmi);
  SendMessage(hwnd, WM_GETMINMAXINFO, 0, (LPARAM)&mmi);
  if (!(w = UsrGetWnd(hwnd))) return;
  HWND hwndParent = (w->style & WS_CHILD) ? w->hwndParent : 0;
  RECT start = w->rcWindow, rc = start;
  int thick = (w->style & WS_THICKFRAME) ? GetSystemMetrics(SM_CXFRAME) : 2;
  if (w->style & WS_MINIMIZE) thick = 1;

  SetCapture(hwnd);
  DragFrame(rc, thick, hwndParent);
  bool commit = false;
  MSG m;
  auto apply = [&](POINT pt) {
    int dx = pt.x - ptStart.x, dy = pt.y - ptStart.y;
    RECT n = start;
    if (!sizing) {
      OffsetRect(&n, dx, dy);
    } else {
      if (ht == HTLEFT || ht == HTTOPLEFT || ht == HTBOTTOMLEFT) n.left += dx;
      if (ht == HTRIGHT || ht == HTTOPRIGHT || ht == HTBOTTOMRIGHT) n.right += dx;
      if (ht == HTTOP || ht == HTTOPLEFT || ht == HTTOPRIGHT) n.top += dy;
      if (ht == HTBOTTOM || ht == HTBOTTOMLEFT || ht == HTBOTTOMRIGHT) n.bottom += dy;
      int cx = std::clamp<int>(UsrRcW(n), mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x);
      int cy = std::clamp<int>(UsrRcH(n), mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y);
      if (n.left != start.left)
        n.left = n.right - cx;
      else
        n.right = n.left + cx;
      if (n.top != start.top)
        n.top = n.bottom - cy;
      else
        n.bottom = n.top + cy;
    }
    if (!EqualRect(&n, &rc)) {
      DragFrame(rc, thick, hwndParent);
      rc = n;
      DragFrame(rc, thick, hwndParent);
    }
  };
  POINT cur = ptStart;
  bool done = false;
  while (!done) {
    if (!NextInput(&m, sizing ? MSGF_SIZE : MSGF_MOVE)) {
      commit = mouse;
      break;
    }
    switch (m.message) {
      case WM_MOUSEMOVE:
      case WM_NCMOUSEMOVE:
        cur = MsgScreenPoint(m);
        apply(cur);
        break;
      case WM_LBUTTONUP:
      case WM_NCLBUTTONUP:
        cur = MsgScreenPoint(m);
        apply(cur);
        commit = true;
        done = true;
        break;
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN:
        switch (m.wParam) {
          case VK_RETURN:
            commit = true;
            done = true;
            break;
          case VK_ESCAPE: done = true; break;
          case VK_LEFT:
            cur.x -= 8;
            apply(cur);
            break;
          case VK_RIGHT:
            cur.x += 8;
            apply(cur);
            break;
          case VK_UP:
            cur.y -= 8;
            apply(cur);
            break;
          case VK_DOWN:
            cur.y += 8;
            apply(cur);
            break;
          default:
            if (!sizing || ht) break;
            break;
        }
        if (sizing && !ht) {
          if (m.wParam == VK_LEFT)
            ht = HTLEFT;
          else if (m.wParam == VK_RIGHT)
            ht = HTRIGHT;
          else if (m.wParam == VK_UP)
            ht = HTTOP;
          else if (m.wParam == VK_DOWN)
            ht = HTBOTTOM;
        }
        break;
      case WM_RBUTTONDOWN: done = true; break;
    }
  }
  DragFrame(rc, thick, hwndParent);
  ReleaseCapture();
  if (!commit || EqualRect(&rc, &start) || !(w = UsrGetWnd(hwnd))) return;
  POINT org = {0, 0};
  if (UsrWnd* p = UsrGetWnd(w->hwndParent)) org = {p->rcClient.left, p->rcClient.top};
  UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
  if (!sizing) flags |= SWP_NOSIZE;
  UsrSetWindowPos(hwnd, 0, rc.left - org.x, rc.top - org.y, UsrRcW(rc), UsrRcH(rc), flags);
}

// The part of a window scroll bar under a screen point: a scroll code, or -1 for the thumb
// (and for a bar with nothing to scroll, outside the arrows).
int ScrollPart(UsrWnd* w, int nBar, POINT pt, int* along) {
  RECT bar;
  int arrow, thumb, thumbLen;
  UsrScrollBarGeometry(w, nBar, &bar, &arrow, &thumb, &thumbLen);
  bool vert = nBar == SB_VERT;
  *along = vert ? pt.y - w->rcWindow.top - bar.top : pt.x - w->rcWindow.left - bar.left;
  int len = vert ? UsrRcH(bar) : UsrRcW(bar);
  if (*along < arrow) return SB_LINEUP;
  if (*along >= len - arrow) return SB_LINEDOWN;
  if (thumb < 0) return -1;
  if (*along < thumb) return SB_PAGEUP;
  if (*along >= thumb + thumbLen) return SB_PAGEDOWN;
  return -1;
}

void TrackScrollBar(HWND hwnd, int nBar, POINT pt) {
  UsrWnd* w = UsrGetWnd(hwnd);
  if (!w) return;
  RECT bar;
  int arrow, thumb, thumbLen;
  UsrScrollBarGeometry(w, nBar, &bar, &arrow, &thumb, &thumbLen);
  bool vert = nBar == SB_VERT;
  UINT msg = vert ? WM_VSCROLL : WM_HSCROLL;
  int len = vert ? UsrRcH(bar) : UsrRcW(bar);
  int along;
  int code = ScrollPart(w, nBar, pt, &along);
  bool thumbDrag = code < 0;
  if (thumbDrag && thumb < 0) return;

  SetCapture(hwnd);
  int nMin, nMax;
  GetScrollRange(hwnd, nBar, &nMin, &nMax);
  int grab = along - thumb;
  int pos = GetScrollPos(hwnd, nBar);
  // Held on an arrow or the shaft, the bar repeats on a system timer of the window: first after
  // the delay, then at the rate, while the pointer stays on the part it went down on.
  bool firstRepeat = true;
  if (!thumbDrag) {
    SendMessage(hwnd, msg, (WPARAM)code, 0);
    if (UsrGetWnd(hwnd)) UsrSetSystemTimer(hwnd, kUsrScrollTimer, USER_SCROLL_REPEAT_DELAY);
  }
  MSG m;
  for (;;) {
    if (!NextInput(&m, MSGF_SCROLLBAR)) break;
    if (!(w = UsrGetWnd(hwnd))) return;
    if (m.message == WM_LBUTTONUP || m.message == WM_NCLBUTTONUP) break;
    if (m.message == WM_SYSTIMER) {
      if (m.hwnd != hwnd || thumbDrag) continue;
      if (firstRepeat) {
        UsrSetSystemTimer(hwnd, kUsrScrollTimer, USER_SCROLL_REPEAT_RATE);
        firstRepeat = false;
      }
      POINT cur;
      GetCursorPos(&cur);
      int a;
      if (ScrollPart(w, nBar, cur, &a) == code) SendMessage(hwnd, msg, (WPARAM)code, 0);
      continue;
    }
    if (thumbDrag && (m.message == WM_MOUSEMOVE || m.message == WM_NCMOUSEMOVE)) {
      POINT p = MsgScreenPoint(m);
      int a = vert ? p.y - w->rcWindow.top - bar.top : p.x - w->rcWindow.left - bar.left;
      int span = len - 2 * arrow - thumbLen;
      if (span > 0) {
        int off = std::clamp(a - grab - arrow, 0, span);
        pos = nMin + (int)((long long)off * (nMax - nMin) / span);
        SendMessage(hwnd, msg, SB_THUMBTRACK, MAKELPARAM((WORD)pos, 0));
      }
    }
    if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) break;
  }
  UsrKillSystemTimer(hwnd, kUsrScrollTimer);
  ReleaseCapture();
  if (!UsrGetWnd(hwnd)) return;
  if (thumbDrag) SendMessage(hwnd, msg, SB_THUMBPOSITION, MAKELPARAM((WORD)pos, 0));
  SendMessage(hwnd, msg, SB_ENDSCROLL, 0);
}

}  // namespace

bool UsrTrackCaptionButton(HWND hwnd, int ht) {
  SetCapture(hwnd);
  MSG m;
  bool over = true;
  for (;;) {
    if (!NextInput(&m, MSGF_MOVE)) break;
    if (m.message == WM_LBUTTONUP || m.message == WM_NCLBUTTONUP) {
      POINT p = MsgScreenPoint(m);
      UsrWnd* w = UsrGetWnd(hwnd);
      over = w && UsrNcHitTest(w, p) == ht;
      break;
    }
    if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) {
      over = false;
      break;
    }
  }
  ReleaseCapture();
  return over && UsrGetWnd(hwnd);
}

static USERSYSCOMMANDPROC g_menuCommand;

void UserSetMenuCommandHandler(USERSYSCOMMANDPROC proc) { g_menuCommand = proc; }

void UsrSysCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  UsrWnd* w = UsrGetWnd(hwnd);
  if (!w) return;
  WPARAM cmd = wParam & 0xFFF0;
  switch (cmd) {
    case SC_MOVE:
    case SC_SIZE: TrackMoveSize(hwnd, wParam, lParam); break;
    case SC_CLOSE:
      if (!(w->cls->style & CS_NOCLOSE)) SendMessage(hwnd, WM_CLOSE, 0, 0);
      break;
    case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); break;
    case SC_MAXIMIZE: ShowWindow(hwnd, SW_SHOWMAXIMIZED); break;
    case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); break;
    case SC_VSCROLL:
    case SC_HSCROLL:
      TrackScrollBar(hwnd, cmd == SC_VSCROLL ? SB_VERT : SB_HORZ,
                     {(int)(short)LOWORD(lParam), (int)(short)HIWORD(lParam)});
      break;
    default:
      // SC_KEYMENU, SC_MOUSEMENU and the task switches belong to the menu layer.
      if (g_menuCommand) g_menuCommand(hwnd, wParam, lParam);
      break;
  }
}
