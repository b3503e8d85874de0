// The menu layer's entries in USER's export table, so that a program's external calls find the
// menu and accelerator functions by name as they would in the system library. Registered when
// the layer is loaded.
#include "platform/win/kernel/kernel.h"
#include "platform/win/menu/menu.h"

namespace {

const KrnExport kUserMenuExports[] = {
    KRN_EXPORT(CreateMenu, 0), KRN_EXPORT(CreatePopupMenu, 0), KRN_EXPORT(LoadMenu, 0),
    KRN_EXPORT(LoadMenuIndirect, 0), KRN_EXPORT(DestroyMenu, 0), KRN_EXPORT(IsMenu, 0),
    KRN_EXPORT(AppendMenu, 0), KRN_EXPORT(InsertMenu, 0), KRN_EXPORT(ModifyMenu, 0),
    KRN_EXPORT(DeleteMenu, 0), KRN_EXPORT(RemoveMenu, 0), KRN_EXPORT(EnableMenuItem, 0),
    KRN_EXPORT(CheckMenuItem, 0), KRN_EXPORT(HiliteMenuItem, 0), KRN_EXPORT(DrawMenuBar, 0),
    KRN_EXPORT(GetSubMenu, 0), KRN_EXPORT(GetMenuItemCount, 0), KRN_EXPORT(GetMenuItemID, 0),
    KRN_EXPORT(GetMenuString, 0), KRN_EXPORT(GetMenuState, 0),
    KRN_EXPORT(GetMenuCheckMarkDimensions, 0), KRN_EXPORT(GetSystemMenu, 0),
    KRN_EXPORT(TrackPopupMenu, 0), KRN_EXPORT(LoadAccelerators, 0),
    KRN_EXPORT(TranslateAccelerator, 0),
};

struct Registration {
  Registration() {
    KrnRegisterExports("USER", kUserMenuExports,
                       (int)(sizeof kUserMenuExports / sizeof kUserMenuExports[0]));
  }
} g_registration;

}  // namespace
