// Palettes of top-level objects: the default (shared) palette, palette owners and their object
// words, the choice of an owner's palette among its pictures and picture buttons, the
// foreground palette, realising, the demands of pictures and the palette messages of owners.
// Owns the shared palette. Pictures (picture.cpp) post demands through FedPaletteNotify; the
// top-level procedures (procs.cpp) pass the palette messages to FedPaletteMessage.
#include "fed/realize.h"

#include <vector>

#include "fed/picture.h"
#include "platform/win/gdi/gdi.h"
#include "platform/win/user/user.h"

namespace {

// Made by FedPaletteStartup and deleted only by FedPaletteShutdown. Owners get copies of it, so
// WobDeletePalette on an owner leaves this handle alone.
HPALETTE g_shared;

// Builds the LOGPALETTE as raw bytes: a version word, a count word, then four bytes an entry. The
// 263 default entries take 4 + 1052 = 1056 bytes.
HPALETTE MakePalette(const std::vector<PALETTEENTRY>& entries) {
  std::vector<BYTE> lp(4 + 4 * entries.size());
  SetWord(lp.data(), 0, 0x300);
  SetWord(lp.data(), 2, (WORD)entries.size());
  for (size_t i = 0; i < entries.size(); i++) {
    BYTE* e = lp.data() + 4 + 4 * i;
    e[0] = entries[i].peRed;
    e[1] = entries[i].peGreen;
    e[2] = entries[i].peBlue;
    e[3] = entries[i].peFlags;
  }
  return CreatePalette((const LOGPALETTE*)lp.data());
}

// A new palette of the 256 entries of another.
HPALETTE CopyPalette(HPALETTE p) {
  // The result has 256 entries whatever the source holds: a shorter palette is filled up with
  // black, and the 263 entries of the shared one lose the last seven of the cube.
  std::vector<PALETTEENTRY> e(256, PALETTEENTRY{0, 0, 0, 0});
  GetPaletteEntries(p, 0, 256, e.data());
  return MakePalette(e);
}

// Looks at the topmost child only, so a tool bar lower in the z-order is not found.
HWND ToolBarOf(HWND hwnd) {
  HWND c = GetWindow(hwnd, GW_CHILD);
  return c && WobGetObjType(c) == kObjToolBar ? c : 0;
}

HWND ClientPaneOf(HWND frame) {
  // The first client pane decides: when it is not of a form class the answer is 0, and later
  // siblings are not tried.
  for (HWND c = GetWindow(frame, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (WobIsClientPane(c)) return WobIsFormClass(c) ? c : 0;
  return 0;
}

// The containers an owner takes palettes from, in the order they are searched.
int Containers(HWND owner, HWND* out) {
  // At most three entries are written (an MDI frame's tool bar, its active child's tool bar and
  // the child itself), so the callers' arrays of four suffice.
  int n = 0;
  WORD t = WobGetObjType(owner);
  if (HWND tb = ToolBarOf(owner)) out[n++] = tb;
  if (t == kObjMdi) {
    if (HWND child = WobGetActiveMdiChild(owner)) {
      if (HWND tb = ToolBarOf(child)) out[n++] = tb;
      out[n++] = child;
    }
  } else if (t == kObjAccFrame) {
    if (HWND pane = ClientPaneOf(owner)) out[n++] = pane;
  } else {
    out[n++] = owner;
  }
  return n;
}

// The palette a source gives (*fCopy: the caller deletes it).
HPALETTE SourcePalette(HWND source, BOOL* fCopy) {
  WORD copy = 0;
  HPALETTE p = (HPALETTE)SendMessage(source, PCM_GETPALETTE, 0, (LPARAM)&copy);
  *fCopy = copy != 0;
  return p;
}

void RepaintSources(HWND owner) {
  // Asked before the redraw messages, which may themselves invalidate. An owner that already had
  // an update region is left to its coming WM_PAINT; otherwise the repainting is done at once.
  BOOL hadUpdate = GetUpdateRect(owner, nullptr, FALSE);
  HWND containers[4];
  int n = Containers(owner, containers);
  for (int i = 0; i < n; i++)
    for (HWND c = GetWindow(containers[i], GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
      if (FedIsPaletteSource(c)) {
        SendMessage(c, PCM_RELEASEBITMAP, 0, 0);
        SendMessage(c, PCM_REDRAW, 0, 0);
      }
  if (!hadUpdate) UpdateWindow(owner);
}

HPALETTE RealizeOn(HWND hwnd, HPALETTE palette, BOOL fBackground, UINT* changed) {
  HDC dc = GetDC(hwnd);
  HPALETTE old = SelectPalette(dc, palette, fBackground);
  UINT n = RealizePalette(dc);
  if (changed) *changed = n;
  // The old palette goes back before the DC is released, so the caller can later delete its
  // palette without it being selected here. The colours already realised stay in the system
  // palette.
  SelectPalette(dc, old, TRUE);
  ReleaseDC(hwnd, dc);
  return palette;
}

}  // namespace

BOOL FedPalettesOn() {
  HDC dc = GetDC(0);
  // Both factors are needed: a 16-colour display may report 1 bit on 4 planes (4, off), a
  // 256-colour one 8 bits on 1 plane (8, on).
  int bits = GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES);
  ReleaseDC(0, dc);
  return bits > 4;
}

HPALETTE ClrMakeDefaultPalette() {
  static const BYTE kPure[7][3] = {{255, 255, 255}, {0, 255, 255}, {255, 0, 255}, {0, 0, 255},
                                   {255, 255, 0},   {0, 255, 0},   {255, 0, 0}};
  std::vector<PALETTEENTRY> e;
  for (const BYTE* c : kPure) e.push_back({c[0], c[1], c[2], 0});
  // Red changes fastest, then green, then blue: i = 77 gives 160, 32, 64. The cube ends at 224,
  // 224, 192, so full white comes only from the pure colours, which stand first and so survive a
  // cut to 256 entries.
  for (int i = 0; i < 256; i++) e.push_back({(BYTE)(32 * (i % 8)), (BYTE)(32 * (i / 8 % 8)), (BYTE)(64 * (i / 64)), 0});
  return MakePalette(e);
}

HPALETTE FedSharedPalette() { return g_shared; }
void FedPaletteStartup() {
  if (!g_shared) g_shared = ClrMakeDefaultPalette();
  PicEnableMaskCache();
}
void FedPaletteShutdown() {
  if (g_shared) DeleteObject(g_shared);
  g_shared = 0;
  PicFreeMaskCache();
}

// ---- owners ----------------------------------------------------------------------------------

HWND WobGetPaletteOwner(HWND hwnd) {
  // The walk begins with the window itself. GetParent also gives the owner window of a popup, so
  // the search can go on beyond a top-level window.
  for (HWND w = hwnd; w; w = GetParent(w))
    if (WobIsPaletteOwner(w)) return w;
  return 0;
}
HPALETTE WobGetOwnPalette(HWND hwnd) {
  if (!WobIsPaletteOwner(hwnd) || WobGetObjType(hwnd) == kObjTable) return 0;
  return WobGetObjWord(hwnd, WOW_PALETTE);
}
HPALETTE WobGetPalette(HWND hwnd) { return WobGetOwnPalette(WobGetPaletteOwner(hwnd)); }
// Only writes the word. The palette stored before is not deleted, so a caller replacing one must
// delete it first.
void WobSetPalette(HWND hwnd, HPALETTE palette) { WobSetObjWord(hwnd, WOW_PALETTE, palette); }
void WobDeletePalette(HWND hwnd) {
  HWND owner = WobGetPaletteOwner(hwnd);
  if (HPALETTE p = WobGetOwnPalette(owner)) {
    // Both words may hold the same handle; the foreground word is cleared too, or it would keep
    // naming a deleted palette.
    if (WobGetObjWord(owner, WOW_FOREPALETTE) == p) WobSetObjWord(owner, WOW_FOREPALETTE, 0);
    DeleteObject(p);
    WobSetObjWord(owner, WOW_PALETTE, 0);
  }
}
HPALETTE WobSelectPalette(HWND hwnd, HDC hdc) {
  HPALETTE p = WobGetPalette(hwnd);
  return p ? SelectPalette(hdc, p, FALSE) : 0;
}

// ---- choosing and realising --------------------------------------------------------------

BOOL FedIsPaletteSource(HWND hwnd) { return WobHoldsPicture(hwnd); }

// A single source is chosen whatever its type, and *source names it even if it gives no palette.
// With two or more, only pictures can win, a later container's picture replaces an earlier one's,
// and without any the shared palette is taken with the owner itself as source.
HPALETTE FedChoosePalette(HWND owner, HWND* source, BOOL fCopy) {
  *source = 0;
  HWND containers[4];
  int n = Containers(owner, containers);
  // Count the sources, stopping at two; the owner's own children from the top down.
  int count = 0;
  HWND only = 0;
  for (int i = 0; i < n && count < 2; i++) {
    if (containers[i] == owner && WobGetObjType(owner) != kObjForm && WobGetObjType(owner) != kObjDialog) continue;
    for (HWND c = GetWindow(containers[i], GW_CHILD); c && count < 2; c = GetWindow(c, GW_HWNDNEXT))
      if (FedIsPaletteSource(c)) {
        count++;
        only = c;
      }
  }
  HPALETTE chosen = 0;
  BOOL copy = FALSE;
  if (count == 1) {
    chosen = SourcePalette(only, &copy);
    *source = only;
  } else if (count >= 2) {
    for (int i = 0; i < n; i++) {
      HWND first = GetWindow(containers[i], GW_CHILD);
      HWND c = first ? GetWindow(first, GW_HWNDLAST) : 0;
      // From the bottom of the z-order up. The first source that gives a palette ends the search
      // of this container, even when it is a picture button and so is not chosen.
      for (; c; c = GetWindow(c, GW_HWNDPREV)) {
        if (!FedIsPaletteSource(c)) continue;
        BOOL cp = FALSE;
        HPALETTE p = SourcePalette(c, &cp);
        if (!p) continue;
        if (WobGetObjType(c) == kObjPicture) {
          if (chosen && copy) DeleteObject(chosen);
          chosen = p;
          copy = cp;
          *source = c;
        } else if (cp) {
          DeleteObject(p);
        }
        break;
      }
    }
    if (!chosen) {
      chosen = g_shared;
      copy = FALSE;
      *source = owner;
    }
  }
  if (!chosen) return 0;
  // The handle returned here may already be deleted, so it must not be selected into a DC.
  if (!fCopy) {
    if (copy) DeleteObject(chosen);
    return chosen;   // only the choice's identity is of use to the caller
  }
  // Even the shared palette is copied, so that the caller can delete the result in every case.
  HPALETTE own = CopyPalette(chosen);
  if (copy) DeleteObject(chosen);
  return own;
}

HPALETTE FedMakeForegroundPalette(HWND hwnd, HPALETTE chosen) {
  HDC dc = GetDC(hwnd);
  HPALETTE old = SelectPalette(dc, chosen, FALSE);
  RealizePalette(dc);
  // Realised as a background palette, the shared colours take what room the chosen palette leaves
  // without displacing it. The system palette read back below therefore holds both. The chosen
  // palette remains the caller's to delete.
  if (g_shared && g_shared != chosen) {
    SelectPalette(dc, g_shared, TRUE);
    RealizePalette(dc);
  }
  // The nearest system colours of the indexes 0-255.
  std::vector<PALETTEENTRY> e(256, PALETTEENTRY{0, 0, 0, 0});
  GetSystemPaletteEntries(dc, 0, 256, e.data());
  for (PALETTEENTRY& p : e) p.peFlags = 0;
  SelectPalette(dc, old, TRUE);
  ReleaseDC(hwnd, dc);
  return MakePalette(e);
}

namespace {
// Realising an owner's palette; the sources are repainted unless the owner is painting now.
void RealizeOwner(HWND owner, BOOL fRepaint) {
  if (!owner || !FedPalettesOn()) return;
  WobDeletePalette(owner);
  HWND source = 0;
  HPALETTE palette = FedChoosePalette(owner, &source, TRUE);
  WobSetObjWord(owner, WOW_PALSOURCE, source);
  if (palette) {
    // An inactive owner keeps the plain copy and a foreground word of 0, which makes
    // FedPaletteMessage build the foreground palette on activation. When the source is the owner
    // itself, the copy of the shared palette serves directly.
    if (GetActiveWindow() != owner) {
      WobSetObjWord(owner, WOW_FOREPALETTE, 0);
    } else if (source == owner) {
      WobSetObjWord(owner, WOW_FOREPALETTE, palette);
    } else {
      HPALETTE fore = FedMakeForegroundPalette(owner, palette);
      DeleteObject(palette);
      palette = fore;
      WobSetObjWord(owner, WOW_FOREPALETTE, palette);
    }
  }
  WobSetPalette(owner, palette);
  if (palette && IsWindowVisible(owner)) {
    RealizeOn(owner, palette, FALSE, nullptr);
    if (fRepaint) RepaintSources(owner);
  }
  WobSetObjWord(owner, WOW_PALCOUNT, 0);
}
}  // namespace

void FedRealizePalettes(HWND owner) { RealizeOwner(owner, TRUE); }

void FedPaletteNotify(HWND hwnd, int code) {
  HWND owner = hwnd ? WobGetPaletteOwner(hwnd) : 0;
  if (!owner || !FedPalettesOn()) return;
  HWND stored = WobGetObjWord(owner, WOW_PALSOURCE), source = 0;
  switch (code) {
    case 1:
    case 4:
      FedChoosePalette(owner, &source, FALSE);
      // A demand is posted when the sender is the chosen source, as its contents may have changed,
      // or when the choice differs from the source stored at the last realising.
      if ((source == hwnd && hwnd != owner) || source != stored) PostMessage(owner, FPM_PALETTEDEMAND, code, 0);
      break;
    case 3: {
      FedChoosePalette(owner, &source, FALSE);
      if (source != stored) {
        PostMessage(owner, FPM_PALETTEDEMAND, 3, 0);
        break;
      }
      BOOL two = FALSE, four = FALSE;
      MSG m;
      // With the choice unchanged, queued demands 1 and 3 are dropped and repeated ones merged: 1,
      // 2, 2, 4 becomes 2, 4. They are posted again only after the loop, which would otherwise
      // keep finding them.
      while (PeekMessage(&m, owner, FPM_PALETTEDEMAND, FPM_PALETTEDEMAND, PM_REMOVE | PM_NOYIELD)) {
        two |= m.wParam == 2;
        four |= m.wParam == 4;
      }
      if (two) PostMessage(owner, FPM_PALETTEDEMAND, 2, 0);
      if (four) PostMessage(owner, FPM_PALETTEDEMAND, 4, 0);
      break;
    }
    case 2:
      if (hwnd == stored) PostMessage(owner, FPM_PALETTEDEMAND, 2, 0);
      break;
  }
}

BOOL FedPaletteMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM, LRESULT* result) {
  if (msg == FPM_PALETTEDEMAND) {
    FedRealizePalettes(hwnd);
    *result = 0;
    return TRUE;
  }
  if (msg != WM_ACTIVATE && msg != WM_MDIACTIVATE && msg != WM_QUERYNEWPALETTE && msg != WM_PALETTECHANGED)
    return FALSE;
  if (!FedPalettesOn()) return FALSE;
  // A table keeps its count in another word than the other owners; the same word must be used for
  // reading here and for writing back at the end.
  int countWord = WobGetObjType(hwnd) == kObjTable ? (int)WOW_FONT : (int)WOW_PALCOUNT;
  WORD count = WobGetObjWord(hwnd, countWord);
  BOOL answered = FALSE;
  switch (msg) {
    case WM_MDIACTIVATE:
      if (wParam) {   // the child being activated
        HWND source = 0;
        FedChoosePalette(WobGetPaletteOwner(hwnd), &source, FALSE);
        if (source) FedPaletteNotify(source, 3);
      }
      break;
    case WM_PALETTECHANGED: {
      HWND changer = (HWND)wParam;
      HWND owner = WobGetPaletteOwner(hwnd);
      HPALETTE p = WobGetOwnPalette(owner);
      // A change made by this window or its children is ignored; answering it by realising again
      // could set off an endless round of these messages.
      if (changer == hwnd || IsChild(hwnd, changer) || !p || !IsWindowVisible(hwnd)) break;
      UINT changed = 0;
      RealizeOn(hwnd, p, TRUE, &changed);
      if (changed) {
        RepaintSources(owner);
        count = 0;
      }
      break;
    }
    case WM_QUERYNEWPALETTE:
    case WM_ACTIVATE: {
      if (msg == WM_ACTIVATE && LOWORD(wParam) == WA_INACTIVE) break;
      HPALETTE p = WobGetOwnPalette(hwnd);
      if (!p) break;
      // A foreground word of 0 means the palette was chosen while the owner was inactive. The
      // foreground palette is made now and replaces the plain copy, unless that came from the
      // shared palette.
      if (!WobGetObjWord(hwnd, WOW_FOREPALETTE)) {
        HWND source = WobGetObjWord(hwnd, WOW_PALSOURCE);
        if (source != hwnd) {
          HPALETTE fore = FedMakeForegroundPalette(hwnd, p);
          DeleteObject(p);
          p = fore;
          WobSetPalette(hwnd, p);
        }
        WobSetObjWord(hwnd, WOW_FOREPALETTE, p);
      }
      UINT changed = 0;
      RealizeOn(hwnd, p, FALSE, &changed);
      // A count left in the word forces a repaint even if no colour changed. WM_ACTIVATE is
      // handled here but never reported as answered.
      if (changed || count) {
        if (IsWindowVisible(hwnd)) RepaintSources(hwnd);
        count = 0;
        if (msg == WM_QUERYNEWPALETTE) {
          *result = TRUE;
          answered = TRUE;
        }
      } else if (msg == WM_QUERYNEWPALETTE) {
        *result = 0;
        answered = TRUE;
      }
      break;
    }
  }
  WobSetObjWord(hwnd, countWord, count);
  return answered;
}

void FedSendQueuedPaletteDemand(HWND form) {
  HWND owner = WobGetPaletteOwner(form);
  MSG m;
  // Carried out at once without repainting: the painting under way shows the new palette.
  if (owner && PeekMessage(&m, owner, FPM_PALETTEDEMAND, FPM_PALETTEDEMAND, PM_REMOVE | PM_NOYIELD)) {
    // Further queued demands are removed too, as one realising covers them all.
    while (PeekMessage(&m, owner, FPM_PALETTEDEMAND, FPM_PALETTEDEMAND, PM_REMOVE | PM_NOYIELD)) {
    }
    RealizeOwner(owner, FALSE);
  }
}

void WobPaintIconic(HWND hwnd, HDC hdc) {
  HPALETTE old = WobSelectPalette(hwnd, hdc);
  if (old) RealizePalette(hdc);
  DefWindowProc(hwnd, WM_ICONERASEBKGND, (WPARAM)hdc, 0);
  if (HICON icon = WobGetWindowIcon(hwnd)) DrawIcon(hdc, 0, 0, icon);
  // When the window has no palette, old is 0 and the DC's palette was never touched.
  if (old) SelectPalette(hdc, old, TRUE);
}
