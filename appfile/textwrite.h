// Text outlines, writing: the Text form (".head" lines) and the Indented Text form (tab-indented
// lines) of the current outline into a file, and the tab-indented memory form (CF_TEXT) of a
// transfer outline. Owns the line formats, the hexadecimal ".data" blocks, the ".winattr" blocks,
// the program-wide text-form setting and the resource-table seam both text directions use.
// Called by the file commands (Save As), the clipboard code and the text reader's round trips.
#pragma once

#include <string>

#include "outline/heap.h"
#include "platform/win/kernel/kernel.h"

enum : WORD {
  APPTEXT_ID_CLASS_DEFAULT = 21442,   // "Class Default": the placeholder of an inherited choice
  APPTEXT_MAX_VALUE = 31742,          // longest value of one item, continuation lines included
};

// The program-wide text form: Indented Text when the outline was last read or saved as one.
void AppTextSetIndented(BOOL indented);
BOOL AppTextIsIndented();

// The resource table as the text forms need it (RESOURCE attributes hold its handles): the current
// outline's table unless another one is installed (tests); with none, RESOURCE values write no
// block and RESOURCE blocks read are skipped.
struct AppTextResourceOps {
  // Writing: type, long value and whether the entry names a file; FALSE for an unknown handle.
  BOOL (*getInfo)(WORD handle, WORD* type, LONG* value, BOOL* hasName);
  // A copy of the stored image (18-byte header and stored bytes), freed with freeCopy; 0 when
  // the entry holds no data.
  BYTE* (*getStored)(WORD handle, DWORD* length);
  void (*freeCopy)(BYTE* copy);
  // Reading: a new unnamed entry of a type (0 on failure), its long value, its stored image
  // taken unchanged, or raw data to store compressed; release drops the entry again.
  WORD (*add)(WORD type);
  BOOL (*setLong)(WORD handle, LONG value);
  BOOL (*setStored)(WORD handle, const BYTE* image, DWORD length);
  BOOL (*setData)(WORD handle, const BYTE* data, DWORD length);
  void (*release)(WORD handle);
};
// Installs a table (0: none); returns the previous one.
const AppTextResourceOps* AppTextSetResourceOps(const AppTextResourceOps* ops);
const AppTextResourceOps* AppTextGetResourceOps();

// The value of an item (type 0x0F00) or of its attribute type as it is saved: an inherited class
// value as its placeholder (empty for texts and coordinates, "Class Default" for choices).
std::string AttrGetSaveText(HITEM item, WORD type, int* rows);

// Writes the current outline into an open file in the current text form; items that come from
// include libraries are left out. FALSE at the first write error. The file is cut at the written
// length; the handle stays open (its owner closes it).
BOOL AppFileWriteText(HFILE file);
// The whole text of the current outline in a text form, as AppFileWriteText writes it.
std::string AppTextWriteString(BOOL indented);
// The memory form of an outline's items (tab-indented, zero-terminated) in a new moveable global
// block; 0 when it cannot be made. The current outline is restored afterwards.
HGLOBAL AppFileTextToMemory(HOUTLINE outline);
