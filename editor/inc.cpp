// The include-library search path: the table of search directories that "IncludePath" fills,
// and the search of a library's file along it. Owns the table. The settings loader and the
// Preferences dialog set it; the file layer searches it through the hook installed at start-up.
#include "editor/inc.h"

#include <sys/stat.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win/kernel/kernel.h"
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

namespace {

BOOL CopyOut(LPSTR out, int size, const std::string& text) {
  if (!out || size <= 0 || text.size() >= (size_t)size) return FALSE;
  memcpy(out, text.c_str(), text.size() + 1);
  return TRUE;
}
}  // namespace

BOOL IncSearchIncludePath(LPSTR out, int size, LPCSTR name) {
  if (!name) return FALSE;
  // A name that says where it is (a drive or a directory) is taken as it is.
  if (strpbrk(name, ":\\/")) return CopyOut(out, size, name);
  for (const std::string& dir : g_paths) {
    std::string candidate = dir + name;
    if (IncIsRegularFile(candidate.c_str()) && CopyOut(out, size, candidate)) return TRUE;
  }
  // Found nowhere: with no path of the user's the name stands as given.
  return g_paths.size() == 1 ? CopyOut(out, size, name) : FALSE;
}

BOOL IncIsRegularFile(LPCSTR dosName) {
  std::string host = KrnMapDosPath(dosName);
  struct stat st;
  return !host.empty() && stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
