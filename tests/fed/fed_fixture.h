// Fixtures of the form engine's tests: the headless screen with the standard and "Tv" controls,
// the engine started, and helpers that make engine windows of a type in run or design mode.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "fed/procs.h"
#include "outline/attr.h"
#include "outline/doc.h"
#include "outline/itype.h"
#include "outline/tree.h"
#include "fed/wob.h"
#include "fed/wspec.h"
#include "platform/pellix/pellix.h"
#include "platform/win/controls/controls.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/testing/testing.h"
#include "platform/win/user/user.h"

// A plain window of a class of the test's own (registered on first use) with its procedure.
inline HWND FedTestWindow(const char* className, decltype(WNDCLASS::lpfnWndProc) proc, int width, int height) {
  WNDCLASS wc = {};
  wc.lpfnWndProc = proc;
  wc.hInstance = KrnProgramInstance();
  wc.lpszClassName = className;
  RegisterClass(&wc);
  return CreateWindow(className, "", WS_OVERLAPPED, 0, 0, width, height, 0, 0, KrnProgramInstance(), nullptr);
}

class FedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TstBegin();
    CtlRegisterClasses(KrnProgramInstance());
    PlxStartup(KrnProgramInstance());
    ASSERT_TRUE(FedStartup(KrnProgramInstance(), 0, 0));
    ASSERT_TRUE(WobInitialize(FALSE));
  }
  void TearDown() override {
    TstEnd();
    WobTerminate();
    FedShutdown();
  }
  // A top-level engine window of a class (a form unless said otherwise).
  HWND Top(WORD type, BOOL run, const char* cls = nullptr, DWORD style = WS_OVERLAPPEDWINDOW) {
    params_ = {type, (WORD)(run ? WCP_RUNMODE : 0), nullptr};
    char name[40];
    if (!cls) WobClassNameOfType(type, 0, name);
    return CreateWindow(cls ? cls : name, "", style, 10, 10, 300, 200, 0, 0, KrnProgramInstance(), &params_);
  }
  // A control of a type inside a parent.
  HWND Control(HWND parent, WORD type, DWORD style = 0, int id = 100) {
    char name[40];
    WobClassNameOfType(type, 0, name);
    WobCreateParams p = {type, 0, nullptr};
    return CreateWindow(name, "", WS_CHILD | WS_VISIBLE | style, 5, 5, 80, 20, parent, (HMENU)(uintptr_t)id,
                        KrnProgramInstance(), &p);
  }
  // The screen pixel at a client point of a window; a window painted at once.
  COLORREF At(HWND hwnd, int x, int y) {
    POINT p = TstClientToScreen(hwnd, x, y);
    return TstScreenPixel(p.x, p.y);
  }
  void Show(HWND hwnd) {
    InvalidateRect(hwnd, nullptr, TRUE);
    UpdateWindow(hwnd);
  }
  // A shown design form, and controls placed in it at rectangles of its client area.
  HWND Form() {
    HWND form = Top(kObjForm, FALSE);
    ShowWindow(form, SW_SHOW);
    UpdateWindow(form);
    return form;
  }
  HWND PutControl(HWND form, WORD type, RECT r, int id) {
    HWND c = Control(form, type, 0, id);
    SetWindowPos(c, 0, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    return c;
  }
  RECT InParent(HWND c) {
    RECT r;
    WobGetRectInParent(c, &r);
    return r;
  }
  // A press held past half the double-click time, one move, the release (screen points).
  void SlowDrag(POINT a, POINT b) {
    TstMouseDown(a.x, a.y);
    TstRunClock(400);
    TstMouseMove(b.x, b.y);
    TstMouseUp(b.x, b.y);
    TstPump();
  }
  WobCreateParams params_ = {};
};

// An application outline built item by item, with the engine started.
class FedItemTest : public FedTest {
 protected:
  void SetUp() override {
    FedTest::SetUp();
    ASSERT_TRUE(ItypLoad());
    AttrSetDesignCharSize({8, 16});
    outline_ = DocNew(0, TRUE, FALSE);
    ASSERT_NE(outline_, 0);
    DocSetCurrent(outline_);
    app_ = OutlInsertItem(OutlDocRoot(), 0, ITYP_Application, nullptr, TRUE, TRUE, FALSE);
    ASSERT_NE(app_, 0u);
  }
  void TearDown() override {
    AttrCacheClear();
    FedTest::TearDown();
    if (outline_) DocFree(outline_);
  }
  HITEM Insert(HITEM parent, WORD type, const char* value = nullptr) {
    HITEM item = OutlInsertItem(parent, OutlGetLastChildRaw(parent), type, nullptr, TRUE, TRUE, FALSE);
    EXPECT_NE(item, 0u) << "type " << type;
    if (item && value) {
      EXPECT_TRUE(AttrSetValueText(item, ATTR_OWN, value, 0, FALSE)) << value;
    }
    return item;
  }
  // "#n" stores the choice value n itself, "=n" the number n (choice 0), "$text" the text.
  void Set(HITEM item, WORD attrType, const char* text) {
    if (text[0] == '=' || text[0] == '$') {
      BYTE b[2] = {0, 0};
      EXPECT_TRUE(AttrSetEx(item, attrType, ATAG_LIST, b, 2)) << attrType;
      if (text[0] == '=') {
        SetWord(b, 0, (WORD)atoi(text + 1));
        EXPECT_TRUE(AttrSetEx(item, attrType, ATAG_INT, b, 2)) << attrType;
      } else {
        EXPECT_TRUE(AttrSetEx(item, attrType, ATAG_TEXT, text + 1, (WORD)strlen(text + 1))) << attrType;
      }
      return;
    }
    if (text[0] == '#') {
      BYTE b[2];
      SetWord(b, 0, (WORD)atoi(text + 1));
      EXPECT_TRUE(AttrSetEx(item, attrType, ATAG_LIST, b, 2)) << attrType;
      return;
    }
    EXPECT_TRUE(AttrSetValueText(item, attrType, text, 0, FALSE)) << attrType << " " << text;
  }
  // A control under a window's contents list, with attribute texts.
  HITEM Child(HITEM window, WORD type, const char* name = nullptr,
              std::initializer_list<std::pair<WORD, const char*>> attrs = {}) {
    HITEM list = OutlFindChild(window, ItypChildListType(OutlItemType(window)), FALSE);
    EXPECT_NE(list, 0u);
    HITEM c = Insert(list, type, name);
    for (auto& a : attrs) Set(c, a.first, a.second);
    return c;
  }
  HITEM Window(WORD type, const char* name, std::initializer_list<std::pair<WORD, const char*>> attrs = {}) {
    HITEM w = Insert(app_, type, name);
    for (auto& a : attrs) Set(w, a.first, a.second);
    return w;
  }
  HOUTLINE outline_ = 0;
  HITEM app_ = 0;
};
