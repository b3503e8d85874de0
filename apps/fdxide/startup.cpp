// Start-up and shut-down of the IDE: WinMain, MaiStartup with MaiLoadAccelerators,
// MaiInitInstance, MaiRegisterClasses and MaiCreateFrameWindows in their order, the shared
// display objects and fonts of the outline views, and MaiShutdown freeing what start-up made.
// Owns the program-wide state of the shell (texts, tables, menus, fonts, brushes, value area).
// Subsystems that are not part of the program yet are left out where their calls stand.
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "apps/fdxide/cmdline.h"
#include "apps/fdxide/mai.h"
#include "appfile/appfile.h"
#include "appfile/convert.h"
#include "outline/segcompress.h"
#include "appfile/textread.h"
#include "builtins/outlines.h"
#include "builtins/edit.h"
#include "builtins/print.h"
#include "builtins/reports.h"
#include "builtins/fieldtests.h"
#include "builtins/listbox.h"
#include "builtins/table.h"
#include "builtins/sysui.h"
#include "builtins/window.h"
#include "compiler/compiler.h"
#include "compiler/driver.h"
#include "compiler/syscat.h"
#include "compiler/symtab.h"
#include "editor/classdlg.h"
#include "editor/dbbrowser.h"
#include "editor/debug.h"
#include "editor/chooser.h"
#include "editor/designwin.h"
#include "editor/toolsbox.h"
#include "editor/edc.h"
#include "editor/edit.h"
#include "editor/run.h"
#include "editor/inc.h"
#include "editor/incdb.h"
#include "editor/include.h"
#include "editor/incfile.h"
#include "editor/objects.h"
#include "editor/oed.h"
#include "editor/options.h"
#include "editor/prefs.h"
#include "editor/status.h"
#include "editor/view.h"
#include "fed/designer.h"
#include "fed/designops.h"
#include "fed/fed.h"
#include "fed/menus.h"
#include "fed/picture.h"
#include "fed/taborder.h"
#include "fed/tools.h"
#include "fed/wob.h"
#include "fed/wspec.h"
#include "outline/attr.h"
#include "outline/doc.h"
#include "outline/indoc.h"
#include "outline/tree.h"
#include "outline/itype.h"
#include "outline/notify.h"
#include "outline/select.h"
#include "platform/fdxrun/fdxrun.h"
#include "platform/morven/morven.h"
#include "platform/pellix/pellix.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/gdi/gdi.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/kernel/resource.h"
#include "platform/win/menu/menu.h"
#include "platform/win/user/user.h"
#include "resources/fdxids.h"
#include "runtime/country.h"
#include "runtime/eval.h"
#include "runtime/format.h"
#include "runtime/exec.h"
#include "runtime/picnotation.h"
#include "runtime/strheap.h"
#include "runtime/usermode.h"
#include "runtime/winctl.h"
#include "table/table.h"
#include "shell/lowmem.h"
#include "shell/mem.h"
#include "shell/msgbox.h"
#include "shell/prefs.h"
#include "shell/print.h"
#include "sql/dbc.h"

namespace {

// A step of start-up failed without a message box of its own: say which on stderr.
BOOL Failed(const char* step) {
  fprintf(stderr, "fdxide: start-up failed: %s\n", step);
  return FALSE;
}

// Table and column windows count as engine windows.
WORD TableWindowKind(HWND hwnd) { return (WORD)TblGetWindowKind(hwnd); }

HINSTANCE g_instance;
HCURSOR g_cursorBefore;
BOOL g_doubleByte;

// The texts loaded at start-up, each into a buffer of its size.
struct StartupText {
  UINT id;
  char* buffer;
  int size;
};
char g_module[10], g_exeExt[5], g_product[15], g_untitled[20], g_noName[20], g_none[20],
    g_standard[20], g_helpFile[15], g_prompt[10], g_classDefault[14], g_classDefaultLc[16];
const StartupText kTexts[] = {
    {IDS_MODULE, g_module, 10},          {IDS_EXEEXT, g_exeExt, 5},
    {IDS_PRODUCT, g_product, 15},        {IDS_UNTITLED, g_untitled, 20},
    {IDS_NONAME, g_noName, 20},          {IDS_NONE, g_none, 20},
    {IDS_STANDARD, g_standard, 20},      {IDS_HELPFILE, g_helpFile, 15},
    {IDS_PROMPT, g_prompt, 10},          {IDS_CLASSDEFAULT, g_classDefault, 14},
    {IDS_CLASSDEFAULTLC, g_classDefaultLc, 16},
};

// The command line as given, parsed in place; the application's name (or database source)
// where the switches end.
std::string g_cmdText;
LPSTR g_cmdRest;

HACCEL g_accOutline, g_accEdito, g_accItemb;
HMENU g_menuOutline;
HICON g_icons[16];
UINT g_clipFormat;
int g_slowAnimate, g_grid, g_gridShow;
DWORD g_objectClient;
HGLOBAL g_itemTypes;
void* g_itemTypesData;
HGLOBAL g_countries;
HGLOBAL g_valueArea;
HWND g_frame, g_dialogMenu, g_popupHandler;
bool g_frameTookMenu;   // the frame destroys the outline menu with itself

// Screen metrics.
int g_charWidth, g_charHeight, g_charPoints, g_cxBorder, g_cyBorder;

// Shared display objects of the outline views.
HBRUSH g_brWindowText, g_brWindow, g_brRed, g_brGreen, g_brDesktop;
HPEN g_penText1, g_penText2, g_penRed, g_penGreen;

// Fonts of the outline display.
HFONT g_outlineFont, g_helvFont, g_custFont, g_custBold;
HFONT g_includedFont, g_breakFont, g_bothFont, g_helvIncludedFont;
COLORREF g_includedColour, g_breakColour;
int g_outlineWidth, g_outlineLine, g_outlineLeading, g_tabWidth, g_helvWidth, g_helvLine;
int g_custWidth, g_custLine, g_custLeading;
LOGFONT g_outlineLogFont;

// Bullets, indexed as the views draw them: 16 x (has a displayed child: filled) + 8 x (breakpoint
// colour) + 4 x (included colour) + (selected: inverted); the chooser buttons beside them.
HDC g_bulletDC;
HBITMAP g_bullets[kOedBullets];
HBITMAP g_chooser[kOedChooserBitmaps];
HGDIOBJ g_bulletOld;
HBITMAP g_toolUp, g_toolDown;

// Cursors and bitmaps from the resources.
HCURSOR g_cursors[4];
const int kBitmapIds[] = {100, 104, 105, 106, 107, 108, 109, 110, 111,
                          113, 114, 115, 116, 120, 121, 122, 123, 124};
constexpr int kBitmapCount = sizeof kBitmapIds / sizeof kBitmapIds[0];
HBITMAP g_bitmaps[kBitmapCount];

// The arrange bitmaps among them, by command: Align 910-915 are 104-109, Even Spacing 916-917
// are 110-111, Equal Sizing 919-921 are 113-115.
HBITMAP ArrangeBitmap(UINT command) {
  int id = command >= 910 && command <= 917 ? 104 + (int)(command - 910)
         : command >= 919 && command <= 921 ? 113 + (int)(command - 919) : 0;
  for (int i = 0; i < kBitmapCount; i++)
    if (kBitmapIds[i] == id) return g_bitmaps[i];
  return 0;
}

BOOL ScreenMetrics() {
  HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
  if (!ic) return Failed("display information context");
  TEXTMETRIC tm;
  HGDIOBJ old = SelectObject(ic, GetStockObject(SYSTEM_FONT));
  GetTextMetrics(ic, &tm);
  g_charWidth = tm.tmAveCharWidth;
  g_charHeight = tm.tmHeight;
  int logPixels = GetDeviceCaps(ic, LOGPIXELSY);
  g_charPoints = logPixels ? ((tm.tmHeight - tm.tmInternalLeading) * 72 + logPixels / 2) / logPixels : 0;
  SelectObject(ic, old);
  DeleteDC(ic);
  g_cxBorder = GetSystemMetrics(SM_CXBORDER);
  g_cyBorder = GetSystemMetrics(SM_CYBORDER);
  return TRUE;
}

BOOL CreateGdiObjects() {
  g_brWindowText = CreateSolidBrush(GetSysColor(COLOR_WINDOWTEXT));
  g_brWindow = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
  g_brRed = CreateSolidBrush(0x0000FF);
  g_brGreen = CreateSolidBrush(0x00FF00);
  g_brDesktop = CreateSolidBrush(GetSysColor(COLOR_BACKGROUND));
  g_penText1 = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWTEXT));
  g_penText2 = CreatePen(PS_SOLID, 2, GetSysColor(COLOR_WINDOWTEXT));
  g_penRed = CreatePen(PS_SOLID, 1, 0x0000FF);
  g_penGreen = CreatePen(PS_SOLID, 1, 0x00FF00);
  return g_brWindowText && g_brWindow && g_brRed && g_brGreen && g_brDesktop && g_penText1 &&
         g_penText2 && g_penRed && g_penGreen;
}

template <typename H>
void Delete(H& h) {
  if (h) DeleteObject(h);
  h = 0;
}

void DeleteGdiObjects() {
  Delete(g_brWindowText);
  Delete(g_brWindow);
  Delete(g_brRed);
  Delete(g_brGreen);
  Delete(g_brDesktop);
  Delete(g_penText1);
  Delete(g_penText2);
  Delete(g_penRed);
  Delete(g_penGreen);
}

HFONT StockSystemFont() { return (HFONT)GetStockObject(SYSTEM_FONT); }
bool IsStock(HFONT f) {
  return f == (HFONT)GetStockObject(SYSTEM_FONT) || f == (HFONT)GetStockObject(SYSTEM_FIXED_FONT);
}
void DeleteFont(HFONT& f) {
  if (f && !IsStock(f)) DeleteObject(f);
  f = 0;
}

// A font of a face and point size for a DC; the faces "System" and "System (Fixed)" give the
// system fonts at their default size.
HFONT CreateFontByFace(HDC dc, LPCSTR face, int points) {
  char sysVar[40] = "System", sysFixed[40] = "System (Fixed)";
  LoadString(g_instance, IDS_FONTSYSTEM, sysVar, sizeof sysVar);
  LoadString(g_instance, IDS_FONTSYSFIXED, sysFixed, sizeof sysFixed);
  if (!lstrcmpi(face, sysVar)) return (HFONT)GetStockObject(SYSTEM_FONT);
  if (!lstrcmpi(face, sysFixed)) return (HFONT)GetStockObject(SYSTEM_FIXED_FONT);
  int height = -((points * GetDeviceCaps(dc, LOGPIXELSY) + 36) / 72);
  return CreateFont(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, face);
}

void Measure(HFONT font, int* width, int* line, int* leading) {
  HDC dc = GetDC(0);
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRIC tm;
  int w = WobGetAvgCharWidth(&tm, dc);
  if (width) *width = w;
  if (line) *line = tm.tmHeight + tm.tmExternalLeading;
  if (leading) *leading = tm.tmExternalLeading;
  SelectObject(dc, old);
  ReleaseDC(0, dc);
}

void DeleteBullets() {
  if (g_bulletDC) {
    SelectObject(g_bulletDC, g_bulletOld);
    DeleteDC(g_bulletDC);
    g_bulletDC = 0;
  }
  g_bulletOld = 0;
  for (HBITMAP& b : g_bullets) Delete(b);
  for (HBITMAP& b : g_chooser) Delete(b);
}

// The views read the shell's display objects through one record.
void PublishDisplay() {
  OedDisplay& d = OedDisplayState();
  d.charWidth = g_outlineWidth ? g_outlineWidth : 8;
  d.lineHeight = g_outlineLine ? g_outlineLine : 16;
  d.leading = g_outlineLeading;
  d.tabWidth = g_tabWidth ? g_tabWidth : 8 * d.charWidth;
  d.windowBrush = g_brWindow;
  d.windowColour = GetSysColor(COLOR_WINDOW);
  d.textColour = GetSysColor(COLOR_WINDOWTEXT);
  d.font = g_outlineFont;
  d.includedFont = g_includedFont;
  d.breakFont = g_breakFont;
  d.bothFont = g_bothFont;
  d.includedColour = g_includedColour;
  d.breakColour = g_breakColour;
  for (int i = 0; i < kOedBullets; i++) d.bullets[i] = g_bullets[i];
  for (int i = 0; i < kOedChooserBitmaps; i++) d.chooser[i] = g_chooser[i];
  d.chooserWidth = 2 * d.charWidth;
  d.chooserCell = 2 * d.charWidth + d.charWidth / 2;
  for (int i = 0; i < kOedViewIcons; i++) d.viewIcons[i] = g_icons[i];
  d.arrowCursor = g_cursors[2];
  d.labelCursor = g_cursors[2];
  d.textCursor = g_cursors[3];
  d.toolUp = g_toolUp;
  d.toolDown = g_toolDown;
}

HBITMAP NewCell(HDC screen, int w, int h, COLORREF back) {
  HBITMAP bm = CreateCompatibleBitmap(screen, w, h);
  if (!bm) return 0;
  HGDIOBJ prev = SelectObject(g_bulletDC, bm);
  if (!g_bulletOld) g_bulletOld = prev;
  RECT rc = {0, 0, w, h};
  HBRUSH brush = CreateSolidBrush(back);
  FillRect(g_bulletDC, &rc, brush);
  DeleteObject(brush);
  return bm;
}

// The bullets: a diamond three average characters wide and one line high, filled for an item
// with children; and the chooser buttons: a small box with a down arrow.
BOOL RebuildBullets() {
  DeleteBullets();
  int cw = g_outlineWidth ? g_outlineWidth : 8;
  int w = 3 * cw, h = g_outlineLine ? g_outlineLine : 16;
  HDC screen = GetDC(0);
  g_bulletDC = CreateCompatibleDC(screen);
  BOOL ok = g_bulletDC != 0;
  COLORREF window = GetSysColor(COLOR_WINDOW), text = GetSysColor(COLOR_WINDOWTEXT);
  for (int i = 0; ok && i < kOedBullets; i++) {
    if ((i & 12) == 12) continue;   // included counts only without breakpoint
    COLORREF ink = (i & 8) ? g_breakColour : (i & 4) ? g_includedColour : text;
    if (!(g_bullets[i] = NewCell(screen, w, h, window))) {
      ok = FALSE;
      break;
    }
    bool filled = i & 16;
    HPEN pen = CreatePen(PS_SOLID, 1, ink);
    HBRUSH fill = filled ? CreateSolidBrush(ink) : (HBRUSH)GetStockObject(NULL_BRUSH);
    HGDIOBJ op = SelectObject(g_bulletDC, pen), ob = SelectObject(g_bulletDC, fill);
    int half = cw / 2;
    if (half < 3) half = 3;
    POINT pts[4] = {{w / 2, h / 2 - half}, {w / 2 + half, h / 2}, {w / 2, h / 2 + half},
                    {w / 2 - half, h / 2}};
    Polygon(g_bulletDC, pts, 4);
    SelectObject(g_bulletDC, op);
    SelectObject(g_bulletDC, ob);
    DeleteObject(pen);
    if (filled) DeleteObject(fill);
    if (i & 1) PatBlt(g_bulletDC, 0, 0, w, h, DSTINVERT);
  }
  int cwid = 2 * cw;
  for (int i = 0; ok && i < kOedChooserBitmaps; i++) {
    if (!(g_chooser[i] = NewCell(screen, cwid, h, window))) {
      ok = FALSE;
      break;
    }
    bool open = (i & 2) || i == 8;
    COLORREF ink = (i & 4) ? g_includedColour : text;
    RECT box = {1, 2, cwid - 1, h - 2};
    FillRect(g_bulletDC, &box, (HBRUSH)GetStockObject(open ? GRAY_BRUSH : LTGRAY_BRUSH));
    FrameRect(g_bulletDC, &box, (HBRUSH)GetStockObject(BLACK_BRUSH));
    HPEN pen = CreatePen(PS_SOLID, 1, ink);
    HGDIOBJ op = SelectObject(g_bulletDC, pen);
    for (int d = 0; d < 3; d++) {
      MoveTo(g_bulletDC, cwid / 2 - 3 + d, h / 2 - 1 + d);
      LineTo(g_bulletDC, cwid / 2 + 4 - d, h / 2 - 1 + d);
    }
    SelectObject(g_bulletDC, op);
    DeleteObject(pen);
    if (i & 1) PatBlt(g_bulletDC, 0, 0, cwid, h, DSTINVERT);
  }
  if (g_bulletDC && g_bulletOld) SelectObject(g_bulletDC, g_bulletOld);
  ReleaseDC(0, screen);
  PublishDisplay();
  return ok;
}

BOOL CreateOutlineFonts() {
  char face[40];
  PrfGetString(IDS_KEY_OUTLINEFONT, face);
  HDC dc = GetDC(0);
  HFONT font = face[0] ? CreateFontByFace(dc, face, PrfGetInt(IDS_KEY_OUTLINEFONT)) : 0;
  if (!font) font = StockSystemFont();
  DeleteFont(g_outlineFont);
  g_outlineFont = font;
  GetObject(font, sizeof g_outlineLogFont, &g_outlineLogFont);
  Measure(font, &g_outlineWidth, &g_outlineLine, &g_outlineLeading);
  g_tabWidth = 8 * g_outlineWidth;
  DeleteFont(g_helvFont);
  g_helvFont = CreateFontByFace(dc, "Helv", 8);
  if (!g_helvFont) g_helvFont = StockSystemFont();
  Measure(g_helvFont, &g_helvWidth, &g_helvLine, nullptr);
  ReleaseDC(0, dc);
  return RebuildBullets();
}

BOOL LoadCustFont() {
  char face[28];
  GetProfileString(MsgProductName(), "CustFont", "Helv", face, sizeof face);
  int points = (int)GetProfileInt(MsgProductName(), "CustFontSize", 8);
  HDC dc = GetDC(0);
  HFONT font = CreateFontByFace(dc, face, points);
  ReleaseDC(0, dc);
  if (!font) font = StockSystemFont();
  DeleteFont(g_custFont);
  DeleteFont(g_custBold);
  g_custFont = font;
  Measure(font, &g_custWidth, &g_custLine, &g_custLeading);
  LOGFONT lf;
  if (!IsStock(font) && GetObject(font, sizeof lf, &lf)) {
    lf.lfWeight = FW_BOLD;
    g_custBold = CreateFontIndirect(&lf);
  }
  return TRUE;
}

// Applies an enhancement setting ("Bold", "Italic", "Underline"; others leave the font alone).
void ApplyEnhancement(LOGFONT* lf, LPCSTR setting) {
  char name[20];
  for (UINT id = IDS_ENH_NONE; id <= IDS_ENH_UNDERLINE; id++) {
    if (!LoadString(g_instance, id, name, sizeof name) || lstrcmpi(name, setting)) continue;
    if (id == IDS_ENH_BOLD) lf->lfWeight = FW_BOLD;
    if (id == IDS_ENH_ITALIC) lf->lfItalic = 1;
    if (id == IDS_ENH_UNDERLINE) lf->lfUnderline = 1;
  }
}

BOOL CreateEnhancementFonts() {
  char inc[30], brk[30], colour[20] = "Color";
  PrfGetString(IDS_KEY_INCENHANCE, inc);
  PrfGetString(IDS_KEY_BREAKENHANCE, brk);
  LoadString(g_instance, IDS_ENH_COLOR, colour, sizeof colour);
  COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
  g_includedColour = !lstrcmpi(inc, colour) ? OedEnhanceColor(PrfGetInt(IDS_KEY_INCCOLOR)) : text;
  g_breakColour = !lstrcmpi(brk, colour) ? OedEnhanceColor(PrfGetInt(IDS_KEY_BREAKCOLOR)) : text;
  DeleteFont(g_includedFont);
  DeleteFont(g_breakFont);
  DeleteFont(g_bothFont);
  DeleteFont(g_helvIncludedFont);
  LOGFONT base = g_outlineLogFont, lf;
  lf = base;
  ApplyEnhancement(&lf, inc);
  g_includedFont = CreateFontIndirect(&lf);
  lf = base;
  ApplyEnhancement(&lf, brk);
  g_breakFont = CreateFontIndirect(&lf);
  ApplyEnhancement(&lf, inc);
  g_bothFont = CreateFontIndirect(&lf);
  if (GetObject(g_helvFont, sizeof lf, &lf)) {
    ApplyEnhancement(&lf, inc);
    g_helvIncludedFont = CreateFontIndirect(&lf);
  }
  return g_includedFont && g_breakFont && g_bothFont && RebuildBullets();
}

void DeleteFonts() {
  for (HFONT* f : {&g_outlineFont, &g_helvFont, &g_custFont, &g_custBold, &g_includedFont,
                   &g_breakFont, &g_bothFont, &g_helvIncludedFont})
    DeleteFont(*f);
  DeleteBullets();
  for (HBITMAP& b : g_bitmaps) Delete(b);
  Delete(g_toolUp);
  Delete(g_toolDown);
  OedFreeViewBitmaps();
  for (HICON& i : g_icons) i = 0;     // icons of the resources stay with USER
  for (HCURSOR& c : g_cursors) c = 0;
  OedDisplayState() = OedDisplay();
  OedSetDisplayRebuild(nullptr);
  OedSetExitCleanup(nullptr);
  PrnSetHooks(nullptr);
  EdcCloseStatusDialog();
  AppFileSetProgress(nullptr);
  EdcSetDisableWindowsHook(nullptr);
  OedSetFontMaker(nullptr);
  for (HWND* w : {&g_dialogMenu, &g_popupHandler, &g_frame}) {
    if (*w && IsWindow(*w)) DestroyWindow(*w);
    *w = 0;
  }
}

BOOL RegisterSimpleClass(LPCSTR name, UINT style, WNDPROC proc, int extra, HICON icon,
                         HBRUSH background) {
  WNDCLASS wc = {};
  wc.style = style;
  wc.lpfnWndProc = proc;
  wc.cbWndExtra = extra;
  wc.hInstance = g_instance;
  wc.hIcon = icon;
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.hbrBackground = background;
  wc.lpszClassName = name;
  return RegisterClass(&wc) != 0;
}

}  // namespace

HINSTANCE MaiInstance() { return g_instance; }
DWORD MaiObjectClientHandle() { return g_objectClient; }
HGLOBAL MaiValueArea() { return g_valueArea; }
HACCEL MaiAccelTable(int which) {
  return which == 1 ? g_accOutline : which == 2 ? g_accEdito : which == 3 ? g_accItemb : 0;
}
HMENU MaiFrameMenu() { return g_menuOutline; }

BOOL MaiLoadAccelerators(HINSTANCE, LPCSTR, int nCmdShow) {
  if (nCmdShow == SW_SHOWNORMAL && !MaiSwitchState().libraryEditor && !MaiSwitchState().unattended) MaiShowLogo(1);
  g_accOutline = LoadAccelerators(g_instance, "outline");
  g_accEdito = LoadAccelerators(g_instance, "edito");
  g_accItemb = LoadAccelerators(g_instance, "itemb");
  g_menuOutline = LoadMenu(g_instance, "outline");
  if (!g_accOutline || !g_accEdito || !g_accItemb || !g_menuOutline)
    return Failed("menu and accelerator tables");
  for (int i = 0; i < 16; i++) g_icons[i] = LoadIcon(g_instance, MAKEINTRESOURCE(IDI_FIRSTITEMICON + i));
  g_slowAnimate = PrfGetInt(IDS_KEY_SLOWANIMATE);
  g_grid = PrfGetInt(IDS_KEY_GRID);
  g_gridShow = PrfGetInt(IDS_KEY_GRIDSHOW);
  g_clipFormat = RegisterClipboardFormat("Fdx:OutlFrame");
  if (!OedAllocTextBuffer()) return Failed("item editor text buffer");
  MaiInstallFaultHandler();
  return TRUE;
}

BOOL MaiRegisterClasses(HINSTANCE hPrevInstance) {
  // The AutoConvert setting (AutoConvertLoadSetting) comes with the file layer; start-up goes on
  // without it until then.
  if (!SqlInitHook()) return FALSE;
  if (!hPrevInstance) {
    HBRUSH window = (HBRUSH)(COLOR_WINDOW + 1);
    if (!RegisterSimpleClass("Fdx:OutlFrame", 0, OEDFRAMEWNDPROC, 4,
                             LoadIcon(g_instance, MAKEINTRESOURCE(IDI_FRAME)), window) ||
        !RegisterSimpleClass("Fdx:OutlChild", CS_DBLCLKS, OEDCHILDWNDPROC, 2, 0, window) ||
        !OedToolBarRegister("Fdx:OutlToolBar", g_instance) ||
        !RegisterSimpleClass("Fdx:DialogMenu", 0, OEDDIALOGMENUWNDPROC, 0, 0, window) ||
        !RegisterSimpleClass("Fdx:PopupHandler", 0, OedPopupHandlerProc, 0, 0, window) ||
        !RegisterSimpleClass("Fdx:EditAttribute", 0, OEDEDITATTRIBUTEPROC, 0, 0, window))
      return FALSE;
  }
  if (!SymLoadSystemTables(hPrevInstance)) return Failed("system symbol tables");
  if (!FedRegisterPaletteClass(g_instance) || !FedRegisterToolboxClass(g_instance)) return Failed("tool palette classes");
  if (!CreateOutlineFonts() || !LoadCustFont() || !CreateEnhancementFonts()) return Failed("outline fonts");
  OedSetDisplayRebuild([] {
    DeleteGdiObjects();
    CreateGdiObjects();
    CreateOutlineFonts();
    CreateEnhancementFonts();
  });
  // The session's end leaves no way back into the loop: clean up, then the program ends.
  OedSetExitCleanup([] {
    MaiExitCleanup();
    MaiRemoveHelpFilter();
    std::exit(0);
  });
  static const PrnHooks kPrintHooks = {MaiDisableOtherWindows, MaiProcessMessage, MaiWaitMessage,
                                      MaiAddModeless, MaiRemoveModeless, EdcFileName};
  PrnSetHooks(&kPrintHooks);
  EdcSetDisableWindowsHook(MaiDisableOtherWindows);
  EdcSetUnattended(MaiSwitchState().unattended);
  EdcSetBatchMode(MaiSwitchState().buildExe);
  OedSetOfferTemplates(MaiSwitchState().templates);
  OedSetModelessHooks(MaiAddModeless, MaiRemoveModeless);
  OedSetDialogRunner(MaiDialogBox);
  WobSetModelessHooks(MaiAddModeless, MaiRemoveModeless);
  EdcInstallReadProgress();
  OedSetFontMaker(CreateFontByFace);
  OedSetArrangeBitmaps(ArrangeBitmap);
  // The window system loads only its standard cursors so far; the outline's own two fall back
  // to the arrow until it loads the program's.
  g_cursors[0] = LoadCursor(g_instance, MAKEINTRESOURCE(IDC_OUTLINEDRAG));
  g_cursors[1] = LoadCursor(g_instance, MAKEINTRESOURCE(IDC_OUTLINENODROP));
  for (int i = 0; i < 2; i++)
    if (!g_cursors[i]) g_cursors[i] = LoadCursor(0, IDC_ARROW);
  g_cursors[2] = LoadCursor(0, IDC_ARROW);
  g_cursors[3] = LoadCursor(0, IDC_IBEAM);
  for (HCURSOR c : g_cursors)
    if (!c) return Failed("cursors");
  for (int i = 0; i < kBitmapCount; i++) {
    g_bitmaps[i] = LoadBitmap(g_instance, MAKEINTRESOURCE(kBitmapIds[i]));
    if (!g_bitmaps[i]) return Failed("bitmaps");
  }
  g_toolUp = LoadBitmap(g_instance, MAKEINTRESOURCE(IDB_TOOLUP));
  g_toolDown = LoadBitmap(g_instance, MAKEINTRESOURCE(IDB_TOOLDOWN));
  if (!g_toolUp || !g_toolDown) return Failed("tool bar bitmaps");
  PublishDisplay();
  return OedLoadViewBitmaps(g_instance);
}

BOOL MaiInitInstance(HINSTANCE hPrevInstance) {
  // The object store's client; its callback is the engine's notification routing.
  g_objectClient = WobRegisterObjectClient(g_untitled, g_module, g_product);
  if (!g_objectClient) return Failed("embedded-object client");
  OedSetObjectClient(g_objectClient);

  // The maker's control library first: the engine derives its "Tv" classes from it.
  if (!PlxStartup(g_instance)) return Failed("control library");
  if (!FedStartup(g_instance, hPrevInstance, 0) || !WobInitialize(hPrevInstance != 0)) return Failed("form engine start-up");
  WobSetObjectDocument(g_objectClient);   // after the engine's start-up, which clears the slots
  WobSetDesignObjectNotify(OleObjectNotify);
  // The table window's classes (once per program: a later start in the same program finds them);
  // its windows count as engine windows through its kind test.
  WNDCLASS tableClass;
  if (!GetClassInfo(g_instance, "Fdx:Table", &tableClass) && !TblRegisterTableClasses(g_instance, hPrevInstance))
    return Failed("table window classes");
  WobSetTableKindTest(TableWindowKind);
  // The designer keeps the outline editor's views and selection in step with the design windows.
  static const FedEditorLink kEditorLink = {
      OedBeginRowUpdate,
      OedEndRowUpdate,
      OedSyncViewScrollBars,
      [](HITEM item) { OedRepaintItem(item, 0, TRUE); },
      [](HITEM item) { return OedShowItem(item, TRUE, TRUE); },
      [](HITEM item) { return EdcToggleItemSelectionCur(item, 0, TRUE); },
      [] { return EdcCommitPendingEdit(TRUE); },
      EdcClearScrollTarget,
      EdcScrollTargetIntoView,
      OedRefreshOptionsBox,
      OedNotifyViewsOfItem,
      OedRepaintItemActive,
      nullptr,
      nullptr,
      OedFrameWindow,
      OedDesignGridFlags,
      OedReownBoxes,
      OedReleaseBoxes,
      [](WORD oldTool, WORD newTool) { OedCheckDrawTool(oldTool, newTool, kObjToolPointer); },
      OedDesignWindowFilter,
      OedAddDesignSysMenu,
      OedUpdateDesignMenu,
      CldEnableCustomize,
      OedOpenWindowChooser,
      CldPreviewWindow,
      CldMapPreviewItem,
      CldShowPreviewWindow,
      [](HITEM item) -> BOOL {
        BOOL ok = IncRefreshLibraryItem(item, TRUE, TRUE);
        OedCloseEmptyViews();
        return ok;
      },
      [](WORD placeType) { return placeType == ITYP_OptionsPosition ? OedOptionsBox() : FedToolsBox(); },
      [](WORD placeType) { return placeType == ITYP_OptionsPosition ? OedOpenOptionsBox() : OedOpenToolsBox(); },
      CldDesignWalkLimit,
      [](HOUTLINE outline, HITEM item) { return EdcToggleItemSelection(outline, item, 0); },
  };
  FedSetEditorLink(&kEditorLink);
  FedInstallDesignerHooks();
  KorSetDestroyWindowHook(OedReleaseBoxes);
  // Scroll-bar controls step by the sizes the application gave them.
  FedSetHookT<FH_SCROLLRANGE>(KorScrollRangeHook);

  // The country profiles, for this instance.
  if (HRSRC res = FindResource(g_instance, MAKEINTRESOURCE(RES_COUNTRIES),
                               MAKEINTRESOURCE(RES_COUNTRIES))) {
    g_countries = LoadResource(g_instance, res);
    if (!g_countries || !LockResource(g_countries)) return Failed("country profiles");
  }

  if (!hPrevInstance) {
    // The item-type table comes with the item-type resources; without them start-up goes on.
    if (FindResource(g_instance, MAKEINTRESOURCE(RES_ITEMTYPES), MAKEINTRESOURCE(RES_ITEMTYPES))) {
      DWORD size = 0;
      if (!MaiLoadCustomResource(MAKEINTRESOURCE(RES_ITEMTYPES), MAKEINTRESOURCE(RES_ITEMTYPES),
                                 &g_itemTypes, &g_itemTypesData, &size))
        return FALSE;
    }
    if (!RegisterSimpleClass("Fdx:Hack", 0, DefWindowProc, 0, 0, 0)) return Failed("class Fdx:Hack");
    if (!FedRegisterStatusBarClass(g_instance, "Fdx:StatusBar")) return Failed("status bar class");
    if (!DocTableHandle()) return Failed("outline table");
  }

  if (!CreateGdiObjects()) return Failed("brushes and pens");
  g_valueArea = MemGlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 22400);
  if (!g_valueArea || !GlobalLock(g_valueArea)) return Failed("value area");
  return MaiRegisterClasses(hPrevInstance);
}

HWND MaiCreateFrameWindows() {
  g_frame = CreateWindow("Fdx:OutlFrame", g_product, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                         CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, 0,
                         g_menuOutline, g_instance, nullptr);
  if (!g_frame) return 0;
  g_frameTookMenu = true;
  EdcSetTitle();
  g_dialogMenu = CreateWindow("Fdx:DialogMenu", "", WS_OVERLAPPEDWINDOW, 0, 0, 0, 0, 0, 0,
                              g_instance, nullptr);
  g_popupHandler = CreateWindow("Fdx:PopupHandler", "", WS_OVERLAPPEDWINDOW, 0, 0, 0, 0, 0, 0,
                                g_instance, nullptr);
  if (!g_dialogMenu || !g_popupHandler) return 0;
  return g_frame;
}

// ---- user mode ------------------------------------------------------------------------------

namespace {

HITEM WindowItem(HWND h) { return WobIsEngineWindow(h) ? WobWindowItem(h) : 0; }
BYTE* WindowVariables(HWND h) { return WobIsEngineWindow(h) ? (BYTE*)WobGetWindowVars(h) : nullptr; }
const RunWindowHooks kWindowVariables = {WindowVariables};
void EndOfRun() {
  if (HWND frame = OedFrameWindow()) EnableWindow(frame, TRUE);
}
// User mode's services are the engine's over its run-mode windows; the end of a run enables
// the frame again.
const RunUserModeHooks kUserMode = [] {
  RunUserModeHooks h = *WobUserModeHooks();
  h.endOfRun = EndOfRun;
  return h;
}();

// The failing statement is highlighted in the main outline view before its box.
void SelectStatement(HITEM item) {
  if (!OedFrameWindow() || !OedMainView()) return;
  OedActivateMainView(TRUE, FALSE);
  OedSelectItemText(item, OutlItemType(item), -1, AttrGetTextLength(item, ATTR_OWN));
  SetActiveWindow(OedFrameWindow());
}
const RunDebugHooks kDebug = {DbgShowExecItem, DbgBreak, SelectStatement, DbgTraceMessage, DbgIsDebuggerWindow,
                               DbgDestroyDebugDialog};
const DbgProgramHooks kDebugProgram = {MaiProcessMessage, MaiDisableOtherWindows};

// The run's start and end.
BOOL StartRun(BOOL wasCurrent) {
  // An outline that was current before (opened compiled, run-only ones included) brings its
  // string constants along.
  if (wasCurrent && !HSHeapsFromOutline()) return FALSE;
  DbgRunStarting();
  return RunBeginRun(wasCurrent);
}
void EndRun() {
  RunEndUserMode();
  OedAfterUserMode();
}
const CmpRunHooks kRunHooks = {StartRun, EndRun};

// The run-time yield lets the waiting messages of the yield window (all of them for 0) through
// the main loop's routine.
void YieldPump() { RunPumpThrough(MaiProcessMessage); }

}  // namespace

void MaiEndUserModeIfDone() {
  if (!RunIsUserMode()) return;
  if (!RunQuitRequested() && RunUserWindowCount() > 0) return;
  RunDestroyUserWindows();
  CmpEndRun();
}

// A fatal error of the kernel is shown in a system-modal box before the program ends.
static void MaiFatalBox(LPCSTR text) {
  MessageBox(0, text, MsgProductName(), MB_OK | MB_ICONHAND | MB_SYSTEMMODAL);
}

BOOL MaiStartup(HINSTANCE hPrevInstance, LPCSTR lpCmdLine, int nCmdShow) {
  // Started without WinMain (a test's start-up): the program's own module is the instance, so
  // that the classes and resources asked for by instance (the table window's cursors) are found.
  if (!g_instance) g_instance = KrnProgramInstance();
  SetSwapAreaSize(8192);
  KrnSetFatalHook(MaiFatalBox);
  GetDesktopWindow();
  for (const StartupText& t : kTexts) LoadString(g_instance, t.id, t.buffer, t.size);
  MemSetErrorBoxHandler([](HWND owner, WORD id) { MsgErrorBox(owner, id); });
  // The lower layers reach the compiler and the editor through these.
  OutlSetUncompileHook(CmpUncompile);
  // Compile errors bring the failing item into view and select its text from the error on.
  CmpSetShowItemHook(OedRequestShowItem);
  CmpSetSelectTextHook([](HITEM item, WORD type, int position) {
    // The item is brought into the main view first: its text can be edited only when shown.
    if (!OedMainView()) return;
    OedActivateMainView(TRUE, FALSE);
    OedSelectAndShow(item, TRUE, 0, TRUE);
    int length = AttrGetTextLength(item, ATTR_OWN);
    if (position > length) position = length;
    OedSelectItemText(item, type, position, length - position);
  });
  CmpSetUserModeQuery(WobIsUserMode);
  // The compile's progress dialog and the editor's state; the string constants live in the
  // outline's compile segments once compiled, and are saved with it.
  static const HSOutlineAccess kHeapSegments = {DocCompileSegLoad, DocCompileSegStore, DocCompileSegFree};
  HSSetOutlineAccess(&kHeapSegments);
  static const CmpDriverHooks kDriver = {
      []() -> BOOL { return EdcCommitPendingEdit(TRUE); },
      [](DWORD total) -> BOOL {
        if (!EdcCreateStatusDialog(OedFrameWindow())) return FALSE;
        EdcProgressSetTotal(total);
        EdcStatusSetTitle(3501);
        return TRUE;
      },
      [](UINT id) { EdcStatusSetText(id); },
      []() -> BOOL {
        EdcProgressUpdate();
        return EdcPumpStatusDialog() != IDCANCEL;
      },
      EdcCloseStatusDialog,
      HSResetAllHeaps,
      HSHeapsFromOutline,
      HSSaveHeapsToOutline,
      HSFreeOutlineHeaps,
      nullptr,
      OedSetCompiledFlag,
  };
  CmpSetDriverHooks(&kDriver);
  // Pictures of Pushbuttons, Pictures and Option Buttons are stored by the form engine.
  CmpSetPictureHook(PicLoadFileIntoOutline);
  MaiSetFrameWindowHook(OedFrameWindow);
  PrfSetIncludePathHook(IncSetIncludePath);
  AppFileSetUserModeQuery(WobIsUserMode);
  if (!PrfLoad(nullptr)) return Failed("settings");
  g_doubleByte = FALSE;   // the system's character set is Windows-1252, never double-byte
  AppFileSetCompressSegments(GetProfileInt(MsgProductName(), "CompressSegments", 1));

  if (FdxRunVersion() != kFdxRunVersion) {
    MsgBoxId(0, IDS_VERSIONMISMATCH, MB_ICONEXCLAMATION);
    return FALSE;
  }
  // The built-in function table goes to the interpreter and to the run-time library.
  KorInstallBuiltins();
  // The run time: its error boxes, the statement shown at an error, user mode's services.
  RunSetErrorHooks(RunStandardErrorHooks());
  RunSetDebugHooks(&kDebug);
  DbgSetProgramHooks(&kDebugProgram);
  RunSetUserModeHooks(&kUserMode);
  // The window built-ins reach the engine and the message loop.
  RunSetControlHooks(WobControlHooks());
  static const KorWindowHooks kWindowBuiltins = [] {
    KorWindowHooks h = WobWindowBuiltinHooks();
    h.disableOtherWindows = MaiDisableOtherWindows;
    h.processMessage = MaiProcessMessage;
    h.waitMessage = MaiWaitMessage;
    return h;
  }();
  KorSetWindowHooks(&kWindowBuiltins);
  RunSetRoutingHooks(WobRoutingHooks());
  SymSetWindowItemHook(WindowItem);   // class message tables are found by the window's item
  WobInstallServiceBuiltinHooks(TRUE);
  // The outline built-ins reach the designer and the outline editor besides the engine.
  static const KorOutlineHooks kOutlineBuiltins = [] {
    KorOutlineHooks h = WobOutlineBuiltinHooks();
    h.createDesignWindow = [](HOUTLINE outline, HITEM item, HWND parent, HWND notify) -> HWND {
      HWND w = WobCreateItemWindow(outline, item, parent, FALSE, nullptr);
      if (w) WobSetObjWord(w, WOW_NOTIFYWINDOW, (WORD)notify);
      return w;
    };
    h.addRevealArea = FedAddRevealArea;
    h.setFormFlags = WobSetFormFlags;
    h.testFormFlags = WobTestFormFlags;
    h.selectTool = [](WORD tool) { FedSelectTool(tool, ItypWindowKind(tool), TRUE); };
    h.currentTool = FedCurrentTool;
    h.setStateFlags = FedSetStateFlags;
    h.testStateFlags = FedTestStateFlags;
    h.canArrange = FedCanArrange;
    h.arrange = FedArrangeSelection;
    h.openTabOrder = [](HWND form, LPCSTR caption) {
      // A form with its accessories on is known by its client pane; the box orders the frame's.
      if (WobIsClientPane(form)) form = GetParent(form);
      return FedOpenTabOrder(form, form, caption && *caption ? caption : nullptr);
    };
    // The editor selects in the outline; the design windows of the items it touched follow.
    h.selectItem = [](HOUTLINE outline, HITEM item, BOOL clearOthers) -> BOOL {
      std::vector<HITEM> touched;
      if (clearOthers)
        for (HITEM s = OutlNextSelectedInDoc(outline, DocInOutline(outline, [] { return OutlDocRoot(); })); s;
             s = OutlNextSelectedInDoc(outline, s))
          touched.push_back(s);
      if (item) touched.push_back(item);
      BOOL ok = DocInOutline(outline, [&] { return EdcSelectItem(item, TRUE, TRUE, clearOthers, 0); });
      for (HITEM i : touched) FedFollowItemSelection(outline, i);
      return ok;
    };
    h.toggleSelection = [](HOUTLINE outline, HITEM item) -> BOOL {
      BOOL ok = DocInOutline(outline, [&] { return EdcToggleItemSelectionCur(item, 0, TRUE); });
      FedFollowItemSelection(outline, item);
      return ok;
    };
    h.clearScrollTarget = EdcClearScrollTarget;
    h.scrollTargetIntoView = EdcScrollTargetIntoView;
    h.canMoveSelection = [](HOUTLINE outline, BOOL front) -> BOOL {
      BOOL toFront = FALSE, toBack = FALSE;
      EdcCanMoveSelection(outline, &toFront, &toBack);
      return front ? toFront : toBack;
    };
    h.moveSelection = [](HOUTLINE outline, BOOL front) -> BOOL {
      return EdcMoveSelectionFrontBack(outline, !front) != 0;
    };
    h.canCustomize = [](HOUTLINE outline, HITEM item) -> BOOL {
      return DocInOutline(outline, [&] { return OedCanCustomizeItem(item); });
    };
    h.openDialogMenu = [](HOUTLINE outline, HITEM item, HWND host) -> BOOL {
      return OedOpenDialogMenu(outline, item, host, TPM_RIGHTBUTTON);
    };
    h.dontCustomizeType = OedChooserHideType;
    h.setCustomCmd = OedSetCustomCmd;
    h.clearCustomCmds = OedClearCustomCmds;
    h.itemChanged = [](HOUTLINE outline, HITEM item) {
      if (outline == DocGetCurrent()) OedRepaintItem(item, 0, FALSE);
    };
    return h;
  }();
  KorSetOutlineHooks(&kOutlineBuiltins);
  FmtSetMessageProc(FmtMessageBox);
  // Menu entries gray and check by their Enabled when / Checked when in the running application.
  MnuSetConditionHook(RunEvalWindowCondition);
  RunSetWindowHooks(&kWindowVariables);
  CmpSetRunHooks(&kRunHooks);
  RunSetYieldPump(YieldPump, UserQueueQuiet);
  // A fault while the application runs ends the run as a reported run-time error does.
  MaiSetFaultQuit([] {
    RunSetHalted(TRUE);
    RunRequestQuit();
  });
  if (!ScreenMetrics()) return Failed("screen metrics");
  g_cmdText = lpCmdLine ? lpCmdLine : "";
  g_cmdRest = g_cmdText.data();
  MaiParseCommandLine(&g_cmdRest, nullptr);
  const MaiSwitches& sw = MaiSwitchState();

  if (!MaiLoadAccelerators(hPrevInstance, lpCmdLine, nCmdShow)) return Failed("accelerators");
  if (!MaiModelessListCreate()) return Failed("modeless list");
  if (!MaiInitInstance(hPrevInstance)) return Failed("instance");
  if (!MaiCreateFrameWindows()) return Failed("frame windows");
  if (!HSInitHeaps()) return Failed("string heaps");
  // The language's tables from the program's resources: the item types (260) and the country
  // profiles (261), with the user's country for the notation of number pictures.
  if (!ItypLoad()) return Failed("item types");
  OutlStatsInstall();
  DWORD cbCountries = 0;
  if (const BYTE* countries = RcGetResourceBytes(g_instance, MAKEINTRESOURCE(FMT_RESOURCE_COUNTRIES),
                                                 MAKEINTRESOURCE(FMT_RESOURCE_COUNTRIES), &cbCountries))
    FmtLoadCountries(countries, cbCountries);
  FmtSetPictureCountry(GetProfileInt("intl", "iCountry", 1));
  static const AttrPictureNotation kNotation = {FmtPictureToCurrent, FmtPictureFromCurrent};
  AttrSetPictureNotation(&kNotation);
  // A converted older file comes back as a text outline.
  AppFileSetConvertedReader(AppFileLoadTextPlain);
  // Includes of a converted file are found along the editor's include path.
  AppFileSetIncludeSearch(IncSearchIncludePath);
  if (!SqlStartup()) return Failed("database client");
  static const CmpLiteralHooks kLiterals = {FmtParseDateLiteral, HSCreate, HSAddRef, HSAssign, HSRelease};
  CmpSetLiteralHooks(&kLiterals);
  CmpSetConstantEvaluator(RunEvalConstant);
  if (!CmpAllocWorkAreas()) return FALSE;

  // The initial application: the file named, an application stored in a database (-d), or a new
  // one from the NewApp template.
  EdcSetLibraryEditor(sw.libraryEditor);
  std::string named = g_cmdRest;
  if (sw.database) {
    if (!MaiOpenDatabaseApp(g_cmdRest, nCmdShow)) return FALSE;
  } else if (!MaiOpenInitialFile(g_cmdRest, nCmdShow)) {
    return FALSE;
  }
  EdcSetTitle();
  // A normal start shows the frame where and as the application keeps it; showing it is no move
  // of the user's.
  FedSetPositionsFrozen(TRUE);
  ShowWindow(g_frame, nCmdShow);
  if (nCmdShow == SW_SHOWNORMAL || nCmdShow == SW_SHOW) FedApplyOutlinePosition(g_frame);
  FedSetPositionsFrozen(FALSE);
  UpdateWindow(g_frame);
  if (!IsIconic(g_frame)) OedApplyStoredBoxes();
  MaiShowLogo(0);
  // The library editor shows the item it was started for.
  if (sw.libraryEditor && sw.value[0]) OedShowItemByName(g_frame, sw.value);
  // -r runs the application at once.
  if (sw.run && DocCurRecord() && !named.empty()) {
    RunSetNoYield(sw.unattended);
    OedRunApplication();
    MaiEndUserModeIfDone();
  }
  return TRUE;
}

void MaiShutdown() {
  KRNFATALHOOK fatalHook = KrnSetFatalHook(nullptr);   // the dialog layer goes down with us
  if (fatalHook != MaiFatalBox) KrnSetFatalHook(fatalHook);
  // The running application ends with its windows (the report library goes at the end).
  if (RunIsUserMode()) {
    RunDestroyUserWindows();
    CmpEndRun();
  }
  KorYieldEnable(FALSE);
  RunSetYieldPump(nullptr);
  CmpFreeWorkAreas();
  if (GetModuleUsage(g_instance) <= 1) SymFreeSystemTables();
  // The design windows go before the outline whose items they show.
  OleDeleteAppObjects();
  OedDestroyDesignWindows();
  FedSetEditorLink(nullptr);
  KorSetDestroyWindowHook(nullptr);
  FedShutdown();
  DocCloseAllFiles();
  DocFreeAll();
  // The copy of a database-stored application goes with its folder.
  MaiRemoveDatabaseCopy();
  WobTerminate();
  MaiShowLogo(0);
  DeleteFonts();
  WobSetObjectDocument(0);
  if (g_objectClient) MRVNUNREGISTERCLIENT(g_objectClient);
  g_objectClient = 0;
  OedSetObjectClient(0);
  if (g_itemTypes && GetModuleUsage(g_instance) <= 1) {
    GlobalUnlock(g_itemTypes);
    GlobalFree(g_itemTypes);
  }
  g_itemTypes = 0;
  g_itemTypesData = nullptr;
  if (g_countries) {
    UnlockResource(g_countries);
    FreeResource(g_countries);
  }
  g_countries = 0;
  DeleteGdiObjects();
  DbbShutdown();   // the database browser's connection ends with the program
  SqlExitHook();
  SqlShutdown();
  KorResetExtension();   // the library of the SQL variable steps
  if (g_valueArea) {
    GlobalUnlock(g_valueArea);
    GlobalFree(g_valueArea);
  }
  g_valueArea = 0;
  FdxRunShutdown();
  RptLoadLibrary(FALSE);
  // The classes of this instance go with it, as they do when a program's last instance ends.
  for (LPCSTR name : {"Fdx:OutlFrame", "Fdx:OutlChild", "Fdx:OutlToolBar", "Fdx:DialogMenu",
                      "Fdx:PopupHandler", "Fdx:EditAttribute", "Fdx:Hack", "Fdx:StatusBar",
                      "FXPalette", "FXToolbox"})
    UnregisterClass(name, g_instance);
  OedFreeTextBuffer();
  MaiModelessListFree();
  PrfFree();
  for (HACCEL* a : {&g_accOutline, &g_accEdito, &g_accItemb}) *a = 0;
  // The frame takes its menu along when it is destroyed; a start-up that ended before the frame
  // was made still holds it.
  if (!g_frameTookMenu && g_menuOutline) DestroyMenu(g_menuOutline);
  g_menuOutline = 0;
}

void MaiExitCleanup() {
  MaiFaultUnregister();
  MaiShutdown();
}

int WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow) {
  g_instance = hInstance;
  g_cursorBefore = SetCursor(LoadCursor(0, IDC_WAIT));
  if (!SetMessageQueue(50)) return 0;
  if (!MaiStartup(hPrevInstance, lpCmdLine, nCmdShow)) {
    SetCursor(g_cursorBefore);
    MaiExitCleanup();
    return 0;
  }
  SetCursor(g_cursorBefore);
  // -c and -m write their file and end without the message loop.
  if (MaiSwitchState().saveEditable || MaiSwitchState().compileRunOnly) {
    int written = MaiRunBatchJob();
    MaiExitCleanup();
    return written;
  }
  MaiRunMessageLoop();
  MaiExitCleanup();
  // -x (ending the session afterwards) has nothing to end here.
  MaiRemoveHelpFilter();
  return 0;
}
