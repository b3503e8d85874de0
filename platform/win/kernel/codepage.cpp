// Code pages: Windows-1252 (the system's text) against Unicode, UTF-8 and the OEM code page 437.
// Owns the two 128-entry tables of the upper halves and the nearest-character fallbacks used
// when a character has no equivalent. AnsiToOem/OemToAnsi serve the KEYBOARD conversions; the
// UTF-8 converters serve the edges (host names, clipboard, databases, glyph lookup).
#include <cstring>

#include "platform/win/kernel/krnint.h"

namespace {

// Windows-1252 0x80-0x9F; the five unassigned bytes map to the C1 control of the same value so
// that every byte survives a round trip.
const WORD kAnsiHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Code page 437, 0x80-0xFF.
const WORD kOemHigh[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Nearest characters for code points that the target code page lacks.
struct Fallback {
  WORD cp;
  char c;
};
// Each replacement is ASCII, which has the same byte value in both code pages, so one table serves
// both directions.
const Fallback kFallbacks[] = {
    {0x20AC, 'E'}, {0x201A, ','}, {0x201E, '"'}, {0x2026, '.'}, {0x2020, '+'}, {0x2021, '+'},
    {0x02C6, '^'}, {0x2030, '%'}, {0x0160, 'S'}, {0x2039, '<'}, {0x0152, 'O'}, {0x017D, 'Z'},
    {0x2018, '\''}, {0x2019, '\''}, {0x201C, '"'}, {0x201D, '"'}, {0x2013, '-'}, {0x2014, '-'},
    {0x02DC, '~'}, {0x2122, 'T'}, {0x0161, 's'}, {0x203A, '>'}, {0x0153, 'o'}, {0x017E, 'z'},
    {0x0178, 'Y'}, {0x00A6, '|'}, {0x00A8, '"'}, {0x00A9, 'c'}, {0x00AE, 'r'}, {0x00AF, '-'},
    {0x00B3, '3'}, {0x00B4, '\''}, {0x00B8, ','}, {0x00B9, '1'}, {0x00C0, 'A'}, {0x00C1, 'A'},
    {0x00C2, 'A'}, {0x00C3, 'A'}, {0x00C8, 'E'}, {0x00CA, 'E'}, {0x00CB, 'E'}, {0x00CC, 'I'},
    {0x00CD, 'I'}, {0x00CE, 'I'}, {0x00CF, 'I'}, {0x00D0, 'D'}, {0x00D2, 'O'}, {0x00D3, 'O'},
    {0x00D4, 'O'}, {0x00D5, 'O'}, {0x00D7, 'x'}, {0x00D8, 'O'}, {0x00D9, 'U'}, {0x00DA, 'U'},
    {0x00DB, 'U'}, {0x00DD, 'Y'}, {0x00E3, 'a'}, {0x00F0, 'd'}, {0x00F5, 'o'}, {0x00F8, 'o'},
    {0x00FD, 'y'}, {0x00A4, 'o'},
    // box drawing, shades and blocks of code page 437
    {0x2500, '-'}, {0x2550, '='}, {0x2502, '|'}, {0x2551, '|'}, {0x2591, '#'}, {0x2592, '#'},
    {0x2593, '#'}, {0x2588, '#'}, {0x2584, '_'}, {0x258C, '|'}, {0x2590, '|'}, {0x2580, '-'},
    {0x25A0, '#'}, {0x03B1, 'a'}, {0x0393, 'G'}, {0x03C0, 'p'}, {0x03A3, 'S'}, {0x03C3, 's'},
    {0x03C4, 't'}, {0x03A6, 'F'}, {0x0398, 'T'}, {0x03A9, 'O'}, {0x03B4, 'd'}, {0x221E, '8'},
    {0x03C6, 'f'}, {0x03B5, 'e'}, {0x2229, 'n'}, {0x2261, '='}, {0x2265, '>'}, {0x2264, '<'},
    {0x2320, '|'}, {0x2321, '|'}, {0x2248, '~'}, {0x221A, 'v'}, {0x207F, 'n'}, {0x20A7, 'P'},
    {0x2310, '-'},
};

// Returns the replacement byte, or -1 if there is none. The table is searched before the range
// test, so 0x2500 gives '-' and 0x2551 gives '|', while a corner such as 0x250C, which has no
// entry, falls through to '+'.
int FallbackFor(DWORD cp) {
  for (const Fallback& f : kFallbacks)
    if (f.cp == cp)
      return (BYTE)f.c;
  if (cp >= 0x2500 && cp <= 0x257F)
    return '+';      // corners and junctions of the box-drawing set
  return -1;
}

// Holds the finished answer for all 256 bytes in each direction, so converting a buffer costs one
// lookup per byte and no searching.
struct OemTables {
  BYTE ansiToOem[256];
  BYTE oemToAnsi[256];
};

// Gives the exact code page 437 byte, or -1 so that the caller can try a fallback. For example
// 0x00E9 is at index 2 of kOemHigh and gives 0x82.
int UnicodeToOem(DWORD cp) {
  if (cp < 0x80)
    return (int)cp;
  for (int i = 0; i < 128; i++)
    if (kOemHigh[i] == cp)
      return 0x80 + i;
  if (cp == 0x00A7)
    return 0x15;     // section sign and pilcrow have glyphs in the control range
  if (cp == 0x00B6)
    return 0x14;
  return -1;
}

const OemTables& Tables() {
  // Built on the first call; C++ guarantees that a local static is initialized once even when
  // threads race for it.
  static const OemTables t = [] {
    OemTables r;
    for (int b = 0; b < 256; b++) {
      DWORD cp = KrnAnsiToUnicode((BYTE)b);
      int o = UnicodeToOem(cp);
      // The exact match is tried first, then the nearest character, then '?'. Byte 0x80 is 0x20AC,
      // which code page 437 lacks, so it becomes 'E'; byte 0x81 has neither a match nor a fallback
      // and becomes '?'.
      if (o < 0)
        o = FallbackFor(cp);
      r.ansiToOem[b] = (BYTE)(o < 0 ? '?' : o);
      // The same three steps in the other direction: OEM byte 0xDA is 0x250C, which Windows-1252
      // lacks, so it becomes '+'.
      DWORD ocp = b < 0x80 ? (DWORD)b : kOemHigh[b - 0x80];
      int a = KrnUnicodeToAnsi(ocp);
      if (a < 0)
        a = FallbackFor(ocp);
      r.oemToAnsi[b] = (BYTE)(a < 0 ? '?' : a);
    }
    return r;
  }();
  return t;
}

// Three bytes are the longest form written, which is enough because the code points come from
// KrnAnsiToUnicode and fit in 16 bits. 0x20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, DWORD cp) {
  if (cp < 0x80) {
    out += (char)cp;
  } else if (cp < 0x800) {
    out += (char)(0xC0 | (cp >> 6));
    out += (char)(0x80 | (cp & 0x3F));
  } else {
    out += (char)(0xE0 | (cp >> 12));
    out += (char)(0x80 | ((cp >> 6) & 0x3F));
    out += (char)(0x80 | (cp & 0x3F));
  }
}

}  // namespace

DWORD KrnAnsiToUnicode(BYTE b) {
  if (b >= 0x80 && b <= 0x9F)
    return kAnsiHigh[b - 0x80];
  return b;
}

// Code points 0x80-0x9F are left out of the direct range because those bytes mean other
// characters. The search still finds the five controls that kAnsiHigh maps to themselves; 0x0085,
// for one, gives -1. 0x2019 is at index 18 and gives 0x92.
int KrnUnicodeToAnsi(DWORD cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
    return (int)cp;
  for (int i = 0; i < 32; i++)
    if (kAnsiHigh[i] == cp)
      return 0x80 + i;
  return -1;
}

std::string KrnAnsiToUtf8(LPCSTR lpAnsi, size_t cch) {
  std::string out;
  if (!lpAnsi)
    return out;
  // Stops at the count or at the first zero byte, whichever comes first. The BYTE cast keeps bytes
  // from 0x80 up from being sign-extended where char is signed.
  for (size_t i = 0; i < cch && lpAnsi[i]; i++)
    AppendUtf8(out, KrnAnsiToUnicode((BYTE)lpAnsi[i]));
  return out;
}

// Writes one byte for each decoded character and '?' for what cannot be decoded or has no
// Windows-1252 byte, so the result is never longer than the input.
std::string KrnUtf8ToAnsi(LPCSTR lpUtf8, size_t cb) {
  std::string out;
  if (!lpUtf8)
    return out;
  const BYTE* s = (const BYTE*)lpUtf8;
  // A count of (size_t)-1 means that the text is zero-terminated; any other count is an upper
  // limit, and a zero byte still ends the text earlier.
  size_t n = cb == (size_t)-1 ? strlen(lpUtf8) : strnlen(lpUtf8, cb);
  for (size_t i = 0; i < n;) {
    BYTE c = s[i];
    DWORD cp = 0;
    int extra = 0;
    if (c < 0x80) {
      cp = c;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      extra = 1;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      extra = 2;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07;
      extra = 3;
    } else {
      // A continuation byte without a lead, or a byte from 0xF8 up, costs one '?' and decoding
      // resumes at the next byte.
      out += '?';
      i++;
      continue;
    }
    if (i + extra >= n) {
      out += '?';
      i++;
      continue;
    }
    bool ok = true;
    for (int k = 1; k <= extra; k++) {
      if ((s[i + k] & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    // Only the lead byte is consumed, so the byte that broke the sequence is decoded on its own:
    // C3 41 gives "?A".
    if (!ok) {
      out += '?';
      i++;
      continue;
    }
    i += 1 + extra;
    int a = KrnUnicodeToAnsi(cp);
    out += a < 0 ? '?' : (char)a;
  }
  return out;
}

// Converts exactly cch bytes and does not stop at a zero. Byte i is read before byte i is written,
// so both pointers may name the same buffer.
void AnsiToOemBuff(LPCSTR lpAnsiStr, LPSTR lpOemStr, UINT cch) {
  if (!lpAnsiStr || !lpOemStr)
    return;
  const OemTables& t = Tables();
  for (UINT i = 0; i < cch; i++)
    lpOemStr[i] = (char)t.ansiToOem[(BYTE)lpAnsiStr[i]];
}

void OemToAnsiBuff(LPCSTR lpOemStr, LPSTR lpAnsiStr, UINT cch) {
  if (!lpOemStr || !lpAnsiStr)
    return;
  const OemTables& t = Tables();
  for (UINT i = 0; i < cch; i++)
    lpAnsiStr[i] = (char)t.oemToAnsi[(BYTE)lpOemStr[i]];
}

BOOL AnsiToOem(LPCSTR lpAnsiStr, LPSTR lpOemStr) {
  if (!lpAnsiStr || !lpOemStr)
    return FALSE;
  // The extra byte carries the terminator across, as 0 maps to 0. The output needs as much room as
  // the input, terminator included.
  AnsiToOemBuff(lpAnsiStr, lpOemStr, (UINT)strlen(lpAnsiStr) + 1);
  return TRUE;
}

BOOL OemToAnsi(LPCSTR lpOemStr, LPSTR lpAnsiStr) {
  if (!lpOemStr || !lpAnsiStr)
    return FALSE;
  OemToAnsiBuff(lpOemStr, lpAnsiStr, (UINT)strlen(lpOemStr) + 1);
  return TRUE;
}
