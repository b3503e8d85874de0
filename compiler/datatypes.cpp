// Data classes of item types, from the type alone or, for the fields whose value type the
// developer chooses, from their Data Type (57) or String Type (205) choice.
#include "compiler/datatypes.h"

#include "outline/attr.h"
#include "outline/inherit.h"
#include "outline/itype.h"

namespace {

struct TypeClass {
  WORD type;
  BYTE dataClass;
};
constexpr TypeClass kTypeClasses[] = {
    {6, RDC_NUMBER},   {7, RDC_NUMBER},   {8, RDC_NUMBER},   {10, RDC_NUMBER},  {11, RDC_NUMBER},
    {20, RDC_NUMBER},  {37, RDC_NUMBER},  {78, RDC_NUMBER},  {85, RDC_NUMBER},  {88, RDC_NUMBER},
    {92, RDC_NUMBER},  {172, RDC_NUMBER}, {191, RDC_NUMBER}, {195, RDC_NUMBER},
    {83, RDC_STRING},  {94, RDC_STRING},  {97, RDC_STRING},  {154, RDC_STRING}, {194, RDC_STRING},
    {197, RDC_STRING}, {206, RDC_STRING},
    {18, RDC_HANDLE},  {22, RDC_HANDLE},  {80, RDC_HANDLE},  {90, RDC_HANDLE},  {93, RDC_HANDLE},
    {95, RDC_HANDLE},  {96, RDC_HANDLE},  {99, RDC_HANDLE},  {103, RDC_HANDLE}, {193, RDC_HANDLE},
    {196, RDC_HANDLE}, {198, RDC_HANDLE}, {204, RDC_HANDLE}, {234, RDC_HANDLE},
    {58, RDC_DATETIME}, {79, RDC_DATETIME}, {89, RDC_DATETIME}, {192, RDC_DATETIME},
    {98, RDC_TEMPLATE}, {261, RDC_OBJECT},
};

// The same by type, for a look-up without a search.
struct ClassByType {
  static constexpr WORD kTypes = 262;
  BYTE cls[kTypes] = {};
  constexpr ClassByType() {
    for (const TypeClass& t : kTypeClasses) cls[t.type] = t.dataClass;
  }
};
constexpr ClassByType kClassByType;
static_assert(RDC_NONE == 0);

// The values of the Data Type and String Type choices.
enum : WORD { kChoiceDateTime = 1, kChoiceNumber = 2, kChoiceString = 4, kChoiceLongString = 6 };

}  // namespace

BYTE CmpTypeDataClass(WORD type, BOOL* longString) {
  if (longString) *longString = (type == 83 || type == 154 || type == 194);
  return type < ClassByType::kTypes ? kClassByType.cls[type] : (BYTE)RDC_NONE;
}

BYTE CmpItemDataClass(HITEM item, BOOL* longString) {
  WORD type = OutlItemType(item);
  // A class definition holds what the kind of window it defines holds.
  if (WORD kind = ClsClassTypeToObjectType(type)) type = kind;
  WORD choiceType = 0;
  if (type == ITYP_Field || type == ITYP_TableColumn || type == ITYP_SpinField) choiceType = 57;
  if (type == ITYP_MultilineText || type == ITYP_ComboBox) choiceType = 205;
  if (type == ITYP_ListBox) {
    if (longString) *longString = FALSE;
    return RDC_STRING;
  }
  if (!choiceType) return CmpTypeDataClass(type, longString);
  WORD choice = AttrGetChoiceOrDefault(item, choiceType);
  // "Class Default" that no base class filled in is the type's own default.
  if (choice == ITYP_CLASS_DEFAULT) choice = ItypDefaultValue(choiceType);
  if (longString) *longString = choice == kChoiceLongString;
  switch (choice) {
    case kChoiceDateTime: return RDC_DATETIME;
    case kChoiceNumber: return RDC_NUMBER;
    case kChoiceString:
    case kChoiceLongString: return RDC_STRING;
  }
  return RDC_NONE;
}

BOOL CmpIsReceiveType(WORD type) {
  return (type >= 88 && type <= 90) || (type >= 92 && type <= 95) || (type >= 191 && type <= 198);
}

BOOL CmpIsBooleanType(WORD type) {
  return type == 7 || type == 8 || type == 37 || type == 191 || type == 253 || type == 254;
}

int CmpTypeValueSize(WORD type) {
  switch (type) {
    case 37: case 58: case 172: case 191: case 192: case 195:
      return 13;
    case 98: case 154: case 194: case 197: case 206:
      return 4;
  }
  return CmpTypeDataClass(type, nullptr) == RDC_HANDLE ? 2 : 0;
}

WORD CmpItemVarOffset(HITEM item) {
  BYTE b[2] = {};
  AttrGet(item, ATAG_VAROFFSET, b, 2);
  return GetWord(b, 0);
}

BOOL CmpItemIsArray(HITEM item) { return AttrHasTag(item, ATAG_ARRAYBOUNDS); }
