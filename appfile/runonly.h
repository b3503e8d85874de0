// Run-only files and executables: the binary layout of an application file with the run-only
// mark, the list of automatically created windows after the record, and item heaps written
// without their source texts and comments (format names turned into numbers); an executable is
// the launcher stub (the IDE's custom resource 273, padded to a multiple of 512) followed by
// such a file, whose offsets are then absolute. Called by the batch jobs of the command line
// and the outline editor's Save As.
#pragma once

#include "appfile/appfile.h"

enum : WORD {
  AF_STUB_RESOURCE = 273,     // the launcher stub: custom resource 273 of type 273
  AF_STUB_ALIGN = 512,        // the application inside an executable starts at a multiple of it
  AF_STUB_SEARCH_FROM = 5120, // the first byte the stub searches for the application
  AF_STUB_SEARCH_BYTES = 10240,
};

// Writes the current, compiled outline run-only into an open, empty file (after the stub, with
// the icon file's images in its resources, when makeExe is set) and closes it. editWindows
// keeps the windows editable: RESOURCEIDs are given, the no-edit flag stays clear and TEXT
// entries of user formats are kept. TRUE on success, else "Cannot write file - Check for free
// disk space." (2029) and FALSE.
BOOL AppFileWriteRunOnly(HFILE file, BOOL editWindows, BOOL makeExe, LPCSTR iconFile);

// Writes one segment of a run-only file at the file position; the stored (uncompressed) size,
// 0 on failure.
DWORD AppFileWriteHeap(HFILE file, WORD entry, WORD* method, BOOL editWindows);

// Copies an attribute list without its TEXT and VIRTFUNMERGED entries; returns the bytes left
// out. A list damaged part way is copied unchanged from there on.
WORD AppFileStripText(BYTE* destination, const BYTE* list, WORD length);
// Sets every LIST entry of the list to the number.
void AppFileSetFormatNumber(BYTE* list, WORD length, int number);
// Takes the item at unit index out of its parent's child chain in heap and clears its record;
// the heap's root is never unlinked (FALSE).
BOOL AppFileUnlinkItem(BYTE* heap, WORD index, BYTE* item);

// Writes the stub at the start of the file, zero-padded to a multiple of 512 and to at least
// the first byte the stub searches; TRUE on success. With an icon file (of at most 16 images)
// its images replace the stub's icon in the stub's resource bundle, which follows the stub's
// program; FALSE when the file is no sound icon file or the stub would grow so far that the
// application could not be found behind it.
BOOL AppFileWriteStub(HFILE file, LPCSTR iconFile);
// Appends zero bytes at p + length until (length AND mask) is 0; returns the new length.
DWORD AppFilePadZero(BYTE* p, DWORD length, DWORD mask);

