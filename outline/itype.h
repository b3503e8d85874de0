// The item-type table: the 427 ItypRecords of custom resource 260 (name, choice list, default,
// statistics class, fixed and addable children, three flag bytes, attribute types, value tags),
// the own-value tag of every type, the predicates and fixed window-kind sets built on them, name
// matching and ordering for the text reader, and the 72 choice lists with their run-time parts
// (class-default entry, user-defined entries). Loaded once into a shareable global block and
// read-only afterwards except for the statistics weights.
// Called by the item tree, the attributes and class stores, the text reader and writer, the
// statistics, the compiler, the run time and the window engine.
#pragma once

#include <string>
#include <vector>

#include "outline/heap.h"
#include "itype_tables.h"

// ItypRecord: byte offsets in an 18-byte record; the record of type t starts at t * 18.
enum : WORD {
  irNameLength = 0, irName = 1, irChoiceList = 3, irDefault = 4, irStatClass = 5, irFixed = 6,
  irAddable = 8, irFlags10 = 10, irFlags11 = 11, irFlags12 = 12, irAttrTypes = 14,
  irValueTags = 16, irBytes = 18,
  ITYP_LIST_REGION = 7696,     // first byte of the lists, names and tags
  ITYP_MAX_TYPE = 426,
  ITYP_OWN_VALUE = 0x0F00,     // attribute-type selector of the item's own value
  ITYP_CLASS_DEFAULT = 399,    // choice value: take the value from the item's class
};
enum : BYTE {                  // flag byte 10
  ITF_DESIGN_WINDOW = 0x01, ITF_OWN_HEAP = 0x02, ITF_MULTILINE = 0x04, ITF_WINDOW_OBJECT = 0x08,
  ITF_VERTICAL = 0x10, ITF_ACTION_OWNER = 0x20, ITF_CLASS_DEF = 0x40, ITF_SCOPE_OWNER = 0x80,
};
enum : BYTE {                  // flag byte 11
  ITF_CLASS_CAPABLE = 0x01, ITF_LINE_GOES_ON = 0x02, ITF_MESSAGE_ACTIONS = 0x04,
  ITF_NUMBERED = 0x08, ITF_WINDOW_SETTING = 0x10, ITF_CLASS_INSTANCE = 0x20,
  ITF_ATTRIBUTE_TYPE = 0x40, ITF_TEMPLATE = 0x80,
};
enum : BYTE {                  // flag byte 12
  ITF_WEIGHT_MASK = 0x03, ITF_DECLARATIONS = 0x04, ITF_CONTAINER = 0x08, ITF_ACTION_LIST = 0x10,
};
enum : BYTE {                  // AttrTag values the table uses
  ITAG_NONE = 0, ITAG_TEXT = 1, ITAG_INT = 2, ITAG_LONG = 3, ITAG_LIST = 5, ITAG_COORD = 8,
  ITAG_WINSTYLE = 24, ITAG_RESOURCE = 26,
};

// Loading. ItypLoad takes resource 260 of the program (FindResource/LoadResource), or the copy
// built into the program when no bundle carries it, checks every offset and list in it and
// copies it into one shareable global block. ItypLoadImage does the same for a given image.
// Every accessor loads on first use. ItypAttach takes the block of the first instance.
BOOL ItypLoad();
BOOL ItypLoadImage(const BYTE* image, DWORD size);
BOOL ItypAttach(HGLOBAL table);
HGLOBAL ItypTableHandle();
const BYTE* ItypRecordPtr(WORD type);            // 0 outside 1-426

// Record access.
const char* ItypTypeName(WORD type);             // "" for nameless types and outside the range
UINT ItypTypeNameLength(WORD type);
UINT ItypNameLength(HITEM item);
BYTE ItypValueKind(WORD type);                   // choice-list number
BYTE ItypDefaultValue(WORD type);
BYTE ItypStatClass(WORD type);
BYTE ItypStatWeight(WORD type);
void ItypSetStatWeight(WORD type, BYTE weight);  // the one writable field (statistics)
BYTE ItypOwnValueTag(WORD type);                 // AttrTag of the item's own value, 0 none
BYTE ItypFlags(WORD type, int byteNo);           // flag byte 10, 11 or 12

// A 3-byte {type, condition} list entry.
struct ItypChild {
  WORD type;
  BYTE condition;
};
std::vector<ItypChild> ItypFixedChildren(WORD type);
std::vector<ItypChild> ItypAddableChildren(WORD type);
std::vector<WORD> ItypAttrTypes(WORD type);
std::vector<BYTE> ItypValueTags(WORD type);

// Child rules.
BOOL ItypListHasType(WORD parentType, WORD childType, int which);   // 0 fixed, 1 addable
BOOL ItypAllowsChild(WORD parentType, WORD childType);
BOOL ItypIsFixedChild(WORD parentType, WORD childType);
BOOL ItypAllowsChildEx(WORD parentType, WORD childType, BOOL allowAttrs);
BOOL ItypCanContain(WORD type, WORD childType);
BOOL ItypAcceptsObjects(WORD type);

// The attribute types a type's class attribute store holds: its attribute-type list and,
// recursively, each entry's own attribute types and fixed children, in layout order.
struct ItypLayoutSize {
  UINT slots;      // one per attribute type
  UINT bytes;      // layout-type word and slots, before the bit sets
  UINT varSlots;   // variable tags (a block reference each)
  UINT resSlots;   // RESOURCE tags
};
BOOL ItypMeasureLayout(WORD type, ItypLayoutSize* size);   // FALSE without attribute types
// The attribute types of the layout in layout order; FALSE when the table nests deeper than 16
// or names a type without a record (out then holds what was found).
BOOL ItypLayoutTypes(WORD type, std::vector<WORD>* out);
BOOL ItypHasAttrType(WORD type, WORD attrType);
BOOL ItypIsLayoutAttrType(WORD type, WORD attrType);

// Predicates on the flag bytes (0 outside 1-426).
BOOL ItypIsDeclarationSection(WORD type);
BOOL ItypIsAttributeType(WORD type);
BOOL ItypIsLabelType(WORD type);
BOOL ItypIsClassInstance(WORD type);
BOOL ItypIsDesignWindow(WORD type);
BOOL ItypIsWindowOrInstance(WORD type);
BOOL ItypIsWindowObject(WORD type);
BOOL ItypIsClassDef(WORD type);
BOOL ItypIsClassCapable(WORD type);
BOOL ItypIsOwnHeapType(WORD type);
BOOL ItypIsMultiLine(WORD type);
BOOL ItypIsActionOwner(WORD type);
BOOL ItypIsScopeOwner(WORD type);
BOOL ItypIsNumbered(WORD type);
BOOL ItypLineGoesOn(WORD type);
BOOL ItypIsMessageActions(WORD type);
BOOL ItypIsTemplate(WORD type);

// The window kinds that the engine and the designer tell apart.
BOOL ItypIsToolBar(WORD type);
BOOL ItypHasToolBarOrClass(WORD type);
BOOL ItypIsDefaultClassEntry(WORD type);
BOOL ItypIsDataFieldKind(WORD type);
BOOL ItypIsFormOrTableKind(WORD type);
BOOL ItypIsPopupMenuKind(WORD type);
BOOL ItypIsNamedMenuKind(WORD type);
BOOL ItypIsWindowsMenu(WORD type);
BOOL ItypIsFormKind(WORD type);
BOOL ItypIsWindowKind(WORD type);
BOOL ItypIsCountedWindowKind(WORD type);
BOOL ItypIsTableKind(WORD type);
BOOL ItypIsChildTableKind(WORD type);
BOOL ItypIsTopLevelKind(WORD type);
BOOL ItypIsAutoCreateKind(WORD type);
BOOL ItypCanAutoCreate(WORD type);
BOOL ItypHasChildWindows(WORD type);
BOOL ItypHasToolBar(WORD type);
BOOL ItypIsFormDialogToolBar(WORD type);
BOOL ItypIsWindowKindNoToolBar(WORD type);
BOOL ItypIsLumoraKind(WORD type);
WORD ItypWindowKind(WORD type);
WORD ItypChildListType(WORD type);

// Choice lists. An entry is {kind, name, value}: kinds as in ItypChoiceSeed (0 end, 1 link,
// 2 class-default placeholder, 3 named entry). Entry pointers stay valid until the list they
// belong to is replaced by ItypSetCustomList.
struct ItypChoice {
  BYTE kind;
  const char* name;
  WORD value;
};
enum : BYTE { ITC_END = 0, ITC_LINK = 1, ITC_PLACEHOLDER = 2, ITC_ENTRY = 3 };
const ItypChoice* ItypEnumList(int n);               // first entry, 0 when none
const ItypChoice* ItypEnumNext(const ItypChoice* entry);
const ItypChoice* ItypEnumEntry(int n, int k);
BYTE ItypEnumFreeTag(int n);
BOOL ItypEnumHasClassDefault(int n);
void ItypSetEnumClassDefault(int n, BOOL on);
BOOL ItypEnumIsExtensible(int n);
struct ItypCustomEntry {
  std::string name;
  WORD value;
};
// Installs user-defined entries: lists 35, 44, 48 go to 53 (font names), 36, 45, 49 to 54
// (font sizes), any other number to that list. FALSE for a number outside 0-71.
BOOL ItypSetCustomList(int n, const std::vector<ItypCustomEntry>& entries);
const std::vector<ItypCustomEntry>* ItypFindCustomList(int n);
BOOL ItypIsBuiltinChoice(int n, WORD value);
// The index of the entry named by text in list n, or -1. *typed is set when the caller is to
// parse the text as the list's typed value as well (a user entry that is not built in, or the
// value-0 entry of a list with a free-value tag).
int ItypLookupChoice(int n, const char* text, BOOL* typed);
BOOL ItypNamePrefixMatch(const char* name, const char* text);
// Restores every list as shipped (placeholders, no user entries).
void ItypResetChoiceLists();

// Names.
const char* ItypMatchName(BOOL exact, WORD type, const char* text);   // rest of text, or 0
int ItypCompareNames(WORD a, WORD b, BOOL exact = FALSE);
void ItypSetDoubleByte(BOOL on);   // the double-byte blank 0x8140 counts as a blank after "!"
