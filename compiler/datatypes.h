// The data classes of item types: which class of value (Number, String, handle, Date/Time,
// template, object) an item of a type holds, how large its slot is, and the receive, Boolean
// and long-string properties. Called by the symbol table, the system symbols and the binder.
#pragma once

#include "outline/heap.h"
#include "platform/win/wintypes.h"

// Data classes (RunDataClass).
enum : BYTE {
  RDC_NONE = 0, RDC_NUMBER = 1, RDC_STRING = 2, RDC_HANDLE = 3, RDC_DATETIME = 4,
  RDC_TEMPLATE = 5, RDC_OBJECT = 7,
};

// The class of an item type; longString (may be null) is set for the long-string types.
BYTE CmpTypeDataClass(WORD type, BOOL* longString);
// The class of an item: its type's, or for data fields, columns, spin fields, multiline fields
// and combo boxes the class that their Data Type or String Type gives; a class definition as the
// kind it defines.
BYTE CmpItemDataClass(HITEM item, BOOL* longString);
BOOL CmpIsReceiveType(WORD type);
// TRUE when the item has array bounds (ARRAYBOUNDS).
BOOL CmpItemIsArray(HITEM item);
BOOL CmpIsBooleanType(WORD type);
int CmpTypeValueSize(WORD type);
// The VAROFFSET attribute of an item: the offset of its slot, 0 when it has none.
WORD CmpItemVarOffset(HITEM item);
