// Strings: wsprintf formats and its output limit, lstr* copies and the word sort of lstrcmp,
// Windows-1252 case mapping and character classes, OEM and UTF-8 conversions.
#include <cstring>
#include <string>

#include "ktest.h"

namespace {

TEST(Wsprintf, FormatTable) {
  struct Case {
    const char* name;
    std::string got;
    const char* expected;
  };
  char b[WSPRINTF_MAX];
  auto f = [&](auto... args) {
    wsprintf(b, args...);
    return std::string(b);
  };
  const char* text = "Formidex";
  const Case kCases[] = {
      {"int", f("%d", -42), "-42"},
      {"i", f("%i", 7), "7"},
      {"unsigned", f("%u", 40000u), "40000"},
      {"long", f("%ld", (LONG)-2000000000), "-2000000000"},
      {"unsigned long", f("%lu", (DWORD)4000000000u), "4000000000"},
      {"hex", f("%x", 0xBEEF), "beef"},
      {"HEX", f("%X", 0xBEEF), "BEEF"},
      {"long hex", f("%lx", (DWORD)0xDEADBEEF), "deadbeef"},
      {"padded long HEX", f("%08lX", (DWORD)0x1A2B), "00001A2B"},
      {"hash", f("%#x", 255), "0xff"},
      {"width", f("[%5d]", 42), "[   42]"},
      {"left", f("[%-5d]", 42), "[42   ]"},
      {"zero pad negative", f("[%05d]", -42), "[-0042]"},
      {"precision digits", f("[%.3d]", 7), "[007]"},
      {"char", f("%c%c", 'O', 'K'), "OK"},
      {"string", f("%s!", text), "Formidex!"},
      {"far string", f("%Fs", text), "Formidex"},
      {"long string", f("%ls", text), "Formidex"},
      {"string precision", f("%.4s", text), "Form"},
      {"string width", f("[%10s]", text), "[  Formidex]"},
      {"string left", f("[%-10s]", text), "[Formidex  ]"},
      {"short", f("%hd", 0x18000), "-32768"},
      {"null string", f("%s", (const char*)nullptr), "(null)"},
      {"percent", f("100%%"), "100%"},
      {"mixed", f("%s line %d: %ld", "file", 12, (LONG)70000), "file line 12: 70000"},
      {"unknown type", f("%q"), "q"},
      {"lone percent at end", f("50%"), "50%"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.got, c.expected);
  }
}

TEST(Wsprintf, OutputStopsAt1024Bytes) {
  std::string big(5000, 'y');
  char out[WSPRINTF_MAX + 16];
  memset(out, 'G', sizeof out);
  int n = wsprintf(out, "%s%s", big.c_str(), big.c_str());
  EXPECT_EQ(n, WSPRINTF_MAX - 1);
  EXPECT_EQ(strlen(out), (size_t)WSPRINTF_MAX - 1);
  EXPECT_EQ(out[WSPRINTF_MAX], 'G');   // nothing written past the limit
  n = wsprintf(out, "%2000d", 5);         // the padding fills the limit, the digit is cut
  EXPECT_EQ(n, WSPRINTF_MAX - 1);
  EXPECT_EQ(out[WSPRINTF_MAX - 2], ' ');
  EXPECT_EQ(out[WSPRINTF_MAX - 1], 0);
}

TEST(Lstr, CopiesAndLengths) {
  char buf[16];
  EXPECT_EQ(lstrlen(nullptr), 0);
  EXPECT_STREQ(lstrcpy(buf, "abc"), "abc");
  EXPECT_STREQ(lstrcat(buf, "def"), "abcdef");
  memset(buf, 'x', sizeof buf);
  EXPECT_STREQ(lstrcpyn(buf, "abcdef", 4), "abc");
  EXPECT_EQ(buf[4], 'x');
  EXPECT_STREQ(lstrcpyn(buf, "ab", 10), "ab");
  EXPECT_EQ(lstrcpyn(buf, "ab", 0), buf);
}

TEST(Lstr, WordSortOrder) {
  // Each row: first < second under lstrcmp (and lstrcmpi when the last column says so).
  struct Case {
    const char* a;
    const char* b;
    bool fCaseBlind;
  };
  const Case kLess[] = {
      {"apple", "Banana", true},          // letters sort alphabetically, not by code
      {"a", "A", false},                  // lower case first when nothing else differs
      {"abc", "abd", true},
      {"ab", "abc", true},
      {"", "a", true},
      {"9", "a", true},                   // digits before letters
      {" x", "0", true},                  // blanks and punctuation before digits
      {"e", "\xE9", true},                // e before e-acute
      {"\xE9", "f", true},                // e-acute with the e's, before f
      {"resume", "r\xE9sum\xE9", true},
      {"Zebra", "\xDE" "orn", true},      // thorn after z
  };
  for (const Case& c : kLess) {
    SCOPED_TRACE(std::string(c.a) + " < " + c.b);
    EXPECT_EQ(lstrcmp(c.a, c.b), -1);
    EXPECT_EQ(lstrcmp(c.b, c.a), 1);
    if (c.fCaseBlind) {
      EXPECT_EQ(lstrcmpi(c.a, c.b), -1);
    }
  }
  EXPECT_EQ(lstrcmpi("HELLO", "hello"), 0);
  EXPECT_EQ(lstrcmpi("\xC9T\xC9", "\xE9t\xE9"), 0);
  EXPECT_EQ(lstrcmp("same", "same"), 0);
  EXPECT_EQ(lstrcmp(nullptr, ""), 0);
}

TEST(Ansi, CaseMappingAndClasses) {
  char s[] = "abc \xE9\xE0\xFF\x9A\xDF\xF7 123";
  AnsiUpper(s);
  EXPECT_STREQ(s, "ABC \xC9\xC0\x9F\x8A\xDF\xF7 123");   // sharp s and division sign unchanged
  AnsiLower(s);
  EXPECT_STREQ(s, "abc \xE9\xE0\xFF\x9A\xDF\xF7 123");
  EXPECT_EQ(AnsiUpperChar('\xE7'), '\xC7');
  EXPECT_EQ(AnsiLowerChar('Q'), 'q');
  EXPECT_EQ((char)(uintptr_t)AnsiUpper((LPSTR)(uintptr_t)(BYTE)'\xF1'), '\xD1');  // char form
  char buf[] = "mIxEd";
  EXPECT_EQ(AnsiUpperBuff(buf, 3), 3u);
  EXPECT_STREQ(buf, "MIXEd");
  AnsiLowerBuff(buf, 5);
  EXPECT_STREQ(buf, "mixed");

  struct Case {
    char c;
    bool alpha, upper, lower;
  };
  const Case kClasses[] = {
      {'a', 1, 0, 1}, {'Z', 1, 1, 0}, {'5', 0, 0, 0}, {' ', 0, 0, 0},
      {'\xC9', 1, 1, 0}, {'\xE9', 1, 0, 1}, {'\xDF', 1, 0, 1}, {'\xD7', 0, 0, 0},
      {'\xF7', 0, 0, 0}, {'\x8A', 1, 1, 0}, {'\xAA', 1, 0, 0}, {'\xA9', 0, 0, 0},
  };
  for (const Case& k : kClasses) {
    SCOPED_TRACE((int)(BYTE)k.c);
    EXPECT_EQ(!!IsCharAlpha(k.c), k.alpha);
    EXPECT_EQ(!!IsCharUpper(k.c), k.upper);
    EXPECT_EQ(!!IsCharLower(k.c), k.lower);
    EXPECT_EQ(!!IsCharAlphaNumeric(k.c), k.alpha || (k.c >= '0' && k.c <= '9'));
  }

  const char* t = "ab";
  EXPECT_EQ(AnsiNext(t), t + 1);
  EXPECT_EQ(AnsiNext(t + 2), t + 2);   // stays on the terminator
  EXPECT_EQ(AnsiPrev(t, t + 2), t + 1);
  EXPECT_EQ(AnsiPrev(t, t), t);
}

TEST(CodePages, OemConversions) {
  struct Case {
    const char* name;
    BYTE ansi;
    BYTE oem;
  };
  const Case kBoth[] = {
      {"e acute", 0xE9, 0x82}, {"A umlaut", 0xC4, 0x8E}, {"c cedilla", 0xE7, 0x87},
      {"n tilde", 0xF1, 0xA4}, {"sharp s", 0xDF, 0xE1}, {"pound", 0xA3, 0x9C},
      {"ascii", 'Q', 'Q'},     {"degree", 0xB0, 0xF8},  {"no-break space", 0xA0, 0xFF},
  };
  for (const Case& c : kBoth) {
    SCOPED_TRACE(c.name);
    char a[2] = {(char)c.ansi, 0}, o[2];
    AnsiToOem(a, o);
    EXPECT_EQ((BYTE)o[0], c.oem);
    OemToAnsi(o, a);
    EXPECT_EQ((BYTE)a[0], c.ansi);
  }
  // Without an equivalent: the nearest character.
  char o[8];
  AnsiToOemBuff("\xC3\xD5\x93\x96", o, 4);     // A tilde, O tilde, left quote, en dash
  EXPECT_EQ(std::string(o, 4), "AO\"-");
  char a[8];
  OemToAnsiBuff("\xC4\xB3\xDA\xE0", a, 4);     // box lines and alpha
  EXPECT_EQ(std::string(a, 4), "-|+a");
  char same[] = "\xE9t\xE9";
  AnsiToOem(same, same);                       // in place
  EXPECT_STREQ(same, "\x82t\x82");
}

TEST(CodePages, Utf8Edges) {
  EXPECT_EQ(KrnAnsiToUtf8("caf\xE9 \x80 \x99"), "caf\xC3\xA9 \xE2\x82\xAC \xE2\x84\xA2");
  EXPECT_EQ(KrnUtf8ToAnsi("caf\xC3\xA9 \xE2\x82\xAC \xE2\x84\xA2"), "caf\xE9 \x80 \x99");
  EXPECT_EQ(KrnUtf8ToAnsi("\xE4\xB8\xAD"), "?");            // not in Windows-1252
  EXPECT_EQ(KrnUtf8ToAnsi("a\xC3"), "a?");                  // cut sequence
  EXPECT_EQ(KrnUtf8ToAnsi("\xFF" "b"), "?b");               // not UTF-8 at all
  for (int b = 1; b < 256; b++) {                           // every byte survives a round trip
    char s[2] = {(char)b, 0};
    ASSERT_EQ(KrnUtf8ToAnsi(KrnAnsiToUtf8(s).c_str()), std::string(s)) << b;
  }
  EXPECT_EQ(KrnAnsiToUnicode(0x80), 0x20ACu);
  EXPECT_EQ(KrnUnicodeToAnsi(0x2022), 0x95);
  EXPECT_EQ(KrnUnicodeToAnsi(0x4E2D), -1);
}

}  // namespace
