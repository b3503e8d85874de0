// The DDE built-ins: a running application is the server of up to three application / topic /
// item triples and the client of up to three conversations (a hot link shown in a field or a
// table cell, a one-off request, an execute command), over the window system's WM_DDE_*
// messages with atoms and GMEM_DDESHARE blocks. The run time answers the protocol itself and
// hands requests and commands to the application as KOM_DDE_ClientRequest and
// KOM_DDE_ClientExecute. The form engine's message handling of run-mode windows calls
// RunDdeMessage for the messages WM_DDE_FIRST-WM_DDE_LAST.
#pragma once

#include "platform/win/wintypes.h"

// The conversation records.
enum : int { DDE_RECORDS = 3, DDE_NAME_SIZE = 40 };
struct DdeServerRecord {
  HWND window;   // the registering window, 0: free
  HWND client;   // the client of the current conversation, 0: none
  BYTE advise;   // the client asked for a hot link
  BYTE copy;     // made for a second client by an initiate: freed when that conversation ends
  char application[DDE_NAME_SIZE], topic[DDE_NAME_SIZE], item[DDE_NAME_SIZE];
};
struct DdeClientRecord {
  HWND window;   // the application's window, 0: free
  HWND server;
  LONG row;      // a table column's context row when its link started
  char item[DDE_NAME_SIZE];
};
// The records as they stand (tests look at them).
const DdeServerRecord* DdeServerRecords();
const DdeClientRecord* DdeClientRecords();
// Frees every record and forgets the conversation state (the end of a run).
void DdeReset();

// A window that goes ends its conversations (WM_DDE_TERMINATE to each partner) and frees its
// records, so that a later window with its handle inherits none of them.
void DdeWindowDestroyed(HWND window);

// The DDE handling of a run-mode window: the protocol messages answered, data shown, requests
// and commands handed to the window's actions. *result is always 0; TRUE for a DDE message.
BOOL RunDdeMessage(LRESULT* result, HWND window, UINT message, WPARAM other, LPARAM lParam);

// Fills the table slots of the DDE built-ins.
void KorFillDdeBuiltins(FARPROC* table);
