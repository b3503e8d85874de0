// The opcode handlers that reach windows: field values read and shown through the control's
// format, scroll-bar positions, check states, control handles, the window of an outline item,
// the walks up to a window of an item, and the check of a window-handle qualifier. A control
// is named by its id (the constant the access carries) in the current form, or in the window
// the IND forms give first.
#include <cstring>
#include <string>

#include "compiler/clsmodel.h"
#include "compiler/emit.h"
#include "outline/itype.h"
#include "outline/attr.h"
#include "outline/inherit.h"
#include "outline/tree.h"
#include "platform/vantor/number.h"
#include "platform/win/controls/controls.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/user/user.h"
#include "runtime/eval.h"
#include "runtime/format.h"
#include "runtime/strheap.h"
#include "runtime/usermode.h"
#include "runtime/winctl.h"

namespace {

enum : UINT {
  RUNERR_NOT_TEMPLATE = 3187,   // "The window handle qualifier does not reference the mentioned template name."
  RUNERR_NOT_CLASS = 3188,      // "... the mentioned class name."
  RUNERR_NOT_DERIVED = 3189,    // "... the mentioned class name, or a class derived from the mentioned class."
};
constexpr int kFieldText = 100;   // the characters a Number or Date/Time field is read by

BYTE* Value(const BYTE* node, int size = NUM_SIZE) { return RunNodeValue(node, size); }
const BYTE* Child(const BYTE* node, int i) { return RunChild(node, i); }

// The form and control id of an access: the current form and child 0, or the window of child 0
// (which must exist) and child 1. The value child of a put follows them.
struct Control {
  HWND form;
  WORD id;
  int next;
};
Control ControlOf(const BYTE* node, bool ind) {
  if (!ind) return {RunRegs().hWndForm, GetWord(Value(Child(node, 0), 2), 0), 1};
  HWND window = GetWord(Value(Child(node, 0), 2), 0);
  if (!RunIsWindow(window)) RunReportError(RUNERR_BAD_WINDOW);
  return {window, GetWord(Value(Child(node, 1), 2), 0), 2};
}
HWND WindowOf(const Control& c) { return RunGetControlWindow(c.form, c.id); }
// A column is read and written through its table; any other control must exist.
HWND TargetOf(const Control& c) {
  HWND w = WindowOf(c);
  if (!RunIsWindow(w)) RunReportError(RUNERR_BAD_WINDOW);
  return w;
}
bool Ind(const BYTE* node) {
  BYTE op = node[RN_OPCODE];
  return op >= 122 ? op % 2 == 1 : op % 2 == 0;
}

std::string ControlText(const Control& c, int limit) {
  std::string text((size_t)limit + 1, '\0');
  int n = RunGetControlText(c.form, c.id, text.data(), (int)text.size());
  text.resize((size_t)(n > 0 ? n : 0));
  return text;
}

void OpGetFieldNumber(const BYTE* node) {
  Control c = ControlOf(node, Ind(node));
  HWND field = TargetOf(c);
  std::string text = ControlText(c, kFieldText);
  BYTE* r = Value(node);
  if (text.empty() || !FmtParseNumberForField(field, r, text.c_str(), 0)) NumSetNull(r);
}
void OpGetFieldDate(const BYTE* node) {
  Control c = ControlOf(node, Ind(node));
  HWND field = TargetOf(c);
  std::string text = ControlText(c, kFieldText);
  BYTE* r = Value(node);
  if (text.empty() || !FmtParseDateForField(field, r, text.c_str(), 0)) memset(r, 0, NUM_SIZE);
}
void OpGetFieldString(const BYTE* node) {
  Control c = ControlOf(node, Ind(node));
  HWND field = TargetOf(c);
  std::string text = ControlText(c, RunGetControlTextLength(c.form, c.id));
  if (!(c.id & RUN_ID_COLUMN) && !FmtKeepMask()) text.resize((size_t)FmtStripMask(field, text.data()));
  HSTRING h = HSCreate((LONG)text.size() + 1);
  char* p = h ? HSLock(h, nullptr) : nullptr;
  if (!p) RunReportError(RUNERR_BAD_STRING);
  memcpy(p, text.c_str(), text.size() + 1);
  HSUnlock(h);
  HSAddRef(h);
  BYTE* slot = Value(node, 4);
  HSTRING old = GetDword(slot, 0);
  SetDword(slot, 0, h);
  if (old) HSRelease(old);
}
void OpPutFieldNumberOrDate(const BYTE* node) {
  Control c = ControlOf(node, Ind(node));
  HWND field = TargetOf(c);
  const BYTE* v = Value(Child(node, c.next));
  char text[256] = "";
  bool date = node[RN_OPCODE] >= 111;
  bool ok = date ? FmtFormatDateForField(field, text, sizeof text, v) : FmtFormatNumberForField(field, text, sizeof text, v);
  if (!ok) text[0] = 0;
  RunSetFieldText(c.form, c.id, text);
}
void OpPutFieldString(const BYTE* node) {
  Control c = ControlOf(node, Ind(node));
  TargetOf(c);
  const BYTE* child = Child(node, c.next);
  BYTE* slot = Value(child, 4);
  HSTRING h = GetDword(slot, 0);
  LONG size = 0;
  const char* p = h ? HSLock(h, &size) : "";
  if (!p) RunReportError(RUNERR_BAD_STRING);
  std::string text(p, h ? strnlen(p, size > 0 ? (size_t)size - 1 : 0) : 0);
  if (h) HSUnlock(h);
  RunSetFieldText(c.form, c.id, text.c_str());
  if (child[RN_OPCODE] != 0 && h) {
    HSRelease(h);
    SetDword(slot, 0, 0);
  }
}

void OpGetScroll(const BYTE* node) { NumFromLong(Value(node), GetScrollPos(TargetOf(ControlOf(node, Ind(node))), SB_CTL)); }
void OpPutScroll(const BYTE* node) {
  Control c = ControlOf(node, Ind(node));
  const BYTE* v = Value(Child(node, c.next));
  SetScrollPos(TargetOf(c), SB_CTL, NumIsNull(v) ? 0 : (int)NumToLong(v), TRUE);
}
void OpGetCheck(const BYTE* node) {
  NumFromLong(Value(node), (LONG)SendMessage(TargetOf(ControlOf(node, Ind(node))), BM_GETCHECK, 0, 0));
}
void OpPutCheck(const BYTE* node) {
  Control c = ControlOf(node, Ind(node));
  const BYTE* v = Value(Child(node, c.next));
  SendMessage(TargetOf(c), BM_SETCHECK, !NumIsNull(v) && !NumIsZero(v) ? 1 : 0, 0);
}
void OpGetControlHandle(const BYTE* node) { SetWord(Value(node), 0, WindowOf(ControlOf(node, Ind(node)))); }

// ---- items and windows -------------------------------------------------------------------------

HITEM ItemChild(const BYTE* node, int i) { return GetDword(Value(Child(node, i), 4), 0); }

// The window an item keeps; a control's inside its parent window (a form or a tool bar).
HWND WindowOfItem(HITEM item) {
  if (!item) return 0;
  HWND kept = OutlGetItemHwnd(item);
  if (RunIsWindow(kept) && RunWindowItem(kept) == item) return kept;
  for (HITEM a = OutlGetParent(item); a; a = OutlGetParent(a)) {
    if (!RunIsFormLike(a) && OutlItemType(a) != ITYP_FormToolBar && OutlItemType(a) != ITYP_MDIWindow) continue;
    HWND parent = WindowOfItem(a);
    if (!parent) return 0;
    if (OutlItemType(a) == ITYP_FormToolBar) parent = RunGetControlWindow(parent, 0);
    return GetDlgItem(parent, AttrGetDlgItem(item));
  }
  return 0;
}
void OpGetItemWindow(const BYTE* node) {
  HWND w = WindowOfItem(ItemChild(node, 0));
  if (!RunIsWindow(w)) RunReportError(RUNERR_VARIABLE);
  SetWord(Value(node), 0, w);
}

// From a window upward through its parents, the first window of the item.
HWND UpTo(HWND from, HITEM item) {
  for (HWND w = from; RunIsWindow(w); w = RunParentWindow(w, FALSE))
    if (RunWindowItem(w) == item) return w;
  return 0;
}
void OpParentByItem(const BYTE* node) { SetWord(Value(node), 0, UpTo(RunRegs().hWndForm, ItemChild(node, 0))); }
void OpParentByItemInd(const BYTE* node) {
  HWND window = GetWord(Value(Child(node, 0), 2), 0);
  if (!RunIsWindow(window)) RunReportError(RUNERR_BAD_WINDOW);
  HWND found = UpTo(RunParentWindow(window, FALSE), ItemChild(node, 1));
  if (!found) RunReportError(RUNERR_BAD_WINDOW);
  SetWord(Value(node), 0, found);
}

void OpCheckWindowItem(const BYTE* node) {
  HWND window = GetWord(Value(Child(node, 0), 2), 0);
  HITEM given = ItemChild(node, 1);
  HITEM item = RunIsWindow(window) ? RunWindowItem(window) : 0;
  if (!item) RunReportError(RUNERR_BAD_WINDOW);
  BYTE operand = node[RN_OPERAND];
  if (operand == 0) {
    if (item != given) RunReportError(RUNERR_NOT_TEMPLATE);
  } else {
    HITEM cls = ClsClassOfItem(item);
    if (operand & 2) {
      if (!cls || (cls != given && !ClsIsDerivedFrom(cls, given))) RunReportError(RUNERR_NOT_DERIVED);
    } else if (cls != given) {
      RunReportError(RUNERR_NOT_CLASS);
    }
  }
  SetWord(Value(node), 0, window);
}

}  // namespace

void RunFillWindowHandlers(RunHandler* h) {
  h[101] = h[102] = OpGetFieldNumber;
  h[103] = h[104] = OpGetFieldString;
  h[105] = h[106] = OpGetFieldDate;
  h[107] = h[108] = h[111] = h[112] = OpPutFieldNumberOrDate;
  h[109] = h[110] = OpPutFieldString;
  h[113] = h[114] = OpGetScroll;
  h[115] = h[116] = OpPutScroll;
  h[122] = h[123] = OpGetCheck;
  h[124] = h[125] = OpPutCheck;
  h[126] = h[127] = OpGetControlHandle;
  h[128] = OpGetItemWindow;
  h[200] = OpCheckWindowItem;
  h[202] = OpParentByItem;
  h[203] = OpParentByItemInd;
}
