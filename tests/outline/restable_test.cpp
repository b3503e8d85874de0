// Resource table: shared named entries, unnamed entries, placement of data below and above
// 32768 bytes with the segments freed by the last holder, imploded or plain storage, stored
// images taken whole or refused, expansion that checks its length, refresh by time, length and
// CRC, copies into another outline and enumeration that may release.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "shell/huge.h"
#include "outline/doc.h"
#include "outline/resalloc.h"
#include "outline/restable.h"
#include "shell/lowmem.h"

namespace {

// Global because the error handler is a plain function pointer and cannot reach the fixture. It
// outlives each test, so SetUp clears it; a report left over from an earlier test would upset the
// refresh test, which expects exactly one.
std::vector<std::string> g_reports;
void RecordReport(const char* text) { g_reports.push_back(text); }
// Replaces the memory error box for the length of a test and discards whatever is reported through
// it.
void Quiet(HWND, WORD) {}

// Repeats a 14-byte text, so the result implodes to a small part of its size. The index i % 14
// stays within 0 to 13 and never reaches the terminating zero; byte 14 is 'r' again.
std::vector<BYTE> Compressible(size_t n) {
  std::vector<BYTE> v(n);
  for (size_t i = 0; i < n; i++) v[i] = (BYTE)("resource data "[i % 14]);
  return v;
}
// A linear congruential generator whose result depends only on the seed, so each run stores the
// same bytes. Bits 16 to 23 are taken because the low bits of such a generator repeat after short
// periods, which imploding could exploit.
std::vector<BYTE> Noise(size_t n, unsigned seed) {
  std::vector<BYTE> v(n);
  for (size_t i = 0; i < n; i++) {
    seed = seed * 1103515245u + 12345u;
    v[i] = (BYTE)(seed >> 16);
  }
  return v;
}

// Gives each test a fresh outline and makes it current. The tests pass 0 as the outline, which
// stands for the current one, so a call works on whatever DocSetCurrent chose last.
class ResTable : public ::testing::Test {
 protected:
  void SetUp() override {
    g_reports.clear();
    prevHandler = ResSetErrorHandler(RecordReport);
    prevBox = MemSetErrorBoxHandler(Quiet);
    doc = DocNew(0, TRUE, FALSE);
    ASSERT_NE(doc, 0);
    DocSetCurrent(doc);
  }
  void TearDown() override {
    // Both handles may be 0: other is set by the copy test only, and doc stays 0 if DocNew failed,
    // since TearDown runs even after a fatal failure in SetUp. The outlines go before the old
    // handlers return, so reports made while freeing still reach the test's own handlers.
    for (HOUTLINE h : {doc, other})
      if (h) DocFree(h);
    for (const std::string& f : files) unlink(f.c_str());
    ResSetErrorHandler(prevHandler);
    MemSetErrorBoxHandler(prevBox);
  }
  // Copies the expanded data into a vector and gives the block back at once. A null result and an
  // empty value both come out as an empty vector, so tests that must tell them apart call
  // ResGetData themselves.
  std::vector<BYTE> Data(WORD h) {
    DWORD n = 0;
    BYTE* p = ResGetData(0, h, &n);
    std::vector<BYTE> v;
    if (p) v.assign(p, p + n);
    MemFreeHeadered(p);
    return v;
  }
  // Like Data, but takes the entry in its stored form: an 18-byte header with the rd fields,
  // followed by the plain or imploded bytes.
  std::vector<BYTE> Stored(WORD h) {
    DWORD n = 0;
    BYTE* p = ResGetStoredData(0, h, &n);
    std::vector<BYTE> v;
    if (p) v.assign(p, p + n);
    MemFreeHeadered(p);
    return v;
  }
  // A missing table entry counts as not in use, so the check holds whether the entry of a freed
  // segment is gone or just has its flag cleared.
  bool SegInUse(WORD seg) {
    BYTE* e = DocSegEntryPtr(seg);
    return e && (e[seFlags] & SEG_IN_USE);
  }
  // The segment that holds an entry's data (through its ResSegEntry).
  WORD DataSeg(WORD h) {
    // Follows two handles inside the primary segment named by the document record: h leads to the
    // entry, and its reSeg leads to the block whose rsSegInf is the wanted segment. If either
    // block is missing the answer is 0.
    WORD primary = GetWord(DocCurRecord(), drResInfo);
    WORD sel = DocSegLock(primary);
    BYTE* e = ResBlockPtr(sel, h, nullptr);
    BYTE* r = e ? ResBlockPtr(sel, GetWord(e, reSeg), nullptr) : nullptr;
    return r ? GetWord(r, rsSegInf) : 0;
  }
  std::string TempFile(const std::vector<BYTE>& bytes) {
    // Must be a writable array, since mkstemp replaces the X's in place. The lower-case letters
    // matter too: entry names are upper-cased, so a refresh has to find this file under a name of
    // different case.
    char name[] = "/tmp/fdxresXXXXXX";
    int fd = mkstemp(name);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, bytes.data(), bytes.size()), (ssize_t)bytes.size());
    close(fd);
    // Registered for removal in TearDown. A test may delete the file earlier, because the result
    // of that later unlink is ignored.
    files.push_back(name);
    return name;
  }

  HOUTLINE doc = 0, other = 0;
  std::vector<std::string> files;
  ResErrorHandler prevHandler = nullptr;
  MemErrorBoxFn prevBox = nullptr;
};

TEST_F(ResTable, NamesAndHashChains) {
  char norm[RES_MAX_NAME + 1];
  ResNormalizePath("pics/Logo.bmp", norm);
  EXPECT_STREQ(norm, "PICS\\LOGO.BMP");
  // Worked out: 65 * 2 + 66 = 196, and 196 % 29 = 22. Remainders by 29 lie in 0 to 28, so chain 29
  // is free for entries with an empty or null name.
  EXPECT_EQ(ResHashName("AB"), (((65 << 1) + 66) % 29));
  EXPECT_EQ(ResHashName(""), 29);
  EXPECT_EQ(ResHashName(nullptr), 29);

  // The second name differs only in case and slash, so after normalizing it finds the first entry
  // and adds a holder. The third has the same name but another type, and the type is part of the
  // key.
  WORD a = ResAddByName(0, "pics/logo.bmp", RES_BITMAP);
  WORD b = ResAddByName(0, "PICS\\LOGO.BMP", RES_BITMAP);
  WORD c = ResAddByName(0, "pics/logo.bmp", RES_ICON);
  ASSERT_NE(a, 0);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  // Two holders: the first release keeps the entry.
  ResRelease(0, a);
  WORD type = 0;
  EXPECT_TRUE(ResGetType(0, a, &type));
  EXPECT_EQ(type, RES_BITMAP);
  ResRelease(0, a);
  EXPECT_FALSE(ResGetType(0, a, &type));

  // Entries without a name are never shared: two calls, one with null and one with an empty
  // string, must give two handles.
  WORD u1 = ResAddByName(0, nullptr, RES_OLE), u2 = ResAddByName(0, "", RES_OLE);
  ASSERT_TRUE(u1 && u2);
  EXPECT_NE(u1, u2);
  BOOL named = TRUE;
  EXPECT_TRUE(ResGetInfo(0, u1, &type, nullptr, &named));
  EXPECT_FALSE(named);
  // Static so that the lambda below can use it without a capture, as ResEnum takes a plain
  // callback. It is cleared in case the test is repeated in one process.
  static std::vector<WORD> inChain29;
  inChain29.clear();
  ResEnum(0, [](HOUTLINE, WORD h, WORD t) -> BOOL {
    // The icon entry from above is still in the table and is walked as well, so the type picks out
    // the two unnamed entries.
    if (t == RES_OLE) inChain29.push_back(h);
    return TRUE;
  });
  EXPECT_EQ(inChain29.size(), 2u);
  // Releasing from inside the walk.
  EXPECT_TRUE(ResEnum(0, [](HOUTLINE o, WORD h, WORD) -> BOOL { return ResRelease(o, h); }));
  EXPECT_FALSE(ResGetType(0, u1, &type));
  EXPECT_FALSE(ResGetType(0, c, &type));
  // Releasing handle 0 counts as success, so a holder that never got an entry can release without
  // a check.
  EXPECT_TRUE(ResRelease(0, 0));
}

TEST_F(ResTable, StorageFormAndPlacement) {
  // compress is what the caller asks for, while compType is the form expected in the header; they
  // differ where imploding does not pay. single marks data that must get a segment to itself.
  struct Case { const char* name; std::vector<BYTE> data; BOOL compress; WORD compType; bool single; };
  // The stored size decides the placement, not the original one: 40000 bytes of noise stay above
  // 32768 and get their own segment, while 100000 repetitive bytes implode far below that and
  // share one.
  const Case kCases[] = {
      {"small, implodes", Compressible(5000), TRUE, RES_COMP_IMPLODE, false},
      {"noise stays plain", Noise(3000, 7), TRUE, RES_COMP_PLAIN, false},
      {"not asked to compress", Compressible(800), FALSE, RES_COMP_PLAIN, false},
      {"stored 32768 or more: own segment", Noise(40000, 3), TRUE, RES_COMP_PLAIN, true},
      {"large but implodes small: shared", Compressible(100000), TRUE, RES_COMP_IMPLODE, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    WORD h = ResAddByName(0, "", RES_DATA);
    ASSERT_TRUE(ResSetData(0, h, c.data.data(), (DWORD)c.data.size(), c.compress));
    EXPECT_EQ(Data(h), c.data);
    EXPECT_EQ(ResGetDataLength(0, h), c.data.size());
    std::vector<BYTE> st = Stored(h);
    ASSERT_GE(st.size(), 18u);
    EXPECT_EQ(GetWord(st.data(), rdCompType), c.compType);
    EXPECT_EQ(GetDword(st.data(), rdUnCompLen), c.data.size());
    // The stored length leaves out the header: 3000 bytes of noise kept plain have rdCompLen 3000
    // in an image of 3018 bytes.
    EXPECT_EQ(GetDword(st.data(), rdCompLen) + 18, st.size());
    // Read before the release below, because afterwards the handle no longer leads to a segment.
    WORD seg = DataSeg(h);
    ASSERT_NE(seg, 0);
    BYTE* r = DocSegEntryPtr(seg);
    EXPECT_TRUE(r[seFlags2] & SEG2_RESOURCE);
    if (c.single) {
      // A segment of its own holds the image and 40 bytes more: 40000 bytes of noise make an image
      // of 40018 and a segment of 40058.
      EXPECT_EQ(DocSegGetSize(seg), st.size() + 40);
    }
    ResRelease(0, h);
    EXPECT_FALSE(SegInUse(seg)) << "the last holder frees the segment";
  }
}

TEST_F(ResTable, HeapSegmentSharedUntilItsLastResource) {
  WORD a = ResAddByName(0, "", RES_DATA), b = ResAddByName(0, "", RES_DATA);
  // Both blocks are small and of different sizes and contents, so they fit into one segment and
  // any mix-up of the two would show.
  std::vector<BYTE> da = Noise(500, 1), db = Noise(700, 2);
  ASSERT_TRUE(ResSetData(0, a, da.data(), 500, FALSE));
  ASSERT_TRUE(ResSetData(0, b, db.data(), 700, FALSE));
  WORD seg = DataSeg(a);
  EXPECT_EQ(seg, DataSeg(b));
  ResRelease(0, a);
  EXPECT_TRUE(SegInUse(seg));
  EXPECT_EQ(Data(b), db);
  // Releasing the first entry left a gap in the shared segment. After compaction the second entry
  // must still be reached through its unchanged handle.
  ResCompactAll(0);
  EXPECT_EQ(Data(b), db);
  ResRelease(0, b);
  EXPECT_FALSE(SegInUse(seg));
}

TEST_F(ResTable, StoredImagesAndExpansionChecks) {
  WORD h = ResAddByName(0, "", RES_OLE);
  std::vector<BYTE> data = Compressible(3000);
  ASSERT_TRUE(ResSetData(0, h, data.data(), 3000, TRUE));
  std::vector<BYTE> image = Stored(h);

  WORD h2 = ResAddByName(0, "", RES_OLE);
  // The image carries its own header, so storing it neither expands nor implodes anything, and
  // reading it back gives the same bytes.
  EXPECT_TRUE(ResSetStoredData(0, h2, image.data(), (DWORD)image.size()));
  EXPECT_EQ(Stored(h2), image);
  EXPECT_EQ(Data(h2), data);

  // length is what the call is told; the other numbers overwrite header fields. Storing checks
  // only that length equals compLen + 18, so the first three cases are refused there, while the
  // last three fit and fail later on expansion.
  struct Case { const char* name; DWORD length; DWORD compLen; DWORD uncLen; WORD type; BOOL stores; };
  DWORD comp = GetDword(image.data(), rdCompLen);
  const Case kCases[] = {
      {"length one short", (DWORD)image.size() - 1, comp, 3000, 1, FALSE},
      {"header claims more", (DWORD)image.size(), comp + 1, 3000, 1, FALSE},
      {"truncated header", 10, comp, 3000, 1, FALSE},
      {"expands short of its length", (DWORD)image.size(), comp, 3001, 1, TRUE},
      {"plain with lengths that differ", (DWORD)image.size(), comp, comp + 5, 0, TRUE},
      {"unknown storage type", (DWORD)image.size(), comp, 3000, 7, TRUE},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Each case starts from the good image, so only the fields set here are wrong. The buffer
    // keeps its full size even where a shorter length is passed.
    std::vector<BYTE> bad = image;
    SetDword(bad.data(), rdCompLen, c.compLen);
    SetDword(bad.data(), rdUnCompLen, c.uncLen);
    SetWord(bad.data(), rdCompType, c.type);
    EXPECT_EQ(ResSetStoredData(0, h2, bad.data(), c.length), c.stores);
    // Preset to a value that no case expects, so the 0 checked below must have been written by the
    // call.
    DWORD n = 99;
    BYTE* p = ResGetData(0, h2, &n);
    if (c.stores) {
      EXPECT_EQ(p, nullptr) << "a copy that cannot be made whole is refused";
    } else {
      // Nothing stored: the shared empty value, which frees nothing.
      ASSERT_NE(p, nullptr);
      // The first case runs while h2 still holds the good image, so a length of 0 also shows that
      // a refused image drops the earlier data.
      EXPECT_EQ(n, 0u);
      MemFreeHeadered(p);
    }
  }
}

TEST_F(ResTable, RefreshByTimeLengthAndCrc) {
  std::vector<BYTE> v1 = Compressible(4000);
  std::string path = TempFile(v1);
  WORD h = ResAddByName(0, path.c_str(), RES_BITMAP);
  // The stored name is upper-cased; the file system lookup falls back to any case.
  ASSERT_TRUE(ResRefreshEntry(0, h, 0));
  EXPECT_EQ(Data(h), v1);
  std::vector<BYTE> st = Stored(h);
  struct stat sb;
  ASSERT_EQ(stat(path.c_str(), &sb), 0);
  EXPECT_EQ(GetDword(st.data(), rdDateTime), (DWORD)sb.st_mtime);
  EXPECT_EQ(GetDword(st.data(), rdCrc32), UtilCrc32(v1.data(), 4000, 0xFFFFFFFFu));

  ASSERT_TRUE(ResRefreshEntry(0, h, 0));   // unchanged
  // The whole stored image is compared, header included, so an unchanged file leaves time, CRC and
  // data as they were.
  EXPECT_EQ(Stored(h), st);

  // Same length and time, other bytes: the CRC tells.
  std::vector<BYTE> v2 = v1;
  // Changes a single byte and keeps the length at 4000, so neither the length nor, once it is set
  // back below, the time gives the change away.
  v2[100] ^= 0x55;
  FILE* f = fopen(path.c_str(), "wb");
  fwrite(v2.data(), 1, v2.size(), f);
  fclose(f);
  // Writing the file moved its modification time. Without putting the old one back, the time alone
  // would cause the refresh and the CRC comparison would go untested.
  struct utimbuf t = {sb.st_atime, sb.st_mtime};
  utime(path.c_str(), &t);
  ASSERT_TRUE(ResRefreshEntry(0, h, 0));
  EXPECT_EQ(Data(h), v2);
  EXPECT_EQ(GetDword(Stored(h).data(), rdCrc32), UtilCrc32(v2.data(), 4000, 0xFFFFFFFFu));

  // A missing file: reported with the name, the entry is left without data, TRUE.
  unlink(path.c_str());
  EXPECT_TRUE(ResRefreshEntry(0, h, 0));
  EXPECT_EQ(ResLastReportedError(), IDS_RES_FILEOPEN);
  // Exactly one report in all: the three refreshes before the file was removed must have reported
  // nothing.
  ASSERT_EQ(g_reports.size(), 1u);
  EXPECT_EQ(ResGetDataLength(0, h), 0u);
  EXPECT_FALSE(ResRefreshEntry(0, 0, 0));

  // Named entries lose their data before saving; unnamed ones keep it.
  ASSERT_TRUE(ResSetData(0, h, v1.data(), 4000, TRUE));
  WORD u = ResAddByName(0, "", RES_OLE);
  ASSERT_TRUE(ResSetData(0, u, v1.data(), 4000, TRUE));
  ResReleaseAll(0);
  EXPECT_EQ(ResGetDataLength(0, h), 0u);
  EXPECT_EQ(Data(u), v1);
}

TEST_F(ResTable, CopyToAnotherOutline) {
  WORD u = ResAddByName(0, "", RES_OLE);
  std::vector<BYTE> data = Compressible(6000);
  ASSERT_TRUE(ResSetData(0, u, data.data(), 6000, TRUE));
  ResSetLong(0, u, 32);
  WORD n = ResAddByName(0, "x/pic.bmp", RES_BITMAP);
  ASSERT_TRUE(ResSetData(0, n, data.data(), 6000, TRUE));

  other = DocNew(0, TRUE, FALSE);
  ASSERT_NE(other, 0);
  // Makes doc current again before copying, so the check after the two calls shows that
  // ResCopyToDoc leaves the current outline unchanged although it writes into another one.
  DocSetCurrent(doc);
  WORD cu = ResCopyToDoc(other, doc, u);
  WORD cn = ResCopyToDoc(other, doc, n);
  EXPECT_EQ(DocGetCurrent(), doc);
  ASSERT_TRUE(cu && cn);
  // Taken while doc is current, since Stored reads from the current outline; after the switch
  // below the same handle value would be looked up in the other one.
  std::vector<BYTE> src = Stored(u);
  DocSetCurrent(other);
  EXPECT_EQ(Stored(cu), src) << "the stored form is taken over unchanged";
  EXPECT_EQ(ResGetLong(0, cu), 32);
  EXPECT_EQ(ResGetDataLength(0, cn), 0u) << "named entries come back from their file";
  char name[64];
  ASSERT_TRUE(ResGetName(0, cn, name, sizeof name));
  EXPECT_STREQ(name, "X\\PIC.BMP");
  DocSetCurrent(doc);
}

TEST_F(ResTable, LowMemoryKeepsNoHalfWrittenData) {
  WORD h = ResAddByName(0, "", RES_DATA);
  std::vector<BYTE> data = Noise(2000, 9);
  // The entry starts with good data. The failed call must leave it empty, neither with the old
  // bytes nor with part of the new ones.
  ASSERT_TRUE(ResSetData(0, h, data.data(), 2000, FALSE));
  KrnFailAllocations(1);   // the work block
  EXPECT_FALSE(ResSetData(0, h, data.data(), 2000, TRUE));
  // Switched off before the reads, so that they do not meet the forced failure themselves.
  KrnFailAllocations(0);
  EXPECT_EQ(ResGetDataLength(0, h), 0u);
  DWORD n = 1;
  BYTE* p = ResGetData(0, h, &n);
  EXPECT_EQ(n, 0u);
  MemFreeHeadered(p);
}

}  // namespace
