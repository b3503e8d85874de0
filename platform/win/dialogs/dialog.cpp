// Dialog boxes: reading DIALOG templates, creating the dialog window and its controls with the
// template's font and dialog units, the dialog class and DefDlgProc (focus saved on
// deactivation, default push button, DM_GETDEFID/DM_SETDEFID, WM_NEXTDLGCTL), the modal loop of
// DialogBox and EndDialog, and the helpers on a dialog's controls.
// Owns the table of dialog states (one DlgState per dialog window). Callers: every folder that
// shows a dialog; MessageBox and the common dialogs of this folder.
#include <cstring>
#include <unordered_map>

#include "platform/win/dialogs/dlgint.h"
#include "platform/win/kernel/resource.h"
#include "platform/win/menu/menu.h"

namespace {

// Maps a dialog window to its state. DefDlgProc adds the entry on the first creation message it
// sees, or DlgCreate does after CreateWindowEx. WM_NCDESTROY normally removes it. A window missing
// from the map still works through DefDlgProc, but has no dialog procedure, font or saved focus.
std::unordered_map<HWND, DlgState*> g_states;
DlgState* g_pending;           // the state of the dialog being created, until it has its handle
bool g_classDone;
// Counts idle turns in a row across nested modal loops. DlgWaitForInput sets it back to zero when
// input comes or when it gives up.
int g_idleWaits;
bool g_awaitInput;   // DlgSetAwaitInput

// A bounded reader over template bytes: every read checks the end, so that a damaged template
// fails instead of reading past it.
struct Reader {
  const BYTE* p;
  size_t n, off = 0;
  // Sticky: once set, Need refuses every later read and the readers return zero or a cut string,
  // so a caller can read a run of fields and test this once.
  bool bad = false;
  bool Need(size_t k) {
    if (off + k > n) bad = true;
    return !bad;
  }
  BYTE Byte() { return Need(1) ? p[off++] : 0; }
  WORD Word() {
    if (!Need(2)) return 0;
    WORD w = GetWord(p, off);
    off += 2;
    return w;
  }
  DWORD Dword() {
    if (!Need(4)) return 0;
    DWORD d = GetDword(p, off);
    off += 4;
    return d;
  }
  std::string Str() {
    std::string s;
    for (;;) {
      if (!Need(1)) return s;
      BYTE c = p[off++];
      if (!c) return s;
      s += (char)c;
    }
  }
};

LPCSTR PredefinedClass(BYTE b) {
  switch (b) {
    case 0x80: return "button";
    case 0x81: return "edit";
    case 0x82: return "static";
    case 0x83: return "listbox";
    case 0x84: return "scrollbar";
    case 0x85: return "combobox";
  }
  return nullptr;
}

// Gives the template byte for a class name, ignoring case, or 0 if the class has none. The order
// of kNames must match PredefinedClass: "static" is index 2, so 0x80 + 2 = 0x82.
BYTE PredefinedByte(LPCSTR cls) {
  static const char* const kNames[] = {"button", "edit", "static", "listbox", "scrollbar",
                                       "combobox"};
  for (int i = 0; i < 6; i++)
    if (lstrcmpi(cls, kNames[i]) == 0) return (BYTE)(0x80 + i);
  return 0;
}

// Frees the font at once but deletes the state only when nobody up the stack still uses it.
// DlgCreate holds it through fHeld and DlgRunModal through fModal, and each of them deletes it
// later itself. Zeroing hFont keeps Abandon from deleting the font a second time.
void FreeState(DlgState* st) {
  if (st->hFont) DeleteObject(st->hFont);
  st->hFont = 0;
  if (!st->fModal && !st->fHeld) delete st;
}

// Creation failed or the dialog went away while it was being made: its state goes too.
void Abandon(DlgState* st) {
  if (st->hwnd) g_states.erase(st->hwnd);
  if (st->hFont) DeleteObject(st->hFont);
  delete st;
}

// The default push button's id: a dialog made from a template keeps it in its state; any other
// window of the dialog class (a class derived from it and made by CreateWindow) in its dialog
// words, so that it lives and dies with the window.
bool DefaultId(HWND hDlg, const DlgState* st, int* id) {
  if (st) {
    *id = st->idDefault;
    return st->fHasDefault;
  }
  DWORD v = (DWORD)GetWindowLong(hDlg, kDwlDefId);
  *id = LOWORD(v);
  // The mark in the high word tells a stored id of 0 from words that were never set.
  return HIWORD(v) == DC_HASDEFID;
}
void StoreDefaultId(HWND hDlg, DlgState* st, int id) {
  if (st) {
    st->idDefault = id;
    st->fHasDefault = true;
  } else {
    SetWindowLong(hDlg, kDwlDefId, MAKELONG((WORD)id, DC_HASDEFID));
  }
}
HWND DefaultButton(HWND hDlg, const DlgState* st) {
  int id = 0;
  return DefaultId(hDlg, st, &id) ? GetDlgItem(hDlg, id) : 0;
}

// The standard behaviour behind the dialog procedure. st is null for a window of the class that
// has no entry in g_states, so every case that needs the state tests it first.
LRESULT DlgDefault(HWND hDlg, DlgState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_ERASEBKGND: {
      // The dialog is asked for its own background brush through WM_CTLCOLOR, so its procedure can
      // colour the dialog the same way as a control.
      HBRUSH hbr = (HBRUSH)SendMessage(hDlg, WM_CTLCOLOR, wParam, MAKELPARAM(hDlg, CTLCOLOR_DLG));
      if (!hbr) return DefWindowProc(hDlg, msg, wParam, lParam);
      RECT rc;
      GetClipBox((HDC)wParam, &rc);
      // Resets the brush origin before the fill, so that a patterned or dithered brush lines up
      // with the window's present position.
      UnrealizeObject(hbr);
      FillRect((HDC)wParam, &rc, hbr);
      return 1;
    }
    case WM_SHOWWINDOW:
      if (!wParam && st) {
        HWND f = GetFocus();
        // Hiding the dialog may move the focus away, so the control is noted while it still has
        // it.
        if (f && IsChild(hDlg, f)) st->hwndFocusSaved = f;
      }
      return DefWindowProc(hDlg, msg, wParam, lParam);
    case WM_ACTIVATE:
      if (!st) return DefWindowProc(hDlg, msg, wParam, lParam);
      if (wParam == WA_INACTIVE) {
        HWND f = GetFocus();
        // HIWORD(lParam) is set for a minimized window, which gets no focus in its controls.
        if (f && IsChild(hDlg, f)) st->hwndFocusSaved = f;
      } else if (!HIWORD(lParam)) {
        HWND f = st->hwndFocusSaved;
        // The saved control may have been destroyed or moved to another parent since it was noted.
        // The first tab stop then takes its place.
        if (!f || !IsWindow(f) || !IsChild(hDlg, f)) f = GetNextDlgTabItem(hDlg, 0, FALSE);
        if (f) SetFocus(f);
        else SetFocus(hDlg);
      }
      return 0;
    case WM_SETFOCUS:
      if (st) {
        HWND f = st->hwndFocusSaved;
        if (!f || !IsWindow(f) || !IsChild(hDlg, f)) f = GetNextDlgTabItem(hDlg, 0, FALSE);
        // Passing false leaves an edit's selection as the user had it when the focus merely comes
        // back to the dialog.
        if (f) DlgSetFocusTo(hDlg, f, false);
      }
      return 0;
    case WM_CLOSE: {
      HWND hCancel = GetDlgItem(hDlg, IDCANCEL);
      // Closing only posts the Cancel command and leaves it to the dialog procedure to end the
      // dialog. A missing Cancel button counts as enabled, while a disabled one turns the request
      // into a beep.
      if (!hCancel || IsWindowEnabled(hCancel))
        PostMessage(hDlg, WM_COMMAND, IDCANCEL, MAKELPARAM(hCancel, kBnClicked));
      else
        MessageBeep(0);
      return 0;
    }
    case WM_NCDESTROY:
      if (st) {
        // The entry goes first, so that no later lookup finds the state. Clearing hwnd is also how
        // DlgRunModal and DlgCreate learn that the window has gone while they still hold st.
        g_states.erase(hDlg);
        st->hwnd = 0;
        FreeState(st);
      }
      return DefWindowProc(hDlg, msg, wParam, lParam);
    case DM_GETDEFID: {
      int id = 0;
      return DefaultId(hDlg, st, &id) ? (LRESULT)MAKELONG((WORD)id, DC_HASDEFID) : 0;
    }
    case DM_SETDEFID: {
      // The old button has to be looked up before the new id overwrites the stored one.
      HWND hOld = DefaultButton(hDlg, st);
      StoreDefaultId(hDlg, st, (int)wParam);
      int stored = 0;
      if (!DefaultId(hDlg, st, &stored)) return FALSE;   // a window without the dialog words
      HWND hNew = GetDlgItem(hDlg, (int)wParam);
      if (hOld && hOld != hNew && (DlgCode(hOld, nullptr) & DLGC_DEFPUSHBUTTON))
        SendMessage(hOld, kBmSetStyle, kBsPushButton, TRUE);
      // The new default shows as such unless the focus sits on another push button.
      HWND f = GetFocus();
      bool focusOnPush = f && f != hNew && IsChild(hDlg, f) &&
                         (DlgCode(f, nullptr) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON));
      if (hNew && !focusOnPush && (DlgCode(hNew, nullptr) & DLGC_UNDEFPUSHBUTTON))
        SendMessage(hNew, kBmSetStyle, kBsDefPushButton, TRUE);
      return TRUE;
    }
    case WM_NEXTDLGCTL: {
      HWND target;
      // A nonzero low word means wParam is the handle of the control to focus. Otherwise wParam
      // gives the direction: zero for the next tab stop, nonzero for the previous one.
      if (LOWORD(lParam)) {
        target = (HWND)wParam;
      } else {
        HWND f = GetFocus();
        if (f && !IsChild(hDlg, f)) f = 0;
        // The focus may sit in a child of a control (the edit of a combo box).
        while (f && GetParent(f) != hDlg) f = GetParent(f);
        target = GetNextDlgTabItem(hDlg, f, wParam != 0);
      }
      if (target && IsChild(hDlg, target)) DlgSetFocusTo(hDlg, target, true);
      return 0;
    }
    case WM_GETFONT:
      return st ? st->hFont : 0;
  }
  return DefWindowProc(hDlg, msg, wParam, lParam);
}

LRESULT DlgClassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefDlgProc(hwnd, msg, wParam, lParam);
}

}  // namespace

DlgState* DlgGetState(HWND hDlg) {
  auto it = g_states.find(hDlg);
  return it == g_states.end() ? nullptr : it->second;
}

void DlgRegisterClass() {
  WNDCLASS wc;
  // The flag alone is not enough: the class is looked up again, and registered anew if it no
  // longer exists.
  if (g_classDone && GetClassInfo(0, DLG_CLASSNAME, &wc)) return;
  memset(&wc, 0, sizeof wc);
  wc.style = CS_DBLCLKS | CS_SAVEBITS | CS_GLOBALCLASS;
  wc.lpfnWndProc = DlgClassProc;
  // The extra bytes hold the dialog words, among them DWL_MSGRESULT, which DefDlgProc writes
  // before each call of a dialog procedure.
  wc.cbWndExtra = DLGWINDOWEXTRA;
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.lpszClassName = DLG_CLASSNAME;
  g_classDone = RegisterClass(&wc) != 0 || GetClassInfo(0, DLG_CLASSNAME, &wc);
}

// Asks a control what kind it is and which keys it wants. No window gives 0, so callers can test
// the bits without checking the handle first.
UINT DlgCode(HWND hwnd, MSG* pmsg) {
  return hwnd ? (UINT)SendMessage(hwnd, WM_GETDLGCODE, 0, (LPARAM)pmsg) : 0;
}

bool DlgIsButtonClass(HWND hwnd) {
  char cls[32];
  return GetClassName(hwnd, cls, sizeof cls) > 0 && lstrcmpi(cls, "button") == 0;
}

// Moves the focus to a control of the dialog: the default push button follows (a push button
// with the focus looks default, else the dialog's default does) and an edit's text is
// selected when asked.
void DlgSetFocusTo(HWND hDlg, HWND hwndCtl, bool fSelectText) {
  // Only the look of the buttons changes here; the stored default id stays. With OK as default,
  // moving to Cancel draws OK plain and Cancel as default, and moving on to an edit draws Cancel
  // plain and OK as default again.
  if (!hwndCtl || !IsWindow(hwndCtl)) return;
  DlgState* st = DlgGetState(hDlg);
  HWND hOld = GetFocus();
  // A focus outside this dialog is ignored, so that buttons of other windows are not restyled.
  if (hOld && !IsChild(hDlg, hOld)) hOld = 0;
  UINT newCode = DlgCode(hwndCtl, nullptr);
  HWND hDef = DefaultButton(hDlg, st);
  if (newCode & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
    // Both the button losing the focus and the stored default may show the default border, and
    // they can be the same window. The code is asked again each time, so one already made plain is
    // not sent a second style change.
    for (HWND hb : {hOld, hDef})
      if (hb && hb != hwndCtl && (DlgCode(hb, nullptr) & DLGC_DEFPUSHBUTTON))
        SendMessage(hb, kBmSetStyle, kBsPushButton, TRUE);
    if (newCode & DLGC_UNDEFPUSHBUTTON) SendMessage(hwndCtl, kBmSetStyle, kBsDefPushButton, TRUE);
  } else {
    if (hOld && hOld != hDef && (DlgCode(hOld, nullptr) & DLGC_DEFPUSHBUTTON))
      SendMessage(hOld, kBmSetStyle, kBsPushButton, TRUE);
    if (hDef && (DlgCode(hDef, nullptr) & DLGC_UNDEFPUSHBUTTON))
      SendMessage(hDef, kBmSetStyle, kBsDefPushButton, TRUE);
  }
  if (fSelectText && (newCode & DLGC_HASSETSEL)) SendMessage(hwndCtl, kEmSetSel, 0, MAKELPARAM(0, 0x7FFF));
  SetFocus(hwndCtl);
  // Noted for WM_ACTIVATE and WM_SETFOCUS, which bring the focus back to this control.
  if (st) st->hwndFocusSaved = hwndCtl;
}

// Window procedure of the dialog class: it finds the state, offers the message to the dialog
// procedure and runs DlgDefault if that returns zero.
LRESULT DefDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  DlgState* st = DlgGetState(hDlg);
  // The handle is not known to DlgCreate until CreateWindowEx returns, so the first creation
  // message ties the pending state to its window. WM_GETMINMAXINFO is included because it can
  // arrive before WM_NCCREATE. The test of hwnd keeps a second window created meanwhile from
  // claiming the same state.
  if (!st && g_pending && !g_pending->hwnd && (msg == WM_NCCREATE || msg == WM_GETMINMAXINFO)) {
    g_pending->hwnd = hDlg;
    g_states[hDlg] = g_pending;
    st = g_pending;
  }
  if (st && st->proc) {
    // Cleared so that a procedure that returns TRUE without setting a result answers 0. Messages
    // sent to the same dialog from within the procedure use this slot too, so a result must be set
    // last, just before returning.
    SetWindowLong(hDlg, DWL_MSGRESULT, 0);
    BOOL r = st->proc(hDlg, msg, wParam, lParam);
    // The procedure may have destroyed the dialog, and its state with it. st must not be touched
    // before it is looked up again.
    if (!IsWindow(hDlg)) return r;
    st = DlgGetState(hDlg);
    if (r) {
      switch (msg) {
        // For these messages the procedure's return value is itself the answer, such as the brush
        // for WM_CTLCOLOR, and DWL_MSGRESULT is not consulted.
        case WM_CTLCOLOR: case WM_COMPAREITEM: case WM_VKEYTOITEM: case WM_CHARTOITEM:
        case WM_QUERYDRAGICON: case WM_INITDIALOG:
          return r;
      }
      // WM_NCDESTROY goes on to DlgDefault even when the procedure handled it, since the state is
      // released there.
      if (msg != WM_NCDESTROY) return GetWindowLong(hDlg, DWL_MSGRESULT);
    }
  }
  return DlgDefault(hDlg, st, msg, wParam, lParam);
}

DLGPROC DlgGetDialogProc(HWND hDlg) {
  DlgState* st = DlgGetState(hDlg);
  return st ? st->proc : nullptr;
}

// Takes effect with the next message, because DefDlgProc reads the procedure from the state each
// time. Returns the old procedure, or null for a window without a state.
DLGPROC DlgSetDialogProc(HWND hDlg, DLGPROC proc) {
  DlgState* st = DlgGetState(hDlg);
  if (!st) return nullptr;
  DLGPROC old = st->proc;
  st->proc = proc;
  return old;
}

// Builds the dialog in order: header, font and units, window, controls, WM_INITDIALOG, focus,
// showing. Returns 0 on failure with everything made so far undone. With fModal the window stays
// hidden and its state is left for DlgRunModal to delete.
HWND DlgCreate(HINSTANCE hInstance, const BYTE* p, size_t cb, HWND hwndOwner, DLGPROC proc,
               LPARAM lParamInit, bool fModal) {
  if (!p || cb < dtMenuName + 1) return 0;
  Reader r{p, cb};
  DWORD style = r.Dword();
  int nItems = r.Byte();
  // The casts to short keep the sign, so 0xFFF6 places the dialog at -10 units.
  int x = (short)r.Word(), y = (short)r.Word(), cx = (short)r.Word(), cy = (short)r.Word();
  std::string menuName;
  WORD menuId = 0;
  // Looks at the next byte without consuming it: 0xFF announces a menu number, anything else is
  // already the first character of a name or its terminator.
  BYTE m0 = r.Need(1) ? p[r.off] : 0;
  if (m0 == 0xFF) {
    r.Byte();
    menuId = r.Word();
  } else {
    menuName = r.Str();
  }
  std::string cls = r.Str();
  std::string caption = r.Str();
  int pointSize = 0;
  std::string face;
  if (style & DS_SETFONT) {
    pointSize = r.Word();
    face = r.Str();
  }
  // The whole header is read before anything is created, so a damaged one leaves nothing to undo.
  if (r.bad) return 0;

  DlgRegisterClass();
  DlgState* st = new DlgState;
  st->proc = proc;
  // Keeps the state alive while this function uses it, even if the dialog is destroyed by one of
  // the messages sent below.
  st->fHeld = true;
  if (style & DS_SETFONT) {
    HDC hdc = GetDC(0);
    // Points to pixels, rounded by the 36 (half of 72). 8 points at 96 dots per inch give -(768 +
    // 36) / 72 = -11; the minus asks CreateFont for character height rather than cell height.
    int h = -(pointSize * GetDeviceCaps(hdc, LOGPIXELSY) + 36) / 72;
    ReleaseDC(0, hdc);
    st->hFont = CreateFont(h, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0,
                           VARIABLE_PITCH | FF_SWISS, face.c_str());
  }
  // Must follow the font's creation: every coordinate below is scaled by these units. A horizontal
  // unit is a quarter of cxBase, a vertical one an eighth of cyBase.
  CtlDialogBaseUnits(st->hFont, &st->cxBase, &st->cyBase);

  if (hwndOwner && !(style & WS_CHILD)) {
    // A popup dialog is owned by the top-level window of the owner.
    while (GetWindowLong(hwndOwner, GWL_STYLE) & WS_CHILD) {
      HWND up = GetParent(hwndOwner);
      if (!up) break;
      hwndOwner = up;
    }
  }
  HMENU hMenu = 0;
  if (!(style & WS_CHILD) && (menuId || !menuName.empty()))
    hMenu = LoadMenu(hInstance, menuId ? MAKEINTRESOURCE(menuId) : menuName.c_str());
  // This is the client size. AdjustWindowRectEx grows it outwards by the frame, caption and menu,
  // leaving left and top at or below zero, so that the later offset by org puts the client corner,
  // not the frame, at the template's position. With base units of 8 by 16, 100 by 50 units become
  // 200 by 100 pixels.
  RECT rc = {0, 0, cx * st->cxBase / 4, cy * st->cyBase / 8};
  DWORD exStyle = (style & DS_MODALFRAME) ? (DWORD)WS_EX_DLGMODALFRAME : 0u;
  AdjustWindowRectEx(&rc, style, hMenu != 0, exStyle);
  POINT org = {x * st->cxBase / 4, y * st->cyBase / 8};
  // The position counts from the owner's client area unless DS_ABSALIGN asks for screen
  // coordinates. A child dialog keeps coordinates relative to its parent.
  if (!(style & WS_CHILD) && !(style & DS_ABSALIGN) && hwndOwner) ClientToScreen(hwndOwner, &org);
  OffsetRect(&rc, org.x, org.y);
  if (!(style & WS_CHILD)) {
    // Keep a popup dialog on the screen.
    int scx = GetSystemMetrics(SM_CXSCREEN), scy = GetSystemMetrics(SM_CYSCREEN);
    // Right and bottom are corrected before left and top, so a dialog larger than the screen keeps
    // its top left corner visible. At 700 pixels wide on a 640 screen, left first becomes -60 and
    // is then brought back to 0.
    if (rc.right > scx) OffsetRect(&rc, scx - rc.right, 0);
    if (rc.bottom > scy) OffsetRect(&rc, 0, scy - rc.bottom);
    if (rc.left < 0) OffsetRect(&rc, -rc.left, 0);
    if (rc.top < 0) OffsetRect(&rc, 0, -rc.top);
  }

  // Creating the window runs application code that may create another dialog, so the outer pending
  // state is put back afterwards.
  DlgState* prevPending = g_pending;
  g_pending = st;
  // WS_VISIBLE is held back so that the dialog does not appear before its controls exist and
  // WM_INITDIALOG has run.
  HWND hDlg = CreateWindowEx(exStyle, cls.empty() ? DLG_CLASSNAME : cls.c_str(), caption.c_str(),
                             style & ~WS_VISIBLE, rc.left, rc.top, rc.right - rc.left,
                             rc.bottom - rc.top, hwndOwner, hMenu, hInstance, nullptr);
  g_pending = prevPending;
  if (!hDlg) {
    // No window took the menu over, so it has to be destroyed here.
    if (hMenu) DestroyMenu(hMenu);
    Abandon(st);
    return 0;
  }
  if (!st->hwnd) {   // a class that never called DefDlgProc during creation
    st->hwnd = hDlg;
    g_states[hDlg] = st;
  }
  if (st->hFont) SendMessage(hDlg, WM_SETFONT, st->hFont, FALSE);

  for (int i = 0; i < nItems; i++) {
    int ix = (short)r.Word(), iy = (short)r.Word(), icx = (short)r.Word(), icy = (short)r.Word();
    WORD id = r.Word();
    DWORD istyle = r.Dword();
    std::string icls;
    BYTE c0 = r.Need(1) ? p[r.off] : 0;
    // A byte from 0x80 up stands for a predefined class and has no terminator. An unknown one
    // marks the template as damaged.
    if (c0 >= 0x80) {
      r.Byte();
      LPCSTR pre = PredefinedClass(c0);
      if (!pre) r.bad = true;
      else icls = pre;
    } else {
      icls = r.Str();
    }
    std::string text;
    BYTE t0 = r.Need(1) ? p[r.off] : 0;
    if (t0 == 0xFF) {
      r.Byte();
      // A numbered text is passed on as "#" and the number: resource 5 becomes "#5".
      text = "#" + std::to_string(r.Word());
    } else {
      text = r.Str();
    }
    int nData = r.Byte();
    const BYTE* data = nullptr;
    if (nData && r.Need(nData)) {
      // Points into the template itself, not to a copy, so the control gets it only as its
      // creation parameter.
      data = p + r.off;
      r.off += nData;
    }
    if (r.bad) {
      // DestroyWindow also takes the controls made so far. The state outlives WM_NCDESTROY because
      // fHeld is still set, and Abandon then deletes it.
      DestroyWindow(hDlg);
      Abandon(st);
      return 0;
    }
    HWND hCtl = CreateWindowEx(0, icls.c_str(), text.c_str(), istyle | WS_CHILD,
                               ix * st->cxBase / 4, iy * st->cyBase / 8, icx * st->cxBase / 4,
                               icy * st->cyBase / 8, hDlg, id, hInstance, (void*)data);
    if (!hCtl) {
      DestroyWindow(hDlg);
      Abandon(st);
      return 0;
    }
    if (st->hFont) SendMessage(hCtl, WM_SETFONT, st->hFont, FALSE);
    // The first default push button in template order wins; later ones do not replace it.
    if (!st->fHasDefault && lstrcmpi(icls.c_str(), "button") == 0 &&
        (istyle & kBsTypeMask) == kBsDefPushButton) {
      st->fHasDefault = true;
      st->idDefault = id;
    }
  }

  HWND hFirst = GetNextDlgTabItem(hDlg, 0, FALSE);
  LRESULT r0 = SendMessage(hDlg, WM_INITDIALOG, hFirst, lParamInit);
  // The procedure may have destroyed the dialog in WM_INITDIALOG. The second test catches a handle
  // that is valid again but no longer belongs to this state.
  if (!IsWindow(hDlg) || st->hwnd != hDlg) {
    Abandon(st);
    return 0;
  }
  st->fHeld = false;
  st->fModal = fModal;
  // A zero answer to WM_INITDIALOG means the procedure has set the focus itself, so it is left
  // alone.
  if (r0 && hFirst && IsWindow(hFirst)) DlgSetFocusTo(hDlg, hFirst, true);
  if ((style & WS_VISIBLE) && !fModal) {
    ShowWindow(hDlg, SW_SHOWNORMAL);
    UpdateWindow(hDlg);
  }
  return hDlg;
}

HWND CreateDialogIndirectParam(HINSTANCE hInstance, const void* lpTemplate, HWND hwndOwner,
                               DLGPROC proc, LPARAM lParamInit) {
  // The size of an in-memory template is not known: the reader relies on its terminators.
  return DlgCreate(hInstance, (const BYTE*)lpTemplate, 0x10000, hwndOwner, proc, lParamInit, false);
}

HWND CreateDialogIndirect(HINSTANCE hInstance, const void* lpTemplate, HWND hwndOwner, DLGPROC proc) {
  return CreateDialogIndirectParam(hInstance, lpTemplate, hwndOwner, proc, 0);
}

HWND CreateDialogParam(HINSTANCE hInstance, LPCSTR lpTemplate, HWND hwndOwner, DLGPROC proc,
                       LPARAM lParamInit) {
  DWORD cb = 0;
  const BYTE* p = RcGetResourceBytes(hInstance, lpTemplate, RT_DIALOG, &cb);
  if (!p) return 0;
  return DlgCreate(hInstance, p, cb, hwndOwner, proc, lParamInit, false);
}

HWND CreateDialog(HINSTANCE hInstance, LPCSTR lpTemplate, HWND hwndOwner, DLGPROC proc) {
  return CreateDialogParam(hInstance, lpTemplate, hwndOwner, proc, 0);
}

void DlgSetAwaitInput(BOOL on) { g_awaitInput = on != FALSE; }

// Tells the modal loop whether to go on waiting. False means that no input can be expected and the
// dialog must be cancelled.
bool DlgWaitForInput() {
  const UserDisplayDriver* d = UserGetDisplayDriver();
  bool live = d && strcmp(d->name, "headless") != 0;
  // A scripted user that acted counts as input, even when it left nothing queued.
  if (UserWaitMessageScripted() || live || UserInputPending()) {
    g_idleWaits = 0;
    return true;
  }
  // Headless: timers may still run for a while, but without input the loop cannot end by
  // itself, so it gives up after a bounded number of idle turns.
  // Awaiting, any timer keeps the loop (the clock runs on to it, however long no input comes).
  if (g_awaitInput && UserNextTimerDue() != 0xFFFFFFFF) return true;
  // With nothing queued this gives up at once. Otherwise 499 idle turns in a row are granted and
  // the 500th gives up.
  if (UserQueueHasWork() && ++g_idleWaits < 500) return true;
  g_idleWaits = 0;
  return false;
}

int DlgRunModal(HWND hDlg, HWND hwndOwner) {
  DlgState* st = DlgGetState(hDlg);
  if (!st) return -1;
  // Makes WM_NCDESTROY leave the state in place, so that the loop can go on reading hwnd, fEnded
  // and nResult after the window has gone.
  st->fModal = true;
  // Only an owner that was enabled is disabled, and only then enabled again at the end. One
  // disabled by an outer dialog stays disabled.
  bool disabled = hwndOwner && IsWindow(hwndOwner) && IsWindowEnabled(hwndOwner);
  if (disabled) EnableWindow(hwndOwner, FALSE);
  DWORD style = (DWORD)GetWindowLong(hDlg, GWL_STYLE);
  HWND hPrevSysModal = 0;
  if (style & DS_SYSMODAL) hPrevSysModal = SetSysModalWindow(hDlg);
  // EndDialog may already have been called in WM_INITDIALOG. The dialog is then never shown, the
  // loop is skipped and the result is returned.
  if (!st->fEnded) {
    ShowWindow(hDlg, SW_SHOWNORMAL);
    UpdateWindow(hDlg);
  }
  bool idleSent = false;
  while (st->hwnd && !st->fEnded) {
    MSG m;
    if (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
      idleSent = false;
      if (m.message == WM_QUIT) {
        // The quit message is posted again so that the loops outside this dialog also see it and
        // end.
        PostQuitMessage((int)m.wParam);
        st->fEnded = true;
        st->nResult = IDCANCEL;
        break;
      }
      // Each message meets the message filter once: IsDialogMessage offers the dialog's own.
      bool mine = m.hwnd == hDlg || IsChild(hDlg, m.hwnd);
      // The dialog's messages go through IsDialogMessage, which handles the keyboard; those of
      // other windows are still dispatched, so the rest of the program keeps working.
      if (mine ? !IsDialogMessage(hDlg, &m) : !CallMsgFilter(&m, st->filterCode)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
      }
      continue;
    }
    // The owner hears of idleness once per idle stretch, not on every turn. The loop then looks at
    // the queue again, since the owner may have posted something.
    if (!idleSent && hwndOwner && IsWindow(hwndOwner) && !(style & DS_NOIDLEMSG)) {
      idleSent = true;
      SendMessage(hwndOwner, WM_ENTERIDLE, MSGF_DIALOGBOX, (LPARAM)hDlg);
      continue;
    }
    idleSent = true;
    if (!DlgWaitForInput() && st->hwnd && !st->fEnded) {
      // No input can come: the dialog is answered as Escape would answer it.
      HWND hCancel = GetDlgItem(hDlg, IDCANCEL);
      SendMessage(hDlg, WM_COMMAND, IDCANCEL, MAKELPARAM(hCancel, kBnClicked));
      // The procedure may ignore the command or only ask a question. Ending the dialog here makes
      // sure the loop stops.
      if (st->hwnd && !st->fEnded) {
        st->fEnded = true;
        st->nResult = IDCANCEL;
      }
    }
  }
  // A dialog destroyed without EndDialog returns -1, the same value as a failed creation.
  int result = st->fEnded ? st->nResult : -1;
  if (style & DS_SYSMODAL) SetSysModalWindow(hPrevSysModal && IsWindow(hPrevSysModal) ? hPrevSysModal : 0);
  // The owner comes back before the dialog goes, so that it is the one activated.
  if (disabled && IsWindow(hwndOwner)) EnableWindow(hwndOwner, TRUE);
  if (st->hwnd) {
    HWND h = st->hwnd;
    st->fModal = false;       // its state now goes with the window
    if (hwndOwner && IsWindow(hwndOwner) && GetActiveWindow() == h) SetActiveWindow(hwndOwner);
    DestroyWindow(h);
    if (DlgGetState(h) == st) {   // a class that never passed WM_NCDESTROY on
      g_states.erase(h);
      FreeState(st);
    }
  } else {
    // The window has already gone, and WM_NCDESTROY freed the font but kept the state for this
    // loop.
    delete st;
  }
  return result;
}

int DlgBoxFromBytes(HINSTANCE hInstance, const void* lpTemplate, HWND hwndOwner, DLGPROC proc,
                    LPARAM lParamInit) {
  return DlgBoxFromBytesSized(hInstance, (const BYTE*)lpTemplate, 0x10000, hwndOwner, proc, lParamInit);
}

// Creates the dialog and runs it until it ends. A null owner is allowed, while a handle that is no
// window fails with -1.
int DlgBoxFromBytesSized(HINSTANCE hInstance, const BYTE* p, size_t cb, HWND hwndOwner,
                         DLGPROC proc, LPARAM lParamInit) {
  if (hwndOwner && !IsWindow(hwndOwner)) return -1;
  HWND hDlg = DlgCreate(hInstance, p, cb, hwndOwner, proc, lParamInit, true);
  if (!hDlg) return -1;
  // Read back from the dialog because DlgCreate may have climbed from a child window to its
  // top-level parent. That parent is the one to disable.
  HWND owner = GetWindow(hDlg, GW_OWNER);
  return DlgRunModal(hDlg, owner);
}

int DialogBoxParam(HINSTANCE hInstance, LPCSTR lpTemplate, HWND hwndOwner, DLGPROC proc,
                   LPARAM lParamInit) {
  DWORD cb = 0;
  const BYTE* p = RcGetResourceBytes(hInstance, lpTemplate, RT_DIALOG, &cb);
  if (!p) return -1;
  return DlgBoxFromBytesSized(hInstance, p, cb, hwndOwner, proc, lParamInit);
}

int DialogBox(HINSTANCE hInstance, LPCSTR lpTemplate, HWND hwndOwner, DLGPROC proc) {
  return DialogBoxParam(hInstance, lpTemplate, hwndOwner, proc, 0);
}

int DialogBoxIndirectParam(HINSTANCE hInstance, HGLOBAL hTemplate, HWND hwndOwner, DLGPROC proc,
                           LPARAM lParamInit) {
  DWORD cb = GlobalSize(hTemplate);
  const BYTE* p = (const BYTE*)GlobalLock(hTemplate);
  if (!p) return -1;
  std::string copy((const char*)p, cb);   // the block may move while the dialog runs
  GlobalUnlock(hTemplate);
  // copy outlives the whole modal run, so pointers into the template stay valid until the dialog
  // has ended.
  return DlgBoxFromBytesSized(hInstance, (const BYTE*)copy.data(), copy.size(), hwndOwner, proc,
                              lParamInit);
}

int DialogBoxIndirect(HINSTANCE hInstance, HGLOBAL hTemplate, HWND hwndOwner, DLGPROC proc) {
  return DialogBoxIndirectParam(hInstance, hTemplate, hwndOwner, proc, 0);
}

// Only records the result. DlgRunModal sees the flag on its next turn and destroys the window, so
// the dialog procedure can safely go on after this call. For a modeless dialog the window stays.
void EndDialog(HWND hDlg, int nResult) {
  DlgState* st = DlgGetState(hDlg);
  if (!st) return;
  st->fEnded = true;
  st->nResult = nResult;
}

// ---------------------------------------------------------------------------------------------
// Controls of a dialog

void SetDlgItemText(HWND hDlg, int id, LPCSTR lpsz) {
  if (HWND h = GetDlgItem(hDlg, id)) SetWindowText(h, lpsz);
}

int GetDlgItemText(HWND hDlg, int id, LPSTR lpsz, int cchMax) {
  HWND h = GetDlgItem(hDlg, id);
  if (!h) {
    // A missing control leaves an empty string, not the buffer's old contents.
    if (lpsz && cchMax > 0) lpsz[0] = 0;
    return 0;
  }
  return GetWindowText(h, lpsz, cchMax);
}

void SetDlgItemInt(HWND hDlg, int id, UINT uValue, BOOL fSigned) {
  char buf[16];
  // Only the low 16 bits count: 65535 gives "-1" when signed and "65535" when not.
  if (fSigned) wsprintf(buf, "%d", (int)(short)uValue);
  else wsprintf(buf, "%u", (unsigned)(WORD)uValue);
  SetDlgItemText(hDlg, id, buf);
}

// The number in a control: blanks around it are allowed, nothing else; a value outside the
// 16-bit range fails.
UINT GetDlgItemInt(HWND hDlg, int id, BOOL* lpfTranslated, BOOL fSigned) {
  // Set to FALSE first and to TRUE only at the end, so that a caller can tell a failure from a
  // real 0.
  if (lpfTranslated) *lpfTranslated = FALSE;
  char buf[64];
  if (!GetDlgItem(hDlg, id)) return 0;
  GetDlgItemText(hDlg, id, buf, sizeof buf);
  const char* s = buf;
  while (*s == ' ' || *s == '\t') s++;
  bool neg = false;
  if (fSigned && *s == '-') {
    neg = true;
    s++;
  }
  if (*s < '0' || *s > '9') return 0;
  long v = 0;
  while (*s >= '0' && *s <= '9') {
    v = v * 10 + (*s++ - '0');
    // Tested at every digit, so v never passes 655359 and a long row of digits cannot overflow it.
    if (v > 65535) return 0;
  }
  while (*s == ' ' || *s == '\t') s++;
  if (*s) return 0;
  if (neg) v = -v;
  // 40000 passes as unsigned but fails as signed; -32768 is the lowest value accepted.
  if (fSigned ? (v < -32768 || v > 32767) : v > 65535) return 0;
  if (lpfTranslated) *lpfTranslated = TRUE;
  return (UINT)(int)v;
}

void CheckDlgButton(HWND hDlg, int id, UINT uCheck) {
  SendDlgItemMessage(hDlg, id, kBmSetCheck, (WPARAM)uCheck, 0);
}

// Sets one button and clears the others from idFirst to idLast. Ids without a control are skipped,
// and an idCheck outside the range clears them all.
void CheckRadioButton(HWND hDlg, int idFirst, int idLast, int idCheck) {
  for (int id = idFirst; id <= idLast; id++)
    SendDlgItemMessage(hDlg, id, kBmSetCheck, id == idCheck ? 1 : 0, 0);
}

UINT IsDlgButtonChecked(HWND hDlg, int id) {
  HWND h = GetDlgItem(hDlg, id);
  return h ? (UINT)SendMessage(h, kBmGetCheck, 0, 0) : 0;
}

LRESULT SendDlgItemMessage(HWND hDlg, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND h = GetDlgItem(hDlg, id);
  return h ? SendMessage(h, msg, wParam, lParam) : 0;
}

DWORD GetDialogBaseUnits() {
  int cx, cy;
  CtlDialogBaseUnits(0, &cx, &cy);
  return MAKELONG((WORD)cx, (WORD)cy);
}

// Converts dialog units to pixels in place, with the dialog's own units if it has a state. With
// base units of 8 by 16, a right edge of 50 and a bottom of 14 become 100 and 28.
void MapDialogRect(HWND hDlg, RECT* lprc) {
  if (!lprc) return;
  DlgState* st = DlgGetState(hDlg);
  int cx, cy;
  if (st) {
    cx = st->cxBase;
    cy = st->cyBase;
  } else {
    CtlDialogBaseUnits(0, &cx, &cy);
  }
  lprc->left = lprc->left * cx / 4;
  lprc->right = lprc->right * cx / 4;
  lprc->top = lprc->top * cy / 8;
  lprc->bottom = lprc->bottom * cy / 8;
}

// ---------------------------------------------------------------------------------------------
// Templates built in memory

namespace {
// Low byte first, the order in which Reader takes words apart again.
void PutWord(std::string& s, WORD w) {
  s += (char)(w & 0xFF);
  s += (char)(w >> 8);
}
void PutDword(std::string& s, DWORD d) {
  PutWord(s, (WORD)d);
  PutWord(s, (WORD)(d >> 16));
}
void PutStr(std::string& s, LPCSTR t) {
  if (t) s += t;
  s += '\0';
}
}  // namespace

void DlgTemplateBuilder::Begin(DWORD style, int x, int y, int cx, int cy, LPCSTR caption,
                               int pointSize, LPCSTR face) {
  bytes.clear();
  nItems = 0;
  // The flag has to agree with what is written below, because DlgCreate reads a point size and
  // face only when it is set.
  if (face) style |= DS_SETFONT;
  else style &= ~DS_SETFONT;
  PutDword(bytes, style);
  // Placeholder for the item count, which Item updates after each control.
  bytes += '\0';
  PutWord(bytes, (WORD)x);
  PutWord(bytes, (WORD)y);
  PutWord(bytes, (WORD)cx);
  PutWord(bytes, (WORD)cy);
  bytes += '\0';   // no menu
  bytes += '\0';   // the dialog class
  PutStr(bytes, caption);
  if (face) {
    PutWord(bytes, (WORD)pointSize);
    PutStr(bytes, face);
  }
}

void DlgTemplateBuilder::Item(LPCSTR cls, LPCSTR text, int id, DWORD style, int x, int y, int cx,
                              int cy) {
  PutWord(bytes, (WORD)x);
  PutWord(bytes, (WORD)y);
  PutWord(bytes, (WORD)cx);
  PutWord(bytes, (WORD)cy);
  PutWord(bytes, (WORD)id);
  PutDword(bytes, style);
  // Mirrors the reading in DlgCreate: a predefined class is a single byte without a terminator,
  // any other a zero-terminated name.
  if (BYTE b = PredefinedByte(cls)) bytes += (char)b;
  else PutStr(bytes, cls);
  PutStr(bytes, text);
  // The length of the creation data, here none.
  bytes += '\0';
  nItems++;
  // Rewritten with each item, so the template is complete after any call. The count is a single
  // byte, which holds up to 255.
  bytes[dtItemCount] = (char)nItems;
}

// Forgets all dialogs without destroying their windows. A modal state is left to its DlgRunModal,
// which finds hwnd cleared, leaves its loop and deletes the state.
void DlgResetAll() {
  for (auto& kv : g_states) {
    kv.second->hwnd = 0;
    if (kv.second->hFont) DeleteObject(kv.second->hFont);
    if (!kv.second->fModal) delete kv.second;
  }
  g_states.clear();
  g_pending = nullptr;
  g_classDone = false;
}
