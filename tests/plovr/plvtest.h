// Shared by the report engine's tests: the sample template of data/ and text edits on it.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

inline std::string PlvTestFile(const std::string& name) {
  std::ifstream in(std::string(FDX_TEST_DATA) + "/data/" + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The text with its first `from` replaced by `to`; "" when `from` is not there.
inline std::string PlvTestEdit(const std::string& text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  if (at == std::string::npos) return "";
  std::string r = text;
  r.replace(at, from.size(), to);
  return r;
}
