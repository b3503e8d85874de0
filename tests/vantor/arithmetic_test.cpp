// The decimal arithmetic of the 13-byte number against the cases that gen_cases.py computed
// with Python's decimal module (cases.txt: arithmetic, powers, doubles both ways, text in,
// scientific pictures), plus the byte form, null rules and conversions.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/vantor/number.h"
#include "platform/vantor/picture.h"

namespace {

std::string Text(const BYTE* v) {
  char buf[NUM_TEXT_MAX];
  EXPECT_TRUE(NumToText(v, buf, sizeof buf));
  return buf;
}

void Make(BYTE* v, const char* text) { ASSERT_TRUE(NumFromText(v, text)) << text; }

std::string Bytes(const BYTE* v) {
  std::string s;
  char h[4];
  for (int i = 0; i < NUM_SIZE; i++) {
    snprintf(h, sizeof h, "%02X ", v[i]);
    s += h;
  }
  return s;
}

TEST(NumberCases, EveryRowOfTheIndependentTable) {
  std::ifstream in(std::string(FDX_TEST_DATA) + "/cases.txt");
  ASSERT_TRUE(in.good());
  std::string line;
  int rows = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream f(line);
    std::string op, sa, sb, se;
    f >> op >> sa >> sb >> se;
    SCOPED_TRACE(line);
    NUMBER a, b, r, want;
    rows++;
    if (op == "text") {
      // text in: the value read, or "bad" for a text that must be refused
      NumFromLong(r, 7);
      bool read = NumFromText(r, sa.c_str());
      EXPECT_EQ(read, se != "bad");
      if (se == "bad") {
        EXPECT_EQ(NumToLong(r), 7);
        continue;
      }
      Make(want, se.c_str());
      EXPECT_EQ(Bytes(r), Bytes(want)) << Text(r) << " != " << Text(want);
      continue;
    }
    Make(a, sa.c_str());
    if (op == "tod") {
      // to double: the double nearest the value, written as Python's repr
      EXPECT_EQ(NumToDouble(a), strtod(se.c_str(), nullptr));
      continue;
    }
    if (op == "sci") {
      // a scientific picture; the expected text is its output
      PicRequest q;
      PicInit(&q);
      q.kind = PIC_NUMBER_PICTURE;
      q.picture = "0.0#E+0#";
      char out[80];
      q.out = out;
      q.outSize = sizeof out;
      NumCopy(q.number, a);
      ASSERT_TRUE(PicFormatNumber(&q));
      EXPECT_EQ(std::string(out), se);
      continue;
    }
    if (sb != "-") Make(b, sb.c_str());
    bool ok = true;
    if (op == "add") ok = NumAdd(r, a, b);
    else if (op == "sub") ok = NumSub(r, a, b);
    else if (op == "mul") ok = NumMul(r, a, b);
    else if (op == "div") ok = NumDiv(r, a, b);
    else if (op == "mod") ok = NumMod(r, a, b);
    else if (op == "pow") ok = NumPower(r, a, b);
    else if (op == "round") ok = NumRound(r, a, NumToLong(b));
    else if (op == "trunc") ok = NumTruncate(r, a, NumToLong(b));
    else if (op == "floor") ok = NumFloor(r, a);
    else if (op == "shift") ok = NumShift10(r, a, NumToLong(b));
    else if (op == "cmp") NumFromLong(r, NumCompare(a, b));
    else if (op == "dbl") ok = NumFromDouble(r, NumToDouble(a));   // a: the double's repr
    else FAIL() << "unknown op " << op;
    if (se == "null") {
      EXPECT_FALSE(ok);
      EXPECT_TRUE(NumIsNull(r));
      continue;
    }
    EXPECT_TRUE(ok);
    Make(want, se.c_str());
    // The canonical byte form, so equal values are equal bytes.
    EXPECT_EQ(Bytes(r), Bytes(want)) << Text(r) << " != " << Text(want);
  }
  EXPECT_GT(rows, 2000);
}

TEST(NumberForm, BytesOfKnownValues) {
  struct Case { const char* name; const char* text; BYTE bytes[6]; };
  const Case kCases[] = {
      {"zero", "0", {1, 0x80}},
      {"one", "1", {2, 0xC1, 1}},
      {"hundred", "100", {2, 0xC2, 1}},
      {"minus one and a half", "-1.5", {3, 0x41, 1, 50}},
      {"a hundredth", "0.01", {2, 0xBF + 1, 1}},
      {"a thousandth", "0.001", {2, 0xBF, 10}},
      {"12345", "12345", {4, 0xC3, 1, 23, 45}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    NUMBER v;
    Make(v, c.text);
    int n = c.bytes[0] + 1;
    EXPECT_EQ(0, memcmp(v, c.bytes, n)) << Bytes(v);
    for (int i = n; i < NUM_SIZE; i++) EXPECT_EQ(0, v[i]);
    EXPECT_EQ(Text(v), std::string(c.text[0] == '0' && c.text[1] == 0 ? "0" : c.text));
  }
}

TEST(NumberForm, TwentyTwoDigitsAtMostAndTiesToEven) {
  struct Case { const char* name; const char* in; const char* out; };
  const Case kCases[] = {
      {"22 digits kept", "1234567890123456789012", "1234567890123456789012"},
      {"odd digit count keeps 21", "12345678901234567890123", "12345678901234567890100"},
      {"odd leading pair keeps 21", "123456789012345678901.5", "123456789012345678902"},
      {"tie to even, down", "1234567890123456789012.5", "1234567890123456789012"},
      {"tie to even, up", "1234567890123456789013.5", "1234567890123456789014"},
      {"just above a tie", "1234567890123456789012.5000000000000000000000000000000000000001",
       "1234567890123456789013"},
      {"carry through every digit", "9999999999999999999999.5", "10000000000000000000000"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    NUMBER v;
    Make(v, c.in);
    EXPECT_EQ(Text(v), c.out);
  }
}

TEST(NumberNull, ZeroFilledIsNullAndFalse) {
  NUMBER v = {0};
  EXPECT_TRUE(NumIsNull(v));
  EXPECT_FALSE(NumIsZero(v));
  EXPECT_FALSE(NumIsTrue(v));
  v[0] = NUM_EMPTY_DATE;            // the field marks keep the count bits 0
  EXPECT_TRUE(NumIsNull(v));
  v[0] = NUM_EMPTY_TIME;
  EXPECT_TRUE(NumIsNull(v));
  NUMBER z;
  NumFromShort(z, 0);
  EXPECT_FALSE(NumIsNull(z));
  EXPECT_TRUE(NumIsZero(z));
  EXPECT_FALSE(NumIsTrue(z));
  NumFromShort(z, 1);
  EXPECT_TRUE(NumIsTrue(z));
}

TEST(NumberNull, NullOperandsAndDivisionByZero) {
  NUMBER n = {0}, one, zero, r;
  NumFromLong(one, 1);
  NumSetZero(zero);
  EXPECT_TRUE(NumAdd(r, n, one));
  EXPECT_TRUE(NumIsNull(r));
  EXPECT_TRUE(NumMul(r, one, n));
  EXPECT_TRUE(NumIsNull(r));
  EXPECT_FALSE(NumDiv(r, one, zero));
  EXPECT_TRUE(NumIsNull(r));
  EXPECT_FALSE(NumMod(r, one, zero));
  EXPECT_EQ(NumCompare(n, one), -1);
  EXPECT_EQ(NumCompare(one, n), 1);
  EXPECT_EQ(NumCompare(n, n), 0);
  NumNegate(n);
  EXPECT_TRUE(NumIsNull(n));
  NumNullToZero(n);
  EXPECT_TRUE(NumIsZero(n));
  EXPECT_EQ(NumToLong(r), 0);
}

TEST(NumberForm, ForeignBytesDoNotBreakArithmetic) {
  // Bytes from a file that this library did not write: a count above 12, digit bytes above
  // 99, a leading zero digit. They read as something and never crash.
  NUMBER v = {0x0F, 0xC2, 0, 5, 200, 7, 1, 2, 3, 4, 5, 6, 7};
  NUMBER r, one;
  NumFromLong(one, 1);
  EXPECT_TRUE(NumAdd(r, v, one));
  EXPECT_FALSE(NumIsNull(r));
  NUMBER w = {3, 0xC2, 0, 5};        // 0.00 05 x 100^2 = 5
  EXPECT_EQ(NumToLong(w), 5);
  EXPECT_EQ(NumCompare(w, one), 1);
}

TEST(NumberConvert, Integers) {
  struct Case { const char* name; const char* text; LONG l; DWORD ul; WORD w; };
  const Case kCases[] = {
      {"fraction cut toward zero", "-7.9", -7, (DWORD)-7, (WORD)-7},
      {"int32 limit", "2147483647", 2147483647, 2147483647u, 0xFFFF},
      {"above int32 saturates", "3000000000", 2147483647, 3000000000u, 0xFFFF},
      {"below int32 saturates", "-3000000000", INT32_MIN, 0x80000000u, 0},
      {"word range", "40000", 40000, 40000, 40000},
      {"huge", "1e50", 2147483647, 0xFFFFFFFFu, 0xFFFF},
      {"tiny", "1e-50", 0, 0, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    NUMBER v;
    Make(v, c.text);
    EXPECT_EQ(NumToLong(v), c.l);
    EXPECT_EQ(NumToULong(v), c.ul);
    EXPECT_EQ(NumToWord(v), c.w);
  }
  // 64-bit truncation of fractions, by coefficient size and digits dropped, and the 64-bit
  // integers written back (from one digit to ten base-100 digits)
  struct Case64 { const char* text; int64_t n; };
  const Case64 kCases64[] = {
      {"123456.789", 123456},
      {"-98765432109876.54321", -98765432109876},
      {"12345678901234567.891234", 12345678901234567},
      {"-9.87654321098765432109", -9},
      {"0.000000000000000000001", 0},
      {"0.75", 0},
      {"-0.999", 0},
      {"9223372036854775807.5", INT64_MAX},
      {"-9223372036854775808.9", INT64_MIN},
  };
  for (const Case64& c : kCases64) {
    SCOPED_TRACE(c.text);
    NUMBER v, w;
    Make(v, c.text);
    EXPECT_EQ(NumToInt64(v), c.n);
    NumFromInt64(w, c.n);
    EXPECT_EQ(Text(w), std::to_string(c.n));
  }
  for (int64_t n : {(int64_t)7, (int64_t)-100, (int64_t)1010101, (int64_t)9999999999999999,
                    (int64_t)10000000000000000, (int64_t)-1234567890123456789}) {
    NUMBER w;
    NumFromInt64(w, n);
    EXPECT_EQ(Text(w), std::to_string(n));
    EXPECT_EQ(NumToInt64(w), n);
  }
  NUMBER v;
  NumFromLong(v, INT32_MIN);
  EXPECT_EQ(Text(v), "-2147483648");
  NumFromULong(v, 0xFFFFFFFFu);
  EXPECT_EQ(Text(v), "4294967295");
  NumFromShort(v, -32768);
  EXPECT_EQ(Text(v), "-32768");
  NumFromWord(v, 65535);
  EXPECT_EQ(Text(v), "65535");
  // 32-bit integers written as the 64-bit ones are, from one digit to five base-100 digits
  for (LONG n : {0, 1, -1, 99, -100, 12345, 99999999, 100000000, -100000001, 1000000000, 1999999999,
                 -2147483647, INT32_MAX}) {
    NUMBER w;
    NumFromLong(w, n);
    NumFromInt64(v, n);
    EXPECT_EQ(Bytes(w), Bytes(v)) << n;
    EXPECT_EQ(Text(w), std::to_string(n));
  }
}

// The integer part of values below 1 and of stored forms the arithmetic does not write: digit
// bytes above 99 read as 99, bytes past the count are not read, a count above 12 reads as 12.
TEST(NumberConvert, IntegersOfStoredForms) {
  struct Case { const char* name; NUMBER v; int64_t n; LONG l; };
  const Case kCases[] = {
      {"0.75", {2, 0xC0, 75}, 0, 0},
      {"-0.99 99", {3, 0x40, 99, 99}, 0, 0},
      {"odd zero", {1, 0x85}, 0, 0},
      {"trailing zero digits dropped", {2, 0xC3, 12}, 120000, 120000},
      {"bytes past the count", {3, 0xC3, 12, 34, 56, 78, 200}, 123400, 123400},
      {"bytes past the count, negative", {3, 0x43, 12, 34, 56}, -123400, -123400},
      {"a leading zero digit", {3, 0xC2, 0, 5}, 5, 5},
      {"a digit above 99 before the point", {4, 0xC2, 5, 150, 7}, 599, 599},
      {"a digit above 99 after the point", {4, 0xC1, 5, 150, 7}, 5, 5},
      {"count above 12", {0x0F, 0xC2, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 102, 102},
      {"zero with bytes past the count", {1, 0xC3, 12, 34}, 0, 0},
      {"eight digits before the point of eleven",
       {12, 0x48, 12, 34, 56, 78, 90, 12, 34, 56, 78, 90, 12}, -1234567890123456, INT32_MIN},
      {"high bits in byte 0", {0x23, 0xC2, 12, 34}, 1234, 1234},
      {"sixteen digits", {9, 0xC8, 99, 99, 99, 99, 99, 99, 99, 99}, 9999999999999999, INT32_MAX},
      {"sixteen digits, negative", {9, 0x48, 99, 99, 99, 99, 99, 99, 99, 99}, -9999999999999999, INT32_MIN},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(NumToInt64(c.v), c.n);
    EXPECT_EQ(NumToLong(c.v), c.l);
  }
}

TEST(NumberConvert, Doubles) {
  struct Case { const char* name; double d; const char* text; };
  const Case kCases[] = {
      {"a tenth is the shortest decimal", 0.1, "0.1"},
      {"a third", 1.0 / 3, "0.3333333333333333"},
      {"large", 1.5e20, "150000000000000000000"},
      {"small", -2.5e-10, "-0.00000000025"},
      {"integer", 86400.0, "86400"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    NUMBER v;
    ASSERT_TRUE(NumFromDouble(v, c.d));
    EXPECT_EQ(Text(v), c.text);
    EXPECT_EQ(NumToDouble(v), c.d);
  }
  NUMBER v;
  EXPECT_FALSE(NumFromDouble(v, NAN));
  EXPECT_TRUE(NumIsNull(v));
  EXPECT_FALSE(NumFromDouble(v, INFINITY));
  // Correct rounding of a 22-digit value to the nearest double.
  Make(v, "0.1000000000000000055511");
  EXPECT_EQ(NumToDouble(v), 0.1);
  Make(v, "1234567890123456789012");
  EXPECT_EQ(NumToDouble(v), 1234567890123456789012.0);
  // Stored forms not written by the arithmetic: a digit byte above 99 reads as 99, bytes past
  // the count are not read.
  static const struct { BYTE bytes[NUM_SIZE]; double d; } kOdd[] = {
      {{2, 0xC0, 150}, 0.99},
      {{3, 0x41, 12, 200}, -12.99},
      {{9, 0xC4, 1, 2, 3, 4, 5, 6, 7, 255}, 1020304.05060799},
      {{4, 0xC1, 12, 34, 56, 78, 90}, 12.3456},
  };
  for (const auto& odd : kOdd) EXPECT_EQ(NumToDouble(odd.bytes), odd.d) << Bytes(odd.bytes);
}

// The shortest decimal of a double against the standard library's shortest digits (to_chars),
// an independent implementation: random doubles over the whole range and just beyond it, powers
// of two (whose lower neighbour is nearer) with their neighbours, powers of ten and their
// neighbours, whole numbers and short decimals (exact integers and halves after scaling).
TEST(NumberConvert, ShortestDoubleAgreesWithTheLibrary) {
  auto check = [](double d) {
    NUMBER got, want;
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf - 1, d, std::chars_format::scientific);
    *res.ptr = 0;
    BOOL inRange = NumFromText(want, buf);
    BOOL ok = NumFromDouble(got, d);
    ASSERT_EQ(ok, inRange) << buf;
    if (ok) {
      ASSERT_EQ(Bytes(got), Bytes(want)) << buf << " gave " << Text(got);
    }
  };
  std::mt19937_64 random(19);
  for (int i = 0; i < 300000; i++) {
    uint64_t bits = random();
    uint64_t exponent = 1023 - 450 + random() % 880;         // 2^-450 .. 2^430
    bits = (bits & ((1ULL << 52) - 1)) | (exponent << 52) | (bits & (1ULL << 63));
    double d;
    memcpy(&d, &bits, 8);
    check(d);
  }
  for (int e = -450; e < 430; e++) {
    double p = std::ldexp(1.0, e);
    check(p);
    check(std::nextafter(p, 0.0));
    check(std::nextafter(p, INFINITY));
  }
  for (int e = -131; e <= 127; e++) {
    double p = std::pow(10.0, e);
    check(p);
    check(std::nextafter(p, 0.0));
    check(std::nextafter(p, INFINITY));
  }
  // decimals of 1 to 17 digits from 1e-30 to 1e40 and their neighbours (those of up to 15
  // digits take a way of their own)
  for (int i = 0; i < 300000; i++) {
    char text[48];
    int digits = 1 + (int)(random() % 17);
    unsigned long long mantissa = random() % 100000000000000000ULL;
    snprintf(text, sizeof text, "%llue%d", mantissa % (unsigned long long)std::pow(10.0, digits),
             (int)(random() % 71) - 30 - digits);
    double d = strtod(text, nullptr);
    check(d);
    check(std::nextafter(d, 0.0));
    check(std::nextafter(d, INFINITY));
  }
  // the doubles nearest the points halfway between two decimals of 15 to 17 digits, where the
  // nearer of two candidates is chosen
  for (int i = 0; i < 100000; i++) {
    char text[48];
    int digits = 15 + (int)(random() % 3);
    unsigned long long lowest = (unsigned long long)std::pow(10.0, digits - 1);
    snprintf(text, sizeof text, "%llu5e%d", lowest + random() % (9 * lowest),
             (int)(random() % 81) - 41 - digits);
    double d = strtod(text, nullptr);
    check(d);
    check(std::nextafter(d, 0.0));
    check(std::nextafter(d, INFINITY));
  }
  // doubles c x 2^q whose interval has an end, (2c +- 1) x 2^(q - 1), on a whole decimal of the
  // scale 10^k (k = floor(q log10 2)), so on the boundary of the digits searched for: 5^k divides
  // 2c +- 1
  for (int q = 1; q <= 76; q++) {
    uint64_t m = 1;
    for (int k = (int)std::floor(q * std::log10(2.0)); k > 0; k--) m *= 5;
    for (uint64_t r : {(m - 1) / 2, (m + 1) / 2 % m}) {       // 2c + 1 and 2c - 1 divisible
      uint64_t c = (1ULL << 52) + (r + m - (1ULL << 52) % m) % m;
      for (int i = 0; i < 40 && c < (1ULL << 53); i++, c += m) {
        check(std::ldexp((double)c, q));
        check(std::nextafter(std::ldexp((double)c, q), 0.0));
      }
    }
  }
  for (int i = 1; i < 20000; i++) {
    check((double)i);
    check(i * 0.25);
    check(i * 0.01);
    check(i * 1e15);
    check(i * 1e-7);
    check(i / 3.0);
  }
}

TEST(NumberText, ReadAndWrite) {
  struct Case { const char* name; const char* in; const char* out; };
  const Case kCases[] = {
      {"blanks and plus", "  +12.50 ", "12.5"},
      {"leading point", ".5", "0.5"},
      {"trailing point", "5.", "5"},
      {"exponent", "1.5E+10", "15000000000"},
      {"negative exponent", "-25e-3", "-0.025"},
      {"hexadecimal", "0x7FFF", "32767"},
      {"negative hexadecimal", "-0x10", "-16"},
      {"negative zero is zero", "-0.000", "0"},
      {"many leading zeros", "000000000000000000000000000000000000000042", "42"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    NUMBER v;
    Make(v, c.in);
    EXPECT_EQ(Text(v), c.out);
  }
  const char* kBad[] = {"abc", "1.2.3", "1e", "--1", "0x", "0xG", "1 2", "e5", "."};
  for (const char* t : kBad) {
    SCOPED_TRACE(t);
    NUMBER v;
    NumFromLong(v, 9);
    EXPECT_FALSE(NumFromText(v, t));
    EXPECT_EQ(NumToLong(v), 9);      // unchanged on failure
  }
  NUMBER v;
  EXPECT_TRUE(NumFromText(v, "   "));
  EXPECT_TRUE(NumIsNull(v));
  EXPECT_FALSE(NumFromText(v, "1e200"));
  char buf[NUM_TEXT_MAX];
  Make(v, "-0.25");
  ASSERT_TRUE(NumToText(v, buf, sizeof buf, ',', FALSE));
  EXPECT_STREQ(buf, "-,25");
  EXPECT_FALSE(NumToText(v, buf, 5));
  Make(v, "9.9e125");
  ASSERT_TRUE(NumToText(v, buf, sizeof buf));
  EXPECT_EQ(strlen(buf), 126u);
}

TEST(NumberText, LexerLiteral) {
  struct Case { const char* text; int len; const char* value; };
  const Case kCases[] = {
      {"12+3", 2, "12"},       {"1.25)", 4, "1.25"},   {"3e2*x", 3, "300"},
      {"2.5E-1", 6, "0.25"},   {".5", 2, "0.5"},       {"7.", 2, "7"},
      {"abc", 0, nullptr},     {"-5", 0, nullptr},     {"1e+", -1, nullptr},
      {"1e999", -1, nullptr},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    NUMBER v;
    EXPECT_EQ(NumScanLiteral(c.text, v), c.len);
    if (c.value) {
      EXPECT_EQ(Text(v), c.value);
    }
  }
}

TEST(NumberArith, QuotientSumIsDivisionThenAddition) {
  // The date services' one-step days + microseconds / day gives the bytes of the two steps.
  struct Case { int64_t whole, num, den; };
  std::vector<Case> cases = {{0, 0, 7}, {45000, 1, 86400000000LL}, {-3, 1, 3}, {0, 2, 3},
                             {1, -1, 3}, {7, 86399999999LL, 86400000000LL},
                             {INT64_MAX, INT64_MAX, 1}, {INT64_MIN, INT64_MIN, -1},
                             {5, 1, INT64_MAX}, {0, 1, INT64_MAX}, {123456789, 5, 10}};
  unsigned long long x = 20261227;
  auto next = [&x] { return x = x * 6364136223846793005ULL + 1442695040888963407ULL; };
  for (int i = 0; i < 20000; i++) {
    int64_t w = (int64_t)(next() >> (i % 60)) * (i % 2 ? 1 : -1);
    int64_t n = (int64_t)(next() >> (i % 63 + 1)) * (i % 3 ? 1 : -1);
    int64_t d = (int64_t)(next() >> (i % 50 + 14)) + 1;
    cases.push_back({w, n, d});
    // days of one to four base-100 digits
    int64_t days = (int64_t)(next() % (i % 4 == 0 ? 100 : i % 4 == 1 ? 10000 : 3000000));
    cases.push_back({days, (int64_t)(next() % 86400000000ULL), 86400000000LL});
  }
  for (const Case& c : cases) {
    NUMBER w, n, d, q, want, got;
    NumFromInt64(w, c.whole);
    NumFromInt64(n, c.num);
    NumFromInt64(d, c.den);
    ASSERT_TRUE(NumDiv(q, n, d));
    ASSERT_TRUE(NumAdd(want, w, q));
    ASSERT_TRUE(NumAddQuotient(got, c.whole, c.num, c.den));
    ASSERT_EQ(Bytes(got), Bytes(want)) << c.whole << " + " << c.num << " / " << c.den;
  }
  NUMBER r;
  EXPECT_FALSE(NumAddQuotient(r, 1, 1, 0));
  EXPECT_TRUE(NumIsNull(r));
}

TEST(NumberArith, EdgeOperations) {
  NUMBER a, b, r;
  // Scaling for inches and percentages.
  Make(a, "12.5");
  ASSERT_TRUE(NumShift10(r, a, -2));
  EXPECT_EQ(Text(r), "0.125");
  ASSERT_TRUE(NumShift10(r, a, 3));
  EXPECT_EQ(Text(r), "12500");
  // Negative decimals round to tens and hundreds.
  Make(a, "1250");
  ASSERT_TRUE(NumRound(r, a, -2));
  EXPECT_EQ(Text(r), "1300");
  ASSERT_TRUE(NumTruncate(r, a, -2));
  EXPECT_EQ(Text(r), "1200");
  // Power with a fractional exponent goes through double.
  Make(a, "16");
  Make(b, "0.5");
  ASSERT_TRUE(NumPower(r, a, b));
  EXPECT_EQ(Text(r), "4");
  Make(a, "-8");
  EXPECT_FALSE(NumPower(r, a, b));
  NumSetZero(a);
  NumFromLong(b, -1);
  EXPECT_FALSE(NumPower(r, a, b));
  // Results alias their operands.
  Make(a, "3");
  ASSERT_TRUE(NumMul(a, a, a));
  EXPECT_EQ(Text(a), "9");
  // Underflow becomes zero, not an error.
  Make(a, "1e-100");
  ASSERT_TRUE(NumMul(r, a, a));
  EXPECT_TRUE(NumIsZero(r));
}

}  // namespace

// Sums and differences of integers of different magnitudes (the common case of counters): exact
// and in the canonical form, up to and past the 18 digits that a machine integer sum can hold.
TEST(NumberArith, IntegerSumsAcrossMagnitudes) {
  struct {
    const char* op;
    const char* a;
    const char* b;
    const char* want;
  } cases[] = {
      {"add", "999999999999999999", "1", "1000000000000000000"},
      {"sub", "-999999999999999999", "999999999999999999", "-1999999999999999998"},
      {"sub", "123456789012345678", "123456789012345679", "-1"},
      {"add", "5", "-5", "0"},
      {"add", "0", "-1200", "-1200"},
      {"add", "1000000000000000000", "1", "1000000000000000001"},   // past 10^18: the general way
      {"add", "4999999", "0.5", "4999999.5"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " " + c.op + " " + c.b);
    NUMBER a, b, r, want;
    Make(a, c.a);
    Make(b, c.b);
    Make(want, c.want);
    ASSERT_TRUE(std::string(c.op) == "add" ? NumAdd(r, a, b) : NumSub(r, a, b));
    EXPECT_EQ(Bytes(r), Bytes(want)) << Text(r);
  }
}

namespace {
// The value m * 10^k (negated with neg) as an integer in units of 10^low (low <= k).
__int128 LinedUp(long long m, int k, bool neg, int low) {
  __int128 v = m;
  for (int i = low; i < k; i++) v *= 10;
  return neg ? -v : v;
}
}  // namespace

// Sums and differences of values of different magnitudes, with digits after the point too,
// against the exact sum in a 128-bit integer scaled to the smaller operand's last digit: the
// stored bytes must be the canonical form of the exact value.
TEST(NumberArith, SumsAcrossMagnitudesAreExact) {
  std::mt19937_64 random(28);
  auto text = [](__int128 v, int exponent) {
    bool neg = v < 0;
    unsigned __int128 m = neg ? -(unsigned __int128)v : (unsigned __int128)v;
    std::string digits;
    do {
      digits.insert(digits.begin(), (char)('0' + (int)(m % 10)));
      m /= 10;
    } while (m);
    return (neg ? "-" : "") + digits + "e" + std::to_string(exponent);
  };
  for (int k = 0; k < 20000; k++) {
    static const long long kPow10[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
    long long ma = 1 + (long long)(random() % (uint64_t)kPow10[1 + random() % 8]);
    long long mb = 1 + (long long)(random() % (uint64_t)kPow10[1 + random() % 8]);
    int ka = (int)(random() % 27) - 13, kb = ka + (int)(random() % 27) - 13;
    if (random() % 4 == 0) mb = ma * kPow10[random() % 3] + (long long)(random() % 3) - 1;   // near cancellation
    if (mb <= 0) mb = 1;
    bool negA = random() & 1, negB = random() & 1, subtract = random() & 1;
    int low = ka < kb ? ka : kb;
    __int128 a = LinedUp(ma, ka, negA, low), b = LinedUp(mb, kb, negB, low);
    std::string ta = text(negA ? -(__int128)ma : ma, ka), tb = text(negB ? -(__int128)mb : mb, kb);
    SCOPED_TRACE(ta + (subtract ? " - " : " + ") + tb);
    NUMBER x, y, r, want;
    Make(x, ta.c_str());
    Make(y, tb.c_str());
    Make(want, text(subtract ? a - b : a + b, low).c_str());
    ASSERT_TRUE(subtract ? NumSub(r, x, y) : NumAdd(r, x, y));
    ASSERT_EQ(Bytes(r), Bytes(want)) << Text(r);
  }
}

// Comparisons of short values (up to fourteen digits, the same or different magnitudes, equal
// values written differently, zero, both signs) against the exact order of their lined-up
// integers.
TEST(NumberArith, ComparisonsFollowTheExactOrder) {
  std::mt19937_64 random(29);
  static const long long kPow10[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000,
                                     1000000000, 10000000000, 100000000000, 1000000000000,
                                     10000000000000, 100000000000000};
  for (int k = 0; k < 20000; k++) {
    long long ma = (long long)(random() % (uint64_t)kPow10[1 + random() % 14]);
    long long mb = (long long)(random() % (uint64_t)kPow10[1 + random() % 14]);
    int ka = (int)(random() % 17) - 8, kb = ka + (int)(random() % 17) - 8;
    int shift = (int)(random() % 3);
    // The same value with fewer digits written, or one at its last digit's distance.
    if (random() % 4 == 0 && ma < kPow10[12]) {
      mb = ma * kPow10[shift] + (long long)(random() % 3) - 1;
      kb = ka - shift;
      if (mb < 0) mb = 0;
    }
    bool negA = random() & 1, negB = random() & 1;
    int low = ka < kb ? ka : kb;
    __int128 a = LinedUp(ma, ka, negA, low), b = LinedUp(mb, kb, negB, low);
    std::string ta = (negA ? "-" : "") + std::to_string(ma) + "e" + std::to_string(ka);
    std::string tb = (negB ? "-" : "") + std::to_string(mb) + "e" + std::to_string(kb);
    SCOPED_TRACE(ta + " <=> " + tb);
    NUMBER x, y;
    Make(x, ta.c_str());
    Make(y, tb.c_str());
    int want = (a > b) - (a < b);
    ASSERT_EQ(NumCompare(x, y), want);
    ASSERT_EQ(NumCompare(y, x), -want);
  }
}

// The order of stored forms the arithmetic does not write, against values written as usual.
TEST(NumberArith, ComparisonsOfStoredForms) {
  struct Case { const char* name; NUMBER a, b; int want; };
  const Case kCases[] = {
      {"a leading zero digit", {3, 0xC2, 0, 5}, {2, 0xC1, 5}, 0},
      {"a leading zero digit, below", {3, 0xC2, 0, 5}, {2, 0xC1, 6}, -1},
      {"a digit above 99 reads as 99", {3, 0xC1, 5, 150}, {3, 0xC1, 5, 99}, 0},
      {"a digit above 99, below", {3, 0xC1, 5, 150}, {4, 0xC1, 5, 99, 1}, -1},
      {"a digit above 99 late", {12, 0xC1, 5, 1, 1, 1, 1, 1, 1, 200, 1, 1, 1}, {2, 0xC1, 6}, -1},
      {"a digit above 99 late, same start", {12, 0xC1, 5, 1, 1, 1, 1, 1, 1, 200, 1, 1, 1},
       {12, 0xC1, 5, 1, 1, 1, 1, 1, 1, 99, 2}, -1},
      {"bytes past the count", {2, 0xC1, 5, 200, 7, 1}, {2, 0xC1, 5}, 0},
      {"a digit byte past the count", {3, 0xC1, 5, 7, 9}, {3, 0xC1, 5, 7}, 0},
      {"the seventh digit 100 reads as 99", {8, 0xC1, 5, 1, 1, 1, 1, 1, 100},
       {8, 0xC1, 5, 1, 1, 1, 1, 1, 99}, 0},
      {"count above 12", {0x0D, 0xC1, 5, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {12, 0xC1, 5, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 0},
      {"the last of eleven digits", {12, 0xC5, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
       {12, 0xC5, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12}, -1},
      {"the last of eleven digits, negative", {12, 0x45, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
       {12, 0x45, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12}, 1},
      {"seven digits and more", {8, 0xC5, 1, 2, 3, 4, 5, 6, 7}, {9, 0xC5, 1, 2, 3, 4, 5, 6, 7, 1}, -1},
      {"seven digits and more, negative", {8, 0x45, 1, 2, 3, 4, 5, 6, 7}, {9, 0x45, 1, 2, 3, 4, 5, 6, 7, 1}, 1},
      {"eight digits alike", {9, 0xC5, 1, 2, 3, 4, 5, 6, 7, 8}, {9, 0xC5, 1, 2, 3, 4, 5, 6, 7, 8}, 0},
      {"zero with an exponent", {1, 0x85}, {1, 0x80}, 0},
      {"zero and a negative value", {1, 0x80}, {2, 0x40, 1}, 1},
      {"null and zero", {0x20}, {1, 0x80}, -1},
      {"null and null", {0x70}, {0}, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(NumCompare(c.a, c.b), c.want);
    EXPECT_EQ(NumCompare(c.b, c.a), -c.want);
  }
}

// Values of one to eleven digits, many alike in their first digits, against the sign of their
// exact difference (exponents inside the range, so that no difference is lost).
TEST(NumberArith, LongComparisonsFollowTheDifference) {
  std::mt19937_64 random(33);
  auto operand = [&](BYTE* v) {
    memset(v, 0, NUM_SIZE);
    int digits = random() % 3 ? 11 : 1 + (int)(random() % 11);
    for (int i = 0; i < digits; i++) v[2 + i] = (BYTE)(random() % 100);
    if (v[2] == 0) v[2] = 1;
    while (digits > 1 && v[1 + digits] == 0) digits--;
    v[0] = (BYTE)(digits + 1);
    v[1] = (BYTE)((random() % 2 ? 0x80 : 0) | (60 + random() % 8));
  };
  for (int k = 0; k < 200000; k++) {
    NUMBER a, b, d;
    operand(a);
    if (random() % 4) {
      // the same sign, exponent and digits up to one of them, which changes or ends the value
      memcpy(b, a, NUM_SIZE);
      int n = b[0] - 1, i = (int)(random() % n);
      if (random() % 3) b[2 + i] = (BYTE)(random() % 100);
      else b[0] = (BYTE)(2 + i + random() % (11 - i));
      if (b[2] == 0) b[2] = 1;
      while (b[0] > 2 && b[b[0]] == 0) b[0]--;
      memset(b + b[0] + 1, 0, NUM_SIZE - 1 - b[0]);
    } else {
      operand(b);
    }
    ASSERT_TRUE(NumSub(d, a, b));
    ASSERT_EQ(NumCompare(a, b), NumSign(d)) << Bytes(a) << " " << Bytes(b);
    ASSERT_EQ(NumCompare(b, a), -NumSign(d)) << Bytes(a) << " " << Bytes(b);
  }
}

namespace {
// A short value of up to digits digits (the first not 0; a digit is 99 a third of the time with
// nines) of either sign at an exponent, and the same value padded with zero digits to eleven.
void ShortOperand(std::mt19937_64& random, int digits, bool nines, int exponent, BYTE* v, BYTE* padded) {
  memset(v, 0, NUM_SIZE);
  for (int i = 0; i < digits; i++) v[2 + i] = (BYTE)(!nines || random() % 3 ? random() % 100 : 99);
  if (v[2] == 0) v[2] = 1 + (BYTE)(random() % 99);
  while (digits > 1 && v[1 + digits] == 0) digits--;
  v[0] = (BYTE)(digits + 1);
  v[1] = (BYTE)((random() % 2 ? 0x80 : 0) | exponent);
  memcpy(padded, v, NUM_SIZE);
  padded[0] = 12;
}
}  // namespace

// Products of short values (one to eight digits, every exponent of the range, both signs)
// against the same products of the same values written with trailing zero digits up to eleven,
// which the short ways do not take: the bytes must be the same, overflow and underflow included.
// Digits of 99 a third of the time make the largest products of each length.
TEST(NumberArith, ShortProductsMatchTheGeneralWay) {
  std::mt19937_64 random(30);
  bool nines = false;
  auto operand = [&](BYTE* v, BYTE* padded, int exponent) {
    int digits = random() % 4 ? 1 + (int)(random() % 8) : 1;
    ShortOperand(random, digits, nines, exponent, v, padded);
  };
  for (int k = 0; k < 400000; k++) {
    nines = k % 2;
    NUMBER a, b, pa, pb, r, want;
    int ea = (int)(random() % 128), eb = (int)(random() % 128);
    // half of the pairs have products near one end of the range or the other
    if (random() % 2) eb = std::clamp((random() % 2 ? 56 : 182) + (int)(random() % 17) - ea, 0, 127);
    operand(a, pa, ea);
    operand(b, pb, eb);
    BOOL ok = NumMul(r, a, b);
    BOOL wantOk = NumMul(want, pa, pb);
    ASSERT_EQ(ok, wantOk) << Bytes(a) << " x " << Bytes(b);
    ASSERT_EQ(Bytes(r), Bytes(want)) << Bytes(a) << " x " << Bytes(b);
  }
  // Stored forms that are not written by the arithmetic: digit bytes that are all zero, a
  // leading zero digit, a digit byte above 99 (read as 99).
  static const BYTE kOdd[][NUM_SIZE] = {
      {2, 0xC0, 0}, {3, 0x41, 0, 0}, {3, 0xC1, 0, 7}, {2, 0xC0, 150}, {3, 0x41, 12, 200}};
  static const BYTE kShort[][NUM_SIZE] = {{2, 0xC1, 2}, {3, 0x40, 50, 25}, {5, 0xC2, 99, 99, 99, 99}};
  for (const auto& odd : kOdd) {
    for (const auto& other : kShort) {
      NUMBER pa, pb, r, want;
      memcpy(pa, odd, NUM_SIZE);
      memcpy(pb, other, NUM_SIZE);
      pa[0] = pb[0] = 12;
      for (int swap = 0; swap < 2; swap++) {
        BOOL ok = swap ? NumMul(r, other, odd) : NumMul(r, odd, other);
        BOOL wantOk = swap ? NumMul(want, pb, pa) : NumMul(want, pa, pb);
        ASSERT_EQ(ok, wantOk) << Bytes(odd) << " x " << Bytes(other);
        ASSERT_EQ(Bytes(r), Bytes(want)) << Bytes(odd) << " x " << Bytes(other);
      }
    }
  }
}

// Sums and differences of values of one to eight digits against the same operands written with a
// count byte of 13 (read as twelve), which only the general way takes: exponents close together,
// so that the digits line up or nearly, some at the top of the range, where a carry overflows.
TEST(NumberArith, ShortSumsMatchTheGeneralWay) {
  std::mt19937_64 random(31);
  auto operand = [&](BYTE* v, BYTE* padded, int exponent) {
    ShortOperand(random, 1 + (int)(random() % 8), true, exponent, v, padded);
    padded[0] = 13;
  };
  static const struct {
    const char* name;
    BOOL (*op)(BYTE*, const BYTE*, const BYTE*);
  } kOps[] = {{"+", NumAdd}, {"-", NumSub}};
  for (const auto& op : kOps) {
    for (int k = 0; k < 200000; k++) {
      NUMBER a, b, pa, pb, r, want;
      int ea = random() % 4 ? (int)(random() % 128) : 118 + (int)(random() % 10);
      int eb = std::clamp(ea + (int)(random() % 21) - 10, 0, 127);
      operand(a, pa, ea);
      operand(b, pb, eb);
      if (random() % 16 == 0) {
        // the same digits, of either sign: a difference of zero
        memcpy(b, a, NUM_SIZE);
        b[1] ^= (BYTE)(random() % 2 ? 0x80 : 0);
        memcpy(pb, b, NUM_SIZE);
        pb[0] = 13;
      }
      BOOL ok = op.op(r, a, b);
      BOOL wantOk = op.op(want, pa, pb);
      ASSERT_EQ(ok, wantOk) << Bytes(a) << op.name << Bytes(b);
      ASSERT_EQ(Bytes(r), Bytes(want)) << Bytes(a) << op.name << Bytes(b);
    }
  }
}

// Sums and differences of up to 22 digits at the edges: carries through every digit, a twelfth
// base-100 digit rounded off ties to even, cancellation down to one digit, both ends of the range.
TEST(NumberArith, LongSumEdges) {
  struct {
    const char* op;
    const char* a;
    const char* b;
    const char* want;   // nullptr: overflow (FALSE, null)
  } cases[] = {
      {"+", "99999999999999999999.99", "0.01", "100000000000000000000"},
      {"+", "9999999999999999999999", "5", "10000000000000000000000"},
      {"+", "6000000000000000000001", "4000000000000000000049", "10000000000000000000000"},
      {"+", "6000000000000000000001", "4000000000000000000149", "10000000000000000000200"},
      {"+", "6000000000000000000001", "4000000000000000000150", "10000000000000000000200"},
      {"+", "6000000000000000009960", "4000000000000000000000", "10000000000000000010000"},
      {"+", "6000000000000000009950", "4000000000000000000000", "10000000000000000010000"},
      {"+", "6000000000000000009850", "4000000000000000000000", "10000000000000000009800"},
      {"+", "9999999999999999999980", "9999999999999999999980", "20000000000000000000000"},
      {"-", "1234567890123456789012", "1234567890123456789011", "1"},
      {"-", "-1234567890123456789012", "-1234567890123456789013", "1"},
      {"+", "0.000000000000000000001", "99999999999999999999.9", "99999999999999999999.9"},
      {"-", "100000000000000000000", "0.01", "99999999999999999999.99"},
      {"-", "123456.789", "-0.0000000000000001", "123456.7890000000000001"},
      {"+", "-5.5", "5.5", "0"},
      {"+", "99999999999999999999.99e104", "99999999999999999999.99e104", "2e124"},
      {"+", "9999999999999999999999e104", "1e104", nullptr},
      {"-", "2e-130", "1e-130", "1e-130"},
      {"-", "1.000000000000000000001e-109", "1e-109", "1e-130"},
      {"-", "1.00000000000000000001e-130", "1e-130", "0"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " " + c.op + " " + c.b);
    NUMBER a, b, r;
    Make(a, c.a);
    Make(b, c.b);
    BOOL ok = *c.op == '+' ? NumAdd(r, a, b) : NumSub(r, a, b);
    if (!c.want) {
      EXPECT_FALSE(ok);
      EXPECT_TRUE(NumIsNull(r));
      continue;
    }
    NUMBER want;
    Make(want, c.want);
    ASSERT_TRUE(ok);
    EXPECT_EQ(Bytes(r), Bytes(want)) << Text(r);
  }
}

// Sums and differences of values of one to eleven digits (runs of nines, of zeros and of fifties
// for carries, cancellation and ties; exponents close together or at the ends of the range;
// near-equal pairs) against the general way, which the same operands take when written with a
// count byte of 13 (read as twelve): the bytes and the result must be the same, the result
// written over either operand too.
TEST(NumberArith, LongSumsMatchTheGeneralWay) {
  std::mt19937_64 random(32);
  auto operand = [&](BYTE* v, int exponent) {
    memset(v, 0, NUM_SIZE);
    int digits = random() % 4 ? 1 + (int)(random() % 11) : 11;
    int kind = (int)(random() % 4);
    for (int i = 0; i < digits; i++) {
      int d = (int)(random() % 100);
      if (kind && random() % 3) d = kind == 1 ? 99 : kind == 2 ? 0 : 50;
      v[2 + i] = (BYTE)d;
    }
    if (v[2] == 0) v[2] = 1 + (BYTE)(random() % 99);
    while (digits > 1 && v[1 + digits] == 0) digits--;
    v[0] = (BYTE)(digits + 1);
    v[1] = (BYTE)((random() % 2 ? 0x80 : 0) | exponent);
  };
  auto general = [](BYTE* g, const BYTE* v) {
    memcpy(g, v, NUM_SIZE);
    g[0] = 13;
  };
  static const struct {
    const char* name;
    BOOL (*op)(BYTE*, const BYTE*, const BYTE*);
  } kOps[] = {{"+", NumAdd}, {"-", NumSub}};
  for (const auto& op : kOps) {
    for (int k = 0; k < 300000; k++) {
      NUMBER a, b, ga, gb, r, want;
      int ea = random() % 4 ? (int)(random() % 128) : (random() % 2 ? 117 + (int)(random() % 11) : (int)(random() % 11));
      int eb = std::clamp(ea + (int)(random() % 25) - 12, 0, 127);
      operand(a, ea);
      operand(b, eb);
      if (random() % 8 == 0) {
        // the same digits but one, of either sign
        memcpy(b, a, NUM_SIZE);
        int n = b[0] - 1;
        b[2 + random() % n] = (BYTE)(random() % 100);
        if (b[2] == 0) b[2] = 1;
        while (b[0] > 2 && b[b[0]] == 0) b[0]--;
        b[1] ^= (BYTE)(random() % 2 ? 0x80 : 0);
      }
      general(ga, a);
      general(gb, b);
      BOOL wantOk = op.op(want, ga, gb);
      BOOL ok = op.op(r, a, b);
      ASSERT_EQ(ok, wantOk) << Bytes(a) << op.name << Bytes(b);
      ASSERT_EQ(Bytes(r), Bytes(want)) << Bytes(a) << op.name << Bytes(b);
      memcpy(r, a, NUM_SIZE);
      ASSERT_EQ(op.op(r, r, b), wantOk);
      ASSERT_EQ(Bytes(r), Bytes(want)) << Bytes(a) << op.name << Bytes(b);
      memcpy(r, b, NUM_SIZE);
      ASSERT_EQ(op.op(r, a, r), wantOk);
      ASSERT_EQ(Bytes(r), Bytes(want)) << Bytes(a) << op.name << Bytes(b);
    }
  }
}
