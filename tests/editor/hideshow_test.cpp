// Tools > Show Window and Hide Window: the dialog's lists and typing, hiding and showing design
// windows, Shift keeping the dialog, an MDI window shown before its child, and the choice kept
// in the window item (its bytes, the text line, the binary file) so that reopening keeps it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "appfile/appfile.h"
#include "appfile/textwrite.h"
#include "editor/designwin.h"
#include "editor/edc.h"
#include "editor/oed.h"
#include "editor/view.h"
#include "fed/designops.h"
#include "fed/wob.h"
#include "outline/attr.h"
#include "outline/classstore.h"
#include "outline/doc.h"
#include "outline/itype.h"
#include "outline/select.h"
#include "outline/tree.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/menu/menu.h"
#include "platform/win/testing/testing.h"
#include "platform/win/user/user.h"
#include "resources/fdxids.h"
#include "tests/editor/items.h"
#include "tests/editor/started.h"

namespace {

class HideShow : public StartedIde {
 protected:
  void Start(const char* sample) {
    std::string app = std::string(FDX_SOURCE_DIR) + "/samples/" + sample;
    ASSERT_EQ(OedFileOpen(app.c_str(), 0, 0), 1);
    TstPump();
  }
  void TearDown() override {
    TstSetModalScript(nullptr, nullptr);
    StartedIde::TearDown();
  }
  HWND WindowOf(HITEM item) { return FedOwnDesignWindow(DocGetCurrent(), item); }
};

// What the dialog showed, and what the script does in it: type a name (or keep the selection),
// press OK (with Shift held: times), or Cancel.
struct Script {
  const char* type = nullptr;
  int oks = 1;           // OK presses; more than one holds Shift
  bool cancel = false;
  std::string caption, name, description;
  std::vector<std::string> entries;
  std::vector<int> indents;   // 1 for an MDI window's own window
  std::vector<std::string> after;   // the entries after the last OK
  int step = 0;
  bool seen = false;
  bool okEnabled = true;
};

std::vector<std::string> Entries(HWND list, std::vector<int>* indents) {
  std::vector<std::string> out;
  int n = (int)SendMessage(list, LB_GETCOUNT, 0, 0);
  for (int i = 0; i < n; i++) {
    char text[128] = "";
    SendMessage(list, LB_GETTEXT, (WPARAM)i, (LPARAM)text);
    out.push_back(text);
    if (indents) indents->push_back(OutlIsMdiChildItem((HITEM)SendMessage(list, LB_GETITEMDATA, (WPARAM)i, 0)) ? 1 : 0);
  }
  return out;
}

BOOL RunScript(void* ctx) {
  Script* s = (Script*)ctx;
  HWND dlg = GetActiveWindow();
  if (!dlg || dlg == OedFrameWindow() || !GetDlgItem(dlg, 2301)) return FALSE;
  HWND list = GetDlgItem(dlg, 2301);
  if (!s->seen) {
    s->seen = true;
    s->caption = TstWindowText(dlg);
    s->entries = Entries(list, &s->indents);
    if (s->cancel) {
      PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
      s->step = 99;
      return TRUE;
    }
    if (s->type) {
      SetFocus(GetDlgItem(dlg, 2302));
      SetDlgItemText(dlg, 2302, "");
      TstType(s->type);
    }
    s->name = TstWindowText(GetDlgItem(dlg, 2302));
    s->description = TstWindowText(GetDlgItem(dlg, 2303));
  }
  if (s->step < s->oks) {
    // Shift is down (or up) once the loop has taken the key: the press waits for it.
    bool shift = s->step + 1 < s->oks, down = GetKeyState(VK_SHIFT) < 0;
    if (shift != down) {
      shift ? TstKeyDown(VK_SHIFT) : TstKeyUp(VK_SHIFT);
      return TRUE;
    }
    SendMessage(dlg, WM_COMMAND, IDOK, 0);
    s->step++;
    if (shift && IsWindow(dlg)) {
      s->after = Entries(list, nullptr);
      s->okEnabled = IsWindowEnabled(GetDlgItem(dlg, IDOK)) != FALSE;
      // The next press takes the last entry left.
      SendMessage(list, LB_SETCURSEL, (WPARAM)(SendMessage(list, LB_GETCOUNT, 0, 0) - 1), 0);
      SendMessage(dlg, WM_COMMAND, 2301, MAKELONG((WORD)list, LBN_SELCHANGE));
    }
    return TRUE;
  }
  if (IsWindow(dlg) && s->step < 99) {
    PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    s->step = 99;
    return TRUE;
  }
  return FALSE;
}

void RunDialog(UINT command, Script* s) {
  TstSetModalScript(RunScript, s);
  SendMessage(OedFrameWindow(), WM_COMMAND, command, 0);
  TstSetModalScript(nullptr, nullptr);
  TstPump();
}

// The item's attribute list as stored, but for its class store (whose block numbers a file
// read gives anew).
std::vector<BYTE> OwnList(HITEM item) {
  std::vector<BYTE> out;
  for (BYTE tag = 1; tag < ATAG_COUNT; tag++) {
    if (tag == ATAG_WINATTR) continue;
    WORD len = 0;
    const BYTE* p = AttrFind(item, tag, &len);
    if (!p) continue;
    out.push_back(tag);
    out.insert(out.end(), p, p + len);
  }
  return out;
}

}  // namespace

TEST_F(HideShow, HideListsOpenWindowsAndTheChoiceLastsThroughBothFileForms) {
  Start("forms.apt");
  HITEM customer = FindByValue(ITYP_FormWindow, "frmCustomer");
  HITEM orders = FindByValue(ITYP_FormWindow, "frmOrders");
  ASSERT_TRUE(customer && orders);
  ASSERT_TRUE(WindowOf(customer));
  // A new window item has no entry: its Visible? stands for it.
  WORD value = 7;
  EXPECT_FALSE(AttrGetDesignVisible(customer, &value));

  // The selection's window is preselected; typing another name selects that one.
  EdcSelectItem(OutlFindChild(orders, ITYP_FormContents, FALSE), TRUE, TRUE, TRUE, 0);
  Script hide;
  hide.type = "frmCu";
  RunDialog(IDM_HIDEWINDOW, &hide);
  EXPECT_EQ(hide.caption, "Formidex - Hide Window");
  EXPECT_EQ(hide.name, "frmCu");
  EXPECT_EQ(hide.entries, (std::vector<std::string>{"frmCustomer", "frmOrders"}));
  EXPECT_FALSE(WindowOf(customer));
  ASSERT_TRUE(AttrGetDesignVisible(customer, &value));
  EXPECT_EQ(value, 0);
  EXPECT_TRUE(WindowOf(orders));

  // Hide mode lists only the windows that exist.
  Script cancel;
  cancel.cancel = true;
  RunDialog(IDM_HIDEWINDOW, &cancel);
  EXPECT_EQ(cancel.entries, (std::vector<std::string>{"frmOrders"}));

  // Text: a line under the form after its attribute lines; read back it is the same entry.
  std::string text = AppTextWriteString(TRUE);
  size_t form = text.find("\tForm Window: frmCustomer\r\n");
  size_t line = text.find("\t\tVisible at Design time? No\r\n", form);
  ASSERT_NE(form, std::string::npos);
  ASSERT_NE(line, std::string::npos);
  EXPECT_LT(line, text.find("\t\tDescription:", form));
  std::vector<BYTE> bytes = OwnList(customer);
  std::string base = std::string(testing::TempDir()) + "hideshow_" + std::to_string(getpid());
  {
    std::ofstream out(base + ".apt", std::ios::binary);
    out << text;
  }
  ASSERT_TRUE(AppFileSaveFile((base + ".app").c_str(), FALSE));
  for (const char* ext : {".apt", ".app"}) {
    SCOPED_TRACE(ext);
    ASSERT_EQ(OedFileOpen((base + ext).c_str(), 0, 0), 1);
    TstPump();
    HITEM again = FindByValue(ITYP_FormWindow, "frmCustomer");
    ASSERT_TRUE(again);
    EXPECT_EQ(OwnList(again), bytes);
    EXPECT_FALSE(WindowOf(again));
    EXPECT_TRUE(WindowOf(FindByValue(ITYP_FormWindow, "frmOrders")));
  }
  EXPECT_EQ(AppTextWriteString(TRUE), text);
  unlink((base + ".apt").c_str());
  unlink((base + ".app").c_str());

  // Show lists every window; OK opens it again and keeps Yes.
  customer = FindByValue(ITYP_FormWindow, "frmCustomer");
  Script show;
  show.type = "frmC";
  RunDialog(IDM_SHOWWINDOW, &show);
  EXPECT_EQ(show.caption, "Formidex - Show Window");
  EXPECT_EQ(show.entries, (std::vector<std::string>{"frmCustomer", "frmOrders"}));
  EXPECT_TRUE(WindowOf(customer));
  ASSERT_TRUE(AttrGetDesignVisible(customer, &value));
  EXPECT_EQ(value, 1);
}

TEST_F(HideShow, ShiftKeepsTheDialogAndAnMdiWindowComesBeforeItsChild) {
  Start("mdi.apt");
  HITEM mdi = FindByValue(ITYP_MDIWindow, "mdiMain");
  HITEM notes = FindByValue(ITYP_FormWindow, "frmNotes");
  HITEM about = FindByValue(ITYP_DialogBox, "dlgAbout");
  ASSERT_TRUE(mdi && notes && about);
  ASSERT_TRUE(WindowOf(mdi));
  ASSERT_TRUE(WindowOf(notes));

  // Hide the MDI window, Shift held: it leaves the list (its windows stay listed until the list
  // is made again) and OK grays with no entry current; a second OK hides the dialog box.
  EdcSelectItem(mdi, TRUE, TRUE, TRUE, 0);
  Script hide;
  hide.oks = 2;
  RunDialog(IDM_HIDEWINDOW, &hide);
  EXPECT_EQ(hide.entries, (std::vector<std::string>{"mdiMain", "frmNotes", "frmTasks", "dlgAbout"}));
  EXPECT_EQ(hide.indents, (std::vector<int>{0, 1, 1, 0}));
  EXPECT_EQ(hide.after, (std::vector<std::string>{"frmNotes", "frmTasks", "dlgAbout"}));
  EXPECT_FALSE(hide.okEnabled);
  EXPECT_FALSE(WindowOf(mdi));
  EXPECT_FALSE(WindowOf(notes));
  EXPECT_FALSE(WindowOf(about));

  // Show lists all, the MDI window's own windows after it; showing frmNotes opens mdiMain
  // first.
  EdcSelectItem(notes, TRUE, TRUE, TRUE, 0);
  Script show;
  RunDialog(IDM_SHOWWINDOW, &show);
  EXPECT_EQ(show.name, "frmNotes");
  EXPECT_EQ(show.entries, (std::vector<std::string>{"mdiMain", "frmNotes", "frmTasks", "dlgAbout"}));
  ASSERT_TRUE(WindowOf(mdi));
  ASSERT_TRUE(WindowOf(notes));
  EXPECT_TRUE(IsChild(WindowOf(mdi), WindowOf(notes)));
  WORD value = 0;
  ASSERT_TRUE(AttrGetDesignVisible(mdi, &value));
  EXPECT_EQ(value, 1);
}

TEST_F(HideShow, MenuStatesFollowTheDefinedAndOpenWindows) {
  Start("forms.apt");
  HMENU menu = GetMenu(OedFrameWindow());
  auto grayed = [&](UINT id) { return (GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED) != 0; };
  SendMessage(OedFrameWindow(), WM_INITMENU, (WPARAM)menu, 0);
  EXPECT_FALSE(grayed(IDM_SHOWWINDOW));
  EXPECT_FALSE(grayed(IDM_HIDEWINDOW));
  for (const char* name : {"frmCustomer", "frmOrders"}) OedSetDesignVisible(FindByValue(ITYP_FormWindow, name), FALSE);
  SendMessage(OedFrameWindow(), WM_INITMENU, (WPARAM)menu, 0);
  EXPECT_FALSE(grayed(IDM_SHOWWINDOW));
  EXPECT_TRUE(grayed(IDM_HIDEWINDOW));
}

// A top-level table window is listed, hides and comes back like a form.
TEST_F(HideShow, ATableWindowHidesAndShows) {
  Start("table.apt");
  HITEM table = FindByValue(ITYP_TableWindow, "tblOrders");
  ASSERT_TRUE(table);
  ASSERT_TRUE(WindowOf(table));
  EdcSelectItem(table, TRUE, TRUE, TRUE, 0);
  Script hide;
  RunDialog(IDM_HIDEWINDOW, &hide);
  EXPECT_EQ(hide.name, "tblOrders");
  EXPECT_EQ(hide.entries, (std::vector<std::string>{"tblOrders", "frmActions"}));
  EXPECT_FALSE(WindowOf(table));
  WORD value = 1;
  ASSERT_TRUE(AttrGetDesignVisible(table, &value));
  EXPECT_EQ(value, 0);

  Script show;
  show.type = "tbl";
  RunDialog(IDM_SHOWWINDOW, &show);
  HWND w = WindowOf(table);
  ASSERT_TRUE(w);
  EXPECT_TRUE(IsWindowVisible(WobIsClientPane(w) ? GetParent(w) : w));
  EXPECT_EQ(OutlGetItemHwnd(table), w);
}
