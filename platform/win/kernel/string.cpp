// String services over Windows-1252: lstr* copies and comparisons, case mapping, character
// classes and navigation. Owns the case and collation tables. Every layer that handles the
// system's text calls these; the file and profile code uses the case folding for names.
#include <cstring>

#include "platform/win/kernel/krnint.h"

namespace {

// Base letters of 0xC0-0xDF (upper case; lower case is 0x20 above). '*' marks a non-letter
// (the multiplication sign) and '~' the thorn, which sorts after Z.
const char kBaseHigh[33] = "AAAAAAACEEEEIIIIDNOOOOO*OUUUUY~S";

bool IsUpperByte(BYTE c) {
  return (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) || c == 0x8A ||
         c == 0x8C || c == 0x8E || c == 0x9F;
}

bool IsLowerByte(BYTE c) {
  return (c >= 'a' && c <= 'z') || (c >= 0xDF && c != 0xF7) || c == 0x83 || c == 0x9A ||
         c == 0x9C || c == 0x9E || c == 0xB5;
}

// Sort weights: primary (punctuation and symbols, then digits, then letters by base letter),
// secondary (the accent: the accented upper-case byte, 0 for none), tertiary (1 for upper case).
struct Weight {
  WORD primary;
  BYTE secondary;
  BYTE tertiary;
};

Weight WeightOf(BYTE c) {
  Weight w{c, 0, 0};
  BYTE u = KrnUpper(c);
  w.tertiary = IsUpperByte(c) ? 1 : 0;
  if (u >= 'A' && u <= 'Z') {
    w.primary = 0x200 + (u - 'A') * 2;
  } else if (c >= '0' && c <= '9') {
    w.primary = 0x100 + (c - '0');
  } else if (u >= 0xC0 && u <= 0xDF && kBaseHigh[u - 0xC0] != '*') {
    char base = kBaseHigh[u - 0xC0];
    w.primary = base == '~' ? 0x200 + 26 * 2 : 0x200 + (base - 'A') * 2;
    w.secondary = u;
  } else if (u == 0x8A || u == 0x8C || u == 0x8E || u == 0x9F) {
    char base = u == 0x8A ? 'S' : u == 0x8C ? 'O' : u == 0x8E ? 'Z' : 'Y';
    w.primary = 0x200 + (base - 'A') * 2;
    w.secondary = u;
  } else if (c == 0xFF) {
    w.primary = 0x200 + ('Y' - 'A') * 2;
    w.secondary = 0x9F;
  } else if (c == 0x83) {
    w.primary = 0x200 + ('F' - 'A') * 2;
    w.secondary = c;
  }
  return w;
}

int Sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

int Collate(LPCSTR a, LPCSTR b, bool fCase) {
  const BYTE* s = (const BYTE*)(a ? a : "");
  const BYTE* t = (const BYTE*)(b ? b : "");
  for (int level = 0; level < (fCase ? 3 : 2); level++) {
    size_t i = 0;
    for (;; i++) {
      if (!s[i] || !t[i]) {
        if (s[i] || t[i])
          return s[i] ? 1 : -1;
        break;
      }
      Weight ws = WeightOf(s[i]), wt = WeightOf(t[i]);
      int d = level == 0 ? ws.primary - wt.primary
              : level == 1 ? ws.secondary - wt.secondary
                           : ws.tertiary - wt.tertiary;
      if (d)
        return Sign(d);
    }
  }
  return 0;
}

}  // namespace

BYTE KrnUpper(BYTE c) {
  if (c >= 'a' && c <= 'z')
    return c - 0x20;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
    return c - 0x20;
  switch (c) {
    case 0x9A: return 0x8A;
    case 0x9C: return 0x8C;
    case 0x9E: return 0x8E;
    case 0xFF: return 0x9F;
  }
  return c;
}

BYTE KrnLower(BYTE c) {
  if (c >= 'A' && c <= 'Z')
    return c + 0x20;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
    return c + 0x20;
  switch (c) {
    case 0x8A: return 0x9A;
    case 0x8C: return 0x9C;
    case 0x8E: return 0x9E;
    case 0x9F: return 0xFF;
  }
  return c;
}

BOOL KrnEqualNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size())
    return FALSE;
  for (size_t i = 0; i < a.size(); i++)
    if (KrnUpper((BYTE)a[i]) != KrnUpper((BYTE)b[i]))
      return FALSE;
  return TRUE;
}

int lstrlen(LPCSTR lpString) { return lpString ? (int)strlen(lpString) : 0; }

LPSTR lstrcpy(LPSTR lpDest, LPCSTR lpSrc) {
  if (!lpDest)
    return nullptr;
  memmove(lpDest, lpSrc ? lpSrc : "", (size_t)lstrlen(lpSrc) + 1);
  return lpDest;
}

LPSTR lstrcpyn(LPSTR lpDest, LPCSTR lpSrc, int cchMax) {
  if (!lpDest || cchMax <= 0)
    return lpDest;
  size_t n = lpSrc ? strnlen(lpSrc, (size_t)cchMax - 1) : 0;
  if (n)
    memmove(lpDest, lpSrc, n);
  lpDest[n] = 0;
  return lpDest;
}

LPSTR lstrcat(LPSTR lpDest, LPCSTR lpSrc) {
  if (!lpDest)
    return nullptr;
  memmove(lpDest + strlen(lpDest), lpSrc ? lpSrc : "", (size_t)lstrlen(lpSrc) + 1);
  return lpDest;
}

int lstrcmp(LPCSTR lpString1, LPCSTR lpString2) { return Collate(lpString1, lpString2, true); }

int lstrcmpi(LPCSTR lpString1, LPCSTR lpString2) { return Collate(lpString1, lpString2, false); }

char AnsiUpperChar(char c) { return (char)KrnUpper((BYTE)c); }
char AnsiLowerChar(char c) { return (char)KrnLower((BYTE)c); }

// As in Win16, a "string" whose high word is zero is a single character in the low byte.
LPSTR AnsiUpper(LPSTR lpString) {
  if (IS_INTRESOURCE(lpString))
    return (LPSTR)(uintptr_t)KrnUpper((BYTE)(uintptr_t)lpString);
  for (char* p = lpString; *p; p++)
    *p = (char)KrnUpper((BYTE)*p);
  return lpString;
}

LPSTR AnsiLower(LPSTR lpString) {
  if (IS_INTRESOURCE(lpString))
    return (LPSTR)(uintptr_t)KrnLower((BYTE)(uintptr_t)lpString);
  for (char* p = lpString; *p; p++)
    *p = (char)KrnLower((BYTE)*p);
  return lpString;
}

UINT AnsiUpperBuff(LPSTR lpString, UINT cch) {
  if (!lpString)
    return 0;
  for (UINT i = 0; i < cch; i++)
    lpString[i] = (char)KrnUpper((BYTE)lpString[i]);
  return cch;
}

UINT AnsiLowerBuff(LPSTR lpString, UINT cch) {
  if (!lpString)
    return 0;
  for (UINT i = 0; i < cch; i++)
    lpString[i] = (char)KrnLower((BYTE)lpString[i]);
  return cch;
}

LPSTR AnsiNext(LPCSTR lpCurrent) {
  if (!lpCurrent)
    return nullptr;
  return (LPSTR)(*lpCurrent ? lpCurrent + 1 : lpCurrent);
}

LPSTR AnsiPrev(LPCSTR lpStart, LPCSTR lpCurrent) {
  if (!lpCurrent)
    return nullptr;
  return (LPSTR)(lpCurrent > lpStart ? lpCurrent - 1 : lpStart);
}

BOOL IsCharUpper(char c) { return IsUpperByte((BYTE)c); }

BOOL IsCharLower(char c) { return IsLowerByte((BYTE)c); }

BOOL IsCharAlpha(char c) {
  BYTE b = (BYTE)c;
  return IsUpperByte(b) || IsLowerByte(b) || b == 0xAA || b == 0xBA;
}

BOOL IsCharAlphaNumeric(char c) { return IsCharAlpha(c) || (c >= '0' && c <= '9'); }
