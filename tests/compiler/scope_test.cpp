// Scopes: the stack and its saved frame (with its bounds), the context of an item, and the
// lookup from the innermost scope out through class hierarchies.
#include <string>
#include <vector>

#include "compiler/clsname.h"
#include "compiler/scope.h"
#include "compiler/symtab.h"
#include "outline/attr.h"
#include "outline/itype.h"
#include "outline/tree.h"
#include "platform/win/kernel/kernel.h"
#include "tests/compiler/compiler_fixture.h"

namespace {

class ScopeTest : public CompilerOutlineTest {
 protected:
  // A declared item: inserted, then declared in scope with the storage class.
  HITEM Declare(HITEM parent, WORD type, const char* text, HITEM scope, BYTE storage) {
    HITEM item = Insert(parent, type, text);
    SymSetDeclareContext(scope, storage, FALSE);
    EXPECT_EQ(SymDeclareOutlineItem(item), SYM_DECLARED) << text;
    return item;
  }
  // The item of the entry a lookup finds, 0 when none.
  static HITEM Found(const char* name) {
    BYTE e[SYM_ENTRY_COPY];
    return SymLookupInScopes(name, e) ? GetDword(e, entItem) : 0;
  }
};

TEST_F(ScopeTest, StackFrameAndTheirBounds) {
  SymResetScopes();
  EXPECT_EQ(SymScopeTop(), 0);
  EXPECT_EQ(SymScopeEntry(0), 0u);
  for (int i = 1; i < SYM_SCOPE_DEPTH; i++) EXPECT_TRUE(SymPushScope((HITEM)(0x10000 + i)));
  EXPECT_EQ(SymCurrentScopeItem(), (HITEM)(0x10000 + 9));
  // The eleventh entry is refused and the stack is left as it was.
  EXPECT_FALSE(SymPushScope(0x20000));
  EXPECT_EQ(SymScopeTop(), 9);
  EXPECT_EQ(SymCurrentScopeItem(), (HITEM)(0x10000 + 9));

  SymResetScopes();
  SymPushScope(0x10001);
  ASSERT_TRUE(SymPushScopeFrame());
  EXPECT_FALSE(SymPushScopeFrame());   // one saved frame only
  EXPECT_EQ(SymScopeBase(), 1);
  EXPECT_FALSE(SymPopScope());         // the new frame is empty
  EXPECT_TRUE(SymPushScope(0x10002));
  EXPECT_TRUE(SymPopScope());
  EXPECT_EQ(SymCurrentScopeItem(), (HITEM)0x10002);   // not changed by a pop to an empty frame
  ASSERT_TRUE(SymPopScopeFrame());
  EXPECT_FALSE(SymPopScopeFrame());
  EXPECT_EQ(SymScopeBase(), -1);
  EXPECT_EQ(SymScopeTop(), 1);
  EXPECT_EQ(SymCurrentScopeItem(), (HITEM)0x10001);
}

TEST_F(ScopeTest, LocalsHideWindowVariablesWhichHideGlobals) {
  HITEM form = Insert(app, ITYP_FormWindow, "frmMain");
  HITEM fn = Insert(OutlFindChild(form, ITYP_WindowFunctions, FALSE), ITYP_IntFunName, "fnGo");
  HITEM global = Declare(variables, ITYP_NumberVar, "nX", 0, 4);
  HITEM onlyGlobal = Declare(variables, ITYP_StringVar, "sName", 0, 4);
  HITEM windowVar = Declare(OutlFindChild(form, ITYP_FormVariables, FALSE), ITYP_NumberVar, "nX", form, 3);
  HITEM windowOnly = Declare(OutlFindChild(form, ITYP_FormVariables, FALSE), ITYP_NumberVar, "nW", form, 3);
  HITEM local = Declare(OutlFindChild(fn, ITYP_IntLocals, FALSE), ITYP_NumberVar, "nX", fn, 1);
  ASSERT_TRUE(SymFreezeTable());

  struct Case {
    const char* name;
    int depth;   // 0 global, 1 in the form, 2 in its function
    HITEM found;
  };
  const Case kCases[] = {
      {"nX", 2, local}, {"nX", 1, windowVar}, {"nX", 0, global}, {"nW", 2, windowOnly},
      {"nW", 0, 0}, {"sName", 2, onlyGlobal}, {"nx", 2, 0}, {"nNone", 2, 0},
  };
  for (const Case& c : kCases) {
    SymResetScopes();
    if (c.depth >= 1) SymPushScope(form);
    if (c.depth >= 2) SymPushScope(fn);
    EXPECT_EQ(Found(c.name), c.found) << c.name << " at depth " << c.depth;
  }

  // The run time's lookup finds globals only, wherever the scopes stand, and leaves them.
  SymResetScopes();
  SymPushScope(form);
  SymPushScope(fn);
  BYTE e[SYM_ENTRY_COPY];
  ASSERT_TRUE(SymLookupName("nX", e));
  EXPECT_EQ(GetDword(e, entItem), global);
  EXPECT_FALSE(SymLookupName("nW", e));
  EXPECT_EQ(SymScopeTop(), 2);
  EXPECT_EQ(Found("nX"), local);

  // The context of an item inside the function.
  HITEM stmt = Insert(OutlFindChild(fn, ITYP_DoActions, FALSE), ITYP_SetStmt, "nX = 1");
  SymSetContextItem(stmt);
  EXPECT_EQ(SymScopeTop(), 2);
  EXPECT_EQ(SymScopeEntry(1), form);
  EXPECT_EQ(SymScopeEntry(2), fn);
  EXPECT_EQ(SymContext()->windowObject, form);
  EXPECT_EQ(SymContext()->topWindow, form);
  EXPECT_EQ(SymContext()->cls, 0u);
  EXPECT_EQ(Found("nX"), local);
}

// A name declared in many scopes: the lookup finds the innermost one however many entries the
// name has, and leaves the cursor on it (its symbol number names that entry).
TEST_F(ScopeTest, ANameOfManyScopes) {
  HITEM fns = OutlFindChild(globals, ITYP_IntFunctions, FALSE);
  HITEM global = Declare(variables, ITYP_NumberVar, "nI", 0, 4);
  for (int count : {3, (int)SYM_MATCH_MAX, (int)SYM_MATCH_MAX + 4}) {
    SCOPED_TRACE(count);
    std::vector<std::pair<HITEM, HITEM>> fnLocal;
    for (int i = (int)fnLocal.size(); i < count; i++) {
      HITEM fn = Insert(fns, ITYP_IntFunName, ("fn" + std::to_string(count) + "_" + std::to_string(i)).c_str());
      fnLocal.push_back({fn, Declare(OutlFindChild(fn, ITYP_IntLocals, FALSE), ITYP_NumberVar, "nI", fn, 1)});
    }
    ASSERT_TRUE(SymFreezeTable());
    for (auto [fn, local] : {fnLocal.front(), fnLocal.back()}) {
      SymResetScopes();
      SymPushScope(fn);
      EXPECT_EQ(Found("nI"), local);
      WORD number = SymCurrentNumber();
      BYTE e[SYM_ENTRY_COPY];
      ASSERT_TRUE(SymFindInScope("nI", fn, e));
      EXPECT_EQ(number, SymCurrentNumber());
    }
    SymResetScopes();
    EXPECT_EQ(Found("nI"), global);
    SymFreeTables();
    // The next round declares the global again.
    SymSetDeclareContext(0, 4, FALSE);
    ASSERT_EQ(SymDeclareOutlineItem(global), SYM_DECLARED);
  }
}

TEST_F(ScopeTest, ClassHierarchies) {
  HITEM a = ClassDef(ITYP_ClassFormWindow, "clsA");
  HITEM b = ClassDef(ITYP_ClassFormWindow, "clsB");
  HITEM c = ClassDef(ITYP_ClassFormWindow, "clsC", {"clsA", "clsB"});
  HITEM d = ClassDef(ITYP_ClassFormWindow, "clsD", {"clsC"});
  HITEM aVars = OutlFindChild(a, ITYP_InstanceVars, FALSE);
  HITEM bVars = OutlFindChild(b, ITYP_InstanceVars, FALSE);
  HITEM inA = Declare(aVars, ITYP_NumberVar, "nShared", a, 5);
  Declare(bVars, ITYP_NumberVar, "nShared", b, 5);
  HITEM onlyA = Declare(aVars, ITYP_NumberVar, "nOnlyA", a, 5);
  HITEM global = Declare(variables, ITYP_NumberVar, "nOnlyA", 0, 4);
  HITEM form = Insert(app, ITYP_FormWindow, "frmMain");
  ASSERT_TRUE(ClsSetItemClassName(form, "clsD"));
  ASSERT_TRUE(SymFreezeTable());

  SymResetScopes();
  SymPushScope(a);
  EXPECT_EQ(Found("nShared"), inA);   // its own scope
  SymResetScopes();
  SymPushScope(d);
  EXPECT_EQ(Found("nOnlyA"), onlyA);  // through clsC, then clsA, before the global
  g_boxes.clear();
  EXPECT_EQ(Found("nShared"), 0u);     // through clsA and clsB, both direct bases of clsC
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0],
            "Symbol, nShared, is redundantly inherited by class, clsC, from base classes, clsA and clsB.");

  // A class-based window at the outermost visible position searches its class.
  SymResetScopes();
  ASSERT_TRUE(SymPushScopeFrame());
  SymPushScope(form);
  EXPECT_EQ(Found("nOnlyA"), onlyA);
  SymPopScopeFrame();
  // Directly above the global scope it is outermost too.
  SymResetScopes();
  SymPushScope(form);
  EXPECT_EQ(Found("nOnlyA"), onlyA);
  // Not at the outermost position: the window's scope alone, then the global.
  SymResetScopes();
  SymPushScope(variables);
  SymPushScope(form);
  EXPECT_EQ(Found("nOnlyA"), global);
  ASSERT_NE(c, 0u);
}

// Lookups kept for the open scopes answer as the lookup itself does: the entry, the cursor left
// on it (its symbol number) and the report of a redundant inheritance, when the scopes change
// and after the table is built again.
TEST_F(ScopeTest, KeptLookupsAnswerAsTheLookup) {
  HITEM a = ClassDef(ITYP_ClassFormWindow, "clsA");
  HITEM b = ClassDef(ITYP_ClassFormWindow, "clsB");
  HITEM c = ClassDef(ITYP_ClassFormWindow, "clsC", {"clsA", "clsB"});
  HITEM aVars = OutlFindChild(a, ITYP_InstanceVars, FALSE);
  Declare(aVars, ITYP_NumberVar, "nShared", a, 5);
  Declare(OutlFindChild(b, ITYP_InstanceVars, FALSE), ITYP_NumberVar, "nShared", b, 5);
  Declare(aVars, ITYP_NumberVar, "nX", a, 5);
  HITEM form = Insert(app, ITYP_FormWindow, "frmMain");
  ASSERT_TRUE(ClsSetItemClassName(form, "clsC"));
  HITEM fn = Insert(OutlFindChild(form, ITYP_WindowFunctions, FALSE), ITYP_IntFunName, "fnGo");
  HITEM global = Declare(variables, ITYP_NumberVar, "nX", 0, 4);
  Declare(variables, ITYP_StringVar, "sName", 0, 4);
  Declare(OutlFindChild(form, ITYP_FormVariables, FALSE), ITYP_NumberVar, "nW", form, 3);
  Declare(OutlFindChild(fn, ITYP_IntLocals, FALSE), ITYP_NumberVar, "nX", fn, 1);
  ASSERT_TRUE(SymFreezeTable());

  // The scopes of each step: global, the form, its function, the class, the form in a frame.
  auto open = [&](int scopes) {
    SymResetScopes();
    if (scopes == 4) SymPushScopeFrame();
    if (scopes == 1 || scopes == 2 || scopes == 4) SymPushScope(form);
    if (scopes == 2) SymPushScope(fn);
    if (scopes == 3) SymPushScope(c);
  };
  const std::pair<int, const char*> kSteps[] = {
      {2, "nX"}, {2, "nW"}, {1, "nX"}, {0, "nX"}, {2, "nX"}, {1, "nW"}, {0, "nW"}, {3, "nX"},
      {3, "nShared"}, {4, "nX"}, {4, "sName"}, {2, "sName"}, {0, "nNone"}, {3, "nShared"},
  };
  struct Answer {
    HITEM item;
    WORD number;
    size_t boxes;
    bool operator==(const Answer&) const = default;
  };
  // Each step twice, with the cursor moved in between.
  auto run = [&] {
    std::vector<Answer> out;
    for (auto [scopes, name] : kSteps) {
      open(scopes);
      for (int twice = 0; twice < 2; twice++) {
        g_boxes.clear();
        HITEM item = Found(name);
        out.push_back({item, item ? SymCurrentNumber() : (WORD)0, g_boxes.size()});
        BYTE e[SYM_ENTRY_COPY];
        SymFindInScope("sName", 0, e);
      }
    }
    return out;
  };
  // The scopes changed one push or pop at a time between lookups (no reset): R reset, F push
  // the form, N its function, C the class, P pop, S open a frame, U close it, other a lookup.
  auto move = [&] {
    const char* const kMoves[] = {"R", "F", "nX", "N", "nX", "P", "nX", "N", "nX", "S", "nX", "F", "nX",
                                  "U", "nX", "P", "P", "nX", "C", "nShared", "P", "nShared", "nW"};
    std::vector<Answer> out;
    for (const char* m : kMoves) {
      switch (m[0]) {
        case 'R': SymResetScopes(); continue;
        case 'F': SymPushScope(form); continue;
        case 'N': SymPushScope(fn); continue;
        case 'C': SymPushScope(c); continue;
        case 'P': SymPopScope(); continue;
        case 'S': SymPushScopeFrame(); continue;
        case 'U': SymPopScopeFrame(); continue;
        default: break;
      }
      g_boxes.clear();
      HITEM item = Found(m);
      out.push_back({item, item ? SymCurrentNumber() : (WORD)0, g_boxes.size()});
    }
    return out;
  };
  const std::vector<Answer> walked = run(), moved = move();
  EXPECT_EQ(walked[0].item, walked[8].item);   // the function's nX, also after other scopes
  EXPECT_EQ(walked[6].item, global);
  EXPECT_EQ(walked[17].boxes, 1u);             // nShared in clsC: reported each time
  EXPECT_NE(moved[1].item, moved[2].item);     // the function's nX, then the form's class's
  SymCacheLookups(TRUE);
  EXPECT_EQ(run(), walked);
  EXPECT_EQ(move(), moved);
  // The table built again without the function's local, the scopes left open: its nX is now
  // the form's class's.
  open(2);
  EXPECT_EQ(Found("nX"), walked[0].item);
  SymFreeTables();
  SymSetDeclareContext(0, 4, FALSE);
  ASSERT_EQ(SymDeclareOutlineItem(global), SYM_DECLARED);
  SymSetDeclareContext(a, 5, FALSE);
  HITEM aX = OutlGetFirstChild(aVars);
  while (aX && std::string(AttrGetItemValueText(aX, ATTR_OWN, FALSE, nullptr)) != "nX") aX = OutlGetNextSibling(aX);
  ASSERT_EQ(SymDeclareOutlineItem(aX), SYM_DECLARED);
  ASSERT_TRUE(SymFreezeTable());
  EXPECT_EQ(Found("nX"), aX);
  SymCacheLookups(FALSE);
  EXPECT_EQ(Found("nX"), aX);
}

TEST_F(ScopeTest, CircularBasesEndTheSearch) {
  HITEM a = ClassDef(ITYP_ClassFunction, "clsA", {"clsB"});
  ClassDef(ITYP_ClassFunction, "clsB", {"clsA"});
  ASSERT_NE(a, 0u);
  Declare(variables, ITYP_NumberVar, "nX", 0, 4);
  ASSERT_TRUE(SymFreezeTable());
  SymResetScopes();
  SymPushScope(a);
  EXPECT_NE(Found("nX"), 0u);
  EXPECT_EQ(Found("nY"), 0u);
}

}  // namespace
