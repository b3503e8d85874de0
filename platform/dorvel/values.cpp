// Values between the program's data types and the databases: bound values (text, string, NUMBER
// digits, Date/Time and its date and time field forms) become database values, and the columns of
// a fetched row are written into the select buffers with their fetched lengths and statuses.
// NUMBER and Date/Time values are read and made by the number and date services
// (platform/vantor/number.h, platform/fennic/date.h); in the databases a Date/Time is the text
// "YYYY-MM-DD HH:MM:SS[.ffffff]" (or the back end's date and time types, which read that text).
// Called by client.cpp.
#include "platform/dorvel/internal.h"
#include "platform/fennic/date.h"
#include "platform/vantor/number.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

// A number from a column's text; booleans read as 1 and 0.
BOOL NumberFromText(BYTE* v, const char* s, size_t n) {
  bool letter = n > 0 && (s[0] | 0x20) >= 'a';   // digits, signs and points go straight on
  if (letter && ((n == 1 && (s[0] == 't' || s[0] == 'f')) || (n == 4 && !strncasecmp(s, "true", 4)) ||
                 (n == 5 && !strncasecmp(s, "false", 5)))) {
    NumFromInt64(v, s[0] == 't' || s[0] == 'T');
    return TRUE;
  }
  return NumFromTextN(v, s, (int)n);
}

BOOL NumberFromValue(BYTE* v, const DorValue& d) {
  switch (d.kind) {
    case dvInt: NumFromInt64(v, d.i); return TRUE;
    case dvReal: return NumFromDouble(v, d.r);
    case dvText: return NumberFromText(v, d.p, d.n);
    default: return FALSE;
  }
}

std::string DateText(const DateParts& p, bool date, bool time) {
  char buf[64];
  std::string out;
  if (date) {
    snprintf(buf, sizeof buf, "%04d-%02d-%02d", p.year, p.month, p.day);
    out = buf;
  }
  if (time) {
    snprintf(buf, sizeof buf, "%s%02d:%02d:%02d", date ? " " : "", p.hour, p.minute, p.second);
    out += buf;
    if (long us = DatMicrosecond(&p)) {
      snprintf(buf, sizeof buf, ".%06ld", us);
      out += buf;
    }
  }
  return out;
}

// Whether a text is ASCII (the same in Windows-1252), eight bytes at a time.
bool IsAscii(const char* s, size_t n) {
  uint64_t high = 0;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    memcpy(&w, s + i, 8);
    high |= w;
  }
  for (; i < n; i++) high |= (BYTE)s[i];
  return (high & 0x8080808080808080ULL) == 0;
}

// Copies a fetched text into a select buffer eight bytes at a time (the compiler's own inline
// copy of a length it knows to be below 256 is a string instruction, slow to start).
void CopyText(BYTE* dst, const char* src, size_t n) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    memcpy(&w, src + i, 8);
    memcpy(dst + i, &w, 8);
  }
  for (; i < n; i++) dst[i] = (BYTE)src[i];
}

// An ASCII digit (not the locale's: this runs for every character of every fetched date).
inline bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }

bool ReadDigits(const char* s, size_t n, size_t* i, int digits, int* out) {
  int v = 0;
  for (int k = 0; k < digits; k++) {
    if (*i >= n || !IsDigitChar(s[*i])) return false;
    v = v * 10 + (s[(*i)++] - '0');
  }
  *out = v;
  return true;
}

// Reads "YYYY-MM-DD[( |T|-)HH(:|.)MM[(:|.)SS[.ffffff]]][zone]", or a time alone, which gets the
// date 1899-01-01 as the system gives a time without a date. A zone suffix (+00, -05:30, Z) is
// dropped: the value is the wall time the database shows. The parts are not checked here.
bool PartsFromText(const char* s, size_t n, DateParts* p) {
  size_t i = 0;
  while (i < n && s[i] == ' ') i++;
  int y = 1899, mo = 1, d = 1, h = 0, mi = 0, se = 0;
  long us = 0;
  bool haveDate = n - i >= 10 && s[i + 4] == '-' && s[i + 7] == '-';
  if (haveDate) {
    if (!ReadDigits(s, n, &i, 4, &y) || s[i++] != '-' || !ReadDigits(s, n, &i, 2, &mo) ||
        s[i++] != '-' || !ReadDigits(s, n, &i, 2, &d))
      return false;
    if (i < n && (s[i] == ' ' || s[i] == 'T' || s[i] == '-')) i++;
  }
  if (i < n && IsDigitChar(s[i])) {
    if (!ReadDigits(s, n, &i, 2, &h)) return false;
    if (i >= n || (s[i] != ':' && s[i] != '.')) return false;
    i++;
    if (!ReadDigits(s, n, &i, 2, &mi)) return false;
    if (i + 1 < n && (s[i] == ':' || s[i] == '.') && IsDigitChar(s[i + 1])) {
      i++;
      if (!ReadDigits(s, n, &i, 2, &se)) return false;
      if (i < n && s[i] == '.') {
        i++;
        long scale = 100000;
        while (i < n && IsDigitChar(s[i])) {
          us += (s[i++] - '0') * scale;
          scale /= 10;
        }
      }
    }
  } else if (!haveDate) {
    return false;
  }
  if (i < n && (s[i] == '+' || s[i] == '-' || s[i] == 'Z')) i = n;
  while (i < n && s[i] == ' ') i++;
  if (i != n) return false;
  *p = DateParts();
  p->year = (WORD)y;
  p->month = (WORD)mo;
  p->day = (WORD)d;
  p->hour = (WORD)h;
  p->minute = (WORD)mi;
  p->second = (WORD)se;
  DatSetMicrosecond(p, us);
  return true;                           // DatMake checks the parts
}

// A NUMBER from the program's digit bytes (the value without its length byte).
BOOL NumberFromDigits(BYTE* v, const BYTE* digits, int count) {
  if (!digits || count < 1 || count > 12) return FALSE;
  memset(v, 0, NUM_SIZE);
  v[0] = (BYTE)count;
  memcpy(v + 1, digits, count);
  return TRUE;
}

}  // namespace

std::string DorValueText(const DorValue& v) {
  switch (v.kind) {
    case dvInt: return std::to_string(v.i);
    case dvReal: {
      NUMBER n;
      char buf[NUM_TEXT_MAX];
      if (std::fabs(v.r) < 1e40 && std::fabs(v.r) > 1e-40 && NumFromDouble(n, v.r) &&
          NumToText(n, buf, sizeof buf))
        return buf;
      char out[64];
      auto res = std::to_chars(out, out + sizeof out, v.r);
      return std::string(out, res.ptr);
    }
    case dvText: return DorFromUtf8(v.p, v.n);
    case dvBlob: return std::string(v.p, v.n);
    default: return std::string();
  }
}

BOOL DorBindValue(BYTE type, const BYTE* data, WORD length, int backend, DorBound* out,
                  DorError* e) {
  *out = DorBound();
  out->set = true;
  switch (type) {
    case dorTypeText:
    case dorTypeString: {
      size_t n = data ? strnlen((const char*)data, length) : 0;
      if (n == 0) return TRUE;                 // the empty string is the null string
      out->kind = dvText;
      out->s = DorToUtf8((const char*)data, n);
      return TRUE;
    }
    case dorTypeNumber: {
      if (length == 0) return TRUE;
      NUMBER v;
      char text[NUM_TEXT_MAX];
      if (!NumberFromDigits(v, data, length) || !NumToText(v, text, sizeof text)) {
        DorFail(e, dorErrConvert);
        return FALSE;
      }
      if (backend == dorBackSqlite) {
        // SQLite keeps whole numbers as integers and others as doubles where that is exact
        NUMBER whole, back;
        if (NumTruncate(whole, v, 0) && NumCompare(whole, v) == 0 && std::fabs(NumToDouble(v)) < 9e18) {
          out->kind = dvInt;
          out->i = NumToInt64(v);
          return TRUE;
        }
        double r = NumToDouble(v);
        if (NumFromDouble(back, r) && NumCompare(back, v) == 0) {
          out->kind = dvReal;
          out->r = r;
          return TRUE;
        }
      }
      out->kind = dvText;                      // the exact decimal text
      out->s = text;
      return TRUE;
    }
    case dorTypeDateTime:
    case dorTypeDate:
    case dorTypeTime: {
      int count = length & 0x0F;               // the high bits mark an empty date or time field
      if (count == 0) return TRUE;
      NUMBER v;
      DateParts p;
      if (!NumberFromDigits(v, data, count) || !DatSplit(v, &p)) {
        DorFail(e, dorErrBadDate);
        return FALSE;
      }
      out->kind = dvText;
      out->s = DateText(p, type != dorTypeTime, type != dorTypeDate);
      return TRUE;
    }
    default:
      DorFail(e, dorErrBadType);
      return FALSE;
  }
}

BOOL DorPutValue(DorCursor* k, int col, const DorValue& v) {
  const DorSelect& sb = k->selects[col];
  BYTE& len = k->fetchedLength[col];
  BYTE& status = k->fetchedStatus[col];
  len = 0;
  status = v.kind == dvNull ? dorStatusNull : dorStatusValue;
  switch (sb.type) {
    case 0: {                                  // no buffer (a long column): its status only
      size_t n = v.kind == dvText || v.kind == dvBlob ? v.n : DorValueText(v).size();
      len = (BYTE)(n > 255 ? 255 : n);
      return TRUE;
    }
    case dorTypeText:
    case dorTypeString: {
      if (v.kind == dvNull) {
        sb.buffer[0] = 0;
        return TRUE;
      }
      size_t n;
      const char* src;
      std::string conv;
      if (v.kind == dvText && IsAscii(v.p, v.n)) {
        src = v.p;
        n = v.n;
      } else {
        conv = DorValueText(v);
        src = conv.data();
        n = conv.size();
      }
      size_t put = n < sb.length ? n : sb.length;
      CopyText(sb.buffer, src, put);
      if (put < sb.length) sb.buffer[put] = 0;
      len = (BYTE)put;
      if (put < n) status = dorStatusTruncated;
      return TRUE;
    }
    case dorTypeNumber:
    case dorTypeDateTime:
    case dorTypeDate:
    case dorTypeTime: {
      if (v.kind == dvNull) return TRUE;
      NUMBER n;
      BOOL ok = FALSE;
      if (sb.type == dorTypeNumber) {
        ok = NumberFromValue(n, v);
      } else if (v.kind == dvText) {
        DateParts p;
        ok = PartsFromText(v.p, v.n, &p) && DatMake(n, &p);
      }
      if (!ok) {
        DorFail(&k->error, sb.type == dorTypeNumber ? dorErrConvert : dorErrBadDate);
        return FALSE;
      }
      int count = NumCount(n);                 // 0 when the text was blank: a null value
      int room = sb.length < 12 ? sb.length : 12;
      if (count > room) {
        DorFail(&k->error, dorErrBufferSmall);
        return FALSE;
      }
      memcpy(sb.buffer, n + 1, count);
      len = (BYTE)count;
      if (count == 0) status = dorStatusNull;
      return TRUE;
    }
  }
  DorFail(&k->error, dorErrBadType);
  return FALSE;
}
