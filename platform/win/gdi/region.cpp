// Regions as banded rectangle lists: construction from rectangles, ellipses, rounded rectangles
// and polygons (through row spans), the boolean combinations by a band sweep, and the region
// calls of the API. The clip code (dc.cpp) and the raster core use the same records.

#include <algorithm>
#include <cmath>

#include "platform/win/gdi/gdiint.h"

namespace {

// Keeps a region as a list of half-open rectangles grouped in bands: bands run top to bottom,
// rectangles of a band share top and bottom and run left to right without touching. Shapes become
// one-row spans that RgnFromSpans merges, while RgnCombine sweeps two lists together; both hand
// sorted intervals to EmitBand, which joins equal neighbouring bands. Box, hit testing, type and
// equality rely on that order and joining. The API calls at the end resolve handles through RgnOf
// and then work on the records in place.
struct Iv { int x0, x1; };

// The intervals of r over the band [y0, y1), which lies inside one band of r or outside all.
void BandIntervals(const GdiRegion& r, size_t& i, int y0, std::vector<Iv>& out) {
  out.clear();
  const std::vector<RECT>& v = r.rects;
  while (i < v.size() && v[i].bottom <= y0) i++;
  // Collects the rectangles that share the top of v[i]; a band starting below y0 yields nothing.
  // The cursor i only moves forward, so callers must ask for bands in ascending y0.
  for (size_t k = i; k < v.size() && v[k].top <= y0 && v[k].top == v[i].top; k++)
    out.push_back({v[k].left, v[k].right});
}

bool Op(int mode, bool a, bool b) {
  switch (mode) {
    case RGN_AND: return a && b;
    case RGN_OR: return a || b;
    case RGN_XOR: return a != b;
    case RGN_DIFF: return a && !b;
  }
  return a;
}

void CombineIntervals(const std::vector<Iv>& a, const std::vector<Iv>& b, int mode,
                      std::vector<Iv>& out) {
  out.clear();
  std::vector<int> xs;
  for (const Iv& v : a) { xs.push_back(v.x0); xs.push_back(v.x1); }
  for (const Iv& v : b) { xs.push_back(v.x0); xs.push_back(v.x1); }
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  size_t ia = 0, ib = 0;
  // Between two neighbouring edges neither input changes, so testing the left end decides the
  // whole piece. With [0,10) and [5,15) the edges are 0, 5, 10, 15; RGN_XOR keeps [0,5) and
  // [10,15).
  for (size_t k = 0; k + 1 < xs.size(); k++) {
    int x = xs[k];
    while (ia < a.size() && a[ia].x1 <= x) ia++;
    while (ib < b.size() && b[ib].x1 <= x) ib++;
    bool inA = ia < a.size() && a[ia].x0 <= x;
    bool inB = ib < b.size() && b[ib].x0 <= x;
    if (!Op(mode, inA, inB)) continue;
    // Kept pieces that touch become one interval, so RGN_OR of [0,10) and [5,15) gives a single
    // [0,15).
    if (!out.empty() && out.back().x1 == x)
      out.back().x1 = xs[k + 1];
    else
      out.push_back({x, xs[k + 1]});
  }
}

// Appends a band, joining it to the previous one when that ends at y0 with the same intervals.
void EmitBand(std::vector<RECT>& out, size_t& lastBand, int y0, int y1, const std::vector<Iv>& iv) {
  // An empty row range leaves a vertical gap, and the next band then fails the bottom == y0 test
  // and starts afresh.
  if (iv.empty()) return;
  // lastBand indexes the first rectangle of the newest band. Callers start it at (size_t)-1, which
  // fails this test while the list is still empty.
  if (lastBand < out.size() && out[lastBand].bottom == y0 && out.size() - lastBand == iv.size()) {
    bool same = true;
    for (size_t k = 0; k < iv.size(); k++)
      if (out[lastBand + k].left != iv[k].x0 || out[lastBand + k].right != iv[k].x1) same = false;
    if (same) {
      for (size_t k = lastBand; k < out.size(); k++) out[k].bottom = y1;
      return;
    }
  }
  lastBand = out.size();
  for (const Iv& v : iv) out.push_back({v.x0, y0, v.x1, y1});
}

// Samples the ellipse at the row's centre, y + 0.5, and yields an empty 0,0 range where the row
// misses it. For the box 0,0,4,4 row 0 has dy -1.5 and half about 1.32, giving [1,3); row 1 gives
// [0,4).
void EllipseRow(double l, double t, double r, double b, int y, int* px0, int* px1) {
  double a = (r - l) / 2, bb = (b - t) / 2, cx = (l + r) / 2, cy = (t + b) / 2;
  double dy = y + 0.5 - cy;
  *px0 = *px1 = 0;
  if (a <= 0 || bb <= 0 || std::fabs(dy) >= bb) return;
  double half = a * std::sqrt(1 - (dy * dy) / (bb * bb));
  *px0 = (int)std::lround(cx - half);
  *px1 = (int)std::lround(cx + half);
}

GdiRegion* RgnOf(HRGN h) {
  GdiObject* o = GdiGet(h, OBJ_REGION);
  return o ? &o->rgn : nullptr;
}

HRGN NewRgn(GdiObject** pp) {
  return GdiAlloc(OBJ_REGION, pp);
}

// No spans still make a valid handle to an empty region; 0 comes back only when the allocation
// fails.
HRGN RgnOfSpans(const std::vector<GdiSpan>& spans) {
  GdiObject* o;
  HRGN h = NewRgn(&o);
  if (h) RgnFromSpans(o->rgn, spans);
  return h;
}

}  // namespace

RECT RgnBox(const GdiRegion& r) {
  if (r.rects.empty()) return RECT{0, 0, 0, 0};
  RECT box = r.rects.front();
  for (const RECT& rc : r.rects) {
    box.left = std::min(box.left, rc.left);
    box.right = std::max(box.right, rc.right);
  }
  // Bands are ordered downwards, so the last rectangle has the lowest bottom; left and right need
  // the full scan.
  box.bottom = r.rects.back().bottom;
  return box;
}

int RgnType(const GdiRegion& r) {
  if (r.rects.empty()) return NULLREGION;
  return r.rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Reversed corners are swapped; zero width or height leaves the region empty.
void RgnSetRect(GdiRegion& r, int l, int t, int rr, int b) {
  r.rects.clear();
  if (l > rr) std::swap(l, rr);
  if (t > b) std::swap(t, b);
  if (l < rr && t < b) r.rects.push_back({l, t, rr, b});
}

void RgnCombine(GdiRegion& out, const GdiRegion& a, const GdiRegion& b, int mode) {
  if (mode == RGN_COPY) {
    out.rects = a.rects;
    return;
  }
  // Every top and bottom of both inputs cuts the sweep, so within one strip both are constant.
  // Inputs over rows 0..10 and 5..15 are combined in strips 0..5, 5..10 and 10..15.
  std::vector<int> ys;
  for (const RECT& rc : a.rects) { ys.push_back(rc.top); ys.push_back(rc.bottom); }
  for (const RECT& rc : b.rects) { ys.push_back(rc.top); ys.push_back(rc.bottom); }
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  std::vector<RECT> res;
  size_t lastBand = (size_t)-1, ia = 0, ib = 0;
  std::vector<Iv> ivA, ivB, ivR;
  for (size_t k = 0; k + 1 < ys.size(); k++) {
    BandIntervals(a, ia, ys[k], ivA);
    BandIntervals(b, ib, ys[k], ivB);
    CombineIntervals(ivA, ivB, mode, ivR);
    EmitBand(res, lastBand, ys[k], ys[k + 1], ivR);
  }
  // The result is built aside and swapped in last, so out may be the same region as a or b.
  out.rects.swap(res);
}

void RgnOffset(GdiRegion& r, int dx, int dy) {
  for (RECT& rc : r.rects) {
    rc.left += dx; rc.right += dx; rc.top += dy; rc.bottom += dy;
  }
}

bool RgnContains(const GdiRegion& r, int x, int y) {
  for (const RECT& rc : r.rects) {
    // Tops never decrease along the list, so nothing further on can hold this row.
    if (rc.top > y) break;
    if (y < rc.bottom && x >= rc.left && x < rc.right) return true;
  }
  return false;
}

// Accepts spans in any order. After sorting, overlapping or touching ones on a row merge, [0,4)
// and [4,8) into [0,8), and EmitBand stacks identical rows into taller rectangles.
void RgnFromSpans(GdiRegion& r, const std::vector<GdiSpan>& spansIn) {
  std::vector<GdiSpan> spans = spansIn;
  std::stable_sort(spans.begin(), spans.end(), [](const GdiSpan& p, const GdiSpan& q) {
    return p.y != q.y ? p.y < q.y : p.x0 < q.x0;
  });
  std::vector<RECT> res;
  size_t lastBand = (size_t)-1;
  std::vector<Iv> iv;
  for (size_t i = 0; i < spans.size();) {
    int y = spans[i].y;
    iv.clear();
    for (; i < spans.size() && spans[i].y == y; i++) {
      if (spans[i].x0 >= spans[i].x1) continue;
      if (!iv.empty() && spans[i].x0 <= iv.back().x1)
        iv.back().x1 = std::max(iv.back().x1, spans[i].x1);
      else
        iv.push_back({spans[i].x0, spans[i].x1});
    }
    EmitBand(res, lastBand, y, y + 1, iv);
  }
  r.rects.swap(res);
}

// Shapes are rasterised inside the 16-bit coordinate space of Win16; rows beyond it are
// dropped so that absurd coordinates cannot make endless work.
const int kCoordMin = -32768, kCoordMax = 32768;

void ShapeEllipseSpans(int l, int t, int r, int b, std::vector<GdiSpan>& out) {
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  for (int y = std::max(t, kCoordMin); y < std::min(b, kCoordMax); y++) {
    int x0, x1;
    EllipseRow(l, t, r, b, y, &x0, &x1);
    if (x0 < x1) out.push_back({y, x0, x1});
  }
}

// Only the left corner ellipses are computed; their inset is mirrored on the right. For 0,0,20,10
// with 4 by 4 corners, row 0 has inset 1 and spans [1,19), while rows 2 to 7 run the full width.
void ShapeRoundRectSpans(int l, int t, int r, int b, int ew, int eh, std::vector<GdiSpan>& out) {
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  // Corners are capped at the rectangle's size, so opposite ones cannot overlap.
  ew = std::min(std::abs(ew), r - l);
  eh = std::min(std::abs(eh), b - t);
  for (int y = std::max(t, kCoordMin); y < std::min(b, kCoordMax); y++) {
    int inset = 0, x0, x1;
    if (ew > 0 && eh > 0 && y < t + eh / 2) {
      EllipseRow(l, t, l + ew, t + eh, y, &x0, &x1);
      inset = x0 < x1 ? x0 - l : ew / 2;
    } else if (ew > 0 && eh > 0 && y >= b - eh / 2) {
      EllipseRow(l, b - eh, l + ew, b, y, &x0, &x1);
      inset = x0 < x1 ? x0 - l : ew / 2;
    }
    if (l + inset < r - inset) out.push_back({y, l + inset, r - inset});
  }
}

void ShapePolygonSpans(const POINT* pt, const int* counts, int nPolys, int fillMode,
                       std::vector<GdiSpan>& out) {
  struct Edge { double x0, y0, x1, y1; int dir; };
  std::vector<Edge> edges;
  int ymin = INT32_MAX, ymax = INT32_MIN;
  const POINT* p = pt;
  for (int k = 0; k < nPolys; k++) {
    int n = counts[k];
    for (int i = 0; i < n; i++) {
      POINT a = p[i], b = p[(i + 1) % n];
      ymin = std::min(ymin, a.y);
      ymax = std::max(ymax, a.y);
      // Horizontal edges never cross a row's centre line, and dropping them keeps the later
      // division by y1 - y0 from being by zero. The others are stored top to bottom, with dir
      // remembering the drawn direction.
      if (a.y == b.y) continue;
      if (a.y < b.y)
        edges.push_back({(double)a.x, (double)a.y, (double)b.x, (double)b.y, 1});
      else
        edges.push_back({(double)b.x, (double)b.y, (double)a.x, (double)a.y, -1});
    }
    p += n;
  }
  struct Cross { double x; int dir; };
  std::vector<Cross> xs;
  for (int y = std::max(ymin, kCoordMin); y < std::min(ymax, kCoordMax); y++) {
    // Vertices have integer coordinates, so a centre line at y + 0.5 never passes through one.
    double sy = y + 0.5;
    xs.clear();
    for (const Edge& e : edges) {
      if (sy < e.y0 || sy >= e.y1) continue;
      xs.push_back({e.x0 + (sy - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0), e.dir});
    }
    std::sort(xs.begin(), xs.end(), [](const Cross& a, const Cross& b) { return a.x < b.x; });
    int wind = 0;
    for (size_t i = 0; i + 1 < xs.size(); i++) {
      wind += xs[i].dir;
      // WINDING fills while the directions sum to non-zero; any other mode fills every second gap.
      // Two nested squares drawn the same way cross as 1, 1, -1, -1: WINDING fills all three gaps,
      // the other mode leaves the middle one open.
      bool inside = fillMode == WINDING ? wind != 0 : (i % 2) == 0;
      if (!inside) continue;
      // A pixel belongs to the span when its centre lies in it: crossings at 1.5 and 4.2 give
      // [1,4), the pixels with centres 1.5, 2.5 and 3.5.
      int x0 = (int)std::ceil(xs[i].x - 0.5), x1 = (int)std::ceil(xs[i + 1].x - 0.5);
      if (x0 < x1) out.push_back({y, x0, x1});
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The API.

HRGN CreateRectRgn(int l, int t, int r, int b) {
  GdiObject* o;
  HRGN h = NewRgn(&o);
  if (h) RgnSetRect(o->rgn, l, t, r, b);
  return h;
}

HRGN CreateRectRgnIndirect(const RECT* rc) {
  return rc ? CreateRectRgn(rc->left, rc->top, rc->right, rc->bottom) : 0;
}

HRGN CreateEllipticRgn(int l, int t, int r, int b) {
  std::vector<GdiSpan> spans;
  ShapeEllipseSpans(l, t, r, b, spans);
  return RgnOfSpans(spans);
}

HRGN CreateEllipticRgnIndirect(const RECT* rc) {
  return rc ? CreateEllipticRgn(rc->left, rc->top, rc->right, rc->bottom) : 0;
}

HRGN CreateRoundRectRgn(int l, int t, int r, int b, int ew, int eh) {
  std::vector<GdiSpan> spans;
  ShapeRoundRectSpans(l, t, r, b, ew, eh, spans);
  return RgnOfSpans(spans);
}

HRGN CreatePolyPolygonRgn(const POINT* pt, const int* counts, int nPolys, int fillMode) {
  if (!pt || !counts || nPolys <= 0) return 0;
  // One polygon with fewer than two points rejects the whole call before anything is allocated.
  for (int k = 0; k < nPolys; k++)
    if (counts[k] < 2) return 0;
  std::vector<GdiSpan> spans;
  ShapePolygonSpans(pt, counts, nPolys, fillMode, spans);
  return RgnOfSpans(spans);
}

HRGN CreatePolygonRgn(const POINT* pt, int count, int fillMode) {
  return CreatePolyPolygonRgn(pt, &count, 1, fillMode);
}

void SetRectRgn(HRGN h, int l, int t, int r, int b) {
  if (GdiRegion* g = RgnOf(h)) RgnSetRect(*g, l, t, r, b);
}

// The destination may also be a source. h2 is looked up only after RGN_COPY has been handled, so a
// copy ignores it; on ERROR the destination stays unchanged.
int CombineRgn(HRGN hDst, HRGN h1, HRGN h2, int mode) {
  GdiRegion* d = RgnOf(hDst);
  GdiRegion* a = RgnOf(h1);
  if (!d || !a || mode < RGN_AND || mode > RGN_COPY) return ERROR;
  if (mode == RGN_COPY) {
    if (d != a) d->rects = a->rects;
    return RgnType(*d);
  }
  GdiRegion* b = RgnOf(h2);
  if (!b) return ERROR;
  RgnCombine(*d, *a, *b, mode);
  return RgnType(*d);
}

int OffsetRgn(HRGN h, int dx, int dy) {
  GdiRegion* g = RgnOf(h);
  if (!g) return ERROR;
  RgnOffset(*g, dx, dy);
  return RgnType(*g);
}

// An empty region stores 0,0,0,0 and returns NULLREGION, which is distinct from ERROR.
int GetRgnBox(HRGN h, RECT* rc) {
  GdiRegion* g = RgnOf(h);
  if (!g || !rc) return ERROR;
  *rc = RgnBox(*g);
  return RgnType(*g);
}

BOOL PtInRegion(HRGN h, int x, int y) {
  GdiRegion* g = RgnOf(h);
  return g && RgnContains(*g, x, y);
}

BOOL RectInRegion(HRGN h, const RECT* rc) {
  GdiRegion* g = RgnOf(h);
  if (!g || !rc) return FALSE;
  // Both sides are half-open, so a rectangle that merely touches an edge does not count as inside.
  for (const RECT& r : g->rects)
    if (r.left < rc->right && rc->left < r.right && r.top < rc->bottom && rc->top < r.bottom)
      return TRUE;
  return FALSE;
}

// Comparing lists suffices because merged intervals and joined bands give equal areas the same
// rectangles in the same order.
BOOL EqualRgn(HRGN h1, HRGN h2) {
  GdiRegion* a = RgnOf(h1);
  GdiRegion* b = RgnOf(h2);
  if (!a || !b || a->rects.size() != b->rects.size()) return FALSE;
  for (size_t i = 0; i < a->rects.size(); i++) {
    const RECT &p = a->rects[i], &q = b->rects[i];
    if (p.left != q.left || p.top != q.top || p.right != q.right || p.bottom != q.bottom)
      return FALSE;
  }
  return TRUE;
}

// Returns the full count even when prc is null or max is smaller, so a caller can ask for the size
// first and fetch afterwards.
int GdiGetRgnRects(HRGN h, RECT* prc, int max) {
  GdiRegion* g = RgnOf(h);
  if (!g) return 0;
  int n = (int)g->rects.size();
  for (int i = 0; i < n && i < max && prc; i++) prc[i] = g->rects[i];
  return n;
}
