// The report engine plovr20: what its host sees. The library (libplovr20.so, loaded by
// LoadLibrary("plovr20.dll")) registers two window classes in the host's window system, and the
// host drives them only with the messages, records and callbacks below:
//   "Tarvel:Report:Design20"  the report window: shows a template's report page by page, or
//                             prints it; created with the 588-byte creation block.
//   "Tarvel:Report:Engine20"  the engine window: holds one template and builds new ones; the
//                             report window makes its own and names it on message 1031.
// Records that are exchanged as bytes have named offsets here; those that live only in memory
// and carry native pointers are native structs. The run time's report built-ins call this.
#pragma once

#include "platform/win/user/user.h"

#define PLV_CLASS_REPORT "Tarvel:Report:Design20"
#define PLV_CLASS_ENGINE "Tarvel:Report:Engine20"

// ---------------------------------------------------------------------------------------------
// Creation block of the report window (its CreateWindow parameter), zero-filled.
enum : WORD {
  rcbFileName = 2,      // 144 bytes, the template file name, zero-terminated
  rcbOfstruct = 146,    // 136 bytes, the OFSTRUCT of the open below
  rcbFile = 282,        // WORD, a file handle open for reading on the template; the report
                        // window reads the template through it and closes it
  rcbNotify = 294,      // DWORD, the notification procedure as a token (PlvNotifyToToken)
  rcbSettings = 332,    // 128 words the host fills; the engine keeps none of them
  rcbSize = 588,
};
enum : int { PLV_MAX_FILE_NAME = 144 };

// ---------------------------------------------------------------------------------------------
// Messages of the report window.
enum : UINT {
  PLV_GETENGINE = 1031,   // (0, 0) -> MAKELONG(engine window, report number)
  PLV_COMMAND = 1050,     // (command, lParam) -> nonzero when the command was carried out
};
// Commands of PLV_COMMAND; the "repovue" menu uses the same numbers.
enum : WORD {
  PLV_CMD_START = 21,        // runs the report and shows its first page
  PLV_CMD_FIRSTPAGE = 23,
  PLV_CMD_LASTPAGE = 24,
  PLV_CMD_NEXTPAGE = 26,
  PLV_CMD_PRINT = 29,        // the print dialog, then the pages chosen to the printer
  PLV_CMD_SIZEACTUAL = 36,
  PLV_CMD_SIZEFIT = 37,
  PLV_CMD_PRINTSETUP = 62,
  PLV_CMD_PREVPAGE = 98,
  PLV_CMD_GOTOPAGE = 105,    // lParam 0 asks for the page, else lParam is the page number
  PLV_CMD_CLOSE = 110,       // the menu's Close: the report window closes
};

// ---------------------------------------------------------------------------------------------
// Messages of the engine window.
enum : UINT {
  PLV_NEWTEMPLATE = 1033,       // (0, page record) starts an empty template
  PLV_NEWTEMPLATEDONE = 1034,   // (0, 0) ends its start; nonzero
  PLV_OPENOBJECT = 1035,        // (object id, 0) makes the band the default layouts fill
  PLV_ENUMOBJECTS = 1036,       // (0, PLVENUMREC*) calls the procedure for each report object
  PLV_REPORTINFO = 1042,        // (report number, report information record) fills the record
  PLV_OPENPRINT = 1053,         // (0, 44-byte record) readies the report for printing; 0 fails
  PLV_SETCALLBACK = 1058,       // (1 record / 2 input, the procedure) nonzero
  PLV_PRINT = 1060,             // (0, print record) prints; the result is in the record
  PLV_DEFAULTLAYOUT = 1065,     // (0, 0) one labelled line per input in the layout band
  PLV_FINDINPUT = 1083,         // (0, name) -> the input's id, 0 when there is none
  PLV_SETDOCUMENT = 1086,       // (0, text) the document text of the print dialog
  PLV_SETCAPTION = 1087,        // (0, text) the caption of the print dialog
  PLV_SAVE = 1093,              // (0, file name) -> nonzero when the template was written
  PLV_LAYOUTFLAGS = 1136,       // (0, 0) -> bit 0: table layouts put the titles in the page header
  PLV_SETLINE = 1173,           // (1 or 2, text) line 1 or 2 of the print dialog
  PLV_INPUTINFO = 1180,         // (input id, input record) fills the record; 0 for no such input
  PLV_CREATEINPUT = 1181,       // (0, input record) -> the new input's id, 0 when refused
  PLV_VARTYPE = 1196,           // (variable id, 0) -> its type, 0 for no such variable
  PLV_SETVAR = 1197,            // (variable id, value) -> 1 on success
  PLV_VARLENGTH = 1198,         // (variable id, 0) -> the length of its value
  PLV_GETVAR = 1199,            // (variable id, buffer) -> 1 on success
  PLV_FINDVAR = 1200,           // (0, name) -> the variable's id, 0 when there is none
  PLV_PRINTTOFILE = 1237,       // (0, print-to-file record) prints into a file
  PLV_TABLELAYOUT = 1244,       // (0, table layout block) lays a template out as a table
};

// Page record of PLV_NEWTEMPLATE, six words in thousandths of an inch.
enum : WORD { pgWidth = 0, pgHeight = 2, pgLeft = 4, pgTop = 6, pgRight = 8, pgBottom = 10,
              pgSize = 12 };

// Types of inputs and report variables.
enum : BYTE { PLV_DATETIME = 1, PLV_NUMBER = 3, PLV_STRING = 4, PLV_OBJECT = 5 };

// Input record of PLV_CREATEINPUT and PLV_INPUTINFO: the input to create it after (0: at the
// end), a spare word, the type, the name (zero-terminated, at most 100 characters).
enum : WORD { inPrevious = 0, inSpare = 2, inType = 4, inName = 6, inSize = 108 };
enum : int { PLV_MAX_NAME = 100, PLV_MAX_INPUTS = 500, PLV_MAX_VARIABLES = 500 };

// Report information record of PLV_REPORTINFO.
enum : WORD { riPages = 0, riBands = 2, riVariables = 4, riInputs = 16, riSize = 32 };

// Print record of PLV_PRINT (20 bytes).
enum : WORD {
  prOwner = 0, prAll = 2, prFirst = 4, prLast = 6, prDraft = 8, prCopies = 12, prResult = 14,
  prOptions = 18, prSize = 20,
};
// Print-to-file record of PLV_PRINTTOFILE.
enum : WORD {
  pfOwner = 0, pfAll = 2, pfFirst = 4, pfLast = 6, pfResult = 8, pfFormat = 10, pfFile = 12,
  pfFlags = 156, pfSize = 158,
};
enum : WORD { PLV_FILE_PDF = 1, PLV_FILE_TEXT = 2 };
// Results of the print records.
enum : WORD {
  PLV_PRINT_OK = 0,
  PLV_PRINT_FAILED = 3,      // no printer, no file, or a report that cannot run
  PLV_PRINT_CANCELLED = 9,   // the user cancelled a job that had started
};

// Table layout block of PLV_TABLELAYOUT: the title, the spacing, the flags, the count, then one
// record per input.
enum : WORD { tlTitle = 0, tlSpacing = 144, tlFlags = 146, tlCount = 148, tlColumns = 150 };
enum : WORD { tcInput = 0, tcX = 2, tcWidth = 4, tcText = 6, tcAlign = 138, tcAlign2 = 140,
              tcSize = 208 };
enum : WORD { PLV_ALIGN_LEFT = 0, PLV_ALIGN_CENTER = 1, PLV_ALIGN_RIGHT = 2 };

// Report objects (the bands), their kinds and ids: the id of a band is its slot + 1 in the order
// below, which is also the order of enumeration.
enum : WORD {
  PLV_KIND_REPORTHEADER = 1, PLV_KIND_PAGEHEADER = 2, PLV_KIND_BREAKHEADER = 4,
  PLV_KIND_BREAKFOOTER = 8, PLV_KIND_PAGEFOOTER = 16, PLV_KIND_DETAIL = 32,
  PLV_KIND_REPORTFOOTER = 64,
};
// The enumeration procedure: (spare, object id, kind, result) -> 0 stops, 1 goes on.
typedef int (*PLVENUMPROC)(WORD wSpare, WORD wObject, WORD wKind, WORD* pResult);
struct PLVENUMREC {
  WORD wKind;          // the kind the host looks for (told to the procedure, not a filter)
  PLVENUMPROC proc;
  WORD* pResult;
};

// ---------------------------------------------------------------------------------------------
// Callbacks into the host.
// The record callback: TRUE when a record is ready, FALSE at the end. fFirst on the first call
// of a run.
typedef BOOL (*PLVRECORDPROC)(HWND hwndEngine, WORD wSpare, BOOL fFirst);
// The input callback: fills the value record for one input of the current record. The engine
// puts the input's type word at offset 0 first.
typedef BOOL (*PLVINPUTPROC)(HWND hwndEngine, WORD wInput, BYTE* lpValue);
// Value record of the input callback (16 bytes).
//   Date/Time  offset 2 the length byte (low 4 bits), from 3 the value's bytes after its first
//   Number     from 2 the 13-byte number
//   String     offset 2 the handle of a global block holding the zero-terminated text (the
//              host keeps and frees it)
//   object     offset 2 the object, a 32-bit token
enum : WORD { ivType = 0, ivLength = 2, ivDate = 3, ivNumber = 2, ivHandle = 2, ivObject = 2,
              ivSize = 16 };
// The notification procedure: (engine window, code); the reply is not used.
typedef LRESULT (*PLVNOTIFYPROC)(HWND hwndEngine, WORD wCode);
enum : WORD {
  PLV_NOTE_START = 1024,        // a run begins
  PLV_NOTE_END = 1792,          // the report ended: printed, or its view closed
};
// Before each section of a run: the section number 1-21 (page header, page footer, report
// header, report footer, detail, break headers 1-8, break footers 1-8) as a code.
inline WORD PlvSectionCode(int section) {
  return (WORD)(section <= 8 ? 2305 + section : section <= 18 ? 2320 + section - 9 : 2336 + section - 19);
}
enum : int {
  PLV_SECT_PAGEHEADER = 1, PLV_SECT_PAGEFOOTER = 2, PLV_SECT_REPORTHEADER = 3,
  PLV_SECT_REPORTFOOTER = 4, PLV_SECT_DETAIL = 5, PLV_SECT_BREAKHEADER1 = 6,
  PLV_SECT_BREAKFOOTER1 = 14,
};

// The notification procedure travels in the creation block as a 32-bit token of the window
// system's procedure table (a native address does not fit 32 bits).
inline LONG PlvNotifyToToken(PLVNOTIFYPROC proc) {
  return UserProcToLong(reinterpret_cast<WNDPROC>(reinterpret_cast<void (*)()>(proc)));
}
inline PLVNOTIFYPROC PlvTokenToNotify(LONG token) {
  return reinterpret_cast<PLVNOTIFYPROC>(reinterpret_cast<void (*)()>(UserLongToProc(token)));
}
