// Fuzz target for reading binary application files: a sound saved outline (plain, zero-run
// packed or imploded; editable or run-only; at the start of the file or behind 5120 bytes of a
// stub; chosen by the input's first byte) is cut and overwritten byte by byte from the input,
// or the input is taken as the whole file when it starts with the magic. The launcher stub's
// search must find only whole run-only headers at block starts, and AppFileRead at the
// application's offset must refuse or open the file without reaching outside any block; an
// outline that opens is walked, its resources copied out and its list of automatically created
// windows read, and freed, and nothing stays open.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "appfile/appfile.h"
#include "appfile/runonly.h"
#include "apps/kickoff/kickfind.h"
#include "outline/segcompress.h"
#include "outline/doc.h"
#include "outline/itype.h"
#include "outline/restable.h"
#include "outline/tree.h"
#include "shell/lowmem.h"
#include "shell/msgbox.h"
#include "shell/recovery.h"
#include "../gen_outline.h"

namespace {

int Answer(HWND, LPCSTR, LPCSTR, UINT) { return IDOK; }
void Quiet(HWND, WORD) {}

std::string TempPath() {
  static std::string p = "/tmp/fdx_fuzz_appread_" + std::to_string(getpid()) + ".app";
  return p;
}

std::vector<BYTE> ReadFile(const std::string& p) {
  std::vector<BYTE> v;
  if (FILE* f = fopen(p.c_str(), "rb")) {
    BYTE buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) v.insert(v.end(), buf, buf + n);
    fclose(f);
  }
  return v;
}

constexpr DWORD kLead = 5120;   // the stub's part of an executable
enum : BYTE { kRunOnly = 0x40, kBehindStub = 0x20 };

// Twelve sound files: three packings, editable or run-only, each at 0 and behind kLead bytes.
const std::vector<BYTE>& Base(int packing, BYTE form) {
  static std::vector<BYTE> bases[12];
  static bool built = false;
  if (!built) {
    built = true;
    MsgSetBoxProc(Answer);
    MemSetErrorBoxHandler(Quiet);
    ItypLoad();
    HOUTLINE h = DocNew(0, TRUE, FALSE);
    DocSetCurrent(h);
    GenOptions o;
    o.windows = 2;
    o.buttonsPerWindow = 3;
    o.remarksPerButton = 1;
    o.resourceSizes = {200, 1500};
    GenOutline(o);
    for (int i = 0; i < 3; i++) {
      AppFileSetCompressSegments(i);
      AppFileSaveFile(TempPath().c_str(), FALSE);
      bases[i] = ReadFile(TempPath());
      bases[i + 3] = std::vector<BYTE>(kLead, 'M');   // a stub full of 'M's
      bases[i + 3].insert(bases[i + 3].end(), bases[i].begin(), bases[i].end());
      for (int behind = 0; behind < 2; behind++) {
        OFSTRUCT of;
        HFILE f = OpenFile(TempPath().c_str(), &of, OF_CREATE | OF_WRITE);
        std::vector<BYTE> stub(behind ? kLead : 0, 'M');
        if (!stub.empty()) _lwrite(f, stub.data(), (UINT)stub.size());
        AppFileWriteRunOnly(f, i % 2, FALSE, nullptr);
        bases[6 + 3 * behind + i] = ReadFile(TempPath());
      }
    }
    DocFree(h);
    DocSetCurrent(0);
  }
  return bases[((form & kRunOnly) ? 6 : 0) + ((form & kBehindStub) ? 3 : 0) + packing];
}

BOOL CopyOut(HOUTLINE doc, WORD h, WORD) {
  DWORD n = 0;
  MemFreeHeadered(ResGetData(doc, h, &n));
  return TRUE;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<BYTE> file;
  LONG base = 0;
  if (size >= 4 && memcmp(data, "MGDR", 4) == 0) {
    Base(0, 0);
    file.assign(data, data + size);
  } else {
    if (size < 3) return 0;
    file = Base(data[0] % 3, data[0]);
    if (data[0] & kBehindStub) base = (LONG)kLead;
    size_t keep = ((size_t)data[1] << 8 | data[2]) * 4;
    if (keep < file.size() && (data[0] & 0x80)) file.resize(keep);
    for (size_t i = 3; i + 2 < size && !file.empty(); i += 3) {
      size_t at = ((size_t)data[i] << 8 | data[i + 1]) % file.size();
      file[at] = data[i + 2];
    }
  }
  // The stub's search: a whole run-only header at a block start in its range, or nothing.
  if (file.size() > KICK_SEARCH_FROM) {
    size_t got = file.size() - KICK_SEARCH_FROM;
    if (got > KICK_SEARCH_BYTES) got = KICK_SEARCH_BYTES;
    long at = KickFindInBlock(file.data() + KICK_SEARCH_FROM, got);
    if (at && (at % KICK_STEP || memcmp(file.data() + at, "MGDR", 4) || memcmp(file.data() + at + 10, "RUNO", 4)))
      __builtin_trap();
  }
  if (FILE* f = fopen(TempPath().c_str(), "wb")) {
    fwrite(file.data(), 1, file.size(), f);
    fclose(f);
  }
  AppFileRef ref;
  AppFileRefInit(&ref);
  HFILE hf = OpenFile(TempPath().c_str(), &ref.of, OF_READ);
  if (hf == HFILE_ERROR) return 0;
  ref.hFile = (SHORT)hf;
  AppFileSetBaseOffset(base);
  FARPTR r = AppFileRead(0, &ref, TRUE, FALSE);
  if (ref.hFile >= 0) _lclose(ref.hFile);
  if (r && r != AF_NOT_BINARY) {
    HOUTLINE doc = DocGetCurrent();
    MaiCatch([&] {
      int n = 0;
      for (HITEM h = OutlDocRoot(); h && n < 5000; h = OutlNextInTreeRaw(h), n++) GenItemValue(h);
    });
    MaiCatch([&] { ResEnum(doc, CopyOut); });
    MaiCatch([&] {
      DWORD pos = 0;
      for (int k = 0; k < 100 && AppFileNextAutoWindow(&pos); k++) {
      }
    });
    DocFree(doc);
  }
  AppFileSetBaseOffset(0);
  DocSetCurrent(0);
  for (WORD off = dtFirst; off < dtBytes; off += dtEntryBytes)
    if (DocRecordPtr(off)) __builtin_trap();   // an outline was left open
  return 0;
}
