// The preferences record: the outline editor's settings from the program's WIN.INI section
// ("Formidex"), loaded at start-up and again when WIN.INI changes, read by key id, and written
// back by key id. Key names and text defaults are string-table texts.
// Start-up, the outline frame, the Preferences dialog and the library browser call it.
#pragma once

#include "platform/win/wintypes.h"

// Fills the record from WIN.INI. A section name other than the product name (case ignored)
// changes nothing and answers FALSE; FALSE also when the record cannot be made.
BOOL PrfLoad(LPCSTR section);
// Where each load hands the include path: the editor installs its setter at start-up.
void PrfSetIncludePathHook(BOOL (*fn)(LPCSTR path));
// Makes the record on first use; FALSE when memory runs out.
BOOL PrfAlloc();
// The number kept for keys 21012 (font size), 21014 (ms), 21017, 21018, 21022, 21023, 21032,
// 21033, 21043, 21053; 0 for any other key.
int PrfGetInt(UINT keyId);
// Stores a number for the same keys, in memory only; other keys are ignored.
void PrfSetInt(UINT keyId, int value);
// Copies the text kept for a text key into buffer (which holds the field's capacity); other
// keys leave the buffer alone; without a record the buffer becomes empty.
void PrfGetString(UINT keyId, LPSTR buffer);
// Stores a text for a text key, in memory only, cut to the field's capacity.
void PrfSetString(UINT keyId, LPCSTR text);
// The capacity of a key's field (terminator included), 0 for a key the record does not keep.
int PrfFieldCapacity(UINT keyId);
// Splits "Face,Size": the face up to the comma (cut to capacity - 1), the first run of digits
// after it as the points (0 when none).
void PrfParseFont(LPCSTR text, LPSTR face, int faceCapacity, int* points);
// Writes one kept setting back to WIN.INI in the form PrfLoad reads (the outline font as
// "Face,Size", the slow-animation interval in seconds). FALSE for a key the record does not keep
// or when the write fails.
BOOL PrfWriteSetting(UINT keyId);
// Frees the record (shut-down).
void PrfFree();
