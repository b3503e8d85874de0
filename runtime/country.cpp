// Country profiles: the table of profiles from resource 261 (until it is loaded, the built-in
// copy that tools/gen_country.py made from resources/country.txt), the default profile, and
// the copying of a profile's settings into a format request.
#include "runtime/country.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "country_table.h"
#include "runtime/format.h"

namespace {

// Filled from the built-in copy on first use, so lookups work before any load. FmtLoadCountries
// replaces the contents, so a pointer from FmtLookupCountry or FmtCountryAt must not be kept
// across a load.
std::vector<BYTE>& Table() {
  static std::vector<BYTE> table(kCountryResource261, kCountryResource261 + sizeof kCountryResource261);
  return table;
}

// Copies a text field, stopping at its NUL or its end.
void CopyText(char* dst, int dstSize, const BYTE* src, int srcSize) {
  int n = 0;
  // The bound of dstSize - 1 keeps a byte for the NUL: a full 5-byte source gives 4 characters in
  // a 5-byte destination and all 5 in a larger one.
  while (n < srcSize && n < dstSize - 1 && src[n]) {
    dst[n] = (char)src[n];
    n++;
  }
  dst[n] = 0;
}

}  // namespace

BOOL FmtLoadCountries(const BYTE* image, DWORD size) {
  if (!image) return FALSE;
  for (DWORD off = 0; off + fcSize <= size; off += fcSize) {
    if (GetWord(image, off + fcCode) == 0) {
      // The end record is kept as well: with code 0 at offset 258 the table takes 387 bytes, two
      // profiles and the end mark. Whatever follows in the image is dropped.
      Table().assign(image, image + off + fcSize);
      return TRUE;
    }
  }
  return FALSE;
}

const BYTE* FmtLookupCountry(int code) {
  // Codes are stored as words and 0 marks the end, so nothing outside 1 to 65535 can match.
  if (code <= 0 || code > 0xFFFF) return nullptr;
  const std::vector<BYTE>& t = Table();
  for (size_t off = 0; off + fcSize <= t.size(); off += fcSize) {
    WORD c = GetWord(t.data(), off + fcCode);
    if (c == 0) break;
    // With duplicate codes the first record wins.
    if (c == code) return t.data() + off;
  }
  return nullptr;
}

const BYTE* FmtFindCountry(int code) {
  const BYTE* p = FmtLookupCountry(code);
  if (!p) {
    char text[64];
    snprintf(text, sizeof text, "Undefined country: %d", code);
    FmtMessage(FMT_MSG_UNDEFINED_COUNTRY, text);
  }
  return p;
}

// Lies outside the table, so loading profiles neither changes it nor moves it.
const BYTE* FmtDefaultCountry() { return kCountryDefaultProfile; }

int FmtCountryCount() {
  int n = 0;
  const std::vector<BYTE>& t = Table();
  for (size_t off = 0; off + fcSize <= t.size() && GetWord(t.data(), off + fcCode); off += fcSize)
    n++;
  return n;
}

const BYTE* FmtCountryAt(int index) {
  // The count is walked anew on each call and excludes the end record, so that record is never
  // returned.
  if (index < 0 || index >= FmtCountryCount()) return nullptr;
  return Table().data() + (size_t)index * fcSize;
}

const BYTE* FmtCountryResourceImage(DWORD* size) {
  if (size) *size = sizeof kCountryResource261;
  return kCountryResource261;
}

void FmtRequestFromProfile(PicRequest* r, const BYTE* p) {
  if (!p) p = FmtDefaultCountry();
  r->decimalSep = (char)p[fcDecimal];
  r->thousandSep = (char)p[fcThousand];
  r->dateSep = (char)p[fcDateSep];
  CopyText(r->timeSep, sizeof r->timeSep, p + fcTimeSep, fcTimeSepSize);
  CopyText(r->currency, sizeof r->currency, p + fcCurrency, fcCurrencySize);
  CopyText(r->am, sizeof r->am, p + fcAm, fcAmSize);
  // The afternoon field is also 4 bytes wide, so fcAmSize serves for both.
  CopyText(r->pm, sizeof r->pm, p + fcPm, fcAmSize);
  CopyText(r->shortDate, sizeof r->shortDate, p + fcShortDate, fcShortDateSize);
  CopyText(r->longDate, sizeof r->longDate, p + fcLongDate, fcLongDateSize);
  r->iDate = GetWord(p, fcIDate);
  r->iTime = GetWord(p, fcITime);
  r->iTLZero = GetWord(p, fcITLZero);
  r->iLzero = GetWord(p, fcILzero);
  r->iDigits = GetWord(p, fcIDigits);
  r->iCurrDigits = GetWord(p, fcICurrDigits);
  r->iCurrency = GetWord(p, fcICurrency);
  r->iNegCurr = GetWord(p, fcINegCurr);
  r->iDateType = GetWord(p, fcIDateType);
  r->iEmpDateBound = GetWord(p, fcIEmpDateBound);
  // Caps the digit counts whatever the profile holds: 25 becomes 18.
  if (r->iDigits > 18) r->iDigits = 18;
  if (r->iCurrDigits > 18) r->iCurrDigits = 18;
}

int FmtDateTimeParts(const BYTE* profile) {
  // Unlike FmtRequestFromProfile, a null profile does not fall back to the default here.
  if (!profile) return 0;
  // The extra byte lets a picture that fills all 20 bytes keep its last character.
  char pic[fcShortDateSize + 1];
  CopyText(pic, sizeof pic, profile + fcShortDate, fcShortDateSize);
  return PicDateTimeParts(pic);
}
