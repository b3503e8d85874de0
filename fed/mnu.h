// Run-time menus: the message-loop filters of user mode for the application's accelerators and
// menu mnemonics. The menus themselves come with the form engine.
#pragma once

#include "platform/win/wintypes.h"

struct MSG;

// WM_KEYDOWN / WM_SYSKEYDOWN of user mode: TRUE when an application accelerator consumed it.
BOOL MnuTranslateAccelerator(MSG* msg);
// WM_SYSCHAR of user mode: Alt+letter opens the active form's menu title; TRUE when consumed.
BOOL MnuTranslateMnemonic(MSG* msg);
