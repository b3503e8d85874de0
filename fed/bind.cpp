// Binding a window to its outline item at WM_NCCREATE: the item's window handle (design mode)
// or instance count (run mode), and the item links in the window's object record (extension
// long 0 the item, word 8 the outline of a top-level object, and in run mode the first On item,
// the page count, the data type, the editable flag and the maximum data length). Also the
// lookups that read them back, which the outline store reaches through its installed reader.
// A run-mode window with variables gets its variable block here (the window parameters of the
// creating call go into it), and WobWindowDestroyed gives all of it back.
#include "builtins/window.h"
#include "fed/wspec.h"
#include "outline/attr.h"
#include "outline/doc.h"
#include "outline/itype.h"
#include "outline/tree.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/user/user.h"
#include "runtime/usermode.h"
#include "shell/msgbox.h"

namespace {

constexpr UINT kIdsNoVariableMemory = 2105;   // "Not enough memory to create window's variables and arrays."

BYTE* VariableBlock(HWND hwnd) {
  FARPTR fp = (FARPTR)WobGetExtLong(hwnd, WXL_VARS);
  return fp ? (BYTE*)FarToNative(fp) : nullptr;
}

// The zero-filled variable block of a run-mode window with variables, its Window Variables and
// class instance variables made empty, and the creating call's window parameters stored.
BOOL CreateVariableBlock(HWND hwnd, HITEM item) {
  DWORD size = AttrGetVarOffset(item);
  if (size < 2) size = 2;
  HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  BYTE* block = handle ? (BYTE*)GlobalLock(handle) : nullptr;
  if (!block) {
    if (handle) GlobalFree(handle);
    MsgErrorBox(0, kIdsNoVariableMemory);
    return FALSE;
  }
  WobSetExtWord(hwnd, WXW_VARBLOCK, handle);
  WobSetExtLong(hwnd, WXL_VARS, (LONG)NativeToFar(block));
  if (!RunCreateWindowVariables(item, block)) {
    RunReleaseWindowVariables(item, block);
    WobSetExtLong(hwnd, WXL_VARS, 0);
    WobSetExtWord(hwnd, WXW_VARBLOCK, 0);
    GlobalUnlock(handle);
    GlobalFree(handle);
    MsgErrorBox(0, kIdsNoVariableMemory);
    return FALSE;
  }
  RunSetWindowParameters(item, block);
  return TRUE;
}

void FreeVariableBlock(HWND hwnd, HITEM item) {
  HGLOBAL handle = WobGetExtWord(hwnd, WXW_VARBLOCK);
  if (BYTE* block = VariableBlock(hwnd)) {
    RunReleaseWindowVariables(item, block);
    RunFreeWindowParameters(item, block);
  }
  WobSetExtLong(hwnd, WXL_VARS, 0);
  WobSetExtWord(hwnd, WXW_VARBLOCK, 0);
  if (handle) {
    GlobalUnlock(handle);
    GlobalFree(handle);
  }
}

}  // namespace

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

namespace {
// One window of an item fewer: its count goes down and its window link goes when it is this one.
void UndoInstance(HITEM item, HWND hwnd) {
  WORD count = OutlGetInstanceCount(item);
  if (count) OutlSetInstanceCount(item, count - 1);
  if (OutlGetItemHwnd(item) == hwnd) OutlSetItemHwnd(item, 0);
}
}  // namespace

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
  if (run) WobApplyItemFormats(hwnd, outline, item);
  if (run && ItypIsWindowKindNoToolBar(OutlItemType(item)) && !CreateVariableBlock(hwnd, item)) {
    UndoInstance(item, hwnd);
    return FALSE;
  }
  return TRUE;
}

void WobWindowDestroyed(HWND hwnd) {
  HITEM item = WobWindowItem(hwnd);
  WORD kind = WobGetObjType(hwnd);
  if (!item || !WobIsRunMode(hwnd) || kind == kObjAccFrame) return;
  RunFreeFieldProfile(hwnd);
  WobOutlineScope in(WobWindowOutline(hwnd));
  if (!ItypIsWindowKind(OutlItemType(item))) return;
  // The window and everything in it hear of the end while they still exist (a child table as
  // one of its form's children).
  HWND outer = WobIsClientPane(hwnd) ? GetParent(hwnd) : hwnd;
  if (WobIsUserMode() && kind != kObjToolBar && (kind == kObjMdi || WobIsTopLevelObject(outer))) {
    WobSendAppMessageTree(hwnd, KOM_Destroy, 0, 0, TRUE);
    if (IsWindow(hwnd) && ItypHasToolBar(OutlItemType(item))) WobSendAppMessageToToolBar(hwnd, KOM_Destroy, 0, 0);
    if (!IsWindow(hwnd)) return;
  }
  FreeVariableBlock(hwnd, item);
  UndoInstance(item, hwnd);
  WobLowerLiveTopLevelCount(hwnd);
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
