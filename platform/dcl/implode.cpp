// Implode: compresses what a read callback delivers into one implode stream handed to a write
// callback. Owns the implode state record that lives in the caller's work buffer: the sliding
// window (4096 bytes of history plus the input read ahead), the hash chains that find matches and
// the bit writer. Matches are found through a chain of earlier positions with the same three
// bytes (and the latest position with the same two bytes, for the short near matches the format
// allows), and chosen with one step of lazy evaluation weighed by the bits each choice costs.
#include <cstdint>
#include <cstring>
#include <new>

#include "platform/dcl/codes.h"
#include "platform/dcl/dcl.h"

namespace {

enum : unsigned {
  kHistory = 4096,                   // kept before the current position: the largest dictionary
  kWindowSize = kHistory + 5120,     // history plus input read ahead
  kLookahead = kDclMaxMatch + 1,     // read more once fewer bytes than this are ahead
  kRing = 4096,                      // chain links, one per position of the largest dictionary
  kHashSize = 4096,
  kOutSize = 1024,
  kMaxChain = 256,                   // chain steps per position
  kNiceLength = 128,                  // a match this long ends the search
  kNoLazy = 64,                      // a match this long is taken without looking one ahead
  kNearDistance = 256,               // the farthest distance of a two-byte match
};

// Positions in the tables are absolute input positions modulo 65536. A stale entry can only name
// some earlier position of the window; every candidate is checked byte by byte, so such an entry
// costs a comparison and never a wrong match.
struct ImplodeState {
  DclReadProc read;
  DclWriteProc write;
  void* param;
  const DclCodes* codes;
  unsigned type, dictBits, dictSize, litCost;
  uint64_t bitBuf;
  unsigned bitCount, outLen;
  unsigned cur, winLen;   // current position and bytes held, as window offsets
  uint32_t base;          // absolute input position of window[0]
  bool inEnd, failed;
  WORD prev[kRing];       // previous position with the same three-byte hash
  WORD head3[kHashSize];  // latest position per three-byte hash
  WORD head2[kHashSize];  // latest position per two-byte hash
  BYTE out[kOutSize + 16];
  BYTE window[kWindowSize + 8];  // 8 bytes of slack for word-wise comparison
};
static_assert(sizeof(ImplodeState) + alignof(ImplodeState) <= DCL_IMPLODE_WORK_SIZE,
              "implode state must fit the work buffer");

struct Match {
  unsigned len, dist;
  int saving;  // bits saved against sending the bytes as literals
};

inline unsigned Hash3(const BYTE* p) {
  uint32_t v = (uint32_t)p[0] << 16 | (uint32_t)p[1] << 8 | p[2];
  return (v * 2654435761u) >> 20;
}
inline unsigned Hash2(const BYTE* p) {
  uint32_t v = (uint32_t)p[0] << 8 | p[1];
  return (v * 2654435761u) >> 20;
}

void FlushOut(ImplodeState* s) {
  if (s->outLen == 0 || s->failed) return;
  unsigned offered = s->outLen;
  unsigned taken = s->write((char*)s->out, &offered, s->param);
  if (taken < s->outLen) s->failed = true;
  s->outLen = 0;
}

inline void PutBits(ImplodeState* s, unsigned value, unsigned n) {
  s->bitBuf |= (uint64_t)value << s->bitCount;
  s->bitCount += n;
  if (s->bitCount >= 32) {
    uint32_t word = (uint32_t)s->bitBuf;
    BYTE* o = s->out + s->outLen;
    o[0] = (BYTE)word;
    o[1] = (BYTE)(word >> 8);
    o[2] = (BYTE)(word >> 16);
    o[3] = (BYTE)(word >> 24);
    s->outLen += 4;
    s->bitBuf >>= 32;
    s->bitCount -= 32;
    if (s->outLen >= kOutSize) FlushOut(s);
  }
}

inline unsigned LowBits(const ImplodeState* s, unsigned len) { return len == 2 ? 2 : s->dictBits; }

// Bits that a match costs in the stream.
inline unsigned MatchCost(const ImplodeState* s, unsigned len, unsigned dist) {
  const DclCodes& t = *s->codes;
  unsigned cls = t.lenClass[len], low = LowBits(s, len);
  return 1 + t.lenBits[cls] + t.lenExtra[cls] + t.distBits[(dist - 1) >> low] + low;
}

inline void EmitLiteral(ImplodeState* s, BYTE b) {
  if (s->type == DCL_BINARY) {
    PutBits(s, (unsigned)b << 1, 9);
  } else {
    PutBits(s, (unsigned)s->codes->litCode[b] << 1, 1 + s->codes->litBits[b]);
  }
}

void EmitMatch(ImplodeState* s, unsigned len, unsigned dist) {
  const DclCodes& t = *s->codes;
  unsigned cls = t.lenClass[len];
  PutBits(s, 1 | (unsigned)t.lenCode[cls] << 1, 1 + t.lenBits[cls]);
  if (t.lenExtra[cls]) PutBits(s, len - t.lenBase[cls], t.lenExtra[cls]);
  if (len == kDclEndLength) return;
  unsigned low = LowBits(s, len), d = dist - 1;
  PutBits(s, t.distCode[d >> low], t.distBits[d >> low]);
  PutBits(s, d & ((1u << low) - 1), low);
}

// Length of the common run of a and b, at most limit. The window's slack makes the word reads safe.
inline unsigned MatchLength(const BYTE* a, const BYTE* b, unsigned limit) {
  unsigned n = 0;
  while (n < limit) {
    uint64_t x, y;
    memcpy(&x, a + n, 8);
    memcpy(&y, b + n, 8);
    uint64_t diff = x ^ y;
    if (diff) {
      n += (unsigned)__builtin_ctzll(diff) >> 3;
      return n < limit ? n : limit;
    }
    n += 8;
  }
  return limit;
}

Match FindMatch(ImplodeState* s) {
  Match best{0, 0, 0};
  unsigned p = s->cur, avail = s->winLen - p;
  unsigned limit = avail < kDclMaxMatch ? avail : kDclMaxMatch;
  if (limit < kDclMinMatch) return best;
  unsigned maxDist = p < s->dictSize ? p : s->dictSize;
  const BYTE* here = s->window + p;
  WORD curAbs = (WORD)(s->base + p);
  if (limit >= 3) {
    WORD cand = s->head3[Hash3(here)];
    unsigned dist = (WORD)(curAbs - cand);
    for (unsigned chain = kMaxChain; chain > 0 && dist >= 1 && dist <= maxDist; chain--) {
      const BYTE* m = here - dist;
      if (m[best.len] == here[best.len] && m[0] == here[0] && m[1] == here[1]) {
        unsigned len = MatchLength(m, here, limit);
        if (len >= 3) {
          int saving = (int)(len * s->litCost) - (int)MatchCost(s, len, dist);
          if (saving > best.saving) best = Match{len, dist, saving};
          if (len == limit || len >= kNiceLength) break;
        }
      }
      WORD next = s->prev[cand & (kRing - 1)];
      unsigned nextDist = (WORD)(curAbs - next);
      if (nextDist <= dist) break;  // a link overwritten by a newer position
      cand = next;
      dist = nextDist;
    }
  }
  if (best.len < 3) {
    unsigned dist = (WORD)(curAbs - s->head2[Hash2(here)]);
    if (dist >= 1 && dist <= maxDist && dist <= kNearDistance && here[-(int)dist] == here[0] &&
        here[1 - (int)dist] == here[1]) {
      unsigned len = MatchLength(here - dist, here, limit);
      int saving = (int)(len * s->litCost) - (int)MatchCost(s, len, dist);
      if (saving > best.saving) best = Match{len, dist, saving};
    }
  }
  return best;
}

inline void Insert(ImplodeState* s, unsigned p) {
  WORD abs = (WORD)(s->base + p);
  const BYTE* at = s->window + p;
  if (p + 3 <= s->winLen) {
    unsigned h = Hash3(at);
    s->prev[abs & (kRing - 1)] = s->head3[h];
    s->head3[h] = abs;
  }
  if (p + 2 <= s->winLen) s->head2[Hash2(at)] = abs;
}

// Keeps 4096 bytes of history before the current position and reads ahead as far as the
// window allows.
void Fill(ImplodeState* s) {
  if (s->cur > kHistory) {
    unsigned shift = s->cur - kHistory;
    memmove(s->window, s->window + shift, s->winLen - shift);
    s->base += shift;
    s->cur -= shift;
    s->winLen -= shift;
  }
  while (!s->inEnd && s->winLen < kWindowSize) {
    unsigned want = kWindowSize - s->winLen;
    unsigned got = s->read((char*)s->window + s->winLen, &want, s->param);
    if (got == 0) {
      s->inEnd = true;
      break;
    }
    s->winLen += got < kWindowSize - s->winLen ? got : kWindowSize - s->winLen;
  }
}

void Compress(ImplodeState* s) {
  bool pending = false;  // a match found at cur - 1 waits for the lazy check
  Match prev{0, 0, 0};
  while (!s->failed) {
    if (!s->inEnd && s->winLen - s->cur < kLookahead) Fill(s);
    if (s->cur >= s->winLen) break;
    Match m = FindMatch(s);
    Insert(s, s->cur);
    if (pending) {
      // A literal here and the new match, against the pending match: the cheaper per byte wins.
      if (m.len > 0 && (s->litCost + MatchCost(s, m.len, m.dist)) * prev.len <
                           MatchCost(s, prev.len, prev.dist) * (m.len + 1)) {
        EmitLiteral(s, s->window[s->cur - 1]);
        prev = m;
        s->cur++;
        continue;
      }
      EmitMatch(s, prev.len, prev.dist);
      unsigned end = s->cur - 1 + prev.len;
      for (unsigned q = s->cur + 1; q < end; q++) Insert(s, q);
      s->cur = end;
      pending = false;
      continue;
    }
    if (m.len >= kNoLazy) {
      EmitMatch(s, m.len, m.dist);
      unsigned end = s->cur + m.len;
      for (unsigned q = s->cur + 1; q < end; q++) Insert(s, q);
      s->cur = end;
    } else if (m.len >= kDclMinMatch) {
      pending = true;
      prev = m;
      s->cur++;
    } else {
      EmitLiteral(s, s->window[s->cur]);
      s->cur++;
    }
  }
  if (pending) EmitMatch(s, prev.len, prev.dist);
  EmitMatch(s, kDclEndLength, 0);
  while (s->bitCount > 0) {
    s->out[s->outLen++] = (BYTE)s->bitBuf;
    s->bitBuf >>= 8;
    s->bitCount = s->bitCount > 8 ? s->bitCount - 8 : 0;
  }
  FlushOut(s);
}

}  // namespace

unsigned DclImplode(DclReadProc read, DclWriteProc write, char* workBuf, void* param,
                    unsigned* type, unsigned* dictSize) {
  if (!read || !write || !workBuf || !type || !dictSize) return DCL_BAD_DATA;
  if (*type != DCL_BINARY && *type != DCL_ASCII) return DCL_INVALID_MODE;
  unsigned dictBits = *dictSize == 1024 ? 4 : *dictSize == 2048 ? 5 : *dictSize == 4096 ? 6 : 0;
  if (dictBits == 0) return DCL_INVALID_DICTSIZE;
  void* place = workBuf + (-(uintptr_t)workBuf & (alignof(ImplodeState) - 1));
  ImplodeState* s = new (place) ImplodeState;
  memset((void*)s, 0, sizeof(ImplodeState));
  s->read = read;
  s->write = write;
  s->param = param;
  s->codes = &DclGetCodes();
  s->type = *type;
  s->dictBits = dictBits;
  s->dictSize = *dictSize;
  s->litCost = 9;  // coded literals vary; nine bits is near their average on text as well
  s->out[0] = (BYTE)s->type;
  s->out[1] = (BYTE)dictBits;
  s->outLen = 2;
  Compress(s);
  return s->failed ? DCL_ABORT : DCL_OK;
}
