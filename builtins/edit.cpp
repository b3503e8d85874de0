// The edit, clipboard-text and extension built-ins (see edit.h).
#include "builtins/edit.h"

#include <cstring>
#include <string>

#include "builtins/args.h"
#include "compiler/datatypes.h"
#include "platform/vantor/number.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/user/user.h"
#include "runtime/strheap.h"
#include "runtime/usermode.h"
#include "runtime/winctl.h"
#include "sql/sqlrt.h"

// Puts a NUL-terminated copy of the text on the clipboard. The block is filled before the
// clipboard is opened, so a failed allocation or lock leaves the old clipboard contents in place.
BOOL KorPutClipboardText(const std::string& text) {
  // The extra byte is for the NUL that CF_TEXT needs. The clipboard takes movable blocks only.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  if (!block) return FALSE;
  if (char* p = (char*)GlobalLock(block)) {
    memcpy(p, text.c_str(), text.size() + 1);
    GlobalUnlock(block);
  } else {
    GlobalFree(block);
    return FALSE;
  }
  if (!OpenClipboard(0)) {
    GlobalFree(block);
    return FALSE;
  }
  EmptyClipboard();
  BOOL set = SetClipboardData(CF_TEXT, block) != 0;
  CloseClipboard();
  // A successful SetClipboardData passes the block to the system, so it may be freed here only
  // after a failure.
  if (!set) GlobalFree(block);
  return set;
}

// On FALSE *text is left as it was. The block still belongs to the clipboard, so its text is
// copied out before CloseClipboard and the handle is not freed.
BOOL KorTakeClipboardText(std::string* text) {
  if (!OpenClipboard(0)) return FALSE;
  BOOL found = FALSE;
  if (HANDLE data = GetClipboardData(CF_TEXT)) {
    if (const char* p = (const char*)GlobalLock(data)) {
      // The block can be larger than its text or lack a NUL, so the search for the end stops at
      // the block's size.
      text->assign(p, strnlen(p, GlobalSize(data)));
      GlobalUnlock(data);
      found = TRUE;
    }
  }
  CloseClipboard();
  return found;
}

namespace {

const KorEditHooks* g_hooks = nullptr;

// ---- edit commands ------------------------------------------------------------------------------

enum : UINT { kTblFindNextRow = 1039 };
enum : WORD { kTblMinRow16 = 0x8010, kRowSelected = 0x0002 };
enum : WORD { kItemGridView = 273 };

// Without hooks, or with this hook unset, the answer is FALSE.
BOOL Can(UINT command) { return g_hooks && g_hooks->canEditCommand ? g_hooks->canEditCommand(command) : FALSE; }
BOOL Do(UINT command) { return g_hooks && g_hooks->editCommand ? g_hooks->editCommand(command) : FALSE; }

// The focus window when it is a table window (a table, a child table or a Lumora table kind).
HWND FocusTable() {
  HWND focus = GetFocus();
  WORD type = focus ? RunObjType(focus) : 0;
  return type == RUN_OBJ_TABLE || type == RUN_OBJ_CHILDTABLE || type == kItemGridView || type == RUN_OBJ_LUMORA ? focus : 0;
}

// A focused table answers from its row selection, and the hook is asked only when no table has the
// focus.
WORD KorEditCanCut() {
  if (HWND table = FocusTable()) {
    // Any row with the selected flag, searched from before the first row.
    WORD record[3] = {kTblMinRow16, kRowSelected, 0};
    return SendMessage(table, kTblFindNextRow, 0, (LPARAM)record) != 0;
  }
  return Can(KOR_EDIT_CUT);
}
WORD KorEditCanPaste() { return FocusTable() ? IsClipboardFormatAvailable(CF_TEXT) : Can(KOR_EDIT_PASTE); }
// The command is a template argument so that each table slot gets a parameterless function of its
// own.
template <UINT C>
WORD KorEditCan() {
  return Can(C);
}
template <UINT C>
WORD KorEditDo() {
  return Do(C);
}

// ---- clipboard text -----------------------------------------------------------------------------

WORD KorEditCopyString(HSTRING text) { return KorPutClipboardText(KorTakeText(text)); }

// The variable keeps its string unless the clipboard's text is stored in a new one.
WORD KorEditPasteString(HSTRING* var) {
  std::string text;
  if (!KorTakeClipboardText(&text)) return FALSE;
  HSTRING fresh = KorNewString(text);
  if (!fresh) return FALSE;
  if (KorVar(var)) HSRelease(KorVar(var));
  KorSetVar(var, fresh);
  return TRUE;
}

// ---- the SQL variable steps of an external library ----------------------------------------------

WORD g_active = 0;
HINSTANCE g_library = 0;
// The SQL run time is given this object's address, which also lets FreeExtension recognise its own
// steps.
SqlVarHooks g_varHooks = {};

// Leaves g_active alone; callers set it themselves.
void FreeExtension() {
  // Only this library's steps are taken away.
  const SqlVarHooks* previous = SqlSetVarHooks(nullptr);
  // The call above has already removed whatever was installed, so steps set by someone else are
  // put back. This happens before FreeLibrary, so that no step points into unloaded code.
  if (previous != &g_varHooks) SqlSetVarHooks(previous);
  if (g_library) FreeLibrary(g_library);
  g_library = 0;
  g_varHooks = {};
}

// The value names the installation. From a fresh start, 5 loads the library, a second 5 returns
// FALSE and changes nothing, 6 replaces it, and 0 unloads it and returns TRUE. If loading 6 fails,
// the library of 5 is already gone and none is in force.
WORD KorInstallSqlVarHooks(const BYTE* active, HSTRING library, HSTRING compile, HSTRING bind, HSTRING fetch,
                           HSTRING release) {
  std::string lib = KorTakeText(library);
  const std::string names[4] = {KorTakeText(compile), KorTakeText(bind), KorTakeText(fetch), KorTakeText(release)};
  WORD value = (WORD)KorLongOf(active);
  if (value == g_active) return FALSE;
  // A new value replaces the library in force: the old one goes first.
  FreeExtension();
  g_active = value;
  if (!value) return TRUE;
  // Until every step is found the SQL run time keeps its own, and the same value may try again.
  g_active = 0;
  HINSTANCE h = LoadLibrary(lib.c_str());
  // Results below 32 are error codes, not module handles.
  if (h < 32) return FALSE;
  FARPROC procs[4];
  for (int i = 0; i < 4; i++) {
    procs[i] = GetProcAddress(h, names[i].c_str());
    if (!procs[i]) {
      FreeLibrary(h);
      return FALSE;
    }
  }
  g_library = h;
  g_varHooks.compile = KrnProcAs<BOOL(const char*, WORD, DWORD*, WORD*, WORD*, WORD*, WORD*)>(procs[0]);
  g_varHooks.bind = KrnProcAs<const void*(DWORD)>(procs[1]);
  g_varHooks.fetch = KrnProcAs<void(DWORD, void*)>(procs[2]);
  g_varHooks.free = KrnProcAs<void(DWORD)>(procs[3]);
  // Installed only once all four pointers are set, so the SQL run time never sees a partly filled
  // set.
  SqlSetVarHooks(&g_varHooks);
  g_active = value;
  return TRUE;
}

// ---- global variables by name -------------------------------------------------------------------

WORD KorGetGlobalSlot(HSTRING name, void** out) {
  BYTE* slot = RunGlobalVariableSlot(KorTakeText(name).c_str(), nullptr, nullptr);
  if (!slot || !out) return FALSE;
  // Stores the address of the variable's slot, not its value. The byte copy needs no alignment of
  // out.
  memcpy(out, &slot, sizeof slot);
  return TRUE;
}

// The slot of a global String variable (not an array).
BYTE* StringSlot(HSTRING name) {
  BYTE cls = 0;
  BOOL array = FALSE;
  BYTE* slot = RunGlobalVariableSlot(KorTakeText(name).c_str(), &cls, &array);
  return slot && cls == RDC_STRING && !array ? slot : nullptr;
}

// The length is explicit, so data needs no NUL. Length 0 accepts a null pointer and stores an
// empty string, while a negative length is refused.
WORD KorSetGlobalString(HSTRING name, const void* data, const BYTE* length) {
  BYTE* slot = StringSlot(name);
  LONG n = KorLongOf(length);
  if (!slot || n < 0 || (n > 0 && !data)) return FALSE;
  std::string text(n ? (const char*)data : "", (size_t)n);
  HSTRING fresh = KorNewString(text);
  if (!fresh) return FALSE;
  // The old handle is read before the slot is overwritten and released afterwards, so the slot
  // never holds a released string.
  HSTRING old = KorVar((HSTRING*)slot);
  KorSetVar((HSTRING*)slot, fresh);
  if (old) HSRelease(old);
  return TRUE;
}

// A copy cut to the buffer ends with a NUL; there is no room for one in 0 bytes.
WORD KorGetGlobalString(HSTRING name, char* buffer, const BYTE* size) {
  BYTE* slot = StringSlot(name);
  LONG room = KorLongOf(size);
  if (!slot || room <= 0 || !buffer) return FALSE;
  HSTRING h = KorVar((HSTRING*)slot);
  LONG length = 0;
  // A variable without a string yields empty text and still returns TRUE.
  const char* p = h ? HSLock(h, &length) : nullptr;
  // The text ends at its first NUL or at the string's length, whichever comes first.
  size_t text = p ? strnlen(p, length > 0 ? (size_t)length : 0) : 0;
  // One byte is kept for the NUL: with room 4 and a text of 10, n is 3 and the NUL goes to
  // buffer[3].
  size_t n = text < (size_t)room - 1 ? text : (size_t)room - 1;
  if (n) memcpy(buffer, p, n);
  buffer[n] = 0;
  if (p) HSUnlock(h);
  return TRUE;
}

}  // namespace

// Only the pointer is kept, so the hooks must outlive their use; null switches them off.
void KorSetEditHooks(const KorEditHooks* hooks) { g_hooks = hooks; }

WORD KorExtensionActive() { return g_active; }
HINSTANCE KorExtensionLibrary() { return g_library; }
// g_active has to be cleared too, or the next install with the same value would be refused as
// already in force.
void KorResetExtension() {
  FreeExtension();
  g_active = 0;
}

// Built-in numbers start at 1 and the table at 0, so number 33 goes to t[32]. The table needs at
// least 529 entries.
void KorFillEditBuiltins(FARPROC* t) {
  t[33 - 1] = KrnProc(&KorEditCanCut);
  t[34 - 1] = KrnProc(&KorEditCanPaste);
  t[35 - 1] = KrnProc(&KorEditCan<KOR_EDIT_UNDO>);
  t[463 - 1] = KrnProc(&KorEditCan<KOR_EDIT_PASTESPECIAL>);
  t[461 - 1] = KrnProc(&KorEditCan<KOR_EDIT_COPYTO>);
  t[450 - 1] = KrnProc(&KorEditCan<KOR_EDIT_INSERTOBJECT>);
  t[452 - 1] = KrnProc(&KorEditCan<KOR_EDIT_PASTELINK>);
  t[454 - 1] = KrnProc(&KorEditCan<KOR_EDIT_PASTEFROM>);
  t[50 - 1] = KrnProc(&KorEditDo<KOR_EDIT_CUT>);
  t[49 - 1] = KrnProc(&KorEditDo<KOR_EDIT_COPY>);
  t[51 - 1] = KrnProc(&KorEditDo<KOR_EDIT_PASTE>);
  t[48 - 1] = KrnProc(&KorEditDo<KOR_EDIT_CLEAR>);
  t[52 - 1] = KrnProc(&KorEditDo<KOR_EDIT_UNDO>);
  t[462 - 1] = KrnProc(&KorEditDo<KOR_EDIT_PASTESPECIAL>);
  t[460 - 1] = KrnProc(&KorEditDo<KOR_EDIT_COPYTO>);
  t[451 - 1] = KrnProc(&KorEditDo<KOR_EDIT_INSERTOBJECT>);
  t[453 - 1] = KrnProc(&KorEditDo<KOR_EDIT_PASTELINK>);
  t[455 - 1] = KrnProc(&KorEditDo<KOR_EDIT_PASTEFROM>);
  t[314 - 1] = KrnProc(&KorEditCopyString);
  t[315 - 1] = KrnProc(&KorEditPasteString);
  t[526 - 1] = KrnProc(&KorInstallSqlVarHooks);
  t[527 - 1] = KrnProc(&KorGetGlobalSlot);
  t[528 - 1] = KrnProc(&KorSetGlobalString);
  t[529 - 1] = KrnProc(&KorGetGlobalString);
}
