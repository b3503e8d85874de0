// Fuzz target for reading run-only files and executables: a sound run-only file of a generated
// outline (plain, zero-run packed or imploded; at the start of the file or behind 5120 bytes of
// a stub, chosen by the input) is cut and overwritten byte by byte from the input. The stub's
// search must find only whole headers at block starts, and AppFileRead at the offset must
// refuse or open the file without reaching outside any block; an outline that opens is walked,
// its list of automatic windows read, and freed, and nothing stays open.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "appfile/appfile.h"
#include "appfile/runonly.h"
#include "apps/kickoff/kickfind.h"
#include "outline/doc.h"
#include "outline/itype.h"
#include "outline/segcompress.h"
#include "outline/tree.h"
#include "shell/lowmem.h"
#include "shell/msgbox.h"
#include "shell/recovery.h"
#include "../gen_outline.h"

namespace {

int Answer(HWND, LPCSTR, LPCSTR, UINT) { return IDOK; }
void Quiet(HWND, WORD) {}

std::string TempPath() {
  static std::string p = "/tmp/fdx_fuzz_runonly_" + std::to_string(getpid()) + ".run";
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

constexpr DWORD kLead = 5120;

// Six sound files: three packings, each at 0 and behind kLead bytes.
const std::vector<BYTE>& Base(int which) {
  static std::vector<BYTE> bases[6];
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
    for (int i = 0; i < 6; i++) {
      AppFileSetCompressSegments(i % 3);
      OFSTRUCT of;
      HFILE f = OpenFile(TempPath().c_str(), &of, OF_CREATE | OF_WRITE);
      std::vector<BYTE> stub(i >= 3 ? kLead : 0, 0x4D);   // a stub full of 'M's
      if (!stub.empty()) _lwrite(f, stub.data(), (UINT)stub.size());
      AppFileWriteRunOnly(f, i % 2, FALSE, nullptr);
      bases[i] = ReadFile(TempPath());
    }
    DocFree(h);
    DocSetCurrent(0);
  }
  return bases[which];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  int which = data[0] % 6;
  std::vector<BYTE> file = Base(which);
  size_t keep = ((size_t)data[1] << 8 | data[2]) * 4;
  if (keep < file.size() && (data[0] & 0x80)) file.resize(keep);
  for (size_t i = 3; i + 2 < size && !file.empty(); i += 3) {
    size_t at = ((size_t)data[i] << 8 | data[i + 1]) % file.size();
    file[at] = data[i + 2];
  }
  // The stub's search: a whole header at a block start in its range, or nothing.
  if (file.size() > KICK_SEARCH_FROM) {
    size_t got = file.size() - KICK_SEARCH_FROM;
    if (got > KICK_SEARCH_BYTES) got = KICK_SEARCH_BYTES;
    long at = KickFindInBlock(file.data() + KICK_SEARCH_FROM, got);
    if (at && (at % KICK_STEP || at < KICK_SEARCH_FROM || memcmp(file.data() + at, "MGDR", 4) ||
               memcmp(file.data() + at + 10, "RUNO", 4)))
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
  AppFileSetBaseOffset(which >= 3 ? (LONG)kLead : 0);
  FARPTR r = AppFileRead(0, &ref, TRUE, FALSE);
  if (ref.hFile >= 0) _lclose(ref.hFile);
  if (r && r != AF_NOT_BINARY) {
    HOUTLINE doc = DocGetCurrent();
    MaiCatch([&] {
      int n = 0;
      for (HITEM h = OutlDocRoot(); h && n < 5000; h = OutlNextInTreeRaw(h), n++) GenItemValue(h);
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
