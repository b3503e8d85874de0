// The binary application file: round trips of a generated outline in every packing, the layout
// of an empty outline, the run-only form (read back at the start of a file and behind a stub),
// foreign files, the run-only and edit-only gates, refusal of every
// truncation and of damaged records with nothing left open, the CRC-32 forms, the safe save
// that keeps the old file when writing fails, and the temporary swap file.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "appfile/appfile.h"
#include "appfile/convert.h"
#include "appfile/crc32.h"
#include "appfile/runonly.h"
#include "appfile/textread.h"
#include "outline/classstore.h"
#include "outline/segcompress.h"
#include "gen_outline.h"
#include "testfiles.h"
#include "shell/lowmem.h"
#include "shell/msgbox.h"

namespace {

int AnswerOk(HWND, LPCSTR, LPCSTR, UINT) { return IDOK; }
void QuietError(HWND, WORD) {}

int OpenOutlines() {
  int n = 0;
  for (WORD off = dtFirst; off < dtBytes; off += dtEntryBytes) n += DocRecordPtr(off) != nullptr;
  return n;
}

class AppFile : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ItypLoad());
    prevBox = MsgSetBoxProc(AnswerOk);
    prevError = MemSetErrorBoxHandler(QuietError);
    AppFileClearLastMessage();
    char tmpl[] = "/tmp/fdxappXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    AppFileSetCompressSegments(1);
    AppFileSetAllowRunOnly(FALSE);
  }
  void TearDown() override {
    for (HOUTLINE h : opened) DocFree(h);
    DocSetCurrent(0);
    for (const std::string& n : DirEntries(dir)) unlink((dir + "/" + n).c_str());
    rmdir(dir.c_str());
    MsgSetBoxProc(prevBox);
    MemSetErrorBoxHandler(prevError);
    AppFileSetCompressSegments(1);
  }
  HOUTLINE NewOutline(bool withRoot) {
    HOUTLINE h = DocNew(0, withRoot, FALSE);
    EXPECT_NE(h, 0);
    DocSetCurrent(h);
    opened.push_back(h);
    return h;
  }
  std::string Path(const char* name) { return dir + "/" + name; }
  // Reads a file as the file commands do; the outline read is freed at tear-down.
  FARPTR Read(const std::string& path, BOOL allowRunOnly = FALSE, BOOL editOnly = FALSE,
              LONG position = 0) {
    AppFileRef ref;
    AppFileRefInit(&ref);
    HFILE f = OpenFile(path.c_str(), &ref.of, OF_READ);
    EXPECT_NE(f, HFILE_ERROR);
    ref.hFile = (SHORT)f;
    _llseek(f, position, SEEK_BEGIN);
    FARPTR r = AppFileRead(0, &ref, allowRunOnly, editOnly);
    if (r && r != AF_NOT_BINARY) opened.push_back(DocGetCurrent());
    lastPosition = r == AF_NOT_BINARY ? _llseek(f, 0, SEEK_CURRENT) : -1;
    if (r == AF_NOT_BINARY || ref.hFile >= 0) _lclose(f);
    return r;
  }

  std::string dir;
  std::vector<HOUTLINE> opened;
  LONG lastPosition = -1;
  MsgBoxProc prevBox = nullptr;
  MemErrorBoxFn prevError = nullptr;
};

TEST(Crc32, BothForms) {
  const BYTE* s = (const BYTE*)"123456789";
  EXPECT_EQ(~UtilCrc32(s, 9, 0xFFFFFFFFu), 0xCBF43926u);   // the usual CRC-32
  EXPECT_EQ(UtilCrc32(s, 9, 0xFFFFFFFFu), 0x340BC6D9u);    // as stored: no final inversion
  EXPECT_EQ(UtilCrc32(s + 4, 5, UtilCrc32(s, 4, 0xFFFFFFFFu)), 0x340BC6D9u);
  EXPECT_EQ(UtilCrc32(s, 0, 0x1234u), 0x1234u);
}

TEST_F(AppFile, RoundTripInEveryPacking) {
  HOUTLINE src = NewOutline(true);
  std::vector<WORD> res;
  GenOptions o;
  o.buttonsPerWindow = 80;
  o.resourceSizes = {700, 20000, 33000, 90000};   // below and above 32768, plain and imploded
  ASSERT_TRUE(GenOutline(o, &res));
  std::vector<std::vector<BYTE>> resData;
  for (WORD h : res) {
    DWORD n = 0;
    BYTE* p = ResGetData(0, h, &n);
    resData.emplace_back(p, p + n);
    MemFreeHeadered(p);
  }
  std::vector<std::string> want = GenDescribe(src);
  ASSERT_GT(want.size(), 2000u);
  int heaps = 0;
  for (WORD seg = drSegTable; seg < GetWord(DocCurRecord(), drSegTableEnd); seg += seBytes)
    heaps += (DocSegEntryPtr(seg)[seFlags2] & SEG2_ITEM_HEAP) != 0;
  ASSERT_GE(heaps, 4);

  struct Case { const char* name; int setting; BYTE method; };
  const Case kCases[] = {{"plain", 0, SEG_METHOD_PLAIN}, {"zero-run", 1, SEG_METHOD_ZERORUN},
                         {"imploded", 2, SEG_METHOD_IMPLODE}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    AppFileSetCompressSegments(c.setting);
    DocSetCurrent(src);
    std::string path = Path("round.app");
    ASSERT_TRUE(AppFileSaveFile(path.c_str(), FALSE));
    EXPECT_EQ(DirEntries(dir).size(), 1u) << "no temporary file is left";
    std::vector<BYTE> file = ReadAll(path);
    ASSERT_GT(file.size(), 16u);
    EXPECT_EQ(memcmp(file.data(), "MGDR", 4), 0);
    EXPECT_EQ(GetWord(file.data(), 4), 414);
    EXPECT_EQ(GetWord(file.data(), 6), GetWord(DocCurRecord(), drRecordSize));
    // Every used entry records the method the image was stored with.
    bool sawMethod = false;
    WORD R = GetWord(file.data(), 6);
    for (WORD seg = drSegTable; seg + seBytes <= R; seg += seBytes) {
      const BYTE* e = file.data() + 16 + seg;
      if (e[seFlags] & SEG_IN_USE) sawMethod |= ((e[seFlags] >> 1) & 3) == c.method;
    }
    EXPECT_TRUE(sawMethod);

    FARPTR r = Read(path);
    ASSERT_NE(r, 0u);
    ASSERT_NE(r, AF_NOT_BINARY);
    HOUTLINE back = DocGetCurrent();
    EXPECT_NE(back, src);
    EXPECT_FALSE(GetWord(DocCurRecord(), drOutlineFlags) & DOCF_MODIFIED);
    EXPECT_EQ(GenDescribe(back), want);
    for (size_t i = 0; i < res.size(); i++) {
      DWORD n = 0;
      BYTE* p = ResGetData(back, res[i], &n);
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(std::vector<BYTE>(p, p + n), resData[i]);
      MemFreeHeadered(p);
      EXPECT_EQ(ResGetLong(back, res[i]), (LONG)(100 + i));
    }
    DocFree(back);
    opened.pop_back();
  }
}

// The item types of the current outline in tree order (clones, type 0, left out), and whether
// any item of one of the given types keeps a TEXT entry.
std::vector<WORD> TreeTypes(WORD skip, const std::vector<WORD>& textless, bool* text) {
  std::vector<WORD> types;
  *text = false;
  for (HITEM h = OutlDocRoot(); h && types.size() < 100000; h = OutlNextInTreeRaw(h)) {
    WORD t = OutlItemType(h), len = 0;
    if (t == 0 || t == skip) continue;
    types.push_back(t);
    for (WORD x : textless)
      if (t == x && AttrFind(h, ATAG_TEXT, &len)) *text = true;
  }
  return types;
}

// Written run-only (at the start of a file, or behind 5120 bytes as in an executable) and read
// back at that offset in every packing: every item but the remarks is there, buttons and
// windows without their texts, the resources whole, and the list of automatically created
// windows; a run-only outline written again is stored as it is.
TEST_F(AppFile, RunOnlyRoundTripInEveryPackingAndPlace) {
  HOUTLINE src = NewOutline(true);
  std::vector<WORD> res;
  GenOptions o;
  o.windows = 3;
  o.buttonsPerWindow = 5;
  o.remarksPerButton = 2;
  o.resourceSizes = {200, 1500};
  ASSERT_TRUE(GenOutline(o, &res));
  bool text = false;
  std::vector<WORD> kept = TreeTypes(ITYP_Remark, {ITYP_PushButton}, &text);
  ASSERT_TRUE(text);
  std::vector<HITEM> autoWindows;
  HITEM app = OutlFindChild(OutlDocRoot(), ITYP_Application, FALSE);
  for (HITEM w = OutlGetFirstChild(app); w; w = OutlGetNextSibling(w))
    if (ItypIsAutoCreateKind(OutlItemType(w)) && AttrGetChoiceOrDefault(w, ITYP_AutoCreate) == 1)
      autoWindows.push_back(w);
  ASSERT_FALSE(autoWindows.empty());
  // Writes the current outline run-only behind lead bytes and reads it back from there.
  auto writeAndRead = [&](const std::string& path, DWORD lead) -> HOUTLINE {
    OFSTRUCT of;
    HFILE f = OpenFile(path.c_str(), &of, OF_CREATE | OF_WRITE);
    std::vector<BYTE> stub(lead, 'M');
    if (f == HFILE_ERROR || _lwrite(f, stub.data(), lead) != lead || !AppFileWriteRunOnly(f, FALSE, FALSE, nullptr))
      return 0;
    AppFileSetBaseOffset((LONG)lead);
    FARPTR r = Read(path, TRUE);
    AppFileSetBaseOffset(0);
    return r && r != AF_NOT_BINARY ? DocGetCurrent() : 0;
  };
  for (int packing = 0; packing < 3; packing++) {
    for (DWORD lead : {0u, 5120u}) {
      SCOPED_TRACE("packing " + std::to_string(packing) + " at " + std::to_string(lead));
      AppFileSetCompressSegments(packing);
      DocSetCurrent(src);
      std::string path = Path("gen.run");
      HOUTLINE back = writeAndRead(path, lead);
      ASSERT_NE(back, 0);
      std::vector<BYTE> file = ReadAll(path);
      EXPECT_EQ(memcmp(file.data() + lead, "MGDR", 4), 0);
      EXPECT_EQ(memcmp(file.data() + lead + ahRunMark, "RUNO", 4), 0);
      std::vector<WORD> types = TreeTypes(0, {ITYP_PushButton, ITYP_FormWindow}, &text);
      EXPECT_EQ(types, kept);
      EXPECT_FALSE(text);
      for (size_t i = 0; i < res.size(); i++) {
        DWORD n = 0;
        BYTE* data = ResGetData(back, res[i], &n);
        ASSERT_TRUE(data);
        EXPECT_EQ(std::vector<BYTE>(data, data + n), GenBytes(i == 0 ? 200 : 1500, (unsigned)(1 + i), i % 2 == 0));
        MemFreeHeadered(data);
      }
      AppFileSetBaseOffset((LONG)lead);
      DWORD pos = 0;
      for (HITEM w : autoWindows) EXPECT_EQ(AppFileNextAutoWindow(&pos), w);
      EXPECT_EQ(AppFileNextAutoWindow(&pos), 0u);
      AppFileSetBaseOffset(0);
      HOUTLINE again = writeAndRead(Path("again.run"), 0);
      ASSERT_NE(again, 0);
      EXPECT_EQ(TreeTypes(0, {}, &text), types);
      for (HOUTLINE h : {again, back}) {
        DocFree(h);
        opened.pop_back();
      }
    }
  }
}

// The values an item keeps in its class attribute store, one line each.
std::vector<std::string> StoreValues(HITEM item) {
  std::vector<std::string> lines;
  AttrEnumValues(
      item,
      [](HITEM, WORD attrType, BYTE tag, const BYTE* data, WORD len, void* a, void*) -> BOOL {
        ((std::vector<std::string>*)a)->push_back(std::to_string(attrType) + "/" + std::to_string(tag) + ":" +
                                                  std::string((const char*)data, len));
        return TRUE;
      },
      &lines, nullptr);
  return lines;
}

// The windows and controls of the gallery keep their class attribute stores (the variable
// values in blocks of their own) whole in the run-only form.
TEST_F(AppFile, RunOnlyKeepsClassStores) {
  std::vector<BYTE> text = ReadAll(std::string(FDX_SOURCE_DIR) + "/samples/gallery.apt");
  HOUTLINE src = AppTextParseBuffer((const char*)text.data(), text.size(), TRUE, nullptr);
  ASSERT_NE(src, 0);
  opened.push_back(src);
  DocSetCurrent(src);
  std::vector<std::vector<std::string>> want;
  size_t stores = 0;
  for (HITEM h = OutlDocRoot(); h; h = OutlNextInTreeRaw(h)) {
    if (OutlItemType(h) == 0 || OutlItemType(h) == ITYP_Remark) continue;
    want.push_back(StoreValues(h));
    stores += !want.back().empty();
  }
  ASSERT_GT(stores, 20u);
  std::string path = Path("gallery.run");
  ASSERT_TRUE(AppFileWriteSafely(path.c_str(), [](HFILE f) { return AppFileWriteRunOnly(f, FALSE, FALSE, nullptr); }));
  ASSERT_NE(Read(path, TRUE), 0u);
  std::vector<std::vector<std::string>> got;
  for (HITEM h = OutlDocRoot(); h; h = OutlNextInTreeRaw(h))
    if (OutlItemType(h) != 0) got.push_back(StoreValues(h));
  EXPECT_EQ(got, want);
}

// Format items: a built-in format keeps its number and loses its name; a user format's name
// becomes its number (-2, -3 ...) in every LIST entry and the name goes unless EditWindows keeps
// it; a name that is no format keeps its text with the number -1.
TEST_F(AppFile, RunOnlyNumbersFormats) {
  HOUTLINE src = NewOutline(true);
  GenOptions o;
  o.windows = 1;
  o.buttonsPerWindow = 1;
  o.remarksPerButton = 0;
  o.resourceSizes = {};
  ASSERT_TRUE(GenOutline(o));
  HITEM app = OutlFindChild(OutlDocRoot(), ITYP_Application, FALSE);
  HITEM globals = OutlFindChild(app, ITYP_Globals, FALSE);
  if (!globals) globals = GenInsert(app, ITYP_Globals);
  HITEM formats = OutlFindChild(globals, ITYP_Formats, FALSE);
  if (!formats) formats = GenInsert(globals, ITYP_Formats);
  ASSERT_NE(formats, 0u);
  for (const char* n : {"0.00", "#,##0"}) {
    HITEM f = GenInsert(formats, ITYP_NumberFormat);
    ASSERT_TRUE(AttrSet(f, ATAG_TEXT, (const BYTE*)n, (WORD)(strlen(n) + 1)));
  }
  HITEM contents = OutlFindChild(OutlFindChild(app, ITYP_FormWindow, FALSE), ITYP_FormContents, FALSE);
  ASSERT_NE(contents, 0u);
  struct Case {
    const char* name;
    WORD list;
    const char* text;
    WORD wantList;
    bool textRunOnly, textEditable;
  } cases[] = {
      {"built-in", 3, "Currency", 3, false, false},
      {"user format", 21, "#,##0", 0xFFFD, false, true},
      {"no such format", 21, "9.9", 0xFFFF, true, true},
  };
  std::vector<std::pair<HITEM, HITEM>> fields;   // the field and its Format item
  for (const Case& c : cases) {
    // A Format item of its own: under a field's display settings.
    HITEM field = GenInsert(contents, ITYP_Field);
    HITEM display = OutlFindChildIn(field, ITYP_FieldDisplay, TRUE);
    if (!display) display = GenInsert(field, ITYP_FieldDisplay);
    HITEM format = OutlFindChildIn(display, ITYP_Format, FALSE);
    if (!format) format = GenInsert(display, ITYP_Format);
    ASSERT_EQ(OutlItemType(format), ITYP_Format);
    BYTE list[2];
    SetWord(list, 0, c.list);
    ASSERT_TRUE(AttrSet(format, ATAG_LIST, list, 2));
    ASSERT_TRUE(AttrSet(format, ATAG_TEXT, (const BYTE*)c.text, (WORD)(strlen(c.text) + 1)));
    fields.push_back({field, format});
  }
  for (BOOL edit : {FALSE, TRUE}) {
    SCOPED_TRACE(edit ? "EditWindows" : "run-only");
    DocSetCurrent(src);
    std::string path = Path("formats.run");
    ASSERT_TRUE(AppFileWriteSafely(path.c_str(), [edit](HFILE f) { return AppFileWriteRunOnly(f, edit, FALSE, nullptr); }));
    ASSERT_NE(Read(path, TRUE), 0u);
    for (size_t i = 0; i < fields.size(); i++) {
      SCOPED_TRACE(cases[i].name);
      WORD len = 0;
      const BYTE* l = AttrFind(fields[i].second, ATAG_LIST, &len);
      ASSERT_NE(l, nullptr);
      EXPECT_EQ(GetWord(l, 0), cases[i].wantList);
      EXPECT_EQ(AttrFind(fields[i].second, ATAG_TEXT, &len) != nullptr, edit ? cases[i].textEditable : cases[i].textRunOnly);
    }
    DocFree(DocGetCurrent());
    opened.pop_back();
  }
}

TEST_F(AppFile, EmptyOutlineIsHeaderAndRecord) {
  NewOutline(false);
  std::string path = Path("empty.app");
  ASSERT_TRUE(AppFileSaveFile(path.c_str(), FALSE));
  std::vector<BYTE> file = ReadAll(path);
  WORD R = GetWord(DocCurRecord(), drRecordSize);
  ASSERT_EQ(file.size(), 16u + R);
  EXPECT_EQ(GetWord(file.data(), 6), R);
  EXPECT_EQ(GetWord(file.data(), 8), 0);
  EXPECT_EQ(GetDword(file.data(), 10), 0u);
  EXPECT_EQ(memcmp(file.data() + 16, DocCurRecord(), drOutline), 0);
  ASSERT_NE(Read(path), 0u);
}

TEST_F(AppFile, ForeignFileIsNotAnError) {
  std::string path = Path("outline.txt");
  std::string text = "Application Description: a text outline\n";
  WriteAll(path, std::vector<BYTE>(text.begin(), text.end()), text.size());
  for (LONG pos : {0, 7}) {
    EXPECT_EQ(Read(path, FALSE, FALSE, pos), AF_NOT_BINARY);
    EXPECT_EQ(lastPosition, pos);
  }
  EXPECT_EQ(AppFileLastMessage(), 0);
  // A file shorter than the header cannot be read, whatever it begins with.
  for (const char* shortText : {"", "MG", "Application"}) {
    SCOPED_TRACE(shortText);
    WriteAll(path, std::vector<BYTE>(shortText, shortText + strlen(shortText)), strlen(shortText));
    AppFileClearLastMessage();
    EXPECT_EQ(Read(path), 0u);
    EXPECT_EQ(AppFileLastMessage(), IDS_AF_READ);
  }
}

TEST_F(AppFile, RunOnlyAndEditOnlyGates) {
  NewOutline(true);
  GenOptions o;
  o.windows = 1;
  o.buttonsPerWindow = 2;
  o.resourceSizes = {};
  ASSERT_TRUE(GenOutline(o));
  std::string path = Path("gates.app");
  ASSERT_TRUE(AppFileSaveFile(path.c_str(), FALSE));
  std::vector<BYTE> base = ReadAll(path);

  struct Case { const char* name; bool runMark; WORD flags; BOOL allow; BOOL zSwitch; BOOL editOnly; WORD refused; };
  const Case kCases[] = {
      {"run-only refused in design", true, 0, FALSE, FALSE, FALSE, IDS_AF_RUNONLY},
      {"run-only allowed", true, 0, TRUE, FALSE, FALSE, 0},
      {"run-only with -z", true, 0, FALSE, TRUE, FALSE, 0},
      {"not editable, edit only", false, AHF_NO_EDIT, FALSE, FALSE, TRUE, IDS_AF_NOEDIT},
      {"not editable, reading", false, AHF_NO_EDIT, FALSE, FALSE, FALSE, 0},
      {"editable, edit only", false, 0, FALSE, FALSE, TRUE, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<BYTE> file = base;
    if (c.runMark) memcpy(file.data() + 10, "RUNO", 4);
    SetWord(file.data(), 8, c.flags);
    WriteAll(path, file, file.size());
    AppFileSetAllowRunOnly(c.zSwitch);
    AppFileClearLastMessage();
    int before = OpenOutlines();
    FARPTR r = Read(path, c.allow, c.editOnly);
    EXPECT_EQ(AppFileIsRunOnly(), c.runMark);
    if (c.refused) {
      EXPECT_EQ(r, 0u);
      EXPECT_EQ(AppFileLastMessage(), c.refused);
      EXPECT_EQ(OpenOutlines(), before);
    } else {
      EXPECT_NE(r, 0u);
      EXPECT_NE(r, AF_NOT_BINARY);
    }
  }
  AppFileSetAllowRunOnly(FALSE);
}

TEST_F(AppFile, EveryTruncationIsRefused) {
  NewOutline(true);
  GenOptions o;
  o.windows = 1;
  o.buttonsPerWindow = 1;
  o.remarksPerButton = 1;
  o.resourceSizes = {300};
  ASSERT_TRUE(GenOutline(o));
  for (int setting : {0, 1, 2}) {
    SCOPED_TRACE(setting);
    AppFileSetCompressSegments(setting);
    std::string path = Path("whole.app");
    ASSERT_TRUE(AppFileSaveFile(path.c_str(), FALSE));
    std::vector<BYTE> file = ReadAll(path);
    std::string cut = Path("cut.app");
    int before = OpenOutlines();
    for (size_t n = 0; n < file.size(); n++) {
      WriteAll(cut, file, n);
      AppFileClearLastMessage();
      FARPTR r = Read(cut);
      ASSERT_EQ(r, 0u) << n;
      ASSERT_EQ(AppFileLastMessage(), IDS_AF_READ) << n;
      ASSERT_EQ(OpenOutlines(), before) << n;
    }
  }
}

TEST_F(AppFile, DamagedRecordsAreRefused) {
  NewOutline(true);
  GenOptions o;
  o.windows = 1;
  o.buttonsPerWindow = 2;
  o.resourceSizes = {100};
  ASSERT_TRUE(GenOutline(o));
  AppFileSetCompressSegments(0);
  std::string path = Path("base.app");
  ASSERT_TRUE(AppFileSaveFile(path.c_str(), FALSE));
  std::vector<BYTE> base = ReadAll(path);
  const WORD R = GetWord(base.data(), 6);
  const DWORD e0 = 16 + drSegTable;   // the first entry (the root heap)
  struct Case { const char* name; DWORD off; int width; DWORD value; };
  const Case kCases[] = {
      {"record size below a record", 6, 2, 100},
      {"record size field differs", 16 + drRecordSize, 2, (DWORD)R + 20},
      {"table end past the record", 16 + drSegTableEnd, 2, (DWORD)R + 40},
      {"image offset past the file", e0 + seFileOffset, 4, 0x7FFFFFF0},
      {"image offset inside the header", e0 + seFileOffset, 4, 8},
      {"image longer than the file", e0 + seAlloc, 4, 0x00100000},
      {"image smaller than a segment", e0 + seAlloc, 4, 12},
      {"method 3", e0 + seFlags, 1, SEG_IN_USE | 0x06},
      {"root in no heap", 16 + drItemTop, 4, 0x7000000A},
      {"resource table in no segment", 16 + drResInfo, 2, 0x7000},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<BYTE> file = base;
    if (c.width == 1) file[c.off] = (BYTE)c.value;
    else if (c.width == 2) SetWord(file.data(), c.off, (WORD)c.value);
    else SetDword(file.data(), c.off, c.value);
    std::string p = Path("bad.app");
    WriteAll(p, file, file.size());
    AppFileClearLastMessage();
    int before = OpenOutlines();
    EXPECT_EQ(Read(p), 0u);
    EXPECT_EQ(AppFileLastMessage(), IDS_AF_READ);
    EXPECT_EQ(OpenOutlines(), before);
  }
}

// Damage inside an item heap: the heap image is proven whole when it loads and the tree's links
// before anything walks them, so each of these files is refused at once, with nothing left open.
TEST_F(AppFile, DamagedHeapsAndTreesAreRefused) {
  NewOutline(true);
  GenOptions o;
  o.windows = 1;
  o.buttonsPerWindow = 4;
  o.remarksPerButton = 1;
  ASSERT_TRUE(GenOutline(o));
  AppFileSetCompressSegments(0);   // plain images: the heap bytes are in the file as they are
  std::string path = Path("base.app");
  ASSERT_TRUE(AppFileSaveFile(path.c_str(), FALSE));
  std::vector<BYTE> base = ReadAll(path);
  // A heap with an item whose value is in a block, and two siblings linked inside it.
  DWORD heap = 0, units = 0;
  WORD valued = 0, first = 0, second = 0;
  auto item = [&](WORD unit) { return heap + 4 * (DWORD)unit; };
  const WORD R = GetWord(base.data(), 6);
  for (DWORD e = 16 + drSegTable; e + seBytes <= 16u + R && !(valued && first); e += seBytes) {
    if (!(base[e + seFlags] & SEG_IN_USE) || !(base[e + seFlags2] & SEG2_ITEM_HEAP)) continue;
    heap = GetDword(base.data(), e + seFileOffset);
    units = GetDword(base.data(), e + seAlloc) / 4;
    valued = first = second = 0;
    WORD limit = GetWord(base.data(), heap + ohItemLimit);
    for (WORD u = IHP_FIRST_ITEM; u + IHP_SLOT_UNITS <= limit; u += IHP_SLOT_UNITS) {
      BYTE flags = base[item(u) + oiFlags];
      if (flags & (OIF_FREE | OIF_CLONE)) continue;
      if (!valued && !(flags & OIF_INLINE) && GetWord(base.data(), item(u) + oiDataLength) > 4)
        valued = u;
      WORD next = GetWord(base.data(), item(u) + oiNext);
      if (!first && next && next < limit && !(base[item(next) + oiFlags] & OIF_CLONE)) {
        first = u;
        second = next;
      }
    }
  }
  ASSERT_NE(valued, 0);
  ASSERT_NE(first, 0);
  struct Case { const char* name; DWORD off; WORD value; };
  const Case kCases[] = {
      {"value longer than its block", item(valued) + oiDataLength, 0xFDF0},
      {"value in no block", item(valued) + oiDataIndex, (WORD)(units - 3)},
      {"sibling near the end of the heap", item(first) + oiNext, (WORD)(units - 2)},
      {"sibling in the block area", item(first) + oiNext, GetWord(base.data(), heap + ihBlockStart)},
      {"sibling ring", item(second) + oiNext, first},
      {"child that names another parent", item(second) + oiParent, second},
      {"wrong previous sibling", item(second) + oiPrev, second},
      {"free list into a used block", heap + ihFreeHead, (WORD)(valued + 1)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<BYTE> file = base;
    SetWord(file.data(), c.off, c.value);
    std::string p = Path("bad.app");
    WriteAll(p, file, file.size());
    AppFileClearLastMessage();
    int before = OpenOutlines();
    FARPTR r = Read(p);
    if (std::string(c.name) == "free list into a used block") {
      // The free list is only a cache: it is dropped and the file opens.
      EXPECT_NE(r, 0u);
      continue;
    }
    EXPECT_EQ(r, 0u);
    EXPECT_EQ(AppFileLastMessage(), IDS_AF_READ);
    EXPECT_EQ(OpenOutlines(), before);
  }
}

// Files found by fuzzing: a sibling ring that made the row recount loop for ever, and a
// sibling link to a record that would run past its heap.
TEST_F(AppFile, FuzzFindingsAreRefused) {
  for (const char* name : {"appfile_read-collapse-hang.bin", "appfile_read-item-record-past-segment.bin"}) {
    SCOPED_TRACE(name);
    AppFileClearLastMessage();
    int before = OpenOutlines();
    EXPECT_EQ(Read(std::string(FDX_TEST_DATA) + "/fuzz/readseeds/" + name), 0u);
    EXPECT_EQ(AppFileLastMessage(), IDS_AF_READ);
    EXPECT_EQ(OpenOutlines(), before);
  }
}

TEST_F(AppFile, FailedSaveKeepsTheOldFile) {
  NewOutline(true);
  GenOptions o;
  o.windows = 1;
  o.resourceSizes = {200000};
  ASSERT_TRUE(GenOutline(o));
  std::string path = Path("keep.app");
  std::vector<BYTE> old = {'o', 'l', 'd', ' ', 'f', 'i', 'l', 'e'};
  WriteAll(path, old, old.size());
  // Writes beyond 4 KB fail, as on a full disk.
  struct rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  auto prevSig = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = {4096, saved.rlim_max};
  setrlimit(RLIMIT_FSIZE, &small);
  AppFileClearLastMessage();
  BOOL ok = AppFileSaveFile(path.c_str(), FALSE);
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, prevSig);
  EXPECT_FALSE(ok);
  EXPECT_EQ(AppFileLastMessage(), IDS_AF_WRITE);
  EXPECT_EQ(ReadAll(path), old);
  EXPECT_EQ(DirEntries(dir), std::vector<std::string>{"keep.app"});
  // The same save succeeds once there is room, and replaces the file.
  ASSERT_TRUE(AppFileSaveFile(path.c_str(), FALSE));
  EXPECT_GT(ReadAll(path).size(), 4096u);
}

TEST_F(AppFile, AutomaticWindowListOfRunOnlyFiles) {
  NewOutline(true);
  GenOptions o;
  o.windows = 1;
  o.buttonsPerWindow = 1;
  o.resourceSizes = {};
  ASSERT_TRUE(GenOutline(o));
  std::string path = Path("auto.run");
  ASSERT_TRUE(AppFileSaveFile(path.c_str(), FALSE));
  std::vector<BYTE> file = ReadAll(path);
  // The list goes between the record and the images, which move behind it.
  const std::vector<HITEM> windows = {0x0186000A, 0x019A0014};
  WORD R = GetWord(file.data(), 6);
  DWORD delta = 4 * (DWORD)(windows.size() + 1);
  for (WORD seg = drSegTable; seg + seBytes <= R; seg += seBytes) {
    BYTE* e = file.data() + 16 + seg;
    if (e[seFlags] & SEG_IN_USE) SetDword(e, seFileOffset, GetDword(e, seFileOffset) + delta);
  }
  std::vector<BYTE> list(delta, 0);
  for (size_t i = 0; i < windows.size(); i++) SetDword(list.data(), 4 * i, windows[i]);
  file.insert(file.begin() + 16 + R, list.begin(), list.end());
  memcpy(file.data() + 10, "RUNO", 4);
  SetWord(file.data(), 8, AHF_AUTO_WINDOWS | AHF_NO_EDIT);
  WriteAll(path, file);
  ASSERT_NE(Read(path, TRUE), 0u);
  DWORD pos = 0;
  for (HITEM w : windows) EXPECT_EQ(AppFileNextAutoWindow(&pos), w);
  EXPECT_EQ(AppFileNextAutoWindow(&pos), 0u);
  EXPECT_GE(GenDescribe(DocGetCurrent()).size(), 5u);   // the images were found where they moved
}

TEST_F(AppFile, SwapFileAndReopen) {
  AppFileRef ref;
  AppFileRefInit(&ref);
  ASSERT_TRUE(AppFileOpenOrTemp(&ref, OF_READWRITE));
  ASSERT_GE(ref.hFile, 0);
  EXPECT_NE(strstr(ref.of.szPathName, "FXP"), nullptr);
  EXPECT_EQ(_llseek(ref.hFile, 0, SEEK_END), 16);   // laid out as an application file
  std::string swap = ref.of.szPathName;
  DocCloseFile((BYTE*)&ref.hFile);
  ASSERT_TRUE(AppFileOpenOrTemp(&ref, OF_READ));   // with its path: reopened
  EXPECT_EQ(_llseek(ref.hFile, 0, SEEK_END), 16);
  DocCloseFile((BYTE*)&ref.hFile);
  unlink(swap.c_str());
  AppFileClearLastMessage();
  EXPECT_FALSE(AppFileOpenOrTemp(&ref, OF_READ));
  EXPECT_EQ(AppFileLastMessage(), IDS_AF_CREATE);
}

}  // namespace

namespace {

// The "Checked when:" items of the current outline in tree order.
std::vector<HITEM> CheckedWhenItems() {
  std::vector<HITEM> items;
  for (HITEM i = OutlDocRoot(); i; i = OutlNextInTreeRaw(i))
    if (OutlItemType(i) == ITYP_CheckWhen) items.push_back(i);
  return items;
}

// "Checked when:" holds a condition text through a save and a read. Earlier builds stored a
// Yes/No choice there: Yes reads as the condition TRUE, No as none, a text beside a choice
// wins, and reading the old file does not mark it changed.
TEST_F(AppFile, CheckedWhenOldChoicesReadAsConditions) {
  NewOutline(true);
  HITEM app = GenInsert(OutlDocRoot(), ITYP_Application);
  HITEM form = GenInsert(app, ITYP_FormWindow);
  ASSERT_NE(form, 0);
  HITEM menu = OutlFindChild(form, ITYP_Menu, FALSE);
  if (!menu) menu = GenInsert(form, ITYP_Menu);
  struct Case {
    int choice;   // the old stored choice, -1 for none
    const char* text;
    const char* want;
  };
  const Case cases[] = {{1, nullptr, "TRUE"}, {0, nullptr, ""}, {-1, "bGrid", "bGrid"}, {1, "nZoom > 1", "nZoom > 1"}, {-1, nullptr, ""}};
  for (size_t k = 0; k < std::size(cases); k++) ASSERT_NE(GenInsert(menu, ITYP_MenuItem), 0);
  std::vector<HITEM> items = CheckedWhenItems();
  ASSERT_EQ(items.size(), std::size(cases));
  for (size_t k = 0; k < items.size(); k++) {
    if (cases[k].text) {
      ASSERT_TRUE(AttrSetValueText(items[k], ATTR_OWN, cases[k].text, 0, FALSE));
    }
    BYTE b[2] = {(BYTE)cases[k].choice, 0};
    if (cases[k].choice >= 0) {
      ASSERT_TRUE(AttrSet(items[k], ATAG_LIST, b, 2));
    }
  }
  std::string path = Path("checked.app");
  for (WORD packing : {0, 1}) {
    SCOPED_TRACE(packing);
    AppFileSetCompressSegments(packing);
    ASSERT_TRUE(AppFileSaveFile(path.c_str(), FALSE));
    HOUTLINE written = DocGetCurrent();
    ASSERT_NE(Read(path), 0u);
    EXPECT_EQ(GetWord(DocCurRecord(), drOutlineFlags) & DOCF_MODIFIED, 0);
    std::vector<HITEM> read = CheckedWhenItems();
    ASSERT_EQ(read.size(), std::size(cases));
    for (size_t k = 0; k < read.size(); k++) {
      WORD len = 0;
      const char* t = AttrGetItemValueText(read[k], ATTR_OWN, FALSE, &len);
      EXPECT_EQ(std::string(t ? t : "", t ? len : 0), cases[k].want) << k;
      EXPECT_FALSE(AttrHasTag(read[k], ATAG_LIST)) << k;
    }
    DocSetCurrent(written);
  }
}

}  // namespace
