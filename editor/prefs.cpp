// The Preferences dialog: filling it from the settings, the face and size lists, each colour
// palette shown only while its combo says "Color", and OK, which checks every field before it
// writes any and then tells every window that the settings changed. The command dispatcher
// opens it.
#include "editor/prefs.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "editor/edc.h"
#include "editor/inc.h"
#include "editor/oed.h"
#include "editor/view.h"
#include "fed/palette.h"
#include "platform/win/controls/controls.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/gdi/gdi.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/kernel/resource.h"
#include "platform/win/user/user.h"
#include "resources/fdxids.h"
#include "shell/geometry.h"
#include "shell/msgbox.h"
#include "shell/prefs.h"

namespace {
enum : int {
  kNewApp = 2001, kAppExt = 2002, kFace = 2004, kSize = 2005, kInterval = 2006, kIncCheck = 2007,
  kIncPath = 2009, kBreakCombo = 2012, kIncCombo = 2013, kBreakPalette = 2014, kIncPalette = 2015,
};
constexpr UINT kMsgInvalidFile = 2003, kMsgNoFont = 2406, kMsgBadSeconds = 2409;
constexpr UINT kHelpContext = 20, kHelpMessage = 0x83FF;
constexpr int kIntervalLength = 19, kFaceBytes = 40;
const int kStandardSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

// Set through OedSetFontMaker. While it is null OedMakeFont returns 0, and Apply then refuses any
// face that is selected.
HFONT (*g_fontMaker)(HDC, LPCSTR, int);

// A string that cannot be loaded comes back empty, and a long one is cut to what 255 characters
// hold.
std::string Str(UINT id) {
  char text[256];
  if (!LoadString(KrnProgramInstance(), id, text, sizeof text)) text[0] = 0;
  return text;
}

std::string ItemText(HWND dlg, int id) {
  char text[320];
  GetDlgItemText(dlg, id, text, sizeof text);
  return text;
}

// Reads the selected list entry, and gives an empty string when nothing is selected. FillSizes and
// Apply take that empty string to mean that no face is chosen.
std::string ComboText(HWND dlg, int id) {
  HWND combo = GetDlgItem(dlg, id);
  LRESULT sel = SendMessage(combo, CB_GETCURSEL, 0, 0);
  if (sel < 0) return "";
  char text[128] = "";
  SendMessage(combo, CB_GETLBTEXT, (WPARAM)sel, (LPARAM)text);
  return text;
}

// The search starts at -1, so it covers the whole list, and it ignores case. A text that is not
// listed falls back to the first entry; on an empty list there is nothing to select.
void SelectOrFirst(HWND combo, LPCSTR text) {
  LRESULT at = SendMessage(combo, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)text);
  SendMessage(combo, CB_SETCURSEL, at < 0 ? 0 : (WPARAM)at, 0);
}

// The point size comes from the height without internal leading, rounded to the nearest point. At
// 96 pixels an inch, a height of 16 with 3 of leading gives (13 * 72 + 48) / 96 = 10. The old font
// goes back into dc before returning, so the caller may delete the one it passed.
int PointsOf(HDC dc, HFONT font) {
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  int lp = GetDeviceCaps(dc, LOGPIXELSY);
  return lp ? ((tm.tmHeight - tm.tmInternalLeading) * 72 + lp / 2) / lp : 0;
}

bool IsSystemFace(const std::string& face) {
  return !lstrcmpi(face.c_str(), Str(IDS_FONTSYSTEM).c_str()) || !lstrcmpi(face.c_str(), Str(IDS_FONTSYSFIXED).c_str());
}

// Returning 1 keeps the enumeration going. A face already in the list is skipped, and meeting the
// system face adds the fixed variant first, since both entries stand for stock fonts that
// FillSizes handles apart from the enumerated ones.
int AddFace(const LOGFONT* lf, const TEXTMETRIC*, int, LPARAM lp) {
  HWND combo = (HWND)lp;
  if (SendMessage(combo, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)lf->lfFaceName) >= 0) return 1;
  if (!lstrcmpi(lf->lfFaceName, Str(IDS_FONTSYSTEM).c_str()))
    SendMessage(combo, CB_ADDSTRING, 0, (LPARAM)Str(IDS_FONTSYSFIXED).c_str());
  SendMessage(combo, CB_ADDSTRING, 0, (LPARAM)lf->lfFaceName);
  return 1;
}

// What AddSize needs from FillSizes, passed through the LPARAM of EnumFonts. AddSize sets scalable
// to report that the face has no fixed list of sizes.
struct Sizes {
  HWND combo;
  HDC dc;
  bool scalable;
};
int AddSize(const LOGFONT*, const TEXTMETRIC* tm, int type, LPARAM lp) {
  Sizes* s = (Sizes*)lp;
  // An outline or vector face can be made in any size, so one such font settles the matter and
  // returning 0 stops the enumeration.
  if (type & 4 /* TRUETYPE_FONTTYPE */ || (tm->tmPitchAndFamily & TMPF_VECTOR)) {
    s->scalable = true;
    return 0;
  }
  int logPixels = GetDeviceCaps(s->dc, LOGPIXELSY);
  int points = logPixels ? ((tm->tmHeight - tm->tmInternalLeading) * 72 + logPixels / 2) / logPixels : 0;
  char text[16];
  snprintf(text, sizeof text, "%d", points);
  // Different pixel heights can round to the same point size, so a size is added once, and a size
  // of 0 is left out.
  if (points > 0 && SendMessage(s->combo, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)text) < 0)
    SendMessage(s->combo, CB_ADDSTRING, 0, (LPARAM)text);
  return 1;
}

HFONT MakeFont(HDC dc, const std::string& face, int points) {
  return OedMakeFont(dc, face.c_str(), points);
}

// The sizes of the chosen face, and the size the face gives by default selected.
void FillSizes(HWND dlg) {
  HWND sizes = GetDlgItem(dlg, kSize);
  SendMessage(sizes, CB_RESETCONTENT, 0, 0);
  std::string face = ComboText(dlg, kFace);
  // With no face selected the size list stays empty, and Apply then leaves the stored font setting
  // alone.
  if (face.empty()) return;
  HDC dc = GetDC(0);
  char text[16];
  if (IsSystemFace(face)) {
    bool fixed = !lstrcmpi(face.c_str(), Str(IDS_FONTSYSFIXED).c_str());
    snprintf(text, sizeof text, "%d", PointsOf(dc, (HFONT)GetStockObject(fixed ? SYSTEM_FIXED_FONT : SYSTEM_FONT)));
    SendMessage(sizes, CB_ADDSTRING, 0, (LPARAM)text);
  } else {
    Sizes s{sizes, dc, false};
    EnumFonts(dc, face.c_str(), AddSize, (LPARAM)&s);
    // Clearing the list again drops sizes that were added before a scalable font turned up. A face
    // that reported no sizes gets the standard list as well.
    if (s.scalable || SendMessage(sizes, CB_GETCOUNT, 0, 0) <= 0) {
      SendMessage(sizes, CB_RESETCONTENT, 0, 0);
      for (int p : kStandardSizes) {
        snprintf(text, sizeof text, "%d", p);
        SendMessage(sizes, CB_ADDSTRING, 0, (LPARAM)text);
      }
    }
  }
  text[0] = 0;
  // Asking for 0 points yields the face's default font, which is measured to find the entry to
  // select. A default that is not listed, such as 13 among the standard sizes, selects the first
  // entry.
  if (HFONT font = MakeFont(dc, face, 0)) {
    snprintf(text, sizeof text, "%d", PointsOf(dc, font));
    DeleteObject(font);
  }
  ReleaseDC(0, dc);
  SelectOrFirst(sizes, text);
}

// Each palette is shown only while its combo says "Color".
void ShowPalettes(HWND dlg) {
  // InitDialog fills both combos from the same string resources, so an exact comparison with this
  // one is enough, whatever the language of the text.
  std::string color = Str(IDS_ENH_COLOR);
  ShowWindow(GetDlgItem(dlg, kBreakPalette), ComboText(dlg, kBreakCombo) == color ? SW_SHOW : SW_HIDE);
  ShowWindow(GetDlgItem(dlg, kIncPalette), ComboText(dlg, kIncCombo) == color ? SW_SHOW : SW_HIDE);
}

void InitDialog(HWND dlg) {
  char text[320];
  // 1. The NewApp template and the extension.
  SendDlgItemMessage(dlg, kNewApp, EM_LIMITTEXT, EdcPrefFieldLength(IDS_KEY_NEWAPP) - 1, 0);
  // One less than the field length leaves room for the terminating null.
  SendDlgItemMessage(dlg, kAppExt, EM_LIMITTEXT, EdcPrefFieldLength(IDS_KEY_APPEXT) - 1, 0);
  PrfGetString(IDS_KEY_NEWAPP, text);
  SetDlgItemText(dlg, kNewApp, text);
  PrfGetString(IDS_KEY_APPEXT, text);
  SetDlgItemText(dlg, kAppExt, text);
  // 2. The faces, the outline font's face and its size in points.
  HWND faces = GetDlgItem(dlg, kFace);
  HDC dc = GetDC(0);
  EnumFontFamilies(dc, nullptr, AddFace, (LPARAM)faces);
  // With no outline font made yet, the system font stands in, so there is a face and size to show.
  HFONT font = OedDisplayState().font ? OedDisplayState().font : (HFONT)GetStockObject(SYSTEM_FONT);
  HGDIOBJ old = SelectObject(dc, font);
  char face[kFaceBytes] = "";
  GetTextFace(dc, sizeof face, face);
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  int points = PointsOf(dc, font);
  ReleaseDC(0, dc);
  std::string shown = face;
  // TMPF_FIXED_PITCH is set for variable pitch fonts, despite its name. A clear bit on the system
  // face therefore means the fixed one, which the list shows under its own name.
  if (!lstrcmpi(face, Str(IDS_FONTSYSTEM).c_str()) && !(tm.tmPitchAndFamily & TMPF_FIXED_PITCH))
    shown = Str(IDS_FONTSYSFIXED);
  SelectOrFirst(faces, shown.c_str());
  // FillSizes reads the face just selected and selects that face's default size. The size in use
  // must be selected after it, or the default would replace it.
  FillSizes(dlg);
  snprintf(text, sizeof text, "%d", points);
  SelectOrFirst(GetDlgItem(dlg, kSize), text);
  // 3. The interval in seconds.
  SendDlgItemMessage(dlg, kInterval, EM_LIMITTEXT, kIntervalLength, 0);
  OedFormatInterval(PrfGetInt(IDS_KEY_SLOWANIMATE), text, sizeof text);
  SetDlgItemText(dlg, kInterval, text);
  // 4. The include options.
  CheckDlgButton(dlg, kIncCheck, PrfGetInt(IDS_KEY_INCCHECK) ? 1 : 0);
  SendDlgItemMessage(dlg, kIncPath, EM_LIMITTEXT, EdcPrefFieldLength(IDS_KEY_INCPATH) - 1, 0);
  PrfGetString(IDS_KEY_INCPATH, text);
  SetDlgItemText(dlg, kIncPath, text);
  // 5. The enhancements and their palettes.
  COLORREF colors[kPrefPaletteColors];
  for (int i = 0; i < kPrefPaletteColors; i++) colors[i] = OedPrefPaletteColor(i);
  struct Row {
    int combo, palette;
    UINT nameKey, colorKey;
  };
  for (Row r : {Row{kBreakCombo, kBreakPalette, IDS_KEY_BREAKENHANCE, IDS_KEY_BREAKCOLOR},
                Row{kIncCombo, kIncPalette, IDS_KEY_INCENHANCE, IDS_KEY_INCCOLOR}}) {
    HWND combo = GetDlgItem(dlg, r.combo);
    // The loop relies on the enhancement strings having consecutive ids from none to underline.
    for (UINT id = IDS_ENH_NONE; id <= IDS_ENH_UNDERLINE; id++)
      SendMessage(combo, CB_ADDSTRING, 0, (LPARAM)Str(id).c_str());
    PrfGetString(r.nameKey, text);
    SelectOrFirst(combo, text);
    HWND palette = GetDlgItem(dlg, r.palette);
    // The palette control takes over the block when it accepts the message. A refused block still
    // belongs to this code and is freed here.
    if (HGLOBAL block = FedPaletteMakeColors(kPrefPaletteColors, 1, colors))
      if (!SendMessage(palette, PAL_SETCOLORS, block, 0)) GlobalFree(block);
    SendMessage(palette, PAL_SETSEL, (WPARAM)PrfGetInt(r.colorKey), 0);
  }
  // Comes last because it reads the combo selections made in the loop above.
  ShowPalettes(dlg);
}

// The focus moves after the message box has closed, to the field that has to be corrected. The
// caller returns FALSE, which keeps the dialog open.
void Refuse(HWND dlg, int focus, UINT id, const std::string& arg) {
  MsgBoxId(dlg, id, MB_OK | MB_ICONEXCLAMATION, arg.c_str());
  SetFocus(GetDlgItem(dlg, focus));
}

// Checks every field, then writes them all: a refused field leaves every setting as it was.
BOOL Apply(HWND dlg) {
  std::string interval = ItemText(dlg, kInterval);
  LONG ms = 0;
  // The parsed number serves the check alone: what is written further down is the text as the user
  // typed it.
  if (!WobParseFixed(&ms, interval.c_str(), 3) || ms < 0) {
    Refuse(dlg, kInterval, kMsgBadSeconds, interval);
    return FALSE;
  }
  std::string face = ComboText(dlg, kFace), fontSetting;
  if (!face.empty()) {
    std::string size = ComboText(dlg, kSize);
    int points = 0;
    fontSetting = face;
    if (!size.empty()) {
      sscanf(size.c_str(), "%d", &points);
      fontSetting += ", " + size;
    }
    HDC dc = GetDC(0);
    // A trial font, made to prove that the face and size work before they are stored. Without a
    // size, points stays 0 and the setting holds the face alone; otherwise it reads like "Arial,
    // 10".
    HFONT font = MakeFont(dc, face, points);
    ReleaseDC(0, dc);
    if (!font) {
      Refuse(dlg, kFace, kMsgNoFont, face);
      return FALSE;
    }
    DeleteObject(font);   // stock fonts ignore it
  }
  std::string newApp = ItemText(dlg, kNewApp);
  if (!OedIsValidFileName(newApp.c_str())) {
    Refuse(dlg, kNewApp, kMsgInvalidFile, newApp);
    return FALSE;
  }
  std::string path = ItemText(dlg, kIncPath);
  if (!IncValidateIncludePath(path.c_str())) {
    // A range from 0 to -1 selects the whole path, ready to be typed over.
    SendDlgItemMessage(dlg, kIncPath, EM_SETSEL, 0, MAKELONG(0, -1));
    SetFocus(GetDlgItem(dlg, kIncPath));
    return FALSE;
  }
  // All checks have passed by here, and nothing below returns early, so the settings are written
  // together.
  HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
  EdcWriteProfileString(IDS_KEY_BREAKENHANCE, ComboText(dlg, kBreakCombo).c_str());
  EdcWriteProfileString(IDS_KEY_INCENHANCE, ComboText(dlg, kIncCombo).c_str());
  EdcWriteProfileInt(IDS_KEY_INCCOLOR, (int)SendDlgItemMessage(dlg, kIncPalette, PAL_GETSEL, 0, 0));
  EdcWriteProfileInt(IDS_KEY_BREAKCOLOR, (int)SendDlgItemMessage(dlg, kBreakPalette, PAL_GETSEL, 0, 0));
  EdcWriteProfileString(IDS_KEY_NEWAPP, newApp.c_str());
  EdcWriteProfileString(IDS_KEY_APPEXT, ItemText(dlg, kAppExt).c_str());
  EdcWriteProfileString(IDS_KEY_SLOWANIMATE, interval.c_str());
  if (!fontSetting.empty()) EdcWriteProfileString(IDS_KEY_OUTLINEFONT, fontSetting.c_str());
  EdcWriteProfileInt(IDS_KEY_INCCHECK, IsDlgButtonChecked(dlg, kIncCheck) ? 1 : 0);
  EdcWriteProfileString(IDS_KEY_INCPATH, path.c_str());
  SetCursor(old);
  // Sent after the last write, so a window that reads its settings again in response finds the new
  // values. SendMessage waits for the windows to answer before the dialog closes.
  SendMessage(HWND_BROADCAST, WM_WININICHANGE, 0, (LPARAM)MsgProductName());
  return TRUE;
}
}  // namespace

void OedSetFontMaker(HFONT (*fn)(HDC, LPCSTR, int)) { g_fontMaker = fn; }
HFONT OedMakeFont(HDC dc, LPCSTR face, int points) { return g_fontMaker ? g_fontMaker(dc, face, points) : 0; }

COLORREF OedPrefPaletteColor(int index) {
  // The highlight colours of the views, then black.
  return index >= 0 && index < kPrefPaletteColors - 1 ? OedEnhanceColor(index) : 0;
}

// The remainder is padded to three digits, so 1050 becomes "1.050" and not "1.50".
void OedFormatInterval(int ms, char* buf, int size) {
  snprintf(buf, size, "%d.%03d", ms / 1000, ms % 1000);
}

// Null is refused but an empty name is accepted. Separators and colons inside the name are
// allowed, so a full path passes, but one at the end would name a directory or drive and is
// refused. The unsigned cast keeps characters above 127 from counting as control characters.
BOOL OedIsValidFileName(LPCSTR name) {
  if (!name) return FALSE;
  size_t n = strlen(name);
  if (!n) return TRUE;
  if (name[n - 1] == '\\' || name[n - 1] == '/' || name[n - 1] == ':') return FALSE;
  for (const char* p = name; *p; p++)
    if ((unsigned char)*p < 32 || strchr("*?\"<>|", *p)) return FALSE;
  return TRUE;
}

// The control id is the whole of wParam and the notification code is the high word of lParam. When
// Apply refuses a field the dialog stays open.
BOOL OEDDLGFNPREFERENCES(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      InitDialog(dlg);
      return TRUE;
    case WM_COMMAND:
      switch (wParam) {
        case kFace:
          if (HIWORD(lParam) == CBN_SELCHANGE) FillSizes(dlg);
          return TRUE;
        case kBreakCombo:
        case kIncCombo:
          if (HIWORD(lParam) == CBN_SELCHANGE) ShowPalettes(dlg);
          return TRUE;
        case IDOK:
          if (Apply(dlg)) EndDialog(dlg, IDOK);
          return TRUE;
        case IDCANCEL:
          EndDialog(dlg, IDCANCEL);
          return TRUE;
      }
      return FALSE;
    case kHelpMessage:
      // lParam carries the function to call with the help command and context; when it is null the
      // message is just acknowledged.
      if (lParam) ((BOOL(*)(UINT, DWORD))lParam)(HELP_CONTEXT, kHelpContext);
      return TRUE;
  }
  return FALSE;
}

int OedPreferences(HWND owner) {
  return DialogBox(KrnProgramInstance(), MAKEINTRESOURCE(20), owner, OEDDLGFNPREFERENCES);
}
