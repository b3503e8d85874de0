// Inside the Outline Options box: what its two files (options.cpp, the box and item mode;
// optvalues.cpp, the value lists of in-place editing) share.
#pragma once

#include <string>

#include "outline/heap.h"
#include "platform/win/wintypes.h"

BOOL OptOfferTemplates();
// Value mode: the lists show values for the item edited in place.
BOOL OptInValueMode();
void OptSetValueMode(BOOL on);
// A statement (or an empty line under a parent that takes a Call) is edited in place.
BOOL OptEditingStatement();
// Item mode: the item a list's new items go under (0: the list stays empty).
HITEM OptItemReference(BOOL left);
// The pixel tab stop of a list's second column (0: none set).
int OptTabStop(BOOL left);
FARPTR OptDescriptions(BOOL left);

// Enables or disables a control of the box; its frame is drawn again for the new state.
void OptEnable(HWND control, BOOL enable);
// Filling: an entry with the description of source (LB_ADDSTRING, or appended in list order);
// the index, -1 when the list is full.
int OptAddEntry(HWND list, const std::string& text, WORD data, HITEM source, BOOL append);
void OptClearList(HWND list);
void OptFillFailed(HWND list);
std::string OptMessageName(const char* text);
// The named menus visible from an item; the classes a Class: line may name (the functional
// classes and those of the enclosing class definition's type, except that class); the
// application's and the system's constants (only message names with messagesOnly, the system
// ones only when they reach owner's type), each text after prefix.
BOOL OptListNamedMenus(HWND list, HITEM from, WORD data);
BOOL OptListBaseClasses(HWND list, HITEM from, WORD data);
BOOL OptListConstants(HWND list, HITEM owner, BOOL messagesOnly, WORD data, const char* prefix);
// The current entry's name goes into the search edit, its description into the status bar.
void OptSelectionCopied(HWND box, HWND list);
// Value mode's Add: the entry written into the edit.
BOOL OptAddValue(HWND box, HWND list, int index);
