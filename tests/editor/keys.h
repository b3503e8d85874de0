// Input to the IDE in the editor suites: the queue pumped through the IDE's own message loop (so
// that modeless dialogs get their keys) and keys pressed through the test driver.
#pragma once

#include "apps/fdxide/mai.h"
#include "platform/win/testing/testing.h"
#include "platform/win/user/user.h"

inline void Pump() {
  MSG msg;
  while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) MaiProcessMessage(&msg);
}
inline void Key(int vk, BYTE ch = 0) {
  TstKeyDown(vk, ch);
  Pump();
  TstKeyUp(vk);
  Pump();
}
