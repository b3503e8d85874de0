// Custom-control libraries: the library list ({module, outline} entries) and the class
// registry ({module, class name} entries), both in the movable global blocks the layer's
// start-up makes ({word capacity, word count} headers), grown ten entries at a time.
#include "fed/custctl.h"

#include <cstring>
#include <strings.h>

#include "fed/wob.h"
#include "fed/wspec.h"
#include "outline/attr.h"
#include "outline/doc.h"
#include "outline/itype.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/kernel/resource.h"
#include "platform/win/user/user.h"
#include "shell/msgbox.h"

namespace {

enum : UINT {
  kIdsUnresolvedClass = 2074, kIdsUndefinedClass = 2075, kIdsCannotRegister = 2076, kIdsCannotLoad = 2077,
};
// Both lists start with a capacity word at offset 0 and a count word at offset 2. A library entry
// is two words, module then outline; a class entry is the module word followed by a fixed-width
// name field with room for its terminator.
constexpr DWORD kHeader = 4, kDllEntry = 4, kClassEntry = 2 + kCustClassNameMax + 1, kGrowBy = 10;
const char kPlaceholderClass[] = "Fdx:DefaultCustControl";

// Holds the block locked for its own lifetime, so keep the scope short and end it before calling
// anything that may grow the same list. With a null handle or a failed lock, p is null and Count()
// is 0, so loops simply do not run.
struct List {
  HGLOBAL h;
  DWORD entry;
  BYTE* p = nullptr;
  List(HGLOBAL block, DWORD size) : h(block), entry(size) { p = h ? (BYTE*)GlobalLock(h) : nullptr; }
  ~List() {
    if (p) GlobalUnlock(h);
  }
  WORD Count() const { return p ? GetWord(p, 2) : 0; }
  BYTE* At(int i) const { return p + kHeader + (DWORD)i * entry; }
  // Room for one more entry; FALSE (the list as it was) when the block cannot grow.
  BOOL Reserve() {
    if (!p) return FALSE;
    WORD capacity = GetWord(p, 0), count = Count();
    if ((DWORD)count < capacity && kHeader + (DWORD)(count + 1) * entry <= GlobalSize(h)) return TRUE;
    // The block is unlocked so that it can move while growing. Pointers taken from At() before
    // this call are stale afterwards.
    GlobalUnlock(h);
    p = nullptr;
    DWORD size = kHeader + (DWORD)(count + kGrowBy) * entry;
    BOOL grown = GlobalReAlloc(h, size, GMEM_MOVEABLE | GMEM_ZEROINIT) != 0;
    // Lock again even when growth failed: the old block still exists, and the destructor needs a
    // lock to match its unlock.
    p = (BYTE*)GlobalLock(h);
    if (!p || !grown) return FALSE;
    // Capacity comes from the size actually granted, which may be rounded up. Ten library entries
    // grow to 4 + 20 * 4 = 84 bytes; if 96 are granted, the capacity is 23.
    SetWord(p, 0, (WORD)((GlobalSize(h) - kHeader) / entry));
    return TRUE;
  }
  void Remove(int i) {
    WORD count = Count();
    // Later entries slide down one place, so their indexes drop by one. Removing the last entry
    // moves zero bytes.
    memmove(At(i), At(i + 1), (count - i - 1) * entry);
    SetWord(p, 2, (WORD)(count - 1));
  }
};

List Dlls() { return List(WobCustDllList(), kDllEntry); }
List Classes() { return List(WobCustClassList(), kClassEntry); }

int FindDll(HINSTANCE module, HOUTLINE outline) {
  List l = Dlls();
  for (int i = 0; i < l.Count(); i++)
    if (GetWord(l.At(i), 0) == (WORD)module && GetWord(l.At(i), 2) == outline) return i;
  return -1;
}

BOOL ModuleHasOtherOutlines(HINSTANCE module, int except) {
  List l = Dlls();
  for (int i = 0; i < l.Count(); i++)
    if (i != except && GetWord(l.At(i), 0) == (WORD)module) return TRUE;
  return FALSE;
}

}  // namespace

HINSTANCE WobCustLoadDll(LPCSTR fileName) {
  HINSTANCE module = LoadLibrary(fileName);
  // Values below 32 are load errors, passed back as they are; callers test against the same limit.
  if ((UINT)module < 32) return module;
  HOUTLINE outline = DocGetCurrent();
  if (FindDll(module, outline) >= 0) {
    FreeLibrary(module);   // each outline holds one reference per library
    return module;
  }
  List l = Dlls();
  if (!l.Reserve()) {
    FreeLibrary(module);
    return 0;
  }
  WORD count = l.Count();
  SetWord(l.At(count), 0, (WORD)module);
  SetWord(l.At(count), 2, outline);
  // The count is raised last, once both words of the entry are filled in.
  SetWord(l.p, 2, (WORD)(count + 1));
  return module;
}

int WobCustFindDll(HINSTANCE module) { return FindDll(module, DocGetCurrent()); }

int WobCustFindClass(HINSTANCE module, LPCSTR className) {
  List l = Classes();
  for (int i = 0; i < l.Count(); i++)
    if (GetWord(l.At(i), 0) == (WORD)module && !strcasecmp((const char*)l.At(i) + 2, className)) return i;
  return -1;
}

BOOL WobCustRegisterClass(HINSTANCE module, LPCSTR className) {
  // The length limit keeps the later strcpy inside the entry's name field.
  if (!className || !*className || strlen(className) > kCustClassNameMax) return FALSE;
  if (WobCustFindClass(module, className) >= 0) return TRUE;
  List l = Classes();
  // Room is secured before registering, so a class is not registered with Windows and then left
  // out of the list for want of memory.
  if (!l.Reserve()) return FALSE;
  char name[kCustClassNameMax + 40];
  WobCustomClassName(name, (WORD)module, className);
  if (!FedRegisterCustomClass(name, module, className)) return FALSE;
  WORD count = l.Count();
  SetWord(l.At(count), 0, (WORD)module);
  strcpy((char*)l.At(count) + 2, className);
  SetWord(l.p, 2, (WORD)(count + 1));
  return TRUE;
}

void WobCustUnregisterModule(HINSTANCE module, BOOL fUnregister) {
  List l = Classes();
  // Runs from the end because Remove shifts the entries above i, which have already been visited.
  for (int i = l.Count() - 1; i >= 0; i--) {
    if (GetWord(l.At(i), 0) != (WORD)module) continue;
    if (fUnregister) {
      char name[kCustClassNameMax + 40];
      // Rebuilds the name from the same module and stored class name used at registration.
      WobCustomClassName(name, (WORD)module, (const char*)l.At(i) + 2);
      UnregisterClass(name, FedInstance());
    }
    l.Remove(i);
  }
}

// Drops one library entry per pass until none names this outline. If outlines A and B share a
// library, releasing A keeps its classes because B's entry is found; releasing B then unregisters
// them.
void WobCustReleaseOutline(HOUTLINE outline) {
  for (;;) {
    int index = -1;
    HINSTANCE module = 0;
    {
      List l = Dlls();
      for (int i = 0; i < l.Count() && index < 0; i++)
        if (GetWord(l.At(i), 2) == outline) {
          index = i;
          module = (HINSTANCE)GetWord(l.At(i), 0);
        }
    }
    if (index < 0) return;
    // A library's classes stay while another outline holds it; the last reference takes them
    // with it, before the library (their base procedures) goes.
    if (!ModuleHasOtherOutlines(module, index)) WobCustUnregisterModule(module, TRUE);
    FreeLibrary(module);
    List l = Dlls();
    // The index is still valid here, since unregistering classes changes only the class list.
    l.Remove(index);
  }
}

BOOL WobCustIsPlaceholder(HWND hwnd) {
  // Starts empty so that a failed GetClassName compares as not a placeholder.
  char name[40] = "";
  GetClassName(hwnd, name, sizeof name);
  return !strcmp(name, kPlaceholderClass);
}

void WobCustShowPlaceholderCaption(HWND hwnd) {
  char cls[kCustClassNameMax + 1] = "", format[80] = "", text[kCustClassNameMax + 80];
  if (HITEM item = WobWindowItem(hwnd)) AttrGetChildText(item, ITYP_MSWinClass, cls, sizeof cls);
  if (cls[0]) {
    // Without the string resource, the caption is the class name in angle brackets.
    if (!LoadString(KrnProgramInstance(), kIdsUnresolvedClass, format, sizeof format)) strcpy(format, "<%s>");
    snprintf(text, sizeof text, format, cls);
  } else if (!LoadString(KrnProgramInstance(), kIdsUndefinedClass, text, sizeof text)) {
    text[0] = 0;
  }
  SetWindowText(hwnd, text);
}

void WobCustSetCaption(HWND hwnd, LPCSTR text) {
  if (WobCustIsPlaceholder(hwnd)) WobCustShowPlaceholderCaption(hwnd);
  else SetWindowText(hwnd, text);
}

BOOL FedLoadCustomControl(HOUTLINE outline, HITEM item, BOOL fReport) {
  // The class buffer has one byte more than the longest valid name and its terminator need, so an
  // overlong name can still be seen as too long and refused.
  char dll[256] = "", cls[kCustClassNameMax + 2] = "";
  AttrGetChildText(item, ITYP_DLLName, dll, sizeof dll);
  if (!dll[0]) return TRUE;
  // WobCustLoadDll files the library under the current outline, so the item's own outline must be
  // current during the call.
  HOUTLINE before = DocSetCurrent(outline);
  HINSTANCE module = WobCustLoadDll(dll);
  DocSetCurrent(before);
  if ((UINT)module < 32) {
    if (fReport) MsgBoxId(0, kIdsCannotLoad, MB_OK | MB_ICONEXCLAMATION, (const char*)dll);
    return FALSE;
  }
  AttrGetChildText(item, ITYP_MSWinClass, cls, sizeof cls);
  if (!cls[0]) return TRUE;
  if (!WobCustRegisterClass(module, cls)) {
    if (fReport) MsgBoxId(0, kIdsCannotRegister, MB_OK | MB_ICONEXCLAMATION, (const char*)cls);
    return FALSE;
  }
  return TRUE;
}

void FedCustomClassOf(HOUTLINE outline, HITEM item, char* buffer) {
  char dll[256] = "", cls[kCustClassNameMax + 2] = "";
  AttrGetChildText(item, ITYP_DLLName, dll, sizeof dll);
  AttrGetChildText(item, ITYP_MSWinClass, cls, sizeof cls);
  // The placeholder goes in first, so every failure below leaves a usable class name. No buffer
  // size is passed; the caller must supply enough room for either name.
  strcpy(buffer, kPlaceholderClass);
  if (!dll[0] || !cls[0]) return;
  HOUTLINE before = DocSetCurrent(outline);
  HINSTANCE module = WobCustLoadDll(dll);
  DocSetCurrent(before);
  if ((UINT)module >= 32 && WobCustRegisterClass(module, cls)) WobCustomClassName(buffer, (WORD)module, cls);
}
