// Lines and filled shapes: pens (solid, styled, wide, inside-frame) drawn with the DC's ROP2,
// MoveTo/LineTo, Polyline, Polygon, Rectangle, RoundRect, Ellipse and Arc/Pie/Chord. Shapes are
// rasterised to row spans; a frame is the outer shape less the inner one, so wide and XOR pens
// never touch a pixel twice.

#include <algorithm>
#include <cmath>

#include "platform/win/gdi/gdiint.h"

namespace {

// Styled pen runs (on, off, ...), in pixels.
const int kDash[] = {18, 6};
// Entries at even positions are ink and those at odd positions are gaps, so every table here needs
// an even count. This one draws three pixels, skips three and starts again.
const int kDot[] = {3, 3};
const int kDashDot[] = {9, 6, 3, 6};
const int kDashDotDot[] = {9, 3, 3, 3, 3, 3};

// The DC's pen resolved for drawing: width in device pixels, colours as pixel values. The defaults
// describe a null pen, which is what PenOf returns when there is nothing to draw with.
struct PenInfo {
  bool null = true;
  int style = PS_SOLID;
  int width = 1;
  uint32_t pix = 0, bk = 0;
  bool opaque = false;
};

// A handle that yields no pen object is treated like PS_NULL, so callers test just the null flag.
// The width is scaled first and then raised to at least 1, so a zero-width pen still draws one
// pixel.
PenInfo PenOf(GdiDC* dc) {
  PenInfo pi;
  GdiObject* o = GdiGet(dc->st.hpen, OBJ_PEN);
  if (!o || o->pen.lopnStyle == PS_NULL) return pi;
  pi.null = false;
  pi.style = (int)o->pen.lopnStyle;
  pi.width = std::max(1, DcW(dc, o->pen.lopnWidth.x));
  if (pi.width > 1 && pi.style != PS_INSIDEFRAME) pi.style = PS_SOLID;  // wide pens are solid
  GdiSurface s = DcSurface(dc);
  pi.pix = PixFromCr(DcResolve(dc, o->pen.lopnColor));
  pi.bk = PixFromCr(DcResolve(dc, dc->st.crBk));
  // On a monochrome surface both colours are reduced after they have been resolved, so the drawing
  // code can use pix and bk without asking about the surface again.
  if (s.mono) {
    pi.pix = MonoOf(pi.pix);
    pi.bk = MonoOf(pi.bk);
  }
  pi.opaque = dc->st.bkMode == OPAQUE;
  return pi;
}

void DrawSpans(GdiDC* dc, const std::vector<GdiSpan>& spans, uint32_t pix) {
  GdiPattern pat;
  PatSolid(&pat, pix);
  RasterSpans(dc, spans, Rop3FromRop2(dc->st.rop2), &pat);
}

// The rectangles are half-open, with right and bottom excluded, and are painted one by one with
// the same ROP and pattern.
void DrawRegion(GdiDC* dc, const GdiRegion& r, BYTE rop, const GdiPattern* pat) {
  for (const RECT& rc : r.rects) RasterRect(dc, rc.left, rc.top, rc.right, rc.bottom, rop, pat, nullptr, 0);
}

// A disc (or a square for small widths) of diameter w centred on x, y, as spans.
void StampSpans(int x, int y, int w, std::vector<GdiSpan>& out) {
  // For an odd width the stamp is centred: w = 3 covers x-1 to x+1. For an even width the extra
  // pixel falls to the left and top: w = 2 covers x-1 and x.
  int h0 = w / 2;
  if (w <= 3) {
    for (int j = 0; j < w; j++) out.push_back({y - h0 + j, x - h0, x - h0 + w});
    return;
  }
  // The disc is built in its own vector and then appended, so spans collected from earlier stamps
  // stay in out.
  std::vector<GdiSpan> disc;
  ShapeEllipseSpans(x - h0, y - h0, x - h0 + w, y - h0 + w, disc);
  out.insert(out.end(), disc.begin(), disc.end());
}

// Bresenham from a to b, the end point excluded; calls put for each pixel.
template <class F>
void WalkLine(POINT a, POINT b, F put) {
  // dy is kept negative so that one error term serves both axes. From (0,0) to (3,1), err starts
  // at 2 and the pixels put are (0,0), (1,0) and (2,1). Equal end points put nothing, so joined
  // segments do not draw their shared corner twice.
  int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
  int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1, err = dx + dy;
  int x = a.x, y = a.y;
  while (x != b.x || y != b.y) {
    put(x, y);
    int e2 = 2 * err;
    if (e2 >= dy) { err += dy; x += sx; }
    if (e2 <= dx) { err += dx; y += sy; }
  }
}

// Shapes as spans for a frame drawn with a pen of width w: outer less inner.
void FrameAndFill(GdiDC* dc, const std::vector<GdiSpan>& outer, const std::vector<GdiSpan>& inner,
                  const PenInfo& pen, bool fBrush) {
  // The brush fills the inner shape and the pen paints what is left of the outer one. The two
  // areas do not overlap, so a ROP2 that reads the destination does not see the fresh fill under
  // the frame.
  GdiRegion ro, ri, ring;
  RgnFromSpans(ro, outer);
  RgnFromSpans(ri, inner);
  if (fBrush) {
    GdiPattern pat;
    // The fill uses 0xF0, a plain pattern copy, whatever the DC's ROP2 is; that mode is applied to
    // the ring below. When PatFromBrush returns false the interior is left as it was.
    if (PatFromBrush(dc, dc->st.hbrush, &pat)) DrawRegion(dc, ri, 0xF0, &pat);
  }
  if (pen.null) return;
  RgnCombine(ring, ro, ri, RGN_DIFF);
  GdiPattern pp;
  PatSolid(&pp, pen.pix);
  DrawRegion(dc, ring, Rop3FromRop2(dc->st.rop2), &pp);
}

// The boundary of an ellipse arc as points, counter-clockwise from the start radial to the end.
void ArcPoints(int l, int t, int r, int b, int xs, int ys, int xe, int ye, std::vector<POINT>& out) {
  // The right and bottom edges are excluded, hence the -1: l = 0, r = 11 gives centre 5 and
  // half-axis 5, so the points run from 0 to 10.
  double cx = (l + r - 1) / 2.0, cy = (t + b - 1) / 2.0;
  double a = (r - l - 1) / 2.0, bb = (b - t - 1) / 2.0;
  // Scaling by the opposite half-axis turns the radial's direction into the ellipse's parameter
  // angle, so the arc starts where the radial crosses the curve. The y term is negated because
  // device y grows downwards. A zero half-axis is replaced by 1 here.
  double th0 = std::atan2(-(ys - cy) * (a > 0 ? a : 1), (xs - cx) * (bb > 0 ? bb : 1));
  double th1 = std::atan2(-(ye - cy) * (a > 0 ? a : 1), (xe - cx) * (bb > 0 ? bb : 1));
  // The end angle must lie beyond the start for a counter-clockwise sweep. Equal radials therefore
  // give a full turn and not an empty arc.
  if (th1 <= th0) th1 += 2 * M_PI;
  // The step count grows with the half-axes and the angle swept, about one step per pixel of
  // curve, with a minimum of 8. Neighbouring steps that round to the same pixel are dropped below.
  int steps = std::max(8, (int)((a + bb) * (th1 - th0)));
  for (int i = 0; i <= steps; i++) {
    double th = th0 + (th1 - th0) * i / steps;
    POINT p{(int)std::lround(cx + a * std::cos(th)), (int)std::lround(cy - bb * std::sin(th))};
    if (out.empty() || out.back().x != p.x || out.back().y != p.y) out.push_back(p);
  }
}

void NormRect(int& l, int& t, int& r, int& b) {
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
}

}  // namespace

// Takes device coordinates, which the callers have already converted. Wide pens gather the whole
// figure into one region before painting; one-pixel pens walk the segments and may be styled.
void PenPolyline(GdiDC* dc, const POINT* pt, int n, bool fClose) {
  PenInfo pen = PenOf(dc);
  if (pen.null || n < 2) return;
  // A closed figure has one more segment, from the last point back to the first; the index modulo
  // n makes that wrap.
  int segs = fClose ? n : n - 1;
  if (pen.width > 1) {
    std::vector<GdiSpan> spans;
    for (int i = 0; i < segs; i++) {
      POINT a = pt[i], b = pt[(i + 1) % n];
      if (pen.width <= 3) {
        WalkLine(a, b, [&](int x, int y) { StampSpans(x, y, pen.width, spans); });
        continue;
      }
      // A wide segment: the band around it and round ends.
      StampSpans(a.x, a.y, pen.width, spans);
      StampSpans(b.x, b.y, pen.width, spans);
      double dx = b.x - a.x, dy = b.y - a.y, len = std::sqrt(dx * dx + dy * dy);
      // A segment of no length has no direction to build a band from, and the division below would
      // fail. The discs already stamped are its whole mark.
      if (len == 0) continue;
      // The normal, scaled to half the pen width. For a = (0,0), b = (10,0) and width 4 it is
      // (0,2), so the band's corners lie at y = 2 and y = -2.
      double nx = -dy / len * pen.width / 2, ny = dx / len * pen.width / 2;
      // Centres of pixels: the band is shifted by half a pixel like the discs.
      POINT q[4] = {{(int)std::lround(a.x + nx), (int)std::lround(a.y + ny)},
                    {(int)std::lround(b.x + nx), (int)std::lround(b.y + ny)},
                    {(int)std::lround(b.x - nx), (int)std::lround(b.y - ny)},
                    {(int)std::lround(a.x - nx), (int)std::lround(a.y - ny)}};
      int four = 4;
      ShapePolygonSpans(q, &four, 1, WINDING, spans);
    }
    // Turning the spans into a region merges overlapping stamps, bands and joints, so an XOR pen
    // inverts each covered pixel once.
    GdiRegion r;
    RgnFromSpans(r, spans);
    GdiPattern pp;
    PatSolid(&pp, pen.pix);
    DrawRegion(dc, r, Rop3FromRop2(dc->st.rop2), &pp);
    return;
  }
  // Solid and inside-frame pens leave runs null, which the walk below takes as ink throughout.
  const int* runs = nullptr;
  int nRuns = 0;
  switch (pen.style) {
    case PS_DASH: runs = kDash; nRuns = 2; break;
    case PS_DOT: runs = kDot; nRuns = 2; break;
    case PS_DASHDOT: runs = kDashDot; nRuns = 4; break;
    case PS_DASHDOTDOT: runs = kDashDotDot; nRuns = 6; break;
  }
  std::vector<GdiSpan> on, off;
  // The run state lives outside the segment loop, so the pattern carries on round corners and does
  // not restart at each point.
  int run = 0, left = runs ? runs[0] : 0;
  for (int i = 0; i < segs; i++) {
    WalkLine(pt[i], pt[(i + 1) % n], [&](int x, int y) {
      bool ink = !runs || (run % 2) == 0;
      (ink ? on : off).push_back({y, x, x + 1});
      if (runs && --left == 0) {
        run = (run + 1) % nRuns;
        left = runs[run];
      }
    });
  }
  DrawSpans(dc, on, pen.pix);
  // Gaps get the background colour in OPAQUE mode; otherwise those pixels are left untouched. They
  // go through the same ROP2 as the ink.
  if (pen.opaque && !off.empty()) DrawSpans(dc, off, pen.bk);
}

DWORD MoveTo(HDC hdc, int x, int y) {
  GdiDC* dc = DcGet(hdc);
  if (!dc) return 0;
  DWORD old = MAKEPOINT(dc->st.cur.x, dc->st.cur.y);
  // The position is kept in logical units and converted when a line is drawn, so changing the
  // mapping between MoveTo and LineTo also moves the line's start.
  dc->st.cur = {x, y};
  return old;
}

BOOL MoveToEx(HDC hdc, int x, int y, POINT* pptOld) {
  GdiDC* dc = DcGet(hdc);
  if (!dc) return FALSE;
  if (pptOld) *pptOld = dc->st.cur;
  dc->st.cur = {x, y};
  return TRUE;
}

DWORD GetCurrentPosition(HDC hdc) {
  GdiDC* dc = DcGet(hdc);
  return dc ? MAKEPOINT(dc->st.cur.x, dc->st.cur.y) : 0;
}

namespace {
// One recorder serves calls on every DC; null means that nothing is recorded.
GDICALLRECORDER g_recorder;
}  // namespace

// Returns the previous recorder so that a caller can put it back when done.
GDICALLRECORDER GdiSetCallRecorder(GDICALLRECORDER recorder) {
  GDICALLRECORDER was = g_recorder;
  g_recorder = recorder;
  return was;
}

void GdiRecordCall(HDC hdc, const char* call, const int* args, int count, const char* text, int cb) {
  if (g_recorder) g_recorder(hdc, call, args, count, text, cb);
}

BOOL LineTo(HDC hdc, int x, int y) {
  GdiDC* dc = DcGet(hdc);
  if (!dc) return FALSE;
  if (g_recorder) {
    // The recorder gets logical coordinates, start point included, so this must run before the
    // current position changes.
    int a[4] = {dc->st.cur.x, dc->st.cur.y, x, y};
    g_recorder(hdc, "LineTo", a, 4, nullptr, 0);
  }
  POINT p[2] = {{DcX(dc, dc->st.cur.x), DcY(dc, dc->st.cur.y)}, {DcX(dc, x), DcY(dc, y)}};
  PenPolyline(dc, p, 2, false);
  dc->st.cur = {x, y};
  return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* ppt, int count) {
  GdiDC* dc = DcGet(hdc);
  if (!dc || !ppt || count < 2) return FALSE;
  std::vector<POINT> p(count);
  for (int i = 0; i < count; i++) p[i] = {DcX(dc, ppt[i].x), DcY(dc, ppt[i].y)};
  PenPolyline(dc, p.data(), count, false);
  return TRUE;
}

BOOL PolyPolygon(HDC hdc, const POINT* ppt, const int* pcounts, int nPolys) {
  GdiDC* dc = DcGet(hdc);
  if (!dc || !ppt || !pcounts || nPolys <= 0) return FALSE;
  int total = 0;
  // Every count is checked before anything is recorded or painted, so a bad one leaves the surface
  // untouched.
  for (int k = 0; k < nPolys; k++) {
    if (pcounts[k] < 2) return FALSE;
    total += pcounts[k];
  }
  if (g_recorder) {
    // The recorder sees one "Polygon" per figure, with its points flattened to x, y pairs.
    for (int k = 0, at = 0; k < nPolys; at += pcounts[k++]) {
      std::vector<int> a;
      for (int i = 0; i < pcounts[k]; i++) a.insert(a.end(), {ppt[at + i].x, ppt[at + i].y});
      g_recorder(hdc, "Polygon", a.data(), (int)a.size(), nullptr, 0);
    }
  }
  std::vector<POINT> p(total);
  for (int i = 0; i < total; i++) p[i] = {DcX(dc, ppt[i].x), DcY(dc, ppt[i].y)};
  std::vector<GdiSpan> spans;
  // The figures are rasterised together under the DC's fill mode, so one lying inside another can
  // cut a hole. The outlines follow the fill, so the pen lies on top.
  ShapePolygonSpans(p.data(), pcounts, nPolys, dc->st.polyFill, spans);
  GdiPattern pat;
  if (PatFromBrush(dc, dc->st.hbrush, &pat)) {
    GdiRegion r;
    RgnFromSpans(r, spans);
    DrawRegion(dc, r, 0xF0, &pat);
  }
  int at = 0;
  for (int k = 0; k < nPolys; k++) {
    PenPolyline(dc, p.data() + at, pcounts[k], true);
    at += pcounts[k];
  }
  return TRUE;
}

BOOL Polygon(HDC hdc, const POINT* ppt, int count) {
  return PolyPolygon(hdc, ppt, &count, 1);
}

BOOL Rectangle(HDC hdc, int l, int t, int r, int b) {
  GdiDC* dc = DcGet(hdc);
  if (!dc) return FALSE;
  if (g_recorder) {
    int a[4] = {l, t, r, b};
    g_recorder(hdc, "Rectangle", a, 4, nullptr, 0);
  }
  l = DcX(dc, l); r = DcX(dc, r); t = DcY(dc, t); b = DcY(dc, b);
  // Swapped corners, or a mapping that flips an axis, can leave left greater than right; the code
  // below relies on ordered edges.
  NormRect(l, t, r, b);
  PenInfo pen = PenOf(dc);
  GdiPattern pat;
  bool brush = PatFromBrush(dc, dc->st.hbrush, &pat);
  if (pen.null) {
    // Without a pen the fill is one pixel shorter on the right and bottom: l = 0, r = 10 fills
    // columns 0 to 8.
    if (brush) RasterRect(dc, l, t, r - 1, b - 1, 0xF0, &pat, nullptr, 0);
    return TRUE;
  }
  if (r - l < 1 || b - t < 1) return TRUE;
  if (pen.width == 1) {
    if (brush) RasterRect(dc, l + 1, t + 1, r - 1, b - 1, 0xF0, &pat, nullptr, 0);
    POINT p[4] = {{l, t}, {r - 1, t}, {r - 1, b - 1}, {l, b - 1}};
    // In a rectangle one pixel thick the closed outline would run out and back over the same
    // pixels. For 0,0,1,5 it would hit rows 1 to 3 twice, which an XOR pen would undo, so the rows
    // are drawn as spans instead.
    if (r - l == 1 || b - t == 1) {
      std::vector<GdiSpan> spans;
      for (int y = t; y < b; y++) spans.push_back({y, l, r});
      DrawSpans(dc, spans, pen.pix);
    } else {
      PenPolyline(dc, p, 4, true);
    }
    return TRUE;
  }
  int w = pen.width;
  int ol = l, ot = t, orr = r, ob = b;
  if (pen.style != PS_INSIDEFRAME) {
    // Centres the frame on the edge pixels. With l = 10, r = 20, w = 3 the outer shape is 9 to 21
    // exclusive: the left side covers 9 to 11 and the right side 18 to 20.
    ol = l - w / 2; ot = t - w / 2; orr = r - 1 - w / 2 + w; ob = b - 1 - w / 2 + w;
  }
  std::vector<GdiSpan> outer, inner;
  // Rows are clamped to the 16-bit range so that huge coordinates cannot make these loops or
  // vectors enormous.
  for (int y = std::max(ot, -32768); y < std::min(ob, 32768); y++) outer.push_back({y, ol, orr});
  for (int y = std::max(ot + w, -32768); y < std::min(ob - w, 32768); y++)
    inner.push_back({y, ol + w, orr - w});
  FrameAndFill(dc, outer, inner, pen, brush);
  return TRUE;
}

static BOOL RoundShape(HDC hdc, int l, int t, int r, int b, int ew, int eh, bool fEllipse) {
  GdiDC* dc = DcGet(hdc);
  if (!dc) return FALSE;
  if (g_recorder) {
    int a[4] = {l, t, r, b};
    g_recorder(hdc, fEllipse ? "Ellipse" : "RoundRect", a, 4, nullptr, 0);
  }
  l = DcX(dc, l); r = DcX(dc, r); t = DcY(dc, t); b = DcY(dc, b);
  NormRect(l, t, r, b);
  ew = DcW(dc, std::abs(ew));
  eh = DcH(dc, std::abs(eh));
  PenInfo pen = PenOf(dc);
  auto shape = [&](int l2, int t2, int r2, int b2, int ew2, int eh2, std::vector<GdiSpan>& out) {
    if (fEllipse)
      ShapeEllipseSpans(l2, t2, r2, b2, out);
    else
      ShapeRoundRectSpans(l2, t2, r2, b2, ew2, eh2, out);
  };
  std::vector<GdiSpan> outer, inner;
  if (pen.null) {
    shape(l, t, r - 1, b - 1, ew, eh, inner);
    // With a null pen FrameAndFill returns after the fill, so the outer argument has no effect and
    // the same spans can be passed twice.
    FrameAndFill(dc, inner, inner, pen, true);
    return TRUE;
  }
  int w = pen.width;
  int ol = l, ot = t, orr = r, ob = b;
  if (w > 1 && pen.style != PS_INSIDEFRAME) {
    ol = l - w / 2; ot = t - w / 2; orr = r - 1 - w / 2 + w; ob = b - 1 - w / 2 + w;
  }
  shape(ol, ot, orr, ob, ew, eh, outer);
  // If the frame leaves no room inside, inner stays empty: nothing is filled and the pen covers
  // the whole outer shape. Otherwise the corner ellipse shrinks by the pen on both sides, so a
  // corner width of 10 with w = 3 becomes 4.
  if (orr - ol > 2 * w && ob - ot > 2 * w)
    shape(ol + w, ot + w, orr - w, ob - w, std::max(0, ew - 2 * w), std::max(0, eh - 2 * w), inner);
  FrameAndFill(dc, outer, inner, pen, true);
  return TRUE;
}

BOOL Ellipse(HDC hdc, int l, int t, int r, int b) {
  return RoundShape(hdc, l, t, r, b, 0, 0, true);
}

BOOL RoundRect(HDC hdc, int l, int t, int r, int b, int ew, int eh) {
  return RoundShape(hdc, l, t, r, b, ew, eh, false);
}

// Selects how the ends of the curve are joined: not at all, through the centre, or directly to
// each other.
enum { arcArc, arcPie, arcChord };

static BOOL ArcShape(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye, int kind) {
  GdiDC* dc = DcGet(hdc);
  if (!dc) return FALSE;
  l = DcX(dc, l); r = DcX(dc, r); t = DcY(dc, t); b = DcY(dc, b);
  NormRect(l, t, r, b);
  xs = DcX(dc, xs); ys = DcY(dc, ys); xe = DcX(dc, xe); ye = DcY(dc, ye);
  if (r - l < 2 || b - t < 2) return TRUE;
  std::vector<POINT> pts;
  ArcPoints(l, t, r, b, xs, ys, xe, ye, pts);
  if (kind == arcArc) {
    // An arc includes its end point, unlike a line.
    PenPolyline(dc, pts.data(), (int)pts.size(), false);
    PenInfo pen = PenOf(dc);
    if (!pen.null && pen.width == 1 && pts.size() > 1)
      DrawSpans(dc, {{pts.back().y, pts.back().x, pts.back().x + 1}}, pen.pix);
    return TRUE;
  }
  // With the centre as first point, closing the polygon adds both radii. For a chord the same
  // closing step draws the straight line between the arc's ends.
  if (kind == arcPie) pts.insert(pts.begin(), POINT{(l + r - 1) / 2, (t + b - 1) / 2});
  int n = (int)pts.size();
  std::vector<GdiSpan> spans;
  ShapePolygonSpans(pts.data(), &n, 1, ALTERNATE, spans);
  GdiPattern pat;
  if (PatFromBrush(dc, dc->st.hbrush, &pat)) {
    GdiRegion rg;
    RgnFromSpans(rg, spans);
    DrawRegion(dc, rg, 0xF0, &pat);
  }
  PenPolyline(dc, pts.data(), n, true);
  return TRUE;
}

BOOL Arc(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return ArcShape(hdc, l, t, r, b, xs, ys, xe, ye, arcArc);
}
BOOL Pie(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return ArcShape(hdc, l, t, r, b, xs, ys, xe, ye, arcPie);
}
BOOL Chord(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return ArcShape(hdc, l, t, r, b, xs, ys, xe, ye, arcChord);
}
