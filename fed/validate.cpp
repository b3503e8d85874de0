// Field validation and input masks. One field of the program awaits validation (the pending
// field, with a long kept with it); before another object takes the focus or acts on a click it
// is offered to slot 4, whose answer 1 means valid. Fields under validation sit on a stack of
// ten so that a validation that moves the focus (a message box) does not validate the same
// field again. Masked fields have their keys, pastes and texts fitted to the mask of slot 40.
#include <cstring>
#include <string>

#include "fed/input.h"
#include "fed/wob.h"
#include "platform/vantor/picture.h"
#include "platform/win/controls/controls.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/user/user.h"

namespace {

struct Entry {
  HWND field;
  LONG value;
};
Entry g_pending;
Entry g_stack[kFedValidateDepth];
int g_top = -1;
BOOL g_focusLost;

// A push onto a full stack is dropped: FALSE then, and the caller must not pop.
BOOL Push(Entry e) {
  if (g_top + 1 >= kFedValidateDepth) return FALSE;
  g_stack[++g_top] = e;
  return TRUE;
}

// Takes the top entry off the stack; it becomes the pending field again.
void Pop() {
  if (g_top < 0) return;
  g_pending = g_stack[g_top];
  g_stack[g_top] = {};
  g_top--;
}

// 1 valid, 0 invalid (the field has the focus again), other answers refuse as they are.
int ValidateField(HWND asking) {
  if (g_pending.field && !IsWindow(g_pending.field)) g_pending = {};
  if (!g_pending.field || FedIsValidating(g_pending.field)) return 1;
  Entry e = g_pending;
  // No room to mark the field as under validation: it counts as valid rather than being
  // validated unguarded.
  if (!Push(e)) return 1;
  auto hook = FedHook<FH_VALIDATE>();
  int answer = hook ? hook(e.field, asking, HIWORD(e.value), LOWORD(e.value)) : 1;
  Pop();
  if (answer != 0) return answer;
  if (IsWindow(e.field)) {
    BOOL pushed = Push(e);
    SetFocus(e.field);
    if (pushed) Pop();
  }
  return 0;
}

}  // namespace

BOOL FedIsValidating(HWND hwnd) {
  if (!hwnd) return FALSE;
  for (int i = 0; i <= g_top; i++)
    if (g_stack[i].field == hwnd) return TRUE;
  return FALSE;
}

BOOL FedValidateStackUsed() { return g_top >= 0; }
HWND FedValidateStackTop() { return g_top >= 0 ? g_stack[g_top].field : 0; }

void FedClearValidateStack() {
  for (Entry& e : g_stack) e = {};
  g_top = -1;
}

HWND FedGetValidateField(LONG* value) {
  if (value) *value = g_pending.value;
  return g_pending.field;
}

void FedClearValidateField() { g_pending = {}; }

void FedForgetValidateField(HWND hwnd) {
  if (hwnd && g_pending.field == hwnd) g_pending = {};
}

BOOL FedValidateOnFocus(HWND field, LONG value) {
  if (FedIsValidating(field)) return TRUE;
  if (!FedIsValidating(g_pending.field) && (g_pending.field != field || g_pending.value != value)) {
    if (ValidateField(field) != 1) return FALSE;
    FedNotify(field, FNC_VALIDATEPENDING, 0, 0, HIWORD(value), LOWORD(value));
    if (!IsWindow(field)) return FALSE;
  }
  g_pending = {field, value};
  return TRUE;
}

BOOL FedValidatePending(HWND window, BOOL fClear) {
  if (FedIsValidating(g_pending.field)) return TRUE;
  if (ValidateField(window) != 1) return FALSE;
  if (fClear) g_pending = {};
  return TRUE;
}

BOOL FedValidateStep(HWND combo) {
  if (FedQueryObject(combo, FQ_EDITABLE)) return FedValidateOnFocus(combo, 0);
  return FedValidatePending(combo, TRUE);
}

void FedSetFocusLost(BOOL on) { g_focusLost = on; }
BOOL FedFocusLost() { return g_focusLost; }

// ---- input masks ---------------------------------------------------------------------------

namespace {

BOOL g_maskSetting;   // the mask handler is setting a text itself

std::string EditText(HWND edit) {
  int n = GetWindowTextLength(edit);
  std::string s((size_t)n + 1, '\0');
  GetWindowText(edit, s.data(), n + 1);
  s.resize(strlen(s.c_str()));
  return s;
}

// Puts a text and caret into the edit as typing would (the field reports its change).
void ReplaceText(HWND edit, const char* text, int caret) {
  SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(0, 0x7FFF));
  SendMessage(edit, EM_REPLACESEL, 0, (LPARAM)text);
  SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(caret, caret));
}

// One character through the mask at the caret; FALSE when the mask refused it.
BOOL TypeChar(const char* mask, std::string* text, int* caret, char ch) {
  char out[256];
  int r = MaskEditChar(mask, text->c_str(), caret, ch, out, sizeof out);
  if (r != MASK_KEY_DONE) return FALSE;
  *text = out;
  return TRUE;
}

void Selection(HWND edit, int* start, int* end) {
  DWORD sel = (DWORD)SendMessage(edit, EM_GETSEL, 0, 0);
  *start = LOWORD(sel);
  *end = HIWORD(sel);
}

constexpr UINT kMsgSetCellText = 1062;   // the table's message that sets a cell's text

}  // namespace

BOOL FedInputMaskKey(LRESULT* result, HWND window, HWND edit, UINT msg, WPARAM wParam, LPARAM lParam, WORD) {
  if (g_maskSetting || msg == WM_GETMINMAXINFO || !WobIsRunMode(window)) return FALSE;
  auto hook = FedHook<FH_INPUTMASK>();
  if (!hook) return FALSE;
  char mask[67] = "";
  BYTE flag = 0;
  if (!hook(window, mask, &flag) || !mask[0]) return FALSE;
  mask[66] = 0;
  *result = 0;
  switch (msg) {
    case WM_CHAR: {
      char ch = (char)wParam;
      if ((BYTE)ch < ' ' && ch != '\b') return FALSE;   // Tab, Enter, Escape, the Ctrl keys
      std::string text = EditText(edit);
      int start, end;
      Selection(edit, &start, &end);
      int caret = start;
      // A selection is blanked first, as a run of backspaces from its end.
      for (int c = end; c > start; c--) {
        int at = c;
        TypeChar(mask, &text, &at, '\b');
      }
      if (!(end > start && ch == '\b') && !TypeChar(mask, &text, &caret, ch)) {
        MessageBeep(0);
        return TRUE;
      }
      ReplaceText(edit, text.c_str(), caret);
      return TRUE;
    }
    case WM_KEYDOWN: {
      if (wParam != VK_DELETE) return FALSE;
      // Delete blanks the place under the caret.
      std::string text = EditText(edit);
      int start, end;
      Selection(edit, &start, &end);
      if (end == start) end = start + 1;
      if (end > (int)text.size()) end = (int)text.size();
      BOOL changed = FALSE;
      for (int c = end; c > start; c--) {
        int at = c;
        changed |= TypeChar(mask, &text, &at, '\b');
      }
      if (changed) ReplaceText(edit, text.c_str(), start);
      return TRUE;
    }
    case WM_CLEAR: {
      std::string text = EditText(edit);
      int start, end;
      Selection(edit, &start, &end);
      for (int c = end; c > start; c--) {
        int at = c;
        TypeChar(mask, &text, &at, '\b');
      }
      ReplaceText(edit, text.c_str(), start);
      return TRUE;
    }
    case WM_PASTE: {
      std::string clip;
      if (OpenClipboard(edit)) {
        if (HANDLE h = GetClipboardData(CF_TEXT)) {
          if (const char* p = (const char*)GlobalLock(h)) clip = p;
          GlobalUnlock(h);
        }
        CloseClipboard();
      }
      std::string text = EditText(edit);
      int start, end;
      Selection(edit, &start, &end);
      int caret = start;
      BOOL any = FALSE;
      for (char ch : clip)
        if ((BYTE)ch >= ' ') any |= TypeChar(mask, &text, &caret, ch);
      if (any) ReplaceText(edit, text.c_str(), caret);
      else MessageBeep(0);
      return TRUE;
    }
    case WM_SETTEXT:
    case kMsgSetCellText: {   // a table cell's text goes through its column's mask the same way
      const char* given = (const char*)lParam;
      if (!given || !given[0]) return FALSE;
      // A text that already shows the mask's literals is taken apart first.
      char raw[256], shown[256];
      if (!MaskStrip(mask, given, raw, sizeof raw)) lstrcpyn(raw, given, sizeof raw);
      if (!MaskApply(mask, raw, shown, sizeof shown) || strcmp(shown, given) == 0) return FALSE;
      g_maskSetting = TRUE;
      *result = SendMessage(edit, msg, wParam, (LPARAM)shown);
      g_maskSetting = FALSE;
      return TRUE;
    }
  }
  return FALSE;
}
