// Run-only files and executables: the writer of the run-only form (header with the run-only
// mark, the record, the list of automatically created windows, the segments with item heaps
// rebuilt without source texts, comments and constants) and the stub at the front of an
// executable. The record is written twice: first as it is, to hold the place, then as the copy
// whose segment entries name the new images.
#include "appfile/runonly.h"

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "outline/attr.h"
#include "outline/doc.h"
#include "outline/itype.h"
#include "outline/restable.h"
#include "outline/segcompress.h"
#include "outline/tree.h"
#include "platform/win/kernel/resource.h"
#include "shell/mem.h"
#include "shell/recovery.h"

namespace {

// Item types whose values lose their TEXT and VIRTFUNMERGED entries: the window and control
// types, the declarations, the statements and the class definitions.
bool StripsText(WORD type) {
  static const WORD kRanges[][2] = {
      {1, 8},     {10, 11},   {13, 15},   {18, 21},   {28, 29},   {37, 37},   {43, 43},
      {45, 45},   {58, 58},   {63, 63},   {66, 66},   {70, 70},   {72, 74},   {81, 82},
      {103, 103}, {123, 123}, {129, 129}, {135, 135}, {139, 141}, {155, 155}, {160, 160},
      {172, 174}, {190, 198}, {201, 201}, {204, 204}, {206, 206}, {227, 227}, {234, 234},
      {244, 262}, {282, 284}, {287, 288},
  };
  for (const auto& r : kRanges)
    if (type >= r[0] && type <= r[1]) return true;
  return false;
}

constexpr int kBuiltinFormats = 20;   // LIST values 0-20 name the built-in formats
constexpr DWORD kUnits = IHP_MAX_BYTES / IHP_UNIT;
constexpr DWORD kTile = IHP_TILE_UNITS;

bool WriteAll(HFILE file, const void* p, UINT n) { return _lwrite(file, p, n) == n; }

BYTE* Slot(BYTE* heap, WORD unit) { return heap + (DWORD)unit * IHP_UNIT; }

bool HasBlockValue(const BYTE* item) {
  if (item[oiFlags] & OIF_INLINE) return false;
  WORD index = GetWord(item, oiDataIndex);
  return index != 0 && index != IHP_NO_BLOCK && GetWord(item, oiDataLength) != 0;
}

void ClearValue(BYTE* item) {
  memset(item + oiValue, 0, 4);
  item[oiFlags] |= OIF_INLINE;
}

void FreeSlot(BYTE* item) {
  memset(item, 0, oiSize);
  item[oiFlags] = OIF_FREE;
}

// The image of a run-only heap being built: a scratch heap block of the largest heap size, the
// slots copied from the source, the values appended one by one behind them.
struct HeapImage {
  HGLOBAL handle = 0;
  BYTE* heap = nullptr;
  DWORD next = 0;   // first free unit behind what is placed
  bool ok = true;

  ~HeapImage() {
    if (handle) {
      GlobalUnlock(handle);
      GlobalFree(handle);
    }
  }
  // A block holding n bytes of data; IHP_NO_BLOCK for none, 0 when the heap is full. A block
  // never crosses a 64 KB tile: the rest of the tile becomes a free block and the next tile
  // starts with its head.
  WORD Append(const BYTE* data, DWORD n) {
    if (n == 0) return IHP_NO_BLOCK;
    DWORD units = (n + 5) / 4;
    for (int pass = 0; pass < 3; pass++) {
      if (next % kTile == 0 && next != 0) {
        SetWord(heap, next * 4, 1);
        SetWord(heap, next * 4 + 2, (WORD)(next / kTile));
        next++;
      }
      if (next / kTile == (next + units - 1) / kTile) break;
      DWORD end = (next / kTile + 1) * kTile;
      SetWord(heap, next * 4, (WORD)((end - next) | IHP_FREE_BIT));
      SetWord(heap, next * 4 + 2, 0);
      next = end;
    }
    if (units >= kTile || next + units + 1 > kUnits) {
      ok = false;
      return 0;
    }
    WORD index = (WORD)next;
    SetWord(heap, next * 4, (WORD)units);
    memcpy(heap + next * 4 + 2, data, n);
    next += units;
    return index;
  }
};

// Clears the slots of an item and everything under it (links inside the heap; a clone's target
// in another heap stays where it is).
void ClearSubtree(BYTE* heap, WORD top, WORD unit, int depth) {
  while (unit >= IHP_FIRST_ITEM && unit < top && depth < 200) {
    BYTE* item = Slot(heap, unit);
    if (item[oiFlags] & OIF_FREE) return;
    WORD next = GetWord(item, oiNext);
    if (!(item[oiFlags] & OIF_CLONE)) ClearSubtree(heap, top, GetWord(item, oiFirstChild), depth + 1);
    FreeSlot(item);
    unit = next;
  }
}

struct BlockMap {
  std::vector<WORD> from, to;
};
void CollectBlock(void* ctx, WORD block) { ((BlockMap*)ctx)->from.push_back(block); }
WORD MapBlock(void* ctx, WORD old) {
  BlockMap* m = (BlockMap*)ctx;
  for (size_t i = 0; i < m->from.size(); i++)
    if (m->from[i] == old) return m->to[i];
  return 0;
}

// The new value of an item whose value is a block: stripped or numbered as its type asks.
std::vector<BYTE> RunOnlyValue(WORD type, const BYTE* list, WORD len, BOOL editWindows) {
  std::vector<BYTE> out(list, list + len);
  if (StripsText(type)) {
    WORD cut = AppFileStripText(out.data(), list, len);
    out.resize(len - cut);
  } else if (type == ITYP_Format || type == ITYP_InputMask) {
    // The format chosen is the item's own LIST value, its name the item's TEXT (the item is its
    // parent's child of that type; a format kept in the parent's class store has no item).
    WORD off = 0, n = 0;
    WORD chosen = AttrListFindEntry(list, len, ATAG_LIST, &off, &n) && n >= 2 ? GetWord(list, off) : 0;
    char name[256] = "";
    if (AttrListFindEntry(list, len, ATAG_TEXT, &off, &n)) {
      WORD keep = n < sizeof name - 1 ? n : (WORD)(sizeof name - 1);
      memcpy(name, list + off, keep);
      name[keep] = 0;
    }
    bool strip = true;
    if (chosen > kBuiltinFormats) {
      int number = OutlFindFormat(name);
      AppFileSetFormatNumber(out.data(), len, number);
      strip = number != -1 && !editWindows;
    }
    if (strip) {
      std::vector<BYTE> copy(out);
      WORD cut = AppFileStripText(out.data(), copy.data(), len);
      out.resize(len - cut);
    }
  }
  return out;
}

// Builds the run-only image of the item heap of segment entry into img; FALSE when it does not
// fit or the source cannot be read.
bool BuildHeapImage(WORD entry, BOOL editWindows, HeapImage& img) {
  BYTE* src = DocSegLockPtr(entry);
  if (!src || !IhpCheckImage(src)) return false;
  WORD top = GetWord(src, ihSlotTop), limit = GetWord(src, ohItemLimit);
  if (limit > top) limit = top;
  WORD last = 0;
  for (WORD u = IHP_FIRST_ITEM; u != 0 && u < limit; u = IhpNextSlot(src, u, 20))
    if (!(Slot(src, u)[oiFlags] & OIF_FREE)) last = u;
  WORD newTop = last ? (WORD)(last + IHP_SLOT_UNITS) : (WORD)IHP_FIRST_ITEM;

  img.handle = MemGlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, IHP_MAX_BYTES);
  img.heap = img.handle ? (BYTE*)GlobalLock(img.handle) : nullptr;
  if (!img.heap) return false;
  memcpy(img.heap, src, (DWORD)newTop * IHP_UNIT);
  WORD srcHandle = GetWord(src, ihHandle);
  SetWord(img.heap, ihHandle, img.handle);
  SetWord(img.heap, ihSlotTop, newTop);
  SetWord(img.heap, ihBlockStart, newTop);
  SetWord(img.heap, ihFreeHead, 0);
  SetWord(img.heap, ohItemLimit, newTop);
  SetWord(img.heap, ohFreeItem, 0);
  img.next = newTop;
  BYTE* heap = img.heap;

  // The tree first: free slots cleared, comments taken out, constants dropped, clones of empty
  // heaps made plain items.
  for (WORD u = IHP_FIRST_ITEM; u != 0 && u < newTop; u = IhpNextSlot(heap, u, 20)) {
    BYTE* item = Slot(heap, u);
    if (item[oiFlags] & OIF_FREE) {
      FreeSlot(item);
      continue;
    }
    WORD type = GetWord(item, oiType);
    if (item[oiFlags] & OIF_CLONE) {
      HITEM target = GetDword(item, oiValue);
      BYTE* targetHeap = DocSegLockPtr(HIWORD(target));
      if (LOWORD(target) == IHP_FIRST_ITEM && IhpHoldsEmptyRoot(targetHeap)) {
        // The item keeps what it is: the clone takes its target's type.
        const BYTE* root = Slot(targetHeap, IHP_FIRST_ITEM);
        SetWord(item, oiType, GetWord(root, oiType));
        item[oiFlags2] = (BYTE)(root[oiFlags2] & ~OIF2_CLONE_TARGET);
        memset(item + oiValue, 0, 4);
        item[oiFlags] &= (BYTE)~OIF_CLONE;
        item[oiFlags] |= OIF_INLINE;
      }
    } else if (type == ITYP_Remark) {
      WORD child = GetWord(item, oiFirstChild);
      if (AppFileUnlinkItem(heap, u, item)) {
        FreeSlot(item);
        ClearSubtree(heap, newTop, child, 0);
      }
    } else if (type == ITYP_SystemConstants || type == ITYP_UserConstants) {
      WORD child = GetWord(item, oiFirstChild);
      SetWord(item, oiFirstChild, 0);
      SetWord(item, oiVisibleRows, 0);
      ClearValue(item);
      ClearSubtree(heap, newTop, child, 0);
    }
  }

  // Then the values, in slot order, each right behind the last.
  const IhpClassStoreHooks* store = IhpGetClassStoreHooks();
  WORD items = 0;
  for (WORD u = IHP_FIRST_ITEM; img.ok && u != 0 && u < newTop; u = IhpNextSlot(heap, u, 20)) {
    BYTE* item = Slot(heap, u);
    if (item[oiFlags] & OIF_FREE) continue;
    items++;
    if ((item[oiFlags] & OIF_CLONE) || !HasBlockValue(item)) continue;
    src = DocSegLockPtr(entry);
    if (!src) return false;
    BYTE* srcItem = Slot(src, u);
    const BYTE* list = OutlItemData(src, srcItem);
    WORD len = AttrItemListLength(src, srcItem);
    if (!list) {
      ClearValue(item);
      continue;
    }
    WORD type = GetWord(item, oiType);
    BlockMap blocks;
    if (store && store->blocks) store->blocks(src, u, CollectBlock, &blocks);
    std::vector<std::vector<BYTE>> storeData;
    for (WORD b : blocks.from) {
      DWORD n = IhpBlockDataBytes(src, b);
      const BYTE* p = src + (DWORD)b * IHP_UNIT + 2;
      storeData.emplace_back(p, p + n);
    }
    std::vector<BYTE> value = RunOnlyValue(type, list, len, editWindows);
    if (type == ITYP_Remark) {   // a comment that could not be taken out keeps no text
      std::vector<BYTE> copy(value);
      value.resize(copy.size() - AppFileStripText(value.data(), copy.data(), (WORD)copy.size()));
    }
    WORD index = img.Append(value.data(), (DWORD)value.size());
    if (!img.ok) break;
    SetWord(item, oiDataIndex, index);
    SetWord(item, oiDataLength, (WORD)value.size());
    for (const std::vector<BYTE>& d : storeData) blocks.to.push_back(img.Append(d.data(), (DWORD)d.size()));
    if (!img.ok) break;
    if (store && store->remap && !blocks.from.empty()) store->remap(heap, u, MapBlock, &blocks);
  }
  if (!img.ok) return false;
  SetWord(heap, img.next * 4, 0);
  SetWord(heap, img.next * 4 + 2, IHP_END_MARK);
  SetWord(heap, ohItemCount, items);
  SetWord(heap, ihHandle, srcHandle);
  return true;
}

}  // namespace

WORD AppFileStripText(BYTE* destination, const BYTE* list, WORD length) {
  DWORD at = 0, out = 0;
  while (at < length) {
    BYTE tag = list[at];
    DWORD n;
    if (tag >= ATAG_COUNT) break;
    if (AttrIsVariableTag(tag)) {
      if (at + 3 > length) break;
      n = 3 + (DWORD)GetWord(list, at + 1);
    } else {
      n = 1 + (DWORD)AttrTagSize(tag);
    }
    if (at + n > length) break;
    if (tag != ATAG_TEXT && tag != ATAG_VIRTFUNMERGED) {
      memmove(destination + out, list + at, n);
      out += n;
    }
    at += n;
  }
  // What cannot be read as entries is kept as it is.
  memmove(destination + out, list + at, length - at);
  out += length - at;
  return (WORD)(length - out);
}

void AppFileSetFormatNumber(BYTE* list, WORD length, int number) {
  DWORD at = 0;
  while (at < length) {
    BYTE tag = list[at];
    if (tag >= ATAG_COUNT) return;
    DWORD off, n;
    if (AttrIsVariableTag(tag)) {
      if (at + 3 > length) return;
      n = GetWord(list, at + 1);
      off = at + 3;
    } else {
      n = AttrTagSize(tag);
      off = at + 1;
    }
    if (off + n > length) return;
    if (tag == ATAG_LIST && n >= 2) SetWord(list, off, (WORD)(SHORT)number);
    at = off + n;
  }
}

BOOL AppFileUnlinkItem(BYTE* heap, WORD index, BYTE* item) {
  if (!heap || !item || index == IHP_FIRST_ITEM) return FALSE;
  WORD parent = GetWord(item, oiParent), next = GetWord(item, oiNext), prev = GetWord(item, oiPrev);
  if (prev) SetWord(Slot(heap, prev), oiNext, next);
  else if (parent && GetWord(Slot(heap, parent), oiFirstChild) == index) SetWord(Slot(heap, parent), oiFirstChild, next);
  else return FALSE;
  if (next) SetWord(Slot(heap, next), oiPrev, prev);
  memset(item, 0, oiSize);
  return TRUE;
}

DWORD AppFilePadZero(BYTE* p, DWORD length, DWORD mask) {
  while (length & mask) p[length++] = 0;
  return length;
}

namespace {

// Where the stub's resource bundle begins: right behind its program, whose end is the end of
// its section header table (the last part of a linked program file); 0 when there is none.
DWORD StubBundleOffset(const std::vector<BYTE>& stub) {
  const BYTE* p = stub.data();
  DWORD size = (DWORD)stub.size();
  if (size < 64 || memcmp(p, "\x7f" "ELF", 4) != 0) return 0;
  DWORD end;
  if (p[4] == 2) {   // 64-bit
    if (GetDword(p, 0x2C) != 0) return 0;
    end = GetDword(p, 0x28) + (DWORD)GetWord(p, 0x3A) * GetWord(p, 0x3C);
  } else if (p[4] == 1) {
    end = GetDword(p, 0x20) + (DWORD)GetWord(p, 0x2E) * GetWord(p, 0x30);
  } else {
    return 0;
  }
  if (end < 64 || end > size || size - end < bhSize || memcmp(p + end, "FDXB", 4) != 0) return 0;
  return end;
}

constexpr WORD kIconType = 3, kGroupIconType = 14, kRoomType = 1000;
constexpr DWORD kMaxIcons = 16;
// The stub and its icons must leave the application's header a block start the stub searches.
constexpr DWORD kStubRoom = AF_STUB_SEARCH_FROM + AF_STUB_SEARCH_BYTES - AF_STUB_ALIGN;

// Puts the images of an icon file into the bundle at bundle in stub: the bundle's icon entries
// and its room entries take the new images (appended to the stub), the group icon 1 a new
// directory of them. Every size and offset of the icon file is checked before it is used.
bool PutIcons(std::vector<BYTE>& stub, DWORD bundle, LPCSTR iconFile) {
  OFSTRUCT of;
  HFILE f = OpenFile(iconFile, &of, OF_READ);
  if (f == HFILE_ERROR) return false;
  std::vector<BYTE> icon;
  BYTE buf[4096];
  for (UINT n; (n = _lread(f, buf, sizeof buf)) > 0 && n != (UINT)-1 && icon.size() <= kStubRoom;)
    icon.insert(icon.end(), buf, buf + n);
  _lclose(f);
  if (icon.size() < 6 || icon.size() > kStubRoom || GetWord(icon.data(), 2) != 1) return false;
  DWORD count = GetWord(icon.data(), 4);
  if (count == 0 || count > kMaxIcons || 6 + 16 * count > icon.size()) return false;

  // The directory entries that can take an image, in their order; the group icon.
  BYTE* dir = stub.data() + bundle + bhSize;
  DWORD entries = GetDword(stub.data() + bundle, bhCount);
  if ((DWORD)bhSize + (uint64_t)entries * beEntrySize > stub.size() - bundle) return false;
  std::vector<DWORD> slots;
  DWORD group = 0xFFFFFFFFu;
  for (DWORD i = 0; i < entries; i++) {
    BYTE* e = dir + i * beEntrySize;
    WORD type = GetWord(e, beTypeId);
    if (type == kIconType || type == kRoomType) slots.push_back(i);
    if (type == kGroupIconType && GetWord(e, beNameId) == 1) group = i;
  }
  if (group == 0xFFFFFFFFu || slots.size() < count) return false;
  for (DWORD i : slots) {   // every old image goes; its entry is room again
    BYTE* e = dir + i * beEntrySize;
    SetWord(e, beTypeId, kRoomType);
    SetDword(e, beSize, 0);
  }

  std::vector<BYTE> groupData(6 + 14 * count, 0);
  memcpy(groupData.data(), icon.data(), 6);
  for (DWORD i = 0; i < count; i++) {
    const BYTE* d = icon.data() + 6 + 16 * i;
    DWORD bytes = GetDword(d, 8), offset = GetDword(d, 12);
    if (bytes < 16 || offset > icon.size() || bytes > icon.size() - offset) return false;
    const BYTE* image = icon.data() + offset;
    while (stub.size() % 4) stub.push_back(0);
    if (stub.size() + bytes > kStubRoom) return false;
    DWORD at = (DWORD)stub.size() - bundle;
    stub.insert(stub.end(), image, image + bytes);
    dir = stub.data() + bundle + bhSize;
    BYTE* e = dir + slots[i] * beEntrySize;
    SetWord(e, beTypeId, kIconType);
    SetWord(e, beNameId, (WORD)(i + 1));
    SetDword(e, beData, at);
    SetDword(e, beSize, bytes);
    BYTE* g = groupData.data() + 6 + 14 * i;
    memcpy(g, d, 4);                          // width, height, colours, 0
    SetWord(g, 4, GetWord(image, 12));        // planes and bit count of the image's header
    SetWord(g, 6, GetWord(image, 14));
    SetDword(g, 8, bytes);
    SetWord(g, 12, (WORD)(i + 1));
  }
  while (stub.size() % 4) stub.push_back(0);
  if (stub.size() + groupData.size() > kStubRoom) return false;
  DWORD at = (DWORD)stub.size() - bundle;
  stub.insert(stub.end(), groupData.begin(), groupData.end());
  BYTE* e = stub.data() + bundle + bhSize + group * beEntrySize;
  SetDword(e, beData, at);
  SetDword(e, beSize, (DWORD)groupData.size());
  return true;
}

}  // namespace

BOOL AppFileWriteStub(HFILE file, LPCSTR iconFile) {
  DWORD size = 0;
  const BYTE* carried = RcGetResourceBytes(0, MAKEINTRESOURCE(AF_STUB_RESOURCE),
                                           MAKEINTRESOURCE(AF_STUB_RESOURCE), &size);
  if (!carried || size == 0 || size > kStubRoom) return FALSE;
  std::vector<BYTE> stub(carried, carried + size);
  if (iconFile && *iconFile) {
    DWORD bundle = StubBundleOffset(stub);
    if (!bundle || !PutIcons(stub, bundle, iconFile)) return FALSE;
  }
  // The application must begin where the stub searches: at 5120 at the earliest.
  DWORD end = (DWORD)stub.size();
  stub.resize(end + AF_STUB_SEARCH_FROM + AF_STUB_ALIGN);
  end = AppFilePadZero(stub.data(), end, AF_STUB_ALIGN - 1);
  if (end < AF_STUB_SEARCH_FROM) {
    memset(stub.data() + end, 0, AF_STUB_SEARCH_FROM - end);
    end = AF_STUB_SEARCH_FROM;
  }
  return _llseek(file, 0, SEEK_BEGIN) == 0 && WriteAll(file, stub.data(), end);
}

DWORD AppFileWriteHeap(HFILE file, WORD entry, WORD* method, BOOL editWindows) {
  BYTE* e = DocSegEntryPtr(entry);
  BYTE* rec = DocCurRecord();
  if (!e || !rec || !method) return 0;
  *method = 0;
  DWORD written = 0;
  bool fromRunOnly = (GetWord(rec, drStateFlags) & DOCS_RUN_ONLY) != 0;
  if (!(e[seFlags2] & SEG2_ITEM_HEAP) || fromRunOnly) {
    BYTE* data = DocSegLockPtr(entry);
    e = DocSegEntryPtr(entry);
    DWORD size = GetDword(e, seAlloc);
    if (!data) return 0;
    return AppFileImplodeToFile(file, data, size, method, &written) == size ? size : 0;
  }
  BYTE was = e[seFlags] & SEG_PINNED;
  e[seFlags] |= SEG_PINNED;
  HeapImage img;
  bool built = false;
  int code = MaiCatch([&] { built = BuildHeapImage(entry, editWindows, img); });
  e = DocSegEntryPtr(entry);
  if (e) e[seFlags] = (BYTE)((e[seFlags] & ~SEG_PINNED) | was);
  if (code || !built) return 0;
  DWORD size = img.next * IHP_UNIT + IHP_UNIT;
  return AppFileImplodeToFile(file, img.heap, size, method, &written) == size ? size : 0;
}

BOOL AppFileWriteRunOnly(HFILE file, BOOL editWindows, BOOL makeExe, LPCSTR iconFile) {
  HOUTLINE doc = DocGetCurrent();
  bool ok = doc && DocCurRecord() && file != HFILE_ERROR;
  HITEM app = ok ? OutlFindChild(OutlDocRoot(), ITYP_Application, FALSE) : 0;
  if (ok && editWindows && app) OutlNumberWindowItems(app);
  if (ok) {
    ResCompactAll(doc);
    ok = AppFilePrepareSegments();
  }
  if (ok && makeExe) ok = AppFileWriteStub(file, iconFile);
  LONG base = ok ? _llseek(file, 0, SEEK_CURRENT) : -1;
  ok = ok && base >= 0;
  std::vector<BYTE> copy;
  if (ok) {
    BYTE* rec = DocCurRecord();
    WORD R = GetWord(rec, drRecordSize);
    WORD outlineFlags = GetWord(rec, drOutlineFlags);
    WORD flags = AHF_AUTO_WINDOWS;
    if ((outlineFlags & DOCF_COMPILED) && (outlineFlags & DOCF_CURRENT)) flags |= AHF_COMPILED;
    if (!editWindows) flags |= AHF_NO_EDIT;
    BYTE header[AF_HEADER_SIZE];
    AppFileBuildHeader(header, R, flags);
    SetWord(header, ahRunMark, AF_RUNMARK_LO);
    SetWord(header, ahRunMark + 2, AF_RUNMARK_HI);
    ok = WriteAll(file, header, AF_HEADER_SIZE) && WriteAll(file, rec, R);
    copy.assign(rec, rec + R);
  }
  // The windows created at start-up, then a 0.
  for (HITEM w = ok ? OutlGetFirstChild(app) : 0; ok && w; w = OutlGetNextSibling(w)) {
    if (OutlIsSkippedLine(w) || !ItypIsAutoCreateKind(OutlItemType(w))) continue;
    if (AttrGetChoiceOrDefault(w, ITYP_AutoCreate) != 1) continue;
    BYTE b[4];
    SetDword(b, 0, w);
    ok = WriteAll(file, b, 4);
  }
  BYTE zero[4] = {};
  ok = ok && WriteAll(file, zero, 4);
  WORD end = ok ? GetWord(copy.data(), drSegTableEnd) : 0;
  for (WORD seg = drSegTable; ok && seg + seBytes <= end && (size_t)seg + seBytes <= copy.size(); seg += seBytes) {
    BYTE* e = copy.data() + seg;
    if (!(e[seFlags] & SEG_IN_USE)) continue;
    LONG pos = _llseek(file, 0, SEEK_END);
    WORD method = 0;
    DWORD size = pos >= 0 ? AppFileWriteHeap(file, seg, &method, editWindows) : 0;
    ok = size != 0;
    SetDword(e, seFileOffset, (DWORD)pos);
    SetDword(e, seAlloc, size);
    SetWord(e, seRootWindow, 0);
    e[seFlags] = (BYTE)((e[seFlags] & ~(SEG_METHOD_MASK | SEG_PINNED | 0x60)) |
                        ((method & 3) << SEG_METHOD_SHIFT));
    e[seFlags2] &= (BYTE)~SEG2_OLD_LAYOUT;
  }
  if (ok) {
    SetWord(copy.data(), drStateFlags, (WORD)(GetWord(copy.data(), drStateFlags) | DOCS_RUN_ONLY));
    SetWord(copy.data(), drOutlineFlags, (WORD)(GetWord(copy.data(), drOutlineFlags) | DOCF_RUNONLY_WRITE));
    ok = _llseek(file, base + AF_HEADER_SIZE, SEEK_BEGIN) == base + AF_HEADER_SIZE &&
         WriteAll(file, copy.data(), (UINT)copy.size());
  }
  ok = ok && fsync(file) == 0;
  if (file != HFILE_ERROR && _lclose(file) != 0) ok = false;
  if (!ok) {
    AppFileErrorBox(0, IDS_AF_WRITE);
    return FALSE;
  }
  return TRUE;
}
