// The development environment's embedded-object commands on the selected object item (the one
// selected picture or Lumora item of an outline, not included) and the binding of objects to
// outline items (editor/objects.cpp). Every call takes the outline (0: the current one); the
// commands answer TRUE when they changed the item.
#pragma once

#include "outline/heap.h"
#include "platform/win/wintypes.h"

// The Edit menu's tests.
HITEM OleCurObjectItem(HOUTLINE outline);
BOOL OleCurItemIsObjectItem(HOUTLINE outline);
DWORD OleCurItemObject(HOUTLINE outline);   // the object its design window shows, 0 when none
BOOL OleCurItemHasObject(HOUTLINE outline);
BOOL OleCanPaste(WORD flags);               // 1 an embedded object offered, 2 a linked one
BOOL OleCanPasteObject(HOUTLINE outline, WORD flags);
BOOL OleCanPasteSpecial(HOUTLINE outline);
BOOL OleCopyCurObject(HOUTLINE outline, HWND owner, BOOL fEmpty);
// Runs verb (commandId - firstVerbId) of the item's object; the item counts as changed.
BOOL OleDoCurObjectVerb(HOUTLINE outline, UINT commandId, UINT firstVerbId);

// The commands.
BOOL OleInsertObject(HOUTLINE outline, HWND owner, LPCSTR className);   // 0: the user picks a class
BOOL OlePasteObject(HOUTLINE outline, WORD flags);                      // 1 Paste, 2 Paste Link
BOOL OlePasteSpecial(HOUTLINE outline, HWND owner);
BOOL OlePasteFrom(HOUTLINE outline, HWND owner);
BOOL OleClearCurObject(HOUTLINE outline);

// Binding. Attaching stores the object's bytes in the selected item, gives its design window the
// object and updates the description; *accepted is FALSE when the bytes could not be stored.
BOOL OleAttachToSelected(HOUTLINE outline, DWORD object, BOOL* accepted);
void OleLinkToItem(HOUTLINE outline, DWORD object, HITEM item);   // 0, 8, 12 and flag 2
void OleUnlinkObject(DWORD object);
DWORD OleFindItemObject(HOUTLINE outline, HITEM item);            // the first bound object of the item
void OleDeleteItemObjects(HOUTLINE outline, HITEM item);
// The picture's File Name becomes the object's description (empty without one), its Storage
// internal; the item is repainted.
void OleUpdateItemDescription(HOUTLINE outline, HITEM item, DWORD object);
// When the current outline closes or is replaced: its objects go.
void OleDeleteAppObjects();
// The notifications of objects with flag 4 (installed as the engine's design-side procedure).
BOOL OleObjectNotify(DWORD object, int code);
// Before Save and Save As: message 2749 when an object of the outline is open in its server; Yes
// brings each such object up to date.
void OleUpdateObjectsBeforeSave();
