// The run time's hook fillers that the engine itself supplies. The pre-message filler of slot 0
// binds every engine window to its item at WM_NCCREATE (the run time's handling of the other
// messages joins it); slots 11 and 28 give forms their page size, 21 and 22 answer object
// queries and icons, 31 gives the default printer's strings, 38 makes and lays out the children
// of accessory frames and MDI windows, 43-45 the Window Defaults. WobInstallRuntimeHooks sets
// them at the layer's start-up.
#include "fed/accframe.h"
#include "fed/colors.h"
#include "fed/paint.h"
#include "fed/wspec.h"
#include "platform/vantor/printer.h"
#include "platform/win/controls/controls.h"
#include "platform/win/user/user.h"

const WobCreateParams* WobCreateParamsOf(LPARAM lParam) {
  const CREATESTRUCT* cs = (const CREATESTRUCT*)lParam;
  if (!cs || !cs->lpCreateParams) return nullptr;
  if (WobIsMdiClientClass(cs->hwndParent)) return (const WobCreateParams*)((const MDICREATESTRUCT*)cs->lpCreateParams)->lParam;
  return (const WobCreateParams*)cs->lpCreateParams;
}

BOOL WobPreMessageHook(LRESULT* result, HWND hwnd, UINT msg, WPARAM, LPARAM lParam) {
  if (msg != WM_NCCREATE || FedIsRegisteringCustom()) return FALSE;
  if (WobBindWindowToItem(hwnd, WobCreateParamsOf(lParam))) return FALSE;
  *result = 0;   // the window is not made
  return TRUE;
}

void WobInstallRuntimeHooks() {
  FedSetHookT<FH_PREMESSAGE>(WobPreMessageHook);
  FedSetHookT<FH_FORMEXTENT>(WobFormGeometryHook);
  FedSetHookT<FH_FORMSIZE>(WobFormSizeHook);
  FedSetHookT<FH_QUERY>(WobObjectQueryHook);
  FedSetHookT<FH_ICON>(WobIconHook);
  FedSetHookT<FH_FRAME>(WobFrameHook);
  FedSetHookT<FH_PRINTERSTRINGS>(VtrGetDefaultPrinter);
  FedInstallWindowDefaultHooks();
}
