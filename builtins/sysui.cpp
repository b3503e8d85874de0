// The system built-ins that speak to the window system: sound, private profiles, help, ending the
// session, the wait cursor, yielding and pauses, colour values, dropped files, flashing a window
// and the common dialogs (file, colour and font). Owns the wait cursor's counter and the cursor
// it replaced, the pause window, the 16 custom colours of the colour dialog; the program's part
// (disabling the other windows, its per-message routine) comes through KorGetWindowHooks.
#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "builtins/args.h"
#include "builtins/strings.h"
#include "builtins/sysui.h"
#include "builtins/window.h"
#include "outline/attr.h"
#include "outline/doc.h"
#include "outline/indoc.h"
#include "outline/itype.h"
#include "outline/restable.h"
#include "outline/tree.h"
#include "platform/morven/morven.h"
#include "platform/vantor/number.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/gdi/gdi.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/user/user.h"
#include "runtime/array.h"
#include "runtime/exec.h"
#include "runtime/strheap.h"
#include "runtime/usermode.h"
#include "runtime/winctl.h"

namespace {

// ---- sound ----------------------------------------------------------------------------------------
// There is no sound driver: each function answers the value its driver gives when the device is
// not there.
struct SoundAnswer {
  int number;
  LONG result;
};
constexpr std::array<SoundAnswer, 16> kSound = {{
    {225, -1},  // OpenSound: the device is not available
    {226, TRUE},  // CloseSound
    {227, 0}, {228, 0}, {229, 0}, {230, 0}, {231, 0}, {232, 0}, {233, 0}, {234, 0}, {235, 0},
    {236, 0}, {237, 0},
    {238, 0},  // GetThresholdEvent (32 bits)
    {239, 0}, {240, 0},
}};
// Searches the table from its start; a number that is not listed answers 0, so only 225 (-1) and
// 226 (TRUE) would change if their rows were lost.
constexpr LONG SoundResult(int number) {
  for (const SoundAnswer& a : kSound)
    if (a.number == number) return a.result;
  return 0;
}
// The types after N only give each slot the argument list its callers push; the values are
// ignored. The answer is cut to 16 bits, which keeps -1 as -1.
template <int N, class... A>
short Sound(A...) {
  return (short)SoundResult(N);
}
// The form for a slot whose result is 32 bits wide; cutting it to a short as Sound does would
// leave the upper half of the caller's result undefined.
template <int N>
LONG SoundLong() {
  return SoundResult(N);
}

// ---- profiles, help, the session ------------------------------------------------------------------

constexpr int kProfileRoom = 1024;

// Answers the number of characters read, at most 1023 because the room includes the NUL. An empty
// section or key is passed as an empty string and not as null, so the call's listing forms are not
// reached. When the Receive String cannot be stored the answer is 0.
BYTE* KorGetProfileString(HSTRING section, HSTRING key, HSTRING fallback, HSTRING* out, HSTRING file, BYTE* r) {
  std::string s = KorTakeText(section), k = KorTakeText(key), d = KorTakeText(fallback), f = KorTakeText(file);
  std::vector<char> room(kProfileRoom, 0);
  int n = GetPrivateProfileString(s.c_str(), k.c_str(), d.c_str(), room.data(), kProfileRoom, f.c_str());
  if (!KorStoreString(out, std::string(room.data(), (size_t)n))) return KorNumberResult(r, 0);
  return KorNumberResult(r, n);
}
BYTE* KorGetProfileInt(HSTRING section, HSTRING key, const BYTE* fallback, HSTRING file, BYTE* r) {
  std::string s = KorTakeText(section), k = KorTakeText(key), f = KorTakeText(file);
  // The value travels as UINT and is turned back to signed below: a fallback of -1 becomes
  // 0xFFFFFFFF here and reads as -1 again in the result.
  UINT v = GetPrivateProfileInt(s.c_str(), k.c_str(), (int)KorLongOf(fallback), f.c_str());
  return KorNumberResult(r, (LONG)v);
}
WORD KorSetProfileString(HSTRING section, HSTRING key, HSTRING value, HSTRING file) {
  // All four strings are taken before any test, so a refused call has given up its references too.
  std::string s = KorTakeText(section), k = KorTakeText(key), v = KorTakeText(value), f = KorTakeText(file);
  // An empty key or value is let through and goes on as an empty string, not as null, which would
  // ask the profile call to delete.
  if (s.empty() || f.empty()) return FALSE;
  return WritePrivateProfileString(s.c_str(), k.c_str(), v.c_str(), f.c_str()) ? TRUE : FALSE;
}

WORD KorWinHelp(WORD window, HSTRING file, const BYTE* command, const BYTE* context, HSTRING key) {
  // The key is taken although it is not passed on, because the built-in has to give up its
  // reference.
  std::string f = KorTakeText(file), k = KorTakeText(key);
  UINT c = (UINT)KorLongOf(command);
  // The key travels as the address of its text, which a 32-bit data word cannot carry here; the
  // help service reads no data, so the key goes as 0 too.
  DWORD data = c == HELP_CONTEXT ? (DWORD)KorLongOf(context) : 0;
  return WinHelp((HWND)window, f.c_str(), c, data) ? TRUE : FALSE;
}

// Ends the program, never the host's session: every top-level window is asked whether the
// session may end; when none refuses they are told it ends and the run is quit.
WORD KorExitWindows(DWORD, WORD) {
  // The handles are collected before anyone is asked, since a window procedure may create or
  // destroy windows while it answers. For the same reason each handle is tested again with
  // IsWindow before every send.
  std::vector<HWND> top;
  EnumWindows([](HWND h, LPARAM p) -> BOOL {
    ((std::vector<HWND>*)p)->push_back(h);
    return TRUE;
  }, (LPARAM)&top);
  size_t asked = 0;
  bool refused = false;
  for (; asked < top.size() && !refused; asked++)
    if (IsWindow(top[asked]) && !SendMessage(top[asked], WM_QUERYENDSESSION, 0, 0)) refused = true;
  // Only windows that were asked hear the outcome, the refusing one included. If the third of five
  // refuses, asked is 3: windows 0 to 2 get WM_ENDSESSION with FALSE and the last two get nothing.
  for (size_t i = 0; i < asked; i++)
    if (IsWindow(top[i])) SendMessage(top[i], WM_ENDSESSION, refused ? FALSE : TRUE, 0);
  if (refused) return FALSE;
  PostQuitMessage(0);
  KorQuit();
  return TRUE;
}

// ---- the wait cursor ------------------------------------------------------------------------------

int g_waitCount = 0;
// True from the first switching on until the next switching off. The flag is needed beside the
// handle because the cursor that was replaced may itself be 0.
bool g_waitSaved = false;
HCURSOR g_waitFormer = 0;

// Calls do not nest: one switching off undoes any number of switchings on. With on, on, off, the
// first call saves the arrow, the second gets the wait cursor back from SetCursor and must not
// save it, and the third restores the arrow. A further off answers FALSE and leaves the cursor
// alone.
WORD KorWaitCursor(WORD on) {
  if (on) {
    HCURSOR former = SetCursor(LoadCursor(0, IDC_WAIT));
    if (!g_waitSaved) {
      g_waitFormer = former;
      g_waitSaved = true;
    }
    g_waitCount++;
    return TRUE;
  }
  if (!g_waitSaved) return FALSE;
  SetCursor(g_waitFormer);
  g_waitSaved = false;
  g_waitCount = 0;
  return TRUE;
}

// ---- yielding and pauses --------------------------------------------------------------------------

WORD KorYieldEnableBuiltin(WORD on) {
  KorYieldEnable(on ? TRUE : FALSE);
  // Switching yielding off also drops the yield window, leaving the same -1 that
  // KorYieldStopMessages sets; switching it on leaves the window as it was.
  if (!on) RunSetYieldWindow(-1);
  return TRUE;
}
WORD KorYieldQueryState() { return RunYieldEnabled() ? TRUE : FALSE; }
WORD KorYieldStartMessages(WORD window) {
  // Window 0 is accepted without a test; any other handle must belong to a living window, or
  // nothing is changed.
  if (window && !IsWindow((HWND)window)) return FALSE;
  RunSetYieldWindow(window);
  KorYieldEnable(TRUE);
  return TRUE;
}
WORD KorYieldStopMessages() {
  // Only the yield window is dropped; yielding itself, which KorYieldStartMessages switched on,
  // stays enabled.
  RunSetYieldWindow(-1);
  return TRUE;
}

constexpr char kPauseClass[] = "Fdx:Hack";
// The message loop knows the end of a wait by this id together with the hidden window's handle, so
// a program timer with the same id on another window does not end it.
constexpr UINT kPauseTimer = 1;
constexpr LONG kLongestPause = 65535;
// Kept from one pause to the next; it becomes 0 when a pause is left through a quit or a failure,
// which destroys the window.
HWND g_pause = 0;

// The class name is compared as well as the handle, because the handle of a destroyed window can
// be given to a new one. A class name longer than the buffer arrives cut to 15 characters and
// still differs from the 8 characters looked for.
bool IsPauseWindow(HWND w) {
  char name[16] = "";
  return w && IsWindow(w) && GetClassName(w, name, sizeof name) && strcmp(name, kPauseClass) == 0;
}
// Registers the class on first use and finds it registered afterwards. Each call creates a new
// window, never shown and without size, which serves only to own a timer; the caller has to
// destroy it. 0 when the class or the window cannot be made.
HWND HackWindow() {
  WNDCLASS wc = {};
  if (!GetClassInfo(KrnProgramInstance(), kPauseClass, &wc)) {
    wc.lpfnWndProc = DefWindowProc;
    wc.hInstance = KrnProgramInstance();
    wc.lpszClassName = kPauseClass;
    if (!RegisterClass(&wc)) return 0;
  }
  return CreateWindow(kPauseClass, "", WS_POPUP, 0, 0, 0, 0, 0, 0, KrnProgramInstance(), nullptr);
}
HWND PauseWindow() {
  if (IsPauseWindow(g_pause)) return g_pause;
  g_pause = HackWindow();
  return g_pause;
}

// The program's routine, when there is one, takes over the whole handling of the message, so it
// must translate and dispatch itself; the plain pair below runs only without it.
LRESULT Process(MSG* msg) {
  const KorWindowHooks* hooks = KorGetWindowHooks();
  if (hooks && hooks->processMessage) return hooks->processMessage(msg);
  TranslateMessage(msg);
  return DispatchMessage(msg);
}

// The loop of the waits on a hidden window's timer: the program's messages run until the timer
// falls due (0) or done answers true (1). A quit requested meanwhile, or an action that fails,
// calls end and leaves through the wait.
int RunMessagesOn(HWND w, UINT peek, bool (*done)(void*), void* ctx, const std::function<void()>& end) {
  for (;;) {
    // done is asked at the start of each pass and again before sleeping, so it must bear being
    // called often. A condition that changes without any message arriving is noticed only at the
    // next message or at the timer.
    if (done && done(ctx)) return 1;
    MSG msg;
    bool waiting = PeekMessage(&msg, 0, 0, 0, peek);
    if (waiting && msg.message == WM_QUIT) {
      // The peek has removed the quit message, so it is posted again for the message loops outside
      // this wait. The request is also recorded with the run, and control falls to the quit test
      // below.
      PostQuitMessage((int)msg.wParam);
      RunRequestQuit();
    } else if (waiting && msg.hwnd == w && msg.message == WM_TIMER && msg.wParam == kPauseTimer) {
      // Leaves without calling end: on this path the caller does its own cleaning up, which lets
      // KorPause keep its window for the next pause.
      return 0;
    } else if (waiting) {
      // An action that fails or quits while the wait lets it run leaves through the wait.
      if (int code = RunCatch([&] { Process(&msg); })) {
        // end has to run before RunThrow, which does not come back, so the caller's lines after
        // the wait are not reached.
        end();
        RunThrow(code);
      }
    }
    // Tested after every pass, since the message just handled may have asked for the end of the
    // run or left user mode.
    if (RunQuitRequested() || !RunIsUserMode()) {
      end();
      KorQuit();
      return 0;
    }
    // The second question to done matters because peeking can deliver sent messages, whose
    // handlers may fulfil the condition while the queue stays empty. Sleeping then could last
    // until the timer; instead the next pass returns 1.
    if (!waiting && !(done && done(ctx))) WaitMessage();
  }
}

// Lets the program's messages run until the pause window's timer falls due; a quit requested
// meanwhile ends the pause at once and is passed on.
WORD KorPause(const BYTE* msArg) {
  LONG ms = KorLongOf(msArg);
  // Brought into the range 0 to 65535 milliseconds: -5 becomes 0 and 100000 becomes 65535. A pause
  // of 0 still goes through the timer and the loop, so messages already waiting get a chance to
  // run.
  ms = ms < 0 ? 0 : ms > kLongestPause ? kLongestPause : ms;
  HWND w = PauseWindow();
  if (!w || !SetTimer(w, kPauseTimer, (UINT)ms, nullptr)) return FALSE;
  // This cleaning up runs only when the wait is left through a quit or a failure. g_pause is
  // cleared with the window so that the next pause creates a new one.
  RunMessagesOn(w, PM_REMOVE, nullptr, nullptr, [w] {
    KillTimer(w, kPauseTimer);
    DestroyWindow(w);
    g_pause = 0;
  });
  // A window timer repeats until it is killed; the window itself stays for the next pause.
  KillTimer(w, kPauseTimer);
  return TRUE;
}

// ---- colours --------------------------------------------------------------------------------------

WORD KorColorToRGB(const BYTE* colour, BYTE* red, BYTE* green, BYTE* blue) {
  // Red is the lowest byte, then green, then blue. For 16744512 (0xFF8040) the results are red 64,
  // green 128 and blue 255; a fourth byte is ignored.
  DWORD c = (DWORD)KorLongOf(colour);
  KorNumberResult(red, (LONG)(c & 0xFF));
  KorNumberResult(green, (LONG)((c >> 8) & 0xFF));
  KorNumberResult(blue, (LONG)((c >> 16) & 0xFF));
  return TRUE;
}
BYTE* KorColorFromRGB(const BYTE* red, const BYTE* green, const BYTE* blue, BYTE* r) {
  // The reverse of KorColorToRGB. Each part is cut to its low 8 bits, not limited, so 256 counts
  // as 0 and -1 as 255. The highest byte stays 0, hence the result is never negative.
  LONG c = (KorLongOf(red) & 0xFF) | (KorLongOf(green) & 0xFF) << 8 | (KorLongOf(blue) & 0xFF) << 16;
  return KorNumberResult(r, c);
}
constexpr LONG kLastSysColor = 18;
BYTE* KorColorGetSysColor(const BYTE* index, BYTE* r) {
  LONG i = KorLongOf(index);
  // An index outside 0 to 18 answers 0, which is also the value of black, so the caller cannot
  // tell the two apart.
  return KorNumberResult(r, i >= 0 && i <= kLastSysColor ? (LONG)GetSysColor((int)i) : 0);
}

// ---- dropped files --------------------------------------------------------------------------------

WORD KorDropFilesAcceptFiles(WORD window, WORD accept) {
  HWND w = (HWND)window;
  if (!IsWindow(w)) return FALSE;
  DragAcceptFiles(w, accept ? TRUE : FALSE);
  // The extended style bit is kept in step with the acceptance just set; the other style bits are
  // carried over unchanged.
  LONG ex = GetWindowLong(w, GWL_EXSTYLE);
  SetWindowLong(w, GWL_EXSTYLE, accept ? ex | WS_EX_ACCEPTFILES : ex & ~(LONG)WS_EX_ACCEPTFILES);
  return TRUE;
}
WORD KorDropFilesQueryPoint(WORD window, BYTE* x, BYTE* y) {
  HDROP drop = RunDropBeingHandled((HWND)window);
  POINT pt = {};
  // Outside the handling of a drop by this window there is no drop handle; x and y then keep their
  // values.
  if (!drop) return FALSE;
  DragQueryPoint(drop, &pt);
  KorNumberResult(x, pt.x);
  KorNumberResult(y, pt.y);
  return TRUE;
}
constexpr UINT kDroppedName = 260;   // 259 characters and the NUL
BYTE* KorDropFilesQueryFiles(WORD window, HARRAY array, BYTE* r) {
  HDROP drop = RunDropBeingHandled((HWND)window);
  BYTE kind = 0;
  LONG lower = 0, upper = 0;
  if (!drop || !ArrGetInfo(array, &kind, nullptr, &lower, &upper) || kind != ARRK_STRING)
    return KorNumberResult(r, 0);
  // The index 0xFFFF asks for the number of files instead of a name.
  UINT count = DragQueryFile(drop, 0xFFFF, nullptr, 0);
  // The array only grows: bounds 0 to 2 with five files become 0 to 4, while an array that is
  // already large enough keeps its bounds and the elements past the last file.
  if (count && upper < (LONG)count - 1) ArrSetBounds(array, lower, (LONG)count - 1);
  LONG stored = 0;
  for (UINT i = 0; i < count; i++) {
    char name[kDroppedName] = "";
    DragQueryFile(drop, i, name, sizeof name);
    HSTRING h = KorNewString(name);
    // A stored element takes over the new string's reference; when storing fails the reference is
    // still held here and has to be released. The answer then counts the names stored up to that
    // point.
    if (!h || !ArrSetElement(sizeof h, &h, (LONG)i, array)) {
      if (h) HSRelease(h);
      break;
    }
    stored++;
  }
  return KorNumberResult(r, stored);
}

WORD KorFlashWindow(WORD window, WORD invert) {
  HWND w = (HWND)window;
  if (!IsWindow(w)) return FALSE;
  RECT rc;
  GetClientRect(w, &rc);
  HDC dc = GetDC(w);
  if (dc) {
    // Ten passes of a dotted pattern, red and green by turns, the last green.
    for (int pass = 0; pass < 10; pass++) {
      COLORREF c = pass % 2 ? 0x00FF00 : 0x0000FF;
      // Every fourth pixel in both directions is set, so an area of 8 by 8 gets 4 pixels in each
      // pass, at 0 and 4. The passes draw on the same pixels, which makes them change colour in
      // place.
      for (int y = rc.top; y < rc.bottom; y += 4)
        for (int x = rc.left; x < rc.right; x += 4) SetPixel(dc, x, y, c);
    }
    ReleaseDC(w, dc);
  }
  // FlashWindow answers whether the window was active before the call, not whether it succeeded,
  // and that answer is handed on.
  return FlashWindow(w, invert ? TRUE : FALSE) ? TRUE : FALSE;
}

// ---- colours, fonts, pictures, cursors and drag of the engine's windows -----------------------

const KorSystemUiHooks* g_ui = nullptr;

// The gate for everything done through g_ui: when it answers true the hooks are set, so callers
// use g_ui after it without a test of their own.
bool Engine(HWND w) { return g_ui && IsWindow(w) && g_ui->isEngineWindow(w); }

// 5 and 8 are the system's indices for window background and window text; 100 and 101 lie outside
// the system's range and are answered by messages to a column or a picture.
enum : LONG { kIndexWindow = 5, kIndexWindowText = 8, kIndexCellText = 100, kIndexTransparent = 101 };
enum : WORD { kObjPushButton = 6, kObjColumn = 13, kObjPicture = 18, kObjOptionButton = 20 };
enum : UINT {
  kMsgSetCellColour = 1092, kMsgGetCellColour = 1093, kMsgPicSetFit = 1575, kMsgPicSetTransparent = 1579,
  kMsgPicKind = 1580, kMsgPicTransparent = 1582, kMsgPicSize = 1587, kMsgPicBytes = 1588, kMsgPicDescription = 1592,
};

WORD KorColorSet(WORD window, const BYTE* indexArg, const BYTE* colourArg) {
  HWND w = (HWND)window;
  if (!Engine(w)) return FALSE;
  LONG index = KorLongOf(indexArg);
  DWORD colour = (DWORD)KorLongOf(colourArg);
  switch (index) {
    case kIndexCellText:
      return RunObjType(w) == kObjColumn && SendMessage(w, kMsgSetCellColour, TRUE, (LPARAM)colour) ? TRUE : FALSE;
    case kIndexTransparent:
      return RunObjType(w) == kObjPicture && SendMessage(w, kMsgPicSetTransparent, 0, (LPARAM)colour) ? TRUE : FALSE;
    case kIndexWindow:
    case kIndexWindowText: {
      // setColors takes both colours at once, so the present pair is read first and only the one
      // asked for is replaced; otherwise setting the text would reset the background.
      DWORD text = 0, background = 0;
      g_ui->getOwnColors(w, &text, &background);
      (index == kIndexWindow ? background : text) = colour;
      return g_ui->setColors(w, text, background) ? TRUE : FALSE;
    }
  }
  return FALSE;
}
BYTE* KorColorGet(WORD window, const BYTE* indexArg, BYTE* r) {
  HWND w = (HWND)window;
  // 0 stands for a foreign window, an unknown index and an object of the wrong type, and is also a
  // valid colour (black).
  if (!Engine(w)) return KorNumberResult(r, 0);
  LONG index = KorLongOf(indexArg);
  COLORREF text = 0, background = 0;
  switch (index) {
    case kIndexCellText:
      return KorNumberResult(r, RunObjType(w) == kObjColumn ? (LONG)SendMessage(w, kMsgGetCellColour, 0, 0) : 0);
    case kIndexTransparent:
      return KorNumberResult(r, RunObjType(w) == kObjPicture ? (LONG)SendMessage(w, kMsgPicTransparent, 0, 0) : 0);
    case kIndexWindow:
    case kIndexWindowText:
      g_ui->getColors(w, &text, &background);
      return KorNumberResult(r, (LONG)(index == kIndexWindow ? background : text));
  }
  return KorNumberResult(r, 0);
}

// Both the room for a face name and the width of one entry in the list KorFontGetNames reads, so
// changing it would shift every name after the first.
constexpr int kFaceSize = 32;

WORD KorFontSet(WORD window, HSTRING faceArg, const BYTE* size, const BYTE* enhancement) {
  // Taken before the window is tested, so that a refused call releases the string as well.
  std::string face = KorTakeText(faceArg);
  HWND w = (HWND)window;
  if (!Engine(w)) return FALSE;
  return g_ui->setFont(w, face.c_str(), (int)KorLongOf(size), (WORD)KorLongOf(enhancement)) ? TRUE : FALSE;
}
WORD KorFontGet(WORD window, HSTRING* face, BYTE* size, BYTE* enhancement) {
  HWND w = (HWND)window;
  char name[kFaceSize + 1] = "";
  int points = 0;
  WORD style = 0;
  if (!Engine(w) || !g_ui->getFont(w, name, sizeof name, &points, &style)) return FALSE;
  // The face is stored before the numbers are written; if that fails, size and enhancement keep
  // their former values.
  if (!KorStoreString(face, name)) return FALSE;
  KorNumberResult(size, points);
  KorNumberResult(enhancement, style);
  return TRUE;
}

// The elements 0 .. count - 1 of the array hold the list; a nonzero lower bound becomes 0 first.
bool ResetToZero(HARRAY array, BYTE want) {
  BYTE kind = 0;
  LONG lower = 0, upper = 0;
  if (!ArrGetInfo(array, &kind, nullptr, &lower, &upper) || kind != want) return false;
  // The number of elements is kept while the range moves: bounds 3 to 7 become 0 to 4. The old
  // elements are released before the move. An array that already starts at 0 keeps its elements,
  // so those beyond a shorter list retain their old values.
  if (lower != 0) {
    ArrReleaseElements(array, lower, upper);
    if (!ArrSetBounds(array, 0, upper - lower)) return false;
  }
  return true;
}
// Only the low 11 bits of the list's first word are the count of faces, at most 2047.
enum : WORD { kFaceCountMask = 0x7FF };
// The distance between two entries of the size list; only the first word of an entry, the size, is
// read.
constexpr int kSizeEntry = 52;

BYTE* KorFontGetNames(const BYTE* list, HARRAY array, BYTE* r) {
  if (!g_ui || !ResetToZero(array, ARRK_STRING)) return KorNumberResult(r, 0);
  // The block belongs to this function once it is returned, so it is unlocked and freed here on
  // every path, including after an element could not be stored.
  HGLOBAL block = g_ui->fontFaces((WORD)KorLongOf(list));
  const BYTE* p = block ? (const BYTE*)GlobalLock(block) : nullptr;
  LONG count = 0;
  if (p) {
    WORD n = GetWord(p, 0) & kFaceCountMask;
    for (WORD i = 0; i < n; i++) {
      // Entries follow the 2-byte count without gaps: the third name (i = 2) starts at byte 66. A
      // name that fills all 32 bytes has no NUL, hence the bounded length below.
      const char* name = (const char*)p + 2 + i * kFaceSize;
      HSTRING h = KorNewString(std::string(name, strnlen(name, kFaceSize)));
      if (!h || !ArrSetElement(sizeof h, &h, i, array)) {
        if (h) HSRelease(h);
        break;
      }
      count++;
    }
    GlobalUnlock(block);
  }
  if (block) GlobalFree(block);
  return KorNumberResult(r, count);
}
BYTE* KorFontGetSizes(const BYTE* list, HSTRING faceArg, HARRAY array, BYTE* r) {
  std::string face = KorTakeText(faceArg);
  if (!g_ui || !ResetToZero(array, ARRK_NUMBER)) return KorNumberResult(r, 0);
  HGLOBAL block = g_ui->fontSizes((WORD)KorLongOf(list), face.c_str());
  const BYTE* p = block ? (const BYTE*)GlobalLock(block) : nullptr;
  LONG count = 0;
  if (p) {
    // Unlike the face list, the whole word is the count here.
    WORD n = GetWord(p, 0);
    for (WORD i = 0; i < n; i++) {
      BYTE number[NUM_SIZE];
      NumFromLong(number, GetWord(p, 2 + i * kSizeEntry));
      // Numbers carry no reference, so a failed store leaves nothing to release.
      if (!ArrSetElement(NUM_SIZE, number, i, array)) break;
      count++;
    }
    GlobalUnlock(block);
  }
  if (block) GlobalFree(block);
  return KorNumberResult(r, count);
}

// Pictures, option buttons and push buttons hold pictures.
bool HoldsPicture(HWND w) {
  if (!Engine(w)) return false;
  WORD type = RunObjType(w);
  return type == kObjPicture || type == kObjOptionButton || type == kObjPushButton;
}
// kPicMemory is combined with one of the kinds icon, bitmap or object; kPicFile and kPicClear are
// passed alone.
enum : WORD { kPicFile = 1, kPicMemory = 2, kPicIcon = 4, kPicBitmap = 8, kPicClear = 16, kPicObject = 32 };
enum : LONG { kFormatBitmap = 1, kFormatIcon = 2, kFormatObject = 3 };

WORD KorPicSetFile(WORD window, HSTRING fileArg) {
  std::string file = KorTakeText(fileArg);
  HWND w = (HWND)window;
  if (!HoldsPicture(w) || file.empty()) return FALSE;
  // The size counts the closing NUL: "logo.bmp" is passed with 9.
  return g_ui->setPicture(w, kPicFile, file.c_str(), (DWORD)file.size() + 1, FALSE) ? TRUE : FALSE;
}
WORD KorPicSetString(WORD window, const BYTE* formatArg, HSTRING data) {
  HWND w = (HWND)window;
  LONG format = KorLongOf(formatArg);
  // Any format other than 1, 2 or 3 gives kind 0, which refuses the call below without touching
  // the picture.
  WORD kind = format == kFormatBitmap ? kPicBitmap : format == kFormatIcon ? kPicIcon
            : format == kFormatObject ? kPicObject : 0;
  LONG size = 0;
  const char* p = data ? HSLock(data, &size) : nullptr;
  BOOL ok = FALSE;
  if (HoldsPicture(w) && kind) {
    // All of the string's bytes: a picture's bytes (KorPicGetString) fill the string to its last
    // byte, and the loaders read no further than their headers say. A string of less than 2
    // bytes clears the picture.
    if (!p || size < 2) ok = g_ui->setPicture(w, kPicClear, nullptr, 0, TRUE);
    else ok = g_ui->setPicture(w, kPicMemory | kind, p, (DWORD)size, FALSE);
  }
  // The picture is set from the locked bytes, so unlocking waits until then, and the release comes
  // last. Refused calls run through here too, because the string's reference must be given up in
  // any case.
  if (p) HSUnlock(data);
  if (data) HSRelease(data);
  return ok ? TRUE : FALSE;
}
WORD KorPicClear(WORD window) {
  HWND w = (HWND)window;
  return HoldsPicture(w) && g_ui->setPicture(w, kPicClear, nullptr, 0, TRUE) ? TRUE : FALSE;
}
enum : LONG { kFitSizeToFit = 1, kFitBestFit = 2, kFitScale = 3 };
WORD KorPicSetFit(WORD window, const BYTE* fitArg, const BYTE* xScale, const BYTE* yScale) {
  HWND w = (HWND)window;
  if (!HoldsPicture(w)) return FALSE;
  LONG fit = KorLongOf(fitArg);
  // The built-in's fit values are renumbered for the message: 1 becomes 2, 2 becomes 4, 3 becomes
  // 1 and anything else 0.
  WPARAM code = fit == kFitSizeToFit ? 2 : fit == kFitBestFit ? 4 : fit == kFitScale ? 1 : 0;
  // The horizontal scale goes in the low word and the vertical one in the high word: 50 and 200
  // travel as 0x00C80032.
  LPARAM scales = MAKELONG((WORD)KorLongOf(xScale), (WORD)KorLongOf(yScale));
  return SendMessage(w, kMsgPicSetFit, code, scales) ? TRUE : FALSE;
}
BYTE* KorPicGetDescription(WORD window, HSTRING* out, const BYTE* maxArg, BYTE* r) {
  HWND w = (HWND)window;
  LONG max = KorLongOf(maxArg);
  if (!Engine(w) || RunObjType(w) != kObjPicture || max < 0) return KorNumberResult(r, 0);
  std::vector<char> text((size_t)max + 1, 0);
  LONG n = (LONG)SendMessage(w, kMsgPicDescription, (WPARAM)(max + 1), (LPARAM)text.data());
  // The reply is held within 0 and max, so that the length taken from the buffer below stays
  // inside it.
  n = n < 0 ? 0 : n > max ? max : n;
  if (!KorStoreString(out, std::string(text.data(), strnlen(text.data(), (size_t)n)))) return KorNumberResult(r, 0);
  return KorNumberResult(r, n);
}
// The image a template of the outline holds: the resource the compile loaded from the file its
// "File Name:" names (the bitmap, icon or cursor item's own resource entry), with its type.
// Empty when the value is no item of the outline, the type is not the one required (0: any), or
// it holds no loaded resource.
struct TemplateImage {
  std::vector<BYTE> bytes;
  WORD type = 0;
};
TemplateImage ReadTemplateImage(DWORD value, WORD requiredType) {
  TemplateImage image;
  HITEM item = (HITEM)value;
  // The value comes from the application and may be any number, so it is checked against the
  // current document before the item's type is read.
  if (!OutlIsValidItemInDoc(DocGetCurrent(), item) || (requiredType && OutlItemType(item) != requiredType)) return image;
  WORD entry = AttrGetResourceInDoc(0, item, ATTR_OWN);
  DWORD size = 0;
  // The type may be filled in although no data follows; callers therefore have to look at the size
  // of bytes too.
  BYTE* data = entry && ResGetType(0, entry, &image.type) ? ResGetData(0, entry, &size) : nullptr;
  if (data) image.bytes.assign(data, data + size);
  // The image holds its own copy, so the loaded data is freed at once.
  if (data) MemFreeHeadered(data);
  return image;
}
WORD KorPicSet(WORD window, DWORD templ, const BYTE* formatArg) {
  HWND w = (HWND)window;
  LONG format = KorLongOf(formatArg);
  if (!HoldsPicture(w) || format < 0 || format > kFormatObject) return FALSE;
  // Format 0 accepts any item, icon needs an icon item, and both bitmap and object need a bitmap
  // item.
  WORD required = format == 0 ? 0 : format == kFormatIcon ? (WORD)ITYP_ResIcon : (WORD)ITYP_ResBitmap;
  TemplateImage image = ReadTemplateImage(templ, required);
  // The kind follows the type of the stored resource, not the format asked for: a bitmap item
  // whose resource is RES_PASTEFROM is set as an object even with format 1.
  WORD kind = image.type == RES_BITMAP ? kPicBitmap : image.type == RES_ICON ? kPicIcon
            : image.type == RES_PASTEFROM ? kPicObject : 0;
  if (!kind || image.bytes.size() < 2) return FALSE;
  return g_ui->setPicture(w, kPicMemory | kind, image.bytes.data(), (DWORD)image.bytes.size(), FALSE) ? TRUE : FALSE;
}
// The content's bytes when it has the kind asked for; a bitmap asked for as an object comes after
// the object store's static-object header.
BYTE* KorPicGetString(WORD window, const BYTE* formatArg, HSTRING* out, BYTE* r) {
  HWND w = (HWND)window;
  LONG format = KorLongOf(formatArg);
  if (!HoldsPicture(w) || format < kFormatBitmap || format > kFormatObject) return KorNumberResult(r, 0);
  LONG kind = (LONG)SendMessage(w, kMsgPicKind, 0, 0);
  WORD want = format == kFormatBitmap ? kPicBitmap : format == kFormatIcon ? kPicIcon : kPicObject;
  // A bitmap asked for as an object goes behind a static-object header of the object store.
  BYTE header[100];
  int headerSize = 0;
  DWORD size = 0;
  // size stays 0, and the result empty, unless the content has the wanted kind or is a bitmap
  // wanted as an object.
  if (kind == want || (kind == kPicBitmap && want == kPicObject)) size = (DWORD)SendMessage(w, kMsgPicSize, 0, 0);
  if (size && kind != want) {
    headerSize = MRVNCREATESTATICOBJECTHEADER(size, header, sizeof header);
    if (!headerSize) size = 0;
  }
  // Never empty: without any content one zero byte remains, which becomes the string stored below
  // while the number answered is 0.
  std::vector<BYTE> bytes(headerSize + size ? headerSize + size : 1, 0);
  memcpy(bytes.data(), header, (size_t)headerSize);
  if (size) size = (DWORD)SendMessage(w, kMsgPicBytes, (WPARAM)size, (LPARAM)(bytes.data() + headerSize));
  // The header counts in the result only when the picture's bytes were delivered: 500 bytes behind
  // a header of 40 give a string of 540 and the answer 540.
  if (size) size += (DWORD)headerSize;
  KorClearString(out);
  KorSetVar(out, KorNewBytes(bytes.data(), (LONG)(size ? size : 1)));
  return KorNumberResult(r, KorVar(out) ? (LONG)size : 0);
}

WORD KorCursorSetFile(WORD window, HSTRING fileArg, const BYTE* kind) {
  std::string file = KorTakeText(fileArg);
  HWND w = (HWND)window;
  if (!Engine(w) || file.empty()) return FALSE;
  BOOL icon = FALSE;
  HCURSOR c = g_ui->loadCursorFile(file.c_str(), &icon);
  // The loader reports through icon which sort of image it found, and setCursor needs that flag
  // together with the handle.
  return c && g_ui->setCursor(w, c, (int)KorLongOf(kind), icon) ? TRUE : FALSE;
}
WORD KorCursorSetString(WORD window, HSTRING data, const BYTE* kind) {
  HWND w = (HWND)window;
  LONG size = 0;
  const char* p = data ? HSLock(data, &size) : nullptr;
  BOOL ok = FALSE;
  // The image is loaded while the string is locked; fewer than 2 bytes are refused, but the string
  // is still unlocked and released below.
  if (Engine(w) && p && size >= 2) {
    BOOL icon = FALSE;
    HCURSOR c = g_ui->loadCursorImage((const BYTE*)p, (DWORD)size, &icon);
    ok = c && g_ui->setCursor(w, c, (int)KorLongOf(kind), icon);
  }
  if (p) HSUnlock(data);
  if (data) HSRelease(data);
  return ok ? TRUE : FALSE;
}
// A system cursor id, or a "Cursor:" item of the outline (a value above 0xFFFF) whose loaded
// resource holds the image.
WORD KorCursorSet(WORD window, DWORD cursor, const BYTE* kind) {
  HWND w = (HWND)window;
  if (!Engine(w)) return FALSE;
  BOOL icon = FALSE;
  HCURSOR c = 0;
  if (cursor > 0xFFFF) {
    TemplateImage image = ReadTemplateImage(cursor, ITYP_ResCursor);
    if (image.bytes.size() >= 2) c = g_ui->loadCursorImage(image.bytes.data(), (DWORD)image.bytes.size(), &icon);
  } else {
    c = LoadCursor(0, MAKEINTRESOURCE((WORD)cursor));
  }
  return c && g_ui->setCursor(w, c, (int)KorLongOf(kind), icon) ? TRUE : FALSE;
}
WORD KorCursorClear(WORD window, const BYTE* kind) {
  HWND w = (HWND)window;
  return Engine(w) && g_ui->setCursor(w, 0, (int)KorLongOf(kind), FALSE) ? TRUE : FALSE;
}

WORD KorDragDropStart(WORD window) {
  HWND w = (HWND)window;
  if (!Engine(w)) return FALSE;
  POINT pt = {};
  GetCursorPos(&pt);
  ScreenToClient(w, &pt);
  // The point is packed as two 16-bit halves in the window's client coordinates.
  return g_ui->dragStart(w, MAKELONG((WORD)pt.x, (WORD)pt.y)) ? TRUE : FALSE;
}
WORD KorDragDropStop() { return g_ui && g_ui->dragStop() ? TRUE : FALSE; }
WORD KorDragDropGetSource(WORD* window, BYTE* x, BYTE* y) {
  HWND source = 0;
  LONG point = 0;
  if (!g_ui || !g_ui->dragSource(&source, &point)) return FALSE;
  SetWord(window, 0, (WORD)source);
  // The halves are read back as signed: a stored 0xFFFD gives -3, a point left of or above the
  // window's client area.
  KorNumberResult(x, (short)LOWORD(point));
  KorNumberResult(y, (short)HIWORD(point));
  return TRUE;
}
WORD KorDragDropGetTarget(WORD* window, BYTE* x, BYTE* y) {
  HWND target = 0;
  DWORD point = 0;
  bool ok = g_ui && g_ui->dragTarget(&target, &point) && target;
  // Without a target the window and both coordinates are set to 0, whereas KorDragDropGetSource
  // leaves its results untouched when it fails.
  SetWord(window, 0, ok ? (WORD)target : 0);
  KorNumberResult(x, ok ? (short)LOWORD(point) : 0);
  KorNumberResult(y, ok ? (short)HIWORD(point) : 0);
  return ok ? TRUE : FALSE;
}
WORD KorDragDropEnableDrop() { return g_ui && g_ui->dragDropAllowed(TRUE) ? TRUE : FALSE; }
WORD KorDragDropDisableDrop() { return g_ui && g_ui->dragDropAllowed(FALSE) ? TRUE : FALSE; }

}  // namespace

// Runs the program's messages until done answers true (TRUE) or ms have passed (FALSE); FALSE also
// when no window or timer can be had. Each call has its own hidden window, so a wait begun by a
// message inside another wait does not disturb the outer timer.
BOOL KorWaitMessages(UINT ms, bool (*done)(void* ctx), void* ctx) {
  HWND w = HackWindow();
  if (!w) return FALSE;
  // The time is held between 1 and 65535 milliseconds; 0 becomes 1.
  if (!SetTimer(w, kPauseTimer, ms ? std::min<UINT>(ms, 0xFFFF) : 1, nullptr)) {
    DestroyWindow(w);
    return FALSE;
  }
  // Given to the loop for the ways out that do not return here, and called once more directly for
  // the ordinary end.
  auto end = [w] {
    KillTimer(w, kPauseTimer);
    DestroyWindow(w);
  };
  int answer = RunMessagesOn(w, PM_REMOVE | PM_NOYIELD, done, ctx, end);
  end();
  return answer == 1;
}

BOOL KorWaitCursorIsOn() { return g_waitSaved; }
void KorWaitCursorOff() { KorWaitCursor(FALSE); }

// The pointer is kept, not the contents, so the hooks must live as long as they are set. With
// null, the built-ins that need them answer FALSE or 0.
void KorSetSystemUiHooks(const KorSystemUiHooks* hooks) { g_ui = hooks; }

namespace {

// ---- the common dialogs ---------------------------------------------------------------------------

// The other windows are disabled while a common dialog runs; afterwards they are enabled again,
// the focus goes back and every window is repainted.
class DialogScope {
 public:
  // The focus is read before the other windows are disabled, since disabling the window that has
  // it can take it away.
  DialogScope() : focus_(GetFocus()) {
    const KorWindowHooks* hooks = KorGetWindowHooks();
    if (hooks && hooks->disableOtherWindows) list_ = hooks->disableOtherWindows(0, FALSE, 0);
  }
  ~DialogScope() {
    const KorWindowHooks* hooks = KorGetWindowHooks();
    // Enabling comes before the focus is given back, because a disabled window cannot take the
    // focus. The list handed over is the one the constructor received.
    if (hooks && hooks->disableOtherWindows) hooks->disableOtherWindows(0, TRUE, list_);
    if (focus_ && IsWindow(focus_)) SetFocus(focus_);
    EnumWindows([](HWND h, LPARAM) -> BOOL {
      UpdateWindow(h);
      return TRUE;
    }, 0);
  }
  // A copy would hand the same list back twice and enable the windows too early.
  DialogScope(const DialogScope&) = delete;
  DialogScope& operator=(const DialogScope&) = delete;

 private:
  HWND focus_;
  HLOCAL list_ = 0;
};

// A handle that is no longer a window becomes 0, so the dialog opens without an owner.
HWND Owner(WORD window) { return IsWindow((HWND)window) ? (HWND)window : 0; }

// The filter strings: count elements from the array's lower bound, NUL-separated, a second NUL
// at the end. FALSE for an odd count or an array without that many Strings.
bool Filters(HARRAY array, LONG count, std::string* out) {
  BYTE kind = 0;
  LONG lower = 0, upper = 0;
  // The strings come in pairs of a description and its pattern, which is why an odd count is
  // refused.
  if (count < 0 || count % 2 || !ArrGetInfo(array, &kind, nullptr, &lower, &upper) || kind != ARRK_STRING ||
      upper - lower + 1 < count)
    return false;
  out->clear();
  for (LONG i = 0; i < count; i++) {
    HSTRING h = 0;
    WORD length = sizeof h;
    if (!ArrGetElement(&length, &h, lower + i, array)) return false;
    LONG size = 0;
    const char* p = h ? HSLock(h, &size) : nullptr;
    if (p) {
      // A string's size includes its NUL, so one byte less is the most that can be text; an
      // earlier NUL ends it sooner.
      out->append(p, strnlen(p, size > 0 ? (size_t)size - 1 : 0));
      HSUnlock(h);
    }
    // Added for a null string as well, so the pairs stay aligned. "Text" and "*.txt" give 4 + 1 +
    // 5 + 1 bytes, and the NUL after the loop makes 12.
    out->push_back('\0');
  }
  out->push_back('\0');
  return true;
}

constexpr size_t kInitialName = 255;
constexpr DWORD kPathRoom = 260;

WORD FileDialog(bool save, WORD window, HSTRING titleArg, HARRAY array, const BYTE* countArg, BYTE* index,
                HSTRING* path, HSTRING* file) {
  std::string title = KorTakeText(titleArg), filters;
  if (!Filters(array, KorLongOf(countArg), &filters)) return FALSE;
  char full[kPathRoom] = "", name[kPathRoom] = "";
  {
    LONG size = 0;
    HSTRING initial = KorVar(path);
    const char* p = initial ? HSLock(initial, &size) : nullptr;
    if (p) {
      // path also brings in the name to start with. At most 255 characters are copied into a
      // zeroed buffer of 260, so the text stays terminated.
      strncpy(full, p, std::min(kInitialName, strnlen(p, size > 0 ? (size_t)size - 1 : 0)));
      HSUnlock(initial);
    }
  }
  OPENFILENAME ofn = {};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = Owner(window);
  // A count of 0 leaves only the final NUL, a size of 1, and the dialog then gets no filter at
  // all.
  ofn.lpstrFilter = filters.size() > 1 ? filters.c_str() : nullptr;
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = full;
  ofn.nMaxFile = kPathRoom;
  ofn.lpstrFileTitle = name;
  ofn.nMaxFileTitle = kPathRoom;
  ofn.lpstrTitle = title.empty() ? nullptr : title.c_str();
  ofn.Flags = OFN_HIDEREADONLY;
  BOOL ok;
  {
    DialogScope scope;
    auto run = [&] { return save ? GetSaveFileName(&ofn) : GetOpenFileName(&ofn); };
    ok = run();
    // A starting name the dialog cannot accept keeps it from opening, so it is tried once more
    // with an empty name. A cancel reports no such error and is not repeated.
    if (!ok && full[0] && CommDlgExtendedError() == FNERR_INVALIDFILENAME) {
      full[0] = 0;
      ok = run();
    }
  }
  if (!ok) return FALSE;
  // Both strings are stored or both are cleared, so the caller does not see a path without its
  // file name.
  if (!KorStoreString(path, full) || !KorStoreString(file, name)) {
    KorClearString(path);
    KorClearString(file);
    return FALSE;
  }
  KorNumberResult(index, (LONG)ofn.nFilterIndex);
  return TRUE;
}
WORD KorDlgOpenFile(WORD window, HSTRING title, HARRAY filters, const BYTE* count, BYTE* index, HSTRING* path,
                    HSTRING* file) {
  return FileDialog(false, window, title, filters, count, index, path, file);
}
WORD KorDlgSaveFile(WORD window, HSTRING title, HARRAY filters, const BYTE* count, BYTE* index, HSTRING* path,
                    HSTRING* file) {
  return FileDialog(true, window, title, filters, count, index, path, file);
}

// Starts as sixteen whites. The dialog writes the user's mixtures back into this array, so they
// are offered again the next time during the same run.
std::array<COLORREF, 16> g_customColours = [] {
  std::array<COLORREF, 16> c;
  c.fill(0xFFFFFF);
  return c;
}();

WORD KorDlgChooseColor(WORD window, BYTE* colour) {
  CHOOSECOLOR cc = {};
  cc.lStructSize = sizeof cc;
  cc.hwndOwner = Owner(window);
  cc.rgbResult = (COLORREF)KorLongOf(colour) & 0xFFFFFF;
  cc.lpCustColors = g_customColours.data();
  cc.Flags = CC_FULLOPEN;
  BOOL ok;
  {
    DialogScope scope;
    ok = ChooseColor(&cc);
  }
  if (!ok) return FALSE;
  KorNumberResult(colour, (LONG)cc.rgbResult);
  return TRUE;
}

enum : LONG { kEnhItalic = 2, kEnhUnderline = 4, kEnhBold = 8, kEnhStrikeOut = 0x10 };
constexpr LONG kBoldWeight = 700;

WORD KorDlgChooseFont(WORD window, HSTRING* face, BYTE* size, BYTE* enhancement, BYTE* colour) {
  LOGFONT lf = {};
  CHOOSEFONT cf = {};
  cf.lStructSize = sizeof cf;
  cf.hwndOwner = Owner(window);
  cf.lpLogFont = &lf;
  cf.Flags = CF_SCREENFONTS | CF_EFFECTS;
  cf.rgbColors = (COLORREF)KorLongOf(colour) & 0xFFFFFF;
  BOOL ok;
  {
    DialogScope scope;
    ok = ChooseFont(&cf);
  }
  if (!ok) return FALSE;
  // The length is bounded because the name may fill its field without a NUL.
  if (!KorStoreString(face, std::string(lf.lfFaceName, strnlen(lf.lfFaceName, sizeof lf.lfFaceName)))) {
    KorClearString(face);
    return FALSE;
  }
  // Adds one bit for each effect: bold italic is 8 + 2 = 10. Bold counts only at a weight of
  // exactly 700; a heavier or semi-bold face is reported without it.
  LONG e = (lf.lfItalic ? kEnhItalic : 0) | (lf.lfWeight == kBoldWeight ? kEnhBold : 0) |
           (lf.lfUnderline ? kEnhUnderline : 0) | (lf.lfStrikeOut ? kEnhStrikeOut : 0);
  KorNumberResult(enhancement, e);
  // The dialog gives tenths of a point, rounded here to whole points: 94 becomes 9 and 97 becomes
  // 10.
  KorNumberResult(size, (cf.iPointSize + 5) / 10);
  KorNumberResult(colour, (LONG)cf.rgbColors);
  return TRUE;
}

}  // namespace

// Hands the flags on unchanged, so the caller has to combine them as the picture built-ins do.
// HoldsPicture must come first, since it also proves that the hooks are set.
BOOL KorSetWindowPicture(HWND hwnd, WORD flags, const void* data, DWORD size) {
  return HoldsPicture(hwnd) && g_ui->setPicture(hwnd, flags, data, size, FALSE);
}

void KorFillSystemUiBuiltins(FARPROC* t) {
  // Built-in numbers count from 1 and the table from 0, hence the - 1 throughout; the highest
  // number here is 578, so the table needs at least that many entries. For the sound slots the
  // template's number has to equal the slot's, as it selects the answer.
  t[225 - 1] = KrnProc(&Sound<225>);
  t[226 - 1] = KrnProc(&Sound<226>);
  t[227 - 1] = KrnProc(&Sound<227, short, short>);
  t[228 - 1] = KrnProc(&Sound<228, short, short, short, short>);
  t[229 - 1] = KrnProc(&Sound<229, short, short, short, short, short>);
  t[230 - 1] = KrnProc(&Sound<230, short, short, short>);
  t[231 - 1] = KrnProc(&Sound<231, short, short>);
  t[232 - 1] = KrnProc(&Sound<232, short, LONG, short>);
  t[233 - 1] = KrnProc(&Sound<233>);
  t[234 - 1] = KrnProc(&Sound<234>);
  t[235 - 1] = KrnProc(&Sound<235, short>);
  t[236 - 1] = KrnProc(&Sound<236>);
  t[237 - 1] = KrnProc(&Sound<237, short>);
  // The one sound slot that uses the 32-bit form.
  t[238 - 1] = KrnProc(&SoundLong<238>);
  t[239 - 1] = KrnProc(&Sound<239>);
  t[240 - 1] = KrnProc(&Sound<240, short, short>);
  t[525 - 1] = KrnProc(&KorGetProfileString);
  t[556 - 1] = KrnProc(&KorGetProfileInt);
  t[555 - 1] = KrnProc(&KorSetProfileString);
  t[251 - 1] = KrnProc(&KorWinHelp);
  t[100 - 1] = KrnProc(&KorExitWindows);
  t[37 - 1] = KrnProc(&KorWaitCursor);
  t[267 - 1] = KrnProc(&KorYieldEnableBuiltin);
  t[268 - 1] = KrnProc(&KorYieldQueryState);
  t[351 - 1] = KrnProc(&KorYieldStartMessages);
  t[352 - 1] = KrnProc(&KorYieldStopMessages);
  t[219 - 1] = KrnProc(&KorPause);
  t[291 - 1] = KrnProc(&KorColorToRGB);
  t[292 - 1] = KrnProc(&KorColorFromRGB);
  t[293 - 1] = KrnProc(&KorColorGetSysColor);
  t[333 - 1] = KrnProc(&KorDropFilesAcceptFiles);
  t[512 - 1] = KrnProc(&KorDropFilesQueryPoint);
  t[513 - 1] = KrnProc(&KorDropFilesQueryFiles);
  t[572 - 1] = KrnProc(&KorFlashWindow);
  t[464 - 1] = KrnProc(&KorDlgOpenFile);
  t[328 - 1] = KrnProc(&KorDlgSaveFile);
  t[178 - 1] = KrnProc(&KorDlgChooseColor);
  t[465 - 1] = KrnProc(&KorDlgChooseFont);
  t[289 - 1] = KrnProc(&KorColorSet);
  t[290 - 1] = KrnProc(&KorColorGet);
  t[294 - 1] = KrnProc(&KorFontSet);
  t[295 - 1] = KrnProc(&KorFontGet);
  t[296 - 1] = KrnProc(&KorFontGetSizes);
  t[297 - 1] = KrnProc(&KorFontGetNames);
  t[347 - 1] = KrnProc(&KorPicClear);
  t[348 - 1] = KrnProc(&KorPicSetFile);
  t[349 - 1] = KrnProc(&KorPicSetFit);
  t[350 - 1] = KrnProc(&KorPicSetString);
  t[578 - 1] = KrnProc(&KorPicSet);
  t[177 - 1] = KrnProc(&KorPicGetDescription);
  t[449 - 1] = KrnProc(&KorPicGetString);
  t[335 - 1] = KrnProc(&KorCursorSetFile);
  t[336 - 1] = KrnProc(&KorCursorSetString);
  t[568 - 1] = KrnProc(&KorCursorSet);
  t[345 - 1] = KrnProc(&KorCursorClear);
  t[343 - 1] = KrnProc(&KorDragDropStart);
  t[344 - 1] = KrnProc(&KorDragDropStop);
  t[337 - 1] = KrnProc(&KorDragDropGetSource);
  t[338 - 1] = KrnProc(&KorDragDropGetTarget);
  t[339 - 1] = KrnProc(&KorDragDropEnableDrop);
  t[342 - 1] = KrnProc(&KorDragDropDisableDrop);
}
