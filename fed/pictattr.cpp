// Picture attributes of pictures and picture buttons: the picture kind by file extension,
// loading the item's picture (the copy stored in the outline or the file its attribute names)
// with the messages 2047 and 2048, the fit and scaling, the transparent colour, and the
// compile-time storage of a picture file in the outline's resources.
// The creation walk (create.cpp), the picture built-ins and the compiler driver call it.
#include <cstring>

#include "compiler/compiler.h"
#include "fed/picture.h"
#include "fed/wspec.h"
#include "outline/attr.h"
#include "outline/itype.h"
#include "outline/restable.h"
#include "outline/tree.h"
#include "shell/msgbox.h"

namespace {

enum : UINT {
  IDS_PICEXTENSION = 2047, IDS_PICLOAD = 2048, IDS_PICNOSTORE = 2721, IDS_PICUNKNOWN = 2722,
  IDS_CANTREAD = 2028, IDS_NORESMEMORY = 2120,
};
enum : WORD { kStoreInternal = 1 };

// The item's picture attribute: File Name, else Picture File Name.
WORD PictureAttr(HITEM item) {
  // File Name wins when an item carries both attributes. A result of 0 means that the item names
  // no picture at all, and the callers then stop without an error.
  if (OutlFindChild(item, ITYP_PictFile, FALSE)) return ITYP_PictFile;
  if (OutlFindChild(item, ITYP_PictFile2, FALSE)) return ITYP_PictFile2;
  return 0;
}

}  // namespace

// Reads the resource attached to a picture attribute. With a null data pointer only info is
// filled, so a caller can look at the kind before paying for the load. Otherwise *data receives a
// buffer that the caller must release with MemFreeHeadered, and info->length becomes the size
// really loaded. On a failed load info is already filled although the answer is FALSE.
BOOL WobGetPictureResource(HOUTLINE outline, HITEM item, WORD attributeType, PicResourceInfo* info, BYTE** data) {
  WORD res = AttrGetResourceInDoc(outline, item, attributeType);
  if (!res) return FALSE;
  info->length = ResGetDataLength(outline, res);
  info->kind = ResGetLong(outline, res);
  if (!data) return TRUE;
  DWORD size = 0;
  *data = ResGetData(outline, res, &size);
  if (!*data) return FALSE;
  info->length = size;
  return TRUE;
}

// Walks back from the end of the name to the last dot or path separator. "c:\a.b\pic" stops at the
// second backslash and gives PIC_NONE, so a dot in a directory name is not mistaken for an
// extension. *extension points into fileName, at the place where the walk stopped, and is null
// only for a null name. AnsiPrev steps by whole characters, which keeps a double-byte trail byte
// from passing for a separator.
WORD PicFileKind(LPCSTR fileName, LPCSTR* extension, BOOL fPictureControl) {
  if (extension) *extension = nullptr;
  if (!fileName) return PIC_NONE;
  LPCSTR p = fileName + strlen(fileName);
  while (p > fileName) {
    p = AnsiPrev(fileName, p);
    if (*p == '.' || *p == '\\' || *p == '/') break;
  }
  if (extension) *extension = p;
  if (*p != '.') return PIC_NONE;
  // pictureOnly marks the types that are loaded as embedded objects; for a picture button these
  // count as unknown.
  struct Ext { const char* text; WORD kind; BOOL pictureOnly; };
  static const Ext kKinds[] = {{".bmp", PIC_BITMAP, FALSE}, {".dib", PIC_BITMAP, FALSE}, {".ico", PIC_ICON, FALSE},
                               {".tif", PIC_OBJECT, TRUE},  {".pcx", PIC_OBJECT, TRUE},  {".wmf", PIC_OBJECT, TRUE},
                               {".gif", PIC_OBJECT, TRUE}};
  for (const Ext& e : kKinds)
    if (!strcasecmp(p, e.text) && (fPictureControl || !e.pictureOnly)) return e.kind;
  return PIC_NONE;
}

// Sends the contents to the window as a PicLoadRecord. A PIC_FILE request gets its kind from the
// extension here, so callers need not fill the kind bits; an unknown extension answers FALSE and
// leaves the present contents alone, while an empty name turns into a request to clear.
BOOL PicSetWindowPicture(HWND hwnd, WORD flags, const void* data, DWORD size, BOOL fClear) {
  if ((flags & PIC_FILE) && !(flags & PIC_NONE)) {
    if (!data || !*(LPCSTR)data) {
      flags = PIC_NONE;
    } else {
      WORD kind = PicFileKind((LPCSTR)data, nullptr, WobGetObjType(hwnd) == kObjPicture);
      if (kind == PIC_NONE) return FALSE;
      flags = (WORD)((flags & ~PIC_KINDMASK) | kind);
    }
  }
  if (fClear) SendMessage(hwnd, PCM_REDRAW, 0, 0);
  PicLoadRecord load = {flags, data, size};
  return (BOOL)SendMessage(hwnd, PCM_SETCONTENTS, 0, (LPARAM)&load);
}

// Answers TRUE even when the picture cannot be loaded: the user hears of that through the message
// boxes, and the window is left without a picture.
BOOL WobApplyPictureFile(HWND hwnd, BOOL fClear) {
  HITEM item;
  HOUTLINE outline;
  WORD type;
  if (!WobWindowItemLookup(hwnd, &item, &outline, &type)) return TRUE;
  WobOutlineScope in(outline);
  WORD attr = PictureAttr(item);
  if (!attr) return TRUE;
  // The copy stored at compile time serves user mode (and embedded objects at any time).
  BYTE* stored = nullptr;
  DWORD storedSize = 0;
  WORD flags = 0;
  PicResourceInfo info;
  // The first call fetches only the kind, the second loads the bytes once the copy is known to be
  // wanted. If that load fails, stored remains null and the named file is tried instead.
  if (WobGetPictureResource(outline, item, attr, &info, nullptr) && (WobIsUserMode() || info.kind == PIC_OBJECT) &&
      WobGetPictureResource(outline, item, attr, &info, &stored)) {
    storedSize = info.length;
    flags = (WORD)((info.kind & PIC_KINDMASK) | PIC_MEMORY);
  }
  char name[260] = "";
  // The name is read even when the stored copy is used, because the load failure message shows it.
  AttrGetChildText(item, attr, name, sizeof name);
  const void* data = stored;
  DWORD size = storedSize;
  if (!stored) {
    LPCSTR ext = nullptr;
    if (!name[0]) {
      flags = PIC_NONE;
    } else if (PicFileKind(name, &ext, WobGetObjType(hwnd) == kObjPicture) == PIC_NONE) {
      MsgBoxId(GetParent(hwnd), IDS_PICEXTENSION, MB_ICONEXCLAMATION | MB_OK, ext ? ext : "");
      flags = PIC_NONE;
    } else {
      flags = PIC_FILE;
      data = name;
      size = (DWORD)strlen(name);
    }
  }
  if (!PicSetWindowPicture(hwnd, flags, flags == PIC_NONE ? nullptr : data, size, fClear) && flags != PIC_NONE)
    MsgBoxId(GetParent(hwnd), IDS_PICLOAD, MB_ICONEXCLAMATION | MB_OK, name);
  // A design window's object belongs to its item: the outline side hears of its changes.
  if (!WobIsRunMode(hwnd) && SendMessage(hwnd, PCM_GETKIND, 0, 0) == PIC_OBJECT) {
    DWORD object = (DWORD)SendMessage(hwnd, PCM_GETHANDLE, 0, 0);
    OleSetObjectFlags(object, OBJ_DESIGN, TRUE);
    OleSetObjectItem(outline, object, item);
  }
  // The load record points into this buffer, so it may be freed only after the contents message
  // has returned.
  if (stored) MemFreeHeadered(stored);
  return TRUE;
}

void WobSetPictureFit(HWND hwnd, WORD fit, WORD widthPercent, WORD heightPercent, BOOL fClear) {
  if (fClear) SendMessage(hwnd, PCM_REDRAW, 0, 0);
  SendMessage(hwnd, PCM_SETFIT, fit, MAKELONG(widthPercent, heightPercent));
}

void WobApplyPictureFit(HWND hwnd, BOOL fRedraw) {
  HITEM item;
  HOUTLINE outline;
  WORD type;
  if (!WobWindowItemLookup(hwnd, &item, &outline, &type)) return;
  static const WORD kFits[] = {PIC_FitScale, PIC_FitSizeToFit, PIC_FitBestFit};
  WORD choice = AttrCacheGetWord(outline, item, ITYP_PictFit);
  // Choices 0, 1 and 2 index the table; a larger value falls back to plain scaling. A width or
  // height percentage that is missing, zero or negative becomes 100, so the picture never shrinks
  // to nothing through an unset attribute.
  WORD fit = choice < 3 ? kFits[choice] : (WORD)PIC_FitScale;
  int w = 0, h = 0;
  AttrCacheGetInt(outline, item, ITYP_ScaleWidth, &w);
  AttrCacheGetInt(outline, item, ITYP_ScaleHeight, &h);
  WobSetPictureFit(hwnd, fit, (WORD)(w > 0 ? w : 100), (WORD)(h > 0 ? h : 100), fRedraw);
}

void WobSetPictureTransparentColor(HWND hwnd, DWORD color, BOOL fRedraw) {
  if (fRedraw && WobHoldsPicture(hwnd)) SendMessage(hwnd, PCM_REDRAW, 0, 0);
  SendMessage(hwnd, PCM_SETTRANSPARENT, 0, (LPARAM)color);
}

void WobApplyPictureTransparency(HWND hwnd, BOOL fRedraw) {
  HITEM item;
  HOUTLINE outline;
  WORD type;
  if (!WobWindowItemLookup(hwnd, &item, &outline, &type)) return;
  WobOutlineScope in(outline);
  if (!OutlFindChild(item, ITYP_ColorTransparent, FALSE)) return;
  WORD value = AttrCacheGetWord(outline, item, ITYP_ColorTransparent);
  DWORD rgb = AttrColorToRgb(value);
  // Colour values from 0x03000000 up are not plain RGB colours and mean that nothing is
  // transparent.
  WobSetPictureTransparentColor(hwnd, rgb >= 0x03000000 ? kPicNoTransparent : rgb, fRedraw);
}

DWORD WobGetPictureTransparentColor(HWND hwnd) { return (DWORD)SendMessage(hwnd, PCM_GETTRANSPARENT, 0, 0); }

// Runs at compile time. TRUE covers both a stored picture and an item with nothing to store: no
// picture attribute, an empty name, or a picture that is not set to internal storage. That setting
// is looked at only for ITYP_Pict; other item types go on to be stored. FALSE follows a reported
// compile error.
BOOL PicLoadFileIntoOutline(HITEM item) {
  WORD attr = PictureAttr(item);
  if (!attr) return TRUE;
  if (OutlItemType(item) == ITYP_Pict && AttrGetChoiceOrDefault(item, ITYP_PictStore) != kStoreInternal) return TRUE;
  // An embedded object already in the outline is left as it is; reading the file again would
  // replace it.
  if (WORD res = AttrGetResourceInDoc(0, item, attr)) {
    WORD resType = 0;
    ResGetType(0, res, &resType);
    if (resType == RES_OLE || (resType == RES_DATA && ResGetLong(0, res) == PIC_OBJECT)) return TRUE;
  }
  char name[260] = "";
  AttrGetChildText(item, attr, name, sizeof name);
  if (!name[0]) return TRUE;
  WORD kind = PicFileKind(name, nullptr, OutlItemType(item) == ITYP_Pict);
  WORD resType;
  if (kind == PIC_OBJECT) {
    resType = RES_PASTEFROM;
  } else if (kind == PIC_ICON) {
    resType = RES_ICON;
  } else if (kind == PIC_BITMAP) {
    HFILE f = _lopen(name, OF_READ);
    // Seeking to the end yields the length, and the second seek returns to the start for the read
    // below.
    LONG length = f == HFILE_ERROR ? -1 : _llseek(f, 0, 2);
    if (f == HFILE_ERROR || length < 0 || _llseek(f, 0, 0) != 0) {
      if (f != HFILE_ERROR) _lclose(f);
      CmpReportError(item, 0, IDS_PICNOSTORE);
      return FALSE;
    }
    char head[2] = {0, 0};
    // Asking for no more than the file holds lets a file of 0 or 1 bytes pass, so that a short
    // read here means a real read error.
    UINT want = length < 2 ? (UINT)length : 2;
    UINT got = _lread(f, head, want);
    _lclose(f);
    if (got != want) {
      CmpReportError(item, 0, IDS_CANTREAD);
      return FALSE;
    }
    // The extension alone does not settle the resource type: only a file that starts with "BM" is
    // stored as RES_BITMAP, and other contents go in as plain data.
    resType = length > 1 && head[0] == 'B' && head[1] == 'M' ? RES_BITMAP : RES_DATA;
  } else {
    CmpReportError(item, 0, IDS_PICUNKNOWN);
    return FALSE;
  }
  WORD res = AttrSetResourceInDoc(0, item, attr, name, resType, nullptr, 0);
  // The kind is kept in the resource's long, where WobGetPictureResource finds it at run time. If
  // a step fails after the resource was attached, the attribute is detached from it again, so no
  // resource without a valid kind stays behind.
  if (!res || !ResSetLong(0, res, kind) || !ResRefresh(0, res)) {
    if (res) AttrSetResourceHandleInDoc(0, item, attr, 0);
    CmpReportError(item, 0, IDS_NORESMEMORY);
    return FALSE;
  }
  return TRUE;
}
