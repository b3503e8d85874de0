// The Outline Options box while an item is edited in place: the choices of a choice list, the
// names a statement may use (functions, variables, constants, window names, resources,
// parameters and base classes; the globals, then the names of each enclosing scope from the
// outermost inwards with its path in a second column, and those inherited from classes), the
// constants of On and Case lines, named menus and classes; and the Add that writes the chosen
// value into the edit control (a function with its parameter template).
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "compiler/clsname.h"
#include "compiler/syscat.h"
#include "editor/edc.h"
#include "editor/edit.h"
#include "editor/itemlist.h"
#include "editor/oed.h"
#include "editor/optint.h"
#include "editor/options.h"
#include "editor/status.h"
#include "fed/wob.h"
#include "appfile/textread.h"
#include "outline/attr.h"
#include "outline/inherit.h"
#include "outline/itype.h"
#include "outline/tree.h"
#include "platform/win/controls/controls.h"
#include "platform/win/gdi/gdi.h"
#include "platform/win/user/user.h"
#include "runtime/statement.h"
#include "shell/geometry.h"

namespace {

// The limit counts the closing " )" as well, so a finished template is never longer than 399
// characters.
constexpr size_t kTemplateLimit = 399;

// Set by OedOptFillValueLists and read outside through OptInValueMode; it tells whether the lists
// hold values for the edit control.
BOOL g_valueMode;
// Pixels, index 0 for the left list and 1 for the right. 0 means no second column has been
// measured since the last fill or mode change.
int g_tabStop[2];
// The function item behind each user-function entry of the left list, by its text.
std::map<std::string, HITEM> g_functions;

// The text is copied by the returned length, and a null item or an item without a value gives an
// empty string. Callers skip such entries.
std::string ValueOf(HITEM item) {
  WORD len = 0;
  const char* v = item ? AttrGetItemValueText(item, ITYP_OWN_VALUE, FALSE, &len) : nullptr;
  return v ? std::string(v, len) : std::string();
}

// A name: the value up to the first character that is no letter, digit or '_'.
std::string NameOf(HITEM item) {
  // A value such as "total[10]" gives "total", while one that starts with a space or a bracket
  // gives an empty name, which the fill methods leave out.
  std::string v = ValueOf(item), n;
  for (char c : v) {
    // The cast matters: isalnum is undefined for negative values, which a plain char above 127 can
    // be.
    if (!(isalnum((unsigned char)c) || c == '_')) break;
    n += c;
  }
  return n;
}

BOOL IsOneOf(WORD t, std::initializer_list<WORD> types) {
  for (WORD x : types)
    if (x == t) return TRUE;
  return FALSE;
}

BOOL IsVariableType(WORD t) {
  return IsOneOf(t, {37, 58, 103, 154, 172, 204, 206, 234, 261}) || (t >= 191 && t <= 198);
}
BOOL IsWindowFunctionOwner(WORD t) { return IsOneOf(t, {1, 2, 3, 19, 66, 273, 274}); }
BOOL IsClassFunctionOwner(WORD t) {
  return (t >= 245 && t <= 260) || (t >= 282 && t <= 284) || (t >= 288 && t <= 290);
}
BOOL IsGlobalWindowType(WORD t) {
  return (t >= 1 && t <= 8) || t == 10 || t == 11 || (t >= 13 && t <= 15) || (t >= 18 && t <= 22) ||
         t == 66 || t == 273 || t == 274;
}

HITEM App() { return OutlFindChild(OutlDocRoot(), ITYP_Application, FALSE); }
HITEM Globals() { return OutlFindChild(App(), ITYP_Globals, FALSE); }

// Each child of parent's section of type section that passes keep is added by name; FALSE when
// the list is full.
BOOL AddSection(HWND list, HITEM parent, WORD section, const std::function<BOOL(WORD)>& keep,
                const std::string& second, WORD data, BOOL withDescription) {
  // second, when not empty, becomes the second column behind a tab. An empty result of NameOf
  // skips the child without stopping the loop; a negative result of OptAddEntry ends it.
  HITEM s = parent ? OutlFindChild(parent, section, FALSE) : 0;
  for (HITEM c = OutlGetFirstChild(s); c; c = OutlGetNextSibling(c)) {
    if (!keep(OutlItemType(c))) continue;
    std::string name = NameOf(c);
    if (name.empty()) continue;
    std::string text = second.empty() ? name : name + "\t" + second;
    if (OptAddEntry(list, text, data, withDescription ? c : 0, FALSE) < 0) return FALSE;
    // Data that is neither 0 nor the built-in mark stands for a user function. The key is the
    // whole entry text with its tab and second column, so functions of the same name in two scopes
    // stay apart; ParameterTypes must look them up by that same text.
    if (data && data != kOptBuiltinData) g_functions[text] = c;
  }
  return TRUE;
}

BOOL AddFunctions(HWND list, HITEM holder, WORD holderType, const std::string& second) {
  // The section type doubles as the entry data, which is what makes AddSection record each
  // function in g_functions for the later parameter lookup.
  return AddSection(list, holder, holderType, [](WORD t) { return t == ITYP_IntFunName || t == ITYP_ExtFunName; },
                    second, holderType, TRUE);
}

// The classes named in the Derived From list of a class definition or of the class of a
// class-bound item.
std::vector<HITEM> BasesOf(HITEM item) {
  // Direct bases only, in the order of the list; AddInheritedNames does the climbing. A name that
  // resolves to no class is dropped.
  std::vector<HITEM> out;
  HITEM cls = ItypIsClassDef(OutlItemType(item)) ? item : ClsClassOfItem(item);
  HITEM derived = cls ? OutlFindChild(cls, ITYP_DerivedFrom, FALSE) : 0;
  for (HITEM c = OutlGetFirstChild(derived); c; c = OutlGetNextSibling(c))
    if (HITEM base = ClsFindClassByName(ValueOf(c).c_str())) out.push_back(base);
  return out;
}

// The names one scope owner (a window, function or class) declares, for the right category or
// the left list; second is the text of the second column.
BOOL AddScopeNames(HWND list, BOOL left, HITEM scope, const std::string& second, BOOL innermost) {
  // FALSE means that the list refused an entry and the whole fill must stop. A scope with nothing
  // to offer under the current options returns TRUE.
  WORD t = OutlItemType(scope), flags = OedOptFlags();
  if (left) {
    // With OPT_KOR_FUNCTIONS alone no scope adds to the left list, as built-in functions belong to
    // no scope and come from AddGlobals.
    if (!(flags & (OPT_USER_FUNCTIONS | OPT_ALL_FUNCTIONS))) return TRUE;
    if (IsWindowFunctionOwner(t)) return AddFunctions(list, scope, ITYP_WindowFunctions, second);
    if (IsClassFunctionOwner(t)) return AddFunctions(list, scope, ITYP_ClassFunctions, second);
    return TRUE;
  }
  if (flags & OPT_VARIABLES) {
    for (WORD section : {ITYP_FormVariables, ITYP_StaticVars, ITYP_IntLocals, ITYP_ClassVars, ITYP_InstanceVars})
      if (!AddSection(list, scope, section, IsVariableType, second, 0, FALSE)) return FALSE;
  }
  if (flags & OPT_PARAMETERS) {
    for (WORD section : {ITYP_WindowParameters, ITYP_IntParameters})
      if (!AddSection(list, scope, section, IsVariableType, second, 0, FALSE)) return FALSE;
  }
  if ((flags & OPT_WINDOWS) && ItypChildListType(t)) {
    // Tool bar children are asked for only in the scope nearest to the edited item, and only if
    // that is a form, dialog or MDI window.
    BOOL toolBar = innermost && (t == ITYP_FormWindow || t == ITYP_DialogBox || t == ITYP_MDIWindow);
    BOOL ok = OutlWalkWindowChildren(
        scope,
        [&](HITEM w) {
          std::string name = NameOf(w);
          // In these callbacks TRUE continues the walk, so a nameless window is passed over; FALSE
          // is kept for a refused entry.
          if (name.empty()) return TRUE;
          std::string tail = second.empty() ? "" : "\t" + second;
          if (OptAddEntry(list, name + tail, 0, w, FALSE) < 0) return FALSE;
          // The columns of a table are listed after it with the table name in front. A column colB
          // of tblA in the scope frmX appears as "tblA.colB", a tab, then "frmX".
          if (ItypIsChildTableKind(OutlItemType(w)))
            return OutlWalkWindowChildren(
                w,
                [&](HITEM col) {
                  std::string c = NameOf(col);
                  return c.empty() || OptAddEntry(list, name + "." + c + tail, 0, col, FALSE) >= 0;
                },
                FALSE, FALSE);
          return TRUE;
        },
        FALSE, toolBar);
    if (!ok) return FALSE;
  }
  return TRUE;
}

// The class names inherited along the Derived From chain, recursively (at most depth levels).
BOOL AddInheritedNames(HWND list, BOOL left, HITEM item, int depth) {
  // The depth limit ends the recursion even where a Derived From chain leads back to a class
  // already visited. The callers start with 16 levels.
  if (depth <= 0) return TRUE;
  for (HITEM base : BasesOf(item)) {
    char name[256];
    // Inherited names show the class they come from in the second column, where FillNames shows
    // the scope path for a scope's own names. A base reached along two chains is visited once for
    // each.
    ClsGetClassName(base, name, sizeof name);
    if (!AddScopeNames(list, left, base, name, FALSE)) return FALSE;
    if (!AddInheritedNames(list, left, base, depth - 1)) return FALSE;
  }
  return TRUE;
}

BOOL AddGlobals(HWND list, BOOL left) {
  WORD flags = OedOptFlags();
  HITEM globals = Globals();
  if (left) {
    if (flags & (OPT_USER_FUNCTIONS | OPT_ALL_FUNCTIONS)) {
      if (!AddFunctions(list, globals, ITYP_IntFunctions, "")) return FALSE;
      // External functions don't pass through AddSection, so this callback has to fill g_functions
      // itself; otherwise ParameterTypes would find no item and the call would be written without
      // parameters.
      BOOL ok = OutlWalkExternalFunctions([&](HITEM f) {
        std::string name = NameOf(f);
        if (name.empty()) return TRUE;
        if (OptAddEntry(list, name, ITYP_LibraryName, f, FALSE) < 0) return FALSE;
        g_functions[name] = f;
        return TRUE;
      });
      if (!ok) return FALSE;
    }
    if (flags & (OPT_KOR_FUNCTIONS | OPT_ALL_FUNCTIONS)) {
      // Built-in functions are marked by kOptBuiltinData instead of an entry in g_functions.
      // ParameterTypes searches these same tables again by name.
      for (int t = 0; t < SYM_FUNCTION_TABLES; t++)
        for (const BYTE* rec = SymFirstFunctionEntry(t); rec; rec = SymNextFunctionEntry(rec, nullptr))
          if (OptAddEntry(list, (const char*)rec, kOptBuiltinData, 0, FALSE) < 0) return FALSE;
    }
    return TRUE;
  }
  if (flags & OPT_VARIABLES)
    if (!AddSection(list, globals, ITYP_Variables, IsVariableType, "", 0, FALSE)) return FALSE;
  if (flags & OPT_CONSTANTS)
    if (!OptListConstants(list, 0, FALSE, 0, "")) return FALSE;
  if (flags & OPT_WINDOWS) {
    // Only direct children of the application are looked at here; windows nested in others are
    // listed by AddScopeNames.
    for (HITEM w = OutlGetFirstChild(App()); w; w = OutlGetNextSibling(w)) {
      if (!IsGlobalWindowType(OutlItemType(w))) continue;
      std::string name = NameOf(w);
      if (!name.empty() && OptAddEntry(list, name, 0, w, FALSE) < 0) return FALSE;
    }
  }
  if (flags & OPT_RESOURCES)
    if (!AddSection(list, globals, ITYP_Resources,
                    [](WORD t) { return t == ITYP_ResBitmap || t == ITYP_ResIcon || t == ITYP_ResCursor; }, "",
                    0, FALSE))
      return FALSE;
  return TRUE;
}

// The scope owners from the edited item up to the outermost, outermost first.
std::vector<HITEM> Scopes(HITEM item) {
  // The walk begins with the item itself, so an edited item that owns a scope is the last,
  // innermost element. Inserting at the front turns the upward walk into outermost-first order, on
  // which the paths in FillNames depend.
  std::vector<HITEM> out;
  for (HITEM a = item; a && a != OutlDocRoot(); a = OutlGetParent(a))
    if (OutlIsScopeOwnerItem(a)) out.insert(out.begin(), a);
  return out;
}

BOOL FillNames(HWND list, BOOL left, HITEM item) {
  WORD flags = OedOptFlags();
  // Base classes replace everything else in the right list: the globals and scope options are not
  // consulted. The nearest class definition or class item at or above the edited item supplies
  // them, and without one the list stays empty.
  if (!left && (flags & OPT_BASE_CLASSES)) {
    HITEM owner = item;
    while (owner && !ItypIsClassDef(OutlItemType(owner)) && !OutlIsClassItem(owner)) owner = OutlGetParent(owner);
    for (HITEM base : owner ? BasesOf(owner) : std::vector<HITEM>()) {
      char name[256];
      ClsGetClassName(base, name, sizeof name);
      if (OptAddEntry(list, name, 0, base, FALSE) < 0) return FALSE;
    }
    return TRUE;
  }
  if ((flags & OPT_GLOBALS) && !AddGlobals(list, left)) return FALSE;
  std::vector<HITEM> scopes = Scopes(item);
  // OPT_BOTH passes this test and the class test below, so the names of the scopes come first and
  // the inherited ones after them.
  if (flags & (OPT_STANDARD | OPT_BOTH)) {
    std::string path;
    for (size_t i = 0; i < scopes.size(); i++) {
      std::string name = NameOf(scopes[i]);
      // The path grows with each scope: with frmMain around tblA, names of the first show
      // "frmMain" and names of the second "frmMain.tblA".
      path = path.empty() ? name : path + "." + name;
      if (!AddScopeNames(list, left, scopes[i], path, i + 1 == scopes.size())) return FALSE;
    }
  }
  if (flags & (OPT_CLASS | OPT_BOTH)) {
    for (HITEM s : scopes) {
      // A class definition is itself one of the scopes, so its own names belong to the loop above
      // and only its bases are added here.
      if (ItypIsClassDef(OutlItemType(s))) {
        if (!AddInheritedNames(list, left, s, 16)) return FALSE;
      } else if (HITEM cls = ClsClassOfItem(s)) {
        // An item bound to a class: the class's own names, then those along its chain.
        char name[256];
        ClsGetClassName(cls, name, sizeof name);
        if (!AddScopeNames(list, left, cls, name, FALSE) || !AddInheritedNames(list, left, cls, 16)) return FALSE;
      }
    }
  }
  return TRUE;
}

// The second column's tab stop: two average characters beyond the widest first column, in
// pixels for the drawing and in dialog units for the list.
void SetTabStop(HWND box, HWND list, BOOL left) {
  // An information context is enough, since text is only measured. The font selected must be the
  // list's own or the widths would not match what is drawn.
  HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
  if (!ic) return;
  HGDIOBJ old = SelectObject(ic, (HGDIOBJ)SendMessage(list, WM_GETFONT, 0, 0));
  TEXTMETRIC tm = {};
  GetTextMetrics(ic, &tm);
  int avg = tm.tmAveCharWidth > 0 ? tm.tmAveCharWidth : 8;
  int widest = 0, n = (int)SendMessage(list, LB_GETCOUNT, 0, 0);
  for (int i = 0; i < n; i++) {
    char text[400];
    // LB_GETTEXTLEN leaves out the terminator, so 399 characters are the most that fit in the
    // buffer. Longer entries are left out of the measuring but stay in the list.
    if (SendMessage(list, LB_GETTEXTLEN, (WPARAM)i, 0) >= (LRESULT)sizeof text) continue;
    SendMessage(list, LB_GETTEXT, (WPARAM)i, (LPARAM)text);
    char* tab = strchr(text, '\t');
    // Entries without a second column don't widen the first one, however long they are.
    if (!tab) continue;
    SIZE sz = {};
    GetTextExtentPoint(ic, text, (int)(tab - text), &sz);
    if (sz.cx > widest) widest = sz.cx;
  }
  // The list's font must be out of the context before the context is deleted; the font belongs to
  // the control and is not deleted here.
  SelectObject(ic, old);
  DeleteDC(ic);
  int pixels = widest + 2 * avg;
  g_tabStop[left ? 0 : 1] = pixels;
  // Dialog units of the box's own font.
  HDC dc = GetDC(box);
  HGDIOBJ was = SelectObject(dc, (HGDIOBJ)SendMessage(box, WM_GETFONT, 0, 0));
  GetTextMetrics(dc, &tm);
  SelectObject(dc, was);
  ReleaseDC(box, dc);
  int base = tm.tmAveCharWidth > 0 ? tm.tmAveCharWidth : 8;
  // Scales the width from the list's average character to that of the box, then converts it at
  // four units per average character, rounded. With widest 100, avg 7 and base 8, pixels is 114,
  // the scaled width 130, and (4 + 520) / 8 gives 65 units.
  int units = (base / 2 + (pixels * base / avg) * 4) / base;
  SendMessage(list, LB_SETTABSTOPS, 1, (LPARAM)&units);
}

// The last step of a successful fill, and the counterpart of Lock. An empty list is enabled all
// the same, but its Search and Add controls stay disabled.
void Finish(HWND box, HWND list, BOOL left) {
  int count = (int)SendMessage(list, LB_GETCOUNT, 0, 0);
  if (count > 0) SendMessage(list, LB_SETCURSEL, 0, 0);
  // LB_SETCURSEL sends no LBN_SELCHANGE to the box, so the new selection has to be passed on by
  // this call.
  OptSelectionCopied(box, list);
  OptEnable(list, TRUE);
  OptEnable(GetDlgItem(box, left ? kOptLeftSearch : kOptRightSearch), count > 0);
  OptEnable(GetDlgItem(box, left ? kOptLeftAdd : kOptRightAdd), count > 0);
}

// Disables the controls of one side but leaves the entries alone; clearing them is up to the
// caller.
void Lock(HWND box, BOOL left) {
  OptEnable(GetDlgItem(box, left ? kOptLeftList : kOptRightList), FALSE);
  OptEnable(GetDlgItem(box, left ? kOptLeftSearch : kOptRightSearch), FALSE);
  OptEnable(GetDlgItem(box, left ? kOptLeftAdd : kOptRightAdd), FALSE);
}

UINT RightButtonText(WORD flags) {
  // The masked options are compared as a whole, so a text is found only if exactly one category
  // bit is set. No bit or several give the same text as constants.
  switch (flags & OPT_RIGHT_MASK) {
    case OPT_VARIABLES: return 2085;
    case OPT_CONSTANTS: return 2055;
    case OPT_WINDOWS: return 2084;
    case OPT_RESOURCES: return 2086;
    case OPT_PARAMETERS: return 2088;
    case OPT_BASE_CLASSES: return 2082;
    default: return 2055;
  }
}

BOOL IsOnOrCaseLine(HITEM item, WORD type, BOOL* messages) {
  HITEM parent = OutlGetParent(item);
  // An ITYP_Insert line has no On or Case type of its own, so what its parent accepts decides.
  // Where the parent accepts both, *messages becomes TRUE and message names are offered.
  BOOL onParent = type == ITYP_Insert && parent && OutlCanAddChild(parent, ITYP_OnMessage, FALSE);
  BOOL caseParent = type == ITYP_Insert && parent && OutlCanAddChild(parent, ITYP_JumpCase, FALSE);
  *messages = type == ITYP_OnMessage || onParent;
  return type == ITYP_OnMessage || type == ITYP_JumpCase || onParent || caseParent;
}

// The text the edit shows for the value, without the keyword edited with it.
std::string EditValue(HWND edit, HITEM item) {
  int len = GetWindowTextLength(edit);
  // GetWindowText writes a terminator, hence the extra character, which the resize takes off
  // again.
  std::string s((size_t)len + 1, '\0');
  GetWindowText(edit, &s[0], len + 1);
  s.resize((size_t)len);
  WORD type = 0;
  // If the line matches an item type, only what follows the matched part is returned, without its
  // leading spaces; otherwise the whole text is.
  if (const char* rest = ItypMatchLine(&type, OutlGetParent(item), s.c_str())) {
    while (*rest == ' ') rest++;
    return rest;
  }
  return s;
}

// The parameter types of the function behind an entry.
std::vector<WORD> ParameterTypes(HWND list, int index, const std::string& text) {
  std::vector<WORD> out;
  DWORD data = (DWORD)SendMessage(list, LB_GETITEMDATA, (WPARAM)index, 0);
  // Only the low word is compared because the high word carries the description key.
  if (LOWORD(data) == kOptBuiltinData) {
    for (int t = 0; t < SYM_FUNCTION_TABLES; t++) {
      for (const BYTE* rec = SymFirstFunctionEntry(t); rec;) {
        const BYTE* number = nullptr;
        const BYTE* next = SymNextFunctionEntry(rec, &number);
        if (number && strcmp((const char*)rec, text.c_str()) == 0) {
          // The parameter types are read at steps of four bytes up to the SYM_CAT_END mark; the
          // count of 64 bounds the walk if the mark doesn't come first.
          for (const BYTE* p = number + 6; GetWord(p, 0) != SYM_CAT_END && out.size() < 64; p += 4)
            out.push_back(GetWord(p, 0));
          return out;
        }
        rec = next;
      }
    }
    return out;
  }
  auto it = g_functions.find(text);
  if (it == g_functions.end()) return out;
  HITEM fn = it->second;
  // Internal and external functions keep their parameters in different sections, so the item type
  // picks which one to read.
  HITEM params = OutlFindChild(fn, OutlItemType(fn) == ITYP_ExtFunName ? ITYP_ExtParameters : ITYP_IntParameters, FALSE);
  for (HITEM p = OutlGetFirstChild(params); p; p = OutlGetNextSibling(p)) out.push_back(OutlItemType(p));
  return out;
}

}  // namespace

BOOL OptInValueMode() { return g_valueMode; }
void OptSetValueMode(BOOL on) {
  g_valueMode = on;
  // Leaving value mode drops both tab stops, so widths measured for names are not applied to the
  // entries of item mode.
  if (!on) g_tabStop[0] = g_tabStop[1] = 0;
}
int OptTabStop(BOOL left) { return g_tabStop[left ? 0 : 1]; }

BOOL OptEditingStatement() {
  HITEM item = OedEditedItem();
  if (!item || OedEditingAttribute()) return FALSE;
  WORD type = OedEditType();
  if (RunIsStatementType(type)) return TRUE;
  HITEM parent = OutlGetParent(item);
  // An insert line counts as a statement if its parent would accept a function call there.
  return type == ITYP_Insert && parent && OutlCanAddChild(parent, ITYP_FunctionCall, FALSE);
}

BOOL OptListNamedMenus(HWND list, HITEM from, WORD data) {
  return OutlEnumNamedMenus(from, [&](HITEM menu) {
    // The full value is used here, not NameOf, so characters beyond letters, digits and '_' stay
    // in the menu's name.
    std::string name = ValueOf(menu);
    return name.empty() || OptAddEntry(list, name, data, menu, FALSE) >= 0;
  });
}

BOOL OptListBaseClasses(HWND list, HITEM from, WORD data) {
  // own is the class being edited, found above from or being from itself. It is left out of the
  // list, so a class is not offered as its own base.
  HITEM own = OutlFindClassDefAncestor(from);
  if (!own && ItypIsClassDef(OutlItemType(from))) own = from;
  // ClsForEachClass takes a plain function and a pointer, so the lambda can't capture; this struct
  // carries its input in and the failure out.
  struct Ctx {
    HWND list;
    HITEM own;
    WORD data;
    BOOL ok;
  } ctx{list, own, data, TRUE};
  ClsForEachClass(
      [](HITEM cls, void* p) -> BOOL {
        Ctx* c = (Ctx*)p;
        WORD t = OutlItemType(cls);
        if (cls == c->own) return TRUE;
        // Classes of type ITYP_ClassFunction are offered everywhere, others only if they have the
        // same type as the class being edited.
        if (t != ITYP_ClassFunction && !(c->own && t == OutlItemType(c->own))) return TRUE;
        char name[256];
        ClsGetClassName(cls, name, sizeof name);
        if (!name[0]) return TRUE;
        c->ok = OptAddEntry(c->list, name, c->data, cls, FALSE) >= 0;
        return c->ok;
      },
      &ctx);
  return ctx.ok;
}

BOOL OptListConstants(HWND list, HITEM owner, BOOL messagesOnly, WORD data, const char* prefix) {
  // The application's constants: the items below every Constants section.
  HITEM app = App();
  for (HITEM it = app; it; it = OutlNextInTreeRaw(it)) {
    // The raw walk would run on past the application, so the first item outside it ends the
    // search.
    if (it != app && !OutlIsAncestor(app, it)) break;
    if (OutlItemType(it) != ITYP_Constants) continue;
    for (HITEM c = OutlNextInTreeRaw(it); c && OutlIsAncestor(it, c); c = OutlNextInTreeRaw(c)) {
      if (OutlIsSkippedLine(c) || !ItypOwnValueTag(OutlItemType(c))) continue;
      WORD pt = OutlItemType(OutlGetParent(c));
      // Only items directly below a System or User constants group count; deeper lines are passed
      // over.
      if (pt != ITYP_SystemConstants && pt != ITYP_UserConstants) continue;
      std::string name = NameOf(c);
      // An empty result of OptMessageName drops the constant, so with messagesOnly the list holds
      // nothing but names it accepts.
      if (messagesOnly) name = OptMessageName(name.c_str());
      if (!name.empty() && OptAddEntry(list, prefix + name, data, c, FALSE) < 0) return FALSE;
    }
  }
  WORD ownerType = owner ? OutlItemType(owner) : 0;
  for (int t = 0; t < SYM_CONSTANT_TABLES; t++) {
    for (const BYTE* rec = SymFirstConstantEntry(t); rec;) {
      const BYTE* typeWord = nullptr;
      const BYTE* next = SymNextConstantEntry(rec, &typeWord);
      std::string name = (const char*)rec;
      if (messagesOnly) {
        name = OptMessageName(name.c_str());
        // The constant's value is read as text behind the two-byte type word. Base 0 lets strtoul
        // take both decimal and 0x notation.
        UINT message = typeWord ? (UINT)strtoul((const char*)typeWord + 2, nullptr, 0) : 0;
        // Messages from the system tables must also apply to the owner's type; the application's
        // own constants above are not filtered in this way.
        if (!name.empty() && !WobMessageAppliesToType(ownerType, message)) name.clear();
      }
      if (!name.empty() && OptAddEntry(list, prefix + name, data, 0, FALSE) < 0) return FALSE;
      rec = next;
    }
  }
  return TRUE;
}

void OedOptFillValueLists(BOOL fLeft, BOOL fRight) {
  HWND box = OedOptionsBox();
  HITEM item = OedEditedItem();
  if (!box || !item) return;
  // Set before any of the early returns below, so the box is in value mode even if nothing can be
  // offered.
  OptSetValueMode(TRUE);
  HWND lists[2] = {GetDlgItem(box, kOptLeftList), GetDlgItem(box, kOptRightList)};
  BOOL fill[2] = {fLeft, fRight};
  for (int i = 0; i < 2; i++)
    if (fill[i]) {
      OptClearList(lists[i]);
      // The map belongs to the left list's entries. When only the right list is refilled it must
      // survive, or adding a function would lose its parameters.
      if (i == 0) g_functions.clear();
      g_tabStop[i] = 0;
      SendMessage(lists[i], LB_SETTABSTOPS, 0, 0);
    }
  WORD type = OedEditType();
  BOOL statement = OptEditingStatement(), messages = FALSE;
  for (int id : {kOptLeftCombo, kOptRightCombo, kOptLeftLabel, kOptRightLabel})
    OptEnable(GetDlgItem(box, id), statement);
  InvalidateRect(GetDlgItem(box, kOptLeftCombo), nullptr, TRUE);
  InvalidateRect(GetDlgItem(box, kOptRightCombo), nullptr, TRUE);
  HWND leftAdd = GetDlgItem(box, kOptLeftAdd), rightAdd = GetDlgItem(box, kOptRightAdd);
  BOOL ok = TRUE;
  // Attributes and included items have no values to offer: both sides are locked, and a list that
  // was to be filled stays empty.
  if (OedEditingAttribute() || OutlIsIncludedItem(item)) {
    EdcSetWindowTextId(leftAdd, 2020);
    Lock(box, TRUE);
    Lock(box, FALSE);
    return;
  }
  // A type with a choice list uses the left side only; the right side is locked.
  if (ItypValueKind(type)) {
    EdcSetWindowTextId(leftAdd, 2020);
    if (fLeft)
      for (const ItypChoice* e = ItypEnumList(ItypValueKind(type)); e && ok; e = ItypEnumNext(e))
        if (e->name && *e->name) ok = OptAddEntry(lists[0], e->name, 0, 0, TRUE) >= 0;
    if (ok) Finish(box, lists[0], TRUE);
    Lock(box, FALSE);
  } else if (statement) {
    EdcSetWindowTextId(leftAdd, 2056);
    EdcSetWindowTextId(rightAdd, RightButtonText(OedOptFlags()));
    // A refused entry ends the loop, so after a failure on the left the right list is not filled
    // at all.
    for (int i = 0; i < 2 && ok; i++) {
      if (!fill[i]) continue;
      ok = FillNames(lists[i], i == 0, item);
      if (ok) {
        SetTabStop(box, lists[i], i == 0);
        Finish(box, lists[i], i == 0);
      }
    }
  } else {
    // In all remaining cases the values go to the right list.
    Lock(box, TRUE);
    if (IsOnOrCaseLine(item, type, &messages)) {
      EdcSetWindowTextId(rightAdd, 2055);
      // The nearest item that can own actions decides which messages are offered, so the climb
      // starts at the edited line itself.
      HITEM owner = item;
      while (owner && !ItypIsActionOwner(OutlItemType(owner))) owner = OutlGetParent(owner);
      if (fRight) ok = OptListConstants(lists[1], owner, messages, 0, "");
    } else if (type == ITYP_PopupMenuName) {
      EdcSetWindowTextId(rightAdd, 2083);
      if (fRight) ok = OedListNamedMenus(lists[1]);
    } else if (type == ITYP_BaseClassRef) {
      EdcSetWindowTextId(rightAdd, 2082);
      if (fRight) ok = OedListClassesOfKind(0, lists[1]);
    } else {
      Lock(box, FALSE);
      return;
    }
    if (ok) Finish(box, lists[1], FALSE);
  }
  if (!ok) {
    // One failure marks each list of this request as failed, even one that had been filled
    // completely.
    for (int i = 0; i < 2; i++)
      if (fill[i]) OptFillFailed(lists[i]);
  }
}

std::string OedOptTemplate(const std::vector<WORD>& paramTypes, int* innerStart, int* innerEnd) {
  std::string t = "( ";
  // For the types 37 and 172 the result is "( Boolean, Number )", with *innerStart 2 and *innerEnd
  // 17, just behind "Number".
  for (size_t i = 0; i < paramTypes.size(); i++) {
    std::string part = std::string(i ? ", " : "") + OedOptTypeName(paramTypes[i]);
    // The 2 reserves room for " )". The cut falls between whole type names, and the first name
    // that doesn't fit ends the list even if a later one is shorter.
    if (t.size() + part.size() + 2 > kTemplateLimit) break;
    t += part;
  }
  if (innerStart) *innerStart = 2;
  if (innerEnd) *innerEnd = (int)t.size();
  if (paramTypes.empty() && innerEnd) *innerEnd = 2;
  return t + " )";
}

const char* OedOptTypeName(WORD t) {
  struct Name {
    const char* name;
    std::initializer_list<WORD> types;
  };
  static const Name kNames[] = {
      {"Boolean", {37, 78, 88, 191}},          {"Date/Time", {58, 79, 89, 192}},
      {"File_Handle", {80, 90, 103, 193}},     {"Number", {85, 92, 172, 195}},
      {"Sql_Handle", {93, 96, 196, 204}},      {"String", {94, 97, 154, 194, 197, 206}},
      {"Window_Handle", {95, 99, 198, 234}},   {"Template", {98}},
  };
  // No type stands in two rows, so the order of the table has no effect on the result.
  for (const Name& n : kNames)
    if (IsOneOf(t, n.types)) return n.name;
  return "???";
}

// What is written depends on the edited type and the list: a choice replaces the value, an On or
// Case constant the whole line, any other right entry just the selection, and a function is
// inserted with its parameter template.
BOOL OptAddValue(HWND box, HWND list, int index) {
  HWND edit = OedEditControl();
  HITEM item = OedEditedItem();
  if (!edit || !item) return FALSE;
  (void)box;
  WORD type = OedEditType();
  BOOL left = GetDlgCtrlID(list) == kOptLeftList;
  // An invalid index gives a negative length, which is taken as 0 so that the buffer still has
  // room for a terminator.
  LRESULT len = SendMessage(list, LB_GETTEXTLEN, (WPARAM)index, 0);
  std::string text((size_t)(len > 0 ? len : 0) + 1, '\0');
  SendMessage(list, LB_GETTEXT, (WPARAM)index, (LPARAM)&text[0]);
  text.resize(strlen(text.c_str()));
  // Only the first column goes into the edit; the full text is kept because ParameterTypes needs
  // it as its key.
  std::string name = text.substr(0, text.find('\t'));
  if (ItypValueKind(type)) {
    int n = ItypValueKind(type);
    BOOL typed = FALSE;
    int choice = ItypLookupChoice(n, name.c_str(), &typed);
    std::string shown = name;
    BYTE tag = ItypEnumFreeTag(n);
    if (index == 0 && !ItypEnumIsExtensible(n) &&
        (tag == ITAG_INT || tag == ITAG_COORD || tag == ITAG_WINSTYLE)) {
      // A typed number that is none of the entries is kept: the first entry puts it back.
      std::string value = EditValue(edit, item);
      BOOL number = FALSE;
      // The edited value is considered only if it matches no choice or was recognized as a number;
      // a named choice is simply replaced.
      if (ItypLookupChoice(n, value.c_str(), &number) < 0 || number) {
        char buf[32] = "";
        LONG units = 0;
        DWORD hex = 0;
        char* end = nullptr;
        long number = strtol(value.c_str(), &end, 10);
        // The whole text must be a number: "12" is kept, "12x" is not. If no format fits, buf
        // stays empty and the first entry's own name is shown.
        if (tag == ITAG_INT && end != value.c_str() && !*end) snprintf(buf, sizeof buf, "%ld", number);
        else if (tag == ITAG_COORD && WobParseInches(value.c_str(), &units)) WobFormatInches(units, buf);
        else if (tag == ITAG_WINSTYLE && WobParseHexLong(value.c_str(), &hex)) snprintf(buf, sizeof buf, "0x%08lX", (unsigned long)hex);
        if (buf[0]) shown = buf;
      }
    }
    OedEditSetChoiceText(shown.c_str(), choice < 0 ? 0 : choice);
  } else if (!left && (type == ITYP_OnMessage || type == ITYP_JumpCase)) {
    // The keyword is written anew with the constant, replacing everything in the edit, and the
    // caret is put at the end of the line.
    std::string line = (type == ITYP_OnMessage ? "On " : "Case ") + name;
    SetWindowText(edit, line.c_str());
    SendMessage(edit, EM_SETSEL, 0, MAKELONG(line.size(), line.size()));
  } else if (!left) {
    SendMessage(edit, EM_REPLACESEL, 0, (LPARAM)name.c_str());
  } else {
    int innerStart = 0, innerEnd = 0;
    std::string call = name + OedOptTemplate(ParameterTypes(list, index, text), &innerStart, &innerEnd);
    // The selection has to be read before the replacement, which moves the caret behind the
    // inserted text.
    DWORD sel = (DWORD)SendMessage(edit, EM_GETSEL, 0, 0);
    int start = LOWORD(sel) < HIWORD(sel) ? LOWORD(sel) : HIWORD(sel);
    SendMessage(edit, EM_REPLACESEL, 0, (LPARAM)call.c_str());
    int at = start + (int)name.size();
    // Selects the parameter types between the brackets, so that typing replaces them. For "Foo(
    // Boolean, Number )" inserted at 10, at is 13 and the selection runs from 15 to 30.
    SendMessage(edit, EM_SETSEL, 0, MAKELONG(at + innerStart, at + innerEnd));
  }
  // Setting an edit control's text from the program clears its modified flag, so the flag is set
  // here to have the value count as changed.
  SendMessage(edit, EM_SETMODIFY, TRUE, 0);
  // The Add was made from the box; the focus returns to the edit so that typing can go on there.
  SetFocus(edit);
  return TRUE;
}
