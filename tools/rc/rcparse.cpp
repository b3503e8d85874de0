// fdxrc's statements: STRINGTABLE, MENU, ACCELERATORS, DIALOG, BITMAP, ICON, CURSOR, RCDATA and
// custom types, each turned into the Windows 3.x binary form of its resource: string blocks of
// 16 length-prefixed strings, menu templates (flag words, MF_END on the last item of a level),
// 16-bit dialog templates, accelerator entries of 5 bytes, bitmaps without their file header,
// icon and cursor groups with their images, raw data. Fills an RcBundleDef for rcbundle.cpp.
#include "tools/rc/rc.h"
#define FDX_RC_INVOKED 1
#include "tools/rc/rcstyles.h"

#include <strings.h>

#include <cctype>
#include <cstdio>

// Memory options of a resource, as Win16 keeps them.
enum : WORD { rmMoveable = 0x0010, rmPure = 0x0020, rmPreload = 0x0040, rmDiscardable = 0x1000 };
// Comes to 0x1030. ParseMemOptions changes it word by word, and string blocks keep it as it is.
static const WORD kDefaultMemFlags = rmMoveable | rmPure | rmDiscardable;

// Keywords match in either case, but only as bare words: a quoted "BEGIN" remains a string.
static bool IsKw(const RcToken& t, const char* kw) {
  return t.kind == rtIdent && strcasecmp(t.text.c_str(), kw) == 0;
}
static bool IsP(const RcToken& t, const char* p) { return t.kind == rtPunct && t.text == p; }
static bool IsBegin(const RcToken& t) { return IsKw(t, "BEGIN") || IsP(t, "{"); }
static bool IsEnd(const RcToken& t) { return IsKw(t, "END") || IsP(t, "}"); }

static std::string Describe(const RcToken& t) {
  if (t.kind == rtEnd) return "the end of the file";
  if (t.kind == rtString) return "\"" + t.text + "\"";
  return "'" + t.text + "'";
}

static void Expect(RcLexer& lx, const char* p) {
  RcToken t = RcNext(lx);
  if (!IsP(t, p)) RcFailAt(t, std::string("expected '") + p + "', found " + Describe(t));
}

static bool Accept(RcLexer& lx, const char* p) {
  if (!IsP(RcPeek(lx), p)) return false;
  RcNext(lx);
  return true;
}

static void ExpectBegin(RcLexer& lx) {
  RcToken t = RcNext(lx);
  if (!IsBegin(t)) RcFailAt(t, "expected BEGIN, found " + Describe(t));
}

// True at END; fails at the end of the input, where END is missing.
static bool AtEnd(RcLexer& lx) {
  const RcToken& t = RcPeek(lx);
  if (t.kind == rtEnd) RcFailAt(t, "missing END");
  if (!IsEnd(t)) return false;
  // The END is consumed, so callers go straight on after a true result.
  RcNext(lx);
  return true;
}

static std::string ExpectString(RcLexer& lx, const char* what) {
  RcToken t = RcNext(lx);
  if (t.kind != rtString) RcFailAt(t, std::string("expected ") + what + " in quotes, found " + Describe(t));
  return RcStringValue(t);
}

static int64_t ExpectRange(RcLexer& lx, const char* what, int64_t lo, int64_t hi) {
  // A copy of the first token, because parsing consumes it and the message should point at the
  // start of the expression. The range is checked on the full value, before callers cut it down to
  // a WORD.
  RcToken at = RcPeek(lx);
  RcValue v = RcParseExpr(lx);
  if (v.v < lo || v.v > hi) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "%s %lld is out of range (%lld to %lld)", what, (long long)v.v,
                  (long long)lo, (long long)hi);
    RcFailAt(at, buf);
  }
  return v.v;
}

// Both signed and unsigned forms are accepted and share their bits: -1 and 65535 are both stored
// as 0xFFFF.
static WORD ExpectId(RcLexer& lx) { return (WORD)ExpectRange(lx, "id", -32768, 65535); }
static WORD ExpectCoord(RcLexer& lx) { return (WORD)ExpectRange(lx, "coordinate", -32768, 65535); }

// Two coordinates "a, b" (a position or a size).
static void ExpectCoords(RcLexer& lx, WORD& a, WORD& b) {
  a = ExpectCoord(lx);
  Expect(lx, ",");
  b = ExpectCoord(lx);
}

static void Put8(std::vector<BYTE>& v, BYTE b) { v.push_back(b); }
// Low byte first, as the formats need: 0x1234 is written as 34 12.
static void Put16(std::vector<BYTE>& v, WORD w) {
  v.push_back((BYTE)w);
  v.push_back((BYTE)(w >> 8));
}
static void Put32(std::vector<BYTE>& v, DWORD d) {
  Put16(v, (WORD)d);
  Put16(v, (WORD)(d >> 16));
}
static void PutSz(std::vector<BYTE>& v, const std::string& s) {
  v.insert(v.end(), s.begin(), s.end());
  v.push_back(0);
}

// "#12" means the number 12, and "#0" fails. Other names are stored in upper case, so that Main
// and MAIN are one name in RcCheckDuplicates.
static RcName NameFromString(const RcToken& at, const std::string& s) {
  RcName n;
  if (s.empty()) RcFailAt(at, "a name must not be empty");
  if (s[0] == '#' && s.size() > 1 && s.find_first_not_of("0123456789", 1) == std::string::npos) {
    long v = std::strtol(s.c_str() + 1, nullptr, 10);
    if (v < 1 || v > 65535) RcFailAt(at, "resource number out of range (1 to 65535)");
    n.wId = (WORD)v;
    return n;
  }
  n.fOrdinal = false;
  n.sz = RcUpper(s);
  return n;
}

// A resource name or type: a number (or #defined name), a bare name, or a quoted name.
static RcName ParseName(RcLexer& lx, const char* what) {
  RcToken t = RcPeek(lx);
  if (t.kind == rtString) {
    RcNext(lx);
    return NameFromString(t, RcStringValue(t));
  }
  // RcPeek has already replaced #defined names, so a word that arrives here stands for itself. NOT
  // is left out because it starts an expression.
  if (t.kind == rtIdent && !IsKw(t, "NOT")) {
    RcNext(lx);
    return NameFromString(t, t.text);
  }
  if (t.kind == rtEnd) RcFailAt(t, std::string("expected ") + what);
  RcName n;
  n.wId = (WORD)ExpectRange(lx, what, 1, 65535);
  return n;
}

// Words apply in order, so a later one overrides an earlier one. From the default 0x1030, FIXED
// clears moveable and discardable and leaves 0x0020; a following PRELOAD gives 0x0060. DISCARDABLE
// also sets moveable.
static WORD ParseMemOptions(RcLexer& lx, WORD flags) {
  for (;;) {
    const RcToken& t = RcPeek(lx);
    if (IsKw(t, "MOVEABLE")) flags |= rmMoveable;
    else if (IsKw(t, "FIXED")) flags &= (WORD)~(rmMoveable | rmDiscardable);
    else if (IsKw(t, "PURE")) flags |= rmPure;
    else if (IsKw(t, "IMPURE")) flags &= (WORD)~rmPure;
    else if (IsKw(t, "PRELOAD")) flags |= rmPreload;
    else if (IsKw(t, "LOADONCALL")) flags &= (WORD)~rmPreload;
    else if (IsKw(t, "DISCARDABLE")) flags |= rmDiscardable | rmMoveable;
    else if (IsKw(t, "NONDISCARDABLE")) flags &= (WORD)~rmDiscardable;
    else if (IsKw(t, "SHARED") || IsKw(t, "NONSHARED")) {}
    else return flags;
    RcNext(lx);
  }
}

// A style: terms joined by '|'; "NOT term" removes the term's bits from the defaults.
static void ParseStyle(RcLexer& lx, DWORD& set, DWORD& clear) {
  // The minimum precedence 4 leaves '|' (3) to this loop, so a NOT covers one term only. "3 | NOT
  // 1" gives set 3 and clear 1. Callers apply clear last, so a removed bit stays removed wherever
  // its NOT stands in the list.
  set = clear = 0;
  do {
    if (IsKw(RcPeek(lx), "NOT")) {
      RcNext(lx);
      clear |= (DWORD)RcParseExpr(lx, 4).v;
    } else {
      set |= (DWORD)RcParseExpr(lx, 4).v;
    }
  } while (Accept(lx, "|"));
}

static void ParseStringTable(RcLexer& lx, RcBundleDef& b) {
  // The options are read but not kept; string blocks get the default flags.
  ParseMemOptions(lx, kDefaultMemFlags);
  ExpectBegin(lx);
  while (!AtEnd(lx)) {
    RcToken at = RcPeek(lx);
    WORD id = (WORD)ExpectRange(lx, "string id", 0, 65535);
    Accept(lx, ",");
    RcToken st = RcPeek(lx);
    std::string s = ExpectString(lx, "a string");
    // The limit comes from the single length byte in front of each string in a block. It applies
    // to the decoded string, not to its source text.
    if (s.size() > 255) RcFailAt(st, "string longer than 255 characters");
    auto prev = b.stringAt.find(id);
    if (prev != b.stringAt.end())
      RcFailAt(at, "duplicate string id " + std::to_string(id) + " (first at " + prev->second.first +
                       ":" + std::to_string(prev->second.second) + ")");
    // Strings are only collected here, because one block of 16 ids may draw on several tables.
    // RcFinishStrings makes the resources after the whole source is parsed.
    b.strings[id] = s;
    b.stringAt[id] = {at.file, at.line};
  }
}

// Commas between options may be left out, so "GRAYED CHECKED" and ", GRAYED, CHECKED" give the
// same flags. A comma with no option after it is an error.
static WORD ParseMenuOptions(RcLexer& lx) {
  static const struct { const char* kw; WORD flag; } kOptions[] = {
    {"GRAYED", MF_GRAYED}, {"INACTIVE", MF_DISABLED}, {"CHECKED", MF_CHECKED},
    {"MENUBREAK", MF_MENUBREAK}, {"MENUBARBREAK", MF_MENUBARBREAK}, {"HELP", MF_HELP}};
  WORD flags = 0;
  for (;;) {
    bool comma = Accept(lx, ",");
    const RcToken& t = RcPeek(lx);
    bool found = false;
    for (const auto& o : kOptions)
      if (IsKw(t, o.kw)) {
        flags |= o.flag;
        found = true;
      }
    if (!found) {
      if (comma) RcFailAt(t, "expected a menu option, found " + Describe(t));
      return flags;
    }
    RcNext(lx);
  }
}

static void ParseMenuItems(RcLexer& lx, std::vector<BYTE>& out, int depth) {
  if (depth > 8) RcFailAt(RcPeek(lx), "menu nested too deeply");
  ExpectBegin(lx);
  // Offset of the flag word of this level's latest item, or SIZE_MAX while there is none. An
  // offset stays good while the vector grows; a pointer would not.
  size_t last = SIZE_MAX;
  for (;;) {
    RcToken t = RcPeek(lx);
    if (AtEnd(lx)) {
      if (last == SIZE_MAX) RcFailAt(t, depth ? "empty POPUP" : "empty MENU");
      break;
    }
    RcNext(lx);
    last = out.size();
    if (IsKw(t, "MENUITEM")) {
      if (IsKw(RcPeek(lx), "SEPARATOR")) {
        RcNext(lx);
        Put16(out, MF_SEPARATOR);
        Put16(out, 0);
        PutSz(out, "");
        continue;
      }
      std::string text = ExpectString(lx, "the item's text");
      Expect(lx, ",");
      WORD id = ExpectId(lx);
      WORD flags = ParseMenuOptions(lx);
      Put16(out, flags);
      Put16(out, id);
      PutSz(out, text);
    } else if (IsKw(t, "POPUP")) {
      std::string text = ExpectString(lx, "the popup's text");
      WORD flags = ParseMenuOptions(lx);
      // A popup has no id word: its flags and text are followed directly by the items of its own
      // level.
      Put16(out, flags | MF_POPUP);
      PutSz(out, text);
      ParseMenuItems(lx, out, depth + 1);
    } else {
      RcFailAt(t, "expected MENUITEM or POPUP, found " + Describe(t));
    }
  }
  // Set only when the level is complete, since the last item is not known earlier and nested
  // popups add their bytes after their parent's flag word. Put16 writes the low byte first, and
  // MF_END lies in that byte.
  out[last] |= MF_END;
}

static void ParseMenu(RcLexer& lx, std::vector<BYTE>& out) {
  Put16(out, 0);  // version
  Put16(out, 0);  // header size
  ParseMenuItems(lx, out, 0);
}

static void ParseAccelerators(RcLexer& lx, std::vector<BYTE>& out) {
  ExpectBegin(lx);
  while (!AtEnd(lx)) {
    RcToken at = RcPeek(lx);
    std::string key;
    WORD code = 0;
    if (at.kind == rtString) {
      RcNext(lx);
      key = RcStringValue(at);
      if (key.empty() || key.size() > 2 || (key.size() == 2 && key[0] != '^'))
        RcFailAt(at, "an accelerator key is one character, or ^ and a letter");
    } else {
      code = (WORD)ExpectRange(lx, "key", 0, 65535);
    }
    Expect(lx, ",");
    WORD cmd = ExpectId(lx);
    BYTE flags = 0;
    // Options are read before the key is turned into a code, because VIRTKEY changes what the key
    // means.
    while (Accept(lx, ",")) {
      RcToken o = RcNext(lx);
      if (IsKw(o, "VIRTKEY")) flags |= FVIRTKEY;
      else if (IsKw(o, "ASCII")) flags &= (BYTE)~FVIRTKEY;
      else if (IsKw(o, "NOINVERT")) flags |= FNOINVERT;
      else if (IsKw(o, "ALT")) flags |= FALT;
      else if (IsKw(o, "SHIFT")) flags |= FSHIFT;
      else if (IsKw(o, "CONTROL")) flags |= FCONTROL;
      else RcFailAt(o, "expected an accelerator option, found " + Describe(o));
    }
    if (!key.empty()) {
      BYTE c = (BYTE)key.back();
      if (key.size() == 2) {
        if (flags & FVIRTKEY) RcFailAt(at, "a ^ key cannot be VIRTKEY");
        c = (BYTE)std::toupper(c);
        if (c < '@' || c > '_') RcFailAt(at, "^ must be followed by a letter");
        // "^C" gives 67 - 64 = 3, and "^c" the same after toupper. The allowed range from @ to _
        // yields the control codes 0 to 31.
        code = (WORD)(c - '@');
      } else {
        // A virtual key for a letter is its capital, so "a" with VIRTKEY gives 65; without it the
        // code stays 97.
        code = (flags & FVIRTKEY) ? (WORD)std::toupper(c) : c;
      }
    }
    Put8(out, flags);
    Put16(out, code);
    Put16(out, cmd);
  }
  if (out.empty()) RcFailAt(RcPeek(lx), "empty ACCELERATORS table");
  // Marks the last entry of the table in its flag byte. Entries are 5 bytes, so with two of them
  // the size is 10 and the byte is at 5. This needs a vector that holds nothing but entries.
  out[out.size() - 5] |= 0x80;
}

// Predefined control classes, written as one byte in a dialog item.
static int PredefinedClass(const std::string& name) {
  // The order matters: the position gives the class byte, from 0x80 for BUTTON to 0x85 for
  // COMBOBOX. A result of 0 means that the name has to be written as text.
  static const char* const kClasses[] = {"BUTTON", "EDIT", "STATIC", "LISTBOX", "SCROLLBAR", "COMBOBOX"};
  for (int i = 0; i < 6; i++)
    if (strcasecmp(name.c_str(), kClasses[i]) == 0) return 0x80 + i;
  return 0;
}

// What a short statement such as LTEXT implies and a CONTROL statement spells out.
struct ControlForm {
  const char* kw;
  BYTE bClass;
  DWORD dwStyle;     // default style, besides WS_CHILD | WS_VISIBLE
  bool fText;        // the statement starts with the control's text
};

static const ControlForm kControlForms[] = {
  {"LTEXT", 0x82, SS_LEFT | WS_GROUP, true},
  {"RTEXT", 0x82, SS_RIGHT | WS_GROUP, true},
  {"CTEXT", 0x82, SS_CENTER | WS_GROUP, true},
  {"PUSHBUTTON", 0x80, BS_PUSHBUTTON | WS_TABSTOP, true},
  {"DEFPUSHBUTTON", 0x80, BS_DEFPUSHBUTTON | WS_TABSTOP, true},
  {"CHECKBOX", 0x80, BS_CHECKBOX | WS_TABSTOP, true},
  {"RADIOBUTTON", 0x80, BS_RADIOBUTTON | WS_TABSTOP, true},
  {"GROUPBOX", 0x80, BS_GROUPBOX, true},
  {"EDITTEXT", 0x81, ES_LEFT | WS_BORDER | WS_TABSTOP, false},
  {"LISTBOX", 0x83, LBS_NOTIFY | WS_BORDER | WS_VSCROLL, false},
  {"COMBOBOX", 0x85, CBS_SIMPLE | WS_TABSTOP, false},
  {"SCROLLBAR", 0x84, SBS_HORZ, false},
  {"ICON", 0x82, SS_ICON, true},
};

// A control's text: a string, a number (written as 0xFF and the number), or a bare name.
static void ParseControlText(RcLexer& lx, std::vector<BYTE>& text) {
  RcToken t = RcPeek(lx);
  if (t.kind == rtString) {
    RcNext(lx);
    PutSz(text, RcStringValue(t));
  } else if (t.kind == rtIdent && !IsKw(t, "NOT")) {
    RcNext(lx);
    PutSz(text, t.text);
  } else {
    WORD n = (WORD)ExpectRange(lx, "text number", 0, 65535);
    Put8(text, 0xFF);
    Put16(text, n);
  }
}

static void ParseControl(RcLexer& lx, const RcToken& kw, std::vector<BYTE>& items) {
  // Class and text are built apart because the source names the text first, while the item holds
  // position, size, id and style before the class, and the text after it.
  std::vector<BYTE> cls, text;
  DWORD style = WS_CHILD | WS_VISIBLE, set = 0, clear = 0;
  WORD id, x, y, cx = 0, cy = 0;
  if (IsKw(kw, "CONTROL")) {
    ParseControlText(lx, text);
    Expect(lx, ",");
    id = ExpectId(lx);
    Expect(lx, ",");
    RcToken c = RcPeek(lx);
    std::string name;
    if (c.kind == rtString) {
      RcNext(lx);
      name = RcStringValue(c);
    } else if (c.kind == rtIdent) {
      RcNext(lx);
      name = c.text;
    } else {
      int64_t n = ExpectRange(lx, "class number", 0x80, 0x85);
      // Wrapped in a one-character string so that a class given by number takes the same path as a
      // named one.
      name = std::string(1, (char)n);
    }
    if (name.empty()) RcFailAt(c, "a control class must not be empty");
    // In the template a first byte of 0x80 or more means a predefined class. That is why a longer
    // name starting with such a byte is refused below.
    int pre = name.size() == 1 && (BYTE)name[0] >= 0x80 ? (BYTE)name[0] : PredefinedClass(name);
    if (pre) Put8(cls, (BYTE)pre);
    else if ((BYTE)name[0] >= 0x80) RcFailAt(c, "a class name must not start with a character above 0x7F");
    else PutSz(cls, name);
    Expect(lx, ",");
    ParseStyle(lx, set, clear);
    Expect(lx, ",");
    ExpectCoords(lx, x, y);
    Expect(lx, ",");
    ExpectCoords(lx, cx, cy);
  } else {
    const ControlForm* form = nullptr;
    for (const ControlForm& f : kControlForms)
      if (IsKw(kw, f.kw)) form = &f;
    if (!form) RcFailAt(kw, "expected a control statement, found " + Describe(kw));
    style |= form->dwStyle;
    Put8(cls, form->bClass);
    bool icon = IsKw(kw, "ICON");
    if (form->fText) {
      ParseControlText(lx, text);
      Expect(lx, ",");
    } else {
      PutSz(text, "");
    }
    id = ExpectId(lx);
    Expect(lx, ",");
    ExpectCoords(lx, x, y);
    // Only ICON may leave out its size, which then stays 0 by 0, and in that case no style can
    // follow. For ICON the comma is consumed by Accept; for the other statements the next line
    // demands it.
    if (!icon || Accept(lx, ",")) {
      if (!icon) Expect(lx, ",");
      ExpectCoords(lx, cx, cy);
      if (Accept(lx, ",")) ParseStyle(lx, set, clear);
    }
  }
  // A combo box's kind is a two-bit field: a kind given in the statement replaces the default
  // simple kind instead of being or-ed into it (simple | drop-down would read as a drop-down list).
  if (cls.size() == 1 && cls[0] == 0x85 && !IsKw(kw, "CONTROL") && (set & 3)) style &= ~(DWORD)3;
  // Defaults and given bits are joined first and NOT bits removed last, so NOT WS_VISIBLE takes
  // away a bit that the statement never named.
  style = (style | set) & ~clear;
  Put16(items, x);
  Put16(items, y);
  Put16(items, cx);
  Put16(items, cy);
  Put16(items, id);
  Put32(items, style);
  items.insert(items.end(), cls.begin(), cls.end());
  items.insert(items.end(), text.begin(), text.end());
  Put8(items, 0);  // no creation data
}

static void ParseDialog(RcLexer& lx, std::vector<BYTE>& out) {
  WORD x, y, cx, cy;
  ExpectCoords(lx, x, y);
  Expect(lx, ",");
  ExpectCoords(lx, cx, cy);
  bool fStyle = false, fCaption = false, fFont = false;
  DWORD style = 0;
  RcToken styleAt;
  std::string caption, cls, face;
  WORD points = 0;
  // Holds the menu field ready to write: a single zero byte for no menu, 0xFF and a number, or a
  // name with its terminator.
  std::vector<BYTE> menu;
  Put8(menu, 0);
  for (;;) {
    RcToken t = RcPeek(lx);
    // BEGIN stays in the queue for ExpectBegin. The statements before it may come in varying
    // order, so they are stored here and written in the template's order later.
    if (IsBegin(t)) break;
    RcNext(lx);
    if (IsKw(t, "STYLE")) {
      DWORD set, clear;
      styleAt = t;
      ParseStyle(lx, set, clear);
      // No defaults are mixed in: a STYLE statement replaces the default style below, and a second
      // STYLE replaces the first.
      style = set & ~clear;
      fStyle = true;
    } else if (IsKw(t, "CAPTION")) {
      caption = ExpectString(lx, "the caption");
      fCaption = true;
    } else if (IsKw(t, "CLASS")) {
      RcToken c = RcNext(lx);
      if (c.kind == rtString) cls = RcStringValue(c);
      else if (c.kind == rtIdent) cls = c.text;
      else RcFailAt(c, "expected a class name, found " + Describe(c));
    } else if (IsKw(t, "FONT")) {
      points = (WORD)ExpectRange(lx, "point size", 0, 65535);
      Expect(lx, ",");
      face = ExpectString(lx, "the font's face name");
      fFont = true;
    } else if (IsKw(t, "MENU")) {
      RcName m = ParseName(lx, "menu name");
      menu.clear();
      if (m.fOrdinal) {
        Put8(menu, 0xFF);
        Put16(menu, m.wId);
      } else {
        PutSz(menu, m.sz);
      }
    } else {
      RcFailAt(t, "expected BEGIN or a dialog statement, found " + Describe(t));
    }
  }
  if (!fStyle) style = WS_POPUP | WS_BORDER | WS_SYSMENU;
  if (fCaption) style |= WS_CAPTION;
  // The flag tells a reader of the template that a point size and a face name follow the caption.
  // Flag and data must agree, so FONT sets it, and a style that has it without FONT is an error.
  if (fFont) style |= DS_SETFONT;
  else if (style & DS_SETFONT) RcFailAt(styleAt, "DS_SETFONT needs a FONT statement");

  ExpectBegin(lx);
  // Collected apart from the header, because the header holds the number of controls, known only
  // at END. That number is one byte, hence the limit of 255.
  std::vector<BYTE> items;
  int count = 0;
  while (!AtEnd(lx)) {
    RcToken kw = RcNext(lx);
    if (++count > 255) RcFailAt(kw, "a dialog holds at most 255 controls");
    ParseControl(lx, kw, items);
  }
  Put32(out, style);
  Put8(out, (BYTE)count);
  Put16(out, x);
  Put16(out, y);
  Put16(out, cx);
  Put16(out, cy);
  out.insert(out.end(), menu.begin(), menu.end());
  PutSz(out, cls);
  PutSz(out, caption);
  if (fFont) {
    Put16(out, points);
    PutSz(out, face);
  }
  out.insert(out.end(), items.begin(), items.end());
}

// Inline data of RCDATA and custom types: numbers as words (as longs with an L suffix) and
// strings as their bytes, without a terminator.
static void ParseInlineData(RcLexer& lx, std::vector<BYTE>& out) {
  ExpectBegin(lx);
  if (AtEnd(lx)) return;
  // Commas stand only between values. The list 1, 2L, "ab" becomes 01 00, 02 00 00 00, 61 62. One
  // operand with an L suffix makes its whole expression a long.
  for (;;) {
    RcToken t = RcPeek(lx);
    if (t.kind == rtString) {
      RcNext(lx);
      std::string s = RcStringValue(t);
      out.insert(out.end(), s.begin(), s.end());
    } else {
      RcValue v = RcParseExpr(lx);
      if (v.fLong) {
        Put32(out, (DWORD)v.v);
      } else {
        if (v.v < -32768 || v.v > 65535) RcFailAt(t, "value does not fit in a word (an L suffix makes it a long)");
        Put16(out, (WORD)v.v);
      }
    }
    if (AtEnd(lx)) return;
    Expect(lx, ",");
  }
}

static std::string ReadResourceFile(RcLexer& lx, const RcToken& at, const std::string& name) {
  // The search starts in the directory of the file that holds the statement, which for an included
  // script may differ from the main one's. The file found is added to the dependencies.
  std::string found = RcFindFile(lx, name, RcDirOf(at.file));
  std::string content;
  if (found.empty() || !RcReadFile(found, content)) RcFailAt(at, "cannot open file '" + name + "'");
  lx.deps.insert(found);
  return content;
}

// The caller must make sure that off + 1 lies inside the string. BYTE casts keep bytes above 0x7F
// from being sign-extended.
static WORD Word(const std::string& s, size_t off) {
  return (WORD)((BYTE)s[off] | ((BYTE)s[off + 1] << 8));
}
static DWORD Dword(const std::string& s, size_t off) {
  return (DWORD)Word(s, off) | ((DWORD)Word(s, off + 2) << 16);
}

// An .ico or .cur file becomes one image resource per entry and the group that lists them.
static void AddIconGroup(RcBundleDef& b, RcResource& group, const RcToken& at, const std::string& name,
                         const std::string& file, bool cursor) {
  WORD kind = cursor ? 2 : 1;
  const char* what = cursor ? "not a cursor file" : "not an icon file";
  if (file.size() < 6 || Word(file, 0) != 0 || Word(file, 2) != kind || Word(file, 4) == 0)
    RcFailAt(at, std::string(what) + " '" + name + "'");
  WORD count = Word(file, 4);
  // The directory has 16 bytes per image after a 6-byte header, so two images need at least 38
  // bytes. From here on the entries can be read without further length tests.
  if (6 + 16 * (size_t)count > file.size()) RcFailAt(at, std::string(what) + " '" + name + "'");
  Put16(group.data, 0);
  Put16(group.data, kind);
  Put16(group.data, count);
  for (WORD i = 0; i < count; i++) {
    size_t e = 6 + 16 * (size_t)i;
    DWORD size = Dword(file, e + 8), off = Dword(file, e + 12);
    // Comparing size with what remains after off avoids the sum of both, which could wrap in 32
    // bits. The minimum of 16 covers the planes and bits words read at offsets 12 and 14.
    if (size < 16 || off > file.size() || size > file.size() - off)
      RcFailAt(at, "damaged image directory in '" + name + "'");
    std::string image = file.substr(off, size);
    WORD planes = Word(image, 12), bits = Word(image, 14);
    // The counter lives in the bundle, so image ids run on across groups and do not clash. It
    // reads 0 after wrapping past 65535.
    WORD& next = cursor ? b.nextCursorId : b.nextIconId;
    if (next == 0) RcFailAt(at, "too many icon or cursor images");
    RcResource img;
    img.type.wId = cursor ? rcCursor : rcIcon;
    img.name.wId = next++;
    img.wMemFlags = group.wMemFlags;
    img.file = group.file;
    img.line = group.line;
    if (cursor) {
      // A cursor image starts with its hot spot, two words, which is why the group lists its size
      // as size + 4. Width and height are words here: a 32 by 32 cursor is listed as 32 and 64.
      Put16(img.data, Word(file, e + 4));  // hot spot
      Put16(img.data, Word(file, e + 6));
      Put16(group.data, (BYTE)file[e]);
      Put16(group.data, (WORD)((BYTE)file[e + 1] * 2));  // image and mask
      Put16(group.data, planes);
      Put16(group.data, bits);
      Put32(group.data, size + 4);
    } else {
      Put8(group.data, (BYTE)file[e]);
      Put8(group.data, (BYTE)file[e + 1]);
      Put8(group.data, (BYTE)file[e + 2]);
      Put8(group.data, 0);
      // Planes and bits come from the directory entry, or from the image's own header where the
      // entry has 0.
      Put16(group.data, Word(file, e + 4) ? Word(file, e + 4) : planes);
      Put16(group.data, Word(file, e + 6) ? Word(file, e + 6) : bits);
      Put32(group.data, size);
    }
    Put16(group.data, img.name.wId);
    img.data.insert(img.data.end(), image.begin(), image.end());
    // The images go into the bundle here, ahead of their group, which RcParseSource adds after
    // this call returns.
    b.res.push_back(img);
  }
}

void RcParseSource(RcLexer& lx, RcBundleDef& b) {
  for (;;) {
    RcToken t = RcPeek(lx);
    if (t.kind == rtEnd) {
      RcNext(lx);
      return;
    }
    // Tested before a name is read, because a string table has none: its strings carry the ids.
    if (IsKw(t, "STRINGTABLE")) {
      RcNext(lx);
      ParseStringTable(lx, b);
      continue;
    }
    RcResource r;
    r.file = t.file;
    r.line = t.line;
    r.name = ParseName(lx, "a resource name or id");
    RcToken kw = RcPeek(lx);
    if (kw.kind == rtEnd) RcFailAt(kw, "expected a resource type");
    // Without this test ParseName would take these words for custom types and store their contents
    // as raw data.
    static const char* const kUnsupported[] = {"MENUEX", "DIALOGEX", "FONT", "FONTDIR", "VERSIONINFO",
                                               "MESSAGETABLE", "STRINGTABLE"};
    for (const char* u : kUnsupported)
      if (IsKw(kw, u)) RcFailAt(kw, std::string(u) + " is not supported here");
    static const struct { const char* kw; WORD type; } kTypes[] = {
      {"MENU", rcMenu}, {"DIALOG", rcDialog}, {"ACCELERATORS", rcAccelerator}, {"BITMAP", rcBitmap},
      {"ICON", rcGroupIcon}, {"CURSOR", rcGroupCursor}, {"RCDATA", rcData}};
    // Stays 0 for a type outside the table, including one given by number. Such a resource takes
    // the default branch below, as RCDATA does.
    WORD type = 0;
    for (const auto& k : kTypes)
      if (IsKw(kw, k.kw)) type = k.type;
    if (type) {
      RcNext(lx);
      r.type.wId = type;
    } else {
      r.type = ParseName(lx, "a resource type");
    }
    r.wMemFlags = ParseMemOptions(lx, kDefaultMemFlags);
    switch (type) {
      case rcMenu: ParseMenu(lx, r.data); break;
      case rcDialog: ParseDialog(lx, r.data); break;
      case rcAccelerator: ParseAccelerators(lx, r.data); break;
      case rcBitmap: {
        RcToken at = RcPeek(lx);
        std::string name = RcTakeFileName(lx);
        std::string file = ReadResourceFile(lx, at, name);
        // 14 bytes of file header plus 12, the size of the smallest bitmap header. Only what
        // follows the first 14 bytes is kept.
        if (file.size() < 14 + 12 || file[0] != 'B' || file[1] != 'M')
          RcFailAt(at, "not a bitmap file '" + name + "'");
        r.data.assign(file.begin() + 14, file.end());
        break;
      }
      case rcGroupIcon:
      case rcGroupCursor: {
        RcToken at = RcPeek(lx);
        std::string name = RcTakeFileName(lx);
        std::string file = ReadResourceFile(lx, at, name);
        AddIconGroup(b, r, at, name, file, type == rcGroupCursor);
        break;
      }
      default: {
        RcToken at = RcPeek(lx);
        if (IsBegin(at)) {
          ParseInlineData(lx, r.data);
        } else {
          std::string name = RcTakeFileName(lx);
          std::string file = ReadResourceFile(lx, at, name);
          r.data.assign(file.begin(), file.end());
        }
        break;
      }
    }
    b.res.push_back(r);
  }
}

void RcFinishStrings(RcBundleDef& b) {
  std::map<WORD, RcResource> blocks;
  for (const auto& [id, s] : b.strings) {
    // Id 37 gives 37 >> 4 = 2, so block 3, which holds ids 32 to 47 with 37 in slot 5.
    WORD block = (WORD)((id >> 4) + 1);
    RcResource& r = blocks[block];
    // The first id met in a block writes all 16 slots, an absent string as a zero length byte. The
    // data then has at least 16 bytes, so the block's other ids find it filled and skip this part.
    if (r.data.empty()) {
      r.type.wId = rcString;
      r.name.wId = block;
      r.wMemFlags = kDefaultMemFlags;
      r.file = b.stringAt[id].first;
      r.line = b.stringAt[id].second;
      for (WORD i = 0; i < 16; i++) {
        auto it = b.strings.find((WORD)(((block - 1) << 4) + i));
        const std::string* text = it == b.strings.end() ? nullptr : &it->second;
        Put8(r.data, text ? (BYTE)text->size() : 0);
        if (text) r.data.insert(r.data.end(), text->begin(), text->end());
      }
    }
  }
  for (auto& [block, r] : blocks) b.res.push_back(r);
}

static std::string NameText(const RcName& n) {
  return n.fOrdinal ? std::to_string(n.wId) : n.sz;
}

// String blocks take part only if RcFinishStrings has already run.
void RcCheckDuplicates(const RcBundleDef& b) {
  std::map<std::string, const RcResource*> seen;
  for (const RcResource& r : b.res) {
    // The # keeps the number 5 apart from the name "5", and the line break parts type from name:
    // type 5 named MAIN gives "#5", a line break and "MAIN".
    std::string key = (r.type.fOrdinal ? "#" + std::to_string(r.type.wId) : r.type.sz) + "\n" +
                      (r.name.fOrdinal ? "#" + std::to_string(r.name.wId) : r.name.sz);
    auto it = seen.find(key);
    if (it != seen.end())
      RcFail(r.file, r.line, "duplicate resource " + NameText(r.name) + " of type " + NameText(r.type) +
                                 " (first at " + it->second->file + ":" + std::to_string(it->second->line) + ")");
    // Pointers into b.res stay good because the bundle is not changed during the check.
    seen[key] = &r;
  }
}
