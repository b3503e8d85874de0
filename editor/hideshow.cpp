// Tools > Show Window and Hide Window (dialog 24): the application's top-level windows (an MDI
// window's own windows indented under it), a name field that selects as it is typed, and the
// chosen window's description. Showing or hiding is kept in the window item's Visible at Design
// time?, so that it lasts; an included window, which cannot change, is made or destroyed
// instead.
#include <string>

#include "editor/designwin.h"
#include "editor/edc.h"
#include "editor/itemlist.h"
#include "editor/oed.h"
#include "editor/view.h"
#include "fed/designops.h"
#include "fed/wob.h"
#include "fed/wspec.h"
#include "outline/attr.h"
#include "outline/doc.h"
#include "outline/itype.h"
#include "outline/select.h"
#include "outline/tree.h"
#include "platform/win/controls/controls.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/kernel/resource.h"
#include "platform/win/user/user.h"
#include "resources/fdxids.h"

namespace {

enum : int {
  kWindowList = 2301, kNameEdit = 2302, kDescription = 2303,
  kRefreshDescription = WM_USER + 100,   // 1124
  kHelpMessage = 0x83FF, kHelpContext = 24,
};

// DialogBox passes the dialog procedure no value of the caller's, so the mode travels here:
// WM_INITDIALOG reads it for the caption and the list, and OK passes its negation as the show
// argument.
BOOL g_hide;      // the mode the command chose before the dialog opens
BOOL g_filling;   // the dialog writes the name field itself: its EN_CHANGE is not the user's

// A client pane stands for its parent here, so that the owner test and the raising of a window
// deal with the outer window. Null stays null.
HWND Outer(HWND hwnd) { return hwnd && WobIsClientPane(hwnd) ? GetParent(hwnd) : hwnd; }
HWND OwnWindow(HITEM item) { return FedOwnDesignWindow(DocGetCurrent(), item); }

// The item handle is the entry's item data, put there by OedHideShowFillList. A negative index,
// which is what LB_GETCURSEL gives with nothing selected, yields 0.
HITEM EntryItem(HWND list, LRESULT index) {
  return index < 0 ? 0 : (HITEM)SendMessage(list, LB_GETITEMDATA, (WPARAM)index, 0);
}
HITEM CurrentItem(HWND dlg) {
  HWND list = GetDlgItem(dlg, kWindowList);
  return EntryItem(list, SendMessage(list, LB_GETCURSEL, 0, 0));
}

// The text stays empty when nothing is selected or the item has no description, so the previous
// window's description is cleared rather than left standing.
void ShowDescription(HWND dlg) {
  std::string text;
  if (HITEM item = CurrentItem(dlg))
    if (HITEM d = OutlFindChild(item, ITYP_Description, FALSE)) {
      WORD len = 0;
      if (const char* v = AttrGetItemValueText(d, ITYP_OWN_VALUE, FALSE, &len)) text.assign(v, len);
    }
  SetDlgItemText(dlg, kDescription, text.c_str());
}

// After the current entry changed: OK, the description and (when the list chose) the name.
void SelectionChanged(HWND dlg, BOOL copyName) {
  HWND list = GetDlgItem(dlg, kWindowList);
  LRESULT sel = SendMessage(list, LB_GETCURSEL, 0, 0);
  EnableWindow(GetDlgItem(dlg, IDOK), sel >= 0);
  SendMessage(dlg, kRefreshDescription, 0, 0);
  if (!copyName) return;
  std::string name;
  if (sel >= 0) {
    LRESULT len = SendMessage(list, LB_GETTEXTLEN, (WPARAM)sel, 0);
    // LB_GETTEXTLEN does not count the terminating zero but LB_GETTEXT writes it: for "abc" the
    // length is 3 and 4 bytes arrive, the last on the string's own terminator.
    name.assign(len > 0 ? (size_t)len : 0, '\0');
    if (len > 0) SendMessage(list, LB_GETTEXT, (WPARAM)sel, (LPARAM)&name[0]);
  }
  // Setting the edit field's text sends EN_CHANGE before SetDlgItemText returns, so the flag need
  // only be up around this one call. Without it the list would be searched again for the name just
  // copied from it.
  g_filling = TRUE;
  SetDlgItemText(dlg, kNameEdit, name.c_str());
  g_filling = FALSE;
}

}  // namespace

BOOL OedIsHideShowItem(HITEM item) {
  WORD t = item ? OutlItemType(item) : 0;
  return ItypIsTopLevelKind(t) || t == ITYP_MDIWindow;
}

void OedHideShowFillList(HITEM parent, HWND list, BOOL hide) {
  for (HITEM c = parent ? OutlGetFirstChild(parent) : 0; c; c = OutlGetNextSibling(c)) {
    // Hiding offers only windows that now have a design window. Skipping an MDI window here skips
    // its contents too, since the recursion below is not reached.
    if (!OedIsHideShowItem(c) || (hide && !OwnWindow(c))) continue;
    char name[256] = "";
    AttrCopyValueText(c, ITYP_OWN_VALUE, name, sizeof name);
    LRESULT at = SendMessage(list, LB_ADDSTRING, 0, (LPARAM)name);
    if (at < 0) return;
    // The handle goes to the index LB_ADDSTRING returned; the drawing, the search and the OK
    // button all get the item back from there.
    SendMessage(list, LB_SETITEMDATA, (WPARAM)at, (LPARAM)c);
    // The windows inside an MDI window hang under its contents item, not directly under it. When
    // there is no such item the call gets 0 and its loop ends at once.
    if (OutlItemType(c) == ITYP_MDIWindow) OedHideShowFillList(OutlFindChild(c, ITYP_MDIContents, FALSE), list, hide);
  }
}

// The first selected outline item that leads to a listed window wins. FALSE means that none did,
// and the list's selection is left as it was.
BOOL OedHideShowSelectCurrent(HWND list, BOOL hide) {
  int n = (int)SendMessage(list, LB_GETCOUNT, 0, 0);
  for (HITEM s = OutlNextSelected(OutlDocRoot()); s; s = OutlNextSelected(s)) {
    HITEM owner = 0;
    // An item with a design window is replaced by that window's owner; the climb through the
    // parents then ends at a top-level or MDI window, or at 0.
    HITEM item = FedFindItemWindow(DocGetCurrent(), &owner, s) ? owner : s;
    while (item && !OedIsHideShowItem(item)) item = OutlGetParent(item);
    if (!item || (hide && !OwnWindow(item))) continue;
    // Entries are compared by item handle and not by name, so two windows with the same name are
    // told apart.
    for (int i = 0; i < n; i++)
      if (EntryItem(list, i) == item) {
        SendMessage(list, LB_SETCURSEL, (WPARAM)i, 0);
        return TRUE;
      }
  }
  return FALSE;
}

// The result is that of applying the attribute to the design, not of storing it; the value is one
// byte, 1 or 0, followed by a zero byte.
BOOL OedSetDesignVisible(HITEM item, BOOL visible) {
  BYTE value[2] = {(BYTE)(visible ? 1 : 0), 0};
  AttrSetIfChanged(item, ITYP_DesignVisible, ATAG_LIST, value, 2, 0);
  return FedApplyAttributeCur(item, ITYP_DesignVisible);
}

BOOL OedSetWindowVisible(BOOL show, HITEM item, HWND dlg) {
  HOUTLINE outline = DocGetCurrent();
  // Windows destroys owned windows together with their owner, so the outer window is needed here
  // to compare with the dialog's owner before anything is hidden.
  HWND own = Outer(OwnWindow(item));
  // A window about to go must not take the dialog with it.
  if (!show && own && dlg && GetWindow(dlg, GW_OWNER) == own)
    SetWindowWord(dlg, GWW_HWNDPARENT, (WORD)OedFrameWindow());
  HITEM parent = OutlGetParent(item);
  // The search starts at the parent, so an MDI window is not taken for its own container and the
  // recursion below moves outwards.
  HITEM mdi = parent ? OutlFindMdiAncestor(parent) : 0;
  if (show && mdi && !OwnWindow(mdi)) {
    // A window inside an MDI window shows in it: the MDI window comes first.
    if (!OedSetWindowVisible(TRUE, mdi, dlg) || !OwnWindow(mdi)) return FALSE;
  }
  // An included item's attribute cannot be changed, so its design window itself is opened or
  // closed; after closing, the handle kept in the item is cleared so that it does not name a
  // destroyed window.
  if (OutlIsIncludedItem(item)) {
    if (show) return FedOpenDesignWindow(outline, item) != 0;
    FedCloseDesignWindow(outline, item);
    OutlSetItemHwnd(item, 0);
    return TRUE;
  }
  return OedSetDesignVisible(item, show);
}

BOOL OedHideShowApply(HWND dlg, HWND list, BOOL show) {
  HITEM item = EntryItem(list, SendMessage(list, LB_GETCURSEL, 0, 0));
  if (!item) return FALSE;
  HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
  BOOL ok = OedSetWindowVisible(show, item, dlg);
  // The window is looked up again after showing, because it may have been made only now; with none
  // there is nothing to raise.
  if (ok && show)
    if (HWND hwnd = OwnWindow(item)) WobBringToTop(Outer(hwnd));
  SetCursor(old);
  return ok;
}

BOOL OEDDLGFNHIDESHOW(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: {
      char caption[80] = "";
      LoadString(KrnProgramInstance(), g_hide ? IDS_HIDEWINDOWCAPTION : IDS_SHOWWINDOWCAPTION, caption, sizeof caption);
      SetWindowText(dlg, caption);
      HWND list = GetDlgItem(dlg, kWindowList);
      OedHideShowFillList(OutlGetFirstChild(OutlDocRoot()), list, g_hide);
      OedHideShowSelectCurrent(list, g_hide);
      SelectionChanged(dlg, TRUE);
      return TRUE;
    }
    case WM_MEASUREITEM:
      return OedDrawItemListEntry(dlg, WM_MEASUREITEM, lParam, 0, 0, 0);
    case WM_DRAWITEM: {
      const DRAWITEMSTRUCT* dis = (const DRAWITEMSTRUCT*)lParam;
      // An item number of -1 comes when an empty list box gets the focus: there is no entry whose
      // data could be read.
      if (wParam != kWindowList || dis->itemID == (UINT)-1) return TRUE;
      HITEM item = (HITEM)dis->itemData;
      OedDrawItemListEntry(dis->hwndItem, WM_DRAWITEM, lParam, item, OutlIsMdiChildItem(item) ? 1 : 0, 0);
      return TRUE;
    }
    case kRefreshDescription:
      ShowDescription(dlg);
      return TRUE;
    case kHelpMessage:
      if (lParam) ((BOOL(*)(UINT, DWORD))lParam)(HELP_CONTEXT, kHelpContext);
      return TRUE;
    case WM_COMMAND: {
      // Messages are packed the 16-bit way: wParam is the control's number alone and the
      // notification code is in the high word of lParam.
      WORD code = HIWORD((DWORD)lParam);
      HWND list = GetDlgItem(dlg, kWindowList);
      if (wParam == kWindowList && code == LBN_SELCHANGE) {
        SelectionChanged(dlg, TRUE);
        return TRUE;
      }
      if (wParam == kWindowList && code == LBN_DBLCLK) {
        // Posted rather than sent, so that the list box finishes handling the double click before
        // the dialog closes.
        PostMessage(dlg, WM_COMMAND, IDOK, 0);
        return TRUE;
      }
      if (wParam == kNameEdit && code == EN_CHANGE) {
        // FALSE keeps the list's name out of the field while the user types; copying it back would
        // replace the half-typed text.
        if (!g_filling && OedSelectListByText(GetDlgItem(dlg, kNameEdit), list)) SelectionChanged(dlg, FALSE);
        return TRUE;
      }
      if (wParam == IDOK) {
        // A double click posts IDOK without going through the button, so the button's disabled
        // state does not replace this test.
        if (SendMessage(list, LB_GETCURSEL, 0, 0) < 0) return TRUE;
        OedHideShowApply(dlg, list, !g_hide);
        // GetKeyState is negative while the key is down, so this branch is the plain OK without
        // Shift.
        if (GetKeyState(VK_SHIFT) >= 0) {
          EndDialog(dlg, 1);
        } else if (g_hide) {
          // Shift keeps the dialog for the next window: the hidden one is no longer a choice.
          SendMessage(list, LB_DELETESTRING, (WPARAM)SendMessage(list, LB_GETCURSEL, 0, 0), 0);
          SendMessage(list, LB_SETCURSEL, (WPARAM)-1, 0);
          SelectionChanged(dlg, TRUE);
        }
        return TRUE;
      }
      if (wParam == IDCANCEL) {
        EndDialog(dlg, 1);
        return TRUE;
      }
      return FALSE;
    }
  }
  return FALSE;
}

void OedHideShowCommand(HWND owner, BOOL hide) {
  g_hide = hide;
  DialogBox(KrnProgramInstance(), MAKEINTRESOURCE(IDD_HIDESHOW), owner, OEDDLGFNHIDESHOW);
}
