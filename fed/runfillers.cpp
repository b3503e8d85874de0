// The run time's smaller hook fillers: slot 10 sends the engine's messages, 14 answers the
// notifications that are the run time's (a field about to be edited shown again through its
// mask, a multiline field's own local heap freed) before the designer's, 16 hands printing to the application, 25 shows the wait cursor,
// 30 cuts texts to a buffer, 34 keeps the program's modeless list, 39 answers from the default
// classes, 40 gives a field's input mask and 42 turns the engine's drag and drop into the
// application's KOM_Drag messages.
#include <cstring>

#include "builtins/fieldtests.h"
#include "builtins/sysui.h"
#include "fed/designops.h"
#include "fed/input.h"
#include "fed/wspec.h"
#include "outline/attr.h"
#include "outline/itype.h"
#include "outline/tree.h"
#include "platform/vantor/picture.h"
#include "platform/win/controls/controls.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/user/user.h"
#include "runtime/exec.h"
#include "runtime/format.h"
#include "runtime/printmsg.h"
#include "runtime/usermode.h"
#include "runtime/winctl.h"
#include "shell/subheap.h"

namespace {
enum : WORD { kTypeString = 4 };
constexpr int kTextLimit = 200;

// A field's input mask (an item's own picture or a named one); FALSE when it has none.
BOOL InputMask(HWND field, char* mask, int size) {
  if (FmtFieldFormat(field, FMT_ATTR_INPUTMASK) == 0) return FALSE;
  return FmtFieldPicture(field, mask, size, FMT_ATTR_INPUTMASK) && mask[0];
}

// A field the user is about to edit: a text that is its value is shown through the field's
// mask, all of it selected, and its edited mark kept.
void ShowFieldForEditing(HWND field) {
  WORD type = WobGetObjType(field);
  if (type != kObjField && type != kObjColumn && type != kObjSpin) return;
  char text[kTextLimit + 1] = "";
  GetWindowText(field, text, sizeof text);
  if (!text[0] || !RunValidateFieldText(field, 0)) return;
  BOOL edited = SendMessage(field, EM_GETMODIFY, 0, 0) != 0;
  char mask[256] = "", masked[256] = "";
  const char* shown = text;
  if (InputMask(field, mask, sizeof mask) && MaskApply(mask, text, masked, sizeof masked)) shown = masked;
  if (strcmp(shown, text) != 0) SetWindowText(field, shown);
  RunSelectFieldText(field, 0, 0x7FFF);
  SendMessage(field, EM_SETMODIFY, edited, 0);
}
}  // namespace

LRESULT WobSendMessageHook(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (hwnd != HWND_BROADCAST && !IsWindow(hwnd)) return 0;
  return SendMessage(hwnd, msg, wParam, lParam);
}

LONG WobNotifyHook(HWND hwnd, WORD code, WORD w1, WORD w2, WORD w3, WORD w4) {
  switch (code) {
    case FNC_TOOLCHANGING:
      return 0;
    case FNC_VALIDATEPENDING:
      if (WobIsUserMode() && hwnd && IsWindow(hwnd) && WobIsRunMode(hwnd)) ShowFieldForEditing(hwnd);
      return 0;
    case FNC_FIELDDESTROYED:
      // A run-mode multiline field keeps its text in a local heap of its own (its instance
      // word): freed here, once, and no longer the record's to free.
      if (WobIsUserMode() && hwnd && w4 == kObjMultiline && w2 && (HINSTANCE)w2 != KrnProgramInstance() &&
          WobIsEngineWindow(hwnd) && WobGetExtWord(hwnd, WXW_LOCALHEAP) == w2) {
        MemSubHeapDestroy(w2);
        WobSetExtWord(hwnd, WXW_LOCALHEAP, 0);
      }
      return 0;
    case FNC_TOOLCHANGED:
      // The words: the new tool's parameter and number, the old tool's parameter and number.
      FedCheckDrawTool(w4, w2);
      return 0;
  }
  return FedNotifyDispatch(hwnd, code, w1, w2, w3, w4);
}

BOOL WobCursorHook(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  if (!KorWaitCursorIsOn()) return FALSE;
  // Outside a mouse message, and over the window that runs while the application yields, the
  // arrow.
  BOOL arrow = HIWORD(lParam) == 0 || (RunIsYielding() && RunYieldWindow() == (LONG)(HWND)wParam);
  SetCursor(LoadCursor(0, arrow ? IDC_ARROW : IDC_WAIT));
  (void)hwnd;
  return TRUE;
}

namespace {
void (*g_addModeless)(HWND) = nullptr;
void (*g_removeModeless)(HWND) = nullptr;
}  // namespace

void WobSetModelessHooks(void (*add)(HWND), void (*remove)(HWND)) {
  g_addModeless = add;
  g_removeModeless = remove;
}

void WobModelessHook(HWND hwnd, BOOL fAdd) {
  if (auto fn = fAdd ? g_addModeless : g_removeModeless) fn(hwnd);
}

int WobDbcsCutHook(char* text, int limit) {
  int length = (int)strlen(text);
  if (length < limit || limit <= 0) return length;
  // The system's character set is single-byte: no byte leads or trails a double-byte
  // character, so the cut leaves room for the end and nothing more.
  text[limit - 1] = 0;
  return limit - 1;
}

void WobPrintHook(HWND hwnd, HDC hdc, RECT area) { RunSendPrintMessage(hwnd, (WPARAM)hdc, &area); }

BOOL WobInputMaskHook(HWND field, char* mask, BYTE* fString) {
  // The engine's buffer holds 66 characters and the end.
  char text[256] = "";
  if (!InputMask(field, text, sizeof text)) return FALSE;
  lstrcpyn(mask, text, 67);
  if (fString) *fString = WobGetObjType(field) == kObjComboBox || RunGetFieldDataType(field) == kTypeString;
  return TRUE;
}

// ---- the default classes ----------------------------------------------------------------------

namespace {
enum : WORD { kAskCursor = 1, kAskWidthEditable = 3, kAskHeightEditable = 4, kAskSize = 5 };
enum : WORD { kChoiceNo = 0, kChoiceValue = 0 };

// The default class of an item type in the active window's outline (0 when the active window is
// not an engine window or the type has none).
HITEM ActiveDefaultClass(WORD itemType) {
  HWND active = GetActiveWindow();
  if (!active || !WobIsEngineWindow(active)) return 0;
  HOUTLINE outline = WobWindowOutline(active);
  return outline ? OutlGetDefaultClassItemInDoc(outline, itemType) : 0;
}
}  // namespace

BOOL WobClassDefaultsHook(WORD objType, WORD itemType, WORD query, WORD, void* out) {
  if (!itemType) itemType = objType;
  if (query == kAskCursor) {
    // A Lumora child table's tool has the program's own cursor.
    if (objType != kObjChildTable || !ItypIsLumoraKind(itemType) || !out) return 0;
    static HCURSOR lumora = LoadCursor(FedInstance(), MAKEINTRESOURCE(2));
    if (!lumora) return 0;
    *(HCURSOR*)out = lumora;
    return 2;
  }
  if (query != kAskWidthEditable && query != kAskHeightEditable && query != kAskSize) return 0;
  if (!out) return 0;
  HITEM cls = ActiveDefaultClass(itemType);
  if (!cls) return 0;
  WobOutlineScope in(WobWindowOutline(GetActiveWindow()));
  if (query != kAskSize) {
    WORD attr = query == kAskWidthEditable ? ITYP_WindowWidthEditable : ITYP_WindowHeightEditable;
    BOOL has = ItypHasAttrType(OutlItemType(cls), attr) || OutlFindChild(cls, attr, TRUE);
    *(WORD*)out = has && AttrGetChoice(cls, attr, nullptr) == kChoiceNo ? 0 : 1;
    return 2;
  }
  // The class's width and height, in form units, each where it has one.
  WORD* size = (WORD*)out;
  BOOL any = FALSE;
  const WORD attrs[2] = {ITYP_WindowWidth, ITYP_WindowHeight};
  for (int k = 0; k < 2; k++) {
    BYTE units[4] = {0, 0, 0, 0};
    if (AttrGetChoice(cls, attrs[k], nullptr) != kChoiceValue) continue;
    if (!AttrGetViaClass(cls, attrs[k], ATAG_COORD, units, 4)) continue;
    size[k] = (WORD)GetDword(units, 0);
    any = TRUE;
  }
  return any ? 4 : 0;
}

// ---- drag and drop ------------------------------------------------------------------------------

BOOL WobIsOwnWindow(HWND hwnd) {
  if (!hwnd || !IsWindow(hwnd)) return FALSE;
  HINSTANCE self = KrnProgramInstance();
  HWND parent = GetParent(hwnd);
  BOOL ours = (HINSTANCE)GetWindowWord(hwnd, GWW_HINSTANCE) == self ||
              (parent && (HINSTANCE)GetWindowWord(parent, GWW_HINSTANCE) == self);
  return ours && WobIsEngineWindow(hwnd) && WobGetObjType(hwnd) != kObjToolBar;
}

HWND WobDropTargetWindow(HWND hwnd) {
  while (hwnd && !WobIsEngineWindow(hwnd) && (GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD)) hwnd = GetParent(hwnd);
  return hwnd;
}

LONG WobDragDropHook(WORD code, HWND source, WORD srcHigh, WORD srcLow, HWND target, DWORD) {
  if (target) {
    target = WobDropTargetWindow(target);
    BOOL own = WobIsOwnWindow(target);
    if (code == FDS_ENTER) FedDragSetDropAllowed(own);
    // Another program's window hears nothing of the drag.
    if (!own) return TRUE;
  }
  switch (code) {
    case FDS_START:
      return WobSendAppMessage(source, KOM_DragStart, srcLow, (LONG)(int16_t)srcHigh);
    case FDS_CANAUTOSTART: {
      LONG answer = WobSendAppMessage(source, KOM_DragCanAutoStart, srcLow, (LONG)(int16_t)srcHigh);
      return answer != RUN_NOT_HANDLED && answer != 0;
    }
    case FDS_END:
      WobSendAppMessage(source, KOM_DragEnd, 0, 0);
      return TRUE;
    case FDS_ENTER: case FDS_MOVE: case FDS_EXIT: case FDS_DROP: {
      static const UINT kTargetMessages[] = {KOM_DragEnter, KOM_DragMove, KOM_DragExit, KOM_DragDrop};
      UINT message = kTargetMessages[code - FDS_ENTER];
      if (!target) return TRUE;
      SendMessage(target, message, (WPARAM)source, 0);
      if (IsWindow(source)) WobSendAppMessage(source, KOM_DragNotify, (WPARAM)target, message);
      return TRUE;
    }
  }
  return TRUE;
}
