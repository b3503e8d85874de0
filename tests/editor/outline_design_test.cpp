// Lines typed in the outline reach the live design windows: an attribute's new value changes
// its window (text, colour, visibility), a line whose keyword changes the type gets or loses its
// window, a column's change makes its table again, a new class gives the window its values.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "editor/edit.h"
#include "editor/oed.h"
#include "editor/view.h"
#include "fed/designops.h"
#include "fed/fed.h"
#include "fed/wob.h"
#include "fed/wspec.h"
#include "outline/attr.h"
#include "outline/doc.h"
#include "outline/inherit.h"
#include "outline/itype.h"
#include "outline/tree.h"
#include "platform/win/testing/testing.h"
#include "platform/win/user/user.h"
#include "resources/fdxids.h"
#include "shell/msgbox.h"
#include "tests/editor/items.h"
#include "tests/editor/started.h"

namespace {

HWND Own(HITEM item) { return FedOwnDesignWindow(DocGetCurrent(), item); }

// The window that carries a design window's caption: a form's frame when it has one.
HWND Outer(HWND hwnd) {
  while (WobIsClientPane(hwnd) || (WobIsChildStyle(hwnd) && GetParent(hwnd) && WobGetObjType(GetParent(hwnd))))
    hwnd = GetParent(hwnd);
  return hwnd;
}

std::string ChildText(HITEM item, WORD type) {
  char text[256] = "";
  AttrCopyValueText(item, type, text, sizeof text);
  return text;
}

// The text typed over the whole line of item and committed, as Enter commits it.
void Commit(HITEM item, const std::string& typed) {
  OedSelectAndShow(item, TRUE, 0, FALSE);
  ASSERT_TRUE(OedEditItemAll(OedMainView(), item));
  SetWindowText(OedEditControl(), typed.c_str());
  SendMessage(OedEditControl(), EM_SETMODIFY, TRUE, 0);
  EdcCommitPendingEdit(FALSE);
  TstPump();
  EXPECT_EQ(OedEditControl(), 0);
}

// An attribute of item edited in its row of the outline, the value typed over it.
void CommitAttribute(HITEM item, WORD attr, const std::string& typed) {
  OedSelectAndShow(item, TRUE, 0, FALSE);
  ASSERT_TRUE(OedEditAttributeRange(OedMainView(), item, attr, 0, 0x7FFF, TRUE));
  SetWindowText(OedEditControl(), typed.c_str());
  SendMessage(OedEditControl(), EM_SETMODIFY, TRUE, 0);
  EdcCommitPendingEdit(FALSE);
  TstPump();
  EXPECT_EQ(OedEditControl(), 0);
}

// The colour near the bottom right of a window's client area, clear of its controls, as the
// screen shows it.
COLORREF Corner(HWND hwnd) {
  HWND top = Outer(hwnd);
  BringWindowToTop(top);
  RedrawWindow(top, nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  TstPump();
  RECT r;
  GetClientRect(hwnd, &r);
  POINT p = TstClientToScreen(hwnd, r.right - 4, r.bottom - 4);
  return TstScreenPixel(p.x, p.y);
}

// Whether the window shows the colour in its client area, as the screen shows it with its top
// window in front: most of a short run of pixels at the middle of the right half, clear of a
// field's text, a form's grid dots, page marks and its selection ring.
bool Shows(HWND hwnd, COLORREF colour) {
  HWND top = Outer(hwnd);
  BringWindowToTop(top);
  UpdateWindow(top);
  TstPump();
  RECT r;
  GetClientRect(hwnd, &r);
  int same = 0;
  for (int i = 0; i < 8; i++) {
    POINT p = TstClientToScreen(hwnd, r.right * 3 / 4 + i, r.bottom / 2);
    same += TstScreenPixel(p.x, p.y) == colour;
  }
  return same >= 5;
}

std::string Comment(const char* line) { return std::string(ItypTypeName(ITYP_Remark)) + " " + line; }

class OutlineToDesign : public StartedOnForms {
 protected:
  HITEM Named(WORD type, const char* name) {
    HITEM item = FindByValue(type, name);
    EXPECT_NE(item, 0u) << name;
    return item;
  }
  // A new class definition of the type with the attribute values given.
  HITEM NewClass(WORD type, const char* name, std::initializer_list<std::pair<WORD, const char*>> values) {
    HITEM defs = ClsClassDefinitions();
    EXPECT_NE(defs, 0u);
    int row = 0;
    HITEM cls = defs ? OutlInsertItem(defs, 0, type, &row, TRUE, FALSE, FALSE) : 0;
    EXPECT_NE(cls, 0u);
    EXPECT_TRUE(cls && AttrSetValueText(cls, ATTR_OWN, name, 1, TRUE));
    for (const auto& v : values) EXPECT_TRUE(cls && AttrSetValueText(cls, v.first, v.second, 1, TRUE)) << v.second;
    return cls;
  }
  // A class made as the user makes one in the outline: a new line under Class Definitions with
  // the class's keyword and name typed into it.
  HITEM TypedClass(WORD type, const char* name) {
    HITEM defs = ClsClassDefinitions();
    EXPECT_NE(defs, 0u);
    OedSelectAndShow(defs, TRUE, 0, FALSE);
    SendMessage(OedFrameWindow(), WM_COMMAND, IDM_INSERTLINE, 0);
    HITEM line = OedEditedItem();
    EXPECT_TRUE(line && OutlGetParent(line) == defs);
    SetWindowText(OedEditControl(), (std::string(ItypTypeName(type)) + " " + name).c_str());
    SendMessage(OedEditControl(), EM_SETMODIFY, TRUE, 0);
    OedSetInsertMode(FALSE);
    EdcCommitPendingEdit(FALSE);
    TstPump();
    EXPECT_EQ(OedEditControl(), 0);
    HITEM cls = FindByValue(type, name);
    EXPECT_NE(cls, 0u) << name;
    return cls;
  }
};

TEST_F(OutlineToDesign, ATypedAttributeLineChangesItsWindow) {
  struct Case {
    WORD ownerType;
    const char* owner;
    WORD attr;
    const char* typed;
    // What the window shows after the commit.
    std::function<bool(HWND)> shown;
  } cases[] = {
      {ITYP_FormWindow, "frmCustomer", ITYP_WindowTitle, "Clients",
       [](HWND w) { return TstWindowText(Outer(w)) == "Clients"; }},
      {ITYP_PushButton, "pbSave", ITYP_WindowTitle, "&Store",
       [](HWND w) { return TstWindowText(w) == "&Store"; }},
      {ITYP_Field, "dfName", ITYP_Visible, "No", [](HWND w) { return !IsWindowVisible(w); }},
      {ITYP_FormWindow, "frmCustomer", ITYP_BkgdColor, "Yellow",
       [](HWND w) { return Corner(w) == RGB(255, 255, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    HITEM owner = Named(c.ownerType, c.owner);
    HWND hwnd = Own(owner);
    ASSERT_TRUE(hwnd && IsWindowVisible(hwnd));
    EXPECT_FALSE(c.shown(hwnd)) << "already so before the edit";
    CommitAttribute(owner, c.attr, c.typed);
    ASSERT_EQ(Own(owner), hwnd);
    EXPECT_TRUE(c.shown(hwnd));
  }
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(OutlineToDesign, ATypedLineValueChangesItsWindow) {
  HITEM label = Named(ITYP_BkgdText, "&Name:");
  HWND hwnd = Own(label);
  ASSERT_TRUE(hwnd);
  Commit(label, "Background Text: &Full name:");
  EXPECT_EQ(Value(label), "&Full name:");
  EXPECT_EQ(TstWindowText(hwnd), "&Full name:");
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(OutlineToDesign, ANewKeywordTakesAwayOrGivesTheWindow) {
  HITEM button = Named(ITYP_PushButton, "pbClose");
  HWND old = Own(button);
  ASSERT_TRUE(old);
  Commit(button, Comment("Pushbutton: pbClose"));
  HITEM line = FindByValue(ITYP_Remark, "Pushbutton: pbClose");
  ASSERT_NE(line, 0u);
  EXPECT_FALSE(IsWindow(old)) << "a comment has no window";
  // Uncommented, it is a push button with a window again.
  Commit(line, "Pushbutton: pbClose");
  button = FindByValue(ITYP_PushButton, "pbClose");
  ASSERT_NE(button, 0u);
  HWND made = Own(button);
  ASSERT_TRUE(made);
  EXPECT_TRUE(IsWindowVisible(made));
  EXPECT_EQ(TstWindowText(made), ChildText(button, ITYP_WindowTitle));
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(OutlineToDesign, ANewClassGivesTheWindowItsValues) {
  ASSERT_NE(NewClass(ITYP_ClassField, "clsHidden", {{ITYP_Visible, "No"}}), 0u);
  HITEM field = Named(ITYP_Field, "dfCity");
  HWND hwnd = Own(field);
  ASSERT_TRUE(hwnd);
  ASSERT_TRUE(IsWindowVisible(hwnd));
  Commit(field, "clsHidden: dfCity");
  EXPECT_TRUE(OutlIsClassItem(field));
  EXPECT_EQ(ChildText(field, ITYP_Visible), "No");
  ASSERT_EQ(Own(field), hwnd);
  EXPECT_FALSE(IsWindowVisible(hwnd)) << "the class's Visible? No";
}

// A data field's own colour shows on its design window, and the run shows the same field so.
TEST_F(OutlineToDesign, AFieldShowsItsColourAtDesignTimeAsTheRunShowsIt) {
  const COLORREF yellow = RGB(255, 255, 0);
  HITEM field = Named(ITYP_Field, "dfCity");
  HWND hwnd = Own(field);
  ASSERT_TRUE(hwnd);
  EXPECT_FALSE(Shows(hwnd, yellow)) << "already so before the edit";
  CommitAttribute(field, ITYP_BkgdColor, "Yellow");
  ASSERT_EQ(Own(field), hwnd);
  EXPECT_TRUE(Shows(hwnd, yellow));
  SendMessage(OedFrameWindow(), WM_COMMAND, IDM_COMPILE, 0);
  TstPump();
  ASSERT_TRUE(Own(field));
  EXPECT_TRUE(Shows(Own(field), yellow)) << "made again by the compile";
  // User mode, the changes left unsaved.
  MsgSetBoxProc([](HWND, LPCSTR text, LPCSTR, UINT) -> int {
    Boxes().push_back(text ? text : "");
    return IDNO;
  });
  SendMessage(OedFrameWindow(), WM_COMMAND, IDM_USERMODE, 0);
  TstPump();
  ASSERT_TRUE(WobIsUserMode());
  HWND frame = TstFindWindow(nullptr, "Customer");
  ASSERT_TRUE(frame && WobIsRunMode(frame));
  HWND form = GetDlgItem(frame, kIdClientPane);
  HWND running = 0;
  for (HWND c = GetWindow(form, GW_CHILD); c && !running; c = GetWindow(c, GW_HWNDNEXT))
    if (WobGetObjType(c) == kObjField && WobWindowItem(c) == field) running = c;
  ASSERT_TRUE(running);
  EXPECT_TRUE(Shows(running, yellow));
  SendMessage(OedFrameWindow(), WM_COMMAND, IDM_USERMODE, 0);
  TstPump();
  MaiEndUserModeIfDone();
  TstPump();
  EXPECT_FALSE(WobIsUserMode());
}

// A form made again because its new class's Accessories Enabled? differs is made in the
// class's colour.
TEST_F(OutlineToDesign, AFormRemadeForItsNewClassShowsTheClassColour) {
  const COLORREF yellow = RGB(255, 255, 0);
  HITEM form = Named(ITYP_FormWindow, "frmCustomer");
  HWND before = Own(form);
  ASSERT_TRUE(before && WobIsClientPane(before));
  ASSERT_NE(NewClass(ITYP_ClassFormWindow, "clsPlain",
                     {{ITYP_BkgdColor, "Yellow"}, {ITYP_AccesoriesEnabledNo, "No"}, {ITYP_Visible, "Yes"}}),
            0u);
  Commit(form, "clsPlain: frmCustomer");
  EXPECT_EQ(ChildText(form, ITYP_BkgdColor), "Yellow");
  HWND made = Own(form);
  ASSERT_TRUE(made);
  EXPECT_NE(made, before);
  EXPECT_FALSE(WobIsClientPane(made)) << "out of its frame";
  EXPECT_TRUE(Shows(made, yellow));
  EXPECT_TRUE(Boxes().empty());
}

// A new class made in the outline holds "Class Default" everywhere, which reads as the kind's
// default: a field given it takes the class's values and stays visible.
TEST_F(OutlineToDesign, AFieldGivenANewClassStaysVisible) {
  HITEM cls = TypedClass(ITYP_ClassField, "clsFresh");
  ASSERT_NE(cls, 0u);
  HITEM field = Named(ITYP_Field, "dfCity");
  HWND hwnd = Own(field);
  ASSERT_TRUE(hwnd && IsWindowVisible(hwnd));
  Commit(field, "clsFresh: dfCity");
  ASSERT_TRUE(OutlIsClassItem(field));
  ASSERT_EQ(Own(field), hwnd);
  EXPECT_TRUE(IsWindowVisible(hwnd));
  WORD len = 0;
  for (HITEM item : {cls, field}) {
    const char* shown = AttrGetDisplayText(item, MAKELONG(1, ITYP_Visible), &len, nullptr);
    EXPECT_EQ(std::string(shown, len), "Class Default");
  }
  EXPECT_TRUE(Boxes().empty());
}

class ColumnToTable : public StartedIde {
 protected:
  void SetUp() override {
    StartedIde::SetUp();
    std::string app = std::string(FDX_SOURCE_DIR) + "/samples/table.apt";
    ASSERT_EQ(OedFileOpen(app.c_str(), 0, 0), 1);
    TstPump();
  }
  static int Columns(HWND table) {
    int n = 0;
    for (HWND c = GetWindow(table, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
      n += WobGetObjType(c) == kObjColumn;
    return n;
  }
};

TEST_F(ColumnToTable, ACommentedColumnLeavesItsTableAndComesBack) {
  HITEM table = FindByValue(ITYP_TableWindow, "tblOrders");
  HITEM column = FindByValue(ITYP_TableColumn, "colTotal");
  ASSERT_TRUE(table && column);
  HWND hwnd = Own(table);
  ASSERT_TRUE(hwnd);
  int before = Columns(hwnd);
  ASSERT_GE(before, 3);
  Commit(column, Comment("Column: colTotal"));
  ASSERT_EQ(Own(table), hwnd) << "the same table takes its new columns";
  EXPECT_EQ(Columns(hwnd), before - 1);
  HITEM line = FindByValue(ITYP_Remark, "Column: colTotal");
  ASSERT_NE(line, 0u);
  Commit(line, "Column: colTotal");
  EXPECT_EQ(Columns(hwnd), before);
  column = FindByValue(ITYP_TableColumn, "colTotal");
  ASSERT_NE(column, 0u);
  EXPECT_TRUE(FedFindItemWindow(DocGetCurrent(), nullptr, column));
  EXPECT_TRUE(Boxes().empty());
}

}  // namespace
