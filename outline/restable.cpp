// Resource table: entries in 30 hash chains of the primary resource segment, their data in heap
// resource segments (stored images below 32768 bytes share one sub-allocated segment, the one
// that served last is tried first) or in single resource segments of their own, imploded when
// that is shorter. Images that come from files (segments loaded on demand) are checked before
// they are trusted: a damaged table or header reads as "no data", never past a segment.
#include "outline/restable.h"

#include <sys/stat.h>

#include <cstdarg>
#include <cstring>
#include <vector>

#include "shell/huge.h"
#include "outline/segcompress.h"
#include "outline/doc.h"
#include "outline/resalloc.h"
#include "platform/win/kernel/resource.h"
#include "shell/msgbox.h"

namespace {

// Stores the resources of an outline as small records in a primary segment, with the data
// elsewhere behind a header that gives its stored and full lengths. Calls that touch the table
// make the outline current with DocScope, get the table from TableSel and turn a handle into a
// pointer with Entry. Storing runs through FreeData and Place; reading runs through DataHeader and
// ExpandData into a global copy that the caller frees with MemFreeHeadered. Allocation and
// compaction can move blocks, so handles are what lasts and pointers have to be fetched again
// afterwards.
ResErrorHandler s_handler = nullptr;
WORD s_lastError = 0;
// Returned by ResGetData for an entry without data. Its handle word is 0, so MemFreeHeadered
// leaves it alone and callers can free every result in the same way.
BYTE s_empty[5] = {0, 0, 0, 0, 0};   // handle and mark words 0, then the shared empty value

// Makes an outline current for one operation and restores the previous one.
struct DocScope {
  HOUTLINE prev;
  // An outline of 0 means the current one, which the destructor then simply sets again. Scopes
  // nest, because calls such as ResCopyToDoc use others that open their own.
  explicit DocScope(HOUTLINE outline) : prev(DocGetCurrent()) {
    if (outline) DocSetCurrent(outline);
  }
  ~DocScope() { DocSetCurrent(prev); }
  DocScope(const DocScope&) = delete;
  DocScope& operator=(const DocScope&) = delete;
};

// Locks a resource segment; one just read from the file is checked first (checkAlloc: it holds a
// sub-allocator). 0 when it is not a usable resource segment.
WORD LockResSeg(WORD seg, bool checkAlloc) {
  BYTE* e = DocSegEntryPtr(seg);
  if (!e || !(e[seFlags] & SEG_IN_USE) || !(e[seFlags2] & SEG2_RESOURCE)) return 0;
  // Has to be read before DocSegLock, which brings the segment into memory. Only an image that was
  // not there yet is checked, so later locks are spared the walk over all blocks.
  bool fresh = GetWord(e, seHandle) == 0;
  WORD sel = DocSegLock(seg);
  if (!sel || DocSegGetSize(seg) < RES_SEG_PREFIX + 2u) return 0;
  if (fresh && checkAlloc && !ResBlockCheck(sel)) {
    // A damaged image is let go again, so that every later access checks it anew and fails.
    e = DocSegEntryPtr(seg);
    HGLOBAL h = GetWord(e, seHandle);
    GlobalUnlock(h);
    GlobalFree(h);
    SetWord(e, seHandle, 0);
    SetWord(e, seSegment, 0);
    return 0;
  }
  return sel;
}

WORD PrimarySeg() {
  BYTE* rec = DocCurRecord();
  return rec ? GetWord(rec, drResInfo) : 0;
}

// The primary segment's selector; with create a new table is made when there is none.
WORD TableSel(bool create) {
  WORD seg = PrimarySeg();
  if (seg) {
    WORD sel = LockResSeg(seg, true);
    if (sel && DocSegGetSize(seg) >= rtReserve + 16u) return sel;
    // A table that exists but cannot be used gives 0 even with create set, so it is never replaced
    // by an empty one.
    return 0;
  }
  if (!create || !DocCurRecord()) return 0;
  seg = DocSegNew(RES_PRIMARY_SIZE);
  if (!seg) return 0;
  DocSegSetFlag(seg, TRUE);
  WORD sel = DocSegLock(seg);
  if (!sel || !ResBlockInit(sel, rtReserve)) {
    DocSegFree(seg);
    return 0;
  }
  // Entered last, so that a failed set-up leaves the outline without a table instead of naming a
  // freed segment.
  SetWord(DocCurRecord(), drResInfo, seg);
  return sel;
}

BYTE* TableBase(WORD sel) { return (BYTE*)FarToNative(MAKELP(sel, 0)); }

// A ResEntry or ResSegEntry of the table, 0 when the handle names no block of that size.
BYTE* Entry(WORD sel, WORD handle) {
  DWORD bytes = 0;
  BYTE* p = ResBlockPtr(sel, handle, &bytes);
  if (!p || bytes < reFixedBytes) return nullptr;
  p[bytes - 1] = 0;   // the name stays inside its block
  return p;
}
BYTE* SegRec(WORD sel, WORD handle) {
  DWORD bytes = 0;
  BYTE* p = ResBlockPtr(sel, handle, &bytes);
  return (p && bytes >= rsBytes) ? p : nullptr;
}

// A chain number out of range, as a damaged image may hold, is mapped to the unnamed chain, so the
// result can index the chain heads.
WORD ChainOf(const BYTE* e) {
  WORD c = GetWord(e, reHash);
  return c < RES_CHAINS ? c : (WORD)RES_UNNAMED_CHAIN;
}

// The stored name is normalized too, so an entry saved in lower case or with forward slashes still
// matches within its chain.
bool StringEqual(const char* stored, const char* normalized) {
  char again[RES_MAX_NAME + 1];
  ResNormalizePath(stored, again);
  return strcmp(again, normalized) == 0;
}

WORD FindByName(WORD sel, const char* norm, WORD type, WORD chain) {
  WORD h = GetWord(TableBase(sel), rtChains + 2 * chain);
  // The guard ends the walk when the links form a loop. Blocks take at least 4 bytes, so 64 KB
  // holds at most 16384 of them and no sound chain is cut short.
  for (int guard = 0; h && guard < 0x8000; guard++) {
    BYTE* e = Entry(sel, h);
    if (!e) return 0;
    if (GetWord(e, reType) == type && StringEqual((const char*)e + reName, norm)) return h;
    h = GetWord(e, reNext);
  }
  return 0;
}

// Unlinks a record from a list whose head word lies at headOff of the table segment.
void Unlink(WORD sel, WORD headOff, WORD handle, bool segList) {
  BYTE* base = TableBase(sel);
  WORD h = GetWord(base, headOff);
  if (h == handle) {
    BYTE* r = segList ? SegRec(sel, h) : Entry(sel, h);
    SetWord(TableBase(sel), headOff, r ? GetWord(r, 0) : 0);
    return;
  }
  for (int guard = 0; h && guard < 0x8000; guard++) {
    BYTE* r = segList ? SegRec(sel, h) : Entry(sel, h);
    if (!r) return;
    WORD next = GetWord(r, 0);
    if (next == handle) {
      BYTE* n = segList ? SegRec(sel, next) : Entry(sel, next);
      SetWord(r, 0, n ? GetWord(n, 0) : 0);
      return;
    }
    h = next;
  }
}

// The data header of an entry and the bytes that lie behind it in its segment.
BYTE* DataHeader(WORD sel, const BYTE* e, DWORD* avail) {
  *avail = 0;
  WORD r = GetWord(e, reSeg);
  BYTE* rp = r ? SegRec(sel, r) : nullptr;
  if (!rp) return nullptr;
  WORD seg = GetWord(rp, rsSegInf);
  BYTE* hdr = nullptr;
  // A single segment holds one image right behind its prefix, so reHdr plays no part; in a heap
  // segment reHdr is the handle of the block.
  if (GetWord(rp, rsSegType) == RES_SEG_SINGLE) {
    if (!LockResSeg(seg, false)) return nullptr;
    hdr = DocSegRootPtr(seg);
    *avail = DocSegGetSize(seg) - RES_SEG_PREFIX;
  } else {
    WORD hsel = LockResSeg(seg, true);
    hdr = hsel ? ResBlockPtr(hsel, GetWord(e, reHdr), avail) : nullptr;
  }
  // The order of the tests matters: avail must be known to cover a header before rdBytes is
  // subtracted, or the unsigned difference would wrap. Callers may then read rdCompLen bytes
  // behind the header.
  if (!hdr || *avail < rdBytes || GetDword(hdr, rdCompLen) > *avail - rdBytes) return nullptr;
  return hdr;
}

// The data header of an entry that holds data; null when there is no entry, it holds none or
// its header is unreadable.
BYTE* HeldDataHeader(WORD sel, const BYTE* e) {
  DWORD avail;
  return (e && (GetWord(e, reFlags) & REF_HAS_DATA)) ? DataHeader(sel, e, &avail) : nullptr;
}

// Drops the data but keeps the entry. A single segment, or a heap segment losing its last user,
// goes as a whole together with its record; otherwise only the block is freed. The entry is
// cleared first, so it reads as empty whichever way the function returns.
void FreeData(WORD sel, WORD handle) {
  BYTE* e = Entry(sel, handle);
  if (!e) return;
  WORD r = GetWord(e, reSeg), hdr = GetWord(e, reHdr);
  SetWord(e, reSeg, 0);
  SetWord(e, reHdr, 0);
  SetWord(e, reFlags, GetWord(e, reFlags) & ~REF_HAS_DATA);
  BYTE* rp = r ? SegRec(sel, r) : nullptr;
  if (!rp) return;
  WORD seg = GetWord(rp, rsSegInf);
  WORD use = GetWord(rp, rsUseCount);
  if (use <= 1 || GetWord(rp, rsSegType) == RES_SEG_SINGLE) {
    Unlink(sel, rtSegList, r, true);
    ResBlockFree(MAKELP(sel, r));
    DocSegFree(seg);
    return;
  }
  SetWord(rp, rsUseCount, (WORD)(use - 1));
  // The freed block leaves a gap, so the mark is cleared to make ResCompactAll visit this segment
  // again.
  rp[rsShrunk] = 0;
  WORD hsel = LockResSeg(seg, true);
  if (hsel) ResBlockFree(MAKELP(hsel, hdr));
}

// A new ResSegEntry at the head of the list.
WORD NewSegRec(WORD& sel, WORD type, WORD seg, WORD use, BYTE shrunk) {
  WORD r = ResBlockAlloc(sel, rsBytes);
  if (!r) return 0;
  DocSegRefreshSize(PrimarySeg());
  BYTE* rp = SegRec(sel, r);
  SetWord(rp, rsSegType, type);
  SetWord(rp, rsSegInf, seg);
  SetWord(rp, rsUseCount, use);
  rp[rsShrunk] = shrunk;
  SetWord(rp, rsNext, GetWord(TableBase(sel), rtSegList));
  SetWord(TableBase(sel), rtSegList, r);
  return r;
}

// Room for len bytes in a heap resource segment; the entry gets its segment and block.
BYTE* AllocShared(WORD sel, WORD handle, DWORD len) {
  // The first walk tries the segments at hand. If none has room, a new one is put at the head of
  // the list with a use count of 0; the second walk finds it there and raises the count to 1.
  for (int walk = 0; walk < 2; walk++) {
    WORD prev = 0;
    WORD r = GetWord(TableBase(sel), rtSegList);
    for (int guard = 0; r && guard < 0x8000; guard++) {
      BYTE* rp = SegRec(sel, r);
      if (!rp) break;
      WORD next = GetWord(rp, rsNext);
      if (GetWord(rp, rsSegType) == RES_SEG_HEAP) {
        WORD seg = GetWord(rp, rsSegInf);
        WORD hsel = LockResSeg(seg, true);
        if (hsel) {
          rp[rsShrunk] = 0;
          WORD bh = ResBlockAlloc(hsel, len);
          if (bh) {
            DocSegRefreshSize(seg);
            BYTE* e = Entry(sel, handle);
            rp = SegRec(sel, r);
            SetWord(e, reSeg, r);
            SetWord(e, reHdr, bh);
            SetWord(rp, rsUseCount, (WORD)(GetWord(rp, rsUseCount) + 1));
            if (prev) {   // the segment that served moves to the head of the list
              // If C serves in the list A, B, C, then B takes over C's link and C points to A,
              // which gives C, A, B.
              SetWord(SegRec(sel, prev), rsNext, next);
              SetWord(rp, rsNext, GetWord(TableBase(sel), rtSegList));
              SetWord(TableBase(sel), rtSegList, r);
            }
            return ResBlockPtr(hsel, bh, nullptr);
          }
        }
      }
      prev = r;
      r = next;
    }
    if (walk == 1) break;
    WORD seg = DocSegNew(RES_HEAP_SEG_SIZE);
    if (!seg) return nullptr;
    DocSegSetFlag(seg, TRUE);
    WORD hsel = DocSegLock(seg);
    if (!hsel || !ResBlockInit(hsel, RES_SEG_PREFIX) || !NewSegRec(sel, RES_SEG_HEAP, seg, 0, 0)) {
      DocSegFree(seg);
      return nullptr;
    }
  }
  return nullptr;
}

BYTE* AllocSingle(WORD sel, WORD handle, DWORD len) {
  WORD seg = DocSegNew(len);
  if (!seg) return nullptr;
  DocSegSetFlag(seg, TRUE);
  // One entry owns the segment, hence the use count of 1. The shrunk mark is set from the start
  // because there are no blocks inside to compact.
  WORD r = NewSegRec(sel, RES_SEG_SINGLE, seg, 1, 1);
  BYTE* p = r ? DocSegRootPtr(seg) : nullptr;
  if (!p) {
    if (r) {
      Unlink(sel, rtSegList, r, true);
      ResBlockFree(MAKELP(sel, r));
    }
    DocSegFree(seg);
    return nullptr;
  }
  BYTE* e = Entry(sel, handle);
  SetWord(e, reSeg, r);
  SetWord(e, reHdr, 0);
  return p;
}

BYTE* Place(WORD sel, WORD handle, DWORD len, bool shared) {
  return shared ? AllocShared(sel, handle, len) : AllocSingle(sel, handle, len);
}

// A headered copy: {global handle, mark} and room for n bytes; the pointer to the bytes.
BYTE* NewCopy(DWORD n) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, n + 4);
  BYTE* p = h ? (BYTE*)GlobalLock(h) : nullptr;
  if (!p) {
    if (h) GlobalFree(h);
    return nullptr;
  }
  SetWord(p, 0, h);
  SetWord(p, 2, RES_COPY_MARK);
  return p + 4;
}

BYTE* ExpandData(const BYTE* hdr) {
  DWORD unc = GetDword(hdr, rdUnCompLen), comp = GetDword(hdr, rdCompLen);
  WORD type = GetWord(hdr, rdCompType);
  // A plain image must have two equal lengths: DataHeader compared only rdCompLen with the
  // segment, while the memcpy below copies rdUnCompLen bytes. The upper limit keeps the n + 4 in
  // NewCopy from overflowing.
  if ((type != RES_COMP_PLAIN && type != RES_COMP_IMPLODE) ||
      (type == RES_COMP_PLAIN && comp != unc) || unc > 0x7FFFFFF0u)
    return nullptr;
  BYTE* p = NewCopy(unc);
  if (!p) return nullptr;
  bool ok = type == RES_COMP_PLAIN
                ? (memcpy(p, hdr + rdBytes, unc), true)
                : (unc == 0 || AppFileExplodeMem(p, unc, hdr + rdBytes, comp) == unc);
  // An imploded image counts only if it expands to exactly the length in its header; otherwise the
  // partly filled copy is freed.
  if (!ok) {
    MemFreeHeadered(p);
    return nullptr;
  }
  return p;
}

}  // namespace

// ---- names -----------------------------------------------------------------------------------

void ResNormalizePath(const char* name, char* out) {
  // The buffer must hold RES_MAX_NAME + 1 bytes. A longer name is cut without notice and a null
  // name becomes empty; a/b.bmp becomes A\B.BMP. AnsiNext steps over whole characters, so the
  // second byte of a double-byte character is not tested for a slash.
  size_t n = 0;
  if (name)
    while (name[n] && n < RES_MAX_NAME) {
      out[n] = name[n];
      n++;
    }
  out[n] = 0;
  AnsiUpper(out);
  for (char* c = out; *c; c = AnsiNext(c))
    if (*c == '/') *c = '\\';
}

// Rotates the 16-bit sum left by one bit and adds the next byte: "AB" gives 65, then 130 + 66 =
// 196, and 196 % 29 = 22. Chains are saved with the table, so another formula would no longer find
// names in existing files.
WORD ResHashName(const char* normalized) {
  if (!normalized || !*normalized) return RES_UNNAMED_CHAIN;
  WORD v = 0;
  for (const BYTE* b = (const BYTE*)normalized; *b; b++)
    v = (WORD)(((v << 1) | (v >> 15)) + *b);
  return (WORD)(v % 29);
}

// ---- entries ---------------------------------------------------------------------------------

WORD ResAddByName(HOUTLINE outline, const char* fileName, WORD type) {
  DocScope scope(outline);
  char norm[RES_MAX_NAME + 1];
  ResNormalizePath(fileName, norm);
  WORD sel = TableSel(true);
  if (!sel) return 0;
  WORD chain = ResHashName(norm);
  // Only named entries are shared, and the type is part of the key: one file added under two types
  // gives two entries. An unnamed request makes a new entry each time.
  if (norm[0]) {
    WORD h = FindByName(sel, norm, type, chain);
    if (h) {
      BYTE* e = Entry(sel, h);
      SetWord(e, reUseCount, (WORD)(GetWord(e, reUseCount) + 1));
      return h;
    }
  }
  size_t len = strlen(norm);
  WORD h = ResBlockAlloc(sel, reFixedBytes + len);
  if (!h) return 0;
  DocSegRefreshSize(PrimarySeg());
  BYTE* e = Entry(sel, h);
  SetWord(e, reType, type);
  SetWord(e, reUseCount, 1);
  SetWord(e, reHash, chain);
  memcpy(e + reName, norm, len + 1);
  BYTE* base = TableBase(sel);
  SetWord(e, reNext, GetWord(base, rtChains + 2 * chain));
  SetWord(base, rtChains + 2 * chain, h);
  return h;
}

// Gives up one use; the entry and its data go with the last one. A handle that names no entry
// counts as released and also gives TRUE.
BOOL ResRelease(HOUTLINE outline, WORD handle) {
  DocScope scope(outline);
  WORD sel = handle ? TableSel(false) : 0;
  BYTE* e = sel ? Entry(sel, handle) : nullptr;
  if (!e) return TRUE;
  WORD use = GetWord(e, reUseCount);
  if (use > 1) {
    SetWord(e, reUseCount, (WORD)(use - 1));
    return TRUE;
  }
  FreeData(sel, handle);
  e = Entry(sel, handle);
  Unlink(sel, rtChains + 2 * ChainOf(e), handle, false);
  ResBlockFree(MAKELP(sel, handle));
  return TRUE;
}

BOOL ResSetData(HOUTLINE outline, WORD handle, const BYTE* data, DWORD size, BOOL compress) {
  DocScope scope(outline);
  WORD sel = TableSel(false);
  if (!sel || !Entry(sel, handle)) return FALSE;
  // The old data goes before anything else can fail, so a FALSE from here on leaves the entry
  // empty. With a size of 0 this is the way to clear an entry.
  FreeData(sel, handle);
  if (size == 0) return TRUE;
  if (!data) return FALSE;
  // Leaves headroom for data that implode makes longer: 10000 bytes get 10000 + 1000 + 2048 =
  // 13048.
  DWORD room = compress ? size + size / 10 + 2048 : size;
  HGLOBAL hw = GlobalAlloc(GMEM_MOVEABLE, room);
  BYTE* work = hw ? (BYTE*)GlobalLock(hw) : nullptr;
  if (!work) {
    if (hw) GlobalFree(hw);
    return FALSE;
  }
  WORD compType = RES_COMP_PLAIN;
  DWORD stored = size;
  if (compress) {
    DWORD n = AppFileImplodeMem(work, room, data, size);
    if (n && n < size) {
      compType = RES_COMP_IMPLODE;
      stored = n;
    }
  }
  if (compType == RES_COMP_PLAIN) memcpy(work, data, size);
  // The stored length decides the place, not the original one: 40000 bytes imploded to 30000 still
  // go into a shared segment.
  BYTE* hdr = Place(sel, handle, stored + rdBytes, stored < RES_SHARED_LIMIT);
  if (hdr) {
    // Date and checksum stay 0 here; ResRefreshEntry fills them in for data read from a file.
    memset(hdr, 0, rdBytes);
    SetDword(hdr, rdUnCompLen, size);
    SetDword(hdr, rdCompLen, stored);
    SetWord(hdr, rdCompType, compType);
    memcpy(hdr + rdBytes, work, stored);
    BYTE* e = Entry(sel, handle);
    // Set only once header and bytes are in place, because HeldDataHeader treats an entry without
    // this flag as empty.
    SetWord(e, reFlags, GetWord(e, reFlags) | REF_HAS_DATA);
  }
  GlobalUnlock(hw);
  GlobalFree(hw);
  return hdr ? TRUE : FALSE;
}

// Takes an image that already has its header, as ResGetStoredData returns it, and stores it
// without compressing it again. The old data is dropped even when the new image is refused.
BOOL ResSetStoredData(HOUTLINE outline, WORD handle, const BYTE* image, DWORD length) {
  DocScope scope(outline);
  WORD sel = TableSel(false);
  if (!sel || !Entry(sel, handle)) return FALSE;
  FreeData(sel, handle);
  // No image, or a bare header of no stored bytes: the entry stays without data. An image
  // whose header does not account for its length stores nothing and says so.
  if (length == 0) return TRUE;
  if (!image || length < rdBytes || GetDword(image, rdCompLen) + (DWORD)rdBytes != length)
    return FALSE;
  if (length == rdBytes) return TRUE;
  BYTE* hdr = Place(sel, handle, length, length < RES_SHARED_LIMIT);
  if (!hdr) return FALSE;
  memcpy(hdr, image, length);
  BYTE* e = Entry(sel, handle);
  SetWord(e, reFlags, GetWord(e, reFlags) | REF_HAS_DATA);
  return TRUE;
}

// Null means that there is no such entry or that its data could not be expanded. An entry without
// readable data gives the shared empty value with size 0; otherwise the result is a copy that the
// caller owns.
BYTE* ResGetData(HOUTLINE outline, WORD handle, DWORD* size) {
  DocScope scope(outline);
  if (size) *size = 0;
  WORD sel = TableSel(false);
  BYTE* e = sel ? Entry(sel, handle) : nullptr;
  if (!e) return nullptr;
  BYTE* hdr = HeldDataHeader(sel, e);
  if (!hdr) return s_empty + 4;
  BYTE* p = ExpandData(hdr);
  if (p && size) *size = GetDword(hdr, rdUnCompLen);
  return p;
}

BYTE* ResGetStoredData(HOUTLINE outline, WORD handle, DWORD* length) {
  DocScope scope(outline);
  if (length) *length = 0;
  WORD sel = TableSel(false);
  BYTE* hdr = HeldDataHeader(sel, sel ? Entry(sel, handle) : nullptr);
  if (!hdr) return nullptr;
  DWORD n = GetDword(hdr, rdCompLen) + rdBytes;
  BYTE* p = NewCopy(n);
  if (!p) return nullptr;
  memcpy(p, hdr, n);
  if (length) *length = n;
  return p;
}

DWORD ResGetDataLength(HOUTLINE outline, WORD handle) {
  DocScope scope(outline);
  WORD sel = TableSel(false);
  BYTE* hdr = HeldDataHeader(sel, sel ? Entry(sel, handle) : nullptr);
  return hdr ? GetDword(hdr, rdUnCompLen) : 0;
}

BOOL ResSetLong(HOUTLINE outline, WORD handle, LONG value) {
  DocScope scope(outline);
  WORD sel = TableSel(false);
  BYTE* e = sel ? Entry(sel, handle) : nullptr;
  if (!e) return FALSE;
  SetDword(e, reLong, (DWORD)value);
  return TRUE;
}

LONG ResGetLong(HOUTLINE outline, WORD handle) {
  DocScope scope(outline);
  WORD sel = handle ? TableSel(false) : 0;
  BYTE* e = sel ? Entry(sel, handle) : nullptr;
  return e ? (LONG)GetDword(e, reLong) : 0;
}

BOOL ResSetFlag(HOUTLINE outline, WORD handle, BOOL on) {
  DocScope scope(outline);
  WORD sel = TableSel(false);
  BYTE* e = sel ? Entry(sel, handle) : nullptr;
  if (!e) return FALSE;
  WORD f = GetWord(e, reFlags);
  SetWord(e, reFlags, on ? (f | REF_IN_USE) : (f & ~REF_IN_USE));
  return TRUE;
}

BOOL ResGetFlag(HOUTLINE outline, WORD handle) {
  DocScope scope(outline);
  WORD sel = TableSel(false);
  BYTE* e = sel ? Entry(sel, handle) : nullptr;
  return (e && (GetWord(e, reFlags) & REF_IN_USE)) ? TRUE : FALSE;
}

BOOL ResGetType(HOUTLINE outline, WORD handle, WORD* type) {
  return ResGetInfo(outline, handle, type, nullptr, nullptr);
}

BOOL ResGetInfo(HOUTLINE outline, WORD handle, WORD* type, LONG* resLong, BOOL* hasName) {
  DocScope scope(outline);
  WORD sel = TableSel(false);
  BYTE* e = sel ? Entry(sel, handle) : nullptr;
  if (!e) return FALSE;
  if (type) *type = GetWord(e, reType);
  if (resLong) *resLong = (LONG)GetDword(e, reLong);
  // Judged by the stored chain number, not by the name text.
  if (hasName) *hasName = GetWord(e, reHash) != RES_UNNAMED_CHAIN;
  return TRUE;
}

BOOL ResGetName(HOUTLINE outline, WORD handle, char* out, int size) {
  DocScope scope(outline);
  WORD sel = TableSel(false);
  BYTE* e = sel ? Entry(sel, handle) : nullptr;
  if (!e || !out || size <= 0) return FALSE;
  lstrcpyn(out, (const char*)e + reName, size);
  return TRUE;
}

// The outline is fixed once at the start, so a callback that changes the current outline does not
// redirect the walk. Each scope is closed before the callback runs, and the table is looked up
// again after it, since the callback may move blocks.
BOOL ResEnum(HOUTLINE outline, ResEnumFn callback) {
  HOUTLINE doc = outline ? outline : DocGetCurrent();
  for (WORD chain = 0; chain < RES_CHAINS; chain++) {
    WORD h, type = 0;
    {
      DocScope scope(doc);
      WORD sel = TableSel(false);
      if (!sel) return TRUE;
      h = GetWord(TableBase(sel), rtChains + 2 * chain);
    }
    for (int guard = 0; h && guard < 0x8000; guard++) {
      WORD next;
      {
        DocScope scope(doc);
        WORD sel = TableSel(false);
        BYTE* e = sel ? Entry(sel, h) : nullptr;
        if (!e) break;
        // Link and type are read before the callback, which may therefore release the entry it is
        // given.
        next = GetWord(e, reNext);
        type = GetWord(e, reType);
      }
      if (!callback(doc, h, type)) return FALSE;
      h = next;
    }
  }
  return TRUE;
}

void ResCompactAll(HOUTLINE outline) {
  DocScope scope(outline);
  WORD sel = TableSel(false);
  if (!sel) return;
  WORD r = GetWord(TableBase(sel), rtSegList);
  for (int guard = 0; r && guard < 0x8000; guard++) {
    BYTE* rp = SegRec(sel, r);
    if (!rp) break;
    // The mark skips segments that have had no allocation or release since their last compaction;
    // AllocShared and FreeData clear it.
    if (GetWord(rp, rsSegType) == RES_SEG_HEAP && !(rp[rsShrunk] & 1)) {
      WORD seg = GetWord(rp, rsSegInf);
      WORD hsel = LockResSeg(seg, true);
      if (hsel) {
        rp[rsShrunk] = 1;
        ResBlockCompact(hsel);
        DocSegRefreshSize(seg);
      }
    }
    r = GetWord(rp, rsNext);
  }
  // Comes last because it moves the very records that the walk above points to. Handles stay
  // valid.
  ResBlockCompact(sel);
  DocSegRefreshSize(PrimarySeg());
}

WORD ResCopyToDoc(HOUTLINE destination, HOUTLINE source, WORD handle) {
  char name[RES_MAX_NAME + 1];
  WORD type;
  LONG resLong;
  std::vector<BYTE> image;
  bool unnamed;
  {
    DocScope scope(source);
    WORD sel = TableSel(false);
    BYTE* e = sel ? Entry(sel, handle) : nullptr;
    if (!e) return 0;
    lstrcpyn(name, (const char*)e + reName, sizeof name);
    type = GetWord(e, reType);
    resLong = (LONG)GetDword(e, reLong);
    unnamed = GetWord(e, reHash) == RES_UNNAMED_CHAIN;
    if (BYTE* hdr = HeldDataHeader(sel, e))
      image.assign(hdr, hdr + rdBytes + GetDword(hdr, rdCompLen));
  }
  WORD nh = ResAddByName(destination, name, type);
  // A named entry is carried over by name and type alone, so its data can be read from the file
  // again. Only unnamed entries go on to receive the image and the long value.
  if (!nh || image.empty() || !unnamed) return nh;
  DocScope scope(destination);
  WORD sel = TableSel(false);
  BYTE* e = sel ? Entry(sel, nh) : nullptr;
  // A count other than 1 means that ResAddByName found an existing entry, whose data must not be
  // overwritten.
  if (!e || GetWord(e, reUseCount) != 1) return nh;
  DWORD comp = GetDword(image.data(), rdCompLen);
  // The bytes are already in stored form, so they are written uncompressed, and the original
  // header replaces the new one below. For 1000 bytes imploded to 400, ResSetData notes 400 plain
  // bytes; the copied header restores 1000, 400 and the imploded type. Without it ResGetData would
  // return the imploded bytes.
  if (comp && !ResSetData(destination, nh, image.data() + rdBytes, comp, FALSE)) {
    ResRelease(destination, nh);
    return 0;
  }
  e = Entry(sel, nh);
  DWORD avail;
  BYTE* hdr = e ? DataHeader(sel, e, &avail) : nullptr;
  if (hdr) memcpy(hdr, image.data(), rdBytes);
  ResSetLong(destination, nh, resLong);
  return nh;
}

BOOL ResRefreshEntry(HOUTLINE outline, WORD handle, WORD) {
  if (!handle) return FALSE;
  DocScope scope(outline);
  WORD sel = TableSel(false);
  BYTE* e = sel ? Entry(sel, handle) : nullptr;
  // An unnamed entry has no file to read, so there is nothing to refresh and that counts as
  // success.
  if (!e || GetWord(e, reHash) == RES_UNNAMED_CHAIN || !e[reName]) return TRUE;
  char name[RES_MAX_NAME + 1];
  lstrcpyn(name, (const char*)e + reName, sizeof name);
  OFSTRUCT of;
  HFILE file = OpenFile(name, &of, OF_READ);
  if (file == HFILE_ERROR) {
    FreeData(sel, handle);
    ResReportError(IDS_RES_FILEOPEN, name);
    return TRUE;
  }
  BOOL result = FALSE;
  struct stat st;
  // Objects made from a file are stored as the file's bytes until the object store offers a
  // paste-from; every type reads the file.
  if (fstat(file, &st) != 0 || st.st_size < 0 || (unsigned long long)st.st_size > 0x7FFFFFF0ull) {
    FreeData(sel, handle);
    ResReportError(IDS_RES_FILEREAD, name);
    _lclose(file);
    return FALSE;
  }
  DWORD len = (DWORD)st.st_size;
  DWORD mtime = (DWORD)st.st_mtime;
  // At least one byte is requested, because a movable block of size 0 cannot be locked and an
  // empty file would look like a lack of memory.
  HGLOBAL hb = GlobalAlloc(GMEM_MOVEABLE, len ? len : 1);
  BYTE* block = hb ? (BYTE*)GlobalLock(hb) : nullptr;
  if (!block) {
    if (hb) GlobalFree(hb);
    FreeData(sel, handle);
    ResReportError(IDS_RES_NOMEMORY);
    _lclose(file);
    return FALSE;
  }
  LONG got = len ? _hread(file, block, (LONG)len) : 0;
  if (got != (LONG)len) {
    FreeData(sel, handle);
    ResReportError(IDS_RES_FILEREAD, name);
  } else {
    DWORD crc = UtilCrc32(block, len, 0xFFFFFFFFu);
    e = Entry(sel, handle);
    BYTE* hdr = HeldDataHeader(sel, e);
    // Time, length and checksum must all agree before the stored data is kept; a file that was
    // only touched is stored again with its new time.
    if (hdr && GetDword(hdr, rdDateTime) == mtime && GetDword(hdr, rdUnCompLen) == len &&
        GetDword(hdr, rdCrc32) == crc) {
      result = TRUE;
    } else {
      result = ResSetData(outline, handle, block, len, TRUE);
      // An empty file stores no data and so has no header to stamp.
      if (result && len) {
        e = Entry(sel, handle);
        DWORD avail;
        hdr = e ? DataHeader(sel, e, &avail) : nullptr;
        if (hdr) {
          SetDword(hdr, rdDateTime, mtime);
          SetDword(hdr, rdCrc32, crc);
        }
      }
    }
  }
  GlobalUnlock(hb);
  GlobalFree(hb);
  _lclose(file);
  return result;
}

BOOL ResRefresh(HOUTLINE outline, WORD handle) { return ResRefreshEntry(outline, handle, 0); }

void ResReleaseAll(HOUTLINE outline) {
  // Frees the data of named entries only and keeps the entries, so ResRefresh can fill them again
  // from their files. Unnamed data has no file to come back from and stays.
  ResEnum(outline, [](HOUTLINE doc, WORD h, WORD) -> BOOL {
    DocScope scope(doc);
    WORD sel = TableSel(false);
    BYTE* e = sel ? Entry(sel, h) : nullptr;
    if (e && GetWord(e, reHash) != RES_UNNAMED_CHAIN) FreeData(sel, h);
    return TRUE;
  });
}

// ---- errors and copies -----------------------------------------------------------------------

ResErrorHandler ResSetErrorHandler(ResErrorHandler handler) {
  ResErrorHandler old = s_handler;
  s_handler = handler;
  return old;
}

WORD ResLastReportedError() { return s_lastError; }

void ResReportError(UINT stringId, ...) {
  s_lastError = (WORD)stringId;
  char format[257];
  // If the string cannot be loaded, the number is written into the format itself; that text has no
  // placeholders left, so the arguments are ignored below.
  if (LoadString(KrnProgramInstance(), stringId, format, 256) <= 0)
    wsprintf(format, "Error ID %u!", (unsigned)stringId);
  char wide[WSPRINTF_MAX];
  va_list args;
  va_start(args, stringId);
  wvsprintf(wide, format, args);
  va_end(args);
  wide[511] = 0;
  if (s_handler) s_handler(wide);
  else MsgBoxId(0, IDS_RES_FORMAT, MB_TASKMODAL | MB_ICONEXCLAMATION, wide);
}

// Accepts null, a copy made by NewCopy or the shared empty value. Other pointers must not be
// passed, because the 4 bytes in front are read before the mark can be tested.
void MemFreeHeadered(void* bytes) {
  if (!bytes) return;
  BYTE* p = (BYTE*)bytes - 4;
  HGLOBAL h = GetWord(p, 0);
  if (!h || GetWord(p, 2) != RES_COPY_MARK) return;
  GlobalUnlock(h);
  GlobalFree(h);
}
