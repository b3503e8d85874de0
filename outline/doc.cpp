// Open outlines and their segments: the DocTable, the current outline, DocNew/DocFree, the
// segment table with its growth, plain segments and item heaps, loading a segment from the
// application file on first touch (through one reader dispatch by storage method), pinning,
// idle release and freeing. A file that cannot be reopened is reported and the access unwinds
// to the nearest recovery point; the program and the other outlines carry on.
#include "outline/doc.h"

#include <cstring>

#include "platform/win/kernel/generation.h"
#include "shell/mem.h"
#include "shell/recovery.h"

#include "outline/segcompress.h"

enum : WORD {
  IDS_CANTREADFILE = 2028,    // "Cannot read file."
  IDS_NOITEMMEMORY = 2103,    // "Not enough memory to create outline item."
};

static HGLOBAL g_docTable = 0;
static BYTE* g_docTablePtr = nullptr;   // the table stays locked and never grows
HOUTLINE g_docCurrent = 0;
static void (*g_docFreeHook)(HOUTLINE) = nullptr;

static BYTE* Table() {
  if (!g_docTable) {
    HGLOBAL h = MemGlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE, dtBytes);
    if (!h) return nullptr;
    BYTE* t = (BYTE*)GlobalLock(h);
    if (!t) {
      GlobalFree(h);
      return nullptr;
    }
    SetWord(t, dtCount, dtBytes);
    SetWord(t, dtEnd, dtBytes);
    g_docTable = h;
    g_docTablePtr = t;
  }
  return g_docTablePtr;
}

static bool ValidOutline(HOUTLINE outline) {
  return outline >= dtFirst && outline < dtBytes && (outline - dtFirst) % dtEntryBytes == 0;
}

static BYTE* TableEntry(HOUTLINE outline) {
  BYTE* t = Table();
  return (t && ValidOutline(outline)) ? t + outline : nullptr;
}

static WORD ThisInstance() { return (WORD)KrnProgramInstance(); }

HGLOBAL DocTableHandle() {
  Table();
  return g_docTable;
}

BOOL DocTableAttach(HGLOBAL table) {
  BYTE* t = table && GlobalSize(table) >= dtBytes ? (BYTE*)GlobalLock(table) : nullptr;
  if (!t) return FALSE;
  g_docTable = table;
  g_docTablePtr = t;
  return TRUE;
}

// The native address of the record last reached, kept while the global block its far pointer
// names did not change (that block's kernel change count): every item access goes through the
// current record, and the record's far pointer is the key.
namespace {
struct RecordCache {
  FARPTR far = 0;
  HGLOBAL handle = 0;  // the block of far's selector
  DWORD changes = 0;
  BYTE* rec = nullptr;
};
__attribute__((tls_model("initial-exec"))) thread_local RecordCache t_docRecord;
}  // namespace

BYTE* DocRecordPtr(HOUTLINE outline) {
  BYTE* e = TableEntry(outline);
  if (!e || !(e[deFlags] & 1)) return nullptr;
  FARPTR far = GetDword(e, deRecord);
  RecordCache& c = t_docRecord;
  if (c.far == far && far && c.changes == KrnBlockChanges(c.handle)) return c.rec;
  HGLOBAL handle = KrnSelectorToHandle(SELECTOROF(far));
  DWORD changes = KrnBlockChanges(handle);  // read before the address: a change after it shows
  BYTE* rec = (BYTE*)FarToNative(far);
  c = RecordCache{far, handle, changes, rec};
  if (!handle || !rec) c.far = 0;  // not a block's memory: nothing is kept
  return rec;
}

BYTE* DocCurRecord() { return g_docCurrent ? DocRecordPtr(g_docCurrent) : nullptr; }

HOUTLINE DocSetCurrent(HOUTLINE outline) {
  HOUTLINE prev = g_docCurrent;
  g_docCurrent = DocRecordPtr(outline) ? outline : 0;
  return prev;
}

void DocSetFreeHook(void (*fn)(HOUTLINE outline)) { g_docFreeHook = fn; }

void DocAddItemCount(LONG delta) {
  BYTE* rec = DocCurRecord();
  if (rec) SetDword(rec, drItemCount, (DWORD)((LONG)GetDword(rec, drItemCount) + delta));
}

// ---- segment entries --------------------------------------------------------------------------

static BYTE* EntryIn(BYTE* rec, WORD segment) {
  if (!rec || segment < drSegTable || (segment - drSegTable) % seBytes != 0) return nullptr;
  if ((DWORD)segment + seBytes > GetWord(rec, drRecordSize)) return nullptr;
  return rec + segment;
}

BYTE* DocSegEntryPtr(WORD segment) { return EntryIn(DocCurRecord(), segment); }

static BYTE* UsedEntry(WORD segment) {
  BYTE* e = DocSegEntryPtr(segment);
  return (e && (e[seFlags] & SEG_IN_USE)) ? e : nullptr;
}

// The global flags of the current outline's segment blocks.
static UINT SegAllocFlags(BYTE* rec) {
  UINT flags = GMEM_MOVEABLE | GMEM_ZEROINIT;
  if (GetWord(rec, drStateFlags) & DOCS_SHARED) flags |= GMEM_DDESHARE;
  return flags;
}

// Grows the current record by 256 bytes and records its new place.
static BOOL DocGrowRecord() {
  BYTE* e = TableEntry(g_docCurrent);
  if (!e) return FALSE;
  FARPTR fp = GetDword(e, deRecord);
  HGLOBAL h = KrnSelectorToHandle(SELECTOROF(fp));
  BYTE* rec = (BYTE*)FarToNative(fp);
  if (!h || !rec) return FALSE;
  WORD oldSize = GetWord(rec, drRecordSize);
  DWORD newSize = (DWORD)oldSize + DOC_GROW_STEP;
  if (newSize > 0xFFFF) return FALSE;   // the record's size is a 16-bit field
  UINT flags = SegAllocFlags(rec);
  GlobalUnlock(h);
  HGLOBAL h2 = MemGlobalReAlloc(h, newSize, flags);
  if (!h2) {
    GlobalLock(h);
    return FALSE;
  }
  rec = (BYTE*)GlobalLock(h2);
  if (!rec) return FALSE;
  memset(rec + oldSize, 0, newSize - oldSize);
  SetWord(rec, drRecordSize, (WORD)newSize);
  SetDword(e, deRecord, MAKELP(KrnGlobalSelector(h2), 0));
  return TRUE;
}

WORD DocSegAllocSlot(DWORD size) {
  BYTE* rec = DocCurRecord();
  if (!rec) return 0;
  WORD recSize = GetWord(rec, drRecordSize);
  DWORD off = drSegTable;
  while (off + seBytes <= recSize && (rec[off + seFlags] & SEG_IN_USE)) off += seBytes;
  if (off > 0xFFFF - seBytes) return 0;
  if ((DWORD)recSize < off + DOC_ENTRY_ROOM || off + seBytes > recSize) {
    if (!DocGrowRecord()) {
      // The record cannot take another entry: the operation fails, the outline stays intact.
      MemErrorBox(0, IDS_NOITEMMEMORY);
      rec = DocCurRecord();
      if (!rec || off + seBytes > GetWord(rec, drRecordSize)) return 0;
    }
    rec = DocCurRecord();
  }
  if (GetWord(rec, drSegTableEnd) < off + seBytes) SetWord(rec, drSegTableEnd, (WORD)(off + seBytes));
  BYTE* e = rec + off;
  memset(e, 0, seBytes);
  e[seFlags] = SEG_IN_USE;
  SetDword(e, seAlloc, size);
  return (WORD)off;
}

void DocSegNoteBlock(HOUTLINE outline, WORD segment, HGLOBAL handle, WORD selector, DWORD size) {
  BYTE* e = EntryIn(DocRecordPtr(outline), segment);
  if (!e || !(e[seFlags] & SEG_IN_USE)) return;
  SetWord(e, seHandle, handle);
  SetWord(e, seSegment, selector);
  if (size) SetDword(e, seAlloc, size);
}

WORD DocSegNew(DWORD size) {
  BYTE* rec = DocCurRecord();
  if (!rec || size > IHP_MAX_BYTES * 64) return 0;
  WORD seg = DocSegAllocSlot(size + IHP_PREFIX_BYTES);
  if (!seg) return 0;
  rec = DocCurRecord();
  HGLOBAL h = MemGlobalAlloc(SegAllocFlags(rec), size + IHP_PREFIX_BYTES);
  BYTE* p = h ? (BYTE*)GlobalLock(h) : nullptr;
  BYTE* e = rec + seg;
  if (!p) {
    if (h) GlobalFree(h);
    e[seFlags] &= ~SEG_IN_USE;
    return 0;
  }
  memset(p, 0, IHP_PREFIX_BYTES);
  SetWord(p, ohHeapNumber, seg);
  SetWord(p, ohFirstItem, IHP_PREFIX_BYTES);
  SetWord(p, ohItemLimit, IHP_PREFIX_BYTES);
  SetWord(p, ohOutline, g_docCurrent);
  GlobalUnlock(h);
  SetWord(e, seHandle, h);
  SetWord(e, seSegment, 0);
  SetDword(e, seAlloc, size + IHP_PREFIX_BYTES);
  e[seFlags] &= ~SEG_DIRTY;
  return seg;
}

HITEM DocSegNewItemHeap(DWORD size) {
  BYTE* rec = DocCurRecord();
  if (!rec || size > IHP_MAX_BYTES) return 0;
  WORD seg = DocSegAllocSlot(size + IHP_PREFIX_BYTES);
  if (!seg) return 0;
  rec = DocCurRecord();
  BYTE* heap = IhpCreate((WORD)SegAllocFlags(rec), size + IHP_PREFIX_BYTES, IhpMoveCallback);
  if (heap) {
    DocSegNoteBlock(g_docCurrent, seg, IhpGetHandle(heap), HIWORD(NativeToFar(heap)),
                    IhpHeapBytes(heap));
    if (IhpAllocSlot(heap, 24, seg) == 0) {
      IhpDestroy(heap);
      heap = nullptr;
    }
  }
  rec = DocCurRecord();
  BYTE* e = rec + seg;
  if (!heap) {
    memset(e, 0, seBytes);
    return 0;
  }
  WORD top = GetWord(heap, ihSlotTop);
  memset(heap + ohHeapNumber, 0, (size_t)IHP_PREFIX_BYTES - (size_t)ohHeapNumber);
  SetWord(heap, ohOutline, g_docCurrent);
  SetWord(heap, ohHeapNumber, seg);
  SetWord(heap, ohFirstItem, top);
  SetWord(heap, ohItemLimit, top);
  HGLOBAL h = IhpGetHandle(heap);
  SetWord(e, seHandle, h);
  SetDword(e, seAlloc, IhpHeapBytes(heap));
  e[seFlags2] |= SEG2_ITEM_HEAP;
  e[seFlags] &= ~SEG_DIRTY;
  GlobalUnlock(h);
  SetWord(e, seSegment, 0);
  return MAKELONG(IHP_PREFIX_BYTES, seg);
}

// ---- loading ----------------------------------------------------------------------------------

// Reads one stored image by its storage method into dest: the single place where the zero-run
// and implode forms are expanded. TRUE when the whole image arrived.
static BOOL DocSegReadImage(HFILE file, BYTE* dest, DWORD size, BYTE method) {
  switch (method) {
    case SEG_METHOD_PLAIN: {
      DWORD done = 0;
      while (done < size) {
        DWORD want = size - done;
        if (want > 0x8000) want = 0x8000;
        UINT got = _lread(file, dest + done, (UINT)want);
        if (got == (UINT)HFILE_ERROR || got == 0) return FALSE;
        done += got;
      }
      return TRUE;
    }
    case SEG_METHOD_ZERORUN:
      return AppFileReadZeroRun(file, dest, size) == size;
    case SEG_METHOD_IMPLODE:
      return AppFileExplodeFromFile(file, dest, size) == size;
    default:
      return FALSE;
  }
}

// A segment that cannot be loaded: the message, then the access unwinds to the nearest
// recovery point (without one it fails with 0).
void DocReportUnreadable() {
  MemErrorBox(0, IDS_CANTREADFILE);
  if (MaiHasRecoveryPoint()) MaiThrow(IDS_CANTREADFILE);
}

static WORD DocSegLoadFailed() {
  DocReportUnreadable();
  return 0;
}

WORD DocSegLoad(WORD segment) {
  BYTE* e = UsedEntry(segment);
  if (!e) return 0;
  WORD sel = GetWord(e, seSegment);
  if (sel) return sel;
  HGLOBAL h = GetWord(e, seHandle);
  if (h) {
    if (GlobalLock(h)) {
      sel = KrnGlobalSelector(h);
      SetWord(e, seSegment, sel);
      return sel;
    }
    // The system discarded the block: it is read again from the file.
    GlobalFree(h);
    SetWord(e, seHandle, 0);
  }
  BYTE* rec = DocCurRecord();
  DWORD size = GetDword(e, seAlloc);
  DWORD offset = GetDword(e, seFileOffset);
  if (offset == 0 || size == 0 || size > 0x00FF0000) return DocSegLoadFailed();

  bool owner = GetWord(rec, drOwner) == ThisInstance();
  HFILE file = (HFILE)(SHORT)GetWord(rec, drFile);
  bool reopened = false;
  if (!owner || file < 0) {
    OFSTRUCT of;
    memcpy(&of, rec + drOfStruct, sizeof(of));
    of.szPathName[sizeof(of.szPathName) - 1] = 0;
    file = OpenFile(of.szPathName, &of, OF_REOPEN | OF_READ);
    if (file == HFILE_ERROR || file > 0x7FFF) {
      if (file != HFILE_ERROR) _lclose(file);
      return DocSegLoadFailed();
    }
    reopened = true;
  }
  WORD state = GetWord(rec, drStateFlags);
  UINT flags = GMEM_MOVEABLE | GMEM_ZEROINIT;
  if (state & DOCS_RUN_ONLY) flags = GMEM_MOVEABLE | GMEM_DISCARDABLE;
  if (state & DOCS_SHARED) flags |= GMEM_DDESHARE | GMEM_ZEROINIT;
  h = MemGlobalAlloc(flags, size);
  BYTE* p = h ? (BYTE*)GlobalLock(h) : nullptr;
  e = UsedEntry(segment);
  if (!p || !e) {
    if (h) GlobalFree(h);
    if (reopened) _lclose(file);
    return DocSegLoadFailed();
  }
  BYTE method = (e[seFlags] & SEG_METHOD_MASK) >> SEG_METHOD_SHIFT;
  if (e[seFlags2] & SEG2_OLD_LAYOUT) {
    e[seFlags2] &= ~SEG2_OLD_LAYOUT;
    method = SEG_METHOD_IMPLODE;
    e[seFlags] = (BYTE)((e[seFlags] & ~SEG_METHOD_MASK) | (method << SEG_METHOD_SHIFT));
  }
  BOOL ok = _llseek(file, (LONG)offset, SEEK_BEGIN) == (LONG)offset &&
            DocSegReadImage(file, p, size, method);
  rec = DocCurRecord();
  e = UsedEntry(segment);
  if (ok && e && (e[seFlags2] & SEG2_ITEM_HEAP)) {
    IhpSetHandle(p, h);
    ok = IhpCheckImage(p);
  }
  if (!ok || !e) {
    GlobalUnlock(h);
    GlobalFree(h);
    if (reopened) _lclose(file);
    return DocSegLoadFailed();
  }
  if (owner) {
    SetWord(rec, drFile, (WORD)file);
  } else if (reopened) {
    _lclose(file);
  }
  sel = KrnGlobalSelector(h);
  SetWord(e, seHandle, h);
  SetWord(e, seSegment, sel);
  if ((e[seFlags2] & SEG2_ITEM_HEAP) && size >= IHP_PREFIX_BYTES)
    IhpSetHandleAndCallback(p, h, IhpMoveCallback);
  if (size >= IHP_PREFIX_BYTES) SetWord(p, ohOutline, g_docCurrent);
  return sel;
}

WORD DocSegLock(WORD segment) { return DocSegLoad(segment); }

// The base of a selector last reached, a few by selector index, kept while the selector's
// global block did not change (its kernel change count).
namespace {
struct BaseCache {
  WORD sel = 0;
  HGLOBAL handle = 0;  // the block of sel
  DWORD changes = 0;
  BYTE* base = nullptr;
};
__attribute__((tls_model("initial-exec"))) thread_local BaseCache t_segBase[8];
}  // namespace

BYTE* DocSelectorBlock(WORD sel, HGLOBAL* handle, DWORD* changes) {
  BaseCache& c = t_segBase[(sel >> 3) & 7];
  if (!(c.sel == sel && sel && c.changes == KrnBlockChanges(c.handle))) {
    HGLOBAL h = KrnSelectorToHandle(sel);
    DWORD count = KrnBlockChanges(h);  // read before the address: a change after it shows
    BYTE* base = (BYTE*)FarToNative(MAKELP(sel, 0));
    c = BaseCache{sel, h, count, base};
    if (!h || !base) {
      c.sel = 0;  // not a block's memory: nothing is kept
      *handle = 0;
      *changes = 0;
      return base;
    }
  }
  *handle = c.handle;
  *changes = c.changes;
  return c.base;
}

BYTE* DocSelectorBase(WORD sel) {
  HGLOBAL handle;
  DWORD changes;
  return DocSelectorBlock(sel, &handle, &changes);
}

BYTE* DocSegLockPtr(WORD segment) {
  WORD sel = DocSegLock(segment);
  return sel ? DocSelectorBase(sel) : nullptr;
}

BYTE* DocSegRootPtr(WORD segment) {
  BYTE* p = DocSegLockPtr(segment);
  return (p && DocSegGetSize(segment) >= IHP_PREFIX_BYTES) ? p + IHP_PREFIX_BYTES : nullptr;
}

// Unlocks and frees an entry's block and clears the entry's use.
static void FreeEntryBlock(BYTE* e) {
  HGLOBAL h = GetWord(e, seHandle);
  if (h) {
    if (GetWord(e, seSegment)) GlobalUnlock(h);
    GlobalFree(h);
  }
  SetWord(e, seHandle, 0);
  SetWord(e, seSegment, 0);
  SetDword(e, seFileOffset, 0);
  e[seFlags] &= ~(SEG_IN_USE | SEG_DIRTY);
}

void DocSegFree(WORD segment) {
  BYTE* e = UsedEntry(segment);
  if (e) FreeEntryBlock(e);
}

DWORD DocSegGetSize(WORD segment) {
  BYTE* e = UsedEntry(segment);
  return e ? GetDword(e, seAlloc) : 0;
}

void DocSegSetSize(WORD segment, DWORD size) {
  BYTE* e = UsedEntry(segment);
  if (e) SetDword(e, seAlloc, size);
}

DWORD DocSegRefreshSize(WORD segment) {
  if (!DocSegLock(segment)) return 0;
  BYTE* e = UsedEntry(segment);
  if (!e) return 0;
  DWORD size = GlobalSize(GetWord(e, seHandle));
  SetDword(e, seAlloc, size);
  return size;
}

// The entry last marked dirty, kept while no global block changed (the record stays where it
// was): every attribute write marks its heap again, and an entry that is still in use and dirty
// needs no write.
namespace {
struct DirtyCache {
  HOUTLINE outline = 0;
  WORD segment = 0;
  DWORD generation = 0;
  BYTE* entry = nullptr;
};
__attribute__((tls_model("initial-exec"))) thread_local DirtyCache t_docDirty;
}  // namespace

void DocSegSetDirty(WORD segment, BOOL on) {
  const DirtyCache& c = t_docDirty;
  if (on && c.entry && c.segment == segment && c.outline == g_docCurrent &&
      c.generation == KrnMemoryGeneration() &&
      (c.entry[seFlags] & (SEG_IN_USE | SEG_DIRTY)) == (SEG_IN_USE | SEG_DIRTY))
    return;
  BYTE* e = UsedEntry(segment);
  if (!e) return;
  if (on) {
    e[seFlags] |= SEG_DIRTY;
    t_docDirty = DirtyCache{g_docCurrent, segment, KrnMemoryGeneration(), e};
  } else {
    e[seFlags] &= ~SEG_DIRTY;
  }
}

void DocSegSetFlag(WORD segment, BOOL on) {
  BYTE* e = UsedEntry(segment);
  if (!e) return;
  if (on) e[seFlags2] |= SEG2_RESOURCE;
  else e[seFlags2] &= ~SEG2_RESOURCE;
}

BOOL DocSegPin(HITEM item, BOOL on) {
  BYTE* e = UsedEntry(HIWORD(item));
  if (!e) return 0;
  if (on) {
    if (e[seFlags] & SEG_PINNED) return 0;
    e[seFlags] |= SEG_PINNED;
  } else {
    e[seFlags] &= ~SEG_PINNED;
  }
  return 1;
}

void DocUnlockIdleSegs() {
  BYTE* rec = DocCurRecord();
  if (!rec) return;
  WORD end = GetWord(rec, drSegTableEnd);
  for (WORD off = drSegTable; off + seBytes <= end; off += seBytes) {
    BYTE* e = rec + off;
    if (!(e[seFlags] & SEG_IN_USE) || (e[seFlags] & SEG_PINNED) || !GetWord(e, seSegment)) continue;
    GlobalUnlock(GetWord(e, seHandle));
    SetWord(e, seSegment, 0);
  }
}

static WORD CompileSegWord(int n) {
  BYTE* rec = DocCurRecord();
  return rec && n >= 0 && n < 12 ? GetWord(rec, drCompileSegs + 2 * n) : 0;
}

WORD DocCompileSegLoad(int n) {
  WORD seg = CompileSegWord(n);
  return seg ? DocSegLoad(seg) : 0;
}

void DocCompileSegFree(int n) {
  BYTE* rec = DocCurRecord();
  if (!rec || n < 0 || n >= 12) return;
  if (WORD seg = GetWord(rec, drCompileSegs + 2 * n)) DocSegFree(seg);
  SetWord(rec, drCompileSegs + 2 * n, 0);
}

WORD DocCompileSegStore(int n, DWORD size) {
  if (!DocCurRecord() || n < 0 || n >= 12 || size < IHP_PREFIX_BYTES) return 0;
  DocCompileSegFree(n);
  WORD seg = DocSegNew(size - IHP_PREFIX_BYTES);
  WORD sel = seg ? DocSegLoad(seg) : 0;
  if (!sel) {
    if (seg) DocSegFree(seg);
    return 0;
  }
  // The record may have moved while the slot was made.
  SetWord(DocCurRecord(), drCompileSegs + 2 * n, seg);
  DocSegSetDirty(seg, TRUE);
  return sel;
}

// ---- outlines ---------------------------------------------------------------------------------

void DocCloseFile(BYTE* handleWord) {
  if (!handleWord) return;
  SHORT file = (SHORT)GetWord(handleWord, 0);
  if (file >= 0) _lclose(file);
  SetWord(handleWord, 0, 0xFFFF);
}

// Frees every used segment of a record.
static void FreeAllSegments(BYTE* rec) {
  WORD end = GetWord(rec, drSegTableEnd);
  WORD size = GetWord(rec, drRecordSize);
  for (WORD off = drSegTable; off + seBytes <= end && off + seBytes <= size; off += seBytes)
    if (rec[off + seFlags] & SEG_IN_USE) FreeEntryBlock(rec + off);
}

// Releases a table entry and the record block behind it.
static void ReleaseOutline(HOUTLINE outline) {
  BYTE* e = TableEntry(outline);
  if (!e) return;
  FARPTR fp = GetDword(e, deRecord);
  memset(e, 0, dtEntryBytes);
  HGLOBAL h = fp ? KrnSelectorToHandle(SELECTOROF(fp)) : 0;
  if (h) {
    GlobalUnlock(h);
    GlobalFree(h);
  }
}

HOUTLINE DocNew(DWORD size, BOOL withRoot, BOOL shared) {
  BYTE* t = Table();
  if (!t) return 0;
  HOUTLINE outline = 0;
  for (WORD off = dtFirst; off < dtBytes; off += dtEntryBytes)
    if (!(t[off + deFlags] & 1)) {
      outline = off;
      break;
    }
  if (!outline) return 0;   // 16 outlines are open

  DWORD bytes = size > (DWORD)DOC_MIN_RECORD ? size : (DWORD)DOC_MIN_RECORD;
  if (bytes > 0xFFFF) return 0;
  UINT flags = GMEM_MOVEABLE | GMEM_ZEROINIT | (shared ? GMEM_DDESHARE : 0);
  HGLOBAL h = MemGlobalAlloc(flags, bytes);
  BYTE* rec = h ? (BYTE*)GlobalLock(h) : nullptr;
  if (!rec) {
    if (h) GlobalFree(h);
    return 0;
  }
  memset(rec, 0, bytes);
  SetWord(rec, drRecordSize, (WORD)bytes);
  t = Table();
  BYTE* e = t + outline;
  memset(e, 0, dtEntryBytes);
  if (shared) SetWord(rec, drStateFlags, DOCS_SHARED);
  e[deFlags] = 1;
  SetDword(e, deRecord, MAKELP(KrnGlobalSelector(h), 0));
  SetWord(e, deOwner, ThisInstance());
  SetWord(rec, drOwner, ThisInstance());
  SetWord(rec, drOutline, outline);
  SetWord(rec, drFile, 0xFFFF);

  HOUTLINE prev = DocSetCurrent(outline);
  if (withRoot) {
    HITEM root = 0;
    HITEM heapRef = DocSegNewItemHeap(0);
    if (heapRef) root = OutlNewItemRecord(HIWORD(heapRef));
    BYTE* item = root ? IhpHandleToPtr(root) : nullptr;
    if (!item) {
      rec = DocCurRecord();
      if (rec) FreeAllSegments(rec);
      ReleaseOutline(outline);
      g_docCurrent = 0;
      DocSetCurrent(prev);
      return 0;
    }
    item[oiFlags] |= OIF_ROOT;
    SetDword(DocCurRecord(), drItemTop, root);
  }
  return outline;
}

void DocFree(HOUTLINE outline) {
  BYTE* rec = DocRecordPtr(outline);
  if (!rec) return;
  if (g_docFreeHook) g_docFreeHook(outline);
  if (g_docCurrent == outline) g_docCurrent = 0;
  rec = DocRecordPtr(outline);
  if (!rec) return;
  FreeAllSegments(rec);
  DocCloseFile(rec + drFile);
  ReleaseOutline(outline);
}

void DocFreeAll() {
  for (WORD off = dtFirst; off < dtBytes; off += dtEntryBytes) {
    BYTE* e = TableEntry(off);
    if (e && (e[deFlags] & 1) && GetWord(e, deOwner) == ThisInstance()) DocFree(off);
  }
}

void DocCloseAllFiles() {
  for (WORD off = dtFirst; off < dtBytes; off += dtEntryBytes) {
    BYTE* e = TableEntry(off);
    if (!e || !(e[deFlags] & 1) || GetWord(e, deOwner) != ThisInstance()) continue;
    BYTE* rec = DocRecordPtr(off);
    if (rec) DocCloseFile(rec + drFile);
  }
}

WORD DocSegTableFreePercent() {
  BYTE* rec = DocCurRecord();
  if (!rec) return 0;
  DWORD size = GetWord(rec, drRecordSize);
  DWORD unused = 0;
  for (DWORD off = drSegTable; off + seBytes <= size; off += seBytes)
    if (!(rec[off + seFlags] & SEG_IN_USE)) unused++;
  return (WORD)((65536 - size + 20 * unused) * 100 / 65536);
}

// ---- 16-bit far blocks ------------------------------------------------------------------------

FARPTR MemAllocWord(WORD size) { return MemAlloc(size); }
FARPTR MemReAllocWord(FARPTR block, WORD size) { return MemReAlloc(block, size); }
void MemFreeBlock(FARPTR block) { MemFree(block); }
