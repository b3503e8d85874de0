// Fuzz target of pasting text from other programs: any bytes read as clipboard outline text into
// a transfer outline, pasted into a small application (as the first child of a form's
// Contents, then after its last line) and taken out again must leave a sound outline behind.
#include <cstddef>
#include <cstdint>
#include <string>

#include "appfile/cliptext.h"
#include "appfile/textread.h"
#include "appfile/textwrite.h"
#include "outline/doc.h"
#include "outline/itype.h"
#include "outline/select.h"
#include "outline/transfer.h"
#include "outline/tree.h"
#include "shell/msgbox.h"

namespace {
int Answer(HWND, UINT, const char*, UINT) { return IDOK; }
int Quiet(HWND, LPCSTR, LPCSTR, UINT) { return IDOK; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static HOUTLINE app = 0;
  static HITEM contents = 0;
  if (!app) {
    ItypLoad();
    AppTextSetErrorBox(Answer);
    MsgSetBoxProc(Quiet);
    app = DocNew(0, TRUE, FALSE);
    DocSetCurrent(app);
    HITEM a = OutlInsertItem(OutlDocRoot(), 0, ITYP_Application, nullptr, TRUE, TRUE, FALSE);
    HITEM form = OutlInsertItem(a, OutlGetLastChildRaw(a), ITYP_FormWindow, nullptr, TRUE, TRUE, FALSE);
    contents = OutlFindChild(form, ITYP_FormContents, FALSE);
  }
  DocSetCurrent(app);
  std::string text((const char*)data, size);
  HGLOBAL block = DocTransferFromString(text.c_str());
  if (DocGetCurrent() != app) __builtin_trap();
  if (!block) return 0;
  if (DocTransferPaste(block, DOC_PASTE, contents, 0, FALSE)) {
    DocTransferPaste(block, DOC_PASTE, contents, 0, TRUE);
    OutlDeleteSelection();
  }
  DocTransferFree(block);
  if (OutlGetFirstChildRaw(contents) || !OutlCheckTree()) __builtin_trap();
  AppTextWriteString(TRUE);
  return 0;
}
