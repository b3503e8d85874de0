// The PDF printer: device caps by paper, the escapes and the 3.1 job functions, the PDF written
// (parsed back through its cross-reference table, the page image inflated and, when pdftoppm is
// installed, rendered), aborts and write failures that leave no file, and the file naming.

#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/win/kernel/kernel.h"
#include "platform/win/gdi/gdiint.h"
#include "tests/filetext.h"

namespace {

// Runs whole print jobs into a fresh temporary folder and judges them by the files they leave as
// well as by return codes. The Printer fixture builds the folder tree and sets the environment
// before a test opens a DC. Pdf then walks from the trailer to the pages and their images, and Rgb
// picks single pixels out. Pixels to compare must be sampled with GetPixel while their page is
// still being drawn, because ending a page blanks the surface. The abort procedure has no argument
// for test data, so it shares its call count, expected DC and refusal point with the tests through
// globals.
const COLORREF kWhite = RGB(255, 255, 255), kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255),
               kGreen = RGB(0, 160, 0), kBlack = RGB(0, 0, 0);

// A folder that cannot be opened gives an empty set, the same as a folder with nothing in it. The
// names are collected and the folder closed before returning, so RemoveTree can delete entries
// while it loops over the result.
std::set<std::string> List(const std::string& dir) {
  std::set<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (strcmp(e->d_name, ".") && strcmp(e->d_name, "..")) names.insert(e->d_name);
    closedir(d);
  }
  return names;
}

// Uses lstat, not stat, so a symbolic link is itself unlinked and the tree it points to is left
// alone. A path that does not exist is ignored.
void RemoveTree(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return;
  if (S_ISDIR(st.st_mode)) {
    // Entries cannot be removed from a folder without write permission, and
    // UnwritableTargetsGiveOutOfDisk sets one to 0500.
    chmod(path.c_str(), 0700);
    for (const std::string& n : List(path)) RemoveTree(path + "/" + n);
    rmdir(path.c_str());
  } else {
    unlink(path.c_str());
  }
}

// A PDF read back the way a reader finds its objects: from startxref through the table.
struct Pdf {
  std::string data;
  std::vector<long> offsets;   // by object number; -1 free
  // Set only by the last statement of the constructor, so each early return there leaves it false.
  bool ok = false;

  explicit Pdf(const std::string& path) : data(TstReadFile(path)) {
    // The last startxref counts, hence rfind. The number after it starts 10 characters on, the
    // length of "startxref\n".
    size_t sx = data.rfind("startxref\n");
    if (data.compare(0, 7, "%PDF-1.") != 0 || sx == std::string::npos) return;
    long xref = atol(data.c_str() + sx + 10);
    // The table must be one section starting at object 0. "xref\n0 " is 7 characters long, so the
    // entry count is read from xref + 7.
    if (xref <= 0 || (size_t)xref >= data.size() || data.compare(xref, 7, "xref\n0 ") != 0) return;
    int count = atoi(data.c_str() + xref + 7);
    size_t p = data.find('\n', xref + 7) + 1;
    // Table entries are exactly 20 bytes: a 10-digit offset, a space, a 5-digit generation, a
    // space, the letter n or f at index 17, and a two-byte line end. For "0000000015 00000 n" atol
    // stops at the first space and gives 15.
    for (int i = 0; i < count; i++, p += 20) {
      if (p + 20 > data.size()) return;
      std::string e = data.substr(p, 20);
      if (e[17] != 'n' && e[17] != 'f') return;
      offsets.push_back(e[17] == 'n' ? atol(e.c_str()) : -1);
    }
    // After the loop p stands just past the last entry, so a count that disagrees with the real
    // number of entries misses the word "trailer" and leaves ok false.
    ok = data.compare(p, 7, "trailer") == 0;
  }
  // The text of object n, from "n 0 obj" to "endobj"; "" when the offset does not point at it.
  std::string Obj(int n) const {
    // Object 0 is refused on purpose. Ref gives 0 for a missing key, so a chain such as
    // Obj(Ref(Obj(Root()), "/Pages")) ends in "" when a link is absent.
    if (n <= 0 || n >= (int)offsets.size() || offsets[n] < 0) return "";
    std::string head = std::to_string(n) + " 0 obj";
    if (data.compare(offsets[n], head.size(), head) != 0) return "";
    size_t end = data.find("endobj", offsets[n]);
    return data.substr(offsets[n], end - offsets[n]);
  }
  // Reads the integer after a key, or 0 if the key is absent. It serves references and plain
  // numbers alike: "/Root 5 0 R" gives 5 and "/Width 2550" gives 2550. The added space keeps
  // "/Page" from matching "/Pages".
  static int Ref(const std::string& obj, const std::string& key) {
    size_t k = obj.find(key + " ");
    return k == std::string::npos ? 0 : atoi(obj.c_str() + k + key.size() + 1);
  }
  int Root() const {
    size_t t = data.rfind("trailer");
    return Ref(data.substr(t), "/Root");
  }
  // Returns the object numbers listed in /Kids, in page order. The list is taken as flat: a nested
  // page tree node would be reported as if it were a page.
  std::vector<int> Pages() const {
    std::vector<int> out;
    std::string tree = Obj(Ref(Obj(Root()), "/Pages"));
    size_t k = tree.find("/Kids [");
    if (k == std::string::npos) return out;
    // Each kid is three tokens, so "3 0 R 6 0 R" yields 3 and 6. The text is cut at the closing
    // bracket, which ends the loop.
    std::istringstream in(tree.substr(k + 7, tree.find(']', k) - k - 7));
    int n, gen;
    std::string r;
    while (in >> n >> gen >> r) out.push_back(n);
    // A /Count that disagrees with the list empties the result, so the page count checks in the
    // tests fail on it.
    if (Ref(tree, "/Count") != (int)out.size()) out.clear();
    return out;
  }
  // Gives the text between the brackets unchanged, so the tests compare the number formatting too:
  // "612" would not equal "612.00".
  std::string MediaBox(int page) const {
    std::string o = Obj(page);
    size_t k = o.find("/MediaBox [");
    return k == std::string::npos ? "" : o.substr(k + 11, o.find(']', k) - k - 11);
  }
  // The page's image as RGB bytes, inflated.
  std::vector<BYTE> Image(int page, int* w, int* h) const {
    // Goes from the page's /Im0 entry to the image object. The result has 3 bytes a pixel, rows
    // top first and without padding, which is the layout Rgb indexes. An empty vector means the
    // image could not be decoded.
    std::string pg = Obj(page);
    size_t k = pg.find("/Im0 ");
    int im = k == std::string::npos ? 0 : atoi(pg.c_str() + k + 5);
    std::string img = Obj(im);
    *w = Ref(img, "/Width");
    *h = Ref(img, "/Height");
    // /Length is a reference to an object of its own. The number sits behind the object's digits
    // and the 7 characters of " 0 obj\n": in "9 0 obj\n512" it starts at index 1 + 7 = 8.
    int len = atoi(Obj(Ref(img, "/Length")).c_str() + std::to_string(Ref(img, "/Length")).size() + 7);
    size_t s = data.find("stream\n", offsets[im]) + 7;
    std::vector<BYTE> out((size_t)*w * *h * 3);
    uLongf n = out.size();
    // uncompress puts the real output length in n, and it must fill the buffer exactly. An image
    // with one byte a pixel would come out a third as long and give an empty result.
    if (img.find("/FlateDecode") == std::string::npos || len <= 0 ||
        uncompress(out.data(), &n, (const Bytef*)data.data() + s, (uLong)len) != Z_OK || n != out.size())
      out.clear();
    return out;
  }
};

// There is no range check, so callers must first make sure that the image is not empty. With w =
// 2550, pixel (1, 2) starts at byte (2 * 2550 + 1) * 3 = 15303.
COLORREF Rgb(const std::vector<BYTE>& img, int w, int x, int y) {
  size_t i = ((size_t)y * w + x) * 3;
  return RGB(img[i], img[i + 1], img[i + 2]);
}

int g_abortCalls;
// The DC that Open returned last. The procedure answers FALSE for any other DC, so a printer that
// passes the wrong one aborts its job and the test fails.
HDC g_abortDC;
int g_abortAnswerFrom;   // the call (1-based) from which the procedure answers FALSE; 0 never

// The call is counted before the answer is chosen. With g_abortAnswerFrom = 3, calls 1 and 2
// answer TRUE and call 3 and later ones answer FALSE.
BOOL TestAbortProc(HDC hdc, int code) {
  g_abortCalls++;
  if (hdc != g_abortDC || code != 0) return FALSE;
  return g_abortAnswerFrom == 0 || g_abortCalls < g_abortAnswerFrom;
}

class Printer : public ::testing::Test {
 protected:
  // dir is the print folder inside root and should hold job output only. win.ini and the other
  // test files live beside it, so List(root) can also show a file written outside the print
  // folder.
  std::string root, dir;
  void SetUp() override {
    char tmpl[] = "/tmp/fdx-printer-XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    root = tmpl;
    dir = root + "/out";
    mkdir(dir.c_str(), 0700);
    // Points the profile functions at a file inside root, so settings written by one test go away
    // with its folder and do not reach the next.
    setenv("FORMIDEX_WININI", (root + "/win.ini").c_str(), 1);
    setenv("FORMIDEX_PRINT_DIR", dir.c_str(), 1);
    g_abortCalls = 0;
    g_abortAnswerFrom = 0;
  }
  void TearDown() override {
    RemoveTree(root);
    unsetenv("FORMIDEX_PRINT_DIR");
  }
  HDC Open(LPCSTR port = "FILE:") {
    HDC hdc = CreateDC("PDF", "PDF Printer", port, nullptr);
    // Must be set before the first escape on the DC, since the abort procedure compares against
    // it.
    g_abortDC = hdc;
    return hdc;
  }
  // One page through NEXTBAND: the whole page as the band, then the empty band that ends it.
  void BandPage(HDC hdc, const std::function<void()>& draw) {
    // A failed ASSERT returns from this helper only and the calling test goes on. If the first
    // NEXTBAND fails, draw does not run.
    RECT band{};
    ASSERT_GT(Escape(hdc, NEXTBAND, 0, nullptr, &band), 0);
    EXPECT_EQ(band.right, GetDeviceCaps(hdc, HORZRES));
    EXPECT_EQ(band.bottom, GetDeviceCaps(hdc, VERTRES));
    draw();
    ASSERT_GT(Escape(hdc, NEXTBAND, 0, nullptr, &band), 0);
    EXPECT_TRUE(band.left == 0 && band.top == 0 && band.right == 0 && band.bottom == 0);
  }
  // A job of one blank page under the given title; the names in the folder afterwards.
  void BlankJob(LPCSTR title) {
    HDC hdc = Open();
    ASSERT_GT(Escape(hdc, STARTDOC, (int)strlen(title), title, nullptr), 0);
    ASSERT_GT(Escape(hdc, ENDDOC, 0, nullptr, nullptr), 0);
    DeleteDC(hdc);
  }
};

// The pen is 12 dots wide and centred on the edge, so a point exactly on the edge shows the pen
// colour and the fill begins about 6 dots further in.
void Box(HDC hdc, int l, int t, int r, int b, COLORREF fill, COLORREF pen) {
  HBRUSH br = CreateSolidBrush(fill);
  HPEN pn = CreatePen(PS_SOLID, 12, pen);
  HGDIOBJ ob = SelectObject(hdc, br), op = SelectObject(hdc, pn);
  Rectangle(hdc, l, t, r, b);
  // The old objects go back first, because a brush or pen must not be deleted while it is selected
  // into a DC.
  SelectObject(hdc, ob);
  SelectObject(hdc, op);
  DeleteObject(br);
  DeleteObject(pn);
}

void Text(HDC hdc, int x, int y, const char* s) {
  // A negative height asks for the character height without internal leading. At 300 dpi this is
  // -300 / 3 = -100 dots, a third of an inch.
  HFONT f = CreateFont(-GetDeviceCaps(hdc, LOGPIXELSY) / 3, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0,
                       0, "Arial");
  HGDIOBJ old = SelectObject(hdc, f);
  SetBkMode(hdc, TRANSPARENT);
  TextOut(hdc, x, y, s, (int)strlen(s));
  SelectObject(hdc, old);
  DeleteObject(f);
}

// Points of the first page worth checking: the fill, the pen, text ink and the paper.
const POINT kProbe[] = {{600, 600}, {300, 600}, {100, 100}, {2500, 3250}, {1000, 2000}};

// Puts something under each kind of probe: (600, 600) is in the red fill and (300, 600) is on the
// left edge under the blue pen. The other three points lie clear of both the box and the text and
// stay white.
void DrawPage1(HDC hdc) {
  Box(hdc, 300, 300, 1200, 900, kRed, kBlue);
  Text(hdc, 300, 1200, "Formidex prints");
}

// Where the text of page 1 has ink (a point inside a stroke of the "F").
POINT InkOfText(HDC hdc) {
  // Searches the 100 x 100 dots at the text origin and takes only exact black, so a smoothed grey
  // edge does not count. Without ink it gives (-1, -1), which the caller's check on ink.x catches.
  // It has to run before the page is ended.
  for (int y = 1200; y < 1300; y++)
    for (int x = 300; x < 400; x++)
      if (GetPixel(hdc, x, y) == kBlack) return POINT{x, y};
  return POINT{-1, -1};
}

// ---------------------------------------------------------------------------------------------

TEST_F(Printer, TwoBandedPagesMakeAPdfOfTwoImages) {
  HDC hdc = Open();
  ASSERT_TRUE(hdc);
  ASSERT_GT(Escape(hdc, SETABORTPROC, 0, reinterpret_cast<const void*>(&TestAbortProc), nullptr), 0);
  const char title[] = "Two pages";
  ASSERT_GT(Escape(hdc, STARTDOC, (int)strlen(title), title, nullptr), 0);
  // Filled inside the band callback, while the page is still on the surface, and compared with the
  // decoded image after the job.
  std::vector<COLORREF> seen;
  POINT ink{};
  BandPage(hdc, [&] {
    DrawPage1(hdc);
    ink = InkOfText(hdc);
    for (POINT p : kProbe) seen.push_back(GetPixel(hdc, p.x, p.y));
  });
  ASSERT_GE(ink.x, 0) << "the text left no ink";
  EXPECT_EQ(seen[0], kRed);
  EXPECT_EQ(seen[1], kBlue);
  EXPECT_EQ(seen[2], kWhite);
  BandPage(hdc, [&] {
    EXPECT_EQ(GetPixel(hdc, 600, 600), kWhite) << "the second page starts blank";
    Box(hdc, 1500, 2000, 2400, 3000, kGreen, kGreen);
  });
  ASSERT_GT(Escape(hdc, ENDDOC, 0, nullptr, nullptr), 0);
  // Each page takes two NEXTBAND calls, one for the full band and one for the empty band, so two
  // pages make 4 calls.
  EXPECT_GE(g_abortCalls, 4);   // between the bands of both pages
  DeleteDC(hdc);

  std::set<std::string> files = List(dir);
  ASSERT_EQ(files, std::set<std::string>{"Two pages.pdf"});
  Pdf pdf(dir + "/Two pages.pdf");
  ASSERT_TRUE(pdf.ok);
  // Starts at 1 because entry 0 heads the list of free objects. Any other free entry fails too, as
  // Obj gives "" for it.
  for (size_t n = 1; n < pdf.offsets.size(); n++)
    EXPECT_NE(pdf.Obj((int)n), "") << "xref entry " << n << " does not point at its object";
  std::vector<int> pages = pdf.Pages();
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pdf.MediaBox(pages[0]), "0 0 612.00 792.00");
  int w, h;
  std::vector<BYTE> img = pdf.Image(pages[0], &w, &h);
  // Letter paper at 300 dpi: 8.5 x 300 = 2550 by 11 x 300 = 3300. In PDF points, 72 to the inch,
  // that is the 612 by 792 of the media box.
  ASSERT_EQ(w, 2550);
  ASSERT_EQ(h, 3300);
  ASSERT_FALSE(img.empty());
  for (size_t i = 0; i < std::size(kProbe); i++)
    EXPECT_EQ(Rgb(img, w, kProbe[i].x, kProbe[i].y), seen[i]) << "probe " << i;
  EXPECT_EQ(Rgb(img, w, ink.x, ink.y), kBlack);
  std::vector<BYTE> img2 = pdf.Image(pages[1], &w, &h);
  ASSERT_FALSE(img2.empty());
  EXPECT_EQ(Rgb(img2, w, 2000, 2500), kGreen);
  EXPECT_EQ(Rgb(img2, w, 600, 600), kWhite);
}

TEST_F(Printer, RenderedPageMatchesTheSurface) {
  if (system("command -v pdftoppm >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdftoppm not installed";
  HDC hdc = Open();
  // The length argument is 0 here, yet the title is still expected to name the file, which is read
  // below as Rendered.pdf.
  ASSERT_GT(Escape(hdc, STARTDOC, 0, "Rendered", nullptr), 0);
  DrawPage1(hdc);
  // The box's lower left corner and the text, pixel by pixel.
  const RECT area{280, 860, 900, 1320};
  // Must be filled before NEWFRAME, which ends the page. The order is row by row, the same as in
  // the comparison loop that walks it with i.
  std::vector<COLORREF> want;
  for (int y = area.top; y < area.bottom; y++)
    for (int x = area.left; x < area.right; x++) want.push_back(GetPixel(hdc, x, y));
  ASSERT_GT(Escape(hdc, NEWFRAME, 0, nullptr, nullptr), 0);
  ASSERT_GT(Escape(hdc, ENDDOC, 0, nullptr, nullptr), 0);
  DeleteDC(hdc);
  // At 300 dpi the renderer smooths the image; at four times that it repeats each dot 4 x 4.
  const int k = 4;
  std::string ppm = root + "/page";
  char cmd[1024];
  // The crop options count output pixels, so they are scaled by k as well: -r 1200 -x 1120 -y 3440
  // -W 2480 -H 1840.
  snprintf(cmd, sizeof cmd, "pdftoppm -r %d -f 1 -l 1 -x %d -y %d -W %d -H %d -singlefile '%s' '%s'",
           300 * k, area.left * k, area.top * k, (area.right - area.left) * k,
           (area.bottom - area.top) * k, (dir + "/Rendered.pdf").c_str(), ppm.c_str());
  ASSERT_EQ(system(cmd), 0);
  std::string data = TstReadFile(ppm + ".ppm");
  int w = 0, h = 0, max = 0, used = 0;
  // %n stores how many characters were read and does not add to the result of sscanf, hence 3 and
  // not 4. One whitespace byte follows the maximum value, so the pixels begin at used + 1.
  ASSERT_EQ(sscanf(data.c_str(), "P6 %d %d %d%n", &w, &h, &max, &used), 3);
  ASSERT_EQ(w, (area.right - area.left) * k);
  ASSERT_EQ(h, (area.bottom - area.top) * k);
  ASSERT_GE(data.size(), (size_t)used + 1 + (size_t)w * h * 3);
  const BYTE* px = (const BYTE*)data.data() + used + 1;
  int differ = 0, i = 0, black = 0;
  for (int y = area.top; y < area.bottom; y++)
    for (int x = area.left; x < area.right; x++) {
      // Takes the output pixel at offset (2, 2) in the 4 x 4 block of each dot, away from the
      // block's first row and column, where a neighbouring dot could show.
      const BYTE* p = px + ((size_t)((y - area.top) * k + k / 2) * w + (x - area.left) * k + k / 2) * 3;
      COLORREF got = RGB(p[0], p[1], p[2]);
      differ += got != want[i];
      // i moves on here, after both lines have used the same element, so the two statements must
      // keep their order.
      black += want[i++] == kBlack;
    }
  // Guards the comparison itself: two blank areas would also differ in no pixel.
  EXPECT_GT(black, 1000) << "the area holds the text";
  EXPECT_EQ(differ, 0) << "rendered page differs from the page surface";
}

TEST_F(Printer, JobFunctionsAndFileTargets) {
  // Maps drive Q: to root. The port "Q:\SUB\REPORT.PDF" must then find the existing folder "sub"
  // whatever its case, while the new file keeps the case it was given.
  WriteProfileString("Drives", "Q", root.c_str());
  mkdir((root + "/sub").c_str(), 0700);
  struct Case {
    const char* name;
    std::string port;
    const char* output;     // DOCINFO output; NULL for none
    std::string expect;     // the file that must exist afterwards
  };
  // These strings must outlive the case table, because the output field only points into docFile.
  std::string portFile = root + "/port.pdf", docFile = root + "/doc.pdf";
  const Case cases[] = {
      {"port is a file", portFile, nullptr, portFile},
      {"dos port through the drive map", "Q:\\SUB\\REPORT.PDF", nullptr, root + "/sub/REPORT.PDF"},
      {"docinfo output wins", "FILE:", docFile.c_str(), docFile},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HDC hdc = Open(c.port.c_str());
    ASSERT_GT(SetAbortProc(hdc, TestAbortProc), 0);
    DOCINFO di{sizeof(DOCINFO), "Functions", c.output};
    ASSERT_GT(StartDoc(hdc, &di), 0);
    for (int page = 0; page < 2; page++) {
      ASSERT_GT(StartPage(hdc), 0);
      Box(hdc, 100, 100, 500, 500, page ? kGreen : kRed, kBlack);
      ASSERT_GT(EndPage(hdc), 0);
    }
    ASSERT_GT(EndDoc(hdc), 0);
    DeleteDC(hdc);
    Pdf pdf(c.expect);
    ASSERT_TRUE(pdf.ok);
    EXPECT_EQ(pdf.Pages().size(), 2u);
    // A job that names its file must leave nothing in the print folder.
    EXPECT_TRUE(List(dir).empty());
  }
  // A named file is replaced by the next job that names it.
  HDC hdc = Open(portFile.c_str());
  ASSERT_GT(Escape(hdc, STARTDOC, 0, "Again", nullptr), 0);
  ASSERT_GT(Escape(hdc, ENDDOC, 0, nullptr, nullptr), 0);
  DeleteDC(hdc);
  // The earlier job left two pages in this file, so a count of one shows that it was replaced and
  // not added to.
  EXPECT_EQ(Pdf(portFile).Pages().size(), 1u);
  EXPECT_EQ(List(root).count("port.pdf"), 1u);
}

TEST_F(Printer, EndDocKeepsADrawnPageAndNeverWritesAnEmptyDocument) {
  struct Case {
    const char* name;
    bool drawFirst, newFrame, drawAfter;
    int pages;
    COLORREF last;   // at (300, 300) on the last page
  };
  const Case cases[] = {
      {"ended page, nothing after", true, true, false, 1, kRed},
      {"drawn but not ended", false, false, true, 1, kRed},
      {"ended page, then more drawing", true, true, true, 2, kRed},
      {"nothing at all", false, false, false, 1, kWhite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HDC hdc = Open();
    // The case name is also the document title, which is how the file is found again below.
    ASSERT_GT(Escape(hdc, STARTDOC, 0, c.name, nullptr), 0);
    if (c.drawFirst) Box(hdc, 200, 200, 400, 400, kRed, kRed);
    if (c.newFrame) {
      ASSERT_GT(Escape(hdc, NEWFRAME, 0, nullptr, nullptr), 0);
    }
    if (c.drawAfter) Box(hdc, 200, 200, 400, 400, kRed, kRed);
    ASSERT_GT(Escape(hdc, ENDDOC, 0, nullptr, nullptr), 0);
    // Checked after ENDDOC on the same DC, so a page left over from this job would show up here in
    // red.
    EXPECT_EQ(GetPixel(hdc, 300, 300), kWhite) << "the next job starts on a blank page";
    DeleteDC(hdc);
    Pdf pdf(dir + "/" + c.name + ".pdf");
    std::vector<int> pages = pdf.Pages();
    ASSERT_EQ((int)pages.size(), c.pages);
    int w, h;
    std::vector<BYTE> img = pdf.Image(pages.back(), &w, &h);
    ASSERT_FALSE(img.empty());
    EXPECT_EQ(Rgb(img, w, 300, 300), c.last);
  }
}

TEST_F(Printer, AbortsLeaveNoFile) {
  // Each run gets a DC with the abort procedure set, a job started and a box drawn. It may end the
  // job in any way, as long as no file is left once the DC is gone.
  struct Case {
    const char* name;
    std::function<void(HDC)> run;
  };
  const Case cases[] = {
      {"abort procedure answers FALSE",
       [](HDC hdc) {
         g_abortAnswerFrom = 3;   // after the first page is written
         RECT band;
         EXPECT_GT(Escape(hdc, NEXTBAND, 0, nullptr, &band), 0);
         EXPECT_GT(Escape(hdc, NEXTBAND, 0, nullptr, &band), 0);
         // The first two calls, the full band and the empty band, finish the page. The third is
         // refused with SP_APPABORT, after which the job is dead: a further NEXTBAND gives
         // SP_ERROR, while ABORTDOC still succeeds.
         EXPECT_EQ(Escape(hdc, NEXTBAND, 0, nullptr, &band), SP_APPABORT);
         EXPECT_EQ(Escape(hdc, NEXTBAND, 0, nullptr, &band), SP_ERROR);
         EXPECT_GT(Escape(hdc, ABORTDOC, 0, nullptr, nullptr), 0);
       }},
      {"abort procedure at NEWFRAME",
       [](HDC hdc) {
         g_abortAnswerFrom = 1;
         EXPECT_EQ(Escape(hdc, NEWFRAME, 0, nullptr, nullptr), SP_APPABORT);
         EXPECT_EQ(Escape(hdc, ENDDOC, 0, nullptr, nullptr), SP_ERROR);
       }},
      {"ABORTDOC after a page",
       [](HDC hdc) {
         EXPECT_GT(Escape(hdc, NEWFRAME, 0, nullptr, nullptr), 0);
         EXPECT_GT(Escape(hdc, ABORTDOC, 0, nullptr, nullptr), 0);
         EXPECT_EQ(Escape(hdc, ENDDOC, 0, nullptr, nullptr), SP_ERROR);
       }},
      {"DeleteDC during the job", [](HDC hdc) { EXPECT_GT(EndPage(hdc), 0); }},
      {"DeleteDC while a compatible DC lives",
       [this](HDC hdc) {
         EXPECT_GT(EndPage(hdc), 0);
         HDC mem = CreateCompatibleDC(hdc);
         EXPECT_EQ(Escape(mem, ENDDOC, 0, nullptr, nullptr), 0) << "a memory DC runs no job";
         DeleteDC(hdc);
         EXPECT_TRUE(List(dir).empty()) << "the job ended with its DC";
         // The memory DC still answers with the printer's resolution after the printer DC is
         // deleted, although the job and its file have already gone.
         EXPECT_EQ(GetDeviceCaps(mem, LOGPIXELSY), 300);
         DeleteDC(mem);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp runs once for the whole test, so the counters have to be cleared again for each case.
    g_abortCalls = 0;
    g_abortAnswerFrom = 0;
    HDC hdc = Open();
    ASSERT_GT(SetAbortProc(hdc, TestAbortProc), 0);
    ASSERT_GT(Escape(hdc, STARTDOC, 0, "Aborted", nullptr), 0);
    Box(hdc, 100, 100, 500, 500, kRed, kBlack);
    c.run(hdc);
    DeleteDC(hdc);
    EXPECT_TRUE(List(dir).empty());
  }
}

TEST_F(Printer, UnwritableTargetsGiveOutOfDisk) {
  // A folder that cannot hold files (under a plain file: even root cannot create there).
  std::string plain = root + "/plain";
  { std::ofstream(plain) << "x"; }
  setenv("FORMIDEX_PRINT_DIR", (plain + "/folder").c_str(), 1);
  HDC hdc = Open();
  EXPECT_EQ(Escape(hdc, STARTDOC, 0, "Nowhere", nullptr), SP_OUTOFDISK);
  EXPECT_EQ(Escape(hdc, NEWFRAME, 0, nullptr, nullptr), SP_ERROR);
  DeleteDC(hdc);
  // Root is not held back by permission bits, so the read-only folder would prove nothing when
  // running as root.
  if (geteuid() != 0) {
    chmod(dir.c_str(), 0500);
    setenv("FORMIDEX_PRINT_DIR", dir.c_str(), 1);
    hdc = Open();
    EXPECT_EQ(Escape(hdc, STARTDOC, 0, "Read-only", nullptr), SP_OUTOFDISK);
    DeleteDC(hdc);
    // Write permission must return before the disk-full part, which needs its STARTDOC to succeed
    // in this folder.
    chmod(dir.c_str(), 0700);
  }
  EXPECT_EQ(List(root), (std::set<std::string>{"out", "plain", "win.ini"}));
  EXPECT_TRUE(List(dir).empty());

  // The disk fills during the job: the page cannot be written.
  setenv("FORMIDEX_PRINT_DIR", dir.c_str(), 1);
  hdc = Open();
  ASSERT_GT(Escape(hdc, STARTDOC, 0, "Full", nullptr), 0);
  // Writing past the file size limit raises SIGXFSZ, which ends the process by default. When it is
  // ignored, the write fails with an error that the printer can report.
  signal(SIGXFSZ, SIG_IGN);
  rlimit old{}, small{};
  getrlimit(RLIMIT_FSIZE, &old);
  small = old;
  // Only the soft limit is lowered, so it can be raised again afterwards. Even a blank page goes
  // past 4096 bytes: 2550 x 3300 x 3 is 25,245,000 bytes, and deflate shrinks data by about 1032
  // to 1 at best, which leaves over 24,000.
  small.rlim_cur = 4096;
  setrlimit(RLIMIT_FSIZE, &small);
  int rc = Escape(hdc, NEWFRAME, 0, nullptr, nullptr);
  // Restored before anything is checked, because the limit applies to the whole process, including
  // test output sent to a file.
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, SIG_DFL);
  EXPECT_EQ(rc, SP_OUTOFDISK);
  EXPECT_EQ(Escape(hdc, ENDDOC, 0, nullptr, nullptr), SP_ERROR);
  DeleteDC(hdc);
  EXPECT_TRUE(List(dir).empty());
}

TEST_F(Printer, EscapesOutOfOrderAndOnOtherDevices) {
  HDC hdc = Open();
  RECT band;
  EXPECT_EQ(Escape(hdc, NEWFRAME, 0, nullptr, nullptr), SP_ERROR);
  EXPECT_EQ(Escape(hdc, NEXTBAND, 0, nullptr, &band), SP_ERROR);
  EXPECT_EQ(Escape(hdc, ENDDOC, 0, nullptr, nullptr), SP_ERROR);
  EXPECT_EQ(Escape(hdc, ABORTDOC, 0, nullptr, nullptr), SP_ERROR);
  EXPECT_EQ(StartPage(hdc), SP_ERROR);
  ASSERT_GT(Escape(hdc, STARTDOC, 0, "Once", nullptr), 0);
  EXPECT_EQ(Escape(hdc, STARTDOC, 0, "Twice", nullptr), SP_ERROR);
  EXPECT_EQ(StartDoc(hdc, nullptr), SP_ERROR);
  // An escape the printer does not know gives 0, which is distinct from SP_ERROR for a known
  // escape used at the wrong time.
  EXPECT_EQ(Escape(hdc, 99, 0, nullptr, nullptr), 0);
  // Succeeds only if the refused second STARTDOC and StartDoc left the first job running.
  EXPECT_GT(Escape(hdc, ABORTDOC, 0, nullptr, nullptr), 0);
  DeleteDC(hdc);

  // The display and a printer information context run no jobs.
  HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  ASSERT_TRUE(screen);
  EXPECT_EQ(Escape(screen, STARTDOC, 0, "Screen", nullptr), 0);
  EXPECT_EQ(StartDoc(screen, nullptr), SP_ERROR);
  DeleteDC(screen);
  HDC ic = CreateIC("PDF", "PDF Printer", "FILE:", nullptr);
  ASSERT_TRUE(ic);
  // The information context gives SP_ERROR where the display gives 0: it belongs to the printer
  // but can run no job.
  EXPECT_EQ(Escape(ic, STARTDOC, 0, "Info", nullptr), SP_ERROR);
  EXPECT_EQ(SetPixel(ic, 10, 10, kRed), CLR_INVALID);
  DeleteDC(ic);
  EXPECT_EQ(Escape(0, QUERYESCSUPPORT, 0, nullptr, nullptr), SP_ERROR);
  EXPECT_TRUE(List(dir).empty());
}

TEST_F(Printer, Queries) {
  HDC hdc = Open();
  struct Case { const char* name; int escape; int supported; };
  const Case cases[] = {
      {"newframe", NEWFRAME, 1}, {"abortdoc", ABORTDOC, 1}, {"nextband", NEXTBAND, 1},
      {"query", QUERYESCSUPPORT, 1}, {"abortproc", SETABORTPROC, 1}, {"startdoc", STARTDOC, 1},
      {"enddoc", ENDDOC, 1}, {"physical size", GETPHYSPAGESIZE, 1},
      {"printing offset", GETPRINTINGOFFSET, 1}, {"copy count", SETCOPYCOUNT, 1}, {"draft mode", DRAFTMODE, 1}, {"unknown", 99, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The same number is passed once as 2 bytes and once as 4, and the count argument tells the
    // printer which width to read.
    WORD w = (WORD)c.escape;   // as a Win16 caller passes it
    int i = c.escape;
    EXPECT_EQ(Escape(hdc, QUERYESCSUPPORT, 2, &w, nullptr), c.supported);
    EXPECT_EQ(Escape(hdc, QUERYESCSUPPORT, 4, &i, nullptr), c.supported);
  }
  // The offset starts at -1 so that the zeros checked below must have been written by the call.
  POINT size{}, offset{-1, -1};
  EXPECT_GT(Escape(hdc, GETPHYSPAGESIZE, 0, nullptr, &size), 0);
  EXPECT_GT(Escape(hdc, GETPRINTINGOFFSET, 0, nullptr, &offset), 0);
  EXPECT_EQ(size.x, 2550);
  EXPECT_EQ(size.y, 3300);
  EXPECT_EQ(offset.x, 0);
  EXPECT_EQ(offset.y, 0);
  EXPECT_EQ(Escape(hdc, GETPHYSPAGESIZE, 0, nullptr, nullptr), SP_ERROR);
  DeleteDC(hdc);
}

// The printer makes the copies (each page ended goes into the file that many times) and prints
// in shades of grey in draft mode; a count it cannot take becomes the nearest it can.
TEST_F(Printer, CopyCountAndDraftMode) {
  HDC hdc = Open();
  ASSERT_TRUE(hdc);
  int copies = 3, set = 0, draft = 1;
  // The count goes in through the third argument's pointer and the count really set comes back
  // through the last. It is given before STARTDOC and must hold for the job that follows.
  ASSERT_GT(Escape(hdc, SETCOPYCOUNT, sizeof copies, &copies, &set), 0);
  EXPECT_EQ(set, 3);
  ASSERT_GT(Escape(hdc, DRAFTMODE, sizeof draft, &draft, nullptr), 0);
  ASSERT_GT(Escape(hdc, STARTDOC, 5, "Draft", nullptr), 0);
  BandPage(hdc, [&] { Box(hdc, 100, 100, 400, 400, kRed, kRed); });
  ASSERT_GT(Escape(hdc, ENDDOC, 0, nullptr, nullptr), 0);
  Pdf pdf(dir + "/Draft.pdf");
  ASSERT_TRUE(pdf.ok);
  std::vector<int> pages = pdf.Pages();
  ASSERT_EQ(pages.size(), 3u);
  for (int page : pages) {
    std::string o = pdf.Obj(page);
    int image = atoi(o.c_str() + o.find("/Im0 ") + 5);
    EXPECT_NE(pdf.Obj(image).find("/DeviceGray"), std::string::npos);
  }
  // Counts below 1 become 1, so 0 and -2 both give 1. Counts that are too large become 999, as
  // 5000 does.
  for (int asked : {0, -2, 5000}) {
    int want = asked;
    EXPECT_GT(Escape(hdc, SETCOPYCOUNT, sizeof want, &want, &set), 0);
    EXPECT_EQ(set, asked < 1 ? 1 : 999);
  }
  EXPECT_EQ(Escape(hdc, SETCOPYCOUNT, 0, nullptr, nullptr), SP_ERROR);
  DeleteDC(hdc);
}

TEST_F(Printer, NamesAndPaperSizes) {
  struct Name { const char* name; const char* driver; const char* device; bool printer; };
  const Name names[] = {
      {"both", "PDF", "PDF Printer", true},
      {"other case", "pdf", "pdf printer", true},
      {"driver only", "Pdf", nullptr, true},
      {"device only", nullptr, "PDF PRINTER", true},
      {"another printer", "HPPCL", "LaserJet", false},
  };
  for (const Name& n : names) {
    SCOPED_TRACE(n.name);
    HDC hdc = CreateDC(n.driver, n.device, "FILE:", nullptr);
    EXPECT_EQ(hdc != 0, n.printer);
    if (hdc) {
      EXPECT_EQ(GetDeviceCaps(hdc, TECHNOLOGY), DT_RASPRINTER);
      DeleteDC(hdc);
    }
  }
  HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  EXPECT_EQ(GetDeviceCaps(screen, TECHNOLOGY), DT_RASDISPLAY);
  DeleteDC(screen);

  // One profile setting and the page it must give. The key wins over the country: "A4" with
  // country 1 still gives A4. At 300 dpi 210 mm is 210 / 25.4 * 300 = 2480 dots, and 2480 * 72 /
  // 300 = 595.20 points.
  struct Paper {
    const char* name;
    const char* paperSize;   // NULL: no key
    const char* country;
    int horzres, vertres, horzsize, vertsize;
    const char* mediaBox;
  };
  const Paper papers[] = {
      {"default", nullptr, nullptr, 2550, 3300, 216, 279, "0 0 612.00 792.00"},
      {"country USA", nullptr, "1", 2550, 3300, 216, 279, nullptr},
      {"country Canada", nullptr, "2", 2550, 3300, 216, 279, nullptr},
      {"country Germany", nullptr, "49", 2480, 3508, 210, 297, "0 0 595.20 841.92"},
      {"key A4", "A4", "1", 2480, 3508, 210, 297, nullptr},
      {"key Letter", "letter", "49", 2550, 3300, 216, 279, nullptr},
  };
  for (const Paper& p : papers) {
    SCOPED_TRACE(p.name);
    // A null value deletes the key, so a row without a key or country does not inherit the one set
    // by an earlier row.
    WriteProfileString("PDF Printer", "PaperSize", p.paperSize);
    WriteProfileString("intl", "iCountry", p.country);
    for (bool info : {false, true}) {
      HDC hdc = info ? CreateIC("PDF", "PDF Printer", "FILE:", nullptr) : Open();
      ASSERT_TRUE(hdc);
      EXPECT_EQ(GetDeviceCaps(hdc, HORZRES), p.horzres);
      EXPECT_EQ(GetDeviceCaps(hdc, VERTRES), p.vertres);
      EXPECT_EQ(GetDeviceCaps(hdc, HORZSIZE), p.horzsize);
      EXPECT_EQ(GetDeviceCaps(hdc, VERTSIZE), p.vertsize);
      EXPECT_EQ(GetDeviceCaps(hdc, LOGPIXELSX), 300);
      EXPECT_EQ(GetDeviceCaps(hdc, LOGPIXELSY), 300);
      EXPECT_TRUE(GetDeviceCaps(hdc, RASTERCAPS) & RC_BANDING);
      EXPECT_EQ(GetDeviceCaps(hdc, TECHNOLOGY), DT_RASPRINTER);
      EXPECT_GT(GetDeviceCaps(hdc, NUMCOLORS), 2);
      // An information context cannot run a job, so the media box is read from a PDF only when the
      // DC is a real one.
      if (!info && p.mediaBox) {
        ASSERT_GT(Escape(hdc, STARTDOC, 0, p.name, nullptr), 0);
        ASSERT_GT(Escape(hdc, ENDDOC, 0, nullptr, nullptr), 0);
        Pdf pdf(dir + "/" + p.name + ".pdf");
        ASSERT_EQ(pdf.Pages().size(), 1u);
        EXPECT_EQ(pdf.MediaBox(pdf.Pages()[0]), p.mediaBox);
      }
      DeleteDC(hdc);
    }
  }
}

TEST_F(Printer, FontsAndMappingAtThreeHundredDpi) {
  HDC hdc = Open();
  HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  TEXTMETRIC tp{}, ts{};
  // The stock system font keeps its physical size: three and an eighth times the pixels.
  GetTextMetrics(hdc, &tp);
  GetTextMetrics(screen, &ts);
  // 300 / 96 is 3.125, so a screen height of 16 would become 50. The tolerance of 2 allows for
  // rounding in the font heights.
  EXPECT_NEAR(tp.tmHeight, ts.tmHeight * 300 / 96, 2);
  EXPECT_EQ(tp.tmDigitizedAspectY, 300);
  // An explicit height is in device pixels on both.
  HFONT f = CreateFont(-100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Times New Roman");
  HGDIOBJ o1 = SelectObject(hdc, f), o2 = SelectObject(screen, f);
  GetTextMetrics(hdc, &tp);
  GetTextMetrics(screen, &ts);
  EXPECT_EQ(tp.tmHeight, ts.tmHeight);
  // The font is selected into both DCs and must leave both before it is deleted.
  SelectObject(hdc, o1);
  SelectObject(screen, o2);
  DeleteObject(f);
  // A memory DC made for the printer has the printer's resolution and fonts.
  HDC mem = CreateCompatibleDC(hdc);
  TEXTMETRIC tm{};
  GetTextMetrics(mem, &tm);
  GetTextMetrics(hdc, &tp);
  EXPECT_EQ(tm.tmHeight, tp.tmHeight);
  EXPECT_EQ(GetDeviceCaps(mem, HORZRES), 2550);
  DeleteDC(mem);
  // One inch in MM_LOENGLISH is 300 dots.
  SetMapMode(hdc, MM_LOENGLISH);
  // The units are hundredths of an inch with y pointing up, so -200 means two inches down: 2 x 300
  // = 600 dots.
  POINT p{100, -200};
  LPtoDP(hdc, &p, 1);
  EXPECT_EQ(p.x, 300);
  EXPECT_EQ(p.y, 600);
  DeleteDC(screen);
  DeleteDC(hdc);
}

TEST_F(Printer, FolderWithoutTheVariable) {
  const char* oldHome = getenv("HOME");
  // Copied at once, because the setenv below may invalidate the pointer getenv gave. After that
  // oldHome only tells whether HOME was set.
  std::string keepHome = oldHome ? oldHome : "";
  std::string home = root + "/home", docs = root + "/docs";
  mkdir(home.c_str(), 0700);
  mkdir(docs.c_str(), 0700);
  unsetenv("FORMIDEX_PRINT_DIR");
  setenv("HOME", home.c_str(), 1);
  struct Case { const char* name; const char* xdgDocs; bool homeDocuments; std::string folder; };
  // Ordered by preference. In the first row both folders exist and the variable must win; each
  // later row takes away the choice that decided the one before.
  const Case cases[] = {
      {"documents variable", docs.c_str(), true, docs},
      {"variable naming no folder", "/nonexistent/docs", true, home + "/Documents"},
      {"Documents under home", nullptr, true, home + "/Documents"},
      {"home itself", nullptr, false, home},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.xdgDocs) setenv("XDG_DOCUMENTS_DIR", c.xdgDocs, 1);
    else unsetenv("XDG_DOCUMENTS_DIR");
    if (c.homeDocuments) mkdir((home + "/Documents").c_str(), 0700);
    else RemoveTree(home + "/Documents");
    BlankJob(c.name);
    EXPECT_EQ(List(c.folder).count(std::string(c.name) + ".pdf"), 1u);
  }
  unsetenv("XDG_DOCUMENTS_DIR");
  if (oldHome) setenv("HOME", keepHome.c_str(), 1);
}

TEST_F(Printer, FileNamesStayInTheFolder) {
  struct Case { const char* name; const char* title; const char* base; };
  // The rows combine a few rules: separators and control characters become "_", a run of dots
  // becomes one, and dots at either end go. Thus "../../etc/passwd" can be followed through
  // ".._.._etc_passwd" and "._._etc_passwd" to "_._etc_passwd". A name with nothing left becomes
  // "Document". Bytes are read as windows-1252 and come out as UTF-8.
  const Case cases[] = {
      {"plain", "Formidex - ORDERS.APP", "Formidex - ORDERS.APP"},
      {"separators", "a/b\\c", "a_b_c"},
      {"parent steps", "../../etc/passwd", "_._etc_passwd"},
      {"only dots", "..", "Document"},
      {"dots inside", "x..y...z", "x.y.z"},
      {"trailing dot", "Report.", "Report"},
      {"control chars", "tab\there", "tab_here"},
      {"empty", "", "Document"},
      {"windows-1252", "Caf\xE9 \x80", "Caf\xC3\xA9 \xE2\x82\xAC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PrnFileBase(c.title, (int)strlen(c.title)), c.base);
  }
  // Each \xE9 turns into two bytes of UTF-8, so the whole title would need 600. Cut to at most 200
  // bytes, the length must still be even, or the last character would have lost its second half.
  std::string longTitle(300, '\xE9');
  std::string base = PrnFileBase(longTitle.c_str(), (int)longTitle.size());
  EXPECT_LE(base.size(), 200u);
  EXPECT_EQ(base.size() % 2, 0u) << "cut inside a character";

  // Whole jobs: a hostile title lands in the folder; the same title again gets "(2)", "(3)".
  BlankJob("../../escape");
  BlankJob("Same");
  BlankJob("Same");
  BlankJob("Same");
  EXPECT_EQ(List(dir), (std::set<std::string>{"_._escape.pdf", "Same.pdf", "Same (2).pdf",
                                               "Same (3).pdf"}));
  EXPECT_EQ(List(root), (std::set<std::string>{"out", "win.ini"}));
}

}  // namespace
