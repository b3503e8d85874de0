// The window specification of an outline item (position, size, default flags, style and
// extended style by its kind and attributes) and the per-type set-up helpers that creation and
// the designer share: control ids, child kinds, display style, list contents, option-button
// style, custom-control tiling, the dialog owner and the z-order of graphic objects.
// Attribute reads go through the attribute cache (attrcache.cpp).
#include <cstring>
#include <vector>

#include "fed/wspec.h"
#include "builtins/lists.h"
#include "fed/designer.h"
#include "outline/doc.h"
#include "outline/itype.h"
#include "outline/tree.h"
#include "platform/win/controls/controls.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/user/user.h"
#include "runtime/exec.h"

namespace {

// The numbers are choice values of individual attributes, so the same number means something else
// for another attribute: 0 is No, left-justified or maximized.
enum : WORD { kNo = 0, kYes = 1 };
enum : WORD { kJustLeft = 0, kFmtInvisible = 5, kFmtLower = 8, kFmtUpper = 9 };
enum : WORD { kInitMaximized = 0, kInitMinimized = 1 };
enum : WORD { kDlgModal = 0, kDlgModeless = 1, kDlgSystemModal = 2 };
enum : WORD { kBtnPalette = 1, kBtnRadio = 2, kBtnCheck = 3 };
enum : WORD { kTabNone = 1, kTabTab = 2, kTabGroup = 3 };

WORD Word(HOUTLINE outline, HITEM item, WORD attrType) { return AttrCacheGetWord(outline, item, attrType); }

}  // namespace

// ---- window specification ------------------------------------------------------------------

void WobComputeWindowSpec(HOUTLINE outline, HITEM item, BOOL fMdiChild, WobWindowSpec* spec, SIZE cs) {
  // Everything starts at zero, and a column returns with just that, since its table handles it.
  memset(spec, 0, sizeof *spec);
  WobOutlineScope in(outline);
  WORD type = ItypWindowKind(OutlItemType(item));
  if (type == kObjColumn) return;
  // A tool bar has no rectangle of its own to read; its position and size stay 0 here and no
  // default flags are set.
  if (type != kObjToolBar) {
    AttrWindowRect r;
    AttrGetWindowRectInDoc(outline, item, &r, cs);
    spec->left = (int16_t)r.left;
    spec->top = (int16_t)r.top;
    spec->width = (int16_t)r.width;
    spec->height = (int16_t)r.height;
    spec->fDefaultPosition = r.posDefault ? 1 : 0;
    spec->fDefaultSize = r.sizeDefault ? 1 : 0;
  }
  DWORD style = 0, ex = 0;
  switch (type) {
    case kObjForm:
    case kObjTable:
    case kObjMdi:
      if (type == kObjForm) spec->fTopLevelFrame = 1;
      style = type == kObjForm ? 0x00F00000 : type == kObjTable ? 0x02F00000 : 0x00C00000;
      // As an MDI child the form or table becomes a child window. An MDI window itself does not
      // take this style.
      if (fMdiChild && type != kObjMdi) style |= WS_CHILD | WS_CLIPSIBLINGS;
      if (Word(outline, item, ITYP_Maximizable) == kYes) style |= WS_MAXIMIZEBOX;
      if (Word(outline, item, ITYP_Minimizable) == kYes) style |= WS_MINIMIZEBOX;
      if (Word(outline, item, ITYP_Resizable) == kYes) style |= WS_THICKFRAME;
      if (Word(outline, item, ITYP_SystemMenu) == kYes) style |= WS_SYSMENU;
      else style &= ~WS_DLGFRAME;   // no title bar, a thin border stays
      // Any other value leaves the window in its normal state.
      switch (Word(outline, item, ITYP_InitState)) {
        case kInitMaximized: style |= WS_MAXIMIZE; break;
        case kInitMinimized: style |= WS_MINIMIZE; break;
      }
      break;
    case kObjDialog:
      spec->fTopLevelFrame = 1;
      // This plain bordered popup remains only when the dialog type is none of the three below.
      style = WS_POPUP | WS_BORDER;
      switch (Word(outline, item, ITYP_DialogType)) {
        case kDlgModal:
          spec->fModal = 1;
          style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
          ex = WS_EX_DLGMODALFRAME;
          break;
        case kDlgModeless:
          style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
          break;
        case kDlgSystemModal:
          // A system modal box sets fModal as well, so a test of fModal covers both modal kinds.
          spec->fModal = spec->fSystemModal = 1;
          style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
          ex = WS_EX_DLGMODALFRAME;
          break;
      }
      // Dialog boxes get fixed numbers in place of defaults, position and size independently. The
      // flags are cleared afterwards, so the caller takes the numbers as given.
      if (spec->fDefaultPosition) spec->left = 50, spec->top = 60;
      if (spec->fDefaultSize) spec->width = 400, spec->height = 200;
      spec->fDefaultPosition = spec->fDefaultSize = 0;
      break;
    case kObjToolBar:
      spec->fTopLevelFrame = 1;
      style = WS_CHILD | WS_CLIPSIBLINGS;
      break;
    default: {
      style = FedTypeDefaultStyle(type, 1);
      // A default position inside a form is the corner 0, 0. Only the position flag is cleared;
      // fDefaultSize still tells the caller that the size was a default.
      if (spec->fDefaultPosition) spec->left = spec->top = 0;
      spec->fDefaultPosition = 0;
      const FedObjTypeInfo* ti = FedTypeInfo(type);
      // A line's size is the distance of its end points, 0 across a straight line.
      if (ti && type != kObjLine && (spec->fDefaultSize || !spec->width || !spec->height)) {
        // The type's default size, or its default class's.
        LONG size = 0;
        FedToolDefaultSize(type, 0, 5, cs, &size);
        // The size comes packed with the width in the low word and the height in the high word.
        // Each is used only where the item gave 0, so an item 120 wide with height 0 keeps its 120
        // and gets just the default height.
        if (!spec->width) spec->width = (int16_t)LOWORD(size);
        if (!spec->height) spec->height = (int16_t)HIWORD(size);
      }
      break;
    }
  }
  // The second pass refines the base style from the item's attributes. Kinds without a case, such
  // as forms and dialog boxes, were finished above.
  switch (type) {
    case kObjField: {
      if (Word(outline, item, ITYP_Border) == kNo) style &= ~WS_BORDER;
      WORD justify = Word(outline, item, ITYP_Justify);
      // Values 0 to 2 match the edit control's left, centre and right bits and go in unchanged; a
      // higher value would set unrelated style bits.
      if (justify <= 2) style |= justify;
      // Single-line edit controls of older Windows versions ignore centre and right alignment, so
      // such a field is made a multiline control.
      if (justify != kJustLeft) style |= ES_MULTILINE;
      switch (Word(outline, item, ITYP_Format)) {
        case kFmtInvisible: style |= ES_PASSWORD; break;
        case kFmtLower: style |= ES_LOWERCASE; break;
        case kFmtUpper: style |= ES_UPPERCASE; break;
      }
      break;
    }
    case kObjMultiline:
      if (Word(outline, item, ITYP_VertScroll) == kYes) style |= ES_AUTOVSCROLL | WS_VSCROLL;
      // With ES_AUTOHSCROLL long lines run on to the right instead of wrapping, hence the
      // horizontal scroll bar.
      if (Word(outline, item, ITYP_WordWrap) == kNo) style |= ES_AUTOHSCROLL | WS_HSCROLL;
      if (Word(outline, item, ITYP_Border) == kNo) style &= ~WS_BORDER;
      break;
    case kObjGroup:
      ex |= WS_EX_TRANSPARENT;
      break;
    case kObjBkText: {
      WORD justify = Word(outline, item, ITYP_Justify);
      // As for a field, only 0 to 2 may go straight into the low style bits.
      if (justify <= 2) style |= justify;
      break;
    }
    case kObjListBox:
      if (Word(outline, item, ITYP_VertScroll) == kYes) style |= WS_VSCROLL;
      if (Word(outline, item, ITYP_MultSel) == kYes) style |= LBS_MULTIPLESEL;
      if (Word(outline, item, ITYP_Sorted) == kYes) style |= LBS_SORT;
      break;
    case kObjComboBox:
      if (Word(outline, item, ITYP_VertScroll) == kYes) style |= WS_VSCROLL;
      if (Word(outline, item, ITYP_Sorted) == kYes) style |= CBS_SORT;
      // The low two bits hold one combo box kind, not separate flags, so the type's default must
      // go first. A leftover CBS_DROPDOWN (2) combined with CBS_SIMPLE (1) would read as
      // CBS_DROPDOWNLIST (3). Always showing the list takes precedence over Editable.
      style &= ~3u;
      if (Word(outline, item, ITYP_AlwaysShowList) == kYes) style |= CBS_SIMPLE;
      else if (Word(outline, item, ITYP_Editable) == kYes) style |= CBS_DROPDOWN;
      else style |= CBS_DROPDOWNLIST;
      break;
    case kObjOption: {
      WORD bs = Word(outline, item, ITYP_ButtonStyle);
      // The low bits written here are what WobSetButtonCheck reads back to tell check from radio
      // behaviour. A check button is also a group and a tab stop of its own.
      if (bs == kBtnPalette || bs == kBtnRadio) style |= 0x0004;
      else if (bs == kBtnCheck) style |= 0x0002 | WS_GROUP | WS_TABSTOP;
      break;
    }
    case kObjCustom: {
      if (Word(outline, item, ITYP_CustBorder) == kYes) style |= WS_BORDER;
      if (Word(outline, item, ITYP_CustVertScroll) == kYes) style |= WS_VSCROLL;
      if (Word(outline, item, ITYP_CustHorizScroll) == kYes) style |= WS_HSCROLL;
      if (Word(outline, item, ITYP_CustTabStop) == kTabTab) style |= WS_TABSTOP;
      LONG own = 0, ownEx = 0;
      AttrCacheGetLong(outline, item, ITYP_MSWinStyle, ATAG_WINSTYLE, &own);
      AttrCacheGetLong(outline, item, ITYP_MSWinStyleEx, ATAG_WINSTYLE, &ownEx);
      // Visibility, the disabled state, the border, the scroll bars, group and tab stop come
      // only from their own attributes.
      style |= (DWORD)own & 0xE74CFFFF;
      // This assignment replaces the extended style as a whole, so the transparent bit of a hollow
      // control has to be added after it.
      ex = (DWORD)ownEx;
      if (Word(outline, item, ITYP_CustHollow) == kYes) ex |= WS_EX_TRANSPARENT;
      break;
    }
  }
  spec->style = style;
  spec->exStyle = ex;
}

// The first control id given to children of a holder of this kind; 0 for kinds that are not
// listed.
WORD WobFirstControlId(WORD t) {
  if (t == kObjForm || t == kObjDialog) return 0x1001;
  if (t == kObjTable || t == kObjChildTable) return 0x8000;
  return 0;
}

// Works by exclusion: a type that is not named here, including one added later, counts as a child.
// Type 0 does not.
BOOL WobIsChildType(WORD t) {
  return !(t == kObjForm || t == kObjTable || t == kObjMdi || t == kObjDialog || t == kObjToolBar ||
           t == ITYP_LumoraTableWindow || t == ITYP_LumoraChildTable || t == kObjAccFrame || t == 0);
}

WORD WobFormDisplayStyle(HOUTLINE outline, HITEM item) {
  WobOutlineScope in(outline);
  WORD type = OutlItemType(item);
  // The item's own choice wins when it is 1 or 2. Otherwise the application's defaults for this
  // kind of window decide, and if any step on the way to them is missing the result is 1,
  // Standard.
  if (type == kObjForm || type == kObjDialog || type == kObjToolBar) {
    WORD own = AttrGetChoiceOrDefault(item, ITYP_FormDispStyle);   // 0 Default, 1 Standard, 2 Etched
    if (own == 1 || own == 2) return own;
  }
  WORD defsType = type == kObjDialog ? ITYP_DialogBoxDefs : type == kObjToolBar ? ITYP_FormToolBarDefs : ITYP_FormWindowDefs;
  HITEM root = OutlDocRoot();
  HITEM app = root ? OutlFindChild(root, ITYP_Application, FALSE) : 0;
  HITEM defs = app ? OutlFindPath(app, {ITYP_Globals, ITYP_WindowDefs, defsType, 0}) : 0;
  HITEM style = defs ? OutlFindChild(defs, ITYP_FormDispStyleDefs, FALSE) : 0;
  if (!style) return 1;
  // The defaults count from 0 but the result counts from 1, so choice 1 comes back as 2.
  return AttrGetChoiceOrDefault(style, ATTR_OWN) == 1 ? 2 : 1;   // 0 Standard, 1 Etched
}

int WobGetItemFont(HOUTLINE outline, HITEM item, char* face, int* points, WORD* style, BOOL fDefaults) {
  WobOutlineScope in(outline);
  // The outputs are set before any return, so an item that cannot have a font leaves an empty face
  // and 0 points.
  face[0] = 0;
  *points = 0;
  *style = 1;   // not given
  WORD type = OutlItemType(item);
  WORD nameType = ITYP_FontName, sizeType = ITYP_FontSize, enhType = ITYP_FontEnh;
  if (fDefaults) {
    // Defaults items keep their font under separate attribute types, one set for top-level windows
    // and tool bars, another for the remaining kinds.
    BOOL top = type == ITYP_DialogBoxDefs || type == ITYP_FormWindowDefs || type == ITYP_TopTableWindowDefs ||
               type == ITYP_FormToolBarDefs;
    nameType = top ? ITYP_FontNameTDefs : ITYP_FontNameCDefs;
    sizeType = top ? ITYP_FontSizeTDefs : ITYP_FontSizeCDefs;
    enhType = top ? ITYP_FontEnhTDefs : ITYP_FontEnhCDefs;
  }
  if (!ItypHasAttrType(type, nameType) && !OutlFindChild(item, nameType, TRUE)) return 0;
  char text[32] = "";
  // Status 1 leaves the face empty. A name is copied without a length check, so face must have
  // room for the 32 bytes of text.
  if (AttrCacheGetText(outline, item, nameType, text, sizeof text) != 1) strcpy(face, text);
  *style = AttrFontStyleBits(AttrCacheGetWord(outline, item, enhType));
  int size = 0;
  WORD status = AttrCacheGetInt(outline, item, sizeType, &size);
  *points = status == 1 ? 0 : size;
  // The result is the size attribute's status less one. Status 1 gives 0 together with 0 points;
  // the same 0 is returned above when the item has no font attribute.
  return (int)status - 1;
}

void WobGetDefaultColors(HOUTLINE outline, HITEM defaults, BOOL fControl, COLORREF* fg, COLORREF* bg) {
  WobOutlineScope in(outline);
  WORD type = OutlItemType(defaults);
  *bg = AttrColorToRgb(AttrGetChoiceOrDefault(defaults, fControl ? ITYP_BkgdColorCDefs : ITYP_BkgdColorTDefs));
  // Frames, pictures and lines name their foreground differently and ignore fControl for it, while
  // the background above still follows fControl.
  WORD fgType = type == ITYP_FrameDefs || type == ITYP_PictDefs ? ITYP_BorderColorCDefs
              : type == ITYP_LineDefs ? ITYP_LineColorCDefs
              : fControl ? ITYP_TextColorCDefs : ITYP_TextColorTDefs;
  *fg = AttrColorToRgb(AttrGetChoiceOrDefault(defaults, fgType));
}

void WobFillListFromItems(HWND hwnd) {
  HITEM item = WobWindowItem(hwnd);
  HOUTLINE outline = WobWindowOutline(hwnd);
  if (!item) return;
  // Drawing is off while the list is refilled, so it does not flicker. The return for a missing
  // item comes before this line; any later return would have to turn drawing on again.
  SendMessage(hwnd, WM_SETREDRAW, 0, 0);
  KorListClear(hwnd);
  {
    WobOutlineScope in(outline);
    HITEM init = OutlFindChild(item, ITYP_ListInitialization, FALSE);
    // An empty initialization list counts as none, so the values then come from the class.
    if (!init || !OutlGetFirstChild(init)) init = OutlFindAttrItemViaClass(item, ITYP_ListInitialization, FALSE);
    for (HITEM v = init ? OutlGetFirstChild(init) : 0; v; v = OutlGetNextSibling(v)) {
      // Children of other types may stand in the list and are passed over.
      if (OutlItemType(v) != ITYP_ListValue) continue;
      char text[256];
      AttrCopyValueText(v, ATTR_OWN, text, sizeof text);
      KorListAdd(hwnd, text);
    }
  }
  SendMessage(hwnd, WM_SETREDRAW, 1, 0);
  InvalidateRect(hwnd, nullptr, TRUE);
}

void WobApplyButtonStyle(HWND hwnd, BOOL fRedraw) {
  HITEM item = WobWindowItem(hwnd);
  WORD bs = item ? AttrCacheGetWord(WobWindowOutline(hwnd), item, ITYP_ButtonStyle) : 0;
  // The old style bits are cleared before new ones are added. Going from palette (0x2D0) to radio
  // (0x100) without that would leave 0x3D0.
  DWORD settings = (DWORD)SendMessage(hwnd, 1606, 0, 0) & ~0x03F0u;
  if (bs == kBtnPalette) settings |= 0x2D0;
  else if (bs == kBtnRadio) settings |= 0x100;
  else if (bs == kBtnCheck) settings |= 0x120;
  else settings = 0;
  SendMessage(hwnd, 1605, fRedraw, (LPARAM)settings);
}

void WobApplyTileToParent(HOUTLINE outline, HITEM item, HWND hwnd, BOOL fMove) {
  // The tile state is taken from the ITYP_CustDisabled attribute, whatever its name suggests.
  BOOL tile = AttrCacheGetWord(outline, item, ITYP_CustDisabled) == kYes;
  // Nothing is moved or posted when the window already has the wanted state, so repeated calls
  // cost little.
  if (tile == WobTestCustomFlags(hwnd, WCF_TILE)) return;
  HWND parent = GetParent(hwnd);
  if (fMove && parent) {
    if (tile) {
      // A tiled control covers the parent's whole client area. Its attributes are not touched, so
      // the other branch can compute its former place from them again.
      RECT rc;
      GetClientRect(parent, &rc);
      SetWindowPos(hwnd, 0, 0, 0, rc.right, rc.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
      WobWindowSpec spec;
      WobComputeWindowSpec(outline, item, FALSE, &spec, WobFormCharSize(parent));
      SetWindowPos(hwnd, 0, spec.left, spec.top, spec.width, spec.height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (!IsIconic(parent)) {
      RECT rc;
      GetClientRect(parent, &rc);
      // Posted rather than sent, so the parent lays out its children only after the tile flag has
      // been updated at the end of this function.
      PostMessage(parent, WM_SIZE, SIZE_RESTORED, MAKELPARAM(rc.right, rc.bottom));
    }
  }
  WobSetCustomFlags(hwnd, WCF_TILE, tile);
}

// The owner goes into the low word and the high word is set to 0, so the handle has to fit 16
// bits. WobGetDialogOwner takes the two words apart again.
void WobSetDialogOwner(HWND dialog, HWND mdiChild) { SetWindowLong(dialog, DWL_USER, MAKELONG(mdiChild, 0)); }

HWND WobGetDialogOwner(HWND dialog, WORD* highWord) {
  LONG v = GetWindowLong(dialog, DWL_USER);
  // Callers that need only the owner pass null here.
  if (highWord) *highWord = HIWORD(v);
  return LOWORD(v);
}

HWND WobGetControlParent(HWND hwnd) {
  HWND parent = GetParent(hwnd);
  // The caller gets the pane inside such a frame, not the frame itself.
  if (parent && WobGetObjType(parent) == kObjAccFrame) return GetDlgItem(parent, kIdClientPane);
  return parent;
}

// Finds the window that logically holds hwnd, which is often not its direct parent: wrappers such
// as MDI clients, frames and tool bars are stepped over. The result is 0 for a null or destroyed
// window and for a top-level one.
HWND RunParentWindowNoOwner(HWND hwnd) {
  if (!hwnd || !IsWindow(hwnd)) return 0;
  HWND parent = 0;
  if (WobIsMdiChild(hwnd)) {
    parent = GetParent(GetParent(hwnd));   // the MDI window around its client
  } else if (!(GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD)) {
    return 0;
  } else if (WobIsClientPane(hwnd)) {
    HWND frame = GetParent(hwnd);
    parent = WobIsMdiChild(frame) ? GetParent(GetParent(frame)) : GetParent(frame);
  } else {
    parent = GetParent(hwnd);
    // An object on a tool bar belongs to the window that holds the bar.
    if (parent && WobGetObjType(parent) == kObjToolBar) parent = GetParent(parent);
  }
  // A dialog box inside an MDI window belongs to the MDI child that owns it.
  if (parent && WobGetObjType(hwnd) == kObjDialog && WobGetObjType(parent) == kObjMdi) {
    HWND owner = WobGetDialogOwner(hwnd, nullptr);
    // The stored owner may have been destroyed since, so it is checked before it replaces the MDI
    // window.
    if (owner && IsWindow(owner)) parent = owner;
  }
  // Comes last, so it applies to whichever parent the cases above chose.
  if (parent && WobGetObjType(parent) == kObjAccFrame) parent = GetDlgItem(parent, kIdClientPane);
  return parent;
}

// The frame is reset first, so nothing of an earlier message carries over. A form is its own
// hWndForm; another object gets the window that RunParentWindowNoOwner finds.
void WobInitMessageContext(HWND hwnd, HITEM item, RunContextFrame* context) {
  *context = RunContextFrame{};
  context->windowItem = item;
  context->hWndItem = hwnd;
  context->hWndForm = ItypIsFormKind(OutlItemType(item)) ? hwnd : RunParentWindowNoOwner(hwnd);
}

HWND WobFindMdiAncestor(HWND hwnd) {
  // The search starts at the parent, so an MDI window does not find itself.
  for (HWND w = hwnd ? GetParent(hwnd) : 0; w; w = GetParent(w))
    if (WobGetObjType(w) == kObjMdi) return w;
  return 0;
}

LPVOID WobGetWindowVars(HWND hwnd) {
  // The window keeps a far pointer, which must be converted before use; 0 means no variables and
  // gives null.
  FARPTR fp = (FARPTR)WobGetExtLong(hwnd, WXL_VARS);
  return fp ? FarToNative(fp) : nullptr;
}

// ---- z-order of graphic objects ----------------------------------------------------------------

HWND WobNextGraphicWindow(HWND form, HWND hwnd, int code, HITEM item) {
  HOUTLINE outline = WobWindowOutline(form);
  WobOutlineScope in(outline);
  // Code 2 continues after the item of hwnd, and code 5 starts at the first child of item. The
  // restack functions below pass this function on as their way to walk a form's graphic objects in
  // outline order.
  HITEM at = code == 2 ? (hwnd ? WobWindowItem(hwnd) : 0) : item;
  if (!at) return 0;
  HITEM next = code == 5 ? OutlGetFirstChildRaw(at) : OutlGetNextSiblingRaw(at);
  BOOL run = WobIsRunMode(form);
  for (; next; next = OutlGetNextSiblingRaw(next)) {
    WORD kind = ItypWindowKind(OutlItemType(next));
    if (kind != kObjFrame && kind != kObjLine && kind != kObjPicture) continue;
    // A running window is found by its control id in the form, a design window by the handle kept
    // for its item.
    HWND w = run ? GetDlgItem(form, AttrGetDlgItem(next)) : OutlGetItemHwnd(next);
    // An item without a live window is skipped rather than ending the walk, so 0 means that no
    // graphic object follows.
    if (w && IsWindow(w)) return w;
  }
  return 0;
}

namespace {
// The contents list of a form's item, 0 when the form has no item.
HITEM ContentsOf(HWND form) {
  HITEM formItem = WobWindowItem(form);
  if (!formItem) return 0;
  WobOutlineScope in(WobWindowOutline(form));
  return OutlFindChild(formItem, ItypChildListType(OutlItemType(formItem)), FALSE);
}
}  // namespace

void WobRestackGraphicItem(HWND hwnd) {
  HWND form = GetParent(hwnd);
  // Without a parent or a contents list there is no outline order to follow, and the window stays
  // where it is.
  if (HITEM contents = form ? ContentsOf(form) : 0) WobRestackGraphic(form, hwnd, WobNextGraphicWindow, contents);
}

// Restacks all of the form's graphic objects, where WobRestackGraphicItem places a single one.
void WobRestackFrames(HWND form) {
  if (HITEM contents = ContentsOf(form)) WobRestackGraphics(form, WobNextGraphicWindow, contents);
}
