// Controls addressed at run time (see winctl.h).
#include "runtime/winctl.h"

#include <cstring>
#include <string>

#include "compiler/lexer.h"
#include "platform/win/controls/controls.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/user/user.h"

namespace {

// Turns a form handle and a 16-bit control id into a window, and reads, measures, cuts and sets
// that window's text. Window kinds come from the function table in g_hooks, so it must be
// installed before panes, tool bars and forms can be told apart; without it RunObjType gives 0 and
// lookups fall back to plain child windows. RunGetControlWindow goes down from form to control,
// RunParentWindow goes up again, and both step over accessory frames and tool bars.
const RunControlHooks* g_hooks = nullptr;

bool IsTopLevelForm(WORD type) {
  return type == RUN_OBJ_FORM || type == RUN_OBJ_TABLE || type == RUN_OBJ_DIALOG || type == RUN_OBJ_LUMORA ||
         type == RUN_OBJ_MDI;
}
bool IsClientPane(HWND hwnd) {
  // The id alone proves nothing, since another window may use the same number, so the parent must
  // be an accessory frame as well.
  HWND parent = GetParent(hwnd);
  return parent && RunObjType(parent) == RUN_OBJ_ACCFRAME && (WORD)GetDlgCtrlID(hwnd) == RUN_ID_CLIENTPANE;
}
// The tool bar of a frame (an accessory frame or MDI window), 0 when none.
HWND ToolBarOf(HWND frame) {
  if (!frame) return 0;
  WORD type = RunObjType(frame);
  if (type != RUN_OBJ_ACCFRAME && type != RUN_OBJ_MDI) return 0;
  return GetDlgItem(frame, RUN_ID_TOOLBAR);
}
// The parent of a child window; a top-level window has none (GetParent gives its owner).
HWND ParentOf(HWND hwnd) { return (GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD) ? GetParent(hwnd) : 0; }
// The MDI window a form belongs to (the form itself when it is one).
HWND MdiWindowOf(HWND form) {
  for (HWND w = form; w; w = ParentOf(w))
    if (RunObjType(w) == RUN_OBJ_MDI) return w;
  return 0;
}

}  // namespace

void RunSetControlHooks(const RunControlHooks* hooks) { g_hooks = hooks; }

// The engine is asked about live handles only; a dead handle, like a missing hook, gives type 0.
WORD RunObjType(HWND hwnd) { return g_hooks && g_hooks->objType && RunIsWindow(hwnd) ? g_hooks->objType(hwnd) : 0; }
BOOL RunIsMdiChild(HWND hwnd) { return g_hooks && g_hooks->isMdiChild && RunIsWindow(hwnd) && g_hooks->isMdiChild(hwnd); }
BOOL RunIsWindow(HWND hwnd) { return hwnd && IsWindow(hwnd); }

HWND RunGetOuterWindow(HWND hwnd) { return RunIsWindow(hwnd) && IsClientPane(hwnd) ? GetParent(hwnd) : hwnd; }

HWND RunParentWindow(HWND hwnd, BOOL withOwner) {
  if (!RunIsWindow(hwnd)) return 0;
  HWND result = 0;
  WORD type = RunObjType(hwnd);
  HWND parent = ParentOf(hwnd);
  if (RunIsMdiChild(hwnd)) {
    result = GetParent(parent);   // the MDI client's frame: the MDI window
  } else if (!parent) {
    if (withOwner && (type == RUN_OBJ_FORM || type == RUN_OBJ_TABLE || type == RUN_OBJ_MDI || type == RUN_OBJ_ACCFRAME))
      result = GetWindow(hwnd, GW_OWNER);
  } else if (IsClientPane(hwnd)) {
    // An accessory frame that is itself an MDI child sits in the MDI client, so two steps up from
    // the frame reach the MDI window.
    if (RunIsMdiChild(parent)) result = GetParent(GetParent(parent));
    else if (HWND p = ParentOf(parent)) result = p;
    else if (withOwner) result = GetWindow(parent, GW_OWNER);
  } else {
    result = RunObjType(parent) == RUN_OBJ_TOOLBAR ? GetParent(parent) : parent;
  }
  // A dialog box whose parent is an MDI window belongs to the MDI child that owns it.
  if (type == RUN_OBJ_DIALOG && result && RunObjType(result) == RUN_OBJ_MDI && g_hooks && g_hooks->dialogOwner) {
    HWND owner = g_hooks->dialogOwner(hwnd);
    if (RunIsWindow(owner)) result = owner;
  }
  // An accessory frame is swapped for its client pane, the window callers address as the form;
  // without a pane the frame itself is returned.
  if (result && RunObjType(result) == RUN_OBJ_ACCFRAME)
    if (HWND pane = GetDlgItem(result, RUN_ID_CLIENTPANE)) result = pane;
  return result;
}

// Works as the inverse of RunGetControlWindow: a control on a frame's tool bar gives the client
// pane and its own id, say 0x7805, which leads back to the same bar. An invalid handle leaves both
// outputs untouched, while a window with no parent found stores form 0 and returns FALSE.
BOOL RunGetFormAndControlId(HWND window, HWND* form, WORD* id) {
  if (!RunIsWindow(window)) return FALSE;
  WORD type = RunObjType(window);
  if (IsTopLevelForm(type)) {
    *form = window;
    *id = 0;
    return TRUE;
  }
  *form = RunParentWindow(window, TRUE);
  *id = (WORD)GetDlgCtrlID(window);
  return *form != 0;
}

HWND RunGetControlWindow(HWND form, WORD id) {
  if (!form || id == 0) return form;
  if (!RunIsWindow(form)) return 0;
  if (RunObjType(form) != RUN_OBJ_TOOLBAR) {
    if (id >= 0x7001 && id <= 0x77FF) {
      HWND bar = ToolBarOf(MdiWindowOf(form));
      return bar ? GetDlgItem(bar, id) : 0;
    }
    // Pane, status bar and tool bar have ids inside this range; they are left out so that the
    // plain lookup below takes them as direct children of the form.
    if (id >= 0x7801 && id <= 0x7FFF && id != RUN_ID_CLIENTPANE && id != RUN_ID_STATUSBAR && id != RUN_ID_TOOLBAR) {
      HWND bar = ToolBarOf(RunGetOuterWindow(form));
      return bar ? GetDlgItem(bar, id) : 0;
    }
  }
  return GetDlgItem(form, id);
}

int RunGetControlText(HWND form, WORD id, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = 0;
  if (!RunIsWindow(form)) return 0;
  if (id & RUN_ID_COLUMN) {
    // The cell of the table's context row: the table reads its own context row (the first word
    // of the record is not a row).
    // The table writes through a far pointer: a buffer outside the global blocks (a caller's
    // own string) gets a block of its own for the copy.
    if (size > 0xFFFF) size = 0xFFFF;
    // The message takes 16-bit words: the column id second, the far address low word first, the
    // buffer size last. The size is capped above because it has to fit one word.
    WORD record[5] = {0, id, 0, 0, (WORD)size};
    HGLOBAL own = 0;
    char* to = buffer;
    DWORD far = NativeToFar(buffer);
    if (!far) {
      own = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (DWORD)size);
      to = own ? (char*)GlobalLock(own) : nullptr;
      far = to ? NativeToFar(to) : 0;
    }
    int n = 0;
    if (far) {
      record[2] = LOWORD(far);
      record[3] = HIWORD(far);
      n = (int)(WORD)SendMessage(form, RUN_TBL_GETCELLTEXT, 0, (LPARAM)record);
      // The reply is held to 0 through size - 1, which keeps the closing NUL inside the buffer:
      // with size 10 a reply of 12 becomes 9.
      n = n < 0 ? 0 : n >= size ? size - 1 : n;
      if (to != buffer) memcpy(buffer, to, (size_t)n);
    }
    if (own) {
      GlobalUnlock(own);
      GlobalFree(own);
    }
    buffer[n] = 0;
    return n;
  }
  // For id 0 RunGetControlWindow would give the form itself, which may be a pane; the caption is
  // that of the frame around it.
  HWND w = id == 0 ? RunGetOuterWindow(form) : RunGetControlWindow(form, id);
  if (!RunIsWindow(w)) return 0;
  return GetWindowText(w, buffer, size);
}

int RunGetControlTextLength(HWND form, WORD id) {
  if (!RunIsWindow(form)) return 0;
  if (id & RUN_ID_COLUMN) return (int)(WORD)SendMessage(form, RUN_TBL_GETCELLLENGTH, id, 0);
  HWND w = id == 0 ? RunGetOuterWindow(form) : RunGetControlWindow(form, id);
  return RunIsWindow(w) ? GetWindowTextLength(w) : 0;
}

int RunCutLength(const char* text, int limit) {
  int at = 0;
  while (at < limit && text[at]) {
    int step = LexIsDoubleByte() && LexIsLeadByte((BYTE)text[at]) ? 2 : 1;
    // With limit 4 and a text of one single-byte and two double-byte characters, at goes 0, 1, 3;
    // the next step would reach 5, so 3 is returned.
    if (at + step > limit) break;
    at += step;
  }
  return at;
}

bool RunIsDataField(WORD type) {
  return type == RUN_OBJ_FIELD || type == RUN_OBJ_MULTILINE || type == RUN_OBJ_COLUMN || type == RUN_OBJ_COMBOBOX ||
         type == RUN_OBJ_SPIN;
}

// With no hook a control counts as String, so RunFieldTextLimit still limits its text;
// RunGetFieldDataType answers 0 in that case.
WORD RunControlDataType(HWND control) { return g_hooks && g_hooks->dataType ? g_hooks->dataType(control) : 4; }

int RunControlMaxDataLength(HWND control, WORD type) {
  if (!RunIsDataField(type)) return 0;
  if (type == RUN_OBJ_COLUMN) {
    // The low word is read as signed, so 0xFFFF becomes -1, the mark for the default; a column's 0
    // is turned into -1 too.
    int limit = (int)(int16_t)SendMessage(control, RUN_TBL_GETMAXLENGTH, 0, 0);
    return limit == 0 ? -1 : limit;
  }
  return g_hooks && g_hooks->maxDataLength ? g_hooks->maxDataLength(control) : -1;
}

void RunSetControlMaxDataLength(HWND control, int length) {
  if (g_hooks && g_hooks->setMaxDataLength) g_hooks->setMaxDataLength(control, length);
}

int RunDefaultDataLength(WORD type) { return type == RUN_OBJ_MULTILINE ? 1000 : 100; }

int RunFieldTextLimit(HWND control, WORD type) {
  if (type == RUN_OBJ_SPIN || !RunIsDataField(type)) return 0;
  if (type != RUN_OBJ_COMBOBOX) {
    WORD data = RunControlDataType(control);
    if (data != 4 && data != 6) return 0;
  }
  int limit = RunControlMaxDataLength(control, type);
  // A stored 0 passes through, and RunSetFieldText then leaves the text whole.
  return limit < 0 ? RunDefaultDataLength(type) : limit;
}

WORD RunGetFieldDataType(HWND field) {
  WORD type = RunObjType(field);
  if (type != RUN_OBJ_FIELD && type != RUN_OBJ_MULTILINE && type != RUN_OBJ_COLUMN && type != RUN_OBJ_SPIN) return 0;
  WORD data = g_hooks && g_hooks->dataType ? g_hooks->dataType(field) : 0;
  return data == 1 || data == 2 || data == 4 || data == 6 ? data : 0;
}

int RunFieldBufferLength(HWND form, WORD id) {
  if (!RunIsWindow(form)) return 0;
  HWND control = (id & RUN_ID_COLUMN) ? (HWND)SendMessage(form, RUN_TBL_GETCOLUMNWINDOW, id, 0)
                                      : RunGetControlWindow(form, id);
  if (!RunIsWindow(control)) return 0;
  WORD type = RunObjType(control);
  if (!RunIsDataField(type)) return 0;
  // Data type plays no part here, unlike in RunFieldTextLimit, so a Number field with the default
  // length gives 100.
  int limit = RunControlMaxDataLength(control, type);
  return limit < 0 ? RunDefaultDataLength(type) : limit;
}

BOOL RunSelectFieldText(HWND field, int start, int end) {
  if (!RunIsWindow(field)) return FALSE;
  char cls[16] = "";
  GetClassName(field, cls, sizeof cls);
  // Both ends share one 32-bit value, start in the low word: 2 and 5 give 0x00050002.
  LPARAM range = MAKELPARAM((WORD)start, (WORD)end);
  // The class name also catches a combo box for which the engine reports no object type.
  if (RunObjType(field) == RUN_OBJ_COMBOBOX || lstrcmpi(cls, "ComboBox") == 0)
    SendMessage(field, CB_SETEDITSEL, 0, range);
  else
    SendMessage(field, EM_SETSEL, 0, range);
  return TRUE;
}

void RunSetFieldText(HWND form, WORD id, const char* text) {
  if (!text) text = "";
  if (id == 0) {
    if (RunIsWindow(form)) SetWindowText(RunGetOuterWindow(form), text);
    return;
  }
  HWND control = RunGetControlWindow(form, id);
  if (!RunIsWindow(control)) return;
  WORD type = (id & RUN_ID_COLUMN) ? (WORD)RUN_OBJ_COLUMN : RunObjType(control);
  // A text longer than the limit is cut in a copy of its own: actions run while the text is set
  // may read the caller's string, which stays whole.
  std::string cut;
  int limit = RunFieldTextLimit(control, type);
  if (limit > 0 && strlen(text) > (size_t)limit) {
    cut.assign(text, (size_t)RunCutLength(text, limit));
    // The copy is declared outside this block because the sends below still read through this
    // pointer.
    text = cut.c_str();
  }
  if (type == RUN_OBJ_COLUMN) {
    SendMessage(control, RUN_TBL_SETCELLTEXT, 0, (LPARAM)text);
    return;
  }
  SendMessage(control, WM_SETTEXT, 0, (LPARAM)text);
  if (type == RUN_OBJ_FIELD || type == RUN_OBJ_MULTILINE) UpdateWindow(control);
}
