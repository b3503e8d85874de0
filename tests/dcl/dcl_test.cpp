// Implode and explode: the published code values and stream, round trips at each dictionary size,
// streaming in small pieces, and clean failure on truncated, corrupt or oversized streams.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/dcl/codes.h"
#include "platform/dcl/dcl.h"

namespace {

typedef std::vector<BYTE> Bytes;

Bytes Implode(const Bytes& in, unsigned dict, unsigned type = DCL_BINARY) {
  Bytes out(in.size() * 2 + 64);  // coded literals take up to 14 bits
  size_t len = 0;
  EXPECT_EQ(DclImplodeMem(out.data(), out.size(), in.data(), in.size(), type, dict, &len), DCL_OK);
  out.resize(len);
  return out;
}

unsigned Explode(const Bytes& in, Bytes* out, size_t room) {
  out->assign(room, 0);
  size_t len = 0;
  unsigned rc = DclExplodeMem(out->data(), room, in.data(), in.size(), &len);
  out->resize(len);
  return rc;
}

Bytes RandomBytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (BYTE& x : b) x = (BYTE)rng();
  return b;
}

Bytes Text(size_t n) {
  static const char* kWords[] = {"Set ", "nCount ", "= ", "SqlPrepare( ", "hSql, ", "'SELECT ",
                                 "NAME ", "FROM ", "CUSTOMER' ", ")\r\n", "If ", "Call ",
                                 "bOk ", "Else\r\n", "    ", "! the order form\r\n"};
  std::mt19937 rng(7);
  Bytes b;
  while (b.size() < n) {
    const char* w = kWords[rng() % 16];
    b.insert(b.end(), w, w + strlen(w));
  }
  b.resize(n);
  return b;
}

// A bit writer for hand-made streams: values are sent lowest bit first.
struct Bits {
  Bytes bytes;
  unsigned used = 0;
  Bits& Put(unsigned value, unsigned n) {
    for (unsigned i = 0; i < n; i++, used++) {
      if (used % 8 == 0) bytes.push_back(0);
      bytes.back() |= (BYTE)(((value >> i) & 1) << (used % 8));
    }
    return *this;
  }
};

}  // namespace

// The derived codes must be a complete prefix code and agree with published code values.
TEST(DclCodes, DerivedCodesMatchThePublishedTables) {
  const DclCodes& t = DclGetCodes();
  const WORD kLenCode[16] = {0x05, 0x03, 0x01, 0x06, 0x0A, 0x02, 0x0C, 0x14,
                             0x04, 0x18, 0x08, 0x30, 0x10, 0x20, 0x40, 0x00};
  for (unsigned i = 0; i < 16; i++) EXPECT_EQ(t.lenCode[i], kLenCode[i]) << i;
  const struct { unsigned sym; WORD code; } kDist[] = {
      {0, 0x03}, {1, 0x0D}, {6, 0x01}, {7, 0x3E}, {21, 0x22}, {22, 0x42}, {47, 0x08}, {48, 0xF0}, {63, 0x00}};
  for (auto& d : kDist) EXPECT_EQ(t.distCode[d.sym], d.code) << d.sym;
  const struct { unsigned sym; WORD code; } kLit[] = {
      {0x00, 0x0490}, {0x01, 0x0FE0}, {0x09, 0x00B8}, {0x0A, 0x0062}, {0x0D, 0x0022}, {0x20, 0x000F}};
  for (auto& l : kLit) EXPECT_EQ(t.litCode[l.sym], l.code) << l.sym;
  // Every decoding entry names a symbol whose own code reproduces the index: the code is
  // prefix-free and complete, so no bit pattern is undecodable.
  struct Table { const WORD* decode; const WORD* code; const BYTE* bits; unsigned width; };
  const Table kTables[] = {{t.lenDecode, t.lenCode, t.lenBits, kDclLenWidth},
                           {t.distDecode, t.distCode, t.distBits, kDclDistWidth},
                           {t.litDecode, t.litCode, t.litBits, kDclLitWidth}};
  for (const Table& tb : kTables) {
    for (unsigned idx = 0; idx < (1u << tb.width); idx++) {
      unsigned sym = tb.decode[idx] & 0xFF, len = tb.decode[idx] >> 8;
      ASSERT_EQ(len, tb.bits[sym]);
      ASSERT_EQ(idx & ((1u << len) - 1), tb.code[sym]) << idx;
    }
  }
}

TEST(DclExplode, PublishedVector) {
  const Bytes stream = {0x00, 0x04, 0x82, 0x24, 0x25, 0x8F, 0x80, 0x7F};
  Bytes out;
  ASSERT_EQ(Explode(stream, &out, 100), DCL_OK);
  EXPECT_EQ(std::string(out.begin(), out.end()), "AIAIAIAIAIAIA");
  // Our encoder writes the same stream for that text.
  const std::string text = "AIAIAIAIAIAIA";
  EXPECT_EQ(Implode(Bytes(text.begin(), text.end()), 1024), stream);
}

TEST(DclImplode, RoundTripsAtEachDictionarySize) {
  Bytes longest = RandomBytes(600, 3);
  longest.insert(longest.end(), longest.begin(), longest.begin() + 520);  // a 518 match and more
  struct Input { const char* name; Bytes data; };
  const Input kInputs[] = {
      {"empty", {}},
      {"one byte", {0x41}},
      {"all zeros", Bytes(70000, 0)},
      {"random", RandomBytes(40000, 1)},
      {"text", Text(60000)},
      {"longest match", longest},
  };
  for (unsigned dict : {1024u, 2048u, 4096u}) {
    for (unsigned type : {DCL_BINARY, DCL_ASCII}) {
      for (const Input& in : kInputs) {
        SCOPED_TRACE(std::string(in.name) + " dict " + std::to_string(dict) + " type " +
                     std::to_string(type));
        Bytes packed = Implode(in.data, dict, type);
        ASSERT_GE(packed.size(), 4u);
        EXPECT_EQ(packed[0], type);
        EXPECT_EQ(packed[1], dict == 1024 ? 4 : dict == 2048 ? 5 : 6);
        Bytes back;
        ASSERT_EQ(Explode(packed, &back, in.data.size() + 16), DCL_OK);
        EXPECT_TRUE(back == in.data);
      }
    }
    // The farthest distance: a random block of exactly the dictionary size, repeated, packs to
    // little more than one copy.
    SCOPED_TRACE("farthest distance, dict " + std::to_string(dict));
    Bytes block = RandomBytes(dict, dict), twice = block;
    twice.insert(twice.end(), block.begin(), block.end());
    Bytes packed = Implode(twice, dict);
    EXPECT_LT(packed.size(), dict * 9 / 8 + 32);
    Bytes back;
    ASSERT_EQ(Explode(packed, &back, twice.size()), DCL_OK);
    EXPECT_TRUE(back == twice);
  }
  // One literal and one match of the longest length: 9 + 22 bits, then the 16-bit end code.
  EXPECT_EQ(Implode(Bytes(519, 0), 1024).size(), 2u + 6u);
  // Zeros and text shrink well.
  EXPECT_LT(Implode(Bytes(70000, 0), 1024).size(), 400u);  // 22 bits per 518 bytes
  EXPECT_LT(Implode(Text(60000), 4096).size(), 60000u / 4);
}

namespace {

// Callbacks that move at most a few bytes per call, to drive both routines in small pieces.
struct Trickle {
  const Bytes* in;
  size_t inPos = 0;
  Bytes out;
  unsigned step = 0;
};
unsigned TrickleRead(char* buf, unsigned* size, void* param) {
  Trickle* t = (Trickle*)param;
  size_t n = std::min<size_t>({*size, t->in->size() - t->inPos, 1 + t->step++ % 7});
  memcpy(buf, t->in->data() + t->inPos, n);
  t->inPos += n;
  return (unsigned)n;
}
unsigned TrickleWrite(char* buf, unsigned* size, void* param) {
  Trickle* t = (Trickle*)param;
  t->out.insert(t->out.end(), buf, buf + *size);
  return *size;
}

}  // namespace

TEST(DclImplode, SmallPiecesGiveTheSameStream) {
  Bytes data = Text(30000);
  data.insert(data.end(), 5000, 0);
  std::vector<char> work(DCL_IMPLODE_WORK_SIZE + 1);
  for (unsigned dict : {1024u, 4096u}) {
    Trickle t;
    t.in = &data;
    unsigned type = DCL_BINARY, d = dict;
    // An odd address: the routines must not rely on the work buffer's alignment.
    ASSERT_EQ(DclImplode(TrickleRead, TrickleWrite, work.data() + 1, &t, &type, &d), DCL_OK);
    EXPECT_EQ(t.out, Implode(data, dict));

    Trickle back;
    back.in = &t.out;
    ASSERT_EQ(DclExplode(TrickleRead, TrickleWrite, work.data() + 1, &back), DCL_OK);
    EXPECT_TRUE(back.out == data);
  }
}

TEST(DclExplode, EveryTruncationFailsCleanly) {
  Bytes data = Text(3000);
  data.insert(data.end(), 600, 0);
  for (unsigned type : {DCL_BINARY, DCL_ASCII}) {
    Bytes packed = Implode(data, 2048, type);
    for (size_t cut = 0; cut < packed.size(); cut++) {
      Bytes part(packed.begin(), packed.begin() + cut), out;
      ASSERT_NE(Explode(part, &out, data.size()), DCL_OK) << cut;
      ASSERT_LE(out.size(), data.size());
    }
  }
}

TEST(DclExplode, FullDestinationIsAnErrorNotAnOverrun) {
  Bytes data = Text(20000);
  Bytes packed = Implode(data, 4096);
  for (size_t room : {size_t(0), size_t(1), size_t(4095), size_t(8192), data.size() - 1}) {
    SCOPED_TRACE(room);
    Bytes out(room + 64, 0xEE);
    size_t len = 0;
    EXPECT_EQ(DclExplodeMem(out.data(), room, packed.data(), packed.size(), &len), DCL_ABORT);
    EXPECT_EQ(len, room);
    for (size_t i = room; i < out.size(); i++) ASSERT_EQ(out[i], 0xEE);
  }
  Bytes out;
  EXPECT_EQ(Explode(packed, &out, data.size()), DCL_OK);  // exactly the room is fine
}

TEST(DclImplode, FullDestinationAndBadArgumentsAreErrors) {
  Bytes data = RandomBytes(5000, 9), out(100);
  size_t len = 0;
  EXPECT_EQ(DclImplodeMem(out.data(), out.size(), data.data(), data.size(), DCL_BINARY, 1024, &len),
            DCL_ABORT);
  EXPECT_EQ(DclImplodeMem(out.data(), out.size(), data.data(), 10, DCL_BINARY, 512, &len),
            DCL_INVALID_DICTSIZE);
  EXPECT_EQ(DclImplodeMem(out.data(), out.size(), data.data(), 10, 2, 1024, &len), DCL_INVALID_MODE);
}

TEST(DclExplode, CorruptStreamsAreRefused) {
  // The 13-byte text's match token (distance 2, length 11) placed before any literal.
  Bits early;
  early.Put(0, 8).Put(4, 8).Put(1, 1).Put(0x04, 5).Put(1, 1).Put(0x03, 2).Put(1, 4);
  early.Put(1, 1).Put(0, 7).Put(0xFF, 8);
  // A literal, then a distance of 2 with one byte produced.
  Bits farther;
  farther.Put(0, 8).Put(4, 8).Put(0x41 << 1, 9).Put(1, 1).Put(0x05, 3).Put(0x03, 2).Put(1, 2);
  farther.Put(1, 1).Put(0, 7).Put(0xFF, 8);
  struct Case { const char* name; Bytes stream; unsigned rc; };
  const Case kCases[] = {
      {"no input", {}, DCL_BAD_DATA},
      {"header only", {0x00, 0x04}, DCL_BAD_DATA},
      {"literal mode 2", {0x02, 0x04, 0x01, 0xFF}, DCL_INVALID_MODE},
      {"dictionary bits 3", {0x00, 0x03, 0x01, 0xFF}, DCL_INVALID_DICTSIZE},
      {"dictionary bits 7", {0x00, 0x07, 0x01, 0xFF}, DCL_INVALID_DICTSIZE},
      {"distance before the start", early.bytes, DCL_BAD_DATA},
      {"distance past what was produced", farther.bytes, DCL_BAD_DATA},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Bytes out;
    EXPECT_EQ(Explode(c.stream, &out, 64), c.rc);
  }
  // The end code alone is a valid empty stream.
  Bytes out;
  EXPECT_EQ(Explode({0x00, 0x04, 0x01, 0xFF}, &out, 64), DCL_OK);
  EXPECT_TRUE(out.empty());
}
