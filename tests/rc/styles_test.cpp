// The style and key names that resource sources know (tools/rc/rcstyles.h, compiled into the
// test bundle as data) against the window system's own constants (user.h): one value each.
#include <gtest/gtest.h>

#include "platform/win/kernel/resource.h"
#include "platform/win/user/user.h"

// Compares constants that the resource compiler wrote into the test bundle with those the C++
// compiler takes from user.h. Each test lists names with their user.h values, fetches one RCDATA
// resource and walks both in step: resource 271 holds window styles as double words, 272 holds
// virtual keys as words. Nothing in the data names its entries, so the resource and the table must
// list the same names in the same order, and a name added to one must be added to the other.
TEST(Styles, WindowStylesMatchTheWindowSystem) {
  struct Name { const char* name; DWORD value; };
  const Name kNames[] = {
    {"WS_OVERLAPPED", WS_OVERLAPPED}, {"WS_POPUP", WS_POPUP},
    {"WS_CHILD", WS_CHILD}, {"WS_MINIMIZE", WS_MINIMIZE},
    {"WS_VISIBLE", WS_VISIBLE}, {"WS_DISABLED", WS_DISABLED},
    {"WS_CLIPSIBLINGS", WS_CLIPSIBLINGS}, {"WS_CLIPCHILDREN", WS_CLIPCHILDREN},
    {"WS_MAXIMIZE", WS_MAXIMIZE}, {"WS_CAPTION", WS_CAPTION},
    {"WS_BORDER", WS_BORDER}, {"WS_DLGFRAME", WS_DLGFRAME},
    {"WS_VSCROLL", WS_VSCROLL}, {"WS_HSCROLL", WS_HSCROLL},
    {"WS_SYSMENU", WS_SYSMENU}, {"WS_THICKFRAME", WS_THICKFRAME},
    {"WS_GROUP", WS_GROUP}, {"WS_TABSTOP", WS_TABSTOP},
    {"WS_MINIMIZEBOX", WS_MINIMIZEBOX}, {"WS_MAXIMIZEBOX", WS_MAXIMIZEBOX},
    {"WS_TILED", WS_TILED}, {"WS_ICONIC", WS_ICONIC},
    {"WS_SIZEBOX", WS_SIZEBOX}, {"WS_OVERLAPPEDWINDOW", WS_OVERLAPPEDWINDOW},
    {"WS_POPUPWINDOW", WS_POPUPWINDOW}, {"WS_CHILDWINDOW", WS_CHILDWINDOW},
    {"WS_TILEDWINDOW", WS_TILEDWINDOW},
  };
  DWORD cb = 0;
  const BYTE* p = RcGetResourceBytes(0, MAKEINTRESOURCE(271), RT_RCDATA, &cb);
  ASSERT_NE(p, nullptr);
  // The 27 names take 108 bytes. The test stops here on any other size, as the loop would
  // otherwise read past the resource or leave entries unchecked.
  ASSERT_EQ(cb, sizeof kNames / sizeof kNames[0] * 4);
  for (size_t i = 0; i < sizeof kNames / sizeof kNames[0]; i++) {
    SCOPED_TRACE(kNames[i].name);
    // WS_CHILD, for example, is at index 2 and is read from byte 8.
    EXPECT_EQ(GetDword(p, i * 4), kNames[i].value);
  }
}

// Works like the style test, but key codes are 16-bit words, so the offsets advance by 2.
TEST(Styles, VirtualKeysMatchTheWindowSystem) {
  struct Name { const char* name; WORD value; };
  const Name kNames[] = {
    {"VK_LBUTTON", VK_LBUTTON}, {"VK_RBUTTON", VK_RBUTTON}, {"VK_CANCEL", VK_CANCEL}, {"VK_MBUTTON", VK_MBUTTON},
    {"VK_BACK", VK_BACK}, {"VK_TAB", VK_TAB}, {"VK_CLEAR", VK_CLEAR}, {"VK_RETURN", VK_RETURN},
    {"VK_SHIFT", VK_SHIFT}, {"VK_CONTROL", VK_CONTROL}, {"VK_MENU", VK_MENU}, {"VK_PAUSE", VK_PAUSE},
    {"VK_CAPITAL", VK_CAPITAL}, {"VK_ESCAPE", VK_ESCAPE}, {"VK_SPACE", VK_SPACE}, {"VK_PRIOR", VK_PRIOR},
    {"VK_NEXT", VK_NEXT}, {"VK_END", VK_END}, {"VK_HOME", VK_HOME}, {"VK_LEFT", VK_LEFT},
    {"VK_UP", VK_UP}, {"VK_RIGHT", VK_RIGHT}, {"VK_DOWN", VK_DOWN}, {"VK_SELECT", VK_SELECT},
    {"VK_PRINT", VK_PRINT}, {"VK_EXECUTE", VK_EXECUTE}, {"VK_SNAPSHOT", VK_SNAPSHOT}, {"VK_INSERT", VK_INSERT},
    {"VK_DELETE", VK_DELETE}, {"VK_HELP", VK_HELP}, {"VK_NUMPAD0", VK_NUMPAD0}, {"VK_NUMPAD1", VK_NUMPAD1},
    {"VK_NUMPAD2", VK_NUMPAD2}, {"VK_NUMPAD3", VK_NUMPAD3}, {"VK_NUMPAD4", VK_NUMPAD4}, {"VK_NUMPAD5", VK_NUMPAD5},
    {"VK_NUMPAD6", VK_NUMPAD6}, {"VK_NUMPAD7", VK_NUMPAD7}, {"VK_NUMPAD8", VK_NUMPAD8}, {"VK_NUMPAD9", VK_NUMPAD9},
    {"VK_MULTIPLY", VK_MULTIPLY}, {"VK_ADD", VK_ADD}, {"VK_SEPARATOR", VK_SEPARATOR}, {"VK_SUBTRACT", VK_SUBTRACT},
    {"VK_DECIMAL", VK_DECIMAL}, {"VK_DIVIDE", VK_DIVIDE}, {"VK_F1", VK_F1}, {"VK_F2", VK_F2},
    {"VK_F3", VK_F3}, {"VK_F4", VK_F4}, {"VK_F5", VK_F5}, {"VK_F6", VK_F6},
    {"VK_F7", VK_F7}, {"VK_F8", VK_F8}, {"VK_F9", VK_F9}, {"VK_F10", VK_F10},
    {"VK_F11", VK_F11}, {"VK_F12", VK_F12}, {"VK_F13", VK_F13}, {"VK_F14", VK_F14},
    {"VK_F15", VK_F15}, {"VK_F16", VK_F16}, {"VK_NUMLOCK", VK_NUMLOCK}, {"VK_SCROLL", VK_SCROLL},
  };
  DWORD cb = 0;
  const BYTE* p = RcGetResourceBytes(0, MAKEINTRESOURCE(272), RT_RCDATA, &cb);
  ASSERT_NE(p, nullptr);
  // 64 keys make 128 bytes; an entry written as a long in the resource source would change the
  // size and be caught here.
  ASSERT_EQ(cb, sizeof kNames / sizeof kNames[0] * 2);
  for (size_t i = 0; i < sizeof kNames / sizeof kNames[0]; i++) {
    // The trace names the key whose value differs. If one entry is out of order, the mismatches
    // start at the first name that is out of step.
    SCOPED_TRACE(kNames[i].name);
    EXPECT_EQ(GetWord(p, i * 2), kNames[i].value);
  }
}
