// A generated application outline for the file tests, the fuzz target and the benchmark: form
// windows in heaps of their own with push buttons and remarks, attributes of every tag, and
// unnamed resources of a given size. Items get values from a seeded sequence, so that two
// outlines can be compared item by item.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "outline/attr.h"
#include "outline/doc.h"
#include "outline/itype.h"
#include "outline/restable.h"
#include "outline/tree.h"

struct GenOptions {
  int windows = 6;            // form windows, each in a heap of its own
  int buttonsPerWindow = 40;
  int remarksPerButton = 3;
  std::vector<DWORD> resourceSizes = {1000, 50000};
  bool compressResources = true;   // stored imploded where that is shorter
  unsigned seed = 1;
};

inline std::vector<BYTE> GenBytes(size_t n, unsigned seed, bool compressible) {
  std::vector<BYTE> v(n);
  for (size_t i = 0; i < n; i++) {
    seed = seed * 1103515245u + 12345u;
    v[i] = compressible ? (BYTE)("outline " [(i + (seed >> 28)) % 8]) : (BYTE)(seed >> 16);
  }
  return v;
}

inline HITEM GenInsert(HITEM parent, WORD type, BOOL ownHeap = FALSE) {
  return OutlInsertItem(parent, OutlGetLastChildRaw(parent), type, nullptr, TRUE, TRUE, ownHeap);
}

// Builds the outline into the current outline (made with a root); FALSE when a step failed.
inline bool GenOutline(const GenOptions& o, std::vector<WORD>* resources = nullptr) {
  HITEM app = GenInsert(OutlDocRoot(), ITYP_Application);
  if (!app) return false;
  unsigned seed = o.seed;
  char text[64];
  for (int w = 0; w < o.windows; w++) {
    HITEM form = GenInsert(app, ITYP_FormWindow, TRUE);
    if (!form) return false;
    snprintf(text, sizeof text, "frmMain%d", w);
    AttrSetValueText(form, ATTR_OWN, text, 0, FALSE);
    HITEM contents = OutlFindChild(form, ITYP_FormContents, FALSE);
    if (!contents) return false;
    for (int b = 0; b < o.buttonsPerWindow; b++) {
      HITEM button = GenInsert(contents, ITYP_PushButton);
      if (!button) return false;
      snprintf(text, sizeof text, "pb%d_%d", w, b);
      AttrSetValueText(button, ATTR_OWN, text, 0, FALSE);
      for (int r = 0; r < o.remarksPerButton; r++) {
        HITEM remark = GenInsert(button, ITYP_Remark);
        if (!remark) return false;
        seed = seed * 69069u + 1;
        snprintf(text, sizeof text, "note %u of %d", seed % 100000, b);
        AttrSetValueText(remark, ATTR_OWN, text, 0, FALSE);
      }
    }
  }
  // One remark per tag carries an entry of that tag.
  for (BYTE tag = 1; tag < ATAG_COUNT; tag++) {
    HITEM remark = GenInsert(app, ITYP_Remark);
    if (!remark) return false;
    BYTE size = AttrTagSize(tag);
    std::vector<BYTE> data = GenBytes(size ? size : 5 + tag * 7, tag, false);
    if (!AttrSet(remark, tag, data.data(), (WORD)data.size())) return false;
  }
  for (size_t i = 0; i < o.resourceSizes.size(); i++) {
    WORD h = ResAddByName(0, "", RES_OLE);
    std::vector<BYTE> data = GenBytes(o.resourceSizes[i], (unsigned)(o.seed + i), i % 2 == 0);
    if (!h || !ResSetData(0, h, data.data(), (DWORD)data.size(), o.compressResources)) return false;
    ResSetLong(0, h, (LONG)(100 + i));
    if (resources) resources->push_back(h);
  }
  return true;
}

// The bytes of an item's own value list.
inline std::vector<BYTE> GenItemValue(HITEM h) {
  BYTE* item = IhpHandleToPtr(h);
  if (!item) return {};
  if (item[oiFlags] & OIF_INLINE) {
    BYTE n = item[oiValue] > 3 ? 3 : item[oiValue];
    return std::vector<BYTE>(item + oiInlineData, item + oiInlineData + n);
  }
  WORD len = OutlItemDataLength(item);
  BYTE* heap = DocSegLockPtr(HIWORD(h));
  item = IhpHandleToPtr(h);
  BYTE* data = (heap && len) ? OutlItemData(heap, item) : nullptr;
  return data ? std::vector<BYTE>(data, data + len) : std::vector<BYTE>();
}

// One line per item in tree order: handle, type, flags and value; compared between outlines.
inline std::vector<std::string> GenDescribe(HOUTLINE doc) {
  HOUTLINE prev = DocSetCurrent(doc);
  std::vector<std::string> lines;
  for (HITEM h = OutlDocRoot(); h && lines.size() < 200000; h = OutlNextInTreeRaw(h)) {
    BYTE* item = IhpHandleToPtr(h);
    std::string s = std::to_string(h) + ":" + std::to_string(OutlItemType(h)) + ":" +
                    std::to_string(item ? item[oiFlags2] : 0) + ":";
    for (BYTE b : GenItemValue(h)) s += "0123456789abcdef"[b >> 4], s += "0123456789abcdef"[b & 15];
    lines.push_back(s);
  }
  DocSetCurrent(prev);
  return lines;
}
