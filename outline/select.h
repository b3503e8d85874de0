// Selection and statistics of the current outline: the nine counters and the weighted total in
// the outline record (kept by the tree's insertion and freeing hooks), the compile mark, type
// changes that keep the counters right, and the selection of sibling items under one selection
// parent (or the whole outline through the Application Description item).
// Called by the outline editor, the compiler, the statistics dialog and the clipboard commands.
#pragma once

#include <functional>

#include "outline/heap.h"

// The counters, by slot in the outline record (drStats + 4 * slot).
enum : int {
  OSTAT_FUNCTIONS = 0, OSTAT_VARIABLES = 1, OSTAT_DIALOGS = 2, OSTAT_FORMS = 3, OSTAT_TABLES = 4,
  OSTAT_MDI = 5, OSTAT_WINDOW_OBJECTS = 6, OSTAT_STATEMENTS = 7, OSTAT_COMMENTS = 8,
  OSTAT_COUNT = 9,
};

// Installs the counting into the tree's insertion hook and the heaps' freeing hook. Start-up
// calls it once; the counters of outlines read from files come with their records.
void OutlStatsInstall();
// The counter slot of a type under a parent of type parentType: -1 for none (type 0, a data type
// under Returns, and types of a statistics class without a counter). *weighted is set when the
// type adds to the weighted total.
int OutlStatSlot(WORD type, WORD parentType, BOOL* weighted);
// Adds delta to the counter and the weighted total of the item's type (type: the one to count).
void OutlCountItem(HITEM item, WORD type, int delta);
void OutlCountItemAdd(HITEM item, WORD type);
void OutlCountItemRemove(HITEM item, WORD type);
LONG OutlGetStat(int slot);                 // of the current outline, 0 without one
LONG OutlGetWeightedTotal();
// Stores the new type word and moves the item from the old type's counter to the new one's;
// answers the old type (0 for no item).
WORD OutlSetItemType(HITEM item, WORD type);
// The compile mark: 0 after a successful compile, -1 otherwise; the progress total.
void DocSetCompileMark(BOOL ok);
LONG DocGetCompileProgressTotal();
// The compiler made item its current item: a type of weight 0 gets weight 1 for the rest of the
// run and the weighted total grows by 1.
void OutlNoteCompiledItem(HITEM item);

// Selection.
HITEM OutlSelectionParent();                // 0 when nothing is selected
BOOL OutlIsSelected(HITEM item);
void OutlMarkTree(HITEM item, BOOL on);
void OutlSelectFrom(HITEM item, BOOL on, HITEM parent);
// FALSE when the rule refuses: selecting under another parent than the selection parent, or
// deselecting an item whose parent is selected.
BOOL OutlToggleSelection(HITEM item);
HITEM OutlNextSelected(HITEM item);         // from the document root: the first
HITEM OutlLastSelected();
int OutlCountSelected(HITEM item);          // selected siblings after item (document root: all)
// Calls fn for every selected item in order; stops when fn answers FALSE.
BOOL OutlForEachSelected(const std::function<BOOL(HITEM)>& fn);
void OutlUnselectAll();
int OutlUpdateSelectedRowCounts(int mode);  // 0 collapse, 1 one level, 2 all; the total change
// The nearest window-object ancestor-or-self of the next selected item after item; 0 when none.
HITEM OutlWindowObjectOfSelection(HITEM item);
