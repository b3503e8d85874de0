// The run-time engine (see exec40.h).
#include "apps/fdxexec40/exec40.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "appfile/appfile.h"
#include "appfile/textread.h"
#include "builtins/edit.h"
#include "builtins/fieldtests.h"
#include "builtins/listbox.h"
#include "builtins/print.h"
#include "builtins/reports.h"
#include "builtins/sysui.h"
#include "builtins/table.h"
#include "builtins/window.h"
#include "compiler/driver.h"
#include "compiler/symtab.h"
#include "compiler/syscat.h"
#include "editor/incdb.h"
#include "fed/fed.h"
#include "fed/menus.h"
#include "fed/picture.h"
#include "fed/wob.h"
#include "fed/wspec.h"
#include "outline/attr.h"
#include "outline/doc.h"
#include "outline/itype.h"
#include "outline/select.h"
#include "outline/tree.h"
#include "platform/pellix/pellix.h"
#include "platform/win/controls/controls.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/kernel/resource.h"
#include "platform/win/user/user.h"
#include "runtime/country.h"
#include "runtime/eval.h"
#include "runtime/exec.h"
#include "runtime/format.h"
#include "runtime/picnotation.h"
#include "runtime/strheap.h"
#include "runtime/usermode.h"
#include "runtime/winctl.h"
#include "shell/lowmem.h"
#include "shell/msgbox.h"
#include "sql/dbc.h"
#include "table/table.h"

namespace {

// Where an item sits: its ancestors' labels from the application down, then its own line.
std::string Location(HITEM item) {
  std::vector<std::string> parts;
  for (HITEM i = item; i && OutlItemType(i) != ITYP_Application; i = OutlGetParent(i)) {
    char label[256] = "", value[256] = "";
    OutlCopyItemLabel(i, label, sizeof label);
    AttrCopyValueText(i, ATTR_OWN, value, sizeof value);
    parts.insert(parts.begin(), value[0] ? std::string(label) + " " + value : std::string(label));
  }
  std::string s;
  for (const std::string& p : parts) s += (s.empty() ? "" : " / ") + p;
  return s;
}

// The located error box: the failing statement's place goes to the standard error (there is no
// outline view to show it in), the box shows the message in its "Error..." frame.
void ShowItem(HITEM item, int) {
  if (item) fprintf(stderr, "fdxexec40: at %s\n", KrnAnsiToUtf8(Location(item).c_str()).c_str());
}
void ReportLocated(UINT id) { CmpReportError(RunStatementItem(), 0, id); }
BOOL AskLocated(UINT id) {
  ShowItem(RunStatementItem(), 0);
  return MsgBoxId(0, id, MB_YESNO | MB_ICONEXCLAMATION) == IDYES;
}
const RunErrorHooks kErrorBoxes = {ReportLocated, AskLocated};

// The application's windows are the form engine's run-mode windows.
HITEM WindowItem(HWND h) { return WobIsEngineWindow(h) ? WobWindowItem(h) : 0; }
const RunWindowHooks kWindowVariables = {WobUserModeHooks()->windowVariables};

// A modal dialog disables the program's other top-level windows into a list, and enables them
// again from it.
HLOCAL DisableOtherWindows(HWND except, BOOL restore, HLOCAL list) {
  static std::vector<std::vector<HWND>> lists(1);
  if (restore) {
    if (list && (size_t)list < lists.size()) {
      for (HWND h : lists[(size_t)list])
        if (IsWindow(h)) EnableWindow(h, TRUE);
      lists[(size_t)list].clear();
    }
    return 0;
  }
  struct Pass {
    HWND except;
    std::vector<HWND> disabled;
  } pass{except, {}};
  EnumWindows([](HWND h, LPARAM p) -> BOOL {
    Pass* pass = (Pass*)p;
    if (h != pass->except && WobIsEngineWindow(h) && WobIsRunMode(h) && IsWindowEnabled(h)) {
      pass->disabled.push_back(h);
      EnableWindow(h, FALSE);
    }
    return TRUE;
  }, (LPARAM)&pass);
  lists.push_back(pass.disabled);
  return (HLOCAL)(lists.size() - 1);
}
// The program's modeless dialogs: the run-mode forms add themselves while they are up. Every
// message is offered to them, so that Tab and a push button's mnemonic work in a form as they
// do in a dialog.
std::vector<HWND> g_modeless;
void AddModeless(HWND hwnd) {
  if (hwnd && std::find(g_modeless.begin(), g_modeless.end(), hwnd) == g_modeless.end())
    g_modeless.push_back(hwnd);
}
void RemoveModeless(HWND hwnd) { std::erase(g_modeless, hwnd); }

// A message of the run: the application's key filters (labels' mnemonics, accelerators of menu
// items and push buttons, menu titles) first, then the modeless forms, then the window it is for.
LRESULT ProcessMessage(MSG* msg) {
  if (MnuTranslateRunKeys(msg)) return 1;
  // by index: the application's handlers, reached from there, may open or close forms
  for (size_t i = 0; i < g_modeless.size(); i++)
    if (IsWindow(g_modeless[i]) && IsDialogMessage(g_modeless[i], msg)) return 1;
  TranslateMessage(msg);
  return DispatchMessage(msg);
}

// Lets the waiting messages through the message loop's routine while the application's
// statements run, so that the form's keys (Tab, mnemonics, accelerators) work in a busy loop
// too.
void Pump() { RunPumpThrough(ProcessMessage); }
WORD TableWindowKind(HWND hwnd) { return (WORD)TblGetWindowKind(hwnd); }

// The form engine, its table windows and the built-ins' way to them.
bool StartWindowEngine() {
  HINSTANCE instance = KrnProgramInstance();
  if (!CtlRegisterClasses(instance) || !PlxStartup(instance) || !FedStartup(instance, 0, 0) || !WobInitialize(FALSE))
    return false;
  WNDCLASS tableClass;
  if (!GetClassInfo(instance, "Fdx:Table", &tableClass) && !TblRegisterTableClasses(instance, 0)) return false;
  WobSetTableKindTest(TableWindowKind);
  // the embedded objects of the application's pictures
  if (!WobRegisterObjectClient("(untitled)", "FDXEXEC40", "Formidex")) return false;
  FedSetHookT<FH_SCROLLRANGE>(KorScrollRangeHook);
  RunSetControlHooks(WobControlHooks());
  WobSetModelessHooks(AddModeless, RemoveModeless);
  static const KorWindowHooks kWindowBuiltins = [] {
    KorWindowHooks h = WobWindowBuiltinHooks();
    h.disableOtherWindows = DisableOtherWindows;
    h.processMessage = ProcessMessage;
    return h;
  }();
  KorSetWindowHooks(&kWindowBuiltins);
  WobInstallServiceBuiltinHooks(TRUE);
  RunSetRoutingHooks(WobRoutingHooks());
  SymSetWindowItemHook(WindowItem);
  MnuSetConditionHook(RunEvalWindowCondition);
  RunSetWindowHooks(&kWindowVariables);
  return true;
}

const CmpLiteralHooks kLiterals = {FmtParseDateLiteral, HSCreate, HSAddRef, HSAssign, HSRelease};
const CmpRunHooks kRun = {RunBeginRun, RunEndUserMode};

bool g_started = false;

// The string constants of a compile live in the outline's compile segments, so that a compiled
// (or run-only) file carries them and a run of it finds them there.
const HSOutlineAccess kHeapSegments = {DocCompileSegLoad, DocCompileSegStore, DocCompileSegFree};
const CmpDriverHooks kDriver = {nullptr, nullptr, nullptr, nullptr, nullptr,
                                HSResetAllHeaps, HSHeapsFromOutline, HSSaveHeapsToOutline,
                                HSFreeOutlineHeaps, nullptr, nullptr};

}  // namespace

// The program's tables, once.
bool Exec40Startup() {
  if (g_started) return true;
  MemSetErrorBoxHandler([](HWND owner, WORD id) { MsgErrorBox(owner, id); });
  HSSetOutlineAccess(&kHeapSegments);
  CmpSetDriverHooks(&kDriver);
  if (!ItypLoad() || !HSInitHeaps() || !SymLoadSystemTables(0) || !CmpAllocWorkAreas() || !StartWindowEngine())
    return false;
  OutlStatsInstall();
  DWORD cbCountries = 0;
  if (const BYTE* countries = RcGetResourceBytes(KrnProgramInstance(), MAKEINTRESOURCE(FMT_RESOURCE_COUNTRIES),
                                                 MAKEINTRESOURCE(FMT_RESOURCE_COUNTRIES), &cbCountries))
    FmtLoadCountries(countries, cbCountries);
  FmtSetPictureCountry(GetProfileInt("intl", "iCountry", 1));
  FmtSetMessageProc(FmtMessageBox);
  CmpSetLiteralHooks(&kLiterals);
  CmpSetConstantEvaluator(RunEvalConstant);
  KorInstallBuiltins();
  SqlInitHook();
  g_started = true;
  return true;
}

namespace {

// Opens the file as the current outline: a binary application file (run-only ones too), else a
// text outline.
bool Open(const std::string& file) {
  AppFileRef ref;
  AppFileRefInit(&ref);
  ref.hFile = (SHORT)OpenFile(file.c_str(), &ref.of, OF_READ);
  if (ref.hFile < 0) return false;
  AppFileSetAllowRunOnly(TRUE);
  FARPTR rec = AppFileRead(0, &ref, TRUE, FALSE);
  HOUTLINE loaded = 0;
  if (rec == AF_NOT_BINARY) {
    _llseek(ref.hFile, 0, SEEK_BEGIN);
    loaded = AppFileLoad(0, &ref);
    if (loaded) DocSetCurrent(loaded);
  } else if (rec) {
    loaded = DocGetCurrent();
  }
  if (ref.hFile >= 0) DocCloseFile((BYTE*)&ref.hFile);
  // A compiled and current outline runs as it is: its string constants come with it.
  BYTE* r = loaded ? DocCurRecord() : nullptr;
  if (r && (GetWord(r, drOutlineFlags) & DOCF_CURRENT) && !HSHeapsFromOutline()) return false;
  return loaded != 0;
}

}  // namespace

int Exec40Run(const std::string& file, const std::vector<std::string>& args, long baseOffset) {
  if (!Exec40Startup()) {
    fprintf(stderr, "fdxexec40: the program's tables cannot be loaded\n");
    return 2;
  }
  AppFileSetBaseOffset(baseOffset);
  bool opened = Open(file);
  AppFileSetBaseOffset(0);
  if (!opened) {
    fprintf(stderr, "fdxexec40: cannot open %s\n", file.c_str());
    return 2;
  }
  const RunErrorHooks* previous = RunSetErrorHooks(&kErrorBoxes);
  CmpSetShowItemHook(ShowItem);
  CmpSetRunHooks(&kRun);
  RunSetUserModeHooks(WobUserModeHooks());
  RunSetYieldPump(Pump, UserQueueQuiet);
  RunSetAppArguments(args);
  // The database client lives for the run (its cursors and connections end with it); an
  // application that uses no SQL runs without it too.
  BOOL client = SqlStartup();
  int status = 2;
  if (CmpRunApplication(nullptr)) {
    // A windowless application has run by now; one with windows runs until it quits or has none.
    MSG msg;
    while (!RunQuitRequested() && RunUserWindowCount() > 0 && GetMessage(&msg, 0, 0, 0))
      RunCatch([&] { ProcessMessage(&msg); });
    RunDestroyUserWindows();
    status = RunIsHalted() ? 1 : 0;
    CmpEndRun();
  } else {
    fprintf(stderr, "fdxexec40: %s cannot be run\n", file.c_str());
  }
  if (client) SqlShutdown();
  RptLoadLibrary(FALSE);
  RunSetYieldPump(nullptr);
  CmpSetRunHooks(nullptr);
  RunSetUserModeHooks(nullptr);
  CmpSetShowItemHook(nullptr);
  RunSetErrorHooks(previous);
  if (HOUTLINE doc = DocGetCurrent()) DocFree(doc);
  DocSetCurrent(0);
  return status;
}

int Exec40RunDatabase(const std::string& source, const std::vector<std::string>& args) {
  if (!Exec40Startup()) {
    fprintf(stderr, "fdxexec40: the program's tables cannot be loaded\n");
    return 2;
  }
  IncDbCopy copy;
  BOOL client = SqlStartup();
  BOOL fetched = IncFetchDbApplication(source.c_str(), &copy);
  if (client) SqlShutdown();
  if (!fetched) {
    fprintf(stderr, "fdxexec40: cannot fetch the application of the database row\n");
    return 2;
  }
  int status = Exec40Run(copy.file, args);
  IncRemoveDbCopy(&copy);
  return status;
}
