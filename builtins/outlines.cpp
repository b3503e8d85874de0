// The outline built-ins (see outlines.h). Each works in the outline it is given through the
// store's cross-outline forms, so the current outline is the same again when it returns.
#include "builtins/outlines.h"

#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "appfile/appfile.h"
#include "appfile/textread.h"
#include "builtins/args.h"
#include "builtins/strings.h"
#include "outline/attr.h"
#include "outline/classstore.h"
#include "outline/copy.h"
#include "outline/doc.h"
#include "outline/indoc.h"
#include "outline/itype.h"
#include "outline/select.h"
#include "outline/tree.h"
#include "outline/winlookup.h"
#include "platform/vantor/number.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/user/user.h"
#include "runtime/array.h"
#include "runtime/strheap.h"

namespace {

enum : WORD { kLoadedByApplication = 0x40 };   // drOutlineFlags: opened with KorOutlineLoad
enum : WORD { kToolLocked = 0x0001 };           // designer state: the tool stays after a drawing
// Commands to an outline window of the development environment: the type and the value text
// (at most kItemTextBytes) of its current item.
enum : UINT { kQueryItemType = 890, kQueryItemText = 891, kItemTextBytes = 256 };

const KorOutlineHooks* g_hooks = nullptr;

HOUTLINE Doc(HWND h) { return (HOUTLINE)h; }
bool IsOpen(HOUTLINE o) { return o && DocRecordPtr(o); }
bool Live(HOUTLINE o, HITEM item) { return OutlIsValidItemInDoc(o, item) != FALSE; }

void SetLoadedMark(HOUTLINE o, BOOL on) {
  BYTE* rec = DocRecordPtr(o);
  if (!rec) return;
  WORD flags = GetWord(rec, drOutlineFlags);
  SetWord(rec, drOutlineFlags, on ? flags | kLoadedByApplication : flags & ~kLoadedByApplication);
}

// The text of the item's attribute of that type (0: its own value); display: the selector's low
// word, which asks the store for the placeholder texts shown for empty values.
std::string ValueText(HOUTLINE o, HITEM item, WORD type, WORD display) {
  WORD len = 0;
  const char* text = AttrGetValueTextPtrInDoc(o, HIWORD(item), LOWORD(item),
                                              MAKELONG(display, type ? type : (WORD)ATTR_OWN), &len, nullptr);
  return text ? std::string(text, len) : std::string();
}

// The children of the root's first child: the top-level items of an application.
std::vector<HITEM> TopLevelItems(HOUTLINE o) {
  std::vector<HITEM> items;
  DocInOutline(o, [&] {
    for (HITEM i = OutlGetFirstChildRaw(OutlGetFirstChildRaw(OutlDocRoot())); i; i = OutlGetNextSiblingRaw(i))
      items.push_back(i);
  });
  return items;
}

// Forgets the window handles kept for window and control items at and below item (current
// outline): a file opened by application code has no windows yet, whatever was stored.
void ClearWindowHandles(HITEM item) {
  if (OutlIsWindowObjectItem(item)) OutlSetItemHwnd(item, 0);
  for (HITEM c = OutlGetFirstChildRaw(item); c; c = OutlGetNextSiblingRaw(c)) ClearWindowHandles(c);
}

// ---- outlines as a whole ----------------------------------------------------------------------

// An application saved as a text outline, read into an outline of its own; the current outline
// stays current. 0 for a binary file (of another version or run-only) and for unreadable text.
HOUTLINE OpenTextOutline(const std::string& path) {
  AppFileRef ref;
  AppFileRefInit(&ref);
  ref.hFile = (SHORT)OpenFile(path.c_str(), &ref.of, OF_READ);
  if (ref.hFile < 0) return 0;
  BOOL ours = FALSE, foreign = FALSE, same = FALSE, runOnly = FALSE;
  AppFileReadHeader(ref.hFile, &ours, &foreign, &same, &runOnly);
  HOUTLINE o = 0;
  if (!ours && _llseek(ref.hFile, 0, SEEK_BEGIN) == 0) {
    HOUTLINE current = DocGetCurrent();
    o = AppFileLoad(0, &ref);
    DocSetCurrent(current);
  }
  if (ref.hFile >= 0) DocCloseFile((BYTE*)&ref.hFile);
  return o;
}

HWND KorOutlineLoad(HSTRING file) {
  std::string path = KorTakeText(file);
  if (path.empty()) return 0;
  HOUTLINE o = AppFileOpenAsOutline(0, path.c_str(), TRUE);
  if (!o) o = OpenTextOutline(path);
  if (!o) return 0;
  SetLoadedMark(o, TRUE);
  DocInOutline(o, [] {
    for (HITEM i = OutlGetFirstChildRaw(OutlGetFirstChildRaw(OutlDocRoot())); i; i = OutlGetNextSiblingRaw(i))
      if (OutlIsWindowObjectItem(i)) ClearWindowHandles(i);
  });
  return (HWND)o;
}

// The running application's outline is never unloaded: its code and windows live in it.
BOOL KorOutlineUnload(HWND outline) {
  HOUTLINE o = Doc(outline);
  if (!IsOpen(o) || o == DocGetCurrent()) return FALSE;
  for (HITEM i : TopLevelItems(o)) {
    HWND w = OutlGetItemHwndInDoc(o, i);
    if (w && IsWindow(w)) DestroyWindow(w);
  }
  HOUTLINE current = DocGetCurrent();
  DocFree(o);
  DocSetCurrent(current);
  return TRUE;
}

// Writes the outline to a temporary file beside the target and only then puts it in the
// target's place, so that a failed write leaves the target as it was.
BOOL KorOutlineSave(HWND outline, HSTRING file) {
  std::string path = KorTakeText(file);
  HOUTLINE o = Doc(outline);
  if (!IsOpen(o) || path.empty()) return FALSE;
  SetLoadedMark(o, FALSE);
  BOOL ok = DocInOutline(o, [&]() -> BOOL {
    OFSTRUCT of = {};
    if (OpenFile(path.c_str(), &of, OF_PARSE) == HFILE_ERROR || !of.szPathName[0]) return FALSE;
    std::string full = of.szPathName;
    char host[OFS_MAXPATHNAME + 16];
    if (KrnMapDosPath(full.c_str(), host, sizeof host) && access(host, F_OK) == 0 && access(host, W_OK) != 0)
      return FALSE;
    BYTE* rec = DocCurRecord();
    DocCloseFile(rec + drFile);
    if (!AppFileSaveFile(full.c_str(), TRUE)) return FALSE;
    rec = DocCurRecord();
    memcpy(rec + drOfStruct, &of, sizeof of);
    SetWord(rec, drFile, 0xFFFF);
    return TRUE;
  });
  SetLoadedMark(o, TRUE);
  return ok;
}

BYTE* KorOutlineTop(HWND outline, BYTE* r) {
  HOUTLINE o = Doc(outline);
  return KorNumberResult(r, IsOpen(o) ? (LONG)DocInOutline(o, [] { return OutlDocRoot(); }) : 0);
}

HWND KorOutlineCurrent() { return (HWND)DocGetCurrent(); }

HWND KorOutlineOutlineOfWindow(HWND hwnd) { return IsWindow(hwnd) ? (HWND)DocFromWindow(hwnd) : 0; }

// ---- walking ----------------------------------------------------------------------------------

template <HITEM (*Step)(HOUTLINE, HITEM)>
DWORD Walk(HWND outline, DWORD item) {
  return Live(Doc(outline), item) ? Step(Doc(outline), item) : 0;
}

DWORD KorOutlineNextLine(HWND outline, DWORD item) {
  return Walk<OutlNextInTreeDisplayedInDoc>(outline, item);
}

BYTE* KorOutlineItemLevel(HWND outline, DWORD item, BYTE* r) {
  HOUTLINE o = Doc(outline);
  if (!Live(o, item)) return KorNumberResult(r, 0);
  LONG level = DocInOutline(o, [&] {
    LONG n = -1;
    for (HITEM p = OutlGetParent(item); p; p = OutlGetParent(p)) n++;
    return n < 0 ? 0 : n;
  });
  return KorNumberResult(r, level);
}

DWORD KorOutlineChildOfType(HWND outline, DWORD item, const BYTE* type, BOOL deep) {
  HOUTLINE o = Doc(outline);
  return Live(o, item) ? OutlFindChildInDoc(o, item, (WORD)KorLongOf(type), deep) : 0;
}

// The first sibling from the start that carries every flag of on, none of off and (when text
// is given) contains the text in its own value, as KorStrScan finds it.
DWORD KorOutlineNextLikeItem(HWND outline, DWORD parent, DWORD after, HSTRING text, const BYTE* on,
                             const BYTE* off) {
  HOUTLINE o = Doc(outline);
  HSTRING key = text;
  int flagsOn = (int)KorLongOf(on) & 3, flagsOff = (int)KorLongOf(off) & 3;
  HITEM start = 0;
  if (after ? Live(o, after) : Live(o, parent))
    start = after ? OutlGetNextSiblingRawInDoc(o, after) : OutlGetFirstChildRawInDoc(o, parent);
  LONG keyLength = 0;
  const char* k = key ? HSLock(key, &keyLength) : nullptr;
  bool anyText = k && keyLength > 1 && k[0];
  if (k) HSUnlock(key);
  HITEM found = 0;
  if (!anyText && !flagsOn && !flagsOff) {
    found = start;
  } else {
    for (HITEM i = start; i && !found; i = OutlGetNextSiblingRawInDoc(o, i)) {
      int flags = DocInOutline(o, [&] { return OutlGetUserFlags(i); });
      if ((flags & flagsOn) != flagsOn || (flags & flagsOff)) continue;
      if (anyText) {
        HSAddRef(key);
        BYTE at[NUM_SIZE];
        KorStrScan(KorNewString(ValueText(o, i, 0, 0)), key, at);
        if (KorLongOf(at) < 0) continue;
      }
      found = i;
    }
  }
  if (key) HSRelease(key);
  return found;
}

DWORD KorOutlineWindowItemOfItem(HWND outline, DWORD item) {
  HOUTLINE o = Doc(outline);
  return Live(o, item) ? DocInOutline(o, [&] { return OutlFindWindowObjectAncestor(item, TRUE); }) : 0;
}

// ---- items --------------------------------------------------------------------------------------

BYTE* KorOutlineItemType(HWND outline, DWORD item, BYTE* r) {
  HOUTLINE o = Doc(outline);
  return KorNumberResult(r, Live(o, item) ? OutlItemTypeInDoc(o, item) : 0);
}

BOOL KorOutlineItemTypeText(HWND outline, DWORD item, const BYTE* type, BOOL display, HSTRING* out) {
  HOUTLINE o = Doc(outline);
  if (!Live(o, item)) {
    KorStoreString(out, "");
    return FALSE;
  }
  return KorStoreString(out, ValueText(o, item, (WORD)KorLongOf(type), LOWORD(display)));
}

BOOL KorOutlineItemText(HWND outline, DWORD item, BOOL display, HSTRING* out) {
  BYTE own[NUM_SIZE];
  NumFromLong(own, 0);
  return KorOutlineItemTypeText(outline, item, own, display, out);
}

HSTRING KorOutlineItemTextX(HWND outline, DWORD item, BOOL display) {
  HOUTLINE o = Doc(outline);
  return KorNewString(Live(o, item) ? ValueText(o, item, 0, LOWORD(display)) : "");
}

std::string TypeTitle(const BYTE* type) {
  LONG t = KorLongOf(type);
  return t >= 1 && t <= 426 ? ItypTypeName((WORD)t) : "";
}
BOOL KorOutlineItemTitle(const BYTE* type, HSTRING* out) { return KorStoreString(out, TypeTitle(type)); }
HSTRING KorOutlineItemTitleX(const BYTE* type) { return KorNewString(TypeTitle(type)); }

// The new item lies where application code said, with its default children; the ordinary (not
// quiet) insertion opens collapsed ancestors so that the place can be seen.
DWORD KorOutlineInsertItem(HWND outline, DWORD parent, DWORD after, const BYTE* type) {
  HOUTLINE o = Doc(outline);
  LONG t = KorLongOf(type);
  if (!Live(o, parent) || (after && !Live(o, after)) || t < 1 || t > 426) return 0;
  if (after && OutlGetParentInDoc(o, after) != parent) return 0;
  int row = 0;
  HITEM item = OutlInsertItemInDoc(o, parent, after, (WORD)t, &row, TRUE, FALSE, FALSE);
  if (item) OutlUpdateRowCountsInDoc(o, 1, parent);
  return item;
}

BOOL SetTypeData(HOUTLINE o, HITEM item, WORD type, HSTRING text, const BYTE* rows) {
  std::string value = KorTakeText(text);
  if (!Live(o, item)) return FALSE;
  BOOL ok = AttrSetValueTextInDoc(o, item, type ? type : (WORD)ATTR_OWN, value.c_str(), (int)KorLongOf(rows), TRUE);
  if (ok && g_hooks && g_hooks->itemChanged && OutlIsItemVisibleInDoc(o, item)) g_hooks->itemChanged(o, item);
  return ok;
}
BOOL KorOutlineSetData(HWND outline, DWORD item, HSTRING text, const BYTE* rows) {
  return SetTypeData(Doc(outline), item, 0, text, rows);
}
BOOL KorOutlineSetTypeData(HWND outline, DWORD item, const BYTE* type, HSTRING text, const BYTE* rows) {
  return SetTypeData(Doc(outline), item, (WORD)KorLongOf(type), text, rows);
}

// Only tags whose values are 4 bytes take a 4-byte value: any other tag would be read back
// with a size it does not have.
bool FourByteTag(LONG tag) { return tag > ATAG_NULL && tag < ATAG_COUNT && AttrTagSize((BYTE)tag) == 4; }

BOOL KorOutlineSetDTData(HWND outline, DWORD item, const BYTE* tag, const BYTE* value) {
  HOUTLINE o = Doc(outline);
  LONG t = KorLongOf(tag);
  if (!Live(o, item) || !FourByteTag(t)) return FALSE;
  BYTE data[4];
  SetDword(data, 0, (DWORD)KorLongOf(value));
  return AttrSetInDoc(o, item, (BYTE)t, data, sizeof data);
}

BOOL KorOutlineGetDTData(HWND outline, DWORD item, const BYTE* tag, BYTE* value) {
  HOUTLINE o = Doc(outline);
  LONG t = KorLongOf(tag);
  BYTE data[4] = {};
  if (!Live(o, item) || !FourByteTag(t) || !AttrGetInDoc(o, item, (BYTE)t, data, sizeof data)) return FALSE;
  NumFromLong(value, (LONG)GetDword(data, 0));
  return TRUE;
}

BYTE* KorOutlineGetAttributes(HWND outline, DWORD item, HARRAY array, BYTE* r) {
  HOUTLINE o = Doc(outline);
  BYTE kind = 0;
  LONG lower = 0, upper = 0;
  if (!Live(o, item) || !ArrGetInfo(array, &kind, nullptr, &lower, &upper) || kind != ARRK_NUMBER)
    return KorNumberResult(r, 0);
  std::vector<WORD> types = AttrLayoutTypeList(OutlItemTypeInDoc(o, item));
  LONG count = (LONG)types.size();
  if (count > 0 && !ArrSetBounds(array, 0, upper > count - 1 ? upper : count - 1)) return KorNumberResult(r, 0);
  for (LONG n = 0; n < count; n++) {
    BYTE v[NUM_SIZE];
    NumFromLong(v, types[(size_t)n]);
    ArrSetElement(NUM_SIZE, v, n, array);
  }
  return KorNumberResult(r, count);
}

BOOL KorOutlineSetItemClassObject(HWND outline, DWORD item, HSTRING name) {
  std::string cls = KorTakeText(name);
  HOUTLINE o = Doc(outline);
  return Live(o, item) && DocInOutline(o, [&] { return OutlSetItemClass(item, cls.c_str()); });
}

BYTE* KorOutlineGetItemFlags(HWND outline, DWORD item, BYTE* r) {
  HOUTLINE o = Doc(outline);
  return KorNumberResult(r, Live(o, item) ? DocInOutline(o, [&] { return OutlGetUserFlags(item); }) : 0);
}

BOOL KorOutlineSetItemFlags(HWND outline, DWORD item, const BYTE* flags, BOOL set) {
  HOUTLINE o = Doc(outline);
  if (!Live(o, item)) return FALSE;
  DocInOutline(o, [&] { OutlSetUserFlags(item, (int)KorLongOf(flags), set); });
  return TRUE;
}

BOOL KorOutlineItemIsIncluded(HWND outline, DWORD item) {
  HOUTLINE o = Doc(outline);
  return Live(o, item) && OutlIsIncludedItemInDoc(o, item);
}

BOOL KorOutlineIsBreak(HWND outline, DWORD item) {
  HOUTLINE o = Doc(outline);
  return Live(o, item) && DocInOutline(o, [&] { return OutlIsBreakpoint(item); });
}

BOOL KorOutlineSetBreak(HWND outline, DWORD item, BOOL on) {
  HOUTLINE o = Doc(outline);
  if (!Live(o, item)) return FALSE;
  DocInOutline(o, [&] { OutlSetBreakpoint(item, on); });
  return TRUE;
}

// Copies item 1 with its subtree below item 2 of the other (or the same) outline, after item 3.
DWORD KorOutlineCopyItem(HWND outline1, DWORD item1, HWND outline2, DWORD item2, DWORD item3,
                         BOOL withChildWindows, BOOL withActions) {
  HOUTLINE src = Doc(outline1), dst = Doc(outline2);
  if (!Live(src, item1) || !Live(dst, item2) || (item3 && !Live(dst, item3))) return 0;
  if (item3 && OutlGetParentInDoc(dst, item3) != item2) return 0;
  // A subtree is never copied into itself.
  if (src == dst && (item1 == item2 || OutlIsAncestorInDoc(src, item1, item2))) return 0;
  OutlUpdateRowCountsInDoc(dst, 0, item2);
  HITEM copy = OutlCopyTreeToDoc(dst, item2, item3, src, item1, withChildWindows, withActions);
  OutlUpdateRowCountsInDoc(dst, 0, item2);
  return copy;
}

// The selection belongs to the children of the mark parent; it goes when its last selected
// child goes or when the mark parent is inside what is deleted.
BOOL KorOutlineDeleteItem(HWND outline, DWORD item) {
  HOUTLINE o = Doc(outline);
  if (!Live(o, item) || !g_hooks || !g_hooks->deleteItemWithWindow) return FALSE;
  HITEM parent = OutlGetParentInDoc(o, item);
  if (!parent) return FALSE;   // the root stays
  bool clearMarkParent = DocInOutline(o, [&] {
    HITEM markParent = GetDword(DocCurRecord(), drItemMarkParent);
    if (!markParent) return false;
    if (markParent == item || OutlIsAncestor(item, markParent)) return true;
    if (markParent != parent) return false;
    for (HITEM i = OutlGetNextSiblingRaw(item); i; i = OutlGetNextSiblingRaw(i))
      if (OutlIsSelected(i)) return false;
    return true;
  });
  BOOL ok = g_hooks->deleteItemWithWindow(o, item);
  if (ok) {
    if (g_hooks->childrenDeleted) g_hooks->childrenDeleted(o, parent);
    if (clearMarkParent && DocRecordPtr(o)) SetDword(DocRecordPtr(o), drItemMarkParent, 0);
  }
  return ok;
}

BYTE* KorOutlineCreateItem(HWND outline, DWORD item, BYTE* r) {
  HOUTLINE o = Doc(outline);
  BOOL ok = Live(o, item) && g_hooks && g_hooks->itemInserted && g_hooks->itemInserted(o, item);
  return KorNumberResult(r, ok ? 1 : 0);
}

BOOL KorOutlineItemChangeUpdate(HWND outline, DWORD item, const BYTE* type) {
  HOUTLINE o = Doc(outline);
  if (!Live(o, item) || !g_hooks || !g_hooks->applyAttribute) return FALSE;
  WORD t = (WORD)KorLongOf(type);
  return g_hooks->applyAttribute(o, item, t ? t : (WORD)ATTR_OWN);
}

// ---- selection --------------------------------------------------------------------------------

BOOL KorOutlineIsItemMarked(HWND outline, DWORD item) {
  HOUTLINE o = Doc(outline);
  return Live(o, item) && OutlIsSelectedInDoc(o, item);
}

DWORD KorOutlineFirstMarked(HWND outline) {
  HOUTLINE o = Doc(outline);
  return IsOpen(o) ? OutlNextSelectedInDoc(o, DocInOutline(o, [] { return OutlDocRoot(); })) : 0;
}

DWORD KorOutlineNextMarked(HWND outline, DWORD item) {
  HOUTLINE o = Doc(outline);
  return Live(o, item) ? OutlNextSelectedInDoc(o, item) : 0;
}

// Select (or with no item, clear): the editor's selection step, whose answer is the result.
// Deselect: a selected item loses its selection and its design window's; an unselected one may
// only be shown. That path answers TRUE when the item exists, and scrolls nothing.
BOOL KorOutlineChangeSelect(HWND outline, DWORD item, BOOL select, BOOL clearOthers, BOOL show) {
  HOUTLINE o = Doc(outline);
  if (!IsOpen(o) || (item && !Live(o, item)) || !g_hooks) return FALSE;
  if (g_hooks->clearScrollTarget) g_hooks->clearScrollTarget();
  if (!item || select) {
    BOOL ok = g_hooks->selectItem && g_hooks->selectItem(o, item, clearOthers);
    if (ok && show && item && g_hooks->findItemWindow && g_hooks->scrollTargetIntoView) {
      HWND w = g_hooks->findItemWindow(o, item);
      if (w) g_hooks->scrollTargetIntoView(GetParent(w));
    }
    return ok;
  }
  if (OutlIsSelectedInDoc(o, item)) {
    if (g_hooks->toggleSelection) g_hooks->toggleSelection(o, item);
  } else if (show && g_hooks->findItemWindow && g_hooks->addRevealArea) {
    if (HWND w = g_hooks->findItemWindow(o, item)) g_hooks->addRevealArea(w);
  }
  return TRUE;
}

// ---- windows and the designer ------------------------------------------------------------------

DWORD KorOutlineItemOfWindow(HWND hwnd) { return IsWindow(hwnd) ? OutlItemFromWindow(hwnd) : 0; }

HWND KorOutlineWindowOfItem(HWND outline, DWORD item) {
  HOUTLINE o = Doc(outline);
  return Live(o, item) ? OutlGetItemHwndInDoc(o, item) : 0;
}

BOOL KorOutlineIsWindowItem(HWND outline, DWORD item) {
  HOUTLINE o = Doc(outline);
  return Live(o, item) && OutlIsWindowObjectItemInDoc(o, item);
}

// Only a window item without a window gets one; the notify window hears of what the user does.
HWND KorOutlineCreateDesignWindow(HWND outline, DWORD item, HWND parent, HWND notify) {
  HOUTLINE o = Doc(outline);
  if (!Live(o, item) || !OutlIsWindowObjectItemInDoc(o, item) || !g_hooks || !g_hooks->createDesignWindow) return 0;
  HWND kept = OutlGetItemHwndInDoc(o, item);
  if (kept && IsWindow(kept)) return 0;
  if (parent && !IsWindow(parent)) return 0;
  return g_hooks->createDesignWindow(o, item, parent, notify);
}

BOOL KorOutlineSetFormFlags(HWND form, const BYTE* flags, BOOL set) {
  if (!IsWindow(form) || !g_hooks || !g_hooks->setFormFlags) return FALSE;
  g_hooks->setFormFlags(form, (WORD)KorLongOf(flags), set);
  return TRUE;
}

BOOL KorOutlineGetFormFlags(HWND form, const BYTE* mask) {
  return IsWindow(form) && g_hooks && g_hooks->testFormFlags && g_hooks->testFormFlags(form, (WORD)KorLongOf(mask));
}

BOOL KorOutlineSetDrawTool(HWND, const BYTE* tool) {
  if (!g_hooks || !g_hooks->selectTool) return FALSE;
  g_hooks->selectTool((WORD)KorLongOf(tool));
  return TRUE;
}

BYTE* KorOutlineGetDrawTool(HWND, BYTE* r) {
  return KorNumberResult(r, g_hooks && g_hooks->currentTool ? g_hooks->currentTool() : 0);
}

BOOL KorOutlineLockDrawTool(HWND, BOOL lock) {
  if (!g_hooks || !g_hooks->setStateFlags) return FALSE;
  g_hooks->setStateFlags(kToolLocked, lock);
  return TRUE;
}

BOOL KorOutlineIsDrawToolLocked(HWND) {
  return g_hooks && g_hooks->testStateFlags && g_hooks->testStateFlags(kToolLocked);
}

BOOL KorOutlineCanAlignWindows(HWND form, const BYTE* kind) {
  return IsWindow(form) && g_hooks && g_hooks->canArrange && g_hooks->canArrange(form, (int)KorLongOf(kind));
}

BOOL KorOutlineAlignWindows(HWND form, const BYTE* kind) {
  return KorOutlineCanAlignWindows(form, kind) && g_hooks->arrange && g_hooks->arrange(form, (int)KorLongOf(kind));
}

BOOL CanMove(HWND outline, BOOL front) {
  HOUTLINE o = Doc(outline);
  return IsOpen(o) && g_hooks && g_hooks->canMoveSelection && g_hooks->canMoveSelection(o, front);
}
BOOL Move(HWND outline, BOOL front) {
  return CanMove(outline, front) && g_hooks->moveSelection && g_hooks->moveSelection(Doc(outline), front);
}
BOOL KorOutlineCanMoveToFront(HWND outline) { return CanMove(outline, TRUE); }
BOOL KorOutlineCanMoveToBack(HWND outline) { return CanMove(outline, FALSE); }
BOOL KorOutlineMoveToFront(HWND outline) { return Move(outline, TRUE); }
BOOL KorOutlineMoveToBack(HWND outline) { return Move(outline, FALSE); }

HWND KorOutlineOrderTabs(HWND form, HSTRING caption) {
  std::string text = KorTakeText(caption);
  if (!IsWindow(form) || !g_hooks || !g_hooks->openTabOrder) return 0;
  return g_hooks->openTabOrder(form, text.c_str());
}

BOOL KorOutlineCustomizeItem(HWND outline, DWORD item, HWND host) {
  HOUTLINE o = Doc(outline);
  if (!Live(o, item) || !g_hooks || !g_hooks->canCustomize || !g_hooks->openDialogMenu) return FALSE;
  if (!g_hooks->canCustomize(o, item)) return FALSE;
  g_hooks->openDialogMenu(o, item, host);
  return TRUE;
}

BOOL KorOutlineDontCustomizeType(HWND, DWORD, const BYTE* type) {
  return g_hooks && g_hooks->dontCustomizeType && g_hooks->dontCustomizeType((WORD)KorLongOf(type));
}

BOOL KorOutlineSetCustomCmd(HWND, const BYTE* n, HSTRING text) {
  std::string value = KorTakeText(text);
  return g_hooks && g_hooks->setCustomCmd && g_hooks->setCustomCmd((int)KorLongOf(n), value.c_str());
}

BOOL KorOutlineClearCustomCmds(HWND) {
  if (!g_hooks || !g_hooks->clearCustomCmds) return FALSE;
  g_hooks->clearCustomCmds();
  return TRUE;
}

// 222: the outline window answers the item type of its current item in the word it is given.
BYTE* KorOutlineQueryItemType(HWND window, BYTE* r) {
  WORD type = 0;
  if (IsWindow(window)) SendMessage(window, WM_COMMAND, kQueryItemType, (LPARAM)&type);
  return KorNumberResult(r, type);
}

// The bytes from a far address to the end of its global block; 0 outside every block.
DWORD RoomAt(FARPTR far) {
  HGLOBAL block = KrnSelectorToHandle(SELECTOROF(far));
  WORD base = block ? KrnGlobalSelector(block) : 0;
  if (!base || SELECTOROF(far) < base || !FarToNative(far)) return 0;
  DWORD offset = (DWORD)(SELECTOROF(far) - base) / KRN_AHINCR * 0x10000u + OFFSETOF(far);
  DWORD size = GlobalSize(block);
  return size > offset ? size - offset : 0;
}

// 223: the text of the window's current item into the application's buffer. The address must
// lie in a block the kernel knows, and the text is cut to the room left in that block.
BOOL KorOutlineQueryItemText(HWND window, const BYTE* address) {
  if (!IsWindow(window)) return FALSE;
  FARPTR far = (FARPTR)KorLongOf(address);
  DWORD room = RoomAt(far);
  char* target = room ? (char*)FarToNative(far) : nullptr;
  if (!target) return FALSE;
  std::vector<char> text(kItemTextBytes + 1, 0);
  SendMessage(window, WM_COMMAND, kQueryItemText, (LPARAM)text.data());
  size_t n = strnlen(text.data(), text.size() - 1);
  if (n > room - 1) n = room - 1;
  memcpy(target, text.data(), n);
  target[n] = 0;
  return TRUE;
}

}  // namespace

void KorSetOutlineHooks(const KorOutlineHooks* hooks) { g_hooks = hooks; }

void KorFillOutlineBuiltins(FARPROC* t) {
  t[271 - 1] = KrnProc(&KorOutlineLoad);
  t[272 - 1] = KrnProc(&KorOutlineUnload);
  t[282 - 1] = KrnProc(&KorOutlineSave);
  t[273 - 1] = KrnProc(&KorOutlineTop);
  t[327 - 1] = KrnProc(&KorOutlineCurrent);
  t[495 - 1] = KrnProc(&KorOutlineOutlineOfWindow);
  t[366 - 1] = KrnProc(&Walk<OutlGetFirstChildRawInDoc>);
  t[367 - 1] = KrnProc(&Walk<OutlGetLastChildRawInDoc>);
  t[368 - 1] = KrnProc(&Walk<OutlGetNextSiblingRawInDoc>);
  t[330 - 1] = KrnProc(&Walk<OutlGetPrevSiblingRawInDoc>);
  t[274 - 1] = KrnProc(&Walk<OutlGetParentInDoc>);
  t[276 - 1] = KrnProc(&KorOutlineNextLine);
  t[278 - 1] = KrnProc(&KorOutlineItemLevel);
  t[331 - 1] = KrnProc(&KorOutlineChildOfType);
  t[423 - 1] = KrnProc(&KorOutlineNextLikeItem);
  t[504 - 1] = KrnProc(&KorOutlineWindowItemOfItem);
  t[275 - 1] = KrnProc(&KorOutlineItemType);
  t[277 - 1] = KrnProc(&KorOutlineItemText);
  t[477 - 1] = KrnProc(&KorOutlineItemTextX);
  t[505 - 1] = KrnProc(&KorOutlineItemTypeText);
  t[279 - 1] = KrnProc(&KorOutlineItemTitle);
  t[478 - 1] = KrnProc(&KorOutlineItemTitleX);
  t[280 - 1] = KrnProc(&KorOutlineInsertItem);
  t[425 - 1] = KrnProc(&KorOutlineSetData);
  t[506 - 1] = KrnProc(&KorOutlineSetTypeData);
  t[563 - 1] = KrnProc(&KorOutlineSetDTData);
  t[521 - 1] = KrnProc(&KorOutlineGetDTData);
  t[582 - 1] = KrnProc(&KorOutlineGetAttributes);
  t[564 - 1] = KrnProc(&KorOutlineSetItemClassObject);
  t[421 - 1] = KrnProc(&KorOutlineGetItemFlags);
  t[422 - 1] = KrnProc(&KorOutlineSetItemFlags);
  t[427 - 1] = KrnProc(&KorOutlineItemIsIncluded);
  t[326 - 1] = KrnProc(&KorOutlineIsBreak);
  t[329 - 1] = KrnProc(&KorOutlineSetBreak);
  t[581 - 1] = KrnProc(&KorOutlineCopyItem);
  t[426 - 1] = KrnProc(&KorOutlineDeleteItem);
  t[507 - 1] = KrnProc(&KorOutlineCreateItem);
  t[503 - 1] = KrnProc(&KorOutlineItemChangeUpdate);
  t[500 - 1] = KrnProc(&KorOutlineChangeSelect);
  t[499 - 1] = KrnProc(&KorOutlineIsItemMarked);
  t[508 - 1] = KrnProc(&KorOutlineFirstMarked);
  t[509 - 1] = KrnProc(&KorOutlineNextMarked);
  t[494 - 1] = KrnProc(&KorOutlineItemOfWindow);
  t[496 - 1] = KrnProc(&KorOutlineWindowOfItem);
  t[498 - 1] = KrnProc(&KorOutlineIsWindowItem);
  t[479 - 1] = KrnProc(&KorOutlineCreateDesignWindow);
  t[480 - 1] = KrnProc(&KorOutlineSetFormFlags);
  t[481 - 1] = KrnProc(&KorOutlineGetFormFlags);
  t[482 - 1] = KrnProc(&KorOutlineSetDrawTool);
  t[483 - 1] = KrnProc(&KorOutlineGetDrawTool);
  t[484 - 1] = KrnProc(&KorOutlineCanAlignWindows);
  t[485 - 1] = KrnProc(&KorOutlineAlignWindows);
  t[486 - 1] = KrnProc(&KorOutlineCanMoveToFront);
  t[487 - 1] = KrnProc(&KorOutlineCanMoveToBack);
  t[488 - 1] = KrnProc(&KorOutlineMoveToFront);
  t[489 - 1] = KrnProc(&KorOutlineMoveToBack);
  t[490 - 1] = KrnProc(&KorOutlineOrderTabs);
  t[491 - 1] = KrnProc(&KorOutlineDontCustomizeType);
  t[492 - 1] = KrnProc(&KorOutlineSetCustomCmd);
  t[493 - 1] = KrnProc(&KorOutlineClearCustomCmds);
  t[497 - 1] = KrnProc(&KorOutlineLockDrawTool);
  t[501 - 1] = KrnProc(&KorOutlineIsDrawToolLocked);
  t[502 - 1] = KrnProc(&KorOutlineCustomizeItem);
  t[222 - 1] = KrnProc(&KorOutlineQueryItemType);
  t[223 - 1] = KrnProc(&KorOutlineQueryItemText);
}
