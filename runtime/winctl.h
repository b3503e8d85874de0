// Controls addressed at run time: a control is named by its form and its control id (0 the
// form's caption, 0x7001-0x77FF the MDI window's tool bar, 0x7801-0x7FFF the form frame's tool
// bar, the top bit a table-window column). Reads and writes control texts, finds a window's
// outer window and its parent. The interpreter's field access and the window built-ins call it;
// the window engine's answers come through RunSetControlHooks, which start-up installs.
#pragma once

#include "platform/win/wintypes.h"
#include "runtime/eval.h"

enum : WORD {
  RUN_ID_CLIENTPANE = 0x7FF0, RUN_ID_STATUSBAR = 0x7FF1, RUN_ID_TOOLBAR = 0x7FF2,
  RUN_ID_COLUMN = 0x8000,
};
// The engine's object types the run time tells apart.
enum : WORD {
  RUN_OBJ_FORM = 1, RUN_OBJ_TABLE = 2, RUN_OBJ_CHILDTABLE = 3, RUN_OBJ_FIELD = 4, RUN_OBJ_MULTILINE = 5,
  RUN_OBJ_PUSH = 6, RUN_OBJ_RADIO = 7, RUN_OBJ_CHECK = 8, RUN_OBJ_HSCROLL = 10, RUN_OBJ_VSCROLL = 11,
  RUN_OBJ_BKTEXT = 12, RUN_OBJ_COLUMN = 13, RUN_OBJ_LISTBOX = 14, RUN_OBJ_COMBOBOX = 15, RUN_OBJ_MDI = 19,
  RUN_OBJ_SPIN = 21, RUN_OBJ_DIALOG = 66, RUN_OBJ_TOOLBAR = 270, RUN_OBJ_LUMORA = 274, RUN_OBJ_ACCFRAME = 403,
};
// The table window's messages the run time sends to tables and their columns.
enum : UINT {
  RUN_TBL_GETCOLUMNWINDOW = 1063, RUN_TBL_SETCELLTEXT = 1062, RUN_TBL_GETCELLTEXT = 1064, RUN_TBL_COLUMNHASFLAGS = 1073,
  RUN_TBL_GETCELLLENGTH = 1081, RUN_TBL_SETMAXLENGTH = 1091, RUN_TBL_GETMAXLENGTH = 1115,
};

struct RunControlHooks {
  WORD (*objType)(HWND hwnd);           // the engine's object type, 0 for any other window
  BOOL (*isMdiChild)(HWND hwnd);        // a window inside an MDI client
  HWND (*dialogOwner)(HWND dialog);     // the MDI child that owns a dialog box, 0 when none
  WORD (*dataType)(HWND control);       // data type word: 0 Boolean, 1 Date/Time, 2 Number, 4 String, 6 Long String
  int (*maxDataLength)(HWND control);   // the maximum data length word, -1 for the default
  void (*setMaxDataLength)(HWND control, int length);   // stores the word (-1: the default)
};
// Installs the engine's answers (nullptr: no engine, every window is a plain window).
void RunSetControlHooks(const RunControlHooks* hooks);

WORD RunObjType(HWND hwnd);
BOOL RunIsMdiChild(HWND hwnd);
// A live window (not 0).
BOOL RunIsWindow(HWND hwnd);

// The form and the control id that address a window; FALSE for 0 or an invalid handle.
BOOL RunGetFormAndControlId(HWND window, HWND* form, WORD* id);
// The window of a control: the form itself for id 0 or form 0; 0 when there is none.
HWND RunGetControlWindow(HWND form, WORD id);
// A control's text into buffer (size bytes with its NUL): a column's cell of the table's context
// row, the caption of the form's outer window for id 0, else the control's text. The length.
int RunGetControlText(HWND form, WORD id, char* buffer, int size);
int RunGetControlTextLength(HWND form, WORD id);
// Shows text in a control: String fields, multi-line fields, combo boxes and String columns take
// at most their maximum data length (100 by default, 1000 for a multi-line field) of it, never
// splitting a double-byte character; the caller's text is never changed.
void RunSetFieldText(HWND form, WORD id, const char* text);
// Selects the characters from start up to end of a field's text (a combo box through its edit
// part); FALSE for a window that is gone.
BOOL RunSelectFieldText(HWND field, int start, int end);
// How many bytes of text fit in limit bytes without splitting a double-byte character.
int RunCutLength(const char* text, int limit);
// The kinds that hold data with a maximum length: data and multi-line fields, columns, combo
// boxes and spin fields.
bool RunIsDataField(WORD type);
// A control's stored data type word (0 Boolean, 1 Date/Time, 2 Number, 4 String, 6 Long String).
WORD RunControlDataType(HWND control);
// A data field's maximum data length word, -1 for the default; 0 for a window of another kind.
int RunControlMaxDataLength(HWND control, WORD type);
// Stores a data field's maximum data length word (-1: the default).
void RunSetControlMaxDataLength(HWND control, int length);
// The length the default stands for: 1000 for a multi-line field, else 100.
int RunDefaultDataLength(WORD type);
// The data type word of a field (1 Date/Time, 2 Number, 4 String, 6 Long String) for data
// fields, multi-line fields, table columns and spin fields; 0 for any other window or type.
WORD RunGetFieldDataType(HWND field);
// The text limit of a control whose data are Strings, 0 when the text is not cut.
int RunFieldTextLimit(HWND control, WORD type);

// The room a field's text may take as a buffer handed to an external function: the maximum data
// length of a data field, multi-line field, combo box, spin field or column (100 by default,
// 1000 for a multi-line field); 0 for a window of another kind. A column is found by its table.
int RunFieldBufferLength(HWND form, WORD id);

// The frame of a client pane; any other window itself.
HWND RunGetOuterWindow(HWND hwnd);
// The parent an application sees: withOwner FALSE is the form without the owner fall-back.
HWND RunParentWindow(HWND hwnd, BOOL withOwner);

// The handlers of the opcodes that reach windows (fields, scroll bars, check boxes, control
// handles, the windows of items and the window-handle check) into the opcode table.
void RunFillWindowHandlers(RunHandler* handlers);
