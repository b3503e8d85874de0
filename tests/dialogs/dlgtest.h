// Fixture of the dialog tests: a fresh headless program per case with small stand-in classes
// for "button", "edit", "static", "listbox" and "combobox" (just what the dialog manager asks
// of them: WM_GETDLGCODE, check state, style changes, a click), a pump that offers every
// message to IsDialogMessage, and a record of the WM_COMMAND messages a dialog received.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/dialogs/dialogs.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/testing/testing.h"

namespace dlgtest {

inline std::vector<int>& Commands() {
  static std::vector<int> v;
  return v;
}

inline LRESULT ButtonProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  DWORD style = (DWORD)GetWindowLong(h, GWL_STYLE);
  DWORD type = style & 0x0F;
  switch (msg) {
    case WM_GETDLGCODE:
      if (type == 0x01) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
      if (type == 0x00) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
      if (type == 0x04 || type == 0x09) return DLGC_BUTTON | DLGC_RADIOBUTTON;
      return DLGC_BUTTON;
    case WM_USER + 0: return GetWindowWord(h, 0);                       // BM_GETCHECK
    case WM_USER + 1: SetWindowWord(h, 0, (WORD)w); return 0;           // BM_SETCHECK
    case WM_USER + 3: SetWindowWord(h, 2, (WORD)w); return 0;           // BM_SETSTATE
    case WM_USER + 4:                                                   // BM_SETSTYLE
      SetWindowLong(h, GWL_STYLE, (LONG)((style & ~0x0Fu) | (w & 0x0F)));
      return 0;
    case WM_LBUTTONUP:
      if (type == 0x03) SetWindowWord(h, 0, GetWindowWord(h, 0) ? 0 : 1);
      if (type == 0x09) SetWindowWord(h, 0, 1);
      SendMessage(GetParent(h), WM_COMMAND, (WPARAM)GetDlgCtrlID(h), MAKELPARAM(h, 0));
      return 0;
  }
  return DefWindowProc(h, msg, w, l);
}

inline LRESULT EditProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    case WM_USER + 0:                                                   // EM_GETSEL
      return (LRESULT)MAKELONG(GetWindowWord(h, 0), GetWindowWord(h, 2));
    case WM_USER + 1:                                                   // EM_SETSEL
      SetWindowWord(h, 0, LOWORD(l));
      SetWindowWord(h, 2, HIWORD(l));
      return 0;
    case WM_CHAR: {
      char buf[256];
      GetWindowText(h, buf, sizeof buf);
      std::string s = buf;
      s += (char)w;
      SetWindowText(h, s.c_str());
      return 0;
    }
  }
  return DefWindowProc(h, msg, w, l);
}

inline LRESULT StaticProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_GETDLGCODE) return DLGC_STATIC;
  return DefWindowProc(h, msg, w, l);
}

inline LRESULT PlainProc(HWND h, UINT msg, WPARAM w, LPARAM l) { return DefWindowProc(h, msg, w, l); }

inline void RegisterStandIns() {
  struct C { const char* name; WNDPROC proc; };
  const C kClasses[] = {{"button", ButtonProc}, {"edit", EditProc}, {"static", StaticProc},
                        {"listbox", PlainProc}, {"combobox", PlainProc}};
  for (const C& c : kClasses) {
    WNDCLASS wc = {};
    wc.lpfnWndProc = c.proc;
    wc.cbWndExtra = 4;
    wc.lpszClassName = c.name;
    wc.style = CS_GLOBALCLASS;
    RegisterClass(&wc);
  }
}

// Dispatches what is queued, offering it to the dialog first.
inline void PumpDialog(HWND hDlg) {
  MSG m;
  for (int n = 0; n < 10000 && PeekMessage(&m, 0, 0, 0, PM_REMOVE); n++) {
    if (hDlg && IsWindow(hDlg) && IsDialogMessage(hDlg, &m)) continue;
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
}

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TstBegin();
    ClipReset();
    RegisterStandIns();
    Commands().clear();
    DlgSetScriptedAnswer(nullptr, nullptr);
  }
  void TearDown() override {
    DlgSetScriptedAnswer(nullptr, nullptr);
    TstSetModalScript(nullptr, nullptr);
    TstEnd();
    ClipReset();
  }
};

}  // namespace dlgtest
