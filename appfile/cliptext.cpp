// Clipboard text into a transfer outline: the text reader parses it into a scratch outline, its
// top-level lines are selected and copied into a transfer outline, and the scratch goes.
#include "appfile/cliptext.h"

#include <cstring>
#include <string>

#include "appfile/textread.h"
#include "outline/doc.h"
#include "outline/select.h"
#include "outline/transfer.h"
#include "outline/tree.h"

HGLOBAL DocTransferFromString(const char* text) {
  if (!text || !*text) return 0;
  HOUTLINE prev = DocGetCurrent();
  HOUTLINE scratch = AppTextParseMemory(text);
  HGLOBAL block = 0;
  if (scratch) {
    DocSetCurrent(scratch);
    // Every line the text holds at its base level is copied.
    for (HITEM c = OutlGetFirstChildRaw(OutlDocRoot()); c; c = OutlGetNextSiblingRaw(c)) OutlToggleSelection(c);
    block = DocTransferCopySelection();
    DocFree(scratch);
  }
  DocSetCurrent(prev);
  return block;
}

HGLOBAL DocTransferFromText(HGLOBAL textBlock) {
  const char* p = textBlock ? (const char*)GlobalLock(textBlock) : nullptr;
  if (!p) return 0;
  // The block's bytes up to its size or its first zero: outside text is never read past its end.
  std::string text(p, strnlen(p, GlobalSize(textBlock)));
  GlobalUnlock(textBlock);
  return DocTransferFromString(text.c_str());
}
