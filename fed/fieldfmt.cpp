// The formats of live fields: each data field, multiline field, table column and spin field of
// a running application keeps its format word (Format), its input mask word (Input Mask), its
// profile word (0 the default, -1 a private copy, else a country code) and the handle of its
// private country record in its object record. The format layer reads them through the field
// access this file installs; the binding applies the item's settings, the destruction frees
// the private record. A setting change on a Date/Time or Number field keeps the shown value:
// it is read in the old settings and shown again in the new ones.
#include <cstring>

#include "fed/colors.h"
#include "fed/wspec.h"
#include "outline/attr.h"
#include "outline/itype.h"
#include "outline/tree.h"
#include "platform/win/controls/controls.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/user/user.h"
#include "runtime/country.h"
#include "runtime/format.h"
#include "runtime/winctl.h"

namespace {

enum : WORD { kTypeDateTime = 1, kTypeNumber = 2, kTypeString = 4, kTypeLongString = 6 };
enum : UINT { kColSetState = 1074 };
enum : WORD { kColInvisible = 16, kColUpper = 1024, kColLower = 2048 };
constexpr DWORD kProfileSize = 129;

bool IsFieldKind(WORD kind) {
  return kind == kObjField || kind == kObjMultiline || kind == kObjColumn || kind == kObjSpin;
}
// Combo boxes take an input mask (as String fields) but no format.
bool TakesFormat(HWND hwnd, WORD attr) {
  if (!hwnd || !WobIsEngineWindow(hwnd) || !WobIsRunMode(hwnd)) return false;
  WORD kind = WobGetObjType(hwnd);
  return IsFieldKind(kind) || (attr == ITYP_InputMask && kind == kObjComboBox);
}

int FormatWord(HWND field, WORD attr) {
  if (!TakesFormat(field, attr)) return 0;
  return (int16_t)WobGetExtWord(field, AttrFormatSlot(attr));
}

BOOL ItemPicture(HWND field, WORD attr, char* buf, int size) {
  HITEM item = WobWindowItem(field);
  if (!item) return FALSE;
  WobOutlineScope in(WobWindowOutline(field));
  AttrGetChildText(item, attr, buf, size);
  return buf[0] != 0;
}

BOOL NamedFormat(int number, char* buf, int size) { return OutlFormatName(number, buf, size); }

const BYTE* ProfileOf(HWND field) {
  if (!TakesFormat(field, ITYP_InputMask)) return FmtDefaultCountry();
  int word = (int16_t)WobGetExtWord(field, WXW_PROFILE);
  if (word == -1)
    if (HGLOBAL h = WobGetExtWord(field, WXW_PROFILEBLOCK))
      if (const BYTE* p = (const BYTE*)GlobalLock(h)) return p;
  if (word > 0)
    if (const BYTE* p = FmtLookupCountry(word)) return p;
  return FmtDefaultCountry();
}
void ReleaseProfile(HWND field) {
  if (WobIsEngineWindow(field) && (int16_t)WobGetExtWord(field, WXW_PROFILE) == -1)
    if (HGLOBAL h = WobGetExtWord(field, WXW_PROFILEBLOCK)) GlobalUnlock(h);
}

const FmtFieldAccess kAccess = {FormatWord, ItemPicture, NamedFormat, ProfileOf, ReleaseProfile};

// The shown value of a Date/Time or Number field, read in its current settings, and shown
// again after a change. A text that does not parse is left alone.
struct ShownValue {
  HWND field;
  WORD type;
  bool valid = false;
  NUMBER value = {};
  explicit ShownValue(HWND f) : field(f), type(RunGetFieldDataType(f)) {
    if (type != kTypeDateTime && type != kTypeNumber) return;
    char text[256] = "";
    GetWindowText(field, text, sizeof text);
    if (!text[0]) return;
    valid = type == kTypeNumber ? FmtParseNumberForField(field, value, text, 0) != 0
                                : FmtParseDateForField(field, value, text, 0) != 0;
  }
  void Show() const {
    if (!valid) return;
    char text[256] = "";
    BOOL ok = type == kTypeNumber ? FmtFormatNumberForField(field, text, sizeof text, value)
                                  : FmtFormatDateForField(field, text, sizeof text, value);
    if (ok) SetWindowText(field, text);
  }
};

bool Allowed(WORD type, int format) {
  switch (type) {
    case kTypeDateTime: return format == 0 || format == FMT_Format_Date || format == FMT_Format_DateTime || format == FMT_Format_Time;
    case kTypeNumber: return format == 0 || format == FMT_Format_Currency || format == FMT_Format_Decimal || format == FMT_Format_Percentage;
    case kTypeString: case kTypeLongString:
      return format == 0 || format == FMT_Format_Invisible || format == FMT_Format_LowerCase || format == FMT_Format_UpperCase;
  }
  return false;
}

bool IsVisualFormat(int format) {
  return format == FMT_Format_Invisible || format == FMT_Format_LowerCase || format == FMT_Format_UpperCase;
}

// Invisible, Lower Case and Upper Case show on the window: edit styles, the password character
// or, on a multiline field, text painted in its background colour; a column through its table.
void ApplyVisual(HWND field, int before, int after) {
  if (before == after || (!IsVisualFormat(before) && !IsVisualFormat(after))) return;
  WORD kind = WobGetObjType(field);
  if (kind == kObjColumn) {
    HWND table = GetParent(field);
    SendMessage(table, kColSetState, after == FMT_Format_Invisible, MAKELPARAM(field, kColInvisible));
    SendMessage(table, kColSetState, after == FMT_Format_UpperCase, MAKELPARAM(field, kColUpper));
    SendMessage(table, kColSetState, after == FMT_Format_LowerCase, MAKELPARAM(field, kColLower));
    return;
  }
  DWORD style = (DWORD)GetWindowLong(field, GWL_STYLE) & ~(DWORD)(ES_UPPERCASE | ES_LOWERCASE);
  if (after == FMT_Format_UpperCase) style |= ES_UPPERCASE;
  if (after == FMT_Format_LowerCase) style |= ES_LOWERCASE;
  bool multiline = (style & ES_MULTILINE) != 0;
  if (before == FMT_Format_Invisible || after == FMT_Format_Invisible) {
    bool on = after == FMT_Format_Invisible;
    if (multiline) {
      DWORD text = 0, back = 0;
      ClrGetWindowColorEntry(field, &text, &back);
      ClrSetWindowColors(field, on ? kClrOther : kClrDefault, back, TRUE);
    } else {
      style = on ? style | ES_PASSWORD : style & ~(DWORD)ES_PASSWORD;
      PostMessage(field, EM_SETPASSWORDCHAR, on ? ' ' : 0, 0);
    }
  }
  SetWindowLong(field, GWL_STYLE, (LONG)style);
  InvalidateRect(field, nullptr, TRUE);
}

}  // namespace

void WobInstallFieldAccess() { FmtSetFieldAccess(&kAccess); }

BOOL RunSetFieldFormat(HWND field, int format, WORD dataType, WORD attr) {
  if (!TakesFormat(field, attr)) return FALSE;
  if (attr == ITYP_Format ? !Allowed(dataType, format) : format != 0) return FALSE;
  ShownValue shown(field);
  if (attr == ITYP_Format) ApplyVisual(field, FormatWord(field, attr), format);
  WobSetExtWord(field, AttrFormatSlot(attr), (WORD)format);
  shown.Show();
  return TRUE;
}

BOOL RunSetFieldFormatAttr(HWND field, int number, WORD attr) {
  if (!TakesFormat(field, attr) || number >= 0) return FALSE;
  ShownValue shown(field);
  if (attr == ITYP_Format) ApplyVisual(field, FormatWord(field, attr), number);
  WobSetExtWord(field, AttrFormatSlot(attr), (WORD)number);
  shown.Show();
  return TRUE;
}

BOOL RunSetFieldProfile(HWND field, int country) {
  if (!TakesFormat(field, ITYP_InputMask)) return FALSE;
  int word = (int16_t)WobGetExtWord(field, WXW_PROFILE);
  if (country == -1) {
    if (word == -1) return TRUE;
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kProfileSize);
    BYTE* p = h ? (BYTE*)GlobalLock(h) : nullptr;
    if (!p) {
      if (h) GlobalFree(h);
      return FALSE;
    }
    memcpy(p, ProfileOf(field), kProfileSize);
    GlobalUnlock(h);
    WobSetExtWord(field, WXW_PROFILEBLOCK, h);
    WobSetExtWord(field, WXW_PROFILE, 0xFFFF);
    return TRUE;
  }
  if (country != 0 && !FmtFindCountry(country)) return FALSE;
  ShownValue shown(field);
  RunFreeFieldProfile(field);
  WobSetExtWord(field, WXW_PROFILE, (WORD)country);
  shown.Show();
  return TRUE;
}

void RunFreeFieldProfile(HWND field) {
  if (!field || !WobIsEngineWindow(field)) return;
  if (HGLOBAL h = WobGetExtWord(field, WXW_PROFILEBLOCK)) GlobalFree(h);
  WobSetExtWord(field, WXW_PROFILEBLOCK, 0);
  if ((int16_t)WobGetExtWord(field, WXW_PROFILE) == -1) WobSetExtWord(field, WXW_PROFILE, 0);
}

const BYTE* RunFieldProfileRecord(HWND field) { return ProfileOf(field); }
void RunReleaseFieldProfile(HWND field) { ReleaseProfile(field); }

void WobApplyItemFormats(HWND field, HOUTLINE outline, HITEM item) {
  WORD kind = WobGetObjType(field);
  if (!TakesFormat(field, ITYP_InputMask)) return;
  WORD type = kind == kObjComboBox ? (WORD)kTypeString : WobGetExtWord(field, WXW_DATATYPE);
  WobOutlineScope in(outline);
  for (WORD attr : {ITYP_Format, ITYP_InputMask}) {
    if (kind == kObjMultiline || (attr == ITYP_Format && kind == kObjComboBox)) continue;
    if (attr == ITYP_Format && type != kTypeDateTime && type != kTypeNumber && type != kTypeString &&
        type != kTypeLongString)
      continue;
    if (!OutlFindChild(item, attr, TRUE) && !ItypHasAttrType(OutlItemType(item), attr)) continue;
    int value = 0;
    int16_t choice = (int16_t)AttrGetChoice(item, attr, &value);
    char text[200] = "";
    AttrGetChildText(item, attr, text, sizeof text);
    // A built-in format by its index; otherwise a named format by its number, or the item's
    // own picture (-1).
    if (choice >= 0 && choice <= 20 && !text[0]) {
      if (choice) RunSetFieldFormat(field, choice, type, attr);
    } else if (text[0]) {
      int number = choice < -1 ? choice : OutlFindFormat(text);
      RunSetFieldFormatAttr(field, number < 0 ? number : -1, attr);
    }
  }
}

void WobReformatNumberField(HWND field) {
  if (RunGetFieldDataType(field) != kTypeNumber) return;
  char text[256] = "";
  GetWindowText(field, text, sizeof text);
  NUMBER value;
  if (!FmtParseNumberForField(field, value, text, 0)) FmtParseNumberForField(field, value, "0", 0);
  char shown[256] = "";
  if (FmtFormatNumberForField(field, shown, sizeof shown, value)) SetWindowText(field, shown);
}

BOOL WobMaskIsFilled(HWND field) {
  if (FmtFieldFormat(field, FMT_ATTR_INPUTMASK) != FMT_Format_Picture) return TRUE;
  char mask[256] = "", text[256] = "";
  if (!FmtFieldPicture(field, mask, sizeof mask, FMT_ATTR_INPUTMASK) || !mask[0]) return TRUE;
  GetWindowText(field, text, sizeof text);
  return strlen(text) == strlen(mask);
}
