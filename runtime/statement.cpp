// Statement items: the statement types of the run time.
#include "runtime/statement.h"

#include "outline/itype.h"

// Tests a type against a fixed list, which the item test shares, so a type not listed here is no
// statement.
BOOL RunIsStatementType(WORD type) {
  switch (type) {
    case ITYP_BreakStmt: case ITYP_ElseIfStmt: case ITYP_ElseStmt: case ITYP_FunctionCall:
    case ITYP_IfStmt: case ITYP_JumpStmt: case ITYP_LoopStmt: case ITYP_OnSqlError:
    case ITYP_ReturnStmt: case ITYP_SetStmt: case ITYP_WhileStmt:
      return TRUE;
  }
  return FALSE;
}

// A null item answers FALSE without its type being looked up.
BOOL RunIsStatementItem(HITEM item) { return item && RunIsStatementType(OutlItemType(item)); }
