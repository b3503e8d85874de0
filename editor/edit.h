// In-place editing of outline lines: the edit state (the edited item and type in the outline's
// record, the rest program-wide), the edit control over a view's line with its subclass, and the
// commit that parses the typed text back into the outline.
#pragma once

#include "outline/heap.h"
#include "platform/win/wintypes.h"

// Private messages of the edit control: commit and end (wParam: reselect; TRUE when done),
// recompute the caret target and scroll it into view, commit and keep the edit open.
constexpr UINT kOedEditCommit = 0x3002;
constexpr UINT kOedEditShowCaret = 0x3003;
constexpr UINT kOedEditCommitKeep = 0x3006;

// Outcomes of a parse: stored, dropped (the old text stays), kept in the edit.
enum { OED_PARSE_OK = 0, OED_PARSE_DROP = 1, OED_PARSE_KEEP = 2 };

// Starts editing item in view (edit FALSE: selects it only). start/end -1 with a point put the
// caret under the point (in the view's client coordinates); end >= 0 with start < 0 selects
// the word that ends at end. FALSE when nothing is edited.
BOOL OedBeginItemEdit(HWND view, HITEM item, int start, int end, const POINT* point, BOOL click,
                      BOOL edit, BOOL clearOthers, BOOL focus);
BOOL OedEditItemAll(HWND view, HITEM item);
// An attribute of item (attrType) edited in a framed popup one row below the item's label:
// the type's name, then an edit control with the attribute's text, selected from start to end.
// FALSE (2101 shown, nothing edited) when the popup cannot be made.
BOOL OedBeginAttributeEdit(HWND view, HITEM item, WORD attrType, int start, int end, BOOL edit,
                           WORD unused, BOOL focus);
BOOL OedEditAttributeRange(HWND view, HITEM item, WORD attrType, int start, int end, BOOL focus);
BOOL OedEditItemRange(HWND view, HITEM item, int start, int end, BOOL focus);
// Selects characters of an item's text (Find, the compiler's and the run time's error reports).
void OedSelectItemText(HITEM item, WORD type, int start, int length);

HITEM OedEditedItem();
WORD OedEditType();
HWND OedEditView();
BOOL OedEditingAttribute();
// The length of the keyword and blank the edit's text starts with (0 when it carries none).
int OedEditLabelLength();
BOOL OedInsertMode();
// Whether the open edit may change its item (not an included item, not read-only).
BOOL OedEditMayChange();
// A press on a window's border or its buttons (hit codes 8-17) commits the open edit first;
// TRUE when the commit failed and the press is to be swallowed.
BOOL OedCommitOnBorderClick(WPARAM hit);
void OedSetInsertMode(BOOL on);
// The edit text is empty or only blanks, CR and LF (the whole text is examined).
BOOL OedEditTextIsBlank();
// The text buffer of the editor: grown to at least size bytes; 0 when it cannot grow. *have gets
// the size it has.
char* OedGrowTextBuffer(DWORD size, DWORD* have);

// The choice-list edits.
void OedEditStepChoice(int step);
void OedEditSetChoiceText(const char* text, int index);
// The edit control's line count changed: the item's rows follow.
void OedEditResize(HWND view);
// The caret target from the caret (0), the selection (1) or the whole text (-1).
void OedEditCaretRect(int mode);

LRESULT OEDEDITWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT OedReadOnlyEditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// The commit: end TRUE destroys the edit window. TRUE unless the edit was to end and still exists.
BOOL OedCommitEdit(BOOL end, BOOL reselect);
int OedParseItemText(HITEM* item, WORD* type, char* text, int lines, BOOL* typeChanged,
                     BOOL* classChanged, BOOL acceptNewType, BOOL interactive);
BOOL OedApplyItemEdit(HITEM item, WORD oldType, BOOL apply, BOOL typeChanged, BOOL classChanged);
BOOL OedSetItemText(HITEM item, WORD type, const char* text, int lines);
void OedNoteAttributeEdit(HITEM item, WORD attrType);
// A message about item: the item is brought into view first.
int OedEditMessageBox(HITEM item, WORD unused, UINT stringId, UINT style, ...);

// Insert Line: mode 0 after item (not between fixed children), 1 as its first child, 2 after it
// without the fixed-child test. The new Insert line is edited at once, in insert mode.
BOOL OedInsertLine(HITEM item, int mode);
BOOL OedCanInsertLine(HITEM item);
// Insert Line: modes 0, 1 and 2 in turn until one can place the line; a beep when none can.
BOOL OedInsertLineAnyMode(HITEM item);
// Comment (TRUE) or Uncomment the selected lines; TRUE when a line changed.
BOOL OedCommentItems(BOOL comment);
// Move Left, Right, Down or Up (580-583) of the selection, or of the new empty line of insert
// mode; FALSE when the move is not possible (nothing changed) or failed (2103, the outline as
// it was).
BOOL OedMoveItem(UINT command);
// Whether a selected line is one that OedCommentItems(comment) would change.
BOOL OedCanCommentItems(BOOL comment);
