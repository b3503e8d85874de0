// View > Statistics: every static text of dialog 43 is the format its figure is put into, filled
// once when the dialog starts; any command ends it.
#include <cstdio>

#include "editor/find.h"
#include "editor/oed.h"
#include "outline/doc.h"
#include "outline/select.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/kernel/resource.h"
#include "platform/win/user/user.h"

namespace {

void Fill(HWND dlg, int id, unsigned long value) {
  char format[64], text[96];
  GetDlgItemText(dlg, id, format, sizeof format);
  snprintf(text, sizeof text, format, value);
  SetDlgItemText(dlg, id, text);
}

DWORD ItemCount() {
  const BYTE* r = DocCurRecord();
  if (!r) return 0;
  return (DWORD)r[drItemCount] | (DWORD)r[drItemCount + 1] << 8 | (DWORD)r[drItemCount + 2] << 16 |
         (DWORD)r[drItemCount + 3] << 24;
}

}  // namespace

BOOL EDCDLGFNSTATS(HWND dlg, UINT msg, WPARAM, LPARAM) {
  if (msg == WM_INITDIALOG) {
    // The formats take an unsigned int (%u) or an unsigned long (%lu); each gets its own type.
    auto fillU = [&](int id, unsigned value) {
      char format[64], text[96];
      GetDlgItemText(dlg, id, format, sizeof format);
      snprintf(text, sizeof text, format, value);
      SetDlgItemText(dlg, id, text);
    };
    fillU(4301, (unsigned)(GetFreeSpace(0) / 1024));
    fillU(4302, GetFreeSystemResources(GFSR_USERRESOURCES));
    fillU(4303, GetFreeSystemResources(GFSR_GDIRESOURCES));
    fillU(4304, DocSegTableFreePercent());
    Fill(dlg, 4305, ItemCount());
    static const struct { int id, slot; } kCounters[] = {
        {4307, OSTAT_FUNCTIONS}, {4308, OSTAT_VARIABLES}, {4314, OSTAT_STATEMENTS},
        {4306, OSTAT_COMMENTS}, {4309, OSTAT_FORMS}, {4310, OSTAT_DIALOGS},
        {4311, OSTAT_TABLES}, {4312, OSTAT_MDI}, {4313, OSTAT_WINDOW_OBJECTS},
    };
    for (const auto& c : kCounters) Fill(dlg, c.id, (unsigned long)(DWORD)OutlGetStat(c.slot));
    return TRUE;
  }
  if (msg == WM_COMMAND) {
    EndDialog(dlg, 1);
    return TRUE;
  }
  return FALSE;
}

void OedStatisticsCommand(HWND owner) {
  DialogBox(KrnProgramInstance(), MAKEINTRESOURCE(43), owner, EDCDLGFNSTATS);
}
