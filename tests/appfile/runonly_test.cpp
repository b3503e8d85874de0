// The run-only writer on a generated outline (windows in heaps of their own hung in through
// clones, buttons, remarks, resources): read back in every packing and inside a larger file,
// the tree keeps every item but the remarks, values lose their TEXT entries, resources and the
// list of automatically created windows come through; and the helpers that strip, number and
// unlink.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "appfile/appfile.h"
#include "appfile/runonly.h"
#include "gen_outline.h"
#include "outline/segcompress.h"
#include "shell/lowmem.h"
#include "shell/msgbox.h"
#include "testfiles.h"

namespace {

int AnswerOk(HWND, LPCSTR, LPCSTR, UINT) { return IDOK; }
void QuietError(HWND, WORD) {}

struct Line {
  WORD type;
  bool text;   // the value has a TEXT entry
};
std::vector<Line> Describe() {
  std::vector<Line> lines;
  for (HITEM h = OutlDocRoot(); h && lines.size() < 100000; h = OutlNextInTreeRaw(h)) {
    WORD len = 0;
    lines.push_back({OutlItemType(h), AttrFind(h, ATAG_TEXT, &len) != nullptr});
  }
  return lines;
}

class RunOnlyFile : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ItypLoad());
    prevBox = MsgSetBoxProc(AnswerOk);
    prevError = MemSetErrorBoxHandler(QuietError);
    char tmpl[] = "/tmp/fdxrunXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    source = DocNew(0, TRUE, FALSE);
    ASSERT_NE(source, 0);
    DocSetCurrent(source);
    GenOptions o;
    o.windows = 3;
    o.buttonsPerWindow = 5;
    o.remarksPerButton = 2;
    o.resourceSizes = {200, 1500};
    ASSERT_TRUE(GenOutline(o, &resources));
    for (const Line& l : Describe())
      if (l.type != ITYP_Remark && l.type != 0) kept.push_back(l.type);
    HITEM app = OutlFindChild(OutlDocRoot(), ITYP_Application, FALSE);
    for (HITEM w = OutlGetFirstChild(app); w; w = OutlGetNextSibling(w))
      if (ItypIsAutoCreateKind(OutlItemType(w)) && AttrGetChoiceOrDefault(w, ITYP_AutoCreate) == 1)
        autoWindows.push_back(w);
  }
  void TearDown() override {
    DocSetCurrent(0);
    for (HOUTLINE h : {source, readBack})
      if (h) DocFree(h);
    DocSetCurrent(0);
    for (const std::string& n : DirEntries(dir)) unlink((dir + "/" + n).c_str());
    rmdir(dir.c_str());
    MsgSetBoxProc(prevBox);
    MemSetErrorBoxHandler(prevError);
    AppFileSetCompressSegments(1);
    AppFileSetBaseOffset(0);
  }
  // Writes the source outline run-only after lead zero bytes and reads it back from there.
  bool WriteAndRead(const std::string& path, DWORD lead) {
    DocSetCurrent(source);
    OFSTRUCT of;
    HFILE f = OpenFile(path.c_str(), &of, OF_CREATE | OF_WRITE);
    if (f == HFILE_ERROR) return false;
    std::vector<BYTE> zeros(lead, 0);
    if (lead && _lwrite(f, zeros.data(), lead) != lead) return false;
    if (!AppFileWriteRunOnly(f, FALSE, FALSE, nullptr)) return false;
    AppFileRef ref;
    AppFileRefInit(&ref);
    ref.hFile = (SHORT)OpenFile(path.c_str(), &ref.of, OF_READ);
    AppFileSetBaseOffset((LONG)lead);
    FARPTR r = AppFileRead(0, &ref, TRUE, FALSE);
    AppFileSetBaseOffset(0);
    if (ref.hFile >= 0) _lclose(ref.hFile);
    if (!r || r == AF_NOT_BINARY) return false;
    readBack = DocGetCurrent();
    return true;
  }

  std::string dir;
  HOUTLINE source = 0, readBack = 0;
  std::vector<WORD> resources;
  std::vector<WORD> kept;   // the source's item types in tree order, remarks and clones left out
  std::vector<HITEM> autoWindows;
  MsgBoxProc prevBox = nullptr;
  MemErrorBoxFn prevError = nullptr;
};

TEST_F(RunOnlyFile, ReadBackInEveryPackingAndPlace) {
  ASSERT_FALSE(autoWindows.empty());
  for (int packing = 0; packing < 3; packing++) {
    for (DWORD lead : {0u, 5120u}) {
      SCOPED_TRACE("packing " + std::to_string(packing) + " at " + std::to_string(lead));
      AppFileSetCompressSegments(packing);
      std::string path = dir + "/gen.run";
      ASSERT_TRUE(WriteAndRead(path, lead));
      std::vector<BYTE> file = ReadAll(path);
      EXPECT_EQ(memcmp(file.data() + lead, "MGDR", 4), 0);
      EXPECT_EQ(memcmp(file.data() + lead + ahRunMark, "RUNO", 4), 0);
      std::vector<Line> lines = Describe();
      std::vector<WORD> types;
      for (const Line& l : lines) {
        if (l.type) types.push_back(l.type);   // clones (type 0) of empty heaps are gone
        // Buttons and windows keep no source text.
        if (l.type == ITYP_PushButton || l.type == ITYP_FormWindow) {
          EXPECT_FALSE(l.text);
        }
      }
      EXPECT_EQ(types, kept);
      for (size_t i = 0; i < resources.size(); i++) {
        DWORD n = 0;
        BYTE* data = ResGetData(readBack, resources[i], &n);
        ASSERT_TRUE(data);
        EXPECT_EQ(std::vector<BYTE>(data, data + n), GenBytes(i == 0 ? 200 : 1500, (unsigned)(1 + i), i % 2 == 0));
        MemFreeHeadered(data);
      }
      AppFileSetBaseOffset((LONG)lead);
      DWORD pos = 0;
      for (HITEM w : autoWindows) EXPECT_EQ(AppFileNextAutoWindow(&pos), w);
      EXPECT_EQ(AppFileNextAutoWindow(&pos), 0u);
      AppFileSetBaseOffset(0);
      // A run-only outline written again is stored as it is.
      std::string again = dir + "/again.run";
      HOUTLINE first = readBack;
      readBack = 0;
      std::swap(source, first);
      ASSERT_TRUE(WriteAndRead(again, 0));
      std::swap(source, first);
      EXPECT_EQ(Describe().size(), lines.size());
      DocFree(first);
      DocFree(readBack);
      readBack = 0;
    }
  }
}

TEST(RunOnlyHelpers, StripText) {
  // TEXT "ab", INT 7, VIRTFUNMERGED 0x3003, LONG 1, then a damaged tail kept as it is.
  const BYTE list[] = {ATAG_TEXT, 2, 0, 'a', 'b', ATAG_INT, 7, 0, ATAG_VIRTFUNMERGED, 3, 0x30,
                       ATAG_LONG, 1, 0, 0, 0, ATAG_TEXT, 9, 0, 'c'};
  BYTE out[sizeof list];
  WORD cut = AppFileStripText(out, list, sizeof list);
  const BYTE want[] = {ATAG_INT, 7, 0, ATAG_LONG, 1, 0, 0, 0, ATAG_TEXT, 9, 0, 'c'};
  ASSERT_EQ(cut, sizeof list - sizeof want);
  EXPECT_EQ(memcmp(out, want, sizeof want), 0);
}

TEST(RunOnlyHelpers, FormatNumberInEveryList) {
  BYTE list[] = {ATAG_LIST, 3, 0, ATAG_TEXT, 1, 0, 'f', ATAG_LIST, 4, 0};
  AppFileSetFormatNumber(list, sizeof list, -2);
  EXPECT_EQ(GetWord(list, 1), 0xFFFE);
  EXPECT_EQ(list[6], 'f');
  EXPECT_EQ(GetWord(list, 8), 0xFFFE);
}

TEST(RunOnlyHelpers, UnlinkKeepsSiblingsLinked) {
  // A root at unit 10 with three children at 15, 20 and 25.
  std::vector<BYTE> heap(4 * 30, 0);
  auto slot = [&](WORD u) { return heap.data() + 4 * u; };
  SetWord(slot(10), oiFirstChild, 15);
  const WORD kids[] = {15, 20, 25};
  for (int i = 0; i < 3; i++) {
    SetWord(slot(kids[i]), oiParent, 10);
    SetWord(slot(kids[i]), oiPrev, i ? kids[i - 1] : 0);
    SetWord(slot(kids[i]), oiNext, i < 2 ? kids[i + 1] : 0);
    SetWord(slot(kids[i]), oiType, ITYP_Remark);
  }
  EXPECT_FALSE(AppFileUnlinkItem(heap.data(), 10, slot(10)));
  EXPECT_TRUE(AppFileUnlinkItem(heap.data(), 20, slot(20)));
  EXPECT_EQ(GetWord(slot(15), oiNext), 25);
  EXPECT_EQ(GetWord(slot(25), oiPrev), 15);
  EXPECT_EQ(GetWord(slot(20), oiType), 0);
  EXPECT_TRUE(AppFileUnlinkItem(heap.data(), 15, slot(15)));
  EXPECT_EQ(GetWord(slot(10), oiFirstChild), 25);
  EXPECT_EQ(GetWord(slot(25), oiPrev), 0);
  EXPECT_TRUE(AppFileUnlinkItem(heap.data(), 25, slot(25)));
  EXPECT_EQ(GetWord(slot(10), oiFirstChild), 0);
}

TEST(RunOnlyHelpers, PadZero) {
  BYTE buf[1024];
  memset(buf, 0xAA, sizeof buf);
  EXPECT_EQ(AppFilePadZero(buf, 513, 511), 1024u);
  EXPECT_EQ(buf[513], 0);
  EXPECT_EQ(buf[1023], 0);
  EXPECT_EQ(buf[512], 0xAA);
  EXPECT_EQ(AppFilePadZero(buf, 512, 511), 512u);
}

}  // namespace
