// The positions of the IDE's own windows kept in the application's Design-time Settings: the
// frame's place and size (Outline Window Location and Size) and show state (Outline Window
// State:), and the places of the Tools palette and the Options box (Tool Palette Location,
// Options Box Location), written back as they move and applied when an application is loaded
// or the box opens. While the stored values are being applied, positions are frozen, so the
// moves that applying causes are not written back.
#include <cstdio>

#include "fed/wspec.h"
#include "outline/attr.h"
#include "outline/doc.h"
#include "outline/itype.h"
#include "outline/tree.h"
#include "platform/win/user/user.h"
#include "shell/geometry.h"

namespace {

BOOL g_frozen;

HITEM DesignItem(WORD type) {
  if (!DocCurRecord()) return 0;
  return OutlFindPath(0, {ITYP_Application, ITYP_DesignOptions, (int)type, 0});
}

// One coordinate child (Left, Top, Width, Height) in inches, when it differs from the stored one.
void WriteCoord(HITEM item, WORD type, int pixels, BOOL vertical, int current, BOOL isDefault) {
  if (!isDefault && pixels == current) return;
  char text[16];
  WobFormatInches(WobPixelsToUnits(pixels, AttrDesignCharSize(), vertical), text);
  AttrSetValueText(item, type, text, 0, TRUE);
}

// Moves a window to the place stored under an item type (and to its size, withSize); a place
// wholly off the screen (another screen size) keeps the window where it is.
void ApplyPlace(HWND hwnd, WORD type, BOOL withSize) {
  AttrWindowRect r;
  HITEM place = DesignItem(type);
  if (!place || !AttrGetWindowRect(place, &r, AttrDesignCharSize())) return;
  RECT rc;
  GetWindowRect(hwnd, &rc);
  int x = rc.left, y = rc.top, cx = rc.right - rc.left, cy = rc.bottom - rc.top;
  if (!(r.posDefault & 1)) x = r.left, y = r.top;
  if (withSize && !(r.sizeDefault & 1) && r.width > 0 && r.height > 0) cx = r.width, cy = r.height;
  int sx = GetSystemMetrics(SM_CXSCREEN), sy = GetSystemMetrics(SM_CYSCREEN);
  if (x + cx <= 0 || y + cy <= 0 || x >= sx || y >= sy) x = rc.left, y = rc.top;
  if (x != rc.left || y != rc.top || cx != rc.right - rc.left || cy != rc.bottom - rc.top)
    MoveWindow(hwnd, x, y, cx, cy, TRUE);
}

}  // namespace

BOOL FedPositionsFrozen() { return g_frozen; }
void FedSetPositionsFrozen(BOOL frozen) { g_frozen = frozen; }

BOOL FedSaveToolWindowPosition(HWND hwnd, WORD attrType) {
  if (g_frozen || !hwnd) return TRUE;
  HITEM item = DesignItem(attrType);
  if (!item) return FALSE;
  RECT rc;
  GetWindowRect(hwnd, &rc);
  AttrWindowRect now;
  if (!AttrGetWindowRect(item, &now, AttrDesignCharSize())) return FALSE;
  WriteCoord(item, ITYP_WindowLeft, rc.left, FALSE, now.left, (now.posDefault & 1) != 0);
  WriteCoord(item, ITYP_WindowTop, rc.top, TRUE, now.top, (now.posDefault & 1) != 0);
  if (attrType == ITYP_OutlinePosition) {
    WriteCoord(item, ITYP_WindowWidth, rc.right - rc.left, FALSE, now.width, (now.sizeDefault & 1) != 0);
    WriteCoord(item, ITYP_WindowHeight, rc.bottom - rc.top, TRUE, now.height, (now.sizeDefault & 1) != 0);
  }
  return TRUE;
}

BOOL FedSetToolWindowVisible(WORD attrType, BOOL visible) {
  HITEM item = DesignItem(attrType);
  if (!item) return FALSE;
  // Outlines of earlier builds have no Visible? there: it is added.
  if (!OutlFindChild(item, ITYP_Visible, FALSE) &&
      !OutlInsertItem(item, OutlGetLastChildRaw(item), ITYP_Visible, nullptr, TRUE, TRUE, FALSE))
    return FALSE;
  if (AttrGetChoiceOrDefault(item, ITYP_Visible) == (visible ? 1 : 0)) return TRUE;
  return AttrSetValueText(item, ITYP_Visible, visible ? "Yes" : "No", 0, TRUE);
}

int FedToolWindowStoredVisible(WORD attrType) {
  HITEM item = DesignItem(attrType);
  if (!item || !OutlFindChild(item, ITYP_Visible, FALSE)) return -1;
  return AttrGetChoiceOrDefault(item, ITYP_Visible) == 1 ? 1 : 0;
}

void FedApplyToolWindowPosition(HWND hwnd, WORD attrType) {
  if (!hwnd || !DocCurRecord()) return;
  BOOL was = g_frozen;
  g_frozen = TRUE;
  ApplyPlace(hwnd, attrType, FALSE);
  g_frozen = was;
}

void FedApplyOutlinePosition(HWND frame) {
  if (!frame || !DocCurRecord()) return;
  BOOL was = g_frozen;
  g_frozen = TRUE;
  if (IsIconic(frame) || IsZoomed(frame)) ShowWindow(frame, SW_RESTORE);
  ApplyPlace(frame, ITYP_OutlinePosition, TRUE);
  // Maximized 0, Minimized 1, Normal 2 (or no item): the frame is shown so.
  WORD state = 2;
  if (HITEM item = DesignItem(ITYP_OutlineState)) {
    BYTE b[2] = {2, 0};
    if (AttrGet(item, ATAG_LIST, b, 2)) state = (WORD)(b[0] | (b[1] << 8));
  }
  if (state == 0) ShowWindow(frame, SW_SHOWMAXIMIZED);
  else if (state == 1) ShowWindow(frame, SW_SHOWMINIMIZED);
  UpdateWindow(frame);
  g_frozen = was;
}
