// Text outlines, reading: lines (file or clipboard source), the form chosen by the first line,
// the level of each line, the version check, attribute lines and ".winattr" blocks, item types
// found by name through a sorted name index, conversion of old names, continuation lines of
// multi-line values, ".data" blocks (RESOURCE images checked by CRC-32), large Remark subtrees
// moved into heaps of their own, class inheritance once Global Declarations is read, and the
// "Line %lu:..." errors. Owns the reader state and the name indexes. Called by the file
// commands, the clipboard paste and the conversion of older files.
#include "appfile/textread.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

#include "appfile/convert.h"
#include "appfile/crc32.h"
#include "appfile/textwrite.h"
#include "outline/attr.h"
#include "outline/classstore.h"
#include "outline/doc.h"
#include "outline/itype.h"
#include "outline/inherit.h"
#include "outline/tree.h"
#include "platform/win/kernel/resource.h"
#include "shell/msgbox.h"

namespace {

constexpr int kLevels = 100;
constexpr DWORD kDataStart = 4096;         // the data-block buffer to start with
constexpr DWORD kDataGrow = 16384;
constexpr DWORD kDataCap = 0x1000000;      // RESOURCE images; other tags stay below 0xFFFF
constexpr DWORD kSplitBytes = 4000;        // a closed Remark subtree above this gets a heap of its own

AppTextErrorBoxFn g_errorBox = nullptr;
const AppFileProgress* g_progress = nullptr;

struct ErrorText {
  WORD id;
  const char* text;
};
const ErrorText kErrorTexts[] = {
    {APPTEXT_ERR_NOT_ALLOWED, "This item type is not allowed here."},
    {APPTEXT_ERR_BAD_VALUE, "This item value is not allowed here."},
    {APPTEXT_ERR_VERSION, "Incorrect outline file version."},
    {APPTEXT_ERR_NOT_APP, "Invalid application file specified."},
    {APPTEXT_ERR_NO_ITEM, "Not enough memory to create outline item."},
    {APPTEXT_ERR_NO_MEMORY, "Not enough memory to read outline."},
    {APPTEXT_ERR_INVALID_LINE, "Input line is invalid."},
    {APPTEXT_ERR_TOO_LONG, "Outline item is too long."},
    {APPTEXT_ERR_INDENT, "Outline is not indented correctly."},
};

// The text of a message: the string table's, else the reader's own copy.
std::string MessageText(WORD id) {
  char buf[256];
  if (LoadString(0, id, buf, sizeof buf) > 0) return buf;
  for (const ErrorText& e : kErrorTexts)
    if (e.id == id) return e.text;
  snprintf(buf, sizeof buf, "Error ID %u!", (unsigned)id);
  return buf;
}

int ShowBox(HWND owner, WORD id, const std::string& text, UINT style) {
  if (g_errorBox) return g_errorBox(owner, id, text.c_str(), style);
  return MsgBoxText(owner, text.c_str(), MsgProductName(), style);
}

// The sorted name indexes: type numbers 1-426 by name, case-sensitively and ignoring case.
const std::vector<WORD>& NameIndex(bool exact) {
  static std::vector<WORD> index[2];
  std::vector<WORD>& v = index[exact ? 1 : 0];
  if (v.empty()) {
    for (WORD t = 1; t <= ITYP_MAX_TYPE; t++)
      if (ItypTypeNameLength(t)) v.push_back(t);
    std::stable_sort(v.begin(), v.end(),
                     [exact](WORD a, WORD b) { return ItypCompareNames(a, b, exact) < 0; });
  }
  return v;
}

bool StartsWith(const std::string& s, const char* prefix) { return s.compare(0, strlen(prefix), prefix) == 0; }

// A dot command: the word itself followed by the end of the line or a blank.
bool IsCommand(const std::string& s, const char* word) {
  size_t n = strlen(word);
  return s.compare(0, n, word) == 0 && (s.size() == n || s[n] == ' ' || s[n] == '\t');
}

struct Entry {
  HITEM item;       // the item made at this level (0 when none)
  HITEM parent;     // where items of this level go
  HITEM last;       // the last item inserted under parent at this level
  WORD type;
  WORD named;       // for a Remark or text line: the window type its text names
  bool attr;        // an attribute line: its value went into store
  WORD attrType;
  HITEM store;
};

enum class Step { next, abandon };

struct Reader {
  const char* start;
  const char* p;
  const char* end;
  bool file;
  HWND owner;
  DWORD lineNo = 0;
  std::string pending;
  bool hasPending = false;
  bool textForm = false;
  int base = 0;
  int prev = -1;
  int cur = -1;                  // level of the last item or attribute line
  int skip = -1;                 // lines deeper than this are skipped
  bool convert = false;
  bool quietVersion = false;
  bool olderFound = false;
  bool versionPending = false;
  bool sawItem = false;
  HITEM topItem = 0;             // the level-1 item of a file source, announced when complete
  // the ".winattr" block
  bool inBlock = false;
  HITEM blockItem = 0;
  WORD blockSaved = 0;
  Entry lv[kLevels] = {};
};

bool RawLine(Reader& r, std::string& out) {
  if (r.hasPending) {
    r.hasPending = false;
    out.swap(r.pending);
    r.lineNo++;
    return true;
  }
  if (r.p >= r.end || !*r.p) return false;
  if (r.file && *r.p == 26) return false;
  const char* s = r.p;
  while (r.p < r.end && *r.p && *r.p != '\r' && *r.p != '\n') r.p++;
  out.assign(s, (size_t)(r.p - s));
  // Pasted text is normalised: the blanks at the end of each line go.
  if (!r.file) out.erase(out.find_last_not_of(' ') + 1);
  if (r.p < r.end && *r.p == '\r') r.p++;
  if (r.p < r.end && *r.p == '\n') r.p++;
  r.lineNo++;
  return true;
}

bool PeekLine(Reader& r, std::string& out) {
  if (!RawLine(r, out)) return false;
  r.pending = out;
  r.hasPending = true;
  r.lineNo--;
  return true;
}

// An error of one line: quiet sources abandon; otherwise OK reads on with the next line.
Step Fail(Reader& r, WORD id, const std::string& line) {
  if (!r.file) return Step::abandon;
  char text[160];
  std::string err = MessageText(id);
  snprintf(text, sizeof text, "Line %lu: %.40s\r\n%.50s", (unsigned long)r.lineNo, err.c_str(), line.c_str());
  UINT style = line.empty() ? (MB_OK | MB_ICONEXCLAMATION) : (MB_OKCANCEL | MB_DEFBUTTON2 | MB_ICONEXCLAMATION);
  int answer = ShowBox(r.owner, APPTEXT_ERR_LINE_FORMAT, text, style);
  return answer == IDOK ? Step::next : Step::abandon;
}

Step AbortId(Reader& r, WORD id, UINT style = MB_TASKMODAL | MB_ICONHAND) {
  if (r.file) ShowBox(r.owner, id, MessageText(id), style);
  return Step::abandon;
}

// ".head" lines: ".head <level> <+|->  <label>". FALSE when the line is none.
bool ParseHead(const std::string& line, int* level, size_t* label) {
  size_t i = 0;
  while (i < line.size() && line[i] == ' ') i++;
  size_t w = i;
  while (i < line.size() && line[i] != ' ' && i - w <= 10) i++;
  if (line.compare(w, i - w, ".head") != 0 || i - w != 5) return false;
  while (i < line.size() && line[i] == ' ') i++;
  if (i >= line.size() || !isdigit((unsigned char)line[i])) return false;
  int n = 0;
  while (i < line.size() && isdigit((unsigned char)line[i])) {
    n = n * 10 + (line[i] - '0');
    if (n > 999) return false;
    i++;
  }
  if (i + 1 >= line.size() || line[i] != ' ' || (line[i + 1] != '+' && line[i + 1] != '-')) return false;
  *level = n;
  *label = std::min(line.size(), i + 4);
  return true;
}

// The level of a line and where its text begins; 2201 or 2203 when it has none.
WORD LineLevel(Reader& r, const std::string& line, int* level, size_t* text) {
  int n = 0;
  if (r.textForm) {
    if (!ParseHead(line, &n, text)) return APPTEXT_ERR_INVALID_LINE;
  } else {
    int limit = r.prev + 2 + r.base;
    size_t i = 0;
    while (i < line.size() && line[i] == '\t' && (int)i < limit) i++;
    *text = i;
    n = (int)i - r.base;
    if (i == line.size() && line.size() == 0) return APPTEXT_ERR_INVALID_LINE;
  }
  if (n < 0 || n >= kLevels || n > r.prev + 1) return APPTEXT_ERR_INDENT;
  *level = n;
  return 0;
}

}  // namespace

// The type whose name begins text and that the parent accepts, and the value after the name.
static WORD MatchType(HITEM parent, const char* text, const char** rest) {
  WORD pt = OutlItemType(parent);
  if (pt == ITYP_Remark || pt == ITYP_TextItem) {
    if (text[0] == '!') {
      *rest = ItypMatchName(TRUE, ITYP_Remark, text);
      return ITYP_Remark;
    }
    *rest = text;
    return ITYP_TextItem;
  }
  // The longest acceptable name wins: "Else" also begins an "Else If" line, and taking it would
  // drop the condition.
  for (bool exact : {true, false}) {
    WORD best = 0;
    for (WORD t : NameIndex(exact)) {
      if (best && ItypTypeNameLength(t) <= ItypTypeNameLength(best)) continue;
      const char* r = ItypMatchName(exact, t, text);
      if (!r) continue;
      if (OutlCanAddChild(parent, t, TRUE) || (t == ITYP_ResourceId && ItypIsNumbered(pt)) ||
          (t == ITYP_DesignVisible && AttrIsDesignVisibleHolder(parent))) {
        best = t;
        *rest = r;
      }
    }
    if (best) return best;
  }
  return 0;
}

const char* ItypMatchLine(WORD* type, HITEM parent, const char* text) {
  const char* rest = nullptr;
  WORD t = text ? MatchType(parent, text, &rest) : 0;
  if (type) *type = t;
  return t ? rest : nullptr;
}

namespace {

// An attribute line: a type named at the start of the line among the enclosing type's attribute
// types (and, below another attribute line, its fixed children) that the store's layout holds.
WORD MatchAttr(WORD enclosingType, bool belowAttr, HITEM store, const char* text, const char** rest) {
  std::vector<WORD> candidates = ItypAttrTypes(enclosingType);
  if (belowAttr)
    for (const ItypChild& c : ItypFixedChildren(enclosingType)) candidates.push_back(c.type);
  WORD storeType = OutlItemType(store);
  for (bool exact : {true, false})
    for (WORD t : candidates) {
      if (!ItypHasAttrType(storeType, t)) continue;
      if (const char* r = ItypMatchName(exact, t, text)) {
        *rest = r;
        return t;
      }
    }
  return 0;
}

// The window type a remark's text names, among the types allowed where the remark stands.
WORD NamedWindowType(HITEM parent, const char* text) {
  while (*text == ' ' || *text == '\t') text++;
  for (WORD t : NameIndex(true))
    if (ItypIsClassCapable(t) && ItypMatchName(TRUE, t, text) && OutlCanAddChild(parent, t, FALSE)) return t;
  return 0;
}

// The continuation lines of a multi-line value.
void ReadContinuation(Reader& r, int level, std::string& value, int* rows) {
  std::string line;
  size_t tabs = (size_t)(level + 2 + r.base);
  while (PeekLine(r, line)) {
    if (r.textForm) {
      if (StartsWith(line, ".head") || IsCommand(line, ".winattr")) break;
      RawLine(r, line);
      value += "\r\n";
      value += line;
    } else {
      if (line.size() < tabs || line.find_first_not_of('\t') < tabs) break;
      RawLine(r, line);
      value += "\r\n";
      value.append(line, tabs, std::string::npos);
    }
    (*rows)++;
    if (value.size() > APPTEXT_MAX_VALUE) return;
  }
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// One data line "offset: HH HH ...": the bytes go into buf, grown as needed up to cap.
bool HexLine(const std::string& line, std::vector<BYTE>& buf, DWORD cap, DWORD* length) {
  size_t i = 0;
  DWORD off = 0;
  int digits = 0;
  for (; i < line.size() && line[i] != ':'; i++) {
    int d = HexDigit(line[i]);
    if (d < 0 || ++digits > 8) return false;
    off = off * 16 + (DWORD)d;
  }
  if (i >= line.size() || !digits || off >= cap) return false;
  for (i++; i < line.size();) {
    if (line[i] == ' ' || line[i] == '\t') {
      i++;
      continue;
    }
    int hi = HexDigit(line[i]);
    int lo = i + 1 < line.size() ? HexDigit(line[i + 1]) : -1;
    if (hi < 0 || lo < 0 || off >= cap) return false;
    if (off >= buf.size()) {
      DWORD size = (DWORD)buf.size();
      while (size <= off) size += kDataGrow;
      buf.resize(std::min(size, cap));
    }
    buf[off++] = (BYTE)(hi * 16 + lo);
    if (off > *length) *length = off;
    i += 2;
  }
  return true;
}

bool ParseDword(const char*& s, DWORD* out) {
  while (*s == ' ') s++;
  if (!isdigit((unsigned char)*s)) return false;
  unsigned long long v = 0;
  while (isdigit((unsigned char)*s)) {
    v = v * 10 + (unsigned)(*s++ - '0');
    if (v > 0xFFFFFFFFull) return false;
  }
  *out = (DWORD)v;
  return true;
}

// Stores a RESOURCE block: a new unnamed entry with the long value and either the stored image
// (accepted only when its CRC matches) or the raw data.
bool StoreResource(HITEM item, WORD type, const DWORD nums[4], const BYTE* data, DWORD length) {
  const AppTextResourceOps* ops = AppTextGetResourceOps();
  if (!ops || !ops->add || nums[0] > 0xFFFF) return false;
  if (nums[2] == 1 && UtilCrc32(data, length, 0xFFFFFFFFu) != nums[3]) return false;
  WORD handle = ops->add((WORD)nums[0]);
  if (!handle) return false;
  bool ok = !ops->setLong || ops->setLong(handle, (LONG)nums[1]);
  if (ok && nums[2] == 1) ok = ops->setStored && ops->setStored(handle, data, length);
  else if (ok) ok = ops->setData && ops->setData(handle, data, length);
  BYTE h[2];
  SetWord(h, 0, handle);
  if (ok) ok = AttrSetEx(item, type, ATAG_RESOURCE, h, 2) != FALSE;
  if (!ok && ops->release) ops->release(handle);
  return ok;
}

// A ".data" block, read up to its ".enddata" and stored on the current level's item (on the
// store item for an attribute line). A malformed block is skipped.
void ReadData(Reader& r, const std::string& header) {
  const char* s = header.c_str() + 5;
  while (*s == ' ') s++;
  std::string name;
  while (isalnum((unsigned char)*s) || *s == '_') name += *s++;
  BYTE tag = 0;
  for (BYTE t = 1; t < ATAG_COUNT; t++)
    if (kAttrTagInfo[t].textFlag && name == kAttrTagInfo[t].name) tag = t;
  DWORD nums[4] = {0, 0, 0, 0};
  bool ok = tag != 0;
  if (ok && tag == ATAG_RESOURCE)
    for (DWORD& n : nums) ok = ok && ParseDword(s, &n);
  DWORD cap = tag == ATAG_RESOURCE ? kDataCap : 0xFFFF;
  std::vector<BYTE> buf(kDataStart);
  DWORD length = 0;
  std::string line;
  bool ended = false;
  while (RawLine(r, line)) {
    if (IsCommand(line, ".enddata")) {
      ended = true;
      break;
    }
    if (ok && !HexLine(line, buf, cap, &length)) ok = false;
  }
  if (!ok || !ended || !length || r.cur < 0) return;
  const Entry& e = r.lv[r.cur];
  HITEM item = e.attr ? e.store : e.item;
  WORD type = e.attr ? e.attrType : (WORD)ATTR_OWN;
  if (!item) return;
  if (tag == ATAG_RESOURCE) {
    StoreResource(item, type, nums, buf.data(), length);
    return;
  }
  if (!AttrIsVariableTag(tag) && length != AttrTagSize(tag)) return;
  AttrSetEx(item, type, tag, buf.data(), (WORD)length);
}

// The text after the old version name "Outline Version -", or 0: that name is a prefix of the
// version line, which goes on with the version itself.
const char* OldVersionRest(const char* text) {
  const char* name = ItypTypeName(ITYP_VersionOld);
  size_t n = strlen(name);
  return *name && strncmp(text, name, n) == 0 ? text + n : nullptr;
}

// The version check of a file's first item line: 224 is the current version; an older version
// is converted or refused; a missing version (Design-time Settings first) is refused.
Step CheckVersion(Reader& r, const char* text, bool* consumed) {
  *consumed = false;
  if (ItypMatchName(TRUE, ITYP_Version, text)) return Step::next;
  const char* old = OldVersionRest(text);
  if (old) {
    WORD v = AppTextVersionNumber(old);
    if (v >= APPTEXT_VERSION_OLDEST && v <= APPTEXT_VERSION_CURRENT) {
      r.olderFound = true;
      if (r.convert) return Step::next;
      if (!r.quietVersion) AbortId(r, APPTEXT_ERR_VERSION, MB_ICONEXCLAMATION);
      return Step::abandon;
    }
    return AbortId(r, APPTEXT_ERR_VERSION, MB_ICONEXCLAMATION);
  }
  if (ItypMatchName(TRUE, ITYP_DesignOptions, text))
    return AbortId(r, APPTEXT_ERR_VERSION, MB_ICONEXCLAMATION);
  return Step::next;
}

// The old names of convert mode: the type a line stands for, 0 when none.
WORD MatchOldName(Reader& r, HITEM parent, const char* text, const char** rest, int level) {
  WORD pt = OutlItemType(parent);
  if (const char* t = ItypMatchName(TRUE, ITYP_TableWindow, text)) {
    if (OutlCanAddChild(parent, ITYP_ChildTable, TRUE)) {
      *rest = t;
      r.skip = level;
      return ITYP_ChildTable;
    }
  }
  if (const char* t = ItypMatchName(FALSE, ITYP_IncludedObjects, text)) {
    *rest = t;
    return ITYP_Libraries;
  }
  if (OldVersionRest(text)) {
    *rest = "";
    return ITYP_Version;
  }
  // A type the parent neither allows nor has as a fixed child goes with its line.
  for (bool exact : {true, false})
    for (WORD t : NameIndex(exact))
      if (ItypMatchName(exact, t, text) && !ItypIsFixedChild(pt, t)) return 0;
  if (pt == ITYP_TableWindow && ItypMatchName(FALSE, ITYP_Visible, text)) return 0;
  if (OutlCanAddChild(parent, ITYP_Remark, FALSE)) {
    *rest = text;
    return ITYP_Remark;
  }
  return 0;
}

constexpr HITEM kNoLinks = (HITEM)-1;

// The window's Object Links item for a line below its Object Links attribute line that names an
// entry type of Object Links the attribute store does not hold (made on first use, as the
// window's last child); 0 when the line names none, kNoLinks when the item cannot be made.
HITEM ObjectLinksItem(HITEM window, const char* text) {
  bool names = false;
  for (WORD t : {ITYP_ObjectLinksColumn, ITYP_ObjectLinksConstraint})
    for (BOOL exact : {TRUE, FALSE})
      if (ItypMatchName(exact, t, text)) names = true;
  if (!names) return 0;
  HITEM links = OutlFindChild(window, ITYP_ObjectLinks, FALSE);
  if (links && OutlItemType(links) == ITYP_ObjectLinks) return links;
  links = OutlInsertItem(window, OutlGetLastChildRaw(window), ITYP_ObjectLinks, nullptr, FALSE, TRUE, FALSE);
  return links ? links : kNoLinks;
}

// Completes the fixed children of an item and, below it, of every child but the action lists.
void FixChildren(HITEM item, int depth) {
  if (!item || depth > 64) return;
  WORD type = OutlItemType(item);
  HITEM prev = 0;
  for (const ItypChild& c : ItypFixedChildren(type)) {
    HITEM found = 0;
    for (HITEM ch = OutlGetFirstChildRaw(item); ch; ch = OutlGetNextSiblingRaw(ch))
      if (OutlItemType(ch) == c.type) {
        found = ch;
        break;
      }
    if (!found) found = OutlInsertItem(item, prev, c.type, nullptr, TRUE, TRUE, FALSE);
    if (found) prev = found;
  }
  for (HITEM ch = OutlGetFirstChildRaw(item); ch; ch = OutlGetNextSiblingRaw(ch)) {
    WORD t = OutlItemType(ch);
    if (t == ITYP_Insert || t == ITYP_MenuActions || t == ITYP_OnActions || t == ITYP_Remark ||
        t == ITYP_AppActions || t == ITYP_DoActions)
      continue;
    FixChildren(ch, depth + 1);
  }
}

void EndBlock(Reader& r) {
  if (r.blockItem && r.blockSaved)
    if (BYTE* rec = IhpHandleToPtr(r.blockItem)) SetWord(rec, oiType, r.blockSaved);
  r.inBlock = false;
  r.blockItem = 0;
  r.blockSaved = 0;
}

// ".winattr [class]": the remark of the current level takes the window type its text names, so
// that the lines of the block are read as its attributes.
void StartBlock(Reader& r, const std::string& line) {
  EndBlock(r);
  r.inBlock = true;
  if (r.cur < 0) return;
  const Entry& e = r.lv[r.cur];
  if (!e.item || !e.named || (e.type != ITYP_Remark && e.type != ITYP_TextItem)) return;
  BYTE* rec = IhpHandleToPtr(e.item);
  if (!rec) return;
  SetWord(rec, oiType, e.named);
  r.blockItem = e.item;
  r.blockSaved = e.type;
  bool classRelated = line.find("class", 8) != std::string::npos;
  OutlSetClassFlag(e.item, classRelated);
  WORD layoutType = 0;
  if (!AttrGetWinAttr(e.item, &layoutType) || layoutType != e.named) {
    AttrClassStoreFree(e.item);
    AttrRemoveTagInDoc(0, e.item, ATAG_WINATTR);
    if (!AttrCheckLayout(e.item)) {
      if ((rec = IhpHandleToPtr(e.item))) SetWord(rec, oiType, e.type);
      r.blockItem = 0;
      r.blockSaved = 0;
    }
  }
}

// The item insertion point: after the last item inserted here, moved back over the previous
// siblings when a fixed child follows items that are not.
HITEM InsertAfter(const Entry& e, WORD type) {
  HITEM after = e.last;
  WORD pt = OutlItemType(e.parent);
  if (after && ItypIsFixedChild(pt, type) && !ItypIsFixedChild(pt, OutlItemType(after))) {
    while (after && !ItypIsFixedChild(pt, OutlItemType(after))) after = OutlGetPrevSiblingRaw(after);
  }
  return after;
}

Step ReadItemLine(Reader& r, const std::string& line, int level, size_t textAt) {
  const char* text = line.c_str() + textAt;

  // Skipped children of a line that named no type.
  if (r.skip >= 0) {
    if (level > r.skip) {
      r.prev = level;
      return Step::next;
    }
    r.skip = -1;
  }

  // The version check, on the first item line below the application line.
  if (r.versionPending) {
    bool appLine = level == 0 && ItypMatchName(TRUE, ITYP_Application, text);
    if (!appLine) {
      r.versionPending = false;
      bool consumed = false;
      if (CheckVersion(r, text, &consumed) == Step::abandon) return Step::abandon;
      if (level == 0 && !r.sawItem &&
          (ItypMatchName(TRUE, ITYP_Version, text) || OldVersionRest(text))) {
        // A leading version line: checked, and the application line must follow.
        std::string next;
        if (!r.textForm && (!PeekLine(r, next) || !ItypMatchName(TRUE, ITYP_Application, next.c_str())))
          return AbortId(r, APPTEXT_ERR_NOT_APP, MB_ICONEXCLAMATION);
        return Step::next;
      }
    }
  }
  r.sawItem = true;

  // The level entry.
  Entry& e = r.lv[level];
  if (level > r.prev) {
    // One deeper: the enclosing item, or the enclosing entry's parent when that line made no item
    // (an attribute line keeps the item whose store it wrote as its parent).
    const Entry* up = level > 0 ? &r.lv[level - 1] : nullptr;
    e = Entry{};
    if (!up) e.parent = OutlDocRoot();
    else e.parent = (up->item && !up->attr) ? up->item : up->parent;
  } else {
    e.item = 0;
    e.type = 0;
    e.named = 0;
    e.attr = false;
    e.attrType = 0;
    e.store = 0;
  }
  r.prev = level;
  r.cur = level;

  // Attribute lines.
  const Entry* up = level > 0 ? &r.lv[level - 1] : nullptr;
  WORD enclosingType = 0;
  HITEM store = 0;
  if (up && up->attr) {
    enclosingType = up->attrType;
    store = up->store;
  } else if (up && up->item && ItypIsClassCapable(OutlItemType(up->item)) &&
             (!up->named || up->item == r.blockItem)) {
    enclosingType = OutlItemType(up->item);
    store = up->item;
  }
  const char* rest = nullptr;
  WORD attrType = store ? MatchAttr(enclosingType, up->attr, store, text, &rest) : 0;
  if (attrType) {
    e.attr = true;
    e.attrType = attrType;
    e.store = store;
    e.parent = up->attr ? up->parent : up->item;
    std::string value = rest ? rest : "";
    int rows = 1;
    if (ItypIsMultiLine(attrType)) ReadContinuation(r, level, value, &rows);
    if (value.size() > APPTEXT_MAX_VALUE) return AbortId(r, APPTEXT_ERR_TOO_LONG);
    if (attrType == ITYP_ClassName && value.find_first_not_of(" \t") != std::string::npos)
      OutlSetClassFlag(store, TRUE);
    if (ItypOwnValueTag(attrType) && (!value.empty() || AttrIsClassSlot(store, attrType)) &&
        !AttrSetValueTextCustom(store, attrType, value.c_str(), 0, FALSE))
      return Fail(r, APPTEXT_ERR_BAD_VALUE, line);
    return Step::next;
  }
  if (r.blockItem && up && up->item == r.blockItem) return Step::next;   // no attribute: skipped

  // The item type named by the line.
  HITEM parent = e.parent;
  HITEM after = 0;
  bool linkEntry = false;
  if (up && up->attr && up->attrType == ITYP_ObjectLinks && up->store != r.blockItem) {
    // Column and Condition entries below a window's Object Links line: the attribute store holds
    // only the one Detail Table, so they go into an Object Links item of the window.
    HITEM links = ObjectLinksItem(up->store, text);
    if (links == kNoLinks) return AbortId(r, APPTEXT_ERR_NO_ITEM);
    if (links) {
      parent = links;
      after = e.last && OutlGetParent(e.last) == links ? e.last : OutlGetLastChildRaw(links);
      linkEntry = true;
    }
  }
  WORD type = MatchType(parent, text, &rest);
  // A tool bar's size belongs to its display settings; as a line of its own under a Tool Bar
  // that takes no such child it names nothing.
  if (type == ITYP_FormToolBarSize && !r.convert && OutlItemType(parent) == ITYP_FormToolBar &&
      !OutlCanAddChild(parent, type, FALSE))
    type = 0;
  if (!type && r.convert) {
    type = MatchOldName(r, parent, text, &rest, level);
    if (!type) return Step::next;
  }
  if (!type && OutlCanAddChild(parent, ITYP_TextItem, FALSE)) {
    type = ITYP_TextItem;
    rest = text;
  }
  if (!type) {
    r.skip = level;
    return Fail(r, APPTEXT_ERR_NOT_ALLOWED, line);
  }
  if (type == ITYP_ResourceId) {
    DWORD id = 0;
    const char* s = rest;
    if (ItypIsNumbered(OutlItemType(parent)) && ParseDword(s, &id) && id <= 0xFFFF)
      AttrSetResourceId((WORD)id, parent);
    return Step::next;
  }

  if (type == ITYP_DesignVisible && AttrIsDesignVisibleHolder(parent)) {
    // A top-level window's own entry; a value that names no choice is an error of the line.
    std::string value = rest ? rest : "";
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.pop_back();
    for (const ItypChoice* c = ItypEnumList(ItypValueKind(type)); c && c->kind != ITC_END; c = ItypEnumNext(c))
      if (c->kind == ITC_ENTRY && !strcasecmp(c->name, value.c_str())) {
        if (!AttrSetDesignVisible(parent, c->value)) return AbortId(r, APPTEXT_ERR_NO_ITEM);
        return Step::next;
      }
    return Fail(r, APPTEXT_ERR_BAD_VALUE, line);
  }

  HITEM item = OutlInsertItem(parent, linkEntry ? after : InsertAfter(e, type), type, nullptr, FALSE, TRUE, FALSE);
  if (!item) return AbortId(r, APPTEXT_ERR_NO_ITEM);
  e.item = item;
  e.last = item;
  e.type = type;
  if (r.file && level == 1) r.topItem = item;

  std::string value = rest ? rest : "";
  int rows = 1;
  if (ItypIsMultiLine(type)) ReadContinuation(r, level, value, &rows);
  if (value.size() > APPTEXT_MAX_VALUE) return AbortId(r, APPTEXT_ERR_TOO_LONG);
  if ((type == ITYP_Remark || type == ITYP_TextItem)) e.named = NamedWindowType(parent, value.c_str());
  if (type == ITYP_BaseClassRef && value.find_first_not_of(" \t") != std::string::npos)
    OutlSetClassFlag(item, TRUE);
  if (type == ITYP_CheckWhen)
    if (const char* condition = AttrCheckedWhenFromChoiceText(value.c_str())) value = condition;
  if (!value.empty() && !AttrSetValueTextCustom(item, ATTR_OWN, value.c_str(), rows, FALSE))
    return Fail(r, APPTEXT_ERR_BAD_VALUE, line);
  if (rows > 1 && rows <= 255 && OutlGetOwnRows(item) != rows) OutlSetOwnRows(item, rows);
  if (ItypIsWindowObject(type) && !OutlIsHeapRoot(item)) {
    BYTE zero[2] = {0, 0};
    AttrSet(item, ATAG_HWND, zero, 2);
  }
  return Step::next;
}

// Every handle the reader keeps of an item that moved into a heap of its own.
void Retarget(Reader& r, HITEM from, HITEM to) {
  for (Entry& e : r.lv) {
    if (e.item == from) e.item = to;
    if (e.parent == from) e.parent = to;
    if (e.last == from) e.last = to;
    if (e.store == from) e.store = to;
  }
  if (r.topItem == from) r.topItem = to;
  if (r.blockItem == from) r.blockItem = to;
}

// The level goes up to level: the items of the levels that close with it are done, and every
// Remark subtree among them larger than kSplitBytes moves into a heap of its own (the deepest
// first, so that an enclosing remark carries the inner one's clone). Entries deeper than level
// are dead from here on; they are renewed when their level comes again.
void SplitLarge(Reader& r, int level) {
  for (int l = r.prev; l >= level && l >= 0; l--) {
    HITEM item = r.lv[l].item;
    if (item && OutlItemType(item) == ITYP_Remark && !OutlIsHeapRoot(item) &&
        OutlSubtreeBytes(item) > kSplitBytes) {
      HITEM moved = OutlMoveToOwnHeap(item);
      if (moved) Retarget(r, item, moved);
    }
    if (l > level) r.lv[l].item = 0;
  }
}

// A top-level item is complete: Global Declarations brings the class inheritance up to date
// with the classes just read.
void NoteInserted(Reader& r) {
  HITEM item = r.topItem;
  r.topItem = 0;
  if (item && OutlItemType(item) == ITYP_Globals) AttrInheritAllClasses(0);
}

// The first line chooses the form; an Indented file must begin with the application line (or
// with a version line before it).
Step FirstLineMode(Reader& r) {
  std::string line;
  if (!PeekLine(r, line)) return r.file ? AbortId(r, APPTEXT_ERR_NOT_APP, MB_ICONEXCLAMATION) : Step::abandon;
  int level = 0;
  size_t label = 0;
  if (ParseHead(line, &level, &label)) {
    r.textForm = true;
    return Step::next;
  }
  if (!r.file) {
    r.base = (int)std::min(line.find_first_not_of('\t'), line.size());
    return Step::next;
  }
  const char* text = line.c_str();
  if (ItypMatchName(TRUE, ITYP_Application, text) || ItypMatchName(TRUE, ITYP_Version, text) ||
      OldVersionRest(text))
    return Step::next;
  return AbortId(r, APPTEXT_ERR_NOT_APP, MB_ICONEXCLAMATION);
}

bool Parse(Reader& r) {
  if (FirstLineMode(r) == Step::abandon) return false;
  r.versionPending = r.file;
  std::string line;
  while (RawLine(r, line)) {
    // The progress display of a file read: its Cancel abandons the read.
    if (r.file && g_progress && g_progress->step((DWORD)(r.p - r.start))) {
      EndBlock(r);
      return false;
    }
    if (IsCommand(line, ".data")) {
      ReadData(r, line);
      continue;
    }
    if (IsCommand(line, ".winattr")) {
      StartBlock(r, line);
      continue;
    }
    if (IsCommand(line, ".end") && r.inBlock) {
      EndBlock(r);
      continue;
    }
    int level = 0;
    size_t text = 0;
    WORD err = LineLevel(r, line, &level, &text);
    Step step;
    r.cur = -1;   // a data block after a line that made nothing is dropped
    if (!err && level <= r.prev) SplitLarge(r, level);
    if (!err && level <= 1 && r.topItem) NoteInserted(r);
    if (err) {
      step = Fail(r, err, line);
    } else if (r.inBlock && !r.blockItem) {
      step = Step::next;   // a block without its window: its lines are skipped
    } else {
      step = ReadItemLine(r, line, level, text);
    }
    if (step == Step::abandon) {
      EndBlock(r);
      return false;
    }
  }
  EndBlock(r);
  if (r.convert) FixChildren(OutlDocRoot(), 0);
  NoteInserted(r);
  return true;
}

}  // namespace

WORD AppTextVersionNumber(const char* text) {
  if (!text) return 0;
  while (*text && !isdigit((unsigned char)*text)) text++;
  WORD v = 0;
  for (int part = 0; part < 3; part++) {
    if (*text == '.') text++;
    char c = *text;
    if (part < 2) {
      if (!isdigit((unsigned char)c)) break;
      v = (WORD)(v * 10 + (c - '0'));
    } else {
      int d;
      if (isdigit((unsigned char)c)) d = c - '0';
      else if (isalpha((unsigned char)c)) d = toupper((unsigned char)c) - 'A' + 10;
      else break;
      v = (WORD)(v * 36 + d);
    }
    text++;
  }
  return v;
}

AppTextErrorBoxFn AppTextSetErrorBox(AppTextErrorBoxFn fn) {
  AppTextErrorBoxFn old = g_errorBox;
  g_errorBox = fn;
  return old;
}

HOUTLINE AppTextParseBuffer(const char* text, size_t length, BOOL fileSource, WORD* flags, HWND owner) {
  if (!text) return 0;
  HOUTLINE outline = DocNew(0, TRUE, FALSE);
  if (!outline) {
    if (fileSource) ShowBox(owner, APPTEXT_ERR_NO_MEMORY, MessageText(APPTEXT_ERR_NO_MEMORY), MB_TASKMODAL | MB_ICONHAND);
    return 0;
  }
  const AppFileProgress* progress = fileSource ? g_progress : nullptr;
  if (progress && !progress->begin(owner, (DWORD)std::min<size_t>(length, 0xFFFFFFFF))) {
    DocFree(outline);
    ShowBox(owner, APPTEXT_ERR_NO_MEMORY, MessageText(APPTEXT_ERR_NO_MEMORY), MB_TASKMODAL | MB_ICONHAND);
    return 0;
  }
  HOUTLINE previous = DocSetCurrent(outline);
  Reader r{};
  r.start = r.p = text;
  r.end = text + length;
  r.file = fileSource != FALSE;
  r.owner = owner;
  WORD f = flags ? *flags : 0;
  // The output of a converter is read with the conversion rules whatever the caller asked.
  r.convert = (f & APPTEXT_CONVERT) != 0 || AppFileReadingConverted();
  r.quietVersion = (f & APPTEXT_QUIET_VERSION) != 0;
  bool ok = Parse(r);
  if (progress) progress->end();
  if (flags) *flags = (WORD)((f & ~APPTEXT_OLDER_FOUND) | (r.olderFound ? APPTEXT_OLDER_FOUND : 0));
  if (!ok) {
    DocFree(outline);
    DocSetCurrent(previous);
    return 0;
  }
  if (r.file) {
    // A file read is not compiled; the text form read becomes the program's.
    AppTextSetIndented(!r.textForm);
    if (BYTE* rec = DocRecordPtr(outline)) SetWord(rec, drOutlineFlags, GetWord(rec, drOutlineFlags) & ~DOCF_COMPILED);
  }
  return outline;
}

namespace {
bool ReadAll(HFILE file, std::string& text) {
  if (file == HFILE_ERROR) return false;
  char buf[8192];
  for (;;) {
    UINT n = _lread(file, buf, sizeof buf);
    if (n == (UINT)HFILE_ERROR) return false;
    if (!n) return true;
    text.append(buf, n);
  }
}

// The outline keeps the reference that reopens its file (its handle closed).
void CopyRef(HOUTLINE outline, const AppFileRef* ref) {
  BYTE* rec = outline ? DocRecordPtr(outline) : nullptr;
  if (!rec) return;
  SetWord(rec, drFile, 0xFFFF);
  memcpy(rec + drOfStruct, &ref->of, sizeof ref->of);
}
}  // namespace

HOUTLINE AppFileLoadText(HWND owner, HFILE file, WORD flags) {
  std::string text;
  if (!ReadAll(file, text)) return 0;
  return AppTextParseBuffer(text.data(), text.size(), TRUE, &flags, owner);
}

HOUTLINE AppFileLoad(HWND owner, AppFileRef* ref) {
  if (!ref || ref->hFile < 0) return 0;
  std::string text;
  bool read = ReadAll(ref->hFile, text);
  DocCloseFile((BYTE*)&ref->hFile);
  if (!read) return 0;
  if (!AutoConvertActive()) {
    HOUTLINE plain = AppTextParseBuffer(text.data(), text.size(), TRUE, nullptr, owner);
    CopyRef(plain, ref);
    return plain;
  }
  // Within a conversion: a quiet first parse tells an older version, which is converted once
  // the user agrees and then written back in place of the file.
  WORD flags = APPTEXT_QUIET_VERSION;
  HOUTLINE h = AppTextParseBuffer(text.data(), text.size(), TRUE, &flags, owner);
  if (h) CopyRef(h, ref);
  if (h || !(flags & APPTEXT_OLDER_FOUND)) return h;
  if (!AutoConvertConfirm(owner, ref->of.szPathName)) {
    ShowBox(owner, APPTEXT_ERR_VERSION, MessageText(APPTEXT_ERR_VERSION), MB_ICONEXCLAMATION);
    return 0;
  }
  flags = APPTEXT_CONVERT;
  h = AppTextParseBuffer(text.data(), text.size(), TRUE, &flags, owner);
  if (!h) return 0;
  if (AppFileConvertAndReload(owner, h, ref) != 1) {
    DocFree(h);
    return 0;
  }
  if (BYTE* rec = DocRecordPtr(h)) SetWord(rec, drOutlineFlags, GetWord(rec, drOutlineFlags) & ~DOCF_MODIFIED);
  CopyRef(h, ref);
  return h;
}

const AppFileProgress* AppFileSetProgress(const AppFileProgress* progress) {
  const AppFileProgress* previous = g_progress;
  g_progress = progress;
  return previous;
}

HOUTLINE AppFileLoadTextPlain(HWND owner, HFILE file) { return AppFileLoadText(owner, file, 0); }

HOUTLINE AppTextParseMemory(const char* text) {
  return text ? AppTextParseBuffer(text, strlen(text), FALSE, nullptr) : 0;
}
