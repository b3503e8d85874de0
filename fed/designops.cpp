// Design-time operations on items and their design windows: the window of an item, deleting
// items with their windows, moving a window to its item's geometry (and a whole form after a
// font change, with the re-layout flag that keeps those moves out of the outline), re-creating a
// window from its item, the walk over every design window, the form display style, the size
// state written back at WM_SIZE, and the design-mode handlers of the post-message hook.
// Owns the re-layout flag. Called by the designer's hook fillers, the attribute application,
// the outline editor and the run time's hosted designers.
#include <functional>
#include <vector>

#include "fed/accframe.h"
#include "fed/designer.h"
#include "fed/designops.h"
#include "fed/picture.h"
#include "fed/menus.h"
#include "fed/paint.h"
#include "fed/lumora.h"
#include "fed/tableglue.h"
#include "fed/taborder.h"
#include "fed/wob.h"
#include "fed/wspec.h"
#include "outline/classstore.h"
#include "outline/doc.h"
#include "outline/indoc.h"
#include "outline/itype.h"
#include "outline/notify.h"
#include "outline/select.h"
#include "outline/transfer.h"
#include "outline/tree.h"
#include "platform/win/user/user.h"
#include "shell/geometry.h"
#include "shell/msgbox.h"

namespace {

BOOL g_relayout;
enum : WORD { kIdsNoItemMemory = 2103 };

enum : WORD { kInitMaximized = 0, kInitMinimized = 1, kInitNormal = 2 };

// The live design window recorded for an item, 0 when it is gone or shows another item.
HWND RecordedWindow(HITEM item) {
  HWND hwnd = OutlGetItemHwnd(item);
  if (!hwnd || !IsWindow(hwnd) || !WobIsEngineWindow(hwnd) || WobIsRunMode(hwnd)) return 0;
  return WobWindowItem(hwnd) == item ? hwnd : 0;
}

// Sets one tagged value of an attribute wherever the item keeps it: its own list, its class
// store, or the attribute's child item. FALSE when the item has no such attribute.
BOOL SetAttrValue(HITEM item, WORD attrType, BYTE tag, const void* data, WORD length) {
  WORD own = OutlItemType(item);
  if (ItypIsClassCapable(own) && AttrLayoutFind(AttrLayoutGet(own), attrType))
    return AttrSetEx(item, attrType, tag, data, length);
  HITEM child = OutlFindChild(item, attrType, TRUE);
  return child && AttrSet(child, tag, data, length);
}

BOOL HasAttr(HITEM item, WORD attrType) {
  return ItypHasAttrType(OutlItemType(item), attrType) || OutlFindChild(item, attrType, TRUE);
}

// The sibling list of a window (its children, or the top-level windows).
std::vector<HWND> Children(HWND parent) {
  std::vector<HWND> list;
  list.reserve(10);
  HWND first = parent ? GetWindow(parent, GW_CHILD) : GetWindow(GetDesktopWindow(), GW_CHILD);
  for (HWND w = first; w; w = GetWindow(w, GW_HWNDNEXT)) {
    if (list.size() == list.capacity()) list.reserve(list.size() + 10);
    list.push_back(w);
  }
  return list;
}

BOOL Visit(HWND w, FedDesignWindowFn fn, LPARAM arg, void* ptr);

BOOL Descend(HWND w, FedDesignWindowFn fn, LPARAM arg, void* ptr) {
  WORD type = WobGetObjType(w);
  if (type == kObjMdi || type == kObjAccFrame) {
    if (HWND bar = GetDlgItem(w, kIdToolBar))
      if (!Visit(bar, fn, arg, ptr)) return FALSE;
    if (type == kObjMdi) {
      HWND client = WobGetMdiClient(w);
      for (HWND c : client ? Children(client) : std::vector<HWND>())
        if (!Visit(c, fn, arg, ptr)) return FALSE;
    } else if (HWND pane = GetDlgItem(w, kIdClientPane)) {
      if (!Visit(pane, fn, arg, ptr)) return FALSE;
    }
    return TRUE;
  }
  for (HWND c : Children(w))
    if (!Visit(c, fn, arg, ptr)) return FALSE;
  return TRUE;
}

BOOL Visit(HWND w, FedDesignWindowFn fn, LPARAM arg, void* ptr) {
  if (!IsWindow(w) || !WobIsEngineWindow(w) || WobIsHandleClass(w)) return TRUE;
  if (!fn(w, arg, ptr)) return FALSE;
  if (IsWindow(w) && WobIsContainer(w)) return Descend(w, fn, arg, ptr);
  return TRUE;
}

}  // namespace

// ---- finding windows -------------------------------------------------------------------------

HWND FedFindItemWindow(HOUTLINE outline, HITEM* owner, HITEM item) {
  if (owner) *owner = 0;
  if (!item) return 0;
  WobOutlineScope in(outline);
  for (HITEM i = item; i; i = OutlGetParent(i)) {
    if (!OutlIsWindowObjectItem(i)) continue;
    if (owner) *owner = i;
    return RecordedWindow(i);
  }
  return 0;
}

HWND FedFindItemWindowCur(HITEM* owner, HITEM item) { return FedFindItemWindow(DocGetCurrent(), owner, item); }

// ---- deleting --------------------------------------------------------------------------------

BOOL FedDeleteItem(HOUTLINE outline, HITEM item) {
  if (!item) return FALSE;
  WobOutlineScope in(outline);
  const FedEditorLink* link = FedGetEditorLink();
  if (link && link->notifyViewsOfItem && FedIsCurrentOutline(outline)) link->notifyViewsOfItem(item, 1);
  OleDeleteWaitingItemObjects(outline, item);
  return OutlDeleteTree(item, FALSE);
}

BOOL FedDeleteItemCur(HITEM item) { return FedDeleteItem(DocGetCurrent(), item); }

void FedFollowItemSelection(HOUTLINE outline, HITEM item) {
  HITEM owner = 0;
  HWND hwnd = item ? FedFindItemWindow(outline, &owner, item) : 0;
  if (!hwnd || owner != item) return;
  BOOL selected = OutlIsSelectedInDoc(outline, item);
  if (WobIsSelected(hwnd) != selected) FedSelectObject(hwnd, selected);
}

BOOL FedDeleteItemWithWindow(HOUTLINE outline, HITEM item) {
  if (!item) return FALSE;
  HITEM owner = 0;
  HWND hwnd = FedFindItemWindow(outline, &owner, item);
  WobOutlineScope in(outline);
  WORD type = OutlItemType(item);
  BOOL include = type == ITYP_DBInclude || type == ITYP_IncludeFile || type == ITYP_SelectInclude;
  // Include libraries bring their items with them: without the library code they stay.
  if (include) return FALSE;
  OutlNoteItemChange(ATTR_OWN, item, type, TRUE);
  // A column goes from its table, which is made again without it.
  if (hwnd && owner == item && WobGetObjType(hwnd) == kObjColumn) {
    HITEM tableItem = OutlFindTableAncestor(item);
    if (OutlGetItemHwnd(item) == hwnd) OutlSetItemHwnd(item, 0);
    WobSetExtLong(hwnd, WXL_ITEM, 0);
    BOOL ok = FedDeleteItem(outline, item);
    if (tableItem) FedRebuildTableWindow(outline, tableItem);
    return ok;
  }
  if (hwnd && owner == item) {
    HWND parent = GetParent(hwnd);
    if (parent && WobIsFormClass(parent) && WobIsChildStyle(hwnd)) {
      RECT rc;
      WobGetRectInParent(hwnd, &rc);
      DestroyWindow(hwnd);
      InvalidateRect(parent, &rc, TRUE);
    } else {
      HWND top = WobIsClientPane(hwnd) ? GetParent(hwnd) : hwnd;
      // The floating boxes it owns are handed on before they would go with it.
      if (const FedEditorLink* link = FedGetEditorLink(); link && link->releaseBoxes) link->releaseBoxes(top);
      DestroyWindow(top);
    }
  } else if (hwnd) {
    // A part of an open window goes: a column's table is made again without it after the delete.
  }
  BOOL ok = FedDeleteItem(outline, item);
  return ok;
}

BOOL FedChildrenDeleted(HOUTLINE outline, HITEM formerParent) {
  if (!formerParent) return TRUE;
  WobOutlineScope in(outline);
  WORD type = OutlItemType(formerParent);
  if (type == ITYP_FormContents) {
    HITEM owner = 0;
    if (HWND form = FedFindItemWindow(outline, &owner, formerParent))
      if (WobIsFormClass(form)) {
        FedUpdateScrollRange(form, FALSE);
        FedUpdatePageMarks(form);
      }
  } else if (type == ITYP_ListInitialization) {
    FedRefreshListInit(outline, formerParent);
  }
  return TRUE;
}

BOOL FedRebuildTableWindow(HOUTLINE outline, HITEM tableItem) {
  HITEM owner = 0;
  HWND table = FedFindItemWindow(outline, &owner, tableItem);
  if (!table || owner != tableItem) return TRUE;
  // The table takes a new definition block in the same window; its font stays.
  HFONT font = (HFONT)SendMessage(table, WM_GETFONT, 0, 0);
  HGLOBAL spec = WobMakeTableSpec(outline, tableItem, FALSE);
  BOOL ok = FALSE;
  if (spec) {
    void* block = GlobalLock(spec);
    ok = block && SendMessage(table, TGM_RECREATE, (WPARAM)FedInstance(), (LPARAM)block) != 0;
    GlobalUnlock(spec);
    WobFreeLumoraColumnData(spec);
    GlobalFree(spec);
  }
  if (!ok) return FALSE;
  FedHookTableWindow(table, FALSE, FALSE, WobGetObjType(table));
  // As when it was made, a Lumora table keeps its widths whatever the font.
  if (WobIsLumoraWindow(table)) WobSetTableHook(table, TGH_FONTSCALE, 0);
  WobBindColumnWindows(outline, tableItem, table);
  {
    WobOutlineScope in(outline);
    OutlSetItemHwnd(tableItem, table);
  }
  WobInstallTableCallbacks(table);
  if (font) SendMessage(table, WM_SETFONT, (WPARAM)font, FALSE);
  InvalidateRect(table, nullptr, TRUE);
  return TRUE;
}

LRESULT FedInsertColumnHook(int, HWND table, int position) {
  HITEM tableItem = WobWindowItem(table);
  HOUTLINE outline = WobWindowOutline(table);
  if (!tableItem || !outline) return FALSE;
  const FedEditorLink* link = FedGetEditorLink();
  if (link && link->commitPendingEdit && !link->commitPendingEdit()) return FALSE;
  BOOL current = FedIsCurrentOutline(outline);
  HITEM column = 0;
  {
    WobOutlineScope in(outline);
    HITEM contents = OutlFindChild(tableItem, ITYP_TableContents, FALSE);
    // After the position-th column (the last one when there are fewer), first for 0.
    HITEM after = 0;
    int n = 0;
    for (HITEM c = contents && position > 0 ? OutlGetFirstChild(contents) : 0; c; c = OutlGetNextSibling(c)) {
      if (OutlItemType(c) != ITYP_TableColumn) continue;
      after = c;
      if (++n == position) break;
    }
    for (HITEM s = OutlNextSelected(OutlDocRoot()); s;) {
      HITEM next = OutlNextSelected(s);
      if (current && link && link->toggleSelection) link->toggleSelection(s);
      else OutlToggleSelection(s);
      s = next;
    }
    if (OutlSelectionParent()) OutlUnselectAll();
    if (current && link && link->beginRowUpdate) link->beginRowUpdate();
    column = contents ? OutlInsertItem(contents, after, ITYP_TableColumn, nullptr, TRUE, TRUE, FALSE) : 0;
    if (column) OutlApplyDefaultClassInDoc(outline, column);
    if (column && WobIsUserMode() && FedSendHostMessage(table, FDN_CREATING, (WPARAM)table, (LPARAM)column) == 2) {
      FedDeleteItem(outline, column);
      if (current && link && link->endRowUpdate) link->endRowUpdate(1);
      return FALSE;
    }
    if (current && link && link->endRowUpdate) link->endRowUpdate(1);
    if (!column) {
      MsgErrorBox(table, kIdsNoItemMemory);
      return FALSE;
    }
    if (current && link && link->toggleSelection) link->toggleSelection(column);
    else OutlToggleSelection(column);
    OutlNoteItemChange(ATTR_OWN, column, ITYP_TableColumn, FALSE);
  }
  FedRebuildTableWindow(outline, tableItem);
  FedAssignDefaultName(outline, column);
  if (WobIsUserMode()) FedSendHostMessage(FedFindItemWindow(outline, nullptr, tableItem), FDN_CREATED, 0, (LPARAM)column);
  return TRUE;
}

void FedTableColumnNotify(HWND table, WORD code, int columnId) {
  enum : WORD { kColumnSized = 1804, kColumnMoved = 1805 };
  HWND column = columnId != -1 ? GetDlgItem(table, columnId) : 0;
  HITEM item = column ? WobWindowItem(column) : 0;
  HOUTLINE outline = WobWindowOutline(table);
  if (!item || !outline) return;
  if (code == kColumnSized) {
    WobOutlineScope in(outline);
    if (OutlIsIncludedItem(item)) return;
    int pixels = (int)SendMessage(column, TGM_GETCOLUMNWIDTH, 0, 0);
    SIZE cs = WobGetFontCharSize((HFONT)SendMessage(table, WM_GETFONT, 0, 0));
    char text[24];
    WobFormatInches(WobPixelsToUnits(pixels, cs, FALSE), text);
    if (AttrSetValueText(item, ITYP_ColumnWidth, text, 0, FALSE))
      OutlNoteItemChange(ITYP_ColumnWidth, item, ITYP_TableColumn, FALSE);
  } else if (code == kColumnMoved) {
    FedColumnMoved(column);
  }
}

HITEM FedMoveItemThroughTransfer(HITEM item, HITEM parent, HITEM after, const std::function<void(HITEM)>& remove) {
  HITEM home = OutlGetParent(item), previous = OutlGetPrevSibling(item);
  OutlUnselectAll();
  if (!OutlToggleSelection(item)) return 0;
  HGLOBAL block = DocTransferCopySelection();
  if (!block) {
    OutlUnselectAll();
    return 0;
  }
  HITEM pasted = 0;
  if (DocTransferPaste(block, DOC_PASTE, parent, after, FALSE)) {
    OutlUnselectAll();
    remove(item);
    if (DocTransferPaste(block, DOC_PASTE, parent, after, TRUE)) {
      pasted = OutlNextSelected(OutlDocRoot());
    } else {
      // The copy goes back where the item was, so that nothing is lost.
      if (OutlSelectionParent()) OutlDeleteSelection();
      DocTransferPaste(block, DOC_PASTE, home, previous, TRUE);
    }
  } else {
    OutlUnselectAll();
  }
  DocTransferFree(block);
  return pasted;
}

BOOL FedColumnMoved(HWND column) {
  HITEM item = WobWindowItem(column);
  HOUTLINE outline = WobWindowOutline(column);
  HWND table = GetParent(column);
  if (!item || !outline || !table) return FALSE;
  const FedEditorLink* link = FedGetEditorLink();
  if (link && link->commitPendingEdit && !link->commitPendingEdit()) return FALSE;
  int position = (int)SendMessage(column, TGM_GETCOLUMNPOS, 0, 0);
  HITEM tableItem = 0, before = 0;
  BOOL moved = FALSE;
  {
    WobOutlineScope in(outline);
    tableItem = OutlFindTableAncestor(OutlGetParent(item));
    HITEM contents = OutlGetParent(item);
    // The column item before the new place, not counting the moved one.
    int n = 0;
    for (HITEM c = OutlGetFirstChild(contents); c && n < position; c = OutlGetNextSibling(c)) {
      if (c == item || OutlItemType(c) != ITYP_TableColumn) continue;
      before = c;
      n++;
    }
    if (before == OutlGetPrevSibling(item) || (!before && !OutlGetPrevSibling(item))) return TRUE;
    moved = FedMoveItemThroughTransfer(item, contents, before, [&](HITEM old) {
              OutlSetItemHwnd(old, 0);
              WobSetExtLong(column, WXL_ITEM, 0);
              FedDeleteItem(outline, old);
            }) != 0;
    if (moved) OutlNoteItemChange(ATTR_OWN, contents, OutlItemType(contents), TRUE);
    if (link && link->syncViews && FedIsCurrentOutline(outline)) link->syncViews(0);
  }
  // The table shows the outline's order again (and binds its columns to the items as they are now).
  FedRebuildTableWindow(outline, tableItem);
  return moved;
}

BOOL FedItemChanged(HITEM item) {
  HITEM owner = 0;
  HWND hwnd = FedFindItemWindowCur(&owner, item);
  if (hwnd && WobGetObjType(hwnd) == kObjColumn) {
    if (HITEM tableItem = OutlFindTableAncestor(item)) FedRebuildTableWindow(DocGetCurrent(), tableItem);
    return TRUE;
  }
  if (hwnd && WobIsGraphicObject(hwnd)) WobRestackFrames(GetParent(hwnd));
  WORD type = OutlItemType(item);
  if (type == ITYP_ListValue) FedRefreshListInit(DocGetCurrent(), item);
  else if (type == ITYP_MenuColumn || type == ITYP_MenuItem || type == ITYP_MenuRow || type == ITYP_MenuSeparator ||
           type == ITYP_PopupMenu || type == ITYP_ObjectMenu || type == ITYP_WindowsMenu ||
           type == ITYP_PopupMenuTitle || type == ITYP_PopupMenuName || type == ITYP_NamedWindowsMenu)
    FedRefreshMenuOwner(DocGetCurrent(), item);
  return TRUE;
}

// ---- geometry --------------------------------------------------------------------------------

BOOL WobRelayoutInProgress() { return g_relayout; }
void WobSetRelayout(BOOL on) { g_relayout = on; }

BOOL FedApplyItemGeometry(HOUTLINE outline, HITEM item, HWND hwnd) {
  if (!item || !hwnd || !IsWindow(hwnd)) return FALSE;
  WORD kind = WobGetObjType(hwnd);
  if (kind == kObjToolBar) {
    if (HWND frame = GetParent(hwnd)) WobLayoutFrameChildren(frame);
    return FALSE;
  }
  WobOutlineScope in(outline);
  SIZE cs = FedGeometryCharSize(hwnd);
  WobWindowSpec spec;
  WobComputeWindowSpec(outline, item, WobIsMdiChild(hwnd), &spec, cs);
  AttrCacheClear();
  int x = spec.left, y = spec.top, cx = spec.width, cy = spec.height;
  UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
  if (spec.fDefaultPosition) flags |= SWP_NOMOVE;
  if (spec.fDefaultSize) flags |= SWP_NOSIZE;
  if (WobIsFormChild(hwnd)) {
    HWND form = GetParent(hwnd);
    POINT origin;
    WobGetScrollOrigin(form, 1, &origin);
    RECT now;
    WobGetObjectRect(hwnd, &now);
    if (kind == kObjComboBox) now.bottom += WobComboListHeight(hwnd);
    if (flags & SWP_NOMOVE) x = now.left + origin.x, y = now.top + origin.y;
    if (flags & SWP_NOSIZE) cx = now.right - now.left, cy = now.bottom - now.top;
    FedMoveObject(hwnd, x - origin.x, y - origin.y, cx, cy, TRUE);
    FedUpdateScrollRange(form, FALSE);
    return TRUE;
  }
  HWND target = WobIsClientPane(hwnd) ? GetParent(hwnd) : hwnd;
  WobSetWindowPos(target, 0, x, y, cx, cy, flags);
  FedShowPreviewWindow(outline, item, hwnd);
  return TRUE;
}

void WobRelayoutWindow(HWND hwnd) {
  if (!hwnd || !IsWindow(hwnd)) return;
  HITEM item = WobWindowItem(hwnd);
  HOUTLINE outline = WobWindowOutline(hwnd);
  WORD kind = WobGetObjType(hwnd);
  if (kind == kObjForm || kind == kObjDialog || kind == kObjToolBar) {
    HCURSOR before = SetCursor(LoadCursor(0, IDC_WAIT));
    WobBeginDefer();
    for (HWND c : Children(hwnd)) {
      if (!IsWindow(c) || WobIsHandleClass(c) || WobIsMdiClientClass(c) || WobIsComboListClass(c)) continue;
      if (HITEM ci = WobWindowItem(c)) FedApplyItemGeometry(outline, ci, c);
    }
    WobEndDefer();
    FedApplyItemGeometry(outline, item, hwnd);
    SetCursor(before);
    return;
  }
  FedApplyItemGeometry(outline, item, hwnd);
  if (WobIsTableKindWindow(hwnd) && kind != kObjColumn) FedRebuildTableWindow(outline, item);
}

// ---- re-creation -----------------------------------------------------------------------------

HWND FedRecreateWindow(HWND hwnd) {
  if (!hwnd || !IsWindow(hwnd)) return 0;
  HITEM item = WobWindowItem(hwnd);
  HOUTLINE outline = WobWindowOutline(hwnd);
  if (!item || !outline) return 0;
  // A form in an accessory frame is made with its frame.
  HWND outer = WobIsClientPane(hwnd) ? GetParent(hwnd) : hwnd;
  HWND parent = (GetWindowLong(outer, GWL_STYLE) & WS_CHILD) ? GetParent(outer) : 0;
  if (parent && WobGetObjType(parent) == kObjAccFrame) parent = GetDlgItem(parent, kIdClientPane);
  if (parent && WobIsMdiClientClass(parent)) parent = GetParent(parent);
  BOOL selected = WobIsSelected(hwnd);
  HWND container = WobIsFormChild(hwnd) ? GetParent(hwnd) : 0;
  BOOL current = container && FedGetHandleOwner(container) == hwnd;
  RECT comboArea = {0, 0, 0, 0};
  if (WobGetObjType(hwnd) == kObjComboBox && parent) {
    WobGetRectInParent(hwnd, &comboArea);
    comboArea.bottom += WobComboListHeight(hwnd);
  }
  DestroyWindow(outer);
  if (parent && !IsRectEmpty(&comboArea)) {
    InvalidateRect(parent, &comboArea, TRUE);
    UpdateWindow(parent);
  }
  HWND made = WobCreateItemWindow(outline, item, parent, FALSE, nullptr);
  if (!made || made == kWobNoWindow) return 0;
  if (current) FedClickSelect(made, FALSE);
  else if (selected && !WobIsSelected(made)) FedSelectObject(made, TRUE);
  return made;
}

// ---- walks -----------------------------------------------------------------------------------

BOOL FedEnumDesignWindows(HWND parent, FedDesignWindowFn fn, LPARAM argument, void* pointer) {
  if (!fn) return FALSE;
  // While a class is made from the class editor's preview, only the previewed object follows.
  const FedEditorLink* link = FedGetEditorLink();
  HWND only = 0;
  if (link && link->designWalkLimit && link->designWalkLimit(&only))
    return !only || !IsWindow(only) || fn(only, argument, pointer);
  if (parent) return Descend(parent, fn, argument, pointer);
  for (HWND w : Children(0))
    if (!Visit(w, fn, argument, pointer)) return FALSE;
  return TRUE;
}

void FedRefreshWindowsOfType(HWND first, WORD objType) {
  std::vector<HWND> found;
  FedEnumDesignWindows(first, [](HWND w, LPARAM type, void* out) -> BOOL {
    if (WobGetObjType(w) == (WORD)type && WobWindowItem(w)) ((std::vector<HWND>*)out)->push_back(w);
    return TRUE;
  }, objType, &found);
  for (HWND w : found) {
    if (!IsWindow(w)) continue;
    WobApplyWindowColors(w);
    WobApplyItemFontCur(w, TRUE);
    // A font change that laid a top-level window out again has placed it already.
    if (!WobIsRunMode(w) && WobIsFormChildOrColumn(w)) FedApplyItemGeometry(WobWindowOutline(w), WobWindowItem(w), w);
  }
}

void FedSetDesignWindowsFlag(WORD mask, BOOL value) {
  FedEnumDesignWindows(0, [](HWND w, LPARAM arg, void* on) -> BOOL {
    if (!WobIsRunMode(w) && WobIsFormClass(w)) {
      WobSetFormFlags(w, (WORD)arg, *(BOOL*)on);
      InvalidateRect(w, nullptr, TRUE);
    }
    return TRUE;
  }, mask, &value);
}

void FedApplyDisplayStyle(HWND hwnd) {
  if (!hwnd || !WobIsFormClass(hwnd)) return;
  HITEM item = WobWindowItem(hwnd);
  HOUTLINE outline = WobWindowOutline(hwnd);
  if (!item) return;
  WORD kind = WobGetObjType(hwnd);
  BOOL on = WobFormDisplayStyle(outline, item) == 2;
  WORD bits = WFF_3D | WFF_3DGRID | (kind == kObjToolBar ? WFF_THICKBORDER : 0);
  BOOL was = WobTestFormFlags(hwnd, WFF_3D);
  WobSetFormFlags(hwnd, bits, on);
  if (kind == kObjToolBar && GetParent(hwnd)) WobLayoutFrameChildren(GetParent(hwnd));
  InvalidateRect(hwnd, nullptr, TRUE);
  if (was == on || kind == kObjDialog || kind == kObjToolBar) return;
  // Controls with a 3-D variant are made again: others in z-order, then the graphic layer and
  // group boxes from the bottom up.
  std::vector<HWND> first, last;
  for (HWND c : Children(hwnd)) {
    WORD t = WobGetObjType(c);
    if (!FedHasTvVariant(t)) continue;
    if (t == kObjGroup || WobIsGraphicType(t)) last.insert(last.begin(), c);
    else first.push_back(c);
  }
  for (HWND c : first) if (IsWindow(c)) FedRecreateWindow(c);
  for (HWND c : last) if (IsWindow(c)) FedRecreateWindow(c);
}

void FedApplyDisplayStyleDefaults(HOUTLINE, HITEM item) {
  // The Window Defaults entry, or its Display Style? item.
  HITEM defaults = OutlItemType(item) == ITYP_FormDispStyleDefs ? OutlGetParent(item) : item;
  WORD kind = 0;
  switch (defaults ? OutlItemType(defaults) : 0) {
    case ITYP_DialogBoxDefs: kind = kObjDialog; break;
    case ITYP_FormWindowDefs: kind = kObjForm; break;
    case ITYP_FormToolBarDefs: kind = kObjToolBar; break;
    default: return;
  }
  std::vector<HWND> forms;
  FedEnumDesignWindows(0, [](HWND w, LPARAM k, void* out) -> BOOL {
    if (!WobIsRunMode(w) && WobGetObjType(w) == (WORD)k) ((std::vector<HWND>*)out)->push_back(w);
    return TRUE;
  }, kind, &forms);
  for (HWND w : forms) if (IsWindow(w)) FedApplyDisplayStyle(w);
}

// ---- size state and the design-mode handlers ---------------------------------------------------

void FedSaveWindowState(HWND hwnd, WPARAM sizeType) {
  if (g_relayout || !hwnd || WobIsRunMode(hwnd)) return;
  HOUTLINE outline = WobWindowOutline(hwnd);
  HITEM item = WobWindowItem(hwnd) ? FedWriteTarget(outline, WobWindowItem(hwnd)) : 0;
  if (!item || !outline) return;
  {
    WobOutlineScope in(outline);
    if (!OutlIsIncludedItem(item) && HasAttr(item, ITYP_InitState)) {
      int state = -1;
      if (OutlIsChildTableItem(item)) state = kInitNormal;
      else if (sizeType == SIZE_RESTORED) state = kInitNormal;
      else if (sizeType == SIZE_MINIMIZED) state = kInitMinimized;
      else if (sizeType == SIZE_MAXIMIZED) state = kInitMaximized;
      if (state >= 0 && AttrGetChoice(item, ITYP_InitState, nullptr) != (WORD)state) {
        BYTE b[2] = {(BYTE)state, 0};
        if (SetAttrValue(item, ITYP_InitState, ATAG_LIST, b, 2)) {
          OutlNoteItemChange(ITYP_InitState, item, OutlItemType(item), FALSE);
          FedApplyAttribute(outline, item, ITYP_InitState);
        }
      }
    }
  }
  // A minimized or maximized window keeps its stored place.
  if (sizeType == SIZE_RESTORED) FedSaveWindowPosition(hwnd);
}

BOOL FedDesignTopLevelMessage(LRESULT* result, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WORD kind = WobGetObjType(hwnd);
  BOOL quiet = WobCreatingWindow() || g_relayout;
  const FedEditorLink* link = FedGetEditorLink();
  auto filter = [&]() -> BOOL {
    if (!link || !link->designFilter || !link->designFilter(hwnd, msg, wParam, lParam)) return FALSE;
    if (result) *result = 0;
    return TRUE;
  };
  switch (msg) {
    case WM_COMMAND: case WM_SYSCOMMAND: case WM_MENUSELECT:
      return filter();
    case WM_INITMENUPOPUP:
      // A popup of the window's menu (not its system menu) takes the editor's states.
      if (!HIWORD((DWORD)lParam) && FedIsCurrentOutline(WobWindowOutline(hwnd)) && link && link->updateDesignMenu)
        link->updateDesignMenu(hwnd, (HMENU)wParam, lParam);
      break;
    case WM_MDIACTIVATE: {
      // A child of an MDI window whose Tab Order box is open becomes active: the order shown
      // (the child active before) is applied and the box reads the new child's.
      HWND frame = WobIsMdiChild(hwnd) ? WobGetFrame(hwnd) : hwnd;
      if (wParam && frame && FedHasTabOrderBox(frame)) {
        HWND box = FedGetTabOrderBox(frame);
        FedTabOrderApply(box);
        FedTabOrderRefresh(box);
      }
      break;
    }
    case WM_MOVE:
      if (quiet) break;
      if (kind == kObjAccFrame) {
        if (HWND pane = GetDlgItem(hwnd, kIdClientPane)) FedSaveWindowPosition(pane);
      } else if (kind != kObjToolBar && !WobIsClientPane(hwnd)) {
        FedSaveWindowPosition(hwnd);
      }
      break;
    case WM_SIZE:
      if (quiet) break;
      if (kind == kObjToolBar) FedSaveToolBarSize(hwnd);
      else if (kind == kObjAccFrame) {
        if (HWND pane = GetDlgItem(hwnd, kIdClientPane)) FedSaveWindowState(pane, wParam);
      } else if (!WobIsClientPane(hwnd)) {
        FedSaveWindowState(hwnd, wParam);
      }
      filter();
      break;
    case WM_KEYDOWN:
      if (!FedIsCurrentOutline(WobWindowOutline(hwnd))) FedDesignKey(hwnd, wParam, lParam);
      break;
    case WM_ACTIVATE:
      // The Tab Order box or the Tools box follows the design window activated.
      if (!WobIsClientPane(hwnd) && kind != kObjToolBar && link && link->reownBoxes)
        link->reownBoxes(hwnd, LOWORD(wParam) != WA_INACTIVE);
      break;
  }
  return FALSE;
}

BOOL FedDesignControlMessage(LRESULT*, HWND hwnd, UINT msg, WPARAM, LPARAM) {
  if (msg == WM_DESTROY) {
    HITEM item = WobWindowItem(hwnd);
    HOUTLINE outline = WobWindowOutline(hwnd);
    if (item && outline) {
      {
        WobOutlineScope in(outline);
        if (OutlGetItemHwnd(item) == hwnd) OutlSetItemHwnd(item, 0);
      }
      const FedEditorLink* link = FedGetEditorLink();
      if (link && link->designWindowDestroyed && !WobIsRunMode(hwnd)) link->designWindowDestroyed(outline, item);
    }
  }
  return FALSE;
}

BOOL FedDesignTableMessage(LRESULT* result, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!WobIsEngineWindow(hwnd) || WobIsRunMode(hwnd)) return FALSE;
  BOOL column = WobGetObjType(hwnd) == kObjColumn;
  BOOL top = !column && !WobIsFormChild(hwnd);
  HOUTLINE outline = WobWindowOutline(hwnd);
  const FedEditorLink* link = FedGetEditorLink();
  auto filter = [&]() -> BOOL {
    return link && link->designFilter && link->designFilter(hwnd, msg, wParam, lParam);
  };
  switch (msg) {
    case WM_DESTROY:
      // The server object a Lumora table kept goes with it, as do its objects still waiting.
      if (WobIsLumoraWindow(hwnd)) OleSetWindowObject(hwnd, 0);
      return FedDesignControlMessage(result, hwnd, msg, wParam, lParam);
    case WM_SIZE:
      if (column || WobCreatingWindow() || g_relayout) break;
      if (!WobIsClientPane(hwnd)) FedSaveWindowState(hwnd, wParam);
      // The editor's filter shows again a box this window owns that it hid while minimised.
      filter();
      break;
    case WM_MOVE:
      if (!column && !WobCreatingWindow() && !g_relayout) FedSaveWindowPosition(hwnd);
      break;
    case WM_ACTIVATE:
      // The Tab Order box or the Tools box follows a table window activated, as a form's.
      if (top && !WobIsClientPane(hwnd) && link && link->reownBoxes)
        link->reownBoxes(hwnd, LOWORD(wParam) != WA_INACTIVE);
      break;
    case WM_CLOSE:
      if (column) break;
      DestroyWindow(hwnd);
      *result = TRUE;
      return TRUE;
    case WM_KEYDOWN: case WM_KEYUP: case WM_CHAR:
      // Keys are the outline's, not the table's: they show the item and go to the view that has
      // the keyboard; in another outline's designer a top-level table passes its edit keys on.
      if (FedIsCurrentOutline(outline)) {
        HITEM item = WobWindowItem(hwnd);
        HWND view = msg != WM_CHAR && item && link && link->showItem ? link->showItem(item) : 0;
        if (view) SendMessage(view, msg, wParam, lParam);
      } else if (msg == WM_KEYDOWN && top) {
        FedDesignKey(hwnd, wParam, lParam);
      }
      *result = 0;
      return TRUE;
    case WM_COMMAND:
      // A menu command, not a control's notification.
      if (lParam) break;
      filter();
      *result = TRUE;
      return TRUE;
    case WM_SYSCOMMAND:
      if (filter()) {
        *result = 0;
        return TRUE;
      }
      // A table without a system menu is not closed through one.
      if ((wParam & 0xFFF0) == SC_CLOSE) {
        HITEM item = WobWindowItem(hwnd);
        if (!item || !outline || AttrGetChoiceInDoc(outline, item, ITYP_SystemMenu, nullptr) != 1) {
          *result = 0;
          return TRUE;
        }
      }
      break;
    case WM_INITMENUPOPUP:
      if (!HIWORD((DWORD)lParam) && FedIsCurrentOutline(outline) && link && link->updateDesignMenu)
        link->updateDesignMenu(hwnd, (HMENU)wParam, lParam);
      break;
    case WM_MENUSELECT:
      filter();
      break;
    case WM_MDIACTIVATE:
      // The MDI window shows the menu of the table that becomes active.
      if (wParam && WobIsMdiChild(hwnd)) MnuSetWindowMenu(GetParent(GetParent(hwnd)), FALSE);
      break;
  }
  return FALSE;
}
