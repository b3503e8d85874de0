// The Windows 3.x stand-in as one include: basic types, KERNEL, GDI and USER.
// Each area keeps its own header in its folder; this file only gathers them.
#pragma once

#include "platform/win/wintypes.h"
#if __has_include("platform/win/kernel/kernel.h")
#include "platform/win/kernel/kernel.h"
#endif
#if __has_include("platform/win/kernel/resource.h")
#include "platform/win/kernel/resource.h"
#endif
#if __has_include("platform/win/gdi/gdi.h")
#include "platform/win/gdi/gdi.h"
#endif
#if __has_include("platform/win/user/user.h")
#include "platform/win/user/user.h"
#endif
