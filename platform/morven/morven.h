// The embedded-object library: client registration of the programs that hold embedded objects.
// A program registers one client record at start-up and unregisters it at the end; the record
// names the document, the module and the product and carries the notification callback. The
// in-process object store comes with the embedded-object support.
#pragma once

#include "platform/win/wintypes.h"

// The client record (308 bytes), as the program fills it.
enum : WORD {
  mcrDocName = 0,        // 128 bytes
  mcrModuleName = 128,   // 80 bytes
  mcrProduct = 208,      // 40 bytes
  mcrProduct2 = 248,     // 48 bytes
  mcrVersion = 296,      // WORD 16
  mcrNotify = 298,       // the notification procedure (native here, see MrvnClientRecord)
  mcrReserved1 = 302,
  mcrReserved2 = 304,
  mcrSize = 308,
};

typedef LONG (*MRVNNOTIFYPROC)(int code, DWORD object, LPARAM data);

// The record as the library keeps it: the bytes, and the callback beside them (a native
// procedure address does not fit the record's 32-bit field).
struct MrvnClientRecord {
  BYTE bytes[mcrSize];
  MRVNNOTIFYPROC notify;
};

// Registers a client; returns its handle (nonzero) or 0 when the record is refused (no document
// or module name, wrong version word) or the table is full.
DWORD MRVNREGISTERCLIENT(const MrvnClientRecord* record);
// Unregisters it; FALSE for a handle that is not registered.
BOOL MRVNUNREGISTERCLIENT(DWORD client);
// Renames the client's document (cut to 127 characters); FALSE for an unknown handle.
BOOL MRVNRENAMECLIENT(DWORD client, LPCSTR docName);
// The registered clients now (tests, shut-down checks).
int MrvnClientCount();
// The document name of a client, "" for an unknown handle.
LPCSTR MrvnClientDocName(DWORD client);
