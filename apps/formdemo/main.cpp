// formdemo: reads an application outline in text form and makes the windows its application
// creates automatically at run time, with the form engine alone (no interpreter): forms,
// dialog boxes and MDI windows with their controls, placed, styled, numbered and filled from
// their items. On the headless screen it draws them, saves a screenshot on request and ends; in
// the sdl2 back end it runs until every window is closed (a window closes when asked to).
// With --trace-events it prints what the engine reports to the run time: every event, every
// validation of a field (--refuse NAME makes the next validation of that field fail once the
// windows are up, once per --refuse) and every drag step (list and combo boxes let a held press start a drag).
// With --design the windows are made in design mode, as the designer shows them, with the grid
// shown and snapping on and the designer's slots empty (everything allowed, nothing kept): a
// click selects, a drag moves, the handles size.
// With --print the first window is printed on the default printer (the PDF printer unless
// WIN.INI names another) once the windows are up, and the file written is named.
//   formdemo FILE.apt [--design] [--print] [--screenshot FILE] [--log FILE] [--trace-events]
//            [--refuse NAME]... [--exit-after MS]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "appfile/textread.h"
#include "compiler/ctlids.h"
#include "fed/designer.h"
#include "fed/designops.h"
#include "fed/input.h"
#include "fed/menus.h"
#include "fed/printform.h"
#include "fed/wspec.h"
#include "outline/attr.h"
#include "outline/doc.h"
#include "outline/itype.h"
#include "outline/tree.h"
#include "platform/display/display.h"
#include "platform/pellix/pellix.h"
#include "platform/win/controls/controls.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/user/user.h"
#include "shell/print.h"
#include "table/table.h"

namespace {

std::vector<HWND> g_windows;
FILE* g_log;   // --log: the display back end once started, then each control that takes the focus

// Writes one line to the log.
void Log(const char* line) {
  if (!g_log) return;
  fprintf(g_log, "%s\n", line);
  fflush(g_log);
}

void QuitTimer(HWND, UINT, UINT, DWORD) { PostQuitMessage(0); }

// Without an application's actions a window closes when asked to: the demo's post-message hook
// destroys a form or dialog box on WM_CLOSE (the base dialog procedure would only cancel).
BOOL CloseOnRequest(LRESULT* result, HWND hwnd, UINT msg, WPARAM, LPARAM) {
  if (msg == WM_SETFOCUS && !WobIsFormClass(hwnd) && GetDlgCtrlID(hwnd)) {
    char line[32];
    snprintf(line, sizeof line, "focus %d", GetDlgCtrlID(hwnd));
    Log(line);
  }
  if (msg != WM_CLOSE || !WobIsFormClass(hwnd)) return FALSE;
  HWND outer = WobIsClientPane(hwnd) ? GetParent(hwnd) : hwnd;
  if (WobIsMdiChild(outer)) SendMessage(GetParent(outer), WM_MDIDESTROY, (WPARAM)outer, 0);
  else DestroyWindow(outer);
  *result = 0;
  return TRUE;
}

// ---- --trace-events ------------------------------------------------------------------------

std::vector<std::string> g_refusals;   // names whose next validation fails, once the windows are up
bool g_running;

// The item name of an engine window, else "#id".
std::string NameOf(HWND hwnd) {
  char name[128] = "";
  if (HITEM item = hwnd ? WobWindowItem(hwnd) : 0) AttrCopyValueText(item, ATTR_OWN, name, sizeof name);
  if (!name[0]) snprintf(name, sizeof name, "#%d", hwnd ? GetDlgCtrlID(hwnd) : 0);
  return name;
}

void Trace(const std::string& line) {
  printf("%s\n", line.c_str());
  fflush(stdout);
}

LONG TraceEvent(HWND hwnd, WORD code, WORD flags, LONG value) {
  static const char* const kNames[15] = {"Event0", "Click", "DoubleClick", "AnyEdit", "DropDown", "KillFocus",
                                         "SetFocus", "RowHeaderClick", "RowHeaderDoubleClick", "CornerClick",
                                         "CornerDoubleClick", "CaptionDoubleClick", "ColumnSelect", "CacheFull",
                                         "ScrollBar"};
  std::string line = code < 15 ? kNames[code] : "Event" + std::to_string(code);
  line += " " + NameOf(hwnd);
  if (code == FEV_SCROLLBAR || flags || value) line += " " + std::to_string(flags) + " " + std::to_string(value);
  Trace(line);
  return 0;
}

int TraceValidate(HWND field, HWND takeover, WORD, WORD) {
  std::string name = NameOf(field);
  for (size_t i = 0; g_running && i < g_refusals.size(); i++) {
    if (g_refusals[i] != name) continue;
    g_refusals.erase(g_refusals.begin() + (long)i);
    Trace("Validate " + name + " for " + NameOf(takeover) + ": refused");
    return 0;
  }
  Trace("Validate " + name + " for " + NameOf(takeover));
  return 1;
}

LONG TraceDrag(WORD code, HWND source, WORD srcHigh, WORD srcLow, HWND target, DWORD) {
  static const char* const kSteps[8] = {"", "Start", "Enter", "Move", "Exit", "Drop", "CanAutoStart", "End"};
  if (code == FDS_CANAUTOSTART) {
    WORD type = WobGetObjType(source);
    if (type != kObjListBox && type != kObjComboBox) return 0;
  }
  std::string line = std::string("Drag") + (code < 8 ? kSteps[code] : "?") + " " + NameOf(source);
  if (code == FDS_START || code == FDS_CANAUTOSTART)
    line += " " + std::to_string(srcLow) + "," + std::to_string(srcHigh);
  if (target) line += " " + NameOf(target);
  Trace(line);
  return 1;
}

// Run-mode windows of the application: each top-level window item made automatically at run
// time (Automatically Created at Runtime? Yes).
bool g_design;   // --design

// --design with --log: each selection made and each object moved or sized is written to the log
// (names, and rectangles in screen coordinates), so that a test can follow the designer.
void LogSelection(HWND topLevel) {
  HWND form = WobIsMdiOrAccFrame(topLevel) ? GetDlgItem(topLevel, kIdClientPane) : topLevel;
  std::string line = "selection";
  if (form && WobIsSelected(form)) line += " " + NameOf(form);
  for (HWND c = form ? GetWindow(form, GW_CHILD) : 0; c; c = GetWindow(c, GW_HWNDNEXT))
    if (WobIsEngineWindow(c) && WobIsSelected(c)) line += " " + NameOf(c);
  Log(line.c_str());
}

// "wrote NAME LEFT TOP WIDTH HEIGHT": the item's geometry as the designer wrote it back.
void LogWritten(HWND hwnd) {
  HITEM item = WobWindowItem(hwnd);
  if (!item) return;
  std::string line = "wrote " + NameOf(hwnd);
  for (WORD type : {ITYP_WindowLeft, ITYP_WindowTop, ITYP_WindowWidth, ITYP_WindowHeight}) {
    char text[32] = "";
    AttrCopyValueText(item, type, text, sizeof text);
    line += std::string(" ") + text;
  }
  Log(line.c_str());
}

void LogMoved(HWND hwnd) {
  RECT r;
  GetWindowRect(hwnd, &r);
  char line[200];
  snprintf(line, sizeof line, "moved %s %d %d %d %d", NameOf(hwnd).c_str(), (int)r.left, (int)r.top, (int)r.right,
           (int)r.bottom);
  Log(line);
  FedObjectMovedHook(hwnd);
  LogWritten(hwnd);
}

// A drawn object becomes an item and its window: "created NAME ..." with its geometry.
HWND LogCreated(HWND parent, WORD type, const RECT* drawn) {
  HWND made = FedCreateItemHook(parent, type, drawn);
  if (made) {
    Log(("created " + NameOf(made)).c_str());
    LogWritten(made);
  }
  return made;
}

int CreateAutoWindows(HOUTLINE outline) {
  HITEM root = OutlDocRoot();
  HITEM app = root ? OutlFindChild(root, ITYP_Application, FALSE) : 0;
  int made = 0;
  for (HITEM item = app ? OutlGetFirstChild(app) : 0; item; item = OutlGetNextSibling(item)) {
    WORD type = OutlItemType(item);
    if (!ItypIsWindowKind(type) || type == ITYP_FormToolBar) continue;
    if (AttrGetChoiceOrDefault(item, ITYP_AutoCreate) != 1) continue;
    HWND hwnd = WobCreateItemWindow(outline, item, 0, g_design ? FALSE : TRUE, nullptr);
    if (!hwnd || hwnd == kWobNoWindow) {
      fprintf(stderr, "formdemo: the window of item %s could not be made\n", OutlGetItemLabel(item, nullptr, nullptr, nullptr));
      continue;
    }
    if (g_design) {
      HWND form = WobIsMdiOrAccFrame(hwnd) ? GetDlgItem(hwnd, kIdClientPane) : hwnd;
      if (form && WobIsFormClass(form)) WobSetFormFlags(form, WFF_GRID | WFF_SNAP, TRUE);
      ShowWindow(hwnd, SW_SHOW);
    }
    g_windows.push_back(hwnd);
    made++;
  }
  return made;
}

bool AnyWindowLeft() {
  for (HWND w : g_windows)
    if (IsWindow(w)) return true;
  return false;
}

const char kUsage[] =
    "usage: formdemo FILE.apt [--design] [--print] [--screenshot FILE] [--log FILE] [--exit-after MS]\n"
    "Makes the windows the application FILE.apt creates at start, from its outline alone.\n"
    "  --design           make the windows in design mode (select, move and size them)\n"
    "  --print            print the first window on the default printer\n"
    "  --screenshot FILE  write a PNG picture of the screen to FILE, then end\n"
    "  --log FILE         write what the form engine's windows report to FILE\n"
    "  --trace-events     print every event, validation and drag step of the windows\n"
    "  --refuse NAME      the next validation of the field NAME fails (repeat for more)\n"
    "  --exit-after MS    end after MS milliseconds\n"
    "  --help             show this text\n";

// Table and column windows count as engine windows.
WORD TableKind(HWND hwnd) { return (WORD)TblGetWindowKind(hwnd); }

int Usage(bool asked) {
  fputs(kUsage, asked ? stdout : stderr);
  return asked ? 0 : 2;
}

// The job's title names the sample; the PDF printer is the default when WIN.INI names none.
const char* g_printedFile;
LPCSTR PrintedFile() { return g_printedFile; }

bool PrintFirstWindow(const char* file) {
  char device[81] = "";
  GetProfileString("windows", "device", "", device, sizeof device);
  if (!*device) WriteProfileString("windows", "device", "PDF Printer,PDF,FILE:");
  g_printedFile = file;
  static const PrnHooks kHooks = {nullptr, nullptr, nullptr, nullptr, nullptr, PrintedFile};
  PrnSetHooks(&kHooks);
  HWND form = g_windows.empty() ? 0 : g_windows.front();
  if (!form || !FedPrintForm(form) || PrnAborted()) {
    fprintf(stderr, "formdemo: %s could not be printed\n", file);
    return false;
  }
  printf("Printed: %s\n", file);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const char* file = nullptr;
  const char* shot = nullptr;
  long exitAfter = -1;
  bool trace = false;
  bool print = false;
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    if (a == "--help") return Usage(true);
    if (a == "--screenshot" && i + 1 < argc) {
      shot = argv[++i];
    } else if (a == "--log" && i + 1 < argc) {
      g_log = fopen(argv[++i], "w");
      if (!g_log) {
        fprintf(stderr, "formdemo: cannot write the log %s\n", argv[i]);
        return 1;
      }
    } else if (a == "--design") {
      g_design = true;
    } else if (a == "--print") {
      print = true;
    } else if (a == "--trace-events") {
      trace = true;
    } else if (a == "--refuse" && i + 1 < argc) {
      g_refusals.push_back(argv[++i]);
    } else if (a == "--exit-after" && i + 1 < argc) {
      exitAfter = atol(argv[++i]);
    } else if (!file && a[0] != '-') {
      file = argv[i];
    } else {
      return Usage(false);
    }
  }
  if (!file) return Usage(false);
  FILE* f = fopen(file, "rb");
  if (!f) {
    fprintf(stderr, "formdemo: cannot open %s\n", file);
    return 1;
  }
  std::string text;
  char buf[65536];
  for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
  fclose(f);

  const char* backEnd = DisplayOpen();
  bool headless = strcmp(backEnd, "headless") == 0;
  if (headless) KrnUseVirtualClock(TRUE);
  HINSTANCE inst = KrnProgramInstance();
  if (!CtlRegisterClasses(inst) || !PlxStartup(inst) || !ItypLoad() || !FedStartup(inst, 0, 0) ||
      !TblRegisterTableClasses(inst, 0) || !WobInitialize(FALSE)) {
    fprintf(stderr, "formdemo: the form engine could not start\n");
    return 1;
  }
  WobSetTableKindTest(TableKind);
  FedSetHookT<FH_POSTMESSAGE>(CloseOnRequest);
  if (g_design) {
    // The designer writes moves, sizes and drawn objects back into the outline.
    FedInstallDesignerHooks();
    FedSetHookT<FH_SYNCSELECTION>(LogSelection);
    FedSetHookT<FH_MOVED>(LogMoved);
    FedSetHookT<FH_CREATEDRAWN>(LogCreated);
  }
  if (trace) {
    FedSetHookT<FH_EVENT>(TraceEvent);
    FedSetHookT<FH_VALIDATE>(TraceValidate);
    FedSetHookT<FH_DRAGDROP>(TraceDrag);
  }
  WORD flags = 0;
  HOUTLINE outline = AppTextParseBuffer(text.data(), text.size(), TRUE, &flags);
  if (!outline) {
    fprintf(stderr, "formdemo: %s is no application outline\n", file);
    return 1;
  }
  // The control ids that a compile gives the run-mode windows.
  if (!CmpAssignAllControlIds()) {
    fprintf(stderr, "formdemo: the controls of %s could not be numbered\n", file);
    return 1;
  }
  if (!CreateAutoWindows(outline)) {
    fprintf(stderr, "formdemo: %s creates no window at run time\n", file);
    return 1;
  }
  if (print && !PrintFirstWindow(file)) return 1;
  if (exitAfter < 0 && headless) exitAfter = 500;
  if (exitAfter >= 0) SetTimer(0, 0, (UINT)(exitAfter > 0xFFFF ? 0xFFFF : exitAfter), QuitTimer);

  char ready[32];
  snprintf(ready, sizeof ready, "ready %s", backEnd);
  Log(ready);
  g_running = true;
  MSG m;
  while (GetMessage(&m, 0, 0, 0)) {
    HWND active = GetActiveWindow();
    // The labels' mnemonics, the accelerators of menu items and push buttons, the menu titles.
    if (MnuTranslateRunKeys(&m)) continue;
    if (active && IsDialogMessage(active, &m)) continue;
    TranslateMessage(&m);
    DispatchMessage(&m);
    if (!headless && !AnyWindowLeft()) PostQuitMessage(0);
  }
  while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
    if (m.message == WM_QUIT) break;
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  int rc = 0;
  if (shot) {
    if (SaveScreenPNG(shot)) {
      printf("Screenshot: %s\n", shot);
    } else {
      fprintf(stderr, "formdemo: cannot write the screenshot %s\n", shot);
      rc = 1;
    }
  }
  for (HWND w : g_windows)
    if (IsWindow(w)) DestroyWindow(w);
  DocFree(outline);
  WobTerminate();
  FedShutdown();
  DisplayClose();
  if (g_log) fclose(g_log);
  return rc;
}
