// SQL errors: the error number of a handle, the routing of a client failure (a When SqlError
// section before the failing statement, then KOM_SqlError to the application's actions, then
// the SQL Error dialog), the fatal box, and the built-ins that tell the last error (see sqlrt.h).
#include <cctype>
#include <cstdarg>
#include <cstring>
#include <string>

#include "outline/itype.h"
#include "outline/tree.h"
#include "platform/vantor/number.h"
#include "platform/win/controls/controls.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/gdi/gdi.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/kernel/resource.h"
#include "platform/win/user/user.h"
#include "resources/fdxids.h"
#include "runtime/exec.h"
#include "runtime/strheap.h"
#include "runtime/usermode.h"
#include "shell/lowmem.h"
#include "shell/msgbox.h"
#include "sql/dbc.h"
#include "sql/sqlrt.h"

namespace {

int g_lastConnectError = 0;
// A copy of the statement last prepared or run immediately: the dialog shows it even after the
// application's String is gone.
std::string g_statement;
int g_dialogHandle = 0;   // the handle the SQL Error dialog reports

enum : int {
  kDlgSqlError = 38, kStatementId = 3801, kNumberId = 3802, kTextId = 3803, kReasonId = 3804,
  kRetryId = 3805, kHaltId = 3806, kCopyId = 3807, kPositionId = 3808,
  kErrorTextShown = 199, kReasonRoom = 2048, kErrorTextString = 256, kHelpMessage = 0x83FF,
  kFatalFrameRoom = 80, kFatalTextRoom = 200,
};

struct ErrorInfo {
  int number = 0, position = 0;
  bool rolledBack = false;
};

ErrorInfo ReadError(int hSql) {
  ErrorInfo e;
  e.number = SqlErrorNumber(hSql);
  SqlCursorSlot* s = SqlSlot(hSql);
  if (s && (s->flags & (SQLF_CONNECTED | SQLF_HANDED_OUT))) {
    WORD position = 0;
    BYTE flag = 0;
    DbcErrorPosition(s->cursor, &position);
    DbcRollbackFlag(s->cursor, &flag);
    e.position = position;
    e.rolledBack = flag != 0;
  }
  return e;
}

// The When SqlError section that governs the running statement: among the statement's earlier
// siblings (Remark and Insert lines skipped), the nearest When item; 0 when there is none.
HITEM FindErrorSection() {
  HITEM statement = RunStatementItem();
  for (HITEM it = statement ? OutlGetPrevSibling(statement) : 0; it; it = OutlGetPrevSibling(it)) {
    if (OutlIsSkippedLine(it)) continue;
    if (OutlItemType(it) == ITYP_OnSqlError) return it;
  }
  return 0;
}

// Runs the section with wParam and lParam as the message arguments. TRUE with the value when
// it executed a Return.
bool RunErrorSection(HITEM section, WORD wParam, LONG lParam, LONG* value) {
  RunPushContext();
  RunMessageRegisters& m = RunMsgRegs();
  m.wParam = wParam;
  m.lParam = lParam;
  RunSetMessageVariables();
  // The section returns through the current level's slot, which the enclosing action or
  // function still owns: its value is read and the slot put back.
  BYTE* slot = RunRegs().returnSlot;
  BYTE saved[NUM_SIZE] = {};
  if (slot) memcpy(saved, slot, NUM_SIZE);
  WORD returned = 0;
  int code = RunCatch([&] { returned = RunExecChildren(section); });
  if (returned && slot) *value = NumToLong(slot);
  if (slot) memcpy(slot, saved, NUM_SIZE);
  RunPopContext();
  RunSetMessageVariables();
  if (code) RunThrow(code);
  return returned != 0;
}

HWND DialogOwner() {
  HWND frame = MaiFrameWindow();
  return frame ? frame : GetActiveWindow();
}

// The halt the user chose: the run ends; its cursors are rolled back and closed at its end.
void HaltApplication() {
  if (!RunIsUserMode()) return;
  RunSetHalted(TRUE);
  KorQuit();
}

std::string ErrorText(int number, bool* found) {
  char text[dorErrorTextSize] = "";
  int r = DbcErrorText(number, text);
  if (found) *found = r == 0;
  text[sizeof text - 1] = 0;
  return text;
}

}  // namespace

// ---- state --------------------------------------------------------------------------------------

void SqlNoteConnectResult(int result) { g_lastConnectError = result; }
void SqlNoteStatement(const std::string& text) { g_statement = text; }
const std::string& SqlLastStatement() { return g_statement; }

int SqlErrorNumber(int hSql) {
  SqlCursorSlot* s = SqlSlot(hSql);
  // A slot whose connect failed has no client cursor: the connect's result stands.
  if (s && (s->flags & (SQLF_CONNECTED | SQLF_HANDED_OUT))) {
    WORD error = 0;
    DbcLastError(s->cursor, &error);
    return (SHORT)error;
  }
  return g_lastConnectError ? g_lastConnectError : SQL_FAILED_HANDLE;
}

// ---- routing ------------------------------------------------------------------------------------

LONG SqlRouteError(int hSql) {
  if (RunIsUserMode()) {
    ErrorInfo e = ReadError(hSql);
    int number = e.rolledBack ? -e.number : e.number;
    WORD wParam = (WORD)hSql;
    LONG lParam = (LONG)MAKELONG((WORD)number, (WORD)e.position);
    if (HITEM section = FindErrorSection()) {
      LONG value = 0;
      if (RunErrorSection(section, wParam, lParam, &value)) return value;
    }
    LONG result = RUN_NOT_HANDLED;
    RunDispatchAppMessage(&result, 0, KOM_SqlError, wParam, lParam);
    if (result != RUN_NOT_HANDLED) return result;
  }
  if (SqlShowErrorDialog(hSql) == 0) HaltApplication();
  return FALSE;
}

BOOL SqlReportError(int hSql) { return (BOOL)(SHORT)LOWORD(SqlRouteError(hSql)); }

BOOL SqlFatalError(UINT id, ...) {
  char frame[kFatalFrameRoom] = "", inner[kFatalTextRoom] = "";
  if (LoadString(KrnProgramInstance(), SQLERR_FATAL_FRAME, frame, sizeof frame) <= 0) snprintf(frame, sizeof frame, "%%s");
  if (LoadString(KrnProgramInstance(), id, inner, sizeof inner) <= 0) snprintf(inner, sizeof inner, "Error ID %u!", id);
  // The message goes into the frame as text; then its own arguments fill it.
  std::string format;
  for (const char* p = frame; *p; p++) {
    if (p[0] == '%' && p[1] == 's') {
      format += inner;
      p++;
    } else {
      format += *p;
    }
  }
  char text[512];
  va_list args;
  va_start(args, id);
  vsnprintf(text, sizeof text, format.c_str(), args);
  va_end(args);
  if (MsgBoxText(0, text, MsgProductName(), MB_YESNO | MB_ICONEXCLAMATION) == IDYES) HaltApplication();
  return FALSE;
}

// ---- the SQL Error dialog -----------------------------------------------------------------------

int SqlShowErrorDialog(int hSql) {
  int saved = g_dialogHandle;
  g_dialogHandle = hSql;
  int answer = DialogBoxParam(0, MAKEINTRESOURCE(kDlgSqlError), DialogOwner(), SQLDLGFNSQLERROR, 0);
  g_dialogHandle = saved;
  // Only Halt ends the application; a dialog that could not be shown continues.
  return answer == 0 ? 0 : 1;
}

BOOL SQLDLGFNSQLERROR(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: {
      ErrorInfo e = ReadError(g_dialogHandle);
      RunSelectFailingStatement();
      const std::string& statement = g_statement;
      SetDlgItemText(hDlg, kStatementId, statement.c_str());
      char number[40];
      snprintf(number, sizeof number, e.rolledBack ? "%d (rolled back)" : "%d", e.number);
      SetDlgItemText(hDlg, kNumberId, number);
      std::string text = ErrorText(e.number, nullptr);
      if (text.size() > kErrorTextShown) text.resize(kErrorTextShown);
      SetDlgItemText(hDlg, kTextId, text.c_str());
      if (e.position) SetDlgItemInt(hDlg, kPositionId, (UINT)e.position, TRUE);
      std::string reason(kReasonRoom, '\0');
      WORD length = 0;
      if (DbcErrorReasonRemedy(e.number, dorErrReason | dorErrRemedy, reason.data(), kReasonRoom, &length) && length) {
        reason.resize(std::min<size_t>(length, kReasonRoom - 1));
        SendDlgItemMessage(hDlg, kReasonId, WM_SETFONT, (WPARAM)GetStockObject(ANSI_VAR_FONT), 0);
        SetDlgItemText(hDlg, kReasonId, reason.c_str());
      }
      ShowWindow(GetDlgItem(hDlg, kRetryId), SW_HIDE);
      // The word at the error position is selected once the dialog is up.
      size_t start = std::min<size_t>((size_t)std::max(e.position, 0), statement.size()), end = start;
      while (end < statement.size() && isalnum((unsigned char)statement[end])) end++;
      PostMessage(hDlg, WM_USER, 0, MAKELONG((WORD)start, (WORD)end));
      return TRUE;
    }
    case WM_USER:
      SetActiveWindow(hDlg);
      SendDlgItemMessage(hDlg, kStatementId, EM_SETSEL, 0, lParam);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK: case IDCANCEL: EndDialog(hDlg, 1); return TRUE;
        case kHaltId: EndDialog(hDlg, 0); return TRUE;
        case kCopyId: SendDlgItemMessage(hDlg, kStatementId, WM_COPY, 0, 0); return TRUE;
        default: return FALSE;   // the statement's and Retry's notifications
      }
    case kHelpMessage: {
      char file[64] = "";
      LoadString(KrnProgramInstance(), IDS_HELPFILE, file, sizeof file);
      WinHelp(hDlg, file, HELP_CONTEXT, kDlgSqlError);
      return TRUE;
    }
    default: return FALSE;
  }
}

// ---- built-ins ----------------------------------------------------------------------------------

BYTE* SqlBuiltinError(WORD hSql, BYTE* result) {
  NumFromLong(result, SqlErrorNumber((SHORT)hSql));
  return result;
}

WORD SqlBuiltinGetErrorPosition(WORD hSql, BYTE* position) {
  SqlCursorSlot* s = SqlValidateHandle((SHORT)hSql);
  if (!s) return FALSE;
  WORD p = 0;
  DbcErrorPosition(s->cursor, &p);
  if (position) NumFromLong(position, p);
  return TRUE;
}

WORD SqlBuiltinGetRollbackFlag(WORD hSql, BYTE* flag) {
  SqlCursorSlot* s = SqlValidateHandle((SHORT)hSql);
  if (!s) return FALSE;
  BYTE f = 0;
  DbcRollbackFlag(s->cursor, &f);
  if (flag) SetWord(flag, 0, f ? TRUE : FALSE);
  return TRUE;
}

WORD SqlBuiltinGetErrorText(const BYTE* error, HSTRING* text) {
  bool found = false;
  std::string t = ErrorText(NumIsNull(error) ? 0 : (int)NumToLong(error), &found);
  // The variable's string has room for 255 characters: a longer text is cut there.
  if (t.size() > kErrorTextString - 1) t.resize(kErrorTextString - 1);
  SqlStoreString(text, t);
  return found ? TRUE : FALSE;
}

HSTRING SqlBuiltinGetErrorTextX(const BYTE* error) {
  std::string text = ErrorText(NumIsNull(error) ? 0 : (int)NumToLong(error), nullptr);
  return SqlNewString(text.data(), text.size());
}

WORD SqlBuiltinErrorText(const BYTE* error, const BYTE* kind, HSTRING* text, const BYTE* room, BYTE* length) {
  LONG n = NumIsNull(room) ? 0 : NumToLong(room);
  if (n < 0) n = 0;
  if (n > 0xFFFE) n = 0xFFFE;
  std::string buffer((size_t)n + 1, '\0');
  WORD got = 0;
  int k = (int)(NumIsNull(kind) ? 0 : NumToLong(kind)) & (dorErrReason | dorErrRemedy);
  BOOL ok = DbcErrorReasonRemedy(NumIsNull(error) ? 0 : (int)NumToLong(error), k, buffer.data(), (WORD)(n + 1), &got);
  buffer.resize(std::min<size_t>(got, (size_t)n));
  buffer.resize(strnlen(buffer.c_str(), buffer.size()));
  SqlStoreString(text, ok ? buffer : std::string());
  if (length) NumFromLong(length, ok ? (LONG)buffer.size() : 0);
  return ok;
}

WORD SqlBuiltinExtractArgs(const BYTE* wParam, const BYTE* lParam, BYTE* hSql, BYTE* error, BYTE* position) {
  LONG w = NumIsNull(wParam) ? 0 : NumToLong(wParam);
  DWORD l = NumIsNull(lParam) ? 0 : (DWORD)NumToLong(lParam);
  if (hSql) SetWord(hSql, 0, (WORD)w);
  if (error) NumFromLong(error, (SHORT)LOWORD(l));
  if (position) NumFromLong(position, (SHORT)HIWORD(l));
  return w >= 1 && w <= 998;
}
