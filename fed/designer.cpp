// The designer's globals (tools, state word, in-place edit), the grid and its snapping, the hit
// test of design-mode controls and their message handling, moving one object.
#include <algorithm>
#include <cstring>
#include <string>

#include "fed/designer.h"
#include "fed/colors.h"
#include "fed/designops.h"
#include "fed/paint.h"
#include "fed/taborder.h"
#include "fed/tools.h"
#include "fed/wob.h"
#include "fed/wspec.h"
#include "platform/win/controls/controls.h"
#include "platform/win/gdi/gdi.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/user/user.h"

namespace {

// All designer state that outlives a single call. While columnTool is set, tool holds the pointer
// and columnParam replaces param. The two edit handles belong together, and moveTracking marks the
// time between a press that started a move and its release.
struct Designer {
  WORD tool = kObjToolPointer, param = kObjToolPointer;
  BOOL columnTool = FALSE;
  WORD columnParam = 0;
  // Zero until a creating tool has been left once; FedCycleTool then offers the pointer in its
  // place.
  WORD prevTool = 0, prevParam = 0;
  WORD state = 0;
  HWND edit = 0, edited = 0;
  // The window procedure the in-place edit had before subclassing. One pointer is enough because
  // each such window is made from the same class, "Edit".
  WNDPROC editPrev = nullptr;
  BOOL moveTracking = FALSE;
  HWND moveObject = 0;
};
Designer g;

}  // namespace

// Without a permission hook everything is allowed.
BOOL FedAllowed(HWND hwnd, WORD permission) {
  auto fn = FedHook<FH_PERMISSION>();
  return !fn || fn(hwnd, permission);
}

// ---- tools and the state word ----------------------------------------------------------------

WORD FedCurrentTool() { return g.columnTool ? (WORD)kObjColumn : g.tool; }
// While the column tool is active this answers the pointer, because FedSelectTool stores the
// pointer underneath it.
WORD FedCurrentToolRaw() { return g.tool; }
WORD FedCurrentToolParam() { return g.columnTool ? g.columnParam : g.param; }
BOOL FedIsToolNumber(WORD tool) { return tool >= 1 && tool <= 25; }
// Narrower than FedIsToolNumber: 23 to 25 are tool numbers but do not count as creating tools.
BOOL FedIsCreatingTool(WORD tool) { return tool >= 1 && tool <= 22; }

// The type table supplies a cursor only for kind 1, while the hook may replace it for any kind.
// The result can be null, so callers need their own fallback, as FedSelectTool has with the arrow.
HCURSOR FedToolCursor(WORD kind, WORD param, WORD type) {
  HCURSOR c = 0;
  if (kind == 1)
    if (const FedObjTypeInfo* info = FedTypeInfo(type)) c = FedCursor(info->toolCursor);
  HCURSOR answer = 0;
  // The hook must both return TRUE and fill in a cursor; a null answer leaves the table's cursor
  // in force.
  if (auto fn = FedHook<FH_CLASSDEFAULTS>())
    if (fn(type, param, kind, 2, &answer) && answer) c = answer;
  return c;
}

// Packs the width in the low word and the height in the high word, both in pixels. Only kinds 2
// and 5 are served, and only kind 5 consults the hook. On FALSE *size is left untouched.
BOOL FedToolDefaultSize(WORD type, WORD param, WORD kind, SIZE cs, LONG* size) {
  if (kind != 2 && kind != 5) return FALSE;
  const FedObjTypeInfo* info = FedTypeInfo(type);
  if (!info) return FALSE;
  // The table gives the sizes of these three types in pixels already; converting them from form
  // units would scale them wrongly.
  BOOL pixels = type == kObjHScroll || type == kObjVScroll || type == kObjToolSelect;
  int cx = pixels ? info->defWidth : WobUnitsToPixels(info->defWidth, cs, FALSE);
  int cy = pixels ? info->defHeight : WobUnitsToPixels(info->defHeight, cs, TRUE);
  if (kind == 5)
    if (auto fn = FedHook<FH_CLASSDEFAULTS>()) {
      // The class may give its own default size, in form units.
      LONG units = MAKELONG((WORD)WobPixelsToUnits(cx, cs, FALSE), (WORD)WobPixelsToUnits(cy, cs, TRUE));
      // The hook receives the table's size as a starting value, so one that returns TRUE without
      // writing keeps that size, give or take the rounding of the conversions.
      if (fn(type, param, kind, 4, &units)) {
        // The cast keeps the sign of the 16-bit half: 0xFFFF is read as -1, not as 65535.
        cx = WobUnitsToPixels((int16_t)LOWORD(units), cs, FALSE);
        cy = WobUnitsToPixels((int16_t)HIWORD(units), cs, TRUE);
      }
    }
  *size = MAKELONG((WORD)cx, (WORD)cy);
  return TRUE;
}

// Both sizes are editable unless the hook answers 0; it is asked with kind 3 for the width and
// kind 4 for the height.
void FedToolSizeEditable(WORD type, WORD param, BOOL* width, BOOL* height) {
  *width = *height = TRUE;
  auto fn = FedHook<FH_CLASSDEFAULTS>();
  if (!fn) return;
  WORD answer = 1;
  if (fn(type, param, 3, 0, &answer)) *width = answer != 0;
  // Set again so that a 0 given for the width cannot pass for the height's answer.
  answer = 1;
  if (fn(type, param, 4, 0, &answer)) *height = answer != 0;
}

// Switches tools in a fixed order: notices first, then the memory of the last creating tool, then
// the state, cursor and tool display.
void FedSelectTool(WORD tool, WORD param, BOOL fSetCursor) {
  WORD oldTool = FedCurrentTool(), oldParam = FedCurrentToolParam();
  // Both notices go out before the state changes, so a handler that calls FedCurrentTool still
  // gets the old tool and must take the new one from the arguments.
  FedNotify(0, FNC_TOOLCHANGING, tool, oldTool, 0, 0);
  FedNotify(0, FNC_TOOLCHANGED, param, tool, oldParam, oldTool);
  // Only creating tools are remembered, so passing through the pointer or another non-creating
  // tool does not lose the one that FedCycleTool returns to.
  if (FedIsCreatingTool(oldTool)) {
    g.prevTool = oldTool;
    g.prevParam = oldParam;
  }
  // The column tool is an overlay: the plain tool becomes the pointer, and FedCurrentTool reports
  // the column as long as columnTool is set.
  if (tool == kObjColumn) {
    g.columnTool = TRUE;
    g.columnParam = param;
    g.tool = kObjToolPointer;
    g.param = 0;
  } else {
    g.columnTool = FALSE;
    g.tool = tool;
    g.param = param;
  }
  if (fSetCursor) {
    HCURSOR c = FedToolCursor(1, param, tool);
    SetCursor(c ? c : LoadCursor(0, IDC_ARROW));
  }
  FedToolsSelectTool(FedCurrentTool());
}

// Steps through the tools the container permits. With children and copying allowed and 5 as the
// last creating tool, the order is pointer, select, copy, 5, pointer. Without copying the copy
// step drops out, and without children only pointer and select alternate.
void FedCycleTool(HWND container) {
  WORD t = FedCurrentTool(), next;
  WORD prev = g.prevTool ? g.prevTool : (WORD)kObjToolPointer;
  if (!FedAllowed(container, FPM_CHILDREN)) {
    next = t == kObjToolPointer ? kObjToolSelect : kObjToolPointer;
  } else if (FedAllowed(container, FPM_COPY)) {
    if (t == kObjToolPointer) next = kObjToolSelect;
    else if (t == kObjToolSelect) next = kObjToolCopy;
    else if (t == kObjToolCopy) next = prev;
    else next = kObjToolPointer;
  } else {
    if (t == kObjToolPointer) next = kObjToolSelect;
    else if (t == kObjToolSelect) next = prev;
    else next = kObjToolPointer;
  }
  // The remembered parameter belongs to the remembered creating tool; the other tools pass their
  // own number as parameter.
  FedSelectTool(next, FedIsCreatingTool(next) ? g.prevParam : next, TRUE);
  FedNotify(container, FNC_TOOLCYCLED, FedCurrentToolParam(), FedCurrentToolRaw(), 0, 0);
}

// Bits other than these two are silently ignored. Clearing FDS_KEEPTOOL also gives up an active
// creating tool for the pointer.
void FedSetStateFlags(WORD bits, BOOL fSet) {
  bits &= FDS_KEEPTOOL | FDS_TABORDER;
  if (fSet) {
    g.state |= bits;
    return;
  }
  g.state &= (WORD)~bits;
  if ((bits & FDS_KEEPTOOL) && FedIsCreatingTool(FedCurrentTool())) FedSelectTool(kObjToolPointer, kObjToolPointer, TRUE);
}

// TRUE when at least one bit of the mask is set, not only when all are.
BOOL FedTestStateFlags(WORD mask) { return (g.state & mask) != 0; }

void FedResetDesigner() {
  // The edit must go before the state is cleared: its procedure still needs editPrev to pass the
  // last messages on to the edit control. Its text is dropped, not committed.
  if (g.edit && IsWindow(g.edit)) DestroyWindow(g.edit);
  g = Designer();
}

// ---- grid ------------------------------------------------------------------------------------

void FedGridStep(HWND form, SIZE* steps) {
  // A null form takes the zero size and so ends up with the screen's character size below.
  SIZE cs = form ? WobFormCharSize(form) : SIZE{0, 0};
  // A container whose font measures nothing would divide by zero: the screen's size instead.
  if (cs.cx <= 0 || cs.cy <= 0) cs = FedScreenCharSize();
  steps->cx = std::max<LONG>(1, cs.cx);
  // Vertically the grid is twice as fine as the characters: a height of 16 gives a step of 8. The
  // lower limit of 1 covers a height of 1, whose half is 0, and keeps the drawing loops advancing.
  steps->cy = std::max<LONG>(1, cs.cy / 2);
}

// Rounds to a multiple of the step, then adds the offset and subtracts 1. With step 8 and offset
// 0, 11 becomes 7 and 12 becomes 15. The offset is added after rounding and plays no part in
// choosing the multiple.
int FedSnap(int v, int step, int offset) {
  if (step <= 0) return v;
  return offset + step * ((v + step / 2) / step) - 1;
}

// Snapping applies when forced, or when the form snaps and no pointer-tool drag is running.
static BOOL SnapApplies(HWND form, BOOL fForce) {
  // Forcing works even without a form, since FedGridStep then uses the screen's character size.
  if (fForce) return TRUE;
  if (!form || !WobTestFormFlags(form, WFF_SNAP)) return FALSE;
  return !FedEdgeDragInProgress() || FedIsCreatingTool(FedCurrentTool());
}

int FedSnapX(int x, HWND form, int offset, BOOL fForce) {
  if (!SnapApplies(form, fForce)) return x;
  SIZE s;
  FedGridStep(form, &s);
  return FedSnap(x, s.cx, offset);
}

int FedSnapY(int y, HWND form, int offset, BOOL fForce) {
  if (!SnapApplies(form, fForce)) return y;
  SIZE s;
  FedGridStep(form, &s);
  return FedSnap(y, s.cy, offset);
}

// The grid's dots one by one: the dot colour at each dot, and with a 3-D grid the shadow one
// pixel right and down.
static void DrawGridDots(HDC hdc, POINT first, POINT end, SIZE step, COLORREF dot, BOOL threeD, COLORREF shadow) {
  // Both steps must be at least 1 or the loops would not end. The end point is exclusive for the
  // dots, though a shadow may fall one pixel beyond it.
  for (int y = first.y; y < end.y; y += step.cy)
    for (int x = first.x; x < end.x; x += step.cx) {
      SetPixel(hdc, x, y, dot);
      if (threeD) SetPixel(hdc, x + 1, y + 1, shadow);
    }
}

void FedDrawGrid(HWND form, HDC hdc, POINT bottomRight, POINT topLeft) {
  SIZE s;
  FedGridStep(form, &s);
  if (s.cx <= 0 || s.cy <= 0) return;
  BOOL threeD = WobTestFormFlags(form, WFF_3DGRID);
  COLORREF text = RGB(0, 0, 0), background = RGB(255, 255, 255);
  ClrGetWindowColors(form, &text, &background);
  // A flat grid is drawn in the form's text colour, so that it shows on the form's background.
  COLORREF dot = threeD ? GetSysColor(COLOR_BTNHIGHLIGHT) : text;
  COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
  // The first dot comes from the same rounding as object snapping, so dots and snapped edges agree
  // and a partial repaint meets the dots already there. With step 8 and a left edge of 10,
  // snapping gives 7, which lies outside, so the next line moves it to 15.
  POINT first = {FedSnap(topLeft.x, s.cx, 0), FedSnap(topLeft.y, s.cy, 0)};
  if (first.x < topLeft.x) first.x += s.cx;
  if (first.y < topLeft.y) first.y += s.cy;
  if (first.x >= bottomRight.x || first.y >= bottomRight.y) return;
  // A tall area in pure colours: one row of dots over the form's background brush, copied to
  // every row.
  BOOL pure = GetNearestColor(hdc, dot) == dot && GetNearestColor(hdc, background) == background &&
              (!threeD || GetNearestColor(hdc, shadow) == shadow);
  HBRUSH fill = ClrBackgroundBrush(form);
  // An area of up to three steps has too few rows to gain from a copied row. Dithered colours and
  // a missing brush also take the dot-by-dot way.
  if (bottomRight.y - topLeft.y <= 3 * s.cy || !pure || !fill) {
    DrawGridDots(hdc, first, bottomRight, s, dot, threeD, shadow);
    return;
  }
  // One column wider than the area, for the shadow of a dot in its last column; the second row of
  // a 3-D grid holds the shadows. An area 32 pixels wide gets a bitmap of 33.
  int width = bottomRight.x - topLeft.x + 1, height = threeD ? 2 : 1;
  HDC mem = CreateCompatibleDC(hdc);
  HBITMAP row = mem ? CreateCompatibleBitmap(hdc, width, height) : 0;
  // Failing to get the memory context or bitmap only costs speed: the grid is drawn dot by dot
  // instead.
  if (!row) {
    if (mem) DeleteDC(mem);
    DrawGridDots(hdc, first, bottomRight, s, dot, threeD, shadow);
    return;
  }
  HGDIOBJ was = SelectObject(mem, row);
  RECT all = {0, 0, width, height};
  FillRect(mem, &all, fill);
  // Coordinates here are relative to the area's left edge, and an end row of 1 makes the loop draw
  // exactly one row.
  DrawGridDots(mem, {first.x - topLeft.x, 0}, {bottomRight.x - topLeft.x, 1}, s, dot, threeD, shadow);
  // A 3-D row is copied with its shadow column past the area's right edge, as the dots make it.
  for (int y = first.y; y < bottomRight.y; y += s.cy)
    BitBlt(hdc, topLeft.x, y, width - (threeD ? 0 : 1), height, mem, 0, 0, SRCCOPY);
  // The bitmap has to be deselected before it can be deleted.
  SelectObject(mem, was);
  DeleteObject(row);
  DeleteDC(mem);
}

namespace {
// The text tops of bordered and borderless data fields for the font last asked about.
struct TextTops {
  // Needed besides the font because a null font is a valid key and could not mark an empty cache.
  BOOL known = FALSE;
  HFONT font = 0;
  int bordered = 0, borderless = 0;
};
TextTops g_tops;

// How far below its top edge an edit control of the style shows its first line of text: its
// formatting rectangle's top plus the border above its client area.
int EditTextTop(HWND form, DWORD style, HFONT font, SIZE size) {
  // Measures with a real, hidden edit control, which lives only for this call. A failed creation
  // yields 0, meaning no shift.
  HWND e = CreateWindow("Edit", "", (style | WS_CHILD) & ~WS_VISIBLE, 0, 0, size.cx, size.cy, form, 0, FedInstance(),
                        nullptr);
  if (!e) return 0;
  if (font) SendMessage(e, WM_SETFONT, (WPARAM)font, 0);
  RECT rc = {0, 0, 0, 0};
  SendMessage(e, EM_GETRECT, 0, (LPARAM)&rc);
  POINT client = {0, 0};
  MapWindowPoints(e, form, &client, 1);   // the control lies at the form's origin
  DestroyWindow(e);
  // With a client area 1 pixel below the control's top and a formatting rectangle starting at 1,
  // the text starts at 2.
  return rc.top + client.y;
}
}  // namespace

// Gives the vertical shift that puts static text and borderless fields on one line with the text
// in bordered fields. If bordered text starts at 5 and borderless at 1, static text is shifted by
// 5 and a borderless field by 4, so both texts sit 5 below the grid position. A bordered field
// needs no shift.
POINT FedTextSnapOffset(HWND form, WORD type, HWND object) {
  const FedObjTypeInfo* field = FedTypeInfo(kObjField);
  if (!form || !field || (type != kObjBkText && type != kObjField)) return {0, 0};
  // Without an existing object the type's default style decides whether the field has a border.
  if (type == kObjField && ((object ? (DWORD)GetWindowLong(object, GWL_STYLE) : field->defStyle) & WS_BORDER))
    return {0, 0};
  HFONT font = (HFONT)SendMessage(form, WM_GETFONT, 0, 0);
  // Measuring creates two windows, so the result is kept until a form with another font handle
  // asks.
  if (!g_tops.known || g_tops.font != font) {
    SIZE cs = WobFormCharSize(form);
    if (cs.cx <= 0 || cs.cy <= 0) cs = FedScreenCharSize();
    SIZE size = {WobUnitsToPixels(field->defWidth, cs, FALSE), WobUnitsToPixels(field->defHeight, cs, TRUE)};
    g_tops.bordered = EditTextTop(form, field->defStyle | WS_BORDER, font, size);
    g_tops.borderless = EditTextTop(form, field->defStyle & ~WS_BORDER, font, size);
    g_tops.font = font;
    g_tops.known = TRUE;
  }
  return {0, type == kObjBkText ? g_tops.bordered : g_tops.bordered - g_tops.borderless};
}

static void GridPainter(HWND form, HDC hdc, const RECT* update) {
  RECT r;
  // Without an update rectangle the whole client area is painted.
  if (update) r = *update;
  else GetClientRect(form, &r);
  FedDrawGrid(form, hdc, {r.right, r.bottom}, {r.left, r.top});
}

// Installed by the engine's start-up: the form painter draws the grid of design forms with it.
void FedInstallDesigner() {
  FedSetGridPainter(GridPainter);
  FedAllocRevealList();
}

// ---- hit test --------------------------------------------------------------------------------

static BOOL ComboButtonHit(HWND combo, POINT pt) {
  if ((GetWindowLong(combo, GWL_STYLE) & 3) == 1) return FALSE;   // a simple combo box has no button
  RECT w;
  GetWindowRect(combo, &w);
  int cx = w.right - w.left, cy = w.bottom - w.top;
  RECT button = {cx - GetSystemMetrics(SM_CXVSCROLL), 0, cx - GetSystemMetrics(SM_CXFRAME), cy};
  return PtInRect(&button, pt);
}

// Decides what a press at this point would do and, as a side effect, sets the matching cursor.
// Tab-order mode comes first, then the combo box's button, then a graphic object's own answer;
// what is left is a move or copy.
WORD FedHitTest(HWND object, WPARAM keys, POINT pt) {
  WORD type = WobGetObjType(object);
  HWND parent = GetParent(object);
  WORD code = FHC_MOVE;
  if (FedTestStateFlags(FDS_TABORDER) || (parent && WobIsActiveForm(parent))) {
    code = FHC_TABORDER;
  } else if (type == kObjComboBox && ComboButtonHit(object, pt)) {
    code = FHC_OWN;
  } else if (FedAllowed(object, FPM_MOVE) && !(keys & MK_SHIFT) && WobIsGraphicType(type)) {
    // Graphic objects may name a code of their own, such as for sizing; 0 and 0xFFFF leave the
    // move code. With Shift held they are not asked, so that the press reaches the selection code.
    LRESULT answer = SendMessage(object, FGM_CURSORID, FedIsCreatingTool(FedCurrentTool()) ? 1 : 0, MAKELPARAM(pt.x, pt.y));
    if (answer > 0 && answer != 0xFFFF) code = (WORD)answer;
  }
  // The copy tool changes only a plain move, and never for a table.
  if (code == FHC_MOVE && FedCurrentTool() == kObjToolCopy && type != kObjTable) code = FHC_COPY;
  if (HCURSOR c = FedCursor(code)) SetCursor(c);
  return code;
}

// A design-mode combo box's list shown as a separate window of the form lies under it: right
// edges lined up, its top SM_CYBORDER above the combo's bottom.
void FedPlaceComboList(HWND combo) {
  HWND list = WobGetComboList(combo);
  // A list that is the combo's own child moves along with it and needs no placing.
  if (!list || GetParent(list) == combo) return;
  RECT c, l;
  GetWindowRect(combo, &c);
  GetWindowRect(list, &l);
  POINT p = {c.right - (l.right - l.left), c.bottom - GetSystemMetrics(SM_CYBORDER)};
  // Window rectangles are in screen coordinates, while a child window is positioned in its
  // parent's client coordinates.
  ScreenToClient(GetParent(list), &p);
  SetWindowPos(list, 0, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Shows (fDrop) or closes a design-mode combo box's list; the handles follow a selected combo,
// whose rectangle includes its dropped list. TRUE when the combo carries the handles.
BOOL FedDropComboList(HWND combo, BOOL fDrop) {
  // The list is shown or closed and placed first, because the handles follow a rectangle that
  // includes the dropped list.
  SendMessage(combo, CB_SHOWDROPDOWN, fDrop, 0);
  FedPlaceComboList(combo);
  HWND form = GetParent(combo);
  BOOL owner = form && FedGetHandleOwner(form) == combo;
  if (owner && !FedDragInProgress()) FedPlaceHandles(form, combo, FPH_MOVE, 0x10001);
  return owner;
}

// A combo box whose list is dropped as a separate visible window.
static BOOL ListDropped(HWND combo) {
  HWND list = WobGetComboList(combo);
  return list && GetParent(list) != combo && IsWindowVisible(list);
}

// ---- design-mode controls --------------------------------------------------------------------

static HWND TopLevelOf(HWND hwnd) {
  // Climbs until it meets an MDI child, a window without the child style or one without a parent.
  HWND w = hwnd;
  while (GetParent(w) && !WobIsMdiChild(w) && (GetWindowLong(w, GWL_STYLE) & WS_CHILD)) w = GetParent(w);
  return w;
}

static void PressOnControl(HWND object, HWND receiver, WPARAM wParam, LPARAM lParam) {
  // Pending edits are committed before the press acts; if either commit refuses, the press is
  // dropped.
  if (!FedCommitDesignEdits() || !FedCommitInPlaceEdit()) return;
  HWND parent = GetParent(object);
  UpdateWindow(parent);
  POINT pt = {(int16_t)LOWORD(lParam), (int16_t)HIWORD(lParam)};
  // The press may have arrived at a window other than the object itself, so its point is converted
  // first.
  MapWindowPoints(receiver, object, &pt, 1);
  WORD code = FedHitTest(object, wParam, pt);
  if (code == FHC_MOVE || code == FHC_COPY) {
    if (wParam & MK_SHIFT) {
      FedClickSelect(object, TRUE);
      return;
    }
    // A copy leaves the original in place and therefore needs no move permission; an object that
    // fills its form is never dragged.
    BOOL move = !WobIsFormFillObject(object) && (code != FHC_MOVE || FedAllowed(object, FPM_MOVE));
    // Pressing an object that is already selected keeps the whole selection, so that several
    // objects can be dragged together.
    if (WobIsSelected(object)) FedNotify(object, FNC_CLICKSELECTED, 0, 0, 0, 0);
    else FedClickSelect(object, FALSE);
    // The object must have survived the selection step, or the capture would go to a dead handle.
    if (move && IsWindow(object)) {
      g.moveTracking = TRUE;
      g.moveObject = object;
      SetCapture(object);
      // The drag is measured in the parent's coordinates, which stay put while the object moves;
      // the move and release messages convert to the same.
      MapWindowPoints(object, parent, &pt, 1);
      FedBeginMoveSelection(parent, pt);
    }
  } else if (code == FHC_OWN) {
    // The combo box's own button: its list shows beside it or goes.
    FedDropComboList(object, !ListDropped(object));
  } else if (code == FHC_TABORDER) {
    // The tab-order dialog numbers the control.
    if (parent && WobIsActiveForm(parent)) FedTabOrderClick(object);
  } else if (FedAllowed(object, FPM_HEIGHT) && FedAllowed(object, FPM_WIDTH)) {
    // The remaining codes come from a graphic object's own answer, and sizing needs permission for
    // both dimensions.
    FedTrackSize(code, pt, object);
  }
}

// Replaces a control's normal behaviour in design mode. Cases that return keep the message from
// the control, while those that break pass it to the base procedure. The receiver may differ from
// the object, so work that concerns the object as a whole is guarded by self.
LRESULT FedDesignControlProc(HWND object, WNDPROC base, HWND receiver, UINT msg, WPARAM wParam, LPARAM lParam) {
  WORD type = WobGetObjType(object);
  BOOL self = receiver == object;
  switch (msg) {
    case WM_SETFOCUS:
      // A control never keeps the focus in design mode: it goes to the open in-place edit or else
      // to the top-level window.
      if (g.edit && IsWindow(g.edit)) SetFocus(g.edit);
      else SetFocus(TopLevelOf(object));
      return 0;
    case WM_PAINT: {
      // The control paints first so that the selection mark and the tab number end up on top of
      // it.
      LRESULT r = CallWindowProc(base, receiver, msg, wParam, lParam);
      if (IsWindow(object) && FedNeedsMark(object)) FedDrawSelectionMark(object, 0, TRUE);
      // A form that shows its tab order has its box draw the control's number.
      if (self && IsWindow(object) && GetParent(object) && WobIsActiveForm(GetParent(object)))
        if (HWND box = FedFindTabOrderBox(GetParent(object))) SendMessage(box, FTM_DRAWBADGE, (WPARAM)object, 0);
      return r;
    }
    case WM_SHOWWINDOW: {
      LRESULT r = CallWindowProc(base, receiver, msg, wParam, lParam);
      if (self && IsWindow(object)) FedSetShownBit(object, (BOOL)wParam);
      return r;
    }
    case WM_SETCURSOR: {
      POINT pt;
      GetCursorPos(&pt);
      ScreenToClient(object, &pt);
      FedHitTest(object, 0, pt);
      return 1;
    }
    case WM_NCDESTROY:
      // Only the object's own end counts; a receiver that is another window must not deselect it.
      if (self) {
        if (g.moveObject == object) g.moveObject = 0;
        if (g.edited == object) g.edited = 0;
        FedSelectWindow(object, FALSE, FSW_NOSELF);
      }
      break;
    case WM_NCHITTEST: {
      if (type == kObjGroup) {
        POINT pt = {(int16_t)LOWORD(lParam), (int16_t)HIWORD(lParam)};
        ScreenToClient(object, &pt);
        RECT rc;
        GetClientRect(object, &rc);
        // A group box catches the mouse only on its caption band and edges, leaving its inside to
        // the controls there. With a frame of 4 and a character height of 16 the band is 20 pixels
        // high.
        int band = GetSystemMetrics(SM_CYFRAME) + FedScreenCharSize().cy;
        int fx = GetSystemMetrics(SM_CXFRAME), fy = GetSystemMetrics(SM_CYFRAME);
        BOOL edge = pt.y < band || pt.x < fx || pt.x >= rc.right - fx || pt.y >= rc.bottom - fy;
        return edge ? HTCLIENT : HTTRANSPARENT;
      }
      // A static control normally answers HTTRANSPARENT and could then not be clicked.
      if (type == kObjBkText) return HTCLIENT;
      if (WobIsGraphicType(type)) {
        BOOL pointer = FedCurrentTool() == kObjToolPointer || FedCurrentTool() == kObjToolCopy;
        return SendMessage(object, FGM_HITTEST, pointer ? 0 : 1, lParam);
      }
      LRESULT r = CallWindowProc(base, receiver, msg, wParam, lParam);
      // Borders and scroll bars are reported as client area, so presses on them arrive as the
      // client mouse messages handled here.
      return r == HTTRANSPARENT || r == HTERROR ? r : (LRESULT)HTCLIENT;
    }
    case WM_KEYDOWN:
      if (wParam == VK_NEXT || wParam == VK_PRIOR) {
        HWND form = GetParent(object);
        WobScrollByKey(form, TRUE, wParam == VK_NEXT, WobFormCharSize(form));
      }
      return 0;
    case WM_CHAR: case WM_KEYUP: case WM_SYSCHAR:
      return 0;
    case WM_MOUSEMOVE: {
      POINT pt = {(int16_t)LOWORD(lParam), (int16_t)HIWORD(lParam)};
      MapWindowPoints(receiver, object, &pt, 1);
      if (g.moveTracking) {
        MapWindowPoints(object, GetParent(object), &pt, 1);
        FedTrackMoveDrag(pt);
      } else if (!FedDragInProgress()) {
        FedHitTest(object, wParam, pt);
      }
      return 0;
    }
    case WM_LBUTTONUP: {
      if (!g.moveTracking) return 0;
      POINT pt = {(int16_t)LOWORD(lParam), (int16_t)HIWORD(lParam)};
      MapWindowPoints(receiver, GetParent(object), &pt, 1);
      // Cleared before the capture is released and the move finished, so that messages sent
      // meanwhile are not taken for part of the drag.
      g.moveTracking = FALSE;
      g.moveObject = 0;
      ReleaseCapture();
      FedEndMoveSelection(GetParent(object), pt);
      return 0;
    }
    case WM_LBUTTONDOWN:
      if (!FedDragInProgress() && !g.moveTracking) PressOnControl(object, receiver, wParam, lParam);
      return 0;
    case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK: case WM_MBUTTONDOWN: case WM_LBUTTONDBLCLK: {
      if (FedDragInProgress() || g.moveTracking) return 0;
      POINT pt = {(int16_t)LOWORD(lParam), (int16_t)HIWORD(lParam)};
      MapWindowPoints(receiver, object, &pt, 1);
      WORD code = FedHitTest(object, wParam, pt);
      BOOL ctrl = (wParam & MK_CONTROL) != 0, shift = (wParam & MK_SHIFT) != 0;
      // In tab-order mode, and for a double click with Ctrl or Shift, the message goes to the base
      // procedure without any design action.
      if (code == FHC_TABORDER || (msg == WM_LBUTTONDBLCLK && (ctrl || shift))) break;
      if (msg == WM_MBUTTONDOWN) {
        FedOpenInPlaceEdit(object, TRUE);
        break;
      }
      if (msg == WM_LBUTTONDBLCLK) {
        if (code != FHC_OWN) FedNotify(object, FNC_DESIGNMOUSE, (WORD)msg, 0, 0, 0);
      } else if (ctrl) {
        // Ctrl with the right button cycles the tools, but only once pending edits are committed.
        if (FedCommitDesignEdits()) FedCycleTool(GetParent(receiver));
      } else if (msg == WM_RBUTTONDOWN) {
        if (shift) FedOpenInPlaceEdit(object, FALSE);
        else FedNotify(object, FNC_DESIGNMOUSE, (WORD)msg, 0, 0, 0);
      }
      return 0;
    }
    case WM_RBUTTONUP:
      return 0;
    case WM_SETFONT:
      // A dropped list is closed for the font change and opened again, which places it anew for
      // the changed sizes.
      if (type == kObjComboBox && self && ListDropped(object)) {
        SendMessage(object, CB_SHOWDROPDOWN, FALSE, 0);
        LRESULT r = CallWindowProc(base, receiver, msg, wParam, lParam);
        FedDropComboList(object, TRUE);
        return r;
      }
      break;
    case WM_MOVE: case WM_SIZE:   // moved, or sized at its right edge: the list follows
      if (type == kObjComboBox && self) {
        // The combo takes its new position first, since the list is aligned to it.
        LRESULT r = CallWindowProc(base, receiver, msg, wParam, lParam);
        FedPlaceComboList(object);
        return r;
      }
      break;
  }
  return CallWindowProc(base, receiver, msg, wParam, lParam);
}

// ---- moving one object -----------------------------------------------------------------------

void FedMoveObject(HWND object, int x, int y, int cx, int cy, BOOL fRedraw) {
  WORD type = WobGetObjType(object);
  HWND parent = GetParent(object);
  RECT old;
  BOOL graphic = WobIsGraphicType(type);
  // The old area must be read before the move; it is repainted afterwards, when the object can no
  // longer tell it.
  if (graphic) WobGetRectInParent(object, &old);
  // Remembered here because the list is closed for the move and reopened at the end. The height
  // passed in includes the list: 100 with a list of 70 sizes the combo to 30.
  BOOL dropped = type == kObjComboBox && ListDropped(object);
  // A combo's rectangle includes its separate list, which keeps its own height.
  if (type == kObjComboBox) cy -= WobComboListHeight(object);
  if (dropped) SendMessage(object, CB_SHOWDROPDOWN, FALSE, 0);
  RECT to = {x, y, x + cx, y + cy};
  if (type == kObjLine) SendMessage(object, FGM_SETPOINTS, fRedraw, (LPARAM)&to);
  else if (type == kObjFrame || type == kObjPicture) SendMessage(object, FGM_REFIT, 0, (LPARAM)&to);
  else WobSetWindowPos(object, 0, x, y, cx, cy, SWP_NOACTIVATE | SWP_NOZORDER | (fRedraw ? 0u : (UINT)SWP_NOREDRAW));
  if (graphic && IsWindowVisible(object)) InvalidateRect(parent, &old, TRUE);
  if (dropped) FedDropComboList(object, TRUE);
  HWND container = parent;
  if (FedGetHandleOwner(container) == object && !FedDragInProgress()) FedPlaceHandles(container, object, FPH_MOVE, 0x10001);
}

// Takes the vertical distance before the horizontal one.
void FedOffsetObject(HWND hwnd, int dy, int dx, BOOL fRepaint) {
  RECT r;
  if (!WobGetObjectRect(hwnd, &r)) return;
  HWND parent = GetParent(hwnd);
  // The old place of a hollow object is marked for repainting before its rectangle changes.
  if (WobIsHollowObject(hwnd) && IsWindowVisible(hwnd)) InvalidateRect(parent, &r, TRUE);
  RECT w;
  WobGetRectInParent(hwnd, &w);
  WORD type = WobGetObjType(hwnd);
  if (type == kObjLine || type == kObjFrame || type == kObjPicture) {
    OffsetRect(&r, dx, dy);
    FedMoveObject(hwnd, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
  } else {
    WobSetWindowPos(hwnd, 0, w.left + dx, w.top + dy, 0, 0, SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOSIZE);
  }
  if (fRepaint) WobRepaintArea(hwnd);
  if (auto fn = FedHook<FH_MOVED>()) fn(hwnd);
}

void FedSnapToGrid(HWND hwnd, BOOL fForce) {
  RECT r;
  if (!WobGetObjectRect(hwnd, &r)) return;
  HWND form = GetParent(hwnd);
  POINT text = FedTextSnapOffset(form, WobGetObjType(hwnd), hwnd);
  int x = FedSnapX(r.left, form, text.x, fForce), y = FedSnapY(r.top, form, text.y, fForce);
  // An object already on the grid is not moved, so the moved hook does not run for it. A left edge
  // of 13 with step 8 and no offset snaps to 15, a shift of 2.
  if (x != r.left || y != r.top) FedOffsetObject(hwnd, y - r.top, x - r.left, TRUE);
  if (FedGetHandleOwner(form) == hwnd) FedPlaceHandles(form, hwnd, FPH_MOVE, 0x10001);
}

// ---- in-place text edit ---------------------------------------------------------------------

HWND FedGetInPlaceEdit() { return g.edit && IsWindow(g.edit) ? g.edit : 0; }
HWND FedInPlaceEditedObject() { return FedGetInPlaceEdit() && g.edited && IsWindow(g.edited) ? g.edited : 0; }

static LRESULT FEDEDITWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WNDPROC prev = g.editPrev ? g.editPrev : DefWindowProc;
  switch (msg) {
    case WM_NCDESTROY:
      if (g.edit == hwnd) g.edit = 0;
      break;
    case WM_KEYDOWN:
      if (wParam == VK_NEXT || wParam == VK_PRIOR) {
        if (HWND form = g.edited ? GetParent(g.edited) : 0) WobScrollByKey(form, TRUE, wParam == VK_NEXT, WobFormCharSize(form));
        return 0;
      }
      // Escape commits just as Enter does; neither discards the text. Ctrl+Enter passes through to
      // make a line break.
      if (wParam == VK_ESCAPE || (wParam == VK_RETURN && GetKeyState(VK_CONTROL) >= 0)) {
        FedCommitInPlaceEdit();
        return 0;
      }
      break;
    case WM_CHAR:
      if (wParam == VK_ESCAPE || (wParam == '\r' && GetKeyState(VK_CONTROL) >= 0)) return 0;
      // Ctrl+Enter arrives as a line feed, and a multiline edit control starts a new line on a
      // carriage return.
      if (wParam == '\n' && (GetWindowLong(hwnd, GWL_STYLE) & ES_MULTILINE)) wParam = '\r';
      break;
    case WM_COMMAND:
      return SendMessage(GetParent(hwnd), msg, wParam, lParam);
  }
  return CallWindowProc(prev, hwnd, msg, wParam, lParam);
}

void FedOpenInPlaceEdit(HWND object, BOOL fSelectAll) {
  if (!FedAllowed(object, FPM_EDITTEXT)) return;
  WORD type = WobGetObjType(object);
  if (type == kObjFrame || type == kObjLine) return;
  RECT r;
  if (!WobGetRectInParent(object, &r)) return;
  HFONT font = (HFONT)SendMessage(object, WM_GETFONT, 0, 0);
  SIZE cs = font ? WobGetFontCharSize(font) : FedScreenCharSize();
  if (cs.cy <= 0) cs = FedScreenCharSize();
  DWORD style = WS_CHILD;
  // One line of text and two spare pixels; static text replaces this with its own full height.
  int height = cs.cy + 2;
  switch (type) {
    case kObjPush: case kObjOption:
      r.left += cs.cx / 2;
      r.right -= cs.cx / 2;
      // Centres the edit vertically: a button 30 high with an edit of 18 moves it down by 6. The
      // limit of 0 keeps it from starting above a button that is too low.
      r.top += std::max<LONG>(0, (r.bottom - r.top - height) / 2);
      style |= ES_MULTILINE | ES_CENTER | ES_AUTOHSCROLL;
      break;
    case kObjRadio: case kObjCheck:
      r.left += 18;
      r.top += (r.bottom - r.top - cs.cy) / 2;
      style |= ES_AUTOHSCROLL;
      break;
    case kObjGroup:
      r.left += 9;
      r.right -= 9;
      r.top += 2;
      style |= ES_AUTOHSCROLL;
      break;
    case kObjBkText:
      // The low two bits hold the alignment, and left, centre and right have the same values for
      // static and edit controls.
      style |= ES_MULTILINE | (GetWindowLong(object, GWL_STYLE) & 3);
      // Text lower than one and a half lines scrolls sideways instead of wrapping. With a
      // character height of 16, a height of 23 scrolls and 24 wraps.
      if ((r.bottom - r.top) * 2 < cs.cy * 3) style |= ES_AUTOHSCROLL;
      height = r.bottom - r.top;
      break;
    default:
      if (auto fn = FedHook<FH_EDITOTHERTEXT>()) fn(object);
      return;
  }
  FedSyncSelection(object);
  char text[512];
  GetWindowText(object, text, sizeof text);
  // Created without WS_VISIBLE, so that font, text selection and stacking order are settled before
  // it is shown.
  HWND edit = CreateWindow("Edit", text, style, r.left, r.top, r.right - r.left, height, GetParent(object), 0,
                           FedInstance(), nullptr);
  if (!edit) {
    FedNotify(object, FNC_EDITFAILED, 0, 0, 0, 0);
    return;
  }
  if (font) SendMessage(edit, WM_SETFONT, (WPARAM)font, 0);
  WNDPROC prev = SubclassWindow(edit, FEDEDITWNDPROC);
  // Storing the edit's own procedure as its predecessor would make it call itself without end.
  if (prev != FEDEDITWNDPROC) g.editPrev = prev;
  g.edit = edit;
  g.edited = object;
  if (fSelectAll) SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(0, 32767));
  SetWindowPos(edit, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetFocus(edit);
  ShowWindow(edit, SW_SHOW);
  UpdateWindow(edit);
}

BOOL FedCommitInPlaceEdit() {
  HWND edit = FedGetInPlaceEdit();
  if (!edit) return TRUE;
  HWND control = g.edited;
  // Cleared first, so that a nested call from the hook or from the window's destruction finds no
  // open edit and returns at once.
  g.edit = 0;
  // Untouched text is not written back, so the control keeps its own and the hook is not asked.
  // Empty text is always offered.
  if (control && IsWindow(control) && (SendMessage(edit, EM_GETMODIFY, 0, 0) || !GetWindowTextLength(edit))) {
    int length = GetWindowTextLength(edit);
    // One character more than the text, for the terminating zero that the resize below cuts off
    // again.
    std::string text(length + 1, '\0');
    GetWindowText(edit, text.data(), length + 1);
    text.resize(strlen(text.c_str()));
    int lines = (GetWindowLong(edit, GWL_STYLE) & ES_MULTILINE) ? FedCountLines(text.c_str()) : 1;
    WobFlushMessages(edit, 0, 0xFFFF);
    auto take = FedHook<FH_TAKETEXT>();
    // The hook can refuse the text by returning FALSE; without a hook it is always written.
    if (!take || take(control, text.c_str(), lines)) SetWindowText(control, text.c_str());
  }
  // Asked before the window is destroyed, because afterwards the focus no longer shows whether the
  // user was still in it.
  BOOL hadFocus = GetFocus() == edit;
  DestroyWindow(edit);
  // Kept until now because the edit's procedure uses it as long as the window exists.
  g.edited = 0;
  if (control && IsWindow(control)) {
    WobRepaintArea(control);
    FedClickSelect(control, FALSE);
    WORD type = WobGetObjType(control);
    if (hadFocus && type != kObjGroup && type != kObjBkText) SetFocus(control);
  }
  return TRUE;
}
