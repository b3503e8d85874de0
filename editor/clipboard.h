// The Edit menu of the outline editor (editor/clipboard.cpp): Cut, Copy, Paste, Clear and Undo
// for a target window (the frame: the outline selection, or the line edited in place), their
// menu states, and the frame's clipboard messages.
#pragma once

#include "outline/heap.h"
#include "platform/win/wintypes.h"

BOOL EdcCanCutCopy(HWND window, BOOL remove);
BOOL EdcCanPaste(HWND window);
BOOL EdcCanUndo(HWND window);
void EdcCutCopy(HWND window, BOOL cut);
void EdcClear(HWND window);
void EdcPaste(HWND window);
// Paste Link: a linked object from the clipboard into the selected object item.
BOOL EdcCanPasteLink(HWND window);
void EdcPasteLink(HWND window);
void EdcUndo(HWND window);
// Pastes (or with execute FALSE only tests) transfer, or the clipboard when transfer is 0: the
// private format, else CF_TEXT parsed as outline text, else an object of objectKinds (1 embedded,
// 2 linked; 2 alone takes only a link) into the selected object item.
BOOL EdcPasteTransfer(HWND window, BOOL execute, HGLOBAL transfer, int objectKinds);
// Places transfer next to the last selected item (the undo anchor when undoing), else as its
// children; the inserted items become the selection.
BOOL EdcInsertTransfer(HWND window, HGLOBAL transfer, BOOL execute, BOOL undo);
void EdcDeleteSelection(HWND window);
// After a paste: the include items among the selected items (or in their subtrees, or the one a
// pasted selector belongs to) bring their libraries in, each once.
void EdcRefreshPastedIncludes();
void EdcUpdateEditMenu(HWND window, HMENU menu);
// The undo record: cleared by New and Open; dropped when the item it goes back to is removed;
// a recorded Paste ends when the selection is toggled.
void EdcClearUndo();
void EdcForgetRemovedItem(HITEM item);
void EdcSelectionToggled();
// The offset the designer adds to windows of pasted items (x, y in pixels).
POINT EdcPasteOffset();
// The frame's clipboard messages (rendering, the end of the copy, the viewer's format name):
// TRUE when handled, with the result in *result.
BOOL EdcClipboardMessage(HWND frame, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);
