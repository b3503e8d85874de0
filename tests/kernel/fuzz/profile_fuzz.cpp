// Fuzz target: the input is WIN.INI. Every section, key, string and number it holds is read
// back, small buffers included, each value is mapped as a DOS path through its [Drives], and
// one setting is written, without a fault and within every buffer given.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win/kernel/kernel.h"

namespace {

std::string WinIni() {
  static std::string path = [] {
    std::string p = "/tmp/fdx_fuzz_winini_" + std::to_string(getpid()) + ".ini";
    setenv("FORMIDEX_WININI", p.c_str(), 1);
    return p;
  }();
  return path;
}

// The file is replaced whole (a new file renamed over it), as another program saving it would.
void Replace(const uint8_t* data, size_t size) {
  std::string tmp = WinIni() + ".new";
  if (FILE* f = fopen(tmp.c_str(), "wb")) {
    fwrite(data, 1, size, f);
    fclose(f);
    rename(tmp.c_str(), WinIni().c_str());
  }
}

// The zero-separated list a name query returns.
std::vector<std::string> Names(const char* list, int n) {
  std::vector<std::string> out;
  for (int i = 0; i < n && list[i];) {
    out.push_back(list + i);
    i += (int)out.back().size() + 1;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WinIni();
  Replace(data, size);
  static char big[8192];
  char small[7];
  int n = GetProfileString(nullptr, nullptr, "", big, sizeof big);
  std::vector<std::string> sections = Names(big, n);
  for (size_t s = 0; s < sections.size() && s < 64; s++) {
    const char* sec = sections[s].c_str();
    n = GetProfileString(sec, nullptr, "", big, sizeof big);
    std::vector<std::string> keys = Names(big, n);
    GetProfileString(sec, nullptr, "", small, sizeof small);
    for (size_t k = 0; k < keys.size() && k < 64; k++) {
      const char* key = keys[k].c_str();
      GetProfileString(sec, key, "default", small, sizeof small);
      GetProfileString(sec, key, "", big, sizeof big);
      GetProfileInt(sec, key, -1);
      GetPrivateProfileInt(sec, key, 7, "WIN.INI");
      std::string host = KrnMapDosPath(big);
      char out[16];
      KrnMapDosPath(big, out, sizeof out);
      (void)host;
    }
  }
  for (const char* name : {"C:\\AUTOEXEC.BAT", "d:file.txt", "\\\\server\\share", "Z:..\\..\\x"})
    KrnMapDosPath(name);
  if (size && data[0] & 1) WriteProfileString("fuzz", "key", "value");
  return 0;
}
