// The row store of an active table: every row number from -32768 to 32767 maps to a state (its
// row flags and, for a fetched row, a data block with its cells). Consecutive rows in the same
// state share one range entry, so an empty table of any length costs one entry. The entries lie
// in a gap buffer inside one locked global block (through the owner's allocation hooks), so that
// the runs of changes near one place that a grid makes are cheap. Row data lives in up to 40
// sub-heaps. When the rows in memory reach the limit, unedited rows far from the row being
// fetched are discarded; the owner fetches them again when they are needed. A remap table lets
// rows be deleted while the owner's numbering of the remaining rows stays as it was.
//
// Invariants: the entries, read in order across the gap, cover -32768..32767 without holes or
// overlaps; a fetched row has an entry of its own; after a flag change an entry that is not
// fetched is merged with a neighbour that is not fetched and has the same flags. The temporary
// row 0x8000 lives in a fixed entry outside the array and keeps its data while the store lives.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/win/dialogs/dialogs.h"
#include "shell/subheap.h"
#include "table/tblint.h"

namespace {

struct Range {  // 10 bytes, as the block holds them
  short first, last;
  WORD dataLo, dataHi;  // far handle: local handle low, sub-heap segment high
  WORD flags;
  DWORD data() const { return MAKELONG(dataLo, dataHi); }
  void setData(DWORD d) { dataLo = LOWORD(d), dataHi = HIWORD(d); }
};
static_assert(sizeof(Range) == 10, "range entries are 10 bytes");

constexpr UINT kHeaderBytes = 120;       // the store's fields before the first entry
constexpr UINT kFirstBlockBytes = 1130;  // one entry and a gap of 100
constexpr UINT kBlockLimit = 65515;      // a block never reaches this size
constexpr int kHeaps = 40;
constexpr int kDiscardStep = 25;
// A new row's block holds its length words and this much room for the cells' text, so that a
// row filled cell by cell by its owner seldom has to grow.
constexpr UINT kRowRoom = 48;

}  // namespace

struct TblRowStore {
  HWND owner;
  HGLOBAL hBlock;
  Range* entries;  // the locked block's entries (capacity cap)
  UINT cap;
  UINT gapStart, gapEnd, end;  // entry indexes
  int lastHit;                 // logical index of the entry found last, -1 for none
  WORD rowsInMemory, discardable, storeFlags, remapCount;
  HGLOBAL hRemap;
  WORD rowsWanted, rowLimit, rowDataSize, currentHeap;
  WORD heaps[kHeaps];
  Range temp;
  BOOL anyHidden;  // a row was ever hidden: positions must count hidden rows
};

namespace {

enum : WORD { sfDiscard = 1, sfCountDiscardable = 2 };

UINT Count(const TblRowStore* s) { return s->gapStart + (s->end - s->gapEnd); }
Range& At(TblRowStore* s, UINT i) {
  return s->entries[i < s->gapStart ? i : i + (s->gapEnd - s->gapStart)];
}

// Moves the gap so that it begins at logical index i.
void MoveGap(TblRowStore* s, UINT i) {
  if (i < s->gapStart) {
    UINT n = s->gapStart - i;
    memmove(&s->entries[s->gapEnd - n], &s->entries[i], n * sizeof(Range));
    s->gapStart -= n, s->gapEnd -= n;
  } else if (i > s->gapStart) {
    UINT n = i - s->gapStart;
    memmove(&s->entries[s->gapStart], &s->entries[s->gapEnd], n * sizeof(Range));
    s->gapStart += n, s->gapEnd += n;
  }
}

// Makes room for n more entries in the gap, growing the block by at least 500 bytes.
BOOL Reserve(TblRowStore* s, UINT n) {
  if (s->gapEnd - s->gapStart > n) return TRUE;
  UINT grow = std::max<UINT>(n * 10, 500) / 10;
  DWORD newBytes = kHeaderBytes + (DWORD)(s->cap + grow) * sizeof(Range);
  if (newBytes >= kBlockLimit ||
      !TblGlobalReAlloc(s->owner, s->hBlock, newBytes, GMEM_MOVEABLE | GMEM_ZEROINIT)) {
    if (s->owner) TblNotify(s->owner, 0, TBN_CacheFull);
    return FALSE;
  }
  s->entries = (Range*)((BYTE*)FarToNative(MAKELP(KrnGlobalSelector(s->hBlock), 0)) + kHeaderBytes);
  UINT after = s->end - s->gapEnd;
  memmove(&s->entries[s->gapEnd + grow], &s->entries[s->gapEnd], after * sizeof(Range));
  s->gapEnd += grow, s->end += grow, s->cap += grow;
  return TRUE;
}

void InsertAt(TblRowStore* s, UINT i, const Range& r) {  // room was reserved
  MoveGap(s, i);
  s->entries[s->gapStart++] = r;
  s->lastHit = -1;
}
void EraseAt(TblRowStore* s, UINT i) {
  MoveGap(s, i + 1);
  s->gapStart--;
  s->lastHit = -1;
}

int Find(TblRowStore* s, int row) {
  UINT n = Count(s);
  if (s->lastHit >= 0 && (UINT)s->lastHit < n) {
    const Range& e = At(s, s->lastHit);
    if (e.first <= row && row <= e.last) return s->lastHit;
    if ((UINT)s->lastHit + 1 < n) {
      const Range& f = At(s, s->lastHit + 1);
      if (f.first <= row && row <= f.last) return s->lastHit = s->lastHit + 1;
    }
  }
  UINT lo = 0, hi = n;
  while (lo < hi) {
    UINT mid = (lo + hi) / 2;
    if (At(s, mid).last < row)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo >= n || At(s, lo).first > row) return -1;  // a damaged store
  return s->lastHit = (int)lo;
}

bool IsDiscardable(WORD flags) { return (flags & ROW_Fetched) && !(flags & ROW_Dirty); }

BOOL AllocData(TblRowStore* s, DWORD* handle) {
  WORD used = (s->storeFlags & sfCountDiscardable) ? s->discardable : s->rowsInMemory;
  if (used >= s->rowLimit) return FALSE;
  for (int k = 0; k < kHeaps; k++) {
    int slot = (s->currentHeap + k) % kHeaps;
    if (!s->heaps[slot] && !(s->heaps[slot] = MemSubHeapCreate(16, 4096))) continue;
    DWORD h =
        MemSubHeapAlloc(s->heaps[slot], LMEM_MOVEABLE | LMEM_ZEROINIT, s->rowDataSize + kRowRoom);
    if (h) {
      s->currentHeap = (WORD)slot;
      s->rowsInMemory++;
      *handle = h;
      return TRUE;
    }
  }
  return FALSE;
}

void FreeData(TblRowStore* s, DWORD h) {
  if (!h) return;
  MemSubHeapFree(HIWORD(h), LOWORD(h));
  s->rowsInMemory--;
}

// Merges the entry at i with its neighbours where both are unfetched with equal flags.
void MergeAround(TblRowStore* s, int i) {
  for (int pass = 0; pass < 2; pass++) {
    int a = pass == 0 ? i : i - 1;  // merge a with a + 1
    if (a < 0 || (UINT)a + 1 >= Count(s)) continue;
    Range& x = At(s, a);
    Range& y = At(s, a + 1);
    if (!(x.flags & ROW_Fetched) && !(y.flags & ROW_Fetched) && x.flags == y.flags) {
      x.last = y.last;
      EraseAt(s, a + 1);
      if (pass == 1) i--;
    }
  }
}

// Gives the row an entry of its own; returns its logical index, -1 on failure.
int Isolate(TblRowStore* s, int row) {
  int i = Find(s, row);
  if (i < 0) return -1;
  Range e = At(s, i);
  if (e.first == row && e.last == row) return i;
  if (!Reserve(s, 3)) return -1;
  i = Find(s, row);
  e = At(s, i);
  Range mid = e;
  mid.first = mid.last = (short)row;
  if (e.first < row && row < e.last) {
    At(s, i).last = (short)(row - 1);
    Range tail = e;
    tail.first = (short)(row + 1);
    InsertAt(s, i + 1, mid);
    InsertAt(s, i + 2, tail);
    return i + 1;
  }
  if (e.first < row) {  // row is the entry's last
    At(s, i).last = (short)(row - 1);
    InsertAt(s, i + 1, mid);
    return i + 1;
  }
  At(s, i).first = (short)(row + 1);  // row is the entry's first
  InsertAt(s, i, mid);
  return i;
}

BOOL SetFlagsWithRetry(TblRowStore* s, int row, WORD flags);

// Gets a data block for a row, discarding others (protecting the row) when the limit is hit.
BOOL AllocWithRetry(TblRowStore* s, int row, DWORD* h) {
  if (AllocData(s, h)) return TRUE;
  TblStoreDiscard(s, row, kDiscardStep);
  if (AllocData(s, h)) return TRUE;
  if (s->owner) TblNotify(s->owner, 0, TBN_CacheFull);
  TblStoreDiscard(s, row, kDiscardStep);
  return AllocData(s, h);
}

BOOL SetFlagsWithRetry(TblRowStore* s, int row, WORD flags) {
  if (row == TBL_TempRow) {
    s->temp.flags = (WORD)(flags | ROW_Fetched);
    return TRUE;
  }
  int i = Find(s, row);
  if (i < 0) return FALSE;
  WORD old = At(s, i).flags;
  if (old == flags) return TRUE;
  if ((i = Isolate(s, row)) < 0) return FALSE;
  At(s, i).flags = (WORD)(old | ROW_Changing);
  DWORD data = At(s, i).data();
  if ((flags & ROW_Fetched) && !(old & ROW_Fetched)) {
    if (!AllocWithRetry(s, row, &data)) {
      i = Find(s, row);
      At(s, i).flags = old;
      MergeAround(s, i);
      return FALSE;
    }
    i = Find(s, row);
  } else if (!(flags & ROW_Fetched) && (old & ROW_Fetched)) {
    FreeData(s, data);
    data = 0;
  }
  Range& e = At(s, i);
  e.setData(data);
  if (IsDiscardable(old)) s->discardable--;
  if (IsDiscardable(flags)) s->discardable++;
  e.flags = flags;
  if (flags & ROW_Hidden) s->anyHidden = TRUE;
  if (!(flags & ROW_Fetched)) MergeAround(s, i);
  return TRUE;
}

struct RemapPair {
  short row;
  WORD count;
};

RemapPair* RemapPairs(TblRowStore* s) {
  return s->hRemap ? (RemapPair*)FarToNative(MAKELP(KrnGlobalSelector(s->hRemap), 0)) : nullptr;
}
bool SameSign(int a, int b) { return (a < 0) == (b < 0); }

BOOL RemapAdd(TblRowStore* s, int row) {
  if (!s->hRemap) {
    if (!(s->hRemap = TblGlobalAlloc(s->owner, GMEM_MOVEABLE | GMEM_ZEROINIT, 100))) return FALSE;
    GlobalLock(s->hRemap);
    s->remapCount = 0;
  }
  RemapPair* p = RemapPairs(s);
  UINT n = s->remapCount, k = 0;
  while (k < n && p[k].row <= row) k++;
  if (k > 0 && p[k - 1].row == row && p[k - 1].count > 0) {
    p[k - 1].count++;
  } else {
    if ((n + 1) * sizeof(RemapPair) > GlobalSize(s->hRemap)) {
      if (!TblGlobalReAlloc(s->owner, s->hRemap, GlobalSize(s->hRemap) + 100,
                            GMEM_MOVEABLE | GMEM_ZEROINIT))
        return FALSE;
      p = RemapPairs(s);
    }
    memmove(&p[k + 1], &p[k], (n - k) * sizeof(RemapPair));
    p[k].row = (short)row, p[k].count = 1;
    s->remapCount++;
    k++;
  }
  for (UINT j = k; j < s->remapCount; j++)
    if (SameSign(p[j].row, row)) p[j].row--;
  return TRUE;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

TblRowStore* TblStoreCreate(HWND owner, int rowsWanted, BOOL countDiscardableOnly, UINT rowDataSize,
                            BOOL discardable) {
  if (rowsWanted < 0) return nullptr;
  HGLOBAL h = TblGlobalAlloc(owner, GMEM_MOVEABLE | GMEM_ZEROINIT, kFirstBlockBytes);
  if (!h) return nullptr;
  BYTE* base = (BYTE*)GlobalLock(h);
  if (!base) {
    GlobalFree(h);
    return nullptr;
  }
  TblRowStore* s = new TblRowStore{};
  s->owner = owner;
  s->hBlock = h;
  s->entries = (Range*)(base + kHeaderBytes);
  s->cap = (kFirstBlockBytes - kHeaderBytes) / sizeof(Range);
  s->entries[0] = Range{-32768, 32767, 0, 0, 0};
  s->gapStart = 1, s->gapEnd = s->cap, s->end = s->cap;  // the gap follows the one entry
  s->lastHit = -1;
  s->rowsWanted = (WORD)std::min(rowsWanted, 0xFFFF);
  s->rowLimit = (WORD)std::min(rowsWanted ? rowsWanted : 100, 6400);
  s->storeFlags =
      (WORD)((discardable ? sfDiscard : 0) | (countDiscardableOnly ? sfCountDiscardable : 0));
  s->rowDataSize = (WORD)std::max<UINT>(rowDataSize, 1);
  s->temp = Range{TBL_TempRow, TBL_TempRow, 0, 0, ROW_Fetched};
  DWORD data = 0;
  s->heaps[0] = MemSubHeapCreate(16, 4096);
  if (s->heaps[0])
    data = MemSubHeapAlloc(s->heaps[0], LMEM_MOVEABLE | LMEM_ZEROINIT, s->rowDataSize);
  if (!data) {
    TblStoreDestroy(s);
    return nullptr;
  }
  s->temp.setData(data);  // the temporary row is not counted among the rows in memory
  return s;
}

void TblStoreDestroy(TblRowStore* s) {
  if (!s) return;
  for (WORD seg : s->heaps)
    if (seg) MemSubHeapDestroy(seg);
  if (s->hRemap) {
    GlobalUnlock(s->hRemap);
    GlobalFree(s->hRemap);
  }
  GlobalUnlock(s->hBlock);
  GlobalFree(s->hBlock);
  delete s;
}

BOOL TblStoreGetRowFlags(TblRowStore* s, int row, WORD* flags) {
  if (!s) return FALSE;
  if (row == TBL_TempRow) {
    *flags = s->temp.flags;
    return TRUE;
  }
  int i = Find(s, row);
  if (i < 0) return FALSE;
  *flags = At(s, i).flags;
  return TRUE;
}

BOOL TblStoreSetRowFlags(TblRowStore* s, int row, WORD flags) {
  return s && row >= -32768 && row <= 32767 && SetFlagsWithRetry(s, row, flags);
}

BOOL TblChangeRowFlags(TblRowStore* s, int row, WORD bits, BOOL set) {
  WORD f;
  if (!TblStoreGetRowFlags(s, row, &f)) return FALSE;
  return TblStoreSetRowFlags(s, row, set ? (WORD)(f | bits) : (WORD)(f & ~bits));
}

static bool Matches(WORD f, WORD wanted, WORD refused) {
  return (!wanted || (f & wanted)) && !(f & refused);
}

BOOL TblStoreNextRow(TblRowStore* s, int* row, WORD wanted, WORD refused) {
  if (!s) return FALSE;
  int r = *row == TBL_MinRow ? TBL_MinRow + 1 : *row + 1;
  while (r <= 32767) {
    int i = Find(s, r);
    if (i < 0) return FALSE;
    const Range& e = At(s, i);
    if (Matches(e.flags, wanted, refused)) {
      *row = r;
      return TRUE;
    }
    r = e.last + 1;
  }
  return FALSE;
}

BOOL TblStorePrevRow(TblRowStore* s, int* row, WORD wanted, WORD refused) {
  if (!s) return FALSE;
  int r = *row == TBL_MaxRow ? 32767 : *row - 1;
  while (r > TBL_MinRow) {
    int i = Find(s, r);
    if (i < 0) return FALSE;
    const Range& e = At(s, i);
    if (Matches(e.flags, wanted, refused)) {
      *row = r;
      return TRUE;
    }
    r = e.first - 1;
  }
  return FALSE;
}

BOOL TblStoreInsertRow(TblRowStore* s, int row, WORD flags) {
  if (!s || row == TBL_TempRow || row < -32767 || row > 32767) return FALSE;
  if (!Reserve(s, 4)) return FALSE;
  int sectionEnd = row < 0 ? -1 : 32767;
  int i = Find(s, row);
  if (i < 0) return FALSE;
  // The entry holding the row splits around it; the rows from it on move up by one within the
  // section, and the state of the section's last row falls off its end.
  Range e = At(s, i);
  UINT j = (UINT)i;
  Range fresh{(short)row, (short)row, 0, 0, 0};
  if (e.first < row) {
    At(s, i).last = (short)(row - 1);
    Range tail = e;
    tail.first = (short)row;
    InsertAt(s, i + 1, tail);
    j = i + 1;
  }
  // Entries from j move up by one.
  for (UINT k = j; k < Count(s);) {
    Range& x = At(s, k);
    bool last = x.last >= sectionEnd;
    x.first++;
    if (!last) x.last++;
    if (x.first > x.last) {  // the section's last row fell off
      if (x.flags & ROW_Fetched) {
        if (IsDiscardable(x.flags)) s->discardable--;
        FreeData(s, x.data());
      }
      EraseAt(s, k);
      break;
    }
    if (last) break;
    k++;
  }
  InsertAt(s, j, fresh);
  s->lastHit = -1;
  // A row that fell off may leave two unfetched neighbours with equal flags at the section end.
  int tail = Find(s, sectionEnd);
  if (tail >= 0) MergeAround(s, tail);
  return SetFlagsWithRetry(s, row, (WORD)(flags | ROW_Fetched));
}

BOOL TblStoreDeleteRow(TblRowStore* s, int row, BOOL keepNumbering) {
  if (!s || row == TBL_TempRow || row < -32767 || row > 32767) return FALSE;
  if (!SetFlagsWithRetry(s, row, 0)) return FALSE;
  int i = Find(s, row);
  if (i < 0) return FALSE;
  // The rows after it move down by one within the section; the section's last entry keeps
  // its end, so that nothing outside the section moves and no hole opens.
  int sectionEnd = row < 0 ? -1 : 32767;
  for (UINT k = (UINT)i; k < Count(s);) {
    Range& x = At(s, k);
    bool last = x.last >= sectionEnd;
    if (x.first > row) x.first--;
    if (!last) x.last--;
    if (x.last < x.first) {
      EraseAt(s, k);
      continue;
    }
    if (last) break;
    k++;
  }
  s->lastHit = -1;
  int j = Find(s, row > -32767 ? row - 1 : row);
  if (j >= 0) MergeAround(s, j);
  if (keepNumbering) return RemapAdd(s, row);
  return TRUE;
}

BOOL TblLockRowData(TblRowStore* s, int row, BYTE** data) {
  *data = nullptr;
  if (!s) return FALSE;
  DWORD h;
  if (row == TBL_TempRow) {
    h = s->temp.data();
  } else {
    int i = Find(s, row);
    if (i < 0 || !(At(s, i).flags & ROW_Fetched)) return FALSE;
    h = At(s, i).data();
  }
  FARPTR fp = MemSubHeapLock(HIWORD(h), LOWORD(h));
  *data = fp ? (BYTE*)FarToNative(fp) : nullptr;
  return *data != nullptr;
}

void TblUnlockRowData(TblRowStore* s, int row) {
  if (!s) return;
  DWORD h = 0;
  if (row == TBL_TempRow) {
    h = s->temp.data();
  } else {
    int i = Find(s, row);
    if (i >= 0 && (At(s, i).flags & ROW_Fetched)) h = At(s, i).data();
  }
  if (h) MemSubHeapUnlock(HIWORD(h), LOWORD(h));
}

static DWORD* DataHandleOf(TblRowStore* s, int row, DWORD* scratch) {
  if (row == TBL_TempRow) {
    *scratch = s->temp.data();
    return scratch;
  }
  int i = Find(s, row);
  if (i < 0 || !(At(s, i).flags & ROW_Fetched)) return nullptr;
  *scratch = At(s, i).data();
  return scratch;
}

static void StoreDataHandle(TblRowStore* s, int row, DWORD h) {
  if (row == TBL_TempRow) {
    s->temp.setData(h);
    return;
  }
  int i = Find(s, row);
  if (i >= 0) At(s, i).setData(h);
}

UINT TblRowDataSize(TblRowStore* s, int row) {
  DWORD h;
  if (!s || !DataHandleOf(s, row, &h)) return 0;
  return MemSubHeapSize(HIWORD(h), LOWORD(h));
}

// Grows a row's block to size bytes (zero-filled): in place when its heap has room, else into a
// new block with the three attempts of a fetch.
BOOL TblStoreGrowData(TblRowStore* s, int row, UINT size) {
  DWORD h;
  if (!DataHandleOf(s, row, &h)) return FALSE;
  WORD seg = HIWORD(h), lh = LOWORD(h);
  UINT old = MemSubHeapSize(seg, lh);
  if (old >= size) return TRUE;
  if (GlobalSize(KrnSelectorToHandle(seg)) + size <= 60000) {
    DWORD n = MemSubHeapReAlloc(seg, lh, size, LMEM_MOVEABLE | LMEM_ZEROINIT);
    if (n) {
      BYTE* p = (BYTE*)FarToNative(MemSubHeapDeref(HIWORD(n), LOWORD(n)));
      if (p) memset(p + old, 0, size - old);
      StoreDataHandle(s, row, n);
      return TRUE;
    }
  }
  WORD saveSize = s->rowDataSize;
  s->rowDataSize = (WORD)size;
  DWORD fresh = 0;
  BOOL ok = AllocWithRetry(s, row, &fresh);
  s->rowDataSize = saveSize;
  if (!ok) return FALSE;
  if (!DataHandleOf(s, row, &h)) {  // cannot happen: the row is protected
    FreeData(s, fresh);
    return FALSE;
  }
  BYTE* from = (BYTE*)FarToNative(MemSubHeapDeref(HIWORD(h), LOWORD(h)));
  BYTE* to = (BYTE*)FarToNative(MemSubHeapDeref(HIWORD(fresh), LOWORD(fresh)));
  if (from && to) memcpy(to, from, std::min<UINT>(MemSubHeapSize(HIWORD(h), LOWORD(h)), size));
  MemSubHeapFree(HIWORD(h), LOWORD(h));
  s->rowsInMemory--;  // the new block was counted
  StoreDataHandle(s, row, fresh);
  return TRUE;
}

BOOL TblStoreOpenRowData(TblRowStore* s, int row, UINT offset, UINT count, UINT newSize) {
  if (!s) return FALSE;
  UINT size = TblRowDataSize(s, row);
  if (!size || offset > size) return FALSE;
  if (newSize < size) newSize = size;
  if (!TblStoreGrowData(s, row, newSize)) return FALSE;
  BYTE* p;
  if (!TblLockRowData(s, row, &p)) return FALSE;
  UINT total = TblRowDataSize(s, row);
  if (offset + count <= total) {
    memmove(p + offset + count, p + offset, total - offset - count);
    memset(p + offset, 0, count);
  }
  TblUnlockRowData(s, row);
  return TRUE;
}

BOOL TblStoreGrowRows(TblRowStore* s, UINT bytes) {
  if (!s || !bytes) return TRUE;
  UINT newSize = s->rowDataSize + bytes;
  if (newSize > 0xFFFF) return FALSE;
  for (int r = TBL_MinRow; TblStoreNextRow(s, &r, ROW_Fetched, 0);) {
    WORD f;
    TblStoreGetRowFlags(s, r, &f);
    if ((s->storeFlags & sfDiscard) && !(f & ROW_Dirty)) {
      if (!SetFlagsWithRetry(s, r, (WORD)(f & ~ROW_Fetched))) return FALSE;
    } else if (!TblStoreGrowData(s, r, TblRowDataSize(s, r) + bytes)) {
      return FALSE;
    }
  }
  // The temporary row grows with the others, so that a new cell fits in its block.
  if (!TblStoreGrowData(s, TBL_TempRow, TblRowDataSize(s, TBL_TempRow) + bytes)) return FALSE;
  s->rowDataSize = (WORD)newSize;
  return TRUE;
}

int TblStoreDiscard(TblRowStore* s, int protectedRow, int count) {
  if (!s || !(s->storeFlags & sfDiscard) || !s->discardable || count <= 0) return 0;
  count = std::min(count, s->rowsInMemory / 3);
  if (count <= 0) return 0;
  int before = 0;
  for (UINT k = 0; k < Count(s); k++) {
    const Range& e = At(s, k);
    if (e.last >= protectedRow) break;
    if (IsDiscardable(e.flags)) before++;
  }
  bool forward = before > s->discardable / 2;
  int done = 0;
  int r = forward ? TBL_MinRow : TBL_MaxRow;
  while (done < count) {
    BOOL found = forward ? TblStoreNextRow(s, &r, ROW_Fetched, ROW_Dirty)
                         : TblStorePrevRow(s, &r, ROW_Fetched, ROW_Dirty);
    if (!found) break;
    if (r == protectedRow) continue;
    WORD f;
    TblStoreGetRowFlags(s, r, &f);
    if (f & ROW_Changing) continue;
    if (SetFlagsWithRetry(s, r, (WORD)(f & ~ROW_Fetched))) done++;
  }
  return done;
}

void TblStoreSetCountMode(TblRowStore* s, BOOL discardableOnly) {
  if (!s) return;
  if (discardableOnly)
    s->storeFlags |= sfCountDiscardable;
  else
    s->storeFlags &= (WORD)~sfCountDiscardable;
}

int TblRowToFetch(TblRowStore* s, int row) {
  if (!s || !s->hRemap || TblIsSpecialRow(row)) return row;
  const RemapPair* p = RemapPairs(s);
  int add = 0;
  for (UINT k = 0; k < s->remapCount; k++)
    if (SameSign(p[k].row, row) && p[k].row <= row) add += p[k].count;
  return row + add;
}

int TblRowFromFetch(TblRowStore* s, int v) {
  if (!s || !s->hRemap || TblIsSpecialRow(v)) return v;
  const RemapPair* p = RemapPairs(s);
  for (UINT k = 0; k < s->remapCount && p[k].row <= v; k++)
    if (SameSign(p[k].row, v)) v -= std::min<int>(p[k].count, v - p[k].row + 1);
  return v;
}

BOOL TblIsFetchRowDiscarded(TblRowStore* s, int v) {
  if (!s || !s->hRemap || TblIsSpecialRow(v)) return FALSE;
  const RemapPair* p = RemapPairs(s);
  for (UINT k = 0; k < s->remapCount && p[k].row <= v; k++) {
    if (!SameSign(p[k].row, v)) continue;
    if (v < p[k].row + p[k].count) return TRUE;
    v -= p[k].count;
  }
  return FALSE;
}

void TblRemapFree(TblRowStore* s) {
  if (!s || !s->hRemap) return;
  GlobalUnlock(s->hRemap);
  GlobalFree(s->hRemap);
  s->hRemap = 0;
  s->remapCount = 0;
}

int TblRowToPos(TblRowStore* s, int row) {
  if (!s || !s->anyHidden || TblIsSpecialRow(row)) return row;
  int from = row < 0 ? -32768 : 0, hidden = 0;
  for (int i = Find(s, from); i >= 0 && (UINT)i < Count(s); i++) {
    const Range& e = At(s, i);
    if (e.first >= row) break;
    if (e.flags & ROW_Hidden)
      hidden += std::min<int>(e.last, row - 1) - std::max<int>(e.first, from) + 1;
  }
  return row - hidden;
}

int TblPosToRow(TblRowStore* s, int pos) {
  if (!s || !s->anyHidden || TblIsSpecialRow(pos)) return pos;
  int from = pos < 0 ? -32768 : 0, r = pos;
  int end = pos < 0 ? -1 : 32767;
  for (int i = Find(s, from); i >= 0 && (UINT)i < Count(s); i++) {
    const Range& e = At(s, i);
    if (e.first > r || e.first > end) break;
    if (e.flags & ROW_Hidden) r += std::min<int>(e.last, end) - std::max<int>(e.first, from) + 1;
  }
  return std::min(r, end);
}

int TblStoreRowsInMemory(TblRowStore* s) { return s ? s->rowsInMemory : 0; }
int TblStoreDiscardableRows(TblRowStore* s) { return s ? s->discardable : 0; }
int TblStoreRowLimit(TblRowStore* s) { return s ? s->rowLimit : 0; }
UINT TblStoreRowSize(TblRowStore* s) { return s ? s->rowDataSize : 0; }

DWORD TblStoreBytes(TblRowStore* s) {
  if (!s) return 0;
  DWORD n = GlobalSize(s->hBlock) + sizeof(TblRowStore) + (s->hRemap ? GlobalSize(s->hRemap) : 0);
  for (WORD seg : s->heaps)
    if (seg) n += GlobalSize(KrnSelectorToHandle(seg));
  return n;
}

// One line per entry in array order, "GAP" where the gap lies, while 80 bytes remain.
BOOL TblStoreDumpText(TblRowStore* s, char* buffer, int size) {
  int used = 0;
  buffer[0] = 0;
  UINT n = Count(s);
  for (UINT k = 0; k <= n; k++) {
    if (size - used < 80) return FALSE;
    if (k == s->gapStart) used += snprintf(buffer + used, size - used, "GAP\n");
    if (k == n) break;
    if (size - used < 80) return FALSE;
    const Range& e = At(s, k);
    used += snprintf(buffer + used, size - used, "Min %4d Max %4d hMem %04X:%04X F %x\n", e.first,
                     e.last, e.dataHi, e.dataLo, e.flags);
  }
  return TRUE;
}

BOOL TblDebugDump(HWND table, int option) {
  if (option) {
    MessageBox(table, "bad option", "TblMsgDebug", MB_OK);
    return FALSE;
  }
  TblInstance* p = TblInst(table);
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 3000);
  char* buf = h ? (char*)GlobalLock(h) : nullptr;
  if (!buf) {
    if (h) GlobalFree(h);
    MessageBox(table, "can't allocate buffer!", "kortblDebug", MB_OK);
    return FALSE;
  }
  BOOL all = p && p->lpRowStore ? TblStoreDumpText(p->lpRowStore, buf, 3000) : TRUE;
  MessageBox(table, buf, "TblMsgDebug cache", MB_OK);
  GlobalUnlock(h);
  GlobalFree(h);
  return all;
}
