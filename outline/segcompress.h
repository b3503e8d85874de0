// Segment compression: how the image of one outline segment is stored in an application file
// (plain, zero-run packed or imploded), and the memory-to-memory implode of the resource table's
// data. The application file writer and reader, the segment loader (DocSegLoad) and the
// resource table call it.
#pragma once

#include "platform/win/kernel/kernel.h"
#include "platform/win/wintypes.h"

// Storage method of a stored image (DocSegEntry flags bits 1-2).
enum : WORD { kSegPlain = 0, kSegZeroRun = 1, kSegImplode = 2 };

// Message ids this layer fails with.
enum : WORD {
  kAppFileErrRead = 2028,   // "Cannot read file."
  kAppFileErrWrite = 2029,  // "Cannot write file - Check for free disk space."
};

// The CompressSegments setting: 0 plain, 1 zero-run packing with the plain fallback, 2 or more
// implode. Start-up reads it once from the program's section (default 1) and sets it here.
void AppFileSetCompressSegments(int nSetting);
int AppFileGetCompressSegments();

// Writing one image at the current file position. Each returns the image bytes consumed (size on
// success) and sets the method and the bytes written to the file; 0 with method 0 and written 0
// after a short write (id 2029 noted).
DWORD AppFileWriteSegData(HFILE hFile, const BYTE* lpData, DWORD cbSize, WORD* pwMethod,
                          DWORD* pcbWritten);
DWORD AppFileWriteZeroRun(HFILE hFile, const BYTE* lpData, DWORD cbSize, WORD* pwMethod,
                          DWORD* pcbWritten);
DWORD AppFileImplodeToFile(HFILE hFile, const BYTE* lpData, DWORD cbSize, WORD* pwMethod,
                           DWORD* pcbWritten);

// Reading one image from the current file position into a destination of cbSize bytes.
// AppFileReadZeroRun returns cbSize, AppFileExplodeFromFile the bytes produced; 0 on failure
// (id 2028 noted).
DWORD AppFileReadZeroRun(HFILE hFile, BYTE* lpDest, DWORD cbSize);
DWORD AppFileExplodeFromFile(HFILE hFile, BYTE* lpDest, DWORD cbSize);

// Memory to memory, binary implode with the 4096-byte dictionary: the compressed size (or bytes
// produced), 0 on any failure, a destination too small included.
DWORD AppFileImplodeMem(BYTE* lpDest, DWORD cbDest, const BYTE* lpSource, DWORD cbSource);
DWORD AppFileExplodeMem(BYTE* lpDest, DWORD cbDest, const BYTE* lpSource, DWORD cbSource);

// Zero-run packing of one piece of at most 32768 bytes into lpDest (room for 35840 bytes);
// returns the packed length.
UINT AppFileZeroRunEncode(UINT cbCount, const BYTE* lpSource, BYTE* lpDest);
// Expands whole groups while room and input remain; a group whose literals are not all in the
// input is left for the next call. FALSE when a group would run past the room (the end of the
// image). *pcbConsumed and *pcbProduced receive the input used and the bytes output.
BOOL AppFileZeroRunDecode(BYTE* lpDest, DWORD cbRoom, const BYTE* lpSource, UINT cbAvailable,
                          UINT* pcbConsumed, DWORD* pcbProduced);

// The callbacks handed to implode and explode; param is the transfer state.
unsigned AppFilePkReadMem(char* buf, unsigned* size, void* param);
unsigned AppFilePkWriteMem(char* buf, unsigned* size, void* param);
unsigned AppFilePkReadFile(char* buf, unsigned* size, void* param);
unsigned AppFilePkWriteFile(char* buf, unsigned* size, void* param);

// The message id of the last failure of this layer (0 when none since the last reset).
WORD AppFileSegLastError();
void AppFileSegClearError();
