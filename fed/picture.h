// The picture layer: bitmap pictures held as device-independent bitmaps (PicDib: loading BMP
// and DIB images in both header forms, palettes, stretched, transparent and disabled drawing
// with a device-bitmap cache, BMP file images), icons and cursors from .ico and .cur images,
// the picture content record (PicContent) of pictures and picture buttons with its picture
// messages, the drawing of contents in the three fits, and the picture attributes of items.
// Picture windows ("Fdx:RealFrame"), push and option buttons, the form painter, the picture
// built-ins and the compiler driver call it.
#pragma once

#include "fed/wob.h"
#include "platform/win/gdi/gdi.h"

// ---- bitmap pictures (PicDib) -------------------------------------------------------------
// A picture is a local handle (0: none). The loaders check every size and offset against the
// bytes they are given; images come in both header forms (40-byte and 12-byte), with or without
// the 14-byte "BM" file header.
typedef HLOCAL HPICDIB;
HPICDIB PicDibFromImage(const BYTE* image, DWORD size);
HPICDIB PicDibFromPackedDib(const BYTE* image, DWORD size);
HPICDIB PicLoadDibFile(LPCSTR fileName);
void PicDibFree(HPICDIB pic);
BOOL PicDibGetHeader(HPICDIB pic, BITMAPINFOHEADER* header);
HPALETTE PicDibPalette(HPICDIB pic);
HGLOBAL PicDibPackedDib(HPICDIB pic, DWORD* size);
void PicDibSetCaching(HPICDIB pic, BOOL fKeep);
BOOL PicDibHasCache(HPICDIB pic);
// Draw the source rectangle of the picture into the destination rectangle (palette 0: the
// picture's own). With a brush the transparent colour shows the brush; the disabled look draws
// the picture embossed in the button colours.
BOOL PicDrawDib(HDC hdc, int x, int y, int width, int height, HPICDIB pic, int srcLeft, int srcTop, int srcRight,
                int srcBottom, DWORD rop, HPALETTE palette);
BOOL PicDrawDibTransparent(HDC hdc, int x, int y, int width, int height, HPICDIB pic, int srcLeft, int srcTop,
                           int srcRight, int srcBottom, DWORD rop, HPALETTE palette, COLORREF transparent,
                           HBRUSH background);
BOOL PicDrawDibEx(HDC hdc, int x, int y, int width, int height, HPICDIB pic, int srcLeft, int srcTop, int srcRight,
                  int srcBottom, DWORD rop, HPALETTE palette, COLORREF transparent, HBRUSH background,
                  BOOL fDisabledLook);
BOOL PicStretchDib(HDC hdc, int x, int y, int width, int height, HGLOBAL packedDib, int srcX, int srcY,
                   int srcWidth, int srcHeight, DWORD rop);
BOOL PicMakeTransparentMask(HDC hdc, HDC source, COLORREF color, int x, int y, int width, int height, HBITMAP* mask,
                            HBITMAP* colorCopy);
void PicDrawDisabled(HDC hdc, int x, int y, int width, int height, HDC source);
void PicCopyMaybeDisabled(HDC hdc, int x, int y, int width, int height, HDC source, BOOL fDisabled);
// The BMP file image ("BM", sizes, bfOffBits, the packed DIB); 0 without DIB or room.
DWORD PicDibToFileImage(HPICDIB pic, BYTE* buffer, DWORD bufferSize);
DWORD PicDibFileImageSize(HPICDIB pic);
// Reading from an open file: the header and colour table (an information block of the 40-byte
// header and RGBQUADs), and the whole packed DIB of a file.
HGLOBAL PicReadDibHeader(HFILE file, DWORD* infoSize);
HGLOBAL PicReadDibFile(LPCSTR fileName, DWORD* size);
// The header rules: a 12- or 40-byte header (at most avail bytes) as a completed 40-byte header;
// FALSE for a header we refuse.
BOOL PicFixHeader(const BYTE* header, DWORD avail, BITMAPINFOHEADER* out);
HPALETTE PicCreateDibPalette(const BITMAPINFO* info);
HPALETTE PicCreatePaletteFromInfo(HGLOBAL infoBlock);
DWORD PicColorCount(const BITMAPINFOHEADER* header);
DWORD PicColorTableSize(const BITMAPINFOHEADER* header);
void PicEnableMaskCache();
void PicFreeMaskCache();
// A packed DIB of a device bitmap with the palette's colours (0: the default palette).
HGLOBAL PicDibFromBitmap(HBITMAP bitmap, int bitsPerPixel, HPALETTE palette);
HGLOBAL PicDibFromBitmapEx(HBITMAP bitmap, DWORD compression, int bitsPerPixel, HPALETTE palette, UINT usage);
// The local blocks of pictures come from a sub-heap once one is set (a second call is refused).
BOOL PicSetLocalHeap(WORD subHeap);
HLOCAL PicLocalAlloc(UINT flags, UINT bytes);
void PicLocalFree(HLOCAL h);
void* PicLocalLock(HLOCAL h);
void PicLocalUnlock(HLOCAL h);
UINT PicSystemPaletteCount(HDC hdc);
// Bounded copies: count bytes between blocks the caller has checked, and read from a file in
// pieces of 32 KB (FALSE when a piece comes short).
void PicHugeCopy(void* destination, const void* source, DWORD count);
BOOL PicHugeRead(HFILE file, void* buffer, DWORD count);

// ---- icon and cursor images ---------------------------------------------------------------
// Directory entries are 16 bytes; the best entry's index, or -1 (no entry of the best size).
int PicBestIconEntry(const BYTE* entries, int count);
int PicBestCursorEntry(const BYTE* entries, int count);
HICON PicMakeIcon(HINSTANCE hInstance, HDC hdc, const BYTE* image, DWORD size, int* width, int* height);
HCURSOR PicMakeCursor(HINSTANCE hInstance, HDC hdc, int hotX, int hotY, const BYTE* image, DWORD size, int* width,
                      int* height);
HICON PicLoadIconFile(HINSTANCE hInstance, LPCSTR fileName, int* width, int* height);
HICON PicLoadIconImage(HINSTANCE hInstance, const BYTE* image, DWORD size, int* width, int* height);
HANDLE PicLoadCursorFile(HINSTANCE hInstance, LPCSTR fileName, BOOL* isIcon, int* width, int* height);
HANDLE PicLoadCursorImage(HINSTANCE hInstance, const BYTE* image, DWORD size, BOOL* isIcon, int* width, int* height);

// ---- picture content records (PicContent) -------------------------------------------------
// 32 bytes, addressed by local handle in a segment of their own.
enum : int {
  PCO_SCALEX = 0, PCO_SCALEY = 2, PCO_FIT = 4, PCO_KIND = 6, PCO_HANDLE = 8, PCO_WIDTH = 10,
  PCO_HEIGHT = 12, PCO_TRANSPARENT = 14, PCO_FRAMES = 18, PCO_IMAGE = 20, PCO_OBJECT = 24,
  PCO_CHANGED = 28, PCO_STYLE = 30, kPicContentSize = 32,
};
enum : WORD { PIC_FitScale = 1, PIC_FitSizeToFit = 2, PIC_FitBestFit = 4 };
// Kinds and load flags: 1 the data is a file name, 2 bytes in memory, 0x800 an existing object.
enum : WORD {
  PIC_FILE = 1, PIC_MEMORY = 2, PIC_ICON = 4, PIC_BITMAP = 8, PIC_NONE = 16, PIC_OBJECT = 32,
  PIC_KINDMASK = 0x3C, PIC_EXISTING = 0x800,
};
constexpr DWORD kPicNoTransparent = 0x30000000;   // what callers send for "none"
constexpr DWORD kPicTransparentNone = 0x60000000; // what a record answers without one
// The picture messages.
enum : UINT {
  PCM_REDRAW = 1081, PCM_SETCONTENTS = 1574, PCM_SETFIT = 1575, PCM_OBJECTBOUNDS = 1576, PCM_GETPALETTE = 1577,
  PCM_RELEASEBITMAP = 1578, PCM_SETTRANSPARENT = 1579, PCM_GETKIND = 1580, PCM_GETTRANSPARENT = 1582,
  PCM_GETHANDLE = 1583, PCM_VERB = 1584, PCM_BOUNDS = 1585, PCM_CANEDIT = 1586, PCM_GETSIZE = 1587,
  PCM_GETBYTES = 1588, PCM_EDIT = 1589, PCM_SETCHANGED = 1590, PCM_GETCHANGED = 1591, PCM_DESCRIPTION = 1592,
  PCM_SETFRAMES = 1593, PCM_SETIMAGE = 1594, PCM_SETSTYLE = 1595,
  PCM_CLICKPOS = 1040, PCN_CLICK = 1025, PCN_DBLCLK = 1026, PCN_CHANGED = 1027,
};
// The record of PCM_SETCONTENTS.
struct PicLoadRecord {
  WORD flags;
  const void* data;   // a file name or the bytes
  DWORD size;
};

WORD PicContentNew();
void PicContentFree(WORD record);
BYTE* PicContentLock(WORD record);   // the 32 bytes, 0 for no record (valid until the next new)
BOOL PicContentSetFit(HWND hwnd, WORD record, WORD scaleX, WORD scaleY, WORD fit);
WORD PicContentGetFit(HWND hwnd, WORD record, WORD* scaleX, WORD* scaleY);
BOOL PicContentSetFrames(HWND hwnd, WORD record, WORD count);
BOOL PicContentSetWord20(HWND hwnd, WORD record, WORD value);
BOOL PicContentSetWord30(HWND hwnd, WORD record, WORD value);
void PicContentSetWord28(WORD record, WORD value);
WORD PicContentGetWord28(WORD record);
int PicContentKind(WORD record);
DWORD PicContentHandle(WORD record);
BOOL PicContentPresent(WORD record);
BOOL PicContentHasObject(WORD record);
WORD PicContentFrames(WORD record);
BOOL PicContentSetTransparent(HWND hwnd, WORD record, DWORD color);
DWORD PicContentTransparent(WORD record);
DWORD PicContentSize(WORD record);
DWORD PicContentBytes(WORD record, BYTE* buffer, DWORD size);
void PicContentReleaseBitmap(WORD record);
int PicContentDescription(WORD record, char* buffer, int size);
BOOL PicContentCanEdit(HWND picture, WORD record, UINT command);
// The picture record of a picture window (word 4) or a button (its button record's field).
WORD PicRecordOf(HWND hwnd);

// ---- contents ------------------------------------------------------------------------------
BOOL PicSetContents(HWND hwnd, WORD record, const void* data, DWORD size, WORD flags);
void PicClearContents(HWND hwnd, WORD record, BOOL fNotify);
// The drawn image's rectangle for a rectangle and a fit (scale factor f in percent).
RECT PicFitRect(WORD record, const RECT* rect, int factor);
void PicDrawContents(HWND hwnd, WORD record, HDC hdc, HBRUSH brush, const RECT* rect, BOOL fPrinting,
                     BOOL fDisabledLook, int image = -1);
HPALETTE PicGetPalette(WORD record, BOOL* fCopy);
// The picture messages of pictures and picture buttons (1081, 1574-1595): TRUE when handled.
BOOL PicCommand(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);
// The picture window's own messages (hit test, clicks, destruction); TRUE when handled.
BOOL PicWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);
// The last click on any picture, relative to its inner origin.
POINT PicLastClick();

// ---- embedded objects (picobject.cpp) ----------------------------------------------------
// The program's object document, handed to the engine through slot 36 (0 removes it);
// WobObjectDocHook is the slot's filler, which answers it.
void WobSetObjectDocument(DWORD doc);
DWORD WobObjectDocHook(HWND owner);
// Registers a client of the object store whose callback is WobObjectNotify and makes its
// document the engine's; the client handle, 0 when refused.
DWORD WobRegisterObjectClient(LPCSTR docName, LPCSTR module, LPCSTR product);
// The program's notification callback: codes outside 0-3 are ignored; objects of the development
// environment's commands (flag 4) go to the design side's procedure, the others to
// OleRunObjectNotify. The answer is TRUE.
LONG WobObjectNotify(int code, DWORD object, LPARAM data);
typedef BOOL (*WOBOBJECTNOTIFYPROC)(DWORD object, int code);
void WobSetDesignObjectNotify(WOBOBJECTNOTIFYPROC proc);
// The form's object document through hook slot 36 (0: none, and the object commands do nothing).
DWORD PicObjectDocument(HWND hwnd);
// The object's bounds as the picture's natural size in device pixels.
BOOL PicContentObjectBounds(HWND hwnd, WORD record);
// A new object of the class (0: the user picks one) as the picture's contents, bound to it and
// waiting for its data (flag 2).
BOOL PicContentInsertObject(HWND hwnd, LPCSTR className);
// The edit commands of editable pictures (768-778): TRUE when carried out; a change sets the
// changed flag and tells the parent (1027).
BOOL PicEditCommand(HWND hwnd, WORD record, UINT command);
BOOL PicRunVerb(HWND hwnd, WORD record, int verb);
// Exactly one dropped file becomes a packaged object.
BOOL PicDropFiles(HWND hwnd, HANDLE drop);

// The program's four longs in an object: 0 the showing window, 4 flags, 8 the item, 12 its outline.
enum : WORD { OBJ_WAITING = 2, OBJ_DESIGN = 4 };
void OleSetObjectWindow(DWORD object, HWND hwnd);
HWND OleGetObjectWindow(DWORD object);
void OleSetObjectFlags(DWORD object, WORD bits, BOOL fSet);
BOOL OleTestObjectFlags(DWORD object, WORD bits);
void OleSetObjectItem(HOUTLINE outline, DWORD object, HITEM item);   // 8 and 12
void OleBindObject(HOUTLINE outline, DWORD object, HITEM item);      // and 0 when the item has a window
HITEM OleGetObjectItem(DWORD object);
HOUTLINE OleGetObjectOutline(DWORD object);
// A window's own object (a Lumora table's server object), kept in its object record. Setting
// one first deletes the window's objects still waiting for data and the previous object.
enum : int { kExtWindowObject = 42 };
DWORD OleGetWindowObject(HWND hwnd);
void OleSetWindowObject(HWND hwnd, DWORD object);
BOOL OleDeleteItemObject(DWORD object);        // only an object that names an item
DWORD OleFindWindowObject(HWND hwnd, WORD bits);
BOOL OleDeleteWindowObjects(HWND hwnd);        // its objects still waiting for data
// An item that goes takes its objects that still wait for data along.
void OleDeleteWaitingItemObjects(HOUTLINE outline, HITEM item);
// Repaints a picture whose object changed (in user mode also the changed flag and 0x403).
void OlePictureChanged(HWND picture);
// The library's notifications for objects of running applications.
BOOL OleRunObjectNotify(DWORD object, int code);
// The focus picture's verbs and the Edit menu's object entry.
BOOL OleDoFocusVerb(UINT commandId, UINT baseId);
BOOL OleSetFocusMenuState(HMENU menu, int entry, UINT firstId, UINT lastId);
int OleObjectMenuText(HWND hwnd, char* buffer, int maxLength);
BOOL OleHasLinkedObjects(DWORD doc);
BOOL OleLinkProperties(HWND hwnd, DWORD doc);
// Active objects showing in the window or its children (any window for 0).
BOOL OleAnyActiveObject(HWND hwnd, DWORD doc);
BOOL OleUpdateObjects(HWND hwnd, DWORD doc);
// The object's bytes into the current outline's resource for the item (a picture: its File Name),
// kind 5 with the long 32; string 2748 when memory runs out.
BOOL OleSaveObjectToOutline(HITEM item, DWORD object);

// ---- picture attributes of items ---------------------------------------------------------
WORD PicFileKind(LPCSTR fileName, LPCSTR* extension, BOOL fPictureControl);
BOOL PicSetWindowPicture(HWND hwnd, WORD flags, const void* data, DWORD size, BOOL fClear);
BOOL WobApplyPictureFile(HWND hwnd, BOOL fClear);
void WobApplyPictureFit(HWND hwnd, BOOL fRedraw);
void WobSetPictureFit(HWND hwnd, WORD fit, WORD widthPercent, WORD heightPercent, BOOL fClear);
void WobApplyPictureTransparency(HWND hwnd, BOOL fRedraw);
void WobSetPictureTransparentColor(HWND hwnd, DWORD color, BOOL fRedraw);
DWORD WobGetPictureTransparentColor(HWND hwnd);
// The resource the outline keeps for a picture attribute of an item: its data length and kind;
// with data, a new headered copy of its bytes (the caller frees it, MemFreeHeadered). FALSE when
// there is none or its data cannot be read.
struct PicResourceInfo {
  DWORD length;
  LONG kind;
};
BOOL WobGetPictureResource(HOUTLINE outline, HITEM item, WORD attributeType, PicResourceInfo* info, BYTE** data);
// Compile-time storage of an item's picture file in the outline's resources.
BOOL PicLoadFileIntoOutline(HITEM item);

// ---- button records and picture buttons ---------------------------------------------------
// The 14-byte button record of push and option buttons (picture heap, handle in object word 2):
// kind (push: 1 default, 0 other; option: the kind it imitates, 0 push, 2 check box, 4 radio),
// two reserved words, the picture record, the check state, the style long (0x400 own colours,
// 0x40 act on press).
enum : int { BRO_KIND = 0, BRO_PICTURE = 6, BRO_CHECK = 8, BRO_STYLE = 10, kButtonRecordSize = 14 };
enum : UINT { FBM_SETSTYLE = 1605, FBM_GETSTYLE = 1606 };
// The record's bytes (valid until the next record is made); with fCreate a missing one is made
// and the button becomes owner-drawn. 0 when there is none.
BYTE* WobGetButtonRecord(HWND button, BOOL fCreate);
WORD WobGetPictureRecord(HWND button);
// The button messages of push and option buttons handled here (records, styles, pictures, the
// check state of option buttons); TRUE when answered.
BOOL FedButtonMessage(WORD type, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);

// The layout of a button face, in pixels.
struct FedButtonFace {
  int outline, highlight, shadow, offset;
  RECT face, caption, focus, picture;
};
int FedButtonLayout(HDC hdc, HWND button, const char* caption, BOOL fHasPicture, WORD kind, DWORD style, UINT state,
                    FedButtonFace* layout);
// The strip image for a state: 1 monochrome, 2 up, 3 down (set), 4 disabled.
int FedSelectStripImage(HWND button, WORD record, int state);
BOOL FedDrawButton(HWND form, UINT id, const struct DRAWITEMSTRUCT* dis);
void FedButtonCaptionRect(HWND button, RECT* rect);
void FedButtonInvalidateFace(HWND button, BOOL fErase);
void FedPrintButtonFace(HDC hdc, HWND button, const char* caption, int length, HBRUSH brush, const RECT* rect);
// The outline (fRing FALSE) or the border ring of a frame or picture, client coordinates.
HRGN PicOutlineRegion(HWND hwnd, BOOL fRing);
