// The clipboard-text, print-parameter, default-printer and extension built-ins: texts through
// the clipboard, the print parameters with their limits and inches, the default printer of
// WIN.INI, the SQL variable steps of an external library, and global variables reached by name
// through the built-in table as external code calls it.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "builtins/edit.h"
#include "platform/vantor/number.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/kernel/kernel.h"
#include "shell/print.h"
#include "sql/sqlrt.h"
#include "tests/runtime/builtin_fixture.h"

namespace {

class EditBuiltinTest : public BuiltinDirTest {
 protected:
  void TearDown() override {
    KorResetExtension();
    BuiltinDirTest::TearDown();
  }
  bool Truth(HITEM var) { return NumIsTrue(Global(var)); }
  template <class F>
  F* Entry(int number) {
    return KrnProcAs<F>(KorBuiltinTable()[number - 1]);
  }
  static void EmptyTheClipboard() {
    ASSERT_TRUE(OpenClipboard(0));
    EmptyClipboard();
    CloseClipboard();
  }
};

// A WIN.INI of the test's own for the run of one test.
class PrinterBuiltinTest : public EditBuiltinTest {
 protected:
  void SetUp() override {
    EditBuiltinTest::SetUp();
    const char* old = getenv("FORMIDEX_WININI");
    had_ = old != nullptr;
    saved_ = old ? old : "";
    setenv("FORMIDEX_WININI", Path("win.ini").c_str(), 1);
    u = Insert(variables, ITYP_StringVar, "u");
  }
  void WriteIni(const std::string& text) {
    std::ofstream out(Path("win.ini"), std::ios::binary);
    out << text;
  }
  void TearDown() override {
    if (had_) setenv("FORMIDEX_WININI", saved_.c_str(), 1);
    else unsetenv("FORMIDEX_WININI");
    EditBuiltinTest::TearDown();
  }
  HITEM u = 0;
  bool had_ = false;
  std::string saved_;
};

}  // namespace

// A text goes to the clipboard as CF_TEXT and comes back as a new string; with no text there
// the variable keeps its string.
TEST_F(EditBuiltinTest, ClipboardTextRoundTripAndEmptyClipboard) {
  Run({"b = KorEditCopyString('order 17')", "t = 'before'", "n = KorEditPasteString(t)"});
  EXPECT_TRUE(Truth(b));
  EXPECT_EQ(Number(n), "1");
  EXPECT_EQ(String(t), "order 17");
  EXPECT_EQ(ClipboardText(), "order 17");

  TearDown();
  SetUp();
  EmptyTheClipboard();
  Run({"s = 'kept'", "b = KorEditPasteString(s)"});
  EXPECT_FALSE(Truth(b));
  EXPECT_EQ(String(s), "kept");
}

// The print parameters: defaults, limits, flags stored as 0 or 1, margins in inches stored in
// thousandths; a refused value keeps the old one.
TEST_F(EditBuiltinTest, PrintParametersWithLimitsAndInches) {
  RunCases<Case>(
      {
          {"b = KorPrtSetParmDefaults() and KorPrtGetParmNum(PRT_nCopyCount, n) and KorPrtGetParmNum(PRT_nMarginLeft, m)",
           "1", ""},
          {"b = KorPrtSetParmNum(PRT_nMarginLeft, 1.5) and KorPrtGetParmNum(PRT_nMarginLeft, n)", "1.5", ""},
          {"b = KorPrtSetParmNum(PRT_nMarginTop, 0.25) and not KorPrtSetParmNum(PRT_nMarginTop, 40) and "
           "KorPrtGetParmNum(PRT_nMarginTop, n)", "0.25", ""},
          {"b = not KorPrtSetParmNum(PRT_nMarginTop, 65.536) and not KorPrtSetParmNum(PRT_nMarginTop, -0.001) and "
           "KorPrtGetParmNum(PRT_nMarginTop, n)", "0", ""},
          {"b = not KorPrtSetParmNum(PRT_nCopyCount, 0) and KorPrtSetParmNum(PRT_nCopyCount, 3.7) and "
           "KorPrtGetParmNum(PRT_nCopyCount, n)", "3", ""},
          {"b = KorPrtSetParmNum(PRT_nDraftMode, 5) and KorPrtGetParmNum(PRT_nDraftMode, n)", "1", ""},
          {"b = KorPrtSetParmNum(PRT_nToPage, -4) and KorPrtGetParmNum(PRT_nToPage, n)", "-4", ""},
          {"b = not KorPrtSetParmNum(2, 1) and not KorPrtGetParmNum(2, n) and not KorPrtGetParmNum(10, n) and "
           "not KorPrtSetParmNum(0, 1)", "", ""},
      },
      [&](const Case& c) {
        Run({c.set});
        EXPECT_TRUE(Truth(b));
        if (*c.n) {
          EXPECT_EQ(Number(n), c.n);
        }
      });
  SHORT value = 0;
  ASSERT_TRUE(WobGetPrintParm(PRT_nMarginLeft, &value));
  EXPECT_EQ(value, 0);   // every run starts from the defaults
  TearDown();
  SetUp();
  Run({"b = KorPrtSetParmNum(PRT_nMarginLeft, 1.5)"});
  ASSERT_TRUE(WobGetPrintParm(PRT_nMarginLeft, &value));
  EXPECT_EQ(value, 1500);
}

// The default printer is the "device" of [windows]: three non-empty parts joined by commas; a
// refused setting leaves WIN.INI as it was. Without a setting the three strings become null.
TEST_F(PrinterBuiltinTest, DefaultPrinterReadAndSet) {
  WriteIni("[windows]\ndevice=\n");
  Run({"s = 'x'", "t = 'y'", "u = 'z'", "b = KorPrtGetDefault(s, t, u)"});
  EXPECT_FALSE(Truth(b));
  EXPECT_EQ(String(s), "(null)");
  EXPECT_EQ(String(t), "(null)");
  EXPECT_EQ(String(u), "(null)");

  TearDown();
  SetUp();
  WriteIni("[windows]\ndevice=Old,OLDDRV,LPT1:\n");
  Run({"b = not KorPrtSetDefault('PDF Printer', 'PDF', '')", "b = b and not KorPrtSetDefault('', 'PDF', 'FILE:')"});
  EXPECT_TRUE(Truth(b));
  EXPECT_EQ(Read("win.ini"), "[windows]\ndevice=Old,OLDDRV,LPT1:\n");

  TearDown();
  SetUp();
  WriteIni("[windows]\ndevice=Old,OLDDRV,LPT1:\n");
  Run({"b = KorPrtSetDefault('PDF Printer', 'PDF', 'FILE:') and KorPrtGetDefault(s, t, u)"});
  EXPECT_TRUE(Truth(b));
  EXPECT_EQ(Read("win.ini"), "[windows]\ndevice=PDF Printer,PDF,FILE:\n");
  EXPECT_EQ(String(s), "PDF Printer");
  EXPECT_EQ(String(t), "PDF");
  EXPECT_EQ(String(u), "FILE:");
}

// 526 loads the library once for a value, takes its four entry points by name and puts them in
// place of the SQL run time's steps; a second library replaces the first; a failed load or a
// missing entry leaves the value 0 so that the same call tries again; 0 frees the library.
TEST_F(EditBuiltinTest, ExtensionLibraryTakesOverTheSqlVariableSteps) {
  auto install = [&](LONG value, const char* library, const char* bind) -> WORD {
    BYTE n[NUM_SIZE];
    NumFromLong(n, value);
    auto f = Entry<WORD(const BYTE*, HSTRING, HSTRING, HSTRING, HSTRING, HSTRING)>(526);
    return f(n, Make(library), Make("HookCompile"), Make(bind), Make("HookFetch"), Make("HookFree"));
  };
  auto installed = [] {
    const SqlVarHooks* hooks = SqlSetVarHooks(nullptr);
    SqlSetVarHooks(hooks);
    return hooks;
  };
  ASSERT_EQ(KorExtensionActive(), 0);
  EXPECT_FALSE(install(1, "fdxnosuchlib", "HookBind"));
  EXPECT_EQ(KorExtensionActive(), 0);
  EXPECT_FALSE(install(1, "fdxsqlhooks", "NoSuchEntry"));
  EXPECT_EQ(KorExtensionActive(), 0);
  EXPECT_EQ(GetModuleHandle("fdxsqlhooks"), 0);   // freed again
  EXPECT_EQ(installed(), nullptr);

  ASSERT_TRUE(install(1, "fdxsqlhooks", "HookBind"));
  HINSTANCE lib = KorExtensionLibrary();
  ASSERT_GE(lib, 32);
  EXPECT_EQ(GetModuleUsage(lib), 1);
  const SqlVarHooks* hooks = installed();
  ASSERT_NE(hooks, nullptr);
  EXPECT_EQ(KrnProc(hooks->compile), GetProcAddress(lib, "HookCompile"));
  EXPECT_EQ(KrnProc(hooks->fetch), GetProcAddress(lib, "HookFetch"));
  DWORD code = 0;
  WORD type = 0, longString = 0, size = 0, spare = 0;
  EXPECT_TRUE(hooks->compile("abc", 1, &code, &type, &longString, &size, &spare));
  EXPECT_EQ(code, 103u);
  EXPECT_STREQ((const char*)hooks->bind(code), "hooked");

  EXPECT_FALSE(install(1, "fdxsqlhooks", "HookBind"));   // the same value: nothing changes
  EXPECT_EQ(GetModuleUsage(KorExtensionLibrary()), 1);
  EXPECT_TRUE(install(2, "fdxsqlhooks", "HookBind"));    // the old library goes first
  EXPECT_EQ(KorExtensionActive(), 2);
  EXPECT_EQ(GetModuleUsage(KorExtensionLibrary()), 1);

  EXPECT_TRUE(install(0, "", ""));
  EXPECT_EQ(KorExtensionActive(), 0);
  EXPECT_EQ(KorExtensionLibrary(), 0);
  EXPECT_EQ(GetModuleHandle("fdxsqlhooks"), 0);
  EXPECT_EQ(installed(), nullptr);
}

// 527-529 reach the application's global variables by name: the slot's address, a String
// given new bytes, and a String copied into a buffer that always ends with a NUL.
TEST_F(EditBuiltinTest, GlobalVariablesByName) {
  Run({"s = 'ledger'", "n = 4"});
  auto slot = Entry<WORD(HSTRING, void**)>(527);
  auto set = Entry<WORD(HSTRING, const void*, const BYTE*)>(528);
  auto get = Entry<WORD(HSTRING, char*, const BYTE*)>(529);
  auto num = [](LONG v) {
    static BYTE b[4][NUM_SIZE];
    static int i = 0;
    BYTE* r = b[i++ % 4];
    NumFromLong(r, v);
    return r;
  };
  void* at = nullptr;
  EXPECT_TRUE(slot(Make("n"), &at));
  EXPECT_EQ(at, (void*)Global(n));
  EXPECT_TRUE(slot(Make("s"), &at));
  EXPECT_EQ(at, (void*)Global(s));
  EXPECT_FALSE(slot(Make("nothing"), &at));
  EXPECT_FALSE(slot(Make("KorEditCopyString"), &at));

  EXPECT_TRUE(set(Make("t"), "journal!", num(7)));
  EXPECT_EQ(String(t), "journal");
  EXPECT_FALSE(set(Make("n"), "x", num(1)));   // not a String
  EXPECT_FALSE(set(Make("nothing"), "x", num(1)));

  char buffer[16];
  memset(buffer, '#', sizeof buffer);
  EXPECT_TRUE(get(Make("s"), buffer, num(4)));
  EXPECT_STREQ(buffer, "led");
  EXPECT_TRUE(get(Make("s"), buffer, num(16)));
  EXPECT_STREQ(buffer, "ledger");
  memset(buffer, '#', sizeof buffer);
  EXPECT_FALSE(get(Make("s"), buffer, num(0)));
  EXPECT_EQ(buffer[0], '#');
  EXPECT_FALSE(get(Make("n"), buffer, num(16)));
}
