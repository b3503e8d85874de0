// wsprintf / wvsprintf with the Win16 format forms: %[-][0][#][width][.precision][size]type
// with the sizes l, h, F and N and the types d i u x X c s, output cut at 1024 bytes. Message
// boxes, status texts and file names are formatted through here.
#include <algorithm>
#include <cstring>

#include "platform/win/kernel/krnint.h"

namespace {

// Storing stops at WSPRINTF_MAX - 1 characters, which leaves room for the zero that wvsprintf
// writes at p[n]. Later characters are dropped silently, so callers need no space check of their
// own.
struct Out {
  LPSTR p;
  int n = 0;
  void Put(char c) {
    if (n < WSPRINTF_MAX - 1)
      p[n++] = c;
  }
  void Fill(char c, int count) {
    for (int i = 0; i < count; i++)
      Put(c);
  }
};

// Writes one converted field: prefix (sign or 0x), body, padded to width.
void Field(Out& out, const char* prefix, const char* body, int cchBody, int width, bool fLeft,
           bool fZero) {
  int cchPrefix = (int)strlen(prefix);
  int pad = width - cchPrefix - cchBody;
  if (pad < 0)
    pad = 0;
  if (!fLeft && !fZero)
    out.Fill(' ', pad);
  for (int i = 0; i < cchPrefix; i++)
    out.Put(prefix[i]);
  // Zeros go between prefix and body so that the sign stays in front: -42 in width 6 has a pad of
  // 3 and gives "-00042".
  if (!fLeft && fZero)
    out.Fill('0', pad);
  for (int i = 0; i < cchBody; i++)
    out.Put(body[i]);
  if (fLeft)
    out.Fill(' ', pad);
}

}  // namespace

int wvsprintf(LPSTR lpOut, LPCSTR lpFmt, va_list args) {
  if (!lpOut)
    return 0;
  Out out{lpOut};
  const char* f = lpFmt ? lpFmt : "";
  while (*f) {
    if (*f != '%') {
      out.Put(*f++);
      continue;
    }
    const char* start = f++;
    bool fLeft = false, fZero = false, fHash = false;
    for (;; f++) {
      if (*f == '-')
        fLeft = true;
      else if (*f == '0')
        fZero = true;
      else if (*f == '#')
        fHash = true;
      else
        break;
    }
    int width = 0;
    // Once the width reaches 10000 further digits are skipped but no longer added, so it stays at
    // or below 99999 and cannot overflow.
    while (*f >= '0' && *f <= '9')
      width = width < 10000 ? width * 10 + (*f++ - '0') : (f++, width);
    // -1 means no precision was given; a lone "." means 0.
    int prec = -1;
    if (*f == '.') {
      f++;
      prec = 0;
      while (*f >= '0' && *f <= '9')
        prec = prec < 10000 ? prec * 10 + (*f++ - '0') : (f++, prec);
    }
    char size = 0;
    // The last l or h wins; F and N are skipped without effect.
    while (*f == 'l' || *f == 'h' || *f == 'F' || *f == 'N') {
      if (*f == 'l' || *f == 'h')
        size = *f;
      f++;
    }
    char type = *f;
    // The format ended inside a conversion: its text is copied as it stands and no argument is
    // read.
    if (!type) {
      for (const char* q = start; q < f; q++)
        out.Put(*q);
      break;
    }
    f++;
    char digits[40];
    int cch = 0;
    switch (type) {
      case 'd':
      case 'i':
      case 'u':
      case 'x':
      case 'X': {
        bool fSigned = type == 'd' || type == 'i';
        // 64 bits hold both the int and unsigned ranges, so negating the lowest int below does not
        // overflow.
        int64_t v;
        if (size == 'l')
          v = fSigned ? (int64_t)va_arg(args, LONG) : (int64_t)va_arg(args, DWORD);
        else if (size == 'h')
          v = fSigned ? (int64_t)(SHORT)va_arg(args, int) : (int64_t)(WORD)va_arg(args, unsigned);
        else
          v = fSigned ? (int64_t)va_arg(args, int) : (int64_t)va_arg(args, unsigned);
        const char* prefix = "";
        uint64_t mag = (uint64_t)v;
        if (fSigned && v < 0) {
          prefix = "-";
          mag = (uint64_t)(-v);
        }
        unsigned base = (type == 'x' || type == 'X') ? 16 : 10;
        const char* set = type == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
        char rev[24];
        int nrev = 0;
        // The body runs at least once, so 0 yields one digit. Digits arrive lowest first and are
        // turned round below.
        do {
          rev[nrev++] = set[mag % base];
          mag /= base;
        } while (mag);
        // The cap of 30 keeps the result inside digits[40]. For 42 with precision 5, three zeros
        // give "00042".
        int zeros = prec > nrev ? std::min(prec, 30) - nrev : 0;
        if (zeros < 0)
          zeros = 0;
        while (zeros-- > 0)
          digits[cch++] = '0';
        while (nrev)
          digits[cch++] = rev[--nrev];
        if (fHash && base == 16 && v != 0)
          prefix = type == 'X' ? "0X" : "0x";
        // A precision switches zero padding off: "%08.3d" of 5 gives five spaces and "005".
        Field(out, prefix, digits, cch, width, fLeft, fZero && prec < 0);
        break;
      }
      case 'c': {
        // The length is fixed at 1, so even a zero character is stored and counted.
        digits[0] = (char)va_arg(args, int);
        Field(out, "", digits, 1, width, fLeft, false);
        break;
      }
      case 's': {
        const char* s = va_arg(args, const char*);
        if (!s)
          s = "(null)";
        // With a precision, no more than that many bytes are read, so the string may lack a
        // terminator there.
        int len = (int)(prec >= 0 ? strnlen(s, (size_t)prec) : strlen(s));
        Field(out, "", s, len, width, fLeft, false);
        break;
      }
      default:
        // Not a conversion: the character itself ("%%" gives "%").
        out.Put(type);
        break;
    }
  }
  // The returned count leaves out this zero.
  lpOut[out.n] = 0;
  return out.n;
}

int wsprintf(LPSTR lpOut, LPCSTR lpFmt, ...) {
  va_list args;
  va_start(args, lpFmt);
  int n = wvsprintf(lpOut, lpFmt, args);
  va_end(args);
  return n;
}
