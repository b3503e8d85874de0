// repodemo: a host of the report engine, playing the run time's part. It loads the engine with
// LoadLibrary("plovr20.dll"), opens a report window with the "repovue" menu over a template
// (samples/orders.plv unless -t), feeds it generated orders through the record and input
// callbacks, keeps the region and grand totals in report variables from the notifications, and
// shows the report. On the headless screen it shows page --page (default 1), takes the
// screenshot, and ends; -o prints the report into a PDF file and -x into a text file.
//
//   repodemo [-t TEMPLATE] [-n RECORDS] [-o OUT.pdf] [-x OUT.txt] [--page N] [--screenshot PNG]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/display/display.h"
#include "platform/fennic/date.h"
#include "platform/plovr/plovr.h"
#include "platform/vantor/number.h"
#include "platform/win/win.h"

namespace {

struct Order {
  std::string region, customer;
  NUMBER shipped, amount;
};
std::vector<Order> g_orders;
size_t g_next;
HWND g_hwndEngine;
HWND g_hwndReport;
WORD g_varRegion, g_varGrand;
NUMBER g_region, g_grand;
bool g_fViewing;   // the end of the view ends the program; the end of a print does not

// Orders grouped by region, with amounts and dates that vary enough to look real.
void MakeOrders(int n) {
  const char* regions[] = {"Central", "East", "North", "South", "West"};
  const char* names[] = {"Almeida", "Baptiste", "Carvalho", "Duarte", "Esteves", "Ferreira", "Gomes", "Henriques"};
  for (int i = 0; i < n; i++) {
    Order o;
    o.region = regions[(size_t)(i * 5 / n)];
    o.customer = std::string(names[(size_t)(i * 7 % 8)]) + " & Sons No. " + std::to_string(i + 1);
    DateParts p = {(WORD)(1 + i % 12), (WORD)(1 + i * 11 % 28), 1996, 0, 0, 0, 0, 0};
    DatMake(o.shipped, &p);
    char buf[32];
    snprintf(buf, sizeof buf, "%d.%02d", (i * 7919) % 4000 + 15, (i * 37) % 100);
    NumFromText(o.amount, buf);
    g_orders.push_back(o);
  }
}

BOOL FetchRecord(HWND, WORD, BOOL fFirst) {
  if (fFirst) {
    g_next = 0;
    NumSetZero(g_region);
    NumSetZero(g_grand);
  } else {
    g_next++;
  }
  if (g_next >= g_orders.size()) return FALSE;
  NumAdd(g_grand, g_grand, g_orders[g_next].amount);
  return TRUE;
}

BOOL FetchInput(HWND, WORD id, BYTE* rec) {
  const Order& o = g_orders[g_next];
  switch (id) {
    case 1:
    case 2: {
      const std::string& s = id == 1 ? o.region : o.customer;
      static HGLOBAL h;   // the host keeps the last text, as the run time does
      if (h) GlobalFree(h);
      h = GlobalAlloc(GMEM_MOVEABLE, s.size() + 1);
      if (!h) return FALSE;
      memcpy(GlobalLock(h), s.c_str(), s.size() + 1);
      GlobalUnlock(h);
      SetWord(rec, ivHandle, h);
      return TRUE;
    }
    case 3:
      rec[ivLength] = (BYTE)(o.shipped[0] & 0x0F);
      memcpy(rec + ivDate, o.shipped + 1, rec[ivLength]);
      return TRUE;
    case 4: NumCopy(rec + ivNumber, o.amount); return TRUE;
  }
  return FALSE;
}

// The totals: a region's sum is shown in its footer, then starts again.
LRESULT Notify(HWND hwndEngine, WORD code) {
  if (code == PlvSectionCode(PLV_SECT_DETAIL) && g_next < g_orders.size())
    NumAdd(g_region, g_region, g_orders[g_next].amount);
  if (code == PlvSectionCode(PLV_SECT_BREAKFOOTER1)) {
    SendMessage(hwndEngine, PLV_SETVAR, g_varRegion, (LPARAM)g_region);
    NumSetZero(g_region);
  }
  if (code == PlvSectionCode(PLV_SECT_REPORTFOOTER)) SendMessage(hwndEngine, PLV_SETVAR, g_varGrand, (LPARAM)g_grand);
  if (code == PLV_NOTE_END && g_fViewing) PostQuitMessage(0);
  return 0;
}

bool PrintToFile(const char* out, WORD format) {
  BYTE rec[pfSize] = {};
  SetWord(rec, pfAll, 1);
  SetWord(rec, pfFormat, format);
  strncpy((char*)rec + pfFile, out, pfFlags - pfFile - 1);
  rec[pfFlags] = 2;
  SendMessage(g_hwndEngine, PLV_PRINTTOFILE, 0, (LPARAM)rec);
  return GetWord(rec, pfResult) == PLV_PRINT_OK;
}

}  // namespace

int main(int argc, char** argv) {
  std::string tmpl = std::string(FDX_SOURCE_DIR) + "/samples/orders.plv";
  const char *pdf = nullptr, *text = nullptr, *shot = nullptr;
  int count = 500, page = 1;
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
    if (!v) {
      fprintf(stderr, "usage: repodemo [-t TEMPLATE] [-n RECORDS] [-o OUT.pdf] [-x OUT.txt] [--page N] [--screenshot PNG]\n");
      return 2;
    }
    i++;
    if (a == "-t") tmpl = v;
    else if (a == "-n") count = atoi(v);
    else if (a == "-o") pdf = v;
    else if (a == "-x") text = v;
    else if (a == "--page") page = atoi(v);
    else if (a == "--screenshot") shot = v;
    else {
      fprintf(stderr, "repodemo: unknown option %s\n", a.c_str());
      return 2;
    }
  }
  if (count < 0 || count > 100000 || tmpl.size() >= PLV_MAX_FILE_NAME) {
    fprintf(stderr, "repodemo: the record count or the template name is out of range\n");
    return 2;
  }
  bool headless = strcmp(DisplayOpen(), "headless") == 0;
  if (headless) KrnUseVirtualClock(TRUE);
  CtlRegisterClasses(KrnProgramInstance());
  if (LoadLibrary("plovr20.dll") < 32) {
    fprintf(stderr, "repodemo: cannot load the report engine plovr20\n");
    return 1;
  }
  MakeOrders(count);

  // The creation block, as the run time fills it: the name, the open file, the notification.
  BYTE blk[rcbSize] = {};
  strcpy((char*)blk + rcbFileName, tmpl.c_str());
  HFILE h = OpenFile(tmpl.c_str(), (OFSTRUCT*)(blk + rcbOfstruct), OF_READ);
  if (h == HFILE_ERROR) {
    fprintf(stderr, "repodemo: cannot open %s\n", tmpl.c_str());
    return 1;
  }
  SetWord(blk, rcbFile, (WORD)h);
  SetDword(blk, rcbNotify, (DWORD)PlvNotifyToToken(Notify));
  g_hwndReport = CreateWindow(PLV_CLASS_REPORT, "Orders", WS_OVERLAPPEDWINDOW, 20, 20, 760, 700, 0,
                              LoadMenu(0, "repovue"), KrnProgramInstance(), blk);
  if (!g_hwndReport) return 1;
  g_hwndEngine = (HWND)LOWORD(SendMessage(g_hwndReport, PLV_GETENGINE, 0, 0));
  SendMessage(g_hwndEngine, PLV_SETCALLBACK, 1, (LPARAM)&FetchRecord);
  SendMessage(g_hwndEngine, PLV_SETCALLBACK, 2, (LPARAM)&FetchInput);
  g_varRegion = (WORD)SendMessage(g_hwndEngine, PLV_FINDVAR, 0, (LPARAM) "RegionTotal");
  g_varGrand = (WORD)SendMessage(g_hwndEngine, PLV_FINDVAR, 0, (LPARAM) "GrandTotal");
  int rc = 0;
  if (pdf && !PrintToFile(pdf, PLV_FILE_PDF)) {
    fprintf(stderr, "repodemo: cannot print to %s\n", pdf);
    rc = 1;
  }
  if (text && !PrintToFile(text, PLV_FILE_TEXT)) {
    fprintf(stderr, "repodemo: cannot print to %s\n", text);
    rc = 1;
  }
  if (pdf) printf("PDF: %s\n", pdf);
  if (text) printf("Text: %s\n", text);
  g_fViewing = true;
  SendMessage(g_hwndReport, PLV_COMMAND, PLV_CMD_START, 0);
  ShowWindow(g_hwndReport, SW_SHOWNORMAL);
  UpdateWindow(g_hwndReport);
  if (page > 1) SendMessage(g_hwndReport, PLV_COMMAND, PLV_CMD_GOTOPAGE, page);
  MSG m;
  if (headless) {
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
    if (shot && !SaveScreenPNG(shot)) {
      fprintf(stderr, "repodemo: cannot write %s\n", shot);
      rc = 1;
    }
    DestroyWindow(g_hwndReport);
  } else {
    while (GetMessage(&m, 0, 0, 0)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }
  DisplayClose();
  return rc;
}
