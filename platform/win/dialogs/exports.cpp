// The dialog layer's entries in the stand-in's export tables, so that a program's external
// calls find them by name as they would in the system libraries: the dialog manager, the
// message box, the directory lists, the clipboard and WinHelp under USER, the common dialogs
// under COMMDLG. Registered when the layer is loaded.
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/kernel/kernel.h"

namespace {

const KrnExport kUserDialogExports[] = {
    KRN_EXPORT(CreateDialog, 0), KRN_EXPORT(CreateDialogParam, 0),
    KRN_EXPORT(CreateDialogIndirect, 0), KRN_EXPORT(CreateDialogIndirectParam, 0),
    KRN_EXPORT(DialogBox, 0), KRN_EXPORT(DialogBoxParam, 0), KRN_EXPORT(DialogBoxIndirect, 0),
    KRN_EXPORT(DialogBoxIndirectParam, 0), KRN_EXPORT(EndDialog, 0), KRN_EXPORT(DefDlgProc, 0),
    KRN_EXPORT(IsDialogMessage, 0), KRN_EXPORT(SetDlgItemText, 0), KRN_EXPORT(GetDlgItemText, 0),
    KRN_EXPORT(SetDlgItemInt, 0), KRN_EXPORT(GetDlgItemInt, 0), KRN_EXPORT(CheckDlgButton, 0),
    KRN_EXPORT(CheckRadioButton, 0), KRN_EXPORT(IsDlgButtonChecked, 0),
    KRN_EXPORT(SendDlgItemMessage, 0), KRN_EXPORT(GetNextDlgTabItem, 0),
    KRN_EXPORT(GetNextDlgGroupItem, 0), KRN_EXPORT(MapDialogRect, 0),
    KRN_EXPORT(GetDialogBaseUnits, 0), KRN_EXPORT(DlgDirList, 0),
    KRN_EXPORT(DlgDirListComboBox, 0), KRN_EXPORT(DlgDirSelect, 0),
    KRN_EXPORT(DlgDirSelectEx, 0), KRN_EXPORT(DlgDirSelectComboBox, 0),
    KRN_EXPORT(DlgDirSelectComboBoxEx, 0), KRN_EXPORT(MessageBox, 0),
    KRN_EXPORT(OpenClipboard, 0), KRN_EXPORT(CloseClipboard, 0), KRN_EXPORT(EmptyClipboard, 0),
    KRN_EXPORT(SetClipboardData, 0), KRN_EXPORT(GetClipboardData, 0),
    KRN_EXPORT(RegisterClipboardFormat, 0), KRN_EXPORT(GetClipboardFormatName, 0),
    KRN_EXPORT(IsClipboardFormatAvailable, 0), KRN_EXPORT(EnumClipboardFormats, 0),
    KRN_EXPORT(CountClipboardFormats, 0), KRN_EXPORT(GetClipboardOwner, 0),
    KRN_EXPORT(GetOpenClipboardWindow, 0), KRN_EXPORT(GetPriorityClipboardFormat, 0),
    KRN_EXPORT(SetClipboardViewer, 0), KRN_EXPORT(GetClipboardViewer, 0),
    KRN_EXPORT(ChangeClipboardChain, 0), KRN_EXPORT(WinHelp, 0),
};

const KrnExport kCommDlgExports[] = {
    KRN_EXPORT(GetOpenFileName, 0), KRN_EXPORT(GetSaveFileName, 0), KRN_EXPORT(GetFileTitle, 0),
    KRN_EXPORT(ChooseColor, 0), KRN_EXPORT(ChooseFont, 0), KRN_EXPORT(PrintDlg, 0),
    KRN_EXPORT(CommDlgExtendedError, 0),
};

struct Registration {
  Registration() {
    KrnRegisterExports("USER", kUserDialogExports,
                       (int)(sizeof kUserDialogExports / sizeof kUserDialogExports[0]));
    KrnRegisterExports("COMMDLG", kCommDlgExports,
                       (int)(sizeof kCommDlgExports / sizeof kCommDlgExports[0]));
  }
} g_registration;

}  // namespace
