// Transfers over huge buffers: blocks larger than 64 KB addressed by far pointers whose selector
// steps by KRN_AHINCR at every 64 KB boundary. Each transfer is worked off in pieces of at most
// 32 KB that never cross a 64 KB boundary of a buffer. Also the CRC-32 of stored images and the
// disk reset of the file built-ins.
#pragma once

#include "platform/win/wintypes.h"

// The next piece at p with left bytes to go: at most 0x8000, and when p's offset is not 0 no
// more than the bytes up to the next 64 KB boundary.
DWORD UtilHugePiece(FARPTR p, DWORD left);
// Copies count bytes between two huge buffers (pieces bounded for both).
void MemHugeCopy(FARPTR dst, FARPTR src, DWORD count);
// _lread / _lwrite of a 32-bit count. They stop at the first short transfer: after an outright
// failure they return the bytes done so far, or -1 when nothing was done; otherwise the total
// including the short piece. A count of 0 returns 0 without a call.
LONG UtilHugeRead(HFILE file, FARPTR buffer, DWORD count);
LONG UtilHugeWrite(HFILE file, FARPTR buffer, DWORD count);
// CRC-32 (reflected polynomial 0xEDB88320) continuing from crc, without inversions.
DWORD UtilCrc32(const BYTE* buffer, DWORD count, DWORD crc);
DWORD UtilCrc32Huge(FARPTR buffer, DWORD count, DWORD crc);
// Flushes the file buffers (the files of the kernel write through; nothing is pending).
void UtilDiskReset();
