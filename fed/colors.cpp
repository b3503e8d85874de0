// The colour table, the type-defaults block and the font table, and the routines that find a
// window's colours and font from them (see colors.h). The tables are movable global blocks kept
// locked; a block is unlocked only to be grown, and every pointer into it is taken again after.
#include "fed/colors.h"

#include <algorithm>
#include <cstring>

#include "fed/tableglue.h"
#include "fed/wspec.h"
#include "platform/win/gdi/gdi.h"
#include "platform/win/user/user.h"

namespace {

// A locked global block that grows.
struct Block {
  HGLOBAL h = 0;
  BYTE* p = nullptr;
  DWORD size = 0;
  // The block comes back zero-filled, so the first entry's brush or handle word is already 0 and a
  // new table reads as an empty one. A FALSE after a failed lock leaves h set for Free.
  BOOL Make(DWORD bytes) {
    h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    if (!h) return FALSE;
    p = (BYTE*)GlobalLock(h);
    size = bytes;
    return p != nullptr;
  }
  // Room for bytes up to end plus spare; grown by step when short. FALSE when it cannot grow.
  BOOL Ensure(DWORD end, DWORD spare, DWORD step) {
    // The spare bytes keep room for the zero word that ends a table. With the colour table at 50
    // bytes, adding entry 2 needs 30 + 20 = 50 and fits; entry 3 needs 60, so the block grows to
    // 150.
    if (end + spare <= size) return TRUE;
    DWORD want = size;
    while (want < end + spare) want += step;
    // The block is unlocked first so that it may move. GMEM_ZEROINIT clears the added bytes, which
    // keeps the end mark behind the last entry.
    GlobalUnlock(h);
    HGLOBAL grown = GlobalReAlloc(h, want, GMEM_MOVEABLE | GMEM_ZEROINIT);
    if (!grown) {
      // A failed GlobalReAlloc leaves the old block as it was, so it is locked again and the table
      // stays usable at its old size.
      p = (BYTE*)GlobalLock(h);
      return FALSE;
    }
    h = grown;
    p = (BYTE*)GlobalLock(h);
    size = want;
    return p != nullptr;
  }
  // Clearing the fields lets Free run on a block that was not made or is already freed, and the
  // null p is what the other routines test for a closed table.
  void Free() {
    if (h) {
      GlobalUnlock(h);
      GlobalFree(h);
    }
    h = 0;
    p = nullptr;
    size = 0;
  }
};

// Colour entry: long text, long background, word brush (0 ends the table).
enum { kCeText = 0, kCeBack = 4, kCeBrush = 8, kCeSize = 10 };
// Font entry.
enum {
  // The first face, size and style are the attributes as the caller gave them, possibly unset. The
  // kFeR fields are the same after defaults were filled in. ClrFindFontEntry compares the second
  // set, ClrLookupFont answers the first.
  kFeHandle = 0, kFeFace = 2, kFeSize = 34, kFeStyle = 36, kFeRFace = 38, kFeRSize = 70, kFeRStyle = 72,
  kFeOwner = 74, kFeRelease = 76,
};
// These stand in the handle word in place of a real font: 1 is an emptied slot that may be used
// again, 2 an entry that only describes a type's default font. Zero ends the table, so an emptied
// slot must hold 1 or the entries behind it would be lost.
enum : WORD { kFontFree = 1, kFontDescriptor = 2 };

// colors and fonts are arrays ended by a zero word. types holds two words for each type slot: a
// colour index and, two bytes on, a font index. Both are stored plus one, so 0 means that no
// default is set.
struct Tables {
  Block colors, fonts, types;
  char displayFace[kClrFaceSize];
} g;

// The address holds only until ClrFindColorEntry adds an entry, since growing may move the block.
BYTE* ColorAt(int i) { return g.colors.p + i * kCeSize; }
BYTE* FontAt(int i) { return g.fonts.p + i * kClrFontEntrySize; }

// Answers a byte offset into the types block, not an index. The last slot, 112, plus its four
// bytes gives the 116 bytes that ClrStartup allocates. Callers must test for -1.
int TypeSlot(WORD type) {
  if (type < kFedTypeCount) return type * 4;
  if (type == kObjDialog) return 108;
  if (type == kObjToolBar) return 112;
  return -1;
}

// Brushes made for these values depend on the current system colours, so ClrSysColorChange has to
// make them anew.
BOOL IsSystemMarker(DWORD v) { return v == kClrWindow || v == kClrWindowText || v == kClrWindowFrame; }

// The answer 1 means no brush of its own. It also covers a failed CreateSolidBrush, because a 0 in
// the brush word would end the colour table at this entry.
HBRUSH MakeBrush(DWORD background) {
  if (background == kClrDefault) return (HBRUSH)1;
  HBRUSH b = CreateSolidBrush(ClrResolveColor(background, COLOR_WINDOW, 0));
  return b ? b : (HBRUSH)1;
}

BOOL IsScrollBarClass(HWND hwnd) {
  char cls[32];
  GetClassName(hwnd, cls, sizeof cls);
  return !lstrcmpi(cls, "Fdx:VScrl") || !lstrcmpi(cls, "Fdx:HScrl") || !lstrcmpi(cls, "ScrollBar");
}

// Bit 0x400 is the one ClrSetWindowColors turns on through message 1605 when a button gets
// colours. Without it ClrGetWindowColors answers the system's button colours.
BOOL IsButtonWithOwnColors(HWND hwnd, WORD type) {
  return (type == kObjPush || type == kObjOption) && (SendMessage(hwnd, 1606, 0, 0) & 0x400);
}

// The outline key a window's type defaults are read with (slot 43; 0 without it).
WORD KeyOf(HWND hwnd) {
  auto fn = FedHook<FH_FONTKEY>();
  return fn && hwnd ? fn(hwnd) : 0;
}

// On a form with WFF_3D, ClrResolvePair gives these types a white background when neither the
// window nor its type sets one; other types take the form's background.
BOOL IsWhiteUnder3d(WORD type) {
  switch (type) {
    case kObjTable: case kObjChildTable: case kObjField: case kObjMultiline: case kObjListBox:
    case kObjComboBox: case kObjFrame: case kObjPicture: case kObjSpin:
      return TRUE;
  }
  return FALSE;
}

// Every engine window of this program the apply walks reach: top-level windows, a form's
// children when fChildType, the children and client-pane children of frames.
template <class Fn> void WalkEngineWindows(BOOL fChildType, Fn fn) {
  // The next sibling is read after fn returns, so fn must not destroy or reorder the window it is
  // given.
  for (HWND top = GetWindow(GetDesktopWindow(), GW_CHILD); top; top = GetWindow(top, GW_HWNDNEXT)) {
    if (!WobIsEngineWindow(top)) continue;
    fn(top);
    BOOL frame = WobIsMdiOrAccFrame(top);
    // Frames are entered even without fChildType, because the windows they hold sit below them and
    // not at top level.
    if (!fChildType && !frame) continue;
    for (HWND c = GetWindow(top, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
      if (!WobIsEngineWindow(c)) {
        // Inside a frame, a child that is not an engine window is looked through one level, so
        // engine windows within it are still reached.
        if (frame)
          for (HWND cc = GetWindow(c, GW_CHILD); cc; cc = GetWindow(cc, GW_HWNDNEXT))
            if (WobIsEngineWindow(cc)) fn(cc);
        continue;
      }
      fn(c);
      if (WobIsClientPane(c) || frame)
        for (HWND cc = GetWindow(c, GW_CHILD); cc; cc = GetWindow(cc, GW_HWNDNEXT))
          if (WobIsEngineWindow(cc)) fn(cc);
    }
  }
}

BOOL FaceEquals(const char* a, const char* b) { return !lstrcmpi(a, b); }

// to must have room for kClrFaceSize bytes. Longer names are cut, a null from gives an empty name,
// and memmove allows both to be the same buffer.
void CopyFace(char* to, const char* from) {
  size_t n = from ? strnlen(from, kClrFaceSize - 1) : 0;
  if (n) memmove(to, from, n);
  to[n] = 0;
}

}  // namespace

// Values that are not markers pass through as plain colours. fallback counts only for kClrOther;
// ClrResolvePair passes the resolved background there, so a text of kClrOther takes the
// background's colour.
COLORREF ClrResolveColor(DWORD value, int defIndex, COLORREF fallback) {
  switch (value) {
    case kClrWindow: return GetSysColor(COLOR_WINDOW);
    case kClrWindowText: return GetSysColor(COLOR_WINDOWTEXT);
    case kClrWindowFrame: return GetSysColor(COLOR_WINDOWFRAME);
    case kClrDefault: return GetSysColor(defIndex);
    case kClrOther: return fallback;
  }
  return value;
}

// Shutting down first makes a repeated call release the earlier brushes, fonts and blocks. When a
// block cannot be made, those already made stay until ClrShutdown.
BOOL ClrStartup() {
  ClrShutdown();
  if (!g.colors.Make(50) || !g.fonts.Make(385) || !g.types.Make(116)) return FALSE;
  HDC ic = CreateIC("DISPLAY", 0, 0, 0);
  g.displayFace[0] = 0;
  if (ic) {
    // The face name is read back from the selected stock font. ClrCreateFont uses it when no face
    // is given; it stays empty if no context can be made.
    SelectObject(ic, GetStockObject(SYSTEM_FONT));
    GetTextFace(ic, kClrFaceSize, g.displayFace);
    DeleteDC(ic);
  }
  return TRUE;
}

// The GDI objects go before the blocks, as their handles are kept only there. The marker values, 1
// for brushes and 1 and 2 for fonts, are not GDI objects and are skipped.
void ClrShutdown() {
  if (g.colors.p)
    for (int i = 0; GetWord(ColorAt(i), kCeBrush); i++)
      if (GetWord(ColorAt(i), kCeBrush) != 1) DeleteObject(GetWord(ColorAt(i), kCeBrush));
  if (g.fonts.p)
    for (int i = 0; GetWord(FontAt(i), kFeHandle); i++)
      if (GetWord(FontAt(i), kFeHandle) > kFontDescriptor) DeleteObject(GetWord(FontAt(i), kFeHandle));
  g.colors.Free();
  g.fonts.Free();
  g.types.Free();
}

// ---- colour table ----------------------------------------------------------------------------

int ClrColorCount() {
  if (!g.colors.p) return 0;
  int n = 0;
  while (GetWord(ColorAt(n), kCeBrush)) n++;
  return n;
}

// index counts from 0, while windows and type slots store it plus one, so callers pass the stored
// value minus one. On FALSE the outputs are left untouched, and callers rely on the defaults they
// set before.
BOOL ClrColorEntry(int index, DWORD* text, DWORD* background, HBRUSH* brush) {
  if (index < 0 || index >= ClrColorCount()) return FALSE;
  const BYTE* e = ColorAt(index);
  if (text) *text = GetDword(e, kCeText);
  if (background) *background = GetDword(e, kCeBack);
  if (brush) *brush = GetWord(e, kCeBrush);
  return TRUE;
}

// Finds the pair or adds it, so asking for a new pair changes the table and may move it. With
// fAnyText the text is ignored in the search, which lets a caller that only needs a brush share
// any entry with that background. Answers -1 when the table is not there or cannot grow.
int ClrFindColorEntry(DWORD text, DWORD background, BOOL fAnyText) {
  if (!g.colors.p) return -1;
  int n = 0;
  for (; GetWord(ColorAt(n), kCeBrush); n++) {
    const BYTE* e = ColorAt(n);
    if (GetDword(e, kCeBack) == background && (fAnyText || GetDword(e, kCeText) == text)) return n;
  }
  if (n > kClrMaxEntries - 2) {
    // The table is full: entry 255 takes the new pair.
    n = kClrMaxEntries - 1;
    // The first time the last entry is used its brush word is still 0; on later calls it holds the
    // previous pair's brush, which is deleted before the new one takes its place.
    HBRUSH old = GetWord(ColorAt(n), kCeBrush);
    if (old != 1) DeleteObject(old);
  } else if (!g.colors.Ensure((n + 1) * kCeSize, 20, 100)) {
    return -1;
  }
  // The address is taken only now, because Ensure may have moved the block.
  BYTE* e = ColorAt(n);
  SetDword(e, kCeText, text);
  SetDword(e, kCeBack, background);
  SetWord(e, kCeBrush, MakeBrush(background));
  return n;
}

// Answers 1 for the default background and 0 when no entry could be had, so callers must tell the
// two apart. A background not yet in the table is added with default text.
HBRUSH ClrBrushOfBackground(DWORD background) {
  if (background == kClrDefault) return (HBRUSH)1;
  int i = ClrFindColorEntry(kClrDefault, background, TRUE);
  return i < 0 ? 0 : GetWord(ColorAt(i), kCeBrush);
}

void ClrSysColorChange() {
  if (!g.colors.p) return;
  // Only brushes are cached, so only entries with a system marker as background need work; text
  // markers are resolved at each query. Entries keep their index, so the windows' stored indexes
  // stay valid. Nothing is repainted here.
  for (int i = 0; GetWord(ColorAt(i), kCeBrush); i++) {
    BYTE* e = ColorAt(i);
    DWORD b = GetDword(e, kCeBack);
    if (!IsSystemMarker(b)) continue;
    HBRUSH old = GetWord(e, kCeBrush);
    if (old != 1) DeleteObject(old);
    SetWord(e, kCeBrush, MakeBrush(b));
  }
}

// ---- colours of windows ----------------------------------------------------------------------

HBRUSH ClrGetWindowColorEntry(HWND hwnd, DWORD* text, DWORD* background) {
  *text = *background = kClrDefault;
  // The masked bits hold the table index plus one. Zero, or an index past the table, leaves both
  // colours at kClrDefault and answers 1, which ClrResolvePair takes as nothing set.
  WORD index = WobIsEngineWindow(hwnd) ? WobGetObjWord(hwnd, WOW_STATE) & WOS_COLORMASK : 0;
  HBRUSH brush;
  if (!index || !ClrColorEntry(index - 1, text, background, &brush)) return (HBRUSH)1;
  return brush;
}

BOOL ClrSetWindowColors(HWND hwnd, DWORD text, DWORD background, BOOL fRedraw) {
  if (IsScrollBarClass(hwnd)) return FALSE;
  WORD type = WobGetObjType(hwnd);
  // Without this bit the colours stored below would have no effect, since ClrGetWindowColors would
  // keep answering the system's button colours.
  if ((type == kObjPush || type == kObjOption) && !(text == kClrDefault && background == kClrDefault))
    SendMessage(hwnd, 1605, 0, SendMessage(hwnd, 1606, 0, 0) | 0x400);
  if (!WobIsEngineWindow(hwnd) || WobIsMdiOrAccType(type)) return FALSE;
  WORD index = 0;
  if (text != kClrDefault || background != kClrDefault) {
    int i = ClrFindColorEntry(text, background, FALSE);
    if (i < 0) return FALSE;
    index = (WORD)(i + 1);
  }
  WORD state = WobGetObjWord(hwnd, WOW_STATE);
  // Only the colour bits change; the other state bits are kept. A pair at entry 4 is stored as 5,
  // and two default colours store 0, which returns the window to its defaults.
  WobSetObjWord(hwnd, WOW_STATE, (state & ~WOS_COLORMASK) | index);
  if (fRedraw) InvalidateRect(hwnd, nullptr, TRUE);
  return TRUE;
}

HBRUSH ClrGetTypeDefaultColors(HWND hwnd, WORD type, BOOL fChildType, DWORD* text, DWORD* background) {
  (void)fChildType;
  // A hook that answers nonzero wins over the types block. Its top-level types get the window
  // markers for unset colours, as they have no parent form to take colours from. Child types may
  // still come back with kClrDefault, which the caller has to fill.
  if (auto fn = FedHook<FH_DEFCOLORS>()) {
    COLORREF t = kClrDefault, b = kClrDefault;
    if (fn(KeyOf(hwnd), type, &t, &b)) {
      if (WobIsTopLevelType(type)) {
        if (t == kClrDefault) t = kClrWindowText;
        if (b == kClrDefault) b = kClrWindow;
      }
      *text = t;
      *background = b;
      return ClrBrushOfBackground(b);
    }
  }
  *text = *background = kClrDefault;
  int slot = TypeSlot(type);
  WORD index = slot >= 0 && g.types.p ? GetWord(g.types.p, slot) : 0;
  HBRUSH brush;
  if (!index || !ClrColorEntry(index - 1, text, background, &brush)) return (HBRUSH)1;
  return brush;
}

// Answers real colours, not markers. The returned brush is 0 when there is none to use, and
// ClrBackgroundBrush then turns to the class brush. The tests run from the special classes down to
// the window's own entry, which ClrResolvePair completes.
HBRUSH ClrGetWindowColors(HWND hwnd, COLORREF* text, COLORREF* background) {
  COLORREF t, b;
  if (!text) text = &t;
  if (!background) background = &b;
  WORD type = WobGetObjType(hwnd);
  if (IsScrollBarClass(hwnd)) {
    *text = *background = GetSysColor(COLOR_SCROLLBAR);
    return 0;
  }
  if ((type == kObjPush || type == kObjOption) && !IsButtonWithOwnColors(hwnd, type)) {
    *background = GetSysColor(COLOR_BTNFACE);
    *text = GetSysColor(COLOR_BTNTEXT);
    HWND parent = GetParent(hwnd);
    // Only the brush comes from the parent: text and background stay the button's system colours,
    // while the passed nulls keep the parent's colours from overwriting them.
    return parent ? ClrGetWindowColors(parent, nullptr, nullptr) : 0;
  }
  if (!WobIsEngineWindow(hwnd)) {
    HWND parent = GetParent(hwnd);
    if (!(GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD) || !parent) {
      *background = GetSysColor(COLOR_WINDOW);
      *text = GetSysColor(COLOR_WINDOWTEXT);
      return 0;
    }
    // A child that is not an engine window shows its parent's colours. The climb ends at an engine
    // window or at one without WS_CHILD or a parent.
    return ClrGetWindowColors(parent, text, background);
  }
  DWORD tv, bv;
  HBRUSH brush = ClrGetWindowColorEntry(hwnd, &tv, &bv);
  // A table showing one row as a form is light grey, whatever its own background.
  if (type == kObjTable || type == kObjChildTable) {
    LRESULT view = SendMessage(hwnd, TGM_GETVIEW, 0, 0);
    if (view == TGV_FORM || view == TGV_FIELDS) {
      bv = RGB(192, 192, 192);
      brush = (HBRUSH)GetStockObject(LTGRAY_BRUSH);
    }
  }
  // A form child is resolved against its form, which supplies the type defaults' key, the 3D flag
  // and the inherited colours. Other windows are their own reference.
  BOOL formChild = WobIsFormChild(hwnd);
  return ClrResolvePair(formChild ? GetParent(hwnd) : hwnd, type, formChild, tv, bv, brush, text, background);
}

HBRUSH ClrResolvePair(HWND ref, WORD type, BOOL formChild, DWORD tv, DWORD bv, HBRUSH brush, COLORREF* text,
                      COLORREF* background) {
  // Text and background are filled separately, each from the type default first and then from the
  // form. A field with red text, no background and no type default keeps its red; on a 3D form it
  // gets white, on another form the form's background. The brush is changed wherever bv is, as the
  // two must match.
  if (tv == kClrDefault || bv == kClrDefault) {
    DWORD dt, db;
    HBRUSH dbrush = ClrGetTypeDefaultColors(ref, type, formChild, &dt, &db);
    DWORD it = kClrDefault, ib = kClrDefault;
    HBRUSH ibrush = (HBRUSH)1;
    // When the type sets both colours nothing can be left to inherit, so the form is not asked.
    if (dt != kClrDefault && db != kClrDefault) {
      it = dt, ib = db, ibrush = dbrush;
    } else if (formChild && ref) {
      COLORREF rt, rb;
      ibrush = ClrGetWindowColors(ref, &rt, &rb);
      it = rt, ib = rb;
      // A 0 from the form is turned into 1, the mark for no brush used up to the return, where it
      // becomes 0 again.
      if (!ibrush) ibrush = (HBRUSH)1;
    }
    if (tv == kClrDefault) tv = dt != kClrDefault ? dt : it;
    if (bv == kClrDefault) {
      if (db != kClrDefault) {
        bv = db, brush = dbrush;
      } else if (formChild && WobTestFormFlags(ref, WFF_3D) && IsWhiteUnder3d(type)) {
        bv = RGB(255, 255, 255), brush = (HBRUSH)GetStockObject(WHITE_BRUSH);
      } else {
        bv = ib, brush = ibrush;
      }
    }
  }
  BOOL formType = type == kObjForm || type == kObjDialog || type == kObjToolBar;
  // Only the marker kClrWindow turns grey on a 3D form; a white given as a plain RGB value stays
  // white.
  if (!formChild && formType && bv == kClrWindow && WobTestFormFlags(ref, WFF_3D)) {
    bv = RGB(192, 192, 192);
    brush = (HBRUSH)GetStockObject(LTGRAY_BRUSH);
  }
  *background = ClrResolveColor(bv, COLOR_WINDOW, 0);
  *text = ClrResolveColor(tv, COLOR_WINDOWTEXT, *background);
  return brush == 1 ? 0 : brush;
}

// Serves a child that is known by type and stored index rather than by a window. index counts from
// 1; 0 or one past the table is treated as no colours set.
HBRUSH ClrIndexColors(HWND form, WORD type, WORD index, COLORREF* text, COLORREF* background) {
  DWORD tv = kClrDefault, bv = kClrDefault;
  HBRUSH brush = (HBRUSH)1;
  if (!index || !ClrColorEntry(index - 1, &tv, &bv, &brush)) brush = (HBRUSH)1;
  return ClrResolvePair(form, type, TRUE, tv, bv, brush, text, background);
}

BOOL ClrSetTypeDefaultColors(WORD type, BOOL fChildType, DWORD text, DWORD background, BOOL fApply) {
  int slot = TypeSlot(type);
  if (slot < 0 || !g.types.p) return FALSE;
  // Top-level types are stored with the window markers in place of unset colours, so their index
  // is not 0 even when both arguments are kClrDefault.
  if (!WobIsChildType(type)) {
    if (text == kClrDefault) text = kClrWindowText;
    if (background == kClrDefault) background = kClrWindow;
  }
  WORD index = 0;
  if (text != kClrDefault || background != kClrDefault) {
    int i = ClrFindColorEntry(text, background, FALSE);
    if (i < 0) return FALSE;
    index = (WORD)(i + 1);
  }
  SetWord(g.types.p, slot, index);
  if (fApply)
    WalkEngineWindows(fChildType, [type](HWND w) {
      // Repainting is enough, because windows look up their type's colours when asked and keep no
      // copy of them.
      if (WobGetObjType(w) == type) InvalidateRect(w, nullptr, TRUE);
    });
  return TRUE;
}

// The brush origin is put at the client area's screen corner, less the scroll position for a form.
// A form at (100, 50) scrolled down by 30 gets (100, 20), so a pattern moves with the contents.
void ClrAlignBrush(HWND hwnd, HDC hdc, HBRUSH brush) {
  POINT org = {0, 0};
  ClientToScreen(hwnd, &org);
  if (WobGetObjType(hwnd) == kObjForm) {
    POINT scroll = {0, 0};
    if (WobGetScrollOrigin(hwnd, 1, &scroll)) {
      org.x -= scroll.x;
      org.y -= scroll.y;
    }
  }
  // UnrealizeObject makes GDI take up the new origin when the brush is next selected, so this must
  // run before the brush goes into hdc. Values 0 and 1 are no brushes.
  if (brush > 1) UnrealizeObject(brush);
  SetBrushOrg(hdc, org.x, org.y);
}

// Aligns before selecting, since the origin counts at selection. The previous object is returned
// so the caller can put it back.
HGDIOBJ ClrSelectAlignedBrush(HWND hwnd, HDC hdc, HBRUSH brush, BOOL fAlign) {
  if (fAlign && !WobIsComboListClass(hwnd) && !WobIsComboBoxClass(GetParent(hwnd))) ClrAlignBrush(hwnd, hdc, brush);
  return SelectObject(hdc, brush);
}

HBRUSH ClrTableColors(HWND hwnd, HDC hdc) {
  COLORREF t, b;
  HBRUSH brush = ClrGetWindowColors(hwnd, &t, &b);
  WORD type = WobGetObjType(hwnd);
  BOOL transparent = type == kObjRadio || type == kObjCheck || type == kObjGroup || type == kObjBkText;
  if (transparent) SetBkMode(hdc, TRANSPARENT);
  // These types let the parent's surface show through, so the pattern is aligned to the parent's
  // origin and continues without a seam.
  if (brush && (transparent || type == kObjFrame || type == kObjPicture))
    if (HWND parent = GetParent(hwnd)) ClrAlignBrush(parent, hdc, brush);
  if (brush) {
    SetBkColor(hdc, b);
    SetTextColor(hdc, t);
  }
  return brush;
}

HBRUSH ClrBackgroundBrush(HWND hwnd) {
  HBRUSH brush = ClrGetWindowColors(hwnd, nullptr, nullptr);
  if (!brush) {
    brush = (HBRUSH)GetClassWord(hwnd, GCW_HBRBACKGROUND);
    // A class may hold a system colour number plus one instead of a brush handle: 6 stands for
    // COLOR_WINDOW, which is 5. Such small values are changed into the real system brush.
    if (brush && brush <= COLOR_ENDCOLORS + 1) brush = UserGetSysColorBrush(brush - 1);
  }
  return brush;
}

BOOL ClrEraseBackground(HWND hwnd, HDC hdc) {
  HBRUSH brush = ClrBackgroundBrush(hwnd);
  if (!brush) return FALSE;
  RECT rc;
  GetClientRect(hwnd, &rc);
  ClrAlignBrush(hwnd, hdc, brush);
  FillRect(hdc, &rc, brush);
  return TRUE;
}

// ---- fonts ---------------------------------------------------------------------------------

HFONT ClrCreateFont(HDC hdc, const char* face, int points, WORD style) {
  LOGFONT lf = {};
  // A negative height asks GDI for the character height without internal leading, the same measure
  // ClrCompleteFontInfo converts back to points. Zero leaves the height to GDI.
  lf.lfHeight = points > 0 ? -(int)WobPointsToPixels(hdc, points) : 0;
  if (!(style & CFS_NOTGIVEN)) {
    lf.lfWeight = style & CFS_BOLD ? 700 : 0;
    lf.lfItalic = (style & CFS_ITALIC) != 0;
    lf.lfUnderline = (style & CFS_UNDERLINE) != 0;
    lf.lfStrikeOut = (style & CFS_STRIKEOUT) != 0;
  }
  CopyFace(lf.lfFaceName, face && *face ? face : g.displayFace);
  return CreateFontIndirect(&lf);
}

WORD ClrFontStyleFromLogFont(const LOGFONT* lf) {
  WORD s = 0;
  if (lf->lfItalic) s |= CFS_ITALIC;
  if (lf->lfWeight == 700) s |= CFS_BOLD;
  if (lf->lfUnderline) s |= CFS_UNDERLINE;
  if (lf->lfStrikeOut) s |= CFS_STRIKEOUT;
  return s;
}

int ClrFontEntryCount() {
  if (!g.fonts.p) return 0;
  int n = 0;
  while (GetWord(FontAt(n), kFeHandle)) n++;
  return n;
}

HFONT ClrFontEntryHandle(int index) {
  return index >= 0 && index < ClrFontEntryCount() ? GetWord(FontAt(index), kFeHandle) : 0;
}

// Finds or makes the entry for the resolved attributes (rFace, rSize, rStyle); the given ones are
// only stored with a new entry. Entries without fOwned have owner 0 and are shared by all windows,
// owned ones only within their form. Answers -1 when the table cannot grow or the font cannot be
// made.
int ClrFindFontEntry(HWND owner, BOOL fDescriptor, BOOL fOwned, const char* face, int size, WORD style,
                     const char* rFace, int rSize, WORD rStyle) {
  if (!g.fonts.p) return -1;
  if (!fOwned) owner = 0;
  int n = 0, free = -1;
  for (; GetWord(FontAt(n), kFeHandle); n++) {
    const BYTE* e = FontAt(n);
    WORD h = GetWord(e, kFeHandle);
    if (h == kFontFree) {
      if (free < 0) free = n;
      continue;
    }
    // Entries marked by ClrSetWindowFont are about to be deleted, so they must not be handed out
    // again.
    if (e[kFeRelease]) continue;
    if ((h == kFontDescriptor) != (fDescriptor != 0)) continue;
    if (FaceEquals((const char*)e + kFeRFace, rFace) && GetWord(e, kFeRSize) == (WORD)rSize &&
        GetWord(e, kFeRStyle) == rStyle && GetWord(e, kFeOwner) == owner)
      return n;
  }
  int at = free >= 0 ? free : n;
  // Room is secured before the font is created, so a failed growth leaves no font without an entry
  // to hold it.
  if (free < 0 && !g.fonts.Ensure((n + 1) * kClrFontEntrySize, 2 * kClrFontEntrySize, 10 * kClrFontEntrySize))
    return -1;
  HFONT font = kFontDescriptor;
  if (!fDescriptor) {
    font = ClrCreateFont(0, rFace, rSize, rStyle);
    if (!font) return -1;
  }
  BYTE* e = FontAt(at);
  memset(e, 0, kClrFontEntrySize);
  SetWord(e, kFeHandle, font);
  CopyFace((char*)e + kFeFace, face);
  SetWord(e, kFeSize, (WORD)size);
  SetWord(e, kFeStyle, style);
  CopyFace((char*)e + kFeRFace, rFace);
  SetWord(e, kFeRSize, (WORD)rSize);
  SetWord(e, kFeRStyle, rStyle);
  SetWord(e, kFeOwner, owner);
  return at;
}

// Answers what was asked for, with unset parts still unset, so that a caller can resolve them
// again against new defaults. A font not in the table gives an empty face, size 0 and
// CFS_NOTGIVEN.
BOOL ClrLookupFont(HFONT font, char* face, int* size, WORD* style) {
  face[0] = 0;
  *size = 0;
  *style = CFS_NOTGIVEN;
  if (!font || font <= kFontDescriptor || !g.fonts.p) return FALSE;
  for (int i = 0; GetWord(FontAt(i), kFeHandle); i++) {
    const BYTE* e = FontAt(i);
    if (GetWord(e, kFeHandle) != font) continue;
    CopyFace(face, (const char*)e + kFeFace);
    *size = (int16_t)GetWord(e, kFeSize);
    *style = GetWord(e, kFeStyle);
    return TRUE;
  }
  return FALSE;
}

BOOL ClrGetFontInfo(WORD key, WORD type, BOOL fChildType, char* face, int* size, WORD* style) {
  (void)fChildType;
  face[0] = 0;
  *size = 0;
  *style = CFS_NOTGIVEN;
  if (auto fn = FedHook<FH_DEFFONT>())
    if (fn(key, type, face, size, style)) return TRUE;
  int slot = TypeSlot(type);
  // The font index lies two bytes behind the colour index in the type's slot. With no default set
  // the outputs stay unset and the answer is still TRUE.
  WORD index = slot >= 0 && g.types.p ? GetWord(g.types.p, slot + 2) : 0;
  if (index && (int)index <= ClrFontEntryCount()) {
    const BYTE* e = FontAt(index - 1);
    CopyFace(face, (const char*)e + kFeFace);
    *size = (int16_t)GetWord(e, kFeSize);
    *style = GetWord(e, kFeStyle);
  }
  return TRUE;
}

namespace {
// Fills the unset attributes from the type's default font and, for a form child, the parent's.
void FillFontDefaults(WORD key, WORD type, BOOL fFormChild, char* face, int* size, WORD* style,
                      const char* pFace, int pSize, WORD pStyle) {
  // Each attribute is filled by itself: the window's own, then the type's default, then the
  // parent's. Given Arial with no size or style, a type default of size 10 only and a bold parent,
  // a form child ends up with Arial 10 bold.
  if (face[0] && *size && !(*style & CFS_NOTGIVEN)) return;
  char dFace[kClrFaceSize];
  int dSize;
  WORD dStyle;
  ClrGetFontInfo(key, type, fFormChild, dFace, &dSize, &dStyle);
  if (!face[0]) CopyFace(face, dFace);
  if (!*size) *size = dSize;
  if (*style & CFS_NOTGIVEN) *style = dStyle;
  if (!fFormChild) return;
  if (!face[0] && pFace) CopyFace(face, pFace);
  if (!*size) *size = pSize;
  if (*style & CFS_NOTGIVEN) *style = pStyle;
}
}  // namespace

HFONT ClrGetFont(HWND owner, WORD type, BOOL fFormChild, const char* face, int size, WORD style,
                 const char* pFace, int pSize, WORD pStyle) {
  char rFace[kClrFaceSize];
  CopyFace(rFace, face);
  int rSize = size;
  WORD rStyle = style;
  FillFontDefaults(KeyOf(owner), type, fFormChild, rFace, &rSize, &rStyle, pFace, pSize, pStyle);
  // With nothing set anywhere no font is made; the 0 goes out in WM_SETFONT and selects the
  // control's default font.
  if (!rFace[0] && !rSize && (rStyle & CFS_NOTGIVEN)) return 0;
  // Other style bits mean nothing once the style is not given. Dropping them lets equal requests
  // match the same table entry.
  if (rStyle & CFS_NOTGIVEN) rStyle = CFS_NOTGIVEN;
  int i = ClrFindFontEntry(owner, FALSE, fFormChild, face, size, style, rFace, rSize, rStyle);
  return i < 0 ? 0 : ClrFontEntryHandle(i);
}

HFONT ClrGetWindowFontInfo(HWND hwnd, char* face, int* size, WORD* style) {
  HFONT font = (HFONT)SendMessage(hwnd, WM_GETFONT, 0, 0);
  ClrLookupFont(font, face, size, style);
  return font;
}

void ClrCompleteFontInfo(HFONT font, char* face, int* size, WORD* style) {
  HDC ic = CreateIC("DISPLAY", 0, 0, 0);
  if (!ic) return;
  // With no font given, the context's default font is measured. Attributes already set are kept.
  HGDIOBJ old = font ? SelectObject(ic, font) : 0;
  if (!face[0]) GetTextFace(ic, kClrFaceSize, face);
  if (!*size) {
    TEXTMETRIC tm;
    GetTextMetrics(ic, &tm);
    *size = WobPixelsToPoints(ic, tm.tmHeight - tm.tmInternalLeading);
  }
  if (*style & CFS_NOTGIVEN) {
    LOGFONT lf = {};
    *style = font && GetObject(font, sizeof lf, &lf) ? ClrFontStyleFromLogFont(&lf) : 0;
  }
  if (old) SelectObject(ic, old);
  DeleteDC(ic);
}

HFONT ClrGetWindowFontInfoFull(HWND hwnd, char* face, int* size, WORD* style) {
  HFONT font = ClrGetWindowFontInfo(hwnd, face, size, style);
  ClrCompleteFontInfo(font, face, size, style);
  return font;
}

BOOL ClrSetFontWithParent(HWND hwnd, BOOL fFormChild, const char* face, int size, WORD style,
                          const char* pFace, int pSize, WORD pStyle, BOOL fRedraw, BOOL fRescale) {
  HWND owner = fFormChild ? GetParent(hwnd) : hwnd;
  HFONT font = ClrGetFont(owner, WobGetObjType(hwnd), fFormChild, face, size, style, pFace, pSize, pStyle);
  // The old character size has to be measured before WM_SETFONT replaces the font; the object is
  // rescaled only if the size differs.
  SIZE before = fRescale ? WobGetFontCharSize((HFONT)SendMessage(hwnd, WM_GETFONT, 0, 0)) : SIZE{};
  SendMessage(hwnd, WM_SETFONT, font, 0);
  if (fRescale) {
    SIZE after = WobGetFontCharSize(font);
    if (after.cx != before.cx || after.cy != before.cy) WobRescaleObject(hwnd, before, after);
  }
  if (fRedraw) InvalidateRect(hwnd, nullptr, TRUE);
  return TRUE;
}

BOOL ClrSetChildFont(HWND hwnd, const char* face, int size, WORD style, BOOL fRedraw, BOOL fRescale) {
  if (IsScrollBarClass(hwnd)) return FALSE;
  BOOL formChild = WobIsFormChild(hwnd);
  char pFace[kClrFaceSize] = "";
  int pSize = 0;
  WORD pStyle = CFS_NOTGIVEN;
  if (formChild) ClrGetWindowFontInfo(GetParent(hwnd), pFace, &pSize, &pStyle);
  return ClrSetFontWithParent(hwnd, formChild, face, size, style, pFace, pSize, pStyle, fRedraw, fRescale);
}

// Works in three passes whose order matters: mark the form's fonts, give each child a new one,
// then delete the marked ones. The children's given attributes are read from the marked entries,
// so these must live until all children and the statics have left them.
void ClrSetWindowFont(HWND form, HFONT font, BOOL fRedraw) {
  WobSetObjWord(form, WOW_FONT, font);
  if (!g.fonts.p) return;
  for (int i = 0; GetWord(FontAt(i), kFeHandle); i++)
    if (GetWord(FontAt(i), kFeOwner) == form && GetWord(FontAt(i), kFeHandle) != kFontFree) FontAt(i)[kFeRelease] = 1;
  for (HWND c = GetWindow(form, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    WORD type = WobGetObjType(c);
    if (type == kObjColumn || WobIsMdiClientClass(c) || WobIsComboListClass(c) || IsScrollBarClass(c)) continue;
    char face[kClrFaceSize];
    int size;
    WORD style;
    ClrGetWindowFontInfo(c, face, &size, &style);
    ClrSetChildFont(c, face, size, style, fRedraw, FALSE);
  }
  FedRefontStatics(form, fRedraw);
  for (int i = 0; GetWord(FontAt(i), kFeHandle); i++) {
    BYTE* e = FontAt(i);
    if (!e[kFeRelease]) continue;
    WORD h = GetWord(e, kFeHandle);
    if (h > kFontDescriptor) DeleteObject(h);
    // The slot is emptied rather than closed up, because type defaults refer to entries by index.
    // Clearing it also removes the owner and the release mark.
    memset(e, 0, kClrFontEntrySize);
    SetWord(e, kFeHandle, kFontFree);
  }
  if (fRedraw) InvalidateRect(form, nullptr, TRUE);
}

void ClrReleaseOwnedFonts(HWND form) {
  // Owner 0 marks the shared fonts, so a null form must be turned away or all of those would be
  // deleted.
  if (!g.fonts.p || !form) return;
  for (int i = 0; GetWord(FontAt(i), kFeHandle); i++) {
    BYTE* e = FontAt(i);
    WORD h = GetWord(e, kFeHandle);
    if (h == kFontFree || GetWord(e, kFeOwner) != form) continue;
    // The fonts are deleted at once without moving the children to others, so the form's windows
    // must be done with them before this call.
    if (h > kFontDescriptor) DeleteObject(h);
    memset(e, 0, kClrFontEntrySize);
    SetWord(e, kFeHandle, kFontFree);
  }
}

BOOL ClrSetTypeDefaultFont(WORD type, BOOL fChildType, const char* face, int size, WORD style, BOOL fRedraw) {
  int slot = TypeSlot(type);
  if (slot < 0 || !g.types.p) return FALSE;
  WORD index = 0;
  if ((face && *face) || size || !(style & CFS_NOTGIVEN)) {
    // A default is stored as a descriptor without a GDI font, since it is merged with each
    // window's own attributes before a font is made.
    int i = ClrFindFontEntry(0, TRUE, FALSE, face, size, style, face, size, style);
    if (i < 0) return FALSE;
    index = (WORD)(i + 1);
  }
  SetWord(g.types.p, slot + 2, index);
  WalkEngineWindows(fChildType, [type, fRedraw](HWND w) {
    if (WobGetObjType(w) != type) return;
    char f[kClrFaceSize];
    int s;
    WORD st;
    // Each window is set again from its given attributes, so those it left open take the new
    // default. The index must already be stored when this walk starts.
    ClrGetWindowFontInfo(w, f, &s, &st);
    ClrSetChildFont(w, f, s, st, fRedraw, FALSE);
  });
  return TRUE;
}

// ---- font lists ----------------------------------------------------------------------------

int ClrEnumFaceProc(const LOGFONT* lf, const TEXTMETRIC*, int, LPARAM data) {
  // data points to the caller's handle, because growing may change it. The block is a count word
  // (low 11 bits), then fixed-size names in lstrcmp order, then a zero byte. Returning 1 continues
  // the enumeration, 0 stops it.
  HGLOBAL* list = (HGLOBAL*)data;
  BYTE* p = (BYTE*)GlobalLock(*list);
  if (!p) return 0;
  WORD count = GetWord(p, 0) & 0x7FF;
  int at = 0;
  for (; at < count; at++) {
    int c = lstrcmp((const char*)p + 2 + at * kClrFaceSize, lf->lfFaceName);
    if (c == 0) {
      GlobalUnlock(*list);
      return 1;
    }
    if (c > 0) break;
  }
  GlobalUnlock(*list);
  if (count >= kClrMaxFaces) return 1;   // the count has 11 bits
  // Room for one more name and the terminating zero byte.
  HGLOBAL grown = GlobalReAlloc(*list, (DWORD)count * kClrFaceSize + 35, GMEM_MOVEABLE | GMEM_ZEROINIT);
  if (!grown) return 0;
  *list = grown;
  // The block may have moved, so the insert position is worked out again from at. Later names
  // shift up by one to keep the order.
  p = (BYTE*)GlobalLock(grown);
  BYTE* name = p + 2 + at * kClrFaceSize;
  memmove(name + kClrFaceSize, name, (size_t)(count - at) * kClrFaceSize);
  memset(name, 0, kClrFaceSize);
  memcpy(name, lf->lfFaceName, strnlen(lf->lfFaceName, kClrFaceSize - 1));
  SetWord(p, 0, (WORD)((GetWord(p, 0) & ~0x7FF) | (count + 1)));
  p[2 + (count + 1) * kClrFaceSize] = 0;
  GlobalUnlock(grown);
  return 1;
}

int ClrEnumSizeProc(const LOGFONT* lf, const TEXTMETRIC* tm, int fontType, LPARAM data) {
  ClrSizeEnum* e = (ClrSizeEnum*)data;
  if (!(fontType & RASTER_FONTTYPE)) {
    // One font that is not a raster font makes the whole list useless, since it can take any size;
    // ClrEnumFontSizes then answers the fixed list.
    e->fAllRaster = FALSE;
    return 1;
  }
  WORD points = (WORD)WobPixelsToPoints(e->hdc, tm->tmHeight - tm->tmInternalLeading);
  BYTE* p = (BYTE*)GlobalLock(*e->list);
  if (!p) return 0;
  WORD count = GetWord(p, 0);
  int at = 0;
  for (; at < count; at++) {
    // An entry is 52 bytes: the point size, then the packed LOGFONT. Sizes stay in rising order,
    // and of several fonts that come to the same point size the first is kept.
    WORD s = GetWord(p, 2 + at * 52);
    if (s == points) {
      GlobalUnlock(*e->list);
      return 1;
    }
    if (s > points) break;
  }
  GlobalUnlock(*e->list);
  HGLOBAL grown = GlobalReAlloc(*e->list, (DWORD)count * 52 + 54, GMEM_MOVEABLE | GMEM_ZEROINIT);
  if (!grown) return 0;
  *e->list = grown;
  p = (BYTE*)GlobalLock(grown);
  BYTE* entry = p + 2 + at * 52;
  memmove(entry + 52, entry, (size_t)(count - at) * 52);
  SetWord(entry, 0, points);
  GdiPackLogFont(lf, entry + 2);
  SetWord(p, 0, count + 1);
  GlobalUnlock(grown);
  return 1;
}

namespace {
// The information context of flag 1 (the display) or 2 (the default printer, through slot 31).
HDC ListContext(WORD flags) {
  if (flags & 1) return CreateIC("DISPLAY", 0, 0, 0);
  char driver[64], device[64], port[64];
  auto fn = FedHook<FH_PRINTERSTRINGS>();
  if (!fn || !fn(driver, sizeof driver, device, sizeof device, port, sizeof port)) return 0;
  return CreateIC(driver, device, port, 0);
}
// Frees an empty list.
HGLOBAL Nonempty(HGLOBAL list, WORD mask) {
  if (!list) return 0;
  BYTE* p = (BYTE*)GlobalLock(list);
  // mask selects the count bits, so other bits in a face list's first word do not make it look
  // filled.
  BOOL empty = !p || !(GetWord(p, 0) & mask);
  GlobalUnlock(list);
  if (empty) {
    GlobalFree(list);
    return 0;
  }
  return list;
}
}  // namespace

HGLOBAL ClrEnumFontFaces(WORD flags) {
  HDC ic = ListContext(flags);
  if (!ic) return 0;
  // Three bytes are an empty list: the count word and the closing zero byte. The list returned
  // belongs to the caller, who frees it.
  HGLOBAL list = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 3);
  if (list) EnumFonts(ic, nullptr, ClrEnumFaceProc, (LPARAM)&list);
  DeleteDC(ic);
  return Nonempty(list, 0x7FF);
}

HGLOBAL ClrDefaultFontSizes() {
  static const WORD kSizes[18] = {2, 4, 6, 8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 30, 36, 40, 48, 72};
  HGLOBAL list = WobGlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 990);
  BYTE* p = list ? (BYTE*)GlobalLock(list) : nullptr;
  // GlobalFree answers 0 on success, which serves as the failure result here.
  if (!p) return list ? GlobalFree(list) : 0;
  SetWord(p, 0, 18);
  // The 18 entries take 2 + 18 * 52 = 938 of the 990 bytes. Their LOGFONT parts stay zero, so only
  // the sizes can be used.
  for (int i = 0; i < 18; i++) SetWord(p, 2 + i * 52, kSizes[i]);
  GlobalUnlock(list);
  return list;
}

HGLOBAL ClrEnumFontSizes(WORD flags, const char* face) {
  HDC ic = ListContext(flags);
  if (!ic) return 0;
  HGLOBAL list = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 2);
  ClrSizeEnum e = {ic, &list, TRUE};
  if (list) EnumFonts(ic, face, ClrEnumSizeProc, (LPARAM)&e);
  DeleteDC(ic);
  if (!e.fAllRaster) {
    if (list) GlobalFree(list);
    return ClrDefaultFontSizes();
  }
  return Nonempty(list, 0xFFFF);
}

SIZE WobGetFormCharSize(HWND hwnd) {
  if (WobGetObjType(hwnd) != kObjForm) return SIZE{0, 0};
  SIZE s = WobGetFontCharSize(WobGetObjWord(hwnd, WOW_FONT));
  // The height is rounded down to an even number, 17 becoming 16.
  s.cy &= ~1;
  return s;
}

// ---- custom cursors ----------------------------------------------------------------------------

BOOL FedSetWindowCursor(HWND hwnd, HCURSOR cursor, int kind, BOOL fIcon) {
  static const struct {
    const char* prop;
    WORD owned, icon;
  } kKinds[3] = {{"FedWindowCursor", 1, 16}, {"FedDragDropCursor", 2, 32}, {"FedNoDropCursor", 4, 8}};
  if (kind < 1 || kind > 3) return FALSE;
  const auto& k = kKinds[kind - 1];
  HANDLE old = GetProp(hwnd, k.prop);
  if (!cursor && !old) return TRUE;
  WORD flags = GetProp(hwnd, "FedCursorFlags");
  // The handle is stored plus one, so a cleared cursor is kept as 1 and can be told from a
  // property that was not set. A reader has to subtract one.
  SetProp(hwnd, k.prop, (HANDLE)(cursor + 1));
  if (fIcon && cursor) flags |= k.icon;
  else flags &= ~k.icon;
  flags &= ~k.owned;   // callers do not hand over cursors: the window owns none
  SetProp(hwnd, "FedCursorFlags", flags);
  POINT pt;
  GetCursorPos(&pt);
  // Only the window's own cursor is shown at once, and only with the mouse over this window and
  // not captured; the drag cursors are just stored.
  if (kind == 1 && WindowFromPoint(pt) == hwnd && !GetCapture() && cursor) SetCursor(cursor);
  return TRUE;
}
