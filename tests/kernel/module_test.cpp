// Modules: loading the suite's shared library by its DOS-style name, GetProcAddress by name and
// by ordinal, calls through the libffi helper with mixed types, the stand-in's own modules and
// the registration of further exports.
#include <cstring>

#include "ktest.h"

namespace {

class Modules : public ::testing::Test {
 protected:
  void SetUp() override { setenv("FORMIDEX_LIBPATH", FDX_TESTLIB_DIR, 1); }
};

TEST_F(Modules, LoadByDosNameAndFindProcedures) {
  HINSTANCE h = LoadLibrary("C:\\APPS\\FDXKTEST.DLL");
  ASSERT_GE(h, 32);
  EXPECT_EQ(GetModuleHandle("fdxktest"), h);
  EXPECT_EQ(LoadLibrary("fdxktest.dll"), h);      // a second load counts, same handle
  char path[512];
  int n = GetModuleFileName(h, path, sizeof path);
  EXPECT_EQ(std::string(path).substr(n - 14), "libfdxktest.so");

  FARPROC byName = GetProcAddress(h, "FdxkAdd");
  ASSERT_NE(byName, nullptr);
  EXPECT_EQ(KrnProcAs<int(int, int)>(byName)(2, 3), 5);
  EXPECT_EQ(GetProcAddress(h, "fdxkadd"), byName);          // export table: any case
  EXPECT_EQ(GetProcAddress(h, MAKEINTRESOURCE(1)), byName);
  EXPECT_NE(GetProcAddress(h, MAKEINTRESOURCE(7)), nullptr);  // ordinal-only entry
  EXPECT_NE(GetProcAddress(h, "FdxkShout"), nullptr);         // plain symbol, not in the table
  EXPECT_EQ(GetProcAddress(h, "NoSuchThing"), nullptr);
  EXPECT_EQ(GetProcAddress(h, MAKEINTRESOURCE(99)), nullptr);

  EXPECT_TRUE(FreeLibrary(h));
  EXPECT_EQ(GetModuleHandle("FDXKTEST"), h);      // still loaded once
  EXPECT_TRUE(FreeLibrary(h));
  EXPECT_EQ(GetModuleHandle("FDXKTEST"), 0);
  EXPECT_FALSE(FreeLibrary(h));
}

// A library's LibMain runs on each load into the module table, not on a counted second load;
// a FALSE answer fails the load and leaves no module behind.
TEST_F(Modules, LibMainRunsOncePerLoadAndCanRefuseIt) {
  setenv("FDXKTEST_LIBMAIN", "0", 1);
  HINSTANCE h = LoadLibrary("FDXKTEST");
  ASSERT_GE(h, 32);
  EXPECT_STREQ(getenv("FDXKTEST_LIBMAIN"), "1");
  EXPECT_EQ(LoadLibrary("FDXKTEST"), h);
  EXPECT_STREQ(getenv("FDXKTEST_LIBMAIN"), "1");
  EXPECT_TRUE(FreeLibrary(h));
  EXPECT_TRUE(FreeLibrary(h));
  setenv("FDXKTEST_REFUSE", "1", 1);
  EXPECT_EQ(LoadLibrary("FDXKTEST"), 20);
  EXPECT_STREQ(getenv("FDXKTEST_LIBMAIN"), "2");
  EXPECT_EQ(GetModuleHandle("FDXKTEST"), 0);
  unsetenv("FDXKTEST_REFUSE");
  h = LoadLibrary("FDXKTEST");
  ASSERT_GE(h, 32);
  EXPECT_STREQ(getenv("FDXKTEST_LIBMAIN"), "3");
  EXPECT_TRUE(FreeLibrary(h));
}

TEST_F(Modules, MissingLibrariesReturnErrorCodes) {
  EXPECT_EQ(LoadLibrary("NOSUCHLIB.DLL"), 2);
  EXPECT_EQ(LoadLibrary(""), 2);
  // A file of the right name that is not a library.
  std::string dir = KtestRoot() + "/work";
  KtestWrite(dir + "/libbogus.so", "not an ELF file");
  setenv("FORMIDEX_LIBPATH", ("/nonexistent:" + dir).c_str(), 1);
  EXPECT_EQ(LoadLibrary("BOGUS.DLL"), 11);
}

TEST_F(Modules, ExternalCallsWithDeclaredTypes) {
  HINSTANCE h = LoadLibrary("FDXKTEST");
  ASSERT_GE(h, 32);
  KrnFfiValue ret;

  const BYTE addTypes[] = {KRNT_I32, KRNT_I32};
  KrnFfiValue addArgs[2];
  addArgs[0].l = -7;
  addArgs[1].l = 3;
  ASSERT_TRUE(KrnCallExternal(GetProcAddress(h, "FdxkAdd"), KRNT_I32, addTypes, 2, addArgs, &ret));
  EXPECT_EQ(ret.l, -4);

  const BYTE mixTypes[] = {KRNT_I8, KRNT_I16, KRNT_U16, KRNT_FLOAT, KRNT_DOUBLE, KRNT_I64};
  KrnFfiValue mix[6];
  mix[0].l = -2;
  mix[1].l = -300;
  mix[2].l = 65000;
  mix[3].f = 0.5f;
  mix[4].d = 0.25;
  mix[5].l = 10000000000LL;
  ASSERT_TRUE(KrnCallExternal(GetProcAddress(h, MAKEINTRESOURCE(2)), KRNT_DOUBLE, mixTypes, 6, mix,
                              &ret));
  EXPECT_DOUBLE_EQ(ret.d, -2 - 300 + 65000 + 0.5 + 0.25 + 10000000000.0);

  // Narrow results come back extended by their declared type.
  const BYTE i16[] = {KRNT_I16};
  KrnFfiValue v;
  v.l = 5;
  ASSERT_TRUE(KrnCallExternal(GetProcAddress(h, MAKEINTRESOURCE(7)), KRNT_I16, i16, 1, &v, &ret));
  EXPECT_EQ(ret.l, -5);
  const BYTE u32[] = {KRNT_U32};
  v.l = 0x12345678;
  ASSERT_TRUE(KrnCallExternal(GetProcAddress(h, "FdxkLowByte"), KRNT_U8, u32, 1, &v, &ret));
  EXPECT_EQ(ret.l, 0x78);

  const BYTE ptr[] = {KRNT_PTR};
  char text[] = "shout";
  v.p = text;
  ASSERT_TRUE(KrnCallExternal(GetProcAddress(h, "FdxkShout"), KRNT_PTR, ptr, 1, &v, &ret));
  EXPECT_EQ(ret.p, text);
  EXPECT_STREQ(text, "SHOUT");

  const BYTE flt[] = {KRNT_FLOAT};
  v.f = 3.0f;
  ASSERT_TRUE(KrnCallExternal(GetProcAddress(h, "FdxkHalf"), KRNT_FLOAT, flt, 1, &v, &ret));
  EXPECT_FLOAT_EQ(ret.f, 1.5f);

  const BYTE bad[] = {KRNT_VOID};
  EXPECT_FALSE(KrnCallExternal(GetProcAddress(h, "FdxkAdd"), KRNT_I32, bad, 1, &v, &ret));
  EXPECT_FALSE(KrnCallExternal(nullptr, KRNT_VOID, nullptr, 0, nullptr, nullptr));
  FreeLibrary(h);
}

int FakeUserProc(int a) { return a * 2; }
int FakeGdiProc() { return 17; }

TEST_F(Modules, StandInModulesAndRegisteredExports) {
  HINSTANCE hKernel = LoadLibrary("KERNEL.EXE");
  ASSERT_GE(hKernel, 32);
  EXPECT_EQ(GetModuleHandle("kernel"), hKernel);
  FARPROC p = GetProcAddress(hKernel, "lstrlen");
  ASSERT_NE(p, nullptr);
  KrnFfiValue arg, ret;
  arg.p = (void*)"four";
  const BYTE ptr[] = {KRNT_PTR};
  ASSERT_TRUE(KrnCallExternal(p, KRNT_I32, ptr, 1, &arg, &ret));
  EXPECT_EQ(ret.l, 4);

  // USER and KEYBOARD carry the kernel's string services from the start.
  EXPECT_NE(GetProcAddress(GetModuleHandle("USER"), "wsprintf"), nullptr);
  EXPECT_EQ(GetProcAddress(GetModuleHandle("KEYBOARD.DRV"), "AnsiToOem"), KrnProc(&AnsiToOem));

  static const KrnExport kUser[] = {{"FAKEUSERPROC", 5, KrnProc(&FakeUserProc)}};
  static const KrnExport kGdi[] = {KRN_EXPORT(FakeGdiProc, 0)};
  HMODULE hUser = KrnRegisterExports("USER", kUser, 1);
  ASSERT_GE(hUser, 32);
  HMODULE hGdi = KrnRegisterExports("GDI.EXE", kGdi, 1);
  EXPECT_EQ(GetModuleHandle("GDI"), hGdi);
  EXPECT_EQ(LoadLibrary("C:\\WINDOWS\\SYSTEM\\USER.EXE"), hUser);
  EXPECT_EQ(KrnProcAs<int(int)>(GetProcAddress(hUser, "FakeUserProc"))(21), 42);
  EXPECT_EQ(GetProcAddress(hUser, MAKEINTRESOURCE(5)), GetProcAddress(hUser, "fakeuserproc"));
  EXPECT_EQ(KrnProcAs<int()>(GetProcAddress(LoadLibrary("gdi"), "FakeGdiProc"))(), 17);
  EXPECT_TRUE(FreeLibrary(hUser));                 // stand-in modules never unload
  EXPECT_EQ(GetModuleHandle("USER"), hUser);

  // The program's own module.
  EXPECT_EQ(GetModuleHandle(nullptr), KrnProgramInstance());
  char path[512];
  GetModuleFileName(KrnProgramInstance(), path, sizeof path);
  EXPECT_NE(std::string(path).find("test_kernel"), std::string::npos);
}

}  // namespace
