// Atom tables: the global one (DDE, registered formats and messages) and the local one of the
// program. Owns both tables: names with use counts, indexed by atom - 0xC000. Integer atoms
// never enter a table.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/win/kernel/krnint.h"

namespace {

// Turns strings into 16-bit atoms by a linear search of a vector, and back by indexing it. The
// public calls pick a table and hand over to Add, FindName, Delete or Name, which take the one
// lock both tables share. Add and FindName let IntegerAtom screen the name first, so number names
// need no lock and no slot.
constexpr ATOM kFirstString = 0xC000;

struct AtomEntry {
  std::string name;
  int refs = 0;      // 0 = free slot
};

struct AtomTable {
  std::vector<AtomEntry> entries;
};

// Like the tables, the mutex is never destroyed, so atom calls made during static destruction
// still work.
std::mutex& AtomMutex() {
  static auto* m = new std::mutex;
  return *m;
}

AtomTable& Global() {
  static auto* t = new AtomTable;
  return *t;
}

AtomTable& Local() {
  static auto* t = new AtomTable;
  return *t;
}

// An integer atom named by MAKEINTATOM or "#digits"; 0 when the name is a string (or invalid).
bool IntegerAtom(LPCSTR s, ATOM* pAtom) {
  // Must come before s[0]: such a pointer holds a number and cannot be read.
  if (IS_INTRESOURCE(s)) {
    *pAtom = (ATOM)(uintptr_t)s;
    return true;
  }
  if (s[0] != '#')
    return false;
  unsigned v = 0;
  const char* p = s + 1;
  if (!*p)
    return false;
  for (; *p; p++) {
    // Testing v before the multiplication keeps it below 655360, so long digit strings cannot
    // wrap.
    if (*p < '0' || *p > '9' || v > 0xFFFF)
      return false;
    v = v * 10 + (unsigned)(*p - '0');
  }
  *pAtom = v <= KRN_MAXINTATOM ? (ATOM)v : 0;
  return true;
}

// The caller must hold AtomMutex. Free slots are skipped; 0 can mean "not found" because string
// atoms start at 0xC000.
ATOM Find(AtomTable& t, LPCSTR s) {
  for (size_t i = 0; i < t.entries.size(); i++)
    if (t.entries[i].refs > 0 && KrnEqualNoCase(t.entries[i].name, s))
      return (ATOM)(kFirstString + i);
  return 0;
}

ATOM Add(AtomTable& t, LPCSTR s) {
  if (!s)
    return 0;
  ATOM a;
  if (IntegerAtom(s, &a))
    return a;
  size_t len = strlen(s);
  if (len == 0 || len > 255)
    return 0;
  std::lock_guard<std::mutex> lock(AtomMutex());
  if (ATOM found = Find(t, s)) {
    t.entries[found - kFirstString].refs++;
    return found;
  }
  size_t i = 0;
  while (i < t.entries.size() && t.entries[i].refs > 0)
    i++;
  // Slot 0x3FFF gives atom 0xFFFF; one more would wrap to 0.
  if (i >= 0x4000)
    return 0;
  if (i == t.entries.size())
    t.entries.emplace_back();
  t.entries[i].name = s;
  t.entries[i].refs = 1;
  return (ATOM)(kFirstString + i);
}

ATOM FindName(AtomTable& t, LPCSTR s) {
  if (!s)
    return 0;
  ATOM a;
  if (IntegerAtom(s, &a))
    return a;
  std::lock_guard<std::mutex> lock(AtomMutex());
  return Find(t, s);
}

ATOM Delete(AtomTable& t, ATOM atom) {
  if (atom < kFirstString)
    return 0;                    // integer atoms are not counted
  std::lock_guard<std::mutex> lock(AtomMutex());
  size_t i = atom - kFirstString;
  // Failure returns the atom itself; 0 means success.
  if (i >= t.entries.size() || t.entries[i].refs <= 0)
    return atom;
  // The freed slot stays in place, since erasing it would renumber the atoms after it. Add reuses
  // it.
  if (--t.entries[i].refs == 0)
    t.entries[i].name.clear();
  return 0;
}

UINT Name(AtomTable& t, ATOM atom, LPSTR out, int cb) {
  if (!out || cb <= 0 || !atom)
    return 0;
  std::string name;
  if (atom < kFirstString) {
    name = "#" + std::to_string(atom);
  } else {
    std::lock_guard<std::mutex> lock(AtomMutex());
    size_t i = atom - kFirstString;
    if (i >= t.entries.size() || t.entries[i].refs <= 0) {
      out[0] = 0;
      return 0;
    }
    name = t.entries[i].name;
  }
  // Cuts to fit: "Hello" with cb 4 stores "Hel" and returns 3.
  size_t n = std::min(name.size(), (size_t)cb - 1);
  memcpy(out, name.data(), n);
  out[n] = 0;
  return (UINT)n;
}

}  // namespace

ATOM GlobalAddAtom(LPCSTR lpString) { return Add(Global(), lpString); }
ATOM GlobalFindAtom(LPCSTR lpString) { return FindName(Global(), lpString); }
ATOM GlobalDeleteAtom(ATOM atom) { return Delete(Global(), atom); }
UINT GlobalGetAtomName(ATOM atom, LPSTR lpBuffer, int cbBuffer) {
  return Name(Global(), atom, lpBuffer, cbBuffer);
}
// The size is ignored because the table grows on demand.
BOOL InitAtomTable(int) { return TRUE; }
ATOM AddAtom(LPCSTR lpString) { return Add(Local(), lpString); }
ATOM FindAtom(LPCSTR lpString) { return FindName(Local(), lpString); }
ATOM DeleteAtom(ATOM atom) { return Delete(Local(), atom); }
UINT GetAtomName(ATOM atom, LPSTR lpBuffer, int cbBuffer) {
  return Name(Local(), atom, lpBuffer, cbBuffer);
}
