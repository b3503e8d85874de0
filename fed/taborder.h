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
