// A form's windowless statics: the background texts, frames and lines of a run-mode form that
// have no windows of their own, kept as records in one block per form (object long 18) and
// painted, hit-tested and walked by the form (see wspec.h for the layout).
// The block moves when it grows, so records are linked by their byte offsets in the block
// (never by addresses): the newest record's offset is in the header, each record holds the
// offset of the one before it, 0 ending the chain.
#include <algorithm>
#include <cstring>

#include "fed/colors.h"
#include "fed/wspec.h"
#include "platform/win/user/user.h"

namespace {

HGLOBAL BlockOf(HWND form, BYTE** p) {
  FARPTR fp = (FARPTR)WobGetObjLong(form, WOL_STATICS);
  *p = fp ? (BYTE*)FarToNative(fp) : nullptr;
  return fp ? KrnSelectorToHandle(HIWORD(fp)) : 0;
}

// The block with room for one more record of size bytes; 0 when it cannot be made or grown.
BYTE* BlockWithRoom(HWND form, UINT size) {
  BYTE* p;
  HGLOBAL h = BlockOf(form, &p);
  if (!h) {
    h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kStaticsFirstSize);
    if (!h || !(p = (BYTE*)GlobalLock(h))) {
      if (h) GlobalFree(h);
      return nullptr;
    }
    WobSetObjLong(form, WOL_STATICS, (LONG)NativeToFar(p));
  }
  DWORD total = GlobalSize(h);
  DWORD used = fsbFirst + GetDword(p, fsbUsed);
  if (total - used < size + 17) {
    GlobalUnlock(h);
    HGLOBAL grown = GlobalReAlloc(h, total + 5 * size, GMEM_MOVEABLE | GMEM_ZEROINIT);
    if (!grown) {
      GlobalLock(h);   // the block stays as it was
      return nullptr;
    }
    p = (BYTE*)GlobalLock(grown);
    if (!p) return nullptr;
    WobSetObjLong(form, WOL_STATICS, (LONG)NativeToFar(p));
  }
  return p;
}

}  // namespace

BOOL FedAddStatic(HWND form, WORD kind, int left, int top, int width, int height, DWORD style,
                  const FedStaticDesc* d) {
  size_t textLen = kind == kObjBkText && d && d->text ? strlen(d->text) : 0;
  if (textLen > 0xFFFF - 30) textLen = 0xFFFF - 30;
  UINT size = kind == kObjBkText ? (UINT)textLen + 30 : 29;
  BYTE* p = BlockWithRoom(form, size);
  if (!p) return FALSE;
  DWORD at = fsbFirst + GetDword(p, fsbUsed);
  BYTE* r = p + at;
  memset(r, 0, size);
  SetWord(r, fsrLength, (WORD)size);
  SetDword(r, fsrPrevious, GetDword(p, fsbNewest));
  SetWord(r, fsrKind, kind);
  SetWord(r, fsrRect + 0, (WORD)left);
  SetWord(r, fsrRect + 2, (WORD)top);
  // A line's rectangle holds its two end points.
  SetWord(r, fsrRect + 4, (WORD)(left + width));
  SetWord(r, fsrRect + 6, (WORD)(top + height));
  SetDword(r, fsrStyle, style);
  if (d) {
    SetWord(r, fsrColor, d->colorIndex);
    if (kind == kObjBkText) {
      SetWord(r, fsrControl, d->control);
      SetWord(r, fsrFont, (WORD)d->font);
      if (textLen) memcpy(r + fsrText, d->text, textLen);
    } else {
      SetWord(r, fsrControl, LOWORD(d->styleLong));
      SetWord(r, fsrFont, HIWORD(d->styleLong));
      SetWord(r, fsrZKey, d->zKey);
    }
  }
  SetDword(p, fsbNewest, at);
  SetDword(p, fsbUsed, GetDword(p, fsbUsed) + size);
  SetWord(p, fsbCount, GetWord(p, fsbCount) + 1);
  int slot = kind == kObjBkText ? fsbTexts : kind == kObjFrame ? fsbFrames : fsbLines;
  SetWord(p, slot, GetWord(p, slot) + 1);
  return TRUE;
}

BOOL FedWalkStatics(HWND form, FedStaticFn fn, void* data, BOOL fBackwards) {
  BYTE* p;
  if (!BlockOf(form, &p)) return TRUE;
  POINT origin = {0, 0};
  WobGetScrollOrigin(form, 1, &origin);
  DWORD end = fsbFirst + GetDword(p, fsbUsed);
  auto visit = [&](DWORD at) {
    const BYTE* r = p + at;
    RECT rc = {(int16_t)GetWord(r, fsrRect) - origin.x, (int16_t)GetWord(r, fsrRect + 2) - origin.y,
               (int16_t)GetWord(r, fsrRect + 4) - origin.x, (int16_t)GetWord(r, fsrRect + 6) - origin.y};
    return fn(form, r, &rc, data);
  };
  if (fBackwards) {
    for (DWORD at = GetDword(p, fsbNewest); at >= fsbFirst && at < end; at = GetDword(p + at, fsrPrevious))
      if (!visit(at)) return FALSE;
    return TRUE;
  }
  for (DWORD at = fsbFirst; at + fsrText <= end;) {
    WORD len = GetWord(p + at, fsrLength);
    if (len < 29) break;
    if (!visit(at)) return FALSE;
    at += len;
  }
  return TRUE;
}

void FedStaticsExtent(HWND form, int* right, int* bottom) {
  struct Extent { int right, bottom; } e = {0, 0};
  FedWalkStatics(form, [](HWND, const BYTE* r, const RECT*, void* data) -> BOOL {
    if (!(GetDword(r, fsrStyle) & WS_VISIBLE)) return TRUE;
    Extent* x = (Extent*)data;
    RECT rc = {(int16_t)GetWord(r, fsrRect), (int16_t)GetWord(r, fsrRect + 2), (int16_t)GetWord(r, fsrRect + 4),
               (int16_t)GetWord(r, fsrRect + 6)};
    if (GetWord(r, fsrKind) == kObjLine) FedLineBounds(&rc, FedStaticStyleLong(r), &rc);
    x->right = std::max(x->right, (int)rc.right);
    x->bottom = std::max(x->bottom, (int)rc.bottom);
    return TRUE;
  }, &e, FALSE);
  *right = e.right;
  *bottom = e.bottom;
}

void FedLineBounds(const RECT* ends, DWORD styleLong, RECT* bounds) {
  // The low byte holds the thickness in borders (the choice value + 1).
  int thickness = (int)(styleLong & 0xFF);
  int grow = (thickness + 1) / 2;
  RECT rc = {std::min(ends->left, ends->right), std::min(ends->top, ends->bottom),
             std::max(ends->left, ends->right), std::max(ends->top, ends->bottom)};
  InflateRect(&rc, grow, grow);
  *bounds = rc;
}

void FedStaticCounts(HWND form, WORD counts[4]) {
  BYTE* p;
  for (int i = 0; i < 4; i++) counts[i] = 0;
  if (!BlockOf(form, &p)) return;
  for (int i = 0; i < 4; i++) counts[i] = GetWord(p, 2 * i);
}

void FedFreeStatics(HWND form) {
  BYTE* p;
  HGLOBAL h = BlockOf(form, &p);
  if (!h) return;
  GlobalUnlock(h);
  GlobalFree(h);
  WobSetObjLong(form, WOL_STATICS, 0);
}

void FedRefontStatics(HWND form, BOOL fRedraw) {
  BYTE* p;
  if (!BlockOf(form, &p)) return;
  char pFace[kClrFaceSize];
  int pSize;
  WORD pStyle;
  ClrGetWindowFontInfo(form, pFace, &pSize, &pStyle);
  DWORD end = fsbFirst + GetDword(p, fsbUsed);
  for (DWORD at = fsbFirst; at + fsrText <= end;) {
    BYTE* r = p + at;
    WORD len = GetWord(r, fsrLength);
    if (len < 29) break;
    if (GetWord(r, fsrKind) == kObjBkText) {
      char face[kClrFaceSize];
      int size;
      WORD style;
      ClrLookupFont(GetWord(r, fsrFont), face, &size, &style);
      SetWord(r, fsrFont, ClrGetFont(form, kObjBkText, TRUE, face, size, style, pFace, pSize, pStyle));
    }
    at += len;
  }
  if (fRedraw) InvalidateRect(form, nullptr, TRUE);
}
