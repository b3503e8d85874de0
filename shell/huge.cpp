// Huge-buffer transfers in bounded pieces (MemHugeCopy, UtilHugeRead, UtilHugeWrite,
// UtilCrc32Huge) and the CRC-32 table. Called by the file layer, the resource table and the file
// built-ins.
#include "shell/huge.h"

#include <cstring>

#include "platform/win/kernel/kernel.h"

// Walks far buffers in pieces that stay inside one 64 KB segment, so one native pointer serves a
// whole piece. The copy, file and far CRC loops take a length from UtilHugePiece, convert the
// address, process the piece and step on with KrnFarAdd. At offset 0xFFF0 with 0x100 bytes left,
// the piece is 0x10 and the next starts at a new segment.
DWORD UtilHugePiece(FARPTR p, DWORD left) {
  DWORD piece = left < 0x8000 ? left : 0x8000;
  WORD off = OFFSETOF(p);
  if (off && piece > 0x10000u - off) piece = 0x10000u - off;
  return piece;
}

void MemHugeCopy(FARPTR dst, FARPTR src, DWORD count) {
  while (count) {
    DWORD piece = UtilHugePiece(dst, count);
    DWORD other = UtilHugePiece(src, count);
    // The smaller limit holds for both sides: offsets 0xF000 and 0xC000 allow 0x1000 and 0x4000,
    // so 0x1000 is copied.
    if (other < piece) piece = other;
    void* d = FarToNative(dst);
    void* s = FarToNative(src);
    if (!d || !s) return;
    memmove(d, s, piece);
    dst = KrnFarAdd(dst, (LONG)piece);
    src = KrnFarAdd(src, (LONG)piece);
    count -= piece;
  }
}

namespace {
LONG Transfer(HFILE file, FARPTR buffer, DWORD count, bool write) {
  LONG done = 0;
  while (count) {
    DWORD piece = UtilHugePiece(buffer, count);
    void* p = FarToNative(buffer);
    // An unmapped address counts as a failed transfer; a real count, at most 0x8000, cannot equal
    // the error value.
    UINT got = p ? (write ? _lwrite(file, p, (UINT)piece) : _lread(file, p, (UINT)piece))
                 : (UINT)HFILE_ERROR;
    if (got == (UINT)HFILE_ERROR) return done ? done : -1;
    done += (LONG)got;
    if (got < piece) return done;
    buffer = KrnFarAdd(buffer, (LONG)piece);
    count -= piece;
  }
  return done;
}

DWORD g_crcTable[256];
void CrcTable() {
  // Entry 1 is nonzero once filled; entry 0 stays 0 and could not mark that.
  if (g_crcTable[1]) return;
  for (DWORD n = 0; n < 256; n++) {
    DWORD c = n;
    // For n = 128, seven shifts leave 1 and the eighth gives 0xEDB88320.
    for (int k = 0; k < 8; k++) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    g_crcTable[n] = c;
  }
}
}  // namespace

LONG UtilHugeRead(HFILE file, FARPTR buffer, DWORD count) {
  return Transfer(file, buffer, count, false);
}

LONG UtilHugeWrite(HFILE file, FARPTR buffer, DWORD count) {
  return Transfer(file, buffer, count, true);
}

DWORD UtilCrc32(const BYTE* buffer, DWORD count, DWORD crc) {
  CrcTable();
  for (DWORD i = 0; i < count; i++) crc = g_crcTable[(crc ^ buffer[i]) & 0xFF] ^ (crc >> 8);
  return crc;
}

DWORD UtilCrc32Huge(FARPTR buffer, DWORD count, DWORD crc) {
  while (count) {
    DWORD piece = UtilHugePiece(buffer, count);
    const BYTE* p = (const BYTE*)FarToNative(buffer);
    if (!p) break;
    // Each piece continues from the last result, so the split does not change the CRC.
    crc = UtilCrc32(p, piece, crc);
    buffer = KrnFarAdd(buffer, (LONG)piece);
    count -= piece;
  }
  return crc;
}

void UtilDiskReset() {}
