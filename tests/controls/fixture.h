// A host window on the headless screen that records what the controls tell their parent
// (notifications, colour queries, owner-draw calls, scroll messages), for the control suites.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/controls/controls.h"
#include "platform/win/gdi/gdi.h"
#include "platform/win/testing/testing.h"

// A visible popup host window acts as parent to the controls under test, and its window procedure
// turns what they send into Note records. Tests create controls with Make, drive them with
// messages or simulated input, then compare the recorded notes in arrival order. The recording
// state is static, so SetUp resets it before each test creates its host.
struct Note {
  UINT msg;
  int id;
  WORD code;
  bool operator==(const Note& o) const { return msg == o.msg && id == o.id && code == o.code; }
};

class CtlTest : public ::testing::Test {
 protected:
  // Static because HostProc is a plain callback with no fixture pointer.
  static std::vector<Note> notes;
  static HBRUSH ctlBrush;  // answer to WM_CTLCOLOR when set
  static UINT measureHeight;

  HWND host = 0;

  static LRESULT HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
      // The 16-bit packing: wParam is the control id, lParam's high word the notification code.
      case WM_COMMAND: notes.push_back({msg, (int)wParam, HIWORD(lParam)}); return 0;
      case WM_CTLCOLOR:
        notes.push_back({msg, GetDlgCtrlID(LOWORD(lParam)), HIWORD(lParam)});
        // With no brush set, the message is still noted and DefWindowProc supplies the colour.
        if (ctlBrush) return ctlBrush;
        break;
      case WM_DRAWITEM: {
        const DRAWITEMSTRUCT* d = (const DRAWITEMSTRUCT*)lParam;
        notes.push_back({msg, (int)d->CtlID, (WORD)d->itemID});
        return TRUE;
      }
      case WM_MEASUREITEM: {
        MEASUREITEMSTRUCT* m = (MEASUREITEMSTRUCT*)lParam;
        notes.push_back({msg, (int)m->CtlID, (WORD)m->itemID});
        // Heights differ by item so tests can tell them apart: 10 gives item 2 a height of 12. An
        // itemID of -1 names no item and adds nothing; zero measureHeight leaves the control's own
        // value.
        if (measureHeight) m->itemHeight = measureHeight + (m->itemID == (UINT)-1 ? 0 : m->itemID);
        return TRUE;
      }
      case WM_VSCROLL:
      case WM_HSCROLL: notes.push_back({msg, GetDlgCtrlID(HIWORD(lParam)), (WORD)wParam}); return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
  }

  void SetUp() override {
    TstBegin();
    ASSERT_TRUE(CtlRegisterClasses(0));
    notes.clear();
    ctlBrush = 0;
    measureHeight = 0;
    WNDCLASS wc = {};
    wc.lpfnWndProc = HostProc;
    wc.lpszClassName = "CtlTestHost";
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    wc.style = CS_DBLCLKS;
    RegisterClass(&wc);
    host = CreateWindow("CtlTestHost", "Host", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 600,
                        400, 0, 0, 0, nullptr);
    ASSERT_TRUE(host);
    SetActiveWindow(host);
    TstPump();
  }
  void TearDown() override { TstEnd(); }

  HWND Make(LPCSTR cls, LPCSTR text, DWORD style, int x, int y, int cx, int cy, int id) {
    // For a child window the menu argument carries the control id, which the notes report.
    HWND h = CreateWindow(cls, text, WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, host, (HMENU)id,
                          0, nullptr);
    // Creation and painting may already have left notes, so clear them before checking a later
    // action.
    TstPump();
    return h;
  }

  // Notifications of one kind, in order.
  std::vector<WORD> Codes(UINT msg = WM_COMMAND) {
    // Ids are dropped here; with several controls, filter Commands by id instead.
    std::vector<WORD> v;
    for (const Note& n : notes)
      if (n.msg == msg) v.push_back(n.code);
    return v;
  }
  std::vector<Note> Commands() {
    std::vector<Note> v;
    for (const Note& n : notes)
      if (n.msg == WM_COMMAND) v.push_back(n);
    return v;
  }
  bool Has(UINT msg, WORD code) {
    for (const Note& n : notes)
      if (n.msg == msg && n.code == code) return true;
    return false;
  }

  POINT Center(HWND h) {
    RECT rc = TstWindowRect(h);
    return {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
  }
  void ClickAt(HWND h, int x, int y) {
    POINT p = TstClientToScreen(h, x, y);
    TstClick(p.x, p.y);
  }
  std::string Text(HWND h) { return TstWindowText(h); }
};
