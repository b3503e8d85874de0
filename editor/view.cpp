// Outline views ("Fdx:OutlChild"): the view record behind window word 0, creation, the message
// table, activation that keeps each view's current item, and the painting of rows: indented
// lines with bullets, fonts and colours by include and breakpoint state, the selection inverted
// in the active view only. Owns the view records, the main and the active view and the shared
// display state the shell fills. The frame, the commands and start-up call it.
#include <cstring>
#include <string>

#include "editor/oed.h"
#include "editor/view.h"
#include "editor/edit.h"
#include "outline/attr.h"
#include "outline/doc.h"
#include "outline/itype.h"
#include "outline/select.h"
#include "outline/tree.h"
#include "platform/win/controls/controls.h"
#include "platform/win/gdi/gdi.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/kernel/resource.h"
#include "platform/win/menu/menu.h"
#include "platform/win/user/user.h"
#include "resources/fdxids.h"

namespace {

OedDisplay g_display;
HWND g_mainView, g_activeView;
// g_painting tells WM_ERASEBKGND that Paint is at work and no erase is needed. While g_opening is
// set, views paint blank and use the default icon.
BOOL g_painting, g_opening;
constexpr int kColumns = 256;

// View records: window word 0 holds index + 1 into this table, so that a stale word never
// reaches a freed record.
std::vector<OedView*> g_records;

// Reuses an emptied slot before growing the table; 0 means no memory and makes WM_NCCREATE fail.
WORD NewRecord() {
  OedView* v = new (std::nothrow) OedView();
  if (!v) return 0;
  for (size_t i = 0; i < g_records.size(); i++)
    if (!g_records[i]) {
      g_records[i] = v;
      return (WORD)(i + 1);
    }
  g_records.push_back(v);
  return (WORD)g_records.size();
}

// The slot is emptied, not removed, so the handles of the other views keep pointing at their own
// records.
void FreeRecord(WORD handle) {
  if (handle && handle <= g_records.size()) {
    delete g_records[handle - 1];
    g_records[handle - 1] = nullptr;
  }
}

const DWORD kOwnDisplay = ((DWORD)ITYP_OWN_VALUE << 16) | 1;

// The row lookup of painting: the first item a view painted (with its first row) lets the next
// paint of that view walk forward a few lines instead of searching from the top, which is what
// makes paging through long lists cheap. Every change of rows the views are told of drops it.
struct RowMark {
  HWND view;
  HOUTLINE outline;
  // The value of g_rowEpoch when the mark was made; any other value now makes the mark unusable.
  DWORD epoch;
  // Counted from 1 for the first display line, and always the item's first row, even when the
  // lookup hit a later one.
  int row;
  HITEM item;
};
DWORD g_rowEpoch = 1;
RowMark g_marks[2];               // the first and the last item of the last paint
constexpr int kMarkReach = 512;   // lines walked from a mark at most

// A mark only helps forwards: one at row 100 serves rows 100 to 611, within the same view, outline
// and epoch.
BOOL MarkUsable(const RowMark& m, HWND view, int row) {
  return m.view == view && m.outline == DocGetCurrent() && m.epoch == g_rowEpoch && m.item &&
         row >= m.row && row - m.row < kMarkReach;
}

// Slot 0 is written by the search in ItemAtRow, slot 1 by OedPaintView after each item, so that
// the last painted one remains.
void SetMark(int which, HWND view, int row, HITEM item) {
  g_marks[which] = RowMark{view, DocGetCurrent(), g_rowEpoch, row, item};
}

HITEM ItemAtRow(HWND view, int row, int* offset) {
  *offset = 0;
  // Of the usable marks the one nearest above the row is taken, for the shortest walk.
  const RowMark* best = nullptr;
  for (const RowMark& m : g_marks)
    if (MarkUsable(m, view, row) && (!best || m.row > best->row)) best = &m;
  if (best) {
    // Example: the mark is at row 100 on an item of 3 rows and the next item has 2. For row 104, r
    // moves to 103 and the second item is returned with offset 1, its second line.
    int r = best->row;
    for (HITEM it = best->item; it; it = OutlNextDisplayLine(it)) {
      int own = OutlGetOwnRows(it);
      if (row < r + own) {
        *offset = row - r;
        return it;
      }
      r += own;
    }
  }
  // Reached without a usable mark or when the walk ran out of lines. The offset is subtracted so
  // that the mark names the item's first row.
  HITEM item = OutlItemAtRow(row, offset);
  if (item) SetMark(0, view, row - *offset, item);
  return item;
}

// One item's texts as a row painter needs them.
struct ItemText {
  std::string label;
  std::vector<std::string> lines;
  int level = 0;
};

// CR, LF and CR LF each count as one break, and the rest after the last break is always added. So
// "A\r\nB" gives two lines, a trailing break gives an empty last line, and empty text gives one
// empty line.
void SplitLines(const char* text, WORD len, std::vector<std::string>& lines) {
  lines.clear();
  std::string cur;
  for (WORD i = 0; i < len; i++) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(cur);
      cur.clear();
      if (c == '\r' && i + 1 < len && text[i + 1] == '\n') i++;
    } else {
      cur += c;
    }
  }
  lines.push_back(cur);
}

// depth: the item's depth when the caller knows it, else -1.
ItemText TextOf(HITEM item, int depth = -1) {
  // A negative depth is filled in by the label call; a known one is passed through to spare that
  // work. A null value still yields one empty line.
  ItemText t;
  WORD len = 0;
  if (const char* label = OutlGetItemLabel(item, &len, depth < 0 ? &depth : nullptr, nullptr)) t.label.assign(label, len);
  t.level = depth;
  WORD vlen = 0;
  int rows = 0;
  const char* value = AttrGetDisplayText(item, kOwnDisplay, &vlen, &rows);
  SplitLines(value ? value : "", value ? vlen : 0, t.lines);
  return t;
}

// Continuation rows of a line whose keyword is edited with its text start under the text.
BOOL KeywordInText(HITEM item) {
  HITEM parent = OutlGetParent(item);
  return parent && ItypListHasType(OutlItemType(parent), OutlItemType(item), 1);
}

// The item's font must already be selected in hdc. The tab width is the one OedPaintView draws
// with; if they differed, measured and painted text would no longer line up. The low word of the
// extent is the width.
int TextWidth(HDC hdc, const std::string& s) {
  const int tabs[1] = {g_display.tabWidth};
  return LOWORD(GetTabbedTextExtent(hdc, s.data(), (int)s.size(), 1, tabs));
}

// Empty or reversed rectangles are ignored, so callers need not check whether the text already
// reaches past the right edge.
void Blank(HDC hdc, int left, int top, int right, int bottom) {
  if (right <= left || bottom <= top) return;
  RECT rc = {left, top, right, bottom};
  HBRUSH brush = g_display.windowBrush ? g_display.windowBrush : (HBRUSH)GetStockObject(WHITE_BRUSH);
  FillRect(hdc, &rc, brush);
}

// The next display line and its depth, from the line's (-1 when it is not known): a first child
// lies one deeper, a sibling as deep, anything else as deep as the ancestor it follows.
HITEM NextLine(HITEM item, int* depth) {
  HITEM next = OutlNextDisplayLine(item);
  if (!next || *depth < 0) {
    *depth = -1;
    return next;
  }
  HITEM parent = OutlGetParent(next);
  if (parent == item) {
    ++*depth;
    return next;
  }
  int d = *depth;
  // Each step up takes one off. From depth 4, if the next line is a sibling of the item's
  // grandparent, the climb passes the parent (3) and the grandparent (2) and stops at the common
  // ancestor, leaving 2. Running out of ancestors gives -1, and the depth is looked up again.
  HITEM a = OutlGetParent(item);
  for (; a && a != parent; a = OutlGetParent(a)) d--;
  *depth = a ? d : -1;
  return next;
}

// Where the blank right of a row's text (ending at end) has to end: at the right edge, or, when
// the row's pixels are the ones last painted there, at the old text's end. Notes the row's new end
// when the row lies wholly in a paint across the whole width (else its end is unknown).
int RowBlankEnd(OedView* v, int ry, int end, int right, int lh, const RECT* paint, BOOL whole, BOOL same) {
  // Rows are told apart by their pixel position in the window, not by item. Rows above the window
  // or beyond the array are not tracked and get blanked to the right edge.
  int index = ry >= 0 && lh > 0 ? ry / lh : -1;
  if (!v || index < 0 || index >= (int)(sizeof v->rowEnd / sizeof v->rowEnd[0])) return right;
  int to = right;
  // Ends are stored plus one, so that 0 can mean unknown. With an old end of 300 (stored as 301)
  // and a new text ending at 200, just 200 to 300 is blanked; a longer new text needs no blank at
  // all.
  if (same && v->rowEnd[index] > 0) to = std::max(end, v->rowEnd[index] - 1);
  BOOL inside = whole && ry >= paint->top && ry + lh <= paint->bottom;
  // Replaces the stored end on every call, so it must be called for each row whose pixels are
  // repainted, empty rows included; otherwise a later paint would trust an outdated end.
  v->rowEnd[index] = inside && end < 0x7FFE ? (short)(end + 1) : 0;
  return to;
}

void CopyCreation(HWND hwnd, const CREATESTRUCT* cs) {
  // The view's data is reached through two structures: the MDI create structure in lpCreateParams,
  // and the OedViewCreate in its lParam. Both live on the stack of OedCreateView, so the values
  // are copied here.
  const MDICREATESTRUCT* mcs = cs ? (const MDICREATESTRUCT*)cs->lpCreateParams : nullptr;
  const OedViewCreate* c = mcs ? (const OedViewCreate*)mcs->lParam : nullptr;
  OedView* v = OedViewRecord(hwnd);
  SetScrollPos(hwnd, SB_HORZ, 0, FALSE);
  OedSetViewTop(hwnd, 0, FALSE);
  if (v && c) {
    v->flags = c->flags & 7;
    v->rootType = c->rootType;
    v->number = c->number;
    v->root = c->root;
  }
  // Has to come after the root is stored and before the positions are set, because SetScrollPos
  // keeps a position within the current range.
  OedSyncViewScrollRanges(hwnd);
  if (c) {
    SetScrollPos(hwnd, SB_HORZ, c->hpos, TRUE);
    OedSetViewTop(hwnd, c->vpos, TRUE);
  }
}

// Activation: each view keeps its own current item; the outline's selection belongs to the
// active view.
void Activate(HWND hwnd, BOOL on) {
  OedView* v = OedViewRecord(hwnd);
  if (!v) return;
  // Noted before the selection is cleared below. An item being edited takes precedence over the
  // selected one.
  if (!on) {
    HITEM edit = 0;
    if (BYTE* r = DocCurRecord()) edit = GetDword(r, drItemEdit);
    v->remembered = edit ? edit : OutlNextSelected(OutlDocRoot());
  }
  // The selection is cleared while no view is active, so nothing is painted for it; a view
  // that lost the activation shows its rows plain again.
  g_activeView = 0;
  if (DocCurRecord() && OutlSelectionParent()) {
    EdcSelectItem(0, FALSE, TRUE, TRUE, 0);
    if (!on) InvalidateRect(hwnd, nullptr, FALSE);
  }
  if (!on) return;
  g_activeView = hwnd;
  EdcCommitPendingEdit(FALSE);
  EdcClearScrollTarget();
  HITEM item = v->remembered;
  // An item that no longer lies under this view's root is forgotten; the root then serves as the
  // anchor and nothing is selected.
  if (item && !OedViewShowsItem(hwnd, item, nullptr)) item = v->remembered = 0;
  HITEM anchor = item ? item : v->root;
  OedBeginRowUpdate();
  int row = 0;
  if (anchor) OedSyncToItemRow(anchor, &row);
  OedEndRowUpdate(2);
  if (item) EdcSelectItem(item, TRUE, TRUE, TRUE, 0);
}

LRESULT Paint(HWND hwnd) {
  PAINTSTRUCT ps;
  g_painting = TRUE;   // the rows blank what they do not cover: no erase first
  // The flag needs its value before BeginPaint, which is what sends WM_ERASEBKGND.
  if (IsIconic(hwnd)) g_painting = FALSE;
  HDC hdc = BeginPaint(hwnd, &ps);
  g_painting = TRUE;
  if (IsIconic(hwnd)) {
    // OedViewIcon gives a resource number; the subtraction turns it into an index into viewIcons.
    int icon = OedViewIcon(hwnd) - IDI_FIRSTITEMICON;
    if (icon >= 0 && icon < kOedViewIcons && g_display.viewIcons[icon])
      DrawIcon(hdc, 0, 0, g_display.viewIcons[icon]);
  } else {
    OedPaintView(hwnd, hdc, &ps.rcPaint, 0, FALSE);
  }
  g_painting = FALSE;
  EndPaint(hwnd, &ps);
  return 0;
}

}  // namespace

OedDisplay& OedDisplayState() { return g_display; }

// Outdates the marks of every view at once. It must be called whenever rows or items change, as a
// mark holds an item handle that the next paint would follow.
void OedNoteRowsChanged() { g_rowEpoch++; }

// The view has to be a window of class "Fdx:OutlChild": for any other, word 0 would be taken as a
// record number. Null before WM_NCCREATE and after WM_NCDESTROY.
OedView* OedViewRecord(HWND view) {
  if (!view || !IsWindow(view)) return nullptr;
  WORD h = (WORD)GetWindowWord(view, 0);
  return h && h <= g_records.size() ? g_records[h - 1] : nullptr;
}

HWND OedMainView() { return g_mainView && IsWindow(g_mainView) ? g_mainView : 0; }
void OedSetMainView(HWND view) { g_mainView = view; }
HWND OedActiveView() { return g_activeView && IsWindow(g_activeView) ? g_activeView : 0; }
BOOL OedIsActiveView(HWND view) { return view && view == OedActiveView(); }
BOOL OedIsOpening() { return g_opening; }
void OedSetOpening(BOOL on) { g_opening = on; }

HITEM OedViewRoot(HWND view) {
  OedView* v = OedViewRecord(view);
  return v ? v->root : 0;
}

// No root counts as holding everything here, while OedViewShowsItem answers FALSE without one. An
// Application root is accepted without climbing the tree.
BOOL OedItemUnderRoot(HITEM root, HITEM item) {
  if (!root || root == item) return TRUE;
  if (OutlItemType(root) == ITYP_Application) return TRUE;
  return OutlIsAncestor(root, item);
}

// rootOut is filled in even when the answer is FALSE.
BOOL OedViewShowsItem(HWND view, HITEM item, HITEM* rootOut) {
  HITEM root = OedViewRoot(view);
  if (rootOut) *rootOut = root;
  return root && OedItemUnderRoot(root, item);
}

// The class name is compared because the MDI client can have other children, such as the titles of
// minimised windows.
BOOL OedIsViewWindow(HWND hwnd) {
  HWND client = OedMdiClient();
  if (!hwnd || !client || !IsWindow(hwnd) || GetParent(hwnd) != client) return FALSE;
  char name[32];
  return GetClassName(hwnd, name, sizeof name) && !strcmp(name, "Fdx:OutlChild");
}

// With GW_CHILD the search starts at the topmost child and hwnd is ignored; any other cmd
// continues behind hwnd.
HWND OedNextView(HWND hwnd, UINT cmd) {
  HWND client = OedMdiClient();
  if (!client) return 0;
  HWND w = cmd == GW_CHILD ? GetWindow(client, GW_CHILD) : GetWindow(hwnd, GW_HWNDNEXT);
  while (w && !OedIsViewWindow(w)) w = GetWindow(w, GW_HWNDNEXT);
  return w;
}

// A snapshot in stacking order, topmost first, so a caller may close or reorder views while going
// through it.
std::vector<HWND> OedViews() {
  std::vector<HWND> out;
  for (HWND w = OedNextView(0, GW_CHILD); w; w = OedNextView(w, GW_HWNDNEXT)) out.push_back(w);
  return out;
}

int OedCountViews() { return (int)OedViews().size(); }

// Minimised and maximised views are skipped, which keeps the last normal rectangle. It is stored
// as left, top, right, bottom in the MDI client's coordinates.
void OedRememberViewRect(HWND view) {
  OedView* v = OedViewRecord(view);
  if (!v || IsIconic(view) || IsZoomed(view)) return;
  RECT rc;
  GetWindowRect(view, &rc);
  POINT a = {rc.left, rc.top}, b = {rc.right, rc.bottom};
  ScreenToClient(GetParent(view), &a);
  ScreenToClient(GetParent(view), &b);
  v->normal[0] = (short)a.x;
  v->normal[1] = (short)a.y;
  v->normal[2] = (short)b.x;
  v->normal[3] = (short)b.y;
}

WORD OedViewFlagsOfRoot(HITEM root) {
  WORD flags = 0;
  HITEM parent = root ? OutlGetParent(root) : 0;
  WORD ptype = parent ? OutlItemType(parent) : 0;
  HITEM subject = root;
  if (ptype == ITYP_ClassFunctions) flags |= OVF_CLASS_FUNCTIONS;
  if (ptype == ITYP_WindowFunctions) {
    flags |= OVF_WINDOW_FUNCTIONS;
    // For a function under Window Functions the window itself, the root's grandparent, decides
    // about OVF_IN_MDI.
    subject = OutlGetParent(parent);
  }
  if (subject && ItypIsFormOrTableKind(OutlItemType(subject)) && OutlIsMdiChildItem(subject))
    flags |= OVF_IN_MDI;
  return flags;
}

int OedItemFirstRow(HITEM item) {
  if (!item || OutlItemType(item) == ITYP_Application) return 0;
  int row = OutlGetVisibleRow(item);
  // Turns the row counted from 1 into a scroll position counted from 0: row 1 gives 0. 0x7FFF
  // stands for an item that has no visible row.
  return row == 0x7FFF ? 0 : row - 1;
}

// The view made while no main view exists becomes the main one: it ignores the caption and starts
// maximised.
HWND OedCreateView(LPCSTR caption, HITEM root) {
  HWND client = OedMdiClient();
  if (!client) return 0;
  BOOL main = OedMainView() == 0;
  char title[160];
  if (main) {
    if (!LoadString(KrnProgramInstance(), IDS_MAINVIEW, title, sizeof title)) lstrcpy(title, "Main");
  } else {
    lstrcpyn(title, caption ? caption : "", sizeof title);
  }
  OedViewCreate cr = {};
  cr.flags = OedViewFlagsOfRoot(root);
  cr.rootType = root ? OutlItemType(root) : 0;
  cr.number = -1;
  cr.root = root;
  cr.vpos = OedItemFirstRow(root);
  MDICREATESTRUCT mcs = {};
  mcs.szClass = "Fdx:OutlChild";
  mcs.szTitle = title;
  mcs.hOwner = KrnProgramInstance();
  mcs.x = mcs.y = mcs.cx = mcs.cy = CW_USEDEFAULT;
  mcs.style = WS_CHILD | WS_CLIPCHILDREN | WS_VSCROLL | WS_HSCROLL | (main ? (DWORD)WS_MAXIMIZE : 0u);
  mcs.lParam = (LPARAM)&cr;
  // WM_CREATE is handled within this call, so cr and title may live on the stack.
  HWND view = (HWND)SendMessage(client, WM_MDICREATE, 0, (LPARAM)&mcs);
  if (!view) return 0;
  // Known only now: messages handled during the creation still find no main view.
  if (main) g_mainView = view;
  OedRememberViewRect(view);
  return view;
}

// The answer is a resource number from 11 to 26, with 26 for a view without root, during opening
// and for types not listed.
int OedViewIcon(HWND view) {
  OedView* v = OedViewRecord(view);
  if (!v || !v->root || g_opening) return 26;
  WORD t = v->rootType;
  struct Entry {
    WORD type;
    int icon;
  };
  static const Entry kIcons[] = {
      {ITYP_FormWindow, 23}, {ITYP_TableWindow, 24}, {ITYP_MDIWindow, 21},
      {ITYP_Application, 11}, {ITYP_Constants, 18}, {ITYP_DialogBox, 25},
      {ITYP_ExtFunctions, 12}, {ITYP_IntFunctions, 15}, {ITYP_IntFunName, 20},
      {ITYP_Variables, 16}, {ITYP_ClassDefines, 14}, {ITYP_LumoraTableWindow, 22},
      {ITYP_NamedPopupMenuList, 17}, {ITYP_Resources, 13},
  };
  for (const Entry& e : kIcons)
    if (e.type == t) return e.icon;
  if ((t >= 245 && t <= 260) || (t >= 282 && t <= 284) || (t >= 288 && t <= 290) ||
      (t >= 324 && t <= 327))
    return 19;
  return 26;
}

// ---- painting ---------------------------------------------------------------------------------

BOOL OedCanCustomizeItem(HITEM item) {
  // Decides whether a row gets the extra chooser cell and so where its text starts. Painting and
  // OedItemRectsAt both ask here, which keeps the clickable areas on the drawn ones.
  if (!item) return FALSE;
  WORD t = OutlItemType(item);
  HITEM parent = OutlGetParent(item);
  if (OutlIsWindowObjectItem(item)) return TRUE;
  if (parent && OutlItemType(parent) == ITYP_WindowDefs) return TRUE;
  if (ItypIsClassDef(t) && t != ITYP_ClassFunction) return TRUE;
  return t == ITYP_FormToolBar || t == ITYP_IncludeFile || t == ITYP_SelectInclude || t == ITYP_ResBitmap ||
         t == ITYP_ResIcon || t == ITYP_ResCursor;
}

namespace {
// The outline is kept with the item, so that an equal handle in another outline is not taken for
// it.
struct {
  HOUTLINE outline;
  HITEM item;
} g_customized;
}  // namespace

void OedSetCustomizedItem(HITEM item) {
  HOUTLINE outline = DocGetCurrent();
  if (g_customized.item == item && g_customized.outline == outline) return;
  HITEM old = g_customized.outline == outline ? g_customized.item : 0;
  // Stored before the repaints, since drawing the chooser asks OedIsCustomizedItem. An item of
  // another outline is replaced without being repainted.
  g_customized = {item ? outline : (HOUTLINE)0, item};
  if (old) OedRepaintItemNow(old);
  if (item) OedRepaintItemNow(item);
}

BOOL OedIsCustomizedItem(HITEM item) {
  return item && item == g_customized.item && g_customized.outline == DocGetCurrent();
}

HFONT OedItemFont(HITEM item) {
  BYTE* p = item ? IhpHandleToPtr(item) : nullptr;
  BOOL inc = p && (p[oiFlags2] & OIF2_INCLUDED), brk = p && (p[oiFlags2] & OIF2_BREAKPOINT);
  HFONT f = inc && brk ? g_display.bothFont : brk ? g_display.breakFont
          : inc        ? g_display.includedFont : g_display.font;
  // A special font that is not loaded falls back to the normal one.
  return f ? f : g_display.font;
}

COLORREF OedItemTextColor(HITEM item) {
  BYTE* p = item ? IhpHandleToPtr(item) : nullptr;
  BOOL inc = p && (p[oiFlags2] & OIF2_INCLUDED), brk = p && (p[oiFlags2] & OIF2_BREAKPOINT);
  COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
  // With both marks the breakpoint colour wins, unless it equals the normal text colour and would
  // not stand out; then the included colour is used.
  if (brk && inc) return g_display.breakColour == text ? g_display.includedColour : g_display.breakColour;
  if (brk) return g_display.breakColour;
  if (inc) return g_display.includedColour;
  return text;
}

void OedRowXPositions(int hpos, int level, BOOL chooser, int* bulletX, int* textX) {
  int cw = g_display.charWidth;
  // Scrolling counts in characters and each level indents by two. With 8 pixel characters, level 3
  // and hpos 2, the bullet is at (6 - 2) * 8 = 32 and the text at 56, plus the chooser cell if
  // there is one. Scrolled far enough, both are negative.
  int b = (2 * level - hpos) * cw;
  if (bulletX) *bulletX = b;
  if (textX) *textX = b + 3 * cw + (chooser ? g_display.chooserCell : 0);
}

void OedDrawBullet(HWND, HDC hdc, HDC mem, HBITMAP* selected, int x, int y, HITEM item,
                   BOOL isSelected) {
  BYTE* p = IhpHandleToPtr(item);
  if (!p || !mem) return;
  BOOL brk = (p[oiFlags2] & OIF2_BREAKPOINT) != 0, inc = !brk && (p[oiFlags2] & OIF2_INCLUDED);
  // Children count 16, breakpoint 8, included 4 and selected 1, so a selected line with children
  // and a breakpoint uses bullet 25. A breakpoint suppresses the included picture here, though not
  // in the chooser index below.
  int index = 16 * (OutlGetFirstDisplayedChild(item) != 0) + 8 * brk + 4 * inc + (isSelected != 0);
  auto blit = [&](HBITMAP bm, int bx, int w) {
    if (!bm) return;
    // The caller keeps the selected bitmap across calls, so a run of equal bullets selects it
    // once.
    if (*selected != bm) {
      SelectObject(mem, bm);
      *selected = bm;
    }
    BitBlt(hdc, bx, y, w, g_display.lineHeight, mem, 0, 0, SRCCOPY);
  };
  blit(g_display.bullets[index], x, 3 * g_display.charWidth);
  if (OedCanCustomizeItem(item)) {
    // Selected counts 1, customized 2 and included 4; all three together give 7.
    int c = (isSelected != 0) + 2 * (OedIsCustomizedItem(item) != 0) + 4 * ((p[oiFlags2] & OIF2_INCLUDED) != 0);
    blit(g_display.chooser[c], x + 3 * g_display.charWidth, g_display.chooserWidth);
  }
}

// origin is the pixel at which the view's top row lies. For the clipboard there is no limit to the
// root, no selection, no row marks and no stored row ends, and the width comes from paint instead
// of the window.
void OedPaintView(HWND view, HDC hdc, const RECT* paint, int origin, BOOL clipboard) {
  OedView* v = OedViewRecord(view);
  HITEM root = v ? v->root : 0;
  RECT client;
  GetClientRect(view, &client);
  int right = clipboard ? paint->right : client.right;
  if ((!root && !clipboard) || g_opening || !DocCurRecord()) {
    Blank(hdc, paint->left, paint->top, paint->right, paint->bottom);
    return;
  }
  HDC mem = CreateCompatibleDC(hdc);
  if (!mem) return;
  HGDIOBJ memOld = GetCurrentObject(mem, OBJ_BITMAP);
  HBITMAP memSel = 0;
  int lh = g_display.lineHeight > 0 ? g_display.lineHeight : 16;
  int hpos = GetScrollPos(view, SB_HORZ), vpos = OedViewTop(view);
  // Example with lines of 16, origin 0, a paint from pixel 40 and top row 10: k is 2 and row 13 is
  // looked up. If that is the second line of its item (offset 1), y becomes 16 and the item starts
  // above the painted area.
  int k = (paint->top - origin) / lh;
  int offset = 0;
  HITEM item = clipboard ? OutlItemAtRow(k + vpos + 1, &offset) : ItemAtRow(view, k + vpos + 1, &offset);
  int y = origin + (k - offset) * lh;
  if (!item) y = origin + k * lh;
  const int tabs[1] = {g_display.tabWidth};
  BOOL active = OedIsActiveView(view) && !clipboard;
  // Rows painted across the whole width keep where their painting ended.
  BOOL whole = v && !clipboard && origin == 0 && paint->left <= 0 && paint->right >= right;
  BOOL same = whole && v->samePixels;
  SetBkMode(hdc, OPAQUE);
  SetBkColor(hdc, g_display.windowColour);
  HGDIOBJ oldFont = SelectObject(hdc, g_display.font ? (HGDIOBJ)g_display.font : GetStockObject(SYSTEM_FONT));
  int depth = -1;
  for (int guard = 0; item && y < paint->bottom && guard < 100000; guard++) {
    int rows = OutlGetOwnRows(item);
    // Lines outside the view's root are blanked but still walked over, so the rows keep their
    // places.
    BOOL outside = !clipboard && !OedItemUnderRoot(root, item);
    if (outside) {
      Blank(hdc, paint->left, y, right, y + rows * lh);
      // An end of 0 is stored as 1: known to be empty, not unknown.
      for (int r = 0; r < rows; r++) RowBlankEnd(v, y + r * lh, 0, right, lh, paint, whole, FALSE);
      y += rows * lh;
      item = NextLine(item, &depth);
      continue;
    }
    // Looked up for the first line and again whenever NextLine lost count; otherwise the depth is
    // carried along.
    if (depth < 0) depth = OutlGetDepth(item);
    ItemText t = TextOf(item, depth);
    BOOL sel = !clipboard && OutlIsSelected(item);
    SelectObject(hdc, OedItemFont(item));
    SetTextColor(hdc, OedItemTextColor(item));
    SetBkColor(hdc, g_display.windowColour);
    BOOL chooser = OedCanCustomizeItem(item);
    int bulletX, textX;
    OedRowXPositions(hpos, t.level, chooser, &bulletX, &textX);
    std::string first = t.label + " " + (t.lines.empty() ? std::string() : t.lines[0]);
    // Only continuation rows start after the label.
    int contX = textX;
    if (rows > 1 && !KeywordInText(item)) contX += TextWidth(hdc, t.label + " ");
    for (int r = 0; r < rows; r++) {
      // An item may begin above the painted band and end below it, so its rows are tested one by
      // one.
      int ry = y + r * lh;
      if (ry >= paint->bottom) break;
      if (ry + lh <= paint->top) continue;
      const std::string& s = r == 0 ? first : (r < (int)t.lines.size() ? t.lines[r] : std::string());
      int start = r == 0 ? textX : contX;
      // Left of the text (the bullet cell is drawn over it below).
      Blank(hdc, paint->left, ry, start, ry + lh);
      // The opaque background mode clears the pixels behind the text, so only the parts around it
      // need blanking. Tabs are measured from the start of the text.
      LONG ext = TabbedTextOut(hdc, start, ry, s.data(), (int)s.size(), 1, tabs, start);
      int end = start + LOWORD(ext);
      if (g_display.leading > 0) Blank(hdc, start, ry + lh - g_display.leading, end, ry + lh);
      Blank(hdc, end, ry, RowBlankEnd(v, ry, end, right, lh, paint, whole, same), ry + lh);
      // Inverts once the row's text and blanks are done and before the bullet is drawn: bullet and
      // chooser have pictures of their own for the selected state and must not be inverted.
      if (sel && active) {
        RECT inv = {r == 0 ? bulletX : start, ry, end, ry + lh};
        InvertRect(hdc, &inv);
      }
      if (r == 0) OedDrawBullet(view, hdc, mem, &memSel, bulletX, ry, item, sel && active);
    }
    // Overwritten for each item, so the last one drawn remains and the next page down begins its
    // walk there.
    if (!clipboard) SetMark(1, view, vpos + 1 + (y - origin) / lh, item);
    y += rows * lh;
    item = NextLine(item, &depth);
  }
  if (y < paint->bottom) {
    Blank(hdc, paint->left, y > paint->top ? y : paint->top, right, paint->bottom);
    // Records the rows below the last line as empty too, for the next paint.
    for (int ry = y; ry < paint->bottom; ry += lh) RowBlankEnd(v, ry, 0, right, lh, paint, whole, FALSE);
  }
  // The display's font and the last bullet are taken out of the DCs, which do not own them.
  SelectObject(hdc, oldFont);
  SelectObject(mem, memOld);
  DeleteDC(mem);
}

// Draws at once, without invalidating. Items without a visible row or outside the window are
// skipped. The rectangle spans the whole client width, so the stored row ends stay valid.
void OedPaintItemRows(HWND view, HITEM item, int) {
  if (!view || IsIconic(view)) return;
  int row = OutlGetVisibleRow(item);
  if (row == 0x7FFF) return;
  int lh = g_display.lineHeight;
  int top = (row - OedViewTop(view) - 1) * lh;
  RECT client;
  GetClientRect(view, &client);
  RECT rc = {0, top, client.right, top + OutlGetOwnRows(item) * lh};
  if (rc.bottom <= 0 || rc.top >= client.bottom) return;
  HDC hdc = GetDC(view);
  OedPaintView(view, hdc, &rc, 0, FALSE);
  ReleaseDC(view, hdc);
}

// row is the item's first row, counted from 1, and has to be current; OedItemRects fetches it
// first. Any of the three results may be null.
BOOL OedItemRectsAt(HWND view, HITEM item, int row, RECT* label, RECT* value, RECT* chooser,
                    BOOL fullWidth) {
  if (!item) return FALSE;
  HDC hdc = GetDC(view);
  HGDIOBJ old = SelectObject(hdc, OedItemFont(item));
  ItemText t = TextOf(item);
  int labelWidth = TextWidth(hdc, t.label + " ");
  int valueWidth = TextWidth(hdc, (t.lines.empty() ? std::string() : t.lines[0]) + " ");
  SelectObject(hdc, old);
  ReleaseDC(view, hdc);
  int lh = g_display.lineHeight, cw = g_display.charWidth, hpos = GetScrollPos(view, SB_HORZ);
  int top = (row - OedViewTop(view) - 1) * lh;
  BOOL offersChooser = OedCanCustomizeItem(item);
  int bulletX, textX;
  OedRowXPositions(hpos, t.level, offersChooser, &bulletX, &textX);
  int labelEnd = KeywordInText(item) ? textX : textX + labelWidth;
  int lines = t.lines.empty() ? 1 : (int)t.lines.size();
  if (label) *label = RECT{bulletX, top, labelEnd, top + lh};
  if (value) {
    int end = labelEnd + valueWidth;
    // Multi-line or full-width values reach to column 256: with hpos 10 and 8 pixel characters
    // that is (256 - 10) * 8 = 1968.
    if (fullWidth || lines > 1) end = (kColumns - hpos) * cw;
    *value = RECT{labelEnd, top, end, top + lines * lh};
  }
  if (chooser) {
    int x = bulletX + 3 * cw;
    *chooser = offersChooser ? RECT{x, top, x + g_display.chooserWidth, top + lh} : RECT{0, 0, 0, 0};
  }
  return TRUE;
}

BOOL OedItemRects(HWND view, HITEM item, RECT* label, RECT* value, BOOL fullWidth) {
  int row = 0;
  OedBeginRowUpdate();
  BOOL ok = OedSyncToItemRow(item, &row);
  OedEndRowUpdate(2);
  return ok && OedItemRectsAt(view, item, row, label, value, nullptr, fullWidth);
}

// ---- the window procedure ---------------------------------------------------------------------

LRESULT OEDCHILDWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Scrolling and these mouse messages reach the handlers below in the active view only; any other
  // view leaves them to the default procedure.
  switch (msg) {
    case WM_NCLBUTTONDOWN:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
      if (!OedIsActiveView(hwnd)) return DefMDIChildProc(hwnd, msg, wParam, lParam);
      break;
  }
  switch (msg) {
    case WM_NCCREATE: {
      // The record exists from here to WM_NCDESTROY, the last message of a window, so WM_CREATE
      // and WM_DESTROY both find it.
      WORD h = NewRecord();
      if (!h) return FALSE;
      SetWindowWord(hwnd, 0, h);
      break;
    }
    case WM_CREATE:
      OedNoteRowsChanged();
      CopyCreation(hwnd, (const CREATESTRUCT*)lParam);
      break;
    case WM_DESTROY:
      OedNoteRowsChanged();
      KillTimer(hwnd, kOedDragTimer);
      if (hwnd == g_activeView) g_activeView = 0;
      if (hwnd == g_mainView) g_mainView = 0;
      break;
    case WM_NCDESTROY:
      FreeRecord((WORD)GetWindowWord(hwnd, 0));
      SetWindowWord(hwnd, 0, 0);
      break;
    case WM_SIZE:
      OedSyncViewScrollRanges(hwnd);
      break;
    case WM_PAINT:
      return Paint(hwnd);
    case WM_CLOSE:
      // The main view is never closed this way; another view stays open when its pending edit
      // cannot be committed.
      if (hwnd == OedMainView()) return 0;
      if (!EdcCommitPendingEdit(TRUE)) return 0;
      break;
    case WM_ERASEBKGND:
      if (IsIconic(hwnd)) break;
      // An erase coming from outside Paint is done here; within Paint the rows blank their own
      // surroundings.
      if (!g_painting) {
        RECT rc;
        GetClientRect(hwnd, &rc);
        Blank((HDC)wParam, rc.left, rc.top, rc.right, rc.bottom);
      }
      return 1;
    case WM_SETCURSOR:
      if (LOWORD((DWORD)lParam) == HTCLIENT && OedViewSetCursor(hwnd)) return TRUE;
      break;
    case WM_QUERYDRAGICON: {
      int icon = OedViewIcon(hwnd) - IDI_FIRSTITEMICON;
      return icon >= 0 && icon < kOedViewIcons ? (LRESULT)g_display.viewIcons[icon] : 0;
    }
    case WM_KEYDOWN:
      if (OedViewKey(hwnd, wParam)) return 0;
      break;
    case WM_SYSCOMMAND: {
      // The low four bits are used by the system and have to be masked off before comparing.
      UINT sc = wParam & 0xFFF0;
      // Must run before the default procedure acts, because a minimised or maximised view no
      // longer has its normal rectangle.
      if (sc == SC_MINIMIZE || sc == SC_MAXIMIZE) OedRememberViewRect(hwnd);
      if (sc == SC_MINIMIZE || sc == SC_CLOSE || sc == SC_RESTORE) {
        if (sc == SC_CLOSE && hwnd == OedMainView()) return 0;
        // The default procedure runs first so that tiling sees the new state. After SC_CLOSE the
        // window may be gone, so the view is not used again.
        LRESULT r = DefMDIChildProc(hwnd, msg, wParam, lParam);
        OedAutoTile();
        return r;
      }
      break;
    }
    case WM_NCLBUTTONDOWN:
      if (OedCommitOnBorderClick(wParam)) return 0;
      OedResetHScrollAcceleration();
      break;
    case WM_HSCROLL:
      OedViewHScroll(hwnd, wParam, LOWORD((DWORD)lParam));
      return 0;
    case WM_VSCROLL:
      OedViewVScroll(hwnd, wParam, LOWORD((DWORD)lParam));
      return 0;
    case WM_INITMENUPOPUP:
      // The high word is nonzero for the system menu; Close is greyed each time the main view's
      // menu opens.
      if (HIWORD((DWORD)lParam) && hwnd == OedMainView())
        EnableMenuItem((HMENU)wParam, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
      break;
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      // Unlike the left button, these first activate the view; the second test drops the click if
      // the activation did not take place.
      if (!OedIsActiveView(hwnd)) SendMessage(OedMdiClient(), WM_MDIACTIVATE, hwnd, 0);
      if (OedIsActiveView(hwnd)) OedViewMouse(hwnd, msg, wParam, lParam);
      return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
      OedViewMouse(hwnd, msg, wParam, lParam);
      return 0;
    case WM_TIMER:
      if (wParam == kOedDragTimer) {
        OedViewMouse(hwnd, WM_TIMER, 0, 0);
        return 0;
      }
      break;
    case WM_MDIACTIVATE:
      // In this form of the message wParam tells whether the view is activated or deactivated. The
      // default procedure has to see it as well, hence the break.
      Activate(hwnd, wParam != 0);
      break;
    case WM_COMMAND:
      // The edit control sends EN_UPDATE before it shows the changed text, so it is resized in
      // time for it. Its handle is in the low word of lParam, the code in the high word.
      if (HIWORD((DWORD)lParam) == EN_UPDATE && (HWND)LOWORD((DWORD)lParam) == OedEditControl()) {
        OedEditResize(hwnd);
        return 0;
      }
      break;
    case 0x83FF:   // F1 through the help filter
      OedHelp();
      return 0;
  }
  return DefMDIChildProc(hwnd, msg, wParam, lParam);
}
