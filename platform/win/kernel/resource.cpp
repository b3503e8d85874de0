// Resources: the registry of the resource bundles linked into the program and the Win16 calls
// over it (FindResource, SizeofResource, LoadResource, LockResource, FreeResource, LoadString).
// Owns the bundle list and its index by type and name; the images themselves are the read-only
// arrays that fdxrc generated. An HRSRC is the number of a directory entry, counted over all
// bundles from 1. Called by the generated bundles (registration), the system and the
// window-system stand-in (templates through RcGetResourceBytes).
#include "platform/win/kernel/resource.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/win/kernel/kernel.h"

namespace {

struct RcEntryRec {
  const BYTE* lpData;
  DWORD cbData;
};

struct RcBundleRec {
  const BYTE* lpImage;
  bool fLibrary;
  std::string name;
  std::map<std::string, WORD> index;  // "type\nname" -> HRSRC
  size_t firstEntry = 0;              // its directory entries from here on
};

struct RcRegistry {
  std::vector<RcBundleRec> bundles;   // in registration order
  std::vector<RcEntryRec> entries;    // HRSRC - 1
  std::vector<size_t> order;          // bundles in lookup order
};

// Built on first use, so that bundles registering from static initialisers find it ready.
RcRegistry& RcReg() {
  static RcRegistry reg;
  return reg;
}

std::string RcUpperAscii(const char* s, size_t n) {
  std::string r(s, n);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
  return r;
}

std::string RcOrdinalKey(DWORD n) { return "#" + std::to_string(n); }

// The key of a name or type given by a caller: "#n" for numbers (MAKEINTRESOURCE(n) or the
// string "#n"), the upper-case string otherwise; empty when it names nothing.
std::string RcKeyOf(LPCSTR p) {
  if (IS_INTRESOURCE(p)) {
    WORD n = (WORD)(uintptr_t)p;
    return n ? RcOrdinalKey(n) : std::string();
  }
  size_t len = std::strlen(p);
  if (len == 0) return std::string();
  if (p[0] == '#' && len > 1 && len <= 6 && std::strspn(p + 1, "0123456789") == len - 1) {
    unsigned long n = std::strtoul(p + 1, nullptr, 10);
    return n >= 1 && n <= 0xFFFF ? RcOrdinalKey(n) : std::string();
  }
  return RcUpperAscii(p, len);
}

// A zero-terminated string inside the image; false when it runs past the end.
bool RcImageString(const BYTE* img, DWORD cb, DWORD off, std::string& out) {
  if (off >= cb) return false;
  const void* nul = std::memchr(img + off, 0, cb - off);
  if (!nul) return false;
  size_t n = (const BYTE*)nul - (img + off);
  if (n == 0) return false;
  out = RcUpperAscii((const char*)img + off, n);
  return true;
}

// The key of one side (type or name) of a directory entry.
bool RcEntryKey(const BYTE* img, DWORD cb, const BYTE* e, WORD idOff, WORD nameOff, std::string& key) {
  WORD id = GetWord(e, idOff);
  if (id) {
    key = RcOrdinalKey(id);
    return true;
  }
  return RcImageString(img, cb, GetDword(e, nameOff), key);
}

void RcSortBundles(RcRegistry& reg) {
  reg.order.resize(reg.bundles.size());
  for (size_t i = 0; i < reg.order.size(); i++) reg.order[i] = i;
  std::stable_sort(reg.order.begin(), reg.order.end(), [&](size_t a, size_t b) {
    const RcBundleRec& x = reg.bundles[a];
    const RcBundleRec& y = reg.bundles[b];
    if (x.fLibrary != y.fLibrary) return !x.fLibrary;
    return x.name < y.name;
  });
}

const RcEntryRec* RcEntryOf(HRSRC h) {
  RcRegistry& reg = RcReg();
  if (h == 0 || h > reg.entries.size()) return nullptr;
  return &reg.entries[h - 1];
}

HRSRC RcFind(LPCSTR lpName, LPCSTR lpType) {
  if (!lpType) return 0;
  std::string type = RcKeyOf(lpType);
  std::string name = RcKeyOf(lpName);
  if (type.empty() || name.empty()) return 0;
  std::string key = type + "\n" + name;
  RcRegistry& reg = RcReg();
  for (size_t b : reg.order) {
    auto it = reg.bundles[b].index.find(key);
    if (it != reg.bundles[b].index.end()) return it->second;
  }
  return 0;
}

}  // namespace

BOOL RcUnregisterBundle(const BYTE* img) {
  RcRegistry& reg = RcReg();
  if (!img || reg.bundles.empty() || reg.bundles.back().lpImage != img) return FALSE;
  reg.entries.resize(reg.bundles.back().firstEntry);
  reg.bundles.pop_back();
  RcSortBundles(reg);
  return TRUE;
}

BOOL RcRegisterBundle(const BYTE* img, DWORD cb) {
  RcRegistry& reg = RcReg();
  if (!img) return FALSE;
  for (const RcBundleRec& b : reg.bundles)
    if (b.lpImage == img) return TRUE;
  if (cb < bhSize || std::memcmp(img, "FDXB", 4) != 0 || GetWord(img, bhVersion) != kBundleVersion)
    return FALSE;
  DWORD count = GetDword(img, bhCount);
  if ((uint64_t)bhSize + (uint64_t)count * beEntrySize > cb) return FALSE;
  if (reg.entries.size() + count > 0xFFFF) return FALSE;
  RcBundleRec rec;
  rec.lpImage = img;
  rec.firstEntry = reg.entries.size();
  rec.fLibrary = (GetWord(img, bhFlags) & bhfLibrary) != 0;
  if (!RcImageString(img, cb, GetDword(img, bhName), rec.name)) return FALSE;
  std::vector<RcEntryRec> entries;
  for (DWORD i = 0; i < count; i++) {
    const BYTE* e = img + bhSize + i * beEntrySize;
    std::string type, name;
    DWORD off = GetDword(e, beData), size = GetDword(e, beSize);
    if (!RcEntryKey(img, cb, e, beTypeId, beTypeName, type) || !RcEntryKey(img, cb, e, beNameId, beName, name) ||
        off > cb || size > cb - off)
      return FALSE;
    WORD h = (WORD)(reg.entries.size() + entries.size() + 1);
    rec.index.emplace(type + "\n" + name, h);  // the first of two equal entries wins
    entries.push_back(RcEntryRec{img + off, size});
  }
  reg.entries.insert(reg.entries.end(), entries.begin(), entries.end());
  reg.bundles.push_back(rec);
  RcSortBundles(reg);
  return TRUE;
}

HRSRC FindResource(HINSTANCE, LPCSTR lpName, LPCSTR lpType) { return RcFind(lpName, lpType); }

DWORD SizeofResource(HINSTANCE, HRSRC hResInfo) {
  const RcEntryRec* e = RcEntryOf(hResInfo);
  return e ? e->cbData : 0;
}

HGLOBAL LoadResource(HINSTANCE, HRSRC hResInfo) {
  const RcEntryRec* e = RcEntryOf(hResInfo);
  if (!e) return 0;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, e->cbData ? e->cbData : 1);
  if (!h) return 0;
  void* p = GlobalLock(h);
  if (!p) {
    GlobalFree(h);
    return 0;
  }
  if (e->cbData) std::memcpy(p, e->lpData, e->cbData);
  GlobalUnlock(h);
  return h;
}

// The bytes go into an anonymous in-memory file, so that the handle reads like the program file
// read at the resource's offset.
int AccessResource(HINSTANCE, HRSRC hResInfo) {
  const RcEntryRec* e = RcEntryOf(hResInfo);
  if (!e) return HFILE_ERROR;
  int fd = memfd_create("fdx-resource", MFD_CLOEXEC);
  if (fd < 0) return HFILE_ERROR;
  DWORD done = 0;
  while (done < e->cbData) {
    ssize_t n = write(fd, e->lpData + done, e->cbData - done);
    if (n <= 0) {
      close(fd);
      return HFILE_ERROR;
    }
    done += (DWORD)n;
  }
  if (lseek(fd, 0, SEEK_SET) != 0) {
    close(fd);
    return HFILE_ERROR;
  }
  return fd;
}

void* LockResource(HGLOBAL hResData) { return hResData ? GlobalLock(hResData) : nullptr; }

BOOL UnlockResource(HGLOBAL hResData) { return hResData ? GlobalUnlock(hResData) : FALSE; }

BOOL FreeResource(HGLOBAL hResData) {
  if (!hResData) return TRUE;
  return GlobalFree(hResData) != 0;
}

const BYTE* RcGetResourceInfoBytes(HRSRC hResInfo, DWORD* pcbSize) {
  const RcEntryRec* e = RcEntryOf(hResInfo);
  if (pcbSize) *pcbSize = e ? e->cbData : 0;
  return e ? e->lpData : nullptr;
}

const BYTE* RcGetResourceBytes(HINSTANCE, LPCSTR lpName, LPCSTR lpType, DWORD* pcbSize) {
  return RcGetResourceInfoBytes(RcFind(lpName, lpType), pcbSize);
}

// The string at index i of a string block, or false when it is empty or the block is damaged.
static bool RcBlockString(const RcEntryRec& e, UINT i, const BYTE*& text, DWORD& len) {
  DWORD off = 0;
  for (UINT k = 0; k < i; k++) {
    if (off >= e.cbData) return false;
    off += 1 + e.lpData[off];
  }
  if (off >= e.cbData) return false;
  len = e.lpData[off];
  if (len == 0 || len > e.cbData - off - 1) return false;
  text = e.lpData + off + 1;
  return true;
}

// Strings are looked up one by one: a string the program's bundle lacks comes from the next
// bundle that has it, even when the program has other strings of the same block.
int LoadString(HINSTANCE, UINT uID, LPSTR lpBuffer, int cbBuffer) {
  if (!lpBuffer || cbBuffer <= 0) return 0;
  lpBuffer[0] = 0;
  if (uID > 0xFFFF) return 0;
  std::string key = RcOrdinalKey(6) + "\n" + RcOrdinalKey((uID >> 4) + 1);
  RcRegistry& reg = RcReg();
  for (size_t b : reg.order) {
    auto it = reg.bundles[b].index.find(key);
    if (it == reg.bundles[b].index.end()) continue;
    const BYTE* text;
    DWORD len;
    if (!RcBlockString(reg.entries[it->second - 1], uID & 15, text, len)) continue;
    DWORD n = std::min<DWORD>(len, (DWORD)cbBuffer - 1);
    std::memcpy(lpBuffer, text, n);
    lpBuffer[n] = 0;
    return (int)n;
  }
  return 0;
}
