// The string built-ins: cutting, joining, converting and examining String values, each in its
// built-in slot. A String argument arrives with one reference for the built-in, which releases it
// before it returns; a Receive String is replaced by a new handle of the result's size. The
// character-count built-ins count a lead byte and its trail byte as one character in
// double-byte mode.
#pragma once

#include "platform/win/wintypes.h"
#include "runtime/strheap.h"

// Enters the built-ins without windows into the table: strings, numbers, dates, files, the
// formats of strings, evaluation, timers and types.
void KorFillStringBuiltins(FARPROC* table);
void KorFillNumberBuiltins(FARPROC* table);
void KorFillDateBuiltins(FARPROC* table);
void KorFillFileBuiltins(FARPROC* table);
void KorFillFormatBuiltins(FARPROC* table);
void KorFillSystemBuiltins(FARPROC* table);
void KorFillSystemUiBuiltins(FARPROC* table);
void KorFillEvaluationBuiltins(FARPROC* table);
// Closes every file that application code left open (the end of a run).
void KorCloseApplicationFiles();
// Keeps the interpreter's context as the one KorContextBreak gives (the debugger, when it stops).
void KorNoteBreakContext();
// Compiles and evaluates text (an expression, "SET ..." or "IF ...") with the registers of a
// saved frame, as KorCompileAndEvaluate does for a context string; watch: errors are neither
// reported nor halting. The kind: 0 compile or run error (error, position), 1 Number, 2 String
// (string holds one reference for the caller), 3 Date/Time, 4 handle, 5 template, 10 no value,
// 99 assignment, 100 condition (number holds its truth).
struct KorEvalOutcome {
  LONG kind, error, position;
  BYTE number[13], date[13];
  HSTRING string;
  WORD handle;
};
struct RunContextFrame;
LONG KorEvaluateInFrame(const char* text, const RunContextFrame* frame, BOOL watch, KorEvalOutcome* out);

// The character position (0-based) of the first occurrence of key in text, -1 when none or key
// is empty (both strings released).
BYTE* KorStrScan(HSTRING text, HSTRING key, BYTE* r);
// The number a text reads as (the string released); 0 when it reads as none.
BYTE* KorStrToNumber(HSTRING s, BYTE* r);
// Shared with the validation built-ins: the number cut to its last digits of which scale are
// decimals (surplus decimals dropped, not rounded), and the nearest integer (halves up).
BYTE* KorNumberTruncate(const BYTE* n, const BYTE* digits, const BYTE* scale, BYTE* r);
BYTE* KorNumberRound(const BYTE* x, BYTE* r);
