// The whole contents of a file as bytes ("" when it cannot be read), for the suites' checks of
// what a program wrote.
#pragma once
#include <fstream>
#include <sstream>
#include <string>

inline std::string TstReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
