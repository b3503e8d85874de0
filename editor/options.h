// The Outline Options box (dialog 6): a modeless tool window that shows what may be written at
// the current place of the outline. In item mode its lists offer the item types that may be added
// beside and below the selected item; while an item is edited in place they offer its choices or
// the names a statement may use. Owns the box's options word, its description lists and the
// running description key. The frame's View > Outline Options opens it; the selection, the
// outline changes and the in-place editor refresh it.
#pragma once

#include <string>
#include <vector>

#include "outline/heap.h"
#include "platform/win/wintypes.h"

// Controls of dialog 6.
enum : int {
  kOptRightList = 119, kOptLeftList = 120, kOptRightAdd = 121, kOptLeftAdd = 122,
  kOptLeftSearch = 123, kOptRightSearch = 124, kOptDivider = 125, kOptSizeMarker = 126,
  kOptStatusBar = 127, kOptRightCombo = 128, kOptLeftCombo = 129, kOptRightLabel = 130,
  kOptLeftLabel = 131,
};
// The system-menu and accelerator commands of the box.
enum : UINT { kOptStandard = 144, kOptClass = 145, kOptBoth = 146, kOptGlobals = 147 };

// The options word (one per program run).
enum : WORD {
  OPT_KOR_FUNCTIONS = 0x0001, OPT_USER_FUNCTIONS = 0x0002, OPT_ALL_FUNCTIONS = 0x0004,
  OPT_LEFT_MASK = 0x0007,
  OPT_VARIABLES = 0x0008, OPT_CONSTANTS = 0x0010, OPT_WINDOWS = 0x0020, OPT_RESOURCES = 0x0100,
  OPT_PARAMETERS = 0x0200, OPT_BASE_CLASSES = 0x0400, OPT_RIGHT_MASK = 0x0738,
  OPT_STANDARD = 0x0040, OPT_CLASS = 0x0080, OPT_BOTH = 0x0800, OPT_GLOBALS = 0x1000,
  OPT_INITIAL = 0x1814,
};
WORD OedOptFlags();
void OedSetOptFlags(WORD flags);

// Entry item data: the item type in the low 12 bits, the kind in the next 4, the description key
// in the high word.
enum : WORD {
  OPT_KIND_TYPE = 0x0000, OPT_KIND_BASE_CLASS = 0x1000, OPT_KIND_USER_CLASS = 0x2000,
  OPT_KIND_MESSAGE = 0x4000, OPT_KIND_NAMED_MENU = 0x8000, OPT_KIND_MASK = 0xF000,
};
constexpr WORD kOptBuiltinData = 255;   // value mode: a built-in function

// The -w switch: item mode also offers the template (hidden) item types.
void OedSetOfferTemplates(BOOL on);

// The shell's list of modeless dialogs, whose keys the main loop routes to them.
void OedSetModelessHooks(void (*add)(HWND), void (*remove)(HWND));
// The program's way of running a modal dialog of its own (the other top-level windows disabled
// meanwhile); without one the dialog runs as a plain dialog box.
typedef int (*OedDialogRunner)(LPCSTR templateName, HWND owner, DLGPROC proc);
void OedSetDialogRunner(OedDialogRunner run);
int OedRunDialog(LPCSTR templateName, HWND owner, DLGPROC proc);
// The main loop's dialog messages of a modeless dialog of the editor.
void OedAddModeless(HWND dlg);
void OedRemoveModeless(HWND dlg);

// The designer's share of a new item (0: no designer yet); FALSE makes the insertion fail.
void OedSetItemInsertedHook(BOOL (*fn)(HITEM item));

// Opens the box (brings an open one to the top): dialog 6 owned by the frame, placed from the
// outline's "Options Box Location". FALSE when it cannot be made (2107 was shown).
BOOL OedOpenOptionsBox();
// The box as the current outline keeps it (an outline that says nothing changes nothing): kept
// open, it opens (without taking the activation) or moves to its stored place; kept closed, an
// open box goes. Nothing in user mode.
void OedApplyStoredOptionsBox();
BOOL OedShowOptionsBox();
// After every selection and outline change and when in-place editing starts or ends: the open
// box is refilled once the current message is done.
void OedRefreshOptionsBox();
// Refills both lists now (nothing when the box is closed).
void OedOptRefresh();
void OedOptFillItemList(HWND list);
// Whether an addable-children entry is offered: never Database Include, nameless or (without
// -w) template types; a condition byte only under a parent without an integer value or with
// that value.
BOOL OedOptOffersEntry(WORD type, BYTE condition, BOOL hasValue, int value);
void OedOptFillValueLists(BOOL fLeft, BOOL fRight);
BOOL OedOptAddChosen(HWND box, HWND list);
BOOL ITEMBOX(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);

// The next key of the running description counter (1 to 30000, then 1 again).
WORD OedOptNextDescriptionKey();
void OedOptSetDescriptionKey(WORD last);

// The parameter template of a function: "( " and the type names joined by ", " and " )", cut
// before it would pass 399 characters; *innerStart and *innerEnd get the part between the
// brackets. The type name of a parameter item type ("???" for any other).
std::string OedOptTemplate(const std::vector<WORD>& paramTypes, int* innerStart, int* innerEnd);
const char* OedOptTypeName(WORD paramType);
