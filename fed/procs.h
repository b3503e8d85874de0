// The window procedures of the engine's control classes and of its own graphic base classes.
// Each control procedure runs FedControlPreProc first and FedControlPostProc last (fed.h);
// the type's own behaviour lies between them. The class table (types.cpp) names them.
#pragma once

#include "fed/fed.h"

LRESULT WNDPROCTEXT(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT WNDPROCMULTITEXT(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT WNDPROCPUSHBUTTON(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT WNDPROCRADIO(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT WNDPROCCHECKBOX(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT WNDPROCGROUPBOX(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT WNDPROCHORIZSCROLL(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT WNDPROCVERTSCROLL(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT WNDPROCBKGDTEXT(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT WNDPROCLISTBOX(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT WNDPROCCOMBOBOX(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT WNDPROCFRAME(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT WNDPROCLINE(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT WNDPROCPICTURE(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT WNDPROCOPTBUTTON(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT WNDPROCSPINFIELD(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT WNDPROCCUSTCONTROL(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// The procedure the class table holds for the table types, whose classes the table window
// registers itself: a message box "hWndProcError called" titled "Fdx", answers 0.
LRESULT WobErrorWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// "Fdx:RealFrame" and "Fdx:RealLine" (the base classes of frames, pictures and lines) and the
// designer's "Fdx:Handle"; TRUE when all three are registered.
BOOL FedRegisterGraphicClasses(HINSTANCE hInstance);
// The procedures of "Fdx:RealLine" and "Fdx:RealFrame" (fed/paint.cpp).
LRESULT REALLINEWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT FedRealFrameWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Raised while the data-field procedure changes a field's text itself: the form swallows the
// field's EN_CHANGE meanwhile.
void FedSetSuppressFieldChange(BOOL on);
