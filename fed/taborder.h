// The tab order of a form's controls: the order of their items in the form's contents list.
// The entries the tab-order box works on, collected from a form, renumbered by clicks, and
// sorted into the order the items are to take.
#pragma once

#include "outline/heap.h"
#include "platform/win/wintypes.h"

// One control taking part: its window, its position (from 1) and whether it moved.
struct FedTabEntry {
  WORD window;
  WORD position;
  WORD moved;
};

// The controls of a form that take part, in contents order with positions 1, 2, ...: every
// item of its contents list with an engine window, except background texts, frames, lines,
// pictures and custom controls without a tab stop. Answers the count; with entries, 0 when
// capacity is too small for them.
int FedTabOrderCollect(HWND form, FedTabEntry* entries, int capacity);
// Marks each entry whose position differs from its place as moved and sorts by position.
void FedTabOrderSort(FedTabEntry* entries, int count);
// Gives a control the position: the entry that held it takes the control's old one. TRUE when
// positions changed; *assigned tells whether the control was found.
BOOL FedTabOrderAssign(HWND control, FedTabEntry* entries, int count, int position, BOOL* assigned);
// Moves the items of the form's controls into the entries' order (after sorting them): TRUE
// when every move was made (fewer than two entries: nothing to do). A label (a background text
// with a mnemonic just before a control) travels with its control.
BOOL FedTabOrderMoveItems(HWND form, FedTabEntry* entries, int count);
// Moves one control's item to follow the control now at position - 1 (first for position 1),
// its label with it; the entry at that position takes the control's new window. The new item,
// 0 when it could not be moved.
HITEM FedTabOrderMoveItem(HITEM item, int position, FedTabEntry* entries, int count);

// ---- the tab-order box ---------------------------------------------------------------------
// Dialog 11010, modeless: the next position in an edit with two arrows and Reset. While it is
// open the form it serves holds it in object word 16, paints the badges its controls ask it for
// (FTM_DRAWBADGE) and hands it the clicks on them (FTM_CLICKED); closing applies the numbers
// by moving the items. It asks the designer through hook slot 37 (FTO_ operations).
enum : UINT {
  FTM_SHOWFORM = 1526, FTM_RESET = 1527, FTM_DRAWBADGE = 1528, FTM_APPLY = 1529, FTM_LOAD = 1530,
  FTM_CLICKED = 1531,
};
enum : WORD {
  FTO_CLOSED = 1,    // a = the box: it is going
  FTO_APPLYBOX = 2,  // a = the box: apply what it shows (FedTabOrderApply); the answer
  FTO_MOVE = 3,      // a = entries, b = count: FedTabOrderMoveItems
  FTO_COUNT = 4,     // the count of the form's controls taking part
  FTO_COLLECT = 5,   // a = entries, b = capacity: FedTabOrderCollect
};
enum : int {
  IDC_TABORDER_TEXT = 11001, IDC_TABORDER_NUMBER = 11002, IDC_TABORDER_UP = 11003,
  IDC_TABORDER_DOWN = 11004, IDC_TABORDER_RESET = 11005,
};
constexpr int kTabOrderDialog = 11010;

BOOL CALLBACK FEDDLGFNTABORDER(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
// Opens the box for a top-level object that can hold controls (a form, dialog box, MDI window
// or accessory frame), owned by owner, with caption when given; 0 without slot 37 or on failure.
HWND FedOpenTabOrder(HWND object, HWND owner, LPCSTR caption);
BOOL FedTabOrderSetForm(HWND dlg, HWND object);    // FTM_SHOWFORM
// FTM_APPLY: the designer's answer in the low word (0 when nothing was applied).
LONG FedTabOrderApply(HWND dlg);
void FedTabOrderRefresh(HWND dlg);                 // FTM_RESET: the order shown reloaded
// A control of a form that shows its tab order was clicked: FTM_CLICKED to that form's box.
void FedTabOrderClick(HWND control);
// The form starts (dlg) or stops (0) showing its numbers, repainted either way.
void FedTabOrderShowOnForm(HWND form, HWND dlg);
// At the form's top-right corner, 5 pixels in (no form: the screen's).
void FedTabOrderPlaceDialog(HWND form, HWND dlg);
// The badge with the number at the control's top-left corner (on the form when the control is
// smaller than the badge).
void FedTabOrderDrawBadge(HWND form, HWND control, int number);
SIZE FedTabOrderBadgeSize(HDC hdc, int number);
// The arrow controls of the box ("Fdx:TabScroll"): a window showing only the up or the down
// arrow of a vertical scroll bar, whose WM_VSCROLL goes to the parent with the arrow as sender.
LRESULT FEDSCROLLARROWWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
HWND FedTabScrollCreate(HWND parent, BOOL fUp, int x, int y, int width, int height, int id);
// The designer's filler of slot 37.
LONG FedTabOrderHook(HWND form, WORD operation, LPARAM a, LPARAM b);
