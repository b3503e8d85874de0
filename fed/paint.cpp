// The form's own painting: background texts without windows, the graphic layer of frames and
// lines (windows and windowless records in z-order), page outlines, and the clip regions that
// keep the form's painting off its children. Also the procedures of the graphic base classes
// "Fdx:RealFrame" and "Fdx:RealLine", whose windows never paint themselves: the form paints them
// into its own DC (FGM_DRAW), and a graphic window asked to paint has the form paint its area.
#include <algorithm>
#include <cstring>
#include <vector>

#include "fed/colors.h"
#include "fed/designer.h"
#include "fed/paint.h"
#include "fed/print.h"
#include "fed/picture.h"
#include "fed/procs.h"
#include "fed/wspec.h"
#include "platform/pellix/pellix.h"
#include "platform/win/controls/controls.h"
#include "platform/win/gdi/gdi.h"
#include "platform/win/user/user.h"

namespace {

// Null until FedSetGridPainter installs a painter. FedPaintForm tests it before each use, so a
// form without one simply shows no grid.
FedGridPainter g_grid;

// Window data of the graphic base classes.
enum { kGwStyle = 0, kGwFirst = 4, kGwSecond = 8 };

// These are the window kinds that the form paints through FGM_DRAW. GraphicLayer and
// WobGraphicsAboveRegion both depend on this test, so a kind added here must have a window
// procedure that answers FGM_DRAW.
BOOL IsGraphicChild(HWND w) {
  WORD t = WobGetObjType(w);
  return t == kObjFrame || t == kObjLine || t == kObjPicture;
}

// The rectangle of a child in its parent's client coordinates.
RECT ChildRect(HWND child) {
  RECT rc;
  WobGetRectInParent(child, &rc);
  return rc;
}

// Colours a DC for a graphic object; the brush of its inside (0: the window colour).
HBRUSH GraphicColors(HDC hdc, COLORREF text, COLORREF background, HBRUSH brush) {
  SetTextColor(hdc, text);
  SetBkColor(hdc, background);
  return brush;
}

// The colours of the statics' colour indexes, resolved once per painting (a form's statics
// share few pairs, and resolving one reads the type defaults of the outline).
struct ResolvedColors {
  // Kind and index together are the lookup key. The same index may resolve to other colours for
  // another kind of object.
  WORD kind, index;
  COLORREF text, background;
  HBRUSH brush;
};
// Holds pairs of one form only, the one in g_resolvedForm. The list stays short, so a linear
// search does.
std::vector<ResolvedColors> g_resolved;
HWND g_resolvedForm;

HBRUSH StaticColors(HWND form, WORD kind, WORD index, COLORREF* t, COLORREF* b) {
  // A different form empties the cache. FedPaintForm sets g_resolvedForm to 0, which matches no
  // form, so the first lookup of every painting also starts afresh.
  if (g_resolvedForm != form) {
    g_resolved.clear();
    g_resolvedForm = form;
  }
  for (const ResolvedColors& c : g_resolved)
    if (c.kind == kind && c.index == index) {
      *t = c.text;
      *b = c.background;
      return c.brush;
    }
  HBRUSH brush = ClrIndexColors(form, kind, index, t, b);
  g_resolved.push_back({kind, index, *t, *b, brush});
  return brush;
}

// Paints one windowless frame or line. For a line, rc is not a normalised rectangle but its two
// end points, left/top the start and right/bottom the end, which is why they go to FedDrawLine as
// points.
void DrawStaticGraphic(HWND form, HDC hdc, const BYTE* r, const RECT* rc) {
  if (!(GetDword(r, fsrStyle) & WS_VISIBLE)) return;
  WORD kind = GetWord(r, fsrKind);
  COLORREF t, b;
  HBRUSH brush = StaticColors(form, kind, GetWord(r, fsrColor), &t, &b);
  GraphicColors(hdc, t, b, brush);
  if (brush) ClrAlignBrush(form, hdc, brush);
  DWORD style = FedStaticStyleLong(r);
  if (kind == kObjLine) {
    FedDrawLine(hdc, POINT{rc->right, rc->bottom}, POINT{rc->left, rc->top}, style, TRUE);
  } else {
    FedFrameDraw(hdc, 0, rc, style, brush);
  }
}

// An object of the graphic layer: a window or a windowless frame or line.
struct LayerObject {
  HWND window;
  const BYTE* record;
  RECT rect;
  RECT bounds;   // what its painting covers (a line's bounding rectangle)
};

// Edges are half-open, as in GDI: {0,0,10,10} and {10,0,20,10} only touch, since 10 < 10 fails,
// and do not overlap.
inline bool Overlap(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The bounds differ from the rectangle only for a windowless line, whose rectangle holds end
// points and ignores the line's width. A line window already has a padded box, see PlaceLine.
LayerObject Layered(HWND window, const BYTE* record, const RECT& rc) {
  LayerObject o = {window, record, rc, rc};
  if (record && GetWord(record, fsrKind) == kObjLine) FedLineBounds(&rc, FedStaticStyleLong(record), &o.bounds);
  return o;
}

// Tells whether an object fills its whole rectangle, so that it can be painted first and then cut
// from the clip. Lines and round frames leave gaps where lower objects must show, and a selected
// design object is also left to the bottom-up pass.
BOOL IsOpaque(const LayerObject& o) {
  if (o.window) {
    WORD t = WobGetObjType(o.window);
    if (t == kObjLine) return FALSE;
    if (SendMessage(o.window, FGM_GETSTYLE, 0, 0) & FBS_ROUND) return FALSE;
    if (!WobIsRunMode(o.window) && WobIsSelected(o.window)) return FALSE;
    return TRUE;
  }
  return GetWord(o.record, fsrKind) == kObjFrame && !(FedStaticStyleLong(o.record) & FBS_ROUND) &&
         !(HIWORD(FedStaticStyleLong(o.record)) & 1);
}

// Paints one object of the layer into the form's DC. A record is drawn directly, and a window is
// asked to draw itself with FGM_DRAW.
void DrawObject(HWND form, HDC hdc, HRGN region, const LayerObject& o) {
  if (o.record) {
    DrawStaticGraphic(form, hdc, o.record, &o.rect);
    return;
  }
  if (!IsWindowVisible(o.window)) return;
  // A selected design object carries its marks through the form's painting.
  FedDrawRecord rec = {hdc, region, o.rect, !WobIsRunMode(o.window) && FedNeedsMark(o.window)};
  // The window gets its rectangle in form coordinates because the DC is the form's, not its own.
  // Validating it afterwards prevents a WM_PAINT of its own, which would make the form paint the
  // same area again.
  SendMessage(o.window, FGM_DRAW, 0, (LPARAM)&rec);
  ValidateRect(o.window, nullptr);
}

// The graphic layer from the bottom up: the windowless records below every window (key 0),
// then each graphic window followed by the records made after it.
std::vector<LayerObject> GraphicLayer(HWND form, BOOL run) {
  // GetWindow runs from the top of the z-order down, so each window is inserted at the front to
  // get the bottom one first.
  std::vector<HWND> windows;   // bottom first
  for (HWND c = GetWindow(form, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (IsGraphicChild(c)) windows.insert(windows.begin(), c);
  struct Rec {
    const BYTE* r;
    RECT rc;
  };
  std::vector<Rec> records;
  if (run)
    FedWalkStatics(form, [](HWND, const BYTE* r, const RECT* rc, void* data) -> BOOL {
      // Background texts are left out because PaintLabels draws them. The vector keeps pointers
      // into the static records, not copies, so the layer must be used up before the records
      // change.
      if (GetWord(r, fsrKind) != kObjBkText) ((std::vector<Rec>*)data)->push_back({r, *rc});
      return TRUE;
    }, &records, FALSE);
  std::vector<LayerObject> layer;
  // Marks the records already in the layer, so that each enters once and the leftovers can be
  // found at the end.
  std::vector<bool> placed(records.size());
  // Appends the records whose key is the given window, in the order of the walk. With windows A
  // below B and records r1 (key 0), r2 (key A) and r3 (key of a destroyed window), the layer
  // becomes r1, A, r2, B, r3.
  auto addKeyed = [&](HWND key) {
    for (size_t i = 0; i < records.size(); i++)
      if (!placed[i] && GetWord(records[i].r, fsrZKey) == key) {
        layer.push_back(Layered(0, records[i].r, records[i].rc));
        placed[i] = true;
      }
  };
  addKeyed(0);
  for (HWND w : windows) {
    layer.push_back(Layered(w, nullptr, ChildRect(w)));
    addKeyed(w);
  }
  for (size_t i = 0; i < records.size(); i++)   // keys of windows that are gone: on top
    if (!placed[i]) layer.push_back(Layered(0, records[i].r, records[i].rc));
  return layer;
}

// Paints the layer in two passes that meet at stop. For a line at the bottom with two square
// frames above it, the frames are painted from the top down, the line ends the first pass at stop
// = 0, and the second pass paints just the line. If everything is opaque, stop ends at -1 and the
// second pass does nothing.
void PaintGraphicLayer(HWND form, HDC hdc, const RECT* update) {
  std::vector<LayerObject> layer = GraphicLayer(form, WobIsRunMode(form));
  if (layer.empty()) return;
  int saved = SaveDC(hdc);
  // Fast pass from the top: opaque rectangles are painted and cut from the clip, until the
  // first object with transparent parts.
  int stop = (int)layer.size() - 1;
  for (; stop >= 0; stop--) {
    const LayerObject& o = layer[stop];
    if (!IsOpaque(o)) break;
    if (!Overlap(o.bounds, *update)) continue;
    DrawObject(form, hdc, 0, o);
    // A hidden object has painted nothing, so cutting its rectangle would leave a hole where the
    // objects below belong.
    BOOL shown = o.window ? IsWindowVisible(o.window) : (GetDword(o.record, fsrStyle) & WS_VISIBLE) != 0;
    // Cutting it from the clip only matters where something below would paint over it.
    BOOL covers = FALSE;
    // Compares with the bounds of everything lower, whether or not it lies in the update area.
    for (int i = 0; i < stop && shown && !covers; i++) covers = Overlap(o.rect, layer[i].bounds);
    if (covers) ExcludeClipRect(hdc, o.rect.left, o.rect.top, o.rect.right, o.rect.bottom);
  }
  // The rest from the bottom up, so that transparent corners and lines show what lies below.
  for (int i = 0; i <= stop; i++)
    if (Overlap(layer[i].bounds, *update)) DrawObject(form, hdc, 0, layer[i]);
  // Takes back the cuts made in the first pass along with the colours set by the objects.
  RestoreDC(hdc, saved);
}

// Keeps the graphic layer off the background texts: the texts that meet a graphic object are
// cut from the clip (the others cannot be painted over).
void ExcludeLabelsUnderGraphics(HWND form, HDC hdc) {
  // Builds the same layer that PaintGraphicLayer paints next, so both judge by the same objects
  // and bounds.
  std::vector<LayerObject> layer = GraphicLayer(form, WobIsRunMode(form));
  struct Ctx {
    HDC hdc;
    const std::vector<LayerObject>* layer;
  } ctx = {hdc, &layer};
  FedWalkStatics(form, [](HWND, const BYTE* r, const RECT* rc, void* data) -> BOOL {
    Ctx* c = (Ctx*)data;
    // Returning TRUE only passes over this record; the walk goes on to the next.
    if (GetWord(r, fsrKind) != kObjBkText || !(GetDword(r, fsrStyle) & WS_VISIBLE)) return TRUE;
    for (const LayerObject& o : *c->layer) {
      if (Overlap(*rc, o.bounds)) {
        // The whole text rectangle is cut, so one graphic that meets it is enough and the search
        // stops.
        ExcludeClipRect(c->hdc, rc->left, rc->top, rc->right, rc->bottom);
        break;
      }
    }
    return TRUE;
  }, &ctx, FALSE);
}

// Fills and writes the visible background texts that meet the update rectangle. It has to run
// before ExcludeLabelsUnderGraphics, whose cuts would otherwise keep the texts themselves from
// being painted.
void PaintLabels(HWND form, HDC hdc, const RECT* update) {
  struct Ctx {
    HDC hdc;
    const RECT* update;
  } ctx = {hdc, update};
  FedWalkStatics(form, [](HWND form, const BYTE* r, const RECT* rc, void* data) -> BOOL {
    Ctx* c = (Ctx*)data;
    RECT hit;
    if (GetWord(r, fsrKind) != kObjBkText || !IntersectRect(&hit, rc, c->update)) return TRUE;
    DWORD style = GetDword(r, fsrStyle);
    if (!(style & WS_VISIBLE)) return TRUE;
    COLORREF t, b;
    HBRUSH brush = StaticColors(form, kObjBkText, GetWord(r, fsrColor), &t, &b);
    // Colour index 0 without a brush means no colour of its own: the text takes the system's
    // window colours.
    if (!GetWord(r, fsrColor) && !brush) {
      t = GetSysColor(COLOR_WINDOWTEXT);
      b = GetSysColor(COLOR_WINDOW);
    }
    if (!brush) {
      // The class word holds either a brush handle or a system colour number plus one. A small
      // value is taken as the latter: COLOR_WINDOW is 5, is stored as 6, and 6 - 1 leads back to
      // its brush.
      brush = (HBRUSH)GetClassWord(form, GCW_HBRBACKGROUND);
      if (brush && brush <= COLOR_ENDCOLORS + 1) brush = UserGetSysColorBrush(brush - 1);
    }
    SetTextColor(c->hdc, t);
    SetBkColor(c->hdc, b);
    // The background has just been filled where there is a brush, so the characters need no box of
    // their own.
    SetBkMode(c->hdc, TRANSPARENT);
    if (brush) {
      ClrAlignBrush(form, c->hdc, brush);
      FillRect(c->hdc, rc, brush);
    }
    HFONT font = GetWord(r, fsrFont);
    // A record without a font uses the form's. If the form reports none either, the font already
    // selected in the DC stays.
    if (!font) font = (HFONT)SendMessage(form, WM_GETFONT, 0, 0);
    HGDIOBJ old = font ? SelectObject(c->hdc, font) : 0;
    RECT box = *rc;
    FedDrawStaticText(c->hdc, (const char*)r + fsrText, &box, style);
    if (old) SelectObject(c->hdc, old);
    return TRUE;
  }, &ctx, FALSE);
}

// Marks the page ends. Design mode draws the right edge and the bottom of every page; run mode
// draws only the breaks between pages, so a one-page form shows none there.
void PaintPageOutlines(HWND form, HDC hdc) {
  if (WobGetObjType(form) != kObjForm) return;
  int pages = 1;
  LONG width = 0, height = 0;
  WobGetFormExtent(form, &pages, &width, &height);
  SIZE cs = WobFormCharSize(form);
  int w = WobUnitsToPixels(width, cs, FALSE), h = WobUnitsToPixels(height, cs, TRUE);
  if (pages <= 0 || w <= 0 || h <= 0) return;
  HBITMAP bits = FedBitmap(11001);
  HBRUSH brush = bits ? CreatePatternBrush(bits) : CreateSolidBrush(GetSysColor(COLOR_BTNSHADOW));
  POINT scroll;
  WobGetScrollOrigin(form, 1, &scroll);
  ClrAlignBrush(form, hdc, brush);
  BOOL run = WobIsRunMode(form);
  if (!run) {
    // A strip one pixel wide at the last column of the page, running down all pages. Subtracting
    // the scroll origin turns page coordinates into client coordinates.
    RECT v = {w - 1 - scroll.x, -scroll.y, w - scroll.x, pages * h - scroll.y};
    FillRect(hdc, &v, brush);
  }
  for (int i = 1; i <= pages; i++) {
    // The end of the last page is no break between pages, so run mode stops before it.
    if (run && i == pages) break;
    // With a page height of 300 and a vertical scroll of 100, the first line covers y 199 to 200.
    // In run mode the line runs on past the page width, as far as the clip allows.
    RECT line = {-scroll.x, i * h - 1 - scroll.y, (run ? 0x7FFF : w) - scroll.x, i * h - scroll.y};
    FillRect(hdc, &line, brush);
  }
  DeleteObject(brush);
}

// The rectangle a child covers on the form (combo boxes without their list, one pixel more for
// 3-D borders under the 3-D look).
RECT CoverRect(HWND form, HWND child) {
  RECT rc = ChildRect(child);
  // The 3-D border lies one pixel outside the window, so the form must keep off that pixel as
  // well.
  if (WobTestFormFlags(form, WFF_3D) && WobHas3dBorder(child, WobGetObjType(child))) InflateRect(&rc, 1, 1);
  if (WobIsComboBoxClass(child))
    if (HWND edit = WobGetComboEdit(child)) {
      RECT erc;
      // This rectangle is in the combo box's coordinates, hence the mapping of the combo's origin
      // to the form. A combo at y 50 whose edit field ends at 18 covers the form down to 50 + 18 +
      // 2 = 70. The maximum keeps the rectangle from turning upside down.
      WobGetRectInParent(edit, &erc);
      POINT o = {0, 0};
      WobMapPoint(child, form, &o);
      rc.bottom = std::max(rc.top, (int)(o.y + erc.bottom + 2));
    }
  return rc;
}

}  // namespace

void FedSetGridPainter(FedGridPainter fn) { g_grid = fn; }

// Looks from the bottom of the z-order up for a picture or custom object that fills the form.
// Groups, frames, lines and smaller pictures are passed over; any other visible engine window ends
// the search with 0. FedPaintForm draws neither grid nor page outlines when there is such a
// backdrop.
HWND WobFindBackdrop(HWND form, BOOL* fHasGraphics) {
  if (fHasGraphics) *fHasGraphics = FALSE;
  HWND last = GetWindow(form, GW_CHILD);
  if (!last) return 0;
  last = GetWindow(last, GW_HWNDLAST);
  for (HWND c = last; c; c = GetWindow(c, GW_HWNDPREV)) {
    if (!WobIsEngineWindow(c) || !IsWindowVisible(c)) continue;
    WORD t = WobGetObjType(c);
    if (t == kObjGroup) continue;
    if (t == kObjFrame || t == kObjLine) {
      if (fHasGraphics) *fHasGraphics = TRUE;
      continue;
    }
    if (t == kObjPicture) {
      if (fHasGraphics) *fHasGraphics = TRUE;
      if (WobIsFormFillObject(c)) return c;
      continue;
    }
    if (t == kObjCustom && WobIsFormFillObject(c)) return c;
    return 0;
  }
  return 0;
}

// Cuts visible windowless objects from the clip by flags: 4 or 8 takes background texts, 1 takes
// frames and lines, and 8 narrows the frames to those without round corners and leaves lines out.
// So 0x17 takes all three kinds, while 2 alone takes none.
void FedExcludeStatics(HWND form, HDC hdc, UINT flags) {
  struct Ctx {
    HDC hdc;
    UINT flags;
  } ctx = {hdc, flags};
  FedWalkStatics(form, [](HWND, const BYTE* r, const RECT* rc, void* data) -> BOOL {
    Ctx* c = (Ctx*)data;
    if (!(GetDword(r, fsrStyle) & WS_VISIBLE)) return TRUE;
    WORD kind = GetWord(r, fsrKind);
    RECT ex = *rc;
    BOOL take = FALSE;
    if (kind == kObjBkText) take = (c->flags & 0xC) != 0;
    else if (kind == kObjFrame) take = (c->flags & 8) ? !(FedStaticStyleLong(r) & FBS_ROUND) : (c->flags & 1) != 0;
    else if (kind == kObjLine && (c->flags & 1) && !(c->flags & 8)) {
      take = TRUE;
      // A line's record holds end points, so the rectangle to cut has to be worked out from them
      // and the style.
      FedLineBounds(rc, FedStaticStyleLong(r), &ex);
    }
    if (take) ExcludeClipRect(c->hdc, ex.left, ex.top, ex.right, ex.bottom);
    return TRUE;
  }, &ctx, FALSE);
}

// Cuts the children of a window from the clip. Flag 1 stands for frames and pictures, 2 for the
// other controls and foreign windows, 4 for windowless texts, and 0x10 adds engine windows that
// are hidden. Groups, line windows and hollow objects are not cut, as the form must paint through
// them.
void WobClipChildren(HDC hdc, HWND hwnd, UINT flags) {
  RECT box;
  GetClipBox(hdc, &box);
  for (HWND c = GetWindow(hwnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    RECT rc, hit;
    if (!WobIsEngineWindow(c)) {
      if (!IsWindowVisible(c) || !(flags & 2)) continue;
      rc = ChildRect(c);
    } else {
      if (!IsWindowVisible(c) && !(flags & 0x10)) continue;
      WORD t = WobGetObjType(c);
      if (t == kObjGroup || t == kObjLine || WobIsHollowObject(c)) continue;
      BOOL graphic = t == kObjFrame || t == kObjPicture;
      if (graphic ? !(flags & 1) : !(flags & 2)) continue;
      rc = graphic ? ChildRect(c) : CoverRect(hwnd, c);
    }
    // Children outside the clip box are skipped because cutting them would change nothing.
    if (IntersectRect(&hit, &rc, &box)) ExcludeClipRect(hdc, rc.left, rc.top, rc.right, rc.bottom);
  }
  if (flags & 5) FedExcludeStatics(hwnd, hdc, flags);
}

// Returns the client area less the children and background texts, in client coordinates. The
// caller owns the region and must delete it. Windowless frames and lines are not taken out.
HRGN WobFormBackgroundRegion(HWND form) {
  RECT rc;
  GetClientRect(form, &rc);
  HRGN region = CreateRectRgnIndirect(&rc);
  BOOL run = WobIsRunMode(form);
  for (HWND c = GetWindow(form, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (WobIsEngineWindow(c)) {
      // In design mode a hidden engine window still takes its place out of the background; in run
      // mode it does not.
      if (WobIsHollowObject(c) || (run && !IsWindowVisible(c))) continue;
    } else if (!IsWindowVisible(c)) {
      continue;
    }
    RECT cr = WobIsEngineWindow(c) ? CoverRect(form, c) : ChildRect(c);
    HRGN cut = CreateRectRgnIndirect(&cr);
    CombineRgn(region, region, cut, RGN_DIFF);
    DeleteObject(cut);
  }
  FedWalkStatics(form, [](HWND, const BYTE* r, const RECT* rc, void* data) -> BOOL {
    if (GetWord(r, fsrKind) != kObjBkText || !(GetDword(r, fsrStyle) & WS_VISIBLE)) return TRUE;
    HRGN cut = CreateRectRgnIndirect(rc);
    CombineRgn(*(HRGN*)data, *(HRGN*)data, cut, RGN_DIFF);
    DeleteObject(cut);
    return TRUE;
  }, &region, FALSE);
  return region;
}

// Unites the outlines of the visible graphic siblings above a window, relative to that window's
// corner. The region is empty when there are none, and the caller deletes it.
HRGN WobGraphicsAboveRegion(HWND hwnd) {
  // CombineRgn needs an existing region as its destination, so the union starts from an empty one.
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  RECT own = ChildRect(hwnd);
  for (HWND c = GetWindow(hwnd, GW_HWNDPREV); c; c = GetWindow(c, GW_HWNDPREV)) {
    if (!IsGraphicChild(c) || !IsWindowVisible(c)) continue;
    // The object's own outline, within its rectangle.
    RECT rc = ChildRect(c);
    HRGN part = (HRGN)SendMessage(c, FGM_REGION, 2, 0);
    if (part) {
      // The part comes in its window's own coordinates. With that window at 30,40 and this one at
      // 10,10 it moves by 20,30.
      OffsetRgn(part, rc.left - own.left, rc.top - own.top);
    } else {
      OffsetRect(&rc, -own.left, -own.top);
      part = CreateRectRgnIndirect(&rc);
    }
    CombineRgn(region, region, part, RGN_OR);
    DeleteObject(part);
  }
  return region;
}

// The client area less the graphics that lie above it. The caller deletes the result.
HRGN FedVisibleRegion(HWND hwnd) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  HRGN own = CreateRectRgnIndirect(&rc);
  HRGN above = WobGraphicsAboveRegion(hwnd);
  CombineRgn(own, own, above, RGN_DIFF);
  DeleteObject(above);
  return own;
}

// Has the parent paint the area of a graphic window. The rectangle comes in the graphic's client
// coordinates and is mapped to the parent's before use.
void WobPaintParentArea(BOOL fErase, const RECT* rect, HWND graphic) {
  HWND parent = GetParent(graphic);
  if (!parent || IsIconic(parent) || IsRectEmpty(rect)) return;
  RECT rc = *rect;
  POINT o = {0, 0};
  WobMapPoint(graphic, parent, &o);
  OffsetRect(&rc, o.x, o.y);
  HDC hdc = GetDC(parent);
  // Keeps both the erasing and the painting inside the requested area, since the form's painting
  // may reach beyond the update rectangle it is given.
  IntersectClipRect(hdc, rc.left, rc.top, rc.right, rc.bottom);
  if (fErase) SendMessage(parent, WM_ERASEBKGND, hdc, 0);
  FedPaintForm(&rc, hdc, parent);
  ReleaseDC(parent, hdc);
}

// Paints from the back to the front: grid, page outlines, background texts, then the graphic
// layer. Where a text and a graphic meet, the text stays on top, because it is painted first and
// then cut from the clip.
void FedPaintForm(const RECT* update, HDC hdc, HWND form) {
  g_resolvedForm = 0;   // colours may have changed since the last painting
  BOOL hasGraphics = FALSE;
  HWND backdrop = WobFindBackdrop(form, &hasGraphics);
  BOOL run = WobIsRunMode(form);
  if (!run && !backdrop && WobTestFormFlags(form, WFF_GRID) && g_grid) {
    int saved = SaveDC(hdc);
    // The grid keeps off everything: controls, graphics, texts and hidden engine windows. It has
    // its own SaveDC pair because these cuts must not hold for the steps after it.
    WobClipChildren(hdc, form, 0x17);
    g_grid(form, hdc, update);
    RestoreDC(hdc, saved);
  }
  int saved = SaveDC(hdc);
  // Only the controls are cut here; texts and graphics have to stay paintable for the steps below.
  WobClipChildren(hdc, form, 2);
  if (!backdrop) PaintPageOutlines(form, hdc);
  PaintLabels(form, hdc, update);
  WORD counts[4];
  FedStaticCounts(form, counts);
  // The backdrop search reports graphic windows only, so the static counts are needed as well for
  // a form whose graphics are all windowless.
  if (hasGraphics || counts[2] || counts[3]) {
    ExcludeLabelsUnderGraphics(form, hdc);
    PaintGraphicLayer(form, hdc, update);
  }
  RestoreDC(hdc, saved);
}

// ---- the graphic base classes ----------------------------------------------------------------

namespace {
// The handle margin of design-mode frames.
constexpr int kDesignInset = 4;

// Sets a line window's box around two end points given in parent coordinates and stores the points
// relative to that box, the left one first. For (50,20) to (10,60) and width 2, the points are
// swapped, half is 3, the box is 7,17,54,64, and the stored points are (3,43) and (43,3).
void PlaceLine(HWND hwnd, const RECT* ends, BOOL fRedraw) {
  POINT a = {ends->left, ends->top}, b = {ends->right, ends->bottom};
  if (b.x < a.x) std::swap(a, b);
  DWORD style = (DWORD)GetWindowLong(hwnd, kGwStyle);
  int half = std::max(3, (int)((style & 0xFF) + 1) / 2);
  RECT box = {std::min(a.x, b.x) - half, std::min(a.y, b.y) - half, std::max(a.x, b.x) + half + 1,
              std::max(a.y, b.y) + half + 1};
  SetWindowLong(hwnd, kGwFirst, MAKELONG(a.x - box.left, a.y - box.top));
  SetWindowLong(hwnd, kGwSecond, MAKELONG(b.x - box.left, b.y - box.top));
  HWND parent = GetParent(hwnd);
  // Read before the move, because the old place has to be repainted too.
  RECT old = ChildRect(hwnd);
  SetWindowPos(hwnd, 0, box.left, box.top, box.right - box.left, box.bottom - box.top,
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
  if (fRedraw && parent) {
    InvalidateRect(parent, &old, TRUE);
    InvalidateRect(parent, &box, TRUE);
  }
}

// The region of a line in its client coordinates: the band along it (the line's own width, or
// widened by the tolerance with the squares at both ends).
HRGN LineRegion(HWND hwnd, BOOL fTolerance) {
  // The caller owns the region returned. With tolerance the band reaches at least 3 pixels to each
  // side, so that a thin line can still be hit.
  DWORD style = (DWORD)GetWindowLong(hwnd, kGwStyle);
  DWORD a = (DWORD)GetWindowLong(hwnd, kGwFirst), b = (DWORD)GetWindowLong(hwnd, kGwSecond);
  // The stored words are read back as signed 16-bit values, as in all other readers of the two
  // points.
  POINT p = {(int16_t)LOWORD(a), (int16_t)HIWORD(a)}, q = {(int16_t)LOWORD(b), (int16_t)HIWORD(b)};
  int width = (int)(style & 0xFF), half = fTolerance ? std::max(3, (width + 1) / 2) : std::max(1, (width + 1) / 2);
  HRGN region;
  if (p.y == q.y || p.x == q.x) {
    region = CreateRectRgn(std::min(p.x, q.x) - half, std::min(p.y, q.y) - half, std::max(p.x, q.x) + half + 1,
                           std::max(p.y, q.y) + half + 1);
    if (!fTolerance) {   // a thin straight line is only as wide as itself
      DeleteObject(region);
      BOOL flat = p.y == q.y;
      region = CreateRectRgn(std::min(p.x, q.x) - (flat ? 0 : half / 2), std::min(p.y, q.y) - (flat ? half / 2 : 0),
                             std::max(p.x, q.x) + (flat ? 1 : half - half / 2),
                             std::max(p.y, q.y) + (flat ? half - half / 2 : 1));
    }
  } else {
    // A parallelogram: widened across the line (horizontally for a steep one, vertically else).
    BOOL steep = std::abs(q.y - p.y) > std::abs(q.x - p.x);
    // The corners go round the outline in order, so the edges do not cross. For (0,0) to (10,40)
    // and half 3 the line is steep and the corners are (-3,0), (4,0), (14,40) and (7,40).
    POINT pts[4];
    if (steep) pts[0] = {p.x - half, p.y}, pts[1] = {p.x + half + 1, p.y}, pts[2] = {q.x + half + 1, q.y}, pts[3] = {q.x - half, q.y};
    else pts[0] = {p.x, p.y - half}, pts[1] = {q.x, q.y - half}, pts[2] = {q.x, q.y + half + 1}, pts[3] = {p.x, p.y + half + 1};
    region = CreatePolygonRgn(pts, 4, WINDING);
  }
  if (fTolerance)
    for (POINT e : {p, q}) {
      HRGN end = CreateRectRgn(e.x - half, e.y - half, e.x + half + 1, e.y + half + 1);
      CombineRgn(region, region, end, RGN_OR);
      DeleteObject(end);
    }
  return region;
}

// 1027: a screen point on the object (its region less the outlines of the graphics above): 1,
// else -1.
LRESULT GraphicHitTest(HWND hwnd, HRGN own, LPARAM lParam) {
  // The screen coordinates are signed, since a point left of or above the primary screen is
  // negative.
  POINT pt = {(int16_t)LOWORD(lParam), (int16_t)HIWORD(lParam)};
  ScreenToClient(hwnd, &pt);
  HRGN above = WobGraphicsAboveRegion(hwnd);
  CombineRgn(own, own, above, RGN_DIFF);
  BOOL in = PtInRegion(own, pt.x, pt.y);
  DeleteObject(above);
  // The region passed in is used as working space and deleted here, so the caller must hand over
  // one made for this call.
  DeleteObject(own);
  return in ? 1 : -1;
}

void ObjectColors(HWND hwnd, HDC hdc, HBRUSH* brush) {
  COLORREF t, b;
  *brush = ClrGetWindowColors(hwnd, &t, &b);
  SetTextColor(hdc, t);
  SetBkColor(hdc, b);
  // The brush is aligned to the parent, into whose DC the object is painted, so a pattern
  // continues across both.
  if (*brush) ClrAlignBrush(GetParent(hwnd), hdc, *brush);
}

// The rectangle a graphic object's marks go around, relative to origin: a frame's or picture's
// inner rectangle, a line's end points (as its corners).
RECT MarkArea(HWND hwnd, POINT origin) {
  RECT r;
  // Both messages answer in the parent's coordinates. Taking off the window's corner and adding
  // the origin gives client coordinates for origin 0,0, or the form's for the corner in a draw
  // record.
  SendMessage(hwnd, WobGetObjType(hwnd) == kObjLine ? FGM_GETPOINTS : FGM_INNERRECT, 0, (LPARAM)&r);
  RECT own = ChildRect(hwnd);
  OffsetRect(&r, origin.x - own.left, origin.y - own.top);
  return r;
}

LRESULT GraphicCommon(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, BOOL* handled) {
  *handled = TRUE;
  switch (msg) {
    case WM_ERASEBKGND:
      // Claims the background as erased, since what lies behind the object is the form's to paint.
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // The pair only validates the window; without it WM_PAINT would keep coming. The real
      // painting follows in the parent, limited to the area that was invalid.
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      WobPaintParentArea(FALSE, &ps.rcPaint, hwnd);
      return 0;
    }
    case WM_NCHITTEST:
      // In run mode the mouse goes through frames and lines to what lies beneath; pictures keep
      // it.
      if (WobIsRunMode(hwnd) && WobGetObjType(hwnd) != kObjPicture) return HTTRANSPARENT;
      break;
    case FGM_GETSTYLE:
      return GetWindowLong(hwnd, kGwStyle);
    case FGM_CURSORID:   // the designer's cursor over a graphic object
      return kGraphicCursorId;
    case FGM_DRAWMARK: {   // the designer's marks: drawn into the DC given (0: the window's), or erased
      // Marks are not erased one by one: invalidating the window makes the form paint the area
      // again without them.
      if (!wParam) {
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
      }
      HDC dc = lParam ? (HDC)lParam : GetDC(hwnd);
      RECT r = MarkArea(hwnd, {0, 0});
      FedPaintMarks(hwnd, dc, &r, WobGetObjType(hwnd) == kObjLine);
      // Only a DC obtained here is released; one passed in belongs to the sender.
      if (!lParam) ReleaseDC(hwnd, dc);
      return 0;
    }
    case FGM_SETSTYLE: {
      HWND parent = GetParent(hwnd);
      RECT old = ChildRect(hwnd);
      // Stores the style without moving the window. A line's box depends on its width, so a new
      // width takes effect on the box only with the next FGM_SETPOINTS.
      SetWindowLong(hwnd, kGwStyle, lParam);
      if (wParam && parent) InvalidateRect(parent, &old, TRUE);
      return 0;
    }
  }
  *handled = FALSE;
  return 0;
}
}  // namespace

LRESULT REALLINEWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  BOOL handled;
  LRESULT r = GraphicCommon(hwnd, msg, wParam, lParam, &handled);
  if (handled) return r;
  switch (msg) {
    case FGM_SETPOINTS:
      PlaceLine(hwnd, (const RECT*)lParam, (BOOL)wParam);
      return 0;
    case FGM_REGION:
      return (LRESULT)LineRegion(hwnd, wParam == 2);
    case FGM_HITTEST:
      return GraphicHitTest(hwnd, LineRegion(hwnd, TRUE), lParam);
    case FGM_GETPOINTS: {
      RECT* out = (RECT*)lParam;
      // Reverses PlaceLine: adding the window's corner brings the stored points back to parent
      // coordinates.
      RECT rc = ChildRect(hwnd);
      DWORD a = (DWORD)GetWindowLong(hwnd, kGwFirst), b = (DWORD)GetWindowLong(hwnd, kGwSecond);
      *out = {rc.left + (int16_t)LOWORD(a), rc.top + (int16_t)HIWORD(a), rc.left + (int16_t)LOWORD(b),
              rc.top + (int16_t)HIWORD(b)};
      return 1;
    }
    case FGM_PRINT: {
      // Here the record's rectangle holds the line's end points themselves, unlike FGM_DRAW, where
      // it is the window's box and the stored points are added to its corner.
      const FedDrawRecord* rec = (const FedDrawRecord*)lParam;
      FedPrintLine(rec->hdc, POINT{rec->rect.right, rec->rect.bottom}, POINT{rec->rect.left, rec->rect.top},
                   (DWORD)GetWindowLong(hwnd, kGwStyle));
      return 1;
    }
    case FGM_DRAW: {
      const FedDrawRecord* rec = (const FedDrawRecord*)lParam;
      HBRUSH brush;
      int saved = SaveDC(rec->hdc);
      ObjectColors(hwnd, rec->hdc, &brush);
      DWORD a = (DWORD)GetWindowLong(hwnd, kGwFirst), b = (DWORD)GetWindowLong(hwnd, kGwSecond);
      POINT start = {rec->rect.left + (int16_t)LOWORD(a), rec->rect.top + (int16_t)HIWORD(a)};
      POINT end = {rec->rect.left + (int16_t)LOWORD(b), rec->rect.top + (int16_t)HIWORD(b)};
      FedDrawLine(rec->hdc, end, start, (DWORD)GetWindowLong(hwnd, kGwStyle), TRUE);
      RestoreDC(rec->hdc, saved);
      // The marks come after RestoreDC, so they are not drawn with the object's colours.
      if (rec->fMark) {
        RECT ends = MarkArea(hwnd, {rec->rect.left, rec->rect.top});
        FedPaintMarks(hwnd, rec->hdc, &ends, TRUE);
      }
      return 1;
    }
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

LRESULT FedRealFrameWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT r = 0;
  // Picture messages are tried first, so a message answered there reaches neither the common part
  // nor the cases below.
  if (PicWindowMessage(hwnd, msg, wParam, lParam, &r)) return r;
  BOOL handled;
  r = GraphicCommon(hwnd, msg, wParam, lParam, &handled);
  if (handled) return r;
  switch (msg) {
    case FGM_REFIT: {
      HWND parent = GetParent(hwnd);
      DWORD style = (DWORD)GetWindowLong(hwnd, kGwStyle);
      // A given rectangle is the wanted inner area and grows by the handle margin in design mode:
      // 10,10,60,40 becomes 6,6,64,44. Without one the window's own rectangle is used, which is
      // not widened again. A tiled picture takes the parent's whole client area instead.
      RECT rc = lParam ? *(const RECT*)lParam : ChildRect(hwnd);
      if ((style & FBS_TILE) && parent) GetClientRect(parent, &rc);
      else if (!WobIsRunMode(hwnd) && lParam) InflateRect(&rc, kDesignInset, kDesignInset);
      SetWindowPos(hwnd, 0, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
                   SWP_NOZORDER | SWP_NOACTIVATE | (wParam ? 0u : (UINT)SWP_NOREDRAW));
      return 0;
    }
    case FGM_REGION:
      return (LRESULT)PicOutlineRegion(hwnd, wParam == 1);
    case FGM_HITTEST:
      return GraphicHitTest(hwnd, PicOutlineRegion(hwnd, wParam != 0), lParam);
    case FGM_INNERRECT: {
      RECT* out = (RECT*)lParam;
      *out = ChildRect(hwnd);
      // Takes off the margin that FGM_REFIT added, so the caller sees the frame as drawn.
      if (!WobIsRunMode(hwnd)) InflateRect(out, -kDesignInset, -kDesignInset);
      return 1;
    }
    case FGM_PRINT: {
      // The border and, inside it, the picture.
      const FedDrawRecord* rec = (const FedDrawRecord*)lParam;
      DWORD style = (DWORD)GetWindowLong(hwnd, kGwStyle);
      int saved = SaveDC(rec->hdc);
      RECT inner = rec->rect;
      // The border's total thickness is scaled by the pen width of the target DC, so the picture
      // starts just inside the printed border.
      int ring = FedBorderGeometry(style).total * WobPenWidth(rec->hdc);
      InflateRect(&inner, -ring, -ring);
      WORD record = WobGetObjType(hwnd) == kObjPicture ? PicRecordOf(hwnd) : 0;
      if (record && PicContentPresent(record))
        PicDrawContents(hwnd, record, rec->hdc, (HBRUSH)GetStockObject(WHITE_BRUSH), &inner, TRUE, FALSE);
      FedDrawFrame(style, &rec->rect, rec->hdc);
      RestoreDC(rec->hdc, saved);
      return 1;
    }
    case FGM_DRAW: {
      const FedDrawRecord* rec = (const FedDrawRecord*)lParam;
      HBRUSH brush;
      int saved = SaveDC(rec->hdc);
      ObjectColors(hwnd, rec->hdc, &brush);
      RECT rc = rec->rect;
      // The window is larger than the frame in design mode; the margin is taken off here, and the
      // marks below use the same reduced rectangle.
      if (!WobIsRunMode(hwnd)) InflateRect(&rc, -kDesignInset, -kDesignInset);
      FedFrameDraw(rec->hdc, rec->region, &rc, (DWORD)GetWindowLong(hwnd, kGwStyle), brush, hwnd);
      RestoreDC(rec->hdc, saved);
      if (rec->fMark) FedPaintMarks(hwnd, rec->hdc, &rc, FALSE);
      return 1;
    }
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Keeps the 3-D border, which lies on the parent around the window, in step with it: drawn with
// the nonclient area, erased before the window hides or moves.
void FedPaint3dFrame(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_NCPAINT:
      PlxDrawBorder3d(hwnd);
      break;
    case WM_SHOWWINDOW:
      if (!wParam) PlxEraseBorder3d(hwnd);
      break;
    case WM_WINDOWPOSCHANGING: {
      const WINDOWPOS* wp = (const WINDOWPOS*)lParam;
      const UINT all = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW;
      // This message arrives before the change, while the window is still at the old place where
      // the border was drawn. The border stays only if all four flags are set, that is, if size,
      // place, order and display remain as they are.
      if (!wp || (wp->flags & all) != all) PlxEraseBorder3d(hwnd);
      break;
    }
  }
}
