// Compile error reports, the compiler's recovery points and the run time's services (hooks). A report brings the failing item
// into view with the caret at the error (through the development environment's hook), shows the
// message inside the frame text "Error...\r\n%s" with the report's arguments, and returns 0;
// the caller then unwinds with CmpThrow to the recovery point of the statement.
#include <cstdarg>
#include <cstring>

#include "compiler/compiler.h"
#include "compiler/lexer.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/kernel/resource.h"
#include "outline/tree.h"
#include "platform/win/user/user.h"
#include "shell/msgbox.h"
#include "shell/recovery.h"

namespace {

constexpr UINT kErrorFrame = 3515;
// snprintf cuts the framed text to kFramedMax characters: a full message in a full frame would be
// longer than that.
constexpr int kMessageMax = 220, kFrameMax = 80, kFramedMax = 240, kTextMax = 300;

// The item PrsError and its variants report on, so a pass has to note it before it parses.
HITEM g_currentItem;
int g_lastStatus;
void (*g_showItem)(HITEM item, int position);
void (*g_selectText)(HITEM item, WORD type, int position);
BOOL (*g_inUserMode)();
HWND g_refocus;
const CmpLiteralHooks* g_literalHooks;
CATCHBUF g_cmpRecovery;
// How many CmpCatch calls are running; above 0, CmpThrow unwinds to g_cmpRecovery.
int g_cmpDepth;
BOOL g_quiet;
int g_lastPosition;

// Builds the text in two steps: the message is put into the frame first, then wvsprintf fills the
// message's own formats from args. The arguments must therefore match the message's formats in
// order and type.
int ReportV(HITEM item, int position, UINT id, va_list args) {
  // Noted before the quiet test, so CmpLastReportPosition also answers for a report that was not
  // shown.
  g_lastPosition = position;
  if (g_quiet) {
    g_lastStatus = 0;
    return 0;
  }
  if (item && g_showItem) g_showItem(item, position - 1);
  char message[kMessageMax + 1] = "", frame[kFrameMax + 1] = "", framed[kFramedMax + 1] = "";
  HINSTANCE inst = KrnProgramInstance();
  // A string that fails to load becomes empty, and the box still appears with what is left.
  if (LoadString(inst, id, message, sizeof message) <= 0) message[0] = 0;
  if (LoadString(inst, kErrorFrame, frame, sizeof frame) <= 0) frame[0] = 0;
  // The message goes into the frame as text: a '%' of the frame's own is the only format there.
  char* slot = strstr(frame, "%s");
  if (slot) {
    // For "Error...\r\n%s" head is 10, and slot + 2 below skips the "%s" itself.
    size_t head = (size_t)(slot - frame);
    snprintf(framed, sizeof framed, "%.*s%s%s", (int)head, frame, message, slot + 2);
  } else {
    snprintf(framed, sizeof framed, "%s", message);
  }
  char text[WSPRINTF_MAX];
  wvsprintf(text, framed, args);
  // Cuts the shown text to 299 characters; a shorter one already ends earlier and is unaffected.
  text[kTextMax - 1] = 0;
  MsgBoxText(0, text, MsgProductName(), MB_ICONEXCLAMATION);
  g_lastStatus = 0;
  return 0;
}

}  // namespace

void CmpNoteCurrentItem(HITEM item) { g_currentItem = item; }
HITEM CmpCurrentItem() { return g_currentItem; }
void CmpSetShowItemHook(void (*show)(HITEM item, int position)) { g_showItem = show; }
int CmpLastStatus() { return g_lastStatus; }
void CmpSetReportsQuiet(BOOL on) { g_quiet = on; }
int CmpLastReportPosition() { return g_lastPosition; }
void CmpSetSelectTextHook(void (*select)(HITEM item, WORD type, int position)) { g_selectText = select; }
void CmpSetUserModeQuery(BOOL (*inUserMode)()) { g_inUserMode = inUserMode; }
void CmpSetRefocusWindow(HWND window) { g_refocus = window; }
HWND CmpRefocusWindow() { return g_refocus; }

// Selects the text first and moves the focus last; in user mode it does neither.
void CmpSelectErrorText(HITEM item, int position) {
  if (g_inUserMode && g_inUserMode()) return;
  if (item && g_selectText) g_selectText(item, OutlItemType(item), position);
  if (g_refocus && IsWindow(g_refocus)) SetFocus(g_refocus);
}
void CmpSetLiteralHooks(const CmpLiteralHooks* hooks) { g_literalHooks = hooks; }
const CmpLiteralHooks* CmpGetLiteralHooks() { return g_literalHooks; }

// Returns a handle on which the caller holds one reference, or 0 when a hook is missing or a step
// fails. A null text counts as empty.
DWORD CmpNewStringConstant(const char* text) {
  const CmpLiteralHooks* h = g_literalHooks;
  if (!h || !h->stringCreate || !h->stringAddRef || !h->stringAssign || !h->stringRelease) return 0;
  // Counts the terminating NUL: "abc" gives 4, an empty text 1.
  LONG length = (LONG)strlen(text ? text : "") + 1;
  DWORD handle = h->stringCreate(length);
  if (!handle) return 0;
  // The reference is taken before the assignment, so the release on failure has one to give back.
  h->stringAddRef(handle);
  if (!h->stringAssign(handle, text ? text : "", length)) {
    h->stringRelease(handle);
    return 0;
  }
  return handle;
}

static int Report(HITEM item, int position, UINT id, ...) {
  va_list args;
  va_start(args, id);
  int r = ReportV(item, position, id, args);
  va_end(args);
  return r;
}

int CmpReportError(HITEM item, int position, UINT id) { return Report(item, position, id); }
int CmpReportErrorStr(HITEM item, int position, UINT id, LPCSTR text) {
  return Report(item, position, id, text ? text : "");
}
int CmpReportErrorWord(HITEM item, int position, UINT id, int number) {
  return Report(item, position, id, number);
}
int CmpReportErrorChar(HITEM item, int position, UINT id, char c) {
  // Through BYTE, so a character above 127 isn't sign-extended: 0xE9 arrives as 233, not -23.
  return Report(item, position, id, (int)(BYTE)c);
}
int CmpReportErrorStr2(HITEM item, int position, UINT id, LPCSTR text1, LPCSTR text2) {
  return Report(item, position, id, text1 ? text1 : "", text2 ? text2 : "");
}
int CmpReportErrorWordStr(HITEM item, int position, UINT id, int number, LPCSTR text) {
  return Report(item, position, id, number, text ? text : "");
}

int CmpCatch(const std::function<void()>& body) {
  // A destructor lowers the count, so it also falls when a C++ exception leaves the body.
  struct Depth {
    Depth() { g_cmpDepth++; }
    ~Depth() { g_cmpDepth--; }
  } depth;
  return Catch(g_cmpRecovery, body);
}

BOOL CmpInRecovery() { return g_cmpDepth > 0; }

// Outside any CmpCatch the code goes to MaiThrow instead.
void CmpThrow(int code) {
  if (g_cmpDepth > 0) Throw(g_cmpRecovery, code);
  MaiThrow(code);
}

// Quiet mode silences only the box: the throw still happens, with the message id as its code.
void PrsError(UINT id) {
  CmpReportError(g_currentItem, LexPosition(), id);
  CmpThrow((int)id);
}

void PrsErrorStr(UINT id, LPCSTR text) {
  CmpReportErrorStr(g_currentItem, LexPosition(), id, text);
  CmpThrow((int)id);
}

void PrsErrorChar(UINT id, char c) {
  CmpReportErrorChar(g_currentItem, LexPosition(), id, c);
  CmpThrow((int)id);
}
