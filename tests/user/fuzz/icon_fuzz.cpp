// Fuzz target of icon and cursor resources: the input is a group (RT_GROUP_ICON and
// RT_GROUP_CURSOR) and an image (RT_ICON and RT_CURSOR under every id the group names), put in a
// bundle of the program's own, with the image last so that reading past it leaves the block.
// LoadIcon and LoadCursor of the group, DrawIcon of both and the back ends' cursor shape must
// work or refuse without reaching outside the bytes given.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win/gdi/gdi.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/kernel/resource.h"
#include "platform/win/user/user.h"
#include "platform/win/user/usrint.h"

namespace {

struct Entry {
  WORD type, id;
  std::string name;
  const uint8_t* data;
  DWORD size;
};

// A bundle container holding the entries, their bytes in the order given.
std::vector<BYTE>* Bundle(const std::vector<Entry>& entries) {
  DWORD names = bhSize + (DWORD)entries.size() * beEntrySize;
  std::string pool = std::string("FUZZ") + '\0';
  std::vector<DWORD> nameOff;
  for (const Entry& e : entries) {
    nameOff.push_back(names + (DWORD)pool.size());
    if (!e.name.empty()) pool += e.name + '\0';
  }
  DWORD data = names + (DWORD)pool.size();
  DWORD total = data;
  for (const Entry& e : entries) total += e.size;
  auto* img = new std::vector<BYTE>(total);
  BYTE* p = img->data();
  memcpy(p, "FDXB", 4);
  SetWord(p, bhVersion, kBundleVersion);
  SetDword(p, bhCount, (DWORD)entries.size());
  SetDword(p, bhName, names);
  memcpy(p + names, pool.data(), pool.size());
  for (size_t i = 0; i < entries.size(); i++) {
    BYTE* e = p + bhSize + i * beEntrySize;
    SetWord(e, beTypeId, entries[i].type);
    SetWord(e, beNameId, entries[i].id);
    if (!entries[i].id) SetDword(e, beName, nameOff[i]);
    SetDword(e, beData, data);
    SetDword(e, beSize, entries[i].size);
    if (entries[i].size) memcpy(p + data, entries[i].data, entries[i].size);
    data += entries[i].size;
  }
  return img;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  size_t split = 2 + GetWord(data, 0) % (size - 1);
  if (split > size) split = size;
  const uint8_t* grp = data + 2;
  DWORD cbGrp = (DWORD)(split - 2);
  const uint8_t* image = data + split;
  DWORD cbImage = (DWORD)(size - split);
  std::vector<Entry> entries = {{(WORD)(uintptr_t)RT_GROUP_ICON, 0, "FUZZ", grp, cbGrp},
                                {(WORD)(uintptr_t)RT_GROUP_CURSOR, 0, "FUZZ", grp, cbGrp}};
  // Every id the group names, as an icon and as a cursor, each with the same image bytes; the
  // image goes last.
  std::vector<WORD> ids;
  for (DWORD e = grpEntries; e + grpEntrySize <= cbGrp && ids.size() < 8; e += grpEntrySize) {
    WORD id = GetWord(grp, e + grpEntryId);
    if (id && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  }
  for (WORD id : ids) entries.push_back({(WORD)(uintptr_t)RT_CURSOR, id, "", image, cbImage});
  for (WORD id : ids) entries.push_back({(WORD)(uintptr_t)RT_ICON, id, "", image, cbImage});
  std::vector<BYTE>* bundle = Bundle(entries);
  // The last entry's bytes end the block: a read past the image leaves it.
  bundle->shrink_to_fit();
  if (RcRegisterBundle(bundle->data(), (DWORD)bundle->size())) {
    HINSTANCE inst = KrnProgramInstance();
    HICON icon = LoadIcon(inst, "FUZZ");
    HCURSOR cursor = LoadCursor(inst, "FUZZ");
    HDC screen = GetDC(0);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bm = CreateCompatibleBitmap(screen, 48, 48);
    HGDIOBJ old = SelectObject(dc, bm);
    DrawIcon(dc, 4, 4, icon);
    DrawIcon(dc, -20, 30, cursor);
    int cx = 0, cy = 0;
    POINT hot;
    if (const DWORD* shape = UserGetCursorImage(cursor, &cx, &cy, &hot)) {
      volatile DWORD sum = 0;
      for (int i = 0; i < cx * cy; i++) sum = sum + shape[i];
    }
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
    ReleaseDC(0, screen);
    UsrForgetResImages();
    RcUnregisterBundle(bundle->data());
  }
  delete bundle;
  return 0;
}
