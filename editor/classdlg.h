// The class editor: Tools > Class > New (dialog 25), which defines a class under Global
// Declarations > Class Definitions with its kind picked from a palette of the designer's object
// tools; Tools > Class > Edit (dialog 60), which renames a class and sets its description; and
// the menu-state tests and class walks of the Class commands.
#pragma once

#include "outline/heap.h"
#include "platform/win/wintypes.h"

BOOL CldDialogOpen();   // a class dialog exists
HWND CldDialog();       // the open class dialog, 0 when none
// Exactly one item selected, of a kind the Create From command can make a class of (1-20, 22, 66).
BOOL CldCanMakeClass();
// Class Definitions holds a class that is not included and is neither a Spin Field Class nor a
// Functional Class.
BOOL CldCanEditClass();
// fn(class, context) for every class definition whose type is the class type of an object type,
// until it returns FALSE; CldCountClassesOfType counts those with a non-empty name.
typedef BOOL (*CldClassFn)(HITEM cls, void* context);
void CldForEachClassOfType(WORD objectType, void* context, CldClassFn fn);
int CldCountClassesOfType(WORD objectType);
// A class definition of a class type named name (1-32 characters) at the end of the
// application's Class Definitions (made when missing), with its Description when one is given;
// the new item, or 0 after 2103 with nothing left behind.
HITEM CldCreateClassInApp(HWND owner, WORD classType, const char* name, const char* description);

// Puts a copy of the class definition named oldName (any case) in its place, named name and
// with that description; the old definition is deleted only once the copy is complete. The
// copy, or 0 after 2079 (no such class) or 2103 with the old class kept.
HITEM CldReplaceClassInApp(HWND owner, const char* oldName, const char* name, const char* description);

BOOL CALLBACK OEDDLGFNEDITCLASS(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
// Runs Edit Class; the class it replaced is then selected and shown.
void OedEditClassCommand(HWND owner);
BOOL CALLBACK OEDDLGFNNEWCLASS(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
// Runs New Class; a class it made is then selected and shown in the outline.
void OedNewClassCommand(HWND owner);
