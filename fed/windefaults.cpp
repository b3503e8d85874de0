// Window Defaults: the per-type colours and fonts an application sets under Global Declarations
// > Window Defaults, handed to the colour and font layer through hook slots 44 and 45 (with the
// outline key of slot 43), and applied as the type defaults of the tables.
#include "fed/colors.h"
#include "fed/wspec.h"
#include "outline/doc.h"
#include "outline/itype.h"
#include "outline/tree.h"
#include "platform/win/user/user.h"

namespace {

// Pairs object types with outline item types and uses the pairs in both directions. A lookup turns
// an object type into its entry in the outline and reads colours or a font from that entry;
// applying turns an entry's item type back into an object type and sets the values as that type's
// defaults. No result is kept here, so each lookup walks the outline again. Lookups and single
// applies enter the outline they are given, while the reapply works on the current one.
struct TypeEntry {
  WORD objType, defsType;
};
// Searched from either side, first match wins, so both columns must stay free of duplicates for
// the two lookups to remain inverses.
const TypeEntry kEntries[] = {
    {kObjForm, ITYP_FormWindowDefs},      {kObjTable, ITYP_TopTableWindowDefs}, {kObjChildTable, ITYP_ChildTableWindowDefs},
    {kObjField, ITYP_FieldDefs},          {kObjMultiline, ITYP_MultilineTextDefs}, {kObjPush, ITYP_PushButtonDefs},
    {kObjRadio, ITYP_RadioButtonDefs},    {kObjCheck, ITYP_CheckBoxDefs},       {kObjGroup, ITYP_GroupBoxDefs},
    {kObjBkText, ITYP_BkgdTextDefs},      {kObjListBox, ITYP_ListBoxDefs},      {kObjComboBox, ITYP_ComboBoxDefs},
    {kObjFrame, ITYP_FrameDefs},          {kObjLine, ITYP_LineDefs},            {kObjPicture, ITYP_PictDefs},
    {kObjOption, ITYP_OptButtonDefs},     {kObjSpin, ITYP_SpinFieldDefs},       {kObjDialog, ITYP_DialogBoxDefs},
    {kObjToolBar, ITYP_FormToolBarDefs},
};

WORD DefsTypeOf(WORD objType) {
  for (const TypeEntry& e : kEntries)
    if (e.objType == objType) return e.defsType;
  // 0 stands for "no entry of its own"; callers test for it, so 0 can't serve as a real type in
  // either column.
  return 0;
}

WORD ObjTypeOf(WORD defsType) {
  for (const TypeEntry& e : kEntries)
    if (e.defsType == defsType) return e.objType;
  return 0;
}

}  // namespace

// For kObjPush the path runs application, ITYP_Globals, ITYP_WindowDefs, ITYP_PushButtonDefs.
// Returns 0 as soon as a level is absent.
HITEM FedFindWindowDefaults(WORD key, WORD objType, BOOL* fChild) {
  WORD defsType = DefsTypeOf(objType);
  // Set before the first return, so the caller has the flag even when no entry is found.
  if (fChild) *fChild = WobIsChildType(objType);
  if (!defsType) return 0;
  // Must precede OutlDocRoot, which takes no outline argument and so depends on the current one.
  WobOutlineScope in((HOUTLINE)key);
  HITEM root = OutlDocRoot();
  HITEM app = root ? OutlFindChild(root, ITYP_Application, FALSE) : 0;
  return app ? OutlFindPath(app, {ITYP_Globals, ITYP_WindowDefs, defsType, 0}) : 0;
}

// On FALSE the output colours are left unwritten.
BOOL FedTypeDefaultColors(WORD key, WORD objType, COLORREF* text, COLORREF* background) {
  BOOL child;
  HITEM entry = FedFindWindowDefaults(key, objType, &child);
  if (!entry) return FALSE;
  WobGetDefaultColors((HOUTLINE)key, entry, child, text, background);
  return TRUE;
}

BOOL FedTypeDefaultFont(WORD key, WORD objType, char* face, int* points, WORD* style) {
  BOOL child;
  HITEM entry = FedFindWindowDefaults(key, objType, &child);
  if (!entry) return FALSE;
  WobGetItemFont((HOUTLINE)key, entry, face, points, style, TRUE);
  return TRUE;
}

// The outline a window's defaults are read from: its top-level object's.
WORD WobFontKeyHook(HWND hwnd) {
  HWND top = WobGetTopLevelObject(hwnd);
  return (WORD)WobWindowOutline(top ? top : hwnd);
}

BOOL FedIsWindowDefaultsEntry(WORD itemType) { return itemType && ObjTypeOf(itemType) != 0; }

// FALSE for an item type outside the table. Colours go first, and if they are refused the font is
// not set.
BOOL FedApplyWindowDefaults(HOUTLINE outline, HITEM entry, BOOL fNoRefresh, BOOL fApply) {
  WobOutlineScope in(outline);
  WORD type = ObjTypeOf(OutlItemType(entry));
  if (!type) return FALSE;
  BOOL child = WobIsChildType(type);
  COLORREF text, background;
  WobGetDefaultColors(outline, entry, child, &text, &background);
  char face[kClrFaceSize];
  int points;
  WORD style;
  WobGetItemFont(outline, entry, face, &points, &style, TRUE);
  if (!ClrSetTypeDefaultColors(type, child, text, background, fApply && !fNoRefresh)) return FALSE;
  return ClrSetTypeDefaultFont(type, child, face, points, style, !fNoRefresh);
}

// Results are ignored, so an item without an object type, or one that fails, doesn't stop the
// remaining siblings.
void WobReapplyWindowDefaults(HWND) {
  HITEM root = OutlDocRoot();
  HITEM app = root ? OutlFindChild(root, ITYP_Application, FALSE) : 0;
  HITEM defs = app ? OutlFindPath(app, {ITYP_Globals, ITYP_WindowDefs, 0}) : 0;
  for (HITEM entry = defs ? OutlGetFirstChild(defs) : 0; entry; entry = OutlGetNextSibling(entry))
    FedApplyWindowDefaults(DocGetCurrent(), entry, FALSE, TRUE);
}

void FedInstallWindowDefaultHooks() {
  FedSetHookT<FH_FONTKEY>(WobFontKeyHook);
  FedSetHookT<FH_DEFCOLORS>(FedTypeDefaultColors);
  FedSetHookT<FH_DEFFONT>(FedTypeDefaultFont);
}
