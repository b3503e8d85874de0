// The mouse side of top-level design windows: click selection of the window, the drags of the
// designer (moving the selection, sizing an object by a handle, drawing a new object, the rubber
// band) with their XOR outlines, and the designer's frame hit codes of windows without a sizing
// border. One drag at a time; the mouse is captured throughout.
#include <algorithm>
#include <vector>

#include "fed/designer.h"
#include "fed/paint.h"
#include "fed/wob.h"
#include "fed/wspec.h"
#include "platform/win/gdi/gdi.h"
#include "platform/win/user/user.h"

namespace {

enum Kind { kNone, kMove, kSize, kCreate, kBand };

struct Track {
  Kind kind = kNone;
  HWND form = 0, object = 0;
  HDC dc = 0;
  RECT rect = {};                       // the rectangle being drawn or sized (a line: its two ends)
  BOOL left = FALSE, top = FALSE, right = FALSE, bottom = FALSE;   // the moving edges
  BOOL line = FALSE;
  POINT grab = {};                      // the pointer's offset from the moving edges
  POINT snapOffset = {};
  POINT start = {}, last = {};
  SIZE minimum = {};                    // 0: none
  HRGN outline = 0;                     // the moving selection's outline, at the drag's offset
  DWORD time = 0;
  BOOL shift = FALSE, rightButton = FALSE;
  WORD tool = 0;
  WORD type = 0;                        // the type drawn or sized (0: a move or a rubber band)
  DWORD frameStyle = 0;                 // a frame's or picture's border style
};
Track t;

// The remembered form of the page marks and the values its marks were painted with.
struct PageMarks {
  HWND form = 0;
  int pages = 0;
  SIZE page = {0, 0};
};
PageMarks g_marks;

// A design form's page count and page size in pixels, as its marks are painted.
void PageGeometry(HWND form, int* pages, SIZE* page) {
  LONG width = 0, height = 0;
  *pages = 1;
  WobGetFormExtent(form, pages, &width, &height);
  SIZE cs = WobFormCharSize(form);
  *page = {WobUnitsToPixels(width, cs, FALSE), WobUnitsToPixels(height, cs, TRUE)};
}

RECT Normalised(const RECT& r) {
  return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right), std::max(r.top, r.bottom)};
}

void DrawOutline() {
  if (!t.dc) return;
  if (t.kind == kMove) {
    if (!t.outline) return;
    RECT box;
    GetRgnBox(t.outline, &box);
    SelectClipRgn(t.dc, t.outline);
    PatBlt(t.dc, box.left, box.top, box.right - box.left, box.bottom - box.top, PATINVERT);
    SelectClipRgn(t.dc, 0);
    return;
  }
  RECT r = Normalised(t.rect);
  WORD type = t.kind == kBand ? (WORD)kObjToolSelect : t.type;
  FedAdjustTrackRect(t.form, type, &r);
  if (type == kObjFrame || type == kObjPicture) FedDrawFrameOutline(t.dc, &r, t.frameStyle);
  else FedDrawThickRect(t.dc, &r, 1);
}

// The drag begins: a DC over the form and its children with a grey pattern, the mouse captured.
void Begin(Kind kind, HWND form, POINT pt) {
  t.kind = kind;
  t.form = form;
  t.dc = GetDCEx(form, 0, DCX_CACHE);
  SelectObject(t.dc, GetStockObject(GRAY_BRUSH));
  t.time = GetMessageTime();
  t.start = t.last = pt;
  t.minimum = {0, 0};
  t.snapOffset = {0, 0};
  t.type = 0;
  t.frameStyle = 0;
  t.tool = FedCurrentTool();
  FedPlaceHandles(form, 0, FPH_HIDE, 0);
  if (GetCapture() != form && kind != kMove) SetCapture(form);
}

void End() {
  if (t.dc) ReleaseDC(t.form, t.dc);
  t.dc = 0;
  if (t.outline) DeleteObject(t.outline);
  t.outline = 0;
  t.kind = kNone;
  if (GetCapture() == t.form) ReleaseCapture();
}

BOOL ShortPress() { return GetMessageTime() - t.time < GetDoubleClickTime() / 2; }

void ShowHandlesAgain(HWND form) {
  if (IsWindow(form) && FedGetHandleOwner(form)) FedPlaceHandles(form, 0, FPH_MOVESHOW, 0x10001);
}

BOOL Intersects(HWND child, const RECT& band) {
  RECT r, x;
  if (!WobGetObjectRect(child, &r)) return FALSE;
  r = Normalised(r);
  if (!IntersectRect(&x, &r, &band)) return FALSE;
  // A hollow object counts only when the band does not lie wholly inside it.
  if (WobIsHollowObject(child) && band.left > r.left && band.right < r.right && band.top > r.top && band.bottom < r.bottom)
    return FALSE;
  return TRUE;
}

// The part of a selected child's outline while the selection moves, in form coordinates: a
// frame, line or picture gives its own shape (the line itself, the border ring), any other
// child (and a frame without a border) a one-pixel frame around its rectangle.
HRGN MoveOutline(HWND form, HWND child) {
  if (WobIsGraphicType(WobGetObjType(child))) {
    if (HRGN own = (HRGN)SendMessage(child, FGM_REGION, 1, 0)) {
      RECT box;
      if (GetRgnBox(own, &box) != NULLREGION) {
        POINT o = {0, 0};
        MapWindowPoints(child, form, &o, 1);
        OffsetRgn(own, o.x, o.y);
        return own;
      }
      DeleteObject(own);   // a frame without a border: its rectangle's frame below
    }
  }
  RECT r;
  if (!WobGetObjectRect(child, &r)) return 0;
  r = Normalised(r);
  HRGN ring = CreateRectRgnIndirect(&r);
  if (r.right - r.left > 2 && r.bottom - r.top > 2) {
    HRGN inside = CreateRectRgn(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
    CombineRgn(ring, ring, inside, RGN_DIFF);
    DeleteObject(inside);
  }
  return ring;
}

void RubberBandSelect(HWND form, const RECT& band, BOOL fAdd) {
  FedNotify(form, FNC_BEGINSELECT, 0, 0, 0, 0);
  std::vector<HWND> hits;
  for (HWND c = GetWindow(form, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (WobIsEngineWindow(c) && !WobIsHandleClass(c) && IsWindowVisible(c) && Intersects(c, band)) hits.push_back(c);
  if (!hits.empty()) {
    if (WobIsSelected(form)) FedSelectWindow(form, FALSE, FSW_PLAIN);
    for (HWND c = GetWindow(form, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
      if (!WobIsEngineWindow(c)) continue;
      BOOL hit = std::find(hits.begin(), hits.end(), c) != hits.end();
      if (hit && !WobIsSelected(c)) FedSelectWindow(c, TRUE, FSW_PLAIN);
      else if (!hit && !fAdd && WobIsSelected(c) && FedAllowed(c, FPM_MULTISELECT)) FedSelectWindow(c, FALSE, FSW_PLAIN);
    }
  } else if (!fAdd && FedAllowed(form, FPM_MULTISELECT)) {
    FedClearSelection(form);
  }
  FedSyncOutlineSelection(form);
  FedNotify(form, FNC_ENDSELECT, 0, 0, 0, 0);
}

// The designer's frame table: the nearness bits right 1, left 2, bottom 4, top 8 give the hit code.
const UINT kNearHit[16] = {HTCLIENT, HTRIGHT, HTLEFT, HTRIGHT, HTBOTTOM, HTBOTTOMRIGHT, HTBOTTOMLEFT, HTBOTTOM,
                           HTTOP, HTTOPRIGHT, HTTOPLEFT, HTTOP, HTBOTTOMRIGHT, HTBOTTOMRIGHT, HTBOTTOMLEFT,
                           HTBOTTOMRIGHT};

// The type's minimum size in pixels (scroll bars keep pixel sizes); 0 where it has none.
SIZE MinimumSize(HWND form, WORD type) {
  const FedObjTypeInfo* info = FedTypeInfo(type);
  if (!info) return {0, 0};
  if (type == kObjHScroll || type == kObjVScroll) return {info->minWidth, info->minHeight};
  SIZE cs = WobFormCharSize(form);
  return {WobUnitsToPixels(info->minWidth, cs, FALSE), WobUnitsToPixels(info->minHeight, cs, TRUE)};
}

void BeginCreate(HWND form, POINT pt, BOOL shift) {
  WORD tool = FedCurrentTool();
  if (!shift && tool != kObjToolSelect) FedClearSelection(form);
  Begin(tool == kObjToolSelect ? kBand : kCreate, form, pt);
  t.shift = shift;
  t.type = tool == kObjToolSelect ? 0 : tool;
  t.frameStyle = 0;
  // Background texts and borderless fields snap so that their text lines up with a field's.
  t.snapOffset = FedIsCreatingTool(tool) ? FedTextSnapOffset(form, tool, 0) : POINT{0, 0};
  POINT p = {FedSnapX(pt.x, form, t.snapOffset.x, FALSE), FedSnapY(pt.y, form, t.snapOffset.y, FALSE)};
  SIZE size = {0, 0};
  LONG def = 0;
  if (tool != kObjToolSelect && FedToolDefaultSize(tool, FedCurrentToolParam(), 5, WobFormCharSize(form), &def))
    size = {(int16_t)LOWORD(def), (int16_t)HIWORD(def)};
  t.line = tool == kObjLine;
  t.minimum = t.line || tool == kObjToolSelect ? SIZE{0, 0} : MinimumSize(form, tool);
  t.rect = {p.x, p.y, p.x + (int)size.cx, p.y + (int)size.cy};
  t.left = t.top = FALSE;
  t.right = t.bottom = TRUE;
  t.grab = {0, 0};
  // A class that keeps its width (height) leaves that edge where the default size puts it.
  if (FedIsCreatingTool(tool)) FedToolSizeEditable(tool, FedCurrentToolParam(), &t.right, &t.bottom);
  if (!t.right && !t.bottom) {
    // Nothing to choose: the object is made at once at its default size.
    DrawOutline();
    FedTrackMove(form, pt, TRUE);
    return;
  }
  if (t.right != t.bottom) {
    // One edge moves: its cursor, and the pointer at the middle of that edge.
    SetCursor(FedCursor(t.right ? FHC_RIGHT : FHC_BOTTOM));
    POINT at = t.right ? POINT{t.rect.right, (t.rect.top + t.rect.bottom) / 2}
                       : POINT{(t.rect.left + t.rect.right) / 2, t.rect.bottom};
    ClientToScreen(form, &at);
    SetCursorPos(at.x, at.y);
    MSG drop;
    while (PeekMessage(&drop, form, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE)) {}
  }
  DrawOutline();
}

}  // namespace

BOOL FedDragInProgress() { return t.kind != kNone; }

// ---- outline drawers -----------------------------------------------------------------------

void FedDrawThickRect(HDC hdc, const RECT* rect, int thickness) {
  const RECT& r = *rect;
  int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return;
  int k = std::max(1, std::min({thickness, (w + 1) / 2, (h + 1) / 2}));
  // Four bands that never overlap, so each pixel of the ring is inverted once.
  PatBlt(hdc, r.left, r.top, w, k, PATINVERT);
  if (h > k) PatBlt(hdc, r.left, std::max(r.bottom - k, r.top + k), w, std::min(k, h - k), PATINVERT);
  if (h > 2 * k) {
    PatBlt(hdc, r.left, r.top + k, k, h - 2 * k, PATINVERT);
    if (w > k) PatBlt(hdc, std::max(r.right - k, r.left + k), r.top + k, std::min(k, w - k), h - 2 * k, PATINVERT);
  }
}

void FedDrawRoundOutline(HDC hdc, const RECT* rect, int thickness) {
  const RECT& r = *rect;
  if (r.right <= r.left || r.bottom <= r.top) return;
  int k = std::max(1, thickness), corner = FedCornerSize(&r);
  // The ring between the rounded rectangle and the one inside it, as the frame is painted.
  HRGN ring = CreateRoundRectRgn(r.left, r.top, r.right + 1, r.bottom + 1, corner, corner);
  RECT in = r;
  InflateRect(&in, -k, -k);
  if (in.right > in.left && in.bottom > in.top) {
    int c = std::max(0, corner - k);
    HRGN inner = CreateRoundRectRgn(in.left, in.top, in.right + 1, in.bottom + 1, c, c);
    CombineRgn(ring, ring, inner, RGN_DIFF);
    DeleteObject(inner);
  }
  SelectClipRgn(hdc, ring);
  PatBlt(hdc, r.left, r.top, r.right - r.left, r.bottom - r.top, PATINVERT);
  SelectClipRgn(hdc, 0);
  DeleteObject(ring);
}

void FedDrawFrameOutline(HDC hdc, const RECT* rect, DWORD style) {
  int thickness = std::max(1, FedBorderGeometry(style).total);
  if (style & FBS_ROUND) FedDrawRoundOutline(hdc, rect, thickness);
  else FedDrawThickRect(hdc, rect, thickness);
}

void FedAdjustTrackRect(HWND form, WORD type, RECT* rect) {
  if (type == kObjGroup) {
    // The group box's frame begins at the middle of its caption line.
    rect->top = std::min(rect->bottom, rect->top + WobFormCharSize(form).cy / 2);
  } else if (type == kObjToolSelect || type == kObjLine) {
    rect->right++;
    rect->bottom++;
  }
}

// ---- page marks ----------------------------------------------------------------------------

void FedErasePageMarks(HWND form, int pages, SIZE page) {
  if (pages <= 0 || page.cx <= 0 || page.cy <= 0) return;
  POINT scroll;
  WobGetScrollOrigin(form, 1, &scroll);
  RECT v = {page.cx - 1 - scroll.x, -scroll.y, page.cx - scroll.x, pages * (int)page.cy - scroll.y};
  InvalidateRect(form, &v, TRUE);
  for (int i = 1; i <= pages; i++) {
    RECT h = {-scroll.x, i * (int)page.cy - 1 - scroll.y, page.cx - scroll.x, i * (int)page.cy - scroll.y};
    InvalidateRect(form, &h, TRUE);
  }
}

static BOOL HasPageMarks(HWND hwnd) {
  return IsWindow(hwnd) && WobGetObjType(hwnd) == kObjForm && WobIsFormClass(hwnd) && !WobIsRunMode(hwnd);
}

void FedRememberPageMarks(HWND form) {
  if (!HasPageMarks(form)) return;
  g_marks.form = form;
  PageGeometry(form, &g_marks.pages, &g_marks.page);
}

void FedUpdatePageMarks(HWND hwnd) {
  if (!HasPageMarks(hwnd)) return;
  int pages;
  SIZE page;
  PageGeometry(hwnd, &pages, &page);
  if (g_marks.form != hwnd) {
    InvalidateRect(hwnd, nullptr, TRUE);
  } else if (pages != g_marks.pages || page.cx != g_marks.page.cx || page.cy != g_marks.page.cy) {
    FedErasePageMarks(hwnd, g_marks.pages, g_marks.page);
    FedErasePageMarks(hwnd, pages, page);
  }
  g_marks = {hwnd, pages, page};
}
BOOL FedEdgeDragInProgress() { return t.kind == kSize || t.kind == kBand || t.kind == kCreate; }

// ---- moving the selection --------------------------------------------------------------------

void FedBeginMoveSelection(HWND form, POINT pt) {
  if (t.kind != kNone) return;
  Begin(kMove, form, {FedSnapX(pt.x, form, 0, FALSE), FedSnapY(pt.y, form, 0, FALSE)});
  t.outline = CreateRectRgn(0, 0, 0, 0);
  for (HWND c = GetWindow(form, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (!WobIsEngineWindow(c) || !WobIsSelected(c) || !IsWindowVisible(c)) continue;
    HRGN own = MoveOutline(form, c);
    if (own) {
      CombineRgn(t.outline, t.outline, own, RGN_OR);
      DeleteObject(own);
    }
  }
  SetCursor(FedCursor(FedCurrentTool() == kObjToolCopy ? FHC_COPY : FHC_OWN));
  DrawOutline();
}

void FedTrackMoveDrag(POINT pt) {
  if (t.kind != kMove) return;
  POINT p = {FedSnapX(pt.x, t.form, 0, FALSE), FedSnapY(pt.y, t.form, 0, FALSE)};
  if (p.x == t.last.x && p.y == t.last.y) return;
  DrawOutline();
  if (t.outline) OffsetRgn(t.outline, p.x - t.last.x, p.y - t.last.y);
  t.last = p;
  DrawOutline();
}

void FedEndMoveSelection(HWND form, POINT pt) {
  if (t.kind != kMove) return;
  DrawOutline();
  BOOL shortPress = ShortPress();
  WORD tool = t.tool;
  POINT start = t.start;
  End();
  if (!shortPress) {
    POINT p = {FedSnapX(pt.x, form, 0, FALSE), FedSnapY(pt.y, form, 0, FALSE)};
    int dx = p.x - start.x, dy = p.y - start.y;
    if (dx || dy) {
      if (tool == kObjToolCopy) {
        if (auto fn = FedHook<FH_SELECTIONDROPPED>()) fn(form, MAKELONG((WORD)dx, (WORD)dy));
      } else {
        std::vector<HWND> moving;
        for (HWND c = GetWindow(form, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
          if (WobIsEngineWindow(c) && WobIsSelected(c) && IsWindowVisible(c)) moving.push_back(c);
        for (size_t i = 0; i < moving.size(); i++) FedOffsetObject(moving[i], dy, dx, i > 0);
      }
      FedUpdatePageMarks(form);
    }
  }
  ShowHandlesAgain(form);
}

// ---- sizing and drawing --------------------------------------------------------------------

void FedTrackSize(WORD code, POINT pt, HWND object) {
  HWND form = GetParent(object);
  if (t.kind != kNone || !form) return;
  RECT r;
  if (!WobGetObjectRect(object, &r)) return;
  MapWindowPoints(object, form, &pt, 1);
  Begin(kSize, form, pt);
  t.object = object;
  t.rect = r;
  t.type = WobGetObjType(object);
  t.frameStyle = t.type == kObjFrame || t.type == kObjPicture ? (DWORD)SendMessage(object, FGM_GETSTYLE, 0, 0) : 0;
  t.line = WobGetObjType(object) == kObjLine;
  t.minimum = t.line ? SIZE{0, 0} : MinimumSize(form, WobGetObjType(object));
  t.left = code == FHC_LEFT || code == FHC_TOPLEFT || code == FHC_BOTTOMLEFT || code == FHC_LINESTART;
  t.right = code == FHC_RIGHT || code == FHC_TOPRIGHT || code == FHC_BOTTOMRIGHT || code == FHC_LINEEND;
  t.top = code == FHC_TOP || code == FHC_TOPLEFT || code == FHC_TOPRIGHT || code == FHC_LINESTART;
  t.bottom = code == FHC_BOTTOM || code == FHC_BOTTOMLEFT || code == FHC_BOTTOMRIGHT || code == FHC_LINEEND;
  int ex = t.left ? r.left : r.right, ey = t.top ? r.top : r.bottom;
  t.grab = {pt.x - ex, pt.y - ey};
  // Each moving edge keeps its distance from the grid, so it moves in whole steps.
  t.snapOffset = {ex - FedSnapX(ex, form, 0, TRUE) , ey - FedSnapY(ey, form, 0, TRUE)};
  SetCursor(FedCursor(code));
  DrawOutline();
}

void FedTrackMove(HWND form, POINT pt, BOOL fEnd) {
  if (t.kind == kNone || t.kind == kMove || form != t.form) return;
  DrawOutline();
  int x = pt.x - t.grab.x, y = pt.y - t.grab.y;
  if (t.kind != kBand) {
    x = FedSnapX(x, form, t.snapOffset.x, fEnd && WobTestFormFlags(form, WFF_SNAP));
    y = FedSnapY(y, form, t.snapOffset.y, fEnd && WobTestFormFlags(form, WFF_SNAP));
  }
  if (t.left) t.rect.left = t.minimum.cx > 0 ? std::min<int>(x, t.rect.right - t.minimum.cx) : x;
  if (t.right) t.rect.right = t.minimum.cx > 0 ? std::max<int>(x, t.rect.left + t.minimum.cx) : x;
  if (t.top) t.rect.top = t.minimum.cy > 0 ? std::min<int>(y, t.rect.bottom - t.minimum.cy) : y;
  if (t.bottom) t.rect.bottom = t.minimum.cy > 0 ? std::max<int>(y, t.rect.top + t.minimum.cy) : y;
  // Past the opposite edge the rectangle flips: the moving edges become those at the pointer.
  if (!t.line) {
    if (t.rect.left > t.rect.right) {
      std::swap(t.rect.left, t.rect.right);
      std::swap(t.left, t.right);
    }
    if (t.rect.top > t.rect.bottom) {
      std::swap(t.rect.top, t.rect.bottom);
      std::swap(t.top, t.bottom);
    }
  }
  t.last = pt;
  if (!fEnd) {
    DrawOutline();
    return;
  }
  Kind kind = t.kind;
  HWND object = t.object;
  RECT rect = t.rect;
  BOOL shortPress = ShortPress(), shift = t.shift;
  WORD tool = t.tool;
  End();
  if (kind == kSize && !shortPress && IsWindow(object)) {
    RECT n = t.line ? rect : Normalised(rect);
    FedMoveObject(object, n.left, n.top, n.right - n.left, n.bottom - n.top, TRUE);
    if (auto fn = FedHook<FH_MOVED>()) fn(object);
    FedUpdatePageMarks(form);
  } else if (kind == kBand) {
    RubberBandSelect(form, Normalised(rect), shift);
  } else if (kind == kCreate) {
    RECT n = t.line ? rect : Normalised(rect);
    if (auto fn = FedHook<FH_CREATEDRAWN>()) fn(form, tool, &n);
    UpdateWindow(form);
    if (!FedTestStateFlags(FDS_KEEPTOOL)) FedSelectTool(kObjToolPointer, kObjToolPointer, TRUE);
    FedUpdatePageMarks(form);
  }
  ShowHandlesAgain(form);
}

// ---- top-level design windows --------------------------------------------------------------

UINT FedDesignNcHitTest(HWND hwnd, POINT pt) {
  RECT w;
  GetWindowRect(hwnd, &w);
  int fx = GetSystemMetrics(SM_CXFRAME), fy = GetSystemMetrics(SM_CYFRAME);
  int bits = (pt.x >= w.right - fx ? 1 : 0) | (pt.x < w.left + fx ? 2 : 0) | (pt.y >= w.bottom - fy ? 4 : 0) |
             (pt.y < w.top + fy ? 8 : 0);
  UINT hit = kNearHit[bits];
  if (WobGetObjType(hwnd) == kObjToolBar) {
    // A form tool bar grows or shrinks only by the edge that faces the form.
    WORD side = WobGetToolBarSide(hwnd);
    UINT facing = side == WFF_DOCKLEFT ? HTRIGHT : side == WFF_DOCKRIGHT ? HTLEFT : side == WFF_DOCKBOTTOM ? HTTOP : HTBOTTOM;
    return hit == facing && FedAllowed(hwnd, FPM_TOOLBARSIZE) ? hit : (UINT)HTCLIENT;
  }
  BOOL widthOk = FedAllowed(hwnd, FPM_WIDTH), heightOk = FedAllowed(hwnd, FPM_HEIGHT);
  BOOL width = hit == HTLEFT || hit == HTRIGHT, height = hit == HTTOP || hit == HTBOTTOM;
  BOOL corner = hit >= HTTOPLEFT && hit <= HTBOTTOMRIGHT && !width && !height;
  if ((width && !widthOk) || (height && !heightOk) || (corner && !(widthOk && heightOk))) return HTCLIENT;
  return hit;
}

// The designer's own sizing edges, for a design window the window system gives no sizing frame.
// The second press of a double click on an edge sizes as the first one does.
BOOL FedDesignNcMessage(LRESULT* result, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  *result = 0;
  WORD type = WobGetObjType(hwnd);
  BOOL toolBar = type == kObjToolBar;
  if (type == kObjMdi || type == kObjAccFrame || WobIsClientPane(hwnd) ||
      (!toolBar && (GetWindowLong(hwnd, GWL_STYLE) & WS_THICKFRAME)))
    return FALSE;
  switch (msg) {
    case WM_NCHITTEST: {
      LRESULT def = DefWindowProc(hwnd, msg, wParam, lParam);
      POINT pt = {(int16_t)LOWORD(lParam), (int16_t)HIWORD(lParam)};
      BOOL ours = def == HTCLIENT || def == HTNOWHERE || def == HTBORDER ||
                  (toolBar && def >= HTLEFT && def <= HTBOTTOMRIGHT);
      *result = ours ? FedDesignNcHitTest(hwnd, pt) : def;
      return TRUE;
    }
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
      if (wParam < HTLEFT || wParam > HTBOTTOMRIGHT) return FALSE;
      if (FedCommitDesignEdits() && FedCommitInPlaceEdit()) SendMessage(hwnd, WM_SYSCOMMAND, SC_SIZE + (wParam - 9), lParam);
      return TRUE;
  }
  return FALSE;
}

BOOL FedDesignMouse(LRESULT* result, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WORD type = WobGetObjType(hwnd);
  BOOL frame = type == kObjMdi || type == kObjAccFrame;
  POINT pt = {(int16_t)LOWORD(lParam), (int16_t)HIWORD(lParam)};
  *result = 0;
  switch (msg) {
    case WM_NCCREATE:
      if (!frame && !FedAllocHandleBlock(hwnd)) return TRUE;   // no block: the creation fails
      return FALSE;
    case WM_DESTROY:
      if (t.kind != kNone && t.form == hwnd) End();
      FedFreeHandleBlock(hwnd);
      return FALSE;
    case WM_GETMINMAXINFO: {
      DefWindowProc(hwnd, msg, wParam, lParam);
      MINMAXINFO* mm = (MINMAXINFO*)lParam;
      mm->ptMinTrackSize = {2, 2};
      return TRUE;
    }
    case WM_SETCURSOR:
      if ((HWND)wParam != hwnd || LOWORD(lParam) != HTCLIENT || frame) return FALSE;
      if (FedTestStateFlags(FDS_TABORDER) || WobIsActiveForm(hwnd)) {
        SetCursor(FedCursor(11027));   // the blocked designer
      } else {
        WORD tool = FedCurrentTool();
        const FedObjTypeInfo* info = FedTypeInfo(tool);
        HCURSOR c = 0;
        if (info && (tool == kObjToolPointer || tool == kObjToolSelect || FedAllowed(hwnd, FPM_CHILDREN)))
          c = FedToolCursor(1, FedCurrentToolParam(), tool);
        SetCursor(c ? c : LoadCursor(0, IDC_ARROW));
      }
      *result = 1;
      return TRUE;
    case WM_NCHITTEST:
    case WM_NCLBUTTONDOWN: return FedDesignNcMessage(result, hwnd, msg, wParam, lParam);
    case WM_PAINT:
      if (frame || IsIconic(hwnd) || !WobIsFormClass(hwnd)) return FALSE;
      {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        FedPaintForm(&ps.rcPaint, hdc, hwnd);
        if (WobIsSelected(hwnd)) FedDrawFormBorder(hwnd, hdc, TRUE);
        EndPaint(hwnd, &ps);
      }
      return TRUE;
    case WM_SIZE:
      // The hatched ring follows the client's edges.
      if (WobIsSelected(hwnd) && !frame) InvalidateRect(hwnd, nullptr, TRUE);
      return FALSE;
    case WM_SHOWWINDOW:
      FedSetShownBit(hwnd, (BOOL)wParam);
      return FALSE;
    case WM_NCACTIVATE:
      if (wParam) FedRememberPageMarks(hwnd);
      return FALSE;
    case WM_LBUTTONDOWN: {
      if (frame || FedTestStateFlags(FDS_TABORDER) || WobIsActiveForm(hwnd) || t.kind != kNone) return TRUE;
      if (!FedCommitDesignEdits() || !FedCommitInPlaceEdit()) return TRUE;
      WORD tool = FedCurrentTool();
      if (tool == kObjToolPointer || tool == kObjToolCopy) {
        if (FedAllowed(hwnd, FPM_SELECT)) {
          if (wParam & MK_SHIFT) FedClickSelect(hwnd, TRUE);
          else if (WobIsSelected(hwnd)) FedNotify(hwnd, FNC_CLICKSELECTED, 0, 0, 0, 0);
          else FedClickSelect(hwnd, FALSE);
        }
        if (!GetParent(hwnd) && !(GetWindowLong(hwnd, GWL_STYLE) & WS_CAPTION) && FedAllowed(hwnd, FPM_MOVE))
          SendMessage(hwnd, WM_SYSCOMMAND, SC_MOVE + HTCAPTION, lParam);
      } else if (tool > 22 || FedAllowed(hwnd, FPM_CHILDREN)) {
        BeginCreate(hwnd, pt, (wParam & MK_SHIFT) != 0);
      }
      return TRUE;
    }
    case WM_MOUSEMOVE:
      if (t.kind != kNone && t.kind != kMove) FedTrackMove(hwnd, pt, FALSE);
      return !frame;
    case WM_LBUTTONUP:
      if (t.kind != kNone && t.kind != kMove && !t.rightButton) FedTrackMove(hwnd, pt, TRUE);
      return !frame;
    case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK:
      if (frame || FedTestStateFlags(FDS_TABORDER) || t.kind != kNone) return TRUE;
      if (wParam & MK_CONTROL) {
        if (!FedCommitDesignEdits() || !FedCommitInPlaceEdit()) return TRUE;
        Begin(kBand, hwnd, pt);
        t.minimum = {0, 0};
        t.rightButton = TRUE;
        t.shift = (wParam & MK_SHIFT) != 0;
        t.rect = {pt.x, pt.y, pt.x, pt.y};
        t.right = t.bottom = TRUE;
        t.left = t.top = FALSE;
        t.line = FALSE;
        t.grab = {0, 0};
        DrawOutline();
      } else if (!(wParam & MK_SHIFT)) {
        FedNotify(hwnd, FNC_DESIGNMOUSE, (WORD)msg, 0, 0, 0);
      }
      return TRUE;
    case WM_RBUTTONUP:
      if (t.kind == kBand && t.rightButton) {
        t.rightButton = FALSE;
        FedTrackMove(hwnd, pt, TRUE);
      }
      return !frame;
    case WM_LBUTTONDBLCLK:
      if (!frame && !FedIsCreatingTool(FedCurrentTool())) FedNotify(hwnd, FNC_DESIGNMOUSE, (WORD)msg, 0, 0, 0);
      return !frame;
  }
  return FALSE;
}
