// Dropping the compiled state of the current outline: the symbol tables of a compiled outline
// are freed, and every item's compiled flag and the outline's "compiled code present" and
// "compiled and current" flags are cleared.
#include "compiler/compiler.h"
#include "compiler/symtab.h"

#include "outline/attr.h"
#include "outline/doc.h"
#include "outline/itype.h"
#include "outline/select.h"
#include "outline/tree.h"

void CmpUncompile() {
  BYTE* rec = DocCurRecord();
  if (!rec) return;
  if (GetWord(rec, drOutlineFlags) & DOCF_COMPILED) SymFreeTables();
  for (HITEM item = OutlDocRoot(); item; item = OutlNextInTreeRaw(item)) OutlSetCompiled(item, FALSE);
  // The values of constants depend on the layout: they are evaluated again.
  for (HITEM item = OutlDocRoot(); item; item = OutlNextInTreeRaw(item)) {
    HITEM parent = OutlGetParent(item);
    WORD pt = parent ? OutlItemType(parent) : 0;
    if ((pt == ITYP_SystemConstants || pt == ITYP_UserConstants) && AttrHasTag(item, ATAG_INT)) {
      BYTE zero[2] = {0, 0};
      AttrSet(item, ATAG_INT, zero, 2);
    }
  }
  rec = DocCurRecord();
  if (rec) SetWord(rec, drOutlineFlags, GetWord(rec, drOutlineFlags) & ~(DOCF_COMPILED | DOCF_CURRENT));
  DocSetCompileMark(FALSE);
}
