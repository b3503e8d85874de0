// The built-in function table (see table.h).
#include "builtins/table.h"

#include <array>

#include "builtins/families.h"
#include "builtins/aggregates.h"
#include "builtins/dde.h"
#include "builtins/edit.h"
#include "builtins/objects.h"
#include "builtins/fieldtests.h"
#include "builtins/listbox.h"
#include "builtins/lists.h"
#include "builtins/outlines.h"
#include "builtins/print.h"
#include "builtins/reports.h"
#include "builtins/strings.h"
#include "builtins/sysui.h"
#include "builtins/tables.h"
#include "builtins/window.h"
#include "platform/fdxrun/fdxrun.h"
#include "platform/win/kernel/kernel.h"
#include "runtime/array.h"
#include "runtime/eval.h"
#include "runtime/extcall.h"
#include "runtime/usermode.h"
#include "shell/msgbox.h"
#include "sql/sqlrt.h"

namespace {

// A built-in whose family is not in this run time yet: a run-time error, never a silent success.
WORD KorDisabled() {
  // Nothing follows this call to supply a WORD result, so the function relies on RunReportError
  // not coming back.
  RunReportError(RUNERR_DISABLED);
}

// Built once, during the static initialisation of this source, and const from then on. The order
// inside matters: first the default, then the families, then the single entries, because a later
// write to a slot replaces an earlier one. KrnProc therefore has to work before the program's
// entry function runs.
const std::array<FARPROC, KOR_BUILTINS> kTable = [] {
  std::array<FARPROC, KOR_BUILTINS> t;
  // Filling first leaves no slot null when a family skips a number, and gives
  // KorIsBuiltinAvailable one known value to compare with.
  t.fill(KrnProc(&KorDisabled));
  KorFillStringBuiltins(t.data());
  KorFillNumberBuiltins(t.data());
  KorFillDateBuiltins(t.data());
  KorFillFileBuiltins(t.data());
  KorFillFormatBuiltins(t.data());
  KorFillSystemBuiltins(t.data());
  KorFillSystemUiBuiltins(t.data());
  KorFillEvaluationBuiltins(t.data());
  KorFillWindowBuiltins(t.data());
  KorFillOutlineBuiltins(t.data());
  KorFillListBuiltins(t.data());
  KorFillArrayBuiltins(t.data());
  KorFillFieldTestBuiltins(t.data());
  KorFillTableBuiltins(t.data());
  KorFillEditBuiltins(t.data());
  KorFillObjectBuiltins(t.data());
  KorFillPrintBuiltins(t.data());
  KorFillDdeBuiltins(t.data());
  KorFillReportBuiltins(t.data());
  // The index is spelled as number minus one so that the built-in's number stays readable: number
  // 448 lands in slot 447. Standing after the families, these entries win over a filler that
  // writes the same number.
  t[1 - 1] = KrnProc(&SqlBuiltinImmediate);
  t[2 - 1] = KrnProc(&SqlBuiltinPrepare);
  t[3 - 1] = KrnProc(&SqlBuiltinExecute);
  t[4 - 1] = KrnProc(&SqlBuiltinFetchNext);
  t[6 - 1] = KrnProc(&SqlBuiltinFetchPrevious);
  t[7 - 1] = KrnProc(&SqlBuiltinFetchRow);
  t[9 - 1] = KrnProc(&SqlBuiltinDisconnect);
  t[13 - 1] = KrnProc(&SqlBuiltinConnect);
  t[93 - 1] = KrnProc(&SqlBuiltinClearImmediate);
  t[264 - 1] = KrnProc(&SqlBuiltinCommit);
  t[448 - 1] = KrnProc(&SqlBuiltinPrepareAndExecute);
  t[5 - 1] = KrnProc(&SqlBuiltinExists);
  t[8 - 1] = KrnProc(&SqlBuiltinNameCursor);
  t[10 - 1] = KrnProc(&SqlBuiltinNothing);
  t[11 - 1] = KrnProc(&SqlBuiltinError);
  t[12 - 1] = KrnProc(&SqlBuiltinGetErrorText);
  t[14 - 1] = KrnProc(&SqlBuiltinGetErrorPosition);
  t[15 - 1] = KrnProc(&SqlBuiltinGetRollbackFlag);
  t[16 - 1] = KrnProc(&SqlBuiltinSetIsolationLevel);
  t[43 - 1] = KrnProc(&SqlBuiltinExtractArgs);
  t[102 - 1] = KrnProc(&SqlBuiltinClose);
  t[103 - 1] = KrnProc(&SqlBuiltinOpen);
  t[117 - 1] = KrnProc(&SqlBuiltinXDirectory);
  t[197 - 1] = KrnProc(&SqlBuiltinGetCursor);
  t[201 - 1] = KrnProc(&SqlBuiltinResultSetStatus);
  t[202 - 1] = KrnProc(&SqlBuiltinSetResultSet);
  t[212 - 1] = KrnProc(&SqlBuiltinSetLockTimeout);
  t[213 - 1] = KrnProc(&SqlBuiltinGetResultSetCount);
  t[214 - 1] = KrnProc(&SqlBuiltinGetModifiedRows);
  t[241 - 1] = KrnProc(&SqlBuiltinStore);
  t[242 - 1] = KrnProc(&SqlBuiltinRetrieve);
  t[243 - 1] = KrnProc(&SqlBuiltinDirectoryByName);
  t[244 - 1] = KrnProc(&SqlBuiltinGetParameter);
  t[245 - 1] = KrnProc(&SqlBuiltinSetParameter);
  t[250 - 1] = KrnProc(&SqlBuiltinDropStoredCmd);
  t[269 - 1] = KrnProc(&SqlBuiltinGetParameterAll);
  t[270 - 1] = KrnProc(&SqlBuiltinSetParameterAll);
  t[446 - 1] = KrnProc(&SqlBuiltinSetInMessage);
  t[447 - 1] = KrnProc(&SqlBuiltinSetOutMessage);
  t[476 - 1] = KrnProc(&SqlBuiltinGetErrorTextX);
  t[522 - 1] = KrnProc(&SqlBuiltinContextClear);
  t[523 - 1] = KrnProc(&SqlBuiltinContextSet);
  t[524 - 1] = KrnProc(&SqlBuiltinImmediateContext);
  t[534 - 1] = KrnProc(&SqlBuiltinErrorText);
  t[535 - 1] = KrnProc(&SqlBuiltinExecutionPlan);
  t[59 - 1] = KrnProc(&KorListClear);
  t[260 - 1] = KrnProc(&ArrGetElement);
  t[261 - 1] = KrnProc(&ArrSetElement);
  // Numbers 281 and 444 share one function, so a change to it reaches both.
  t[281 - 1] = KrnProc(&KorSendClassMessage);
  t[444 - 1] = KrnProc(&KorSendClassMessage);
  return t;
}();

}  // namespace

// Good once this source's static initialisers have run; a static initialiser elsewhere that calls
// it earlier could still see zeroed slots.
const FARPROC* KorBuiltinTable() { return kTable.data(); }

WORD KorUserFunctionTest() {
  MsgBoxId(0, 3000, MB_OK);
  return TRUE;
}

void KorInstallBuiltins() {
  // The test function goes separately because its number, 1001, lies outside the 585 slots.
  RunSetBuiltinTables(kTable.data(), KOR_BUILTINS, KrnProc(&KorUserFunctionTest));
  // No count goes along here, so the array must keep its full KOR_BUILTINS length.
  FdxRunSetBuiltinTable(kTable.data());
  // The end of a run closes the reports (whose inputs are the run's code) and stops the
  // background fills before the cursors close.
  RunSetSqlCloseHook([] {
    RptCloseAll();
    SqlTimerReset();
    SqlCloseAll();
  });
  RunSetFileCloseHook(KorCloseApplicationFiles);
  RunSetWaitCursorOffHook(KorWaitCursorOff);
}

BOOL KorIsBuiltinAvailable(int n) {
  // The range test comes first and guards the index: 0 and 586 answer FALSE without touching the
  // table, while 585 reads slot 584. The comparison needs KrnProc to give the same value each time
  // it is asked for KorDisabled.
  return n >= 1 && n <= KOR_BUILTINS && KorBuiltinTable()[n - 1] != KrnProc(&KorDisabled);
}
