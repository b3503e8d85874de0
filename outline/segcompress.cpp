// Segment compression: stores the image of one outline segment plain, zero-run packed or
// imploded, reads it back, and implodes the resource table's data from memory to memory.
// Owns the CompressSegments setting, the work buffer (one 35840-byte global block made on first
// use and kept locked: the work area of implode and explode and the zero-run packer's output)
// and the transfer state of the implode callbacks. The application file (save and read), the
// segment loader and the resource table call it.
#include "outline/segcompress.h"

#include <cstring>

#include "platform/dcl/dcl.h"

namespace {

enum : DWORD {
  kWorkSize = 35840,
  kZeroRunPiece = 32768,     // packing works in pieces of at most this size
  kSegDictSize = 1024,       // segment images
  kMemDictSize = 4096,       // memory to memory (resource data)
  kHugePiece = 0x8000,       // a plain transfer is done in pieces of this size
};

int s_nCompressSegments = 1;
HGLOBAL s_hWork = 0;
BYTE* s_lpWork = nullptr;
WORD s_wLastError = 0;

// Transfer state of the implode and explode callbacks.
struct PkTransfer {
  DclMemTransfer mem;    // memory source and bytes left, memory destination and room left
  HFILE hFile;
  DWORD cbConsumed;      // bytes taken from the source (memory or file)
  DWORD cbProduced;      // bytes handed to the destination (memory or file)
  BOOL fShortWrite;      // a file write took fewer bytes than offered
};
PkTransfer s_xfer;

// Where a failure of this layer is recorded. The callers (the application file's save, the
// segment loader) show the box for it, so that one failure gives one box.
void AppFileSegReportError(WORD wId) { s_wLastError = wId; }

// The work buffer, made on first use and kept locked for the program's run.
BYTE* WorkBuffer() {
  if (!s_lpWork) {
    if (!s_hWork) s_hWork = GlobalAlloc(GMEM_MOVEABLE, kWorkSize);
    if (s_hWork) s_lpWork = (BYTE*)GlobalLock(s_hWork);
  }
  return s_lpWork;
}

// _lwrite of a 32-bit count in pieces; stops at the first short piece and returns the bytes
// written.
DWORD HugeWrite(HFILE hFile, const BYTE* lpData, DWORD cb) {
  DWORD done = 0;
  while (done < cb) {
    UINT piece = cb - done < kHugePiece ? (UINT)(cb - done) : (UINT)kHugePiece;
    UINT n = _lwrite(hFile, lpData + done, piece);
    if (n == (UINT)HFILE_ERROR) break;
    done += n;
    if (n < piece) break;
  }
  return done;
}

// Writes the image plain: method 0, written and result the bytes written; a short write notes
// 2029.
DWORD WritePlain(HFILE hFile, const BYTE* lpData, DWORD cbSize, WORD* pwMethod,
                 DWORD* pcbWritten) {
  DWORD n = HugeWrite(hFile, lpData, cbSize);
  if (n < cbSize) AppFileSegReportError(kAppFileErrWrite);
  *pwMethod = kSegPlain;
  *pcbWritten = n;
  return n;
}

void StartTransfer() {
  s_xfer = PkTransfer{};
  s_xfer.hFile = HFILE_ERROR;
}

// Memory to memory: the transfer state over a source and a destination, and the work buffer;
// NULL when an argument is 0 or the buffer cannot be made.
char* StartMemTransfer(BYTE* lpDest, DWORD cbDest, const BYTE* lpSource, DWORD cbSource) {
  if (!lpDest || cbDest == 0 || !lpSource || cbSource == 0) return nullptr;
  char* lpWork = (char*)WorkBuffer();
  if (!lpWork) return nullptr;
  StartTransfer();
  s_xfer.mem.src = lpSource;
  s_xfer.mem.srcLeft = cbSource;
  s_xfer.mem.dst = lpDest;
  s_xfer.mem.dstLeft = cbDest;
  return lpWork;
}

}  // namespace

void AppFileSetCompressSegments(int nSetting) { s_nCompressSegments = nSetting; }
int AppFileGetCompressSegments() { return s_nCompressSegments; }
WORD AppFileSegLastError() { return s_wLastError; }
void AppFileSegClearError() { s_wLastError = 0; }

// ---------------------------------------------------------------------------------------------
// Callbacks

// The memory callbacks move the bytes with the compression library's own, over the memory part
// of the state, and count them as the file callbacks do.
unsigned AppFilePkReadMem(char* buf, unsigned* size, void* param) {
  PkTransfer* x = (PkTransfer*)param;
  unsigned n = DclReadMem(buf, size, &x->mem);
  x->cbConsumed += n;
  return n;
}

unsigned AppFilePkWriteMem(char* buf, unsigned* size, void* param) {
  PkTransfer* x = (PkTransfer*)param;
  unsigned n = DclWriteMem(buf, size, &x->mem);
  x->cbProduced += n;
  return n;
}

unsigned AppFilePkReadFile(char* buf, unsigned* size, void* param) {
  PkTransfer* x = (PkTransfer*)param;
  UINT n = _lread(x->hFile, buf, *size);
  if (n == (UINT)HFILE_ERROR || n > *size) n = 0;
  x->cbConsumed += n;
  return n;
}

unsigned AppFilePkWriteFile(char* buf, unsigned* size, void* param) {
  PkTransfer* x = (PkTransfer*)param;
  UINT n = _lwrite(x->hFile, buf, *size);
  if (n == (UINT)HFILE_ERROR) n = 0;
  if (n < *size) x->fShortWrite = TRUE;
  x->cbProduced += n;
  return n;
}

// ---------------------------------------------------------------------------------------------
// Zero-run packing

UINT AppFileZeroRunEncode(UINT cbCount, const BYTE* lpSource, BYTE* lpDest) {
  UINT out = 0;
  UINT pending = 0;   // zeros not yet written (0-15)
  UINT group = 0;     // literals of the open group, 0 when none is open
  UINT control = 0;   // position of the open group's control byte
  UINT split = 0;     // 1-based place in the group of the latest zero taken in as a literal
  for (UINT i = 0; i < cbCount; i++) {
    BYTE b = lpSource[i];
    if (b != 0 && group == 0) {
      control = out;
      lpDest[out++] = (BYTE)pending;
      lpDest[out++] = b;
      group = 1;
      pending = 0;
      split = 0;
    } else if (b != 0) {
      for (; pending > 0; pending--) lpDest[out++] = 0;  // the zero taken in as a literal
      lpDest[out++] = b;
      if (++group == 15) {
        if (split == 0 || (i + 1 < cbCount && lpSource[i + 1] == 0)) {
          lpDest[control] |= 15 << 4;
          group = 0;
        } else {
          // The zero at the split point becomes the control byte of a new group that starts
          // with that one zero and holds the literals after it.
          lpDest[control] |= (BYTE)((split - 1) << 4);
          control += split;
          lpDest[control] = 1;
          group = 15 - split;
          split = 0;
        }
      }
    } else if (group != 0) {
      if (pending == 0 && group < 14) {
        split = ++group;
        pending = 1;
      } else {
        lpDest[control] |= (BYTE)((group - pending) << 4);
        group = 0;
        pending++;
      }
    } else if (++pending == 15) {
      lpDest[out++] = 0x0F;
      pending = 0;
    }
  }
  if (group != 0) {
    for (; pending > 0; pending--) lpDest[out++] = 0;
    lpDest[control] |= (BYTE)(group << 4);
  } else if (pending > 0) {
    lpDest[out++] = (BYTE)pending;
  }
  return out;
}

BOOL AppFileZeroRunDecode(BYTE* lpDest, DWORD cbRoom, const BYTE* lpSource, UINT cbAvailable,
                          UINT* pcbConsumed, DWORD* pcbProduced) {
  UINT in = 0;
  DWORD out = 0;
  BOOL ok = TRUE;
  while (out < cbRoom && in < cbAvailable) {
    UINT zeros = lpSource[in] & 0x0F, literals = lpSource[in] >> 4;
    if (literals > cbAvailable - in - 1) break;  // wait for the rest of the group
    if (zeros + literals > cbRoom - out) {
      ok = FALSE;  // the group runs past the end of the image
      break;
    }
    memset(lpDest + out, 0, zeros);
    memcpy(lpDest + out + zeros, lpSource + in + 1, literals);
    out += zeros + literals;
    in += 1 + literals;
  }
  *pcbConsumed = in;
  *pcbProduced = out;
  return ok;
}

DWORD AppFileWriteZeroRun(HFILE hFile, const BYTE* lpData, DWORD cbSize, WORD* pwMethod,
                          DWORD* pcbWritten) {
  *pwMethod = kSegPlain;
  *pcbWritten = 0;
  if (cbSize == 0) return 0;
  BYTE* lpWork = WorkBuffer();
  if (!lpWork) return WritePlain(hFile, lpData, cbSize, pwMethod, pcbWritten);
  LONG lStart = _llseek(hFile, 0, SEEK_CURRENT);
  DWORD total = 0;
  for (DWORD done = 0; done < cbSize;) {
    UINT piece = cbSize - done < kZeroRunPiece ? (UINT)(cbSize - done) : (UINT)kZeroRunPiece;
    UINT packed = AppFileZeroRunEncode(piece, lpData + done, lpWork);
    total += packed;
    if (total + 1 >= cbSize) {
      // Packing would not save two bytes: the whole image goes plain in place of the pieces.
      if (lStart == HFILE_ERROR || _llseek(hFile, lStart, SEEK_BEGIN) != lStart) {
        AppFileSegReportError(kAppFileErrWrite);
        return 0;
      }
      return WritePlain(hFile, lpData, cbSize, pwMethod, pcbWritten);
    }
    if (_lwrite(hFile, lpWork, packed) != packed) {
      AppFileSegReportError(kAppFileErrWrite);
      return 0;
    }
    done += piece;
  }
  *pwMethod = kSegZeroRun;
  *pcbWritten = total;
  return cbSize;
}

DWORD AppFileReadZeroRun(HFILE hFile, BYTE* lpDest, DWORD cbSize) {
  // A group is at most 16 bytes, so fewer than 16 buffered bytes may hold a partial group.
  enum : UINT { kSmallRead = 512, kLargeRead = 4096, kGroupMax = 16 };
  BYTE buf[kLargeRead + kGroupMax];
  UINT cbRead = cbSize > kSmallRead ? (UINT)kLargeRead : (UINT)kSmallRead;
  UINT pos = 0, buffered = 0;
  BOOL atEnd = FALSE;
  DWORD done = 0;
  while (done < cbSize) {
    DWORD rest = cbSize - done;
    if (buffered < kGroupMax && !atEnd) {
      memmove(buf, buf + pos, buffered);
      pos = 0;
      // Read no further ahead than the rest of the image needs, in steps of 256 bytes.
      UINT want = rest >= cbRead ? cbRead : (UINT)((rest + 255) & ~(DWORD)255);
      UINT n = _lread(hFile, buf + buffered, want < cbRead ? want : cbRead);
      if (n == (UINT)HFILE_ERROR || n == 0) {
        atEnd = TRUE;
      } else {
        buffered += n;
      }
      if (buffered == 0) break;
    }
    UINT consumed = 0;
    DWORD produced = 0;
    if (!AppFileZeroRunDecode(lpDest + done, rest, buf + pos, buffered, &consumed, &produced) ||
        produced == 0)
      break;  // a group past the end of the image or of the input
    pos += consumed;
    buffered -= consumed;
    done += produced;
  }
  if (done < cbSize) {
    AppFileSegReportError(kAppFileErrRead);
    return 0;
  }
  return cbSize;
}

// ---------------------------------------------------------------------------------------------
// Implode and explode

DWORD AppFileImplodeToFile(HFILE hFile, const BYTE* lpData, DWORD cbSize, WORD* pwMethod,
                           DWORD* pcbWritten) {
  if (s_nCompressSegments == 0) return WritePlain(hFile, lpData, cbSize, pwMethod, pcbWritten);
  *pwMethod = kSegPlain;
  *pcbWritten = 0;
  if (cbSize == 0) return 0;
  char* lpWork = (char*)WorkBuffer();
  if (!lpWork) return WritePlain(hFile, lpData, cbSize, pwMethod, pcbWritten);
  StartTransfer();
  s_xfer.mem.src = lpData;
  s_xfer.mem.srcLeft = cbSize;
  s_xfer.hFile = hFile;
  unsigned type = DCL_BINARY, dict = kSegDictSize;
  unsigned rc = DclImplode(AppFilePkReadMem, AppFilePkWriteFile, lpWork, &s_xfer, &type, &dict);
  if (rc != DCL_OK || s_xfer.fShortWrite) {
    AppFileSegReportError(kAppFileErrWrite);
    return 0;
  }
  *pwMethod = kSegImplode;
  *pcbWritten = s_xfer.cbProduced;
  return s_xfer.cbConsumed;
}

DWORD AppFileExplodeFromFile(HFILE hFile, BYTE* lpDest, DWORD cbSize) {
  if (cbSize == 0) return 0;
  char* lpWork = (char*)WorkBuffer();
  if (!lpWork) {
    AppFileSegReportError(kAppFileErrRead);
    return 0;
  }
  StartTransfer();
  s_xfer.hFile = hFile;
  s_xfer.mem.dst = lpDest;
  s_xfer.mem.dstLeft = cbSize;
  if (DclExplode(AppFilePkReadFile, AppFilePkWriteMem, lpWork, &s_xfer) != DCL_OK) {
    AppFileSegReportError(kAppFileErrRead);
    return 0;
  }
  return s_xfer.cbProduced;
}

DWORD AppFileImplodeMem(BYTE* lpDest, DWORD cbDest, const BYTE* lpSource, DWORD cbSource) {
  char* lpWork = StartMemTransfer(lpDest, cbDest, lpSource, cbSource);
  if (!lpWork) return 0;
  unsigned type = DCL_BINARY, dict = kMemDictSize;
  // A destination too small ends implode with an error: the truncated stream is not a result.
  if (DclImplode(AppFilePkReadMem, AppFilePkWriteMem, lpWork, &s_xfer, &type, &dict) != DCL_OK)
    return 0;
  return s_xfer.cbProduced;
}

DWORD AppFileExplodeMem(BYTE* lpDest, DWORD cbDest, const BYTE* lpSource, DWORD cbSource) {
  char* lpWork = StartMemTransfer(lpDest, cbDest, lpSource, cbSource);
  if (!lpWork) return 0;
  if (DclExplode(AppFilePkReadMem, AppFilePkWriteMem, lpWork, &s_xfer) != DCL_OK) return 0;
  return s_xfer.cbProduced;
}

// ---------------------------------------------------------------------------------------------

DWORD AppFileWriteSegData(HFILE hFile, const BYTE* lpData, DWORD cbSize, WORD* pwMethod,
                          DWORD* pcbWritten) {
  if (s_nCompressSegments == 0) return WritePlain(hFile, lpData, cbSize, pwMethod, pcbWritten);
  if (s_nCompressSegments == 1) return AppFileWriteZeroRun(hFile, lpData, cbSize, pwMethod, pcbWritten);
  return AppFileImplodeToFile(hFile, lpData, cbSize, pwMethod, pcbWritten);
}
