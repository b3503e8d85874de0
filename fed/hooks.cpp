// The hook slot table and its callers: the engine reaches the run time and the designer only
// through these slots, and every call site has the fall-back of an empty slot, so that the engine
// runs as a plain window library without them (see fed.h). Owns the slot table.
#include "fed/wob.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/user/user.h"

namespace {
// Static storage starts out null, so a slot counts as empty until FedSetHook fills it.
FedHookProc g_slots[kFedHookSlotLimit];
}  // namespace

// Setting and reading both pass through this test, so a number out of range or one of the five
// excluded ones never indexes the table.
BOOL FedIsHookSlot(int slot) {
  return slot >= 0 && slot < kFedHookSlotLimit && slot != 2 && slot != 8 && slot != 23 && slot != 29 &&
         slot != 35;
}

// A null proc empties the slot again; an invalid slot number is ignored without any report to the
// caller.
void FedSetHook(int slot, FedHookProc proc) {
  if (FedIsHookSlot(slot)) g_slots[slot] = proc;
}

FedHookProc FedGetHookRaw(int slot) { return FedIsHookSlot(slot) ? g_slots[slot] : nullptr; }

void FedClearHooks() {
  for (FedHookProc& p : g_slots) p = nullptr;
}

LRESULT WobSendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT r = FedHook<FH_SENDMESSAGE>() ? FedHook<FH_SENDMESSAGE>()(hwnd, msg, wParam, lParam)
                                        : SendMessage(hwnd, msg, wParam, lParam);
  // Only the low 16 bits survive, sign-extended: 0xFFFF comes back as -1 and 0x12345 as 0x2345, so
  // a full-width handle or pointer can't be returned this way.
  return (LRESULT)(int16_t)(WORD)r;
}

LONG FedQueryObject(HWND hwnd, WORD query) {
  auto fn = FedHook<FH_QUERY>();
  return fn ? fn(hwnd, query) : 0;
}

HICON WobGetWindowIcon(HWND hwnd) {
  auto fn = FedHook<FH_ICON>();
  HICON icon = fn ? fn(hwnd) : 0;
  // An empty slot and a hook that returns 0 both end here, with the shared system icon, which
  // callers must not destroy.
  return icon ? icon : LoadIcon(0, IDI_APPLICATION);
}

LONG FedPostEvent(HWND hwnd, WORD code, WORD flags, LONG value) {
  auto fn = FedHook<FH_EVENT>();
  return fn ? fn(hwnd, code, flags, value) : 0;
}

LONG FedNotify(HWND hwnd, WORD code, WORD w1, WORD w2, WORD w3, WORD w4) {
  // The two selection codes are reported for the top-level object, or for hwnd itself if there is
  // none; other codes keep hwnd as given.
  if (code == FNC_BEGINSELECT || code == FNC_ENDSELECT) {
    if (HWND top = WobGetTopLevelObject(hwnd)) hwnd = top;
  }
  auto fn = FedHook<FH_NOTIFY>();
  return fn ? fn(hwnd, code, w1, w2, w3, w4) : 0;
}

// With no hook there is nothing to commit, so the answer is success.
BOOL FedCommitDesignEdits() {
  auto fn = FedHook<FH_COMMITEDITS>();
  return fn ? fn() : TRUE;
}

void FedSyncOutlineSelection(HWND hwnd) {
  if (auto fn = FedHook<FH_SYNCSELECTION>()) fn(WobGetTopLevelObject(hwnd));
}

void FedSyncSelection(HWND hwnd) {
  // The outline hook runs between the begin and end notifications, so keep this order.
  FedNotify(hwnd, FNC_BEGINSELECT, 0, 0, 0, 0);
  FedSyncOutlineSelection(hwnd);
  FedNotify(hwnd, FNC_ENDSELECT, 0, 0, 0, 0);
}

void WobGetFormExtent(HWND hwnd, int* pages, LONG* width, LONG* height) {
  *pages = 1;
  *width = *height = 0;
  // A form's extent comes only from the hook; without one, the defaults of 1 page and 0 by 0
  // stand.
  if (WobGetObjType(hwnd) == kObjForm) {
    if (auto fn = FedHook<FH_FORMEXTENT>()) fn(hwnd, pages, width, height);
    return;
  }
  RECT rc;
  GetWindowRect(hwnd, &rc);
  SIZE cs = WobFormCharSize(hwnd);
  *width = WobPixelsToUnits(rc.right - rc.left, cs, FALSE);
  *height = WobPixelsToUnits(rc.bottom - rc.top, cs, TRUE);
}

HLOCAL WobLocalAlloc(UINT flags, UINT bytes) {
  auto fn = FedHook<FH_LOCALALLOC>();
  return fn ? fn(flags, bytes) : LocalAlloc(flags, bytes);
}

HLOCAL WobLocalReAlloc(HLOCAL handle, UINT bytes, UINT flags) {
  auto fn = FedHook<FH_LOCALREALLOC>();
  return fn ? fn(handle, bytes, flags) : LocalReAlloc(handle, bytes, flags);
}

HGLOBAL WobGlobalAlloc(UINT flags, DWORD bytes) {
  auto fn = FedHook<FH_GLOBALALLOC>();
  return fn ? fn(flags, bytes) : GlobalAlloc(flags, bytes);
}
