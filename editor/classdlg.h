// The class editor: Tools > Class > New (dialog 25), which defines a class under Global
// Declarations > Class Definitions with its kind picked from a palette of the designer's object
// tools; Create From (dialog 28), which makes a class of the selected object; Edit (dialog 60),
// which renames a class and sets its description and bases; Derive Classes (dialog 50), which
// picks and orders base classes; and the menu-state tests and class walks of the Class commands.
#pragma once

#include "outline/heap.h"
#include "platform/win/wintypes.h"

BOOL CldDialogOpen();   // a class dialog exists
HWND CldDialog();       // the open class dialog, 0 when none
// The preview: a scratch outline whose Dialog Box design window lies over the class dialog's
// canvas and holds an object of the class being defined. CldPreviewWindow: that window when
// outline is the preview outline (its contents built) outside user mode, else 0.
// CldIsPreviewCanvas: hwnd is that window. CldMapPreviewItem: for the previewed object, its
// class definition in the preview (so that edits to the object can go to the class); FALSE for
// anything else.
HWND CldPreviewWindow(HOUTLINE outline);
BOOL CldIsPreviewCanvas(HWND hwnd);
BOOL CldMapPreviewItem(HOUTLINE outline, HITEM item, HITEM* cls);
// A top-level object of the class is designed in a window of its own beside the dialog
// ("Customize..."). CldEnableCustomize: that window of item went, the button is offered again.
// CldCustomizeWindow: the window, 0 while it is not open.
void CldEnableCustomize(HOUTLINE outline, HITEM item);
// The engine made window for item: the previewed object's window is brought up and remembered
// (also when it was made again); for a top-level object "Customize..." is off while it is open,
// an object in the canvas is selected in the preview.
void CldShowPreviewWindow(HOUTLINE outline, HITEM item, HWND window);
HWND CldCustomizeWindow();
// While New Class or Make Class runs, a walk over the design windows visits the previewed
// object's window alone (in *only; 0 while it has none) and does not descend. FALSE otherwise.
BOOL CldDesignWalkLimit(HWND* only);
// The item's design window is one the class editor handles itself (the preview's canvas): such
// an item is not selected in the preview.
BOOL CldHandlesItemWindow(HOUTLINE outline, HITEM item);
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
// application's Class Definitions (made when missing), with its Description when one is given,
// the values of valuesFrom's items when given (CldCopyObjectValues) and one Class: base per
// entry of the list box bases, in order; the new item, or 0 after 2103 with nothing left behind.
// With a source (a class definition of the outline from, the class editor's preview) the class
// is a copy of it, its subtree included, instead of a new item.
HITEM CldCreateClassInApp(HWND owner, WORD classType, const char* name, const char* description,
                          HITEM valuesFrom = 0, HWND bases = 0, HOUTLINE from = 0, HITEM source = 0);

// Puts a copy of the class definition named oldName (any case) in its place, named name, with
// that description and (when bases is given) the bases listed there; the copy is made of source
// in the outline from when given (the class as edited in the preview), else of the old class.
// The old definition is deleted only once the copy is complete. Then every class and its design
// windows are brought up to date. The copy, or 0 after 2079 (no such class) or 2103 with the
// old class kept.
HITEM CldReplaceClassInApp(HWND owner, const char* oldName, const char* name, const char* description,
                           HWND bases = 0, HOUTLINE from = 0, HITEM source = 0);
// The copy the two make (source of the outline from, after after under parent in outline); 0
// restores the outline's own copy. Tests install one that refuses memory.
typedef HITEM (*CldCopyFn)(HOUTLINE outline, HITEM parent, HITEM after, HOUTLINE from, HITEM source);
void CldSetClassCopier(CldCopyFn fn);

// The object's values on the class: every attribute the class keeps that the object has, and
// the value of every item under the object that the class has an item of the same type for,
// level by level. FALSE when a value could not be stored.
BOOL CldCopyObjectValues(HITEM object, HITEM cls);
// The class's Derived From rewritten from the names in the list box, in order, then the class's
// inheritance and windows brought up to date.
BOOL CldSetBaseClasses(HITEM cls, HWND list);
// The object becomes an instance of the class: class-related, every attribute inherited, its
// Class: the class's name, its design window refreshed; then it is selected and shown. FALSE
// for an included object.
BOOL CldMakeObjectInstance(HITEM object, HITEM cls);

// The attribute chooser hands an attribute type to the open class dialog and presses its OK
// (code IDOK) or Cancel (IDCANCEL); the made class's child of that type is then shown instead
// of the class.
void EdcNotifyNewClassDialog(int code, WORD value);
// In the class editor's preview outline the object the class editor shows (a Format's data type
// is read there); any other item, or any item of another outline, as it is.
HITEM EdcPreviewItem(HOUTLINE outline, HITEM item);

// Derive Classes over the calling dialog's base list box: the classes of classType and the
// functional ones, self left out; OK refills bases. 1 on OK, else 0.
int CldDeriveClasses(HWND owner, HWND bases, WORD classType, const char* self);
BOOL CALLBACK OEDDLGFNDERIVECLASSES(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);

BOOL CALLBACK OEDDLGFNEDITCLASS(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
// Runs Edit Class; the class it replaced is then selected and shown.
void OedEditClassCommand(HWND owner);
BOOL CALLBACK OEDDLGFNNEWCLASS(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
// Runs New Class; a class it made is then selected and shown in the outline.
void OedNewClassCommand(HWND owner);
BOOL CALLBACK OEDDLGFNMAKECLASS(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
// Runs Make Class on the selected object; the class it made is then selected and shown.
void OedMakeClassCommand(HWND owner);
