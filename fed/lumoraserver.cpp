// The copy of a Lumora definition from a query-tool server: the server window answers message
// 1564 with a global block in the clipboard format asked for ("Tarvel:ColumnSettings" and
// "Tarvel:QueryDef"); the blocks and the texts they name become the item's column settings
// (tag 23) and query definition (tag 22). Every block the server handed over is ours and freed.
#include <algorithm>
#include <cstring>
#include <set>

#include "fed/designops.h"
#include "fed/lumora.h"
#include "fed/picture.h"
#include "fed/wspec.h"
#include "outline/attr.h"
#include "outline/indoc.h"
#include "outline/itype.h"
#include "outline/restable.h"
#include "outline/tree.h"
#include "platform/morven/morven.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/user/user.h"

namespace {

// The server's query definition.
enum : WORD {
  sqdDatabase = 0, sqdUser = 9, sqdPassword = 18, sqdSelect = 37, sqdFrom = 39, sqdCondition = 41,
  sqdOrder = 43, sqdFurther1 = 45, sqdFurther2 = 47, sqdSettings = 49, sqdKeyNames = 107,
  sqdFlags = 109, sqdSize = 110,
};
constexpr size_t kServerNameMax = 8;
constexpr char kRowIdSelect[] = "SELECT ROWID,";   // its "ROWID," becomes blanks
constexpr int kMaxKeys = kLumoraKeyBytes - 1;
enum : WORD { kViewTable = 0, kViewField = 1 };

struct Handed {
  std::set<HGLOBAL> handles;
  ~Handed() {
    for (HGLOBAL h : handles) GlobalFree(h);
  }
  std::vector<BYTE> Bytes(HGLOBAL h) {
    if (!h) return {};
    handles.insert(h);
    DWORD n = GlobalSize(h);
    const BYTE* p = n ? (const BYTE*)GlobalLock(h) : nullptr;
    if (!p) return {};
    std::vector<BYTE> b(p, p + n);
    GlobalUnlock(h);
    return b;
  }
  std::string Text(HGLOBAL h) {
    std::vector<BYTE> b = Bytes(h);
    if (b.empty()) return std::string();
    return std::string((const char*)b.data(), strnlen((const char*)b.data(), b.size()));
  }
};

std::string ServerName(const std::vector<BYTE>& q, WORD at) {
  return std::string((const char*)&q[at], strnlen((const char*)&q[at], kServerNameMax));
}

// The settings block without its first record (the row identifier's).
std::vector<BYTE> WithoutFirstRecord(const std::vector<BYTE>& s, const std::vector<LumoraColumn>& cols) {
  if (cols.empty()) return s;
  size_t second = cols.size() > 1 ? cols[1].offset : cols[0].dataOffset + cols[0].dataLength;
  std::vector<BYTE> out = s;
  out.erase(out.begin() + lcsRecords, out.begin() + (std::ptrdiff_t)second);
  SetWord(out.data(), lcsCount, (WORD)(cols.size() - 1));
  return out;
}

}  // namespace

HWND OleLumoraServerWindow(DWORD object) {
  DWORD n = object ? MrvnGetNativeData(object, nullptr, 0) : 0;
  if (n < 2) return 0;
  std::vector<BYTE> native(n);
  if (MrvnGetNativeData(object, native.data(), n) != n) return 0;
  HWND server = (HWND)GetWord(native.data(), 0);
  return IsWindow(server) ? server : 0;
}

BOOL OleLumoraLoadData(HOUTLINE outline, HITEM item, DWORD object) {
  if (!object) return TRUE;
  // A server that cannot be reached leaves the item's definition as it is.
  HWND server = OleLumoraServerWindow(object);
  if (!server) return FALSE;
  WobOutlineScope in(outline);
  Handed handed;
  UINT columnsFormat = RegisterClipboardFormat("Tarvel:ColumnSettings");
  UINT defFormat = RegisterClipboardFormat("Tarvel:QueryDef");
  HGLOBAL hColumns = (HGLOBAL)SendMessage(server, kLumoraServerMessage, columnsFormat, 0);
  HGLOBAL hDef = IsWindow(server) ? (HGLOBAL)SendMessage(server, kLumoraServerMessage, defFormat, 0) : 0;
  std::vector<BYTE> settings = handed.Bytes(hColumns), q = handed.Bytes(hDef);
  std::vector<LumoraColumn> cols;
  bool columnsRead = !settings.empty() && WobLumoraReadSettings(settings.data(), settings.size(), &cols);
  bool defRead = q.size() >= sqdSize;

  LumoraDef d;
  if (defRead) {
    d.database = ServerName(q, sqdDatabase);
    d.user = ServerName(q, sqdUser);
    // The server's password (at sqdPassword) is not copied into the outline.
    d.select = handed.Text(GetWord(q.data(), sqdSelect));
    d.from = handed.Text(GetWord(q.data(), sqdFrom));
    d.condition = handed.Text(GetWord(q.data(), sqdCondition));
    d.order = handed.Text(GetWord(q.data(), sqdOrder));
    for (WORD at : {sqdFurther1, sqdFurther2})
      if (WORD h = GetWord(q.data(), at)) d.further.push_back(handed.Text(h));
    if (d.select.compare(0, strlen(kRowIdSelect), kRowIdSelect) == 0) {
      d.select.replace(7, 6, 6, ' ');
      if (columnsRead) {
        settings = WithoutFirstRecord(settings, cols);
        cols.erase(cols.begin());
      }
    }
    // Key columns by name: the first record of that name; names without a column are skipped.
    std::vector<BYTE> names = handed.Bytes(GetWord(q.data(), sqdKeyNames));
    for (size_t at = 0; at < names.size() && names[at] && (int)d.keys.size() < kMaxKeys;) {
      std::string name((const char*)&names[at], strnlen((const char*)&names[at], names.size() - at));
      at += name.size() + 1;
      for (size_t k = 0; k < cols.size() && k < 255; k++)
        if (cols[k].name == name) {
          d.keys.push_back((BYTE)(k + 1));
          break;
        }
    }
    // The kind stays the item's: a query object unless its definition says otherwise.
    WORD n = 0;
    const BYTE* old = AttrFindInDoc(outline, item, ATAG_LUMORAQUERYDEF, &n);
    d.flags = old && n > lqdFlags ? (BYTE)(old[lqdFlags] & LQD_QUERYOBJECT) : (BYTE)LQD_QUERYOBJECT;
  }

  if (columnsRead && settings.size() <= 0xFFFF) AttrSetInDoc(outline, item, ATAG_LUMORACOLUMNINFO, settings.data(), (WORD)settings.size());
  else AttrRemoveTagInDoc(outline, item, ATAG_LUMORACOLUMNINFO);
  if (defRead) {
    BYTE extra[lqdFlags - lqdSettings];
    memcpy(extra, &q[sqdSettings], sizeof extra);
    std::vector<BYTE> def = WobLumoraBuildDef(d, extra);
    if (def.size() > 0xFFFF || !AttrSetInDoc(outline, item, ATAG_LUMORAQUERYDEF, def.data(), (WORD)def.size()))
      defRead = false;
    // The table's View from the server's flags, where the item has a place for it.
    BYTE view[2];
    SetWord(view, 0, (q[sqdFlags] & 1) ? kViewField : kViewTable);
    if (ItypHasAttrType(OutlItemType(item), ITYP_TableView)) AttrSetEx(item, ITYP_TableView, ATAG_LIST, view, 2);
  }
  if (!defRead) AttrRemoveTagInDoc(outline, item, ATAG_LUMORAQUERYDEF);
  return columnsRead && defRead;
}

BOOL OleLumoraRefresh(HWND table, BOOL fLoad) {
  HOUTLINE outline = WobWindowOutline(table);
  HITEM item = WobWindowItem(table);
  if (!item || !WobIsLumoraWindow(table)) return FALSE;
  WobLumoraPlacePanel(table);
  BOOL loaded = !fLoad || OleLumoraLoadData(outline, item, OleGetWindowObject(table));
  BOOL rebuilt = FedRebuildTableWindow(outline, item);
  // The rebuilt table may be another window of the same item.
  HWND live = WobIsLumoraWindow(table) ? table : 0;
  if (live) {
    WobApplyLumoraFont(live);
    WobLumoraRefreshPanel(live);
  }
  return loaded && rebuilt;
}

BOOL WobLumoraObjectChanged(HWND table, BOOL fReload) { return OleLumoraRefresh(table, fReload); }

BOOL OleLumoraCreateObject(HWND table) {
  HOUTLINE outline = WobWindowOutline(table);
  HITEM item = WobWindowItem(table);
  if (!item || !WobIsLumoraWindow(table) || WobIsRunMode(table)) return FALSE;
  std::vector<BYTE> data;
  {
    WobOutlineScope in(outline);
    WORD res = AttrGetResourceInDoc(outline, item, OutlItemType(item));
    DWORD size = 0;
    BYTE* p = res && ResGetLong(outline, res) == PIC_OBJECT ? ResGetData(outline, res, &size) : nullptr;
    if (p && size) data.assign(p, p + size);
    MemFreeHeadered(p);
  }
  DWORD doc = data.empty() ? 0 : PicObjectDocument(table);
  if (DWORD object = doc ? MRVNCREATEOBJECT(doc, data.data(), (DWORD)data.size(), 1) : 0) {
    OleSetWindowObject(table, object);
    OleSetObjectFlags(object, OBJ_DESIGN, TRUE);
    OleBindObject(outline, object, item);
    // The item already holds what the object was saved with: nothing to copy.
    WobLumoraObjectChanged(table, FALSE);
  }
  return OleGetWindowObject(table) != 0;
}
