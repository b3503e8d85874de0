// The type change of an item whose design window (if any) was already detached by the caller.
#include "fed/changetype.h"

#include "outline/itype.h"
#include "outline/select.h"
#include "outline/tree.h"

HITEM FedChangeItemType(HITEM item, WORD newType) {
  if (!item || !newType) return 0;
  HITEM parent = OutlGetParent(item);
  if (!parent || !ItypAllowsChild(OutlItemType(parent), newType)) return 0;
  OutlSetItemType(item, newType);
  if (newType == ITYP_Remark) OutlCommentOutTree(item);
  return item;
}
