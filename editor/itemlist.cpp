// Owner-drawn item lists: the icon strip and its mask, the type-icon lookup, the drawing of one
// entry, outline-item entries and the list helpers. The strip is a grid: columns at x = 2, 21,
// 40, 59, 78, 97, 116, 135, 153, 172, 191, 210 and rows at y = 23 + 18 n, with a top row at y = 5
// for the document root, the Application Description and the included marker. Its pixels of the
// key colour (magenta) are transparent: at load time they become black in the image and white in
// the mask, so that an icon is drawn by AND with the mask, then XOR with the image.
#include "editor/itemlist.h"

#include <cstring>
#include <string>

#include "compiler/clsname.h"
#include "editor/edit.h"
#include "editor/oed.h"
#include "editor/view.h"
#include "outline/attr.h"
#include "outline/inherit.h"
#include "outline/itype.h"
#include "outline/tree.h"
#include "platform/win/controls/controls.h"
#include "platform/win/gdi/gdi.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/kernel/resource.h"
#include "platform/win/user/user.h"
#include "resources/fdxids.h"

namespace {

constexpr COLORREF kKeyColour = RGB(255, 0, 255);
// Left pixel edges of the strip's columns. They are spelled out because the spacing is uneven:
// neighbours lie 19 pixels apart except from 135 to 153, which is 18, so a column cannot be
// computed by multiplication as a row can.
constexpr int kSectionCol = 2, kStatementCol = 21, kFunctionCol = 40, kMenuCol = 59,
              kDataTypeCol = 78, kConstantCol = 97, kDeclCol = 116, kSettingCol = 135,
              kWindowCol = 153, kClassCol = 172, kParameterCol = 191, kLibraryCol = 210;
// Top pixel of grid row n, counted from 0 below the special top row: Row(0) is 23, Row(7) is 149,
// Row(24) is 455.
constexpr short Row(int n) { return (short)(23 + 18 * n); }

// Maps an item type to the top left corner of its icon, in pixels of the strip and not in grid
// numbers.
struct IconEntry {
  WORD type;
  short x, y;
};
// One entry per item type that has an icon, in type order. The data types of column 78 move to
// the Parameters or constants column by their parent (TypeIconCell).
const IconEntry kIcons[] = {
    {ITYP_FormWindow, kWindowCol, Row(7)},       {ITYP_TableWindow, kWindowCol, Row(6)},
    {ITYP_ChildTable, kWindowCol, Row(6)},       {ITYP_Field, kWindowCol, Row(5)},
    {ITYP_MultilineText, kWindowCol, Row(3)},    {ITYP_PushButton, kWindowCol, Row(0)},
    {ITYP_RadioButton, kWindowCol, Row(10)},     {ITYP_CheckBox, kWindowCol, Row(9)},
    {ITYP_GroupBox, kWindowCol, Row(1)},         {ITYP_HorizScrollBar, kWindowCol, Row(20)},
    {ITYP_VertScrollBar, kWindowCol, Row(21)},   {ITYP_BkgdText, kWindowCol, Row(2)},
    {ITYP_TableColumn, kWindowCol, Row(4)},      {ITYP_ListBox, kWindowCol, Row(11)},
    {ITYP_ComboBox, kWindowCol, Row(12)},        {ITYP_Frame, kWindowCol, Row(13)},
    {ITYP_Line, kWindowCol, Row(14)},            {ITYP_Pict, kWindowCol, Row(15)},
    {ITYP_MDIWindow, kWindowCol, Row(16)},       {ITYP_OptButton, kWindowCol, Row(17)},
    {ITYP_SpinField, kWindowCol, Row(18)},       {ITYP_CustControl, kWindowCol, Row(19)},
    {ITYP_AppActions, kStatementCol, Row(15)},   {ITYP_BooleanVar, kDataTypeCol, Row(0)},
    {ITYP_BreakStmt, kStatementCol, Row(8)},     {ITYP_Constants, kSectionCol, Row(2)},
    {ITYP_DateTimeVar, kDataTypeCol, Row(1)},    {ITYP_DBInclude, kLibraryCol, Row(2)},
    {ITYP_Description, kSectionCol, Row(11)},    {ITYP_DesignOptions, kSectionCol, Row(10)},
    {ITYP_DialogBox, kWindowCol, Row(8)},        {ITYP_ElseIfStmt, kStatementCol, Row(1)},
    {ITYP_ElseStmt, kStatementCol, Row(2)},      {ITYP_ExtBoolean, kDataTypeCol, Row(0)},
    {ITYP_ExtDateTime, kDataTypeCol, Row(1)},    {ITYP_ExtFile, kDataTypeCol, Row(2)},
    {ITYP_ExtFunctions, kSectionCol, Row(4)},    {ITYP_ExtFunName, kFunctionCol, Row(1)},
    {ITYP_ExtLongString, kDataTypeCol, Row(3)},  {ITYP_ExtNumber, kDataTypeCol, Row(4)},
    {ITYP_ExtParameters, kSectionCol, Row(17)},  {ITYP_ExtReturns, kSectionCol, Row(18)},
    {ITYP_ExtSqlHandle, kDataTypeCol, Row(5)},   {ITYP_ExtString, kDataTypeCol, Row(6)},
    {ITYP_ExtTemplate, kDataTypeCol, Row(9)},    {ITYP_ExtWindow, kDataTypeCol, Row(7)},
    {ITYP_FileVar, kDataTypeCol, Row(2)},        {ITYP_FormContents, kSectionCol, Row(12)},
    {ITYP_FormVariables, kDeclCol, Row(0)},      {ITYP_FunctionCall, kStatementCol, Row(4)},
    {ITYP_Globals, kSectionCol, Row(0)},         {ITYP_IfStmt, kStatementCol, Row(0)},
    {ITYP_Libraries, kSectionCol, Row(1)},       {ITYP_IncludeFile, kLibraryCol, Row(1)},
    {ITYP_IntFunctions, kSectionCol, Row(5)},    {ITYP_IntFunName, kFunctionCol, Row(0)},
    {ITYP_IntLocals, kDeclCol, Row(3)},          {ITYP_IntParameters, kSectionCol, Row(17)},
    {ITYP_IntReturns, kSectionCol, Row(18)},     {ITYP_JumpCase, kStatementCol, Row(10)},
    {ITYP_JumpDefault, kStatementCol, Row(11)},  {ITYP_JumpStmt, kStatementCol, Row(9)},
    {ITYP_LibraryName, kLibraryCol, Row(3)},     {ITYP_LongStringVar, kDataTypeCol, Row(3)},
    {ITYP_LoopStmt, kStatementCol, Row(6)},      {ITYP_MDIContents, kSectionCol, Row(12)},
    {ITYP_Menu, kMenuCol, Row(0)},               {ITYP_MenuColumn, kMenuCol, Row(5)},
    {ITYP_MenuItem, kMenuCol, Row(2)},           {ITYP_MenuRow, kMenuCol, Row(6)},
    {ITYP_MenuSeparator, kMenuCol, Row(3)},      {ITYP_NumberVar, kDataTypeCol, Row(4)},
    {ITYP_OnActions, kSectionCol, Row(13)},      {ITYP_OnMessage, kStatementCol, Row(12)},
    {ITYP_OnSqlError, kStatementCol, Row(13)},   {ITYP_PopupMenu, kMenuCol, Row(1)},
    {ITYP_Remark, kStatementCol, Row(14)},       {ITYP_ReturnStmt, kStatementCol, Row(5)},
    {ITYP_RetBooleanVar, kDataTypeCol, Row(0)},  {ITYP_RetDateTimeVar, kDataTypeCol, Row(1)},
    {ITYP_RetFileVar, kDataTypeCol, Row(2)},     {ITYP_RetLongStringVar, kDataTypeCol, Row(3)},
    {ITYP_RetNumberVar, kDataTypeCol, Row(4)},   {ITYP_RetSqlHandleVar, kDataTypeCol, Row(5)},
    {ITYP_RetStringVar, kDataTypeCol, Row(6)},   {ITYP_RetWindowVar, kDataTypeCol, Row(7)},
    {ITYP_SetStmt, kStatementCol, Row(3)},       {ITYP_SqlHandleVar, kDataTypeCol, Row(5)},
    {ITYP_StringVar, kDataTypeCol, Row(6)},      {ITYP_SystemConstants, kSectionCol, Row(3)},
    {ITYP_TableContents, kSectionCol, Row(12)},  {ITYP_UserConstants, kSectionCol, Row(3)},
    {ITYP_Variables, kDataTypeCol, Row(8)},      {ITYP_WhileStmt, kStatementCol, Row(7)},
    {ITYP_WindowDefs, kSettingCol, Row(0)},      {ITYP_WindowVar, kDataTypeCol, Row(7)},
    {ITYP_Formats, kSectionCol, Row(8)},         {ITYP_NumberFormat, kSettingCol, Row(1)},
    {ITYP_DateTimeFormat, kSettingCol, Row(2)},  {ITYP_DerivedFrom, kSectionCol, Row(19)},
    {ITYP_ClassDefines, kSectionCol, Row(6)},    {ITYP_ClassFunction, kClassCol, Row(24)},
    {ITYP_ClassDialogBox, kClassCol, Row(8)},    {ITYP_ClassFormWindow, kClassCol, Row(7)},
    {ITYP_ClassTableWindow, kClassCol, Row(6)},  {ITYP_ClassChildTable, kClassCol, Row(6)},
    {ITYP_ClassField, kClassCol, Row(5)},        {ITYP_ClassMultilineText, kClassCol, Row(3)},
    {ITYP_ClassPushButton, kClassCol, Row(0)},   {ITYP_ClassRadioButton, kClassCol, Row(10)},
    {ITYP_ClassCheckBox, kClassCol, Row(9)},     {ITYP_ClassHorizScrollBar, kClassCol, Row(20)},
    {ITYP_ClassVertScrollBar, kClassCol, Row(21)}, {ITYP_ClassTableColumn, kClassCol, Row(4)},
    {ITYP_ClassListBox, kClassCol, Row(11)},     {ITYP_ClassComboBox, kClassCol, Row(12)},
    {ITYP_ClassPict, kClassCol, Row(15)},        {ITYP_ClsObjFunction, kFunctionCol, Row(3)},
    {ITYP_BaseClassRef, kFunctionCol, Row(4)},   {ITYP_InstanceVars, kDeclCol, Row(2)},
    {ITYP_FormToolBar, kWindowCol, Row(24)},     {ITYP_WindowsMenu, kMenuCol, Row(4)},
    {ITYP_LumoraChildTable, kWindowCol, Row(23)}, {ITYP_LumoraTableWindow, kWindowCol, Row(22)},
    {ITYP_WindowFunctions, kSectionCol, Row(7)}, {ITYP_ClassFunctions, kSectionCol, Row(7)},
    {ITYP_ClassVars, kDeclCol, Row(1)},          {ITYP_StaticVars, kDeclCol, Row(4)},
    {ITYP_ClassCustControl, kClassCol, Row(19)}, {ITYP_ClassSpinField, kClassCol, Row(18)},
    {ITYP_ClassOptButton, kClassCol, Row(17)},   {ITYP_ClassMDIWindow, kClassCol, Row(16)},
    {ITYP_ClassLumoraChildTable, kClassCol, Row(23)}, {ITYP_ClassLumoraTableWindow, kClassCol, Row(22)},
    {ITYP_NamedPopupMenu, kMenuCol, Row(7)},     {ITYP_PopupMenuName, kMenuCol, Row(8)},
    {ITYP_NamedPopupMenuList, kSectionCol, Row(9)}, {ITYP_ClassBkgdText, kClassCol, Row(2)},
    {ITYP_ClassGroupBox, kClassCol, Row(1)},     {ITYP_ClassLine, kClassCol, Row(14)},
    {ITYP_ClassFrame, kClassCol, Row(13)},       {ITYP_WindowParameters, kSectionCol, Row(16)},
    {ITYP_TextItem, kStatementCol, Row(16)},     {ITYP_Resources, kLibraryCol, Row(0)},
    {ITYP_ResBitmap, kLibraryCol, Row(4)},       {ITYP_ResIcon, kLibraryCol, Row(5)},
    {ITYP_ResCursor, kLibraryCol, Row(6)},       {ITYP_ResFile, kLibraryCol, Row(7)},
    {ITYP_SelectInclude, kLibraryCol, Row(8)},
};

// Binary search over the half-open range lo to hi, so kIcons must stay in ascending numeric order
// of type. An entry added out of order can be missed, and its type then gets the fallback cell of
// OedTypeIconCell. Returns null for a type without an entry.
const IconEntry* FindIcon(WORD type) {
  size_t lo = 0, hi = sizeof kIcons / sizeof kIcons[0];
  while (lo < hi) {
    size_t mid = (lo + hi) / 2;
    if (kIcons[mid].type == type) return &kIcons[mid];
    // The middle entry has already been compared, so the lower bound moves past it. This keeps the
    // range shrinking even when it holds a single entry.
    if (kIcons[mid].type < type) lo = mid + 1;
    else hi = mid;
  }
  return nullptr;
}

// The strip as loaded, and the image and mask made from it.
HBITMAP g_strip, g_image, g_mask;
// Memory DCs that keep the image and the mask selected between draws. g_imageDC also tells whether
// the strip is loaded: OedLoadViewBitmaps returns early when it is set, and DrawIcon draws nothing
// when it is null.
HDC g_imageDC, g_maskDC;
// The bitmaps the two DCs held when created. They go back in before the DCs are deleted, which
// releases g_image and g_mask for deletion.
HGDIOBJ g_imageOld, g_maskOld;
int g_stripWidth, g_stripHeight;

// Copes with a half-built state, since OedLoadViewBitmaps calls it after a failure at whatever
// step: each handle is tested before use. The order matters, because GDI does not delete a bitmap
// that is still selected into a DC, so the DCs go first.
void FreeStrip() {
  if (g_imageDC) {
    SelectObject(g_imageDC, g_imageOld);
    DeleteDC(g_imageDC);
  }
  if (g_maskDC) {
    SelectObject(g_maskDC, g_maskOld);
    DeleteDC(g_maskDC);
  }
  for (HBITMAP b : {g_strip, g_image, g_mask})
    if (b) DeleteObject(b);
  // Clearing the handles makes a second call harmless and lets OedLoadViewBitmaps load the strip
  // again later.
  g_strip = g_image = g_mask = 0;
  g_imageDC = g_maskDC = 0;
}

// Builds g_image and g_mask from g_strip, which must be loaded already. On failure just the local
// source DC is released here; whatever globals were created stay set, and the caller must run
// FreeStrip.
BOOL MakeImageAndMask() {
  BITMAP bm = {};
  if (!GetObject(g_strip, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) return FALSE;
  g_stripWidth = bm.bmWidth;
  g_stripHeight = bm.bmHeight;
  HDC src = CreateCompatibleDC(0);
  g_imageDC = CreateCompatibleDC(0);
  g_maskDC = CreateCompatibleDC(0);
  if (!src || !g_imageDC || !g_maskDC) {
    if (src) DeleteDC(src);
    return FALSE;
  }
  // Colour bitmaps of the screen's depth (a new memory DC holds a monochrome one).
  HDC screen = GetDC(0);
  g_image = CreateCompatibleBitmap(screen, bm.bmWidth, bm.bmHeight);
  g_mask = CreateCompatibleBitmap(screen, bm.bmWidth, bm.bmHeight);
  ReleaseDC(0, screen);
  if (!g_image || !g_mask) {
    DeleteDC(src);
    return FALSE;
  }
  // The strip is selected only while it is being copied, since a bitmap can be in one DC at a
  // time.
  HGDIOBJ old = SelectObject(src, g_strip);
  g_imageOld = SelectObject(g_imageDC, g_image);
  g_maskOld = SelectObject(g_maskDC, g_mask);
  // Copies one pixel at a time, which is slow but happens once per load. Drawing afterwards needs
  // just two blits per icon.
  for (int y = 0; y < bm.bmHeight; y++)
    for (int x = 0; x < bm.bmWidth; x++) {
      COLORREF c = GetPixel(src, x, y);
      // The match is exact, so a shade merely close to magenta stays opaque.
      BOOL clear = c == kKeyColour;
      SetPixel(g_imageDC, x, y, clear ? RGB(0, 0, 0) : c);
      SetPixel(g_maskDC, x, y, clear ? RGB(255, 255, 255) : RGB(0, 0, 0));
    }
  SelectObject(src, old);
  DeleteDC(src);
  return TRUE;
}

// The mask must be applied before the image. Under an opaque pixel the mask is black, so AND
// clears the target to 0 and XOR then puts in the icon's colour. Under a transparent pixel the
// mask is white, so AND keeps the target, and XOR with black leaves it as it was. In the reverse
// order the AND would wipe out the icon's own pixels.
void DrawIcon(HDC dc, int x, int y, POINT cell) {
  if (!g_imageDC) return;
  BitBlt(dc, x, y, kOedIconWidth, kOedIconHeight, g_maskDC, cell.x, cell.y, SRCAND);
  BitBlt(dc, x, y, kOedIconWidth, kOedIconHeight, g_imageDC, cell.x, cell.y, SRCINVERT);
}

// Measures in the control's own font, which a fresh DC does not have selected. Falls back to 16
// when the metrics cannot be read, as tm is zeroed beforehand.
int FontHeight(HWND list) {
  HDC dc = GetDC(list);
  HGDIOBJ old = SelectObject(dc, (HGDIOBJ)SendMessage(list, WM_GETFONT, 0, 0));
  TEXTMETRIC tm = {};
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(list, dc);
  return tm.tmHeight > 0 ? tm.tmHeight : 16;
}

// The text of a list entry (either kind of list).
std::string EntryText(HWND list, int index) {
  // A control without WS_BORDER is taken for a combo box, the same test as in OedListMessage. The
  // two must agree, or the length would be asked of one kind of control and the text of the other.
  BOOL combo = !(GetWindowLong(list, GWL_STYLE) & WS_BORDER);
  LRESULT len = SendMessage(list, combo ? (UINT)CB_GETLBTEXTLEN : (UINT)LB_GETTEXTLEN, (WPARAM)index, 0);
  // Covers both an empty entry and the negative error result for a bad index.
  if (len <= 0) return "";
  std::string s((size_t)len + 1, '\0');
  OedListMessage(list, LB_GETTEXT, (WPARAM)index, (LPARAM)&s[0]);
  // The length messages may report more than the text really has, so the string is cut at the
  // terminator actually written.
  s.resize(strlen(s.c_str()));
  return s;
}

}  // namespace

// ---- the icon strip ---------------------------------------------------------------------------

BOOL OedLoadViewBitmaps(HINSTANCE hInstance) {
  // Repeated calls are cheap and keep the bitmaps already made.
  if (g_imageDC) return TRUE;
  g_strip = LoadBitmap(hInstance, MAKEINTRESOURCE(IDB_ITEMTYPEICONS));
  // A failure in either step drops everything created so far, so no partial strip is left and a
  // later call can try again.
  if (!g_strip || !MakeImageAndMask()) {
    FreeStrip();
    return FALSE;
  }
  return TRUE;
}

void OedFreeViewBitmaps() { FreeStrip(); }

// Returns the strip cell for a type, adjusted by the parent's type for the data type column. For
// example ITYP_NumberVar is stored at (78, 95); below ITYP_IntParameters it becomes (191, 95) and
// below ITYP_UserConstants (97, 95), so these columns must keep the same row order. A type without
// an entry gets (0, 23).
POINT OedTypeIconCell(WORD type, WORD parentType) {
  if (type == ITYP_Application) return POINT{40, 5};
  const IconEntry* e = FindIcon(type);
  if (!e) return POINT{0, 23};
  POINT p{e->x, e->y ? e->y : 23};
  if (p.x == kDataTypeCol) {
    if (parentType == ITYP_ExtParameters || parentType == ITYP_IntParameters) p.x = kParameterCol;
    else if (parentType == ITYP_SystemConstants || parentType == ITYP_UserConstants) p.x = kConstantCol;
  }
  return p;
}

// The document root is answered first because it has a cell of its own in the top row. An item
// without a parent passes 0 as parent type, which leaves the column unshifted.
POINT OedTypeIconOrigin(HITEM item) {
  if (item == OutlDocRoot()) return POINT{21, 5};
  HITEM parent = OutlGetParent(item);
  return OedTypeIconCell(OutlItemType(item), parent ? OutlItemType(parent) : 0);
}

void OedIncludedIconCell(POINT* cell) {
  if (cell) *cell = POINT{2, 5};
}

// This cell, (40, 59), belongs to no type in kIcons, so it cannot be reached through
// OedTypeIconCell.
POINT OedBuiltinIconCell() { return POINT{kFunctionCol, Row(2)}; }

// ---- drawing ----------------------------------------------------------------------------------

BOOL OedDrawListEntry(HWND list, UINT msg, LPARAM info, const OedListEntry* entry) {
  if (msg == WM_MEASUREITEM) {
    MEASUREITEMSTRUCT* mis = (MEASUREITEMSTRUCT*)info;
    if (!mis) return FALSE;
    int h = kOedIconHeight + 2, text = FontHeight(list);
    // The taller of icon and text wins. The icon counts with 2 extra pixels, so icons in
    // neighbouring rows do not touch.
    mis->itemHeight = (UINT)(h > text ? h : text);
    return TRUE;
  }
  if (msg != WM_DRAWITEM) return FALSE;
  const DRAWITEMSTRUCT* dis = (const DRAWITEMSTRUCT*)info;
  if (!dis || !entry) return FALSE;
  HDC dc = dis->hDC;
  RECT r = dis->rcItem;
  BOOL selected = (dis->itemState & ODS_SELECTED) != 0;
  BOOL focus = (dis->itemState & ODS_FOCUS) != 0;
  // Background, icons and text are repainted for a full redraw or a selection change. A change of
  // focus alone skips this part.
  if (dis->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
    COLORREF back = GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
    HBRUSH brush = CreateSolidBrush(back);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    int x = r.left + 1 + entry->indent * kOedIconWidth;
    int iconY = r.top + (r.bottom - r.top - kOedIconHeight) / 2;
    // The second icon starts one and a half icon widths after the first. The limit of 2 guards the
    // icon array against a larger count.
    for (int i = 0; i < entry->icons && i < 2; i++)
      DrawIcon(dc, x + i * kOedIconWidth * 3 / 2, iconY, entry->icon[i]);
    // Moves the text past the icons plus a gap of 3 pixels. Two icons take 3/2 + 1 = 5/2 widths:
    // if the width were 16, the second icon would start at 24 and the text at 43.
    if (entry->icons > 0) x += (entry->icons > 1 ? kOedIconWidth * 5 / 2 : kOedIconWidth) + 3;
    TEXTMETRIC tm = {};
    GetTextMetrics(dc, &tm);
    int textY = r.top + (r.bottom - r.top - tm.tmHeight) / 2;
    // A negative length means that the text is null-terminated and is to be measured here.
    int length = entry->length >= 0 ? entry->length : lstrlen(entry->text);
    // Without a tab stop of its own the entry uses eight average characters of the current font.
    // The stop is counted from x, the start of the text, so a second column lines up between
    // entries only when their indent and icon count agree.
    int tabs[1] = {entry->tabStop > 0 ? entry->tabStop : 8 * (tm.tmAveCharWidth > 0 ? tm.tmAveCharWidth : 8)};
    int oldMode = SetBkMode(dc, TRANSPARENT);
    COLORREF colour = selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : entry->colour;
    if (entry->disabled) {
      COLORREF gray = GetSysColor(COLOR_GRAYTEXT);
      // Plain grey text would look like normal text, or vanish, when the system's grey equals the
      // window text colour or the background just filled. GrayString dims the text by a pattern
      // instead; with a null output function it takes its data argument as the string itself.
      if (gray == GetSysColor(COLOR_WINDOWTEXT) || gray == back) {
        GrayString(dc, 0, nullptr, (LPARAM)entry->text, length, x, textY, 0, 0);
      } else {
        COLORREF old = SetTextColor(dc, gray);
        TabbedTextOut(dc, x, textY, entry->text, length, 1, tabs, x);
        SetTextColor(dc, old);
      }
    } else {
      COLORREF old = SetTextColor(dc, colour);
      TabbedTextOut(dc, x, textY, entry->text, length, 1, tabs, x);
      SetTextColor(dc, old);
    }
    SetBkMode(dc, oldMode);
  }
  if (focus && (dis->itemAction & (ODA_DRAWENTIRE | ODA_FOCUS))) {
    RECT f = r;
    // With this extended style bit set, the right edge of the focus rectangle is pushed 30000
    // pixels from the left one, so that its right side does not cut through the entry's text.
    if (GetWindowLong(list, GWL_EXSTYLE) & 0x10) f.right = f.left + 30000;
    DrawFocusRect(dc, &f);
  }
  return TRUE;
}

// Composes the one-line text of an item: the label and a space if wanted, then the first line of
// the value. Returns the number of characters stored without the terminator. The result is cut to
// fit, so a buffer of 256 holds at most 255 characters, and it is terminated whenever buffer and
// size are usable.
int OedItemLineText(HITEM item, char* buffer, int size, BOOL withLabel) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = 0;
  if (!item) return 0;
  std::string s;
  if (withLabel) {
    // Label and value come with explicit lengths, which are used instead of relying on a
    // terminator.
    WORD len = 0;
    const char* label = OutlGetItemLabel(item, &len, nullptr, nullptr);
    if (label && len) s.assign(label, len).append(" ");
  }
  WORD len = 0;
  const char* v = AttrGetItemValueText(item, ITYP_OWN_VALUE, TRUE, &len);
  if (v) {
    std::string value(v, len);
    // When there is no line break, find_first_of gives npos and substr then takes the whole value.
    size_t eol = value.find_first_of("\r\n");
    s += value.substr(0, eol);
  }
  int n = (int)s.size() < size - 1 ? (int)s.size() : size - 1;
  memcpy(buffer, s.data(), (size_t)n);
  buffer[n] = 0;
  return n;
}

// Decides for OedDrawItemListEntry whether the label goes before the value: for a tool bar and for
// direct children of the window defaults item (ITYP_WindowDefs).
BOOL OedIsLabelledItem(HITEM item) {
  if (!item) return FALSE;
  HITEM parent = OutlGetParent(item);
  return OutlItemType(item) == ITYP_FormToolBar || (parent && OutlItemType(parent) == ITYP_WindowDefs);
}

// Turns an outline item into an OedListEntry and lets OedDrawListEntry paint it. With
// OED_ITEMLIST_OWNTEXT the text is the list's own string, while icon and colour still come from
// the item.
BOOL OedDrawItemListEntry(HWND list, UINT msg, LPARAM info, HITEM item, int indent, UINT flags) {
  OedListEntry e;
  e.indent = indent;
  // Measuring must be answered before the checks below: info then points to a MEASUREITEMSTRUCT,
  // and no item is needed.
  if (msg == WM_MEASUREITEM) return OedDrawListEntry(list, msg, info, &e);
  const DRAWITEMSTRUCT* dis = (const DRAWITEMSTRUCT*)info;
  // An itemID of -1 is what Windows sends for a list without entries, so there is nothing to draw.
  if (msg != WM_DRAWITEM || !dis || dis->itemID == (UINT)-1 || !item) return FALSE;
  char text[256];
  // Declared at function level because e.text points into it until the drawing call at the end has
  // returned.
  std::string own;
  if (item == OutlDocRoot()) {
    LoadString(KrnProgramInstance(), 5012, text, sizeof text);
    e.colour = GetSysColor(COLOR_WINDOWTEXT);
  } else {
    e.colour = OedItemTextColor(item);
    if (flags & OED_ITEMLIST_OWNTEXT) own = EntryText(list, (int)dis->itemID);
    else OedItemLineText(item, text, sizeof text, OedIsLabelledItem(item));
  }
  // The document root shows its resource string even when the caller asked for the list's own
  // text, matching the branch above.
  e.text = (flags & OED_ITEMLIST_OWNTEXT) && item != OutlDocRoot() ? own.c_str() : text;
  e.icon[0] = OedTypeIconOrigin(item);
  e.icons = 1;
  // An included item gets the marker as a second icon, to the right of its type icon.
  if (OutlIsIncludedItem(item)) {
    OedIncludedIconCell(&e.icon[1]);
    e.icons = 2;
  }
  return OedDrawListEntry(list, msg, info, &e);
}

// ---- list helpers -----------------------------------------------------------------------------

LRESULT OedListMessage(HWND control, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!control) return LB_ERR;
  if (!(GetWindowLong(control, GWL_STYLE) & WS_BORDER)) {
    static const UINT kMap[][2] = {
        {LB_ADDSTRING, CB_ADDSTRING},     {LB_INSERTSTRING, CB_INSERTSTRING},
        {LB_RESETCONTENT, CB_RESETCONTENT}, {LB_SETCURSEL, CB_SETCURSEL},
        {LB_GETCURSEL, CB_GETCURSEL},     {LB_GETTEXT, CB_GETLBTEXT},
        {LB_GETCOUNT, CB_GETCOUNT},       {LB_FINDSTRING, CB_FINDSTRING},
        {LB_GETITEMDATA, CB_GETITEMDATA}, {LB_SETITEMDATA, CB_SETITEMDATA},
    };
    for (const auto& m : kMap)
      if (m[0] == msg) return SendMessage(control, m[1], wParam, lParam);
  }
  return SendMessage(control, msg, wParam, lParam);
}

// Moves the selection to the first entry that begins with the typed text, ignoring case. TRUE
// means the selection was moved; empty text, no match and a match already selected all give FALSE.
BOOL OedSelectListByText(HWND edit, HWND list) {
  char text[200];
  GetWindowText(edit, text, sizeof text);
  if (!text[0]) return FALSE;
  // Searching after index -1 starts at the first entry.
  LRESULT at = OedListMessage(list, LB_FINDSTRING, (WPARAM)-1, (LPARAM)text);
  if (at < 0 || at == OedListMessage(list, LB_GETCURSEL, 0, 0)) return FALSE;
  OedListMessage(list, LB_SETCURSEL, (WPARAM)at, 0);
  return TRUE;
}

BOOL OedListAddString(LPCSTR text, HWND list) {
  // A negative result covers both a general error and lack of space.
  return OedListMessage(list, LB_ADDSTRING, 0, (LPARAM)text) >= 0;
}

// Lists the classes a class may be derived from: those of the same type as the edited item's
// grandparent, plus functional classes, without the grandparent itself.
BOOL OedListClassesOfKind(WORD, HWND list) {
  HITEM owner = OutlGetGrandparent(OedEditedItem());
  if (!owner) return TRUE;
  struct Ctx {
    WORD kind;
    std::string own;
    HWND list;
  } ctx{OutlItemType(owner), "", list};
  char name[256];
  ClsGetClassName(owner, name, sizeof name);
  ctx.own = name;
  return ClsForEachClass(
      [](HITEM cls, void* p) -> BOOL {
        // The lambda captures nothing so that it can be passed as a plain callback; its data
        // travels through the void pointer. ctx lives on the stack, which suffices while the
        // enumeration runs inside this call.
        Ctx* c = (Ctx*)p;
        WORD t = OutlItemType(cls);
        if (t != c->kind && t != ITYP_ClassFunction) return TRUE;
        char n[256];
        ClsGetClassName(cls, n, sizeof n);
        // The class's own name is skipped but still reported as success, so FALSE from the
        // callback means that adding a name failed.
        return c->own == n || OedListAddString(n, c->list);
      },
      &ctx);
}

BOOL OedListNamedMenus(HWND list) {
  HITEM item = OedEditedItem();
  if (!item) return TRUE;
  return OutlEnumNamedMenus(item, [list](HITEM menu) {
    char name[256];
    // The value is copied into a bounded local buffer, and the list receives the name from there.
    AttrCopyValueText(menu, ITYP_OWN_VALUE, name, sizeof name);
    return OedListAddString(name, list);
  });
}

// Handles one class per call and adds its name when the type is the one wanted in record. A class
// of another type is passed over with TRUE, so that FALSE can stand for a missing record->list
// entry after a failed insert.
BOOL OedListClassNames(HITEM cls, OedClassNameRecord* record) {
  if (!record || OutlItemType(cls) != record->type) return TRUE;
  char name[256];
  ClsGetClassName(cls, name, sizeof name);
  // Index -1 appends at the end. Unlike LB_ADDSTRING, this message does not sort, so names stay in
  // the order of the calls.
  LRESULT at = OedListMessage(record->list, LB_INSERTSTRING, (WPARAM)-1, (LPARAM)name);
  if (at < 0) return FALSE;
  // Holds the position just after the new entry: a name inserted at index 4 leaves 5. A failed
  // insert leaves the field unchanged.
  record->index = (int)at + 1;
  return TRUE;
}
