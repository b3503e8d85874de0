// The report built-ins: an application views a report in its own window or inside a form window,
// prints it on the printer or into a file, feeds it records from its own actions
// (KOM_ReportFetchInit, KOM_ReportFetchNext) or straight from a table window, fills its inputs
// from application variables compiled like SQL bind references, reads and sets report
// variables, follows its sections (KOM_ReportNotify) and its end (KOM_ReportFinish), and makes
// new templates from variable lists or from a table's columns. The report engine plovr20 is
// loaded by name on first use; the run time drives its windows with their messages and gives it
// the record, input and notification callbacks. At most 10 reports are open at once.
#pragma once

#include <string>

#include "platform/win/wintypes.h"

enum : int { RPT_MAX_REPORTS = 10, RPT_MAX_INPUTS = 500, RPT_MAX_NAME = 100 };

// The error codes stored into a built-in's Receive Number: the code + 256 x the failing
// variable's number (1-based) where one is named.
enum : WORD {
  RPT_ERR_LOADDLL = 1, RPT_ERR_MAXRPTS = 2, RPT_ERR_BIND = 3, RPT_ERR_FILENAMELENGTH = 4,
  RPT_ERR_FILEOPEN = 5, RPT_ERR_RPTWINDOW = 6, RPT_ERR_RPTOPEN = 7, RPT_ERR_PRTOPEN = 8,
  RPT_ERR_COUNT = 9, RPT_ERR_INPUT = 10, RPT_ERR_TYPE = 11,
};

// Loads the engine ("plovr20.dll") when load is TRUE and it is not loaded yet (FALSE when the
// load fails); with FALSE frees it when it was loaded (the program's end).
BOOL RptLoadLibrary(BOOL load);
// The end of a run: every report record freed and its report window destroyed, without a word
// to the application.
void RptCloseAll();
// The report records in use (0 to 10).
int RptSessionCount();
// An input name made from a table column's title: "A<column>" (column from 1) for an empty title
// or one that does not begin with a letter, else the title up to the first character after the
// first that is neither a letter, a digit nor "_".
std::string RptMakeInputName(const std::string& title, int column);

// The callbacks the engine calls: the next record (TRUE when one is ready), one input's value for
// the current record (FALSE for an id the inputs were not matched to, a failed row fetch or a
// type it cannot give), the report objects' enumeration, and the notifications.
BOOL KORREPORTFETCHRECORD(HWND engine, WORD spare, BOOL first);
BOOL KORREPORTFETCHINPUT(HWND engine, WORD id, BYTE* value);
int KORREPORTENUMREPORTOBJECTS(WORD spare, WORD object, WORD kind, WORD* result);
LRESULT RptNotifyProc(HWND engine, WORD code);

// Fills the table slots of the report built-ins.
void KorFillReportBuiltins(FARPROC* table);
