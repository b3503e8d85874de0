// Colours and fonts of engine windows: the program-wide colour table (text and background pairs
// with a solid brush each), the per-type defaults block, the font table (fonts with the
// attributes asked for and those used), how a window's colours and font are found from its own
// settings, its type's defaults and its form, colouring a control's DC with brushes aligned to
// the scrolled form, the font lists of font choosers, custom window cursors.
// The window procedures (WM_CTLCOLOR, WM_SETFONT, WM_ERASEBKGND, WM_SYSCOLORCHANGE), creation
// from the outline, the form's painting and the run time's colour and font built-ins call it.
#pragma once

#include "fed/wob.h"

struct LOGFONT;

// ---- colour values -------------------------------------------------------------------------
// An RGB colour (high byte 0) or one of these markers.
enum : DWORD {
  kClrWindow = 0x10000000,       // the system window colour
  kClrWindowText = 0x20000000,   // the system window-text colour
  kClrDefault = 0x30000000,      // not set here: inherit
  kClrOther = 0x40000000,        // the same as the pair's other colour
  kClrWindowFrame = 0x50000000,  // the system window-frame colour
};
// The RGB of a value: system markers the current system colour, kClrDefault the system colour
// defIndex, kClrOther the fallback.
COLORREF ClrResolveColor(DWORD value, int defIndex, COLORREF fallback);

// ---- the tables (made by FedStartup, freed by FedShutdownEx) -------------------------------
BOOL ClrStartup();
void ClrShutdown();   // deletes every brush and font the tables made

// The colour table: at most 256 entries; the 257th pair reuses entry 255.
enum { kClrMaxEntries = 256 };
// Index of the entry holding the pair (fAnyText: only the background must match), a new entry
// when none does; -1 when the table cannot grow.
int ClrFindColorEntry(DWORD text, DWORD background, BOOL fAnyText);
// The brush of an entry with that background; 1 for kClrDefault; 0 when the table cannot grow.
HBRUSH ClrBrushOfBackground(DWORD background);
// One entry; FALSE beyond the last.
BOOL ClrColorEntry(int index, DWORD* text, DWORD* background, HBRUSH* brush);
int ClrColorCount();

// ---- colours of windows ----------------------------------------------------------------------
// FALSE for scroll bars, MDI windows, accessory frames, windows that are not the engine's, and
// when the table cannot grow.
BOOL ClrSetWindowColors(HWND hwnd, DWORD text, DWORD background, BOOL fRedraw);
// The window's own entry (both kClrDefault and brush 1 when it has none).
HBRUSH ClrGetWindowColorEntry(HWND hwnd, DWORD* text, DWORD* background);
// The RGB colours a window paints with, and the brush of its background (0: none of its own).
HBRUSH ClrGetWindowColors(HWND hwnd, COLORREF* text, COLORREF* background);
// Resolves a pair (kClrDefault parts from the type's defaults, the reference window ref (the
// form of a form child), the 3-D look) to RGB; the brush, 0 none.
HBRUSH ClrResolvePair(HWND ref, WORD type, BOOL fFormChild, DWORD text, DWORD background, HBRUSH brush,
                      COLORREF* rgbText, COLORREF* rgbBackground);
// The colours of a colour-table index (+ 1, 0 none) for a windowless static of a type on a form.
HBRUSH ClrIndexColors(HWND form, WORD type, WORD index, COLORREF* text, COLORREF* background);
BOOL ClrSetTypeDefaultColors(WORD type, BOOL fChildType, DWORD text, DWORD background, BOOL fApply);
// A type's default pair (slot 44 with the window's outline key, else the defaults block);
// the brush of the default background, 1 when none.
HBRUSH ClrGetTypeDefaultColors(HWND hwnd, WORD type, BOOL fChildType, DWORD* text, DWORD* background);
void ClrSysColorChange();   // WM_SYSCOLORCHANGE: new brushes for system-colour backgrounds
// Colours the DC for a control (WM_CTLCOLOR): its colours, transparent background for check,
// radio, group and background texts, brushes of those and of frames and pictures aligned to
// the parent; the brush (0: none).
HBRUSH ClrTableColors(HWND hwnd, HDC hdc);
// The brush origin at the window's client origin, shifted by a form's scroll position.
void ClrAlignBrush(HWND hwnd, HDC hdc, HBRUSH brush);
HGDIOBJ ClrSelectAlignedBrush(HWND hwnd, HDC hdc, HBRUSH brush, BOOL fAlign);
// The brush a window's background is erased with: its own, else its class's (0: none).
HBRUSH ClrBackgroundBrush(HWND hwnd);
// Fills the client area with the window's brush, else its class brush; FALSE when none.
BOOL ClrEraseBackground(HWND hwnd, HDC hdc);

// ---- fonts ---------------------------------------------------------------------------------
// Font style flags; CFS_NOTGIVEN carries no other information.
enum : WORD { CFS_NOTGIVEN = 1, CFS_ITALIC = 2, CFS_UNDERLINE = 4, CFS_BOLD = 8, CFS_STRIKEOUT = 16 };
enum { kClrFaceSize = 32, kClrFontEntrySize = 77, kClrMaxFaces = 2047 };
// A font of the face (empty: the display's default face), point size (on the DC, 0: the
// screen) and style.
HFONT ClrCreateFont(HDC hdc, const char* face, int points, WORD style);
WORD ClrFontStyleFromLogFont(const LOGFONT* lf);
// The font-table entry of the attributes (owner 0: shared), made when none matches; -1 when
// out of memory or the font cannot be made.
int ClrFindFontEntry(HWND owner, BOOL fDescriptor, BOOL fOwned, const char* face, int size, WORD style,
                     const char* rFace, int rSize, WORD rStyle);
HFONT ClrFontEntryHandle(int index);   // 0 outside the table
int ClrFontEntryCount();               // entries up to the terminating one
// The attributes asked for when the entry holding the font was made ("", 0, 1 when none does).
BOOL ClrLookupFont(HFONT font, char* face, int* size, WORD* style);
// A type's default font: slot 45 with the outline key, else the defaults block ("", 0, 1).
BOOL ClrGetFontInfo(WORD key, WORD type, BOOL fChildType, char* face, int* size, WORD* style);
// The font for the attributes, their unset parts filled from the type's default and the
// parent's; 0 when nothing is set (the window keeps the system font).
HFONT ClrGetFont(HWND owner, WORD type, BOOL fFormChild, const char* face, int size, WORD style,
                 const char* pFace, int pSize, WORD pStyle);
// The attributes of the window's font (WM_GETFONT); the font.
HFONT ClrGetWindowFontInfo(HWND hwnd, char* face, int* size, WORD* style);
HFONT ClrGetWindowFontInfoFull(HWND hwnd, char* face, int* size, WORD* style);
// Unset attributes become the font's (the display font's without one).
void ClrCompleteFontInfo(HFONT font, char* face, int* size, WORD* style);
BOOL ClrSetFontWithParent(HWND hwnd, BOOL fFormChild, const char* face, int size, WORD style,
                          const char* pFace, int pSize, WORD pStyle, BOOL fRedraw, BOOL fRescale);
// A window's own font attributes applied (a form child's completed from its form); FALSE for
// scroll bars.
BOOL ClrSetChildFont(HWND hwnd, const char* face, int size, WORD style, BOOL fRedraw, BOOL fRescale);
// WM_SETFONT of form windows: the new form font, the children's fonts derived again, the fonts
// they used released.
void ClrSetWindowFont(HWND form, HFONT font, BOOL fRedraw);
void ClrReleaseOwnedFonts(HWND form);   // WM_NCDESTROY of form windows
BOOL ClrSetTypeDefaultFont(WORD type, BOOL fChildType, const char* face, int size, WORD style, BOOL fRedraw);

// Font lists. Faces: word count (low 11 bits), 32-byte names ascending, a zero byte. Sizes: word
// count, 52-byte entries {word points, 50-byte LOGFONT}. Flags 1 screen, 2 default printer.
HGLOBAL ClrEnumFontFaces(WORD flags);
HGLOBAL ClrEnumFontSizes(WORD flags, const char* face);
HGLOBAL ClrDefaultFontSizes();
int ClrEnumFaceProc(const LOGFONT* lf, const TEXTMETRIC* tm, int fontType, LPARAM data);
// data: ClrSizeEnum
struct ClrSizeEnum {
  HDC hdc;
  HGLOBAL* list;
  BOOL fAllRaster;
};
int ClrEnumSizeProc(const LOGFONT* lf, const TEXTMETRIC* tm, int fontType, LPARAM data);

// Character size of a form window's font (height even); (0, 0) for other windows.
SIZE WobGetFormCharSize(HWND hwnd);

// ---- custom cursors ----------------------------------------------------------------------------
// Kind 1 window cursor, 2 drag-drop, 3 no-drop; FALSE for another kind.
BOOL FedSetWindowCursor(HWND hwnd, HCURSOR cursor, int kind, BOOL fIcon);

// ---- Window Defaults (slots 43-45) -------------------------------------------------------------
// The Window Defaults entry of an object type in the outline of a key (0 none); *fChild the
// type is a child type.
HITEM FedFindWindowDefaults(WORD key, WORD objType, BOOL* fChild);
BOOL FedTypeDefaultColors(WORD key, WORD objType, COLORREF* text, COLORREF* background);
BOOL FedTypeDefaultFont(WORD key, WORD objType, char* face, int* points, WORD* style);
WORD WobFontKeyHook(HWND hwnd);
// Sets the entry's colours and font as its type's defaults (and, unless fNoRefresh, re-applies
// them to the live windows of the type).
BOOL FedApplyWindowDefaults(HOUTLINE outline, HITEM entry, BOOL fNoRefresh, BOOL fApply);
// TRUE for the item types of the Window Defaults entries (Data Field, Form Window, ...).
BOOL FedIsWindowDefaultsEntry(WORD itemType);
// After an item was inserted under Window Defaults: every entry of the current outline's
// Window Defaults applied again.
void WobReapplyWindowDefaults(HWND hwnd);
void FedInstallWindowDefaultHooks();   // slots 43, 44, 45 (with the run-time hooks)
