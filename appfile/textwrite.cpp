// Text outlines, writing: one line per item (".head" lines or tab-indented lines), then its
// ".data" blocks, its "Resource Id:" line and its attribute lines (plain for class-capable items,
// framed by ".winattr" / ".end" for remarks that hold a window's attributes).
// Owns the writer state (output string, form, level) and the text-form setting.
// Called by the file commands, the clipboard and the text reader's tests.
#include "appfile/textwrite.h"

#include <cstdio>
#include <cstring>

#include "appfile/crc32.h"
#include "outline/attr.h"
#include "outline/classstore.h"
#include "outline/doc.h"
#include "outline/inherit.h"
#include "outline/itype.h"
#include "outline/restable.h"
#include "outline/tree.h"
#include "platform/win/kernel/resource.h"

namespace {

BOOL g_indented = FALSE;

// The current outline's resource table.
BOOL TableInfo(WORD h, WORD* type, LONG* value, BOOL* hasName) { return ResGetInfo(0, h, type, value, hasName); }
BYTE* TableStored(WORD h, DWORD* length) { return ResGetStoredData(0, h, length); }
void TableFree(BYTE* copy) { MemFreeHeadered(copy); }
WORD TableAdd(WORD type) { return ResAddByName(0, nullptr, type); }
BOOL TableSetLong(WORD h, LONG value) { return ResSetLong(0, h, value); }
BOOL TableSetStored(WORD h, const BYTE* image, DWORD length) { return ResSetStoredData(0, h, image, length); }
BOOL TableSetData(WORD h, const BYTE* data, DWORD length) { return ResSetData(0, h, data, length, TRUE); }
void TableRelease(WORD h) { ResRelease(0, h); }
const AppTextResourceOps kTableOps = {TableInfo, TableStored, TableFree, TableAdd,
                                      TableSetLong, TableSetStored, TableSetData, TableRelease};
const AppTextResourceOps* g_resOps = &kTableOps;

enum class Form { text, indented, memory };

struct Writer {
  std::string out;
  Form form;
};

bool Tabbed(const Writer& w) { return w.form != Form::text; }

void Tabs(Writer& w, int n) { w.out.append((size_t)(n > 0 ? n : 0), '\t'); }

// One item line. In the tab forms every line break of a multi-line value is followed by the
// indentation of its continuation lines (level + 2 tabs).
void WriteLine(Writer& w, int level, bool hasChildren, const std::string& label, const std::string& value) {
  if (Tabbed(w)) {
    Tabs(w, level);
    w.out += label;
    if (!value.empty()) {
      w.out += ' ';
      for (size_t i = 0; i < value.size(); i++) {
        w.out += value[i];
        if (value[i] == '\n' && i > 0 && value[i - 1] == '\r') Tabs(w, level + 2);
      }
    }
  } else {
    char head[32];
    snprintf(head, sizeof head, ".head %d %c  ", level, hasChildren ? '+' : '-');
    w.out += head;
    w.out += label;
    if (!label.empty() && !value.empty()) w.out += ' ';
    w.out += value;
  }
  w.out += "\r\n";
}

// A ".data" block: 32 bytes per line in groups of 8, each line led by its offset.
void WriteDataBlock(Writer& w, const std::string& header, const BYTE* data, DWORD len) {
  if (!len) return;
  w.out += ".data ";
  w.out += header;
  char buf[16];
  for (DWORD i = 0; i < len; i++) {
    if (i % 32 == 0) {
      snprintf(buf, sizeof buf, "\r\n%04lX: ", (unsigned long)i);
      w.out += buf;
    } else if (i % 8 == 0) {
      w.out += ' ';
    }
    snprintf(buf, sizeof buf, "%02X", data[i]);
    w.out += buf;
  }
  w.out += "\r\n.enddata\r\n";
}

// The block of one attribute value with a text-flagged tag; RESOURCE values dump the stored image
// of their entry, and only when it holds embedded data and names no file.
void WriteTagValue(Writer& w, BYTE tag, const BYTE* data, WORD len) {
  if (tag >= ATAG_COUNT || !kAttrTagInfo[tag].textFlag || !data || !len) return;
  if (tag != ATAG_RESOURCE) {
    WriteDataBlock(w, kAttrTagInfo[tag].name, data, len);
    return;
  }
  if (len < 2 || !g_resOps || !g_resOps->getInfo || !g_resOps->getStored) return;
  WORD handle = GetWord(data, 0);
  WORD type = 0;
  LONG value = 0;
  BOOL hasName = FALSE;
  if (!handle || !g_resOps->getInfo(handle, &type, &value, &hasName) || hasName) return;
  DWORD length = 0;
  BYTE* image = g_resOps->getStored(handle, &length);
  if (!image) return;
  if (length) {
    char header[96];
    snprintf(header, sizeof header, "%s %u %lu 1 %lu", kAttrTagInfo[tag].name, (unsigned)type,
             (unsigned long)(DWORD)value, (unsigned long)UtilCrc32(image, length, 0xFFFFFFFFu));
    WriteDataBlock(w, header, image, length);
  }
  if (g_resOps->freeCopy) g_resOps->freeCopy(image);
}

bool IsTextTag(BYTE tag) { return tag < ATAG_COUNT && kAttrTagInfo[tag].textFlag; }

// The data blocks of the item's own attribute list.
void WriteData(Writer& w, HITEM item) {
  for (BYTE tag = 1; tag < ATAG_COUNT; tag++) {
    if (!IsTextTag(tag)) continue;
    WORD len = 0;
    const BYTE* p = AttrFind(item, tag, &len);
    if (p) WriteTagValue(w, tag, p, len);
  }
}

// The data blocks of one attribute type's slots in the item's class store.
void WriteClassData(Writer& w, HITEM item, WORD attrType) {
  for (BYTE tag : ItypValueTags(attrType)) {
    if (!IsTextTag(tag)) continue;
    WORD len = 0;
    const BYTE* p = AttrFindInClassStore(HIWORD(item), LOWORD(item), attrType, tag, &len);
    if (p && AttrIsVariableTag(tag)) WriteTagValue(w, tag, p, len);
    else if (p) WriteTagValue(w, tag, p, AttrTagSize(tag));
  }
}

// A window's Object Links item: its entries are written below the Object Links attribute line
// (the attribute store holds the one Detail Table), not as a subtree of their own.
HITEM LinksItemOf(HITEM window) {
  if (!window || !ItypIsClassCapable(OutlItemType(window)) ||
      !ItypHasAttrType(OutlItemType(window), ITYP_ObjectLinks))
    return 0;
  HITEM links = OutlFindChild(window, ITYP_ObjectLinks, FALSE);
  return links && OutlItemType(links) == ITYP_ObjectLinks ? links : 0;
}

bool IsMergedLinks(HITEM item) {
  return OutlItemType(item) == ITYP_ObjectLinks && LinksItemOf(OutlGetParent(item)) == item;
}

void WriteItem(Writer& w, HITEM item, int level);
HITEM NextAfterSubtree(HITEM item);

// The items below item, in tree order, first at level.
void WriteSubtree(Writer& w, HITEM item, int level) {
  HITEM stop = NextAfterSubtree(item);
  int depth = OutlGetDepth(item);
  for (HITEM i = OutlGetFirstChildRaw(item); i && i != stop; i = OutlNextInTreeRaw(i))
    WriteItem(w, i, level + OutlGetDepth(i) - depth - 1);
}

// One attribute line and, one level deeper, the lines of the attribute type's own child and
// attribute types. depth guards against a type table whose lists form a cycle.
void WriteAttrTree(Writer& w, HITEM item, WORD attrType, int level, int depth) {
  if (depth > 16 || !ItypHasAttrType(OutlItemType(item), attrType)) return;
  int rows = 0;
  WriteLine(w, level, false, ItypTypeName(attrType), AttrGetSaveText(item, attrType, &rows));
  WriteClassData(w, item, attrType);
  for (const ItypChild& c : ItypFixedChildren(attrType)) WriteAttrTree(w, item, c.type, level + 1, depth + 1);
  for (WORD t : ItypAttrTypes(attrType)) WriteAttrTree(w, item, t, level + 1, depth + 1);
  if (attrType == ITYP_ObjectLinks && depth == 0)
    if (HITEM links = LinksItemOf(item)) WriteSubtree(w, links, level + 1);
}

void WriteAttrLines(Writer& w, HITEM item, WORD type, int level) {
  for (WORD t : ItypAttrTypes(type)) WriteAttrTree(w, item, t, level, 0);
}

void WriteResourceId(Writer& w, HITEM item, int level) {
  if (!ItypIsNumbered(OutlItemType(item))) return;
  WORD len = 0;
  const BYTE* p = AttrFind(item, ATAG_RESOURCEID, &len);
  if (!p || len < 2) return;
  WriteLine(w, level + 1, false, ItypTypeName(ITYP_ResourceId), std::to_string(GetWord(p, 0)));
}

// A top-level window's Visible at Design time?, kept in its own attribute list, as a line
// after its attribute lines.
void WriteDesignVisible(Writer& w, HITEM item, int level) {
  WORD value = 0;
  if (!AttrGetDesignVisible(item, &value)) return;
  const char* name = nullptr;
  for (const ItypChoice* c = ItypEnumList(ItypValueKind(ITYP_DesignVisible)); c && c->kind != ITC_END; c = ItypEnumNext(c))
    if (c->kind == ITC_ENTRY && c->value == value) name = c->name;
  if (name) WriteLine(w, level + 1, false, ItypTypeName(ITYP_DesignVisible), name);
}

// The attribute lines of a class-capable item, or the framed block of a remark that holds the
// attributes of the window type its text names.
void WriteWinAttr(Writer& w, HITEM item, int level) {
  WORD type = OutlItemType(item);
  if (ItypIsClassCapable(type)) {
    WriteAttrLines(w, item, type, level + 1);
    return;
  }
  if (type != ITYP_Remark && type != ITYP_TextItem) return;
  WORD layoutType = 0;
  if (!AttrGetWinAttr(item, &layoutType) || !ItypIsClassCapable(layoutType)) return;
  BYTE* rec = IhpHandleToPtr(item);
  bool classRelated = rec && (rec[oiFlags2] & OIF2_CLASS);
  w.out += classRelated ? ".winattr class\r\n" : ".winattr\r\n";
  // The attribute lines read the store under the window type the remark stands for.
  if (rec) SetWord(rec, oiType, layoutType);
  WriteAttrLines(w, item, layoutType, level + 1);
  if ((rec = IhpHandleToPtr(item))) SetWord(rec, oiType, type);
  w.out += ".end\r\n";
}

void WriteItem(Writer& w, HITEM item, int level) {
  int rows = 0;
  std::string value = AttrGetSaveText(item, ATTR_OWN, &rows);
  WriteLine(w, level, OutlGetFirstDisplayedChild(item) != 0, ItypTypeName(OutlItemType(item)), value);
  WriteData(w, item);
  WriteResourceId(w, item, level);
  WriteWinAttr(w, item, level);
  WriteDesignVisible(w, item, level);
}

// The next item in tree order that does not lie below item.
HITEM NextAfterSubtree(HITEM item) {
  for (HITEM a = item; a; a = OutlGetParent(a)) {
    HITEM n = OutlGetNextSiblingRaw(a);
    if (n) return n;
  }
  return 0;
}

void WriteOutline(Writer& w) {
  HITEM root = OutlDocRoot();
  if (!root) return;
  int rootDepth = OutlGetDepth(root);
  HITEM item = OutlGetFirstChildRaw(root);
  while (item) {
    if (OutlIsIncludedItem(item) || IsMergedLinks(item)) {
      item = NextAfterSubtree(item);
      continue;
    }
    WriteItem(w, item, OutlGetDepth(item) - rootDepth - 1);
    item = OutlNextInTreeRaw(item);
  }
}

}  // namespace

void AppTextSetIndented(BOOL indented) { g_indented = indented ? TRUE : FALSE; }
BOOL AppTextIsIndented() { return g_indented; }

const AppTextResourceOps* AppTextSetResourceOps(const AppTextResourceOps* ops) {
  const AppTextResourceOps* old = g_resOps;
  g_resOps = ops;
  return old;
}
const AppTextResourceOps* AppTextGetResourceOps() { return g_resOps; }

std::string AttrGetSaveText(HITEM item, WORD type, int* rows) {
  if (rows) *rows = OutlGetOwnRows(item);
  WORD itemType = OutlItemType(item);
  WORD attrType = type == ATTR_OWN ? itemType : type;
  if (attrType != itemType && AttrIsClassSlot(item, attrType) &&
      AttrIsInheritedForItem(HIWORD(item), LOWORD(item), attrType)) {
    if (ItypOwnValueTag(attrType) != ATAG_LIST) return std::string();
    char buf[64];
    if (LoadString(0, APPTEXT_ID_CLASS_DEFAULT, buf, sizeof buf) > 0) return buf;
    return "Class Default";
  }
  WORD len = 0;
  const char* t = AttrGetItemValueText(item, type, FALSE, &len);
  return std::string(t ? t : "", t ? len : 0);
}

std::string AppTextWriteString(BOOL indented) {
  Writer w{std::string(), indented ? Form::indented : Form::text};
  WriteOutline(w);
  return w.out;
}

BOOL AppFileWriteText(HFILE file) {
  if (file == HFILE_ERROR) return FALSE;
  // Every used segment comes into memory before the walk.
  if (BYTE* rec = DocCurRecord()) {
    WORD end = GetWord(rec, drSegTableEnd);
    for (WORD seg = drSegTable; seg < end; seg += seBytes) {
      BYTE* e = DocSegEntryPtr(seg);
      if (e && (e[seFlags] & SEG_IN_USE)) DocSegLock(seg);
    }
  }
  std::string text = AppTextWriteString(g_indented);
  const char* p = text.data();
  size_t left = text.size();
  while (left) {
    UINT chunk = left > 0x8000 ? 0x8000 : (UINT)left;
    if (_lwrite(file, p, chunk) != chunk) return FALSE;
    p += chunk;
    left -= chunk;
  }
  return _lwrite(file, p, 0) == 0;
}

HGLOBAL AppFileTextToMemory(HOUTLINE outline) {
  HOUTLINE previous = DocSetCurrent(outline);
  Writer w{std::string(), Form::memory};
  WriteOutline(w);
  DocSetCurrent(previous);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, (DWORD)w.out.size() + 1);
  if (!block) return 0;
  char* p = (char*)GlobalLock(block);
  if (!p) {
    GlobalFree(block);
    return 0;
  }
  memcpy(p, w.out.data(), w.out.size());
  p[w.out.size()] = 0;
  GlobalUnlock(block);
  return block;
}
