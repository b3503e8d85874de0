// The run time's fillers of slots 21 (object queries) and 22 (window icons), which the engine
// installs itself at start-up: they read only the object record and the outline.
#include "fed/wspec.h"
#include "outline/attr.h"
#include "outline/itype.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/user/user.h"

LONG WobObjectQueryHook(HWND hwnd, WORD query) {
  if (!WobIsEngineWindow(hwnd)) return 0;
  switch (query) {
    case FQ_EDITABLE:
      return WobGetExtWord(hwnd, WXW_EDITABLE);
    case FQ_TEXTLIMIT: {
      int16_t length = (int16_t)WobGetExtWord(hwnd, WXW_DATALENGTH);
      if (length < 0) return WobGetObjType(hwnd) == kObjMultiline ? 1000 : 100;
      return length;
    }
    case FQ_JUSTIFY: {
      HITEM item = WobWindowItem(hwnd);
      if (!item) return 0;
      WobOutlineScope in(WobWindowOutline(hwnd));
      WORD justify = AttrGetChoiceOrDefault(item, ITYP_Justify);
      return justify <= 1 ? justify : 2;
    }
  }
  return 0;
}

// The program's own icons by kind (3 tables, 4 MDI windows, 2 the rest), else the system's.
HICON WobIconHook(HWND hwnd) {
  if (!WobIsEngineWindow(hwnd) || !WobWindowItem(hwnd)) return LoadIcon(0, IDI_APPLICATION);
  WORD type = WobGetObjType(hwnd);
  int id = type == kObjTable || type == kObjChildTable ? 3 : type == kObjMdi ? 4 : 2;
  HICON icon = LoadIcon(KrnProgramInstance(), MAKEINTRESOURCE(id));
  return icon ? icon : LoadIcon(0, IDI_APPLICATION);
}
