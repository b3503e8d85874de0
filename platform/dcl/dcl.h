// Implode and explode: the compression library's stream format, written by us. A stream is a
// two-byte header (literal mode, dictionary bits) and an LSB-first bit stream of literals and
// length/distance pairs, ended by the length 519. Both literal modes are read; binary and coded
// are written. The application file's compression glue (appfile/segcompress) and its tests call it.
//
// Both routines are streaming: they pull input through a read callback and push output through a
// write callback, in pieces of any size, and keep all their state in the caller's work buffer.
#pragma once

#include <cstddef>

#include "platform/win/wintypes.h"

// Literal modes (header byte 0).
enum : unsigned { DCL_BINARY = 0, DCL_ASCII = 1 };

// Results of DclImplode and DclExplode.
enum : unsigned {
  DCL_OK = 0,
  DCL_INVALID_DICTSIZE = 1,  // dictionary not 1024, 2048 or 4096 (header byte 1 not 4, 5 or 6)
  DCL_INVALID_MODE = 2,      // literal mode not 0 or 1
  DCL_BAD_DATA = 3,          // corrupt or truncated stream, or a missing work buffer
  DCL_ABORT = 4,             // the write callback accepted fewer bytes than offered
};

// Work buffer sizes. The application file keeps one block of 35840 bytes for both.
constexpr unsigned DCL_IMPLODE_WORK_SIZE = 35840;
constexpr unsigned DCL_EXPLODE_WORK_SIZE = 12288;

// Read callback: fill up to *size bytes of buf; return the bytes delivered, 0 at the end of input.
typedef unsigned (*DclReadProc)(char* buf, unsigned* size, void* param);
// Write callback: take the *size bytes of buf; return the bytes accepted. Fewer than offered ends
// the routine with DCL_ABORT (a full destination).
typedef unsigned (*DclWriteProc)(char* buf, unsigned* size, void* param);

// Compresses everything the read callback delivers. *type is DCL_BINARY or DCL_ASCII, *dictSize
// 1024, 2048 or 4096. The work buffer holds DCL_IMPLODE_WORK_SIZE bytes.
unsigned DclImplode(DclReadProc read, DclWriteProc write, char* workBuf, void* param,
                    unsigned* type, unsigned* dictSize);

// Expands one stream; input read ahead past the end code is ignored. The work buffer holds
// DCL_EXPLODE_WORK_SIZE bytes. Any stream that is truncated, names a distance before the start of
// the output or has a bad header is DCL_BAD_DATA (or the header codes); never an overrun.
unsigned DclExplode(DclReadProc read, DclWriteProc write, char* workBuf, void* param);

// A memory source and destination for the callbacks below: each call moves as many bytes as the
// source still holds (read) or the destination still has room for (write), advances past them
// and counts what was written.
struct DclMemTransfer {
  const BYTE* src;   // the source and the bytes left in it
  size_t srcLeft;
  BYTE* dst;         // the destination and the room left in it
  size_t dstLeft;
  size_t written;    // bytes put into the destination so far
};
// Read and write callbacks over a DclMemTransfer (param).
unsigned DclReadMem(char* buf, unsigned* size, void* param);
unsigned DclWriteMem(char* buf, unsigned* size, void* param);

// Memory to memory. *outLen receives the bytes written to dst; a dst too small is DCL_ABORT.
unsigned DclImplodeMem(BYTE* dst, size_t dstSize, const BYTE* src, size_t srcSize, unsigned type,
                       unsigned dictSize, size_t* outLen);
unsigned DclExplodeMem(BYTE* dst, size_t dstSize, const BYTE* src, size_t srcSize,
                       size_t* outLen);
