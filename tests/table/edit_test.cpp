// Editing in place: clicking a cell opens the editor at the point clicked, the keys move the
// edit from cell to cell, the owner's validation answers decide what is kept, protected
// columns refuse changes, the column window drives the editor, the clip window keeps the
// editor off the locked columns, and bitmap cells get the long-cell window.
#include <algorithm>
#include <string>

#include "fixture.h"

namespace {

int g_endTab;  // hook 23's answer, and how often it was asked
int g_endTabCalls;
BOOL EndTab(HWND) {
  g_endTabCalls++;
  return g_endTab;
}

LONG g_opened;  // hook 25: the column id and row of the last editor made
void EditorMade(HWND, LONG columnAndRow) { g_opened = columnAndRow; }

int g_hookChars;  // hook 29 takes the editor's characters and counts them
BOOL EditorMessage(LRESULT* result, HWND, HWND, UINT msg, WPARAM, LPARAM) {
  if (msg != WM_CHAR) return FALSE;
  g_hookChars++;
  *result = 0;
  return TRUE;
}

class EditTest : public TableTest {
 protected:
  // Id (protected, right-justified), Name and City editable, Note read only.
  std::vector<ColumnSpec> Columns() {
    return {{"Id", 60, COL_Visible | COL_Editable | COL_Protected | COL_RightJustify},
            {"Name", 120, COL_Visible | COL_Editable},
            {"City", 100, COL_Visible | COL_Editable | COL_Uppercase},
            {"Note", 80, COL_Visible}};
  }
  void Open(int rows = 4) {
    ASSERT_TRUE(MakeTable(Columns()));
    Send(TBL_SetRowRange, 0, MAKELONG(0, rows - 1));
    SetFocus(table);
    UpdateWindow(table);
    TstPump();
  }
  // Screen point of a client point of the table.
  POINT At(int x, int y) { return TstClientToScreen(table, x, y); }
  int RowY(int row) { return Metric(0) + row * Metric(1) + Metric(1) / 2; }
  void ClickCell(int x, int row) {
    POINT pt = At(x, RowY(row));
    TstClick(pt.x, pt.y);
  }
  HWND Editor() { return Inst()->hwndEditor; }
  int FocusColumn() { return Inst()->idFocusColumn ? Inst()->idFocusColumn - TBL_ColumnIdBase : -1; }
  std::string EditorText() { return Editor() ? TstWindowText(Editor()) : std::string("<none>"); }
  int Caret() { return LOWORD(SendMessage(Editor(), EM_GETSEL, 0, 0)); }
  HWND Column(int i) { return (HWND)Send(TBL_GetColumnWindow, i); }
  bool Noted(WORD code) { return std::find(notes.begin(), notes.end(), code) != notes.end(); }
};

TEST_F(EditTest, AClickEditsTheCellAndTabStoresItInTheNextCell) {
  Open();
  Send(TBL_SetHook, TBL_HookEditorCreated, (LPARAM)KrnProc(EditorMade));
  ClickCell(60 + 120 - 10, 1);  // right of the text of Name in row 1
  ASSERT_TRUE(Editor());
  EXPECT_EQ(g_opened, MAKELONG(TBL_ColumnIdBase + 1, 1));
  EXPECT_EQ(FocusColumn(), 1);
  EXPECT_EQ(Inst()->nFocusRow, 1);
  EXPECT_EQ(EditorText(), "r1c1");
  EXPECT_EQ(Caret(), 4) << "the caret lands after the text clicked beyond";
  EXPECT_TRUE(GetFocus() == Editor());
  notes.clear();
  TstType("X");
  EXPECT_EQ(Cell(1, 1), "r1c1X") << "reading the edited cell reads the editor";
  EXPECT_TRUE(Noted(TBN_Changed) && Noted(TBN_RowEdited));
  EXPECT_TRUE(Send(TBL_RowHasFlags, ROW_Edited, 1));
  TstKey(VK_TAB);
  EXPECT_EQ(Cell(1, 1), "r1c1X");
  EXPECT_TRUE(Noted(TBN_Stored));
  EXPECT_EQ(FocusColumn(), 2) << "Tab moves to City";
  EXPECT_EQ(SendMessage(Editor(), EM_GETSEL, 0, 0), MAKELONG(0, 4)) << "its text selected";
  // Typing in the upper-case column; Shift+Tab goes back, Tab past the last editable column
  // goes on to the next row's first one (Id, protected but editable).
  TstType("oslo");
  TstKey(VK_TAB);
  EXPECT_EQ(Cell(1, 2), "OSLO");
  EXPECT_EQ(Inst()->nFocusRow, 2);
  EXPECT_EQ(FocusColumn(), 0);
  TstKeyDown(VK_SHIFT);
  TstKey(VK_TAB);
  TstKeyUp(VK_SHIFT);
  EXPECT_EQ(Inst()->nFocusRow, 1);
  EXPECT_EQ(FocusColumn(), 2);
  // The marks: the edited cells are marked, the row is edited.
  HWND name = Column(1);
  ASSERT_TRUE(Send(TBL_SetContextRow, 0, 1));
  EXPECT_TRUE(SendMessage(name, EM_GETMODIFY, 0, 0));
  EXPECT_FALSE(SendMessage(Column(3), EM_GETMODIFY, 0, 0));
}

TEST_F(EditTest, UpDownAndEscapeMoveAndEndTheEdit) {
  Open();
  ClickCell(170, 1);
  ASSERT_EQ(FocusColumn(), 1);
  TstType("Z");
  TstKey(VK_DOWN);
  EXPECT_EQ(Inst()->nFocusRow, 2);
  EXPECT_EQ(FocusColumn(), 1);
  EXPECT_EQ(Cell(1, 1).back(), 'Z');
  TstKey(VK_UP);
  TstKey(VK_UP);
  TstKey(VK_UP);  // up from the first row ends the edit
  EXPECT_FALSE(Editor());
  EXPECT_EQ(Inst()->nFocusRow, 0);
  ClickCell(170, 3);
  TstType("Q");
  notes.clear();
  TstKey(VK_ESCAPE);  // ends the edit, keeping what was typed
  EXPECT_FALSE(Editor());
  EXPECT_EQ(Cell(3, 1).back(), 'Q');
  EXPECT_TRUE(Noted(TBN_EditEnded));
  EXPECT_TRUE(GetFocus() == table);
  // Insert and Tab on the table edit the first editable column; Insert on the editor ends it.
  TstKey(VK_INSERT);
  EXPECT_EQ(FocusColumn(), 0);
  TstKey(VK_INSERT);
  EXPECT_FALSE(Editor());
  Send(TBL_SetTableFlags, TBL_Flag_NoInsertEdit, 1);
  TstKey(VK_INSERT);
  EXPECT_FALSE(Editor()) << "table flag 0x10: Insert does not edit";
  TstKey(VK_TAB);
  EXPECT_EQ(FocusColumn(), 0);
}

TEST_F(EditTest, ACaretLandsUnderTheMouseInRightJustifiedText) {
  std::vector<ColumnSpec> cols = {{"Amount", 120, COL_Visible | COL_Editable | COL_RightJustify},
                                  {"Name", 120, COL_Visible | COL_Editable}};
  ASSERT_TRUE(MakeTable(cols));
  Send(TBL_SetRowRange, 0, MAKELONG(0, 3));
  SetFocus(table);
  UpdateWindow(table);
  // "r0c0" drawn right-justified: its last character ends at the cell's text edge.
  int half = Inst()->wHalfChar, right = 120 - half - Inst()->wBorderWidth;
  auto clickAt = [&](int x) {
    POINT pt = At(x, RowY(0));
    TstClick(pt.x, pt.y);
    return Caret();
  };
  EXPECT_EQ(clickAt(right - 1), 4) << "at the end of the text";
  EXPECT_TRUE(GetWindowLong(Editor(), GWL_STYLE) & ES_RIGHT);
  TstKey(VK_ESCAPE);
  // With the editor left-justified, the click point moves by the text's offset: the caret still
  // lands where the text was clicked, and the pointer follows it.
  Send(TBL_SetTableFlags, TBL_Flag_EditLeftJustify, 1);
  HDC dc = GetDC(table);
  SIZE ext;
  GetTextExtentPoint(dc, "r0c0", 4, &ext);
  ReleaseDC(table, dc);
  int textLeft = half + (120 - 2 * half - ext.cx);
  EXPECT_LE(clickAt(textLeft + 1), 1) << "near the text's start, not its end";
  EXPECT_FALSE(GetWindowLong(Editor(), GWL_STYLE) & ES_RIGHT);
  POINT cursor, caretAt;
  GetCursorPos(&cursor);
  GetCaretPos(&caretAt);
  ClientToScreen(Editor(), &caretAt);
  EXPECT_EQ(cursor.x, caretAt.x) << "the pointer moved to the caret";
  EXPECT_EQ(cursor.y, At(0, RowY(0)).y) << "and stays over the clicked row";
}

// The editor's style from the column's flags: case, hidden text, and the cell's alignment only
// while the text fits (and the table does not ask for left-justified editors).
TEST_F(EditTest, TheEditorsStyleFollowsTheColumn) {
  struct Case {
    DWORD flags;
    WORD width;
    WORD tableFlags;
    DWORD want, refused;
  } cases[] = {
      {COL_Uppercase, 100, 0, ES_UPPERCASE, ES_LOWERCASE | ES_PASSWORD},
      {COL_Lowercase, 100, 0, ES_LOWERCASE, ES_UPPERCASE},
      {COL_InvisibleText, 100, 0, ES_PASSWORD, 0},
      {COL_RightJustify, 100, 0, ES_RIGHT, ES_CENTER},
      {COL_CenterJustify, 100, 0, ES_CENTER, ES_RIGHT},
      {COL_RightJustify | COL_CenterJustify, 100, 0, 0, ES_RIGHT | ES_CENTER},
      {COL_RightJustify, 24, 0, 0, ES_RIGHT},  // "r0c0" does not fit
      {COL_RightJustify, 100, TBL_Flag_EditLeftJustify, 0, ES_RIGHT},
      {0, 100, TBL_Flag_NoHideSel, ES_NOHIDESEL | ES_MULTILINE | ES_AUTOHSCROLL, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << k.flags << " " << k.tableFlags);
    if (table) DestroyWindow(table);
    ASSERT_TRUE(MakeTable({{"A", k.width, COL_Visible | COL_Editable | k.flags}}));
    Send(TBL_SetRowRange, 0, MAKELONG(0, 1));
    if (k.tableFlags) Send(TBL_SetTableFlags, k.tableFlags, 1);
    WORD rec[4] = {0, (WORD)Column(0), 0, 0xFFFF};
    ASSERT_TRUE(Send(TBL_SetFocusCell, 0, (LPARAM)rec));
    ASSERT_TRUE(Editor());
    DWORD style = GetWindowLong(Editor(), GWL_STYLE);
    EXPECT_EQ(style & k.want, k.want);
    EXPECT_EQ(style & k.refused, 0u);
    if (k.flags & COL_InvisibleText) {  // the text is never shown
      EXPECT_EQ(SendMessage(Editor(), EM_GETPASSWORDCHAR, 0, 0), ' ');
      UpdateWindow(Editor());
      RECT r = TstWindowRect(Editor());
      int ink = 0;
      for (int y = r.top; y < r.bottom; y++)
        for (int x = r.left; x < r.right; x++) ink += TstScreenPixel(x, y) == RGB(0, 0, 0);
      EXPECT_LE(ink, r.bottom - r.top) << "no more than the caret";
    }
  }
}

TEST_F(EditTest, TabOffTheLastCellAsksTheEndOfTableHook) {
  Open(2);
  ClickCell(200, 1);  // City of the last row
  ASSERT_EQ(FocusColumn(), 2);
  Send(TBL_SetHook, TBL_HookEndCellTab, (LPARAM)KrnProc(EndTab));
  g_endTab = TRUE, g_endTabCalls = 0;
  TstKey(VK_TAB);
  EXPECT_EQ(g_endTabCalls, 1);
  EXPECT_EQ(FocusColumn(), 2) << "the hook kept the editor on its cell";
  EXPECT_TRUE(Editor());
  g_endTab = FALSE;
  TstKey(VK_TAB);
  EXPECT_FALSE(Editor()) << "the hook let the edit end";
  EXPECT_EQ(Inst()->nFocusRow, 1);
}

TEST_F(EditTest, AProtectedColumnRefusesChangesButCopies) {
  Open();
  ClickCell(30, 0);
  ASSERT_EQ(FocusColumn(), 0);
  SendMessage(Editor(), EM_SETSEL, 0, MAKELONG(0, 0x7FFF));
  TstType("9");
  TstKey(VK_DELETE);
  TstKey(VK_BACK);
  SendMessage(Editor(), WM_CLEAR, 0, 0);
  SendMessage(Editor(), WM_CUT, 0, 0);
  TstKeyDown(VK_SHIFT);
  TstKey(VK_INSERT);
  TstKeyUp(VK_SHIFT);
  EXPECT_EQ(EditorText(), "r0c0");
  EXPECT_FALSE(SendMessage(Editor(), EM_GETMODIFY, 0, 0));
  SendMessage(Editor(), WM_COPY, 0, 0);
  TstKey(VK_TAB);  // Name: paste what was copied
  ASSERT_EQ(FocusColumn(), 1);
  SendMessage(Editor(), WM_PASTE, 0, 0);
  EXPECT_EQ(EditorText(), "r0c0");
}

// Each validation answer for leaving an edited cell: what the cell, its mark and the editor
// keep.
TEST_F(EditTest, ValidationAnswersDecideWhatIsKept) {
  struct Case {
    int answer;
    bool moved, stored, marked;
  } cases[] = {{0, false, false, false}, {1, true, true, true}, {2, true, true, false},
               {3, true, false, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.answer);
    if (table) DestroyWindow(table);
    Open();
    ClickCell(170, 2);
    TstType("E");
    Send(TBL_SetHook, TBL_HookValidate, (LPARAM)KrnProc(ValidationAnswer));
    g_validation = k.answer;
    TstKey(VK_TAB);
    EXPECT_EQ(Send(TBL_GetLastValidation), k.answer);
    EXPECT_EQ(FocusColumn(), k.moved ? 2 : 1);
    if (!k.moved) {
      EXPECT_EQ(EditorText(), "r2c1E") << "a refusal keeps the editor and its text";
      EXPECT_TRUE(SendMessage(Editor(), EM_GETMODIFY, 0, 0));
      EXPECT_TRUE(Inst()->wFlags1 & F1_RowEdited);
      continue;
    }
    EXPECT_EQ(Cell(2, 1), k.stored ? "r2c1E" : "r2c1");
    ASSERT_TRUE(Send(TBL_SetContextRow, 0, 2));
    EXPECT_EQ(SendMessage(Column(1), EM_GETMODIFY, 0, 0) != 0, k.marked);
    Send(TBL_SetHook, TBL_HookValidate, 0);
  }
}

TEST_F(EditTest, ARefusedRowChangeKeepsTheEditor) {
  Open();
  ClickCell(170, 1);
  TstType("R");
  Send(TBL_SetHook, TBL_HookValidate, (LPARAM)KrnProc(ValidationAnswer));
  g_validation = 0;
  TstKey(VK_DOWN);
  EXPECT_EQ(Inst()->nFocusRow, 1);
  EXPECT_EQ(EditorText(), "r1c1R");
  // Ending the edit (1042) is refused as well and leaves the editor open.
  EXPECT_FALSE(Send(TBL_KillEdit));
  EXPECT_TRUE(Editor());
  g_validation = 1;
  EXPECT_TRUE(Send(TBL_KillEdit));
  EXPECT_FALSE(Editor());
  EXPECT_EQ(Cell(1, 1), "r1c1R");
}

TEST_F(EditTest, SettingTheEditedCellsTextChangesTheEditorOnly) {
  Open();
  ClickCell(170, 1);
  ASSERT_TRUE(Send(TBL_SetContextRow, 0, 1));
  notes.clear();
  SendMessage(Column(1), TBL_SetCellText, 0, (LPARAM) "new");
  EXPECT_EQ(EditorText(), "new");
  EXPECT_EQ(Cell(1, 1), "new") << "reading the cell reads the editor";
  EXPECT_TRUE(Inst()->wFlags2 & F2_TextReplaced);
  EXPECT_FALSE(Send(TBL_RowHasFlags, ROW_Edited, 1)) << "the owner's text is no user's edit";
  EXPECT_FALSE(Noted(TBN_Changed));
  Send(TBL_KillEdit);
  EXPECT_EQ(Cell(1, 1), "new");
}

TEST_F(EditTest, TheColumnWindowDrivesTheEditor) {
  Open();
  WORD rec[4] = {1, (WORD)Column(2), 0, 0xFFFF};  // 1054: City of row 1, selection 0 to the end
  ASSERT_TRUE(Send(TBL_SetFocusCell, 0, (LPARAM)rec));
  ASSERT_EQ(FocusColumn(), 2);
  EXPECT_EQ(SendMessage(Editor(), EM_GETSEL, 0, 0), MAKELONG(0, 4));
  HWND city = Column(2);
  SendMessage(city, EM_SETSEL, 0, MAKELONG(4, 4));
  SendMessage(city, WM_CHAR, 'x', 0);
  EXPECT_EQ(EditorText(), "R1C2X") << "an upper-case column's editor shows capitals";
  EXPECT_TRUE(SendMessage(city, EM_GETMODIFY, 0, 0) || Send(TBL_GetContextRow) != 1);
  // 1091 limits the open editor.
  SendMessage(city, TBL_SetMaxLength, 0, 5);
  SendMessage(city, WM_CHAR, 'y', 0);
  EXPECT_EQ(EditorText(), "R1C2X");
  // Focus row not the context row: the marks are the cells'.
  ASSERT_TRUE(Send(TBL_SetContextRow, 0, 3));
  EXPECT_FALSE(SendMessage(city, EM_GETMODIFY, 0, 0));
  SendMessage(city, EM_SETMODIFY, 1, 0);
  EXPECT_TRUE(Send(TBL_RowHasFlags, ROW_Edited, 3));
}

TEST_F(EditTest, TheEditorNeverShowsOverTheLockedColumns) {
  std::vector<ColumnSpec> cols = {{"Key", 80, COL_Visible}};
  for (int i = 0; i < 6; i++) cols.push_back({"Text", 90, COL_Visible | COL_Editable});
  ASSERT_TRUE(MakeTable(cols, 10, 10, 400, 200));
  Send(TBL_SetRowRange, 0, MAKELONG(0, 5));
  Send(TBL_SetLockedColumns, 1);
  SetFocus(table);
  UpdateWindow(table);
  ClickCell(80 + 90 + 45, 1);  // the second scrolling column
  ASSERT_EQ(FocusColumn(), 2);
  HWND clip = Inst()->hwndEditorClip;
  ASSERT_TRUE(clip) << "locked columns: the editor sits in a clip window";
  RECT opened = TstWindowRect(Editor());
  // Scroll right step by step: the cell slides under the locked column and out of view.
  bool partly = false;
  for (int step = 0; step < 12 && IsWindowVisible(clip); step++) {
    SendMessage(table, WM_HSCROLL, SB_LINEDOWN, 0);
    TstPump();
    RECT c = TstWindowRect(clip), ed = TstWindowRect(Editor());
    POINT lockedRight = At(Metric(10), 0);
    EXPECT_GE(c.left, lockedRight.x) << "step " << step;
    EXPECT_EQ(Cell(1, 0), "r1c0");
    if (IsWindowVisible(clip) && ed.left < c.left && !partly) {
      partly = true;  // half under the locked column: the picture shows the clipped editor
      std::string shot = ::testing::TempDir() + "/editor_locked.png";
      TstSaveScreenshot(shot.c_str());
      POINT in = At(Metric(10) - 4, RowY(1));
      EXPECT_EQ(TstScreenPixel(in.x, in.y), RGB(255, 255, 255)) << "no editor ink on the lock";
    }
  }
  EXPECT_TRUE(partly);
  EXPECT_FALSE(IsWindowVisible(clip)) << "a cell out of view hides its editor";
  EXPECT_TRUE(GetFocus() == table);
  // Scrolling back shows it again where the cell is.
  SendMessage(table, WM_HSCROLL, SB_TOP, 0);
  TstPump();
  EXPECT_TRUE(IsWindowVisible(clip));
  RECT back = TstWindowRect(Editor());
  EXPECT_TRUE(EqualRect(&opened, &back));
  // Typing still goes to the editor, which is stored when the edit ends.
  SetFocus(Editor());
  TstType("k");
  Send(TBL_KillEdit);
  EXPECT_EQ(Cell(1, 2).back(), 'k');
}

TEST_F(EditTest, BitmapCellsGetTheLongCellWindow) {
  std::vector<ColumnSpec> cols = {{"Name", 100, COL_Visible | COL_Editable},
                                  {"Gauge", 80, COL_Visible | COL_Editable, TBL_CellBitmap}};
  ASSERT_TRUE(MakeTable(cols));
  Send(TBL_SetHook, TBL_HookFetchRow, 0);
  Send(TBL_SetRowRange, 0, MAKELONG(0, 1));
  ASSERT_TRUE(Send(TBL_PrepareRow, 0, 0));
  SendMessage(Column(1), TBL_SetCellText, 0, (LPARAM)(uintptr_t)10002);
  SetFocus(table);
  UpdateWindow(table);
  ClickCell(140, 0);
  HWND w = Editor();
  ASSERT_TRUE(w);
  char cls[32];
  GetClassName(w, cls, sizeof cls);
  EXPECT_STREQ(cls, "Fdx:Table:Long");
  EXPECT_TRUE(GetFocus() == w);
  notes.clear();
  TstKey(VK_RETURN);
  EXPECT_TRUE(Noted(TBN_Activated));
  TstKey(VK_LEFT);  // back to Name, with its text editor
  EXPECT_EQ(FocusColumn(), 0);
  char ecls[32];
  GetClassName(Editor(), ecls, sizeof ecls);
  EXPECT_STRCASEEQ(ecls, "edit");
}

TEST_F(EditTest, TheEditorTakesTheCellsColourAndOffersItsMessagesToHook29) {
  Open();
  ASSERT_TRUE(Send(TBL_SetContextRow, 0, 1));
  SendMessage(Column(1), TBL_SetCellColour, 0, RGB(255, 0, 0));
  ClickCell(170, 1);
  ASSERT_TRUE(Editor());
  UpdateWindow(Editor());
  RECT r = TstWindowRect(Editor());
  int red = 0;
  for (int y = r.top; y < r.bottom; y++)
    for (int x = r.left; x < r.right; x++) red += TstScreenPixel(x, y) == RGB(255, 0, 0);
  EXPECT_GT(red, 10) << "the editor shows the cell's own colour";
  Send(TBL_SetHook, TBL_HookEditorMessage, (LPARAM)KrnProc(EditorMessage));
  g_hookChars = 0;
  TstType("ab");
  EXPECT_EQ(g_hookChars, 2);
  EXPECT_EQ(EditorText(), "r1c1") << "the hook answered the characters itself";
}

TEST_F(EditTest, ASecondPressOnALongCellActivatesIt) {
  std::vector<ColumnSpec> cols = {{"Drawn", 80, COL_Visible | COL_Editable, TBL_CellOwnerDrawn}};
  ASSERT_TRUE(MakeTable(cols));
  Send(TBL_SetRowRange, 0, MAKELONG(0, 2));
  SetFocus(table);
  UpdateWindow(table);
  TstDoubleClick(At(40, RowY(1)).x, At(40, RowY(1)).y);
  EXPECT_TRUE(Noted(TBN_Activated)) << "the press that opened it and the next one make a double click";
  notes.clear();
  TstRunClock(GetDoubleClickTime() + 50);
  ClickCell(40, 1);
  EXPECT_FALSE(Noted(TBN_Activated)) << "a press long after is no double click";
  TstKey(VK_DOWN);
  EXPECT_EQ(Inst()->nFocusRow, 2);
  EXPECT_EQ(FocusColumn(), 0);
}

TEST_F(EditTest, AnEditorInTheUpperPaneStaysAboveTheSplitBar) {
  ASSERT_TRUE(MakeTable(Columns(), 10, 10, 400, 300));
  Send(TBL_SetRowRange, 0, MAKELONG(0, 49));
  SetFocus(table);
  ASSERT_TRUE(Send(TBL_DefineSplit, 1, 3));
  Send(TBL_InsertRow, 0, MAKELONG(TBL_MinRow, 0));
  UpdateWindow(table);
  int barTop = Metric(8), R = Metric(1);
  int lastRow = (barTop - Metric(0)) / R - 1;  // the last whole row above the bar
  ClickCell(170, lastRow);
  ASSERT_TRUE(Editor());
  HWND clip = Inst()->hwndEditorClip;
  ASSERT_TRUE(clip) << "a split table puts the editor in a clip window";
  // Its row moves up as the pane scrolls, and no part of the editor shows in the split window.
  POINT bar = At(0, barTop);
  EXPECT_LE(TstWindowRect(clip).bottom, bar.y);
  int top = TstWindowRect(Editor()).top;
  SendMessage(table, WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(TstWindowRect(Editor()).top, top - R) << "the editor follows its cell";
  EXPECT_LE(TstWindowRect(clip).bottom, bar.y);
  SendMessage(table, WM_SIZE, SIZE_RESTORED, MAKELONG(400, 300));  // a new size keeps it over its cell
  EXPECT_LE(TstWindowRect(clip).bottom, bar.y);
  // Down walks the upper pane's rows only; into the split window with 1054.
  TstKey(VK_DOWN);
  EXPECT_EQ(Inst()->nFocusRow, lastRow + 1);
  WORD rec[4] = {(WORD)TBL_MinSplitRow, (WORD)Column(1), 0, 0xFFFF};
  ASSERT_TRUE(Send(TBL_SetFocusCell, 0, (LPARAM)rec));
  EXPECT_EQ(Inst()->nFocusRow, TBL_MinSplitRow);
  EXPECT_GE(TstWindowRect(Inst()->hwndEditorClip).top, At(0, Metric(8) + Metric(9)).y);
}

}  // namespace
