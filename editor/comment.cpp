// Comment and Uncomment of the selected lines: the line's text gets the comment keyword in front
// (or loses it) and is parsed back as a typed line would be.
#include <cctype>
#include <cstring>
#include <string>

#include "editor/edit.h"
#include "editor/oed.h"
#include "editor/view.h"
#include "outline/attr.h"
#include "outline/itype.h"
#include "outline/select.h"
#include "outline/tree.h"
#include "platform/win/user/user.h"

namespace {

std::string LineText(HITEM item) {
  WORD len = 0;
  const char* l = OutlGetItemLabel(item, &len, nullptr, nullptr);
  std::string text(l ? l : "", l ? len : 0);
  const char* v = AttrGetItemValueText(item, ATTR_OWN, FALSE, &len);
  if (v && len) text += " " + std::string(v, len);
  return text;
}

HITEM NextSelected(HITEM from) {
  for (HITEM c = from; c; c = OutlGetNextSiblingRaw(c))
    if (OutlIsSelected(c)) return c;
  return 0;
}

// A selected line that Comment (or Uncomment) would change.
BOOL Applies(HITEM item, BOOL comment) {
  if (OutlIsIncludedItem(item) || !OutlIsChildAllowed(item)) return FALSE;
  return (OutlItemType(item) == ITYP_Remark) != (comment != FALSE);
}

}  // namespace

BOOL OedCanCommentItems(BOOL comment) {
  HITEM parent = OutlSelectionParent();
  for (HITEM item = parent ? NextSelected(OutlGetFirstChildRaw(parent)) : 0; item;
       item = NextSelected(OutlGetNextSiblingRaw(item)))
    if (Applies(item, comment)) return TRUE;
  return FALSE;
}

BOOL OedCommentItems(BOOL comment) {
  if (!EdcCommitPendingEdit(FALSE)) return FALSE;
  const char* keyword = ItypTypeName(ITYP_Remark);
  size_t klen = keyword ? strlen(keyword) : 0;
  if (!klen) return FALSE;
  HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
  BOOL any = FALSE;
  // The selected siblings, comments among them (the plain sibling walk passes over comments).
  HITEM parent = OutlSelectionParent();
  for (HITEM item = parent ? NextSelected(OutlGetFirstChildRaw(parent)) : 0; item;) {
    HITEM next = NextSelected(OutlGetNextSiblingRaw(item));
    WORD type = OutlItemType(item);
    if (Applies(item, comment)) {
      std::string text = LineText(item);
      if (comment) {
        text = std::string(keyword) + " " + text;
      } else {
        // The keyword as the reader matches it (without case), and the blanks after it,
        // as long as the text starts with it.
        for (const char* rest; (rest = ItypMatchName(TRUE, ITYP_Remark, text.c_str())) != nullptr;) {
          while (*rest == ' ' || *rest == '\t') rest++;
          if (rest == text.c_str()) break;
          text = rest;
        }
      }
      HITEM it = item;
      WORD t = type;
      BOOL typeChanged = FALSE, classChanged = FALSE;
      if (OedParseItemText(&it, &t, text.data(), 1, &typeChanged, &classChanged, TRUE, TRUE) == OED_PARSE_OK) {
        OedApplyItemEdit(it, type, TRUE, typeChanged, classChanged);
        if (!OutlIsSelected(it)) OedToggleItemSelection(it, 0);
        any = TRUE;
      }
    }
    item = next;
  }
  SetCursor(old);
  OedInvalidateAllViews();
  return any;
}
