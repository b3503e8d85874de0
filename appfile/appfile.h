// The binary application file: a 16-byte AppFileHeader ("MGDR", version 414, record size,
// flags, run-only mark), the outline record image and the segment images, each plain, zero-run
// packed or imploded. Owns the header, the writer of editable files (and the safe save that
// replaces a file only once its successor is complete), the reader with its gates and checks,
// the file reference (AppFileRef) with the temporary swap file, and the program-wide flags of
// loading. The conversion of older files is convert.cpp. Called by the file commands, the
// command line, the outline built-ins, the run-only writer and the run time.
#pragma once

#include <cstddef>
#include <functional>

#include "outline/heap.h"
#include "platform/win/kernel/kernel.h"

// AppFileHeader: byte offsets.
enum : WORD {
  ahMagic = 0,        // "MGDR"
  ahVersion = 4,      // 414
  ahRecordSize = 6,   // R
  ahFlags = 8,
  ahRunMark = 10,     // 'R','U','N','O' in run-only files
  ahZero = 14,
  AF_HEADER_SIZE = 16,
  AF_VERSION = 414,
};
enum : WORD {                 // ahFlags
  AHF_COMPILED = 0x0001,      // compiled and current when written
  AHF_NO_EDIT = 0x0002,       // not to be opened for editing windows
  AHF_AUTO_WINDOWS = 0x0004,  // the list of automatically created windows follows the record
};
enum : WORD { AF_RUNMARK_LO = 0x5552, AF_RUNMARK_HI = 0x4F4E };

// Message ids of the file layer.
enum : WORD {
  IDS_AF_CREATE = 2008,       // "Error creating file %.80s."
  IDS_AF_READ = 2028,         // "Cannot read file."
  IDS_AF_WRITE = 2029,        // "Cannot write file - Check for free disk space."
  IDS_AF_VERSION = 2030,      // "Incorrect outline file version."
  IDS_AF_RUNONLY = 2034,      // "Runtime outline file not readable in Design time."
  IDS_AF_NOWRITE = 2035,      // "%.80s does not have write access."
  IDS_AF_NOEDIT = 2041,       // "Outline file is not editable."
  IDS_AF_CONVERTER = 2066,    // converter missing or failed
  IDS_AF_TEMPNAME = 2067,     // "Unable to create temporary file in directory of outline file %Fs."
  IDS_AF_CONFIRM = 2068,      // conversion question
  IDS_AF_DELETE = 2069,       // "Couldn't delete %s to replace with converted file. ..."
  IDS_AF_RENAME = 2070,       // "The original file %s has been deleted but ..."
  IDS_AF_NOMEMORY = 2114,     // "Not enough memory to read outline."
};

// AppFileRef: a file handle (-1 when closed) and the OFSTRUCT that reopens the file; kept in the
// DocRecord at 204. An empty path names a temporary swap file made on first use.
struct AppFileRef {
  SHORT hFile;
  OFSTRUCT of;
};
static_assert(sizeof(AppFileRef) == 138 && offsetof(AppFileRef, of) == 2,
              "AppFileRef is the record's 138 bytes at 204");
void AppFileRefInit(AppFileRef* ref);     // closed, no path

// AppFileRead's answer for a file that is not a binary application file.
constexpr FARPTR AF_NOT_BINARY = 0xFFFFFFFFu;

// Writing.
void AppFileBuildHeader(BYTE* header, WORD recordSize, WORD flags);
// Brings every used segment of the current outline in, item heaps compacted, and sizes each
// entry to its block, so that a record written first already has its final size.
BOOL AppFilePrepareSegments();
BOOL AppFileSave(HFILE file);
BOOL AppFileSaveOutline(HFILE file);
BOOL AppFileWriteSeg(DWORD* written, HFILE file, WORD segment, const BYTE* data);
// Saves the current outline onto path without ever losing the file there: the outline goes to a
// temporary file in path's directory, which is flushed and then renamed over path. On failure
// the old file is untouched and the temporary file removed. forOutline: AppFileSaveOutline.
BOOL AppFileSaveFile(LPCSTR path, BOOL forOutline);
// The same safety for any writer: write gets the temporary file, writes it whole and closes it
// (TRUE on success); only then does the file replace path. A file being read from is never
// cut while it is still read.
BOOL AppFileWriteSafely(LPCSTR path, const std::function<BOOL(HFILE file)>& write);

// Reading.
FARPTR AppFileRead(HWND owner, AppFileRef* ref, BOOL allowRunOnly, BOOL editOnly);
FARPTR AppFileReadInclude(HWND owner, AppFileRef* ref, BOOL runOnlyAllowed, BOOL editOnly);
// Opens a library or application file as an outline of its own beside the current one, which
// stays current; 0 when it cannot be read. quiet: a file that is no binary file of this version
// is passed over before the reader would report it.
HOUTLINE AppFileOpenAsOutline(HWND owner, LPCSTR path, BOOL quiet);
BOOL AppFileReadHeaderAt(HFILE file, BYTE* header);
BOOL AppFileReadHeader(HFILE file, BOOL* ours, BOOL* foreign, BOOL* sameVersion, BOOL* runOnly);
void AppFileCheckHeader(const BYTE* header, BOOL* ours, BOOL* foreign, BOOL* sameVersion,
                        BOOL* runOnly);
WORD AppFileHeaderSize();
HITEM AppFileNextAutoWindow(DWORD* position);
BOOL AppFileHasCompiledCode(const BYTE* record);
BOOL AppFileCheckCompiledSegs(const BYTE* record);
BOOL AppFileOpenOrTemp(AppFileRef* ref, UINT mode);
// The id of the last message this layer showed (0 after AppFileClearLastMessage).
WORD AppFileLastMessage();
void AppFileClearLastMessage();
// Shows a message by id through the message boxes and notes it.
int AppFileMessage(HWND owner, WORD id, UINT style, ...);
void AppFileErrorBox(HWND owner, WORD id);

// Program-wide state of loading.
void AppFileSetBaseOffset(LONG offset);   // the -@ switch: where the application starts
LONG AppFileBaseOffset();
void AppFileSetAllowRunOnly(BOOL on);     // the -z switch
BOOL AppFileIsRunOnly();                  // the last file read carried the run-only mark
BOOL AppFileRunOnlyLoaded();              // a run-only outline is loaded
BOOL AppFileReadingConverted();           // a converted file is being read
void AppFileSetReadingConverted(BOOL on);
// The editor's progress display of a text file read: begin (owner, the file size) is FALSE when
// the display cannot be made; step (the bytes read so far) is TRUE when the user abandoned the
// read; end closes it. None installed: the read shows nothing.
struct AppFileProgress {
  BOOL (*begin)(HWND owner, DWORD total);
  BOOL (*step)(DWORD position);
  void (*end)();
};
const AppFileProgress* AppFileSetProgress(const AppFileProgress* progress);   // answers the previous
// The editor's share of loading: design windows and saved views of the new current outline.
void AppFileSetLoadHook(void (*fn)(HWND owner));
// Whether an application runs in user mode (then a file read keeps its compiled state as it is):
// the form engine installs its answer at start-up; none means not.
void AppFileSetUserModeQuery(BOOL (*fn)());
