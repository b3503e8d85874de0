// Item attributes: the tagged attribute list that is an item's value (inline when 3 bytes or
// less, else a block of the item's heap), the 31 tags, reading, writing and removing entries,
// COORD values with their companion pixel INT, the text form of values in both directions, and
// the helpers built on them: choices, colours, font styles, window rectangles, window handles and
// instance counts, RESOURCEIDs and default classes. The list is stored in application files.
// Called by the tree, the class stores and inheritance, the file layer, the compiler, the run
// time, the window engine and the editor.
#pragma once

#include "outline/heap.h"

// AttrTag.
enum : BYTE {
  ATAG_NULL = 0, ATAG_TEXT = 1, ATAG_INT = 2, ATAG_LONG = 3, ATAG_HBITMAP = 4, ATAG_LIST = 5,
  ATAG_HWND = 6, ATAG_STRUCT = 7, ATAG_COORD = 8, ATAG_CODE = 9, ATAG_VAROFFSET = 10,
  ATAG_DLGITEM = 11, ATAG_METAFILEPICT = 12, ATAG_HANDLE = 13, ATAG_ICON = 14,
  ATAG_ARRAYBOUNDS = 15, ATAG_INCLUDEHITEM = 16, ATAG_PICTURE = 17, ATAG_CLASS_MSGS = 18,
  ATAG_HITEM = 19, ATAG_WINATTR_TAG = 20, ATAG_RESOURCEID = 21, ATAG_LUMORAQUERYDEF = 22,
  ATAG_LUMORACOLUMNINFO = 23, ATAG_WINSTYLE = 24, ATAG_FDXB = 25, ATAG_RESOURCE = 26,
  ATAG_VIEWSIZE = 27, ATAG_VIEWINFO = 28, ATAG_VIRTFUN = 29, ATAG_VIRTFUNMERGED = 30,
  ATAG_COUNT = 31,
};
enum : BYTE { ATAG_VARIABLE = 0 };          // fixed size of a variable tag
enum : WORD {
  ATTR_OWN = 0x0F00,                        // attribute-type selector of the item's own value
  ATTR_CLASS_DEFAULT = 399,                 // LIST value: take it from the class
  IDS_NOMEM_ITEMDATA = 2112,                // "Not enough memory to set outline item data."
};

struct AttrTagInfo {
  const char* name;
  BYTE textFlag;    // 1: the text outline writes the entry as a hexadecimal ".data" block
  BYTE size;        // fixed size, 0 for a variable tag
};
extern const AttrTagInfo kAttrTagInfo[ATAG_COUNT];
BOOL AttrIsVariableTag(BYTE tag);
BYTE AttrTagSize(BYTE tag);

// An entry of a list held in memory: offset and length of its data; FALSE when absent or when
// the list runs past its end before it.
BOOL AttrListFindEntry(const BYTE* list, WORD len, BYTE tag, WORD* dataOff, WORD* dataLen);

// The length of an item record's list, cut to its block for a damaged record.
WORD AttrItemListLength(BYTE* heap, const BYTE* rec);

// Entries of the item's own list (current outline).
const BYTE* AttrFind(HITEM item, BYTE tag, WORD* len);
BOOL AttrHasTag(HITEM item, BYTE tag);
BOOL AttrGet(HITEM item, BYTE tag, void* buffer, WORD size);
BOOL AttrSet(HITEM item, BYTE tag, const void* data, WORD len);
BOOL AttrSetEx(HITEM item, WORD type, BYTE tag, const void* data, WORD len);
const BYTE* AttrFindForType(HITEM item, WORD type, BYTE tag, WORD* len);
BOOL AttrRemoveTagInDoc(HOUTLINE outline, HITEM item, BYTE tag);
BOOL AttrGetInherited(HITEM item, WORD type, BYTE tag, void* buffer);
BOOL AttrGetViaClass(HITEM item, WORD type, BYTE tag, void* buffer, WORD len);
int AttrGetInt(HITEM item);
LONG AttrGetLong(HITEM item);
WORD AttrGetVarOffset(HITEM item);
WORD AttrGetDlgItem(HITEM item);
WORD AttrGetChoice(HITEM item, WORD type, int* intValue);
WORD AttrGetChildText(HITEM item, WORD type, char* buffer, int size);
WORD AttrGetChoiceOrDefault(HITEM item, WORD attrType);
BYTE AttrValueTag(WORD attrType);

// The design font's character size, with which COORD values get their pixel companions.
void AttrSetDesignCharSize(SIZE size);
SIZE AttrDesignCharSize();
// The pixel companion of a COORD: units at the design font's size, vertical or horizontal.
int AttrCoordPixels(LONG units, BOOL vertical);

// Text of values. typeSel: high word the type (0x0F00 own), low word non-zero for display
// placeholders. The pointer stays valid until the next call.
const char* AttrGetValueTextPtr(WORD heap, WORD index, DWORD typeSel, WORD* len, int* rows);
const char* AttrGetItemValueText(HITEM item, WORD type, BOOL display, WORD* len);
WORD AttrCopyValueText(HITEM item, WORD type, char* buffer, int max);
WORD AttrGetTextLength(HITEM item, WORD type);
const char* AttrGetDisplayText(HITEM item, DWORD typeSel, WORD* len, int* rows);
WORD AttrCopyValueTextChecked(HITEM item, WORD type, char* buffer, int max, WORD* len);  // 0 when cut
HLOCAL AttrLocalValueText(HITEM item, WORD type);     // new local blocks, 0 when memory runs out
HLOCAL AttrLocalDisplayText(HITEM item, WORD type);
HLOCAL AttrLocalLabelValueText(HITEM item);           // label, a blank and the value
// The label of an outline line: the class name and ':' for a class-related item, else the type
// name (valid until the next call).
const char* OutlGetItemLabel(HITEM item, WORD* len, int* depth, BOOL* selected);
WORD OutlCopyItemLabel(HITEM item, char* buffer, int size);
BOOL AttrSetValueText(HITEM item, WORD type, const char* text, int rows, BOOL updateRows);
BOOL AttrSetValueTextRaw(HITEM item, WORD type, const char* text, int rows, BOOL updateRows);
BOOL AttrSetValueTextCustom(HITEM item, WORD type, const char* text, int rows, BOOL updateRows);
// "Checked when:" held a Yes/No choice in earlier files and holds a condition now. The old
// choice keeps its meaning: Yes reads as the condition "TRUE", No as none. The text form (the
// choice's name, case-blind) gives the condition, or nullptr for any other text; the item form
// turns an item's stored choice into its condition text (FALSE only when storing fails).
const char* AttrCheckedWhenFromChoiceText(const char* text);
BOOL AttrUpgradeCheckedWhen(HITEM item);
// Number: pictures under Formats are shown (display texts) and entered (AttrSetValueText and
// its custom form; not the raw form) in the current country's notation and stored in the
// internal one. The numbers layer's two conversions are installed here (out holds size bytes;
// FALSE keeps the text as it is); without them the text is shown and stored unchanged.
struct AttrPictureNotation {
  BOOL (*toCountry)(const char* picture, char* out, int size);
  BOOL (*fromCountry)(const char* picture, char* out, int size);
};
void AttrSetPictureNotation(const AttrPictureNotation* notation);
// INT "%d", COORD inches, WINSTYLE hexadecimal; other tags are accepted without a value (len 0).
BOOL AttrParseTypedText(BYTE tag, const char* text, BYTE* out, WORD* len);
// The entry index of a choice text, -1 when it is neither a choice nor a typed value; a typed
// value comes back in tag, len and data (8 bytes or more).
int ItypLookupChoice(int list, const char* text, BYTE* tag, WORD* len, BYTE* data, BOOL* typed);

// Choices and styles.
DWORD AttrColorToRgb(WORD value);
WORD AttrFontStyleBits(WORD value);

// Geometry and windows.
struct AttrWindowRect {
  int left, top, width, height;
  WORD posDefault;    // LIST of the left | LIST of the top (1: "Default")
  WORD sizeDefault;   // LIST of the width | LIST of the height
};
BOOL AttrGetWindowRect(HITEM item, AttrWindowRect* rect, SIZE charSize);
HWND OutlGetItemHwnd(HITEM item);
BOOL OutlSetItemHwnd(HITEM item, HWND hwnd);
WORD OutlGetInstanceCount(HITEM item);
void OutlSetInstanceCount(HITEM item, WORD count);
WORD AttrFormatSlot(WORD type);

// Item flags.
BOOL OutlIsCompiled(HITEM item);
void OutlSetCompiled(HITEM item, BOOL on);
void OutlSetBreakpoint(HITEM item, BOOL on);
BOOL OutlIsIncludedItem(HITEM item);
void OutlSetIncluded(HITEM item, BOOL on);
void OutlSetDebugMark(HITEM item, BOOL on);
BOOL OutlIsBreakpoint(HITEM item);
// The two flags application code owns (flag 1 bit 0x08, flag 2 bit 0x10 of the second flag
// byte) as 1, 2 or 3; setting or clearing those named in flags.
int OutlGetUserFlags(HITEM item);
void OutlSetUserFlags(HITEM item, int flags, BOOL on);
BOOL OutlHasDebugMark(HITEM item);
BOOL OutlInSettingsGroup(HITEM item);
BOOL OutlHasStatementFrom(HITEM item);

// Resource references (tag 26): the own list for the item's own type, else the class store.
// Each takes an outline number (0 = the current outline).
WORD AttrGetResourceInDoc(HOUTLINE outline, HITEM item, WORD type);
// Points the attribute at an entry (0 clears) and releases the entry it held before.
BOOL AttrSetResourceHandleInDoc(HOUTLINE outline, HITEM item, WORD type, WORD handle);
// A new (or found) entry for the file name, or an unnamed one for the data; its handle, 0 on failure.
WORD AttrSetResourceInDoc(HOUTLINE outline, HITEM item, WORD type, const char* fileName, WORD resType,
                          const BYTE* data, DWORD size);
BOOL AttrClearResourceInDoc(HOUTLINE outline, HITEM item, WORD type);
WORD AttrCopyResourceRef(HOUTLINE dst, HOUTLINE src, WORD handle);
// Before an item is deleted: frees its class store's blocks and resources and releases its own
// RESOURCE entry.
void AttrReleaseRefs(HITEM item);
// After an item was copied into outline dst from src: window handles cleared, resource handles
// replaced by copies in dst's table, class store blocks copied.
BOOL AttrFixRefsInDoc(HOUTLINE dst, HOUTLINE src, HITEM copy, HITEM original);
// Gives copy (in outline dst) the whole attribute list of original (in outline src), after
// releasing the references copy held, then fixes the references as AttrFixRefsInDoc does.
BOOL AttrCopyDataToDoc(HOUTLINE dst, HOUTLINE src, HITEM copy, HITEM original);

// RESOURCEID.
WORD AttrGetResourceId(WORD heap, WORD index);
BOOL AttrSetResourceId(WORD id, HITEM item);

// Visible at Design time? of a top-level or MDI window item (form, table, dialog, Lumora table,
// MDI window): a LIST entry (tag 5, 2 bytes, 0 No or 1 Yes) of the item's own attribute list,
// whose own value is its name. Absent until the window is first shown or hidden that way.
BOOL AttrIsDesignVisibleHolder(HITEM item);
BOOL AttrGetDesignVisible(HITEM item, WORD* value);   // FALSE when the item has none
BOOL AttrSetDesignVisible(HITEM item, WORD value);    // FALSE for another kind of item

// Default classes (Global Declarations > Default Classes).
BOOL OutlGetDefaultClassName(WORD windowType, char* buffer, int size, BOOL* none);
BOOL OutlSetDefaultClass(WORD windowType, const char* name);
HITEM OutlGetDefaultClassItemInDoc(HOUTLINE outline, WORD windowType);
BOOL OutlApplyDefaultClassInDoc(HOUTLINE outline, HITEM item);
BOOL OutlSetItemClass(HITEM item, const char* className);
// The class definition of that name under Class Definitions, 0 when none.
HITEM AttrFindClassByName(const char* name);
