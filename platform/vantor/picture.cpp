// The parse and format engine: numbers in the general, fixed, currency and picture forms, dates
// and times by pictures, input masks (syntaxes in picture.h). Works on one request block per
// call and keeps nothing between calls. Called through picture.h by the run time's field
// conversions, the format built-ins and the formula library.
#include "platform/vantor/picture.h"

#include <cctype>
#include <cstring>
#include <strings.h>
#include <ctime>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------------------------------------
// Output

BOOL Emit(PicRequest* r, const std::string& s) {
  // The size counts the terminating zero, so a text of 5 characters needs outSize 6. A text that
  // does not fit is not cut: the buffer gets the empty string and the caller gets FALSE.
  if (!r->out || r->outSize < 1) return FALSE;
  if ((int)s.size() + 1 > r->outSize) {
    r->out[0] = 0;
    return FALSE;
  }
  memcpy(r->out, s.c_str(), s.size() + 1);
  return TRUE;
}

// Copies at most size - 1 bytes and then terminates; a null src gives the empty string. The
// terminator is written without a check, so size must be at least 1.
void CopyField(char* dst, int size, const char* src) {
  int n = 0;
  while (src && src[n] && n < size - 1) {
    dst[n] = src[n];
    n++;
  }
  dst[n] = 0;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
// The cast to BYTE matters: tolower is undefined for negative values, which a signed char gives
// for bytes from 0x80 up.
char Lower(char c) { return (char)tolower((BYTE)c); }

// ---------------------------------------------------------------------------------------------
// Numbers: digits of a value rounded to a count of decimals

struct Fixed {
  // False when everything written would be zero, whatever the sign of the value.
  bool neg;
  std::string intDigits;   // without leading zeros ("" below 1)
  std::string fracDigits;  // exactly the decimals asked for
};

// The digits of 0.digits x 10^(exp10 - shift), already rounded to the decimals.
void FixedFromDecimal(const NumDecimal& d, long shift, int decimals, Fixed* f) {
  // Only lays digits out and cuts what lies past the decimals, so the caller must round first.
  // Digits "12345" with exp10 3 and 2 decimals give "123" and "45"; digits "5" with exp10 -1
  // (0.05) and 3 decimals give "" and "050".
  f->neg = d.neg;
  f->intDigits.clear();
  f->fracDigits.clear();
  // Zero has no digits; exponent 0 keeps the loop below from writing zeros, so intDigits stays
  // empty as for any value below 1.
  long exp10 = d.nDigits == 0 ? 0 : d.exp10 - shift;
  // value = 0.digits x 10^exp10: digit i stands at the (exp10 - i)th place before the point
  for (long i = 0; i < exp10; i++) f->intDigits += i < d.nDigits ? d.digits[i] : '0';
  for (int j = 0; j < decimals; j++) {
    // A negative i is a place between the point and the first significant digit, and one past
    // nDigits lies after the last: both read as '0'.
    long i = exp10 + j;
    f->fracDigits += i >= 0 && i < d.nDigits ? d.digits[i] : '0';
  }
  // Without this, -0.004 at two decimals would come out as -0.00.
  if (f->intDigits.empty() && f->fracDigits.find_first_not_of('0') == std::string::npos)
    f->neg = false;
}

// Rounds the digits of d half away from zero to the first `keep` of them (none: to zero or to
// one unit at the place before the first digit). Works on the digits, so nothing overflows.
void RoundDigits(NumDecimal* d, long keep) {
  // Nothing to cut. The return also keeps the read of digits[keep] below within the digits.
  if (keep >= d->nDigits) return;
  // With keep 0 the first digit alone decides between zero and one unit; with a negative keep the
  // value is below a tenth of that unit and goes to zero.
  bool up = keep >= 0 && d->digits[keep] >= '5';
  int n = keep < 0 ? 0 : (int)keep;
  while (up && n > 0 && d->digits[n - 1] == '9') n--;    // the carry runs through the nines
  // "9996" kept to 3 digits: the 6 rounds up, the carry passes all three nines, and the result is
  // "1" with exp10 one higher. FormatBySection recognises this case by the raised exp10.
  if (up && n == 0) {
    // every kept digit was 9 (or none was kept): one unit at the place before them
    d->exp10 += 1;
    d->digits[0] = '1';
    n = 1;
  } else if (up) {
    // The loop above stopped at a digit other than 9, so adding one still gives a digit: "1239"
    // kept to 3 becomes "124", and "1299" becomes "13".
    d->digits[n - 1]++;
  }
  while (n > 0 && d->digits[n - 1] == '0') n--;
  // Trailing zeros were dropped just above because a NumDecimal holds none; zero is the empty
  // digit string with exponent 0.
  d->nDigits = n;
  d->digits[n] = 0;
  if (n == 0) d->exp10 = 0;
}

// Rounds half away from zero through NumRound, then splits the digits. False for null, which has
// no decimal digits, and when the rounding overflows.
bool MakeFixed(const BYTE* v, int decimals, Fixed* f) {
  NUMBER t;
  if (!NumRound(t, v, decimals)) return false;
  NumDecimal d;
  if (!NumToDecimal(t, &d)) return false;
  FixedFromDecimal(d, 0, decimals, f);
  return true;
}

// Puts sep after a digit when the number of digits still to come is a multiple of three: in
// "1234567" that is after the 1 (6 left) and the 4 (3 left), giving 1,234,567. A sep of 0 turns
// grouping off.
std::string Group(const std::string& digits, char sep) {
  if (!sep) return digits;
  std::string out;
  int n = (int)digits.size();
  for (int i = 0; i < n; i++) {
    out += digits[i];
    int left = n - 1 - i;
    if (left > 0 && left % 3 == 0) out += sep;
  }
  return out;
}

// The fixed form: [-]digits[sep decimals], grouped when thousandSep is not 0.
bool FormatFixed(const BYTE* v, int decimals, char decSep, char thousandSep, bool leadingZero,
                 std::string* out, bool* neg) {
  // The sign goes back through neg and is not written into out, so that the currency form can
  // place it by iNegCurr. Both outputs are set only on success.
  Fixed f;
  if (!MakeFixed(v, decimals < 0 ? 0 : decimals, &f)) return false;
  std::string s = Group(f.intDigits, thousandSep);
  // A value below 1 has no integer digits. Without decimals the "0" is needed whatever leadingZero
  // says, or the text would be empty; with two decimals and no leading zero 0.5 gives ".50".
  if (s.empty() && (leadingZero || decimals <= 0)) s = "0";
  if (decimals > 0) {
    s += decSep;
    s += f.fracDigits;
  }
  *neg = f.neg;
  *out = s;
  return true;
}

// ---------------------------------------------------------------------------------------------
// Number pictures

enum { nLit, nDigit, nPoint, nExp, nPercent };
// One piece of a section in picture order. ParseSection makes the items, and FormatBySection walks
// them to write the text.
struct NItem {
  int type;
  char ch;          // digit kind '0' '#' '?'; exponent sign '+' '-'; the letter for nExp
  int part;         // 0 integer, 1 fraction, 2 exponent
  std::string text; // literal
};
// A parsed section. The place counts must equal the number of nDigit items of each part, because
// FormatBySection sizes its fill arrays by them and indexes them item by item.
struct NSection {
  std::vector<NItem> items;
  bool grouping = false, percent = false, exponent = false;
  int intPlaces = 0, fracPlaces = 0, expPlaces = 0, expZeros = 0;
  // Set when a literal holds '('; it lets ReadNumber take parentheses as a negative sign.
  bool parens = false;
};

// Splits a picture into sections; FALSE for an unclosed quote or a trailing backslash.
bool SplitSections(const char* pic, std::vector<std::string>* out) {
  // Quotes and backslashes stay in the pieces, since ParseSection resolves them itself; here they
  // only protect a ';' from splitting, so 0;'a;b' has two sections. Even an empty picture gives
  // one (empty) section.
  out->clear();
  std::string cur;
  for (int i = 0; pic[i]; i++) {
    char c = pic[i];
    if (c == '\\') {
      // ParseSection takes the character after a backslash and looks for a closing quote without
      // checking, so both must be known to exist before a piece reaches it.
      if (!pic[i + 1]) return false;
      cur += c;
      cur += pic[++i];
    } else if (c == '\'' || c == '"') {
      int j = i + 1;
      while (pic[j] && pic[j] != c) j++;
      if (!pic[j]) return false;
      cur.append(pic + i, j - i + 1);
      i = j;
    } else if (c == ';') {
      out->push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  out->push_back(cur);
  return true;
}

// Reads one section from left to right while part moves from integer to fraction to exponent and
// not back. Only the first section needs a digit place; a later one may be plain text, such as a
// word for zero.
bool ParseSection(const std::string& s, NSection* sec, bool needDigits) {
  int part = 0;
  bool sawDigit = false;
  // Neighbouring literal characters join into one item. StripSectionLiterals relies on this: it
  // compares the whole run at the start or end of a section as one text.
  auto lit = [&](const std::string& t) {
    if (!sec->items.empty() && sec->items.back().type == nLit) sec->items.back().text += t;
    else sec->items.push_back({nLit, 0, part, t});
    if (t.find('(') != std::string::npos) sec->parens = true;
  };
  for (size_t i = 0; i < s.size(); i++) {
    char c = s[i];
    if (c == '\\') {
      lit(std::string(1, s[++i]));
    } else if (c == '\'' || c == '"') {
      size_t j = s.find(c, i + 1);
      lit(s.substr(i + 1, j - i - 1));
      i = j;
    } else if (c == '0' || c == '#' || c == '?') {
      sec->items.push_back({nDigit, c, part, ""});
      if (part == 0) sec->intPlaces++;
      else if (part == 1) sec->fracPlaces++;
      else {
        sec->expPlaces++;
        if (c == '0') sec->expZeros++;
      }
      sawDigit = true;
    } else if (c == '.' && part == 0) {
      sec->items.push_back({nPoint, c, part, ""});
      part = 1;
    } else if (c == '.' ) {
      // This also refuses a point among the exponent places, where part is 2.
      return false;                    // a second point
    } else if (c == ',' && part == 0 && sawDigit) {
      // The comma leaves no item: it only switches grouping on, by threes, wherever it stands
      // among the integer places. Before the first digit place or after the point it falls through
      // and becomes a literal.
      sec->grouping = true;
    } else if ((c == 'E' || c == 'e') && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-') &&
               part < 2) {
      // An E starts an exponent only when a sign follows; otherwise it is literal text. The sign
      // is stored in ch and skipped, and an exponent needs a digit place before it and at least
      // one after it.
      if (!sawDigit) return false;
      sec->items.push_back({nExp, s[i + 1], part, std::string(1, c)});
      sec->exponent = true;
      part = 2;
      i++;
    } else if (c == '%') {
      sec->items.push_back({nPercent, c, part, ""});
      // The sign stays an item to be written at its place, while the flag makes the formatter
      // multiply by 100 and the reader accept a '%'. A quoted or escaped '%' is a plain literal
      // and does neither.
      sec->percent = true;
    } else {
      lit(std::string(1, c));
    }
  }
  if (sec->exponent && sec->expPlaces == 0) return false;
  return sawDigit || !needDigits;
}

// Up to three sections: positive, negative, zero. Null, empty or malformed pictures fail. The
// first section cannot be empty, because it needs a digit place, so it exists by the time a later
// empty section copies it.
bool LoadPicture(const char* pic, std::vector<NSection>* secs) {
  std::vector<std::string> parts;
  if (!pic || !*pic || !SplitSections(pic, &parts) || parts.size() > 3) return false;
  secs->clear();
  for (size_t i = 0; i < parts.size(); i++) {
    NSection sec;
    if (parts[i].empty() && i > 0) {
      secs->push_back((*secs)[0]);     // an empty section reads as the first one
      continue;
    }
    if (!ParseSection(parts[i], &sec, i == 0)) return false;
    secs->push_back(sec);
  }
  return true;
}

bool FormatBySection(const BYTE* value, const NSection& sec, char decSep, char thousandSep,
                     bool minus, std::string* out) {
  // Formats the absolute value in one section. The caller decides on the sign through minus, as a
  // negative section usually shows it with its own literals.
  NUMBER v;
  NumCopy(v, value);
  NumAbs(v);
  // The scaling comes before the rounding: 0.125 under "0%" becomes 12.5 and then 13%. Rounding
  // first would leave 0%.
  if (sec.percent && !NumShift10(v, v, 2)) return false;
  std::string intStr, fracStr, expStr;
  bool expNeg = false;
  if (sec.exponent) {
    // The mantissa has k integer digits and is v x 10^-x. The value is rounded once, at the
    // mantissa's last place, and only its digits move: scaling it first would round it twice.
    int k = sec.intPlaces > 0 ? sec.intPlaces : 1;
    long x = 0;
    NumDecimal md;
    if (!NumToDecimal(v, &md)) return false;
    if (md.nDigits > 0) {
      // x is the exponent to print. For 12345 under "0.00E+00", k is 1 and exp10 is 5, so x is 4;
      // three digits are kept, giving "123" and the text 1.23E+04. Zero skips this and prints
      // exponent 0.
      x = md.exp10 - k;
      RoundDigits(&md, k + sec.fracPlaces);
      if (md.exp10 - x > k) x++;         // 9.995 became 10.00: one more in the exponent
    }
    Fixed f;
    FixedFromDecimal(md, x, sec.fracPlaces, &f);
    intStr = f.intDigits;
    fracStr = f.fracDigits;
    expNeg = x < 0;
    // The exponent is kept without its sign, which the nExp item writes from expNeg, and padded to
    // the number of '0' places: 4 becomes "04" under "00".
    expStr = std::to_string(x < 0 ? -x : x);
    int minExp = sec.expZeros > 0 ? sec.expZeros : 1;
    while ((int)expStr.size() < minExp) expStr = "0" + expStr;
  } else {
    Fixed f;
    if (!MakeFixed(v, sec.fracPlaces, &f)) return false;
    intStr = f.intDigits;
    fracStr = f.fracDigits;
  }
  // Integer places, filled from the right; the first place takes the digits left over.
  std::vector<std::string> intFill(sec.intPlaces);
  {
    // Under "000" the value 5 gives 0, 0, 5; a '#' place without a digit stays empty and a '?'
    // place becomes a blank. Under "#0" the value 1234 puts 4 in the last place and "123" in the
    // first, so no integer digit is lost when the picture is too short.
    int di = (int)intStr.size() - 1;
    int place = sec.intPlaces - 1;
    for (int idx = (int)sec.items.size() - 1; idx >= 0; idx--) {
      const NItem& it = sec.items[idx];
      // Items of other kinds are passed over without using a place, so literals may stand between
      // the digit places.
      if (it.type != nDigit || it.part != 0) continue;
      std::string fill;
      if (di >= 0) fill = std::string(1, intStr[di--]);
      else if (it.ch == '0') fill = "0";
      else if (it.ch == '?') fill = " ";
      if (place == 0 && di >= 0) fill = intStr.substr(0, di + 1) + fill;
      intFill[place--] = fill;
    }
  }
  // Counts the digits really written, padding zeros included, because grouping goes by them: 5
  // under "0,000" becomes 0,005. Blanks from '?' places do not count.
  int totalDigits = 0;
  for (const std::string& f : intFill)
    for (char c : f) totalDigits += IsDigit(c) ? 1 : 0;
  // Fraction places: trailing zeros at '#' places go, at '?' places become blanks.
  std::vector<std::string> fracFill(sec.fracPlaces);
  {
    // The kind of each fraction place, in the same order as the digits of fracStr.
    std::vector<char> kinds;
    for (const NItem& it : sec.items)
      if (it.type == nDigit && it.part == 1) kinds.push_back(it.ch);
    for (int j = 0; j < sec.fracPlaces; j++) fracFill[j] = std::string(1, fracStr[j]);
    for (int j = sec.fracPlaces - 1; j >= 0; j--) {
      // Stops at the first nonzero digit or '0' place from the right, so zeros inside the fraction
      // stay. 1.5 gives 1.5 under "0.0##", while 1.05 keeps its 05 under "0.##".
      if (fracStr[j] != '0' || kinds[j] == '0') break;
      fracFill[j] = kinds[j] == '?' ? " " : "";
    }
  }
  std::vector<std::string> expFill(sec.expPlaces);
  {
    // Filled like the integer places: surplus digits go to the first place, so exponent 123 under
    // "E+00" prints in full. A place with no digit left stays empty, as the wanted zeros are
    // already in expStr.
    int di = (int)expStr.size() - 1;
    for (int place = sec.expPlaces - 1; place >= 0; place--) {
      std::string fill;
      if (di >= 0) fill = std::string(1, expStr[di--]);
      if (place == 0 && di >= 0) fill = expStr.substr(0, di + 1) + fill;
      expFill[place] = fill;
    }
  }
  // The minus stands before everything, leading literals included: -5 under '$'0 gives -$5.
  std::string s = minus ? "-" : "";
  // Next fill of each part, and the integer digits written so far. The items are walked in the
  // order they were counted, so each digit item finds its own fill.
  int ip = 0, fp = 0, ep = 0, emitted = 0;
  for (const NItem& it : sec.items) {
    switch (it.type) {
      case nLit: s += it.text; break;
      case nPercent: s += '%'; break;
      case nPoint: s += decSep; break;
      case nExp:
        s += it.text;
        // A negative exponent shows its minus under both E+ and E-; a plus appears only under E+.
        if (expNeg) s += '-';
        else if (it.ch == '+') s += '+';
        break;
      case nDigit:
        if (it.part == 0) {
          // A fill can hold several digits, so the separator is decided per digit and not per
          // place. 1234567 under "#,##0" has "1234" in the first place and still comes out as
          // 1,234,567.
          for (char c : intFill[ip]) {
            s += c;
            if (IsDigit(c)) {
              emitted++;
              int left = totalDigits - emitted;
              if (sec.grouping && thousandSep && left > 0 && left % 3 == 0) s += thousandSep;
            }
          }
          ip++;
        } else if (it.part == 1) {
          s += fracFill[fp++];
        } else {
          s += expFill[ep++];
        }
        break;
    }
  }
  *out = s;
  return true;
}

// Picks the section by the sign of the value before rounding, then has FormatBySection write it.
bool FormatByPicture(const BYTE* v, const char* pic, char decSep, char thousandSep,
                     std::string* out) {
  std::vector<NSection> secs;
  if (!LoadPicture(pic, &secs)) return false;
  int sign = NumSign(v);
  // The negative section gets no extra minus, since its own text carries the sign: -1.5 under
  // "0.00;(0.00)" is (1.50).
  if (sign < 0 && secs.size() >= 2) return FormatBySection(v, secs[1], decSep, thousandSep, false, out);
  if (sign == 0 && secs.size() >= 3) return FormatBySection(v, secs[2], decSep, thousandSep, false, out);
  bool minus = false;
  if (sign < 0) {
    // a minus only when the value does not round to zero in the picture
    std::string probe;
    // Formats once without a sign and looks for a digit other than 0: -0.004 under "0.00" gives
    // 0.00, so no minus is put before it.
    if (!FormatBySection(v, secs[0], decSep, thousandSep, false, &probe)) return false;
    minus = probe.find_first_of("123456789") != std::string::npos;
  }
  return FormatBySection(v, secs[0], decSep, thousandSep, minus, out);
}

// Reads a number out of a text. Digits, one decimal separator, thousands separators after a
// digit, a sign ('-' or '+' before or '-' after), parentheses for a negative value, an exponent
// when allowed, a percent sign when allowed (value / 100), and the characters of `skip` (the
// currency symbol, a picture's literal texts) anywhere outside the digits.
struct NumberSyntax {
  // A thousandSep of 0 matches nothing, because the reading loop ends at the zero byte.
  char decSep, thousandSep;
  bool exponent, percent, parens;
  std::string skip;
};

// One pass collects the mantissa and exponent as plain decimal text, and NumFromText converts the
// result. The order of the tests matters, as one character may fit several of them. out is written
// only when everything succeeds.
bool ReadNumber(const char* text, const NumberSyntax& syn, BYTE* out) {
  std::string mant, exp;
  bool neg = false, signSeen = false, inExp = false, expSignSeen = false, point = false;
  // digitsEnded is set once something closes the number, such as a blank or a trailing sign; a
  // later digit then fails. So "12 34" is refused unless the blank is the thousands separator.
  bool pct = false, open = false, close = false, digitsEnded = false;
  char expSign = '+';
  for (int i = 0; text[i]; i++) {
    char c = text[i];
    if (IsDigit(c)) {
      if (inExp) exp += c;
      else {
        if (digitsEnded) return false;
        mant += c;
      }
    } else if (inExp && (c == '+' || c == '-') && exp.empty() && !expSignSeen) {
      expSign = c;
      expSignSeen = true;
    } else if (inExp) {
      // Blanks after the E are skipped; any other character that is not a digit or the one leading
      // sign ends the reading as an error.
      if (IsBlank(c)) continue;
      return false;
    } else if (c == syn.decSep && !point) {
      if (digitsEnded) return false;
      // The point is stored as '.' whatever decSep is, because NumFromText reads only that.
      mant += '.';
      point = true;
    } else if (c == syn.thousandSep && !point && !mant.empty() && syn.thousandSep != ' ') {
      // The separator is dropped without checking that groups have three digits, so "1,2,3" reads
      // as 123. After the decimal separator it is no longer accepted here.
      continue;
    } else if (syn.exponent && (c == 'E' || c == 'e') && !mant.empty()) {
      inExp = true;
    } else if ((c == '-' || c == '+') && !signSeen) {
      signSeen = true;
      neg = c == '-';
      // A sign after the digits closes them: "5-" is -5, but "5-3" is refused.
      if (!mant.empty()) digitsEnded = true;
    } else if (c == '(' && syn.parens && !open && mant.empty()) {
      // An opening parenthesis counts only before the first digit, and the check after the loop
      // requires it to be closed.
      open = true;
    } else if (c == ')' && open && !close) {
      close = true;
      digitsEnded = true;
    } else if (c == '%' && syn.percent && !pct) {
      pct = true;
      if (!mant.empty()) digitsEnded = true;
    } else if (IsBlank(c) || (syn.thousandSep == ' ' && c == ' ')) {
      // Leading blanks do not matter. After a digit, a blank stays inside the number only when it
      // is the thousands separator, a digit follows directly and no point came before: "1 234"
      // then reads as 1234.
      if (!mant.empty()) {
        // a blank thousands separator sits between digits
        if (!(syn.thousandSep == ' ' && IsDigit(text[i + 1]) && !point)) digitsEnded = true;
      }
    } else if (syn.skip.find(c) != std::string::npos) {
      // skip is matched character by character, not as a text, so its characters may come in any
      // order and number before or after the digits.
      if (!mant.empty()) digitsEnded = true;
    } else {
      return false;
    }
  }
  if (open != close) return false;
  // Refuses a text with only a sign, a point or a symbol.
  if (mant.find_first_of("0123456789") == std::string::npos) return false;
  if (inExp && exp.empty()) return false;
  // A parenthesis and a minus together still give one minus, so "(-5)" is -5.
  std::string t = (neg || open) ? "-" : "";
  t += mant;
  if (inExp) t += std::string("e") + expSign + exp;
  // Converted in a local value so that out stays as it was when the text is out of range or the
  // percent scaling fails. "12%" gives 0.12.
  NUMBER v;
  if (!NumFromText(v, t.c_str())) return false;
  if (pct && !NumShift10(v, v, -2)) return false;
  NumCopy(out, v);
  return true;
}

// A null text counts as blank, so PicParseNumber turns it into a null number.
bool OnlyBlanks(const char* t) {
  if (!t) return true;
  while (IsBlank(*t)) t++;
  return *t == 0;
}

// ---------------------------------------------------------------------------------------------
// Date pictures

enum { tLit, tDay, tDayName, tMonth, tMonthName, tYear, tHour, tHour24, tMinute, tSecond,
       tFrac, tAmPm };
// One field or literal run of a date picture. Formatting and parsing share these tokens: lead
// means zero padding when writing and exactly two digits when reading strictly.
struct DTok {
  int type;
  int n;              // letter count (digits for tFrac; 1 abbreviated / 2 full for names)
  bool lead;          // two-digit form
  std::string text;   // literal; for tAmPm "U" upper, "L" lower, "" the request's texts
};

// Indexed by month number minus 1. The short forms are the first three letters, cut when
// formatting and matched by MatchName.
const char* const kMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                 "July",    "August",   "September", "October", "November", "December"};
// By weekday number: Saturday 0, Sunday 1, Monday 2 ...
const char* const kDays[7] = {"Saturday", "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday",
                              "Friday"};

// The weekday name is not in this list; PicDateTimeParts and ParseTokens treat it separately.
bool IsDateTok(int t) { return t == tDay || t == tMonth || t == tMonthName || t == tYear; }
bool IsTimeTok(int t) {
  return t == tHour || t == tHour24 || t == tMinute || t == tSecond || t == tFrac || t == tAmPm;
}

// Turns runs of one letter into fields and the rest into literals. Letter case matters: M is the
// month and m the minute. Fails for a null picture, an unclosed quote or a trailing backslash.
bool Tokenize(const char* pic, std::vector<DTok>* toks) {
  toks->clear();
  auto lit = [&](const std::string& s) {
    if (!toks->empty() && toks->back().type == tLit) toks->back().text += s;
    else toks->push_back({tLit, 0, false, s});
  };
  if (!pic) return false;
  for (int i = 0; pic[i];) {
    char c = pic[i];
    if (c == '\\') {
      if (!pic[i + 1]) return false;
      lit(std::string(1, pic[i + 1]));
      i += 2;
      continue;
    }
    if (c == '\'' || c == '"') {
      int j = i + 1;
      while (pic[j] && pic[j] != c) j++;
      if (!pic[j]) return false;
      lit(std::string(pic + i + 1, j - i - 1));
      i = j + 1;
      continue;
    }
    // Must come before the letter runs, or the m of "am/pm" would be read as a minute field.
    if (strncmp(pic + i, "AM/PM", 5) == 0 || strncmp(pic + i, "am/pm", 5) == 0) {
      toks->push_back({tAmPm, 2, false, c == 'A' ? "U" : "L"});
      i += 5;
      continue;
    }
    int n = 1;
    while (pic[i + n] == c) n++;
    switch (c) {
      case 'd':
        // One or two letters give the number, three the short name, four or more the full name;
        // months follow the same rule.
        if (n <= 2) toks->push_back({tDay, n, n == 2, ""});
        else toks->push_back({tDayName, n == 3 ? 1 : 2, false, ""});
        break;
      case 'M':
        if (n <= 2) toks->push_back({tMonth, n, n == 2, ""});
        else toks->push_back({tMonthName, n == 3 ? 1 : 2, false, ""});
        break;
      // "y" and "yy" mean two digits, three or more letters mean four.
      case 'y': toks->push_back({tYear, n <= 2 ? 2 : 4, false, ""}); break;
      case 'h':
        // Three h's mean the 24-hour clock without a leading zero, four or more with one, even
        // when an AM/PM mark is present.
        if (n <= 2) toks->push_back({tHour, n, n == 2, ""});
        else toks->push_back({tHour24, n, n >= 4, ""});
        break;
      case 'H': toks->push_back({tHour24, n, n >= 2, ""}); break;
      case 'm':
        // From three letters on, m is the fraction of a second, with as many digits as letters up
        // to 6, so "mmm" shows milliseconds.
        if (n <= 2) toks->push_back({tMinute, n, n == 2, ""});
        else toks->push_back({tFrac, n > 6 ? 6 : n, false, ""});
        break;
      case 's': toks->push_back({tSecond, n, n == 2, ""}); break;
      case 't': toks->push_back({tAmPm, n == 1 ? 1 : 2, false, ""}); break;
      // Separators such as '/' and ':' end up here and are kept as they stand; the request's
      // dateSep and timeSep do not replace them.
      default: lit(std::string(pic + i, n)); break;
    }
    i += n;
  }
  return true;
}

// A mark anywhere in the picture, even before the hour, switches tHour to the 12-hour clock.
bool HasAmPm(const std::vector<DTok>& toks) {
  for (const DTok& t : toks)
    if (t.type == tAmPm) return true;
  return false;
}

std::string Num2(int v, bool lead) {
  char b[16];
  snprintf(b, sizeof b, lead ? "%02d" : "%d", v);
  return b;
}

// Picture marks written out as AM/PM or am/pm have fixed texts; the t forms take the request's
// own. A single t keeps only the first byte.
std::string AmPmText(const PicRequest* r, const DTok& t, bool pm) {
  std::string s;
  if (t.text == "U") s = pm ? "PM" : "AM";
  else if (t.text == "L") s = pm ? "pm" : "am";
  else s = pm ? r->pm : r->am;
  if (t.n == 1 && s.size() > 1) s.resize(1);
  return s;
}

bool FormatTokens(const PicRequest* r, const std::vector<DTok>& toks, const DateParts& p,
                  std::string* out) {
  // Expects valid parts: PicFormatDate checks them with DatPartsValid before it calls this.
  bool twelve = HasAmPm(toks);
  std::string s;
  for (const DTok& t : toks) {
    switch (t.type) {
      case tLit: s += t.text; break;
      case tDay: s += Num2(p.day, t.lead); break;
      case tDayName: {
        // The weekday is worked out from the date itself, so a weekday stored in the parts has no
        // influence.
        int wd = DatWeekdayOfDay(DatDayNumber(p.year, p.month, p.day));
        s += t.n == 1 ? std::string(kDays[wd], 3) : kDays[wd];
        break;
      }
      case tMonth: s += Num2(p.month, t.lead); break;
      case tMonthName: {
        // Keeps the index into kMonths within the table.
        if (p.month < 1 || p.month > 12) return false;
        s += t.n == 1 ? std::string(kMonths[p.month - 1], 3) : kMonths[p.month - 1];
        break;
      }
      case tYear:
        if (t.n == 2) s += Num2(p.year % 100, true);
        else {
          char b[16];
          snprintf(b, sizeof b, "%04d", p.year);
          s += b;
        }
        break;
      case tHour: {
        int h = p.hour;
        if (twelve) {
          // Hours 0 and 12 both show as 12, and 13 shows as 1.
          h %= 12;
          if (h == 0) h = 12;
        }
        s += Num2(h, t.lead);
        break;
      }
      case tHour24: s += Num2(p.hour, t.lead); break;
      case tMinute: s += Num2(p.minute, t.lead); break;
      case tSecond: s += Num2(p.second, t.lead); break;
      case tFrac: {
        char b[16];
        // Writes all six digits and keeps the first n, so the fraction is cut and not rounded:
        // 45000 microseconds with three digits give "045".
        snprintf(b, sizeof b, "%06ld", DatMicrosecond(&p));
        s.append(b, t.n);
        break;
      }
      case tAmPm: s += AmPmText(r, t, p.hour >= 12); break;
    }
  }
  *out = s;
  return true;
}

// Parse outcome codes (the literal reader's).
enum { kParsed = 1, kNoMatch = 2, kRange = 4 };

// -1 means that the field was not read. FinishParts needs the difference from 0 to supply a
// default, and the two flags tell which half of a date and time was present.
struct ParseState {
  int day = -1, month = -1, year = -1, hour = -1, minute = -1, second = -1;
  long micros = -1;
  int ampm = -1;         // 0 AM, 1 PM
  bool anyDate = false, anyTime = false;
};

bool MatchName(const char* s, const char* name, int* len) {
  // the full name or its first three letters, without regard to case
  int n = (int)strlen(name);
  // "Jan" and "January" match but "Janu" does not, as it is neither three letters nor the full
  // name.
  int i = 0;
  while (i < n && s[i] && Lower(s[i]) == Lower(name[i])) i++;
  if (i == n || i == 3) {
    // A letter after the three means another word: "Janx" is refused, while "Jan5" matches and
    // leaves the 5 for the next token.
    if (i == 3 && isalpha((BYTE)s[3]) && n > 3) return false;
    *len = i;
    return true;
  }
  return false;
}

bool MatchText(const char* s, const std::string& t, int* len) {
  // An empty AM or PM text must not match, or it would be found in every input.
  if (t.empty()) return false;
  for (size_t i = 0; i < t.size(); i++)
    if (!s[i] || Lower(s[i]) != Lower(t[i])) return false;
  *len = (int)t.size();
  return true;
}

// Reads between minDigits and maxDigits digits.
bool ReadDigits(const char* s, int* pos, int minDigits, int maxDigits, long* v) {
  // Stops after maxDigits even when more digits follow, which lets "20240131" be read by
  // "yyyyMMdd". pos and v change only on success, and the callers ask for at most 6 digits, so x
  // cannot overflow.
  int i = *pos, n = 0;
  long x = 0;
  while (n < maxDigits && IsDigit(s[i])) {
    x = x * 10 + (s[i] - '0');
    i++;
    n++;
  }
  if (n < minDigits) return false;
  *v = x;
  *pos = i;
  return true;
}

// Reads the start of text by the tokens. `whole`: the text must end after them (blanks
// allowed); otherwise *consumed gets the characters read.
int ParseTokens(const PicRequest* r, const std::vector<DTok>& toks, const char* text, bool strict,
                bool whole, ParseState* st, int* consumed) {
  // Walks tokens and text together and only collects fields. Apart from the hour with an AM/PM
  // mark, ranges are left to FinishParts.
  int pos = 0;
  if (whole)
    while (IsBlank(text[pos])) pos++;
  bool twelve = HasAmPm(toks);
  for (size_t k = 0; k < toks.size(); k++) {
    const DTok& t = toks[k];
    // "12:30" is thus enough for "h:mm:ss", and the missing seconds later become 0; "1/2" does not
    // match "M/d/yy", because the year is still due.
    if (text[pos] == 0 || (whole && OnlyBlanks(text + pos))) {
      // The text ended: what is left must be time fields and literals.
      for (size_t j = k; j < toks.size(); j++)
        if (toks[j].type != tLit && !IsTimeTok(toks[j].type)) return kNoMatch;
      break;
    }
    long v = 0;
    int len = 0;
    switch (t.type) {
      case tLit: {
        bool ok = true;
        int p = pos;
        for (size_t i = 0; i < t.text.size() && ok; i++) {
          char c = t.text[i];
          // A blank in the literal takes a whole run of blanks or tabs in the text and needs at
          // least one, unless the text ends there.
          if (c == ' ') {
            if (!IsBlank(text[p])) {
              ok = text[p] == 0;
              break;
            }
            while (IsBlank(text[p])) p++;
          } else if (text[p] == 0) {
            break;                 // ended inside a literal: decided at the next token
          } else if (Lower(text[p]) == Lower(c)) {
            p++;
          } else {
            ok = false;
          }
        }
        if (!ok) {
          // Seconds may be left out before an AM/PM mark: skip to it.
          size_t j = k + 1;
          // For "5:30 PM" under "h:mm:ss tt", the ':' before the seconds meets a blank. The search
          // passes the seconds and the literal blank and stops at the mark.
          while (j < toks.size() && (toks[j].type == tLit || toks[j].type == tSecond ||
                                     toks[j].type == tFrac))
            j++;
          if (j < toks.size() && toks[j].type == tAmPm && j > k + 1 && IsBlank(text[pos])) {
            while (IsBlank(text[pos])) pos++;
            // The loop's k++ then lands on the AM/PM token.
            k = j - 1;
            continue;
          }
          return kNoMatch;
        }
        pos = p;
        break;
      }
      case tDay:
        // Strict reading wants both digits for a two-letter field, so "1" does not match "dd";
        // otherwise one digit will do. The other two-digit fields work alike.
        if (!ReadDigits(text, &pos, strict && t.lead ? 2 : 1, 2, &v)) return kNoMatch;
        st->day = (int)v;
        st->anyDate = true;
        break;
      case tMonth:
        if (!ReadDigits(text, &pos, strict && t.lead ? 2 : 1, 2, &v)) return kNoMatch;
        st->month = (int)v;
        st->anyDate = true;
        break;
      case tMonthName: {
        int m = 0;
        for (; m < 12; m++)
          if (MatchName(text + pos, kMonths[m], &len)) break;
        if (m == 12) return kNoMatch;
        pos += len;
        st->month = m + 1;
        st->anyDate = true;
        break;
      }
      case tDayName: {
        int d = 0;
        for (; d < 7; d++)
          if (MatchName(text + pos, kDays[d], &len)) break;
        if (d == 7) return kNoMatch;
        // The name is only stepped over: it is not compared with the date, and a weekday alone
        // does not count as a date.
        pos += len;
        break;
      }
      case tYear: {
        int start = pos;
        if (!ReadDigits(text, &pos, 2, 4, &v)) return kNoMatch;
        int n = pos - start;
        // Years have two or four digits, and in strict reading exactly as many as the picture asks
        // for.
        if (n == 3 || (strict && n != t.n)) return kNoMatch;
        // Two-digit years fall in 1950 to 2049: 49 becomes 2049 and 50 becomes 1950.
        if (n == 2) v += v < 50 ? 2000 : 1900;
        st->year = (int)v;
        st->anyDate = true;
        break;
      }
      case tHour:
      case tHour24:
        if (!ReadDigits(text, &pos, strict && t.lead ? 2 : 1, 2, &v)) return kNoMatch;
        st->hour = (int)v;
        st->anyTime = true;
        break;
      case tMinute:
        if (!ReadDigits(text, &pos, strict && t.lead ? 2 : 1, 2, &v)) return kNoMatch;
        st->minute = (int)v;
        st->anyTime = true;
        break;
      case tSecond:
        if (!ReadDigits(text, &pos, strict && t.lead ? 2 : 1, 2, &v)) return kNoMatch;
        st->second = (int)v;
        st->anyTime = true;
        break;
      case tFrac: {
        int start = pos;
        if (!ReadDigits(text, &pos, 1, t.n, &v)) return kNoMatch;
        // Scales by the number of digits read, so leading zeros count: "5" is 500000 microseconds
        // and "045" is 45000.
        for (int i = pos - start; i < 6; i++) v *= 10;
        st->micros = v;
        st->anyTime = true;
        break;
      }
      case tAmPm: {
        std::string am = AmPmText(r, t, false), pm = AmPmText(r, t, true);
        // Compared without regard to case, in the same form the formatter would write for this
        // token.
        if (MatchText(text + pos, pm, &len)) st->ampm = 1;
        else if (MatchText(text + pos, am, &len)) st->ampm = 0;
        else break;               // the mark may be left out: the hour reads 0-23
        pos += len;
        break;
      }
    }
  }
  if (whole) {
    while (IsBlank(text[pos])) pos++;
    if (text[pos]) return kNoMatch;
  }
  *consumed = pos;
  // Done after the loop because the mark may stand before the hour. 12 AM becomes 0, 12 PM stays
  // 12 and 5 PM becomes 17; an hour of 0 or 13 with a mark is out of range.
  if (twelve && st->ampm >= 0 && st->hour >= 0) {
    if (st->hour < 1 || st->hour > 12) return kRange;
    st->hour = st->hour % 12 + (st->ampm == 1 ? 12 : 0);
  }
  return kParsed;
}

// Fills the components from a parse; kRange when a field is out of range.
int FinishParts(const ParseState& st, DateParts* p) {
  // A time without a date keeps this base date of 1 January 1899, the same one PicInit sets.
  DateParts q = {1, 1, 1899, 0, 0, 0, 0, 0};
  if (st.anyDate) {
    // A date without a year takes the current local year; a missing month or day becomes 1, so
    // "MMMM yyyy" gives the first of the month.
    if (st.year < 0) {
      time_t now = time(nullptr);
      struct tm lt;
      localtime_r(&now, &lt);
      q.year = (WORD)(lt.tm_year + 1900);
    } else {
      q.year = (WORD)st.year;
    }
    q.month = (WORD)(st.month < 0 ? 1 : st.month);
    q.day = (WORD)(st.day < 0 ? 1 : st.day);
  }
  // Fields that were not read are -1 and pass this check; they become 0 below.
  if (st.hour > 23 || st.minute > 59 || st.second > 59) return kRange;
  q.hour = (WORD)(st.hour < 0 ? 0 : st.hour);
  q.minute = (WORD)(st.minute < 0 ? 0 : st.minute);
  q.second = (WORD)(st.second < 0 ? 0 : st.second);
  DatSetMicrosecond(&q, st.micros < 0 ? 0 : st.micros);
  // The month is tested before DatDaysInMonth is called with it. Dates such as 30 February fail
  // here, and p is left unchanged.
  if (q.year < 1 || q.year > 9999 || q.month < 1 || q.month > 12 || q.day < 1 ||
      q.day > DatDaysInMonth(q.year, q.month))
    return kRange;
  *p = q;
  return kParsed;
}

// Puts a backslash before each character, so that Tokenize takes a separator as text even when it
// contains a picture letter such as h or m.
std::string QuoteLiteral(const char* s) {
  std::string out;
  for (int i = 0; s[i]; i++) {
    out += '\\';
    out += s[i];
  }
  return out;
}

// The picture a request uses for its kind.
std::string RequestPicture(const PicRequest* r, int kind) {
  // A picture in the request wins. Otherwise the short date, the time picture or both joined by a
  // blank are used, by the kind passed in, which the callers have already brought into range.
  if (r->picture && r->picture[0]) return r->picture;
  char time[64];
  PicTimePicture(r, time, sizeof time);
  if (kind == PIC_TIME) return time;
  if (kind == PIC_DATETIME) return std::string(r->shortDate) + " " + time;
  return r->shortDate;
}

// ---------------------------------------------------------------------------------------------
// Masks

enum { mLit, mDigit, mDigitSign, mLetter, mAlnum, mAny };
// One position of a mask. Items stand for single characters, so in MaskEditChar an index into the
// items is also an index into the text.
struct MItem {
  int type;
  char ch;
};

// Fails for an empty mask, a trailing backslash or a mask without any place to type in. An escaped
// character is a literal: "\9" stands for the character 9 and not for a digit place.
bool LoadMask(const char* mask, std::vector<MItem>* items) {
  items->clear();
  if (!mask || !*mask) return false;
  bool place = false;
  for (int i = 0; mask[i]; i++) {
    char c = mask[i];
    int t;
    switch (c) {
      case '9': case '0': t = mDigit; break;
      case '#': t = mDigitSign; break;
      case 'L': case '?': t = mLetter; break;
      case 'A': case 'a': t = mAlnum; break;
      case '&': case 'C': t = mAny; break;
      case '\\':
        if (!mask[i + 1]) return false;
        items->push_back({mLit, mask[++i]});
        continue;
      default: t = mLit; break;
    }
    if (t != mLit) place = true;
    items->push_back({t, c});
  }
  return place;
}

bool Fits(int type, char c) {
  // Unsigned, so that bytes from 0x80 up compare as high values. Bytes from 0xC0 up count as
  // letters whatever isalpha says.
  BYTE b = (BYTE)c;
  switch (type) {
    case mDigit: return IsDigit(c);
    case mDigitSign: return IsDigit(c) || c == '-' || c == '+' || c == ' ';
    case mLetter: return isalpha(b) || b >= 0xC0;
    case mAlnum: return isalnum(b) || b >= 0xC0;
    case mAny: return b >= 0x20;
  }
  return false;
}

// A text without the literal texts that a picture section begins and ends with; *section gets
// the section whose literals were found (-1 for none). The negative section is tried first.
std::string StripSectionLiterals(const std::string& text, const std::vector<NSection>& secs,
                                 int* section) {
  *section = -1;
  // Negative first: with "0;0 CR" the text "5 CR" must be found as section 1, which makes
  // PicParseNumber negate the 5.
  const int kOrder[3] = {1, 0, 2};
  for (int n : kOrder) {
    if (n >= (int)secs.size() || secs[n].items.empty()) continue;
    const NSection& sec = secs[n];
    std::string t = text;
    const NItem& first = sec.items.front();
    const NItem& last = sec.items.back();
    bool pre = first.type == nLit && !first.text.empty();
    // A section that is one single literal is tested only as a beginning, as the same text cannot
    // also be its end.
    bool post = last.type == nLit && !last.text.empty() && sec.items.size() > 1;
    // A section without literals at its ends cannot be recognised by them, so it is passed over.
    if (!pre && !post) continue;
    if (pre) {
      if (t.size() < first.text.size() ||
          strncasecmp(t.c_str(), first.text.c_str(), first.text.size()) != 0)
        continue;
      t.erase(0, first.text.size());
    }
    if (post) {
      // Compared with what is left after the front literal was removed, so the two cannot overlap
      // in a short text.
      if (t.size() < last.text.size() ||
          strncasecmp(t.c_str() + t.size() - last.text.size(), last.text.c_str(),
                      last.text.size()) != 0)
        continue;
      t.erase(t.size() - last.text.size());
    }
    *section = n;
    return t;
  }
  return text;
}

}  // namespace

// Must run before the caller fills in the request, since it clears the whole block and then sets
// the defaults.
void PicInit(PicRequest* r) {
  memset(r, 0, sizeof *r);
  r->kind = PIC_NUMBER;
  // A negative count selects the general form, with all significant digits.
  r->decimals = -1;
  r->decimalSep = '.';
  r->thousandSep = ',';
  r->dateSep = '/';
  CopyField(r->timeSep, sizeof r->timeSep, ":");
  CopyField(r->currency, sizeof r->currency, "$");
  CopyField(r->am, sizeof r->am, "AM");
  CopyField(r->pm, sizeof r->pm, "PM");
  CopyField(r->shortDate, sizeof r->shortDate, "M/d/yy");
  CopyField(r->longDate, sizeof r->longDate, "dddd, MMMM dd, yyyy");
  r->iDate = 0;
  r->iTime = 0;
  r->iTLZero = 0;
  r->iLzero = 0;
  r->iDigits = 2;
  r->iCurrDigits = 2;
  r->iCurrency = 0;
  r->iNegCurr = 0;
  r->iDateType = 1;
  r->parts = {1, 1, 1899, 0, 0, 0, 0, 0};
}

// Nothing to release: the calls in this engine keep their parsed pictures in local variables.
void PicFreeFormat(PicRequest*) {}

BOOL PicIsValidNumberPicture(const char* picture) {
  std::vector<NSection> secs;
  // Uses the same loader as formatting and parsing, so the three agree on which pictures can be
  // read.
  return LoadPicture(picture, &secs) ? TRUE : FALSE;
}

BOOL PicParseNumber(PicRequest* r) {
  // Blank input is not an error: it gives a null number and TRUE.
  if (OnlyBlanks(r->text)) {
    NumSetNull(r->number);
    return TRUE;
  }
  NumberSyntax syn;
  syn.decSep = r->decimalSep ? r->decimalSep : '.';
  syn.thousandSep = r->thousandSep;
  syn.exponent = syn.percent = syn.parens = false;
  if (r->kind == PIC_CURRENCY) {
    syn.parens = true;
    syn.skip = r->currency;
  } else if (r->kind == PIC_NUMBER_PICTURE) {
    std::vector<NSection> secs;
    if (!LoadPicture(r->picture, &secs)) return FALSE;
    // Which section the text follows is not known yet, so the features and literals of all
    // sections are allowed together.
    for (const NSection& s : secs) {
      syn.exponent = syn.exponent || s.exponent;
      syn.percent = syn.percent || s.percent;
      syn.parens = syn.parens || s.parens;
      // Digits, signs and the decimal separator are kept out of skip, as they belong to the number
      // even when a literal contains them.
      for (const NItem& it : s.items)
        if (it.type == nLit)
          for (char c : it.text)
            if (!IsDigit(c) && c != '-' && c != '+' && c != syn.decSep) syn.skip += c;
    }
    syn.skip += r->currency;
    int section;
    std::string t = StripSectionLiterals(r->text, secs, &section);
    if (!ReadNumber(t.c_str(), syn, r->number)) return FALSE;
    // Under "0;(0)" the text "(5)" loses its literals, matches section 1 and becomes -5. The sign
    // test keeps a value that already had its own minus from being turned positive.
    if (section == 1 && NumSign(r->number) > 0) NumNegate(r->number);
    return TRUE;
  }
  return ReadNumber(r->text, syn, r->number) ? TRUE : FALSE;
}

BOOL PicFormatNumber(PicRequest* r) {
  // Null gives the empty text, as distinct from zero, which is formatted.
  if (NumIsNull(r->number)) return Emit(r, "");
  char dec = r->decimalSep ? r->decimalSep : '.';
  std::string s;
  bool neg = false;
  switch (r->kind) {
    case PIC_NUMBER: {
      if (r->decimals < 0) {
        char buf[NUM_TEXT_MAX];
        if (!NumToText(r->number, buf, sizeof buf, dec, r->iLzero ? TRUE : FALSE)) return FALSE;
        return Emit(r, buf);
      }
      // The plain fixed form is not grouped, whatever thousandSep the request holds.
      if (!FormatFixed(r->number, r->decimals, dec, 0, r->iLzero != 0, &s, &neg)) return FALSE;
      return Emit(r, neg ? "-" + s : s);
    }
    case PIC_CURRENCY: {
      if (!FormatFixed(r->number, r->iCurrDigits, dec, r->thousandSep, true, &s, &neg))
        return FALSE;
      std::string sym = r->currency;
      // iCurrency: 0 puts the symbol before, 1 after, 2 before with a blank, 3 after with a blank.
      bool after = r->iCurrency == 1 || r->iCurrency == 3;
      bool space = r->iCurrency >= 2;
      std::string pre = after ? "" : sym + (space ? " " : "");
      std::string post = after ? (space ? " " : "") + sym : "";
      // Also taken by negative amounts that round to zero, because their sign was dropped.
      if (!neg) return Emit(r, pre + s + post);
      std::string sp = space ? " " : "";
      // Styles 0 to 3 keep the symbol on the side iCurrency chose; 4 to 7 put it after the number
      // in any case and take only the blank from iCurrency.
      switch (r->iNegCurr) {
        case 0: return Emit(r, "(" + pre + s + post + ")");     // ($1)
        case 1: return Emit(r, "-" + pre + s + post);           // -$1
        case 2: return Emit(r, after ? "-" + s + post : pre + "-" + s);       // $-1
        case 3: return Emit(r, after ? s + "-" + post : pre + s + "-");       // $1-
        case 4: return Emit(r, "(" + s + sp + sym + ")");       // (1$)
        case 5: return Emit(r, "-" + s + sp + sym);             // -1$
        case 6: return Emit(r, s + "-" + sp + sym);             // 1-$
        case 7: return Emit(r, s + sp + sym + "-");             // 1$-
        default: return Emit(r, "-" + pre + s + post);
      }
    }
    case PIC_NUMBER_PICTURE:
      if (!FormatByPicture(r->number, r->picture, dec, r->thousandSep, &s)) return FALSE;
      return Emit(r, s);
  }
  return FALSE;
}

void PicTimePicture(const PicRequest* r, char* buf, int size) {
  // An empty separator falls back to ':'. With iTime and iTLZero both 0 the result is h\:mm\:ss
  // tt; a nonzero iTime gives H without a mark.
  std::string sep = QuoteLiteral(r->timeSep[0] ? r->timeSep : ":");
  std::string s;
  if (r->iTime) s = r->iTLZero ? "HH" : "H";
  else s = r->iTLZero ? "hh" : "h";
  s += sep + "mm" + sep + "ss";
  if (!r->iTime) s += " tt";
  CopyField(buf, size, s.c_str());
}

BOOL PicIsValidDatePicture(const char* picture) {
  std::vector<DTok> toks;
  // Needs at least one field: a picture made only of literal text is not a date picture.
  if (!picture || !*picture || !Tokenize(picture, &toks)) return FALSE;
  for (const DTok& t : toks)
    if (t.type != tLit) return TRUE;
  return FALSE;
}

int PicDateTimeParts(const char* picture) {
  std::vector<DTok> toks;
  if (!picture || !Tokenize(picture, &toks)) return 0;
  // Bit 1 stands for date fields, the weekday name included, and bit 2 for time fields; 3 means
  // both. A picture that cannot be read gives 0.
  int parts = 0;
  for (const DTok& t : toks) {
    if (IsDateTok(t.type) || t.type == tDayName) parts |= 1;
    if (IsTimeTok(t.type)) parts |= 2;
  }
  return parts;
}

BOOL PicParseDate(PicRequest* r) {
  std::vector<DTok> toks;
  // Any kind outside the date kinds is treated as a date with time.
  int kind = r->kind >= PIC_DATE && r->kind <= PIC_DATETIME ? r->kind : PIC_DATETIME;
  std::string pic = RequestPicture(r, kind);
  if (!r->text || !Tokenize(pic.c_str(), &toks)) return FALSE;
  ParseState st;
  int consumed = 0;
  // The whole text must match. The request's parts and flags are set only after all checks have
  // passed, so a failed parse leaves them alone.
  if (ParseTokens(r, toks, r->text, r->strict != 0, true, &st, &consumed) != kParsed) return FALSE;
  if (!st.anyDate && !st.anyTime) return FALSE;
  // A time request needs a time field in the text; a date read by its picture is not enough.
  if (kind == PIC_TIME && !st.anyTime) return FALSE;
  DateParts p;
  if (FinishParts(st, &p) != kParsed) return FALSE;
  r->parts = p;
  r->hasDate = st.anyDate;
  r->hasTime = st.anyTime;
  return TRUE;
}

BOOL PicFormatDate(PicRequest* r) {
  std::vector<DTok> toks;
  int kind = r->kind >= PIC_DATE && r->kind <= PIC_DATETIME ? r->kind : PIC_DATETIME;
  std::string pic = RequestPicture(r, kind);
  if (!Tokenize(pic.c_str(), &toks)) return FALSE;
  // Must come before FormatTokens, which hands the year, month and day to the weekday calculation
  // unchecked.
  if (!DatPartsValid(&r->parts)) return FALSE;
  std::string s;
  if (!FormatTokens(r, toks, r->parts, &s)) return FALSE;
  return Emit(r, s);
}

int PicParseDateLiteral(PicRequest* r) {
  std::vector<DTok> toks;
  // Stays 0 on every failure; on success it tells the caller where the literal ends in the text.
  r->consumed = 0;
  if (!r->text || !r->picture || !Tokenize(r->picture, &toks)) return PIC_LITERAL_NOT_DATE;
  ParseState st;
  int consumed = 0;
  // Strict, and only the start of the text has to match. The picture must be given, as no default
  // from the request is used here.
  int code = ParseTokens(r, toks, r->text, true, false, &st, &consumed);
  // The two failures are kept apart: text that does not have the form of the picture, and text
  // that has it but with a value out of range, such as 30 February.
  if (code != kParsed) return code == kRange ? PIC_LITERAL_RANGE : PIC_LITERAL_NOT_DATE;
  if (!st.anyDate && !st.anyTime) return PIC_LITERAL_NOT_DATE;
  DateParts p;
  if (FinishParts(st, &p) != kParsed) return PIC_LITERAL_RANGE;
  r->parts = p;
  r->hasDate = st.anyDate;
  r->hasTime = st.anyTime;
  r->consumed = consumed;
  return PIC_LITERAL_OK;
}

int PicPictureWidth(const char* picture, int kind) {
  if (!picture || !*picture) return 0;
  if (kind >= PIC_DATE && kind <= PIC_DATETIME) {
    std::vector<DTok> toks;
    if (!PicIsValidDatePicture(picture) || !Tokenize(picture, &toks)) return 0;
    int w = 0;
    for (const DTok& t : toks) {
      switch (t.type) {
        case tLit: w += (int)t.text.size(); break;
        // 9 is the length of the longest names, Wednesday and September.
        case tDayName: w += t.n == 1 ? 3 : 9; break;
        case tMonthName: w += t.n == 1 ? 3 : 9; break;
        case tYear: w += t.n; break;
        case tFrac: w += t.n; break;
        case tAmPm: w += t.n == 1 ? 1 : 4; break;
        default: w += 2; break;
      }
    }
    return w;
  }
  std::vector<NSection> secs;
  if (!LoadPicture(picture, &secs)) return 0;
  int best = 0;
  for (const NSection& s : secs) {
    // The widest section counts. "#,##0.00" gives 1 for the sign, 4 integer places, the point, 2
    // decimals and 1 separator: 9, the length of -1,234.56. Larger values can be longer, as the
    // first place takes surplus digits.
    int w = 1;                                  // a sign
    for (const NItem& it : s.items) {
      if (it.type == nLit) w += (int)it.text.size();
      else if (it.type == nExp) w += 2;
      else w += 1;
    }
    if (s.grouping) w += (s.intPlaces - 1) / 3;
    if (w > best) best = w;
  }
  return best;
}

BOOL MaskIsValid(const char* mask) {
  std::vector<MItem> items;
  return LoadMask(mask, &items) ? TRUE : FALSE;
}

int MaskLiteralCount(const char* mask) {
  std::vector<MItem> items;
  if (!LoadMask(mask, &items)) return 0;
  int n = 0;
  // Escaped characters count as literals too; a mask that cannot be loaded gives 0.
  for (const MItem& m : items) n += m.type == mLit ? 1 : 0;
  return n;
}

// Takes the literals out: "555-1234" under "999-9999" gives "5551234".
BOOL MaskStrip(const char* mask, const char* text, char* out, int size) {
  std::vector<MItem> items;
  if (!LoadMask(mask, &items) || !text) return FALSE;
  std::string s;
  int i = 0;
  for (const MItem& m : items) {
    // The text may end before the mask does; the remaining places count as not filled.
    if (!text[i]) break;
    if (m.type == mLit) {
      // A literal missing from the text is passed over, so a text that is already stripped is
      // accepted as well.
      if (text[i] == m.ch) i++;
      continue;
    }
    // Fits lets a blank stand at a '#' place, but here it means an empty place and is dropped. At
    // an any-character place a blank fits and is kept.
    if (Fits(m.type, text[i]) && !(m.type == mDigitSign && text[i] == ' ')) s += text[i++];
    else if (text[i] == ' ' || text[i] == '_') i++;   // a place left empty
    else return FALSE;
  }
  // Characters beyond the end of the mask make the text invalid.
  if (text[i]) return FALSE;
  if ((int)s.size() + 1 > size) return FALSE;
  memcpy(out, s.c_str(), s.size() + 1);
  return TRUE;
}

// Puts the literals in: "5551234" under "999-9999" gives "555-1234". Where the text has the
// literal already it is used up, so a formatted text comes out unchanged.
BOOL MaskApply(const char* mask, const char* text, char* out, int size) {
  std::vector<MItem> items;
  if (!LoadMask(mask, &items) || !text) return FALSE;
  std::string s;
  int i = 0;
  for (size_t k = 0; k < items.size(); k++) {
    const MItem& m = items[k];
    // Checked before literals too, so none is added after the last character: "555" stays "555".
    if (!text[i]) break;
    if (m.type == mLit) {
      s += m.ch;
      if (text[i] == m.ch) i++;
      continue;
    }
    if (Fits(m.type, text[i])) {
      s += text[i++];
      continue;
    }
    // A character that is the next literal leaves the places before it empty.
    size_t j = k + 1;
    while (j < items.size() && items[j].type != mLit) j++;
    // Under "99/99" the text "1/2" has its '/' at the second digit place; the mask moves on to the
    // '/' and the result is "1/2". The skipped places are left out, not filled with blanks.
    if (j < items.size() && items[j].ch == text[i]) {
      // The loop's k++ then lands on the literal, which writes it and uses up the character.
      k = j - 1;
      continue;
    }
    return FALSE;
  }
  if (text[i]) return FALSE;
  if ((int)s.size() + 1 > size) return FALSE;
  memcpy(out, s.c_str(), s.size() + 1);
  return TRUE;
}

// Applies one key to the text. out and caret are written only for MASK_KEY_DONE, so a refused or
// passed key changes nothing.
int MaskEditChar(const char* mask, const char* text, int* caret, char ch, char* out, int size) {
  std::vector<MItem> items;
  if (!LoadMask(mask, &items) || !text || !caret) return MASK_KEY_PASS;
  std::string t = text;
  int n = (int)items.size();
  int pos = *caret < 0 ? 0 : *caret;
  if (pos > (int)t.size()) pos = (int)t.size();
  if (ch == '\b') {
    // Backspace looks left for the nearest place, stepping over literals. The index is held below
    // n because the text may be longer than the mask.
    int p = pos - 1;
    while (p >= 0 && items[p < n ? p : n - 1].type == mLit) p--;
    if (p < 0 || p >= n) return MASK_KEY_REFUSED;
    // The place is blanked and not removed, so the characters after it keep their positions under
    // the mask.
    t[p] = ' ';
    // nothing typed from here on: the text ends at the place
    bool rest = false;
    for (int i = p; i < (int)t.size() && i < n; i++)
      if (items[i].type != mLit && t[i] != ' ') rest = true;
    // Under "99-99", backspace at the end of "12-3" leaves "12-"; the next one steps over the '-',
    // blanks the 2 and shortens the text to "1".
    if (!rest) t.resize(p);
    pos = p;
  } else {
    // Other control characters are handed back to the caller unhandled.
    if ((BYTE)ch < 0x20) return MASK_KEY_PASS;
    while (pos < n && items[pos].type == mLit) pos++;
    // The literals before the place were skipped above, so a key is tested against the next place
    // to type in and refused when the mask is full.
    if (pos >= n || !Fits(items[pos].type, ch)) return MASK_KEY_REFUSED;
    // fill what lies before the place: literals, blanks for empty places
    while ((int)t.size() < pos) {
      const MItem& m = items[t.size()];
      t += m.type == mLit ? m.ch : ' ';
    }
    // Typing inside the text overwrites and does not insert, as inserting would shift later
    // characters to the wrong places.
    if (pos < (int)t.size()) t[pos] = ch;
    else t += ch;
    pos++;
    // Moves the caret past the literals that follow and adds those the text does not have yet:
    // typing 2 after "1" under "99-99" gives "12-" with the caret at 3.
    while (pos < n && items[pos].type == mLit) {
      if (pos >= (int)t.size()) t += items[pos].ch;
      pos++;
    }
  }
  // Too long for the buffer: refused, with out and the caret as they were.
  if ((int)t.size() + 1 > size) return MASK_KEY_REFUSED;
  memcpy(out, t.c_str(), t.size() + 1);
  *caret = pos;
  return MASK_KEY_DONE;
}
