// Parsing a typed line back into the outline: the keyword picks the item's type under its
// parent, the rest becomes the value; unknown keywords, types not allowed and values not allowed
// are asked about with the item in view.
#include <cstdarg>
#include <cstring>
#include <string>

#include "appfile/textread.h"
#include "compiler/clsname.h"
#include "editor/clipboard.h"
#include "editor/edit.h"
#include "editor/incfile.h"
#include "editor/include.h"
#include "editor/oed.h"
#include "editor/view.h"
#include "fed/changetype.h"
#include "fed/designops.h"
#include "outline/attr.h"
#include "outline/doc.h"
#include "outline/inherit.h"
#include "outline/itype.h"
#include "outline/notify.h"
#include "outline/select.h"
#include "outline/tree.h"
#include "platform/vantor/picture.h"
#include "platform/win/user/user.h"
#include "runtime/picnotation.h"
#include "shell/msgbox.h"

namespace {

// A box of the parse: OK/Cancel while an in-place edit exists, else OK.
UINT ParseStyle() { return (OedEditControl() ? MB_OKCANCEL : MB_OK) | MB_ICONEXCLAMATION; }
int Answer(int answer) { return answer == IDCANCEL ? OED_PARSE_KEEP : OED_PARSE_DROP; }

// Lines whose keyword may be a class name: class-related items, design windows, and comment and
// Insert lines where window objects may go.
BOOL TakesClassKeyword(HITEM item, WORD itemType) {
  if (OutlIsClassItem(item) || ItypIsDesignWindow(itemType)) return TRUE;
  return (itemType == ITYP_Remark || itemType == ITYP_Insert) &&
         ItypAcceptsObjects(OutlItemType(OutlGetParent(item)));
}

// What the class keyword of a line decides (set by the parse, applied after the type change).
struct ClassKeyword {
  BOOL storeName = FALSE;    // the parsed class name is stored
  int flag = -1;             // -1 unchanged, 0 cleared, 1 set (attributes marked inherited)
  char name[145] = {};
};

// The format pictures are checked by the number and date engines before they are stored: an
// invalid non-empty picture is refused with its message (2050, 2049).
UINT PictureError(WORD type, const char* value) {
  if (!*value) return 0;
  if (type == ITYP_NumberFormat) {
    char internal[512];
    if (!FmtPictureFromCurrent(value, internal, sizeof internal)) return 2050;
    return PicIsValidNumberPicture(internal) ? 0 : 2050;
  }
  if (type == ITYP_DateTimeFormat) return PicIsValidDatePicture(value) ? 0 : 2049;
  return 0;
}

// Deletes an edited line with its subtree; answers the row it stood in.
int DeleteLine(HITEM item) {
  int row = OutlGetVisibleRow(item);
  OedBeginRowUpdate();
  OutlDeleteTree(item, FALSE);
  OedEndRowUpdate(1);
  return row;
}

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
  ClassKeyword cls;
  if (lineEdit && (OutlIsChildAllowed(item) || itemType == ITYP_Insert)) {
    WORD matched = 0;
    const char* rest = nullptr;
    BOOL classLine = TakesClassKeyword(item, itemType);
    BOOL anyKind = itemType == ITYP_Remark || itemType == ITYP_Insert;
    if (classLine) {
      BOOL ownLabel = FALSE;
      rest = ClsParseClassPrefix(item, text, cls.name, sizeof cls.name, &matched, &ownLabel);
      if (rest && matched != type && !acceptNewType) return OED_PARSE_KEEP;
      if (rest && matched != ITYP_Remark) {
        cls.storeName = cls.name[0] != 0;
        BOOL wasClass = OutlIsClassItem(item);
        if (anyKind) {
          cls.flag = cls.name[0] ? 1 : 0;
          *classChanged = cls.name[0] != 0;
        } else if (wasClass && !cls.name[0]) {
          OutlSetClassFlag(item, FALSE);
        } else if (wasClass) {
          char stored[145];
          AttrGetChildText(item, ITYP_ClassName, stored, sizeof stored);
          *classChanged = strcmp(stored, cls.name) != 0;
        } else if (cls.name[0]) {
          OutlSetClassFlag(item, TRUE);
          AttrMarkAllInherited(item, FALSE);
          *classChanged = TRUE;
        }
      }
      if (!rest && !anyKind) matched = 0;
    }
    if (!classLine || (!rest && anyKind)) rest = ItypMatchLine(&matched, OutlGetParent(item), text);
    if (!rest || !matched) {
      if (!interactive) return OED_PARSE_KEEP;
      if (OedEditControl() && !OutlIsClassItem(item)) {
        int a = OedEditMessageBox(item, 0, 2014, MB_YESNOCANCEL | MB_ICONEXCLAMATION);
        if (a == IDCANCEL) return OED_PARSE_KEEP;
        if (a == IDNO) return OED_PARSE_DROP;
        // Yes: the line is kept as a comment with its whole text.
        matched = ITYP_Remark;
        rest = text;
        cls = ClassKeyword();
        *classChanged = FALSE;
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
    HOUTLINE doc = DocGetCurrent();
    HWND window = FedOwnDesignWindow(doc, item);
    HITEM changed = FedChangeItemType(item, newType);
    if (!changed) {
      if (!interactive) return OED_PARSE_KEEP;
      return Answer(OedEditMessageBox(item, 0, 2015, ParseStyle()));
    }
    // The window of the old kind goes (found while the item has that kind again); a column's
    // stays until its table is made again.
    if (window && itemType != ITYP_TableColumn) {
      WORD now = OutlItemType(changed);
      OutlSetItemType(changed, itemType);
      FedCloseDesignWindow(doc, changed);
      OutlSetItemType(changed, now);
    }
    if (changed != item) EdcForgetRemovedItem(item);   // a new item stands in the line's place
    item = changed;
    *pitem = item;
    *typeChanged = TRUE;
  }
  *ptype = newType;
  if (cls.flag >= 0 && (cls.flag != 0) != (OutlIsClassItem(item) != FALSE)) {
    OutlSetClassFlag(item, cls.flag);
    if (cls.flag) AttrMarkAllInherited(item, newType == ITYP_Insert);
  }
  if (cls.storeName) ClsSetItemClassName(item, cls.name);
  if (UINT error = PictureError(newType, value)) {
    if (interactive) OedEditMessageBox(item, 0, error, ParseStyle(), value);
    return OED_PARSE_DROP;
  }
  if (newType == ITYP_IncludeFile || newType == ITYP_SelectInclude) {
    char found[260];
    BOOL ok = IncCheckFileInclude(value, found, sizeof found);
    OedCloseEmptyViews();
    if (!ok) {
      if (interactive) OedEditMessageBox(item, 0, 3528, ParseStyle(), value);
      return OED_PARSE_DROP;
    }
  }
  if (newType == ITYP_DBInclude || newType == ITYP_DBConnectDB || newType == ITYP_DBConnectUser ||
      newType == ITYP_DBConnectPassword) {
    // The check's boxes take the focus from the edit; a commit that this starts is not run.
    static BOOL checking = FALSE;
    if (checking) return OED_PARSE_KEEP;
    checking = TRUE;
    IncSuppressCheck(TRUE);
    BOOL ok = newType == ITYP_DBInclude ? IncCheckDbInclude(value, item) : IncCheckDbConnect(value, item);
    IncSuppressCheck(FALSE);
    checking = FALSE;
    if (!ok) {
      if (interactive && newType == ITYP_DBInclude) OedEditMessageBox(item, 0, 3538, ParseStyle(), value);
      return OED_PARSE_DROP;
    }
  }
  if (ItypOwnValueTag(newType) || !lineEdit) {
    if (!AttrSetValueText(item, lineEdit ? (WORD)ATTR_OWN : newType, value, lines, TRUE)) {
      if (!interactive) return OED_PARSE_KEEP;
      return Answer(OedEditMessageBox(item, 0, 2016, ParseStyle()));
    }
  }
  return OED_PARSE_OK;
}

BOOL OedApplyItemEdit(HITEM item, WORD oldType, BOOL apply, BOOL typeChanged, BOOL classChanged) {
  HOUTLINE doc = DocGetCurrent();
  // A new class: the item and its window take the class's values.
  if (classChanged && !typeChanged) FedRefreshItemClassAttrs(doc, item);
  // The typed value reaches the item's live window.
  if (apply) FedApplyAttributeCur(item, ATTR_OWN);
  if (OutlItemType(item) == ITYP_Insert && AttrGetTextLength(item, ATTR_OWN) == 0) {
    OedInvalidateViewsFromRow(DeleteLine(item));
    return TRUE;
  }
  if (apply) OutlNoteItemChange(ATTR_OWN, item, OutlItemType(item), FALSE);
  // A new name of a root: its views' captions follow.
  if (apply) OedNotifyViewsOfItem(item, 2);
  // A library line brings its library in as it now reads.
  WORD type = OutlItemType(item);
  if (apply && (type == ITYP_IncludeFile || type == ITYP_SelectInclude || type == ITYP_DBInclude) &&
      AttrGetTextLength(item, ATTR_OWN))
    IncRefreshLibraryItem(item, TRUE, TRUE);
  if (!typeChanged) return TRUE;
  if (type == ITYP_TableColumn || oldType == ITYP_TableColumn) {
    // A column is drawn by its table, which is made again from its items.
    if (HITEM table = OutlFindTableAncestor(item)) FedRebuildTableWindow(doc, table);
  } else if (!FedItemInserted(doc, item)) {
    OedInvalidateViewsFromRow(DeleteLine(item));
    MsgBoxId(OedFrameWindow(), 2103, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  int row = OutlGetVisibleRow(item);
  if (row != 0x7FFF) OedInvalidateViewsFromRow(row);
  return TRUE;
}

BOOL OedSetItemText(HITEM item, WORD type, const char* text, int lines) {
  std::string buf = text ? text : "";
  HITEM it = item;
  WORD t = type;
  WORD oldType = OutlItemType(item);
  BOOL typeChanged = FALSE, classChanged = FALSE;
  if (OedParseItemText(&it, &t, buf.data(), lines, &typeChanged, &classChanged, FALSE, FALSE) !=
      OED_PARSE_OK)
    return FALSE;
  return OedApplyItemEdit(it, oldType, TRUE, typeChanged, classChanged);
}

void OedNoteAttributeEdit(HITEM item, WORD attrType) {
  FedApplyAttributeCur(item, attrType);
  OutlNoteItemChange(attrType, item, OutlItemType(item), FALSE);
}
