// Field formats: the conversions between the text of data fields, table columns and spin fields
// and their Number and Date/Time values by the field's format, input mask and country profile;
// the canonical texts of values; the language's date and time literals; the format pool of
// pictures made at run time; and the format error messages. Owns the format codes, the pool and
// the field access table through which the window layer tells a field's format, picture and
// profile. Called by the run time's field reads and writes, the format built-ins, the compiler's
// lexer (literals) and the binder (system constants).
#pragma once

#include "platform/vantor/number.h"
#include "platform/win/wintypes.h"
#include "runtime/country.h"

// Field format codes (FMT_Format_ values).
enum : int {
  FMT_Format_Picture = -1,
  FMT_Format_Unformatted = 0,
  FMT_Format_Currency = 1,
  FMT_Format_Date = 2,
  FMT_Format_DateTime = 3,
  FMT_Format_Decimal = 4,
  FMT_Format_Invisible = 5,
  FMT_Format_Percentage = 6,
  FMT_Format_Time = 7,
  FMT_Format_LowerCase = 8,
  FMT_Format_UpperCase = 9,
};

// Item attributes that hold a field's format and input mask.
enum : WORD { FMT_ATTR_FORMAT = 113, FMT_ATTR_INPUTMASK = 338 };

// Messages (string ids) and their texts.
enum : int {
  FMT_MSG_INVALID_FORMAT = 2301,   // "Invalid format value"
  FMT_MSG_UNDEFINED_COUNTRY = 2302,// "Undefined country: %d"
  FMT_MSG_INVALID_DATE = 2303,     // "Invalid date value: %s"
  FMT_MSG_INVALID_NUMBER = 2304,   // "Invalid number value: %s"
};

// The canonical pictures.
#define FMT_SCIENTIFIC_PICTURE "0.0#E+0#"
#define FMT_DATETIME_PICTURE "yyyy-MM-dd-hhhh.mm.ss.mmmmmm"
#define FMT_LITERAL_DATE_PICTURE "yyyy-MM-dd"
#define FMT_LITERAL_TIME_PICTURE "hhhh.mm.ss.mmmmmm"

// How the format layer reaches a field window. The window layer installs it; without it every
// window reads as having no format, no mask and the default profile.
struct FmtFieldAccess {
  // The field's format word for attribute 113 or 338: a FMT_Format_ code, -1 for the item's own
  // picture, or a negative format number (a named user format or one of the pool); 0 for
  // windows that have none.
  int (*formatWord)(HWND field, WORD attr);
  // The item's own picture text of the attribute; FALSE when it has none.
  BOOL (*itemPicture)(HWND field, WORD attr, char* buf, int size);
  // The text of a named user format by its (negative) number; FALSE when there is none.
  BOOL (*namedFormat)(int number, char* buf, int size);
  // The field's profile record (its private copy, its country's or the default) and its release.
  const BYTE* (*profile)(HWND field);
  void (*releaseProfile)(HWND field);
};
void FmtSetFieldAccess(const FmtFieldAccess* access);

// Where the messages go: id and the formatted text. The run time installs its message box
// (OK, exclamation icon, the application's name as caption, owned by the active window when
// it is one of this program's); without it the messages are dropped.
typedef void (*FmtMessageProc)(int id, const char* text);
void FmtSetMessageProc(FmtMessageProc proc);
// The run time's message box for them (what start-up installs).
void FmtMessageBox(int id, const char* text);
void FmtMessage(int id, const char* text);
void FmtReportValueError(int report, const char* text, int id);   // cuts the text to 39 chars
void FmtReportFormatError(int report);

int FmtFieldFormat(HWND field, WORD attr);                 // -1 for any picture, 0 for none
BOOL FmtFieldPicture(HWND field, char* buf, int size, WORD attr);

BOOL FmtParseNumberForField(HWND field, BYTE* value, const char* text, int report);
BOOL FmtFormatNumberForField(HWND field, char* buf, int size, const BYTE* value);
BOOL FmtParseDateForField(HWND field, BYTE* value, const char* text, int report);
BOOL FmtFormatDateForField(HWND field, char* buf, int size, const BYTE* value);

// Canonical texts: null gives "". Numbers above 2147483647000000 by the scientific picture,
// others in the general form with the default profile's decimal separator and leading zero;
// Date/Time values by FMT_DATETIME_PICTURE.
BOOL FmtNumberToText(const BYTE* value, char* buf, int size);
BOOL FmtDateTimeToText(char* buf, int size, const BYTE* value);

// A date or time literal at the start of text: its length (leading white space included), 0
// when the text does not begin with one, -1 when it begins with an invalid one; value gets the
// literal (null otherwise).
int FmtParseDateLiteral(const char* text, BYTE* value);

// Removes the field's input mask literals from text in place; returns the new length.
int FmtStripMask(HWND field, char* text);
// The program-wide flag that keeps the mask's literals in values read from masked String
// fields; cleared when user mode starts.
void FmtSetKeepMask(BOOL keep);
BOOL FmtKeepMask();

// The run-time format pool. FmtPoolInit starts it at the start of user mode; numbers are handed
// out counting down from -(userFormats + 3). FmtPoolAdd returns -1 outside user mode, for an
// empty text or when the pool cannot grow.
void FmtPoolInit(int userFormats);
int FmtPoolAdd(const char* picture);
const char* FmtPoolText(int number);                       // 0 for a number not in the pool
void FmtPoolFree();
