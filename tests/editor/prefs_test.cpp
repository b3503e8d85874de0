// The colour palette control (spectrum, keys, mouse, messages) and the Preferences dialog driven
// through command 741: the faces and sizes, the palettes shown with "Color", the checks of OK
// (nothing written when a field is refused) and the settings written and taken up by the frame.
#include <algorithm>
#include <string>
#include <vector>

#include "editor/oed.h"
#include "editor/prefs.h"
#include "editor/view.h"
#include "fed/palette.h"
#include "platform/win/controls/controls.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/gdi/gdi.h"
#include "resources/fdxids.h"
#include "shell/geometry.h"
#include "shell/prefs.h"
#include "tests/editor/started.h"

namespace {

// The parent of a palette under test: counts its notifications.
int g_notified;
// The id is the whole of wParam here and the notification code travels in lParam, so any
// WM_COMMAND from child 77 counts, whatever its code.
LRESULT ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COMMAND && wParam == 77) g_notified++;
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

class Palette : public StartedIde {
 protected:
  // Each call overwrites parent_, so a test that wants a second palette must destroy the first
  // parent beforehand; TearDown reaches just the last one. Repeated calls register the class
  // again, which fails harmlessly because the first registration still stands.
  HWND Make(LPCSTR text, int w = 160, int h = 80) {
    WNDCLASS wc = {};
    wc.lpfnWndProc = ParentProc;
    wc.hInstance = KrnProgramInstance();
    wc.lpszClassName = "PaletteParent";
    RegisterClass(&wc);
    parent_ = CreateWindow("PaletteParent", "", WS_OVERLAPPED | WS_VISIBLE, 10, 10, w + 20, h + 40, 0, 0,
                           KrnProgramInstance(), nullptr);
    HWND p = CreateWindow("FXPalette", text, WS_CHILD | WS_VISIBLE, 0, 0, w, h, parent_, (HMENU)77,
                          KrnProgramInstance(), nullptr);
    // Reset after both windows exist, so that anything sent during creation does not count.
    g_notified = 0;
    TstPump();
    return p;
  }
  void TearDown() override {
    if (parent_) DestroyWindow(parent_);
    StartedIde::TearDown();
  }
  HWND parent_ = 0;
};

TEST_F(Palette, TheSpectrumFollowsTheWindowText) {
  HWND p = Make("3 5");
  int columns = 0, rows = 0;
  // The text gives rows first, then columns: "3 5" is 3 rows of 5, hence 15 cells.
  ASSERT_EQ(FedPaletteCells(p, &columns, &rows), 15);
  EXPECT_EQ(columns, 5);
  EXPECT_EQ(rows, 3);
  // Black, then every second cell a pure hue, to white.
  const COLORREF expect[] = {RGB(0, 0, 0),   RGB(255, 0, 0), RGB(255, 255, 0), RGB(0, 255, 0),
                             RGB(0, 255, 255), RGB(0, 0, 255), RGB(255, 0, 255), RGB(255, 255, 255)};
  // Cells 0, 2, 4 up to 14 are read, so the last of the 15 cells is checked as white.
  for (int i = 0; i < 8; i++) EXPECT_EQ(FedPaletteColor(p, 2 * i), expect[i]) << "cell " << 2 * i;
  // On the screen: a cell is filled with its colour inside its 3-pixel inset.
  RECT r = FedPaletteCellRect(p, 6);
  // Cell 6 is 1 * 5 + 1. With whole-number division its left edge is 32 + 3 = 35 and its top 26 +
  // 3 = 29.
  EXPECT_EQ(r.left, 160 / 5 + 3);   // row 1, column 1
  EXPECT_EQ(r.top, 80 / 3 + 3);
  POINT c = TstClientToScreen(p, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  EXPECT_EQ(TstScreenPixel(c.x, c.y), RGB(0, 255, 0));
  struct Case {
    LPCSTR text;
    int columns, rows;
  };
  // A zero count discards the other number too: "0 3" gives 4 columns, not 3. Numbers are found
  // among other text, and a letter between them separates them, as in "2x6".
  for (Case k : {Case{"", 4, 2}, Case{"0 3", 4, 2}, Case{"rows 1, columns 1", 1, 1}, Case{"2x6", 6, 2}}) {
    DestroyWindow(parent_);
    HWND q = Make(k.text);
    EXPECT_EQ(FedPaletteCells(q, &columns, &rows), k.columns * k.rows) << k.text;
    EXPECT_EQ(columns, k.columns) << k.text;
  }
  DestroyWindow(parent_);
  HWND one = Make("1 1");
  EXPECT_EQ(FedPaletteColor(one, 0), RGB(255, 0, 0)) << "a single cell is red";
}

TEST_F(Palette, KeysWrapAndTheMouseSelects) {
  HWND p = Make("");   // 2 x 4
  SetFocus(p);
  struct Case {
    int from, vk, to;
  };
  // Down runs through a column and goes on at the top of the next: from 4 (row 1, column 0) to 1
  // (row 0, column 1), and from the last cell 7 to 0. Up is the reverse. Left and Right follow the
  // cell numbers across row ends, as 3 to 4 shows, and Backspace acts as Left.
  const Case cases[] = {
      {7, VK_DOWN, 0}, {4, VK_DOWN, 1}, {1, VK_DOWN, 5}, {0, VK_UP, 7}, {1, VK_UP, 4}, {5, VK_UP, 1},
      {0, VK_LEFT, 7}, {0, VK_BACK, 7}, {7, VK_RIGHT, 0}, {3, VK_RIGHT, 4}, {5, VK_HOME, 0}, {2, VK_END, 7},
  };
  for (const Case& k : cases) {
    SendMessage(p, PAL_SETSEL, k.from, 0);
    SetFocus(0);
    SetFocus(p);   // the focus goes to the selected cell
    // Cleared after the focus changes, so that the count of 1 below belongs to the key alone.
    g_notified = 0;
    TstKey(k.vk);
    EXPECT_EQ(SendMessage(p, PAL_GETSEL, 0, 0), k.to) << k.from << " key " << k.vk;
    EXPECT_EQ(g_notified, 1);
  }
  // With Ctrl only the focus moves; Space then selects it without notifying.
  SendMessage(p, PAL_SETSEL, 0, 0);
  SetFocus(0);
  SetFocus(p);
  g_notified = 0;
  TstKeyDown(VK_CONTROL);
  TstKey(VK_RIGHT);
  TstKeyUp(VK_CONTROL);
  TstPump();
  EXPECT_EQ(SendMessage(p, PAL_GETSEL, 0, 0), 0);
  // GetWindowWord returns an unsigned word; the cast lets a negative cell number compare as such.
  EXPECT_EQ((short)GetWindowWord(p, kPalFocus), 1);
  TstKey(VK_SPACE, ' ');
  EXPECT_EQ(SendMessage(p, PAL_GETSEL, 0, 0), 1);
  EXPECT_EQ(g_notified, 0);
  // A press selects the cell under it and notifies.
  RECT r = FedPaletteCellRect(p, 6);
  POINT c = TstClientToScreen(p, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  TstClick(c.x, c.y);
  EXPECT_EQ(SendMessage(p, PAL_GETSEL, 0, 0), 6);
  EXPECT_EQ(g_notified, 1);
  EXPECT_EQ(GetFocus(), p);
  // The messages.
  EXPECT_EQ(SendMessage(p, PAL_SETSEL, 8, 0), -2);
  // PAL_SETSEL returns the previous selection. Getting 6, the clicked cell, also proves that the
  // refused 8, outside 0 to 7, left the selection alone.
  EXPECT_EQ(SendMessage(p, PAL_SETSEL, 2, 0), 6);
  // 1 is DLGC_WANTARROWS: without it the dialog manager would use the arrow keys to move between
  // controls.
  EXPECT_EQ(SendMessage(p, WM_GETDLGCODE, 0, 0), 1);
  const COLORREF row[3] = {RGB(1, 2, 3), RGB(4, 5, 6), RGB(7, 8, 9)};
  HGLOBAL block = FedPaletteMakeColors(3, 1, row);
  EXPECT_NE(SendMessage(p, PAL_SETCOLORS, block, 0), 0);
  // The same handle comes back, not a copy, and the new colours move the selection from 2 to 0.
  EXPECT_EQ((HGLOBAL)SendMessage(p, PAL_GETCOLORS, 0, 0), block);
  EXPECT_EQ(SendMessage(p, PAL_GETSEL, 0, 0), 0);
  EXPECT_EQ(FedPaletteColor(p, 2), RGB(7, 8, 9));
  HGLOBAL bad = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 4);   // no cells
  EXPECT_EQ(SendMessage(p, PAL_SETCOLORS, bad, 0), 0);
  GlobalFree(bad);
}

TEST(PrefsText, TheIntervalAndTheNewAppName) {
  char text[24];
  OedFormatInterval(1050, text, sizeof text);
  EXPECT_STREQ(text, "1.050");
  LONG ms = 0;
  // Three decimals make the parsed number milliseconds, so the text gives back the 1050 it was
  // formatted from.
  EXPECT_TRUE(WobParseFixed(&ms, text, 3));
  EXPECT_EQ(ms, 1050);
  OedFormatInterval(0, text, sizeof text);
  EXPECT_STREQ(text, "0.000");
  EXPECT_TRUE(OedIsValidFileName(""));
  EXPECT_TRUE(OedIsValidFileName("templates/newapp.app"));
  EXPECT_FALSE(OedIsValidFileName("new*.app"));
  EXPECT_FALSE(OedIsValidFileName("dir/"));
}

// What the script saw and did in the dialog.
struct Script {
  std::vector<std::string> faces;
  // The starting values of this and the two flags below are the opposite of what the test expects,
  // so a script that never reaches the dialog fails it.
  int fixedSizes = -1;
  bool breakPaletteWithBold = true, breakPaletteWithColor = false;
  std::string shownInterval;
  std::vector<std::string> refusedBreakColor;   // BreakColor in WIN.INI after each refusal
  bool stayed = true;
  UINT helpCommand = 0;
  DWORD helpContext = 0;
};
// The help callback has no context parameter, so it finds the running script's record here. It
// points at a local of the test and is valid only while that test runs.
Script* g_script;
BOOL FakeHelp(UINT command, DWORD data) {
  g_script->helpCommand = command;
  g_script->helpContext = data;
  return TRUE;
}

std::string Combo(HWND dlg, int id, int index) {
  char text[128] = "";
  SendDlgItemMessage(dlg, id, CB_GETLBTEXT, index, (LPARAM)text);
  return text;
}
// CB_SETCURSEL does not notify the dialog, so CBN_SELCHANGE is sent by hand; otherwise controls
// that depend on the choice would not follow it.
void Choose(HWND dlg, int id, LPCSTR text) {
  LRESULT at = SendDlgItemMessage(dlg, id, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)text);
  SendDlgItemMessage(dlg, id, CB_SETCURSEL, at, 0);
  SendMessage(dlg, WM_COMMAND, id, MAKELONG(GetDlgItem(dlg, id), CBN_SELCHANGE));
}
// "(none)" stands for a key that has not been written, which is how a refused OK is told from one
// that saved.
std::string Ini(LPCSTR key) {
  char text[64];
  GetProfileString("Formidex", key, "(none)", text, sizeof text);
  return text;
}

// Runs inside the dialog's modal loop and returns FALSE as long as the active window is not the
// Preferences dialog, recognised by its control 2014.
BOOL RunPreferences(void* ctx) {
  Script& s = *(Script*)ctx;
  HWND dlg = GetActiveWindow();
  if (!dlg || dlg == OedFrameWindow() || !GetDlgItem(dlg, 2014)) return FALSE;
  int faces = (int)SendDlgItemMessage(dlg, 2004, CB_GETCOUNT, 0, 0);
  for (int i = 0; i < faces; i++) s.faces.push_back(Combo(dlg, 2004, i));
  char text[32];
  GetDlgItemText(dlg, 2006, text, sizeof text);
  s.shownInterval = text;
  Choose(dlg, 2004, "System (Fixed)");
  s.fixedSizes = (int)SendDlgItemMessage(dlg, 2005, CB_GETCOUNT, 0, 0);
  // "Color" comes second so that it is still chosen at the final OK, which saves it together with
  // cell 4.
  Choose(dlg, 2012, "Bold");
  s.breakPaletteWithBold = IsWindowVisible(GetDlgItem(dlg, 2014));
  Choose(dlg, 2012, "Color");
  s.breakPaletteWithColor = IsWindowVisible(GetDlgItem(dlg, 2014));
  SendDlgItemMessage(dlg, 2014, PAL_SETSEL, 4, 0);
  // Refused fields: nothing is written, the dialog stays.
  struct Bad {
    int id;
    LPCSTR text;
  };
  // Each field gets its old text back after the refusal, so the next OK can fail only on its own
  // bad value. Cell 4 is already selected, so a premature write would show in BreakColor.
  for (Bad b : {Bad{2006, "-1"}, Bad{2006, "1,5"}, Bad{2009, "a b"}, Bad{2001, "x?.app"}}) {
    char keep[320];
    GetDlgItemText(dlg, b.id, keep, sizeof keep);
    SetDlgItemText(dlg, b.id, b.text);
    SendMessage(dlg, WM_COMMAND, IDOK, 0);
    s.refusedBreakColor.push_back(Ini("BreakColor"));
    s.stayed = s.stayed && IsWindow(dlg);
    SetDlgItemText(dlg, b.id, keep);
  }
  // F1 through the help filter: context 20.
  g_script = &s;
  SendMessage(dlg, 0x83FF, GetDlgItem(dlg, 2006), (LPARAM)FakeHelp);
  SetDlgItemText(dlg, 2006, "2.5");
  // Posted, unlike the refused attempts: this OK closes the dialog, which should happen after the
  // script has returned.
  PostMessage(dlg, WM_COMMAND, IDOK, 0);
  TstSetModalScript(nullptr, nullptr);
  return TRUE;
}

TEST_F(StartedIde, PreferencesChecksEverythingThenWritesAndTheFrameRebuilds) {
  WriteProfileString("Formidex", "SlowAnimateInterval", "1.050");
  // The section name in lParam tells the frame which settings changed; the pump delivers the
  // message before the dialog opens.
  PostMessage(OedFrameWindow(), WM_WININICHANGE, 0, (LPARAM)"Formidex");
  TstPump();
  HFONT before = OedDisplayState().breakFont;
  Script s;
  TstSetModalScript(RunPreferences, &s);
  // Does not return until the dialog closes, so the script has finished filling s by the next
  // line.
  SendMessage(OedFrameWindow(), WM_COMMAND, IDM_PREFERENCES, 0);
  TstSetModalScript(nullptr, nullptr);
  TstPump();
  // "System (Fixed)" right before "System", with one size.
  auto sys = std::find(s.faces.begin(), s.faces.end(), "System");
  ASSERT_NE(sys, s.faces.end());
  ASSERT_NE(sys, s.faces.begin());
  EXPECT_EQ(*(sys - 1), "System (Fixed)");
  EXPECT_EQ(s.fixedSizes, 1);
  EXPECT_EQ(s.shownInterval, "1.050");
  EXPECT_FALSE(s.breakPaletteWithBold);
  EXPECT_TRUE(s.breakPaletteWithColor);
  // Each refusal kept the dialog open and wrote nothing.
  EXPECT_TRUE(s.stayed);
  EXPECT_EQ(s.refusedBreakColor, std::vector<std::string>(4, "(none)"));
  ASSERT_GE(Boxes().size(), 4u);
  EXPECT_EQ(Boxes()[0], "Invalid number of seconds: -1");
  EXPECT_EQ(Boxes()[1], "Invalid number of seconds: 1,5");
  EXPECT_EQ(Boxes().back(), "x?.app is not a valid filename.");
  // OK wrote everything at once, and the frame took it up.
  EXPECT_EQ(Ini("BreakColor"), "4");
  EXPECT_EQ(Ini("BreakEnhancement"), "Color");
  EXPECT_EQ(Ini("SlowAnimateInterval"), "2.5");
  // rfind with position 0 tests for a prefix; the size after the comma is left open.
  EXPECT_EQ(Ini("OutlineFont").rfind("System (Fixed), ", 0), 0u) << Ini("OutlineFont");
  EXPECT_EQ(OedDisplayState().breakColour, OedEnhanceColor(4));
  EXPECT_NE(OedDisplayState().breakFont, before);
  // WIN.INI keeps the typed "2.5" seconds, while the setting is read as 2500 milliseconds.
  EXPECT_EQ(PrfGetInt(IDS_KEY_SLOWANIMATE), 2500);
  EXPECT_EQ(s.helpCommand, (UINT)HELP_CONTEXT);
  EXPECT_EQ(s.helpContext, 20u);
  // Cancel writes nothing.
  TstSetModalScript(
      [](void*) -> BOOL {
        HWND dlg = GetActiveWindow();
        if (!dlg || !GetDlgItem(dlg, 2014)) return FALSE;
        Choose(dlg, 2012, "Bold");
        SetDlgItemText(dlg, 2006, "9");
        PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
        TstSetModalScript(nullptr, nullptr);
        return TRUE;
      },
      nullptr);
  SendMessage(OedFrameWindow(), WM_COMMAND, IDM_PREFERENCES, 0);
  TstSetModalScript(nullptr, nullptr);
  // Still the values of the first run, so the "Bold" and "9" entered before Cancel were dropped.
  EXPECT_EQ(Ini("BreakEnhancement"), "Color");
  EXPECT_EQ(Ini("SlowAnimateInterval"), "2.5");
}

}  // namespace
