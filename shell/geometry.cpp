// Units and pixels, inch texts and window style texts of window objects (see geometry.h).
// The arithmetic keeps the 16-bit factor and the 32-bit products of the original conversions,
// so that every stored length converts to the same pixels as it always did.
#include "shell/geometry.h"

#include <cstdio>
#include <cstring>
#include <string>

// Converts lengths between stored units and pixels, and numbers to and from their texts. Both
// pixel conversions go through Factor, the pixels in one inch: a font of 8 by 16 gives 80 across
// and 96 down. Inch texts are parsed by WobParseFixed, which works in integers only.
static WORD Factor(SIZE charSize, BOOL vertical) {
  return (WORD)(vertical ? 6 * charSize.cy : 10 * charSize.cx);
}

int WobUnitsToPixels(LONG units, SIZE charSize, BOOL vertical) {
  int32_t product = (int32_t)((uint32_t)units * (uint32_t)Factor(charSize, vertical));
  // Integer division cuts toward zero, so the half takes the sign of units: 1507 units at factor
  // 80 give 120560, then 121060, then 121 pixels.
  return units >= 0 ? (product + 500) / 1000 : (product - 500) / 1000;
}

LONG WobPixelsToUnits(int pixels, SIZE charSize, BOOL vertical) {
  int16_t factor = (int16_t)Factor(charSize, vertical);
  if (factor == 0) return 0;
  int32_t product = (int32_t)(int16_t)pixels * 1000;
  int32_t half = factor >> 1;
  return (product + (pixels >= 0 ? half : -half)) / factor;
}

int WobFormatInches(LONG units, char* buf) {
  // Negating as unsigned also holds for the lowest LONG, whose magnitude a LONG cannot store.
  uint32_t abs = units < 0 ? 0u - (uint32_t)units : (uint32_t)units;
  int n = sprintf(buf, "%s%lu.%03u", units < 0 ? "-" : "", (unsigned long)(abs / 1000),
                  (unsigned)(abs % 1000));
  if (buf[n - 1] == '0') buf[--n] = 0;
  // No third zero is dropped, so 1500 gives 1.5 and 2000 keeps 2.0.
  if (buf[n - 1] == '0') buf[--n] = 0;
  buf[n++] = '"';
  buf[n] = 0;
  return n;
}

BOOL WobParseInches(const char* text, LONG* units) {
  *units = 0;
  if (!text || !*text) return FALSE;
  std::string t(text);
  if (t.back() == '"') t.pop_back();
  return WobParseFixed(units, t.c_str(), 3);
}

int WobFormatHexLong(DWORD value, char* buf) { return sprintf(buf, "0x%08lX", (unsigned long)value); }

BOOL WobParseHexLong(const char* text, DWORD* value) {
  *value = 0;
  if (!text) return FALSE;
  const char* p = text;
  while (*p == ' ') p++;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) p += 2;
  if (!*p) return FALSE;
  DWORD v = 0;
  int digits = 0;
  for (; *p && *p != ' '; p++) {
    int d;
    if (*p >= '0' && *p <= '9') d = *p - '0';
    else if (*p >= 'a' && *p <= 'f') d = *p - 'a' + 10;
    else if (*p >= 'A' && *p <= 'F') d = *p - 'A' + 10;
    else return FALSE;
    // Leading zeros count too; eight digits fill the DWORD, so the shift loses no bits.
    if (++digits > 8) return FALSE;
    v = v << 4 | (DWORD)d;
  }
  while (*p == ' ') p++;
  if (*p) return FALSE;
  *value = v;
  return TRUE;
}

BOOL WobParseFixed(LONG* value, LPCSTR text, int decimals) {
  if (value) *value = 0;
  if (!text) return TRUE;
  LONG v = 0;
  bool negative = false, point = false;
  int read = 0;
  for (int i = 0; text[i]; i++) {
    char c = text[i];
    if (c == '-' && i == 0) {
      negative = true;
    } else if (c == '.' && !point) {
      point = true;
    } else if (c >= '0' && c <= '9' && v < 214748354) {
      // The bound above keeps the result inside a LONG: 214748353 gives at most 2147483539.
      v = v * 10 + (c - '0');
      if (point) read++;
    } else {
      return FALSE;
    }
  }
  // With three decimals, 1.5 is read as 15 and padded to 1500, while 1.2345 is read as 12345 and
  // cut to 1234.
  for (; read < decimals; read++) {
    if (v >= 214748364) return FALSE;
    v *= 10;
  }
  for (; read > decimals; read--) v /= 10;
  if (value) *value = negative ? -v : v;
  return TRUE;
}
