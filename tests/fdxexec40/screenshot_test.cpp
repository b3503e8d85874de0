// fdxexec40's unattended runs: the samples started as a user starts them on the headless screen,
// with a recorded input replayed and a screenshot taken when --exit-after has passed; the
// picture shows what the replayed clicks did. The options' errors end with the program's own
// statuses.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "apps/fdxexec40/exec40.h"
#include "appfile/appfile.h"
#include "outline/doc.h"
#include "outline/indoc.h"
#include "outline/itype.h"
#include "outline/attr.h"
#include "outline/tree.h"
#include "platform/win/user/user.h"
#include "tests/display/pngread.h"
#include "tests/fdxexec40/runprogram.h"
#include "tests/sqlrt/sqlite_rows.h"

namespace {

const COLORREF kNavy = RGB(0, 0, 128);   // an active caption, a selected list row
const std::string kEngine = std::string(FDX_BINARY_DIR) + "/apps/fdxexec40/fdxexec40";
const std::string kSamples = std::string(FDX_SOURCE_DIR) + "/samples/";
const std::string kInputs = std::string(FDX_SOURCE_DIR) + "/docs/screenshots/";

class Exec40Screenshot : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/fdxexec40-shot.XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir = name;
    setenv("FORMIDEX_WININI", (dir + "/win.ini").c_str(), 1);
    setenv("FORMIDEX_SCREEN", "1024x768", 1);
  }
  void TearDown() override { EXPECT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0); }
  int Run(const std::vector<std::string>& args) {
    const char* path = getenv("PATH");
    return RunProgram(dir, kEngine, args, path ? path : "/usr/bin:/bin", &err);
  }
  // Runs the sample with the replay and reads the picture.
  void Shoot(const char* sample, const char* input, Png* png, const std::string& folder = kSamples,
             const char* exitAfter = "3000") {
    std::string shot = dir + "/shot.png";
    ASSERT_EQ(Run({"--replay", kInputs + input, "--screenshot", shot, "--exit-after", exitAfter, folder + sample}), 0)
        << err;
    ASSERT_TRUE(ReadPng(shot, png));
    ASSERT_EQ(png->cx, 1024);
    ASSERT_EQ(png->cy, 768);
  }
  std::string dir, err;
};

// The Tile button clicked: Notes and Tasks side by side under the buttons, Tasks active on the
// right half, where before the click the workspace's empty client was.
TEST_F(Exec40Screenshot, MdiChildrenTiledByTheReplayedClick) {
  Png png;
  Shoot("mdi.apt", "fdxexec40-mdi.input", &png);
  EXPECT_EQ(png.At(650, 109), kNavy);
  EXPECT_NE(png.At(300, 133), kNavy);   // Tasks' caption before the tile
}

// The orders form: the first and third order chosen in the multiple-selection list.
TEST_F(Exec40Screenshot, OrdersChosenByTheReplayedClicks) {
  Png png;
  Shoot("forms.apt", "fdxexec40-forms.input", &png);
  EXPECT_EQ(png.At(220, 162), kNavy);
  EXPECT_NE(png.At(220, 178), kNavy);
  EXPECT_EQ(png.At(220, 194), kNavy);
}

// The customer form's tool bar: the replay selects dfName's text, cuts it and pastes it into
// dfCity; then the orders form's Print leaves a PDF of one page in the print folder, and the
// customer form comes to the front again. Run in the sample's folder, so that its picture
// packages the sample's own file.
TEST_F(Exec40Screenshot, CustomerTextCutPastedAndFormPrinted) {
  std::string prints = dir + "/prints";
  ASSERT_EQ(mkdir(prints.c_str(), 0700), 0);
  std::ofstream(dir + "/win.ini") << "[windows]\ndevice=PDF Printer,PDF,FILE:\n";
  setenv("FORMIDEX_PRINT_DIR", prints.c_str(), 1);
  {
    std::ifstream in(kSamples + "forms.apt", std::ios::binary);
    std::ofstream(dir + "/forms.apt", std::ios::binary) << in.rdbuf();
  }
  Png png;
  Shoot("forms.apt", "fdxexec40-clipboard.input", &png, dir + "/");
  unsetenv("FORMIDEX_PRINT_DIR");
  auto ink = [&](int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int x = x0; x < x1; x++)
      for (int y = y0; y < y1; y++) n += png.At(x, y) == RGB(0, 0, 0) || png.At(x, y) == kNavy;
    return n;
  };
  EXPECT_EQ(ink(100, 106, 200, 122), 0);   // dfName, cut
  EXPECT_GT(ink(100, 144, 200, 160), 20);  // dfCity, 'Welcome' pasted
  std::vector<std::string> pdfs;
  for (const auto& e : std::filesystem::directory_iterator(prints)) pdfs.push_back(e.path().string());
  ASSERT_EQ(pdfs.size(), 1u);
  std::ifstream in(pdfs[0], std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes.compare(0, 5, "%PDF-"), 0);
  size_t pages = 0;
  for (size_t at = bytes.find("/Type /Page "); at != std::string::npos; at = bytes.find("/Type /Page ", at + 1)) pages++;
  EXPECT_EQ(pages, 1u);
}

// The windows sample: Open six makes six windows of one form item, each captioned with the
// number it was given as its parameter, five cascade steps from the first to the last (the
// active one); Send reaches the form's field.
TEST_F(Exec40Screenshot, SixWindowsCascadedByTheReplayedClick) {
  Png png;
  Shoot("windows.apt", "fdxexec40-windows.input", &png);
  EXPECT_EQ(png.At(600, 112), kNavy);   // Window 6's caption
  EXPECT_NE(png.At(600, 31), kNavy);
  // "The message" written into dfHeard: ink where the field was blank.
  int ink = 0;
  for (int x = 100; x < 200; x++)
    for (int y = 188; y < 200; y++) ink += png.At(x, y) == RGB(0, 0, 0);
  EXPECT_GT(ink, 20);
}

// The table sample: start-up makes its 10,000 orders in SQLite and the table shows the first
// 6,000; the replayed click on Background fills it again, a row each 250 ms of the virtual
// clock, and 25 minutes on KOM_FetchDone has put "every row fetched" into the table's caption.
TEST_F(Exec40Screenshot, TableFilledInTheBackgroundTellsItsEnd) {
  setenv("XDG_DATA_HOME", dir.c_str(), 1);
  Png png;
  Shoot("table.apt", "fdxexec40-table.input", &png, kSamples, "1600000");
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(SqliteRows(dir + "/formidex/ORDERS.db", "SELECT count(*), max(id) FROM orders"),
            std::vector<std::string>{"10000|10000"});
  auto ink = [&](int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int x = x0; x < x1; x++)
      for (int y = y0; y < y1; y++) n += png.At(x, y) == RGB(0, 0, 0);
    return n;
  };
  EXPECT_GT(ink(24, 4, 730, 22), 400);
  EXPECT_GT(ink(24, 48, 340, 62), 40);   // the first order's row
}

// The outline browser on a copy of samples/table.apt: the replay finds colCustomer, turns flag 1
// on, flag 2 on and flag 1 off again, copies the column into a new table tblCopy and saves the
// outline as browsed.app, which opens here as an outline with the copy in tblCopy's contents.
TEST_F(Exec40Screenshot, BrowserCopiesAColumnAndSavesTheOutlineUnderANewName) {
  {
    std::ifstream in(kSamples + "table.apt", std::ios::binary);
    std::ofstream(dir + "/table.apt", std::ios::binary) << in.rdbuf();
  }
  Png png;
  Shoot("browser.apt", "fdxexec40-browser.input", &png);
  EXPECT_EQ(png.At(300, 360), kNavy);   // the copy's line chosen in the list
  ASSERT_TRUE(Exec40Startup());
  HOUTLINE saved = AppFileOpenAsOutline(0, (dir + "/browsed.app").c_str(), TRUE);
  ASSERT_NE(saved, 0);
  struct Column {
    std::string table;
    int flags;
  };
  std::vector<Column> customers;
  std::vector<std::string> tables;
  DocInOutline(saved, [&] {
    auto text = [](HITEM i) {
      char value[64] = "";
      AttrCopyValueText(i, ATTR_OWN, value, sizeof value);
      return std::string(value);
    };
    for (HITEM t = OutlGetFirstChildRaw(OutlGetFirstChildRaw(OutlDocRoot())); t; t = OutlGetNextSiblingRaw(t)) {
      if (OutlItemType(t) != ITYP_TableWindow) continue;
      tables.push_back(text(t));
      for (HITEM c = OutlGetFirstChildRaw(OutlFindChild(t, ITYP_TableContents, FALSE)); c; c = OutlGetNextSiblingRaw(c))
        if (text(c) == "colCustomer") customers.push_back({text(t), OutlGetUserFlags(c)});
    }
  });
  DocFree(saved);
  EXPECT_EQ(tables, (std::vector<std::string>{"tblOrders", "tblCopy"}));
  ASSERT_EQ(customers.size(), 2u);
  EXPECT_EQ(customers[0].table, "tblOrders");
  EXPECT_EQ(customers[0].flags, 2);
  EXPECT_EQ(customers[1].table, "tblCopy");
  EXPECT_EQ(customers[1].flags, 2);   // the copy carries the flags its original had
}

// The gallery's Save enabled and checked while bGrid is set, and Grid's action toggling it: the
// File popup opened by Alt+F shows Save gray and unchecked until Grid ran, chosen in the View
// popup by its mnemonic or by its accelerator F5.
TEST_F(Exec40Screenshot, GalleryMenuActionsRunByKeysAndGrayByTheirCondition) {
  const int kCheckLeft = 14;
  std::string text;
  {
    std::ifstream in(kSamples + "gallery.apt", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    text = s.str();
  }
  const std::string vars = "\t\tWindow Variables\r\n", actions = "\t\t\t\t\tMenu Actions\r\n";
  const std::string save = "\t\t\t\tMenu Item: &Save\r\n\t\t\t\t\tStatus Text: Saves the gallery\r\n"
                           "\t\t\t\t\tKeyboard Accelerator: Ctrl+S\r\n\t\t\t\t\tMenu Settings\r\n"
                           "\t\t\t\t\t\tEnabled when:";
  size_t at = text.find(vars, text.find("\tForm Window: frmGallery\r\n"));
  ASSERT_NE(at, std::string::npos);
  text.insert(at + vars.size(), "\t\t\tBoolean: bGrid\r\n");
  at = text.find(save);
  ASSERT_NE(at, std::string::npos);
  text.insert(at + save.size(), " bGrid");
  const std::string checked = "\t\t\t\t\t\tChecked when:";
  at = text.find(checked, at);
  ASSERT_NE(at, std::string::npos);
  text.insert(at + checked.size(), " bGrid");
  at = text.find(actions, text.find("\t\t\t\tMenu Item: &Grid\r\n"));
  ASSERT_NE(at, std::string::npos);
  text.insert(at + actions.size(), "\t\t\t\t\t\tSet bGrid = NOT bGrid\r\n");
  std::ofstream(dir + "/gallery.apt", std::ios::binary) << text;

  // The input lines of keys pressed and released from time t on: virtual key, down, character, time.
  struct Key {
    int vk, ch;
  };
  auto keys = [](std::initializer_list<Key> pressed, int t) {
    std::string lines;
    for (const Key& k : pressed) lines += "K " + std::to_string(k.vk) + " 1 " + std::to_string(k.ch) + " " + std::to_string(t += 20) + "\n";
    for (auto k = std::rbegin(pressed); k != std::rend(pressed); ++k)
      lines += "K " + std::to_string(k->vk) + " 0 0 " + std::to_string(t += 20) + "\n";
    return lines;
  };
  const Key alt{VK_MENU, 0};
  struct Case {
    const char* what;
    std::string input;
    bool enabled;
  };
  const Case cases[] = {
      {"the popup alone", keys({alt, {'F', 'f'}}, 1500), false},
      {"Grid chosen by its mnemonic", keys({alt, {'V', 'v'}}, 1000) + keys({Key{'G', 'g'}}, 1200) + keys({alt, {'F', 'f'}}, 1500), true},
      {"Grid run by F5", keys({Key{VK_F5, 0}}, 1000) + keys({alt, {'F', 'f'}}, 1500), true},
  };
  // The gallery's caption clicked first: the MDI window is made last and would have the keys.
  const std::string click = "M 512 400 22 800\nM 513 400 22 850\nM 514 400 22 900\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(dir + "/keys.input", std::ios::binary) << click + c.input;
    std::string shot = dir + "/shot.png";
    ASSERT_EQ(Run({"--replay", dir + "/keys.input", "--screenshot", shot, "--exit-after", "2500", dir + "/gallery.apt"}), 0)
        << err;
    Png png;
    ASSERT_TRUE(ReadPng(shot, &png));
    // Save's line in the open popup: black ink when enabled, gray when not.
    int black = 0, gray = 0;
    for (int x = 28; x < 142; x++)
      for (int y = 74; y < 87; y++) {
        black += png.At(x, y) == RGB(0, 0, 0);
        gray += png.At(x, y) == RGB(128, 128, 128);
      }
    EXPECT_EQ(black > 20, c.enabled) << black;
    EXPECT_EQ(gray > 20, !c.enabled) << gray;
    // The check mark left of the text follows the same condition.
    int mark = 0;
    for (int x = kCheckLeft; x < 28; x++)
      for (int y = 74; y < 87; y++) mark += png.At(x, y) == RGB(0, 0, 0) || png.At(x, y) == RGB(128, 128, 128);
    EXPECT_EQ(mark > 5, c.enabled) << mark;
  }
}

// With its status bar on, the gallery's form shows the Status Text of the entry highlighted in an
// open popup: Open's when Alt+F opens File, Save's after Down, nothing once the popup is closed.
TEST_F(Exec40Screenshot, GalleryStatusBarShowsTheHighlightedEntrysStatusText) {
  std::string text;
  {
    std::ifstream in(kSamples + "gallery.apt", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    text = s.str();
  }
  const std::string off = "Accesories Enabled? No";
  size_t at = text.find(off, text.find("\tForm Window: frmGallery\r\n"));
  ASSERT_NE(at, std::string::npos);
  text.replace(at, off.size(), "Accesories Enabled? Yes");
  std::ofstream(dir + "/gallery.apt", std::ios::binary) << text;
  // The caption clicked (the keys go to the form), then Alt+F.
  const std::string open = "M 512 400 22 800\nM 513 400 22 850\nM 514 400 22 900\n"
                           "K 18 1 0 1500\nK 70 1 102 1520\nK 70 0 0 1540\nK 18 0 0 1560\n";
  struct Case {
    const char* what;
    std::string input;
  };
  const Case cases[] = {
      {"Open highlighted", open},
      {"Save highlighted", open + "K 40 1 0 1700\nK 40 0 0 1720\n"},
      {"popup closed", open + "K 27 1 0 1700\nK 27 0 0 1720\nK 27 1 0 1800\nK 27 0 0 1820\n"},
  };
  std::vector<int> rightmost;   // the last column of ink in the status bar's text
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(dir + "/keys.input", std::ios::binary) << c.input;
    std::string shot = dir + "/shot.png";
    ASSERT_EQ(Run({"--replay", dir + "/keys.input", "--screenshot", shot, "--exit-after", "2500", dir + "/gallery.apt"}), 0)
        << err;
    Png png;
    ASSERT_TRUE(ReadPng(shot, &png));
    int last = -1;
    for (int x = 14; x < 490; x++)
      for (int y = 433; y < 447; y++)
        if (png.At(x, y) == RGB(0, 0, 0)) last = x;
    rightmost.push_back(last);
  }
  ASSERT_EQ(rightmost.size(), 3u);
  EXPECT_GT(rightmost[0], 100);                  // "Opens a gallery file"
  EXPECT_GT(rightmost[1], 100);                  // "Saves the gallery", a shorter text
  EXPECT_LT(rightmost[1], rightmost[0]);
  EXPECT_EQ(rightmost[2], -1);
}

// What goes wrong with the options: the status and the program's words for it. A screenshot or
// replay that fails makes a clean run fail with 1; what keeps the run from starting stays 2.
TEST_F(Exec40Screenshot, OptionErrors) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* said;
  };
  const std::string shot = "/tmp/fdxexec40-shot-unused.png";
  const Case cases[] = {
      {{"--screenshot", "/nonexistent/folder/shot.png", kSamples + "mdi.apt"}, 1, "cannot write the screenshot"},
      {{"--screenshot", shot, kSamples + "compute.apt"}, 1, "the run ended before the screenshot"},
      {{"--replay", "/nonexistent/none.input", "--exit-after", "200", kSamples + "mdi.apt"}, 1, "cannot read"},
      {{"--exit-after", "200", kSamples + "mdi.apt"}, 0, ""},
      {{"--screenshot", shot, "/nonexistent/none.apt"}, 2, "cannot open"},
      {{"--exit-after", "200", "-@12x", kSamples + "mdi.apt"}, 2, "is no offset"},
      {{"--exit-after"}, 2, "--exit-after needs a value"},
      {{"--replay", kInputs + "fdxexec40-mdi.input"}, 2, "usage: fdxexec40"},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line += a + " ";
    EXPECT_EQ(Run(c.args), c.status) << line << err;
    EXPECT_NE(err.find(c.said), std::string::npos) << line << err;
  }
  EXPECT_NE(access(shot.c_str(), F_OK), 0);
}

}  // namespace
