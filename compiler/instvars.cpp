// The walks over the instance variables that the run time makes and releases when a class-based
// window, a functional-class object or an element of an array of objects comes into being or
// goes: every variable of the class (bases first) gets its empty value in the data block through
// the run time's variable hooks; an object that is no array is expanded into its own class's
// variables.
#include "compiler/clsmodel.h"
#include "compiler/datatypes.h"
#include "compiler/driver.h"
#include "outline/attr.h"
#include "outline/itype.h"
#include "outline/tree.h"

namespace {

const ClsVariableHooks* g_varHooks;

struct Walk {
  BYTE* block;
  bool create;
};

BOOL Visit(HITEM var, WORD base, void* context) {
  const Walk* w = (const Walk*)context;
  HITEM cls = OutlItemType(var) == ITYP_ClsObjFunction ? ClsGetItemClass(var, TRUE) : 0;
  if (cls && !CmpItemIsArray(var))
    return ClsForEachInstanceVar(cls, Visit, (WORD)(base + CmpItemVarOffset(var)), context);
  BYTE d[18];
  WORD len = 0;
  if (!CmpDescribeVariable(var, base, d, &len)) return FALSE;
  if (w->create) return g_varHooks->create(w->block, d);
  g_varHooks->release(w->block, d);
  return TRUE;
}

BOOL Run(HITEM cls, WORD base, BYTE* block, bool create) {
  if (!g_varHooks || !g_varHooks->create || !g_varHooks->release || !block) return FALSE;
  Walk w = {block, create};
  return ClsForEachInstanceVar(cls, Visit, base, &w);
}

// The window's class part, then the class-based child windows that own no variables.
BOOL RunWindow(HITEM window, BYTE* block, bool create) {
  BOOL ok = TRUE;
  if (HITEM cls = ClsGetItemClass(window, FALSE)) ok = Run(cls, ClsItemClassOffset(window, cls), block, create);
  HITEM contents = OutlFindChild(window, ItypChildListType(OutlItemType(window)), FALSE);
  for (HITEM c = contents ? OutlGetFirstChild(contents) : 0; c && ok; c = OutlGetNextSibling(c)) {
    WORD t = OutlItemType(c);
    if (ItypIsWindowKind(t) || !ItypIsWindowObject(t)) continue;
    if (HITEM cls = ClsGetItemClass(c, FALSE)) ok = Run(cls, ClsItemClassOffset(c, cls), block, create);
  }
  return ok;
}

}  // namespace

void ClsSetVariableHooks(const ClsVariableHooks* hooks) { g_varHooks = hooks; }

BOOL ClsInitClassInstanceVars(HITEM cls, BYTE* block) { return Run(cls, 0, block, true); }
BOOL ClsFreeClassInstanceVars(HITEM cls, BYTE* block) { return Run(cls, 0, block, false); }

BOOL ClsInitObjectInstanceVars(HITEM object, WORD base, BYTE* block) {
  HITEM cls = ClsGetItemClass(object, TRUE);
  return cls && Run(cls, (WORD)(base + CmpItemVarOffset(object)), block, true);
}
BOOL ClsFreeObjectInstanceVars(HITEM object, WORD base, BYTE* block) {
  HITEM cls = ClsGetItemClass(object, TRUE);
  return cls && Run(cls, (WORD)(base + CmpItemVarOffset(object)), block, false);
}

BOOL ClsInitWindowInstanceVars(HITEM window, BYTE* block) { return RunWindow(window, block, true); }
BOOL ClsFreeWindowInstanceVars(HITEM window, BYTE* block) { return RunWindow(window, block, false); }
