// The creation walk: one window or control item of an outline becomes a live window and a
// top-level window creates its children from its contents list in outline order, in design mode
// and in run mode alike. Decides which items get no window (columns, group separators and, in
// run mode, the windowless statics a form paints itself), computes the geometry, chooses the
// class, numbers controls, opens and closes radio groups, wraps a window in an accessory frame
// when its item asks for one, and sets each control kind up from its item.
// Owns the creation state shared by the nested calls of one creation (origin offset, the form
// whose children are being made, the radio group, the design-mode id counter, the held-back
// background text) and the count of live top-level application windows.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>

#include "fed/accframe.h"
#include "fed/colors.h"
#include "fed/custctl.h"
#include "fed/designops.h"
#include "fed/menus.h"
#include "fed/paint.h"
#include "fed/picture.h"
#include "fed/lumora.h"
#include "fed/tableglue.h"
#include "fed/wspec.h"
#include "platform/win/kernel/resource.h"
#include "platform/win/menu/menu.h"
#include "outline/doc.h"
#include "outline/itype.h"
#include "outline/tree.h"
#include "platform/win/controls/controls.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/user/user.h"
#include "resources/fdxids.h"
#include "runtime/usermode.h"
#include "shell/msgbox.h"
#include "shell/subheap.h"

namespace {

enum : WORD { kIdsNoMenuMemory = 2106, kYes = 1, kBtnCheck = 3, kTabGroup = 3, kKeyEnter = 13,
              kUntitledString = 2002, kDialogModal = 0 };
// Posted to a Lumora table whose query runs at once.
constexpr UINT kLumoraAutoExecute = 0x2036;

struct CreationState {
  WORD designId = 4096;
  POINT origin = {0, 0};
  BOOL creatingChildren = FALSE;
  SIZE formCharSize = {0, 0};
  BOOL useTv = FALSE;
  HWND lastFrame = 0;
  HWND lastChild = 0;       // the form's last child window (the control after a label)
  BOOL radioOpen = FALSE;
  BOOL creating = FALSE;
  BOOL staticsAsWindows = FALSE;
  HWND inCreation = 0;      // the outermost window of the creation under way
  BOOL hiddenInCreation = FALSE;
} g;

BOOL (*g_staticsReader)();
std::set<HWND> g_liveTopLevel;   // the run-mode top-level windows counted as live
WobWindowParameterStore g_parameterStore;
BOOL g_showingDesignVisible;   // the designer makes a window whose Visible at Design time? became Yes
int g_createDepth;   // nested WobCreateItemWindow calls under way

// Visible? of a window or control.
BOOL IsVisibleItem(HOUTLINE outline, HITEM item) {
  WORD v = AttrFlagCacheTest(ITYP_ChildVisible) == 1 ? AttrCacheGetWord(outline, item, ITYP_ChildVisible)
                                                    : AttrCacheGetWord(outline, item, ITYP_Visible);
  return v == kYes;
}

// A run-mode top-level position beyond the screen is folded back onto it.
int Fold(int x, int size, int screen, int charPart) {
  if (screen <= 0) return x;
  x %= 2 * screen;
  if (x + size > screen) x = 2 * (screen - size) - charPart - x;
  return x < 0 ? -x : x;
}

HWND Fail(HWND owner) {
  MsgErrorBox(owner, IDS_NORESWINDOW);
  return 0;
}

// The window in creation and its hidden flag belong to the outermost call of each creation; a
// creation started from inside another (a message action, an accessory frame's tool bar) puts
// them back as they were when it ends.
struct EndOfCall {
  BOOL outer;
  HWND savedInCreation;
  BOOL savedHidden;
  ~EndOfCall() {
    if (outer) {
      g.inCreation = savedInCreation;
      g.hiddenInCreation = savedHidden;
    }
    AttrCacheClear();
    g.creating = FALSE;
  }
};

// An item's colour attribute as a colour value; kClrDefault when the item has none.
DWORD ItemColor(HOUTLINE outline, HITEM item, WORD attr) {
  if (!ItypHasAttrType(OutlItemType(item), attr) && !OutlFindChild(item, attr, TRUE)) return kClrDefault;
  return AttrColorToRgb(AttrCacheGetWord(outline, item, attr));
}

// The text (border, line) colour attribute of a kind.
WORD TextColorAttr(WORD kind) {
  return kind == kObjFrame || kind == kObjPicture ? ITYP_BorderColor : kind == kObjLine ? ITYP_LineColor : ITYP_TextColor;
}

// The border long of a frame or picture: thickness + 1, rounded corners, the border style (a
// frame whose item has no Border Style is plain when Border? is Yes).
DWORD FrameBorderLong(HOUTLINE outline, HITEM item, WORD kind) {
  DWORD style = (AttrCacheGetWord(outline, item, ITYP_BorderThick) + 1) & 0x0F;
  if (AttrCacheGetWord(outline, item, ITYP_Corners) == 1) style |= FBS_ROUND;
  WORD border = 0;
  if (ItypHasAttrType(OutlItemType(item), ITYP_BorderStyle) || OutlFindChild(item, ITYP_BorderStyle, TRUE))
    border = AttrCacheGetWord(outline, item, ITYP_BorderStyle);
  else if (AttrCacheGetWord(outline, item, ITYP_Border) == kYes)
    border = 1;
  switch (border) {
    case 1: style |= FBS_PLAIN; break;
    case 2: style |= FBS_RAISED; break;
    case 3: style |= FBS_SUNKEN; break;
    case 4: style |= FBS_SHADOW; break;
  }
  if (kind == kObjPicture) {
    style |= FBS_PICTURE;
    if (AttrCacheGetWord(outline, item, ITYP_TileToParent) == kYes) style |= FBS_TILE;
    if (AttrCacheGetWord(outline, item, ITYP_PictEditable) == kYes) style |= FBS_EDITABLE;
  }
  return style;
}

// The picture of a picture or picture button: the strip of a button whose Image Style is 2
// (three images for a push button, four for an option button), the file, fit and scaling, and
// the transparent colour.
void ApplyItemPicture(HWND hwnd, WORD kind) {
  HITEM item;
  HOUTLINE outline;
  WORD type;
  if (kind != kObjPicture && WobWindowItemLookup(hwnd, &item, &outline, &type)) {
    char style[8] = "";
    WobOutlineScope in(outline);
    if (OutlFindChild(item, ITYP_ImageStyle, FALSE)) AttrGetChildText(item, ITYP_ImageStyle, style, sizeof style);
    SendMessage(hwnd, PCM_SETFRAMES, !strcmp(style, "2") ? (kind == kObjPush ? 3 : 4) : 0, 0);
  }
  WobApplyPictureFile(hwnd, FALSE);
  WobApplyPictureFit(hwnd, FALSE);
  WobApplyPictureTransparency(hwnd, FALSE);
}

// The style long of a line: thickness + 1, solid or etched.
DWORD LineStyleLong(HOUTLINE outline, HITEM item) {
  DWORD style = (AttrCacheGetWord(outline, item, ITYP_LineThick) + 1) & 0xFF;
  WORD kind = AttrCacheGetWord(outline, item, ITYP_LineStyle);
  if (kind == 2) style |= 0x10000;
  else style |= 0x200;
  return style;
}

// The item's colours on its window: a text colour, and a background when the item has
// Background Color.
void ApplyItemColors(HOUTLINE outline, HITEM item, HWND hwnd, WORD kind, BOOL fRunMode, BOOL fRedraw) {
  WORD type = OutlItemType(item);
  WORD textAttr = TextColorAttr(kind);
  BOOL hasText = ItypHasAttrType(type, textAttr) || OutlFindChild(item, textAttr, TRUE);
  BOOL hasBack = ItypHasAttrType(type, ITYP_BkgdColor) || OutlFindChild(item, ITYP_BkgdColor, TRUE);
  if (hasText || hasBack) {
    DWORD text = ItemColor(outline, item, textAttr);
    if (fRunMode && (kind == kObjField || kind == kObjMultiline) && (GetWindowLong(hwnd, GWL_STYLE) & ES_MULTILINE) &&
        AttrCacheGetWord(outline, item, ITYP_Format) == 5)
      text = kClrOther;
    ClrSetWindowColors(hwnd, text, hasBack ? ItemColor(outline, item, ITYP_BkgdColor) : kClrDefault, fRedraw);
  }
}

// The item's colours and font on its window (not MDI windows).
void ApplyItemColorsAndFont(HOUTLINE outline, HITEM item, HWND hwnd, WORD kind, BOOL fRunMode) {
  ApplyItemColors(outline, item, hwnd, kind, fRunMode, FALSE);
  WobApplyItemFont(hwnd, outline, item, fRunMode, FALSE);
}

// The height of a line of text in font (0: the window's own), as labels are painted.
int FontLineHeight(HWND hwnd, HFONT font) {
  if (!font) font = (HFONT)SendMessage(hwnd, WM_GETFONT, 0, 0);
  HDC hdc = GetDC(hwnd);
  if (!hdc) return 0;
  HGDIOBJ old = font ? SelectObject(hdc, font) : 0;
  TEXTMETRIC tm = {};
  GetTextMetrics(hdc, &tm);
  if (old) SelectObject(hdc, old);
  ReleaseDC(hwnd, hdc);
  return (int)tm.tmHeight;
}

}  // namespace

void WobApplyItemFont(HWND hwnd, HOUTLINE outline, HITEM item, BOOL fRunMode, BOOL fRedraw) {
  char face[kClrFaceSize];
  int points;
  WORD style;
  WobGetItemFont(outline, item, face, &points, &style, FALSE);
  ClrSetChildFont(hwnd, face, points, style, fRedraw, FALSE);
  // At design time every position depends on the font: a window whose font changed after its
  // creation is laid out again, and the moves that causes are not written back.
  if (!fRunMode && g_createDepth == 0 && !WobIsFormChildOrColumn(hwnd)) {
    BOOL was = WobRelayoutInProgress();
    WobSetRelayout(TRUE);
    WobRelayoutWindow(hwnd);
    WobSetRelayout(was);
  }
}

void WobApplyWindowColors(HWND hwnd) {
  HITEM item = WobWindowItem(hwnd);
  HOUTLINE outline = WobWindowOutline(hwnd);
  if (!item || !outline || WobGetObjType(hwnd) == kObjMdi) return;
  WobOutlineScope in(outline);
  ApplyItemColors(outline, item, hwnd, WobGetObjType(hwnd), WobIsRunMode(hwnd), TRUE);
  InvalidateRect(hwnd, nullptr, TRUE);
}

void WobApplyGraphicStyle(HWND hwnd) {
  HITEM item = WobWindowItem(hwnd);
  HOUTLINE outline = WobWindowOutline(hwnd);
  WORD kind = WobGetObjType(hwnd);
  if (!item || !outline || !WobIsGraphicType(kind)) return;
  WobOutlineScope in(outline);
  RECT before;
  WobGetRectInParent(hwnd, &before);
  DWORD style = kind == kObjLine ? LineStyleLong(outline, item) : FrameBorderLong(outline, item, kind);
  SendMessage(hwnd, FGM_SETSTYLE, 0, style);
  AttrCacheClear();
  if (HWND parent = GetParent(hwnd)) {
    RECT after;
    WobGetRectInParent(hwnd, &after);
    UnionRect(&after, &after, &before);
    InvalidateRect(parent, &after, TRUE);
  }
  InvalidateRect(hwnd, nullptr, TRUE);
}

void WobApplyItemFontCur(HWND hwnd, BOOL fRedraw) {
  HITEM item = WobWindowItem(hwnd);
  if (!item) return;
  HOUTLINE outline = WobWindowOutline(hwnd);
  WobOutlineScope in(outline);
  WobApplyItemFont(hwnd, outline, item, WobIsRunMode(hwnd), fRedraw);
}

void WobResetDesignIds() { g.designId = 4096; }
BOOL WobCreatingWindow() { return g_createDepth > 0; }
void WobSetStaticsAsWindowsReader(BOOL (*fn)()) { g_staticsReader = fn; }
int WobLiveTopLevelCount() { return (int)g_liveTopLevel.size(); }
void WobLowerLiveTopLevelCount(HWND hwnd) { g_liveTopLevel.erase(hwnd); }
HWND WobWindowInCreation() { return g.inCreation; }
void WobSetHiddenDuringCreation(HWND hwnd, BOOL fHidden) {
  // The window in creation is a framed form's client pane; its frame stands for it.
  HWND in = g.inCreation;
  if (hwnd && in && (hwnd == in || (WobIsClientPane(in) && GetParent(in) == hwnd))) g.hiddenInCreation = fHidden;
}
void WobSetWindowParameterStore(WobWindowParameterStore fn) { g_parameterStore = fn; }
void WobSetShowingDesignVisible(BOOL on) { g_showingDesignVisible = on; }

HWND WobCreateRunWindow(HITEM item, HWND parent, POINT offset) {
  POINT before = g.origin;
  BOOL children = g.creatingChildren;
  g.origin = offset;
  g.creatingChildren = FALSE;
  HWND hwnd = WobCreateItemWindow(DocGetCurrent(), item, parent, TRUE, nullptr);
  g.origin = before;
  g.creatingChildren = children;
  return hwnd == kWobNoWindow ? 0 : hwnd;
}

HWND WobCreateItemWindow(HOUTLINE outline, HITEM item, HWND parent, BOOL fRunMode, const void* values) {
  if (!outline && parent) outline = WobWindowOutline(parent);
  if (!outline || !item) return 0;
  WobOutlineScope in(outline);
  struct Depth {
    Depth() { g_createDepth++; }
    ~Depth() { g_createDepth--; }
  } depth;
  // The item, its kind and its attributes.
  AttrCacheLoad(outline, item);
  WORD itemType = OutlItemType(item);
  WORD kind = ItypWindowKind(itemType);
  // A child object of the class editor's preview is made in the preview's window.
  if (!parent && !fRunMode && WobIsChildType(kind)) parent = FedPreviewWindow(outline);
  BOOL formChild = g.creatingChildren;
  EndOfCall end{!formChild, g.inCreation, g.hiddenInCreation};
  HINSTANCE inst = FedInstance();
  HWND focusBefore = GetFocus();
  WORD ownHeap = 0;   // a run-mode multiline field's heap, freed with it

  // Forms and tables inside an MDI window are its MDI children.
  BOOL mdiChild = parent && WobGetObjType(parent) == kObjMdi && (kind == kObjForm || kind == kObjTable);
  HWND mdiClient = mdiChild ? WobGetMdiClient(parent) : 0;
  if (mdiChild && !mdiClient) return 0;

  // Items without windows.
  if (kind == kObjColumn) return kWobNoWindow;
  if (itemType == ITYP_GroupMarker) {
    g.radioOpen = FALSE;
    return kWobNoWindow;
  }
  if (!kind || (kind > kObjCustom && kind != kObjDialog && kind != kObjToolBar)) return 0;

  // The character size that converts form units.
  BOOL childKind = WobIsChildType(kind);
  SIZE cs = FedScreenCharSize();
  if (childKind && parent) cs = formChild ? g.formCharSize : WobFormCharSize(parent);

  // The window specification; short left-aligned labels do not wrap.
  WobWindowSpec spec;
  WobComputeWindowSpec(outline, item, mdiChild, &spec, cs);
  DWORD style = spec.style, ex = spec.exStyle;
  if (fRunMode && kind == kObjBkText && (style & 0x0F) == 0 && 3 * cs.cy / 2 > spec.height)
    style = (style & ~3u) | SS_LEFTNOWORDWRAP;

  // Position and control id.
  int x = spec.left, y = spec.top, cx = spec.width, cy = spec.height;
  WORD id = 0;
  if (!childKind) {
    if (kind == kObjToolBar) {
      id = kIdToolBar;
    } else {
      // The cascade offset of a run-time creation (0 otherwise), MDI children included.
      x += g.origin.x;
      y += g.origin.y;
    }
    if (spec.fDefaultPosition) x = CW_USEDEFAULT;
    if (spec.fDefaultSize) cx = CW_USEDEFAULT;
    if (fRunMode && kind != kObjMdi) g.staticsAsWindows = g_staticsReader ? g_staticsReader() : FALSE;
  } else {
    if (!parent) return 0;
    x += g.origin.x;
    y += g.origin.y;
    if (!formChild) {
      POINT scroll;
      WobGetScrollOrigin(parent, 1, &scroll);
      x -= scroll.x;
      y -= scroll.y;
    }
    id = fRunMode ? AttrGetDlgItem(item) : ++g.designId;
    // Edit and list controls keep their texts in a local heap: a run-mode multiline field in
    // one of its own, the others in their form's.
    if (kind == kObjField || kind == kObjMultiline || kind == kObjListBox || kind == kObjComboBox ||
        kind == kObjSpin) {
      WORD heap = 0;
      if (fRunMode && kind == kObjMultiline) heap = ownHeap = MemSubHeapCreate(16, 256);
      else heap = WobGetExtWord(parent, WXW_LOCALHEAP);
      if (!heap) return 0;
      inst = (HINSTANCE)heap;
    }
  }

  // A dialog box inside a parent is placed relative to it.
  if (kind == kObjDialog && parent && AttrCacheGetWord(outline, item, ITYP_AbsScreenLoc) != kYes) {
    RECT prc;
    GetWindowRect(parent, &prc);
    x += prc.left;
    y += prc.top;
  }
  // Run-mode top-level windows are folded back onto the screen.
  if (fRunMode && !childKind && !mdiChild && !spec.fDefaultPosition && !spec.fDefaultSize) {
    SIZE scs = FedScreenCharSize();
    x = Fold(x, cx, GetSystemMetrics(SM_CXSCREEN), scs.cx / 2);
    y = Fold(y, cy, GetSystemMetrics(SM_CYSCREEN), scs.cy / 4);
  }
  // Table kinds are created from their definition block.
  BOOL table = ItypIsTableKind(itemType);
  HGLOBAL tableSpec = table ? WobMakeTableSpec(outline, item, fRunMode) : 0;
  if (table && !tableSpec) return Fail(parent);

  // Editable pictures take the focus and files; radio groups.
  if (kind == kObjPicture && AttrCacheGetWord(outline, item, ITYP_PictEditable) == kYes) {
    style |= WS_TABSTOP;
    ex |= WS_EX_ACCEPTFILES;
  }
  BOOL radioKind = kind == kObjRadio ||
                   (kind == kObjOption && AttrCacheGetWord(outline, item, ITYP_ButtonStyle) != kBtnCheck) ||
                   (kind == kObjCustom && AttrCacheGetWord(outline, item, ITYP_CustTabStop) == kTabGroup);
  BOOL startsGroup = FALSE;
  if (radioKind) {
    if (!g.radioOpen) {
      style |= WS_GROUP | WS_TABSTOP;
      g.radioOpen = startsGroup = TRUE;
    } else {
      style &= ~(WS_GROUP | WS_TABSTOP);
    }
  } else {
    g.radioOpen = FALSE;
  }

  // Creation parameters and class.
  WobItemRef ref = {item, outline};
  WobCreateParams params = {kind, (WORD)(fRunMode ? WCP_RUNMODE : 0), &ref};
  if (kind == kObjCustom && AttrCacheGetWord(outline, item, ITYP_CustHollow) == kYes) params.flags |= WCP_HOLLOW;
  // A design window whose item is marked among the marked items' parent is made selected.
  if (!fRunMode) {
    const BYTE* rec = IhpHandleToPtr(item);
    const BYTE* doc = DocCurRecord();
    if (rec && doc && (rec[oiFlags] & OIF_MARKED) && OutlGetParent(item) == GetDword(doc, drItemMarkParent))
      params.flags |= WCP_SELECT;
  }
  g.creating = TRUE;
  char cls[kCustClassNameMax + 40];
  BOOL tv = (kind == kObjRadio || kind == kObjCheck || kind == kObjGroup) &&
            (formChild ? g.useTv : (parent && WobTestFormFlags(parent, WFF_3D)));
  if (!WobClassNameOfType(kind, tv ? 1 : 0, cls)) return Fail(parent);
  // A custom control is made of its library's class when that can be had.
  if (kind == kObjCustom) FedCustomClassOf(outline, item, cls);

  // An accessory frame around forms, tables and dialogs that ask for one.
  HWND frame = 0;
  HWND createParent = mdiChild ? mdiClient : parent;
  WobCreateParams frameParams = {kObjAccFrame, params.flags, &ref};
  if ((kind == kObjForm || kind == kObjTable || kind == kObjDialog) && WobAccessoriesEnabled(outline, item)) {
    DWORD fs = style & ~(WS_VSCROLL | WS_HSCROLL);
    if (mdiChild) {
      MDICREATESTRUCT mcs = {"Fdx:AccFrame", "", inst, x, y, cx, cy, fs & ~WS_MAXIMIZE, (LPARAM)&frameParams};
      frame = (HWND)SendMessage(mdiClient, WM_MDICREATE, 0, (LPARAM)&mcs);
    } else {
      frame = CreateWindowEx(ex, "Fdx:AccFrame", "", fs, x, y, cx, cy, parent, (HMENU)(uintptr_t)id, inst, &frameParams);
    }
    if (!frame) return Fail(parent);
    DWORD keep = WS_CHILD | WS_VISIBLE | WS_DISABLED | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_VSCROLL | WS_HSCROLL;
    style = (style & keep) | WS_CHILD | WS_CLIPSIBLINGS | WS_BORDER;
    if (kind == kObjDialog) ex &= ~WS_EX_DLGMODALFRAME;
    createParent = frame;
    id = kIdClientPane;
    x = y = 0;
    mdiChild = FALSE;
  }

  // The window, or a windowless static of the form.
  HWND hwnd = 0;
  if (fRunMode && !g.staticsAsWindows && (kind == kObjBkText || kind == kObjFrame || kind == kObjLine) && parent) {
    DWORD sstyle = style | (IsVisibleItem(outline, item) ? (DWORD)WS_VISIBLE : 0u);
    FedStaticDesc d = {};
    char text[256] = "";
    DWORD fore = ItemColor(outline, item, TextColorAttr(kind));
    DWORD back = kind == kObjLine ? kClrDefault : ItemColor(outline, item, ITYP_BkgdColor);
    if (fore != kClrDefault || back != kClrDefault) {
      int index = ClrFindColorEntry(fore, back, FALSE);
      if (index < 0) return Fail(parent);
      d.colorIndex = (WORD)(index + 1);
    }
    if (kind == kObjBkText) {
      AttrCopyValueText(item, ATTR_OWN, text, sizeof text);
      d.text = text;
      d.control = g.lastChild;
      char face[kClrFaceSize], pFace[kClrFaceSize];
      int points, pPoints;
      WORD fstyle, pStyle;
      WobGetItemFont(outline, item, face, &points, &fstyle, FALSE);
      ClrGetWindowFontInfo(parent, pFace, &pPoints, &pStyle);
      d.font = ClrGetFont(parent, kObjBkText, TRUE, face, points, fstyle, pFace, pPoints, pStyle);
      // A one-line label lower than a line of its font (the default height is) would lose the
      // bottom of its text: it is as high as the line.
      if ((sstyle & 0x0F) == SS_LEFTNOWORDWRAP) cy = std::max(cy, FontLineHeight(parent, d.font));
    } else {
      d.zKey = g.lastFrame;
      d.styleLong = kind == kObjLine ? LineStyleLong(outline, item) : FrameBorderLong(outline, item, kind);
    }
    return FedAddStatic(parent, kind, x, y, cx, cy, sstyle, &d) ? kWobNoWindow : 0;
  }
  void* createArg = tableSpec ? GlobalLock(tableSpec) : &params;
  if (mdiChild) {
    DWORD s = (style & ~WS_MAXIMIZE) | (tableSpec ? (DWORD)kTblStyleMdiChild : 0u);
    MDICREATESTRUCT mcs = {cls, "", inst, x, y, cx, cy, s, (LPARAM)createArg};
    hwnd = (HWND)SendMessage(mdiClient, WM_MDICREATE, 0, (LPARAM)&mcs);
  } else {
    DWORD s = kind == kObjMdi ? style & ~WS_MINIMIZE : style;
    hwnd = CreateWindowEx(ex, cls, "", s, x, y, cx, cy, createParent, (HMENU)(uintptr_t)id, inst, createArg);
    if (hwnd && kind == kObjMdi) WobResendSize(hwnd);
  }
  if (tableSpec) {
    GlobalUnlock(tableSpec);
    WobFreeLumoraColumnData(tableSpec);
    GlobalFree(tableSpec);
    // The table becomes an engine object with its columns bound to their items.
    BOOL hooked = hwnd && FedHookTableWindow(hwnd, TRUE, (params.flags & WCP_SELECT) != 0, kind);
    // A Lumora table's widths come from its column settings in inches: no font rescales them.
    if (hooked && ItypIsLumoraKind(itemType)) WobSetTableHook(hwnd, TGH_FONTSCALE, 0);
    if (hwnd && (!hooked || !WobBindWindowToItem(hwnd, &params) || !WobInstallTableCallbacks(hwnd) ||
                 !WobBindColumnWindows(outline, item, hwnd))) {
      DestroyWindow(hwnd);
      hwnd = 0;
    }
    AttrCacheLoad(outline, item);
  }
  if (hwnd && (style & WS_MAXIMIZE) && WobIsMdiChild(frame ? frame : hwnd))
    SendMessage(mdiClient ? mdiClient : GetParent(frame), WM_MDIMAXIMIZE, (WPARAM)(frame ? frame : hwnd), 0);
  if (!hwnd) {
    if (frame) DestroyWindow(frame);
    if (ownHeap) MemSubHeapDestroy(ownHeap);
    return Fail(parent);
  }
  if (ownHeap) WobSetExtWord(hwnd, WXW_LOCALHEAP, ownHeap);
  if (childKind && parent) g.lastChild = hwnd;
  HWND outer = frame ? frame : hwnd;
  // The outermost window of a creation: from here on KorHideWindow on it keeps it hidden (also
  // from the KOM_Create an MDI window gets before its children).
  if (!formChild) {
    g.inCreation = hwnd;
    g.hiddenInCreation = FALSE;
  }

  // Design windows are enabled whatever their style.
  if (!fRunMode) EnableWindow(hwnd, TRUE);
  // Forms, dialogs and tool bars get their own local heap and their form flags.
  if (kind == kObjForm || kind == kObjDialog || kind == kObjToolBar) {
    WORD heap = MemSubHeapCreate(16, 256);
    if (!heap) {
      DestroyWindow(frame ? frame : hwnd);
      return Fail(parent);
    }
    WobSetExtWord(hwnd, WXW_LOCALHEAP, heap);
    // Design forms show and snap to the grid as the development environment's settings say.
    const FedEditorLink* link = FedGetEditorLink();
    if (!fRunMode && link && link->gridFlags) WobSetFormFlags(hwnd, link->gridFlags() & (WFF_GRID | WFF_SNAP), TRUE);
    if (WobFormDisplayStyle(outline, item) == 2)
      WobSetFormFlags(hwnd, WFF_3D | WFF_3DGRID | (kind == kObjToolBar ? WFF_THICKBORDER : 0), TRUE);
  }
  // A top-level design window's system menu carries the development environment's entries.
  if (!fRunMode) {
    const FedEditorLink* link = FedGetEditorLink();
    if (!(GetWindowLong(outer, GWL_STYLE) & WS_CHILD) && link && link->addDesignSysMenu)
      if (HMENU sys = GetSystemMenu(outer, FALSE)) link->addDesignSysMenu(outer, sys);
  }
  // The menu bar from the item's Menu.
  // An MDI window shows the menu of its active child.
  HWND menuWindow = parent && WobGetObjType(parent) == kObjMdi ? parent : hwnd;
  if ((kind == kObjForm || kind == kObjMdi) && !MnuSetWindowMenu(menuWindow, FALSE)) {
    MsgErrorBox(parent, kIdsNoMenuMemory);
    DestroyWindow(frame ? frame : hwnd);
    return 0;
  }

  // Colours and font.
  if (kind != kObjMdi) ApplyItemColorsAndFont(outline, item, hwnd, kind, fRunMode);
  // A Lumora table then takes the font and colours its query definition carries, if any.
  if (ItypIsLumoraKind(itemType)) WobApplyLumoraFont(hwnd);
  // A one-line label with a window of its own is as high as a line of its font, as a windowless one.
  if (fRunMode && kind == kObjBkText && (style & 0x0F) == SS_LEFTNOWORDWRAP) {
    int line = FontLineHeight(hwnd, 0);
    if (line > cy) SetWindowPos(hwnd, 0, 0, 0, cx, line, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // List boxes take their exact rectangle; a dialog's owning MDI child.
  if (kind == kObjListBox) SetWindowPos(hwnd, 0, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
  if (kind == kObjDialog && parent) {
    HWND owner = WobIsClientPane(parent) ? GetParent(parent) : parent;
    if (WobIsMdiChild(owner)) WobSetDialogOwner(hwnd, owner);
  }

  // Set-up by kind.
  int length = 0;
  WORD lengthStatus;
  switch (kind) {
    case kObjComboBox:
      lengthStatus = AttrCacheGetInt(outline, item, ITYP_DataLength, &length);
      SendMessage(hwnd, CB_LIMITTEXT, lengthStatus == 1 || length <= 0 ? 100 : length, 0);
      WobFillListFromItems(hwnd);
      break;
    case kObjListBox:
      WobFillListFromItems(hwnd);
      break;
    case kObjFrame:
    case kObjPicture:
    case kObjLine:
      if (kind == kObjLine) {
        SendMessage(hwnd, FGM_SETSTYLE, 0, LineStyleLong(outline, item));
        RECT ends = {x, y, x + cx, y + cy};
        SendMessage(hwnd, FGM_SETPOINTS, 0, (LPARAM)&ends);
      } else {
        SendMessage(hwnd, FGM_SETSTYLE, 0, FrameBorderLong(outline, item, kind));
        if (kind == kObjPicture) ApplyItemPicture(hwnd, kind);
        RECT rc = {x, y, x + cx, y + cy};
        SendMessage(hwnd, FGM_REFIT, 0, (LPARAM)&rc);
      }
      if (kind != kObjLine) g.lastFrame = hwnd;
      if (!formChild && parent) WobRestackFrames(parent);
      break;
    case kObjOption:
      ApplyItemPicture(hwnd, kind);
      WobApplyButtonStyle(hwnd, FALSE);
      if (fRunMode && startsGroup) SendMessage(hwnd, BM_SETCHECK, 1, 0);
      break;
    case kObjPush:
      if (fRunMode && AttrCacheGetWord(outline, item, ITYP_KbdButton) == kKeyEnter && parent)
        SendMessage(parent, DM_SETDEFID, id, 0);
      ApplyItemPicture(hwnd, kind);
      break;
    case kObjRadio:
      if (fRunMode && startsGroup) SendMessage(hwnd, BM_SETCHECK, 1, 0);
      break;
    case kObjHScroll:
    case kObjVScroll:
      if (fRunMode) {
        SetScrollRange(hwnd, SB_CTL, 0, 100, FALSE);
        SetScrollPos(hwnd, SB_CTL, 0, FALSE);
      }
      break;
    case kObjCustom:
      if (AttrCacheGetWord(outline, item, ITYP_CustEtchedBorder) == kYes) WobSetCustomFlags(hwnd, WCF_ETCHED, TRUE);
      WobApplyTileToParent(outline, item, hwnd, !formChild);
      break;
    case kObjField:
    case kObjMultiline:
    case kObjSpin:
      lengthStatus = AttrCacheGetInt(outline, item, ITYP_DataLength, &length);
      if (lengthStatus == 1 || length <= 0) length = kind == kObjMultiline ? 1000 : 100;
      SendMessage(hwnd, EM_LIMITTEXT, length, 0);
      if (fRunMode && kind != kObjMultiline && AttrCacheGetWord(outline, item, ITYP_Editable) == 0)
        EnableWindow(hwnd, FALSE);
      break;
  }

  // The text.
  if (kind != kObjField && kind != kObjMultiline && kind != kObjHScroll && kind != kObjVScroll &&
      kind != kObjComboBox && kind != kObjSpin) {
    char text[256] = "";
    // A custom control's item has no Title: it shows its own value.
    BOOL untitled = kind == kObjCustom && ItypIsClassCapable(itemType) && !ItypHasAttrType(itemType, ITYP_WindowTitle);
    if (kind == kObjGroup || kind == kObjBkText || untitled)
      AttrCopyValueText(item, ATTR_OWN, text, sizeof text);
    else AttrCacheGetText(outline, item, ITYP_WindowTitle, text, sizeof text);
    // "(untitled)" is no caption for a picture button or a custom control.
    char none[32] = "";
    if ((((kind == kObjPush || kind == kObjOption) && WobHoldsPicture(hwnd)) || kind == kObjCustom) &&
        LoadString(FedInstance(), kUntitledString, none, sizeof none) && !strcmp(text, none))
      text[0] = 0;
    if (kind == kObjCustom && !fRunMode) WobCustSetCaption(hwnd, text);
    else SetWindowText(frame ? frame : hwnd, text);
  }

  // The window parameters given to the creation go into the window's parameter variables.
  if (values && (!g_parameterStore || !g_parameterStore(hwnd, values))) {
    DestroyWindow(outer);
    return 0;
  }
  // An MDI window hears of its creation before its children exist.
  if (fRunMode && kind == kObjMdi) {
    WobSendAppMessage(hwnd, KOM_Create, 0, 0);
    if (!IsWindow(hwnd)) return 0;
  }

  // The children, in outline order.
  BOOL visible = IsVisibleItem(outline, item);
  if (kind == kObjForm || kind == kObjMdi || kind == kObjDialog || kind == kObjToolBar) {
    CreationState saved = g;
    g.origin = {0, 0};
    if (kind != kObjMdi) {
      g.formCharSize = WobFormCharSize(hwnd);
      g.useTv = WobTestFormFlags(hwnd, WFF_3D);
      g.lastFrame = 0;
      g.lastChild = 0;
    }
    g.radioOpen = FALSE;
    HITEM contents = OutlFindChild(item, ItypChildListType(itemType), FALSE);
    HITEM heldText = 0;
    BOOL restack = FALSE, ok = TRUE;
    SIZE extent = {0, 0};   // right and bottom edges of a form's visible children
    auto createChild = [&](HITEM c) -> BOOL {
      g.creatingChildren = kind != kObjMdi;
      HWND w = WobCreateItemWindow(outline, c, hwnd, fRunMode, nullptr);
      g.creatingChildren = FALSE;
      if (!w) return FALSE;
      if (w == kWobNoWindow || !IsWindow(w)) return TRUE;
      if (WobIsGraphicObject(w)) restack = TRUE;
      if (kind == kObjForm && (GetWindowLong(w, GWL_STYLE) & WS_VISIBLE)) {
        RECT rc;
        WobGetRectInParent(w, &rc);
        extent.cx = std::max(extent.cx, (LONG)rc.right);
        extent.cy = std::max(extent.cy, (LONG)rc.bottom);
      }
      return TRUE;
    };
    for (HITEM c = contents ? OutlGetFirstChild(contents) : 0; c && ok; c = OutlGetNextSibling(c)) {
      WORD ct = OutlItemType(c);
      if (!ItypIsWindowObject(ct) && ct != ITYP_GroupMarker) continue;
      if (kind == kObjMdi) {
        AttrCacheLoad(outline, c);
        BOOL want = fRunMode ? AttrCacheGetWord(outline, c, ITYP_AutoCreate) == kYes : FedDesignVisible(outline, c);
        if (!want) continue;
      }
      if (fRunMode && !g.staticsAsWindows && ct == ITYP_BkgdText) {
        // A label is made after the control that follows it, which it then names.
        if (heldText) ok = createChild(heldText);
        heldText = c;
        continue;
      }
      ok = createChild(c);
      if (ok && heldText) {
        ok = createChild(heldText);
        heldText = 0;
      }
    }
    if (ok && heldText) ok = createChild(heldText);
    POINT origin = saved.origin;
    BOOL outerChildren = saved.creatingChildren;
    SIZE outerSize = saved.formCharSize;
    BOOL outerTv = saved.useTv;
    HWND outerFrame = saved.lastFrame, outerChild = saved.lastChild;
    g.origin = origin;
    g.creatingChildren = outerChildren;
    g.formCharSize = outerSize;
    g.useTv = outerTv;
    g.lastFrame = outerFrame;
    g.lastChild = outerChild;
    g.radioOpen = FALSE;
    if (!ok) {
      if (IsWindow(frame ? frame : hwnd)) DestroyWindow(frame ? frame : hwnd);
      return 0;
    }
    if (restack) WobRestackFrames(hwnd);
    if (fRunMode && kind == kObjForm) RunInitFormPageSize(hwnd, &extent);
  }

  // The outermost window of the creation hears of it, then its children (a form's first, in
  // z-order and deep), then the children of its tool bar.
  BOOL lumora = ItypIsLumoraKind(itemType);
  if (!formChild) {
    if (fRunMode && kind != kObjToolBar && WobIsTopLevelObject(outer)) g_liveTopLevel.insert(hwnd);
    if (fRunMode && WobIsUserMode()) {   // outside user mode nobody hears them
      if (kind == kObjForm || kind == kObjTable || kind == kObjChildTable || kind == kObjDialog)
        WobSendAppMessageTree(hwnd, KOM_Create, 0, 0, !lumora);
      else if (kind != kObjMdi && kind != kObjToolBar)
        WobSendAppMessage(hwnd, KOM_Create, 0, 0);
      if (IsWindow(hwnd) && ItypHasToolBar(itemType)) WobSendAppMessageToToolBar(hwnd, KOM_Create, 0, 0);
    }
  } else if (!fRunMode && kind != kObjGroup && !WobIsGraphicType(kind) && kind != kObjToolBar) {
    BringWindowToTop(hwnd);
  }

  // What the creation messages left: the menu bar, the focus, showing.
  if (!IsWindow(hwnd)) return 0;
  DWORD outerStyle = (DWORD)GetWindowLong(outer, GWL_STYLE);
  if (fRunMode && !(outerStyle & WS_CHILD) && (kind == kObjForm || kind == kObjTable || kind == kObjMdi))
    MnuDrawMenuBar(hwnd);
  if ((fRunMode && kind == kObjForm) || kind == kObjDialog) {
    if (GetFocus() == focusBefore)
      if (HWND first = WobFirstTabStop(hwnd)) SendMessage(hwnd, WM_NEXTDLGCTL, first, TRUE);
  }
  if (fRunMode && lumora && AttrCacheGetWord(outline, item, ITYP_AutoExecute) == kYes)
    PostMessage(hwnd, kLumoraAutoExecute, 0, 0);
  if (!fRunMode && lumora) {
    WobLumoraCreatePanel(hwnd);   // the design panel
    OleLumoraCreateObject(hwnd);  // and the server object stored with the item
  }
  if (frame) {
    ShowWindow(hwnd, SW_SHOW);
    WobResendSize(frame);
  }
  BOOL hidden = !formChild && g.hiddenInCreation;
  if ((!childKind || kind == kObjMdi || visible) && !hidden) {
    if (kind == kObjForm) WobResendSize(hwnd);
    // A design window comes up behind the development environment's frame, without taking the
    // activation, unless it is shown for the user (user mode, or its Visible at Design time?
    // just became Yes) while the program is active.
    const FedEditorLink* link = FedGetEditorLink();
    HWND ideFrame = link && link->frameWindow ? link->frameWindow() : 0;
    BOOL forUser = WobIsUserMode() || g_showingDesignVisible;
    BOOL activate = forUser && GetActiveWindow() != 0;
    BOOL behindFrame = !fRunMode && !(outerStyle & WS_CHILD) && !forUser && ideFrame && IsWindow(ideFrame);
    const UINT keep = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
    if (behindFrame) SetWindowPos(outer, ideFrame, 0, 0, 0, 0, keep);
    if (kind == kObjMdi && (style & WS_MINIMIZE)) {
      ShowWindow(outer, fRunMode || activate ? SW_SHOWMINIMIZED : SW_SHOWMINNOACTIVE);
    } else if (kind != kObjToolBar) {
      BOOL sized = (outerStyle & (WS_MINIMIZE | WS_MAXIMIZE)) != 0;
      if (fRunMode || (outerStyle & WS_CHILD) || activate) ShowWindow(outer, SW_SHOW);
      else ShowWindow(outer, sized ? SW_SHOWNA : SW_SHOWNOACTIVATE);
      if (behindFrame && sized) {
        SetWindowPos(outer, ideFrame, 0, 0, 0, 0, keep);
        UpdateWindow(ideFrame);
      }
    }
    if (WobIsMdiChild(outer)) BringWindowToTop(outer);
    if (kind == kObjListBox) {
      WobFlushMessages(0, WM_SIZE, WM_SIZE);
      RECT rc;
      GetClientRect(hwnd, &rc);
      SendMessage(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(rc.right, rc.bottom));
    }
    UpdateWindow(outer);
    if ((kind == kObjGroup || (kind == kObjCustom && WobIsHollowObject(hwnd))) && parent) {
      RECT rc;
      WobGetRectInParent(hwnd, &rc);
      InvalidateRect(parent, &rc, TRUE);
    }
  }
  // The end of creation for windows that run on their own (not modal dialog boxes, whose modal
  // loop sends it). A child table inside a form is no creation of its own: it would hear of the
  // end before its form heard of the start.
  if (fRunMode && !formChild && (kind == kObjForm || kind == kObjTable || kind == kObjChildTable || kind == kObjMdi ||
                   (kind == kObjDialog && AttrCacheGetWord(outline, item, ITYP_DialogType) != kDialogModal))) {
    WobSendAppMessage(hwnd, KOM_CreateComplete, 0, 0);
    if (!IsWindow(hwnd)) return 0;
  }
  if (!fRunMode) FedShowPreviewWindow(outline, item, hwnd);
  return hwnd;
}
