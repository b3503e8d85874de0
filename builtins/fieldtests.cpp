// The field validity built-ins (see fieldtests.h). A field's text is read through its form and
// control id, at most 100 characters as the interpreter's field reads take, and parsed without
// a message.
#include "builtins/fieldtests.h"

#include <algorithm>
#include <string>

#include "builtins/args.h"
#include "builtins/strings.h"
#include "platform/vantor/number.h"
#include "platform/vantor/picture.h"
#include "platform/win/controls/controls.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/user/user.h"
#include "runtime/format.h"
#include "runtime/winctl.h"

namespace {

enum : int { kFieldReadLimit = 100, kFieldToStrRoom = 900, kPictureRoom = 200 };

// The field's text; FALSE when the window is no control of a form.
bool FieldText(HWND field, std::string* text) {
  HWND form;
  WORD id;
  if (!RunIsWindow(field) || !RunGetFormAndControlId(field, &form, &id)) return false;
  char buffer[kFieldReadLimit + 1] = "";
  int length = RunGetControlText(form, id, buffer, sizeof buffer);
  text->assign(buffer, (size_t)(length > 0 ? length : 0));
  return true;
}
std::string WithoutLeadingBlanks(const std::string& s) {
  size_t at = s.find_first_not_of(' ');
  return at == std::string::npos ? std::string() : s.substr(at);
}
// The field's value as a number by its format and mask; FALSE for an empty or invalid text.
bool FieldNumber(HWND field, BYTE* value) {
  std::string text;
  if (!FieldText(field, &text)) return false;
  text = WithoutLeadingBlanks(text);
  return !text.empty() && FmtParseNumberForField(field, value, text.c_str(), 0);
}

BOOL KorIsValidNumber(HWND field) {
  BYTE value[NUM_SIZE];
  return FieldNumber(field, value);
}
BOOL KorIsValidDecimal(HWND field, const BYTE* precision, const BYTE* scale) {
  BYTE value[NUM_SIZE], cut[NUM_SIZE];
  if (!FieldNumber(field, value)) return FALSE;
  KorNumberTruncate(value, precision, scale, cut);
  return NumCompare(cut, value) == 0;
}
BOOL KorIsValidInteger(HWND field) {
  BYTE value[NUM_SIZE], rounded[NUM_SIZE];
  if (!FieldNumber(field, value)) return FALSE;
  KorNumberRound(value, rounded);
  return NumCompare(rounded, value) == 0;
}
BOOL KorIsValidDateTime(HWND field) {
  std::string text;
  BYTE value[32];   // room for a Date/Time value
  return FieldText(field, &text) && !text.empty() && FmtParseDateForField(field, value, text.c_str(), 0);
}
BOOL KorIsNull(HWND field) {
  std::string text;
  return FieldText(field, &text) && text.empty();
}
// The value of a Date/Time or Number field's non-empty text, parsed by the field's format;
// FALSE (with the message of mode 1) when it does not parse.
bool ParseField(HWND field, WORD data, const std::string& text, BYTE* value, int mode) {
  return data == 1 ? FmtParseDateForField(field, value, text.c_str(), mode) != FALSE
                   : FmtParseNumberForField(field, value, text.c_str(), mode) != FALSE;
}

bool ShowValue(HWND field, WORD data, const BYTE* value);

// 184: TRUE when the text parses by the field's format; FALSE for a window that is no field.
BOOL KorFmtIsValidField(HWND field) {
  if (!RunIsWindow(field) || !RunGetFieldDataType(field)) return FALSE;
  return RunValidateFieldText(field, 0);
}
// 189: as 184, with the message in dialog mode (1), and a valid value shown again in the format.
BOOL KorFmtValidateField(HWND field, const BYTE* mode) {
  WORD data = RunIsWindow(field) ? RunGetFieldDataType(field) : 0;
  if (!data) return FALSE;
  if (data != 1 && data != 2) return TRUE;
  std::string text;
  if (!FieldText(field, &text)) return FALSE;
  if (text.empty()) return TRUE;
  BYTE value[32];
  if (!ParseField(field, data, text, value, KorLongOf(mode) == 1 ? 1 : 0)) return FALSE;
  ShowValue(field, data, value);
  return TRUE;
}

// A field's whole text (at most room characters).
bool WholeText(HWND field, int room, std::string* text) {
  HWND form;
  WORD id;
  if (!RunGetFormAndControlId(field, &form, &id)) return false;
  std::string buffer((size_t)room + 1, '\0');
  int length = RunGetControlText(form, id, buffer.data(), (int)buffer.size());
  text->assign(buffer.c_str(), (size_t)(length > 0 ? std::min(length, room) : 0));
  return true;
}
// Shows a Date/Time or Number value in the field's format.
bool ShowValue(HWND field, WORD data, const BYTE* value) {
  char shown[NUM_TEXT_MAX + 64] = "";
  BOOL formatted = data == 1 ? FmtFormatDateForField(field, shown, sizeof shown, value)
                             : FmtFormatNumberForField(field, shown, sizeof shown, value);
  HWND form;
  WORD id;
  if (!formatted || !RunGetFormAndControlId(field, &form, &id)) return false;
  RunSetFieldText(form, id, shown);
  return true;
}

// 191: the field's value as text, in the field's format or the canonical form.
BOOL KorFmtFieldToStr(HWND field, HSTRING* out, BOOL formatted) {
  WORD data = RunIsWindow(field) ? RunGetFieldDataType(field) : 0;
  std::string text;
  if (!data || !WholeText(field, kFieldToStrRoom, &text)) return FALSE;
  if (data != 1 && data != 2) return KorStoreString(out, text);
  text = WithoutLeadingBlanks(text);
  if (text.empty()) return KorStoreString(out, "");
  BYTE value[32];
  if (!ParseField(field, data, text, value, 0)) return FALSE;
  char result[NUM_TEXT_MAX + 64] = "";
  BOOL done = formatted ? (data == 1 ? FmtFormatDateForField(field, result, sizeof result, value)
                                     : FmtFormatNumberForField(field, result, sizeof result, value))
                        : (data == 1 ? FmtDateTimeToText(result, sizeof result, value)
                                     : FmtNumberToText(value, result, sizeof result));
  return done && KorStoreString(out, result);
}
// 196: the text parsed (by the field's format, or the canonical form) and shown in the format.
BOOL KorFmtStrToField(HWND field, HSTRING textArg, BOOL formatted) {
  std::string text = KorTakeText(textArg);
  WORD data = RunIsWindow(field) ? RunGetFieldDataType(field) : 0;
  HWND form;
  WORD id;
  if (!data || !RunGetFormAndControlId(field, &form, &id)) return FALSE;
  if (data != 1 && data != 2) {
    RunSetFieldText(form, id, text.c_str());
    return TRUE;
  }
  std::string trimmed = WithoutLeadingBlanks(text);
  if (trimmed.empty()) {
    RunSetFieldText(form, id, "");
    return TRUE;
  }
  BYTE value[32];
  bool parsed;
  if (formatted)
    parsed = ParseField(field, data, trimmed, value, 0);
  else if (data == 2)
    parsed = NumFromText(value, trimmed.c_str()) != FALSE;
  else
    parsed = FmtParseDateLiteral(trimmed.c_str(), value) == (int)trimmed.size();
  return parsed && ShowValue(field, data, value);
}

// 180: the field's format word, -1 for a picture; 0 for a window that is no field.
BYTE* KorFmtGetFormat(HWND field, BYTE* r) {
  bool isField = RunIsWindow(field) && RunGetFieldDataType(field);
  return KorNumberResult(r, isField ? FmtFieldFormat(field, FMT_ATTR_FORMAT) : 0);
}
// The picture text of the field's format (113) or input mask (338); FALSE when it is no picture.
BOOL PictureOf(HWND field, WORD attr, HSTRING* out) {
  char picture[kPictureRoom] = "";
  bool found = RunIsWindow(field) && FmtFieldPicture(field, picture, sizeof picture, attr);
  KorStoreString(out, found ? picture : "");
  return found;
}
BOOL KorFmtGetPicture(HWND field, HSTRING* out) { return PictureOf(field, FMT_ATTR_FORMAT, out); }
BOOL KorFmtGetInputMask(HWND field, HSTRING* out) { return PictureOf(field, FMT_ATTR_INPUTMASK, out); }
// 550: the text without the input mask's literal characters.
BOOL KorFmtUnmaskInput(HWND field, HSTRING* out) {
  if (KorVar(out)) HSRelease(KorVar(out));
  KorSetVar(out, 0);
  char mask[kPictureRoom] = "";
  std::string text;
  if (!RunIsWindow(field) || !FmtFieldPicture(field, mask, sizeof mask, FMT_ATTR_INPUTMASK) ||
      !WholeText(field, kFieldToStrRoom, &text))
    return FALSE;
  if (text.empty()) return TRUE;
  std::string stripped(text.size() + 1, '\0');
  if (!MaskStrip(mask, text.c_str(), stripped.data(), (int)stripped.size())) return FALSE;
  return KorStoreString(out, stripped.c_str());
}

// 584: the keep-mask flag set; the argument back.
BOOL KorFmtKeepMask(HWND, BOOL keep) {
  FmtSetKeepMask(keep);
  return keep ? TRUE : FALSE;
}

BOOL KorClearField(HWND control) {
  HWND form;
  WORD id;
  if (!RunIsWindow(control) || !RunGetFormAndControlId(control, &form, &id) || !form) return FALSE;
  WORD type = RunObjType(control);
  if (type == RUN_OBJ_RADIO || type == RUN_OBJ_CHECK)
    SendMessage(control, BM_SETCHECK, 0, 0);
  else
    RunSetFieldText(form, id, "");
  return TRUE;
}

}  // namespace

BOOL RunValidateFieldText(HWND field, int mode) {
  WORD data = RunGetFieldDataType(field);
  if (data != 1 && data != 2) return TRUE;
  std::string text;
  if (!FieldText(field, &text) || text.empty()) return TRUE;
  BYTE value[32];
  return ParseField(field, data, text, value, mode);
}

void KorFillFieldTestBuiltins(FARPROC* t) {
  t[17 - 1] = KrnProc(&KorIsValidNumber);
  t[18 - 1] = KrnProc(&KorIsValidDateTime);
  t[19 - 1] = KrnProc(&KorIsNull);
  t[20 - 1] = KrnProc(&KorIsValidDecimal);
  t[21 - 1] = KrnProc(&KorIsValidInteger);
  t[30 - 1] = KrnProc(&KorClearField);
  t[180 - 1] = KrnProc(&KorFmtGetFormat);
  t[404 - 1] = KrnProc(&KorFmtGetPicture);
  t[547 - 1] = KrnProc(&KorFmtGetInputMask);
  t[550 - 1] = KrnProc(&KorFmtUnmaskInput);
  t[584 - 1] = KrnProc(&KorFmtKeepMask);
  t[184 - 1] = KrnProc(&KorFmtIsValidField);
  t[189 - 1] = KrnProc(&KorFmtValidateField);
  t[191 - 1] = KrnProc(&KorFmtFieldToStr);
  t[196 - 1] = KrnProc(&KorFmtStrToField);
}
