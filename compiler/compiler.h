// The language compiler: turns the statement items of the current outline into code blocks.
// Owns the compiler's work areas (the token buffer, the tree area and the second work area, the
// node-offset map and the parser's stacks), the lexer (lexer.h), the parser and its parse trees
// (parser.h, its tables generated from grammar.txt), the symbol table in its build-time and
// frozen forms (symtab.h), the system symbols read from the catalogue resources (syscat.h), the
// data classes of item types (datatypes.h), the scopes (scope.h), the class names and the class
// model (clsname.h, clsmodel.h), the binder and the call binder (binder.h) and the compile error
// reports.
// Called by start-up and shut-down (the work areas, the catalogue tables), the outline store
// (uncompile, through its change notes), the development environment and the run time (which
// parse text with the same entries). The layers above install the services the compiler needs
// from them through the hooks below; the compiler never includes them.
#pragma once

#include <functional>

#include "outline/heap.h"
#include "platform/win/wintypes.h"

// Drops the compiled state of the current outline: the symbol tables are freed and every
// item's compiled flag and the outline's compiled flags are cleared.
void CmpUncompile();

// The work areas, made once at start-up as moveable, zero-filled global blocks that stay
// locked. CmpAllocWorkAreas reports 3206 and returns FALSE when one cannot be made (the ones
// made are freed again); CmpFreeWorkAreas frees them and may be called when none exist.
enum : UINT {
  CMP_TOKEN_BUFFER_SIZE = 8000,
  CMP_TREE_AREA_SIZE = 32000,
  CMP_NODE_MAP_SIZE = 64000,
  CMP_STACK_DEPTH = 101,
};
BOOL CmpAllocWorkAreas();
void CmpFreeWorkAreas();
BOOL CmpHaveWorkAreas();
// The token buffer (CMP_TOKEN_BUFFER_SIZE bytes, 0 before CmpAllocWorkAreas), its far address
// and the tree area (CMP_TREE_AREA_SIZE bytes) are read inline: every token and every node
// access of the parser and the binder goes through them. Only workarea.cpp sets the pointers.
// Hidden: no shared library holds the compiler, so they are read directly, not through the
// table of global addresses that position-independent code goes through otherwise.
#define CMP_HIDDEN __attribute__((visibility("hidden")))
extern CMP_HIDDEN BYTE* g_cmpTokenBuffer;
extern CMP_HIDDEN FARPTR g_cmpTokenFar;
extern CMP_HIDDEN BYTE* g_cmpTreeArea;
inline BYTE* CmpTokenBuffer() { return g_cmpTokenBuffer; }
inline FARPTR CmpTokenBufferFar() { return g_cmpTokenFar; }
inline BYTE* CmpTreeArea() { return g_cmpTreeArea; }
BYTE* CmpSecondArea();           // CMP_TREE_AREA_SIZE bytes
BYTE* CmpNodeMap();              // CMP_NODE_MAP_SIZE bytes
HGLOBAL CmpTreeAreaHandle();
WORD* CmpStateStack();           // CMP_STACK_DEPTH words
BYTE* CmpValueStack();           // CMP_STACK_DEPTH values of 13 bytes

// Services of the run time that parsing needs: the date/time literal reader (its length, 0 when
// the text does not start with one, -1 for an invalid one) and the string handles that hold
// string constants.
struct CmpLiteralHooks {
  int (*parseDateLiteral)(const char* text, BYTE* value);
  DWORD (*stringCreate)(LONG length);
  void (*stringAddRef)(DWORD handle);
  BOOL (*stringAssign)(DWORD handle, const void* source, LONG length);
  DWORD (*stringRelease)(DWORD handle);
};
void CmpSetLiteralHooks(const CmpLiteralHooks* hooks);
const CmpLiteralHooks* CmpGetLiteralHooks();   // 0 until installed
// A string constant: a new string handle holding text and its NUL, with one reference; 0 when
// there is no room (or no string handles).
DWORD CmpNewStringConstant(const char* text);

// Error reports. The current item is the item being compiled; a report brings it into view
// with the caret at the position (through the hook the development environment installs),
// shows the message text in the "Error..." frame and returns 0.
void CmpNoteCurrentItem(HITEM item);
HITEM CmpCurrentItem();
void CmpSetShowItemHook(void (*show)(HITEM item, int position));
// The binder's reports also select the failing item's text from the error on (through the hook
// the development environment installs, never in user mode) and give the focus back to the
// refocus window when one is recorded.
void CmpSetSelectTextHook(void (*select)(HITEM item, WORD type, int position));
void CmpSetUserModeQuery(BOOL (*inUserMode)());
void CmpSetRefocusWindow(HWND window);
HWND CmpRefocusWindow();
void CmpSelectErrorText(HITEM item, int position);
int CmpReportError(HITEM item, int position, UINT id);
int CmpReportErrorStr(HITEM item, int position, UINT id, LPCSTR text);
int CmpReportErrorWord(HITEM item, int position, UINT id, int number);
int CmpReportErrorChar(HITEM item, int position, UINT id, char c);
int CmpReportErrorStr2(HITEM item, int position, UINT id, LPCSTR text1, LPCSTR text2);
int CmpReportErrorWordStr(HITEM item, int position, UINT id, int number, LPCSTR text);
int CmpLastStatus();
// While quiet, reports show nothing (they still return 0 and the errors still unwind): text
// compiled on an application's behalf that asked for no messages. The position of the last
// report is kept either way.
void CmpSetReportsQuiet(BOOL on);
int CmpLastReportPosition();

// The compiler's recovery points: CmpCatch runs body and returns 0, or the message id that a
// report threw out of it; CmpThrow unwinds to the innermost one (to the shell's recovery point
// when no compiler recovery point is active).
int CmpCatch(const std::function<void()>& body);
[[noreturn]] void CmpThrow(int code);
BOOL CmpInRecovery();   // TRUE while a compiler recovery point is active

// The parser's reports (the lexer's too): on the current item at the current scan position,
// then CmpThrow with the message id. They do not return.
[[noreturn]] void PrsError(UINT id);
[[noreturn]] void PrsErrorStr(UINT id, LPCSTR text);
[[noreturn]] void PrsErrorChar(UINT id, char c);
