// Outline text to and from transfer outlines, for the clipboard: text copied from another
// program (or another running IDE) parsed into a transfer outline, and a transfer outline as
// the tab-indented text form.
#pragma once

#include "outline/heap.h"
#include "platform/win/kernel/kernel.h"

// A transfer block made from zero-terminated outline text (the text of a global block), or 0
// when the text does not parse or memory runs out. The current outline is the caller's again.
HGLOBAL DocTransferFromText(HGLOBAL textBlock);
HGLOBAL DocTransferFromString(const char* text);
