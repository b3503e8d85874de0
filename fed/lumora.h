// Lumora tables: table windows whose rows come from a query definition that the query tool wrote
// into the item. Two attributes hold it, both kept byte for byte in application files: tag 23,
// the column settings (a header and one variable-length record per column), and tag 22, the
// query definition (connect defaults, flags, key columns and the texts of the query). This file
// reads both with bounds on every field, builds the SELECT and the write-back statements from
// them, fills the column records of a table definition block, runs the query into the table and
// refreshes the linked detail tables. Called by the table glue (the definition block and the
// run-time table messages 0x2036 and 0x2037) and, through KorLumoraHooks, by the Lumora table
// built-ins.
#pragma once

#include <string>
#include <vector>

#include "outline/heap.h"
#include "platform/win/wintypes.h"

// ---- the stored query definition (tag 22) ----------------------------------------------------
enum : WORD {
  lqdDatabase = 0, lqdUser = 20, lqdPassword = 40,   // 20-byte zero-terminated names
  lqdSettings = 60,                                   // 50 bytes kept as received (a LOGFONT at 60)
  lqdLong1 = 110, lqdLong2 = 114,                     // the text and background colours
  lqdFlags = 118, lqdKeys = 120,                      // 40 key-column bytes, ending with 0
  lqdTexts = 160,
};
constexpr WORD kLumoraNameBytes = 20;
constexpr WORD kLumoraKeyBytes = 40;
constexpr WORD kLumoraNewDefBytes = 161;   // an empty definition: zeros and the kind bit
enum : BYTE { LQD_QUERYOBJECT = 0x01, LQD_HASCONDITION = 0x02 };
// The texts after lqdTexts, in order.
enum : int { LQT_SELECT = 0, LQT_FROM = 1, LQT_CONDITION = 2, LQT_ORDER = 3, LQT_FURTHER = 4 };

struct LumoraDef {
  std::string database, user, password;
  BYTE flags = 0;
  std::vector<BYTE> keys;              // 1-based column numbers
  std::string select, from, condition, order;
  std::vector<std::string> further;    // at most two further server texts
  bool QueryObject() const { return (flags & LQD_QUERYOBJECT) != 0; }
};
// Reads a definition: FALSE when it is shorter than its fixed part or a text runs past its end
// (a definition that ends at a text boundary has the remaining texts empty).
BOOL WobLumoraReadDef(const BYTE* def, size_t len, LumoraDef* out);
// The text of entry index (LQT_) of a definition; FALSE when it runs past the end.
BOOL WobLumoraListEntry(const BYTE* def, size_t len, int index, std::string* out);
// The four texts of a definition's text part.
BOOL WobLumoraSplitTexts(const BYTE* def, size_t len, std::string* select, std::string* from,
                         std::string* condition, std::string* order);
// The bytes of a new item's definition: 161 zeros, the kind bit set for a query object.
std::vector<BYTE> WobLumoraNewDef(BOOL queryObject);
// A definition made from its parts (the inverse of WobLumoraReadDef; the settings bytes and the
// two longs given as 58 bytes from lqdSettings, or zeros).
std::vector<BYTE> WobLumoraBuildDef(const LumoraDef& def, const BYTE* settings58);

// ---- the column settings (tag 23) ----------------------------------------------------------
enum : WORD { lcsCount = 4, lcsRecords = 6 };
enum : WORD {
  lcrWidth = 2, lcrExtra1 = 12, lcrExtra2 = 14, lcrDataLength = 16, lcrFlags = 18, lcrExtra3 = 22,
  lcrHidden = 24, lcrTexts = 48,
};
struct LumoraColumn {
  DWORD width = 0;          // thousandths of an inch
  WORD extra1 = 0xFFFF, extra2 = 0xFFFF, extra3 = 0;
  DWORD flags = 0;
  bool hidden = false;
  std::string title, name, third;
  size_t offset = 0;        // of the record in the block
  size_t dataOffset = 0;    // of the record's n data bytes in the block
  WORD dataLength = 0;
};
// Reads the header's count of records; FALSE when the block is shorter than the header or a
// record (its texts or its data) runs past the end.
BOOL WobLumoraReadSettings(const BYTE* block, size_t len, std::vector<LumoraColumn>* out);

// ---- the item's blocks ---------------------------------------------------------------------
// A copy of the item's entry of the tag in a new movable zero-filled global block, locked (its
// length in *len); 0 when there is none or memory runs out. WobFreeItemBlock frees it.
BYTE* WobCopyItemBlock(HOUTLINE outline, HITEM item, BYTE tag, WORD* len = nullptr);
void WobFreeItemBlock(BYTE* block);
// The word at offset 4 of the item's column settings; 0 when absent.
WORD WobLumoraColumnCount(HOUTLINE outline, HITEM item);
// The three 20-byte names of the window item's definition; FALSE when it has none.
BOOL WobLumoraNames(HWND window, char* database, char* user, char* password);
// The column name of column k (1-based) of the item's settings into buffer (size bytes); FALSE
// when the item has no readable column settings (the buffer then empty).
BOOL WobLumoraColumnName(HWND table, HITEM item, int column, char* buffer, int size);

// A table's definition as the statements are built from it.
struct LumoraTable {
  std::string name;                  // the table window's name
  LumoraDef def;
  std::vector<LumoraColumn> columns;
};
// Reads the item's two attributes: FALSE when the item has no definition (*present FALSE) or
// when one of them cannot be read (*present TRUE).
BOOL WobLumoraLoad(HOUTLINE outline, HITEM item, LumoraTable* out, BOOL* present);

// ---- the generated statements ------------------------------------------------------------
// The link conditions of the Object Links of an item: for each Column entry, its Condition
// entries (its children, or the Condition entries that follow it) joined with the column's
// name. FALSE with *badColumn when an entry names no column of the table.
BOOL WobLumoraLinkText(const LumoraTable& t, HITEM item, std::string* links, std::string* badColumn);
// Whether a query fetches the row identifier: brand 1 and a table object.
BOOL WobLumoraUsesRowId(const LumoraTable& t, DWORD brand);
std::string WobLumoraSelectText(const LumoraTable& t, DWORD brand, const std::string& links);
// The write-back statements; "" when the table gives no safe statement (no columns with names,
// or on a brand without row identifiers no key columns, or a key column beyond the columns).
std::string WobLumoraDelete(const LumoraTable& t, DWORD brand);
std::string WobLumoraInsert(const LumoraTable& t, DWORD brand);
std::string WobLumoraUpdate(const LumoraTable& t, DWORD brand);
// A from clause without its leading FROM keyword and the blanks around it.
std::string WobLumoraTableOfFrom(const std::string& from);

// ---- the table -----------------------------------------------------------------------------
// A window of a Lumora item (273, 274); a table window's object type is the table kind's.
BOOL WobIsLumoraWindow(HWND hwnd);
// Fills the column records and titles of a definition block of 1 + the settings' columns
// (the per-column data copied into new global blocks); FALSE when the settings cannot be read or
// memory runs out.
BOOL WobLumoraColumnDefs(HOUTLINE outline, HITEM item, BYTE* spec, DWORD specSize);
// Frees the per-column data blocks of a definition block.
void WobFreeLumoraColumnData(HGLOBAL spec);
// The definition's colours and font on the table.
void WobApplyLumoraFont(HWND table);
// The table's query into the table (message 0x2036 and the populate built-in): TRUE when it was
// filled, or when the item has no definition.
BOOL WobLumoraSelect(HWND table);
// Message 0x2037: KorLumoraTblMaybeReset of each detail table of the Object Links.
BOOL WobLumoraDoDetails(HWND table);
// The copy from a query-tool server window (message 1564 with the clipboard formats
// "Tarvel:ColumnSettings" and "Tarvel:QueryDef"): the column settings (without the row
// identifier's record when the select list begins "SELECT ROWID,", which becomes blanks), the
// definition with its key columns by name (at most 39; names without a column skipped) and an
// empty password, and the table's View. Server 0: nothing to copy (TRUE). FALSE when a block was
// missing or unreadable (its attribute then left empty). The server window is the first word of
// the object's "Native" data; object 0: nothing to copy (TRUE); an object whose data names no
// window: FALSE, the item unchanged.
enum : UINT { kLumoraServerMessage = 1564 };
HWND OleLumoraServerWindow(DWORD object);
BOOL OleLumoraLoadData(HOUTLINE outline, HITEM item, DWORD object);
// After the server object changed: the panel placed again, the data copied from the table's
// object when fLoad, the table's columns rebuilt from the settings and the definition's font and
// colours applied. FALSE when the copy or the rebuild failed. WobLumoraObjectChanged is the
// table's side of it.
BOOL OleLumoraRefresh(HWND table, BOOL fLoad);
BOOL WobLumoraObjectChanged(HWND table, BOOL fReload);
// At design time: the object stored with the item (its resource, kind 32) made again in the
// program's object document, kept as the table's object and bound to the item. TRUE when the
// table has an object.
BOOL OleLumoraCreateObject(HWND table);
// The design-mode panel "Fdx:LumoraPanel" (child 0x7000 of a Lumora table): registration, the
// panel made and centred in the table's data area, its window procedure and its buttons'
// actions (3 and 4 insert a query or table server object, 1 and 2 open the table's object).
BOOL WobLumoraRegisterPanel(HINSTANCE hInstance);
BOOL WobLumoraCreatePanel(HWND table);   // FALSE only when the window cannot be made
BOOL WobLumoraPlacePanel(HWND table);
void WobLumoraRefreshPanel(HWND table);
LRESULT WobLumoraPanelProc(HWND panel, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL WobLumoraButtonAction(HWND panel, int button);
// Installs the Lumora services of the table built-ins (start-up of the engine).
void WobInstallLumoraHooks();
