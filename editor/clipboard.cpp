// The Edit menu of the outline editor: Cut, Copy, Paste, Clear and one level of Undo on the
// outline selection (or, while a line is edited in place, on its edit control), the Edit menu's
// states and Undo caption, and the frame's share of the clipboard (rendering, the end of its
// copy, the viewer's format name). Owns the undo record (last operation, undo copy, undo anchor),
// the clipboard copy and the paste offset. Items travel as transfer outlines; the clipboard gets
// the private format (the transfer block) and CF_TEXT (the outline text form).
#include <algorithm>
#include <string>
#include <vector>

#include "editor/clipboard.h"

#include "appfile/cliptext.h"
#include "appfile/textwrite.h"
#include "editor/edit.h"
#include "editor/incfile.h"
#include "editor/objects.h"
#include "editor/oed.h"
#include "editor/view.h"
#include "fed/designops.h"
#include "fed/wob.h"
#include "outline/attr.h"
#include "outline/copy.h"
#include "outline/doc.h"
#include "outline/include.h"
#include "outline/itype.h"
#include "outline/notify.h"
#include "outline/select.h"
#include "outline/transfer.h"
#include "outline/tree.h"
#include "platform/morven/morven.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/gdi/gdi.h"
#include "platform/win/kernel/resource.h"
#include "platform/win/menu/menu.h"
#include "platform/win/user/user.h"
#include "resources/fdxids.h"
#include "shell/msgbox.h"

namespace {

enum : UINT { kOpNone = 0, kOpClear = 610, kOpCut = 612, kOpPaste = 613 };
constexpr UINT kNoClipboardMemory = 2102;

struct UndoRecord {
  UINT last = kOpNone;
  HGLOBAL copy = 0;      // what Clear or Cut removed
  HITEM anchor = 0;      // where it goes back
} g_undo;
HGLOBAL g_clipCopy;      // the transfer offered on the clipboard
POINT g_pasteOffset;
RECT g_viewerRect;       // the clipboard viewer's client area, as it last told us

UINT PrivateFormat() {
  static UINT format = RegisterClipboardFormat("Fdx:OutlFrame");
  return format;
}

BOOL IsFrame(HWND window) { return !window || window == OedFrameWindow(); }

// The in-place edit the commands go to: only one that may change its item.
HWND EditTarget(HWND window) {
  HWND edit = OedEditControl();
  return edit && IsFrame(window) && OedEditMayChange() ? edit : 0;
}

void Hourglass(HCURSOR* old) { *old = SetCursor(LoadCursor(0, IDC_WAIT)); }

SIZE SystemCharSize() {
  HDC dc = GetDC(0);
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  ReleaseDC(0, dc);
  return {tm.tmAveCharWidth, tm.tmHeight};
}

void NoClipboardMemory() { MsgBoxId(OedFrameWindow(), kNoClipboardMemory, MB_OK | MB_ICONSTOP); }

void SubtreeNotIncluded(HITEM item, int depth = 0) {
  if (depth > OUTL_MAX_DEPTH) return;
  OutlSetIncluded(item, FALSE);
  for (HITEM c = OutlGetFirstChildRaw(item); c; c = OutlGetNextSiblingRaw(c)) SubtreeNotIncluded(c, depth + 1);
}

void ResyncViews() {
  for (HWND v : OedViews()) OedSyncViewScrollRanges(v);
  OedInvalidateAllViews();
}

void RememberUndoAnchor() {
  HITEM first = OutlNextSelected(OutlDocRoot());
  HITEM prev = first ? OutlGetPrevSiblingRaw(first) : 0;
  g_undo.anchor = prev ? prev : first ? OutlGetParent(first) : 0;
}

// Offers a transfer on the clipboard: the private format late, the text at once (the host's
// clipboard cannot ask for it later). FALSE (the copy freed, the clipboard emptied) on failure.
BOOL OfferOnClipboard(HGLOBAL copy) {
  HWND frame = OedFrameWindow();
  if (!OpenClipboard(frame)) {
    DocTransferFree(copy);
    return FALSE;
  }
  EmptyClipboard();
  SetClipboardData(CF_OWNERDISPLAY, 0);
  g_clipCopy = copy;
  SetClipboardData(PrivateFormat(), 0);
  if (!IsClipboardFormatAvailable(PrivateFormat())) {
    g_clipCopy = 0;
    DocTransferFree(copy);
    EmptyClipboard();
    CloseClipboard();
    return FALSE;
  }
  if (HGLOBAL text = AppFileTextToMemory(DocTransferOutline(copy))) SetClipboardData(CF_TEXT, text);
  CloseClipboard();
  return TRUE;
}

// The edit commands on the in-place edit control.
BOOL ToEdit(HWND window, UINT msg) {
  HWND edit = OedEditControl();
  if (!edit) return FALSE;
  if (EditTarget(window)) SendMessage(edit, msg, 0, 0);
  else MessageBeep(0);
  return TRUE;
}

}  // namespace

void EdcClearUndo() {
  if (g_undo.copy) DocTransferFree(g_undo.copy);
  g_undo = UndoRecord();
}

void EdcForgetRemovedItem(HITEM item) {
  // An undo whose anchor goes cannot put anything back where it was.
  if (g_undo.anchor && (g_undo.anchor == item || OutlIsSelfOrAncestor(item, g_undo.anchor))) EdcClearUndo();
}

void EdcSelectionToggled() {
  if (g_undo.last == kOpPaste) EdcClearUndo();
}

POINT EdcPasteOffset() { return g_pasteOffset; }

BOOL EdcCanCutCopy(HWND window, BOOL remove) {
  if (HWND edit = OedEditControl()) {
    if (!EditTarget(window)) return FALSE;
    DWORD sel = (DWORD)SendMessage(edit, EM_GETSEL, 0, 0);
    return LOWORD(sel) != HIWORD(sel);
  }
  if (!IsFrame(window) || WobIsUserMode()) return FALSE;
  HITEM parent = OutlSelectionParent();
  // The application item (the whole outline) is no line to cut or copy.
  if (!parent || parent == OutlDocRoot()) return FALSE;
  WORD pt = OutlItemType(parent);
  for (HITEM c = OutlNextSelected(OutlDocRoot()); c; c = OutlNextSelected(c)) {
    if (!ItypAllowsChild(pt, OutlItemType(c))) return FALSE;
    if (remove && OutlIsIncludedItem(c)) return FALSE;
  }
  return TRUE;
}

void EdcDeleteSelection(HWND) {
  HITEM parent = OutlSelectionParent();
  if (!parent) return;
  std::vector<HITEM> selected;
  for (HITEM c = OutlNextSelected(OutlDocRoot()); c; c = OutlNextSelected(c)) selected.push_back(c);
  if (selected.empty()) return;
  HITEM last = selected.back();
  HITEM pick = OutlGetNextSiblingRaw(last);
  if (!pick) pick = OutlGetPrevSiblingRaw(selected.front());
  if (!pick) pick = parent;
  OedBeginRowUpdate();
  OutlUnselectAll();
  for (HITEM c : selected) {
    WORD t = OutlItemType(c);
    BOOL include = t == ITYP_DBInclude || t == ITYP_IncludeFile || t == ITYP_SelectInclude;
    if (include || OutlIsProtected(c)) {
      OedNotifyViewsOfItem(c, 1);
      OutlDeleteItem(c);
      continue;
    }
    // An item goes with its design window and its objects that still wait for their data; its
    // rows leave the counts as the outline's own delete takes them.
    if (OutlIsItemVisible(c) && OutlIsDisplayedItem(c) && OutlGetVisibleRows(OutlGetParent(c)) > 0)
      OutlAddVisibleRows(OutlGetParent(c), -OutlItemRowSpan(c));
    FedDeleteItemWithWindow(DocGetCurrent(), c);
  }
  FedChildrenDeleted(DocGetCurrent(), parent);
  OedSyncViewScrollBars(0);
  OedEndRowUpdate(1);
  ResyncViews();
  EdcClearScrollTarget();
  if (pick && pick != OutlDocRoot()) OedSelectAndShow(pick, TRUE, 0, FALSE);
}

void EdcCutCopy(HWND window, BOOL cut) {
  if (!EdcCanCutCopy(window, cut)) {
    MessageBeep(0);
    return;
  }
  if (ToEdit(window, cut ? WM_CUT : WM_COPY)) return;
  HCURSOR old;
  Hourglass(&old);
  EdcClearUndo();
  HGLOBAL first = DocTransferCopySelection();
  HGLOBAL second = first ? DocTransferCopySelection() : 0;
  if (!second || !OfferOnClipboard(first)) {
    if (second) DocTransferFree(second);
    else if (first) DocTransferFree(first);
    SetCursor(old);
    NoClipboardMemory();
    return;
  }
  g_undo.copy = second;
  RememberUndoAnchor();
  if (cut) {
    EdcDeleteSelection(window);
    g_undo.last = kOpCut;
    g_pasteOffset = {0, 0};
  } else {
    SIZE ch = SystemCharSize();
    g_pasteOffset = {2 * ch.cx, ch.cy};
  }
  SetCursor(old);
}

void EdcClear(HWND window) {
  if (!EdcCanCutCopy(window, TRUE)) {
    MessageBeep(0);
    return;
  }
  if (ToEdit(window, WM_CLEAR)) return;
  HCURSOR old;
  Hourglass(&old);
  EdcClearUndo();
  HGLOBAL copy = DocTransferCopySelection();
  if (!copy) {
    SetCursor(old);
    NoClipboardMemory();
    return;
  }
  RememberUndoAnchor();
  g_undo.copy = copy;
  HITEM anchor = g_undo.anchor;
  EdcDeleteSelection(window);
  g_undo.copy = copy;
  g_undo.anchor = anchor;
  g_undo.last = kOpClear;
  SetCursor(old);
}

BOOL EdcInsertTransfer(HWND window, HGLOBAL transfer, BOOL execute, BOOL undo) {
  if (!IsFrame(window)) return FALSE;
  HITEM anchor = undo ? g_undo.anchor : OutlLastSelected();
  if (!anchor || anchor == OutlDocRoot()) return FALSE;
  if (execute && OutlIsIncludedItem(anchor))
    anchor = OutlLocalizeIncludedItem(anchor, [](HITEM old) { OedNotifyViewsOfItem(old, 1); });
  HITEM parent = OutlGetParent(anchor), after = anchor;
  BOOL fits = parent && DocTransferPaste(transfer, DOC_PASTE, parent, after, FALSE);
  if (!fits) {
    parent = anchor;
    after = undo ? 0 : OutlGetLastChildRaw(anchor);
    fits = DocTransferPaste(transfer, DOC_PASTE, parent, after, FALSE);
  }
  if (!fits || !execute) return fits;
  HCURSOR old;
  Hourglass(&old);
  OedBeginRowUpdate();
  EdcClearSelection();
  if (parent == anchor && OutlGetFirstChildRaw(anchor) && OutlGetVisibleRows(anchor) == 0 &&
      OutlIsItemVisible(anchor))
    OutlUpdateRowCounts(1, anchor);
  BOOL ok = DocTransferPaste(transfer, DOC_PASTE, parent, after, TRUE);
  EdcClearUndo();
  for (HITEM c = OutlNextSelected(OutlDocRoot()); c; c = OutlNextSelected(c)) SubtreeNotIncluded(c);
  EdcRefreshPastedIncludes();
  OedEndRowUpdate(1);
  ResyncViews();
  if (HITEM first = OutlNextSelected(OutlDocRoot())) OedShowItem(first, FALSE, FALSE);
  SetCursor(old);
  return ok;
}

void EdcRefreshPastedIncludes() {
  std::vector<HITEM> includes;
  auto add = [&](HITEM include) {
    if (include && std::find(includes.begin(), includes.end(), include) == includes.end())
      includes.push_back(include);
  };
  for (HITEM c = OutlNextSelected(OutlDocRoot()); c; c = OutlNextSelected(c)) {
    WORD type = OutlItemType(c);
    if (IncIsIncludeType(type) || IncIsSelectorType(type)) {
      add(IncIncludeItemOf(c));
    } else if (ItypCanContain(type, ITYP_SelectInclude)) {
      // A pasted section that holds include items: each of them.
      for (HITEM i = OutlNextInTreeRaw(c); i && OutlIsSelfOrAncestor(c, i); i = OutlNextInTreeRaw(i))
        if (IncIsIncludeType(OutlItemType(i))) add(i);
    }
  }
  for (HITEM include : includes)
    if (AttrGetTextLength(include, ATTR_OWN)) IncRefreshLibraryItem(include, TRUE, TRUE);
  if (!includes.empty()) OedCloseEmptyViews();
}

BOOL EdcPasteTransfer(HWND window, BOOL execute, HGLOBAL transfer, int objectKinds) {
  if (IsFrame(window) && !OutlSelectionParent()) return FALSE;
  HGLOBAL fromText = 0;
  BOOL object = FALSE;
  if (!transfer) {
    if (!OpenClipboard(OedFrameWindow())) return FALSE;
    if ((objectKinds & 3) == 2) {
      // Paste Link takes only a linked object
    } else if (IsClipboardFormatAvailable(PrivateFormat())) {
      transfer = GetClipboardData(PrivateFormat());
    }
    // A transfer outline of another process is not ours to read: its text stands for it.
    if (transfer && !DocTransferOutline(transfer)) transfer = 0;
    if (!transfer && (objectKinds & 3) != 2 && IsClipboardFormatAvailable(CF_TEXT))
      transfer = fromText = DocTransferFromText(GetClipboardData(CF_TEXT));
    CloseClipboard();
    object = !transfer && OleCanPasteObject(0, (WORD)objectKinds);
  }
  if (object) {
    if (!execute) return TRUE;
    BOOL ok = OlePasteObject(0, (WORD)objectKinds);
    if (ok) EdcClearUndo();
    return ok;
  }
  if (!transfer) return FALSE;
  BOOL given = fromText == 0 && transfer != 0 && transfer == g_undo.copy;
  BOOL ok = EdcInsertTransfer(window, transfer, execute, given);
  if (ok && execute && !given) {
    g_undo.last = kOpPaste;
    SIZE ch = SystemCharSize();
    g_pasteOffset.x += 2 * ch.cx;
    g_pasteOffset.y += ch.cy;
  }
  if (fromText) DocTransferFree(fromText);
  return ok;
}

BOOL EdcCanPaste(HWND window) {
  if (OedEditControl()) return EditTarget(window) && IsClipboardFormatAvailable(CF_TEXT);
  if (!IsFrame(window) || WobIsUserMode()) return FALSE;
  if (!IsClipboardFormatAvailable(PrivateFormat()) && !IsClipboardFormatAvailable(CF_TEXT) && !OleCanPasteObject(0, 3))
    return FALSE;
  return EdcPasteTransfer(window, FALSE, 0, 3);
}

BOOL EdcCanPasteLink(HWND window) {
  return IsFrame(window) && !OedEditControl() && !WobIsUserMode() && OleCanPasteObject(0, 2);
}

void EdcPasteLink(HWND window) {
  if (!EdcCanPasteLink(window)) {
    MessageBeep(0);
    return;
  }
  EdcPasteTransfer(window, TRUE, 0, 2);
}

void EdcPaste(HWND window) {
  if (!EdcCanPaste(window)) {
    MessageBeep(0);
    return;
  }
  if (ToEdit(window, WM_PASTE)) return;
  EdcPasteTransfer(window, TRUE, 0, 3);
}

BOOL EdcCanUndo(HWND window) {
  if (HWND edit = OedEditControl()) return EditTarget(window) && SendMessage(edit, EM_CANUNDO, 0, 0);
  return g_undo.last != kOpNone && !WobIsUserMode();
}

void EdcUndo(HWND window) {
  if (!EdcCanUndo(window)) {
    MessageBeep(0);
    return;
  }
  if (ToEdit(window, EM_UNDO)) return;
  HCURSOR old;
  Hourglass(&old);
  if (g_undo.last == kOpPaste) {
    EdcClear(window);
  } else if (g_undo.copy) {
    // The removed items go back at the anchor; the executed paste ends the record.
    EdcPasteTransfer(window, TRUE, g_undo.copy, 3);
  }
  EdcClearUndo();
  SetCursor(old);
  if (HITEM parent = OutlSelectionParent())
    OutlNoteItemChange(ATTR_OWN, parent, OutlItemType(parent), TRUE);
}

namespace {
// The object verb entry of the frame's menu: found by its command id the first time, since once
// filled it is a popup of verbs (or the first verb's id) and no longer carries it.
struct VerbEntry {
  HMENU bar = 0, popup = 0;
  int position = -1;
  char text[64] = "";
} g_verbEntry;

BOOL FindVerbEntry(HMENU bar) {
  if (g_verbEntry.bar == bar && g_verbEntry.popup && IsMenu(g_verbEntry.popup) &&
      g_verbEntry.position < GetMenuItemCount(g_verbEntry.popup))
    return TRUE;
  g_verbEntry = VerbEntry();
  for (int i = 0; i < GetMenuItemCount(bar); i++) {
    HMENU popup = GetSubMenu(bar, i);
    for (int k = 0; popup && k < GetMenuItemCount(popup); k++) {
      if (GetMenuItemID(popup, k) != IDM_OBJECTVERB) continue;
      g_verbEntry.bar = bar;
      g_verbEntry.popup = popup;
      g_verbEntry.position = k;
      GetMenuString(popup, k, g_verbEntry.text, sizeof g_verbEntry.text, MF_BYPOSITION);
      return TRUE;
    }
  }
  return FALSE;
}

// Fills the object verb entry with the verbs of the selected picture's object; in user mode and
// for a table's object item it goes back to its own grayed entry.
void UpdateObjectVerbEntry(HMENU bar) {
  if (!FindVerbEntry(bar)) return;
  HITEM item = OleCurObjectItem(0);
  if (!WobIsUserMode() && !(item && OutlItemType(item) != ITYP_Pict))
    MRVNSETMENUSTATE(g_verbEntry.popup, OedObjectClient(), OleCurItemObject(0), g_verbEntry.position,
                     IDM_FIRSTVERB, 10);
  else
    ModifyMenu(g_verbEntry.popup, g_verbEntry.position, MF_BYPOSITION | MF_STRING | MF_GRAYED, IDM_OBJECTVERB,
               g_verbEntry.text);
}
}  // namespace

void EdcUpdateEditMenu(HWND window, HMENU menu) {
  if (!menu) return;
  UpdateObjectVerbEntry(menu);
  BOOL off = WobIsUserMode();
  auto set = [&](UINT id, BOOL on) { EnableMenuItem(menu, id, MF_BYCOMMAND | (on && !off ? MF_ENABLED : MF_GRAYED)); };
  set(IDM_CUT, EdcCanCutCopy(window, TRUE));
  set(IDM_CLEAR, EdcCanCutCopy(window, TRUE));
  set(IDM_COPY, EdcCanCutCopy(window, FALSE));
  set(IDM_PASTE, EdcCanPaste(window));
  set(IDM_PASTELINK, EdcCanPasteLink(window));
  set(IDM_PASTEFROM, OleCurItemIsObjectItem(0));
  set(IDM_INSERTOBJECT, OleCurItemIsObjectItem(0));
  set(IDM_PASTESPECIAL, OleCanPasteSpecial(0));
  set(IDM_LINKS, MRVNHASLINKEDOBJECTS(OedObjectClient()));
  set(IDM_UNDO, EdcCanUndo(window));
  UINT caption = g_undo.last == kOpPaste ? 2736 : g_undo.last == kOpClear ? 2737 : g_undo.last == kOpCut ? 2738
               : OedEditControl() && SendMessage(OedEditControl(), EM_CANUNDO, 0, 0) ? 2739 : 2740;
  char text[48];
  if (LoadString(KrnProgramInstance(), caption, text, sizeof text))
    ModifyMenu(menu, IDM_UNDO, MF_BYCOMMAND | MF_STRING | (EdcCanUndo(window) && !off ? MF_ENABLED : MF_GRAYED),
               IDM_UNDO, text);
}

BOOL EdcClipboardMessage(HWND frame, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (msg) {
    case WM_RENDERFORMAT:
      if (!g_clipCopy) break;
      if (wParam == CF_TEXT) {
        if (HGLOBAL text = AppFileTextToMemory(DocTransferOutline(g_clipCopy))) SetClipboardData(CF_TEXT, text);
      } else if (wParam == PrivateFormat()) {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, 2);
        BYTE* p = block ? (BYTE*)GlobalLock(block) : nullptr;
        if (p) {
          SetWord(p, 0, DocTransferOutline(g_clipCopy));
          GlobalUnlock(block);
          SetClipboardData(PrivateFormat(), block);
        } else if (block) {
          GlobalFree(block);
        }
      }
      *result = 0;
      return TRUE;
    case WM_RENDERALLFORMATS: {
      // Only the text outlives the program.
      HGLOBAL text = g_clipCopy ? AppFileTextToMemory(DocTransferOutline(g_clipCopy)) : 0;
      if (OpenClipboard(frame)) {
        EmptyClipboard();
        if (text) SetClipboardData(CF_TEXT, text);
        CloseClipboard();
      } else if (text) {
        GlobalFree(text);
      }
      *result = 0;
      return TRUE;
    }
    case WM_DESTROYCLIPBOARD:
      if (g_clipCopy) DocTransferFree(g_clipCopy);
      g_clipCopy = 0;
      *result = 0;
      return TRUE;
    case WM_SIZECLIPBOARD:
      if (const RECT* r = lParam ? (const RECT*)GlobalLock((HGLOBAL)lParam) : nullptr) {
        g_viewerRect = *r;
        GlobalUnlock((HGLOBAL)lParam);
      }
      *result = 0;
      return TRUE;
    case WM_PAINTCLIPBOARD: {
      // The viewer's area painted as a view of the copy: its rows, without selection.
      HWND viewer = (HWND)wParam;
      HOUTLINE copy = g_clipCopy ? DocTransferOutline(g_clipCopy) : 0;
      const PAINTSTRUCT* ps = lParam ? (const PAINTSTRUCT*)GlobalLock((HGLOBAL)lParam) : nullptr;
      if (ps && copy && viewer) {
        HOUTLINE prev = DocSetCurrent(copy);
        SetScrollRange(viewer, SB_HORZ, 0, 255, FALSE);
        SetScrollRange(viewer, SB_VERT, 0, OutlGetVisibleRows(OutlDocRoot()), FALSE);
        OedPaintView(viewer, ps->hdc, &ps->rcPaint, 0, TRUE);
        DocSetCurrent(prev);
      }
      if (ps) GlobalUnlock((HGLOBAL)lParam);
      *result = 0;
      return TRUE;
    }
    case WM_VSCROLLCLIPBOARD:
    case WM_HSCROLLCLIPBOARD: {
      HWND viewer = (HWND)wParam;
      int bar = msg == WM_VSCROLLCLIPBOARD ? SB_VERT : SB_HORZ;
      int pos = GetScrollPos(viewer, bar), lo = 0, hi = 0;
      GetScrollRange(viewer, bar, &lo, &hi);
      int page = (g_viewerRect.bottom - g_viewerRect.top) / (OedDisplayState().lineHeight > 0 ? OedDisplayState().lineHeight : 16);
      switch (LOWORD((DWORD)lParam)) {
        case SB_LINEUP: pos--; break;
        case SB_LINEDOWN: pos++; break;
        case SB_PAGEUP: pos -= page > 1 ? page : 1; break;
        case SB_PAGEDOWN: pos += page > 1 ? page : 1; break;
        case SB_THUMBPOSITION: pos = HIWORD((DWORD)lParam); break;
        case SB_TOP: pos = lo; break;
        case SB_BOTTOM: pos = hi; break;
      }
      pos = pos < lo ? lo : pos > hi ? hi : pos;
      if (viewer && pos != GetScrollPos(viewer, bar)) {
        SetScrollPos(viewer, bar, pos, TRUE);
        InvalidateRect(viewer, nullptr, TRUE);
      }
      *result = 0;
      return TRUE;
    }
    case WM_ASKCBFORMATNAME:
      if (lParam) LoadString(KrnProgramInstance(), IDS_CLIPFORMATNAME, (LPSTR)lParam, wParam);
      *result = 0;
      return TRUE;
  }
  return FALSE;
}
