// Include items and the marks of included items.
#include "outline/include.h"

#include "outline/attr.h"
#include "outline/tree.h"

namespace {
// Selector type and the library type it selects.
struct Pair { WORD selector, library; };
// IncSelectorType walks the rows in order and tests both columns, so a type entered in a second
// row would still be answered from the first.
constexpr Pair kPairs[] = {
    {ITYP_IncDialogBox, ITYP_DialogBox},       {ITYP_IncFormWindow, ITYP_FormWindow},
    {ITYP_IncTableWindow, ITYP_TableWindow},   {ITYP_IncMDIWindow, ITYP_MDIWindow},
    {ITYP_IncExtFunctions, ITYP_ExtFunctions}, {ITYP_IncConstants, ITYP_Constants},
    {ITYP_IncResources, ITYP_Resources},       {ITYP_IncVariables, ITYP_Variables},
    {ITYP_IncIntFunction, ITYP_IntFunName},    {ITYP_IncClassDefines, ITYP_ClassDefines}};
}  // namespace

WORD IncSelectorType(WORD type) {
  for (const Pair& p : kPairs) {
    if (p.selector == type) return p.library;
    if (p.library == type) return p.selector;
  }
  return type;
}

BOOL IncIsIncludeType(WORD type) { return type == ITYP_DBInclude || type == ITYP_IncludeFile || type == ITYP_SelectInclude; }

// A range test: it holds while ITYP_IncDialogBox has the lowest and ITYP_IncClassDefines the
// highest number of the selector types.
BOOL IncIsSelectorType(WORD type) { return type >= ITYP_IncDialogBox && type <= ITYP_IncClassDefines; }

HITEM IncIncludeItemOf(HITEM item) {
  for (; item; item = OutlGetParent(item))
    if (IncIsIncludeType(OutlItemType(item))) return item;
  return 0;
}

HITEM IncSourceOfIncluded(HITEM item) {
  // The climb ends at the first ancestor that is not included, so a mark above that ancestor does
  // not count.
  for (; item && item != OutlDocRoot() && OutlIsIncludedItem(item); item = OutlGetParent(item)) {
    HITEM source = 0;
    // A stored mark of 0 counts as no mark, and the search goes on with the parent.
    if (AttrGet(item, ATAG_INCLUDEHITEM, &source, sizeof source) && source) return source;
  }
  return 0;
}

BOOL IncIsIncludeRelated(HITEM item) {
  return item && (OutlIsIncludedItem(item) || IncIncludeItemOf(item));
}
