// Custom-control libraries: one library reference per (library, outline), each library class
// registered once under the engine's superclass name "FdxCC:" + module (hex) + class, released
// when the outlines that use them close, and the placeholder captions of controls whose class
// cannot be had.
#pragma once

#include "fed/fed.h"
#include "outline/heap.h"

enum : int { kCustClassNameMax = 200 };

// A module handle (32 and above), a LoadLibrary error below 32, or 0 when the list cannot grow.
HINSTANCE WobCustLoadDll(LPCSTR fileName);
// The index of (module, current outline) in the library list, -1 when none.
int WobCustFindDll(HINSTANCE module);
BOOL WobCustRegisterClass(HINSTANCE module, LPCSTR className);
// The index of (module, name) in the class registry (names compared without case), -1 when none.
int WobCustFindClass(HINSTANCE module, LPCSTR className);
void WobCustReleaseOutline(HOUTLINE outline);
void WobCustUnregisterModule(HINSTANCE module, BOOL fUnregister);
void WobCustSetCaption(HWND hwnd, LPCSTR text);
BOOL WobCustIsPlaceholder(HWND hwnd);
void WobCustShowPlaceholderCaption(HWND hwnd);
BOOL FedLoadCustomControl(HOUTLINE outline, HITEM item, BOOL fReport);
// The class a custom control item's window is made of: the registered library class, or the
// placeholder class when its library or class cannot be had.
void FedCustomClassOf(HOUTLINE outline, HITEM item, char* buffer);
