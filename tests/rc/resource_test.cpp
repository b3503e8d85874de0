// FindResource and friends over the test bundles: lookup by number, by name and "#n", a missing
// resource, custom types from files, inline data, LoadString, the order of the program's and a
// library's bundle, and damaged bundle images.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>

#include "rctest.h"
#include "tests/rc/data/test_ids.h"

// Checks the resource calls against bundles linked into the test, and the registry against images
// built by hand. The lookups go through FindResource, and its handle then feeds LoadResource,
// AccessResource and SizeofResource, with table.bin as the reference for the bytes. LoadString is
// tested for contents, for search order between the program's and the library's bundle, and for
// buffer limits. The last test registers damaged images and then one good image, which stays
// registered afterwards.
FDX_DECLARE_RESOURCE_BUNDLE(fdx_rc_test_resources);

// The first lookup succeeds before the explicit call, so the bundle is already registered by then;
// registering it again must not change the handle.
TEST(Resource, ExplicitRegistrationCallLinksAndIsHarmless) {
  HRSRC before = FindResource(0, "outline", RT_MENU);
  FdxRegisterBundle_fdx_rc_test_resources();
  EXPECT_NE(before, 0);
  EXPECT_EQ(FindResource(0, "outline", RT_MENU), before);
}

TEST(Resource, FindByNumberNameAndHashString) {
  // lpName and lpType may carry a number from MAKEINTRESOURCE instead of a pointer, so they must
  // not be printed or compared as text.
  struct Case { const char* name; LPCSTR lpName; LPCSTR lpType; bool found; };
  const Case kCases[] = {
    {"number, numbered type", MAKEINTRESOURCE(ID_TESTTABLE), MAKEINTRESOURCE(RT_TESTTABLE), true},
    {"#n strings", "#260", "#260", true},
    {"name in any case", "OutLine", RT_MENU, true},
    {"name, named type", "gentable", "TestData", true},
    {"dialog by number", MAKEINTRESOURCE(IDD_ABOUT), RT_DIALOG, true},
    {"string block", MAKEINTRESOURCE(1), RT_STRING, true},
    {"missing name", "nosuchmenu", RT_MENU, false},
    {"missing number", MAKEINTRESOURCE(999), RT_DIALOG, false},
    {"right name, wrong type", "outline", RT_DIALOG, false},
    {"number zero", MAKEINTRESOURCE(0), RT_MENU, false},
    {"empty name", "", RT_MENU, false},
    {"# without digits", "#", RT_MENU, false},
    {"#0", "#0", "#260", false},
    {"null type", "outline", nullptr, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    HRSRC h = FindResource(0, c.lpName, c.lpType);
    EXPECT_EQ(h != 0, c.found);
  }
  // "#260" and the number 260 must lead to the same entry, not just to some entry.
  EXPECT_EQ(FindResource(0, "#260", "#260"),
            FindResource(0, MAKEINTRESOURCE(ID_TESTTABLE), MAKEINTRESOURCE(RT_TESTTABLE)));
}

TEST(Resource, LoadResourceCopiesTheFileBytes) {
  std::vector<BYTE> file = RcTestData("table.bin");
  ASSERT_FALSE(file.empty());
  HRSRC h = FindResource(0, MAKEINTRESOURCE(ID_TESTTABLE), MAKEINTRESOURCE(RT_TESTTABLE));
  ASSERT_NE(h, 0);
  EXPECT_EQ(SizeofResource(0, h), file.size());
  HGLOBAL hMem = LoadResource(0, h);
  ASSERT_NE(hMem, 0);
  // The memory block may be larger than the resource, so only the first file.size() bytes are
  // compared below.
  EXPECT_GE(GlobalSize(hMem), file.size());
  const BYTE* p = (const BYTE*)LockResource(hMem);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::vector<BYTE>(p, p + file.size()), file);
  UnlockResource(hMem);
  // FreeResource returns zero when it succeeds.
  EXPECT_FALSE(FreeResource(hMem));

  EXPECT_EQ(SizeofResource(0, 0), 0u);
  // A zero handle and one that was never given out both fail with a zero result.
  EXPECT_EQ(LoadResource(0, 0), 0);
  EXPECT_EQ(LoadResource(0, 0xFFFF), 0);
  EXPECT_EQ(LockResource(0), nullptr);
}

// The buffer has ten bytes to spare, so a descriptor that ran on past the resource would return a
// larger count than the file size. The caller owns the descriptor and closes it.
TEST(Resource, AccessResourceReadsLikeTheProgramFile) {
  std::vector<BYTE> file = RcTestData("table.bin");
  HRSRC h = FindResource(0, MAKEINTRESOURCE(ID_TESTTABLE), MAKEINTRESOURCE(RT_TESTTABLE));
  ASSERT_NE(h, 0);
  HFILE hf = AccessResource(0, h);
  ASSERT_NE(hf, HFILE_ERROR);
  // An HFILE is a host file descriptor.
  std::vector<BYTE> buf(file.size() + 10);
  EXPECT_EQ(read(hf, buf.data(), buf.size()), (ssize_t)file.size());
  buf.resize(file.size());
  EXPECT_EQ(buf, file);
  EXPECT_EQ(close(hf), 0);
  EXPECT_EQ(AccessResource(0, 0), HFILE_ERROR);
}

TEST(Resource, CustomTypesAndInlineData) {
  std::vector<BYTE> file = RcTestData("table.bin");
  EXPECT_EQ(RcTestBytes(MAKEINTRESOURCE(ID_TESTTABLE), MAKEINTRESOURCE(RT_TESTTABLE)), file);
  // The same table, copied into the generated folder by the build.
  EXPECT_EQ(RcTestBytes("GENTABLE", "TESTDATA"), file);
  // 1, 2L, "ab", -1, 0x1234 | 0x8000, (3 + 4) * 2: words, a long, bare string bytes.
  const std::vector<BYTE> inlineData = {0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 'a', 'b',
                                        0xFF, 0xFF, 0x34, 0x92, 0x0E, 0x00};
  // Numbers are stored low byte first: 0x1234 | 0x8000 is 0x9234 and becomes 34 92, and 14 becomes
  // 0E 00. The string adds its two letters without a terminator.
  EXPECT_EQ(RcTestBytes(MAKEINTRESOURCE(270), RT_RCDATA), inlineData);
}

// Strings lie in blocks of 16 ids, so 15 is the last of the first block and 300 is in another. Ids
// 400 and 401 share a block number, yet 400 must come from the program and 401 from the library:
// finding the block in one bundle must not end the search.
TEST(Resource, LoadStringContents) {
  struct Case { const char* name; UINT id; const char* text; };
  const Case kCases[] = {
    {"plain", IDS_ONE, "One"},
    {"escapes and doubled quotes", IDS_ESCAPES, "Tab\there, quote \"q\" and \"qq\", AB\\"},
    {"UTF-8 source becomes Windows-1252", IDS_ACCENTS, "Caf\xE9 \x96 na\xEFve \x80"},
    {"#if branch", IDS_CHOSEN, "level two"},
    {"last of a block", IDS_LONG, "The last string of the first block"},
    {"another block", IDS_FAR, "Far away"},
    {"program's own bundle first", IDS_SHARED, "Program's own"},
    {"library bundle", IDS_LIBONLY, "Only in the library"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    char buf[256];
    // Filled with x so that a terminator can only come from LoadString.
    std::memset(buf, 'x', sizeof buf);
    int n = LoadString(0, c.id, buf, sizeof buf);
    EXPECT_STREQ(buf, c.text);
    // The count leaves out the terminator and is in Windows-1252 bytes: the accented text has 14,
    // where UTF-8 would need 20.
    EXPECT_EQ(n, (int)std::strlen(c.text));
  }
}

TEST(Resource, LoadStringMissingAndTruncated) {
  // cbBuffer includes the terminator, so 3 leaves room for "On" and the result is 2. Id 0x10001
  // cut to 16 bits would be 1 and wrongly find "One".
  struct Case { const char* name; UINT id; int cbBuffer; int result; const char* text; };
  const Case kCases[] = {
    {"fits exactly", IDS_ONE, 4, 3, "One"},
    {"cut to the buffer", IDS_ONE, 3, 2, "On"},
    {"room for the terminator only", IDS_ONE, 1, 0, ""},
    {"empty string", IDS_EMPTY, 16, 0, ""},
    {"missing id in a present block", 6, 16, 0, ""},
    {"missing block", 5000, 16, 0, ""},
    {"id beyond 16 bits", 0x10001, 16, 0, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    char buf[32];
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(LoadString(0, c.id, buf, c.cbBuffer), c.result);
    EXPECT_STREQ(buf, c.text);
    EXPECT_EQ(buf[c.cbBuffer], 'x');  // nothing written past the buffer
  }
  char buf[4] = "abc";
  // With size 0 there is no room even for a terminator, so the buffer must stay as it was.
  EXPECT_EQ(LoadString(0, IDS_ONE, buf, 0), 0);
  EXPECT_STREQ(buf, "abc");
  EXPECT_EQ(LoadString(0, IDS_ONE, nullptr, 10), 0);
}

// A bundle image with one entry of type 10, name 1 holding "hi", for damaging below.
static std::vector<BYTE> SmallImage() {
  const char name[] = "zz_damage";
  // The image is laid out as header, one directory entry, bundle name with its terminator, then
  // two data bytes that end the image. The damage cases rely on the data being last.
  const size_t nameOff = (size_t)bhSize + beEntrySize, dataOff = nameOff + sizeof name;
  std::vector<BYTE> img(dataOff + 2, 0);
  std::memcpy(img.data(), "FDXB", 4);
  SetWord(img.data(), bhVersion, kBundleVersion);
  SetDword(img.data(), bhCount, 1);
  SetDword(img.data(), bhName, (DWORD)nameOff);
  for (size_t i = 0; i < sizeof name; i++) img[nameOff + i] = (BYTE)name[i];
  BYTE* e = img.data() + bhSize;
  SetWord(e, beTypeId, 10);
  // The number that the lookups below use; no other bundle may define it as RCDATA, or the checks
  // for absence fail.
  SetWord(e, beNameId, 0x7777);
  SetDword(e, beData, (DWORD)dataOff);
  SetDword(e, beSize, 2);
  img[dataOff] = 'h';
  img[dataOff + 1] = 'i';
  return img;
}

TEST(Resource, DamagedBundleImagesAreRefused) {
  // Each function spoils one thing in a fresh good image, so a refusal can only come from that. A
  // size of 3, for instance, reaches one byte past the two that are there.
  struct Case { const char* name; void (*damage)(std::vector<BYTE>&); };
  const Case kCases[] = {
    {"bad magic", [](std::vector<BYTE>& i) { i[0] = 'X'; }},
    {"other version", [](std::vector<BYTE>& i) { SetWord(i.data(), bhVersion, 2); }},
    {"directory past the end", [](std::vector<BYTE>& i) { SetDword(i.data(), bhCount, 0x10000000); }},
    {"bundle name past the end", [](std::vector<BYTE>& i) { SetDword(i.data(), bhName, 0xFFFFFF00); }},
    {"data past the end", [](std::vector<BYTE>& i) { SetDword(i.data() + bhSize, beSize, 3); }},
    {"type name past the end", [](std::vector<BYTE>& i) {
       // A type number of 0 makes the entry use its type name offset, which is then set to the
       // first byte past the end.
       SetWord(i.data() + bhSize, beTypeId, 0);
       SetDword(i.data() + bhSize, beTypeName, (DWORD)i.size());
     }},
    {"name without terminator", [](std::vector<BYTE>& i) {
       SetWord(i.data() + bhSize, beNameId, 0);
       // The offset points at the final "hi", where no zero byte follows before the image ends.
       SetDword(i.data() + bhSize, beName, (DWORD)i.size() - 2);
     }},
    {"too short for a header", [](std::vector<BYTE>& i) { i.resize(10); }},
  };
  // Each image must outlive the registry, as a generated one does.
  static std::vector<std::vector<BYTE>> images;
  // Room for the eight damaged images and the good one, so the outer vector does not grow while
  // they are added.
  images.reserve(16);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    images.push_back(SmallImage());
    c.damage(images.back());
    EXPECT_FALSE(RcRegisterBundle(images.back().data(), (DWORD)images.back().size()));
    // A refused image must leave no entry behind. This works only while the good image, which has
    // the same name, is registered last.
    EXPECT_EQ(FindResource(0, MAKEINTRESOURCE(0x7777), RT_RCDATA), 0);
  }
  images.push_back(SmallImage());
  ASSERT_TRUE(RcRegisterBundle(images.back().data(), (DWORD)images.back().size()));
  EXPECT_TRUE(RcRegisterBundle(images.back().data(), (DWORD)images.back().size()));  // once only
  EXPECT_EQ(RcTestBytes(MAKEINTRESOURCE(0x7777), RT_RCDATA), (std::vector<BYTE>{'h', 'i'}));
  char buf[8];
  EXPECT_EQ(LoadString(0, IDS_ONE, buf, sizeof buf), 3);  // the linked bundles still answer
}
