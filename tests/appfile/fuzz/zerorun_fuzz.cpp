// Fuzz target for the zero-run decoder: the first two input bytes give the image size, the rest
// is a packed stream fed in pieces as the file reader does. The decoder must never write past the
// image, and packing the stream bytes as an image must expand back to them.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "outline/segcompress.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  DWORD room = data[0] | (data[1] << 8);
  const BYTE* in = data + 2;
  size_t avail = size - 2;
  const size_t guard = 32;
  std::vector<BYTE> image(room + guard, 0xA5);
  DWORD done = 0;
  size_t pos = 0;
  UINT piece = 1 + data[0] % 37;  // input arrives in pieces of this size
  size_t buffered = 0;
  while (done < room) {
    size_t more = avail - pos - buffered < piece ? avail - pos - buffered : piece;
    buffered += more;
    UINT consumed = 0;
    DWORD produced = 0;
    BOOL ok = AppFileZeroRunDecode(image.data() + done, room - done, in + pos, (UINT)buffered,
                                   &consumed, &produced);
    if (consumed > buffered || produced > room - done) abort();
    pos += consumed;
    buffered -= consumed;
    done += produced;
    if (!ok || (produced == 0 && more == 0)) break;
  }
  for (size_t i = room; i < image.size(); i++)
    if (image[i] != 0xA5) abort();

  if (avail > 32768) avail = 32768;
  std::vector<BYTE> packed(35840), back(avail);
  UINT len = AppFileZeroRunEncode((UINT)avail, in, packed.data());
  if (len > 35840) abort();
  UINT consumed = 0;
  DWORD produced = 0;
  if (!AppFileZeroRunDecode(back.data(), (DWORD)avail, packed.data(), len, &consumed, &produced) ||
      produced != avail || consumed != len || (avail && memcmp(back.data(), in, avail) != 0))
    abort();
  return 0;
}
