// Explode: expands one implode stream, pulled through a read callback and pushed through a write
// callback. Owns the explode state record that lives in the caller's work buffer: the input
// buffer, the bit reader and the output window (the last 4096 bytes produced plus the bytes not
// yet handed to the write callback). Every length, distance and input byte is checked, so a
// corrupt or truncated stream ends with an error code and never writes outside the window.
#include <cstdint>
#include <cstring>
#include <new>

#include "platform/dcl/codes.h"
#include "platform/dcl/dcl.h"

namespace {

enum : unsigned {
  kInSize = 2048,
  kHistory = 4096,                 // the largest dictionary
  kFlushAt = kHistory + 4096,      // hand output over once this much is in the window
  kWindowSize = kFlushAt + kDclMaxMatch + 8,
};

struct ExplodeState {
  DclReadProc read;
  DclWriteProc write;
  void* param;
  const DclCodes* codes;
  uint64_t bitBuf;      // unread bits, lowest first
  unsigned bitCount;
  unsigned inPos, inLen;
  bool inEnd;           // the read callback reported the end of input
  unsigned outPos;      // bytes in the window
  unsigned outFlushed;  // window bytes already handed to the write callback
  uint64_t produced;    // bytes produced in all, for the distance check
  BYTE in[kInSize];
  BYTE window[kWindowSize];
};
static_assert(sizeof(ExplodeState) + alignof(ExplodeState) <= DCL_EXPLODE_WORK_SIZE,
              "explode state must fit the work buffer");

// Tops the bit buffer up to at least 57 bits, or to what the input still holds.
void Refill(ExplodeState* s) {
  while (s->bitCount <= 56) {
    if (s->inPos == s->inLen) {
      if (s->inEnd) return;
      unsigned want = kInSize;
      unsigned got = s->read((char*)s->in, &want, s->param);
      if (got == 0) {
        s->inEnd = true;
        return;
      }
      s->inPos = 0;
      s->inLen = got < kInSize ? got : kInSize;
    }
    s->bitBuf |= (uint64_t)s->in[s->inPos++] << s->bitCount;
    s->bitCount += 8;
  }
}

// Takes n (at most 16) bits; FALSE when the stream ends first.
inline bool GetBits(ExplodeState* s, unsigned n, unsigned* value) {
  if (s->bitCount < n) {
    Refill(s);
    if (s->bitCount < n) return false;
  }
  *value = (unsigned)(s->bitBuf & ((1u << n) - 1));
  s->bitBuf >>= n;
  s->bitCount -= n;
  return true;
}

// Decodes one symbol through a table of the given width; -1 when the stream ends inside the code.
inline int Decode(ExplodeState* s, const WORD* table, unsigned width) {
  if (s->bitCount < width) Refill(s);
  WORD entry = table[s->bitBuf & ((1u << width) - 1)];
  unsigned len = entry >> 8;
  if (len > s->bitCount) return -1;
  s->bitBuf >>= len;
  s->bitCount -= len;
  return entry & 0xFF;
}

// Hands the window's new bytes to the write callback and keeps the last 4096 as history.
bool Flush(ExplodeState* s, bool final) {
  unsigned count = s->outPos - s->outFlushed;
  if (count > 0) {
    unsigned offered = count;
    unsigned taken = s->write((char*)s->window + s->outFlushed, &offered, s->param);
    if (taken < count) return false;
  }
  s->outFlushed = s->outPos;
  if (!final && s->outPos > kHistory) {
    memmove(s->window, s->window + s->outPos - kHistory, kHistory);
    s->outPos = s->outFlushed = kHistory;
  }
  return true;
}

unsigned Expand(ExplodeState* s) {
  const DclCodes& t = *s->codes;
  unsigned mode, dictBits;
  if (!GetBits(s, 8, &mode) || !GetBits(s, 8, &dictBits)) return DCL_BAD_DATA;
  if (mode > DCL_ASCII) return DCL_INVALID_MODE;
  if (dictBits < 4 || dictBits > 6) return DCL_INVALID_DICTSIZE;
  for (;;) {
    if (s->outPos >= kFlushAt && !Flush(s, false)) return DCL_ABORT;
    unsigned flag;
    if (!GetBits(s, 1, &flag)) return DCL_BAD_DATA;
    if (flag == 0) {
      unsigned lit;
      if (mode == DCL_BINARY) {
        if (!GetBits(s, 8, &lit)) return DCL_BAD_DATA;
      } else {
        int sym = Decode(s, t.litDecode, kDclLitWidth);
        if (sym < 0) return DCL_BAD_DATA;
        lit = (unsigned)sym;
      }
      s->window[s->outPos++] = (BYTE)lit;
      s->produced++;
      continue;
    }
    int cls = Decode(s, t.lenDecode, kDclLenWidth);
    unsigned extra = 0;
    if (cls < 0 || !GetBits(s, t.lenExtra[cls], &extra)) return DCL_BAD_DATA;
    unsigned length = t.lenBase[cls] + extra;
    if (length == kDclEndLength) break;
    int high = Decode(s, t.distDecode, kDclDistWidth);
    unsigned lowBits = length == 2 ? 2 : dictBits, low = 0;
    if (high < 0 || !GetBits(s, lowBits, &low)) return DCL_BAD_DATA;
    unsigned distance = (((unsigned)high << lowBits) | low) + 1;
    if (distance > s->produced) return DCL_BAD_DATA;
    // The window holds at least 4096 bytes of history once 4096 were produced, and every
    // distance is at most 4096, so the source lies inside the window.
    BYTE* to = s->window + s->outPos;
    const BYTE* from = to - distance;
    for (unsigned i = 0; i < length; i++) to[i] = from[i];  // overlapping copies repeat bytes
    s->outPos += length;
    s->produced += length;
  }
  return Flush(s, true) ? DCL_OK : DCL_ABORT;
}

}  // namespace

unsigned DclExplode(DclReadProc read, DclWriteProc write, char* workBuf, void* param) {
  if (!read || !write || !workBuf) return DCL_BAD_DATA;
  void* place = workBuf + (-(uintptr_t)workBuf & (alignof(ExplodeState) - 1));
  ExplodeState* s = new (place) ExplodeState;
  s->read = read;
  s->write = write;
  s->param = param;
  s->codes = &DclGetCodes();
  s->bitBuf = 0;
  s->bitCount = 0;
  s->inPos = s->inLen = 0;
  s->inEnd = false;
  s->outPos = s->outFlushed = 0;
  s->produced = 0;
  return Expand(s);
}
