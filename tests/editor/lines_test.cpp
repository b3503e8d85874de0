// Lines of forms.apt changed as the user changes them: the Insert Line and Comment menu states
// and the selection queries, uncommenting inside a commented block, class keywords typed on new
// lines, format pictures checked before they are stored, and new lines that become items of
// their own in place.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "apps/fdxide/mai.h"
#include "editor/clipboard.h"
#include "editor/edc.h"
#include "editor/edit.h"
#include "editor/oed.h"
#include "editor/view.h"
#include "outline/attr.h"
#include "outline/doc.h"
#include "outline/itype.h"
#include "outline/select.h"
#include "outline/transfer.h"
#include "outline/tree.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/kernel/resource.h"
#include "platform/win/testing/testing.h"
#include "platform/win/menu/menu.h"
#include "platform/win/user/user.h"
#include "resources/fdxids.h"
#include "shell/msgbox.h"
#include "tests/fdxide/idetest.h"

namespace {

// Texts of the message boxes raised since the last clear, in order. Tests check that it is empty
// to show that an action went through without a box, and read entry 0 for the wording of the one
// that came up.
std::vector<std::string> g_shown;
// The button that Reply answers with. SetUp puts it back to IDOK, so a test that changes it does
// not affect the next one.
int g_reply = IDOK;
// Stands in for the message box while a test runs: it records the text and returns at once, so no
// test waits for a user. A null text is kept as an empty string, so the size of g_shown still
// equals the number of boxes.
int Reply(HWND, LPCSTR text, LPCSTR, UINT) {
  g_shown.push_back(text ? text : "");
  return g_reply;
}

// Reads a string from the program's own resources, so that captions and box texts are compared by
// id and the tests do not repeat their wording.
std::string Text(UINT id) {
  char buf[256];
  LoadString(KrnProgramInstance(), id, buf, sizeof buf);
  return buf;
}

std::string ValueOf(HITEM item) {
  char buf[512];
  AttrCopyValueText(item, ITYP_OWN_VALUE, buf, sizeof buf);
  return buf;
}

// Walks the tree from the document root and returns the first match in outline order, or 0. When
// pasted copies share a value with their source, the earlier line is the one found.
HITEM ByValue(WORD type, const char* value) {
  for (HITEM it = OutlDocRoot(); it; it = OutlNextInTreeRaw(it))
    if (OutlItemType(it) == type && ValueOf(it) == value) return it;
  return 0;
}

// Starts the whole IDE on forms.apt for each test, with message boxes answered by Reply. The tests
// then act through menu commands, keys and the edit control, and check the outline itself.
class Lines : public IdeFixture {
 protected:
  void SetUp() override {
    IdeFixture::SetUp();
    WriteProfileString("Formidex", "Showlogo", "0");
    g_shown.clear();
    g_reply = IDOK;
    // Installed before MaiStartup, so that a box raised while the application opens is recorded
    // and answered too.
    prev_ = MsgSetBoxProc(Reply);
    std::string app = std::string(FDX_SOURCE_DIR) + "/samples/forms.apt";
    ASSERT_TRUE(MaiStartup(0, app.c_str(), SW_SHOWNORMAL));
    TstPump();
    // Fetched after the queue is pumped, when the outline view of the opened application stands.
    main_ = OedMainView();
  }
  void TearDown() override {
    // The clean-up runs while Reply is still installed, so a box raised on the way out is
    // answered. The former handler comes back after that, and the base fixture is taken down last,
    // in the reverse order of SetUp.
    MaiExitCleanup();
    MsgSetBoxProc(prev_);
    IdeFixture::TearDown();
  }
  // Non-zero when the menu item is grayed, so EXPECT_FALSE on it means the command is available.
  // The frame's menu is initialised first, as it would be on opening, because the states follow
  // the current selection.
  UINT MenuState(UINT id) {
    HMENU menu = GetMenu(OedFrameWindow());
    OedInitFrameMenu(OedFrameWindow(), menu);
    return GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED;
  }
  // The text typed over the whole line of item and committed, as Enter commits it.
  void Commit(HITEM item, const char* typed) {
    OedSelectAndShow(item, TRUE, 0, FALSE);
    // A failed ASSERT leaves this helper and not the calling test, which goes on with its own
    // checks.
    ASSERT_TRUE(OedEditItemAll(main_, item));
    SetWindowText(OedEditControl(), typed);
    // Setting the text of an edit control clears its modified flag. It is set again here so that
    // the text counts as typed by the user.
    SendMessage(OedEditControl(), EM_SETMODIFY, TRUE, 0);
    EdcCommitPendingEdit(FALSE);
    // The edit control is gone after a commit. The item may be gone as well, replaced by one of
    // another type, so callers look the line up again instead of using the handle they passed in.
    EXPECT_EQ(OedEditControl(), 0);
  }
  // Puts an empty line of type ITYP_Insert in front of the parent's other children: the 0 stands
  // for the sibling to insert after. The insertion is bracketed by the row update calls, which
  // must stay paired.
  HITEM NewLine(HITEM parent) {
    int row = 0;
    OedBeginRowUpdate();
    HITEM line = OutlInsertItem(parent, 0, ITYP_Insert, &row, FALSE, FALSE, FALSE);
    OedEndRowUpdate(1);
    return line;
  }
  // The box handler found at SetUp, put back by TearDown.
  MsgBoxProc prev_ = nullptr;
  HWND main_ = 0;
};

}  // namespace

TEST_F(Lines, MenuStatesAndSelectionQueries) {
  HITEM set = ByValue(ITYP_SetStmt, "sGreeting = 'Welcome'");
  ASSERT_NE(set, 0);
  OedSelectAndShow(set, TRUE, 0, FALSE);
  EXPECT_FALSE(MenuState(IDM_INSERTLINE));
  EXPECT_FALSE(MenuState(IDM_COMMENT));
  EXPECT_TRUE(MenuState(IDM_UNCOMMENT));
  WORD type = 0;
  // The query message carries no buffer length, so the buffer must have the size that the editor's
  // header sets for it.
  char value[OED_QUERY_TEXT_BYTES];
  // The queries are WM_COMMAND messages with a pointer in lParam. SendMessage returns after the
  // frame has handled them, so the local variables can be read straight away.
  SendMessage(OedFrameWindow(), WM_COMMAND, OED_QUERY_SELECTED_TYPE, (LPARAM)&type);
  SendMessage(OedFrameWindow(), WM_COMMAND, OED_QUERY_SELECTED_VALUE, (LPARAM)value);
  EXPECT_EQ(type, ITYP_SetStmt);
  EXPECT_STREQ(value, "sGreeting = 'Welcome'");
  // The line stays selected when it turns into a comment, so the two menu items swap: Comment is
  // grayed now and Uncomment is available.
  SendMessage(OedFrameWindow(), WM_COMMAND, IDM_COMMENT, 0);
  EXPECT_TRUE(MenuState(IDM_COMMENT));
  EXPECT_FALSE(MenuState(IDM_UNCOMMENT));
  // Nothing selected: no type, no text, and no line to insert after.
  EdcClearSelection();
  // Both variables still hold the answers for the Set line. The checks below therefore pass only
  // if the frame writes 0 and an empty string, and does not merely leave them alone.
  SendMessage(OedFrameWindow(), WM_COMMAND, OED_QUERY_SELECTED_TYPE, (LPARAM)&type);
  SendMessage(OedFrameWindow(), WM_COMMAND, OED_QUERY_SELECTED_VALUE, (LPARAM)value);
  EXPECT_EQ(type, 0);
  EXPECT_STREQ(value, "");
  EXPECT_TRUE(MenuState(IDM_INSERTLINE));
  EXPECT_TRUE(MenuState(IDM_COMMENT));
}

TEST_F(Lines, InsertLineFallsBackToTheFirstChild) {
  // A form's Contents takes no line after it, but a first child.
  HITEM app = OutlFindChild(OutlDocRoot(), ITYP_Application, FALSE);
  HITEM contents = OutlFindPath(app, {ITYP_FormWindow, ITYP_FormContents, 0});
  ASSERT_NE(contents, 0);
  OedSelectAndShow(contents, TRUE, 0, FALSE);
  SendMessage(OedFrameWindow(), WM_COMMAND, IDM_INSERTLINE, 0);
  // The inserted line is opened for editing at once, which is how the test gets hold of it.
  HITEM line = OedEditedItem();
  ASSERT_NE(line, 0);
  EXPECT_EQ(OutlItemType(line), ITYP_Insert);
  EXPECT_EQ(OutlGetParent(line), contents);
  EXPECT_EQ(OutlGetFirstChildRaw(contents), line);
}

TEST_F(Lines, UncommentingInsideACommentedBlockGivesATextLine) {
  HITEM ifItem = ByValue(ITYP_IfStmt, "dfName = ''");
  ASSERT_NE(ifItem, 0);
  // The parent of the If statement is the block that gets commented out, so both the statement and
  // the note inside it are affected.
  HITEM handler = OutlGetParent(ifItem);
  // A comment inside the block stays a comment when the block is commented out; the
  // statements around it become text lines.
  int row = 0;
  HITEM note = OutlInsertItem(ifItem, 0, ITYP_Remark, &row, FALSE, FALSE, FALSE);
  ASSERT_NE(note, 0);
  // The note's text reads as a valid Set statement. What uncommenting makes of it is thus decided
  // by where the note stands and not by its wording.
  ASSERT_TRUE(AttrSetValueText(note, ITYP_OWN_VALUE, "Set dfName = 'x'", 1, TRUE));
  OedSelectAndShow(handler, TRUE, 0, FALSE);
  SendMessage(OedFrameWindow(), WM_COMMAND, IDM_COMMENT, 0);
  ASSERT_EQ(OutlItemType(handler), ITYP_Remark);
  ASSERT_EQ(OutlItemType(ifItem), ITYP_TextItem);
  ASSERT_EQ(OutlItemType(note), ITYP_Remark);
  OedSelectAndShow(note, TRUE, 0, FALSE);
  SendMessage(OedFrameWindow(), WM_COMMAND, IDM_UNCOMMENT, 0);
  // Inside the block the statement it names cannot come back: the comment becomes a text line.
  EXPECT_TRUE(g_shown.empty());
  EXPECT_EQ(OutlItemType(note), ITYP_TextItem);
  EXPECT_EQ(ValueOf(note), "Set dfName = 'x'");
  EXPECT_EQ(OutlGetParent(note), ifItem);
}

TEST_F(Lines, ClassKeywordsOnNewLines) {
  HITEM app = OutlFindChild(OutlDocRoot(), ITYP_Application, FALSE);
  HITEM defs = OutlFindPath(app, {ITYP_Globals, ITYP_ClassDefines, 0});
  HITEM contents = OutlFindPath(app, {ITYP_FormWindow, ITYP_FormContents, 0});
  ASSERT_NE(defs, 0);
  ASSERT_NE(contents, 0);
  int row = 0;
  // The class has to exist before its name is typed: the first case relies on "clsCity:" being
  // recognised as the label of a field class.
  HITEM cls = OutlInsertItem(defs, 0, ITYP_ClassField, &row, TRUE, FALSE, FALSE);
  ASSERT_NE(cls, 0);
  ASSERT_TRUE(AttrSetValueText(cls, ITYP_OWN_VALUE, "clsCity", 1, TRUE));
  // What is typed on an empty line, then the type, class flag, label and value expected of the
  // item it becomes. The label and the value together make up the typed text, as "Data Field:" and
  // "dfZip" do for "Data Field: dfZip".
  struct Case {
    const char* text;
    WORD type;
    bool classItem;
    const char* label;
    const char* value;
  } cases[] = {
      {"clsCity: dfCity", ITYP_Field, true, "clsCity:", "dfCity"},
      {"Data Field: dfZip", ITYP_Field, false, "Data Field:", "dfZip"},
      {"! later", ITYP_Remark, false, "!", "later"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    HITEM line = NewLine(contents);
    ASSERT_NE(line, 0);
    Commit(line, c.text);
    // Committing can put another item in place of the empty line, so it is read again from its
    // position. NewLine made it the first child.
    line = OutlGetFirstChildRaw(contents);
    EXPECT_EQ(OutlItemType(line), c.type);
    EXPECT_EQ(OutlIsClassItem(line) != FALSE, c.classItem);
    char label[64];
    OutlCopyItemLabel(line, label, sizeof label);
    EXPECT_STREQ(label, c.label);
    EXPECT_EQ(ValueOf(line), c.value);
  }
  // A window type becomes a window item with the children every item of its type has.
  HITEM field = OutlGetNextSiblingRaw(OutlGetFirstChildRaw(contents));
  // Every line went in first, so the children now stand in reverse order of the cases: the remark,
  // then dfZip, then dfCity. The second child is therefore the dfZip field.
  EXPECT_EQ(OutlItemType(field), ITYP_Field);
  EXPECT_NE(OutlGetFirstChildRaw(field), 0);
  EXPECT_TRUE(g_shown.empty());
}

TEST_F(Lines, FormatPicturesAreCheckedBeforeTheyAreStored) {
  HITEM app = OutlFindChild(OutlDocRoot(), ITYP_Application, FALSE);
  HITEM formats = OutlFindPath(app, {ITYP_Globals, ITYP_Formats, 0});
  ASSERT_NE(formats, 0);
  // A picture to type, and the id of the string that its error box shows, or 0 when the picture is
  // accepted.
  struct Case {
    WORD type;
    const char* picture;
    UINT box;
  } cases[] = {
      {ITYP_NumberFormat, "#,##0.00", 0},
      {ITYP_NumberFormat, "0.0.0", 2050},
      {ITYP_DateTimeFormat, "dd-MM-yyyy", 0},
      {ITYP_DateTimeFormat, "'open", 2049},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture);
    g_shown.clear();
    int row = 0;
    HITEM item = OutlInsertItem(formats, 0, c.type, &row, TRUE, FALSE, FALSE);
    ASSERT_NE(item, 0);
    // The whole line is replaced, so the typed text needs the type's name in front of the picture,
    // as the outline shows it.
    std::string typed = std::string(ItypTypeName(c.type)) + " " + c.picture;
    Commit(item, typed.c_str());
    if (c.box) {
      ASSERT_EQ(g_shown.size(), 1u);
      std::string format = Text(c.box);
      // The message resource has a placeholder starting with '%'. The expected text is the part
      // before it with the picture appended, so the picture has to come last in the box.
      EXPECT_EQ(g_shown[0], format.substr(0, format.find('%')) + c.picture);
      // A refused picture is not stored: the new item keeps its empty value.
      EXPECT_EQ(ValueOf(item), "");
    } else {
      EXPECT_TRUE(g_shown.empty());
      EXPECT_EQ(ValueOf(item), c.picture);
    }
  }
}

TEST_F(Lines, ATypedLineBecomesANewItemWithTheOldChildren) {
  // A comment with a text line under it, uncommented to a statement that takes children.
  HITEM ifItem = ByValue(ITYP_IfStmt, "dfName = ''");
  ASSERT_NE(ifItem, 0);
  HITEM parent = OutlGetParent(ifItem);
  OedSelectAndShow(ifItem, TRUE, 0, FALSE);
  SendMessage(OedFrameWindow(), WM_COMMAND, IDM_COMMENT, 0);
  ASSERT_EQ(OutlItemType(ifItem), ITYP_Remark);
  HITEM inner = OutlGetFirstChildRaw(ifItem);
  ASSERT_NE(inner, 0);
  ASSERT_EQ(OutlItemType(inner), ITYP_TextItem);
  // The text is saved before the commit, because the child under the new line is checked by its
  // value and not by its old handle.
  std::string innerText = ValueOf(inner);
  // The old handle cannot locate the line after the commit, so its place is remembered by the
  // sibling before it. With no such sibling, the new line is the parent's first child.
  HITEM before = OutlGetPrevSiblingRaw(ifItem);
  Commit(ifItem, "While dfName = ''");
  HITEM line = before ? OutlGetNextSiblingRaw(before) : OutlGetFirstChildRaw(parent);
  EXPECT_NE(line, ifItem);
  EXPECT_EQ(OutlGetParent(line), parent);
  EXPECT_EQ(OutlItemType(line), ITYP_WhileStmt);
  // The keyword went into the item's type, so the value holds just the condition.
  EXPECT_EQ(ValueOf(line), "dfName = ''");
  HITEM child = OutlGetFirstChildRaw(line);
  ASSERT_NE(child, 0);
  EXPECT_EQ(OutlItemType(child), ITYP_TextItem);
  EXPECT_EQ(ValueOf(child), innerText);
  // The old line is gone from the parent's children.
  int seen = 0;
  for (HITEM c = OutlGetFirstChildRaw(parent); c; c = OutlGetNextSiblingRaw(c)) seen += c == line;
  EXPECT_EQ(seen, 1);
  EXPECT_TRUE(OutlIsSelected(line));
}

// ---- moves ------------------------------------------------------------------------------------

namespace {

// Writes the order and nesting of the test lines as one string. Children whose value is not two
// characters starting with S are skipped along with what is under them, so lines of the sample do
// not show up. Every listed line ends in a space, and its children stand in brackets: S2 with the
// child S3 gives "S2(S3 ) ".
std::string Children(HITEM parent) {
  std::string out;
  for (HITEM c = OutlGetFirstChildRaw(parent); c; c = OutlGetNextSiblingRaw(c)) {
    std::string v = ValueOf(c);
    if (v.size() == 2 && v[0] == 'S') out += v + (OutlGetFirstChildRaw(c) ? "(" + Children(c) + ")" : "") + " ";
  }
  return out;
}

}  // namespace

TEST_F(Lines, MovesInFourDirections) {
  HITEM app = OutlFindChild(OutlDocRoot(), ITYP_Application, FALSE);
  HITEM desc = OutlFindPath(app, {ITYP_FormWindow, ITYP_Description, 0});
  ASSERT_NE(desc, 0);
  // The new lines go after whatever the Description already holds, and each one becomes the
  // sibling that the next is inserted after.
  HITEM last = OutlGetLastChildRaw(desc);
  for (const char* v : {"S1", "S2", "S3", "S4", "S5"}) {
    int row = 0;
    last = OutlInsertItem(desc, last, ITYP_Remark, &row, FALSE, FALSE, FALSE);
    ASSERT_NE(last, 0);
    ASSERT_TRUE(AttrSetValueText(last, ITYP_OWN_VALUE, v, 1, TRUE));
  }
  // Finds the line by its value every time, because a move deletes the item and pastes it anew,
  // which makes older handles useless.
  auto select = [&](const char* v) {
    HITEM it = ByValue(ITYP_Remark, v);
    OedSelectAndShow(it, TRUE, 0, FALSE);
  };
  // The line to select, the move command and the order expected afterwards. The steps build on
  // each other: S3 goes above S2, back below it, under S2 as a child, and out again, so the rows
  // cannot be reordered freely.
  struct Step {
    const char* line;
    UINT command;
    const char* after;
  } steps[] = {
      {"S3", IDM_MOVEUP, "S1 S3 S2 S4 S5 "},
      {"S3", IDM_MOVEDOWN, "S1 S2 S3 S4 S5 "},
      {"S3", IDM_MOVERIGHT, "S1 S2(S3 ) S4 S5 "},
      {"S3", IDM_MOVELEFT, "S1 S2 S3 S4 S5 "},
      {"S5", IDM_MOVEDOWN, "S1 S2 S3 S4 S5 "},    // the last line cannot go down
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.line) + " " + std::to_string(s.command));
    select(s.line);
    SendMessage(OedFrameWindow(), WM_COMMAND, s.command, 0);
    EXPECT_EQ(Children(desc), s.after);
    HITEM moved = ByValue(ITYP_Remark, s.line);
    EXPECT_TRUE(OutlIsSelected(moved));
    EXPECT_NE(OutlGetVisibleRow(moved), 0x7FFF);   // shown where it went
  }
  EXPECT_TRUE(g_shown.empty());
  // A run of two lines whose paste fails after the first: both come back where they were.
  HITEM s4 = ByValue(ITYP_Remark, "S4");
  OedSelectAndShow(s4, TRUE, 0, FALSE);
  // Adds S5 to the selection, where OedSelectAndShow would have replaced it.
  OutlToggleSelection(ByValue(ITYP_Remark, "S5"));
  // Lets one paste succeed and makes the next one fail, so the move breaks off between S4 and S5.
  // The limit outlives this command, so it is lifted with -1 directly after it.
  DocTransferSetPasteLimit(1);
  SendMessage(OedFrameWindow(), WM_COMMAND, IDM_MOVEUP, 0);
  DocTransferSetPasteLimit(-1);
  EXPECT_EQ(Children(desc), "S1 S2 S3 S4 S5 ");
  ASSERT_EQ(g_shown.size(), 1u);
  EXPECT_EQ(g_shown[0], Text(2103));
}

// ---- clipboard --------------------------------------------------------------------------------

namespace {

// Five comment lines S1 ... S5 under the form's Description (or under parent).
HITEM Notes(HITEM parent = 0) {
  // The lines are appended after the existing children, and the parent is returned so that callers
  // can pass it to Children.
  HITEM app = OutlFindChild(OutlDocRoot(), ITYP_Application, FALSE);
  HITEM desc = parent ? parent : OutlFindPath(app, {ITYP_FormWindow, ITYP_Description, 0});
  HITEM last = OutlGetLastChildRaw(desc);
  for (const char* v : {"S1", "S2", "S3", "S4", "S5"}) {
    int row = 0;
    last = OutlInsertItem(desc, last, ITYP_Remark, &row, FALSE, FALSE, FALSE);
    AttrSetValueText(last, ITYP_OWN_VALUE, v, 1, TRUE);
  }
  return desc;
}

// The first value replaces the selection and the others are toggled into it, so a value must not
// be listed twice. ByValue takes the earliest match, which means the originals are selected even
// when pasted copies follow them.
void SelectNotes(std::initializer_list<const char*> values) {
  bool first = true;
  for (const char* v : values) {
    HITEM it = ByValue(ITYP_Remark, v);
    if (first) OedSelectAndShow(it, TRUE, 0, FALSE);
    else OedToggleItemSelection(it, 0);
    first = false;
  }
}

// The command is sent and not posted, so its effect on the outline can be checked on the next
// line.
void Command(UINT id) { SendMessage(OedFrameWindow(), WM_COMMAND, id, 0); }

// Empty when the clipboard cannot be opened or holds no text. The block belongs to the clipboard,
// so it is copied and unlocked but not freed.
std::string ClipboardText() {
  std::string out;
  if (!OpenClipboard(0)) return out;
  if (HGLOBAL h = GetClipboardData(CF_TEXT)) {
    out = (const char*)GlobalLock(h);
    GlobalUnlock(h);
  }
  CloseClipboard();
  return out;
}

void PutText(const char* text) {
  ASSERT_TRUE(OpenClipboard(0));
  // Emptying drops every format, including the outline format that a copy inside the IDE puts
  // there. A paste afterwards has just the plain text to work from.
  EmptyClipboard();
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, strlen(text) + 1);
  strcpy((char*)GlobalLock(h), text);
  GlobalUnlock(h);
  // The clipboard owns the block from here on, so it is not freed. It was unlocked first, as the
  // clipboard requires.
  SetClipboardData(CF_TEXT, h);
  CloseClipboard();
}

// The frame sets the caption when its menu is initialised, so that is done before reading it. The
// caption names the action that can be undone.
std::string UndoCaption() {
  HMENU menu = GetMenu(OedFrameWindow());
  OedInitFrameMenu(OedFrameWindow(), menu);
  char text[64] = "";
  GetMenuString(menu, IDM_UNDO, text, sizeof text, MF_BYCOMMAND);
  return text;
}

}  // namespace

TEST_F(Lines, CopyPutsOutlineTextOnTheClipboardAndPastesCascade) {
  HITEM desc = Notes();
  SelectNotes({"S2", "S3", "S4"});
  Command(IDM_COPY);
  std::string text = ClipboardText();
  for (const char* v : {"! S2", "! S3", "! S4"}) EXPECT_NE(text.find(v), std::string::npos) << text;
  EXPECT_EQ(text.find("S1"), std::string::npos);
  // Copying already sets the offset to one step, which serves as the unit for the pastes below.
  POINT start = EdcPasteOffset();
  EXPECT_GT(start.x, 0);
  EXPECT_GT(start.y, 0);
  // Three pastes after the last selected line; each moves the offset on by one step.
  for (int n = 1; n <= 3; n++) {
    Command(IDM_PASTE);
    POINT o = EdcPasteOffset();
    // The offset after paste n is n + 1 steps: two after the first paste and four after the third.
    EXPECT_EQ(o.x, start.x * (n + 1));
    EXPECT_EQ(o.y, start.y * (n + 1));
  }
  // The pasted lines become the selection, so the next paste goes after them. The three copies
  // line up behind S4, and S5 stays last.
  EXPECT_EQ(Children(desc), "S1 S2 S3 S4 S2 S3 S4 S2 S3 S4 S2 S3 S4 S5 ");
  EXPECT_EQ(OutlCountSelected(OutlDocRoot()), 3);
  EXPECT_TRUE(g_shown.empty());
}

TEST_F(Lines, CutUndoAndTheCaptions) {
  HITEM desc = Notes();
  EXPECT_EQ(UndoCaption(), Text(2740));
  SelectNotes({"S1"});
  // This copy makes the paste offset non-zero, so that the reset to zero by the cut below can be
  // seen.
  Command(IDM_COPY);
  ASSERT_GT(EdcPasteOffset().x, 0);
  SelectNotes({"S2", "S3"});
  Command(IDM_CUT);
  EXPECT_EQ(Children(desc), "S1 S4 S5 ");
  EXPECT_EQ(UndoCaption(), Text(2738));
  EXPECT_EQ(EdcPasteOffset().x, 0);   // the first paste after a cut lands where the lines were
  EXPECT_EQ(EdcPasteOffset().y, 0);
  EXPECT_NE(ClipboardText().find("! S2"), std::string::npos);
  Command(IDM_UNDO);
  EXPECT_EQ(Children(desc), "S1 S2 S3 S4 S5 ");
  // No second Undo.
  EXPECT_EQ(UndoCaption(), Text(2740));
  EXPECT_TRUE(MenuState(IDM_UNDO));
  // Undo after Paste takes the pasted lines away.
  SelectNotes({"S5"});
  // The clipboard still holds S2 and S3 from the cut, since Undo restored the lines without
  // touching it.
  Command(IDM_PASTE);
  EXPECT_EQ(Children(desc), "S1 S2 S3 S4 S5 S2 S3 ");
  EXPECT_EQ(UndoCaption(), Text(2736));
  Command(IDM_UNDO);
  EXPECT_EQ(Children(desc), "S1 S2 S3 S4 S5 ");
  // Clear of the first lines: Undo puts them back in front.
  SelectNotes({"S1", "S2"});
  HITEM first = OutlGetFirstChildRaw(desc);
  // The Description may hold lines of the sample before S1. The check that Undo puts the lines
  // back at the very front makes sense only when S1 was the first child to begin with.
  bool notesFirst = ValueOf(first) == "S1";
  Command(IDM_CLEAR);
  EXPECT_EQ(Children(desc), "S3 S4 S5 ");
  EXPECT_EQ(UndoCaption(), Text(2737));
  Command(IDM_UNDO);
  EXPECT_EQ(Children(desc), "S1 S2 S3 S4 S5 ");
  if (notesFirst) {
    EXPECT_EQ(ValueOf(OutlGetFirstChildRaw(desc)), "S1");
  }
  EXPECT_TRUE(g_shown.empty());
}

TEST_F(Lines, WhatMayBeCutCopiedOrCleared) {
  Notes();
  HITEM app = OutlFindChild(OutlDocRoot(), ITYP_Application, FALSE);
  HITEM form = OutlFindChild(app, ITYP_FormWindow, FALSE);
  // A fixed child, or the application item (the whole outline): neither.
  for (HITEM fixed : {OutlFindChild(form, ITYP_Description, FALSE), app}) {
    OedSelectAndShow(fixed, TRUE, 0, FALSE);
    // The flag asks about cutting when TRUE and about copying when FALSE. These two lines allow
    // neither, while the included line below allows the copy alone.
    EXPECT_FALSE(EdcCanCutCopy(OedFrameWindow(), FALSE));
    EXPECT_FALSE(EdcCanCutCopy(OedFrameWindow(), TRUE));
  }
  // An included line: copied, never cut or cleared.
  HITEM s2 = ByValue(ITYP_Remark, "S2");
  // The mark is set directly on the line, so the test needs no include file.
  OutlSetIncluded(s2, TRUE);
  SelectNotes({"S2"});
  EXPECT_TRUE(EdcCanCutCopy(OedFrameWindow(), FALSE));
  EXPECT_FALSE(EdcCanCutCopy(OedFrameWindow(), TRUE));
  EXPECT_TRUE(MenuState(IDM_CUT));
  EXPECT_TRUE(MenuState(IDM_CLEAR));
  EXPECT_FALSE(MenuState(IDM_COPY));
  // Its copy pasted next to it is an ordinary line of the application.
  Command(IDM_COPY);
  Command(IDM_PASTE);
  HITEM pasted = OutlGetNextSiblingRaw(s2);
  ASSERT_NE(pasted, 0);
  EXPECT_EQ(ValueOf(pasted), "S2");
  EXPECT_FALSE(OutlIsIncludedItem(pasted));
  EXPECT_TRUE(OutlIsIncludedItem(s2));
}

TEST_F(Lines, TextFromOtherProgramsPastesAsItems) {
  HITEM desc = Notes();
  HITEM s1 = ByValue(ITYP_Remark, "S1");
  HITEM s5 = ByValue(ITYP_Remark, "S5");
  // The text of a copy is what another program would hand back.
  SelectNotes({"S1"});
  Command(IDM_COPY);
  std::string text = ClipboardText();
  size_t at = text.find("S1");
  ASSERT_NE(at, std::string::npos);
  // The replacement has the same length and leaves the rest of the copied text as it was, so it
  // still parses. It also tells the sources apart: S9 can come only from the text, while the IDE's
  // own copy would paste S1.
  text.replace(at, 2, "S9");
  PutText(text.c_str());

  SelectNotes({"S5"});
  Command(IDM_PASTE);
  EXPECT_EQ(Children(desc), "S1 S2 S3 S4 S5 S9 ");
  EXPECT_TRUE(OutlIsSelected(ByValue(ITYP_Remark, "S9")));
  // Text that does not parse pastes nothing.
  int lines = 0;
  // Counts the children of every type, unlike Children, so that a pasted line of any kind would be
  // noticed.
  for (HITEM c = OutlGetFirstChildRaw(desc); c; c = OutlGetNextSiblingRaw(c)) lines++;
  // The first text jumps from two tabs to four, skipping a level of the outline, and the second is
  // empty.
  for (const char* junk : {"\t\tLibraries\r\n\t\t\t\tLibraries\r\n", ""}) {
    SCOPED_TRACE(junk);
    PutText(junk);
    OedSelectAndShow(s5, TRUE, 0, FALSE);
    EXPECT_FALSE(EdcCanPaste(OedFrameWindow()));
    Command(IDM_PASTE);
    int now = 0;
    for (HITEM c = OutlGetFirstChildRaw(desc); c; c = OutlGetNextSiblingRaw(c)) now++;
    EXPECT_EQ(now, lines);
  }
  (void)s1;
}

TEST_F(Lines, UndoLetsGoOfAMovedAnchor) {
  HITEM desc = Notes();
  SelectNotes({"S3"});
  Command(IDM_CUT);                      // the undo anchor is S2
  SelectNotes({"S2"});
  Command(IDM_MOVEUP);                   // S2 is deleted and pasted anew
  EXPECT_EQ(Children(desc), "S2 S1 S4 S5 ");
  // The move replaced the item that the undo had to insert after, so Undo is grayed. The command
  // is then sent all the same, to show that it changes nothing: S3 does not come back.
  EXPECT_TRUE(MenuState(IDM_UNDO));
  Command(IDM_UNDO);
  EXPECT_EQ(Children(desc), "S2 S1 S4 S5 ");
}

// ---- the attribute popup and border clicks ----------------------------------------------------

namespace {

// Presses and releases a key, emptying the queue after each half through the IDE's own message
// loop, where its keys are handled. A Shift pressed by the caller stays down throughout.
void PressKey(int vk) {
  MSG msg;
  TstKeyDown(vk);
  while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) MaiProcessMessage(&msg);
  TstKeyUp(vk);
  while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) MaiProcessMessage(&msg);
}

// A text attribute the item's type carries.
WORD TextAttribute(WORD type) {
  // Takes the first attribute that is stored as text, has value kind 0 and has a name. The name
  // matters because the popup's label is compared with it. The result is 0 when the type has no
  // such attribute, which the caller checks.
  for (WORD t : ItypAttrTypes(type))
    if (ItypOwnValueTag(t) == ATAG_TEXT && !ItypValueKind(t) && *ItypTypeName(t)) return t;
  return 0;
}

}  // namespace

TEST_F(Lines, AnAttributeIsEditedInItsPopup) {
  HITEM app = OutlFindChild(OutlDocRoot(), ITYP_Application, FALSE);
  HITEM form = OutlFindChild(app, ITYP_FormWindow, FALSE);
  WORD attr = TextAttribute(OutlItemType(form));
  ASSERT_NE(attr, 0);
  OedSelectAndShow(form, TRUE, 0, FALSE);
  ASSERT_TRUE(OedBeginAttributeEdit(main_, form, attr, 0, 0x7FFF, TRUE, 0, TRUE));
  HWND edit = OedEditControl();
  ASSERT_NE(edit, 0);
  // The edit control is a child of the popup, and the popup is a child of the outline view. Both
  // parents are checked below.
  HWND popup = GetParent(edit);
  char cls[64] = "";
  GetClassName(popup, cls, sizeof cls);
  EXPECT_STREQ(cls, "Fdx:EditAttribute");
  EXPECT_EQ(GetParent(popup), main_);
  EXPECT_EQ(TstWindowText(GetDlgItem(popup, 2)), ItypTypeName(attr));
  // One row below the item's label, three characters in.
  RECT label, value, at;
  ASSERT_TRUE(OedItemRects(main_, form, &label, &value, TRUE));
  GetWindowRect(popup, &at);
  POINT p = {at.left, at.top};
  // The popup's rectangle is in screen coordinates and the item's rectangles are relative to the
  // view, so the corner is converted before they are compared.
  ScreenToClient(main_, &p);
  const OedDisplay& d = OedDisplayState();
  EXPECT_EQ(p.x, label.left + 3 * d.charWidth);
  EXPECT_EQ(p.y, label.top + d.lineHeight);
  // The popup hands text messages to its edit; Enter commits into the attribute.
  SendMessage(popup, WM_SETTEXT, 0, (LPARAM)"Customers");
  EXPECT_EQ(TstWindowText(edit), "Customers");
  // WM_SETTEXT cleared the modified flag, so it is set again before Enter commits.
  SendMessage(edit, EM_SETMODIFY, TRUE, 0);
  PressKey(VK_RETURN);
  EXPECT_FALSE(IsWindow(popup));
  EXPECT_EQ(OedEditControl(), 0);
  WORD len = 0;
  // The text is taken together with its length, and an absent value counts as empty.
  const char* v = AttrGetItemValueText(form, attr, FALSE, &len);
  EXPECT_EQ(std::string(v ? v : "", len), "Customers");
  EXPECT_EQ(OedEditedItem(), 0);
}

TEST_F(Lines, APressOnABorderEndsTheEdit) {
  HITEM set = ByValue(ITYP_SetStmt, "sGreeting = 'Welcome'");
  ASSERT_NE(set, 0);
  OedSelectAndShow(set, TRUE, 0, FALSE);
  // The window and the part of its border that is pressed, and whether the press ends the edit.
  // The caption is the one case that leaves the edit open.
  struct Case {
    HWND window;
    WPARAM hit;
    bool ends;
  } cases[] = {
      {OedFrameWindow(), HTLEFT, true},
      {OedFrameWindow(), HTMINBUTTON, true},
      {main_, HTBOTTOMRIGHT, true},
      {OedFrameWindow(), HTCAPTION, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hit);
    ASSERT_TRUE(OedEditItemAll(main_, set));
    SetWindowText(OedEditControl(), "Set sGreeting = 'Bye'");
    SendMessage(OedEditControl(), EM_SETMODIFY, TRUE, 0);
    SendMessage(c.window, WM_NCLBUTTONDOWN, c.hit, 0);
    EXPECT_EQ(OedEditControl() == 0, c.ends);
    // Commits the edit that the caption press left open, so that the text is stored in every case
    // and the next case starts with no edit control.
    EdcCommitPendingEdit(FALSE);
    EXPECT_EQ(ValueOf(set), "sGreeting = 'Bye'");
  }
}

TEST_F(Lines, ANewEmptyLineMovesAsANewLine) {
  // Statements' place: new lines go between the lines there.
  HITEM desc = Notes(OutlGetParent(ByValue(ITYP_SetStmt, "sGreeting = 'Welcome'")));
  SelectNotes({"S2"});
  Command(IDM_INSERTLINE);
  HITEM line = OedEditedItem();
  ASSERT_NE(line, 0);
  ASSERT_TRUE(OedInsertMode());
  EXPECT_EQ(OutlGetPrevSiblingRaw(line), ByValue(ITYP_Remark, "S2"));
  // Down: the empty line goes, a new one stands after S3; Right: it becomes S3's first child.
  Command(IDM_MOVEDOWN);
  // A move replaces the empty line by a new one, so the edited item is asked for again after each
  // command.
  line = OedEditedItem();
  ASSERT_NE(line, 0);
  EXPECT_EQ(OutlGetPrevSiblingRaw(line), ByValue(ITYP_Remark, "S3"));
  Command(IDM_MOVERIGHT);
  line = OedEditedItem();
  ASSERT_NE(line, 0);
  EXPECT_EQ(OutlGetParent(line), ByValue(ITYP_Remark, "S3"));
  // Typed into and committed, it is an ordinary line; no empty lines are left behind.
  SetWindowText(OedEditControl(), "! S6");
  SendMessage(OedEditControl(), EM_SETMODIFY, TRUE, 0);
  OedSetInsertMode(FALSE);
  EdcCommitPendingEdit(FALSE);
  EXPECT_EQ(Children(desc), "S1 S2 S3(S6 ) S4 S5 ");
  int inserts = 0;
  // The walk starts at the parent and runs on to the end of the outline, so an empty line left
  // behind further down is counted too.
  for (HITEM it = desc; it; it = OutlNextInTreeRaw(it)) inserts += OutlItemType(it) == ITYP_Insert;
  EXPECT_EQ(inserts, 0);
}

TEST_F(Lines, AClipboardViewerIsServedByTheFrame) {
  Notes();
  SelectNotes({"S2", "S3"});
  Command(IDM_COPY);
  char name[64] = "";
  SendMessage(OedFrameWindow(), WM_ASKCBFORMATNAME, sizeof name, (LPARAM)name);
  EXPECT_STREQ(name, "Formidex Outline");
  // The viewer is a plain window of the test. It has scroll bars because the frame sets their
  // range and position when it serves the clipboard messages.
  HWND viewer = CreateWindow("static", "", WS_POPUP | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, 0, 0, 300, 120,
                             0, 0, KrnProgramInstance(), nullptr);
  ASSERT_NE(viewer, 0);
  // The clipboard viewer messages pass their rectangle and paint structure as global memory
  // handles in lParam. The blocks are filled under a lock and unlocked before they are sent.
  HGLOBAL rectBlock = GlobalAlloc(GMEM_MOVEABLE, sizeof(RECT));
  HGLOBAL paintBlock = GlobalAlloc(GMEM_MOVEABLE, sizeof(PAINTSTRUCT));
  RECT client;
  GetClientRect(viewer, &client);
  *(RECT*)GlobalLock(rectBlock) = client;
  GlobalUnlock(rectBlock);
  SendMessage(OedFrameWindow(), WM_SIZECLIPBOARD, (WPARAM)viewer, (LPARAM)rectBlock);
  HDC dc = GetDC(viewer);
  PAINTSTRUCT* ps = (PAINTSTRUCT*)GlobalLock(paintBlock);
  *ps = PAINTSTRUCT{};
  ps->hdc = dc;
  ps->rcPaint = client;
  GlobalUnlock(paintBlock);
  SendMessage(OedFrameWindow(), WM_PAINTCLIPBOARD, (WPARAM)viewer, (LPARAM)paintBlock);
  // The copy's two lines are drawn: ink in its first two rows, the rows below stay blank.
  const OedDisplay& d = OedDisplayState();
  // Takes the pixel near the bottom right corner as the background and looks for another colour in
  // the band of the given row, which is lineHeight pixels high. Row 1 covers the pixels from
  // lineHeight up to 2 * lineHeight.
  auto inked = [&](int row) {
    COLORREF blank = GetPixel(dc, client.right - 2, client.bottom - 2);
    for (int y = row * d.lineHeight; y < (row + 1) * d.lineHeight; y++)
      for (int x = 0; x < client.right; x++)
        if (GetPixel(dc, x, y) != blank) return true;
    return false;
  };
  EXPECT_TRUE(inked(0));
  EXPECT_TRUE(inked(1));
  EXPECT_FALSE(inked(3));
  int lo = 0, hi = 0;
  GetScrollRange(viewer, SB_VERT, &lo, &hi);
  // The range ends at the number of copied lines, which is two here, so one line down gives
  // position 1.
  EXPECT_EQ(hi, 2);
  SendMessage(OedFrameWindow(), WM_VSCROLLCLIPBOARD, (WPARAM)viewer, SB_LINEDOWN);
  EXPECT_EQ(GetScrollPos(viewer, SB_VERT), 1);
  // The device context is released while its window still exists. The sender keeps the two blocks,
  // so the test frees them.
  ReleaseDC(viewer, dc);
  DestroyWindow(viewer);
  GlobalFree(rectBlock);
  GlobalFree(paintBlock);
}

TEST_F(Lines, EditKeysReachTheLineBeingEdited) {
  HITEM set = ByValue(ITYP_SetStmt, "sGreeting = 'Welcome'");
  ASSERT_NE(set, 0);
  OedSelectAndShow(set, TRUE, 0, FALSE);
  ASSERT_TRUE(OedEditItemRange(main_, set, 0, 0, TRUE));
  HWND edit = OedEditControl();
  // Del with no selection deletes the character after the caret (Clear is not possible then).
  SendMessage(edit, EM_SETSEL, 0, MAKELONG(0, 0));
  // The caret stands before the first character, so the S of "Set" goes.
  PressKey(VK_DELETE);
  EXPECT_EQ(TstWindowText(edit), "et sGreeting = 'Welcome'");
  // Shift+Del with a selection cuts it into the clipboard; Shift+Ins puts it back.
  SendMessage(edit, EM_SETSEL, 0, MAKELONG(0, 2));
  // Shift is held by the test around PressKey, so that the key's press and its release are both
  // handled with Shift down. It is let go before the next key, which would otherwise mean
  // something else.
  TstKeyDown(VK_SHIFT);
  PressKey(VK_DELETE);
  TstKeyUp(VK_SHIFT);
  EXPECT_EQ(TstWindowText(edit), " sGreeting = 'Welcome'");
  EXPECT_EQ(ClipboardText(), "et");
  SendMessage(edit, EM_SETSEL, 0, MAKELONG(0, 0));
  TstKeyDown(VK_SHIFT);
  PressKey(VK_INSERT);
  TstKeyUp(VK_SHIFT);
  EXPECT_EQ(TstWindowText(edit), "et sGreeting = 'Welcome'");
  // Nothing was committed, so the item still has its old value although the edit control shows
  // another text.
  EXPECT_EQ(ByValue(ITYP_SetStmt, "sGreeting = 'Welcome'"), set);   // the outline is untouched
}
