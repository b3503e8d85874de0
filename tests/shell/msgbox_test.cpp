// Message boxes by string id: the text, caption and style the box gets, the missing-id text,
// the bounded formatting, and the answers.
#include <gtest/gtest.h>

#include <string>

#include "platform/win/kernel/kernel.h"
#include "resources/fdxids.h"
#include "shell/msgbox.h"

namespace {

// A single global because the box procedure is a plain function with no context argument; Record
// writes here and returns `answer` as the user's choice.
struct Box {
  std::string text, caption;
  UINT style = 0;
  int calls = 0;
  int answer = IDOK;
} g_box;

int Record(HWND, LPCSTR text, LPCSTR caption, UINT style) {
  g_box.text = text;
  g_box.caption = caption;
  g_box.style = style;
  g_box.calls++;
  return g_box.answer;
}

// Puts Record in place of the box procedure, so no box waits for a click, and restores the
// previous one so later tests are not left with Record.
class MsgBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_box = Box();
    previous_ = MsgSetBoxProc(Record);
  }
  void TearDown() override { MsgSetBoxProc(previous_); }
  MsgBoxProc previous_;
};

TEST_F(MsgBoxTest, TextFromTheStringTableWithTheProductAsCaption) {
  // Not part of g_box, so SetUp does not clear it; a 1 left by an earlier test would make the last
  // check pass for nothing.
  g_fMsgBoxShown = 0;
  g_box.answer = IDYES;
  EXPECT_EQ(MsgBoxId(0, IDS_VERSIONMISMATCH, MB_ICONEXCLAMATION), IDYES);
  EXPECT_EQ(g_box.text,
            "A version mismatch has occurred between this application and the file FDXRUN.DLL.");
  EXPECT_EQ(g_box.caption, "Formidex");
  EXPECT_EQ(g_box.style, (UINT)(MB_ICONEXCLAMATION | MB_TASKMODAL));
  EXPECT_EQ(g_fMsgBoxShown, 1);
}

TEST_F(MsgBoxTest, MissingStringShowsItsId) {
  MsgBoxId(0, 19999, MB_OK);
  EXPECT_EQ(g_box.text, "Error ID 19999!");
  EXPECT_EQ(g_box.calls, 1);
}

TEST_F(MsgBoxTest, ErrorBoxIsTaskModalWithTheStopIconAndAnswersZero) {
  // Whatever button the box reports, the caller gets 0.
  for (int answer : {IDOK, IDCANCEL, IDYES}) {
    g_box.answer = answer;
    EXPECT_EQ(MsgErrorBox(0, IDS_NORESWINDOW), 0);
  }
  EXPECT_EQ(g_box.text, "Not enough System Resources to create window.");
  EXPECT_EQ(g_box.style, (UINT)(MB_TASKMODAL | MB_ICONHAND));
}

TEST_F(MsgBoxTest, ArgumentsAreFormattedAndLongTextsCut) {
  // String 2089 takes a far string; a 600-character argument must not run past the text.
  std::string arg(600, 'x');
  MsgBoxId(0, IDS_RUNERRFAULT, MB_YESNO, arg.c_str());
  // 511 characters and the terminator make 512 bytes. The last character being an x shows that the
  // cut fell inside the argument.
  ASSERT_EQ(g_box.text.size(), 511u);
  EXPECT_EQ(g_box.text.rfind("An error has occurred during code execution.", 0), 0u);
  EXPECT_EQ(g_box.text.back(), 'x');
}

TEST(UtilSprintfFar, BoundedByTheBufferAndTheFormatCopy) {
  char out[16];
  EXPECT_EQ(UtilSprintfFar(out, sizeof out, "%s-%d", "abc", 42), 6);
  EXPECT_STREQ(out, "abc-42");
  // 15 characters and the terminator fill the 16 bytes; the result counts what was stored, not the
  // full length.
  EXPECT_EQ(UtilSprintfFar(out, sizeof out, "%s", "a text much longer than the buffer"), 15);
  EXPECT_STREQ(out, "a text much lon");
  // A format longer than 127 characters is cut, not overrun.
  std::string format(200, 'f');
  char wide[300];
  // The 300-byte buffer could hold all 200 characters, so only the limit on the format explains
  // 127.
  EXPECT_EQ(UtilSprintfFar(wide, sizeof wide, format.c_str()), 127);
}

}  // namespace
