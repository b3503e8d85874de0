// The IDE's command line: the switch state, the parser of switch groups (plain and quoted),
// the opening of the initial application (a file, or an application stored in a database
// table) and the batch jobs: -b builds an executable, -c writes an editable file, -m compiles
// and writes a run-only file. Start-up (startup.cpp) and the program's main() call it.
#pragma once

#include "platform/win/wintypes.h"

// Switch state, program-wide; all 0 until a switch sets them.
struct MaiSwitches {
  DWORD baseOffset;        // -@digits: where the application starts inside the file opened
  BOOL autoConvert;        // -a: older files are converted without asking
  BOOL buildExe;           // -b: build an executable and end
  BOOL saveEditable;       // -c: write an editable ".APP" file and end
  BOOL database;           // -d: the rest of the command line names a database application
  BOOL libraryEditor;      // -i
  BOOL compileRunOnly;     // -m: compile, write a run-only ".RUN" file and end
  LONG number;             // -n number, for -i
  BOOL run;                // -r: run the application right after opening it
  BOOL unattended;         // -t
  char value[256];         // -v text, for -i
  BOOL templates;          // -w: the Options box offers the hidden item types
  BOOL exitWindows;        // -x
  BOOL designRunOnly;      // -z: run-only files may be opened for design
};
const MaiSwitches& MaiSwitchState();
void MaiClearSwitches();   // every switch back to 0

// Parses the switch groups at *cmdLine (quoted groups are unquoted in place) and leaves
// *cmdLine on the first argument that is not a switch, blanks skipped. An empty command line
// changes nothing. runRequested (may be null) receives -r. The switches that the file layer
// reads (-@, -a, -t, -z) are handed to it.
void MaiParseCommandLine(LPSTR* cmdLine, BOOL* runRequested);
// Removes the quotes of the quoted text at p in place ("\n", "\r" and a backslash before any
// other character are undone) and returns the position after the closing quote and the blanks
// behind it.
LPSTR MaiUnquoteToken(LPSTR p);
// Copies the text at *cursor up to the next '/' (or its end) into dest, cut at 39 characters,
// and moves *cursor past the '/'; TRUE when a '/' was found. dest holds 40 bytes.
BOOL MaiNextSlashField(LPSTR dest, LPCSTR* cursor);

// The name a batch job writes: the name with its file name's extension (if any) replaced by
// extension (".APP", ".RUN", ".EXE"); the folders' dots stay.
void MaiOutputName(LPCSTR name, LPCSTR extension, char* out, int size);

// Opens the application named at cmdLine, or a new one from the NewApp setting, and runs the -b
// job; TRUE when start-up may continue (FALSE after -b, whether it wrote the executable or not).
BOOL MaiOpenInitialFile(LPSTR cmdLine, int nCmdShow);
// Fetches the database-stored application named at cmdLine (table/name/database/user/password)
// into a private temporary file and opens it; TRUE on success.
BOOL MaiOpenDatabaseApp(LPCSTR cmdLine, int nCmdShow);
// Removes the fetched copy of a database-stored application (at shut-down).
void MaiRemoveDatabaseCopy();

// The -c or -m job on the current application: 1 written, 0 failed (no output file is left).
int MaiRunBatchJob();
// What the batch jobs of this start came to: -1 none asked for, 0 failed, 1 written.
int MaiBatchOutcome();
