// Message boxes: the buttons of each set, the answer a script gives, the default button, the
// answer of a box nobody answers, Escape, the task-modal disabling and the owner's colours.
#include <algorithm>

#include "tests/dialogs/dlgtest.h"

using namespace dlgtest;

namespace {

// Runs message boxes without a user and checks what each one showed, disabled and returned. A case
// usually registers a callback with DlgSetScriptedAnswer; the callback notes the box's state in a
// struct owned by the case and returns the button to press, so the assertions after MessageBox
// look at what was seen while the box was up. The struct therefore has to outlive the call. Other
// cases type a key through a modal script, or set no script and let the box end by itself.
struct Seen {
  int answer = 0;
  std::vector<int> buttons;
  int focusId = 0;
  std::string text, caption;
  UINT style = 0;
  bool ownerDisabled = false;
  HWND owner = 0;
  HWND other = 0;
  bool otherDisabled = false;
};

int Answer(HWND hBox, LPCSTR text, LPCSTR caption, UINT style, void* ctx) {
  Seen* s = (Seen*)ctx;
  // One record may serve several boxes in turn; without this the ids of the second would be added
  // to those of the first.
  s->buttons.clear();
  // Takes the box's child windows in sibling order. The cases compare the list exactly, so a
  // missing, extra or reordered child fails them.
  for (HWND h = GetWindow(hBox, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) s->buttons.push_back(GetDlgCtrlID(h));
  s->focusId = GetDlgCtrlID(GetFocus());
  s->text = text;
  s->caption = caption;
  s->style = style;
  // Cases that are not about modality leave both handles 0, and the two flags then keep their
  // initial false.
  if (s->owner) s->ownerDisabled = !IsWindowEnabled(s->owner);
  if (s->other) s->otherDisabled = !IsWindowEnabled(s->other);
  return s->answer;
}

}  // namespace

TEST_F(DialogTest, MessageBoxButtonSetsAnswerByScript) {
  struct Case { const char* name; UINT style; std::vector<int> buttons; int answer; };
  const Case kCases[] = {
    {"ok", MB_OK, {IDOK}, IDOK},
    {"ok cancel", MB_OKCANCEL, {IDOK, IDCANCEL}, IDCANCEL},
    {"abort retry ignore", MB_ABORTRETRYIGNORE, {IDABORT, IDRETRY, IDIGNORE}, IDIGNORE},
    {"yes no cancel", MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}, IDNO},
    {"yes no", MB_YESNO | MB_ICONQUESTION, {IDYES, IDNO}, IDYES},
    {"retry cancel", MB_RETRYCANCEL | MB_ICONHAND, {IDRETRY, IDCANCEL}, IDRETRY},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Seen s;
    s.answer = c.answer;
    // The record is local to the pass, so the script is registered again with its new address each
    // time.
    DlgSetScriptedAnswer(Answer, &s);
    EXPECT_EQ(MessageBox(0, "Question?", "Caption", c.style), c.answer);
    EXPECT_EQ(s.buttons, c.buttons);
    EXPECT_EQ(s.text, "Question?");
    EXPECT_EQ(s.caption, "Caption");
    EXPECT_EQ(s.style, c.style);
  }
}

TEST_F(DialogTest, MessageBoxDefaultButtonHasTheFocus) {
  Seen s;
  DlgSetScriptedAnswer(Answer, &s);
  // The script holds a pointer to the record, so an answer set after registering still counts.
  s.answer = IDNO;
  MessageBox(0, "x", nullptr, MB_YESNOCANCEL | MB_DEFBUTTON2);
  EXPECT_EQ(s.focusId, IDNO);
  EXPECT_EQ(s.caption, "Error");   // no caption given
  MessageBox(0, "x", "c", MB_YESNOCANCEL | MB_DEFBUTTON3);
  EXPECT_EQ(s.focusId, IDCANCEL);
}

TEST_F(DialogTest, MessageBoxRefusesAnAnswerItDoesNotOffer) {
  // The script names a button the box lacks: the box stays up, then ends as nobody answered.
  Seen s;
  s.answer = IDRETRY;
  DlgSetScriptedAnswer(Answer, &s);
  EXPECT_EQ(MessageBox(0, "x", "c", MB_OKCANCEL), IDCANCEL);
}

TEST_F(DialogTest, UnansweredMessageBoxTakesEscapeOrDefault) {
  struct Case { const char* name; UINT style; int answer; };
  const Case kCases[] = {
    {"ok only: escape gives ok", MB_OK, IDOK},
    {"cancel present", MB_YESNOCANCEL, IDCANCEL},
    {"no cancel: the default", MB_YESNO | MB_DEFBUTTON2, IDNO},
    {"abort retry ignore: the default", MB_ABORTRETRYIGNORE, IDABORT},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // No script is registered in this case, so the box has to find its own end.
    EXPECT_EQ(MessageBox(0, "x", "c", c.style), c.answer);
  }
  EXPECT_EQ(MessageBox(0, "x", "c", 0x0009), 0);   // no such button set
}

namespace {
BOOL KeyScript(void* ctx) {
  int* step = (int*)ctx;
  // The counter lives in the case and survives between calls: the first call sees 0 and types,
  // later ones see 1 or more and type nothing.
  if ((*step)++) return FALSE;
  TstKeyDown('N', 'n');
  TstKeyUp('N');
  return TRUE;
}
}  // namespace

TEST_F(DialogTest, MessageBoxAnswersItsMnemonics) {
  int step = 0;
  TstSetModalScript(KeyScript, &step);
  // Only the typed N can give IDNO here: the style names no default button, and a box left alone
  // would give IDCANCEL.
  EXPECT_EQ(MessageBox(0, "Save?", "c", MB_YESNOCANCEL), IDNO);
}

TEST_F(DialogTest, MessageBoxModality) {
  HWND owner = CreateWindow("static", "owner", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, 0, 0, 0, nullptr);
  HWND other = CreateWindow("static", "other", WS_POPUP | WS_VISIBLE, 200, 0, 100, 100, 0, 0, 0, nullptr);
  Seen s;
  s.answer = IDOK;
  s.owner = owner;
  s.other = other;
  DlgSetScriptedAnswer(Answer, &s);
  MessageBox(owner, "x", "c", MB_OK | MB_APPLMODAL);
  EXPECT_TRUE(s.ownerDisabled);
  EXPECT_FALSE(s.otherDisabled);
  // The same record is used again; the script overwrites both flags for this second box.
  MessageBox(owner, "x", "c", MB_OK | MB_TASKMODAL);
  EXPECT_TRUE(s.ownerDisabled);
  EXPECT_TRUE(s.otherDisabled);
  // Both windows must be usable again once the box has gone, including the one that was disabled
  // without being the owner.
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_TRUE(IsWindowEnabled(other));
}

namespace {
struct Colouring {
  HBRUSH brush = 0;
  std::vector<std::pair<HWND, WORD>> asked;   // WM_CTLCOLOR the owner received
  COLORREF corner = 0;
};
// A window procedure gets no context pointer, so the record reaches it through this global. Null
// makes the owner treat the message like any other.
Colouring* g_colouring;

LRESULT ColouringOwner(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_CTLCOLOR && g_colouring) {
    g_colouring->asked.push_back({(HWND)LOWORD(l), HIWORD(l)});
    SetTextColor((HDC)w, RGB(255, 255, 255));
    return g_colouring->brush;
  }
  return DefWindowProc(h, msg, w, l);
}

int LookAtBox(HWND hBox, LPCSTR, LPCSTR, UINT, void* ctx) {
  Colouring* c = (Colouring*)ctx;
  // Repaints the box at once, so the pixel read next already has the colour the owner's brush
  // gave.
  RedrawWindow(hBox, nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  POINT p = TstClientToScreen(hBox, 2, 2);
  c->corner = TstScreenPixel(p.x, p.y);
  return IDOK;
}
}  // namespace

TEST_F(DialogTest, MessageBoxAsksItsOwnerForItsColours) {
  WNDCLASS wc = {};
  wc.lpfnWndProc = ColouringOwner;
  wc.lpszClassName = "ColouringOwner";
  RegisterClass(&wc);
  HWND owner = CreateWindow("ColouringOwner", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, 0, 0, 0, nullptr);
  Colouring c;
  c.brush = CreateSolidBrush(RGB(200, 0, 0));
  g_colouring = &c;
  DlgSetScriptedAnswer(LookAtBox, &c);
  EXPECT_EQ(MessageBox(owner, "Coloured", "c", MB_OK), IDOK);
  // Cleared before the ASSERT, which may leave the function while the record is still a local
  // variable.
  g_colouring = nullptr;
  ASSERT_FALSE(c.asked.empty());
  for (auto& a : c.asked) EXPECT_EQ(a.second, CTLCOLOR_MSGBOX);
  EXPECT_EQ(c.corner, RGB(200, 0, 0));
  // Without an owner nobody is asked and the box keeps its own colours.
  Colouring none;
  DlgSetScriptedAnswer(LookAtBox, &none);
  // The owner window of the first part still exists, so a question wrongly sent to it would be
  // recorded here.
  g_colouring = &none;
  MessageBox(0, "Plain", "c", MB_OK);
  g_colouring = nullptr;
  EXPECT_TRUE(none.asked.empty());
  EXPECT_NE(none.corner, RGB(200, 0, 0));
  DeleteObject(c.brush);
}
