// The report window ("Tarvel:Report:Design20"): reads the template the host opened for it (the
// creation block), makes its engine window, and on PLV_COMMAND 21 runs the report and shows it
// page by page: first, previous, next, last and go-to page, the page fitted to the window or at
// its actual size with scroll bars, printing through the print dialog and the printer set-up. An
// overlapped report window carries the "repovue" menu, whose items are the command numbers; a
// child report window is sized by its host. Owns PlvView, one per report window.
#include <algorithm>
#include <cstring>
#include <map>

#include "platform/plovr/plvint.h"
#include "platform/win/win.h"

namespace {

// Made at the end of a successful Create and deleted on WM_DESTROY. The engine is held as a window
// handle, so EngineOf looks it up afresh on each use and its result has to be tested for null.
struct PlvView {
  HWND hwndEngine = 0;
  int page = 0;                    // shown, 0-based
  bool fFit = true;
  bool fStarted = false;
  int xScroll = 0, yScroll = 0;    // pixels, at the actual size
  std::string caption;             // the window's title before the page was added to it
};

// An entry lives from the end of Create until WM_DESTROY. Code that has let messages run compares
// ViewOf(hwnd) with its own v to learn whether the view is gone, before touching v or the engine.
std::map<HWND, PlvView*> g_views;
WORD g_lastReport;

constexpr int kGap = 12;             // pixels around the page
constexpr size_t kMaxTemplate = 4 << 20;

PlvView* ViewOf(HWND hwnd) {
  auto it = g_views.find(hwnd);
  return it == g_views.end() ? nullptr : it->second;
}

PlvEngine* EngineOf(PlvView* v) { return v ? PlvEngineOf(v->hwndEngine) : nullptr; }

// The template's text through the handle the host opened, else by its name.
bool ReadTemplateFile(const BYTE* blk, std::string* text) {
  const char* name = (const char*)blk + rcbFileName;
  // Going through short turns a stored 0xFFFF into -1, so both zero and negative handles lead to
  // opening by name. A handle from the host is rewound first, and it is closed below just like one
  // opened here.
  HFILE h = (HFILE)(short)GetWord(blk, rcbFile);
  OFSTRUCT of;
  if (h <= 0) h = OpenFile(name, &of, OF_READ);
  else _llseek(h, 0, 0);
  if (h == HFILE_ERROR) return false;
  char buf[8192];
  UINT n;
  bool ok = true;
  while ((n = _lread(h, buf, sizeof buf)) > 0 && n != (UINT)HFILE_ERROR) {
    text->append(buf, n);
    // The limit is tested after each append, so text may pass it by up to one buffer before
    // reading stops. On failure text keeps what was read so far.
    if (text->size() > kMaxTemplate) ok = false;
    if (!ok) break;
  }
  if (n == (UINT)HFILE_ERROR) ok = false;
  _lclose(h);
  return ok;
}

// Page sizes are in thousandths of an inch, so pixels * 1000 / size gives dots per inch. A page of
// 8500 by 11000 in a client area of 704 by 1124 allows 680000 / 8500 = 80 across and 1100000 /
// 11000 = 100 down; the smaller, 80, lets both sides fit. The floor of 8 keeps a tiny window from
// giving zero or a negative value.
int Dpi(HWND hwnd, PlvEngine* e, PlvView* v) {
  if (!v->fFit) return 96;
  RECT rc;
  GetClientRect(hwnd, &rc);
  int w = e->t->page[pgiWidth], h = e->t->page[pgiHeight];
  int dx = (rc.right - 2 * kGap) * 1000 / w, dy = (rc.bottom - 2 * kGap) * 1000 / h;
  return std::max(8, std::min(dx, dy));
}

// Rounds to the nearest pixel: 8270 at 96 dpi is 793920, plus 500, over 1000, which is 794. The
// product is taken in long long so that it can't overflow an int.
int PixelsOf(int thousandths, int dpi) { return (int)(((long long)thousandths * dpi + 500) / 1000); }

void UpdateScrollBars(HWND hwnd, PlvView* v, PlvEngine* e) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  int cx = 0, cy = 0;
  if (e && e->t && !v->fFit) {
    cx = PixelsOf(e->t->page[pgiWidth], 96) + 2 * kGap;
    cy = PixelsOf(e->t->page[pgiHeight], 96) + 2 * kGap;
  }
  // The range is the part of the page that doesn't fit: 8500 at 96 dpi is 816 pixels, 840 with the
  // gaps, so a client width of 600 leaves 240 to scroll. When fitted, cx and cy stay 0, which
  // hides both bars and resets both offsets.
  int xMax = std::max(0, cx - (int)rc.right), yMax = std::max(0, cy - (int)rc.bottom);
  v->xScroll = std::clamp(v->xScroll, 0, xMax);
  v->yScroll = std::clamp(v->yScroll, 0, yMax);
  SetScrollRange(hwnd, SB_HORZ, 0, xMax, FALSE);
  SetScrollRange(hwnd, SB_VERT, 0, yMax, FALSE);
  ShowScrollBar(hwnd, SB_HORZ, xMax > 0);
  ShowScrollBar(hwnd, SB_VERT, yMax > 0);
  if (xMax) SetScrollPos(hwnd, SB_HORZ, v->xScroll, TRUE);
  if (yMax) SetScrollPos(hwnd, SB_VERT, v->yScroll, TRUE);
}

// Takes a 0-based page and clamps it. The new page starts at its top, while the horizontal offset
// is kept.
void ShowPage(HWND hwnd, PlvView* v, int page) {
  PlvEngine* e = EngineOf(v);
  if (!e || e->pages.empty()) return;
  v->page = std::clamp(page, 0, (int)e->pages.size() - 1);
  v->yScroll = 0;
  if (GetWindowLong(hwnd, GWL_STYLE) & WS_CAPTION) {
    char buf[64];
    wsprintf(buf, PlvString(IDS_PLV_PAGEOF).c_str(), v->page + 1, (int)e->pages.size());
    // Built from the saved caption, not the current title, so page numbers don't pile up as the
    // user turns pages.
    std::string text = v->caption.empty() ? std::string(buf) : v->caption + " - " + buf;
    SetWindowText(hwnd, text.c_str());
  }
  UpdateScrollBars(hwnd, v, e);
  InvalidateRect(hwnd, nullptr, TRUE);
}

void Paint(HWND hwnd, PlvView* v) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  RECT rc;
  GetClientRect(hwnd, &rc);
  FillRect(hdc, &rc, (HBRUSH)GetStockObject(GRAY_BRUSH));
  PlvEngine* e = EngineOf(v);
  if (e && e->t) {
    int dpi = Dpi(hwnd, e, v);
    // A page narrower than the window sits in its middle; a wider one scrolls.
    int cx = PixelsOf(e->t->page[pgiWidth], dpi);
    // With a client width of 1000 and a page 816 wide, x0 is 92. At a width of 600 and scrolled by
    // 100, x0 is 12 - 100 = -88.
    int x0 = cx + 2 * kGap < rc.right ? (rc.right - cx) / 2 : kGap - (v->fFit ? 0 : v->xScroll);
    int y0 = kGap - (v->fFit ? 0 : v->yScroll);
    RECT page = {x0, y0, x0 + PixelsOf(e->t->page[pgiWidth], dpi), y0 + PixelsOf(e->t->page[pgiHeight], dpi)};
    RECT shadow = {page.left + 4, page.top + 4, page.right + 4, page.bottom + 4};
    FillRect(hdc, &shadow, (HBRUSH)GetStockObject(DKGRAY_BRUSH));
    FillRect(hdc, &page, (HBRUSH)GetStockObject(WHITE_BRUSH));
    FrameRect(hdc, &page, (HBRUSH)GetStockObject(BLACK_BRUSH));
    // Until the run has finished the sheet is drawn blank, since fStarted is set only after the
    // layout returns.
    if (v->fStarted && !e->pages.empty() && e->run)
      PlvDrawPage(hdc, *e->run, e->pages[(size_t)v->page], dpi, x0, y0);
  }
  EndPaint(hwnd, &ps);
}

void Scroll(HWND hwnd, PlvView* v, int bar, WPARAM code, int thumb) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  int& pos = bar == SB_VERT ? v->yScroll : v->xScroll;
  // A page step is 16 pixels short of the window, so one line's worth stays in view.
  int line = 16, pageStep = (bar == SB_VERT ? rc.bottom : rc.right) - 16;
  int old = pos;
  switch (code) {
    case SB_LINEUP: pos -= line; break;
    case SB_LINEDOWN: pos += line; break;
    case SB_PAGEUP: pos -= pageStep; break;
    case SB_PAGEDOWN: pos += pageStep; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: pos = thumb; break;
    case SB_TOP: pos = 0; break;
    // Deliberately far too large; UpdateScrollBars clamps it to the end of the range.
    case SB_BOTTOM: pos = 1 << 20; break;
    default: return;
  }
  UpdateScrollBars(hwnd, v, EngineOf(v));
  // Compared after the clamp, so scrolling against either end causes no repaint.
  if (pos != old) InvalidateRect(hwnd, nullptr, TRUE);
}

BOOL GotoDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    SetDlgItemInt(hDlg, IDC_PLV_PAGE, (UINT)lParam, FALSE);
    return TRUE;
  }
  if (msg == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL)) {
    if (wParam == IDCANCEL) {
      EndDialog(hDlg, 0);
      return TRUE;
    }
    BOOL ok;
    UINT n = GetDlgItemInt(hDlg, IDC_PLV_PAGE, &ok, FALSE);
    // The result is the typed number, or -1 if it can't be read, which GotoPage reports as a bad
    // page. Zero is what Cancel returns, so a typed 0 also ends quietly.
    EndDialog(hDlg, ok ? (int)std::min<UINT>(n, 0x7FFF) : -1);
    return TRUE;
  }
  return FALSE;
}

// A nonzero lParam is the 1-based page to show; zero asks the user.
LRESULT GotoPage(HWND hwnd, PlvView* v, PlvEngine* e, LPARAM lParam) {
  int n = (int)lParam;
  if (!n) {
    n = DialogBoxParam(0, "PLVGOTO", hwnd, GotoDlgProc, v->page + 1);
    // The dialog runs its own message loop, during which the report may be closed and v deleted,
    // hence the check before e is used.
    if (n == 0 || ViewOf(hwnd) != v) return 0;
  }
  if (n < 1 || n > (int)e->pages.size()) {
    PlvMessage(hwnd, IDS_PLV_BADPAGE, std::to_string(n));
    return 0;
  }
  ShowPage(hwnd, v, n - 1);
  return 1;
}

LRESULT PrintFromView(HWND hwnd, PlvView* v, PlvEngine* e) {
  PRINTDLG pd = {};
  pd.lStructSize = sizeof pd;
  pd.hwndOwner = hwnd;
  pd.Flags = PD_NOSELECTION;
  pd.nMinPage = 1;
  pd.nMaxPage = (WORD)std::min<size_t>(e->pages.size(), 0x7FFF);
  pd.nFromPage = 1;
  pd.nToPage = pd.nMaxPage;
  pd.nCopies = 1;
  BOOL ok = PrintDlg(&pd);
  // PrintDlg hands these blocks to the caller, so they are released before any return.
  if (pd.hDevNames) GlobalFree(pd.hDevNames);
  if (pd.hDevMode) GlobalFree(pd.hDevMode);
  if (!ok || ViewOf(hwnd) != v) return 0;
  PlvPrintJob job;
  job.hwndOwner = hwnd;
  // Without a chosen range, first and last keep the defaults of PlvPrintJob.
  if (pd.Flags & PD_PAGENUMS) {
    job.first = pd.nFromPage;
    job.last = pd.nToPage;
  }
  job.copies = std::max<int>(1, pd.nCopies);
  return PlvPrint(e, job) == PLV_PRINT_OK;
}

// Serves the host's PLV_COMMAND, the menu and the keys. Start, set-up, close and sizing work
// before the run; paging and printing are refused with 0 until it has produced pages.
LRESULT Command(HWND hwnd, PlvView* v, WPARAM cmd, LPARAM lParam) {
  PlvEngine* e = EngineOf(v);
  if (!e || !e->t) return 0;
  if (cmd == PLV_CMD_START) {
    PlvEngineLayoutAll(e);
    if (ViewOf(hwnd) != v) return 0;   // the host closed the report meanwhile
    v->fStarted = true;
    ShowPage(hwnd, v, 0);
    // ShowPage returns early when the run gave no pages, so the repaint is requested here too.
    InvalidateRect(hwnd, nullptr, TRUE);
    return 1;
  }
  if (cmd == PLV_CMD_PRINTSETUP) {
    PRINTDLG pd = {};
    pd.lStructSize = sizeof pd;
    pd.hwndOwner = hwnd;
    pd.Flags = PD_PRINTSETUP;
    BOOL ok = PrintDlg(&pd);
    if (pd.hDevNames) GlobalFree(pd.hDevNames);
    if (pd.hDevMode) GlobalFree(pd.hDevMode);
    return ok;
  }
  if (cmd == PLV_CMD_CLOSE) {
    // Posted rather than sent, so the view is not destroyed while this command is still using it.
    PostMessage(hwnd, WM_CLOSE, 0, 0);
    return 1;
  }
  if (cmd == PLV_CMD_SIZEFIT || cmd == PLV_CMD_SIZEACTUAL) {
    v->fFit = cmd == PLV_CMD_SIZEFIT;
    v->xScroll = v->yScroll = 0;
    UpdateScrollBars(hwnd, v, e);
    InvalidateRect(hwnd, nullptr, TRUE);
    return 1;
  }
  if (!v->fStarted || e->pages.empty()) return 0;
  int last = (int)e->pages.size() - 1;
  switch (cmd) {
    case PLV_CMD_FIRSTPAGE: ShowPage(hwnd, v, 0); return 1;
    case PLV_CMD_LASTPAGE: ShowPage(hwnd, v, last); return 1;
    case PLV_CMD_NEXTPAGE:
      if (v->page >= last) return 0;
      ShowPage(hwnd, v, v->page + 1);
      return 1;
    case PLV_CMD_PREVPAGE:
      if (v->page <= 0) return 0;
      ShowPage(hwnd, v, v->page - 1);
      return 1;
    case PLV_CMD_GOTOPAGE: return GotoPage(hwnd, v, e, lParam);
    case PLV_CMD_PRINT: return PrintFromView(hwnd, v, e);
  }
  return 0;
}

// Returning -1 makes the window's creation fail. The view is registered last, so the WM_DESTROY
// that follows a failure finds none to release.
LRESULT Create(HWND hwnd, const CREATESTRUCT* cs) {
  const BYTE* blk = (const BYTE*)cs->lpCreateParams;
  if (!blk) return -1;
  // The extra zero byte ends the name even when the field is filled completely.
  char name[PLV_MAX_FILE_NAME + 1] = {};
  memcpy(name, blk + rcbFileName, PLV_MAX_FILE_NAME);
  std::string text, error;
  if (!ReadTemplateFile(blk, &text)) {
    PlvMessage(cs->hwndParent, IDS_PLV_NOFILE, name);
    return -1;
  }
  auto t = std::make_unique<PlvTemplate>();
  if (!PlvReadTemplate(text, t.get(), &error)) {
    PlvMessage(cs->hwndParent, IDS_PLV_DAMAGED, name, error);
    return -1;
  }
  HWND hwndEngine = CreateWindow(PLV_CLASS_ENGINE, "", WS_POPUP, 0, 0, 0, 0, 0, 0, cs->hInstance, nullptr);
  PlvEngine* e = PlvEngineOf(hwndEngine);
  if (!e) return -1;
  e->t = std::move(t);
  e->templateName = name;
  e->hwndReport = hwnd;
  e->notifyProc = PlvTokenToNotify((LONG)GetDword(blk, rcbNotify));
  // Numbers run from 1 to 0x7FFF and then start again at 1, never giving 0, which PLV_GETENGINE
  // returns when there is no engine.
  g_lastReport = (WORD)(g_lastReport % 0x7FFF + 1);
  e->reportNumber = g_lastReport;
  char title[PLV_MAX_FILE_NAME + 1];
  // GetFileTitle returns 0 on success.
  if (GetFileTitle(name, title, sizeof title) == 0) e->document = title;
  auto* v = new PlvView;
  v->hwndEngine = hwndEngine;
  v->caption = cs->lpszName ? cs->lpszName : "";
  g_views[hwnd] = v;
  return 0;
}

}  // namespace

LRESULT PlvReportWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  PlvView* v = ViewOf(hwnd);
  switch (msg) {
    case WM_CREATE: return Create(hwnd, (const CREATESTRUCT*)lParam);
    case WM_DESTROY:
      if (v) {
        // The host is told while the engine still exists; only then are the engine window, the map
        // entry and the view removed.
        if (PlvEngine* e = EngineOf(v)) PlvNotify(e, PLV_NOTE_END);
        if (IsWindow(v->hwndEngine)) DestroyWindow(v->hwndEngine);
        g_views.erase(hwnd);
        delete v;
      }
      return 0;
  }
  if (!v) return DefWindowProc(hwnd, msg, wParam, lParam);
  switch (msg) {
    case PLV_GETENGINE: {
      PlvEngine* e = EngineOf(v);
      return MAKELONG(v->hwndEngine, e ? e->reportNumber : 0);
    }
    case PLV_COMMAND: return Command(hwnd, v, wParam, lParam);
    case WM_COMMAND:
      // Passing 0 makes the go-to item ask for a page.
      if (LOWORD(lParam) == 0) Command(hwnd, v, wParam, 0);   // from the menu
      return 0;
    case WM_PAINT: Paint(hwnd, v); return 0;
    // Paint fills the whole client area itself, so erasing first would only flicker.
    case WM_ERASEBKGND: return 1;
    case WM_SIZE:
      UpdateScrollBars(hwnd, v, EngineOf(v));
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_VSCROLL: Scroll(hwnd, v, SB_VERT, wParam, LOWORD(lParam)); return 0;
    case WM_HSCROLL: Scroll(hwnd, v, SB_HORZ, wParam, LOWORD(lParam)); return 0;
    case WM_KEYDOWN:
      switch (wParam) {
        case VK_NEXT: Command(hwnd, v, PLV_CMD_NEXTPAGE, 0); return 0;
        case VK_PRIOR: Command(hwnd, v, PLV_CMD_PREVPAGE, 0); return 0;
        case VK_HOME: Command(hwnd, v, PLV_CMD_FIRSTPAGE, 0); return 0;
        case VK_END: Command(hwnd, v, PLV_CMD_LASTPAGE, 0); return 0;
        case VK_DOWN: Scroll(hwnd, v, SB_VERT, SB_LINEDOWN, 0); return 0;
        case VK_UP: Scroll(hwnd, v, SB_VERT, SB_LINEUP, 0); return 0;
      }
      break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}
