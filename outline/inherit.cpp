// Class attribute inheritance over the class attribute stores: one attribute or all of an
// item from its class, a class definition's attributes from its bases (Derived From, in order),
// the push-down of a changed class attribute to derived classes and their windows, and the
// recomputation of all classes bases first. Visited lists keep every class to one pass per run.
#include "outline/inherit.h"

#include <cstring>
#include <string>
#include <vector>

#include "outline/attr.h"
#include "outline/classstore.h"
#include "outline/doc.h"
#include "outline/itype.h"
#include "outline/notify.h"
#include "outline/tree.h"
#include "platform/win/kernel/kernel.h"

// ---- kinds and classes ------------------------------------------------------------------------

static constexpr WORD kKindToClass[][2] = {
  {1, 247}, {2, 248}, {3, 249}, {4, 250}, {5, 251}, {6, 252}, {7, 253}, {8, 254}, {9, 325},
  {10, 255}, {11, 256}, {12, 324}, {13, 257}, {14, 258}, {15, 259}, {16, 327}, {17, 326},
  {18, 260}, {19, 288}, {20, 284}, {21, 283}, {22, 282}, {66, 246}, {261, 245}, {273, 289},
  {274, 290},
};

// Both directions of the table indexed by type, for the binder asks them for every name.
namespace {
// Exclusive bound of both arrays. It must stay above the largest type in the table, now 327; a
// larger entry would index past the arrays and stop the compile-time construction.
constexpr WORD kKindTypeLimit = 512;
// Two direct lookups, with 0 for a type that has no partner. The pair {9, 325} gives toClass[9] =
// 325 and toObject[325] = 9.
struct KindMaps {
  WORD toClass[kKindTypeLimit] = {};
  WORD toObject[kKindTypeLimit] = {};
  constexpr KindMaps() {
    for (const auto& m : kKindToClass) {
      // The tests for 0 let the first pair win if a type were listed twice, as a search from the
      // top of the table would.
      if (!toClass[m[0]]) toClass[m[0]] = m[1];
      if (!toObject[m[1]]) toObject[m[1]] = m[0];
    }
  }
};
constexpr KindMaps kKindMaps;
}  // namespace

// 261 gives 245. A type outside the table or at the limit and above gives 0.
WORD ClsObjectTypeToClassType(WORD objectType) {
  return objectType < kKindTypeLimit ? kKindMaps.toClass[objectType] : 0;
}

// The reverse way: 245 gives 261, while 261 itself gives 0 because it stands in the object column
// alone.
WORD ClsClassTypeToObjectType(WORD classType) {
  return classType < kKindTypeLimit ? kKindMaps.toObject[classType] : 0;
}

// Tries the direct path from the root through Application to Globals first, and searches deeper
// for Globals when that path yields nothing.
HITEM ClsClassDefinitions() {
  HITEM root = OutlDocRoot();
  HITEM globals = OutlFindChild(OutlFindChild(root, ITYP_Application, FALSE), ITYP_Globals, FALSE);
  if (!globals) globals = OutlFindChild(root, ITYP_Globals, TRUE);
  return OutlFindChild(globals, ITYP_ClassDefines, FALSE);
}

static std::string NameOf(HITEM item) {
  WORD len = 0;
  const char* t = AttrGetItemValueText(item, ATTR_OWN, FALSE, &len);
  return std::string(t, len);
}

// One hook shared by all outlines; while it is null, names are looked up by the scan alone.
static BOOL (*g_classFinder)(const char* name, HITEM* cls);

// Replaces the finder set before; passing null goes back to the plain scan.
void ClsSetClassFinder(BOOL (*find)(const char* name, HITEM* cls)) { g_classFinder = find; }

HITEM ClsFindClassByName(const char* name) {
  if (!name || !*name) return 0;
  HITEM found = 0;
  // When the finder answers TRUE its result is final, even if it left found at 0; on FALSE the
  // scan below takes over.
  if (g_classFinder && g_classFinder(name, &found)) return found;
  // The comparison is exact, including case, and of two classes with the same name the first in
  // outline order is found.
  for (HITEM c = OutlGetFirstChild(ClsClassDefinitions()); c; c = OutlGetNextSibling(c))
    if (ItypIsClassDef(OutlItemType(c)) && NameOf(c) == name) return c;
  return 0;
}

// ---- tests ------------------------------------------------------------------------------------

static bool IsClassRelated(HITEM item) {
  BYTE* p = IhpHandleToPtr(item);
  return p && (p[oiFlags2] & OIF2_CLASS);
}

// A tool bar counts by its parent: it belongs to a class object or to a class definition.
static bool IsClassToolBar(HITEM item) {
  if (OutlItemType(item) != ITYP_FormToolBar) return false;
  HITEM parent = OutlGetParent(item);
  return IsClassRelated(parent) || ItypIsClassDef(OutlItemType(parent));
}

static bool HoldsInStore(HITEM item, WORD attrType) {
  // Asks whether the layout of the item's type has a slot for the attribute, not whether a value
  // is set in it.
  return AttrLayoutFind(AttrLayoutGet(OutlItemType(item)), attrType) != nullptr;
}

// Label types keep the inherited bit of their label in the slot of Class:.
static WORD BitType(HITEM item, WORD attrType) {
  // Gives the slot type whose inherited bit stands for the attribute. The own value of a type
  // without a label has no such bit; the result is then 0, which the callers answer with FALSE.
  WORD type = OutlItemType(item);
  if (attrType == ATTR_OWN || attrType == type) return ItypIsLabelType(type) ? ITYP_ClassName : 0;
  return attrType;
}

// An attribute qualifies when the item takes part in classes and the attribute has a place: a slot
// of the item, a child item below it or a slot of its tool bar.
BOOL AttrIsClassSlot(HITEM item, WORD attrType) {
  WORD type = OutlItemType(item);
  if (!(IsClassRelated(item) || ItypIsClassDef(type) || IsClassToolBar(item))) return FALSE;
  if (attrType == ATTR_OWN || attrType == type) return ItypIsLabelType(type);
  if (!ItypIsAttributeType(attrType)) return FALSE;
  if (HoldsInStore(item, attrType) || OutlFindChild(item, attrType, TRUE)) return TRUE;
  HITEM bar = OutlFindChild(item, ITYP_FormToolBar, FALSE);
  return bar && HoldsInStore(bar, attrType);
}

BOOL AttrIsInheritedForItem(WORD heap, WORD index, WORD attrType) {
  HITEM item = MAKELONG(index, heap);
  WORD bit = BitType(item, attrType);
  return bit && AttrIsInheritedBit(item, bit);
}

BOOL AttrSetInheritedForItem(HITEM item, WORD attrType, BOOL on) {
  WORD bit = BitType(item, attrType);
  return bit && AttrSetInheritedBit(item, bit, on);
}

// Picks the tag under which the value is kept. The functions below handle ATAG_TEXT and ATAG_LIST
// and treat any other tag as having no default to write.
static BYTE OwnTag(HITEM item, WORD attrType) {
  if (attrType == ATTR_OWN || attrType == OutlItemType(item)) return ItypOwnValueTag(OutlItemType(item));
  return ItypOwnValueTag(attrType);
}

BOOL AttrIsClassDefaultValue(HITEM item, WORD attrType) {
  BYTE tag = OwnTag(item, attrType);
  WORD len = 0;
  const BYTE* p = AttrFindForType(item, attrType, tag, &len);
  // For lists a special value stands for the class default; for texts it is an absent or empty
  // text without the inherited bit, since an empty text with the bit may be what the class gave.
  if (tag == ATAG_LIST) return p && GetWord(p, 0) == ATTR_CLASS_DEFAULT;
  if (tag == ATAG_TEXT)
    return (!p || len == 0 || p[0] == 0) && !AttrIsInheritedForItem(HIWORD(item), LOWORD(item), attrType);
  return FALSE;
}

BOOL AttrSetClassDefaultValue(HITEM item, WORD attrType) {
  BYTE tag = OwnTag(item, attrType);
  // Length 1 stores the terminator alone. The inherited bit is left as it is, and while it is set
  // AttrIsClassDefaultValue still answers FALSE.
  if (tag == ATAG_TEXT) return AttrSetEx(item, attrType, ATAG_TEXT, "", 1);
  if (tag == ATAG_LIST) {
    BYTE b[2];
    SetWord(b, 0, ATTR_CLASS_DEFAULT);
    return AttrSetEx(item, attrType, ATAG_LIST, b, 2);
  }
  return FALSE;
}

// ---- one attribute ----------------------------------------------------------------------------

static HITEM Holder(HITEM item, WORD childType) {
  // childType 0 means the item itself, otherwise its direct child of that type, such as the tool
  // bar. A missing child gives 0, which callers must test.
  return childType ? OutlFindChild(item, childType, FALSE) : item;
}

// Writes the default of the type itself, where AttrSetClassDefaultValue writes the marker for the
// class default.
BOOL AttrResetToDefault(HITEM item, WORD childType, WORD attrType) {
  HITEM holder = Holder(item, childType);
  if (!holder) return FALSE;
  BYTE tag = OwnTag(holder, attrType);
  if (tag == ATAG_TEXT) {
    if (attrType == ATTR_OWN || attrType == OutlItemType(holder)) {
      if (!AttrSet(holder, ATAG_TEXT, "", 1)) return FALSE;
      // An empty own text takes one row, so the row count has to follow the text.
      OutlSetOwnRows(holder, 1);
      return TRUE;
    }
    return AttrSetEx(holder, attrType, ATAG_TEXT, "", 1);
  }
  if (tag == ATAG_LIST) {
    BYTE b[2];
    SetWord(b, 0, ItypDefaultValue(attrType == ATTR_OWN ? OutlItemType(holder) : attrType));
    return AttrSetEx(holder, attrType, ATAG_LIST, b, 2);
  }
  // Values that are neither text nor list are left untouched, and this still counts as success.
  return TRUE;
}

// The size whose editability a class decides.
static WORD PairedSize(WORD attrType) {
  switch (attrType) {
    case ITYP_WindowWidthEditable: return ITYP_WindowWidth;
    case ITYP_WindowHeightEditable: return ITYP_WindowHeight;
    case ITYP_FormToolBarSizeEditable: return ITYP_FormToolBarSize;
    case ITYP_ColumnWidthEditable: return ITYP_ColumnWidth;
    default: return 0;
  }
}

BOOL AttrInheritCopyPair(HITEM holder, HITEM baseHolder, WORD attrType, BOOL classRelated) {
  WORD type = OutlItemType(holder);
  // The own text of a class definition is its name, so copying own text to own text would label
  // the object with the class name. The label is taken from the window title of the class.
  if (classRelated && ItypIsLabelType(type) && (attrType == ATTR_OWN || attrType == type)) {
    std::string title = AttrGetItemValueText(baseHolder, ITYP_WindowTitle, FALSE, nullptr);
    return AttrSetValueTextRaw(holder, ATTR_OWN, title.c_str(), 0, FALSE);
  }
  (void)classRelated;
  return AttrClassStoreCopySlots(attrType, holder, baseHolder);
}

// A class that says a size may not be edited hands its size down as well.
static void CopyPairs(HITEM holder, HITEM baseHolder) {
  for (WORD pair : {ITYP_WindowWidthEditable, ITYP_WindowHeightEditable, ITYP_FormToolBarSizeEditable,
                    ITYP_ColumnWidthEditable}) {
    WORD size = PairedSize(pair);
    if (!HoldsInStore(holder, size) || !HoldsInStore(baseHolder, size)) continue;
    HITEM child = OutlFindChild(baseHolder, pair, TRUE);
    // Without this test AttrGetChoiceOrDefault would answer a default for a class that says
    // nothing about editing, and that could be taken for a refusal.
    bool hasValue = HoldsInStore(baseHolder, pair) || child;
    // If the class holds width 300 and sets WindowWidthEditable to 0, the object gets 300 and its
    // width is marked inherited. Any other choice leaves the object's size alone.
    if (hasValue && AttrGetChoiceOrDefault(baseHolder, pair) == 0) {
      AttrClassStoreCopySlots(size, holder, baseHolder);
      AttrSetInheritedBit(holder, size, TRUE);
    }
  }
}

// The return value says whether both holders exist; *done says whether the base supplied the
// attribute. TRUE with *done FALSE means that the base has nothing to give and the caller should
// go on to the next base or the default.
BOOL AttrInheritFromBase(HITEM item, HITEM base, WORD childType, WORD attrType, BOOL fromBaseList,
                         BOOL* done) {
  *done = FALSE;
  HITEM holder = Holder(item, childType);
  HITEM baseHolder = Holder(base, childType);
  if (!holder || !baseHolder) return FALSE;
  WORD holderType = OutlItemType(holder);
  bool label = ItypIsLabelType(holderType) && (attrType == ATTR_OWN || attrType == holderType);
  if (fromBaseList) {
    if (!HoldsInStore(baseHolder, attrType)) return TRUE;
    // A base whose own value is only inherited without a base mark has nothing to give.
    if (AttrIsInheritedBit(baseHolder, attrType) && !AttrIsMarkBit(baseHolder, attrType)) return TRUE;
  } else {
    // A label is filled from the window title, so that is the slot the class must have.
    WORD want = label ? (WORD)ITYP_WindowTitle : attrType;
    if (!HoldsInStore(baseHolder, want)) return TRUE;
  }
  if (!AttrInheritCopyPair(holder, baseHolder, attrType, IsClassRelated(holder)))
    AttrResetToDefault(item, childType, attrType);
  // Sizes follow for objects of a class; a class definition that derives from another does not
  // take them this way.
  if (IsClassRelated(holder)) CopyPairs(holder, baseHolder);
  *done = TRUE;
  return TRUE;
}

// The Derived From entries of a class definition that name classes of its own type.
static std::vector<HITEM> BasesOf(HITEM cls) {
  std::vector<HITEM> out;
  WORD type = OutlItemType(cls);
  for (HITEM r = OutlGetFirstChild(OutlFindChild(cls, ITYP_DerivedFrom, FALSE)); r; r = OutlGetNextSibling(r)) {
    HITEM base = ClsFindClassByName(NameOf(r).c_str());
    // Unknown names, the class itself and classes of another type are dropped. Longer cycles
    // through several classes remain possible, so code that follows the bases must keep a list of
    // those it has seen.
    if (base && base != cls && OutlItemType(base) == type) out.push_back(base);
  }
  return out;
}

HITEM ClsClassOfItem(HITEM item) {
  char name[256];
  AttrGetChildText(item, ITYP_ClassName, name, sizeof name);
  HITEM cls = ClsFindClassByName(name);
  // A name alone is not enough: an item of type 1 accepts a class of type 247 and no other, so a
  // class of another kind with that name gives 0.
  WORD want = ClsObjectTypeToClassType(OutlItemType(item));
  return cls && OutlItemType(cls) == want ? cls : 0;
}

static BOOL InheritOne(HITEM item, WORD childType, WORD attrType) {
  HITEM holder = Holder(item, childType);
  if (!holder) return FALSE;
  // Set even if no class supplies a value, so that a later run over all attributes finds the bit
  // and tries again.
  AttrSetInheritedForItem(holder, attrType, TRUE);
  WORD type = OutlItemType(item);
  BOOL done = FALSE;
  if (IsClassRelated(item)) {
    if (HITEM cls = ClsClassOfItem(item)) AttrInheritFromBase(item, cls, childType, attrType, FALSE, &done);
    // Covers both an item without a matching class and a class that lacks the attribute.
    if (!done) AttrResetToDefault(item, childType, attrType);
    return TRUE;
  }
  if (ItypIsClassDef(type)) {
    for (HITEM base : BasesOf(item)) {
      AttrInheritFromBase(item, base, childType, attrType, TRUE, &done);
      // The first base in Derived From order that supplies the value wins; later ones are not
      // asked.
      if (done) break;
    }
    if (!done) AttrResetToDefault(item, childType, attrType);
    // Records whether the value came from a base. AttrInheritFromBase reads the mark one level
    // down: if B only fell back to the default, a class derived from B passes over it and tries
    // its next base.
    AttrSetMarkBit(holder, attrType, done);
  }
  return TRUE;
}

// Every attribute of a holder that is inherited or holds a class default.
static void InheritAllOf(HITEM item, WORD childType) {
  HITEM holder = Holder(item, childType);
  if (!holder) return;
  WORD type = OutlItemType(holder);
  // The own text of a label has no slot of its own in the list below; its state is the bit of the
  // ClassName slot. It is handled here, and the loop skips that slot.
  if (IsClassRelated(holder) && ItypIsLabelType(type) && AttrIsInheritedBit(holder, ITYP_ClassName))
    InheritOne(item, childType, ATTR_OWN);
  for (WORD a : AttrLayoutTypeList(type)) {
    if (a == ITYP_ClassName) continue;
    if (!ItypIsAttributeType(a)) continue;
    // Attributes set locally meet neither condition and keep their value.
    if (AttrIsInheritedBit(holder, a) || AttrIsClassDefaultValue(holder, a)) InheritOne(item, childType, a);
  }
}

// attrType 0 stands for all attributes. With childType 0 as well, the run includes the tool bar of
// the item if it has one.
BOOL AttrInheritFromClass(HITEM item, WORD childType, WORD attrType) {
  if (attrType) return InheritOne(item, childType, attrType);
  InheritAllOf(item, childType);
  if (!childType && ItypHasToolBarOrClass(OutlItemType(item)) && OutlFindChild(item, ITYP_FormToolBar, FALSE))
    InheritAllOf(item, ITYP_FormToolBar);
  return TRUE;
}

// ---- pushing changes down ---------------------------------------------------------------------

// Whether cls derives from target, through bases not yet on the path.
static bool DerivesFrom(HITEM cls, HITEM target, std::vector<HITEM>& path) {
  // Entries are not removed on the way back, so a class is searched once per call. If A derives
  // from B and B from A, the second visit to A ends the search.
  for (HITEM p : path)
    if (p == cls) return false;
  path.push_back(cls);
  for (HITEM base : BasesOf(cls))
    if (base == target || DerivesFrom(base, target, path)) return true;
  return false;
}

static bool Inherits(HITEM item, WORD childType, WORD attrType) {
  HITEM holder = Holder(item, childType);
  if (!holder) return false;
  // A change of all attributes concerns every holder that exists; InheritAllOf then picks the
  // attributes that really follow the class.
  if (attrType == 0) return true;
  return AttrIsInheritedForItem(HIWORD(holder), LOWORD(holder), attrType) ||
         AttrIsClassDefaultValue(holder, attrType);
}

static BOOL InheritDerived(HITEM changed, OUTLITEMLIST list, WORD childType, WORD attrType) {
  WORD type = OutlItemType(changed);
  bool grew = true;
  // Classes found derived are recomputed after the classes they derive from.
  while (grew) {
    grew = false;
    for (HITEM c = OutlGetFirstChild(ClsClassDefinitions()); c; c = OutlGetNextSibling(c)) {
      // A class in the list is done for this run. Each repeated pass has added at least one class,
      // so the passes come to an end.
      if (OutlItemType(c) != type || OutlItemListHas(list, c)) continue;
      bool derived = false;
      for (int i = 0; HITEM v = AttrVisitedEntry(list, i); i++) {
        std::vector<HITEM> path;
        if (DerivesFrom(c, v, path)) {
          derived = true;
          break;
        }
      }
      // A class with its own value stays out of the list, and so its windows are not visited for
      // this change either.
      if (!derived || !Inherits(c, childType, attrType)) continue;
      if (!AttrVisitedAdd(list, c)) return FALSE;
      AttrInheritFromClass(c, childType, attrType);
      grew = true;
    }
  }
  return TRUE;
}

BOOL AttrInheritToDerived(HITEM classItem, WORD childType, WORD attrType) {
  OUTLITEMLIST list = OutlItemListNew();
  if (!list) return FALSE;
  // The changed class goes into the list first: it is not recomputed itself, but classes and
  // windows are matched against it.
  BOOL ok = AttrVisitedAdd(list, classItem) && InheritDerived(classItem, list, childType, attrType);
  // Windows come after the classes because they copy from the class stores. The call stands before
  // "&& ok" so that the windows of the classes already listed are updated even after a failure.
  ok = AttrPropagateClassChange(list, OutlItemType(classItem), childType, attrType) && ok;
  OutlItemListFree(list);
  return ok;
}

BOOL AttrPropagateClassChange(OUTLITEMLIST list, WORD classType, WORD childType, WORD attrType) {
  WORD kind = ClsClassTypeToObjectType(classType);
  // A class type without an object type has no windows to update, which is not an error.
  if (!kind) return TRUE;
  bool topLevel = ItypIsTopLevelKind(kind) || kind == ITYP_MDIWindow;
  auto visit = [&](HITEM w) -> BOOL {
    if (!IsClassRelated(w) || OutlItemType(w) != kind) return TRUE;
    HITEM cls = ClsClassOfItem(w);
    // Windows are matched through the class they name, so those of classes untouched by this
    // change are passed over.
    if (!cls || !OutlItemListHas(list, cls)) return TRUE;
    if (attrType && !Inherits(w, childType, attrType)) return TRUE;
    AttrInheritFromClass(w, childType, attrType);
    return TRUE;
  };
  OutlEnumWindows(visit, TRUE, !topLevel, !topLevel);
  return TRUE;
}

// ---- all classes ------------------------------------------------------------------------------

BOOL AttrInheritClass(HITEM classItem, OUTLITEMLIST list) {
  // Entered before its bases are visited, which ends the recursion on a cycle: with A from B and B
  // from A, A is listed, B finds it there, and B is computed before A.
  if (!AttrVisitedAdd(list, classItem)) return FALSE;
  for (HITEM base : BasesOf(classItem))
    if (!OutlItemListHas(list, base) && !AttrInheritClass(base, list)) return FALSE;
  // Runs after all bases, so the values copied from them are already up to date.
  return AttrInheritFromClass(classItem, 0, 0);
}

BOOL AttrInheritAllClasses(WORD classType) {
  OUTLITEMLIST list = OutlItemListNew();
  if (!list) return FALSE;
  BOOL ok = TRUE;
  for (HITEM c = OutlGetFirstChild(ClsClassDefinitions()); c && ok; c = OutlGetNextSibling(c)) {
    WORD t = OutlItemType(c);
    // classType 0 takes every class type. A class already computed as the base of an earlier one
    // is in the list and is skipped.
    if (!ItypIsClassDef(t) || (classType && t != classType) || OutlItemListHas(list, c)) continue;
    ok = AttrInheritClass(c, list);
  }
  OutlItemListFree(list);
  return ok;
}

BOOL AttrMarkAllInherited(HITEM item, BOOL withSizes) {
  for (WORD a : AttrLayoutTypeList(OutlItemType(item))) {
    bool size = a == ITYP_ColumnWidth || a == ITYP_WindowHeight || a == ITYP_WindowWidth ||
                a == ITYP_FormToolBarSize;
    if (size && !withSizes) continue;
    // In the ClassName slot the bit speaks for the label text, so it is set for label types alone.
    if (a == ITYP_ClassName && !ItypIsLabelType(OutlItemType(item))) continue;
    // This sets the bit and leaves the value as it is; the caller must run the inheritance to
    // fetch values from the class.
    AttrSetInheritedBit(item, a, TRUE);
  }
  // The tool bar is treated differently: its values are recomputed at once, for those attributes
  // that already follow the class.
  if (HITEM bar = OutlFindChild(item, ITYP_FormToolBar, FALSE))
    if (IsClassToolBar(bar)) AttrInheritFromClass(item, ITYP_FormToolBar, 0);
  return TRUE;
}

BOOL AttrResetClassStores(WORD heap, WORD index) {
  HITEM item = MAKELONG(index, heap);
  BOOL ok = AttrResetToClass(item);
  // The tool bar is reset even if the item itself failed; either failure makes the answer FALSE,
  // and nothing is rolled back.
  if (HITEM bar = OutlFindChild(item, ITYP_FormToolBar, FALSE))
    if (IsClassToolBar(bar) && !AttrResetToClass(bar)) ok = FALSE;
  return ok;
}
