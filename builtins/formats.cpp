// The format built-ins of strings (see strings.h): pictures and input masks checked, numbers and
// Date/Time values formatted by a picture, and texts tested as currency or decimal numbers of a
// precision and scale. Everything goes through the picture engine with the default profile.
#include <cstring>
#include <string>

#include "builtins/args.h"
#include "builtins/strings.h"
#include "platform/fennic/date.h"
#include "platform/vantor/number.h"
#include "platform/vantor/picture.h"
#include "platform/win/kernel/kernel.h"
#include "runtime/country.h"
#include "runtime/strheap.h"

namespace {

enum : int { FMT_Pic_DateTime = 1, FMT_Pic_Number = 2 };
constexpr int kTextRoom = 320;

void Request(PicRequest* q, int kind) {
  PicInit(q);
  if (const BYTE* profile = FmtDefaultCountry()) FmtRequestFromProfile(q, profile);
  q->kind = kind;
}

WORD KorFmtIsValidPicture(HSTRING picture, const BYTE* kindArg) {
  std::string p = KorTakeText(picture);
  LONG kind = NumIsNull(kindArg) ? 0 : NumToLong(kindArg);
  if (p.empty()) return FALSE;
  if (kind == FMT_Pic_DateTime) return PicIsValidDatePicture(p.c_str()) ? TRUE : FALSE;
  if (kind == FMT_Pic_Number) return PicIsValidNumberPicture(p.c_str()) ? TRUE : FALSE;
  return FALSE;
}
WORD KorFmtIsValidInputMask(HSTRING mask) {
  std::string m = KorTakeText(mask);
  return !m.empty() && MaskIsValid(m.c_str()) ? TRUE : FALSE;
}

// By a valid picture with the default profile's time settings, else in the default date and
// time form; the empty string for a null date or a failed format.
HSTRING KorFmtFormatDateTime(const BYTE* date, HSTRING picture) {
  std::string p = KorTakeText(picture);
  DateParts parts{};
  char buf[kTextRoom] = "";
  PicRequest q;
  Request(&q, PIC_DATETIME);
  if (!p.empty() && PicIsValidDatePicture(p.c_str())) q.picture = p.c_str();
  q.out = buf;
  q.outSize = sizeof buf;
  if (NumIsNull(date) || !DatSplit(date, &parts)) return KorNewString("");
  q.parts = parts;
  if (!PicFormatDate(&q)) buf[0] = 0;
  return KorNewString(buf);
}

// By a valid picture with the default profile's separators, else in the general number form;
// the empty string when formatting fails.
HSTRING KorFmtFormatNumber(const BYTE* number, HSTRING picture) {
  std::string p = KorTakeText(picture);
  char buf[kTextRoom] = "";
  PicRequest q;
  bool byPicture = !p.empty() && PicIsValidNumberPicture(p.c_str());
  Request(&q, byPicture ? PIC_NUMBER_PICTURE : PIC_NUMBER);
  if (byPicture) q.picture = p.c_str();
  q.decimals = -1;
  NumCopy(q.number, number);
  q.out = buf;
  q.outSize = sizeof buf;
  if (NumIsNull(number) || !PicFormatNumber(&q)) buf[0] = 0;
  return KorNewString(buf);
}

// The text parsed by kind, and truncating it to precision and scale leaves it as it is.
WORD IsValidScaled(HSTRING text, const BYTE* precision, const BYTE* scale, int kind) {
  std::string t = KorTakeText(text);
  PicRequest q;
  Request(&q, kind);
  q.text = t.c_str();
  if (!PicParseNumber(&q) || NumIsNull(q.number)) return FALSE;
  NUMBER cut;
  KorNumberTruncate(q.number, precision, scale, cut);
  return NumCompare(cut, q.number) == 0 ? TRUE : FALSE;
}
WORD KorStrIsValidCurrency(HSTRING text, const BYTE* precision, const BYTE* scale) {
  return IsValidScaled(text, precision, scale, PIC_CURRENCY);
}
WORD KorStrIsValidDecimal(HSTRING text, const BYTE* precision, const BYTE* scale) {
  return IsValidScaled(text, precision, scale, PIC_NUMBER);
}

}  // namespace

void KorFillFormatBuiltins(FARPROC* t) {
  t[321 - 1] = KrnProc(&KorFmtIsValidPicture);
  t[322 - 1] = KrnProc(&KorFmtFormatNumber);
  t[323 - 1] = KrnProc(&KorFmtFormatDateTime);
  t[325 - 1] = KrnProc(&KorStrIsValidDecimal);
  t[400 - 1] = KrnProc(&KorStrIsValidCurrency);
  t[549 - 1] = KrnProc(&KorFmtIsValidInputMask);
}
