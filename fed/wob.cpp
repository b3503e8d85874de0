// The window-object layer's storage: the layer's start-up, the application-message entry, the
// class extra bytes, the object record and its extension area, the object type and the six
// one-entry read caches (see wob.h). Owns the caches, the custom-control lists and the
// replacement message dispatcher that tests set.
//
// Record layout, in the record heap (FedRecordHeap): word 0 the type-part size T, then T bytes of
// object words (byte offset k is at k + 2), then the extension area (offset n is at T + 2 + n).
// A record is made T + 18 bytes long and grows, zero-filled, when a slot past its end is written.
#include <cstring>

#include "fed/custctl.h"
#include "fed/wob.h"
#include "fed/fed.h"
#include "fed/lumora.h"
#include "fed/wspec.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/gdi/gdi.h"
#include "platform/win/user/user.h"
#include "outline/doc.h"
#include "runtime/exec.h"
#include "runtime/usermode.h"
#include "shell/subheap.h"

namespace {

WobAppMessageDispatcher g_dispatcher;
HGLOBAL g_custDlls, g_custClasses;
WORD (*g_tableKind)(HWND);

// The six one-entry caches, each keyed by a window handle (0: empty).
struct {
  HWND extWnd; int extN; LONG extValue;
  HWND wordWnd; int wordK; WORD wordValue;
  HWND runWnd; BOOL runValue;
  HWND engineWnd;
  HWND typeWnd; WORD typeValue;
  HWND flagsWnd; WORD flagsValue;
} g_cache;

// The custom-control list entries: {word instance, word uses, 80-byte file name} and
// {word library index, word flags, 80-byte class name}.
constexpr DWORD kCustHeader = 4, kCustEntry = 84, kCustCapacity = 10;

HGLOBAL CustList() {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kCustHeader + kCustCapacity * kCustEntry);
  if (!h) return 0;
  BYTE* p = (BYTE*)GlobalLock(h);
  SetWord(p, 0, kCustCapacity);
  SetWord(p, 2, 0);
  GlobalUnlock(h);
  return h;
}

// The record's bytes (native address) and size; 0 when the window has none.
BYTE* Record(HWND hwnd, UINT* size) {
  WORD h = WobRecordHandle(hwnd);
  WORD heap = FedRecordHeap();
  if (!h || !heap) return nullptr;
  FARPTR fp = MemSubHeapDeref(heap, h);
  if (!fp) return nullptr;
  if (size) *size = MemSubHeapSize(heap, h);
  return (BYTE*)FarToNative(fp);
}

// Writes to a window drop every cache entry of that window that the write may touch.
void DropWrites(HWND hwnd) {
  if (g_cache.wordWnd == hwnd) g_cache.wordWnd = 0;
  if (g_cache.flagsWnd == hwnd) g_cache.flagsWnd = 0;
  if (g_cache.runWnd) g_cache.runWnd = 0;
}

// Grows a record so that it holds at least need bytes (to need + slack), zero-filled.
BYTE* GrowRecord(HWND hwnd, UINT need, UINT slack, UINT* size) {
  BYTE* rec = Record(hwnd, size);
  if (!rec) return nullptr;
  if (*size >= need) return rec;
  WORD h = WobRecordHandle(hwnd);
  if (!MemSubHeapReAlloc(FedRecordHeap(), h, need + slack, LMEM_MOVEABLE | LMEM_ZEROINIT)) return nullptr;
  return Record(hwnd, size);   // the block may have moved
}

}  // namespace

// ---- layer start-up ----------------------------------------------------------------------

BOOL WobInitialize(BOOL fNoPanelClass) {
  WobInstallRuntimeHooks();
  WobInstallLumoraHooks();
  if (!fNoPanelClass && !WobLumoraRegisterPanel(FedInstance())) return FALSE;
  // The clipboard formats of table column settings, query definitions and embedded objects.
  for (const char* name : {"Tarvel:ColumnSettings", "Tarvel:QueryDef", "Native"})
    if (!RegisterClipboardFormat(name)) return FALSE;
  if (!g_custDlls) g_custDlls = CustList();
  if (!g_custClasses) g_custClasses = CustList();
  // A closing outline lets go of its custom-control libraries.
  DocSetFreeHook(WobCustReleaseOutline);
  return g_custDlls && g_custClasses;
}

void WobTerminate() {
  DocSetFreeHook(nullptr);
  if (g_custDlls) GlobalFree(g_custDlls);
  if (g_custClasses) GlobalFree(g_custClasses);
  g_custDlls = g_custClasses = 0;
}

HGLOBAL WobCustDllList() { return g_custDlls; }
HGLOBAL WobCustClassList() { return g_custClasses; }

WobAppMessageDispatcher WobSetAppMessageDispatcher(WobAppMessageDispatcher fn) {
  WobAppMessageDispatcher old = g_dispatcher;
  g_dispatcher = fn;
  return old;
}

BOOL WobIsUserMode() { return g_dispatcher != nullptr || RunIsUserMode(); }

LONG WobSendAppMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (g_dispatcher) return g_dispatcher(hwnd, message, wParam, lParam);
  return RunIsUserMode() ? RunAppMessageDispatcher(hwnd, message, wParam, lParam) : 0;
}

LONG WobSendAppMessageTree(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, BOOL fDeep) {
  LONG first = WobSendAppMessage(hwnd, message, wParam, lParam);
  if (IsWindow(hwnd)) WobSendAppMessageToChildren(hwnd, message, wParam, lParam, fDeep);
  return first;
}

BOOL WobSendAppMessageToChildren(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, BOOL fDeep) {
  if (WobGetObjType(hwnd) == kObjMdi)
    if (HWND client = WobGetMdiClient(hwnd)) hwnd = client;
  HWND c = GetWindow(hwnd, GW_CHILD);
  if (!c) return FALSE;
  while (c) {
    // The next sibling is taken first: the message action may destroy the child.
    HWND next = GetWindow(c, GW_HWNDNEXT);
    if (WobIsEngineWindow(c)) {
      BOOL frame = WobGetObjType(c) == kObjAccFrame;
      HWND target = frame ? GetDlgItem(c, kIdClientPane) : c;
      if (target) WobSendAppMessage(target, message, wParam, lParam);
      if (fDeep && target && IsWindow(target)) WobSendAppMessageToChildren(target, message, wParam, lParam, TRUE);
      if (fDeep && frame && IsWindow(c))
        if (HWND bar = GetDlgItem(c, kIdToolBar)) WobSendAppMessageToChildren(bar, message, wParam, lParam, TRUE);
    }
    c = next && IsWindow(next) ? next : 0;
  }
  return TRUE;
}

BOOL WobSendAppMessageToToolBar(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!WobIsUserMode()) return FALSE;
  HWND frame = WobGetObjType(hwnd) == kObjMdi ? hwnd : WobIsClientPane(hwnd) ? GetParent(hwnd) : 0;
  HWND bar = frame ? GetDlgItem(frame, kIdToolBar) : 0;
  return bar && WobSendAppMessageToChildren(bar, message, wParam, lParam, TRUE);
}

// ---- class extra bytes ----------------------------------------------------------------------

LONG WobGetClassLong(HWND hwnd, int n) {
  int extra = hwnd ? (int)GetClassWord(hwnd, GCW_CBCLSEXTRA) : 0;
  return extra >= n && n >= 4 ? GetClassLong(hwnd, extra - n) : 0;
}

void WobSetClassLong(HWND hwnd, int n, LONG value) {
  int extra = hwnd ? (int)GetClassWord(hwnd, GCW_CBCLSEXTRA) : 0;
  if (extra >= n && n >= 4) SetClassLong(hwnd, extra - n, value);
}

WORD WobGetClassWord(HWND hwnd, int n) {
  int extra = hwnd ? (int)GetClassWord(hwnd, GCW_CBCLSEXTRA) : 0;
  return extra >= n && n >= 2 ? GetClassWord(hwnd, extra - n) : 0;
}

void WobSetClassWord(HWND hwnd, int n, WORD value) {
  int extra = hwnd ? (int)GetClassWord(hwnd, GCW_CBCLSEXTRA) : 0;
  if (extra >= n && n >= 2) SetClassWord(hwnd, extra - n, value);
}

// ---- object record ----------------------------------------------------------------------------

WORD WobRecordHandle(HWND hwnd) {
  if (!hwnd || !IsWindow(hwnd)) return 0;
  int extra = (int)GetClassWord(hwnd, GCW_CBWNDEXTRA);
  return extra >= 2 ? GetWindowWord(hwnd, extra - 2) : 0;
}

UINT WobRecordSize(HWND hwnd) {
  UINT size = 0;
  return Record(hwnd, &size) ? size : 0;
}

void WobClearCaches() { memset(&g_cache, 0, sizeof g_cache); }

WORD WobGetObjWord(HWND hwnd, int k) {
  if (hwnd && g_cache.wordWnd == hwnd && g_cache.wordK == k) return g_cache.wordValue;
  UINT size = 0;
  BYTE* rec = Record(hwnd, &size);
  if (!rec || k < 0 || (UINT)k + 4 > size) return 0;
  WORD value = GetWord(rec, k + 2);
  g_cache.wordWnd = hwnd;
  g_cache.wordK = k;
  g_cache.wordValue = value;
  return value;
}

WORD WobSetObjWord(HWND hwnd, int k, WORD value) {
  UINT size = 0;
  BYTE* rec = Record(hwnd, &size);
  if (!rec || k < 0 || (UINT)k + 4 > size) return 0;
  DropWrites(hwnd);
  WORD old = GetWord(rec, k + 2);
  SetWord(rec, k + 2, value);
  return old;
}

LONG WobGetObjLong(HWND hwnd, int k) {
  UINT size = 0;
  BYTE* rec = Record(hwnd, &size);
  if (!rec || k < 0 || (UINT)k + 6 > size) return 0;
  return (LONG)GetDword(rec, k + 2);
}

LONG WobSetObjLong(HWND hwnd, int k, LONG value) {
  UINT size = 0;
  BYTE* rec = Record(hwnd, &size);
  if (!rec || k < 0 || (UINT)k + 6 > size) return 0;
  DropWrites(hwnd);
  LONG old = (LONG)GetDword(rec, k + 2);
  SetDword(rec, k + 2, (DWORD)value);
  return old;
}

LONG WobGetExtLong(HWND hwnd, int n) {
  if (hwnd && g_cache.extWnd == hwnd && g_cache.extN == n) return g_cache.extValue;
  LONG value = 0;
  WORD h = WobRecordHandle(hwnd);
  WORD heap = FedRecordHeap();
  // A handle that is not below the record segment's limit counts as no record.
  DWORD limit = heap ? GlobalSize(KrnSelectorToHandle(heap)) : 0;
  UINT size = 0;
  BYTE* rec = h && h < limit ? Record(hwnd, &size) : nullptr;
  if (rec && n >= 0) {
    UINT t = GetWord(rec, 0);
    if (t + n + 6 <= size) value = (LONG)GetDword(rec, t + 2 + n);
  }
  if (hwnd) {
    g_cache.extWnd = hwnd;
    g_cache.extN = n;
    g_cache.extValue = value;
  }
  return value;
}

WORD WobGetExtWord(HWND hwnd, int n) {
  UINT size = 0;
  BYTE* rec = Record(hwnd, &size);
  if (!rec || n < 0) return 0;
  UINT t = GetWord(rec, 0);
  return t + n + 4 <= size ? GetWord(rec, t + 2 + n) : 0;
}

LONG WobSetExtLong(HWND hwnd, int n, LONG value) {
  UINT size = 0;
  BYTE* rec = Record(hwnd, &size);
  if (!rec || n < 0) return 0;
  UINT t = GetWord(rec, 0);
  rec = GrowRecord(hwnd, t + n + 6, 16, &size);
  if (!rec) return 0;
  if (g_cache.extWnd == hwnd) g_cache.extWnd = 0;
  LONG old = (LONG)GetDword(rec, t + 2 + n);
  SetDword(rec, t + 2 + n, (DWORD)value);
  return old;
}

WORD WobSetExtWord(HWND hwnd, int n, WORD value) {
  UINT size = 0;
  BYTE* rec = Record(hwnd, &size);
  if (!rec || n < 0) return 0;
  UINT t = GetWord(rec, 0);
  rec = GrowRecord(hwnd, t + n + 4, 16, &size);
  if (!rec) return 0;
  if (g_cache.extWnd == hwnd) g_cache.extWnd = 0;
  WORD old = GetWord(rec, t + 2 + n);
  SetWord(rec, t + 2 + n, value);
  return old;
}

// ---- object type ---------------------------------------------------------------------------

void WobSetTableKindTest(WORD (*fn)(HWND hwnd)) { g_tableKind = fn; }
BOOL WobIsTableKindWindow(HWND hwnd) { return hwnd && g_tableKind && g_tableKind(hwnd); }

BOOL WobIsEngineWindow(HWND hwnd) {
  if (!hwnd) return FALSE;
  if (hwnd == g_cache.engineWnd) return TRUE;
  BOOL yes = IsWindow(hwnd) && ((DWORD)WobGetClassLong(hwnd, WCX_SIGNATURE) == kWobSignature ||
                                WobIsTableKindWindow(hwnd));
  g_cache.engineWnd = yes ? hwnd : 0;
  return yes;
}

WORD WobGetObjTypeRaw(HWND hwnd) {
  if (!hwnd) return 0;
  if (hwnd == g_cache.typeWnd) return g_cache.typeValue;
  if (!IsWindow(hwnd)) return 0;
  WORD type = WobGetClassWord(hwnd, WCX_TYPE);
  g_cache.typeWnd = hwnd;
  g_cache.typeValue = type;
  return type;
}

WORD WobGetObjType(HWND hwnd) { return WobIsEngineWindow(hwnd) ? WobGetObjTypeRaw(hwnd) : 0; }

// ---- run mode ------------------------------------------------------------------------------

BOOL WobIsRunMode(HWND hwnd) {
  if (!FedDesignObjectMade()) return TRUE;
  if (hwnd && hwnd == g_cache.runWnd) return g_cache.runValue;
  g_cache.runWnd = hwnd;
  g_cache.runValue = FALSE;
  HWND w = hwnd;
  while (w && !WobIsEngineWindow(w)) w = GetParent(w);
  for (; w; w = GetParent(w)) {
    if (WobIsTopLevelObjectType(WobGetObjTypeRaw(w))) {
      BOOL run = (WobGetObjWord(w, WOW_FLAGS) & WFF_RUNMODE) != 0;
      g_cache.runWnd = hwnd;
      g_cache.runValue = run;
      return run;
    }
  }
  return FALSE;
}

// ---- form flags ------------------------------------------------------------------------------

BOOL WobTestFormFlags(HWND hwnd, WORD mask) {
  if (!hwnd) return FALSE;
  if (hwnd != g_cache.flagsWnd) {
    if (!WobIsFormClass(hwnd)) return FALSE;
    g_cache.flagsValue = WobGetObjWord(hwnd, WOW_FLAGS);
    g_cache.flagsWnd = hwnd;
  }
  return (g_cache.flagsValue & mask) != 0;
}

// ---- character sizes -----------------------------------------------------------------------

WORD WobGetAvgCharWidth(TEXTMETRIC* ptm, HDC hdc) {
  TEXTMETRIC tm;
  if (!ptm) ptm = &tm;
  GetTextMetrics(hdc, ptm);
  // TMPF_FIXED_PITCH set means variable pitch, as Windows has it.
  if (ptm->tmPitchAndFamily & 1) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    SIZE sz = {0, 0};
    GetTextExtentPoint(hdc, kLetters, 52, &sz);
    return (WORD)(sz.cx / 52);
  }
  return (WORD)ptm->tmAveCharWidth;
}

SIZE WobGetFontCharSize(HFONT font) {
  if (!font) return FedScreenCharSize();
  HDC dc = GetDC(0);
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRIC tm;
  SIZE size;
  size.cx = WobGetAvgCharWidth(&tm, dc);
  size.cy = tm.tmHeight & ~1;
  SelectObject(dc, old);
  ReleaseDC(0, dc);
  return size;
}

SIZE WobFormCharSize(HWND hwnd) {
  return WobGetFontCharSize(hwnd ? (HFONT)SendMessage(hwnd, WM_GETFONT, 0, 0) : 0);
}

LONG WobPointsToPixels(HDC hdc, int points) {
  LONG dpi = hdc ? GetDeviceCaps(hdc, LOGPIXELSY) : FedScreenLogPixelsY();
  return ((dpi * 1000) / 72 * points + 500) / 1000;
}

LONG WobPixelsToPoints(HDC hdc, int pixels) {
  LONG dpi = hdc ? GetDeviceCaps(hdc, LOGPIXELSY) : FedScreenLogPixelsY();
  if (dpi <= 0) return 0;
  return (((LONG)pixels * 10000) / dpi * 72 + 5000) / 10000;
}
