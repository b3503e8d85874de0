// Conversion of application files of older versions through an external converter program
// ("FXCVT%03u.EXE", started without a shell with "@" and a list file), the temporary files in
// the converted file's directory ("~FX%05u.TMP") and the pending replacements that take the old
// files' names once the whole load succeeded. Owns the AutoConvert setting, the conversion scope
// and its confirmation, and the list of pending replacements. Called by the binary reader
// (appfile.cpp), the text reader and the command line (-a, -t).
#pragma once

#include <string>

#include "appfile/appfile.h"

// A pending replacement: the converted contents wait in temp1 (the converter's list file is
// temp2) until they take the old file's name.
struct AppFileReplacement {
  AppFileReplacement* next;
  std::string oldPath;   // full path of the file to be replaced
  std::string temp1;     // the new contents
  std::string temp2;     // the converter's list file
};

// The AutoConvert setting and the conversion scope.
void AutoConvertLoadSetting();
void AutoConvertSet(BOOL on);
BOOL AutoConvertActive();
void DocConvertScope(BOOL enter);
BOOL AutoConvertConfirm(HWND owner, LPCSTR path);

// The reader of the converter's output (a text outline) into a new current outline; the
// program sets it to the text outline reader at start-up. 0 on failure (reported).
typedef HOUTLINE (*AppFileConvertedReader)(HWND owner, HFILE file);
void AppFileSetConvertedReader(AppFileConvertedReader reader);
// Where an include library's file is: the include search path is the editor's, which installs
// its search at start-up. Without one a library's name is opened as given.
typedef BOOL (*AppFileIncludeSearch)(LPSTR out, int size, LPCSTR name);
void AppFileSetIncludeSearch(AppFileIncludeSearch search);

int AppFileCheckVersion(HWND owner, AppFileRef* ref, const BYTE* header, BOOL report);
int AppFileConvert(BOOL* failed, const BYTE* header, LPCSTR path);
BOOL AppFileConvertIncludes(BOOL* failed);
int AppFileConvertAndReload(HWND owner, HOUTLINE newOutline, AppFileRef* ref);
int AppFileWriteReplacement(LPCSTR path, BOOL* failed);

// Temporary files and replacements.
AppFileReplacement* AppFileCheckWritable(LPCSTR path);
BOOL AppFileTempName(LPCSTR path, char* out);   // out holds 144 bytes
BOOL AppFileDelete(LPCSTR path);
// Gives from the name to: a rename over it, so that to is replaced whole or not at all.
BOOL AppFileRenameOver(LPCSTR from, LPCSTR to);
BOOL AppFileFinishReplacements();
void AppFileDropReplacements();
void AppFileCancelReplacement(AppFileReplacement* record);
void AppFileReplacementAppend(AppFileReplacement* record);
void AppFileReplacementUnlink(AppFileReplacement* record);
AppFileReplacement* AppFileFirstReplacement();
// Brings every segment of the current outline into memory and closes its file, so that the
// file can be rewritten.
BOOL AppFileLoadAllSegments();
