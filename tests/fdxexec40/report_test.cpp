// The report sample: its orders report, fed by a SQL cursor through KOM_ReportFetchNext with a
// total per customer set in KOM_ReportNotify, printed into a text file that matches the golden
// one and on the PDF printer; the orders table's report from a template made of its columns.
#include "apps/fdxexec40/exec40.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <stdlib.h>

#include "shell/msgbox.h"
#include "tests/filetext.h"

namespace {

std::vector<std::string> g_reportBoxes;
int RecordReportBox(HWND, LPCSTR text, LPCSTR, UINT) {
  g_reportBoxes.push_back(text ? text : "");
  return IDOK;
}

TEST(ReportSample, PrintsItsReportsIntoFilesAndOnThePrinter) {
  char dir[] = "/tmp/fdxexec40-report.XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  setenv("XDG_DATA_HOME", dir, 1);
  setenv("FORMIDEX_PRINT_DIR", dir, 1);
  setenv("FORMIDEX_LIBPATH", PLOVR_DIR, 1);
  MsgSetBoxProc(RecordReportBox);
  std::string samples = std::string(FDX_SOURCE_DIR) + "/samples";
  EXPECT_EQ(Exec40Run(samples + "/report.apt", {samples, dir}), 0);
  MsgSetBoxProc(nullptr);
  EXPECT_TRUE(g_reportBoxes.empty()) << g_reportBoxes[0];
  EXPECT_EQ(TstReadFile(std::string(dir) + "/report.txt"), TstReadFile(std::string(FDX_TEST_DATA) + "/report_golden.txt"));
  for (const char* pdf : {"/report.plv.pdf", "/orders_table.plv.pdf"}) {
    std::string bytes = TstReadFile(std::string(dir) + pdf);
    EXPECT_EQ(bytes.rfind("%PDF-", 0), 0u) << pdf;
    EXPECT_NE(bytes.find("/Count 1"), std::string::npos) << pdf;
  }
  EXPECT_NE(TstReadFile(std::string(dir) + "/orders_table.plv").find("INPUT 2 4 \"Customer\""), std::string::npos);
  unsetenv("XDG_DATA_HOME");
  unsetenv("FORMIDEX_PRINT_DIR");
  EXPECT_EQ(system(("rm -rf '" + std::string(dir) + "'").c_str()), 0);
}

}  // namespace
