// Profile strings: defaults on first use, case-insensitive names, lists, deletion, integers,
// private files, the atomic rewrite that keeps comments, and a round trip with a second process.
#include <dirent.h>
#include <sys/stat.h>

#include <cstring>

#include "ktest.h"

namespace {

// Points WIN.INI at a file of the test's own for one scope.
struct OwnWinIni {
  // The file is not created here: each test decides whether it exists beforehand.
  std::string path;
  std::string prev;
  explicit OwnWinIni(const char* name) : path(KtestRoot() + "/" + name) {
    // The variable must already be set, because a std::string cannot be assigned the null that
    // getenv returns for an unset name. The old value is copied before setenv, which may
    // invalidate the pointer getenv gave.
    prev = getenv("FORMIDEX_WININI");
    setenv("FORMIDEX_WININI", path.c_str(), 1);
  }
  // Puts the saved path back even when an ASSERT leaves the test early, so the next test does not
  // read this one's file.
  ~OwnWinIni() { setenv("FORMIDEX_WININI", prev.c_str(), 1); }
};

// The result has to fit in 255 characters and its NUL. A key that is absent shows as "(default)",
// which keeps it apart from a key with an empty value.
std::string Get(LPCSTR section, LPCSTR key, LPCSTR def = "(default)") {
  char buf[256];
  GetProfileString(section, key, def, buf, sizeof buf);
  return buf;
}

// A NUL-separated list as "a|b|c".
std::string List(LPCSTR section) {
  char buf[512];
  int n = GetProfileString(section, nullptr, "", buf, sizeof buf);
  std::string out;
  // Steps over one string and its NUL at a time. For "Grid" and "ShowToolBar" i goes 0, 5, 17, and
  // 17 is no longer below n. With n = 0 the loop does not run, so an empty list gives "".
  for (int i = 0; i < n; i += (int)strlen(buf + i) + 1)
    out += std::string(out.empty() ? "" : "|") + (buf + i);
  return out;
}

TEST(Profile, CreatedWithDefaultsOnFirstUse) {
  OwnWinIni ini("first.ini");
  struct stat st;
  // The file has to be absent at first; otherwise the second stat would not show that a mere read
  // created it.
  ASSERT_NE(stat(ini.path.c_str(), &st), 0);
  EXPECT_EQ(Get("intl", "sDecimal"), ".");
  EXPECT_EQ(stat(ini.path.c_str(), &st), 0);
  EXPECT_NE(KtestRead(ini.path).find("[Drives]"), std::string::npos);
  EXPECT_EQ(KrnWinIniPath(), ini.path);
}

TEST(Profile, NamesListsDeletionAndIntegers) {
  OwnWinIni ini("names.ini");
  // The text mixes LF and CRLF line ends, blanks around the equals sign, a comment ahead of the
  // first section and blank lines, so reading and rewriting both have to cope with a hand-edited
  // file.
  KtestWrite(ini.path, "; keep this comment\n[Formidex]\r\nGrid = 8 \r\n\n[Other]\nA=1\n");
  EXPECT_EQ(Get("FORMIDEX", "grid"), "8");
  ASSERT_TRUE(WriteProfileString("formidex", "ShowToolBar", "1"));
  ASSERT_TRUE(WriteProfileString("Formidex", "GRID", "16"));
  // The quotes go into the file and come off when the value is read back.
  ASSERT_TRUE(WriteProfileString("New Section", "Key", "\"quoted value\""));
  EXPECT_EQ(Get("Formidex", "Grid"), "16");
  EXPECT_EQ(Get("new section", "key"), "quoted value");
  EXPECT_EQ(List("Formidex"), "Grid|ShowToolBar");          // original spelling kept
  EXPECT_EQ(List(nullptr), "Formidex|Other|New Section");
  EXPECT_EQ(List("Missing"), "");
  EXPECT_EQ(Get("Formidex", "Nothing", "def  "), "def");     // trailing blanks of a default go

  std::string text = KtestRead(ini.path);
  EXPECT_NE(text.find("; keep this comment"), std::string::npos);
  // If the new line were missing, find would return npos, the largest value, and the comparison
  // would fail as well.
  EXPECT_LT(text.find("ShowToolBar=1"), text.find("[Other]"));   // added inside its section

  // A null value deletes the key, a null key deletes the whole section, and a null section is
  // refused.
  ASSERT_TRUE(WriteProfileString("Formidex", "ShowToolBar", nullptr));
  EXPECT_EQ(Get("Formidex", "ShowToolBar"), "(default)");
  ASSERT_TRUE(WriteProfileString("Other", nullptr, nullptr));
  EXPECT_EQ(List(nullptr), "Formidex|New Section");
  EXPECT_FALSE(WriteProfileString(nullptr, "k", "v"));
  // Names that would read back as something else are refused.
  for (const char* bad : {"a=b", ";comment", "[section]", "two\nlines"})
    EXPECT_FALSE(WriteProfileString("Formidex", bad, "v")) << bad;
  // The bracket would end the section header early, so the name could not be read back.
  EXPECT_FALSE(WriteProfileString("bad]name", "k", "v"));
  // A line feed in a value is turned into a blank rather than refused, since the value has to stay
  // on one line.
  ASSERT_TRUE(WriteProfileString("Formidex", "Multi", "one\ntwo"));
  EXPECT_EQ(Get("Formidex", "Multi"), "one two");
  EXPECT_EQ(List("Formidex"), "Grid|Multi");

  struct Case {
    const char* name;
    const char* value;
    UINT expected;
  };
  const Case kInts[] = {
      {"plain", "42", 42}, {"blanks", "  17", 17}, {"negative", "-5", (UINT)-5},
      {"trailing text", "12abc", 12}, {"no digits", "abc", 0},
      {"lowest 32-bit value", "-2147483648", 0x80000000u},
      {"past 32 bits wraps", "4294967297", 1},
  };
  for (const Case& c : kInts) {
    SCOPED_TRACE(c.name);
    WriteProfileString("Ints", "v", c.value);
    // The default of 99 is for an absent key alone: "abc" exists but has no digits and gives 0.
    // 4294967297 is 2^32 + 1, so its low 32 bits are 1.
    EXPECT_EQ(GetProfileInt("Ints", "v", 99), c.expected);
  }
  EXPECT_EQ(GetProfileInt("Ints", "missing", 99), 99u);

  // Small buffers are cut, never overrun.
  char buf[6];
  memset(buf, 'x', sizeof buf);
  // Size 5 leaves room for four characters and the NUL in buf[4]. The result does not count the
  // NUL, and buf[5] still holds its filler.
  EXPECT_EQ(GetProfileString("new section", "key", "", buf, 5), 4);
  EXPECT_STREQ(buf, "quot");
  EXPECT_EQ(buf[5], 'x');

  // Each write replaced the file through a temporary that was renamed: none is left over.
  DIR* d = opendir(KtestRoot().c_str());
  // The ten compared characters include the dot after "ini", so names.ini itself does not match;
  // its NUL stands in that place.
  int leftovers = 0;
  while (struct dirent* e = readdir(d))
    leftovers += strncmp(e->d_name, "names.ini.", 10) == 0;
  closedir(d);
  EXPECT_EQ(leftovers, 0);
}

TEST(Profile, RoundTripWithSecondProcess) {
  OwnWinIni ini("shared.ini");
  std::string out = KtestRoot() + "/work/peer.out";
  const char* outFile = out.c_str();
  // The values change from round to round, so a value remembered from an earlier round would fail
  // in either process.
  for (int round = 0; round < 3; round++) {
    SCOPED_TRACE(round);
    std::string mine = "mine" + std::to_string(round);
    std::string theirs = "theirs" + std::to_string(round);
    ASSERT_TRUE(WriteProfileString("Formidex", "FromParent", mine.c_str()));
    int code = -1;
    // The peer finds the same file through the inherited environment variable. It asks with
    // lower-case names and would write "(missing)" if the key were not found.
    ASSERT_TRUE(KrnSpawnAndWait({FDX_KERNEL_PEER, "read", "formidex", "fromparent", outFile},
                                &code));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(KtestRead(outFile), mine);
    ASSERT_TRUE(KrnSpawnAndWait({FDX_KERNEL_PEER, "write", "Formidex", "FromChild",
                                 theirs.c_str()}, &code));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(Get("Formidex", "FromChild"), theirs);        // seen without restarting
  }
}

TEST(Profile, PrivateFiles) {
  char dir[256];
  GetWindowsDirectory(dir, sizeof dir);
  // A bare file name is placed in the Windows directory. The read below spells it in lower case
  // and has to reach the same file.
  ASSERT_TRUE(WritePrivateProfileString("S", "k", "in windows", "APP.INI"));
  EXPECT_NE(KtestRead(std::string(dir) + "/APP.INI").find("k=in windows"), std::string::npos);
  char buf[64];
  GetPrivateProfileString("s", "K", "", buf, sizeof buf, "app.ini");
  EXPECT_STREQ(buf, "in windows");

  std::string path = KtestRoot() + "/work/own.ini";
  ASSERT_TRUE(WritePrivateProfileString("S", "n", "7", path.c_str()));
  EXPECT_EQ(GetPrivateProfileInt("S", "n", 0, path.c_str()), 7u);
  EXPECT_EQ(GetPrivateProfileInt("S", "n", 3, (KtestRoot() + "/work/none.ini").c_str()), 3u);
  struct stat st;
  EXPECT_NE(stat((KtestRoot() + "/work/none.ini").c_str(), &st), 0);  // reading creates nothing

  // "WIN.INI" as a private profile is WIN.INI itself.
  ASSERT_TRUE(WritePrivateProfileString("Via", "Private", "yes", "win.ini"));
  EXPECT_EQ(Get("Via", "Private"), "yes");
}

TEST(Profile, DataFolder) {
  std::string dir = KrnDataDir();
  EXPECT_EQ(dir, KtestRoot() + "/data/formidex");
  struct stat st;
  // Asking for the path is enough: the folder must exist once KrnDataDir has returned.
  EXPECT_EQ(stat(dir.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
}

}  // namespace
