// View management and the stored view layout: auto tiling, restoring and closing views, and the
// OedViewLayout record in item 177 (attribute 27 its size, 28 the record) that brings the same
// views back when the application is opened again. Positions are stored in form units of the
// screen's character size, so a layout survives another screen. Owns the auto-tiling mode.
#include <cstring>
#include <string>

#include "editor/find.h"
#include "editor/oed.h"
#include "editor/view.h"
#include "shell/geometry.h"
#include "fed/wob.h"
#include "outline/attr.h"
#include "outline/itype.h"
#include "outline/select.h"
#include "outline/tree.h"
#include "platform/win/controls/controls.h"
#include "platform/win/gdi/gdi.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/user/user.h"

namespace {

// Turns the open MDI views into one packed record and makes views from it again. Saving gathers
// captions, sizes the block, writes a header and variable-length entries, and hands the bytes to
// the outline item found by LayoutItem. Opening runs the other way: OedReadViewLayout copies the
// record into a locked block, OedLayoutEntries finds the offsets that can be read within bounds,
// and OedCreateViewFromLayout makes a view from an entry, the main view first. The tiling mode
// kept here travels in the header and is applied by OedAutoTile, which must run after views have
// come or gone.
int g_autoTile = OED_AUTOTILE_NONE;

// The display font's character size: the average width and the height rounded up to even.
SIZE ScreenCharSize() {
  // Measured on the first call and kept; a width of 0 marks it as not measured yet, which is why
  // the fallbacks below must leave a positive width.
  static SIZE size = {0, 0};
  if (size.cx) return size;
  HDC dc = GetDC(0);
  HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
  TEXTMETRIC tm;
  size.cx = WobGetAvgCharWidth(&tm, dc);
  // Adding 1 and clearing the lowest bit rounds up to even: 15 becomes 16, while 16 stays 16.
  size.cy = (tm.tmHeight + 1) & ~1;
  SelectObject(dc, old);
  ReleaseDC(0, dc);
  if (size.cx <= 0) size.cx = 8;
  if (size.cy <= 0) size.cy = 16;
  return size;
}

HITEM LayoutItem() {
  return OutlFindPath(0, {ITYP_Application, ITYP_DesignOptions, ITYP_OutlinePosition, 0});
}

HITEM AppItem() { return OutlFindChild(OutlDocRoot(), ITYP_Application, FALSE); }

WORD EntryFlags(WORD viewFlags) {
  // Translates view flags bit by bit into the stored set, so the two sets may be numbered
  // differently. A flag missing here and in ViewFlags is lost on saving; the main and active marks
  // are added by OedSaveViewLayout.
  return (WORD)(((viewFlags & OVF_IN_MDI) ? VEF_IN_MDI : 0) |
                ((viewFlags & OVF_CLASS_FUNCTIONS) ? VEF_CLASS_FUNCTIONS : 0) |
                ((viewFlags & OVF_WINDOW_FUNCTIONS) ? VEF_WINDOW_FUNCTIONS : 0));
}

WORD ViewFlags(WORD entryFlags) {
  return (WORD)(((entryFlags & VEF_IN_MDI) ? OVF_IN_MDI : 0) |
                ((entryFlags & VEF_CLASS_FUNCTIONS) ? OVF_CLASS_FUNCTIONS : 0) |
                ((entryFlags & VEF_WINDOW_FUNCTIONS) ? OVF_WINDOW_FUNCTIONS : 0));
}

}  // namespace

int OedAutoTileMode() { return g_autoTile; }
void OedSetAutoTileMode(int mode) { g_autoTile = mode; }

void OedAutoTile() {
  // Views came, went or were rearranged: the Search View lists follow.
  EdcRefreshSearchViews();
  HWND active = OedActiveView(), client = OedMdiClient();
  // The search lists above are refreshed even when tiling is off. Tiling itself is skipped while
  // the active view is maximized, so that view stays as it is.
  if (!g_autoTile || !active || !client || IsZoomed(active)) return;
  SendMessage(client, WM_MDITILE, g_autoTile == OED_AUTOTILE_VERT ? MDITILE_VERTICAL : MDITILE_HORIZONTAL, 0);
}

void OedActivateView(HWND view) {
  if (HWND client = OedMdiClient()) SendMessage(client, WM_MDIACTIVATE, view, 0);
}

// Gives FALSE without doing anything unless the view is minimized. The disabling and enabling of
// the view around the restore both test the one saved value, so they stay paired even if the
// active window changes in between.
BOOL OedRestoreView(HWND view) {
  HWND client = OedMdiClient();
  if (!view || !client || !IsIconic(view)) return FALSE;
  BOOL foreign = GetActiveWindow() != OedFrameWindow();
  if (foreign) EnableWindow(view, FALSE);
  SendMessage(client, WM_MDIRESTORE, view, 0);
  if (foreign) EnableWindow(view, TRUE);
  OedAutoTile();
  return TRUE;
}

void OedCloseOtherViews(HWND keep) {
  HWND client = OedMdiClient();
  if (!client) return;
  // The active view is left for last: destroying the active MDI child makes the client activate
  // another one, which might be the next to go.
  HWND active = OedActiveView();
  for (HWND view : OedViews()) {
    if (view == keep || view == active) continue;
    // The main view is forgotten before its window is destroyed, so the stored handle does not
    // outlive the window.
    if (view == OedMainView()) OedSetMainView(0);
    SendMessage(client, WM_MDIDESTROY, view, 0);
  }
  // The handle is checked again because destroying the other views can have side effects on this
  // one.
  if (active && active != keep && IsWindow(active)) {
    if (active == OedMainView()) OedSetMainView(0);
    SendMessage(client, WM_MDIDESTROY, active, 0);
  }
}

// ---- the stored layout ------------------------------------------------------------------------

void OedSaveViewLayout(BOOL withoutScroll) {
  std::vector<HWND> views = OedViews();
  // Captions are read once and kept, so the size counted here and the bytes copied below come from
  // the same text. GetWindowText cuts a caption at 255 characters.
  std::vector<std::string> captions;
  DWORD size = vlFirstEntry;
  for (HWND view : views) {
    char text[256];
    GetWindowText(view, text, sizeof text);
    captions.push_back(text);
    size += veCaption + captions.back().size() + 1;
  }
  // Sizes and offsets are stored as 16-bit words; a block of 65536 bytes would be recorded as 0. A
  // layout that large is not saved, and the one stored earlier stays.
  if (size > 0xFFFF) return;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  BYTE* p = block ? (BYTE*)GlobalLock(block) : nullptr;
  if (!p) {
    if (block) GlobalFree(block);
    return;
  }
  SetWord(p, vlSignature, kOedLayoutSignature);
  SetWord(p, vlCount, (WORD)views.size());
  SetWord(p, vlAutoTile, (WORD)g_autoTile);
  SIZE cs = ScreenCharSize();
  DWORD at = vlFirstEntry;
  for (size_t i = 0; i < views.size(); i++) {
    HWND view = views[i];
    OedView* v = OedViewRecord(view);
    BYTE* e = p + at;
    WORD len = (WORD)captions[i].size();
    memcpy(e + veCaption, captions[i].c_str(), len + 1);
    // The entry's own length lets a reader step to the next one without knowing the caption. It
    // must agree with the count in the first loop, or the entries would run past the block.
    SetWord(e, veSize, (WORD)(veFixed + len));
    WORD flags = v ? EntryFlags(v->flags) : 0;
    if (view == OedMainView()) flags |= VEF_MAIN;
    if (view == OedActiveView()) flags |= VEF_ACTIVE;
    SetWord(e, veFlags, flags);
    SetWord(e, veHpos, withoutScroll ? 0 : (WORD)GetScrollPos(view, SB_HORZ));
    SetWord(e, veVpos, withoutScroll ? 0 : (WORD)std::min(OedViewTop(view), 0xFFFF));
    SetWord(e, veRootType, v ? v->rootType : 0);
    // A view without a record gets 0xFFFF, which OedCreateViewFromLayout reads back through a
    // short as -1.
    SetWord(e, veNumber, v ? (WORD)v->number : 0xFFFF);
    WORD show = IsZoomed(view) ? 2 : IsIconic(view) ? 1 : 0;
    SetWord(e, veShow, show);
    int r[4] = {0, 0, 0, 0};
    // For a minimized or maximized view the window rectangle is that of the icon or the full area,
    // so the remembered normal rectangle is stored instead.
    if (show && v) {
      for (int k = 0; k < 4; k++) r[k] = v->normal[k];
    } else {
      RECT rc;
      GetWindowRect(view, &rc);
      POINT a = {rc.left, rc.top}, b = {rc.right, rc.bottom};
      // WM_MDICREATE takes positions relative to the client window, so screen coordinates are
      // converted before storing.
      ScreenToClient(OedMdiClient(), &a);
      ScreenToClient(OedMdiClient(), &b);
      r[0] = a.x, r[1] = a.y, r[2] = b.x, r[3] = b.y;
    }
    // Odd k are the vertical coordinates, so k & 1 picks the character height over the width. The
    // SHORT cast keeps a view that lies partly off the top or left: -4 is stored as 0xFFFC and
    // read back as -4.
    for (int k = 0; k < 4; k++)
      SetWord(e, veRect + 2 * k, (WORD)(SHORT)WobPixelsToUnits(r[k], cs, k & 1));
    at += veFixed + len;
  }
  if (HITEM item = LayoutItem()) {
    WORD w = (WORD)size;
    // The record goes first and its size only if that succeeded, so a new size is not written for
    // a record that was refused.
    if (AttrSet(item, ATAG_VIEWINFO, p, (WORD)size)) AttrSet(item, ATAG_VIEWSIZE, &w, 2);
  }
  GlobalUnlock(block);
  GlobalFree(block);
}

// Returns a block the caller must unlock once and free, or 0 if an attribute is absent or
// inconsistent. A record longer than the stored size is accepted and cut to it; a shorter one is
// refused.
HGLOBAL OedReadViewLayout() {
  HITEM item = LayoutItem();
  if (!item) return 0;
  WORD len = 0;
  const BYTE* sz = AttrFind(item, ATAG_VIEWSIZE, &len);
  if (!sz || len != 2) return 0;
  WORD size = GetWord(sz, 0);
  const BYTE* data = AttrFind(item, ATAG_VIEWINFO, &len);
  if (!data || len < size || size < vlFirstEntry) return 0;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  BYTE* p = block ? (BYTE*)GlobalLock(block) : nullptr;
  if (!p) {
    if (block) GlobalFree(block);
    return 0;
  }
  memcpy(p, data, size);
  return block;   // left locked for the caller
}

// Returns the offsets of the leading entries that lie wholly inside the block. The walk stops at
// the first bad entry, since its length can't be used to find the next, and keeps those before it.
std::vector<WORD> OedLayoutEntries(const BYTE* layout, DWORD size) {
  std::vector<WORD> out;
  if (!layout || size < vlFirstEntry || size > 0xFFFF) return out;
  WORD count = GetWord(layout, vlCount);
  DWORD at = vlFirstEntry;
  for (WORD i = 0; i < count; i++) {
    if (at + veFixed > size) break;
    WORD es = GetWord(layout, at + veSize);
    // A length below the fixed part is refused, which also keeps a length of 0 from holding the
    // walk in one place.
    if (es < veFixed || at + es > size) break;
    // The caption must end inside its entry because it is later used as a C string.
    if (!memchr(layout + at + veCaption, 0, es - veCaption)) break;
    out.push_back((WORD)at);
    at += es;
  }
  return out;
}

// Expects an entry whose offset came from OedLayoutEntries, as it reads the fields and caption
// without bounds checks. Gives 0 when the view's root item is not found, unless the application is
// still being opened.
HWND OedCreateViewFromLayout(const BYTE* entry) {
  HWND client = OedMdiClient();
  if (!client || !entry) return 0;
  SIZE cs = ScreenCharSize();
  int r[4];
  for (int k = 0; k < 4; k++) r[k] = WobUnitsToPixels((SHORT)GetWord(entry, veRect + 2 * k), cs, k & 1);
  WORD flags = GetWord(entry, veFlags), show = GetWord(entry, veShow);
  BOOL main = (flags & VEF_MAIN) != 0;
  const char* caption = (const char*)entry + veCaption;
  OedViewCreate cr = {};
  cr.flags = ViewFlags(flags);
  cr.rootType = GetWord(entry, veRootType);
  cr.number = (short)GetWord(entry, veNumber);
  cr.hpos = (short)GetWord(entry, veHpos);
  cr.vpos = (short)GetWord(entry, veVpos);
  cr.root = main ? AppItem() : OedFindViewRoot(caption, cr.rootType, cr.flags, cr.number);
  if (!cr.root && !OedIsOpening()) return 0;
  if (main) cr.rootType = ITYP_Application;
  MDICREATESTRUCT mcs = {};
  mcs.szClass = "Fdx:OutlChild";
  mcs.szTitle = caption;
  mcs.hOwner = KrnProgramInstance();
  mcs.x = r[0];
  mcs.y = r[1];
  mcs.cx = r[2] - r[0];
  mcs.cy = r[3] - r[1];
  // An empty or inverted rectangle, such as right 40 and left 60, gives the width -20; the system
  // then chooses position and size.
  if (mcs.cx <= 0 || mcs.cy <= 0) mcs.x = mcs.y = mcs.cx = mcs.cy = CW_USEDEFAULT;
  // Minimizing is part of the creation style, whereas a maximized state is applied later by
  // OedRestoreViews, and just for the view it activates.
  mcs.style = WS_CHILD | WS_CLIPCHILDREN | WS_VSCROLL | WS_HSCROLL | (show == 1 ? (DWORD)WS_MINIMIZE : 0u);
  mcs.lParam = (LPARAM)&cr;
  HWND view = (HWND)SendMessage(client, WM_MDICREATE, 0, (LPARAM)&mcs);
  // This runs before the null test, so a failed creation leaves no main view and OedRestoreViews
  // looks for a replacement.
  if (main) OedSetMainView(view);
  if (!view) return 0;
  OedView* v = OedViewRecord(view);
  // A minimized window cannot tell its normal rectangle, so the stored one is put into the record,
  // ready for the next save.
  if (show == 1 && v) {
    for (int k = 0; k < 4; k++) v->normal[k] = (short)r[k];
  } else {
    OedRememberViewRect(view);
  }
  return view;
}

void OedRestoreViews() {
  HGLOBAL block = OedReadViewLayout();
  HWND client = OedMdiClient();
  if (OedMainView() || !client) {
    if (block) {
      GlobalUnlock(block);
      GlobalFree(block);
    }
    return;
  }
  g_autoTile = OED_AUTOTILE_NONE;
  // The block arrives with a lock count of 1; this lock makes it 2 and the unlock returns it to 1.
  // The pointer therefore stays valid until the final unlock below.
  const BYTE* p = block ? (const BYTE*)GlobalLock(block) : nullptr;
  if (p) GlobalUnlock(block);   // the reader's lock is the one kept
  if (p && GetWord(p, vlSignature) == kOedLayoutSignature) {
    WORD mode = GetWord(p, vlAutoTile);
    if (mode == OED_AUTOTILE_VERT || mode == OED_AUTOTILE_HORZ) g_autoTile = mode;
    // Noted before views are created, since that may move the selection; it is set again at the
    // end if the activated view shows the item.
    HITEM noted = OutlNextSelected(OutlDocRoot());
    std::vector<WORD> entries = OedLayoutEntries(p, GlobalSize(block));
    HWND toActivate = 0;
    WORD activeShow = 0;
    // The main view is made first, from the first entry marked so. Further entries with that mark
    // are passed over by both loops.
    for (WORD at : entries) {
      const BYTE* e = p + at;
      if (!(GetWord(e, veFlags) & VEF_MAIN)) continue;
      HWND v = OedCreateViewFromLayout(e);
      if (v && (GetWord(e, veFlags) & VEF_ACTIVE)) toActivate = v, activeShow = GetWord(e, veShow);
      break;
    }
    for (WORD at : entries) {
      const BYTE* e = p + at;
      if (GetWord(e, veFlags) & VEF_MAIN) continue;
      HWND v = OedCreateViewFromLayout(e);
      if (v && (GetWord(e, veFlags) & VEF_ACTIVE)) toActivate = v, activeShow = GetWord(e, veShow);
    }
    if (!OedMainView()) OedSetMainView(OedNextView(0, GW_CHILD));
    // Activation waits until the views exist, because a newly created MDI child becomes the active
    // one.
    if (toActivate && IsWindow(toActivate)) {
      OedActivateView(toActivate);
      if (activeShow == 2) SendMessage(client, WM_MDIMAXIMIZE, toActivate, 0);
      if (noted && OedViewShowsItem(toActivate, noted, nullptr)) EdcSelectItem(noted, TRUE, TRUE, TRUE, 0);
    }
  }
  // Without a layout, and after a damaged one that made no view, the main view shows the
  // whole application.
  if (!OedMainView()) OedCreateView(nullptr, AppItem());
  if (block) {
    GlobalUnlock(block);
    GlobalFree(block);
  }
  OedAutoTile();
}
