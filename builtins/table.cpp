// The built-in function table (see table.h).
#include "builtins/table.h"

#include <array>

#include "builtins/lists.h"
#include "builtins/strings.h"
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
  RunReportError(RUNERR_DISABLED);
}

const std::array<FARPROC, KOR_BUILTINS> kTable = [] {
  std::array<FARPROC, KOR_BUILTINS> t;
  t.fill(KrnProc(&KorDisabled));
  KorFillStringBuiltins(t.data());
  KorFillNumberBuiltins(t.data());
  KorFillWindowBuiltins(t.data());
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
  t[58 - 1] = KrnProc(&KorListAdd);
  t[59 - 1] = KrnProc(&KorListClear);
  t[260 - 1] = KrnProc(&ArrGetElement);
  t[261 - 1] = KrnProc(&ArrSetElement);
  t[281 - 1] = KrnProc(&KorSendClassMessage);
  t[444 - 1] = KrnProc(&KorSendClassMessage);
  return t;
}();

}  // namespace

const FARPROC* KorBuiltinTable() { return kTable.data(); }

WORD KorUserFunctionTest() {
  MsgBoxId(0, 3000, MB_OK);
  return TRUE;
}

void KorInstallBuiltins() {
  RunSetBuiltinTables(kTable.data(), KOR_BUILTINS, KrnProc(&KorUserFunctionTest));
  FdxRunSetBuiltinTable(kTable.data());
  RunSetSqlCloseHook(SqlCloseAll);
}
