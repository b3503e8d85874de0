// Fuzz target for reading binary application files: a sound saved outline (plain, zero-run
// packed or imploded, chosen by the input) is cut and overwritten byte by byte from the input,
// or the input is taken as the whole file when it starts with the magic. AppFileRead must refuse
// or open it without reaching outside any block; an outline that opens is walked, its resources
// copied out, and freed, and nothing stays open.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "appfile/appfile.h"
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

const std::vector<BYTE>& Base(int packing) {
  static std::vector<BYTE> bases[3];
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
    }
    DocFree(h);
    DocSetCurrent(0);
  }
  return bases[packing];
}

BOOL CopyOut(HOUTLINE doc, WORD h, WORD) {
  DWORD n = 0;
  MemFreeHeadered(ResGetData(doc, h, &n));
  return TRUE;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<BYTE> file;
  if (size >= 4 && memcmp(data, "MGDR", 4) == 0) {
    Base(0);
    file.assign(data, data + size);
  } else {
    if (size < 3) return 0;
    file = Base(data[0] % 3);
    size_t keep = ((size_t)data[1] << 8 | data[2]) * 4;
    if (keep < file.size() && (data[0] & 0x80)) file.resize(keep);
    for (size_t i = 3; i + 2 < size && !file.empty(); i += 3) {
      size_t at = ((size_t)data[i] << 8 | data[i + 1]) % file.size();
      file[at] = data[i + 2];
    }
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
  FARPTR r = AppFileRead(0, &ref, TRUE, FALSE);
  if (ref.hFile >= 0) _lclose(ref.hFile);
  if (r && r != AF_NOT_BINARY) {
    HOUTLINE doc = DocGetCurrent();
    MaiCatch([&] {
      int n = 0;
      for (HITEM h = OutlDocRoot(); h && n < 5000; h = OutlNextInTreeRaw(h), n++) GenItemValue(h);
    });
    MaiCatch([&] { ResEnum(doc, CopyOut); });
    DocFree(doc);
  }
  DocSetCurrent(0);
  for (WORD off = dtFirst; off < dtBytes; off += dtEntryBytes)
    if (DocRecordPtr(off)) __builtin_trap();   // an outline was left open
  return 0;
}
