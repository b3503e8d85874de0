// The control-id pass (see ctlids.h).
#include "compiler/ctlids.h"

#include "outline/attr.h"
#include "outline/itype.h"
#include "outline/tree.h"

namespace {

// The first control id of the children of a window kind; 0 for kinds whose children are no
// numbered controls.
WORD FirstId(WORD kind) {
  if (kind == ITYP_FormWindow || kind == ITYP_DialogBox) return 0x1001;
  if (kind == ITYP_TableWindow || kind == ITYP_ChildTable) return 0x8000;
  // Zero makes CmpAssignControlIds skip NumberList for such a kind, so its children get no DLGITEM
  // from this call.
  return 0;
}

BOOL Store(HITEM item, WORD id) {
  BYTE b[2];
  SetWord(b, 0, id);
  return AttrSet(item, ATAG_DLGITEM, b, 2);
}

// A missing list counts as success. Children that are no window objects, and group markers, use up
// no number: a field, a group marker and a second field under a form window get 0x1001, nothing
// and 0x1002.
BOOL NumberList(HITEM list, WORD first) {
  WORD id = first;
  for (HITEM c = list ? OutlGetFirstChild(list) : 0; c; c = OutlGetNextSibling(c)) {
    WORD type = OutlItemType(c);
    if (!ItypIsWindowObject(type) || type == ITYP_GroupMarker) continue;
    // The child takes its number from this list before its own children are numbered, so the
    // recursion does not disturb the count here.
    if (!Store(c, id++)) return FALSE;
    if (ItypIsWindowKind(type) && !CmpAssignControlIds(c)) return FALSE;
  }
  return TRUE;
}

}  // namespace

BOOL CmpAssignControlIds(HITEM window) {
  WORD type = OutlItemType(window);
  WORD kind = ItypWindowKind(type);
  if (!ItypIsWindowKind(type)) return TRUE;
  if (kind == ITYP_MDIWindow) {
    // The windows of its contents number their own children.
    HITEM contents = OutlFindChild(window, ITYP_MDIContents, FALSE);
    for (HITEM c = contents ? OutlGetFirstChild(contents) : 0; c; c = OutlGetNextSibling(c))
      if (ItypIsWindowKind(OutlItemType(c)) && !CmpAssignControlIds(c)) return FALSE;
  } else if (WORD first = FirstId(kind)) {
    if (!NumberList(OutlFindChild(window, ItypChildListType(type), FALSE), first)) return FALSE;
  }
  HITEM bar = OutlFindChild(window, ITYP_FormToolBar, FALSE);
  // The kind is tested as well as the bar, since the first id depends on it. The bar's children
  // are counted apart from those of the window's contents.
  if (bar && (ItypIsFormKind(type) || kind == ITYP_MDIWindow)) {
    HITEM contents = OutlFindChild(bar, ItypChildListType(ITYP_FormToolBar), FALSE);
    if (!NumberList(contents, kind == ITYP_MDIWindow ? 0x7001 : 0x7801)) return FALSE;
  }
  return TRUE;
}

BOOL CmpAssignAllControlIds() {
  HITEM root = OutlDocRoot();
  HITEM app = root ? OutlFindChild(root, ITYP_Application, FALSE) : 0;
  for (HITEM item = app ? OutlGetFirstChild(app) : 0; item; item = OutlGetNextSibling(item))
    if (!CmpAssignControlIds(item)) return FALSE;
  return TRUE;
}
