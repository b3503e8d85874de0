// The About box (dialog 1 of the resources): the product's name and its version, "Version "
// followed by the version text. Help > About opens it through the frame's command dispatcher.
#include <cstring>

#include "editor/edc.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/kernel/resource.h"
#include "platform/win/user/user.h"
#include "resources/fdxids.h"

BOOL EDCDLGFNABOUT(HWND hDlg, UINT msg, WPARAM, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG: {
      char text[40] = "", version[16] = "";
      LoadString(KrnProgramInstance(), IDS_VERSIONLABEL, text, sizeof text);
      LoadString(KrnProgramInstance(), IDS_PRODUCTVERSION, version, sizeof version);
      strncat(text, version, sizeof text - strlen(text) - 1);
      SetDlgItemText(hDlg, IDC_ABOUTVERSION, text);
      return TRUE;
    }
    case WM_COMMAND:
      EndDialog(hDlg, 0);
      return TRUE;
  }
  return FALSE;
}

void EdcAboutBox(HWND owner) {
  DialogBox(KrnProgramInstance(), MAKEINTRESOURCE(IDD_ABOUT), owner, EDCDLGFNABOUT);
}
