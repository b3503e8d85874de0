// The table window as an owner drives it: classes and kinds, creation with and without a
// record, hook slots, columns, fetching (open count, row-count hook, the end of the numbering,
// rows the owner does not have, deferred fetches), cells, insertion and deletion around the
// focus, ranges and notifications.
#include <cstring>

#include "fixture.h"

namespace {

// Sends table messages to live windows and checks the replies, the cell text, the notifications
// and, in places, the instance's own fields. The owner is simulated: answerFrom, deletedRow and
// rowCount steer what it answers, and the rows asked for and the notifications sent collect in
// fetched and notes. Cell messages go to a column window and carry no row, so a test first picks
// the row with TBL_PrepareRow or TBL_SetContextRow. Rows travel as 16-bit numbers, hence the casts
// to short and WORD around the replies and arguments.
TEST_F(TableTest, ClassesAndKinds) {
  ASSERT_TRUE(MakeTable(ThreeColumns()));
  EXPECT_EQ(TblGetWindowKind(table), 1);
  HWND col = (HWND)Send(TBL_GetColumnWindow, 1);
  ASSERT_TRUE(col);
  EXPECT_EQ(TblGetWindowKind(col), 2);
  EXPECT_EQ(TblGetWindowKind(host), 0);
  // A column's control id is 0x8000 plus its zero-based index, so index 1 has 0x8001. In the cases
  // below 0x8002 is therefore the last of the three columns and 0x8003 is one past it.
  EXPECT_EQ(GetWindowWord(col, GWW_ID), 0x8001);
  EXPECT_TRUE(GetWindowLong(table, GWL_STYLE) & WS_CLIPCHILDREN);
  // Column ids and indexes name the same column; -1 and 0x8000 + n name none.
  struct Case {
    int column;
    bool exists;
  };
  const Case kCases[] = {{0, true},      {2, true},       {3, false},
                         {0x8002, true}, {0x8003, false}, {0xFFFF, false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.column);
    EXPECT_EQ(Send(TBL_GetColumnWindow, (WPARAM)c.column) != 0, c.exists);
  }
  // The column is passed by address, and an id that is already valid comes back as it went in, not
  // turned into the index 2.
  int id = 0x8002;
  EXPECT_TRUE(TblGetColumn(table, &id));
  EXPECT_EQ(id, 0x8002);
  // A second instance of the program registers nothing and still succeeds; a class whose first
  // ten characters are taken fails on its column class.
  EXPECT_TRUE(TblRegisterTableClasses(KrnProgramInstance(), KrnProgramInstance()));
  // With 0 as the previous instance the call really tries to register, and it fails because the
  // classes exist already.
  EXPECT_FALSE(TblRegisterTableClasses(KrnProgramInstance(), 0));
}

// The creation parameter is null and TBL_StyleNoRecord says so, which leaves the table without
// columns and inactive. The handle goes into the fixture's table member because Send addresses
// that window.
TEST_F(TableTest, WithoutRecordTheTableIsInactiveWithTheListView) {
  table = CreateWindow("Fdx:Table", nullptr, WS_CHILD | WS_VISIBLE | TBL_StyleNoRecord, 0, 0, 200,
                       100, host, (HMENU)3, KrnProgramInstance(), nullptr);
  ASSERT_TRUE(table);
  EXPECT_EQ(Send(TBL_GetColumnCount), 0);
  EXPECT_EQ(Send(TBL_GetView), TBL_ViewColumns);
  EXPECT_EQ(Send(TBL_IsActive), 0);
  EXPECT_EQ(Send(TBL_GetContextRow), 0) << "active-only messages answer 0";
  // Activation builds a row store; a table without columns still takes the form view.
  Send(TBL_Activate, 1);
  EXPECT_EQ(Send(TBL_IsActive), 1);
  EXPECT_EQ(Send(TBL_SetView, TBL_ViewColumns), TRUE);
  EXPECT_EQ(Send(TBL_SetView, TBL_ViewForm), TRUE);
  EXPECT_EQ(Send(TBL_GetView), TBL_ViewForm);
}

TEST_F(TableTest, HookSlots) {
  ASSERT_TRUE(MakeTable(ThreeColumns()));
  FARPROC proc = KrnProc(FetchHook);
  // Setting a slot outside the usable ones is ignored without an error; only reading it back as 0
  // shows the refusal. The cast turns -1 into a large unsigned slot number, so the upper bound has
  // to catch it.
  for (int slot : {13, 14, 30, -1}) {
    SCOPED_TRACE(slot);
    Send(TBL_SetHook, (WPARAM)slot, (LPARAM)proc);
    EXPECT_EQ(Send(TBL_GetHook, (WPARAM)slot), 0);
  }
  // The fetch hook that MakeTable installed must still be in its slot, so none of the refused
  // writes above landed on it.
  EXPECT_EQ(Send(TBL_GetHook, TBL_HookFetchRow), (LRESULT)proc);
  Send(TBL_SetHook, TBL_HookUnused15, (LPARAM)proc);
  EXPECT_EQ(Send(TBL_GetHook, TBL_HookUnused15), (LRESULT)proc);
}

TEST_F(TableTest, OpenCountFetchesAheadAndCloses) {
  ASSERT_TRUE(MakeTable(ThreeColumns()));
  // answerFrom is the first row the owner refuses: with 57 it has rows 0 to 56, which is why the
  // last row below is 56.
  answerFrom = 57;
  Send(TBL_FillWindow);
  EXPECT_EQ(Send(TBL_IsCountOpen), 1);
  ASSERT_FALSE(fetched.empty());
  EXPECT_EQ(fetched.front(), 0);
  EXPECT_EQ(Cell(3, 1), "r3c1");
  // The last row: rows are fetched until the owner reports the end.
  EXPECT_EQ(Send(TBL_GetLastRow), 56);
  EXPECT_EQ(Send(TBL_IsCountOpen), 0);
  int top, first, last;
  Scroll(top, first, last);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 56);
}

TEST_F(TableTest, RowCountHookClosesTheCountAndIsCapped) {
  ASSERT_TRUE(MakeTable(ThreeColumns()));
  Send(TBL_SetHook, TBL_HookRowCount, (LPARAM)KrnProc(CountHook));
  struct Case {
    const char* name;
    LONG count;
    int last;
  };
  // 120 rows end at 119. A count of 100000 would end at 99999, but the numbering stops below
  // 0x7FF0 (32752), so the last row becomes 32751.
  const Case kCases[] = {{"some", 120, 119}, {"beyond the numbering", 100000, TBL_LastMainRow}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The reset drops the rows and the closed count of the case before, and rowCount has to be set
    // before the fill that asks the hook.
    Send(TBL_Reset);
    rowCount = c.count;
    Send(TBL_FillWindow);
    EXPECT_EQ(Send(TBL_GetLastRow), c.last);
    EXPECT_EQ(Send(TBL_IsCountOpen), 0);
  }
  // A further append past the last number fails.
  EXPECT_EQ((short)Send(TBL_InsertRow, 0, TBL_MaxRow), TBL_Error);
}

TEST_F(TableTest, AnOwnerThatAlwaysAnswersStopsAtTheEndOfTheNumbering) {
  ASSERT_TRUE(MakeTable({{"Id", 60, COL_Visible}}, 10, 10, 200, 100,
                        TBL_Style1_Active | TBL_Style1_Discardable));
  Send(TBL_FillWindow);
  // Asking for the last row makes the table fetch until something ends the rows. The owner here
  // never does, so the end of the numbering must: 0x7FEF is 32751, the row named in the cell text
  // below.
  EXPECT_EQ(Send(TBL_GetLastRow), TBL_LastMainRow);
  EXPECT_EQ(Send(TBL_IsCountOpen), 0);
  EXPECT_EQ(fetched.back(), TBL_LastMainRow) << "no number from 0x7FF0 on is fetched";
  EXPECT_EQ(Cell(TBL_LastMainRow, 0), "r32751c0");
}

TEST_F(TableTest, AnOwnerWithoutTheRowDeletesIt) {
  ASSERT_TRUE(MakeTable(ThreeColumns()));
  // The low word is the first row and the high word the last, so this range is 0 to 20.
  Send(TBL_SetRowRange, 0, MAKELONG(0, 20));
  deletedRow = 5;
  EXPECT_EQ(Send(TBL_FetchRow, 0, 5), TBL_RowDeleted);
  EXPECT_EQ(Send(TBL_FetchRow, 0, 5), TBL_RowDeleted) << "the number stays refused";
  EXPECT_EQ(Send(TBL_SetContextRow, 0, 5), FALSE);
  // With -1 the owner refuses no row any more. Row 6 must then show its own text: removing row 5
  // does not shift the later rows down by one.
  deletedRow = -1;
  EXPECT_EQ(Send(TBL_FetchRow, 0, 6), TBL_RowFetched);
  EXPECT_EQ(Cell(6, 0), "r6c0") << "the owner's numbering is kept";
}

// What DeferHook answers. It is a global because the hook is a plain function without a context
// argument, so it outlives a test; each test that uses it sets it and leaves it FALSE.
int g_deferring;
BOOL DeferHook() { return g_deferring; }

TEST_F(TableTest, DeferredFetchesRunInOrderOnce) {
  ASSERT_TRUE(MakeTable(ThreeColumns()));
  Send(TBL_SetHook, TBL_HookFetchStart, (LPARAM)KrnProc(DeferHook));
  Send(TBL_SetRowRange, 0, MAKELONG(0, 100));
  g_deferring = TRUE;
  // Painting asks for the visible rows, and as the hook answers TRUE they are only queued; the
  // owner is not asked for one of them yet.
  InvalidateRect(table, nullptr, TRUE);
  UpdateWindow(table);
  EXPECT_TRUE(fetched.empty());
  MSG m;
  // Counting removes the posted messages, so the queue cannot run by itself before the test runs
  // it. However many rows were queued, one message is enough.
  int posted = 0;
  while (PeekMessage(&m, table, TBL_RunFetchQueue, TBL_RunFetchQueue, PM_REMOVE)) posted++;
  EXPECT_EQ(posted, 1);
  g_deferring = FALSE;
  Send(TBL_RunFetchQueue);
  TstPump();
  ASSERT_GE(fetched.size(), 10u);
  // Comparing each entry with its position checks order and uniqueness together: a row fetched
  // twice or left out would shift the entries after it. The size check above keeps the loop from
  // passing on an empty list.
  for (size_t i = 0; i < fetched.size(); i++) EXPECT_EQ(fetched[i], (LONG)i);
  EXPECT_EQ(Cell(2, 2), "r2c2");
}

TEST_F(TableTest, QueuedRowsThatMovedAreFetchedByTheirMark) {
  ASSERT_TRUE(MakeTable(ThreeColumns()));
  Send(TBL_SetHook, TBL_HookFetchStart, (LPARAM)KrnProc(DeferHook));
  Send(TBL_SetRowRange, 0, MAKELONG(0, 20));
  g_deferring = TRUE;
  // The reply is TBL_RowFetched although the hook has deferred the fetch, so a caller cannot tell
  // from it that the cells are still to come.
  ASSERT_EQ(Send(TBL_FetchRow, 0, 3), TBL_RowFetched);
  ASSERT_EQ(Send(TBL_FetchRow, 0, 4), TBL_RowFetched);
  // A row inserted above moves the queued rows to 4 and 5; the number 4 now names a queued row
  // that was 3, and 3 names a fresh row that must keep its (empty) contents.
  g_deferring = FALSE;
  ASSERT_EQ((short)Send(TBL_InsertRow, 0, 0), 0);
  Send(TBL_SetContextRow, 0, 0);
  // The text goes into the context row, row 0, which was inserted after the queueing and so must
  // not be touched when the queue runs.
  SendMessage((HWND)Send(TBL_GetColumnWindow, 0), TBL_SetCellText, 0, (LPARAM) "kept");
  fetched.clear();
  Send(TBL_RunFetchQueue);
  UpdateWindow(table);
  EXPECT_EQ(Cell(0, 0), "kept") << "a row that was not queued keeps its cells";
  // The queued rows are found by their mark and fetched under their present numbers, so the owner
  // is asked for 4 and 5. A queue of remembered numbers would have asked for 3 and 4 and left row
  // 5 empty.
  EXPECT_EQ(Cell(4, 0), "r4c0");
  EXPECT_EQ(Cell(5, 0), "r5c0");
  for (LONG r : fetched) EXPECT_NE(r, 0);
}

TEST_F(TableTest, AFailedColumnAdditionLeavesNoWindow) {
  ASSERT_TRUE(MakeTable(ThreeColumns()));
  // TBL_AddColumn takes a pointer to a column definition, not to a whole record, so a record with
  // one column is built and the definition inside it is passed.
  Record one({{"Extra", 50, COL_Visible}}, 0);
  int before = 0;
  for (HWND w = GetWindow(table, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) before++;
  for (int n = 1; n <= 6; n++) {
    SCOPED_TRACE(n);
    KrnFailAllocations(n);
    BOOL ok = (BOOL)Send(TBL_AddColumn, 0, (LPARAM)(one.bytes + tcpColumnDefs));
    // The failures are switched off before the windows are counted, so only the column addition
    // runs short of memory.
    KrnFailAllocations(0);
    int after = 0;
    for (HWND w = GetWindow(table, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) after++;
    EXPECT_EQ(after, before + (ok ? 1 : 0));
    EXPECT_EQ(Send(TBL_GetColumnCount), 3 + (ok ? 1 : 0));
    // The first success has to end the loop: the table then has four columns, and neither before
    // nor the count of 3 would fit another pass.
    if (ok) break;
  }
}

TEST_F(TableTest, CellsKeepTheirBytesAndTheirCap) {
  std::vector<ColumnSpec> cols = {{"Text", 60, COL_Visible},
                                  {"Upper", 60, COL_Visible | COL_Uppercase},
                                  {"Pic", 60, COL_Visible, TBL_CellBitmap}};
  ASSERT_TRUE(MakeTable(cols));
  Send(TBL_SetRowRange, 0, MAKELONG(0, 3));
  ASSERT_TRUE(Send(TBL_PrepareRow, 0, 1));
  TblInstance* p = TblInst(table);
  HWND c0 = TblColumns(p)[0].hwnd, c1 = TblColumns(p)[1].hwnd, c2 = TblColumns(p)[2].hwnd;
  SendMessage(c0, TBL_SetCellText, 0, (LPARAM) "abc");
  SendMessage(c0, TBL_SetCellText, 0, (LPARAM) "x");
  BYTE* d;
  p = TblInst(table);
  ASSERT_TRUE(TblLockRowData(p->lpRowStore, 1, &d));
  // The stored size does not shrink. "abc" took 4 bytes with its terminator, and writing "x" over
  // it changes the first two only, which leaves x, 0, c, 0 after the size word. TBL_GetCellLength
  // answers 1 all the same, since it stops at the first zero byte.
  EXPECT_EQ(GetWord(d, 0), 4);
  EXPECT_EQ(memcmp(d + 2, "x\0c\0", 4), 0);
  TblUnlockRowData(p->lpRowStore, 1);
  EXPECT_EQ(Send(TBL_GetCellLength, 0), 1);
  SendMessage(c1, TBL_SetCellText, 0, (LPARAM) "MiXed");
  EXPECT_EQ(Cell(1, 1), "MIXED");
  // A text longer than a cell can hold is cut, and the row stays readable.
  std::string big(40000, 'a');
  SendMessage(c0, TBL_SetCellText, 0, (LPARAM)big.c_str());
  // One byte of the largest cell goes to the terminating zero. The next check reads the
  // neighbouring cell, which must survive the growth of the row.
  EXPECT_EQ(Send(TBL_GetCellLength, 0), TBL_MaxCellBytes - 1);
  EXPECT_EQ(Cell(1, 1), "MIXED");
  // Colours: setting marks the row, the default colour removes it again.
  SendMessage(c1, TBL_SetCellColour, 0, RGB(255, 0, 0));
  EXPECT_TRUE(Send(TBL_RowHasFlags, ROW_Coloured, 1));
  EXPECT_EQ(SendMessage(c1, TBL_GetCellColour, 0, 0), RGB(255, 0, 0));
  // Adding the colour and removing it again both change what the row stores, so the text is read
  // after each step.
  EXPECT_EQ(Cell(1, 1), "MIXED");
  SendMessage(c1, TBL_SetCellColour, 0, 0x30000000);
  EXPECT_FALSE(Send(TBL_RowHasFlags, ROW_Coloured, 1));
  EXPECT_EQ(Cell(1, 1), "MIXED");
  // A bitmap value of 10 bytes read into 4 bytes copies 4; a 2-byte marker has no value.
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 16);
  BYTE* buf = (BYTE*)GlobalLock(h);
  memcpy(buf, "0123456789", 10);
  FARPTR fp = NativeToFar(buf);
  // The value is passed as three words: the low and high halves of the far pointer to the bytes,
  // then their number.
  WORD set[3] = {LOWORD(fp), HIWORD(fp), 10};
  EXPECT_TRUE(SendMessage(c2, TBL_SetCellValue, 0, (LPARAM)set));
  EXPECT_EQ(Send(TBL_GetCellValueSize, 2), 10);
  memset(buf, 0, 16);
  // The request names column 2, the far pointer to the buffer and the room in it. The room of 4
  // limits the copy, and the reply is the number of bytes copied, not the 10 stored.
  WORD get[5] = {0, 2, LOWORD(fp), HIWORD(fp), 4};
  EXPECT_EQ(Send(TBL_GetCellValue, 0, (LPARAM)get), 4);
  EXPECT_EQ(memcmp(buf, "0123", 4), 0);
  ASSERT_TRUE(Send(TBL_PrepareRow, 0, 2));
  // A small integer stands in the place of the text pointer here. Row 2 was prepared first, so the
  // 10 bytes stored in row 1 cannot be what the size query sees.
  SendMessage(c2, TBL_SetCellText, 0, (LPARAM)(uintptr_t)10002);
  EXPECT_EQ(Send(TBL_GetCellValueSize, 2), 0);
  GlobalUnlock(h);
  GlobalFree(h);
}

TEST_F(TableTest, InsertAndDeleteKeepTheFocusOnItsRow) {
  ASSERT_TRUE(MakeTable(ThreeColumns()));
  Send(TBL_SetRowRange, 0, MAKELONG(0, 9));
  ASSERT_TRUE(Send(TBL_SetFocusRow, 0, 4));
  EXPECT_EQ(Send(TBL_GetFocusRow), 4);
  // Reading the cell first loads row 5, which lets its text be followed. After the insertion the
  // same text is at row 6, where a fresh fetch would have given "r6c0".
  EXPECT_EQ(Cell(5, 0), "r5c0");
  // Inserting above the focus row moves the focus with its row.
  EXPECT_EQ((short)Send(TBL_InsertRow, 0, 2), 2);
  EXPECT_EQ(Send(TBL_GetFocusRow), 5);
  EXPECT_EQ(Cell(6, 0), "r5c0") << "rows after the insertion moved up";
  // Appending at 0x7FF0 adds after the last row.
  EXPECT_EQ((short)Send(TBL_InsertRow, 0, TBL_MaxRow), 11);
  // Deleting the focus row moves the focus to the previous row.
  EXPECT_TRUE(Send(TBL_DeleteRow, 0, MAKELONG(5, 0)));
  EXPECT_EQ(Send(TBL_GetFocusRow), 4);
  int top, first, last;
  Scroll(top, first, last);
  EXPECT_EQ(last, 10);
  // The temporary row is not part of the numbering and cannot be deleted.
  EXPECT_FALSE(Send(TBL_DeleteRow, 0, MAKELONG(TBL_TempRow, 0)));
}

TEST_F(TableTest, SplitRowsAppendWithoutMovingMainRows) {
  ASSERT_TRUE(MakeTable(ThreeColumns()));
  Send(TBL_SetRowRange, 0, MAKELONG(0, 9));
  EXPECT_EQ(Cell(3, 0), "r3c0");
  // TBL_MinRow as the position appends to the split rows, which have their own numbers from
  // TBL_MinSplitRow up; the main rows therefore keep theirs.
  EXPECT_EQ((short)Send(TBL_InsertRow, 0, (WORD)TBL_MinRow), TBL_MinSplitRow);
  EXPECT_EQ((short)Send(TBL_InsertRow, 0, (WORD)TBL_MinRow), TBL_MinSplitRow + 1);
  EXPECT_EQ(Cell(3, 0), "r3c0");
  EXPECT_TRUE(Send(TBL_DeleteRow, 0, MAKELONG((WORD)TBL_MinSplitRow, 0)));
  EXPECT_EQ(Cell(3, 0), "r3c0") << "deleting a split row leaves the main rows";
  // The search runs over the split rows first, then the main rows.
  WORD rec[3] = {(WORD)TBL_MinRow, ROW_New, 0};
  ASSERT_TRUE(Send(TBL_FindNextRow, 0, (LPARAM)rec));
  // The first of the two split rows was deleted, and the remaining one has moved down from
  // TBL_MinSplitRow + 1 to take its number.
  EXPECT_EQ((short)rec[0], TBL_MinSplitRow);
  EXPECT_FALSE(Send(TBL_FindNextRow, 0, (LPARAM)rec)) << "no main row is new";
}

// A negative count means that the owner does not know how many rows it has; the table then finds
// the end by fetching.
LONG UnknownCount(HWND) { return -1; }

TEST_F(TableTest, ACountHookThatCannotTellFetchesToTheEnd) {
  ASSERT_TRUE(MakeTable(ThreeColumns()));
  Send(TBL_SetHook, TBL_HookRowCount, (LPARAM)KrnProc(UnknownCount));
  answerFrom = 75;
  Send(TBL_FillWindow);
  EXPECT_EQ(Send(TBL_GetLastRow), 74);
  // The owner is asked for one row more than it has: row 75 is recorded in fetched and then
  // refused, which makes 74 the last row.
  EXPECT_EQ(fetched.back(), 75);
}

// Answers a message box in the user's place: it stores "caption|text" in the string passed as ctx,
// replacing what an earlier box left there, and presses OK.
int BoxScript(HWND, LPCSTR text, LPCSTR caption, UINT, void* ctx) {
  *(std::string*)ctx = std::string(caption) + "|" + text;
  return IDOK;
}

TEST_F(TableTest, DebugDumpShowsTheRanges) {
  ASSERT_TRUE(MakeTable(ThreeColumns()));
  Send(TBL_SetRowRange, 0, MAKELONG(0, 9));
  // The low word is the row and the high word is 1 to set the flag or 0 to clear it. One flagged
  // row makes a range whose Min and Max are both 2 in the dump.
  Send(TBL_SetRowFlags, ROW_Selected, MAKELONG(2, 1));
  std::string shown;
  TstSetMessageBoxScript(BoxScript, &shown);
  EXPECT_TRUE(Send(TBL_DebugDump, 0, 0));
  EXPECT_EQ(shown.substr(0, shown.find('|')), "TblMsgDebug cache");
  EXPECT_NE(shown.find("Min    2 Max    2 hMem 0000:0000 F 2\n"), std::string::npos) << shown;
  // An unknown option answers FALSE but still shows a box, so shown now holds the error text
  // instead of the dump.
  EXPECT_FALSE(Send(TBL_DebugDump, 0, 1));
  EXPECT_EQ(shown, "TblMsgDebug|bad option");
}

TEST_F(TableTest, RecreationTakesTheNewRecord) {
  ASSERT_TRUE(MakeTable(ThreeColumns()));
  // The style word is 0, so TBL_Style1_Active is missing. Recreation replaces the columns and the
  // state together: two columns remain, not five, and the table is no longer active.
  Record two({{"One", 40, COL_Visible}, {"Two", 40, COL_Visible}}, 0);
  EXPECT_TRUE(Send(TBL_Recreate, (WPARAM)KrnProgramInstance(), (LPARAM)two.bytes));
  EXPECT_EQ(Send(TBL_GetColumnCount), 2);
  EXPECT_EQ(Send(TBL_IsActive), 0) << "the new record does not ask for an active table";
  HWND col = (HWND)Send(TBL_GetColumnWindow, 1);
  char text[8];
  GetWindowText(col, text, sizeof text);
  EXPECT_STREQ(text, "Two");
  int children = 0;
  for (HWND w = GetWindow(table, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) children++;
  EXPECT_EQ(children, 2) << "the old column windows are gone";
}

TEST_F(TableTest, CreationThatRunsOutOfMemoryLeavesNoTable) {
  Record rec(ThreeColumns(), TBL_Style1_Active);
  // An allocation failure at any of these three points must make the creation fail as a whole, not
  // produce a table that is half built.
  for (int n = 1; n <= 3; n++) {
    SCOPED_TRACE(n);
    KrnFailAllocations(n);
    HWND t = CreateWindow("Fdx:Table", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, host,
                          (HMENU)9, KrnProgramInstance(), rec.bytes);
    KrnFailAllocations(0);
    EXPECT_FALSE(t);
    EXPECT_FALSE(GetWindow(host, GW_CHILD)) << "a failed creation leaves no window behind";
  }
  // The same record now creates a complete table, so the failed attempts have neither altered it
  // nor left anything in the way.
  table = CreateWindow("Fdx:Table", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, host, (HMENU)9,
                       KrnProgramInstance(), rec.bytes);
  ASSERT_TRUE(table);
  EXPECT_EQ(Send(TBL_GetColumnCount), 3);
}

TEST_F(TableTest, OwnersSetOnlyTheirFlags) {
  ASSERT_TRUE(MakeTable(ThreeColumns()));
  Send(TBL_SetRowRange, 0, MAKELONG(0, 9));
  struct Case {
    const char* name;
    WORD flag;
    bool kept;
  };
  // The last two flags describe what the row store holds; ROW_Coloured, for one, follows the cell
  // colours. A request from outside leaves them as they were, here clear, since row 4 was neither
  // fetched nor coloured.
  const Case kCases[] = {{"Lumora deletion", ROW_LumoraDeleted, true},
                         {"mark deleted", ROW_MarkDeleted, true},
                         {"fetched belongs to the store", ROW_Fetched, false},
                         {"coloured belongs to the store", ROW_Coloured, false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Send(TBL_SetRowFlags, c.flag, MAKELONG(4, 1));
    EXPECT_EQ(Send(TBL_RowHasFlags, c.flag, 4) != 0, c.kept);
  }
  // A hidden row is refused as the focus and leaves the positions.
  EXPECT_TRUE(Send(TBL_SetRowFlags, ROW_Hidden, MAKELONG(6, 1)));
  EXPECT_FALSE(Send(TBL_SetRowFlags, ROW_Hidden, MAKELONG(6, 1))) << "already hidden";
  EXPECT_FALSE(Send(TBL_SetFocusRow, 0, 6));
}

TEST_F(TableTest, ColumnMovesWidthsAndFlags) {
  ASSERT_TRUE(MakeTable(ThreeColumns()));
  HWND c0 = (HWND)Send(TBL_GetColumnWindow, 0);
  // A position of -1 or past the last moves the column to the last position.
  for (int to : {-1, 7}) {
    SCOPED_TRACE(to);
    notes.clear();
    Send(TBL_SetColumnPos, 0x8000 + (int)Send(TBL_ColumnAtPos, 0), MAKELONG((WORD)to, 0));
    EXPECT_EQ(Send(TBL_ColumnAtPos, 2), to == -1 ? 0 : 1);
    EXPECT_NE(std::find(notes.begin(), notes.end(), TBN_ColumnMoved), notes.end());
  }
  EXPECT_EQ(SendMessage(c0, TBL_GetColumnPos, 0, 0), 1);
  // A width below the character width stores the character width; the same width is refused.
  TblInstance* p = TblInst(table);
  EXPECT_TRUE(Send(TBL_SetColumnWidth, 0, MAKELONG(1, 0)));
  EXPECT_EQ(Send(TBL_GetColumnWidth, 0), p->wCharWidth);
  EXPECT_FALSE(Send(TBL_SetColumnWidth, 0, MAKELONG(1, 0)));
  // Of the high word only 0x10000 and 0x200000 can change.
  EXPECT_TRUE(SendMessage(c0, TBL_SetColumnFlags, 1, COL_RadioButtons));
  // The request above answered TRUE although the flag did not change, so the reply does not prove
  // that a flag was taken.
  EXPECT_FALSE(SendMessage(c0, TBL_ColumnHasFlags, 0, COL_RadioButtons));
  EXPECT_TRUE(SendMessage(c0, TBL_SetColumnFlags, 1, COL_IgnoreCase | COL_Editable));
  EXPECT_TRUE(SendMessage(c0, TBL_ColumnHasFlags, 0, COL_IgnoreCase));
  EXPECT_TRUE(SendMessage(c0, TBL_ColumnHasFlags, 0, COL_Editable));
  // Selecting a column notifies 1806, deselecting 1810.
  notes.clear();
  SendMessage(c0, TBL_SetColumnFlags, 1, COL_Selected);
  SendMessage(c0, TBL_SetColumnFlags, 0, COL_Selected);
  EXPECT_EQ(notes, (std::vector<WORD>{TBN_ColumnSelected, TBN_ColumnDeselected}));
}

TEST_F(TableTest, TableFlagsMapOntoTheInstance) {
  ASSERT_TRUE(MakeTable(ThreeColumns()));
  struct Case {
    WORD flag;
    // A pointer to member, because the flags of the message interface are spread over two words of
    // the instance under bits of their own. It lets one loop check both words.
    WORD TblInstance::*word;
    WORD bit;
  };
  const Case kCases[] = {{TBL_Flag_SizableCols, &TblInstance::wFlags1, F1_SizableCols},
                         {TBL_Flag_SingleSelection, &TblInstance::wFlags2, F2_SingleSelection},
                         {TBL_Flag_EditLeftJustify, &TblInstance::wFlags1, F1_EditLeftJustify},
                         {TBL_Flag_MovableSplit, &TblInstance::wFlags2, F2_MovableSplit}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.flag);
    EXPECT_FALSE(Send(TBL_GetTableFlags, c.flag));
    EXPECT_TRUE(Send(TBL_SetTableFlags, c.flag, 1));
    EXPECT_TRUE(Send(TBL_GetTableFlags, c.flag));
    EXPECT_TRUE(TblInst(table)->*c.word & c.bit);
    EXPECT_TRUE(Send(TBL_SetTableFlags, c.flag, 0));
    EXPECT_FALSE(TblInst(table)->*c.word & c.bit);
  }
}

// Gives the table a scale for a font: 10 for the default font, which is passed as null, and 20 for
// another one. Widths change by the ratio of the new scale to the old.
void ScaleHook(HFONT font, WORD* metrics) { metrics[0] = font ? 20 : 10; }

TEST_F(TableTest, AFontChangeRescalesWidthsThroughTheHook) {
  ASSERT_TRUE(MakeTable(ThreeColumns()));
  Send(TBL_SetHook, TBL_HookFontScale, (LPARAM)KrnProc(ScaleHook));
  HFONT big = CreateFont(-24, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0,
                         VARIABLE_PITCH | FF_SWISS, "Arial");
  WORD before = TblInst(table)->wRowHeight;
  EXPECT_EQ(Send(WM_SETFONT, (WPARAM)big, 1), 0);
  EXPECT_EQ((HFONT)Send(WM_GETFONT), big);
  EXPECT_EQ(Send(TBL_GetColumnWidth, 1), 240) << "120 pixels at scale 10 become 240 at 20";
  EXPECT_GT(TblInst(table)->wRowHeight, before);
  // The default font goes back in before the other is deleted, so the table never holds a deleted
  // font.
  Send(WM_SETFONT, 0, 0);
  DeleteObject(big);
}

TEST_F(TableTest, WithoutFetchHookTheParentIsAsked) {
  ASSERT_TRUE(MakeTable(ThreeColumns()));
  Send(TBL_SetHook, TBL_HookFetchRow, 0);
  Send(TBL_SetRowRange, 0, MAKELONG(0, 9));
  fetched.clear();
  EXPECT_EQ(Send(TBL_FetchRow, 0, 4), TBL_RowFetched);
  ASSERT_EQ(fetched.size(), 1u);
  // The simulated parent records -1000 minus the row, so row 4 gives -1004. The negative number
  // tells this route from the fetch hook, which records the row itself.
  EXPECT_EQ(fetched[0], -1004) << "WM_USER with the table and the row";
  // From now on the owner refuses every row, so the fetch of row 5 ends the rows even though the
  // range reaches to 9.
  answerFrom = 0;
  EXPECT_EQ(Send(TBL_FetchRow, 0, 5), TBL_NoMoreRows);
  EXPECT_FALSE(Send(TBL_RowHasFlags, ROW_Fetched, 5)) << "a refused row gives its storage back";
}

TEST_F(TableTest, ColumnWindowsReadAndWriteTheModifiedMark) {
  ASSERT_TRUE(MakeTable(ThreeColumns()));
  Send(TBL_SetRowRange, 0, MAKELONG(0, 9));
  ASSERT_TRUE(Send(TBL_SetContextRow, 0, 3));
  Send(TBL_FetchRow, 0, 3);
  HWND c1 = (HWND)Send(TBL_GetColumnWindow, 1);
  // The edit messages carry no row either; the column window applies them to its cell in the
  // context row, here row 3.
  EXPECT_FALSE(SendMessage(c1, EM_GETMODIFY, 0, 0));
  SendMessage(c1, EM_SETMODIFY, 1, 0);
  EXPECT_TRUE(SendMessage(c1, EM_GETMODIFY, 0, 0));
  EXPECT_TRUE(Send(TBL_RowHasFlags, ROW_Edited, 3)) << "a marked cell edits its row";
  // Clearing the row's edited flag clears the marks of its cells.
  Send(TBL_SetRowFlags, ROW_Edited, MAKELONG(3, 0));
  EXPECT_FALSE(SendMessage(c1, EM_GETMODIFY, 0, 0));
}

TEST_F(TableTest, RangesNeverLowerTheFirstRow) {
  ASSERT_TRUE(MakeTable(ThreeColumns()));
  Send(TBL_SetRowRange, 0, MAKELONG(5, 10));
  // The second range asks for 0 as the first row, but 5 stays: a range can move the first row up,
  // not down.
  Send(TBL_SetRowRange, 0, MAKELONG(0, 10));
  int top, first, last;
  Scroll(top, first, last);
  EXPECT_EQ(first, 5);
  EXPECT_EQ(last, 10);
}

TEST_F(TableTest, ValidationRefusesARowChange) {
  ASSERT_TRUE(MakeTable(ThreeColumns()));
  Send(TBL_SetRowRange, 0, MAKELONG(0, 9));
  Send(TBL_SetHook, TBL_HookValidate, (LPARAM)KrnProc(ValidationAnswer));
  g_validation = 1;
  ASSERT_TRUE(Send(TBL_SetFocusRow, 0, 3));
  // The hook's answer changes from accepting to refusing only once row 3 has the focus, so there
  // is a row for the refused move to stay on. The refusal is kept and can be read back as the last
  // validation.
  g_validation = 0;
  EXPECT_FALSE(Send(TBL_SetFocusRow, 0, 6));
  EXPECT_EQ(Send(TBL_GetFocusRow), 3);
  EXPECT_EQ(Send(TBL_GetLastValidation), 0);
}

TEST_F(TableTest, NotificationsReachTheParentOrNobody) {
  ASSERT_TRUE(MakeTable(ThreeColumns()));
  Send(TBL_SetRowRange, 0, MAKELONG(0, 9));
  notes.clear();
  Send(TBL_SetFocusRow, 0, 2);
  EXPECT_NE(std::find(notes.begin(), notes.end(), TBN_FocusRow), notes.end());
  // A top-level table without a notification hook tells nobody, and nothing breaks.
  Record rec(ThreeColumns(), TBL_Style1_Active);
  HWND lone = CreateWindow("Fdx:Table", "Lone", WS_POPUP, 0, 0, 100, 100, 0, 0,
                           KrnProgramInstance(), rec.bytes);
  ASSERT_TRUE(lone);
  EXPECT_EQ(TblNotify(lone, 0, TBN_RowSelected), 0);
  DestroyWindow(lone);
}

TEST_F(TableTest, AddColumnGrowsCachedRows) {
  ASSERT_TRUE(MakeTable(ThreeColumns()));
  Send(TBL_SetRowRange, 0, MAKELONG(0, 9));
  // Row 2 is stored with three cells before the column is added, so the addition has to enlarge a
  // row that already exists and keep its text.
  Send(TBL_FetchRow, 0, 2);
  Record one({{"Extra", 50, COL_Visible}}, 0);
  ASSERT_TRUE(Send(TBL_AddColumn, 0, (LPARAM)(one.bytes + tcpColumnDefs)));
  EXPECT_EQ(Send(TBL_GetColumnCount), 4);
  // The index and the display position differ: the new column takes index 3, after the existing
  // ones, and is shown first.
  EXPECT_EQ(Send(TBL_ColumnAtPos, 0), 3) << "the new column sits at display position 0";
  EXPECT_EQ(Cell(2, 1), "r2c1");
  HWND extra = (HWND)Send(TBL_GetColumnWindow, 3);
  ASSERT_TRUE(Send(TBL_SetContextRow, 0, 2));
  EXPECT_TRUE(SendMessage(extra, TBL_SetCellText, 0, (LPARAM) "new"));
  EXPECT_EQ(Cell(2, 3), "new");
  // The temporary row has room for the new cell too.
  ASSERT_TRUE(Send(TBL_PrepareRow, 0, TBL_TempRow));
  EXPECT_TRUE(SendMessage(extra, TBL_SetCellText, 0, (LPARAM) "temp"));
  char text[16];
  // The window text of a column is its title, five characters here, and not the "temp" just
  // written to its cell.
  EXPECT_EQ(GetWindowText(extra, text, sizeof text), 5);
  EXPECT_STREQ(text, "Extra");
}

}  // namespace
