// The form designer on the design windows themselves: the designer's tools and state word, the
// grid and its snapping, the selection bits and how a selection shows (the ten handle windows
// of a container's current object, the marks of the others, the hatched border of a selected
// form), the hit test of design-mode controls and their message handling, and the mouse side of
// top-level design windows (click selection, moving the selection, sizing by a handle or by the
// designer's frame codes, drawing a new object, the rubber band).
// The designer's own decisions come through hook slots: permissions (24; everything allowed when
// empty), creation of a drawn object (3), moves (15), notifications (14).
#pragma once

#include "fed/fed.h"

// ---- permissions (slot 24) -----------------------------------------------------------------
enum : WORD {
  FPM_EDITTEXT = 1, FPM_MOVE = 2, FPM_WIDTH = 3, FPM_CHILDREN = 4, FPM_COPY = 5, FPM_HEIGHT = 6,
  FPM_TOOLBARSIZE = 7, FPM_SELECT = 8, FPM_MULTISELECT = 9,
};
BOOL FedAllowed(HWND hwnd, WORD permission);

// ---- hit codes and cursors ----------------------------------------------------------------
enum : WORD {
  FHC_LEFT = 11000, FHC_RIGHT = 11001, FHC_TOP = 11002, FHC_TOPLEFT = 11003, FHC_TOPRIGHT = 11004,
  FHC_BOTTOM = 11005, FHC_BOTTOMLEFT = 11006, FHC_BOTTOMRIGHT = 11007, FHC_MOVE = 11008,
  FHC_OWN = 11009, FHC_LINEEND = 11032, FHC_LINESTART = 11033, FHC_COPY = 11034, FHC_TABORDER = 11035,
};

// ---- tools and the state word ----------------------------------------------------------------
enum : WORD { FDS_KEEPTOOL = 1, FDS_TABORDER = 2 };
WORD FedCurrentTool();
WORD FedCurrentToolRaw();
WORD FedCurrentToolParam();
BOOL FedIsToolNumber(WORD tool);
BOOL FedIsCreatingTool(WORD tool);
void FedSelectTool(WORD tool, WORD param, BOOL fSetCursor);
// Kind 1: the type's tool cursor; slot 39 (question 2) may give another.
HCURSOR FedToolCursor(WORD kind, WORD param, WORD type);
// Kinds 2 and 5: the type's default size in pixels (low word width, high word height); with
// kind 5 slot 39 (question 4, form units) may replace it. FALSE for other kinds.
BOOL FedToolDefaultSize(WORD type, WORD param, WORD kind, SIZE cs, LONG* size);
// Whether drawing an object of the type may choose its width and its height: slot 39 asked 3
// (width) and 4 (height) answers a word, 0 for a class that keeps its size; both without a hook.
void FedToolSizeEditable(WORD type, WORD param, BOOL* width, BOOL* height);
void FedCycleTool(HWND container);
void FedSetStateFlags(WORD bits, BOOL fSet);
BOOL FedTestStateFlags(WORD mask);
// Back to the start-up state: pointer tool, no previous creating tool, state word 0.
void FedResetDesigner();

// ---- grid ------------------------------------------------------------------------------------
// Horizontal step: the container's average character width; vertical: half its height. A font
// that measures 0 takes the screen's character size instead.
void FedGridStep(HWND form, SIZE* steps);
int FedSnap(int v, int step, int offset);
int FedSnapX(int x, HWND form, int offset, BOOL fForce);
int FedSnapY(int y, HWND form, int offset, BOOL fForce);
// The dots of the area from topLeft to bottomRight (client coordinates).
void FedDrawGrid(HWND form, HDC hdc, POINT bottomRight, POINT topLeft);
// The snap offsets that line an object's text up with the text of a bordered data field on the
// form: a background text and a borderless data field move down by the difference of their
// text tops (x is always 0). object 0: a new object of the type with its default style.
POINT FedTextSnapOffset(HWND form, WORD type, HWND object);

// ---- page marks --------------------------------------------------------------------------------
// After the page size or count of a design form may have changed: the marks that moved are
// repainted; a form other than the remembered one repaints whole and becomes the remembered one.
void FedUpdatePageMarks(HWND hwnd);
// The marks of a form for a page count and page size in pixels are repainted.
void FedErasePageMarks(HWND form, int pages, SIZE page);
// The form's current page marks become the remembered ones (it became active).
void FedRememberPageMarks(HWND form);

// ---- handles and selection -------------------------------------------------------------------
BOOL FedAllocHandleBlock(HWND container);
void FedFreeHandleBlock(HWND container);
HWND FedMakeHandles(HWND container);   // the first handle window, 0 on failure
void FedDestroyHandles(HWND container);
HWND FedGetHandleOwner(HWND container);
HWND FedGetHandleWindow(HWND container, int index);   // 0 when not made
// Handle index's position (top-left of its 6 x 6 window) around a rectangle or a line's ends.
POINT FedHandlePos(int index, const RECT* rect);
// A handle's sizing code reduced by the refused width or height change.
WORD FedReduceSizeCode(WORD code, BOOL fWidth, BOOL fHeight);
enum : WORD { FPH_SHOW = 1, FPH_HIDE = 2, FPH_MOVE = 4, FPH_MOVESHOW = 5 };
BOOL FedPlaceHandles(HWND container, HWND object, WORD operation, LONG value);
WORD FedHandleCursor(HWND handle);
LRESULT FEDHANDLEWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

enum : WORD { FSW_FORCE = 1, FSW_RECOMPUTE = 2, FSW_BITS = 3, FSW_NOSELF = 4, FSW_PLAIN = 5 };
void FedSelectWindow(HWND hwnd, BOOL fSelect, WORD code);
HWND FedSingleSelection(HWND container);
BOOL FedNeedsMark(HWND hwnd);
BOOL FedIsAnchor(HWND hwnd);
void FedDrawSelectionMark(HWND hwnd, HDC hdc, BOOL fDraw);
// The marks of a selected object in a DC, the anchor's black and the others' grey: eight inside
// the rectangle, or (fLine) two around the line's ends (the rectangle's corners are its start
// and end points).
void FedPaintMarks(HWND hwnd, HDC hdc, const RECT* rect, BOOL fLine);
void FedDrawFormBorder(HWND hwnd, HDC hdc, BOOL fDraw);
void FedClickSelect(HWND hwnd, BOOL fAdd);
void FedClearSelection(HWND container);
void FedSelectObject(HWND hwnd, BOOL fSelect);
void FedRefreshHandles(HWND hwnd);
void FedSetShownBit(HWND hwnd, BOOL fShown);

// ---- reveal area: what the designer scrolls into view after a selection ----------------------
void FedMergeRect(RECT* into, const RECT* added);
BOOL FedAllocRevealList();
void FedFreeRevealList();
void FedClearRevealArea();
void FedAddRevealArea(HWND hwnd);
void FedRevealSelection(HWND hwnd);

// ---- design-mode controls --------------------------------------------------------------------
WORD FedHitTest(HWND object, WPARAM keys, POINT pt);
LRESULT FedDesignControlProc(HWND object, WNDPROC base, HWND receiver, UINT msg, WPARAM wParam, LPARAM lParam);
void FedMoveObject(HWND object, int x, int y, int cx, int cy, BOOL fRedraw);
void FedOffsetObject(HWND hwnd, int dy, int dx, BOOL fRepaint);
void FedSnapToGrid(HWND hwnd, BOOL fForce);
void FedPlaceComboList(HWND combo);
BOOL FedDropComboList(HWND combo, BOOL fDrop);
// The grid painter of design forms, installed at the engine's start-up.
void FedInstallDesigner();

// ---- in-place text edit ---------------------------------------------------------------------
void FedOpenInPlaceEdit(HWND object, BOOL fSelectAll);
HWND FedGetInPlaceEdit();
// The control whose text the in-place edit edits (0 when no edit is open).
HWND FedInPlaceEditedObject();
BOOL FedCommitInPlaceEdit();

// ---- top-level design windows --------------------------------------------------------------
// TRUE when the message was handled (result stored).
BOOL FedDesignMouse(LRESULT* result, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void FedBeginMoveSelection(HWND form, POINT pt);
void FedEndMoveSelection(HWND form, POINT pt);
void FedTrackMoveDrag(POINT pt);
void FedTrackSize(WORD code, POINT pt, HWND object);
void FedTrackMove(HWND form, POINT pt, BOOL fEnd);
BOOL FedDragInProgress();
// A handle, a rubber band or a new object is being dragged (edges follow the pointer freely).
BOOL FedEdgeDragInProgress();
// Outline drawers of the drags (PATINVERT in the DC's brush): a ring of a thickness inside a
// rectangle, the same with round corners, the outline of a frame or picture of a style, and the
// rectangle a type's outline is drawn at (a group box's starts half a character lower; a rubber
// band's and a line's include their right and bottom edges).
void FedDrawThickRect(HDC hdc, const RECT* rect, int thickness);
void FedDrawRoundOutline(HDC hdc, const RECT* rect, int thickness);
void FedDrawFrameOutline(HDC hdc, const RECT* rect, DWORD style);
void FedAdjustTrackRect(HWND form, WORD type, RECT* rect);
// The designer's frame hit code for a point (screen coordinates) of a window.
UINT FedDesignNcHitTest(HWND hwnd, POINT pt);
BOOL FedDesignNcMessage(LRESULT* result, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// ---- MDI windows in design mode ---------------------------------------------------------------
LRESULT FedMdiClientProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void FedSubclassMdiClient(HWND client);
void FedInvalidateMdiEdges(HWND client, const RECT* before);
// The 5-pixel strip along the inside of the client area.
void FedInvalidateBorderStrip(HWND hwnd, BOOL fErase);
