// The class model: base classes and their data offsets, class data sizes with the check for
// circular definitions, the class message tables (CLASS_MSGS) with the run time's cache, the
// late-bound function tables (VIRTFUN, VIRTFUNMERGED) with their signature checks, the menus
// that class-based windows inherit and the walks over instance variables.
// Called by the compile driver, the scopes and the binder, and by the run time (messages,
// instance data, late-bound calls).
#pragma once

#include <vector>

#include "compiler/clsname.h"
#include "outline/heap.h"
#include "platform/win/wintypes.h"

enum : WORD {
  CLS_MSG_ENTRY = 8,          // word message, word data offset, HITEM On item
  CLS_VIRT_ENTRY = 8,         // word symbol number, HITEM function, word data offset
  CLS_MESSAGE_CACHE = 250,    // bytes of the message cache block
  CLS_MESSAGE_CACHE_TABLE = 8,    // where the cached table starts: word window, word 0, class
};

// Message boxes of the class checks: the text of message id with its arguments (cut at
// CLS_REPORT_MAX characters with the NUL) inside the frame 3175 "%.512Fs" (task-modal, hand
// icon). Returns 0.
enum : int { CLS_REPORT_MAX = 300 };
int ClsReportBox(UINT id, ...);

// Bases. The class a Derived From entry names: the class the class checks stored in it, else the
// class of that name; 0 when none.
HITEM ClsBaseOfEntry(HITEM entry);
HITEM ClsDerivedFromSection(HITEM cls);
// fn(cls, entry, context) for each Derived From entry of cls, recursing into the entry's base
// before (preOrder) or after (postOrder) the call when asked; FALSE when fn returned FALSE.
typedef BOOL (*ClsBaseFn)(HITEM cls, HITEM entry, void* context);
BOOL ClsForEachBase(HITEM cls, BOOL preOrder, BOOL postOrder, ClsBaseFn fn, void* context);
// The class checks at the start of a compile: every Derived From entry resolved (2060 on the
// entry when its name is empty or names no class), VIRTFUNMERGED 0 and CLASS_MSGS removed.
// FALSE after reporting 3176.
BOOL ClsCheckClasses();
BOOL ClsIsDerivedFrom(HITEM cls, HITEM base);
// The offset of base's data inside cls's data (0 for cls itself); FALSE when base is not a base.
BOOL ClsBaseOffset(HITEM cls, HITEM base, BOOL byName, WORD* offset);
// The offset of cls's data inside the data block of a class-based item.
WORD ClsItemClassOffset(HITEM item, HITEM cls);

// Class data sizes. ClsResetDataSizes marks every class not computed (VAROFFSET -1 on its
// Instance Variables); ClsClassDataSize computes a size once per compile, laying out the
// instance variables, and reports a circular definition (3171...) with FALSE.
void ClsResetDataSizes();
BOOL ClsClassDataSize(HITEM cls, WORD* size);
// The layout of one variable: its element size (13, 4, 2 or a class's size) and its slot size.
BOOL ClsVariableSize(HITEM var, WORD* element, WORD* slot);

// Class message tables. ClsBuildMessageTable makes the CLASS_MSGS attribute of a class (its own
// On items, then what its bases handle that it does not); FALSE after 2059 or 2112.
BOOL ClsBuildMessageTable(HITEM cls);
BOOL ClsBuildAllMessageTables();
// A class's table (count, then entries) in out; FALSE when it has none.
BOOL ClsGetMessageTable(HITEM cls, std::vector<BYTE>* out);
// The handler of a message for an item (its class, or the class itself).
BOOL ClsFindMessageInClass(HITEM itemOrClass, WORD message, HITEM* on, WORD* offset);

// The run time's message cache: the last class table looked up, with the window and the class it
// belongs to; the window's item comes through the symbol table's window hook. The window layer
// tells the cache when a window is destroyed (ClsForgetWindow, registered by ClsAllocMessageCache),
// so that a handle used again by another window never finds the old window's table.
BOOL ClsAllocMessageCache();
void ClsFreeMessageCache();
void ClsResetMessageCache();
void ClsForgetWindow(HWND window);
BOOL ClsFindClassMessage(HWND window, WORD message, HITEM* on, WORD* offset);
// Whether the last ClsFindClassMessage was answered from the cache (for the run time's tests).
BOOL ClsMessageCacheHit();

// Late-bound function tables. ClsRecordLateBoundCall enters a function name called late-bound
// while the class's code is compiled; ClsMergeLateBound builds the table of every class from
// its own entries and its bases' (3177, 3178 or 2112 end it with FALSE).
BOOL ClsRecordLateBoundCall(HITEM cls, WORD symbol, HITEM function, WORD offset);
BOOL ClsMergeLateBound(HITEM cls);
BOOL ClsMergeAllLateBound();
BOOL ClsGetLateBoundTable(HITEM cls, std::vector<BYTE>* out);
BOOL ClsFindItemMessage(HITEM itemOrClass, WORD symbol, HITEM* function, WORD* offset);

// Menus of class-based windows: the window's own Menu when it has children, else the single
// class (the class or a base, depth first) whose Menu has children; 3141 when two are found on
// different paths. The window's STRUCT attribute gets the offset of that class part (word 4).
BOOL ClsResolveInheritedMenu(HITEM window, HITEM* menuClass);

// Instance variables: visitor(var, offset, context) for every instance variable of the class,
// bases first (in Derived From order, each at its offset), then its own.
typedef BOOL (*ClsVarFn)(HITEM var, WORD offset, void* context);
BOOL ClsForEachInstanceVar(HITEM cls, ClsVarFn fn, WORD baseOffset, void* context);

// Making and releasing instance data (for the run time): the empty value of every instance
// variable created in (or released from) a data block through the run time's hooks, each with
// its variable descriptor (CmpDescribeVariable, the offset already inside the block). A class's
// own data at 0; an object's at base + its VAROFFSET; a window's class part and those of its
// class-based child windows that own no variables. FALSE when a value could not be made or no
// hooks are installed.
struct ClsVariableHooks {
  BOOL (*create)(BYTE* block, const BYTE* descriptor);
  void (*release)(BYTE* block, const BYTE* descriptor);
};
void ClsSetVariableHooks(const ClsVariableHooks* hooks);
BOOL ClsInitClassInstanceVars(HITEM cls, BYTE* block);
BOOL ClsFreeClassInstanceVars(HITEM cls, BYTE* block);
BOOL ClsInitObjectInstanceVars(HITEM object, WORD base, BYTE* block);
BOOL ClsFreeObjectInstanceVars(HITEM object, WORD base, BYTE* block);
BOOL ClsInitWindowInstanceVars(HITEM window, BYTE* block);
BOOL ClsFreeWindowInstanceVars(HITEM window, BYTE* block);
