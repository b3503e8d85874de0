// Scopes: the scope context of the program (the stack of open scope items with one saved frame,
// and the current window object, top-level window, MDI window and class) and the lookup of a
// name from the innermost open scope outwards, through the class hierarchy of class scopes.
// The item 0 is the global scope. Called by the compiler's passes and the binder, and by the run
// time before it compiles text (evaluation, SQL variables, report inputs, names by text).
#pragma once

#include "outline/heap.h"
#include "platform/win/wintypes.h"

enum : int { SYM_SCOPE_DEPTH = 10 };

// The stack. A push beyond SYM_SCOPE_DEPTH entries, a pop of an empty frame and a second saved
// frame are refused (FALSE) and leave the context as it was.
void SymResetScopes();                 // the global scope alone
BOOL SymPushScope(HITEM item);
BOOL SymPopScope();
BOOL SymPushScopeFrame();              // saves the frame and starts an empty one
BOOL SymPopScopeFrame();
int SymScopeTop();                     // index of the innermost entry, -1 when empty
int SymScopeBase();                    // index below the current frame
HITEM SymScopeEntry(int index);        // 0 outside the stack

// The item new symbols are declared in, normally the innermost entry.
HITEM SymCurrentScopeItem();

// The context of the item being compiled. The passes set it directly; SymSetContextItem sets
// the scopes and the context from an item.
struct SymContextItems {
  HITEM windowObject;   // nearest ancestor-or-self window or class instance
  HITEM topWindow;      // nearest of a top-level kind
  HITEM mdiWindow;      // nearest MDI window
  HITEM cls;            // the class definition that is the outermost open scope
};
SymContextItems* SymContext();
void SymSetContextItem(HITEM item);

// Lookups. SymLookupInScopes copies the entry (SYM_ENTRY_COPY bytes) and returns TRUE; FALSE when
// the name is not visible or when it is inherited from two direct base classes (3148, reported).
// SymLookupName finds global symbols only.
BOOL SymLookupInScopes(const char* name, BYTE* entry);
BOOL SymLookupName(const char* name, BYTE* entry);
// While on, SymLookupInScopes keeps what it found for each name in the open scopes (the entry and
// the cursor it left) and answers the same name in the same scopes from there, until the scopes,
// the current outline or the symbol table change. The outline's classes must stay as they are
// while it is on: the compiler turns it on for its statement pass only.
void SymCacheLookups(BOOL on);

// For the run time: the statement item it executes, through the hook it installs. (A global
// variable's slot by name is the run time's own service, RunGlobalVariableSlot, next to the
// global data block it owns.)
void SymSetRunHooks(HITEM (*statementItem)());
BOOL SymLookupInStatementScope(const char* name, BYTE* entry);
