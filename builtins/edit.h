// The edit built-ins: cut, copy, paste, clear, undo and the picture commands on the focus window
// and their can-do tests, texts put on the clipboard and read back, and the extension built-ins
// that external code calls through the built-in table: the SQL variable steps taken over by a
// library (526) and the global variables reached by name (527-529). The form engine's edit
// service is a higher layer: start-up installs it with KorSetEditHooks (the commands answer
// FALSE while none is installed).
#pragma once

#include <string>

#include "platform/win/wintypes.h"

// Edit command codes: the first five are the window messages of the same numbers.
enum : UINT {
  KOR_EDIT_CUT = 768, KOR_EDIT_COPY = 769, KOR_EDIT_PASTE = 770, KOR_EDIT_CLEAR = 771, KOR_EDIT_UNDO = 772,
  KOR_EDIT_INSERTOBJECT = 773, KOR_EDIT_PASTEFROM = 775, KOR_EDIT_PASTELINK = 776, KOR_EDIT_COPYTO = 777,
  KOR_EDIT_PASTESPECIAL = 778,
};

struct KorEditHooks {
  BOOL (*editCommand)(UINT command);      // carries the command out on the focus window
  BOOL (*canEditCommand)(UINT command);   // whether the focus window can carry it out
};
void KorSetEditHooks(const KorEditHooks* hooks);

// The clipboard's CF_TEXT: put there in a movable global block of the text's length + 1 bytes
// (the clipboard opened without owner and emptied first), and read back up to its first NUL.
// FALSE when the clipboard cannot be opened, has no room, or holds no text.
BOOL KorPutClipboardText(const std::string& text);
BOOL KorTakeClipboardText(std::string* text);

// The extension hooks of 526: the active value (0 = off) and the loaded library's handle.
WORD KorExtensionActive();
HINSTANCE KorExtensionLibrary();
// Frees the library of 526 and takes its steps away (the program ends, or a test's run).
void KorResetExtension();

// Fills the table slots of the edit and extension built-ins.
void KorFillEditBuiltins(FARPROC* table);
