// The lexer: texts to token sequences, texts to messages, and the values of literals.
#include <cstring>
#include <string>
#include <vector>

#include "compiler/lexer.h"
#include "platform/vantor/number.h"
#include "platform/win/kernel/kernel.h"
#include "tests/compiler/compiler_fixture.h"

namespace {

// Checks the lexer through its calls: a text is set, tokens are pulled one by one up to the end of
// statement, and the token list, the message id or the literal's value is compared with the
// expected one. The lexer keeps text, position and value between calls, so a token's value is read
// right after the call that returned it. Texts that may fail run inside CmpCatch, which turns a
// thrown message into its id, with 0 for none, while g_boxes holds the box texts. Two tests hold a
// fast path, for reserved words and for short integers, against a slower reference over generated
// input.
class LexerTest : public CompilerTest {
 protected:
  // The tokens of text up to and with the end of statement; error gets the message id thrown.
  std::vector<int> Lex(const std::string& text, int* error = nullptr) {
    // Lives outside the caught block, so the tokens read before a message are still returned; the
    // call that throws adds none.
    std::vector<int> tokens;
    LexSetText(text.c_str());
    int code = CmpCatch([&] {
      // The cap ends the test even if the scanner never reports the end of statement; such a list
      // would come back without LEX_END.
      for (int i = 0; i < 1000; i++) {
        int t = LexNextToken();
        tokens.push_back(t);
        if (t == LEX_END) break;
      }
    });
    if (error) *error = code;
    return tokens;
  }
  // The value of a name or string starts with a far pointer to its text; the returned std::string
  // is a copy that later scanning cannot change.
  std::string Token() { return (const char*)FarToNative(GetDword(LexValue(), 0)); }
  std::string NumberText() {
    char buf[NUM_TEXT_MAX];
    NumToText(LexValue(), buf, sizeof buf);
    return buf;
  }
};

TEST_F(LexerTest, TextsToTokens) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<int> tokens;
  };
  // Some texts prove that a later part is not scanned: the open quote in "x ! the rest =
  // 'whatever" would raise a message if the comment did not swallow it. Others turn on one
  // following character: ".5" is a number, while ". 5" is a period and a number.
  const Case kCases[] = {
      {"empty", "", {LEX_END}},
      {"blanks only", "  \t ", {LEX_END}},
      {"identifier", "nCount", {LEX_IDENT, LEX_END}},
      {"one-char operators", "+*()-/:.,< > =|&][#",
       {LEX_PLUS, LEX_TIMES, LEX_LPAREN, LEX_RPAREN, LEX_MINUS, LEX_DIVIDE, LEX_COLON, LEX_PERIOD,
        LEX_COMMA, LEX_LESS, LEX_GREATER, LEX_EQUAL, LEX_BAR, LEX_AMPERSAND, LEX_RBRACKET,
        LEX_LBRACKET, LEX_HASH, LEX_END}},
      {"two-char operators", "!= <= >= .. ||",
       {LEX_NOTEQUAL, LEX_LESSEQ, LEX_GREATEREQ, LEX_PERIOD2, LEX_CONCAT, LEX_END}},
      {"two-char before one-char", "a<=b", {LEX_IDENT, LEX_LESSEQ, LEX_IDENT, LEX_END}},
      {"keywords in any case", "a And b oR NOT c",
       {LEX_IDENT, LEX_AND, LEX_IDENT, LEX_OR, LEX_NOT, LEX_IDENT, LEX_END}},
      {"TRUE is a name", "TRUE", {LEX_IDENT, LEX_END}},
      {"reserved words with more or fewer letters are names", "ANDY an ore nott RETURNS RETUR o",
       {LEX_IDENT, LEX_IDENT, LEX_IDENT, LEX_IDENT, LEX_IDENT, LEX_IDENT, LEX_IDENT, LEX_END}},
      {"comment after a name", "x ! the rest = 'whatever", {LEX_IDENT, LEX_END}},
      {"comment right after a name", "x!y", {LEX_IDENT, LEX_END}},
      {"not equal is no comment", "x!=y", {LEX_IDENT, LEX_NOTEQUAL, LEX_IDENT, LEX_END}},
      {"sign is no part of a number", "-5", {LEX_MINUS, LEX_NUMBER, LEX_END}},
      {"plus sign", "+5", {LEX_PLUS, LEX_NUMBER, LEX_END}},
      {"hexadecimal", "0x1F", {LEX_NUMBER, LEX_END}},
      {"decimal", "3.25e2 .5", {LEX_NUMBER, LEX_NUMBER, LEX_END}},
      {"a point before no digit is an operator", "a.b x..y . 5",
       {LEX_IDENT, LEX_PERIOD, LEX_IDENT, LEX_IDENT, LEX_PERIOD2, LEX_IDENT, LEX_PERIOD, LEX_NUMBER,
        LEX_END}},
      {"zeros", "0 0.5 007 0X1", {LEX_NUMBER, LEX_NUMBER, LEX_NUMBER, LEX_NUMBER, LEX_END}},
      {"string", "'abc'", {LEX_STRING, LEX_END}},
      {"date literal", "1994-03-15", {LEX_DATETIME, LEX_END}},
      {"date and time literal", "1994-03-15-12.30.00", {LEX_DATETIME, LEX_END}},
      {"colon scans", "a:b", {LEX_IDENT, LEX_COLON, LEX_IDENT, LEX_END}},
      {"underscore starts a name", "_x1", {LEX_IDENT, LEX_END}},
      {"32 characters", std::string(32, 'a'), {LEX_IDENT, LEX_END}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    int error = 0;
    EXPECT_EQ(Lex(c.text, &error), c.tokens);
    EXPECT_EQ(error, 0);
  }
}

TEST_F(LexerTest, TextsToMessages) {
  struct Case {
    const char* name;
    std::string text;
    int id;
    const char* box;   // the end of the box text, or null
  };
  // An id of 0 means the text must pass. Limits are tested from both sides: eight hexadecimal
  // digits pass and nine fail, 7999 characters in a string pass and 8000 fail.
  const Case kCases[] = {
      {"0x alone", "0x", 3010, "Invalid number: 0x"},
      {"0x and nine digits", "0x123456789", 3010, nullptr},
      {"0x and eight digits is fine", "0xFFFFFFFF", 0, nullptr},
      {"33 characters", std::string(33, 'b'), 3122, nullptr},
      {"IF inside an expression", "a + IF", 3120, "Illegal symbol."},
      {"while in lower case", "while", 3120, nullptr},
      {"the longest statement word", "Return", 3120, nullptr},
      {"illegal character", "a $ b", 3001, "Illegal character: $"},
      {"unterminated string", "'abc", 3018, "String is not terminated: 'abc..."},
      {"escaped quote does not end", "'ab\\'", 3018, nullptr},
      {"bad exponent", "1e+", 3010, nullptr},
      {"bad date", "1994-13-45", 3009, nullptr},
      {"too long a string", "'" + std::string(8000, 'x') + "'", 3004, nullptr},
      {"longest string", "'" + std::string(7999, 'x') + "'", 0, nullptr},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    g_boxes.clear();
    int error = 0;
    Lex(c.text, &error);
    EXPECT_EQ(error, c.id);
    if (c.id) {
      // Must be an ASSERT, because the next line indexes the first box.
      ASSERT_EQ(g_boxes.size(), 1u);
      // Searching backwards from position 0 can match only at the start, so this is a prefix test.
      EXPECT_EQ(g_boxes[0].rfind("Error...\r\n", 0), 0u) << g_boxes[0];
    }
    if (c.box) {
      std::string box = LastBox();
      std::string want = c.box;
      EXPECT_GE(box.size(), want.size());
      // Compares only the tail: a 25-character box and a 15-character want start at 10. The min
      // keeps the unsigned subtraction from wrapping when the box is the shorter one.
      EXPECT_EQ(box.substr(box.size() - std::min(box.size(), want.size())), want);
    }
  }
}

TEST_F(LexerTest, LongIdentifierIsCutInTheBuffer) {
  // Far longer than the token buffer: the copy stops at the limit and the message shows 50.
  std::string name(20000, 'q');
  int error = 0;
  Lex(name, &error);
  EXPECT_EQ(error, 3122);
  EXPECT_EQ(LastBox(), "Error...\r\nIdentifier length exceeds 32 characters: " + std::string(50, 'q'));
}

TEST_F(LexerTest, LiteralValues) {
  // After C++ unescaping the lexer sees 'a\'b\\' and 'x\\'. The hexadecimal value with all 32 bits
  // set must read as unsigned, not as -1.
  LexSetText("0xFF 0x7FFFFFFF 0xFFFFFFFF 12.50 'a\\'b\\\\' 'x\\\\' nName");
  EXPECT_EQ(LexNextToken(), LEX_NUMBER);
  EXPECT_EQ(NumberText(), "255");
  EXPECT_EQ(LexNextToken(), LEX_NUMBER);
  EXPECT_EQ(NumberText(), "2147483647");
  EXPECT_EQ(LexNextToken(), LEX_NUMBER);
  EXPECT_EQ(NumberText(), "4294967295");
  EXPECT_EQ(LexNextToken(), LEX_NUMBER);
  EXPECT_EQ(NumberText(), "12.5");
  EXPECT_EQ(LexNextToken(), LEX_STRING);
  EXPECT_EQ(Token(), "a'b\\");
  // A quote after two backslashes ends the string.
  EXPECT_EQ(LexNextToken(), LEX_STRING);
  EXPECT_EQ(Token(), "x\\");
  EXPECT_EQ(LexNextToken(), LEX_IDENT);
  EXPECT_EQ(Token(), "nName");
  // The position after the last name is the length of the whole text: 5 + 11 + 11 + 6 + 9 + 6 + 5
  // = 53, blanks included.
  EXPECT_EQ(LexPosition(), 53);
  EXPECT_EQ(LexNextToken(), LEX_END);
}

// The reserved words are found by a packed comparison; it must answer as a letter-by-letter
// comparison that upper-cases a-z only, for every case of every word and for near misses (the
// bytes next to the letters, the ones that a careless case fold would turn into letters, words
// a letter longer or shorter).
TEST_F(LexerTest, ReservedWordsAnswerAsACaseBlindComparison) {
  // Token 0 marks the statement words, which the scanner refuses inside a text with message 3120.
  const std::pair<const char*, int> kWords[] = {
      {"AND", LEX_AND}, {"OR", LEX_OR}, {"NOT", LEX_NOT}, {"BREAK", 0}, {"CALL", 0}, {"CASE", 0},
      {"ELSE", 0}, {"IF", 0}, {"LOOP", 0}, {"RETURN", 0}, {"SET", 0}, {"WHEN", 0}, {"WHILE", 0}};
  auto slow = [&](const std::string& w) {
    for (const auto& [word, token] : kWords) {
      if (w.size() != strlen(word)) continue;
      size_t i = 0;
      while (i < w.size() && (w[i] >= 'a' && w[i] <= 'z' ? w[i] - 32 : w[i]) == word[i]) i++;
      if (i == w.size()) return token;
    }
    return (int)LEX_IDENT;
  };
  std::vector<std::string> words = {"", "A", "ANDOR", "RETURNS", "x", "nTotal", "sName", "bDone"};
  for (const auto& [word, token] : kWords) {
    std::string w = word;
    // Each bit of mask puts one letter in lower case: for OR, masks 0 to 3 give OR, oR, Or and or.
    for (unsigned mask = 0; mask < (1u << w.size()); mask++) {
      std::string v = w;
      for (size_t i = 0; i < v.size(); i++)
        if (mask & (1u << i)) v[i] = (char)(v[i] + 32);
      words.push_back(v);
    }
    for (size_t i = 0; i < w.size(); i++) {
      // For 'A' these give '@', 'B', 'b', '!' and the bytes 0xC1 and 0xE1. A changed word might
      // happen to match another one, so the expected answer is always computed by slow.
      for (int d : {-1, 1, 0x20 + 1, -0x20, 0x80, 0xA0}) {
        std::string v = w;
        v[i] = (char)(v[i] + d);
        words.push_back(v);
      }
    }
    words.push_back(w.substr(1));
    words.push_back(w.substr(0, w.size() - 1));
    words.push_back(w + "S");
    words.push_back("_" + w);
  }
  for (const std::string& w : words) {
    SCOPED_TRACE(w);
    EXPECT_EQ(LexKeyword(w.c_str()), slow(w));
    // The empty word is left out: LexKeyword answers LEX_IDENT for it, but a scan finds only the
    // end of statement.
    if (!w.empty()) {
      // The scanner reads a name the same way.
      int expected = slow(w);
      int error = 0;
      std::vector<int> tokens = Lex(w, &error);
      if (expected == 0) {
        EXPECT_EQ(error, 3120);
      } else if ((w[0] | 0x20) >= 'a' && (w[0] | 0x20) <= 'z') {
        // Only the first token is compared, since a changed byte can split the word: 'N' less 0x20
        // is a period, so AND becomes "A.D". Words that do not start with a letter are skipped, as
        // "!ND" is a comment.
        EXPECT_EQ(tokens.front(), expected);
      }
    }
  }
}

// Short integers are read without the number library: the same length and the same bytes as
// the library gives, for every digit count, leading zeros and whatever follows.
TEST_F(LexerTest, ShortIntegersReadAsTheNumberLibraryReadsThem) {
  std::vector<std::string> numbers;
  for (int i = 0; i <= 3000; i++) numbers.push_back(std::to_string(i));
  for (std::string n : {"00", "007", "000000000", "0000000001", "99999999", "999999999", "1000000000",
                        "123456789", "4294967295", "4294967296", "18446744073709551616", "1", ".5"}) {
    numbers.push_back(n);
  }
  // Powers of ten from 10 to 10^12, which pass the 32-bit range on the way.
  for (int d = 1; d <= 12; d++) numbers.push_back("1" + std::string(d, '0'));
  size_t checked = 0;
  for (const std::string& n : numbers) {
    // What follows decides where a number ends or whether it is one: "1994" with "-03-15" forms a
    // date, "e2" is an exponent and a bare "e" has no digits.
    for (const char* after : {"", " ", ")", "+1", "a", "x", "_", ".", ".5", "e2", "E-1", "e", "-03-15", ":"}) {
      std::string text = n + after;
      SCOPED_TRACE(text);
      // With a zero fill alone, a byte that one reader sets to zero and the other leaves untouched
      // would compare equal; the 0xFF fill exposes it.
      for (BYTE fill : {(BYTE)0, (BYTE)0xFF}) {
        BYTE fast[LEX_VALUE_SIZE], slow[LEX_VALUE_SIZE];
        memset(fast, fill, sizeof fast);
        memset(slow, fill, sizeof slow);
        ASSERT_EQ(LexScanNumber(text.c_str(), fast), NumScanLiteral(text.c_str(), slow));
        ASSERT_EQ(memcmp(fast, slow, sizeof fast), 0);
        checked++;
      }
    }
  }
  // 3026 numbers, 14 endings and 2 fills make 84728 comparisons, so the bound notices if the lists
  // shrink much.
  EXPECT_GT(checked, 80000u);
}

TEST_F(LexerTest, OperatorValueAndStartToken) {
  LexSetText(">=");
  // The start token comes out ahead of the text and uses up none of it: the operator is still
  // there for the next call.
  LexSetStartToken(LEX_START_SET);
  EXPECT_EQ(LexNextToken(), LEX_START_SET);
  EXPECT_EQ(LexNextToken(), LEX_GREATEREQ);
  // An operator's value holds its own token number in the first word.
  EXPECT_EQ(GetWord(LexValue(), 0), LEX_GREATEREQ);
  EXPECT_EQ(LexNextToken(), LEX_END);
}

// Case is ignored only when matching reserved words; a name's text must come out as written.
TEST_F(LexerTest, NamesAreCaseSensitive) {
  LexSetText("abc ABC");
  ASSERT_EQ(LexNextToken(), LEX_IDENT);
  EXPECT_EQ(Token(), "abc");
  ASSERT_EQ(LexNextToken(), LEX_IDENT);
  EXPECT_EQ(Token(), "ABC");
}

TEST_F(LexerTest, DoubleByteMode) {
  // 0x5C is also the backslash and 0x27 the quote. Read byte by byte, the 0x27 would close the
  // string early and the last 0x5C would escape the real closing quote.
  LexSetDoubleByte(TRUE);
  // A lead byte brings its trail byte along, even a quote or a backslash.
  LexSetText("\x82\x5C" "a '\x82\x27\x82\x5C'");
  EXPECT_EQ(LexNextToken(), LEX_IDENT);
  // The literal is split because C++ would take the "a" as a further digit of the hexadecimal
  // escape.
  EXPECT_EQ(Token(), "\x82\x5C" "a");
  EXPECT_EQ(LexNextToken(), LEX_STRING);
  EXPECT_EQ(Token(), "\x82\x27\x82\x5C");
  EXPECT_EQ(LexNextToken(), LEX_END);
  // The mode outlasts LexSetText, so it is switched back for whatever is scanned next; the checks
  // above are EXPECTs, so a failed one still reaches this line.
  LexSetDoubleByte(FALSE);
}

}  // namespace
