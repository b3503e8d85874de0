// fdxmkapp: writes the binary application file of a text outline, so that the build can put the
// NewApp template (newapp.app) beside the programs.
//   fdxmkapp IN.apt OUT.app
#include <cstdio>
#include <string>

#include "appfile/appfile.h"
#include "appfile/textread.h"
#include "outline/doc.h"
#include "outline/itype.h"
#include "outline/select.h"
#include "outline/tree.h"
#include "shell/lowmem.h"
#include "shell/msgbox.h"

namespace {
int Report(HWND, UINT id, const char* text, UINT) {
  fprintf(stderr, "fdxmkapp: %u: %s\n", id, text ? text : "");
  return 2;   // Cancel: a faulty line abandons the file
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: fdxmkapp IN.apt OUT.app\n");
    return 2;
  }
  AppTextSetErrorBox(Report);
  MemSetErrorBoxHandler([](HWND, WORD id) { fprintf(stderr, "fdxmkapp: error %u\n", id); });
  if (!ItypLoad()) {
    fprintf(stderr, "fdxmkapp: no item-type table\n");
    return 1;
  }
  OutlStatsInstall();
  FILE* f = fopen(argv[1], "rb");
  if (!f) {
    fprintf(stderr, "fdxmkapp: cannot read %s\n", argv[1]);
    return 1;
  }
  std::string text;
  char buf[8192];
  for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
  fclose(f);
  HOUTLINE h = AppTextParseBuffer(text.data(), text.size(), TRUE, nullptr, 0);
  if (!h) {
    fprintf(stderr, "fdxmkapp: %s is not a text outline\n", argv[1]);
    return 1;
  }
  OutlRecountRows(TRUE);
  // The template opens with the application's sections in sight.
  HITEM root = OutlDocRoot();
  if (OutlGetVisibleRows(root) == 0) OutlUpdateRowCounts(1, root);
  if (HITEM app = OutlFindChild(root, ITYP_Application, FALSE))
    if (OutlGetVisibleRows(app) == 0) OutlUpdateRowCounts(1, app);
  BOOL ok = AppFileSaveFile(argv[2], FALSE);
  DocFree(h);
  if (!ok) {
    fprintf(stderr, "fdxmkapp: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
