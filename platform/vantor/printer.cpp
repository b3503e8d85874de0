// The tools library's printer calls: see printer.h.
#include "platform/vantor/printer.h"

#include <cstring>
#include <string>

#include "platform/win/dialogs/dialogs.h"
#include "platform/win/kernel/kernel.h"

namespace {

// Reads and sets the default printer. Setup runs the set-up dialog; on OK it joins the chosen
// names as "device,driver,port", writes them to the profile and hands back the names block.
// VtrPrinterSetup passes that block on to its caller, while VtrPrinterSetupHelp copies the names
// out and frees it. VtrGetDefaultPrinter splits the same setting at its commas. Names bound for
// caller buffers go through CopyCut.
const char* SkipBlanks(const char* p) {
  while (*p == ' ' || *p == '\t') p = AnsiNext(p);
  return p;
}

// Cuts to size - 1 bytes so the closing zero fits: "LPT1:" into a buffer of 4 becomes "LPT". A
// size of zero or less writes nothing.
void CopyCut(char* out, int size, const char* from, size_t len) {
  if (size <= 0) return;
  if (len > (size_t)size - 1) len = (size_t)size - 1;
  memcpy(out, from, len);
  out[len] = 0;
}

// Global because the hook gets no pointer to Setup's own data.
const char* g_helpFile = nullptr;   // of the set-up dialog that is open

// The set-up dialog's Help button opens the help file.
UINT SetupHook(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  if (msg != WM_COMMAND || wParam != pshHelp) return 0;
  WinHelp(dialog, g_helpFile, HELP_INDEX, 0);
  return 1;
}

// The dialog; helpFile (may be null) shows the Help button.
HGLOBAL Setup(HWND owner, const char* driver, const char* device, const char* port, const char* helpFile) {
  PRINTDLG pd = {};
  pd.lStructSize = sizeof pd;
  pd.hwndOwner = owner;
  pd.Flags = PD_PRINTSETUP;
  if (helpFile) {
    pd.Flags |= PD_SHOWHELP | PD_ENABLESETUPHOOK;
    pd.lpfnSetupHook = SetupHook;
  }
  if (driver && *driver && device && *device) pd.hDevNames = DlgMakeDevNames(driver, device, port);
  // Saved and put back after the dialog, so a set-up dialog opened while another is up leaves the
  // outer one its help file.
  const char* outer = g_helpFile;
  g_helpFile = helpFile;
  BOOL ok = PrintDlg(&pd);
  g_helpFile = outer;
  if (!ok) {
    if (pd.hDevNames) GlobalFree(pd.hDevNames);
    if (pd.hDevMode) GlobalFree(pd.hDevMode);
    return 0;
  }
  // The result carries the names alone, so the device mode block is released here.
  if (pd.hDevMode) GlobalFree(pd.hDevMode);
  const BYTE* p = pd.hDevNames ? (const BYTE*)GlobalLock(pd.hDevNames) : nullptr;
  if (p) {
    // Each offset counts bytes from the start of the block.
    auto name = [p](WORD offset) { return std::string((const char*)p + GetWord(p, offset)); };
    std::string value = name(dnDeviceOffset) + "," + name(dnDriverOffset) + "," + name(dnOutputOffset);
    GlobalUnlock(pd.hDevNames);
    WriteProfileString("windows", "Device", value.c_str());
  }
  return pd.hDevNames;
}

}  // namespace

BOOL VtrGetDefaultPrinter(char* driver, int cbDriver, char* device, int cbDevice, char* port, int cbPort) {
  // Emptied before parsing, so each FALSE return leaves empty texts.
  CopyCut(driver, cbDriver, "", 0);
  CopyCut(device, cbDevice, "", 0);
  CopyCut(port, cbPort, "", 0);
  char setting[81] = "";
  GetProfileString("windows", "Device", "", setting, sizeof setting);
  const char* dev = SkipBlanks(setting);
  const char* c1 = strchr(dev, ',');
  if (!*dev || !c1) return FALSE;
  const char* drv = SkipBlanks(c1 + 1);
  const char* c2 = strchr(drv, ',');
  if (!c2) return FALSE;
  // "Laser, DRV,LPT1:" gives device "Laser", driver "DRV" and port "LPT1:".
  CopyCut(device, cbDevice, dev, (size_t)(c1 - dev));
  CopyCut(driver, cbDriver, drv, (size_t)(c2 - drv));
  const char* prt = SkipBlanks(c2 + 1);
  CopyCut(port, cbPort, prt, strlen(prt));
  return TRUE;
}

HGLOBAL VtrPrinterSetup(HWND owner, const char* driver, const char* device, const char* port) {
  return Setup(owner, driver, device, port, nullptr);
}

BOOL VtrPrinterSetupHelp(HWND owner, char* device, char* driver, char* port, int size, const char* helpFile,
                         BOOL showHelp) {
  // Setup shows the button for a non-null pointer, so showHelp without a file still passes one.
  HGLOBAL chosen = Setup(owner, driver, device, port, showHelp ? (helpFile ? helpFile : "") : nullptr);
  if (!chosen) return FALSE;
  if (const BYTE* p = (const BYTE*)GlobalLock(chosen)) {
    auto copy = [&](char* out, WORD offset) {
      const char* text = (const char*)p + GetWord(p, offset);
      CopyCut(out, size, text, strlen(text));
    };
    copy(device, dnDeviceOffset);
    copy(driver, dnDriverOffset);
    copy(port, dnOutputOffset);
    GlobalUnlock(chosen);
  }
  GlobalFree(chosen);
  return TRUE;
}
