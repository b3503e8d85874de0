// Fuzz target: any bytes as the text of a statement item. The first byte picks the sentence kind
// (one of the five start tokens); the rest is the text. Every parse must end in a tree inside
// the tree area or in a reported message, never read or write outside the work areas.
#include <cstring>
#include <string>

#include "compiler/parser.h"
#include "runtime/format.h"
#include "runtime/strheap.h"
#include "shell/msgbox.h"

namespace {

int QuietBox(HWND, LPCSTR, LPCSTR, UINT) { return IDOK; }

const CmpLiteralHooks kHooks = {FmtParseDateLiteral, HSCreate, HSAddRef, HSAssign, HSRelease};

// Walks the tree from the root, checking that every offset stays inside the used part.
void Check(WORD offset, int depth) {
  WORD used = CmpTreeUsed();
  if (!offset || depth > 200) return;
  if (offset < thSize || offset >= used) __builtin_trap();
  const BYTE* n = PrsNodePtr(offset);
  switch (GetByte(n, pnKind)) {
    case PNK_OPERATOR:
    case PNK_ANDOR:
    case PNK_NOT:
      for (int i = 0; i < GetByte(n, pnChildCount); i++) Check(GetWord(n, pnChildren + 2 * i), depth + 1);
      break;
    case PNK_SUBSCRIPT:
      Check(GetWord(n, pnArray), depth + 1);
      Check(GetWord(n, pnFirstIndex), depth + 1);
      break;
    case PNK_INDEX:
    case PNK_ARGUMENT:
      Check(GetWord(n, pnCellExpr), depth + 1);
      Check(GetWord(n, pnCellNext), depth + 1);
      break;
    case PNK_CALL:
      Check(GetWord(n, pnCallee), depth + 1);
      Check(GetWord(n, pnFirstArgument), depth + 1);
      break;
    case PNK_ASSIGNMENT:
    case PNK_CONSTDEF:
      Check(GetWord(n, pnTarget), depth + 1);
      Check(GetWord(n, pnExpression), depth + 1);
      break;
    case PNK_NAME:
    case PNK_PARENREF:
      Check(GetWord(n, pnQualifier), depth + 1);
      if (GetByte(n, pnKind) == PNK_PARENREF || GetWord(n, pnColumnFlag)) Check(GetWord(n, pnInner), depth + 1);
      break;
    default:
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    MsgSetBoxProc(QuietBox);
    HSInitHeaps();
    CmpSetLiteralHooks(&kHooks);
    return CmpAllocWorkAreas() != FALSE;
  }();
  if (!ready || size == 0) return 0;
  int start = LEX_START_CALL + data[0] % 5;
  std::string text((const char*)data + 1, size - 1);
  text = text.c_str();   // an item's text ends at its first NUL
  int code = CmpCatch([&] { PrsParseText(text.c_str(), start); });
  if (code == 0) Check(GetWord(CmpTreeArea(), thRoot), 0);
  HSCreateRunHeaps();   // string constants of this run go
  return 0;
}
