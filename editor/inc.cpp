// The include-library search path: the table of search directories that "IncludePath" fills.
// Owns the table. The settings loader and the Preferences dialog call it.
#include "editor/inc.h"

#include <cctype>
#include <string>
#include <vector>

#include "shell/msgbox.h"

namespace {
constexpr int kMaxEntries = 20;
constexpr size_t kMaxText = 324;
std::vector<std::string> g_paths = {".\\"};
}  // namespace

BOOL IncValidateIncludePath(LPCSTR path) {
  if (!path) return TRUE;
  int separators = 0;
  for (const char* p = path; *p; p++) {
    if (*p == ';') separators++;
    if (isspace((unsigned char)*p)) {
      MsgBoxId(0, 2711, MB_ICONEXCLAMATION);
      return FALSE;
    }
  }
  if (separators >= 20) {
    MsgBoxId(0, 2708, MB_ICONEXCLAMATION);
    return FALSE;
  }
  return TRUE;
}

BOOL IncSetIncludePath(LPCSTR path) {
  if (!IncValidateIncludePath(path)) return FALSE;
  g_paths.assign(1, ".\\");
  size_t used = 3;
  std::string text = path ? path : "";
  size_t start = 0;
  while (start <= text.size() && (int)g_paths.size() < kMaxEntries) {
    size_t end = text.find(';', start);
    if (end == std::string::npos) end = text.size();
    std::string e = text.substr(start, end - start);
    if (!e.empty()) {
      if (e.back() != '\\') e += '\\';
      if (used + e.size() + 1 > kMaxText) break;
      used += e.size() + 1;
      g_paths.push_back(e);
    }
    start = end + 1;
  }
  return TRUE;
}

int IncIncludePathCount() { return (int)g_paths.size(); }

LPCSTR IncIncludePathEntry(int index) {
  return index >= 0 && index < (int)g_paths.size() ? g_paths[index].c_str() : nullptr;
}
