// The formula library's dialogs over the window system's dialog manager: the modal formula
// editor (EXPBILD) in its formula, range and set modes, the error dialogs (DLGERROR, DLGFERROR)
// and the filling of a host's combo box with item names. Owns the editor's state, which is
// global: only one editor is open at a time. Hosts call XELBUILDEXPRESSION(OFTYPE),
// XELERRORDISPLAY and XELLOADCOMBOBOX through xel20.h; the block loader opens the editor in its
// correction mode (XelCorrectFormula) on a formula that fails while a block loads. The
// dialogs answer the host's F1 help request and pass it to the host's help entry.
#include <cstring>
#include <set>
#include <string>

#include "platform/win/dialogs/dialogs.h"
#include "platform/win/kernel/resource.h"
#include "xel/xelint.h"

extern "C" BOOL XELLISTVALUESDLGPROC(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
extern "C" BOOL XELVIEWTEXTDLGPROC(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
extern "C" BOOL XELERRORDLGPROC(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
extern "C" LRESULT EDITSUBPROC(HWND h, UINT msg, WPARAM wParam, LPARAM lParam);
extern "C" LRESULT STATUSSUBPROC(HWND h, UINT msg, WPARAM wParam, LPARAM lParam);
extern "C" LRESULT LBFORMSSUBPROC(HWND h, UINT msg, WPARAM wParam, LPARAM lParam);
extern "C" LRESULT LBVARSSUBPROC(HWND h, UINT msg, WPARAM wParam, LPARAM lParam);
extern "C" LRESULT LBFUNCSSUBPROC(HWND h, UINT msg, WPARAM wParam, LPARAM lParam);
extern "C" LRESULT VIEWEDITSUBPROC(HWND h, UINT msg, WPARAM wParam, LPARAM lParam);
extern "C" LRESULT XELERROREDITPROC(HWND h, UINT msg, WPARAM wParam, LPARAM lParam);

namespace {

// Control ids of EXPBILD.
enum : int {
  idText = 100, idName = 101, idCopy = 102, idCut = 103, idPaste = 104, idParens = 105,
  idItems = 106, idFuncs = 107, idOpFirst = 108, idOpConcat = 112, idOpGroup = 113,
  idForms = 114, idNameLabel = 115, idDelete = 116, idSelect = 117, idShowText = 118,
  idPadFirst = 120, idPadLast = 130, idClear = 131, idApply = 132, idValues = 133,
  idModeFormula = 134, idModeRange = 135, idModeSet = 136, idModeLabel = 138, idHelp = 139,
};
// The timer that shows the loading error over the correction editor.
enum : UINT { kCorrectTimer = 1 };

// Control ids of the error dialogs.
enum : int { idErrText = 200, idErrMessage = 201, idErrOk = 202 };

enum { modeFormula = 0, modeRange = 1, modeSet = 2 };

// Messages between the editor and its values list.
enum : UINT { xmShowText = 1124 };

// Help: the topics of the editor and the file the query tool's editor opens itself.
enum : DWORD { kHelpTopic = 400, kHelpTopicValues = 401 };
const char* const kOwnHelpFile = "VESPRA20.HLP";

// The host's editor callbacks.
typedef int (*DelPermissionProc)(HEC hec, HEXP hexp, HWND editor);
typedef void (*ListValuesProc)(HEC hec, const char* item, HWND list, int first, int* keep);

// Strings of the mode table, by mode: caption, list entry, select, text, help, save, delete.
const int kModeStrings[3][7] = {
    {207, 201, 235, 238, 232, 203, 206},
    {212, 210, 236, 239, 233, 241, 243},
    {213, 211, 237, 240, 234, 242, 244},
};
const char* const kKindWords[3] = {"Formula", "Range", "Set"};
const char* const kSetTail = "[,Expression...]";
const char* const kAnyTail = "[,Any...]";

struct Editor {
  HEC hec = 0;
  HEXP hexp = 0;
  int maxLength = 0;
  int mode = modeFormula;
  std::string dataItem;     // the data item to select on opening
  bool correcting = false;
  // Correction mode: the failing text, name and error, the names of the formulas still to
  // come in the block, and the text and name handed back when the correction names one.
  std::string failText, failName;
  XELERRORINFO failError{0, 0, 0};
  const std::set<std::string>* later = nullptr;
  bool deferred = false;
  HEXP result = 0;
  HWND editor = 0;
  HWND values = 0;          // the modeless values list, 0 when closed
  HWND textView = 0;        // the modeless formula text view, 0 when closed
  HFONT helpFont = 0;       // the font of the help text
  HBITMAP marks[3] = {0, 0, 0};   // the kind marks of the formulas list, when loaded
  // Help, once asked: where it went (WinHelp on helpFile, else the host's entry), so that the
  // same one is told to quit when the editor closes.
  bool helpUsed = false;
  std::string helpFile;
  XELHELPPROC helpProc = nullptr;
};
Editor* g_editor = nullptr;

struct ErrorArgs {
  const char* text;
  XELERRORINFO error;
};

std::string Str(int id) {
  char buf[256];
  if (LoadString(0, (UINT)id, buf, sizeof buf) > 0) return buf;
  return XelString(id);
}

std::string ItemText(HWND hDlg, int id) {
  HWND h = GetDlgItem(hDlg, id);
  int n = h ? GetWindowTextLength(h) : 0;
  std::string s((size_t)n + 1, '\0');
  if (h) GetWindowText(h, &s[0], n + 1);
  s.resize(strlen(s.c_str()));
  return s;
}

std::string ListText(HWND list, int index) {
  LRESULT n = SendMessage(list, LB_GETTEXTLEN, (WPARAM)index, 0);
  if (n < 0) return "";
  std::string s((size_t)n + 1, '\0');
  SendMessage(list, LB_GETTEXT, (WPARAM)index, (LPARAM)&s[0]);
  s.resize(strlen(s.c_str()));
  return s;
}

int ExprMode(HEC hec, HEXP h) {
  if (XELISEXPRANGE(hec, h, 1)) return modeSet;
  if (XELISEXPRANGE(hec, h, 2)) return modeRange;
  return modeFormula;
}

std::string ExprText(HEC hec, HEXP h) {
  int n = XELGETEXPRESSIONTEXTLENGTH(hec, h);
  std::string s((size_t)(n > 0 ? n : 0) + 1, '\0');
  XELGETEXPRESSIONTEXT(hec, h, (int)s.size(), &s[0]);
  s.resize(strlen(s.c_str()));
  return s;
}

std::string ExprName(HEC hec, HEXP h) {
  char buf[XEL_NAME_MAX + 1] = "";
  XELGETEXPRESSIONNAME(hec, h, sizeof buf, buf);
  return buf;
}

bool HasListValues(const Editor* ed) {
  XelContext* c = XelCtx(ed->hec);
  return c && c->listValues && !ed->correcting;
}

void Select(HWND edit, int start, int end) {
  SendMessage(edit, EM_SETSEL, 0, MAKELPARAM((WORD)start, (WORD)end));
}

// Selects the first placeholder (a type name, "Expression" or a tail) at or after from.
void SelectNextPlaceholder(HWND hDlg, size_t from) {
  std::string text = ItemText(hDlg, idText);
  size_t best = std::string::npos, len = 0;
  std::string names[] = {Str(209), Str(227), Str(228), Str(229), Str(230), Str(231),
                         kSetTail, kAnyTail};
  for (const std::string& n : names) {
    size_t at = text.find(n, from);
    // A type name inside a longer word (e.g. a data item called "Numbers") is not a placeholder.
    while (at != std::string::npos && n[0] != '[' &&
           ((at > 0 && (isalnum((unsigned char)text[at - 1]) || text[at - 1] == '_')) ||
            (at + n.size() < text.size() &&
             (isalnum((unsigned char)text[at + n.size()]) || text[at + n.size()] == '_'))))
      at = text.find(n, at + 1);
    if (at != std::string::npos && (at < best || (at == best && n.size() > len))) {
      best = at;
      len = n.size();
    }
  }
  if (best != std::string::npos) Select(GetDlgItem(hDlg, idText), (int)best, (int)(best + len));
}

// Replaces the formula field's selection with text, keeping the placeholder tails whole.
void Insert(HWND hDlg, const std::string& text, bool selectNext = true) {
  HWND edit = GetDlgItem(hDlg, idText);
  DWORD sel = (DWORD)SendMessage(edit, EM_GETSEL, 0, 0);
  int start = LOWORD(sel), end = HIWORD(sel);
  std::string all = ItemText(hDlg, idText);
  std::string selected = all.substr((size_t)start, (size_t)(end - start));
  std::string put = text;
  if (selected == kAnyTail) put = "," + text;
  else if (selected == kSetTail && g_editor && g_editor->mode == modeSet)
    put = "," + text + " " + kSetTail;
  SendMessage(edit, EM_REPLACESEL, 0, (LPARAM)put.c_str());
  SetFocus(edit);
  if (selectNext) {
    DWORD now = (DWORD)SendMessage(edit, EM_GETSEL, 0, 0);
    if (LOWORD(now) == HIWORD(now)) SelectNextPlaceholder(hDlg, (size_t)start);
  }
}

// The call template of a function: name, parenthesis, one placeholder per parameter.
std::string FunctionTemplate(const XelItemRec& f) {
  auto place = [](const XELPARAM& p) {
    int t = p.type;
    std::string n = t >= 0 && t <= 3 ? Str(227 + t) : (t == 4 || t == 5) ? Str(230) : Str(231);
    return " " + n + " ";
  };
  std::string s = f.name + "(";
  if (f.options & 0x10) s += "DISTINCT ";
  bool noArgs = f.repeat == 0 && f.limit != 0;
  if (noArgs) s += "[";
  int count = (int)f.params.size();
  for (int i = 0; i < count; ++i) {
    if (f.repeat > 0 && i == f.repeat) s += "[";
    if (i > 0) s += ",";
    s += place(f.params[(size_t)i]);
  }
  if (f.repeat > 0 && f.repeat < count) s += f.limit == 0 ? "...] " : "]";
  if (noArgs) s += "]";
  return s + ")";
}

void SetCaption(HWND hDlg) {
  const Editor* ed = g_editor;
  std::string name = ItemText(hDlg, idName);
  if (name.empty()) name = Str(kModeStrings[ed->mode][1]);
  SetWindowText(hDlg, (Str(kModeStrings[ed->mode][0]) + " - " + name).c_str());
}

void FillForms(HWND hDlg) {
  HWND list = GetDlgItem(hDlg, idForms);
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  SendMessage(list, LB_ADDSTRING, 0, (LPARAM)Str(kModeStrings[g_editor->mode][1]).c_str());
  SendMessage(list, LB_SETITEMDATA, 0, 0);
  HEC hec = g_editor->hec;
  int count = XELGETEXPRESSIONCOUNT(hec);
  for (int i = 0; i < count; ++i) {
    HEXP h = XELHEXPFROMORDINAL(hec, i);
    if (!h) continue;
    LRESULT at = SendMessage(list, LB_ADDSTRING, 0, (LPARAM)ExprName(hec, h).c_str());
    if (at >= 0) SendMessage(list, LB_SETITEMDATA, (WPARAM)at, (LPARAM)h);
  }
}

// Shows the expression h (0: a new one of the current mode) in the text and name fields.
void ShowExpression(HWND hDlg, HEXP h) {
  Editor* ed = g_editor;
  ed->hexp = h;
  std::string text, name;
  HWND edit = GetDlgItem(hDlg, idText);
  if (h) {
    text = ExprText(ed->hec, h);
    name = ExprName(ed->hec, h);
  } else {
    XelContext* c = XelCtx(ed->hec);
    name = c ? XelGeneratedName(c, ed->mode == modeSet ? ndSet : ed->mode == modeRange ? ndRange
                                                                                        : 0)
             : "";
    if (ed->mode == modeRange) text = Str(209) + " AND " + Str(209);
    else if (ed->mode == modeSet) text = Str(209) + ", " + Str(209) + " " + kSetTail;
  }
  SetWindowText(edit, text.c_str());
  SetDlgItemText(hDlg, idName, name.c_str());
  EnableWindow(GetDlgItem(hDlg, idName),
               !ed->correcting && !(h && XELISNAMEDFORMULAUSED(ed->hec, name.c_str())));
  SendMessage(edit, EM_SETMODIFY, 0, 0);
  SendMessage(GetDlgItem(hDlg, idName), EM_SETMODIFY, 0, 0);
  if (ed->mode != modeFormula && !h) Select(edit, 0, (int)Str(209).size());
  SetCaption(hDlg);
}

void ShowMode(HWND hDlg) {
  const Editor* ed = g_editor;
  CheckRadioButton(hDlg, idModeFormula, idModeSet, idModeFormula + ed->mode);
  SetDlgItemText(hDlg, idSelect, Str(kModeStrings[ed->mode][2]).c_str());
  SetDlgItemText(hDlg, idShowText, Str(kModeStrings[ed->mode][3]).c_str());
  SetDlgItemText(hDlg, idHelp, Str(kModeStrings[ed->mode][4]).c_str());
  HWND list = GetDlgItem(hDlg, idForms);
  SendMessage(list, LB_DELETESTRING, 0, 0);
  SendMessage(list, LB_INSERTSTRING, 0, (LPARAM)Str(kModeStrings[ed->mode][1]).c_str());
}

HEXP SelectedForm(HWND hDlg) {
  HWND list = GetDlgItem(hDlg, idForms);
  LRESULT at = SendMessage(list, LB_GETCURSEL, 0, 0);
  if (at <= 0) return 0;
  return (HEXP)SendMessage(list, LB_GETITEMDATA, (WPARAM)at, 0);
}

void UpdateDelete(HWND hDlg) {
  XelContext* c = XelCtx(g_editor->hec);
  HEXP h = SelectedForm(hDlg);
  // While a block loads nothing is deleted: a load the user then cancels could not bring the
  // formula back.
  BOOL on = c && c->deletePermission && h && !g_editor->correcting &&
            !XELISNAMEDFORMULAUSED(g_editor->hec, ExprName(g_editor->hec, h).c_str());
  EnableWindow(GetDlgItem(hDlg, idDelete), on);
}

void UpdateClipboardButtons(HWND hDlg) {
  DWORD sel = (DWORD)SendDlgItemMessage(hDlg, idText, EM_GETSEL, 0, 0);
  BOOL any = LOWORD(sel) != HIWORD(sel);
  for (int id : {idCopy, idCut, idClear, idParens}) EnableWindow(GetDlgItem(hDlg, id), any);
  EnableWindow(GetDlgItem(hDlg, idPaste), IsClipboardFormatAvailable(CF_TEXT));
}

bool Modified(HWND hDlg) {
  return SendDlgItemMessage(hDlg, idText, EM_GETMODIFY, 0, 0) ||
         SendDlgItemMessage(hDlg, idName, EM_GETMODIFY, 0, 0);
}

// ---- Help

// The editor's own help file when the host is the query tool ("" otherwise): VESPRA20.HLP in
// the help path the host set.
std::string OwnHelpFile(const XelContext* c) {
  char path[260] = "";
  if (!c || !c->hostModule ||
      GetModuleFileName((HINSTANCE)c->hostModule, path, sizeof path) <= 0)
    return "";
  const char* base = path;
  for (const char* p = path; *p; ++p)
    if (*p == '\\' || *p == '/' || *p == ':') base = p + 1;
  if (lstrcmpi(base, Str(20200).c_str()) != 0) return "";
  std::string file = c->helpPath;
  if (!file.empty() && file.back() != '\\') file += '\\';
  return file + kOwnHelpFile;
}

// Passes one help command on: to WinHelp on file when there is one, else to the host's entry.
// A key travels as the far pointer of a copy in a global block, as WinHelp takes it.
BOOL CallHelp(HWND hwnd, const std::string& file, XELHELPPROC proc, UINT command,
              const char* key, DWORD topic) {
  if (file.empty() && !proc) return FALSE;
  DWORD data = topic;
  HGLOBAL block = 0;
  if (key) {
    size_t n = strlen(key) + 1;
    block = GlobalAlloc(GMEM_MOVEABLE, (DWORD)n);
    char* p = block ? (char*)GlobalLock(block) : nullptr;
    if (!p) {
      if (block) GlobalFree(block);
      return FALSE;
    }
    memcpy(p, key, n);
    data = NativeToFar(p);
  }
  BOOL r = !file.empty() ? WinHelp(hwnd, file.c_str(), command, data) : proc(command, data);
  if (block) {
    GlobalUnlock(block);
    GlobalFree(block);
  }
  return r;
}

// F1 in the editor: the selected function's entry when the key was pressed in the functions
// list, else the editor's topic.
void EditorHelp(HWND hDlg, HWND from, XELHELPPROC proc) {
  Editor* ed = g_editor;
  std::string file = OwnHelpFile(XelCtx(ed->hec));
  if (file.empty() && !proc) return;
  HWND funcs = GetDlgItem(hDlg, idFuncs);
  LRESULT at = from && from == funcs ? SendMessage(funcs, LB_GETCURSEL, 0, 0) : LB_ERR;
  if (at >= 0)
    CallHelp(hDlg, file, proc, HELP_KEY, ListText(funcs, (int)at).c_str(), 0);
  else
    CallHelp(hDlg, file, proc, HELP_CONTEXT, nullptr,
             HasListValues(ed) ? kHelpTopicValues : kHelpTopic);
  ed->helpUsed = true;
  ed->helpFile = file;
  ed->helpProc = proc;
}

// After the editor closed: help that was asked is told to quit, and the editor's font and
// pictures go.
void EditorClosed(Editor& ed, HWND owner) {
  if (ed.helpUsed) CallHelp(owner, ed.helpFile, ed.helpProc, HELP_QUIT, nullptr, 0);
  if (ed.helpFont) DeleteObject(ed.helpFont);
  for (HBITMAP& b : ed.marks)
    if (b) DeleteObject(b);
}

// ---- The formulas list, drawn by the editor

int FormKind(const Editor* ed, UINT index, DWORD data) {
  return index == 0 || !data ? ed->mode : ExprMode(ed->hec, (HEXP)data);
}

// Items as high as the dialog font's height plus its external leading.
void MeasureForm(HWND hDlg, MEASUREITEMSTRUCT* mis) {
  HDC dc = GetDC(hDlg);
  HFONT font = (HFONT)SendMessage(hDlg, WM_GETFONT, 0, 0);
  HGDIOBJ old = font ? SelectObject(dc, font) : 0;
  TEXTMETRIC tm;
  if (GetTextMetrics(dc, &tm)) mis->itemHeight = (UINT)(tm.tmHeight + tm.tmExternalLeading);
  if (old) SelectObject(dc, old);
  ReleaseDC(hDlg, dc);
}

// An entry: its kind's mark centred in the height (when the marks are loaded), then the name,
// inverted when selected, and the focus rectangle when focused.
void DrawForm(const DRAWITEMSTRUCT* dis) {
  const Editor* ed = g_editor;
  HDC dc = dis->hDC;
  RECT r = dis->rcItem;
  if (dis->itemAction == ODA_FOCUS) {
    DrawFocusRect(dc, &r);
    return;
  }
  HBRUSH back = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
  FillRect(dc, &r, back);
  DeleteObject(back);
  if (dis->itemID == (UINT)-1) return;
  int x = r.left + 1;
  HBITMAP mark = ed ? ed->marks[FormKind(ed, dis->itemID, dis->itemData)] : 0;
  if (mark) {
    BITMAP bm;
    GetObject(mark, sizeof bm, &bm);
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, mark);
    BitBlt(dc, x, r.top + (r.bottom - r.top - bm.bmHeight) / 2, bm.bmWidth, bm.bmHeight, mem, 0,
           0, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
    x += bm.bmWidth + 2;
  }
  std::string name = ListText(dis->hwndItem, (int)dis->itemID);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  TextOut(dc, x, r.top, name.c_str(), (int)name.size());
  if (dis->itemState & ODS_SELECTED) {
    RECT t = r;
    t.left = x - 1;
    InvertRect(dc, &t);
  }
  if (dis->itemState & ODS_FOCUS) DrawFocusRect(dc, &r);
}

bool Save(HWND hDlg);
void OpenValues(HWND hDlg);
void InsertFromList(HWND hDlg, int id);

// The controls' own procedures, kept while the dialogs subclass them.
WNDPROC g_editProc = nullptr, g_listProc = nullptr, g_formsProc = nullptr;
WNDPROC g_viewEditProc = nullptr, g_errorEditProc = nullptr;

WNDPROC Subclass(HWND h, WNDPROC proc) {
  return h ? UserLongToProc(SetWindowLong(h, GWL_WNDPROC, UserProcToLong(proc))) : nullptr;
}

// Asks to save changes before the editor moves on; false when the user cancels (or the save
// failed and the editor stays on the formula).
bool AskSave(HWND hDlg) {
  if (!Modified(hDlg)) return true;
  int a = MessageBox(hDlg, "Changes have been made, save before continuing?",
                     Str(kModeStrings[g_editor->mode][5]).c_str(),
                     MB_YESNOCANCEL | MB_ICONQUESTION);
  if (a == IDCANCEL || a == 0) return false;
  if (a == IDYES) return Save(hDlg);
  return true;
}

void ShowError(HWND hDlg, const std::string& text, const XELERRORINFO& e) {
  XELERRORDISPLAY((uint16_t)hDlg, text.c_str(), &e);
}

// Parses the fields into the edited expression. On success the list shows the entry and the
// editor's expression is the result; on failure the error was shown and the stretch selected.
bool Save(HWND hDlg) {
  Editor* ed = g_editor;
  std::string text = ItemText(hDlg, idText), name = ItemText(hDlg, idName);
  if (ed->mode == modeSet) {
    size_t at = text.rfind(kSetTail);
    if (at != std::string::npos) {
      text.erase(at, strlen(kSetTail));
      while (!text.empty() && text.back() == ' ') text.pop_back();
    }
  }
  // What the expression was, to put back when the user refuses a result of the other kind.
  HEXP was = ed->hexp;
  std::string oldText = was ? ExprText(ed->hec, was) : "";
  std::string oldName = was ? ExprName(ed->hec, was) : "";
  XELERRORINFO err{0, 0, 0};
  int16_t type = -1;
  HEXP h = XELPARSEFORMULA(ed->hec, was, text.c_str(), name.c_str(), &err, &type);
  if (!h) {
    if (err.code == 0) err.code = 121;
    bool onName = err.code == 107 || err.code == 126;
    if (err.code == 121) {
      ShowError(hDlg, "", err);
      return false;
    }
    if (ed->correcting && ed->later && err.code == 103 && err.start < text.size()) {
      std::string missing = text.substr(err.start, err.length);
      while (!missing.empty() && missing.back() == ' ') missing.pop_back();
      if (ed->later->count(missing) && missing != name) {
        ed->failText = text;
        ed->failName = name;
        ed->deferred = true;
        return true;
      }
    }
    if (onName) {
      err.start = 0;
      err.length = (uint16_t)name.size();
      ShowError(hDlg, name, err);
      SetFocus(GetDlgItem(hDlg, idName));
      SendDlgItemMessage(hDlg, idName, EM_SETSEL, 0, MAKELPARAM(0, (WORD)name.size()));
    } else {
      ShowError(hDlg, text, err);
      HWND edit = GetDlgItem(hDlg, idText);
      SetFocus(edit);
      Select(edit, err.start, err.start + err.length);
    }
    return false;
  }
  int kind = ExprMode(ed->hec, h);
  if (HasListValues(ed) && kind != ed->mode) {
    static const int kWarn[3][3] = {{0, 220, 221}, {222, 0, 223}, {224, 225, 0}};
    std::string caption = Str(kModeStrings[ed->mode][0]) + Str(226);
    if (MessageBox(hDlg, Str(kWarn[ed->mode][kind]).c_str(), caption.c_str(),
                   MB_YESNO | MB_ICONQUESTION) != IDYES) {
      // A new expression goes away; an existing one gets its text and name back, since the
      // parse has already replaced them.
      if (!was) {
        XELDESTROYEXP(ed->hec, h);
      } else {
        XELERRORINFO e2{0, 0, 0};
        int16_t t2 = -1;
        XELPARSEFORMULA(ed->hec, was, oldText.c_str(), oldName.c_str(), &e2, &t2);
      }
      return false;
    }
  }
  HWND list = GetDlgItem(hDlg, idForms);
  LRESULT count = SendMessage(list, LB_GETCOUNT, 0, 0);
  LRESULT at = -1;
  for (LRESULT i = 1; i < count; ++i)
    if ((HEXP)SendMessage(list, LB_GETITEMDATA, (WPARAM)i, 0) == h) at = i;
  std::string newName = ExprName(ed->hec, h);
  if (at >= 0) SendMessage(list, LB_DELETESTRING, (WPARAM)at, 0);
  at = at >= 0 ? SendMessage(list, LB_INSERTSTRING, (WPARAM)at, (LPARAM)newName.c_str())
               : SendMessage(list, LB_ADDSTRING, 0, (LPARAM)newName.c_str());
  if (at >= 0) SendMessage(list, LB_SETITEMDATA, (WPARAM)at, (LPARAM)h);
  ed->hexp = h;
  ed->result = h;
  SendDlgItemMessage(hDlg, idText, EM_SETMODIFY, 0, 0);
  SendDlgItemMessage(hDlg, idName, EM_SETMODIFY, 0, 0);
  return true;
}

void DeleteSelected(HWND hDlg) {
  Editor* ed = g_editor;
  XelContext* c = XelCtx(ed->hec);
  HEXP h = SelectedForm(hDlg);
  if (!c || !c->deletePermission || !h) return;
  int kind = ExprMode(ed->hec, h);
  if (!((DelPermissionProc)c->deletePermission)(ed->hec, h, hDlg)) {
    MessageBox(hDlg, "Delete Permission Denied.", Str(kModeStrings[kind][6]).c_str(),
               MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  std::string q = std::string("Are you sure you want to delete selected ") + kKindWords[kind];
  if (MessageBox(hDlg, q.c_str(), Str(kModeStrings[kind][6]).c_str(),
                 MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
    return;
  if (!XELDESTROYEXP(ed->hec, h)) return;
  LRESULT at = SendDlgItemMessage(hDlg, idForms, LB_GETCURSEL, 0, 0);
  SendDlgItemMessage(hDlg, idForms, LB_DELETESTRING, (WPARAM)at, 0);
  if (ed->hexp == h) ShowExpression(hDlg, 0);
  if (ed->result == h) ed->result = 0;
  UpdateDelete(hDlg);
}

void InsertFromList(HWND hDlg, int id) {
  HWND list = GetDlgItem(hDlg, id);
  LRESULT at = SendMessage(list, LB_GETCURSEL, 0, 0);
  if (at < 0) return;
  Editor* ed = g_editor;
  XelContext* c = XelCtx(ed->hec);
  if (!c) return;
  std::string name = ListText(list, (int)at);
  if (id == idItems) {
    Insert(hDlg, name);
  } else if (id == idFuncs) {
    XelItemRec* f = XelFindItem(c, XEL_KIND_FUNCTION, name.c_str());
    if (!f) return;
    HWND edit = GetDlgItem(hDlg, idText);
    DWORD sel = (DWORD)SendMessage(edit, EM_GETSEL, 0, 0);
    Insert(hDlg, FunctionTemplate(*f), false);
    SelectNextPlaceholder(hDlg, LOWORD(sel));
  } else if (at > 0) {
    HEXP h = (HEXP)SendMessage(list, LB_GETITEMDATA, (WPARAM)at, 0);
    if (h == ed->hexp || ExprMode(ed->hec, h) != modeFormula) return;
    Insert(hDlg, name + "()");
  }
}

void ChangeMode(HWND hDlg, int mode) {
  Editor* ed = g_editor;
  if (mode == ed->mode) return;
  if (!AskSave(hDlg)) {
    CheckRadioButton(hDlg, idModeFormula, idModeSet, idModeFormula + ed->mode);
    return;
  }
  ed->mode = mode;
  ShowMode(hDlg);
  ShowExpression(hDlg, 0);
}

void FillItems(HWND hDlg) {
  XelContext* c = XelCtx(g_editor->hec);
  if (!c) return;
  for (int kind : {XEL_KIND_INPUT, XEL_KIND_VARIABLE, XEL_KIND_FUNCTION}) {
    DWORD* list = XelItemList(c, kind);
    if (!list) continue;
    int id = kind == XEL_KIND_FUNCTION ? idFuncs : idItems;
    for (WORD h : XelListItems(*list)) {
      XelItemRec* it = XelItm(c, h);
      if (!it || (kind != XEL_KIND_FUNCTION && it->type >= 255)) continue;
      SendDlgItemMessage(hDlg, id, LB_ADDSTRING, 0, (LPARAM)it->name.c_str());
    }
  }
}

void InitEditor(HWND hDlg) {
  Editor* ed = g_editor;
  XelContext* c = XelCtx(ed->hec);
  FillItems(hDlg);
  FillForms(hDlg);
  g_editProc = Subclass(GetDlgItem(hDlg, idText), EDITSUBPROC);
  Subclass(GetDlgItem(hDlg, idHelp), STATUSSUBPROC);
  g_listProc = Subclass(GetDlgItem(hDlg, idItems), LBVARSSUBPROC);
  Subclass(GetDlgItem(hDlg, idFuncs), LBFUNCSSUBPROC);
  g_formsProc = Subclass(GetDlgItem(hDlg, idForms), LBFORMSSUBPROC);
  // The help text in "MS Sans Serif" 8 point, light.
  HDC dc = GetDC(hDlg);
  int height = -((8 * GetDeviceCaps(dc, LOGPIXELSY) + 36) / 72);
  ReleaseDC(hDlg, dc);
  ed->helpFont = CreateFont(height, 0, 0, 0, 300, FALSE, FALSE, FALSE, ANSI_CHARSET,
                            OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                            DEFAULT_PITCH | FF_SWISS, "MS Sans Serif");
  if (ed->helpFont) SendDlgItemMessage(hDlg, idHelp, WM_SETFONT, (WPARAM)ed->helpFont, FALSE);
  if (ed->maxLength > 0) SendDlgItemMessage(hDlg, idText, EM_LIMITTEXT, (WPARAM)ed->maxLength, 0);
  SendDlgItemMessage(hDlg, idName, EM_LIMITTEXT, XEL_NAME_MAX, 0);
  ShowWindow(GetDlgItem(hDlg, idApply), SW_HIDE);
  bool modes = HasListValues(ed);
  for (int id : {idModeFormula, idModeRange, idModeSet, idModeLabel})
    ShowWindow(GetDlgItem(hDlg, id), modes ? SW_SHOW : SW_HIDE);
  if (!c || !c->listValues) ShowWindow(GetDlgItem(hDlg, idValues), SW_HIDE);
  if (modes) {
    static const char* const kMarks[3] = {"formulal", "rangel", "setl"};
    for (int k = 0; k < 3; ++k) ed->marks[k] = LoadBitmap(0, kMarks[k]);
  }
  // The '||' button: concatenation, else '%' where the context allows it.
  HWND concat = GetDlgItem(hDlg, idOpConcat);
  if (c && c->concatAvailable) SetWindowText(concat, "||");
  else if (c && (c->flags & XEL_PERCENT)) SetWindowText(concat, "%");
  else ShowWindow(concat, SW_HIDE);
  if (ed->hexp) ed->mode = ExprMode(ed->hec, ed->hexp);
  ShowMode(hDlg);
  ShowExpression(hDlg, ed->hexp);
  if (ed->hexp) {
    LRESULT count = SendDlgItemMessage(hDlg, idForms, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 1; i < count; ++i)
      if ((HEXP)SendDlgItemMessage(hDlg, idForms, LB_GETITEMDATA, (WPARAM)i, 0) == ed->hexp)
        SendDlgItemMessage(hDlg, idForms, LB_SETCURSEL, (WPARAM)i, 0);
  }
  if (ed->correcting) {
    // The failing formula, its error's stretch selected, under the name it must keep.
    HWND edit = GetDlgItem(hDlg, idText);
    SetWindowText(edit, ed->failText.c_str());
    SetDlgItemText(hDlg, idName, ed->failName.c_str());
    SendMessage(edit, EM_SETMODIFY, 0, 0);
    Select(edit, ed->failError.start, ed->failError.start + ed->failError.length);
    SetTimer(hDlg, kCorrectTimer, 1000, nullptr);
  }
  EnableWindow(GetDlgItem(hDlg, idSelect), FALSE);
  UpdateDelete(hDlg);
  UpdateClipboardButtons(hDlg);
  if (!ed->dataItem.empty()) {
    LRESULT at = SendDlgItemMessage(hDlg, idItems, LB_FINDSTRINGEXACT, (WPARAM)-1,
                                    (LPARAM)ed->dataItem.c_str());
    if (at >= 0) {
      SendDlgItemMessage(hDlg, idItems, LB_SETCURSEL, (WPARAM)at, 0);
      if (c && c->listValues) OpenValues(hDlg);
    }
  }
}

// Asks the host for the values of the data item selected in the list.
void FillValues(HWND hDlg, bool first) {
  Editor* ed = g_editor;
  XelContext* c = XelCtx(ed->hec);
  if (!ed->values || !c || !c->listValues) return;
  HWND items = GetDlgItem(hDlg, idItems);
  LRESULT at = SendMessage(items, LB_GETCURSEL, 0, 0);
  HWND list = GetDlgItem(ed->values, 100);
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  if (at < 0) return;
  std::string name = ListText(items, (int)at);
  int keep = 1;
  ((ListValuesProc)c->listValues)(ed->hec, name.c_str(), list, first, &keep);
  if (!keep) EnableWindow(GetDlgItem(hDlg, idValues), FALSE);
}

void OpenValues(HWND hDlg) {
  Editor* ed = g_editor;
  if (ed->values) return;
  ed->values = CreateDialogParam(0, "LISTVALUES", hDlg, XELLISTVALUESDLGPROC, 0);
  if (!ed->values) {
    XELERRORINFO e{131, 0, 0};
    ShowError(hDlg, "", e);
    return;
  }
  // To the right of the functions list, a quarter down, kept on the screen.
  RECT funcs, own;
  GetWindowRect(GetDlgItem(hDlg, idFuncs), &funcs);
  GetWindowRect(ed->values, &own);
  int w = own.right - own.left, h = own.bottom - own.top;
  int x = funcs.right, y = funcs.top + (funcs.bottom - funcs.top) / 4;
  int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  if (x + w > sw) x = sw - w;
  if (y + h > sh) y = sh - h;
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  SetWindowPos(ed->values, 0, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  SetDlgItemText(hDlg, idValues, "List Data Item &Values");
  FillValues(hDlg, true);
}

// The text view follows the formulas list: the selected expression (0 for the new entry).
void UpdateTextView(HWND hDlg) {
  Editor* ed = g_editor;
  if (!ed->textView) return;
  SendMessage(ed->textView, xmShowText, SelectedForm(hDlg), 0);
}

void OpenTextView(HWND hDlg) {
  Editor* ed = g_editor;
  if (!ed->textView) {
    ed->textView = CreateDialogParam(0, "EXPTEXTVIEW", hDlg, XELVIEWTEXTDLGPROC, 0);
    if (!ed->textView) {
      XELERRORINFO e{131, 0, 0};
      ShowError(hDlg, "", e);
      return;
    }
  }
  UpdateTextView(hDlg);
}

void CloseCompanions(HWND hDlg);

void CloseValues(HWND hDlg) {
  Editor* ed = g_editor;
  if (!ed->values) return;
  HWND v = ed->values;
  ed->values = 0;
  DestroyWindow(v);
  SetDlgItemText(hDlg, idValues, "Data Item &Values Dialog...");
}

// A value chosen in the values list goes into the formula: strings quoted, inner quotes doubled.
void InsertValue(HWND hDlg, const std::string& value) {
  Editor* ed = g_editor;
  XelContext* c = XelCtx(ed->hec);
  LRESULT at = SendDlgItemMessage(hDlg, idItems, LB_GETCURSEL, 0, 0);
  if (!c || at < 0) return;
  std::string name = ListText(GetDlgItem(hDlg, idItems), (int)at);
  XelItemRec* it = XelFindItem(c, XEL_KIND_INPUT, name.c_str());
  if (!it) it = XelFindVariable(c, name.c_str());
  std::string put = value;
  if (it && it->type == XEL_DATETIME) {
    put = XelFormatDateValue(c, value.c_str(), ed->mode == modeSet);
  } else if (it && it->type == XEL_STRING) {
    put = "'";
    for (char ch : value) {
      put += ch;
      if (ch == '\'') put += '\'';
    }
    put += "'";
  }
  Insert(hDlg, put);
}

void OnCommand(HWND hDlg, int id, int code) {
  Editor* ed = g_editor;
  HWND edit = GetDlgItem(hDlg, idText);
  if (id >= idOpFirst && id <= idOpConcat && code == BN_CLICKED) {
    static const char* const kOps[] = {" + ", " - ", " * ", " / ", " || "};
    std::string op = kOps[id - idOpFirst];
    if (id == idOpConcat) op = " " + ItemText(hDlg, idOpConcat) + " ";
    Insert(hDlg, op);
    return;
  }
  if (id >= idPadFirst && id <= idPadLast && code == BN_CLICKED) {
    Insert(hDlg, id == idPadLast ? "." : std::string(1, (char)('0' + id - idPadFirst)), false);
    return;
  }
  switch (id) {
    case IDOK:
      if (Save(hDlg)) {
        CloseCompanions(hDlg);
        EndDialog(hDlg, 1);
      }
      return;
    case IDCANCEL:
      CloseCompanions(hDlg);
      EndDialog(hDlg, 0);
      return;
    case idShowText:
      OpenTextView(hDlg);
      return;
    case idCopy: SendMessage(edit, WM_COPY, 0, 0); break;
    case idCut: SendMessage(edit, WM_CUT, 0, 0); break;
    case idPaste: SendMessage(edit, WM_PASTE, 0, 0); break;
    case idClear: SendMessage(edit, WM_CLEAR, 0, 0); break;
    case idParens: {
      DWORD sel = (DWORD)SendMessage(edit, EM_GETSEL, 0, 0);
      std::string all = ItemText(hDlg, idText);
      std::string inner = all.substr(LOWORD(sel), (size_t)(HIWORD(sel) - LOWORD(sel)));
      SendMessage(edit, EM_REPLACESEL, 0, (LPARAM)("(" + inner + ")").c_str());
      break;
    }
    case idDelete: DeleteSelected(hDlg); break;
    case idSelect: {
      HEXP h = SelectedForm(hDlg);
      if (!AskSave(hDlg)) break;
      if (h) ed->mode = ExprMode(ed->hec, h);
      ShowMode(hDlg);
      ShowExpression(hDlg, h);
      break;
    }
    case idModeFormula: case idModeRange: case idModeSet:
      if (code == BN_CLICKED) ChangeMode(hDlg, id - idModeFormula);
      return;
    case idItems: case idFuncs:
      if (code == LBN_DBLCLK) InsertFromList(hDlg, id);
      else if (id == idItems && code == LBN_SELCHANGE) FillValues(hDlg, false);
      return;
    case idValues:
      if (ed->values) CloseValues(hDlg);
      else OpenValues(hDlg);
      return;
    case idForms:
      if (code == LBN_SELCHANGE) {
        EnableWindow(GetDlgItem(hDlg, idSelect), !ed->correcting);
        if (HasListValues(ed)) {
          // The select and text buttons name the kind of the chosen entry.
          HEXP h = SelectedForm(hDlg);
          int kind = h ? ExprMode(ed->hec, h) : ed->mode;
          SetDlgItemText(hDlg, idSelect, Str(kModeStrings[kind][2]).c_str());
          SetDlgItemText(hDlg, idShowText, Str(kModeStrings[kind][3]).c_str());
        }
        UpdateDelete(hDlg);
        UpdateTextView(hDlg);
      } else if (code == LBN_DBLCLK) {
        InsertFromList(hDlg, id);
      }
      return;
    case idName:
      if (code == EN_CHANGE) SetCaption(hDlg);
      return;
    default:
      return;
  }
  UpdateClipboardButtons(hDlg);
}

void CloseCompanions(HWND hDlg) {
  Editor* ed = g_editor;
  if (ed->correcting) KillTimer(hDlg, kCorrectTimer);
  CloseValues(hDlg);
  if (ed->textView) {
    HWND v = ed->textView;
    ed->textView = 0;
    DestroyWindow(v);
  }
}

}  // namespace

// ---- The controls' procedures

// The formula field: after each key and mouse release the clipboard buttons follow the selection.
extern "C" LRESULT EDITSUBPROC(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT r = CallWindowProc(g_editProc, h, msg, wParam, lParam);
  if ((msg == WM_KEYUP || msg == WM_LBUTTONUP) && g_editor && g_editor->editor)
    UpdateClipboardButtons(g_editor->editor);
  return r;
}

namespace {
bool IsKeyOrMouse(UINT msg) {
  switch (msg) {
    case WM_KEYDOWN: case WM_KEYUP: case WM_CHAR: case WM_LBUTTONDOWN: case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK: case WM_RBUTTONDOWN: case WM_RBUTTONUP: case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN: case WM_MBUTTONUP: case WM_MBUTTONDBLCLK: case WM_MOUSEMOVE:
      return true;
    default:
      return false;
  }
}

// The read-only fields of the text view and the error dialogs take no key or mouse input; they
// leave Enter (and Tab and Esc) to the dialog, so Enter presses its default button.
LRESULT ReadOnlyField(WNDPROC base, HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (IsKeyOrMouse(msg)) return 0;
  LRESULT r = CallWindowProc(base, h, msg, wParam, lParam);
  if (msg == WM_GETDLGCODE) r &= ~(LRESULT)DLGC_WANTALLKEYS;
  return r;
}

// The data items and functions lists: the space bar inserts the selected entry.
LRESULT InsertList(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_CHAR && wParam == ' ' && g_editor && g_editor->editor) {
    InsertFromList(g_editor->editor, GetDlgCtrlID(h));
    return 0;
  }
  return CallWindowProc(g_listProc, h, msg, wParam, lParam);
}
}  // namespace

// The help text: never keeps the focus and takes no input.
extern "C" LRESULT STATUSSUBPROC(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_SETFOCUS) {
    if (g_editor && g_editor->editor) SetFocus(GetDlgItem(g_editor->editor, idText));
    return 0;
  }
  if (IsKeyOrMouse(msg)) return 0;
  return CallWindowProc(g_editProc, h, msg, wParam, lParam);
}

extern "C" LRESULT LBVARSSUBPROC(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  return InsertList(h, msg, wParam, lParam);
}

extern "C" LRESULT LBFUNCSSUBPROC(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  return InsertList(h, msg, wParam, lParam);
}

// The formulas list: a right double-click chooses the entry under the mouse and opens the text
// view on it.
extern "C" LRESULT LBFORMSSUBPROC(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_RBUTTONDBLCLK && g_editor && g_editor->editor) {
    LRESULT height = SendMessage(h, LB_GETITEMHEIGHT, 0, 0);
    LRESULT top = SendMessage(h, LB_GETTOPINDEX, 0, 0);
    LRESULT count = SendMessage(h, LB_GETCOUNT, 0, 0);
    int y = (short)HIWORD(lParam);
    if (height > 0 && top >= 0 && y >= 0) {
      LRESULT at = top + y / height;
      if (at < count) {
        HWND hDlg = g_editor->editor;
        SendMessage(h, LB_SETCURSEL, (WPARAM)at, 0);
        SendMessage(hDlg, WM_COMMAND, (WPARAM)idForms, MAKELPARAM(h, LBN_SELCHANGE));
        OpenTextView(hDlg);
      }
    }
    return 0;
  }
  return CallWindowProc(g_formsProc, h, msg, wParam, lParam);
}

extern "C" LRESULT VIEWEDITSUBPROC(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  return ReadOnlyField(g_viewEditProc, h, msg, wParam, lParam);
}

extern "C" LRESULT XELERROREDITPROC(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  return ReadOnlyField(g_errorEditProc, h, msg, wParam, lParam);
}

// ---- The dialogs' procedures

extern "C" BOOL XELVIEWTEXTDLGPROC(HWND hDlg, UINT msg, WPARAM wParam, LPARAM) {
  static const char* const kTitles[3] = {"Formula Text", "Range Text", "Set Text"};
  switch (msg) {
    case WM_INITDIALOG:
      g_viewEditProc = Subclass(GetDlgItem(hDlg, 100), VIEWEDITSUBPROC);
      return TRUE;
    case xmShowText: {
      if (!g_editor) return TRUE;
      HEXP h = (HEXP)wParam;
      HEC hec = g_editor->hec;
      int kind = h ? ExprMode(hec, h) : g_editor->mode;
      std::string name = h ? ExprName(hec, h) : Str(kModeStrings[g_editor->mode][1]);
      SetWindowText(hDlg, (std::string(kTitles[kind]) + " - " + name).c_str());
      SetDlgItemText(hDlg, 100, h ? ExprText(hec, h).c_str() : "");
      return TRUE;
    }
    case WM_COMMAND:
      if (wParam == IDCANCEL && g_editor && g_editor->textView == hDlg) {
        g_editor->textView = 0;
        DestroyWindow(hDlg);
      }
      return TRUE;
    default:
      return FALSE;
  }
}

extern "C" BOOL XELLISTVALUESDLGPROC(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      return TRUE;
    case WM_COMMAND:
      if (wParam == 100 && HIWORD(lParam) == LBN_DBLCLK && g_editor && g_editor->editor) {
        HWND list = GetDlgItem(hDlg, 100);
        LRESULT at = SendMessage(list, LB_GETCURSEL, 0, 0);
        if (at >= 0) InsertValue(g_editor->editor, ListText(list, (int)at));
      } else if (wParam == IDCANCEL && g_editor && g_editor->editor) {
        CloseValues(g_editor->editor);
      }
      return TRUE;
    default:
      return FALSE;
  }
}

extern "C" BOOL XELDLGPROC(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!g_editor) return FALSE;
  switch (msg) {
    case WM_INITDIALOG:
      g_editor->editor = hDlg;
      InitEditor(hDlg);
      SetFocus(GetDlgItem(hDlg, 100));
      return FALSE;
    case WM_COMMAND:
      OnCommand(hDlg, (int)wParam, (int)HIWORD(lParam));
      return TRUE;
    case WM_MEASUREITEM: {
      MEASUREITEMSTRUCT* mis = (MEASUREITEMSTRUCT*)lParam;
      if (mis && mis->CtlID == idForms) MeasureForm(hDlg, mis);
      return TRUE;
    }
    case WM_DRAWITEM: {
      const DRAWITEMSTRUCT* dis = (const DRAWITEMSTRUCT*)lParam;
      if (dis && dis->CtlID == idForms) DrawForm(dis);
      return TRUE;
    }
    case XEL_HELP_MESSAGE:
      EditorHelp(hDlg, (HWND)wParam, (XELHELPPROC)lParam);
      return TRUE;
    case WM_TIMER:
      if (wParam == kCorrectTimer) {
        KillTimer(hDlg, kCorrectTimer);
        ErrorArgs a{g_editor->failText.c_str(), g_editor->failError};
        MessageBeep(0);
        DialogBoxParam(0, "DLGFERROR", hDlg, XELERRORDLGPROC, (LPARAM)&a);
        HWND edit = GetDlgItem(hDlg, idText);
        SetFocus(edit);
        Select(edit, a.error.start, a.error.start + a.error.length);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

extern "C" BOOL XELERRORDLGPROC(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: {
      const ErrorArgs* a = (const ErrorArgs*)lParam;
      std::string message = XelString(a->error.code);
      if (message.size() > 200) message.resize(200);
      SetDlgItemText(hDlg, idErrText, a->text ? a->text : "");
      SetDlgItemText(hDlg, idErrMessage, message.c_str());
      HWND edit = GetDlgItem(hDlg, idErrText);
      g_errorEditProc = Subclass(edit, XELERROREDITPROC);
      int start = a->error.start, end = a->error.start + a->error.length;
      SendMessage(edit, EM_SETSEL, 0, MAKELPARAM((WORD)start, (WORD)end));
      SetFocus(edit);
      return FALSE;
    }
    case WM_COMMAND:
      if (wParam == idErrOk || wParam == IDOK || wParam == IDCANCEL) EndDialog(hDlg, IDOK);
      return TRUE;
    case XEL_HELP_MESSAGE:
      if (lParam) CallHelp(hDlg, "", (XELHELPPROC)lParam, HELP_KEY, "Error messages", 0);
      return TRUE;
    default:
      return FALSE;
  }
}

extern "C" int XELERRORDISPLAY(uint16_t owner, const char* text, const XELERRORINFO* error) {
  ErrorArgs a{text, {0, 0, 0}};
  if (error) a.error = *error;
  return DialogBoxParam(0, "DLGERROR", (HWND)owner, XELERRORDLGPROC, (LPARAM)&a);
}

extern "C" HEXP XELBUILDEXPRESSIONOFTYPE(uint16_t owner, HEC hec, HEXP hexp, int maxLength,
                                         int kind, const char* dataItem) {
  if (g_editor || !XelCtx(hec)) return 0;
  if (hexp && XELGETEXPRESSIONORDINAL(hec, hexp) < 0) return 0;
  Editor ed;
  ed.hec = hec;
  ed.hexp = hexp;
  ed.maxLength = maxLength;
  ed.mode = kind == 1 ? modeSet : kind == 2 ? modeRange : modeFormula;
  if (dataItem) ed.dataItem = dataItem;
  g_editor = &ed;
  int r = DialogBoxParam(0, "EXPBILD", (HWND)owner, XELDLGPROC, 0);
  g_editor = nullptr;
  EditorClosed(ed, (HWND)owner);
  if (r == -1) {
    XELERRORINFO e{131, 0, 0};
    XELERRORDISPLAY(owner, "", &e);
    return 0;
  }
  return r == 1 ? ed.result : 0;
}

int XelCorrectFormula(HEC hec, std::string* text, std::string* name, const XELERRORINFO& err,
                      const std::set<std::string>& later, HEXP* out) {
  *out = 0;
  XelContext* c = XelCtx(hec);
  if (g_editor || !c) return 0;
  Editor ed;
  ed.hec = hec;
  ed.correcting = true;
  ed.failText = *text;
  ed.failName = *name;
  ed.failError = err;
  ed.later = &later;
  g_editor = &ed;
  int r = DialogBoxParam(0, "EXPBILD", (HWND)c->owner, XELDLGPROC, 0);
  g_editor = nullptr;
  EditorClosed(ed, (HWND)c->owner);
  if (r == -1) {
    XELERRORINFO e{131, 0, 0};
    XELERRORDISPLAY(c->owner, "", &e);
    return 0;
  }
  if (r != 1) return 0;
  if (ed.deferred) {
    *text = ed.failText;
    *name = ed.failName;
    return 2;
  }
  *out = ed.result;
  return ed.result ? 1 : 0;
}

extern "C" HEXP XELBUILDEXPRESSION(uint16_t owner, HEC hec, HEXP hexp, int maxLength) {
  return XELBUILDEXPRESSIONOFTYPE(owner, hec, hexp, maxLength, 0, nullptr);
}

extern "C" int XELLOADCOMBOBOX(HEC hec, int kind, uint16_t combo) {
  XelContext* c = XelCtx(hec);
  if (!c || (kind != XEL_KIND_FUNCTION && kind != XEL_KIND_INPUT && kind != XEL_KIND_VARIABLE))
    return 0;
  DWORD* list = XelItemList(c, kind);
  if (!list) return 0;
  int count = 0;
  for (WORD h : XelListItems(*list)) {
    XelItemRec* it = XelItm(c, h);
    if (!it) continue;
    if (SendMessage((HWND)combo, CB_ADDSTRING, 0, (LPARAM)it->name.c_str()) >= 0) ++count;
  }
  return count;
}
