// The clipboard: one per program, opened by one window at a time, holding one handle per
// format in the order they were set; delayed rendering (a format offered with no data is asked
// of its owner with WM_RENDERFORMAT, and all of them with WM_RENDERALLFORMATS when the owner
// goes), registered formats (global atoms), CF_TEXT <-> CF_OEMTEXT synthesised on request, the
// viewer chain, and CF_TEXT shared with the host clipboard through the back end's hooks.
// Owns the clipboard's contents. Callers: the editor, the form engine, the edit control.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/win/dialogs/dlgint.h"

namespace {

struct Entry {
  UINT fmt;
  HANDLE h;                    // 0 while the format waits for its rendering
};

struct Clip {
  bool fOpen = false;
  HWND hwndOpen = 0;
  HWND hwndOwner = 0;
  bool fChanged = false;
  std::vector<Entry> entries;
  HWND hwndViewer = 0;
  UINT renderingFmt = 0;       // the format the owner is rendering now (0: none)
  std::string hostText;        // what we last exchanged with the host, as UTF-8
  bool fHostOwned = false;
};
Clip g_clip;
const ClipHostDriver* g_host;

bool IsGdiFormat(UINT f) {
  return f == CF_BITMAP || f == CF_PALETTE || f == CF_DSPBITMAP ||
         (f >= CF_GDIOBJFIRST && f <= CF_GDIOBJLAST);
}

void FreeData(UINT fmt, HANDLE h) {
  if (!h) return;
  if (IsGdiFormat(fmt)) DeleteObject(h);
  else if (fmt < CF_PRIVATEFIRST || fmt > CF_PRIVATELAST) GlobalFree(h);
  // CF_PRIVATEFIRST..LAST: the owner frees them on WM_DESTROYCLIPBOARD.
}

Entry* Find(UINT fmt) {
  for (Entry& e : g_clip.entries)
    if (e.fmt == fmt) return &e;
  return nullptr;
}

void FreeAll() {
  for (Entry& e : g_clip.entries) FreeData(e.fmt, e.h);
  g_clip.entries.clear();
}

HGLOBAL TextBlock(const std::string& s) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, (DWORD)s.size() + 1);
  char* p = h ? (char*)GlobalLock(h) : nullptr;
  if (!p) {
    if (h) GlobalFree(h);
    return 0;
  }
  memcpy(p, s.c_str(), s.size() + 1);
  GlobalUnlock(h);
  return h;
}

std::string TextOf(HANDLE h) {
  const char* p = h ? (const char*)GlobalLock(h) : nullptr;
  if (!p) return std::string();
  DWORD n = GlobalSize(h);
  std::string s(p, strnlen(p, n));
  GlobalUnlock(h);
  return s;
}

void PushTextToHost(HANDLE h) {
  if (!g_host || !g_host->pfnSetText) return;
  std::string utf8 = KrnAnsiToUtf8(TextOf(h).c_str());
  g_host->pfnSetText(utf8.c_str());
  g_clip.hostText = utf8;
  g_clip.fHostOwned = false;
}

// The host's text replaces our contents when someone else put it there since we last looked.
void PullFromHost() {
  if (!g_host || !g_host->pfnGetText) return;
  std::string utf8;
  if (!g_host->pfnGetText(&utf8) || utf8 == g_clip.hostText) return;
  g_clip.hostText = utf8;
  if (g_clip.hwndOwner && IsWindow(g_clip.hwndOwner))
    SendMessage(g_clip.hwndOwner, WM_DESTROYCLIPBOARD, 0, 0);
  FreeAll();
  g_clip.hwndOwner = 0;
  g_clip.fHostOwned = true;
  if (HGLOBAL h = TextBlock(KrnUtf8ToAnsi(utf8.c_str()))) g_clip.entries.push_back({CF_TEXT, h});
}

// Asks the owner for a delayed format; answers the handle it set, 0 when it set none.
HANDLE Render(Entry* e) {
  UINT fmt = e->fmt;
  if (!g_clip.hwndOwner || !IsWindow(g_clip.hwndOwner)) return 0;
  UINT prev = g_clip.renderingFmt;
  g_clip.renderingFmt = fmt;
  SendMessage(g_clip.hwndOwner, WM_RENDERFORMAT, (WPARAM)fmt, 0);
  g_clip.renderingFmt = prev;
  Entry* now = Find(fmt);
  if (now && now->h && fmt == CF_TEXT) PushTextToHost(now->h);
  return now ? now->h : 0;
}

bool Available(UINT fmt) {
  if (Find(fmt)) return true;
  if (fmt == CF_OEMTEXT) return Find(CF_TEXT) != nullptr;
  if (fmt == CF_TEXT) return Find(CF_OEMTEXT) != nullptr;
  return false;
}

}  // namespace

void ClipSetHostDriver(const ClipHostDriver* driver) { g_host = driver; }

BOOL OpenClipboard(HWND hwnd) {
  // The owner or a viewer going away must reach the clipboard before its WM_DESTROY.
  UserAddDestroyNotify(ClipWindowDestroying);
  if (g_clip.fOpen) return FALSE;
  if (hwnd && !IsWindow(hwnd)) return FALSE;
  g_clip.fOpen = true;
  g_clip.hwndOpen = hwnd;
  g_clip.fChanged = false;
  PullFromHost();
  return TRUE;
}

BOOL CloseClipboard() {
  if (!g_clip.fOpen) return FALSE;
  g_clip.fOpen = false;
  g_clip.hwndOpen = 0;
  if (g_clip.fChanged) {
    g_clip.fChanged = false;
    if (Entry* e = Find(CF_TEXT))
      if (e->h) PushTextToHost(e->h);
    if (g_clip.hwndViewer && IsWindow(g_clip.hwndViewer))
      SendMessage(g_clip.hwndViewer, WM_DRAWCLIPBOARD, 0, 0);
  }
  return TRUE;
}

BOOL EmptyClipboard() {
  if (!g_clip.fOpen) return FALSE;
  HWND prevOwner = g_clip.hwndOwner;
  if (prevOwner && IsWindow(prevOwner)) SendMessage(prevOwner, WM_DESTROYCLIPBOARD, 0, 0);
  FreeAll();
  g_clip.hwndOwner = g_clip.hwndOpen;
  g_clip.fChanged = true;
  g_clip.fHostOwned = false;
  return TRUE;
}

HANDLE SetClipboardData(UINT fmt, HANDLE h) {
  // Allowed while the clipboard is open, and for the owner while it renders a delayed format.
  bool rendering = g_clip.renderingFmt != 0;
  if (!fmt || (!g_clip.fOpen && !rendering)) return 0;
  if (Entry* e = Find(fmt)) {
    if (e->h != h) FreeData(fmt, e->h);
    e->h = h;
  } else {
    g_clip.entries.push_back({fmt, h});
  }
  g_clip.fChanged = true;
  return h;
}

HANDLE GetClipboardData(UINT fmt) {
  if (!g_clip.fOpen) return 0;
  Entry* e = Find(fmt);
  if (!e) {
    // Text in the other character set is made on request and kept.
    UINT other = fmt == CF_OEMTEXT ? (UINT)CF_TEXT : fmt == CF_TEXT ? (UINT)CF_OEMTEXT : 0u;
    Entry* src = other ? Find(other) : nullptr;
    if (!src) return 0;
    HANDLE hs = src->h ? src->h : Render(src);
    if (!hs) return 0;
    std::string t = TextOf(hs);
    std::string conv(t.size() + 1, '\0');
    if (fmt == CF_OEMTEXT) AnsiToOem(t.c_str(), &conv[0]);
    else OemToAnsi(t.c_str(), &conv[0]);
    conv.resize(strlen(conv.c_str()));
    HGLOBAL h = TextBlock(conv);
    if (h) g_clip.entries.push_back({fmt, h});
    return h;
  }
  if (!e->h) return Render(e);
  return e->h;
}

UINT RegisterClipboardFormat(LPCSTR name) {
  if (!name || !*name) return 0;
  return GlobalAddAtom(name);
}

int GetClipboardFormatName(UINT fmt, LPSTR buf, int cch) {
  if (fmt < 0xC000 || !buf || cch <= 0) return 0;
  return (int)GlobalGetAtomName((ATOM)fmt, buf, cch);
}

BOOL IsClipboardFormatAvailable(UINT fmt) {
  if (!g_clip.fOpen) PullFromHost();
  return Available(fmt);
}

UINT EnumClipboardFormats(UINT fmt) {
  if (!g_clip.fOpen) return 0;
  std::vector<UINT> all;
  for (const Entry& e : g_clip.entries) all.push_back(e.fmt);
  // The synthesised text form follows the real ones.
  if (Find(CF_TEXT) && !Find(CF_OEMTEXT)) all.push_back(CF_OEMTEXT);
  else if (Find(CF_OEMTEXT) && !Find(CF_TEXT)) all.push_back(CF_TEXT);
  if (fmt == 0) return all.empty() ? 0 : all[0];
  for (size_t i = 0; i + 1 < all.size(); i++)
    if (all[i] == fmt) return all[i + 1];
  return 0;
}

int CountClipboardFormats() {
  if (!g_clip.fOpen) PullFromHost();
  int n = (int)g_clip.entries.size();
  if ((Find(CF_TEXT) != nullptr) != (Find(CF_OEMTEXT) != nullptr)) n++;
  return n;
}

HWND GetClipboardOwner() {
  if (g_clip.hwndOwner && !IsWindow(g_clip.hwndOwner)) return 0;
  return g_clip.hwndOwner;
}

HWND GetOpenClipboardWindow() { return g_clip.fOpen ? g_clip.hwndOpen : 0; }

int GetPriorityClipboardFormat(const UINT* list, int n) {
  if (g_clip.entries.empty()) return 0;
  for (int i = 0; list && i < n; i++)
    if (Available(list[i])) return (int)list[i];
  return -1;
}

HWND SetClipboardViewer(HWND hwnd) {
  UserAddDestroyNotify(ClipWindowDestroying);
  HWND prev = g_clip.hwndViewer;
  g_clip.hwndViewer = hwnd;
  if (hwnd) SendMessage(hwnd, WM_DRAWCLIPBOARD, 0, 0);
  return prev;
}

HWND GetClipboardViewer() { return g_clip.hwndViewer; }

BOOL ChangeClipboardChain(HWND hwndRemove, HWND hwndNext) {
  if (!g_clip.hwndViewer) return FALSE;
  if (g_clip.hwndViewer == hwndRemove) {
    g_clip.hwndViewer = hwndNext;
    return TRUE;
  }
  if (IsWindow(g_clip.hwndViewer))
    return (BOOL)SendMessage(g_clip.hwndViewer, WM_CHANGECBCHAIN, hwndRemove, MAKELPARAM(hwndNext, 0));
  return FALSE;
}

void ClipWindowDestroying(HWND hwnd) {
  if (!hwnd) return;
  if (g_clip.hwndOwner == hwnd) {
    bool pending = std::any_of(g_clip.entries.begin(), g_clip.entries.end(),
                               [](const Entry& e) { return e.h == 0; });
    if (pending) {
      // The owner renders everything it offered; it opens the clipboard itself to do so.
      UINT prev = g_clip.renderingFmt;
      g_clip.renderingFmt = 0xFFFF;
      SendMessage(hwnd, WM_RENDERALLFORMATS, 0, 0);
      g_clip.renderingFmt = prev;
    }
    // What it did not render is gone with it.
    g_clip.entries.erase(std::remove_if(g_clip.entries.begin(), g_clip.entries.end(),
                                        [](const Entry& e) { return e.h == 0; }),
                         g_clip.entries.end());
    if (Entry* e = Find(CF_TEXT)) PushTextToHost(e->h);
    g_clip.hwndOwner = 0;
  }
  if (g_clip.fOpen && g_clip.hwndOpen == hwnd) CloseClipboard();
  if (g_clip.hwndViewer == hwnd) g_clip.hwndViewer = 0;
}

void ClipReset() {
  FreeAll();
  g_clip = Clip();
}
