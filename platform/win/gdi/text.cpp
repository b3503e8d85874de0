// Formatted text: TabbedTextOut and its extent, DrawText with every DT_* format (word break,
// single line, alignment, vertical centring, tabs and tab stops, '&' prefixes, clipping,
// external leading, rectangle calculation) and GrayString. Built on ExtTextOut (font.cpp).

#include <algorithm>

#include "platform/win/gdi/gdiint.h"

namespace {

struct Tabs {
  int n;
  const int* stops;
  int origin;
  int defWidth;   // pixels between default stops
};

int NextTab(const Tabs& t, int x) { return GdiNextTabStop(x, t.n, t.stops, t.origin, t.defWidth); }

int Extent(HDC hdc, LPCSTR s, int n) {
  SIZE sz{0, 0};
  GetTextExtentPoint(hdc, s, n, &sz);
  return sz.cx;
}

// Draws (or only measures, fDraw false) text with tabs; returns the width.
int TabbedRun(HDC hdc, int x, int y, LPCSTR s, int n, const Tabs& tabs, bool fDraw,
              const RECT* clip, UINT eto) {
  int pos = x;
  int start = 0;
  int height = -1;   // the font's, read at the first tab that needs it
  bool opaque = GetBkMode(hdc) == OPAQUE;
  for (int i = 0; i <= n; i++) {
    if (i < n && s[i] != '\t') continue;
    int w = Extent(hdc, s + start, i - start);
    if (fDraw && i > start) ExtTextOut(hdc, pos, y, eto, clip, s + start, (UINT)(i - start), nullptr);
    pos += w;
    if (i < n) {
      int next = NextTab(tabs, pos);
      if (fDraw && opaque) {
        // The gap of a tab takes the background colour as the text does.
        if (height < 0) {
          TEXTMETRIC tm;
          GetTextMetrics(hdc, &tm);
          height = tm.tmHeight;
        }
        RECT gap{pos, y, next, y + height};
        ExtTextOut(hdc, pos, y, ETO_OPAQUE | eto, &gap, "", 0, nullptr);
      }
      pos = next;
    }
    start = i + 1;
  }
  return pos - x;
}

struct Line {
  int start, len;
};

}  // namespace

// The position of the next tab stop after x (logical units, relative to the DC).
int GdiNextTabStop(int x, int nTabs, const int* pTabs, int origin, int defWidth) {
  if (nTabs <= 1 || !pTabs) {
    int w = nTabs == 1 && pTabs && pTabs[0] > 0 ? pTabs[0] : defWidth;
    if (w <= 0) return x + 1;
    int rel = x - origin;
    return origin + (rel / w + 1) * w;
  }
  for (int i = 0; i < nTabs; i++)
    if (origin + pTabs[i] > x) return origin + pTabs[i];
  // Past the last stop: default stops beyond it.
  int w = defWidth > 0 ? defWidth : 1;
  int last = origin + pTabs[nTabs - 1];
  return last + ((x - last) / w + 1) * w;
}

LONG TabbedTextOut(HDC hdc, int x, int y, LPCSTR s, int cb, int nTabs, const int* pTabs, int origin) {
  if (!DcGet(hdc) || (!s && cb > 0)) return 0;
  if (cb < 0) cb = (int)strlen(s);
  TEXTMETRIC tm;
  GetTextMetrics(hdc, &tm);
  Tabs t{nTabs, pTabs, origin, 8 * tm.tmAveCharWidth};
  UINT align = GetTextAlign(hdc);
  bool updateCP = align & TA_UPDATECP;
  if (updateCP) {
    DWORD cp = GetCurrentPosition(hdc);
    x = (SHORT)LOWORD(cp);
    y = (SHORT)HIWORD(cp);
    SetTextAlign(hdc, align & ~TA_UPDATECP);
  }
  int w = TabbedRun(hdc, x, y, s, cb, t, true, nullptr, 0);
  if (updateCP) {
    SetTextAlign(hdc, align);
    MoveTo(hdc, x + w, y);
  }
  return (LONG)MAKELONG((WORD)w, (WORD)tm.tmHeight);
}

DWORD GetTabbedTextExtent(HDC hdc, LPCSTR s, int cb, int nTabs, const int* pTabs) {
  if (!DcGet(hdc) || (!s && cb > 0)) return 0;
  if (cb < 0) cb = (int)strlen(s);
  TEXTMETRIC tm;
  GetTextMetrics(hdc, &tm);
  Tabs t{nTabs, pTabs, 0, 8 * tm.tmAveCharWidth};
  int w = TabbedRun(hdc, 0, 0, s, cb, t, false, nullptr, 0);
  return MAKELONG((WORD)w, (WORD)tm.tmHeight);
}

int DrawText(HDC hdc, LPCSTR lpsz, int cb, RECT* lprc, UINT fmt) {
  GdiDC* dc = DcGet(hdc);
  if (!dc || !lprc || (!lpsz && cb != 0)) return 0;
  if (cb < 0) cb = (int)strlen(lpsz);
  int tabChars = 8;
  if (fmt & DT_TABSTOP) {
    // The high byte is the number of characters per tab stop and no longer holds flags.
    tabChars = (fmt >> 8) & 0xFF;
    fmt &= 0xFF;
  }
  TEXTMETRIC tm;
  GetTextMetrics(hdc, &tm);
  int lineH = tm.tmHeight + ((fmt & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);
  // Strip the prefixes: '&' underlines the next character, "&&" is one '&'.
  std::string text;
  std::vector<int> underline;   // indexes into text
  for (int i = 0; i < cb; i++) {
    char c = lpsz[i];
    if (!(fmt & DT_NOPREFIX) && c == '&') {
      if (i + 1 < cb && lpsz[i + 1] == '&') {
        text += '&';
        i++;
        continue;
      }
      if (i + 1 < cb) underline.push_back((int)text.size());
      continue;
    }
    text += c;
  }
  Tabs tabs{0, nullptr, 0, tabChars * tm.tmAveCharWidth};
  bool expand = (fmt & DT_EXPANDTABS) != 0;
  auto width = [&](int start, int len) {
    if (expand) {
      tabs.origin = 0;
      return TabbedRun(hdc, 0, 0, text.data() + start, len, tabs, false, nullptr, 0);
    }
    return Extent(hdc, text.data() + start, len);
  };
  int maxW = lprc->right - lprc->left;
  // Break into lines.
  std::vector<Line> lines;
  int n = (int)text.size();
  if (fmt & DT_SINGLELINE) {
    lines.push_back({0, n});
  } else {
    int i = 0;
    while (i <= n) {
      int end = i;
      while (end < n && text[end] != '\r' && text[end] != '\n') end++;
      // One source line [i, end): wrap it at spaces when asked.
      if (fmt & DT_WORDBREAK) {
        int p = i;
        do {
          int lineEnd = p, k = p;
          while (k < end) {
            int w0 = k;
            while (w0 < end && text[w0] == ' ') w0++;
            int w1 = w0;
            while (w1 < end && text[w1] != ' ') w1++;
            if (w1 == w0) { k = w1; break; }
            if (lineEnd > p && width(p, w1 - p) > maxW) break;
            lineEnd = w1;
            k = w1;
          }
          if (lineEnd == p) lineEnd = k;
          lines.push_back({p, lineEnd - p});
          p = lineEnd;
          while (p < end && text[p] == ' ') p++;
        } while (p < end);
      } else {
        lines.push_back({i, end - i});
      }
      if (end >= n) break;
      i = end + ((text[end] == '\r' && end + 1 < n && text[end + 1] == '\n') ? 2 : 1);
      if (i > n) break;
    }
  }
  int totalH = lineH * (int)lines.size();
  if (fmt & DT_CALCRECT) {
    int w = 0;
    for (const Line& l : lines) w = std::max(w, width(l.start, l.len));
    lprc->right = lprc->left + w;
    lprc->bottom = lprc->top + totalH;
    return totalH;
  }
  int y = lprc->top;
  if (fmt & DT_SINGLELINE) {
    if (fmt & DT_VCENTER) y = lprc->top + (lprc->bottom - lprc->top - lineH) / 2;
    else if (fmt & DT_BOTTOM) y = lprc->bottom - lineH;
  }
  UINT eto = (fmt & DT_NOCLIP) ? 0 : ETO_CLIPPED;
  const RECT* clip = (fmt & DT_NOCLIP) ? nullptr : lprc;
  UINT oldAlign = SetTextAlign(hdc, TA_LEFT | TA_TOP);
  int underPos, underThick, sp, st;
  FontLines(DcFontFace(dc), &underPos, &underThick, &sp, &st);
  for (const Line& l : lines) {
    int w = width(l.start, l.len);
    int x = lprc->left;
    if (fmt & DT_CENTER) x = lprc->left + (maxW - w) / 2;
    else if (fmt & DT_RIGHT) x = lprc->right - w;
    if (expand) {
      tabs.origin = x;
      TabbedRun(hdc, x, y, text.data() + l.start, l.len, tabs, true, clip, eto);
    } else if (l.len > 0) {
      ExtTextOut(hdc, x, y, eto, clip, text.data() + l.start, (UINT)l.len, nullptr);
    }
    for (int u : underline) {
      if (u < l.start || u >= l.start + l.len) continue;
      int ux = x + width(l.start, u - l.start);
      int uw = width(u, 1);
      RECT rc{ux, y + tm.tmAscent + underPos, ux + uw, y + tm.tmAscent + underPos + underThick};
      if (clip) {
        rc.left = std::max(rc.left, clip->left);
        rc.right = std::min(rc.right, clip->right);
        rc.top = std::max(rc.top, clip->top);
        rc.bottom = std::min(rc.bottom, clip->bottom);
      }
      if (rc.left < rc.right && rc.top < rc.bottom) {
        // The underline takes the text colour, whatever the background mode.
        GdiPattern pat;
        uint32_t pix = PixFromCr(DcResolve(dc, dc->st.crText));
        PatSolid(&pat, DcSurface(dc).mono ? MonoOf(pix) : pix);
        DcLPtoSurface(dc, &rc);
        RasterRect(dc, rc.left, rc.top, rc.right, rc.bottom, 0xF0, &pat, nullptr, 0);
      }
    }
    y += lineH;
  }
  SetTextAlign(hdc, oldAlign);
  return totalH;
}

BOOL GrayString(HDC hdc, HBRUSH hbr, GRAYSTRINGPROC proc, LPARAM lpData, int cb, int x, int y,
                int cx, int cy) {
  GdiDC* dc = DcGet(hdc);
  if (!dc) return FALSE;
  LPCSTR text = (LPCSTR)lpData;
  if (!proc) {
    if (!text) return FALSE;
    if (cb <= 0) cb = (int)strlen(text);
  }
  if ((cx == 0 || cy == 0) && !proc) {
    SIZE sz;
    GetTextExtentPoint(hdc, text, cb, &sz);
    if (cx == 0) cx = sz.cx;
    if (cy == 0) cy = sz.cy;
  }
  if (cx <= 0 || cy <= 0) return TRUE;
  // The text in black on white in a monochrome bitmap, then every other black pixel painted
  // with the graying brush (the text colour when there is none).
  HBITMAP bm = CreateBitmap(cx, cy, 1, 1, nullptr);
  if (!bm) return FALSE;
  HDC mem = CreateCompatibleDC(hdc);
  HBITMAP oldBm = (HBITMAP)SelectObject(mem, bm);
  PatBlt(mem, 0, 0, cx, cy, WHITENESS);
  SelectObject(mem, dc->st.hfont);
  SetTextColor(mem, RGB(0, 0, 0));
  SetBkMode(mem, TRANSPARENT);
  BOOL ok = proc ? proc(mem, lpData, cb) : TextOut(mem, 0, 0, text, cb);
  if (ok) {
    GdiPattern pat;
    bool have = hbr && PatFromBrush(dc, hbr, &pat);
    if (!have) {
      uint32_t pix = PixFromCr(DcResolve(dc, dc->st.crText));
      PatSolid(&pat, DcSurface(dc).mono ? MonoOf(pix) : pix);
    }
    GdiObject* b = GdiGet(bm, OBJ_BITMAP);
    int sx = DcX(dc, x), sy = DcY(dc, y);
    std::vector<GdiSpan> spans;
    for (int j = 0; j < cy; j++)
      for (int i = 0; i < cx; i++)
        if (b->bm.px[(size_t)j * cx + i] == 0 && ((sx + i + sy + j) & 1) == 0)
          spans.push_back({sy + j, sx + i, sx + i + 1});
    RasterSpans(dc, spans, 0xF0, &pat);
  }
  SelectObject(mem, oldBm);
  DeleteDC(mem);
  DeleteObject(bm);
  return ok;
}
