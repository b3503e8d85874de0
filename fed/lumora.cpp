// Lumora tables (see lumora.h): the two stored blocks read with bounds, the generated statements,
// the column records of the table's definition block, the query run into the table and the
// detail tables that follow it. Statements are built as growing strings from the names of the
// column settings; the names are the query tool's, the values always go through ":name" binds.
#include "fed/lumora.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "builtins/lumora.h"
#include "builtins/strings.h"
#include "builtins/tables.h"
#include "builtins/window.h"
#include "fed/colors.h"
#include "fed/tableglue.h"
#include "fed/wob.h"
#include "fed/wspec.h"
#include "outline/attr.h"
#include "outline/indoc.h"
#include "outline/itype.h"
#include "outline/tree.h"
#include "platform/win/gdi/gdi.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/kernel/resource.h"
#include "platform/win/user/user.h"
#include "runtime/eval.h"
#include "runtime/exec.h"
#include "runtime/usermode.h"
#include "shell/msgbox.h"
#include "sql/dbc.h"
#include "sql/sqlrt.h"

namespace {

enum : UINT { kIdsBadLinkColumn = 2758, kIdsMaybeReset = 21889 };
enum : WORD { kYes = 1 };
constexpr DWORD kBrandRowId = 1;      // the brand whose tables have ROWID
// One byte of the key field is kept back, so a full key list still ends in a zero.
constexpr int kMaxKeys = kLumoraKeyBytes - 1;
constexpr int kTitleMax = 254;
constexpr int kDefaultPixelsPerInch = 20;   // the width scale when the display gives none
constexpr WORD kLumoraDataLength = 100;
enum : DWORD { kColVisible = 0x1, kColEditable = 0x2, kColFirstFlag2 = 0x10000, kColPlaced = 0x20000 };
enum : WORD { kViewForm = 2, kViewFields = 3 };

// A zero-terminated text at off inside len bytes; FALSE when it has no terminator there.
BOOL TextAt(const BYTE* b, size_t len, size_t* off, std::string* out) {
  // On success *off moves past the terminator, ready for the next text; on failure it stays. From
  // "ab", zero, "c", the first call gives "ab" and offset 3, and the second fails because "c" has
  // no end.
  if (*off > len) return FALSE;
  const void* end = memchr(b + *off, 0, len - *off);
  if (!end) return FALSE;
  size_t n = (const BYTE*)end - (b + *off);
  out->assign((const char*)b + *off, n);
  *off += n + 1;
  return TRUE;
}

// The length limit also covers a name field that is filled without a closing zero.
std::string Name20(const BYTE* b) { return std::string((const char*)b, strnlen((const char*)b, kLumoraNameBytes - 1)); }

// The texts of a definition: select, from, condition, order, then at most two further texts
// up to the closing empty text.
BOOL ReadTexts(const BYTE* def, size_t len, std::vector<std::string>* texts) {
  // The fixed places exist from the start, so callers can index select, from, condition and order
  // even when the block ends early.
  texts->assign(LQT_FURTHER, std::string());
  size_t off = lqdTexts;
  for (int i = 0; i < LQT_FURTHER; i++) {
    // Ending exactly between two texts is accepted; ending inside one is an error.
    if (off == len) return TRUE;   // the definition ends here: the rest are empty
    if (!TextAt(def, len, &off, &(*texts)[(size_t)i])) return FALSE;
  }
  for (int i = 0; i < 2 && off < len; i++) {
    std::string t;
    if (!TextAt(def, len, &off, &t)) return FALSE;
    if (t.empty()) break;
    texts->push_back(t);
  }
  return TRUE;
}

// Columns count from 1: table T and column 3 give ":T#3".
std::string Bind(const std::string& table, int column) { return ":" + table + "#" + std::to_string(column); }

// Key columns in order that name a column of the table; FALSE for one that does not.
BOOL KeyNames(const LumoraTable& t, std::vector<std::pair<std::string, int>>* keys) {
  // Key bytes are column numbers from 1, so 0 is rejected too. On FALSE the list may already hold
  // earlier keys, and callers must drop it.
  for (BYTE k : t.def.keys) {
    if (k < 1 || k > t.columns.size() || t.columns[k - 1u].name.empty()) return FALSE;
    keys->push_back({t.columns[k - 1u].name, k});
  }
  return TRUE;
}

}  // namespace

// The engine window test comes first because the outline and item are then read from the window.
BOOL WobIsLumoraWindow(HWND hwnd) {
  if (!WobIsEngineWindow(hwnd)) return FALSE;
  HOUTLINE outline = WobWindowOutline(hwnd);
  HITEM item = WobWindowItem(hwnd);
  WobOutlineScope in(outline);
  return item && OutlIsLumoraItem(item);
}

namespace {

// The window's item in its outline, the outline made current for the caller's scope.
HITEM ItemOf(HWND hwnd, HOUTLINE* outline) {
  *outline = WobWindowOutline(hwnd);
  // Only the handle goes into *outline. Callers that walk the tree open their own WobOutlineScope.
  return WobWindowItem(hwnd);
}

// The Object Links item of a Lumora item, 0 when it has none.
HITEM ObjectLinks(HITEM item) {
  HITEM links = item ? OutlFindChild(item, ITYP_ObjectLinks, FALSE) : 0;
  return links && OutlItemType(links) == ITYP_ObjectLinks ? links : 0;
}

// Text beyond 255 characters does not fit the buffer; an item that yields no text gives an empty
// string.
std::string ItemText(HITEM item) {
  char text[256] = "";
  AttrCopyValueText(item, ATTR_OWN, text, sizeof text);
  return text;
}

// The connect texts: each system variable, or the definition's default when it is empty.
void ConnectTexts(const LumoraDef& def, std::string* database, std::string* user, std::string* password) {
  auto read = [](const char* name, const std::string& fallback, std::string* out) {
    char buffer[SQL_CONNECT_TEXT_MAX + 1] = "";
    int unused = 0;
    if (!RunReadVariableByName(name, buffer, sizeof buffer, &unused)) buffer[0] = 0;
    *out = buffer[0] ? std::string(buffer) : fallback;
    memset(buffer, 0, sizeof buffer);
  };
  // The three fall back separately, so a set SqlUser can be combined with the database and
  // password of the definition.
  read("SqlDatabase", def.database, database);
  read("SqlUser", def.user, user);
  read("SqlPassword", def.password, password);
}

// The message context of a table for code run for it: its item's first child as the compile
// scope, its form's variables (none when the form has gone).
BOOL TableContext(HWND table, RunContextFrame* frame) {
  HOUTLINE outline = 0;
  HITEM item = ItemOf(table, &outline);
  // On FALSE the frame has not been filled in and must not be used.
  if (!item) return FALSE;
  WobOutlineScope in(outline);
  WobInitMessageContext(table, item, frame);
  HITEM first = OutlGetFirstChild(item);
  frame->statement = first ? first : item;
  // This must follow WobInitMessageContext, because hWndForm is read from the frame.
  frame->form = frame->hWndForm ? (BYTE*)WobGetWindowVars(frame->hWndForm) : nullptr;
  return TRUE;
}

// ---- the built-ins' services ---------------------------------------------------------------

BOOL HookIsLumora(HWND table) { return WobIsLumoraWindow(table); }
BOOL HookAutoExecute(HWND table) {
  HOUTLINE outline = 0;
  HITEM item = ItemOf(table, &outline);
  if (!item) return FALSE;
  WobOutlineScope in(outline);
  return AttrGetChoiceOrDefault(item, ITYP_AutoExecute) == kYes;
}
BOOL HookConnectTexts(HWND table, std::string* database, std::string* user, std::string* password) {
  HOUTLINE outline = 0;
  HITEM item = ItemOf(table, &outline);
  LumoraTable t;
  BOOL present = FALSE;
  if (!item || !WobLumoraLoad(outline, item, &t, &present)) return FALSE;
  ConnectTexts(t.def, database, user, password);
  return TRUE;
}
// TRUE means the definition could be read. A statement that cannot be built, for lack of keys or
// named columns, comes back as an empty string.
BOOL HookStatements(HWND table, DWORD brand, std::string* del, std::string* ins, std::string* upd) {
  HOUTLINE outline = 0;
  HITEM item = ItemOf(table, &outline);
  LumoraTable t;
  BOOL present = FALSE;
  if (!item || !WobLumoraLoad(outline, item, &t, &present)) return FALSE;
  *del = WobLumoraDelete(t, brand);
  *ins = WobLumoraInsert(t, brand);
  *upd = WobLumoraUpdate(t, brand);
  return TRUE;
}
// The entries are matched by position, so their order has to follow the members of KorLumoraHooks.
const KorLumoraHooks kHooks = {HookIsLumora, WobLumoraSelect, HookAutoExecute, TableContext,
                               HookConnectTexts, HookStatements};

}  // namespace

// ---- reading -------------------------------------------------------------------------------

BOOL WobLumoraReadDef(const BYTE* def, size_t len, LumoraDef* out) {
  *out = LumoraDef{};
  if (!def || len < lqdTexts) return FALSE;
  std::vector<std::string> texts;
  // The texts are read before any field is stored, so a broken block leaves *out as an empty
  // definition.
  if (!ReadTexts(def, len, &texts)) return FALSE;
  out->database = Name20(def + lqdDatabase);
  out->user = Name20(def + lqdUser);
  out->password = Name20(def + lqdPassword);
  out->flags = def[lqdFlags];
  // The key list ends at its first zero byte: 2, 1, 0, 5 gives keys 2 and 1.
  for (int i = 0; i < kMaxKeys && def[lqdKeys + i]; i++) out->keys.push_back(def[lqdKeys + i]);
  out->select = texts[LQT_SELECT];
  out->from = texts[LQT_FROM];
  out->condition = texts[LQT_CONDITION];
  out->order = texts[LQT_ORDER];
  out->further.assign(texts.begin() + LQT_FURTHER, texts.end());
  return TRUE;
}

// An index past the last text succeeds with an empty string. FALSE means a negative index or a
// block that cannot be read.
BOOL WobLumoraListEntry(const BYTE* def, size_t len, int index, std::string* out) {
  out->clear();
  std::vector<std::string> texts;
  if (!def || len < lqdTexts || index < 0 || !ReadTexts(def, len, &texts)) return FALSE;
  if ((size_t)index < texts.size()) *out = texts[(size_t)index];
  return TRUE;
}

BOOL WobLumoraSplitTexts(const BYTE* def, size_t len, std::string* select, std::string* from,
                         std::string* condition, std::string* order) {
  // Reading into a local definition leaves the four outputs untouched on failure.
  LumoraDef d;
  if (!WobLumoraReadDef(def, len, &d)) return FALSE;
  *select = d.select;
  *from = d.from;
  *condition = d.condition;
  *order = d.order;
  return TRUE;
}

std::vector<BYTE> WobLumoraNewDef(BOOL queryObject) {
  std::vector<BYTE> def(kLumoraNewDefBytes, 0);
  if (queryObject) def[lqdFlags] = LQD_QUERYOBJECT;
  return def;
}

// Writes the layout that WobLumoraReadDef reads. The fixed part starts as zeros, which end the
// names and the key list.
std::vector<BYTE> WobLumoraBuildDef(const LumoraDef& d, const BYTE* settings58) {
  std::vector<BYTE> b(lqdTexts, 0);
  // An overlong name is cut so that the last byte of its field stays zero.
  auto name = [&](WORD at, const std::string& s) { memcpy(&b[at], s.data(), std::min<size_t>(s.size(), kLumoraNameBytes - 1)); };
  name(lqdDatabase, d.database);
  name(lqdUser, d.user);
  name(lqdPassword, d.password);
  if (settings58) memcpy(&b[lqdSettings], settings58, lqdFlags - lqdSettings);
  // The condition flag is derived from the text rather than taken from d.flags; of the flags
  // passed in, just LQD_QUERYOBJECT survives.
  b[lqdFlags] = (BYTE)((d.flags & LQD_QUERYOBJECT) | (d.condition.empty() ? 0 : LQD_HASCONDITION));
  for (size_t i = 0; i < d.keys.size() && i < (size_t)kMaxKeys; i++) b[lqdKeys + i] = d.keys[i];
  auto text = [&](const std::string& s) { b.insert(b.end(), s.begin(), s.end()); b.push_back(0); };
  // These four are written even when empty, because the reader tells them apart by position.
  for (const std::string* s : {&d.select, &d.from, &d.condition, &d.order}) text(*s);
  // An empty further text would read back as the end of the list, so it is left out: "" and "B"
  // are stored as "B" alone.
  for (size_t i = 0; i < d.further.size() && i < 2; i++)
    if (!d.further[i].empty()) text(d.further[i]);
  b.push_back(0);
  return b;
}

// Records vary in length: a fixed part, three zero-terminated texts, then dataLength raw bytes, so
// a column can be reached only by walking the earlier ones. On FALSE *out may hold the columns
// read so far.
BOOL WobLumoraReadSettings(const BYTE* block, size_t len, std::vector<LumoraColumn>* out) {
  out->clear();
  if (!block || len < lcsRecords) return FALSE;
  WORD count = GetWord(block, lcsCount);
  size_t off = lcsRecords;
  for (WORD i = 0; i < count; i++) {
    // off cannot pass len here, since each step below is checked, so the unsigned subtraction does
    // not wrap.
    if (len - off < lcrTexts) return FALSE;
    const BYTE* r = block + off;
    LumoraColumn c;
    c.offset = off;
    c.width = GetDword(r, lcrWidth);
    c.extra1 = GetWord(r, lcrExtra1);
    c.extra2 = GetWord(r, lcrExtra2);
    c.dataLength = GetWord(r, lcrDataLength);
    c.flags = GetDword(r, lcrFlags);
    c.extra3 = GetWord(r, lcrExtra3);
    c.hidden = GetWord(r, lcrHidden) != 0;
    size_t at = off + lcrTexts;
    if (!TextAt(block, len, &at, &c.title) || !TextAt(block, len, &at, &c.name) ||
        !TextAt(block, len, &at, &c.third))
      return FALSE;
    if (len - at < c.dataLength) return FALSE;
    // The data is not copied. The offset counts from the start of the block, so a user needs that
    // block or an exact copy of it.
    c.dataOffset = at;
    off = at + c.dataLength;
    out->push_back(std::move(c));
  }
  return TRUE;
}

// ---- the item's blocks ---------------------------------------------------------------------

BYTE* WobCopyItemBlock(HOUTLINE outline, HITEM item, BYTE tag, WORD* len) {
  // The result is a locked global block that belongs to the caller, who releases it with
  // WobFreeItemBlock. On every failure the result is null and *len is 0.
  if (len) *len = 0;
  WORD n = 0;
  const BYTE* entry = item ? AttrFindInDoc(outline, item, tag, &n) : nullptr;
  if (!entry || !n) return nullptr;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, n);
  BYTE* p = h ? (BYTE*)GlobalLock(h) : nullptr;
  if (!p) {
    if (h) GlobalFree(h);
    return nullptr;
  }
  // The entry may move when the outline's heap grows: it is read again after the allocation.
  entry = AttrFindInDoc(outline, item, tag, &n);
  // The second lookup sets n again, so the new length must fit the block allocated for the first
  // one.
  if (!entry || GlobalSize(h) < n) {
    WobFreeItemBlock(p);
    return nullptr;
  }
  memcpy(p, entry, n);
  if (len) *len = n;
  return p;
}

// Takes the native address of a locked global block and finds the handle through its selector.
// WobFreeLumoraColumnData releases the data of single columns this way as well.
void WobFreeItemBlock(BYTE* block) {
  if (!block) return;
  HGLOBAL h = (HGLOBAL)LOWORD(GlobalHandle(HIWORD(NativeToFar(block))));
  if (!h) return;
  GlobalUnlock(h);
  GlobalFree(h);
}

// Reads the count from the header without checking the records, so it can be above zero for a
// block that WobLumoraReadSettings rejects.
WORD WobLumoraColumnCount(HOUTLINE outline, HITEM item) {
  WORD n = 0;
  const BYTE* s = item ? AttrFindInDoc(outline, item, ATAG_LUMORACOLUMNINFO, &n) : nullptr;
  return s && n >= lcsRecords ? GetWord(s, lcsCount) : 0;
}

// A null output is skipped; the others need room for kLumoraNameBytes characters.
BOOL WobLumoraNames(HWND window, char* database, char* user, char* password) {
  HOUTLINE outline = 0;
  HITEM item = ItemOf(window, &outline);
  WORD n = 0;
  const BYTE* d = item ? AttrFindInDoc(outline, item, ATAG_LUMORAQUERYDEF, &n) : nullptr;
  if (!d || n < lqdTexts) return FALSE;
  for (auto [at, out] : {std::pair{lqdDatabase, database}, {lqdUser, user}, {lqdPassword, password}})
    if (out) snprintf(out, kLumoraNameBytes, "%s", Name20(d + at).c_str());
  return TRUE;
}

// A column out of range still returns TRUE with an empty buffer: of three columns, number 4 gives
// "". FALSE means that the column block is absent or unreadable.
BOOL WobLumoraColumnName(HWND table, HITEM item, int column, char* buffer, int size) {
  if (buffer && size > 0) buffer[0] = 0;
  HOUTLINE outline = table ? WobWindowOutline(table) : 0;
  WORD n = 0;
  const BYTE* s = item ? AttrFindInDoc(outline, item, ATAG_LUMORACOLUMNINFO, &n) : nullptr;
  std::vector<LumoraColumn> columns;
  if (!s || !WobLumoraReadSettings(s, n, &columns)) return FALSE;
  if (column >= 1 && (size_t)column <= columns.size() && buffer && size > 0)
    snprintf(buffer, (size_t)size, "%s", columns[(size_t)column - 1].name.c_str());
  return TRUE;
}

BOOL WobLumoraLoad(HOUTLINE outline, HITEM item, LumoraTable* out, BOOL* present) {
  *out = LumoraTable{};
  *present = FALSE;
  // There are three outcomes: no definition gives FALSE with *present FALSE, an unreadable block
  // gives FALSE with *present TRUE, and TRUE means a loaded table. WobLumoraSelect depends on the
  // difference.
  WobOutlineScope in(outline);
  WORD dn = 0, sn = 0;
  const BYTE* d = AttrFindInDoc(outline, item, ATAG_LUMORAQUERYDEF, &dn);
  if (!d || !dn) return FALSE;
  *present = TRUE;
  if (!WobLumoraReadDef(d, dn, &out->def)) return FALSE;
  const BYTE* s = AttrFindInDoc(outline, item, ATAG_LUMORACOLUMNINFO, &sn);
  // A missing column block is no error; the table then has no columns.
  if (s && sn && !WobLumoraReadSettings(s, sn, &out->columns)) return FALSE;
  out->name = ItemText(item);
  return TRUE;
}

// ---- the statements --------------------------------------------------------------------------

BOOL WobLumoraLinkText(const LumoraTable& t, HITEM item, std::string* links, std::string* badColumn) {
  links->clear();
  // An item without Object Links succeeds with empty links.
  HITEM objectLinks = ObjectLinks(item);
  if (!objectLinks) return TRUE;
  // The first link stands alone and later ones are joined with AND: DEPT with "= 7", then ID with
  // "> 5", gives DEPT = 7 AND ID > 5, apart from extra blanks.
  auto add = [&](const std::string& name, HITEM condition) {
    std::string text = ItemText(condition);
    *links = links->empty() ? " " + name + " " + text + " " : " " + *links + " AND " + name + " " + text + " ";
  };
  std::string column;
  bool inColumn = false;
  // Constraints may be children of a column entry or follow it as siblings. A sibling belongs to
  // the last column seen, and one before any column is ignored.
  for (HITEM e = OutlGetFirstChild(objectLinks); e; e = OutlGetNextSibling(e)) {
    WORD type = OutlItemType(e);
    if (type == ITYP_ObjectLinksColumn) {
      std::string text = ItemText(e);
      char* end = nullptr;
      long b = strtol(text.c_str(), &end, 10);
      // The whole text has to be a number: "2" is accepted, while "2a" leaves a rest and is
      // reported in *badColumn.
      bool number = !text.empty() && end && *end == 0;
      if (!number || b < 1 || (size_t)b > t.columns.size()) {
        *badColumn = text;
        return FALSE;
      }
      column = t.columns[(size_t)b - 1].name;
      inColumn = true;
      for (HITEM c = OutlGetFirstChild(e); c; c = OutlGetNextSibling(c))
        if (OutlItemType(c) == ITYP_ObjectLinksConstraint) add(column, c);
    } else if (type == ITYP_ObjectLinksConstraint && inColumn) {
      add(column, e);
    }
  }
  return TRUE;
}

// A query object gets no ROWID whatever the brand.
BOOL WobLumoraUsesRowId(const LumoraTable& t, DWORD brand) { return brand == kBrandRowId && !t.def.QueryObject(); }

// The stored condition goes in unchanged, while links alone get a WHERE in front, so the condition
// text has to bring its own.
std::string WobLumoraSelectText(const LumoraTable& t, DWORD brand, const std::string& links) {
  const std::string& cond = t.def.condition;
  std::string part;
  if (!cond.empty() && !links.empty()) part = " " + cond + " AND " + links + "  ";
  else if (!cond.empty()) part = cond;
  else if (!links.empty()) part = " WHERE  " + links;
  BOOL rowId = WobLumoraUsesRowId(t, brand);
  // The row identifier comes after the columns. For table T with two columns the binds are :T#1,
  // :T#2 and, for ROWID, :T#3, the same number that the delete and update statements use.
  size_t fetched = t.columns.size() + (rowId ? 1 : 0);
  std::string into = " INTO ";
  for (size_t i = 1; i <= fetched; i++) into += (i > 1 ? ", " : "") + Bind(t.name, (int)i);
  return t.def.select + " " + (rowId ? ", ROWID" : "") + " " + into + " " + t.def.from + " " + part + " " + t.def.order;
}

// Strips a leading FROM in any letter case: "FROM emp" gives "emp". "FROMAGE" has no blank after
// the fourth letter and comes back unchanged.
std::string WobLumoraTableOfFrom(const std::string& from) {
  size_t i = 0;
  while (i < from.size() && isspace((unsigned char)from[i])) i++;
  size_t k = i;
  if (from.size() - i >= 4 && strncasecmp(from.c_str() + i, "FROM", 4) == 0 &&
      (from.size() - i == 4 || isspace((unsigned char)from[i + 4]))) {
    k = i + 4;
    while (k < from.size() && isspace((unsigned char)from[k])) k++;
  } else {
    return from;
  }
  return from.substr(k);
}

// The from text keeps its FROM here, unlike in the insert and update. With keys ID and LINE as
// columns 1 and 2 of T, the condition is ID = :T#1 AND LINE = :T#2.
std::string WobLumoraDelete(const LumoraTable& t, DWORD brand) {
  size_t n = t.columns.size();
  if (n == 0) return "";
  if (brand == kBrandRowId) return "DELETE " + t.def.from + " WHERE ROWID = " + Bind(t.name, (int)n + 1) + " ";
  std::vector<std::pair<std::string, int>> keys;
  // Without usable keys the result is empty, so no delete without a WHERE is ever built.
  if (!KeyNames(t, &keys) || keys.empty()) return "";
  std::string s;
  for (size_t i = 0; i < keys.size(); i++)
    s += (i == 0 ? "DELETE " + t.def.from + " WHERE " : std::string(" AND ")) + keys[i].first + " = " +
         Bind(t.name, keys[i].second) + " ";
  return s;
}

std::string WobLumoraInsert(const LumoraTable& t, DWORD) {
  std::string names, values;
  // Skipped columns do not shift the binds: with A, an unnamed column and C, the values are :T#1
  // and :T#3.
  for (size_t i = 0; i < t.columns.size(); i++) {
    if (t.columns[i].name.empty()) continue;   // a column the query computes
    names += (names.empty() ? "" : " ,") + t.columns[i].name;
    values += (values.empty() ? "" : " ,") + Bind(t.name, (int)i + 1);
  }
  if (names.empty()) return "";
  return "INSERT INTO " + WobLumoraTableOfFrom(t.def.from) + " (" + names + " ) VALUES ( " + values + " )";
}

// Sets every named column, then picks the row by ROWID or by the keys. As with the delete, missing
// or unusable keys give an empty string instead of an update of the whole table.
std::string WobLumoraUpdate(const LumoraTable& t, DWORD brand) {
  std::string sets;
  for (size_t i = 0; i < t.columns.size(); i++) {
    if (t.columns[i].name.empty()) continue;
    sets += (sets.empty() ? "" : " ,") + t.columns[i].name + " = " + Bind(t.name, (int)i + 1);
  }
  if (sets.empty()) return "";
  std::string s = "UPDATE " + WobLumoraTableOfFrom(t.def.from) + " SET " + sets + " ";
  if (brand == kBrandRowId) return s + " WHERE ROWID = " + Bind(t.name, (int)t.columns.size() + 1) + " ";
  std::vector<std::pair<std::string, int>> keys;
  if (!KeyNames(t, &keys) || keys.empty()) return "";
  for (size_t i = 0; i < keys.size(); i++)
    s += (i == 0 ? " WHERE " : " AND ") + keys[i].first + " = " + Bind(t.name, keys[i].second) + " ";
  return s;
}

// ---- the table -----------------------------------------------------------------------------

BOOL WobLumoraColumnDefs(HOUTLINE outline, HITEM item, BYTE* spec, DWORD specSize) {
  // Completes a table spec whose column count and view kind the caller has already set; column
  // widths, flags, titles and data are filled in here.
  WobOutlineScope in(outline);
  WORD sn = 0, dn = 0;
  const BYTE* s = AttrFindInDoc(outline, item, ATAG_LUMORACOLUMNINFO, &sn);
  std::vector<LumoraColumn> columns;
  if (s && !WobLumoraReadSettings(s, sn, &columns)) return FALSE;
  // The copy has the same layout as the block, so c.dataOffset is valid in it.
  std::vector<BYTE> settings(s, s + (s ? sn : 0));   // the data bytes are copied from here
  LumoraDef def;
  const BYTE* d = AttrFindInDoc(outline, item, ATAG_LUMORAQUERYDEF, &dn);
  // A missing or unreadable definition counts as not editable.
  bool tableObject = d && WobLumoraReadDef(d, dn, &def) && !def.QueryObject();
  WORD n = GetWord(spec, wtsColumns);
  // The spec needs one column more than the settings, for the row identifier: three columns need a
  // count of 4.
  if (n != columns.size() + 1 || specSize < WobTableSpecSize(n)) return FALSE;
  WORD view = GetWord(spec, wtsViewKind);
  int dpi = 0;
  if (HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr)) {
    dpi = GetDeviceCaps(ic, LOGPIXELSX);
    DeleteDC(ic);
  }
  if (dpi <= 0) dpi = kDefaultPixelsPerInch;
  FARPTR specFar = NativeToFar(spec);
  // The titles lie behind the column records in slots of equal size, so the slot of column k is
  // found by multiplication.
  DWORD titles = wtsColumnRecords + (DWORD)wtsColumnBytes * n + 25;
  for (WORD k = 0; k < n; k++) {
    BYTE* rec = spec + wtsColumnRecords + wtsColumnBytes * k;
    DWORD titleOff = titles + (DWORD)wtsTitleBytes * k;
    SetWord(rec, wtcMaxLength, kLumoraDataLength);
    // The title pointer is set before the last column is skipped, so that record has a valid one
    // too.
    SetDword(rec, wtcTitle, specFar + titleOff);
    bool last = k + 1 == n;
    if (last) continue;   // the row identifier's column: no width, no title, not shown
    const LumoraColumn& c = columns[k];
    // Thousandths of an inch to pixels, rounded half away from zero.
    LONG px = (LONG)(((long long)(int32_t)c.width * dpi + ((int32_t)c.width < 0 ? -500 : 500)) / 1000);
    // A width of 1510 at 96 pixels per inch is 144.96 and becomes 145. A negative width ends as 0,
    // and the upper limit keeps the word positive when read as signed.
    SetWord(rec, wtcWidth, (WORD)std::clamp<LONG>(px, 0, 0x7FFF));
    DWORD flags = c.hidden ? 0u : (DWORD)kColVisible;
    if (tableObject) flags |= kColEditable;
    // 0xFFFF in either value means that the column has no stored place.
    if (c.extra1 != 0xFFFF && c.extra2 != 0xFFFF) {
      flags |= kColPlaced;
      SetWord(rec, 13, c.extra1);
      SetWord(rec, 15, c.extra2);
    }
    if (view == kViewForm || view == kViewFields) {
      flags |= kColFirstFlag2 | c.flags;
      if (c.dataLength) {
        // The data gets a global block of its own, linked from the record. If a later allocation
        // fails, earlier blocks stay linked, where WobFreeLumoraColumnData finds them.
        HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, c.dataLength);
        BYTE* p = h ? (BYTE*)GlobalLock(h) : nullptr;
        if (!p) {
          if (h) GlobalFree(h);
          return FALSE;
        }
        memcpy(p, settings.data() + c.dataOffset, c.dataLength);
        SetDword(rec, 19, NativeToFar(p));
      }
      SetWord(rec, 17, c.dataLength);
      SetWord(rec, 23, c.extra3);
      // This has to come after the placement above: a stored 10 becomes 62.
      if (view == kViewForm) SetWord(rec, 15, (WORD)(GetWord(rec, 15) + 52));
    }
    SetDword(rec, wtcFlags, flags);
    // The cut leaves room for the closing zero in the slot.
    size_t len = std::min<size_t>(c.title.size(), kTitleMax);
    memcpy(spec + titleOff, c.title.data(), len);
    spec[titleOff + len] = 0;
  }
  return TRUE;
}

// Releases the column data that WobLumoraColumnDefs linked into the spec, but not the spec itself,
// and has to run while the spec still exists.
void WobFreeLumoraColumnData(HGLOBAL spec) {
  BYTE* b = spec ? (BYTE*)GlobalLock(spec) : nullptr;
  if (!b) return;
  WORD n = GetWord(b, wtsColumns);
  // The count comes from the block, so the size is checked before the records are walked.
  if (GlobalSize(spec) >= WobTableSpecSize(n))
    for (WORD k = 0; k < n; k++) {
      BYTE* rec = b + wtsColumnRecords + wtsColumnBytes * k;
      FARPTR data = GetDword(rec, 19);
      if (!data) continue;
      WobFreeItemBlock((BYTE*)FarToNative(data));
      // Clearing the pointer keeps a second call from freeing the same block again.
      SetDword(rec, 19, 0);
    }
  GlobalUnlock(spec);
}

void WobApplyLumoraFont(HWND table) {
  HOUTLINE outline = 0;
  HITEM item = ItemOf(table, &outline);
  WORD n = 0;
  const BYTE* d = item ? AttrFindInDoc(outline, item, ATAG_LUMORAQUERYDEF, &n) : nullptr;
  if (!d || n < lqdTexts) return;
  DWORD text = GetDword(d, lqdLong1), background = GetDword(d, lqdLong2);
  // Equal colours (an empty definition's zeros) would hide the rows: the defaults stay.
  if (text != background) ClrSetWindowColors(table, text & 0xFFFFFF, background & 0xFFFFFF, FALSE);
  LOGFONT lf;
  GdiUnpackLogFont(d + lqdSettings, &lf);
  // Without a face name the window keeps its font; the colours above are already set by then.
  if (!lf.lfFaceName[0]) return;
  int points = 0;
  if (HDC dc = GetDC(table)) {
    int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    int height = lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight;
    // Either sign of the height is taken as the same size. A height of 16 at 96 pixels per inch
    // gives (1152 + 48) / 96 = 12 points.
    if (dpi > 0) points = (height * 72 + dpi / 2) / dpi;
    ReleaseDC(table, dc);
  }
  ClrSetChildFont(table, lf.lfFaceName, points, ClrFontStyleFromLogFont(&lf), TRUE, FALSE);
}

// Runs the whole query: load the definition, connect, build the links and the select text, fill
// the table, then refresh the detail tables. TRUE also covers a table that has nothing to run.
BOOL WobLumoraSelect(HWND table) {
  HOUTLINE outline = 0;
  HITEM item = ItemOf(table, &outline);
  if (!item || !WobIsLumoraWindow(table)) return FALSE;
  LumoraTable t;
  BOOL present = FALSE;
  // No definition counts as success, an unreadable one as failure.
  if (!WobLumoraLoad(outline, item, &t, &present)) return !present;
  if (t.def.select.empty()) return TRUE;   // an empty definition: no query yet
  HCURSOR was = SetCursor(LoadCursor(0, IDC_WAIT));
  // The destructor puts the old cursor back on every return below.
  struct Restore {
    HCURSOR c;
    ~Restore() { SetCursor(c); }
  } restore{was};
  std::string database, user, password;
  ConnectTexts(t.def, &database, &user, &password);
  WORD h = 0;
  BOOL connected = SqlConnectHandle(&h, database.c_str(), user.c_str(), password.c_str());
  std::fill(password.begin(), password.end(), '\0');
  if (!connected) return FALSE;
  SqlCursorSlot* s = SqlSlot(h);
  DWORD brand = s ? s->brand : 0;
  if (s && brand == kBrandRowId) {
    BYTE one[4] = {1, 0, 0, 0};
    // The flag is recorded only when the driver accepted the setting.
    if (DbcSetParameter(s->cursor, dorParmPreserve, one, 0)) s->flags |= SQLF_PRESERVE;
  }
  std::string links, bad;
  BOOL linked;
  {
    // The outline is current just for the walk over the links; the scope closes before the message
    // box and the query.
    WobOutlineScope in(outline);
    linked = WobLumoraLinkText(t, item, &links, &bad);
  }
  if (!linked) {
    // From the connect on, a failing path has to give the handle back itself until the table has
    // taken it.
    SqlDisconnectHandle(h);
    MsgBoxId(table, kIdsBadLinkColumn, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  std::string text = WobLumoraSelectText(t, brand, links);
  RunContextFrame frame;
  if (!TableContext(table, &frame)) {
    SqlDisconnectHandle(h);
    return FALSE;
  }
  BOOL ok = FALSE;
  // The saved context is popped whether the fill succeeds, returns FALSE or is broken off by a
  // runtime error, which RunCatch reports as nonzero.
  RunPushContext();
  int failure = RunCatch([&] {
    RunRestoreContext(&frame);
    ok = SqlPopulateTable(table, h, text, KOR_TBL_FILLNORMAL);
  });
  RunPopContext();
  if (failure || !ok) {
    // A handle the table did not take goes now (one it took goes with its next reset).
    if (KorGetWindowHooks() && KorGetWindowHooks()->tableSqlHandle && KorGetWindowHooks()->tableSqlHandle(table) != h)
      SqlDisconnectHandle(h);
    return FALSE;
  }
  // The first row comes before the details, because their link conditions read this table's focus
  // row.
  KorLumoraFirstRow(table);
  SendMessage(table, KOM_LumoraDoDetails, 0, 0);
  return TRUE;
}

// Collects the names of the detail tables without repeats, then evaluates one reset call for each
// in this table's context.
BOOL WobLumoraDoDetails(HWND table) {
  HOUTLINE outline = 0;
  HITEM item = ItemOf(table, &outline);
  if (!item || !WobIsLumoraWindow(table)) return FALSE;
  std::vector<std::string> details;
  {
    WobOutlineScope in(outline);
    // The detail tables: the one the window's attribute store holds, then the Detail Table
    // entries of its Object Links item.
    char text[256] = "";
    AttrCopyValueText(item, ITYP_ObjectLinksDetailTable, text, sizeof text);
    // This entry is added even when empty, so the empty names are removed after the loop.
    details.push_back(text);
    HITEM links = ObjectLinks(item);
    for (HITEM e = links ? OutlGetFirstChild(links) : 0; e; e = OutlGetNextSibling(e))
      if (OutlItemType(e) == ITYP_ObjectLinksDetailTable &&
          std::find(details.begin(), details.end(), ItemText(e)) == details.end())
        details.push_back(ItemText(e));
    details.erase(std::remove(details.begin(), details.end(), std::string()), details.end());
  }
  RunContextFrame frame;
  // Having no details, or no context to run them in, is not a failure.
  if (details.empty() || !TableContext(table, &frame)) return TRUE;
  // The details' link conditions bind this table's columns: they read its focus row.
  KorLumoraFocusContext(table);
  char format[64] = "KorLumoraTblMaybeReset(%s)";
  LoadString(KrnProgramInstance(), kIdsMaybeReset, format, sizeof format);
  for (const std::string& name : details) {
    // The "%s" in the format is replaced by the name, so the two lengths plus the closing zero are
    // enough.
    std::vector<char> text(strlen(format) + name.size() + 1);
    snprintf(text.data(), text.size(), format, name.c_str());
    KorEvalOutcome out;
    // The first call that fails ends the loop, and later detail tables are not reset.
    if (KorEvaluateInFrame(text.data(), &frame, FALSE, &out) == 0) return FALSE;
  }
  return TRUE;
}

// Passes the address of a constant that lives as long as the program, so the pointer stays valid.
void WobInstallLumoraHooks() { KorSetLumoraHooks(&kHooks); }
