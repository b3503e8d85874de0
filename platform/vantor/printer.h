// The tools library's printer calls: the default printer of WIN.INI ("Device" of [windows]:
// device, driver and port at the commas) and the printer set-up dialog for it.
#pragma once

#include "platform/win/wintypes.h"

// Copies driver, device and port of the default printer (each cut to its buffer); FALSE, with
// the buffers empty, when the setting is empty or lacks either comma. Blanks before each name
// are skipped character by character (double-byte names are kept whole).
BOOL VtrGetDefaultPrinter(char* driver, int cbDriver, char* device, int cbDevice, char* port, int cbPort);
// The printer set-up dialog for that printer, owned by owner. OK makes the chosen printer the
// default one and returns the DEVNAMES block of the choice (the caller frees it); Cancel or a
// failure returns 0.
HGLOBAL VtrPrinterSetup(HWND owner, const char* driver, const char* device, const char* port);
// The set-up dialog for the printer named in the three buffers (size bytes each), with a Help
// button opening helpFile when showHelp. OK makes the chosen printer the default one and puts its
// device, driver and port into the buffers (cut to them); Cancel or a failure answers FALSE and
// leaves them.
BOOL VtrPrinterSetupHelp(HWND owner, char* device, char* driver, char* port, int size, const char* helpFile,
                         BOOL showHelp);
