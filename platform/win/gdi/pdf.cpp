// The printer's output file: a PDF document written as the pages come, one image XObject per
// page (the page surface as 8-bit RGB, Flate-compressed), then the page tree, the cross-reference
// table and the trailer. Owns GdiPdf: the temporary file, the object offsets and the page list.
// The file is written under a temporary name beside its target and renamed when complete, so
// that an aborted or failed job leaves nothing behind. printer.cpp calls it.

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdarg>

#include "platform/win/kernel/kernel.h"
#include "platform/win/gdi/gdiint.h"

// Fixed objects; each page then takes four: the page, its contents, its image and the image's
// length (known only after compression).
enum { objCatalog = 1, objPages = 2, objInfo = 3, objFirstPage = 4, objsPerPage = 4 };

struct GdiPdf {
  int fd = -1;
  std::string temp;                  // the temporary file
  std::string folder, base;          // a new file base.pdf in folder
  std::string exact;                 // or this file
  std::vector<long long> offsets;    // by object number; 0 = not written
  long long pos = 0;                 // bytes written so far (buffer included)
  std::vector<char> buf;
  bool fFailed = false;
  std::vector<int> pages;            // object numbers of the pages
};

namespace {

const size_t kFlushAt = 1 << 20;
// The fastest levels (1-3) take the same time on a page; 3 makes a text page a quarter smaller
// than 1, while 4 and up double the time.
const int kDeflateLevel = 3;

void Flush(GdiPdf* pdf) {
  size_t done = 0;
  while (!pdf->fFailed && done < pdf->buf.size()) {
    ssize_t n = write(pdf->fd, pdf->buf.data() + done, pdf->buf.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) pdf->fFailed = true;
    else done += (size_t)n;
  }
  pdf->buf.clear();
}

void Put(GdiPdf* pdf, const void* p, size_t n) {
  const char* c = (const char*)p;
  pdf->buf.insert(pdf->buf.end(), c, c + n);
  pdf->pos += (long long)n;
  if (pdf->buf.size() >= kFlushAt) Flush(pdf);
}

void Printf(GdiPdf* pdf, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void Printf(GdiPdf* pdf, const char* fmt, ...) {
  char tmp[512];
  va_list ap;
  va_start(ap, fmt);
  int n = vsnprintf(tmp, sizeof tmp, fmt, ap);
  va_end(ap);
  if (n > 0) Put(pdf, tmp, std::min((size_t)n, sizeof tmp - 1));
}

void BeginObj(GdiPdf* pdf, int num) {
  if ((size_t)num >= pdf->offsets.size()) pdf->offsets.resize((size_t)num + 1, 0);
  pdf->offsets[(size_t)num] = pdf->pos;
  Printf(pdf, "%d 0 obj\n", num);
}

// A length in device dots as PDF points (1/72 inch), with two decimals.
std::string Points(int dots, int dpi) {
  long long hundredths = ((long long)dots * 7200 * 2 + dpi) / (2LL * dpi);
  char tmp[32];
  snprintf(tmp, sizeof tmp, "%lld.%02lld", hundredths / 100, hundredths % 100);
  return tmp;
}

// The document title as a PDF text string: UTF-16BE in hex, with its byte order mark.
std::string TitleString(LPCSTR title, int cch) {
  std::string s = "<FEFF";
  char tmp[8];
  for (int i = 0; title && i < cch && title[i]; i++) {
    snprintf(tmp, sizeof tmp, "%04X", (unsigned)KrnAnsiToUnicode((BYTE)title[i]) & 0xFFFF);
    s += tmp;
  }
  return s + ">";
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A new hidden file beside the target, created exclusively (the umask applies as to any file).
int CreateTemp(const std::string& folder, const std::string& name, std::string* path) {
  static unsigned counter;
  for (int attempt = 0; attempt < 100; attempt++) {
    char tag[48];
    snprintf(tag, sizeof tag, ".%ld.%u.part", (long)getpid(),
             ++counter * 2654435761u ^ (unsigned)time(nullptr));
    std::string p = folder + "/." + name + tag;
    int fd = open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      *path = p;
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

// Gives the finished temporary file a name that is not taken: base.pdf, base (2).pdf, ...
bool NameNewFile(GdiPdf* pdf, std::string* pathOut) {
  for (int n = 1; n < 10000; n++) {
    std::string name = pdf->base;
    if (n > 1) name += " (" + std::to_string(n) + ")";
    std::string target = pdf->folder + "/" + name + ".pdf";
    if (renameat2(AT_FDCWD, pdf->temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
      *pathOut = target;
      return true;
    }
    if (errno == EEXIST) continue;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without an exclusive rename: a hard link refuses an existing name too.
    if (link(pdf->temp.c_str(), target.c_str()) == 0) {
      unlink(pdf->temp.c_str());
      *pathOut = target;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

void Free(GdiPdf* pdf) {
  if (pdf->fd >= 0) close(pdf->fd);
  if (!pdf->temp.empty()) unlink(pdf->temp.c_str());
  delete pdf;
}

}  // namespace

GdiPdf* GdiPdfOpen(const std::string& folder, const std::string& base, const std::string& exact,
                   LPCSTR title, int cchTitle) {
  auto* pdf = new GdiPdf;
  pdf->folder = folder;
  pdf->base = base;
  pdf->exact = exact;
  std::string dir = exact.empty() ? folder : FolderOf(exact);
  std::string name = exact.empty() ? base : NameOf(exact);
  pdf->fd = CreateTemp(dir, name, &pdf->temp);
  if (pdf->fd < 0) {
    pdf->temp.clear();
    Free(pdf);
    return nullptr;
  }
  // The header, with a comment of high bytes that marks the file as binary.
  Put(pdf, "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n", 15);
  BeginObj(pdf, objCatalog);
  Printf(pdf, "<< /Type /Catalog /Pages %d 0 R >>\nendobj\n", objPages);
  BeginObj(pdf, objInfo);
  std::string t = TitleString(title, cchTitle);
  Put(pdf, "<< /Title ", 10);
  Put(pdf, t.data(), t.size());
  Printf(pdf, " /Creator (Formidex) >>\nendobj\n");
  Flush(pdf);
  if (pdf->fFailed) {
    Free(pdf);
    return nullptr;
  }
  return pdf;
}

bool GdiPdfPage(GdiPdf* pdf, const uint32_t* px, int cx, int cy, int dpi, bool fGray) {
  if (!pdf || pdf->fFailed || !px || cx <= 0 || cy <= 0 || dpi <= 0) return false;
  int page = objFirstPage + (int)pdf->pages.size() * objsPerPage;
  int contents = page + 1, image = page + 2, length = page + 3;
  std::string w = Points(cx, dpi), h = Points(cy, dpi);
  BeginObj(pdf, page);
  Printf(pdf,
         "<< /Type /Page /Parent %d 0 R /MediaBox [0 0 %s %s] /Resources << /XObject << /Im0 %d "
         "0 R >> >> /Contents %d 0 R >>\nendobj\n",
         objPages, w.c_str(), h.c_str(), image, contents);
  // The image fills the page: scale the unit square to the page size.
  char ops[128];
  int nOps = snprintf(ops, sizeof ops, "q %s 0 0 %s 0 0 cm /Im0 Do Q\n", w.c_str(), h.c_str());
  BeginObj(pdf, contents);
  Printf(pdf, "<< /Length %d >>\nstream\n", nOps);
  Put(pdf, ops, (size_t)nOps);
  Printf(pdf, "endstream\nendobj\n");
  BeginObj(pdf, image);
  Printf(pdf,
         "<< /Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /%s "
         "/BitsPerComponent 8 /Filter /FlateDecode /Length %d 0 R >>\nstream\n",
         cx, cy, fGray ? "DeviceGray" : "DeviceRGB", length);
  z_stream zs{};
  if (deflateInit(&zs, kDeflateLevel) != Z_OK) {
    pdf->fFailed = true;
    return false;
  }
  std::vector<Bytef> row((size_t)cx * (fGray ? 1 : 3)), out(1 << 18);
  bool ok = true;
  for (int y = 0; y < cy && ok; y++) {
    const uint32_t* src = px + (size_t)y * cx;
    Bytef* d = row.data();
    for (int x = 0; x < cx; x++) {
      uint32_t p = src[x];
      if (fGray) {
        *d++ = (Bytef)((((p >> 16) & 0xFF) * 30 + ((p >> 8) & 0xFF) * 59 + (p & 0xFF) * 11) / 100);
        continue;
      }
      *d++ = (Bytef)(p >> 16);
      *d++ = (Bytef)(p >> 8);
      *d++ = (Bytef)p;
    }
    zs.next_in = row.data();
    zs.avail_in = (uInt)row.size();
    int flush = y == cy - 1 ? Z_FINISH : Z_NO_FLUSH;
    do {
      zs.next_out = out.data();
      zs.avail_out = (uInt)out.size();
      int rc = deflate(&zs, flush);
      if (rc == Z_STREAM_ERROR) {
        ok = false;
        break;
      }
      Put(pdf, out.data(), out.size() - zs.avail_out);
    } while (zs.avail_out == 0);
  }
  unsigned long long packed = zs.total_out;
  deflateEnd(&zs);
  if (!ok) {
    pdf->fFailed = true;
    return false;
  }
  Printf(pdf, "\nendstream\nendobj\n");
  BeginObj(pdf, length);
  Printf(pdf, "%llu\nendobj\n", packed);
  Flush(pdf);
  if (pdf->fFailed) return false;
  pdf->pages.push_back(page);
  return true;
}

int GdiPdfPageCount(const GdiPdf* pdf) { return pdf ? (int)pdf->pages.size() : 0; }

bool GdiPdfClose(GdiPdf* pdf, std::string* pathOut) {
  if (!pdf) return false;
  BeginObj(pdf, objPages);
  Printf(pdf, "<< /Type /Pages /Kids [");
  for (int p : pdf->pages) Printf(pdf, " %d 0 R", p);
  Printf(pdf, " ] /Count %d >>\nendobj\n", (int)pdf->pages.size());
  // The cross-reference table: one 20-byte entry per object, object 0 heading the free list.
  long long xref = pdf->pos;
  int size = (int)pdf->offsets.size();
  Printf(pdf, "xref\n0 %d\n0000000000 65535 f \n", size);
  for (int i = 1; i < size; i++) {
    if (pdf->offsets[(size_t)i])
      Printf(pdf, "%010lld 00000 n \n", pdf->offsets[(size_t)i]);
    else
      Printf(pdf, "0000000000 65535 f \n");
  }
  Printf(pdf, "trailer\n<< /Size %d /Root %d 0 R /Info %d 0 R >>\nstartxref\n%lld\n%%%%EOF\n",
         size, objCatalog, objInfo, xref);
  Flush(pdf);
  bool ok = !pdf->fFailed && fsync(pdf->fd) == 0;
  if (close(pdf->fd) != 0) ok = false;
  pdf->fd = -1;
  if (ok) {
    std::string path;
    if (!pdf->exact.empty()) {
      ok = rename(pdf->temp.c_str(), pdf->exact.c_str()) == 0;
      path = pdf->exact;
    } else {
      ok = NameNewFile(pdf, &path);
    }
    if (ok) {
      pdf->temp.clear();
      if (pathOut) *pathOut = path;
    }
  }
  Free(pdf);
  return ok;
}

void GdiPdfDiscard(GdiPdf* pdf) {
  if (pdf) Free(pdf);
}
