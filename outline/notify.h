// Change notification and item lists: the change note that every edit of an item ends with
// (marks the application modified and drops compiled state as far as the change affects code),
// the code-neutral rule, and a small growable list of items found by their value text.
// The item list is one moveable global block: {capacity, count, entries of {HITEM, 0}}.
// Called by the editor, the designer, the outline built-ins and inheritance.
#pragma once

#include "outline/heap.h"

typedef HGLOBAL OUTLITEMLIST;

void OutlNoteItemChange(WORD type, HITEM item, WORD itemType, BOOL subtree);
// Told of every change note (the editor's floating boxes follow the outline); answers the hook
// it replaces.
void (*OutlSetItemChangeHook(void (*fn)()))();
BOOL OutlNoteTypeChange(WORD attrType, HITEM item, WORD itemType);
BOOL OutlNoteSubtreeChange(HITEM firstChild);
BOOL OutlTypeAffectsCode(WORD type);    // 1 for code-neutral types
BOOL OutlIsCompiledKind(WORD type);

// The compiled-and-current state of the application as the editor shows it.
void OedSetCompiledFlag(BOOL on);
// Dropping the whole compiled state: the compiler installs its uncompile here at start-up;
// OutlUncompile calls it (nothing happens before it is installed).
void OutlSetUncompileHook(void (*fn)());
void OutlUncompile();

OUTLITEMLIST OutlItemListNew();
void OutlItemListFree(OUTLITEMLIST list);
BOOL AttrVisitedAdd(OUTLITEMLIST list, HITEM item);   // FALSE when the list cannot grow
HITEM AttrVisitedEntry(OUTLITEMLIST list, int n);     // 0 past the end
int OutlItemListCount(OUTLITEMLIST list);
BOOL OutlItemListHas(OUTLITEMLIST list, HITEM item);
int OutlItemListFind(OUTLITEMLIST list, const char* text);
int OutlItemListFindAttr(OUTLITEMLIST list, HITEM item, WORD type);
