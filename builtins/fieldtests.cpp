// The field validity and format built-ins (see fieldtests.h). A field's text is read through
// its form and control id, at most 100 characters as the interpreter's field reads take, and
// parsed without a message.
#include "builtins/fieldtests.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "builtins/args.h"
#include "builtins/strings.h"
#include "platform/vantor/number.h"
#include "platform/vantor/picture.h"
#include "platform/win/controls/controls.h"
#include "platform/win/kernel/kernel.h"
#include "outline/tree.h"
#include "platform/win/user/user.h"
#include "runtime/country.h"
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
}  // namespace

BOOL KorFmtTextToField(HWND field, const std::string& text, BOOL formatted) {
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

namespace {

// 196: the text parsed (by the field's format, or the canonical form) and shown in the format.
BOOL KorFmtStrToField(HWND field, HSTRING textArg, BOOL formatted) {
  return KorFmtTextToField(field, KorTakeText(textArg), formatted);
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


// ---- format settings -------------------------------------------------------------------------

const KorFieldFormatHooks* g_fmt = nullptr;

enum : WORD { kDateTime = 1, kNumber = 2, kString = 4 };

// The data type of a field whose settings change: a combo box counts as a String field where
// it takes the setting (its input mask); 0 for any other window or with no engine.
WORD SettingsType(HWND field, bool comboToo) {
  if (!g_fmt || !RunIsWindow(field)) return 0;
  if (comboToo && RunObjType(field) == RUN_OBJ_COMBOBOX) return kString;
  return RunGetFieldDataType(field);
}

// The shown value of a Date/Time or Number field across a change of its settings: read in the
// old ones, shown again in the new; a text that does not parse is left alone.
struct KeptValue {
  HWND field;
  WORD data;
  bool valid = false;
  BYTE value[32] = {};
  explicit KeptValue(HWND f) : field(f), data(RunGetFieldDataType(f)) {
    std::string text;
    if ((data == kDateTime || data == kNumber) && FieldText(field, &text)) {
      text = WithoutLeadingBlanks(text);
      valid = !text.empty() && ParseField(field, data, text, value, 0);
    }
  }
  void Show() const {
    if (valid) ShowValue(field, data, value);
  }
};

// 185: a built-in format by the data type's allowed list.
BOOL KorFmtSetFormat(HWND field, const BYTE* format) {
  WORD data = SettingsType(field, false);
  return data && g_fmt->setFormat(field, (int)KorLongOf(format), data, FMT_ATTR_FORMAT);
}

// The format number of a picture: a named format of the application with that text, else a
// new one of the run-time pool; -1 when neither gives one.
int PictureNumber(const std::string& picture) {
  int number = OutlFindFormat(picture.c_str());
  return number < -1 ? number : FmtPoolAdd(picture.c_str());
}

// 405: a picture valid for a Date/Time or Number field becomes its format.
BOOL KorFmtSetPicture(HWND field, HSTRING pictureArg) {
  std::string picture = KorTakeText(pictureArg);
  WORD data = SettingsType(field, false);
  if ((data != kDateTime && data != kNumber) || picture.empty()) return FALSE;
  bool valid = data == kDateTime ? PicIsValidDatePicture(picture.c_str()) : PicIsValidNumberPicture(picture.c_str());
  int number = valid ? PictureNumber(picture) : -1;
  return number < -1 && g_fmt->setFormatAttr(field, number, FMT_ATTR_FORMAT);
}

// A Number field's edit limit: its maximum data length (the default for -1) and the literal
// characters its mask adds.
void LimitNumberField(HWND field, int literals) {
  WORD type = RunObjType(field);
  if (type != RUN_OBJ_FIELD && type != RUN_OBJ_SPIN) return;
  int length = RunControlMaxDataLength(field, type);
  SendMessage(field, EM_LIMITTEXT, (WPARAM)((length < 0 ? RunDefaultDataLength(type) : length) + literals), 0);
}

// 548: a valid mask becomes the field's input mask; the empty mask clears it.
BOOL KorFmtSetInputMask(HWND field, HSTRING maskArg) {
  std::string mask = KorTakeText(maskArg);
  WORD data = SettingsType(field, true);
  if (!data) return FALSE;
  if (mask.empty()) {
    if (!g_fmt->setFormat(field, 0, data, FMT_ATTR_INPUTMASK)) return FALSE;
    if (data == kNumber) LimitNumberField(field, 0);
    return TRUE;
  }
  int number = MaskIsValid(mask.c_str()) ? PictureNumber(mask) : -1;
  if (number >= -1 || !g_fmt->setFormatAttr(field, number, FMT_ATTR_INPUTMASK)) return FALSE;
  if (data == kNumber) LimitNumberField(field, MaskLiteralCount(mask.c_str()));
  return TRUE;
}

// 183 and 188: the profile word, and its change (-1 a private copy of the current profile).
BYTE* KorFmtGetProfile(HWND field, BYTE* r) {
  return KorNumberResult(r, SettingsType(field, false) ? g_fmt->profileWord(field) : 0);
}
BOOL KorFmtSetProfile(HWND field, const BYTE* country) {
  return SettingsType(field, false) && g_fmt->setProfile(field, (int)KorLongOf(country));
}

// The profile parameters: where each lies in a country record, whether it is a word, and the
// longest text a text parameter takes (1: a single character).
struct Parm {
  int number;
  int offset;
  bool word;
  int room;
};
constexpr Parm kParms[] = {
    {1, fcICurrency, true, 0},   {2, fcIDate, true, 0},       {3, fcIDigits, true, 0},     {4, fcILzero, true, 0},
    {5, fcITime, true, 0},       {6, fcAm, false, 3},         {7, fcPm, false, 3},         {8, fcCurrency, false, 4},
    {9, fcDateSep, false, 1},    {10, fcDecimal, false, 1},   {11, fcThousand, false, 1},  {12, fcTimeSep, false, 2},
    {13, fcIDateType, true, 0},  {14, fcShortDate, false, 19}, {15, fcLongDate, false, 39}, {16, fcITLZero, true, 0},
    {17, fcICurrDigits, true, 0}, {18, fcINegCurr, true, 0},  {20, fcIEmpDateBound, true, 0},
};
const Parm* FindParm(LONG number) {
  for (const Parm& p : kParms)
    if (p.number == number) return &p;
  return nullptr;
}
WORD ReadWord(const BYTE* p, int at) { return (WORD)(p[at] | p[at + 1] << 8); }
void WriteWord(BYTE* p, int at, WORD w) {
  p[at] = (BYTE)w;
  p[at + 1] = (BYTE)(w >> 8);
}
void WriteText(BYTE* p, const Parm& parm, const std::string& text) {
  memset(p + parm.offset, 0, (size_t)parm.room + 1);
  memcpy(p + parm.offset, text.data(), std::min(text.size(), (size_t)parm.room));
}

// The field's profile record for one read, released afterwards.
struct ProfileRead {
  HWND field;
  const BYTE* record;
  explicit ProfileRead(HWND f) : field(f), record(g_fmt->profileRecord(f)) {}
  ~ProfileRead() {
    if (record) g_fmt->releaseProfile(field);
  }
};

// 181: a word parameter of the field's profile; the currency placement reads as its suffix flag.
BOOL KorFmtGetParmInt(HWND field, const BYTE* parmArg, BYTE* value) {
  const Parm* parm = FindParm(KorLongOf(parmArg));
  if (!SettingsType(field, false) || !parm || !parm->word) return FALSE;
  ProfileRead read(field);
  if (!read.record) return FALSE;
  WORD w = ReadWord(read.record, parm->offset);
  NumFromLong(value, parm->number == 1 ? (w & 1) : (LONG)(int16_t)w);
  return TRUE;
}

// 182: a text parameter of the field's profile (a separator as a single character).
BOOL KorFmtGetParmStr(HWND field, const BYTE* parmArg, HSTRING* out) {
  const Parm* parm = FindParm(KorLongOf(parmArg));
  std::string text;
  bool found = SettingsType(field, false) && parm && !parm->word;
  if (found) {
    ProfileRead read(field);
    found = read.record != nullptr;
    if (found) text.assign((const char*)read.record + parm->offset, strnlen((const char*)read.record + parm->offset, (size_t)parm->room));
  }
  return KorStoreString(out, text) && found;
}

// The field's private profile for one change, the shown value kept around a change made.
struct ProfileChange {
  HWND field;
  BYTE* record;
  KeptValue kept;
  bool made = false;
  explicit ProfileChange(HWND f) : field(f), record(nullptr), kept(f) {
    if (SettingsType(f, false)) record = g_fmt->privateProfile(f);
  }
  ~ProfileChange() {
    if (!record) return;
    g_fmt->releaseProfile(field);
    if (made) kept.Show();
  }
  BOOL Made() {
    made = true;
    return TRUE;
  }
};

// The short date picture in the profile's date order, with its date separator.
void RebuildShortDate(BYTE* p) {
  static const char* const kOrders[] = {"MM%cdd%cyy", "dd%cMM%cyy", "yy%cMM%cdd"};
  char sep = (char)p[fcDateSep];
  char picture[fcShortDateSize] = "";
  snprintf(picture, sizeof picture, kOrders[ReadWord(p, fcIDate)], sep, sep);
  memset(p + fcShortDate, 0, fcShortDateSize);
  memcpy(p + fcShortDate, picture, strlen(picture));
}

// 186: a word parameter of the field's private profile by the parameter's rule; a parameter
// outside the table changes nothing.
BOOL KorFmtSetParmInt(HWND field, const BYTE* parmArg, const BYTE* valueArg) {
  LONG number = KorLongOf(parmArg), value = KorLongOf(valueArg);
  const Parm* parm = FindParm(number);
  if (parm && !parm->word) return FALSE;
  ProfileChange change(field);
  if (!change.record) return FALSE;
  if (!parm) return TRUE;
  LONG top = 0;
  bool flag = false;
  switch (number) {
    case 1: case 13: top = 3; break;
    case 2: top = 2; break;
    case 3: top = 18; break;
    case 17: top = 9; break;
    case 18: top = 7; break;
    case 20: top = 1; break;
    default: flag = true; break;   // 4, 5 and 16: nonzero is 1
  }
  if (flag) value = value != 0;
  else if (value < 0 || value > top) return FALSE;
  WriteWord(change.record, parm->offset, (WORD)value);
  if (number == 2) {
    RebuildShortDate(change.record);
    WriteWord(change.record, fcIDateType, 1);
  }
  return change.Made();
}

// 187: a text parameter of the field's private profile by the parameter's rule.
BOOL KorFmtSetParmStr(HWND field, const BYTE* parmArg, HSTRING textArg) {
  std::string text = KorTakeText(textArg);
  LONG number = KorLongOf(parmArg);
  const Parm* parm = FindParm(number);
  if (parm && parm->word) return FALSE;
  ProfileChange change(field);
  if (!change.record) return FALSE;
  if (!parm) return TRUE;
  BYTE* p = change.record;
  if (parm->room == 1) {
    if (text.empty()) return FALSE;
    char old = (char)p[parm->offset];
    p[parm->offset] = (BYTE)text[0];
    if (number == 9) {
      for (int i = 0; i < fcShortDateSize && p[fcShortDate + i]; i++)
        if (old && (char)p[fcShortDate + i] == old) p[fcShortDate + i] = (BYTE)text[0];
      WriteWord(p, fcIDateType, 1);
    }
    return change.Made();
  }
  if ((int)text.size() > parm->room) return FALSE;
  if ((number == 14 || number == 15) && !PicIsValidDatePicture(text.c_str())) return FALSE;
  WriteText(p, *parm, text);
  return change.Made();
}

// 190: a country's record (0 the default) copied into the field's private profile.
BOOL KorFmtCopyProfile(HWND field, const BYTE* countryArg) {
  LONG country = KorLongOf(countryArg);
  if (!SettingsType(field, false) || g_fmt->profileWord(field) != -1) return FALSE;
  const BYTE* source = country == 0 ? FmtDefaultCountry() : FmtFindCountry((int)country);
  if (!source) return FALSE;
  ProfileChange change(field);
  if (!change.record) return FALSE;
  memcpy(change.record, source, fcSize);
  return change.Made();
}

}  // namespace

void KorSetFieldFormatHooks(const KorFieldFormatHooks* hooks) { g_fmt = hooks; }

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
  t[181 - 1] = KrnProc(&KorFmtGetParmInt);
  t[182 - 1] = KrnProc(&KorFmtGetParmStr);
  t[183 - 1] = KrnProc(&KorFmtGetProfile);
  t[185 - 1] = KrnProc(&KorFmtSetFormat);
  t[186 - 1] = KrnProc(&KorFmtSetParmInt);
  t[187 - 1] = KrnProc(&KorFmtSetParmStr);
  t[188 - 1] = KrnProc(&KorFmtSetProfile);
  t[190 - 1] = KrnProc(&KorFmtCopyProfile);
  t[405 - 1] = KrnProc(&KorFmtSetPicture);
  t[548 - 1] = KrnProc(&KorFmtSetInputMask);
}
