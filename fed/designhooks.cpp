// The designer's hook fillers: what the engine's design windows report (a drawn object, an
// in-place text, a move or size, a selection, a design key) goes into the outline through these,
// and the permission queries are answered from the items. Design windows of another outline
// than the one the outline editor shows belong to a designer an application hosts; its notify
// window (object word 38 of the top-level object) is told of each change.
// Owns the editor link and the previous post-message filler, to which run-mode messages go on.
// FedInstallDesignerHooks fills the slots at the engine layer's start-up.
#include <cstring>

#include "fed/designer.h"
#include "fed/designops.h"
#include "fed/taborder.h"
#include "fed/wspec.h"
#include "outline/doc.h"
#include "outline/indoc.h"
#include "outline/itype.h"
#include "outline/notify.h"
#include "outline/select.h"
#include "outline/tree.h"
#include "platform/win/menu/menu.h"
#include "platform/win/user/user.h"
#include "shell/msgbox.h"

namespace {

const FedEditorLink* g_link;
FedHookType<FH_POSTMESSAGE>::type g_nextPost;

enum : WORD { kNo = 0, kIdsNoEditMemory = 2101 };
// The outline record's state flags: the class editor's preview outline, and its contents built.
WORD OutlineFlags(HOUTLINE outline) {
  WobOutlineScope in(outline);
  const BYTE* doc = DocCurRecord();
  return doc ? GetWord(doc, drStateFlags) : 0;
}

void BeginRows(BOOL current) {
  if (current && g_link && g_link->beginRowUpdate) g_link->beginRowUpdate();
}
void EndRows(BOOL current) {
  if (current && g_link && g_link->endRowUpdate) g_link->endRowUpdate(1);
}

// Toggles an item's outline selection (through the editor's views for its own outline).
BOOL ToggleItem(HOUTLINE outline, HITEM item) {
  if (FedIsCurrentOutline(outline) && g_link && g_link->toggleSelection) return g_link->toggleSelection(item);
  if (FedIsPreviewOutline(outline) && g_link && g_link->togglePreviewSelection)
    return g_link->togglePreviewSelection(outline, item);
  return OutlToggleSelectionInDoc(outline, item);
}

// The item of a selected design window marked too; in the class editor's preview a window whose
// item is refused does not stay selected.
void MarkWindowItem(HOUTLINE outline, HITEM item, HWND hwnd) {
  if (!ToggleItem(outline, item) && FedIsPreviewOutline(outline) && WobIsSelected(hwnd))
    FedSelectWindow(hwnd, FALSE, FSW_PLAIN);
}

void UnselectAll(HOUTLINE outline) {
  WobOutlineScope in(outline);
  for (HITEM s = OutlNextSelected(OutlDocRoot()); s;) {
    HITEM next = OutlNextSelected(s);
    ToggleItem(outline, s);
    s = next;
  }
  if (OutlSelectionParent()) OutlUnselectAll();
}

// The selected engine windows under a design window, depth first.
void MarkSelectedItems(HOUTLINE outline, HWND hwnd) {
  for (HWND c = GetWindow(hwnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (!WobIsEngineWindow(c) || WobIsHandleClass(c)) continue;
    HITEM item = WobWindowItem(c);
    if (item && WobIsSelected(c) && !OutlIsSelectedInDoc(outline, item)) MarkWindowItem(outline, item, c);
    if (WobIsContainer(c)) MarkSelectedItems(outline, c);
  }
}

// The text attribute an in-place edit writes: Title for buttons, the own value for labels and
// group boxes; 0 for kinds without one.
WORD TextAttrOf(WORD kind) {
  switch (kind) {
    case kObjPush: case kObjRadio: case kObjCheck: case kObjOption: return ITYP_WindowTitle;
    case kObjGroup: case kObjBkText: return ATTR_OWN;
  }
  return 0;
}

// Whether a class item already has the text an in-place edit would write.
BOOL ClassTextSet(HITEM item, WORD kind) {
  if (!OutlIsClassItem(item)) return FALSE;
  switch (kind) {
    case kObjPush: case kObjOption:
      return AttrGetTextLength(item, ITYP_WindowTitle) > 0 || AttrGetTextLength(item, ITYP_PictFile2) > 0;
    case kObjRadio: case kObjCheck:
      return AttrGetTextLength(item, ITYP_WindowTitle) > 0;
    case kObjGroup: case kObjBkText:
      return AttrGetTextLength(item, ATTR_OWN) > 0;
  }
  return TRUE;   // other class items get no in-place edit
}

// One window item of the list, or 0: the reply of a hosted designer's notify window is trusted
// only as an item of the same outline under the same contents list.
HITEM SiblingInList(HITEM list, HITEM candidate, HITEM self) {
  for (HITEM c = OutlGetFirstChild(list); c; c = OutlGetNextSibling(c))
    if (c == candidate) return c == self ? 0 : c;
  return 0;
}

// A new item of a type as the list's last child (after: after that sibling), with its class and
// the drawn rectangle. 0 when it cannot be made.
HITEM MakeDrawnItem(HOUTLINE outline, HITEM list, HITEM after, WORD type, HWND parent, const RECT* drawn) {
  HITEM item = OutlInsertItem(list, after ? after : OutlGetLastChildRaw(list), type, nullptr, TRUE, TRUE, FALSE);
  if (!item) return 0;
  OutlApplyDefaultClassInDoc(outline, item);
  RECT r = *drawn;
  POINT origin;
  WobGetScrollOrigin(parent, 1, &origin);
  OffsetRect(&r, origin.x, origin.y);
  FedWriteItemGeometry(outline, item, parent, TRUE, &r);
  return item;
}

// ---- the slot fillers ------------------------------------------------------------------------

BOOL CommitOutlineEditHook() {
  if (!WobIsUserMode() && g_link && g_link->commitPendingEdit) return g_link->commitPendingEdit();
  return TRUE;
}

void ToggleItemSelectionHook(HWND hwnd) {
  HITEM item = WobWindowItem(hwnd);
  HOUTLINE outline = WobWindowOutline(hwnd);
  if (!item || !outline) return;
  if (FedIsCurrentOutline(outline) && g_link && g_link->showItem) g_link->showItem(item);
  MarkWindowItem(outline, item, hwnd);
}

// The outline's marks follow the window selection under a top-level design window.
void ClearSelectionHook(HWND top) {
  HOUTLINE outline = WobWindowOutline(top);
  if (!outline || !CommitOutlineEditHook()) return;
  UnselectAll(outline);
  WobOutlineScope in(outline);
  if (HITEM item = WobWindowItem(top))
    if (WobIsSelected(top)) MarkWindowItem(outline, item, top);
  MarkSelectedItems(outline, top);
}

void EmptyHook(HWND) {}

}  // namespace

BOOL FedSelectItemAlone(HOUTLINE outline, HITEM item) {
  if (!outline || !item || !CommitOutlineEditHook()) return FALSE;
  UnselectAll(outline);
  WobOutlineScope in(outline);
  return ToggleItem(outline, item);
}

BOOL FedColumnMultiSelectHook(HWND column) {
  HITEM item = WobWindowItem(column);
  HOUTLINE outline = WobWindowOutline(column);
  if (!item || !outline) return FALSE;
  WobOutlineScope in(outline);
  HITEM markParent = OutlSelectionParent();
  return !markParent || OutlGetParent(item) == markParent;
}

BOOL FedIsColumnItemSelected(HWND column) {
  HWND table = GetParent(column);
  if (table && FedGetHandleOwner(table) == column) return TRUE;
  HITEM item = WobWindowItem(column);
  HOUTLINE outline = WobWindowOutline(column);
  if (!item || !outline) return FALSE;
  WobOutlineScope in(outline);
  return OutlIsSelected(item) && OutlGetParent(item) == OutlSelectionParent();
}

void FedSyncColumnSelection(HWND column) {
  if (FedIsColumnItemSelected(column)) FedSelectObject(column, TRUE);
}

void FedSetEditorLink(const FedEditorLink* link) { g_link = link; }
void FedCheckDrawTool(WORD oldTool, WORD newTool) {
  if (g_link && g_link->checkDrawTool) g_link->checkDrawTool(oldTool, newTool);
}
const FedEditorLink* FedGetEditorLink() { return g_link; }

HWND FedPreviewWindow(HOUTLINE outline) {
  return outline && g_link && g_link->previewWindow ? g_link->previewWindow(outline) : 0;
}

BOOL FedIsPreviewOutline(HOUTLINE outline) { return outline && (OutlineFlags(outline) & DOCS_PREVIEW1); }

void FedShowPreviewWindow(HOUTLINE outline, HITEM item, HWND window) {
  if (window && g_link && g_link->showPreviewWindow && FedIsPreviewOutline(outline))
    g_link->showPreviewWindow(outline, item, window);
}

HITEM FedWriteTarget(HOUTLINE outline, HITEM item) {
  if (!item || !FedIsPreviewOutline(outline)) return item;
  HITEM cls = 0;
  return g_link && g_link->mapPreviewItem && g_link->mapPreviewItem(outline, item, &cls) ? cls : 0;
}

BOOL FedIsCurrentOutline(HOUTLINE outline) {
  if (g_link && g_link->editorOutline) return outline == g_link->editorOutline();
  // Without the editor every design window outside user mode is the developer's own.
  return !WobIsUserMode() || outline == DocGetCurrent();
}

LRESULT FedSendHostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return RunSendTableMessage(hwnd, msg, wParam, lParam, 0);
}

LRESULT RunSendTableMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, HWND target) {
  HWND notify = target;
  if (!notify) {
    HWND top = WobGetTopLevelObject(hwnd);
    if (top && WobGetObjType(top) == kObjAccFrame) top = GetDlgItem(top, kIdClientPane);
    notify = top ? (HWND)WobGetObjWord(top, WOW_NOTIFYWINDOW) : 0;
  }
  if (!notify || !IsWindow(notify)) return TRUE;
  LRESULT reply = SendMessage(notify, msg, wParam, lParam);
  return msg >= FDN_CREATING && msg <= FDN_CLOSING ? reply : TRUE;
}

HWND FedCreateItemHook(HWND parent, WORD, const RECT* drawn) {
  // The type comes from the current tool: the type word the caller passes is not used.
  WORD type = FedCurrentToolParam();
  HITEM parentItem = WobWindowItem(parent);
  HOUTLINE outline = WobWindowOutline(parent);
  if (!type || !parentItem || !outline || !drawn) return 0;
  BOOL current = FedIsCurrentOutline(outline);
  WobOutlineScope in(outline);
  HITEM list = OutlFindChild(parentItem, ItypChildListType(OutlItemType(parentItem)), FALSE);
  BeginRows(current);
  HITEM item = list ? MakeDrawnItem(outline, list, 0, type, parent, drawn) : 0;
  if (!item) {
    EndRows(current);
    return 0;
  }
  OutlNoteItemChange(ATTR_OWN, item, type, FALSE);
  if (g_link && g_link->clearScrollTarget) g_link->clearScrollTarget();
  if (current && g_link && g_link->showItem) g_link->showItem(item);
  UnselectAll(outline);
  ToggleItem(outline, item);
  if (WobIsUserMode()) {
    LRESULT reply = FedSendHostMessage(parent, FDN_CREATING, (WPARAM)parent, (LPARAM)item);
    if (reply == 2) {
      FedDeleteItem(outline, item);
      EndRows(current);
      return 0;
    }
    if (reply != 0 && reply != 1) {
      // Moved after the item the host names, when that is a sibling in this list.
      if (HITEM after = SiblingInList(list, (HITEM)reply, item)) {
        FedDeleteItem(outline, item);
        item = MakeDrawnItem(outline, list, after, type, parent, drawn);
        if (!item) {
          EndRows(current);
          return 0;
        }
        ToggleItem(outline, item);
      }
    }
  }
  HWND hwnd = WobCreateItemWindow(outline, item, parent, FALSE, nullptr);
  if (!hwnd || hwnd == kWobNoWindow) {
    if (hwnd == kWobNoWindow) hwnd = 0;
    FedDeleteItem(outline, item);
    EndRows(current);
    return 0;
  }
  UpdateWindow(hwnd);
  UpdateWindow(parent);
  FedAssignDefaultName(outline, item);
  if (WobIsUserMode()) {
    FedSendHostMessage(parent, FDN_CREATED, 0, (LPARAM)item);
  } else {
    if (current && g_link && g_link->syncViews) g_link->syncViews(0);
    if (g_link && g_link->scrollTargetIntoView) g_link->scrollTargetIntoView(hwnd);
  }
  EndRows(current);
  if (IsWindow(hwnd)) FedClickSelect(hwnd, FALSE);
  WORD kind = WobGetObjType(hwnd);
  if (IsWindow(hwnd) && !ClassTextSet(item, kind)) FedOpenInPlaceEdit(hwnd, TRUE);
  return IsWindow(hwnd) ? hwnd : 0;
}

BOOL FedCommitTextHook(HWND control, const char* text, int lines) {
  HITEM item = WobWindowItem(control);
  HOUTLINE outline = WobWindowOutline(control);
  WORD attr = TextAttrOf(WobGetObjType(control));
  if (!item || !outline || !attr) return TRUE;   // a window without an item keeps the text itself
  BOOL current = FedIsCurrentOutline(outline);
  {
    WobOutlineScope in(outline);
    BeginRows(current);
    BOOL ok = AttrSetValueText(item, attr, text ? text : "", lines, TRUE);
    if (ok) OutlNoteItemChange(attr, item, OutlItemType(item), FALSE);
    if (current) {
      if (g_link && g_link->repaintItem) g_link->repaintItem(item);
      EndRows(current);
    } else {
      FedSendHostMessage(control, FDN_TEXTCHANGED, attr == ATTR_OWN ? 0 : attr, (LPARAM)item);
    }
    if (!ok) return FALSE;
  }
  FedApplyAttribute(outline, item, attr);
  return FALSE;   // the window took the text from its item
}

BOOL FedPermissionHook(HWND hwnd, WORD code) {
  HITEM item = WobWindowItem(hwnd);
  HOUTLINE outline = WobWindowOutline(hwnd);
  if (code == FPM_SELECT || code == FPM_MULTISELECT) return TRUE;
  if (!item || !outline) return TRUE;
  WobOutlineScope in(outline);
  BOOL included = OutlIsIncludedItem(item);
  WORD flags = OutlineFlags(outline);
  BOOL preview = (flags & DOCS_PREVIEW1) != 0, built = (flags & DOCS_PREVIEW2) != 0;
  switch (code) {
    case FPM_EDITTEXT: case FPM_MOVE:
      return !included;
    case FPM_WIDTH: case FPM_HEIGHT: {
      if (hwnd == FedPreviewWindow(outline)) return FALSE;   // the class editor sizes its canvas
      if (built) return TRUE;
      if (included) return FALSE;
      WORD lock = code == FPM_WIDTH ? ITYP_WindowWidthEditable : ITYP_WindowHeightEditable;
      if (OutlIsClassItem(item) && (ItypHasAttrType(OutlItemType(item), lock) || OutlFindChild(item, lock, TRUE)))
        return AttrGetChoice(item, lock, nullptr) != kNo;
      return TRUE;
    }
    case FPM_CHILDREN:
      return !included && !built;
    case FPM_COPY:
      return !included && !preview;
    case FPM_TOOLBARSIZE: {
      if (included) return FALSE;
      HITEM owner = OutlGetParent(item);
      WORD lock = ITYP_FormToolBarSizeEditable;
      if (owner && OutlIsClassItem(owner) && (ItypHasAttrType(OutlItemType(owner), lock) || OutlFindChild(owner, lock, TRUE)))
        return AttrGetChoice(owner, lock, nullptr) != kNo;
      return TRUE;
    }
  }
  return TRUE;
}

void FedObjectMovedHook(HWND hwnd) { FedSaveWindowPosition(hwnd); }

LONG FedNotifyDispatch(HWND hwnd, WORD code, WORD, WORD, WORD, WORD) {
  // A destroyed field and a field to validate are the run time's; the tool change the editor's.
  if (code == FNC_FIELDDESTROYED || code == FNC_VALIDATEPENDING || code == FNC_TOOLCHANGED || code == FNC_TOOLCHANGING)
    return 0;
  HOUTLINE outline = hwnd ? WobWindowOutline(hwnd) : 0;
  BOOL current = !outline || FedIsCurrentOutline(outline);
  if (!current && code != FNC_EDITFAILED && code != FNC_EDITNOMEM && code != FNC_DESIGNMOUSE) return 1;
  switch (code) {
    case FNC_BEGINSELECT:
      if (g_link && g_link->clearScrollTarget) g_link->clearScrollTarget();
      break;
    case FNC_ENDSELECT:
      if (g_link && g_link->scrollTargetIntoView) g_link->scrollTargetIntoView(hwnd);
      if (g_link && g_link->refreshOptionsBox) g_link->refreshOptionsBox();
      break;
    case FNC_CLICKSELECTED: {
      HITEM item = WobWindowItem(hwnd);
      if (!item) break;
      if (g_link && g_link->showItem) g_link->showItem(item);
      if (OutlIsSelectedInDoc(outline, item)) {
        if (g_link && g_link->repaintItemActive) g_link->repaintItemActive(item);
      } else {
        if (g_link && g_link->clearScrollTarget) g_link->clearScrollTarget();
        UnselectAll(outline);
        ToggleItem(outline, item);
        if (g_link && g_link->scrollTargetIntoView) g_link->scrollTargetIntoView(hwnd);
      }
      break;
    }
    case FNC_EDITFAILED: case FNC_EDITNOMEM:
      MsgErrorBox(hwnd, kIdsNoEditMemory);
      break;
    case FNC_DESIGNMOUSE:
      // A double click or right press on an object: its attribute chooser (on the release
      // when a button is still down).
      if (g_link && g_link->openChooser) g_link->openChooser(hwnd, TPM_RIGHTBUTTON);
      break;
    case FNC_TOOLCYCLED:
      if (!current) FedSendHostMessage(hwnd, FDN_TOOLTOGGLED, 0, 0);
      break;
  }
  return 1;
}

BOOL FedCommitEditOnClick(HWND hwnd, LRESULT* result) {
  if (!FedGetInPlaceEdit()) return FALSE;
  BOOL ok = FedCommitInPlaceEdit();
  if (ok && IsWindow(hwnd)) return FALSE;
  if (result) *result = 0;
  return TRUE;
}

BOOL FedDesignKey(HWND hwnd, WPARAM key, LPARAM lParam) {
  BOOL shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
  BOOL alt = (lParam & 0x20000000) != 0;
  WPARAM command = 0;
  if (key == VK_DELETE && !ctrl && !alt) command = shift ? WM_CUT : WM_CLEAR;
  else if (key == VK_INSERT && ctrl && !shift && !alt) command = WM_COPY;
  else if (key == VK_INSERT && shift && !ctrl && !alt) command = WM_PASTE;
  else if (key == VK_BACK && alt && !ctrl && !shift) command = WM_UNDO;
  if (!command) return FALSE;
  FedSendHostMessage(hwnd, FDN_KEY, command, 0);
  return TRUE;
}

namespace {

// Slot 1: design-mode messages go to the designer's handlers, then to the filler that was there.
BOOL DesignPostMessageHook(LRESULT* result, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (WobIsEngineWindow(hwnd) && !WobIsRunMode(hwnd) && !WobIsHandleClass(hwnd)) {
    // Forms, dialogs, MDI windows, tool bars and accessory frames, and the client panes among them.
    // Tables and their columns had theirs in their message hook (FedTableMessageHook).
    WORD kind = WobGetObjType(hwnd);
    if (kind == kObjColumn || WobIsTableClass(hwnd))
      return g_nextPost && g_nextPost != DesignPostMessageHook && g_nextPost(result, hwnd, msg, wParam, lParam);
    BOOL top = WobIsTopLevelObjectType(kind) && kind != kObjChildTable;
    BOOL done = top ? FedDesignTopLevelMessage(result, hwnd, msg, wParam, lParam)
                    : FedDesignControlMessage(result, hwnd, msg, wParam, lParam);
    if (done) return TRUE;
    if (msg == WM_DESTROY && top) FedDesignControlMessage(result, hwnd, msg, wParam, lParam);
    if (!IsWindow(hwnd)) return FALSE;
  }
  return g_nextPost && g_nextPost != DesignPostMessageHook && g_nextPost(result, hwnd, msg, wParam, lParam);
}

}  // namespace

void FedInstallDesignerHooks() {
  auto post = FedHook<FH_POSTMESSAGE>();
  if (post != DesignPostMessageHook) g_nextPost = post;
  FedSetHookT<FH_POSTMESSAGE>(DesignPostMessageHook);
  FedSetHookT<FH_CREATEDRAWN>(FedCreateItemHook);
  FedSetHookT<FH_COMMITEDITS>(CommitOutlineEditHook);
  FedSetHookT<FH_SHOWITEM>(ToggleItemSelectionHook);
  FedSetHookT<FH_SYNCSELECTION>(ClearSelectionHook);
  FedSetHookT<FH_COLUMNSHIFTCLICK>(FedColumnMultiSelectHook);
  FedSetHookT<FH_TAKETEXT>(FedCommitTextHook);
  FedSetHookT<FH_EDITOTHERTEXT>(EmptyHook);
  FedSetHookT<FH_NOTIFY>(WobNotifyHook);   // the run time's codes first
  FedSetHookT<FH_MOVED>(FedObjectMovedHook);
  FedSetHookT<FH_PERMISSION>(FedPermissionHook);
  FedSetHookT<FH_TABORDER>(FedTabOrderHook);
}
