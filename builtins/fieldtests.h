// The field validity and format built-ins and the validity service of the engine: a field's
// text tested as a number, a decimal, an integer or a date/time by the field's own format and
// mask, tested for emptiness, and a control cleared; a live field's format, picture, input mask
// and country profile (also a private copy for the one field) read and changed, the shown value
// kept. The engine's per-field words come in through KorSetFieldFormatHooks, which start-up
// installs.
#pragma once

#include <string>

#include "platform/win/wintypes.h"

// A field's text checked by its data type: an empty text, a String field and any window other
// than a data field, multi-line field, table column or spin field are TRUE; a Date/Time or
// Number text that does not parse is FALSE and, with mode 1, shows "Invalid date value: %s" or
// "Invalid number value: %s" with the text cut to 39 characters.
BOOL RunValidateFieldText(HWND field, int mode);

// A text shown in a field, a table column's context cell included: a Date/Time or Number text
// parsed (by the field's format when formatted, else the canonical form; leading blanks
// ignored) and shown in the field's format, any other text shown as it is. FALSE when the
// window is no field or the text does not parse (the field is then left as it was).
BOOL KorFmtTextToField(HWND field, const std::string& text, BOOL formatted);

struct KorFieldFormatHooks {
  // A built-in format (Format: by the data type's allowed list; Input Mask: only 0), or a
  // picture by its format number, applied with the shown value kept; FALSE when refused.
  BOOL (*setFormat)(HWND field, int format, WORD dataType, WORD attr);
  BOOL (*setFormatAttr)(HWND field, int number, WORD attr);
  // The profile word: 0 the default, -1 a private copy, else a country code; and its change.
  int (*profileWord)(HWND field);
  BOOL (*setProfile)(HWND field, int country);
  // The record the field converts with (a private copy locked), and its release.
  const BYTE* (*profileRecord)(HWND field);
  void (*releaseProfile)(HWND field);
  // The field's private copy locked for writing (released by releaseProfile); 0 without one.
  BYTE* (*privateProfile)(HWND field);
};
void KorSetFieldFormatHooks(const KorFieldFormatHooks* hooks);

// Fills the table slots of the field validity built-ins.
void KorFillFieldTestBuiltins(FARPROC* table);
