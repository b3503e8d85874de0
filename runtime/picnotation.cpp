// Conversion of number pictures between the internal notation and a country profile's: the two
// separators change places with the profile's, literal texts are kept, and a character that is
// a separator in the target notation is escaped so that it stays literal there.
#include "runtime/picnotation.h"

#include <cstring>
#include <string>

#include "runtime/country.h"

static const BYTE* g_current = nullptr;   // 0: the built-in default profile

static void Separators(const BYTE* profile, char* dec, char* thou) {
  *dec = profile && profile[fcDecimal] ? (char)profile[fcDecimal] : '.';
  *thou = profile && profile[fcThousand] ? (char)profile[fcThousand] : ',';
}

static BOOL Emit(const std::string& s, char* out, int size) {
  if (!out || size <= 0) return FALSE;
  if ((int)s.size() >= size) {
    out[0] = 0;
    return FALSE;
  }
  s.copy(out, s.size());
  out[s.size()] = 0;
  return TRUE;
}

// Characters with a meaning of their own in a number picture.
static const char kSyntax[] = "0#?.,%Ee+-;'\"\\";

static bool IsQuote(char c) { return c == '\'' || c == '"'; }

// from: the separators of the source notation, to: those of the target, in the order
// {decimal, thousands}.
static BOOL Convert(const char* picture, const char from[2], const char to[2], char* out, int size) {
  std::string s;
  const char* p = picture ? picture : "";
  auto literal = [&](char c) {
    // A character that the target reads as a separator or an escape keeps its meaning escaped.
    if (c == to[0] || c == to[1] || c == '\\') s += '\\';
    s += c;
  };
  while (*p) {
    char c = *p;
    if (c == from[0]) {
      s += to[0];
      p++;
    } else if (c == from[1]) {
      s += to[1];
      p++;
    } else if (c == '\\') {
      if (!p[1]) {         // a trailing backslash stands for itself
        literal('\\');
        p++;
      } else {
        // A separator of the source that was escaped to stay literal needs no escape in the
        // target unless the target's syntax gives it a meaning.
        char e = p[1];
        if ((e == from[0] || e == from[1]) && e != to[0] && e != to[1] && !strchr(kSyntax, e)) {
          s += e;
        } else {
          s += '\\';
          s += e;
        }
        p += 2;
      }
    } else if (IsQuote(c)) {
      const char* end = p + 1;
      while (*end && *end != c) end++;
      if (c == to[0] || c == to[1] || !*end) {
        // The quote would read as a separator in the target (or is never closed): each
        // character of the text goes over escaped.
        for (const char* q = p + 1; q < end; q++) {
          s += '\\';
          s += *q;
        }
        p = *end ? end + 1 : end;
      } else {
        s.append(p, end + 1);
        p = end + 1;
      }
    } else if (c == to[0] || c == to[1]) {
      literal(c);
      p++;
    } else {
      s += c;
      p++;
    }
  }
  return Emit(s, out, size);
}

BOOL FmtPictureToCountry(const char* picture, const BYTE* profile, char* out, int size) {
  char to[2];
  Separators(profile, &to[0], &to[1]);
  const char from[2] = {'.', ','};
  return Convert(picture, from, to, out, size);
}

BOOL FmtPictureFromCountry(const char* picture, const BYTE* profile, char* out, int size) {
  char from[2];
  Separators(profile, &from[0], &from[1]);
  const char to[2] = {'.', ','};
  return Convert(picture, from, to, out, size);
}

BOOL FmtSetPictureCountry(int code) {
  if (code == 0) {
    g_current = nullptr;
    return TRUE;
  }
  const BYTE* profile = FmtLookupCountry(code);
  if (!profile) return FALSE;
  g_current = profile;
  return TRUE;
}

static const BYTE* Current() { return g_current ? g_current : FmtDefaultCountry(); }

BOOL FmtPictureToCurrent(const char* picture, char* out, int size) {
  return FmtPictureToCountry(picture, Current(), out, size);
}

BOOL FmtPictureFromCurrent(const char* picture, char* out, int size) {
  return FmtPictureFromCountry(picture, Current(), out, size);
}
