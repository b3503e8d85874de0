// View roots and captions: which items may be the root of a view and at which level the New View
// list shows them, the caption made from a root (fixed texts for the containers, the item's name
// or its dotted path inside windows and classes, a "-n" number for further views), finding a root
// again from a caption when views are restored, the numbers of further views, and captions that
// follow renamed roots.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "editor/find.h"
#include "editor/oed.h"
#include "editor/view.h"
#include "outline/attr.h"
#include "outline/itype.h"
#include "outline/tree.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/kernel/resource.h"
#include "platform/win/user/user.h"

namespace {

// The text is the fallback for when the string resource cannot be loaded, so a container still has
// a caption then.
struct FixedCaption {
  WORD type;
  UINT id;
  const char* text;
};
const FixedCaption kFixed[] = {
    {ITYP_Application, 5029, "Application"},        {ITYP_Constants, 5003, "Constants"},
    {ITYP_ExtFunctions, 5028, "External Functions"}, {ITYP_IntFunctions, 5027, "Internal Functions"},
    {ITYP_Variables, 5004, "Variables"},            {ITYP_ClassDefines, 5018, "Classes"},
    {ITYP_NamedPopupMenuList, 5021, "Named Menus"}, {ITYP_Resources, 5030, "Resources"},
};

// Null means the type has no fixed caption. OedClassifyViewRoot uses that answer as its test of
// which children of Globals may be a root, so a row added to kFixed also makes its type a view
// root.
const FixedCaption* FixedOf(WORD type) {
  for (const FixedCaption& f : kFixed)
    if (f.type == type) return &f;
  return nullptr;
}

// Closed ranges of item type numbers. OedFindViewRootByName searches the class list only for a
// root type accepted here, so a type outside the ranges is not found again by name.
BOOL IsClassKind(WORD t) {
  return (t >= 245 && t <= 260) || (t >= 282 && t <= 284) || (t >= 288 && t <= 290) ||
         (t >= 324 && t <= 327);
}

BOOL IsWindowKind(WORD t) {
  return t == ITYP_FormWindow || t == ITYP_TableWindow || t == ITYP_DialogBox ||
         t == ITYP_LumoraTableWindow;
}

// The length comes back separately and is used for the copy, so the text need not end in a NUL. An
// item without a value gives an empty string.
std::string ValueText(HITEM item) {
  WORD len = 0;
  const char* v = AttrGetItemValueText(item, ITYP_OWN_VALUE, FALSE, &len);
  return v ? std::string(v, len) : std::string();
}

HITEM AppItem() { return OutlFindChild(OutlDocRoot(), ITYP_Application, FALSE); }
HITEM Globals() { return OutlFindChild(AppItem(), ITYP_Globals, FALSE); }

// Type 0 accepts every item type, names compare without regard to case, and the first match in
// sibling order wins. A parent of 0 gives 0, which lets callers pass on a failed lookup unchecked.
HITEM ChildNamed(HITEM parent, WORD type, const std::string& name) {
  for (HITEM c = parent ? OutlGetFirstChild(parent) : 0; c; c = OutlGetNextSibling(c))
    if ((!type || OutlItemType(c) == type) && !lstrcmpi(ValueText(c).c_str(), name.c_str())) return c;
  return 0;
}

// Gives at least one part, since an empty string yields one empty part. "Main.Child" gives two
// parts and "a..b" three, the middle one empty; callers choose the path form by this count.
std::vector<std::string> Split(const std::string& s) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t dot = s.find('.', start);
    parts.push_back(s.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
    if (dot == std::string::npos) return parts;
    start = dot + 1;
  }
}

// The window item whose contents or tool bar hold a child table.
HITEM OwnerWindow(HITEM childTable) {
  for (HITEM a = OutlGetParent(childTable); a; a = OutlGetParent(a))
    if (IsWindowKind(OutlItemType(a)) || OutlItemType(a) == ITYP_MDIWindow) return a;
  return 0;
}

}  // namespace

// Both result pointers may be null and are filled even when the answer is FALSE. The order of the
// tests matters: the parent's type is asked before the item's own place, so a function is ranked
// by the section that holds it.
BOOL OedClassifyViewRoot(HITEM item, int* level, BOOL* fixedCaption) {
  int lv = 0;
  BOOL fixed = FALSE, ok = TRUE;
  WORD t = item ? OutlItemType(item) : 0;
  HITEM parent = item ? OutlGetParent(item) : 0;
  WORD pt = parent ? OutlItemType(parent) : 0;
  if (!item) {
    ok = FALSE;
  } else if (t == ITYP_Application) {
    fixed = TRUE;
  } else if (pt == ITYP_Globals) {
    ok = FixedOf(t) != nullptr;
    fixed = ok;
  } else if (pt == ITYP_WindowFunctions) {
    // The parent is only the functions section; the object that owns the functions is one step
    // further up and decides the level.
    HITEM w = OutlGetParent(parent);
    WORD wt = w ? OutlItemType(w) : 0;
    if (wt == ITYP_MDIWindow) lv = 1;
    else if (IsWindowKind(wt)) lv = OutlIsMdiChildItem(w) ? 2 : 1;
    else if (wt == ITYP_ChildTable || wt == ITYP_LumoraChildTable) {
      // Functions of a child table rank one level below those of the window around it: 2 in a
      // top-level window, 3 in a window inside an MDI window.
      HITEM owner = OwnerWindow(w);
      lv = owner && OutlIsMdiChildItem(owner) ? 3 : 2;
    } else ok = FALSE;
  } else if (pt == ITYP_ClassFunctions) {
    lv = 2;
  } else if (pt == ITYP_IntFunctions || pt == ITYP_ClassDefines) {
    lv = 1;
  } else if (OutlIsMdiChildItem(item)) {
    lv = 1;
  } else if ((pt == ITYP_Application && OutlIsTopLevelItem(item)) || t == ITYP_MDIWindow) {
    lv = 0;
  } else {
    ok = FALSE;
  }
  if (level) *level = lv;
  if (fixedCaption) *fixedCaption = fixed;
  return ok;
}

// The search starts with the item itself, so an item that may be a root is its own answer.
HITEM OedNearestViewRoot(HITEM item) {
  for (HITEM a = item; a; a = OutlGetParent(a))
    if (OedClassifyViewRoot(a, nullptr, nullptr)) return a;
  return 0;
}

// Picks one of the fixed caption, label plus value, dotted path or plain value, then adds the view
// number. The result is cut to the buffer, and the length returned is that of the cut text.
int OedViewRootText(HITEM item, int number, char* buffer, int size, BOOL withLabel) {
  if (!buffer || size <= 0) return 0;
  std::string text;
  WORD t = OutlItemType(item);
  HITEM parent = OutlGetParent(item);
  const FixedCaption* fixed = FixedOf(t);
  // The type alone is not enough: apart from the application item, the fixed caption applies only
  // to a container directly below Globals.
  if (fixed && (t == ITYP_Application || (parent && OutlItemType(parent) == ITYP_Globals))) {
    char s[64];
    text = LoadString(KrnProgramInstance(), fixed->id, s, sizeof s) ? s : fixed->text;
  } else if (withLabel) {
    char label[128] = "";
    OutlCopyItemLabel(item, label, sizeof label);
    text = std::string(label) + " " + ValueText(item);
  } else {
    WORD pt = parent ? OutlItemType(parent) : 0;
    BOOL path = (IsWindowKind(t) && t != ITYP_DialogBox && OutlIsMdiChildItem(item)) ||
                pt == ITYP_WindowFunctions || pt == ITYP_ClassFunctions;
    if (!path) {
      text = ValueText(item);
    } else {
      std::vector<std::string> names;
      // Names are gathered from the item upwards and joined in reverse, so "Func" then "Win"
      // become "Win.Func". Sections in between add nothing, which keeps the path in the form
      // OedFindViewRootByName splits.
      for (HITEM a = item; a && OutlItemType(a) != ITYP_Application; a = OutlGetParent(a)) {
        WORD at = OutlItemType(a);
        if (a == item || at == ITYP_IntFunName || ItypIsClassDef(at) || OutlIsWindowObjectItem(a))
          names.push_back(ValueText(a));
      }
      for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (!text.empty()) text += '.';
        text += *it;
      }
    }
  }
  // A negative number means no suffix; "Main" with number 2 becomes "Main-2".
  if (number >= 0) text += "-" + std::to_string(number);
  lstrcpyn(buffer, text.c_str(), size);
  return lstrlen(buffer);
}

BOOL OedRootHasView(HITEM root, HWND* view) {
  for (HWND v : OedViews())
    if (OedViewRoot(v) == root) {
      if (view) *view = v;
      return TRUE;
    }
  if (view) *view = 0;
  return FALSE;
}

// Gives -1 (no suffix) while no view but the main one shows the root. With one unnumbered view,
// count is 1 and highest -1, so the next is 2; with numbers -1 and 2 it is 3. A single view
// numbered 5 gives 6, so a number in use is not given again.
int OedNextViewNumber(HITEM root) {
  int count = 0, highest = -1;
  for (HWND view : OedViews()) {
    if (view == OedMainView()) continue;
    OedView* v = OedViewRecord(view);
    if (!v || v->root != root) continue;
    count++;
    if (v->number > highest) highest = v->number;
  }
  if (!count) return -1;
  return highest + 1 > count + 1 ? highest + 1 : count + 1;
}

// The flags say how the name is to be read, and the number of dotted parts must agree with them.
// For the application and the fixed containers the root type is enough and the name is ignored.
HITEM OedFindViewRootByName(LPCSTR name, WORD rootType, WORD flags) {
  std::string n = name ? name : "";
  HITEM app = AppItem();
  if (!app) return 0;
  if (rootType == ITYP_Application) return app;
  if (FixedOf(rootType)) return OutlFindChild(Globals(), rootType, FALSE);
  std::vector<std::string> parts = Split(n);
  if (IsWindowKind(rootType) || rootType == ITYP_MDIWindow) {
    // "Mdi.Child" is looked up in the contents of the MDI window; otherwise the undivided name is
    // sought directly below the application.
    if ((flags & OVF_IN_MDI) && parts.size() == 2) {
      HITEM mdi = ChildNamed(app, ITYP_MDIWindow, parts[0]);
      return ChildNamed(mdi ? OutlFindChild(mdi, ITYP_MDIContents, FALSE) : 0, rootType, parts[1]);
    }
    return ChildNamed(app, rootType, n);
  }
  if (rootType == ITYP_IntFunName) {
    if ((flags & OVF_CLASS_FUNCTIONS) && parts.size() == 2) {
      HITEM cls = ChildNamed(OutlFindChild(Globals(), ITYP_ClassDefines, FALSE), 0, parts[0]);
      return ChildNamed(cls ? OutlFindChild(cls, ITYP_ClassFunctions, FALSE) : 0, rootType, parts[1]);
    }
    // The last part names the function and the parts before it lead to its window. A count of
    // parts that fits neither form leaves the window 0, and the lookup then gives 0.
    if (flags & OVF_WINDOW_FUNCTIONS) {
      HITEM window = 0;
      if ((flags & OVF_IN_MDI) && parts.size() == 3) {
        HITEM mdi = ChildNamed(app, ITYP_MDIWindow, parts[0]);
        window = ChildNamed(mdi ? OutlFindChild(mdi, ITYP_MDIContents, FALSE) : 0, 0, parts[1]);
      } else if (parts.size() == 2) {
        window = ChildNamed(app, 0, parts[0]);
      }
      return ChildNamed(window ? OutlFindChild(window, ITYP_WindowFunctions, FALSE) : 0, rootType,
                        parts.back());
    }
    return ChildNamed(OutlFindChild(Globals(), ITYP_IntFunctions, FALSE), rootType, n);
  }
  if (IsClassKind(rootType))
    return ChildNamed(OutlFindChild(Globals(), ITYP_ClassDefines, FALSE), rootType, n);
  return 0;
}

HITEM OedFindViewRoot(LPCSTR caption, WORD rootType, WORD flags, short number) {
  std::string c = caption ? caption : "";
  // Only the last dash is cut, and only for a numbered view: "A-B-2" becomes "A-B", while an
  // unnumbered "A-B" keeps its own dash.
  if (number >= 0) {
    size_t dash = c.rfind('-');
    if (dash != std::string::npos) c.resize(dash);
  }
  return OedFindViewRootByName(c.c_str(), rootType, flags);
}

void OedRenameViewsOfItem(HITEM item) {
  BOOL fixed = FALSE;
  if (!OedClassifyViewRoot(item, nullptr, &fixed) || fixed) return;
  BOOL changed = FALSE;
  for (HWND view : OedViews()) {
    OedView* v = OedViewRecord(view);
    if (!v || v->root != item || view == OedMainView()) continue;
    char caption[160];
    OedViewRootText(item, v->number, caption, sizeof caption, FALSE);
    char old[160];
    GetWindowText(view, old, sizeof old);
    // Captions that did not change are skipped, so the search views are refreshed only after a
    // real change.
    if (strcmp(old, caption) == 0) continue;
    SetWindowText(view, caption);
    changed = TRUE;
  }
  if (changed) EdcRefreshSearchViews();
}
