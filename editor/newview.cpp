// Window > New Outline View: the list of the items that may root a view (indented by their
// level, sorted by text), the search edit that selects as it is typed, the item's description,
// and the prompt that offers an existing view of the chosen item instead of a new one.
#include <cstring>
#include <string>

#include "editor/edit.h"
#include "editor/find.h"
#include "editor/itemlist.h"
#include "editor/oed.h"
#include "editor/view.h"
#include "outline/attr.h"
#include "outline/itype.h"
#include "outline/select.h"
#include "outline/tree.h"
#include "platform/win/controls/controls.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/gdi/gdi.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/kernel/resource.h"
#include "platform/win/user/user.h"

namespace {

// The 52xx ids belong to dialog 52, the list of roots, and the 53xx ids to dialog 53, the prompt.
enum : int {
  kSearchEdit = 5205, kRootList = 5203, kDescription = 5206,
  kPromptText = 5301, kViewList = 5302, kActivate = 5303,
};
BOOL g_copying;               // a selection copies its text into the search edit
// Hands the prompt its item: Prompt sets it just before the dialog starts and WM_INITDIALOG reads
// it, since DialogBox passes no parameter along.
HITEM g_promptRoot;

// The item travels as the entry's data, which is how a selection is turned back into an item. It
// must go to the index LB_ADDSTRING returns, because a sorted list may place the text anywhere; a
// negative index means nothing was added.
void Add(HWND list, HITEM item) {
  char text[160];
  OedViewRootText(item, -1, text, sizeof text, TRUE);
  LRESULT at = SendMessage(list, LB_ADDSTRING, 0, (LPARAM)text);
  if (at >= 0) SendMessage(list, LB_SETITEMDATA, (WPARAM)at, (LPARAM)item);
}

// Children of other types in the section are passed over, and a window without the section adds
// nothing.
void AddWindowFunctions(HWND list, HITEM window) {
  HITEM fns = OutlFindChild(window, ITYP_WindowFunctions, FALSE);
  for (HITEM f = fns ? OutlGetFirstChild(fns) : 0; f; f = OutlGetNextSibling(f))
    if (OutlItemType(f) == ITYP_IntFunName) Add(list, f);
}

BOOL IsWindowRootType(WORD t) {
  return t == ITYP_FormWindow || t == ITYP_TableWindow || t == ITYP_MDIWindow || t == ITYP_DialogBox ||
         t == ITYP_LumoraTableWindow;
}

// LB_GETTEXT also writes a terminating null, so the buffer is one longer than the text and is cut
// back afterwards. An index outside the list gives an empty string.
std::string ListText(HWND list, int index) {
  LRESULT len = SendMessage(list, LB_GETTEXTLEN, (WPARAM)index, 0);
  if (len < 0) return "";
  std::string s((size_t)len + 1, '\0');
  SendMessage(list, LB_GETTEXT, (WPARAM)index, (LPARAM)&s[0]);
  s.resize((size_t)len);
  return s;
}

// With no selection, or an item without a description, the empty text clears what the previous
// entry left.
void ShowDescription(HWND dlg) {
  HWND list = GetDlgItem(dlg, kRootList);
  LRESULT sel = SendMessage(list, LB_GETCURSEL, 0, 0);
  std::string text;
  if (sel >= 0) {
    HITEM item = (HITEM)SendMessage(list, LB_GETITEMDATA, (WPARAM)sel, 0);
    if (HITEM d = OutlFindChild(item, ITYP_Description, FALSE)) {
      WORD len = 0;
      const char* v = AttrGetItemValueText(d, ITYP_OWN_VALUE, FALSE, &len);
      if (v) text.assign(v, len);
    }
  }
  SetDlgItemText(dlg, kDescription, text.c_str());
}

// LB_SETCURSEL sends the dialog no LBN_SELCHANGE, so the description is refreshed here. An index
// of -1 clears the selection and copies no text.
void Select(HWND dlg, int index, BOOL copyText) {
  HWND list = GetDlgItem(dlg, kRootList);
  SendMessage(list, LB_SETCURSEL, (WPARAM)index, 0);
  if (copyText && index >= 0) {
    // SetDlgItemText raises EN_CHANGE before it returns. Without the flag that would run
    // SelectByText, which takes the first match: choosing the second of two entries with the same
    // text would jump back to the first.
    g_copying = TRUE;
    SetDlgItemText(dlg, kSearchEdit, ListText(list, index).c_str());
    g_copying = FALSE;
  }
  ShowDescription(dlg);
}

// The first entry that begins with the text, compared without case.
void SelectByText(HWND dlg) {
  // Empty text matches the first entry, as zero characters are compared; text that matches nothing
  // leaves the selection alone.
  char text[160];
  GetDlgItemText(dlg, kSearchEdit, text, sizeof text);
  HWND list = GetDlgItem(dlg, kRootList);
  int n = (int)SendMessage(list, LB_GETCOUNT, 0, 0), len = lstrlen(text);
  for (int i = 0; i < n; i++) {
    std::string entry = ListText(list, i);
    if ((int)entry.size() >= len && !strncasecmp(entry.c_str(), text, (size_t)len)) {
      // The text is not copied back, so what the user is typing stays as typed.
      if (SendMessage(list, LB_GETCURSEL, 0, 0) != i) Select(dlg, i, FALSE);
      return;
    }
  }
}

// The entry's icon and text (the list's own, indented by the root's level).
void DrawEntry(const DRAWITEMSTRUCT* dis) {
  // An item id of -1 comes for an empty list that has the focus; there is no item behind it to
  // draw.
  if (dis->itemID == (UINT)-1) return;
  OedDrawItemListEntry(dis->hwndItem, WM_DRAWITEM, (LPARAM)dis, (HITEM)dis->itemData,
                       OedRootLevel((HITEM)dis->itemData, FALSE), OED_ITEMLIST_OWNTEXT);
}

// Result: 0 goes back to the list, 1 makes a new view, 2 means the prompt was closed through its
// existing views.
int Prompt(HWND owner, HITEM root);

}  // namespace

// Items that cannot root a view also give 0. With flatten, the direct children of the global
// functions and classes sections count as level 0, while functions of a class or window keep their
// level.
int OedRootLevel(HITEM item, BOOL flatten) {
  int level = 0;
  if (!OedClassifyViewRoot(item, &level, nullptr)) return 0;
  HITEM parent = OutlGetParent(item);
  WORD pt = parent ? OutlItemType(parent) : 0;
  if (flatten && (pt == ITYP_IntFunctions || pt == ITYP_ClassDefines)) return 0;
  return level;
}

// Entries are appended without clearing the list. The short list leaves out the application and
// the section headings except Variables, but keeps each function, class and window.
void OedFillRootList(HWND list, BOOL shortList) {
  HITEM app = OutlFindChild(OutlDocRoot(), ITYP_Application, FALSE);
  if (!app) return;
  if (!shortList) Add(list, app);
  for (HITEM top = OutlGetFirstChild(app); top; top = OutlGetNextSibling(top)) {
    WORD t = OutlItemType(top);
    if (t == ITYP_Globals) {
      if (HITEM v = OutlFindChild(top, ITYP_Variables, FALSE)) Add(list, v);
      if (!shortList)
        for (WORD c : {ITYP_Constants, ITYP_ExtFunctions, ITYP_IntFunctions, ITYP_ClassDefines,
                       ITYP_NamedPopupMenuList, ITYP_Resources})
          if (HITEM h = OutlFindChild(top, c, FALSE)) Add(list, h);
      HITEM fns = OutlFindChild(top, ITYP_IntFunctions, FALSE);
      for (HITEM f = fns ? OutlGetFirstChild(fns) : 0; f; f = OutlGetNextSibling(f)) Add(list, f);
      HITEM classes = OutlFindChild(top, ITYP_ClassDefines, FALSE);
      for (HITEM c = classes ? OutlGetFirstChild(classes) : 0; c; c = OutlGetNextSibling(c)) {
        Add(list, c);
        HITEM cf = OutlFindChild(c, ITYP_ClassFunctions, FALSE);
        for (HITEM f = cf ? OutlGetFirstChild(cf) : 0; f; f = OutlGetNextSibling(f)) Add(list, f);
      }
    } else if (IsWindowRootType(t)) {
      Add(list, top);
      AddWindowFunctions(list, top);
      // Windows inside an MDI window hang under its contents section, so the walk over the
      // application's children does not reach them.
      if (t == ITYP_MDIWindow) {
        HITEM contents = OutlFindChild(top, ITYP_MDIContents, FALSE);
        for (HITEM w = contents ? OutlGetFirstChild(contents) : 0; w; w = OutlGetNextSibling(w)) {
          if (!IsWindowRootType(OutlItemType(w))) continue;
          Add(list, w);
          AddWindowFunctions(list, w);
        }
      }
    }
  }
}

// Ends with 1 once a view was made or the prompt settled on an existing one, and with 0 on cancel
// or when the pending edit cannot be committed.
BOOL OEDDLGFNNEWVIEW(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: {
      HWND list = GetDlgItem(dlg, kRootList);
      OedFillRootList(list, FALSE);
      // The text selected in an edited line names the item to look for; else the nearest root
      // above the first selected item, else the first entry.
      std::string typed;
      if (HWND edit = OedEditControl(); edit && OedEditedItem() && !OedEditingAttribute()) {
        DWORD sel = (DWORD)SendMessage(edit, EM_GETSEL, 0, 0);
        int from = LOWORD(sel), to = HIWORD(sel);
        // At least two characters must be selected, and the end must fit the buffer below. A
        // selection from 5 to 9 takes four characters starting at offset 5.
        if (to - from >= 2 && to < 200) {
          char text[200];
          GetWindowText(edit, text, sizeof text);
          if (to <= lstrlen(text)) typed.assign(text + from, (size_t)(to - from));
        }
      }
      if (!typed.empty()) {
        SetDlgItemText(dlg, kSearchEdit, typed.c_str());
        SelectByText(dlg);
        if (SendMessage(list, LB_GETCURSEL, 0, 0) < 0) Select(dlg, 0, FALSE);
      } else {
        HITEM first = OutlNextSelected(OutlDocRoot());
        HITEM near = first ? OedNearestViewRoot(first) : 0;
        int at = -1, n = (int)SendMessage(list, LB_GETCOUNT, 0, 0);
        for (int i = 0; near && i < n; i++)
          if ((HITEM)SendMessage(list, LB_GETITEMDATA, (WPARAM)i, 0) == near) at = i;
        Select(dlg, at >= 0 ? at : 0, TRUE);
      }
      // EndDialog only marks the dialog for closing, so the lines below still run.
      if (!EdcCommitPendingEdit(TRUE)) EndDialog(dlg, 0);
      // Typing replaces the text shown.
      SetFocus(GetDlgItem(dlg, kSearchEdit));
      SendDlgItemMessage(dlg, kSearchEdit, EM_SETSEL, 0, MAKELONG(0, 0x7FFF));
      // FALSE keeps the focus set above; TRUE would let the dialog manager move it to its default
      // control.
      return FALSE;
    }
    case WM_MEASUREITEM:
      // The list is measured while the dialog makes it: the dialog's font is the list's.
      return OedDrawItemListEntry(dlg, WM_MEASUREITEM, lParam, 0, 0, 0);
    case WM_DRAWITEM:
      if (wParam == kRootList) DrawEntry((const DRAWITEMSTRUCT*)lParam);
      return TRUE;
    case WM_COMMAND: {
      // Messages are packed the 16-bit way: wParam is the control's id alone and the notification
      // code is the high word of lParam.
      WORD code = HIWORD((DWORD)lParam);
      if (wParam == kSearchEdit && code == EN_CHANGE && !g_copying) {
        SelectByText(dlg);
        return TRUE;
      }
      if (wParam == kRootList && code == LBN_SELCHANGE) {
        Select(dlg, (int)SendMessage(GetDlgItem(dlg, kRootList), LB_GETCURSEL, 0, 0), TRUE);
        return TRUE;
      }
      // A double click goes on as OK; the selection is read from the list further down.
      if (wParam == kRootList && code == LBN_DBLCLK) wParam = IDOK;
      if (wParam == IDCANCEL) {
        EndDialog(dlg, 0);
        return TRUE;
      }
      if (wParam != IDOK) return FALSE;
      HWND list = GetDlgItem(dlg, kRootList);
      LRESULT sel = SendMessage(list, LB_GETCURSEL, 0, 0);
      if (sel < 0) return TRUE;
      HITEM root = (HITEM)SendMessage(list, LB_GETITEMDATA, (WPARAM)sel, 0);
      if (OedRootHasView(root, nullptr)) {
        int r = Prompt(dlg, root);
        if (r == 0) return TRUE;
        if (r == 2) {
          EndDialog(dlg, 1);
          return TRUE;
        }
      }
      // GetKeyState is negative while the key is down. Holding Shift leaves the dialog open, so
      // several views can be made in a row.
      BOOL keepOpen = GetKeyState(VK_SHIFT) < 0;
      if (!keepOpen) EndDialog(dlg, 1);
      // The number is taken before the view exists, so that its caption and its record carry the
      // same one.
      int number = OedNextViewNumber(root);
      char caption[160];
      OedViewRootText(root, number, caption, sizeof caption, FALSE);
      if (HWND view = OedCreateView(caption, root))
        if (OedView* v = OedViewRecord(view)) v->number = (short)number;
      OedAutoTile();
      return TRUE;
    }
  }
  return FALSE;
}

BOOL OEDDLGFNNEWVIEWPROMPT(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: {
      HWND list = GetDlgItem(dlg, kViewList);
      int n = EdcFillViewList(list, g_promptRoot);
      char text[200];
      // Message 5034 is for several views, 5033 otherwise. If loading fails the text is emptied,
      // since the buffer is not initialised.
      if (!LoadString(KrnProgramInstance(), n > 1 ? 5034 : 5033, text, sizeof text)) text[0] = 0;
      SetDlgItemText(dlg, kPromptText, text);
      SendMessage(list, LB_SETCURSEL, 0, 0);
      return TRUE;
    }
    case WM_COMMAND: {
      WORD code = HIWORD((DWORD)lParam);
      if (wParam == kViewList && code == LBN_DBLCLK) wParam = kActivate;
      if (wParam == kActivate) {
        HWND list = GetDlgItem(dlg, kViewList);
        LRESULT sel = SendMessage(list, LB_GETCURSEL, 0, 0);
        HWND view = sel >= 0 ? (HWND)SendMessage(list, LB_GETITEMDATA, (WPARAM)sel, 0) : 0;
        // The list holds plain window handles, so the handle is checked before use; a minimised
        // view is restored before it is activated.
        if (view && IsWindow(view)) {
          if (IsIconic(view)) OedRestoreView(view);
          OedActivateView(view);
        }
        EndDialog(dlg, 2);
        return TRUE;
      }
      if (wParam == IDOK) {
        EndDialog(dlg, 1);
        return TRUE;
      }
      if (wParam == IDCANCEL) {
        EndDialog(dlg, 0);
        return TRUE;
      }
      return FALSE;
    }
  }
  return FALSE;
}

namespace {
int Prompt(HWND owner, HITEM root) {
  g_promptRoot = root;
  return DialogBox(KrnProgramInstance(), MAKEINTRESOURCE(53), owner, OEDDLGFNNEWVIEWPROMPT);
}
}  // namespace

// The result is dropped because the dialog makes or activates the view itself.
void OedNewViewCommand(HWND owner) {
  DialogBox(KrnProgramInstance(), MAKEINTRESOURCE(52), owner, OEDDLGFNNEWVIEW);
}
