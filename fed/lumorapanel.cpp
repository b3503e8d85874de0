// The design-mode panel of a Lumora table ("Fdx:LumoraPanel", child 0x7000 of the table): from
// it the developer inserts a query server object (button 3) or a table server object (button 4),
// or opens the object the table holds (button 1 for a query object, 2 for a table object). The
// panel is one bitmap: 117 behind a table without an object, 118 behind one with an object, the
// buttons copied from bitmap 119 (raised or pressed). The pressed button is program-wide state:
// one panel has the mouse at a time.
#include <algorithm>
#include <cstring>
#include <vector>

#include "fed/designops.h"
#include "fed/fed.h"
#include "fed/lumora.h"
#include "fed/picture.h"
#include "fed/tableglue.h"
#include "fed/wob.h"
#include "fed/wspec.h"
#include "outline/indoc.h"
#include "platform/morven/morven.h"
#include "platform/win/gdi/gdi.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/user/user.h"
#include "shell/lowmem.h"
#include "shell/msgbox.h"

namespace {

constexpr char kPanelClass[] = "Fdx:LumoraPanel";
constexpr int kPanelId = 0x7000;
constexpr int kPanelExtraBytes = 6;
enum : UINT { kIdsAlreadyInserted = 3411, kIdsDisabled = 2027 };
enum : UINT { TGM_HEADERHEIGHT = 1078, TGM_ROWHEADERWIDTH = 1102 };
enum : WORD { kBmpNoObject = 117, kBmpObject = 118, kBmpButtons = 119 };
constexpr int kButtonW = 46, kButtonH = 26;

struct Button {
  RECT rect;
  int sourceX;
};
// Buttons 1-4 by number (index 0 unused).
const Button kButtons[5] = {
    {{0, 0, 0, 0}, 0},      {{19, 10, 65, 36}, 70}, {{19, 10, 65, 36}, 16},
    {{66, 32, 112, 58}, 70}, {{12, 32, 58, 58}, 16},
};
constexpr int kSourceUp = 7, kSourcePressed = 40;

struct PanelState {
  int pressed = -1;    // the button the mouse went down on, -1 none
  bool shown = false;  // shown pressed (the mouse is inside it)
} g_state;

HWND TableOf(HWND panel) { return GetParent(panel); }
DWORD ServerObject(HWND table) { return OleGetWindowObject(table); }

// The item's definition says a query object (bit 0), or it has none.
bool QueryObject(HWND table, bool* hasDef) {
  HOUTLINE outline = WobWindowOutline(table);
  HITEM item = WobWindowItem(table);
  WORD n = 0;
  const BYTE* d = item ? AttrFindInDoc(outline, item, ATAG_LUMORAQUERYDEF, &n) : nullptr;
  *hasDef = d && n > lqdFlags;
  return *hasDef && (d[lqdFlags] & LQD_QUERYOBJECT);
}

// The buttons shown: the object's (1 or 2) when the table has one, else 3 and 4.
int ShownButtons(HWND table, int* out) {
  if (ServerObject(table)) {
    bool hasDef = false;
    out[0] = QueryObject(table, &hasDef) ? 1 : 2;
    return 1;
  }
  out[0] = 3;
  out[1] = 4;
  return 2;
}

int ButtonAt(HWND table, POINT pt) {
  int shown[2];
  int n = ShownButtons(table, shown);
  for (int i = 0; i < n; i++)
    if (PtInRect(&kButtons[shown[i]].rect, pt)) return shown[i];
  return -1;
}

void Paint(HWND panel) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(panel, &ps);
  HWND table = TableOf(panel);
  HINSTANCE inst = FedInstance();
  HBITMAP back = LoadBitmap(inst, MAKEINTRESOURCE(ServerObject(table) ? kBmpObject : kBmpNoObject));
  HBITMAP buttons = LoadBitmap(inst, MAKEINTRESOURCE(kBmpButtons));
  HDC mem = CreateCompatibleDC(dc);
  if (mem && back) {
    BITMAP bm;
    GetObject(back, sizeof bm, &bm);
    HGDIOBJ old = SelectObject(mem, back);
    BitBlt(dc, 0, 0, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
    SelectObject(mem, old);
  }
  if (mem && buttons) {
    HGDIOBJ old = SelectObject(mem, buttons);
    int shown[2];
    int n = ShownButtons(table, shown);
    for (int i = 0; i < n; i++) {
      const Button& b = kButtons[shown[i]];
      bool down = g_state.pressed == shown[i] && g_state.shown;
      BitBlt(dc, b.rect.left, b.rect.top, kButtonW, kButtonH, mem, b.sourceX, down ? kSourcePressed : kSourceUp,
             SRCCOPY);
    }
    SelectObject(mem, old);
  }
  if (mem) DeleteDC(mem);
  if (back) DeleteObject(back);
  if (buttons) DeleteObject(buttons);
  EndPaint(panel, &ps);
}

void InvalidateButton(HWND panel, int button) {
  if (button >= 1 && button <= 4) InvalidateRect(panel, &kButtons[button].rect, FALSE);
}

}  // namespace

BOOL WobLumoraButtonAction(HWND panel, int button) {
  HWND table = TableOf(panel);
  FedSelectItemAlone(WobWindowOutline(table), WobWindowItem(table));
  if (DWORD object = ServerObject(table)) return MRVNDOOBJECTVERB(object, 0, TRUE, TRUE, 0, 0, 0);
  if (OleFindWindowObject(table, 0)) {
    // Another object of the document already shows in this window.
    MsgBoxId(MaiFrameWindow(), kIdsAlreadyInserted, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  if (button == 3 || button == 4) {
    DWORD doc = PicObjectDocument(table);
    const char* cls = button == 3 ? "LumoraQueryServer" : "LumoraTableServer";
    // The query tool's servers are not part of the system: the object store reports that the
    // class has no server, and the table keeps no object.
    DWORD object = doc ? MRVNINSERTOBJECT(WobGetTopLevelObject(table), doc, cls, 0, 0) : 0;
    if (!object) return FALSE;
    OleSetWindowObject(table, object);
    OleSetObjectFlags(object, OBJ_DESIGN, TRUE);
    OleBindObject(WobWindowOutline(table), object, WobWindowItem(table));
    WobLumoraRefreshPanel(table);
    return TRUE;
  }
  MsgBoxId(panel, kIdsDisabled, MB_OK | MB_ICONEXCLAMATION);
  return FALSE;
}

LRESULT WobLumoraPanelProc(HWND panel, UINT msg, WPARAM wParam, LPARAM lParam) {
  POINT pt = {(SHORT)LOWORD(lParam), (SHORT)HIWORD(lParam)};
  switch (msg) {
    case WM_PAINT:
      Paint(panel);
      return 0;
    case WM_ERASEBKGND:
      return 1;   // the background bitmap covers the panel
    case WM_LBUTTONDOWN: {
      int b = ButtonAt(TableOf(panel), pt);
      if (b < 0) return 0;
      SetCapture(panel);
      g_state = {b, true};
      InvalidateButton(panel, b);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (g_state.pressed > 0 && GetCapture() == panel) {
        bool inside = PtInRect(&kButtons[g_state.pressed].rect, pt) != 0;
        if (inside != g_state.shown) {
          g_state.shown = inside;
          InvalidateButton(panel, g_state.pressed);
        }
      }
      return 0;
    case WM_LBUTTONUP: {
      if (g_state.pressed < 0 || GetCapture() != panel) return 0;
      int b = g_state.pressed;
      bool inside = PtInRect(&kButtons[b].rect, pt) != 0;
      ReleaseCapture();
      g_state = PanelState{};
      InvalidateButton(panel, b);
      if (!inside) return 0;
      HWND table = TableOf(panel);
      WobLumoraButtonAction(panel, b);
      if (!IsWindow(table)) return 0;
      bool hasDef = false;
      QueryObject(table, &hasDef);
      if (!hasDef) {
        // The item's first definition: empty, of the kind the button asked for.
        std::vector<BYTE> def = WobLumoraNewDef(b == 1 || b == 3);
        AttrSetInDoc(WobWindowOutline(table), WobWindowItem(table), ATAG_LUMORAQUERYDEF, def.data(), (WORD)def.size());
      }
      return 0;
    }
    case WM_CANCELMODE:
      if (GetCapture() == panel) ReleaseCapture();
      g_state = PanelState{};
      return 0;
  }
  return DefWindowProc(panel, msg, wParam, lParam);
}

BOOL WobLumoraRegisterPanel(HINSTANCE hInstance) {
  WNDCLASS wc = {};
  if (GetClassInfo(hInstance, kPanelClass, &wc)) return TRUE;
  return FedRegisterBoxClass(hInstance, kPanelClass, kPanelExtraBytes, WobLumoraPanelProc, 0);
}

BOOL WobLumoraPlacePanel(HWND table) {
  HWND panel = GetDlgItem(table, kPanelId);
  if (!panel) return FALSE;
  HBITMAP back = LoadBitmap(FedInstance(), MAKEINTRESOURCE(ServerObject(table) ? kBmpObject : kBmpNoObject));
  BITMAP bm = {};
  if (back) {
    GetObject(back, sizeof bm, &bm);
    DeleteObject(back);
  }
  RECT rc;
  GetClientRect(table, &rc);
  int top = (int)SendMessage(table, TGM_HEADERHEIGHT, 0, 0);
  int left = (int)SendMessage(table, TGM_ROWHEADERWIDTH, 0, 0);
  int x = left + (rc.right - left - bm.bmWidth) / 2;
  int y = std::max(top, top + (rc.bottom - top - bm.bmHeight) / 2);
  return SetWindowPos(panel, 0, x, y, bm.bmWidth, bm.bmHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL WobLumoraCreatePanel(HWND table) {
  if (!WobIsLumoraWindow(table)) return TRUE;
  HWND panel = CreateWindow(kPanelClass, "", WS_CHILD | WS_CLIPSIBLINGS, 0, 0, 0, 0, table,
                            (HMENU)kPanelId, FedInstance(), nullptr);
  if (!panel) return FALSE;
  WobLumoraPlacePanel(table);
  ShowWindow(panel, SW_SHOW);
  return TRUE;
}

void WobLumoraRefreshPanel(HWND table) {
  WobLumoraPlacePanel(table);
  if (HWND panel = GetDlgItem(table, kPanelId)) InvalidateRect(panel, nullptr, TRUE);
  InvalidateRect(table, nullptr, TRUE);
}
