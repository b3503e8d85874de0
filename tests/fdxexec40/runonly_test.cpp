// Run-only files and executables: a compiled sample written run-only reads back through the
// gates and runs in the engine to its end; its source texts and comments are gone; an
// executable built from it, copied to a folder of its own, starts the engine on itself with its
// arguments; the stub finds only whole run-only headers at multiples of 512.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "apps/fdxexec40/exec40.h"
#include "apps/kickoff/kickfind.h"
#include "appfile/appfile.h"
#include "appfile/runonly.h"
#include "appfile/textread.h"
#include "compiler/driver.h"
#include "outline/doc.h"
#include "outline/segcompress.h"
#include "platform/win/kernel/resource.h"
#include "shell/msgbox.h"
#include "tests/fdxexec40/runprogram.h"

namespace {

std::vector<std::string> g_boxes;
int RecordBox(HWND, LPCSTR text, LPCSTR, UINT) {
  g_boxes.push_back(text ? text : "");
  return IDOK;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Replace(std::string text, const std::string& line, const std::string& by) {
  size_t at = text.find(line);
  EXPECT_NE(at, std::string::npos) << line;
  if (at != std::string::npos) text.replace(at, line.size(), by);
  return text;
}

// The sample with its checks made fatal: a wrong result is a division by zero (status 1).
std::string CheckedSample() {
  std::string t = ReadText(std::string(FDX_SOURCE_DIR) + "/samples/compute.apt");
  t = Replace(t, "\t\t\t\t\tSet sReport = sReport || ' arrays wrong'", "\t\t\t\t\tSet nSum = 1 / 0");
  t = Replace(t, "\t\t\t\tReturn 0\n", "\t\t\t\tIf nSum != 5050 OR nFact != 3628800\n\t\t\t\t\tSet nSum = 1 / 0\n\t\t\t\tReturn 0\n");
  // A comment between two statements.
  t = Replace(t, "\t\t\t\tSet nFact = Factorial( 10 )\n",
              "\t\t\t\tSet nFact = Factorial( 10 )\n\t\t\t\t! remark written by the developer\n");
  return t;
}

class RunOnlyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_boxes.clear();
    MsgSetBoxProc(RecordBox);
    ASSERT_TRUE(Exec40Startup());
    char dir[] = "/tmp/fdxrunonly_XXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    folder = dir;
  }
  void TearDown() override {
    if (HOUTLINE doc = DocGetCurrent()) DocFree(doc);
    DocSetCurrent(0);
    AppFileSetCompressSegments(1);
    MsgSetBoxProc(nullptr);
    std::string cmd = "rm -rf '" + folder + "'";
    EXPECT_EQ(system(cmd.c_str()), 0);
  }
  // Opens the text as the current outline and compiles it.
  void Compile(const std::string& text) {
    HOUTLINE h = AppTextParseBuffer(text.data(), text.size(), TRUE, nullptr, 0);
    ASSERT_NE(h, 0);
    DocSetCurrent(h);
    ASSERT_TRUE(CmpCompileApplication(nullptr)) << (g_boxes.empty() ? "" : g_boxes[0]);
  }
  // Writes the current outline run-only (or as an executable) to name in the folder and frees it.
  std::string Write(const char* name, BOOL editWindows, BOOL makeExe, const char* icon = nullptr) {
    std::string path = folder + "/" + name;
    EXPECT_TRUE(AppFileWriteSafely(path.c_str(), [&](HFILE f) { return AppFileWriteRunOnly(f, editWindows, makeExe, icon); }));
    DocFree(DocGetCurrent());
    DocSetCurrent(0);
    return path;
  }
  std::string folder;
};

TEST_F(RunOnlyTest, WrittenRunOnlyRunsToItsEnd) {
  Compile(CheckedSample());
  std::string path = Write("compute.run", FALSE, FALSE);
  std::string bytes = ReadText(path);
  ASSERT_GE(bytes.size(), 16u + DOC_MIN_RECORD + 4);
  const BYTE* h = (const BYTE*)bytes.data();
  EXPECT_EQ(memcmp(h, "MGDR", 4), 0);
  EXPECT_EQ(GetWord(h, ahVersion), 414);
  EXPECT_EQ(GetWord(h, ahFlags), AHF_COMPILED | AHF_NO_EDIT | AHF_AUTO_WINDOWS);
  EXPECT_EQ(memcmp(h + ahRunMark, "RUNO", 4), 0);
  WORD R = GetWord(h, ahRecordSize);
  const BYTE* rec = h + AF_HEADER_SIZE;
  EXPECT_TRUE(GetWord(rec, drStateFlags) & DOCS_RUN_ONLY);
  EXPECT_TRUE(GetWord(rec, drOutlineFlags) & DOCF_RUNONLY_WRITE);
  // No window is created at start-up: the list is just its closing 0.
  EXPECT_EQ(GetDword(h, AF_HEADER_SIZE + R), 0u);
  EXPECT_EQ(Exec40Run(path, {}), 0);
  EXPECT_TRUE(g_boxes.empty()) << g_boxes[0];
}

// A run that fails shows that the run-only code is what runs.
TEST_F(RunOnlyTest, RunTimeErrorOfRunOnlyFile) {
  Compile(Replace(CheckedSample(), "\t\t\t\tSet nSum = 0\n", "\t\t\t\tSet nSum = 1 / 0\n"));
  std::string path = Write("fails.run", FALSE, FALSE);
  testing::internal::CaptureStderr();
  EXPECT_EQ(Exec40Run(path, {}), 1);
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0], "Division by zero -- Halt application?");
}

// Source texts and comments are left out; with every heap plain the file shows it.
TEST_F(RunOnlyTest, TextsAndCommentsLeftOut) {
  AppFileSetCompressSegments(0);
  Compile(CheckedSample());
  std::string editable = folder + "/compute.app";
  ASSERT_TRUE(AppFileSaveFile(editable.c_str(), FALSE));
  std::string run = Write("compute.run", FALSE, FALSE);
  std::string a = ReadText(editable), r = ReadText(run);
  for (const char* text : {"remark written by the developer", "Factorial( k - 1 )", "nSum + nCount"}) {
    SCOPED_TRACE(text);
    EXPECT_NE(a.find(text), std::string::npos);
    EXPECT_EQ(r.find(text), std::string::npos);
  }
  EXPECT_LT(r.size(), a.size());
  EXPECT_EQ(Exec40Run(editable, {}), 0);
  EXPECT_TRUE(g_boxes.empty()) << g_boxes[0];
  EXPECT_EQ(Exec40Run(run, {}), 0);
  EXPECT_TRUE(g_boxes.empty()) << g_boxes[0];
}

// The gates of reading: design time refuses run-only files unless allowed; files written
// without EditWindows refuse editing windows.
TEST_F(RunOnlyTest, ReadGates) {
  Compile(CheckedSample());
  std::string plain = Write("plain.run", FALSE, FALSE);
  Compile(CheckedSample());
  std::string editable = Write("edit.run", TRUE, FALSE);
  struct Case {
    const char* name;
    const std::string& path;
    BOOL allowRunOnly, editOnly;
    bool opens;
    WORD message;
  } cases[] = {
      {"design time", plain, FALSE, FALSE, false, IDS_AF_RUNONLY},
      {"run time", plain, TRUE, FALSE, true, 0},
      {"editing windows", plain, TRUE, TRUE, false, IDS_AF_NOEDIT},
      {"editable windows", editable, TRUE, TRUE, true, 0},
  };
  AppFileSetAllowRunOnly(FALSE);   // the engine allows them for the whole program
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppFileClearLastMessage();
    AppFileRef ref;
    AppFileRefInit(&ref);
    ref.hFile = (SHORT)OpenFile(c.path.c_str(), &ref.of, OF_READ);
    ASSERT_GE(ref.hFile, 0);
    FARPTR rec = AppFileRead(0, &ref, c.allowRunOnly, c.editOnly);
    EXPECT_EQ(rec != 0 && rec != AF_NOT_BINARY, c.opens);
    EXPECT_EQ(AppFileLastMessage(), c.message);
    EXPECT_EQ(AppFileIsRunOnly(), TRUE);
    if (ref.hFile >= 0) DocCloseFile((BYTE*)&ref.hFile);
    if (c.opens) {
      DocFree(DocGetCurrent());
      DocSetCurrent(0);
    }
  }
}

// An executable copied into a folder of its own starts the engine found on the search path on
// the application behind its stub; its arguments reach the application.
TEST_F(RunOnlyTest, ExecutableRunsFromItsOwnFolder) {
  std::string text = Replace(CheckedSample(), "\t\t\t\tSet nSum = 0\n",
                             "\t\t\t\tSet nSum = 0\n\t\t\t\tIf nArgCount != 2 OR strArgArray[1] != 'beta'\n"
                             "\t\t\t\t\tSet nSum = 1 / 0\n");
  Compile(text);
  std::string exe = Write("built.exe", FALSE, TRUE);
  std::string bytes = ReadText(exe);
  DWORD stubSize = 0;
  const BYTE* stub = RcGetResourceBytes(0, MAKEINTRESOURCE(AF_STUB_RESOURCE), MAKEINTRESOURCE(AF_STUB_RESOURCE), &stubSize);
  ASSERT_TRUE(stub);
  ASSERT_GT(bytes.size(), stubSize);
  EXPECT_EQ(memcmp(bytes.data(), stub, stubSize), 0);
  DWORD base = (stubSize + 511) / 512 * 512;
  if (base < AF_STUB_SEARCH_FROM) base = AF_STUB_SEARCH_FROM;
  // The stub itself holds the magic: only the whole header at a block start is the application.
  EXPECT_EQ(bytes.compare(base, 4, "MGDR"), 0);
  EXPECT_EQ(KickFindInBlock((const unsigned char*)bytes.data() + KICK_SEARCH_FROM,
                            bytes.size() - KICK_SEARCH_FROM),
            (long)base);
  // The engine reads it at its offset.
  EXPECT_EQ(Exec40Run(exe, {"alpha", "beta"}, (long)base), 0);
  EXPECT_TRUE(g_boxes.empty()) << g_boxes[0];

  std::string own = folder + "/own";
  ASSERT_EQ(mkdir(own.c_str(), 0755), 0);
  std::string copy = own + "/app";
  std::ofstream(copy, std::ios::binary) << bytes;
  ASSERT_EQ(chmod(copy.c_str(), 0755), 0);
  std::string engineDir = std::string(FDX_BINARY_DIR) + "/apps/fdxexec40";
  std::string err;
  EXPECT_EQ(RunProgram(own, copy, {"alpha", "beta"}, engineDir, &err), 0) << err;
  EXPECT_NE(RunProgram(own, copy, {"alpha"}, engineDir, &err), 0);
  EXPECT_NE(err.find("Division by zero"), std::string::npos) << err;
  // Without the engine on the search path the stub says so.
  EXPECT_EQ(RunProgram(own, copy, {}, own, &err), 1);
  EXPECT_EQ(err, "app: Unable to execute FDXEXEC40.EXE\n");
}

// An icon file of images (width, height, colours, bit count, image bytes).
struct IconImage {
  BYTE width, height, colours;
  WORD bits;
  DWORD bytes;
};
std::string IconFile(WORD type, const std::vector<IconImage>& images, DWORD offsetShift = 0) {
  std::string f(6 + 16 * images.size(), '\0');
  BYTE* h = (BYTE*)f.data();
  SetWord(h, 2, type);
  SetWord(h, 4, (WORD)images.size());
  for (size_t i = 0; i < images.size(); i++) {
    const IconImage& im = images[i];
    std::string data(im.bytes, (char)(0x10 + i));
    SetDword((BYTE*)data.data(), 0, 40);
    SetWord((BYTE*)data.data(), 12, 1);
    SetWord((BYTE*)data.data(), 14, im.bits);
    BYTE* d = (BYTE*)f.data() + 6 + 16 * i;
    d[0] = im.width, d[1] = im.height, d[2] = im.colours;
    SetWord(d, 4, 1);
    SetWord(d, 6, im.bits);
    SetDword(d, 8, im.bytes);
    SetDword(d, 12, (DWORD)f.size() + offsetShift);
    f += data;
    h = (BYTE*)f.data();
  }
  return f;
}

// The bundle behind the stub's program in an executable: its entries (type, name, bytes).
struct Entry {
  WORD type, name;
  std::string data;
};
std::vector<Entry> StubBundle(const std::string& exe, std::string* image) {
  const BYTE* p = (const BYTE*)exe.data();
  DWORD end = (DWORD)(GetDword(p, 0x28) + (DWORD)GetWord(p, 0x3A) * GetWord(p, 0x3C));
  std::vector<Entry> entries;
  if (end + 16 > exe.size() || exe.compare(end, 4, "FDXB") != 0) return entries;
  const BYTE* b = p + end;
  for (DWORD i = 0; i < GetDword(b, 8); i++) {
    const BYTE* e = b + 16 + 24 * i;
    entries.push_back({GetWord(e, 0), GetWord(e, 2), std::string((const char*)b + GetDword(e, 12), GetDword(e, 16))});
  }
  *image = exe.substr(end);
  return entries;
}

// The icon file's images go into the stub's bundle: three icons with ids 1-3 and a group of
// three entries, which the resource loader takes as a sound bundle; the executable still runs.
TEST_F(RunOnlyTest, IconsGoIntoTheStubsBundle) {
  std::string icon = folder + "/app.ico";
  std::ofstream(icon, std::ios::binary) << IconFile(1, {{32, 32, 16, 4, 744}, {32, 32, 2, 1, 304}, {16, 16, 16, 4, 296}});
  Compile(CheckedSample());
  std::string exe = ReadText(Write("icons.exe", FALSE, TRUE, icon.c_str()));
  std::string image;
  std::vector<Entry> entries = StubBundle(exe, &image);
  ASSERT_FALSE(entries.empty());
  std::vector<Entry> icons, groups;
  for (const Entry& e : entries) {
    if (e.type == 3) icons.push_back(e);
    if (e.type == 14) groups.push_back(e);
  }
  ASSERT_EQ(icons.size(), 3u);
  for (size_t i = 0; i < 3; i++) {
    EXPECT_EQ(icons[i].name, i + 1);
    EXPECT_EQ((BYTE)icons[i].data[20], 0x10 + i);
  }
  ASSERT_EQ(groups.size(), 1u);
  const BYTE* g = (const BYTE*)groups[0].data.data();
  ASSERT_EQ(groups[0].data.size(), 6u + 14 * 3);
  EXPECT_EQ(GetWord(g, 2), 1);
  EXPECT_EQ(GetWord(g, 4), 3);
  const BYTE kWant[3][4] = {{32, 16, 4, 1}, {32, 2, 1, 2}, {16, 16, 4, 3}};
  for (int i = 0; i < 3; i++) {
    const BYTE* ge = g + 6 + 14 * i;
    EXPECT_EQ(ge[0], kWant[i][0]);
    EXPECT_EQ(ge[2], kWant[i][1]);
    EXPECT_EQ(GetWord(ge, 4), 1);
    EXPECT_EQ(GetWord(ge, 6), kWant[i][2]);
    EXPECT_EQ(GetWord(ge, 12), kWant[i][3]);
  }
  EXPECT_TRUE(RcRegisterBundle((const BYTE*)image.data(), (DWORD)image.size()));
  EXPECT_TRUE(RcUnregisterBundle((const BYTE*)image.data()));
  DWORD base = (DWORD)exe.find("MGDR", 5120);
  EXPECT_EQ(base % 512, 0u);
  EXPECT_EQ(KickFindInBlock((const unsigned char*)exe.data() + KICK_SEARCH_FROM, exe.size() - KICK_SEARCH_FROM),
            (long)base);
  EXPECT_EQ(Exec40Run(folder + "/icons.exe", {"alpha", "beta"}, (long)base), 0);
}

// Icon files that are not sound, or too large for the stub's search, fail the build cleanly.
TEST_F(RunOnlyTest, UnsoundIconFilesFail) {
  std::vector<IconImage> seventeen(17, IconImage{16, 16, 16, 4, 64});
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"a cursor file", IconFile(2, {{32, 32, 16, 4, 744}})},
      {"no image", IconFile(1, {})},
      {"seventeen images", IconFile(1, seventeen)},
      {"image past the end", IconFile(1, {{32, 32, 16, 4, 744}}, 100)},
      {"too large for the search", IconFile(1, {{64, 64, 0, 32, 9000}})},
      {"cut directory", IconFile(1, {{32, 32, 16, 4, 744}}).substr(0, 12)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_boxes.clear();
    std::string icon = folder + "/bad.ico";
    std::ofstream(icon, std::ios::binary) << c.bytes;
    Compile(CheckedSample());
    std::string path = folder + "/bad.exe";
    EXPECT_FALSE(AppFileWriteSafely(path.c_str(), [&](HFILE f) { return AppFileWriteRunOnly(f, FALSE, TRUE, icon.c_str()); }));
    EXPECT_EQ(access(path.c_str(), F_OK), -1);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0], "Cannot write file - Check for free disk space.");
    DocFree(DocGetCurrent());
    DocSetCurrent(0);
  }
}

// The stub by itself, with no application behind it, cannot be run.
TEST_F(RunOnlyTest, StubAloneCannotRun) {
  std::string err;
  std::string stub = std::string(FDX_BINARY_DIR) + "/generated/kickoff";
  EXPECT_EQ(RunProgram(folder, stub, {}, folder, &err), 1);
  EXPECT_EQ(err, "kickoff: This file can't be run\n");
  // Only then does it answer --help itself; an executable passes it on to its application.
  EXPECT_EQ(RunProgram(folder, stub, {"--help"}, folder, &err), 0);
}

// Only a whole run-only header at a multiple of 512 counts.
TEST(KickFind, WholeHeadersAtBlockStarts) {
  const unsigned char header[16] = {'M', 'G', 'D', 'R', 0x9E, 0x01, 0, 2, 7, 0, 'R', 'U', 'N', 'O', 0, 0};
  struct Case {
    const char* name;
    size_t at;
    int changed;   // byte of the header changed, -1 none
    long found;
  } cases[] = {
      {"first block", 0, -1, 5120},
      {"later block", 1536, -1, 5120 + 1536},
      {"not at a block start", 700, -1, 0},
      {"other version", 512, 4, 0},
      {"no run-only mark", 512, 12, 0},
      {"past the searched bytes", KICK_SEARCH_BYTES, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<unsigned char> block(KICK_SEARCH_BYTES + 16, 0);
    // Magic bytes alone, as icon data may hold them, never count.
    memcpy(block.data() + 1024, "MGDR", 4);
    memcpy(block.data() + c.at, header, 16);
    if (c.changed >= 0) block[c.at + c.changed] ^= 0x20;
    EXPECT_EQ(KickFindInBlock(block.data(), KICK_SEARCH_BYTES), c.found);
  }
}

}  // namespace
