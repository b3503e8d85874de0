// The Lumora table built-ins (see lumora.h). Applying the edits runs on a connection of its own:
// the deletions (rows marked 0x10), the new rows and the changed rows, then one commit; after
// any failure the connection is rolled back before it goes, so that a failed apply leaves the
// database as it was.
#include "builtins/lumora.h"

#include <cstring>

#include "builtins/tables.h"
#include "builtins/tblint.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/user/user.h"
#include "runtime/eval.h"
#include "runtime/exec.h"
#include "runtime/winctl.h"
#include "shell/msgbox.h"
#include "sql/dbc.h"
#include "sql/sqlrt.h"

namespace {

const KorLumoraHooks* g_hooks;

BOOL IsLumora(HWND table) { return g_hooks && RunIsWindow(table) && g_hooks->isLumora(table); }

// Prepares a write-back statement and runs it for the rows it is for; a statement the table
// cannot give ("") fails only when some row needs it.
BOOL WriteStep(HWND table, WORD hSql, const std::string& text, WORD on, WORD off, WORD (*write)(HWND, WORD)) {
  LONG row = KOR_TBL_MINROW;
  if (!KtbFindNext(table, &row, on, off, TRUE)) return TRUE;
  if (text.empty() || !SqlPrepare((SHORT)hSql, text.c_str())) return FALSE;
  return write(table, hSql) != 0;
}
WORD WriteDeletes(HWND table, WORD hSql) { return KtbDoDeletes(table, hSql, ROWF_LUMORADELETED); }

}  // namespace

void KorSetLumoraHooks(const KorLumoraHooks* hooks) { g_hooks = hooks; }

LONG KorLumoraFirstRow(HWND table) { return KtbSetRow(table, 3); }

BOOL KorLumoraFocusContext(HWND table) {
  LONG row = 0;
  HWND column = 0;
  if (!KtbQueryFocus(table, &row, &column) || row == RunTblRowToLong(0x8000)) return FALSE;
  return KtbSetContext(table, row);
}

WORD KorLumoraTblPopulate(HWND table) {
  if (!IsLumora(table)) return FALSE;
  if (!KtbReset(table)) return FALSE;
  return (WORD)g_hooks->select(table);
}

WORD KorLumoraTblReset(HWND table) { return KorLumoraTblPopulate(table); }

WORD KorLumoraTblMaybeReset(HWND table) {
  if (!IsLumora(table) || !g_hooks->autoExecute(table)) return FALSE;
  return KorLumoraTblReset(table);
}

WORD KorLumoraTblDiscardEdits(HWND table) {
  if (!IsLumora(table)) return FALSE;
  if (MsgBoxId(table, KOR_IDS_DISCARD_EDITS, MB_YESNO | MB_ICONQUESTION) != IDYES) return FALSE;
  return KorLumoraTblPopulate(table);
}

WORD KorLumoraTblApplyEdits(HWND table) {
  if (!IsLumora(table)) return FALSE;
  RunContextFrame frame;
  std::string database, user, password;
  if (!g_hooks->context(table, &frame) || !g_hooks->connectTexts(table, &database, &user, &password)) return FALSE;
  WORD hSql = 0;
  BOOL committed = FALSE;
  RunPushContext();
  int failure = RunCatch([&] {
    RunRestoreContext(&frame);
    WORD h = 0;
    BOOL connected = SqlConnectHandle(&h, database.c_str(), user.c_str(), password.c_str());
    std::fill(password.begin(), password.end(), '\0');
    if (!connected) return;
    hSql = h;
    SqlCursorSlot* s = SqlSlot(h);
    DWORD brand = s ? s->brand : 0;
    std::string del, ins, upd;
    if (!g_hooks->statements(table, brand, &del, &ins, &upd)) return;
    if (WriteStep(table, h, del, ROWF_LUMORADELETED, 0, WriteDeletes) &&
        WriteStep(table, h, ins, ROWF_NEW, 0, KtbDoInserts) &&
        WriteStep(table, h, upd, ROWF_EDITED, ROWF_NEW, KtbDoUpdates))
      committed = SqlBuiltinCommit(h) != 0;
  });
  if (hSql) {
    // The client commits a connection's work when its last cursor goes: a failed apply is
    // rolled back first.
    SqlCursorSlot* s = SqlSlot(hSql);
    if (s && (!committed || failure)) DbcRollbackOnExit(s->cursor);
    SqlDisconnectHandle((SHORT)hSql);
  }
  RunPopContext();
  if (failure || !committed) return FALSE;
  return KorLumoraTblPopulate(table);
}

void KorFillLumoraBuiltins(FARPROC* t) {
  t[536 - 1] = KrnProc(&KorLumoraTblPopulate);
  t[561 - 1] = KrnProc(&KorLumoraTblDiscardEdits);
  t[562 - 1] = KrnProc(&KorLumoraTblApplyEdits);
  t[574 - 1] = KrnProc(&KorLumoraTblReset);
  t[583 - 1] = KrnProc(&KorLumoraTblMaybeReset);
}
