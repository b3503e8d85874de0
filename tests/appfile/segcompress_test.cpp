// Segment compression: the zero-run packing vectors, pieces and their boundaries, storing and
// reading images by the CompressSegments setting, and the failures: truncated or overlong
// zero-run streams (2028), short writes (2029), a memory destination too small (0).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "outline/segcompress.h"

namespace {

typedef std::vector<BYTE> Bytes;

Bytes Pack(const Bytes& in) {
  Bytes out(35840);
  out.resize(AppFileZeroRunEncode((UINT)in.size(), in.data(), out.data()));
  return out;
}

// An item-heap-like image: short records of text and small numbers between runs of zeros.
Bytes HeapImage(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes b(n, 0);
  for (size_t i = 0; i + 40 < n; i += 16 + rng() % 48) {
    unsigned len = 2 + rng() % 12;
    for (unsigned k = 0; k < len; k++) b[i + k] = (BYTE)(rng() % 3 == 0 ? 0 : 'A' + rng() % 26);
  }
  return b;
}

Bytes RandomBytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (BYTE& x : b) x = (BYTE)(1 + rng() % 255);
  return b;
}

// A temporary file, removed at the end of the test.
struct TempFile {
  std::string path;
  HFILE h = HFILE_ERROR;
  TempFile() {
    char name[] = "/tmp/fdxsegXXXXXX";
    int fd = mkstemp(name);
    close(fd);
    path = name;
    h = _lopen(path.c_str(), OF_READWRITE);
  }
  ~TempFile() {
    if (h != HFILE_ERROR) _lclose(h);
    unlink(path.c_str());
  }
  LONG Size() {
    LONG here = _llseek(h, 0, SEEK_CURRENT), end = _llseek(h, 0, 2);
    _llseek(h, here, SEEK_BEGIN);
    return end;
  }
  void Rewind() { _llseek(h, 0, SEEK_BEGIN); }
};

// Reads an image back the way the segment loader does, by its method.
Bytes ReadImage(HFILE h, WORD method, DWORD size, DWORD* result) {
  Bytes out(size + 32, 0xEE);
  switch (method) {
    case kSegPlain:  // _lread moves at most 65535 bytes a call
      *result = 0;
      while (*result < size) {
        UINT n = _lread(h, out.data() + *result, std::min<DWORD>(size - *result, 32768));
        if (n == 0 || n == (UINT)HFILE_ERROR) break;
        *result += n;
      }
      break;
    case kSegZeroRun: *result = AppFileReadZeroRun(h, out.data(), size); break;
    default: *result = AppFileExplodeFromFile(h, out.data(), size); break;
  }
  for (size_t i = size; i < out.size(); i++) EXPECT_EQ(out[i], 0xEE) << "overrun at " << i;
  out.resize(size);
  return out;
}

// Stores the image at the start of a fresh file with the given setting and returns the stored
// bytes; the method used is returned through pwMethod.
Bytes StoreImage(TempFile& f, int setting, const Bytes& image, WORD* pwMethod) {
  AppFileSetCompressSegments(setting);
  DWORD written = 0;
  EXPECT_EQ(AppFileWriteSegData(f.h, image.data(), (DWORD)image.size(), pwMethod, &written),
            image.size());
  Bytes stored(written);
  f.Rewind();
  EXPECT_EQ(_lread(f.h, stored.data(), written), written);
  f.Rewind();
  return stored;
}

class SegCompress : public ::testing::Test {
 protected:
  void SetUp() override { AppFileSegClearError(); }
  void TearDown() override { AppFileSetCompressSegments(1); }
};

}  // namespace

TEST_F(SegCompress, PackingVectors) {
  Bytes sixteen = RandomBytes(16, 1);
  Bytes sixteenPacked = {0xF0};
  sixteenPacked.insert(sixteenPacked.end(), sixteen.begin(), sixteen.begin() + 15);
  sixteenPacked.push_back(0x10);
  sixteenPacked.push_back(sixteen[15]);
  // A group of 15 whose only zero is its second literal, followed by a 16th literal: the group
  // splits at the zero, which becomes the next group's control byte.
  Bytes split = {1, 0};
  for (BYTE b = 2; b <= 15; b++) split.push_back(b);
  Bytes splitPacked = {0x10, 1, 0xE1};
  for (BYTE b = 2; b <= 15; b++) splitPacked.push_back(b);
  struct Case { const char* name; Bytes in, packed; };
  const Case kCases[] = {
      {"20 zeros", Bytes(20, 0), {0x0F, 0x05}},
      {"single zero as literal", {1, 0, 2}, {0x30, 1, 0, 2}},
      {"second zero closes the group", {1, 0, 0, 2}, {0x10, 1, 0x12, 2}},
      {"16 non-zero bytes", sixteen, sixteenPacked},
      {"split at the zero", split, splitPacked},
      {"15 zeros exactly", Bytes(15, 0), {0x0F}},
      {"trailing zeros", {7, 0, 0, 0}, {0x10, 7, 0x03}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Pack(c.in), c.packed);
    Bytes back(c.in.size());
    UINT consumed = 0;
    DWORD produced = 0;
    EXPECT_TRUE(AppFileZeroRunDecode(back.data(), (DWORD)back.size(), c.packed.data(),
                                     (UINT)c.packed.size(), &consumed, &produced));
    EXPECT_EQ(consumed, c.packed.size());
    EXPECT_EQ(back, c.in);
  }
}

TEST_F(SegCompress, PackedPiecesRoundTripAndFitTheWorkBuffer) {
  Bytes alternate(32768);
  for (size_t i = 0; i < alternate.size(); i++) alternate[i] = i % 2 ? 0 : 0x55;
  Bytes pairs(32768);
  for (size_t i = 0; i < pairs.size(); i++) pairs[i] = i % 3 == 2 ? 0 : 0x33;
  struct Case { const char* name; Bytes in; };
  const Case kCases[] = {{"no zeros", RandomBytes(32768, 2)},
                         {"every other byte zero", alternate},
                         {"every third byte zero", pairs},
                         {"heap image", HeapImage(32768, 3)}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Bytes packed = Pack(c.in);
    EXPECT_LE(packed.size(), 35840u);
    Bytes back(c.in.size());
    UINT consumed = 0;
    DWORD produced = 0;
    EXPECT_TRUE(AppFileZeroRunDecode(back.data(), (DWORD)back.size(), packed.data(),
                                     (UINT)packed.size(), &consumed, &produced));
    EXPECT_EQ(produced, c.in.size());
    EXPECT_EQ(back, c.in);
  }
}

TEST_F(SegCompress, DecodeWaitsForInputAndStopsAtTheRoom) {
  const Bytes packed = {0x02, 0x31, 1, 2, 3, 0x40, 9, 9};  // the last group lacks two literals
  Bytes out(16, 0xEE);
  UINT consumed = 0;
  DWORD produced = 0;
  EXPECT_TRUE(AppFileZeroRunDecode(out.data(), 16, packed.data(), (UINT)packed.size(), &consumed,
                                   &produced));
  EXPECT_EQ(consumed, 5u);  // the control byte of the partial group is left in the input
  EXPECT_EQ(produced, 6u);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 6), (Bytes{0, 0, 0, 1, 2, 3}));
  // A group that runs past the room is refused before anything of it is written.
  out.assign(16, 0xEE);
  EXPECT_FALSE(AppFileZeroRunDecode(out.data(), 5, packed.data(), (UINT)packed.size(), &consumed,
                                    &produced));
  EXPECT_EQ(produced, 2u);
  EXPECT_EQ(out[2], 0xEE);
}

TEST_F(SegCompress, ImagesStoredAndReadBySetting) {
  Bytes heap = HeapImage(200000, 4), random = RandomBytes(70000, 5);
  Bytes saveOne = {0, 0, 9}, saveTwo = {0, 0, 0, 9};
  struct Case { const char* name; int setting; const Bytes* image; WORD method; };
  const Case kCases[] = {
      {"plain", 0, &heap, kSegPlain},
      {"zero-run shrinks", 1, &heap, kSegZeroRun},
      {"zero-run does not shrink", 1, &random, kSegPlain},
      {"zero-run saving one byte only", 1, &saveOne, kSegPlain},
      {"zero-run saving two bytes", 1, &saveTwo, kSegZeroRun},
      {"implode", 2, &heap, kSegImplode},
      {"implode whatever the result", 3, &random, kSegImplode},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    AppFileSetCompressSegments(c.setting);
    TempFile f;
    const BYTE lead[5] = {'M', 'G', 'D', 'R', 0};  // images start at any file position
    ASSERT_EQ(_lwrite(f.h, lead, 5), 5u);
    WORD method = 99;
    DWORD written = 0;
    DWORD size = (DWORD)c.image->size();
    EXPECT_EQ(AppFileWriteSegData(f.h, c.image->data(), size, &method, &written), size);
    EXPECT_EQ(method, c.method);
    EXPECT_EQ((LONG)written + 5, f.Size());
    if (c.image == &heap && c.method != kSegPlain) {
      EXPECT_LT(written, size / 2);
    }
    _llseek(f.h, 5, SEEK_BEGIN);
    DWORD result = 0;
    Bytes back = ReadImage(f.h, method, size, &result);
    EXPECT_EQ(result, size);
    EXPECT_TRUE(back == *c.image);
    EXPECT_EQ(AppFileSegLastError(), 0);
  }
  // An empty image writes nothing.
  TempFile f;
  WORD method = 99;
  DWORD written = 99;
  EXPECT_EQ(AppFileWriteZeroRun(f.h, saveOne.data(), 0, &method, &written), 0u);
  EXPECT_EQ(method, kSegPlain);
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(AppFileImplodeToFile(f.h, saveOne.data(), 0, &method, &written), 0u);
  EXPECT_EQ(f.Size(), 0);
}

TEST_F(SegCompress, GroupEndingAtAPieceBoundary) {
  // Zeros, then 15 literals that end exactly at byte 32768, then the next piece; and a piece
  // that ends with pending zeros.
  Bytes image(32768 * 3, 0);
  for (size_t i = 32768 - 15; i < 32768; i++) image[i] = (BYTE)i | 1;
  image[32768] = 0x77;
  image[2 * 32768 - 4] = 0x66;  // three zeros end the second piece
  image[2 * 32768] = 0x55;
  TempFile f;
  WORD method = 0;
  Bytes stored = StoreImage(f, 1, image, &method);
  ASSERT_EQ(method, kSegZeroRun);
  // The stream is the concatenation of the three pieces' streams.
  Bytes expected;
  for (size_t at = 0; at < image.size(); at += 32768) {
    Bytes piece(image.begin() + at, image.begin() + at + 32768), packed = Pack(piece);
    expected.insert(expected.end(), packed.begin(), packed.end());
  }
  EXPECT_EQ(stored, expected);
  DWORD result = 0;
  EXPECT_TRUE(ReadImage(f.h, method, (DWORD)image.size(), &result) == image);
  EXPECT_EQ(result, image.size());
}

TEST_F(SegCompress, TruncatedOrOverlongStreamsFailWith2028) {
  Bytes image = HeapImage(9000, 6);
  Bytes packed = Pack(image);
  ASSERT_GT(packed.size(), 100u);
  struct Case { const char* name; Bytes stream; DWORD size; };
  const Case kCases[] = {
      {"empty file", {}, 9000},
      {"cut inside a group", Bytes(packed.begin(), packed.begin() + 2), 9000},
      {"cut after half", Bytes(packed.begin(), packed.begin() + packed.size() / 2), 9000},
      {"last byte missing", Bytes(packed.begin(), packed.end() - 1), 9000},
      {"zeros past the end of the image", {0x0F, 0x0F}, 20},
      {"literals past the end of the image", {0x35, 1, 2, 3}, 6},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    AppFileSegClearError();
    TempFile f;
    if (!c.stream.empty()) {
      ASSERT_EQ(_lwrite(f.h, c.stream.data(), (UINT)c.stream.size()), c.stream.size());
    }
    f.Rewind();
    DWORD result = 99;
    ReadImage(f.h, kSegZeroRun, c.size, &result);
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(AppFileSegLastError(), kAppFileErrRead);
  }
}

TEST_F(SegCompress, TruncatedImplodedImageFails) {
  Bytes image = HeapImage(20000, 7);
  TempFile f;
  WORD method = 0;
  Bytes stored = StoreImage(f, 2, image, &method);
  ASSERT_EQ(method, kSegImplode);
  DWORD written = (DWORD)stored.size();
  for (DWORD cut : {0u, 1u, 2u, written / 2, written - 1}) {
    SCOPED_TRACE(cut);
    TempFile g;
    if (cut) {
      ASSERT_EQ(_lwrite(g.h, stored.data(), cut), cut);
    }
    g.Rewind();
    AppFileSegClearError();
    DWORD result = 99;
    ReadImage(g.h, kSegImplode, (DWORD)image.size(), &result);
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(AppFileSegLastError(), kAppFileErrRead);
  }
  // A destination smaller than the stream's output is an error, not an overrun.
  DWORD result = 99;
  ReadImage(f.h, kSegImplode, (DWORD)image.size() - 1, &result);
  EXPECT_EQ(result, 0u);
}

TEST_F(SegCompress, ShortWritesFailWith2029) {
  // The file size limit makes the disk "full" after 1000 bytes: the write that crosses it is
  // short, the next one fails.
  struct sigaction ignore {}, old {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &old);
  Bytes heap = HeapImage(60000, 8);
  struct Case { const char* name; int setting; };
  const Case kCases[] = {{"plain", 0}, {"zero-run", 1}, {"implode", 2}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    AppFileSetCompressSegments(c.setting);
    AppFileSegClearError();
    TempFile f;
    struct rlimit lim {}, saved {};
    getrlimit(RLIMIT_FSIZE, &saved);
    lim = saved;
    lim.rlim_cur = 1000;
    setrlimit(RLIMIT_FSIZE, &lim);
    WORD method = 99;
    DWORD written = 99;
    DWORD result = AppFileWriteSegData(f.h, heap.data(), (DWORD)heap.size(), &method, &written);
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_LT(result, heap.size());
    EXPECT_EQ(method, kSegPlain);
    if (c.setting != 0) {
      EXPECT_EQ(result, 0u);
      EXPECT_EQ(written, 0u);
    }
    EXPECT_EQ(AppFileSegLastError(), kAppFileErrWrite);
  }
  sigaction(SIGXFSZ, &old, nullptr);
}

TEST_F(SegCompress, MemoryToMemory) {
  Bytes data = HeapImage(50000, 9);
  Bytes packed(60000);
  DWORD len = AppFileImplodeMem(packed.data(), (DWORD)packed.size(), data.data(), (DWORD)data.size());
  ASSERT_GT(len, 0u);
  ASSERT_LT(len, data.size());
  EXPECT_EQ(packed[1], 6);  // the 4096-byte dictionary
  Bytes back(data.size() + 16, 0xEE);
  EXPECT_EQ(AppFileExplodeMem(back.data(), (DWORD)back.size(), packed.data(), len), data.size());
  EXPECT_TRUE(Bytes(back.begin(), back.begin() + data.size()) == data);

  struct Case { const char* name; DWORD result; };
  Bytes small(len);
  const Case kCases[] = {
      {"destination one byte short",
       AppFileImplodeMem(small.data(), len - 1, data.data(), (DWORD)data.size())},
      {"no destination room", AppFileImplodeMem(small.data(), 0, data.data(), (DWORD)data.size())},
      {"no source", AppFileImplodeMem(small.data(), len, data.data(), 0)},
      {"explode into too little", AppFileExplodeMem(back.data(), (DWORD)data.size() - 1, packed.data(), len)},
      {"explode a cut stream", AppFileExplodeMem(back.data(), (DWORD)back.size(), packed.data(), len - 1)},
  };
  for (const Case& c : kCases) EXPECT_EQ(c.result, 0u) << c.name;
  EXPECT_EQ(AppFileImplodeMem(small.data(), len, data.data(), (DWORD)data.size()), len);
}
