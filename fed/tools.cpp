// The designer's Tools palette: the dialog procedure, the layout from the buttons' bitmaps, the
// tool shown as current in the two tool boxes, the class list of the current tool with its
// default class, the class menu of the new-window buttons, and the palette's place and
// written to the outline's Design-time Settings as it moves.
#include "fed/tools.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "fed/designer.h"
#include "fed/toolbox.h"
#include "fed/wspec.h"
#include "outline/attr.h"
#include "outline/doc.h"
#include "outline/inherit.h"
#include "outline/itype.h"
#include "outline/tree.h"
#include "platform/win/controls/controls.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/gdi/gdi.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/menu/menu.h"
#include "platform/win/user/user.h"

namespace {

// Turns clicks in the palette into a current tool, a new window or a stored default class. A box's
// selection notice reaches the dialog procedure, which asks ToolClicked for the tool behind the
// button; the designer's choice comes back through FedToolsSelectTool, which marks the button and
// refills the class list. Class choices, from the list or the popup menu, go to the outline as the
// kind's default class and are not kept here. The shared state is the palette window, the
// installed link and two variables that live for one popup menu. Link functions are tested before
// each call, so a palette without a link still opens.
constexpr UINT kHelpMessage = 0x83FF;
constexpr UINT kDismissMessage = WM_USER + 0x300;
constexpr UINT kHelpContextBase = 2300;
constexpr UINT kFirstClassMenuId = 100;
constexpr UINT kNewClassCommand = 401;
// Marks the dialog as the palette. A window handle can be reused for another window, so Box()
// wants this property as well as a live handle.
constexpr char kProp[] = "FX:Toolsbox";
constexpr char kStandard[] = "Standard";

// Box 0 (selection tools, one row) and box 1 (object tools, five rows), four columns each.
constexpr WORD kSelectionTools[4] = {23, 25, 24, kToolTabOrder};
constexpr WORD kObjectTools[20] = {12, 9, 16, 17, 4, 5, 13, 22, 6, 7, 8, 20, 14, 15, 3, 273, 18, 10, 11, kToolNewClass};
// Rows times the four columns must equal the array lengths above: 1 * 4 = 4 and 5 * 4 = 20.
// FedToolsToolOf and FedToolsButtonOf repeat these numbers as literals, so a new row means
// changing them too.
constexpr int kBoxRows[2] = {1, 5};
constexpr int kBoxIds[2] = {IDC_TOOLS_SELECTION, IDC_TOOLS_OBJECTS};

// The new-window buttons and their window kinds.
struct NewButton {
  int id;
  WORD kind;
};
constexpr NewButton kNewButtons[] = {{IDC_TOOLS_FORM, 1}, {IDC_TOOLS_TABLE, 2}, {IDC_TOOLS_MDI, 19},
                                     {IDC_TOOLS_LUMORA, 274}, {IDC_TOOLS_DIALOG, 66}};

// Borrowed, not copied: the caller's structure must outlive its installation.
const FedToolsLink* g_link;
HWND g_box;
// TRUE just while TrackPopupMenu runs in FedToolsClassMenu; WM_COMMAND then records the choice
// instead of acting on the id.
BOOL g_menuTracking;
int g_menuChoice;

// The palette while its window lives (a window system started again leaves none).
HWND Box() {
  // A stale handle is dropped at the first look. ShowTool and List use g_box directly, so they
  // count on Box() having been called before.
  if (g_box && !(IsWindow(g_box) && GetProp(g_box, kProp))) g_box = 0;
  return g_box;
}
HWND List() { return Box() ? GetDlgItem(g_box, IDC_TOOLS_CLASSES) : 0; }

// The window kind whose classes a tool's objects take; 0 when they take none.
WORD ClassKind(WORD tool) {
  // Selection tools and the two buttons that act at once create no object, so they are ruled out
  // before the type is mapped to a window kind.
  if (FedToolsIsSpecialTool(tool) || tool == kObjToolPointer || tool == kObjToolCopy || tool == kObjToolSelect) return 0;
  WORD kind = ItypWindowKind(tool);
  return ClsObjectTypeToClassType(kind) ? kind : 0;
}

// The names of the classes defined for a window kind, in the outline's order.
std::vector<std::string> ClassNames(WORD kind) {
  std::vector<std::string> names;
  WORD classType = ClsObjectTypeToClassType(kind);
  if (!classType || !DocCurRecord()) return names;
  for (HITEM c = OutlGetFirstChild(ClsClassDefinitions()); c; c = OutlGetNextSibling(c)) {
    if (OutlItemType(c) != classType) continue;
    char name[256];
    AttrCopyValueText(c, ATTR_OWN, name, sizeof name);
    if (name[0]) names.push_back(name);
  }
  return names;
}

void ApplyFont(HWND dlg) {
  HFONT font = g_link && g_link->smallFont ? g_link->smallFont() : 0;
  if (!font) return;
  for (int id : {IDC_TOOLS_CLASSES, IDC_TOOLS_FORM, IDC_TOOLS_DIALOG, IDC_TOOLS_TABLE, IDC_TOOLS_MDI, IDC_TOOLS_LUMORA})
    SendDlgItemMessage(dlg, id, WM_SETFONT, (WPARAM)font, FALSE);
}

// Loads a box's bitmaps from the tool table; *size is the window size that the last one asks for.
void LoadButtons(HWND toolbox, int box, int rows, DWORD* size) {
  SendMessage(toolbox, TBX_SETGRID, 0, MAKELONG(rows, 4));
  // Cell size when no bitmap can be measured.
  int cw = 24, ch = 22;
  for (int i = 0; i < rows * 4; i++) {
    HBITMAP bm = g_link && g_link->toolBitmap ? g_link->toolBitmap(box, i) : 0;
    if (!bm) continue;
    BITMAP info = {};
    if (GetObject(bm, sizeof info, &info)) {
      // One bitmap holds the normal and the selected image side by side, so a cell is half as
      // wide: 48 pixels give a cell of 24.
      cw = info.bmWidth / 2;
      ch = info.bmHeight;
    }
    // The box now holds the new bitmap, and the next layout deletes it here as the old one. The
    // link must therefore hand out bitmaps that the palette may own.
    if (HBITMAP old = (HBITMAP)SendMessage(toolbox, TBX_SETBITMAP, (WPARAM)i, (LPARAM)bm)) DeleteObject(old);
  }
  *size = (DWORD)SendMessage(toolbox, TBX_SIZEFORCELLS, 0, MAKELONG(cw, ch));
}

void ShowTool(WORD tool) {
  int box = 0, button = FedToolsButtonOf(tool, &box);
  for (int b = 0; b < 2; b++) {
    HWND toolbox = GetDlgItem(g_box, kBoxIds[b]);
    if (b == box && button >= 0) {
      SendMessage(toolbox, TBX_SELECT, (WPARAM)button, TRUE);
    } else {
      // The other box loses its selection, so the two boxes together show one current tool.
      int sel = (int)SendMessage(toolbox, TBX_GETSEL, 0, 0);
      if (sel >= 0) SendMessage(toolbox, TBX_SELECT, (WPARAM)sel, FALSE);
    }
  }
}

void NewWindow(HWND dlg, int id, WORD kind) {
  // Text still being edited is committed first, before the focus moves and the outline gains a
  // window.
  if (g_link && g_link->commitPendingEdit) g_link->commitPendingEdit();
  HWND button = GetDlgItem(dlg, id);
  // The click gave the button the default-button look; it is taken back because the focus goes to
  // the class list.
  SendMessage(button, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  SetFocus(List());
  POINT pt;
  GetCursorPos(&pt);
  // FALSE means the menu was closed without a choice or could not be made, and then no window is
  // created. After a choice the class is already the kind's default when newTopWindow runs.
  if (!FedToolsClassMenu(dlg, pt.x, pt.y, kind)) return;
  if (!g_link || !g_link->newTopWindow || !g_link->newTopWindow(kind)) MessageBeep(0);
}

void ToolClicked(HWND toolbox, int box) {
  int sel = (int)SendMessage(toolbox, TBX_GETSEL, 0, 0);
  if (sel < 0) return;
  WORD tool = FedToolsToolOf(box, sel);
  if (tool == kToolTabOrder || tool == kToolNewClass) {
    if (tool == kToolTabOrder) {
      if (!g_link || !g_link->openTabOrder || !g_link->openTabOrder()) MessageBeep(0);
    } else {
      HWND frame = g_link && g_link->frameWindow ? g_link->frameWindow() : 0;
      // Posted, so the command runs after the tool box has finished its notification.
      if (frame) PostMessage(frame, WM_COMMAND, kNewClassCommand, 0);
    }
    // The click left the special button selected although the current tool did not change; this
    // marks the current tool's button again.
    FedToolsSelectTool(FedCurrentTool());
    return;
  }
  FedSelectTool(tool, ItypWindowKind(tool), TRUE);   // shown in the palette by the designer
}

}  // namespace

void FedSetToolsLink(const FedToolsLink* link) { g_link = link; }
const FedToolsLink* FedGetToolsLink() { return g_link; }
HWND FedToolsBox() { return Box(); }

void FedToolsDismiss() {
  HWND box = Box();
  if (!box) return;
  ShowWindow(box, SW_HIDE);
  // Posted rather than destroyed at once. The handler looks at the visibility again, so a palette
  // shown in the meantime survives.
  PostMessage(box, kDismissMessage, 0, 0);
}

BOOL FedToolsIsSpecialTool(WORD tool) { return tool == kToolTabOrder || tool == kToolNewClass; }

WORD FedToolsToolOf(int box, int index) {
  if (box == 0 && index >= 0 && index < 4) return kSelectionTools[index];
  if (box == 1 && index >= 0 && index < 20) return kObjectTools[index];
  return 0;
}

// Searches the object tools first, then the selection tools. The second loop stops at index 3 at
// the latest, so the final comparison tells a match from a miss: tool 24 gives button 2 of box 0,
// an unknown tool 99 stops at 3, does not match and gives button 0.
int FedToolsButtonOf(WORD tool, int* box) {
  for (int i = 0; i < 20; i++)
    if (kObjectTools[i] == tool) {
      if (box) *box = 1;
      return i;
    }
  // Any tool without a button of its own shows as the pointer.
  int i = 0;
  while (i < 3 && kSelectionTools[i] != tool) i++;
  if (box) *box = 0;
  return kSelectionTools[i] == tool ? i : 0;
}

BOOL FedToolsFillClassList(HWND list, WORD tool, BOOL fTopSelected, int* count) {
  if (count) *count = 0;
  WORD kind = ClassKind(tool);
  if (!list || !kind) return FALSE;
  for (const std::string& name : ClassNames(kind)) SendMessage(list, LB_ADDSTRING, 0, (LPARAM)name.c_str());
  // Inserted at 0 after the classes are added, so it comes first whether or not the list sorts.
  // The list is not emptied here; the caller does that.
  SendMessage(list, LB_INSERTSTRING, 0, (LPARAM)kStandard);
  char def[256] = "";
  BOOL none = TRUE;
  OutlGetDefaultClassName(kind, def, sizeof def, &none);
  int found = 0;
  if (!none) {
    // The search begins after row 0 and wraps round. Both a miss (-1) and a hit on row 0 count as
    // no such class, hence the test for <= 0.
    found = (int)SendMessage(list, LB_FINDSTRINGEXACT, 0, (LPARAM)def);
    if (found <= 0) {
      // A default class that no longer exists is cleared.
      OutlSetDefaultClass(kind, "");
      found = 0;
    }
  }
  // With rows Standard, A, B, C and default B, found is 2; B is deleted there and put back at 0,
  // giving B, Standard, A, C with row 0 selected.
  if (fTopSelected && found > 0) {
    SendMessage(list, LB_DELETESTRING, (WPARAM)found, 0);
    SendMessage(list, LB_INSERTSTRING, 0, (LPARAM)def);
    found = 0;
  }
  SendMessage(list, LB_SETCURSEL, (WPARAM)found, 0);
  if (count) *count = (int)SendMessage(list, LB_GETCOUNT, 0, 0);
  return TRUE;
}

void FedToolsSelectTool(WORD tool) {
  if (!Box()) return;
  ShowTool(tool);
  HWND list = List();
  // Redrawing is off while the rows are replaced, so the list does not flicker; the invalidation
  // below then paints the result once.
  SendMessage(list, WM_SETREDRAW, FALSE, 0);
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  int count = 0;
  BOOL classes = FedToolsFillClassList(list, tool, TRUE, &count);
  SendMessage(list, WM_SETREDRAW, TRUE, 0);
  EnableWindow(list, classes);
  InvalidateRect(list, nullptr, TRUE);
  UpdateWindow(list);
}

void FedToolsRefreshList() {
  if (Box() && ClassKind(FedCurrentTool())) FedToolsSelectTool(FedCurrentTool());
}

BOOL FedToolsClassMenu(HWND dlg, int x, int y, WORD kind) {
  std::vector<std::string> names = ClassNames(kind);
  if (names.size() < 2) return TRUE;   // no choice to make: no menu
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return lstrcmpi(a.c_str(), b.c_str()) < 0;
  });
  // Added after sorting so that index 0 means no class of its own; FedToolsClassMenu stores that
  // choice as an empty name.
  names.insert(names.begin(), kStandard);
  HMENU menu = CreatePopupMenu();
  if (!menu) return FALSE;
  for (size_t i = 0; i < names.size(); i++)
    AppendMenu(menu, MF_STRING, kFirstClassMenuId + (UINT)i, names[i].c_str());
  g_menuTracking = TRUE;
  g_menuChoice = -1;
  // The choice must reach the dialog's WM_COMMAND before this call returns, as the flag is cleared
  // and the choice read right after. Id 102 becomes index 2, the second class by name.
  TrackPopupMenu(menu, TPM_LEFTALIGN, x, y, 0, dlg, nullptr);
  g_menuTracking = FALSE;
  DestroyMenu(menu);
  if (g_menuChoice < 0 || g_menuChoice >= (int)names.size()) return FALSE;
  OutlSetDefaultClass(kind, g_menuChoice ? names[(size_t)g_menuChoice].c_str() : "");
  return TRUE;
}

void FedToolsLayout() {
  HWND dlg = Box();
  if (!dlg) return;
  HWND boxes[2] = {GetDlgItem(dlg, IDC_TOOLS_SELECTION), GetDlgItem(dlg, IDC_TOOLS_OBJECTS)};
  DWORD sizes[2] = {};
  for (int b = 0; b < 2; b++) LoadButtons(boxes[b], b, kBoxRows[b], &sizes[b]);
  int width = std::max(LOWORD(sizes[0]), LOWORD(sizes[1]));
  int by = GetSystemMetrics(SM_CYBORDER);
  // The frame's thickness without its two border lines, never below 0: a frame of 4 and a border
  // of 1 leave a gap of 2.
  int gap = std::max(0, GetSystemMetrics(SM_CYFRAME) - 2 * by);
  HWND list = GetDlgItem(dlg, IDC_TOOLS_CLASSES);
  int itemHeight = (int)SendMessage(list, LB_GETITEMHEIGHT, 0, 0);
  if (itemHeight <= 0) itemHeight = 16;
  int listHeight = 2 * itemHeight + 2 * by;
  int buttonHeight = itemHeight + 6;
  int y = 0;
  SetWindowPos(boxes[0], 0, 0, y, width, HIWORD(sizes[0]), SWP_NOZORDER | SWP_NOACTIVATE);
  y += HIWORD(sizes[0]) + gap;
  SetWindowPos(list, 0, 0, y, width, listHeight, SWP_NOZORDER | SWP_NOACTIVATE);
  y += listHeight + gap;
  SetWindowPos(boxes[1], 0, 0, y, width, HIWORD(sizes[1]), SWP_NOZORDER | SWP_NOACTIVATE);
  y += HIWORD(sizes[1]) + gap;
  // Paired buttons share one pixel column so that their borders coincide. With width 101, half is
  // 50: the left one covers 0 to 50, the right one 50 to 100. Rows overlap by one pixel in the
  // same way.
  int half = width / 2;
  auto place = [&](int id, int x, int w) {
    SetWindowPos(GetDlgItem(dlg, id), 0, x, y, w, buttonHeight, SWP_NOZORDER | SWP_NOACTIVATE);
  };
  place(IDC_TOOLS_MDI, 0, width);
  y += buttonHeight - 1;
  place(IDC_TOOLS_FORM, 0, half + 1);
  place(IDC_TOOLS_DIALOG, half, width - half);
  y += buttonHeight - 1;
  place(IDC_TOOLS_TABLE, 0, half + 1);
  place(IDC_TOOLS_LUMORA, half, width - half);
  y += buttonHeight;
  RECT r = {0, 0, width, y};
  // The sum so far is the client area; the caption and frame are added before the dialog is sized.
  AdjustWindowRect(&r, (DWORD)GetWindowLong(dlg, GWL_STYLE), FALSE);
  SetWindowPos(dlg, 0, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  FedToolsSelectTool(FedCurrentTool());
}

BOOL CALLBACK DLGFNTOOLSBOX(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      // The handle and the property must both be set before the layout, which finds the window
      // through Box() and would do nothing otherwise.
      g_box = dlg;
      SetProp(dlg, kProp, (HANDLE)1);
      FedSetToolWindowVisible(ITYP_ToolsPosition, TRUE);
      ApplyFont(dlg);
      FedToolsLayout();
      SetFocus(List());
      return FALSE;
    case WM_MOVE:
      FedSaveToolWindowPosition(dlg, ITYP_ToolsPosition);
      return FALSE;
    case WM_ACTIVATE:
      if (wParam != WA_INACTIVE) SetFocus(List());
      return FALSE;
    case WM_SETFOCUS:
      SetFocus(List());
      return TRUE;
    case WM_ERASEBKGND: {
      RECT rc;
      GetClientRect(dlg, &rc);
      FillRect((HDC)wParam, &rc, (HBRUSH)GetStockObject(LTGRAY_BRUSH));
      return TRUE;
    }
    case WM_CTLCOLOR:
      if ((HWND)LOWORD(lParam) == List()) {
        SetBkColor((HDC)wParam, RGB(192, 192, 192));
        return (BOOL)(uintptr_t)GetStockObject(LTGRAY_BRUSH);
      }
      return FALSE;
    case WM_ACTIVATEAPP: {
      HWND frame = g_link && g_link->frameWindow ? g_link->frameWindow() : 0;
      // Shown without taking the activation, and not while the frame is an icon.
      if (wParam && !(frame && IsIconic(frame))) ShowWindow(dlg, SW_SHOWNA);
      return FALSE;
    }
    case WM_CLOSE:
      // Closed by the user: the outline remembers the palette as closed.
      FedSetToolWindowVisible(ITYP_ToolsPosition, FALSE);
      DestroyWindow(dlg);
      return TRUE;
    case kDismissMessage:
      if (!IsWindowVisible(dlg)) DestroyWindow(dlg);
      return TRUE;
    case WM_DESTROY:
      RemoveProp(dlg, kProp);
      if (g_box == dlg) g_box = 0;
      return FALSE;
    case WM_SYSCOMMAND:
      // System commands have values from 0xF000 up, so a smaller id is a command of the program
      // and goes to the dispatcher.
      if (wParam < 4096 && g_link && g_link->command) {
        g_link->command(dlg, wParam, lParam);
        return TRUE;
      }
      return FALSE;
    case kHelpMessage: {
      // Each tool has its own help topic: tool 6 asks for context 2306.
      DWORD context = kHelpContextBase + FedCurrentTool();
      if (lParam) ((BOOL(*)(UINT, DWORD))lParam)(HELP_CONTEXT, context);
      else WinHelp(dlg, "fdxide.hlp", HELP_CONTEXT, context);
      return TRUE;
    }
    case WM_COMMAND: {
      int id = (int)wParam;
      WORD code = HIWORD(lParam);
      if (g_menuTracking) {
        if (id >= (int)kFirstClassMenuId) g_menuChoice = id - (int)kFirstClassMenuId;
        return TRUE;
      }
      if (id == IDC_TOOLS_CLASSES) {
        WORD kind = ClassKind(FedCurrentTool());
        if (code == LBN_SELCHANGE && kind) {
          HWND list = List();
          int sel = (int)SendMessage(list, LB_GETCURSEL, 0, 0);
          char name[256] = "";
          if (sel >= 0) SendMessage(list, LB_GETTEXT, (WPARAM)sel, (LPARAM)name);
          // Standard is stored as an empty name, the same form that the menu uses.
          OutlSetDefaultClass(kind, strcmp(name, kStandard) == 0 ? "" : name);
        }
        return TRUE;
      }
      for (const NewButton& b : kNewButtons)
        if (id == b.id) {
          if (code == BN_CLICKED) NewWindow(dlg, id, b.kind);
          return TRUE;
        }
      if (id == IDC_TOOLS_SELECTION || id == IDC_TOOLS_OBJECTS) {
        if (code == TBXN_SELCHANGE) ToolClicked(GetDlgItem(dlg, id), id == IDC_TOOLS_OBJECTS ? 1 : 0);
        return TRUE;
      }
      if (g_link && g_link->command) g_link->command(dlg, (UINT)id, lParam);
      return TRUE;
    }
  }
  return FALSE;
}
