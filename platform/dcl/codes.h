// The fixed code tables of the implode stream format, shared by the encoder and the decoder:
// the length classes, the distance codes and the coded-literal codes. Each code is stored as the
// value whose bits are sent lowest first. Only implode.cpp and explode.cpp include this.
#pragma once

#include "platform/win/wintypes.h"

enum : unsigned {
  kDclMinMatch = 2,
  kDclMaxMatch = 518,   // the longest match; the length 519 ends the stream
  kDclEndLength = 519,
  kDclLenCodes = 16,
  kDclDistCodes = 64,
  kDclLenWidth = 7,     // longest length code, in bits
  kDclDistWidth = 8,    // longest distance code
  kDclLitWidth = 13,    // longest coded literal
};

struct DclCodes {
  BYTE lenBits[kDclLenCodes];    // code length of each length class
  WORD lenCode[kDclLenCodes];
  BYTE lenExtra[kDclLenCodes];   // extra bits after the class code
  WORD lenBase[kDclLenCodes];    // smallest length of each class
  BYTE distBits[kDclDistCodes];  // code length of the high distance bits
  WORD distCode[kDclDistCodes];
  BYTE litBits[256];             // coded-literal code lengths
  WORD litCode[256];
  BYTE lenClass[kDclEndLength + 1];  // length -> class, for the encoder
  // Decoding tables, indexed by the next width bits of the stream: symbol | code length << 8.
  WORD lenDecode[1 << kDclLenWidth];
  WORD distDecode[1 << kDclDistWidth];
  WORD litDecode[1 << kDclLitWidth];
};

// The tables, built once on first use.
const DclCodes& DclGetCodes();
