// The tools library's printer calls: see printer.h.
#include "platform/vantor/printer.h"

#include <cstring>
#include <string>

#include "platform/win/dialogs/dialogs.h"
#include "platform/win/kernel/kernel.h"

namespace {

const char* SkipBlanks(const char* p) {
  while (*p == ' ' || *p == '\t') p = AnsiNext(p);
  return p;
}

void CopyCut(char* out, int size, const char* from, size_t len) {
  if (size <= 0) return;
  if (len > (size_t)size - 1) len = (size_t)size - 1;
  memcpy(out, from, len);
  out[len] = 0;
}

}  // namespace

BOOL VtrGetDefaultPrinter(char* driver, int cbDriver, char* device, int cbDevice, char* port, int cbPort) {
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
  CopyCut(device, cbDevice, dev, (size_t)(c1 - dev));
  CopyCut(driver, cbDriver, drv, (size_t)(c2 - drv));
  const char* prt = SkipBlanks(c2 + 1);
  CopyCut(port, cbPort, prt, strlen(prt));
  return TRUE;
}

HGLOBAL VtrPrinterSetup(HWND owner, const char* driver, const char* device, const char* port) {
  PRINTDLG pd = {};
  pd.lStructSize = sizeof pd;
  pd.hwndOwner = owner;
  pd.Flags = PD_PRINTSETUP;
  if (driver && *driver && device && *device) pd.hDevNames = DlgMakeDevNames(driver, device, port);
  if (!PrintDlg(&pd)) {
    if (pd.hDevNames) GlobalFree(pd.hDevNames);
    if (pd.hDevMode) GlobalFree(pd.hDevMode);
    return 0;
  }
  if (pd.hDevMode) GlobalFree(pd.hDevMode);
  const BYTE* p = pd.hDevNames ? (const BYTE*)GlobalLock(pd.hDevNames) : nullptr;
  if (p) {
    auto name = [p](WORD offset) { return std::string((const char*)p + GetWord(p, offset)); };
    std::string value = name(dnDeviceOffset) + "," + name(dnDriverOffset) + "," + name(dnOutputOffset);
    GlobalUnlock(pd.hDevNames);
    WriteProfileString("windows", "Device", value.c_str());
  }
  return pd.hDevNames;
}
