// Modules and external calls: the 16-bit module table, LoadLibrary through dlopen, the export
// tables of the stand-in's own modules (KERNEL here; USER and GDI register theirs), and calls
// through libffi with a signature built from declared types. The run time's external functions,
// the report and custom-control libraries, and GetProcAddress users call this.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <mutex>
#include <vector>

#include <dlfcn.h>
#include <ffi.h>
#include <link.h>

#include "platform/win/kernel/krnint.h"

namespace {

// Handles start well above the codes 2, 11 and 20 that LoadLibrary returns for a failed load, so a
// caller can tell a handle from an error.
constexpr WORD kFirstModule = 0x0040;

// Borrows the caller's array instead of copying it, so the array must stay in place for as long as
// the module is listed.
struct Table {
  const KrnExport* p;
  int n;
};

// A null dl marks a module that did not come from dlopen: its refs stay 0 and FreeLibrary never
// removes it.
struct Module {
  WORD h = 0;
  std::string name;          // upper case, no folder, no extension
  std::string path;          // host file, "" for the stand-in's own modules
  void* dl = nullptr;
  int refs = 0;
  std::vector<Table> tables;
};

// Recursive because calls nest on one thread: LoadLibrary calls FreeLibrary with the lock held,
// and a LibMain may call back into this table. The mutex is never destroyed, so it still works
// while static objects are being torn down.
std::recursive_mutex& ModuleMutex() {
  static auto* m = new std::recursive_mutex;
  return *m;
}

// Slot 0 is the program's own module, and several functions index it directly. It has no dl, so
// FreeLibrary never erases it and the slot stays valid.
std::vector<Module*>& Modules() {
  static auto* v = new std::vector<Module*>;
  return *v;
}

std::string Upper(std::string s) {
  for (char& c : s)
    c = (char)KrnUpper((BYTE)c);
  return s;
}

std::string Lower(std::string s) {
  for (char& c : s)
    c = (char)KrnLower((BYTE)c);
  return s;
}

bool EndsWithNoCase(const std::string& s, const char* tail) {
  size_t n = strlen(tail);
  return s.size() >= n && KrnEqualNoCase(s.substr(s.size() - n), tail);
}

// "C:\PATH\VANTOR20.DLL" -> "VANTOR20"; "libfoo.so" -> "FOO".
std::string ModuleName(LPCSTR lpName) {
  std::string s = lpName ? lpName : "";
  size_t cut = s.find_last_of("/\\:");
  if (cut != std::string::npos)
    s = s.substr(cut + 1);
  if (EndsWithNoCase(s, ".so")) {
    s.resize(s.size() - 3);
    // The "lib" prefix is dropped only together with ".so", and only in lower case: "libfoo.dll"
    // becomes "LIBFOO".
    if (s.compare(0, 3, "lib") == 0)
      s = s.substr(3);
  } else {
    for (const char* ext : {".dll", ".exe", ".drv"})
      if (EndsWithNoCase(s, ext)) {
        s.resize(s.size() - 4);
        break;
      }
  }
  return Upper(s);
}

std::string ProgramModuleName() {
  std::string p = KrnProgramPath();
  return ModuleName(p.empty() ? "PROGRAM" : p.c_str());
}

// The exports of KERNEL, and those of USER and KEYBOARD whose code lives in the kernel (the
// string and clock services); the USER layer adds the rest of USER through KrnRegisterExports.
const KrnExport kKernelExports[] = {
    KRN_EXPORT(GlobalAlloc, 0), KRN_EXPORT(GlobalReAlloc, 0), KRN_EXPORT(GlobalFree, 0),
    KRN_EXPORT(GlobalLock, 0), KRN_EXPORT(GlobalUnlock, 0), KRN_EXPORT(GlobalSize, 0),
    KRN_EXPORT(GlobalFlags, 0), KRN_EXPORT(GlobalHandle, 0), KRN_EXPORT(GlobalCompact, 0),
    KRN_EXPORT(GlobalDiscard, 0), KRN_EXPORT(GetFreeSpace, 0), KRN_EXPORT(LocalAlloc, 0),
    KRN_EXPORT(LocalReAlloc, 0), KRN_EXPORT(LocalFree, 0), KRN_EXPORT(LocalLock, 0),
    KRN_EXPORT(LocalUnlock, 0), KRN_EXPORT(LocalSize, 0), KRN_EXPORT(LocalFlags, 0),
    KRN_EXPORT(LocalCompact, 0), KRN_EXPORT(LocalInit, 0), KRN_EXPORT(OpenFile, 0),
    KRN_EXPORT(_lopen, 0), KRN_EXPORT(_lcreat, 0), KRN_EXPORT(_lread, 0), KRN_EXPORT(_lwrite, 0),
    KRN_EXPORT(_hread, 0), KRN_EXPORT(_hwrite, 0), KRN_EXPORT(_llseek, 0), KRN_EXPORT(_lclose, 0),
    KRN_EXPORT(GetTempFileName, 0), KRN_EXPORT(GetWindowsDirectory, 0),
    KRN_EXPORT(GetSystemDirectory, 0), KRN_EXPORT(GetProfileInt, 0),
    KRN_EXPORT(GetProfileString, 0), KRN_EXPORT(WriteProfileString, 0),
    KRN_EXPORT(GetPrivateProfileInt, 0), KRN_EXPORT(GetPrivateProfileString, 0),
    KRN_EXPORT(WritePrivateProfileString, 0), KRN_EXPORT(FatalExit, 0),
    KRN_EXPORT(FatalAppExit, 0), KRN_EXPORT(LoadLibrary, 0), KRN_EXPORT(FreeLibrary, 0),
    KRN_EXPORT(GetProcAddress, 0), KRN_EXPORT(GetModuleHandle, 0),
    KRN_EXPORT(GetModuleFileName, 0), KRN_EXPORT(GetModuleUsage, 0), KRN_EXPORT(WinExec, 0),
    KRN_EXPORT(GetVersion, 0), KRN_EXPORT(GetWinFlags, 0), KRN_EXPORT(Yield, 0),
    KRN_EXPORT(GetCurrentTask, 0), KRN_EXPORT(MakeProcInstance, 0),
    KRN_EXPORT(FreeProcInstance, 0), KRN_EXPORT(SetHandleCount, 0),
    KRN_EXPORT(GetDOSEnvironment, 0), KRN_EXPORT(SetErrorMode, 0),
    KRN_EXPORT(OutputDebugString, 0), KRN_EXPORT(GetInstanceData, 0),
    KRN_EXPORT(SetSwapAreaSize, 0), KRN_EXPORT(DebugBreak, 0), KRN_EXPORT(lstrlen, 0),
    KRN_EXPORT(lstrcpy, 0), KRN_EXPORT(lstrcpyn, 0), KRN_EXPORT(lstrcat, 0),
    KRN_EXPORT(GlobalAddAtom, 0), KRN_EXPORT(GlobalFindAtom, 0), KRN_EXPORT(GlobalDeleteAtom, 0),
    KRN_EXPORT(GlobalGetAtomName, 0), KRN_EXPORT(AddAtom, 0), KRN_EXPORT(FindAtom, 0),
    KRN_EXPORT(DeleteAtom, 0), KRN_EXPORT(GetAtomName, 0), KRN_EXPORT(InitAtomTable, 0),
};

const KrnExport kUserExports[] = {
    KRN_EXPORT(GetTickCount, 0), KRN_EXPORT(GetCurrentTime, 0), KRN_EXPORT(wsprintf, 0),
    KRN_EXPORT(wvsprintf, 0), KRN_EXPORT(lstrcmp, 0), KRN_EXPORT(lstrcmpi, 0),
    KRN_EXPORT(AnsiUpper, 0), KRN_EXPORT(AnsiLower, 0), KRN_EXPORT(AnsiUpperBuff, 0),
    KRN_EXPORT(AnsiLowerBuff, 0), KRN_EXPORT(AnsiNext, 0), KRN_EXPORT(AnsiPrev, 0),
    KRN_EXPORT(IsCharAlpha, 0), KRN_EXPORT(IsCharAlphaNumeric, 0), KRN_EXPORT(IsCharUpper, 0),
    KRN_EXPORT(IsCharLower, 0),
};

const KrnExport kKeyboardExports[] = {
    KRN_EXPORT(AnsiToOem, 0), KRN_EXPORT(OemToAnsi, 0), KRN_EXPORT(AnsiToOemBuff, 0),
    KRN_EXPORT(OemToAnsiBuff, 0),
};

// Takes the lowest unused handle, so the handle of an unloaded library is given out again. With
// the five built-in modules on 0x40 to 0x44, the first library gets 0x45. The caller must hold
// ModuleMutex.
Module* NewModule(const std::string& name) {
  auto& mods = Modules();
  WORD h = kFirstModule;
  for (;;) {
    bool taken = false;
    // The whole list is searched for each candidate, because reused handles leave it unsorted.
    for (Module* m : mods)
      taken = taken || m->h == h;
    if (!taken)
      break;
    h++;
  }
  Module* m = new Module;
  m->h = h;
  m->name = name;
  mods.push_back(m);
  return m;
}

// Creates the program's module and those of the stand-in on first use of the table.
void EnsureBuiltins() {
  static bool done = false;
  if (done)
    return;
  done = true;
  // Must come first: this puts the program in slot 0, which stands for handle 0 and for a null
  // module name.
  NewModule(ProgramModuleName());
  NewModule("KERNEL")->tables.push_back(Table{kKernelExports, (int)std::size(kKernelExports)});
  NewModule("USER")->tables.push_back(Table{kUserExports, (int)std::size(kUserExports)});
  NewModule("KEYBOARD")->tables.push_back(Table{kKeyboardExports, (int)std::size(kKeyboardExports)});
  NewModule("GDI");   // its layer registers the exports
}

// Compares exactly, so the name must already have gone through ModuleName. The pointer is good
// only while the lock is held, since FreeLibrary deletes modules.
Module* ByName(const std::string& name) {
  EnsureBuiltins();
  for (Module* m : Modules())
    if (m->name == name)
      return m;
  return nullptr;
}

// Handle 0 means the program here. A caller for which 0 must be invalid, such as FreeLibrary, has
// to test for it first.
Module* ByHandle(HINSTANCE h) {
  EnsureBuiltins();
  if (h == 0)
    return Modules()[0];
  for (Module* m : Modules())
    if (m->h == h)
      return m;
  return nullptr;
}

// The table is optional: without it a library's functions are still found by name through dlsym,
// but not by ordinal.
void AddLibraryTable(Module* m) {
  auto get = (KRNGETEXPORTSPROC)dlsym(m->dl, "FdxGetExports");
  if (!get)
    return;
  int n = 0;
  const KrnExport* p = get(&n);
  if (p && n > 0)
    m->tables.push_back(Table{p, n});
}

// Empty parts are skipped: "/a::/b" gives "/a" and "/b", and an empty list gives nothing.
std::vector<std::string> SplitPath(const std::string& list) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i <= list.size()) {
    size_t j = list.find(':', i);
    if (j == std::string::npos)
      j = list.size();
    if (j > i)
      out.push_back(list.substr(i, j - i));
    i = j + 1;
  }
  return out;
}

// Returns null for an unknown type code, which KrnCallExternal uses to refuse the call before
// anything runs.
ffi_type* FfiType(BYTE t) {
  switch (t) {
    case KRNT_VOID: return &ffi_type_void;
    case KRNT_I8: return &ffi_type_sint8;
    case KRNT_U8: return &ffi_type_uint8;
    case KRNT_I16: return &ffi_type_sint16;
    case KRNT_U16: return &ffi_type_uint16;
    case KRNT_I32: return &ffi_type_sint32;
    case KRNT_U32: return &ffi_type_uint32;
    case KRNT_I64: return &ffi_type_sint64;
    case KRNT_U64: return &ffi_type_uint64;
    case KRNT_PTR: return &ffi_type_pointer;
    case KRNT_FLOAT: return &ffi_type_float;
    case KRNT_DOUBLE: return &ffi_type_double;
  }
  return nullptr;
}

}  // namespace

// Adds a table to a module, creating the module if the name is new; a null name means the program.
// Tables add up and are searched in the order they were registered, so the earlier one wins when
// two export the same name.
HMODULE KrnRegisterExports(LPCSTR lpModuleName, const KrnExport* pTable, int nEntries) {
  if (!pTable || nEntries <= 0)
    return 0;
  std::lock_guard<std::recursive_mutex> lock(ModuleMutex());
  EnsureBuiltins();
  Module* m = lpModuleName ? ByName(ModuleName(lpModuleName)) : Modules()[0];
  if (!m) {
    std::string name = ModuleName(lpModuleName);
    if (name.empty())
      return 0;
    m = NewModule(name);
  }
  // Tables are told apart by address, so registering one again changes nothing and returns the
  // same handle.
  for (const Table& t : m->tables)
    if (t.p == pTable)
      return m->h;
  m->tables.push_back(Table{pTable, nEntries});
  return m->h;
}

// The folder and extension given by the caller are dropped: "C:\APP\VANTOR20.DLL" is looked up as
// VANTOR20 and, if not yet listed, searched for as libvantor20.so. Returns the handle, or 2 when
// nothing was found, 11 when a file was there but would not load, and 20 when LibMain refused.
HINSTANCE LoadLibrary(LPCSTR lpLibFileName) {
  std::lock_guard<std::recursive_mutex> lock(ModuleMutex());
  std::string name = ModuleName(lpLibFileName);
  if (name.empty())
    return 2;
  if (Module* m = ByName(name)) {
    // Only libraries from dlopen are counted; the program and the built-in modules just return
    // their handle.
    if (m->dl)
      m->refs++;
    return m->h;
  }
  std::string file = "lib" + Lower(name) + ".so";
  // The bare name comes first and leaves the search to the dynamic linker; then the program's
  // folder, then the folders of the environment list, in order.
  std::vector<std::string> candidates = {file, KrnProgramDir() + "/" + file};
  for (const std::string& dir : SplitPath(KrnEnvOr("FORMIDEX_LIBPATH", "")))
    candidates.push_back(dir + "/" + file);
  bool fExists = false;
  for (const std::string& c : candidates) {
    if (c.find('/') != std::string::npos && !KrnFileExists(c))
      continue;
    // RTLD_NOW makes a missing symbol fail here instead of at a later call, and RTLD_LOCAL keeps
    // one library's symbols from satisfying another's references.
    void* dl = dlopen(c.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!dl) {
      // A candidate with a slash has passed the file test above, so its failure means a file that
      // exists but cannot be loaded. A failed bare name proves nothing and leaves the answer at 2.
      fExists = fExists || c.find('/') != std::string::npos;
      continue;
    }
    // Listed before LibMain runs, so that the handle LibMain receives already works in calls back
    // into this table.
    Module* m = NewModule(name);
    m->dl = dl;
    m->refs = 1;
    struct link_map* lm = nullptr;
    // Asks the linker for the path it really opened, since a bare candidate carries no folder.
    m->path = (dlinfo(dl, RTLD_DI_LINKMAP, &lm) == 0 && lm && lm->l_name) ? lm->l_name : c;
    AddLibraryTable(m);
    // A library's LibMain runs once per load into this module table; a FALSE answer fails the load.
    using LibMainProc = BOOL (*)(HINSTANCE);
    if (auto init = (LibMainProc)dlsym(dl, "LibMain"); init && !init(m->h)) {
      // With refs at 1 this unloads the library and removes its entry. The search ends here; later
      // candidates are not tried.
      FreeLibrary(m->h);
      return 20;
    }
    return m->h;
  }
  return fExists ? 11 : 2;
}

// Handle 0 is refused, because ByHandle would take it for the program.
BOOL FreeLibrary(HINSTANCE hLib) {
  std::lock_guard<std::recursive_mutex> lock(ModuleMutex());
  Module* m = hLib ? ByHandle(hLib) : nullptr;
  if (!m)
    return FALSE;
  // The test of dl comes first, so built-in modules answer TRUE with their count untouched. A
  // library loaded twice goes from 2 to 1 on the first call and is unloaded on the second.
  if (!m->dl || --m->refs > 0)
    return TRUE;
  // From here on, function pointers that GetProcAddress returned from this library must not be
  // called.
  dlclose(m->dl);
  auto& mods = Modules();
  // The module is listed once, so the element that i++ passes over after the erase cannot be a
  // second match.
  for (size_t i = 0; i < mods.size(); i++)
    if (mods[i] == m)
      mods.erase(mods.begin() + (long)i);
  delete m;
  return TRUE;
}

// Registered tables are searched before the library's own symbols, so a table entry hides a symbol
// of the same name. The result does not hold the library; it lasts only until the last
// FreeLibrary.
FARPROC GetProcAddress(HINSTANCE hModule, LPCSTR lpProcName) {
  std::lock_guard<std::recursive_mutex> lock(ModuleMutex());
  Module* m = ByHandle(hModule);
  if (!m || !lpProcName)
    return nullptr;
  if (IS_INTRESOURCE(lpProcName)) {
    // Ordinals are looked up in the tables only, and ordinal 0 matches no entry.
    WORD ord = (WORD)(uintptr_t)lpProcName;
    for (const Table& t : m->tables)
      for (int i = 0; ord && i < t.n; i++)
        if (t.p[i].wOrdinal == ord)
          return t.p[i].pfn;
    return nullptr;
  }
  for (const Table& t : m->tables)
    for (int i = 0; i < t.n; i++)
      if (t.p[i].pszName && KrnEqualNoCase(t.p[i].pszName, lpProcName))
        return t.p[i].pfn;
  // Exported names are matched without regard to case, as Win16 does: the symbol as given,
  // then in upper and in lower case.
  if (m->dl)
    for (const std::string& name : {std::string(lpProcName), Upper(lpProcName), Lower(lpProcName)})
      if (void* sym = dlsym(m->dl, name.c_str()))
        return (FARPROC)sym;
  return nullptr;
}

// Only looks the module up: it loads nothing and leaves the usage count alone.
HMODULE GetModuleHandle(LPCSTR lpModuleName) {
  std::lock_guard<std::recursive_mutex> lock(ModuleMutex());
  if (!lpModuleName)
    return ByHandle(0)->h;
  Module* m = ByName(ModuleName(lpModuleName));
  return m ? m->h : 0;
}

int GetModuleUsage(HINSTANCE hModule) {
  std::lock_guard<std::recursive_mutex> lock(ModuleMutex());
  Module* m = ByHandle(hModule);
  // Modules without a dl report 1 while they are listed; an unknown handle reports 0.
  return m ? (m->dl ? m->refs : 1) : 0;
}

HINSTANCE KrnProgramInstance() {
  std::lock_guard<std::recursive_mutex> lock(ModuleMutex());
  return ByHandle(0)->h;
}

// Returns the length without the NUL. A path that does not fit is cut: with cbFileName 8 at most 7
// characters are copied and 7 is returned.
int GetModuleFileName(HINSTANCE hModule, LPSTR lpFileName, int cbFileName) {
  std::lock_guard<std::recursive_mutex> lock(ModuleMutex());
  Module* m = ByHandle(hModule);
  if (!m || !lpFileName || cbFileName <= 0)
    return 0;
  std::string path = m->path;
  if (m == Modules()[0]) {
    path = KrnProgramPath();
  } else if (path.empty()) {
    char dir[1024];
    UINT n = GetSystemDirectory(dir, sizeof dir);
    // Built-in modules have no file, so a name such as KERNEL.EXE in the system folder is made up,
    // or the bare name if the folder could not be fetched.
    path = (n && n < sizeof dir ? std::string(dir) + "/" : std::string()) + m->name + ".EXE";
  }
  path = KrnHostToAnsiPath(path);
  int n = (int)std::min(path.size(), (size_t)cbFileName - 1);
  memcpy(lpFileName, path.data(), (size_t)n);
  lpFileName[n] = 0;
  return n;
}

// Returns FALSE, with pRet untouched, if the signature is refused; TRUE means only that the call
// was made. The module lock is not taken, so the caller must keep the library loaded until the
// function returns.
BOOL KrnCallExternal(FARPROC pfn, BYTE bRetType, const BYTE* pArgTypes, int nArgs,
                     const KrnFfiValue* pArgs, KrnFfiValue* pRet) {
  constexpr int kMaxArgs = 64;
  if (!pfn || nArgs < 0 || nArgs > kMaxArgs || (nArgs && (!pArgTypes || !pArgs)))
    return FALSE;
  ffi_type* types[kMaxArgs];
  void* values[kMaxArgs];
  // libffi reads each argument through a pointer at its declared width, so each value is first
  // stored in a member of exactly that type. The slots must stay in place until ffi_call returns.
  union Slot {
    int8_t i8; uint8_t u8; int16_t i16; uint16_t u16; int32_t i32; uint32_t u32;
    int64_t i64; uint64_t u64; void* p; float f; double d;
  } slots[kMaxArgs];
  for (int i = 0; i < nArgs; i++) {
    types[i] = FfiType(pArgTypes[i]);
    // Void is valid only as a return type.
    if (!types[i] || pArgTypes[i] == KRNT_VOID)
      return FALSE;
    Slot& s = slots[i];
    const KrnFfiValue& v = pArgs[i];
    switch (pArgTypes[i]) {
      case KRNT_I8: s.i8 = (int8_t)v.l; break;
      case KRNT_U8: s.u8 = (uint8_t)v.l; break;
      case KRNT_I16: s.i16 = (int16_t)v.l; break;
      // Wider values are cut to the declared type: 0x12345 is passed as 0x2345.
      case KRNT_U16: s.u16 = (uint16_t)v.l; break;
      case KRNT_I32: s.i32 = (int32_t)v.l; break;
      case KRNT_U32: s.u32 = (uint32_t)v.l; break;
      case KRNT_I64: s.i64 = v.l; break;
      case KRNT_U64: s.u64 = v.ul; break;
      case KRNT_PTR: s.p = v.p; break;
      case KRNT_FLOAT: s.f = v.f; break;
      case KRNT_DOUBLE: s.d = v.d; break;
    }
    values[i] = &s;
  }
  ffi_type* rtype = FfiType(bRetType);
  if (!rtype)
    return FALSE;
  ffi_cif cif;
  if (ffi_prep_cif(&cif, FFI_DEFAULT_ABI, (unsigned)nArgs, rtype, types) != FFI_OK)
    return FALSE;
  // libffi widens integer results smaller than ffi_arg to a full ffi_arg, so the buffer must hold
  // at least that much and small results are read through a or sa.
  union {
    ffi_arg a;
    ffi_sarg sa;
    int64_t i64;
    uint64_t u64;
    void* p;
    float f;
    double d;
  } r;
  r.u64 = 0;
  ffi_call(&cif, (void (*)())pfn, &r, nArgs ? values : nullptr);
  if (!pRet)
    return TRUE;
  KrnFfiValue out;
  // Gives a void function a defined result of 0.
  out.ul = 0;
  switch (bRetType) {
    case KRNT_VOID: break;
    // Narrowing first and then widening into l sets the sign: a low byte of 0xFF gives -1 here and
    // 255 in the U8 case.
    case KRNT_I8: out.l = (int8_t)r.sa; break;
    case KRNT_U8: out.l = (uint8_t)r.a; break;
    case KRNT_I16: out.l = (int16_t)r.sa; break;
    case KRNT_U16: out.l = (uint16_t)r.a; break;
    case KRNT_I32: out.l = (int32_t)r.sa; break;
    case KRNT_U32: out.l = (uint32_t)r.a; break;
    case KRNT_I64: out.l = r.i64; break;
    case KRNT_U64: out.ul = r.u64; break;
    case KRNT_PTR: out.p = r.p; break;
    case KRNT_FLOAT: out.f = r.f; break;
    case KRNT_DOUBLE: out.d = r.d; break;
  }
  *pRet = out;
  return TRUE;
}
