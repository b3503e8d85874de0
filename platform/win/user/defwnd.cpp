// DefWindowProc: the default answer to every message, as Windows 3.x gives it: creation and
// texts, the non-client calculation, hit test and painting, activation and focus, cursors,
// the background erase, WM_WINDOWPOSCHANGING/CHANGED turned into WM_GETMINMAXINFO, WM_MOVE and
// WM_SIZE, mouse clicks on the frame turned into WM_SYSCOMMAND, and the system keys.
#include <algorithm>
#include <cstring>

#include "platform/win/user/usrint.h"

namespace {
// Shared by all windows: WM_SYSKEYDOWN writes it and WM_SYSKEYUP reads it, so it has to outlive a
// single call.
bool g_altAlone = false;   // Alt went down and no other key followed yet

// The class background is either a brush handle or a system colour index plus one, told apart by
// size: COLOR_WINDOW + 1 is 6 and yields the brush for colour 5. Zero comes back as zero, which
// WM_ERASEBKGND takes as no brush.
HBRUSH ClassBrush(UsrWnd* w) {
  HBRUSH b = w->cls->hbrBackground;
  if (b && b <= COLOR_ENDCOLORS + 1) return UserGetSysColorBrush(b - 1);
  return b;
}

}  // namespace

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  UsrWnd* w = UsrGetWnd(hwnd);
  if (!w) return 0;
  switch (msg) {
    case WM_NCCREATE: {
      if (w->style & (WS_HSCROLL | WS_VSCROLL)) {
        w->sbH = UsrScrollBar();
        w->sbV = UsrScrollBar();
      }
      const CREATESTRUCT* cs = (const CREATESTRUCT*)lParam;
      if (cs && cs->lpszName) w->text = cs->lpszName;
      return TRUE;
    }

    case WM_NCCALCSIZE: {
      // With wParam set, lParam points to NCCALCSIZE_PARAMS and its first rectangle is the one
      // adjusted in place; otherwise lParam is a plain RECT.
      RECT* rc = wParam ? &((NCCALCSIZE_PARAMS*)lParam)->rgrc[0] : (RECT*)lParam;
      if (rc) UsrNcCalcSize(w, rc);
      return 0;
    }

    case WM_NCHITTEST:
      // The casts through short keep the sign, so a packed 0xFFFF becomes -1 rather than 65535 for
      // a point left of or above the screen's origin.
      return UsrNcHitTest(w, {(int)(short)LOWORD(lParam), (int)(short)HIWORD(lParam)});

    case WM_NCPAINT: UsrNcPaint(w, (HRGN)wParam); return 0;

    case WM_NCACTIVATE:
      // The state is stored even when nothing is painted now, as for a child, hidden or minimized
      // window.
      w->fActiveFrame = wParam != 0;
      if (!(w->style & WS_CHILD) && UsrIsReallyVisible(w) && !(w->style & WS_MINIMIZE))
        UsrNcPaint(w, 0);
      return TRUE;

    case WM_ACTIVATE:
      // A nonzero high word means the window is minimized, and an icon does not take the focus.
      if (wParam != WA_INACTIVE && !HIWORD(lParam)) SetFocus(hwnd);
      return 0;

    case WM_MOUSEACTIVATE:
      if (w->style & WS_CHILD) {
        // The parent is asked first and a nonzero answer from it is final; zero leaves the choice
        // to the default below.
        LRESULT r = SendMessage(w->hwndParent, WM_MOUSEACTIVATE, wParam, lParam);
        if (r) return r;
      }
      return MA_ACTIVATE;

    case WM_SETCURSOR: {
      if (w->style & WS_CHILD) {
        if (SendMessage(w->hwndParent, WM_SETCURSOR, wParam, lParam)) return TRUE;
        // The parent's handler may have destroyed this window, and w is read again below.
        if (!UsrGetWnd(hwnd)) return TRUE;
      }
      int ht = (int)(short)LOWORD(lParam);
      UINT mouse = HIWORD(lParam);
      switch (ht) {
        case HTERROR:
          if (mouse == WM_LBUTTONDOWN || mouse == WM_RBUTTONDOWN || mouse == WM_MBUTTONDOWN)
            MessageBeep(0);
          break;
        case HTCLIENT:
          if (w->cls->hCursor) {
            SetCursor(w->cls->hCursor);
            return TRUE;
          }
          // Without a class cursor the shape is left as it is, so a window can choose its own.
          return FALSE;
        case HTLEFT:
        case HTRIGHT: SetCursor(LoadCursor(0, IDC_SIZEWE)); return TRUE;
        case HTTOP:
        case HTBOTTOM: SetCursor(LoadCursor(0, IDC_SIZENS)); return TRUE;
        case HTTOPLEFT:
        case HTBOTTOMRIGHT: SetCursor(LoadCursor(0, IDC_SIZENWSE)); return TRUE;
        case HTTOPRIGHT:
        case HTBOTTOMLEFT: SetCursor(LoadCursor(0, IDC_SIZENESW)); return TRUE;
      }
      // Reached for the caption, menu and other remaining parts, and after HTERROR. FALSE lets a
      // child that asked its parent go on to set its own cursor.
      SetCursor(LoadCursor(0, IDC_ARROW));
      return FALSE;
    }

    case WM_NCLBUTTONDOWN: {
      int ht = (int)(short)wParam;
      if (ht == HTCAPTION) {
        // The low four bits of a system command carry the hit code: SC_MOVE (0xF010) + HTCAPTION
        // (2) gives 0xF012.
        SendMessage(hwnd, WM_SYSCOMMAND, SC_MOVE + HTCAPTION, lParam);
      } else if (ht >= HTLEFT && ht <= HTBOTTOMRIGHT) {
        // Sizing directions count from 1 in hit code order: HTLEFT (10) gives SC_SIZE + 1 and
        // HTBOTTOMRIGHT (17) gives SC_SIZE + 8.
        SendMessage(hwnd, WM_SYSCOMMAND, SC_SIZE + (ht - HTLEFT + 1), lParam);
      } else if (ht == HTGROWBOX) {
        // The grow box acts as the bottom right corner, direction 8.
        SendMessage(hwnd, WM_SYSCOMMAND, SC_SIZE + (HTBOTTOMRIGHT - HTLEFT + 1), lParam);
      } else if (ht == HTVSCROLL) {
        SendMessage(hwnd, WM_SYSCOMMAND, SC_VSCROLL + HTVSCROLL, lParam);
      } else if (ht == HTHSCROLL) {
        SendMessage(hwnd, WM_SYSCOMMAND, SC_HSCROLL + HTHSCROLL, lParam);
      } else if (ht == HTMINBUTTON || ht == HTMAXBUTTON) {
        // The command is sent only if the tracking returns nonzero. IsZoomed is read after it, so
        // the choice between restore and maximize fits the state at that moment.
        if (UsrTrackCaptionButton(hwnd, ht)) {
          WPARAM cmd =
              ht == HTMINBUTTON ? SC_MINIMIZE : (IsZoomed(hwnd) ? SC_RESTORE : SC_MAXIMIZE);
          SendMessage(hwnd, WM_SYSCOMMAND, cmd, lParam);
        }
      } else if (ht == HTSYSMENU || ht == HTMENU) {
        SendMessage(hwnd, WM_SYSCOMMAND, SC_MOUSEMENU + ht, lParam);
      }
      return 0;
    }

    case WM_NCLBUTTONDBLCLK: {
      int ht = (int)(short)wParam;
      // Tested before the hit code, so a double click on any part of an icon restores it.
      if (w->style & WS_MINIMIZE) {
        SendMessage(hwnd, WM_SYSCOMMAND, SC_RESTORE, lParam);
      } else if (ht == HTCAPTION && (w->style & WS_MAXIMIZEBOX)) {
        SendMessage(hwnd, WM_SYSCOMMAND, IsZoomed(hwnd) ? SC_RESTORE : SC_MAXIMIZE, lParam);
      } else if (ht == HTSYSMENU && !(w->cls->style & CS_NOCLOSE)) {
        SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, lParam);
      }
      return 0;
    }

    case WM_SYSCOMMAND: UsrSysCommand(hwnd, wParam, lParam); return 0;

    case WM_CLOSE: DestroyWindow(hwnd); return 0;

    // Bit 30 of lParam marks a key that was already down, so auto-repeat leaves g_altAlone
    // unchanged. Alt then F sets it to true and then false, and releasing Alt no longer opens the
    // menu.
    case WM_SYSKEYDOWN:
      // Alt opens the menu bar on its release only when no other key came while it was down.
      if (!(lParam & (1L << 30))) g_altAlone = wParam == VK_MENU;
      // Bit 29 is set while Alt is held; F4 can also arrive here without Alt when no window has
      // the focus.
      if (wParam == VK_F4 && (lParam & (1L << 29)) && !(w->cls->style & CS_NOCLOSE)) {
        HWND top = UsrTopLevelOf(hwnd);
        if (top) SendMessage(top, WM_SYSCOMMAND, SC_CLOSE, 0);
      }
      return 0;

    case WM_SYSKEYUP:
      // Alt alone or F10 goes to the menu bar.
      if ((wParam == VK_MENU && g_altAlone) || wParam == VK_F10) {
        HWND top = UsrTopLevelOf(hwnd);
        if (top) SendMessage(top, WM_SYSCOMMAND, SC_KEYMENU, 0);
      }
      return 0;

    case WM_SYSCHAR:
      // For other characters the low byte goes along as the menu letter, so Alt+F passes 'f' in
      // lParam.
      if (wParam != VK_RETURN && wParam != VK_TAB && wParam != VK_ESCAPE) {
        HWND top = UsrTopLevelOf(hwnd);
        if (top) SendMessage(top, WM_SYSCOMMAND, SC_KEYMENU, (LPARAM)(BYTE)wParam);
      }
      return 0;

    case WM_ERASEBKGND: {
      HBRUSH b = ClassBrush(w);
      // Zero reports that the background was not erased, which BeginPaint passes on to the program
      // in fErase.
      if (!b) return 0;
      RECT rc;
      GetClipBox((HDC)wParam, &rc);
      // Makes GDI reset the brush origin when the brush is next selected, so that a pattern lines
      // up with this DC.
      UnrealizeObject(b);
      FillRect((HDC)wParam, &rc, b);
      return 1;
    }

    case WM_ICONERASEBKGND: {
      RECT rc;
      GetClipBox((HDC)wParam, &rc);
      FillRect((HDC)wParam, &rc, UserGetSysColorBrush(COLOR_BACKGROUND));
      return 1;
    }

    case WM_PAINT:
    case WM_PAINTICON: {
      PAINTSTRUCT ps;
      // Needed even when nothing is drawn: the BeginPaint and EndPaint pair validates the update
      // region, without which WM_PAINT would keep coming.
      HDC hdc = BeginPaint(hwnd, &ps);
      // BeginPaint can send messages to the program that destroy the window, so w is looked up
      // again before use.
      if (hdc && (w = UsrGetWnd(hwnd)) && (w->style & WS_MINIMIZE) && w->cls->hIcon) {
        RECT rc;
        GetClientRect(hwnd, &rc);
        UsrPaintIcon(hwnd, hdc, (rc.right - GetSystemMetrics(SM_CXICON)) / 2,
                     (rc.bottom - GetSystemMetrics(SM_CYICON)) / 2);
      }
      EndPaint(hwnd, &ps);
      return 0;
    }

    case WM_QUERYOPEN:
    case WM_QUERYENDSESSION: return TRUE;

    case WM_QUERYDRAGICON: return w->cls->hIcon;

    case WM_GETTEXT: {
      LPSTR buf = (LPSTR)lParam;
      if (!buf || wParam == 0) return 0;
      // wParam counts the terminating zero: "Hello" with wParam 4 copies "Hel" and returns 3.
      int n = std::min<int>((int)w->text.size(), (int)wParam - 1);
      memcpy(buf, w->text.data(), n);
      buf[n] = 0;
      return n;
    }

    case WM_GETTEXTLENGTH: return (LRESULT)w->text.size();

    case WM_SETTEXT:
      w->text = lParam ? (LPCSTR)lParam : "";
      // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME; comparing with the whole mask keeps a
      // window with only a border from counting as captioned.
      if ((w->style & WS_CAPTION) == WS_CAPTION && UsrIsReallyVisible(w)) UsrNcPaint(w, 0);
      return TRUE;

    case WM_SETREDRAW:
      // Drawing is switched off by hiding the window without repainting anything.
      if (wParam) {
        w->style |= WS_VISIBLE;
        UsrQueueStirred();
      } else {
        w->style &= ~WS_VISIBLE;
      }
      return 0;

    case WM_WINDOWPOSCHANGING: {
      WINDOWPOS* wp = (WINDOWPOS*)lParam;
      // Size limits apply to windows with a thick frame and to overlapped ones, not to plain
      // popups or children, and not to icons.
      if (wp && !(wp->flags & SWP_NOSIZE) && !(w->style & WS_MINIMIZE) &&
          ((w->style & WS_THICKFRAME) || !(w->style & (WS_POPUP | WS_CHILD)))) {
        MINMAXINFO mmi;
        UsrGetMinMaxInfo(w, &mmi);
        SendMessage(hwnd, WM_GETMINMAXINFO, 0, (LPARAM)&mmi);
        // The program handles WM_GETMINMAXINFO and may destroy the window there.
        if (!UsrGetWnd(hwnd)) return 0;
        if (!(w->style & WS_MAXIMIZE)) {
          // std::clamp needs its lower bound not above the upper one, so the maximum wins a
          // conflict: minimum 300 with maximum 200 gives a width of 200.
          wp->cx =
              std::clamp<int>(wp->cx, std::min<int>(mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x),
                              mmi.ptMaxTrackSize.x);
          wp->cy =
              std::clamp<int>(wp->cy, std::min<int>(mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y),
                              mmi.ptMaxTrackSize.y);
        }
      }
      return 0;
    }

    case WM_WINDOWPOSCHANGED: {
      const WINDOWPOS* wp = (const WINDOWPOS*)lParam;
      if (!wp) return 0;
      UsrWnd* p = UsrGetWnd(w->hwndParent);
      // The position is that of the client area relative to the parent's client area: left edges
      // at 120 and 100 give 20. Without a parent window nothing is subtracted.
      if (!(wp->flags & SWP_NOMOVE))
        SendMessage(hwnd, WM_MOVE, 0,
                    MAKELPARAM((WORD)(w->rcClient.left - (p ? p->rcClient.left : 0)),
                               (WORD)(w->rcClient.top - (p ? p->rcClient.top : 0))));
      // The WM_MOVE handler may have destroyed the window.
      if (!(w = UsrGetWnd(hwnd))) return 0;
      // A frame change can alter the client area while the outer size stays, so it sends WM_SIZE
      // even with SWP_NOSIZE.
      if (!(wp->flags & SWP_NOSIZE) || (wp->flags & SWP_FRAMECHANGED)) {
        WPARAM type = (w->style & WS_MINIMIZE)   ? SIZE_MINIMIZED
                      : (w->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED
                                                 : SIZE_RESTORED;
        SendMessage(hwnd, WM_SIZE, type,
                    MAKELPARAM((WORD)UsrRcW(w->rcClient), (WORD)UsrRcH(w->rcClient)));
      }
      return 0;
    }

    case WM_CTLCOLOR: {
      HDC hdc = (HDC)wParam;
      int type = HIWORD(lParam);
      if (type == CTLCOLOR_SCROLLBAR) {
        SetBkColor(hdc, RGB(255, 255, 255));
        SetTextColor(hdc, RGB(0, 0, 0));
        return UserGetSysColorBrush(COLOR_SCROLLBAR);
      }
      SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
      SetBkColor(hdc, GetSysColor(COLOR_WINDOW));
      return UserGetSysColorBrush(COLOR_WINDOW);
    }

    case WM_SHOWWINDOW:
      // A popup follows its owner into an icon and out of it.
      if ((w->style & WS_POPUP) && lParam == SW_PARENTCLOSING && !wParam && (w->style & WS_VISIBLE)) {
        // Marks that the owner caused the hiding. Only marked popups are shown again on
        // SW_PARENTOPENING, so one that was already hidden stays hidden.
        w->fHiddenByOwner = true;
        UsrSetWindowPos(hwnd, 0, 0, 0, 0, 0,
                        SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      } else if ((w->style & WS_POPUP) && lParam == SW_PARENTOPENING && wParam &&
                 w->fHiddenByOwner) {
        w->fHiddenByOwner = false;
        UsrSetWindowPos(hwnd, 0, 0, 0, 0, 0,
                        SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
      return 0;

    case WM_CANCELMODE:
      // Another window's capture is left alone.
      if (GetCapture() == hwnd) ReleaseCapture();
      return 0;

    case WM_VKEYTOITEM:
    // -1 tells the list box to carry out its own default action for the key.
    case WM_CHARTOITEM: return -1;
  }
  return 0;
}
