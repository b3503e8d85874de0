// The catalog commands: "CATALOG TABLE" and "CATALOG COLUMN", each with optional conditions
// "NAME=value" (TBNAME, CREATOR) and an optional "SELECT name, ..." list of the catalog's
// columns TBNAME, CREATOR, COLNAME, COLTYPE, LENGTH, NULLS and REMARKS. A command is answered
// from the back end's own catalogue (its statement texts in the function table) and its rows
// are held by the client, so that it is fetched like a SELECT. Condition values are bound to
// the catalogue statement, never pasted into it; a value may be written in single quotes ('')
// when it holds a comma or a blank. Types and lengths are those the back end's describe gives
// a SELECT of the column. Called by client.cpp (compile and execute).
#include "platform/dorvel/internal.h"

#include <cctype>
#include <cstring>

namespace {

struct CatalogColumn {
  const char* name;
  BYTE type;
  BYTE length;
  bool inTables;   // a column of CATALOG TABLE too
};
// In the order of the raw rows of the back ends' catalogue statements (columns kind); the
// tables statement gives TBNAME, CREATOR and REMARKS.
enum { ccTbName, ccCreator, ccColName, ccColType, ccLength, ccNulls, ccRemarks, ccCount };
const CatalogColumn kColumns[ccCount] = {
    {"TBNAME", dorColVarchar, 64, true},  {"CREATOR", dorColVarchar, 64, true},
    {"COLNAME", dorColVarchar, 64, false}, {"COLTYPE", dorColVarchar, 18, false},
    {"LENGTH", dorColInteger, 4, false},  {"NULLS", dorColChar, 1, false},
    {"REMARKS", dorColVarchar, 254, true},
};

// Type names of the describe types (dorCol*).
const char* const kTypeNames[11] = {"",        "INTEGER", "SMALLINT", "TIMESTAMP", "CHAR", "VARCHAR",
                                    "LONG VARCHAR", "DECIMAL", "DATE", "TIME", "FLOAT"};

struct Reader {
  const std::string& s;
  size_t i = 0;
  void Blanks() {
    while (i < s.size() && isspace((BYTE)s[i])) i++;
  }
  std::string Word() {
    Blanks();
    size_t b = i;
    while (i < s.size() && (isalnum((BYTE)s[i]) || s[i] == '_')) i++;
    std::string w = s.substr(b, i - b);
    for (char& c : w) c = (char)toupper((BYTE)c);
    return w;
  }
  bool Eat(char c) {
    Blanks();
    if (i < s.size() && s[i] == c) return i++, true;
    return false;
  }
  bool AtEnd() {
    Blanks();
    return i >= s.size();
  }
  bool PeekWord(const char* w) {
    size_t keep = i;
    bool is = Word() == w;
    i = keep;
    return is;
  }
  // A condition's value: quoted, or up to a comma or a blank.
  bool Value(std::string* out) {
    Blanks();
    out->clear();
    if (i < s.size() && s[i] == '\'') {
      for (i++; i < s.size(); i++) {
        if (s[i] == '\'') {
          if (i + 1 < s.size() && s[i + 1] == '\'') { out->push_back('\''); i++; continue; }
          i++;
          return true;
        }
        out->push_back(s[i]);
      }
      return false;
    }
    while (i < s.size() && s[i] != ',' && !isspace((BYTE)s[i])) out->push_back(s[i++]);
    return !out->empty();
  }
};

int ColumnByName(const std::string& name, int kind) {
  for (int c = 0; c < ccCount; c++)
    if (name == kColumns[c].name && (kind == dorCatalogColumns || kColumns[c].inTables)) return c;
  return -1;
}

}  // namespace

bool DorIsCatalogCommand(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && isspace((BYTE)text[i])) i++;
  return text.size() - i >= 7 && strncasecmp(text.c_str() + i, "CATALOG", 7) == 0 &&
         (text.size() - i == 7 || !(isalnum((BYTE)text[i + 7]) || text[i + 7] == '_'));
}

BOOL DorCatalogCompile(DorCursor* k, DorError* e) {
  Reader r{k->original};
  r.Word();   // CATALOG
  std::string what = r.Word();
  int kind = what == "TABLE" ? dorCatalogTables : what == "COLUMN" ? dorCatalogColumns : 0;
  if (!kind) return DorFail(e, dorErrSyntax, (int)r.i), FALSE;
  std::string table, creator;
  // the conditions, up to SELECT or the end
  while (!r.AtEnd() && !r.PeekWord("SELECT")) {
    size_t at = r.i;
    std::string name = r.Word();
    std::string value;
    std::string* into = name == "TBNAME" ? &table : name == "CREATOR" ? &creator : nullptr;
    if (!into) return DorFail(e, name.empty() ? dorErrSyntax : dorErrNoColumn, (int)at), FALSE;
    if (!r.Eat('=') || !r.Value(&value)) return DorFail(e, dorErrSyntax, (int)r.i), FALSE;
    *into = value;
    r.Eat(',');
  }
  std::vector<int> select;
  if (!r.AtEnd()) {
    r.Word();   // SELECT
    do {
      size_t at = r.i;
      std::string name = r.Word();
      int c = ColumnByName(name, kind);
      if (c < 0) return DorFail(e, name.empty() ? dorErrSyntax : dorErrNoColumn, (int)at), FALSE;
      select.push_back(c);
    } while (r.Eat(','));
    if (!r.AtEnd()) return DorFail(e, dorErrSyntax, (int)r.i), FALSE;
  } else {
    for (int c = 0; c < ccCount; c++)
      if (ColumnByName(kColumns[c].name, kind) >= 0) select.push_back(c);
  }
  k->catalog = kind;
  k->catalogTable = table;
  k->catalogCreator = creator;
  k->catalogSelect = select;
  k->columns.clear();
  for (int c : select) {
    DorColumn col;
    col.name = kColumns[c].name;
    col.type = kColumns[c].type;
    col.length = kColumns[c].length;
    col.nullable = 0;
    k->columns.push_back(col);
  }
  k->commandType = dorCmdSelect;
  return TRUE;
}

void DorCatalogRow(DorCursor* k, const std::vector<std::string>& raw, std::vector<std::string>* texts,
                   std::vector<DorValue>* values) {
  // raw (UTF-8): tables: TBNAME, CREATOR, REMARKS; columns: TBNAME, CREATOR, COLNAME, type,
  // modifier, NULLS, REMARKS. texts keeps the bytes the values point at.
  std::string full[ccCount];
  LONG length = 0;
  if (k->catalog == dorCatalogTables) {
    full[ccTbName] = raw.size() > 0 ? raw[0] : "";
    full[ccCreator] = raw.size() > 1 ? raw[1] : "";
    full[ccRemarks] = raw.size() > 2 ? raw[2] : "";
  } else {
    for (int c = 0; c < ccCount && c < (int)raw.size(); c++) full[c] = raw[c];
    DorColumn col;
    k->conn->ops->describeType(full[ccColType], full[ccLength], &col);
    full[ccColType] = kTypeNames[col.type <= 10 ? (int)col.type : (int)dorColVarchar];
    length = col.type == dorColLong ? 0 : col.length;
  }
  texts->assign(k->catalogSelect.size(), std::string());
  values->assign(k->catalogSelect.size(), DorValue());
  for (size_t i = 0; i < k->catalogSelect.size(); i++) {
    int c = k->catalogSelect[i];
    DorValue& v = (*values)[i];
    if (c == ccLength) {
      v.kind = dvInt;
      v.i = length;
      continue;
    }
    (*texts)[i] = full[c];
    v.kind = dvText;
  }
  for (size_t i = 0; i < values->size(); i++)
    if ((*values)[i].kind == dvText) (*values)[i].p = (*texts)[i].data(), (*values)[i].n = (*texts)[i].size();
}
