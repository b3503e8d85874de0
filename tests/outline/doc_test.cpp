// Open outlines: the 16-entry table, record growth for segment entries, the byte layout of
// new segments and heaps, loading segments from the application file on demand (and failing
// cleanly when the file vanished), pinning, idle release and freeing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "outline/doc.h"
#include "outline/heap.h"
#include "shell/mem.h"
#include "shell/recovery.h"
#include "outline/segcompress.h"

namespace {

// Filled by RecordError in place of the error box. It is global because the handler is a plain
// function that can carry no state; SetUp empties it.
std::vector<WORD> g_errors;
void RecordError(HWND, WORD id) { g_errors.push_back(id); }

// Fixture that records error boxes, frees the outlines opened through New and deletes the files
// made by StoredSegment. A test that calls DocNew directly has to free that outline itself.
class Doc : public ::testing::Test {
 protected:
  void SetUp() override {
    g_errors.clear();
    prevError = MemSetErrorBoxHandler(RecordError);
  }
  // Outlines go first, because freeing one closes its application file, and only then are the
  // files deleted. The recorder stays in place until the outlines are gone.
  void TearDown() override {
    for (HOUTLINE h : opened) DocFree(h);
    MemSetErrorBoxHandler(prevError);
    for (const std::string& f : files) unlink(f.c_str());
  }
  // Without a root the outline has no segment yet, so the next segment entry is the first of the
  // table, drSegTable. A failed open gives 0 and is not kept for TearDown.
  HOUTLINE New(DWORD size = 0, BOOL withRoot = FALSE) {
    HOUTLINE h = DocNew(size, withRoot, FALSE);
    if (h) opened.push_back(h);
    return h;
  }
  // Writes an application file with image at offset and points a new plain segment entry of
  // the current outline at it, as a file reader leaves it: no block, file closed.
  WORD StoredSegment(const std::vector<BYTE>& image, DWORD offset, BYTE flags2 = 0) {
    // The process number and the count of files keep the name apart from those of parallel runs
    // and of earlier calls in this test.
    std::string path = ::testing::TempDir() + "fdxdoc" + std::to_string(getpid()) + "_" +
                       std::to_string(files.size()) + ".app";
    files.push_back(path);
    FILE* f = fopen(path.c_str(), "wb");
    // The bytes before the image are filled with 0xEE, so a read from a wrong offset shows up as
    // wrong data.
    std::vector<BYTE> bytes(offset, 0xEE);
    bytes.insert(bytes.end(), image.begin(), image.end());
    if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    OFSTRUCT of;
    // Opening the file once fills in the OFSTRUCT, which the record keeps so that the file can be
    // opened again later.
    HFILE file = OpenFile(path.c_str(), &of, OF_READ);
    EXPECT_NE(file, HFILE_ERROR);
    _lclose(file);
    BYTE* rec = DocCurRecord();
    memcpy(rec + drOfStruct, &of, sizeof(of));
    // 0xFFFF marks the file as closed; the first access to the segment has to open it.
    SetWord(rec, drFile, 0xFFFF);
    WORD seg = DocSegAllocSlot((DWORD)image.size());
    // Fetched only after the slot was allocated, since that can grow and move the record.
    BYTE* e = DocSegEntryPtr(seg);
    SetDword(e, seFileOffset, offset);
    e[seFlags2] = flags2;
    return seg;
  }
  std::vector<HOUTLINE> opened;
  std::vector<std::string> files;
  MemErrorBoxFn prevError = nullptr;
};

// A plain segment image: the 40-byte prefix, then recognisable data.
std::vector<BYTE> PlainImage(WORD seg, WORD savedOutline, size_t dataBytes) {
  std::vector<BYTE> image(40 + dataBytes);
  SetWord(image.data(), ohHeapNumber, seg);
  // First item and limit are equal, so the range of items is empty.
  SetWord(image.data(), ohFirstItem, 40);
  SetWord(image.data(), ohItemLimit, 40);
  SetWord(image.data(), ohOutline, savedOutline);
  // Starts with 1 and steps by 7, so 256 bytes pass before the pattern repeats and a shifted read
  // is noticed.
  for (size_t i = 0; i < dataBytes; i++) image[40 + i] = (BYTE)(i * 7 + 1);
  return image;
}

// An outline's number is the byte offset of its 8-byte table entry: the first is 4 and the
// sixteenth 4 + 15 * 8 = 124. A failed open must leave the table byte for byte as it was and the
// current outline unchanged.
TEST_F(Doc, SeventeenthOutlineFailsAndLeavesTheTableAlone) {
  for (int i = 0; i < 16; i++) ASSERT_NE(New(), 0) << i;
  EXPECT_EQ(opened.front(), 4);
  EXPECT_EQ(opened.back(), 124);
  HOUTLINE current = DocGetCurrent();
  BYTE* table = (BYTE*)GlobalLock(DocTableHandle());
  std::vector<BYTE> before(table, table + dtBytes);
  EXPECT_EQ(DocNew(0, TRUE, FALSE), 0);
  EXPECT_EQ(std::vector<BYTE>(table, table + dtBytes), before);
  EXPECT_EQ(DocGetCurrent(), current);
  GlobalUnlock(DocTableHandle());
  // A freed entry is taken again.
  DocFree(opened[3]);
  // Calls DocNew directly, because New would add the same number to opened a second time and
  // TearDown would free it twice.
  HOUTLINE again = DocNew(0, FALSE, FALSE);
  EXPECT_EQ(again, opened[3]);
  opened[3] = again;
}

TEST_F(Doc, NewOutlineRecordAndRootHeap) {
  HOUTLINE h = New(0, TRUE);
  ASSERT_NE(h, 0);
  EXPECT_EQ(DocGetCurrent(), h);
  BYTE* rec = DocCurRecord();
  EXPECT_EQ(GetWord(rec, drOutline), h);
  EXPECT_EQ(GetWord(rec, drOwner), (WORD)KrnProgramInstance());
  EXPECT_EQ(GetWord(rec, drFile), 0xFFFF);
  EXPECT_EQ(GetDword(rec, drItemCount), 1u);
  HITEM root = GetDword(rec, drItemTop);
  // An item handle has the segment number in the high word and the slot in the low word. Slots
  // count units of 4 bytes, so slot 10 is byte 40, right behind the prefix.
  EXPECT_EQ(root, MAKELONG(10, drSegTable));
  BYTE* e = DocSegEntryPtr(drSegTable);
  EXPECT_EQ(e[seFlags], SEG_IN_USE) << "in use, plain method, not dirty";
  EXPECT_EQ(e[seFlags2], SEG2_ITEM_HEAP);
  // Unlocks the heap left locked by the creation, so that the next access can be seen to lock it
  // again.
  DocUnlockIdleSegs();
  EXPECT_EQ(GetWord(e, seSegment), 0);
  BYTE* heap = DocSegLockPtr(drSegTable);
  ASSERT_NE(heap, nullptr);
  EXPECT_NE(GetWord(e, seSegment), 0) << "locked on first use";
  EXPECT_EQ(GetDword(e, seAlloc), GlobalSize(GetWord(e, seHandle)));
  EXPECT_EQ(GetWord(heap, ihHandle), GetWord(e, seHandle));
  EXPECT_EQ(GetWord(heap, ohHeapNumber), drSegTable);
  EXPECT_EQ(GetWord(heap, ohOutline), h);
  EXPECT_EQ(GetWord(heap, ohFirstItem), 10);
  // The limit is one past the last item: 10 up to 11 is the one root.
  EXPECT_EQ(GetWord(heap, ohItemLimit), 11);
  EXPECT_EQ(GetWord(heap, ohItemCount), 1);
  EXPECT_EQ(GetWord(heap, ohFreeItem), 0);
  EXPECT_EQ(GetDword(heap, ohCloneItem), 0u);
  EXPECT_EQ(heap[40 + oiFlags], OIF_ROOT | OIF_INLINE);
}

// The record grows before its table is full. Entry 418 ends at 438 and already takes the record
// from 782 to 1038; entry 618 ends at 638 when it goes from 1038 to 1294. In between, the size
// must not change.
TEST_F(Doc, RecordGrowsBy256UntilEntriesHaveRoom) {
  ASSERT_NE(New(), 0);
  struct Step {
    WORD segment, recordSize;
  };
  const Step kSteps[] = {
      {398, 782}, {418, 1038}, {438, 1038}, {458, 1038}, {478, 1038}, {498, 1038},
      {518, 1038}, {538, 1038}, {558, 1038}, {578, 1038}, {598, 1038}, {618, 1294},
  };
  for (const Step& s : kSteps) {
    SCOPED_TRACE(s.segment);
    EXPECT_EQ(DocSegAllocSlot(10), s.segment);
    // Fetched again for each step, as growing may have moved the record.
    BYTE* rec = DocCurRecord();
    EXPECT_EQ(GetWord(rec, drRecordSize), s.recordSize);
    EXPECT_EQ(GetWord(rec, drSegTableEnd), s.segment + 20);
    EXPECT_EQ(GetDword(rec, s.segment + seAlloc), 10u);
  }
  // The record's new place is recorded in the table.
  BYTE* table = (BYTE*)GlobalLock(DocTableHandle());
  EXPECT_EQ(FarToNative(GetDword(table, DocGetCurrent() + deRecord)), DocCurRecord());
  GlobalUnlock(DocTableHandle());
}

TEST_F(Doc, FreedEntryIsReusedAndTheTableEndStays) {
  ASSERT_NE(New(), 0);
  WORD a = DocSegNew(100);
  WORD b = DocSegNew(100);
  WORD c = DocSegNew(100);
  ASSERT_EQ(b, a + 20);
  // Noted before the free, since the entry can't be relied on for the handle afterwards.
  HGLOBAL hb = GetWord(DocSegEntryPtr(b), seHandle);
  DocSegFree(b);
  EXPECT_EQ(GlobalSize(hb), 0u) << "the block is freed";
  EXPECT_EQ(DocSegEntryPtr(b)[seFlags] & SEG_IN_USE, 0);
  EXPECT_EQ(GetWord(DocCurRecord(), drSegTableEnd), c + 20);
  // The new segment takes the gap although it has another size, and the table end stays at c + 20.
  EXPECT_EQ(DocSegNew(30), b);
  EXPECT_EQ(GetWord(DocCurRecord(), drSegTableEnd), c + 20);
}

// Marking a segment dirty again is cheap when it already is: the mark must still reach the
// current outline's entry after the flag was cleared or another outline became current.
TEST_F(Doc, DirtyMarkReachesTheCurrentOutlinesEntry) {
  HOUTLINE a = New(0, TRUE), b = New(0, TRUE);
  ASSERT_TRUE(a && b);
  // Makes the outline current just for the look at its entry and then restores the previous one,
  // so the check does not change what is tested.
  auto flags = [](HOUTLINE h) {
    HOUTLINE prev = DocSetCurrent(h);
    BYTE f = DocSegEntryPtr(drSegTable)[seFlags];
    DocSetCurrent(prev);
    return f & SEG_DIRTY;
  };
  DocSetCurrent(a);
  DocSegSetDirty(drSegTable, TRUE);
  EXPECT_TRUE(flags(a));
  DocSegSetDirty(drSegTable, FALSE);
  EXPECT_FALSE(flags(a));
  DocSegSetDirty(drSegTable, TRUE);
  EXPECT_TRUE(flags(a)) << "marked again after clearing";
  DocSetCurrent(b);
  DocSegSetDirty(drSegTable, TRUE);
  EXPECT_TRUE(flags(b)) << "the same segment number of another outline";
  // Cleared in the entry itself and not through DocSegSetDirty, so a remembered "already dirty"
  // would now be wrong.
  DocSegEntryPtr(drSegTable)[seFlags] &= ~SEG_DIRTY;  // as a save leaves it
  DocSegSetDirty(drSegTable, TRUE);
  EXPECT_TRUE(flags(b)) << "marked again after a save cleared it";
  // This is the number of the entry after the heap's, which was not allocated. The call must
  // simply come back and leave the marks of both outlines alone.
  DocSegSetDirty((WORD)((int)drSegTable + (int)seBytes), TRUE);  // an unused entry: no mark
  EXPECT_TRUE(flags(a) && flags(b));
}

// The item look-up keeps the heap it reached; an entry that no longer names that heap as it
// was (unlocked while idle, or no item heap) is looked up again.
TEST_F(Doc, ItemLookUpFollowsTheHeapsEntry) {
  ASSERT_NE(New(0, TRUE), 0);
  HITEM root = GetDword(DocCurRecord(), drItemTop);
  BYTE* e = DocSegEntryPtr(HIWORD(root));
  ASSERT_NE(IhpHandleToPtr(root), nullptr);
  DocUnlockIdleSegs();
  ASSERT_EQ(GetWord(e, seSegment), 0);
  BYTE* p = IhpHandleToPtr(root);
  EXPECT_NE(GetWord(e, seSegment), 0) << "locked again by the look-up";
  // Base plus slot times 4; for the root in slot 10 that is 40 bytes into the heap.
  EXPECT_EQ(p, DocSegLockPtr(HIWORD(root)) + (DWORD)LOWORD(root) * 4);
  e[seFlags2] &= ~SEG2_ITEM_HEAP;
  EXPECT_EQ(IhpHandleToPtr(root), nullptr) << "a segment that is no item heap";
  e[seFlags2] |= SEG2_ITEM_HEAP;
  EXPECT_EQ(IhpHandleToPtr(root), p);
}

// The kept item heap, record and selector bases hold while their own blocks stand, across
// changes of other blocks. After each change the look-ups must find what the kernel's own
// mapping says: a move of the heap's block under the same selector, a move of the record, and
// an entry changed after another block changed are all seen.
TEST_F(Doc, KeptLookUpsFollowTheBlocksTheyDependOn) {
  const HOUTLINE h = New(0, TRUE);
  ASSERT_NE(h, 0);
  const HITEM root = GetDword(DocCurRecord(), drItemTop);
  const WORD heapNo = HIWORD(root);
  // Reads the record's address from the outline table each time, so the result does not depend on
  // the pointer that DocCurRecord may have kept.
  auto record = [&] {
    BYTE* table = (BYTE*)GlobalLock(DocTableHandle());
    BYTE* r = (BYTE*)FarToNative(GetDword(table, h + deRecord));
    GlobalUnlock(DocTableHandle());
    return r;
  };
  auto entry = [&] { return record() + heapNo; };
  // Allocating and freeing an unrelated block changes the kernel's state without touching the heap
  // or the record.
  auto otherBlockChanges = [] { GlobalFree(GlobalAlloc(GMEM_MOVEABLE, 100)); };
  // One change and what the look-up must then find. apply is a plain function pointer, so its
  // lambdas can capture nothing and receive the entry and the unrelated change as arguments.
  struct Case {
    const char* change;
    void (*apply)(BYTE* entry, void (*other)());
    bool heap;  // the entry still names an item heap
  };
  // The cases run in this order on one outline and build on each other: a case that clears the
  // item heap flag is followed by one that sets it again, and the last two need the record to have
  // moved.
  const Case kCases[] = {
      {"another block changes", [](BYTE*, void (*other)()) { other(); }, true},
      {"the entry is unlocked after another block changed",
       [](BYTE*, void (*other)()) {
         // The unrelated change comes first, so the entry changes after any check that change
         // alone would cause.
         other();
         DocUnlockIdleSegs();
       },
       true},
      {"the entry is no item heap after another block changed",
       [](BYTE* e, void (*other)()) {
         other();
         e[seFlags2] &= ~SEG2_ITEM_HEAP;
       },
       false},
      {"the entry is an item heap again",
       [](BYTE* e, void (*)()) { e[seFlags2] |= SEG2_ITEM_HEAP; }, true},
      {"the heap's block moves under the same selector",
       [](BYTE* e, void (*)()) {
         HGLOBAL hh = GetWord(e, seHandle);
         WORD sel = GetWord(e, seSegment);
         BYTE* was = (BYTE*)GlobalLock(hh);
         GlobalUnlock(hh);
         // More than double the size, to make the block move. The asserts around it confirm that
         // the address did change while handle and selector stayed the same; otherwise the case
         // would test nothing.
         ASSERT_EQ(GlobalReAlloc(hh, GlobalSize(hh) * 2 + 4096, GMEM_MOVEABLE), hh);
         ASSERT_NE((BYTE*)GlobalLock(hh), was);
         GlobalUnlock(hh);
         ASSERT_EQ(KrnGlobalSelector(hh), sel);
       },
       true},
      {"the record moves",
       [](BYTE*, void (*)()) {
         BYTE* was = DocCurRecord();
         // The record grows by 256 bytes, about every 13 entries of 20 bytes, so 100 calls give
         // several chances for a move. The loop stops at the first.
         for (int i = 0; i < 100 && DocCurRecord() == was; i++) ASSERT_NE(DocSegAllocSlot(10), 0);
       },
       true},
      {"the moved record's entry is no item heap after another block changed",
       [](BYTE* e, void (*other)()) {
         other();
         e[seFlags2] &= ~SEG2_ITEM_HEAP;
       },
       false},
      {"the moved record's entry is an item heap again",
       [](BYTE* e, void (*)()) { e[seFlags2] |= SEG2_ITEM_HEAP; }, true},
  };
  BYTE* was = record();
  ASSERT_NE(IhpHandleToPtr(root), nullptr);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.change);
    // entry() is worked out anew for each case, as an earlier one may have moved the record.
    c.apply(entry(), otherBlockChanges);
    // The look-up comes before the checks, so it meets the change with whatever it had kept from
    // the previous case.
    BYTE* got = IhpHandleToPtr(root);
    EXPECT_EQ(DocCurRecord(), record());
    BYTE* e = entry();
    if (!c.heap) {
      EXPECT_EQ(got, nullptr);
      continue;
    }
    WORD sel = GetWord(e, seSegment);
    ASSERT_NE(sel, 0) << "locked by the look-up";
    // The expected address comes from the kernel's mapping of the selector, independent of the
    // bases kept by the outline code.
    BYTE* base = (BYTE*)FarToNative(MAKELP(sel, 0));
    EXPECT_EQ(DocSelectorBase(sel), base);
    EXPECT_EQ(got, base + (DWORD)LOWORD(root) * 4);
    EXPECT_EQ(OutlItemType(root), GetWord(base + (DWORD)LOWORD(root) * 4, oiType));
  }
  EXPECT_NE(record(), was) << "the record did move";
}

TEST_F(Doc, PlainSegmentHasTheHeapPrefix) {
  HOUTLINE h = New();
  WORD seg = DocSegNew(100);
  ASSERT_NE(seg, 0);
  BYTE* e = DocSegEntryPtr(seg);
  EXPECT_EQ(GetDword(e, seFileOffset), 0u);
  // 100 bytes asked for and 40 of prefix.
  EXPECT_EQ(GetDword(e, seAlloc), 140u);
  EXPECT_NE(GetWord(e, seHandle), 0);
  EXPECT_EQ(GetWord(e, seSegment), 0);
  EXPECT_EQ(e[seFlags], SEG_IN_USE);
  BYTE* p = DocSegLockPtr(seg);
  ASSERT_NE(p, nullptr);
  std::vector<BYTE> want(40, 0);
  // Plain numbers in place of the field names pin the byte layout itself, so a shifted field
  // constant would be caught.
  SetWord(want.data(), 16, seg);
  SetWord(want.data(), 20, 40);
  SetWord(want.data(), 22, 40);
  SetWord(want.data(), 30, h);
  // Compares all 40 bytes, so the fields not set above must be zero.
  EXPECT_EQ(std::vector<BYTE>(p, p + 40), want);
  EXPECT_EQ(DocSegRootPtr(seg), p + 40);
}

TEST_F(Doc, SegmentLoadsFromTheFileOnFirstUse) {
  HOUTLINE h = New();
  // The image carries outline number 0x44, which is not that of the new outline, to show that
  // loading replaces it.
  std::vector<BYTE> image = PlainImage(418, 0x44, 3000);
  WORD seg = StoredSegment(image, 1234);
  ASSERT_EQ(seg, drSegTable);
  EXPECT_EQ(GetWord(DocSegEntryPtr(seg), seHandle), 0);

  BYTE* p = DocSegLockPtr(seg);
  ASSERT_NE(p, nullptr);
  // Compared from byte 40 on, since loading writes to the prefix.
  EXPECT_EQ(memcmp(p + 40, image.data() + 40, 3000), 0);
  EXPECT_EQ(GetWord(p, ohOutline), h) << "the outline number is written again";
  BYTE* rec = DocCurRecord();
  // The closed mark 0xFFFF is -1 as a SHORT, so a value of 0 or more is an open file.
  EXPECT_GE((SHORT)GetWord(rec, drFile), 0) << "the owner keeps the file open";
  EXPECT_TRUE(g_errors.empty());
  // Present segments are not read again.
  p[100] = 0x99;
  DocUnlockIdleSegs();
  EXPECT_EQ(GetWord(DocSegEntryPtr(seg), seSegment), 0);
  // The file still has 60 * 7 + 1 = 421, that is 0xA5 as a byte, at this place. Finding 0x99 shows
  // that the block in memory was only locked again.
  EXPECT_EQ(DocSegLockPtr(seg)[100], 0x99);
}

// Each case packs the same image into a file with one writer, sets up the entry to match, and
// expects the first lock to give back the unpacked bytes.
TEST_F(Doc, PackedImagesAreExpandedByTheirMethod) {
  struct Case {
    const char* name;
    DWORD (*write)(HFILE, const BYTE*, DWORD, WORD*, DWORD*);
    BYTE flags, flags2;
  };
  const Case kCases[] = {
      {"zero-run", AppFileWriteZeroRun, SEG_IN_USE | (SEG_METHOD_ZERORUN << SEG_METHOD_SHIFT), 0},
      {"implode", AppFileImplodeToFile, SEG_IN_USE | (SEG_METHOD_IMPLODE << SEG_METHOD_SHIFT), 0},
      {"older layout", AppFileImplodeToFile, SEG_IN_USE, SEG2_OLD_LAYOUT},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    New();
    std::vector<BYTE> image = PlainImage(398, 4, 5000);
    for (size_t i = 1000; i < 4000; i++) image[i] = 0;   // something to pack
    // Creates an empty file and an entry of size 0; offset, size and flags are filled in below
    // once the packed image is written.
    WORD seg = StoredSegment({}, 0);
    // Write the packed image at the end of the file the entry points at.
    OFSTRUCT of;
    memcpy(&of, DocCurRecord() + drOfStruct, sizeof(of));
    HFILE file = OpenFile(of.szPathName, &of, OF_REOPEN | OF_READWRITE);
    ASSERT_NE(file, HFILE_ERROR);
    _llseek(file, 300, SEEK_BEGIN);
    WORD method = 0;
    DWORD written = 0;
    // The writer returns the number of unpacked bytes it took and reports the method it used,
    // which goes into the entry below.
    ASSERT_EQ(c.write(file, image.data(), (DWORD)image.size(), &method, &written), image.size());
    _lclose(file);
    BYTE* e = DocSegEntryPtr(seg);
    SetDword(e, seFileOffset, 300);
    // The entry holds the unpacked size, not the number of bytes written to the file.
    SetDword(e, seAlloc, (DWORD)image.size());
    e[seFlags] = (BYTE)((c.flags & ~SEG_METHOD_MASK) | (method << SEG_METHOD_SHIFT));
    // In the older layout the method bits stay zero and only the second flag byte tells that the
    // image is packed.
    if (c.flags2) e[seFlags] = SEG_IN_USE;
    e[seFlags2] = c.flags2;
    BYTE* p = DocSegLockPtr(seg);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(memcmp(p + 40, image.data() + 40, image.size() - 40), 0);
    e = DocSegEntryPtr(seg);
    if (c.flags2) {
      // Loading brings the entry up to date: the old-layout flag goes and the method is now named
      // in the flags.
      EXPECT_EQ(e[seFlags2] & SEG2_OLD_LAYOUT, 0);
      EXPECT_EQ((e[seFlags] & SEG_METHOD_MASK) >> SEG_METHOD_SHIFT, SEG_METHOD_IMPLODE);
    }
    EXPECT_TRUE(g_errors.empty());
    DocFree(opened.back());
    // Taken off the list as well, or TearDown would free the outline again.
    opened.pop_back();
  }
}

// A segment of an outline owned by another instance is loaded too, but the file is open only for
// that one read. The owner's case above keeps it open.
TEST_F(Doc, OutlineOfAnotherInstanceReopensAndClosesTheFile) {
  New();
  WORD seg = StoredSegment(PlainImage(398, 4, 50), 16);
  SetWord(DocCurRecord(), drOwner, 0x7777);
  BYTE* p = DocSegLockPtr(seg);
  ASSERT_NE(p, nullptr);
  // The first byte of the pattern, 0 * 7 + 1.
  EXPECT_EQ(p[40], 1);
  EXPECT_EQ(GetWord(DocCurRecord(), drFile), 0xFFFF);
  // The outline becomes this program's own again before TearDown frees it.
  SetWord(DocCurRecord(), drOwner, (WORD)KrnProgramInstance());
}

TEST_F(Doc, LoadedItemHeapGetsItsHandleAndCallbackAgain) {
  New();
  // A heap image as a writer stores it: a root item with a value block.
  BYTE* made = IhpCreate(GHND, 200, nullptr);
  ASSERT_NE(made, nullptr);
  HGLOBAL madeHandle = IhpGetHandle(made);
  // 24 bytes are 6 units and fill the prefix from slot 4 up to slot 10. The root's 19 bytes are
  // rounded up to 5 units, so the next free slot is 15, which the new item below must get.
  ASSERT_EQ(IhpAllocSlot(made, 24, 0), 4);
  ASSERT_EQ(IhpAllocSlot(made, 19, 0), 10);
  SetWord(made, ohFirstItem, 10);
  SetWord(made, ohItemLimit, 11);
  SetWord(made, ohHeapNumber, 398);
  // A function address has no meaning in a file, so loading has to set the callback again.
  SetDword(made, ihCallback, 0);
  std::vector<BYTE> image(made, made + GlobalSize(madeHandle));
  IhpSetHandle(made, madeHandle);
  IhpDestroy(made);
  SetWord(image.data(), ihHandle, 0x1234);   // a stale run-time value, as files carry it

  WORD seg = StoredSegment(image, 512, SEG2_ITEM_HEAP);
  BYTE* heap = DocSegLockPtr(seg);
  ASSERT_NE(heap, nullptr) << (g_errors.empty() ? 0 : g_errors[0]);
  EXPECT_EQ(GetWord(heap, ihHandle), GetWord(DocSegEntryPtr(seg), seHandle));
  EXPECT_EQ(IhpCallbackFn(GetDword(heap, ihCallback)), IhpMoveCallback);
  // It takes new items and blocks like any heap.
  HITEM item = OutlNewItemRecord(seg);
  EXPECT_EQ(LOWORD(item), 15);
  heap = DocSegLockPtr(seg);
  EXPECT_NE(IhpAllocBlock(heap, 500, seg), 0);
}

// The sound image is 80 bytes, 20 units: slots end at 15, where the free block begins. The first
// case writes the value already there and proves that this image loads; each other case changes
// one word.
TEST_F(Doc, BrokenHeapImageIsRefused) {
  New();
  struct Case {
    const char* name;
    WORD offset, value;
    bool loads;
  };
  const Case kCases[] = {
      {"sound image", ohCloneItem, 0, true},
      {"block start past the end", ihBlockStart, 0x4000, false},
      {"slot top above the block start", ihSlotTop, 30, false},
      {"item limit above the slot top", ohItemLimit, 20, false},
      {"no end marker", 4 * 19, 0x8001, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    g_errors.clear();
    std::vector<BYTE> image(80, 0);
    SetWord(image.data(), ihSlotTop, 15);
    SetWord(image.data(), ihBlockStart, 15);
    SetWord(image.data(), ohFirstItem, 10);
    SetWord(image.data(), ohItemLimit, 11);
    SetWord(image.data(), 15 * 4, 4 | IHP_FREE_BIT);   // units 15-18 free, marker at 19
    SetWord(image.data(), 19 * 4 + 2, IHP_END_MARK);
    SetWord(image.data(), c.offset, c.value);
    WORD seg = StoredSegment(image, 40, SEG2_ITEM_HEAP);
    if (c.loads) {
      EXPECT_NE(DocSegLock(seg), 0);
      EXPECT_TRUE(g_errors.empty());
      continue;
    }
    // A refused image gives 0 and one message, and leaves no block in the entry.
    EXPECT_EQ(DocSegLock(seg), 0);
    ASSERT_EQ(g_errors.size(), 1u);
    EXPECT_EQ(g_errors[0], 2028);
    EXPECT_EQ(GetWord(DocSegEntryPtr(seg), seHandle), 0);
  }
}

// A failed load must jump to the recovery point if there is one and return 0 if not. In both cases
// the entry stays in use without a block, and other outlines go on working.
TEST_F(Doc, VanishedFileFailsTheAccessAndUnwinds) {
  HOUTLINE other = New(0, TRUE);
  HOUTLINE h = New();
  WORD seg = StoredSegment(PlainImage(398, 4, 50), 64);
  unlink(files.back().c_str());

  BYTE* p = reinterpret_cast<BYTE*>(1);
  // MaiCatch sets the recovery point and returns the error code. The jump skips the assignment, so
  // p must still hold its marker value 1.
  int code = MaiCatch([&] { p = DocSegLockPtr(seg); });
  EXPECT_EQ(code, 2028);
  EXPECT_EQ(p, reinterpret_cast<BYTE*>(1)) << "the access did not come back";
  ASSERT_EQ(g_errors.size(), 1u);
  EXPECT_EQ(g_errors[0], 2028);
  BYTE* e = DocSegEntryPtr(seg);
  EXPECT_EQ(GetWord(e, seHandle), 0);
  EXPECT_EQ(GetWord(e, seSegment), 0);
  EXPECT_EQ(e[seFlags] & SEG_IN_USE, SEG_IN_USE) << "the entry stays for a later try";
  EXPECT_EQ(GetWord(DocCurRecord(), drFile), 0xFFFF);

  // Without a recovery point the access returns 0; the other outline is untouched.
  EXPECT_EQ(DocSegLock(seg), 0);
  DocSetCurrent(other);
  EXPECT_NE(OutlNewItemRecord(drSegTable), 0u);
  DocSetCurrent(h);
}

// The blocks of a run-only outline can be discarded, because the file can supply them again. The
// flag must be set before the first load, which decides how the block is allocated.
TEST_F(Doc, DiscardedRunOnlySegmentIsReadAgain) {
  New();
  std::vector<BYTE> image = PlainImage(398, 4, 200);
  WORD seg = StoredSegment(image, 100);
  BYTE* rec = DocCurRecord();
  SetWord(rec, drStateFlags, GetWord(rec, drStateFlags) | DOCS_RUN_ONLY);
  ASSERT_NE(DocSegLockPtr(seg), nullptr);
  HGLOBAL first = GetWord(DocSegEntryPtr(seg), seHandle);
  EXPECT_NE(GlobalFlags(first) & GMEM_DISCARDABLE, 0u);
  // A locked block can't be discarded, so the lock has to go before the memory is compacted.
  DocUnlockIdleSegs();
  GlobalCompact((DWORD)-1);   // the system discards the unlocked image
  EXPECT_NE(GlobalFlags(first) & GMEM_DISCARDED, 0u);
  BYTE* p = DocSegLockPtr(seg);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(memcmp(p + 40, image.data() + 40, 200), 0);
}

// Both outlines have their root heap under the same segment number. When the heap of a grows while
// b is current, the new size must go into a's entry and b's must stay as it is.
TEST_F(Doc, GrowingAHeapUpdatesItsOwnOutline) {
  HOUTLINE a = New(0, TRUE);
  BYTE* heapA = DocSegLockPtr(drSegTable);
  HOUTLINE b = New(0, TRUE);
  // Taken while b is current, so this is the size of b's heap.
  DWORD sizeB = DocSegGetSize(drSegTable);
  ASSERT_NE(IhpAllocBlock(heapA, 5000, drSegTable), 0);   // while b is current
  EXPECT_EQ(DocGetCurrent(), b);
  EXPECT_EQ(DocSegGetSize(drSegTable), sizeB);
  DocSetCurrent(a);
  EXPECT_EQ(DocSegGetSize(drSegTable), GlobalSize(IhpGetHandle(heapA)));
  EXPECT_EQ(GetWord(DocSegEntryPtr(drSegTable), seHandle), IhpGetHandle(heapA));
  EXPECT_EQ(DocSegLockPtr(drSegTable), heapA);
}

// DocSegPin returns 1 when it changes the state and 0 when the segment was already pinned. Idle
// release passes over a pinned segment until it is unpinned.
TEST_F(Doc, PinnedSegmentsStayLockedWhenIdle) {
  New(0, TRUE);
  WORD plain = DocSegNew(10);
  HITEM root = GetDword(DocCurRecord(), drItemTop);
  ASSERT_NE(DocSegLock(plain), 0);
  ASSERT_NE(DocSegLock(HIWORD(root)), 0);
  EXPECT_EQ(DocSegPin(root, TRUE), 1);
  EXPECT_EQ(DocSegPin(root, TRUE), 0) << "already pinned";
  DocUnlockIdleSegs();
  EXPECT_NE(GetWord(DocSegEntryPtr(HIWORD(root)), seSegment), 0);
  EXPECT_EQ(GetWord(DocSegEntryPtr(plain), seSegment), 0);
  // A zero in the entry is not enough: the lock count shows that the block itself was unlocked.
  EXPECT_EQ(GlobalFlags(GetWord(DocSegEntryPtr(plain), seHandle)) & GMEM_LOCKCOUNT, 0u);
  EXPECT_EQ(DocSegPin(root, FALSE), 1);
  DocUnlockIdleSegs();
  EXPECT_EQ(GetWord(DocSegEntryPtr(HIWORD(root)), seSegment), 0);
}

TEST_F(Doc, FreeReleasesBlocksFileAndEntry) {
  // Opened without New, because the test frees the outline itself and TearDown must not do it
  // again.
  HOUTLINE h = DocNew(0, TRUE, FALSE);
  ASSERT_NE(h, 0);
  WORD seg = StoredSegment(PlainImage(418, 4, 20), 32);
  ASSERT_NE(DocSegLockPtr(seg), nullptr);
  HFILE file = (SHORT)GetWord(DocCurRecord(), drFile);
  ASSERT_GE(file, 0);
  // Handles and file number are collected first, since the record that holds them is gone after
  // DocFree.
  HGLOBAL heapBlock = GetWord(DocSegEntryPtr(drSegTable), seHandle);
  HGLOBAL record = KrnSelectorToHandle(SELECTOROF(NativeToFar(DocCurRecord())));
  DocFree(h);
  EXPECT_EQ(DocGetCurrent(), 0);
  EXPECT_EQ(DocRecordPtr(h), nullptr);
  EXPECT_EQ(GlobalSize(heapBlock), 0u);
  EXPECT_EQ(GlobalSize(record), 0u);
  EXPECT_EQ(_lclose(file), HFILE_ERROR) << "the file was closed";
}

TEST_F(Doc, LowMemoryDialogRetryServesTheOutline) {
  // Static, because the answer function is a plain pointer and its lambda can't capture a local.
  // It is reset below for repeated runs.
  static int asked;
  asked = 0;
  MaiLowMemoryAnswerFn prev = MaiSetLowMemoryAnswer([](WORD) {
    asked++;
    // Ends the forced failures, so the retry requested by the returned 1 succeeds and the dialog
    // comes up just once.
    KrnFailAllocations(0);
    return 1;
  });
  KrnFailAllocations(1000);
  HOUTLINE h = New(0, TRUE);
  KrnFailAllocations(0);
  // The previous answer function is put back before the checks, so a failed one can't leave this
  // one installed.
  MaiSetLowMemoryAnswer(prev);
  EXPECT_NE(h, 0);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(IhpHandleToPtr(GetDword(DocCurRecord(), drItemTop))[oiFlags] & OIF_ROOT, OIF_ROOT);
}

TEST_F(Doc, FreePercentCountsUnusedEntries) {
  New();
  // A new record has 526 bytes with six unused entries of 20 bytes. 65536 - 526 + 120 = 65130 of
  // 65536 bytes are free, which is 99 percent after rounding down.
  EXPECT_EQ(DocSegTableFreePercent(), (WORD)((65536 - 526 + 20 * 6) * 100 / 65536));
}

}  // namespace
