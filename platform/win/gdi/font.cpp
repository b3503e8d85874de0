// Fonts through FreeType: the face map (Windows face names to the Liberation faces), logical
// fonts realised at a pixel size (cell or character height in device pixels; stock and default
// sizes at 96 pixels per inch, scaled for the printer), monochrome glyph bitmaps cached per
// realised font, TEXTMETRIC, text extents, EnumFonts, GetTextFace, and TextOut/ExtTextOut. Text is Windows-1252; bytes map to Unicode for glyph lookup.

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <map>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H

#include "platform/win/kernel/kernel.h"
#include "platform/win/gdi/gdiint.h"

namespace {

// These values are the first index into kFiles and the face tables, so their order must match the
// rows there.
enum { famSans = 0, famSerif = 1, famMono = 2 };

// One face name offered to programs and the family that really draws it. Several names share a
// family and differ just in what is reported for them.
struct FaceName {
  const char* name;
  int family;
  bool bold;          // the face is always bold (System)
  BYTE pitchFamily;
};

// The faces the system knows, in EnumFonts order.
const FaceName kFaces[] = {
    {"Arial", famSans, false, VARIABLE_PITCH | FF_SWISS},
    {"Courier", famMono, false, FIXED_PITCH | FF_MODERN},
    {"Courier New", famMono, false, FIXED_PITCH | FF_MODERN},
    {"Helv", famSans, false, VARIABLE_PITCH | FF_SWISS},
    {"MS Sans Serif", famSans, false, VARIABLE_PITCH | FF_SWISS},
    {"MS Serif", famSerif, false, VARIABLE_PITCH | FF_ROMAN},
    {"System", famSans, true, VARIABLE_PITCH | FF_SWISS},
    {"Terminal", famMono, false, FIXED_PITCH | FF_MODERN},
    {"Times", famSerif, false, VARIABLE_PITCH | FF_ROMAN},
    {"Times New Roman", famSerif, false, VARIABLE_PITCH | FF_ROMAN},
    {"Tms Rmn", famSerif, false, VARIABLE_PITCH | FF_ROMAN},
};

// The second index is the style: bit 0 is bold and bit 1 is italic, giving regular, bold, italic,
// bold italic. FontRealize builds its index the same way.
const char* kFiles[3][4] = {
    {"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf", "LiberationSans-Italic.ttf",
     "LiberationSans-BoldItalic.ttf"},
    {"LiberationSerif-Regular.ttf", "LiberationSerif-Bold.ttf", "LiberationSerif-Italic.ttf",
     "LiberationSerif-BoldItalic.ttf"},
    {"LiberationMono-Regular.ttf", "LiberationMono-Bold.ttf", "LiberationMono-Italic.ttf",
     "LiberationMono-BoldItalic.ttf"},
};

FT_Library g_ft;
// The tried flags make a failure stick: a library or face that did not open is not attempted again
// on later text calls.
bool g_ftTried;
FT_Face g_faces[3][4];
bool g_faceTried[3][4];

// The environment variable overrides the default directory. It is read when a face is first
// opened, so a later change does not affect faces already tried.
std::string FontDir() {
  if (const char* d = getenv("FORMIDEX_FONTDIR")) return d;
  return "/usr/share/fonts/truetype/liberation2";
}

// Opens a face on first use and keeps it for sharing among the realised sizes. FreeType returns
// non-zero on error, in which case null is stored and callers fall back to built-in metrics.
FT_Face OpenFace(int fam, int style) {
  if (!g_ftTried) {
    g_ftTried = true;
    if (FT_Init_FreeType(&g_ft)) g_ft = nullptr;
  }
  if (!g_ft) return nullptr;
  if (!g_faceTried[fam][style]) {
    g_faceTried[fam][style] = true;
    std::string path = FontDir() + "/" + kFiles[fam][style];
    if (FT_New_Face(g_ft, path.c_str(), 0, &g_faces[fam][style])) g_faces[fam][style] = nullptr;
  }
  return g_faces[fam][style];
}

// The match ignores case, and an unknown name gives null. MapFace can return its fallbacks
// unchecked because those names are in kFaces.
const FaceName* FindFace(const char* name) {
  for (const FaceName& f : kFaces)
    if (strcasecmp(f.name, name) == 0) return &f;
  return nullptr;
}

// The face map: a known name, else by pitch and family.
const FaceName* MapFace(const LOGFONT& lf) {
  if (const FaceName* f = FindFace(lf.lfFaceName)) return f;
  // The high four bits hold the family and the low two the pitch. Fixed pitch is tested first, so
  // an unknown name with FIXED_PITCH and FF_ROMAN becomes Courier New, not Times New Roman.
  int family = lf.lfPitchAndFamily & 0xF0;
  if ((lf.lfPitchAndFamily & 3) == FIXED_PITCH || family == FF_MODERN) return FindFace("Courier New");
  if (family == FF_ROMAN) return FindFace("Times New Roman");
  return FindFace("Arial");
}

}  // namespace

// A logical font made ready at one pixel size. The FT_Face is shared with other realised fonts
// while the FT_Size belongs to this one, so the size must be activated before glyphs are loaded.
struct GdiFontFace {
  FT_Face face = nullptr;
  FT_Size size = nullptr;
  const FaceName* name = nullptr;
  bool bold = false, italic = false, underline = false, strike = false;
  // Vertical pixels per em; the horizontal value can differ when the logical font asks for a
  // width.
  int ppem = 0;
  TEXTMETRIC tm{};
  // Offsets from the baseline in pixels: underPos counts downwards and strikePos upwards.
  int underPos = 0, underThick = 1, strikePos = 0, strikeThick = 1;
  // Indexed by the Windows-1252 byte and filled on demand by FontGlyph.
  std::unique_ptr<GdiGlyph> glyphs[256];
};

namespace {

// Realised fonts by key. Nothing here erases entries, so pointers handed out by FontRealize stay
// valid after the font handle is deleted.
std::map<std::string, std::unique_ptr<GdiFontFace>> g_fonts;

// Rounds halves up for non-negative values: 7 / 2 gives 4. The 64-bit parameters leave room for
// font units times pixel size.
int RoundDiv(long long a, long long b) { return (int)((a * 2 + b) / (2 * b)); }
int CeilDiv(long long a, long long b) { return (int)((a + b - 1) / b); }

void Activate(GdiFontFace* f) {
  // A face has one active size at a time, and another realised font may have changed it since the
  // last load.
  if (f->face && f->size) FT_Activate_Size(f->size);
}

// Weights of the letters and the space in the classic average-width formula.
const int kAvgWeights[27] = {64, 14, 27, 35, 100, 20, 14, 42, 63, 3, 6, 35, 20, 56,
                             56, 17, 4,  49, 56,  71, 31, 10, 18, 3,  18, 2, 166};

// Needs face, size, name and style flags already set, because it loads glyphs through FontGlyph.
// Measuring the widest character also fills the cache for 0x20 to 0xFF.
void ComputeMetrics(GdiFontFace* f, const LOGFONT& lf, int cellHeight) {
  TEXTMETRIC& tm = f->tm;
  FT_Face face = f->face;
  TT_OS2* os2 = (TT_OS2*)FT_Get_Sfnt_Table(face, FT_SFNT_OS2);
  TT_HoriHeader* hhea = (TT_HoriHeader*)FT_Get_Sfnt_Table(face, FT_SFNT_HHEA);
  int upem = face->units_per_EM;
  // The OS/2 table gives the Windows ascent and descent; without it the face's own values are
  // used. FreeType's descender is negative below the baseline, hence the sign change.
  int winA = os2 ? os2->usWinAscent : face->ascender;
  int winD = os2 ? os2->usWinDescent : -face->descender;
  tm.tmAscent = CeilDiv((long long)winA * f->ppem, upem);
  tm.tmDescent = RoundDiv((long long)winD * f->ppem, upem);
  // When a cell height was requested, rounding must not change it, so the descent takes up the
  // difference: ascent 16 and descent 5 in a cell of 20 become 16 and 4.
  if (cellHeight > 0 && tm.tmAscent + tm.tmDescent != cellHeight)
    tm.tmDescent = std::max(0, cellHeight - tm.tmAscent);
  tm.tmHeight = tm.tmAscent + tm.tmDescent;
  tm.tmInternalLeading = std::max(0, tm.tmHeight - f->ppem);
  // External leading is the part of the hhea line spacing that the Windows ascent and descent do
  // not cover. A negative gap counts as none.
  int gap = hhea ? (hhea->Ascender - hhea->Descender + hhea->Line_Gap) - (winA + winD) : 0;
  tm.tmExternalLeading = gap > 0 ? RoundDiv((long long)gap * f->ppem, upem) : 0;
  int sum = 0, maxW = 0;
  for (int i = 0; i < 27; i++) {
    const GdiGlyph* g = FontGlyph(f, (BYTE)(i < 26 ? 'a' + i : ' '));
    sum += kAvgWeights[i] * (g ? g->advance : 0);
  }
  for (int c = 0x20; c < 0x100; c++)
    if (const GdiGlyph* g = FontGlyph(f, (BYTE)c)) maxW = std::max(maxW, g->advance);
  bool fixed = FT_IS_FIXED_WIDTH(face);
  // The 27 weights add up to 1000, so this division yields the weighted mean advance. In a
  // fixed-width face one letter is enough.
  tm.tmAveCharWidth = fixed ? FontGlyph(f, 'x')->advance : RoundDiv(sum, 1000);
  tm.tmMaxCharWidth = maxW;
  // Reports the weight of the face in use: bold whenever the bold file is drawn, else the
  // requested weight if it is non-zero and below semibold, else normal.
  tm.tmWeight = f->bold ? FW_BOLD : (lf.lfWeight && lf.lfWeight < FW_SEMIBOLD ? lf.lfWeight : FW_NORMAL);
  tm.tmItalic = f->italic;
  tm.tmUnderlined = f->underline;
  tm.tmStruckOut = f->strike;
  tm.tmFirstChar = 0x20;
  tm.tmLastChar = 0xFF;
  tm.tmDefaultChar = 0x80;
  tm.tmBreakChar = 0x20;
  // Despite its name, TMPF_FIXED_PITCH set means variable pitch in the Windows API, so it is left
  // out for fixed-width faces.
  tm.tmPitchAndFamily = (BYTE)((f->name->pitchFamily & 0xF0) | TMPF_TRUETYPE | TMPF_VECTOR |
                               (fixed ? 0 : TMPF_FIXED_PITCH));
  tm.tmCharSet = ANSI_CHARSET;
  tm.tmOverhang = 0;
  tm.tmDigitizedAspectX = 96;
  tm.tmDigitizedAspectY = 96;
  // Underline just below the baseline, strike-out through the middle of the lower-case letters.
  f->underThick = std::max(1, RoundDiv((long long)face->underline_thickness * f->ppem, upem));
  f->underPos = std::max(1, RoundDiv(-(long long)face->underline_position * f->ppem, upem));
  // Pulls the underline up when it would fall below the descent. With descent 4 and thickness 1, a
  // position of 5 becomes 3.
  if (f->underPos > tm.tmDescent - f->underThick + 1) f->underPos = std::max(1, tm.tmDescent - f->underThick);
  f->strikeThick = os2 ? std::max(1, RoundDiv((long long)os2->yStrikeoutSize * f->ppem, upem)) : f->underThick;
  f->strikePos = os2 ? RoundDiv((long long)os2->yStrikeoutPosition * f->ppem, upem) : tm.tmAscent / 3;
}

}  // namespace

// Finds or builds the realised font for a handle. A handle that gives no font object falls back to
// the system font; null comes back when no font file can be used, and callers have to allow for
// that.
GdiFontFace* FontRealize(HFONT hfont, int dpi) {
  GdiObject* o = GdiGet(hfont, OBJ_FONT);
  if (!o) o = GdiGet((HFONT)GetStockObject(SYSTEM_FONT), OBJ_FONT);
  if (!o) return nullptr;
  const LOGFONT& lf = o->lf;
  const FaceName* name = MapFace(lf);
  bool bold = name->bold || lf.lfWeight >= FW_SEMIBOLD;
  bool italic = lf.lfItalic != 0;
  int style = (bold ? 1 : 0) + (italic ? 2 : 0);
  // The size: a negative height is the character (em) height, a positive one the cell height,
  // 0 the default of 12 points.
  int height = lf.lfHeight == 0 ? -16 : lf.lfHeight;
  // Limits the size so that a wild height cannot ask for huge bitmaps. A width beyond the limit is
  // dropped instead, which means natural proportions.
  if (height < -2048) height = -2048;
  if (height > 2048) height = 2048;
  int width = std::abs(lf.lfWidth) > 2048 ? 0 : std::abs(lf.lfWidth);
  // Stock fonts and the default height are defined at 96 dpi and so are scaled to the device,
  // while an explicit height is taken as device pixels. At 300 dpi the default -16 becomes -50.
  if (dpi != 96 && dpi > 0 && (o->stock || lf.lfHeight == 0)) {
    height = (int)(((long long)height * dpi * 2 + (height < 0 ? -96 : 96)) / 192);
    width = (int)(((long long)width * dpi * 2 + 96) / 192);
  }
  // Built from the scaled size, so the dpi itself need not be part of it. The face name is
  // included because names sharing a file still differ in the pitch and family reported.
  std::string key = std::to_string(name->family) + "/" + std::to_string(style) + "/" +
                    std::to_string(height) + "/" + std::to_string(width) + "/" +
                    (lf.lfUnderline ? "u" : "") + (lf.lfStrikeOut ? "s" : "") + name->name;
  auto it = g_fonts.find(key);
  if (it != g_fonts.end()) return it->second.get();
  FT_Face face = OpenFace(name->family, style);
  if (!face) return nullptr;
  auto f = std::make_unique<GdiFontFace>();
  f->face = face;
  f->name = name;
  f->bold = bold;
  f->italic = italic;
  f->underline = lf.lfUnderline != 0;
  f->strike = lf.lfStrikeOut != 0;
  TT_OS2* os2 = (TT_OS2*)FT_Get_Sfnt_Table(face, FT_SFNT_OS2);
  int upem = face->units_per_EM;
  int winA = os2 ? os2->usWinAscent : face->ascender;
  int winD = os2 ? os2->usWinDescent : -face->descender;
  int cell = 0;
  if (height < 0) {
    f->ppem = -height;
  } else {
    cell = height;
    // Finds the em size whose ascent plus descent fills the cell. With 2048 units per em and 2560
    // for the two together, a cell of 20 gives 16 pixels per em.
    f->ppem = std::max(1, RoundDiv((long long)height * upem, winA + winD));
  }
  // Horizontal size follows the vertical one unless a width was requested; then it is chosen so
  // that the font's average character comes out that wide.
  int ppemX = f->ppem;
  if (width > 0 && os2 && os2->xAvgCharWidth > 0)
    ppemX = std::max(1, RoundDiv((long long)width * upem, os2->xAvgCharWidth));
  if (FT_New_Size(face, &f->size)) return nullptr;
  // FT_Set_Pixel_Sizes changes the face's active size, so the new size must be activated first or
  // another font's size would be altered.
  FT_Activate_Size(f->size);
  FT_Set_Pixel_Sizes(face, ppemX, f->ppem);
  ComputeMetrics(f.get(), lf, cell);
  // Taken before the move, since f is empty once the map owns the font.
  GdiFontFace* p = f.get();
  g_fonts[key] = std::move(f);
  return p;
}

// Returns null for a null font alone. A glyph that fails to load is cached as well, without a
// bitmap, so it is not tried again.
const GdiGlyph* FontGlyph(GdiFontFace* f, BYTE ch) {
  if (!f) return nullptr;
  if (f->glyphs[ch]) return f->glyphs[ch].get();
  auto g = std::make_unique<GdiGlyph>();
  Activate(f);
  FT_UInt idx = FT_Get_Char_Index(f->face, KrnAnsiToUnicode(ch));
  if (FT_Load_Glyph(f->face, idx, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) == 0) {
    FT_GlyphSlot s = f->face->glyph;
    // FreeType gives advances in 1/64 pixel; adding 32 rounds to the nearest: 480, or 7.5 pixels,
    // becomes 8.
    g->advance = (int)((s->advance.x + 32) >> 6);
    g->left = s->bitmap_left;
    g->top = s->bitmap_top;
    g->w = (int)s->bitmap.width;
    g->h = (int)s->bitmap.rows;
    // The bitmap is copied out to one entry per pixel because the face's glyph slot is reused by
    // the next load.
    g->bits.assign((size_t)g->w * g->h, 0);
    for (int y = 0; y < g->h; y++) {
      const unsigned char* row = s->bitmap.buffer + (ptrdiff_t)y * s->bitmap.pitch;
      for (int x = 0; x < g->w; x++) {
        // Mono rows pack eight pixels to a byte, leftmost in the high bit: x = 10 is byte 1
        // shifted right by 5. Grey bitmaps are cut at half intensity.
        bool on = s->bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? (row[x >> 3] >> (7 - (x & 7))) & 1
                                                             : row[x] >= 128;
        g->bits[(size_t)y * g->w + x] = on;
      }
    }
  }
  f->glyphs[ch] = std::move(g);
  return f->glyphs[ch].get();
}

void FontMetrics(GdiFontFace* f, TEXTMETRIC* tm) {
  if (f) {
    *tm = f->tm;
    return;
  }
  // No font files: plausible metrics of the system font so layout still works.
  *tm = TEXTMETRIC{};
  tm->tmHeight = 16;
  tm->tmAscent = 13;
  tm->tmDescent = 3;
  tm->tmAveCharWidth = 7;
  tm->tmMaxCharWidth = 14;
  tm->tmWeight = FW_BOLD;
  tm->tmFirstChar = 0x20;
  tm->tmLastChar = 0xFF;
  tm->tmDefaultChar = 0x80;
  tm->tmBreakChar = 0x20;
  tm->tmPitchAndFamily = FF_SWISS | TMPF_FIXED_PITCH;
  tm->tmDigitizedAspectX = tm->tmDigitizedAspectY = 96;
}

void FontLines(GdiFontFace* f, int* underPos, int* underThick, int* strikePos, int* strikeThick) {
  *underPos = f ? f->underPos : 1;
  *underThick = f ? f->underThick : 1;
  *strikePos = f ? f->strikePos : 4;
  *strikeThick = f ? f->strikeThick : 1;
}

HFONT DcFont(GdiDC* dc) { return dc->st.hfont; }

// Looks the font up again on every call, so a newly selected font or a different dpi takes effect
// at once; the cache keeps this cheap.
GdiFontFace* DcFontFace(GdiDC* dc) { return FontRealize(DcFont(dc), DcDpi(dc)); }

static int CharAdvance(GdiFontFace* f, BYTE ch) {
  const GdiGlyph* g = FontGlyph(f, ch);
  // Without a font the advance is 7, the same as the average width FontMetrics reports in that
  // case, so layout and metrics agree.
  return g ? g->advance : (f ? 0 : 7);
}

// The justification extra of the k-th break character: the extra space spread over the breaks,
// the remainder to the first ones; none past the count given.
static int BreakShare(GdiDC* dc, int k) {
  const GdiState& st = dc->st;
  if (st.breakCount <= 0 || k >= st.breakCount) return 0;
  // An extra of 10 over 3 breaks gives 4, 3 and 3, so the shares add up to exactly the extra.
  return st.breakExtra / st.breakCount + (k < st.breakExtra % st.breakCount ? 1 : 0);
}

// Device advances of the characters as TextOut spaces them.
static int Advances(GdiDC* dc, GdiFontFace* f, LPCSTR s, int n, const int* lpDx, int* adv) {
  TEXTMETRIC tm;
  FontMetrics(f, &tm);
  int total = 0, breaks = 0;
  for (int i = 0; i < n; i++) {
    int a;
    if (lpDx) {
      // Distances given by the caller replace the glyph advance, the character extra and the
      // justification alike.
      a = DcW(dc, lpDx[i]);
    } else {
      a = CharAdvance(f, (BYTE)s[i]) + dc->st.charExtra;
      // The break index counts within this call, so each string starts again with the first share.
      if ((BYTE)s[i] == tm.tmBreakChar) a += BreakShare(dc, breaks++);
    }
    if (adv) adv[i] = a;
    total += a;
  }
  return total;
}

int TextWidth(GdiDC* dc, GdiFontFace* f, LPCSTR s, int n) {
  return Advances(dc, f, s, n, nullptr, nullptr);
}

// ---------------------------------------------------------------------------------------------
// The API.

HFONT CreateFontIndirect(const LOGFONT* plf) {
  if (!plf) return 0;
  GdiObject* o;
  HFONT h = GdiAlloc(OBJ_FONT, &o);
  if (!h) return 0;
  o->lf = *plf;
  // The structure comes from the caller, and the name is later compared as a C string, so its end
  // is forced here. Nothing is realised until the font is used.
  o->lf.lfFaceName[LF_FACESIZE - 1] = 0;
  return h;
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                 BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                 BYTE quality, BYTE pitchAndFamily, LPCSTR face) {
  // Zeroed first, so the copied face name keeps its terminator and a null face leaves the name
  // empty for MapFace to resolve by pitch and family.
  LOGFONT lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  lf.lfItalic = italic;
  lf.lfUnderline = underline;
  lf.lfStrikeOut = strikeOut;
  lf.lfCharSet = charSet;
  lf.lfOutPrecision = outPrecision;
  lf.lfClipPrecision = clipPrecision;
  lf.lfQuality = quality;
  lf.lfPitchAndFamily = pitchAndFamily;
  if (face) strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirect(&lf);
}

BOOL GetTextMetrics(HDC hdc, TEXTMETRIC* ptm) {
  GdiDC* dc = DcGet(hdc);
  if (!dc || !ptm) return FALSE;
  FontMetrics(DcFontFace(dc), ptm);
  // The realised metrics carry a fixed 96, so the aspect is overwritten with the resolution of
  // this DC.
  ptm->tmDigitizedAspectX = ptm->tmDigitizedAspectY = DcDpi(dc);
  return TRUE;
}

int GetTextFace(HDC hdc, int cb, LPSTR out) {
  GdiDC* dc = DcGet(hdc);
  if (!dc || !out || cb <= 0) return 0;
  GdiObject* o = GdiGet(DcFont(dc), OBJ_FONT);
  // Reports the mapped face, not the requested one: an unknown name returns the substitute that is
  // drawn. The result is cut to fit the buffer, and the length returned is that of the cut text.
  const FaceName* f = o ? MapFace(o->lf) : FindFace("System");
  strncpy(out, f->name, cb - 1);
  out[cb - 1] = 0;
  return (int)strlen(out);
}

BOOL GetTextExtentPoint(HDC hdc, LPCSTR s, int cb, SIZE* psz) {
  GdiDC* dc = DcGet(hdc);
  if (!dc || !psz || (!s && cb > 0)) return FALSE;
  if (cb < 0) cb = 0;
  GdiFontFace* f = DcFontFace(dc);
  TEXTMETRIC tm;
  FontMetrics(f, &tm);
  // Two points are converted and subtracted so that the mapping's origins cancel out. The absolute
  // value covers axes that run the other way.
  POINT p[2] = {{0, 0}, {0, 0}};
  // Device pixels back to logical units.
  p[1].x = TextWidth(dc, f, s, cb);
  p[1].y = tm.tmHeight;
  DPtoLP(hdc, p, 2);
  psz->cx = std::abs(p[1].x - p[0].x);
  psz->cy = std::abs(p[1].y - p[0].y);
  return TRUE;
}

DWORD GetTextExtent(HDC hdc, LPCSTR s, int cb) {
  SIZE sz{0, 0};
  if (!GetTextExtentPoint(hdc, s, cb, &sz)) return 0;
  // Both sizes are cut to 16 bits to fit the packed result; GetTextExtentPoint returns them in
  // full.
  return MAKELONG((WORD)sz.cx, (WORD)sz.cy);
}

BOOL GetCharWidth(HDC hdc, UINT first, UINT last, int* pWidths) {
  GdiDC* dc = DcGet(hdc);
  if (!dc || !pWidths || first > last || last > 255) return FALSE;
  GdiFontFace* f = DcFontFace(dc);
  for (UINT c = first; c <= last; c++) pWidths[c - first] = CharAdvance(f, (BYTE)c);
  return TRUE;
}

int EnumFontFamilies(HDC hdc, LPCSTR family, FONTENUMPROC proc, LPARAM lp) {
  return EnumFonts(hdc, family, proc, lp);
}

int EnumFonts(HDC hdc, LPCSTR face, FONTENUMPROC proc, LPARAM lp) {
  if (!DcGet(hdc) || !proc) return 0;
  // Stays 1 when no face matches, so zero from a valid call means that the callback stopped the
  // listing.
  int ret = 1;
  for (const FaceName& f : kFaces) {
    // A null or empty face name lists the whole table; otherwise just the entry of that name is
    // reported.
    if (face && *face && strcasecmp(face, f.name) != 0) continue;
    LOGFONT lf{};
    lf.lfHeight = 16;
    lf.lfWeight = f.bold ? FW_BOLD : FW_NORMAL;
    lf.lfCharSet = ANSI_CHARSET;
    lf.lfOutPrecision = 3;
    lf.lfClipPrecision = 2;
    lf.lfQuality = PROOF_QUALITY;
    lf.lfPitchAndFamily = f.pitchFamily;
    strncpy(lf.lfFaceName, f.name, LF_FACESIZE - 1);
    // A temporary font is realised to get true metrics. It can be deleted before the callback
    // because the metrics have been copied, and its measured height and average width then replace
    // the requested ones.
    HFONT h = CreateFontIndirect(&lf);
    TEXTMETRIC tm;
    FontMetrics(FontRealize(h), &tm);
    DeleteObject(h);
    lf.lfHeight = tm.tmHeight;
    lf.lfWidth = tm.tmAveCharWidth;
    ret = proc(&lf, &tm, TRUETYPE_FONTTYPE, lp);
    if (!ret) break;
  }
  return ret;
}

int AddFontResource(LPCSTR) { return 0; }
BOOL RemoveFontResource(LPCSTR) { return FALSE; }

BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* lprc, LPCSTR s, UINT cb,
                const int* lpDx) {
  GdiDC* dc = DcGet(hdc);
  if (!dc || (!s && cb > 0)) return FALSE;
  if (cb > 0x7FFF) cb = 0x7FFF;
  int at[2] = {x, y};
  // Recorded with the caller's logical position, before alignment or the current position is
  // applied.
  GdiRecordCall(hdc, "ExtTextOut", at, 2, s, (int)cb);
  GdiSurface surf = DcSurface(dc);
  GdiFontFace* f = DcFontFace(dc);
  TEXTMETRIC tm;
  FontMetrics(f, &tm);
  int n = (int)cb;
  std::vector<int> adv(n);
  // The advances are worked out before drawing because right and centre alignment need the total
  // width to find the start.
  int total = Advances(dc, f, s, n, lpDx, adv.data());
  bool updateCP = (dc->st.align & TA_UPDATECP) != 0;
  int px = updateCP ? DcX(dc, dc->st.cur.x) : DcX(dc, x);
  int py = updateCP ? DcY(dc, dc->st.cur.y) : DcY(dc, y);
  // TA_CENTER and TA_BASELINE have all the bits of their groups set, so they also serve as masks
  // for the horizontal and vertical alignment.
  UINT ha = dc->st.align & TA_CENTER, va = dc->st.align & TA_BASELINE;
  if (ha == TA_RIGHT) px -= total;
  else if (ha == TA_CENTER) px -= total / 2;
  // Everything below is placed from the baseline: for top alignment it lies one ascent below the
  // given y, for bottom alignment one descent above it.
  int base = va == TA_BASELINE ? py : va == TA_BOTTOM ? py - tm.tmDescent : py + tm.tmAscent;
  if (updateCP) {
    if (ha == TA_LEFT) dc->st.cur.x += total;
    else if (ha == TA_RIGHT) dc->st.cur.x -= total;
  }
  // The clip rectangle of ETO_CLIPPED, in surface coordinates.
  RECT clip{INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2, INT32_MAX / 2};
  RECT opaque{0, 0, 0, 0};
  if (lprc) {
    opaque = *lprc;
    DcLPtoSurface(dc, &opaque);
    if (options & ETO_CLIPPED) clip = opaque;
  }
  // Applies the ETO_CLIPPED rectangle to solid areas: backgrounds, underline and strike-out. Glyph
  // rows are clipped separately in the loop below.
  auto fill = [&](RECT rc, uint32_t pix) {
    rc.left = std::max(rc.left, clip.left);
    rc.top = std::max(rc.top, clip.top);
    rc.right = std::min(rc.right, clip.right);
    rc.bottom = std::min(rc.bottom, clip.bottom);
    GdiPattern pat;
    PatSolid(&pat, pix);
    RasterRect(dc, rc.left, rc.top, rc.right, rc.bottom, 0xF0, &pat, nullptr, 0);
  };
  uint32_t bk = PixFromCr(DcResolve(dc, dc->st.crBk)), fg = PixFromCr(DcResolve(dc, dc->st.crText));
  if (surf.mono) {
    bk = MonoOf(bk);
    fg = MonoOf(fg);
  }
  // Painting order matters: the opaque rectangle, then the text cell, then the glyphs, so that
  // neither background covers the letters.
  if (lprc && (options & ETO_OPAQUE)) fill(opaque, bk);
  RECT cell{px, base - tm.tmAscent, px + total, base + tm.tmDescent};
  if (dc->st.bkMode == OPAQUE && n > 0) fill(cell, bk);
  GdiPattern pat;
  PatSolid(&pat, fg);
  int pen = px;
  for (int i = 0; i < n; i++) {
    const GdiGlyph* g = FontGlyph(f, (BYTE)s[i]);
    if (g && g->w > 0) {
      // A glyph's top is measured upwards from the baseline, so it is subtracted; left shifts the
      // bitmap from the pen position.
      int gx = pen + g->left, gy = base - g->top;
      for (int row = 0; row < g->h; row++) {
        int yy = gy + row;
        if (yy < clip.top || yy >= clip.bottom) continue;
        int x0 = std::max(gx, clip.left), x1 = std::min(gx + g->w, clip.right);
        if (x0 >= x1) continue;
        // The mask pointer skips the columns cut off on the left: with gx = 10 and a clip starting
        // at 12, reading begins at the third pixel of the row.
        RasterMaskRow(dc, yy, x0, g->bits.data() + (size_t)row * g->w + (x0 - gx), x1 - x0, 0xF0, &pat);
      }
    }
    // The pen moves on even when a glyph has no bitmap, which is how spaces take up room.
    pen += adv[i];
  }
  // The lines are drawn once across the total width, so they run through spaces and justification
  // gaps.
  if (n > 0 && (tm.tmUnderlined || tm.tmStruckOut)) {
    int up, ut, sp, st;
    FontLines(f, &up, &ut, &sp, &st);
    if (tm.tmUnderlined) fill({px, base + up, px + total, base + up + ut}, fg);
    if (tm.tmStruckOut) fill({px, base - sp, px + total, base - sp + st}, fg);
  }
  return TRUE;
}

BOOL TextOut(HDC hdc, int x, int y, LPCSTR s, int cb) {
  // A negative count must be refused here; converted to UINT it would become huge and be cut to
  // 0x7FFF characters.
  if (cb < 0) return FALSE;
  return ExtTextOut(hdc, x, y, 0, nullptr, s, (UINT)cb, nullptr);
}
