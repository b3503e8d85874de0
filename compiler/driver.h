// The compiler driver: compiles the current outline as a whole in a fixed order of passes
// (class checks, variable layout, the symbol table, constants, control ids, message numbers,
// class message tables, statements, late-bound tables) and writes the results into the items.
// Owns the variable-descriptor table and the Break and array-bound rules. Called by the
// development environment (Compile, User Mode) and by the batch switches of start-up. The
// services of the layers above (the progress dialog, the string heaps of the run time, the
// pending edit) come through CmpSetDriverHooks; a missing hook is skipped.
#pragma once

#include "compiler/compiler.h"

struct CmpDriverHooks {
  BOOL (*commitPendingEdit)();           // FALSE when the pending edit cannot be committed
  BOOL (*progressOpen)(DWORD total);     // the progress dialog with its total
  void (*progressStatus)(UINT id);       // a status text of the string table
  BOOL (*progressPump)();                // FALSE when Cancel was pressed
  void (*progressClose)();
  BOOL (*resetHeaps)();                  // a fresh compile's string constants
  BOOL (*heapsFromOutline)();            // a recompile keeps the outline's constants
  BOOL (*saveHeaps)();                   // the constants saved into the outline
  void (*freeHeaps)();                   // a failed compile drops them
  BOOL (*bindMessageVariables)();        // the run time's message variables
  void (*setCompiledFlag)(BOOL on);      // the editor's "compiled and current" state
};
void CmpSetDriverHooks(const CmpDriverHooks* hooks);
// The run time's evaluator of a constant's expression (its block and data class; the value into
// 13 bytes of room; FALSE when it is no constant). Without one only a literal is a constant.
void CmpSetConstantEvaluator(BOOL (*evaluate)(const BYTE* block, BYTE dataClass, BYTE* value));

// The form engine stores the picture file of a Pushbutton, Picture or Option Button in the
// outline's resources before the item is compiled: TRUE when stored (or nothing to store), FALSE
// when it failed with the error reported. Without the hook pictures are not stored.
void CmpSetPictureHook(BOOL (*loadPicture)(HITEM item));

// Compiles the current outline: 1 compiled (or nothing to do), 0 failed or cancelled (the error
// reported). statementsOnly (may be null) is set when the outline was compiled before and only
// statements were brought up to date.
BOOL CmpCompileApplication(WORD* statementsOnly);

// User mode from the development environment: CmpRunApplication compiles when the outline is
// not current, then hands over to the run time's start (told whether the outline was current
// before, so that it binds its message variables again); 1 when user mode was entered, 0 when
// the compile failed or no run time is installed. CmpEndRun ends user mode through the run time.
struct CmpRunHooks {
  BOOL (*startUserMode)(BOOL wasCurrent);
  void (*endUserMode)();
};
void CmpSetRunHooks(const CmpRunHooks* hooks);
BOOL CmpRunApplication(WORD* statementsOnly);
void CmpEndRun();

// The items a compile of the current outline still has to make its current item: the total of
// the progress dialog (an incremental compile counts only the items not compiled).
DWORD CmpCompileProgressTotal();

// Array bounds of a declaration text: TRUE for an array, with its bounds (upper 0x80000000 for a
// dynamic array).
enum : DWORD { CMP_DYNAMIC_BOUND = 0x80000000 };
BOOL CmpParseArrayBounds(const char* text, LONG* lower, LONG* upper);

// The variable-descriptor table of a compile: one descriptor per variable the run time creates
// in the global block (word offset, byte data class, word element size, byte array flag, long
// class item; bounds follow for an array), after a word count.
void CmpVarDescReset();
BOOL CmpAppendVarDescriptor(const BYTE* record, WORD size);
const BYTE* CmpVarDescData(DWORD* size);   // the count written into its first word
void CmpVarDescFree();
// The descriptor of a variable item laid out at base + its VAROFFSET; its length in *length.
BOOL CmpDescribeVariable(HITEM var, WORD base, BYTE* descriptor, WORD* length);
// The descriptors of every instance variable of a class (bases first) at a base offset; an
// object that is no array is expanded into its own class's variables.
BOOL ClsCollectInstanceVars(HITEM cls, WORD baseOffset);

// The target loop of a Break item (stored in its LONG attribute); FALSE after 3108.
BOOL CmpResolveBreak(HITEM breakItem);
