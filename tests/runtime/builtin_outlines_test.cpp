// The outline built-ins called from compiled outlines: application code opens a temporary binary
// copy of samples/table.apt, walks and changes it, saves it, and the saved file is read back
// here through the store.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "appfile/appfile.h"
#include "appfile/textread.h"
#include "builtins/outlines.h"
#include "outline/doc.h"
#include "outline/indoc.h"
#include "outline/restable.h"
#include "outline/select.h"
#include "platform/win/user/user.h"
#include "tests/runtime/builtin_fixture.h"

namespace {

class OutlineBuiltinTest : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    h = Insert(variables, ITYP_WindowVar, "h");
    g = Insert(variables, ITYP_WindowVar, "g");
    for (const char* name : {"top", "tbl", "col", "x", "y", "z"}) Insert(variables, ITYP_NumberVar, name);
    char pattern[] = "/tmp/fdx-outlines-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    dir = pattern;
    MakeSampleCopy("table.apt", Path("copy.app"));
  }
  void TearDown() override {
    KorSetOutlineHooks(nullptr);
    for (HOUTLINE o : opened) DocFree(o);
    BuiltinTest::TearDown();
    std::string cmd = "rm -rf '" + dir + "'";
    if (!dir.empty() && system(cmd.c_str()) != 0) ADD_FAILURE() << cmd;
  }
  std::string Path(const char* name) const { return dir + "/" + name; }
  // The text sample saved as a binary application file at path; the fixture's outline stays
  // current.
  void MakeSampleCopy(const char* sample, const std::string& path) {
    std::string source = std::string(FDX_SOURCE_DIR) + "/samples/" + sample;
    AppFileRef ref;
    AppFileRefInit(&ref);
    ref.hFile = (SHORT)OpenFile(source.c_str(), &ref.of, OF_READ);
    ASSERT_GE(ref.hFile, 0);
    HOUTLINE current = DocGetCurrent();
    HOUTLINE text = AppFileLoad(0, &ref);
    ASSERT_NE(text, 0);
    DocSetCurrent(text);
    EXPECT_TRUE(AppFileSaveFile(path.c_str(), FALSE));
    DocFree(text);
    DocSetCurrent(current);
  }
  // Statements with {dir} standing for the directory.
  void RunIn(std::vector<std::string> sets) {
    std::vector<const char*> texts;
    for (std::string& s : sets) {
      for (size_t at; (at = s.find("{dir}")) != std::string::npos;) s.replace(at, 5, dir);
      texts.push_back(s.c_str());
    }
    Run(texts);
  }
  LONG Number(const char* name) {
    HITEM var = OutlFindChild(variables, ITYP_NumberVar, FALSE);
    for (; var; var = OutlGetNextSibling(var)) {
      WORD len = 0;
      const char* t = AttrGetItemValueText(var, 0, FALSE, &len);
      if (std::string(t, len) == name) break;
    }
    return var ? NumToLong(Global(var)) : -999;
  }
  WORD Hwnd(HITEM var) { return GetWord(Global(var), 0); }
  // Opens a file the way the built-in does, for reading it back here.
  HOUTLINE Open(const std::string& path) {
    HOUTLINE o = AppFileOpenAsOutline(0, path.c_str(), TRUE);
    if (o) opened.push_back(o);
    return o;
  }
  std::string Text(HOUTLINE o, HITEM item) {
    WORD len = 0;
    const char* t = AttrGetValueTextPtrInDoc(o, HIWORD(item), LOWORD(item), MAKELONG(0, ATTR_OWN), &len, nullptr);
    return std::string(t, len);
  }
  // The first item below from (deep) of that type and text.
  HITEM Find(HOUTLINE o, HITEM from, WORD type, const std::string& text) {
    return DocInOutline(o, [&]() -> HITEM {
      for (HITEM i = OutlGetFirstChildRaw(from); i; i = OutlGetNextSiblingRaw(i)) {
        if (OutlItemType(i) == type && Text(o, i) == text) return i;
        if (HITEM f = Find(o, i, type, text)) return f;
      }
      return 0;
    });
  }
  std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  HITEM h = 0, g = 0;
  std::string dir;
  std::vector<HOUTLINE> opened;
};

// The main path: open, walk, read, set, insert, copy, save under a new name, read back.
TEST_F(OutlineBuiltinTest, ChangesOfACopySurviveSavingAndReopening) {
  RunIn({
      "h = KorOutlineLoad('{dir}/copy.app')",
      "b = KorOutlineCurrent() != h",
      "top = KorOutlineTop(h)",
      "tbl = KorOutlineChildOfType(h, top, 2, TRUE)",     // the first Table Window, deep
      "n = KorOutlineItemLevel(h, tbl)",
      "b = b and KorOutlineItemText(h, tbl, FALSE, s)",
      "z = KorOutlineChildOfType(h, tbl, 211, FALSE)",   // Contents
      "col = KorOutlineNextLikeItem(h, z, 0, 'Cust', 0, 0)",
      "x = KorOutlineNextLikeItem(h, z, 0, '', 0, 0)",
      "y = KorOutlineFirstChild(h, z)",
      "b = b and KorOutlineSetItemFlags(h, col, 3, TRUE)",
      "b = b and KorOutlineSetItemFlags(h, col, 1, FALSE)",
      "m = KorOutlineGetItemFlags(h, col)",
      "z = KorOutlineInsertItem(h, KorOutlineParent(h, tbl), tbl, 2)",
      "b = b and KorOutlineSetData(h, z, 'tblCopy', 1)",
      "x = x - y",
      "top = KorOutlineChildOfType(h, z, 211, FALSE)",
      "y = KorOutlineCopyItem(h, col, h, top, 0, FALSE, FALSE)",
      "b = b and KorOutlineSetData(h, y, 'colCopied', 1)",
      "b = b and KorOutlineSave(h, '{dir}/saved.app')",
      "n = n + 10 * KorOutlineItemLevel(h, col)",
      "t = KorOutlineItemTextX(h, KorOutlineNextLikeItem(h, top, 0, '', 2, 0), FALSE)",
      "b = b and KorOutlineUnload(h)",
  });
  EXPECT_TRUE(g_reports.empty());
  EXPECT_TRUE(NumIsTrue(Global(b)));
  EXPECT_EQ(String(s), "tblOrders");
  EXPECT_EQ(Number("x"), 0);   // nothing asked: the first candidate itself
  EXPECT_EQ(NumToLong(Global(m)), 2);
  EXPECT_EQ(NumToLong(Global(n)), 1 + 10 * 3);
  EXPECT_EQ(String(t), "colCopied");

  HOUTLINE saved = Open(Path("saved.app"));
  ASSERT_NE(saved, 0);
  HITEM root = DocInOutline(saved, [] { return OutlDocRoot(); });
  HITEM copy = Find(saved, root, ITYP_TableWindow, "tblCopy");
  ASSERT_NE(copy, 0u);
  EXPECT_NE(Find(saved, copy, ITYP_TableColumn, "colCopied"), 0u);
  HITEM customer = Find(saved, root, ITYP_TableColumn, "colCustomer");
  ASSERT_NE(customer, 0u);
  EXPECT_EQ(DocInOutline(saved, [&] { return OutlGetUserFlags(customer); }), 2);
  // The copy kept the flags of its original; the loaded outline was freed.
  EXPECT_NE(Find(saved, root, ITYP_TableWindow, "tblOrders"), 0u);
}

// Outline 0, item 0, invented handles and the items of an unloaded outline all answer 0 or
// FALSE, never reaching a heap; titles outside the item types are empty.
TEST_F(OutlineBuiltinTest, BadHandlesAndTitlesAnswerNothing) {
  RunIn({
      "h = KorOutlineLoad('{dir}/copy.app')",
      "top = KorOutlineTop(h)",
      "x = KorOutlineFirstChild(h, top)",
      "b = KorOutlineUnload(h)",
      "n = KorOutlineTop(hWndNULL) + KorOutlineFirstMarked(hWndNULL) + KorOutlineFirstChild(h, x)",
      "n = n + KorOutlineItemType(h, x) + KorOutlineParent(h, x) + KorOutlineGetItemFlags(h, x)",
      "n = n + KorOutlineFirstChild(KorOutlineCurrent(), 123456789) + KorOutlineItemType(KorOutlineCurrent(), 4194315)",
      "b = b and not KorOutlineSetItemFlags(h, x, 3, TRUE) and not KorOutlineSetData(h, x, 'a', 1)",
      "b = b and not KorOutlineUnload(h) and not KorOutlineUnload(KorOutlineCurrent())",
      "b = b and KorOutlineLoad('{dir}/missing.app') = hWndNULL and KorOutlineLoad('{dir}') = hWndNULL",
      "s = KorOutlineItemTitleX(0) || '|' || KorOutlineItemTitleX(427) || '|' || KorOutlineItemTitleX(1)",
      "b = b and KorOutlineItemTitle(2, t)",
      "m = KorOutlineItemLevel(KorOutlineCurrent(), KorOutlineTop(KorOutlineCurrent()))",
  });
  EXPECT_TRUE(g_reports.empty());
  EXPECT_TRUE(NumIsTrue(Global(b)));
  EXPECT_EQ(NumToLong(Global(n)), 0);
  EXPECT_EQ(String(s), "||Form Window:");
  EXPECT_EQ(String(t), "Table Window:");
  EXPECT_EQ(NumToLong(Global(m)), 0);
}

// Saving over the outline's own file: items never touched are read from the old file while the
// new one is written, and the file is replaced only after the whole write.
TEST_F(OutlineBuiltinTest, SavingOverItsOwnFileKeepsEveryItem) {
  RunIn({
      "h = KorOutlineLoad('{dir}/copy.app')",
      "tbl = KorOutlineChildOfType(h, KorOutlineTop(h), 2, TRUE)",
      "b = KorOutlineSetData(h, tbl, 'tblRenamed', 1)",
      "b = b and KorOutlineSave(h, '{dir}/copy.app')",
      "b = b and KorOutlineSave(h, '{dir}/copy.app')",
      "b = b and KorOutlineUnload(h)",
  });
  EXPECT_TRUE(g_reports.empty());
  EXPECT_TRUE(NumIsTrue(Global(b)));
  HOUTLINE saved = Open(Path("copy.app"));
  ASSERT_NE(saved, 0);
  HITEM root = DocInOutline(saved, [] { return OutlDocRoot(); });
  EXPECT_NE(Find(saved, root, ITYP_TableWindow, "tblRenamed"), 0u);
  EXPECT_NE(Find(saved, root, ITYP_TableColumn, "colTotal"), 0u);
}

// A write that fails part of the way (the file size limit) and a target that cannot be written
// leave the target as it was, and the outline keeps reading its own file.
TEST_F(OutlineBuiltinTest, AFailedSaveLeavesTheTargetUnchanged) {
  std::string before = ReadBytes(Path("copy.app"));
  ASSERT_GT(before.size(), 4096u);
  std::ofstream(Path("target.app"), std::ios::binary) << "old contents";
  std::ofstream(Path("locked.app"), std::ios::binary) << "locked";
  chmod(Path("locked.app").c_str(), 0444);
  const bool canLock = geteuid() != 0;   // the super-user writes any file
  struct rlimit old {};
  getrlimit(RLIMIT_FSIZE, &old);
  struct rlimit small = old;
  small.rlim_cur = 2048;
  auto previous = signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  RunIn({
      "h = KorOutlineLoad('{dir}/copy.app')",
      canLock ? "b = KorOutlineSave(h, '{dir}/locked.app')" : "b = FALSE",
      "n = KorOutlineSave(h, '{dir}/target.app')",
      "x = KorOutlineChildOfType(h, KorOutlineChildOfType(h, KorOutlineTop(h), 2, TRUE), 211, FALSE)",
      "x = KorOutlineFirstChild(h, x)",
      "s = KorOutlineItemTextX(h, x, FALSE)",
  });
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, previous);
  EXPECT_FALSE(NumIsTrue(Global(b)));
  EXPECT_TRUE(ReadBytes(Path("target.app")) == "old contents");
  if (canLock) {
    EXPECT_TRUE(ReadBytes(Path("locked.app")) == "locked");
  }
  EXPECT_EQ(NumToLong(Global(n)), 0);
  EXPECT_TRUE(ReadBytes(Path("copy.app")) == before);
  EXPECT_EQ(String(s), "colId");
  DocFree((HOUTLINE)Hwnd(h));
}

// The designer's part as the tests play it: deleting is the store's, the rest is recorded.
struct Recorded {
  std::vector<HITEM> childrenDeleted, created, selected;
  HWND window = 0;
} g_recorded;
const KorOutlineHooks kTestHooks = [] {
  KorOutlineHooks k{};
  k.deleteItemWithWindow = OutlDeleteItemInDoc;
  k.childrenDeleted = [](HOUTLINE, HITEM parent) -> BOOL {
    g_recorded.childrenDeleted.push_back(parent);
    return TRUE;
  };
  k.createDesignWindow = [](HOUTLINE o, HITEM item, HWND, HWND) -> HWND {
    g_recorded.created.push_back(item);
    OutlSetItemHwndInDoc(o, item, g_recorded.window);
    return g_recorded.window;
  };
  k.selectItem = [](HOUTLINE o, HITEM item, BOOL clearOthers) -> BOOL {
    g_recorded.selected.push_back(item);
    return DocInOutline(o, [&] {
      if (clearOthers) OutlUnselectAll();
      return item ? OutlToggleSelection(item) : TRUE;
    });
  };
  k.toggleSelection = OutlToggleSelectionInDoc;
  return k;
}();

// Deleting tells the designer that the parent lost children and forgets a mark parent whose
// last selected child went; a design window is made once per window item; selecting goes
// through the editor's step and deselecting answers TRUE for an existing item.
TEST_F(OutlineBuiltinTest, DeletingCreatingDesignWindowsAndSelecting) {
  g_recorded = Recorded{};
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "OutlineDesign";
  RegisterClass(&wc);
  g_recorded.window = CreateWindow("OutlineDesign", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
  ASSERT_TRUE(g_recorded.window);
  KorSetOutlineHooks(&kTestHooks);
  RunIn({
      "h = KorOutlineLoad('{dir}/copy.app')",
      "tbl = KorOutlineChildOfType(h, KorOutlineTop(h), 2, TRUE)",
      "top = KorOutlineChildOfType(h, tbl, 211, FALSE)",
      "col = KorOutlineFirstChild(h, top)",
      "x = KorOutlineNextSibling(h, col)",
      "b = KorOutlineChangeSelect(h, col, TRUE, TRUE, FALSE)",
      "b = b and KorOutlineIsItemMarked(h, col) and KorOutlineFirstMarked(h) = col",
      "b = b and KorOutlineChangeSelect(h, x, FALSE, FALSE, TRUE)",        // unselected: stays so
      "b = b and not KorOutlineIsItemMarked(h, x) and KorOutlineNextMarked(h, col) = 0",
      "b = b and KorOutlineDeleteItem(h, col)",
      "b = b and KorOutlineFirstChild(h, top) = x and KorOutlineFirstMarked(h) = 0",
      "b = b and KorOutlineIsWindowItem(h, tbl) and not KorOutlineIsWindowItem(h, top)",
      "g = KorOutlineCreateDesignWindow(h, tbl, hWndNULL, hWndNULL)",
      "b = b and KorOutlineWindowOfItem(h, tbl) = g",
      "b = b and KorOutlineCreateDesignWindow(h, tbl, hWndNULL, hWndNULL) = hWndNULL",
      "b = b and KorOutlineCreateDesignWindow(h, top, hWndNULL, hWndNULL) = hWndNULL",
      "b = b and not KorOutlineDeleteItem(h, col) and KorOutlineWindowItemOfItem(h, x) = x",
      "b = b and KorOutlineWindowItemOfItem(h, top) = tbl",
  });
  EXPECT_TRUE(g_reports.empty());
  EXPECT_TRUE(NumIsTrue(Global(b)));
  EXPECT_EQ(Hwnd(g), g_recorded.window);
  HOUTLINE o = (HOUTLINE)Hwnd(h);
  HITEM contents = (HITEM)Number("top");
  EXPECT_EQ(g_recorded.childrenDeleted, std::vector<HITEM>{contents});
  EXPECT_EQ(g_recorded.created.size(), 1u);
  EXPECT_EQ(GetDword(DocRecordPtr(o), drItemMarkParent), 0u);
  DestroyWindow(g_recorded.window);
  DocFree(o);
}

// 222 and 223 ask an outline window about its current item; the text goes only into a block
// the kernel knows, cut to the room left in it.
LRESULT CALLBACK AnswerQueries(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COMMAND && wParam == 890) *(WORD*)lParam = 13;
  if (msg == WM_COMMAND && wParam == 891) strcpy((char*)lParam, "Column: colCustomerWithALongName");
  return msg == WM_COMMAND ? 0 : DefWindowProc(hwnd, msg, wParam, lParam);
}

TEST_F(OutlineBuiltinTest, QueriesOfAnOutlineWindowWriteOnlyIntoKnownBlocks) {
  WNDCLASS wc{};
  wc.lpfnWndProc = AnswerQueries;
  wc.lpszClassName = "OutlineQueries";
  RegisterClass(&wc);
  HWND w = CreateWindow("OutlineQueries", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
  ASSERT_TRUE(w);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 16);
  char* p = (char*)GlobalLock(block);
  FARPTR far = NativeToFar(p);
  // Unnamed built-ins: reached through the table as the interpreter reaches them.
  BYTE* (*queryType)(HWND, BYTE*);
  BOOL (*queryText)(HWND, const BYTE*);
  FARPROC t222 = KorBuiltinTable()[222 - 1], t223 = KorBuiltinTable()[223 - 1];
  memcpy(&queryType, &t222, sizeof t222);
  memcpy(&queryText, &t223, sizeof t223);
  auto number = [](LONG v) {
    std::vector<BYTE> n(NUM_SIZE);
    NumFromLong(n.data(), v);
    return n;
  };
  BYTE r[NUM_SIZE];
  EXPECT_EQ(NumToLong(queryType(w, r)), 13);
  EXPECT_TRUE(queryText(w, number((LONG)(far + 6)).data()));
  EXPECT_EQ(std::string(p + 6), "Column: c");   // 10 bytes of room, the last one the NUL
  EXPECT_FALSE(queryText(w, number(123456789).data()));
  EXPECT_FALSE(queryText(0, number((LONG)far).data()));
  EXPECT_EQ(p[0], 0);
  GlobalUnlock(block);
  GlobalFree(block);
  DestroyWindow(w);
}

// The resource data under item, in tree order, each through the outline's resource table.
void ResourceData(HOUTLINE o, HITEM item, std::vector<std::string>* data) {
  WORD len = 0;
  const BYTE* p = AttrFindInDoc(o, item, ATAG_RESOURCE, &len);
  if (p && len == 2 && GetWord(p, 0)) {
    DWORD size = 0;
    const BYTE* bytes = ResGetData(o, GetWord(p, 0), &size);
    data->push_back(bytes ? std::string((const char*)bytes, size) : "(none)");
  }
  for (HITEM c = OutlGetFirstChildRawInDoc(o, item); c; c = OutlGetNextSiblingRawInDoc(o, c)) ResourceData(o, c, data);
}

// A table copied from one loaded outline into another takes its resources along: the copy names
// entries of the target's own resource table, which survive saving the target.
TEST_F(OutlineBuiltinTest, CopyingBetweenOutlinesCarriesResourcesIntoTheTarget) {
  {
    // The source: the sample with picture data on a column.
    HOUTLINE o = Open(Path("copy.app"));
    ASSERT_NE(o, 0);
    HITEM column = Find(o, DocInOutline(o, [] { return OutlDocRoot(); }), ITYP_TableColumn, "colTotal");
    ASSERT_NE(column, 0u);
    const BYTE picture[] = "picture bytes";
    ASSERT_NE(AttrSetResourceInDoc(o, column, ATTR_OWN, "", 2, picture, sizeof picture), 0);
    ASSERT_TRUE(DocInOutline(o, [&] { return AppFileSaveFile(Path("source.app").c_str(), TRUE); }));
  }
  RunIn({
      "h = KorOutlineLoad('{dir}/source.app')",
      "g = KorOutlineLoad('{dir}/copy.app')",
      "x = KorOutlineChildOfType(h, KorOutlineTop(h), 2, TRUE)",
      "tbl = KorOutlineChildOfType(g, KorOutlineTop(g), 2, TRUE)",
      "y = KorOutlineCopyItem(h, x, g, KorOutlineParent(g, tbl), tbl, TRUE, TRUE)",
      "b = y != 0 and KorOutlineSetData(g, y, 'tblJoined', 1)",
      "b = b and KorOutlineSave(g, '{dir}/joined.app')",
      "b = b and KorOutlineUnload(g) and KorOutlineUnload(h)",
  });
  EXPECT_TRUE(g_reports.empty());
  EXPECT_TRUE(NumIsTrue(Global(b)));
  HOUTLINE joined = Open(Path("joined.app"));
  ASSERT_NE(joined, 0);
  HITEM root = DocInOutline(joined, [] { return OutlDocRoot(); });
  std::vector<std::string> copied, kept;
  ResourceData(joined, Find(joined, root, ITYP_TableWindow, "tblJoined"), &copied);
  ResourceData(joined, Find(joined, root, ITYP_TableWindow, "tblOrders"), &kept);
  EXPECT_EQ(copied, std::vector<std::string>{std::string("picture bytes", 14)});
  EXPECT_TRUE(kept.empty());
}

// An application saved as text opens as well; saved again it is a binary file.
TEST_F(OutlineBuiltinTest, ATextOutlineOpensAndSavesAsABinaryFile) {
  std::string sample = std::string(FDX_SOURCE_DIR) + "/samples/table.apt";
  RunIn({
      "h = KorOutlineLoad('" + sample + "')",
      "b = KorOutlineItemText(h, KorOutlineChildOfType(h, KorOutlineTop(h), 2, TRUE), FALSE, s)",
      "b = b and KorOutlineSave(h, '{dir}/fromtext.app') and KorOutlineUnload(h)",
  });
  EXPECT_TRUE(g_reports.empty());
  EXPECT_TRUE(NumIsTrue(Global(b)));
  EXPECT_EQ(String(s), "tblOrders");
  EXPECT_EQ(ReadBytes(Path("fromtext.app")).substr(0, 4), "MGDR");
  EXPECT_NE(Open(Path("fromtext.app")), 0);
}

}  // namespace
