// The design-mode subclass of an MDI window's client: a press on the client acts on the MDI
// window (selects it), and the hatched selection ring inside the client follows its edges while
// it is sized and scrolled.
#include "fed/designer.h"
#include "fed/wob.h"
#include "fed/wspec.h"
#include "platform/win/user/user.h"

namespace {

constexpr int kStrip = 7;
WNDPROC g_clientPrev;
// Client rectangle noted at the first WM_WINDOWPOSCHANGING since the last WM_SIZE. A plain move
// brings no WM_SIZE and leaves it noted; it still holds then, as the size has not changed.
RECT g_before;
BOOL g_noted, g_scrolling;

BOOL Marked(HWND frame) { return frame && WobIsSelected(frame) && !IsIconic(frame); }

}  // namespace

void FedInvalidateBorderStrip(HWND hwnd, BOOL fErase) {
  RECT c;
  GetClientRect(hwnd, &c);
  const RECT strips[4] = {{0, 0, c.right, 5}, {0, c.bottom - 5, c.right, c.bottom}, {0, 0, 5, c.bottom},
                          {c.right - 5, 0, c.right, c.bottom}};
  for (const RECT& s : strips) InvalidateRect(hwnd, &s, fErase);
}

void FedInvalidateMdiEdges(HWND client, const RECT* before) {
  if (!Marked(GetParent(client))) return;
  RECT now;
  GetClientRect(client, &now);
  // Whether the width goes from 400 to 300 or from 300 to 400, x is 300 and the strip from 293 to
  // 300 is repainted: shrinking needs the ring drawn at that edge, growing needs the old ring
  // wiped from it.
  if (now.right != before->right) {
    int x = now.right < before->right ? now.right : before->right;
    RECT s = {x - kStrip, 0, x, now.bottom};
    InvalidateRect(client, &s, TRUE);
  }
  if (now.bottom != before->bottom) {
    int y = now.bottom < before->bottom ? now.bottom : before->bottom;
    RECT s = {0, y - kStrip, now.right, y};
    InvalidateRect(client, &s, TRUE);
  }
}

LRESULT FedMdiClientProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WNDPROC prev = g_clientPrev ? g_clientPrev : DefWindowProc;
  HWND frame = GetParent(hwnd);
  switch (msg) {
    case WM_WINDOWPOSCHANGING:
      if (!g_noted) GetClientRect(hwnd, &g_before);
      g_noted = TRUE;
      break;
    case WM_SIZE: {
      LRESULT r = CallWindowProc(prev, hwnd, msg, wParam, lParam);
      if (g_noted) FedInvalidateMdiEdges(hwnd, &g_before);
      g_noted = FALSE;
      return r;
    }
    case WM_PAINT: {
      LRESULT r = CallWindowProc(prev, hwnd, msg, wParam, lParam);
      // The mark is drawn after the previous procedure has painted, which would otherwise cover
      // it.
      if (!g_scrolling && Marked(frame)) FedDrawSelectionMark(frame, 0, TRUE);
      return r;
    }
    case WM_HSCROLL: case WM_VSCROLL: {
      if (!Marked(frame)) break;
      // While the flag is set, UpdateWindow repaints the border without the ring, so the scroll
      // carries no pieces of it into the client. The second invalidation, after the flag is
      // cleared, brings the ring back.
      g_scrolling = TRUE;
      FedInvalidateBorderStrip(hwnd, TRUE);
      UpdateWindow(hwnd);
      LRESULT r = CallWindowProc(prev, hwnd, msg, wParam, lParam);
      g_scrolling = FALSE;
      FedInvalidateBorderStrip(hwnd, TRUE);
      return r;
    }
    case WM_LBUTTONDOWN:
      // The tests run left to right, and the first refusal drops the press with the selection
      // unchanged.
      if (FedTestStateFlags(FDS_TABORDER) || !FedCommitDesignEdits() || !FedCommitInPlaceEdit()) return 0;
      if (wParam & MK_SHIFT) FedClickSelect(frame, TRUE);
      else if (WobIsSelected(frame)) FedNotify(frame, FNC_CLICKSELECTED, 0, 0, 0, 0);
      else FedClickSelect(frame, FALSE);
      return 0;
    case WM_LBUTTONDBLCLK: case WM_RBUTTONDOWN:
      FedNotify(frame, FNC_DESIGNMOUSE, (WORD)msg, 0, 0, 0);
      return 0;
  }
  return CallWindowProc(prev, hwnd, msg, wParam, lParam);
}

void FedSubclassMdiClient(HWND client) {
  WNDPROC p = SubclassWindow(client, FedMdiClientProc);
  // Subclassing the same client twice hands back this very procedure; storing it would make
  // FedMdiClientProc call itself without end.
  if (p != FedMdiClientProc) g_clientPrev = p;
}
