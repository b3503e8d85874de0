// Windows: the window table (HWND -> WND record), CreateWindow(Ex) with its message sequence,
// DestroyWindow, the parent/owner/child trees and their z-order lists, window words and longs,
// properties, texts, rectangles and coordinate mapping, and the window searches.
// Owns every WND record. Positions and visibility are changed in winpos.cpp.
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/win/user/usrint.h"

namespace {

// A handle is a slot index plus 0x20, so 0 can never name a window. With at most 0xF000 slots the
// highest handle is 0x20 + 0xEFFF = 0xF01F, which still fits the 16 bits that window words and
// MAKELPARAM give a handle.
constexpr HWND kFirstHandle = 0x0020;
constexpr size_t kMaxWindows = 0xF000;

// An empty pointer marks a free slot. The records sit on the heap, so a UsrWnd* stays good when
// the vector grows and dies only when its own slot is reset.
std::vector<std::unique_ptr<UsrWnd>> g_wnds;  // index = handle - kFirstHandle
// Where the next search for a free slot begins. Moving on past the last handle given out delays
// the reuse of a freed one, so a stale handle is less likely to hit a new window.
size_t g_nextSlot = 0;
HWND g_hwndDesktop = 0;

// Searches the slots as a ring and grows the table only when none is free. With 5 slots, slot 2
// free and g_nextSlot at 4 it tries 4, 0, 1, 2, returns 0x22 and leaves g_nextSlot at 3. The slot
// stays empty until the caller stores a record there, so the caller must do that before anything
// else can ask for a handle. Returns 0 when the table is full.
HWND AllocHandle() {
  size_t n = g_wnds.size();
  for (size_t k = 0; k < n; k++) {
    size_t i = (g_nextSlot + k) % n;
    if (!g_wnds[i]) {
      g_nextSlot = i + 1;
      return (HWND)(kFirstHandle + i);
    }
  }
  if (n >= kMaxWindows) return 0;
  g_wnds.emplace_back();
  g_nextSlot = n + 1;
  return (HWND)(kFirstHandle + n);
}

// Unlike UsrGetWnd this also finds a record already marked fDestroyed, which the unlinking code
// relies on.
UsrWnd* Slot(HWND h) {
  if (h < kFirstHandle) return nullptr;
  size_t i = h - kFirstHandle;
  return i < g_wnds.size() ? g_wnds[i].get() : nullptr;
}

// Tells the chain of ancestors about a child's creation or destruction. For a button in a child
// panel in a frame, the panel hears first, then the frame; the walk ends there because the frame
// is not WS_CHILD. WS_EX_NOPARENTNOTIFY on any link ends it too.
void NotifyParent(UsrWnd* w, UINT event) {
  if (!(w->style & WS_CHILD) || (w->exStyle & WS_EX_NOPARENTNOTIFY)) return;
  HWND h = w->hwndParent;
  // The handle and id are copied now because a handler of the message may destroy the window,
  // after which w must not be read.
  HWND hwnd = w->hwnd;
  WORD id = w->id;
  while (UsrWnd* p = UsrGetWnd(h)) {
    if (h == g_hwndDesktop) break;
    SendMessage(h, WM_PARENTNOTIFY, (WPARAM)event, MAKELPARAM(hwnd, id));
    p = UsrGetWnd(h);
    if (!p || !(p->style & WS_CHILD) || (p->exStyle & WS_EX_NOPARENTNOTIFY)) break;
    h = p->hwndParent;
  }
}

// Last step of a window's life: w is a dangling pointer once this returns. The DCs and the update
// region are released while the record still exists, and the class count taken in creation is
// given back.
void FreeWnd(UsrWnd* w) {
  UsrReleaseWindowDCs(w);
  if (w->hrgnUpdate) DeleteObject(w->hrgnUpdate);
  w->hrgnUpdate = 0;
  w->cls->nWindows--;
  size_t i = w->hwnd - kFirstHandle;
  g_wnds[i].reset();
}

USERDESTROYNOTIFYPROC g_destroyNotify[8];
USERMENUDESTROYPROC g_menuDestroyer;

// First pass of destruction: WM_DESTROY goes to a window before its children, while every record
// below it still exists. Nothing is freed here; FinishDestroy does that.
void SendDestroy(HWND hwnd) {
  UsrWnd* w = UsrGetWnd(hwnd);
  if (!w) return;
  UsrDestroyCaretOf(hwnd);
  for (USERDESTROYNOTIFYPROC proc : g_destroyNotify)
    if (proc) proc(hwnd);
  SendMessage(hwnd, WM_DESTROY, 0, 0);
  w = UsrGetWnd(hwnd);
  if (!w) return;
  // A copy, because handlers may destroy or reorder children during the walk. Handles that die
  // meanwhile are dropped by the UsrGetWnd test at the top of the recursive call.
  std::vector<HWND> kids = w->children;
  for (HWND k : kids) SendDestroy(k);
}

// Second pass: children are finished before their parent, so a parent gets WM_NCDESTROY after its
// children are gone. The record must outlive WM_NCDESTROY, since the window procedure may still
// read its words and properties; only then is it unlinked and freed.
void FinishDestroy(HWND hwnd) {
  UsrWnd* w = UsrGetWnd(hwnd);
  if (!w) return;
  std::vector<HWND> kids = w->children;
  for (HWND k : kids) FinishDestroy(k);
  w = UsrGetWnd(hwnd);
  if (!w) return;
  // Timers, queued messages and input state are cleared before the handle is freed, because
  // AllocHandle may later give the same number to another window.
  UsrKillTimersOf(hwnd);
  UsrRemoveMessagesFor(hwnd);
  UsrWindowGone(hwnd);
  SendMessage(hwnd, WM_NCDESTROY, 0, 0);
  w = UsrGetWnd(hwnd);
  if (!w) return;
  if (g_menuDestroyer) g_menuDestroyer(hwnd, (w->style & WS_CHILD) ? 0 : w->hMenu);
  w->hMenu = 0;
  // From here UsrGetWnd answers null for this handle, although the record is still in its slot.
  w->fDestroyed = true;
  UsrUnlinkFromParent(w);
  FreeWnd(w);
}

}  // namespace

// The check every user of a handle goes through. Any SendMessage can run a procedure that destroys
// the window, so code in this file fetches the pointer again after sending instead of keeping the
// old one.
UsrWnd* UsrGetWnd(HWND h) {
  UsrWnd* w = Slot(h);
  return (w && !w->fDestroyed) ? w : nullptr;
}

// Builds the root of the window tree by hand, without the creation messages that CreateWindowEx
// sends. Later calls return the stored handle until UsrResetWindows clears it.
HWND UsrDesktop() {
  if (g_hwndDesktop) return g_hwndDesktop;
  // Survives UsrResetWindows, so building a second desktop does not register the exports again.
  static bool s_exported;
  if (!s_exported) {
    s_exported = true;
    UserRegisterExports();
  }
  UserInitScreen();
  UsrRegisterSystemClasses();
  // Must follow UsrRegisterSystemClasses: the class found here is used at once.
  UsrClass* c = UsrFindClass("#32769", 0);
  HWND h = AllocHandle();
  auto w = std::make_unique<UsrWnd>();
  w->hwnd = h;
  w->cls = c;
  c->nWindows++;
  w->proc = c->proc;
  w->style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN;
  w->exStyle = 0;
  // No parent: this 0 is what ends the walks up the tree, as UsrGetWnd(0) is null.
  w->hwndParent = 0;
  w->hwndOwner = 0;
  int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
  w->rcWindow = w->rcClient = UsrRect(0, 0, cx, cy);
  w->rcNormal = w->rcWindow;
  w->ptIcon = {-1, -1};
  w->fHasNormal = w->fHasIcon = false;
  w->id = 0;
  w->hMenu = 0;
  w->hInstance = 0;
  w->hrgnUpdate = 0;
  w->fErase = w->fNcDirty = w->fInternalPaint = false;
  w->fActiveFrame = w->fDestroying = w->fDestroyed = false;
  w->fCreated = true;
  w->fHiddenByOwner = false;
  w->hwndLastActive = 0;
  w->hdcOwn = 0;
  w->fRestoreMax = false;
  g_wnds[h - kFirstHandle] = std::move(w);
  g_hwndDesktop = h;
  UsrInvalidateWhole(UsrGetWnd(h), true);
  return h;
}

HWND GetDesktopWindow() { return UsrDesktop(); }

bool UsrIsTopLevel(const UsrWnd* w) {
  return w && w->hwndParent == g_hwndDesktop && w->hwnd != g_hwndDesktop;
}

// Climbs by the WS_CHILD style, not by the parent link alone, so a popup placed under another
// window counts as its own top level. A child directly on the desktop is returned itself; the
// desktop and bad handles give 0.
HWND UsrTopLevelOf(HWND hwnd) {
  UsrWnd* w = UsrGetWnd(hwnd);
  while (w && (w->style & WS_CHILD)) {
    UsrWnd* p = UsrGetWnd(w->hwndParent);
    if (!p || p->hwnd == g_hwndDesktop) break;
    w = p;
  }
  return (w && w->hwnd != g_hwndDesktop) ? w->hwnd : 0;
}

bool UsrIsReallyVisible(const UsrWnd* w) {
  // A minimised window shows only its icon: its children are not on the screen.
  for (const UsrWnd* self = w; w; w = UsrGetWnd(w->hwndParent)) {
    if (!(w->style & WS_VISIBLE)) return false;
    // The window asked about is exempt: minimised but WS_VISIBLE, it still shows as an icon. Only
    // a minimised ancestor hides it.
    if (w != self && (w->style & WS_MINIMIZE)) return false;
    if (w->hwnd == g_hwndDesktop) return true;
  }
  return false;
}

// Window and client rectangles are kept in screen coordinates, so moving a window means shifting
// its whole subtree by the same amount. Only the records change: no message is sent and nothing is
// invalidated.
void UsrOffsetTree(UsrWnd* w, int dx, int dy) {
  OffsetRect(&w->rcWindow, dx, dy);
  OffsetRect(&w->rcClient, dx, dy);
  for (HWND k : w->children)
    if (UsrWnd* c = UsrGetWnd(k)) UsrOffsetTree(c, dx, dy);
}

// Looks the parent up with Slot so that one already marked destroyed still drops the handle.
// hwndParent itself is left as it was.
void UsrUnlinkFromParent(UsrWnd* w) {
  UsrWnd* p = Slot(w->hwndParent);
  if (!p) return;
  auto it = std::find(p->children.begin(), p->children.end(), w->hwnd);
  if (it != p->children.end()) p->children.erase(it);
}

// Puts the handle into the list of the parent named by w->hwndParent, which must be set before. A
// window that is already in a list must be unlinked first, or it would appear twice.
void UsrLinkToParent(UsrWnd* w, HWND after) {
  UsrWnd* p = UsrGetWnd(w->hwndParent);
  if (!p) return;
  // A window that needs painting may now be reached from a shown parent.
  UsrQueueStirred();
  auto& v = p->children;
  if (after == HWND_TOPMOST || after == HWND_NOTOPMOST) after = HWND_TOP;
  if (after == HWND_BOTTOM) {
    v.push_back(w->hwnd);
    return;
  }
  if (after == HWND_TOP) {
    // Topmost windows stay above the others.
    size_t i = 0;
    // An ordinary window goes just below the leading run of topmost ones: with A and B topmost and
    // C not, a new N gives A, B, N, C. A topmost window skips the loop and lands at index 0.
    if (!(w->exStyle & WS_EX_TOPMOST))
      while (i < v.size()) {
        UsrWnd* s = UsrGetWnd(v[i]);
        if (!s || !(s->exStyle & WS_EX_TOPMOST)) break;
        i++;
      }
    v.insert(v.begin() + i, w->hwnd);
    return;
  }
  // The window goes directly behind the given sibling. A handle that is not in this list puts it
  // at the very front.
  auto it = std::find(v.begin(), v.end(), after);
  if (it == v.end())
    v.insert(v.begin(), w->hwnd);
  else
    v.insert(it + 1, w->hwnd);
}

// Returns a copy, so callers may create or destroy windows while walking it, but must check each
// handle again before use.
std::vector<HWND> UsrTopLevelWindows() {
  UsrWnd* d = UsrGetWnd(UsrDesktop());
  return d ? d->children : std::vector<HWND>();
}

// Visits windows in slot order, not z-order, the desktop included. The callback must not create
// windows: growing g_wnds would invalidate the running loop.
void UsrForEachWindow(void (*fn)(UsrWnd*, void*), void* ctx) {
  for (auto& p : g_wnds)
    if (p && !p->fDestroyed) fn(p.get(), ctx);
}

// Drops the records without sending any message. The next UsrDesktop call starts again at slot 0,
// handle 0x0020.
void UsrResetWindows() {
  g_wnds.clear();
  g_nextSlot = 0;
  g_hwndDesktop = 0;
}

// ---------------------------------------------------------------------------------------------
// CreateWindow

HWND CreateWindow(LPCSTR cls, LPCSTR name, DWORD style, int x, int y, int cx, int cy, HWND parent,
                  HMENU menu, HINSTANCE inst, void* param) {
  return CreateWindowEx(0, cls, name, style, x, y, cx, cy, parent, menu, inst, param);
}

// Sends WM_GETMINMAXINFO (for sizeable or non-child windows), WM_NCCREATE, WM_NCCALCSIZE,
// WM_CREATE, WM_SIZE and WM_MOVE in that order, then notifies the parents and shows the window.
// Each handler may destroy the window, so the record is fetched again after each message and 0 is
// returned if it has gone.
HWND CreateWindowEx(DWORD exStyle, LPCSTR clsName, LPCSTR name, DWORD style, int x, int y, int cx,
                    int cy, HWND parent, HMENU menu, HINSTANCE inst, void* param) {
  HWND hwndDesktop = UsrDesktop();
  UsrClass* c = UsrFindClass(clsName, inst);
  if (!c) return 0;
  UsrWnd* pw = nullptr;
  HWND owner = 0;
  // For a child, parent is the real parent and must exist. For other windows it names an owner,
  // which is raised to its top-level window, while the parent link goes to the desktop.
  if (style & WS_CHILD) {
    pw = UsrGetWnd(parent);
    if (!pw) return 0;
  } else {
    if (parent && !UsrGetWnd(parent)) return 0;
    owner = parent ? UsrTopLevelOf(parent) : 0;
    pw = UsrGetWnd(hwndDesktop);
  }
  // Overlapped windows always have a caption and clip their siblings.
  if (!(style & (WS_CHILD | WS_POPUP))) style |= WS_CAPTION | WS_CLIPSIBLINGS;
  if (!(style & WS_CHILD)) style |= WS_CLIPSIBLINGS;

  // Default position and size of overlapped windows.
  if (!(style & (WS_CHILD | WS_POPUP))) {
    // The x and cx defaults each govern a pair: x takes y with it, cx takes cy. With x at
    // CW_USEDEFAULT and a size of 300 by 200, only the position comes from the cascade and the
    // size is kept.
    if (x == CW_USEDEFAULT || cx == CW_USEDEFAULT) {
      int dx = x, dy = y, dcx = cx, dcy = cy;
      UsrCascadePosition(&dx, &dy, &dcx, &dcy);
      if (x == CW_USEDEFAULT) {
        x = dx;
        y = dy;
      }
      if (cx == CW_USEDEFAULT) {
        cx = dcx;
        cy = dcy;
      }
    }
  } else {
    // Children and popups take no part in the cascade: a default position becomes 0, 0 and a
    // default size becomes empty.
    if (x == CW_USEDEFAULT) {
      x = 0;
      y = 0;
    }
    if (cx == CW_USEDEFAULT) {
      cx = 0;
      cy = 0;
    }
  }

  // Coordinates are 16-bit in Win16: larger ones are cut to that range.
  auto clamp16 = [](int v) { return std::clamp(v, -32768, 32767); };
  // Done after the CW_USEDEFAULT tests, which need the caller's raw values. An x of 40000 becomes
  // 32767; a width of -5 becomes 0.
  x = clamp16(x);
  y = clamp16(y);
  cx = std::clamp(cx, 0, 32767);
  cy = std::clamp(cy, 0, 32767);
  HWND h = AllocHandle();
  if (!h) return 0;
  auto up = std::make_unique<UsrWnd>();
  UsrWnd* w = up.get();
  w->hwnd = h;
  w->cls = c;
  c->nWindows++;
  w->proc = c->proc;
  // The window stays hidden while its creation messages run; ShowWindow at the end makes it
  // visible. The local style keeps the requested bits for that step and for the CREATESTRUCT.
  w->style = style & ~WS_VISIBLE;
  w->exStyle = exStyle;
  w->hwndParent = pw->hwnd;
  w->hwndOwner = owner;
  w->id = (style & WS_CHILD) ? (WORD)menu : 0;
  w->hMenu = (style & WS_CHILD) ? 0 : menu;
  w->hInstance = inst;
  w->text = name ? name : "";
  w->extra.assign(c->cbWndExtra, 0);
  w->ptIcon = {-1, -1};
  w->fHasNormal = w->fHasIcon = false;
  w->hrgnUpdate = 0;
  w->fErase = w->fNcDirty = w->fInternalPaint = false;
  w->fActiveFrame = w->fDestroying = w->fDestroyed = false;
  w->fCreated = false;
  w->fHiddenByOwner = false;
  // Naming itself means no popup yet: GetLastActivePopup wants a window owned by this one and
  // otherwise falls back to the handle.
  w->hwndLastActive = h;
  w->hdcOwn = 0;
  w->fRestoreMax = false;
  // The caller's position is relative to the parent's client area. With that area at 100, 80 in
  // the screen, a child at 10, 5 sized 50 by 20 gets the window rectangle 110, 85, 160, 105.
  POINT org = {pw->rcClient.left, pw->rcClient.top};
  w->rcWindow = UsrRect(org.x + x, org.y + y, org.x + x + cx, org.y + y + cy);
  w->rcClient = w->rcWindow;
  // The record must be in the table before the first message, since handlers reach it by handle.
  // Moving the unique_ptr does not move the record, so w stays valid.
  g_wnds[h - kFirstHandle] = std::move(up);
  // Children are added at the bottom, so their z-order follows creation order; other windows start
  // on top.
  UsrLinkToParent(w, (style & WS_CHILD) ? HWND_BOTTOM : HWND_TOP);

  // Sizes are checked against the tracking limits of sizeable and top-level windows.
  if ((style & WS_THICKFRAME) || !(style & WS_CHILD)) {
    MINMAXINFO mmi;
    UsrGetMinMaxInfo(w, &mmi);
    SendMessage(h, WM_GETMINMAXINFO, 0, (LPARAM)&mmi);
    if (!(w = UsrGetWnd(h))) return 0;
    // The minimum binds only sizeable windows, the maximum all that get here. With limits 120 and
    // 800, a sizeable width of 50 becomes 120 and 1000 becomes 800; without WS_THICKFRAME the 50
    // stays. The maximum is applied last and so wins if the two conflict.
    if (style & WS_THICKFRAME) {
      cx = std::max<int>(cx, mmi.ptMinTrackSize.x);
      cy = std::max<int>(cy, mmi.ptMinTrackSize.y);
    }
    cx = std::min<int>(cx, mmi.ptMaxTrackSize.x);
    cy = std::min<int>(cy, mmi.ptMaxTrackSize.y);
    if (cx < 0) cx = 0;
    if (cy < 0) cy = 0;
    w->rcWindow.right = w->rcWindow.left + cx;
    w->rcWindow.bottom = w->rcWindow.top + cy;
    w->rcClient = w->rcWindow;
  }
  // Kept relative to the parent's client area, unlike rcWindow, and with the size after the
  // limits.
  w->rcNormal = UsrRect(x, y, x + cx, y + cy);
  w->fHasNormal = true;

  CREATESTRUCT cs;
  cs.lpCreateParams = param;
  cs.hInstance = inst;
  cs.hMenu = menu;
  cs.hwndParent = parent;
  cs.x = x;
  cs.y = y;
  cs.cx = cx;
  cs.cy = cy;
  cs.style = (LONG)style;
  cs.lpszName = name;
  cs.lpszClass = clsName;
  cs.dwExStyle = exStyle;

  // A zero answer ends creation through FinishDestroy alone, so the window gets WM_NCDESTROY but
  // no WM_DESTROY. The later refusal from WM_CREATE goes through DestroyWindow and gets both.
  if (!SendMessage(h, WM_NCCREATE, 0, (LPARAM)&cs)) {
    if (UsrGetWnd(h)) FinishDestroy(h);
    return 0;
  }
  if (!(w = UsrGetWnd(h))) return 0;
  w->fCreated = true;

  // The client area comes from WM_NCCALCSIZE with the window rect in parent coordinates.
  {
    UsrWnd* p = UsrGetWnd(w->hwndParent);
    RECT rc = w->rcWindow;
    // The handler edits rc in place, turning the window rectangle into the client rectangle. It is
    // moved into parent coordinates for the message and back to the screen afterwards; a result
    // turned inside out is cut to empty.
    OffsetRect(&rc, -p->rcClient.left, -p->rcClient.top);
    SendMessage(h, WM_NCCALCSIZE, FALSE, (LPARAM)&rc);
    if (!(w = UsrGetWnd(h))) return 0;
    if (rc.right < rc.left) rc.right = rc.left;
    if (rc.bottom < rc.top) rc.bottom = rc.top;
    OffsetRect(&rc, p->rcClient.left, p->rcClient.top);
    w->rcClient = rc;
  }

  if (SendMessage(h, WM_CREATE, 0, (LPARAM)&cs) == -1) {
    DestroyWindow(h);
    return 0;
  }
  if (!(w = UsrGetWnd(h))) return 0;

  // The window was never placed through SetWindowPos: it learns its size and place now.
  {
    UsrWnd* p = UsrGetWnd(w->hwndParent);
    SendMessage(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(UsrRcW(w->rcClient), UsrRcH(w->rcClient)));
    if (!(w = UsrGetWnd(h))) return 0;
    // The position is the client origin within the parent's client area. The casts keep the low 16
    // bits, so -5 travels as 0xFFFB and does not spill into the other half.
    SendMessage(h, WM_MOVE, 0,
                MAKELPARAM((WORD)(w->rcClient.left - p->rcClient.left),
                           (WORD)(w->rcClient.top - p->rcClient.top)));
    if (!(w = UsrGetWnd(h))) return 0;
  }

  // Minimised or maximised from the start.
  if (style & (WS_MINIMIZE | WS_MAXIMIZE)) {
    // The bits are cleared so that the window counts as restored when ShowWindow is asked to
    // minimise or maximise it. If both were requested, minimising wins.
    w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
    int cmd = (style & WS_MINIMIZE) ? SW_MINIMIZE : SW_MAXIMIZE;
    if (!(style & WS_VISIBLE)) {
      // Placed without showing: the flags are set and shown later.
      ShowWindow(h, cmd == SW_MINIMIZE ? SW_SHOWMINNOACTIVE : SW_SHOWMAXIMIZED);
      if (!(w = UsrGetWnd(h))) return 0;
      ShowWindow(h, SW_HIDE);
    }
  }

  // The parents hear of the window only after it has accepted WM_CREATE. Their handlers may
  // destroy it, hence the check that follows.
  NotifyParent(w, WM_CREATE);
  if (!UsrGetWnd(h)) return 0;

  if (style & WS_VISIBLE) {
    // The later test overrides the earlier one, so a window asked to be both maximised and
    // minimised is shown minimised, as in the step above.
    int cmd = SW_SHOW;
    if (style & WS_MAXIMIZE) cmd = SW_SHOWMAXIMIZED;
    if (style & WS_MINIMIZE) cmd = SW_SHOWMINIMIZED;
    ShowWindow(h, cmd);
  }
  return UsrGetWnd(h) ? h : 0;
}

// ---------------------------------------------------------------------------------------------
// DestroyWindow

BOOL DestroyWindow(HWND hwnd) {
  UsrWnd* w = UsrGetWnd(hwnd);
  if (!w || hwnd == g_hwndDesktop) return FALSE;
  // A handler that calls DestroyWindow again on the same window gets TRUE at once, and the outer
  // call finishes the work.
  if (w->fDestroying) return TRUE;
  w->fDestroying = true;

  // Hide it first: the screen below repaints and activation moves on.
  if (w->style & WS_VISIBLE) {
    UsrSetWindowPos(hwnd, 0, 0, 0, 0, 0,
                    SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  } else if (GetActiveWindow() == hwnd) {
    // A window without WS_VISIBLE can still be the active one, so activation has to be handed on
    // here.
    UsrActivateOther(hwnd);
  }
  if (!(w = UsrGetWnd(hwnd))) return TRUE;

  NotifyParent(w, WM_DESTROY);
  if (!(w = UsrGetWnd(hwnd))) return TRUE;

  // Owned windows go first.
  if (!(w->style & WS_CHILD)) {
    bool again = true;
    // The list is fetched anew after each destruction, because that may remove or add other
    // windows. Skipping those with fDestroying set is what lets the loop end when an owned window
    // is already on its way out.
    while (again) {
      again = false;
      for (HWND t : UsrTopLevelWindows()) {
        UsrWnd* o = UsrGetWnd(t);
        if (o && o->hwndOwner == hwnd && !o->fDestroying) {
          DestroyWindow(t);
          again = true;
          break;
        }
      }
    }
  }
  // Windows still owned by it (being destroyed elsewhere) lose their owner.
  for (HWND t : UsrTopLevelWindows())
    if (UsrWnd* o = UsrGetWnd(t))
      if (o->hwndOwner == hwnd) o->hwndOwner = 0;

  // Asked again because the messages sent since the window was hidden may have made it active once
  // more.
  if (GetActiveWindow() == hwnd) UsrActivateOther(hwnd);
  // The order matters: WM_DESTROY must reach the whole tree before FinishDestroy frees any part of
  // it.
  SendDestroy(hwnd);
  FinishDestroy(hwnd);
  return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Tree queries

BOOL IsWindow(HWND hwnd) { return UsrGetWnd(hwnd) != nullptr; }

BOOL IsWindowVisible(HWND hwnd) {
  // WS_VISIBLE on the window and every parent; a minimised parent does not count here, though
  // its children are off the screen.
  for (UsrWnd* w = UsrGetWnd(hwnd); w; w = UsrGetWnd(w->hwndParent)) {
    if (!(w->style & WS_VISIBLE)) return FALSE;
    if (w->hwnd == g_hwndDesktop) return TRUE;
  }
  return FALSE;
}

BOOL IsWindowEnabled(HWND hwnd) {
  UsrWnd* w = UsrGetWnd(hwnd);
  return w && !(w->style & WS_DISABLED);
}

BOOL IsIconic(HWND hwnd) {
  UsrWnd* w = UsrGetWnd(hwnd);
  return w && (w->style & WS_MINIMIZE);
}

BOOL IsZoomed(HWND hwnd) {
  UsrWnd* w = UsrGetWnd(hwnd);
  return w && (w->style & WS_MAXIMIZE);
}

// True for descendants at any depth, but not for the window itself. The climb stops at the first
// window without WS_CHILD, so an owner is not counted as a parent.
BOOL IsChild(HWND parent, HWND hwnd) {
  UsrWnd* w = UsrGetWnd(hwnd);
  while (w && (w->style & WS_CHILD)) {
    if (w->hwndParent == parent) return TRUE;
    w = UsrGetWnd(w->hwndParent);
  }
  return FALSE;
}

// For a window without WS_CHILD this is the owner, or 0, never the desktop it is linked under.
HWND GetParent(HWND hwnd) {
  UsrWnd* w = UsrGetWnd(hwnd);
  if (!w || hwnd == g_hwndDesktop) return 0;
  if (w->style & WS_CHILD) return w->hwndParent;
  return w->hwndOwner;
}

// Moves the window and its subtree under a new parent, with 0 meaning the desktop. The style is
// not changed, so WS_CHILD stays as it was. A 0 result means either failure or that the old parent
// was the desktop.
HWND SetParent(HWND hwnd, HWND parent) {
  UsrWnd* w = UsrGetWnd(hwnd);
  if (!w || hwnd == g_hwndDesktop) return 0;
  if (!parent) parent = g_hwndDesktop;
  UsrWnd* np = UsrGetWnd(parent);
  if (!np) return 0;
  // Climbs from the new parent to the root. Meeting the window itself means the new parent is that
  // window or one of its descendants.
  for (UsrWnd* a = np; a; a = UsrGetWnd(a->hwndParent))
    if (a->hwnd == hwnd) return 0;  // would make a cycle
  HWND old = w->hwndParent;
  UsrWnd* op = UsrGetWnd(old);
  bool vis = (w->style & WS_VISIBLE) != 0;
  if (vis) ShowWindow(hwnd, SW_HIDE);
  if (!(w = UsrGetWnd(hwnd))) return 0;
  // Keep the position relative to the parent's client area.
  int rx = w->rcWindow.left - (op ? op->rcClient.left : 0);
  int ry = w->rcWindow.top - (op ? op->rcClient.top : 0);
  UsrUnlinkFromParent(w);
  w->hwndParent = parent;
  UsrLinkToParent(w, HWND_TOP);
  // With the old client origin at 100, 100 and the window at 130, 120, the offset kept is 30, 20.
  // Under a client origin of 300, 50 the window belongs at 330, 70, so the whole tree shifts by
  // 200, -50.
  UsrOffsetTree(w, np->rcClient.left + rx - w->rcWindow.left,
                np->rcClient.top + ry - w->rcWindow.top);
  if (vis) ShowWindow(hwnd, SW_SHOWNA);
  return old == g_hwndDesktop ? 0 : old;
}

// GW_CHILD and GW_OWNER read the window's own record; the other commands look in its parent's
// list. First and last may return the window itself, and next means one step lower in z-order. The
// desktop has no parent and so gives 0 for the sibling commands.
HWND GetWindow(HWND hwnd, UINT cmd) {
  UsrWnd* w = UsrGetWnd(hwnd);
  if (!w) return 0;
  if (cmd == GW_CHILD) return w->children.empty() ? 0 : w->children.front();
  if (cmd == GW_OWNER) return (w->style & WS_CHILD) ? 0 : w->hwndOwner;
  UsrWnd* p = UsrGetWnd(w->hwndParent);
  if (!p) return 0;
  auto& v = p->children;
  auto it = std::find(v.begin(), v.end(), hwnd);
  if (it == v.end()) return 0;
  switch (cmd) {
    case GW_HWNDFIRST: return v.front();
    case GW_HWNDLAST: return v.back();
    case GW_HWNDNEXT: return (it + 1 == v.end()) ? 0 : *(it + 1);
    case GW_HWNDPREV: return (it == v.begin()) ? 0 : *(it - 1);
  }
  return 0;
}

HWND GetTopWindow(HWND hwnd) {
  if (!hwnd) hwnd = UsrDesktop();
  return GetWindow(hwnd, GW_CHILD);
}

HWND GetNextWindow(HWND hwnd, UINT cmd) { return GetWindow(hwnd, cmd); }

// The remembered popup counts only while it exists, is owned directly by this window, and is
// visible and enabled. Otherwise the window's own handle is returned.
HWND GetLastActivePopup(HWND hwnd) {
  UsrWnd* w = UsrGetWnd(hwnd);
  if (!w) return 0;
  UsrWnd* p = UsrGetWnd(w->hwndLastActive);
  if (p && p->hwndOwner == hwnd && (p->style & WS_VISIBLE) && !(p->style & WS_DISABLED))
    return p->hwnd;
  return hwnd;
}

// Works on a snapshot: windows destroyed by the callback are skipped and those it creates are not
// visited. FALSE means there was no callback or it stopped the walk.
BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam) {
  if (!proc) return FALSE;
  std::vector<HWND> list = UsrTopLevelWindows();
  for (HWND h : list)
    if (UsrGetWnd(h) && !proc(h, lParam)) return FALSE;
  return TRUE;
}

// Depth first, each child before its own descendants. A FALSE from the callback ends the whole
// walk at every level; a window that has gone by the time its children are wanted just counts as
// having none.
static BOOL EnumChildren(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
  UsrWnd* p = UsrGetWnd(parent);
  if (!p) return TRUE;
  std::vector<HWND> list = p->children;
  for (HWND h : list) {
    if (!UsrGetWnd(h)) continue;
    if (!proc(h, lParam)) return FALSE;
    if (!EnumChildren(h, proc, lParam)) return FALSE;
  }
  return TRUE;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
  if (!proc || !UsrGetWnd(parent)) return FALSE;
  return EnumChildren(parent, proc, lParam);
}

// Searches from the top of the z-order, and a null class or title matches anything. The class may
// be an atom or a name compared without case, while the title must match exactly.
HWND FindWindow(LPCSTR cls, LPCSTR title) {
  for (HWND h : UsrTopLevelWindows()) {
    UsrWnd* w = UsrGetWnd(h);
    if (!w) continue;
    if (cls) {
      if (IS_INTRESOURCE(cls) ? w->cls->atom != (ATOM)(uintptr_t)cls
                              : strcasecmp(w->cls->name.c_str(), cls) != 0)
        continue;
    }
    if (title && strcmp(w->text.c_str(), title) != 0) continue;
    return h;
  }
  return 0;
}

int GetDlgCtrlID(HWND hwnd) {
  UsrWnd* w = UsrGetWnd(hwnd);
  return (w && (w->style & WS_CHILD)) ? w->id : 0;
}

// Looks at direct children only and returns the first match in z-order. The id is cut to 16 bits,
// so -1 finds a child whose id is 0xFFFF.
HWND GetDlgItem(HWND parent, int id) {
  UsrWnd* p = UsrGetWnd(parent);
  if (!p) return 0;
  for (HWND h : p->children)
    if (UsrWnd* w = UsrGetWnd(h))
      if (w->id == (WORD)id) return h;
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Window words and longs

WORD GetWindowWord(HWND hwnd, int off) {
  UsrWnd* w = UsrGetWnd(hwnd);
  if (!w) return 0;
  // Offsets from 0 up address the extra bytes, negative ones name fixed fields. The whole word
  // must fit: with 4 extra bytes, offset 2 is the last good one and 3 gives 0.
  if (off >= 0) return off + 2 <= (int)w->extra.size() ? GetWord(w->extra.data(), off) : 0;
  switch (off) {
    case GWW_HINSTANCE: return w->hInstance;
    case GWW_HWNDPARENT: return GetParent(hwnd);
    case GWW_ID: return w->id;
  }
  return 0;
}

// Returns the previous value, and 0 when the write is refused, so a 0 result alone does not show
// failure.
WORD SetWindowWord(HWND hwnd, int off, WORD v) {
  UsrWnd* w = UsrGetWnd(hwnd);
  if (!w) return 0;
  WORD old = GetWindowWord(hwnd, off);
  if (off >= 0) {
    if (off + 2 > (int)w->extra.size()) return 0;
    SetWord(w->extra.data(), off, v);
    return old;
  }
  switch (off) {
    case GWW_HINSTANCE: w->hInstance = v; break;
    case GWW_ID: w->id = v; break;
    // For a non-child this changes the owner, matching what GetParent reports. A child is refused
    // here; its parent is changed with SetParent.
    case GWW_HWNDPARENT:
      if (w->style & WS_CHILD) return 0;
      w->hwndOwner = v;
      break;
    default: return 0;
  }
  return old;
}

LONG GetWindowLong(HWND hwnd, int off) {
  UsrWnd* w = UsrGetWnd(hwnd);
  if (!w) return 0;
  if (off >= 0) return off + 4 <= (int)w->extra.size() ? (LONG)GetDword(w->extra.data(), off) : 0;
  switch (off) {
    case GWL_STYLE: return (LONG)w->style;
    case GWL_EXSTYLE: return (LONG)w->exStyle;
    // Gives out a token, not an address; the way back is UserLongToProc.
    case GWL_WNDPROC: return UserProcToLong(w->proc);
  }
  return 0;
}

LONG SetWindowLong(HWND hwnd, int off, LONG v) {
  UsrWnd* w = UsrGetWnd(hwnd);
  if (!w) return 0;
  LONG old = GetWindowLong(hwnd, off);
  if (off >= 0) {
    if (off + 4 > (int)w->extra.size()) return 0;
    SetDword(w->extra.data(), off, (DWORD)v);
    return old;
  }
  switch (off) {
    case GWL_STYLE:
      // Only the stored bits change: no message is sent and the rectangles are not recalculated.
      // Tree walks that test WS_CHILD or WS_VISIBLE see the new style at once.
      w->style = (DWORD)v;
      UsrQueueStirred();  // a window shown this way may need painting
      break;
    case GWL_EXSTYLE: w->exStyle = (DWORD)v; break;
    case GWL_WNDPROC: {
      // Only a token from UserProcToLong is accepted; for any other value the old procedure stays
      // and the result is 0.
      WNDPROC p = UserLongToProc(v);
      if (!p) return 0;
      w->proc = p;
      break;
    }
    default: return 0;
  }
  return old;
}

// Procedure tokens: an index into a table that only grows, marked in the high byte.
namespace {
constexpr LONG kProcMark = 0x7E000000;
std::vector<WNDPROC> g_procTokens;
}  // namespace

// The same procedure yields the same token each time. The low 24 bits hold the index plus one, so
// the first is 0x7E000001 and the bare mark 0x7E000000 is never valid. Entries are not removed, so
// tokens stay good after their windows are gone.
LONG UserProcToLong(WNDPROC proc) {
  if (!proc) return 0;
  for (size_t i = 0; i < g_procTokens.size(); i++)
    if (g_procTokens[i] == proc) return kProcMark | (LONG)(i + 1);
  if (g_procTokens.size() >= 0xFFFFFF) return 0;
  g_procTokens.push_back(proc);
  return kProcMark | (LONG)g_procTokens.size();
}

WNDPROC UserLongToProc(LONG l) {
  if ((l & 0xFF000000) != kProcMark) return nullptr;
  size_t i = (size_t)(l & 0xFFFFFF);
  return (i >= 1 && i <= g_procTokens.size()) ? g_procTokens[i - 1] : nullptr;
}

WNDPROC GetWindowProc(HWND hwnd) {
  UsrWnd* w = UsrGetWnd(hwnd);
  return w ? w->proc : nullptr;
}

// Works with real procedure pointers, not tokens. The caller should keep the result to pass
// messages on through CallWindowProc.
WNDPROC SubclassWindow(HWND hwnd, WNDPROC proc) {
  UsrWnd* w = UsrGetWnd(hwnd);
  if (!w || !proc) return nullptr;
  WNDPROC old = w->proc;
  w->proc = proc;
  return old;
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!proc) return 0;
  return proc(hwnd, msg, wParam, lParam);
}

// ---------------------------------------------------------------------------------------------
// Properties

static std::string PropKey(LPCSTR name) {
  // A numeric name such as 42 becomes "#42", so the string "#42" reaches the same property.
  if (IS_INTRESOURCE(name)) return "#" + std::to_string((unsigned)(uintptr_t)name);
  std::string s = name;
  // Keys are stored in upper case, which makes "Foo" and "FOO" one property. The cast is needed
  // because toupper is undefined for negative char values.
  for (char& ch : s) ch = (char)toupper((unsigned char)ch);
  return s;
}

// An existing entry has its handle replaced, with no release of the old one. The list merely holds
// the value: freeing what it refers to remains the business of whoever set it.
BOOL SetProp(HWND hwnd, LPCSTR name, HANDLE h) {
  UsrWnd* w = UsrGetWnd(hwnd);
  if (!w || !name) return FALSE;
  std::string k = PropKey(name);
  for (auto& p : w->props)
    if (p.name == k) {
      p.h = h;
      return TRUE;
    }
  w->props.push_back({k, h});
  return TRUE;
}

// A missing property and one stored with the value 0 both give 0.
HANDLE GetProp(HWND hwnd, LPCSTR name) {
  UsrWnd* w = UsrGetWnd(hwnd);
  if (!w || !name) return 0;
  std::string k = PropKey(name);
  for (auto& p : w->props)
    if (p.name == k) return p.h;
  return 0;
}

HANDLE RemoveProp(HWND hwnd, LPCSTR name) {
  UsrWnd* w = UsrGetWnd(hwnd);
  if (!w || !name) return 0;
  std::string k = PropKey(name);
  for (size_t i = 0; i < w->props.size(); i++)
    if (w->props[i].name == k) {
      HANDLE h = w->props[i].h;
      w->props.erase(w->props.begin() + i);
      return h;
    }
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Texts

void SetWindowText(HWND hwnd, LPCSTR text) {
  if (!UsrGetWnd(hwnd)) return;
  // The text goes through the window procedure, which may treat it in its own way, instead of
  // being written to the record here.
  SendMessage(hwnd, WM_SETTEXT, 0, (LPARAM)(text ? text : ""));
}

int GetWindowText(HWND hwnd, LPSTR buf, int cchMax) {
  if (!buf || cchMax <= 0) return 0;
  // The buffer is made an empty string first, so the caller has a terminated text even if the
  // handle is bad or the window writes nothing.
  buf[0] = 0;
  if (!UsrGetWnd(hwnd)) return 0;
  return (int)SendMessage(hwnd, WM_GETTEXT, (WPARAM)std::min(cchMax, 0xFFFF), (LPARAM)buf);
}

int GetWindowTextLength(HWND hwnd) {
  if (!UsrGetWnd(hwnd)) return 0;
  return (int)SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0);
}

// ---------------------------------------------------------------------------------------------
// Rectangles and coordinates

void GetWindowRect(HWND hwnd, RECT* rc) {
  UsrWnd* w = UsrGetWnd(hwnd);
  if (!rc) return;
  *rc = w ? w->rcWindow : UsrRect(0, 0, 0, 0);
}

void GetClientRect(HWND hwnd, RECT* rc) {
  UsrWnd* w = UsrGetWnd(hwnd);
  if (!rc) return;
  *rc = w ? UsrRect(0, 0, UsrRcW(w->rcClient), UsrRcH(w->rcClient)) : UsrRect(0, 0, 0, 0);
}

void ClientToScreen(HWND hwnd, POINT* pt) {
  UsrWnd* w = UsrGetWnd(hwnd);
  if (!w || !pt) return;
  pt->x += w->rcClient.left;
  pt->y += w->rcClient.top;
}

void ScreenToClient(HWND hwnd, POINT* pt) {
  UsrWnd* w = UsrGetWnd(hwnd);
  if (!w || !pt) return;
  pt->x -= w->rcClient.left;
  pt->y -= w->rcClient.top;
}

// A handle of 0, or one that names no window, stands for the screen. From a client origin of 100,
// 50 to one of 30, 20, each point has 70, 30 added.
void MapWindowPoints(HWND from, HWND to, POINT* pts, UINT n) {
  if (!pts) return;
  UsrWnd* wf = from ? UsrGetWnd(from) : nullptr;
  UsrWnd* wt = to ? UsrGetWnd(to) : nullptr;
  int dx = (wf ? wf->rcClient.left : 0) - (wt ? wt->rcClient.left : 0);
  int dy = (wf ? wf->rcClient.top : 0) - (wt ? wt->rcClient.top : 0);
  for (UINT i = 0; i < n; i++) {
    pts[i].x += dx;
    pts[i].y += dy;
  }
}

HWND WindowFromPoint(POINT pt) {
  // The window a click there would go to: the topmost visible one, descending into enabled
  // children, passing through those that answer HTTRANSPARENT (group boxes).
  return UsrHitTestPoint(pt, nullptr);
}

HWND ChildWindowFromPoint(HWND parent, POINT pt) {
  UsrWnd* p = UsrGetWnd(parent);
  if (!p) return 0;
  // The point comes in the parent's client coordinates and is compared in screen coordinates.
  POINT s = {pt.x + p->rcClient.left, pt.y + p->rcClient.top};
  // The test uses the whole window rectangle, so a point on the parent's border still gives the
  // parent and not 0. Hidden children are passed over, disabled ones are not, and only one level
  // is searched.
  if (!PtInRect(&p->rcWindow, s)) return 0;
  for (HWND h : p->children) {
    UsrWnd* c = UsrGetWnd(h);
    if (c && (c->style & WS_VISIBLE) && PtInRect(&c->rcWindow, s)) return h;
  }
  return parent;
}

// ---------------------------------------------------------------------------------------------
// Menu bar handle (the menu layer draws it)

HMENU GetMenu(HWND hwnd) {
  UsrWnd* w = UsrGetWnd(hwnd);
  return (w && !(w->style & WS_CHILD)) ? w->hMenu : 0;
}

BOOL SetMenu(HWND hwnd, HMENU hmenu) {
  UsrWnd* w = UsrGetWnd(hwnd);
  if (!w || (w->style & WS_CHILD)) return FALSE;
  // The previous menu is not destroyed and stays with the caller. The frame change requested below
  // has the client area worked out again, since the bar may take a different height.
  w->hMenu = hmenu;
  UsrSetWindowPos(hwnd, 0, 0, 0, 0, 0,
                  SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  return TRUE;
}

// With fInvert the caption flips; without it, the caption returns to the window's true activation
// state. The result is the state before the call, read before WM_NCACTIVATE can change it.
BOOL FlashWindow(HWND hwnd, BOOL fInvert) {
  UsrWnd* w = UsrGetWnd(hwnd);
  if (!w) return FALSE;
  BOOL was = w->fActiveFrame;
  bool active = fInvert ? !w->fActiveFrame : (GetActiveWindow() == hwnd);
  SendMessage(hwnd, WM_NCACTIVATE, active, 0);
  return was;
}

// Returns whether the window was disabled before. WM_ENABLE is sent only on a real change, after
// the style bit is set, so the handler already sees the new state.
BOOL EnableWindow(HWND hwnd, BOOL fEnable) {
  UsrWnd* w = UsrGetWnd(hwnd);
  if (!w) return FALSE;
  BOOL wasDisabled = (w->style & WS_DISABLED) != 0;
  if (fEnable && wasDisabled) {
    w->style &= ~WS_DISABLED;
    SendMessage(hwnd, WM_ENABLE, TRUE, 0);
  } else if (!fEnable && !wasDisabled) {
    w->style |= WS_DISABLED;
    // A disabled window must not keep input: focus on it or any of its descendants is dropped, and
    // its own capture is released, before it hears WM_ENABLE.
    HWND f = GetFocus();
    if (f == hwnd || IsChild(hwnd, f)) SetFocus(0);
    if (GetCapture() == hwnd) ReleaseCapture();
    SendMessage(hwnd, WM_ENABLE, FALSE, 0);
  }
  return wasDisabled;
}

void UserSetMenuDestroyer(USERMENUDESTROYPROC proc) { g_menuDestroyer = proc; }

// Adding a procedure twice keeps one entry and still succeeds. FALSE means all eight places are
// taken by others. SendDestroy calls the entries in slot order just before WM_DESTROY.
BOOL UserAddDestroyNotify(USERDESTROYNOTIFYPROC proc) {
  for (USERDESTROYNOTIFYPROC p : g_destroyNotify)
    if (p == proc) return TRUE;
  for (USERDESTROYNOTIFYPROC& p : g_destroyNotify)
    if (!p) {
      p = proc;
      return TRUE;
    }
  return FALSE;
}
