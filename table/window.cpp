// Table window classes, the instance record and its lifecycle: registration of the table,
// column, long-cell and clip classes, the window procedure's order of processing (owner's
// message hook, view, message switch), creation from the owner's creation record, re-creation
// and destruction, the hook slots and the memory helpers that report failures to the owner.
#include <algorithm>
#include <cstring>

#include "platform/win/controls/controls.h"
#include "shell/subheap.h"
#include "table/tblint.h"

namespace {

// Both table classes are registered with these sizes. TblRegisterClasses adds the control's own
// bytes on top: 2 + 4 = 6 class bytes and 6 + 4 = 10 window bytes for a table.
constexpr int kTableClassBytes = 2, kTableWindowBytes = 6, kColumnClassBytes = 2,
              kColumnWindowBytes = 2;
constexpr int kResourceIcon = 10001;

typedef BOOL (*TBLVIEWREGISTER)(HINSTANCE, HINSTANCE, LPCSTR, TBLVIEWCREATE*, TBLVIEWDESTROY*);

// Slot number to its index among the 28 (13 and 14 do not exist); -1 for none.
int SlotIndex(int slot) {
  // Closes the gap left by the two absent slots: 12 stays 12, 15 becomes 13 and 29 becomes 27, the
  // last of the 28 entries.
  if (slot >= 0 && slot <= 12) return slot;
  if (slot >= 15 && slot <= 29) return slot - 2;
  return -1;
}

// Keeps at most ten characters, so prefix must have room for eleven bytes. "Fdx:Table" stays
// whole, while "Fdx:ChildTable" becomes "Fdx:ChildT" and its column class is therefore
// "Fdx:ChildT:Column".
void Prefix(LPCSTR className, char* prefix) {
  size_t n = std::min<size_t>(strlen(className), 10);
  memcpy(prefix, className, n);
  prefix[n] = 0;
}

LRESULT TABLEWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Registers one family of window classes under a common prefix, then lets the two views register
// theirs. A null view function is skipped; the first failure returns FALSE and leaves the classes
// registered so far in place.
BOOL TblRegisterClasses(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPCSTR className,
                        int classBytes, int windowBytes, int columnClassBytes,
                        int columnWindowBytes, TBLVIEWREGISTER formView, TBLVIEWREGISTER listView) {
  char prefix[11], name[32];
  Prefix(className, prefix);
  // With a previous instance the window classes are taken as registered already, but the view
  // functions below are still called and can make their own decision from hPrevInstance.
  if (!hPrevInstance) {
    WNDCLASS wc{};
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = TABLEWNDPROC;
    // The four extra class bytes hold the signature LONG at offset 0, by which TblInst and
    // TblGetWindowKind recognise a table. The four extra window bytes make room for the instance
    // pointer, also at offset 0.
    wc.cbClsExtra = classBytes + 4;
    wc.cbWndExtra = windowBytes + 4;
    wc.hInstance = hInstance;
    wc.hIcon = LoadIcon(hInstance, MAKEINTRESOURCE(kResourceIcon));
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    wc.lpszClassName = className;
    if (!RegisterClass(&wc)) return FALSE;
    // The same WNDCLASS is reused, so whatever is not assigned again, such as style, background
    // and instance, carries over from the table class.
    wc.lpfnWndProc = COLUMNWNDPROC;
    wc.cbClsExtra = columnClassBytes + 4;
    wc.cbWndExtra = columnWindowBytes + 2;
    wc.hIcon = 0;
    wsprintf(name, "%s:Column", prefix);
    wc.lpszClassName = name;
    if (!RegisterClass(&wc)) return FALSE;
    wc.lpfnWndProc = CELLLONGWNDPROC;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 6;
    wc.hCursor = LoadCursor(hInstance, MAKEINTRESOURCE(10002));
    // lpszClassName still points to name, so rewriting the buffer is enough to change the class
    // name for the next RegisterClass.
    wsprintf(name, "%s:Long", prefix);
    if (!RegisterClass(&wc)) return FALSE;
  }
  static TBLVIEWCREATE s_create[2];
  static TBLVIEWDESTROY s_destroy[2];
  if (formView && !formView(hInstance, hPrevInstance, prefix, &s_create[0], &s_destroy[0]))
    return FALSE;
  if (listView && !listView(hInstance, hPrevInstance, prefix, &s_create[1], &s_destroy[1]))
    return FALSE;
  return TRUE;
}

// The creation record without one: no columns, the list view, every other field 0.
void DefaultRecord(BYTE* rec) {
  memset(rec, 0, tcpColumnDefs);
  SetWord(rec, tcpViewKind, TBL_ViewColumns);
  SetWord(rec, tcpRowHdrColumn, 0xFFFF);
}

// Loads the drawing objects and cursors. On failure it reports to the owner and leaves what was
// loaded in the instance; the WM_NCCREATE branch then calls TblOnDestroy, which deletes the
// brushes and bitmaps.
BOOL LoadResources(HWND table, TblInstance* p) {
  HINSTANCE inst = p->hInstance;
  HBITMAP pattern = LoadBitmap(inst, MAKEINTRESOURCE(10001));
  if (pattern) {
    p->hbrPattern = CreatePatternBrush(pattern);
    // The pattern brush keeps its own copy of the bits, so the bitmap can go at once.
    DeleteObject(pattern);
  }
  p->hbrWindow = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
  p->hbrBlack = (HBRUSH)GetStockObject(BLACK_BRUSH);
  p->hcurArrow = LoadCursor(0, IDC_ARROW);
  p->hcurIBeam = LoadCursor(0, IDC_IBEAM);
  p->hcurCell = LoadCursor(inst, MAKEINTRESOURCE(10001));
  p->hcurBitmapCell = LoadCursor(inst, MAKEINTRESOURCE(10002));
  p->hcurSize = LoadCursor(inst, MAKEINTRESOURCE(10005));
  p->hcurMove = LoadCursor(inst, MAKEINTRESOURCE(10006));
  p->hcurInsert = LoadCursor(inst, MAKEINTRESOURCE(10007));
  p->hcurSplit = LoadCursor(inst, MAKEINTRESOURCE(10008));
  p->hcurDrag = LoadCursor(inst, MAKEINTRESOURCE(10009));
  p->hcurNo = LoadCursor(inst, MAKEINTRESOURCE(10010));
  p->hbmFull = LoadBitmap(inst, MAKEINTRESOURCE(10002));
  p->hbmEmpty = LoadBitmap(inst, MAKEINTRESOURCE(10003));
  if (!p->hbrPattern || !p->hbrWindow || !p->hcurArrow || !p->hcurIBeam || !p->hcurCell ||
      !p->hcurBitmapCell || !p->hcurSize || !p->hcurMove || !p->hcurInsert || !p->hcurSplit ||
      !p->hcurDrag || !p->hcurNo || !p->hbmFull || !p->hbmEmpty) {
    TblNotify(table, 0, TBN_NoMemory);
    return FALSE;
  }
  return TRUE;
}

// Copies text into a new sub-heap block. A null text gives a one-byte block holding an empty
// string, not 0, so a result of 0 means that the allocation failed.
DWORD CopyText(HWND table, LPCSTR text) {
  size_t n = text ? strlen(text) : 0;
  DWORD h = TblAllocLocal(table, LMEM_MOVEABLE | LMEM_ZEROINIT, (UINT)n + 1);
  if (!h) return 0;
  char* d = (char*)TblLockLocal(h);
  if (n) memcpy(d, text, n);
  d[n] = 0;
  return h;
}

LRESULT TABLEWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Goes straight to the default procedure, so neither the owner's hooks nor the view see this
  // message. The null instance makes TblDefWindowProc pass over the default hook as well.
  if (msg == WM_NCACTIVATE) return TblDefWindowProc(hwnd, nullptr, msg, wParam, lParam);
  if (msg == WM_NCCREATE) {
    // The signature must be set before TblOnCreate runs, because TblInst rejects a window whose
    // class lacks it and the creation steps find the instance through TblInst. It belongs to the
    // class, so later tables write the same value again.
    SetClassLong(hwnd, 0, TBL_SignatureTable);
    const CREATESTRUCT* cs = (const CREATESTRUCT*)lParam;
    const BYTE* record = nullptr;
    LONG style = GetWindowLong(hwnd, GWL_STYLE);
    if (!(style & TBL_StyleNoRecord)) {
      if (style & TBL_StyleMDIChild) {
        // For an MDI child the system passes an MDICREATESTRUCT as the creation parameter; the
        // owner's record is in its lParam.
        const MDICREATESTRUCT* mdi = (const MDICREATESTRUCT*)cs->lpCreateParams;
        record = mdi ? (const BYTE*)mdi->lParam : nullptr;
      } else {
        record = (const BYTE*)cs->lpCreateParams;
      }
    }
    // TblOnCreate can stop halfway, so the same routine that ends a table's life clears up what
    // exists. Returning 0 from WM_NCCREATE makes window creation fail.
    if (!TblOnCreate(hwnd, cs->hInstance, record)) {
      TblOnDestroy(hwnd);
      return 0;
    }
    SetWindowLong(hwnd, GWL_STYLE, GetWindowLong(hwnd, GWL_STYLE) | WS_CLIPCHILDREN);
  }
  TblInstance* p = TblInst(hwnd);
  // Covers messages that arrive before WM_NCCREATE has built the instance and those that come
  // after TblOnDestroy has dropped it.
  if (!p) return TblDefWindowProc(hwnd, nullptr, msg, wParam, lParam);
  BOOL active = (p->wFlags1 & F1_Active) != 0;
  auto hook = TblHook<TBLMESSAGEHOOK>(p, active ? TBL_HookActiveMessage : TBL_HookInactiveMessage);
  if (hook) {
    LRESULT result = 0;
    BOOL handled = hook(&result, hwnd, msg, wParam, lParam);
    // The hook runs owner code, which may destroy the window or its instance. The window is tested
    // first, then p is looked up again, since the old pointer may lead into a freed sub-heap.
    if (!IsWindow(hwnd)) return 0;
    if (handled) return result;
    if (!(p = TblInst(hwnd))) return TblDefWindowProc(hwnd, nullptr, msg, wParam, lParam);
  }
  if (p->ops.message) {
    LRESULT result = 0;
    if (p->ops.message(&result, hwnd, msg, wParam, lParam)) return result;
    if (!IsWindow(hwnd)) return 0;
    if (!(p = TblInst(hwnd))) return TblDefWindowProc(hwnd, nullptr, msg, wParam, lParam);
  }
  return TblDispatchMessage(hwnd, p, msg, wParam, lParam);
}

}  // namespace

// ---------------------------------------------------------------------------------------------

BOOL TblRegisterTableClasses(HINSTANCE hInstance, HINSTANCE hPrevInstance) {
  return TblRegisterClasses(hInstance, hPrevInstance, "Fdx:Table", kTableClassBytes,
                            kTableWindowBytes, kColumnClassBytes, kColumnWindowBytes,
                            TblFormViewRegister, TblListViewRegister) &&
         TblRegisterClasses(hInstance, hPrevInstance, "Fdx:ChildTable", kTableClassBytes,
                            kTableWindowBytes, kColumnClassBytes, kColumnWindowBytes,
                            TblFormViewRegister, TblListViewRegister);
}

// Returns 1 for a table, 2 for a column window and 0 for anything else. The class bytes are
// measured first because a class with fewer than four cannot hold the signature; the long-cell
// class has none and so gives 0.
int TblGetWindowKind(HWND hwnd) {
  if (!hwnd || !IsWindow(hwnd) || GetClassWord(hwnd, GCW_CBCLSEXTRA) <= 3) return 0;
  LONG sig = GetClassLong(hwnd, 0);
  return sig == TBL_SignatureTable ? 1 : sig == TBL_SignatureColumn ? 2 : 0;
}

int TblRowsInMemory(HWND table) {
  TblInstance* p = TblInst(table);
  return p && p->lpRowStore ? TblStoreRowsInMemory(p->lpRowStore) : 0;
}

namespace {
// The instance found last: owners send a table many messages in a row. Forgotten whenever a
// window's instance pointer changes.
HWND g_lastTable;
TblInstance* g_lastInstance;
// Changes of the pointer must go through here. A direct SetWindowLong would leave the remembered
// pair in place and TblInst would go on returning the old instance.
void SetInstancePointer(HWND table, FARPTR fp) {
  SetWindowLong(table, 0, (LONG)fp);
  g_lastTable = 0;
  g_lastInstance = nullptr;
}
}  // namespace

void TblSetInstancePointer(HWND table, FARPTR fp) { SetInstancePointer(table, fp); }

// Finds the instance of a table, or null for a null handle, a foreign window or a table without an
// instance. Callers look it up again after calls that may run owner code or destroy windows.
TblInstance* TblInst(HWND table) {
  // A hit skips the window and signature tests. That holds because TblOnDestroy clears the pair
  // before it frees the instance.
  if (table && table == g_lastTable) return g_lastInstance;
  if (!table || !IsWindow(table)) return nullptr;
  if (GetClassWord(table, GCW_CBCLSEXTRA) <= 3 || GetClassLong(table, 0) != TBL_SignatureTable)
    return nullptr;
  FARPTR fp = (FARPTR)GetWindowLong(table, 0);
  TblInstance* p = fp ? (TblInstance*)FarToNative(fp) : nullptr;
  // Failed lookups are not remembered, so a table still being created is found as soon as its
  // pointer is set.
  if (p) g_lastTable = table, g_lastInstance = p;
  return p;
}

// The column array lies directly behind the instance in the same block, so its address is good for
// as long as p is.
TblColumn* TblColumns(TblInstance* p) { return (TblColumn*)(p + 1); }
WORD* TblOrder(TblInstance* p) { return p->pColumnOrder; }

// Gives the address of a block from TblAllocLocal, whose high word is the sub-heap segment and low
// word the handle within it. Callers have nothing to unlock; the address holds until the block is
// reallocated or freed.
void* TblLockLocal(DWORD block) {
  if (!block) return nullptr;
  FARPTR fp = MemSubHeapLock(HIWORD(block), LOWORD(block));
  if (!fp) return nullptr;
  MemSubHeapUnlock(HIWORD(block), LOWORD(block));  // blocks stay locked once, from allocation
  return FarToNative(fp);
}

LPSTR TblColumnTitle(TblInstance* p, int index) {
  // One shared byte stands in for a missing title, so the result is never null; callers must not
  // write into it.
  static char empty[1];
  LPSTR t = (LPSTR)TblLockLocal(TblColumns(p)[index].hTitle);
  return t ? t : empty;
}

LPCSTR TblRowHeaderTitle(TblInstance* p) {
  LPCSTR t = (LPCSTR)TblLockLocal(p->hRowHeaderTitle);
  return t ? t : "";
}

// Accepts either a column id or a plain index and returns the index, or -1 when it is out of range
// or p is null. With id base B and 5 columns, both B + 3 and 3 give 3, while B + 5 gives -1.
int TblColumnIndex(TblInstance* p, int column) {
  if (!p) return -1;
  // Masking to 16 bits first lets an id that was sign-extended to a negative int still be
  // recognised; other negative values are refused below.
  int c = column & 0xFFFF;
  if (c >= TBL_ColumnIdBase)
    c -= TBL_ColumnIdBase;
  else if (column < 0)
    return -1;
  return c >= 0 && c < p->nColumns ? c : -1;
}

// On success *column is rewritten to the id form, whichever form came in; on failure it is left as
// it was.
TblColumn* TblGetColumn(HWND table, int* column) {
  TblInstance* p = TblInst(table);
  int i = TblColumnIndex(p, *column);
  if (i < 0) return nullptr;
  *column = TBL_ColumnIdBase + i;
  return &TblColumns(p)[i];
}

int TblControlId(HWND table) {
  // The cast through short sign-extends the id, so a stored 0xFFFF reads as -1, the same answer as
  // for a window without a parent.
  return GetParent(table) ? (int)(short)GetWindowWord(table, GWW_ID) : -1;
}

FARPROC TblGetHook(TblInstance* p, int slot) {
  int i = SlotIndex(slot);
  return p && i >= 0 ? p->aHooks[i] : nullptr;
}

BOOL TblSetHook(TblInstance* p, int slot, FARPROC proc) {
  int i = SlotIndex(slot);
  if (!p || i < 0) return FALSE;
  p->aHooks[i] = proc;
  return TRUE;
}

// An installed default hook replaces the system procedure entirely, and its result is returned as
// it is. Otherwise MDI children must go to DefMDIChildProc, which does the MDI part of activation,
// sizing and menu handling.
LRESULT TblDefWindowProc(HWND table, TblInstance* p, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (p) {
    if (auto hook = TblHook<TBLDEFAULTHOOK>(p, TBL_HookDefault))
      return hook(table, msg, wParam, lParam);
  }
  if (GetWindowLong(table, GWL_STYLE) & TBL_StyleMDIChild)
    return DefMDIChildProc(table, msg, wParam, lParam);
  return DefWindowProc(table, msg, wParam, lParam);
}

// ---------------------------------------------------------------------------------------------
// Memory helpers

DWORD TblAllocLocal(HWND table, UINT flags, UINT size) {
  TblInstance* p = TblInst(table);
  DWORD h = p ? MemSubHeapAlloc(p->segSubHeap, flags | LMEM_MOVEABLE, size) : 0;
  FARPTR fp = h ? MemSubHeapLock(HIWORD(h), LOWORD(h)) : 0;
  if (!fp) {
    if (h) MemSubHeapFree(HIWORD(h), LOWORD(h));
    TblNotify(table, 0, TBN_NoMemory);
    return 0;
  }
  return h;
}

// Resizes a live block and returns its handle, which may differ from the old one, so the caller
// must store it and fetch the address again.
DWORD TblReAllocLocal(HWND table, DWORD block, UINT size) {
  WORD seg = HIWORD(block), h = LOWORD(block);
  // Gives up the standing lock so that the block is free to move; the lock is taken again below.
  MemSubHeapUnlock(seg, h);
  UINT old = MemSubHeapSize(seg, h);
  DWORD n = MemSubHeapReAlloc(seg, h, size, LMEM_MOVEABLE | LMEM_ZEROINIT);
  // If the reallocation failed, this locks the old handle again, so the caller still owns a usable
  // block of the old size after a result of 0.
  FARPTR fp = MemSubHeapLock(seg, n ? LOWORD(n) : h);
  if (!n || !fp) {
    TblNotify(table, 0, TBN_NoMemory);
    return 0;
  }
  if (size > old) memset((BYTE*)FarToNative(fp) + old, 0, size - old);
  return n;
}

// Undoes the standing lock, then frees. The segment comes from the handle itself, so no instance
// is needed, and 0 is ignored.
void TblFreeLocal(HWND, DWORD block) {
  if (!block) return;
  MemSubHeapUnlock(HIWORD(block), LOWORD(block));
  MemSubHeapFree(HIWORD(block), LOWORD(block));
}

// Allocates through the owner's hook if one is installed, else from the system. With a null table,
// failure is returned without a notification.
HGLOBAL TblGlobalAlloc(HWND table, UINT flags, DWORD size) {
  TblInstance* p = TblInst(table);
  HGLOBAL h;
  if (auto hook = TblHook<TBLGLOBALALLOCHOOK>(p, TBL_HookGlobalAlloc))
    h = hook(flags, size);
  else
    h = GlobalAlloc(flags, size);
  if (!h && table) TblNotify(table, 0, TBN_NoMemory);
  return h;
}

BOOL TblGlobalReAlloc(HWND table, HGLOBAL h, DWORD size, UINT flags) {
  TblInstance* p = TblInst(table);
  HGLOBAL n;
  if (auto hook = TblHook<TBLGLOBALREALLOCHOOK>(p, TBL_HookGlobalReAlloc))
    n = hook(h, size, flags);
  else
    n = GlobalReAlloc(h, size, flags);
  if (!n && table) TblNotify(table, 0, TBN_NoMemory);
  return n != 0;
}

// ---------------------------------------------------------------------------------------------
// Creation and destruction

BOOL TblComputeMetrics(HWND table, TblInstance* p) {
  HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
  if (!ic) {
    TblNotify(table, 0, TBN_NoMemory);
    return FALSE;
  }
  HGDIOBJ old = p->hFont ? SelectObject(ic, p->hFont) : 0;
  TEXTMETRIC tm{};
  GetTextMetrics(ic, &tm);
  if (old) SelectObject(ic, old);
  DeleteDC(ic);
  p->wBorderWidth = (WORD)GetSystemMetrics(SM_CXBORDER);
  p->wBorderHeight = (WORD)GetSystemMetrics(SM_CYBORDER);
  p->wExtLeading = (WORD)tm.tmExternalLeading;
  p->wFontHeight = (WORD)tm.tmHeight;
  // Adding 1 and clearing the low bit rounds up to an even height. With 1-pixel borders a 16-pixel
  // font gives 16 + 4 + 1 = 21, stored as 22.
  p->wRowHeight = (WORD)((tm.tmHeight + 4 * p->wBorderWidth + p->wBorderHeight + 1) & ~1);
  // Rounded up to even so that the half width is exact: an average of 7 becomes 8, with a half of
  // 4.
  p->wCharWidth = (WORD)((tm.tmAveCharWidth + 1) & ~1);
  p->wHalfChar = (WORD)(p->wCharWidth / 2);
  p->wTwoBorders = (WORD)(2 * p->wBorderWidth);
  return TRUE;
}

// Needs the column count, the wanted rows and the style flags in p, so it can run only after those
// have been read from the record.
BOOL TblCreateStore(HWND table, TblInstance* p) {
  p->lpRowStore = TblStoreCreate(table, p->nRowsWanted, (p->wFlags2 & F2_CountDiscardable) != 0,
                                 2u * p->nColumns, (p->wFlags1 & F1_Discardable) != 0);
  if (!p->lpRowStore) TblNotify(table, 0, TBN_NoMemory);
  return p->lpRowStore != nullptr;
}

// Builds the instance from the creation record, or from defaults if record is null. Until the
// instance pointer is set, a failure must free the sub-heap here; after that a plain FALSE is
// enough, because the caller runs TblOnDestroy.
BOOL TblOnCreate(HWND table, HINSTANCE hInstance, const BYTE* record) {
  SetInstancePointer(table, 0);
  BYTE defaults[tcpColumnDefs];
  if (!record) {
    DefaultRecord(defaults);
    record = defaults;
  }
  int n = GetWord(record, tcpColumns);
  WORD seg = MemSubHeapCreate(16, 128);
  if (!seg) {
    TblNotify(table, 0, TBN_NoMemory);
    return FALSE;
  }
  UINT bytes = sizeof(TblInstance) + (n + 1) * sizeof(TblColumn);
  // The instance and its columns share one block, which must stay within a 64 KB segment; a column
  // count that needs 0xF000 bytes or more is treated like a lack of memory.
  DWORD self = bytes < 0xF000 ? MemSubHeapAlloc(seg, LMEM_MOVEABLE | LMEM_ZEROINIT, bytes) : 0;
  FARPTR fp = self ? MemSubHeapLock(seg, LOWORD(self)) : 0;
  if (!fp) {
    MemSubHeapDestroy(seg);
    TblNotify(table, 0, TBN_NoMemory);
    return FALSE;
  }
  TblInstance* p = (TblInstance*)FarToNative(fp);
  memset((void*)p, 0, bytes);
  p->segSubHeap = seg;
  p->hSelf = self;
  // From here TblInst finds the table, which the TblAllocLocal call below depends on.
  SetInstancePointer(table, fp);

  if (!(p->hColumnOrder = TblAllocLocal(table, LMEM_ZEROINIT, (n + 1) * 2))) return FALSE;
  p->pColumnOrder = (WORD*)TblLockLocal(p->hColumnOrder);
  char cls[64];
  GetClassName(table, cls, sizeof cls);
  Prefix(cls, p->szClassPrefix);

  // The last split row lies one before the first, which makes the range empty; -1 likewise stands
  // for no last row.
  p->nSplitFirst = p->nSplitTop = TBL_MinSplitRow;
  p->nSplitLast = TBL_MinSplitRow - 1;
  p->nLastRow = -1;
  p->nLastFetched = -1;
  p->hInstance = hInstance;
  // Set before any column window exists. If creation stops partway, TblOnDestroy still walks the
  // full count and finds zeros in the unused entries.
  p->nColumns = (WORD)n;
  p->nRowsWanted = GetWord(record, tcpRowsWanted);
  WORD s1 = GetWord(record, tcpStyle1), s2 = GetWord(record, tcpStyle2);
  struct Bit {
    WORD style;
    bool two;
    WORD word;
    WORD flag;
  };
  // Maps bits of the two style words to the instance's flags. The second member picks the style
  // word and the third the flag word: 0x0020 sets F1_SelectableCols from the first word, but
  // F1_EditLeftJustify from the second.
  static const Bit kStyle1[] = {
      {0x0001, false, 1, F1_HeaderDblClk},    {0x0002, false, 1, F1_SizableCols},
      {0x0004, false, 1, F1_MovableCols},     {0x0010, false, 1, F1_Discardable},
      {0x0020, false, 1, F1_SelectableCols},  {0x0040, false, 1, F1_ColumnInsert},
      {0x0080, false, 1, F1_ShowVScroll},     {0x0100, false, 1, F1_RightSelects},
      {0x0400, false, 1, F1_NoInsertEdit},    {0x0800, false, 2, F2_MovableSplit},
      {0x1000, false, 2, F2_NoHideSel},       {0x2000, false, 2, F2_CountDiscardable},
      {0x4000, false, 2, F2_HScrollByCols},   {0x8000, false, 2, F2_GrayedHeaders},
      {0x0001, true, 2, F2_SuppressRowLines}, {0x0002, true, 2, F2_SuppressLastColLine},
      {0x0004, true, 2, F2_SingleSelection},  {0x0008, true, 2, F2_ShowWaitCursor},
      {0x0010, true, 2, F2_AutoScroll},       {0x0020, true, 1, F1_EditLeftJustify},
      {0x0040, true, 2, F2_MovableFields},
  };
  for (const Bit& b : kStyle1) {
    if (!((b.two ? s2 : s1) & b.style)) continue;
    (b.word == 1 ? p->wFlags1 : p->wFlags2) |= b.flag;
  }
  p->hFont = (HFONT)GetWord(record, tcpFont);
  p->wRowHeaderFlags = GetWord(record, tcpRowHdrFlags);
  WORD hdrColumn = GetWord(record, tcpRowHdrColumn);
  p->idRowHeaderColumn =
      hdrColumn == 0xFFFF ? 0xFFFF : (WORD)(TBL_ColumnIdBase + (hdrColumn & 0x7FFF));
  p->nViewKind = TBL_ViewNone;
  p->wFlags3 |= F3_AutoLayout;
  struct HookField {
    WORD offset;
    int slot;
  };
  static const HookField kHooks[] = {{tcpValidateHook, TBL_HookValidate},
                                     {tcpGlobalAllocHook, TBL_HookGlobalAlloc},
                                     {tcpGlobalReAllocHook, TBL_HookGlobalReAlloc}};
  // Done before the columns and the view are made, so that global allocations made through
  // TblGlobalAlloc from then on already use the owner's hook. A zero token leaves the slot empty.
  for (const HookField& h : kHooks) {
    LONG token = (LONG)GetDword(record, h.offset);
    if (token) TblSetHook(p, h.slot, KrnProc(UserLongToProc(token)));
  }

  // The font must be in p by now, and the row header width below needs the border width found
  // here.
  if (!TblComputeMetrics(table, p) || !LoadResources(table, p)) return FALSE;
  // With a 1-pixel border a requested width of 40 becomes 41, or 43 with grayed headers.
  p->wRowHeaderWidth = (WORD)(GetWord(record, tcpRowHdrWidth) + p->wBorderWidth +
                              ((p->wFlags2 & F2_GrayedHeaders) ? 2 * p->wBorderWidth : 0));

  FARPTR title = GetDword(record, tcpRowHdrTitle);
  if (!(p->hRowHeaderTitle = CopyText(table, title ? (LPCSTR)FarToNative(title) : nullptr)))
    return FALSE;

  for (int i = 0; i < n; i++) {
    // Creating a window sends messages that may run other code, so p is looked up before and after
    // it and not carried over.
    p = TblInst(table);
    TblOrder(p)[i] = (WORD)i;
    if (!TblCreateColumnWindow(table, p, i)) return FALSE;
    p = TblInst(table);
    TblFillColumn(p, table, i, record + tcpColumnDefs + i * tcdSize);
    // A missing title block is the sign that filling the column failed, since even an empty title
    // has one.
    if (!TblColumns(p)[i].hTitle) return FALSE;
  }
  p = TblInst(table);
  if (s1 & TBL_Style1_Active) {
    if (!TblCreateStore(table, p)) return FALSE;
    p->wFlags1 |= F1_Active;
    HWND focus = GetFocus();
    if (focus == table) p->wFlags1 |= F1_FocusShown;
    InvalidateRect(table, nullptr, TRUE);
  }
  p->lpfnCellLong = MakeProcInstance(KrnProc(CELLLONGWNDPROC), hInstance);
  // The view is chosen last, when columns, metrics and any row store are in place. Its failure
  // makes the whole creation fail.
  return TblSetView(table, GetWord(record, tcpViewKind));
}

// Takes down a table in any state of completion, including one whose creation stopped early, so
// the handles are tested before use. A second call finds no instance and returns TRUE.
BOOL TblOnDestroy(HWND table) {
  TblInstance* p = TblInst(table);
  if (!p) return TRUE;
  if (p->hbrPattern) DeleteObject(p->hbrPattern);
  if (p->hbrWindow) DeleteObject(p->hbrWindow);
  if (p->hbmFull) DeleteObject(p->hbmFull);
  if (p->hbmEmpty) DeleteObject(p->hbmEmpty);
  p->hbrPattern = 0, p->hbrWindow = 0, p->hbmFull = p->hbmEmpty = 0;
  TblDeleteSharedBrush();
  TblCloseEditor(table);
  p = TblInst(table);
  for (int i = 0; i < p->nColumns; i++) {
    TblColumn& c = TblColumns(p)[i];
    HWND w = c.hwnd;
    // Cleared before the window is destroyed, so that messages sent during DestroyWindow do not
    // find a handle to a dying window in the instance.
    c.hwnd = 0;
    if (w && IsWindow(w)) DestroyWindow(w);
    p = TblInst(table);
    if (!p) return TRUE;
    TblDestroyButtonControl(table, i);
    p = TblInst(table);
    if (TblColumns(p)[i].hButtonData) GlobalFree(TblColumns(p)[i].hButtonData);
  }
  if (p->lpRowStore) TblStoreDestroy(p->lpRowStore);
  p->lpRowStore = nullptr;
  TblFreeFetchQueue(p);
  if (p->lpfnCellLong) FreeProcInstance(p->lpfnCellLong);
  if (p->lpfnCellEdit) FreeProcInstance(p->lpfnCellEdit);
  TblDestroyViews(table, p);
  p = TblInst(table);
  // Read out first because the instance itself lies in the sub-heap. The pointer is then cleared
  // before the memory goes, so TblInst cannot return a freed instance.
  WORD seg = p->segSubHeap;
  SetInstancePointer(table, 0);
  MemSubHeapDestroy(seg);  // the instance, titles and order go with the sub-heap
  return TRUE;
}

// Switches the table between active and inactive, which also decides which message hook the window
// procedure calls. TblReset runs after the flag has changed in either direction.
BOOL TblActivate(HWND table, BOOL on) {
  TblInstance* p = TblInst(table);
  if (!p) return FALSE;
  if (on) {
    p->wFlags1 |= F1_Active;
    return TblReset(table);
  }
  if (p->wFlags1 & F1_Active) {
    // Selection and focus are given up while the table still counts as active; p is looked up
    // again afterwards, before the flag is cleared.
    TblClearSelection(table, 0);
    TblKillFocus(table);
  }
  p = TblInst(table);
  p->wFlags1 &= (WORD)~F1_Active;
  return TblReset(table);
}
