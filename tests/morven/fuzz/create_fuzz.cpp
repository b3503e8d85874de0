// Fuzz target of MRVNCREATEOBJECT: any bytes, copied to a block of exactly their size so that a
// read past them shows under the memory checkers. What is accepted must give the same bytes back,
// describe itself and draw.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/morven/morven.h"
#include "platform/win/gdi/gdi.h"
#include "platform/win/testing/testing.h"
#include "platform/win/user/user.h"

namespace {
DWORD Doc() {
  static DWORD doc = 0;
  if (!doc) {
    TstBegin();
    MrvnClientRecord record = {};
    strcpy((char*)record.bytes + mcrDocName, "fuzz");
    strcpy((char*)record.bytes + mcrModuleName, "fuzz");
    SetWord(record.bytes, mcrVersion, 16);
    doc = MRVNREGISTERCLIENT(&record);
  }
  return doc;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  DWORD doc = Doc();
  std::vector<BYTE> exact(data, data + size);
  DWORD object = MRVNCREATEOBJECT(doc, exact.empty() ? nullptr : exact.data(), (DWORD)size, 1);
  if (!object) return 0;
  DWORD n = MRVNGETOBJECTSIZE(object);
  std::vector<BYTE> back(n);
  if (MRVNGETOBJECTBYTES(object, back.data(), n) != n || n != size || memcmp(back.data(), data, size) != 0) abort();
  char text[500];
  MRVNGETOBJECTDESCRIPTION(object, text, sizeof text);
  HDC hdc = CreateCompatibleDC(0);
  HDC screen = GetDC(0);
  HBITMAP bm = CreateCompatibleBitmap(screen, 40, 30);
  ReleaseDC(0, screen);
  HGDIOBJ old = SelectObject(hdc, bm);
  RECT r = {0, 0, 40, 30};
  MRVNDRAWOBJECTSUBST(object, hdc, &r, 0);
  SelectObject(hdc, old);
  DeleteObject(bm);
  DeleteDC(hdc);
  MRVNDELETEOBJECT(object);
  return 0;
}
