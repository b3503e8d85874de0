// The dialog manager's private records: the state of one dialog window (procedure, font, base
// units, default button, saved focus, modal result) and the helpers the dialog files share.
// Only platform/win/dialogs includes it.
#pragma once

#include <string>

#include "platform/win/dialogs/dialogs.h"
#include "platform/win/kernel/kernel.h"

// Button messages and styles the dialog manager sends and reads (the Windows 3.x numbers).
enum : UINT {
  kBmGetCheck = WM_USER + 0, kBmSetCheck = WM_USER + 1, kBmGetState = WM_USER + 2,
  kBmSetState = WM_USER + 3, kBmSetStyle = WM_USER + 4, kEmSetSel = WM_USER + 1,
};
enum : DWORD {
  kBsPushButton = 0x00, kBsDefPushButton = 0x01, kBsAutoRadioButton = 0x09, kBsTypeMask = 0x0F,
};
constexpr WORD kBnClicked = 0;

// DefDlgProc's own dialog word: the default push button (MAKELONG(id, DC_HASDEFID)) of a window of
// the dialog class that has no DlgState.
enum : int { kDwlDefId = 12 };

struct DlgState {
  HWND hwnd = 0;
  DLGPROC proc = nullptr;
  HFONT hFont = 0;             // the template's font (owned), 0 for the system font
  int cxBase = 8, cyBase = 16; // dialog base units in pixels
  int idDefault = 0;           // DM_SETDEFID, or the template's default push button
  bool fHasDefault = false;
  HWND hwndFocusSaved = 0;
  bool fModal = false, fEnded = false;
  int nResult = 0;
  int filterCode = MSGF_DIALOGBOX;   // what the WH_MSGFILTER hooks are told (message boxes: theirs)
  bool fHeld = false;           // DlgCreate still holds it (creation under way)
};

DlgState* DlgGetState(HWND hDlg);           // nullptr for a window that is not a dialog
void DlgRegisterClass();                    // the dialog class, registered on first use
void DlgSetFocusTo(HWND hDlg, HWND hwndCtl, bool fSelectText);
// Runs the modal loop of a dialog made by DlgCreate until EndDialog; answers the result.
int DlgRunModal(HWND hDlg, HWND hwndOwner);
// Creates a dialog from template bytes; fModal leaves it hidden for the modal loop to show.
HWND DlgCreate(HINSTANCE hInstance, const BYTE* pTemplate, size_t cbTemplate, HWND hwndOwner,
               DLGPROC proc, LPARAM lParamInit, bool fModal);
int DlgBoxFromBytesSized(HINSTANCE hInstance, const BYTE* p, size_t cb, HWND hwndOwner,
                         DLGPROC proc, LPARAM lParamInit);
void DlgResetAll();
// Waits for input for a modal loop: FALSE when none can come (a headless run without script).
bool DlgWaitForInput();
UINT DlgCode(HWND hwnd, MSG* pmsg);
bool DlgIsButtonClass(HWND hwnd);

// Building templates in memory (the message box and the common dialogs make their own).
struct DlgTemplateBuilder {
  std::string bytes;
  int nItems = 0;
  void Begin(DWORD style, int x, int y, int cx, int cy, LPCSTR caption, int pointSize = 0,
             LPCSTR face = nullptr);
  void Item(LPCSTR cls, LPCSTR text, int id, DWORD style, int x, int y, int cx, int cy);
  const BYTE* Data() const { return (const BYTE*)bytes.data(); }
};
