// A host window with a table window on the headless screen, the creation record built as an
// owner builds it (one global block with the titles behind it), and an owner whose fetch hook
// fills each cell with "r<row>c<column>" and records what the table told it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pellix/pellix.h"
#include "platform/win/testing/testing.h"
#include "table/tblint.h"

struct ColumnSpec {
  const char* title;
  WORD width;
  DWORD flags;
  BYTE type = TBL_CellText;
};

// The creation record in a locked global block (freed with GlobalFree on the handle).
struct Record {
  HGLOBAL h = 0;
  BYTE* bytes = nullptr;
  Record(const std::vector<ColumnSpec>& cols, WORD style1, WORD style2 = 0, WORD rowsWanted = 0);
  ~Record();
};

// A validation hook (slot 20) that answers g_validation.
extern int g_validation;
int ValidationAnswer(HWND, int, int, int, int);

class TableTest : public ::testing::Test {
 protected:
  static std::vector<WORD> notes;    // notification codes the host received
  static std::vector<LONG> fetched;  // rows the fetch hook was asked for
  static int answerFrom;             // the fetch hook answers 0 from this row on (-1 never)
  static int deletedRow;             // the fetch hook answers 2 for this row
  static LONG rowCount;              // the row-count hook's answer
  HWND host = 0;
  HWND table = 0;

  static LRESULT HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  static int FetchHook(int id, HWND table, LONG row);
  static LONG CountHook(HWND table);

  void SetUp() override;
  void TearDown() override {
    PlxShutdown();
    TstEnd();
  }

  // A table of the given columns, active at once, with the fetch hook set.
  HWND MakeTable(const std::vector<ColumnSpec>& cols, int x = 10, int y = 10, int cx = 400,
                 int cy = 300, WORD style1 = TBL_Style1_Active, WORD style2 = 0, WORD rows = 0);
  std::vector<ColumnSpec> ThreeColumns();
  LRESULT Send(UINT msg, WPARAM w = 0, LPARAM l = 0) { return SendMessage(table, msg, w, l); }
  // Word k of the metrics record (message 1078): 0 header height, 1 row height, 2 character
  // width, 4 border width, 8 split bar top, 9 split bar height, 10 locked width.
  WORD Metric(int k) {
    WORD m[11] = {};
    Send(TBL_GetMetrics, 0, (LPARAM)m);
    return m[k];
  }
  TblInstance* Inst() { return TblInst(table); }
  std::string Cell(int row, int column);
  void Scroll(int& top, int& first, int& last);
};
