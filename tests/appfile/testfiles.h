// Small file helpers of the file-layer tests: whole-file reads and writes, folder listings.
#pragma once

#include <dirent.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/win/wintypes.h"

inline std::vector<BYTE> ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<BYTE>(std::istreambuf_iterator<char>(f), {});
}
// Writes the first n bytes (all when n is -1).
inline void WriteAll(const std::string& path, const std::vector<BYTE>& bytes, size_t n = (size_t)-1) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write((const char*)bytes.data(), (std::streamsize)(n == (size_t)-1 ? bytes.size() : n));
}
inline std::vector<std::string> DirEntries(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') names.push_back(e->d_name);
    closedir(d);
  }
  return names;
}
