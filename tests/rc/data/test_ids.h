// Ids shared by test.rc and the resource tests. Only the #define lines matter to fdxrc; the
// C++ below them is skipped when the resource source includes this header.
#pragma once
#ifndef TESTS_RC_TEST_IDS_H
#define TESTS_RC_TEST_IDS_H

#include <cstdint>
#if __has_include("platform/win/wintypes.h")
#include "platform/win/wintypes.h"
#endif

#define IDM_BASE      100
#define IDM_OPEN      (IDM_BASE + 1)
#define IDM_SAVE      (IDM_BASE + 2)
#define IDM_EXIT      (IDM_BASE + 3)
#define IDM_ZOOM_IN   (IDM_BASE + 10)
#define IDM_ZOOM_OUT  (IDM_BASE + 11)
#define IDM_ABOUT     0x0200
#define IDM_HELP_KEYS (IDM_ABOUT | 1)

#define IDD_ABOUT     300
#define IDC_NAME      301
#define IDC_LIST      302
#define IDC_COMBO     303
#define IDC_SCROLL    304
#define IDC_CHECK     305
#define IDC_RADIO     306
#define IDC_CUSTOM    307

#define IDS_ONE       1
#define IDS_ESCAPES   2
#define IDS_ACCENTS   3
#define IDS_CHOSEN    4
#define IDS_EMPTY     5
#define IDS_LONG      15
#define IDS_FAR       300
#define IDS_SHARED    400
#define IDS_LIBONLY   401

#define RT_TESTTABLE  260
#define ID_TESTTABLE  260
#define TEST_LEVEL    2

#define SQUARE(x) ((x) * (x))
enum TestIdsNotForResources { kTestIdsFirst = IDM_BASE, kTestIdsLast = IDS_LIBONLY };
inline int TestIdsCount() { return kTestIdsLast - kTestIdsFirst; }

#endif
