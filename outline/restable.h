// Resource table of an open outline: the picture and object files its items name and the unnamed
// binary values they hold. Owns the primary resource segment (list head, 30 hash chains, the
// sub-allocator of ResEntry and ResSegEntry records), the heap and single resource segments that
// hold the data behind an 18-byte ResDataHeader, and the headered copies handed to callers.
// Every operation takes an outline number (0 = the current outline) and restores the current
// outline before it returns. Called by the attributes, the file layer, the text outline reader
// and writer, the compiler and the run time.
#pragma once

#include "outline/heap.h"
#include "platform/win/kernel/kernel.h"

// Primary resource segment, from its byte 40.
enum : WORD {
  rtSegList = 40,          // head of the ResSegEntry list
  rtChains = 42,           // 30 chain heads
  rtReserve = 102,         // the sub-allocator's info block
  RES_CHAINS = 30,
  RES_UNNAMED_CHAIN = 29,
  RES_PRIMARY_SIZE = 318,  // DocSegNew size of a new table
  RES_HEAP_SEG_SIZE = 256,
  RES_SEG_PREFIX = 40,
  RES_SHARED_LIMIT = 32768,  // stored images below this share heap resource segments
  RES_MAX_NAME = 259,
};
// ResEntry.
enum : WORD {
  reNext = 0, reType = 2, reUseCount = 4, reLong = 6, reSeg = 10, reHdr = 12, reHash = 14,
  reFlags = 16, reReserved = 18, reName = 20, reFixedBytes = 21,
};
enum : WORD { REF_HAS_DATA = 0x0001, REF_IN_USE = 0x0002 };
// ResSegEntry.
enum : WORD {
  rsNext = 0, rsSegType = 2, rsSegInf = 4, rsUseCount = 6, rsShrunk = 8, rsBytes = 10,
};
enum : WORD { RES_SEG_HEAP = 0, RES_SEG_SINGLE = 1 };
// ResDataHeader.
enum : WORD {
  rdUnCompLen = 0, rdCompLen = 4, rdDateTime = 8, rdCrc32 = 12, rdCompType = 16, rdBytes = 18,
};
enum : WORD { RES_COMP_PLAIN = 0, RES_COMP_IMPLODE = 1 };
// Resource types.
enum : WORD {
  RES_DATA = 0, RES_BITMAP = 1, RES_ICON = 2, RES_CURSOR = 3, RES_PASTEFROM = 4, RES_OLE = 5,
};
// The mark in front of a copy's bytes, behind its global handle.
enum : WORD { RES_COPY_MARK = 0x2B41 };
// Message ids.
enum : WORD {
  IDS_RES_FILEREAD = 3632,    // "Error reading resource file %Fs."
  IDS_RES_FILEOPEN = 3633,    // "Cannot open resource file %Fs."
  IDS_RES_FORMAT = 3634,      // "%s"
  IDS_RES_NOMEMORY = 2120,    // "Not enough memory to load resource data."
};

// Names.
void ResNormalizePath(const char* name, char* out);   // out holds RES_MAX_NAME + 1 bytes
WORD ResHashName(const char* normalized);             // chain 0-28, 29 for an empty name

// Entries.
WORD ResAddByName(HOUTLINE outline, const char* fileName, WORD type);
BOOL ResRelease(HOUTLINE outline, WORD handle);
BOOL ResSetData(HOUTLINE outline, WORD handle, const BYTE* data, DWORD size, BOOL compress);
BOOL ResSetStoredData(HOUTLINE outline, WORD handle, const BYTE* image, DWORD length);
BYTE* ResGetData(HOUTLINE outline, WORD handle, DWORD* size);
BYTE* ResGetStoredData(HOUTLINE outline, WORD handle, DWORD* length);
DWORD ResGetDataLength(HOUTLINE outline, WORD handle);
BOOL ResSetLong(HOUTLINE outline, WORD handle, LONG value);
LONG ResGetLong(HOUTLINE outline, WORD handle);
BOOL ResSetFlag(HOUTLINE outline, WORD handle, BOOL on);
BOOL ResGetFlag(HOUTLINE outline, WORD handle);
BOOL ResGetType(HOUTLINE outline, WORD handle, WORD* type);
BOOL ResGetInfo(HOUTLINE outline, WORD handle, WORD* type, LONG* resLong, BOOL* hasName);
// The entry's normalised name (empty for an unnamed entry); FALSE for a bad handle.
BOOL ResGetName(HOUTLINE outline, WORD handle, char* out, int size);
typedef BOOL (*ResEnumFn)(HOUTLINE outline, WORD handle, WORD type);
BOOL ResEnum(HOUTLINE outline, ResEnumFn callback);
void ResCompactAll(HOUTLINE outline);
WORD ResCopyToDoc(HOUTLINE destination, HOUTLINE source, WORD handle);
BOOL ResRefreshEntry(HOUTLINE outline, WORD handle, WORD reserved);
BOOL ResRefresh(HOUTLINE outline, WORD handle);
// Frees the data of every named entry (they come back from their files).
void ResReleaseAll(HOUTLINE outline);

// Error reports: through the handler when one is installed, else a message box (3634).
typedef void (*ResErrorHandler)(const char* text);
ResErrorHandler ResSetErrorHandler(ResErrorHandler handler);   // returns the previous one
void ResReportError(UINT stringId, ...);
WORD ResLastReportedError();   // id of the last report, 0 when none

// Frees a headered copy ({global handle, mark} in front of the bytes); a copy whose handle and
// mark words are 0 (the shared empty value) frees nothing.
void MemFreeHeadered(void* bytes);
