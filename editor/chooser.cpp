// The attribute chooser: its table, building the cascading menu of an item's attributes, the
// owner-drawn entries (captions, choices, colour swatches, the header), the chooser window
// "Fdx:DialogMenu" that owns the menu while it is tracked, the message-filter hook that lets
// disabled entries act without ending the menu, the commands, the custom command table and the
// dynamic value lists. The value fields inside the menu are in chooserfield.cpp.
#include "editor/chooser.h"

#include <cstdio>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "editor/chooserint.h"
#include "editor/classdlg.h"
#include "editor/objects.h"
#include "editor/oed.h"
#include "editor/options.h"
#include "editor/view.h"
#include "fed/colors.h"
#include "fed/designops.h"
#include "fed/wob.h"
#include "fed/wspec.h"
#include "outline/attr.h"
#include "outline/doc.h"
#include "outline/inherit.h"
#include "outline/itype.h"
#include "outline/notify.h"
#include "outline/restable.h"
#include "outline/select.h"
#include "outline/tree.h"
#include "platform/morven/morven.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/gdi/gdi.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/kernel/resource.h"
#include "platform/win/menu/menu.h"
#include "platform/win/user/user.h"
#include "resources/fdxids.h"

namespace {

// Caption strings of the table: IDS_CHOOSER_FIRST + the index, in the order of the string table.
enum Caption : WORD {
  // The position in this list is the string's offset: cDone is IDS_CHOOSER_FIRST itself and
  // cObjectName one above it. A name inserted in the middle shifts the string of every caption
  // after it.
  cDone, cObjectName, cObjectTitle, cCurrentDll, cDllName, cWinClassName, cColumnWidth,
  cInitialColumnWidth, cWidthEditable, cAccessoriesEnabled, cAccessories, cToolBarVisible,
  cToolBarSize, cToolBarSizeEditable, cToolBarPosition, cStatusBarVisible, cVisible, cDisplayStyle,
  cAutoCreate, cMaximizable, cMinimizable, cSystemMenu, cResizable, cInitialState, cIconFile,
  cIconFileDlg, cResourceFileDlg, cResourceFile, cIncludeFileDlg, cIncludeFile, cTypeOfDialog,
  cFormPages, cPageWidth, cPageHeight, cPageCount, cBrowseBar, cLocationAndSize, cInitObjectSize,
  cAbsScreenLoc, cLeft, cTop, cWidth, cHeight, cHeightEditable, cCoordinates, cBeginX, cBeginY,
  cEndX, cEndY, cAutoExecute, cDataType, cStringType, cMaxDataLength, cEditable, cPictureContents,
  cDescription, cUndo, cCut, cCopy, cPaste, cPasteLink, cPasteSpecial, cPasteFrom, cClear,
  cFileNameDlg, cFileStorage, cImageStyle, cTransparentColor, cPictureFit, cScaleWidth,
  cScaleHeight, cTileToParent, cCorners, cBorderStyle, cLineStyle, cLineThickness,
  cBorderThickness, cBorder, cJustify, cFormat, cInputMask, cCountry, cWordWrap, cMultipleSelection,
  cSorted, cAlwaysShowList, cVerticalScroll, cKeyboardAccelerator, cEtchedBorder,
  cHorizontalScroll, cHollowWindow, cTabStop, cWinStyle, cWinExStyle, cButtonStyle,
  cBackgroundColor, cTextColor, cBorderColor, cLineColor, cFontName, cFontSize, cFontEnhancement,
  cDiscardable, cMaxRowsInMemory, cEditWindowMenu, cSelectWindowMenu, cEditListInit,
  cEditVariables, cSelectVariables, cEditActions, cSelectActions, cInsertObject,
};

// The zeros are the fields that belong to one menu (attribute item, first command id, position);
// OedBuildChooserMenu fills them for the item at hand.
constexpr OedChooserEntry E(WORD type, BYTE kind, Caption caption, BYTE flags = 0) {
  return {type, 0, 0, 0, (WORD)(IDS_CHOOSER_FIRST + caption), kind, flags};
}
constexpr OedChooserEntry Sep() { return {0, 0, 0, 0, 0, OCK_SEPARATOR, 0}; }
// The type must be that of the group being closed, because GroupEnd and the menu builder pair the
// two by attribute type.
constexpr OedChooserEntry End(WORD type) { return {type, 0, 0, 0, 0, OCK_GROUP_END, 0}; }

// NC and CO entries exclude each other by whether the item is a class definition, ED and RO
// entries by whether the chooser is read-only. Pairs with the same type and opposite flags
// therefore show one of the two.
constexpr BYTE NC = OCF_NOT_CLASS, CO = OCF_CLASS_ONLY, ED = OCF_EDITABLE, RO = OCF_READ_ONLY;

// Whether an embedded-object command of the chooser can act on the selected object item.
static BOOL ObjectCommandAllowed(BYTE kind) {
  // The numbers given to the paste tests are the same ones ObjectCommand hands to OlePasteObject;
  // change them together, or the test answers for a different paste than the one carried out.
  switch (kind) {
    case OCK_INSERT_OBJECT: case OCK_PASTE_FROM: return OleCurItemIsObjectItem(0);
    case OCK_PASTE_OBJECT: return OleCanPasteObject(0, 3);
    case OCK_PASTE_LINK: return OleCanPasteObject(0, 2);
    case OCK_PASTE_SPECIAL: return OleCanPasteSpecial(0);
    case OCK_COPY_OBJECT: case OCK_CUT_OBJECT: case OCK_CLEAR_OBJECT: return OleCurItemHasObject(0);
  }
  return FALSE;
}

}  // namespace

// The whole group is written once for each of the two enabled attributes. The group whose
// attribute the item lacks is skipped up to its own End, so t has to be the same in the choice,
// the group and the End.
#define ACCESSORIES(t)                                                     \
  E(t, OCK_CHOICE, cAccessoriesEnabled), E(t, OCK_GROUP, cAccessories),     \
      E(ITYP_FormToolBarVisible, OCK_CHOICE, cToolBarVisible),              \
      E(ITYP_FormToolBarSize, OCK_COMBO, cToolBarSize),                     \
      E(ITYP_FormToolBarSizeEditable, OCK_CHOICE, cToolBarSizeEditable, CO), \
      E(ITYP_FormToolBarSide, OCK_CHOICE, cToolBarPosition), Sep(),         \
      E(ITYP_StatusBarVisible, OCK_CHOICE, cStatusBarVisible), End(t)

// The order here is the order in the menu, and a group's members stand between its OCK_GROUP and
// its End. The table is also working storage: building a menu writes ids, positions and attribute
// items into it, and OedChooserHideType changes its flags. The OCK_END entry has to stay last, as
// the walks stop there.
OedChooserEntry OedChooserTable[] = {
  E(0, OCK_DONE, cDone), Sep(),
  E(0, OCK_NAME, cObjectName), E(0, OCK_TITLE, cObjectTitle),
  E(ITYP_WindowTitle, OCK_VALUE, cObjectTitle), E(ITYP_ColumnTitle, OCK_VALUE, cObjectTitle),
  E(ITYP_DLLName, OCK_SHOW, cCurrentDll), E(ITYP_DLLName, OCK_FILE, cDllName, ED),
  E(ITYP_MSWinClass, OCK_VALUE, cWinClassName),
  E(ITYP_ColumnWidth, OCK_VALUE, cColumnWidth, NC),
  E(ITYP_ColumnWidth, OCK_VALUE, cInitialColumnWidth, CO),
  E(ITYP_ColumnWidthEditable, OCK_CHOICE, cWidthEditable, CO),
  ACCESSORIES(ITYP_AccesoriesEnabledYes),
  ACCESSORIES(ITYP_AccesoriesEnabledNo),
  E(ITYP_ChildVisible, OCK_CHOICE, cVisible), Sep(),
  E(ITYP_FormDispStyle, OCK_CHOICE, cDisplayStyle), Sep(),
  E(ITYP_AutoCreate, OCK_CHOICE, cAutoCreate), E(ITYP_Maximizable, OCK_CHOICE, cMaximizable),
  E(ITYP_Minimizable, OCK_CHOICE, cMinimizable), E(ITYP_SystemMenu, OCK_CHOICE, cSystemMenu),
  E(ITYP_Resizable, OCK_CHOICE, cResizable), E(ITYP_InitState, OCK_CHOICE, cInitialState),
  E(ITYP_IconFile, OCK_SHOW, cIconFile, RO), E(ITYP_IconFile, OCK_FILE, cIconFileDlg, ED),
  E(ITYP_ResFile, OCK_FILE, cResourceFileDlg, ED), E(ITYP_ResFile, OCK_SHOW, cResourceFile, RO),
  E(ITYP_IncludeFile, OCK_FILE, cIncludeFileDlg, ED), E(ITYP_IncludeFile, OCK_SHOW, cIncludeFile, RO),
  E(ITYP_SelectInclude, OCK_FILE, cIncludeFileDlg, ED),
  E(ITYP_SelectInclude, OCK_SHOW, cIncludeFile, RO),
  E(ITYP_DialogType, OCK_CHOICE, cTypeOfDialog),
  Sep(),
  E(ITYP_FormSize, OCK_GROUP, cFormPages),
    E(ITYP_FormWidth, OCK_COMBO, cPageWidth), E(ITYP_FormHeight, OCK_COMBO, cPageHeight),
    E(ITYP_FormPages, OCK_COMBO, cPageCount),
  End(ITYP_FormSize),
  E(ITYP_BrowseBar, OCK_CHOICE, cBrowseBar),
  E(ITYP_WindowPosition, OCK_GROUP, cLocationAndSize, NC),
  E(ITYP_WindowPosition, OCK_GROUP, cInitObjectSize, CO),
    E(ITYP_AbsScreenLoc, OCK_CHOICE, cAbsScreenLoc), Sep(),
    E(ITYP_WindowLeft, OCK_COMBO, cLeft, NC), E(ITYP_WindowTop, OCK_COMBO, cTop, NC),
    E(ITYP_WindowWidth, OCK_COMBO, cWidth), E(ITYP_WindowWidthEditable, OCK_CHOICE, cWidthEditable, CO),
    E(ITYP_WindowHeight, OCK_COMBO, cHeight),
    E(ITYP_WindowHeightEditable, OCK_CHOICE, cHeightEditable, CO),
  End(ITYP_WindowPosition),
  E(ITYP_Coordinates, OCK_GROUP, cCoordinates, NC),
    E(ITYP_BeginX, OCK_VALUE, cBeginX), E(ITYP_BeginY, OCK_VALUE, cBeginY),
    E(ITYP_EndX, OCK_VALUE, cEndX), E(ITYP_EndY, OCK_VALUE, cEndY),
  End(ITYP_Coordinates),
  Sep(), E(ITYP_AutoExecute, OCK_CHOICE, cAutoExecute), Sep(),
  E(ITYP_DataType, OCK_CHOICE, cDataType), E(ITYP_StringType, OCK_CHOICE, cStringType),
  E(ITYP_DataLength, OCK_COMBO, cMaxDataLength), E(ITYP_Editable, OCK_CHOICE, cEditable),
  E(ITYP_PictEditable, OCK_CHOICE, cEditable), Sep(),
  E(ITYP_PictFile, OCK_GROUP, cPictureContents, ED),
    E(ITYP_PictFile, OCK_SHOW, cDescription), Sep(),
    E(ITYP_PictFile, OCK_UNDO, cUndo, NC), Sep(),
    E(ITYP_PictFile, OCK_CUT_OBJECT, cCut, NC), E(ITYP_PictFile, OCK_COPY_OBJECT, cCopy, NC),
    E(ITYP_PictFile, OCK_PASTE_OBJECT, cPaste, NC), E(ITYP_PictFile, OCK_PASTE_LINK, cPasteLink, NC),
    E(ITYP_PictFile, OCK_PASTE_SPECIAL, cPasteSpecial, NC),
    E(ITYP_PictFile, OCK_PASTE_FROM, cPasteFrom, NC), E(ITYP_PictFile, OCK_CLEAR_OBJECT, cClear, NC),
    Sep(), E(ITYP_PictFile, OCK_FILE, cFileNameDlg), E(ITYP_PictStore, OCK_CHOICE, cFileStorage),
    Sep(), E(ITYP_PictFile, OCK_VERBS, cDescription, NC),
    E(ITYP_PictFile, OCK_INSERT_OBJECT, cInsertObject, NC),
  End(ITYP_PictFile),
  E(ITYP_PictFile2, OCK_GROUP, cPictureContents),
    E(ITYP_PictFile2, OCK_SHOW, cDescription), E(ITYP_PictFile2, OCK_FILE, cFileNameDlg, ED),
    E(ITYP_ImageStyle, OCK_CHOICE, cImageStyle),
  End(ITYP_PictFile2),
  E(ITYP_ColorTransparent, OCK_CHOICE, cTransparentColor), E(ITYP_PictFit, OCK_CHOICE, cPictureFit),
  E(ITYP_ScaleWidth, OCK_COMBO, cScaleWidth), E(ITYP_ScaleHeight, OCK_COMBO, cScaleHeight),
  E(ITYP_TileToParent, OCK_CHOICE, cTileToParent), Sep(),
  E(ITYP_Corners, OCK_CHOICE, cCorners), E(ITYP_BorderStyle, OCK_CHOICE, cBorderStyle),
  E(ITYP_LineStyle, OCK_CHOICE, cLineStyle), E(ITYP_LineThick, OCK_CHOICE, cLineThickness),
  E(ITYP_BorderThick, OCK_CHOICE, cBorderThickness), E(ITYP_Border, OCK_CHOICE, cBorder),
  E(ITYP_Justify, OCK_CHOICE, cJustify), E(ITYP_Format, OCK_COMBO, cFormat),
  E(ITYP_InputMask, OCK_COMBO, cInputMask), E(ITYP_Country, OCK_CHOICE, cCountry),
  E(ITYP_WordWrap, OCK_CHOICE, cWordWrap), E(ITYP_MultSel, OCK_CHOICE, cMultipleSelection),
  E(ITYP_Sorted, OCK_CHOICE, cSorted), E(ITYP_AlwaysShowList, OCK_CHOICE, cAlwaysShowList),
  E(ITYP_VertScroll, OCK_CHOICE, cVerticalScroll), E(ITYP_KbdButton, OCK_CHOICE, cKeyboardAccelerator),
  E(ITYP_FormDispStyleDefs, OCK_CHOICE, cDisplayStyle), E(ITYP_CustBorder, OCK_CHOICE, cBorder),
  E(ITYP_CustEtchedBorder, OCK_CHOICE, cEtchedBorder),
  E(ITYP_CustVertScroll, OCK_CHOICE, cVerticalScroll),
  E(ITYP_CustHorizScroll, OCK_CHOICE, cHorizontalScroll), E(ITYP_CustHollow, OCK_CHOICE, cHollowWindow),
  E(ITYP_CustTabStop, OCK_CHOICE, cTabStop), E(ITYP_CustDisabled, OCK_CHOICE, cTileToParent),
  E(ITYP_MSWinStyle, OCK_COMBO, cWinStyle), E(ITYP_MSWinStyleEx, OCK_COMBO, cWinExStyle),
  E(ITYP_ButtonStyle, OCK_CHOICE, cButtonStyle), Sep(),
  E(ITYP_BkgdColorTDefs, OCK_CHOICE, cBackgroundColor), E(ITYP_TextColorTDefs, OCK_CHOICE, cTextColor),
  E(ITYP_BkgdColorCDefs, OCK_CHOICE, cBackgroundColor), E(ITYP_TextColorCDefs, OCK_CHOICE, cTextColor),
  E(ITYP_BkgdColor, OCK_CHOICE, cBackgroundColor), E(ITYP_TextColor, OCK_CHOICE, cTextColor),
  E(ITYP_BorderColorCDefs, OCK_CHOICE, cBorderColor), E(ITYP_LineColorCDefs, OCK_CHOICE, cLineColor),
  E(ITYP_BorderColor, OCK_CHOICE, cBorderColor), E(ITYP_LineColor, OCK_CHOICE, cLineColor), Sep(),
  E(ITYP_FontNameTDefs, OCK_COMBO, cFontName), E(ITYP_FontSizeTDefs, OCK_CHOICE, cFontSize),
  E(ITYP_FontEnhTDefs, OCK_FONT_ENH, cFontEnhancement),
  E(ITYP_FontNameCDefs, OCK_COMBO, cFontName), E(ITYP_FontSizeCDefs, OCK_CHOICE, cFontSize),
  E(ITYP_FontEnhCDefs, OCK_FONT_ENH, cFontEnhancement),
  E(ITYP_FontName, OCK_COMBO, cFontName), E(ITYP_FontSize, OCK_CHOICE, cFontSize),
  E(ITYP_FontEnh, OCK_FONT_ENH, cFontEnhancement), Sep(),
  E(ITYP_TableMemDiscard, OCK_CHOICE, cDiscardable), E(ITYP_TableMemSize, OCK_COMBO, cMaxRowsInMemory),
  Sep(),
  E(ITYP_Menu, OCK_GOTO, cEditWindowMenu, ED), E(ITYP_Menu, OCK_GOTO, cSelectWindowMenu, RO),
  E(ITYP_ListInitialization, OCK_GOTO, cEditListInit),
  E(ITYP_FormVariables, OCK_GOTO, cEditVariables, ED),
  E(ITYP_FormVariables, OCK_GOTO, cSelectVariables, RO),
  E(ITYP_OnActions, OCK_GOTO, cEditActions, ED), E(ITYP_OnActions, OCK_GOTO, cSelectActions, RO),
  Sep(), {0, 0, 0, 0, 0, OCK_CUSTOM, 0},
  {0, 0, 0, 0, 0, OCK_END, 0},
};

#undef ACCESSORIES

namespace {

// Counts the OCK_END entry too, so walks over real entries also test the kind.
constexpr int kEntries = sizeof OedChooserTable / sizeof OedChooserTable[0];
// Size of one custom command slot with its NUL, which leaves 99 characters of text.
constexpr int kCustomBytes = 100;
// A choice submenu owns the ids from base to base + 401. A value takes base + value + 1 and Class
// Default base + 400, so value 399 would share its id with Class Default.
constexpr UINT kChoiceSpan = 402, kVerbSpan = 12, kClassDefaultOffset = 400;

// Slots of kCustomBytes each in one moveable block. Capacity is the number of slots allocated,
// count the highest number set plus one; slots in between that were never set hold empty text.
struct CustomCmds {
  HGLOBAL block = 0;
  int capacity = 0, count = 0;
} g_custom;

// Indexed like OedChooserTable, 0 where no submenu was built. The handles are not owned here: a
// submenu is destroyed together with the menu it was put into.
HMENU g_sub[kEntries];          // the submenu an entry built
HMENU g_parent[kEntries];       // the menu the entry's item went into

// A missing string gives empty text, so callers need no error path.
std::string Text(UINT id) {
  char s[256];
  return LoadString(KrnProgramInstance(), id, s, sizeof s) > 0 ? std::string(s) : std::string();
}

// The list numbers are those ItypValueKind returns for an attribute type.
BOOL IsColourList(int list) { return list == 34 || list == 43 || list == 47 || list == 59; }
BOOL IsFontNameList(int list) { return list == 35 || list == 44 || list == 48; }
BOOL IsFontSizeList(int list) { return list == 36 || list == 45 || list == 49; }
// Dynamic lists depend on the item or the application, so they are built again by
// OutlBuildAttributeValueList before use. List 29 is filled from the application's formats and 64
// from its input masks.
BOOL IsDynamicList(int list) { return IsFontNameList(list) || IsFontSizeList(list) || list == 29 || list == 64; }

// Must agree with the ids OedBuildChooserMenu hands out per kind, because OedChooserEntryOfCommand
// finds the entry of a command from base and span. With no custom commands the span is 0 and
// matches nothing.
UINT Span(const OedChooserEntry& e) {
  switch (e.kind) {
    case OCK_CHOICE: case OCK_FONT_ENH: return kChoiceSpan;
    case OCK_VERBS: return kVerbSpan;
    case OCK_CUSTOM: return (UINT)g_custom.count;
    default: return 1;
  }
}


// Item 0 gives empty text; a value longer than 511 characters is cut.
std::string ValueText(HITEM attrItem, WORD attrType) {
  char buf[512] = "";
  if (attrItem) AttrCopyValueText(attrItem, attrType, buf, sizeof buf);
  return buf;
}

// The matching end of the group that starts at entry i (the next end of its attribute type).
int GroupEnd(int i) {
  // When no end follows, the group's own index is returned, so a caller that skips the group just
  // goes on with the next entry.
  for (int k = i + 1; k < kEntries; k++)
    if (OedChooserTable[k].kind == OCK_GROUP_END && OedChooserTable[k].attrType == OedChooserTable[i].attrType)
      return k;
  return i;
}

// The index returned becomes the item data of an owner-drawn menu entry. Records are therefore
// only appended while a menu exists and cleared together with it; removing one would make later
// entries draw the wrong record. The index is a WORD, which limits one menu to 65536 records.
WORD AppendDraw(WORD kind, DWORD data, WORD attrType, int width, int height, BOOL gray = FALSE) {
  OedChooserDraw d = {kind, data, attrType, (WORD)width, (WORD)height, gray, FALSE, std::string(), -1};
  g_chooser.draws.push_back(d);
  return (WORD)(g_chooser.draws.size() - 1);
}

// Measured on a screen DC with the chooser's font, the one the entries are sized for. The old font
// goes back before the DC is released.
SIZE Extent(const std::string& s) {
  HDC dc = GetDC(0);
  HGDIOBJ old = SelectObject(dc, OedChooserFont());
  SIZE sz = {0, 0};
  GetTextExtentPoint(dc, s.c_str(), (int)s.size(), &sz);
  SelectObject(dc, old);
  ReleaseDC(0, dc);
  return sz;
}

// The string id is kept as the record's data; ChoiceCommand later finds the captions to gray by
// it.
WORD CaptionDraw(WORD stringId, BOOL gray = FALSE) {
  SIZE sz = Extent(Text(stringId));
  return AppendDraw(OCD_CAPTION, stringId, 0, sz.cx, OedChooserLineHeight() + 2, gray);
}

WORD ChoiceDraw(const ItypChoice* c, HITEM attrItem, WORD attrType) {
  SIZE sz = Extent(c->name ? c->name : "");
  return AppendDraw(OCD_CHOICE, attrItem, attrType, sz.cx, OedChooserLineHeight() + 2);
}

// The choice list of an attribute, rebuilt first when it is dynamic.
int ListOf(HITEM attrItem, WORD attrType) {
  // A dynamic list is one shared list per list number, holding what was built last, perhaps for
  // another item. Asking for it through here makes it fit this attribute first.
  int list = ItypValueKind(attrType);
  if (IsDynamicList(list)) OutlBuildAttributeValueList(attrItem, attrType);
  return list;
}

// All marks are cleared by position, then at most one is set: Class Default for an inherited
// value, otherwise the choice whose name equals the stored text, ignoring case. A text that
// matches no choice leaves nothing checked.
void SetChecks(HMENU sub, const OedChooserEntry& e, HITEM item) {
  int n = GetMenuItemCount(sub);
  for (int k = 0; k < n; k++) CheckMenuItem(sub, k, MF_BYPOSITION | MF_UNCHECKED);
  int list = ItypValueKind(e.attrType);
  if (OedChooserInherited(item, e.attrType)) {
    CheckMenuItem(sub, e.base + kClassDefaultOffset, MF_BYCOMMAND | MF_CHECKED);
    return;
  }
  std::string v = ValueText(e.attrItem, e.attrType);
  for (const ItypChoice* c = ItypEnumList(list); c; c = ItypEnumNext(c))
    if (c->name && lstrcmpi(c->name, v.c_str()) == 0) {
      CheckMenuItem(sub, e.base + c->value + 1, MF_BYCOMMAND | MF_CHECKED);
      return;
    }
}

// Each id is base + value + 1. With base 512, value 3 gets id 516, and ChoiceCommand gets it back
// as (516 & 0x1FF) - 1 = 3. The marks are set last because they address entries by these ids.
void FillChoiceMenu(HMENU sub, const OedChooserEntry& e, HITEM item) {
  g_chooser.lastDrawnList = -1;
  int list = ListOf(e.attrItem, e.attrType);
  if (IsColourList(list)) {
    // Named colours as full rows, then the RGB colours as swatches in columns below them.
    int named = 0, swatches = 0, half = (list == 59 ? 16 : 32) / 2;
    int lh = OedChooserLineHeight(), cw = OedChooserCharWidth();
    // 767 is 0x2FF. The low byte of a colour's high word is the blue part, at most 255, so a
    // larger word means a top byte of 3 or more: such values are no plain colours and are shown by
    // name. The second loop uses the same limit, so each choice lands in exactly one of the two
    // parts.
    for (const ItypChoice* c = ItypEnumList(list); c; c = ItypEnumNext(c))
      if (HIWORD(AttrColorToRgb(c->value)) > 767) {
        SIZE sz = Extent(c->name ? c->name : "");
        // The data is the choice's index in its list, from the difference of two pointers; the
        // name is kept beside it in the record.
        WORD d = AppendDraw(OCD_NAMED_COLOUR, (DWORD)(c - ItypEnumList(list)), e.attrType, sz.cx, lh + 2);
        g_chooser.draws[d].text = c->name ? c->name : "";
        AppendMenu(sub, MF_OWNERDRAW | MF_DISABLED, e.base + c->value + 1, (LPCSTR)(uintptr_t)d);
        named++;
      }
    for (const ItypChoice* c = ItypEnumList(list); c; c = ItypEnumNext(c)) {
      DWORD rgb = AttrColorToRgb(c->value);
      if (HIWORD(rgb) > 767) continue;
      UINT brk = 0;
      // A column holds 8 swatches for list 59 and 16 for the other colour lists, so with 16 the
      // break comes before the 17th swatch.
      if (swatches > 0 && swatches % half == 0) {
        // A new column starts at the top of the menu, beside the named colours. One blank row per
        // named colour pushes its swatches down level with the first column's; the first blank
        // carries the column break.
        for (int k = 0; k < named; k++) {
          WORD s = AppendDraw(OCD_SPACER, 0, 0, 5 * cw, lh + 2);
          AppendMenu(sub, MF_OWNERDRAW | MF_DISABLED | (k == 0 ? (UINT)MF_MENUBREAK : 0u), 0, (LPCSTR)(uintptr_t)s);
        }
        // Without named colours there is no blank row to carry the break, so the swatch takes it.
        if (!named) brk = MF_MENUBREAK;
      }
      WORD d = AppendDraw(OCD_SWATCH, rgb, e.attrType, 5 * cw, lh);
      AppendMenu(sub, MF_OWNERDRAW | MF_DISABLED | brk, e.base + c->value + 1, (LPCSTR)(uintptr_t)d);
      swatches++;
    }
  } else {
    for (const ItypChoice* c = ItypEnumList(list); c; c = ItypEnumNext(c)) {
      WORD d = ChoiceDraw(c, e.attrItem, e.attrType);
      g_chooser.draws[d].text = c->name ? c->name : "";
      AppendMenu(sub, MF_OWNERDRAW | MF_DISABLED, e.base + c->value + 1, (LPCSTR)(uintptr_t)d);
    }
  }
  SetChecks(sub, e, item);
}

HMENU BuildChoiceMenu(const OedChooserEntry& e, HITEM item) {
  HMENU sub = CreatePopupMenu();
  if (sub) FillChoiceMenu(sub, e, item);
  return sub;
}

// Font enhancement: Class Default, Default (Use Parent), None, then the four styles.
const struct { WORD bit; UINT text; } kStyles[] = {{2, 21303}, {4, 21304}, {8, 21302}, {16, 21356}};

// In the style bits, 1 stands for Default and 0 for None. The ids are base + 1 for None, base + 2
// for Default and base + 1 + bit for the styles, which gives base + 3, 5, 9 and 17 and so no
// clash. Several styles may be checked together, but not beside None, Default or Class Default.
void SetFontChecks(HMENU sub, const OedChooserEntry& e, HITEM item) {
  BOOL inherited = OedChooserInherited(item, e.attrType);
  int list = ItypValueKind(e.attrType);
  int index = ItypLookupChoice(list, ValueText(e.attrItem, e.attrType).c_str(), nullptr);
  const ItypChoice* c = index >= 0 ? ItypEnumEntry(list, index) : nullptr;
  // A text that is no choice of the list counts as Default.
  WORD bits = c ? AttrFontStyleBits(c->value) : 1;
  auto check = [&](UINT id, BOOL on) { CheckMenuItem(sub, id, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED)); };
  check(e.base + kClassDefaultOffset, inherited);
  check(e.base + 2, !inherited && (bits & 1));
  check(e.base + 1, !inherited && bits == 0);
  for (const auto& s : kStyles) check(e.base + 1 + s.bit, !inherited && !(bits & 1) && (bits & s.bit));
}

// Class Default is offered only where the attribute is a class slot of the item. The entries carry
// the id scheme that SetFontChecks and FontCommand rely on.
HMENU BuildFontMenu(const OedChooserEntry& e, HITEM item) {
  HMENU sub = CreatePopupMenu();
  if (!sub) return 0;
  auto add = [&](UINT id, UINT text) {
    AppendMenu(sub, MF_OWNERDRAW | MF_DISABLED, id, (LPCSTR)(uintptr_t)CaptionDraw(text));
  };
  if (AttrIsClassSlot(item, e.attrType)) add(e.base + kClassDefaultOffset, IDS_CLASSDEFAULT);
  add(e.base + 2, e.attrType == ITYP_FontEnhCDefs ? 21366 : 21355);
  add(e.base + 1, IDS_ENH_NONE);
  AppendMenu(sub, MF_SEPARATOR, 0, nullptr);
  for (const auto& s : kStyles) add(e.base + 1 + s.bit, s.text);
  SetFontChecks(sub, e, item);
  return sub;
}

// Group boxes and background texts are left out because FindAttribute gives them the title entry
// instead. Frames, lines and tool bars get neither.
BOOL IsNameObject(WORD type) {
  return ItypIsWindowObject(type) && type != ITYP_GroupBox && type != ITYP_BkgdText &&
         type != ITYP_Frame && type != ITYP_Line && type != ITYP_FormToolBar;
}

// The attribute an entry works on for the item, 0 when the item has none.
HITEM FindAttribute(const OedChooserEntry& e, HITEM item, BOOL classDef) {
  WORD t = e.attrType, own = OutlItemType(item);
  // These kinds work on the item itself, so they return it in place of an attribute item; the
  // result still has to be non-zero for the entry to appear.
  switch (e.kind) {
    case OCK_DONE: case OCK_CUSTOM: return item;
    case OCK_NAME: return IsNameObject(own) ? item : 0;
    case OCK_TITLE: return own == ITYP_GroupBox || own == ITYP_BkgdText ? item : 0;
  }
  if (!t) return 0;
  // An include item is its own attribute: the entry shows only when exactly such an item is
  // selected, and nothing is searched below it.
  if (t == ITYP_IncludeFile || t == ITYP_SelectInclude) return own == t ? item : 0;
  if (t == ITYP_FormToolBarSize || t == ITYP_FormToolBarSide || t == ITYP_FormToolBarVisible ||
      (t == ITYP_FormToolBarSizeEditable && classDef)) {
    // Tool bar attributes hang below the tool bar, not the window. The item may be the tool bar
    // itself or the window that holds it; without a tool bar the entries are left out.
    HITEM bar = own == ITYP_FormToolBar ? item : OutlFindChild(item, ITYP_FormToolBar, FALSE);
    return bar ? AttrCacheFindDeep(0, bar, t) : 0;
  }
  // Searches the attribute cache, which OedBuildChooserMenu loads for the item before it walks the
  // table.
  return AttrCacheFindDeep(0, item, t);
}

// Decides from the entry's flags and the item's type alone; whether the item has the attribute is
// asked later by FindAttribute.
BOOL Excluded(const OedChooserEntry& e, HITEM item, BOOL classDef, BOOL readOnly) {
  WORD own = OutlItemType(item);
  if (e.kind == OCK_CUSTOM && !WobIsUserMode()) return TRUE;
  if (e.kind == OCK_GOTO && WobIsUserMode() && g_chooser.hosted) return TRUE;
  if ((e.flags & OCF_NOT_CLASS) && classDef) return TRUE;
  if ((e.flags & OCF_CLASS_ONLY) && !classDef) return TRUE;
  if ((e.flags & OCF_COLUMN_ONLY) && own != ITYP_TableColumn) return TRUE;
  if ((e.flags & OCF_EDITABLE) && readOnly) return TRUE;
  if ((e.flags & OCF_READ_ONLY) && !readOnly) return TRUE;
  if (own == ITYP_LumoraChildTable || own == ITYP_LumoraTableWindow) {
    WORD t = e.attrType;
    if (t == ITYP_BkgdColor || t == ITYP_FontEnh || t == ITYP_FontName || t == ITYP_FontSize ||
        t == ITYP_TextColor)
      return TRUE;
    // The browse bar entry needs a table view choice above 1 on these two types.
    if (t == ITYP_BrowseBar && AttrGetChoice(item, ITYP_TableView, nullptr) <= 1) return TRUE;
  }
  return FALSE;
}

// One menu under construction. The last one on the stack receives the entries; a group's menu
// joins its parent only when the group ends.
struct Level {
  HMENU menu;
  int entry;          // the group's start, -1 for the top
  BOOL appended;      // something since the last separator
};

// Works from the end and stops at the first entry that is no separator. Separators at the start or
// in a row do not arise, as the builder adds one only after an entry.
void TrimSeparators(HMENU menu) {
  for (int n = GetMenuItemCount(menu); n > 0; n--) {
    if (!(GetMenuState(menu, n - 1, MF_BYPOSITION) & MF_SEPARATOR)) break;
    DeleteMenu(menu, n - 1, MF_BYPOSITION);
  }
}

void AppendEntry(Level& lv, int i, UINT flags, UINT id, DWORD data) {
  OedChooserEntry& e = OedChooserTable[i];
  // Read before the append, so it is the index the new entry will have. ChoiceCommand and
  // RebuildVerbEntries address the entry by it later, which holds only while nothing before it in
  // the menu is inserted or deleted.
  e.position = (WORD)GetMenuItemCount(lv.menu);
  g_parent[i] = lv.menu;
  AppendMenu(lv.menu, flags, id, (LPCSTR)(uintptr_t)data);
  if ((flags & MF_POPUP) && data < g_chooser.draws.size()) g_chooser.draws[data].popup = TRUE;
  lv.appended = TRUE;
}

// An entry of a plain menu copied as an owner-drawn, disabled entry: ids moved up by base, a
// submenu copied whole. Fills the flags, id and item data to add it with.
void CopyEntry(HMENU from, int k, UINT base, UINT* flags, UINT* id, WORD* draw) {
  UINT state = GetMenuState(from, k, MF_BYPOSITION);
  char text[256] = "";
  GetMenuString(from, k, text, sizeof text, MF_BYPOSITION);
  *draw = AppendDraw(OCD_COPIED, 0, 0, Extent(text).cx, OedChooserLineHeight() + 2,
                     (state & (MF_GRAYED | MF_DISABLED)) != 0);
  // The record is reached by its index every time: copying a submenu appends records, which can
  // move the vector and would leave a reference dangling.
  g_chooser.draws[*draw].text = text;
  if (HMENU sub = GetSubMenu(from, k)) {
    HMENU copy = CreatePopupMenu();
    // If the copy could not be created the loop does not run.
    for (int n = 0; copy && n < GetMenuItemCount(sub); n++) {
      if (GetMenuState(sub, n, MF_BYPOSITION) & MF_SEPARATOR) {
        AppendMenu(copy, MF_SEPARATOR, 0, nullptr);
        continue;
      }
      // Nested submenus are copied the same way, with the same base added to their ids.
      UINT f = 0, i = 0;
      WORD d = 0;
      CopyEntry(sub, n, base, &f, &i, &d);
      AppendMenu(copy, f, i, (LPCSTR)(uintptr_t)d);
    }
    g_chooser.draws[*draw].popup = TRUE;
    *flags = MF_POPUP | MF_OWNERDRAW;
    *id = (UINT)(uintptr_t)copy;
  } else {
    *flags = MF_OWNERDRAW | MF_DISABLED;
    *id = base + GetMenuItemID(from, k);
  }
}

// The object verb entry: the library fills a hidden menu's entry with the verbs of the selected
// item's object (first verb id 0, at most 10), which is copied with its ids moved up by base.
void VerbEntry(UINT base, UINT* flags, UINT* id, WORD* draw) {
  // The copy has submenus of its own, so the hidden menu can be destroyed whole once CopyEntry is
  // done with it.
  HMENU hidden = CreatePopupMenu();
  AppendMenu(hidden, MF_STRING, 0, "");
  MRVNSETMENUSTATE(hidden, OedObjectClient(), OleCurItemObject(0), 0, 0, 10);
  CopyEntry(hidden, 0, base, flags, id, draw);
  DestroyMenu(hidden);
}

// Only choice value 1 counts as on; a text that is no choice of the list counts as off.
BOOL AccessoriesOn(HITEM attrItem, WORD type) {
  int list = ItypValueKind(type);
  int index = ItypLookupChoice(list, ValueText(attrItem, type).c_str(), nullptr);
  const ItypChoice* c = index >= 0 ? ItypEnumEntry(list, index) : nullptr;
  return c && c->value == 1;
}

}  // namespace

OedChooserState g_chooser;

// An attribute that is no class slot is never reported as inherited, whatever its value.
BOOL OedChooserInherited(HITEM item, WORD attrType) {
  return AttrIsClassSlot(item, attrType) && AttrIsInheritedForItem(HIWORD(item), LOWORD(item), attrType);
}

// The font is not the caller's to delete: it is either the outline display's own or a stock font.
HFONT OedChooserFont() {
  HFONT f = OedDisplayState().font;
  return f ? f : (HFONT)GetStockObject(SYSTEM_FONT);
}

namespace {
// The structure starts zeroed, so a failed query leaves zeros and the two functions below fall
// back to 16 and 8.
TEXTMETRIC ChooserMetrics() {
  HDC dc = GetDC(0);
  HGDIOBJ old = SelectObject(dc, OedChooserFont());
  TEXTMETRIC tm = {};
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(0, dc);
  return tm;
}
}  // namespace

int OedChooserLineHeight() {
  int h = ChooserMetrics().tmHeight;
  return h > 0 ? h : 16;
}

int OedChooserCharWidth() {
  int w = ChooserMetrics().tmAveCharWidth;
  return w > 0 ? w : 8;
}

// Walks the table once with a stack of open groups. An entry goes into the innermost open menu if
// it is neither hidden nor excluded and its attribute is found; a group joins its parent at its
// End, when it is known whether it holds anything. The menu returned belongs to g_chooser and is
// destroyed by OedFreeChooserMenu, not by the caller. Returns 0 without an item or a menu.
HMENU OedBuildChooserMenu(HITEM item, BOOL readOnly) {
  // The previous menu goes first, since its entries refer to draw records that are about to be
  // replaced.
  OedFreeChooserMenu();
  if (!item) return 0;
  g_chooser.item = item;
  g_chooser.readOnly = readOnly;
  HMENU root = CreatePopupMenu();
  if (!root) return 0;
  g_chooser.menu = root;
  WORD own = OutlItemType(item);
  HITEM parent = OutlGetParent(item);
  // The tool bar of a class counts as part of the class definition, so it gets the class-only
  // entries as well.
  BOOL classDef = ItypIsClassDef(own) || (OutlIsClassToolBar(item) && parent && ItypIsClassDef(OutlItemType(parent)));
  // Has to come before the walk, as FindAttribute searches this cache; it is cleared again at the
  // end.
  AttrCacheLoad(0, item);
  std::vector<Level> stack = {{root, -1, FALSE}};
  // The table outlives the menu. An id left from the last item would let OedChooserEntryOfCommand
  // match an entry that is not in this menu.
  for (OedChooserEntry& e : OedChooserTable) {
    e.base = e.position = 0;
    e.attrItem = 0;
  }
  // Ids start at 1 because 0 stands for no command.
  UINT id = 1;
  for (int i = 0; i < kEntries && OedChooserTable[i].kind != OCK_END; i++) {
    OedChooserEntry& e = OedChooserTable[i];
    if (e.flags & OCF_HIDDEN) {
      // A hidden group goes whole: its entries would otherwise land one level up and its end
      // would close that level early.
      if (e.kind == OCK_GROUP) i = GroupEnd(i);
      continue;
    }
    if (Excluded(e, item, classDef, readOnly)) continue;
    // A reference into the stack: it holds only until a level is pushed or popped, so nothing may
    // use it after that.
    Level& lv = stack.back();
    if (e.kind == OCK_SEPARATOR) {
      // Added only after a real entry, which prevents a separator at the top of a menu and two in
      // a row when the entries between them were left out.
      if (lv.appended) AppendMenu(lv.menu, MF_SEPARATOR, 0, nullptr);
      lv.appended = FALSE;
      continue;
    }
    if (e.kind == OCK_GROUP_END) {
      // An end closes just the innermost open group of the same type. The end of a group that was
      // not opened is passed over, so it cannot close the level around it.
      if (stack.size() < 2 || OedChooserTable[lv.entry].attrType != e.attrType) continue;
      // Copied, because popping the stack ends the life of the level that lv refers to.
      Level done = lv;
      stack.pop_back();
      TrimSeparators(done.menu);
      OedChooserEntry& g = OedChooserTable[done.entry];
      // A group whose members were all left out is dropped. Its handle is forgotten too, so that
      // OedChooserSubmenu does not hand out a destroyed menu.
      if (GetMenuItemCount(done.menu) <= 0) {
        DestroyMenu(done.menu);
        g_sub[done.entry] = 0;
        continue;
      }
      // The Accessories group stays visible but cannot be opened while accessories are off;
      // ChoiceCommand switches this while the menu is open.
      BOOL gray = (g.attrType == ITYP_AccesoriesEnabledYes || g.attrType == ITYP_AccesoriesEnabledNo) &&
                  !AccessoriesOn(g.attrItem, g.attrType);
      WORD d = CaptionDraw(g.caption, gray);
      AppendEntry(stack.back(), done.entry, MF_POPUP | MF_OWNERDRAW | (gray ? (UINT)MF_GRAYED : 0u),
                  (UINT)done.menu, d);
      continue;
    }
    e.attrItem = FindAttribute(e, item, classDef);
    if (e.kind == OCK_CHOICE || e.kind == OCK_FONT_ENH) {
      // Rounded up to a multiple of 512, so that the low nine bits of an id are value + 1. The
      // first choice after id 1 starts at 512 and ends before 914, and the next starts at 1024. As
      // base is a WORD, all ids must stay below 65536, and every choice entry that is not left out
      // uses up a block of 512 even when the item lacks its attribute.
      id = (id + 511) & ~511u;
      e.base = (WORD)id;
      id += kChoiceSpan;
    } else if (e.kind == OCK_VERBS) {
      // Rounded up to a multiple of 16, so that the low four bits of an id are the number of the
      // verb.
      id = (id + 15) & ~15u;
      e.base = (WORD)id;
      id += kVerbSpan;
    } else {
      e.base = (WORD)id;
      // Each custom command has an id of its own, base plus its number.
      id += e.kind == OCK_CUSTOM ? (UINT)g_custom.count : 1;
    }
    switch (e.kind) {
      case OCK_GROUP:
        // Without the attribute the members are skipped as well; the loop's own step then passes
        // the End.
        if (!e.attrItem) {
          i = GroupEnd(i);
          break;
        }
        g_sub[i] = CreatePopupMenu();
        // This may move the stack, so lv is not used after it.
        stack.push_back({g_sub[i], i, FALSE});
        break;
      case OCK_CHOICE:
      case OCK_FONT_ENH:
        // An attribute type without a value list has nothing to choose from and gets no entry.
        if (!e.attrItem || !ItypValueKind(e.attrType)) break;
        g_sub[i] = e.kind == OCK_CHOICE ? BuildChoiceMenu(e, item) : BuildFontMenu(e, item);
        if (g_sub[i]) AppendEntry(lv, i, MF_POPUP | MF_OWNERDRAW, (UINT)g_sub[i], CaptionDraw(e.caption));
        break;
      case OCK_VALUE: case OCK_NAME: case OCK_TITLE: case OCK_COMBO: case OCK_SHOW: {
        if (!e.attrItem) break;
        HMENU sub = CreatePopupMenu();
        if (!sub) break;
        g_sub[i] = sub;
        // The item data of a value field is a field mark combined with the table index, not the
        // index of a draw record.
        DWORD field = (e.kind == OCK_COMBO ? OED_FIELD_COMBO : OED_FIELD_EDIT) | (DWORD)i;
        AppendMenu(sub, MF_OWNERDRAW | MF_DISABLED, e.base, (LPCSTR)(uintptr_t)field);
        AppendEntry(lv, i, MF_POPUP | MF_OWNERDRAW, (UINT)sub, CaptionDraw(e.caption));
        break;
      }
      // The header shows the item's label without its closing colon and blanks. It is two lines
      // high, or three with the read-only mark, and wide enough for the longer of label and mark:
      // with a line height of 16 that is 42 or 60.
      case OCK_DONE: {
        std::string label = OutlGetItemLabel(item, nullptr, nullptr, nullptr);
        while (!label.empty() && (label.back() == ':' || label.back() == ' ')) label.pop_back();
        int lh = OedChooserLineHeight();
        SIZE a = Extent(label), b = Extent(Text(IDS_READONLY_MARK));
        WORD d = AppendDraw(OCD_HEADER, 0, 0, a.cx > b.cx && readOnly ? a.cx : readOnly ? b.cx : a.cx,
                            readOnly ? 3 * lh + 12 : 2 * lh + 10);
        g_chooser.draws[d].text = label;
        AppendEntry(lv, i, MF_OWNERDRAW | MF_DISABLED, e.base, d);
        break;
      }
      case OCK_VERBS: {
        if (!e.attrItem) break;
        UINT flags = 0, verbId = 0;
        WORD d = 0;
        VerbEntry(e.base, &flags, &verbId, &d);
        AppendEntry(lv, i, flags, verbId, d);
        break;
      }
      case OCK_CUSTOM:
        for (int n = 0; n < g_custom.count; n++) {
          std::string t = OedCustomCmdText(n);
          // An empty command is not shown but still uses up its id, so that id minus base remains
          // the command's number.
          if (t.empty()) continue;
          SIZE sz = Extent(t);
          WORD d = AppendDraw(OCD_CUSTOM, (DWORD)n, 0, sz.cx, OedChooserLineHeight() + 2);
          g_chooser.draws[d].text = t;
          AppendEntry(lv, i, MF_OWNERDRAW | MF_DISABLED, e.base + n, d);
        }
        break;
      default:
        if (!e.attrItem) break;
        {
          // The embedded-object commands are grayed while their test refuses them (asked again
          // whenever they are drawn: a command may bring or take the object or the clipboard's).
          BOOL object = e.kind >= OCK_INSERT_OBJECT && e.kind <= OCK_CLEAR_OBJECT;
          // Undo is always shown grayed.
          WORD d = CaptionDraw(e.caption, e.kind == OCK_UNDO);
          g_chooser.draws[d].attrType = e.attrType;
          // Links the record to its table entry, which makes OedChooserDrawGray ask the test at
          // each drawing in place of the stored flag. The range test above needs the object kinds
          // to stay next to each other in the enumeration.
          if (object) g_chooser.draws[d].entry = i;
          AppendEntry(lv, i, MF_OWNERDRAW | MF_DISABLED, e.base, d);
        }
        break;
    }
  }
  // Groups still open (a table without their end) go in as they are.
  while (stack.size() > 1) {
    Level done = stack.back();
    stack.pop_back();
    // The same rule as for a closed group: trailing separators go, and an empty menu is destroyed
    // instead of added.
    TrimSeparators(done.menu);
    if (GetMenuItemCount(done.menu) > 0)
      AppendEntry(stack.back(), done.entry, MF_POPUP | MF_OWNERDRAW, (UINT)done.menu,
                  CaptionDraw(OedChooserTable[done.entry].caption));
    else
      DestroyMenu(done.menu);
  }
  TrimSeparators(root);
  AttrCacheClear();
  return root;
}

// Destroying the menu destroys the submenus in it, so the handles kept per entry are only set to
// 0. The draw records go after the menu that refers to them.
void OedFreeChooserMenu() {
  if (g_chooser.menu) DestroyMenu(g_chooser.menu);
  g_chooser.menu = 0;
  g_chooser.draws.clear();
  for (int i = 0; i < kEntries; i++) g_sub[i] = g_parent[i] = 0;
}

// Entries whose base is 0 were not given ids for this menu and are skipped. A base of 512 with a
// span of 402 matches 512 to 913. Returns -1 when no entry owns the id.
int OedChooserEntryOfCommand(UINT id) {
  if (!id) return -1;
  for (int i = 0; i < kEntries && OedChooserTable[i].kind != OCK_END; i++) {
    const OedChooserEntry& e = OedChooserTable[i];
    if (e.base && id >= e.base && id < e.base + Span(e)) return i;
  }
  return -1;
}

// Empties and refills the same menu rather than making a new one, so the parent entry keeps its
// valid handle. The refill appends new draw records; the old ones stay unused until the chooser
// menu is freed.
void OedChooserRefillChoices(int entry) {
  HMENU sub = OedChooserSubmenu(entry);
  if (!sub) return;
  while (GetMenuItemCount(sub) > 0) DeleteMenu(sub, 0, MF_BYPOSITION);
  FillChoiceMenu(sub, OedChooserTable[entry], g_chooser.item);
}

// OCK_END is refused although its index lies within the table.
BOOL OedChooserValidEntry(int entry) {
  return entry >= 0 && entry < kEntries && OedChooserTable[entry].kind != OCK_END;
}

HMENU OedChooserSubmenu(int entry) { return entry >= 0 && entry < kEntries ? g_sub[entry] : 0; }

// ---- commands ---------------------------------------------------------------------------------

void OedChooserNoteStored(int entry, BOOL ownValue) {
  const OedChooserEntry& e = OedChooserTable[entry];
  HITEM item = g_chooser.item;
  OedRepaintItem(item, 0, FALSE);
  if (e.attrItem && e.attrItem != item) OedRepaintItem(e.attrItem, 0, FALSE);
  // For the name and title entries the attribute item is the item itself. With ownValue the change
  // is reported as ATTR_OWN, and the host is told 0, in place of the entry's attribute type.
  HITEM changed = e.attrItem ? e.attrItem : item;
  WORD type = ownValue ? (WORD)ATTR_OWN : e.attrType;
  OutlNoteItemChange(type, changed, OutlItemType(changed), FALSE);
  // A live design window of the item takes the new value at once.
  FedApplyAttributeCur(changed, type);
  if (g_chooser.previewObject) FedApplyAttributeCur(g_chooser.previewObject, type);   // it shows its class
  OedChooserHostMessage(OED_HOST_CHANGED, ownValue ? 0 : e.attrType, (LPARAM)item);
}

// TRUE is the answer when there is nobody to ask: the chooser is not hosted, a preview object is
// shown, or the item has no live window. Otherwise the message goes to the host window if one is
// set, else to the item's own window.
LRESULT OedChooserHostMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!g_chooser.hosted || g_chooser.previewObject) return TRUE;   // the class editor hosts the preview itself
  if (g_chooser.host) return SendMessage(g_chooser.host, msg, wParam, lParam);
  HWND window = FedFindItemWindow(g_chooser.outline, nullptr, g_chooser.item);
  return window ? RunSendTableMessage(window, msg, wParam, lParam, 0) : TRUE;
}

namespace {

// "#32768" is the window class Windows gives its popup menus. An open menu does not redraw when an
// entry's state changes, so all menu windows are invalidated.
void RepaintMenus() {
  EnumWindows(
      [](HWND w, LPARAM) -> BOOL {
        char cls[16];
        if (GetClassName(w, cls, sizeof cls) && strcmp(cls, "#32768") == 0) InvalidateRect(w, nullptr, TRUE);
        return TRUE;
      },
      0);
}

// Stores the chosen value by its name. The mark moves at once and is put back from the stored
// value if the attribute refuses the text.
void ChoiceCommand(int i, UINT id) {
  OedChooserEntry& e = OedChooserTable[i];
  HITEM item = g_chooser.item;
  // Undoes the id scheme of FillChoiceMenu, which works because base is a multiple of 512: id 1029
  // with base 1024 gives 5 - 1 = 4.
  WORD value = (WORD)((id & 0x1FF) - 1);
  int list = ListOf(e.attrItem, e.attrType);
  const ItypChoice* chosen = nullptr;
  for (const ItypChoice* c = ItypEnumList(list); c; c = ItypEnumNext(c))
    if (c->value == value) chosen = c;
  if (!chosen || !chosen->name) return;
  HMENU sub = g_sub[i];
  if (sub) {
    int n = GetMenuItemCount(sub);
    for (int k = 0; k < n; k++) CheckMenuItem(sub, k, MF_BYPOSITION | MF_UNCHECKED);
    CheckMenuItem(sub, id, MF_BYCOMMAND | MF_CHECKED);
  }
  std::string text = chosen->name;
  if (!AttrSetValueText(e.attrItem, e.attrType, text.c_str(), 0, TRUE)) {
    MessageBeep(0);
    if (sub) SetChecks(sub, e, item);
    return;
  }
  // A value that now comes from the class is marked at Class Default, not at the choice of the
  // same name.
  if (sub && OedChooserInherited(item, e.attrType)) SetChecks(sub, e, item);
  OedChooserNoteStored(i, FALSE);
  if ((e.attrType == ITYP_AccesoriesEnabledYes || e.attrType == ITYP_AccesoriesEnabledNo)) {
    // The Accessories group follows at once, whether or not it may open now.
    for (int k = i + 1; k < kEntries; k++) {
      OedChooserEntry& g = OedChooserTable[k];
      if (g.kind != OCK_GROUP || g.attrType != e.attrType) continue;
      // 0 when the group was not put into this menu; then there is nothing to gray.
      if (g_parent[k]) {
        EnableMenuItem(g_parent[k], g.position, MF_BYPOSITION | (value == 1 ? MF_ENABLED : MF_GRAYED));
        // The flag in the draw records changes along with the menu state, since the entry is
        // owner-drawn and paints itself from its record. The records are found by the caption's
        // string id.
        for (OedChooserDraw& d : g_chooser.draws)
          if (d.kind == OCD_CAPTION && d.data == g.caption) d.gray = value != 1;
      }
      break;
    }
    RepaintMenus();
  }
}

// The check marks are the working state: the click changes them, the style bits are read back from
// them, and the choice with exactly those bits is stored. At the end the marks are set again from
// the stored value, so a refused combination disappears.
void FontCommand(int i, UINT id) {
  OedChooserEntry& e = OedChooserTable[i];
  HITEM item = g_chooser.item;
  HMENU sub = g_sub[i];
  if (!sub) return;
  auto on = [&](UINT k) { return (GetMenuState(sub, e.base + k, MF_BYCOMMAND) & MF_CHECKED) != 0; };
  auto set = [&](UINT k, BOOL v) { CheckMenuItem(sub, e.base + k, MF_BYCOMMAND | (v ? MF_CHECKED : MF_UNCHECKED)); };
  // The offset tells the entries apart: 400 is Class Default, 1 None, 2 Default, and anything else
  // a style.
  UINT k = id - e.base;
  std::string text;
  if (k == kClassDefaultOffset) {
    // Text is set only when Class Default is being switched on. Switching it off leaves the text
    // empty, so the value is worked out from the marks below.
    if (!on(k)) text = Text(IDS_CLASSDEFAULT);
    set(k, !on(k));
  } else if (k == 1 || k == 2) {
    set(1, k == 1);
    set(2, k == 2);
    // None and Default exclude the styles, just as choosing a style takes the marks off None and
    // Default.
    for (const auto& s : kStyles) set(1 + s.bit, FALSE);
  } else {
    set(k, !on(k));
    set(1, FALSE);
    set(2, FALSE);
  }
  if (text.empty()) {
    // From Default, clicking the style with bit 2 gives bits 2. Clicking it again leaves no mark
    // at all, which would read as None, so bits becomes 1 and Default is stored.
    WORD bits = on(2) ? 1 : 0;
    for (const auto& s : kStyles)
      if (on(1 + s.bit)) bits |= s.bit;
    if (!bits && !on(1)) bits = 1;   // nothing checked: Default
    int list = ItypValueKind(e.attrType);
    for (const ItypChoice* c = ItypEnumList(list); c && text.empty(); c = ItypEnumNext(c))
      if (c->value != ATTR_CLASS_DEFAULT && c->name && AttrFontStyleBits(c->value) == bits) text = c->name;
  }
  if (text.empty() || !AttrSetValueText(e.attrItem, e.attrType, text.c_str(), 0, TRUE)) MessageBeep(0);
  else OedChooserNoteStored(i, FALSE);
  SetFontChecks(sub, e, item);
  RepaintMenus();
}

void GotoCommand(int i) {
  const OedChooserEntry& e = OedChooserTable[i];
  // Ends the menu's tracking first, so the outline can take the focus and the selection.
  if (HWND w = OedChooserWindow()) SendMessage(w, WM_CANCELMODE, 0, 0);
  // With a class dialog open the attribute belongs to the class being made: the dialog makes
  // it, and its item of that attribute is shown once the dialog has closed.
  if (CldDialogOpen()) {
    EdcNotifyNewClassDialog(IDOK, e.attrType);
    return;
  }
  HWND frame = OedFrameWindow();
  if (frame) {
    if (IsIconic(frame)) ShowWindow(frame, SW_RESTORE);
    SetActiveWindow(frame);
  }
  if (!e.attrItem) return;
  OedShowItem(e.attrItem, TRUE, FALSE);
  EdcClearSelection();
  if (!OutlIsSelected(e.attrItem)) EdcSelectItem(e.attrItem, TRUE, TRUE, FALSE, 0);
  // One level open when it shows no more than its own line; a line without children stays as
  // it is (expanding it would start a new child line).
  if (OutlGetVisibleRows(e.attrItem) <= 1 && OutlGetFirstDisplayedChild(e.attrItem)) OedExpandCollapse(1);
  OedRefreshOptionsBox();
}

// "a,b,c" into its parts, at most max of them.
std::vector<std::string> SplitList(const std::string& s, size_t max) {
  // Text beyond the last allowed part is dropped. An empty string gives one empty part, and a
  // trailing comma gives an empty last part.
  std::vector<std::string> out;
  size_t at = 0;
  while (at <= s.size() && out.size() < max) {
    size_t comma = s.find(',', at);
    out.push_back(s.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  return out;
}

void FilterIds(const OedChooserEntry& e, HITEM item, UINT* patterns, UINT* descriptions) {
  // The file patterns depend on what owns the attribute: its parent, or the item when the
  // attribute has none. A selected icon, bitmap or cursor resource counts as the owner itself.
  WORD owner = OutlItemType(OutlGetParent(e.attrItem) ? OutlGetParent(e.attrItem) : item);
  if (OutlItemType(item) == ITYP_ResIcon || OutlItemType(item) == ITYP_ResBitmap ||
      OutlItemType(item) == ITYP_ResCursor)
    owner = OutlItemType(item);
  switch (e.attrType) {
    case ITYP_PictFile: *patterns = 21060; break;
    case ITYP_PictFile2: *patterns = 21058; break;
    case ITYP_DLLName: *patterns = 21062; break;
    case ITYP_IconFile: *patterns = 21067; break;
    case ITYP_ResFile:
      *patterns = owner == ITYP_ResBitmap ? 21073 : owner == ITYP_ResCursor ? 21071 : 21067;
      break;
    default: *patterns = 21069; break;
  }
  *descriptions = *patterns + 1;
}

// Whether the picture attribute of an item holds an embedded object made by the object commands.
BOOL HoldsObject(HITEM item, WORD attrType) {
  // Only ITYP_PictFile is looked at; for other attribute types, or without a resource, the answer
  // is FALSE.
  WORD res = attrType == ITYP_PictFile ? AttrGetResourceInDoc(0, item, attrType) : 0;
  WORD type = 0;
  return res && ResGetType(0, res, &type) && type == RES_OLE;
}

// Lets the user pick a file and passes its name to the chooser window as a typed value, so it is
// stored by the same way as text entered in a field.
void FileCommand(int i) {
  const OedChooserEntry& e = OedChooserTable[i];
  HITEM item = g_chooser.item;
  UINT pid, did;
  FilterIds(e, item, &pid, &did);
  std::vector<std::string> pats = OedChooserFilterPairs(Text(pid));
  std::vector<std::string> descs = OedChooserFilterPairs(Text(did));
  std::vector<std::string> block;
  // The dialog takes description and pattern in turn. A pattern without a description is shown as
  // its own description.
  for (size_t k = 0; k < pats.size(); k++) {
    block.push_back(k < descs.size() ? descs[k] : pats[k]);
    block.push_back(pats[k]);
  }
  std::vector<LPCSTR> filters;
  // These pointers lead into the strings of block, which therefore has to be complete before this
  // loop and must live until the dialog returns.
  for (const std::string& s : block) filters.push_back(s.c_str());
  char name[256] = "", path[256] = "";
  // The File Name of a picture that holds an embedded object is the object's description, no
  // file to start from.
  std::string current = HoldsObject(item, e.attrType) ? std::string() : ValueText(e.attrItem, e.attrType);
  lstrcpyn(name, current.c_str(), sizeof name);
  // The option to keep the path starts on when the present value has a path or drive in it; the
  // dialog writes the user's choice back.
  BOOL withPath = current.find_first_of("/\\:") != std::string::npos;
  std::string check = Text(IDS_APPENDPATH);
  HWND frame = OedFrameWindow();
  // The dialog's owner is the chooser window, so the frame has to be disabled by hand and enabled
  // again before any return.
  if (frame) EnableWindow(frame, FALSE);
  int index = 1;
  BOOL ok = DlgGetOpenFileName(name, path, OedChooserWindow(), nullptr, filters.data(), (int)filters.size(),
                               &index, 0, nullptr, nullptr, "FILEEXESAVE", check.c_str(), &withPath, 0);
  if (frame) EnableWindow(frame, TRUE);
  if (!ok) return;
  const char* chosen = withPath ? path : name;
  HLOCAL h = LocalAlloc(LMEM_MOVEABLE, (UINT)strlen(chosen) + 1);
  if (!h) return;
  char* p = (char*)LocalLock(h);
  strcpy(p, chosen);
  LocalUnlock(h);
  // The low word carries the table index and the high word the current outline. The memory block
  // goes along with the message and is not freed here.
  SendMessage(OedChooserWindow(), kOedTypedValueMessage, (WPARAM)h, MAKELONG(i, DocGetCurrent()));
}

}  // namespace

// At most 18 parts are kept, and both the patterns and the descriptions pass through here, so part
// k of one belongs to part k of the other.
std::vector<std::string> OedChooserFilterPairs(const std::string& list) { return SplitList(list, 18); }

// The embedded-object commands on the selected object item, each when its test allows it.
static BOOL ObjectCommand(BYTE kind) {
  HWND owner = OedFrameWindow();
  switch (kind) {
    case OCK_INSERT_OBJECT: return OleInsertObject(0, owner, nullptr);
    case OCK_PASTE_OBJECT: return OlePasteObject(0, 3);
    case OCK_PASTE_SPECIAL: return OlePasteSpecial(0, owner);
    case OCK_PASTE_FROM: return OlePasteFrom(0, owner);
    case OCK_PASTE_LINK: return OlePasteObject(0, 2);
    case OCK_COPY_OBJECT: return OleCopyCurObject(0, owner, TRUE);
    // The object is cleared only when the copy succeeded, so a failed cut loses nothing.
    case OCK_CUT_OBJECT: return OleCopyCurObject(0, owner, TRUE) && OleClearCurObject(0);
    case OCK_CLEAR_OBJECT: return OleClearCurObject(0);
  }
  return FALSE;
}

// The object may have changed under the verb entries of the open chooser: they are filled again.
static void RebuildVerbEntries() {
  for (int i = 0; i < kEntries && OedChooserTable[i].kind != OCK_END; i++) {
    OedChooserEntry& e = OedChooserTable[i];
    // Entries that are not in the open menu are skipped, and so is a stored position beyond its
    // end.
    if (e.kind != OCK_VERBS || !g_parent[i] || e.position >= GetMenuItemCount(g_parent[i])) continue;
    UINT flags = 0, verbId = 0;
    WORD d = 0;
    // The base stays the same, so the ids of the new verbs are still found by
    // OedChooserEntryOfCommand. Replacing the entry destroys its old submenu.
    VerbEntry(e.base, &flags, &verbId, &d);
    ModifyMenu(g_parent[i], e.position, MF_BYPOSITION | flags, verbId, (LPCSTR)(uintptr_t)d);
  }
}

BOOL OedChooserDrawGray(const OedChooserDraw& d) {
  // Records that are not tied to an object command keep entry -1 and use the gray flag stored when
  // they were made.
  if (OedChooserValidEntry(d.entry)) return !ObjectCommandAllowed(OedChooserTable[d.entry].kind);
  return d.gray;
}

// Entry point for a chosen command id; an id that belongs to no entry is ignored.
void OedChooserCommand(UINT id) {
  int i = OedChooserEntryOfCommand(id);
  if (i < 0) return;
  const OedChooserEntry& e = OedChooserTable[i];
  // A read-only chooser answers with a beep, except for Done and for entries made for read-only
  // use, such as showing an attribute in the outline.
  if (g_chooser.readOnly && e.kind != OCK_DONE && !(e.flags & OCF_READ_ONLY)) {
    MessageBeep(0);
    return;
  }
  switch (e.kind) {
    case OCK_CHOICE: ChoiceCommand(i, id); break;
    case OCK_FONT_ENH: FontCommand(i, id); break;
    case OCK_GOTO: GotoCommand(i); break;
    case OCK_DONE: OedCloseChooser(); break;
    case OCK_CUSTOM:
      // The host receives the command's number, not its menu id.
      OedChooserHostMessage(OED_HOST_CUSTOM, id - e.base, (LPARAM)g_chooser.item);
      break;
    case OCK_FILE: FileCommand(i); break;
    case OCK_INSERT_OBJECT: case OCK_PASTE_OBJECT: case OCK_PASTE_SPECIAL: case OCK_PASTE_FROM:
    case OCK_PASTE_LINK: case OCK_COPY_OBJECT: case OCK_CUT_OBJECT: case OCK_CLEAR_OBJECT:
      // Asked again right before acting, since the clipboard or the object may have changed after
      // the entry was drawn.
      if (!ObjectCommandAllowed(e.kind) || !ObjectCommand(e.kind)) MessageBeep(0);
      RebuildVerbEntries();
      RepaintMenus();   // the other object commands may be able to act now, or no more
      break;
    case OCK_VERBS:
      // Base is a multiple of 16, so the low four bits are the verb's number: with base 48, id 50
      // is verb 2.
      if (!OleDoCurObjectVerb(0, e.base + (id & 0xF), e.base)) MessageBeep(0);
      break;
    default: break;   // value entries act through their fields
  }
}

// ---- custom commands and hidden types -----------------------------------------------------------

BOOL OedSetCustomCmd(int n, LPCSTR text) {
  if (n < 0 || n > 0x7FFF) return FALSE;
  if (!g_custom.block) {
    // The first block has room for at least 3 commands, and later ones grow to just what is
    // needed. New memory is zeroed, so numbers skipped by the caller read as empty text.
    int cap = n + 1 > 3 ? n + 1 : 3;
    g_custom.block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (DWORD)cap * kCustomBytes);
    if (!g_custom.block) return FALSE;
    g_custom.capacity = cap;
  } else if (n + 1 > g_custom.capacity) {
    HGLOBAL grown = GlobalReAlloc(g_custom.block, (DWORD)(n + 1) * kCustomBytes, GMEM_MOVEABLE | GMEM_ZEROINIT);
    // The old block and its commands stay as they were when it cannot grow.
    if (!grown) return FALSE;
    g_custom.block = grown;
    g_custom.capacity = n + 1;
  }
  char* p = (char*)GlobalLock(g_custom.block);
  if (!p) return FALSE;
  // A null text stores an empty command, which the menu leaves out; longer texts are cut to 99
  // characters.
  lstrcpyn(p + n * kCustomBytes, text ? text : "", kCustomBytes);
  GlobalUnlock(g_custom.block);
  if (n + 1 > g_custom.count) g_custom.count = n + 1;
  return TRUE;
}

void OedClearCustomCmds() {
  if (g_custom.block) GlobalFree(g_custom.block);
  g_custom = CustomCmds();
}

int OedCustomCmdCount() { return g_custom.count; }

// Returns a static buffer that the next call overwrites, so a caller that keeps the text has to
// copy it. A number out of range gives empty text, not null.
LPCSTR OedCustomCmdText(int n) {
  static char text[kCustomBytes];
  text[0] = 0;
  if (n < 0 || n >= g_custom.count || !g_custom.block) return text;
  if (const char* p = (const char*)GlobalLock(g_custom.block)) {
    lstrcpyn(text, p + n * kCustomBytes, kCustomBytes);
    GlobalUnlock(g_custom.block);
  }
  return text;
}

// Type 0 stands for the object name entry. Separators and group ends do not match, so hiding a
// group's type hits the group or an entry before it. Only the first match is marked, and it takes
// effect when the menu is built next.
BOOL OedChooserHideType(WORD type) {
  for (int i = 0; i < kEntries && OedChooserTable[i].kind != OCK_END; i++) {
    OedChooserEntry& e = OedChooserTable[i];
    BOOL match = type ? e.attrType == type && e.kind != OCK_SEPARATOR && e.kind != OCK_GROUP_END
                      : e.kind == OCK_NAME;
    if (match) {
      e.flags |= OCF_HIDDEN;
      return TRUE;
    }
  }
  return FALSE;
}

void OedChooserClearHidden() {
  // Takes away just the hidden mark; the flags that came with the table stay.
  for (OedChooserEntry& e : OedChooserTable) e.flags &= (BYTE)~OCF_HIDDEN;
}

// ---- dynamic value lists ----------------------------------------------------------------------

namespace {

// The shipped entries of a list, copied before the first custom list replaces them.
const std::vector<ItypCustomEntry>& Shipped(int list) {
  static std::vector<ItypCustomEntry> formats, masks;
  static bool have29, have64;
  std::vector<ItypCustomEntry>& v = list == 29 ? formats : masks;
  bool& have = list == 29 ? have29 : have64;
  // Copied once, and only while no custom list is in place; afterwards the enumeration would
  // return the custom entries instead.
  if (!have && !ItypFindCustomList(list)) {
    for (const ItypChoice* c = ItypEnumList(list); c; c = ItypEnumNext(c))
      if (c->name && c->value != ATTR_CLASS_DEFAULT) v.push_back({c->name, c->value});
    have = true;
  }
  return v;
}

// Climbs to the nearest window object or class definition and reads its data type there. A combo
// box counts as 4 without a look at its attributes; 0 means that no type was found.
WORD FieldDataType(HITEM item) {
  for (HITEM at = item; at; at = OutlGetParent(at)) {
    WORD t = OutlItemType(at);
    if (ItypIsWindowObject(t) || ItypIsClassDef(t)) {
      if (t == ITYP_ComboBox) return 4;
      HITEM dt = AttrCacheFindDeep(0, at, ITYP_DataType);
      if (!dt) return 0;
      int list = ItypValueKind(ITYP_DataType);
      int index = ItypLookupChoice(list, ValueText(dt, ITYP_DataType).c_str(), nullptr);
      const ItypChoice* c = index >= 0 ? ItypEnumEntry(list, index) : nullptr;
      return c ? c->value : 0;
    }
  }
  return 0;
}

// The item's window object (or class definition) that an attribute item belongs to.
HITEM WindowOf(HITEM item) {
  for (HITEM at = item; at; at = OutlGetParent(at))
    if (ItypIsWindowObject(OutlItemType(at)) || ItypIsClassDef(OutlItemType(at))) return at;
  // Without such an ancestor the item itself is returned, so the result is 0 only for item 0.
  return item;
}

}  // namespace

WORD OedChooserFieldDataType(HITEM item) { return FieldDataType(item); }

// Replaces the shared list of the attribute's list number with entries for this item. FALSE means
// the attribute has a fixed list and nothing was touched. No list gets more than 100 entries.
BOOL OutlBuildAttributeValueList(HITEM item, WORD attrType) {
  if (attrType == ATTR_OWN) attrType = OutlItemType(item);
  int list = ItypValueKind(attrType);
  if (!IsDynamicList(list)) return FALSE;
  std::vector<ItypCustomEntry> entries;
  HITEM window = WindowOf(item);
  if (IsFontNameList(list)) {
    if (HGLOBAL faces = ClrEnumFontFaces(1)) {
      const BYTE* p = (const BYTE*)GlobalLock(faces);
      // The low 11 bits of the first word are the count; records of 32 bytes follow, so face 3
      // starts at 2 + 96 = 98. The name buffer has one byte more than a record, which keeps the
      // copy terminated even when a name fills it. Face 0 gets value 2.
      int n = p ? (GetWord(p, 0) & 0x7FF) : 0;
      for (int i = 0; i < n && i < 100; i++) {
        char name[33] = "";
        memcpy(name, p + 2 + i * 32, 32);
        entries.push_back({name, (WORD)(i + 2)});
      }
      GlobalUnlock(faces);
      GlobalFree(faces);
    }
  } else if (IsFontSizeList(list)) {
    // Each size list goes with the font name of the same group: 36, 45 and 49 pair with the item's
    // own, the TDefs and the CDefs name.
    WORD nameType = list == 36 ? ITYP_FontName : list == 45 ? ITYP_FontNameTDefs : ITYP_FontNameCDefs;
    HITEM nameItem = AttrCacheFindDeep(0, window, nameType);
    std::string face = nameItem ? ValueText(nameItem, nameType) : "";
    int faceList = ItypValueKind(nameType);
    int index = ItypLookupChoice(faceList, face.c_str(), nullptr);
    const ItypChoice* c = index >= 0 ? ItypEnumEntry(faceList, index) : nullptr;
    // A built-in choice is no face whose sizes could be enumerated, so it counts as having no
    // face.
    if (c && ItypIsBuiltinChoice(faceList, c->value)) face.clear();   // Default / Use Parent
    // For the item's own font the face in effect is sought instead: from the object itself up
    // through the window objects around it, and last from the screen.
    if (list == 36 && face.empty()) {
      for (HITEM at = window; at && face.empty(); at = OutlGetParent(at)) {
        WORD t = OutlItemType(at);
        if (!ItypIsWindowObject(t)) continue;
        char f[64] = "";
        int size = 0;
        WORD style = 0;
        if (ClrGetFontInfo(0, OutlGetWindowKind(at), at != window, f, &size, &style)) face = f;
      }
      if (face.empty()) {   // the display's text face
        char f[64] = "";
        HDC dc = GetDC(0);
        GetTextFace(dc, sizeof f, f);
        ReleaseDC(0, dc);
        face = f;
      }
    }
    // List 49 and an unknown face use the default sizes. The same happens below when the face
    // reports no sizes, after its empty block has been freed.
    HGLOBAL sizes = list == 49 || face.empty() ? 0 : ClrEnumFontSizes(1, face.c_str());
    const BYTE* p = sizes ? (const BYTE*)GlobalLock(sizes) : nullptr;
    if (!p || GetWord(p, 0) == 0) {
      if (sizes) {
        GlobalUnlock(sizes);
        GlobalFree(sizes);
      }
      sizes = ClrDefaultFontSizes();
      p = sizes ? (const BYTE*)GlobalLock(sizes) : nullptr;
    }
    for (int i = 0, n = p ? GetWord(p, 0) : 0; i < n && i < 100; i++) {
      // Records of 52 bytes follow the count word, each starting with the size, so record 2 is
      // read at 2 + 104 = 106. The size itself serves as the choice's value.
      WORD pts = GetWord(p, 2 + i * 52);
      char text[16];
      snprintf(text, sizeof text, "%d", pts);
      entries.push_back({text, pts});
    }
    if (sizes) {
      GlobalUnlock(sizes);
      GlobalFree(sizes);
    }
  } else {
    // Fetched before the custom list is set further down, as that would replace the entries to be
    // copied.
    const std::vector<ItypCustomEntry>& shipped = Shipped(list);
    if (AttrIsClassSlot(window, attrType)) entries.push_back({Text(IDS_CLASSDEFAULT), ATTR_CLASS_DEFAULT});
    WORD dataType = FieldDataType(window);
    HITEM formats = OutlFindPath(0, {ITYP_Application, ITYP_Globals, ITYP_Formats});
    // The application's own formats are numbered upwards from 21 in outline order; shipped entries
    // keep their values.
    WORD value = 21;
    for (HITEM f = formats ? OutlGetFirstChildRaw(formats) : 0; f && entries.size() < 100; f = OutlGetNextSiblingRaw(f)) {
      WORD t = OutlItemType(f);
      // The mask list takes only input masks. The format list takes number formats for data type 2
      // and date formats for data type 1, and leaves out masks and remarks.
      BOOL take = list == 64 ? t == ITYP_InputMaskFormat
                             : t != ITYP_InputMaskFormat && t != ITYP_Remark &&
                                   (t != ITYP_NumberFormat || dataType == 2) &&
                                   (t != ITYP_DateTimeFormat || dataType == 1);
      std::string v = ValueText(f, ATTR_OWN);
      if (take && !v.empty()) entries.push_back({v, value++});
    }
    for (const ItypCustomEntry& s : shipped) {
      if (entries.size() >= 100) break;
      // Shipped values 0 and 5 fit every data type; 2, 3 and 7 need type 1, 8 and 9 need type 4 or
      // 6, and the others type 2. So value 8 is kept for type 4 and dropped for type 1. For masks
      // this test is not used.
      BOOL take = s.value == 0 || s.value == 5 ||
                  ((s.value == 2 || s.value == 3 || s.value == 7) ? dataType == 1
                   : (s.value == 8 || s.value == 9)               ? dataType == 4 || dataType == 6
                                                                  : dataType == 2);
      if (list == 64 || take) entries.push_back(s);
    }
  }
  if (entries.size() > 100) entries.resize(100);
  // From here on everyone who enumerates this list number sees these entries, until the list is
  // built for another item.
  ItypSetCustomList(list, entries);
  ItypSetEnumClassDefault(list, AttrIsClassSlot(window, attrType));
  return TRUE;
}

// Builds the list with the given outline as the current one and switches back afterwards, whether
// or not it worked. Outline 0 means the current outline.
BOOL EdcBuildValueListInDoc(HOUTLINE outline, HITEM item, WORD attrType) {
  HOUTLINE prev = outline ? DocSetCurrent(outline) : 0;
  BOOL ok = OutlBuildAttributeValueList(item, attrType);
  if (outline) DocSetCurrent(prev);
  return ok;
}
