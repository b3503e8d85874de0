// What the user does to a running form before any application code runs: notifications turned
// into application events, the scroll event of scroll-bar controls, field validation (the
// pending field and the validation stack), input masks, the run-time drag and drop with its
// held press, object cursors, the edit-command queries, and the run-mode steps of the control
// procedures. The window procedures of procs.cpp call it; the run time's fillers of slots 4, 32
// and 42 hear the results; the language's built-ins read the drag and validation state.
#pragma once

#include "fed/fed.h"

// ---- events --------------------------------------------------------------------------------
// WM_COMMAND of a control in run mode (lParam: control in the low word, notification code in
// the high word): the event of the notification through slot 32. TRUE only when a push-button
// click was swallowed because the pending field refused it.
BOOL FedTranslateNotify(HWND form, LPARAM lParam);
// The scroll event of a scroll-bar control: moves its thumb by the code (0-8) and reports event
// 14 with the code (6 and 7 at the ends, 5 while tracking) and the new position.
void FedScrollEvent(HWND bar, int code, int thumb);
// The option button that draws itself until its click is translated (0 when none).
HWND FedSelfDrawButton();
void FedSetSelfDrawButton(HWND button);

// ---- validation ----------------------------------------------------------------------------
enum : int { kFedValidateDepth = 10 };
// A data or multi-line field takes the focus or a press: the pending field is validated against
// it (unless it is the same field and long); FALSE refuses. Then this field is pending.
BOOL FedValidateOnFocus(HWND field, LONG value);
// Before another object acts: the pending field is validated against the window; FALSE refuses.
// With fClear a valid field stops being pending.
BOOL FedValidatePending(HWND window, BOOL fClear);
// The combo box's step: the field step when it is editable, else the gate.
BOOL FedValidateStep(HWND combo);
HWND FedGetValidateField(LONG* value);
void FedClearValidateField();
// A destroyed window stops awaiting validation.
void FedForgetValidateField(HWND hwnd);
BOOL FedIsValidating(HWND hwnd);
BOOL FedValidateStackUsed();
HWND FedValidateStackTop();
void FedClearValidateStack();
// The focus-lost flag: raised at every run-mode WM_KILLFOCUS of a control.
void FedSetFocusLost(BOOL on);
BOOL FedFocusLost();

// ---- input masks ---------------------------------------------------------------------------
// A key, paste, clear or text of a field with an input mask (slot 40 gives the mask): TRUE when
// the mask handled it (result stored). edit is the window that edits (the field itself, or a
// combo box's edit child); kind 4 for fields, 13 for table cells.
BOOL FedInputMaskKey(LRESULT* result, HWND window, HWND edit, UINT msg, WPARAM wParam, LPARAM lParam, WORD kind);

// ---- drag and drop -------------------------------------------------------------------------
enum : WORD {
  FDS_START = 1, FDS_ENTER = 2, FDS_MOVE = 3, FDS_EXIT = 4, FDS_DROP = 5, FDS_CANAUTOSTART = 6, FDS_END = 7,
};
enum : UINT { kFedDragTimer = 0xF123 };
// The run-mode mouse of windows that can start a drag (WM_DESTROY, WM_MOUSEMOVE, WM_LBUTTONDOWN,
// WM_LBUTTONUP): a press held still may start one. TRUE when the message was taken.
BOOL FedRunMouse(LRESULT* result, HWND object, HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
void FEDDRAGDROPTIMERPROC(HWND hwnd, UINT msg, UINT id, DWORD time);
BOOL FedDragStart(HWND source, LONG value);
// The mouse of the window that holds the capture during a drag; TRUE when taken.
BOOL FedDragTrack(LRESULT* result, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL FedDragEnd();
BOOL FedDragActive();
BOOL FedDragSetDropAllowed(BOOL fAllowed);
BOOL FedDragCanDrop();
BOOL FedDragGetSource(HWND* source, LONG* value);
BOOL FedDragGetTarget(HWND* target, DWORD* point);
BOOL FedIsDragSource(HWND hwnd);
// The cursor of an object in run mode (the drag cursors while it is the source of a drag).
void FedSetObjectCursor(HWND hwnd);

// ---- edit commands -------------------------------------------------------------------------
enum : UINT { kEditCut = 768, kEditCopy = 769, kEditPaste = 770, kEditClear = 771, kEditUndo = 772 };
BOOL FedCanEditCommand(UINT command);
// Carries out an edit command (768-778) on the focus window: the picture commands 773 and
// 775-778 go to a focused picture (others ignore them), undo of a text window is its own undo,
// every other command is the window message of its number. FALSE without a focus window, else
// TRUE or the picture's answer.
BOOL WobEditCommand(UINT command);
BOOL FedIsEditable(HWND hwnd, WORD type);

// ---- control procedures --------------------------------------------------------------------
// The run-mode steps of a control between its front and back end: TRUE when they answered the
// message (result stored); they may call FedControlPostProc themselves.
BOOL FedRunControlMessage(WORD type, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);
// The front end's input messages of a top-level window (drag tracking, the run-mode mouse, the
// modal frame's system menu, cursors, the icon of a minimized window and its drag icon, combo
// lists closed, notifications, the tool bar's non-client area): TRUE when answered (result
// stored).
BOOL FedTopRunMessage(LRESULT* result, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, BOOL run);
// A minimized window paints its icon, not its surface (WM_PAINT); FALSE when it is not minimized.
BOOL FedPaintIconic(HWND hwnd);
// The run-mode steps of a combo box's edit and list children; TRUE when answered.
BOOL FedComboChildMessage(BOOL fEdit, HWND combo, HWND child, WNDPROC own, UINT msg, WPARAM wParam, LPARAM lParam,
                          LRESULT* result);
