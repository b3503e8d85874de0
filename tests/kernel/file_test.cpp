// Files: OpenFile modes and errors, OF_REOPEN and OF_VERIFY, share modes, the _l/_h calls,
// the DOS-name mapping, temporary names and our Windows folders.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <cstring>
#include <vector>

#include "ktest.h"

namespace {

// The root is empty until KtestEnvironment::SetUp has run, so call this from test bodies only, not
// from static initializers. The tests of one process share the work folder, so each uses file
// names of its own.
std::string Work(const std::string& name) { return KtestRoot() + "/work/" + name; }

TEST(OpenFile, ModesAndErrorCodes) {
  OFSTRUCT of;
  std::string path = Work("modes.txt");
  HFILE hf = OpenFile(path.c_str(), &of, OF_CREATE | OF_WRITE);
  ASSERT_NE(hf, HFILE_ERROR);
  EXPECT_EQ(of.cBytes, 136);
  EXPECT_EQ(of.nErrCode, 0);
  EXPECT_STREQ(of.szPathName, path.c_str());
  EXPECT_EQ(_lwrite(hf, "abc", 3), 3u);
  EXPECT_EQ(_lclose(hf), 0);

  hf = OpenFile(path.c_str(), &of, OF_READ);
  // Zeroed so that the three bytes read are followed by a terminator for the string comparison.
  char buf[8] = {};
  EXPECT_EQ(_lread(hf, buf, sizeof buf), 3u);
  EXPECT_STREQ(buf, "abc");
  EXPECT_EQ(_lwrite(hf, "x", 1), (UINT)HFILE_ERROR);   // opened for reading only
  _lclose(hf);

  EXPECT_NE(OpenFile(path.c_str(), &of, OF_EXIST), HFILE_ERROR);
  // Deleting yields the plain value 1, not a handle, so there is nothing to close. The OF_EXIST
  // after it shows that the file is gone.
  EXPECT_EQ(OpenFile(path.c_str(), &of, OF_DELETE), 1);
  EXPECT_EQ(OpenFile(path.c_str(), &of, OF_EXIST), HFILE_ERROR);
  EXPECT_EQ(of.nErrCode, DOSERR_FILE_NOT_FOUND);

  // OF_PARSE only fills in the full name, here of a relative one.
  char* here = getcwd(nullptr, 0);
  EXPECT_EQ(OpenFile("some-file.txt", &of, OF_PARSE), 0);
  EXPECT_EQ(std::string(of.szPathName), std::string(here) + "/some-file.txt");
  // getcwd allocated this string because it was given a null buffer, so the test has to free it.
  free(here);

  struct Case {
    const char* name;
    std::string file;
    UINT mode;
    WORD err;
  };
  mkdir(Work("folder").c_str(), 0700);
  // A missing last component and a missing folder on the way give different codes. The last row's
  // 130-letter name is one a host file system normally accepts; it is refused because the full
  // name does not fit szPathName.
  const Case kErrors[] = {
      {"missing file", Work("missing.txt"), OF_READ, DOSERR_FILE_NOT_FOUND},
      {"missing folder", Work("nofolder/x.txt"), OF_READ, DOSERR_PATH_NOT_FOUND},
      {"create in missing folder", Work("nofolder/x.txt"), OF_CREATE, DOSERR_PATH_NOT_FOUND},
      {"a folder", Work("folder"), OF_READ, DOSERR_ACCESS_DENIED},
      {"delete missing", Work("missing.txt"), OF_DELETE, DOSERR_FILE_NOT_FOUND},
      {"name too long for the structure", Work(std::string(130, 'n')), OF_CREATE,
       DOSERR_PATH_NOT_FOUND},
  };
  for (const Case& c : kErrors) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(OpenFile(c.file.c_str(), &of, c.mode), HFILE_ERROR);
    EXPECT_EQ(of.nErrCode, c.err);
  }
}

TEST(OpenFile, ReopenAfterRenameFailsCleanly) {
  OFSTRUCT of;
  std::string path = Work("reopen.txt");
  HFILE hf = OpenFile(path.c_str(), &of, OF_CREATE);
  ASSERT_NE(hf, HFILE_ERROR);
  _lwrite(hf, "data", 4);
  _lclose(hf);

  // No name is passed: OF_REOPEN takes it from szPathName, which the creating call filled in. The
  // same structure must therefore be kept from call to call.
  hf = OpenFile(nullptr, &of, OF_REOPEN | OF_READ);
  ASSERT_NE(hf, HFILE_ERROR);
  _lclose(hf);

  ASSERT_EQ(rename(path.c_str(), Work("elsewhere.txt").c_str()), 0);
  EXPECT_EQ(OpenFile(nullptr, &of, OF_REOPEN | OF_READ), HFILE_ERROR);
  EXPECT_EQ(of.nErrCode, DOSERR_FILE_NOT_FOUND);
  EXPECT_STREQ(of.szPathName, path.c_str());   // the name stays for a later retry

  // OF_VERIFY notices a file that changed since it was opened.
  ASSERT_EQ(rename(Work("elsewhere.txt").c_str(), path.c_str()), 0);
  // A plain open records the file's present state in the structure, which the two OF_VERIFY calls
  // below compare against.
  hf = OpenFile(path.c_str(), &of, OF_READ);
  _lclose(hf);
  // The first check works on a copy, so whatever that call writes back, the record in the original
  // still dates from before the time change.
  OFSTRUCT again = of;
  hf = OpenFile(nullptr, &again, OF_REOPEN | OF_VERIFY | OF_READ);
  EXPECT_NE(hf, HFILE_ERROR);
  _lclose(hf);
  // Both times are set an hour ahead, so the change shows whatever the resolution of the file
  // system's clock. Size and contents stay the same; only the times can give it away.
  struct timeval later[2] = {{time(nullptr) + 3600, 0}, {time(nullptr) + 3600, 0}};
  utimes(path.c_str(), later);
  EXPECT_EQ(OpenFile(nullptr, &of, OF_REOPEN | OF_VERIFY | OF_READ), HFILE_ERROR);
}

TEST(OpenFile, ShareModes) {
  OFSTRUCT of;
  std::string path = Work("share.txt");
  // Creates the file and closes it at once, so that no share mode is held when the exclusive open
  // follows.
  _lclose(OpenFile(path.c_str(), &of, OF_CREATE));

  HFILE hExcl = OpenFile(path.c_str(), &of, OF_READWRITE | OF_SHARE_EXCLUSIVE);
  ASSERT_NE(hExcl, HFILE_ERROR);
  // Gives the file contents, so that a refused OF_CREATE which had already truncated it would be
  // noticed below.
  _lwrite(hExcl, "held", 4);
  EXPECT_EQ(OpenFile(path.c_str(), &of, OF_READ), HFILE_ERROR);
  EXPECT_EQ(of.nErrCode, DOSERR_SHARING_VIOLATION);
  OFSTRUCT ofCreate;
  EXPECT_EQ(OpenFile(path.c_str(), &ofCreate, OF_CREATE), HFILE_ERROR);   // refused ...
  EXPECT_EQ(KtestRead(path), "held");                                     // ... and not emptied
  // Asking for DENY_NONE does not help the second opener: the mode of the handle already open
  // decides.
  EXPECT_EQ(_lopen(path.c_str(), OF_READ | OF_SHARE_DENY_NONE), HFILE_ERROR);
  _lclose(hExcl);

  // Denying writers still admits a second reader. An exclusive open is then refused while the
  // readers hold the file, and the same request succeeds once both handles are closed, so a share
  // mode ends with its handle.
  HFILE h1 = OpenFile(path.c_str(), &of, OF_READ | OF_SHARE_DENY_WRITE);
  HFILE h2 = _lopen(path.c_str(), OF_READ | OF_SHARE_DENY_NONE);
  EXPECT_NE(h1, HFILE_ERROR);
  EXPECT_NE(h2, HFILE_ERROR);
  EXPECT_EQ(OpenFile(path.c_str(), &of, OF_WRITE | OF_SHARE_EXCLUSIVE), HFILE_ERROR);
  EXPECT_EQ(of.nErrCode, DOSERR_SHARING_VIOLATION);
  _lclose(h1);
  _lclose(h2);
  HFILE h3 = OpenFile(path.c_str(), &of, OF_WRITE | OF_SHARE_EXCLUSIVE);
  EXPECT_NE(h3, HFILE_ERROR);
  _lclose(h3);
}

TEST(FileCalls, ReadWriteSeekAndTruncate) {
  std::string path = Work("calls.bin");
  HFILE hf = _lcreat(path.c_str(), ATTR_NORMAL);
  ASSERT_NE(hf, HFILE_ERROR);
  // More than 65535 bytes, so the count fits only the LONG of the _h calls, not a 16-bit one. The
  // pattern gives each position a predictable byte: at 99990 it is 699930 mod 256 = 26.
  std::vector<BYTE> big(100000);
  for (size_t i = 0; i < big.size(); i++)
    big[i] = (BYTE)(i * 7);
  EXPECT_EQ(_hwrite(hf, big.data(), (LONG)big.size()), (LONG)big.size());
  EXPECT_EQ(_llseek(hf, 0, SEEK_CURRENT), 100000);
  EXPECT_EQ(_llseek(hf, -10, SEEK_END), 99990);
  BYTE tail[32];
  EXPECT_EQ(_lread(hf, tail, sizeof tail), 10u);         // short read at the end
  EXPECT_EQ(tail[0], (BYTE)(99990 * 7));
  EXPECT_EQ(_llseek(hf, 50000, SEEK_BEGIN), 50000);
  // The cut is made at the current position, so the seek to 50000 just before decides the new
  // length. Of the 60000 bytes asked for below, 50000 come back.
  EXPECT_EQ(_lwrite(hf, "", 0), 0u);                     // a write of nothing cuts the file
  EXPECT_EQ(_llseek(hf, 0, SEEK_END), 50000);
  EXPECT_EQ(_llseek(hf, 0, SEEK_BEGIN), 0);
  std::vector<BYTE> back(60000);
  EXPECT_EQ(_hread(hf, back.data(), (LONG)back.size()), 50000);
  EXPECT_EQ(memcmp(back.data(), big.data(), 50000), 0);
  EXPECT_EQ(_llseek(hf, -1, SEEK_BEGIN), HFILE_ERROR);
  EXPECT_EQ(_lclose(hf), 0);
  // Nothing is opened between the two closes, so the handle's number cannot have been given out
  // again and must be refused here and in the read below.
  EXPECT_EQ(_lclose(hf), HFILE_ERROR);
  EXPECT_EQ(_lread(hf, back.data(), 4), (UINT)HFILE_ERROR);
  EXPECT_EQ(_lopen(Work("absent.bin").c_str(), OF_READ), HFILE_ERROR);
}

TEST(FileCallsDeathTest, HandlesStayClearOfClosedStandardStreams) {
  std::string path = Work("streams.txt");
  KtestWrite(path, "x");
  // The block runs in a child process, so the test program keeps its own standard input. With
  // descriptor 0 closed, a plain POSIX open would return 0, the lowest free number; the handle
  // must be 3 or more.
  EXPECT_EXIT(
      {
        close(0);
        HFILE hf = _lopen(path.c_str(), OF_READ);
        exit(hf >= 3 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(DosNames, MappingTable) {
  std::string drive = Work("ddrive");
  mkdir(drive.c_str(), 0700);
  mkdir((drive + "/Data").c_str(), 0700);
  KtestWrite(drive + "/Data/Report.TXT", "r");
  // These two names differ only in case, so the test needs a case-sensitive file system under the
  // temporary folder.
  KtestWrite(drive + "/Data/same.txt", "1");
  KtestWrite(drive + "/Data/Same.txt", "2");
  KtestWrite(drive + "/Data/caf\xC3\xA9.txt", "utf-8 name");
  ASSERT_TRUE(WriteProfileString("Drives", "D", drive.c_str()));

  std::string dosRoot = KtestRoot();
  for (char& c : dosRoot)
    if (c == '/')
      c = '\\';
  struct Case {
    const char* name;
    std::string dos;
    std::string host;
  };
  // Components that exist take the spelling on disk, and the rest keep the caller's:
  // D:\DATA\SUB\X.TXT becomes Data/SUB/X.TXT under the drive's folder. In the Windows-1252 row,
  // byte C9 is a capital E acute; it folds to the small letter, which is C3 A9 in UTF-8. Drive Q
  // must stay out of [Drives] for its row to hold.
  const Case kCases[] = {
      {"mapped drive, other case", "D:\\DATA\\REPORT.TXT", drive + "/Data/Report.TXT"},
      {"lower-case drive letter", "d:\\Data\\Report.TXT", drive + "/Data/Report.TXT"},
      {"drive with forward slashes", "D:/data/report.txt", drive + "/Data/Report.TXT"},
      {"new file keeps its name", "D:\\DATA\\New.Txt", drive + "/Data/New.Txt"},
      {"new folder and file", "D:\\DATA\\SUB\\X.TXT", drive + "/Data/SUB/X.TXT"},
      {"exact name wins over folding", "D:\\Data\\Same.txt", drive + "/Data/Same.txt"},
      {"exact name wins, lower case", "D:\\Data\\same.txt", drive + "/Data/same.txt"},
      {"Windows-1252 name to UTF-8", "D:\\Data\\CAF\xC9.TXT", drive + "/Data/caf\xC3\xA9.txt"},
      {"backslashes without a drive", dosRoot + "\\work\\ddrive\\data\\report.txt",
       drive + "/Data/Report.TXT"},
      {"unmapped drive is dropped", "Q:" + dosRoot + "\\WORK\\DDRIVE\\DATA\\REPORT.TXT",
       drive + "/Data/Report.TXT"},
      {"host path passes through", drive + "/Data/Report.TXT", drive + "/Data/Report.TXT"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(KrnMapDosPath(c.dos.c_str()), c.host);
  }
  char small[8];
  // The buffer form reports FALSE when the mapped path does not fit, here in 8 bytes.
  EXPECT_FALSE(KrnMapDosPath("D:\\DATA\\REPORT.TXT", small, sizeof small));
  EXPECT_EQ(KrnMapDosPath(""), "");

  // OpenFile goes through the same mapping.
  OFSTRUCT of;
  HFILE hf = OpenFile("D:\\DATA\\REPORT.TXT", &of, OF_READ);
  EXPECT_NE(hf, HFILE_ERROR);
  EXPECT_EQ(std::string(of.szPathName), drive + "/Data/Report.TXT");
  _lclose(hf);

  // The structure holds the name as the system's text, and OF_REOPEN finds the host file again.
  hf = OpenFile("D:\\DATA\\CAF\xC9.TXT", &of, OF_READ);
  ASSERT_NE(hf, HFILE_ERROR);
  // The accented letter is the single byte E9 here but C3 A9 on disk, so the reopen below has to
  // convert the name back.
  EXPECT_EQ(std::string(of.szPathName), drive + "/Data/caf\xE9.txt");
  _lclose(hf);
  hf = OpenFile(nullptr, &of, OF_REOPEN | OF_READ);
  ASSERT_NE(hf, HFILE_ERROR);
  char text[16] = {};
  _lread(hf, text, sizeof text - 1);
  EXPECT_STREQ(text, "utf-8 name");
  _lclose(hf);
}

TEST(TempFiles, NamesInTmpdir) {
  char a[144], b[144];
  UINT ua = GetTempFileName(0, "FDXTMP", 0, a);
  UINT ub = GetTempFileName(0, "FDX", 0, b);
  ASSERT_NE(ua, 0u);
  ASSERT_NE(ub, 0u);
  EXPECT_STRNE(a, b);
  // The prefix is cut to three letters, so FDXTMP and FDX both give names starting with ~FDX.
  std::string dir = KtestRoot() + "/tmp/~FDX";
  EXPECT_EQ(std::string(a).substr(0, dir.size()), dir);
  // Skips the four digits after the prefix, which vary from call to call.
  EXPECT_EQ(std::string(a).substr(dir.size() + 4), ".TMP");
  EXPECT_TRUE(access(a, F_OK) == 0);              // reserved by creating it
  char c[144];
  EXPECT_EQ(GetTempFileName(0, "ABC", 0x12AB, c), 0x12ABu);
  EXPECT_EQ(std::string(c), KtestRoot() + "/tmp/~ABC12AB.TMP");
  EXPECT_FALSE(access(c, F_OK) == 0);             // a given number only builds the name

  // A forced drive puts the file beside that drive's files (or in the current folder).
  std::string drive = KtestRoot() + "/work/tdrive";
  mkdir(drive.c_str(), 0700);
  ASSERT_TRUE(WriteProfileString("Drives", "T", drive.c_str()));
  ASSERT_NE(GetTempFileName('t' | TF_FORCEDRIVE, "FXT", 0, c), 0u);
  // The 5 extra characters are the slash, the tilde and the three-letter prefix. The lower-case
  // drive letter finds the entry written as T.
  EXPECT_EQ(std::string(c).substr(0, drive.size() + 5), drive + "/~FXT");
  char* here = getcwd(nullptr, 0);
  // R has no entry in [Drives], so the current folder is used. The number 77 is 4D in hexadecimal,
  // padded to 004D; being given, it also leaves no file behind in that folder.
  EXPECT_NE(GetTempFileName('R' | TF_FORCEDRIVE, "FXT", 77, c), 0u);
  EXPECT_EQ(std::string(c), std::string(here) + "/~FXT004D.TMP");
  free(here);
}

TEST(WindowsFolders, UnderTheConfigFolder) {
  char dir[256];
  UINT n = GetWindowsDirectory(dir, sizeof dir);
  EXPECT_EQ(std::string(dir), KtestRoot() + "/config/formidex/windows");
  EXPECT_EQ(n, strlen(dir));
  struct stat st;
  // SetUp makes only the config folder itself, so the levels below it must have been created by
  // the kernel code by the time the name is returned.
  EXPECT_EQ(stat(dir, &st), 0);
  char tiny[4];
  // On success the count leaves out the terminator; when the buffer is too small the result
  // includes it, hence n + 1.
  EXPECT_EQ(GetWindowsDirectory(tiny, sizeof tiny), n + 1);   // the size needed
  GetSystemDirectory(dir, sizeof dir);
  EXPECT_EQ(std::string(dir), KtestRoot() + "/config/formidex/windows/system");
}

}  // namespace
