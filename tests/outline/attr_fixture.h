// A small application outline for the attribute, class store, inheritance and change-note
// tests: an Application Description with its default children, into which tests insert the
// windows and classes they need. Error boxes are recorded instead of shown.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "outline/attr.h"
#include "outline/classstore.h"
#include "outline/doc.h"
#include "outline/itype.h"
#include "outline/tree.h"
#include "shell/lowmem.h"

// Builds a fresh outline for each test and offers helpers that insert items and read their values.
// SetUp loads the item types before it makes an item, makes the new outline current and keeps app
// and globals, under which Window and ClassDef insert. TearDown frees the outlines a test added to
// others, then its own, and puts the earlier error handler back.
class AttrOutline : public ::testing::Test {
 protected:
  // Static because the error handler is a plain function with no fixture to reach.
  static std::vector<WORD>& Errors() {
    static std::vector<WORD> errors;
    return errors;
  }
  static void Record(HWND, WORD id) { Errors().push_back(id); }

  void SetUp() override {
    Errors().clear();
    prevError = MemSetErrorBoxHandler(Record);
    ASSERT_TRUE(ItypLoad());
    outline = DocNew(0, TRUE, FALSE);
    ASSERT_NE(outline, 0);
    DocSetCurrent(outline);
    app = OutlInsertItem(OutlDocRoot(), 0, ITYP_Application, nullptr, TRUE, TRUE, FALSE);
    ASSERT_NE(app, 0u);
    globals = OutlFindChild(app, ITYP_Globals, FALSE);
    ASSERT_NE(globals, 0u);
    // Set anew for each test, as a test may change this shared size. 8 x 16 gives 80 pixels per
    // inch across and 96 down.
    AttrSetDesignCharSize({8, 16});
  }
  void TearDown() override {
    for (HOUTLINE h : others) DocFree(h);
    DocFree(outline);
    MemSetErrorBoxHandler(prevError);
  }

  HITEM Insert(HITEM parent, WORD type, const char* value = nullptr) {
    HITEM item = OutlInsertItem(parent, OutlGetLastChildRaw(parent), type, nullptr, TRUE, TRUE, FALSE);
    EXPECT_NE(item, 0u) << "type " << type;
    if (item && value) {
      EXPECT_TRUE(AttrSetValueText(item, ATTR_OWN, value, 0, FALSE));
    }
    return item;
  }
  HITEM Window(WORD type, const char* name) { return Insert(app, type, name); }
  // Bases are given by name and inserted in that order under the class's DerivedFrom section.
  HITEM ClassDef(WORD type, const char* name, std::vector<const char*> bases = {}) {
    HITEM defs = OutlFindChild(globals, ITYP_ClassDefines, FALSE);
    EXPECT_NE(defs, 0u);
    HITEM c = Insert(defs, type, name);
    HITEM derived = OutlFindChild(c, ITYP_DerivedFrom, FALSE);
    for (const char* b : bases) Insert(derived, ITYP_BaseClassRef, b);
    return c;
  }
  std::string Text(HITEM item, WORD type, BOOL display = FALSE) {
    WORD len = 0;
    const char* t = AttrGetItemValueText(item, type, display, &len);
    return std::string(t, len);
  }
  WORD StoreList(HITEM item, WORD attrType) {
    BYTE b[2] = {0, 0};
    AttrClassStoreGet(item, attrType, ATAG_LIST, b, 2);
    return GetWord(b, 0);
  }

  HOUTLINE outline = 0;
  std::vector<HOUTLINE> others;
  HITEM app = 0, globals = 0;
  MemErrorBoxFn prevError = nullptr;
};
