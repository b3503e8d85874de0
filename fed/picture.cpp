// Picture contents: the 32-byte content record (PicContent) of pictures and picture buttons and
// its accessors, loading and releasing contents (bitmaps and icons), drawing them in the three
// fits with strips, transparency and the disabled look, the picture messages (1081, 1574-1595)
// with the records made on demand, and the picture window's own messages: its hit test by
// region, its clicks and its destruction.
// Owns the content records' segment and the program-wide last click. The frame window
// procedure (paint.cpp), the button procedures (button.cpp) and the picture attributes
// (pictattr.cpp) call it. Embedded objects live in the object store (platform/morven) of the
// form's object document; their edit commands, drops and verbs are in picobject.cpp.
#include <algorithm>
#include <cstring>

#include "fed/colors.h"
#include "fed/paint.h"
#include "fed/picture.h"
#include "fed/realize.h"
#include "platform/morven/morven.h"
#include "platform/win/controls/controls.h"
#include "platform/win/user/user.h"
#include "shell/subheap.h"

namespace {

// Only picture windows keep their record handle here; buttons keep it in their own button record,
// and PicRecordOf and SetRecordOf hide the difference.
constexpr int kGwPicture = 4;   // word 4 of a picture window
constexpr int kDesignInset = 4;

// The segment is 0 until PicContentNew creates it for the first record. lastClick is shared by all
// picture windows, so it holds the position of the latest click in whichever of them was hit.
struct {
  WORD segment;
  POINT lastClick;
} g;

// Turns a record handle into a pointer, or null for handle 0 or a missing segment. The blocks are
// moveable, so the pointer is good only until something may allocate or free in the sub-heap; code
// that calls out in between fetches it again.
BYTE* Rec(WORD record) {
  if (!record || !g.segment) return nullptr;
  FARPTR fp = MemSubHeapDeref(g.segment, record);
  return fp ? (BYTE*)FarToNative(fp) : nullptr;
}

// The kind word can be masked like this only on a valid record; callers check the pointer first.
WORD Kind(const BYTE* r) { return GetWord(r, PCO_KIND) & PIC_KINDMASK; }

BOOL IsButton(HWND hwnd) {
  WORD t = WobGetObjType(hwnd);
  return t == kObjPush || t == kObjOption;
}

void SetRecordOf(HWND hwnd, WORD record) {
  if (IsButton(hwnd)) {
    if (BYTE* b = WobGetButtonRecord(hwnd, TRUE)) SetWord(b, BRO_PICTURE, record);
  } else {
    SetWindowWord(hwnd, kGwPicture, record);
  }
}

// The record of a window, made when asked and missing; 0 when it cannot be made.
WORD EnsureRecord(HWND hwnd) {
  WORD r = PicRecordOf(hwnd);
  if (r) return r;
  // The button record has to exist before the content record is made, otherwise SetRecordOf would
  // have no place to put the new handle and it would be lost.
  if (IsButton(hwnd) && !WobGetButtonRecord(hwnd, TRUE)) return 0;
  r = PicContentNew();
  if (r) SetRecordOf(hwnd, r);
  return r;
}

// Repaints the picture or button face.
void Redraw(HWND hwnd, BOOL fErase) {
  // A button repaints its own face. For a picture the window rectangle is converted to the
  // parent's coordinates and invalidated there, so the form paints the area; a picture without a
  // parent is not invalidated.
  if (IsButton(hwnd)) {
    FedButtonInvalidateFace(hwnd, fErase);
    return;
  }
  HWND parent = GetParent(hwnd);
  RECT rc;
  GetWindowRect(hwnd, &rc);
  if (parent) {
    POINT a = {rc.left, rc.top}, b = {rc.right, rc.bottom};
    ScreenToClient(parent, &a);
    ScreenToClient(parent, &b);
    rc = {a.x, a.y, b.x, b.y};
    InvalidateRect(parent, &rc, fErase);
  }
}

// The outline (2) or the ring (1) of a frame or picture in its own client coordinates, with
// the inner area when asked (0x1000).
RECT InnerRect(HWND hwnd) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  // In design mode the picture keeps a margin of 4 pixels on each side, so a client area of 100 by
  // 60 leaves 92 by 52. Drawing regions and click positions both have to start from this
  // rectangle.
  if (!WobIsRunMode(hwnd)) InflateRect(&rc, -kDesignInset, -kDesignInset);
  return rc;
}

}  // namespace

// ---- the content record ----------------------------------------------------------------

WORD PicContentNew() {
  if (!g.segment) g.segment = MemSubHeapCreate(16, 1024);
  if (!g.segment) return 0;
  WORD h = LOWORD(MemSubHeapAlloc(g.segment, LMEM_MOVEABLE | LMEM_ZEROINIT, kPicContentSize));
  BYTE* r = Rec(h);
  if (!r) return 0;
  SetWord(r, PCO_SCALEX, 100);
  SetWord(r, PCO_SCALEY, 100);
  SetWord(r, PCO_FIT, PIC_FitScale);
  return h;
}

// Frees the record alone. The bitmap, icon or object it refers to must have been released with
// PicClearContents before, since the handles are lost with the record.
void PicContentFree(WORD record) {
  if (record && g.segment) MemSubHeapFree(g.segment, record);
}

BYTE* PicContentLock(WORD record) { return Rec(record); }

BOOL PicContentSetFit(HWND, WORD record, WORD scaleX, WORD scaleY, WORD fit) {
  BYTE* r = Rec(record);
  if (!r) return FALSE;
  SetWord(r, PCO_SCALEX, scaleX);
  SetWord(r, PCO_SCALEY, scaleY);
  SetWord(r, PCO_FIT, fit);
  return TRUE;
}

WORD PicContentGetFit(HWND, WORD record, WORD* scaleX, WORD* scaleY) {
  BYTE* r = Rec(record);
  if (!r) return 0;
  if (scaleX) *scaleX = GetWord(r, PCO_SCALEX);
  if (scaleY) *scaleY = GetWord(r, PCO_SCALEY);
  return GetWord(r, PCO_FIT);
}

// Splits a bitmap into count frames stacked vertically, each followed by a separator row. A bitmap
// 68 rows high with 4 frames gives (68 - 4) / 4 = 16 rows per frame. The count may be set before
// any bitmap is there: PicSetContents calls this again after a load to work out the height.
BOOL PicContentSetFrames(HWND, WORD record, WORD count) {
  BYTE* r = Rec(record);
  if (!r) return FALSE;
  SetWord(r, PCO_FRAMES, count);
  BITMAPINFOHEADER h;
  if (Kind(r) == PIC_BITMAP && PicDibGetHeader(GetWord(r, PCO_HANDLE), &h)) {
    LONG height = count < 2 ? h.biHeight : (h.biHeight - count) / count;
    SetWord(r, PCO_HEIGHT, (WORD)std::max<LONG>(0, height));
  }
  return TRUE;
}

BOOL PicContentSetWord20(HWND, WORD record, WORD value) {
  BYTE* r = Rec(record);
  if (r) SetWord(r, PCO_IMAGE, value);
  return r != nullptr;
}
BOOL PicContentSetWord30(HWND, WORD record, WORD value) {
  BYTE* r = Rec(record);
  if (r) SetWord(r, PCO_STYLE, value);
  return r != nullptr;
}
void PicContentSetWord28(WORD record, WORD value) {
  if (BYTE* r = Rec(record)) SetWord(r, PCO_CHANGED, value);
}
WORD PicContentGetWord28(WORD record) {
  BYTE* r = Rec(record);
  return r ? GetWord(r, PCO_CHANGED) : 0;
}

// Returns the whole kind word, or -1 when there is no record, which differs from a record that
// exists but is empty.
int PicContentKind(WORD record) {
  BYTE* r = Rec(record);
  return r ? (int)GetWord(r, PCO_KIND) : -1;
}

// The answer is an object number or a GDI or bitmap handle depending on the kind, so a caller must
// ask for the kind as well. The record goes on owning it.
DWORD PicContentHandle(WORD record) {
  BYTE* r = Rec(record);
  if (!r) return 0;
  WORD k = Kind(r);
  if (k == PIC_OBJECT) return GetDword(r, PCO_OBJECT);
  return k == PIC_ICON || k == PIC_BITMAP ? GetWord(r, PCO_HANDLE) : 0;
}

BOOL PicContentHasObject(WORD record) {
  BYTE* r = Rec(record);
  return r && Kind(r) == PIC_OBJECT && GetDword(r, PCO_OBJECT) != 0;
}

BOOL PicContentPresent(WORD record) {
  BYTE* r = Rec(record);
  if (!r) return FALSE;
  return (GetWord(r, PCO_HANDLE) && Kind(r) != PIC_NONE) || PicContentHasObject(record);
}

// An unset count of 0 reads as one frame, so callers can divide and clamp by the result.
WORD PicContentFrames(WORD record) {
  BYTE* r = Rec(record);
  WORD n = r ? GetWord(r, PCO_FRAMES) : 0;
  return n ? n : 1;
}

BOOL PicContentSetTransparent(HWND, WORD record, DWORD color) {
  BYTE* r = Rec(record);
  if (!r) return FALSE;
  // Stored as the colour plus one, so that 0 can stand for none: black (0) is kept as 1, and
  // PicContentTransparent takes the one off again. PicDrawContents reads the raw field and must do
  // the same.
  SetDword(r, PCO_TRANSPARENT, color < 0x03000000 ? color + 1 : 0);
  return TRUE;
}

DWORD PicContentTransparent(WORD record) {
  BYTE* r = Rec(record);
  DWORD t = r ? GetDword(r, PCO_TRANSPARENT) : 0;
  return t ? t - 1 : kPicTransparentNone;
}

// Gives the number of bytes that PicContentBytes works with: for an object its stored form, for a
// bitmap an image of a bitmap file. Icons and empty records answer 0.
DWORD PicContentSize(WORD record) {
  BYTE* r = Rec(record);
  if (PicContentHasObject(record)) return MRVNGETOBJECTSIZE(GetDword(r, PCO_OBJECT));
  if (!r || Kind(r) != PIC_BITMAP || !GetWord(r, PCO_HANDLE)) return 0;
  return PicDibFileImageSize(GetWord(r, PCO_HANDLE));
}

DWORD PicContentBytes(WORD record, BYTE* buffer, DWORD size) {
  BYTE* r = Rec(record);
  if (PicContentHasObject(record)) return MRVNGETOBJECTBYTES(GetDword(r, PCO_OBJECT), buffer, size);
  if (!r || Kind(r) != PIC_BITMAP || !GetWord(r, PCO_HANDLE)) return 0;
  return PicDibToFileImage(GetWord(r, PCO_HANDLE), buffer, size);
}

// Switching the caching off and on again drops what was cached for the bitmap while the bitmap
// itself stays loaded and in use.
void PicContentReleaseBitmap(WORD record) {
  BYTE* r = Rec(record);
  if (!r || Kind(r) != PIC_BITMAP) return;
  PicDibSetCaching(GetWord(r, PCO_HANDLE), FALSE);
  PicDibSetCaching(GetWord(r, PCO_HANDLE), TRUE);
}

int PicContentDescription(WORD record, char* buffer, int size) {
  // The buffer is emptied first, so a caller that ignores the result 0 still finds a valid string.
  if (buffer && size > 0) buffer[0] = 0;
  if (!PicContentHasObject(record)) return 0;
  return MRVNGETOBJECTDESCRIPTION(GetDword(Rec(record), PCO_OBJECT), buffer, size);
}

// Copies the object's own size into the record in pixels, where PicFitRect expects it. There are
// 2540 units of 0.01 mm in an inch, so an object 5080 units wide on a 96 dpi screen becomes 5080 *
// 96 / 2540 = 192 pixels.
BOOL PicContentObjectBounds(HWND hwnd, WORD record) {
  BYTE* r = Rec(record);
  RECT b;
  if (!PicContentHasObject(record) || !MRVNQUERYBOUNDS(GetDword(r, PCO_OBJECT), &b)) return FALSE;
  // MM_HIMETRIC (0.01 mm) to the window's device pixels
  HDC hdc = GetDC(hwnd);
  int dpiX = GetDeviceCaps(hdc, LOGPIXELSX), dpiY = GetDeviceCaps(hdc, LOGPIXELSY);
  ReleaseDC(hwnd, hdc);
  // Fetched again because the object store was called since the first lookup and the record may
  // have moved.
  r = Rec(record);
  SetWord(r, PCO_WIDTH, (WORD)((long)(b.right - b.left) * dpiX / 2540));
  SetWord(r, PCO_HEIGHT, (WORD)((long)(b.bottom - b.top) * dpiY / 2540));
  return TRUE;
}

// Tells whether an edit command would have something to work on, for example to grey a menu. A
// picture without the editable style refuses all commands. The values 768 to 771 are those of
// WM_CUT, WM_COPY, WM_PASTE and WM_CLEAR, the same numbers that PicWindowMessage hands to
// PicEditCommand.
BOOL PicContentCanEdit(HWND picture, WORD record, UINT command) {
  if (!(SendMessage(picture, FGM_GETSTYLE, 0, 0) & FBS_EDITABLE)) return FALSE;
  BYTE* r = Rec(record);
  int kind = r ? (int)Kind(r) : (int)PIC_NONE;
  switch (command) {
    case 768:
    case 769:
    case 777:
      return PicContentHasObject(record) || (kind == PIC_BITMAP && PicContentPresent(record));
    case 773:
    case 775:
      return TRUE;
    case 770:
      return MRVNCANPASTEEMBEDDEDOBJECT() || MRVNCANPASTELINKEDOBJECT();
    case 776:
      return MRVNCANPASTELINKEDOBJECT();
    case 778:
      return MRVNCANPASTESPECIAL();
    case 771:
      return r && GetWord(r, PCO_KIND) != PIC_NONE && PicContentPresent(record);
  }
  return FALSE;
}

// Returns 0 for windows that are neither pictures nor push or option buttons, and for those that
// have no record yet. It never creates one; EnsureRecord does that.
WORD PicRecordOf(HWND hwnd) {
  if (IsButton(hwnd)) return WobGetPictureRecord(hwnd);
  return WobGetObjType(hwnd) == kObjPicture ? GetWindowWord(hwnd, kGwPicture) : 0;
}

// ---- contents ------------------------------------------------------------------------------

void PicClearContents(HWND hwnd, WORD record, BOOL fNotify) {
  BYTE* r = Rec(record);
  if (!r) return;
  WORD k = Kind(r), h = GetWord(r, PCO_HANDLE);
  DWORD object = GetDword(r, PCO_OBJECT);
  if (k == PIC_ICON && h) DestroyIcon(h);
  if (k == PIC_BITMAP && h) PicDibFree(h);
  if (object) MRVNDELETEOBJECT(object);
  // Deleting the object calls into the object store, so the pointer is fetched again before the
  // fields are reset.
  r = Rec(record);
  SetDword(r, PCO_OBJECT, 0);
  SetWord(r, PCO_HANDLE, 0);
  SetWord(r, PCO_WIDTH, 0);
  SetWord(r, PCO_HEIGHT, 0);
  SetWord(r, PCO_KIND, PIC_NONE);
  if (fNotify && hwnd) FedPaletteNotify(hwnd, 2);
}

// Replaces the contents, taking them from a file, from memory or, for objects only, from an
// existing object whose number is passed in data. The old contents are released before the new
// ones are loaded, so a failed load leaves an empty record and answers FALSE.
BOOL PicSetContents(HWND hwnd, WORD record, const void* data, DWORD size, WORD flags) {
  BYTE* r = Rec(record);
  if (!r) return FALSE;
  // Has to be asked before the old contents go: the palette notice at the end differs when a
  // palette was in use before.
  BOOL hadPalette = (Kind(r) == PIC_BITMAP && PicDibPalette(GetWord(r, PCO_HANDLE))) || PicContentHasObject(record);
  WORD source = flags & (PIC_FILE | PIC_MEMORY | PIC_EXISTING);
  WORD kind = data ? (WORD)(flags & PIC_KINDMASK) : (WORD)PIC_NONE;
  // Without this step, setting an object that the record already holds would delete it in
  // PicClearContents and then store a dead number.
  if (kind == PIC_OBJECT && source == PIC_EXISTING && GetDword(r, PCO_OBJECT) == (DWORD)(uintptr_t)data)
    SetDword(r, PCO_OBJECT, 0);   // the object it already holds stays alive
  PicClearContents(hwnd, record, FALSE);
  WORD handle = 0;
  int w = 0, h = 0;
  if (kind == PIC_OBJECT) {
    DWORD object = 0;
    DWORD doc = PicObjectDocument(hwnd);
    if (source == PIC_EXISTING) object = (DWORD)(uintptr_t)data;
    else if (doc && source == PIC_FILE) object = MRVNPASTEFROM(0, doc, (LPCSTR)data);
    else if (doc && source == PIC_MEMORY) object = MRVNCREATEOBJECT(doc, (const BYTE*)data, size, 1);
    if (!object) kind = PIC_NONE;
    r = Rec(record);
    SetWord(r, PCO_KIND, kind);
    SetDword(r, PCO_OBJECT, object);
    if (!object) return FALSE;
    // An existing object keeps its window link and state. A newly made one is tied to this window
    // and updated before its bounds are read.
    if (source != PIC_EXISTING) {
      MRVNSETLONG(object, 0, (LONG)(uintptr_t)hwnd);
      MRVNUPDATEOBJECT(object);
    }
    PicContentObjectBounds(hwnd, record);
    FedPaletteNotify(hwnd, hadPalette ? 4 : 1);
    return TRUE;
  }
  if (kind == PIC_ICON) {
    if (source == PIC_FILE) handle = PicLoadIconFile(FedInstance(), (LPCSTR)data, &w, &h);
    else if (source == PIC_MEMORY) handle = PicLoadIconImage(FedInstance(), (const BYTE*)data, size, &w, &h);
  } else if (kind == PIC_BITMAP) {
    if (source == PIC_FILE) handle = PicLoadDibFile((LPCSTR)data);
    else if (source == PIC_MEMORY) handle = PicDibFromImage((const BYTE*)data, size);
    BITMAPINFOHEADER bh;
    if (handle && PicDibGetHeader(handle, &bh)) {
      w = (int)bh.biWidth;
      h = (int)bh.biHeight;
      PicDibSetCaching(handle, TRUE);
    }
  }
  // Loading may have moved the record. The kind falls back to PIC_NONE without a handle, so the
  // kind and the handle never contradict each other.
  r = Rec(record);
  if (!handle) kind = PIC_NONE;
  SetWord(r, PCO_KIND, kind);
  SetWord(r, PCO_HANDLE, handle);
  SetWord(r, PCO_WIDTH, (WORD)w);
  SetWord(r, PCO_HEIGHT, (WORD)h);
  // The frame count outlived the old picture. For a count above 1 this replaces the full bitmap
  // height just stored with the height of a single frame.
  if (handle && kind == PIC_BITMAP) PicContentSetFrames(hwnd, record, GetWord(r, PCO_FRAMES));
  if ((handle && kind == PIC_BITMAP) || hadPalette) FedPaletteNotify(hwnd, hadPalette ? 4 : 1);
  return handle != 0;
}

// Computes where the picture lands inside rc. factor is a percentage for the device, 100 on the
// screen. The result can be larger than rc when scaling enlarges the picture beyond it. Without a
// record the answer is rc itself.
RECT PicFitRect(WORD record, const RECT* rc, int factor) {
  BYTE* r = Rec(record);
  RECT out = *rc;
  if (!r) return out;
  long iw = GetWord(r, PCO_WIDTH), ih = GetWord(r, PCO_HEIGHT);
  long rw = rc->right - rc->left, rh = rc->bottom - rc->top, dw = rw, dh = rh;
  switch (GetWord(r, PCO_FIT)) {
    case PIC_FitSizeToFit:
      break;
    case PIC_FitBestFit:
      if (iw > 0 && ih > 0) {
        // the smaller of the two ratios, keeping the aspect ratio
        if (rw * ih <= rh * iw) {
          dw = rw;
          dh = ih * rw / iw;
        } else {
          dh = rh;
          dw = iw * rh / ih;
        }
      }
      break;
    default:   // scale: both factors are percentages
      // Dividing by 10000 takes out both percentages: 80 pixels at a scale of 50 and a factor of
      // 100 become 80 * 50 * 100 / 10000 = 40.
      dw = iw * GetWord(r, PCO_SCALEX) * factor / 10000L;
      dh = ih * GetWord(r, PCO_SCALEY) * factor / 10000;
      break;
  }
  // Centres the picture. When it is larger than the area the offset stops at 0, so the top left
  // corner stays visible and the excess goes to the right and bottom.
  out.left = rc->left + std::max(0L, (rw - dw + 1) / 2);
  out.top = rc->top + std::max(0L, (rh - dh + 1) / 2);
  out.right = out.left + dw;
  out.bottom = out.top + dh;
  return out;
}

// Draws the record's picture into rect and fills the rest with brush. A null brush leaves the
// surroundings untouched, and no surroundings are filled when printing. image chooses a frame; a
// negative value means the one stored in the record.
void PicDrawContents(HWND hwnd, WORD record, HDC hdc, HBRUSH brush, const RECT* rect, BOOL fPrinting,
                     BOOL fDisabledLook, int image) {
  BYTE* r = Rec(record);
  if (!r || !PicContentPresent(record)) {
    if (brush && !fPrinting) FillRect(hdc, rect, brush);
    return;
  }
  int factor = 100;
  if (fPrinting) {
    HDC screen = GetDC(0);
    // Scales screen pixels to printer dots so that a printed picture keeps its size: 600 dpi
    // against a 96 dpi screen gives 625, and a picture 100 pixels wide at full scale prints 625
    // dots wide.
    factor = GetDeviceCaps(hdc, LOGPIXELSX) * 100 / std::max(1, GetDeviceCaps(screen, LOGPIXELSX));
    ReleaseDC(0, screen);
  }
  RECT img = PicFitRect(record, rect, factor);
  int dw = img.right - img.left, dh = img.bottom - img.top;
  WORD handle = GetWord(r, PCO_HANDLE);
  if (Kind(r) == PIC_OBJECT) {
    // our objects draw themselves as a drawing: the rectangle is filled first
    if (brush && !fPrinting) FillRect(hdc, rect, brush);
    MRVNDRAWOBJECTSUBST(GetDword(r, PCO_OBJECT), hdc, &img, 0);
    return;
  }
  if (Kind(r) == PIC_ICON) {
    int w = GetWord(r, PCO_WIDTH), h = GetWord(r, PCO_HEIGHT);
    // DrawIcon does not stretch, so the icon is drawn at its own size on a bitmap in memory and
    // that is stretched to the target. The bitmap is filled with the background first, which then
    // shows through the icon's transparent parts.
    HDC mem = CreateCompatibleDC(hdc);
    HBITMAP bm = mem ? CreateCompatibleBitmap(hdc, w, h) : 0;
    if (bm) {
      HGDIOBJ old = SelectObject(mem, bm);
      RECT all = {0, 0, w, h};
      FillRect(mem, &all, brush ? brush : (HBRUSH)GetStockObject(WHITE_BRUSH));
      DrawIcon(mem, 0, 0, handle);
      StretchBlt(hdc, img.left, img.top, dw, dh, mem, 0, 0, w, h, SRCCOPY);
      // The old bitmap must be selected back first, because a bitmap still selected into a device
      // context cannot be deleted.
      SelectObject(mem, old);
      DeleteObject(bm);
    }
    if (mem) DeleteDC(mem);
  } else {
    DWORD t = GetDword(r, PCO_TRANSPARENT);
    HBRUSH background = t && brush ? brush : 0;
    // A patterned brush must line up with the surface around the picture. A button aligns it to
    // itself, a picture to the parent form that paints behind it.
    if (background) ClrAlignBrush(IsButton(hwnd) || !GetParent(hwnd) ? hwnd : GetParent(hwnd), hdc, background);
    BITMAPINFOHEADER bh = {};
    PicDibGetHeader(handle, &bh);
    int frames = PicContentFrames(record), h = GetWord(r, PCO_HEIGHT);
    int current = image >= 0 ? image : GetWord(r, PCO_IMAGE);
    RECT src = {0, 0, (int)bh.biWidth, (int)bh.biHeight};
    if (frames > 1) {
      // An image number out of range is pulled to the first or last frame. Each frame takes its
      // height plus one separator row, so with 16 rows per frame image 2 covers rows 34 to 49.
      current = std::clamp(current, 0, frames - 1);
      src.top = (h + 1) * current;
      src.bottom = src.top + h;
    }
    PicDrawDibEx(hdc, img.left, img.top, dw, dh, handle, src.left, src.top, src.right, src.bottom, SRCCOPY, 0,
                 t ? t - 1 : 0, background, fDisabledLook);
  }
  if (!fPrinting && brush) {
    int saved = SaveDC(hdc);
    // Filling only around the picture avoids flicker. SaveDC and RestoreDC bring back the caller's
    // clipping afterwards.
    ExcludeClipRect(hdc, img.left, img.top, img.right, img.bottom);
    FillRect(hdc, rect, brush);
    RestoreDC(hdc, saved);
  }
}

// The palette of an object without one of its own: the 16 standard VGA colours, light grey at
// index 1. The asker deletes it.
static HPALETTE DefaultObjectPalette() {
  static const BYTE kColors[16][3] = {
      {0, 0, 0},     {192, 192, 192}, {128, 0, 0},   {0, 128, 0},   {128, 128, 0}, {0, 0, 128},
      {128, 0, 128}, {0, 128, 128},   {128, 128, 128}, {255, 0, 0}, {0, 255, 0},   {255, 255, 0},
      {0, 0, 255},   {255, 0, 255},   {0, 255, 255}, {255, 255, 255},
  };
  // Laid out by hand as a LOGPALETTE: version word, entry count, then four bytes for each colour.
  // Entry 1 thus starts at byte 8 and holds 192, 192, 192 and a zero flag byte.
  BYTE block[4 + 16 * 4];
  SetWord(block, 0, 0x300);
  SetWord(block, 2, 16);
  for (int i = 0; i < 16; i++) {
    block[4 + 4 * i] = kColors[i][0];
    block[5 + 4 * i] = kColors[i][1];
    block[6 + 4 * i] = kColors[i][2];
    block[7 + 4 * i] = 0;
  }
  return CreatePalette((const LOGPALETTE*)block);
}

// *fCopy tells who owns the result. It is FALSE for a bitmap's palette, which the asker must not
// delete, and TRUE for an object's, which is a copy the asker has to delete.
HPALETTE PicGetPalette(WORD record, BOOL* fCopy) {
  if (fCopy) *fCopy = FALSE;
  BYTE* r = Rec(record);
  if (!r || !FedPalettesOn()) return 0;
  if (Kind(r) == PIC_BITMAP) return PicDibPalette(GetWord(r, PCO_HANDLE));
  if (PicContentHasObject(record)) {
    if (fCopy) *fCopy = TRUE;
    HPALETTE copy = MRVNGETPALETTECOPY(GetDword(r, PCO_OBJECT));
    return copy ? copy : DefaultObjectPalette();
  }
  return 0;
}

// ---- picture messages ----------------------------------------------------------------------

BOOL PicCommand(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (msg != PCM_REDRAW && (msg < PCM_SETCONTENTS || msg > PCM_SETSTYLE)) return FALSE;
  BOOL button = IsButton(hwnd);
  WORD record = PicRecordOf(hwnd);
  *result = 0;
  if (msg == PCM_REDRAW) {
    Redraw(hwnd, TRUE);
    return TRUE;
  }
  // Commands that store something make the record; the others answer for an empty picture.
  if (!record) {
    // A record is made only if the command would change something against the defaults of
    // PicContentNew. Setting a button to plain scaling at 100 by 100 percent, for example, needs
    // none. This saves a record for each button without a picture.
    BOOL make = FALSE;
    const PicLoadRecord* load = (const PicLoadRecord*)lParam;
    switch (msg) {
      case PCM_SETCONTENTS:
        make = load && (load->flags & PIC_KINDMASK) != PIC_NONE;
        if (!make) *result = TRUE;
        break;
      case PCM_SETFIT:
        make = !button || !(wParam == PIC_FitScale && LOWORD(lParam) == 100 && HIWORD(lParam) == 100);
        break;
      case PCM_SETCHANGED:
        make = wParam != 0;
        break;
      case PCM_SETTRANSPARENT:
        make = button && (DWORD)lParam != kPicNoTransparent;
        break;
      case PCM_SETFRAMES:
        make = button && wParam > 1;
        break;
      case PCM_SETSTYLE:
        make = button && wParam != 2;
        break;
      case PCM_EDIT:
        make = !button && (wParam == 770 || wParam == 773 || wParam == 775 || wParam == 776 || wParam == 778);
        break;
    }
    if (!make) {
      // Answers for a window without a record. Clearing contents that do not exist has already
      // counted as success above.
      if (msg == PCM_GETKIND) *result = button ? 0xFFFF : -1;
      else if (msg == PCM_GETTRANSPARENT) *result = (LRESULT)kPicTransparentNone;
      else if (button && msg != PCM_GETPALETTE && msg != PCM_RELEASEBITMAP && msg != PCM_GETSIZE &&
               msg != PCM_GETBYTES && msg != PCM_SETCONTENTS)
        *result = 1;
      return TRUE;
    }
    record = EnsureRecord(hwnd);
    if (!record) return TRUE;
  }
  switch (msg) {
    case PCM_SETCONTENTS: {
      const PicLoadRecord* load = (const PicLoadRecord*)lParam;
      if (!load) return TRUE;
      // Without a kind or data the message means clear. The notice is asked for here because
      // PicSetContents, which sends its own, is not involved.
      if ((load->flags & PIC_KINDMASK) == PIC_NONE || !load->data) {
        PicClearContents(hwnd, record, TRUE);
        *result = TRUE;
      } else {
        *result = PicSetContents(hwnd, record, load->data, load->size, load->flags);
      }
      Redraw(hwnd, TRUE);
      return TRUE;
    }
    case PCM_SETFIT:
      *result = PicContentSetFit(hwnd, record, LOWORD(lParam), HIWORD(lParam), wParam);
      return TRUE;
    case PCM_GETPALETTE: {
      BOOL copy = FALSE;
      *result = PicGetPalette(record, &copy);
      if (lParam) *(WORD*)lParam = (WORD)copy;   // the asker's ownership word
      return TRUE;
    }
    case PCM_RELEASEBITMAP:
      PicContentReleaseBitmap(record);
      return TRUE;
    case PCM_SETTRANSPARENT:
      *result = PicContentSetTransparent(hwnd, record, (DWORD)lParam);
      // Restarts the bitmap's caching so that nothing cached under the former colour is used for
      // the next drawing.
      if (BYTE* r = Rec(record); r && Kind(r) == PIC_BITMAP) PicContentReleaseBitmap(record);
      return TRUE;
    case PCM_GETKIND:
      *result = PicContentKind(record);
      return TRUE;
    case PCM_GETTRANSPARENT:
      *result = (LRESULT)PicContentTransparent(record);
      return TRUE;
    case PCM_GETHANDLE:
      *result = (LRESULT)PicContentHandle(record);
      return TRUE;
    case PCM_CANEDIT:
      *result = !button && PicContentCanEdit(hwnd, record, wParam);
      return TRUE;
    case PCM_GETSIZE:
      *result = (LRESULT)PicContentSize(record);
      return TRUE;
    case PCM_GETBYTES:
      *result = (LRESULT)PicContentBytes(record, (BYTE*)lParam, wParam);
      return TRUE;
    case PCM_EDIT:
      *result = !button && PicEditCommand(hwnd, record, wParam);
      return TRUE;
    case PCM_VERB:
      *result = PicRunVerb(hwnd, record, (int)wParam);
      return TRUE;
    case PCM_BOUNDS:
      *result = PicContentObjectBounds(hwnd, record);
      return TRUE;
    case PCM_SETCHANGED:
      PicContentSetWord28(record, wParam);
      *result = TRUE;
      return TRUE;
    case PCM_GETCHANGED:
      *result = PicContentGetWord28(record);
      return TRUE;
    case PCM_DESCRIPTION:
      *result = PicContentDescription(record, (char*)lParam, wParam);
      return TRUE;
    case PCM_SETFRAMES:
      *result = PicContentSetFrames(hwnd, record, wParam);
      return TRUE;
    case PCM_SETIMAGE:
      *result = PicContentSetWord20(hwnd, record, wParam);
      return TRUE;
    case PCM_SETSTYLE:
      *result = PicContentSetWord30(hwnd, record, wParam);
      return TRUE;
  }
  return TRUE;   // 1576 has no answer of its own
}

// ---- the picture window ----------------------------------------------------------------

POINT PicLastClick() { return g.lastClick; }

// Returns a new region in client coordinates that the caller must delete: the whole area, or with
// fRing only the border band, made by cutting the inner area out of the outer one.
HRGN PicOutlineRegion(HWND hwnd, BOOL fRing) {
  RECT rc = InnerRect(hwnd);
  DWORD style = (DWORD)SendMessage(hwnd, FGM_GETSTYLE, 0, 0);
  int corner = FedCornerSize(&rc);
  BOOL round = (style & FBS_ROUND) != 0;
  // A round rectangle region leaves out its last column and row, hence the extra 1 that makes it
  // cover the same area as the plain rectangle.
  HRGN outer = round ? CreateRoundRectRgn(rc.left, rc.top, rc.right + 1, rc.bottom + 1, corner, corner)
                     : CreateRectRgnIndirect(&rc);
  if (!fRing) return outer;
  int ring = FedBorderGeometry(style).thickness;
  RECT in = rc;
  InflateRect(&in, -ring, -ring);
  HRGN inner = round ? CreateRoundRectRgn(in.left, in.top, in.right + 1, in.bottom + 1, std::max(0, corner - ring),
                                          std::max(0, corner - ring))
                     : CreateRectRgn(in.left, in.top, std::max(in.left, in.right), std::max(in.top, in.bottom));
  CombineRgn(outer, outer, inner, RGN_DIFF);
  DeleteObject(inner);
  return outer;
}

// Entry for the picture windows' own messages; buttons are turned away at once. What is not
// handled here goes on to PicCommand, and FALSE leaves the message to the frame procedure.
BOOL PicWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (WobGetObjType(hwnd) != kObjPicture) return FALSE;
  switch (msg) {
    case WM_NCHITTEST: {
      *result = HTTRANSPARENT;
      // In design mode the hit passes through to the window beneath, so the picture itself does
      // not get the mouse.
      if (!WobIsRunMode(hwnd)) return TRUE;
      // The casts to short keep the sign, since screen coordinates can be negative.
      POINT p = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
      ScreenToClient(hwnd, &p);
      HRGN outline = PicOutlineRegion(hwnd, FALSE), ring = PicOutlineRegion(hwnd, TRUE);
      HRGN above = WobGraphicsAboveRegion(hwnd);
      // Graphics lying above the picture are cut out of both regions, so a click on them also
      // falls through.
      CombineRgn(outline, outline, above, RGN_DIFF);
      CombineRgn(ring, ring, above, RGN_DIFF);
      // The ring is tested first because the outline region contains it. Only the area inside the
      // border counts as client area and receives clicks.
      if (PtInRegion(ring, p.x, p.y)) *result = HTNOWHERE;
      else if (PtInRegion(outline, p.x, p.y)) *result = HTCLIENT;
      DeleteObject(outline);
      DeleteObject(ring);
      DeleteObject(above);
      return TRUE;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      RECT in = InnerRect(hwnd);
      int ring = FedBorderGeometry((DWORD)SendMessage(hwnd, FGM_GETSTYLE, 0, 0)).thickness;
      // Kept relative to the area inside the border, which is what PicLastClick and PCM_CLICKPOS
      // report. In run mode with a border of 2, a click at (10, 7) is stored as (8, 5). It must be
      // stored before the parent is told, as the parent may ask for it.
      g.lastClick = {(short)LOWORD(lParam) - in.left - ring, (short)HIWORD(lParam) - in.top - ring};
      if (SendMessage(hwnd, FGM_GETSTYLE, 0, 0) & FBS_EDITABLE) {
        SetFocus(hwnd);
        if (msg == WM_LBUTTONDBLCLK && PicContentHasObject(PicRecordOf(hwnd))) PicRunVerb(hwnd, PicRecordOf(hwnd), 0);
      }
      // The parent hears of the click whether or not the picture is editable. The low word of
      // lParam carries the window and the high word the notification code.
      if (HWND parent = GetParent(hwnd))
        SendMessage(parent, WM_COMMAND, GetDlgCtrlID(hwnd),
                    MAKELONG(hwnd, msg == WM_LBUTTONDOWN ? PCN_CLICK : PCN_DBLCLK));
      *result = 0;
      return TRUE;
    }
    case WM_CUT:
    case WM_COPY:
    case WM_PASTE:
    case WM_CLEAR: {
      *result = PicEditCommand(hwnd, PicRecordOf(hwnd), msg);
      return TRUE;
    }
    case WM_DROPFILES:
      PicDropFiles(hwnd, (HDROP)wParam);
      // Releases the memory of the drop, so it has to come after PicDropFiles has read the file
      // names.
      DragFinish((HDROP)wParam);
      *result = 0;
      return TRUE;
    case PCM_CLICKPOS:
      *result = MAKELONG(g.lastClick.x, g.lastClick.y);
      return TRUE;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      // A picture with the focus mark shows it on its ring: the form repaints the ring.
      HWND parent = GetParent(hwnd);
      if (!(SendMessage(hwnd, FGM_GETSTYLE, 0, 0) & FBS_FOCUSMARK) || !parent) return FALSE;
      HRGN ring = PicOutlineRegion(hwnd, TRUE);
      POINT o = {0, 0};
      // The ring region is in the picture's client coordinates; mapping the origin gives the
      // offset that moves it into the parent's before the parent is invalidated.
      MapWindowPoints(hwnd, parent, &o, 1);
      OffsetRgn(ring, o.x, o.y);
      InvalidateRgn(parent, ring, TRUE);
      DeleteObject(ring);
      UpdateWindow(parent);
      *result = 0;
      return TRUE;
    }
    case WM_GETDLGCODE:
      *result = DLGC_STATIC;
      return TRUE;
    case 1032:   // the changed flag
      *result = PicContentGetWord28(PicRecordOf(hwnd));
      return TRUE;
    case 1033:
      // Setting the flag makes a record if needed. Clearing it without a record does nothing, as a
      // missing record already reads as unchanged.
      if (wParam) EnsureRecord(hwnd);
      PicContentSetWord28(PicRecordOf(hwnd), wParam);
      *result = TRUE;
      return TRUE;
    case WM_NCDESTROY: {
      WORD record = PicRecordOf(hwnd);
      if (record) {
        // The contents go first, because freeing the record loses the only handles to them.
        // Zeroing the window word keeps later messages during destruction from reaching the freed
        // record.
        PicClearContents(hwnd, record, FALSE);
        PicContentFree(record);
        SetWindowWord(hwnd, kGwPicture, 0);
      }
      return FALSE;   // the frame procedure goes on
    }
  }
  return PicCommand(hwnd, msg, wParam, lParam, result);
}
