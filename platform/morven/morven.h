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

// ---- the object store ----------------------------------------------------------------------
// The object document of a client is its handle. Objects are 32-bit handles (never 0) kept in
// creation order in the document: a class, the data bytes, a name (the packaged file, the link
// source or the server's name for the object), and four longs the program keeps (indexes 0, 4,
// 8 and 12). Objects draw as a labelled placeholder; a verb that needs another program says that
// no program for the class is available here.
//
// The stored bytes of an object (what MRVNGETOBJECTBYTES gives and MRVNCREATEOBJECT takes back):
enum : WORD {
  mobMagic = 0,       // DWORD "MRVO"
  mobVersion = 4,     // WORD 1
  mobFlags = 6,       // WORD: 1 a linked object
  mobClassLength = 8, // WORD 1..79
  mobNameLength = 10, // WORD 0..259
  mobDataLength = 12, // DWORD
  mobHeaderSize = 16, // then the class, the name and the data, no terminators
};
enum : WORD { MOB_LINKED = 1 };
constexpr DWORD kMobMagic = 0x4F56524D;   // "MRVO" read as a little-endian DWORD
constexpr WORD kMobMaxClass = 79, kMobMaxName = 259;

// The classes of ours: a packaged file ("Package") and three document classes whose servers
// are other programs (notes, sketches, pictures).
int MrvnClassCount();
LPCSTR MrvnClassName(int index);          // "" outside the table
LPCSTR MrvnClassDescription(LPCSTR className);   // the server description, 0 for an unknown class

// Longs of the program in an object (index 0, 4, 8 or 12; others are refused).
LONG MRVNGETLONG(DWORD object, int index);
BOOL MRVNSETLONG(DWORD object, int index, LONG value);

// Making objects; each answers the new object or 0.
// With a class name the object is made at once (empty data); without one the user picks a class
// in the "Insert Object" dialog. The two last words are reserved (0).
DWORD MRVNINSERTOBJECT(HWND owner, DWORD doc, LPCSTR className, DWORD reserved1, DWORD reserved2);
// From stored bytes: the header and every length are checked; 0 for bytes that are not ours.
DWORD MRVNCREATEOBJECT(DWORD doc, const BYTE* bytes, DWORD size, int show);
// A bitmap's file image as an object of the picture class; and the header (at most 100 bytes)
// that, put in front of such an image, makes stored bytes of that class. Answers its length.
DWORD MrvnCreatePictureObject(DWORD doc, const BYTE* image, DWORD size);
int MRVNCREATESTATICOBJECTHEADER(DWORD dataSize, BYTE* buffer, int size);
// A file as a packaged object (the file's path and its bytes).
DWORD MRVNPACKAGEFILE(DWORD doc, LPCSTR path);
// From a file: a file of stored object bytes (MRVNCOPYTO) gives that object, any other file is
// packaged. Without a file name the user picks one in the open-file dialog.
DWORD MRVNPASTEFROM(HWND owner, DWORD doc, LPCSTR fileName);
// From the clipboard: the embedded form, the linked form, or (Paste Special) the first of them.
DWORD MRVNPASTEOBJECT(DWORD doc);
DWORD MRVNPASTELINKEDOBJECT(DWORD doc);
DWORD MRVNPASTESPECIAL(HWND owner, DWORD doc);
BOOL MRVNCANPASTEEMBEDDEDOBJECT();
BOOL MRVNCANPASTELINKEDOBJECT();
BOOL MRVNCANPASTESPECIAL();
// The clipboard formats of ours ("Formidex Object", "Formidex Link").
UINT MrvnEmbeddedFormat();
UINT MrvnLinkFormat();
// Copies the object into the open clipboard: always the embedded form; a packaged file, or a
// linked object, also offers a link to its source. FALSE for an unknown object.
BOOL MRVNCOPY(DWORD object);
// Writes the stored bytes to a file (the user picks it when fileName is 0).
BOOL MRVNCOPYTO(HWND owner, DWORD object, LPCSTR fileName);

// The document's objects: with 0 the first, with an object the next, 0 after the last.
DWORD MRVNENUMOBJECTS(DWORD doc, DWORD previous);
BOOL MRVNDELETEOBJECT(DWORD object);
DWORD MRVNGETOBJECTSIZE(DWORD object);
DWORD MRVNGETOBJECTBYTES(DWORD object, BYTE* buffer, DWORD size);   // bytes written, 0 when short
// The object's own data, as its server keeps it (the "Native" format): its length, and the bytes
// into buffer when buffer is not 0 and holds them all. 0 for an unknown object.
DWORD MrvnGetNativeData(DWORD object, BYTE* buffer, DWORD size);
// The description ("Formidex Note", "Package: notes.txt", "Linked Formidex Note: name"), cut to
// the buffer; answers its length.
int MRVNGETOBJECTDESCRIPTION(DWORD object, char* buffer, int size);
LPCSTR MrvnObjectClass(DWORD object);   // "" for an unknown object
// The natural size in MM_HIMETRIC units (0.01 mm).
BOOL MRVNQUERYBOUNDS(DWORD object, RECT* bounds);
// Draws the placeholder into the rectangle: a framed panel with the class description and the
// object's name.
BOOL MRVNDRAWOBJECTSUBST(DWORD object, HDC hdc, const RECT* rect, HPALETTE palette);
HPALETTE MRVNGETPALETTECOPY(DWORD object);   // 0: our objects have no palette

// Verbs: a packaged file has "Activate Contents" and "Edit Package", the document classes "Edit"
// and "Open". Running one needs the class's server, another program: the store says that it is not
// available and answers FALSE.
int MrvnVerbCount(DWORD object);
LPCSTR MrvnVerbName(DWORD object, int verb);   // 0 outside
BOOL MRVNDOOBJECTVERB(DWORD object, int verb, BOOL show, BOOL activate, WORD, WORD, WORD);
BOOL MRVNISOBJECTACTIVE(DWORD object);
// Brings an active object's data up to date: the server's latest data is the object's now; the
// client is told code 1 (saved). FALSE for an object that is not active.
BOOL MRVNUPDATEOBJECT(DWORD object);
// The object entry at position entry of an Edit menu: with an object "<description> &Object",
// a popup of its verbs numbered from firstId (at most count); without one "&Object", grayed.
BOOL MRVNSETMENUSTATE(HMENU menu, DWORD doc, DWORD object, int entry, UINT firstId, int count);
BOOL MRVNHASLINKEDOBJECTS(DWORD doc);
// The links of the document in a message box (source of each); FALSE when it has none.
BOOL MRVNLINKPROPERTIES(HWND owner, DWORD doc);

// Enumerations for the language: servers (class descriptions) and an object's verbs. The
// callback answers FALSE to stop; each answers the count handed over.
typedef BOOL (*MRVNENUMPROC)(LPCSTR name, int index, LPARAM data);
int MRVNENUMSERVERS(MRVNENUMPROC proc, LPARAM data);
int MRVNENUMVERBS(DWORD object, MRVNENUMPROC proc, LPARAM data);
// The class of a server description into buffer; FALSE for an unknown description.
BOOL MRVNCLASSNAMEOFSERVERDESC(LPCSTR description, char* buffer, int size);

// The server side, played by tests and by nothing else here: a server opens the object (it becomes
// active), changes its data (code 0), saves it (code 1), closes it (code 2, no longer active) or
// renames it (code 3). Each event but opening tells the client's callback (code, object, 0).
enum : int { MRVN_OPENED = -1, MRVN_CHANGED = 0, MRVN_SAVED = 1, MRVN_CLOSED = 2, MRVN_RENAMED = 3 };
BOOL MrvnTestServerEvent(DWORD object, int event, const BYTE* data, DWORD size, LPCSTR name);
// The objects alive in all documents (tests, shut-down checks).
int MrvnObjectCount();
// The client's callback, 0 for an unknown client.
MRVNNOTIFYPROC MrvnClientNotify(DWORD client);
// Unregistering a client deletes the objects of its document.
void MrvnDeleteDocument(DWORD doc);
