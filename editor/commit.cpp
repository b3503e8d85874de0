// Parsing a typed line back into the outline: the keyword picks the item's type under its
// parent, the rest becomes the value; unknown keywords, types not allowed and values not allowed
// are asked about with the item in view.
#include <cstdarg>
#include <cstring>
#include <string>

#include "appfile/textread.h"
#include "editor/edit.h"
#include "editor/oed.h"
#include "editor/view.h"
#include "fed/changetype.h"
#include "outline/attr.h"
#include "outline/itype.h"
#include "outline/notify.h"
#include "outline/select.h"
#include "outline/tree.h"
#include "platform/win/user/user.h"
#include "shell/msgbox.h"

namespace {

// A box of the parse: OK/Cancel while an in-place edit exists, else OK.
UINT ParseStyle() { return (OedEditControl() ? MB_OKCANCEL : MB_OK) | MB_ICONEXCLAMATION; }
int Answer(int answer) { return answer == IDCANCEL ? OED_PARSE_KEEP : OED_PARSE_DROP; }

}  // namespace

int OedEditMessageBox(HITEM item, WORD, UINT stringId, UINT style, ...) {
  if (HWND view = OedEditView()) {
    OedActivateView(view);
  } else if (item) {
    OedInvalidateViewsFromRow(OutlGetVisibleRow(item));
    OedUpdateAllViews();
    OedActivateMainView(TRUE, TRUE);
    OedSelectAndShow(item, TRUE, 0, FALSE);
  }
  va_list args;
  va_start(args, style);
  int r = MsgBoxIdV(OedFrameWindow(), stringId, style, args);
  va_end(args);
  return r;
}

int OedParseItemText(HITEM* pitem, WORD* ptype, char* text, int lines, BOOL* typeChanged,
                     BOOL* classChanged, BOOL acceptNewType, BOOL interactive) {
  HITEM item = *pitem;
  WORD type = *ptype;
  *typeChanged = FALSE;
  *classChanged = FALSE;
  WORD itemType = OutlItemType(item);
  const char* value = text;
  WORD newType = type;
  BOOL lineEdit = type == itemType || type == ATTR_OWN;
  if (type == ATTR_OWN) type = newType = itemType;
  if (lineEdit && (OutlIsChildAllowed(item) || itemType == ITYP_Insert)) {
    WORD matched = 0;
    const char* rest = ItypMatchLine(&matched, OutlGetParent(item), text);
    if (!rest || !matched) {
      if (!interactive) return OED_PARSE_KEEP;
      if (OedEditControl()) {
        int a = OedEditMessageBox(item, 0, 2014, MB_YESNOCANCEL | MB_ICONEXCLAMATION);
        if (a == IDCANCEL) return OED_PARSE_KEEP;
        if (a == IDNO) return OED_PARSE_DROP;
        // Yes: the line is kept as a comment with its whole text.
        matched = ITYP_Remark;
        rest = text;
      } else {
        OedEditMessageBox(item, 0, 2016, MB_OK | MB_ICONEXCLAMATION);
        return OED_PARSE_DROP;
      }
    }
    while (*rest == ' ') rest++;
    newType = matched;
    value = rest;
  }
  if (newType != type && !acceptNewType) return OED_PARSE_KEEP;
  if (newType != itemType && lineEdit) {
    if (itemType == ITYP_Remark && newType != ITYP_TextItem && OutlIsUnderRemark(item)) {
      if (!interactive) return OED_PARSE_KEEP;
      return Answer(OedEditMessageBox(item, 0, 2720, ParseStyle()));
    }
    HITEM changed = FedChangeItemType(item, newType);
    if (!changed) {
      if (!interactive) return OED_PARSE_KEEP;
      return Answer(OedEditMessageBox(item, 0, 2015, ParseStyle()));
    }
    item = changed;
    *pitem = item;
    *typeChanged = TRUE;
  }
  *ptype = newType;
  if (ItypOwnValueTag(newType) || !lineEdit) {
    if (!AttrSetValueText(item, lineEdit ? (WORD)ATTR_OWN : newType, value, lines, TRUE)) {
      if (!interactive) return OED_PARSE_KEEP;
      return Answer(OedEditMessageBox(item, 0, 2016, ParseStyle()));
    }
  }
  return OED_PARSE_OK;
}

BOOL OedApplyItemEdit(HITEM item, WORD oldType, BOOL apply, BOOL typeChanged, BOOL) {
  if (OutlItemType(item) == ITYP_Insert && AttrGetTextLength(item, ATTR_OWN) == 0) {
    int row = OutlGetVisibleRow(item);
    OedBeginRowUpdate();
    OutlDeleteTree(item, FALSE);
    OedEndRowUpdate(1);
    OedInvalidateViewsFromRow(row);
    return TRUE;
  }
  if (apply) OutlNoteItemChange(ATTR_OWN, item, OutlItemType(item), FALSE);
  // A new name of a root: its views' captions follow.
  if (apply) OedNotifyViewsOfItem(item, 2);
  if (!typeChanged) return TRUE;
  (void)oldType;
  int row = OutlGetVisibleRow(item);
  if (row != 0x7FFF) OedInvalidateViewsFromRow(row);
  return TRUE;
}

BOOL OedSetItemText(HITEM item, WORD type, const char* text, int lines) {
  std::string buf = text ? text : "";
  HITEM it = item;
  WORD t = type;
  BOOL typeChanged = FALSE, classChanged = FALSE;
  if (OedParseItemText(&it, &t, buf.data(), lines, &typeChanged, &classChanged, FALSE, FALSE) !=
      OED_PARSE_OK)
    return FALSE;
  return OedApplyItemEdit(it, OutlItemType(it), TRUE, typeChanged, classChanged);
}

void OedNoteAttributeEdit(HITEM item, WORD attrType) {
  OutlNoteItemChange(attrType, item, OutlItemType(item), FALSE);
}
