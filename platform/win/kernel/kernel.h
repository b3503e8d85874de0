// KERNEL of the Windows 3.x stand-in: global and local memory with selectors and far pointers,
// DOS-style files and directories, profile strings, Catch/Throw recovery points, modules and
// external calls, the clock and program launch, and the Windows-1252 string services.
// Every layer above (gdi, user, the maker's libraries, the system itself) calls these; the
// implementation is split by area: global.cpp, local.cpp, file.cpp, dosdir.cpp, host.cpp,
// profile.cpp, catch.cpp, module.cpp, task.cpp, atom.cpp, string.cpp, format.cpp, codepage.cpp
// (krnint.h is their private header).
#pragma once

#include <cstdarg>
#include <functional>
#include <string>
#include <vector>

#include "platform/win/wintypes.h"

// ---------------------------------------------------------------------------------------------
// Far pointers: selector in the high word, offset in the low word.

constexpr WORD SELECTOROF(FARPTR fp) { return (WORD)(fp >> 16); }
constexpr WORD OFFSETOF(FARPTR fp) { return (WORD)(fp & 0xFFFF); }
constexpr FARPTR MAKELP(WORD sel, WORD off) { return ((FARPTR)sel << 16) | off; }

// Step between the consecutive selectors of a block over 64 KB.
constexpr WORD KRN_AHINCR = 8;

// The native address of a far pointer into a global block; NULL when the selector is not in use,
// the block is discarded or the offset lies past the block's end.
void* FarToNative(FARPTR fp);
// The far pointer of a native address inside a global block (an address up to and including the
// block's end); 0 for an address outside every block. In a block over 64 KB an offset past 64 KB
// maps to the next selector (KRN_AHINCR apart).
FARPTR NativeToFar(const void* p);
// Huge-pointer arithmetic: fp moved by lDelta bytes, carrying into the selector.
FARPTR KrnFarAdd(FARPTR fp, LONG lDelta);

// ---------------------------------------------------------------------------------------------
// Global memory. Handles are 16-bit; each block also has a base selector (the handle and the
// base selector start out equal). GlobalLock returns a native pointer; the far form is
// MAKELP(KrnGlobalSelector(h), 0).

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_NOCOMPACT = 0x0010;
constexpr UINT GMEM_NODISCARD = 0x0020;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GMEM_MODIFY = 0x0080;
constexpr UINT GMEM_DISCARDABLE = 0x0100;
constexpr UINT GMEM_NOT_BANKED = 0x1000;
constexpr UINT GMEM_LOWER = GMEM_NOT_BANKED;
constexpr UINT GMEM_SHARE = 0x2000;
constexpr UINT GMEM_DDESHARE = 0x2000;
constexpr UINT GMEM_NOTIFY = 0x4000;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;
// GlobalFlags results: the lock count in the low byte, plus these bits.
constexpr UINT GMEM_DISCARDED = 0x4000;
constexpr UINT GMEM_LOCKCOUNT = 0x00FF;
constexpr UINT GMEM_INVALID_HANDLE = 0x8000;

HGLOBAL GlobalAlloc(UINT fuAlloc, DWORD cbAlloc);
// Resizes (cb != 0), discards (cb == 0 with GMEM_MOVEABLE, as GlobalDiscard),
// re-creates a discarded block, or changes the discardable flag (GMEM_MODIFY). A locked block
// moves only when GMEM_MOVEABLE is given; far pointers stay valid across a move, native
// pointers from an earlier GlobalLock do not. Returns the handle (unchanged) or 0.
HGLOBAL GlobalReAlloc(HGLOBAL h, DWORD cb, UINT fuAlloc);
HGLOBAL GlobalFree(HGLOBAL h);          // 0 on success, h on failure
void* GlobalLock(HGLOBAL h);             // NULL for a bad or discarded handle
BOOL GlobalUnlock(HGLOBAL h);            // TRUE while the block stays locked
DWORD GlobalSize(HGLOBAL h);             // 0 for a bad or discarded handle
UINT GlobalFlags(HGLOBAL h);             // GMEM_DISCARDABLE | GMEM_DISCARDED | lock count
DWORD GlobalHandle(WORD wSel);           // MAKELONG(handle, selector), 0 when not in use
DWORD GlobalCompact(DWORD dwMinFree);    // dwMinFree > 0 discards unlocked discardable blocks
HGLOBAL GlobalDiscard(HGLOBAL h);        // any unlocked moveable block; h on success, else 0
void GlobalFix(HGLOBAL h);               // counts as a lock
void GlobalUnfix(HGLOBAL h);
HGLOBAL GlobalLRUNewest(HGLOBAL h);      // moves h to the end discarded last
HGLOBAL GlobalLRUOldest(HGLOBAL h);      // moves h to the end discarded first
DWORD GetFreeSpace(UINT fuFlags);

WORD KrnGlobalSelector(HGLOBAL h);       // base selector of a block, 0 for a bad handle
HGLOBAL KrnSelectorToHandle(WORD wSel);  // any selector of a block (huge ones too), 0 if none
// Test hook: the next n global or local allocations (GlobalAlloc, growing GlobalReAlloc,
// LocalAlloc, growing LocalReAlloc) fail, so that low-memory paths can be exercised. 0 resets.
void KrnFailAllocations(int n);

// ---------------------------------------------------------------------------------------------
// Local heaps: a byte-level heap inside a global segment (at most 64 KB), addressed by 16-bit
// offsets only, so that a heap image copied or saved and loaded elsewhere keeps working.
// The Local* calls work on the current local heap (KrnSetLocalHeap).

constexpr UINT LMEM_FIXED = 0x0000;
constexpr UINT LMEM_MOVEABLE = 0x0002;
constexpr UINT LMEM_NOCOMPACT = 0x0010;
constexpr UINT LMEM_NODISCARD = 0x0020;
constexpr UINT LMEM_ZEROINIT = 0x0040;
constexpr UINT LMEM_MODIFY = 0x0080;
constexpr UINT LMEM_DISCARDABLE = 0x0F00;
constexpr UINT LHND = LMEM_MOVEABLE | LMEM_ZEROINIT;
constexpr UINT LPTR = LMEM_FIXED | LMEM_ZEROINIT;
constexpr UINT NONZEROLHND = LMEM_MOVEABLE;
constexpr UINT NONZEROLPTR = LMEM_FIXED;
// LocalFlags results.
constexpr UINT LMEM_DISCARDED = 0x4000;
constexpr UINT LMEM_LOCKCOUNT = 0x00FF;
constexpr UINT LMEM_INVALID_HANDLE = 0x8000;

// Builds an empty heap in the segment wSeg (a block's base selector) between offsets uStart and uEnd
// (inclusive); the first 16 bytes of the segment are reserved and the segment grows when uEnd
// lies beyond it. The heap grows its segment up to 64 KB when an allocation does not fit.
BOOL LocalInit(WORD wSeg, UINT uStart, UINT uEnd);
HLOCAL LocalAlloc(UINT fuFlags, UINT cb);   // LMEM_MOVEABLE with cb 0: a discarded handle
// LocalAlloc that also gives the new block's offset in the segment (0 for a discarded handle).
HLOCAL KrnLocalAllocAt(UINT fuFlags, UINT cb, WORD* pwOffset);
// KrnLocalAllocAt and LocalFree in the heap of segment wSel (not 0), whichever heap is current:
// one call where a heap scope would take three.
HLOCAL KrnLocalAllocIn(WORD wSel, UINT fuFlags, UINT cb, WORD* pwOffset);
HLOCAL KrnLocalFreeIn(WORD wSel, HLOCAL h);
// Frees the moveable handle hOld of the heap of segment wSel and allocates cb bytes there, in one
// call (as KrnLocalFreeIn, then KrnLocalAllocIn). An unlocked block of exactly the size the new
// one needs is taken again in place, cleared, with its handle: the result may be hOld. 0 when
// the allocation fails (hOld is freed all the same).
HLOCAL KrnLocalReplaceIn(WORD wSel, HLOCAL hOld, UINT fuFlags, UINT cb, WORD* pwOffset);
// KrnLocalReplaceIn's in-place case without opening the heap, for LMEM_MOVEABLE | LMEM_ZEROINIT:
// base is the native base of the heap's segment and wOffset the data offset of hOld found there,
// with no block of the heap moved, discarded or freed since (its KrnLocalMoves count and the
// memory generation both stood). When hOld still has its block at wOffset, unlocked, and the block
// fits cb bytes exactly, it is taken again as KrnLocalReplaceIn takes it (flags cleared, data
// zeroed) and the result is TRUE. FALSE with nothing changed otherwise, and while an allocation
// failure is pending: KrnLocalReplaceIn decides then.
BOOL KrnLocalTakeAgain(BYTE* base, HLOCAL hOld, WORD wOffset, UINT cb);
// Resizes in place when it can. Otherwise a moveable block moves (when locked, only with
// LMEM_MOVEABLE) and keeps its handle; a fixed block moves only with LMEM_MOVEABLE and then
// returns its new handle (its new offset). cb 0 with LMEM_MOVEABLE discards an unlocked
// moveable block; LMEM_MODIFY changes LMEM_DISCARDABLE. 0 on failure (the block is unchanged).
HLOCAL LocalReAlloc(HLOCAL h, UINT cb, UINT fuFlags);
HLOCAL LocalFree(HLOCAL h);              // 0 on success, h on failure
void* LocalLock(HLOCAL h);               // native address, NULL for bad or discarded
BOOL LocalUnlock(HLOCAL h);              // TRUE while still locked
UINT LocalSize(HLOCAL h);
UINT LocalFlags(HLOCAL h);
HLOCAL LocalHandle(const void* pMem);    // the handle of a block from its native address
UINT LocalCompact(UINT uMinFree);        // largest free block after compaction

// Switches the current local heap to the one in segment wSel (0 = the program's default heap,
// created at first use) and returns the previous selection (0 when it was the default).
WORD KrnSetLocalHeap(WORD wSel);
WORD KrnGetLocalHeap();                  // current selection, 0 = default heap
WORD KrnDefaultHeapSelector();           // selector of the default heap (creates it)
// Offset of a block inside the current heap's segment (what LocalLock points at), 0 if bad.
WORD KrnLocalOffset(HLOCAL h);

struct KrnLocalHeapScope {               // switches the current local heap for one scope
  WORD wPrev;
  explicit KrnLocalHeapScope(WORD wSel) : wPrev(KrnSetLocalHeap(wSel)) {}
  ~KrnLocalHeapScope() { KrnSetLocalHeap(wPrev); }
  KrnLocalHeapScope(const KrnLocalHeapScope&) = delete;
  KrnLocalHeapScope& operator=(const KrnLocalHeapScope&) = delete;
};

struct KRNHEAPINFO {
  UINT cbHeap;        // bytes between the first and the last block (headers included)
  UINT cbFree;        // bytes in free blocks (headers excluded)
  UINT cbLargest;     // largest free block (header excluded)
  UINT nUsed;         // blocks in use (fixed and moveable, not the handle tables)
  UINT nHandles;      // moveable handles in use (discarded ones included)
};
BOOL KrnLocalHeapInfo(WORD wSel, KRNHEAPINFO* pInfo);   // wSel 0 = current heap
// Test hook: FALSE makes every search for a free handle entry or block walk from the start of
// its heap, as if no hint were kept, and KrnLocalTakeAgain decline every block, so that its
// callers take the longer way (the results are the same either way); TRUE, the default, starts
// where the heap's kept hints allow.
void KrnUseLocalHints(BOOL fUse);

// ---------------------------------------------------------------------------------------------
// Files. HFILE values are host file descriptors; names may be DOS style (see KrnMapDosPath).

constexpr HFILE HFILE_ERROR = -1;

constexpr UINT OF_READ = 0x0000;
constexpr UINT OF_WRITE = 0x0001;
constexpr UINT OF_READWRITE = 0x0002;
constexpr UINT OF_SHARE_COMPAT = 0x0000;
constexpr UINT OF_SHARE_EXCLUSIVE = 0x0010;
constexpr UINT OF_SHARE_DENY_WRITE = 0x0020;
constexpr UINT OF_SHARE_DENY_READ = 0x0030;
constexpr UINT OF_SHARE_DENY_NONE = 0x0040;
constexpr UINT OF_PARSE = 0x0100;
constexpr UINT OF_DELETE = 0x0200;
constexpr UINT OF_VERIFY = 0x0400;
constexpr UINT OF_CANCEL = 0x0800;
constexpr UINT OF_CREATE = 0x1000;
constexpr UINT OF_PROMPT = 0x2000;
constexpr UINT OF_EXIST = 0x4000;
constexpr UINT OF_REOPEN = 0x8000;

// _lcreat attributes and _llseek origins (SEEK_END of the C library serves as the third).
constexpr int ATTR_NORMAL = 0;
constexpr int ATTR_READONLY = 1;
constexpr int SEEK_BEGIN = 0;
constexpr int SEEK_CURRENT = 1;

// DOS error codes left in OFSTRUCT.nErrCode.
constexpr WORD DOSERR_FILE_NOT_FOUND = 2;
constexpr WORD DOSERR_PATH_NOT_FOUND = 3;
constexpr WORD DOSERR_TOO_MANY_FILES = 4;
constexpr WORD DOSERR_ACCESS_DENIED = 5;
constexpr WORD DOSERR_INVALID_ACCESS = 12;
constexpr WORD DOSERR_SHARING_VIOLATION = 32;
constexpr WORD DOSERR_FILE_EXISTS = 80;
constexpr WORD DOSERR_BAD_PATHNAME = 161;

constexpr size_t OFS_MAXPATHNAME = 128;
// 136 bytes, laid out as in Win16 (natural alignment gives the exact offsets 0, 1, 2, 4, 8).
// szPathName holds the full host path that was opened, as the system's text (Windows-1252 when
// the host name converts), which OF_REOPEN opens again; reserved holds the file's DOS date and
// time for OF_VERIFY. A path of 128 bytes or more fails with DOSERR_PATH_NOT_FOUND.
struct OFSTRUCT {
  BYTE cBytes;
  BYTE fFixedDisk;
  WORD nErrCode;
  BYTE reserved[4];
  char szPathName[OFS_MAXPATHNAME];
};
static_assert(sizeof(OFSTRUCT) == 136 && offsetof(OFSTRUCT, nErrCode) == 2 &&
                  offsetof(OFSTRUCT, reserved) == 4 && offsetof(OFSTRUCT, szPathName) == 8,
              "OFSTRUCT keeps the Win16 layout");
typedef OFSTRUCT* LPOFSTRUCT;

// Opens, creates, tests, deletes or parses a file. Returns the file handle (OF_EXIST: the
// handle it used, already closed; OF_DELETE: 1; OF_PARSE: 0) or HFILE_ERROR with
// lpOf->nErrCode set.
HFILE OpenFile(LPCSTR lpFileName, OFSTRUCT* lpOf, UINT fuMode);
HFILE _lopen(LPCSTR lpPathName, int iReadWrite);
HFILE _lcreat(LPCSTR lpPathName, int iAttribute);
UINT _lread(HFILE hf, void* lpBuffer, UINT cb);          // bytes read, (UINT)HFILE_ERROR
UINT _lwrite(HFILE hf, const void* lpBuffer, UINT cb);   // cb == 0 truncates at the position
LONG _hread(HFILE hf, void* lpBuffer, LONG cb);
LONG _hwrite(HFILE hf, const void* lpBuffer, LONG cb);
LONG _llseek(HFILE hf, LONG lOffset, int iOrigin);       // new position or HFILE_ERROR
HFILE _lclose(HFILE hf);                                 // 0 or HFILE_ERROR

// Makes a temporary file name in $TMPDIR (else /tmp): "<dir>/~PRE<hex>.TMP". With TF_FORCEDRIVE
// in cDriveLetter the folder is the one that drive maps to in [Drives], else the current folder
// (so that the file can be renamed over a file there). With uUnique 0 the number is chosen and
// the file is created empty; otherwise the name is only built. lpTempFile must hold 144 bytes.
// Returns the number used, 0 on failure.
constexpr BYTE TF_FORCEDRIVE = 0x80;
UINT GetTempFileName(BYTE cDriveLetter, LPCSTR lpPrefixString, UINT uUnique, LPSTR lpTempFile);
// Our Windows and system folders, under the configuration folder; created on demand.
// Return the length copied, or the size needed when cb is too small, 0 on failure.
UINT GetWindowsDirectory(LPSTR lpBuffer, UINT cb);
UINT GetSystemDirectory(LPSTR lpBuffer, UINT cb);

// Maps a name as an application gives it to a host path: backslashes become '/', a drive letter
// maps through the [Drives] section of WIN.INI ("C=/host/folder"; unmapped: dropped), Windows-1252
// bytes become UTF-8 when the raw name does not exist, and when the exact name does not exist
// each path component is looked up case-insensitively. A name that does not exist (a file to be
// created) keeps the components that were not found as given. FALSE when hostOut is too small.
BOOL KrnMapDosPath(LPCSTR dosName, char* hostOut, size_t cbOut);
std::string KrnMapDosPath(LPCSTR dosName);

// ---------------------------------------------------------------------------------------------
// DOS directories over host folders: what directory lists (LB_DIR, DlgDirList) and the file
// dialogs show. Drives are the letters the [Drives] section of WIN.INI maps; a host folder
// under none of them has a DOS form without a drive ("\\TMP\\WORK" for /tmp/work), which the
// DOS-name mapping above turns back into the same folder.

// DOS attributes of a directory entry. A host entry is read-only when nobody may write it,
// hidden when its name starts with '.', a directory, or else a file with the archive bit.
constexpr BYTE KRN_ATTR_READONLY = 0x01, KRN_ATTR_HIDDEN = 0x02, KRN_ATTR_SYSTEM = 0x04,
               KRN_ATTR_DIRECTORY = 0x10, KRN_ATTR_ARCHIVE = 0x20;
struct KRNDIRENTRY {
  std::string name;   // Windows-1252, as the host spells it
  BYTE bAttr;
};
// Reads a host folder: every entry but "." (".." too, except in "/"), sorted case-insensitively;
// names that Windows-1252 cannot spell are left out. FALSE when the folder cannot be read.
BOOL KrnReadDosDir(const std::string& hostDir, std::vector<KRNDIRENTRY>* pEntries);
// Matches a name against DOS patterns separated by ';' ('*', '?', case ignored; "*.*" matches
// every name and "NAME.*" / "*." also names without a dot, as DOS has it).
BOOL KrnMatchDosPattern(LPCSTR lpPatterns, LPCSTR lpName);
// The drive letters [Drives] maps to existing folders, in order ("CD"), and the folder of one.
std::string KrnDosDrives();
std::string KrnDosDriveFolder(char cDrive);      // canonical host folder, "" when not mapped
// The DOS form of a host path, upper case: "C:\\APPS" under a drive's folder ("C:\\" for the
// folder itself; the longest folder wins), else "\\" + the host path with backslashes.
std::string KrnHostToDosPath(const std::string& hostPath);
// Whether a host folder is the root of its DOS form (a drive's folder, or "/").
BOOL KrnIsDosRoot(const std::string& hostDir);
// A DOS path made absolute against the current directory and the current drive, with "." and
// ".." resolved (never above the root): "C:", "C:SUB", "..\\X" and "\\X" all become full DOS
// paths. "" for a drive letter that [Drives] does not map.
std::string KrnDosFullPath(LPCSTR lpDosPath);
// Splits a DOS file spec at its last '\\', '/' or ':' into the folder part (with that
// character) and the pattern ("*.*" when none is left).
void KrnSplitDosSpec(LPCSTR lpSpec, std::string* pDir, std::string* pPattern);
// The canonical host folder a DOS folder names ("" names the current one); "" when it names none.
std::string KrnDosDirToHost(const std::string& dosDir);
// The current directory in DOS form, and the change to one given in DOS form (a drive alone,
// "C:", goes to that drive's folder unless the current directory is already on it).
std::string KrnGetDosCurrentDir();
BOOL KrnSetDosCurrentDir(LPCSTR lpDosPath);

// ---------------------------------------------------------------------------------------------
// Profile strings. WIN.INI is $FORMIDEX_WININI, else $XDG_CONFIG_HOME/formidex/win.ini (default
// ~/.config/formidex/win.ini), created with defaults on first use. Section and key names are
// case-insensitive. A NULL section lists the sections, a NULL key lists the keys of a section
// (each name NUL-terminated, an extra NUL at the end). Writes reach the file at once, written
// atomically; reads notice changes made by other processes. A private profile named without
// a folder lives in the Windows folder.

UINT GetProfileInt(LPCSTR lpAppName, LPCSTR lpKeyName, int nDefault);
int GetProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturned,
                     int cbReturned);
BOOL WriteProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString);
UINT GetPrivateProfileInt(LPCSTR lpAppName, LPCSTR lpKeyName, int nDefault, LPCSTR lpFileName);
int GetPrivateProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault,
                            LPSTR lpReturned, int cbReturned, LPCSTR lpFileName);
BOOL WritePrivateProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString,
                               LPCSTR lpFileName);

std::string KrnWinIniPath();        // host path of WIN.INI
std::string KrnConfigDir();         // $XDG_CONFIG_HOME/formidex (created on demand)
std::string KrnDataDir();           // $XDG_DATA_HOME/formidex, default ~/.local/share/formidex
                                    // (created on demand); "" when it cannot be created

// ---------------------------------------------------------------------------------------------
// Recovery points. Catch runs body inside a recovery point bound to buf: it returns 0 when body
// returns normally, else the code that Throw sent to buf. Recovery points nest, and the same
// buffer may be re-entered recursively (Throw reaches its innermost use). A Throw to a buffer
// that has no active recovery point is a fatal exit.

struct CATCHBUF {
  DWORD dwId = 0;       // identity of the active recovery point, 0 when none
};
typedef CATCHBUF* LPCATCHBUF;

int Catch(CATCHBUF& buf, const std::function<void()>& body);
[[noreturn]] void Throw(const CATCHBUF& buf, int nThrowBack);

// Fatal exits: the message goes to stderr and to the fatal hook (the USER layer shows it in a
// message box), then the program exits cleanly (atexit handlers run) with a non-zero status.
[[noreturn]] void FatalExit(int nCode);
[[noreturn]] void FatalAppExit(UINT uAction, LPCSTR lpMessage);
typedef void (*KRNFATALHOOK)(LPCSTR lpMessage);
KRNFATALHOOK KrnSetFatalHook(KRNFATALHOOK pfn);     // returns the previous hook

// ---------------------------------------------------------------------------------------------
// Modules. A name maps to lib<name>.so (folded to lower case, folder and .dll/.exe/.drv
// stripped), searched through the loader's path, the program's own folder and the folders of
// $FORMIDEX_LIBPATH. Names with registered exports (USER, KERNEL, GDI and any module that calls
// KrnRegisterExports) resolve to their tables instead. KERNEL, USER, GDI and KEYBOARD exist from
// the start, with the functions of this header (USER: the clock and string services such as
// wsprintf and lstrcmp; KEYBOARD: AnsiToOem & co.); the USER and GDI layers add theirs.
// Module handles are 16-bit, >= 32.

struct KrnExport {
  LPCSTR pszName;       // exported name (looked up case-insensitively); NULL for ordinal only
  WORD wOrdinal;        // 0 when the entry has no ordinal
  FARPROC pfn;
};
// Casts between a typed function and FARPROC (through the generic function type, which the
// compiler accepts without a warning).
template <typename F>
inline FARPROC KrnProc(F* fn) { return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(fn)); }
template <typename F>
inline F* KrnProcAs(FARPROC pfn) { return reinterpret_cast<F*>(reinterpret_cast<void (*)()>(pfn)); }
#define KRN_EXPORT(fn, ord) KrnExport{#fn, (WORD)(ord), KrnProc(&fn)}

// Adds exports to a module of the stand-in (NULL module = the program itself). The table must
// outlive the program (a static array). Returns the module's handle, 0 on failure.
HMODULE KrnRegisterExports(LPCSTR lpModuleName, const KrnExport* pTable, int nEntries);
// A shared library may carry an export table of its own for ordinals:
//   extern "C" const KrnExport* FdxGetExports(int* pnEntries);
typedef const KrnExport* (*KRNGETEXPORTSPROC)(int* pnEntries);

// Returns the module handle (>= 32) or an error code: 2 not found, 11 not loadable.
HINSTANCE LoadLibrary(LPCSTR lpLibFileName);
BOOL FreeLibrary(HINSTANCE hLib);
// By name, or by ordinal with MAKEINTRESOURCE(n). NULL when absent.
FARPROC GetProcAddress(HINSTANCE hModule, LPCSTR lpProcName);
HMODULE GetModuleHandle(LPCSTR lpModuleName);          // NULL = the program itself
int GetModuleFileName(HINSTANCE hModule, LPSTR lpFileName, int cbFileName);
HINSTANCE KrnProgramInstance();                         // the program's own module handle

// External calls through libffi. Argument and return types as declared by the caller.
enum KrnFfiType : BYTE {
  KRNT_VOID = 0,
  KRNT_I8, KRNT_U8, KRNT_I16, KRNT_U16, KRNT_I32, KRNT_U32, KRNT_I64, KRNT_U64,
  KRNT_PTR, KRNT_FLOAT, KRNT_DOUBLE,
};
union KrnFfiValue {
  int64_t l;            // every integer type, sign- or zero-extended on return
  uint64_t ul;
  double d;
  float f;
  void* p;
};
// Calls pfn with nArgs arguments of the given types; the result (converted to its declared
// type) goes to *pRet when pRet is not NULL. FALSE when the signature cannot be built.
BOOL KrnCallExternal(FARPROC pfn, BYTE bRetType, const BYTE* pArgTypes, int nArgs,
                     const KrnFfiValue* pArgs, KrnFfiValue* pRet);

// ---------------------------------------------------------------------------------------------
// Time, tasks and programs.

DWORD GetTickCount();
DWORD GetCurrentTime();
// The virtual clock starts at the real tick count of the moment it is switched on and moves
// only through KrnAdvanceClock. Switching it off returns to the real clock.
void KrnUseVirtualClock(BOOL fVirtual);
BOOL KrnIsVirtualClock();
DWORD KrnAdvanceClock(DWORD dwMs);       // returns the new tick count (no effect when real)

// Splits a command line into arguments without a shell: blanks separate, double quotes group,
// a backslash before a double quote keeps it.
std::vector<std::string> KrnSplitCommandLine(LPCSTR lpCmdLine);
// Starts a program from a command line with posix_spawn (a program named with .EXE is looked
// up without it and in lower case, in the program's own folder and then on PATH). Returns >= 32
// on success, 2 when the program is not found, 0 for an empty line.
UINT WinExec(LPCSTR lpCmdLine, UINT nCmdShow);
// Starts argv[0] (NULL-terminated argv, looked up as WinExec does) and waits for it. The exit
// status (128 + signal for a killed child) goes to *pnExitCode. FALSE when it cannot start.
BOOL KrnSpawnAndWait(const char* const* argv, int* pnExitCode);
BOOL KrnSpawnAndWait(const std::vector<std::string>& argv, int* pnExitCode);

// GetWinFlags bits.
constexpr DWORD WF_PMODE = 0x0001;
constexpr DWORD WF_CPU286 = 0x0002;
constexpr DWORD WF_CPU386 = 0x0004;
constexpr DWORD WF_CPU486 = 0x0008;
constexpr DWORD WF_STANDARD = 0x0010;
constexpr DWORD WF_ENHANCED = 0x0020;
constexpr DWORD WF_80x87 = 0x0400;

DWORD GetVersion();                  // Windows 3.10 in the low word, DOS 6.00 in the high word
DWORD GetWinFlags();                 // protected mode, enhanced, 486, coprocessor
void Yield();
HTASK GetCurrentTask();
FARPROC MakeProcInstance(FARPROC lpProc, HINSTANCE hInstance);   // the procedure itself
void FreeProcInstance(FARPROC lpProc);
UINT SetHandleCount(UINT cHandles);
LPSTR GetDOSEnvironment();           // "NAME=value\0...\0\0", built once
UINT SetErrorMode(UINT fuErrorMode); // stored only; returns the previous mode
void OutputDebugString(LPCSTR lpOutputString);   // to stderr

int GetModuleUsage(HINSTANCE hModule);    // load count; 1 for the stand-in's own modules
// Copies data of a previous instance; there is never one here, so it copies nothing (returns 0).
int GetInstanceData(HINSTANCE hInstance, BYTE* pData, int cbData);
LONG SetSwapAreaSize(UINT cCodeParagraphs);   // accepted, nothing to do: returns the size
// Stops in an attached debugger; without one only notes the call on stderr.
void DebugBreak();

// ---------------------------------------------------------------------------------------------
// Atoms: case-insensitive strings of up to 255 characters numbered from 0xC000 with use counts,
// and integer atoms ("#123" or MAKEINTATOM(123), 1..0xBFFF) that are their own number. The
// global table serves DDE and the USER layer's registered names; the local one AddAtom & co.

typedef WORD ATOM;
#define MAKEINTATOM(i) ((LPCSTR)(uintptr_t)(WORD)(i))
constexpr ATOM KRN_MAXINTATOM = 0xBFFF;

ATOM GlobalAddAtom(LPCSTR lpString);
ATOM GlobalFindAtom(LPCSTR lpString);
ATOM GlobalDeleteAtom(ATOM atom);            // 0 on success, the atom when it is not in the table
UINT GlobalGetAtomName(ATOM atom, LPSTR lpBuffer, int cbBuffer);
BOOL InitAtomTable(int cTableEntries);
ATOM AddAtom(LPCSTR lpString);
ATOM FindAtom(LPCSTR lpString);
ATOM DeleteAtom(ATOM atom);
UINT GetAtomName(ATOM atom, LPSTR lpBuffer, int cbBuffer);

// ---------------------------------------------------------------------------------------------
// Strings (Windows-1252).

int lstrlen(LPCSTR lpString);                       // NULL counts as ""
LPSTR lstrcpy(LPSTR lpDest, LPCSTR lpSrc);
LPSTR lstrcpyn(LPSTR lpDest, LPCSTR lpSrc, int cchMax);   // at most cchMax - 1 chars + NUL
LPSTR lstrcat(LPSTR lpDest, LPCSTR lpSrc);
// Word order as the language driver sorts: letters by their base letter, accents next, and
// lower case before upper case only when all else is equal. Results are -1, 0, 1.
int lstrcmp(LPCSTR lpString1, LPCSTR lpString2);
int lstrcmpi(LPCSTR lpString1, LPCSTR lpString2);   // the same, case ignored

// Win16 formatting: %[-][0][#][width][.precision][l|h|F|N](d i u x X c s); "%ld" reads a LONG,
// "%d" an int, "%s"/"%Fs"/"%ls" a char pointer (NULL prints "(null)"). The output is cut at
// 1024 bytes including the NUL. Returns the number of characters stored.
constexpr int WSPRINTF_MAX = 1024;
int wsprintf(LPSTR lpOut, LPCSTR lpFmt, ...);
int wvsprintf(LPSTR lpOut, LPCSTR lpFmt, va_list args);

LPSTR AnsiUpper(LPSTR lpString);                    // in place, returns lpString
LPSTR AnsiLower(LPSTR lpString);
char AnsiUpperChar(char c);
char AnsiLowerChar(char c);
UINT AnsiUpperBuff(LPSTR lpString, UINT cch);
UINT AnsiLowerBuff(LPSTR lpString, UINT cch);
LPSTR AnsiNext(LPCSTR lpCurrent);                   // stays on the terminating NUL
LPSTR AnsiPrev(LPCSTR lpStart, LPCSTR lpCurrent);   // stays on lpStart
BOOL IsCharAlpha(char c);
BOOL IsCharAlphaNumeric(char c);
BOOL IsCharUpper(char c);
BOOL IsCharLower(char c);

// Windows-1252 <-> code page 437. Characters without an equivalent take the nearest one
// (the base letter, a plain line for box drawing) or '?'. Source and destination may be the same.
BOOL AnsiToOem(LPCSTR lpAnsiStr, LPSTR lpOemStr);
BOOL OemToAnsi(LPCSTR lpOemStr, LPSTR lpAnsiStr);
void AnsiToOemBuff(LPCSTR lpAnsiStr, LPSTR lpOemStr, UINT cch);
void OemToAnsiBuff(LPCSTR lpOemStr, LPSTR lpAnsiStr, UINT cch);

// Windows-1252 <-> UTF-8 at the edges (host file names, clipboard, databases, glyphs).
// Characters that 1252 lacks become '?'; malformed UTF-8 bytes become '?'.
std::string KrnAnsiToUtf8(LPCSTR lpAnsi, size_t cch = (size_t)-1);
std::string KrnUtf8ToAnsi(LPCSTR lpUtf8, size_t cb = (size_t)-1);
DWORD KrnAnsiToUnicode(BYTE b);                     // code point of a 1252 byte
int KrnUnicodeToAnsi(DWORD cp);                     // 1252 byte, -1 when 1252 lacks it
