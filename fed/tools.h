// The designer's Tools palette (dialog 23 "Tools"): two tool boxes with the selection and object
// tools, the class list of the current tool and five buttons that make new top-level windows.
// What it needs of the development environment comes through the link it installs.
#pragma once

#include "platform/win/wintypes.h"

enum : int {
  IDC_TOOLS_CLASSES = 2201, IDC_TOOLS_FORM = 2202, IDC_TOOLS_DIALOG = 2203, IDC_TOOLS_TABLE = 2204,
  IDC_TOOLS_MDI = 2205, IDC_TOOLS_LUMORA = 2206, IDC_TOOLS_SELECTION = 2207, IDC_TOOLS_OBJECTS = 2208,
};
constexpr int kToolsDialog = 23;
constexpr WORD kToolTabOrder = 26, kToolNewClass = 27;

struct FedToolsLink {
  LRESULT (*command)(HWND hwnd, UINT id, LPARAM lParam);  // the command dispatcher
  HWND (*newTopWindow)(WORD kind);     // a new top-level window item with its design window
  BOOL (*openTabOrder)();              // for the selected top-level design window; FALSE: none
  HBITMAP (*toolBitmap)(int box, int index);   // a button's images (normal, selected) or 0
  HFONT (*smallFont)();
  BOOL (*commitPendingEdit)();
  HWND (*frameWindow)();
  void (*tabOrderClosed)(HWND box);    // the box the editor opened is going
};
void FedSetToolsLink(const FedToolsLink* link);
const FedToolsLink* FedGetToolsLink();

BOOL CALLBACK DLGFNTOOLSBOX(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
// The open palette of this program, 0 when none.
HWND FedToolsBox();
// Hides the palette and destroys it once the message in hand is done (the palette may be the
// window that asked), leaving its Visible? as stored: it makes room for another box and was not
// closed by the user. Shown again before that, it stays.
void FedToolsDismiss();
void FedToolsLayout();
// Shows a tool as current in the boxes and refills the class list (nothing without a palette).
void FedToolsSelectTool(WORD tool);
// The button of a tool in box 0 (selection tools) or 1 (object tools); -1 when none.
int FedToolsButtonOf(WORD tool, int* box);
WORD FedToolsToolOf(int box, int index);
// The class list: "Standard" first, then the classes of the tool's kind; the default class
// selected (moved to the top with fTopSelected). FALSE when the tool's objects have no class.
BOOL FedToolsFillClassList(HWND list, WORD tool, BOOL fTopSelected, int* count);
void FedToolsRefreshList();
// The classes of a window kind ("Standard" first) as a popup menu at a screen point when the
// kind has two classes or more; TRUE when a window should be made (the chosen class is then
// the kind's default).
BOOL FedToolsClassMenu(HWND dlg, int x, int y, WORD kind);
BOOL FedToolsIsSpecialTool(WORD tool);
