// The wildcard match of the tools library's text helpers.
#include "platform/vantor/text.h"

#include <cctype>

namespace {
bool SameLetter(char a, char b) {
  return std::tolower((unsigned char)a) == std::tolower((unsigned char)b);
}
}  // namespace

BOOL TxtWildcardMatch(LPCSTR pattern, LPCSTR text) {
  if (!pattern || !text) return FALSE;
  // Greedy with one back-track point: the last "*" seen and where the text stood after it, so
  // the work stays linear in the lengths for each star instead of exponential.
  LPCSTR star = nullptr, resume = nullptr;
  while (*text) {
    if (*pattern == '*') {
      star = ++pattern;
      resume = text;
    } else if (*pattern == '?' || (*pattern && SameLetter(*pattern, *text))) {
      pattern++;
      text++;
    } else if (star) {
      pattern = star;
      text = ++resume;
    } else {
      return FALSE;
    }
  }
  while (*pattern == '*') pattern++;
  return *pattern == 0;
}
