// The frame against the application's Design-time Settings and the session's end: the stored
// place and state applied when an application opens (without being written back meanwhile),
// moves and sizes written as inches, and the exit clean-up run by WM_ENDSESSION.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "editor/oed.h"
#include "editor/view.h"
#include "outline/attr.h"
#include "outline/doc.h"
#include "outline/itype.h"
#include "outline/tree.h"
#include "platform/win/testing/testing.h"
#include "tests/appfile/testfiles.h"
#include "tests/editor/started.h"

namespace {


void Replace(std::string* text, const std::string& from, const std::string& to) {
  size_t at = text->find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text->replace(at, from.size(), to);
}

// forms.apt with the frame's place and state of the Design-time Settings replaced.
std::string FormsWithFrame(const char* name, const char* left, const char* top, const char* width,
                           const char* height, const char* state) {
  std::vector<BYTE> bytes = ReadAll(std::string(FDX_SOURCE_DIR) + "/samples/forms.apt");
  std::string text(bytes.begin(), bytes.end());
  std::string from = "\t\tOutline Window Location and Size\r\n\t\t\tLeft:   Default\r\n\t\t\tTop:    Default\r\n"
                     "\t\t\tWidth:  Default\r\n\t\t\tHeight: Default\r\n\t\tOutline Window State: Normal\r\n";
  std::string to = std::string("\t\tOutline Window Location and Size\r\n\t\t\tLeft:   ") + left +
                   "\r\n\t\t\tTop:    " + top + "\r\n\t\t\tWidth:  " + width + "\r\n\t\t\tHeight: " + height +
                   "\r\n\t\tOutline Window State: " + state + "\r\n";
  Replace(&text, from, to);
  std::string path = std::string(testing::TempDir()) + "frame_" + std::to_string(getpid()) + "_" + name;
  FILE* f = fopen(path.c_str(), "wb");
  fwrite(text.data(), 1, text.size(), f);
  fclose(f);
  return path;
}

HITEM Design(WORD type) { return OutlFindPath(0, {ITYP_Application, ITYP_DesignOptions, type, 0}); }

std::string Coord(WORD type) {
  HITEM place = Design(ITYP_OutlinePosition);
  HITEM c = place ? OutlFindChild(place, type, FALSE) : 0;
  char buf[64] = "";
  if (c) AttrCopyValueText(c, ATTR_OWN, buf, sizeof buf);
  return buf;
}

int State() {
  WORD len = 0;
  const BYTE* v = AttrFind(Design(ITYP_OutlineState), ATAG_LIST, &len);
  return v && len == 2 ? (int)GetWord(v, 0) : -1;
}

class Frame : public StartedIde {};

TEST_F(Frame, TheStoredPlaceAndStateComeBackWithTheApplication) {
  HWND frame = OedFrameWindow();
  // 1" is 70 pixels across and 96 down at the design character size.
  std::string path = FormsWithFrame("placed.apt", "1.0\"", "0.5\"", "8.0\"", "5.0\"", "Normal");
  ASSERT_EQ(OedFileOpen(path.c_str(), 0, 0), 1);
  TstPump();
  RECT rc;
  GetWindowRect(frame, &rc);
  EXPECT_EQ(rc.left, 70);
  EXPECT_EQ(rc.top, 48);
  EXPECT_EQ(rc.right - rc.left, 560);
  EXPECT_EQ(rc.bottom - rc.top, 480);
  EXPECT_FALSE(IsZoomed(frame));
  EXPECT_EQ(Coord(ITYP_WindowLeft), "1.0\"");   // applying wrote nothing back

  std::string maxed = FormsWithFrame("maxed.apt", "Default", "Default", "Default", "Default", "Maximized");
  ASSERT_EQ(OedFileOpen(maxed.c_str(), 0, 0), 1);
  TstPump();
  EXPECT_TRUE(IsZoomed(frame));
  EXPECT_EQ(State(), 0);
  EXPECT_EQ(Coord(ITYP_WindowWidth), "Default");
  // A normal application restores the frame again.
  ASSERT_EQ(OedFileOpen(path.c_str(), 0, 0), 1);
  TstPump();
  EXPECT_FALSE(IsZoomed(frame));
  EXPECT_FALSE(IsIconic(frame));
  remove(path.c_str());
  remove(maxed.c_str());
}

TEST_F(Frame, MovesAndSizesAreWrittenInInches) {
  HWND frame = OedFrameWindow();
  MoveWindow(frame, 140, 96, 700, 480, TRUE);
  EXPECT_EQ(Coord(ITYP_WindowLeft), "2.0\"");
  EXPECT_EQ(Coord(ITYP_WindowTop), "1.0\"");
  EXPECT_EQ(Coord(ITYP_WindowWidth), "10.0\"");
  EXPECT_EQ(Coord(ITYP_WindowHeight), "5.0\"");
  // Maximised, the place stays the last normal one.
  ShowWindow(frame, SW_MAXIMIZE);
  EXPECT_EQ(Coord(ITYP_WindowWidth), "10.0\"");
  EXPECT_EQ(State(), 0);
}

TEST_F(Frame, ADoubleClickOnAMaximisedViewsMenuIconClosesIt) {
  HITEM app = OutlFindChild(OutlDocRoot(), ITYP_Application, FALSE);
  HITEM globals = OutlFindChild(app, ITYP_Globals, FALSE);
  HWND view = OedCreateView("Global Declarations", globals);
  ASSERT_NE(view, 0);
  ASSERT_EQ(OedCountViews(), 2);
  ShowWindow(view, SW_MAXIMIZE);
  TstPump();
  HWND frame = OedFrameWindow();
  RECT rc = TstWindowRect(frame);
  POINT icon = {rc.left + GetSystemMetrics(SM_CXFRAME) + 2,
                rc.top + GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME) + 2};
  // Beside the icon nothing closes; on it the view goes.
  SendMessage(frame, WM_NCLBUTTONDBLCLK, HTMENU, MAKELONG(icon.x + 200, icon.y));
  TstPump();
  EXPECT_EQ(OedCountViews(), 2);
  SendMessage(frame, WM_NCLBUTTONDBLCLK, HTMENU, MAKELONG(icon.x, icon.y));
  TstPump();
  EXPECT_EQ(OedCountViews(), 1);
  EXPECT_FALSE(IsWindow(view));
}

// The tool bar's report writer and query tool are programs of their own: started when the path
// finds them, else box 2750.
TEST_F(Frame, TheToolBarStartsTheReportWriterAndQueryToolOrSaysTheyAreMissing) {
  std::string dir = std::string(testing::TempDir()) + "fdxide_tools_" + std::to_string(getpid());
  ASSERT_EQ(system(("rm -rf " + dir + " && mkdir -p " + dir).c_str()), 0);
  std::string ran = dir + "/ran";
  FILE* f = fopen((dir + "/pagin20").c_str(), "w");
  ASSERT_NE(f, nullptr);
  fprintf(f, "#!/bin/sh\necho pagin20 > %s\n", ran.c_str());
  fclose(f);
  chmod((dir + "/pagin20").c_str(), 0755);
  std::string path = getenv("PATH") ? getenv("PATH") : "";
  setenv("PATH", (dir + ":/usr/bin:/bin").c_str(), 1);
  Boxes().clear();
  OedCommand(OedFrameWindow(), 841, 0);
  OedCommand(OedFrameWindow(), 842, 0);
  setenv("PATH", path.c_str(), 1);
  ASSERT_EQ(Boxes().size(), 1u);  // only the query tool is missing
  EXPECT_NE(Boxes()[0].find("Unable to locate the requested application."), std::string::npos) << Boxes()[0];
  for (int i = 0; i < 200 && access(ran.c_str(), F_OK) != 0; i++) usleep(10000);
  EXPECT_EQ(access(ran.c_str(), F_OK), 0);
  system(("rm -rf " + dir).c_str());
}

int g_cleanups;
TEST_F(Frame, TheSessionsEndRunsTheExitCleanUp) {
  g_cleanups = 0;
  OedSetExitCleanup([] { g_cleanups++; });
  SendMessage(OedFrameWindow(), WM_ENDSESSION, FALSE, 0);
  EXPECT_EQ(g_cleanups, 0);   // another program refused: the session goes on
  SendMessage(OedFrameWindow(), WM_ENDSESSION, TRUE, 0);
  EXPECT_EQ(g_cleanups, 1);
  OedSetExitCleanup(nullptr);
}

}  // namespace
