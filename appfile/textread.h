// Text outlines, reading: the Text form (".head" lines), the Indented Text form and tab-indented
// clipboard text into a new outline, level by level, with attribute lines, ".winattr" blocks,
// ".data" blocks checked by CRC, the version check, and errors reported as "Line %lu: ..." boxes
// answered OK (go on with the next line) or Cancel (abandon).
// Owns the reader state (source, level stack, skip level) and the item-type name index.
// Called by the file commands (open), the clipboard paste and the conversion of older files.
#pragma once

#include <string>

#include "outline/heap.h"
#include "platform/win/kernel/kernel.h"

enum : WORD {
  APPTEXT_ERR_NOT_ALLOWED = 2015,     // "This item type is not allowed here."
  APPTEXT_ERR_BAD_VALUE = 2016,       // "This item value is not allowed here."
  APPTEXT_ERR_VERSION = 2030,         // "Incorrect outline file version."
  APPTEXT_ERR_NOT_APP = 2045,         // "Invalid application file specified."
  APPTEXT_ERR_NO_ITEM = 2103,         // "Not enough memory to create outline item."
  APPTEXT_ERR_NO_MEMORY = 2114,       // "Not enough memory to read outline."
  APPTEXT_ERR_INVALID_LINE = 2201,    // "Input line is invalid."
  APPTEXT_ERR_TOO_LONG = 2202,        // "Outline item is too long."
  APPTEXT_ERR_INDENT = 2203,          // "Outline is not indented correctly."
  APPTEXT_ERR_LINE_FORMAT = 2204,     // "Line %lu: %.40s\r\n%.50s"
  APPTEXT_VERSION_OLDEST = 1090,      // "30A"
  APPTEXT_VERSION_CURRENT = 1441,     // "4.0.13"
};

// Flags of a parse.
enum : WORD {
  APPTEXT_CONVERT = 0x0001,           // apply the conversion rules of older versions
  APPTEXT_QUIET_VERSION = 0x0002,     // no message for an older version
  APPTEXT_OLDER_FOUND = 0x0004,       // set by the parse: the file is of an older version
};

// The number of a version text: "30A" is 1090, "4.0.13" is 1441, "3.1.0" is 1116, "2.9" is 29.
WORD AppTextVersionNumber(const char* text);

// Parses a whole text into a new outline, which becomes current; 0 on failure (the outline is
// freed). fileSource: the text of a file (version check, no base indentation, error boxes);
// otherwise clipboard text (base indentation, every item selected, errors abandon quietly).
// *flags (may be 0) passes the parse flags in and receives APPTEXT_OLDER_FOUND.
HOUTLINE AppTextParseBuffer(const char* text, size_t length, BOOL fileSource, WORD* flags,
                            HWND owner = 0);
// Reads a text outline from an open file (from its current position to its end) into a new
// current outline; the program-wide text form becomes the one read. The handle stays open.
HOUTLINE AppFileLoadText(HWND owner, HFILE file, WORD flags);
HOUTLINE AppFileLoadTextPlain(HWND owner, HFILE file);
// Reads the text outline of a file reference (its handle becomes -1). Within a conversion scope
// an older version is converted after the user agreed and written back in place of the file.
struct AppFileRef;
HOUTLINE AppFileLoad(HWND owner, AppFileRef* ref);
// Parses clipboard text (zero-terminated) with all flags 0.
HOUTLINE AppTextParseMemory(const char* text);

// The item type a line names under parent (the first in name order that the parent accepts; under
// a Remark or text line a Remark for "!" and a text line otherwise) and the value text after its
// name; 0 when no type fits.
const char* ItypMatchLine(WORD* type, HITEM parent, const char* text);

// The box through which the "Line %lu:..." errors are asked; tests script the answer. Without
// one the message box helper shows it. Returns the previous one.
typedef int (*AppTextErrorBoxFn)(HWND owner, UINT id, const char* text, UINT style);
AppTextErrorBoxFn AppTextSetErrorBox(AppTextErrorBoxFn fn);
