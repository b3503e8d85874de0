// The debugger (see debug.h): the Break commands over the outline's statements, the animation
// modes, the break with its nested loop, the Debug dialog and Eval.
//
// The break runs inside the statement executor, before the statement it stops at: it shows the
// statement, saves the interpreter's registers (Eval and the watches evaluate in them), hands the
// program over to the debugger window and runs a message loop that lets only the debugger's and
// the frame's windows work until a button ends it. While that loop dispatches queued messages of
// other windows the in-break-loop flag keeps the executor from running any statement.
#include "editor/debug.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "builtins/strings.h"
#include "builtins/window.h"
#include "compiler/scope.h"
#include "compiler/symtab.h"
#include "editor/oed.h"
#include "editor/itemlist.h"
#include "editor/options.h"
#include "editor/view.h"
#include "fed/wob.h"
#include "outline/attr.h"
#include "outline/itype.h"
#include "outline/select.h"
#include "outline/tree.h"
#include "platform/vantor/number.h"
#include "platform/win/controls/controls.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/kernel/resource.h"
#include "platform/win/menu/menu.h"
#include "platform/win/user/user.h"
#include "resources/fdxids.h"
#include "runtime/exec.h"
#include "runtime/format.h"
#include "runtime/statement.h"
#include "runtime/strheap.h"
#include "runtime/usermode.h"
#include "shell/msgbox.h"
#include "shell/prefs.h"
#include "table/table.h"

namespace {

constexpr int kDebugDialog = 11, kWatchMsgsDialog = 35, kStackDialog = 49;
constexpr int kWatchDialog = 36;
constexpr UINT kStackRefill = 1025, kWatchRefresh = 1026, kMsgsStartTrace = 99;
constexpr int kWatchValueBytes = 40;
const char* const kDefaultWatches[] = {"hWndMDI", "hWndForm", "hWndItem", "wParam", "lParam"};

// A watch variable: its expression (kept whole), its value as text or as a String's handle, and
// the registers it is evaluated in.
enum : BYTE { WATCH_StringValue = 0x04 };
struct DbgWatch {
  explicit DbgWatch(std::string t) : text(std::move(t)) {}
  std::string text;
  HSTRING value = 0;
  std::string valueText;
  BYTE flags = 0;
  RunContextFrame context{};
};
std::vector<DbgWatch> g_watches;
constexpr int kTraceTabs[] = {88, 108, 142};
constexpr int kEvalChars = 299;
constexpr short kUnknownPosition = (short)0x8000;
constexpr UINT kLastQueuedMessage = 0x209;

// The debugger state besides the executor's flags.
struct DbgState {
  BOOL breakActive = FALSE;
  BOOL breakEnd = FALSE;
  BOOL haltPending = FALSE;
  BOOL stopped = FALSE;
  HWND appWindow = 0;        // the application's "DebugDialog"
  HWND dialog = 0;           // dialog 11
  HWND sysModal = 0;         // the system-modal window the Debug dialog took over
  short x = kUnknownPosition, y = kUnknownPosition;
  std::string evalText;
  RunContextFrame context{};
  BOOL haveContext = FALSE;
  BOOL sql = FALSE, reports = FALSE;
  HWND msgs = 0, stack = 0;  // Watch Msgs (35) and Stack Trace (49)
  HWND watch = 0, grid = 0;  // Watch Variables (36) and its table
  BOOL appMessagesOnly = FALSE;
  HWND lastWindow = 0;
  UINT lastMessage = 0;
};
DbgState g;
const DbgProgramHooks* g_program = nullptr;

void Flag(WORD flag, BOOL on) { RunSetDebugFlags(flag, on); }

std::string LoadText(UINT id) {
  char s[256];
  return LoadString(KrnProgramInstance(), id, s, sizeof s) > 0 ? std::string(s) : std::string();
}

void Process(MSG* msg) {
  if (g_program && g_program->processMessage) g_program->processMessage(msg);
  else {
    TranslateMessage(msg);
    DispatchMessage(msg);
  }
}

// The first selected item of the outline.
HITEM FirstSelected() { return OutlNextSelected(OutlDocRoot()); }

void InvalidateFrom(HITEM item) {
  int row = OutlGetVisibleRow(item);
  if (row != 0x7FFF) OedInvalidateViewsFromRow(row);
}

HWND ParentOrOwner(HWND h) {
  if (!h || !IsWindow(h)) return 0;
  HWND p = GetParent(h);
  return p ? p : GetWindow(h, GW_OWNER);
}

BOOL IsDebuggerOwn(HWND h) { return h && (h == g.dialog || h == g.appWindow); }

HFONT AnsiVarFont() { return (HFONT)GetStockObject(ANSI_VAR_FONT); }

// The help messages: 0x201C posted by the program's F1 filter at run time, 0x83FF at design time.
constexpr UINT kKomHelpMessage = 0x201C, kHelpMessage = 0x83FF;
void Help(HWND dlg, DWORD context) {
  char file[32];
  if (!LoadString(KrnProgramInstance(), IDS_HELPFILE, file, sizeof file)) lstrcpyn(file, "fdxide.hlp", sizeof file);
  WinHelp(dlg, file, HELP_CONTEXT, context);
}

// A trace line at the end of the Watch Msgs list, which is emptied first when it is full; the
// new line is selected.
void AddTraceLine(const char* line) {
  HWND list = g.msgs ? GetDlgItem(g.msgs, IDC_DBG_TRACELIST) : 0;
  if (!list) return;
  LRESULT at = SendMessage(list, LB_ADDSTRING, 0, (LPARAM)line);
  if (at == LB_ERRSPACE || at == LB_ERR) {
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    at = SendMessage(list, LB_ADDSTRING, 0, (LPARAM)line);
  }
  if (at >= 0) SendMessage(list, LB_SETCURSEL, (WPARAM)at, 0);
}



// A top-level window the nested loop lets work.
BOOL LoopWindow(HWND h, HWND debugWindow) {
  if (h == debugWindow || h == OedFrameWindow() || h == GetDesktopWindow()) return TRUE;
  if (GetWindow(h, GW_OWNER) == debugWindow) return TRUE;
  HWND p = h;
  for (int i = 0; i < 3; i++) {
    p = GetParent(p);
    if (!p) break;
    if (p == debugWindow) return TRUE;
  }
  return FALSE;
}

BOOL IsTableWindow(HWND h) {
  char cls[32] = "";
  GetClassName(h, cls, sizeof cls);
  return !lstrcmpi(cls, "Fdx:Table") || !lstrcmpi(cls, "Fdx:ChildTable");
}

// Takes the queued messages 0 to 0x209 of all windows through the program's routine with the
// in-break-loop flag set, until none is left or a paint of a window that stop() accepts was
// processed; TRUE when one was taken.
template <typename Stop>
BOOL DrainQueued(Stop stop) {
  BOOL any = FALSE;
  Flag(RUNDBG_InBreakLoop, TRUE);
  MSG msg;
  while (PeekMessage(&msg, 0, 0, kLastQueuedMessage, PM_REMOVE)) {
    any = TRUE;
    HWND target = msg.hwnd;
    BOOL paint = msg.message == WM_PAINT;
    Process(&msg);
    if (paint && target && stop(target)) break;
  }
  Flag(RUNDBG_InBreakLoop, FALSE);
  return any;
}

// The nested loop of the break: only the debugger window, the frame and the windows that belong
// to the debugger window work, until break end. It waits on the queue when nothing is ready.
void BreakLoop(HWND debugWindow) {
  g.breakEnd = FALSE;
  DrainQueued(IsTableWindow);
  while (!g.breakEnd) {
    // The application's own debugger window has no buttons of ours: its end ends the break.
    if (!IsWindow(debugWindow)) break;
    BOOL any = DrainQueued(WobIsEngineWindow);
    std::vector<HWND> tops;
    for (HWND h = GetTopWindow(0); h; h = GetWindow(h, GW_HWNDNEXT)) tops.push_back(h);
    for (HWND h : tops) {
      if (g.breakEnd) break;
      if (!IsWindow(h) || !LoopWindow(h, debugWindow)) continue;
      MSG msg;
      if (PeekMessage(&msg, h, 0, 0, PM_REMOVE)) {
        any = TRUE;
        if (msg.message == WM_QUIT) {
          PostQuitMessage((int)msg.wParam);
          RunRequestQuit();
          g.breakEnd = TRUE;
          break;
        }
        Process(&msg);
      }
    }
    if (g.breakEnd || any) continue;
    if (RunQuitRequested()) break;
    WaitMessage();
    // On the virtual clock with no timer and no input to come nothing can end the wait: the
    // break ends as Continue would.
    if (!UserQueueHasWork() && KrnIsVirtualClock() && UserNextTimerDue() == 0xFFFFFFFF) break;
  }
}

void EnableControls(HWND dlg, BOOL on) {
  static const int kIds[] = {IDC_DBG_CONTINUE, IDC_DBG_HALT, IDC_DBG_STEP, IDC_DBG_STEPOVER,
                             IDC_DBG_MESSAGES, IDC_DBG_VARIABLES, IDC_DBG_STACK, IDC_DBG_SQL, IDC_DBG_REPORTS,
                             IDC_DBG_WATCHGROUP, IDC_DBG_RESULTLABEL, IDC_DBG_TEXT,
                             IDC_DBG_RESULT};
  for (int id : kIds)
    if (HWND c = GetDlgItem(dlg, id)) EnableWindow(c, on);
}

void EnableEval(HWND dlg) {
  EnableWindow(GetDlgItem(dlg, IDC_DBG_EVAL), GetWindowTextLength(GetDlgItem(dlg, IDC_DBG_TEXT)) > 0);
}

HWND CreateDebugDialog() {
  HWND dlg = CreateDialog(KrnProgramInstance(), MAKEINTRESOURCE(kDebugDialog), OedFrameWindow(),
                          (DLGPROC)DLGFNUSERDEBUG);
  if (dlg && g.x != kUnknownPosition && g.y != kUnknownPosition)
    SetWindowPos(dlg, 0, g.x, g.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return dlg;
}

// The application's own debugger window: its dialog box named "DebugDialog", made by the run
// time's window creation.
HWND CreateAppDebugDialog(HWND parent) {
  BYTE entry[SYM_ENTRY_COPY] = {};
  if (!SymLookupName("DebugDialog", entry)) return 0;
  HITEM item = GetDword(entry, entItem);
  if (!item || OutlItemType(item) != ITYP_DialogBox) return 0;
  Flag(RUNDBG_OwnDialog, TRUE);
  HWND w = KorCreateWindowOfItem(item, parent);
  Flag(RUNDBG_OwnDialog, FALSE);
  return w && IsWindow(w) ? w : 0;
}

void SetFrameClose(BOOL enabled) {
  if (HWND frame = OedFrameWindow())
    if (HMENU sys = GetSystemMenu(frame, FALSE))
      EnableMenuItem(sys, SC_CLOSE, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

std::string Format(UINT id, const char* fallback, const char* arg) {
  std::string pattern = LoadText(id);
  if (pattern.empty()) pattern = fallback;
  char out[128];
  snprintf(out, sizeof out, pattern.c_str(), arg);
  return out;
}

}  // namespace

void DbgSetProgramHooks(const DbgProgramHooks* hooks) { g_program = hooks; }

// ---- the message trace ------------------------------------------------------------------------------

BOOL DbgMessageName(UINT message, char* buffer, int size) {
  UINT id = 0;
  BOOL app = TRUE;
  if (message == KOM_Close || message == KOM_Timer || message == KOM_DropFiles) id = 25501 + message;
  else if (message >= 0x1001 && message <= 0x1008) id = 25600 + message;
  else if (message >= 0x2001 && message <= 0x2035) id = 25700 + message;
  else {
    app = FALSE;
    // Only the window messages have names: 24000 + a message from WM_USER on would meet the
    // application messages' names, and pass 65535 for the registered ones.
    if (message < WM_USER) id = 24000 + message;
  }
  buffer[0] = 0;
  if (id && LoadString(KrnProgramInstance(), id, buffer, size) <= 0) buffer[0] = 0;
  return app;
}

BOOL DbgFormatTraceLine(char* line, int size, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  char name[40] = "";
  BOOL app = DbgMessageName(message, name, sizeof name);
  if (g.appMessagesOnly && !app) return FALSE;
  if (!name[0]) snprintf(name, sizeof name, "%x", message);
  snprintf(line, (size_t)size, "%.20s\t%.4x\t%.4x\t%.8lx", name, (unsigned)window, (unsigned)wParam,
           (unsigned long)(DWORD)lParam);
  return TRUE;
}

void DbgTraceMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (DbgIsStopped() || message == WM_PAINT || message == WM_CANCELMODE || message == WM_WINDOWPOSCHANGING)
    return;
  if (DbgIsDebuggerWindow(window)) return;
  g.lastWindow = window;
  g.lastMessage = message;
  if (g.dialog) {
    SendMessage(g.dialog, KOM_DebugWatchMsgs, wParam, lParam);
  } else if (g.appWindow && IsWindow(g.appWindow)) {
    LONG result = 0;
    RunDispatchAppMessage(&result, g.appWindow, KOM_DebugWatchMsgs, wParam, lParam);
  }
}

HWND DbgLastTracedWindow() { return g.lastWindow; }
UINT DbgLastTracedMessage() { return g.lastMessage; }
void DbgSetTraceOn(BOOL on) { Flag(RUNDBG_TraceOn, on); }
void DbgSetAppMessagesOnly(BOOL on) { g.appMessagesOnly = on; }
HWND DbgWatchMsgsWindow() { return g.msgs; }

BOOL DLGFNUSERDEBUGMSGS(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG: {
      OedAddModeless(dlg);
      g.msgs = dlg;
      HWND list = GetDlgItem(dlg, IDC_DBG_TRACELIST);
      SendMessage(list, LB_RESETCONTENT, 0, 0);
      CheckDlgButton(dlg, IDC_DBG_APPONLY, g.appMessagesOnly);
      SendMessage(list, WM_SETFONT, (WPARAM)AnsiVarFont(), FALSE);
      int tabs[3] = {kTraceTabs[0], kTraceTabs[1], kTraceTabs[2]};
      SendMessage(list, LB_SETTABSTOPS, 3, (LPARAM)tabs);
      PostMessage(dlg, WM_COMMAND, kMsgsStartTrace, 0);
      return TRUE;
    }
    case WM_COMMAND:
      switch (wParam) {
        case kMsgsStartTrace: DbgSetTraceOn(TRUE); return TRUE;
        case IDC_DBG_APPONLY: g.appMessagesOnly = IsDlgButtonChecked(dlg, IDC_DBG_APPONLY) != 0; return TRUE;
        case IDOK: case IDCANCEL: DestroyWindow(dlg); return TRUE;
      }
      return FALSE;
    case WM_CLOSE: DestroyWindow(dlg); return TRUE;
    case WM_DESTROY:
      DbgSetTraceOn(FALSE);
      g.appMessagesOnly = IsDlgButtonChecked(dlg, IDC_DBG_APPONLY) != 0;
      g.msgs = 0;
      OedRemoveModeless(dlg);
      return FALSE;
    case kKomHelpMessage:
    case kHelpMessage: Help(dlg, 11); return TRUE;
  }
  return FALSE;
}

// ---- watch variables -------------------------------------------------------------------------------------

BOOL DbgEvaluateWatch(DbgWatch* w) {
  if (w->value) HSRelease(w->value);
  w->value = 0;
  w->flags &= (BYTE)~WATCH_StringValue;
  KorEvalOutcome r{};
  LONG kind = g.haveContext ? KorEvaluateInFrame(w->text.c_str(), &w->context, TRUE, &r) : 0;
  char text[64] = "";
  switch (kind) {
    case 1: FmtNumberToText(r.number, text, sizeof text); break;
    case 2:
      w->value = r.string;
      w->flags |= WATCH_StringValue;
      return TRUE;
    case 3: FmtDateTimeToText(text, sizeof text, r.date); break;
    case 4: snprintf(text, sizeof text, "%xh", (unsigned)r.handle); break;
    default:
      if (r.string) HSRelease(r.string);
      w->valueText = LoadText(IDS_DBG_CANNOTEVAL).substr(0, kWatchValueBytes - 1);
      return FALSE;
  }
  w->valueText = std::string(text).substr(0, kWatchValueBytes - 1);
  return TRUE;
}

void DbgResetWatchGrid() {
  if (!g.grid) return;
  SendMessage(g.grid, TBL_Reset, 0, 0);
  if (!g_watches.empty()) SendMessage(g.grid, TBL_SetRowRange, 0, MAKELONG(0, (WORD)(g_watches.size() - 1)));
  InvalidateRect(g.grid, nullptr, TRUE);
}

void DbgRefreshWatches(BOOL repaint) {
  for (DbgWatch& w : g_watches) {
    w.context = g.context;
    DbgEvaluateWatch(&w);
  }
  if (repaint) DbgResetWatchGrid();
}

int DbgWatchCount() { return (int)g_watches.size(); }
std::string DbgWatchText(int i) { return i >= 0 && i < DbgWatchCount() ? g_watches[(size_t)i].text : ""; }
std::string DbgWatchValue(int i) {
  if (i < 0 || i >= DbgWatchCount()) return "";
  const DbgWatch& w = g_watches[(size_t)i];
  if (!(w.flags & WATCH_StringValue)) return w.valueText;
  LONG size = 0;
  std::string v;
  if (const char* p = HSLock(w.value, &size)) {
    v.assign(p, strnlen(p, (size_t)size));
    HSUnlock(w.value);
  }
  return v;
}

void DbgSetWatches(const std::vector<std::string>& texts) {
  DbgFreeWatchList();
  for (const std::string& t : texts) g_watches.emplace_back(t);
  DbgRefreshWatches(TRUE);
}

void DbgFreeWatchList() {
  for (DbgWatch& w : g_watches)
    if (w.value) HSRelease(w.value);
  g_watches.clear();
}

HWND DbgWatchWindow() { return g.watch; }

// ---- Select Watch Variables --------------------------------------------------------------------------

namespace {

constexpr int kSelectDialog = 37;
constexpr int kCandidateChars = 49;
constexpr WORD kCandidateTypes[] = {4, 5, 7, 8, 10, 11, 13, 15, 37, 58, 103, 154, 172, 191, 192, 193,
                                    194, 195, 196, 197, 198, 204, 206, 234};
constexpr WORD kNotVisited[] = {ITYP_FormWindow, ITYP_TableWindow, ITYP_IntFunName, ITYP_IntReturns,
                                ITYP_ClsObjFunction, ITYP_LumoraTableWindow};
const char* const kSystemVariables[] = {"hWndMDI", "hWndForm", "hWndItem", "wParam", "lParam",
                                        "SqlDatabase", "SqlUser", "SqlPassword"};
BOOL g_selectTyping = FALSE;   // the scope changes because of typing in the name edit

std::string ValueText(HITEM item) {
  char v[256] = "";
  AttrCopyValueText(item, ITYP_OWN_VALUE, v, sizeof v);
  return v;
}

std::string ListText(HWND list, int i) {
  LRESULT n = SendMessage(list, LB_GETTEXTLEN, (WPARAM)i, 0);
  if (n < 0) return "";
  std::string s((size_t)n + 1, '\0');
  SendMessage(list, LB_GETTEXT, (WPARAM)i, (LPARAM)s.data());
  s.resize(strlen(s.c_str()));
  return s;
}

int FindExact(HWND list, const std::string& text) {
  int n = (int)SendMessage(list, LB_GETCOUNT, 0, 0);
  for (int i = 0; i < n; i++)
    if (ListText(list, i) == text) return i;
  return -1;
}

// A text added to the watch list unless it is there already; the entry becomes the selection.
void AddWatchEntry(HWND list, const std::string& text) {
  int at = FindExact(list, text);
  if (at < 0) at = (int)SendMessage(list, LB_ADDSTRING, 0, (LPARAM)text.c_str());
  if (at >= 0) SendMessage(list, LB_SETCURSEL, (WPARAM)at, 0);
}

std::string Trimmed(const std::string& s) {
  size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

void UpdateSelectButtons(HWND dlg) {
  HWND cand = GetDlgItem(dlg, IDC_SEL_CANDIDATES), watches = GetDlgItem(dlg, IDC_SEL_WATCHES);
  LRESULT c = SendMessage(cand, LB_GETCURSEL, 0, 0);
  EnableWindow(GetDlgItem(dlg, IDC_SEL_ADD), c >= 0 && FindExact(watches, ListText(cand, (int)c)) < 0);
  EnableWindow(GetDlgItem(dlg, IDC_SEL_CLEAR), SendMessage(watches, LB_GETCURSEL, 0, 0) >= 0);
  BOOL modified = SendDlgItemMessage(dlg, IDC_SEL_EDIT, EM_GETMODIFY, 0, 0) != 0 &&
                  GetWindowTextLength(GetDlgItem(dlg, IDC_SEL_EDIT)) > 0;
  EnableWindow(GetDlgItem(dlg, IDC_SEL_EDITADD), modified);
  EnableWindow(GetDlgItem(dlg, IDC_SEL_CHANGE), modified && SendMessage(watches, LB_GETCURSEL, 0, 0) >= 0);
}

HITEM ScopeOf(HWND dlg, int i) {
  return (HITEM)SendDlgItemMessage(dlg, IDC_SEL_SCOPES, LB_GETITEMDATA, (WPARAM)i, 0);
}

}  // namespace

void DbgAddCandidate(HWND list, HITEM item, const std::string& prefix) {
  std::string name = ValueText(item).substr(0, kCandidateChars);
  BYTE bounds[8];
  if (AttrGet(item, ATAG_ARRAYBOUNDS, bounds, sizeof bounds)) {
    name = name.substr(0, name.find('['));
    name += "[" + std::to_string((short)GetWord(bounds, 0)) + "]";
  }
  std::string text = prefix.empty() ? name : prefix + "." + name;
  SendMessage(list, LB_ADDSTRING, 0, (LPARAM)text.c_str());
}

void DbgCollectVariables(HWND list, HITEM item, const std::string& prefix) {
  for (HITEM c = OutlGetFirstChild(item); c; c = OutlGetNextSibling(c)) {
    WORD t = OutlItemType(c);
    if (std::find(std::begin(kCandidateTypes), std::end(kCandidateTypes), t) != std::end(kCandidateTypes))
      DbgAddCandidate(list, c, prefix);
    if (std::find(std::begin(kNotVisited), std::end(kNotVisited), t) != std::end(kNotVisited)) continue;
    if (OutlIsWindowObjectItem(c)) {
      std::string name = ValueText(c);
      if (!name.empty() && t != ITYP_FormToolBar) DbgCollectVariables(list, c, prefix + "." + name);
      continue;
    }
    DbgCollectVariables(list, c, prefix);
  }
  HITEM parent = OutlGetParent(item);
  if (OutlItemType(item) == ITYP_Variables && parent && OutlItemType(parent) == ITYP_Globals)
    for (const char* v : kSystemVariables) SendMessage(list, LB_ADDSTRING, 0, (LPARAM)v);
}

void DbgListScopeVariables(HWND list, HITEM scope) {
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  if (!scope) return;
  std::string prefix;
  if (OutlIsWindowObjectItem(scope) || OutlIsClassDefItem(scope)) {
    prefix = ValueText(scope);
    WORD t = OutlItemType(scope);
    HITEM mdi = OutlFindMdiAncestor(scope);
    if (mdi && mdi != scope && (t == ITYP_FormWindow || t == ITYP_TableWindow || t == ITYP_LumoraTableWindow))
      prefix = ValueText(mdi) + "." + prefix;
  }
  DbgCollectVariables(list, scope, prefix);
}

BOOL DLGFNUSERDEBUGSELECT(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND scopes = GetDlgItem(dlg, IDC_SEL_SCOPES), cand = GetDlgItem(dlg, IDC_SEL_CANDIDATES),
       watches = GetDlgItem(dlg, IDC_SEL_WATCHES);
  switch (msg) {
    case WM_INITDIALOG: {
      TEXTMETRIC tm{};
      if (HDC dc = GetDC(dlg)) {
        GetTextMetrics(dc, &tm);
        ReleaseDC(dlg, dc);
      }
      for (HWND l : {cand, watches}) SendMessage(l, LB_SETHORIZONTALEXTENT, (WPARAM)(100 * tm.tmAveCharWidth), 0);
      OedFillRootList(scopes, TRUE);
      int at = 0, n = (int)SendMessage(scopes, LB_GETCOUNT, 0, 0);
      // The scope that holds the statement where the break stopped.
      if (g.haveContext && g.context.statement) {
        for (int i = 0; i < n; i++)
          if (OutlIsSelfOrAncestor(ScopeOf(dlg, i), g.context.statement)) at = i;
      }
      SendMessage(scopes, LB_SETCURSEL, (WPARAM)at, 0);
      DbgListScopeVariables(cand, ScopeOf(dlg, at));
      for (const DbgWatch& w : g_watches) SendMessage(watches, LB_ADDSTRING, 0, (LPARAM)w.text.c_str());
      EnableWindow(GetDlgItem(dlg, IDC_SEL_ADD), FALSE);
      EnableWindow(GetDlgItem(dlg, IDC_SEL_CLEAR), FALSE);
      EnableWindow(GetDlgItem(dlg, IDC_SEL_EDITADD), FALSE);
      EnableWindow(GetDlgItem(dlg, IDC_SEL_CHANGE), FALSE);
      return TRUE;
    }
    case WM_MEASUREITEM: return OedDrawItemListEntry(dlg, WM_MEASUREITEM, lParam, 0, 0, 0);
    case WM_DRAWITEM: {
      auto* dis = (const DRAWITEMSTRUCT*)lParam;
      if (wParam == IDC_SEL_SCOPES && dis->itemID != (UINT)-1)
        OedDrawItemListEntry(dis->hwndItem, WM_DRAWITEM, lParam, (HITEM)dis->itemData,
                             OedRootLevel((HITEM)dis->itemData, FALSE), OED_ITEMLIST_OWNTEXT);
      return TRUE;
    }
    case WM_COMMAND: {
      WORD code = HIWORD((DWORD)lParam);
      switch (wParam) {
        case IDC_SEL_NAME:
          if (code == EN_CHANGE) {
            g_selectTyping = TRUE;
            if (OedSelectListByText(GetDlgItem(dlg, IDC_SEL_NAME), scopes))
              SendMessage(dlg, WM_COMMAND, IDC_SEL_SCOPES, MAKELONG(scopes, LBN_SELCHANGE));
            g_selectTyping = FALSE;
          }
          return TRUE;
        case IDC_SEL_SCOPES:
          if (code == LBN_SELCHANGE) {
            int at = (int)SendMessage(scopes, LB_GETCURSEL, 0, 0);
            DbgListScopeVariables(cand, at >= 0 ? ScopeOf(dlg, at) : 0);
            if (!g_selectTyping && at >= 0) SetDlgItemText(dlg, IDC_SEL_NAME, ListText(scopes, at).c_str());
            UpdateSelectButtons(dlg);
          }
          return TRUE;
        case IDC_SEL_CANDIDATES:
          if (code == LBN_DBLCLK) SendMessage(dlg, WM_COMMAND, IDC_SEL_ADD, 0);
          else if (code == LBN_SELCHANGE) UpdateSelectButtons(dlg);
          return TRUE;
        case IDC_SEL_ADD: {
          LRESULT c = SendMessage(cand, LB_GETCURSEL, 0, 0);
          if (c >= 0) AddWatchEntry(watches, ListText(cand, (int)c));
          UpdateSelectButtons(dlg);
          return TRUE;
        }
        case IDC_SEL_ADDALL:
          for (int i = 0; i < (int)SendMessage(cand, LB_GETCOUNT, 0, 0); i++) AddWatchEntry(watches, ListText(cand, i));
          UpdateSelectButtons(dlg);
          return TRUE;
        case IDC_SEL_WATCHES:
          if (code == LBN_DBLCLK) {
            SendMessage(dlg, WM_COMMAND, IDC_SEL_CLEAR, 0);
          } else if (code == LBN_SELCHANGE) {
            LRESULT c = SendMessage(watches, LB_GETCURSEL, 0, 0);
            if (c >= 0) SetDlgItemText(dlg, IDC_SEL_EDIT, ListText(watches, (int)c).c_str());
            UpdateSelectButtons(dlg);
          }
          return TRUE;
        case IDC_SEL_CLEAR: {
          LRESULT c = SendMessage(watches, LB_GETCURSEL, 0, 0);
          if (c >= 0) SendMessage(watches, LB_DELETESTRING, (WPARAM)c, 0);
          UpdateSelectButtons(dlg);
          return TRUE;
        }
        case IDC_SEL_CLEARALL:
          SendMessage(watches, LB_RESETCONTENT, 0, 0);
          UpdateSelectButtons(dlg);
          return TRUE;
        case IDC_SEL_EDIT:
          if (code == EN_CHANGE) UpdateSelectButtons(dlg);
          return TRUE;
        case IDC_SEL_CHANGE:
        case IDC_SEL_EDITADD: {
          char text[300] = "";
          GetDlgItemText(dlg, IDC_SEL_EDIT, text, sizeof text);
          std::string t = Trimmed(text);
          if (t.empty()) {
            MessageBeep(0);
            return TRUE;
          }
          LRESULT c = SendMessage(watches, LB_GETCURSEL, 0, 0);
          if (wParam == IDC_SEL_CHANGE && c >= 0 && FindExact(watches, t) < 0) {
            SendMessage(watches, LB_DELETESTRING, (WPARAM)c, 0);
            c = SendMessage(watches, LB_INSERTSTRING, (WPARAM)c, (LPARAM)t.c_str());
            SendMessage(watches, LB_SETCURSEL, (WPARAM)c, 0);
          } else if (wParam == IDC_SEL_EDITADD) {
            AddWatchEntry(watches, t);
          }
          SendDlgItemMessage(dlg, IDC_SEL_EDIT, EM_SETMODIFY, FALSE, 0);
          UpdateSelectButtons(dlg);
          return TRUE;
        }
        case IDOK: {
          std::vector<std::string> texts;
          for (int i = 0; i < (int)SendMessage(watches, LB_GETCOUNT, 0, 0); i++) texts.push_back(ListText(watches, i));
          DbgSetWatches(texts);
          EndDialog(dlg, IDOK);
          return TRUE;
        }
        case IDCANCEL: EndDialog(dlg, IDCANCEL); return TRUE;
      }
      return FALSE;
    }
  }
  return FALSE;
}

// Hook 9 of the watch grid: the row's expression and value.
int DbgWatchFetchRow(int, HWND table, LONG row) {
  if (row < 0 || row >= DbgWatchCount()) return TBL_NoMoreRows;
  SendMessage(table, TBL_SetCellText, 0, (LPARAM)DbgWatchText((int)row).c_str());
  SendMessage(table, TBL_SetCellText, 1, (LPARAM)DbgWatchValue((int)row).c_str());
  return TBL_RowFetched;
}
// Hook 10: nothing to do.
LRESULT DbgWatchNotify(HWND, WORD, int) { return 0; }

// The watch grid in place of the placeholder: two columns, "Variable" two thirds of the width.
static HWND CreateWatchGrid(HWND dlg) {
  HWND placeholder = GetDlgItem(dlg, IDC_DBG_WATCHPLACE);
  if (!placeholder) return 0;
  RECT rc;
  GetWindowRect(placeholder, &rc);
  POINT at = {rc.left, rc.top};
  ScreenToClient(dlg, &at);
  int width = rc.right - rc.left, height = rc.bottom - rc.top;
  int w = width - GetSystemMetrics(SM_CXVSCROLL);
  const char* titles[2] = {"Variable", "Value"};
  WORD widths[2] = {(WORD)(2 * (w / 3 - 1)), (WORD)(w / 3 - 1)};
  size_t size = tcpColumnDefs + 2 * tcdSize + strlen(titles[0]) + strlen(titles[1]) + 2;
  // The record lives in a global block: the titles are far pointers into it.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (DWORD)size);
  BYTE* rec = block ? (BYTE*)GlobalLock(block) : nullptr;
  if (!rec) {
    if (block) GlobalFree(block);
    return 0;
  }
  SetWord(rec, tcpColumns, 2);
  SetWord(rec, tcpRowsWanted, 500);
  SetWord(rec, tcpViewKind, TBL_ViewColumns);
  SetWord(rec, tcpStyle1, 0x0002 | 0x0004 | 0x0008 | 0x0010 | 0x2000 | 0x8000);
  SetWord(rec, tcpStyle2, 0x0008 | 0x0010);
  SetWord(rec, tcpFont, (WORD)SendMessage(placeholder, WM_GETFONT, 0, 0));
  SetWord(rec, tcpRowHdrWidth, (WORD)GetSystemMetrics(SM_CXHTHUMB));
  SetWord(rec, tcpRowHdrColumn, 0xFFFF);
  size_t textAt = tcpColumnDefs + 2 * tcdSize;
  for (int i = 0; i < 2; i++) {
    BYTE* d = rec + tcpColumnDefs + i * tcdSize;
    SetWord(d, tcdWidth, widths[i]);
    SetWord(d, tcdMaxLength, 100);
    SetDword(d, tcdFlags, 1);
    SetByte(d, tcdCellType, TBL_CellText);
    memcpy(rec + textAt, titles[i], strlen(titles[i]) + 1);
    SetDword(d, tcdTitle, NativeToFar(rec + textAt));
    textAt += strlen(titles[i]) + 1;
  }
  HWND grid = CreateWindow("Fdx:Table", nullptr, WS_CHILD | WS_BORDER | WS_VSCROLL, at.x, at.y, width, height,
                           dlg, (HMENU)IDC_DBG_WATCHPLACE, KrnProgramInstance(), rec);
  GlobalUnlock(block);
  GlobalFree(block);
  if (!grid) return 0;
  DestroyWindow(placeholder);
  SendMessage(grid, TBL_SetTableFlags, TBL_Flag_MovableCols | TBL_Flag_RightSelects, 0);
  SendMessage(grid, TBL_SetHook, TBL_HookFetchRow, (LPARAM)KrnProc(DbgWatchFetchRow));
  SendMessage(grid, TBL_SetHook, TBL_HookNotify, (LPARAM)KrnProc(DbgWatchNotify));
  ShowWindow(grid, SW_SHOW);
  return grid;
}

BOOL DLGFNUSERDEBUGVARS(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      OedAddModeless(dlg);
      g.watch = dlg;
      g.grid = CreateWatchGrid(dlg);
      if (g_watches.empty())
        for (const char* name : kDefaultWatches) g_watches.emplace_back(name);
      DbgRefreshWatches(FALSE);
      DbgResetWatchGrid();
      return TRUE;
    case kWatchRefresh: DbgRefreshWatches(TRUE); return TRUE;
    case WM_COMMAND:
      if (wParam == IDC_DBG_WATCHCHOOSE) {
        DialogBox(KrnProgramInstance(), MAKEINTRESOURCE(kSelectDialog), dlg, (DLGPROC)DLGFNUSERDEBUGSELECT);
        return TRUE;
      }
      if (wParam == IDCANCEL || wParam == IDOK) {
        DestroyWindow(dlg);
        return TRUE;
      }
      return FALSE;
    case WM_CLOSE: DestroyWindow(dlg); return TRUE;
    case WM_DESTROY:
      g.watch = g.grid = 0;
      OedRemoveModeless(dlg);
      return FALSE;
    case kKomHelpMessage:
    case kHelpMessage: Help(dlg, 11); return TRUE;
  }
  return FALSE;
}

// ---- the stack trace -----------------------------------------------------------------------------------

std::string DbgFormatStackLine(HITEM statement) {
  HITEM action = 0;
  for (HITEM p = statement ? OutlGetParent(statement) : 0; p && !action; p = OutlGetParent(p)) {
    WORD t = OutlItemType(p);
    if (t == ITYP_IntFunName || t == ITYP_MenuItem || t == ITYP_OnMessage || t == ITYP_OnSqlError) action = p;
  }
  if (!action) return "HUH?";
  auto label = [](HITEM item) {
    WORD len = 0;
    const char* l = OutlGetItemLabel(item, &len, nullptr, nullptr);
    std::string s = l ? std::string(l, len) : std::string();
    while (!s.empty() && (s.back() == ' ' || s.back() == ':')) s.pop_back();
    return s;
  };
  auto value = [](HITEM item) {
    char v[256] = "";
    AttrCopyValueText(item, ITYP_OWN_VALUE, v, sizeof v);
    return std::string(v);
  };
  for (HITEM p = OutlGetParent(action); p; p = OutlGetParent(p)) {
    WORD t = OutlItemType(p);
    if (t == ITYP_FormWindow || t == ITYP_TableWindow || t == ITYP_MDIWindow || t == ITYP_DialogBox)
      return label(p) + " " + value(p) + " / " + label(action) + " " + value(action);
  }
  return label(action) + " " + value(action);
}

// The statement of stack line n: 0 the current statement, n the statement of saved frame n - 1.
HITEM DbgStackLineStatement(int line) {
  if (line == 0) return RunStatementItem();
  const RunContextFrame* f = RunContextAt(line - 1);
  return f ? f->statement : 0;
}

BOOL DbgStackTraceDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND list = GetDlgItem(dlg, IDC_DBG_STACKLIST);
  switch (msg) {
    case WM_INITDIALOG:
      OedAddModeless(dlg);
      g.stack = dlg;
      SendMessage(list, WM_SETFONT, (WPARAM)AnsiVarFont(), FALSE);
      PostMessage(dlg, kStackRefill, 0, 0);
      return TRUE;
    case kStackRefill: {
      SendMessage(list, LB_RESETCONTENT, 0, 0);
      HITEM current = RunStatementItem();
      if (!current) return TRUE;
      SendMessage(list, LB_ADDSTRING, 0, (LPARAM)DbgFormatStackLine(current).c_str());
      for (int n = 0; const RunContextFrame* f = RunContextAt(n); n++)
        SendMessage(list, LB_ADDSTRING, 0, (LPARAM)DbgFormatStackLine(f->statement).c_str());
      return TRUE;
    }
    case WM_COMMAND:
      if (wParam == IDC_DBG_STACKLIST && HIWORD(lParam) == LBN_SELCHANGE) {
        LRESULT line = SendMessage(list, LB_GETCURSEL, 0, 0);
        if (HITEM item = line >= 0 ? DbgStackLineStatement((int)line) : 0) DbgShowExecItem(item);
        return TRUE;
      }
      if (wParam == IDOK || wParam == IDCANCEL) {
        DestroyWindow(dlg);
        return TRUE;
      }
      return FALSE;
    case WM_CLOSE: DestroyWindow(dlg); return TRUE;
    case WM_DESTROY:
      g.stack = 0;
      OedRemoveModeless(dlg);
      return FALSE;
    case kKomHelpMessage:
    case kHelpMessage: Help(dlg, 49); return TRUE;
  }
  return FALSE;
}

// ---- commands -------------------------------------------------------------------------------------

void DbgBreakSet() {
  Flag(RUNDBG_Step, FALSE);
  for (HITEM item = FirstSelected(); item; item = OutlNextInTreeDisplayed(item)) {
    if (!RunIsStatementItem(item)) continue;
    OutlSetBreakpoint(item, TRUE);
    Flag(RUNDBG_Marks, TRUE);
    OedSelectAndShow(item, TRUE, 0, FALSE);
    InvalidateFrom(item);
    return;
  }
  MessageBeep(0);
}

void DbgBreakClear() {
  Flag(RUNDBG_Step, FALSE);
  HITEM item = FirstSelected();
  if (!item || !RunIsStatementItem(item)) {
    MessageBeep(0);
    return;
  }
  OutlSetBreakpoint(item, FALSE);
  InvalidateFrom(item);
}

void DbgBreakClearAll() {
  Flag(RUNDBG_Step, FALSE);
  HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
  for (HITEM item = OutlDocRoot(); item; item = OutlNextInTreeRaw(item)) {
    if (!OutlIsBreakpoint(item) || !RunIsStatementItem(item)) continue;
    OutlSetBreakpoint(item, FALSE);
    InvalidateFrom(item);
  }
  SetCursor(old);
}

void DbgBreakFindNext() {
  Flag(RUNDBG_Step, FALSE);
  HITEM from = FirstSelected();
  auto search = [](HITEM start, HITEM stop) -> HITEM {
    for (HITEM item = start ? OutlNextInTreeRaw(start) : 0; item && item != stop; item = OutlNextInTreeRaw(item))
      if (OutlIsBreakpoint(item)) return item;
    return 0;
  };
  HITEM found = from ? search(from, 0) : 0;
  // None behind the selection: the search starts again at the document root.
  if (!found) found = search(OutlDocRoot(), from);
  if (!found && from && OutlIsBreakpoint(from)) found = from;
  if (!found) {
    MessageBeep(0);
    return;
  }
  OedSelectAndShow(found, TRUE, 0, FALSE);
}

void DbgImmediate(HWND frame) {
  if (RunIsYielding()) Flag(RUNDBG_StepOver, TRUE);
  else DbgBreakCommand(frame);
}

BOOL DbgBreakCommand(HWND parent) {
  DbgBreak(parent);
  return TRUE;
}

void DbgSetAnimate(BOOL animate, BOOL slow) {
  Flag(RUNDBG_Animate, animate);
  Flag(RUNDBG_SlowAnimate, slow);
}

void DbgRunStarting() {
  BOOL any = FALSE;
  for (HITEM item = OutlDocRoot(); item && !any; item = OutlNextInTreeRaw(item))
    any = OutlIsBreakpoint(item) || OutlHasDebugMark(item);
  Flag(RUNDBG_Marks, any);
  Flag(RUNDBG_Step | RUNDBG_StepOver | RUNDBG_InBreakLoop | RUNDBG_OwnDialog, FALSE);
}

void DbgDestroyDebugDialog() {
  if (g.dialog && IsWindow(g.dialog)) DestroyWindow(g.dialog);
}

void DbgEndOfRun() {
  DbgDestroyDebugDialog();
  g.dialog = g.appWindow = 0;
  Flag(RUNDBG_Step | RUNDBG_StepOver | RUNDBG_InBreakLoop | RUNDBG_OwnDialog, FALSE);
}

// ---- showing the statement -----------------------------------------------------------------------

void DbgDelay(DWORD ms) {
  if (!ms) return;
  DWORD start = GetTickCount();
  UINT timer = SetTimer(0, 0, ms, nullptr);
  while ((DWORD)(GetTickCount() - start) < ms && !RunQuitRequested() && !RunIsHalted()) {
    MSG msg;
    HWND filter = 0;
    BOOL taken = RunYieldFilter(&filter) && PeekMessage(&msg, filter, 0, 0, PM_REMOVE);
    if (!taken)
      taken = PeekMessage(&msg, 0, WM_TIMER, WM_TIMER, PM_REMOVE) || PeekMessage(&msg, 0, WM_PAINT, WM_PAINT, PM_REMOVE);
    if (taken) {
      if (msg.message == WM_TIMER && !msg.hwnd && msg.wParam == timer) break;
      if (msg.message == WM_QUIT) {
        PostQuitMessage((int)msg.wParam);
        RunRequestQuit();
        break;
      }
      Process(&msg);
      continue;
    }
    // What waits is not the delay's to take: it ends rather than turn round on it.
    if (UserQueueHasWork()) break;
    WaitMessage();
  }
  if (timer) KillTimer(0, timer);
}

void DbgShowExecItem(HITEM item) {
  HWND frame = OedFrameWindow();
  if (!frame || !item || !OedMainView()) return;
  if (GetTopWindow(0) != frame) SetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  OedActivateMainView(TRUE, FALSE);
  OedSelectAndShow(item, TRUE, 0, FALSE);
  OedRepaintItemNow(item);
  if ((RunDebugFlags() & RUNDBG_SlowAnimate) && !(RunDebugFlags() & RUNDBG_Step))
    DbgDelay((DWORD)PrfGetInt(IDS_KEY_SLOWANIMATE));
}

// ---- the break ------------------------------------------------------------------------------------

void DbgBreak(HWND parent) {
  if (g.breakActive) return;
  g.breakActive = TRUE;
  if (!(RunDebugFlags() & (RUNDBG_Animate | RUNDBG_SlowAnimate))) DbgShowExecItem(RunStatementItem());
  RunSaveContext(&g.context);
  g.haveContext = TRUE;
  KorNoteBreakContext();
  Flag(RUNDBG_Step | RUNDBG_StepOver, FALSE);

  HWND debugWindow = g.appWindow && IsWindow(g.appWindow) ? g.appWindow : 0;
  if (!debugWindow) g.appWindow = 0;
  if (!debugWindow && g.dialog) debugWindow = g.dialog;
  if (!debugWindow) {
    g.appWindow = CreateAppDebugDialog(parent);
    debugWindow = g.appWindow;
  }
  if (!debugWindow) debugWindow = CreateDebugDialog();
  if (!debugWindow) {
    MsgErrorBox(parent, IDS_NORESDIALOG);
    g.haveContext = FALSE;
    g.breakActive = FALSE;
    return;
  }

  HWND active = GetActiveWindow();
  HWND frame = OedFrameWindow();
  if (frame && GetTopWindow(0) != frame)
    SetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ReleaseCapture();
  HLOCAL disabled = g_program && g_program->disableOtherWindows
                        ? g_program->disableOtherWindows(debugWindow, FALSE, 0) : 0;
  for (HWND h = GetTopWindow(0); h; h = GetWindow(h, GW_HWNDNEXT))
    if (h == debugWindow || h == frame || ParentOrOwner(h) == debugWindow) EnableWindow(h, TRUE);
  SetFrameClose(FALSE);

  if (debugWindow == g.dialog) {
    SendMessage(g.dialog, KOM_DebugBreak, 0, 0);
    DbgSetStopped(TRUE);
  } else {
    LONG result = 0;
    RunDispatchAppMessage(&result, debugWindow, KOM_DebugBreak, 0, 0);
  }
  if (IsWindow(debugWindow)) {
    ShowWindow(debugWindow, SW_SHOW);
    SetFocus(debugWindow);
  }
  if (g.stack) PostMessage(g.stack, kStackRefill, 0, 0);
  if (g.watch) PostMessage(g.watch, kWatchRefresh, 0, 0);
  BreakLoop(debugWindow);
  if (g.dialog && debugWindow == g.dialog) DbgSetStopped(FALSE);

  SetFrameClose(TRUE);
  if (g_program && g_program->disableOtherWindows) g_program->disableOtherWindows(0, TRUE, disabled);
  if (active && IsWindow(active)) SetActiveWindow(active);
  g.haveContext = FALSE;
  g.breakActive = FALSE;
  if (g.haltPending) {
    g.haltPending = FALSE;
    if (RunInErrorFrame()) RunThrow(1);
  }
}

void DbgStepContinue(HWND) {
  Flag(RUNDBG_Step | RUNDBG_StepOver, FALSE);
  g.breakEnd = TRUE;
}
void DbgStepInto(HWND) {
  Flag(RUNDBG_StepOver, FALSE);
  Flag(RUNDBG_Step, TRUE);
  g.breakEnd = TRUE;
}
void DbgStepOver(HWND) {
  Flag(RUNDBG_Step, FALSE);
  Flag(RUNDBG_StepOver, TRUE);
  g.breakEnd = TRUE;
}
void DbgStepHalt(HWND) {
  // The input waiting is dropped up to and including the next paint.
  MSG msg;
  while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
    if (msg.message == WM_PAINT) break;
  Flag(RUNDBG_Step | RUNDBG_StepOver, FALSE);
  g.breakEnd = TRUE;
  g.haltPending = TRUE;
}

BOOL DbgIsDebuggerWindow(HWND hwnd) {
  HWND h = hwnd;
  for (int i = 0; i < 4 && h; i++, h = ParentOrOwner(h))
    if (IsDebuggerOwn(h)) return TRUE;
  return FALSE;
}

BOOL DbgIsStopped() { return g.dialog && g.stopped; }
BOOL DbgBreakActive() { return g.breakActive; }
HWND DbgDebugDialog() { return g.dialog; }

void DbgSetStopped(BOOL stopped) {
  g.stopped = stopped;
  HWND dlg = g.dialog;
  if (!dlg) return;
  std::string caption = LoadText(stopped ? IDS_DBG_STOPPED : IDS_DBG_RUNNING);
  SetWindowText(dlg, caption.c_str());
  EnableControls(dlg, stopped);
  for (HWND w : {g.watch, g.stack})
    if (w) ShowWindow(w, stopped ? SW_SHOWNA : SW_HIDE);
  if (!stopped) UpdateWindow(dlg);
}

std::string DbgEvalText(const char* text) {
  if (!g.haveContext) return "";
  KorEvalOutcome r{};
  KorEvaluateInFrame(text, &g.context, FALSE, &r);
  char buf[128];
  switch (r.kind) {
    case 0: {
      std::string pattern = LoadText(IDS_DBG_COMPILEERROR);
      snprintf(buf, sizeof buf, pattern.c_str(), (int)r.error, (int)r.position);
      return buf;
    }
    case 1: case 5: {
      char number[64] = "";
      FmtNumberToText(r.number, number, sizeof number);
      return Format(r.kind == 1 ? IDS_DBG_NUMBER : IDS_DBG_TEMPLATE, "%s", number);
    }
    case 2: {
      // The whole string, never cut: up to its first NUL or its length.
      std::string s = LoadText(IDS_DBG_STRING);
      LONG size = 0;
      if (const char* p = HSLock(r.string, &size)) {
        s.append(p, strnlen(p, (size_t)size));
        HSUnlock(r.string);
      }
      if (r.string) HSRelease(r.string);
      return s;
    }
    case 3: {
      char date[64] = "";
      FmtDateTimeToText(date, sizeof date, r.date);
      return Format(IDS_DBG_DATETIME, "%s", date);
    }
    case 4: {
      std::string pattern = LoadText(IDS_DBG_HANDLE);
      snprintf(buf, sizeof buf, pattern.c_str(), (unsigned)r.handle);
      return buf;
    }
    case 99: return LoadText(IDS_DBG_SET);
    case 100: {
      char number[64] = "";
      FmtNumberToText(r.number, number, sizeof number);
      return Format(IDS_DBG_IF, "%s", number);
    }
  }
  return "";
}

// Messages... and Stack...: the window modeless, owned by the Debug dialog, then a second level
// of the break's loop until the same break end.
static void OpenFromDebugDialog(HWND dlg, HWND* window, int id, DLGPROC proc) {
  if (*window) return;
  HWND w = CreateDialog(KrnProgramInstance(), MAKEINTRESOURCE(id), dlg, proc);
  if (!w) {
    MsgErrorBox(dlg, IDS_NORESDIALOG);
    return;
  }
  ShowWindow(w, SW_SHOW);
  EnableWindow(w, TRUE);
  SetFocus(w);
  if (g.breakActive) BreakLoop(dlg);
  SetFrameClose(TRUE);
}

// ---- the Debug dialog --------------------------------------------------------------------------------

BOOL DLGFNUSERDEBUG(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      OedAddModeless(dlg);
      g.dialog = dlg;
      if (HWND sys = GetSysModalWindow()) {
        g.sysModal = sys;
        SetSysModalWindow(dlg);
      }
      SetDlgItemText(dlg, IDC_DBG_TEXT, g.evalText.c_str());
      SendDlgItemMessage(dlg, IDC_DBG_TEXT, EM_LIMITTEXT, kEvalChars, 0);
      SetDlgItemText(dlg, IDC_DBG_RESULT, "");
      EnableWindow(GetDlgItem(dlg, IDC_DBG_CONTINUE), TRUE);
      EnableEval(dlg);
      CheckDlgButton(dlg, IDC_DBG_SQL, g.sql);
      CheckDlgButton(dlg, IDC_DBG_REPORTS, g.reports);
      return TRUE;
    case WM_MOVE: {
      RECT rc;
      GetWindowRect(dlg, &rc);
      g.x = (short)rc.left;
      g.y = (short)rc.top;
      return FALSE;
    }
    case WM_CLOSE:
      DestroyWindow(dlg);
      return TRUE;
    case WM_DESTROY:
      if (g.sysModal && IsWindow(g.sysModal)) SetSysModalWindow(g.sysModal);
      g.sysModal = 0;
      g.dialog = 0;
      g.stopped = FALSE;
      g.breakEnd = TRUE;
      OedRemoveModeless(dlg);
      for (HWND w : {g.msgs, g.stack, g.watch})
        if (w && IsWindow(w)) DestroyWindow(w);
      return FALSE;
    case KOM_DebugBreak: return TRUE;
    case KOM_DebugWatchMsgs: {
      char line[96];
      if (DbgFormatTraceLine(line, sizeof line, g.lastWindow, g.lastMessage, wParam, lParam)) AddTraceLine(line);
      return TRUE;
    }
    case kKomHelpMessage:
    case kHelpMessage: Help(dlg, 11); return TRUE;
    case KOM_DebugWatchVars: return TRUE;
    case WM_COMMAND:
      switch (wParam) {
        case IDC_DBG_CONTINUE: DbgStepContinue(dlg); return TRUE;
        case IDC_DBG_STEP: DbgStepInto(dlg); return TRUE;
        case IDC_DBG_STEPOVER: DbgStepOver(dlg); return TRUE;
        case IDC_DBG_HALT: DbgStepHalt(dlg); return TRUE;
        case IDC_DBG_CLOSE: DestroyWindow(dlg); return TRUE;
        case IDC_DBG_MESSAGES: OpenFromDebugDialog(dlg, &g.msgs, kWatchMsgsDialog, (DLGPROC)DLGFNUSERDEBUGMSGS); return TRUE;
        case IDC_DBG_VARIABLES: OpenFromDebugDialog(dlg, &g.watch, kWatchDialog, (DLGPROC)DLGFNUSERDEBUGVARS); return TRUE;
        case IDC_DBG_STACK: OpenFromDebugDialog(dlg, &g.stack, kStackDialog, (DLGPROC)DbgStackTraceDlgProc); return TRUE;
        case IDC_DBG_SQL: g.sql = IsDlgButtonChecked(dlg, IDC_DBG_SQL) != 0; return TRUE;
        case IDC_DBG_REPORTS: g.reports = IsDlgButtonChecked(dlg, IDC_DBG_REPORTS) != 0; return TRUE;
        case IDC_DBG_EVAL: {
          HWND button = GetDlgItem(dlg, IDC_DBG_EVAL);
          if (button && !IsWindowEnabled(button)) return TRUE;
          char text[kEvalChars + 1] = "";
          GetDlgItemText(dlg, IDC_DBG_TEXT, text, sizeof text);
          g.evalText = text;
          SetDlgItemText(dlg, IDC_DBG_RESULT, DbgEvalText(text).c_str());
          if (g.watch) PostMessage(g.watch, kWatchRefresh, 0, 0);
          SetFocus(GetDlgItem(dlg, IDC_DBG_TEXT));
          return TRUE;
        }
        case IDC_DBG_TEXT:
          if (HIWORD(lParam) == EN_CHANGE) EnableEval(dlg);
          return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}
