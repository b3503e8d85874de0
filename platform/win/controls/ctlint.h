// Private helpers of the standard controls: the window procedures of each class (registered by
// register.cpp) and the per-window state tables they keep. Only platform/win/controls includes it.
#pragma once

#include <memory>
#include <unordered_map>

#include "platform/win/controls/controls.h"
#include "platform/win/gdi/gdi.h"

LRESULT CtlEditWndProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CtlButtonWndProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CtlStaticWndProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CtlListBoxWndProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CtlComboWndProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CtlComboListWndProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CtlScrollBarWndProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CtlMdiClientWndProc(HWND, UINT, WPARAM, LPARAM);

// LB_DIR: adds the entries of a DOS file spec to a list (dirlist.cpp).
LRESULT CtlListDir(HWND hwndList, WPARAM uAttrs, LPCSTR lpSpec);

// One state record per window of a class, found by handle; WM_NCDESTROY drops it.
template <class T>
struct CtlStateTable {
  std::unordered_map<HWND, std::unique_ptr<T>> map;
  T* Get(HWND h) {
    auto it = map.find(h);
    return it == map.end() ? nullptr : it->second.get();
  }
  T* Make(HWND h) {
    auto& p = map[h];
    p = std::make_unique<T>();
    return p.get();
  }
  void Drop(HWND h) { map.erase(h); }
};

inline DWORD CtlStyle(HWND h) { return (DWORD)GetWindowLong(h, GWL_STYLE); }
inline int CtlTextHeight(HDC hdc) {
  TEXTMETRIC tm;
  GetTextMetrics(hdc, &tm);
  return tm.tmHeight + tm.tmExternalLeading;
}
// The messages every self-drawn control with its font in a window word answers alike: the
// font is stored and answered, a new text or enabled state repaints the control.
LRESULT CtlFaceMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, int fontWord);

// The line height of a font, measured on a screen information context.
int CtlFontHeight(HFONT hf);
