// Loading a block whose formula no longer parses, with the context owned by a window: the
// formula editor opens on the failing formula for the user to correct, driven by script as in
// dialog_test.cpp. Without a window the loader keeps refusing the block (block_test.cpp).
#include <functional>
#include <vector>

#include "platform/win/controls/controls.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/testing/testing.h"
#include "tests/xel/xeltest.h"

using namespace xeltest;

namespace {

typedef std::function<void(HWND)> Step;

struct Script {
  std::vector<Step> steps;
  size_t at = 0;
  std::vector<std::string> dialogs;   // caption of the dialog each step acted on
};

BOOL RunStep(void* ctx) {
  Script* s = (Script*)ctx;
  if (s->at >= s->steps.size()) return FALSE;
  HWND hDlg = GetActiveWindow();
  if (!hDlg) return FALSE;
  s->dialogs.push_back(TstWindowText(hDlg));
  s->steps[s->at++](hDlg);
  PostMessage(hDlg, WM_NULL, 0, 0);
  return TRUE;
}

int AnswerYes(HWND, LPCSTR, LPCSTR, UINT, void*) { return IDYES; }

std::string Text(HWND hDlg, int id) { return TstWindowText(GetDlgItem(hDlg, id)); }
std::pair<int, int> Sel(HWND hDlg, int id) {
  DWORD s = (DWORD)SendDlgItemMessage(hDlg, id, EM_GETSEL, 0, 0);
  return {LOWORD(s), HIWORD(s)};
}
Step Press(int id) { return [=](HWND h) { PostMessage(h, WM_COMMAND, (WPARAM)id, 0); }; }
Step Fill(const char* text) {
  return [=](HWND h) {
    SetDlgItemText(h, 100, text);
    SendDlgItemMessage(h, 100, EM_SETMODIFY, 1, 0);
  };
}
// Lets the one-second timer of the editor fire, which brings up the loading error.
Step WaitForError() { return [](HWND) { TstRunClock(1100); }; }

int g_reports = 0;
int CountReport(HEC, const char*, const XELERRORINFO*) { return ++g_reports, 0; }

class Correction : public Host {
 protected:
  Script script;
  HWND owner = 0;
  HEC dst = 0;
  void SetUp() override {
    TstBegin();
    CtlRegisterClasses(0);
    Host::SetUp();
    TstSetModalScript(RunStep, &script);
    DlgSetScriptedAnswer(AnswerYes, nullptr);
    owner = CreateWindow("edit", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, 0, 0, 0, nullptr);
    ASSERT_NE(owner, 0);
    dst = XELCREATEEC((uint16_t)owner, Resolver, nullptr, 0);
    ASSERT_NE(dst, 0);
    ASSERT_EQ(FUNDEFINEFUNCTIONS(dst), 1);
    g_reports = 0;
  }
  void TearDown() override {
    if (dst) XELDESTROYEC(dst);
    if (owner) DestroyWindow(owner);
    DlgSetScriptedAnswer(nullptr, nullptr);
    TstSetModalScript(nullptr, nullptr);
    Host::TearDown();
    TstEnd();
  }
  // A version 3 block of formulas (text, name), without input items, as the writer makes it.
  static std::vector<uint8_t> Block(const std::vector<std::pair<std::string, std::string>>& fs) {
    std::vector<uint8_t> b;
    b.push_back(3);
    for (int i = 0; i < 20; i++) b.push_back(0);
    for (uint8_t x : {252, 0, (int)fs.size(), 0}) b.push_back(x);
    for (const auto& [text, name] : fs) {
      b.insert(b.end(), text.begin(), text.end());
      b.push_back(0);
      b.insert(b.end(), name.begin(), name.end());
      b.push_back(0);
    }
    return b;
  }
  int Load(const std::vector<uint8_t>& b, std::vector<Step> steps,
           XELLOADERRORPROC onError = nullptr) {
    script.steps = std::move(steps);
    script.at = 0;
    int r = XELSETECCONTENTS(dst, (uint32_t)b.size(), b.data(), 1, onError);
    EXPECT_EQ(script.at, script.steps.size()) << "the editor closed before the script ended";
    return r;
  }
  std::vector<std::string> Formulas() {
    std::vector<std::string> out;
    for (int i = 0; i < XELGETEXPRESSIONCOUNT(dst); i++) {
      HEXP h = XELHEXPFROMORDINAL(dst, i);
      char text[256] = "", name[80] = "";
      XELGETEXPRESSIONTEXT(dst, h, sizeof text, text);
      XELGETEXPRESSIONNAME(dst, h, sizeof name, name);
      out.push_back(std::string(name) + "=" + text);
    }
    return out;
  }
};

TEST_F(Correction, ACorrectedFormulaLoadsInItsPlace) {
  auto b = Block({{"1 +* 2", "Bad"}, {"Bad() * 2", "Twice"}});
  int r = Load(b, {
      [](HWND d) {
        // The failing formula, its error selected, under its own name, which cannot change.
        EXPECT_EQ(Text(d, 100), "1 +* 2");
        EXPECT_EQ(Text(d, 101), "Bad");
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 101)));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 117)));
        auto [start, end] = Sel(d, 100);
        EXPECT_LT(start, end);
      },
      WaitForError(),
      [](HWND d) {
        EXPECT_EQ(TstWindowText(d), "Formula Information");
        EXPECT_EQ(Text(d, 200), "1 +* 2");
        PostMessage(d, WM_COMMAND, 202, 0);
      },
      Fill("1 + 2"),
      Press(IDOK),
  });
  EXPECT_EQ(r, 1);
  EXPECT_EQ(Formulas(), (std::vector<std::string>{"Bad=1 + 2", "Twice=Bad() * 2"}));
}

TEST_F(Correction, ACorrectionNamingALaterFormulaWaitsForIt) {
  // The correction refers to Tax, which the block defines after it: it is parsed once Tax is
  // there, and the list keeps the block's order.
  auto b = Block({{"Price + ", "Total"}, {"2 * 3", "Tax"}});
  int r = Load(b, {
      Fill("Tax() + 1"),
      Press(IDOK),
  });
  EXPECT_EQ(r, 1);
  EXPECT_EQ(Formulas(), (std::vector<std::string>{"Total=Tax() + 1", "Tax=2 * 3"}));
}

TEST_F(Correction, CancelRefusesTheBlockWithNothingLoaded) {
  XELERRORINFO e{0, 0, 0};
  int16_t type;
  HEXP before = XELPARSESTRING(dst, "5", "Kept", &e, &type);
  ASSERT_NE(before, 0);
  auto b = Block({{"7", "First"}, {"1 +* 2", "Bad"}, {"3", "Last"}});
  EXPECT_EQ(Load(b, {Press(IDCANCEL)}), 0);
  EXPECT_EQ(Formulas(), (std::vector<std::string>{"Kept=5"}));
}

TEST_F(Correction, WithoutAWindowTheFailureGoesToTheCallback) {
  XELDESTROYEC(dst);
  dst = XELCREATEEC(0, Resolver, nullptr, 0);
  ASSERT_EQ(FUNDEFINEFUNCTIONS(dst), 1);
  auto b = Block({{"7", "First"}, {"1 +* 2", "Bad"}});
  EXPECT_EQ(Load(b, {}, CountReport), 0);
  EXPECT_EQ(g_reports, 1);
  EXPECT_TRUE(Formulas().empty());
}

}  // namespace
