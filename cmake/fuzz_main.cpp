// A small stand-alone driver for fuzz targets when libFuzzer is not in use: it runs every seed
// given (files, or the files of a folder), then mutates them at random for a bounded number of
// runs and seconds. The same seed of the random generator gives the same inputs every run.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

static std::vector<uint8_t> ReadFile(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

static void Mutate(std::vector<uint8_t>& v, std::mt19937& rng) {
  int steps = 1 + (int)(rng() % 4);
  for (int i = 0; i < steps; i++) {
    switch (rng() % 6) {
      case 0:  // flip a bit
        if (!v.empty()) v[rng() % v.size()] ^= (uint8_t)(1u << (rng() % 8));
        break;
      case 1:  // set a byte
        if (!v.empty()) v[rng() % v.size()] = (uint8_t)rng();
        break;
      case 2:  // truncate
        if (!v.empty()) v.resize(rng() % v.size());
        break;
      case 3:  // insert a byte
        v.insert(v.begin() + (v.empty() ? 0 : rng() % (v.size() + 1)), (uint8_t)rng());
        break;
      case 4:  // interesting value
        if (v.size() >= 2) {
          static const uint8_t kVals[] = {0x00, 0xFF, 0x7F, 0x80, 0x01, 0xFE};
          v[rng() % v.size()] = kVals[rng() % sizeof(kVals)];
        }
        break;
      default:  // duplicate a slice
        if (v.size() > 1) {
          size_t a = rng() % v.size(), n = 1 + rng() % (v.size() - a);
          std::vector<uint8_t> s(v.begin() + a, v.begin() + a + n);
          v.insert(v.begin() + rng() % (v.size() + 1), s.begin(), s.end());
        }
        break;
    }
  }
  if (v.size() > (1u << 20)) v.resize(1u << 20);
}

int main(int argc, char** argv) {
  long runs = 10000, seconds = 10;
  std::vector<std::vector<uint8_t>> seeds;
  for (int i = 1; i < argc; i++) {
    if (!strncmp(argv[i], "--runs=", 7)) runs = atol(argv[i] + 7);
    else if (!strncmp(argv[i], "--seconds=", 10)) seconds = atol(argv[i] + 10);
    else if (std::filesystem::is_directory(argv[i])) {
      for (auto& e : std::filesystem::directory_iterator(argv[i]))
        if (e.is_regular_file()) seeds.push_back(ReadFile(e.path()));
    } else {
      seeds.push_back(ReadFile(argv[i]));
    }
  }
  if (seeds.empty()) seeds.push_back({});
  for (auto& s : seeds) LLVMFuzzerTestOneInput(s.data(), s.size());
  std::mt19937 rng(12345);
  auto start = std::chrono::steady_clock::now();
  long n = 0;
  for (; n < runs; n++) {
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(seconds)) break;
    std::vector<uint8_t> v = seeds[rng() % seeds.size()];
    Mutate(v, rng);
    LLVMFuzzerTestOneInput(v.data(), v.size());
  }
  printf("fuzz: %ld runs over %zu seeds, no crash\n", n, seeds.size());
  return 0;
}
