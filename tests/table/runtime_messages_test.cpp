// The messages the language run time sends to a table, with the arguments it passes, each reply
// checked against what the table's message list promises: one scenario over a table of 20 rows,
// since each message works on the state the ones before it left.
#include <cstring>
#include <string>

#include "fixture.h"

namespace {

// A text in a global block, for the messages that take far pointers.
struct Far {
  // The block stays locked from constructor to destructor, so p is valid for the object's whole
  // life. h must stay declared before p, because members are initialised in declaration order and
  // p is locked from h.
  HGLOBAL h;
  char* p;
  // n counts bytes, terminator included: a block of 16 holds at most 15 characters. The zero fill
  // leaves the buffer an empty string until something is written.
  explicit Far(size_t n) : h(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (DWORD)n)), p((char*)GlobalLock(h)) {}
  ~Far() {
    GlobalUnlock(h);
    GlobalFree(h);
  }
  // The address is good only while this object lives, so the object must outlast each message that
  // is given it.
  DWORD Ptr() const { return NativeToFar(p); }
};

class RunTimeMessages : public TableTest {};

TEST_F(RunTimeMessages, EveryMessageWithItsArgumentsAndReply) {
  // The replies below hang on this number: row 3 lies under it and is fetched, row 25 lies past it
  // and gives TBL_NoMoreRows, and the row added at the end is numbered 20.
  answerFrom = 20;
  MakeTable(ThreeColumns());
  ASSERT_TRUE(table);
  // w, l and reply are used as they stand, except that the loop replaces l for TBL_SetCellText.
  struct Case {
    const char* what;
    UINT msg;
    WPARAM w;
    LPARAM l;
    LRESULT reply;
  };
  // Moving a case can break later ones. TBL_PrepareRow makes row 2 the context row before its cell
  // is written and measured, row 3 stays selected until TBL_ClearSelection, and TBL_DeleteRow
  // takes out the row 20 that TBL_InsertRow has just added.
  const Case opening[] = {
      {"1089 opens the count and fills the window", TBL_FillWindow, 0, 0, TRUE},
      {"1038 a row there", TBL_FetchRow, 0, 3, TBL_RowFetched},
      {"1045 it is the context row", TBL_GetContextRow, 0, 0, 3},
      {"1038 past the end", TBL_FetchRow, 0, 25, TBL_NoMoreRows},
      {"1047 a fetched row has the flag", TBL_RowHasFlags, ROW_Fetched, 3, TRUE},
      {"1047 and not another", TBL_RowHasFlags, ROW_Selected, 3, FALSE},
      {"1056 sets a flag", TBL_SetRowFlags, ROW_Selected, MAKELONG(3, 1), TRUE},
      {"1047 which it then has", TBL_RowHasFlags, ROW_Selected, 3, TRUE},
      {"1052 makes a row the context row", TBL_PrepareRow, 0, 2, TRUE},
      {"1062 sets a cell of it", TBL_SetCellText, 1, 0, TRUE},   // the text below
      {"1081 the cell's length", TBL_GetCellLength, 1, 0, 5},
      {"1072 the columns", TBL_GetColumnCount, 0, 0, 3},
      {"1076 the column at a position", TBL_ColumnAtPos, 2, 0, 2},
      {"1076 no column there", TBL_ColumnAtPos, 7, 0, -1},
      {"1063 no such column window", TBL_GetColumnWindow, 5, 0, 0},
      {"1094 sets a table flag", TBL_SetTableFlags, TBL_Flag_MovableSplit, 1, TRUE},
      {"1095 which is set", TBL_GetTableFlags, TBL_Flag_MovableSplit, 0, TRUE},
      {"1098 row-header flags", TBL_SetRowHdrFlags, TBL_RowHdr_Visible, 1, TRUE},
      {"1101 one of them set", TBL_GetRowHdrFlags, TBL_RowHdr_Visible, 0, TRUE},
      {"1099 the row-header width", TBL_SetRowHdrWidth, 30, 0, TRUE},
      {"1102 read back", TBL_GetRowHdrWidth, 0, 0, 30},
      {"1100 no row-header column", TBL_SetRowHdrColumn, (WPARAM)-1, 0, TRUE},
      {"1103 none", TBL_GetRowHdrColumn, 0, 0, 0xFFFF},
      {"1107 locked columns", TBL_SetLockedColumns, 1, 0, TRUE},
      {"1108 read back", TBL_GetLockedColumns, 0, 0, 1},
      {"1117 the form view", TBL_SetView, TBL_ViewForm, 0, TRUE},
      {"1118 read back", TBL_GetView, 0, 0, TBL_ViewForm},
      {"1117 the list again", TBL_SetView, TBL_ViewColumns, 0, TRUE},
      {"1036 clears the selection", TBL_ClearSelection, 0, 0, TRUE},
      {"1047 the row is not selected", TBL_RowHasFlags, ROW_Selected, 3, FALSE},
      {"1043 removes the focus", TBL_KillFocus, 0, 0, TRUE},
      {"1044 repaints rows", TBL_PaintRows, 0, MAKELONG(0, 5), TRUE},
      {"1055 the focus row", TBL_SetFocusRow, 0, 4, TRUE},
      {"1041 a new row at the end", TBL_InsertRow, 0, 0x7FF0, 20},
      {"1037 deletes a row, numbers kept", TBL_DeleteRow, 1, MAKELONG(20, 1), TRUE},
      {"1057 a range of ten rows", TBL_SetRowRange, 0, MAKELONG(0, 9), TRUE},
      {"1116 the last row", TBL_GetLastRow, 0, 0, 9},
      {"1088 a split window of three rows", TBL_DefineSplit, 1, 3, TRUE},
      {"1088 no split window", TBL_DefineSplit, 0, 0, TRUE},
      {"1097 no split rows", TBL_GetSplitRows, 0, 0, 0},
      {"1049 resets", TBL_Reset, 0, 0, TRUE},
  };
  Far text(16);
  strcpy(text.p, "hello");
  for (const Case& c : opening) {
    // The text's address is known only at run time, so the table holds 0 for it.
    LPARAM l = c.msg == TBL_SetCellText ? (LPARAM)text.p : c.l;
    EXPECT_EQ(Send(c.msg, c.w, l), c.reply) << c.what;
    // The nested checks run here because the cell now holds its text and row 3 is still selected;
    // after TBL_ClearSelection the searches would find nothing.
    if (c.msg == TBL_GetCellLength) {
      // 1064 copies the cell into a far buffer of the size given, at most size - 1 characters.
      Far buf(16);
      // The last three words are the buffer's far address, low word first, and its size. Size 6
      // just fits the five characters of "hello" and the terminator.
      WORD record[5] = {0, 1, LOWORD(buf.Ptr()), HIWORD(buf.Ptr()), 6};
      EXPECT_EQ(Send(TBL_GetCellText, 0, (LPARAM)record), 5);
      EXPECT_STREQ(buf.p, "hello");
      // One byte less leaves room for four characters, and the reply counts those copied, not the
      // cell's length of 5.
      record[4] = 5;
      EXPECT_EQ(Send(TBL_GetCellText, 0, (LPARAM)record), 4);
      EXPECT_STREQ(buf.p, "hell");
      // 1063 by index and by id.
      HWND column = (HWND)Send(TBL_GetColumnWindow, 1, 0);
      EXPECT_TRUE(column);
      EXPECT_EQ((HWND)Send(TBL_GetColumnWindow, 0x8001, 0), column);
      // 1039 / 1040: the selected row, then none after it.
      WORD find[3] = {(WORD)TBL_MinRow, ROW_Selected, 0};
      EXPECT_TRUE(Send(TBL_FindNextRow, 0, (LPARAM)find));
      EXPECT_EQ(find[0], 3);
      EXPECT_FALSE(Send(TBL_FindNextRow, 0, (LPARAM)find));
      // A fresh array starts the backward search from the top end, and it meets the same row 3.
      WORD back[3] = {(WORD)TBL_MaxRow, ROW_Selected, 0};
      EXPECT_TRUE(Send(TBL_FindPrevRow, 0, (LPARAM)back));
      EXPECT_EQ(back[0], 3);
    }
    if (c.msg == TBL_GetRowHdrColumn) {
      Far title(8);
      strcpy(title.p, "Nr");
      EXPECT_EQ(Send(TBL_SetRowHdrTitle, 0, (LPARAM)title.p), 0);
      char got[256] = "";
      // The size passed is one less than the array, which leaves a byte for the terminator; the
      // reply is the title's length, 2 for "Nr".
      EXPECT_EQ(Send(TBL_GetRowHdrTitle, 255, (LPARAM)got), 2);
      EXPECT_STREQ(got, "Nr");
    }
    if (c.msg == TBL_SetFocusRow) {
      WORD focus[4] = {0, 0, 0, 0};
      EXPECT_TRUE(Send(TBL_GetFocus, 0, (LPARAM)focus));
      EXPECT_EQ(focus[0], 4);
      EXPECT_EQ(focus[1], 0);   // a row, no cell
      WORD range[4] = {0, 0, 0, 0};
      EXPECT_TRUE(Send(TBL_GetVisibleRange, 0, (LPARAM)range));
      EXPECT_EQ(range[1], 0);
      WORD scroll[4] = {0, 0, 0, 0};
      EXPECT_TRUE(Send(TBL_GetScroll, 0, (LPARAM)scroll));
      // Row 10 can be scrolled to only at this stage, since a later case cuts the range to rows 0
      // to 9.
      EXPECT_TRUE(Send(TBL_ScrollIntoView, TBL_ScrollTop, MAKELONG(10, 0)));
    }
  }
  // 1122 destroys every column, 1075 adds one.
  EXPECT_TRUE(Send(TBL_DestroyColumns, 0, 0));
  EXPECT_EQ(Send(TBL_GetColumnCount, 0, 0), 0);
  // Fields are written at their offsets in a zeroed record, so those not set below stay zero.
  BYTE def[25] = {};
  SetWord(def, tcdWidth, 80);
  SetWord(def, tcdMaxLength, 10);
  SetDword(def, tcdFlags, COL_Visible | COL_Editable);
  Far title(8);
  strcpy(title.p, "New");
  SetDword(def, tcdTitle, title.Ptr());
  EXPECT_TRUE(Send(TBL_AddColumn, 0, (LPARAM)def));
  // A count of 1 rather than 4 confirms that the three original columns are gone.
  EXPECT_EQ(Send(TBL_GetColumnCount, 0, 0), 1);
}

}  // namespace
