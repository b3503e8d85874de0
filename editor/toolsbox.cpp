// The outline editor's side of the designer's floating boxes: the Tools palette opened at its
// stored place (command 804), the tool table's button bitmaps, new top-level window items made
// with their design windows for the palette's new-window buttons, and the Tab Order box
// (command 918, palette tool 26), which takes the palette's place while it is open.
// Owns the Tab Order box's handle and the flag telling that the palette made room for it.
#include "editor/toolsbox.h"

#include "editor/classdlg.h"

#include "editor/designwin.h"
#include "editor/oed.h"
#include "editor/options.h"
#include "editor/view.h"
#include "fed/designer.h"
#include "fed/designops.h"
#include "fed/taborder.h"
#include "fed/tools.h"
#include "fed/wob.h"
#include "fed/wspec.h"
#include "outline/attr.h"
#include "outline/doc.h"
#include "outline/itype.h"
#include "outline/notify.h"
#include "outline/select.h"
#include "outline/tree.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/gdi/gdi.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/user/user.h"
#include "shell/msgbox.h"

namespace {

// The buttons' bitmaps: the four selection tools, then the twenty object tools.
constexpr int kFirstToolBitmap = 2240;

// The MDI window whose design window exists and that holds the item, 0 when none.
HITEM EnclosingMdiWindow(HITEM item) {
  for (HITEM i = item; i; i = OutlGetParent(i))
    if (OutlItemType(i) == ITYP_MDIWindow) return FedFindItemWindow(DocGetCurrent(), nullptr, i) ? i : 0;
  return 0;
}

HWND g_tabOrderBox;
BOOL g_toolsClosedForTabOrder;

// The designer tells of the box going: it is forgotten and the palette comes back when it made
// room for it.
void TabOrderBoxClosed(HWND box) {
  if (box != g_tabOrderBox) return;
  g_tabOrderBox = 0;
  if (g_toolsClosedForTabOrder) {
    g_toolsClosedForTabOrder = FALSE;
    OedOpenToolsBox();
  }
}

const FedToolsLink kToolsLink = {
    OedCommand,
    OedNewTopWindow,
    []() -> BOOL { return OedOpenTabOrderBox() != 0; },
    OedToolBitmap,
    nullptr,   // the dialog's own font
    [] { return EdcCommitPendingEdit(TRUE); },
    OedFrameWindow,
    TabOrderBoxClosed,
};

}  // namespace

HBITMAP OedToolBitmap(int box, int index) {
  int n = box == 0 ? index : 4 + index;
  if (index < 0 || (box == 0 && index >= 4) || (box == 1 && index >= 20) || box < 0 || box > 1) return 0;
  return LoadBitmap(KrnProgramInstance(), MAKEINTRESOURCE(kFirstToolBitmap + n));
}

WORD OedToolItemType(WORD tool, int palette) {
  // The object tools in button order; the twentieth makes a child window inside the class
  // dialog (else it is the New Class tool), the last four are the top-level kinds.
  constexpr WORD kObjectTypes[24] = {12, 9, 16, 17, 4, 5, 13, 22, 6, 7, 8, 20, 14, 15, 3, 273,
                                     18, 10, 11, 0, 1, 66, 2, 274};
  constexpr WORD kSelectionTypes[4] = {23, 25, 24, 26};
  if (palette == 0) return tool < 4 ? kSelectionTypes[tool] : 0;
  if (palette != 1 || tool >= 24) return 0;
  if (tool == 19) return CldDialogOpen() ? ITYP_MDIWindow : 27;
  return kObjectTypes[tool];
}

HWND OedNewTopWindow(WORD type) {
  HOUTLINE outline = DocGetCurrent();
  HITEM parent = outline ? OutlFindChild(OutlDocRoot(), ITYP_Application, FALSE) : 0;
  if (!parent) return 0;
  if (type == ITYP_FormWindow || type == ITYP_TableWindow || type == ITYP_LumoraTableWindow) {
    if (HITEM mdi = EnclosingMdiWindow(OutlNextSelected(OutlDocRoot())))
      if (HITEM contents = OutlFindChild(mdi, ITYP_MDIContents, FALSE)) parent = contents;
  }
  OedBeginRowUpdate();
  HITEM item = OutlInsertLastChild(parent, type, nullptr);
  HWND window = 0;
  if (item) {
    OutlApplyDefaultClassInDoc(outline, item);
    FedAssignDefaultName(outline, item);
    OutlNoteItemChange(ATTR_OWN, item, type, FALSE);
    // An item whose Visible at Design time? is No (from its class) wants no window: it stays.
    if (!FedNeedsDesignWindow(outline, item, 0)) window = kWobNoWindow;
    else if (FedItemInserted(outline, item)) window = FedFindItemWindow(outline, nullptr, item);
    if (!window) {
      // No window: the item goes again, so the outline holds nothing the designer cannot show.
      OutlDeleteTree(item, FALSE);
      item = 0;
    }
  }
  if (window) {
    if (window != kWobNoWindow) UpdateWindow(window);
    OutlUpdateRowCounts(1, parent);
  }
  OedEndRowUpdate(1);
  if (!window) return 0;
  OedSyncViewScrollBars(OutlGetVisibleRow(item));
  EdcSelectItem(item, TRUE, FALSE, TRUE, 0);
  OedShowItem(item, FALSE, FALSE);
  return window;
}

namespace {

BOOL OpenToolsBox(int show) {
  if (HWND box = FedToolsBox()) {
    SetWindowPos(box, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ShowWindow(box, SW_SHOWNA);
    return TRUE;
  }
  FedSetToolsLink(&kToolsLink);
  // Owned by the active window when it is one of the engine's; by none otherwise.
  HWND active = GetActiveWindow();
  HWND owner = active && WobIsEngineWindow(active) ? active : 0;
  // The moves of its creation and placing are not written back as a new stored place.
  BOOL frozen = FedPositionsFrozen();
  FedSetPositionsFrozen(TRUE);
  HWND box = CreateDialog(KrnProgramInstance(), MAKEINTRESOURCE(kToolsDialog), owner, (DLGPROC)DLGFNTOOLSBOX);
  if (box) FedApplyToolWindowPosition(box, ITYP_ToolsPosition);
  FedSetPositionsFrozen(frozen);
  if (!box) {
    MsgBoxId(OedFrameWindow(), 2107, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  ShowWindow(box, show);
  OedHideOtherInstanceBoxes(box, "FX:Toolsbox");
  return TRUE;
}

}  // namespace

BOOL OedOpenToolsBox() { return OpenToolsBox(SW_SHOW); }

void OedApplyStoredBoxes() {
  // The boxes' dialogs take the focus as they are made: the window that had it keeps it.
  HWND active = GetActiveWindow();
  int stored = FedToolWindowStoredVisible(ITYP_ToolsPosition);
  if (OedTabOrderBox()) {
    // The palette stays away while the Tab Order box is open, coming back with it as kept.
    if (stored >= 0) g_toolsClosedForTabOrder = stored == 1;
  } else if (HWND tools = FedToolsBox()) {
    if (stored == 0) DestroyWindow(tools);   // the outline keeps it closed already
  } else if (stored == 1) {
    OpenToolsBox(SW_SHOWNA);
  }
  OedApplyStoredOptionsBox();
  if (active && IsWindow(active) && GetActiveWindow() != active) SetActiveWindow(active);
}

namespace {
struct ForeignBoxes {
  HWND own;
  LPCSTR property;
};
BOOL CALLBACK HideForeignBox(HWND hwnd, LPARAM lParam) {
  const ForeignBoxes* f = (const ForeignBoxes*)lParam;
  if (hwnd != f->own && GetProp(hwnd, f->property) &&
      (HINSTANCE)GetWindowWord(hwnd, GWW_HINSTANCE) != KrnProgramInstance())
    ShowWindow(hwnd, SW_HIDE);
  return TRUE;
}
}  // namespace

void OedHideOtherInstanceBoxes(HWND own, LPCSTR property) {
  ForeignBoxes f = {own, property};
  EnumWindows(HideForeignBox, (LPARAM)&f);
}

HWND OedTabOrderBox() { return g_tabOrderBox && IsWindow(g_tabOrderBox) ? g_tabOrderBox : 0; }

HWND OedOpenTabOrderBox() {
  if (HWND open = OedTabOrderBox()) return open;
  FedSetToolsLink(&kToolsLink);
  // For the active window when it is one of the engine's, else for the selection's window.
  HWND active = GetActiveWindow();
  HWND window = active && WobIsEngineWindow(active) ? active : OedSelectedTopWindow();
  if (window && WobIsClientPane(window)) window = GetParent(window);
  HWND box = window ? FedOpenTabOrder(window, window, nullptr) : 0;
  if (!box) return 0;
  g_tabOrderBox = box;
  if (FedToolsBox()) {
    // The palette makes room (the outline keeps it as open: it comes back with the box's closing).
    FedToolsDismiss();
    g_toolsClosedForTabOrder = TRUE;
  }
  SetProp(box, "FX:TabOrderBox", (HANDLE)1);
  OedHideOtherInstanceBoxes(box, "FX:TabOrderBox");
  FedSetStateFlags(FDS_TABORDER, TRUE);
  return box;
}

namespace {

// The box that follows the active window: the Tab Order box when open, else the Tools box.
HWND FollowingBox() {
  if (HWND tab = OedTabOrderBox()) return tab;
  return FedToolsBox();
}

void SetOwner(HWND box, HWND owner) { SetWindowWord(box, GWW_HWNDPARENT, (WORD)owner); }

}  // namespace

void OedReownBoxes(HWND owner, BOOL active) {
  HWND box = FollowingBox();
  if (!box || !active || !owner || GetWindow(box, GW_OWNER) == owner) return;
  HWND tab = box == OedTabOrderBox() ? box : 0;
  if (tab) FedTabOrderApply(tab);
  if (!WobIsEngineWindow(owner) && WobInstanceHasWindows()) {
    SendMessage(OedFrameWindow(), kOedTakeBoxesMessage, 0, 0);
    return;
  }
  SetOwner(box, owner);
  if (!IsIconic(owner)) {
    SetWindowPos(box, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (!IsWindowVisible(box)) ShowWindow(box, SW_SHOWNA);
  } else if (tab) {
    ShowWindow(box, SW_HIDE);
  }
  if (tab) {
    HITEM item = WobIsEngineWindow(owner) ? WobWindowItem(owner) : 0;
    BOOL form = item && FedIsTabOrderOwner(owner) && !OutlIsIncludedItem(item);
    FedTabOrderSetForm(tab, form ? owner : 0);
  }
}

void OedReleaseBoxes(HWND window) {
  HWND box = FollowingBox();
  if (!box || !window || GetWindow(box, GW_OWNER) != window) return;
  if (box == OedTabOrderBox()) FedTabOrderSetForm(box, 0);
  SetOwner(box, 0);
  SendMessage(OedFrameWindow(), kOedTakeBoxesMessage, 0, 0);
  HWND owner = GetWindow(box, GW_OWNER);
  if (!(owner && IsIconic(owner))) ShowWindow(box, SW_SHOWNA);
}

void OedBoxesFollowFrame(BOOL minimized) {
  static HWND hiddenWithFrame;   // the box the frame's minimising hid
  HWND frame = OedFrameWindow();
  HWND box = FedToolsBox() ? FedToolsBox() : OedTabOrderBox();
  if (!frame || !box) return;
  if (minimized) {
    if (WobInstanceHasWindows() || !IsWindowVisible(box)) return;
    SetOwner(box, frame);
    ShowWindow(box, SW_HIDE);
    hiddenWithFrame = box;
  } else if (box == hiddenWithFrame) {
    hiddenWithFrame = 0;
    if (GetWindow(box, GW_OWNER) == frame && !IsWindowVisible(box)) ShowWindow(box, SW_SHOWNA);
  }
}

void OedFrameTakesBoxes() {
  HWND frame = OedFrameWindow();
  if (!frame || WobInstanceHasWindows()) return;
  for (HWND box : {FedToolsBox(), OedTabOrderBox()}) {
    if (!box) continue;
    SetOwner(box, frame);
    if (IsIconic(frame)) ShowWindow(box, SW_HIDE);
  }
}
