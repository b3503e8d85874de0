// The command dispatcher and the menu state: OedCommand carries out the frame's menu, accelerator
// and tool-bar commands; OedInitFrameMenu sets which entries are enabled, grayed and checked each
// time the menu opens. Owns the menu flags (the auto-tiling mode lives with the views in
// layout.cpp).
#include <algorithm>
#include <cstring>

#include "editor/classdlg.h"
#include "editor/clipboard.h"
#include "editor/dbbrowser.h"
#include "editor/debug.h"
#include "editor/designwin.h"
#include "editor/edc.h"
#include "editor/oed.h"
#include "editor/options.h"
#include "editor/prefs.h"
#include "editor/toolsbox.h"
#include "editor/print.h"
#include "editor/view.h"
#include "editor/edit.h"
#include "editor/objects.h"
#include "editor/find.h"
#include "editor/incfile.h"
#include "editor/include.h"
#include "editor/libbrowser.h"
#include "editor/run.h"
#include "fed/designer.h"
#include "fed/designops.h"
#include "fed/fed.h"
#include "fed/wob.h"
#include "outline/attr.h"
#include "outline/doc.h"
#include "outline/itype.h"
#include "outline/select.h"
#include "outline/tree.h"
#include "platform/morven/morven.h"
#include "platform/win/controls/controls.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/kernel/resource.h"
#include "platform/win/menu/menu.h"
#include "platform/win/user/user.h"
#include "resources/fdxids.h"
#include "shell/msgbox.h"
#include "shell/prefs.h"

namespace {

// OedMenuPos takes a bar with more than this many entries as one with an extra popup in front, so
// a popup added to the frame menu or taken from it must be counted here too.
constexpr int kFramePopups = 9;
// Commands from this id up name MDI child windows. OedCommand does not carry them out; it only
// brings the pending edit to an end and answers 0, or 1 when that fails.
constexpr UINT kFirstMdiChild = 950;

// Turned over by IDM_TEMPPOS alone and not written to the profile, unlike the grid and bar
// settings, so it starts off each time the program runs.
BOOL g_tempPositioning;
// Supplies the picture for an arranging command. It is null until OedSetArrangeBitmaps is called,
// and OedAddArrangeMenus does nothing before that.
HBITMAP (*g_arrangeBitmap)(UINT command);

// The Arrange popup of the frame menu and the place of the three popups that
// OedAddArrangeMenus appends to it after a separator.
constexpr int kArrangeMenuPos = 4;
// One row for each popup, in the order of kArrangeTitles. Short rows are filled up with 0, which
// ends the row: the second holds two commands and four zeros. A row can hold six commands at most.
constexpr UINT kArrangeCommands[][6] = {
    {IDM_ALIGNLEFT, IDM_ALIGNHCENTER, IDM_ALIGNRIGHT, IDM_ALIGNTOP, IDM_ALIGNVCENTER, IDM_ALIGNBOTTOM},
    {IDM_SPACEHORZ, IDM_SPACEVERT},
    {IDM_SIZEWIDTH, IDM_SIZEHEIGHT, IDM_SIZEBOTH},
};
constexpr UINT kArrangeTitles[] = {IDS_ALIGN, IDS_EVENSPACING, IDS_EQUALSIZING};

// Looks the popup up by place, since a popup has no command id. The place goes through OedMenuPos,
// so 4 becomes 5 while an extra popup stands at the front of the bar.
HMENU ArrangePopup(HMENU menu) { return menu ? GetSubMenu(menu, OedMenuPos(menu, kArrangeMenuPos)) : 0; }

void Gray(HMENU menu, UINT id, BOOL gray) {
  EnableMenuItem(menu, id, MF_BYCOMMAND | (gray ? MF_GRAYED : MF_ENABLED));
}

void Check(HMENU menu, UINT id, BOOL on) {
  CheckMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
}

// Fills the caller's buffer and returns it, so that the call can stand as an argument of WinHelp.
// The fixed name serves when the string resource cannot be loaded.
char* HelpFile(char* buf, int size) {
  if (!LoadString(KrnProgramInstance(), IDS_HELPFILE, buf, size)) lstrcpyn(buf, "fdxide.hlp", size);
  return buf;
}

// RDW_UPDATENOW has the windows painted before the call returns instead of when their next paint
// messages come.
void RepaintScreen() {
  RedrawWindow(GetDesktopWindow(), nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

// Collapse Outline: the active view's root alone, collapsed and opened one level again.
void CollapseOutline() {
  HWND view = OedActiveView();
  HITEM root = OedViewRoot(view);
  if (!root) return;
  // OedExpandCollapse is given no item, so the root is made the selection before it is called.
  EdcSelectItem(root, TRUE, TRUE, TRUE, 0);
  // A root without visible rows is closed already and stays closed; without this return the
  // command would open it.
  if (OutlGetVisibleRows(root) == 0) return;
  OedExpandCollapse(0);
  if (OutlGetFirstDisplayedChild(root)) OedExpandCollapse(1);
}

// Grid and Show Grid: the setting turned over and every design window's form flag with it.
void ToggleGridFlag(UINT key, WORD formFlag) {
  // Any nonzero setting counts as on and becomes 0, and 0 becomes 1. The same new value goes to
  // the setting in memory, the profile and the open design windows, which keeps the three in step.
  int on = PrfGetInt(key) ? 0 : 1;
  PrfSetInt(key, on);
  EdcWriteProfileInt(key, on);
  FedSetDesignWindowsFlag(formFlag, on);
}

// An arranging command of the designer, under the hourglass; a beep when it cannot be done.
void Arrange(HWND frame, UINT command) {
  // The test comes before the hourglass, so a refused command only beeps. A command that passes
  // the test may still fail in FedArrangeCommand, which gives the second beep below.
  if (!FedCanArrangeCommand(command)) {
    MessageBeep(0);
    return;
  }
  HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
  if (!FedArrangeCommand(command)) MessageBeep(0);
  SetCursor(old);
  // Paints what the arranging left invalid in the frame at once, not after the messages still
  // waiting.
  if (frame) UpdateWindow(frame);
}

// Turns the bar's setting over, stores it, and shows or hides the frame's child with that control
// id: 2 for the status bar, 3 for the tool bar.
void ToggleBar(HWND frame, UINT key, int child) {
  int on = PrfGetInt(key) ? 0 : 1;
  PrfSetInt(key, on);
  EdcWriteProfileInt(key, on);
  OedShowBar(frame, child, on);
}

}  // namespace

// The Draw entries: designer tool id - 200 (473: the Lumora child window, tool 273).
static BOOL IsDrawCommand(UINT id) {
  return (id >= 203 && id <= 225 && id != 213 && id != 219) || id == 473;
}

BOOL OedTemporaryPositioning() { return g_tempPositioning; }

// An oldTool of 0 stands for defaultTool. The old mark is taken off before the new one is set, so
// choosing the same tool again leaves it checked. Going from tool 5 to tool 7 unchecks 205 and
// checks 207.
void OedCheckDrawTool(WORD oldTool, WORD newTool, WORD defaultTool) {
  HMENU menu = OedFrameWindow() ? GetMenu(OedFrameWindow()) : 0;
  if (!menu) return;
  Check(menu, (oldTool ? oldTool : defaultTool) + 200u, FALSE);
  Check(menu, newTool + 200u, TRUE);
}

// Sets every mark anew from the current tool, so unlike OedCheckDrawTool it needs no old tool. Ids
// in the range that have no entry in the menu do no harm, as CheckMenuItem passes over them.
void OedCheckToolMenu(HMENU popup) {
  WORD tool = FedCurrentTool();
  for (UINT id = 200; id <= 225; id++) Check(popup, id, id == tool + 200u);
  Check(popup, 473, tool == 273);
}

void OedSetArrangeBitmaps(HBITMAP (*bitmap)(UINT command)) { g_arrangeBitmap = bitmap; }

// Needs the bitmap source set beforehand. The three popups must stay the last entries of Arrange,
// because OedInitFrameMenu finds them by counting back from the end. Each call appends a further
// set.
BOOL OedAddArrangeMenus(HWND frame) {
  HMENU arrange = ArrangePopup(GetMenu(frame));
  if (!arrange || !g_arrangeBitmap) return FALSE;
  AppendMenu(arrange, MF_SEPARATOR, 0, nullptr);
  for (int p = 0; p < 3; p++) {
    HMENU popup = CreatePopupMenu();
    if (!popup) return FALSE;
    for (UINT command : kArrangeCommands[p]) {
      if (!command) break;
      HBITMAP bitmap = g_arrangeBitmap(command);
      if (!bitmap) {
        // The popup is not yet part of the frame menu, so nothing else would destroy it. Those
        // already appended go with the menu that holds them.
        DestroyMenu(popup);
        return FALSE;
      }
      // Puts a separator between the pictures but not before the first, so three commands end up
      // at positions 0, 2 and 4.
      if (GetMenuItemCount(popup) > 0) AppendMenu(popup, MF_SEPARATOR, 0, nullptr);
      // With MF_BITMAP the text argument carries the bitmap handle. The menu does not take the
      // bitmap over, so it must last as long as the menu shows it.
      AppendMenu(popup, MF_BITMAP, command, (LPCSTR)(uintptr_t)bitmap);
    }
    char title[64];
    if (!LoadString(KrnProgramInstance(), kArrangeTitles[p], title, sizeof title)) title[0] = 0;
    // With MF_POPUP the id argument is the handle of the popup, and from here on the popup belongs
    // to Arrange.
    AppendMenu(arrange, MF_POPUP, (UINT)popup, title);
  }
  return TRUE;
}

// A maximised MDI child puts its system menu at the front of the bar and moves the others one
// place on. With nine entries position 4 stays 4; with ten it becomes 5.
int OedMenuPos(HMENU menu, int position) {
  return menu && GetMenuItemCount(menu) > kFramePopups ? position + 1 : position;
}

void OedShowBar(HWND frame, int id, BOOL show) {
  HWND child = frame ? GetDlgItem(frame, id) : 0;
  if (!child) return;
  // Both sides are brought to 0 or 1 before they are compared, since any nonzero BOOL means true.
  // SW_SHOWNA shows the bar without taking the activation from the current window.
  if ((IsWindowVisible(child) != FALSE) != (show != FALSE)) ShowWindow(child, show ? SW_SHOWNA : SW_HIDE);
  RECT rc;
  GetClientRect(frame, &rc);
  // Showing or hiding a child does not change the frame's size, so Windows sends no WM_SIZE by
  // itself. This one carries the unchanged client size to have the frame lay out its children
  // again.
  SendMessage(frame, WM_SIZE, SIZE_RESTORED, MAKELONG(rc.right, rc.bottom));
}

// Keeps the three animation entries like a radio group. Slow wins over animate, so TRUE, TRUE
// checks only the slow entry, and the plain stop entry is checked when both are FALSE. The third
// argument is not used. The mode is set even when there is no menu to mark.
void OedSetAnimateMode(BOOL animate, BOOL slow, BOOL) {
  DbgSetAnimate(animate, slow);
  if (HMENU menu = OedFrameWindow() ? GetMenu(OedFrameWindow()) : 0) {
    Check(menu, IDM_ANIMATE, animate && !slow);
    Check(menu, IDM_SLOWANIMATE, slow);
    Check(menu, IDM_NOANIMATE, !animate && !slow);
  }
}

void OedHelp() {
  char file[32];
  WinHelp(OedFrameWindow(), HelpFile(file, sizeof file), HELP_INDEX, 0);
}

// Returns 1 for a command dealt with here, also when it was refused or had nothing to do, and 0
// for one left to the caller. The find commands return what OedFindCommand gives.
LRESULT OedCommand(HWND hwnd, UINT command, LPARAM lParam) {
  // A high word of 1 marks a command that came from an accelerator; a menu choice has 0 there. The
  // window is then raised without being moved, sized or activated.
  if (HIWORD((DWORD)lParam) == 1 && hwnd)
    SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  HWND frame = OedFrameWindow(), client = OedMdiClient();
  char file[32];
  switch (command) {
    case 841:  // the tool bar's report writer
    case 842:  // the tool bar's query tool
      // WinExec reports success with a value above 32; 32 and everything below are error codes.
      if (WinExec(command == 841 ? "pagin20" : "lumora20", SW_SHOWNORMAL) <= 32)
        MsgBoxId(hwnd ? hwnd : frame, IDS_NOAPPLICATION, MB_OK | MB_ICONEXCLAMATION);
      return 1;
    case IDM_PREFERENCES:
      OedPreferences(frame);
      return 1;
    case IDM_ABOUT:
      DialogBox(KrnProgramInstance(), MAKEINTRESOURCE(1), frame, (DLGPROC)EDCDLGFNABOUT);
      return 1;
    case IDM_NEW:
      // TRUE ends the command here, before anything is asked or closed. The call gets the complete
      // message, as it does for the other file commands and Exit.
      if (OedPostAfterUserMode(hwnd, command, lParam, FALSE)) return 1;
      // When this returns FALSE, the current outline and its undo record both stay as they are.
      if (!OedQuerySave()) return 1;
      OedOpenNewApp(FALSE);
      // The undo anchor is an item of the outline that has just been replaced, so an Undo kept
      // across New or Open would have no valid place to put its items.
      EdcClearUndo();
      return 1;
    case IDM_OPEN:
      if (OedPostAfterUserMode(hwnd, command, lParam, FALSE)) return 1;
      OedFileOpen("", 0, 0);
      EdcClearUndo();
      return 1;
    case IDM_SAVE:
    case IDM_SAVEAS:
      if (OedPostAfterUserMode(hwnd, command, lParam, FALSE)) return 1;
      OedFileSaveAs(command == IDM_SAVEAS);
      return 1;
    case IDM_MAKERUNTIME:
    case IDM_MAKEEXE:
      if (OedPostAfterUserMode(hwnd, command, lParam, FALSE)) return 1;
      OedMakeRunOnly(command == IDM_MAKEEXE);
      return 1;
    case IDM_USERMODE: OedUserModeCommand(); return 1;
    case IDM_COMMENT: OedCommentItems(TRUE); return 1;
    case IDM_COMPILE: OedCompileCommand(); return 1;
    case IDM_UNCOMMENT: OedCommentItems(FALSE); return 1;
    case 509: {
      // Insert Line: after the first selected item, or after the line being edited.
      HITEM item = OedEditedItem() ? OedEditedItem() : OutlNextSelected(OutlDocRoot());
      // The item is picked before the commit, while the edit still tells which line it is on. If
      // the commit fails nothing is inserted.
      if (!EdcCommitPendingEdit(FALSE)) return 1;
      // The commit can change the outline, so the item is looked at again; one whose type now
      // reads 0 is not used as the place to insert after.
      if (item && OutlItemType(item) == 0) item = 0;
      OedInsertLineAnyMode(item);
      return 1;
    }
    case IDM_REFRESH:
      if (EdcCommitPendingEdit(FALSE)) IncRefreshAll();
      return 1;
    case IDM_MERGE:
      if (!EdcCommitPendingEdit(FALSE)) return 1;
      if (MsgBoxId(frame, IDS_MERGEQUERY, MB_OKCANCEL | MB_ICONEXCLAMATION) == IDOK) IncMerge();
      return 1;
    case IDM_ITEMINFO:
    case IDM_EDITITEM:
      // Works on the first selected item only, and does nothing when none is selected.
      if (HITEM first = OutlNextSelected(OutlDocRoot()))
        command == IDM_ITEMINFO ? IncShowItemInfo(first) : IncEditItem(first);
      return 1;
    case IDM_PRINTOUTLINE: OedPrintOutline(frame); return 1;
    case IDM_PRINTSETUP: OedPrinterSetup(frame); return 1;
    case IDM_CUT:
    case IDM_COPY:
    case IDM_CLEAR:
    case IDM_PASTE:
    case IDM_UNDO:
      // User mode is tested again here because the gray states are only as fresh as the last
      // opening of the menu. The beep for a command that cannot be done comes from the called
      // functions.
      if (WobIsUserMode()) return 1;
      if (command == IDM_CUT || command == IDM_COPY) EdcCutCopy(frame, command == IDM_CUT);
      else if (command == IDM_CLEAR) EdcClear(frame);
      else if (command == IDM_PASTE) EdcPaste(frame);
      else EdcUndo(frame);
      return 1;
    case IDM_PASTEFROM:
    case IDM_PASTESPECIAL:
    case IDM_INSERTOBJECT:
    case IDM_PASTELINK: {
      if (WobIsUserMode()) return 1;
      // EdcPasteLink returns nothing and beeps by itself, so the comma expression gives TRUE to
      // keep a second beep from sounding below.
      BOOL done = command == IDM_PASTEFROM      ? OlePasteFrom(0, frame)
                  : command == IDM_PASTESPECIAL ? OlePasteSpecial(0, frame)
                  : command == IDM_INSERTOBJECT ? OleInsertObject(0, frame, nullptr)
                                                : (EdcPasteLink(frame), TRUE);
      if (!done) MessageBeep(0);
      return 1;
    }
    case IDM_LINKS:
      if (!WobIsUserMode() && !MRVNLINKPROPERTIES(frame, OedObjectClient())) MessageBeep(0);
      return 1;
    case IDM_MOVELEFT:
    case IDM_MOVERIGHT:
    case IDM_MOVEDOWN:
    case IDM_MOVEUP:
      if (WobIsUserMode()) return 1;
      if (!OedMoveItem(command)) MessageBeep(0);
      return 1;
    case IDM_BRINGFRONT:
    case IDM_SENDBACK:
      // What is typed in a line goes in before its item may be moved.
      if (WobIsUserMode() || !EdcCommitPendingEdit(FALSE)) return 1;
      if (!EdcMoveSelectionFrontBack(DocGetCurrent(), command == IDM_SENDBACK)) MessageBeep(0);
      return 1;
    case IDM_EXPANDONE: OedExpandCollapse(1); return 1;
    // These ten ids match the ten verb entries that UpdateObjectVerbEntry allows for. The base id
    // is passed along so that the verb's number can be worked out from the command.
    case IDM_FIRSTVERB + 0: case IDM_FIRSTVERB + 1: case IDM_FIRSTVERB + 2: case IDM_FIRSTVERB + 3:
    case IDM_FIRSTVERB + 4: case IDM_FIRSTVERB + 5: case IDM_FIRSTVERB + 6: case IDM_FIRSTVERB + 7:
    case IDM_FIRSTVERB + 8: case IDM_FIRSTVERB + 9:
      if (!WobIsUserMode()) OleDoCurObjectVerb(0, command, IDM_FIRSTVERB);
      return 1;
    case IDM_COLLAPSE: OedExpandCollapse(0); return 1;
    case IDM_EXPANDALL: OedExpandCollapse(2); return 1;
    case IDM_COLLAPSEOUTLINE: CollapseOutline(); return 1;
    case 681: RepaintScreen(); return 1;
    case 750:
    case 751: EdcOptionDisabled(); return 1;
    case IDM_EXIT:
      if (OedPostAfterUserMode(hwnd, command, lParam, FALSE)) return 1;
      // Exit goes the way of a closed frame window, so both endings run through the same WM_CLOSE
      // handling.
      if (frame) SendMessage(frame, WM_CLOSE, 0, 0);
      return 1;
    case IDM_HELPINDEX: OedHelp(); return 1;
    case IDM_HELPFUNCTIONS:
      WinHelp(frame, HelpFile(file, sizeof file), HELP_CONTEXT, 13061);
      return 1;
    case IDM_HELPMESSAGES:
      WinHelp(frame, HelpFile(file, sizeof file), HELP_CONTEXT, 13062);
      RepaintScreen();
      return 1;
    case IDM_TILEHORZ:
      if (client) SendMessage(client, WM_MDITILE, MDITILE_HORIZONTAL, 0);
      return 1;
    case IDM_TILEVERT:
      if (client) SendMessage(client, WM_MDITILE, MDITILE_VERTICAL, 0);
      return 1;
    case IDM_CASCADE:
      if (client) SendMessage(client, WM_MDICASCADE, 0, 0);
      return 1;
    case IDM_ARRANGEICONS:
      if (client) SendMessage(client, WM_MDIICONARRANGE, 0, 0);
      return 1;
    case IDM_CLOSEALL:
      if (EdcCommitPendingEdit(TRUE)) OedCloseOtherViews(OedMainView());
      return 1;
    case IDM_NEWVIEW: OedNewViewCommand(hwnd ? hwnd : frame); return 1;
    case IDM_CLASS_CREATEFROM: OedMakeClassCommand(frame); return 1;
    case IDM_CLASS_NEW: OedNewClassCommand(frame); return 1;
    case IDM_CLASS_EDIT: OedEditClassCommand(frame); return 1;
    case 527: DbgBreak(frame); return 1;
    case IDM_ANIMATE: OedSetAnimateMode(TRUE, FALSE, FALSE); return 1;
    case IDM_SLOWANIMATE: OedSetAnimateMode(TRUE, TRUE, FALSE); return 1;
    case IDM_NOANIMATE: OedSetAnimateMode(FALSE, FALSE, FALSE); return 1;
    case IDM_BREAKCLEAR: DbgBreakClear(); return 1;
    case IDM_BREAKCLEARALL: DbgBreakClearAll(); return 1;
    case IDM_BREAKFINDNEXT: DbgBreakFindNext(); return 1;
    case IDM_BREAKSET: DbgBreakSet(); return 1;
    case IDM_IMMEDIATE: DbgImmediate(frame); return 1;
    case IDM_STATISTICS: OedStatisticsCommand(frame); return 1;
    case IDM_FIND:
    case IDM_CHANGE:
    case IDM_REPEATFIND: return OedFindCommand(hwnd, command);
    case IDM_OPTIONSBOX:
      if (WobIsUserMode()) MessageBeep(0);
      else OedOpenOptionsBox();
      return 1;
    case IDM_TOOLPALETTE:
      if (WobIsUserMode()) MessageBeep(0);
      else OedOpenToolsBox();
      return 1;
    case IDM_TABORDER:
      // The command works as a switch: an open box is closed, even in user mode, and only opening
      // one is refused there.
      if (HWND box = OedTabOrderBox()) SendMessage(box, WM_CLOSE, 0, 0);
      else if (WobIsUserMode() || !OedOpenTabOrderBox()) MessageBeep(0);
      return 1;
    case IDM_LIBBROWSER:
      if (WobIsUserMode()) MessageBeep(0);
      else IncOpenLibraryBrowser();
      return 1;
    case IDM_DBBROWSER:
      if (WobIsUserMode()) MessageBeep(0);
      else DbbOpenBrowser();
      return 1;
    case IDM_SHOWWINDOW:
    case IDM_HIDEWINDOW:
      if (WobIsUserMode()) {
        MessageBeep(0);
        return 1;
      }
      if (EdcCommitPendingEdit(TRUE)) OedHideShowCommand(hwnd ? hwnd : frame, command == IDM_HIDEWINDOW);
      return 1;
    case IDM_NEW_FORM: case IDM_NEW_TABLE: case IDM_NEW_DIALOG: case IDM_NEW_MDI: case IDM_NEW_LUMORA: {
      if (WobIsUserMode()) return 1;
      // Indexed by the distance from IDM_NEW_FORM. The 0 fills the place of IDM_NEW_FORM + 1, so
      // the table window type belongs to IDM_NEW_FORM + 2. Renumbered command ids need the table
      // changed with them.
      constexpr WORD kTypes[] = {ITYP_FormWindow, 0, ITYP_TableWindow, ITYP_DialogBox, ITYP_MDIWindow,
                                 ITYP_LumoraTableWindow};
      if (EdcCommitPendingEdit(TRUE) && !OedNewTopWindow(kTypes[command - IDM_NEW_FORM])) MessageBeep(0);
      return 1;
    }
    case IDM_TEMPPOS:
      if (WobIsUserMode()) return 1;
      g_tempPositioning = !g_tempPositioning;
      // The mark is set at once, for a menu that is already built; OedInitFrameMenu sets it again
      // at each opening.
      if (frame) Check(GetMenu(frame), IDM_TEMPPOS, g_tempPositioning);
      return 1;
    case IDM_PRESERVETOOL:
      // Only the state changes here. The check mark follows when the menu is next opened.
      FedSetStateFlags(FDS_KEEPTOOL, !FedTestStateFlags(FDS_KEEPTOOL));
      return 1;
    case IDM_GRID:
    case IDM_SHOWGRID:
      if (WobIsUserMode()) return 1;
      // The key and the form flag must be chosen as a pair: snapping for Grid, the visible grid
      // for Show Grid.
      ToggleGridFlag(command == IDM_GRID ? IDS_KEY_GRID : IDS_KEY_GRIDSHOW,
                     command == IDM_GRID ? (WORD)WFF_SNAP : (WORD)WFF_GRID);
      return 1;
    case IDM_ALIGNGRID:
    case 910: case 911: case 912: case 913: case 914: case 915: case 916: case 917:
    case 919: case 920: case 921:
      if (!WobIsUserMode()) Arrange(frame, command);
      return 1;
    case IDM_STATUSBAR: ToggleBar(frame, IDS_KEY_STATUSBAR, 2); return 1;
    case IDM_TOOLBAR: ToggleBar(frame, IDS_KEY_TOOLBAR, 3); return 1;
    case IDM_AUTOTILEVERT:
      OedSetAutoTileMode(OED_AUTOTILE_VERT);
      // Setting the mode does not move the windows that are open now, so they are tiled once here
      // in the same direction.
      if (client) SendMessage(client, WM_MDITILE, MDITILE_VERTICAL, 0);
      return 1;
    case IDM_AUTOTILEHORZ:
      OedSetAutoTileMode(OED_AUTOTILE_HORZ);
      if (client) SendMessage(client, WM_MDITILE, MDITILE_HORIZONTAL, 0);
      return 1;
    case IDM_NOAUTOTILE: OedSetAutoTileMode(OED_AUTOTILE_NONE); return 1;
    // A query and not a user command: lParam points to a WORD of the sender, which receives 0 when
    // nothing is selected.
    case OED_QUERY_SELECTED_TYPE:
      if (lParam) {
        HITEM first = OutlNextSelected(OutlDocRoot());
        *(WORD*)lParam = first ? OutlItemType(first) : 0;
      }
      return 1;
    case OED_QUERY_SELECTED_VALUE:
      if (lParam) {
        HITEM first = OutlNextSelected(OutlDocRoot());
        char* buffer = (char*)lParam;
        // Emptied first, so that without a selection the sender reads an empty string. The buffer
        // must have room for OED_QUERY_TEXT_BYTES.
        buffer[0] = 0;
        if (first) AttrCopyValueText(first, ATTR_OWN, buffer, OED_QUERY_TEXT_BYTES);
      }
      return 1;
  }
  if (IsDrawCommand(command)) {
    // The tool of that number, with its window kind; none while the tab order is being set.
    if (WobIsUserMode() || FedTestStateFlags(FDS_TABORDER)) return 1;
    // The old tool is read before FedSelectTool replaces it, because OedCheckDrawTool needs it to
    // take the old mark off. Command 205 gives tool 5 and command 473 gives tool 273.
    WORD old = FedCurrentTool(), tool = (WORD)(command - 200);
    FedSelectTool(tool, ItypWindowKind(tool), TRUE);
    OedCheckDrawTool(old, tool, kObjToolPointer);
    return 1;
  }
  // A failed commit answers 1, so the caller takes the command as dealt with and the typed line
  // keeps its place.
  if (command >= kFirstMdiChild) return EdcCommitPendingEdit(TRUE) ? 0 : 1;
  return 0;
}

// Several entries are set more than once, and the last call decides. The order therefore matters:
// wide groups come first, narrower conditions after them, and the Tab Order group near the end
// overrules what was enabled before.
void OedInitFrameMenu(HWND, HMENU menu) {
  if (!menu) return;
  // D holds while there is a debug dialog, U in user mode, and X in either. X is the common reason
  // to gray whatever would change the outline or its windows.
  BOOL D = DbgDebugDialog() != 0, U = WobIsUserMode(), X = D || U;
  // S holds while the debugger is stopped, T while the Tab Order box is open, B when a database
  // source is named, L in the library editor. In the library editor alone, for example, Open and
  // Save As are grayed but New and Save are not.
  BOOL S = DbgIsStopped(), T = OedTabOrderBox() != 0, B = EdcDatabaseSource()[0] != 0, L = EdcIsLibraryEditor();
  int tile = OedAutoTileMode();
  Check(menu, IDM_AUTOTILEVERT, tile == OED_AUTOTILE_VERT);
  Check(menu, IDM_AUTOTILEHORZ, tile == OED_AUTOTILE_HORZ);
  Check(menu, IDM_NOAUTOTILE, tile == OED_AUTOTILE_NONE);
  Gray(menu, IDM_FIND, FALSE);
  Gray(menu, IDM_REPEATFIND, U || !EdcHasSearchText());
  Gray(menu, IDM_NEW, S || B);
  Gray(menu, IDM_OPEN, S || L || B);
  Gray(menu, IDM_SAVEAS, S || L || B);
  for (UINT id : {IDM_SAVE, IDM_MAKERUNTIME, IDM_MAKEEXE, IDM_EXIT}) Gray(menu, id, S);
  // No item is looked up in user mode. The 0 then makes included FALSE and ft 0, which grays both
  // Edit Item and Item Info without a test of their own.
  HITEM first = U ? 0 : OutlNextSelected(OutlDocRoot());
  BOOL included = first && OutlIsIncludedItem(first);
  WORD ft = first ? OutlItemType(first) : 0;
  Gray(menu, IDM_EDITITEM, !(included || ft == ITYP_DBInclude || ft == ITYP_IncludeFile || ft == ITYP_SelectInclude));
  Gray(menu, IDM_ITEMINFO, !included);
  HITEM libs = U ? 0 : OutlFindPath(0, {ITYP_Application, ITYP_Libraries, -1});
  BOOL hasLibs = FALSE;
  // Goes along the siblings of the item found; a single include item among them enables Refresh
  // and Merge. Without a found item the loop does not run and both stay gray.
  for (HITEM c = libs; c; c = OutlGetNextSibling(c)) {
    WORD t = OutlItemType(c);
    if (t == ITYP_DBInclude || t == ITYP_IncludeFile || t == ITYP_SelectInclude) hasLibs = TRUE;
  }
  Gray(menu, IDM_REFRESH, !hasLibs);
  Gray(menu, IDM_MERGE, !hasLibs);
  for (UINT id : {IDM_GRID, IDM_SHOWGRID, IDM_MOVELEFT, IDM_MOVERIGHT,
                  IDM_MOVEDOWN, IDM_MOVEUP, IDM_OPTIONSBOX, IDM_TOOLPALETTE, IDM_LIBBROWSER,
                  IDM_DBBROWSER, IDM_TEMPPOS, IDM_CHANGE, IDM_SHOWWINDOW, IDM_HIDEWINDOW,
                  IDM_COMPILE})
    Gray(menu, id, X);
  // Both start as FALSE and are asked for only outside user mode and debugging, so Bring to Front
  // and Send to Back are gray there without a query.
  BOOL front = FALSE, back = FALSE;
  if (!X) EdcCanMoveSelection(DocGetCurrent(), &front, &back);
  BOOL anyOpen = FALSE, anyDefined = FALSE;
  if (!X) FedCountOpenChildWindows(&anyOpen, &anyDefined);
  // Narrows what the group above set: Show Window also needs a defined child window, Hide Window
  // an open one.
  Gray(menu, IDM_SHOWWINDOW, X || !anyDefined);
  Gray(menu, IDM_HIDEWINDOW, X || !anyOpen);
  Check(menu, IDM_TEMPPOS, g_tempPositioning);
  Check(menu, IDM_PRESERVETOOL, FedTestStateFlags(FDS_KEEPTOOL));
  Gray(menu, IDM_BRINGFRONT, !front);
  Gray(menu, IDM_SENDBACK, !back);
  Gray(menu, IDM_ALIGNGRID, X || !FedCanArrangeCommand(IDM_ALIGNGRID));
  Gray(menu, IDM_INSERTLINE, X || !OedCanInsertLine(first));
  Gray(menu, IDM_COMMENT, X || !OedCanCommentItems(TRUE));
  Gray(menu, IDM_UNCOMMENT, X || !OedCanCommentItems(FALSE));
  Check(menu, IDM_GRID, PrfGetInt(IDS_KEY_GRID) != 0);
  Check(menu, IDM_SHOWGRID, PrfGetInt(IDS_KEY_GRIDSHOW) != 0);
  Gray(menu, IDM_USERMODE, D && S);
  Check(menu, IDM_USERMODE, U);
  Check(menu, IDM_COMPILE, OedIsCompiled());
  for (UINT id : {IDM_BREAKSET, IDM_BREAKCLEAR, IDM_BREAKCLEARALL, IDM_BREAKFINDNEXT, IDM_IMMEDIATE,
                  IDM_COLLAPSEOUTLINE, IDM_COLLAPSE, IDM_EXPANDALL, IDM_EXPANDONE})
    Gray(menu, id, T);
  Gray(menu, IDM_IMMEDIATE, !U);
  Gray(menu, IDM_CLOSEALL, OedCountViews() <= 1);
  // The arranging commands are there to use only when there is something to arrange: views to
  // cascade or tile, minimised ones to line up.
  BOOL anyView = FALSE, iconic = FALSE;
  for (HWND h = OedMdiClient() ? GetWindow(OedMdiClient(), GW_CHILD) : 0; h; h = GetWindow(h, GW_HWNDNEXT)) {
    anyView = TRUE;
    iconic = iconic || IsIconic(h);
  }
  for (UINT id : {IDM_CASCADE, IDM_TILEHORZ, IDM_TILEVERT}) Gray(menu, id, !anyView);
  Gray(menu, IDM_ARRANGEICONS, !iconic);
  Gray(menu, IDM_CLASS_NEW, U);
  Gray(menu, IDM_CLASS_CREATEFROM, U || !CldCanMakeClass());
  Gray(menu, IDM_CLASS_EDIT, U || !CldCanEditClass());
  // An open box keeps the entry enabled whatever else holds, since the same command is what closes
  // it.
  Gray(menu, IDM_TABORDER, (U || !OedSelectedTopWindow()) && !T);
  Check(menu, IDM_TABORDER, T);
  Check(menu, IDM_STATUSBAR, PrfGetInt(IDS_KEY_STATUSBAR) != 0);
  Check(menu, IDM_TOOLBAR, PrfGetInt(IDS_KEY_TOOLBAR) != 0);
  // Must run before the Tab Order group below, because it enables Undo, Cut, Copy, Paste and Clear
  // by its own conditions and would undo their graying.
  EdcUpdateEditMenu(OedFrameWindow(), menu);
  OedCheckToolMenu(menu);
  for (UINT id = 200; id <= 225; id++)
    if (IsDrawCommand(id)) Gray(menu, id, X);
  // Set by itself, as its id lies outside the range of the loop above.
  Gray(menu, 473, X);
  // While the Tab Order box is open the outline and the windows hold still.
  if (T)
    for (UINT id : {IDM_USERMODE, IDM_COMPILE, IDM_FIND, IDM_REPEATFIND, IDM_CHANGE, IDM_UNDO, IDM_CUT,
                    IDM_COPY, IDM_PASTE, IDM_CLEAR, IDM_BRINGFRONT, IDM_SENDBACK, IDM_INSERTLINE, IDM_COMMENT,
                    IDM_UNCOMMENT, IDM_MOVELEFT, IDM_MOVERIGHT, IDM_MOVEUP, IDM_MOVEDOWN, IDM_OPTIONSBOX,
                    IDM_LIBBROWSER, IDM_TOOLPALETTE, IDM_TEMPPOS})
      Gray(menu, id, TRUE);
  // The Align, Even Spacing and Equal Sizing popups, the last three of Arrange, are grayed as a
  // whole when the selection cannot be aligned.
  BOOL canAlign = !X && FedCanArrangeCommand(IDM_ALIGNLEFT);
  // Counts back from the end: with 12 entries it looks at 9, 10 and 11. The popups have no command
  // id, so they are set by position, and the GetSubMenu test leaves plain commands alone when the
  // popups were not added.
  if (HMENU arrange = ArrangePopup(menu); arrange && GetMenuItemCount(arrange) >= 3)
    for (int i = GetMenuItemCount(arrange) - 3; i < GetMenuItemCount(arrange); i++)
      if (GetSubMenu(arrange, i)) EnableMenuItem(arrange, i, MF_BYPOSITION | (canAlign && !T ? MF_ENABLED : MF_GRAYED));
}
