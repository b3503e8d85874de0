// The engine's answers to the run time's control addressing and window built-ins: object types,
// MDI children, a dialog's owning MDI child, the data type and length words of fields, run-mode
// creation with its cascade offset, showing and enabling through the engine, labels, the form
// page size, dialog modality, font sizes, named popups, the pending validation and the
// Enter-as-Tab switch; the edit service and the page geometry of forms. WobWindowBuiltinHooks
// fills the engine's part; start-up adds the program's message loop and installs both.
#include <vector>

#include "builtins/edit.h"
#include "builtins/fieldtests.h"
#include "builtins/listbox.h"
#include "builtins/outlines.h"
#include "builtins/print.h"
#include "builtins/sysui.h"
#include "builtins/window.h"
#include "fed/accframe.h"
#include "fed/designops.h"
#include "fed/input.h"
#include "fed/menus.h"
#include "fed/paint.h"
#include "fed/picture.h"
#include "fed/printform.h"
#include "fed/wspec.h"
#include "outline/doc.h"
#include "outline/itype.h"
#include "outline/tree.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/user/user.h"
#include "runtime/usermode.h"
#include "runtime/winctl.h"

namespace {

WORD ObjType(HWND hwnd) { return WobIsEngineWindow(hwnd) ? WobGetObjType(hwnd) : 0; }
HWND DialogOwner(HWND dialog) { return WobGetDialogOwner(dialog, nullptr); }
WORD DataType(HWND control) { return WobGetExtWord(control, WXW_DATATYPE); }
int MaxDataLength(HWND control) {
  int16_t length = (int16_t)WobGetExtWord(control, WXW_DATALENGTH);
  return length <= 0 ? -1 : length;
}
void SetMaxDataLength(HWND control, int length) {
  if (WobIsEngineWindow(control)) WobSetExtWord(control, WXW_DATALENGTH, (WORD)(int16_t)length);
}
const RunControlHooks kControls = {ObjType, WobIsMdiChild, DialogOwner, DataType, MaxDataLength, SetMaxDataLength};

// Only the running application's windows count (a design window of the same item does not).
HITEM WindowItem(HWND hwnd) { return WobIsEngineWindow(hwnd) && WobIsRunMode(hwnd) ? WobWindowItem(hwnd) : 0; }
BOOL IsSystemModal(HITEM dialog) {
  WobWindowSpec spec;
  WobComputeWindowSpec(DocGetCurrent(), dialog, FALSE, &spec, FedScreenCharSize());
  AttrCacheClear();
  return spec.fSystemModal;
}
SIZE CharSize(HWND hwnd) { return hwnd ? WobFormCharSize(hwnd) : FedScreenCharSize(); }
int ValidatePending() {
  LONG value = 0;
  HWND field = FedGetValidateField(&value);
  if (!field || !IsWindow(field)) return 1;
  auto validate = FedHook<FH_VALIDATE>();
  int answer = validate ? validate(field, 0, HIWORD(value), LOWORD(value)) : 1;
  if (answer == 0) SetFocus(field);
  return answer;
}

HITEM MenuOf(HWND window, HWND* context) {
  *context = window;
  if (WobGetObjType(window) == kObjMdi) {
    HWND child = WobGetExtWord(window, WXW_MENUCHILD);
    if (child && IsWindow(child)) *context = child;
  }
  return (HITEM)WobGetExtLong(window, WXL_MENU);
}
// KorShowWindow and KorHideWindow: a window hidden while it is being created stays hidden at the
// end of its creation.
BOOL ShowWindowHook(HWND hwnd, int cmd) {
  if (cmd == SW_HIDE || cmd == SW_SHOW) WobSetHiddenDuringCreation(hwnd, cmd == SW_HIDE);
  return WobShowWindow(hwnd, cmd);
}
// The field awaiting validation, when it is the window or inside it, awaits it no longer.
void DropValidation(HWND window) {
  LONG value = 0;
  HWND field = FedGetValidateField(&value);
  if (field && window && (field == window || IsChild(window, field))) FedClearValidateField();
}
HWND PendingValidateField() { return FedValidateStackUsed() ? FedValidateStackTop() : 0; }
BYTE* WindowVariables(HWND hwnd) {
  return WobIsEngineWindow(hwnd) && WobIsRunMode(hwnd) ? (BYTE*)WobGetWindowVars(hwnd) : nullptr;
}
// A table's Sql Handle lives in word 28 of its object record's extension area.
WORD TableSqlHandle(HWND table) { return WobIsEngineWindow(table) ? WobGetExtWord(table, WXW_TABLESQL) : 0; }
void SetTableSqlHandle(HWND table, WORD hSql) {
  if (WobIsEngineWindow(table)) WobSetExtWord(table, WXW_TABLESQL, hSql);
}

}  // namespace

const RunControlHooks* WobControlHooks() { return &kControls; }

namespace {
// An MDI window's active child as the application knows it: a frame's client pane.
HWND ActiveMdiForm(HWND mdi) {
  HWND child = WobGetActiveMdiChild(mdi);
  if (child && WobGetObjType(child) == kObjAccFrame)
    if (HWND pane = GetDlgItem(child, kIdClientPane)) return pane;
  return child;
}
const RunRoutingHooks kRouting = {
    [](HWND hwnd, UINT id) { return MnuFindMenuItem(hwnd, id, 0); },
    MnuTakePopupCommandItem,
    [](HWND hwnd, WPARAM popup, LPARAM lParam) { MnuInitPopup(hwnd, (HMENU)popup, LOWORD(lParam), HIWORD(lParam)); },
    MnuNoteAcceleratorEnabled,
    ActiveMdiForm,
    WobGetObjType,
    OleDoFocusVerb,
};
}  // namespace

const RunRoutingHooks* WobRoutingHooks() { return &kRouting; }

std::vector<HWND> WobUserWindows() {
  std::vector<HWND> all;
  EnumWindows([](HWND h, LPARAM p) -> BOOL {
    if (WobIsEngineWindow(h) && WobWindowItem(h) && WobIsRunMode(h)) ((std::vector<HWND>*)p)->push_back(h);
    return TRUE;
  }, (LPARAM)&all);
  return all;
}

namespace {
HITEM UserWindowItem(HWND h) { return WobIsEngineWindow(h) ? WobWindowItem(h) : 0; }
BYTE* UserWindowVariables(HWND h) { return WobIsEngineWindow(h) ? (BYTE*)WobGetWindowVars(h) : nullptr; }
// A dialog box whose Type of Dialog is Modal (choice 0) is up.
BOOL ModalDialogOpen() {
  for (HWND h : WobUserWindows()) {
    HITEM item = WobWindowItem(h);
    if (OutlItemType(item) == ITYP_DialogBox && AttrGetChoiceOrDefault(item, ITYP_DialogType) == 0)
      return TRUE;
  }
  return FALSE;
}
const RunUserModeHooks kUserMode = {
    UserWindowItem,
    UserWindowVariables,
    [](HITEM item) -> BOOL { return KorCreateWindowOfItem(item, 0) != 0; },
    nullptr,
    [] { return (int)WobUserWindows().size(); },
    [] {
      // The window being destroyed already goes.
      for (HWND h : WobUserWindows())
        if (IsWindow(h) && h != WobDestroyingWindow()) KorDestroyWindowOf(h);
    },
    ModalDialogOpen,
};
}  // namespace

const RunUserModeHooks* WobUserModeHooks() { return &kUserMode; }

KorWindowHooks WobWindowBuiltinHooks() {
  KorWindowHooks h = {};
  h.createWindow = WobCreateRunWindow;
  h.windowItem = WindowItem;
  h.showWindow = ShowWindowHook;
  h.enableWindow = WobEnableWindow;
  h.setLabelState = FedSetLabelState;
  h.getLabelText = FedGetLabelText;
  h.setLabelText = FedSetLabelText;
  h.updateFormPageSize = RunUpdateFormPageSize;
  h.isSystemModal = IsSystemModal;
  h.charSize = CharSize;
  h.isContainer = WobIsContainer;
  h.findNamedMenu = MnuFindNamedMenu;
  h.buildPopup = MnuBuildPopupMenu;
  h.setTrackedPopup = MnuSetTrackedPopup;
  h.validatePending = ValidatePending;
  h.pendingValidateField = PendingValidateField;
  h.mapEnterToTab = KorMapEnterToTab;
  h.menuOf = MenuOf;
  h.barEntry = MnuBarEntry;
  h.hasMdiSysMenu = MnuHasMdiSysMenu;
  h.tableSqlHandle = TableSqlHandle;
  h.setTableSqlHandle = SetTableSqlHandle;
  h.windowVariables = WindowVariables;
  h.destroyingWindow = WobDestroyingWindow;
  h.dropValidation = DropValidation;
  return h;
}

namespace {

const KorListHooks kLists = {WobGetComboList, WobGetMdiClient, WobFormCharSize, WobLayoutFrameChildren};

}  // namespace

const KorListHooks* WobListBuiltinHooks() { return &kLists; }

namespace {

int ProfileWord(HWND field) { return WobIsEngineWindow(field) ? (int16_t)WobGetExtWord(field, WXW_PROFILE) : 0; }
BYTE* PrivateProfile(HWND field) {
  if (ProfileWord(field) != -1) return nullptr;
  HGLOBAL h = WobGetExtWord(field, WXW_PROFILEBLOCK);
  return h ? (BYTE*)GlobalLock(h) : nullptr;
}
const KorFieldFormatHooks kFieldFormats = {RunSetFieldFormat, RunSetFieldFormatAttr, ProfileWord, RunSetFieldProfile,
                                           RunFieldProfileRecord, RunReleaseFieldProfile, PrivateProfile};

}  // namespace

const KorFieldFormatHooks* WobFieldFormatHooks() { return &kFieldFormats; }

namespace {

const KorEditHooks kEdit = {WobEditCommand, FedCanEditCommand};
const KorPrintHooks kPrint = {WobFormGeometryHook, FedPrintForm};

}  // namespace

const KorEditHooks* WobEditBuiltinHooks() { return &kEdit; }
const KorPrintHooks* WobPrintBuiltinHooks() { return &kPrint; }

KorOutlineHooks WobOutlineBuiltinHooks() {
  KorOutlineHooks h = {};
  h.deleteItemWithWindow = FedDeleteItemWithWindow;
  h.childrenDeleted = FedChildrenDeleted;
  h.itemInserted = FedItemInserted;
  h.applyAttribute = FedApplyAttribute;
  h.findItemWindow = [](HOUTLINE outline, HITEM item) -> HWND {
    HITEM owner = 0;
    return FedFindItemWindow(outline, &owner, item);
  };
  return h;
}

namespace {
// The application's Boolean "bStaticsAsWindows": its labels, frames and lines become windows.
BOOL StaticsAsWindows() {
  int set = 0;
  return RunReadVariableByName("bStaticsAsWindows", nullptr, 0, &set) && set != 0;
}
}  // namespace

void WobInstallServiceBuiltinHooks(BOOL on) {
  static const KorOutlineHooks kOutlines = WobOutlineBuiltinHooks();
  WobSetStaticsAsWindowsReader(on ? StaticsAsWindows : nullptr);
  KorSetSystemUiHooks(on ? WobSystemUiHooks() : nullptr);
  KorSetListHooks(on ? WobListBuiltinHooks() : nullptr);
  KorSetFieldFormatHooks(on ? WobFieldFormatHooks() : nullptr);
  KorSetEditHooks(on ? WobEditBuiltinHooks() : nullptr);
  KorSetPrintHooks(on ? WobPrintBuiltinHooks() : nullptr);
  KorSetOutlineHooks(on ? &kOutlines : nullptr);
}
