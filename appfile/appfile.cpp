// The binary application file: writing an editable file (header, record image, segment images,
// the record again with the offsets and methods), the safe save onto a path, and reading with
// the gates (foreign magic, version, run-only, edit-only) and the check of the record and every
// segment entry against the file before anything is opened, the temporary swap file, and the
// list of automatically created windows of run-only files (their writer is runonly.cpp).
#include "appfile/appfile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "appfile/convert.h"
#include "outline/segcompress.h"
#include "outline/attr.h"
#include "outline/doc.h"
#include "outline/itype.h"
#include "outline/notify.h"
#include "outline/restable.h"
#include "outline/tree.h"
#include "shell/lowmem.h"
#include "shell/msgbox.h"
#include "shell/recovery.h"

namespace {

// Holds the id of the latest message. The id is stored before the box goes up, so it is already
// right for code that runs while the box is open.
WORD s_lastMessage = 0;
// Byte position of the header within the file, 0 for a file of its own. Seeks to the header and
// the offset checks start here, while the save path writes its header at 0.
LONG s_baseOffset = 0;
BOOL s_allowRunOnly = FALSE;
// Set once a header of the right version is read and before the gates, so a run-only file that is
// then refused still leaves this TRUE.
BOOL s_runOnly = FALSE;
// Set at the end of a complete AppFileRead. An include read returns earlier and leaves the answer
// for the main outline standing.
BOOL s_runOnlyLoaded = FALSE;
// AppFileConvert holds this TRUE just around its call of the converted-text reader.
BOOL s_readingConverted = FALSE;
void (*s_loadHook)(HWND) = nullptr;
BOOL (*s_userMode)() = nullptr;

constexpr DWORD kMaxPlainSeg = 0x00FF0000;   // the segment loader's limit

// Closes a file handle when the scope ends, unless released.
struct FileCloser {
  HFILE file;
  ~FileCloser() {
    if (file != HFILE_ERROR) _lclose(file);
  }
};

// A short count, as on a full disk, is a failure here, and so is the error value of _lwrite.
bool WriteAll(HFILE file, const BYTE* p, UINT n) { return _lwrite(file, p, n) == n; }

// Database Include items keep their structure text only while loaded.
void ClearDatabaseIncludes() {
  // Runs before an editable save so that the structure text is not written out. Each attribute is
  // overwritten with zero length and not removed, and a child without the tag is left alone.
  HITEM libs = OutlFindPath(0, {ITYP_Application, ITYP_Libraries});
  for (HITEM inc = OutlGetFirstChildRaw(libs); inc; inc = OutlGetNextSiblingRaw(inc)) {
    if (OutlItemType(inc) != ITYP_DBInclude) continue;
    for (HITEM c = OutlGetFirstChildRaw(inc); c; c = OutlGetNextSiblingRaw(c))
      if (AttrHasTag(c, ATAG_STRUCT)) AttrSet(c, ATAG_STRUCT, "", 0);
  }
}

// Shared body of both saves. It owns the handle from the first line and closes it on success and
// on failure, so a caller must not close it again. The layout is header, record, then segment
// images, but the image offsets are known only after the images are written; the record therefore
// goes out once to hold its place and again at the end with the final entries.
BOOL SaveImpl(HFILE file, bool forOutline) {
  FileCloser closer{file};
  HOUTLINE doc = DocGetCurrent();
  BYTE* rec = DocCurRecord();
  if (!rec || file == HFILE_ERROR) return FALSE;
  WORD outlineFlags = GetWord(rec, drOutlineFlags);
  bool current = (outlineFlags & DOCF_CURRENT) != 0;
  // The compiled mark goes into the header only for an ordinary save of an outline whose compiled
  // state is current; an outline save writes 0.
  WORD flags = (!forOutline && current) ? AHF_COMPILED : 0;
  if (!forOutline) ClearDatabaseIncludes();
  if (!current) ResReleaseAll(doc);
  ResCompactAll(doc);

  // This must come before the first write of the record: compacting and resizing change the entry
  // sizes, and AppFileWriteSeg takes the number of bytes to write from the entry.
  bool ok = AppFilePrepareSegments() != FALSE;
  rec = DocCurRecord();
  // The record is fetched again after the segment work, and its size and table end are read only
  // now, so they describe the record as it will be written.
  WORD end = GetWord(rec, drSegTableEnd);
  WORD R = GetWord(rec, drRecordSize);
  BYTE header[AF_HEADER_SIZE];
  AppFileBuildHeader(header, R, flags);
  ok = ok && _llseek(file, 0, SEEK_BEGIN) == 0 && WriteAll(file, header, AF_HEADER_SIZE) &&
       WriteAll(file, DocCurRecord(), R);
  // The entries as they were, for a save that fails: they keep naming the images of the file
  // the outline came from.
  if (end < drSegTable) end = drSegTable;
  std::vector<BYTE> entries(DocCurRecord() + drSegTable, DocCurRecord() + end);
  // Entries are packed from drSegTable on, seBytes apart, and unused ones leave no gap in the
  // file. An entry counts only when it fits whole below the table end.
  for (WORD seg = drSegTable; ok && seg + seBytes <= end; seg += seBytes) {
    BYTE* e = DocSegEntryPtr(seg);
    if (!e || !(e[seFlags] & SEG_IN_USE)) continue;
    BYTE* data = DocSegLockPtr(seg);
    DWORD written = 0;
    ok = data && AppFileWriteSeg(&written, file, seg, data);
  }
  // Second write of the record, over the first. It has the same length R, so it ends exactly where
  // the first image begins and cannot overrun it.
  ok = ok && _llseek(file, AF_HEADER_SIZE, SEEK_BEGIN) == AF_HEADER_SIZE &&
       WriteAll(file, DocCurRecord(), R);
  // The file is on the disk before it is reported written.
  ok = ok && fsync(file) == 0;
  // The handle is taken out of the closer first, because the result of this close is checked and
  // the destructor must not close it a second time.
  HFILE f = closer.file;
  closer.file = HFILE_ERROR;
  if (_lclose(f) != 0) ok = false;
  if (!ok) {
    rec = DocCurRecord();
    // Only the offset, method, pinned and old-layout bits are put back, since these say how and
    // where an image is stored. Sizes stay as the compaction left them.
    for (WORD seg = drSegTable; seg + seBytes <= end; seg += seBytes) {
      const BYTE* was = entries.data() + (seg - drSegTable);
      BYTE* e = rec + seg;
      SetDword(e, seFileOffset, GetDword(was, seFileOffset));
      e[seFlags] = (BYTE)((e[seFlags] & ~(SEG_METHOD_MASK | SEG_PINNED)) |
                          (was[seFlags] & (SEG_METHOD_MASK | SEG_PINNED)));
      e[seFlags2] = (BYTE)((e[seFlags2] & ~SEG2_OLD_LAYOUT) | (was[seFlags2] & SEG2_OLD_LAYOUT));
    }
    AppFileErrorBox(0, IDS_AF_WRITE);
    return FALSE;
  }
  return TRUE;
}

// The position is restored because ReadImpl reads the record straight after this call, from where
// the header read stopped. A failed seek to the end gives 0, which makes every image offset in
// CheckRecordImage fall outside the file.
DWORD FileSize(HFILE file) {
  LONG pos = _llseek(file, 0, SEEK_CURRENT);
  LONG end = _llseek(file, 0, SEEK_END);
  _llseek(file, pos, SEEK_BEGIN);
  return end < 0 ? 0 : (DWORD)end;
}

// True when seg is the offset of a whole, used table entry within R bytes and carries all the bits
// in flags2; passing 0 asks for no particular kind. The sum is done in 32 bits so that an offset
// near 65535 cannot wrap round and pass.
bool UsedEntryIn(const BYTE* rec, WORD R, WORD seg, BYTE flags2) {
  if (seg < drSegTable || (seg - drSegTable) % seBytes || (DWORD)seg + seBytes > R) return false;
  const BYTE* e = rec + seg;
  return (e[seFlags] & SEG_IN_USE) && (e[seFlags2] & flags2) == flags2;
}

// The record image as read must be a version-414 record of its own size, and every used
// segment entry must name an image that lies inside the file with a known method.
bool CheckRecordImage(const BYTE* rec, WORD R, DWORD fileSize) {
  if (R < DOC_MIN_RECORD || GetWord(rec, drRecordSize) != R) return false;
  WORD end = GetWord(rec, drSegTableEnd);
  if (end > R) return false;
  // Offsets are absolute: an application inside an executable starts at the base offset.
  DWORD firstImage = (DWORD)s_baseOffset + AF_HEADER_SIZE + (DWORD)R;
  // The scan runs to the record's end and not just to the table end, so a used entry lying past
  // the table end refuses the file. The 32-bit counter keeps the sum from wrapping for large
  // records.
  for (DWORD seg = drSegTable; seg + seBytes <= R; seg += seBytes) {
    const BYTE* e = rec + seg;
    if (!(e[seFlags] & SEG_IN_USE)) continue;
    if (seg + seBytes > end) return false;
    BYTE method = (e[seFlags] & SEG_METHOD_MASK) >> SEG_METHOD_SHIFT;
    // The old-layout bit overrides the method bits: such an image is treated as imploded.
    if (e[seFlags2] & SEG2_OLD_LAYOUT) method = SEG_METHOD_IMPLODE;
    DWORD off = GetDword(e, seFileOffset), size = GetDword(e, seAlloc);
    DWORD limit = (e[seFlags2] & SEG2_ITEM_HEAP) ? (DWORD)IHP_MAX_BYTES : kMaxPlainSeg;
    if (method > SEG_METHOD_IMPLODE || size < IHP_PREFIX_BYTES || size > limit) return false;
    // The offset must be below the file size before the subtraction further down, which is
    // unsigned and would wrap otherwise.
    if (off < firstImage || off >= fileSize) return false;
    // The fewest stored bytes that could yield size bytes. A plain image needs all of them; a
    // zero-run image needs a fifteenth, rounded up, so 100 bytes need (100 + 14) / 15 = 7. An
    // imploded image gives no such bound and must just have one byte.
    DWORD least = method == SEG_METHOD_PLAIN ? size
                  : method == SEG_METHOD_ZERORUN ? (size + 14) / 15
                                                 : 1;
    if (least > fileSize - off) return false;
  }
  // An item handle carries its segment offset in the high word. The top item must lie in an item
  // heap, the resource segment must be marked as one, and 0 means there is none.
  HITEM top = GetDword(rec, drItemTop);
  if (top && !UsedEntryIn(rec, R, HIWORD(top), SEG2_ITEM_HEAP)) return false;
  WORD res = GetWord(rec, drResInfo);
  if (res && !UsedEntryIn(rec, R, res, SEG2_RESOURCE)) return false;
  WORD anchor = GetWord(rec, drAnchorSeg);
  if (anchor && !UsedEntryIn(rec, R, anchor, 0)) return false;
  for (int i = 0; i < 12; i++) {
    WORD s = GetWord(rec, drCompileSegs + 2 * i);
    if (s && !UsedEntryIn(rec, R, s, 0)) return false;
  }
  return true;
}

void QuietBox(HWND, WORD) {}

// A step of reading that must neither show a memory box nor unwind past the reader: false when
// it failed or a heap could not be read on the way.
bool Quietly(const std::function<bool()>& step) {
  // Starts as false, so a step that unwinds before it answers counts as failed. The previous box
  // handler is put back on both ways out, because MaiCatch returns here even after an unwind.
  bool ok = false;
  MemErrorBoxFn prevBox = MemSetErrorBoxHandler(QuietBox);
  int code = MaiCatch([&] { ok = step(); });
  MemSetErrorBoxHandler(prevBox);
  return ok && code == 0;
}

bool LoadCompressedSegments() {
  BYTE* rec = DocCurRecord();
  WORD end = GetWord(rec, drSegTableEnd);
  return Quietly([&] {
    for (WORD seg = drSegTable; seg + seBytes <= end; seg += seBytes) {
      BYTE* e = DocSegEntryPtr(seg);
      if (!e || !(e[seFlags] & SEG_IN_USE)) continue;
      // Plain entries, with no method bits and no old-layout bit, are skipped and stay on disk
      // until they are needed.
      if (!(e[seFlags] & SEG_METHOD_MASK) && !(e[seFlags2] & SEG2_OLD_LAYOUT)) continue;
      if (!DocSegLoad(seg)) return false;
    }
    return true;
  });
}

// The tree's links are proven before anything walks them; a heap that cannot be read on the way
// refuses the file as well.
bool CheckTree() {
  return Quietly([] { return OutlCheckTree() != FALSE; });
}

// Earlier builds saved "Checked when:" as a Yes/No choice: each such item gets its condition
// text now. Reading an old file this way does not count as a change to it.
bool UpgradeOldValues() {
  BYTE* rec = DocCurRecord();
  WORD flags = GetWord(rec, drOutlineFlags);
  bool ok = Quietly([] {
    for (HITEM i = OutlDocRoot(); i; i = OutlNextInTreeRaw(i))
      if (!AttrUpgradeCheckedWhen(i)) return false;
    return true;
  });
  rec = DocCurRecord();
  // Puts back only the modified bit as it was on entry, set or clear, and keeps whatever else the
  // upgrade changed in the flags. This happens even when the upgrade failed.
  SetWord(rec, drOutlineFlags, (WORD)((GetWord(rec, drOutlineFlags) & ~DOCF_MODIFIED) | (flags & DOCF_MODIFIED)));
  return ok;
}

bool TableFull() {
  // Walks the table slots from dtFirst and stops at the first free one. ReadImpl asks before
  // DocNew so that a full table is refused while the file handle still belongs to the caller's
  // reference.
  for (WORD off = dtFirst; off < dtBytes; off += dtEntryBytes)
    if (!DocRecordPtr(off)) return false;
  return true;
}

// Reads an outline in this order: header, gates, whole record check, new outline, segments, tree,
// after-load steps. It returns a far pointer to the record with the new outline current,
// AF_NOT_BINARY with the file still open and its position restored, or 0 after a failure. With
// convert FALSE an old version is refused and the after-load steps are skipped.
FARPTR ReadImpl(HWND owner, AppFileRef* ref, BOOL allowRunOnly, BOOL editOnly, bool convert) {
  auto fail = [&](WORD id) -> FARPTR {
    DocCloseFile((BYTE*)&ref->hFile);
    AppFileErrorBox(owner, id);
    return 0;
  };
  // The second pass exists for conversion: AppFileCheckVersion then has ref open on the converted
  // file, and the header is read anew. A second version mismatch ends the read.
  for (int restart = 0; restart < 2; restart++) {
    HFILE file = ref->hFile;
    if (file < 0) return fail(IDS_AF_READ);
    LONG pos = _llseek(file, 0, SEEK_CURRENT);
    BYTE header[AF_HEADER_SIZE];
    if (!AppFileReadHeaderAt(file, header)) return fail(IDS_AF_READ);
    BOOL ours, foreign, same, runOnly;
    AppFileCheckHeader(header, &ours, &foreign, &same, &runOnly);
    if (!ours) {
      _llseek(file, pos, SEEK_BEGIN);
      return AF_NOT_BINARY;
    }
    if (!same) {
      if (!convert) {
        DocCloseFile((BYTE*)&ref->hFile);
        AppFileMessage(owner, IDS_AF_VERSION, MB_ICONEXCLAMATION);
        return 0;
      }
      if (restart == 0 && AppFileCheckVersion(owner, ref, header, TRUE) == 1) continue;
      DocCloseFile((BYTE*)&ref->hFile);
      return 0;
    }
    s_runOnly = runOnly;
    // Either the caller's argument or the program-wide switch lets a run-only file through.
    if (runOnly && !allowRunOnly && !s_allowRunOnly) {
      DocCloseFile((BYTE*)&ref->hFile);
      AppFileMessage(owner, IDS_AF_RUNONLY, MB_ICONEXCLAMATION);
      return 0;
    }
    WORD hflags = GetWord(header, ahFlags);
    if (editOnly && (hflags & AHF_NO_EDIT)) {
      DocCloseFile((BYTE*)&ref->hFile);
      AppFileMessage(owner, IDS_AF_NOEDIT, MB_ICONEXCLAMATION);
      return 0;
    }
    // The record and its segment table are checked whole before an outline is made.
    WORD R = GetWord(header, ahRecordSize);
    std::vector<BYTE> image(R);
    DWORD fileSize = FileSize(file);
    if (R < DOC_MIN_RECORD || _lread(file, image.data(), R) != R ||
        !CheckRecordImage(image.data(), R, fileSize))
      return fail(IDS_AF_READ);
    if (TableFull()) return fail(IDS_AF_READ);
    // DocNew makes the new outline current, so failures after this point set the previous one
    // again.
    HOUTLINE prev = DocGetCurrent();
    HOUTLINE doc = DocNew(R, FALSE, FALSE);
    if (!doc) {
      DocSetCurrent(prev);
      return fail(IDS_AF_NOMEMORY);
    }
    BYTE* rec = DocRecordPtr(doc);
    // The owner belongs to this session and not to the file. It is saved from the fresh record,
    // because the copy of the image overwrites the whole record, and is put back below together
    // with the outline's own handle.
    WORD owner16 = GetWord(rec, drOwner);
    memcpy(rec, image.data(), R);
    SetWord(rec, drOutline, doc);
    SetWord(rec, drOwner, owner16);
    SetWord(rec, drStateFlags, (WORD)(GetWord(rec, drStateFlags) & ~DOCS_SHARED));
    SetWord(rec, drEditWindow, 0);
    memcpy(rec + drFile, ref, sizeof(AppFileRef));
    // From here on DocFree disposes of the file with the outline. The -1 tells the caller that it
    // has nothing left to close, and it is why later failures do not go through fail.
    ref->hFile = -1;   // the outline holds the open file now
    WORD end = GetWord(rec, drSegTableEnd);
    for (WORD seg = drSegTable; seg + seBytes <= end; seg += seBytes) {
      BYTE* e = rec + seg;
      if (!(e[seFlags] & SEG_IN_USE)) continue;
      // Handle, segment, window and instance values were true only for the process that saved the
      // file. They are cleared so that the entry counts as not loaded and its image is fetched
      // from the file.
      SetWord(e, seHandle, 0);
      SetWord(e, seSegment, 0);
      SetWord(e, seRootWindow, 0);
      SetWord(e, seInstances, 0);
      e[seFlags] &= (BYTE)~0x60;
    }
    // A compressed image does not record its stored length: it is expanded now, so that a cut
    // or damaged one refuses the file instead of failing later. Plain images load on demand.
    if (!LoadCompressedSegments() || !CheckTree() || !UpgradeOldValues()) {
      DocFree(doc);
      DocSetCurrent(prev);
      AppFileErrorBox(owner, IDS_AF_READ);
      return 0;
    }
    rec = DocRecordPtr(doc);
    if (!convert) return NativeToFar(rec);   // includes and transfer files: no after-load steps
    if (GetWord(rec, drStateFlags) & DOCS_RECOUNT_ROWS) {
      // An unreadable heap unwinds to the caller's recovery point; the outline is dropped.
      int code = MaiCatch([] { OutlRecountRows(TRUE); });
      if (code) {
        DocFree(doc);
        DocSetCurrent(prev);
        return 0;
      }
      rec = DocRecordPtr(doc);
    }
    if (s_loadHook) s_loadHook(owner);
    rec = DocRecordPtr(doc);
    WORD of = GetWord(rec, drOutlineFlags) & ~DOCF_MODIFIED;
    // The compiled bit is worked out from the symbol buckets, whatever the file's own bit says.
    // The modified bit is cleared, since the outline now matches its file.
    of = AppFileHasCompiledCode(rec) ? (of | DOCF_COMPILED) : (of & ~DOCF_COMPILED);
    SetWord(rec, drOutlineFlags, of);
    // Compile segments that do not check out cost the outline its compiled state, but not the
    // load. Run-only files and user mode are left as they are.
    if (convert && !(s_userMode && s_userMode()) && !runOnly && (of & DOCF_COMPILED) &&
        !AppFileCheckCompiledSegs(rec))
      OutlUncompile();
    rec = DocRecordPtr(doc);
    of = GetWord(rec, drOutlineFlags);
    // Compiled is reported only when the header says it was current at the save and the record
    // really holds symbols.
    OedSetCompiledFlag((hflags & AHF_COMPILED) && (of & DOCF_COMPILED));
    rec = DocRecordPtr(doc);
    s_runOnlyLoaded = (GetWord(rec, drOutlineFlags) & DOCF_RUNONLY_WRITE) != 0;
    return NativeToFar(rec);
  }
  return fail(IDS_AF_READ);
}

}  // namespace

// ---- messages and state -----------------------------------------------------------------------

WORD AppFileLastMessage() { return s_lastMessage; }
void AppFileClearLastMessage() { s_lastMessage = 0; }

int AppFileMessage(HWND owner, WORD id, UINT style, ...) {
  s_lastMessage = id;
  va_list args;
  va_start(args, style);
  int r = MsgBoxIdV(owner, id, style, args);
  va_end(args);
  return r;
}

void AppFileErrorBox(HWND owner, WORD id) {
  s_lastMessage = id;
  MsgErrorBox(owner, id);
}

// A negative offset is taken as 0, so the sums with this value never start below the file's
// beginning.
void AppFileSetBaseOffset(LONG offset) { s_baseOffset = offset < 0 ? 0 : offset; }
LONG AppFileBaseOffset() { return s_baseOffset; }
void AppFileSetAllowRunOnly(BOOL on) { s_allowRunOnly = on; }
BOOL AppFileIsRunOnly() { return s_runOnly; }
BOOL AppFileRunOnlyLoaded() { return s_runOnlyLoaded; }
BOOL AppFileReadingConverted() { return s_readingConverted; }
void AppFileSetReadingConverted(BOOL on) { s_readingConverted = on; }
void AppFileSetLoadHook(void (*fn)(HWND owner)) { s_loadHook = fn; }
void AppFileSetUserModeQuery(BOOL (*fn)()) { s_userMode = fn; }

void AppFileRefInit(AppFileRef* ref) {
  memset(ref, 0, sizeof *ref);
  ref->hFile = -1;
}

// ---- writing ----------------------------------------------------------------------------------

void AppFileBuildHeader(BYTE* header, WORD recordSize, WORD flags) {
  memset(header, 0, AF_HEADER_SIZE);
  memcpy(header + ahMagic, "MGDR", 4);
  SetWord(header, ahVersion, AF_VERSION);
  SetWord(header, ahRecordSize, recordSize);
  SetWord(header, ahFlags, flags);
}

// The outline's current segments are brought in one by one; any that cannot be locked or sized
// stops the save. Compaction comes before DocSegRefreshSize so that the entry gets the size of the
// compacted heap.
BOOL AppFilePrepareSegments() {
  BYTE* rec = DocCurRecord();
  if (!rec) return FALSE;
  WORD end = GetWord(rec, drSegTableEnd);
  for (WORD seg = drSegTable; seg + seBytes <= end; seg += seBytes) {
    BYTE* e = DocSegEntryPtr(seg);
    if (!e || !(e[seFlags] & SEG_IN_USE)) continue;
    if (e[seFlags2] & SEG2_ITEM_HEAP) {
      BYTE* heap = DocSegLockPtr(seg);
      if (!heap) return FALSE;
      IhpCompact(heap, seg);
    }
    if (!DocSegRefreshSize(seg)) return FALSE;
  }
  return TRUE;
}

// Appends one image at the current file position and then notes the position and method in the
// entry. data must hold seAlloc bytes. The entry is touched only when all of them were consumed,
// so a failed write leaves it naming the old image; written receives the stored length even then.
BOOL AppFileWriteSeg(DWORD* written, HFILE file, WORD segment, const BYTE* data) {
  BYTE* e = DocSegEntryPtr(segment);
  if (!e) return FALSE;
  DWORD size = GetDword(e, seAlloc);
  LONG pos = _llseek(file, 0, SEEK_CURRENT);
  if (pos < 0) return FALSE;
  WORD method = 0;
  DWORD out = 0;
  DWORD consumed = AppFileWriteSegData(file, data, size, &method, &out);
  if (written) *written = out;
  if (consumed != size) return FALSE;
  // The entry is looked up again after the writing, and the old method, pinned and old-layout bits
  // give way to the method just used.
  e = DocSegEntryPtr(segment);
  SetDword(e, seFileOffset, (DWORD)pos);
  e[seFlags] = (BYTE)((e[seFlags] & ~(SEG_METHOD_MASK | SEG_PINNED)) |
                      ((method & 3) << SEG_METHOD_SHIFT));
  e[seFlags2] &= (BYTE)~SEG2_OLD_LAYOUT;
  return TRUE;
}

BOOL AppFileSave(HFILE file) { return SaveImpl(file, false); }
BOOL AppFileSaveOutline(HFILE file) { return SaveImpl(file, true); }

BOOL AppFileSaveFile(LPCSTR path, BOOL forOutline) {
  return AppFileWriteSafely(path, [forOutline](HFILE file) -> BOOL { return SaveImpl(file, forOutline != FALSE); });
}

// The temporary file lies in the directory of path, which lets the final rename replace the old
// file in one step. Until that rename path is not touched, and every failure removes the temporary
// file.
BOOL AppFileWriteSafely(LPCSTR path, const std::function<BOOL(HFILE file)>& write) {
  char temp[OFS_MAXPATHNAME + 16];
  if (!path || !*path || !AppFileTempName(path, temp)) {
    AppFileMessage(0, IDS_AF_TEMPNAME, MB_ICONEXCLAMATION, path ? path : "");
    return FALSE;
  }
  OFSTRUCT of;
  HFILE file = OpenFile(temp, &of, OF_CREATE | OF_WRITE);
  if (file == HFILE_ERROR) {
    AppFileDelete(temp);
    AppFileMessage(0, IDS_AF_TEMPNAME, MB_ICONEXCLAMATION, path);
    return FALSE;
  }
  // OpenFile's full path is kept, so the rename and the delete do not depend on the current
  // directory at that time.
  std::string hostTemp = of.szPathName;
  BOOL ok = FALSE;
  // An unwind out of write is caught so that the temporary file can be removed, and is thrown on
  // afterwards with the same code.
  int code = MaiCatch([&] { ok = write(file); });
  if (code) ok = FALSE;
  if (ok) ok = AppFileRenameOver(hostTemp.c_str(), path);
  if (!ok) {
    AppFileDelete(hostTemp.c_str());
    if (code) MaiThrow(code);
  }
  return ok;
}

HOUTLINE AppFileOpenAsOutline(HWND owner, LPCSTR path, BOOL quiet) {
  AppFileRef ref;
  AppFileRefInit(&ref);
  HFILE f = OpenFile(path, &ref.of, OF_READ | OF_SHARE_DENY_WRITE);
  if (f != HFILE_ERROR && quiet) {
    BOOL ours = FALSE, foreign = FALSE, same = FALSE, runOnly = FALSE;
    // The header read moves the file position, so it is set back to the start before the handle is
    // passed to the reader.
    if (!AppFileReadHeader(f, &ours, &foreign, &same, &runOnly) || !ours || !same ||
        _llseek(f, 0, SEEK_BEGIN) != 0) {
      _lclose(f);
      f = HFILE_ERROR;
    }
  }
  if (f == HFILE_ERROR) return 0;
  ref.hFile = (SHORT)f;
  HOUTLINE current = DocGetCurrent();
  HOUTLINE opened = 0;
  FARPTR rec = AppFileReadInclude(owner, &ref, FALSE, TRUE);
  if (rec && rec != AF_NOT_BINARY) opened = (HOUTLINE)GetWord((BYTE*)FarToNative(rec), drOutline);
  else if (ref.hFile >= 0) _lclose(ref.hFile);
  DocSetCurrent(current);
  return opened;
}

// ---- reading ----------------------------------------------------------------------------------

WORD AppFileHeaderSize() { return AF_HEADER_SIZE; }

BOOL AppFileReadHeaderAt(HFILE file, BYTE* header) {
  // Zeroed first, so a failed read leaves a header without the magic, which AppFileCheckHeader
  // reports as foreign. After success the position is at the record, and ReadImpl counts on that.
  memset(header, 0, AF_HEADER_SIZE);
  if (_llseek(file, s_baseOffset, SEEK_BEGIN) != s_baseOffset) return FALSE;
  return _lread(file, header, AF_HEADER_SIZE) == AF_HEADER_SIZE;
}

// Any out pointer may be null. Version and run-only mark count only together with the magic, so a
// foreign file answers FALSE to both.
void AppFileCheckHeader(const BYTE* header, BOOL* ours, BOOL* foreign, BOOL* sameVersion,
                        BOOL* runOnly) {
  BOOL magic = memcmp(header + ahMagic, "MGDR", 4) == 0;
  if (ours) *ours = magic;
  if (foreign) *foreign = !magic;
  if (sameVersion) *sameVersion = magic && GetWord(header, ahVersion) == AF_VERSION;
  if (runOnly)
    *runOnly = magic && GetWord(header, ahRunMark) == AF_RUNMARK_LO &&
               GetWord(header, ahRunMark + 2) == AF_RUNMARK_HI;
}

BOOL AppFileReadHeader(HFILE file, BOOL* ours, BOOL* foreign, BOOL* sameVersion, BOOL* runOnly) {
  LONG pos = _llseek(file, 0, SEEK_CURRENT);
  BYTE header[AF_HEADER_SIZE];
  BOOL got = AppFileReadHeaderAt(file, header);
  if (pos >= 0) _llseek(file, pos, SEEK_BEGIN);
  AppFileCheckHeader(header, ours, foreign, sameVersion, runOnly);
  return got;
}

FARPTR AppFileRead(HWND owner, AppFileRef* ref, BOOL allowRunOnly, BOOL editOnly) {
  return ReadImpl(owner, ref, allowRunOnly, editOnly, true);
}

FARPTR AppFileReadInclude(HWND owner, AppFileRef* ref, BOOL runOnlyAllowed, BOOL editOnly) {
  return ReadImpl(owner, ref, runOnlyAllowed, editOnly, false);
}

// Call with *position 0 to start; each call returns one item and moves on by 4 bytes. With base 0
// and a record of 2000 bytes the list starts at 2016, so the next positions are 2020 and 2024. A
// zero item ends the list without moving on, and repeated calls keep answering 0.
HITEM AppFileNextAutoWindow(DWORD* position) {
  BYTE* rec = DocCurRecord();
  if (!rec || !position) return 0;
  // The handle is stored as 16 bits and must be sign-extended, or a closed file (-1) would read as
  // 65535.
  HFILE file = (HFILE)(SHORT)GetWord(rec, drFile);
  if (file < 0) return 0;
  if (*position == 0) {
    BYTE header[AF_HEADER_SIZE];
    if (!AppFileReadHeaderAt(file, header) || !(GetWord(header, ahFlags) & AHF_AUTO_WINDOWS))
      return 0;
    *position = (DWORD)s_baseOffset + AF_HEADER_SIZE + GetWord(header, ahRecordSize);
  }
  BYTE b[4];
  if (_llseek(file, (LONG)*position, SEEK_BEGIN) != (LONG)*position || _lread(file, b, 4) != 4)
    return 0;
  HITEM item = GetDword(b, 0);
  if (item) *position += 4;
  return item;
}

BOOL AppFileHasCompiledCode(const BYTE* record) {
  // One bucket in use is enough to count as compiled; an empty symbol table means there is no
  // compiled code.
  for (int i = 0; i < 47; i++)
    if (GetWord(record, drSymbolBuckets + 2 * i)) return TRUE;
  return FALSE;
}

// Compiled tables are stored position-independently here: they are accepted when every compile
// segment names a used entry of the outline.
BOOL AppFileCheckCompiledSegs(const BYTE* record) {
  WORD R = GetWord(record, drRecordSize);
  for (int i = 0; i < 12; i++) {
    WORD s = GetWord(record, drCompileSegs + 2 * i);
    if (s && !UsedEntryIn(record, R, s, 0)) return FALSE;
  }
  return TRUE;
}

BOOL AppFileOpenOrTemp(AppFileRef* ref, UINT mode) {
  if (ref->hFile >= 0) return TRUE;
  if (ref->of.szPathName[0]) {
    char path[OFS_MAXPATHNAME];
    // Copied out because OpenFile writes into the same OFSTRUCT, and the message below still needs
    // the name.
    lstrcpyn(path, ref->of.szPathName, sizeof path);
    HFILE f = OpenFile(path, &ref->of, OF_REOPEN | mode);
    if (f == HFILE_ERROR) {
      AppFileMessage(0, IDS_AF_CREATE, MB_ICONEXCLAMATION, path);
      return FALSE;
    }
    ref->hFile = (SHORT)f;
    return TRUE;
  }
  char name[144];
  if (!GetTempFileName(0, "FXP", 0, name)) {
    AppFileMessage(0, IDS_AF_CREATE, MB_ICONEXCLAMATION, "FXP");
    return FALSE;
  }
  HFILE f = OpenFile(name, &ref->of, OF_CREATE | mode);
  if (f == HFILE_ERROR) {
    AppFileMessage(0, IDS_AF_CREATE, MB_ICONEXCLAMATION, name);
    return FALSE;
  }
  // Segment offsets in the swap file are laid out as in an application file.
  BYTE zero[AF_HEADER_SIZE] = {};
  if (_lwrite(f, zero, AF_HEADER_SIZE) != AF_HEADER_SIZE) {
    _lclose(f);
    AppFileDelete(name);
    // With the path emptied, a later call makes a new swap file and does not try to reopen the
    // deleted one.
    ref->of.szPathName[0] = 0;
    AppFileErrorBox(0, IDS_AF_WRITE);
    return FALSE;
  }
  ref->hFile = (SHORT)f;
  return TRUE;
}
