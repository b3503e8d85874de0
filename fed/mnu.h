// Run-time menus: the message-loop filters of user mode for the application's accelerators and
// menu mnemonics. The menus themselves come with the form engine.
#pragma once

#include "platform/win/wintypes.h"

struct MSG;

// WM_KEYDOWN / WM_SYSKEYDOWN of user mode: TRUE when an application accelerator consumed it.
BOOL MnuTranslateAccelerator(MSG* msg);
// WM_SYSCHAR of user mode: Alt+letter opens the active form's menu title; TRUE when consumed.
BOOL MnuTranslateMnemonic(MSG* msg);
// The user-mode key filters of a run-time message loop, in order: the mnemonics of the labels of
// the form that has the key, the accelerators of menu items and push buttons (key-ups too: an
// Enter mapped to Tab gives its Tab key-up as well), the menu titles' mnemonics. TRUE when one
// consumed the message.
BOOL MnuTranslateRunKeys(MSG* msg);
