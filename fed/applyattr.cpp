// Design-time window updates: a changed attribute of an item reaches the live design window of
// its owner in the cheapest way that is correct (a new text, colours, geometry, a font, or a
// complete re-creation when the change alters the window's class or style); a class's change
// reaches every design window of its kind that inherits it; an inserted window item gets its
// design window. Owns the window-recreated flag.
// Called by the designer's write-back and hook fillers and by the outline editor after edits.
#include <algorithm>
#include <cstring>
#include <vector>

#include "compiler/clsname.h"
#include "compiler/compiler.h"
#include "fed/accframe.h"
#include "fed/colors.h"
#include "fed/custctl.h"
#include "fed/designer.h"
#include "fed/designops.h"
#include "fed/menus.h"
#include "fed/paint.h"
#include "fed/picture.h"
#include "fed/wspec.h"
#include "fed/tools.h"
#include "outline/doc.h"
#include "outline/indoc.h"
#include "outline/inherit.h"
#include "outline/itype.h"
#include "outline/include.h"
#include "outline/notify.h"
#include "outline/restable.h"
#include "outline/tree.h"
#include "platform/win/kernel/resource.h"
#include "platform/win/user/user.h"
#include "shell/geometry.h"

namespace {

BOOL g_recreated;
enum : WORD { kYes = 1, kUntitledString = 2002 };

// Types whose change re-creates the window (their class or style depends on them).
BOOL RecreatesWindow(WORD t) {
  switch (t) {
    case ITYP_AlwaysShowList: case ITYP_Border: case ITYP_DialogType: case ITYP_Justify:
    case ITYP_Maximizable: case ITYP_Minimizable: case ITYP_Resizable: case ITYP_SystemMenu:
    case ITYP_VertScroll: case ITYP_WordWrap: case ITYP_MSWinStyle: case ITYP_MSWinStyleEx:
    case ITYP_TableView: case ITYP_BrowseBar:
      return TRUE;
  }
  return t >= ITYP_CustVertScroll && t <= ITYP_CustHollow;
}

BOOL IsGeometryType(WORD t) {
  switch (t) {
    case ITYP_BeginX: case ITYP_BeginY: case ITYP_Coordinates: case ITYP_WindowHeight:
    case ITYP_WindowLeft: case ITYP_WindowPosition: case ITYP_WindowTop: case ITYP_WindowWidth:
    case ITYP_EndX: case ITYP_EndY:
      return TRUE;
  }
  return FALSE;
}

// The text a window shows for its item: Title, or the own value of labels and group boxes.
void ApplyText(HOUTLINE outline, HITEM owner, HWND hwnd) {
  WORD kind = WobGetObjType(hwnd);
  char text[256] = "";
  if (kind == kObjGroup || kind == kObjBkText) AttrCopyValueTextInDoc(outline, owner, ATTR_OWN, text, sizeof text);
  else AttrGetChildTextInDoc(outline, owner, ITYP_WindowTitle, text, sizeof text);
  char none[32] = "";
  if ((((kind == kObjPush || kind == kObjOption) && WobHoldsPicture(hwnd)) || kind == kObjCustom) &&
      LoadString(FedInstance(), kUntitledString, none, sizeof none) && !strcmp(text, none))
    text[0] = 0;
  if (kind == kObjCustom) {
    WobCustSetCaption(hwnd, text);
  } else {
    HWND target = WobIsClientPane(hwnd) ? GetParent(hwnd) : hwnd;
    SetWindowText(target, text);
    InvalidateRect(target, nullptr, TRUE);
  }
}

// Visible at Design time? of a top-level item: the entry the show and hide commands keep on
// it when it has one, else its Visible?.
BOOL DesignVisible(HOUTLINE outline, HITEM item) {
  WobOutlineScope in(outline);
  WORD value = 0;
  if (AttrGetDesignVisible(item, &value)) return value == kYes;
  return AttrGetChoiceInDoc(outline, item, ITYP_Visible, nullptr) == kYes;
}

// Visible at Design time? of a top-level item: Yes brings its design window up or makes it, No
// closes it.
BOOL ApplyDesignVisible(HOUTLINE outline, HITEM owner) {
  if (!DesignVisible(outline, owner)) {
    FedCloseDesignWindow(outline, owner);
    return TRUE;
  }
  HWND made = FedOpenDesignWindow(outline, owner);
  // An MDI window without its design window has nothing to show the item in: not a failure.
  if (!made) {
    WobOutlineScope in(outline);
    HITEM up = OutlGetParent(owner);
    HITEM mdi = up ? OutlFindMdiAncestor(up) : 0;
    if (mdi && !FedOwnDesignWindow(outline, mdi)) return TRUE;
  }
  return made != 0;
}

// The object kind a class definition defines (0: none, a functional class).
WORD ClassKind(WORD classType) {
  static const WORD kKinds[][2] = {
      {ITYP_ClassDialogBox, kObjDialog},   {ITYP_ClassFormWindow, kObjForm},     {ITYP_ClassTableWindow, kObjTable},
      {ITYP_ClassChildTable, kObjChildTable}, {ITYP_ClassField, kObjField},     {ITYP_ClassMultilineText, kObjMultiline},
      {ITYP_ClassPushButton, kObjPush},    {ITYP_ClassRadioButton, kObjRadio},   {ITYP_ClassCheckBox, kObjCheck},
      {ITYP_ClassHorizScrollBar, kObjHScroll}, {ITYP_ClassVertScrollBar, kObjVScroll},
      {ITYP_ClassTableColumn, kObjColumn}, {ITYP_ClassListBox, kObjListBox},     {ITYP_ClassComboBox, kObjComboBox},
      {ITYP_ClassPict, kObjPicture},       {ITYP_ClassCustControl, kObjCustom}, {ITYP_ClassSpinField, kObjSpin},
      {ITYP_ClassOptButton, kObjOption},   {ITYP_ClassMDIWindow, kObjMdi},       {ITYP_ClassLumoraChildTable, kObjChildTable},
      {ITYP_ClassLumoraTableWindow, kObjTable}, {ITYP_ClassBkgdText, kObjBkText}, {ITYP_ClassGroupBox, kObjGroup},
      {ITYP_ClassLine, kObjLine},          {ITYP_ClassFrame, kObjFrame},
  };
  for (const auto& k : kKinds)
    if (k[0] == classType) return k[1];
  return 0;
}

// The menu types whose change rebuilds the menu bar of the window that owns them.
BOOL IsMenuType(WORD t) {
  switch (t) {
    case ITYP_Menu: case ITYP_MenuColumn: case ITYP_MenuItem: case ITYP_MenuRow: case ITYP_MenuSeparator:
    case ITYP_PopupMenu: case ITYP_ObjectMenu: case ITYP_WindowsMenu: case ITYP_NamedPopupMenu:
    case ITYP_PopupMenuTitle: case ITYP_PopupMenuName: case ITYP_NamedWindowsMenu:
      return TRUE;
  }
  return FALSE;
}

// The variable declarations: a change drops the array bounds the compiler recorded on them.
BOOL IsVariableType(WORD t) {
  switch (t) {
    case ITYP_BooleanVar: case ITYP_DateTimeVar: case ITYP_FileVar: case ITYP_LongStringVar:
    case ITYP_NumberVar: case ITYP_SqlHandleVar: case ITYP_StringVar: case ITYP_WindowVar:
    case ITYP_ClsObjFunction:
      return TRUE;
  }
  return t >= ITYP_RetBooleanVar && t <= ITYP_RetWindowVar;
}

// The item of the changed attribute: the item itself when it is of that type, else its child of
// that type (0 when it has none).
HITEM AttrItemOf(HITEM item, WORD attrType) {
  if (OutlItemType(item) == attrType) return item;
  return OutlFindChild(item, attrType, FALSE);
}

// Library includes: the include lines themselves and the selectors under Select From.
BOOL IsIncludeType(WORD t) {
  return IncIsIncludeType(t) || ItypAllowsChild(ITYP_SelectInclude, t);
}

// Database or User of a database include: the text last connected with (tag 7) follows the
// value, and the include is made again when it changed. The password is never written into the
// outline a second time: a change to it always makes the include again.
BOOL ApplyDbConnectPart(HITEM item, WORD attrType) {
  HITEM part = AttrItemOf(item, attrType);
  if (!part) return TRUE;
  if (attrType != ITYP_DBConnectPassword) {
    enum { kMaxStored = 100 };
    char value[kMaxStored + 1] = "";
    AttrCopyValueText(part, ATTR_OWN, value, sizeof value);
    WORD len = 0;
    const BYTE* stored = AttrFind(part, ATAG_STRUCT, &len);
    if (stored && strnlen((const char*)stored, len) == strlen(value) && !memcmp(stored, value, strlen(value)))
      return TRUE;
    if (!AttrSet(part, ATAG_STRUCT, value, (WORD)(strlen(value) + 1))) return FALSE;
  }
  const FedEditorLink* link = FedGetEditorLink();
  return link && link->refreshInclude ? link->refreshInclude(part) : TRUE;
}

// Options Box Location or Tool Palette Location: its Visible? opens the box when it is closed and
// closes it when it is open and No; an open box that stays takes the stored place.
void ApplyToolWindowPlace(HITEM place, WORD placeType) {
  const FedEditorLink* link = FedGetEditorLink();
  if (!place || !link || !link->toolWindow) return;
  BOOL visible = AttrGetChoiceOrDefault(place, ITYP_Visible) == kYes;
  HWND box = link->toolWindow(placeType);
  if (!box) {
    if (visible && link->openToolWindow) link->openToolWindow(placeType);
  } else if (!visible) {
    SendMessage(box, WM_CLOSE, 0, 0);
  } else {
    FedApplyToolWindowPosition(box, placeType);
  }
}

// Shows a window maximized (0), minimized (1) or normal (2) unless it is so already.
void ShowInState(HWND hwnd, WORD state) {
  int cmd = state == 0 ? SW_SHOWMAXIMIZED : state == 1 ? SW_SHOWMINIMIZED : SW_SHOWNORMAL;
  BOOL already = (state == 0 && IsZoomed(hwnd)) || (state == 1 && IsIconic(hwnd)) ||
                 (state != 0 && state != 1 && !IsZoomed(hwnd) && !IsIconic(hwnd));
  if (!already) ShowWindow(hwnd, cmd);
}

// The development environment's frame shown in the state Outline Window State stores.
void ApplyOutlineState(HITEM stateItem) {
  const FedEditorLink* link = FedGetEditorLink();
  HWND frame = link && link->frameWindow ? link->frameWindow() : 0;
  if (!frame) return;
  WORD state = stateItem ? AttrGetChoiceOrDefault(stateItem, ATTR_OWN) : 2;
  BOOL was = FedPositionsFrozen();
  FedSetPositionsFrozen(TRUE);
  ShowInState(frame, state);
  UpdateWindow(frame);
  FedSetPositionsFrozen(was);
}

// The program-wide settings of Design-time Settings, as last taken from the application they
// were read in (-1: not taken). A value that changed drops the compiled state, since the
// compiler binds by them.
const WORD kProgramFlagTypes[] = {ITYP_QualifyExtReferences, ITYP_NoMultipleInstances, ITYP_DoRuntimeExtVarChecks};
struct ProgramFlags {
  HOUTLINE outline = 0;
  int value[3] = {-1, -1, -1};
} g_programFlags;

// Takes the application's value of one flag (of all for 0); TRUE when one changed.
BOOL TakeProgramFlags(HOUTLINE outline, WORD type) {
  if (g_programFlags.outline != outline) g_programFlags = ProgramFlags{outline, {-1, -1, -1}};
  HITEM settings = OutlFindPath(0, {ITYP_Application, ITYP_DesignOptions, 0});
  BOOL changed = FALSE;
  for (int i = 0; i < 3; i++) {
    if (type && kProgramFlagTypes[i] != type) continue;
    HITEM flag = settings ? OutlFindChild(settings, kProgramFlagTypes[i], FALSE) : 0;
    int value = flag && AttrGetChoiceOrDefault(flag, ATTR_OWN) == kYes;
    if (value != g_programFlags.value[i]) changed = TRUE;
    g_programFlags.value[i] = value;
  }
  return changed;
}

// A Bitmap, Icon or Cursor resource's reference made again from its File Name: the entry of the
// new file, loaded now (a file that cannot be read leaves the reference for the compile to
// report), or none for an empty name.
BOOL ApplyResourceFile(HOUTLINE outline, HITEM item) {
  HITEM res = OutlItemType(item) == ITYP_ResFile ? OutlGetParent(item) : item;
  WORD t = res ? OutlItemType(res) : 0;
  if (t != ITYP_ResBitmap && t != ITYP_ResIcon && t != ITYP_ResCursor) return TRUE;
  char file[RES_MAX_NAME + 1] = "";
  if (HITEM name = AttrItemOf(res, ITYP_ResFile)) AttrCopyValueText(name, ATTR_OWN, file, sizeof file);
  OutlSetCompiled(res, FALSE);
  if (!file[0]) return AttrClearResourceInDoc(outline, res, ATTR_OWN);
  WORD kind = t == ITYP_ResBitmap ? RES_BITMAP : t == ITYP_ResIcon ? RES_ICON : RES_CURSOR;
  WORD entry = AttrSetResourceInDoc(outline, res, ATTR_OWN, file, kind, nullptr, 0);
  if (!entry) return FALSE;
  ResErrorHandler previous = ResSetErrorHandler([](const char*) {});
  ResRefresh(outline, entry);
  ResSetErrorHandler(previous);
  return TRUE;
}

}  // namespace

BOOL FedWindowRecreated() { return g_recreated; }

BOOL FedApplyAttribute(HOUTLINE outline, HITEM item, WORD attrType) {
  if (!item) return FALSE;
  g_recreated = FALSE;
  WobOutlineScope in(outline);
  if (!outline) outline = DocGetCurrent();
  if (attrType == ATTR_OWN) attrType = OutlItemType(item);
  HITEM owner = 0;
  HWND hwnd = FedFindItemWindow(outline, &owner, item);
  BOOL step3 = FALSE;
  if (hwnd) {
    WORD kind = WobGetObjType(hwnd);
    switch (attrType) {
      case ITYP_GroupBox: case ITYP_BkgdText: case ITYP_WindowTitle:
        ApplyText(outline, owner, hwnd);
        return TRUE;
      case ITYP_Frame: case ITYP_Line:
        return TRUE;
      case ITYP_BkgdColor: case ITYP_BorderColor: case ITYP_LineColor: case ITYP_TextColor:
        WobApplyWindowColors(hwnd);
        return TRUE;
      case ITYP_ColumnTitle: case ITYP_ColumnWidth:
        if (HITEM tableItem = OutlFindTableAncestor(owner)) return FedRebuildTableWindow(outline, tableItem);
        return TRUE;
      case ITYP_ChildVisible: case ITYP_Visible: {
        if (attrType == ITYP_Visible && WobIsTopLevelObject(hwnd)) return ApplyDesignVisible(outline, owner);
        if (kind == kObjColumn) {
          HITEM tableItem = OutlFindTableAncestor(owner);
          return tableItem ? FedRebuildTableWindow(outline, tableItem) : TRUE;
        }
        BOOL visible = AttrGetChoiceInDoc(outline, owner, attrType, nullptr) == kYes;
        if (WobIsChildStyle(hwnd) && GetParent(hwnd)) {
          RECT rc;
          WobGetRectInParent(hwnd, &rc);
          InvalidateRect(GetParent(hwnd), &rc, TRUE);
        }
        WobShowWindow(hwnd, visible ? SW_SHOWNA : SW_HIDE);
        return TRUE;
      }
      case ITYP_BorderStyle: case ITYP_BorderThick: case ITYP_Corners: case ITYP_LineThick: case ITYP_LineStyle:
        WobApplyGraphicStyle(hwnd);
        return TRUE;
      case ITYP_TileToParent:
        WobApplyGraphicStyle(hwnd);
        if (HWND form = GetParent(hwnd)) WobRestackFrames(form);
        InvalidateRect(hwnd, nullptr, TRUE);
        step3 = TRUE;
        break;
      case ITYP_CustDisabled:   // a custom control's Tile To Parent?
        WobApplyTileToParent(outline, owner, hwnd, TRUE);
        step3 = TRUE;
        break;
      case ITYP_FormToolBarSize:
        if (kind == kObjToolBar && GetParent(hwnd)) WobLayoutFrameChildren(GetParent(hwnd));
        step3 = TRUE;
        break;
      case ITYP_FormSize:
        if (WobIsFormClass(hwnd)) {
          FedUpdateScrollRange(hwnd, FALSE);
          FedUpdatePageMarks(hwnd);
        }
        return TRUE;
      case ITYP_PictFile: case ITYP_PictFile2: case ITYP_PictStore:
        WobApplyPictureFile(hwnd, TRUE);
        if (kind == kObjPush || kind == kObjOption) ApplyText(outline, owner, hwnd);
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
      case ITYP_PictFit: case ITYP_ScaleHeight: case ITYP_ScaleWidth:
        WobApplyPictureFit(hwnd, TRUE);
        return TRUE;
      case ITYP_ColorTransparent:
        WobApplyPictureTransparency(hwnd, TRUE);
        return TRUE;
      case ITYP_ButtonStyle:
        WobApplyButtonStyle(hwnd, TRUE);
        return TRUE;
      case ITYP_FontEnh: case ITYP_FontName: case ITYP_FontSize:
        WobApplyItemFontCur(hwnd, TRUE);
        return TRUE;
      case ITYP_InitState: {
        HWND outer = WobIsClientPane(hwnd) ? GetParent(hwnd) : hwnd;
        ShowInState(outer, AttrGetChoiceInDoc(outline, owner, ITYP_InitState, nullptr));
        return TRUE;
      }
      case ITYP_FormDispStyle:
        FedApplyDisplayStyle(hwnd);
        step3 = TRUE;
        break;
      case ITYP_FormToolBarSide: case ITYP_AccesoriesEnabledYes: case ITYP_StatusBarVisible:
      case ITYP_FormToolBarVisible: case ITYP_AccesoriesEnabledNo: {
        HWND form = kind == kObjToolBar ? 0 : hwnd;
        if (kind == kObjToolBar) {
          HWND frame = GetParent(hwnd);
          form = frame ? GetDlgItem(frame, kIdClientPane) : 0;
          if (!form) return TRUE;
        }
        HITEM formItem = WobWindowItem(form);
        BOOL framed = WobIsClientPane(form);
        if (formItem && framed != WobAccessoriesEnabled(outline, formItem)) {
          HWND made = FedRecreateWindow(form);
          g_recreated = TRUE;
          return made != 0;
        }
        HWND frame = framed ? GetParent(form) : WobGetObjType(form) == kObjMdi ? form : 0;
        if (frame) WobApplyAccessoryAttributes(frame);
        return TRUE;
      }
      case ITYP_WindowWidthEditable: case ITYP_WindowHeightEditable: case ITYP_FormToolBarSizeEditable:
        if (AttrGetChoiceInDoc(outline, owner, attrType, nullptr) == 0) FedApplyItemGeometry(outline, owner, hwnd);
        step3 = TRUE;
        break;
      case ITYP_Editable: case ITYP_Sorted:
        if (kind == kObjListBox || kind == kObjComboBox) {
          FedRecreateWindow(hwnd);
          g_recreated = TRUE;
          return TRUE;
        }
        step3 = TRUE;
        break;
      default:
        if (IsGeometryType(attrType)) {
          if (!ItypIsTopLevelKind(OutlItemType(owner)) || DesignVisible(outline, owner))
            FedApplyItemGeometry(outline, owner, hwnd);
          return TRUE;
        }
        if (RecreatesWindow(attrType)) {
          if (attrType == ITYP_Justify && kind == kObjColumn) return TRUE;
          HWND made = FedRecreateWindow(hwnd);
          g_recreated = TRUE;
          if (!made) return FALSE;
          // A data field made again with or without its border keeps to the grid.
          if (attrType == ITYP_Border && WobGetObjType(made) == kObjField) FedSnapToGrid(made, FALSE);
          if (WobIsFormChild(made)) {
            FedUpdateScrollRange(GetParent(made), FALSE);
            FedUpdatePageMarks(GetParent(made));
          }
          return TRUE;
        }
        step3 = TRUE;
        break;
    }
  }
  // A declaration's array bounds are the compiler's: they go with any change of it. No design
  // window shows a variable, so the change goes no further.
  if (IsVariableType(attrType)) {
    AttrRemoveTagInDoc(outline, item, ATAG_ARRAYBOUNDS);
    return TRUE;
  }
  // A custom control whose library or class changed loads them, with error reports, and is made
  // again when it is open.
  if ((attrType == ITYP_DLLName || attrType == ITYP_MSWinClass) && owner &&
      OutlItemType(owner) == ITYP_CustControl) {
    FedLoadCustomControl(outline, owner, TRUE);
    if (hwnd) {
      g_recreated = TRUE;
      return FedRecreateWindow(hwnd) != 0;
    }
    return TRUE;
  }
  // A class's list of base classes changed: its inheritance is computed again and reaches the
  // design windows of its kind.
  if (attrType == ITYP_BaseClassRef)
    if (HITEM cls = OutlFindClassDefAncestor(item)) {
      HCURSOR before = SetCursor(LoadCursor(0, IDC_WAIT));
      FedRefreshClass(outline, cls);
      SetCursor(before);
      return TRUE;
    }
  // A class definition's change reaches the design windows of its kind that inherit it (the
  // outline store has already passed it on to the derived classes and the items).
  if (step3 || !hwnd) {
    HITEM cls = OutlIsClassDefItem(item) ? item : OutlFindClassDefAncestor(item);
    if (cls && ClassKind(OutlItemType(cls))) {
      HCURSOR before = SetCursor(LoadCursor(0, IDC_WAIT));
      FedRefreshWindowsOfKind(ClassKind(OutlItemType(cls)), attrType == OutlItemType(cls) ? 0 : attrType, 0);
      SetCursor(before);
      return TRUE;
    }
  }
  if (IsMenuType(attrType)) {
    FedRefreshMenuOwner(outline, item);
    return TRUE;
  }
  // A Window Defaults entry sets its type's colours and font again and repaints the live windows
  // of that type; a Display Style? there reaches every design window of its kind.
  // The entry is the item itself or the parent of the changed attribute item.
  if (!hwnd) {
    HITEM entry = FedIsWindowDefaultsEntry(OutlItemType(item)) ? item : 0;
    if (!entry && OutlGetParent(item) && FedIsWindowDefaultsEntry(OutlItemType(OutlGetParent(item))))
      entry = OutlGetParent(item);
    if (entry && attrType == ITYP_FormDispStyleDefs) {
      FedApplyDisplayStyleDefaults(outline, entry);
      return TRUE;
    }
    if (entry) return FedApplyWindowDefaults(outline, entry, FALSE, TRUE);
  }
  BOOL current = FedIsCurrentOutline(outline);
  switch (attrType) {
    case ITYP_DBConnectDB: case ITYP_DBConnectUser: case ITYP_DBConnectPassword:
      return current ? ApplyDbConnectPart(item, attrType) : TRUE;
    case ITYP_OptionsPosition: case ITYP_ToolsPosition:
      if (current && !(attrType == ITYP_ToolsPosition && FedPositionsFrozen()))
        ApplyToolWindowPlace(AttrItemOf(item, attrType), attrType);
      return TRUE;
    case ITYP_OutlinePosition:
      if (const FedEditorLink* link = FedGetEditorLink(); current && link && link->frameWindow)
        if (HWND frame = link->frameWindow()) FedApplyOutlinePosition(frame);
      return TRUE;
    case ITYP_OutlineState:
      if (current) ApplyOutlineState(AttrItemOf(item, attrType));
      return TRUE;
    case ITYP_QualifyExtReferences: case ITYP_NoMultipleInstances: case ITYP_DoRuntimeExtVarChecks:
      if (current && TakeProgramFlags(outline, attrType)) {
        CmpUncompile();
        OedSetCompiledFlag(FALSE);
      }
      return TRUE;
    case ITYP_ResFile:
      return ApplyResourceFile(outline, item);
    case ITYP_DesignVisible:
      return owner ? ApplyDesignVisible(outline, owner) : TRUE;
    case ITYP_Visible:
      if (owner && (ItypIsTopLevelKind(OutlItemType(owner)) || OutlItemType(owner) == ITYP_MDIWindow))
        return ApplyDesignVisible(outline, owner);
      break;
    case ITYP_ListInitialization:
      return FedRefreshListInit(outline, item);
  }
  // An include line or a selector under Select From (not an Insert line in their place): the
  // library is included again.
  if (IsIncludeType(attrType) && OutlItemType(item) != ITYP_Insert) {
    const FedEditorLink* link = FedGetEditorLink();
    return current && link && link->refreshInclude ? link->refreshInclude(item) : TRUE;
  }
  // Any other attribute: a change of the item it belongs to, up to the window item.
  if (!hwnd && !OutlIsWindowObjectItem(item) && !OutlIsClassDefItem(item) && !OutlIsTopLevelItem(item)) {
    HITEM parent = OutlGetParent(item);
    if (parent && parent != OutlDocRoot()) return FedApplyAttribute(outline, parent, ATTR_OWN);
  }
  return TRUE;
}

BOOL FedDesignVisible(HOUTLINE outline, HITEM item) { return DesignVisible(outline, item); }

HWND FedOwnDesignWindow(HOUTLINE outline, HITEM item) {
  HITEM owner = 0;
  HWND hwnd = FedFindItemWindow(outline, &owner, item);
  return hwnd && owner == item ? hwnd : 0;
}

HWND FedOpenDesignWindow(HOUTLINE outline, HITEM item) {
  if (HWND hwnd = FedOwnDesignWindow(outline, item)) {
    BringWindowToTop(WobIsClientPane(hwnd) ? GetParent(hwnd) : hwnd);
    return hwnd;
  }
  HWND parent = 0;
  WobOutlineScope in(outline);
  // An MDI window's own windows go inside its design window (the search includes the item).
  HITEM up = OutlGetParent(item);
  if (HITEM mdi = up ? OutlFindMdiAncestor(up) : 0) {
    parent = FedOwnDesignWindow(outline, mdi);
    if (!parent) return 0;
  }
  WobSetShowingDesignVisible(TRUE);
  HWND made = WobCreateItemWindow(outline, item, parent, FALSE, nullptr);
  WobSetShowingDesignVisible(FALSE);
  return made == kWobNoWindow ? 0 : made;
}

void FedCloseDesignWindow(HOUTLINE outline, HITEM item) {
  HWND hwnd = FedOwnDesignWindow(outline, item);
  if (!hwnd) return;
  HWND top = WobIsClientPane(hwnd) ? GetParent(hwnd) : hwnd;
  // The floating boxes it owns are handed on before they would go with it.
  if (const FedEditorLink* link = FedGetEditorLink(); link && link->releaseBoxes) link->releaseBoxes(top);
  DestroyWindow(top);
  WobOutlineScope in(outline);
  if (OutlGetItemHwnd(item) == hwnd) OutlSetItemHwnd(item, 0);
}

BOOL FedApplyAttributeCur(HITEM item, WORD attrType) { return FedApplyAttribute(DocGetCurrent(), item, attrType); }

BOOL FedNeedsDesignWindow(HOUTLINE outline, HITEM item, HWND owner) {
  WobOutlineScope in(outline);
  WORD type = OutlItemType(item);
  if (ItypIsTopLevelKind(type) || type == ITYP_MDIWindow) {
    if (!DesignVisible(outline, item)) return FALSE;
    HITEM mdi = OutlFindMdiAncestor(item);
    return !mdi || DesignVisible(outline, mdi);
  }
  if (!owner) return FALSE;
  // A control under a tool bar of a form whose accessories are off has no window to go in.
  for (HITEM p = OutlGetParent(item); p; p = OutlGetParent(p)) {
    if (OutlItemType(p) == ITYP_FormToolBar) {
      HITEM form = OutlGetParent(p);
      return form && WobAccessoriesEnabled(outline, form);
    }
    if (OutlIsWindowObjectItem(p)) break;
  }
  return TRUE;
}

BOOL FedListDefaultSize(HOUTLINE outline, HITEM list, WORD) {
  WobOutlineScope in(outline);
  AttrWindowRect r;
  SIZE cs = FedScreenCharSize();
  if (!AttrGetWindowRectInDoc(outline, list, &r, cs) || !r.sizeDefault) return TRUE;
  const FedObjTypeInfo* info = FedTypeInfo(kObjListBox);
  if (!info) return FALSE;
  char text[24];
  WobFormatInches(info->defWidth, text);
  AttrSetValueText(list, ITYP_WindowWidth, text, 0, FALSE);
  WobFormatInches(info->defHeight, text);
  AttrSetValueText(list, ITYP_WindowHeight, text, 0, FALSE);
  AttrCacheClear();
  return TRUE;
}

BOOL FedItemInserted(HOUTLINE outline, HITEM item) {
  if (!item) return FALSE;
  WobOutlineScope in(outline);
  WORD type = OutlItemType(item);
  // Its inherited values are worked out before anything reads them: in a new class, "Class
  // Default" becomes the value of its bases or the kind's default.
  if (ItypIsClassDef(type) || OutlIsClassItem(item)) {
    BOOL table = ClsAcquireNameTable();
    AttrInheritFromClass(item, 0, 0);
    if (table) ClsReleaseNameTable();
  }
  HITEM parent = OutlGetParent(item);
  if (!parent) return FALSE;
  if (type == ITYP_ListBox) FedListDefaultSize(outline, item, type);
  HITEM owner = 0;
  HWND ownerWindow = FedFindItemWindow(outline, &owner, parent);
  if (OutlIsWindowObjectItem(item) && type != ITYP_TableColumn) {
    if (!FedNeedsDesignWindow(outline, item, ownerWindow)) return TRUE;
    HWND made = WobCreateItemWindow(outline, item, ItypIsTopLevelKind(type) ? 0 : ownerWindow, FALSE, nullptr);
    if (!made) return FALSE;
    if (made != kWobNoWindow && WobIsFormChild(made)) {
      FedSaveWindowPosition(made);
      FedUpdateScrollRange(GetParent(made), FALSE);
      FedUpdatePageMarks(GetParent(made));
    }
    return TRUE;
  }
  if (type == ITYP_TableColumn) {
    HITEM tableItem = OutlFindTableAncestor(item);
    return tableItem ? FedRebuildTableWindow(outline, tableItem) : TRUE;
  }
  if (type == ITYP_ListValue) return FedRefreshListInit(outline, item);
  // Settings of an application loaded or pasted: the program-wide flags take their values (the
  // frame and the boxes are placed by the load itself).
  if (type == ITYP_DesignOptions) {
    if (FedIsCurrentOutline(outline)) TakeProgramFlags(outline, 0);
    return TRUE;
  }
  if (!ItypIsLabelType(type)) FedApplyAttribute(outline, item, ATTR_OWN);
  // A new class shows in the Tools palette's class list (the class editor's preview excepted).
  if (ItypIsClassDef(type) && !FedIsPreviewOutline(outline)) FedToolsRefreshList();
  return TRUE;
}

BOOL FedRefreshListInit(HOUTLINE outline, HITEM item) {
  HITEM owner = 0;
  HWND hwnd = FedFindItemWindow(outline, &owner, item);
  WORD kind = hwnd ? WobGetObjType(hwnd) : 0;
  if (kind == kObjListBox || kind == kObjComboBox) WobFillListFromItems(hwnd);
  return TRUE;
}

namespace {

struct KindRefresh {
  WORD kind, attrType;
  BOOL stopped;
};

BOOL RefreshOne(HWND hwnd, LPARAM, void* data) {
  KindRefresh* r = (KindRefresh*)data;
  WORD kind = WobGetObjType(hwnd);
  if (WobIsRunMode(hwnd) || kind == kObjAccFrame || (r->kind && kind != r->kind)) return TRUE;
  HITEM item = WobWindowItem(hwnd);
  HOUTLINE outline = WobWindowOutline(hwnd);
  if (!item || !outline) return TRUE;
  {
    WobOutlineScope in(outline);
    if (!OutlIsClassItem(item) || OutlIsClassDefItem(item)) return TRUE;
    if (!r->attrType) {
      FedReapplyAllAttributes(hwnd);
      return !FedWindowRecreated();
    }
    // Only windows that take the attribute from their class follow it.
    if (AttrIsClassSlot(item, r->attrType) && !AttrIsInheritedForItem(HIWORD(item), LOWORD(item), r->attrType))
      return TRUE;
  }
  FedApplyAttribute(outline, item, r->attrType);
  if (FedWindowRecreated()) {
    r->stopped = TRUE;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

void FedRefreshWindowsOfKind(WORD kind, WORD attrType, WORD) {
  KindRefresh r = {kind, attrType, FALSE};
  FedEnumDesignWindows(0, RefreshOne, 0, &r);
}

void FedReapplyAllAttributes(HWND hwnd) {
  HITEM item = WobWindowItem(hwnd);
  HOUTLINE outline = WobWindowOutline(hwnd);
  if (!item || !outline) return;
  std::vector<WORD> types;
  {
    WobOutlineScope in(outline);
    ItypLayoutTypes(OutlItemType(item), &types);
  }
  for (WORD t : types) {
    FedApplyAttribute(outline, item, t);
    if (FedWindowRecreated()) return;
  }
}

BOOL FedCanChangeType(HITEM item, WORD oldType, WORD newType) {
  HITEM parent = item ? OutlGetParent(item) : 0;
  if (!parent) return FALSE;
  WORD parentType = OutlItemType(parent);
  auto commentLike = [](WORD t) { return t == ITYP_Remark || t == ITYP_Insert; };
  if (commentLike(oldType) && commentLike(newType)) return ItypAllowsChild(parentType, newType);
  if (!ItypAllowsChild(parentType, newType)) return FALSE;
  const BYTE* a = ItypRecordPtr(oldType);
  const BYTE* b = ItypRecordPtr(newType);
  return a && b && a[irStatClass] && a[irStatClass] == b[irStatClass];
}

void FedRefreshClass(HOUTLINE outline, HITEM cls) {
  if (!outline || !cls) return;
  WORD kind;
  {
    WobOutlineScope in(outline);
    WORD type = OutlItemType(cls);
    if (!ItypIsClassDef(type) || type == ITYP_ClassFunction) return;
    OUTLITEMLIST list = OutlItemListNew();
    if (list) {
      AttrInheritClass(cls, list);
      OutlItemListFree(list);
    }
    AttrInheritToDerived(cls, 0, 0);
    kind = ClassKind(type);
  }
  if (kind) FedRefreshWindowsOfKind(kind, 0, 0);
}

void FedRefreshAllClasses(HOUTLINE outline, WORD classType, BOOL windows) {
  if (!outline) return;
  {
    WobOutlineScope in(outline);
    BOOL table = ClsAcquireNameTable();
    OUTLITEMLIST list = OutlItemListNew();
    std::vector<WORD> types;
    for (HITEM c = OutlGetFirstChild(ClsClassDefinitions()); c && list; c = OutlGetNextSibling(c)) {
      WORD t = OutlItemType(c);
      if (!ItypIsClassDef(t) || (classType && t != classType)) continue;
      if (!OutlItemListHas(list, c)) AttrInheritClass(c, list);
      if (std::find(types.begin(), types.end(), t) == types.end()) types.push_back(t);
    }
    // The class-related windows and controls take the recomputed values.
    for (WORD t : types) AttrPropagateClassChange(list, t, 0, 0);
    if (list) OutlItemListFree(list);
    if (table) ClsReleaseNameTable();
  }
  if (windows) FedRefreshWindowsOfKind(classType ? ClassKind(classType) : 0, 0, 0);
}

void FedRefreshItemClassAttrs(HOUTLINE outline, HITEM item) {
  if (!outline || !item) return;
  HWND hwnd;
  {
    WobOutlineScope in(outline);
    AttrInheritFromClass(item, 0, 0);
    hwnd = OutlGetItemHwnd(item);
  }
  if (hwnd && IsWindow(hwnd)) FedReapplyAllAttributes(hwnd);
}
