// Helpers of the resource tests: test data files and a reader over compiled templates.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "platform/win/kernel/kernel.h"
#include "platform/win/kernel/resource.h"

inline std::vector<BYTE> RcTestReadFile(const std::string& path) {
  std::vector<BYTE> out;
  FILE* fp = std::fopen(path.c_str(), "rb");
  if (!fp) return out;
  int c;
  while ((c = std::fgetc(fp)) != EOF) out.push_back((BYTE)c);
  std::fclose(fp);
  return out;
}

inline std::vector<BYTE> RcTestData(const char* name) {
  return RcTestReadFile(std::string(FDX_TEST_DATA) + "/data/" + name);
}

// The bytes of a resource as the program sees them; empty when it is missing.
inline std::vector<BYTE> RcTestBytes(LPCSTR name, LPCSTR type) {
  DWORD cb = 0;
  const BYTE* p = RcGetResourceBytes(0, name, type, &cb);
  return p ? std::vector<BYTE>(p, p + cb) : std::vector<BYTE>();
}

// Reads a template front to back; reads past the end give zeros and set fOver.
struct RcTestReader {
  const std::vector<BYTE>& b;
  size_t pos = 0;
  bool fOver = false;
  explicit RcTestReader(const std::vector<BYTE>& bytes) : b(bytes) {}
  BYTE Byte() {
    if (pos >= b.size()) {
      fOver = true;
      return 0;
    }
    return b[pos++];
  }
  WORD Word() {
    BYTE lo = Byte();
    return (WORD)(lo | (Byte() << 8));
  }
  DWORD Dword() {
    WORD lo = Word();
    return (DWORD)lo | ((DWORD)Word() << 16);
  }
  std::string Sz() {
    std::string s;
    for (BYTE c; (c = Byte()) != 0;) s += (char)c;
    return s;
  }
  bool AtEnd() const { return pos == b.size(); }
};
