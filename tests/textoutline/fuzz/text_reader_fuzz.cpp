// Fuzz target of the text outline reader: any bytes, read as a file and as clipboard text, must
// parse or fail cleanly; an outline that was read must write out again.
#include <cstddef>
#include <cstdint>

#include "appfile/textread.h"
#include "appfile/textwrite.h"
#include "outline/doc.h"
#include "outline/itype.h"
#include "shell/msgbox.h"

namespace {
int Answer(HWND, UINT, const char*, UINT) { return IDOK; }
int Quiet(HWND, LPCSTR, LPCSTR, UINT) { return IDOK; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = false;
  if (!ready) {
    ItypLoad();
    AppTextSetErrorBox(Answer);
    MsgSetBoxProc(Quiet);
    ready = true;
  }
  for (BOOL file : {TRUE, FALSE}) {
    WORD flags = size && (data[0] & 1) ? APPTEXT_CONVERT : 0;
    HOUTLINE h = AppTextParseBuffer((const char*)data, size, file, &flags);
    if (!h) continue;
    AppTextWriteString(TRUE);
    AppTextWriteString(FALSE);
    DocFree(h);
  }
  return 0;
}
