// The lexer: cuts the text of one statement item into tokens for the parser, one token per call.
// Owns the scanner state (the text, the characters left, the pending start token, the
// double-byte switch and the value of the last token). Errors are reported on the current item
// at the scan position and unwind to the parser's recovery point. Called by the parser
// (parser.cpp) and by the symbol table for the identifier rules.
#pragma once

#include "platform/win/wintypes.h"

// Token numbers (LexToken).
enum : int {
  LEX_ERROR = 256,        // the parser's error symbol; never produced by the lexer
  LEX_IDENT = 257,
  LEX_PLUS = 258,
  LEX_TIMES = 259,
  LEX_LPAREN = 260,
  LEX_RPAREN = 261,
  LEX_END = 262,          // end of text, or "!" starting a comment
  LEX_MINUS = 263,
  LEX_DIVIDE = 264,
  LEX_COLON = 265,
  LEX_PERIOD = 266,
  LEX_STRING = 267,
  LEX_NUMBER = 268,
  LEX_COMMA = 269,
  LEX_OR = 270,
  LEX_AND = 271,
  LEX_NOT = 272,
  LEX_LESS = 273,
  LEX_GREATER = 274,
  LEX_EQUAL = 275,
  LEX_GREATEREQ = 276,
  LEX_PERIOD2 = 277,      // ".."
  LEX_BAR = 278,          // "|"
  LEX_AMPERSAND = 279,
  LEX_DATETIME = 280,
  LEX_RBRACKET = 281,
  LEX_LBRACKET = 282,
  LEX_CONCAT = 283,       // "||"
  LEX_NOTEQUAL = 284,
  LEX_LESSEQ = 285,
  LEX_HASH = 286,         // column number
  LEX_START_CALL = 287,
  LEX_START_EXPRESSION = 288,
  LEX_START_RETURN = 289,
  LEX_START_SET = 290,
  LEX_START_CONSTANT = 291,
};

enum : int { LEX_VALUE_SIZE = 13, LEX_NAME_MAX = 32 };

void LexSetText(const char* text);
void LexSetStartToken(int token);
int LexNextToken();
// 270, 271, 272 for the keywords, 0 for a statement word, else 257.
int LexKeyword(const char* word);

// A decimal literal at the start of text into value (13 bytes): its length, 0 when there is
// none, -1 for an invalid one. Short integers are read here, every other one by the number
// library; both give the same bytes.
int LexScanNumber(const char* text, BYTE* value);

// The scan position: the offset in the text of the next character to scan. Read inline: every
// node the parser builds records it. Only lexer.cpp writes the two lengths.
// Hidden, as the tree area's pointers (compiler.h): read directly.
extern __attribute__((visibility("hidden"))) int g_lexLength, g_lexLeft;
inline int LexPosition() { return g_lexLength - g_lexLeft; }
const char* LexRemainingText();   // the text from the scan position on
// The value of the last token (PrsValue): the Number of a number or date/time token, the far
// address of the token buffer for an identifier or string, the token number for an operator.
BYTE* LexValue();

// The double-byte switch (start-up takes it from the system) and the character classes of
// identifiers under it.
void LexSetDoubleByte(BOOL on);
BOOL LexIsDoubleByte();
BOOL LexIsLeadByte(BYTE c);
BOOL LexCanStartIdent(BYTE c);
// ASCII is decided inline (names are read a byte at a time); other bytes by the mode and the
// window system's character tables.
BOOL LexCanContinueIdentAbove127(BYTE c);
constexpr bool LexIsAsciiNameByte(BYTE c) {
  return c == '_' || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || (c >= '0' && c <= '9');
}
inline BOOL LexCanContinueIdent(BYTE c) {
  if (c < 128) return LexIsAsciiNameByte(c);
  return LexCanContinueIdentAbove127(c);
}
