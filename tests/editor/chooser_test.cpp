// The attribute chooser: its menus as data (a form, a table column and a column class), command
// ids and values, the colour grid, the hidden types and custom commands, and on the test driver
// a right press on a form line's chooser cell, a swatch chosen, a title typed, a new number
// picture that becomes a format, and fields that store nothing when nothing changed; a picture's
// embedded-object entries; the cell drawn pressed while the chooser is open; a press that comes
// with the closing of the menu.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>
#include <functional>
#include <string>
#include <vector>

#include "apps/fdxide/mai.h"
#include "appfile/appfile.h"
#include "appfile/textread.h"
#include "editor/chooser.h"
#include "editor/chooserint.h"
#include "editor/objects.h"
#include "editor/oed.h"
#include "editor/view.h"
#include "fed/colors.h"
#include "fed/designops.h"
#include "fed/picture.h"
#include "fed/wspec.h"
#include "fed/wob.h"
#include "outline/attr.h"
#include "outline/doc.h"
#include "outline/indoc.h"
#include "outline/itype.h"
#include "outline/select.h"
#include "outline/tree.h"
#include "platform/morven/morven.h"
#include "platform/win/menu/menu.h"
#include "platform/win/testing/testing.h"
#include "platform/win/user/user.h"
#include "shell/msgbox.h"
#include "tests/editor/items.h"
#include "tests/fdxide/idetest.h"

namespace {

// An attribute's value text (the item's own by default).
std::string ValueOf(HITEM item, WORD type = ATTR_OWN) {
  char buf[512] = "";
  AttrCopyValueText(item, type, buf, sizeof buf);
  return buf;
}

HITEM ByValue(WORD type, const char* value) { return FindByValue(type, value); }

// The table index of the first entry of a type and kind (with the flags asked for).
int Entry(WORD type, BYTE kind, BYTE flags = 0) {
  for (int i = 0; OedChooserTable[i].kind != OCK_END; i++) {
    const OedChooserEntry& e = OedChooserTable[i];
    if (e.attrType == type && e.kind == kind && (e.flags & flags) == flags) return i;
  }
  return -1;
}

// Steps run one per idle turn of a modal loop (the menu loop).
struct Script {
  std::vector<std::function<void()>> steps;
  size_t at = 0;
};
BOOL RunScript(void* ctx) {
  Script* s = (Script*)ctx;
  if (s->at >= s->steps.size()) return FALSE;
  s->steps[s->at++]();
  return TRUE;
}

void ClickItem(int position) {
  RECT rc;
  ASSERT_TRUE(MenuGetOpenItemRect(position, &rc)) << position;
  int x = (rc.left + rc.right) / 2, y = (rc.top + rc.bottom) / 2;
  TstMouseMove(x, y);
  TstMouseDown(x, y);
  TstMouseUp(x, y);
}

void Key(int vk, BYTE ch = 0) {
  TstKeyDown(vk, ch);
  TstKeyUp(vk);
}

// Characters queued for the menu loop (TstType would pump them past it).
void Type(const char* text) {
  for (const char* p = text; *p; p++) {
    BYTE c = (BYTE)*p;
    int vk = c >= 'a' && c <= 'z' ? c - 32 : (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ? c : 0xBE;
    Key(vk, c);
  }
}

// A host of the chooser: counts the changes it is told of, hides a type while it answers the
// opening's query.
struct Host {
  std::vector<WPARAM> changed, custom;
  WORD hide = 0xFFFF;
  int queries = 0;
  bool refuse = false;   // answers the opening's query with 0
} g_host;

LRESULT HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == OED_HOST_QUERY) {
    g_host.queries++;
    if (g_host.hide != 0xFFFF) OedChooserHideType(g_host.hide);
    return g_host.refuse ? 0 : 1;
  }
  if (msg == OED_HOST_CUSTOM) {
    g_host.custom.push_back(wParam);
    return 0;
  }
  if (msg == OED_HOST_CHANGED) {
    g_host.changed.push_back(wParam);
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

class Chooser : public IdeFixture {
 protected:
  void Open(const char* sample) {
    WriteProfileString("Formidex", "Showlogo", "0");
    prev_ = MsgSetBoxProc([](HWND, LPCSTR, LPCSTR, UINT) -> int { return IDOK; });
    std::string app = std::string(FDX_SOURCE_DIR) + "/samples/" + sample;
    ASSERT_TRUE(MaiStartup(0, app.c_str(), SW_SHOWNORMAL));
    started_ = true;
    TstPump();
    main_ = OedMainView();
    g_host = Host();
  }
  void TearDown() override {
    TstSetModalScript(nullptr, nullptr);
    if (started_) MaiExitCleanup();
    MsgSetBoxProc(prev_);
    IdeFixture::TearDown();
  }
  HWND MakeHost() {
    WNDCLASS wc = {};
    wc.lpfnWndProc = HostProc;
    wc.hInstance = KrnProgramInstance();
    wc.lpszClassName = "ChooserTestHost";
    RegisterClass(&wc);   // every case starts a fresh window system
    return CreateWindow("ChooserTestHost", "", WS_OVERLAPPED, 0, 0, 10, 10, 0, 0, KrnProgramInstance(), nullptr);
  }
  // Runs the chooser of an item with a host (no mouse button down: it opens at once).
  void RunWithHost(HITEM item, Script& s) {
    HWND host = MakeHost();
    TstMouseMove(300, 60);   // the menu opens with its header under the pointer
    TstSetModalScript(RunScript, &s);
    OedOpenDialogMenu(0, item, host, TPM_RIGHTBUTTON);
    TstSetModalScript(nullptr, nullptr);
    DestroyWindow(host);
    TstPump();
  }
  // The screen centre of the item's chooser cell in the main view.
  POINT ChooserCell(HITEM item) {
    OedShowItem(item, TRUE, FALSE);
    TstPump();
    int row = 0;
    EXPECT_TRUE(OutlGetItemRow(item, &row));
    RECT cell = {0, 0, 0, 0};
    OedItemRectsAt(main_, item, row, nullptr, nullptr, &cell, FALSE);
    EXPECT_FALSE(IsRectEmpty(&cell));
    return TstClientToScreen(main_, (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
  }
  // Shows the form's design window (its outer window in *outer) and answers its visible
  // objects that have items of their own.
  std::vector<HWND> ShowDesignObjects(HITEM form, HWND* outer) {
    std::vector<HWND> objects;
    HWND pane = FedOwnDesignWindow(DocGetCurrent(), form);
    EXPECT_TRUE(pane);
    if (!pane) return objects;
    HWND top = WobIsClientPane(pane) ? GetParent(pane) : pane;
    if (outer) *outer = top;
    ShowWindow(top, SW_SHOWNORMAL);
    TstPump();
    for (HWND c = GetWindow(pane, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
      if (WobWindowItem(c) && WobWindowItem(c) != form && IsWindowVisible(c)) objects.push_back(c);
    return objects;
  }
  MsgBoxProc prev_ = nullptr;
  bool started_ = false;
  HWND main_ = 0;
};

}  // namespace

TEST_F(Chooser, FormMenuAsData) {
  Open("forms.apt");
  HITEM form = ByValue(ITYP_FormWindow, "frmCustomer");
  ASSERT_NE(form, 0);
  HMENU root = OedBuildChooserMenu(form, FALSE);
  ASSERT_NE(root, 0);
  EXPECT_EQ(GetMenuItemID(root, 0), OedChooserTable[Entry(0, OCK_DONE)].base);   // the header first
  int n = GetMenuItemCount(root);
  ASSERT_GT(n, 5);
  EXPECT_FALSE(GetMenuState(root, n - 1, MF_BYPOSITION) & MF_SEPARATOR);
  struct Case {
    const char* name;
    int entry;
    bool shown;
  } cases[] = {
    {"Object Name", Entry(0, OCK_NAME), true},
    {"Object Title of a group box only", Entry(0, OCK_TITLE), false},
    {"Title", Entry(ITYP_WindowTitle, OCK_VALUE), true},
    {"Column title", Entry(ITYP_ColumnTitle, OCK_VALUE), false},
    {"Column Width", Entry(ITYP_ColumnWidth, OCK_VALUE, OCF_NOT_CLASS), false},
    {"Background Color", Entry(ITYP_BkgdColor, OCK_CHOICE), true},
    {"Font Enhancement", Entry(ITYP_FontEnh, OCK_FONT_ENH), true},
    {"Location and Size", Entry(ITYP_WindowPosition, OCK_GROUP, OCF_NOT_CLASS), true},
    {"Initialize Object Size (classes)", Entry(ITYP_WindowPosition, OCK_GROUP, OCF_CLASS_ONLY), false},
  };
  for (const Case& c : cases) {
    ASSERT_GE(c.entry, 0) << c.name;
    HMENU sub = OedChooserSubmenu(c.entry);
    EXPECT_EQ(sub != 0, c.shown) << c.name;
    if (sub && OedChooserTable[c.entry].kind != OCK_GROUP) {
      EXPECT_EQ(GetSubMenu(root, OedChooserTable[c.entry].position), sub) << c.name;
    }
  }
  // Left sits inside the Location and Size group; the editable chooser offers Edit Window Menu.
  int group = Entry(ITYP_WindowPosition, OCK_GROUP, OCF_NOT_CLASS), left = Entry(ITYP_WindowLeft, OCK_COMBO);
  EXPECT_EQ(GetSubMenu(OedChooserSubmenu(group), OedChooserTable[left].position), OedChooserSubmenu(left));
  EXPECT_NE(OedChooserTable[Entry(ITYP_Menu, OCK_GOTO, OCF_EDITABLE)].base, 0);
  EXPECT_EQ(OedChooserTable[Entry(ITYP_Menu, OCK_GOTO, OCF_READ_ONLY)].base, 0);

  // Ids: a choice list starts on a 512 boundary; value v is base + v + 1, the class default
  // base + 400, and 402 ids belong to the entry.
  int bg = Entry(ITYP_BkgdColor, OCK_CHOICE);
  const OedChooserEntry& e = OedChooserTable[bg];
  EXPECT_EQ(e.base % 512, 0);
  EXPECT_EQ(OedChooserEntryOfCommand(e.base + 400), bg);
  EXPECT_EQ(OedChooserEntryOfCommand(e.base + 401), bg);
  EXPECT_NE(OedChooserEntryOfCommand(e.base + 402), bg);
  HMENU sub = OedChooserSubmenu(bg);
  int list = ItypValueKind(ITYP_BkgdColor);
  int named = 0, rgb = 0;
  for (const ItypChoice* c = ItypEnumList(list); c; c = ItypEnumNext(c)) {
    EXPECT_NE(GetMenuState(sub, e.base + c->value + 1, MF_BYCOMMAND), (UINT)-1) << c->name;
    EXPECT_EQ(((e.base + c->value + 1) & 0x1FF) - 1, c->value);
    (HIWORD(AttrColorToRgb(c->value)) > 767 ? named : rgb)++;
    if (c->name && ValueOf(OutlFindChild(form, ITYP_BkgdColor, TRUE), ITYP_BkgdColor) == c->name) {
      EXPECT_TRUE(GetMenuState(sub, e.base + c->value + 1, MF_BYCOMMAND) & MF_CHECKED) << c->name;
    }
  }
  // The grid: named colours, then columns of half of 32 swatches, each later column led by one
  // spacer (id 0) per named colour.
  ASSERT_GT(named, 0);
  ASSERT_GT(rgb, 16);
  int columns = 0, spacers = 0, inColumn = 0;
  std::vector<int> swatchesPerColumn;
  for (int k = 0, m = GetMenuItemCount(sub); k < m; k++) {
    UINT state = GetMenuState(sub, k, MF_BYPOSITION);
    if (state & MF_MENUBREAK) {
      columns++;
      swatchesPerColumn.push_back(inColumn);
      inColumn = 0;
    }
    if (GetMenuItemID(sub, k) == 0) spacers++;
    else if (k >= named) inColumn++;
  }
  swatchesPerColumn.push_back(inColumn);
  EXPECT_EQ(columns, (rgb - 1) / 16);
  EXPECT_EQ(spacers, columns * named);
  EXPECT_EQ(swatchesPerColumn[0], 16);
  // Font sizes are a list of the face's sizes, each with the size as its value.
  int fs = Entry(ITYP_FontSize, OCK_CHOICE);
  HMENU sizes = OedChooserSubmenu(fs);
  ASSERT_NE(sizes, 0);
  for (UINT points : {8u, 10u, 12u, 72u})
    EXPECT_NE(GetMenuState(sizes, OedChooserTable[fs].base + points + 1, MF_BYCOMMAND), (UINT)-1) << points;
  OedFreeChooserMenu();
}

TEST_F(Chooser, ColumnAndColumnClass) {
  Open("table.apt");
  HITEM column = ByValue(ITYP_TableColumn, "colId");
  ASSERT_NE(column, 0);
  OedBuildChooserMenu(column, FALSE);
  EXPECT_NE(OedChooserSubmenu(Entry(ITYP_ColumnWidth, OCK_VALUE, OCF_NOT_CLASS)), 0);
  EXPECT_EQ(OedChooserSubmenu(Entry(ITYP_ColumnWidth, OCK_VALUE, OCF_CLASS_ONLY)), 0);
  EXPECT_EQ(OedChooserSubmenu(Entry(ITYP_ColumnWidthEditable, OCK_CHOICE)), 0);
  EXPECT_NE(OedChooserSubmenu(Entry(ITYP_ColumnTitle, OCK_VALUE)), 0);
  OedFreeChooserMenu();

  HITEM classes = OutlFindPath(0, {ITYP_Application, ITYP_Globals, ITYP_ClassDefines});
  ASSERT_NE(classes, 0);
  int row = 0;
  HITEM cls = OutlInsertItem(classes, OutlGetLastChildRaw(classes), ITYP_ClassTableColumn, &row, TRUE, TRUE, FALSE);
  ASSERT_NE(cls, 0);
  ASSERT_TRUE(AttrSetValueText(cls, ATTR_OWN, "clsCol", 1, TRUE));
  OedBuildChooserMenu(cls, FALSE);
  EXPECT_EQ(OedChooserSubmenu(Entry(ITYP_ColumnWidth, OCK_VALUE, OCF_NOT_CLASS)), 0);
  EXPECT_NE(OedChooserSubmenu(Entry(ITYP_ColumnWidth, OCK_VALUE, OCF_CLASS_ONLY)), 0);
  EXPECT_NE(OedChooserSubmenu(Entry(ITYP_ColumnWidthEditable, OCK_CHOICE)), 0);
  OedFreeChooserMenu();
}

TEST_F(Chooser, HiddenGroupGoesWholeAndLaterEntriesStay) {
  Open("forms.apt");
  HITEM form = ByValue(ITYP_FormWindow, "frmCustomer");
  ASSERT_TRUE(OedChooserHideType(ITYP_WindowPosition));
  HMENU root = OedBuildChooserMenu(form, FALSE);
  ASSERT_NE(root, 0);
  EXPECT_EQ(OedChooserSubmenu(Entry(ITYP_WindowPosition, OCK_GROUP, OCF_NOT_CLASS)), 0);
  EXPECT_EQ(OedChooserTable[Entry(ITYP_WindowLeft, OCK_COMBO)].base, 0);   // not at the top level either
  EXPECT_NE(OedChooserSubmenu(Entry(ITYP_BkgdColor, OCK_CHOICE)), 0);
  EXPECT_NE(OedChooserSubmenu(Entry(ITYP_FontName, OCK_COMBO)), 0);
  EXPECT_FALSE(OedChooserHideType(9999));
  OedChooserClearHidden();
  // Type 0 is the object's name.
  ASSERT_TRUE(OedChooserHideType(0));
  OedBuildChooserMenu(form, FALSE);
  EXPECT_EQ(OedChooserSubmenu(Entry(0, OCK_NAME)), 0);
  EXPECT_NE(OedChooserSubmenu(Entry(ITYP_WindowPosition, OCK_GROUP, OCF_NOT_CLASS)), 0);
  OedChooserClearHidden();
  OedFreeChooserMenu();
}

TEST(ChooserLists, FilterPairsAndCustomCommands) {
  std::string list;
  for (int i = 0; i < 19; i++) list += (i ? "," : "") + std::string("*.x") + std::to_string(i);
  std::vector<std::string> parts = OedChooserFilterPairs(list);
  ASSERT_EQ(parts.size(), 18u);
  EXPECT_EQ(parts[0], "*.x0");
  EXPECT_EQ(parts[17], "*.x17");
  EXPECT_EQ(OedChooserFilterPairs("*.DLL"), std::vector<std::string>{"*.DLL"});

  ASSERT_TRUE(OedSetCustomCmd(0, "First"));
  EXPECT_EQ(OedCustomCmdCount(), 1);
  ASSERT_TRUE(OedSetCustomCmd(5, std::string(120, 'x').c_str()));   // grows past the first three
  EXPECT_EQ(OedCustomCmdCount(), 6);
  EXPECT_EQ(std::string(OedCustomCmdText(5)), std::string(99, 'x'));
  EXPECT_STREQ(OedCustomCmdText(0), "First");
  EXPECT_STREQ(OedCustomCmdText(3), "");
  EXPECT_STREQ(OedCustomCmdText(6), "");
  EXPECT_FALSE(OedSetCustomCmd(-1, "no"));
  OedClearCustomCmds();
  EXPECT_EQ(OedCustomCmdCount(), 0);
}

TEST_F(Chooser, RightPressThenSwatchStoresTheColourAndKeepsTheMenuOpen) {
  Open("forms.apt");
  HITEM form = ByValue(ITYP_FormWindow, "frmCustomer");
  HITEM colour = OutlFindChild(form, ITYP_BkgdColor, TRUE);
  ASSERT_NE(colour, 0);
  // The form selected and open one level, so that its attribute rows (the colour's among them)
  // show below its line, as the chooser leaves them.
  EdcSelectItem(form, TRUE, TRUE, TRUE, 0);
  OedExpandCollapse(1);
  POINT cell = ChooserCell(form);
  int formRow = 0;
  ASSERT_TRUE(OutlGetItemRow(form, &formRow));
  // The view's repaints from the choice on: the rectangles it is asked to paint.
  static std::vector<RECT> painted;
  static WNDPROC viewProc;
  painted.clear();
  viewProc = SubclassWindow(main_, [](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
    RECT rc;
    if (msg == WM_PAINT && GetUpdateRect(hwnd, &rc, FALSE)) painted.push_back(rc);
    return CallWindowProc(viewProc, hwnd, msg, wParam, lParam);
  });
  int lh = OedDisplayState().lineHeight;
  int formTop = (formRow - OedViewTop(main_) - 1) * lh;
  std::string before_value = ValueOf(colour, ITYP_BkgdColor);
  int bg = Entry(ITYP_BkgdColor, OCK_CHOICE);
  HWND rootPopup = 0;
  std::string chosen;
  Script s;
  s.steps = {
    [&] {   // the root menu: open Background Color
      rootPopup = MenuGetOpenPopupWindow();
      ClickItem(OedChooserTable[bg].position);
    },
    [&] {   // the colour submenu: the first swatch that is not the colour now
      HMENU sub = OedChooserSubmenu(bg);
      const OedChooserEntry& e = OedChooserTable[bg];
      for (int k = 0, n = GetMenuItemCount(sub); k < n; k++) {
        UINT id = GetMenuItemID(sub, k);
        if (!id) continue;
        WORD v = (WORD)((id & 0x1FF) - 1);
        if (HIWORD(AttrColorToRgb(v)) > 767) continue;
        for (const ItypChoice* c = ItypEnumList(ItypValueKind(e.attrType)); c; c = ItypEnumNext(c))
          if (c->value == v && c->name) chosen = c->name;
        painted.clear();
        ClickItem(k);
        break;
      }
    },
    [&] {   // the choice closed its submenu only; the line shows the new colour already
      EXPECT_EQ(MenuGetOpenPopupWindow(), rootPopup);
      EXPECT_TRUE(IsWindow(rootPopup));
      EXPECT_EQ(ValueOf(colour, ITYP_BkgdColor), chosen);
      bool lineRepainted = false;
      for (const RECT& r : painted) lineRepainted |= r.top <= formTop && r.bottom >= formTop + lh;
      EXPECT_TRUE(lineRepainted);
      Key(VK_ESCAPE);
    },
  };
  TstSetModalScript(RunScript, &s);
  TstMouseMove(cell.x, cell.y);
  TstMouseDown(cell.x, cell.y, 1);
  TstPump();
  EXPECT_EQ(MenuGetOpenPopupWindow(), 0);   // opens on the release
  // Released to the right, so that the menu and its colour submenu keep clear of the lines.
  TstMouseMove(560, 740);
  TstMouseUp(560, 740, 1);
  TstPump();
  TstSetModalScript(nullptr, nullptr);
  EXPECT_EQ(s.at, s.steps.size());
  EXPECT_EQ(MenuGetOpenPopupWindow(), 0);
  EXPECT_FALSE(chosen.empty());
  EXPECT_NE(chosen, before_value);
  EXPECT_EQ(ValueOf(colour, ITYP_BkgdColor), chosen);
  SubclassWindow(main_, viewProc);
}

TEST_F(Chooser, TypedTitleIsStoredAndEnterClosesOnlyItsSubmenu) {
  Open("forms.apt");
  HITEM form = ByValue(ITYP_FormWindow, "frmCustomer");
  HITEM title = OutlFindChild(form, ITYP_WindowTitle, TRUE);
  ASSERT_NE(title, 0);
  int entry = Entry(ITYP_WindowTitle, OCK_VALUE);
  HWND root = 0;
  Script s;
  s.steps = {
    [&] {
      root = MenuGetOpenPopupWindow();
      ClickItem(OedChooserTable[entry].position);
    },
    [&] {   // the field holds the title, all of it selected: typing replaces it
      EXPECT_TRUE(g_chooser.fieldExists);
      Type("Clients");
    },
    [&] { Key(VK_RETURN, '\r'); },
    [&] {
      EXPECT_EQ(MenuGetOpenPopupWindow(), root);
      EXPECT_EQ(ValueOf(title, ITYP_WindowTitle), "Clients");
      // Again, unchanged: Enter stores nothing.
      ClickItem(OedChooserTable[entry].position);
    },
    [&] { Key(VK_RETURN, '\r'); },
    [&] { Key(VK_ESCAPE); },
  };
  RunWithHost(form, s);
  EXPECT_EQ(s.at, s.steps.size());
  EXPECT_EQ(ValueOf(title, ITYP_WindowTitle), "Clients");
  EXPECT_EQ(g_host.queries, 1);
  EXPECT_EQ(g_host.changed, std::vector<WPARAM>{ITYP_WindowTitle});
}

TEST_F(Chooser, HostHidesATypeForOneOpening) {
  Open("forms.apt");
  HITEM form = ByValue(ITYP_FormWindow, "frmCustomer");
  int bg = Entry(ITYP_BkgdColor, OCK_CHOICE);
  bool shown[2] = {true, false};
  for (int pass = 0; pass < 2; pass++) {
    g_host.hide = pass == 0 ? ITYP_BkgdColor : 0xFFFF;
    Script s;
    s.steps = {[&] {
      shown[pass] = OedChooserTable[bg].base != 0;
      Key(VK_ESCAPE);
    }};
    RunWithHost(form, s);
    EXPECT_EQ(s.at, 1u);
  }
  EXPECT_FALSE(shown[0]);
  EXPECT_TRUE(shown[1]);
}

TEST_F(Chooser, NewNumberPictureBecomesAFormatAndAnUnchangedComboStoresNothing) {
  Open("forms.apt");
  HITEM field = ByValue(ITYP_Field, "dfName");
  ASSERT_NE(field, 0);
  HITEM type = OutlFindChild(field, ITYP_DataType, TRUE);
  ASSERT_TRUE(AttrSetValueText(type, ITYP_DataType, "Number", 1, TRUE));
  HITEM format = OutlFindChild(field, ITYP_Format, TRUE);
  ASSERT_NE(format, 0);
  HITEM formats = OutlFindPath(0, {ITYP_Application, ITYP_Globals, ITYP_Formats});
  ASSERT_NE(formats, 0);
  int entry = Entry(ITYP_Format, OCK_COMBO);
  Script s;
  s.steps = {
    [&] { ClickItem(OedChooserTable[entry].position); },
    [&] {   // unchanged: nothing is stored
      ASSERT_TRUE(g_chooser.fieldExists);
      ASSERT_NE(g_chooser.fieldEdit, 0);
      Key(VK_RETURN, '\r');
    },
    [&] { ClickItem(OedChooserTable[entry].position); },
    [&] { Type("#,##0.000"); },
    [&] { Key(VK_RETURN, '\r'); },
    [&] { Key(VK_ESCAPE); },
  };
  RunWithHost(field, s);
  EXPECT_EQ(s.at, s.steps.size());
  HITEM added = OutlGetLastChildRaw(formats);
  ASSERT_NE(added, 0);
  EXPECT_EQ(OutlItemType(added), ITYP_NumberFormat);
  EXPECT_EQ(ValueOf(added), "#,##0.000");
  EXPECT_EQ(ValueOf(format, ITYP_Format), "#,##0.000");
  EXPECT_EQ(g_host.changed, std::vector<WPARAM>{ITYP_Format});
}

TEST_F(Chooser, CommandsOnTheBuiltMenu) {
  Open("forms.apt");
  HITEM form = ByValue(ITYP_FormWindow, "frmCustomer");
  HMENU root = OedBuildChooserMenu(form, FALSE);
  ASSERT_NE(root, 0);
  // Font enhancement: a style clears None and Default and is stored; None clears the styles.
  int fe = Entry(ITYP_FontEnh, OCK_FONT_ENH);
  HMENU fonts = OedChooserSubmenu(fe);
  UINT base = OedChooserTable[fe].base;
  auto checked = [&](UINT k) { return (GetMenuState(fonts, base + k, MF_BYCOMMAND) & MF_CHECKED) != 0; };
  EXPECT_TRUE(checked(2));   // Default
  OedChooserCommand(base + 1 + 8);   // Bold
  EXPECT_EQ(AttrFontStyleBits(AttrGetChoice(form, ITYP_FontEnh, nullptr)), 8);
  EXPECT_TRUE(checked(1 + 8));
  EXPECT_FALSE(checked(2));
  OedChooserCommand(base + 1 + 2);   // and Italic
  EXPECT_EQ(AttrFontStyleBits(AttrGetChoice(form, ITYP_FontEnh, nullptr)), 8 | 2);
  OedChooserCommand(base + 1);       // None
  EXPECT_EQ(AttrFontStyleBits(AttrGetChoice(form, ITYP_FontEnh, nullptr)), 0);
  EXPECT_TRUE(checked(1));
  EXPECT_FALSE(checked(1 + 8));
  EXPECT_FALSE(checked(1 + 2));

  // Accessories Enabled = No (the sample's form has them on) stores the choice and grays the
  // Accessories group at once.
  int acc = Entry(ITYP_AccesoriesEnabledNo, OCK_CHOICE), group = Entry(ITYP_AccesoriesEnabledNo, OCK_GROUP);
  ASSERT_NE(OedChooserSubmenu(group), 0);
  EXPECT_FALSE(GetMenuState(root, OedChooserTable[group].position, MF_BYPOSITION) & MF_GRAYED);
  int list = ItypValueKind(ITYP_AccesoriesEnabledNo);
  const ItypChoice* no = nullptr;
  for (const ItypChoice* c = ItypEnumList(list); c; c = ItypEnumNext(c))
    if (c->value == 0) no = c;
  ASSERT_NE(no, nullptr);
  OedChooserCommand(OedChooserTable[acc].base + 1 + 0);
  EXPECT_EQ(ValueOf(form, ITYP_AccesoriesEnabledNo), no->name);
  EXPECT_TRUE(GetMenuState(root, OedChooserTable[group].position, MF_BYPOSITION) & MF_GRAYED);

  // Edit Window Menu shows and selects the form's menu item.
  HITEM menu = OutlFindChild(form, ITYP_Menu, FALSE);
  ASSERT_NE(menu, 0);
  HITEM firstBefore = OutlGetFirstChildRaw(menu);
  OedChooserCommand(OedChooserTable[Entry(ITYP_Menu, OCK_GOTO, OCF_EDITABLE)].base);
  EXPECT_TRUE(OutlIsSelected(menu));
  EXPECT_FALSE(OutlIsSelected(form));
  EXPECT_EQ(OutlGetFirstChildRaw(menu), firstBefore);   // no new line under it
  OedFreeChooserMenu();
}

// A choice reaches the item's live design window at once: a new colour repaints it, a new
// Border? makes it again.
TEST_F(Chooser, AChosenAttributeReachesTheLiveDesignWindow) {
  Open("forms.apt");
  HITEM form = ByValue(ITYP_FormWindow, "frmCustomer");
  HWND w = WobCreateItemWindow(DocGetCurrent(), form, 0, FALSE, nullptr);
  ASSERT_TRUE(w && w != kWobNoWindow);
  ASSERT_EQ(FedFindItemWindow(DocGetCurrent(), nullptr, form), w);
  ASSERT_NE(OedBuildChooserMenu(form, FALSE), 0);
  // The colour entry's choice named Red.
  int bg = Entry(ITYP_BkgdColor, OCK_CHOICE);
  HMENU sub = OedChooserSubmenu(bg);
  ASSERT_NE(sub, 0);
  UINT red = 0;
  for (int k = 0, n = GetMenuItemCount(sub); k < n && !red; k++) {
    UINT id = GetMenuItemID(sub, k);
    WORD v = (WORD)((id & 0x1FF) - 1);
    for (const ItypChoice* c = ItypEnumList(ItypValueKind(ITYP_BkgdColor)); c; c = ItypEnumNext(c))
      if (id && c->value == v && c->name && strcmp(c->name, "Red") == 0) red = id;
  }
  ASSERT_NE(red, 0u);
  OedChooserCommand(red);
  ASSERT_EQ(ValueOf(form, ITYP_BkgdColor), "Red");
  COLORREF text = 0, back = 0;
  ClrGetWindowColors(w, &text, &back);
  EXPECT_EQ(back, RGB(255, 0, 0));
  OedFreeChooserMenu();
  DestroyWindow(w);
}

TEST_F(Chooser, ReadOnlyChooserShowsButRefuses) {
  Open("forms.apt");
  HITEM form = ByValue(ITYP_FormWindow, "frmCustomer");
  HMENU root = OedBuildChooserMenu(form, TRUE);
  ASSERT_NE(root, 0);
  EXPECT_EQ(OedChooserTable[Entry(ITYP_Menu, OCK_GOTO, OCF_EDITABLE)].base, 0);
  EXPECT_NE(OedChooserTable[Entry(ITYP_Menu, OCK_GOTO, OCF_READ_ONLY)].base, 0);
  EXPECT_NE(OedChooserSubmenu(Entry(ITYP_IconFile, OCK_SHOW, OCF_READ_ONLY)), 0);
  EXPECT_EQ(OedChooserTable[Entry(ITYP_IconFile, OCK_FILE, OCF_EDITABLE)].base, 0);
  std::string before = ValueOf(form, ITYP_BkgdColor);
  int bg = Entry(ITYP_BkgdColor, OCK_CHOICE);
  for (const ItypChoice* c = ItypEnumList(ItypValueKind(ITYP_BkgdColor)); c; c = ItypEnumNext(c))
    if (c->name && before != c->name) {
      OedChooserCommand(OedChooserTable[bg].base + c->value + 1);
      break;
    }
  EXPECT_EQ(ValueOf(form, ITYP_BkgdColor), before);
  OedFreeChooserMenu();
}

TEST_F(Chooser, FileEntryStoresTheNamePickedInTheOpenDialog) {
  std::string dir = std::string(testing::TempDir()) + "chooser_icons_" + std::to_string(getpid());
  std::string icon = dir + "/app.ico";
  ASSERT_EQ(system(("mkdir -p '" + dir + "' && printf x > '" + icon + "'").c_str()), 0);
  Open("forms.apt");
  HITEM form = ByValue(ITYP_FormWindow, "frmCustomer");
  int file = Entry(ITYP_IconFile, OCK_FILE, OCF_EDITABLE);
  HWND root = 0;
  Script s;
  s.steps = {
    [&] {
      root = MenuGetOpenPopupWindow();
      ClickItem(OedChooserTable[file].position);
    },
    [&] {   // the open dialog: the full name typed, OK
      HWND dlg = GetActiveWindow();
      ASSERT_NE(dlg, 0);
      SetDlgItemText(dlg, 1152, icon.c_str());
      PostMessage(dlg, WM_COMMAND, IDOK, 0);
    },
    [&] {   // back in the chooser, which stays open
      EXPECT_EQ(MenuGetOpenPopupWindow(), root);
      Key(VK_ESCAPE);
    },
  };
  RunWithHost(form, s);
  EXPECT_EQ(s.at, s.steps.size());
  EXPECT_EQ(ValueOf(form, ITYP_IconFile), "app.ico");   // the box unchecked: the bare name
  EXPECT_EQ(g_host.changed, std::vector<WPARAM>{ITYP_IconFile});
  system(("rm -rf '" + dir + "'").c_str());
}

TEST_F(Chooser, MultiLineTitleIsStoredWithItsLinesAndTheViewsFollow) {
  Open("forms.apt");
  HITEM text = ByValue(ITYP_BkgdText, "&Name:");
  ASSERT_NE(text, 0);
  OedShowItem(text, TRUE, FALSE);
  int row = 0;
  ASSERT_TRUE(OutlGetItemRow(text, &row));
  TstPump();
  int rowsBefore = OutlItemRowSpan(text);
  HITEM next = OutlNextDisplayLine(text);
  int nextRowBefore = next ? OutlGetVisibleRow(next) : 0;
  int entry = Entry(0, OCK_TITLE);
  Script s;
  s.steps = {
    [&] { ClickItem(OedChooserTable[entry].position); },
    [&] {
      Type("First");
      TstKeyDown(VK_CONTROL);
      Key(VK_RETURN, '\n');
      TstKeyUp(VK_CONTROL);
      Type("Second");
    },
    [&] { Key(VK_RETURN, '\r'); },
    [&] { Key(VK_ESCAPE); },
  };
  RunWithHost(text, s);
  EXPECT_EQ(s.at, s.steps.size());
  std::string v = ValueOf(text);
  EXPECT_EQ(v, "First\r\nSecond");
  EXPECT_EQ(OutlItemRowSpan(text), rowsBefore + 1);
  ASSERT_NE(next, 0);
  EXPECT_EQ(OutlGetVisibleRow(next), nextRowBefore + 1);
  EXPECT_EQ(g_host.changed, std::vector<WPARAM>{0});   // the item's own value
}

TEST_F(Chooser, ReleaseOverTheHeaderDoesNothingAndEnterOnItIsDone) {
  Open("forms.apt");
  HITEM form = ByValue(ITYP_FormWindow, "frmCustomer");
  bool openAfterRelease = false;
  Script s;
  s.steps = {
    [&] { ClickItem(0); },   // press and release on the header
    [&] {
      openAfterRelease = MenuGetOpenPopupWindow() != 0;
      Key(VK_RETURN, '\r');   // the header highlighted: Done
    },
  };
  RunWithHost(form, s);
  EXPECT_EQ(s.at, s.steps.size());
  EXPECT_TRUE(openAfterRelease);
  EXPECT_EQ(MenuGetOpenPopupWindow(), 0);
}

TEST_F(Chooser, PickingFromTheComboListStoresAndClosesItsSubmenu) {
  Open("forms.apt");
  HITEM form = ByValue(ITYP_FormWindow, "frmCustomer");
  int entry = Entry(ITYP_FontName, OCK_COMBO);
  HWND root = 0;
  Script s;
  s.steps = {
    [&] {
      root = MenuGetOpenPopupWindow();
      ClickItem(OedChooserTable[entry].position);
    },
    [&] {   // the face list below the combo's edit part: a click on Courier
      ASSERT_NE(g_chooser.fieldList, 0);
      int index = (int)SendMessage(g_chooser.fieldList, LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)"Courier");
      ASSERT_GE(index, 0);
      RECT rc;
      ASSERT_NE(SendMessage(g_chooser.fieldList, LB_GETITEMRECT, index, (LPARAM)&rc), LB_ERR);
      POINT p = TstClientToScreen(g_chooser.fieldList, (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
      TstMouseMove(p.x, p.y);
      TstMouseDown(p.x, p.y);
      TstMouseUp(p.x, p.y);
    },
    [&] {
      EXPECT_EQ(MenuGetOpenPopupWindow(), root);
      EXPECT_EQ(ValueOf(form, ITYP_FontName), "Courier");
      EXPECT_NE(OedChooserSubmenu(Entry(ITYP_FontSize, OCK_CHOICE)), 0);   // rebuilt, still there
      Key(VK_ESCAPE);
    },
  };
  RunWithHost(form, s);
  EXPECT_EQ(s.at, s.steps.size());
  EXPECT_EQ(ValueOf(form, ITYP_FontName), "Courier");
  EXPECT_EQ(g_host.changed, std::vector<WPARAM>{ITYP_FontName});
}

TEST_F(Chooser, SpaceActsOnTheHighlightedEntryWithoutEndingTheMenu) {
  Open("forms.apt");
  HITEM form = ByValue(ITYP_FormWindow, "frmCustomer");
  int fe = Entry(ITYP_FontEnh, OCK_FONT_ENH);
  bool rootOpen = false;
  Script s;
  s.steps = {
    [&] { ClickItem(OedChooserTable[fe].position); },
    [&] {   // nothing highlighted in the opened submenu: Down to Default, None, then Italic
      Key(VK_DOWN);
      Key(VK_DOWN);
      Key(VK_DOWN);
      Key(VK_SPACE, ' ');
    },
    [&] {
      rootOpen = MenuGetOpenPopupWindow() != 0;
      Key(VK_ESCAPE);
    },
  };
  RunWithHost(form, s);
  EXPECT_EQ(s.at, s.steps.size());
  EXPECT_TRUE(rootOpen);
  EXPECT_EQ(AttrFontStyleBits(AttrGetChoice(form, ITYP_FontEnh, nullptr)), 2);   // Italic
}

TEST_F(Chooser, AReadOnlyChoosersFieldShowsTheValueButTakesNoTyping) {
  Open("forms.apt");
  HITEM form = ByValue(ITYP_FormWindow, "frmCustomer");
  OutlSetIncluded(form, TRUE);   // an included item: its chooser is read-only
  int entry = Entry(ITYP_WindowTitle, OCK_VALUE);
  std::string shown;
  Script s;
  s.steps = {
    [&] { ClickItem(OedChooserTable[entry].position); },
    [&] {
      EXPECT_TRUE(g_chooser.readOnly);
      Type("X");
      Key(VK_DELETE);
    },
    [&] {
      char buf[64] = "";
      GetWindowText(g_chooser.field, buf, sizeof buf);
      shown = buf;
      Key(VK_RETURN, '\r');
    },
    [&] { Key(VK_ESCAPE); },
  };
  TstMouseMove(300, 60);
  TstSetModalScript(RunScript, &s);
  OedOpenDialogMenu(0, form, 0, TPM_RIGHTBUTTON);
  TstSetModalScript(nullptr, nullptr);
  EXPECT_EQ(s.at, s.steps.size());
  EXPECT_EQ(shown, "Customer");
  EXPECT_EQ(ValueOf(form, ITYP_WindowTitle), "Customer");
}

TEST_F(Chooser, DoubleClickOnTheCellOpensItAndOnTheTextDoesNot) {
  Open("forms.apt");
  HITEM form = ByValue(ITYP_FormWindow, "frmCustomer");
  POINT cell = ChooserCell(form);
  struct Case {
    const char* name;
    int dx;
    bool opens;
  } cases[] = {{"the chooser cell", 0, true}, {"the line's text", 12 * OedDisplayState().charWidth, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool opened = false;
    Script s;
    s.steps = {[&] {
      opened = MenuGetOpenPopupWindow() != 0;
      Key(VK_ESCAPE);
    }};
    TstSetModalScript(RunScript, &s);
    TstMouseMove(cell.x + c.dx, cell.y);
    TstDoubleClick(cell.x + c.dx, cell.y);
    TstPump();
    TstSetModalScript(nullptr, nullptr);
    EXPECT_EQ(opened, c.opens);
    EXPECT_EQ(MenuGetOpenPopupWindow(), 0);
  }
}

TEST_F(Chooser, CustomCommandsOfARunningApplicationGoToTheHostAndLeaveTheMenuOpen) {
  Open("forms.apt");
  HITEM form = ByValue(ITYP_FormWindow, "frmCustomer");
  ASSERT_TRUE(OedSetCustomCmd(0, "Refresh"));
  ASSERT_TRUE(OedSetCustomCmd(1, "Export"));
  // User mode: the run time's dispatcher is set.
  WobAppMessageDispatcher prev = WobSetAppMessageDispatcher([](HWND, UINT, WPARAM, LPARAM) -> LONG { return 0; });
  int custom = Entry(0, OCK_CUSTOM);
  bool open = false, gotoShown = true;
  Script s;
  s.steps = {
    [&] {   // the two commands end the menu; going to items is not offered to a running host
      gotoShown = OedChooserTable[Entry(ITYP_Menu, OCK_GOTO, OCF_EDITABLE)].base != 0;
      ClickItem(GetMenuItemCount(g_chooser.menu) - 1);
    },
    [&] {
      open = MenuGetOpenPopupWindow() != 0;
      Key(VK_ESCAPE);
    },
  };
  RunWithHost(form, s);
  WobSetAppMessageDispatcher(prev);
  OedClearCustomCmds();
  EXPECT_EQ(s.at, s.steps.size());
  EXPECT_NE(OedChooserTable[custom].base, 0);
  EXPECT_FALSE(gotoShown);
  EXPECT_TRUE(open);
  EXPECT_EQ(g_host.custom, std::vector<WPARAM>{1});
}

TEST_F(Chooser, ARightPressOnADesignObjectAndWindowAttributesOpenTheirChoosers) {
  Open("forms.apt");
  HITEM form = ByValue(ITYP_FormWindow, "frmCustomer");
  HWND outer = 0;
  std::vector<HWND> objects = ShowDesignObjects(form, &outer);
  ASSERT_FALSE(objects.empty());
  HWND object = objects[0];
  HITEM field = WobWindowItem(object);
  HITEM opened = 0;
  Script s;
  s.steps = {[&] {
    if (MenuGetOpenPopupWindow()) opened = g_chooser.item;
    Key(VK_ESCAPE);
  }};
  // A right press on the object: the chooser of its item, on the release.
  RECT rc;
  GetWindowRect(object, &rc);
  int x = (rc.left + rc.right) / 2, y = (rc.top + rc.bottom) / 2;
  TstSetModalScript(RunScript, &s);
  TstMouseMove(x, y);
  TstMouseDown(x, y, 1);
  TstPump();
  EXPECT_EQ(opened, 0u);
  TstMouseUp(x, y, 1);
  TstPump();
  TstSetModalScript(nullptr, nullptr);
  EXPECT_EQ(opened, field);
  EXPECT_EQ(MenuGetOpenPopupWindow(), 0);
  // "Window Attributes..." of the form's system menu: the form's chooser.
  opened = 0;
  s.at = 0;
  TstSetModalScript(RunScript, &s);
  TstMouseMove(300, 60);
  SendMessage(outer, WM_SYSCOMMAND, 2, 0);
  TstPump();
  TstSetModalScript(nullptr, nullptr);
  EXPECT_EQ(opened, form);
  EXPECT_EQ(MenuGetOpenPopupWindow(), 0);
}

TEST_F(Chooser, AHostedOutlineAsksAndTellsTheNotifyWindowOfItsDesignWindow) {
  Open("forms.apt");
  // A copy of the application the editor shows, loaded as a second outline.
  char dir[] = "/tmp/chooserXXXXXX";
  ASSERT_TRUE(mkdtemp(dir));
  std::string path = std::string(dir) + "/copy.apt";
  std::filesystem::copy_file(std::string(FDX_SOURCE_DIR) + "/samples/forms.apt", path);
  AppFileRef ref;
  AppFileRefInit(&ref);
  ref.hFile = (SHORT)OpenFile(path.c_str(), &ref.of, OF_READ);
  ASSERT_GE(ref.hFile, 0);
  HOUTLINE current = DocGetCurrent();
  HOUTLINE other = AppFileLoad(0, &ref);
  DocSetCurrent(current);
  if (ref.hFile >= 0) DocCloseFile((BYTE*)&ref.hFile);
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(other);
  HITEM form = DocInOutline(other, [] { return ByValue(ITYP_FormWindow, "frmCustomer"); });
  ASSERT_TRUE(form);
  // A running application's design window of the loaded outline, with its notify window.
  WobAppMessageDispatcher prev = WobSetAppMessageDispatcher([](HWND, UINT, WPARAM, LPARAM) -> LONG { return 0; });
  HWND host = MakeHost();
  HWND w = WobCreateItemWindow(other, form, 0, FALSE, nullptr);
  ASSERT_TRUE(w && w != kWobNoWindow);
  WobSetObjWord(w, WOW_NOTIFYWINDOW, (WORD)(uintptr_t)host);
  int bg = Entry(ITYP_BkgdColor, OCK_CHOICE);
  bool opened = false;
  Script s;
  s.steps = {[&] {   // editable in user mode: the first choice of Background Color is stored
    opened = MenuGetOpenPopupWindow() != 0;
    HMENU sub = OedChooserSubmenu(bg);
    for (int k = 0, n = sub ? GetMenuItemCount(sub) : 0; k < n; k++)
      if (UINT id = GetMenuItemID(sub, k); id && id != (UINT)-1) {
        OedChooserCommand(id);
        break;
      }
    Key(VK_ESCAPE);
  }};
  struct Case {
    bool refuse;
    int queries;
    bool opens;
  } cases[] = {{true, 1, false}, {false, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refuse ? "refused" : "allowed");
    g_host = Host();
    g_host.refuse = c.refuse;
    opened = false;
    s.at = 0;
    TstMouseMove(300, 60);
    TstSetModalScript(RunScript, &s);
    OedOpenDialogMenu(other, form, 0, TPM_RIGHTBUTTON);
    TstPump();
    TstSetModalScript(nullptr, nullptr);
    EXPECT_EQ(g_host.queries, c.queries);
    EXPECT_EQ(opened, c.opens);
    EXPECT_EQ(g_host.changed, c.opens ? std::vector<WPARAM>{ITYP_BkgdColor} : std::vector<WPARAM>{});
  }
  WobSetAppMessageDispatcher(prev);
  DestroyWindow(w);
  DestroyWindow(host);
  DocFree(other);
  DocSetCurrent(current);
}

// The embedded-object entries of a picture: grayed while their test refuses them, asked again
// after each command; Paste (inside Picture Contents) closes that submenu only and brings the
// object with its verbs; the file entry then starts from no name.
TEST_F(Chooser, APicturesObjectEntriesFollowItsObjectAndTheClipboard) {
  Open("gallery.apt");
  HITEM logo = ByValue(ITYP_Pict, "picLogo");
  ASSERT_NE(logo, 0);
  HWND picture = OutlGetItemHwnd(logo);
  ASSERT_TRUE(picture);
  // A note on the clipboard: it can be pasted, not linked.
  DWORD note = MRVNINSERTOBJECT(0, OedObjectClient(), "FormidexNote", 0, 0);
  ASSERT_TRUE(note);
  ASSERT_TRUE(OpenClipboard(0));
  EmptyClipboard();
  MRVNCOPY(note);
  CloseClipboard();
  MRVNDELETEOBJECT(note);
  auto grayed = [](std::initializer_list<BYTE> kinds) {
    std::string out;
    for (BYTE kind : kinds) {
      int entry = Entry(ITYP_PictFile, kind);
      bool gray = false, found = false;
      for (const OedChooserDraw& d : g_chooser.draws)
        if (d.entry == entry) {
          found = true;
          gray = OedChooserDrawGray(d);
        }
      out += !found ? '?' : gray ? 'g' : '-';
    }
    return out;
  };
  auto verbEntry = [] {   // the newest copy of the library's object entry
    std::string text;
    for (const OedChooserDraw& d : g_chooser.draws)
      if (d.kind == OCD_COPIED && d.text.find("&Object") != std::string::npos) text = d.text;
    return text;
  };
  const std::initializer_list<BYTE> kinds = {OCK_PASTE_OBJECT, OCK_PASTE_LINK, OCK_PASTE_SPECIAL, OCK_PASTE_FROM,
                                             OCK_COPY_OBJECT, OCK_CUT_OBJECT, OCK_CLEAR_OBJECT, OCK_INSERT_OBJECT};
  int group = Entry(ITYP_PictFile, OCK_GROUP), paste = Entry(ITYP_PictFile, OCK_PASTE_OBJECT);
  int file = Entry(ITYP_PictFile, OCK_FILE);
  HWND root = 0;
  std::string startName = "?";
  Script s;
  s.steps = {
    [&] {
      root = MenuGetOpenPopupWindow();
      EXPECT_EQ(grayed(kinds), "-g--ggg-");
      EXPECT_EQ(verbEntry(), "&Object");
      ClickItem(OedChooserTable[group].position);
    },
    [&] { ClickItem(OedChooserTable[paste].position); },
    [&] {   // Paste closed Picture Contents only; the picture holds the note now
      EXPECT_EQ(MenuGetOpenPopupWindow(), root);
      EXPECT_EQ(SendMessage(picture, PCM_GETKIND, 0, 0), PIC_OBJECT);
      EXPECT_EQ(grayed(kinds), "-g------");
      EXPECT_EQ(verbEntry(), "Formidex Note &Object");
      ClickItem(OedChooserTable[group].position);
    },
    [&] { ClickItem(OedChooserTable[file].position); },
    [&] {   // the open dialog starts from no name (the File Name is the object's description)
      HWND dlg = GetActiveWindow();
      ASSERT_NE(dlg, 0);
      char name[260] = "?";
      GetDlgItemText(dlg, 1152, name, sizeof name);
      startName = name;
      PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    },
    [&] { Key(VK_ESCAPE); },
  };
  RunWithHost(logo, s);
  EXPECT_EQ(s.at, s.steps.size());
  EXPECT_EQ(startName, "*.bmp");   // no name: the dialog shows its first pattern
  char text[300] = "";
  AttrGetChildText(logo, ITYP_PictFile, text, sizeof text);
  EXPECT_STREQ(text, "Formidex Note");   // cancelled: the description stays
}

// While the chooser is open the item's cell in the view is drawn pressed; it looks as before
// once the chooser has closed.
TEST_F(Chooser, TheItemsCellIsDrawnPressedWhileItsChooserIsOpen) {
  Open("forms.apt");
  HITEM form = ByValue(ITYP_FormWindow, "frmCustomer");
  EdcSelectItem(form, TRUE, TRUE, TRUE, 0);   // as the chooser leaves it
  POINT cell = ChooserCell(form);
  TstPump();
  int row = 0;
  ASSERT_TRUE(OutlGetItemRow(form, &row));
  RECT rc = {0, 0, 0, 0};
  OedItemRectsAt(main_, form, row, nullptr, nullptr, &rc, FALSE);
  // A point of the button's face, clear of its frame and its arrow.
  auto face = [&] {
    HDC dc = GetDC(main_);
    COLORREF c = GetPixel(dc, rc.left + 2, rc.top + 3);
    ReleaseDC(main_, dc);
    return c;
  };
  COLORREF before = face(), during = before;
  Script s;
  s.steps = {[&] {
    during = face();
    Key(VK_ESCAPE);
  }};
  TstMouseMove(cell.x + 300, cell.y + 200);   // the menu keeps clear of the cell
  TstSetModalScript(RunScript, &s);
  OedOpenDialogMenu(0, form, 0, TPM_RIGHTBUTTON);
  TstSetModalScript(nullptr, nullptr);
  TstPump();
  EXPECT_EQ(s.at, s.steps.size());
  EXPECT_NE(during, before);
  EXPECT_EQ(face(), before);
}

// A press on a design object that is queued as the menu closes (here behind the Esc that closes
// it) is dropped: it neither selects the object nor starts a drag. A press after that selects.
TEST_F(Chooser, APressThatComesWithTheClosingReachesNoDesignWindow) {
  Open("forms.apt");
  HITEM form = ByValue(ITYP_FormWindow, "frmCustomer");
  std::vector<HWND> objects = ShowDesignObjects(form, nullptr);
  ASSERT_GE(objects.size(), 2u);
  HITEM first = WobWindowItem(objects[0]), second = WobWindowItem(objects[1]);
  RECT rc;
  GetWindowRect(objects[1], &rc);
  int x = (rc.left + rc.right) / 2, y = (rc.top + rc.bottom) / 2;
  Script s;
  s.steps = {[&] {
    Key(VK_ESCAPE);
    TstMouseMove(x, y);
    TstMouseDown(x, y);
  }};
  TstMouseMove(20, 20);
  TstSetModalScript(RunScript, &s);
  OedOpenDialogMenu(0, first, 0, TPM_RIGHTBUTTON);
  TstSetModalScript(nullptr, nullptr);
  TstPump();
  TstMouseUp(x, y);
  TstPump();
  EXPECT_EQ(s.at, s.steps.size());
  EXPECT_TRUE(OutlIsSelected(first));
  EXPECT_FALSE(OutlIsSelected(second));
  // The same press with no menu closing selects the object.
  TstMouseDown(x, y);
  TstMouseUp(x, y);
  TstPump();
  EXPECT_TRUE(OutlIsSelected(second));
}
