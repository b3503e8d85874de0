// The report built-ins (see reports.h).
#include "builtins/reports.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <memory>
#include <vector>

#include "builtins/args.h"
#include "builtins/objects.h"
#include "builtins/tblint.h"
#include "compiler/binder.h"
#include "compiler/compiler.h"
#include "compiler/datatypes.h"
#include "compiler/lexer.h"
#include "outline/attr.h"
#include "outline/tree.h"
#include "platform/morven/morven.h"
#include "platform/plovr/plovr.h"
#include "platform/vantor/number.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/kernel/resource.h"
#include "platform/win/menu/menu.h"
#include "platform/win/user/user.h"
#include "runtime/array.h"
#include "runtime/eval.h"
#include "runtime/exec.h"
#include "runtime/strheap.h"
#include "runtime/usermode.h"
#include "runtime/winctl.h"
#include "sql/sqlrt.h"

namespace {

enum : UINT {
  MSG_LOADDLL = 3517,        // "Cannot load Report DLLs" (the codes follow in order to 3527)
  MSG_NEEDFORM = 2916,       // "Form Windows are required for custom report displays."
  MSG_PRINTCAPTION = 3700,   // "Report Print"
};
enum : BYTE { RPTF_CONTEXT = 1, RPTF_CANCELLED = 2, RPTF_TABLE = 4 };
constexpr WORD kValueSize = NUM_SIZE;

// One compiled input variable: its code (which stores the variable's value at its offset of the
// value buffer), its data class, and the frame it lives in (0 unless a local or a parameter).
struct RptInput {
  std::vector<BYTE> code;
  BYTE dataClass = 0;
  WORD offset = 0;
  HITEM frame = 0;
};

struct RptSession {
  HWND report = 0, engine = 0, owner = 0, host = 0;
  WNDPROC hostProc = nullptr;
  std::vector<BYTE> values;             // kValueSize per input
  std::vector<RptInput> inputs;
  std::vector<WORD> inputMap;           // engine input id -> variable number from 1, 0 none
  RunContextFrame context{};
  HGLOBAL stringValue = 0;              // the last String value handed to the engine
  LONG currentRow = 0, lastRow = -1;
  BYTE flags = 0;
  BYTE* printRecord = nullptr;          // the print record while the print runs
  // The embedded objects made for the report: those of the inputs of the record being read and
  // of the one before it (the engine keeps both), and those set into report variables.
  std::vector<DWORD> recordObjects, lastObjects, variableObjects;
  bool toldBadObject = false;
};

std::array<std::unique_ptr<RptSession>, RPT_MAX_REPORTS> g_sessions;
HINSTANCE g_library = 0;

const WORD RptCmdTable[] = {PLV_CMD_FIRSTPAGE, PLV_CMD_LASTPAGE, PLV_CMD_NEXTPAGE, PLV_CMD_PRINT, PLV_CMD_SIZEFIT,
                          PLV_CMD_SIZEACTUAL, PLV_CMD_PRINTSETUP, PLV_CMD_PREVPAGE, PLV_CMD_GOTOPAGE};

int IndexOf(const RptSession* s) {
  for (int i = 0; i < RPT_MAX_REPORTS; i++)
    if (s && g_sessions[(size_t)i].get() == s) return i;
  return -1;
}
RptSession* ByEngine(HWND engine) {
  for (auto& s : g_sessions)
    if (s && engine && s->engine == engine) return s.get();
  return nullptr;
}
// The report of a report window or of the form window that holds one.
RptSession* ByWindow(HWND hwnd) {
  if (!hwnd) return nullptr;
  for (auto& s : g_sessions)
    if (s && s->report == hwnd) return s.get();
  for (auto& s : g_sessions)
    if (s && s->host == hwnd) return s.get();
  return nullptr;
}

// ---- errors ------------------------------------------------------------------------------------

// Shows the code's message at the running statement and stores the code (with the variable's
// number) into the Receive Number.
void Fail(BYTE* error, WORD code, int number = 0, const std::string& name = "") {
  HITEM item = RunStatementItem();
  UINT id = MSG_LOADDLL + code - 1;
  if (code == RPT_ERR_BIND || code == RPT_ERR_INPUT) CmpReportErrorWordStr(item, 0, id, number, name.c_str());
  else if (code == RPT_ERR_TYPE) CmpReportErrorWord(item, 0, id, number);
  else CmpReportError(item, 0, id);
  if (error) NumFromLong(error, (LONG)code + 256L * number);
}
void Succeed(BYTE* error) {
  if (error) NumFromLong(error, 0);
}

// ---- sessions ----------------------------------------------------------------------------------

RptSession* NewSession() {
  for (auto& s : g_sessions)
    if (!s) {
      s.reset(new (std::nothrow) RptSession);
      return s.get();
    }
  return nullptr;
}

LRESULT RptHostWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WNDPROC old = nullptr;
  for (auto& s : g_sessions) {
    if (!s || s->host != hwnd) continue;
    if (!old) old = s->hostProc;
    if (msg == WM_SIZE && IsWindow(s->report)) MoveWindow(s->report, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
  }
  return old ? CallWindowProc(old, hwnd, msg, wParam, lParam) : DefWindowProc(hwnd, msg, wParam, lParam);
}

// The host keeps the run time's procedure while any report lives in it.
void SubclassHost(RptSession* s) {
  for (auto& o : g_sessions)
    if (o && o.get() != s && o->host == s->host && o->hostProc) {
      s->hostProc = o->hostProc;
      return;
    }
  s->hostProc = SubclassWindow(s->host, RptHostWndProc);
}

void RptEndSession(RptSession* s) {
  int i = IndexOf(s);
  if (i < 0) return;
  if (s->host && s->hostProc && IsWindow(s->host)) {
    bool shared = false;
    for (auto& o : g_sessions)
      if (o && o.get() != s && o->host == s->host) shared = true;
    if (!shared) SubclassWindow(s->host, s->hostProc);
  }
  for (const RptInput& in : s->inputs)
    if (in.dataClass == RDC_STRING) {
      HSTRING h = GetDword(s->values.data(), in.offset);
      if (h) HSRelease(h);
    }
  if (s->stringValue) GlobalFree(s->stringValue);
  for (const auto* list : {&s->recordObjects, &s->lastObjects, &s->variableObjects})
    for (DWORD object : *list) MRVNDELETEOBJECT(object);
  g_sessions[(size_t)i].reset();
}

// ---- the application's messages ----------------------------------------------------------------

// A message to the owner's actions (the application's for owner 0): whether one handled it.
bool ToActions(HWND owner, UINT msg, WPARAM wParam, LPARAM lParam, LONG* result) {
  *result = 0;
  return RunDispatchAppMessage(result, owner, msg, wParam, lParam) != FALSE;
}
LRESULT SendToOwner(HWND owner, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (owner) return IsWindow(owner) ? SendMessage(owner, msg, wParam, lParam) : 0;
  LONG result = 0;
  ToActions(0, msg, wParam, lParam, &result);
  return result;
}

// Drops the objects of the record before the last one: the engine no longer holds them.
void NextRecordObjects(RptSession* s) {
  for (DWORD object : s->lastObjects) MRVNDELETEOBJECT(object);
  s->lastObjects = std::move(s->recordObjects);
  s->recordObjects.clear();
}

// An embedded object of the program's object document made from a String's bytes, which are the
// stored bytes of an object (a string made as text also carries its terminator). An empty string
// is no object (0); *bad tells bytes that are not an object's.
DWORD ObjectFromString(HSTRING h, bool* bad) {
  *bad = false;
  LONG size = 0;
  const BYTE* p = h ? (const BYTE*)HSLock(h, &size) : nullptr;
  DWORD object = 0;
  if (p && size > 0 && !(size == 1 && p[0] == 0)) {
    DWORD doc = KorObjectDocument();
    object = MRVNCREATEOBJECT(doc, p, (DWORD)size, 1);
    if (!object && p[size - 1] == 0) object = MRVNCREATEOBJECT(doc, p, (DWORD)size - 1, 1);
    *bad = object == 0;
  }
  if (p) HSUnlock(h);
  return object;
}

// The section of a notification code (1-21), 0 for a code that is not forwarded.
int SectionOf(WORD code) {
  if (code >= 2306 && code <= 2313) return code - 2305;
  if (code >= 2320 && code <= 2329) return code - 2320 + 9;
  if (code >= 2336 && code <= 2338) return code - 2336 + 19;
  return 0;
}

}  // namespace

// ---- the callbacks -----------------------------------------------------------------------------

BOOL KORREPORTFETCHRECORD(HWND engine, WORD, BOOL first) {
  RptSession* s = ByEngine(engine);
  if (!s) return FALSE;
  NextRecordObjects(s);
  if (s->flags & RPTF_TABLE) {
    if (first) {
      // The rows 0 to the last one; a table without rows gives no record.
      s->lastRow = RunTblRowToLong((WORD)KtbMsg(s->owner, TGM_GETLASTROW, 0, 0));
      s->currentRow = 0;
      return s->lastRow >= 0 && s->lastRow != KOR_TBL_ERROR;
    }
    if (s->currentRow >= s->lastRow) return FALSE;
    s->currentRow++;
    return TRUE;
  }
  HWND owner = s->owner, report = s->report;
  LONG result = 0;
  if (first && ToActions(owner, KOM_ReportFetchInit, (WPARAM)report, 0, &result) && result == 0) return FALSE;
  if (!ByEngine(engine)) return FALSE;
  return ToActions(owner, KOM_ReportFetchNext, (WPARAM)report, 0, &result) && result != 0 && ByEngine(engine);
}

BOOL KORREPORTFETCHINPUT(HWND engine, WORD id, BYTE* rec) {
  RptSession* s = ByEngine(engine);
  // The engine's id names an entry of the map that names a compiled variable, or nothing is read.
  if (!s || !rec || id >= s->inputMap.size()) return FALSE;
  WORD number = s->inputMap[id];
  if (number == 0 || number > s->inputs.size()) return FALSE;
  const RptInput& in = s->inputs[number - 1u];
  WORD type = GetWord(rec, ivType);
  // A local or a parameter is there only while its function or action runs.
  if (in.frame && in.frame != RunRegs().sqlContext) return FALSE;
  BYTE* v = s->values.data() + in.offset;
  if (in.dataClass == RDC_STRING) SetDword(v, 0, 0);
  if ((s->flags & RPTF_TABLE) && KtbFetch(s->owner, s->currentRow) != KOR_TBL_ROWFETCHED) return FALSE;
  bool pushed = false;
  int code = RunCatch([&] {
    RunPushContext();
    pushed = true;
    // The variables' context of the compile, with the value buffer as the current variable
    // buffer (the code's "__B").
    RunRestoreContext(&s->context);
    RunRegs().sql = s->values.data();
    RunSetMessageVariables();
    RunEvalExpression(in.code.data(), FALSE);
  });
  if (pushed) RunPopContext();
  if (IndexOf(s) < 0 || code != 0) return FALSE;
  switch (type) {
    case PLV_DATETIME: {
      BYTE length = v[0] & 0x0F;
      rec[ivLength] = length;
      memcpy(rec + ivDate, v + 1, length);
      return TRUE;
    }
    case PLV_NUMBER: NumCopy(rec + ivNumber, v); return TRUE;
    case PLV_STRING: {
      HSTRING h = GetDword(v, 0);
      SetDword(v, 0, 0);
      LONG length = 0;
      const char* text = h ? HSLock(h, &length) : nullptr;
      size_t n = text ? strnlen(text, (size_t)std::max<LONG>(length, 0)) : 0;
      if (s->stringValue) GlobalFree(s->stringValue);
      s->stringValue = GlobalAlloc(GMEM_MOVEABLE, (DWORD)n + 1);
      if (s->stringValue) {
        char* p = (char*)GlobalLock(s->stringValue);
        if (n) memcpy(p, text, n);
        p[n] = 0;
        GlobalUnlock(s->stringValue);
      }
      if (text) HSUnlock(h);
      if (h) HSRelease(h);
      SetWord(rec, ivHandle, (WORD)s->stringValue);
      return s->stringValue != 0;
    }
    case PLV_OBJECT: {
      HSTRING h = GetDword(v, 0);
      SetDword(v, 0, 0);
      bool bad = false;
      DWORD object = ObjectFromString(h, &bad);
      if (h) HSRelease(h);
      if (bad) {
        // Bytes that are not an object's leave the input empty; the report says so once.
        if (!s->toldBadObject) {
          s->toldBadObject = true;
          CmpReportErrorWord(RunStatementItem(), 0, MSG_LOADDLL + (int)RPT_ERR_TYPE - 1, number);
        }
        return FALSE;
      }
      if (object) s->recordObjects.push_back(object);
      SetDword(rec, ivObject, object);
      return TRUE;
    }
  }
  return FALSE;
}

int KORREPORTENUMREPORTOBJECTS(WORD, WORD object, WORD kind, WORD* result) {
  if (kind != PLV_KIND_DETAIL && kind != PLV_KIND_REPORTFOOTER) return 1;
  if (result) *result = object;
  return 0;
}

LRESULT RptNotifyProc(HWND engine, WORD code) {
  RptSession* s = ByEngine(engine);
  if (!s) return 0;
  HWND owner = s->owner, report = s->report;
  if (code == PLV_NOTE_START) {
    LONG result = 0;
    ToActions(owner, KOM_ReportStart, (WPARAM)report, 0, &result);
    return 0;
  }
  if (int section = SectionOf(code)) return SendToOwner(owner, KOM_ReportNotify, (WPARAM)report, section);
  if (code != PLV_NOTE_END) return 0;
  if (owner && IsWindow(owner)) BringWindowToTop(owner);
  if (IsWindow(report)) ShowWindow(report, SW_HIDE);
  bool cancelled = (s->flags & RPTF_CANCELLED) ||
                   (s->printRecord && GetWord(s->printRecord, prResult) == PLV_PRINT_CANCELLED);
  RptEndSession(s);
  // The end reaches the owner after the engine's handling; an owner 0 (the application) or a
  // full queue gets it at once.
  if (!owner || !PostMessage(owner, KOM_ReportFinish, (WPARAM)report, cancelled ? 1 : 0))
    SendToOwner(owner, KOM_ReportFinish, (WPARAM)report, cancelled ? 1 : 0);
  return 0;
}

namespace {

// ---- lists and compiling -----------------------------------------------------------------------

// The names of a variables or inputs list; FALSE with the failing position (from 1) and name
// for a name of more than 100 characters or a 501st name.
bool ReadNames(const std::string& list, std::vector<std::string>* names, int* failAt, std::string* failName) {
  names->clear();
  size_t at = 0;
  while (true) {
    const char* skip = names->empty() ? ":\t\n\v\f\r " : ": ,\n\r\t";
    while (at < list.size() && strchr(skip, list[at])) at++;
    if (at >= list.size()) return true;
    size_t end = at;
    while (end < list.size() && !strchr(",\t\n\v\f\r ", list[end])) end++;
    std::string name = list.substr(at, end - at);
    at = end;
    if (name.size() > RPT_MAX_NAME || names->size() >= RPT_MAX_INPUTS) {
      *failAt = (int)names->size() + 1;
      *failName = name.substr(0, RPT_MAX_NAME);
      return false;
    }
    names->push_back(name);
  }
}

// Compiles each name of the variables list as the source of a value stored at its place in the
// value buffer: 0, or the number (from 1) of the name that failed, with *failName.
int RptCompileInputs(RptSession* s, const std::string& list, std::string* failName) {
  std::vector<std::string> names;
  int failAt = 0;
  if (!ReadNames(list, &names, &failAt, failName)) return failAt;
  bool table = s->flags & RPTF_TABLE;
  HITEM scope = table ? OutlGetFirstChild(RunWindowItem(s->owner)) : RunStatementItem();
  s->values.assign(names.size() * kValueSize, 0);
  for (size_t i = 0; i < names.size(); i++) {
    SqlCompiledVar v;
    WORD offset = (WORD)(i * kValueSize);
    // The report tells which name failed; the compiler's own message would be a second box.
    CmpSetReportsQuiet(TRUE);
    bool ok = scope && SqlCompileVariable(names[i], scope, false, offset, &v);
    CmpSetReportsQuiet(FALSE);
    if (!ok) {
      *failName = names[i];
      return (int)i + 1;
    }
    RptInput in;
    in.code = std::move(v.code);
    in.dataClass = v.dataClass;
    in.offset = offset;
    if (v.storage == SC_LOCAL || v.storage == SC_PARAMETER) in.frame = RunRegs().sqlContext;
    s->inputs.push_back(std::move(in));
    if (!(s->flags & RPTF_CONTEXT)) {
      RunSaveContext(&s->context);
      if (table) s->context.hWndForm = s->owner;
      s->flags |= RPTF_CONTEXT;
    }
  }
  return 0;
}

bool TypeFits(WORD type, BYTE cls) {
  return (type == PLV_DATETIME && cls == RDC_DATETIME) || (type == PLV_NUMBER && cls == RDC_NUMBER) ||
         ((type == PLV_STRING || type == PLV_OBJECT) && cls == RDC_STRING);
}

// Matches the template's inputs with the compiled variables by position: 0 or an error code
// with the input's number and name.
WORD RptMatchInputs(RptSession* s, const std::string& list, WORD reportNumber, int* number, std::string* name) {
  std::vector<std::string> names;
  if (!ReadNames(list, &names, number, name)) return RPT_ERR_COUNT;
  for (size_t i = 0; i < names.size(); i++) {
    *number = (int)i + 1;
    *name = names[i];
    WORD id = (WORD)SendMessage(s->engine, PLV_FINDINPUT, 0, (LPARAM)names[i].c_str());
    if (!id) return RPT_ERR_INPUT;
    if (i >= s->inputs.size()) return RPT_ERR_COUNT;
    BYTE info[inSize] = {};
    SendMessage(s->engine, PLV_INPUTINFO, id, (LPARAM)info);
    if (!TypeFits(GetWord(info, inType), s->inputs[i].dataClass)) return RPT_ERR_TYPE;
    if (id >= s->inputMap.size()) s->inputMap.resize((size_t)id + 1, 0);
    s->inputMap[id] = (WORD)(i + 1);
  }
  *number = 0;
  name->clear();
  BYTE info[riSize] = {};
  SendMessage(s->engine, PLV_REPORTINFO, reportNumber, (LPARAM)info);
  if (names.size() != GetWord(info, riInputs) || names.size() != s->inputs.size()) return RPT_ERR_COUNT;
  return 0;
}

// ---- tables ------------------------------------------------------------------------------------

std::string ItemName(HITEM item) {
  char text[LEX_NAME_MAX + 1] = "";
  if (item) AttrCopyValueText(item, ATTR_OWN, text, sizeof text);
  return text;
}
std::string ColumnTitle(HWND table, int index) {
  char title[256] = "";
  HWND column = KtbColumnWindow(table, index);
  if (column) GetWindowText(column, title, sizeof title);
  return title;
}

// The variables list (one "table#n" per column) and the inputs list (one name per column).
void RptTableLists(HWND table, std::string* vars, std::string* inputs) {
  std::string name = ItemName(RunWindowItem(table));
  vars->clear();
  inputs->clear();
  int n = KtbColumnCount(table);
  for (int i = 0; i < n; i++) {
    *vars += (i ? "," : "") + name + "#" + std::to_string(i + 1);
    *inputs += (i ? ",:" : ":") + RptMakeInputName(ColumnTitle(table, i), i + 1);
  }
}

bool IsTable(HWND table) { return KtbIsKind(table) && RunWindowItem(table) != 0; }

// ---- opening -----------------------------------------------------------------------------------

enum class Mode { View, Print, PrintToFile };

struct OpenRequest {
  HWND owner = 0, display = 0;
  std::string templateName, outputFile, vars, inputs;
  Mode mode = Mode::View;
  bool table = false;
  LONG copies = 1, options = 0, first = 1, last = 0x7FFF;
  bool pdf = false;
};

// Ends a failed open: the record and the report window go, the code is shown and stored.
HWND OpenFailed(RptSession* s, BYTE* error, WORD code, int number = 0, const std::string& name = "") {
  HWND report = s ? s->report : 0;
  if (s) RptEndSession(s);
  if (report && IsWindow(report)) DestroyWindow(report);
  Fail(error, code, number, name);
  return 0;
}

HWND RptOpenReport(const OpenRequest& q, BYTE* error) {
  Succeed(error);
  if (!RptLoadLibrary(TRUE)) return OpenFailed(nullptr, error, RPT_ERR_LOADDLL);
  RptSession* s = NewSession();
  if (!s) return OpenFailed(nullptr, error, RPT_ERR_MAXRPTS);
  s->owner = q.owner;
  if (q.table) s->flags |= RPTF_TABLE;
  std::string failName;
  if (int n = RptCompileInputs(s, q.vars, &failName)) return OpenFailed(s, error, RPT_ERR_BIND, n, failName);
  if (q.templateName.size() >= PLV_MAX_FILE_NAME) return OpenFailed(s, error, RPT_ERR_FILENAMELENGTH);
  std::vector<BYTE> blk(rcbSize, 0);
  memcpy(blk.data() + rcbFileName, q.templateName.c_str(), q.templateName.size() + 1);
  HFILE file = OpenFile(q.templateName.c_str(), (OFSTRUCT*)(blk.data() + rcbOfstruct), OF_READ);
  if (file == HFILE_ERROR) return OpenFailed(s, error, RPT_ERR_FILEOPEN, 0, q.templateName);
  SetWord(blk.data(), rcbFile, (WORD)file);
  SetDword(blk.data(), rcbNotify, (DWORD)PlvNotifyToToken(RptNotifyProc));
  for (int w = 0; w < 128; w++) SetWord(blk.data(), rcbSettings + (size_t)w * 2, (WORD)(w == 20 ? 0 : w));
  HWND display = 0;
  if (q.display) {
    if (RunIsWindow(q.display) && RunObjType(q.display) == RUN_OBJ_FORM) display = q.display;
    else CmpReportError(RunStatementItem(), 0, MSG_NEEDFORM);
  }
  HINSTANCE inst = KrnProgramInstance();
  if (display) {
    RECT rc;
    GetClientRect(display, &rc);
    s->report = CreateWindow(PLV_CLASS_REPORT, q.templateName.c_str(), WS_CHILD | WS_VSCROLL | WS_HSCROLL, 0, 0,
                             rc.right - rc.left, rc.bottom - rc.top, display, 0, inst, blk.data());
  } else {
    s->report = CreateWindow(PLV_CLASS_REPORT, q.templateName.c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, q.owner && IsWindow(q.owner) ? q.owner : 0,
                             LoadMenu(0, "repovue"), inst, blk.data());
  }
  if (!s->report) return OpenFailed(s, error, RPT_ERR_RPTWINDOW);
  if (display) {
    s->host = display;
    SubclassHost(s);
  }
  UpdateWindow(s->report);
  LRESULT engine = SendMessage(s->report, PLV_GETENGINE, 0, 0);
  s->engine = (HWND)LOWORD(engine);
  if (!s->engine) return OpenFailed(s, error, RPT_ERR_RPTWINDOW);
  int number = 0;
  std::string name;
  if (WORD code = RptMatchInputs(s, q.inputs.empty() ? q.vars : q.inputs, HIWORD(engine), &number, &name))
    return OpenFailed(s, error, code, number, name);
  SendMessage(s->engine, PLV_SETCALLBACK, 1, (LPARAM)&KORREPORTFETCHRECORD);
  SendMessage(s->engine, PLV_SETCALLBACK, 2, (LPARAM)&KORREPORTFETCHINPUT);
  HWND report = s->report;
  if (q.mode == Mode::View) {
    // The view starts from the queue; with the queue full it starts at once.
    ShowWindow(report, SW_SHOW);
    if (!PostMessage(report, PLV_COMMAND, PLV_CMD_START, 0)) SendMessage(report, PLV_COMMAND, PLV_CMD_START, 0);
    return report;
  }
  char caption[64] = "";
  LoadString(inst, MSG_PRINTCAPTION, caption, sizeof caption);
  SendMessage(s->engine, PLV_SETCAPTION, 0, (LPARAM)caption);
  BYTE open[44] = {};
  if (!SendMessage(s->engine, PLV_OPENPRINT, 0, (LPARAM)open)) return OpenFailed(s, error, RPT_ERR_RPTOPEN, 0, q.templateName);
  bool all = (q.options & 1) == 0;
  WORD first = (WORD)std::max<LONG>(1, std::min<LONG>(q.first, 0x7FFF));
  WORD last = (WORD)std::max<LONG>(0, std::min<LONG>(q.last, 0x7FFF));
  bool ok = false;
  if (q.mode == Mode::Print) {
    BYTE rec[prSize] = {};
    SetWord(rec, prOwner, (WORD)q.owner);
    SetWord(rec, prAll, all ? 1 : 0);
    SetWord(rec, prFirst, first);
    SetWord(rec, prLast, last);
    SetWord(rec, prDraft, (WORD)(q.options & 2));
    SetWord(rec, prCopies, (WORD)std::max<LONG>(1, std::min<LONG>(q.copies, 0x7FFF)));
    rec[prOptions] = (BYTE)(((q.options & 4) ? 1 : 0) | ((q.options & 8) ? 6 : 0) | ((q.options & 0x10) ? 8 : 0));
    s->printRecord = rec;
    SendMessage(s->engine, PLV_PRINT, 0, (LPARAM)rec);
    if (IndexOf(s) >= 0) {
      s->printRecord = nullptr;
      if (GetWord(rec, prResult) == PLV_PRINT_CANCELLED) s->flags |= RPTF_CANCELLED;
    }
    WORD result = GetWord(rec, prResult);
    ok = result == PLV_PRINT_OK || result == PLV_PRINT_CANCELLED;
  } else {
    if (q.outputFile.size() >= (size_t)(pfFlags - pfFile)) return OpenFailed(s, error, RPT_ERR_FILENAMELENGTH);
    BYTE rec[pfSize] = {};
    SetWord(rec, pfOwner, (WORD)q.owner);
    SetWord(rec, pfAll, all ? 1 : 0);
    SetWord(rec, pfFirst, first);
    SetWord(rec, pfLast, last);
    SetWord(rec, pfFormat, q.pdf ? PLV_FILE_PDF : PLV_FILE_TEXT);
    memcpy(rec + pfFile, q.outputFile.c_str(), q.outputFile.size() + 1);
    rec[pfFlags] |= 2;
    SendMessage(s->engine, PLV_PRINTTOFILE, 0, (LPARAM)rec);
    ok = GetWord(rec, pfResult) == PLV_PRINT_OK;
  }
  // The end of the print has ended the record (the engine notified it); one still open goes now.
  if (IndexOf(s) >= 0) RptEndSession(s);
  if (IsWindow(report)) DestroyWindow(report);
  if (!ok) {
    Fail(error, RPT_ERR_PRTOPEN);
    return 0;
  }
  return report;
}

// ---- creating templates ------------------------------------------------------------------------

bool CreateFailed(RptSession* s, HWND engine, BYTE* error, WORD code, int number = 0, const std::string& name = "") {
  if (engine && IsWindow(engine)) DestroyWindow(engine);
  if (s) RptEndSession(s);
  Fail(error, code, number, name);
  return false;
}

// A new template with one input per variable (laid out by the default layout, or as a table of
// the table's columns), saved under the template name.
bool RptCreateReport(const std::string& templateName, const std::string& vars, const std::string& inputs,
                     bool open, HWND table, BYTE* error) {
  Succeed(error);
  if (!RptLoadLibrary(TRUE)) return CreateFailed(nullptr, 0, error, RPT_ERR_LOADDLL);
  RptSession* s = NewSession();
  if (!s) return CreateFailed(nullptr, 0, error, RPT_ERR_MAXRPTS);
  if (table) {
    s->owner = table;
    s->flags |= RPTF_TABLE;
  }
  std::string failName;
  if (int n = RptCompileInputs(s, vars, &failName)) return CreateFailed(s, 0, error, RPT_ERR_BIND, n, failName);
  if (templateName.size() >= PLV_MAX_FILE_NAME) return CreateFailed(s, 0, error, RPT_ERR_FILENAMELENGTH);
  HWND engine = CreateWindow(PLV_CLASS_ENGINE, "KOBLAX", WS_POPUP, 0, 0, 0, 0, 0, 0, KrnProgramInstance(), nullptr);
  if (!engine) return CreateFailed(s, 0, error, RPT_ERR_RPTWINDOW);
  BYTE page[pgSize];
  const WORD values[] = {8500, 11000, 1250, 1000, 1250, 1000};
  for (int i = 0; i < 6; i++) SetWord(page, (size_t)i * 2, values[i]);
  SendMessage(engine, PLV_NEWTEMPLATE, 0, (LPARAM)page);
  SendMessage(engine, PLV_NEWTEMPLATEDONE, 0, 0);
  std::vector<std::string> names;
  int failAt = 0;
  if (!ReadNames(inputs.empty() ? vars : inputs, &names, &failAt, &failName))
    return CreateFailed(s, engine, error, RPT_ERR_COUNT);
  std::vector<BYTE> layout(tlColumns + names.size() * tcSize, 0);
  if (table) {
    GetWindowText(table, (char*)layout.data() + tlTitle, tlSpacing);
    SetWord(layout.data(), tlSpacing, 250);
    layout[tlFlags] = (BYTE)((SendMessage(engine, PLV_LAYOUTFLAGS, 0, 0) & 1) | 2 | 0x18);
    SetWord(layout.data(), tlCount, (WORD)names.size());
  }
  WORD previous = 0, created = 0;
  int x = 1250;
  for (size_t i = 0; i < names.size(); i++) {
    BYTE cls = i < s->inputs.size() ? s->inputs[i].dataClass : (BYTE)RDC_NONE;
    WORD type = 0;
    if (cls == RDC_NUMBER) type = PLV_NUMBER;
    else if (cls == RDC_STRING) type = PLV_STRING;
    else if (cls == RDC_DATETIME) type = PLV_DATETIME;
    if (cls == RDC_HANDLE) return CreateFailed(s, engine, error, RPT_ERR_TYPE, (int)i + 1, "Handle");
    if (cls == RDC_TEMPLATE) return CreateFailed(s, engine, error, RPT_ERR_TYPE, (int)i + 1, "Template");
    if (!type) break;
    BYTE rec[inSize] = {};
    SetWord(rec, inPrevious, previous);
    SetWord(rec, inType, type);
    strncpy((char*)rec + inName, names[i].c_str(), PLV_MAX_NAME);
    WORD id = (WORD)SendMessage(engine, PLV_CREATEINPUT, 0, (LPARAM)rec);
    if (!id) break;
    previous = id;
    created++;
    if (table) {
      BYTE* col = layout.data() + tlColumns + i * tcSize;
      int width = (int)KtbMsg(KtbColumnWindow(table, (int)i), TGM_COLUMNWIDTH, 0, 0) * 10;
      SetWord(col, tcInput, id);
      SetWord(col, tcX, (WORD)std::min(x, 0xFFFF));
      SetWord(col, tcWidth, (WORD)std::min(width, 0xFFFF));
      SetWord(col, tcAlign, type == PLV_NUMBER ? PLV_ALIGN_RIGHT : PLV_ALIGN_LEFT);
      SetWord(col, tcAlign2, type == PLV_NUMBER ? PLV_ALIGN_RIGHT : PLV_ALIGN_LEFT);
      x += width + 250;
    }
  }
  if (created != names.size() || created != s->inputs.size()) return CreateFailed(s, engine, error, RPT_ERR_COUNT);
  if (open) {
    WORD found = 0;
    PLVENUMREC en = {PLV_KIND_DETAIL, KORREPORTENUMREPORTOBJECTS, &found};
    SendMessage(engine, PLV_ENUMOBJECTS, 0, (LPARAM)&en);
    if (found) SendMessage(engine, PLV_OPENOBJECT, found, 0);
  }
  if (table) SendMessage(engine, PLV_TABLELAYOUT, 0, (LPARAM)layout.data());
  else SendMessage(engine, PLV_DEFAULTLAYOUT, 0, 0);
  bool saved = SendMessage(engine, PLV_SAVE, 0, (LPARAM)templateName.c_str()) != 0;
  DestroyWindow(engine);
  RptEndSession(s);
  return saved;
}

// ---- the built-ins -----------------------------------------------------------------------------

HWND KorReportView(HWND owner, HWND display, HSTRING tmpl, HSTRING vars, HSTRING inputs, BYTE* error) {
  OpenRequest q;
  q.owner = owner;
  q.display = display;
  q.templateName = KorTakeText(tmpl);
  q.vars = KorTakeText(vars);
  q.inputs = KorTakeText(inputs);
  return RptOpenReport(q, error);
}

// The request of a print: the texts taken, the numbers read.
OpenRequest PrintRequest(HWND owner, HSTRING tmpl, HSTRING vars, HSTRING inputs, const BYTE* copies,
                         const BYTE* options, const BYTE* first, const BYTE* last, Mode mode) {
  OpenRequest q;
  q.owner = owner;
  q.templateName = KorTakeText(tmpl);
  q.vars = KorTakeText(vars);
  q.inputs = KorTakeText(inputs);
  q.mode = mode;
  q.copies = KorLongOf(copies);
  q.options = KorLongOf(options);
  q.first = KorLongOf(first);
  q.last = KorLongOf(last);
  return q;
}

HWND KorReportPrint(HWND owner, HSTRING tmpl, HSTRING vars, HSTRING inputs, const BYTE* copies, const BYTE* options,
                    const BYTE* first, const BYTE* last, BYTE* error) {
  return RptOpenReport(PrintRequest(owner, tmpl, vars, inputs, copies, options, first, last, Mode::Print), error);
}

HWND KorReportPrintToFile(HWND owner, HSTRING tmpl, HSTRING file, HSTRING vars, HSTRING inputs, const BYTE* copies,
                          const BYTE* options, const BYTE* first, const BYTE* last, BYTE* error, WORD pdf) {
  std::string output = KorTakeText(file);
  OpenRequest q = PrintRequest(owner, tmpl, vars, inputs, copies, options, first, last, Mode::PrintToFile);
  q.outputFile = output;
  q.pdf = pdf != FALSE;
  return RptOpenReport(q, error);
}

WORD KorReportClose(HWND report) {
  RptSession* s = ByWindow(report);
  HWND w = s ? s->report : 0;
  if (!w || !IsWindow(w)) return FALSE;
  DestroyWindow(w);
  return TRUE;
}

LRESULT Command(HWND report, WORD command) {
  RptSession* s = ByWindow(report);
  return s && IsWindow(s->report) ? SendMessage(s->report, PLV_COMMAND, command, 0) : 0;
}
WORD KorReportCmd(HWND report, const BYTE* command) {
  LONG c = KorLongOf(command);
  if (c < 1 || c > 9) return FALSE;
  return Command(report, RptCmdTable[c - 1]) != 0;
}
WORD KorReportReset(HWND report) { return Command(report, PLV_CMD_FIRSTPAGE) != 0; }

WORD KorReportCreate(HSTRING tmpl, HSTRING vars, HSTRING inputs, WORD open, BYTE* error) {
  std::string t = KorTakeText(tmpl), v = KorTakeText(vars), i = KorTakeText(inputs);
  return RptCreateReport(t, v, i, open != FALSE, 0, error);
}

WORD KorReportDlgOptions(HWND report, HSTRING caption, HSTRING line1, HSTRING line2, HSTRING document) {
  std::string texts[4] = {KorTakeText(caption), KorTakeText(line1), KorTakeText(line2), KorTakeText(document)};
  RptSession* s = ByWindow(report);
  if (!s || !IsWindow(s->engine)) return FALSE;
  const UINT msgs[4] = {PLV_SETCAPTION, PLV_SETLINE, PLV_SETLINE, PLV_SETDOCUMENT};
  const WPARAM params[4] = {0, 1, 2, 0};
  LRESULT last = 0;
  for (int i = 0; i < 4; i++)
    if (!texts[i].empty()) last = SendMessage(s->engine, msgs[i], params[i], (LPARAM)texts[i].c_str());
  return last != 0;
}

// The engine and the id of a report variable of the type; 0 when there is none.
WORD FindVariable(HWND report, const std::string& name, WORD type, HWND* engine) {
  RptSession* s = ByWindow(report);
  if (!s || !IsWindow(s->engine)) return 0;
  WORD id = (WORD)SendMessage(s->engine, PLV_FINDVAR, 0, (LPARAM)name.c_str());
  if (!id || (WORD)SendMessage(s->engine, PLV_VARTYPE, id, 0) != type) return 0;
  *engine = s->engine;
  return id;
}

WORD GetValueVar(HWND report, HSTRING name, WORD type, BYTE* out) {
  HWND engine = 0;
  WORD id = FindVariable(report, KorTakeText(name), type, &engine);
  BYTE v[NUM_SIZE] = {};
  if (!id || !SendMessage(engine, PLV_GETVAR, id, (LPARAM)v)) return FALSE;
  NumCopy(out, v);
  return TRUE;
}
WORD SetValueVar(HWND report, HSTRING name, WORD type, const BYTE* value) {
  HWND engine = 0;
  WORD id = FindVariable(report, KorTakeText(name), type, &engine);
  if (!id) return FALSE;
  BYTE v[NUM_SIZE];
  NumCopy(v, value);
  if (type == PLV_DATETIME) v[0] &= 0x0F;
  return SendMessage(engine, PLV_SETVAR, id, (LPARAM)v) == 1;
}

WORD KorReportGetDateTimeVar(HWND report, HSTRING name, BYTE* out) { return GetValueVar(report, name, PLV_DATETIME, out); }
WORD KorReportSetDateTimeVar(HWND report, HSTRING name, const BYTE* v) { return SetValueVar(report, name, PLV_DATETIME, v); }
WORD KorReportGetNumberVar(HWND report, HSTRING name, BYTE* out) { return GetValueVar(report, name, PLV_NUMBER, out); }
WORD KorReportSetNumberVar(HWND report, HSTRING name, const BYTE* v) { return SetValueVar(report, name, PLV_NUMBER, v); }

WORD KorReportGetStringVar(HWND report, HSTRING name, HSTRING* out) {
  HWND engine = 0;
  WORD id = FindVariable(report, KorTakeText(name), PLV_STRING, &engine);
  if (!id) return FALSE;
  LRESULT length = SendMessage(engine, PLV_VARLENGTH, id, 0);
  std::vector<char> text((size_t)std::max<LRESULT>(length, 0) + 1, 0);
  if (!SendMessage(engine, PLV_GETVAR, id, (LPARAM)text.data())) return FALSE;
  return KorStoreString(out, std::string(text.data(), strnlen(text.data(), text.size())));
}
WORD KorReportSetStringVar(HWND report, HSTRING name, HSTRING value) {
  std::string n = KorTakeText(name), v = KorTakeText(value);
  HWND engine = 0;
  WORD id = FindVariable(report, n, PLV_STRING, &engine);
  return id && SendMessage(engine, PLV_SETVAR, id, (LPARAM)v.c_str()) == 1;
}

// An object report variable travels as the stored bytes of its object: the get gives them (empty
// for no object), the set makes an object from them (an empty string clears the variable); bytes
// that are not an object's are refused and leave the variable as it was.
WORD KorReportGetObjectVar(HWND report, HSTRING name, HSTRING* out) {
  HWND engine = 0;
  WORD id = FindVariable(report, KorTakeText(name), PLV_OBJECT, &engine);
  BYTE token[4] = {};
  if (!id || SendMessage(engine, PLV_VARLENGTH, id, 0) != sizeof token || !SendMessage(engine, PLV_GETVAR, id, (LPARAM)token))
    return FALSE;
  DWORD object = GetDword(token, 0);
  DWORD size = object ? MRVNGETOBJECTSIZE(object) : 0;
  if (!size) return KorStoreString(out, "");
  std::vector<BYTE> bytes(size);
  if (MRVNGETOBJECTBYTES(object, bytes.data(), size) != size) return FALSE;
  KorClearString(out);
  KorSetVar(out, KorNewBytes(bytes.data(), (LONG)size));
  return KorVar(out) != 0;
}
WORD KorReportSetObjectVar(HWND report, HSTRING name, HSTRING value) {
  std::string n = KorTakeText(name);
  bool bad = false;
  DWORD object = ObjectFromString(value, &bad);
  if (value) HSRelease(value);
  HWND engine = 0;
  RptSession* s = ByWindow(report);
  WORD id = bad ? 0 : FindVariable(report, n, PLV_OBJECT, &engine);
  BYTE token[4] = {};
  DWORD previous = id && SendMessage(engine, PLV_GETVAR, id, (LPARAM)token) ? GetDword(token, 0) : 0;
  SetDword(token, 0, object);
  if (!id || SendMessage(engine, PLV_SETVAR, id, (LPARAM)token) != 1) {
    if (object) MRVNDELETEOBJECT(object);
    return FALSE;
  }
  // The object the variable held before goes when it was made here.
  auto& mine = s->variableObjects;
  auto at = std::find(mine.begin(), mine.end(), previous);
  if (previous && at != mine.end()) {
    MRVNDELETEOBJECT(previous);
    mine.erase(at);
  }
  if (object) mine.push_back(object);
  return TRUE;
}

WORD KorReportTableCreate(HSTRING tmpl, HWND table, BYTE* error) {
  std::string t = KorTakeText(tmpl);
  if (!IsTable(table)) return CreateFailed(nullptr, 0, error, RPT_ERR_RPTWINDOW);
  std::string vars, inputs;
  RptTableLists(table, &vars, &inputs);
  return RptCreateReport(t, vars, inputs, true, table, error);
}

// The print parameters of a table print: options, first page, last page and copies at the
// elements 0 to 3 of a Number array (0, 1, 0x7FFF and 1 where an element holds no value).
LONG Parameter(HARRAY array, LONG index, LONG dflt) {
  BYTE data[NUM_SIZE + 2];
  WORD length = sizeof data;
  if (!array || !ArrGetElement(&length, data, index, array) || length < NUM_SIZE || NumIsNull(data)) return dflt;
  return KorLongOf(data);
}

HWND KorReportTablePrint(HWND table, HSTRING tmpl, HARRAY params, BYTE* error) {
  OpenRequest q;
  q.owner = table;
  q.templateName = KorTakeText(tmpl);
  q.table = true;
  q.mode = Mode::Print;
  q.options = Parameter(params, 0, 0);
  q.first = Parameter(params, 1, 1);
  q.last = Parameter(params, 2, 0x7FFF);
  q.copies = Parameter(params, 3, 1);
  if (!IsTable(table)) return OpenFailed(nullptr, error, RPT_ERR_RPTWINDOW);
  RptTableLists(table, &q.vars, &q.inputs);
  return RptOpenReport(q, error);
}

HWND KorReportTableView(HWND table, HWND display, HSTRING tmpl, BYTE* error) {
  OpenRequest q;
  q.owner = table;
  q.display = display;
  q.templateName = KorTakeText(tmpl);
  q.table = true;
  if (!IsTable(table)) return OpenFailed(nullptr, error, RPT_ERR_RPTWINDOW);
  RptTableLists(table, &q.vars, &q.inputs);
  return RptOpenReport(q, error);
}

// Sets nothing: the answer is the number of the report's record (0-9), -1 when the window has
// none, 0 for a window that does not exist.
WORD KorReportSetPrintParameter(HWND report, const BYTE*, const BYTE*) {
  if (!IsWindow(report)) return 0;
  for (int i = 0; i < RPT_MAX_REPORTS; i++)
    if (g_sessions[(size_t)i] && g_sessions[(size_t)i]->report == report) return (WORD)i;
  return (WORD)-1;
}

}  // namespace

BOOL RptLoadLibrary(BOOL load) {
  if (!load) {
    if (g_library) FreeLibrary(g_library);
    g_library = 0;
    return TRUE;
  }
  if (g_library) return TRUE;
  HINSTANCE h = LoadLibrary("plovr20.dll");
  if (h < (HINSTANCE)32) return FALSE;
  g_library = h;
  return TRUE;
}

void RptCloseAll() {
  for (auto& s : g_sessions) {
    if (!s) continue;
    HWND report = s->report;
    RptEndSession(s.get());
    if (report && IsWindow(report)) DestroyWindow(report);
  }
}

int RptSessionCount() {
  int n = 0;
  for (auto& s : g_sessions) n += s != nullptr;
  return n;
}

std::string RptMakeInputName(const std::string& title, int column) {
  if (title.empty() || !isalpha((unsigned char)title[0])) return "A" + std::to_string(column);
  size_t end = 1;
  while (end < title.size() && (isalnum((unsigned char)title[end]) || title[end] == '_')) end++;
  return title.substr(0, end);
}

void KorFillReportBuiltins(FARPROC* t) {
  t[246 - 1] = KrnProc(&KorReportView);
  t[247 - 1] = KrnProc(&KorReportPrint);
  t[248 - 1] = KrnProc(&KorReportClose);
  t[249 - 1] = KrnProc(&KorReportCmd);
  t[252 - 1] = KrnProc(&KorReportReset);
  t[263 - 1] = KrnProc(&KorReportCreate);
  t[283 - 1] = KrnProc(&KorReportDlgOptions);
  t[363 - 1] = KrnProc(&KorReportGetDateTimeVar);
  t[424 - 1] = KrnProc(&KorReportGetNumberVar);
  t[428 - 1] = KrnProc(&KorReportGetObjectVar);
  t[429 - 1] = KrnProc(&KorReportGetStringVar);
  t[433 - 1] = KrnProc(&KorReportSetDateTimeVar);
  t[434 - 1] = KrnProc(&KorReportSetNumberVar);
  t[435 - 1] = KrnProc(&KorReportSetObjectVar);
  t[443 - 1] = KrnProc(&KorReportSetStringVar);
  t[530 - 1] = KrnProc(&KorReportTableCreate);
  t[531 - 1] = KrnProc(&KorReportTablePrint);
  t[532 - 1] = KrnProc(&KorReportTableView);
  t[533 - 1] = KrnProc(&KorReportSetPrintParameter);
  t[573 - 1] = KrnProc(&KorReportPrintToFile);
}
