// The development environment's embedded-object commands on the selected object item of an outline:
// the Edit menu's tests (one selected picture or Lumora item, not included), Insert Object,
// Paste and Paste Link, Paste Special, Paste From, Clear, copying the item's object and running
// its verbs; binding objects to items, storing their bytes in the item's resource with the
// description as the picture's File Name, deleting an outline's objects when it closes, the
// notifications of objects made by these commands, and the question before saving.
// Owns nothing: the objects live in the object store, their data in the outline's resources. The
// command dispatcher, the clipboard commands, loading and saving call it.
#include <cstring>

#include "editor/edc.h"
#include "editor/objects.h"
#include "editor/oed.h"
#include "editor/view.h"
#include "fed/lumora.h"
#include "fed/picture.h"
#include "fed/wob.h"
#include "fed/wspec.h"
#include "outline/attr.h"
#include "outline/doc.h"
#include "outline/indoc.h"
#include "outline/itype.h"
#include "outline/notify.h"
#include "outline/restable.h"
#include "outline/select.h"
#include "outline/tree.h"
#include "platform/morven/morven.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/user/user.h"
#include "shell/msgbox.h"

namespace {

enum : UINT { IDS_UPDATEOBJECTS = 2749 };
enum : WORD { kStorageInternal = 1 };

DWORD Doc() { return OedObjectClient(); }

HOUTLINE Outline(HOUTLINE outline) { return outline ? outline : DocGetCurrent(); }

// The item's design window, 0 when it has none.
HWND ItemWindow(HOUTLINE outline, HITEM item) {
  WobOutlineScope in(Outline(outline));
  return OutlGetItemHwnd(item);
}

BOOL IsPictureWindow(HWND hwnd) { return hwnd && IsWindow(hwnd) && WobGetObjType(hwnd) == kObjPicture; }
BOOL IsLumoraTable(HWND hwnd) { return hwnd && IsWindow(hwnd) && WobIsLumoraWindow(hwnd); }

void NoteChanged(HOUTLINE outline, HITEM item) {
  WobOutlineScope in(Outline(outline));
  OutlNoteItemChange(ATTR_OWN, item, OutlItemType(item), FALSE);
}

}  // namespace

// ---- the selection -------------------------------------------------------------------------

HITEM OleCurObjectItem(HOUTLINE outline) {
  outline = Outline(outline);
  if (!outline) return 0;
  WobOutlineScope in(outline);
  HITEM first = OutlNextSelected(OutlDocRoot());
  if (!first || OutlNextSelected(first)) return 0;
  if (OutlItemType(first) != ITYP_Pict && !OutlIsLumoraItemInDoc(outline, first)) return 0;
  if (OutlIsIncludedItem(first)) return 0;
  return first;
}

BOOL OleCurItemIsObjectItem(HOUTLINE outline) { return OleCurObjectItem(outline) != 0; }

DWORD OleCurItemObject(HOUTLINE outline) {
  HITEM item = OleCurObjectItem(outline);
  HWND hwnd = item ? ItemWindow(outline, item) : 0;
  if (IsLumoraTable(hwnd)) return OleGetWindowObject(hwnd);   // its server object
  if (!IsPictureWindow(hwnd) || SendMessage(hwnd, PCM_GETKIND, 0, 0) != PIC_OBJECT) return 0;
  return (DWORD)SendMessage(hwnd, PCM_GETHANDLE, 0, 0);
}

BOOL OleCurItemHasObject(HOUTLINE outline) { return OleCurItemObject(outline) != 0; }

BOOL OleCanPaste(WORD flags) {
  return ((flags & 1) && MRVNCANPASTEEMBEDDEDOBJECT()) || ((flags & 2) && MRVNCANPASTELINKEDOBJECT());
}

BOOL OleCanPasteObject(HOUTLINE outline, WORD flags) { return OleCurItemIsObjectItem(outline) && OleCanPaste(flags); }

BOOL OleCanPasteSpecial(HOUTLINE outline) { return OleCurItemIsObjectItem(outline) && MRVNCANPASTESPECIAL(); }

BOOL OleCopyCurObject(HOUTLINE outline, HWND owner, BOOL fEmpty) {
  DWORD object = OleCurItemObject(outline);
  if (!object || !OpenClipboard(owner)) return FALSE;
  if (fEmpty) EmptyClipboard();
  BOOL ok = MRVNCOPY(object);
  CloseClipboard();
  return ok;
}

BOOL OleDoCurObjectVerb(HOUTLINE outline, UINT commandId, UINT firstVerbId) {
  HITEM item = OleCurObjectItem(outline);
  HWND hwnd = item ? ItemWindow(outline, item) : 0;
  DWORD object = OleCurItemObject(outline);
  if (!object || !hwnd || commandId < firstVerbId) return FALSE;
  NoteChanged(outline, item);
  if (!IsPictureWindow(hwnd)) return MRVNDOOBJECTVERB(object, (int)(commandId - firstVerbId), TRUE, TRUE, 0, 0, 0);
  return SendMessage(hwnd, PCM_VERB, commandId - firstVerbId, 0) != 0;
}

// ---- binding -------------------------------------------------------------------------------

void OleLinkToItem(HOUTLINE outline, DWORD object, HITEM item) {
  OleBindObject(Outline(outline), object, item);
  OleSetObjectFlags(object, OBJ_WAITING, TRUE);
}

void OleUnlinkObject(DWORD object) { OleSetObjectFlags(object, OBJ_WAITING, FALSE); }

DWORD OleFindItemObject(HOUTLINE outline, HITEM item) {
  outline = Outline(outline);
  for (DWORD o = MRVNENUMOBJECTS(Doc(), 0); o; o = MRVNENUMOBJECTS(Doc(), o))
    if (OleTestObjectFlags(o, OBJ_WAITING) && OleGetObjectOutline(o) == outline && OleGetObjectItem(o) == item)
      return o;
  return 0;
}

void OleDeleteItemObjects(HOUTLINE outline, HITEM item) {
  if (DWORD o = OleFindItemObject(outline, item)) MRVNDELETEOBJECT(o);
}

void OleDeleteAppObjects() {
  HOUTLINE outline = DocGetCurrent();
  if (!outline) return;
  for (DWORD o = MRVNENUMOBJECTS(Doc(), 0), next; o; o = next) {
    next = MRVNENUMOBJECTS(Doc(), o);   // fetched before the current one goes
    if (OleTestObjectFlags(o, OBJ_WAITING | OBJ_DESIGN) && OleGetObjectOutline(o) == outline) OleDeleteItemObject(o);
  }
}

void OleUpdateItemDescription(HOUTLINE outline, HITEM item, DWORD object) {
  outline = Outline(outline);
  WobOutlineScope in(outline);
  if (OutlItemType(item) != ITYP_Pict) return;
  char text[500] = "";
  if (object) MRVNGETOBJECTDESCRIPTION(object, text, sizeof text);
  AttrSetValueText(item, ITYP_PictFile, text, 1, TRUE);
  if (object) {
    BYTE value[2];
    SetWord(value, 0, kStorageInternal);
    AttrSetEx(item, ITYP_PictStore, ATAG_LIST, value, 2);
  }
  if (outline == DocGetCurrent()) OedRepaintItem(item, 0, FALSE);
}

BOOL OleAttachToSelected(HOUTLINE outline, DWORD object, BOOL* accepted) {
  *accepted = FALSE;
  HITEM item = OleCurObjectItem(outline);
  if (!item || !object) return FALSE;
  {
    WobOutlineScope in(Outline(outline));
    if (!OleSaveObjectToOutline(item, object)) return FALSE;
  }
  NoteChanged(outline, item);
  HWND hwnd = ItemWindow(outline, item);
  if (IsPictureWindow(hwnd)) {
    OleSetObjectWindow(object, hwnd);
    PicLoadRecord load = {PIC_OBJECT | PIC_EXISTING, (const void*)(uintptr_t)object, 0};
    SendMessage(hwnd, PCM_SETCONTENTS, 0, (LPARAM)&load);
  } else if (IsLumoraTable(hwnd)) {
    // The table keeps it as its server object (a different one it kept goes) and its panel
    // shows the object's button.
    OleSetWindowObject(hwnd, object);
    OleSetObjectWindow(object, hwnd);
    WobLumoraRefreshPanel(hwnd);
  }
  *accepted = TRUE;
  OleUpdateItemDescription(outline, item, object);
  return TRUE;
}

// ---- the commands --------------------------------------------------------------------------

namespace {
// A new object of a command: flag 4, attached to the selected item and bound to it; an object
// that could not be stored is deleted.
BOOL Take(HOUTLINE outline, DWORD object) {
  if (!object) return FALSE;
  OleSetObjectFlags(object, OBJ_DESIGN, TRUE);
  BOOL accepted = FALSE;
  HITEM item = OleCurObjectItem(outline);
  OleAttachToSelected(outline, object, &accepted);
  if (!accepted) {
    MRVNDELETEOBJECT(object);
    return FALSE;
  }
  OleSetObjectItem(Outline(outline), object, item);
  return TRUE;
}
}  // namespace

BOOL OleInsertObject(HOUTLINE outline, HWND owner, LPCSTR className) {
  HITEM item = OleCurObjectItem(outline);
  if (!item) return FALSE;
  HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
  DWORD object = MRVNINSERTOBJECT(owner, Doc(), className, 0, 0);
  SetCursor(old);
  if (!object) return FALSE;
  OleSetObjectFlags(object, OBJ_DESIGN, TRUE);
  OleDeleteItemObjects(outline, item);
  // Our objects have no server to wait for: the new one is attached at once (its data stored,
  // the design window given it), then bound as waiting for its server's changes.
  BOOL accepted = FALSE;
  OleAttachToSelected(outline, object, &accepted);
  if (!accepted) {
    MRVNDELETEOBJECT(object);
    return FALSE;
  }
  OleLinkToItem(outline, object, item);
  NoteChanged(outline, item);
  return TRUE;
}

BOOL OlePasteObject(HOUTLINE outline, WORD flags) {
  if (!OleCanPasteObject(outline, flags)) return FALSE;
  DWORD object = (flags & 1) && MRVNCANPASTEEMBEDDEDOBJECT() ? MRVNPASTEOBJECT(Doc()) : 0;
  if (!object && (flags & 2)) object = MRVNPASTELINKEDOBJECT(Doc());
  return Take(outline, object);
}

BOOL OlePasteSpecial(HOUTLINE outline, HWND owner) {
  if (!OleCurItemIsObjectItem(outline)) return FALSE;
  return Take(outline, MRVNPASTESPECIAL(owner, Doc()));
}

BOOL OlePasteFrom(HOUTLINE outline, HWND owner) {
  if (!OleCurItemIsObjectItem(outline)) return FALSE;
  return Take(outline, MRVNPASTEFROM(owner, Doc(), nullptr));
}

BOOL OleClearCurObject(HOUTLINE outline) {
  HITEM item = OleCurObjectItem(outline);
  if (!item || !OleCurItemHasObject(outline)) return FALSE;
  HWND hwnd = ItemWindow(outline, item);
  BOOL lumora = IsLumoraTable(hwnd);
  if (lumora) {
    OleSetWindowObject(hwnd, 0);   // the table's server object goes; its panel offers to insert one
    WobLumoraRefreshPanel(hwnd);
  } else {
    PicLoadRecord load = {PIC_NONE, nullptr, 0};
    SendMessage(hwnd, PCM_SETCONTENTS, 0, (LPARAM)&load);
  }
  // the stored bytes: a picture's in its File Name, a Lumora item's in its own resource
  AttrClearResourceInDoc(Outline(outline), item, lumora ? OutlItemType(item) : (WORD)ITYP_PictFile);
  NoteChanged(outline, item);
  OleUpdateItemDescription(outline, item, 0);
  return TRUE;
}

// ---- notifications and saving --------------------------------------------------------------

BOOL OleObjectNotify(DWORD object, int code) {
  HITEM item = OleGetObjectItem(object);
  HOUTLINE outline = OleGetObjectOutline(object);
  BOOL bound = OleTestObjectFlags(object, OBJ_WAITING);
  switch (code) {
    case 0:
    case 1:
      if (bound) {
        OleUnlinkObject(object);
        if (item && OleCurObjectItem(outline) != item && outline == DocGetCurrent())
          EdcSelectItem(item, TRUE, TRUE, TRUE, 0);
        BOOL accepted = FALSE;
        OleAttachToSelected(outline, object, &accepted);
        if (HWND hwnd = item ? ItemWindow(outline, item) : 0; accepted && IsLumoraTable(hwnd))
          WobLumoraObjectChanged(hwnd, TRUE);
      } else if (HWND hwnd = OleGetObjectWindow(object); hwnd && IsWindow(hwnd) && item) {
        {
          WobOutlineScope in(outline);
          OleSaveObjectToOutline(item, object);
        }
        OleUpdateItemDescription(outline, item, object);
        // A Lumora table copies the server's definition and takes its columns; a picture repaints.
        if (IsLumoraTable(hwnd)) WobLumoraObjectChanged(hwnd, TRUE);
        else OlePictureChanged(hwnd);
      }
      break;
    case 2:
      if (bound) OleDeleteItemObject(object);
      break;
    case 3:
      if (!bound && item) OleUpdateItemDescription(outline, item, object);
      break;
  }
  return TRUE;
}

void OleUpdateObjectsBeforeSave() {
  HOUTLINE outline = DocGetCurrent();
  if (!outline || !Doc()) return;
  BOOL any = FALSE;
  for (DWORD o = MRVNENUMOBJECTS(Doc(), 0); o && !any; o = MRVNENUMOBJECTS(Doc(), o))
    any = OleGetObjectOutline(o) == outline && MRVNISOBJECTACTIVE(o);
  if (!any) return;
  const char* name = EdcFileName()[0] ? EdcFileName() : "(untitled)";
  if (MsgBoxId(OedFrameWindow(), IDS_UPDATEOBJECTS, MB_YESNO | MB_ICONQUESTION, name) != IDYES) return;
  for (DWORD o = MRVNENUMOBJECTS(Doc(), 0), next; o; o = next) {
    next = MRVNENUMOBJECTS(Doc(), o);
    if (OleGetObjectOutline(o) == outline && MRVNISOBJECTACTIVE(o)) MRVNUPDATEOBJECT(o);
  }
}
