// The Lumora table built-ins: populate, reset, reset when Auto Execute? is Yes, discard the
// edits, and apply them with generated DELETE, INSERT and UPDATE statements in one transaction.
// The query definitions belong to the form engine, a higher layer: it installs KorLumoraHooks at
// start-up; without them every Lumora built-in answers FALSE.
#pragma once

#include <string>

#include "platform/win/wintypes.h"

struct RunContextFrame;
struct KorLumoraHooks {
  BOOL (*isLumora)(HWND table);                          // a Lumora table window
  BOOL (*select)(HWND table);                            // the table's query into it
  BOOL (*autoExecute)(HWND table);                       // Auto Execute? is Yes
  BOOL (*context)(HWND table, RunContextFrame* frame);   // the table's message context
  // The texts a connect for the table uses: each system variable or the definition's default.
  BOOL (*connectTexts)(HWND table, std::string* database, std::string* user, std::string* password);
  // The write-back statements for a brand ("" for one the table cannot give safely).
  BOOL (*statements)(HWND table, DWORD brand, std::string* del, std::string* ins, std::string* upd);
};
void KorSetLumoraHooks(const KorLumoraHooks* hooks);

// KorTblSetRow's move to the first row after a query filled a Lumora table: the row, or
// KOR_TBL_ERROR when the table has none.
LONG KorLumoraFirstRow(HWND table);
// The table's context row moved to its focus row (the row its detail tables' binds read);
// FALSE when the table has no focus row.
BOOL KorLumoraFocusContext(HWND table);

// "Discard edits?" (2757 already names the debugger's running caption).
enum : UINT { KOR_IDS_DISCARD_EDITS = 2765 };

WORD KorLumoraTblPopulate(HWND table);       // 536
WORD KorLumoraTblDiscardEdits(HWND table);   // 561
WORD KorLumoraTblApplyEdits(HWND table);     // 562
WORD KorLumoraTblReset(HWND table);          // 574
WORD KorLumoraTblMaybeReset(HWND table);     // 583
// Fills the table slots of the Lumora built-ins.
void KorFillLumoraBuiltins(FARPROC* table);
