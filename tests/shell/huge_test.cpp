// Huge transfers: the pieces stay within 32 KB and 64 KB boundaries, the bytes arrive whole
// across selectors, short and failed transfers are counted as documented, and the CRC-32.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "shell/geometry.h"
#include "platform/win/kernel/kernel.h"
#include "shell/huge.h"

namespace {

// Checks the huge transfers on a block spanning several selectors, then the CRC-32 and the
// fixed-point parser. Pieces drives UtilHugePiece as a transfer loop would: take a piece, advance
// the far pointer, subtract. It ends only if no piece is zero while bytes remain. In the transfer
// test the bytes read from a file become the source for the copies and the checksum.
std::vector<DWORD> Pieces(FARPTR p, DWORD count) {
  std::vector<DWORD> out;
  while (count) {
    DWORD piece = UtilHugePiece(p, count);
    out.push_back(piece);
    p = KrnFarAdd(p, (LONG)piece);
    count -= piece;
  }
  return out;
}

TEST(HugeTransfer, PiecesNeverCrossA64KBoundary) {
  struct Case { const char* name; WORD offset; DWORD count; std::vector<DWORD> pieces; };
  // From F000 only 0x1000 bytes remain before the 64 KB boundary; then the 32 KB limit rules,
  // giving 0x8000 twice and a rest of 0x7000.
  const Case kCases[] = {
      {"offset F000", 0xF000, 0x18000, {0x1000, 0x8000, 0x8000, 0x7000}},
      {"aligned", 0, 0x10001, {0x8000, 0x8000, 0x1}},
      {"small inside a segment", 0x10, 0x20, {0x20}},
      {"nothing", 0x100, 0, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Pieces(MAKELP(0x1000, c.offset), c.count), c.pieces);
  }
}

TEST(HugeTransfer, ReadWriteAndCopyAcrossSelectors) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 0x30000);
  ASSERT_TRUE(block);
  ASSERT_TRUE(GlobalLock(block));
  FARPTR base = MAKELP(KrnGlobalSelector(block), 0);
  FARPTR at = KrnFarAdd(base, 0xF000);
  std::string path = std::string(testing::TempDir()) + "huge.bin";
  std::vector<BYTE> data(0x18000);
  // i * 7 alone repeats after 256 bytes; with i >> 9 added, a piece misplaced by 0x8000 differs by
  // 64.
  for (size_t i = 0; i < data.size(); i++) data[i] = (BYTE)(i * 7 + (i >> 9));
  FILE* f = fopen(path.c_str(), "wb");
  fwrite(data.data(), 1, data.size(), f);
  fclose(f);

  HFILE h = _lopen(path.c_str(), OF_READ);
  ASSERT_NE(h, HFILE_ERROR);
  EXPECT_EQ(UtilHugeRead(h, at, 0x18000), 0x18000);
  // Past the end: the short piece counts.
  _llseek(h, 0x17F00, SEEK_BEGIN);
  EXPECT_EQ(UtilHugeRead(h, base, 0x1000), 0x100);
  EXPECT_EQ(UtilHugeRead(h, base, 0), 0);
  _lclose(h);
  for (DWORD i = 0; i < 0x18000; i += 0x1111)
    ASSERT_EQ(*(BYTE*)FarToNative(KrnFarAdd(at, (LONG)i)), data[i]) << i;

  // Both copy targets lie outside the source range 0xF000 to 0x27000, so the checksum below still
  // sees the file's bytes.
  FARPTR copy = KrnFarAdd(base, 0x28000 - 0x300);
  MemHugeCopy(KrnFarAdd(base, 0x100), at, 0x200);
  MemHugeCopy(copy, at, 0x300);
  EXPECT_EQ(*(BYTE*)FarToNative(KrnFarAdd(copy, 0x2FF)), data[0x2FF]);

  DWORD whole = UtilCrc32(data.data(), (DWORD)data.size(), 0xFFFFFFFF);
  EXPECT_EQ(UtilCrc32Huge(at, 0x18000, 0xFFFFFFFF), whole);
  // A failed transfer with nothing done answers -1.
  EXPECT_EQ(UtilHugeWrite(HFILE_ERROR, at, 0x10), -1);
  GlobalUnlock(block);
  GlobalFree(block);
  remove(path.c_str());
}

TEST(Crc32, KnownValue) {
  const char* text = "123456789";
  // UtilCrc32 returns the running value; the final inversion is the caller's.
  EXPECT_EQ(UtilCrc32((const BYTE*)text, 9, 0xFFFFFFFF) ^ 0xFFFFFFFF, 0xCBF43926u);
}

TEST(WobParseFixed, ThreeDecimals) {
  struct Case { const char* name; const char* text; BOOL ok; LONG value; };
  const Case kCases[] = {
      {"one and a half", "1.5", TRUE, 1500},      {"leading point", "-.125", TRUE, -125},
      {"extra decimals cut", "1.2345", TRUE, 1234}, {"empty", "", TRUE, 0},
      {"two points", "1.2.3", FALSE, 0},           {"late minus", "1-2", FALSE, 0},
      {"letters", "abc", FALSE, 0},                {"overflow", "2147483647", FALSE, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Starting from 99 shows that a refused text stores 0 too. 2147483647 is refused because its
    // value times 1000 does not fit a LONG.
    LONG v = 99;
    EXPECT_EQ(WobParseFixed(&v, c.text, 3), c.ok);
    EXPECT_EQ(v, c.value);
  }
}

}  // namespace
