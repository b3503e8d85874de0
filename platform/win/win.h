// The Windows 3.x stand-in as one include: basic types, KERNEL, GDI, USER, menus, controls
// and dialogs.
// Each area keeps its own header in its folder; this file only gathers them.
#pragma once

#include "platform/win/wintypes.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/kernel/resource.h"
#include "platform/win/gdi/gdi.h"
#include "platform/win/user/user.h"
#include "platform/win/menu/menu.h"
#include "platform/win/controls/controls.h"
#include "platform/win/dialogs/dialogs.h"
