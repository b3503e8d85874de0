// The shared pieces of the text outline fixtures.
#include "tests/textoutline/textoutline_fixture.h"

#include <cstring>
#include "tests/filetext.h"

// Replaces the message box, the resource store and the memory error box with in-process fakes, so
// that outline tests run without dialogs or real resources. SetUp empties the box log and the
// resource table, then installs the fakes and keeps the previous handlers; TearDown frees the
// outlines that NewApp and Read recorded and puts those handlers back. The log and the table are
// static and outlive a test, so a test must script answers or add resources after SetUp.
BoxLog& Boxes() {
  static BoxLog log;
  return log;
}

namespace {

// Answers come off the front of the script, one per box; once it is empty, each box gets IDOK.
int ScriptedBox(HWND, UINT id, const char* text, UINT) {
  BoxLog& b = Boxes();
  b.ids.push_back((WORD)id);
  b.texts.push_back(text ? text : "");
  if (b.script.empty()) return IDOK;
  int answer = b.script.front();
  b.script.erase(b.script.begin());
  return answer;
}

void QuietMem(HWND, WORD) {}

// SetUp does not reset this, so handle numbers depend on the tests run before.
WORD g_nextHandle = 1;

BOOL GetInfo(WORD h, WORD* type, LONG* value, BOOL* named) {
  auto it = FakeResources().find(h);
  if (it == FakeResources().end()) return FALSE;
  *type = it->second.type;
  *value = it->second.value;
  *named = it->second.named;
  return TRUE;
}
BYTE* GetStored(WORD h, DWORD* length) {
  auto it = FakeResources().find(h);
  if (it == FakeResources().end() || it->second.image.empty()) return nullptr;
  *length = (DWORD)it->second.image.size();
  // The caller owns this copy and gives it back through FreeCopy, which matches the new[].
  BYTE* copy = new BYTE[*length];
  memcpy(copy, it->second.image.data(), *length);
  return copy;
}
void FreeCopy(BYTE* p) { delete[] p; }
WORD Add(WORD type) {
  WORD h = g_nextHandle++;
  FakeResources()[h].type = type;
  return h;
}
BOOL SetLong(WORD h, LONG v) {
  // operator[] adds an entry for an unknown handle, so this succeeds where GetInfo would fail.
  FakeResources()[h].value = v;
  return TRUE;
}
BOOL SetStored(WORD h, const BYTE* image, DWORD length) {
  FakeResources()[h].image.assign(image, image + length);
  return TRUE;
}
BOOL SetData(WORD h, const BYTE* data, DWORD length) {
  FakeResources()[h].image = StoredImage(std::vector<BYTE>(data, data + length));
  return TRUE;
}
void Release(WORD h) { FakeResources().erase(h); }

const AppTextResourceOps kFakeOps = {GetInfo, GetStored, FreeCopy, Add, SetLong, SetStored, SetData, Release};

}  // namespace

std::map<WORD, FakeEntry>& FakeResources() {
  static std::map<WORD, FakeEntry> table;
  return table;
}
const AppTextResourceOps* FakeResourceOps() { return &kFakeOps; }

std::vector<BYTE> StoredImage(const std::vector<BYTE>& data) {
  // Three data bytes give a 21-byte image: the length 3 at offsets 0 and 4, zeros from 8 to 17,
  // data from 18. Empty data still gives 18 bytes, so GetStored returns an image.
  std::vector<BYTE> image(18 + data.size(), 0);
  SetDword(image.data(), 0, (DWORD)data.size());
  SetDword(image.data(), 4, (DWORD)data.size());
  for (size_t i = 0; i < data.size(); i++) image[18 + i] = data[i];
  return image;
}

void TextOutline::SetUp() {
  Boxes() = BoxLog{};
  FakeResources().clear();
  prevBox = AppTextSetErrorBox(ScriptedBox);
  prevOps = AppTextSetResourceOps(FakeResourceOps());
  prevMemBox = MemSetErrorBoxHandler(QuietMem);
  ASSERT_TRUE(ItypLoad());
  AttrSetDesignCharSize({8, 16});
}

void TextOutline::TearDown() {
  // Outlines are freed while the fakes are still installed.
  for (HOUTLINE h : outlines) DocFree(h);
  AppTextSetErrorBox(prevBox);
  AppTextSetResourceOps(prevOps);
  MemSetErrorBoxHandler(prevMemBox);
}

HITEM TextOutline::NewApp(const char* name) {
  HOUTLINE h = DocNew(0, TRUE, FALSE);
  // EXPECT rather than ASSERT, which cannot be used in a function that returns a value.
  EXPECT_NE(h, 0);
  outlines.push_back(h);
  DocSetCurrent(h);
  HITEM app = OutlInsertItem(OutlDocRoot(), 0, ITYP_Application, nullptr, TRUE, TRUE, FALSE);
  EXPECT_NE(app, 0u);
  if (app && name) {
    EXPECT_TRUE(AttrSetValueText(app, ATTR_OWN, name, 0, FALSE));
  }
  return app;
}

HITEM TextOutline::Insert(HITEM parent, WORD type, const char* value) {
  // Each item goes after the last child, so call order becomes child order.
  HITEM item = OutlInsertItem(parent, OutlGetLastChildRaw(parent), type, nullptr, TRUE, TRUE, FALSE);
  EXPECT_NE(item, 0u) << "type " << type;
  if (item && value) {
    EXPECT_TRUE(AttrSetValueText(item, ATTR_OWN, value, 0, FALSE)) << value;
  }
  return item;
}

HOUTLINE TextOutline::Read(const std::string& text, BOOL file, WORD* flags) {
  HOUTLINE h = AppTextParseBuffer(text.data(), text.size(), file, flags);
  if (h) outlines.push_back(h);
  return h;
}

std::string TextOutline::RoundTrip(const std::string& text, BOOL indented) {
  if (!Read(text)) return "<not read>";
  return Write(indented);
}
