// Basic types of the Windows 3.x stand-in: integer widths, 16-bit handles, far pointers,
// packing macros and the little-endian accessors for byte-exact records.
// Every folder includes this (through win.h); it owns no state.
#pragma once

#include <cstddef>
#include <cstdint>

typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef int BOOL;
typedef unsigned int UINT;     // message numbers, flags, counts; byte records use WORD explicitly
typedef char CHAR;
typedef int16_t SHORT;

typedef uint16_t WPARAM;       // 16-bit, as Win16 passes it
typedef intptr_t LPARAM;       // low 32 bits packed as Win16 packs them; may carry a native pointer
typedef intptr_t LRESULT;

typedef char* LPSTR;
typedef const char* LPCSTR;
typedef void* LPVOID;
typedef BYTE* LPBYTE;

// A far pointer stored in byte-exact records: selector in the high word, offset in the low word.
// kernel converts with FarToNative / NativeToFar.
typedef uint32_t FARPTR;

// Handles are 16-bit numbers into the stand-in's tables; 0 is never a valid handle.
typedef uint16_t HANDLE;
typedef HANDLE HGLOBAL, HLOCAL, HINSTANCE, HMODULE, HTASK, HRSRC, HFILE16;
typedef HANDLE HWND, HMENU, HACCEL, HICON, HCURSOR, HHOOK;
typedef HANDLE HDC, HGDIOBJ, HPEN, HBRUSH, HFONT, HBITMAP, HRGN, HPALETTE;
typedef int HFILE;             // DOS file handle; HFILE_ERROR on failure

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif
#ifndef NULL
#define NULL 0
#endif

// Calling-convention words of the original sources carry no meaning here.
#define FAR
#define NEAR
#define PASCAL
#define WINAPI
#define CALLBACK
#define EXPORT

typedef LRESULT (*WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef BOOL (*DLGPROC)(HWND, UINT, WPARAM, LPARAM);
typedef void (*TIMERPROC)(HWND, UINT, UINT, DWORD);
typedef LRESULT (*HOOKPROC)(int, WPARAM, LPARAM);
typedef intptr_t (*FARPROC)();

struct POINT { int x, y; };
struct SIZE { int cx, cy; };
struct RECT { int left, top, right, bottom; };
typedef POINT* LPPOINT;
typedef RECT* LPRECT;
typedef const RECT* LPCRECT;

constexpr WORD LOWORD(DWORD l) { return (WORD)(l & 0xFFFF); }
constexpr WORD HIWORD(DWORD l) { return (WORD)((l >> 16) & 0xFFFF); }
constexpr BYTE LOBYTE(WORD w) { return (BYTE)(w & 0xFF); }
constexpr BYTE HIBYTE(WORD w) { return (BYTE)((w >> 8) & 0xFF); }
constexpr DWORD MAKELONG(WORD lo, WORD hi) { return (DWORD)lo | ((DWORD)hi << 16); }
constexpr WORD MAKEWORD(BYTE lo, BYTE hi) { return (WORD)(lo | (hi << 8)); }
constexpr LPARAM MAKELPARAM(WORD lo, WORD hi) { return (LPARAM)(LONG)MAKELONG(lo, hi); }
constexpr DWORD RGB(BYTE r, BYTE g, BYTE b) { return (DWORD)r | ((DWORD)g << 8) | ((DWORD)b << 16); }
constexpr BYTE GetRValue(DWORD c) { return (BYTE)(c & 0xFF); }
constexpr BYTE GetGValue(DWORD c) { return (BYTE)((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(DWORD c) { return (BYTE)((c >> 16) & 0xFF); }
typedef DWORD COLORREF;

// Resource names and types: a number in a name pointer, as Win16 passes it.
#define MAKEINTRESOURCE(i) ((LPCSTR)(uintptr_t)(WORD)(i))
#define IS_INTRESOURCE(p) (((uintptr_t)(p) >> 16) == 0)

// Little-endian accessors for byte-exact records (saved in files or exchanged as bytes).
inline BYTE GetByte(const void* p, size_t off) { return ((const BYTE*)p)[off]; }
inline void SetByte(void* p, size_t off, BYTE v) { ((BYTE*)p)[off] = v; }
inline WORD GetWord(const void* p, size_t off) {
  const BYTE* b = (const BYTE*)p + off;
  return (WORD)(b[0] | (b[1] << 8));
}
inline void SetWord(void* p, size_t off, WORD v) {
  BYTE* b = (BYTE*)p + off;
  b[0] = (BYTE)v;
  b[1] = (BYTE)(v >> 8);
}
inline DWORD GetDword(const void* p, size_t off) {
  const BYTE* b = (const BYTE*)p + off;
  return (DWORD)b[0] | ((DWORD)b[1] << 8) | ((DWORD)b[2] << 16) | ((DWORD)b[3] << 24);
}
inline void SetDword(void* p, size_t off, DWORD v) {
  BYTE* b = (BYTE*)p + off;
  b[0] = (BYTE)v;
  b[1] = (BYTE)(v >> 8);
  b[2] = (BYTE)(v >> 16);
  b[3] = (BYTE)(v >> 24);
}
