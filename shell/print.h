// Print jobs on the default printer of WIN.INI: the printer's device context, the job that drives
// the banding loop and leaves each band to a page procedure, the modeless "Sending ... to
// Printer" box with Cancel (dialog 1001), the abort procedure that keeps the program responsive
// between bands, and the reports of spooler errors. The outline printing of the editor, the form
// printing and the print built-ins run their pages through PrnRunJob; one job runs at a time.
// Also the program-wide print parameters that form printing uses.
#pragma once

#include "platform/win/gdi/gdi.h"
#include "platform/win/wintypes.h"

struct MSG;

// The page procedure: code 10 (STARTDOC) once with the page rectangle before the first band,
// 1 (NEWFRAME) before every page after the first, 3 (NEXTBAND) for every band (also the empty
// band that ends a page) answering TRUE while more pages follow, 11 (ENDDOC) once at the end of a
// job that was not aborted.
typedef BOOL (*PRNPAGEPROC)(HDC hdc, int code, const RECT* rect);

// What the job needs from the program above the shell; every member may be null (no windows
// are disabled, messages are dispatched directly, the title carries no file name).
struct PrnHooks {
  HLOCAL (*disableOtherWindows)(HWND except, BOOL restore, HLOCAL list);
  LRESULT (*processMessage)(MSG* msg);
  BOOL (*waitMessage)(int wait);
  void (*addModeless)(HWND hwnd);
  void (*removeModeless)(HWND hwnd);
  LPCSTR (*fileName)();   // the current application's file name
};
void PrnSetHooks(const PrnHooks* hooks);

constexpr int kPrnAbortDialog = 1001;
constexpr int kPrnAbortFileName = 110;
constexpr int kPrnTitleField = 32;   // the job title's field, its terminating zero included

// The default printer ("Device" of [windows]: device, driver and port at the commas) as a device
// context, with its text metrics kept for PrnTextMetrics; 0 when there is none or it fails.
HDC PrnCreateDefaultDC();
const TEXTMETRIC& PrnTextMetrics();
// Runs one job: no printer gives 2012 "Cannot print."; spooler errors are reported; Cancel
// ends the job without code 11. FALSE when no job ran or the printer failed it; a job ended
// or cancelled by the user or the application has run, TRUE.
BOOL PrnRunJob(HWND owner, PRNPAGEPROC callback);
// The job title: the product name, " - " and the file title of the application, cut to its field.
void PrnJobTitle(char* title);
BOOL ABORTTEST(HDC hdc, int code);
BOOL DLGFNABORT(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Ends a job after an error or an abort: the box goes, an error not yet reported is shown
// (2113, 2011, 2012; user and application aborts silently).
void PrnEndJob(HWND owner, int code);
void PrnCenterDialog(HWND hwnd);
void PrnCenterPoint(HWND hwnd, POINT* point, int width, int height);
// The running job's state, for its page procedure and for tests.
BOOL PrnAborted();
HWND PrnAbortWindow();

// The program-wide print parameters that form printing uses (16-bit values): 1 draft mode, 3
// copies, 4 and 5 the left and top margins in thousandths of an inch, 6 print all, 7 and 8 the
// first and last page, 9 whether forms show their page rectangle. Parameter 2 is not used.
enum : int {
  PRT_nDraftMode = 1, PRT_nCopyCount = 3, PRT_nMarginLeft = 4, PRT_nMarginTop = 5, PRT_nPrintAll = 6,
  PRT_nFromPage = 7, PRT_nToPage = 8, PRT_nShowFormPageRect = 9,
};
// FALSE for parameter 2 and numbers outside 1-9.
BOOL WobGetPrintParm(int parm, SHORT* value);
// Copies below 1 and margins outside 0-31999 are refused; the three flags are stored as 0 or 1.
BOOL WobSetPrintParm(int parm, SHORT value);
// Draft 0, copies 1, margins 0, print all 1, pages 1 to 1, no page rectangle.
void WobResetPrintParms();
