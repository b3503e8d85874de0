// Resources of the program: FindResource, SizeofResource, LoadResource, LockResource,
// FreeResource and LoadString over the resource bundles that fdxrc compiled and that the program
// links, plus direct access to a template's bytes for the window system (menus, dialogs,
// accelerators, bitmaps, icons). Also the layouts of the bundle container and of the compiled
// Windows 3.x templates, so that fdxrc (the writer) and the loaders (the readers) share them.
//
// Bundles: each fdx_resource_bundle library registers its bundle at start-up (a static
// initialiser that the link keeps), so resources are there from main() on, not in other static
// initialisers. Lookup takes the program's own bundles first, then the
// bundles marked LIBRARY, each group in the order of the bundles' names; the first bundle that
// holds the type and name wins, so a program can replace a library's resource.
// Instances: one program per process, so every hInstance (0, or whatever the program was
// started with) means the program's resources.
#pragma once

#include "platform/win/wintypes.h"

#define RT_CURSOR       MAKEINTRESOURCE(1)
#define RT_BITMAP       MAKEINTRESOURCE(2)
#define RT_ICON         MAKEINTRESOURCE(3)
#define RT_MENU         MAKEINTRESOURCE(4)
#define RT_DIALOG       MAKEINTRESOURCE(5)
#define RT_STRING       MAKEINTRESOURCE(6)
#define RT_FONTDIR      MAKEINTRESOURCE(7)
#define RT_FONT         MAKEINTRESOURCE(8)
#define RT_ACCELERATOR  MAKEINTRESOURCE(9)
#define RT_RCDATA       MAKEINTRESOURCE(10)
#define RT_GROUP_CURSOR MAKEINTRESOURCE(12)
#define RT_GROUP_ICON   MAKEINTRESOURCE(14)

// Names and types are numbers (MAKEINTRESOURCE(n), or the string "#n") or strings, compared
// without regard to case. Returns 0 when the resource does not exist.
HRSRC FindResource(HINSTANCE hInstance, LPCSTR lpName, LPCSTR lpType);
DWORD SizeofResource(HINSTANCE hInstance, HRSRC hResInfo);
// A new moveable global block holding a copy of the resource's bytes; 0 on failure.
HGLOBAL LoadResource(HINSTANCE hInstance, HRSRC hResInfo);
void* LockResource(HGLOBAL hResData);
BOOL UnlockResource(HGLOBAL hResData);
// As in Win16: FALSE when the block was freed, nonzero when it could not be.
BOOL FreeResource(HGLOBAL hResData);
// A file handle (HFILE) open for reading on the resource's bytes, at their start; HFILE_ERROR
// (-1) on failure. Read it with _lread and close it with _lclose.
int AccessResource(HINSTANCE hInstance, HRSRC hResInfo);
// Copies string uID into lpBuffer, cut to cbBuffer - 1 characters and zero-terminated. Returns
// the number of characters copied; 0 (and an empty buffer) for a missing or empty string.
// Strings are looked up one by one through the bundles: a string that the program's bundle lacks
// comes from a library's bundle even when the program has other strings of the same block.
int LoadString(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cbBuffer);

// The bytes of a resource, read-only, valid for the whole run; nullptr when it does not exist.
// For the window system's loaders of menus, dialogs, accelerators, bitmaps and icons.
const BYTE* RcGetResourceBytes(HINSTANCE hInstance, LPCSTR lpName, LPCSTR lpType, DWORD* pcbSize);
const BYTE* RcGetResourceInfoBytes(HRSRC hResInfo, DWORD* pcbSize);

// Registers a bundle image (called by the code that fdxrc generates). TRUE when the image is
// sound (or already registered); a damaged image is refused whole.
BOOL RcRegisterBundle(const BYTE* lpImage, DWORD cbImage);
// Drops the bundle registered last, when it is lpImage (one that a program made and registered
// for a while, as the fuzz target of icon groups does); its resources are gone. FALSE for any
// other image.
BOOL RcUnregisterBundle(const BYTE* lpImage);

// Each bundle also exports a registration call, for programs that want to make it explicit:
//   FDX_DECLARE_RESOURCE_BUNDLE(fdx_resources);  ...  FdxRegisterBundle_fdx_resources();
#define FDX_DECLARE_RESOURCE_BUNDLE(name) extern "C" void FdxRegisterBundle_##name()

// The bundle container: a header, a directory of entries, a pool of names, the data.
enum : WORD {
  bhMagic = 0,     // DWORD "FDXB"
  bhVersion = 4,   // WORD 1
  bhFlags = 6,     // WORD bhfLibrary
  bhCount = 8,     // DWORD number of entries
  bhName = 12,     // DWORD offset of the bundle's name
  bhSize = 16,
};
enum : WORD { bhfLibrary = 0x0001 };
enum : WORD { kBundleVersion = 1 };
enum : WORD {
  beTypeId = 0,    // WORD type number, 0 when the type is a name
  beNameId = 2,    // WORD resource number, 0 when the resource is named
  beTypeName = 4,  // DWORD offset of the upper-case type name (when beTypeId is 0)
  beName = 8,      // DWORD offset of the upper-case name (when beNameId is 0)
  beData = 12,     // DWORD offset of the bytes
  beSize = 16,     // DWORD number of bytes
  beMemFlags = 20, // WORD memory options (0x10 moveable, 0x20 pure, 0x40 preload, 0x1000 discardable)
  beReserved = 22,
  beEntrySize = 24,
};

// Compiled templates, Windows 3.x layouts (little-endian, unaligned).
// Menu: a header of two zero words, then items. A popup item is WORD flags (MF_POPUP) and its
// zero-terminated text, followed by its own items; any other item is WORD flags, WORD id, text.
// MF_END marks the last item of each level. A separator is MF_SEPARATOR, id 0, empty text.
enum : WORD { mtVersion = 0, mtHeaderSize = 2, mtItems = 4 };
// Dialog: the fixed part, then the menu name (0: none; 0xFF and a WORD: a number; else a
// string), the class name and the caption (strings), then with DS_SETFONT a WORD point size and
// the face name, then the items.
enum : WORD {
  dtStyle = 0, dtItemCount = 4, dtX = 5, dtY = 7, dtCX = 9, dtCY = 11, dtMenuName = 13,
};
// Dialog item: the fixed part, then the class (one byte 0x80 button, 0x81 edit, 0x82 static,
// 0x83 listbox, 0x84 scrollbar, 0x85 combobox; else a string), the text (a string, or 0xFF and a
// WORD number), then a BYTE count of creation data and that many bytes.
enum : WORD {
  ditX = 0, ditY = 2, ditCX = 4, ditCY = 6, ditID = 8, ditStyle = 10, ditClass = 14,
};
// Accelerator entry: BYTE flags (FVIRTKEY, FNOINVERT, FSHIFT, FCONTROL, FALT; acLast on the last
// entry), WORD key, WORD command.
enum : WORD { acFlags = 0, acKey = 1, acCmd = 3, acEntrySize = 5 };
enum : BYTE { acLast = 0x80 };
// String table: resource number (id / 16) + 1 holds strings id & ~15 .. id | 15, each a length
// byte and that many characters.
// Icon and cursor groups: WORD 0, WORD type (1 icon, 2 cursor), WORD count, then 14-byte entries
// ending in the WORD number of the RT_ICON / RT_CURSOR image. Icon entry: BYTE width, height,
// colours, 0, WORD planes, bit count, DWORD size. Cursor entry: WORD width, height (twice the
// image's, mask included), planes, bit count, DWORD size. A cursor image starts with its WORD
// x and y hot spot; an icon image is the icon's bitmap header and bits.
enum : WORD { grpType = 2, grpCount = 4, grpEntries = 6, grpEntrySize = 14, grpEntryId = 12 };
