// Binding a window to its outline item at WM_NCCREATE: the item's window handle (design mode)
// or instance count (run mode), and the item links in the window's object record (extension
// long 0 the item, word 8 the outline of a top-level object, and in run mode the first On item,
// the page count, the data type, the editable flag and the maximum data length). Also the
// lookups that read them back, which the outline store reaches through its installed reader.
#include "fed/wspec.h"
#include "outline/attr.h"
#include "outline/doc.h"
#include "outline/itype.h"
#include "outline/tree.h"
#include "platform/win/user/user.h"

WobOutlineScope::WobOutlineScope(HOUTLINE outline) : prev(outline ? DocSetCurrent(outline) : DocGetCurrent()) {}
WobOutlineScope::~WobOutlineScope() { DocSetCurrent(prev); }

void WobStoreItemLinks(HOUTLINE outline, HITEM item, HWND hwnd) {
  WobOutlineScope in(outline);
  WobSetExtLong(hwnd, WXL_ITEM, (LONG)item);
  WORD type = WobGetObjType(hwnd);
  if (WobIsTopLevelObjectType(type)) WobSetExtWord(hwnd, WXW_OUTLINE, outline ? outline : DocGetCurrent());
  if (!WobIsRunMode(hwnd) || !item) return;
  HITEM actions = OutlFindChild(item, ITYP_OnActions, FALSE);
  HITEM firstOn = actions ? OutlFindChild(actions, ITYP_OnMessage, FALSE) : 0;
  WobSetExtLong(hwnd, WXL_FIRSTON, (LONG)firstOn);
  if (type == kObjForm) {
    int pages = 0;
    WORD status = AttrCacheGetInt(outline, item, ITYP_FormPages, &pages);
    WobSetExtWord(hwnd, WXW_PAGES, (WORD)(status == 1 || pages <= 0 ? 1 : pages));
  }
  if (type == kObjField || type == kObjColumn || type == kObjSpin)
    WobSetExtWord(hwnd, WXW_DATATYPE, AttrCacheGetWord(outline, item, ITYP_DataType));
  else if (type == kObjMultiline || type == kObjComboBox)
    WobSetExtWord(hwnd, WXW_DATATYPE, AttrCacheGetWord(outline, item, ITYP_StringType));
  WobSetExtWord(hwnd, WXW_EDITABLE, AttrCacheGetWord(outline, item, ITYP_Editable));
  if (AttrFlagCacheTest(ITYP_DataLength) != 0) {
    int length = 0;
    WORD status = AttrCacheGetInt(outline, item, ITYP_DataLength, &length);
    if (status != 1 || length) WobSetExtWord(hwnd, WXW_DATALENGTH, (WORD)(status == 1 ? 0xFFFF : length));
  }
}

BOOL WobBindWindowToItem(HWND hwnd, const WobCreateParams* p) {
  if (!p || !p->ref || !p->ref->item) return TRUE;
  HOUTLINE outline = p->ref->outline;
  HITEM item = p->ref->item;
  WobOutlineScope in(outline);
  if (p->type == kObjAccFrame) {
    WobSetExtLong(hwnd, WXL_ITEM, (LONG)item);
    WobSetExtWord(hwnd, WXW_OUTLINE, outline);
    return TRUE;
  }
  BOOL run = (p->flags & WCP_RUNMODE) != 0;
  if (!run) {
    OutlSetItemHwnd(item, hwnd);
  } else if (ItypIsWindowKind(OutlItemType(item))) {
    WORD count = OutlGetInstanceCount(item) + 1;
    OutlSetInstanceCount(item, count);
    OutlSetItemHwnd(item, count == 1 ? hwnd : 0);
  }
  WobStoreItemLinks(outline, item, hwnd);
  return TRUE;
}

HITEM WobWindowItem(HWND hwnd) { return (HITEM)WobGetExtLong(hwnd, WXL_ITEM); }

HOUTLINE WobWindowOutline(HWND hwnd) {
  for (HWND w = hwnd; w; w = GetParent(w)) {
    if (!WobIsEngineWindow(w)) continue;
    if (WobIsTopLevelObjectType(WobGetObjTypeRaw(w))) return WobGetExtWord(w, WXW_OUTLINE);
  }
  return 0;
}

BOOL WobWindowItemLookup(HWND hwnd, HITEM* item, HOUTLINE* outline, WORD* type) {
  if (!WobIsEngineWindow(hwnd) || !WobRecordHandle(hwnd)) return FALSE;
  *item = WobWindowItem(hwnd);
  *outline = WobWindowOutline(hwnd);
  *type = WobGetObjType(hwnd);
  return TRUE;
}
