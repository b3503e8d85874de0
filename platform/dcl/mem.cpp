// Memory-to-memory implode and explode: the streaming routines driven by callbacks over a source
// and a destination buffer, with a work buffer of their own. Used by tests, benchmarks and any
// caller that has no work buffer of its own.
#include <cstring>
#include <memory>

#include "platform/dcl/dcl.h"

namespace {

struct MemTransfer {
  const BYTE* src;
  size_t srcLeft;
  BYTE* dst;
  size_t dstLeft;
  size_t written;
};

unsigned ReadMem(char* buf, unsigned* size, void* param) {
  MemTransfer* t = (MemTransfer*)param;
  size_t n = *size < t->srcLeft ? *size : t->srcLeft;
  if (n) memcpy(buf, t->src, n);
  t->src += n;
  t->srcLeft -= n;
  return (unsigned)n;
}

unsigned WriteMem(char* buf, unsigned* size, void* param) {
  MemTransfer* t = (MemTransfer*)param;
  size_t n = *size < t->dstLeft ? *size : t->dstLeft;
  if (n) memcpy(t->dst, buf, n);
  t->dst += n;
  t->dstLeft -= n;
  t->written += n;
  return (unsigned)n;
}

}  // namespace

unsigned DclImplodeMem(BYTE* dst, size_t dstSize, const BYTE* src, size_t srcSize, unsigned type,
                       unsigned dictSize, size_t* outLen) {
  std::unique_ptr<char[]> work(new char[DCL_IMPLODE_WORK_SIZE]);
  MemTransfer t{src, srcSize, dst, dstSize, 0};
  unsigned rc = DclImplode(ReadMem, WriteMem, work.get(), &t, &type, &dictSize);
  if (outLen) *outLen = t.written;
  return rc;
}

unsigned DclExplodeMem(BYTE* dst, size_t dstSize, const BYTE* src, size_t srcSize,
                       size_t* outLen) {
  std::unique_ptr<char[]> work(new char[DCL_EXPLODE_WORK_SIZE]);
  MemTransfer t{src, srcSize, dst, dstSize, 0};
  unsigned rc = DclExplode(ReadMem, WriteMem, work.get(), &t);
  if (outLen) *outLen = t.written;
  return rc;
}
