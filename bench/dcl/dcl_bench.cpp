// Implode and explode throughput and ratio on a generated 16 MB corpus of outline-like data
// (outline source text and binary item-heap images), beside zlib's deflate at level 6 on the
// same data. A plain program, run by hand: bench_dcl [megabytes].
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/dcl/dcl.h"

namespace {

typedef std::vector<BYTE> Bytes;

// Outline source text: indented statements built from a small vocabulary, as an outline's text
// form reads.
void AddText(Bytes& out, size_t n, std::mt19937& rng) {
  static const char* kKeys[] = {"Set", "Call", "If", "Else", "While", "Return", "Local variables",
                                "Function:", "Parameters", "Actions", "Message Actions",
                                "On SAM_Click", "On SAM_Create", "Data Field:", "Pushbutton:"};
  static const char* kNames[] = {"nCount", "sName", "hSql", "bOk", "dfCustomer", "pbOk",
                                 "frmOrders", "nRow", "sSelect", "tblItems", "colPrice",
                                 "nIndex", "strAddress", "dtOrdered", "hWndForm"};
  static const char* kOps[] = {" = ", " + ", " - ", " > ", " = ", " < ", " & ", "("};
  size_t end = out.size() + n;
  while (out.size() < end) {
    std::string line(2 * (rng() % 8), ' ');
    line += kKeys[rng() % 15];
    line += ' ';
    for (unsigned k = 0, terms = 1 + rng() % 4; k < terms; k++) {
      line += kNames[rng() % 15];
      if (k + 1 < terms) line += kOps[rng() % 8];
    }
    if (rng() % 5 == 0) line += " ! " + std::to_string(rng() % 100000);
    line += "\r\n";
    out.insert(out.end(), line.begin(), line.end());
  }
  out.resize(end);
}

// Item-heap images: slot headers with small counts and 32-bit handles, attribute bytes, short
// names and zero-filled free space.
void AddHeap(Bytes& out, size_t n, std::mt19937& rng) {
  static const char* kNames[] = {"frmMain", "dfName", "pbCancel", "Arial", "MS Sans Serif",
                                 "tblOrders", "colQty", "Customer", "Order Entry"};
  size_t end = out.size() + n;
  uint32_t handle = 0x018E0028;
  while (out.size() < end) {
    BYTE rec[64] = {};
    unsigned len = 16 + rng() % 48;
    rec[0] = (BYTE)len;
    rec[2] = (BYTE)(rng() % 64);
    handle += 4 + 4 * (rng() % 8);
    memcpy(rec + 4, &handle, 4);
    rec[8] = (BYTE)(rng() % 4);
    rec[10] = (BYTE)(rng() % 3 == 0 ? rng() : 0);
    if (rng() % 2) {
      const char* name = kNames[rng() % 9];
      size_t nl = strlen(name);
      if (12 + nl <= len) memcpy(rec + 12, name, nl);
    }
    out.insert(out.end(), rec, rec + len);
    if (rng() % 6 == 0) out.insert(out.end(), 16 + rng() % 200, 0);  // free space
  }
  out.resize(end);
}

Bytes MakeCorpus(size_t bytes) {
  std::mt19937 rng(2026);
  Bytes corpus;
  corpus.reserve(bytes);
  while (corpus.size() < bytes) {
    size_t piece = 16384 + rng() % 49152;  // one segment's worth
    if (rng() % 2) AddText(corpus, piece, rng); else AddHeap(corpus, piece, rng);
  }
  corpus.resize(bytes);
  return corpus;
}

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

template <typename F>
double Best(int runs, F f) {
  double best = 1e9;
  for (int i = 0; i < runs; i++) {
    auto a = std::chrono::steady_clock::now();
    f();
    double s = Seconds(a, std::chrono::steady_clock::now());
    if (s < best) best = s;
  }
  return best;
}

// Ratio is compressed size over original size; speeds are in original megabytes per second.
void Report(const char* name, size_t in, size_t packed, double tPack, double tUnpack) {
  double mb = in / 1048576.0;
  printf("%-18s ratio %6.2f%%  pack %8.1f MB/s", name, 100.0 * packed / in, mb / tPack);
  if (tUnpack > 0) printf("  unpack %8.1f MB/s", mb / tUnpack);
  printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  size_t mb = argc > 1 ? (size_t)atoi(argv[1]) : 16;
  Bytes corpus = MakeCorpus(mb << 20);
  printf("corpus: %zu bytes of outline text and heap images\n", corpus.size());
  Bytes packed(corpus.size() * 2 + 1024), back(corpus.size());
  const int runs = 3;
  for (unsigned dict : {1024u, 2048u, 4096u}) {
    size_t len = 0, outLen = 0;
    double tPack = Best(runs, [&] {
      DclImplodeMem(packed.data(), packed.size(), corpus.data(), corpus.size(), DCL_BINARY, dict, &len);
    });
    double tUnpack = Best(runs, [&] {
      DclExplodeMem(back.data(), back.size(), packed.data(), len, &outLen);
    });
    if (outLen != corpus.size() || back != corpus) {
      printf("implode %u: round trip FAILED\n", dict);
      return 1;
    }
    char name[32];
    snprintf(name, sizeof name, "implode %u", dict);
    Report(name, corpus.size(), len, tPack, tUnpack);
  }
  // The segment case: every 32 KB piece imploded on its own with the 1024-byte dictionary.
  {
    size_t total = 0;
    double tPack = Best(runs, [&] {
      total = 0;
      for (size_t at = 0; at < corpus.size(); at += 32768) {
        size_t n = std::min<size_t>(32768, corpus.size() - at), len = 0;
        DclImplodeMem(packed.data() + total, packed.size() - total, corpus.data() + at, n,
                      DCL_BINARY, 1024, &len);
        total += len;
      }
    });
    Report("implode 1024/32K", corpus.size(), total, tPack, 0);
  }
  uLongf zlen = compressBound(corpus.size());
  Bytes zbuf(zlen);
  double tPack = Best(runs, [&] {
    zlen = zbuf.size();
    compress2(zbuf.data(), &zlen, corpus.data(), corpus.size(), 6);
  });
  double tUnpack = Best(runs, [&] {
    uLongf outLen = back.size();
    uncompress(back.data(), &outLen, zbuf.data(), zlen);
  });
  if (back != corpus) {
    printf("zlib: round trip FAILED\n");
    return 1;
  }
  Report("zlib deflate 6", corpus.size(), zlen, tPack, tUnpack);
  return 0;
}
