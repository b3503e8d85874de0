// Files dropped on windows: DragAcceptFiles, the drop block behind an HDROP (DragQueryFile,
// DragQueryPoint, DragFinish), the choice of the window that gets WM_DROPFILES for a host drop
// (UserDropFiles), with the names in the kernel's DOS form. Owns the list of drop blocks not yet
// finished.
// The display back ends and the test driver call UserDropFiles; applications the Drag* calls.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/win/kernel/kernel.h"
#include "platform/win/user/usrint.h"

namespace {

// The drop block: a header, then the names, each NUL-terminated, with one more NUL at the end.
enum : WORD {
  dfNames = 0,       // offset of the first name
  dfX = 2,           // drop point, client coordinates of the receiving window
  dfY = 4,
  dfNonClient = 6,   // TRUE when the point lies outside the client area
  dfHeaderSize = 8,
};

// Blocks handed out and not yet finished: only these are read or freed, so that a stray handle
// never reaches another block.
std::vector<HDROP> g_drops;

bool IsDrop(HDROP h) {
  return h && std::find(g_drops.begin(), g_drops.end(), h) != g_drops.end();
}

// A drop block, locked while it is read, with the offsets and lengths of its names checked
// against the block's size.
struct DropView {
  HDROP h = 0;
  const BYTE* p = nullptr;
  std::vector<DWORD> names;
  std::vector<DWORD> lengths;
  ~DropView() {
    if (p) GlobalUnlock(h);
  }
};

bool OpenDrop(HDROP h, DropView* v) {
  if (!IsDrop(h)) return false;
  DWORD cb = GlobalSize(h);
  const BYTE* p = (const BYTE*)GlobalLock(h);
  if (!p) return false;
  v->h = h;
  v->p = p;
  if (cb < dfHeaderSize + 1) return false;
  DWORD off = GetWord(p, dfNames);
  if (off < dfHeaderSize) return false;
  while (off < cb && p[off]) {
    const BYTE* end = (const BYTE*)memchr(p + off, 0, cb - off);
    if (!end) return false;
    DWORD len = (DWORD)(end - (p + off));
    v->names.push_back(off);
    v->lengths.push_back(len);
    off += len + 1;
  }
  return true;
}

}  // namespace

void DragAcceptFiles(HWND hwnd, BOOL fAccept) {
  UsrWnd* w = UsrGetWnd(hwnd);
  if (!w) return;
  if (fAccept)
    w->exStyle |= WS_EX_ACCEPTFILES;
  else
    w->exStyle &= ~(DWORD)WS_EX_ACCEPTFILES;
}

UINT DragQueryFile(HDROP hDrop, UINT iFile, LPSTR lpszFile, UINT cb) {
  DropView v;
  if (!OpenDrop(hDrop, &v)) return 0;
  if (iFile == 0xFFFF || iFile == 0xFFFFFFFFu) return (UINT)v.names.size();
  if (iFile >= v.names.size()) return 0;
  UINT len = (UINT)v.lengths[iFile];
  if (!lpszFile) return len;
  if (cb == 0) return 0;
  UINT copy = std::min(len, cb - 1);
  memcpy(lpszFile, v.p + v.names[iFile], copy);
  lpszFile[copy] = 0;
  return copy;
}

BOOL DragQueryPoint(HDROP hDrop, POINT* pt) {
  DropView v;
  if (!OpenDrop(hDrop, &v)) return FALSE;
  if (pt) {
    pt->x = (short)GetWord(v.p, dfX);
    pt->y = (short)GetWord(v.p, dfY);
  }
  return GetWord(v.p, dfNonClient) == 0;
}

void DragFinish(HDROP hDrop) {
  auto it = std::find(g_drops.begin(), g_drops.end(), hDrop);
  if (!hDrop || it == g_drops.end()) return;
  g_drops.erase(it);
  GlobalFree(hDrop);
}

HWND UserDropFiles(int x, int y, const LPCSTR* names, int nNames) {
  if (!names || nNames <= 0) return 0;
  UsrDesktop();
  POINT pt = {x, y};
  HWND target = WindowFromPoint(pt);
  // The innermost window that accepts files, going out through the parents of child windows.
  UsrWnd* w = UsrGetWnd(target);
  while (w && !(w->exStyle & WS_EX_ACCEPTFILES))
    w = (w->style & WS_CHILD) ? UsrGetWnd(w->hwndParent) : nullptr;
  if (!w || w->hwnd == UsrDesktop()) return 0;
  target = w->hwnd;

  // The names in DOS form; a name that Windows-1252 cannot spell could not be opened again
  // and is left out, as directory lists leave it out.
  std::vector<std::string> dos;
  DWORD cb = dfHeaderSize + 1;
  for (int i = 0; i < nNames; i++) {
    if (!names[i] || !*names[i]) continue;
    if (KrnAnsiToUtf8(KrnUtf8ToAnsi(names[i]).c_str()) != names[i]) continue;
    dos.push_back(KrnHostToDosPath(names[i]));
    cb += (DWORD)dos.back().size() + 1;
  }
  if (dos.empty()) return 0;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_SHARE, cb);
  BYTE* p = h ? (BYTE*)GlobalLock(h) : nullptr;
  if (!p) {
    if (h) GlobalFree(h);
    return 0;
  }
  POINT cl = pt;
  ScreenToClient(target, &cl);
  SetWord(p, dfNames, dfHeaderSize);
  SetWord(p, dfX, (WORD)(short)cl.x);
  SetWord(p, dfY, (WORD)(short)cl.y);
  SetWord(p, dfNonClient, PtInRect(&w->rcClient, pt) ? 0 : 1);
  DWORD off = dfHeaderSize;
  for (const std::string& s : dos) {
    memcpy(p + off, s.c_str(), s.size() + 1);
    off += (DWORD)s.size() + 1;
  }
  GlobalUnlock(h);
  g_drops.push_back(h);
  if (!PostMessage(target, WM_DROPFILES, (WPARAM)h, 0)) {
    DragFinish(h);
    return 0;
  }
  return target;
}

// A drop that never reached its window (the window went, or the queue was emptied) is
// finished here.
void UsrDropLost(const MSG& m) {
  if (m.message == WM_DROPFILES) DragFinish((HDROP)m.wParam);
}
