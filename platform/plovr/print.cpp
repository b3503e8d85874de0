// Printing: the report's pages on the printer device context (a PDF printer), with the print
// dialog that shows the host's texts and lets the user cancel, and printing into a file, as PDF
// or as plain text. A view prints the pages it holds; otherwise the run lays pages out as the
// printer takes them, so a cancel stops the run too. Also the message boxes of the engine.
#include <cstdio>
#include <cstring>

#include "platform/plovr/plvint.h"
#include "platform/win/win.h"

namespace {

bool g_cancel;
HWND g_hwndProgress;

BOOL ProgressDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM) {
  if (msg == WM_INITDIALOG) return TRUE;
  if (msg == WM_COMMAND && (wParam == IDCANCEL || wParam == IDOK)) {
    g_cancel = true;
    EnableWindow(GetDlgItem(hDlg, IDCANCEL), FALSE);
    return TRUE;
  }
  return FALSE;
}

// Between pages: the program's messages go on (the print dialog's Cancel among them).
BOOL AbortProc(HDC, int) {
  MSG m;
  while (!g_cancel && PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
    if (m.message == WM_QUIT) {
      PostQuitMessage((int)m.wParam);
      break;
    }
    if (!g_hwndProgress || !IsDialogMessage(g_hwndProgress, &m)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }
  return !g_cancel;
}

std::string Or(const std::string& s, UINT id) { return s.empty() ? PlvString(id) : s; }

HWND OpenProgress(PlvEngine* e, HWND owner) {
  HWND h = CreateDialog(0, "PLVPRINT", owner, ProgressDlgProc);
  if (!h) return 0;
  SetWindowText(h, Or(e->caption, IDS_PLV_PRINTING).c_str());
  SetDlgItemText(h, IDC_PLV_LINE1, Or(e->line1, IDS_PLV_PRINTLINE).c_str());
  SetDlgItemText(h, IDC_PLV_LINE2, e->line2.c_str());
  SetDlgItemText(h, IDC_PLV_DOCUMENT, e->document.c_str());
  ShowWindow(h, SW_SHOWNORMAL);
  UpdateWindow(h);
  return h;
}

// The pages of the job one by one: the view's, or a fresh run's.
struct PageSource {
  PlvEngine* e;
  std::unique_ptr<PlvRun> run;
  size_t next = 0;
  const PlvRun* Run() const { return run ? run.get() : e->run.get(); }
  bool Next(PlvPage* page, int last) {
    if (!run) {
      if (next >= e->pages.size() || e->pages[next].number > last) return false;
      *page = e->pages[next++];
      return true;
    }
    return !run->fDone || !run->ready.empty() ? PlvRunNextPage(run.get(), page) && page->number <= last : false;
  }
};

PageSource Source(PlvEngine* e, HWND owner) {
  PageSource s{e, nullptr};
  if (e->pages.empty() || !e->run) {
    s.run = PlvEngineNewRun(e, owner);
    PlvRunStart(s.run.get());
  }
  return s;
}

}  // namespace

std::string PlvString(UINT id) {
  char buf[256];
  LoadString(0, id, buf, sizeof buf);
  return buf;
}

void PlvMessage(HWND hwndOwner, UINT idText, const std::string& arg, const std::string& arg2) {
  std::string text = PlvString(idText);
  size_t at = text.find("%s");
  if (at != std::string::npos) {
    text.replace(at, 2, arg);
    at = text.find("%s", at + arg.size());
    if (at != std::string::npos) text.replace(at, 2, arg2);
  }
  MessageBox(hwndOwner && IsWindow(hwndOwner) ? hwndOwner : 0, text.c_str(), PlvString(IDS_PLV_CAPTION).c_str(),
             MB_OK | MB_ICONEXCLAMATION);
}

WORD PlvPrint(PlvEngine* e, const PlvPrintJob& job) {
  PlvBusy busy(e);
  HDC hdc = CreateDC(DLG_PRINTER_DRIVER, DLG_PRINTER_DEVICE, DLG_PRINTER_PORT, nullptr);
  if (!hdc) return PLV_PRINT_FAILED;
  g_cancel = false;
  g_hwndProgress = OpenProgress(e, job.hwndOwner);
  SetAbortProc(hdc, AbortProc);
  std::string doc = e->document.empty() ? PlvString(IDS_PLV_CAPTION) : e->document;
  DOCINFO di = {sizeof(DOCINFO), doc.c_str(), job.output.empty() ? nullptr : job.output.c_str()};
  WORD result = PLV_PRINT_OK;
  if (StartDoc(hdc, &di) <= 0) {
    result = PLV_PRINT_FAILED;
  } else {
    int dpi = GetDeviceCaps(hdc, LOGPIXELSX);
    PageSource src = Source(e, job.hwndOwner);
    PlvPage page;
    while (result == PLV_PRINT_OK && src.Next(&page, job.last)) {
      if (page.number < job.first) continue;
      for (int c = 0; c < job.copies && result == PLV_PRINT_OK; c++) {
        if (StartPage(hdc) <= 0) result = PLV_PRINT_FAILED;
        else PlvDrawPage(hdc, *src.Run(), page, dpi, 0, 0);
        if (result == PLV_PRINT_OK && EndPage(hdc) <= 0) result = g_cancel ? PLV_PRINT_CANCELLED : PLV_PRINT_FAILED;
        if (result == PLV_PRINT_OK && !AbortProc(hdc, 0)) result = PLV_PRINT_CANCELLED;
      }
    }
    if (result == PLV_PRINT_OK && e->fDestroyed) result = PLV_PRINT_FAILED;   // its windows went away
    if (result == PLV_PRINT_OK) {
      if (EndDoc(hdc) <= 0) result = PLV_PRINT_FAILED;
    } else {
      AbortDoc(hdc);
    }
  }
  if (g_hwndProgress) DestroyWindow(g_hwndProgress);
  g_hwndProgress = 0;
  DeleteDC(hdc);
  return result;
}

WORD PlvPrintToFile(PlvEngine* e, const PlvPrintJob& job, WORD format) {
  if (format == PLV_FILE_PDF) {
    // The printer writes exactly the file named only when the name ends in ".pdf"; any other
    // name gets the job under a temporary one beside it, renamed when the job is done.
    std::string host = KrnMapDosPath(job.output.c_str());
    if (host.empty()) return PLV_PRINT_FAILED;
    bool fPdf = host.size() > 4 && lstrcmpi(host.c_str() + host.size() - 4, ".pdf") == 0;
    PlvPrintJob j = job;
    j.output = fPdf ? host : host + ".plovr.pdf";
    WORD r = PlvPrint(e, j);
    if (!fPdf) {
      if (r == PLV_PRINT_OK && rename(j.output.c_str(), host.c_str()) != 0) r = PLV_PRINT_FAILED;
      if (r != PLV_PRINT_OK) remove(j.output.c_str());
    }
    return r;
  }
  if (format != PLV_FILE_TEXT) return PLV_PRINT_FAILED;
  PlvBusy busy(e);
  std::string text;
  PageSource src = Source(e, job.hwndOwner);
  PlvPage page;
  bool fFirst = true;
  while (src.Next(&page, job.last)) {
    if (page.number < job.first) continue;
    if (!fFirst) text += "\f";
    fFirst = false;
    text += PlvPageText(*src.Run(), page);
  }
  if (e->fDestroyed) return PLV_PRINT_FAILED;
  OFSTRUCT of;
  HFILE h = OpenFile(job.output.c_str(), &of, OF_CREATE | OF_WRITE);
  if (h == HFILE_ERROR) return PLV_PRINT_FAILED;
  bool ok = _lwrite(h, text.data(), (UINT)text.size()) == (UINT)text.size();
  return _lclose(h) == 0 && ok ? PLV_PRINT_OK : PLV_PRINT_FAILED;
}
