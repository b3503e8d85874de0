// Saving and opening a 20 MB application outline in each packing (plain, zero-run, imploded),
// against writing and reading the same number of bytes with plain write/read (both flushed to
// the disk on writing). Opening counts until every segment is in memory. Run by hand:
//   bench_appfile [directory]     (default /tmp)
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "appfile/appfile.h"
#include "appfile/convert.h"
#include "outline/segcompress.h"
#include "shell/lowmem.h"
#include "shell/msgbox.h"
#include "tests/appfile/gen_outline.h"

namespace {

// Stands in for the message box and answers OK at once, so a box raised during a run can't stop it
// waiting for a user.
int Answer(HWND, LPCSTR, LPCSTR, UINT) { return IDOK; }

double Seconds(const std::chrono::steady_clock::time_point& t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Best of n runs.
template <typename F>
double Best(int n, F&& f) {
  // Starts above any real run time, so the first run replaces it; with n of 0 this value itself
  // would be returned.
  double best = 1e9;
  for (int i = 0; i < n; i++) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    double s = Seconds(t0);
    if (s < best) best = s;
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir = argc > 1 ? argv[1] : "/tmp";
  std::string path = dir + "/fdx_bench_appfile.app", raw = dir + "/fdx_bench_raw.bin";
  MsgSetBoxProc(Answer);
  ItypLoad();
  HOUTLINE doc = DocNew(0, TRUE, FALSE);
  DocSetCurrent(doc);
  GenOptions o;
  o.windows = 20;
  o.buttonsPerWindow = 80;
  // 400 resources of 50,000 bytes give 20,000,000 bytes, the bulk of the outline.
  o.resourceSizes.assign(400, 50000);   // half compressible, half noise, stored plain
  o.compressResources = false;
  if (!GenOutline(o)) {
    fprintf(stderr, "cannot build the outline\n");
    return 1;
  }
  DWORD bytes = 0;
  BYTE* rec = DocCurRecord();
  // seg is a byte offset into the document record, not an index. The bound admits only whole
  // entries, and entries not in use are skipped. The sum of allocated sizes sets how much the
  // plain loops write and read.
  for (WORD seg = drSegTable; seg + seBytes <= GetWord(rec, drSegTableEnd); seg += seBytes)
    if (rec[seg + seFlags] & SEG_IN_USE) bytes += GetDword(rec + seg, seAlloc);
  printf("outline: %u bytes in segments\n", (unsigned)bytes);

  std::vector<BYTE> block(bytes, 0x5A);
  double plainWrite = Best(3, [&] {
    int fd = open(raw.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    for (DWORD done = 0; done < bytes;) done += (DWORD)write(fd, block.data() + done, bytes - done);
    fsync(fd);
    close(fd);
  });
  double plainRead = Best(3, [&] {
    int fd = open(raw.c_str(), O_RDONLY);
    for (DWORD done = 0; done < bytes;) {
      ssize_t n = read(fd, block.data() + done, bytes - done);
      // End of file or an error ends the loop, which would otherwise never reach bytes.
      if (n <= 0) break;
      done += (DWORD)n;
    }
    close(fd);
  });
  printf("plain write %.3f s, plain read %.3f s\n", plainWrite, plainRead);

  const char* names[] = {"plain", "zero-run", "imploded"};
  for (int setting = 0; setting < 3; setting++) {
    AppFileSetCompressSegments(setting);
    // The load runs of the previous setting free whatever document is current, so the generated
    // one is made current again before it is saved.
    DocSetCurrent(doc);
    double save = Best(3, [&] { AppFileSaveFile(path.c_str(), FALSE); });
    long fileSize = 0;
    if (FILE* f = fopen(path.c_str(), "rb")) {
      fseek(f, 0, SEEK_END);
      fileSize = ftell(f);
      fclose(f);
    }
    double load = Best(3, [&] {
      AppFileRef ref;
      AppFileRefInit(&ref);
      ref.hFile = (SHORT)OpenFile(path.c_str(), &ref.of, OF_READ);
      FARPTR r = AppFileRead(0, &ref, FALSE, FALSE);
      // AF_NOT_BINARY is a non-null result, so it needs its own test besides null.
      if (r && r != AF_NOT_BINARY) {
        AppFileLoadAllSegments();
        // Frees the loaded copy, not doc, so copies don't pile up over the runs. This falls inside
        // the timed part, so the open figure includes it.
        DocFree(DocGetCurrent());
      }
    });
    // The factors divide by the plain times: a save of 0.30 s against a plain write of 0.10 s
    // prints x3.00.
    printf("%-9s file %9ld bytes  save %.3f s (x%.2f of plain write)  open %.3f s (x%.2f of plain read)\n",
           names[setting], fileSize, save, save / plainWrite, load, load / plainRead);
  }
  unlink(path.c_str());
  unlink(raw.c_str());
  DocFree(doc);
  return 0;
}
