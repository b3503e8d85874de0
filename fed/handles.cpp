// The designer's selection: the selected, shown and anchor bits of object word 0, the handle
// block of a container (object word 14: the current object and its ten "Fdx:Handle" windows),
// the handle windows' procedure, and how a selection shows: handles around the one current
// object, 6 x 6 marks inside each of several selected objects, a hatched ring inside a selected
// form. Marks are painted by the objects' own WM_PAINT (FedDesignControlProc), so a change of
// selection invalidates the objects whose marking changed.
#include <cstring>

#include "fed/designer.h"
#include "fed/paint.h"
#include "fed/wob.h"
#include "fed/wspec.h"
#include "platform/win/gdi/gdi.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/user/user.h"

namespace {

constexpr int kHandleSize = 6;
constexpr int kHandleCount = 10;
constexpr int kBorderWidth = 5;

// Window handles take two bytes here: one owner plus ten handles is 11 x 2 = 22 bytes, the size
// the assertion below checks.
struct HandleBlock {
  HWND owner;                   // the current object, 0 when none or several
  HWND handles[kHandleCount];
};
static_assert(sizeof(HandleBlock) == 22, "the handle block is 22 bytes");

// Answers null for a null container, a window that is no engine window, or a container without a
// block. A non-null answer must be paired with UnlockBlock, which reads the object word again, so
// the word must not change in between.
HandleBlock* LockBlock(HWND container) {
  if (!container || !WobIsEngineWindow(container)) return nullptr;
  HLOCAL h = (HLOCAL)WobGetObjWord(container, WOW_HANDLES);
  return h ? static_cast<HandleBlock*>(LocalLock(h)) : nullptr;
}
void UnlockBlock(HWND container) { LocalUnlock((HLOCAL)WobGetObjWord(container, WOW_HANDLES)); }

// The container whose handles and marks an object uses: a form child's form, a form itself.
HWND ContainerOf(HWND hwnd) {
  // Callers tell the cases apart by comparing: a result equal to hwnd means the form itself, and 0
  // means an object that takes no part in a form's handles.
  if (WobIsFormChild(hwnd)) return GetParent(hwnd);
  if (WobIsFormClass(hwnd)) return hwnd;
  return 0;
}

BOOL IsLine(HWND hwnd) { return WobGetObjType(hwnd) == kObjLine; }

// Indexed like MarkPos and FedHandlePos: 0-7 run clockwise from the top left corner, 8 and 9 are
// the two ends of a line. The three orders must stay in step.
const WORD kHandleCodes[kHandleCount] = {FHC_TOPLEFT, FHC_TOP, FHC_TOPRIGHT, FHC_RIGHT, FHC_BOTTOMRIGHT,
                                         FHC_BOTTOM, FHC_BOTTOMLEFT, FHC_LEFT, FHC_LINESTART, FHC_LINEEND};

// A mark's top-left inside a rectangle (marks lie inside the object).
POINT MarkPos(int index, const RECT* r) {
  // For the rectangle 0, 0, 100, 40 the centred marks start at cx = (100 - 6) / 2 = 47 and cy =
  // (40 - 6) / 2 = 17, so mark 3 sits at 94, 17. Marks 8 and 9 are centred on the corner points
  // instead and reach 3 pixels beyond the rectangle.
  int cx = (r->right - r->left - kHandleSize) / 2 + r->left, cy = (r->bottom - r->top - kHandleSize) / 2 + r->top;
  switch (index) {
    case 0: return {r->left, r->top};
    case 1: return {cx, r->top};
    case 2: return {r->right - kHandleSize, r->top};
    case 3: return {r->right - kHandleSize, cy};
    case 4: return {r->right - kHandleSize, r->bottom - kHandleSize};
    case 5: return {cx, r->bottom - kHandleSize};
    case 6: return {r->left, r->bottom - kHandleSize};
    case 7: return {r->left, cy};
    case 8: return {r->left - 3, r->top - 3};
    default: return {r->right - 3, r->bottom - 3};
  }
}

// Invalidates an object so that its own paint draws or drops its mark; a line's ends lie
// partly outside it, so its parent's area around them is repainted too.
void InvalidateMarking(HWND hwnd) {
  if (!IsWindow(hwnd)) return;
  InvalidateRect(hwnd, nullptr, TRUE);
  // The edit part of a combo box is a window with its own update region, so it is invalidated as
  // well.
  if (HWND combo = WobGetComboEdit(hwnd)) InvalidateRect(combo, nullptr, TRUE);
}

// Leaves at most one child with the anchor bit, in one pass over the container; an anchor of 0
// takes the bit from all engine children. A selected child whose bit changed is repainted, because
// FedPaintMarks colours the anchor's marks differently.
void SetAnchor(HWND container, HWND anchor) {
  for (HWND c = GetWindow(container, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (!WobIsEngineWindow(c)) continue;
    WORD s = WobGetObjWord(c, WOW_STATE);
    WORD want = c == anchor ? (WORD)(s | WOS_ANCHOR) : (WORD)(s & ~WOS_ANCHOR);
    if (want != s) {
      WobSetObjWord(c, WOW_STATE, want);
      if (WobIsSelected(c)) InvalidateMarking(c);
    }
  }
}

// The search follows the Z order from the top, so the topmost selected child becomes the anchor
// when no other is left.
HWND FirstSelectedChild(HWND container) {
  for (HWND c = GetWindow(container, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (WobIsEngineWindow(c) && WobIsSelected(c)) return c;
  return 0;
}

}  // namespace

// ---- handle block ----------------------------------------------------------------------------

BOOL FedAllocHandleBlock(HWND container) {
  // A second call keeps the existing block. The zeroed memory matters: FedMakeHandles takes a 0
  // entry as a window still to be created.
  if (WobGetObjWord(container, WOW_HANDLES)) return TRUE;
  HLOCAL h = LocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT, sizeof(HandleBlock));
  if (!h) return FALSE;
  WobSetObjWord(container, WOW_HANDLES, (WORD)h);
  return TRUE;
}

void FedFreeHandleBlock(HWND container) {
  HLOCAL h = (HLOCAL)WobGetObjWord(container, WOW_HANDLES);
  if (!h) return;
  // The windows go first, since their handles are stored in the block and FedDestroyHandles finds
  // it through the object word; that word is therefore cleared last.
  FedDestroyHandles(container);
  LocalFree(h);
  WobSetObjWord(container, WOW_HANDLES, 0);
}

// Creates the missing handle windows and returns the first one, or 0 when there is no block or a
// window cannot be created. Windows made before such a failure stay in the block and are used by
// the next call.
HWND FedMakeHandles(HWND container) {
  HandleBlock* b = LockBlock(container);
  if (!b) return 0;
  HWND first = 0;
  for (int i = 0; i < kHandleCount; i++) {
    HWND h = b->handles[i];
    // A stored handle may name a window destroyed meanwhile; it is dropped here and created anew
    // below.
    if (h && !IsWindow(h)) h = 0;
    if (h && GetParent(h) != container) SetParent(h, container);
    if (!h) {
      h = CreateWindow("Fdx:Handle", "", WS_CHILD | WS_CLIPSIBLINGS, 0, 0, kHandleSize, kHandleSize, container, 0,
                       FedInstance(), nullptr);
      if (!h) {
        first = 0;
        break;
      }
      // The window word keeps the handle's index, from which FedHandleCursor finds the sizing
      // code.
      SetWindowWord(h, 0, (WORD)i);
      b->handles[i] = h;
    }
    if (i == 0) first = h;
  }
  UnlockBlock(container);
  return first;
}

void FedDestroyHandles(HWND container) {
  HandleBlock* b = LockBlock(container);
  if (!b) return;
  for (HWND& h : b->handles) {
    // The window may already be gone, so it is tested first. The entry is zeroed either way, and
    // the owner field is left as it is.
    if (h && IsWindow(h)) DestroyWindow(h);
    h = 0;
  }
  UnlockBlock(container);
}

HWND FedGetHandleOwner(HWND container) {
  HandleBlock* b = LockBlock(container);
  if (!b) return 0;
  HWND owner = b->owner;
  UnlockBlock(container);
  // An owner destroyed without being deselected reads as 0 here, although the block still holds
  // its old handle.
  return IsWindow(owner) ? owner : 0;
}

HWND FedGetHandleWindow(HWND container, int index) {
  if (index < 0 || index >= kHandleCount) return 0;
  HandleBlock* b = LockBlock(container);
  if (!b) return 0;
  HWND h = b->handles[index];
  UnlockBlock(container);
  return IsWindow(h) ? h : 0;
}

// Positions are in the coordinates of r, which must be the container's, as the handles are its
// children. Each corner handle lies 4 pixels outside the object and 2 inside: for 10, 10, 110, 50
// handle 0 starts at 6, 6, handle 4 at 108, 48, and handle 1 at 57, 6.
POINT FedHandlePos(int index, const RECT* r) {
  int cx = r->left + (r->right - r->left - kHandleSize) / 2, cy = r->top + (r->bottom - r->top - kHandleSize) / 2;
  switch (index) {
    case 0: return {r->left - 4, r->top - 4};
    case 1: return {cx, r->top - 4};
    case 2: return {r->right - 2, r->top - 4};
    case 3: return {r->right - 2, cy};
    case 4: return {r->right - 2, r->bottom - 2};
    case 5: return {cx, r->bottom - 2};
    case 6: return {r->left - 4, r->bottom - 2};
    case 7: return {r->left - 4, cy};
    case 8: return {r->left - 3, r->top - 3};
    default: return {r->right - 3, r->bottom - 3};
  }
}

// Reduces a sizing code to the directions the object permits. With height alone permitted,
// FHC_TOPLEFT becomes FHC_TOP and FHC_LEFT becomes FHC_MOVE; a line end keeps its code as long as
// either direction is permitted.
WORD FedReduceSizeCode(WORD code, BOOL fWidth, BOOL fHeight) {
  if (!fWidth && !fHeight) return FHC_MOVE;
  if (code == FHC_LINESTART || code == FHC_LINEEND || (fWidth && fHeight)) return code;
  BOOL top = code == FHC_TOPLEFT || code == FHC_TOPRIGHT, left = code == FHC_TOPLEFT || code == FHC_BOTTOMLEFT;
  switch (code) {
    case FHC_LEFT: case FHC_RIGHT: return fWidth ? code : (WORD)FHC_MOVE;
    case FHC_TOP: case FHC_BOTTOM: return fHeight ? code : (WORD)FHC_MOVE;
    case FHC_TOPLEFT: case FHC_TOPRIGHT: case FHC_BOTTOMLEFT: case FHC_BOTTOMRIGHT:
      if (fWidth) return left ? FHC_LEFT : FHC_RIGHT;
      return top ? FHC_TOP : FHC_BOTTOM;
  }
  return code;
}

// Shows, hides or moves the handles of a container. The low word of value switches moving on: with
// 0, FPH_MOVE moves nothing and FPH_MOVESHOW ends without showing. Hiding needs no object, whereas
// the other operations fail without an existing one.
BOOL FedPlaceHandles(HWND container, HWND object, WORD operation, LONG value) {
  if (!object && (operation == FPH_SHOW || operation == FPH_MOVE || operation == FPH_MOVESHOW))
    object = FedGetHandleOwner(container);
  if (operation != FPH_HIDE && !IsWindow(object)) return FALSE;
  if (operation == FPH_MOVESHOW) {
    // Moving comes before showing, so the handles do not appear at their former place first. The
    // result of the move is not looked at.
    FedPlaceHandles(container, object, FPH_MOVE, value);
    if (!LOWORD(value)) return TRUE;
    operation = FPH_SHOW;
  }
  if (!FedMakeHandles(container)) return FALSE;
  HWND h[kHandleCount];
  for (int i = 0; i < kHandleCount; i++) h[i] = FedGetHandleWindow(container, i);
  BOOL line = object && IsLine(object);
  if (operation == FPH_SHOW) {
    // The first handle of the wanted set stands for the whole set. When the current object changes
    // from a line to a control, handle 0 is still hidden, so the loop below shows 0-7 and hides 8
    // and 9.
    if (IsWindowVisible(h[line ? 8 : 0])) return TRUE;
    for (int i = 0; i < kHandleCount; i++) {
      BOOL on = line ? i >= 8 : i < 8;
      SetWindowPos(h[i], 0, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW |
                       (on ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    }
    // SWP_NOREDRAW suppressed the painting above, so the handles are invalidated explicitly.
    for (HWND w : h) InvalidateRect(w, nullptr, FALSE);
    UpdateWindow(container);
  } else if (operation == FPH_HIDE) {
    if (!IsWindowVisible(h[0]) && !IsWindowVisible(h[8])) return TRUE;
    for (HWND w : h) ShowWindow(w, SW_HIDE);
    UpdateWindow(container);
  } else if (operation == FPH_MOVE && LOWORD(value)) {
    RECT r;
    if (!WobGetObjectRect(object, &r)) return FALSE;
    // Handles lie above every control (graphic objects lie under the controls).
    for (int i = line ? 8 : 0; i < (line ? kHandleCount : 8); i++) {
      POINT p = FedHandlePos(i, &r);
      SetWindowPos(h[i], HWND_TOP, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    }
  }
  return TRUE;
}

// The code returned serves both as the cursor id given to FedCursor and as the sizing code given
// to FedTrackSize, so the cursor shown matches what a press will do.
WORD FedHandleCursor(HWND handle) {
  WORD index = GetWindowWord(handle, 0);
  if (index >= kHandleCount) return FHC_MOVE;
  HWND owner = FedGetHandleOwner(GetParent(handle));
  return FedReduceSizeCode(kHandleCodes[index], FedAllowed(owner, FPM_WIDTH), FedAllowed(owner, FPM_HEIGHT));
}

LRESULT FEDHANDLEWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      RECT r = {0, 0, kHandleSize, kHandleSize};
      FillRect(hdc, &r, (HBRUSH)GetStockObject(BLACK_BRUSH));
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      // A nonzero answer means the background is done; WM_PAINT fills the whole 6 x 6 window, so
      // erasing would only flicker.
      return 1;
    case WM_SETCURSOR:
      SetCursor(FedCursor(FedHandleCursor(hwnd)));
      return 1;
    case WM_LBUTTONDOWN: {
      HWND form = GetParent(hwnd);
      HWND owner = FedGetHandleOwner(form);
      // Pending edits have to be committed before the object is sized or moved; if either commit
      // is refused, the press is dropped.
      if (!owner || !FedCommitDesignEdits() || !FedCommitInPlaceEdit()) return 0;
      UpdateWindow(form);
      WORD code = FedHandleCursor(hwnd);
      POINT pt = {(int16_t)LOWORD(lParam), (int16_t)HIWORD(lParam)};
      // The press arrives relative to the handle window, but tracking and the forwarded message
      // work in the owner's coordinates.
      MapWindowPoints(hwnd, owner, &pt, 1);
      // When permissions reduce the handle to a move, the press is passed on as though the object
      // itself had been pressed.
      if (code == FHC_MOVE) SendMessage(owner, WM_LBUTTONDOWN, wParam, MAKELPARAM(pt.x, pt.y));
      else FedTrackSize(code, pt, owner);
      return 0;
    }
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// ---- selection ---------------------------------------------------------------------------------

BOOL FedIsAnchor(HWND hwnd) { return (WobGetObjWord(hwnd, WOW_STATE) & WOS_ANCHOR) != 0; }

// Shown in design: the shown bit, or a form child of a shown form.
static BOOL IsShown(HWND hwnd) {
  // IsWindowVisible is also false for a child whose parent is hidden. The last test therefore
  // looks at the child's own WS_VISIBLE style, once the parent counts as shown.
  if (WobGetObjWord(hwnd, WOW_STATE) & WOS_SHOWN) return TRUE;
  if (IsWindowVisible(hwnd)) return TRUE;
  return WobIsFormChild(hwnd) && IsShown(GetParent(hwnd)) && (GetWindowLong(hwnd, GWL_STYLE) & WS_VISIBLE);
}

// Finds the object that should carry the handles: the one selected child shown in design. None,
// two or more, or a single table column give 0; selected but hidden children are not counted.
HWND FedSingleSelection(HWND container) {
  HWND one = 0;
  for (HWND c = GetWindow(container, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (!WobIsEngineWindow(c) || !WobIsSelected(c) || !IsShown(c)) continue;
    if (one) return 0;
    one = c;
  }
  if (one && WobGetObjType(one) == kObjColumn) return 0;
  return one;
}

// The current object of a container is excluded because its handles already show the selection.
// Selected forms and top-level objects need a mark in any case.
BOOL FedNeedsMark(HWND hwnd) {
  if (!WobIsEngineWindow(hwnd) || !WobIsSelected(hwnd)) return FALSE;
  if (WobIsFormClass(hwnd) || WobIsTopLevelObject(hwnd)) return TRUE;
  HWND container = ContainerOf(hwnd);
  return !container || FedGetHandleOwner(container) != hwnd;
}

// The central step of a selection change: it updates the state bits, works out the current object
// and anchor again, repaints changed marks and places the handles. FSW_BITS stops after the bits;
// FSW_FORCE and FSW_RECOMPUTE run the rest even if the selection stays the same; FSW_NOSELF and
// FSW_FORCE leave the window's own mark alone.
void FedSelectWindow(HWND hwnd, BOOL fSelect, WORD code) {
  if (!WobIsEngineWindow(hwnd)) return;
  HWND container = ContainerOf(hwnd);
  WORD state = WobGetObjWord(hwnd, WOW_STATE);
  BOOL was = (state & WOS_SELECTED) != 0;
  if (was == (fSelect != 0) && code != FSW_FORCE && code != FSW_RECOMPUTE && WobGetObjType(hwnd) != kObjColumn) return;
  // Deselecting also drops the anchor bit, so an unselected object does not remain the anchor.
  state = fSelect ? (WORD)(state | WOS_SELECTED) : (WORD)(state & ~(WOS_SELECTED | WOS_ANCHOR));
  // The bits must be stored before FedSingleSelection runs below, as it counts the selected
  // children from them.
  WobSetObjWord(hwnd, WOW_STATE, state);
  if (code == FSW_BITS) return;
  BOOL ownMark = !IsIconic(hwnd) && code != FSW_NOSELF && code != FSW_FORCE;
  if (container && container != hwnd) {
    HandleBlock* b = LockBlock(container);
    HWND old = b ? b->owner : 0;
    HWND cur = FedSingleSelection(container);
    // The new owner is recorded before anything is invalidated, because FedNeedsMark compares
    // against it when the objects are asked for their marks.
    if (b) b->owner = cur;
    if (b) UnlockBlock(container);
    if (cur) {
      SetAnchor(container, cur);
    } else {
      BOOL anchored = FALSE;
      for (HWND c = GetWindow(container, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (WobIsEngineWindow(c) && WobIsSelected(c) && FedIsAnchor(c)) anchored = TRUE;
      // Among several selected objects an existing anchor is kept. If it was the one just
      // deselected, the first selected child takes over; with nothing selected the call clears the
      // bit everywhere.
      if (!anchored) SetAnchor(container, FirstSelectedChild(container));
    }
    // The marking of every selected object changes when the container goes between one current
    // object and none; otherwise only the window's own.
    if ((old != 0) != (cur != 0)) {
      // Example: A is selected alone and carries the handles, then B is added. The current object
      // goes from A to 0, so A must now paint marks although its own selection did not change.
      for (HWND c = GetWindow(container, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (c != hwnd && WobIsEngineWindow(c) && WobIsSelected(c)) InvalidateMarking(c);
    }
    // Covers one current object directly replacing another, where the loop above does not run.
    if (old && old != cur && old != hwnd) InvalidateMarking(old);
    if (ownMark && (!fSelect || IsShown(hwnd))) InvalidateMarking(hwnd);
    if (cur) FedPlaceHandles(container, cur, FPH_MOVESHOW, 0x10001);
    else FedPlaceHandles(container, 0, FPH_HIDE, 0);
    return;
  }
  // Reached by forms themselves and by windows without a container, which have no handles to
  // place.
  if (ownMark) FedDrawSelectionMark(hwnd, 0, fSelect);
}

// ---- marks -----------------------------------------------------------------------------------

void FedDrawFormBorder(HWND hwnd, HDC hdc, BOOL fDraw) {
  RECT client;
  GetClientRect(hwnd, &client);
  if (!fDraw) {
    // The strips are one pixel wider than the ring, 6 instead of 5, and are erased and repainted
    // by the window itself.
    RECT strips[4] = {{0, 0, client.right, kBorderWidth + 1},
                      {0, client.bottom - kBorderWidth - 1, client.right, client.bottom},
                      {0, 0, kBorderWidth + 1, client.bottom},
                      {client.right - kBorderWidth - 1, 0, client.right, client.bottom}};
    for (const RECT& s : strips) InvalidateRect(hwnd, &s, TRUE);
    return;
  }
  HDC dc = hdc ? hdc : GetDC(hwnd);
  HBRUSH hatch = CreateHatchBrush(HS_BDIAGONAL, RGB(0, 0, 0));
  // The side strips leave out the corners, which the top and bottom strips already fill.
  RECT strips[4] = {{0, 0, client.right, kBorderWidth},
                    {0, client.bottom - kBorderWidth, client.right, client.bottom},
                    {0, kBorderWidth, kBorderWidth, client.bottom - kBorderWidth},
                    {client.right - kBorderWidth, kBorderWidth, client.right, client.bottom - kBorderWidth}};
  for (const RECT& s : strips) FillRect(dc, &s, hatch);
  DeleteObject(hatch);
  RECT inner = client;
  // The inset is 4 pixels, so the black frame falls on the innermost pixel of the ring: in a
  // client 200 wide the hatch covers columns 0-4 and the frame's left edge is column 4.
  InflateRect(&inner, -kBorderWidth + 1, -kBorderWidth + 1);
  FrameRect(dc, &inner, (HBRUSH)GetStockObject(BLACK_BRUSH));
  if (!hdc) ReleaseDC(hwnd, dc);
}

void FedDrawSelectionMark(HWND hwnd, HDC hdc, BOOL fDraw) {
  WORD type = WobGetObjType(hwnd);
  if (type == kObjAccFrame) return;
  if (WobIsFormClass(hwnd) || type == kObjTable) {
    FedDrawFormBorder(hwnd, hdc, fDraw);
    return;
  }
  if (type == kObjMdi) {   // an MDI window marks its client
    // The client is a different window, so it gets a DC of its own instead of the one passed in.
    if (HWND client = WobGetMdiClient(hwnd)) FedDrawFormBorder(client, 0, fDraw);
    return;
  }
  // Frames, lines and pictures draw their own marking.
  if (WobIsGraphicType(type)) {
    SendMessage(hwnd, FGM_DRAWMARK, fDraw, (LPARAM)hdc);
    return;
  }
  if (!fDraw) {
    InvalidateMarking(hwnd);
    return;
  }
  // Eight marks over the client rectangle, in the object's own DC.
  RECT r;
  GetClientRect(hwnd, &r);
  HDC dc = hdc ? hdc : GetDC(hwnd);
  FedPaintMarks(hwnd, dc, &r, FALSE);
  if (!hdc) ReleaseDC(hwnd, dc);
}

void FedPaintMarks(HWND hwnd, HDC hdc, const RECT* rect, BOOL fLine) {
  // The anchor is told apart from the other selected objects by its black filling; both kinds have
  // a black outline.
  HBRUSH brush = (HBRUSH)GetStockObject(FedIsAnchor(hwnd) ? BLACK_BRUSH : GRAY_BRUSH);
  for (int i = fLine ? 8 : 0, last = fLine ? 9 : 7; i <= last; i++) {
    POINT p = MarkPos(i, rect);
    RECT m = {p.x, p.y, p.x + kHandleSize, p.y + kHandleSize};
    FillRect(hdc, &m, brush);
    FrameRect(hdc, &m, (HBRUSH)GetStockObject(BLACK_BRUSH));
  }
}

// A plain click makes the object the sole selection, and fAdd toggles it within the present one.
// The changes and the outline update lie between FNC_BEGINSELECT and FNC_ENDSELECT; the early
// return sends neither.
void FedClickSelect(HWND hwnd, BOOL fAdd) {
  HWND container = ContainerOf(hwnd);
  if (!fAdd && WobIsSelected(hwnd) && container && container != hwnd && !FedAllowed(hwnd, FPM_MULTISELECT)) return;
  FedNotify(hwnd, FNC_BEGINSELECT, 0, 0, 0, 0);
  if (!fAdd) {
    HWND top = WobGetTopLevelObject(hwnd);
    // Selecting an object inside a form ends the selection of the form itself.
    if (top && top != hwnd && WobIsSelected(top)) FedSelectWindow(top, FALSE, FSW_PLAIN);
    if (container && container != hwnd) {
      for (HWND c = GetWindow(container, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (c != hwnd && WobIsEngineWindow(c) && WobIsSelected(c)) FedSelectWindow(c, FALSE, FSW_PLAIN);
    } else {
      FedClearSelection(hwnd);
    }
    // With A and B selected and A clicked, deselecting B has already made A the current object and
    // given it the handles, so nothing remains to be done here.
    if (!WobIsSelected(hwnd)) FedSelectWindow(hwnd, TRUE, FSW_PLAIN);
  } else {
    FedSelectWindow(hwnd, !WobIsSelected(hwnd), FSW_PLAIN);
  }
  FedSyncOutlineSelection(hwnd);
  FedNotify(hwnd, FNC_ENDSELECT, 0, 0, 0, 0);
}

// Deselects the children one at a time, so of three selected objects the last one briefly becomes
// the current object before its own turn. The container's own selection is not touched.
void FedClearSelection(HWND container) {
  for (HWND c = GetWindow(container, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (WobIsEngineWindow(c) && WobIsSelected(c)) FedSelectWindow(c, FALSE, FSW_PLAIN);
}

void FedSelectObject(HWND hwnd, BOOL fSelect) {
  FedSelectWindow(hwnd, fSelect, FSW_PLAIN);
  if (fSelect) FedAddRevealArea(hwnd);
}

void FedRefreshHandles(HWND hwnd) {
  if (!WobIsEngineWindow(hwnd) || !WobIsSelected(hwnd)) return;
  HWND container = ContainerOf(hwnd);
  if (!container || container == hwnd) return;
  BOOL carries = FedGetHandleOwner(container) == hwnd;
  // If the recorded owner and the object that should carry the handles disagree, for instance
  // after its visibility changed, the selection is worked out again; otherwise the handles just
  // follow the object.
  if (carries != (FedSingleSelection(container) == hwnd)) FedSelectWindow(hwnd, TRUE, FSW_RECOMPUTE);
  else if (carries) FedPlaceHandles(container, hwnd, FPH_MOVE, 0x10001);
}

void FedSetShownBit(HWND hwnd, BOOL fShown) {
  WORD s = WobGetObjWord(hwnd, WOW_STATE);
  if (((s & WOS_SHOWN) != 0) == (fShown != 0)) return;
  WobSetObjWord(hwnd, WOW_STATE, fShown ? (WORD)(s | WOS_SHOWN) : (WORD)(s & ~WOS_SHOWN));
  // While the parent lacks the shown bit, the change is just recorded in the child's state word.
  if (WobIsFormChildOrColumn(hwnd) && !(WobGetObjWord(GetParent(hwnd), WOW_STATE) & WOS_SHOWN)) return;
  // The selection stays the same, but showing or hiding an object can change which one counts as
  // the single selection, so FSW_FORCE has that worked out again.
  FedSelectWindow(hwnd, WobIsSelected(hwnd), FSW_FORCE);
}

// ---- reveal area -------------------------------------------------------------------------------

namespace {
RECT g_reveal;
HLOCAL g_revealList;   // zero-terminated window handles of table columns
// In bytes: room for ten two-byte handles, the terminating zero included.
constexpr UINT kRevealGrow = 20;
}  // namespace

// An empty rectangle adds nothing, and an empty target takes over the added one. Merging 20, 5,
// 30, 15 into 0, 0, 10, 10 gives 0, 0, 30, 15.
void FedMergeRect(RECT* into, const RECT* added) {
  if (IsRectEmpty(added)) return;
  if (IsRectEmpty(into)) *into = *added;
  else UnionRect(into, into, added);
}

BOOL FedAllocRevealList() {
  if (!g_revealList) g_revealList = WobLocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT, kRevealGrow);
  return g_revealList != 0;
}

void FedFreeRevealList() {
  if (g_revealList) LocalFree(g_revealList);
  g_revealList = 0;
}

void FedClearRevealArea() {
  SetRectEmpty(&g_reveal);
  if (HWND* list = g_revealList ? static_cast<HWND*>(LocalLock(g_revealList)) : nullptr) {
    // Clearing the first entry is enough, because readers stop at the first zero.
    list[0] = 0;
    LocalUnlock(g_revealList);
  }
}

// Adds an object to the area to be revealed. A column adds the rectangle of its table and is also
// entered in the list, once; without a list just the rectangle counts.
void FedAddRevealArea(HWND hwnd) {
  if (!WobIsEngineWindow(hwnd) || WobIsTopLevelObject(hwnd)) return;
  BOOL column = WobGetObjType(hwnd) == kObjColumn;
  RECT r;
  if (WobGetRectInParent(column ? GetParent(hwnd) : hwnd, &r)) FedMergeRect(&g_reveal, &r);
  if (!column || !g_revealList) return;
  UINT bytes = LocalSize(g_revealList);
  HWND* list = static_cast<HWND*>(LocalLock(g_revealList));
  if (!list) return;
  UINT n = 0;
  while (list[n]) {
    if (list[n] == hwnd) {
      LocalUnlock(g_revealList);
      return;
    }
    n++;
  }
  // The block is unlocked before it may grow, since reallocation can move it; the old pointer is
  // not used afterwards.
  LocalUnlock(g_revealList);
  // A zero word always follows the last handle: grow before the new one takes the last word.
  if ((n + 2) * sizeof(HWND) > bytes) {
    // In a 20 byte block the tenth handle triggers this: n is 9, and (9 + 2) x 2 = 22 exceeds 20.
    // On failure the old list stays valid, without the new column.
    HLOCAL grown = WobLocalReAlloc(g_revealList, bytes + kRevealGrow, LMEM_MOVEABLE | LMEM_ZEROINIT);
    if (!grown) return;
    g_revealList = grown;
  }
  list = static_cast<HWND*>(LocalLock(g_revealList));
  list[n] = hwnd;
  list[n + 1] = 0;
  LocalUnlock(g_revealList);
}

void FedRevealSelection(HWND hwnd) {
  if (!WobIsEngineWindow(hwnd) || WobIsRunMode(hwnd)) return;
  HWND last = 0;
  if (HWND* list = g_revealList ? static_cast<HWND*>(LocalLock(g_revealList)) : nullptr) {
    // The column added last wins; if its window no longer exists, the collected rectangle is used
    // instead.
    for (UINT i = 0; list[i]; i++) last = list[i];
    LocalUnlock(g_revealList);
  }
  if (last && IsWindow(last)) {
    HWND table = GetParent(last);
    SendMessage(table, 1051, (WPARAM)last, MAKELPARAM(0xFFFF, 0xFFFF));
    // After the table has been told about the column, a table lying in a form must itself be
    // brought into view there.
    if (WobGetObjType(table) == kObjChildTable && WobIsFormChild(table)) {
      RECT r;
      WobGetRectInParent(table, &r);
      FedRevealRect(GetParent(table), r.left, r.top, r.right, r.bottom, WobFormCharSize(GetParent(table)), 0x30);
    }
    return;
  }
  if (IsRectEmpty(&g_reveal)) return;
  FedRevealRect(hwnd, g_reveal.left, g_reveal.top, g_reveal.right, g_reveal.bottom, WobFormCharSize(hwnd), 0x30);
}
