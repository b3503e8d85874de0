// The text of a table window's cell as the table gives it, read through a far buffer in a
// global block (the table writes cell texts only through far pointers).
#pragma once
#include <cstring>
#include <string>

#include "platform/win/kernel/kernel.h"
#include "platform/win/user/user.h"
#include "table/table.h"

inline std::string TstTableCellText(HWND table, int row, int column, WORD room = 256) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, room);
  char* p = (char*)GlobalLock(h);
  FARPTR fp = NativeToFar(p);
  WORD rec[5] = {(WORD)row, (WORD)column, LOWORD(fp), HIWORD(fp), room};
  SendMessage(table, TBL_GetRowCellText, 0, (LPARAM)rec);
  std::string text(p, strnlen(p, room));
  GlobalUnlock(h);
  GlobalFree(h);
  return text;
}
