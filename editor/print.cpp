// Print Outline and Printer Setup: see print.h. The page procedure keeps the state of one job:
// the font's measures on the printer, the body's limits, the item being printed and the place in
// its text, the header and footer states and the page number; every band of a page starts again
// from the state the page started with.
#include "editor/print.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "editor/edc.h"
#include "editor/oed.h"
#include "editor/prefs.h"
#include "editor/view.h"
#include "fed/colors.h"
#include "fed/wob.h"
#include "outline/attr.h"
#include "outline/select.h"
#include "outline/tree.h"
#include "platform/fennic/date.h"
#include "platform/vantor/calendar.h"
#include "platform/vantor/picture.h"
#include "platform/vantor/printer.h"
#include "platform/win/controls/controls.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/gdi/gdi.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/kernel/resource.h"
#include "platform/win/user/user.h"
#include "resources/fdxids.h"
#include "shell/msgbox.h"
#include "shell/print.h"

namespace {

enum : int {
  kEntire = 1001, kSelection = 1002, kFace = 1003, kSize = 1004, kLineNumbers = 1005,
  kHeader = 1007, kFooter = 1008, kIndent = 1009, kLeft = 1010, kRight = 1011, kTop = 1012,
  kBottom = 1013, kBold = 1014, kDisplayAttributes = 1015, kCodeOnly = 1016, kHelpButton = 9,
};
constexpr int kTitleChars = 131;
constexpr int kMinRoom = 20;   // an indentation leaving fewer characters is dropped
constexpr UINT kHeaderDefault = 2745, kFooterDefault = 2746, kDefaultFace = 21892;

// These settings live as long as the program, so the next dialog can start from some of them. The
// two font handles at the end are owned here, stay 0 between jobs and are released by
// OedFreePrintFonts.
OedPrintSettings g_settings = {FALSE, FALSE, FALSE, FALSE, "", "", 2, 0, 0, 0, 0, "", "", 0, 0};
// Called by Out after each run of text it draws, with the position, the characters and whether
// they were bold.
void (*g_textHook)(int, int, const char*, int, BOOL);
// When set, it supplies the date and time in place of the system clock.
void (*g_clock)(DateParts*);

std::string Str(UINT id, const char* fallback) {
  char buf[256];
  return LoadString(KrnProgramInstance(), id, buf, sizeof buf) > 0 ? std::string(buf) : std::string(fallback);
}

// The application's file name as the frame's title shows it.
std::string AppFileTitle() {
  // Keeps what follows the last slash, backslash or colon: "C:\work\app.x" gives "app.x". With no
  // name, the untitled text is used.
  const char* name = EdcFileName();
  if (!name || !*name) return Str(IDS_UNTITLED, "(untitled)");
  const char* t = name;
  for (const char* p = name; *p; p++)
    if (*p == '/' || *p == '\\' || *p == ':') t = p + 1;
  return t;
}

void Now(DateParts* parts) {
  if (g_clock) {
    g_clock(parts);
    return;
  }
  BYTE d[4], t[4];
  DatCurrentDate(d);
  DatCurrentTime(t);
  *parts = DateParts();
  // The date's first two bytes are the century and the year within it: 19 and 95 give 1995.
  parts->year = (WORD)(d[0] * 100 + d[1]);
  parts->month = d[2];
  parts->day = d[3];
  parts->hour = t[0];
  parts->minute = t[1];
  parts->second = t[2];
}

// A picture that cannot be formatted gives an empty string, so a title loses that part and keeps
// the rest.
std::string FormatNow(const char* picture) {
  char out[64] = "";
  PicRequest r;
  PicInit(&r);
  r.kind = PIC_DATETIME;
  r.picture = picture;
  r.out = out;
  r.outSize = sizeof out;
  Now(&r.parts);
  return PicFormatDate(&r) ? std::string(out) : std::string();
}

// ---- the dialog ---------------------------------------------------------------------------------

// The default printer's information context (0 when there is none).
HDC PrinterIC() {
  char driver[81], device[81], port[81];
  // The caller must delete the context it receives, and must cope with 0.
  if (!VtrGetDefaultPrinter(driver, sizeof driver, device, sizeof device, port, sizeof port)) return 0;
  return CreateIC(driver, device, port, nullptr);
}

std::string ComboText(HWND dlg, int id) {
  HWND combo = GetDlgItem(dlg, id);
  LRESULT sel = SendMessage(combo, CB_GETCURSEL, 0, 0);
  char text[64] = "";
  if (sel >= 0) SendMessage(combo, CB_GETLBTEXT, (WPARAM)sel, (LPARAM)text);
  return text;
}

// Unlike a plain selection, a text that is not in the list leaves the current choice alone and
// returns FALSE, which lets callers try one candidate after another.
BOOL Select(HWND dlg, int id, const char* text) {
  HWND combo = GetDlgItem(dlg, id);
  LRESULT at = SendMessage(combo, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)text);
  if (at < 0) return FALSE;
  SendMessage(combo, CB_SETCURSEL, (WPARAM)at, 0);
  return TRUE;
}

int Points(HDC ic, HFONT font) {
  HGDIOBJ old = SelectObject(ic, font);
  TEXTMETRIC tm;
  GetTextMetrics(ic, &tm);
  SelectObject(ic, old);
  return (int)WobPixelsToPoints(ic, tm.tmHeight - tm.tmInternalLeading);
}

// Sets *fixed on each call, also when the face is not a system face, so callers need not
// initialise it.
BOOL IsSystemFace(const std::string& face, BOOL* fixed) {
  std::string sysFixed = Str(IDS_FONTSYSFIXED, "System (Fixed)"), system = Str(IDS_FONTSYSTEM, "System");
  *fixed = !lstrcmpi(face.c_str(), sysFixed.c_str());
  return *fixed || !lstrcmpi(face.c_str(), system.c_str());
}

// A font of the face made for the printer: the system faces in the printer's own size (the
// shell's stock system fonts are the screen's), any other through the shell's font maker.
HFONT MakePrintFont(HDC ic, const std::string& face, int points) {
  BOOL fixed;
  if (!IsSystemFace(face, &fixed)) return OedMakeFont(ic, face.c_str(), points);
  // A negative height asks for the character height without internal leading. For 10 points at 300
  // pixels an inch it is -((3000 + 36) / 72) = -42. Height 0 leaves the size to the font mapper.
  int height = points > 0 ? -((points * GetDeviceCaps(ic, LOGPIXELSY) + 36) / 72) : 0;
  // Both system faces are requested under the same name, and the pitch tells them apart.
  return CreateFont(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0,
                    fixed ? FIXED_PITCH : VARIABLE_PITCH, Str(IDS_FONTSYSTEM, "System").c_str());
}

// The sizes of the chosen face, and the size that the face gives by default selected.
void FillSizes(HWND dlg) {
  HWND sizes = GetDlgItem(dlg, kSize);
  SendMessage(sizes, CB_RESETCONTENT, 0, 0);
  std::string face = ComboText(dlg, kFace);
  HDC ic = PrinterIC();
  // Without a printer or a face the size list stays empty.
  if (!ic || face.empty()) {
    if (ic) DeleteDC(ic);
    return;
  }
  char text[16];
  BOOL fixed;
  if (IsSystemFace(face, &fixed)) {
    HFONT f = MakePrintFont(ic, face, 0);
    snprintf(text, sizeof text, "%d", f ? Points(ic, f) : 0);
    if (f) DeleteObject(f);
    SendMessage(sizes, CB_ADDSTRING, 0, (LPARAM)text);
  } else if (HGLOBAL list = ClrEnumFontSizes(2, face.c_str())) {
    const BYTE* p = (const BYTE*)GlobalLock(list);
    // The block starts with a word holding the count, followed by records of 52 bytes whose first
    // word is the size. The second record's size is thus at offset 2 + 52 = 54.
    for (int i = 0, n = p ? GetWord(p, 0) : 0; i < n; i++) {
      snprintf(text, sizeof text, "%d", GetWord(p, 2 + i * 52));
      SendMessage(sizes, CB_ADDSTRING, 0, (LPARAM)text);
    }
    GlobalUnlock(list);
    GlobalFree(list);
  }
  BOOL chosen = FALSE;
  // The face's default size is found by making the font and measuring it. When it cannot be made,
  // or its size is not listed, the first entry is selected instead.
  if (HFONT f = MakePrintFont(ic, face, 0)) {
    snprintf(text, sizeof text, "%d", Points(ic, f));
    DeleteObject(f);
    chosen = Select(dlg, kSize, text);
  }
  if (!chosen) SendMessage(sizes, CB_SETCURSEL, 0, 0);
  DeleteDC(ic);
}

void InitDialog(HWND dlg) {
  OedPrintSettings& s = g_settings;
  // With nothing selected in the outline, the selection choice is disabled, and a remembered one
  // is dropped so that the job cannot come out empty.
  if (!OutlNextSelected(OutlDocRoot())) {
    EnableWindow(GetDlgItem(dlg, kSelection), FALSE);
    s.selectionOnly = FALSE;
  }
  CheckRadioButton(dlg, kEntire, kSelection, s.selectionOnly ? kSelection : kEntire);
  EnableWindow(GetDlgItem(dlg, kLineNumbers), FALSE);
  CheckDlgButton(dlg, kCodeOnly, s.codeOnly ? 1 : 0);
  CheckDlgButton(dlg, kDisplayAttributes, s.displayAttributes ? 1 : 0);
  CheckDlgButton(dlg, kBold, s.boldKeywords ? 1 : 0);
  for (int id : {kHeader, kFooter}) SendDlgItemMessage(dlg, id, EM_LIMITTEXT, kTitleChars, 0);
  SetDlgItemText(dlg, kHeader, s.header);
  SetDlgItemText(dlg, kFooter, s.footer);
  // The indent and margins start from these fixed values each time, while the titles, check boxes
  // and face come from the last accepted dialog.
  SetDlgItemInt(dlg, kIndent, 2, TRUE);
  for (int id : {kLeft, kRight, kTop, kBottom}) SetDlgItemInt(dlg, id, 0, TRUE);
  // The printer's faces, "System (Fixed)" just before "System".
  HWND faces = GetDlgItem(dlg, kFace);
  std::string system = Str(IDS_FONTSYSTEM, "System");
  if (HGLOBAL list = ClrEnumFontFaces(2)) {
    const BYTE* p = (const BYTE*)GlobalLock(list);
    // The low 11 bits of the first word are taken as the count. Names follow in slots of 32 bytes,
    // and the extra zero byte of name ends one that fills its slot.
    for (int i = 0, n = p ? (GetWord(p, 0) & 0x7FF) : 0; i < n; i++) {
      char name[33] = "";
      memcpy(name, p + 2 + i * 32, 32);
      if (!lstrcmpi(name, system.c_str()))
        SendMessage(faces, CB_ADDSTRING, 0, (LPARAM)Str(IDS_FONTSYSFIXED, "System (Fixed)").c_str());
      SendMessage(faces, CB_ADDSTRING, 0, (LPARAM)name);
    }
    GlobalUnlock(list);
    GlobalFree(list);
  }
  // The last face used comes first, then the default face, then whatever heads the list. The face
  // must be selected before FillSizes, which reads it.
  if (!*s.face || !Select(dlg, kFace, s.face))
    if (!Select(dlg, kFace, Str(kDefaultFace, "Arial").c_str())) SendMessage(faces, CB_SETCURSEL, 0, 0);
  FillSizes(dlg);
  // Replaces the default size that FillSizes selected with 10 points where the face offers it,
  // else with the first size.
  if (!Select(dlg, kSize, "10")) SendDlgItemMessage(dlg, kSize, CB_SETCURSEL, 0, 0);
}

// A field that is empty or not a number counts as 0. For the indent and the top and bottom margins
// the page code reads 0 as its default of 2.
int Number(HWND dlg, int id) {
  BOOL ok = FALSE;
  int v = (int)GetDlgItemInt(dlg, id, &ok, TRUE);
  return ok ? v : 0;
}

// OK: the settings kept, the print font (and its bold variant) made on the printer.
BOOL Accept(HWND dlg) {
  OedPrintSettings& s = g_settings;
  // The options are stored before the font is tried, so they keep their new values even when the
  // font is refused and the dialog stays open.
  s.selectionOnly = IsDlgButtonChecked(dlg, kSelection) == 1;
  s.codeOnly = IsDlgButtonChecked(dlg, kCodeOnly) == 1;
  s.displayAttributes = IsDlgButtonChecked(dlg, kDisplayAttributes) == 1;
  s.boldKeywords = IsDlgButtonChecked(dlg, kBold) == 1;
  GetDlgItemText(dlg, kHeader, s.header, sizeof s.header);
  GetDlgItemText(dlg, kFooter, s.footer, sizeof s.footer);
  s.indent = Number(dlg, kIndent);
  s.left = Number(dlg, kLeft);
  s.right = Number(dlg, kRight);
  s.top = Number(dlg, kTop);
  s.bottom = Number(dlg, kBottom);
  std::string face = ComboText(dlg, kFace), size = ComboText(dlg, kSize);
  std::string description = size.empty() ? face : face + ", " + size;
  // Releases the fonts of an earlier attempt before their handles are overwritten.
  OedFreePrintFonts();
  HDC ic = PrinterIC();
  // An empty size reads as 0 points, which asks for the face's default. The font outlives the
  // information context it was made for, so the context can go at once.
  s.font = ic && !face.empty() ? MakePrintFont(ic, face, atoi(size.c_str())) : 0;
  if (ic) DeleteDC(ic);
  if (!s.font) {
    MsgBoxId(dlg, 2406, MB_ICONEXCLAMATION, description.c_str());
    SetFocus(GetDlgItem(dlg, kFace));
    return FALSE;
  }
  // The bold font copies the regular one in all but weight. If it cannot be made the handle is 0,
  // and Out draws the labels in the regular font.
  if (s.boldKeywords) {
    LOGFONT lf;
    GetObject(s.font, sizeof lf, &lf);
    lf.lfWeight = FW_BOLD;
    s.bold = CreateFontIndirect(&lf);
  }
  // The face and size are remembered only once their font has been made.
  lstrcpyn(s.face, face.c_str(), sizeof s.face);
  lstrcpyn(s.size, size.c_str(), sizeof s.size);
  return TRUE;
}

// ---- the page procedure -------------------------------------------------------------------------

struct Place {
  HITEM item;
  // pos is an offset into the text of Page, level is the depth below baseDepth, and labelLen is
  // the number of leading characters that form the label.
  int pos, indent, level, labelLen;
  // TRUE once a line of the item has been printed; what follows is then indented past the label
  // and not bold.
  BOOL cont;
};

// The state of one job, kept between calls of the page procedure and reset at STARTDOC.
struct Page {
  HFONT oldFont;
  // perLine counts characters of average width; the other measures here are in device units.
  int charWidth, lineHeight, perLine, bodyTop, bodyEnd;
  // Belongs to the item in at. Moving at to another item requires LoadText, or positions would
  // refer to the wrong text.
  std::string text;
  // at advances with each body line, while start stays where the page began so that its top band
  // can return there.
  Place at, start;
  // The depth printed at the left edge: that of the first selected item when a selection is
  // printed, otherwise 0.
  int baseDepth;
  int header;     // 0 pending, 1 the blank line after it, 2 body
  int footer;     // 0 body, 1 the blank line before it, 2 done
  int page;
  BOOL finished;  // no item is left: blank lines up to the footer, then the end
  BOOL tooLarge;  // the page holds no body line in this font
} g_page;

int Indent() { return g_settings.indent > 0 ? g_settings.indent : 2; }

void LoadText(Place* p) {
  g_page.text.clear();
  if (!p->item || p->item == OutlDocRoot()) return;
  WORD labelLen = 0, valueLen = 0;
  int depth = 0;
  g_page.text = OutlGetItemLabel(p->item, &labelLen, &depth, nullptr);
  const char* value = AttrGetItemValueText(p->item, ATTR_OWN, FALSE, &valueLen);
  // The value follows the label after one space, which is why continuation lines are indented by
  // labelLen + 1.
  if (value && valueLen) g_page.text += " " + std::string(value, valueLen);
  p->labelLen = labelLen;
  // With a base depth of 3, an item at depth 5 gets level 2. A selected item higher up than the
  // first one would go negative, so it is held at 0.
  p->level = std::max(0, depth - g_page.baseDepth);
}

// Applies to the printing of the whole outline. NextItem does not consult it for a selection,
// where the user has picked the lines.
BOOL Skipped(HITEM item) {
  return (g_settings.codeOnly && !OutlHasStatementFrom(item)) ||
         (!g_settings.displayAttributes && OutlInSettingsGroup(item));
}

HITEM NextItem(HITEM from) {
  // A selection is followed through the displayed lines, the whole outline through the tree, so
  // that collapsed items are printed as well. Either way 0 means the end.
  if (g_settings.selectionOnly) {
    HITEM h = OutlNextDisplayLine(from);
    while (h && !OutlIsSelected(h)) h = OutlNextDisplayLine(h);
    return h;
  }
  HITEM h = OutlNextInTreeRaw(from);
  while (h && Skipped(h)) h = OutlNextInTreeRaw(h);
  return h;
}

void Out(HDC hdc, int indent, int y, const char* text, int len, int boldLen) {
  int x = indent * g_page.charWidth;
  if (boldLen > 0 && g_settings.bold) {
    // The label can be longer than this line, so the bold part is limited to what the line holds.
    boldLen = std::min(boldLen, len);
    SelectObject(hdc, g_settings.bold);
    TextOut(hdc, x, y, text, boldLen);
    if (g_textHook) g_textHook(x, y, text, boldLen, TRUE);
    SIZE ext = {0, 0};
    // Measured while the bold font is still selected, since the rest of the line must start where
    // the bold text ends.
    GetTextExtentPoint(hdc, text, boldLen, &ext);
    SelectObject(hdc, g_settings.font);
    x += ext.cx;
    text += boldLen;
    len -= boldLen;
    if (len <= 0) return;
  }
  TextOut(hdc, x, y, text, len);
  if (g_textHook) g_textHook(x, y, text, len, FALSE);
}

void OutTitle(HDC hdc, int y, const char* title, UINT fallbackId, const char* fallback) {
  char buf[1000];
  // An empty title prints the default one, so a page has a header and a footer in any case.
  std::string t = *title ? std::string(title) : Str(fallbackId, fallback);
  int n = PrnExpandTitle(buf, sizeof buf, t.c_str(), g_page.page);
  Out(hdc, 0, y, buf, n, 0);
}

// The next line of the current item's text: what it takes and where the rest starts.
void BodyLine(HDC hdc, int y) {
  Place& a = g_page.at;
  if (g_page.finished) return;
  // The root carries no text, so starting the job there makes the first body line fetch the first
  // item. An item without text still uses up a line: nothing is drawn, and the next call moves on.
  if (a.item == OutlDocRoot() || a.pos >= (int)g_page.text.size()) {
    HITEM next = NextItem(a.item);
    if (!next) {
      g_page.finished = TRUE;
      return;
    }
    a = Place{next, 0, 0, 0, 0, FALSE};
    LoadText(&a);
  }
  // Later lines of an item hang past its label. With an indent of 2, level 3 and a label of 5
  // characters, the first line starts at column 6 and the others at 12.
  int indent = Indent() * a.level + (a.cont ? a.labelLen + 1 : 0);
  if (indent > g_page.perLine - kMinRoom) indent = 0;
  // At least one character a line, so that a font wider than the page still moves on.
  int room = std::max(1, g_page.perLine - indent);
  const std::string& t = g_page.text;
  int from = a.pos, end = (int)t.size();
  int cr = from;
  while (cr < end && cr - from < room && t[cr] != '\r') cr++;
  int take, next;
  // The return may stand right after a line that fills the room exactly; taking it along here
  // avoids an empty line after that one. A line feed behind it is skipped too.
  if (cr < end && t[cr] == '\r' && cr - from <= room) {
    take = cr - from;
    next = cr + 1 + (cr + 1 < end && t[cr + 1] == '\n');
  } else if (end - from <= room) {
    take = end - from;
    next = end;
  } else {
    int space = -1;
    // Looks back for the last space that fits. In "alpha beta gamma" with room for 8, the space at
    // 5 is found, "alpha" is printed and the next line starts at "beta".
    for (int i = from + room - 1; i > from; i--)
      if (t[i] == ' ') {
        space = i;
        break;
      }
    // A space just past the room means the last word fits entirely. With room for 10 the same text
    // prints "alpha beta".
    if (t[from + room] == ' ') space = from + room;
    if (space > from) {
      take = space - from;
      next = space;
      while (next < end && t[next] == ' ') next++;
    } else {
      // A word longer than the line is cut at the edge.
      take = room;
      next = from + room;
    }
  }
  int boldLen = !a.cont && g_settings.boldKeywords ? a.labelLen : 0;
  if (take > 0) Out(hdc, indent, y, t.c_str() + from, take, boldLen);
  a.pos = next;
  a.cont = TRUE;
  // Knowing now that nothing follows lets the last page end with its footer.
  if (a.pos >= end && !NextItem(a.item)) g_page.finished = TRUE;
}

BOOL Band(HDC hdc, const RECT* band) {
  Page& g = g_page;
  // A top band puts the place and title states back to the page's start. The text has to be loaded
  // again too, because it may belong to an item further down. On the first page start is the root,
  // and STARTDOC has already set this state.
  if (band->top == 0 && g.start.item && g.start.item != OutlDocRoot()) {
    g.at = g.start;
    LoadText(&g.at);
    g.at.pos = g.start.pos;
    g.at.cont = g.start.cont;
    g.header = 0;
    g.footer = 0;
  }
  // FALSE ends the job before anything is drawn when the font leaves too little room.
  if (!g.at.item || g.tooLarge) return FALSE;
  int lh = g.lineHeight;
  // The band's top is rounded down to a whole line: 250 with lines of 40 gives 240. bodyTop is
  // itself a multiple of the line height, so the lines of all bands share one grid.
  int y = std::max(band->top / lh * lh, g.bodyTop);
  // Each line is either title, blank or body. With bodyTop 80, bodyEnd 400 and lines of 40, the
  // header is at 80, a blank at 120, body lines from 160 to 280, a blank at 320 and the footer at
  // 360. Once no item is left, the remaining body lines stay empty.
  for (; y < band->bottom && y < g.bodyEnd; y += lh) {
    if (g.header == 0) {
      OutTitle(hdc, y, g_settings.header, kHeaderDefault, "      %A            %D %T");
      g.header = 1;
    } else if (g.header == 1) {
      g.header = 2;
    } else if (g.footer == 0 && y >= g.bodyEnd - 2 * lh) {
      g.footer = 1;
    } else if (g.footer == 1) {
      OutTitle(hdc, y, g_settings.footer, kFooterDefault, "%A Page %P");
      g.footer = 2;
    } else if (g.footer == 0) {
      BodyLine(hdc, y);
    }
  }
  // The job goes on until the last item and the footer below it have both been printed.
  return !(g.finished && g.footer == 2);
}

}  // namespace

OedPrintSettings& OedPrintSettingsState() { return g_settings; }
void OedSetPrintTextHook(void (*hook)(int, int, const char*, int, BOOL)) { g_textHook = hook; }
void OedSetPrintClock(void (*now)(DateParts*)) { g_clock = now; }

void OedFreePrintFonts() {
  // Clearing each handle makes repeated calls harmless. That matters because Accept, the end of
  // the document and OedPrintOutline all call this.
  for (HFONT* f : {&g_settings.font, &g_settings.bold}) {
    if (*f) DeleteObject(*f);
    *f = 0;
  }
}

int PrnExpandTitle(char* buffer, int size, const char* title, int page) {
  if (size <= 0) return 0;
  std::string out;
  for (const char* p = title; *p; p++) {
    if (*p != '%') {
      out += *p;
      continue;
    }
    // A percent sign at the very end is dropped.
    if (!p[1]) break;
    char buf[16];
    switch (*++p) {
      case 'a': case 'A': out += AppFileTitle(); break;
      case 'd': case 'D': out += FormatNow("yyyy-MM-dd"); break;
      case 't': case 'T': out += FormatNow("hhhh:mm:ss"); break;
      case 'p': case 'P':
        snprintf(buf, sizeof buf, "%d", page);
        out += buf;
        break;
      // An unknown letter disappears together with its percent sign, so "%%" prints nothing.
      default: break;
    }
    // The buffer bounds the expansion, whatever the header holds.
    if ((int)out.size() >= size - 1) break;
  }
  int n = std::min((int)out.size(), size - 1);
  memcpy(buffer, out.data(), (size_t)n);
  buffer[n] = 0;
  return n;
}

BOOL PrnPrintOutlinePage(HDC hdc, int code, const RECT* rect) {
  Page& g = g_page;
  switch (code) {
    case STARTDOC: {
      g = Page();
      // The device's own font is kept for ENDDOC, which must put it back before the print fonts
      // are deleted.
      g.oldFont = (HFONT)SelectObject(hdc, g_settings.font);
      TEXTMETRIC tm;
      GetTextMetrics(hdc, &tm);
      g.charWidth = std::max(1, (int)tm.tmAveCharWidth);
      g.lineHeight = std::max(1, (int)(tm.tmHeight + tm.tmExternalLeading));
      // The average character width sets the line length, so with a proportional font the right
      // edge is approximate.
      g.perLine = (rect->right - rect->left) / g.charWidth;
      // A margin of 0 or less counts as 2 lines. Being whole lines, it keeps the body on the line
      // grid that Band uses.
      g.bodyTop = (g_settings.top > 0 ? g_settings.top : 2) * g.lineHeight;
      g.bodyEnd = rect->bottom - (g_settings.bottom > 0 ? g_settings.bottom : 2) * g.lineHeight;
      // Header, blank line, one body line, blank line and footer at the least, else no line would
      // ever be printed and the pages would not end.
      g.tooLarge = (g.bodyEnd - g.bodyTop) / g.lineHeight < 5;
      g.page = 1;
      g.at.item = OutlDocRoot();
      g.start = g.at;
      // Makes the first selected item start at the left edge however deep it lies in the outline.
      if (g_settings.selectionOnly)
        if (HITEM first = NextItem(OutlDocRoot())) g.baseDepth = OutlGetDepth(first);
      return TRUE;
    }
    case NEWFRAME:
      // Selected anew for each page and band, so that drawing does not depend on the device
      // keeping the font in between.
      SelectObject(hdc, g_settings.font);
      // The new page starts where the last one stopped, possibly in the middle of an item's text.
      g.start = g.at;
      g.header = 0;
      g.footer = 0;
      g.page++;
      return TRUE;
    case NEXTBAND:
      SelectObject(hdc, g_settings.font);
      return Band(hdc, rect);
    case ENDDOC:
      // The fonts may be deleted only after they are out of the device context, so this comes
      // before OedFreePrintFonts.
      if (g.oldFont) SelectObject(hdc, g.oldFont);
      g.text.clear();
      g.text.shrink_to_fit();
      OedFreePrintFonts();
      return TRUE;
  }
  return FALSE;
}

BOOL DLGPRINTOUTLINE(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      InitDialog(dlg);
      return TRUE;
    case WM_COMMAND:
      switch (wParam) {
        case kFace:
          if (HIWORD((DWORD)lParam) == CBN_SELCHANGE) FillSizes(dlg);
          return TRUE;
        case IDOK:
          // Closing with 1 is what OedPrintOutline takes as consent to print; cancelling closes
          // with 2. A refused font leaves the dialog open.
          if (Accept(dlg)) EndDialog(dlg, 1);
          return TRUE;
        case IDCANCEL:
          EndDialog(dlg, 2);
          return TRUE;
        case kHelpButton: {
          char file[32];
          if (!LoadString(KrnProgramInstance(), IDS_HELPFILE, file, sizeof file)) lstrcpy(file, "fdxide.hlp");
          WinHelp(dlg, file, HELP_CONTEXT, 10);
          return TRUE;
        }
      }
      break;
  }
  return FALSE;
}

void OedPrintOutline(HWND frame) {
  // A pending edit is committed first, so that the printout includes it. If that fails, nothing is
  // printed.
  if (!EdcCommitPendingEdit(TRUE)) return;
  if (DialogBox(KrnProgramInstance(), MAKEINTRESOURCE(10), frame, DLGPRINTOUTLINE) != 1) return;
  // Cleared here because a job that fails before STARTDOC would otherwise leave the flag of an
  // earlier job, and its message would appear again.
  g_page.tooLarge = FALSE;
  PrnRunJob(frame, PrnPrintOutlinePage);
  // A cancelled or failed job gets no end-of-job call: its fonts go here.
  OedFreePrintFonts();
  if (g_page.tooLarge) MsgBoxId(frame, 2012, MB_ICONEXCLAMATION);
}

void OedPrinterSetup(HWND frame) {
  char driver[81], device[81], port[81];
  VtrGetDefaultPrinter(driver, sizeof driver, device, sizeof device, port, sizeof port);
  // Nothing in the returned block is used here, so it is just freed.
  if (HGLOBAL chosen = VtrPrinterSetup(frame, driver, device, port)) GlobalFree(chosen);
}
