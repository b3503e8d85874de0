// The engine's glue to table windows: the definition block, the hook slots the engine fills in
// every table it makes, the column windows bound to their items, and the notifications that
// become application events. Only messages and the procedures of message 1035 cross over to the
// table window.
#include "fed/designops.h"
#include "fed/tableglue.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "builtins/tables.h"
#include "fed/colors.h"
#include "fed/designer.h"
#include "fed/input.h"
#include "fed/lumora.h"
#include "fed/paint.h"
#include "fed/print.h"
#include "fed/realize.h"
#include "fed/taborder.h"
#include "fed/wob.h"
#include "fed/wspec.h"
#include "outline/attr.h"
#include "outline/doc.h"
#include "outline/itype.h"
#include "outline/tree.h"
#include "platform/vantor/picture.h"
#include "platform/win/gdi/gdi.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/user/user.h"
#include "shell/geometry.h"

namespace {

enum : WORD { kNo = 0, kYes = 1 };
enum : WORD { kJustCenter = 1, kJustRight = 2 };
enum : WORD { kFmtInvisible = 5, kFmtLower = 8, kFmtUpper = 9 };
enum : WORD { kTypeNumber = 2 };
enum : WORD { kViewField = 1 };   // TableView choice "Field"
enum : LONG { kNotHandled = 0x7FFFFFFF };
enum : UINT {
  KOM_FetchRow = 0x2007, KOM_CountRows = 0x2011, KOM_EndCellTab = 0x2018, KOM_FetchRowDone = 0x202D,
  KOM_LumoraSelect = 0x2036, KOM_LumoraDoDetails = 0x2037,
};
// Column flags of the block.
enum : DWORD {
  kColVisible = 0x1, kColEditable = 0x2, kColSelected = 0x4, kColInvisibleText = 0x10, kColRightJustify = 0x80,
  kColCenterJustify = 0x100, kColUppercase = 0x400, kColLowercase = 0x800, kColEngine = 0x10000,
};
constexpr int kTitleMax = 254;
constexpr int kDefaultWidthChars = 12;
constexpr WORD kDefaultDataLength = 100;
// Row flags the row-mark painter reads.
// The table's hit-test codes: column edges, moving strips, the row header's edge, the header
// band and the insertion edges, all of which the table handles itself.
constexpr WPARAM kHitAnyOwn = 31;
enum : WORD { kRowEdited = 0x4, kRowNew = 0x8, kRowMarkDeleted = 0x20, kRowHideMarks = 0x40 };

// The column items of a table item, in outline order.
std::vector<HITEM> ColumnItems(HITEM tableItem) {
  std::vector<HITEM> items;
  HITEM contents = OutlFindChild(tableItem, ITYP_TableContents, FALSE);
  for (HITEM c = contents ? OutlGetFirstChild(contents) : 0; c; c = OutlGetNextSibling(c))
    if (OutlItemType(c) == ITYP_TableColumn) items.push_back(c);
  return items;
}

// The column record of each column item: the stored column number (low 12 bits of tag 11) when
// the item has one that is below the column count and not taken already; else, in outline
// order, the lowest record still free. A number read from a damaged or edited file never picks
// a record outside the block.
std::vector<int> ColumnSlots(const std::vector<HITEM>& items) {
  size_t n = items.size();
  std::vector<int> slot(n, -1);
  std::vector<bool> used(n, false);
  for (size_t k = 0; k < n; k++) {
    BYTE b[2];
    if (!AttrGet(items[k], ATAG_DLGITEM, b, 2)) continue;
    size_t number = GetWord(b, 0) & 0x0FFF;
    if (number < n && !used[number]) slot[k] = (int)number, used[number] = true;
  }
  size_t next = 0;
  for (size_t k = 0; k < n; k++) {
    if (slot[k] >= 0) continue;
    while (used[next]) next++;
    slot[k] = (int)next;
    used[next] = true;
  }
  return slot;
}

BOOL IsIncluded(HITEM item) { return OutlIsIncludedItem(item); }

void FillColumn(HOUTLINE outline, HITEM item, BYTE* rec, BYTE* title, FARPTR titleFar, SIZE cs) {
  LONG units = 0;
  int width = cs.cx * kDefaultWidthChars;
  int wi = 0;
  if (AttrCacheGetInt(outline, item, ITYP_ColumnWidth, &wi) != 1 &&
      AttrCacheGetLong(outline, item, ITYP_ColumnWidth, ATAG_COORD, &units))
    width = WobUnitsToPixels(units, cs, FALSE);
  SetWord(rec, wtcWidth, (WORD)std::max(width, 0));

  int length = 0;
  WORD status = AttrCacheGetInt(outline, item, ITYP_DataLength, &length);
  WORD maxLength = status == 1 || length <= 0 ? kDefaultDataLength : (WORD)length;
  char mask[256] = "";
  if (AttrCacheGetWord(outline, item, ITYP_DataType) == kTypeNumber &&
      AttrCacheGetText(outline, item, ITYP_InputMask, mask, sizeof mask) && mask[0])
    maxLength = (WORD)(maxLength + MaskLiteralCount(mask));
  SetWord(rec, wtcMaxLength, maxLength);

  DWORD flags = kColEngine;
  if (AttrCacheGetWord(outline, item, ITYP_Visible) != kNo) {
    flags |= kColVisible;
    if (AttrCacheGetWord(outline, item, ITYP_Editable) != kNo) flags |= kColEditable;
  }
  switch (AttrCacheGetWord(outline, item, ITYP_Format)) {
    case kFmtInvisible: flags |= kColInvisibleText; break;
    case kFmtUpper: flags |= kColUppercase; break;
    case kFmtLower: flags |= kColLowercase; break;
  }
  switch (AttrCacheGetWord(outline, item, ITYP_Justify)) {
    case kJustRight: flags |= kColRightJustify; break;
    case kJustCenter: flags |= kColCenterJustify; break;
  }
  SetDword(rec, wtcFlags, flags);
  rec[wtcCellType] = 0;

  std::vector<char> text(AttrGetTextLength(item, ITYP_ColumnTitle) + 2u, 0);
  AttrGetChildText(item, ITYP_ColumnTitle, text.data(), (int)text.size());
  size_t len = std::min<size_t>(strlen(text.data()), kTitleMax);
  memcpy(title, text.data(), len);
  title[len] = 0;
  SetDword(rec, wtcTitle, titleFar);
}

HWND ColumnWindow(HWND table, int index) {
  return (HWND)SendMessage(table, TGM_GETCOLUMNWINDOW, (WPARAM)index, 0);
}

HBITMAP g_marks[3];
HDC g_markDC;
}  // namespace

void WobFreeTableMarks() {
  if (g_markDC) DeleteDC(g_markDC);
  for (HBITMAP& b : g_marks)
    if (b) DeleteObject(b), b = 0;
  g_markDC = 0;
}

// ---- the definition block ------------------------------------------------------------------

HGLOBAL WobMakeTableSpec(HOUTLINE outline, HITEM tableItem, BOOL fRunMode) {
  WobOutlineScope in(outline);
  // A Lumora table takes its columns from its column settings, and one more for the row
  // identifier.
  BOOL lumora = OutlIsLumoraItem(tableItem);
  std::vector<HITEM> items = lumora ? std::vector<HITEM>() : ColumnItems(tableItem);
  size_t wanted = lumora ? WobLumoraColumnCount(outline, tableItem) + 1u : items.size();
  if (wanted > (0xFFFF - 67) / 280) {
    if (lumora) return 0;
    wanted = (0xFFFF - 67) / 280;
  }
  WORD n = (WORD)wanted;
  if (!lumora) items.resize(n);
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, WobTableSpecSize(n));
  if (!h) return 0;
  BYTE* b = (BYTE*)GlobalLock(h);
  FARPTR bFar = NativeToFar(b);

  SetWord(b, wtsColumns, n);
  if (fRunMode) {
    HITEM mem = OutlFindChild(tableItem, ITYP_TableMemSettings, TRUE);
    int rows = 0;
    if (mem && AttrCacheGetInt(outline, mem, ITYP_TableMemSize, &rows) == 0 && rows > 0)
      SetWord(b, wtsRowsInMemory, (WORD)std::clamp(rows, 78, 0xFFFF));
  }
  WORD view = 1;
  if (AttrCacheGetWord(outline, tableItem, ITYP_TableView) == kViewField)
    view = lumora && !OutlFindChild(tableItem, ITYP_BrowseBar, FALSE) ? 3 : 2;
  SetWord(b, wtsViewKind, view);

  BOOL included = IsIncluded(tableItem);
  WORD f1 = 0x0100 | 0x2000 | 0x4000 | 0x8000;
  if (fRunMode || (!included && !lumora)) f1 |= 0x02 | 0x04;
  if (fRunMode) {
    f1 |= 0x08;
    HITEM mem = OutlFindChild(tableItem, ITYP_TableMemSettings, TRUE);
    if (mem && AttrCacheGetWord(outline, mem, ITYP_TableMemDiscard) == kYes) f1 |= 0x10;
  } else {
    f1 |= 0x10 | 0x80;
    if (!lumora) f1 |= 0x20;
    if (!included && !lumora) f1 |= 0x40;
  }
  SetWord(b, wtsFlags1, f1);
  SetWord(b, wtsFlags2, 0x18);
  SetWord(b, wtsRowHdrFlags, 9);
  SetWord(b, wtsRowHdrWidth, (WORD)GetSystemMetrics(SM_CXHTHUMB));
  SetWord(b, wtsRowHdrColumn, 0xFFFF);

  if (lumora) {
    BOOL filled = WobLumoraColumnDefs(outline, tableItem, b, WobTableSpecSize(n));
    AttrCacheLoad(outline, tableItem);
    GlobalUnlock(h);
    if (filled) return h;
    WobFreeLumoraColumnData(h);
    GlobalFree(h);
    return 0;
  }
  SIZE cs = FedScreenCharSize();
  std::vector<int> slot = ColumnSlots(items);
  DWORD titles = wtsColumnRecords + (DWORD)wtsColumnBytes * n + 25;
  for (WORD k = 0; k < n; k++) {
    int r = slot[k];
    DWORD titleOff = titles + (DWORD)wtsTitleBytes * r;
    AttrCacheLoad(outline, items[k]);
    FillColumn(outline, items[k], b + wtsColumnRecords + wtsColumnBytes * r, b + titleOff,
               bFar + titleOff, cs);
  }
  AttrCacheLoad(outline, tableItem);
  GlobalUnlock(h);
  return h;
}

// ---- hook slots ----------------------------------------------------------------------------

void WobSetTableHook(HWND table, int slot, FARPROC proc) {
  SendMessage(table, TGM_SETHOOK, (WPARAM)slot, (LPARAM)proc);
}

BOOL WobInstallTableCallbacks(HWND table) {
  WobSetTableHook(table, TGH_NOTIFY, KrnProc(WobTableNotifyHook));
  WobSetTableHook(table, TGH_FETCHROW, KrnProc(WobFetchRowCallback));
  if (WobIsUserMode()) {
    WobSetTableHook(table, TGH_ROWCOUNT, KrnProc(WobTableRowCountHook));
    WobSetTableHook(table, TGH_ENDCELLTAB, KrnProc(WobTableEndCellTabHook));
    WobSetTableHook(table, TGH_ROWMARK, KrnProc(WobTableRowMarkHook));
  } else if (!WobIsRunMode(table)) {
    WobSetTableHook(table, TGH_INSERTCOLUMN, KrnProc(FedInsertColumnHook));
  }
  return TRUE;
}

void WobTableFontScaleHook(HFONT font, WORD* metrics) {
  SIZE cs = WobGetFontCharSize(font);
  metrics[0] = (WORD)cs.cx;
  metrics[1] = (WORD)cs.cy;
}

void FedTableSelectionPaint(HWND table, HDC hdc) {
  if (FedNeedsMark(table)) FedDrawSelectionMark(table, hdc, TRUE);
}

void FedInstallTableHooks(HWND table) {
  WobSetTableHook(table, TGH_INACTIVEMESSAGE, KrnProc(FedTableMessageHook));
  WobSetTableHook(table, TGH_PAINT, KrnProc(FedTableSelectionPaint));
  WobSetTableHook(table, TGH_SCROLL, KrnProc(FedTableScrollHook));
  SendMessage(table, TGM_SETFRAMEWIDTH, (WPARAM)GetSystemMetrics(SM_CXFRAME), 0);
}

BOOL FedTableScrollHook(HWND table, int* dxdy, RECT* rect) {
  if (!dxdy || !rect) return TRUE;
  // A horizontal scroll leaves the selection frame in place: the 6-pixel strip at the right
  // edge, and at the left one unless a row header stands there, are not moved but drawn again.
  constexpr int kStrip = 6;
  RECT scroll = *rect;
  bool left = false;
  if (dxdy[0] != 0) {
    scroll.right -= kStrip;
    if (!SendMessage(table, TGM_GETROWHDRFLAGS, 8, 0)) {
      scroll.left += kStrip;
      left = true;
    }
  }
  ScrollWindow(table, dxdy[0], dxdy[1], &scroll, &scroll);
  if (left) {
    RECT a = {rect->left, rect->top, rect->left + kStrip, rect->bottom};
    RECT b = {rect->right - kStrip, rect->top, rect->right, rect->bottom};
    InvalidateRect(table, &a, TRUE);
    InvalidateRect(table, &b, TRUE);
  } else {
    InvalidateRect(table, rect, TRUE);
  }
  return FALSE;
}

BOOL FedHookTableWindow(HWND table, BOOL fMakeRecord, BOOL fSelect, WORD objType) {
  BOOL active = SendMessage(table, TGM_ISACTIVE, 0, 0) != 0;
  if (fMakeRecord) {
    WobCreateParams p = {objType, (WORD)((active ? WCP_RUNMODE : 0) | (fSelect ? WCP_SELECT : 0)), nullptr};
    if (!FedCreateWindowRecord(table, &p)) return FALSE;
  }
  WobSetTableHook(table, TGH_ACTIVEMESSAGE, KrnProc(FedCommonWndHook));
  WobSetTableHook(table, TGH_VALIDATE, KrnProc(WobRowChangeHook));
  WobSetTableHook(table, TGH_COLOURS, KrnProc(ClrTableColors));
  WobSetTableHook(table, TGH_FONTSCALE, KrnProc(WobTableFontScaleHook));
  if (active) WobSetTableHook(table, TGH_EDITORMESSAGE, KrnProc(FedTableEditHook));
  for (int i = 0;; i++) {
    HWND column = ColumnWindow(table, i);
    if (!column) break;
    if (WobRecordHandle(column)) continue;
    WobCreateParams p = {kObjColumn, 0, nullptr};
    if (!FedCreateWindowRecord(column, &p)) return FALSE;
  }
  if (!active) FedInstallTableHooks(table);
  return TRUE;
}

BOOL WobBindColumnWindows(HOUTLINE outline, HITEM tableItem, HWND table) {
  WobOutlineScope in(outline);
  std::vector<HITEM> items = ColumnItems(tableItem);
  std::vector<int> slot = ColumnSlots(items);
  BOOL run = WobIsRunMode(table);
  for (size_t k = 0; k < items.size(); k++) {
    HWND column = ColumnWindow(table, slot[k]);
    if (!column) return FALSE;
    if ((size_t)slot[k] != k) SendMessage(column, TGM_SETCOLUMNPOS, 0, (LPARAM)k);
    WobItemRef ref = {items[k], outline};
    WobCreateParams p = {kObjColumn, (WORD)(run ? WCP_RUNMODE : 0), &ref};
    AttrCacheLoad(outline, items[k]);
    WobBindWindowToItem(column, &p);
  }
  return TRUE;
}

namespace {
// The system's colours changed, or a table on a 3-D form has its frame drawn.
void TableLookMessage(HWND hwnd, BOOL isTable, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_SYSCOLORCHANGE) {
    ClrSysColorChange();
    return;
  }
  if (msg != WM_SHOWWINDOW && msg != WM_WINDOWPOSCHANGING && msg != WM_NCPAINT) return;
  HWND parent = isTable ? GetParent(hwnd) : 0;
  if (parent && (GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD) && WobIsFormClass(parent) && WobTestFormFlags(parent, WFF_3D))
    FedPaint3dFrame(hwnd, msg, wParam, lParam);
}
}  // namespace

// ---- design-mode tables --------------------------------------------------------------------

BOOL FedTableWantsMouse(HWND table, POINT pt) {
  // While the designer drags or sizes, the mouse is its; while any window holds the capture,
  // the table's own drag goes on.
  if (FedDragInProgress()) return FALSE;
  if (GetCapture()) return TRUE;
  return SendMessage(table, TGM_HITTEST, kHitAnyOwn, MAKELPARAM(pt.x, pt.y)) != 0;
}

namespace {
// The design-mode handling of a press the table leaves to the designer: a form child table (or
// a column) as the designer's controls are; a top-level table selected, then moved or sized.
void DesignPress(HWND hwnd, BOOL formChild, WPARAM keys, LPARAM lParam) {
  POINT pt = {(int16_t)LOWORD(lParam), (int16_t)HIWORD(lParam)};
  if (!FedCommitDesignEdits() || !FedCommitInPlaceEdit()) return;
  WORD code = FedHitTest(hwnd, keys, pt);
  // A child table takes the press as the form's other controls do (numbered in tab-order mode).
  if (formChild) {
    FedDesignControlProc(hwnd, DefWindowProc, hwnd, WM_LBUTTONDOWN, keys, lParam);
    return;
  }
  if (code == FHC_TABORDER) return;
  if (code == FHC_MOVE) {
    if (FedAllowed(hwnd, FPM_SELECT)) {
      if (keys & MK_SHIFT) FedClickSelect(hwnd, TRUE);
      else if (WobIsSelected(hwnd)) FedNotify(hwnd, FNC_CLICKSELECTED, 0, 0, 0, 0);
      else FedClickSelect(hwnd, FALSE);
    }
    if (IsWindow(hwnd) && !WobIsClientPane(hwnd) && !(GetWindowLong(hwnd, GWL_STYLE) & WS_CAPTION) &&
        FedAllowed(hwnd, FPM_MOVE))
      SendMessage(hwnd, WM_SYSCOMMAND, SC_MOVE + HTCAPTION, lParam);
  } else if (code >= FHC_LEFT && code <= FHC_BOTTOMRIGHT) {
    SendMessage(hwnd, WM_SYSCOMMAND, SC_SIZE + (code - FHC_LEFT + 1), lParam);
  }
}
}  // namespace

BOOL FedTableMessageHook(LRESULT* result, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  *result = 0;
  BOOL isTable = WobIsTableClass(hwnd);
  HWND table = isTable ? hwnd : GetParent(hwnd);
  if (msg == WM_NCCREATE && !isTable && !WobRecordHandle(hwnd)) {
    WobCreateParams p = {kObjColumn, 0, nullptr};
    FedCreateWindowRecord(hwnd, &p);
  }
  BOOL windowMsg = msg < 0x0400 || msg >= 0x04C8;
  // (A column's creation record is the table's, not the engine's.)
  if (windowMsg && msg != WM_NCCREATE)
    if (auto pre = FedHook<FH_PREMESSAGE>())
      if (pre(result, hwnd, msg, wParam, lParam)) return TRUE;
  if (!IsWindow(hwnd)) return TRUE;
  BOOL formChild = !isTable || WobIsFormChild(hwnd);
  POINT pt = {(int16_t)LOWORD(lParam), (int16_t)HIWORD(lParam)};
  if (FedPaletteMessage(hwnd, msg, wParam, lParam, result) && msg == WM_QUERYNEWPALETTE) return TRUE;
  if (msg == WM_SHOWWINDOW && isTable) FedSetShownBit(hwnd, (BOOL)wParam);
  TableLookMessage(hwnd, isTable, msg, wParam, lParam);
  switch (msg) {
    case WM_PAINT:
      if (isTable && !formChild && FedPaintIconic(hwnd)) return TRUE;
      // On a form that shows its tab order, the tab-order box draws the table's number on it.
      if (formChild)
        if (HWND form = GetParent(table); form && WobIsActiveForm(form))
          if (HWND box = FedFindTabOrderBox(form)) PostMessage(box, FTM_DRAWBADGE, (WPARAM)hwnd, 0);
      break;
    case WM_SETCURSOR: {
      if (!isTable || (HWND)wParam != hwnd || LOWORD(lParam) != HTCLIENT) break;
      POINT at;
      GetCursorPos(&at);
      ScreenToClient(hwnd, &at);
      if (!FedTestStateFlags(FDS_TABORDER) && FedTableWantsMouse(hwnd, at)) break;
      FedHitTest(hwnd, 0, at);
      *result = TRUE;
      return TRUE;
    }
    case WM_QUERYDRAGICON:
      *result = (LRESULT)WobGetWindowIcon(hwnd);
      return TRUE;
    case WM_NCDESTROY:
      FedDestroyWindowRecord(hwnd);
      return FALSE;
    case WM_NCHITTEST:
    case WM_NCLBUTTONDBLCLK:
      // A table without a sizing frame takes the designer's edges.
      if (isTable && FedDesignNcMessage(result, hwnd, msg, wParam, lParam)) return TRUE;
      break;
    case WM_MOUSEMOVE:
      if (FedTableWantsMouse(table, pt)) break;
      if (formChild) *result = FedDesignControlProc(hwnd, DefWindowProc, hwnd, msg, wParam, lParam);
      return TRUE;
    case WM_LBUTTONDOWN:
      // A press the designer takes is not the table's as well.
      if (FedTestStateFlags(FDS_TABORDER) || !FedTableWantsMouse(table, pt)) {
        DesignPress(hwnd, formChild, wParam, lParam);
        return TRUE;
      }
      break;
    case WM_LBUTTONUP:
      if (formChild && !FedTableWantsMouse(table, pt)) FedDesignControlProc(hwnd, DefWindowProc, hwnd, msg, wParam, lParam);
      break;
  }
  // The designer's writing back of sizes and moves, closing and the end of a column's link.
  if (FedDesignTableMessage(result, hwnd, msg, wParam, lParam)) return TRUE;
  if (!IsWindow(hwnd)) return TRUE;
  if (windowMsg)
    if (auto post = FedHook<FH_POSTMESSAGE>()) return post(result, hwnd, msg, wParam, lParam);
  return FALSE;
}

// ---- the callbacks -------------------------------------------------------------------------

int WobFetchRowCallback(int, HWND table, LONG row) {
  LONG answer = WobSendAppMessage(table, KOM_FetchRow, 0, row);
  if (answer == kNotHandled) {
    // A table populated from a Sql Handle fetches the row itself; any other has it.
    BOOL handled = FALSE;
    answer = SqlTableFetchRow(table, row, &handled);
    if (!handled) answer = 1;
  }
  if (answer == 1) WobSendAppMessage(table, KOM_FetchRowDone, 0, row);
  return (int)answer;
}

LRESULT WobTableNotifyHook(HWND table, WORD code, int id) {
  FedTableNotify(table, code, id);
  if (!WobIsRunMode(table)) return 0;
  if (code == 1811 && SendMessage(table, TGM_GETROWHDRFLAGS, 1, 0)) {
    WORD focus[4] = {0, 0, 0, 0};
    if (SendMessage(table, TGM_GETFOCUS, 0, (LPARAM)focus))
      SendMessage(table, TGM_PAINTROWHEADERS, 0, MAKELONG(focus[0], focus[0]));
  } else if (code == 1830) {
    SendMessage(table, KOM_LumoraDoDetails, 0, 0);
  }
  return 0;
}

LONG WobTableRowCountHook(HWND table) {
  LONG answer = WobSendAppMessage(table, KOM_CountRows, 0, 0);
  if (answer != kNotHandled) return answer;
  LONG count = 0;
  return SqlTableResultSetCount(table, &count) ? count : -1;
}

BOOL WobTableEndCellTabHook(HWND table) {
  LONG row = (LONG)SendMessage(table, TGM_GETCONTEXTROW, 0, 0);
  LONG answer = WobSendAppMessage(table, KOM_EndCellTab, 0, row);
  return answer == kNotHandled ? 0 : (BOOL)answer;
}

void WobTableRowMarkHook(HWND, HDC hdc, WORD, WORD rowFlags, RECT* rect) {
  if (!rect || (rowFlags & kRowHideMarks)) return;
  int which = (rowFlags & kRowMarkDeleted) ? 0 : (rowFlags & kRowNew) ? 1 : (rowFlags & kRowEdited) ? 2 : -1;
  if (which < 0) return;
  if (!g_marks[which]) g_marks[which] = LoadBitmap(FedInstance(), MAKEINTRESOURCE(101 + which));
  if (!g_marks[which]) return;
  if (!g_markDC && !(g_markDC = CreateCompatibleDC(hdc))) return;
  BITMAP bm{};
  GetObject(g_marks[which], sizeof bm, &bm);
  int bw = bm.bmWidth, bh = bm.bmHeight;
  BOOL display = GetDeviceCaps(hdc, TECHNOLOGY) == DT_RASDISPLAY;
  int rw = rect->right - rect->left, rh = rect->bottom - rect->top;
  if (!display) {
    // On a printer the mark keeps its size on paper.
    int scale = WobDeviceScale(hdc);
    bw *= scale;
    bh *= scale;
  }
  if (bw <= 0 || bh <= 0 || rw <= 0 || rh <= 0) return;
  if (bw > rw || bh > rh) {
    // Scaled down by the larger ratio, keeping the aspect.
    if ((long)bw * rh > (long)bh * rw) bh = (int)((long)bh * rw / bw), bw = rw;
    else bw = (int)((long)bw * rh / bh), bh = rh;
  }
  int x = rect->left + (rw - bw) / 2, y = rect->top + (rh - bh) / 2;
  int saved = SaveDC(hdc);
  HGDIOBJ old = SelectObject(g_markDC, g_marks[which]);
  if (display) {
    HBRUSH brush = CreateSolidBrush(GetTextColor(hdc));
    HGDIOBJ oldBrush = SelectObject(hdc, brush);
    StretchBlt(hdc, x, y, bw, bh, g_markDC, 0, 0, bm.bmWidth, bm.bmHeight, 0xB8074A);
    SelectObject(hdc, oldBrush);
    DeleteObject(brush);
  } else {
    StretchBlt(hdc, x, y, bw, bh, g_markDC, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
  }
  SelectObject(g_markDC, old);
  RestoreDC(hdc, saved);
}

int WobRowChangeHook(HWND table, int oldColumn, int oldRow, int newColumn, int newRow) {
  LONG entered = newRow == -1 ? (LONG)(short)0x8000 : newRow;
  if (oldColumn != 0 || newColumn != 0 || oldRow == -1) {
    // The cell entered becomes the pending field; the one pending before is validated now.
    HWND column = newColumn > 0 ? GetDlgItem(table, newColumn) : 0;
    if (column) return FedValidateOnFocus(column, entered);
    return FedValidatePending(table, TRUE);
  }
  auto hook = FedHook<FH_ROWCHANGE>();
  return hook ? hook(table, oldRow, entered) : TRUE;
}

// ---- the table's messages ------------------------------------------------------------------

BOOL FedCommonWndHook(LRESULT* result, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  *result = 0;
  BOOL isTable = WobIsTableClass(hwnd);
  HWND table = isTable ? hwnd : GetParent(hwnd);
  // A column made while the table runs gets its record.
  if (msg == WM_NCCREATE && !isTable && !WobRecordHandle(hwnd)) {
    BOOL run = SendMessage(table, TGM_ISACTIVE, 0, 0) != 0;
    WobCreateParams p = {kObjColumn, (WORD)(run ? WCP_RUNMODE : 0), nullptr};
    FedCreateWindowRecord(hwnd, &p);
  }
  // A cell's text through the column's input mask.
  if (msg == TGM_SETCELLTEXT) {
    HWND column = isTable ? ColumnWindow(hwnd, (int)wParam) : hwnd;
    // The formatted text goes again to the window that was sent it.
    if (column && FedInputMaskKey(result, column, hwnd, msg, wParam, lParam, 13)) return TRUE;
  }
  BOOL windowMsg = msg < 0x0400 || msg >= 0x04C8;
  // (A column's creation was answered above: its creation record is the table's, not the engine's.)
  if (windowMsg && msg != WM_NCCREATE) {
    if (auto pre = FedHook<FH_PREMESSAGE>())
      if (pre(result, hwnd, msg, wParam, lParam)) return TRUE;
  }
  if (FedDragActive() && GetCapture() == hwnd &&
      (msg == WM_CANCELMODE || msg == WM_MOUSEMOVE || msg == WM_LBUTTONUP || msg == WM_RBUTTONUP ||
       msg == WM_MBUTTONUP || msg == WM_PARENTNOTIFY) &&
      FedDragTrack(result, hwnd, msg, wParam, lParam))
    return TRUE;
  switch (msg) {
    case KOM_LumoraSelect:
    case KOM_LumoraDoDetails:
      // A running Lumora table's query, and its detail tables following its focus row.
      if (!isTable || !WobIsRunMode(hwnd) || !WobIsLumoraWindow(hwnd)) break;
      *result = msg == KOM_LumoraSelect ? WobLumoraSelect(hwnd) : WobLumoraDoDetails(hwnd);
      return TRUE;
    case WM_DESTROY:
      FedRunMouse(result, hwnd, hwnd, msg, wParam, lParam);
      break;
    case WM_SYSCOLORCHANGE:
    case WM_SHOWWINDOW:
    case WM_WINDOWPOSCHANGING:
    case WM_NCPAINT:
      TableLookMessage(hwnd, isTable, msg, wParam, lParam);
      break;
    case WM_SETCURSOR:
      if (isTable && !(GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD))
        if (auto hook = FedHook<FH_CURSOR>())
          if (hook(hwnd, wParam, lParam)) return *result = TRUE, TRUE;
      break;
    case WM_QUERYDRAGICON:
      *result = (LRESULT)WobGetWindowIcon(hwnd);
      return TRUE;
    case WM_NCDESTROY:
      FedForgetValidateField(hwnd);
      FedDestroyWindowRecord(hwnd);
      break;
    case WM_LBUTTONDOWN:
      if (SendMessage(table, TGM_HITTEST, 27, lParam)) break;
      [[fallthrough]];
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
      if (FedRunMouse(result, hwnd, hwnd, msg, wParam, lParam)) return TRUE;
      break;
  }
  if (windowMsg && msg != WM_NCDESTROY)
    if (auto post = FedHook<FH_POSTMESSAGE>()) return post(result, hwnd, msg, wParam, lParam);
  return FALSE;
}

BOOL FedTableEditHook(LRESULT* result, HWND column, HWND edit, UINT msg, WPARAM wParam, LPARAM lParam) {
  *result = 0;
  if (auto hook = FedHook<FH_TABLEEDIT>())
    if (hook(result, column, edit, msg, wParam, lParam)) return TRUE;
  switch (msg) {
    case WM_SETTEXT:
    case WM_KEYDOWN:
    case WM_CHAR:
    case WM_PASTE:
    case WM_CLEAR:
    case TGM_KILLEDIT:
    case TGM_SETCELLTEXT:
      return FedInputMaskKey(result, column, edit, msg, wParam, lParam, 4);
    case WM_DESTROY:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      return FedRunMouse(result, GetParent(column), edit, msg, wParam, lParam);
  }
  return FALSE;
}

// ---- notifications -------------------------------------------------------------------------

WORD FedTableEventCode(WORD code, BOOL* toColumn) {
  struct Map {
    WORD code, event;
    BOOL column;
  };
  static const Map kMap[] = {
      {1792, FEV_SETFOCUS, TRUE},        {1793, FEV_KILLFOCUS, TRUE},
      {1794, FEV_ANYEDIT, TRUE},         {1796, FEV_CACHEFULL, FALSE},
      {1799, FEV_CACHEFULL, FALSE},      {1803, FEV_CACHEFULL, FALSE},
      {1800, FEV_CLICK, TRUE},           {1801, FEV_DBLCLK, TRUE},
      {1814, FEV_CAPTIONDBLCLK, TRUE},   {1815, FEV_ROWHEADERCLICK, FALSE},
      {1816, FEV_ROWHEADERDBLCLK, FALSE}, {1817, FEV_CORNERCLICK, FALSE},
      {1824, FEV_CORNERDBLCLK, FALSE},   {1825, FEV_COLUMNSELECT, TRUE},
  };
  for (const Map& m : kMap)
    if (m.code == code) {
      if (toColumn) *toColumn = m.column;
      return m.event;
    }
  return 0;
}

namespace {
BOOL g_markingColumn;
}  // namespace

void FedMarkColumn(HWND column, BOOL fMark) {
  BOOL was = g_markingColumn;
  g_markingColumn = TRUE;
  SendMessage(column, TGM_SETCOLUMNFLAGS, (WPARAM)fMark, kColSelected);
  g_markingColumn = was;
}

void FedTableDesignNotify(HWND table, WORD code, int id) {
  enum : WORD { kTabOrderMode = 2, kDoubleClick = 515, kRightButton = 516 };
  if (FedTestStateFlags(kTabOrderMode)) return;
  HWND column = id != -1 ? GetDlgItem(table, id) : 0;
  BOOL shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
  switch (code) {
    case 1801: FedNotify(table, FNC_DESIGNMOUSE, kDoubleClick, 0, 0, 0); break;
    case 1814: case 1829:
      if (column) FedNotify(column, FNC_DESIGNMOUSE, kDoubleClick, 0, 0, 0);
      break;
    case 1826:
      if (column && !shift && !ctrl) FedNotify(column, FNC_DESIGNMOUSE, kRightButton, 0, 0, 0);
      break;
    case 1827:
      if (!shift && !ctrl) FedNotify(table, FNC_DESIGNMOUSE, kRightButton, 0, 0, 0);
      break;
    case 1806: case 1810:
      // The table's answer to a marking of the engine's own is not a click.
      if (!column || g_markingColumn) break;
      if (code == 1806 && !shift) {
        // A column click selects the column alone.
        FedClickSelect(column, FALSE);
        break;
      }
      if (code == 1806) {
        // A Shift-click joins the selection only when the designer lets the column join it.
        auto ask = FedHook<FH_COLUMNSHIFTCLICK>();
        if (ask && !ask(column)) {
          FedMarkColumn(column, FALSE);
          break;
        }
      }
      FedClickSelect(column, TRUE);
      if (WobIsSelected(column)) FedMarkColumn(column, TRUE);
      break;
    default:
      FedTableColumnNotify(table, code, id);
      break;
  }
}

void FedTableNotify(HWND table, WORD code, int id) {
  if (!WobIsRunMode(table)) {
    FedTableDesignNotify(table, code, id);
    return;
  }
  BOOL toColumn = FALSE;
  WORD event = FedTableEventCode(code, &toColumn);
  if (!event) return;
  if (code == 1793) FedSetFocusLost(TRUE);
  HWND column = id != -1 ? GetDlgItem(table, id) : 0;
  WORD flags = (event == FEV_DBLCLK || event == FEV_CAPTIONDBLCLK || event == FEV_COLUMNSELECT) ? (WORD)id : 0;
  LONG row = (LONG)WobSendMessage(table, TGM_GETCONTEXTROW, 0, 0);
  if (toColumn && column) FedPostEvent(column, event, flags, row);
  FedPostEvent(table, event, flags, row);
}

