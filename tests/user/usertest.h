// Shared fixture of the window-system suites: a fresh program state per case, a "Rec" window
// class whose procedure records the messages it gets (by window name) and lets a case hook
// messages, and helpers to build small window trees.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/win/gdi/gdi.h"
#include "platform/win/testing/testing.h"
#include "platform/win/user/user.h"

struct RecEntry {
  std::string win;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

// The message log and the per-case hook: a hook that returns true answers the message with
// *result instead of DefWindowProc.
extern std::vector<RecEntry> g_rec;
extern std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)> g_recHook;
extern bool g_recOn;

std::string RecName(HWND hwnd);
void RecNameWindow(HWND hwnd, const std::string& name);
// The messages recorded, as "name:MSG" strings, leaving out the noise of hit tests, cursors
// and texts unless asked.
std::vector<std::string> RecTrace(bool withNoise = false);
const char* MsgName(UINT msg);

class UserTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A window of class "Rec" (CS_DBLCLKS when dbl), named for the log.
  HWND Make(const std::string& name, DWORD style, int x, int y, int cx, int cy, HWND parent = 0,
            int id = 0, DWORD exStyle = 0);
  HWND MakeIn(const char* cls, const std::string& name, DWORD style, int x, int y, int cx, int cy,
              HWND parent = 0, int id = 0);
  void ClearLog() { g_rec.clear(); }
  // How many times the window got the message since the log was cleared.
  int Count(UINT msg, const std::string& win) {
    int n = 0;
    for (const RecEntry& e : g_rec)
      if (e.msg == msg && e.win == win) n++;
    return n;
  }
};
