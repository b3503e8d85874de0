// Message boxes by string id (MsgBoxId, MsgErrorBox, MsgBoxText), the shown flag, and the far
// formatting helpers. Owns the box procedure and the product-name caption. Called by every
// subsystem that tells the user of a failure.
#include "shell/msgbox.h"

#include <cstring>
#include <string>

#include "platform/win/kernel/kernel.h"
#include "platform/win/kernel/resource.h"
#include "platform/win/user/user.h"

WORD g_fMsgBoxShown;

namespace {

constexpr UINT kProductId = 21001;
constexpr int kFormatSize = 256;     // the loaded string
constexpr int kTextSize = 512;       // the formatted text, terminator included
constexpr int kFarFormatSize = 128;  // UtilSprintfFar's copy of its format

// Without a window system box: the text goes to stderr, the first button answers.
int StderrBox(HWND, LPCSTR text, LPCSTR caption, UINT style) {
  fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
  switch (style & MB_TYPEMASK) {
    case MB_ABORTRETRYIGNORE: return IDABORT;
    case MB_YESNO:
    case MB_YESNOCANCEL: return IDYES;
    case MB_RETRYCANCEL: return IDRETRY;
    default: return IDOK;
  }
}

MsgBoxProc g_boxProc = StderrBox;
char g_product[16];

// Formats with the Win16 rules into a buffer of cb bytes, cutting what does not fit. wvsprintf
// stops at 1024 bytes, so it writes into a buffer of that size first.
int FormatBounded(LPSTR out, size_t cb, LPCSTR format, va_list args) {
  if (!out || cb == 0) return 0;
  char wide[WSPRINTF_MAX];
  wvsprintf(wide, format, args);
  size_t n = strlen(wide);
  if (n >= cb) n = cb - 1;
  memcpy(out, wide, n);
  out[n] = 0;
  return (int)n;
}

}  // namespace

MsgBoxProc MsgSetBoxProc(MsgBoxProc proc) {
  MsgBoxProc old = g_boxProc;
  g_boxProc = proc ? proc : StderrBox;
  return old;
}

LPCSTR MsgProductName() {
  if (!g_product[0] && !LoadString(KrnProgramInstance(), kProductId, g_product, sizeof g_product))
    lstrcpy(g_product, "Formidex");
  return g_product;
}

BOOL MaiIsOwnWindow(HWND hwnd) {
  // One program per process: every window that exists is this instance's.
  return hwnd && IsWindow(hwnd);
}

int MsgBoxText(HWND owner, LPCSTR text, LPCSTR caption, UINT style) {
  if (!owner) owner = GetFocus();
  if (!owner) owner = GetActiveWindow();
  if (owner && !MaiIsOwnWindow(owner)) owner = 0;
  g_fMsgBoxShown = 1;
  HWND sysModal = GetSysModalWindow();
  int answer = g_boxProc(owner, text, caption, style | MB_TASKMODAL);
  if (sysModal && IsWindow(sysModal)) SetSysModalWindow(sysModal);
  return answer;
}

int MsgBoxIdV(HWND owner, UINT stringId, UINT style, va_list args) {
  char format[kFormatSize];
  char text[kTextSize];
  if (LoadString(KrnProgramInstance(), stringId, format, sizeof format) > 0) {
    FormatBounded(text, sizeof text, format, args);
  } else {
    wsprintf(text, "Error ID %u!", stringId);
  }
  return MsgBoxText(owner, text, MsgProductName(), style);
}

int MsgBoxId(HWND owner, UINT stringId, UINT style, ...) {
  va_list args;
  va_start(args, style);
  int answer = MsgBoxIdV(owner, stringId, style, args);
  va_end(args);
  return answer;
}

int MsgErrorBox(HWND owner, UINT stringId) {
  MsgBoxId(owner, stringId, MB_TASKMODAL | MB_ICONHAND);
  return 0;
}

int UtilSprintfFar(LPSTR buffer, size_t cbBuffer, LPCSTR format, ...) {
  char local[kFarFormatSize];
  lstrcpyn(local, format ? format : "", sizeof local);
  va_list args;
  va_start(args, format);
  int n = FormatBounded(buffer, cbBuffer, local, args);
  va_end(args);
  return n;
}

int UtilFprintfFar(FILE* stream, LPCSTR format, ...) {
  char local[kFarFormatSize];
  char text[WSPRINTF_MAX];
  lstrcpyn(local, format ? format : "", sizeof local);
  va_list args;
  va_start(args, format);
  int n = FormatBounded(text, sizeof text, local, args);
  va_end(args);
  return stream ? (int)fwrite(text, 1, (size_t)n, stream) : 0;
}
