// Keyed lists (WobKeyList: a small growable dictionary in one locked global block, used by the
// status texts and named popups of run-time menus and by the outline editor's options box), the
// count of open window items, and the table of messages each item type can receive.
#include <cstring>

#include "fed/wob.h"
#include "outline/doc.h"
#include "outline/itype.h"
#include "outline/tree.h"
#include "outline/attr.h"
#include "platform/win/user/user.h"

namespace {

// Block: long size, far end pointer, entries {word data + 9, long key, word value, data}, a zero
// word after the last. The header and the end word take 10 bytes beyond the capacity.
enum : WORD { klSize = 0, klEnd = 4, klFirst = 8, keLength = 0, keKey = 2, keValue = 6, keData = 8 };
// Both figures are in bytes. The cap keeps every size and offset in the block within 16 bits.
constexpr DWORD kOverhead = klFirst + 2, kMaxBlock = 0xFFFF;

BYTE* Base(FARPTR list) { return list ? (BYTE*)FarToNative(list) : nullptr; }

}  // namespace

// The capacity counts bytes of entries, not entries; zero or less means 100, which makes a block
// of 110 bytes. The block stays locked for its whole life, and its handle is not returned: the
// other functions recover it from the selector in the far address. Zeroed memory supplies the
// first end word.
FARPTR WobKeyListCreate(int capacity) {
  DWORD size = (DWORD)(capacity > 0 ? capacity : 100) + kOverhead;
  if (size > kMaxBlock) return 0;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  BYTE* p = h ? (BYTE*)GlobalLock(h) : nullptr;
  if (!p) {
    if (h) GlobalFree(h);
    return 0;
  }
  FARPTR list = NativeToFar(p);
  SetDword(p, klSize, size);
  SetDword(p, klEnd, list + klFirst);
  return list;
}

// Appends without looking for the key, so with duplicates WobKeyListFind returns the earlier
// entry. Empty data stores nothing and still succeeds. A list meant for sorted search has to be
// filled in ascending key order.
BOOL WobKeyListAdd(FARPTR list, DWORD key, WORD value, const void* data, WORD length) {
  BYTE* p = Base(list);
  if (!p) return FALSE;
  if (!length) return TRUE;
  // The end is stored as a far pointer; subtracting the list address turns it into an offset.
  DWORD end = GetDword(p, klEnd) - list;
  // Eight header bytes, the data and one zero byte: 5 data bytes make an entry of 14.
  DWORD entry = (DWORD)length + 9;
  DWORD need = end + entry + 2;
  if (need > GetDword(p, klSize)) {
    // Leaves room for ten more entries of this size. With capacity 100 and 100 data bytes, entry
    // is 109 and need 119, above the 110 held, so the block grows to 1209.
    DWORD grown = need + 10 * entry;
    if (grown > kMaxBlock) grown = need;
    if (need > kMaxBlock) return FALSE;
    HGLOBAL h = KrnSelectorToHandle(HIWORD(list));
    GlobalUnlock(h);
    HGLOBAL n = GlobalReAlloc(h, grown, GMEM_MOVEABLE | GMEM_ZEROINIT);
    // The block is locked again even when growing failed, because the other functions use the list
    // address without locking it themselves.
    p = (BYTE*)GlobalLock(n ? n : h);
    if (!n || !p || NativeToFar(p) != list) return FALSE;   // the list keeps its address
    SetDword(p, klSize, grown);
  }
  BYTE* e = p + end;
  SetWord(e, keLength, (WORD)entry);
  SetDword(e, keKey, key);
  SetWord(e, keValue, value);
  memcpy(e + keData, data, length);
  // The extra zero lets text data be read as a C string. The end word must be written too, since a
  // reset leaves old bytes behind it.
  e[keData + length] = 0;
  SetWord(e, entry, 0);
  SetDword(p, klEnd, list + end + entry);
  return TRUE;
}

// The result points into the block itself, so it lasts no longer than the entry. *value is written
// only when the key is found.
const BYTE* WobKeyListFind(FARPTR list, DWORD key, WORD* value, BOOL fSorted) {
  BYTE* p = Base(list);
  if (!p) return nullptr;
  DWORD end = GetDword(p, klEnd) - list;
  for (DWORD at = klFirst; at < end;) {
    BYTE* e = p + at;
    WORD len = GetWord(e, keLength);
    // A real entry has at least 9 bytes; without this stop a zero length would loop forever.
    if (len < 9) break;
    DWORD k = GetDword(e, keKey);
    if (k == key) {
      if (value) *value = GetWord(e, keValue);
      return e + keData;
    }
    // With ascending keys 10, 20, 40 a search for 30 ends at 40.
    if (fSorted && k > key) break;
    at += len;
  }
  return nullptr;
}

// The block keeps its size and its old bytes; moving the end and zeroing the first length word is
// enough to empty it.
void WobKeyListReset(FARPTR list) {
  BYTE* p = Base(list);
  if (!p) return;
  SetDword(p, klEnd, list + klFirst);
  SetWord(p, klFirst, 0);
}

void WobKeyListFree(FARPTR list) {
  if (!list) return;
  HGLOBAL h = KrnSelectorToHandle(HIWORD(list));
  GlobalUnlock(h);
  GlobalFree(h);
}

// Looks at direct children of the Application item, so deeper windows are not counted. *anyDefined
// reports window items even when none of them is open.
int FedCountOpenChildWindows(BOOL* anyOpen, BOOL* anyDefined) {
  *anyOpen = *anyDefined = FALSE;
  int open = 0;
  HITEM root = OutlDocRoot();
  HITEM app = root ? OutlFindChild(root, ITYP_Application, FALSE) : 0;
  if (!app) return 0;
  for (HITEM item = OutlGetFirstChild(app); item; item = OutlGetNextSibling(item)) {
    if (!ItypIsWindowKind(OutlItemType(item))) continue;
    *anyDefined = TRUE;
    HWND hwnd = OutlGetItemHwnd(item);
    // The item may still hold the handle of a destroyed window, so the handle is checked as well.
    if (hwnd && IsWindow(hwnd)) {
      *anyOpen = TRUE;
      open++;
    }
  }
  return open;
}

// ---- message applicability ---------------------------------------------------------------

namespace {

struct Range {
  WORD lo, hi;
};
// One row of the table: the messages and the item types that accept them.
struct Rule {
  std::initializer_list<UINT> messages;
  std::initializer_list<Range> types;
};

const Range kWindows[] = {{1, 3}, {19, 19}, {66, 66}, {246, 249}, {273, 274}};

// An empty list matches no type, which is how the row with {} refuses its messages for every type.
bool InRanges(std::initializer_list<Range> ranges, WORD type) {
  for (const Range& r : ranges)
    if (type >= r.lo && type <= r.hi) return true;
  return false;
}

}  // namespace

// The messages tested first share the kWindows ranges; for the others the first table row naming
// the message decides. So 0x2019 applies to type 15 but not to 16.
BOOL WobMessageAppliesToType(WORD t, UINT m) {
  if (m == 0x10 || (m >= 0x3E0 && m <= 0x3E8) || (m >= 0x200D && m <= 0x2010) || m == 0x2021 || m == 0x201C) {
    for (const Range& r : kWindows)
      if (t >= r.lo && t <= r.hi) return TRUE;
    return FALSE;
  }
  // The first row covers every type but 28, whose own messages are in the third row.
  static const Rule kRules[] = {
    {{0x1001, 0x1002}, {{0, 27}, {29, 0xFFFF}}},
    {{0x1007, 0x1008}, {{2, 8}, {10, 11}, {13, 15}, {20, 21}, {248, 259}, {273, 274}}},
    {{0x2001, 0x2002, 0x2003}, {{28, 28}}},
    {{0x2004, 0x2005}, {{4, 5}, {13, 13}, {15, 15}, {21, 21}, {66, 66}, {246, 246}, {250, 251}, {257, 257}, {259, 259}}},
    {{0x200C}, {{4, 5}, {13, 13}, {15, 15}, {21, 21}, {250, 251}, {257, 257}, {259, 259}}},
    {{0x2006}, {{6, 8}, {13, 15}, {18, 18}, {20, 20}, {252, 254}, {257, 260}}},
    {{0x2009}, {{2, 3}, {13, 15}, {18, 18}, {248, 249}, {257, 260}, {273, 274}}},
    {{0x2007, 0x200B, 0x2011, 0x2014, 0x2015, 0x2016, 0x2017, 0x2018, 0x201A, 0x201D, 0x202D},
     {{2, 3}, {248, 249}, {273, 274}}},
    {{0x2012, 0x201B}, {{2, 3}, {13, 13}, {248, 249}, {257, 257}, {273, 274}}},
    {{0x200A}, {{10, 11}, {255, 256}}},
    {{0x2013, 0x2038}, {{1, 1}, {19, 19}, {66, 66}, {246, 247}}},
    {{0x2019}, {{15, 15}, {259, 259}}},
    {{0x201E, 0x201F, 0x2020}, {}},
    {{0x202E, 0x202F, 0x2030, 0x2031, 0x2032, 0x2033, 0x2034, 0x2035},
     {{1, 5}, {13, 15}, {18, 18}, {21, 21}, {66, 66}, {246, 251}, {257, 260}, {273, 274}, {289, 290}}},
    {{0x2037}, {{273, 274}}},
  };
  for (const Rule& r : kRules)
    for (UINT msg : r.messages)
      if (msg == m) return InRanges(r.types, t);
  // A message that no row names is accepted for every type.
  return TRUE;
}
