// The fixed code tables of the implode stream format. The format's codes are canonical codes with
// every bit inverted, sent most significant bit first; they follow from the code lengths alone,
// so only the published lengths are listed here and the codes are derived from them once.
#include "platform/dcl/codes.h"

namespace {

const BYTE kLenBits[kDclLenCodes] = {3, 2, 3, 3, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 7, 7};
const BYTE kLenExtra[kDclLenCodes] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
const WORD kLenBase[kDclLenCodes] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 16, 24, 40, 72, 136, 264};

const BYTE kDistBits[kDclDistCodes] = {
    2, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7,
    7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8};

const BYTE kLitBits[256] = {
    11, 12, 12, 12, 12, 12, 12, 12, 12, 8,  7,  12, 12, 7,  12, 12,  // 0x00
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 13, 12, 12, 12, 12, 12,  // 0x10
    4,  10, 8,  12, 10, 12, 10, 8,  7,  7,  8,  9,  7,  6,  7,  8,   // 0x20
    7,  6,  7,  7,  7,  7,  8,  7,  7,  8,  8,  12, 11, 7,  9,  11,  // 0x30
    12, 6,  7,  6,  6,  5,  7,  8,  8,  6,  11, 9,  6,  7,  6,  6,   // 0x40
    7,  11, 6,  6,  6,  7,  9,  8,  9,  9,  11, 8,  11, 9,  12, 8,   // 0x50
    12, 5,  6,  6,  6,  5,  6,  6,  6,  5,  11, 7,  5,  6,  5,  5,   // 0x60
    6,  10, 5,  5,  5,  5,  8,  7,  8,  8,  10, 11, 11, 12, 12, 12,  // 0x70
    13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13,  // 0x80
    13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13,  // 0x90
    13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13,  // 0xA0
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,  // 0xB0
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,  // 0xC0
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,  // 0xD0
    13, 12, 13, 13, 13, 12, 13, 13, 13, 12, 13, 13, 13, 13, 12, 13,  // 0xE0
    13, 13, 12, 12, 12, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13,  // 0xF0
};

// Assigns the codes of one table from its lengths: canonical order (shorter codes first, equal
// lengths in symbol order), each code inverted and bit-reversed so that it can be sent lowest
// bit first. Fills the decoding table of the given width.
void BuildCodes(const BYTE* bits, WORD* codes, unsigned count, WORD* decode, unsigned width) {
  unsigned perLength[16] = {};
  for (unsigned s = 0; s < count; s++) perLength[bits[s]]++;
  unsigned next[16] = {};
  unsigned code = 0;
  for (unsigned len = 1; len < 16; len++) {
    next[len] = code;
    code = (code + perLength[len]) << 1;
  }
  for (unsigned s = 0; s < count; s++) {
    unsigned len = bits[s];
    unsigned c = ~next[len]++ & ((1u << len) - 1);
    unsigned reversed = 0;
    for (unsigned i = 0; i < len; i++) reversed |= ((c >> i) & 1) << (len - 1 - i);
    codes[s] = (WORD)reversed;
    for (unsigned fill = reversed; fill < (1u << width); fill += 1u << len)
      decode[fill] = (WORD)(s | (len << 8));
  }
}

DclCodes MakeCodes() {
  DclCodes t{};
  for (unsigned i = 0; i < kDclLenCodes; i++) {
    t.lenBits[i] = kLenBits[i];
    t.lenExtra[i] = kLenExtra[i];
    t.lenBase[i] = kLenBase[i];
  }
  for (unsigned i = 0; i < kDclDistCodes; i++) t.distBits[i] = kDistBits[i];
  for (unsigned i = 0; i < 256; i++) t.litBits[i] = kLitBits[i];
  BuildCodes(t.lenBits, t.lenCode, kDclLenCodes, t.lenDecode, kDclLenWidth);
  BuildCodes(t.distBits, t.distCode, kDclDistCodes, t.distDecode, kDclDistWidth);
  BuildCodes(t.litBits, t.litCode, 256, t.litDecode, kDclLitWidth);
  for (unsigned c = 0; c < kDclLenCodes; c++)
    for (unsigned len = kLenBase[c]; len < kLenBase[c] + (1u << kLenExtra[c]); len++)
      t.lenClass[len] = (BYTE)c;
  return t;
}

}  // namespace

const DclCodes& DclGetCodes() {
  static const DclCodes codes = MakeCodes();
  return codes;
}
