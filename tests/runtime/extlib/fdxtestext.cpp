// A library of external functions for the run time's tests, exported by ordinal: what arrives
// is recorded, receive parameters and buffers are written.
#include <cstring>

#include "platform/win/kernel/kernel.h"

namespace {

DWORD g_lastDword = 0;

DWORD EchoDword(DWORD v) {
  g_lastDword = v;
  return v;
}
SHORT SetLong(LONG* p, LONG v) {
  *p = v;
  return 1;
}
WORD FillText(char* buf) {
  memcpy(buf, "hello", 6);
  return 5;
}
// Fills the whole buffer of room bytes without a NUL.
WORD FillUnterminated(char* buf, WORD room) {
  memset(buf, 'x', room);
  return room;
}
BYTE* NumberEcho(const BYTE* n, BYTE* result) {
  memcpy(result, n, 13);
  return result;
}
DWORD LastDword() { return g_lastDword; }

const KrnExport kExports[] = {
    KRN_EXPORT(EchoDword, 1), KRN_EXPORT(SetLong, 2), KRN_EXPORT(FillText, 3),
    KRN_EXPORT(FillUnterminated, 4), KRN_EXPORT(NumberEcho, 5), KRN_EXPORT(LastDword, 6),
};

}  // namespace

extern "C" const KrnExport* FdxGetExports(int* pnEntries) {
  *pnEntries = (int)(sizeof kExports / sizeof kExports[0]);
  return kExports;
}
