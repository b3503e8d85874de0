// The printer: driver "PDF", device "PDF Printer". A printer DC draws on a 300 dpi page surface
// in memory through the common raster core; the Windows 3.0 escapes (SETABORTPROC, STARTDOC,
// NEXTBAND, NEWFRAME, ENDDOC, ABORTDOC, DRAFTMODE, SETCOPYCOUNT and the queries) and the 3.1 job
// functions run the job, and every page ended goes straight into the job's PDF file (pdf.cpp),
// once per copy, so only one page is held.
// Owns GdiPrinter: paper, page surface and job state. dc.cpp routes CreateDC, CreateIC,
// GetDeviceCaps and the surface of printer DCs here; the system's print service calls the API.

#include <pwd.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <new>

#include "platform/win/kernel/kernel.h"
#include "platform/win/gdi/gdiint.h"

namespace {

const int kDpi = 300;

enum { jobNone = 0, jobOpen = 1, jobFailed = 2 };

}  // namespace

struct GdiPrinter {
  int cx = 0, cy = 0;                // the page in dots (also the printable area: no margins)
  std::string port;
  std::unique_ptr<uint32_t[]> page;  // none in an information context
  size_t cPixels = 0;
  HDC hdc = 0;
  ABORTPROC abortProc = nullptr;
  int job = jobNone;                 // jobFailed: aborted or failed, until ABORTDOC or ENDDOC
  int jobNumber = 0;
  bool fBand = false;                // NEXTBAND gave this page's band; the next call ends it
  bool fDraft = false;               // DRAFTMODE: pages in shades of grey
  int copies = 1;                    // SETCOPYCOUNT: each page ended goes into the file that often
  GdiPdf* pdf = nullptr;
  ~GdiPrinter() { GdiPdfDiscard(pdf); }
};

namespace {

int g_lastJob;

bool IsA4() {
  char size[16] = "";
  GetProfileString("PDF Printer", "PaperSize", "", size, sizeof size);
  if (strcasecmp(size, "A4") == 0) return true;
  if (strcasecmp(size, "Letter") == 0) return false;
  // No choice made: Letter in the United States and Canada, A4 elsewhere.
  int country = (int)GetProfileInt("intl", "iCountry", 1);
  return country != 1 && country != 2;
}

bool EndsWithPdf(const std::string& s) {
  return s.size() > 4 && strcasecmp(s.c_str() + s.size() - 4, ".pdf") == 0;
}

bool IsFolder(const std::string& p) {
  struct stat st;
  return !p.empty() && stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string HomeFolder() {
  const char* home = getenv("HOME");
  if (home && *home) return home;
  if (struct passwd* pw = getpwuid(getuid()))
    if (pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
  return "/tmp";
}

// Where a document without a file name of its own goes.
std::string PrintFolder() {
  const char* dir = getenv("FORMIDEX_PRINT_DIR");
  if (dir && *dir) return dir;
  const char* docs = getenv("XDG_DOCUMENTS_DIR");
  if (docs && IsFolder(docs)) return docs;
  std::string home = HomeFolder();
  if (IsFolder(home + "/Documents")) return home + "/Documents";
  return home;
}

void ClearPage(GdiPrinter* p) {
  if (p->page) std::fill(p->page.get(), p->page.get() + p->cPixels, 0x00FFFFFFu);
}

bool PageHasInk(const GdiPrinter* p) {
  for (size_t i = 0; i < p->cPixels; i++)
    if ((p->page[i] & 0xFFFFFF) != 0xFFFFFF) return true;
  return false;
}

// The printer whose jobs a DC runs: its DC or information context, not a compatible memory DC.
GdiPrinter* PrinterOf(HDC hdc) {
  GdiDC* dc = DcGet(hdc);
  return dc && dc->kind != dcMemory ? dc->prn.get() : nullptr;
}

// Drops the job's file and page; the job stays failed until ABORTDOC or ENDDOC clears it.
int FailJob(GdiPrinter* p, int code) {
  GdiPdfDiscard(p->pdf);
  p->pdf = nullptr;
  p->job = jobFailed;
  p->fBand = false;
  ClearPage(p);
  return code;
}

// Between bands and pages: the abort procedure may end the job.
int AskAbortProc(GdiPrinter* p) {
  if (p->abortProc && !p->abortProc(p->hdc, 0)) return FailJob(p, SP_APPABORT);
  return 1;
}

int BeginJob(GdiPrinter* p, LPCSTR title, int cch, LPCSTR output) {
  if (!p->page || p->job != jobNone) return SP_ERROR;
  if (title && cch <= 0) cch = (int)strlen(title);
  if (!title) cch = 0;
  std::string exact;
  std::string target = output && *output ? output : p->port;
  if (EndsWithPdf(target)) exact = KrnMapDosPath(target.c_str());
  std::string folder = exact.empty() ? PrintFolder() : "";
  p->pdf = GdiPdfOpen(folder, PrnFileBase(title, cch), exact, title, cch);
  if (!p->pdf) return SP_OUTOFDISK;
  p->job = jobOpen;
  p->fBand = false;
  g_lastJob = g_lastJob % 0x7FFF + 1;
  p->jobNumber = g_lastJob;
  return p->jobNumber;
}

// Ends the page: written to the file once per copy, the surface cleared for the next one.
int EmitPage(GdiPrinter* p) {
  if (p->job != jobOpen) return SP_ERROR;
  for (int i = 0; i < p->copies; i++)
    if (!GdiPdfPage(p->pdf, p->page.get(), p->cx, p->cy, kDpi, p->fDraft)) return FailJob(p, SP_OUTOFDISK);
  ClearPage(p);
  return 1;
}

int NextBand(GdiPrinter* p, RECT* band) {
  if (p->job != jobOpen) return SP_ERROR;
  if (!p->fBand) {
    // The whole page is one band.
    p->fBand = true;
    int rc = AskAbortProc(p);
    if (rc < 0) return rc;
    if (band) *band = RECT{0, 0, p->cx, p->cy};
    return 1;
  }
  p->fBand = false;
  int rc = EmitPage(p);
  if (rc < 0) return rc;
  rc = AskAbortProc(p);
  if (rc < 0) return rc;
  if (band) *band = RECT{0, 0, 0, 0};
  return 1;
}

int EndJob(GdiPrinter* p) {
  if (p->job == jobFailed) {
    p->job = jobNone;
    return SP_ERROR;
  }
  if (p->job != jobOpen) return SP_ERROR;
  // A page drawn but not ended is not lost, and a document always has a page.
  if (GdiPdfPageCount(p->pdf) == 0 || PageHasInk(p)) {
    int rc = EmitPage(p);
    if (rc < 0) {
      p->job = jobNone;
      return rc;
    }
  }
  GdiPdf* pdf = p->pdf;
  p->pdf = nullptr;
  p->job = jobNone;
  p->fBand = false;
  ClearPage(p);
  return GdiPdfClose(pdf, nullptr) ? 1 : SP_OUTOFDISK;
}

int AbortJob(GdiPrinter* p) {
  if (p->job == jobNone) return SP_ERROR;
  GdiPdfDiscard(p->pdf);
  p->pdf = nullptr;
  p->job = jobNone;
  p->fBand = false;
  ClearPage(p);
  return 1;
}

bool IsSupported(int escape) {
  switch (escape) {
    case NEWFRAME: case ABORTDOC: case NEXTBAND: case QUERYESCSUPPORT: case SETABORTPROC:
    case STARTDOC: case ENDDOC: case GETPHYSPAGESIZE: case GETPRINTINGOFFSET: case DRAFTMODE:
    case SETCOPYCOUNT:
      return true;
  }
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Device contexts.

bool PrnIsPrinterName(LPCSTR driver, LPCSTR device) {
  return (driver && strcasecmp(driver, "PDF") == 0) ||
         (device && strcasecmp(device, "PDF Printer") == 0);
}

bool PrnAttach(HDC hdc, LPCSTR port, bool fInfo) {
  GdiDC* dc = DcGet(hdc);
  if (!dc) return false;
  auto prn = std::make_shared<GdiPrinter>();
  bool a4 = IsA4();
  // A4 is 210 x 297 mm, Letter 8.5 x 11 in.
  prn->cx = a4 ? 2480 : 2550;
  prn->cy = a4 ? 3508 : 3300;
  prn->port = port ? port : "";
  prn->hdc = hdc;
  if (!fInfo) {
    prn->cPixels = (size_t)prn->cx * prn->cy;
    prn->page.reset(new (std::nothrow) uint32_t[prn->cPixels]);
    if (!prn->page) return false;
    ClearPage(prn.get());
  }
  dc->prn = prn;
  DcDirty(dc);
  return true;
}

void PrnFreeDC(GdiDC* dc) {
  // Memory DCs made compatible with the printer share its record; the job ends with the DC.
  if (dc->prn && dc->kind == dcPrinter) {
    GdiPdfDiscard(dc->prn->pdf);
    dc->prn->pdf = nullptr;
    dc->prn->job = jobNone;
  }
  dc->prn.reset();
}

bool PrnSurface(GdiDC* dc, GdiSurface* s) {
  if (!dc->prn || !dc->prn->page) return false;
  s->p = dc->prn->page.get();
  s->cx = dc->prn->cx;
  s->cy = dc->prn->cy;
  s->stride = dc->prn->cx;
  return true;
}

int DcDpi(GdiDC* dc) { return dc && dc->prn ? kDpi : 96; }

bool PrnDeviceCaps(GdiDC* dc, int index, int* value) {
  const GdiPrinter* p = dc->prn.get();
  int v;
  switch (index) {
    case TECHNOLOGY: v = DT_RASPRINTER; break;
    case HORZSIZE: v = (p->cx * 254 + kDpi * 5) / (kDpi * 10); break;   // millimetres
    case VERTSIZE: v = (p->cy * 254 + kDpi * 5) / (kDpi * 10); break;
    case HORZRES: v = p->cx; break;
    case VERTRES: v = p->cy; break;
    case BITSPIXEL: v = 24; break;
    case NUMCOLORS: v = 0x7FFF; break;
    case RASTERCAPS:
      v = RC_BITBLT | RC_BANDING | RC_BITMAP64 | RC_GDI20_OUTPUT | RC_DI_BITMAP | RC_DIBTODEV |
          RC_BIGFONT | RC_STRETCHBLT | RC_FLOODFILL | RC_STRETCHDIB;
      break;
    case ASPECTX: case ASPECTY: case LOGPIXELSX: case LOGPIXELSY: v = kDpi; break;
    case ASPECTXY: v = 424; break;   // the diagonal of a square dot: 300 x sqrt 2
    case SIZEPALETTE: case NUMRESERVED: v = 0; break;
    case COLORRES: v = 24; break;
    default: return false;
  }
  *value = v;
  return true;
}

std::string PrnFileBase(LPCSTR title, int cch) {
  std::string s;
  for (int i = 0; title && i < cch && title[i]; i++) {
    BYTE b = (BYTE)title[i];
    s += (b < 0x20 || b == 0x7F || b == '/' || b == '\\') ? '_' : (char)b;
  }
  // Runs of dots become one, so that no ".." remains; then no dots or blanks at either end
  // (a leading dot hides the file, a trailing one would meet ".pdf").
  std::string t;
  for (char c : s)
    if (!(c == '.' && !t.empty() && t.back() == '.')) t += c;
  size_t a = t.find_first_not_of(". ");
  size_t z = t.find_last_not_of(". ");
  t = a == std::string::npos ? "" : t.substr(a, z - a + 1);
  std::string u = KrnAnsiToUtf8(t.c_str(), t.size());
  // At most 200 bytes, cut before a UTF-8 continuation byte never inside a character.
  if (u.size() > 200) {
    size_t n = 200;
    while (n > 0 && ((BYTE)u[n] & 0xC0) == 0x80) n--;
    u.resize(n);
    while (!u.empty() && (u.back() == '.' || u.back() == ' ')) u.pop_back();
  }
  return u.empty() ? "Document" : u;
}

// ---------------------------------------------------------------------------------------------
// The escapes and the job functions.

int Escape(HDC hdc, int nEscape, int cbIn, const void* lpIn, void* lpOut) {
  GdiPrinter* p = PrinterOf(hdc);
  if (!DcGet(hdc)) return SP_ERROR;
  if (!p) return 0;   // the display has none of the printer escapes
  switch (nEscape) {
    case QUERYESCSUPPORT:
      // The escape number: a 16-bit word in Win16, an int here; the low word holds it either way.
      return lpIn && IsSupported((short)GetWord((const BYTE*)lpIn, 0)) ? 1 : 0;
    case GETPHYSPAGESIZE:
      if (!lpOut) return SP_ERROR;
      *(POINT*)lpOut = POINT{p->cx, p->cy};
      return 1;
    case GETPRINTINGOFFSET:
      if (!lpOut) return SP_ERROR;
      *(POINT*)lpOut = POINT{0, 0};
      return 1;
    case SETABORTPROC:
      return SetAbortProc(hdc, reinterpret_cast<ABORTPROC>(const_cast<void*>(lpIn)));
    case DRAFTMODE:
      if (!lpIn) return SP_ERROR;
      p->fDraft = *(const int*)lpIn != 0;
      return 1;
    case SETCOPYCOUNT: {
      // A count outside 1-999 sets the nearest one the printer takes.
      if (!lpIn) return SP_ERROR;
      p->copies = std::clamp(*(const int*)lpIn, 1, 999);
      if (lpOut) *(int*)lpOut = p->copies;
      return 1;
    }
    case STARTDOC:
      return BeginJob(p, (LPCSTR)lpIn, cbIn, nullptr);
    case NEWFRAME: {
      p->fBand = false;
      int rc = EmitPage(p);
      return rc < 0 ? rc : AskAbortProc(p);
    }
    case NEXTBAND:
      return NextBand(p, (RECT*)lpOut);
    case ENDDOC:
      return EndJob(p);
    case ABORTDOC:
      return AbortJob(p);
  }
  return 0;
}

int SetAbortProc(HDC hdc, ABORTPROC proc) {
  GdiPrinter* p = PrinterOf(hdc);
  if (!p || !p->page) return SP_ERROR;
  p->abortProc = proc;
  return 1;
}

int StartDoc(HDC hdc, const DOCINFO* pdi) {
  GdiPrinter* p = PrinterOf(hdc);
  if (!p || !pdi) return SP_ERROR;
  return BeginJob(p, pdi->lpszDocName, -1, pdi->lpszOutput);
}

int StartPage(HDC hdc) {
  GdiPrinter* p = PrinterOf(hdc);
  if (!p || p->job != jobOpen) return SP_ERROR;
  return 1;
}

int EndPage(HDC hdc) { return PrinterOf(hdc) ? Escape(hdc, NEWFRAME, 0, nullptr, nullptr) : SP_ERROR; }

int EndDoc(HDC hdc) {
  GdiPrinter* p = PrinterOf(hdc);
  return p ? EndJob(p) : SP_ERROR;
}

int AbortDoc(HDC hdc) {
  GdiPrinter* p = PrinterOf(hdc);
  return p ? AbortJob(p) : SP_ERROR;
}
