// The compiler driver: every sample application compiles, with its layout, control ids and
// code written into the items; the statement rules (Else, Break, Case, On, empty texts) and
// the first error's item; array bounds; uncompile.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "appfile/appfile.h"
#include "appfile/textread.h"
#include "compiler/binder.h"
#include "compiler/clsmodel.h"
#include "compiler/clsname.h"
#include "compiler/driver.h"
#include "compiler/emit.h"
#include "compiler/symtab.h"
#include "compiler/syscat.h"
#include "outline/attr.h"
#include "outline/doc.h"
#include "outline/itype.h"
#include "outline/notify.h"
#include "outline/restable.h"
#include "outline/tree.h"
#include "platform/vantor/number.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/kernel/resource.h"
#include "runtime/strheap.h"
#include "tests/compiler/compiler_fixture.h"

namespace {

std::string ReadSample(const char* name) {
  std::ifstream in(std::string(FDX_SOURCE_DIR) + "/samples/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

DWORD Long(HITEM item) {
  BYTE b[4] = {0, 0, 0, 0};
  return AttrGet(item, ATAG_LONG, b, 4) ? GetDword(b, 0) : 0xFFFFFFFFu;
}

WORD Word(HITEM item, BYTE tag) {
  BYTE b[2] = {0, 0};
  return AttrGet(item, tag, b, 2) ? GetWord(b, 0) : 0xFFFF;
}

HITEM Find(HITEM from, WORD type, const char* text) {
  for (HITEM i = from; i; i = OutlNextInTreeRaw(i)) {
    if (OutlItemType(i) != type) continue;
    WORD len = 0;
    const char* t = AttrGetItemValueText(i, ATTR_OWN, FALSE, &len);
    if (!text || (t && std::string(t, len) == text)) return i;
  }
  return 0;
}

class DriverTest : public CatalogOutlineTest {
 protected:
  // Replaces the fixture's outline with a sample's.
  void Load(const char* name) {
    std::string text = ReadSample(name);
    ASSERT_FALSE(text.empty()) << name;
    HOUTLINE doc = AppTextParseMemory(text.c_str());
    ASSERT_NE(doc, 0) << name;
    SymFreeTables();
    DocFree(outline);
    outline = doc;
    DocSetCurrent(outline);
    app = OutlFindChild(OutlDocRoot(), ITYP_Application, FALSE);
    globals = OutlFindChild(app, ITYP_Globals, FALSE);
    variables = OutlFindChild(globals, ITYP_Variables, FALSE);
  }
  WORD Flags() { return GetWord(DocCurRecord(), drOutlineFlags); }
  HITEM Section(WORD type) { return OutlFindChild(globals, type, FALSE); }
  HITEM Function(const char* name) {
    return Insert(Section(ITYP_IntFunctions), ITYP_IntFunName, name);
  }
  HITEM Actions(HITEM fn) { return OutlFindChild(fn, ITYP_DoActions, FALSE); }
  // Compiles; on failure the message id of the box, from its text.
  bool Compile() {
    g_boxes.clear();
    return CmpCompileApplication(nullptr);
  }
};

TEST_F(DriverTest, EverySampleCompiles) {
  for (const char* name : {"newapp.apt", "forms.apt", "table.apt", "mdi.apt", "gallery.apt", "layers.apt"}) {
    Load(name);
    EXPECT_TRUE(Compile()) << name << ": " << LastBox() << " at " << OutlItemType(CmpCurrentItem()) << " "
                           << (AttrGetItemValueText(CmpCurrentItem(), ATTR_OWN, FALSE, nullptr) ?: "");
    EXPECT_EQ(Flags() & (DOCF_COMPILED | DOCF_CURRENT), DOCF_COMPILED | DOCF_CURRENT) << name;
    // Every statement that has text carries its code.
    for (HITEM i = OutlDocRoot(); i; i = OutlNextInTreeRaw(i)) {
      WORD t = OutlItemType(i);
      if (t == ITYP_SetStmt || t == ITYP_FunctionCall || t == ITYP_IfStmt || t == ITYP_ReturnStmt) {
        EXPECT_TRUE(OutlIsCompiled(i)) << name;
        EXPECT_TRUE(AttrHasTag(i, ATAG_CODE)) << name;
      }
    }
  }
}

TEST_F(DriverTest, OffsetsSizesAndControlIdsOfASample) {
  Load("forms.apt");
  ASSERT_TRUE(Compile()) << LastBox();
  HITEM greeting = Find(app, ITYP_StringVar, "sGreeting");
  ASSERT_NE(greeting, 0u);
  EXPECT_EQ(Word(greeting, ATAG_VAROFFSET), 2);       // globals start at 2
  EXPECT_EQ(Word(greeting, ATAG_INT), 4);
  // The global block: the application's variables, then the system variables behind them.
  EXPECT_GT(Word(variables, ATAG_VAROFFSET), 6);
  HITEM form = Find(app, ITYP_FormWindow, "frmCustomer");
  HITEM name = Find(form, ITYP_Field, "dfName");
  HITEM city = Find(form, ITYP_Field, "dfCity");
  EXPECT_EQ(Word(name, ATAG_DLGITEM), 4097 + 1);      // after the background text
  EXPECT_EQ(Word(city, ATAG_DLGITEM), 4097 + 3);
  // The descriptor table: one String variable at 2.
  BYTE b[2];
  ASSERT_TRUE(AttrGet(variables, ATAG_RESOURCE, b, 2));
  DWORD size = 0;
  const BYTE* table = ResGetData(DocGetCurrent(), GetWord(b, 0), &size);
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(size, 12u);
  EXPECT_EQ(GetWord(table, 0), 1);
  EXPECT_EQ(GetWord(table, 2), 2);
  EXPECT_EQ(table[4], 2);
  // A second compile has nothing to do.
  g_boxes.clear();
  EXPECT_TRUE(CmpCompileApplication(nullptr));
  // Uncompile drops the compiled state, and the next compile runs every pass again.
  CmpUncompile();
  EXPECT_EQ(Flags() & (DOCF_COMPILED | DOCF_CURRENT), 0);
  EXPECT_EQ((LONG)GetDword(DocCurRecord(), drCompileMark), -1);
  ASSERT_TRUE(Compile()) << LastBox();
  // An edit of a statement brings only that statement up to date.
  HITEM set = Find(form, ITYP_SetStmt, nullptr);
  OutlSetCompiled(set, FALSE);
  SetWord(DocCurRecord(), drOutlineFlags, Flags() & ~DOCF_CURRENT);
  EXPECT_EQ(CmpCompileProgressTotal(), 1u);
  WORD only = 0;
  EXPECT_TRUE(CmpCompileApplication(&only));
  EXPECT_EQ(only, 1);
  EXPECT_TRUE(OutlIsCompiled(set));
}

// What a compile leaves in the outline: every item's code block and the frozen symbol
// segments, as bytes.
std::vector<std::vector<BYTE>> CompiledState() {
  std::vector<std::vector<BYTE>> out;
  for (HITEM i = OutlDocRoot(); i; i = OutlNextInTreeRaw(i)) {
    WORD len = 0;
    if (const BYTE* code = AttrFind(i, ATAG_CODE, &len)) out.emplace_back(code, code + len);
  }
  for (int b = 0; b < SYM_BUCKETS; b++) {
    WORD seg = GetWord(DocCurRecord(), drSymbolBuckets + 2 * b);
    if (!seg) {
      out.emplace_back();
      continue;
    }
    DocSegLock(seg);
    const BYTE* root = DocSegRootPtr(seg);
    DWORD size = DocSegGetSize(seg);
    out.emplace_back(root, root + (size > 40 ? size - 40 : 0));
  }
  return out;
}

TEST_F(DriverTest, CompiledSampleSavedAndReopenedByteForByte) {
  Load("mdi.apt");
  ASSERT_TRUE(Compile()) << LastBox();
  std::vector<std::vector<BYTE>> before = CompiledState();
  size_t codes = 0;
  for (auto& v : before) codes += !v.empty();
  ASSERT_GT(codes, 3u);
  HOUTLINE back = SaveAndReopen();
  ASSERT_NE(back, 0);
  EXPECT_TRUE(GetWord(DocCurRecord(), drOutlineFlags) & DOCF_COMPILED);
  EXPECT_EQ(CompiledState(), before);
  DocFree(back);
  DocSetCurrent(outline);
}

// The item heaps of a compiled sample hold the same bytes as they have: block placement, the
// attribute lists and the code decide every byte of them, so a change to any of them that
// moves one shows here. The figures are the heaps' bytes and an FNV-1a hash of them, without
// the words that hold run-time values (move callback, handle, owning outline). Samples with
// string constants are left out: their code holds string handles, whose values depend on what the
// string heaps held before.
TEST_F(DriverTest, CompiledSamplesKeepTheirHeapBytes) {
  struct Case {
    const char* name;
    DWORD bytes;
    DWORD hash;
  };
  const Case kCases[] = {
      {"mdi.apt", 14666, 0xAF3F1C2Bu},
      {"gallery.apt", 32537, 0xB921A085u},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Load(c.name);
    ASSERT_TRUE(Compile()) << LastBox();
    DWORD total = 0, hash = 2166136261u;
    WORD end = GetWord(DocCurRecord(), drSegTableEnd);
    for (WORD seg = drSegTable; seg + seBytes <= end; seg += seBytes) {
      const BYTE* e = DocSegEntryPtr(seg);
      if (!e || !(e[seFlags] & SEG_IN_USE) || !(e[seFlags2] & SEG2_ITEM_HEAP)) continue;
      BYTE* heap = DocSegLockPtr(seg);
      ASSERT_NE(heap, nullptr);
      DWORD bytes = IhpHeapBytes(heap);
      for (DWORD i = 0; i < bytes; i++) {
        bool runtime = (i >= ihCallback && i < ihCallback + 4) || i == ihHandle || i == ihHandle + 1 ||
                       i == ohOutline || i == ohOutline + 1;
        hash = (hash ^ (runtime ? 0 : heap[i])) * 16777619u;
      }
      total += bytes;
    }
    EXPECT_EQ(total, c.bytes);
    EXPECT_EQ(hash, c.hash);
  }
}

// The instance variables of a class, its bases first, and of a form's object, expanded into
// its class's variables: the descriptors collected for the table, and the values made and released in a
// data block through the run time's hooks.
TEST_F(DriverTest, InstanceVariableWalks) {
  HITEM base = ClassDef(ITYP_ClassFunction, "clsBase");
  HITEM derived = ClassDef(ITYP_ClassFunction, "clsDer", {"clsBase"});
  Insert(OutlFindChild(base, ITYP_InstanceVars, FALSE), ITYP_NumberVar, "nA");
  Insert(OutlFindChild(base, ITYP_InstanceVars, FALSE), ITYP_StringVar, "sB");
  Insert(OutlFindChild(derived, ITYP_InstanceVars, FALSE), ITYP_NumberVar, "nC");
  ASSERT_TRUE(ClsCheckClasses());
  ClsResetDataSizes();
  WORD size = 0;
  ASSERT_TRUE(ClsClassDataSize(derived, &size));
  EXPECT_EQ(size, 30);
  const std::vector<std::pair<WORD, BYTE>> want = {{0, 1}, {13, 2}, {17, 1}};
  CmpVarDescReset();
  ASSERT_TRUE(ClsCollectInstanceVars(derived, 100));
  DWORD length = 0;
  const BYTE* table = CmpVarDescData(&length);
  ASSERT_EQ(GetWord(table, 0), want.size());
  ASSERT_EQ(length, 2 + 10 * want.size());
  for (size_t i = 0; i < want.size(); i++) {
    EXPECT_EQ(GetWord(table, 2 + 10 * i), 100 + want[i].first) << i;
    EXPECT_EQ(table[2 + 10 * i + 2], want[i].second) << i;
  }
  CmpVarDescFree();

  static std::vector<std::pair<WORD, BYTE>> made, released;
  made.clear();
  released.clear();
  static const ClsVariableHooks kHooks = {
      [](BYTE* block, const BYTE* d) -> BOOL {
        block[GetWord(d, 0)] = 1;
        made.push_back({GetWord(d, 0), d[2]});
        return TRUE;
      },
      [](BYTE* block, const BYTE* d) {
        block[GetWord(d, 0)] = 0;
        released.push_back({GetWord(d, 0), d[2]});
      }};
  BYTE block[64] = {};
  EXPECT_FALSE(ClsInitClassInstanceVars(derived, block));   // no run time yet
  ClsSetVariableHooks(&kHooks);
  ASSERT_TRUE(ClsInitClassInstanceVars(derived, block));
  EXPECT_EQ(made, want);
  ASSERT_TRUE(ClsFreeClassInstanceVars(derived, block));
  EXPECT_EQ(released, want);
  // An object of the derived class in a form, at its slot.
  HITEM form = Insert(app, ITYP_FormWindow, "frmObj");
  HITEM object = Insert(OutlFindChild(form, ITYP_FormContents, FALSE), ITYP_ClsObjFunction, "oIn");
  ASSERT_TRUE(ClsSetItemClassName(object, "clsDer"));
  BYTE at[2];
  SetWord(at, 0, 4);
  ASSERT_TRUE(AttrSet(object, ATAG_VAROFFSET, at, 2));
  made.clear();
  ASSERT_TRUE(ClsInitObjectInstanceVars(object, 10, block));
  EXPECT_EQ(made, (std::vector<std::pair<WORD, BYTE>>{{14, 1}, {27, 2}, {31, 1}}));
  ClsSetVariableHooks(nullptr);
}

// Resource items load their files into the outline's resource table; a missing file stops the
// compile on its item with the resource layer's text.
TEST_F(DriverTest, ResourcesLoadTheirFiles) {
  char dir[] = "/tmp/fdx_resXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string path = std::string(dir) + "/logo.bmp";
  {
    std::ofstream f(path, std::ios::binary);
    f << "BM-bitmap-bytes";
  }
  HITEM bitmap = Insert(Section(ITYP_Resources), ITYP_ResBitmap, "bmpLogo");
  ASSERT_NE(bitmap, 0u);
  HITEM file = OutlFindChild(bitmap, ITYP_ResFile, FALSE);
  ASSERT_NE(file, 0u);
  ASSERT_TRUE(AttrSetValueText(file, ATTR_OWN, path.c_str(), 0, FALSE));
  ASSERT_TRUE(Compile()) << LastBox();
  WORD entry = Word(bitmap, ATAG_RESOURCE);
  ASSERT_NE(entry, 0xFFFF);
  DWORD size = 0;
  BYTE* data = ResGetData(0, entry, &size);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(std::string((const char*)data, size), "BM-bitmap-bytes");
  MemFreeHeadered(data);
  CmpUncompile();
  remove(path.c_str());
  rmdir(dir);
  OutlSetCompiled(bitmap, FALSE);
  EXPECT_FALSE(Compile());
  EXPECT_EQ(CmpCurrentItem(), bitmap);
  EXPECT_NE(LastBox().find("LOGO.BMP"), std::string::npos) << LastBox();   // the stored, normalised name
}

// The progress dialog: opened with the total, status texts in pass order, Cancel ends the
// compile without a message; a current outline compiles without opening it.
TEST_F(DriverTest, ProgressDialogAndCancel) {
  static int opened, pumps, cancelAt;
  static DWORD total;
  static std::vector<UINT> texts;
  opened = pumps = 0;
  cancelAt = -1;
  texts.clear();
  static const CmpDriverHooks kHooks = {
      nullptr,
      [](DWORD t) -> BOOL { opened++; total = t; return TRUE; },
      [](UINT id) { texts.push_back(id); },
      []() -> BOOL { return ++pumps != cancelAt; },
      nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  CmpSetDriverHooks(&kHooks);
  HITEM fn = Function("fnP");
  for (const char* t : {"nP = 1", "nP = 2", "nP = 3"}) Insert(Actions(fn), ITYP_SetStmt, t);
  Insert(OutlFindChild(fn, ITYP_IntLocals, FALSE), ITYP_NumberVar, "nP");
  // A named menu of the application: its statements are compiled in their own pass.
  HITEM named = Insert(Insert(Section(ITYP_NamedPopupMenuList), ITYP_NamedPopupMenu, "menuFile"), ITYP_MenuItem, "&Quit");
  ASSERT_NE(named, 0u);
  HITEM quit = Insert(OutlFindChild(named, ITYP_MenuActions, FALSE), ITYP_FunctionCall, "KorQuit()");
  ASSERT_NE(quit, 0u);
  DWORD expected = CmpCompileProgressTotal();
  ASSERT_TRUE(Compile()) << LastBox();
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(total, expected);
  const std::vector<UINT> order = {3501, 3511, 3510, 3504, 3506, 3509, 3540, 3502, 3539, 3507, 3631, 3503, 3508, 3512, 3505};
  EXPECT_EQ(texts, order);
  EXPECT_TRUE(AttrHasTag(quit, ATAG_CODE));
  EXPECT_TRUE(Compile());
  EXPECT_EQ(opened, 1);   // current: nothing to do
  // Cancel in the middle of the statements: no message, nothing compiled.
  CmpUncompile();
  cancelAt = pumps - 2;
  pumps = 0;
  EXPECT_FALSE(Compile());
  EXPECT_TRUE(g_boxes.empty()) << LastBox();
  EXPECT_EQ(Flags() & DOCF_COMPILED, 0);
  CmpSetDriverHooks(nullptr);
}

// A window's Icon File is read into the outline's resources; a file that is no icon is 3202,
// one that cannot be read 3201.
TEST_F(DriverTest, WindowIconFiles) {
  char dir[] = "/tmp/fdx_iconXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string good = std::string(dir) + "/app.ico", bad = std::string(dir) + "/text.ico";
  {
    std::ofstream f(good, std::ios::binary);
    const char header[] = {0, 0, 1, 0, 1, 0, 16, 16};
    f.write(header, sizeof header);
    std::ofstream(bad, std::ios::binary) << "not an icon";
  }
  HITEM form = Insert(app, ITYP_FormWindow, "frmIcon");
  struct Case { std::string file; UINT error; };
  const Case kCases[] = {{good, 0}, {bad, 3202}, {std::string(dir) + "/missing.ico", 3201}};
  for (const Case& c : kCases) {
    CmpUncompile();
    ASSERT_TRUE(AttrSetValueText(form, ITYP_IconFile, c.file.c_str(), 0, FALSE));
    EXPECT_EQ(Compile(), c.error == 0) << c.file << " " << LastBox();
    if (c.error) {
      EXPECT_EQ(CmpCurrentItem(), form);
      std::vector<char> text(220);
      ASSERT_GT(LoadString(KrnProgramInstance(), c.error, text.data(), 220), 0);
      EXPECT_EQ(LastBox(), std::string("Error...\r\n") + text.data());
    } else {
      EXPECT_NE(AttrGetResourceInDoc(0, form, ITYP_IconFile), 0);
    }
  }
  remove(good.c_str());
  remove(bad.c_str());
  rmdir(dir);
}

// Constants: a value, arithmetic over earlier constants folded, a string; a variable in a
// constant's expression is 3107. The values go into the items (STRUCT and its size in INT).
TEST_F(DriverTest, ConstantsAreFolded) {
  HITEM user = OutlFindChild(Section(ITYP_Constants), ITYP_UserConstants, FALSE);
  ASSERT_NE(user, 0u);
  HITEM ten = Insert(user, ITYP_NumberVar, "nTen = 10");
  HITEM sum = Insert(user, ITYP_NumberVar, "nSum = -nTen * 2 + 1");
  HITEM text = Insert(user, ITYP_StringVar, "sHi = 'hi'");
  ASSERT_TRUE(Compile()) << LastBox();
  BYTE v[13] = {};
  EXPECT_EQ(Word(ten, ATAG_INT), 13);
  ASSERT_TRUE(AttrGet(sum, ATAG_STRUCT, v, 13));
  EXPECT_EQ(NumToLong(v), -19);
  EXPECT_EQ(Word(text, ATAG_INT), 4);
  CmpUncompile();
  EXPECT_EQ(Word(sum, ATAG_INT), 0);   // the layout goes with the compiled state
  Insert(variables, ITYP_NumberVar, "nVar");
  HITEM bad = Insert(user, ITYP_NumberVar, "nBad = nVar");
  EXPECT_FALSE(Compile());
  EXPECT_EQ(CmpCurrentItem(), bad);
  EXPECT_NE(LastBox().find("Constant expression expected"), std::string::npos) << LastBox();
}

// Locals and parameters from 0 in their blocks; a window's block from 2 with its variables,
// then its parameters (a receive parameter takes 4 bytes, its address); the sizes in the lists.
TEST_F(DriverTest, LocalParameterAndWindowLayout) {
  HITEM fn = Function("fnLayout");
  HITEM locals = OutlFindChild(fn, ITYP_IntLocals, FALSE), params = OutlFindChild(fn, ITYP_IntParameters, FALSE);
  HITEM l1 = Insert(locals, ITYP_NumberVar, "nL1");
  HITEM l2 = Insert(locals, ITYP_StringVar, "sL2");
  HITEM l3 = Insert(locals, ITYP_WindowVar, "hL3");
  HITEM p1 = Insert(params, ITYP_DateTimeVar, "dtP1");
  HITEM p2 = Insert(params, ITYP_RetNumberVar, "nP2");
  HITEM form = Insert(app, ITYP_FormWindow, "frmLayout");
  HITEM w1 = Insert(OutlFindChild(form, ITYP_FormVariables, FALSE), ITYP_NumberVar, "nW1");
  HITEM w2 = Insert(OutlFindChild(form, ITYP_FormVariables, FALSE), ITYP_StringVar, "sW2");
  HITEM wp1 = Insert(OutlFindChild(form, ITYP_WindowParameters, FALSE), ITYP_RetNumberVar, "nWp1");
  HITEM wp2 = Insert(OutlFindChild(form, ITYP_WindowParameters, FALSE), ITYP_NumberVar, "nWp2");
  Insert(Actions(fn), ITYP_SetStmt, "nL1 = nP2");
  ASSERT_TRUE(Compile()) << LastBox();
  struct Case { HITEM item; WORD offset, size; };
  const Case kCases[] = {{l1, 0, 13}, {l2, 13, 4}, {l3, 17, 2}, {p1, 0, 13}, {p2, 13, 13},
                         {w1, 2, 13}, {w2, 15, 4}, {wp1, 19, 13}, {wp2, 23, 13}};
  for (const Case& c : kCases) {
    EXPECT_EQ(Word(c.item, ATAG_VAROFFSET), c.offset) << OutlItemType(c.item) << " at " << c.offset;
    EXPECT_EQ(Word(c.item, ATAG_INT), c.size) << OutlItemType(c.item) << " at " << c.offset;
  }
  EXPECT_EQ(Word(locals, ATAG_VAROFFSET), 19);
  EXPECT_EQ(Word(params, ATAG_VAROFFSET), 26);
  EXPECT_EQ(Word(form, ATAG_VAROFFSET), 36);
  BYTE desc[18];
  ASSERT_TRUE(AttrGet(fn, ATAG_STRUCT, desc, 18));
  EXPECT_EQ(GetWord(desc, 14), 19);
  EXPECT_EQ(GetWord(desc, 16), 26);
}

// Functional-class objects among a window's contents take their class's data in the window's
// block; an array of them takes the 2-byte handle, with its bounds and the class's data size as
// the element size.
TEST_F(DriverTest, WindowObjectsAndObjectArraysLayout) {
  HITEM cls = ClassDef(ITYP_ClassFunction, "clsPair");
  Insert(OutlFindChild(cls, ITYP_InstanceVars, FALSE), ITYP_StringVar, "sA");
  Insert(OutlFindChild(cls, ITYP_InstanceVars, FALSE), ITYP_NumberVar, "nB");
  HITEM form = Insert(app, ITYP_FormWindow, "frmObjects");
  HITEM contents = OutlFindChild(form, ITYP_FormContents, FALSE);
  HITEM one = Insert(contents, ITYP_ClsObjFunction, "oOne");
  HITEM many = Insert(contents, ITYP_ClsObjFunction, "aMany[1:*]");
  ASSERT_TRUE(ClsSetItemClassName(one, "clsPair"));
  ASSERT_TRUE(ClsSetItemClassName(many, "clsPair"));
  HITEM after = Insert(OutlFindChild(form, ITYP_FormVariables, FALSE), ITYP_NumberVar, "nAfter");
  ASSERT_TRUE(Compile()) << LastBox();
  EXPECT_EQ(Word(one, ATAG_VAROFFSET), 2);
  EXPECT_EQ(Word(many, ATAG_VAROFFSET), 19);
  EXPECT_EQ(Word(many, ATAG_INT), 17);
  BYTE b[8];
  ASSERT_TRUE(AttrGet(many, ATAG_ARRAYBOUNDS, b, 8));
  EXPECT_EQ(GetDword(b, 0), 1u);
  EXPECT_EQ(GetDword(b, 4), (DWORD)CMP_DYNAMIC_BOUND);
  EXPECT_EQ(Word(after, ATAG_VAROFFSET), 21);
  EXPECT_EQ(Word(form, ATAG_VAROFFSET), 34);
}

// A class-based form and a class-based control get their class resolved by the compile: the
// form's class data follows its 2-byte header, the control's takes its slot, and the window
// variables come after both.
TEST_F(DriverTest, ClassBasedWindowsHoldTheirClassData) {
  HITEM formClass = ClassDef(ITYP_ClassFormWindow, "clsFrm");
  Insert(OutlFindChild(formClass, ITYP_InstanceVars, FALSE), ITYP_NumberVar, "nF");
  HITEM fieldClass = ClassDef(ITYP_ClassField, "clsFld");
  Insert(OutlFindChild(fieldClass, ITYP_InstanceVars, FALSE), ITYP_StringVar, "sD");
  HITEM form = Insert(app, ITYP_FormWindow, "frmC");
  ASSERT_TRUE(ClsSetItemClassName(form, "clsFrm"));
  OutlSetClassFlag(form, TRUE);
  HITEM field = Insert(OutlFindChild(form, ITYP_FormContents, FALSE), ITYP_Field, "dfC");
  ASSERT_TRUE(ClsSetItemClassName(field, "clsFld"));
  OutlSetClassFlag(field, TRUE);
  HITEM after = Insert(OutlFindChild(form, ITYP_FormVariables, FALSE), ITYP_NumberVar, "nAfter");
  ASSERT_TRUE(Compile()) << LastBox();
  EXPECT_EQ(ClsGetItemClass(form, FALSE), formClass);
  EXPECT_EQ(ClsGetItemClass(field, FALSE), fieldClass);
  EXPECT_EQ(Word(field, ATAG_VAROFFSET), 15);   // 2 + the form class's Number
  EXPECT_EQ(Word(after, ATAG_VAROFFSET), 19);   // then the field's String
}

TEST_F(DriverTest, ArrayBounds) {
  struct Case { const char* text; BOOL array; LONG lower, upper; };
  const Case kCases[] = {
      {"a[10]", TRUE, 0, 9},
      {"a[ 2 : 5 ]", TRUE, 2, 5},
      {"a[*]", TRUE, 0, (LONG)CMP_DYNAMIC_BOUND},
      {"a[1:*]", TRUE, 1, (LONG)CMP_DYNAMIC_BOUND},
      {"a[3] ! three", TRUE, 0, 2},
      {"a", FALSE, 0, 0},
      {"a[3] x", FALSE, 0, 0},
      {"a[*:3]", FALSE, 0, 0},
      {"a[x]", FALSE, 0, 0},
  };
  for (const Case& c : kCases) {
    LONG lo = 0, hi = 0;
    EXPECT_EQ(CmpParseArrayBounds(c.text, &lo, &hi), c.array) << c.text;
    if (c.array) {
      EXPECT_EQ(lo, c.lower) << c.text;
      EXPECT_EQ(hi, c.upper) << c.text;
    }
  }
  // In a compile: the bounds attribute and a 2-byte slot for the array's handle.
  HITEM arr = Insert(variables, ITYP_NumberVar, "nA[2:4]");
  HITEM after = Insert(variables, ITYP_NumberVar, "nB");
  ASSERT_TRUE(Compile()) << LastBox();
  BYTE b[8];
  ASSERT_TRUE(AttrGet(arr, ATAG_ARRAYBOUNDS, b, 8));
  EXPECT_EQ(GetDword(b, 0), 2u);
  EXPECT_EQ(GetDword(b, 4), 4u);
  EXPECT_EQ(Word(arr, ATAG_INT), 13);
  EXPECT_EQ(Word(after, ATAG_VAROFFSET), 4);
}

const std::string g_tooComplex = [] {
  std::string text = "nX = nX";
  for (int i = 0; i < 87; i++) text += " + nX";
  return text;
}();

TEST_F(DriverTest, StatementRulesAndTheFirstError) {
  struct Case {
    std::vector<std::pair<WORD, const char*>> body;   // a function's statements, in order
    int error;                                        // 0, or the message id
  };
  const Case kCases[] = {
      {{{ITYP_ElseStmt, ""}}, 3124},
      {{{ITYP_IfStmt, "1"}, {ITYP_ElseIfStmt, "0"}, {ITYP_ElseIfStmt, "1"}, {ITYP_ElseStmt, ""}}, 0},
      {{{ITYP_IfStmt, ""}}, 3157},
      {{{ITYP_SetStmt, ""}}, 3158},
      {{{ITYP_BreakStmt, ""}}, 3108},
      // 87 sums take 1131 bytes of temporaries: the layout of the code fails.
      {{{ITYP_SetStmt, "nX = 1"}, {ITYP_SetStmt, g_tooComplex.c_str()}}, 3019},
      {{{ITYP_SetStmt, "nX = 1"}, {ITYP_SetStmt, "nX = nMissing"}}, 3111},
  };
  static std::vector<std::pair<HITEM, int>> shown;
  CmpSetShowItemHook([](HITEM item, int position) { shown.push_back({item, position}); });
  HITEM local = 0;
  for (const Case& c : kCases) {
    shown.clear();
    CmpUncompile();
    HITEM fn = Function("fnCase");
    local = Insert(OutlFindChild(fn, ITYP_IntLocals, FALSE), ITYP_NumberVar, "nX");
    std::vector<HITEM> items;
    for (auto& s : c.body) items.push_back(Insert(Actions(fn), s.first, s.second));
    bool ok = Compile();
    EXPECT_EQ(ok, c.error == 0) << c.error << " " << LastBox();
    if (c.error) {
      // The failing item is the last one of the body, and the box names the message.
      EXPECT_EQ(CmpCurrentItem(), items.back()) << c.error;
      ASSERT_FALSE(shown.empty());
      EXPECT_EQ(shown.back().first, items.back());
      std::vector<char> text(300);
      LoadString(KrnProgramInstance(), (UINT)c.error, text.data(), 220);
      std::string head(text.data());
      head = head.substr(0, head.find('%'));
      EXPECT_NE(LastBox().find("Error...\r\n" + head), std::string::npos) << LastBox();
      EXPECT_EQ(Flags() & DOCF_COMPILED, 0);
    }
    OutlDeleteItem(fn);
  }
  // The caret goes before the offending name's end: "nX = nMissing" reports at 13.
  EXPECT_EQ(shown.back().second, 12);
  CmpSetShowItemHook(nullptr);
  (void)local;
}

TEST_F(DriverTest, BreakCaseAndOn) {
  HITEM fn = Function("fnLoops");
  Insert(OutlFindChild(fn, ITYP_IntLocals, FALSE), ITYP_NumberVar, "nX");
  HITEM loop = Insert(Actions(fn), ITYP_LoopStmt, "outer");
  HITEM loopWhile = Insert(loop, ITYP_WhileStmt, "nX < 3");
  HITEM inWhile = Insert(loopWhile, ITYP_BreakStmt, "");
  HITEM inLoop = Insert(loop, ITYP_BreakStmt, "");
  HITEM select = Insert(Actions(fn), ITYP_JumpStmt, "nX");
  HITEM caseTwo = Insert(select, ITYP_JumpCase, "2");
  HITEM form = Insert(app, ITYP_FormWindow, "frmOn");
  HITEM actions = OutlFindChild(form, ITYP_OnActions, FALSE);
  HITEM on = Insert(actions, ITYP_OnMessage, "KOM_Create");
  ASSERT_TRUE(Compile()) << LastBox();
  EXPECT_EQ(Long(inWhile), loopWhile);
  EXPECT_EQ(Long(inLoop), loop);
  EXPECT_EQ(Long(caseTwo), 2u);
  EXPECT_NE(Word(on, ATAG_INT), 0xFFFF);
  // A Case on a variable, and two On items with one message.
  CmpUncompile();
  HITEM caseVar = Insert(select, ITYP_JumpCase, "nX");
  EXPECT_FALSE(Compile());
  EXPECT_EQ(CmpCurrentItem(), caseVar);
  OutlDeleteItem(caseVar);
  HITEM again = Insert(actions, ITYP_OnMessage, "KOM_Create");
  EXPECT_FALSE(Compile());
  EXPECT_EQ(CmpCurrentItem(), again);
}

// Pushbuttons, Pictures and Option Buttons have their picture stored through the form engine's
// hook before they are compiled; its failure fails the compile at that item.
TEST_F(DriverTest, PicturesAreStoredThroughTheHook) {
  static std::vector<HITEM> asked;
  static HITEM failAt;
  asked.clear();
  failAt = 0;
  HITEM form = Insert(app, ITYP_FormWindow, "frmPics");
  HITEM contents = OutlFindChild(form, ITYP_FormContents, FALSE);
  HITEM button = Insert(contents, ITYP_PushButton, "pbGo");
  Insert(contents, ITYP_Field, "dfName");
  HITEM pict = Insert(contents, ITYP_Pict, "picLogo");
  HITEM option = Insert(contents, ITYP_OptButton, "obLeft");
  CmpSetPictureHook([](HITEM item) -> BOOL {
    asked.push_back(item);
    return item == failAt ? CmpReportError(item, 0, 3151) : TRUE;
  });
  EXPECT_TRUE(Compile()) << LastBox();
  EXPECT_EQ(asked, (std::vector<HITEM>{button, pict, option}));
  CmpUncompile();
  asked.clear();
  failAt = pict;
  EXPECT_FALSE(Compile());
  EXPECT_EQ(CmpCurrentItem(), pict);
  EXPECT_EQ(asked, (std::vector<HITEM>{button, pict}));   // the compile stops there
  CmpSetPictureHook(nullptr);
}

// With the heaps' access to the outline's compile segments, string constants are kept in the
// outline after a compile, saved with it and read back from the reopened file; a recompile
// starts from them.
TEST_F(DriverTest, StringConstantsAreSavedWithTheOutline) {
  static const HSOutlineAccess kAccess = {DocCompileSegLoad, DocCompileSegStore, DocCompileSegFree};
  static const CmpDriverHooks kHooks = {nullptr, nullptr, nullptr, nullptr, nullptr,
                                        HSResetAllHeaps, HSHeapsFromOutline, HSSaveHeapsToOutline,
                                        HSFreeOutlineHeaps, nullptr, nullptr};
  HSSetOutlineAccess(&kAccess);
  CmpSetDriverHooks(&kHooks);
  HITEM user = OutlFindChild(Section(ITYP_Constants), ITYP_UserConstants, FALSE);
  HITEM text = Insert(user, ITYP_StringVar, "sHi = 'hello, heaps'");
  HITEM fn = Function("fnS");
  Insert(variables, ITYP_StringVar, "sV");
  Insert(Actions(fn), ITYP_SetStmt, "sV = sHi");
  ASSERT_TRUE(Compile()) << LastBox();
  BYTE v[4] = {};
  ASSERT_TRUE(AttrGet(text, ATAG_STRUCT, v, 4));
  HSTRING h = GetDword(v, 0);
  int heap = HIWORD(h);
  ASSERT_LT(heap, HS_CONST_HEAPS);
  WORD seg = GetWord(DocCurRecord(), drCompileSegs + 2 * heap);
  ASSERT_NE(seg, 0);
  EXPECT_EQ(HSHeapSelector(heap), DocCompileSegLoad(heap));   // the heap is the outline's segment
  auto text_of = [](HSTRING s) {
    const char* p = HSLock(s, nullptr);
    return std::string(p ? p : "<none>");
  };
  EXPECT_EQ(text_of(h), "hello, heaps");
  HOUTLINE back = SaveAndReopen();
  ASSERT_NE(back, 0);
  ASSERT_TRUE(HSSelectOutlineHeaps());
  EXPECT_EQ(text_of(h), "hello, heaps");
  // A statement changed after reopening: the recompile keeps the constant.
  HITEM set = Find(OutlDocRoot(), ITYP_SetStmt, "sV = sHi");
  ASSERT_NE(set, 0u);
  OutlSetCompiled(set, FALSE);
  AttrSetValueText(set, ATTR_OWN, "sV = sHi", 0, FALSE);
  SetWord(DocCurRecord(), drOutlineFlags, GetWord(DocCurRecord(), drOutlineFlags) & ~DOCF_CURRENT);
  EXPECT_TRUE(Compile()) << LastBox();
  EXPECT_EQ(text_of(h), "hello, heaps");
  DocFree(back);
  DocSetCurrent(outline);
  CmpSetDriverHooks(nullptr);
  HSSetOutlineAccess(nullptr);
  HSResetAllHeaps();
}

}  // namespace
