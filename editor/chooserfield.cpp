// The attribute chooser on the screen: opening and tracking its menu, the chooser window
// "Fdx:DialogMenu" (owner drawing, the highlighted entry, the typed values it stores), the
// message-filter hook that lets the menu's disabled entries act, and the edit field or combo
// box that a value entry carries inside the menu.
#include <cstdint>
#include <cstring>
#include <string>

#include "editor/chooser.h"
#include "editor/chooserint.h"
#include "editor/classdlg.h"
#include "editor/oed.h"
#include "editor/view.h"
#include "fed/designops.h"
#include "fed/wob.h"
#include "fed/wspec.h"
#include "outline/inherit.h"
#include "outline/notify.h"
#include "outline/attr.h"
#include "outline/doc.h"
#include "outline/itype.h"
#include "outline/tree.h"
#include "platform/vantor/picture.h"
#include "platform/win/controls/controls.h"
#include "platform/win/gdi/gdi.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/kernel/resource.h"
#include "platform/win/menu/menu.h"
#include "platform/win/user/user.h"
#include "resources/fdxids.h"
#include "runtime/picnotation.h"
#include "shell/msgbox.h"

namespace {

// Set in WM_CREATE and cleared in WM_DESTROY of the window procedure below. While it is 0 neither
// Track nor OedOpenDialogMenu opens anything.
HWND g_window;                  // the chooser window
// The procedures that the three subclass procedures pass messages on to. One variable for each is
// enough because CreateField refuses to make a second field while one exists.
WNDPROC g_editProc, g_comboProc, g_comboEditProc;
// The arguments of an opening that waits for the mouse button's release. They count only while
// g_chooser.deferred is set; the release hands them to Track.
struct Pending {
  HOUTLINE outline;
  HITEM item;
  HWND host;
  UINT trackFlags;
} g_pending;

// The kinds for which Activate posts no Esc, so that choosing one leaves its menu level open.
BOOL IsValueKind(BYTE kind) {
  return kind == OCK_VALUE || kind == OCK_NAME || kind == OCK_TITLE || kind == OCK_COMBO || kind == OCK_SHOW;
}

// GetKeyState returns a negative number while a key is down. It reports the state as of the last
// message taken from the queue, not that of the hardware at this moment.
BOOL ButtonDown() { return GetKeyState(VK_LBUTTON) < 0 || GetKeyState(VK_RBUTTON) < 0; }

// A string that is missing gives the empty text, and a long one is cut to the 255 characters that
// fit.
std::string Text(UINT id) {
  char s[256];
  return LoadString(KrnProgramInstance(), id, s, sizeof s) > 0 ? std::string(s) : std::string();
}

// The attribute selector of an entry's value: its attribute type, or the item's own value for
// the object's name and title.
WORD ValueType(const OedChooserEntry& e) { return e.attrType ? e.attrType : (WORD)ATTR_OWN; }

// Whether the value takes several lines: the type of the attribute (of the item for its own value).
BOOL MultiLine(const OedChooserEntry& e) {
  // The null test comes first because an entry without a type of its own has its item asked for
  // the type.
  return e.attrItem && ItypIsMultiLine(e.attrType ? e.attrType : OutlItemType(e.attrItem));
}

// The buffer starts empty, so an entry for which building found no attribute gives "".
std::string CurrentText(const OedChooserEntry& e) {
  char buf[1024] = "";
  if (e.attrItem) AttrCopyValueText(e.attrItem, ValueType(e), buf, sizeof buf);
  return buf;
}

// ---- the value field --------------------------------------------------------------------------

HWND FieldTarget() { return g_chooser.fieldEdit ? g_chooser.fieldEdit : g_chooser.field; }

// The flag is cleared before the Esc is posted: while it is set, Filter sends keys to the field,
// and the Esc has to reach the menu. The closing level takes the field with it, and the field's
// WM_DESTROY then stores the text.
void FinishField() {
  g_chooser.fieldExists = FALSE;
  OedCloseChooser();
}

// Esc and Enter end the field on their release; Ctrl+Enter is a line break.
BOOL FieldKey(HWND hwnd, UINT msg, WPARAM wParam, LRESULT* result, WNDPROC proc, LPARAM lParam) {
  BOOL ctrl = GetKeyState(VK_CONTROL) < 0;
  if (msg == WM_KEYDOWN && (wParam == VK_ESCAPE || (wParam == VK_RETURN && !ctrl))) {
    // The key press also yields a WM_CHAR, which would type a character or beep in the field. It
    // is marked here and dropped when it arrives.
    g_chooser.swallowChar = TRUE;
    *result = 0;
    return TRUE;
  }
  if (msg == WM_KEYUP && (wParam == VK_ESCAPE || (wParam == VK_RETURN && !ctrl))) {
    // An Enter that was already down when CreateField ran belongs to the opening of this level.
    // Its release is used up once here; without that the field would close as soon as the user let
    // go of the key.
    if (wParam == VK_RETURN && g_chooser.enterHeld) {
      g_chooser.enterHeld = FALSE;
    } else {
      FinishField();
    }
    *result = 0;
    return TRUE;
  }
  if (msg == WM_CHAR && g_chooser.swallowChar) {
    g_chooser.swallowChar = FALSE;
    *result = 0;
    return TRUE;
  }
  BOOL refuse = g_chooser.readOnly || g_chooser.fieldReadOnly;
  // Covers the plain edit field alone, as a combo box has fieldEdit set. Characters, Insert and
  // Delete are refused while arrow keys still pass, so the text can be scrolled and selected.
  if (refuse && hwnd == g_chooser.field && !g_chooser.fieldEdit) {
    if (msg == WM_CHAR || (msg == WM_KEYDOWN && (wParam == VK_INSERT || wParam == VK_DELETE))) {
      *result = 0;
      return TRUE;
    }
  }
  // Ctrl+Enter arrives as '\n', while an edit control breaks the line on '\r', hence the changed
  // character. A read-only field never gets here, because the block above has taken its WM_CHAR.
  if (msg == WM_CHAR && wParam == '\n' && OedChooserValidEntry(g_chooser.fieldEntry)) {
    // Ctrl+Enter: a new line in a multi-line attribute, else the key as it is.
    const OedChooserEntry& e = OedChooserTable[g_chooser.fieldEntry];
    if (hwnd == g_chooser.field && !g_chooser.fieldEdit && MultiLine(e)) {
      *result = CallWindowProc(proc, hwnd, WM_CHAR, '\r', lParam);
      return TRUE;
    }
  }
  return FALSE;
}

// Called while the edit is being destroyed and still has its text. The text goes into a local
// block that the chooser window takes over and frees.
void CommitEdit(HWND edit) {
  if (g_chooser.noCommit || !OedChooserValidEntry(g_chooser.fieldEntry)) return;
  const OedChooserEntry& e = OedChooserTable[g_chooser.fieldEntry];
  // An untouched text is not stored. This also keeps an inherited value inherited, since the field
  // shows it as empty without the user having changed anything.
  if (!SendMessage(edit, EM_GETMODIFY, 0, 0) || g_chooser.readOnly || e.kind == OCK_SHOW) return;
  // Makes the edit return its soft line breaks as "\r\r\n", which StoreTyped reduces to "\r\n". It
  // has to come before the length is asked, because the added characters count in it.
  SendMessage(edit, EM_FMTLINES, TRUE, 0);
  int n = GetWindowTextLength(edit);
  HLOCAL h = LocalAlloc(LMEM_MOVEABLE, (UINT)n + 1);
  char* p = h ? (char*)LocalLock(h) : nullptr;
  if (!p) {
    if (h) LocalFree(h);
    MsgBoxId(OedFrameWindow(), 2101, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  GetWindowText(edit, p, n + 1);
  LocalUnlock(h);
  // Posted so that the store runs after the destruction in progress. The current outline may be
  // another by then, so it travels in the high word beside the entry index.
  PostMessage(g_window, kOedTypedValueMessage, (WPARAM)h, MAKELONG(g_chooser.fieldEntry, DocGetCurrent()));
}

// The combo counterpart of CommitEdit. It asks for no modify flag but compares the text with the
// value the field started from, so picking the same value again stores nothing.
void CommitCombo(HWND combo) {
  if (g_chooser.noCommit || !OedChooserValidEntry(g_chooser.fieldEntry) || g_chooser.readOnly) return;
  const OedChooserEntry& e = OedChooserTable[g_chooser.fieldEntry];
  int n = GetWindowTextLength(combo);
  // One extra character gives GetWindowText room for its terminator; the resize below then cuts
  // the string at the first null.
  std::string text(n + 1, '\0');
  GetWindowText(combo, text.data(), n + 1);
  text.resize(strlen(text.c_str()));
  // Must follow the same rule as the starting text in CreateField: an inherited value counts as
  // "". If the two differed, closing an untouched combo would store a value and end the
  // inheritance.
  std::string current = OedChooserInherited(g_chooser.item, e.attrType) ? "" : CurrentText(e);
  if (text == current) return;
  HLOCAL h = LocalAlloc(LMEM_MOVEABLE, (UINT)text.size() + 1);
  char* p = h ? (char*)LocalLock(h) : nullptr;
  if (!p) {
    if (h) LocalFree(h);
    MsgBoxId(OedFrameWindow(), 2101, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  strcpy(p, text.c_str());
  LocalUnlock(h);
  LPARAM l = MAKELONG(g_chooser.fieldEntry, DocGetCurrent());
  // A new font face is stored at once, so that the size list follows while the menu is open.
  if (e.attrType == ITYP_FontName || e.attrType == ITYP_FontNameCDefs || e.attrType == ITYP_FontNameTDefs)
    SendMessage(g_window, kOedTypedValueMessage, (WPARAM)h, l);
  else
    PostMessage(g_window, kOedTypedValueMessage, (WPARAM)h, l);
}

// Runs after the commit, which still needs fieldEntry. Clearing the handles lets CreateField make
// the next field and returns the messages in Filter from FieldFilter to MenuFilter.
void ForgetField() {
  g_chooser.field = g_chooser.fieldEdit = g_chooser.fieldList = 0;
  g_chooser.fieldExists = g_chooser.mouseForward = g_chooser.listCaptured = FALSE;
  g_chooser.fieldEntry = -1;
}

}  // namespace

LRESULT OEDCASCADEDEDITSUBCLASS(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT r = 0;
  if (FieldKey(hwnd, msg, wParam, &r, g_editProc, lParam)) return r;
  if (msg == WM_DESTROY) {
    // The text is read before the original procedure sees WM_DESTROY and releases it.
    CommitEdit(hwnd);
    ForgetField();
  }
  return CallWindowProc(g_editProc, hwnd, msg, wParam, lParam);
}

// Handles just the keys. The text is stored by the combo's own subclass, so nothing is committed
// when this part is destroyed.
LRESULT OedChooserComboEditSubclass(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT r = 0;
  if (FieldKey(hwnd, msg, wParam, &r, g_comboEditProc, lParam)) return r;
  return CallWindowProc(g_comboEditProc, hwnd, msg, wParam, lParam);
}

LRESULT OedChooserComboSubclass(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Keys that reach the combo itself go to its edit part, whose subclass knows the closing keys
  // and Ctrl+Enter.
  if (msg >= WM_KEYFIRST && msg <= WM_KEYLAST && g_chooser.fieldEdit)
    return SendMessage(g_chooser.fieldEdit, msg, wParam, lParam);
  if (msg == WM_DESTROY) {
    // A parent receives WM_DESTROY before its children do, so the edit part still exists and the
    // combo can return its text.
    CommitCombo(hwnd);
    ForgetField();
  }
  return CallWindowProc(g_comboProc, hwnd, msg, wParam, lParam);
}

namespace {

// The lists that get 4 rows are the ones FillCombo treats as typed; a change to one set has to be
// made in the other too.
int ComboRows(int list) { return list == 0 || list == 4 || list == 33 || list == 42 || list == 66 ? 4 : 9; }

// The size of the menu item that the field will cover. With a line height of 16, a single-line
// edit gets 16 + 2 * 4 + 8 = 32 pixels, a multi-line one 48 and a combo of 4 rows 80. The last 8
// make up for the 4 pixels that CreateField takes off at the top and at the bottom.
void MeasureValue(const OedChooserEntry& e, BOOL combo, MEASUREITEMSTRUCT* mi) {
  int lh = OedChooserLineHeight();
  int n = 1;
  if (combo) n = ComboRows(ItypValueKind(e.attrType));
  else if (MultiLine(e)) n = 2;
  mi->itemWidth = 20 * OedChooserCharWidth();
  mi->itemHeight = n * lh + 2 * (lh / 4) + 8;
}

// The combo's entries: the list's texts; for the value-0 placeholder of a typed list the current
// value in its own form.
void FillCombo(HWND combo, const OedChooserEntry& e) {
  // The dynamic lists depend on the item, so they are rebuilt for it before the loop below walks
  // them. A list that is neither typed nor one of the five named ones adds nothing to the combo.
  int list = ItypValueKind(e.attrType);
  if (list == 29 || list == 35 || list == 44 || list == 48 || list == 64 || list == 36 || list == 45 || list == 49)
    OutlBuildAttributeValueList(e.attrItem, e.attrType);
  BOOL typed = list == 0 || list == 4 || list == 33 || list == 42 || list == 66;
  BOOL named = typed || list == 29 || list == 35 || list == 44 || list == 48 || list == 64;
  if (!named) return;
  for (const ItypChoice* c = ItypEnumList(list); c; c = ItypEnumNext(c)) {
    std::string t = c->name ? c->name : "";
    // The value-0 record stands for a value outside the list. If the current value is already one
    // of the choices, or is empty, the record is skipped so that no double or blank row appears;
    // otherwise the value itself takes its place.
    if (typed && c->value == 0) {
      std::string v = CurrentText(e);
      BOOL isChoice = ItypLookupChoice(list, v.c_str(), nullptr) >= 0;
      t = isChoice ? "" : v;
      if (t.empty()) continue;
    }
    SendMessage(combo, CB_ADDSTRING, 0, (LPARAM)t.c_str());
  }
}

// Called from drawing, because the popup window that becomes the field's parent exists only once
// the menu level is on the screen. The field fills that window less a border of 4 pixels.
void CreateField(int entry, BOOL combo) {
  HWND popup = MenuGetOpenPopupWindow();
  // The item is drawn again on later repaints; the existing field is then kept together with what
  // has been typed.
  if (!popup || g_chooser.field) return;
  const OedChooserEntry& e = OedChooserTable[entry];
  RECT rc;
  GetClientRect(popup, &rc);
  InflateRect(&rc, -4, -4);
  // An inherited value shows as the empty text, the form that keeps it inherited when stored.
  std::string text = e.attrType && OedChooserInherited(g_chooser.item, e.attrType) ? "" : CurrentText(e);
  HINSTANCE inst = KrnProgramInstance();
  HWND f;
  if (!combo) {
    f = CreateWindow("EDIT", text.c_str(),
                     WS_CHILD | WS_BORDER | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_NOHIDESEL,
                     rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, popup, 0, inst, nullptr);
    if (!f) return;
    SendMessage(f, WM_SETFONT, (WPARAM)OedChooserFont(), 0);
    g_editProc = SubclassWindow(f, OEDCASCADEDEDITSUBCLASS);
    // Selects the whole text with the start in the low word and the end in the high word, so that
    // the first typed character replaces the old value.
    SendMessage(f, EM_SETSEL, 0, MAKELONG(0, 0x7FFF));
    g_chooser.field = f;
    g_chooser.fieldReadOnly = e.kind == OCK_SHOW;
  } else {
    f = CreateWindow("COMBOBOX", "", WS_CHILD | WS_BORDER | WS_VSCROLL | CBS_SIMPLE | CBS_AUTOHSCROLL,
                     rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, popup, 0, inst, nullptr);
    if (!f) return;
    SendMessage(f, WM_SETFONT, (WPARAM)OedChooserFont(), 0);
    g_chooser.field = f;
    g_chooser.fieldReadOnly = FALSE;
    // A simple combo box has its edit and its list as child windows. They are told apart by class
    // name and kept, because keys and mouse input are sent to them directly.
    for (HWND c = GetWindow(f, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
      char cls[16] = "";
      GetClassName(c, cls, sizeof cls);
      if (!lstrcmpi(cls, "EDIT")) g_chooser.fieldEdit = c;
      else g_chooser.fieldList = c;
    }
    // The list is filled before the text is set, so the text shown is the starting value that
    // CommitCombo later compares with.
    FillCombo(f, e);
    SetWindowText(f, text.c_str());
    SendMessage(f, CB_SETEDITSEL, 0, MAKELONG(0, 0x7FFF));
    g_comboProc = SubclassWindow(f, OedChooserComboSubclass);
    if (g_chooser.fieldEdit)
      g_comboEditProc = SubclassWindow(g_chooser.fieldEdit, OedChooserComboEditSubclass);
  }
  g_chooser.fieldEntry = entry;
  // Notes whether Enter is still down from opening this level; FieldKey then ignores its release.
  g_chooser.enterHeld = GetKeyState(VK_RETURN) < 0;
  g_chooser.swallowChar = FALSE;
  g_chooser.noCommit = FALSE;
  ShowWindow(f, SW_SHOWNORMAL);
  SetFocus(FieldTarget());
  g_chooser.mouseForward = FALSE;
  // Set last: from here on Filter gives the menu's messages to the field, which by now has its
  // handles, entry and focus.
  g_chooser.fieldExists = TRUE;
}

// ---- owner drawing ----------------------------------------------------------------------------

void DrawCheck(HDC dc, int x, int cy, COLORREF colour) {
  // The pen is put back before it is deleted, since a selected object must not be deleted. The
  // mark reaches from x to x + 9, which fits the 14 pixels that DrawEntry leaves before a text.
  HPEN pen = CreatePen(PS_SOLID, 2, colour);
  HGDIOBJ old = SelectObject(dc, pen);
  MoveTo(dc, x, cy);
  LineTo(dc, x + 3, cy + 3);
  LineTo(dc, x + 9, cy - 4);
  SelectObject(dc, old);
  DeleteObject(pen);
}

void DrawArrow(HDC dc, const RECT& rc, COLORREF colour) {
  int cy = (rc.top + rc.bottom) / 2;
  POINT tri[3] = {{rc.right - 10, cy - 4}, {rc.right - 6, cy}, {rc.right - 10, cy + 4}};
  HBRUSH b = CreateSolidBrush(colour);
  HGDIOBJ ob = SelectObject(dc, b);
  // Without a pen the polygon is filled but gets no outline, which would make the small triangle
  // look larger and, in the pen's colour, uneven.
  HGDIOBJ op = SelectObject(dc, GetStockObject(NULL_PEN));
  Polygon(dc, tri, 3);
  SelectObject(dc, op);
  SelectObject(dc, ob);
  DeleteObject(b);
}

// itemData has two forms: a field flag with the table index in the low word, or a plain index into
// g_chooser.draws. The flags are tested first, as such a value is no index.
void DrawEntry(DRAWITEMSTRUCT* di) {
  DWORD data = di->itemData;
  HDC dc = di->hDC;
  RECT rc = di->rcItem;
  if (data & (OED_FIELD_EDIT | OED_FIELD_COMBO)) {
    FillRect(dc, &rc, UserGetSysColorBrush(COLOR_MENU));
    // The first drawing of a value item creates the control over it; the later ones just paint the
    // background.
    if (!g_chooser.field && OedChooserValidEntry(LOWORD(data)))
      CreateField((int)LOWORD(data), (data & OED_FIELD_COMBO) != 0);
    return;
  }
  if (data >= g_chooser.draws.size()) return;
  const OedChooserDraw& d = g_chooser.draws[data];
  // The header and the spacers never show as selected, even when the menu highlights them.
  BOOL selected = (di->itemState & ODS_SELECTED) != 0 && d.kind != OCD_HEADER && d.kind != OCD_SPACER;
  BOOL checked = (di->itemState & ODS_CHECKED) != 0;
  BOOL gray = OedChooserDrawGray(d) || (di->itemState & ODS_GRAYED);
  // A swatch keeps the menu background when selected, because its colour has to stay visible; the
  // inversion further down marks it instead.
  FillRect(dc, &rc, UserGetSysColorBrush(selected && d.kind != OCD_SWATCH ? COLOR_HIGHLIGHT : COLOR_MENU));
  COLORREF fg = gray ? GetSysColor(COLOR_GRAYTEXT) : GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
  HGDIOBJ oldFont = SelectObject(dc, OedChooserFont());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, fg);
  int cy = (rc.top + rc.bottom) / 2;
  switch (d.kind) {
    case OCD_SWATCH: {
      RECT s = {rc.left + 3, rc.top + 2, rc.right - 3, rc.bottom - 2};
      HBRUSH b = CreateSolidBrush((COLORREF)d.data);
      FillRect(dc, &s, b);
      DeleteObject(b);
      // A swatch in the menu's own colour would vanish, so it gets a frame.
      if ((COLORREF)d.data == GetSysColor(COLOR_MENU)) FrameRect(dc, &s, UserGetSysColorBrush(COLOR_WINDOWFRAME));
      if (selected) InvertRect(dc, &rc);
      if (checked) {
        COLORREF c = (COLORREF)d.data;
        // A weighted brightness from 0 to 255 picks a check mark that stands out: pure green gives
        // 255 * 6 / 10 = 153 and a black mark, pure red gives 76 and a white one.
        int lum = (GetRValue(c) * 3 + GetGValue(c) * 6 + GetBValue(c)) / 10;
        DrawCheck(dc, (s.left + s.right) / 2 - 5, cy, lum > 128 ? RGB(0, 0, 0) : RGB(255, 255, 255));
      }
      break;
    }
    case OCD_SPACER:
      break;
    case OCD_HEADER: {
      int lh = OedChooserLineHeight();
      RECT t = {rc.left + 4, rc.top + 3, rc.right, rc.top + 3 + lh};
      SetTextColor(dc, GetSysColor(COLOR_MENUTEXT));
      DrawText(dc, d.text.c_str(), -1, &t, DT_SINGLELINE | DT_LEFT);
      SIZE sz = {0, 0};
      GetTextExtentPoint(dc, d.text.c_str(), (int)d.text.size(), &sz);
      int y = t.bottom + 1;
      // Two lines of one pixel with a gap of one pixel underline the item's name over its measured
      // width. The read-only mark, if shown, starts 5 pixels below the first.
      RECT u1 = {t.left, y, t.left + sz.cx, y + 1}, u2 = {t.left, y + 2, t.left + sz.cx, y + 3};
      FillRect(dc, &u1, UserGetSysColorBrush(COLOR_MENUTEXT));
      FillRect(dc, &u2, UserGetSysColorBrush(COLOR_MENUTEXT));
      if (g_chooser.readOnly) {
        std::string ro = Text(IDS_READONLY_MARK);
        RECT r2 = {t.left, y + 5, rc.right, y + 5 + lh};
        DrawText(dc, ro.c_str(), -1, &r2, DT_SINGLELINE | DT_LEFT);
      }
      break;
    }
    default: {
      std::string text = d.kind == OCD_CAPTION ? Text(d.data) : d.text;
      // Captions leave room for the cascade arrow; the other texts use the whole row.
      std::string shown;
      // Copied texts lose their ampersands here. In the others they stay, and DrawText turns them
      // into the underline of the access key.
      for (size_t k = 0; k < text.size(); k++)
        if (text[k] != '&' || d.kind != OCD_COPIED) shown += text[k];
      // 14 pixels on the left hold the check mark and 12 on the right the cascade arrow.
      // MeasureEntry adds the same 12, so the two have to change together.
      RECT t = {rc.left + 14, rc.top, rc.right - (d.popup ? 12 : 2), rc.bottom};
      DrawText(dc, shown.c_str(), -1, &t, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
      if (checked) DrawCheck(dc, rc.left + 2, cy, fg);
      if (d.popup) DrawArrow(dc, rc, fg);
      break;
    }
  }
  SelectObject(dc, oldFont);
}

// Reads itemData in the same two forms as DrawEntry. An unknown index leaves the sizes as the
// system passed them.
void MeasureEntry(MEASUREITEMSTRUCT* mi) {
  DWORD data = mi->itemData;
  if (data & (OED_FIELD_EDIT | OED_FIELD_COMBO)) {
    if (OedChooserValidEntry(LOWORD(data))) MeasureValue(OedChooserTable[LOWORD(data)], (data & OED_FIELD_COMBO) != 0, mi);
    return;
  }
  if (data >= g_chooser.draws.size()) return;
  const OedChooserDraw& d = g_chooser.draws[data];
  mi->itemWidth = d.width + OedChooserCharWidth() + (d.popup ? 12 : 0);
  mi->itemHeight = d.height;
}

// ---- the hook ---------------------------------------------------------------------------------

void Activate() {
  UINT id = g_chooser.highlight;
  // Cleared before anything is posted, so that a following release or key cannot run the same
  // entry twice.
  g_chooser.highlight = 0;
  int i = OedChooserEntryOfCommand(id);
  if (i < 0) return;
  // An entry inside a submenu first closes its level, and the command follows in the queue. Value
  // kinds, and entries of the top menu, are left open.
  if (!IsValueKind(OedChooserTable[i].kind) && g_chooser.highlightMenu != g_chooser.menu)
    PostMessage(g_window, WM_KEYDOWN, VK_ESCAPE, 0);
  PostMessage(g_window, WM_COMMAND, id, 0);
}

BOOL IsHeader(UINT id) {
  int i = OedChooserEntryOfCommand(id);
  return i >= 0 && OedChooserTable[i].kind == OCK_DONE;
}

// Input while no field is shown; TRUE keeps the message from the menu. Space is swallowed after
// acting, whereas Enter goes on to the menu as well.
BOOL MenuFilter(MSG* m) {
  switch (m->message) {
    case WM_KEYDOWN:
      if (m->wParam == VK_ESCAPE) g_chooser.highlight = 0;
      if ((m->wParam == VK_SPACE || m->wParam == VK_RETURN) && g_chooser.highlight) Activate();
      return m->wParam == VK_SPACE;
    // The character that follows the swallowed Space is dropped too, or the menu would look for an
    // entry with that access key and beep.
    case WM_CHAR:
      return m->wParam == ' ';
    // A release counts only if the mouse made the highlight. The one preset by WM_INITMENUPOPUP
    // has selectFlags 0, so letting go of the button just after a level opens runs nothing.
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_NCLBUTTONUP:
    case WM_NCRBUTTONUP:
      // A release over the header never acts: the header only names the item.
      if (g_chooser.highlight && (g_chooser.selectFlags & MF_MOUSESELECT) && !IsHeader(g_chooser.highlight))
        Activate();
      return FALSE;
  }
  return FALSE;
}

// Non-client messages already carry screen coordinates, the others are relative to their window.
// The casts to short keep positions left of or above the origin negative.
POINT ScreenPoint(const MSG* m) {
  POINT p = {(short)LOWORD((DWORD)m->lParam), (short)HIWORD((DWORD)m->lParam)};
  if (!(m->message >= WM_NCMOUSEMOVE && m->message <= WM_NCMBUTTONDBLCLK) && m->hwnd) ClientToScreen(m->hwnd, &p);
  return p;
}

BOOL InWindow(HWND w, POINT screen) {
  if (!w) return FALSE;
  RECT r;
  GetWindowRect(w, &r);
  return PtInRect(&r, screen);
}

// Mouse input for the field: to the combo's list or edit part, or the edit field itself.
void ForwardMouse(const MSG* m, POINT screen) {
  UINT msg = m->message;
  // Moves a non-client message to its client twin, as both ranges have the same order:
  // WM_NCLBUTTONDOWN 0xA1 - 0xA0 + 0x200 gives 0x201, WM_LBUTTONDOWN.
  if (msg >= WM_NCMOUSEMOVE && msg <= WM_NCMBUTTONDBLCLK) msg = msg - WM_NCMOUSEMOVE + WM_MOUSEMOVE;
  HWND to = g_chooser.field;
  // The part under the pointer gets the message, and so does a part that holds the capture, so
  // that a drag that leaves the list still scrolls and ends there.
  if (g_chooser.fieldList && (InWindow(g_chooser.fieldList, screen) || GetCapture() == g_chooser.fieldList)) {
    to = g_chooser.fieldList;
    if (msg == WM_LBUTTONDOWN) g_chooser.listCaptured = TRUE;
  } else if (g_chooser.fieldEdit && (InWindow(g_chooser.fieldEdit, screen) || GetCapture() == g_chooser.fieldEdit)) {
    to = g_chooser.fieldEdit;
  }
  POINT p = screen;
  ScreenToClient(to, &p);
  SendMessage(to, msg, m->wParam, MAKELONG(p.x, p.y));
  // Tested after the release was sent, when the list has made its selection. Only a press that
  // began in the list ends the field, and only if an entry is selected; CommitCombo then reads the
  // chosen text.
  if (msg == WM_LBUTTONUP && to == g_chooser.fieldList && g_chooser.listCaptured) {
    g_chooser.listCaptured = FALSE;
    if (SendMessage(g_chooser.field, CB_GETCURSEL, 0, 0) != CB_ERR) FinishField();
  }
}

// Input while the field is shown; TRUE keeps the message from the menu, which would otherwise take
// letters as access keys and arrows as moves between entries.
BOOL FieldFilter(MSG* m) {
  UINT msg = m->message;
  if (msg >= WM_KEYFIRST && msg <= WM_KEYLAST) {
    // Because the key never gets past this filter, it is translated here. The resulting character
    // message is queued and comes back through the same path.
    if (msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN) TranslateMessage(m);
    // The system forms of keys are turned into the plain ones, as FieldKey tests for those alone.
    if (msg == WM_SYSKEYDOWN) msg = WM_KEYDOWN;
    else if (msg == WM_SYSKEYUP) msg = WM_KEYUP;
    else if (msg == WM_SYSCHAR) msg = WM_CHAR;
    SendMessage(FieldTarget(), msg, m->wParam, m->lParam);
    return TRUE;
  }
  // System timers are dispatched at once so that the field's caret keeps blinking inside the
  // menu's loop.
  if (msg == WM_SYSTIMER) {
    DispatchMessage(m);
    return TRUE;
  }
  BOOL mouse = (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) || (msg >= WM_NCMOUSEMOVE && msg <= WM_NCMBUTTONDBLCLK);
  if (!mouse) return FALSE;
  POINT screen = ScreenPoint(m);
  HWND cap = GetCapture();
  // True while a part of the field holds the capture, as when a selection is dragged beyond its
  // edge.
  BOOL held = cap && (cap == g_chooser.field || cap == g_chooser.fieldEdit || cap == g_chooser.fieldList);
  if (msg == WM_LBUTTONDOWN || msg == WM_NCLBUTTONDOWN) {
    // The press decides who owns the mouse until the next press. Before the first one, and after
    // one outside the field, the menu gets the input and can close or change levels.
    g_chooser.mouseForward = InWindow(g_chooser.field, screen) || held;
    if (!g_chooser.mouseForward) SetCursor(LoadCursor(0, IDC_ARROW));
  }
  if (g_chooser.mouseForward && (InWindow(g_chooser.field, screen) || held)) {
    ForwardMouse(m, screen);
    return TRUE;
  }
  return FALSE;
}

// The message filter installed for the time of tracking. It returns 1 to swallow a message. What
// FieldFilter lets through goes to the next hook and not to MenuFilter, so the two never both act.
LRESULT Filter(int code, WPARAM wParam, LPARAM lParam) {
  MSG* m = (MSG*)lParam;
  if (code == MSGF_MENU && m) {
    if (g_chooser.fieldExists && g_chooser.field && IsWindow(g_chooser.field)) {
      if (FieldFilter(m)) return 1;
    } else if (MenuFilter(m)) {
      return 1;
    }
  }
  return CallNextHookEx(g_chooser.hook, code, wParam, lParam);
}

// ---- storing typed values -----------------------------------------------------------------------

// A valid picture that no format names yet becomes a new format item of the application.
BOOL AddFormat(const OedChooserEntry& e, const std::string& text, WORD dataType) {
  WORD type = 0;
  if (e.attrType == ITYP_InputMask) {
    if (MaskIsValid(text.c_str())) type = ITYP_InputMaskFormat;
  } else if (dataType == 1) {
    if (PicIsValidDatePicture(text.c_str())) type = ITYP_DateTimeFormat;
  } else if (dataType == 2) {
    // A number picture is typed in its current form and has to be converted to the internal one
    // before it can be checked. A text that cannot be converted counts as invalid.
    char internal[512];
    if (FmtPictureFromCurrent(text.c_str(), internal, sizeof internal) && PicIsValidNumberPicture(internal))
      type = ITYP_NumberFormat;
  }
  if (!type) return FALSE;
  HITEM formats = OutlFindPath(0, {ITYP_Application, ITYP_Globals, ITYP_Formats});
  int row = 0;
  HITEM added = formats ? OutlInsertItem(formats, OutlGetLastChildRaw(formats), type, &row, FALSE, FALSE, FALSE) : 0;
  if (!added) {
    MsgBoxId(OedFrameWindow(), 2103, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  if (!AttrSetValueText(added, ATTR_OWN, text.c_str(), 1, TRUE)) {
    // If the new item refuses the text it is removed again, so that no format without a value
    // stays in the application.
    OutlDeleteTree(added, FALSE);
    return FALSE;
  }
  OedSyncViewScrollBars(OutlGetVisibleRow(added));
  OutlNoteItemChange(ATTR_OWN, added, type, FALSE);
  // The list is rebuilt with the new format before the value, refused once by StoreTyped, is tried
  // again.
  OutlBuildAttributeValueList(e.attrItem, e.attrType);
  return AttrSetValueText(e.attrItem, e.attrType, text.c_str(), 1, TRUE);
}

// The size or verb entries that follow a stored value while the menu is open.
void RefreshAfter(WORD attrType) {
  WORD sizeType = attrType == ITYP_FontName ? ITYP_FontSize : attrType == ITYP_FontNameCDefs ? ITYP_FontSizeCDefs
                : attrType == ITYP_FontNameTDefs ? ITYP_FontSizeTDefs : 0;
  if (!sizeType || !g_chooser.tracking) return;
  for (int i = 0; OedChooserTable[i].kind != OCK_END; i++) {
    OedChooserEntry& e = OedChooserTable[i];
    // Only a size entry whose submenu was built can be refilled; the first one found ends the
    // search.
    if (e.attrType != sizeType || e.kind != OCK_CHOICE || !OedChooserSubmenu(i)) continue;
    OedChooserRefillChoices(i);
    break;
  }
}

// Takes over the block and frees it before the entry is checked, so a stale entry index cannot
// leak it. A null block is handled as an empty text.
void StoreTyped(HLOCAL h, int entry, HOUTLINE outline) {
  std::string text;
  if (const char* p = h ? (const char*)LocalLock(h) : nullptr) {
    text = p;
    LocalUnlock(h);
  }
  if (h) LocalFree(h);
  if (!OedChooserValidEntry(entry)) return;
  // The soft line breaks the field put in lose their extra carriage return.
  for (size_t at; (at = text.find("\r\r\n")) != std::string::npos;) text.erase(at, 1);
  // The number of lines is one more than the number of line feeds: "a\r\nb" gives 2 and the empty
  // text gives 1.
  int lines = 1;
  for (char c : text)
    if (c == '\n') lines++;
  // The message may have waited in the queue while another outline became current, so the outline
  // it names is made current for the store and the earlier one is restored at the end.
  HOUTLINE prev = outline ? DocSetCurrent(outline) : 0;
  const OedChooserEntry& e = OedChooserTable[entry];
  HITEM target = e.attrItem;
  if (target) {
    OedBeginRowUpdate();
    int rowsBefore = OutlItemRowSpan(target);
    WORD dataType = e.attrType == ITYP_Format ? OedChooserFieldDataType(EdcPreviewItem(DocGetCurrent(), target)) : 0;
    // Three outcomes in order: the value is stored; a refused format or mask is added as a new
    // format and then stored; or a beep, given only while the menu is still open.
    if (AttrSetValueText(target, ValueType(e), text.c_str(), lines, TRUE)) {
      int row = OutlGetVisibleRow(target);
      // The views are scrolled and repainted from this row down only if the item now takes a
      // different number of rows.
      if (OutlItemRowSpan(target) != rowsBefore && row != 0x7FFF) {
        OedSyncViewScrollBars(row);
        OedInvalidateViewsFromRow(row);
      }
      OedChooserNoteStored(entry, e.attrType == 0);
      RefreshAfter(e.attrType);
    } else if ((e.attrType == ITYP_Format || e.attrType == ITYP_InputMask) && AddFormat(e, text, dataType)) {
      OedChooserNoteStored(entry, FALSE);
    } else if (g_chooser.tracking) {
      MessageBeep(0);
    }
    OedEndRowUpdate(0);
  }
  if (outline) DocSetCurrent(prev);
}

// ---- opening ----------------------------------------------------------------------------------

// A left press already queued for a form engine window when the menu closes (the press that
// closed it, or one that came with its closing) is dropped, so that it starts no selection or
// drag there.
void DropPendingPress() {
  MSG m;
  // The first call leaves the press in the queue so that its window can be tested. The second
  // removes it for that window alone, and presses for other windows stay.
  if (PeekMessage(&m, 0, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_NOREMOVE) && WobIsEngineWindow(m.hwnd))
    PeekMessage(&m, m.hwnd, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE);
}

// Opens the menu and returns after it has closed. The tracking flag keeps a second opening from
// starting meanwhile, and an edit in progress that cannot be committed stops this one.
BOOL Track(HOUTLINE outline, HITEM item, HWND host, UINT trackFlags) {
  if (g_chooser.tracking || !g_window || !item) return FALSE;
  if (!EdcCommitPendingEdit(FALSE)) return FALSE;
  // Asked before the outline becomes the current one.
  BOOL shown = !outline || FedIsCurrentOutline(outline);
  BOOL hosted = host || !shown;
  // From here on each way out has to restore the previous outline.
  HOUTLINE prev = outline ? DocSetCurrent(outline) : 0;
  BOOL opened = FALSE;
  g_chooser.outline = DocGetCurrent();
  g_chooser.item = item;
  g_chooser.host = host;
  g_chooser.hosted = hosted;
  // A hosted chooser is never read-only. Otherwise user mode or an included item makes it so, and
  // typed values are then not committed.
  g_chooser.readOnly = hosted ? FALSE : (WobIsUserMode() || OutlIsIncludedItem(item));
  EdcSelectItem(item, TRUE, TRUE, TRUE, 0);
  // In the class editor's preview the object shown stands for its class, which the chooser
  // edits; anything else there has no chooser.
  g_chooser.previewObject = 0;
  if (FedIsPreviewOutline(g_chooser.outline)) {
    HITEM cls = 0;
    if (!CldMapPreviewItem(g_chooser.outline, item, &cls)) {
      if (outline) DocSetCurrent(prev);
      return FALSE;
    }
    g_chooser.previewObject = item;
    g_chooser.item = item = cls;
  }
  // The hidden marks of the last opening go before the host is asked, because the host may hide
  // types while it answers; the menu is built after that.
  OedChooserClearHidden();
  if (OedChooserHostMessage(OED_HOST_QUERY, (WPARAM)OutlGetItemHwnd(item), (LPARAM)item)) {
    HMENU menu = OedBuildChooserMenu(item, g_chooser.readOnly);
    if (menu && GetMenuItemCount(menu) > 0) {
      POINT pt;
      GetCursorPos(&pt);
      // Shifts the menu by half a character and half a line, so that the pointer lies just inside
      // its corner.
      pt.x -= OedChooserCharWidth() / 2;
      pt.y -= OedChooserLineHeight() / 2;
      // The views of the editor's outline draw the item's chooser cell pressed meanwhile.
      if (shown) OedSetCustomizedItem(item);
      g_chooser.hook = SetWindowsHookEx(WH_MSGFILTER, Filter, 0, 0);
      g_chooser.tracking = TRUE;
      g_chooser.highlight = 0;
      // Returns once the menu has closed. Commands and typed values handled in between find
      // tracking set; values still in the queue arrive after it is cleared.
      opened = TrackPopupMenu(menu, trackFlags, pt.x, pt.y, 0, g_window, nullptr);
      if (g_chooser.hook) UnhookWindowsHookEx(g_chooser.hook);
      g_chooser.hook = 0;
      g_chooser.tracking = FALSE;
      if (shown) OedSetCustomizedItem(0);
      DropPendingPress();
    }
    OedFreeChooserMenu();
  }
  if (outline) DocSetCurrent(prev);
  return opened;
}

}  // namespace

HWND OedChooserWindow() { return g_window; }

void OedCloseChooser() {
  // Posted, so the message being handled finishes first. Each call closes one level.
  if (g_window) PostMessage(g_window, WM_KEYDOWN, VK_ESCAPE, 0);
  g_chooser.highlight = 0;
}

BOOL OedOpenDialogMenu(HOUTLINE outline, HITEM item, HWND hostWindow, UINT trackFlags) {
  // A deferred opening whose release went elsewhere (the capture was taken away) is forgotten.
  if (g_chooser.deferred && GetCapture() != g_window) g_chooser.deferred = FALSE;
  if (!g_window || !item || g_chooser.tracking || g_chooser.deferred) return FALSE;
  // A menu opened with the button down would take the coming release as a choice. The arguments
  // are kept, and the capture brings the release to the chooser window wherever the pointer is;
  // TRUE then means that the menu is still to open.
  if (ButtonDown()) {
    g_pending = {outline, item, hostWindow, trackFlags};
    g_chooser.deferred = TRUE;
    SetCapture(g_window);
    return TRUE;
  }
  return Track(outline, item, hostWindow, trackFlags);
}

// Commits a pending edit first, then finds the window's item. For the editor's own outline the
// item is brought into view and 0 is passed on, meaning the current outline.
BOOL OedOpenWindowChooser(HWND designWindow, UINT trackFlags) {
  if (!EdcCommitPendingEdit(FALSE)) return FALSE;
  HITEM item = WobWindowItem(designWindow);
  if (!item) return FALSE;
  // A window of an outline the editor does not show opens the chooser on its own outline.
  HOUTLINE outline = WobWindowOutline(designWindow);
  if (!outline || FedIsCurrentOutline(outline)) {
    OedShowItem(item, TRUE, TRUE);
    outline = 0;
  }
  return OedOpenDialogMenu(outline, item, 0, trackFlags);
}

LRESULT OEDDIALOGMENUWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      g_window = hwnd;
      return 0;
    case WM_DESTROY:
      // The custom commands live as long as the chooser window.
      OedClearCustomCmds();
      if (g_window == hwnd) g_window = 0;
      break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_CANCELMODE:
      if (g_chooser.deferred) {
        // The flag is cleared and the capture released before Track runs its own message loop.
        // WM_CANCELMODE drops the waiting opening without a menu.
        g_chooser.deferred = FALSE;
        ReleaseCapture();
        if (msg != WM_CANCELMODE) Track(g_pending.outline, g_pending.item, g_pending.host, g_pending.trackFlags);
        return 0;
      }
      break;
    case WM_MENUSELECT: {
      UINT flags = LOWORD((DWORD)lParam);
      // Flags of 0xFFFF tell that the menu has closed. For a popup entry wParam is no command id,
      // so neither it nor a separator may become the highlight.
      if (flags == 0xFFFF || (flags & (MF_POPUP | MF_SEPARATOR))) {
        g_chooser.highlight = 0;
      } else {
        g_chooser.highlight = (UINT)wParam;
        g_chooser.selectFlags = flags;
        g_chooser.highlightMenu = (HMENU)HIWORD((DWORD)lParam);
      }
      return 0;
    }
    case WM_INITMENUPOPUP:
      // The first entry of a new level is preset, so Space or Enter can run it before the menu
      // reports a selection. GetMenuItemID gives -1 for an entry that opens a submenu, which
      // counts as none.
      g_chooser.highlight = GetMenuItemID((HMENU)wParam, 0);
      if (g_chooser.highlight == (UINT)-1) g_chooser.highlight = 0;
      g_chooser.highlightMenu = (HMENU)wParam;
      g_chooser.selectFlags = 0;
      g_chooser.lastDrawnList = -1;
      return 0;
    case WM_INITMENU:
      g_chooser.highlight = 0;
      return 0;
    case WM_MEASUREITEM:
      MeasureEntry((MEASUREITEMSTRUCT*)lParam);
      return TRUE;
    case WM_DRAWITEM:
      DrawEntry((DRAWITEMSTRUCT*)lParam);
      return TRUE;
    case WM_COMMAND:
      OedChooserCommand((UINT)wParam);
      return 0;
    case WM_EXITMENULOOP:
      g_chooser.highlight = 0;
      return 0;
    case kOedTypedValueMessage:
      // The cast to short keeps an entry index of -1 negative, so that the range check can reject
      // it instead of seeing 65535.
      StoreTyped((HLOCAL)wParam, (short)LOWORD((DWORD)lParam), (HOUTLINE)HIWORD((DWORD)lParam));
      return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}
