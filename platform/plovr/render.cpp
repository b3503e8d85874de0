// Pages on a device and as text. The report window draws pages on the screen at its zoom and the
// printer draws them on its page; both go through PlvDrawPage, which turns thousandths of an
// inch into device units. The plain-text rendering (print to a text file) gives each band line
// one text line, fields at 10 characters per inch from the left margin, cut to their width.
#include <algorithm>
#include <map>

#include "platform/plovr/plvint.h"
#include "platform/win/gdi/gdi.h"

namespace {

int Scale(int thousandths, int dpi) { return (int)(((long long)thousandths * dpi + 500) / 1000); }

}  // namespace

void PlvDrawPage(HDC hdc, const PlvRun& run, const PlvPage& page, int dpi, int x0, int y0) {
  std::vector<HFONT> fonts(run.fonts.size(), (HFONT)0);
  int oldMode = SetBkMode(hdc, TRANSPARENT);
  COLORREF oldColor = SetTextColor(hdc, RGB(0, 0, 0));
  HGDIOBJ oldFont = 0;
  for (const PlvItem& it : page.items) {
    if (it.text.empty() || it.font < 0 || it.font >= (int)fonts.size()) continue;
    if (!fonts[it.font]) {
      const PlvFont& f = run.fonts[it.font];
      int height = std::max(1, Scale(f.points * 1000 / 72, dpi));
      fonts[it.font] = CreateFont(-height, 0, 0, 0, (f.style & PLV_STYLE_BOLD) ? FW_BOLD : FW_NORMAL,
                                  (f.style & PLV_STYLE_ITALIC) != 0, (f.style & PLV_STYLE_UNDERLINE) != 0,
                                  0, ANSI_CHARSET, 0, 0, 0, VARIABLE_PITCH | FF_SWISS, f.face.c_str());
    }
    HGDIOBJ prev = SelectObject(hdc, fonts[it.font]);
    if (!oldFont) oldFont = prev;
    RECT rc = {x0 + Scale(it.x, dpi), y0 + Scale(it.y, dpi), x0 + Scale(it.x + it.cx, dpi),
               y0 + Scale(it.y + it.cy, dpi)};
    UINT align = it.align == PLV_ALIGN_RIGHT ? DT_RIGHT : it.align == PLV_ALIGN_CENTER ? DT_CENTER : DT_LEFT;
    DrawText(hdc, it.text.c_str(), (int)it.text.size(), &rc, align | DT_SINGLELINE | DT_NOPREFIX);
  }
  if (oldFont) SelectObject(hdc, oldFont);
  for (HFONT f : fonts)
    if (f) DeleteObject(f);
  SetTextColor(hdc, oldColor);
  SetBkMode(hdc, oldMode);
}

std::string PlvPageText(const PlvRun& run, const PlvPage& page) {
  std::map<int, std::string> lines;   // by the line's place on the page
  int left = run.t->page[pgiLeft];
  for (const PlvItem& it : page.items) {
    std::string& line = lines[it.y];
    int col = std::max(0, (it.x - left) / 100);
    int width = std::max(1, it.cx / 100);
    std::string text = it.text.substr(0, (size_t)width);
    int pad = width - (int)text.size();
    int at = col + (it.align == PLV_ALIGN_RIGHT ? pad : it.align == PLV_ALIGN_CENTER ? pad / 2 : 0);
    if ((int)line.size() < at + (int)text.size()) line.resize((size_t)(at + (int)text.size()), ' ');
    line.replace((size_t)at, text.size(), text);
  }
  std::string out;
  for (auto& [y, line] : lines) {
    size_t end = line.find_last_not_of(' ');
    out += (end == std::string::npos ? std::string() : line.substr(0, end + 1)) + "\r\n";
  }
  return out;
}
