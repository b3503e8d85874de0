// Embedded objects of pictures and the engine's object glue: the form's object document (hook
// slot 36), a picture's edit commands on objects (cut, copy, paste, clear, insert, paste from, paste
// link, copy to, paste special), its dropped files, its verbs, the four longs the program keeps in
// each object, the window's waiting objects, the focus window's verbs and menu entry, the active
// objects of a window, saving an object into the outline's resources, and the run-time side of
// the library's notifications. Owns nothing: objects live in the object store. The picture
// messages (picture.cpp), the edit built-ins, the outline editor's object commands and the
// program's notification callback call it.
#include <cstring>

#include "builtins/objects.h"
#include "fed/input.h"
#include "fed/paint.h"
#include "fed/picture.h"
#include "fed/wspec.h"
#include "outline/attr.h"
#include "outline/itype.h"
#include "outline/restable.h"
#include "outline/tree.h"
#include "platform/morven/morven.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/menu/menu.h"
#include "platform/win/user/user.h"
#include "shell/msgbox.h"

namespace {

enum : UINT { IDS_OBJECTNOMEMORY = 2748 };
enum : WORD { kRefreshCode = 0x403 };

// A change of the picture's contents: the changed flag, the repaint and the application's
// AnyEdit (notification 1027 to the parent).
void NoteChanged(HWND hwnd, WORD record) {
  // The record must be the picture's current one. Callers whose command may have created a record
  // fetch it again with PicRecordOf before calling.
  PicContentSetWord28(record, 1);
  InvalidateRect(hwnd, nullptr, TRUE);
  SendMessage(hwnd, PCM_REDRAW, 0, 0);
  if (HWND parent = GetParent(hwnd)) SendMessage(parent, WM_COMMAND, GetDlgCtrlID(hwnd), MAKELONG(hwnd, PCN_CHANGED));
}

// The object becomes the picture's contents (kind 32, an existing object).
BOOL HoldObject(HWND hwnd, DWORD object) {
  // Takes over the object: either the picture accepts it or it is deleted here, so the caller must
  // not use it after FALSE. An object of 0 simply fails, which lets callers pass the result of a
  // library call straight in.
  if (!object) return FALSE;
  PicLoadRecord load = {PIC_OBJECT | PIC_EXISTING, (const void*)(uintptr_t)object, 0};
  if (SendMessage(hwnd, PCM_SETCONTENTS, 0, (LPARAM)&load)) return TRUE;
  MRVNDELETEOBJECT(object);
  return FALSE;
}

BOOL CopyToClipboard(HWND hwnd, DWORD object) {
  if (!OpenClipboard(hwnd)) return FALSE;
  EmptyClipboard();
  BOOL ok = MRVNCOPY(object);
  CloseClipboard();
  return ok;
}

}  // namespace

namespace {
// The one object document shared by all forms, 0 while there is none. Other code here reaches it
// through the hook, by way of PicObjectDocument.
DWORD g_document;
WOBOBJECTNOTIFYPROC g_designNotify;
}  // namespace

DWORD WobObjectDocHook(HWND) { return g_document; }

// A document of 0 also removes the hook. PicObjectDocument then returns 0, and the edit commands,
// file drops and focus verbs are refused.
void WobSetObjectDocument(DWORD doc) {
  g_document = doc;
  KorSetObjectDocument(doc);
  FedSetHookT<FH_OBJECTDOC>(doc ? WobObjectDocHook : nullptr);
}

DWORD WobRegisterObjectClient(LPCSTR docName, LPCSTR module, LPCSTR product) {
  // The record starts zeroed, so fields not set below are 0. Each length passed to lstrcpyn
  // includes the terminator, so longer names are cut to 127, 79, 39 and 47 characters.
  MrvnClientRecord record = {};
  lstrcpyn((LPSTR)record.bytes + mcrDocName, docName, 128);
  lstrcpyn((LPSTR)record.bytes + mcrModuleName, module, 80);
  lstrcpyn((LPSTR)record.bytes + mcrProduct, product, 40);
  lstrcpyn((LPSTR)record.bytes + mcrProduct2, product, 48);
  SetWord(record.bytes, mcrVersion, 16);
  record.notify = WobObjectNotify;
  DWORD client = MRVNREGISTERCLIENT(&record);
  // The client handle serves as the object document. When registration fails, a document set
  // earlier stays in place.
  if (client) WobSetObjectDocument(client);
  return client;
}

void WobSetDesignObjectNotify(WOBOBJECTNOTIFYPROC proc) { g_designNotify = proc; }

// Codes outside 0 to 3 are answered with TRUE and dropped. The design flag stored in the object
// itself decides which side handles the rest: the installed design procedure, or
// OleRunObjectNotify for all other objects.
LONG WobObjectNotify(int code, DWORD object, LPARAM) {
  if (code < 0 || code > 3) return TRUE;
  if (OleTestObjectFlags(object, OBJ_DESIGN)) return g_designNotify ? g_designNotify(object, code) : TRUE;
  return OleRunObjectNotify(object, code);
}

// The hook is asked with the top-level form of the window, or with the window itself when it has
// no form. A window of 0 is allowed and is used for objects looked up by outline item.
DWORD PicObjectDocument(HWND hwnd) {
  auto hook = FedHook<FH_OBJECTDOC>();
  if (!hook) return 0;
  HWND form = hwnd ? WobGetTopLevelObject(hwnd) : 0;
  return hook(form ? form : hwnd);
}

// ---- the four longs ------------------------------------------------------------------------

void OleSetObjectWindow(DWORD object, HWND hwnd) { MRVNSETLONG(object, 0, (LONG)(uintptr_t)hwnd); }
HWND OleGetObjectWindow(DWORD object) { return (HWND)(uintptr_t)(DWORD)MRVNGETLONG(object, 0); }

// The program's longs in an object lie at offsets 0 (window), 4 (flags), 8 (item) and 12
// (outline). Only the given bits change: with flags 5, clearing 4 leaves 1.
void OleSetObjectFlags(DWORD object, WORD bits, BOOL fSet) {
  LONG flags = MRVNGETLONG(object, 4);
  MRVNSETLONG(object, 4, fSet ? flags | bits : flags & ~(LONG)bits);
}
// True when at least one of the bits is set, not only when all are.
BOOL OleTestObjectFlags(DWORD object, WORD bits) { return (MRVNGETLONG(object, 4) & bits) != 0; }

void OleSetObjectItem(HOUTLINE outline, DWORD object, HITEM item) {
  MRVNSETLONG(object, 8, (LONG)item);
  MRVNSETLONG(object, 12, (LONG)outline);
}
HITEM OleGetObjectItem(DWORD object) { return (HITEM)MRVNGETLONG(object, 8); }
HOUTLINE OleGetObjectOutline(DWORD object) { return (HOUTLINE)MRVNGETLONG(object, 12); }

void OleBindObject(HOUTLINE outline, DWORD object, HITEM item) {
  OleSetObjectItem(outline, object, item);
  // The item's window is looked up with the object's own outline in scope, since OutlGetItemHwnd
  // is given only the item. An item without a window leaves the object's window long as it was.
  WobOutlineScope in(outline);
  if (HWND hwnd = OutlGetItemHwnd(item)) OleSetObjectWindow(object, hwnd);
}

DWORD OleGetWindowObject(HWND hwnd) { return (DWORD)WobGetExtLong(hwnd, kExtWindowObject); }

void OleSetWindowObject(HWND hwnd, DWORD object) {
  OleDeleteWindowObjects(hwnd);
  DWORD previous = OleGetWindowObject(hwnd);
  if (previous && previous != object) MRVNDELETEOBJECT(previous);
  WobSetExtLong(hwnd, kExtWindowObject, (LONG)object);
}

// Deletes only objects bound to an outline item; any other object is kept and FALSE returned.
BOOL OleDeleteItemObject(DWORD object) {
  if (!OleGetObjectItem(object)) return FALSE;
  return MRVNDELETEOBJECT(object);
}

// Walks the document from its first object and returns the first one that belongs to the window.
// With bits 0 the flags do not matter.
DWORD OleFindWindowObject(HWND hwnd, WORD bits) {
  DWORD doc = PicObjectDocument(hwnd);
  for (DWORD o = doc ? MRVNENUMOBJECTS(doc, 0) : 0; o; o = MRVNENUMOBJECTS(doc, o))
    if (OleGetObjectWindow(o) == hwnd && (!bits || OleTestObjectFlags(o, bits))) return o;
  return 0;
}

BOOL OleDeleteWindowObjects(HWND hwnd) {
  DWORD doc = PicObjectDocument(hwnd);
  BOOL any = FALSE;
  for (DWORD o = doc ? MRVNENUMOBJECTS(doc, 0) : 0, next; o; o = next) {
    // The successor is fetched before the current object may be deleted, because the enumeration
    // continues from an object that must still exist.
    next = MRVNENUMOBJECTS(doc, o);
    // The object the picture holds as its contents is spared even while it is flagged as waiting.
    // PicContentInsertObject sets that flag before it hands the object to the picture, so the two
    // states can overlap.
    if (OleGetObjectWindow(o) == hwnd && OleTestObjectFlags(o, OBJ_WAITING) && o != (DWORD)PicContentHandle(PicRecordOf(hwnd))) {
      MRVNDELETEOBJECT(o);
      any = TRUE;
    }
  }
  return any;
}

void OleDeleteWaitingItemObjects(HOUTLINE outline, HITEM item) {
  DWORD doc = PicObjectDocument(0);
  for (DWORD o = doc ? MRVNENUMOBJECTS(doc, 0) : 0, next; o; o = next) {
    next = MRVNENUMOBJECTS(doc, o);
    // Both item and outline must match, as an item handle means something only together with its
    // outline.
    if (OleGetObjectItem(o) == item && OleGetObjectOutline(o) == outline && OleTestObjectFlags(o, OBJ_WAITING))
      MRVNDELETEOBJECT(o);
  }
}

// ---- the picture's object commands ---------------------------------------------------------

BOOL PicContentInsertObject(HWND hwnd, LPCSTR className) {
  DWORD doc = PicObjectDocument(hwnd);
  DWORD object = doc ? MRVNINSERTOBJECT(hwnd, doc, className, 0, 0) : 0;
  if (!object) return FALSE;
  // Older waiting objects of the window go only after the new one was created, so a cancelled or
  // failed insertion loses nothing. It must also happen before the new object is flagged below, or
  // the new object would be deleted with them.
  OleDeleteWindowObjects(hwnd);
  OleSetObjectWindow(object, hwnd);
  OleSetObjectFlags(object, OBJ_WAITING, TRUE);
  // Our store has no server to wait for: the new object shows at once.
  return HoldObject(hwnd, object);
}

// Commands 768 (cut), 769 (copy) and 777 (copy to) send the contents out; 771 clears; 770, 773,
// 775, 776 and 778 bring an object in through HoldObject. Only commands that change the contents
// reach NoteChanged at the end.
BOOL PicEditCommand(HWND hwnd, WORD record, UINT command) {
  DWORD doc = PicObjectDocument(hwnd);
  if (!doc || !PicContentCanEdit(hwnd, record, command)) return FALSE;
  DWORD held = PicContentHasObject(record) ? PicContentHandle(record) : 0;
  BOOL changed = FALSE;
  switch (command) {
    case 768:
    case 769:
    case 777: {
      DWORD object = held;
      BOOL temporary = !object;
      if (temporary) {
        // a bitmap travels as a picture object made from its stored bytes
        DWORD size = PicContentSize(record);
        BYTE* bytes = size ? new BYTE[size] : nullptr;
        // The object is made only when all stored bytes were delivered; otherwise it stays 0 and
        // the command fails after the buffer is freed.
        if (bytes && PicContentBytes(record, bytes, size) == size) object = MrvnCreatePictureObject(doc, bytes, size);
        delete[] bytes;
        if (!object) return FALSE;
      }
      BOOL ok = command == 777 ? MRVNCOPYTO(hwnd, object, nullptr) : CopyToClipboard(hwnd, object);
      // The temporary object is deleted before the result is looked at, so it goes on success and
      // failure alike. An object held by the picture is left alone.
      if (temporary) MRVNDELETEOBJECT(object);
      if (!ok) return FALSE;
      // A cut clears the picture only after the copy succeeded, so a clipboard that cannot be
      // opened costs no contents. Copy and copy to end here, as they change nothing.
      if (command != 768) return TRUE;
      PicClearContents(hwnd, record, TRUE);
      changed = TRUE;
      break;
    }
    case 771:
      PicClearContents(hwnd, record, TRUE);
      changed = TRUE;
      break;
    case 770: {
      // An embedded object is preferred; a link is tried only when the clipboard yields none. If
      // both give 0, HoldObject returns FALSE and the picture stays unchanged.
      DWORD object = MRVNPASTEOBJECT(doc);
      if (!object) object = MRVNPASTELINKEDOBJECT(doc);
      changed = HoldObject(hwnd, object);
      break;
    }
    case 773:
      changed = PicContentInsertObject(hwnd, nullptr);
      break;
    case 775:
      changed = HoldObject(hwnd, MRVNPASTEFROM(hwnd, doc, nullptr));
      break;
    case 776:
      changed = HoldObject(hwnd, MRVNPASTELINKEDOBJECT(doc));
      break;
    case 778:
      changed = HoldObject(hwnd, MRVNPASTESPECIAL(hwnd, doc));
      break;
  }
  if (changed) NoteChanged(hwnd, PicRecordOf(hwnd));   // a paste may have made the record
  return changed;
}

// A verb that ran successfully counts as a change of the contents, whether or not it altered the
// object.
BOOL PicRunVerb(HWND hwnd, WORD record, int verb) {
  if (!PicContentHasObject(record)) return FALSE;
  if (!MRVNDOOBJECTVERB(PicContentHandle(record), verb, TRUE, TRUE, 0, 0, 0)) return FALSE;
  NoteChanged(hwnd, record);
  return TRUE;
}

BOOL PicDropFiles(HWND hwnd, HANDLE drop) {
  DWORD doc = PicObjectDocument(hwnd);
  // The index 0xFFFF asks for the number of files. Only a drop of exactly one file is taken, since
  // a picture holds one object.
  if (!doc || DragQueryFile(drop, 0xFFFF, nullptr, 0) != 1) return FALSE;
  char name[260];
  if (!DragQueryFile(drop, 0, name, sizeof name)) return FALSE;
  HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
  BOOL ok = HoldObject(hwnd, MRVNPACKAGEFILE(doc, name));
  SetCursor(old);
  if (ok) NoteChanged(hwnd, PicRecordOf(hwnd));
  return ok;
}

// ---- the window's object after a change ----------------------------------------------------

void OlePictureChanged(HWND picture) {
  // The handle comes from a long stored in the object and may outlive its window, hence the check.
  if (!picture || !IsWindow(picture)) return;
  SendMessage(picture, PCM_BOUNDS, 0, 0);
  SendMessage(picture, PCM_REDRAW, 1, 0);
  HWND parent = GetParent(picture);
  if (parent) {
    // The parent is repainted at once because the picture's bounds may have changed, which can
    // uncover parts of the form around it.
    InvalidateRect(parent, nullptr, TRUE);
    UpdateWindow(parent);
  }
  // The changed flag and the parent's notification apply only to a running form in user mode;
  // elsewhere the picture is just redrawn.
  if (WobIsUserMode() && WobIsRunMode(picture)) {
    SendMessage(picture, PCM_SETCHANGED, 1, 0);
    if (parent) SendMessage(parent, WM_COMMAND, GetDlgCtrlID(picture), MAKELONG(picture, kRefreshCode));
  }
}

BOOL OleRunObjectNotify(DWORD object, int code) {
  // Only codes 0 and 1 have an effect at run time. The answer is TRUE on every path, even when the
  // object has no living window.
  if (code != 0 && code != 1) return TRUE;
  HWND picture = OleGetObjectWindow(object);
  if (!picture || !IsWindow(picture)) return TRUE;
  if (OleTestObjectFlags(object, OBJ_WAITING)) {
    // The flag is cleared before the load, so a further notification that arrives while the
    // picture takes the object is handled as an ordinary change and does not start a second load.
    OleSetObjectFlags(object, OBJ_WAITING, FALSE);
    PicLoadRecord load = {PIC_OBJECT | PIC_EXISTING, (const void*)(uintptr_t)object, 0};
    if (SendMessage(picture, PCM_SETCONTENTS, 0, (LPARAM)&load)) {
      SendMessage(picture, PCM_REDRAW, 1, 0);
      if (HWND parent = GetParent(picture))
        SendMessage(parent, WM_COMMAND, GetDlgCtrlID(picture), MAKELONG(picture, kRefreshCode));
    }
  } else {
    OlePictureChanged(picture);
  }
  return TRUE;
}

// ---- the focus window's verbs and menu entry -----------------------------------------------

namespace {
// The picture with the focus when its form has an object document, else 0.
HWND FocusPicture() {
  HWND focus = GetFocus();
  // The focus may be in a window that is not the engine's, so that is tested before its object
  // type is asked for.
  if (!focus || !WobIsEngineWindow(focus) || WobGetObjType(focus) != kObjPicture) return 0;
  return PicObjectDocument(focus) ? focus : 0;
}
}  // namespace

BOOL OleDoFocusVerb(UINT commandId, UINT baseId) {
  HWND picture = FocusPicture();
  // The verb number is the distance from baseId, so id 2003 with base 2000 runs verb 3. A smaller
  // id must be refused, as the unsigned subtraction would wrap to a huge number.
  if (!picture || commandId < baseId) return FALSE;
  return SendMessage(picture, PCM_VERB, commandId - baseId, 0) != 0;
}

BOOL OleSetFocusMenuState(HMENU menu, int entry, UINT firstId, UINT lastId) {
  HWND picture = FocusPicture();
  DWORD doc = picture ? PicObjectDocument(picture) : 0;
  DWORD object = 0;
  // The object is passed on only when the picture holds one and its style is editable. Otherwise
  // it stays 0, and the menu entry is still brought up to date for the state without an object.
  if (picture && SendMessage(picture, PCM_GETKIND, 0, 0) == PIC_OBJECT &&
      (SendMessage(picture, FGM_GETSTYLE, 0, 0) & FBS_EDITABLE))
    object = (DWORD)SendMessage(picture, PCM_GETHANDLE, 0, 0);
  // The id range includes both ends: 100 to 109 gives 10 verbs.
  return MRVNSETMENUSTATE(menu, doc, object, entry, firstId, (int)(lastId - firstId + 1));
}

int OleObjectMenuText(HWND, char* buffer, int maxLength) {
  if (!buffer || maxLength <= 0) return 0;
  // The library writes its text only into a menu, so a scratch menu with one empty entry is passed
  // with no document and no object, and the text is read back from position 0.
  HMENU scratch = CreatePopupMenu();
  AppendMenu(scratch, MF_STRING, 0, "");
  MRVNSETMENUSTATE(scratch, 0, 0, 0, 0, 10);
  int n = GetMenuString(scratch, 0, buffer, maxLength, MF_BYPOSITION);
  DestroyMenu(scratch);
  return n;
}

BOOL OleHasLinkedObjects(DWORD doc) { return MRVNHASLINKEDOBJECTS(doc); }
BOOL OleLinkProperties(HWND hwnd, DWORD doc) { return MRVNLINKPROPERTIES(hwnd, doc); }

namespace {
// A window of 0 accepts every object. Otherwise the object must be shown in that window or in one
// of its descendants, and an object without a window does not match.
BOOL ShowsIn(DWORD object, HWND hwnd) {
  HWND shown = OleGetObjectWindow(object);
  return !hwnd || (shown && (shown == hwnd || IsChild(hwnd, shown)));
}
}  // namespace

BOOL OleAnyActiveObject(HWND hwnd, DWORD doc) {
  for (DWORD o = MRVNENUMOBJECTS(doc, 0); o; o = MRVNENUMOBJECTS(doc, o))
    if (MRVNISOBJECTACTIVE(o) && ShowsIn(o, hwnd)) return TRUE;
  return FALSE;
}

// Updates the active objects shown in the window, or all active ones for a window of 0. TRUE says
// only that the walk is finished, not that each update worked.
BOOL OleUpdateObjects(HWND hwnd, DWORD doc) {
  for (DWORD o = MRVNENUMOBJECTS(doc, 0), next; o; o = next) {
    next = MRVNENUMOBJECTS(doc, o);   // an update's notification may replace the object
    if (MRVNISOBJECTACTIVE(o) && ShowsIn(o, hwnd)) MRVNUPDATEOBJECT(o);
  }
  return TRUE;
}

// ---- saving an object into the outline -----------------------------------------------------

BOOL OleSaveObjectToOutline(HITEM item, DWORD object) {
  if (!item || !object) return FALSE;
  DWORD size = MRVNGETOBJECTSIZE(object);
  HGLOBAL block = size ? GlobalAlloc(GMEM_MOVEABLE, size) : 0;
  BYTE* bytes = block ? (BYTE*)GlobalLock(block) : nullptr;
  // An object of size 0 ends here too, with the same message as a failed allocation.
  if (!bytes) {
    if (block) GlobalFree(block);
    MsgBoxId(0, IDS_OBJECTNOMEMORY, MB_ICONEXCLAMATION | MB_OK);
    return FALSE;
  }
  BOOL ok = MRVNGETOBJECTBYTES(object, bytes, size) == size;
  if (ok) {
    // a picture keeps it in the resource of its File Name, any other item in its own
    WORD attr = OutlItemType(item) == ITYP_Pict ? (WORD)ITYP_PictFile : OutlItemType(item);
    // The File Name child has to exist before a resource can be attached to it, so it is inserted
    // when the picture has none.
    if (attr == ITYP_PictFile && !OutlFindChild(item, ITYP_PictFile, FALSE)) OutlInsertLastChild(item, ITYP_PictFile, nullptr);
    WORD res = AttrSetResourceInDoc(0, item, attr, nullptr, RES_OLE, bytes, size);
    // The resource's long records that the bytes are an object. Saving counts as done only when
    // both the resource and this mark were stored.
    ok = res && ResSetLong(0, res, PIC_OBJECT);
    if (!ok) MsgBoxId(0, IDS_OBJECTNOMEMORY, MB_ICONEXCLAMATION | MB_OK);
  }
  // The block is just a transfer buffer and is released after success and failure alike; the
  // object itself is not deleted.
  GlobalUnlock(block);
  GlobalFree(block);
  return ok;
}
