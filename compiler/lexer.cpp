// The lexer. One scanner serves both character-set modes: in double-byte mode a lead byte always
// brings its trail byte along, bytes 129-252 may start and continue identifiers, and string
// literals are copied character by character. Token order matters: a hexadecimal literal, then a
// date/time literal (the run time's reader), then a decimal number, an identifier, an operator
// and last a string; a sign is never part of a literal.
#include "compiler/lexer.h"

#include <cstdint>
#include <cstring>

#include "compiler/compiler.h"
#include "platform/vantor/number.h"
#include "platform/win/kernel/kernel.h"

int g_lexLength;
int g_lexLeft;

namespace {

enum : UINT {
  kErrIllegalChar = 3001,
  kErrStringTooLong = 3004,
  kErrDateTime = 3009,
  kErrNumber = 3010,
  kErrUnterminated = 3018,
  kErrIllegalSymbol = 3120,
  kErrIdentTooLong = 3122,
};
// Identifiers longer than the limit are cut here in the token buffer: the message shows at most
// 50 characters of them, and item texts are far longer than the buffer.
constexpr int kIdentCopyMax = 50;

const char* g_text = "";
int g_startToken;
BOOL g_doubleByte;
BYTE g_value[LEX_VALUE_SIZE];

const char* Cur() { return g_text + (g_lexLength - g_lexLeft); }
void Advance(int n) { g_lexLeft -= n; }

void SetTokenValue(int token) {
  memset(g_value, 0, sizeof g_value);
  SetWord(g_value, 0, (WORD)token);
}

void SetPointerValue() {
  memset(g_value, 0, sizeof g_value);
  SetDword(g_value, 0, CmpTokenBufferFar());
}

BOOL IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
BOOL IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}
char Upper(char c) { return (c >= 'a' && c <= 'z') ? (char)(c - 32) : c; }

// The scanners of each kind of token start at the scan position (Cur(), which Scan passes).
int ScanHex(const char* p) {
  int n = 2;
  DWORD value = 0;
  while (n < g_lexLeft && IsHexDigit(p[n])) {
    char c = Upper(p[n]);
    value = (value << 4) + (DWORD)(c >= 'A' ? c - 55 : c - '0');
    n++;
  }
  if (n < 3 || n > 10) PrsErrorStr(kErrNumber, p);
  // The literal is the 32-bit pattern read as an unsigned value: 0xFFFFFFFF is 4294967295.
  memset(g_value, 0, sizeof g_value);
  NumFromULong(g_value, value);
  Advance(n);
  return LEX_NUMBER;
}

// The ASCII bytes that start a name.
constexpr bool IsAsciiNameStart(BYTE c) { return c == '_' || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z'); }

// The ASCII bytes that continue a name; bytes above 127 are decided by
// LexCanContinueIdentAbove127.
constexpr struct AsciiIdentTable {
  bool at[256];
  constexpr AsciiIdentTable() : at() {
    for (int c = 0; c < 128; c++) at[c] = LexIsAsciiNameByte((BYTE)c);
  }
} kAsciiIdent;

// Whether a name of length bytes can be a reserved word by its length and first letter (upper-
// cased: c & 0xDF turns only a-z into A-Z); most names are not.
inline bool MayBeWord(const char* word, size_t length) {
  // The first letters of the words of each length, a bit per letter.
  static constexpr const char* kFirst[7] = {"", "", "OI", "ANS", "CELW", "BW", "R"};
  static constexpr struct FirstLetters {
    uint32_t of[7];
    constexpr FirstLetters() : of() {
      for (int n = 0; n < 7; n++)
        for (const char* c = kFirst[n]; *c; c++) of[n] |= 1u << (*c - 'A');
    }
  } kFirstLetters;
  if (length < 2 || length > 6) return false;
  const BYTE first = (BYTE)word[0] & 0xDF;
  return first >= 'A' && first <= 'Z' && ((kFirstLetters.of[length] >> (first - 'A')) & 1);
}

// The token of a name of length bytes: a reserved word's (0 for a statement word), else LEX_IDENT.
// The letters are compared upper-cased.
int KeywordOf(const char* word, size_t length) {
  if (!MayBeWord(word, length)) return LEX_IDENT;
  uint64_t key = 0;
  for (size_t i = 0; i < length; i++) key |= (uint64_t)((BYTE)word[i] & 0xDF) << (8 * i);
  constexpr auto K = [](const char* w) {
    uint64_t k = 0;
    for (int i = 0; w[i]; i++) k |= (uint64_t)(BYTE)w[i] << (8 * i);
    return k;
  };
  switch (key) {
    case K("AND"): return LEX_AND;
    case K("OR"): return LEX_OR;
    case K("NOT"): return LEX_NOT;
    case K("BREAK"): case K("CALL"): case K("CASE"): case K("ELSE"): case K("IF"): case K("LOOP"):
    case K("RETURN"): case K("SET"): case K("WHEN"): case K("WHILE"):
      return 0;
    default: return LEX_IDENT;
  }
}

int ScanIdentifier(const char* text) {
  const BYTE* p = (const BYTE*)text;
  int n = 0;
  for (;;) {
    // The text ends in a 0 byte, which ends the run.
    while (kAsciiIdent.at[p[n]]) n++;
    if (n >= g_lexLeft || p[n] < 128 || !LexCanContinueIdentAbove127(p[n])) break;
    n += (g_doubleByte && LexIsLeadByte(p[n]) && n + 1 < g_lexLeft) ? 2 : 1;
  }
  // Every byte of the name is copied, up to the limit.
  char* out = (char*)CmpTokenBuffer();
  int copied = n < kIdentCopyMax ? n : kIdentCopyMax;
  memcpy(out, p, (size_t)copied);
  out[copied] = 0;
  int token = MayBeWord(out, (size_t)copied) ? KeywordOf(out, (size_t)copied) : LEX_IDENT;
  if (token == 0) PrsError(kErrIllegalSymbol);
  if (n > LEX_NAME_MAX) PrsErrorStr(kErrIdentTooLong, out);
  if (token == LEX_IDENT) SetPointerValue();
  else SetTokenValue(token);
  Advance(n);
  return token;
}

int ScanString(const char* p) {
  // The closing quote: the first one not escaped by a backslash (in double-byte mode a trail
  // byte is never a quote or a backslash of its own).
  int n = 1;
  while (n < g_lexLeft && p[n] != '\'') {
    if (p[n] == '\\' && n + 1 < g_lexLeft) n++;
    else if (g_doubleByte && LexIsLeadByte((BYTE)p[n]) && n + 1 < g_lexLeft) n++;
    n++;
  }
  if (n >= g_lexLeft) PrsErrorStr(kErrUnterminated, p);
  if (n - 1 >= (int)CMP_TOKEN_BUFFER_SIZE) PrsErrorStr(kErrStringTooLong, p);
  // Every backslash goes; the character after it stays.
  char* out = (char*)CmpTokenBuffer();
  int copied = 0;
  for (int i = 1; i < n; i++) {
    if (p[i] == '\\' && i + 1 < n) i++;
    else if (g_doubleByte && LexIsLeadByte((BYTE)p[i]) && i + 1 < n) out[copied++] = p[i++];
    out[copied++] = p[i];
  }
  out[copied] = 0;
  SetPointerValue();
  Advance(n + 1);
  return LEX_STRING;
}

// The operators by their first character; a second character that makes a two-character
// operator ("!=", "<=", ">=", "..", "||") takes precedence.
int OperatorToken(char c, char next, int* length) {
  *length = 1;
  auto two = [&](char second, int token2, int token1) {
    if (next == second) {
      *length = 2;
      return token2;
    }
    return token1;
  };
  switch (c) {
    case '+': return LEX_PLUS;
    case '*': return LEX_TIMES;
    case '(': return LEX_LPAREN;
    case ')': return LEX_RPAREN;
    case '-': return LEX_MINUS;
    case '/': return LEX_DIVIDE;
    case ':': return LEX_COLON;
    case ',': return LEX_COMMA;
    case '=': return LEX_EQUAL;
    case '&': return LEX_AMPERSAND;
    case ']': return LEX_RBRACKET;
    case '[': return LEX_LBRACKET;
    case '#': return LEX_HASH;
    case '.': return two('.', LEX_PERIOD2, LEX_PERIOD);
    case '<': return two('=', LEX_LESSEQ, LEX_LESS);
    case '>': return two('=', LEX_GREATEREQ, LEX_GREATER);
    case '|': return two('|', LEX_CONCAT, LEX_BAR);
    case '!': return two('=', LEX_NOTEQUAL, LEX_END);
  }
  return 0;
}

int ScanOperator(const char* p) {
  int length = 0;
  int token = OperatorToken(p[0], g_lexLeft > 1 ? p[1] : 0, &length);
  if (token == LEX_END) {
    g_lexLeft = 0;  // a "!" not followed by "=" starts a comment, which runs to the end of the text
    SetTokenValue(LEX_END);
    return LEX_END;
  }
  if (!token) PrsErrorChar(kErrIllegalChar, *p);
  SetTokenValue(token);
  Advance(length);
  return token;
}

// A literal at p, which starts with a digit or a point: hexadecimal, date/time (the run time's
// reader) or decimal, in that order; 0 when there is none (an operator or an error follows).
// Kept out of line: names and operators, the most tokens, scan with less around them.
[[gnu::noinline]] int ScanLiteral(const char* p) {
  if (p[0] == '0' && g_lexLeft > 1 && Upper(p[1]) == 'X') return ScanHex(p);
  // Date/time literals begin with a digit.
  const CmpLiteralHooks* hooks = CmpGetLiteralHooks();
  if (hooks && hooks->parseDateLiteral && p[0] >= '0' && p[0] <= '9') {
    BYTE value[LEX_VALUE_SIZE];
    int n = hooks->parseDateLiteral(p, value);
    if (n < 0) PrsErrorStr(kErrDateTime, p);
    if (n > 0 && n <= g_lexLeft) {
      memcpy(g_value, value, sizeof g_value);
      Advance(n);
      return LEX_DATETIME;
    }
  }
  // A number begins with a digit or with a point before a digit.
  if ((p[0] >= '0' && p[0] <= '9') || p[0] == '.') {
    BYTE value[LEX_VALUE_SIZE] = {};
    int n = LexScanNumber(p, value);
    if (n < 0) PrsErrorStr(kErrNumber, p);
    if (n > 0 && n <= g_lexLeft) {
      memcpy(g_value, value, sizeof g_value);
      Advance(n);
      return LEX_NUMBER;
    }
  }
  return 0;
}

int Scan() {
  const char* p = Cur();
  int left = g_lexLeft;
  while (left > 0 && IsBlank(*p)) {
    p++;
    left--;
  }
  g_lexLeft = left;
  if (left <= 0) {
    SetTokenValue(LEX_END);
    return LEX_END;
  }
  // A name first: no literal starts with a letter or an underscore (nor with a byte above 127).
  const BYTE c = (BYTE)*p;
  if (c < 128 ? IsAsciiNameStart(c) : LexCanStartIdent(c))
    return ScanIdentifier(p);
  if ((c >= '0' && c <= '9') || c == '.') {
    int token = ScanLiteral(p);
    if (token) return token;
  }
  if (*p != '\'') return ScanOperator(p);
  return ScanString(p);
}

}  // namespace

int LexScanNumber(const char* text, BYTE* value) {
  // Up to nine digits with no point or exponent after them: the integer they spell.
  DWORD n = 0;
  int k = 0;
  while (k < 9 && text[k] >= '0' && text[k] <= '9') n = n * 10 + (DWORD)(text[k++] - '0');
  char next = text[k];
  if (k == 0 || (next >= '0' && next <= '9') || next == '.' || next == 'e' || next == 'E')
    return NumScanLiteral(text, value);
  NumFromULong(value, n);
  return k;
}

void LexSetText(const char* text) {
  g_text = text ? text : "";
  g_lexLength = (int)strlen(g_text);
  g_lexLeft = g_lexLength;
}

void LexSetStartToken(int token) { g_startToken = token; }

int LexNextToken() {
  if (BYTE* buffer = CmpTokenBuffer()) buffer[0] = 0;
  if (g_startToken) {
    int token = g_startToken;
    g_startToken = 0;
    return token;
  }
  return Scan();
}

int LexKeyword(const char* word) { return KeywordOf(word, strnlen(word, 7)); }

const char* LexRemainingText() { return Cur(); }
BYTE* LexValue() { return g_value; }

void LexSetDoubleByte(BOOL on) { g_doubleByte = on ? TRUE : FALSE; }
BOOL LexIsDoubleByte() { return g_doubleByte; }
BOOL LexIsLeadByte(BYTE c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// ASCII is decided here; the window system's character tables decide the rest.
BOOL LexCanStartIdent(BYTE c) {
  if (c < 128) return IsAsciiNameStart(c);
  if (g_doubleByte && c >= 129 && c <= 252) return TRUE;
  return IsCharAlpha((char)c);
}

BOOL LexCanContinueIdentAbove127(BYTE c) {
  if (g_doubleByte && c >= 129 && c <= 252) return TRUE;
  return IsCharAlphaNumeric((char)c);
}
