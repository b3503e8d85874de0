// The families of the built-in numbers: which part of the run time gives each number. Every number
// 1-585 belongs to exactly one family; the table's slot of a family not built yet reports "This
// option is currently disabled.".
#pragma once

#include "platform/win/wintypes.h"

enum KorFamily : BYTE {
  KORF_WINDOWS,
  KORF_STRINGS,
  KORF_DATES_FILES,
  KORF_FORMATS,
  KORF_LISTS,
  KORF_OUTLINES,
  KORF_EDIT,
  KORF_PRINT,
  KORF_SYSTEM,
  KORF_EVALUATION,
  KORF_SQL,
  KORF_POPULATION,
  KORF_TABLES,
  KORF_REPORTS,
  KORF_DDE,
  KORF_CLASS_MESSAGES,
  KORF_STRING_HANDLES,
  KORF_ARRAYS,
  KORF_COUNT
};

// The family of built-in number n (1-585); KORF_COUNT for a number outside the table.
KorFamily KorBuiltinFamily(int n);
// The family's name, for messages and reports ("windows and dialogs").
const char* KorFamilyName(KorFamily family);
// The numbers of a family, ascending, and how many there are.
const WORD* KorFamilyNumbers(KorFamily family, int* count);
// Whether number n's slot does its work (it is not the disabled stand-in).
BOOL KorIsBuiltinAvailable(int n);
