// Dropping the compiled state of the current outline. Until the compiler's symbol tables exist
// this clears what the outline records of a compile: every item's compiled flag and the
// outline's "compiled code present" and "compiled and current" flags.
#include "compiler/compiler.h"

#include "outline/attr.h"
#include "outline/doc.h"
#include "outline/tree.h"

void CmpUncompile() {
  BYTE* rec = DocCurRecord();
  if (!rec) return;
  for (HITEM item = OutlDocRoot(); item; item = OutlNextInTreeRaw(item)) OutlSetCompiled(item, FALSE);
  rec = DocCurRecord();
  if (rec) SetWord(rec, drOutlineFlags, GetWord(rec, drOutlineFlags) & ~(DOCF_COMPILED | DOCF_CURRENT));
}
