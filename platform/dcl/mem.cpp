// Memory-to-memory implode and explode: the read and write callbacks over a source and a
// destination buffer (DclMemTransfer), and the streaming routines driven by them with a work
// buffer of their own. The callbacks serve the application file's segment compression too; the
// memory routines serve tests, benchmarks and any caller that has no work buffer of its own.
#include <cstring>
#include <memory>

#include "platform/dcl/dcl.h"

unsigned DclReadMem(char* buf, unsigned* size, void* param) {
  DclMemTransfer* t = (DclMemTransfer*)param;
  size_t n = *size < t->srcLeft ? *size : t->srcLeft;
  if (n) memcpy(buf, t->src, n);
  t->src += n;
  t->srcLeft -= n;
  return (unsigned)n;
}

unsigned DclWriteMem(char* buf, unsigned* size, void* param) {
  DclMemTransfer* t = (DclMemTransfer*)param;
  size_t n = *size < t->dstLeft ? *size : t->dstLeft;
  if (n) memcpy(t->dst, buf, n);
  t->dst += n;
  t->dstLeft -= n;
  t->written += n;
  return (unsigned)n;
}

unsigned DclImplodeMem(BYTE* dst, size_t dstSize, const BYTE* src, size_t srcSize, unsigned type,
                       unsigned dictSize, size_t* outLen) {
  std::unique_ptr<char[]> work(new char[DCL_IMPLODE_WORK_SIZE]);
  DclMemTransfer t{src, srcSize, dst, dstSize, 0};
  unsigned rc = DclImplode(DclReadMem, DclWriteMem, work.get(), &t, &type, &dictSize);
  if (outLen) *outLen = t.written;
  return rc;
}

unsigned DclExplodeMem(BYTE* dst, size_t dstSize, const BYTE* src, size_t srcSize,
                       size_t* outLen) {
  std::unique_ptr<char[]> work(new char[DCL_EXPLODE_WORK_SIZE]);
  DclMemTransfer t{src, srcSize, dst, dstSize, 0};
  unsigned rc = DclExplode(DclReadMem, DclWriteMem, work.get(), &t);
  if (outLen) *outLen = t.written;
  return rc;
}
