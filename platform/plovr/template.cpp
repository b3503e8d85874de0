// Report templates: the model of plvint.h as a text file, read and written here. The engine
// window saves a template (PLV_SAVE) and the report window reads one from the file the host
// opened for it. The file is Windows-1252 text, one record per line (LF or CR LF):
//
//   PLOVR REPORT 1                                the version line, first
//   PAGE width height left top right bottom       thousandths of an inch, second
//   INPUT id type "name"                          the inputs, in creation order
//   VARIABLE id type "name" "value"               the report variables
//   BREAK level input                             break groups 1-8, in order, on an input's value
//   BAND kind [level] height                      REPORTHEADER PAGEHEADER BREAKHEADER n DETAIL
//                                                 BREAKFOOTER n PAGEFOOTER REPORTFOOTER
//   FIELD x y width align "face" points style source ref "text"
//                                                 a field of the band above it
//   END                                           the last line
//
// Types are 1 Date/Time, 3 Number, 4 String, 5 object. A variable's value is a number
// ("12.5"), a date ("1996-03-20 10:30:00"), a text, or "" (empty; always for an object).
// A field's x runs from the paper's left edge and its y from the band's top; align is LEFT,
// CENTER or RIGHT; style is "-" or letters of B (bold), I (italic), U (underline); the source is
// TEXT (the text), INPUT or VARIABLE (ref is its id, the text its picture, "" the default
// form), PAGE (the page number after the text) or DATE (the run's date by the picture in the
// text). ref is 0 for the sources that take none. Quoted texts double an inner quote.
//
// Everything comes from a file, so the reader checks every line and every value, and refuses a
// damaged template whole with the line and the reason.
#include <cstdio>
#include <cstring>
#include <map>

#include "platform/fennic/date.h"
#include "platform/plovr/plvint.h"
#include "platform/vantor/picture.h"

namespace {

// Turns the text of a report template into a PlvTemplate and back. PlvReadTemplate runs a Reader
// over the text: Read cuts it into lines, Split cuts a line into tokens, and the handler for the
// line's first word checks the tokens and stores their values. Handlers look up what earlier lines
// stored, so the page comes first, then inputs, variables and breaks, then the bands with their
// fields. The first failure ends the reading, and the caller's template is replaced only after the
// whole text has passed. PlvWriteTemplate emits the records in an order the Reader accepts, using
// the same word tables.
constexpr const char* kVersionLine = "PLOVR REPORT 1";
constexpr size_t kMaxLine = 4096;
// Counted after doubled quotes are reduced to one, so a text full of quotes may take more room
// than this on its line.
constexpr size_t kMaxText = 255;
constexpr int kMaxPaper = 100000;     // 100 inches
constexpr int kMaxPoints = 144;

struct BandName {
  const char* word;
  // BREAKHEADER 3 is slot 2 + 3 - 1 = 4; the writer reverses this with level = slot - first slot +
  // 1.
  int slot;        // the first slot; break bands add their level - 1
  bool fLevel;
};
const BandName kBandNames[] = {
    {"REPORTHEADER", PLV_BAND_REPORTHEADER, false}, {"PAGEHEADER", PLV_BAND_PAGEHEADER, false},
    {"BREAKHEADER", PLV_BAND_BREAKHEADER1, true},   {"DETAIL", PLV_BAND_DETAIL, false},
    {"BREAKFOOTER", PLV_BAND_BREAKFOOTER1, true},   {"PAGEFOOTER", PLV_BAND_PAGEFOOTER, false},
    {"REPORTFOOTER", PLV_BAND_REPORTFOOTER, false},
};
// Indexed by the PLV_ALIGN_* values 0 to 2: the reader stores the index as the field's alignment
// and the writer looks the word up by it, so the order must match the enum.
const char* const kAligns[] = {"LEFT", "CENTER", "RIGHT"};
// Indexed by the PLV_FIELD_* values, which start at 1; the empty entry fills index 0, which Field
// uses for "no source found". A new source needs its word at the index of its enum value.
const char* const kSources[] = {"", "TEXT", "INPUT", "VARIABLE", "PAGE", "DATE"};

struct Token {
  std::string text;
  // Tells "" from a missing value and "12" from 12: numbers must be bare, while names, fonts,
  // pictures and values must be quoted.
  bool fQuoted;
};

bool IsTypeCode(long n) {
  return n == PLV_DATETIME || n == PLV_NUMBER || n == PLV_STRING || n == PLV_OBJECT;
}

// Folds the ASCII letters a to z and compares other bytes exactly, so "Total" equals "TOTAL", but
// two names that differ in the case of an accented letter count as different.
bool EqualNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = (char)(x - 32);
    if (y >= 'a' && y <= 'z') y = (char)(y - 32);
    if (x != y) return false;
  }
  return true;
}

std::string Quote(const std::string& s) {
  std::string r = "\"";
  for (char c : s) {
    if (c == '"') r += '"';
    r += c;
  }
  return r + "\"";
}

// Date/Time values as text: "yyyy-mm-dd hh:mm:ss".
std::string DateText(const NUMBER v) {
  DateParts p;
  // A value that cannot be split is written as "", which reads back as an empty variable.
  if (!DatSplit(v, &p)) return "";
  char buf[64];
  snprintf(buf, sizeof buf, "%04u-%02u-%02u %02u:%02u:%02u", p.year, p.month, p.day, p.hour,
           p.minute, p.second);
  return buf;
}

bool DateFromText(const std::string& s, BYTE* v) {
  unsigned y, mo, d, h = 0, mi = 0, se = 0;
  char tail;
  // The count of conversions tells the form: 3 is a date alone, whose time stays 00:00:00, and 6
  // is a date with its full time. "1996-03-20 10:30" gives 5 and is refused; a character after the
  // seconds fills tail, gives 7 and is refused too.
  int n = sscanf(s.c_str(), "%4u-%2u-%2u %2u:%2u:%2u%c", &y, &mo, &d, &h, &mi, &se, &tail);
  if (n != 3 && n != 6) return false;
  // The initializer goes month, day, year, unlike the order in the text.
  DateParts p = {(WORD)mo, (WORD)d, (WORD)y, (WORD)h, (WORD)mi, (WORD)se, 0, 0};
  // The time is checked here; whether the year, month and day make a date is left to the result of
  // DatMake.
  return h < 24 && mi < 60 && se < 60 && DatMake(v, &p);
}

// Both a null value and an empty string give "", and Variable reads "" as null, so an empty string
// comes back from a saved template as null.
std::string ValueText(const PlvValue& v) {
  if (v.fNull) return "";
  char buf[NUM_TEXT_MAX];
  switch (v.type) {
    case PLV_NUMBER: return NumToText(v.num, buf, sizeof buf) ? buf : "";
    case PLV_DATETIME: return DateText(v.num);
    case PLV_STRING: return v.text;
  }
  return "";
}

// One Reader serves one text: line_, fPage_ and band_ carry the progress from line to line and are
// not reset. It fills the template as it goes, so after a failure the template is half filled and
// must be dropped.
class Reader {
 public:
  Reader(PlvTemplate* t, std::string* err) : t_(t), err_(err) {}

  bool Read(const std::string& text) {
    size_t pos = 0;
    bool fEnd = false;
    while (pos < text.size()) {
      size_t nl = text.find('\n', pos);
      // A last line without a line feed still counts; pos then passes the end of the text and
      // stops the loop.
      if (nl == std::string::npos) nl = text.size();
      std::string line = text.substr(pos, nl - pos);
      pos = nl + 1;
      line_++;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.size() > kMaxLine) return Fail("the line is too long");
      // The cast to BYTE keeps Windows-1252 letters from 0x80 up from looking negative and being
      // refused. Zero bytes are refused here too, so the later c_str() calls see a token's whole
      // text.
      for (char c : line)
        if ((BYTE)c < 0x20 && c != '\t') return Fail("the line holds a control character");
      // Blank lines may follow END, but nothing else.
      if (fEnd) {
        if (line.find_first_not_of(" \t") != std::string::npos) return Fail("text after END");
        continue;
      }
      if (line_ == 1) {
        // The prefix is tested before the whole line so that the two errors differ: "PLOVR REPORT
        // 2" is a template of an unsupported version, while other text is no template.
        if (line.rfind("PLOVR REPORT ", 0) != 0) return Fail("it is not a report template");
        if (line != kVersionLine) return Fail("its version is not supported");
        continue;
      }
      if (!Split(line)) return false;
      if (toks_.empty()) continue;
      const std::string& kw = toks_[0].text;
      bool ok;
      if (kw == "PAGE") ok = Page();
      else if (!fPage_) ok = Fail("PAGE must follow the version line");
      else if (kw == "INPUT") ok = Input();
      else if (kw == "VARIABLE") ok = Variable();
      else if (kw == "BREAK") ok = Break();
      else if (kw == "BAND") ok = Band();
      else if (kw == "FIELD") ok = Field();
      else if (kw == "END") ok = Count(1), fEnd = true;
      else ok = Fail("unknown record " + kw);
      if (!ok) return false;
    }
    if (line_ == 0) return Fail("the file is empty");
    if (!fEnd) return Fail("END is missing");
    // The check of the heights waits for the end because bands may come in any order, and the page
    // header or footer may follow the bands it limits. Its errors therefore name the last line
    // read.
    return Fits();
  }

 private:
  PlvTemplate* t_;
  std::string* err_;
  int line_ = 0;
  std::vector<Token> toks_;
  bool fPage_ = false;
  // The slot of the band that FIELD lines go to, -1 before the first BAND. Once it is set, INPUT,
  // VARIABLE and BREAK are refused.
  int band_ = -1;

  bool Fail(const std::string& why) {
    *err_ = "line " + std::to_string(line_ ? line_ : 1) + ": " + why;
    return false;
  }

  // Cuts a line at blanks and tabs into toks_, replacing the tokens of the line before. Within
  // quotes blanks belong to the text and "" stands for one quote: "a ""b""" becomes the single
  // token a "b".
  bool Split(const std::string& line) {
    toks_.clear();
    size_t i = 0;
    while (i < line.size()) {
      if (line[i] == ' ' || line[i] == '\t') {
        i++;
        continue;
      }
      Token tok{"", line[i] == '"'};
      if (tok.fQuoted) {
        for (i++;; i++) {
          if (i >= line.size()) return Fail("a text is not closed");
          // A quote followed by another is a character of the text; a quote alone closes it.
          if (line[i] == '"') {
            if (i + 1 < line.size() && line[i + 1] == '"') {
              tok.text += '"';
              i++;
              continue;
            }
            i++;
            break;
          }
          tok.text += line[i];
        }
        if (tok.text.size() > kMaxText) return Fail("a text is too long");
        // Without this check "abc"def would become two tokens with no blank between them.
        if (i < line.size() && line[i] != ' ' && line[i] != '\t') return Fail("a text runs into the next value");
      } else {
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
          if (line[i] == '"') return Fail("a quote inside a word");
          tok.text += line[i++];
        }
      }
      toks_.push_back(tok);
    }
    return true;
  }

  // Handlers call this before they read tokens by index, since Number and Text index toks_ without
  // a check. The message leaves out the record's own word, hence n - 1.
  bool Count(size_t n) {
    if (toks_.size() != n) return Fail(toks_[0].text + " takes " + std::to_string(n - 1) + " values");
    return true;
  }

  // A whole number lo..hi from a bare token.
  bool Number(size_t i, long lo, long hi, const char* what, long* out) {
    const Token& tk = toks_[i];
    // At most 7 digits, so the result is at most 9,999,999 and strtol cannot overflow a 32-bit
    // long. A sign is not a digit, so negative numbers are refused here.
    bool ok = !tk.fQuoted && !tk.text.empty() && tk.text.size() <= 7;
    for (char c : tk.text) ok = ok && c >= '0' && c <= '9';
    long n = ok ? strtol(tk.text.c_str(), nullptr, 10) : 0;
    if (!ok || n < lo || n > hi)
      return Fail(std::string(what) + " must be a number from " + std::to_string(lo) + " to " + std::to_string(hi));
    *out = n;
    return true;
  }

  bool Text(size_t i, const char* what) {
    if (!toks_[i].fQuoted) return Fail(std::string(what) + " must be a quoted text");
    return true;
  }

  bool Page() {
    if (fPage_ || line_ != 2) return Fail("PAGE must come once, after the version line");
    if (!Count(7)) return false;
    long v[6];
    const char* what[6] = {"the width", "the height", "the left margin", "the top margin",
                           "the right margin", "the bottom margin"};
    for (int i = 0; i < 6; i++)
      if (!Number(i + 1, i < 2 ? 1000 : 0, kMaxPaper, what[i], &v[i])) return false;
    // Width and height are at least 1000, so the right sides stay positive. With a width of 8500,
    // the left and right margins may add up to 8000 at most.
    if (v[2] + v[4] > v[0] - 500 || v[3] + v[5] > v[1] - 500)
      return Fail("the margins leave less than half an inch of the page");
    for (int i = 0; i < 6; i++) t_->page[i] = (int)v[i];
    fPage_ = true;
    return true;
  }

  bool Name(size_t i, const char* what, std::string* out) {
    if (!Text(i, what)) return false;
    if (!PlvIsValidName(toks_[i].text)) return Fail(std::string(what) + " is not a valid name");
    *out = toks_[i].text;
    return true;
  }

  // The head that INPUT and VARIABLE share: an id, a type and a name, none used before.
  template <class T>
  bool Head(const std::string& what, size_t count, const std::vector<T>& list, int max, long* id,
            long* type, std::string* name) {
    // Fields find their input or variable when their line is read, so the definitions must be
    // complete before the first band.
    if (band_ >= 0) return Fail(what + "s must come before the bands");
    // The order of the tests matters: Count makes sure that the tokens exist before Number and
    // Name read them.
    if (!Count(count) || !Number(1, 1, 65535, ("the " + what + " id").c_str(), id) ||
        !Number(2, 1, 5, "a type", type) || !Name(3, ("the " + what + " name").c_str(), name))
      return false;
    // The range 1 to 5 above still lets 2 through, which is no type.
    if (!IsTypeCode(*type)) return Fail("the type must be 1, 3, 4 or 5");
    if ((int)list.size() >= max) return Fail("there are too many " + what + "s");
    // The search covers one list, so an input and a variable may share an id or a name.
    for (const T& x : list) {
      if (x.id == *id) return Fail(what + " id " + std::to_string(*id) + " is used twice");
      if (EqualNoCase(x.name, *name)) return Fail(what + " " + *name + " is defined twice");
    }
    return true;
  }

  bool Input() {
    long id, type;
    std::string name;
    if (!Head("input", 4, t_->inputs, PLV_MAX_INPUTS, &id, &type, &name)) return false;
    t_->inputs.push_back(PlvInput{(WORD)id, (BYTE)type, name});
    return true;
  }

  bool Variable() {
    long id, type;
    std::string name;
    if (!Head("variable", 5, t_->vars, PLV_MAX_VARIABLES, &id, &type, &name) || !Text(4, "the value"))
      return false;
    PlvVariable v;
    v.id = (WORD)id;
    v.name = name;
    v.value.type = (BYTE)type;
    const std::string& s = toks_[4].text;
    // "" means empty for every type; an object variable accepts nothing else, as the test below
    // refuses any text for it.
    v.value.fNull = s.empty();
    if (!s.empty()) {
      // A text that converts to the null number is refused, because an empty value has its own
      // form, "".
      bool ok = type == PLV_NUMBER   ? NumFromText(v.value.num, s.c_str()) && !NumIsNull(v.value.num)
                : type == PLV_DATETIME ? DateFromText(s, v.value.num)
                : type == PLV_STRING   ? true
                                       : false;
      if (!ok) return Fail("the value does not fit the variable's type");
      v.value.text = type == PLV_STRING ? s : "";
    }
    t_->vars.push_back(v);
    return true;
  }

  bool Break() {
    long level, id;
    if (band_ >= 0) return Fail("breaks must come before the bands");
    if (!Count(3) || !Number(1, 1, PLV_MAX_BREAKS, "the level", &level) ||
        !Number(2, 1, 65535, "an input id", &id))
      return false;
    // A 0 ends the list of breaks, so levels may leave no gap: after BREAK 1 the next must be
    // BREAK 2. This also refuses a level given twice.
    if (level != PlvBreakCount(*t_) + 1) return Fail("break levels must come in order");
    const PlvInput* in = PlvFindInput(*t_, (WORD)id);
    if (!in) return Fail("there is no input " + std::to_string(id));
    if (in->type == PLV_OBJECT) return Fail("a break cannot watch an object input");
    t_->breaks[level - 1] = (WORD)id;
    return true;
  }

  bool Band() {
    // The band's word decides how many values are due, so this first test protects the reading of
    // toks_[1] until Count can run.
    if (toks_.size() < 3) return Fail("BAND takes a kind and a height");
    const BandName* b = nullptr;
    for (const BandName& n : kBandNames)
      if (toks_[1].text == n.word) b = &n;
    if (!b) return Fail("unknown band " + toks_[1].text);
    if (!Count(b->fLevel ? 4 : 3)) return false;
    int slot = b->slot;
    long level = 0, cy;
    if (b->fLevel) {
      if (!Number(2, 1, PLV_MAX_BREAKS, "the level", &level)) return false;
      // A break band needs its BREAK line first, so a template has no break header or footer for a
      // level that watches nothing.
      if (level > PlvBreakCount(*t_)) return Fail("there is no break " + std::to_string(level));
      slot += (int)level - 1;
    }
    // The limit is the height between the top and bottom margins, 11000 - 1000 - 1000 = 9000 on
    // the default page. A height of 0 is allowed.
    if (!Number(b->fLevel ? 3 : 2, 0, t_->page[1] - t_->page[3] - t_->page[5], "the height", &cy))
      return false;
    if (t_->bands[slot].fPresent) return Fail("the band is defined twice");
    t_->bands[slot].fPresent = true;
    t_->bands[slot].cy = (int)cy;
    band_ = slot;
    return true;
  }

  bool Field() {
    if (band_ < 0) return Fail("a field must follow its band");
    PlvBand& band = t_->bands[band_];
    if (!Count(11)) return false;
    if ((int)band.fields.size() >= PLV_MAX_FIELDS) return Fail("the band has too many fields");
    PlvField f;
    long x, y, cx, points, ref;
    int width = t_->page[0];
    // The tests run from left to right, and the limit of the width uses the x just read. On paper
    // 8500 wide, an x of 8000 leaves a width of at most 500, so a field cannot pass the right edge
    // of the paper, though it may reach into the margin.
    if (!Number(1, 0, width - 1, "x", &x) || !Number(2, 0, band.cy, "y", &y) ||
        !Number(3, 1, width - x, "the width", &cx))
      return false;
    int align = -1;
    for (int i = 0; i < 3; i++)
      if (toks_[4].text == kAligns[i]) align = i;
    if (align < 0 || toks_[4].fQuoted) return Fail("the alignment must be LEFT, CENTER or RIGHT");
    if (!Text(5, "the font")) return false;
    const std::string& face = toks_[5].text;
    if (face.empty() || face.size() > PLV_MAX_FACE) return Fail("the font name is empty or too long");
    if (!Number(6, 1, kMaxPoints, "the point size", &points)) return false;
    BYTE style = 0;
    const std::string& st = toks_[7].text;
    if (st != "-") {
      for (char c : st) {
        BYTE bit = c == 'B' ? PLV_STYLE_BOLD : c == 'I' ? PLV_STYLE_ITALIC : c == 'U' ? PLV_STYLE_UNDERLINE : 0;
        // A letter given twice is refused; the order is free, and the writer puts it back as B, I,
        // U.
        if (!bit || (style & bit)) return Fail("the style must be - or letters of B, I and U");
        style |= bit;
      }
    }
    BYTE kind = 0;
    for (BYTE k = PLV_FIELD_TEXT; k <= PLV_FIELD_DATE; k++)
      if (toks_[8].text == kSources[k]) kind = k;
    if (!kind || toks_[8].fQuoted) return Fail("unknown field source " + toks_[8].text);
    if (!Number(9, 0, 65535, "the reference", &ref) || !Text(10, "the field's text")) return false;
    const std::string& text = toks_[10].text;
    // The type of the value that the text formats as a picture. It stays 0 for TEXT and PAGE,
    // whose text is printed as it is and so skips the picture checks below.
    BYTE type = 0;
    if (kind == PLV_FIELD_INPUT) {
      // Ids start at 1, so a reference of 0 finds nothing and is refused.
      const PlvInput* in = PlvFindInput(*t_, (WORD)ref);
      if (!in) return Fail("there is no input " + std::to_string(ref));
      type = in->type;
    } else if (kind == PLV_FIELD_VARIABLE) {
      PlvVariable* v = PlvFindVariable(*t_, (WORD)ref);
      if (!v) return Fail("there is no variable " + std::to_string(ref));
      type = v->value.type;
    } else if (ref != 0) {
      return Fail("the reference must be 0 for this source");
    }
    if (kind == PLV_FIELD_DATE) type = PLV_DATETIME;
    // Pictures are checked on reading, so a bad one is reported with its line and not met during a
    // run.
    if (!text.empty() && type == PLV_NUMBER && !PicIsValidNumberPicture(text.c_str()))
      return Fail("the number picture is not valid");
    if (!text.empty() && type == PLV_DATETIME && !PicIsValidDatePicture(text.c_str()))
      return Fail("the date picture is not valid");
    if (!text.empty() && (type == PLV_STRING || type == PLV_OBJECT))
      return Fail("a text or object value takes no picture");
    f.x = (int)x;
    f.y = (int)y;
    f.cx = (int)cx;
    f.align = (WORD)align;
    f.face = face;
    f.points = (int)points;
    f.style = style;
    f.kind = kind;
    f.ref = (WORD)ref;
    f.text = text;
    band.fields.push_back(f);
    return true;
  }

  // Every band must fit a page between the page header and the page footer.
  bool Fits() {
    int room = t_->page[1] - t_->page[3] - t_->page[5];
    // A band that is not present has height 0, so a missing header or footer takes no room. With
    // 9000 between the margins and a header and footer of 500 each, any other band may be at most
    // 8000 high.
    int frame = t_->bands[PLV_BAND_PAGEHEADER].cy + t_->bands[PLV_BAND_PAGEFOOTER].cy;
    if (frame > room) return Fail("the page header and footer do not fit the page");
    for (int s = 0; s < PLV_BAND_COUNT; s++)
      if (s != PLV_BAND_PAGEHEADER && s != PLV_BAND_PAGEFOOTER && t_->bands[s].fPresent &&
          frame + t_->bands[s].cy > room)
        return Fail("a band does not fit the page between the page header and footer");
    return true;
  }
};

}  // namespace

// The number of levels in use, which is also the highest level. The bound comes first because a
// full list of 8 has no 0 at its end.
int PlvBreakCount(const PlvTemplate& t) {
  int n = 0;
  while (n < PLV_MAX_BREAKS && t.breaks[n]) n++;
  return n;
}

// The pointer goes into the vector of inputs, so adding an input may make it invalid. Null when no
// input has the id.
const PlvInput* PlvFindInput(const PlvTemplate& t, WORD id) {
  for (const PlvInput& in : t.inputs)
    if (in.id == id) return &in;
  return nullptr;
}

// Returns a pointer that can be written through, into t.vars; adding a variable may make it
// invalid. Null when there is none.
PlvVariable* PlvFindVariable(PlvTemplate& t, WORD id) {
  for (PlvVariable& v : t.vars)
    if (v.id == id) return &v;
  return nullptr;
}

WORD PlvBandKind(int slot) {
  if (slot == PLV_BAND_REPORTHEADER) return PLV_KIND_REPORTHEADER;
  if (slot == PLV_BAND_PAGEHEADER) return PLV_KIND_PAGEHEADER;
  // The tests depend on their order: slots 0 and 1 are gone by now, so this means slots 2 to 9.
  // Likewise the later comparison with the page footer means slots 11 to 18.
  if (slot < PLV_BAND_DETAIL) return PLV_KIND_BREAKHEADER;
  if (slot == PLV_BAND_DETAIL) return PLV_KIND_DETAIL;
  if (slot < PLV_BAND_PAGEFOOTER) return PLV_KIND_BREAKFOOTER;
  if (slot == PLV_BAND_PAGEFOOTER) return PLV_KIND_PAGEFOOTER;
  return PLV_KIND_REPORTFOOTER;
}

// Sections are numbered in another order than slots, so each group is mapped by itself. Slot 4,
// the third break header, gives 6 + 4 - 2 = 8; slot 12, the second break footer, gives 14 + 12 -
// 11 = 15.
int PlvBandSection(int slot) {
  if (slot == PLV_BAND_REPORTHEADER) return PLV_SECT_REPORTHEADER;
  if (slot == PLV_BAND_PAGEHEADER) return PLV_SECT_PAGEHEADER;
  if (slot < PLV_BAND_DETAIL) return PLV_SECT_BREAKHEADER1 + slot - PLV_BAND_BREAKHEADER1;
  if (slot == PLV_BAND_DETAIL) return PLV_SECT_DETAIL;
  if (slot < PLV_BAND_PAGEFOOTER) return PLV_SECT_BREAKFOOTER1 + slot - PLV_BAND_BREAKFOOTER1;
  if (slot == PLV_BAND_PAGEFOOTER) return PLV_SECT_PAGEFOOTER;
  return PLV_SECT_REPORTFOOTER;
}

// A name begins with a letter and goes on with letters, digits and "_".
BOOL PlvIsValidName(const std::string& name) {
  if (name.empty() || (int)name.size() > PLV_MAX_NAME) return FALSE;
  for (size_t i = 0; i < name.size(); i++) {
    BYTE c = (BYTE)name[i];
    // In Windows-1252 the letters with accents lie from 0xC0 up, except 0xD7 and 0xF7, which are
    // the multiplication and division signs.
    bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c != 0xD7 && c != 0xF7);
    if (!letter && (i == 0 || !((c >= '0' && c <= '9') || c == '_'))) return FALSE;
  }
  return TRUE;
}

BOOL PlvReadTemplate(const std::string& text, PlvTemplate* out, std::string* pError) {
  std::string scratch;
  // A caller that does not want the reason may pass null; the Reader still needs a place to write
  // it.
  if (!pError) pError = &scratch;
  // Read into a local template, so *out keeps its old contents when the text is refused.
  PlvTemplate t;
  Reader r(&t, pError);
  if (!r.Read(text)) return FALSE;
  *out = std::move(t);
  return TRUE;
}

std::string PlvWriteTemplate(const PlvTemplate& t) {
  std::string s = std::string(kVersionLine) + "\n";
  char buf[128];
  snprintf(buf, sizeof buf, "PAGE %d %d %d %d %d %d\n", t.page[0], t.page[1], t.page[2], t.page[3],
           t.page[4], t.page[5]);
  s += buf;
  for (const PlvInput& in : t.inputs)
    s += "INPUT " + std::to_string(in.id) + " " + std::to_string(in.type) + " " + Quote(in.name) + "\n";
  for (const PlvVariable& v : t.vars)
    s += "VARIABLE " + std::to_string(v.id) + " " + std::to_string(v.value.type) + " " + Quote(v.name) +
         " " + Quote(ValueText(v.value)) + "\n";
  // Levels are written from 1 up without gaps, as Break demands, and before the bands, which need
  // them.
  for (int i = 0; i < PlvBreakCount(t); i++)
    s += "BREAK " + std::to_string(i + 1) + " " + std::to_string(t.breaks[i]) + "\n";
  for (int slot = 0; slot < PLV_BAND_COUNT; slot++) {
    const PlvBand& b = t.bands[slot];
    if (!b.fPresent) continue;
    for (const BandName& n : kBandNames) {
      int level = slot - n.slot + 1;
      // The range of the level picks the right entry: slot 12 gives level 11 for BREAKHEADER,
      // which is passed over, and level 2 for BREAKFOOTER, which fits.
      if (n.fLevel ? (level >= 1 && level <= PLV_MAX_BREAKS) : slot == n.slot) {
        s += std::string("BAND ") + n.word;
        if (n.fLevel) s += " " + std::to_string(level);
        break;
      }
    }
    s += " " + std::to_string(b.cy) + "\n";
    for (const PlvField& f : b.fields) {
      std::string style;
      if (f.style & PLV_STYLE_BOLD) style += 'B';
      if (f.style & PLV_STYLE_ITALIC) style += 'I';
      if (f.style & PLV_STYLE_UNDERLINE) style += 'U';
      // The dash holds the place of an empty style; without it the line would be one token short
      // and Count would refuse it.
      if (style.empty()) style = "-";
      // The font and the text go through Quote outside buf, so their length does not matter to its
      // 128 bytes. An alignment above 2 is written as LEFT, which keeps the index inside the
      // table.
      snprintf(buf, sizeof buf, "FIELD %d %d %d %s ", f.x, f.y, f.cx, kAligns[f.align <= 2 ? f.align : 0]);
      s += buf + Quote(f.face) + " " + std::to_string(f.points) + " " + style + " " + kSources[f.kind] +
           " " + std::to_string(f.ref) + " " + Quote(f.text) + "\n";
    }
  }
  return s + "END\n";
}
