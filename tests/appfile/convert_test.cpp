// Conversion of older files through the stand-in converter (fxcvt300, built beside this test):
// a converted file replaces the old one and opens; a converter that answers a failure, or "0"
// with a second line, a refused confirmation, a missing converter and a load outside a
// conversion scope all leave the old file as it was and no temporary file behind. A replacement
// whose rename fails keeps both files and reports 2069.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "appfile/appfile.h"
#include "appfile/convert.h"
#include "appfile/textread.h"
#include "outline/attr.h"
#include "outline/doc.h"
#include "outline/itype.h"
#include "outline/tree.h"
#include "gen_outline.h"
#include "testfiles.h"
#include "shell/lowmem.h"
#include "shell/msgbox.h"

namespace {

int g_answer = IDOK;
int Answer(HWND, LPCSTR, LPCSTR, UINT style) { return (style & MB_TYPEMASK) == MB_OKCANCEL ? g_answer : IDOK; }
void QuietError(HWND, WORD) {}

// The converter's output is read here as a binary file (the text reader is the program's choice
// at start-up); the outline is brought wholly into memory and detached from the file.
HOUTLINE ReadConverted(HWND owner, HFILE file) {
  AppFileRef ref;
  AppFileRefInit(&ref);
  ref.hFile = (SHORT)dup(file);
  FARPTR r = AppFileRead(owner, &ref, FALSE, FALSE);
  if (!r || r == AF_NOT_BINARY) return 0;
  AppFileLoadAllSegments();
  return DocGetCurrent();
}

class Convert : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ItypLoad());
    g_answer = IDOK;
    prevBox = MsgSetBoxProc(Answer);
    prevError = MemSetErrorBoxHandler(QuietError);
    AppFileSetConvertedReader(ReadConverted);
    AutoConvertSet(FALSE);
    char tmpl[] = "/tmp/fdxcvtXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    // The converted outline: a small application saved in the current format.
    HOUTLINE h = DocNew(0, TRUE, FALSE);
    DocSetCurrent(h);
    GenOptions o;
    o.windows = 1;
    o.buttonsPerWindow = 3;
    o.resourceSizes = {400};
    ASSERT_TRUE(GenOutline(o));
    want = GenDescribe(h);
    std::string p = dir + "/payload.app";
    ASSERT_TRUE(AppFileSaveFile(p.c_str(), FALSE));
    payload = ReadAll(p);
    unlink(p.c_str());
    DocFree(h);
    DocSetCurrent(0);
  }
  void TearDown() override {
    for (HOUTLINE h : opened) DocFree(h);
    DocSetCurrent(0);
    AppFileDropReplacements();
    for (const std::string& n : DirEntries(dir)) {
      std::string p = dir + "/" + n;
      if (unlink(p.c_str()) != 0) {
        for (const std::string& m : DirEntries(p)) unlink((p + "/" + m).c_str());
        rmdir(p.c_str());
      }
    }
    rmdir(dir.c_str());
    MsgSetBoxProc(prevBox);
    MemSetErrorBoxHandler(prevError);
    AppFileSetConvertedReader(nullptr);
  }
  // An old file: a header of the given version, the converter's outcome byte, the output.
  std::string OldFile(WORD version, char outcome) {
    std::vector<BYTE> f(16, 0);
    memcpy(f.data(), "MGDR", 4);
    SetWord(f.data(), 4, version);
    SetWord(f.data(), 6, 526);
    f.push_back((BYTE)outcome);
    f.insert(f.end(), payload.begin(), payload.end());
    std::string p = dir + "/old.app";
    WriteAll(p, f);
    return p;
  }
  FARPTR Open(const std::string& path, bool scope) {
    AppFileRef ref;
    AppFileRefInit(&ref);
    HFILE f = OpenFile(path.c_str(), &ref.of, OF_READ);
    EXPECT_NE(f, HFILE_ERROR);
    ref.hFile = (SHORT)f;
    if (scope) DocConvertScope(TRUE);
    FARPTR r = AppFileRead(0, &ref, FALSE, FALSE);
    if (scope) DocConvertScope(FALSE);
    if (r && r != AF_NOT_BINARY) opened.push_back(DocGetCurrent());
    if (ref.hFile >= 0) _lclose(ref.hFile);
    return r;
  }

  std::string dir;
  std::vector<BYTE> payload;
  std::vector<std::string> want;
  std::vector<HOUTLINE> opened;
  MsgBoxProc prevBox = nullptr;
  MemErrorBoxFn prevError = nullptr;
};

TEST_F(Convert, ConvertedFileReplacesTheOldOneAndOpens) {
  std::string old = OldFile(300, 'S');
  AppFileClearLastMessage();
  FARPTR r = Open(old, true);
  ASSERT_NE(r, 0u) << AppFileLastMessage();
  ASSERT_NE(r, AF_NOT_BINARY);
  EXPECT_EQ(GenDescribe(DocGetCurrent()), want);
  std::vector<BYTE> now = ReadAll(old);
  ASSERT_GE(now.size(), 16u);
  EXPECT_EQ(GetWord(now.data(), 4), 414);
  EXPECT_EQ(DirEntries(dir), std::vector<std::string>{"old.app"});
  EXPECT_EQ(AppFileFirstReplacement(), nullptr);
}

TEST_F(Convert, FailedConversionsLeaveTheOldFile) {
  struct Case { const char* name; WORD version; char outcome; bool scope; int answer; WORD message; };
  const Case kCases[] = {
      {"converter answers a failure", 300, 'F', true, IDOK, IDS_AF_VERSION},
      {"answer with a second line", 300, 'T', true, IDOK, IDS_AF_VERSION},
      {"conversion not confirmed", 300, 'S', true, IDCANCEL, IDS_AF_VERSION},
      {"no converter for the version", 301, 'S', true, IDOK, IDS_AF_CONVERTER},
      {"outside a conversion scope", 300, 'S', false, IDOK, IDS_AF_VERSION},
      {"newer version", 415, 'S', true, IDOK, IDS_AF_VERSION},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string old = OldFile(c.version, c.outcome);
    std::vector<BYTE> before = ReadAll(old);
    g_answer = c.answer;
    AppFileClearLastMessage();
    EXPECT_EQ(Open(old, c.scope), 0u);
    EXPECT_EQ(AppFileLastMessage(), c.message);
    EXPECT_EQ(ReadAll(old), before);
    EXPECT_EQ(DirEntries(dir), std::vector<std::string>{"old.app"});
  }
}

TEST_F(Convert, IncludeLibrariesAreNeverConverted) {
  std::string old = OldFile(300, 'S');
  std::vector<BYTE> before = ReadAll(old);
  AppFileRef ref;
  AppFileRefInit(&ref);
  ref.hFile = (SHORT)OpenFile(old.c_str(), &ref.of, OF_READ);
  DocConvertScope(TRUE);
  AppFileClearLastMessage();
  EXPECT_EQ(AppFileReadInclude(0, &ref, FALSE, FALSE), 0u);
  DocConvertScope(FALSE);
  EXPECT_EQ(AppFileLastMessage(), IDS_AF_VERSION);
  EXPECT_LT(ref.hFile, 0);
  EXPECT_EQ(ReadAll(old), before);
}

TEST_F(Convert, ConfirmationAskedOncePerOutermostLoad) {
  static int asked;
  asked = 0;
  MsgSetBoxProc([](HWND, LPCSTR, LPCSTR, UINT style) -> int {
    if ((style & MB_TYPEMASK) == MB_OKCANCEL) asked++;
    return IDOK;
  });
  DocConvertScope(TRUE);
  EXPECT_TRUE(AutoConvertConfirm(0, "a.app"));
  DocConvertScope(TRUE);
  EXPECT_TRUE(AutoConvertConfirm(0, "b.app"));
  DocConvertScope(FALSE);
  DocConvertScope(FALSE);
  EXPECT_EQ(asked, 1);
  DocConvertScope(FALSE);   // never below 0
  EXPECT_FALSE(AutoConvertActive());
  AutoConvertSet(TRUE);
  DocConvertScope(TRUE);
  EXPECT_TRUE(AutoConvertConfirm(0, "c.app"));
  DocConvertScope(FALSE);
  EXPECT_EQ(asked, 1);
  AutoConvertSet(FALSE);
}

TEST_F(Convert, TemporaryNamesAndAFailedReplacement) {
  std::string old = dir + "/keep.app";
  WriteAll(old, {'o', 'l', 'd'});
  AppFileReplacement* r = AppFileCheckWritable(old.c_str());
  ASSERT_NE(r, nullptr);
  for (const std::string* t : {&r->temp1, &r->temp2}) {
    std::string base = t->substr(t->rfind('/') + 1);
    EXPECT_EQ(base.size(), 12u) << base;   // ~FXnnnnn.TMP
    EXPECT_EQ(base.compare(0, 3, "~FX"), 0);
    EXPECT_EQ(base.compare(8, 4, ".TMP"), 0);
    EXPECT_EQ(t->substr(0, t->rfind('/')), dir);
  }
  EXPECT_NE(r->temp1, r->temp2);
  WriteAll(r->temp1, {'n', 'e', 'w'});
  std::string temp1 = r->temp1, temp2 = r->temp2;
  // The old name becomes a folder that cannot be replaced by a file.
  unlink(old.c_str());
  mkdir(old.c_str(), 0755);
  WriteAll(old + "/inside", {'x'});
  AppFileReplacementAppend(r);
  AppFileClearLastMessage();
  EXPECT_FALSE(AppFileFinishReplacements());
  EXPECT_EQ(AppFileLastMessage(), IDS_AF_DELETE);
  EXPECT_EQ(ReadAll(temp1), (std::vector<BYTE>{'n', 'e', 'w'})) << "the converted file stays";
  EXPECT_NE(access(temp2.c_str(), F_OK), 0) << "the list file is removed";
  EXPECT_EQ(ReadAll(old + "/inside"), std::vector<BYTE>{'x'});

  // A replacement that succeeds renames over the old file.
  std::string target = dir + "/plain.app";
  WriteAll(target, {'1'});
  AppFileReplacement* ok = AppFileCheckWritable(target.c_str());
  ASSERT_NE(ok, nullptr);
  WriteAll(ok->temp1, {'2'});
  AppFileReplacementAppend(ok);
  EXPECT_TRUE(AppFileFinishReplacements());
  EXPECT_EQ(ReadAll(target), std::vector<BYTE>{'2'});
  unlink(temp1.c_str());
}

// An old file whose converter hands back a text outline, which the program reads with the text
// reader: the output is read in convert mode (its older version line is accepted), and the
// converted outline's include library, named without a directory, is found through the include
// search that the editor installs, and converted as well.
std::vector<BYTE> OldTextFile(const std::string& text) {
  std::vector<BYTE> f(16, 0);
  memcpy(f.data(), "MGDR", 4);
  SetWord(f.data(), 4, 300);
  SetWord(f.data(), 6, 526);
  f.push_back('S');
  f.insert(f.end(), text.begin(), text.end());
  return f;
}

std::string g_libDir;
BOOL SearchLibs(LPSTR out, int size, LPCSTR name) {
  std::string p = g_libDir + "/" + name;
  if (access(p.c_str(), F_OK) != 0 || (int)p.size() >= size) return FALSE;
  strcpy(out, p.c_str());
  return TRUE;
}

TEST_F(Convert, TextOutputAndIncludesFoundAlongTheSearch) {
  AppFileSetConvertedReader(AppFileLoadTextPlain);
  g_libDir = dir + "/libs";
  ASSERT_EQ(mkdir(g_libDir.c_str(), 0755), 0);
  std::string lib = g_libDir + "/shared.apl";
  WriteAll(lib, OldTextFile("Application Description: lib\r\n\tOutline Version - 4.0.13\r\n"));
  std::string old = dir + "/old.app";
  WriteAll(old, OldTextFile("Application Description: app\r\n\tOutline Version - 3.1.0\r\n"
                            "\tLibraries\r\n\t\tFile Include: shared.apl\r\n"));
  for (bool search : {false, true}) {
    SCOPED_TRACE(search ? "with the search" : "names as given");
    AppFileSetIncludeSearch(search ? SearchLibs : nullptr);
    AppFileClearLastMessage();
    std::vector<BYTE> before = ReadAll(old);
    FARPTR r = Open(old, true);
    EXPECT_EQ(GetWord(ReadAll(old).data(), 4), 414);
    if (!search) {
      // The library is not where its bare name points: it is passed over, and the file converts.
      ASSERT_NE(r, 0u) << AppFileLastMessage();
      EXPECT_EQ(GetWord(ReadAll(lib).data(), 4), 300);
      HITEM inc = OutlFindPath(0, {ITYP_Application, ITYP_Libraries, ITYP_IncludeFile});
      ASSERT_NE(inc, 0u);
      char name[64];
      AttrCopyValueText(inc, ATTR_OWN, name, sizeof name);
      EXPECT_STREQ(name, "shared.apl");
      EXPECT_EQ(OutlItemType(OutlGetFirstChildRaw(OutlFindPath(0, {ITYP_Application}))), ITYP_Version);
      WriteAll(old, before);
    } else {
      ASSERT_NE(r, 0u) << AppFileLastMessage();
      EXPECT_EQ(GetWord(ReadAll(lib).data(), 4), 414);
    }
  }
  AppFileSetIncludeSearch(nullptr);
}

}  // namespace
