// The dialog manager of the Windows 3.x stand-in, with what is built on it: dialog boxes from
// templates (modal and modeless), DefDlgProc, IsDialogMessage and the control helpers,
// directory lists (DlgDirList, DlgDirSelect), MessageBox, the clipboard, the common dialogs
// (open, save, colour, font, print) and WinHelp.
// Every folder that shows dialogs or message boxes calls it; the test driver answers message
// boxes through DlgSetScriptedAnswer.
#pragma once

#include <string>

#include "platform/win/wintypes.h"
#include "platform/win/gdi/gdi.h"
#include "platform/win/user/user.h"
#include "platform/win/controls/controls.h"   // the WM_GETDLGCODE answers the controls give

// ---------------------------------------------------------------------------------------------
// Dialog styles
enum : DWORD {
  DS_ABSALIGN = 0x0001, DS_SYSMODAL = 0x0002, DS_LOCALEDIT = 0x0020, DS_SETFONT = 0x0040,
  DS_MODALFRAME = 0x0080, DS_NOIDLEMSG = 0x0100,
};

// Dialog messages and answers
enum : UINT { DM_GETDEFID = WM_USER + 0, DM_SETDEFID = WM_USER + 1 };
constexpr WORD DC_HASDEFID = 0x534B;

// Command ids of the standard buttons, as MessageBox and dialogs answer them
enum : int {
  IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7,
};

// The dialog class's window words: DWL_MSGRESULT is what DefDlgProc answers for a message
// that the dialog procedure handled; DWL_USER is the application's.
enum : int { DLGWINDOWEXTRA = 30, DWL_MSGRESULT = 0, DWL_DLGPROC = 4, DWL_USER = 8 };
// The class name of dialogs whose template names no class.
#define DLG_CLASSNAME "#32770"

// ---------------------------------------------------------------------------------------------
// Dialog boxes. Templates are the compiled DIALOG layout of resource.h.
HWND CreateDialog(HINSTANCE hInstance, LPCSTR lpTemplate, HWND hwndOwner, DLGPROC proc);
HWND CreateDialogParam(HINSTANCE hInstance, LPCSTR lpTemplate, HWND hwndOwner, DLGPROC proc,
                       LPARAM lParamInit);
HWND CreateDialogIndirect(HINSTANCE hInstance, const void* lpTemplate, HWND hwndOwner,
                          DLGPROC proc);
HWND CreateDialogIndirectParam(HINSTANCE hInstance, const void* lpTemplate, HWND hwndOwner,
                               DLGPROC proc, LPARAM lParamInit);
// Modal: the owner is disabled while the dialog runs; the answer is EndDialog's, or -1 when the
// dialog cannot be made.
int DialogBox(HINSTANCE hInstance, LPCSTR lpTemplate, HWND hwndOwner, DLGPROC proc);
int DialogBoxParam(HINSTANCE hInstance, LPCSTR lpTemplate, HWND hwndOwner, DLGPROC proc,
                   LPARAM lParamInit);
int DialogBoxIndirect(HINSTANCE hInstance, HGLOBAL hTemplate, HWND hwndOwner, DLGPROC proc);
int DialogBoxIndirectParam(HINSTANCE hInstance, HGLOBAL hTemplate, HWND hwndOwner, DLGPROC proc,
                           LPARAM lParamInit);
// The same from template bytes in memory (the stand-in's own form of the Indirect calls).
int DlgBoxFromBytes(HINSTANCE hInstance, const void* lpTemplate, HWND hwndOwner, DLGPROC proc,
                    LPARAM lParamInit);
// On the headless screen a modal loop that sees no input gives up (as Escape) after a bounded
// number of idle turns. While awaiting is on it keeps waiting as long as timers remain: an
// unattended run whose own timer ends the program turns it on until then.
void DlgSetAwaitInput(BOOL on);
void EndDialog(HWND hDlg, int nResult);
LRESULT DefDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL IsDialogMessage(HWND hDlg, MSG* lpMsg);
// A dialog procedure does not fit a LONG: these read and set it whole.
DLGPROC DlgGetDialogProc(HWND hDlg);
DLGPROC DlgSetDialogProc(HWND hDlg, DLGPROC proc);

// Controls of a dialog (GetDlgItem and GetDlgCtrlID are USER's)
void SetDlgItemText(HWND hDlg, int id, LPCSTR lpsz);
int GetDlgItemText(HWND hDlg, int id, LPSTR lpsz, int cchMax);
void SetDlgItemInt(HWND hDlg, int id, UINT uValue, BOOL fSigned);
UINT GetDlgItemInt(HWND hDlg, int id, BOOL* lpfTranslated, BOOL fSigned);
void CheckDlgButton(HWND hDlg, int id, UINT uCheck);
void CheckRadioButton(HWND hDlg, int idFirst, int idLast, int idCheck);
UINT IsDlgButtonChecked(HWND hDlg, int id);
LRESULT SendDlgItemMessage(HWND hDlg, int id, UINT msg, WPARAM wParam, LPARAM lParam);
HWND GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL fPrevious);
HWND GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL fPrevious);
void MapDialogRect(HWND hDlg, RECT* lprc);
DWORD GetDialogBaseUnits();     // MAKELONG(cx, cy) of the system font

// ---------------------------------------------------------------------------------------------
// Directory lists in dialogs (DDL_* attributes of controls.h). DlgDirList changes to the drive
// and folder lpPathSpec names, leaves the pattern alone in lpPathSpec (written back only where it
// fits in what lpPathSpec held), refills the list (id 0: none) and writes the current folder in
// DOS form into the static (id 0: none). FALSE for a path that names no folder or a list id
// with no control. DlgDirSelect answers the selected entry: a folder as "NAME\\" or a drive as
// "c:" (TRUE), a file by its name (FALSE); "" and FALSE with no selection.
BOOL DlgDirList(HWND hDlg, LPSTR lpPathSpec, int idListBox, int idStaticPath, UINT uFileType);
BOOL DlgDirListComboBox(HWND hDlg, LPSTR lpPathSpec, int idComboBox, int idStaticPath,
                        UINT uFileType);
BOOL DlgDirSelect(HWND hDlg, LPSTR lpString, int idListBox);          // lpString holds 128 bytes
BOOL DlgDirSelectEx(HWND hDlg, LPSTR lpString, int cbString, int idListBox);
BOOL DlgDirSelectComboBox(HWND hDlg, LPSTR lpString, int idComboBox);
BOOL DlgDirSelectComboBoxEx(HWND hDlg, LPSTR lpString, int cbString, int idComboBox);

// ---------------------------------------------------------------------------------------------
// Message boxes
enum : UINT {
  MB_OK = 0x0000, MB_OKCANCEL = 0x0001, MB_ABORTRETRYIGNORE = 0x0002, MB_YESNOCANCEL = 0x0003,
  MB_YESNO = 0x0004, MB_RETRYCANCEL = 0x0005, MB_TYPEMASK = 0x000F,
  MB_ICONHAND = 0x0010, MB_ICONQUESTION = 0x0020, MB_ICONEXCLAMATION = 0x0030,
  MB_ICONASTERISK = 0x0040, MB_ICONMASK = 0x00F0, MB_ICONSTOP = MB_ICONHAND,
  MB_ICONINFORMATION = MB_ICONASTERISK, MB_ICONWARNING = MB_ICONEXCLAMATION,
  MB_ICONERROR = MB_ICONHAND,
  MB_DEFBUTTON1 = 0x0000, MB_DEFBUTTON2 = 0x0100, MB_DEFBUTTON3 = 0x0200, MB_DEFMASK = 0x0F00,
  MB_APPLMODAL = 0x0000, MB_SYSTEMMODAL = 0x1000, MB_TASKMODAL = 0x2000, MB_MODEMASK = 0x3000,
  MB_NOFOCUS = 0x8000, MB_MISCMASK = 0xC000,
};
// The answer: the id of the button chosen (IDOK ...), 0 when the box could not be shown.
int MessageBox(HWND hwndOwner, LPCSTR lpszText, LPCSTR lpszCaption, UINT uStyle);

// Scripted answers (for the test driver and unattended runs): the script is asked once each
// box is up, with the box window, its text, caption and style; it answers the id of the button
// to press, or 0 to leave the box to the input (a headless box with no input then ends with
// the Escape answer, else with its default button).
typedef int (*DLGMSGBOXSCRIPTPROC)(HWND hwndBox, LPCSTR lpszText, LPCSTR lpszCaption,
                                   UINT uStyle, void* ctx);
void DlgSetScriptedAnswer(DLGMSGBOXSCRIPTPROC proc, void* ctx);

// ---------------------------------------------------------------------------------------------
// Clipboard
enum : UINT {
  CF_TEXT = 1, CF_BITMAP = 2, CF_METAFILEPICT = 3, CF_SYLK = 4, CF_DIF = 5, CF_TIFF = 6,
  CF_OEMTEXT = 7, CF_DIB = 8, CF_PALETTE = 9, CF_PENDATA = 10, CF_RIFF = 11, CF_WAVE = 12,
  CF_OWNERDISPLAY = 0x0080, CF_DSPTEXT = 0x0081, CF_DSPBITMAP = 0x0082,
  CF_DSPMETAFILEPICT = 0x0083, CF_PRIVATEFIRST = 0x0200, CF_PRIVATELAST = 0x02FF,
  CF_GDIOBJFIRST = 0x0300, CF_GDIOBJLAST = 0x03FF,
};
BOOL OpenClipboard(HWND hwnd);
BOOL CloseClipboard();
BOOL EmptyClipboard();
// hData 0 offers the format for delayed rendering: the owner gets WM_RENDERFORMAT when it is
// asked for. The clipboard owns the data from then on.
HANDLE SetClipboardData(UINT uFormat, HANDLE hData);
HANDLE GetClipboardData(UINT uFormat);
UINT RegisterClipboardFormat(LPCSTR lpszFormatName);
int GetClipboardFormatName(UINT uFormat, LPSTR lpszFormatName, int cchMax);
BOOL IsClipboardFormatAvailable(UINT uFormat);
UINT EnumClipboardFormats(UINT uFormat);
int CountClipboardFormats();
HWND GetClipboardOwner();
HWND GetOpenClipboardWindow();
int GetPriorityClipboardFormat(const UINT* lpuPriorityList, int cEntries);
HWND SetClipboardViewer(HWND hwnd);
HWND GetClipboardViewer();
BOOL ChangeClipboardChain(HWND hwndRemove, HWND hwndNext);

// The host's clipboard, for CF_TEXT (UTF-8 on the host side). A back end that can reach it
// fills the hooks; pfnGetText answers FALSE when the host holds no text.
struct ClipHostDriver {
  void (*pfnSetText)(const char* lpszUtf8);
  BOOL (*pfnGetText)(std::string* pOutUtf8);
};
void ClipSetHostDriver(const ClipHostDriver* driver);
// USER calls this while a window is being destroyed (before WM_DESTROY): the clipboard owner
// renders its delayed formats (WM_RENDERALLFORMATS), a viewer leaves the chain.
void ClipWindowDestroying(HWND hwnd);
// A fresh program: the clipboard forgets everything (tests call it between cases).
void ClipReset();

// ---------------------------------------------------------------------------------------------
// Common dialogs
typedef UINT (*COMMDLGHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

struct OPENFILENAME {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;          // the template's module, or its block (OFN_ENABLETEMPLATEHANDLE)
  LPCSTR lpstrFilter;           // pairs of description and pattern, NUL-separated, NUL NUL ends
  LPSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;           // from 1
  LPSTR lpstrFile;              // initial name in, chosen path out
  DWORD nMaxFile;
  LPSTR lpstrFileTitle;         // the name without its folder
  DWORD nMaxFileTitle;
  LPCSTR lpstrInitialDir;
  LPCSTR lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;
  WORD nFileExtension;
  LPCSTR lpstrDefExt;
  LPARAM lCustData;
  COMMDLGHOOKPROC lpfnHook;
  LPCSTR lpTemplateName;
};
typedef OPENFILENAME* LPOPENFILENAME;
enum : DWORD {
  OFN_READONLY = 0x00000001, OFN_OVERWRITEPROMPT = 0x00000002, OFN_HIDEREADONLY = 0x00000004,
  OFN_NOCHANGEDIR = 0x00000008, OFN_SHOWHELP = 0x00000010, OFN_ENABLEHOOK = 0x00000020,
  OFN_ENABLETEMPLATE = 0x00000040, OFN_ENABLETEMPLATEHANDLE = 0x00000080,
  OFN_NOVALIDATE = 0x00000100, OFN_ALLOWMULTISELECT = 0x00000200,
  OFN_EXTENSIONDIFFERENT = 0x00000400, OFN_PATHMUSTEXIST = 0x00000800,
  OFN_FILEMUSTEXIST = 0x00001000, OFN_CREATEPROMPT = 0x00002000, OFN_SHAREAWARE = 0x00004000,
  OFN_NOREADONLYRETURN = 0x00008000, OFN_NOTESTFILECREATE = 0x00010000,
};
// The standard control ids of the file, colour, font and print dialogs' templates.
enum : int {
  chx1 = 1040, chx2 = 1041, pshHelp = 1038, psh1 = 1024, psh2 = 1025, psh3 = 1026,
  psh15 = 1038, stc1 = 1088, stc2 = 1089, stc3 = 1090, stc4 = 1091, stc5 = 1092,
  lst1 = 1120, lst2 = 1121, cmb1 = 1136, cmb2 = 1137, cmb3 = 1138, cmb4 = 1139,
  edt1 = 1152, edt2 = 1153, edt3 = 1154, rad1 = 1056, rad2 = 1057, rad3 = 1058,
};
BOOL GetOpenFileName(OPENFILENAME* lpofn);
BOOL GetSaveFileName(OPENFILENAME* lpofn);
short GetFileTitle(LPCSTR lpszFile, LPSTR lpszTitle, WORD cbBuf);

struct CHOOSECOLOR {
  DWORD lStructSize;
  HWND hwndOwner;
  HWND hInstance;
  COLORREF rgbResult;
  COLORREF* lpCustColors;       // 16 entries
  DWORD Flags;
  LPARAM lCustData;
  COMMDLGHOOKPROC lpfnHook;
  LPCSTR lpTemplateName;
};
enum : DWORD {
  CC_RGBINIT = 0x01, CC_FULLOPEN = 0x02, CC_PREVENTFULLOPEN = 0x04, CC_SHOWHELP = 0x08,
  CC_ENABLEHOOK = 0x10, CC_ENABLETEMPLATE = 0x20, CC_ENABLETEMPLATEHANDLE = 0x40,
};
// Controls of the colour dialog: the red, green and blue edits and the "Add to Custom Colors"
// button.
enum : int { COLOR_RED = 706, COLOR_GREEN = 707, COLOR_BLUE = 708, COLOR_ADD = 712,
             COLOR_BOX1 = 720, COLOR_CUSTOM1 = 721 };
BOOL ChooseColor(CHOOSECOLOR* lpcc);

struct CHOOSEFONT {
  DWORD lStructSize;
  HWND hwndOwner;
  HDC hDC;
  LOGFONT* lpLogFont;
  int iPointSize;               // tenths of a point
  DWORD Flags;
  COLORREF rgbColors;
  LPARAM lCustData;
  COMMDLGHOOKPROC lpfnHook;
  LPCSTR lpTemplateName;
  HINSTANCE hInstance;
  LPSTR lpszStyle;
  WORD nFontType;
  int nSizeMin, nSizeMax;
};
enum : DWORD {
  CF_SCREENFONTS = 0x00000001, CF_PRINTERFONTS = 0x00000002, CF_BOTH = 0x00000003,
  CF_SHOWHELP = 0x00000004, CF_ENABLEHOOK = 0x00000008, CF_ENABLETEMPLATE = 0x00000010,
  CF_ENABLETEMPLATEHANDLE = 0x00000020, CF_INITTOLOGFONTSTRUCT = 0x00000040,
  CF_USESTYLE = 0x00000080, CF_EFFECTS = 0x00000100, CF_APPLY = 0x00000200,
  CF_ANSIONLY = 0x00000400, CF_NOVECTORFONTS = 0x00000800, CF_NOSIMULATIONS = 0x00001000,
  CF_LIMITSIZE = 0x00002000, CF_FIXEDPITCHONLY = 0x00004000, CF_WYSIWYG = 0x00008000,
  CF_FORCEFONTEXIST = 0x00010000, CF_SCALABLEONLY = 0x00020000, CF_TTONLY = 0x00040000,
  CF_NOFACESEL = 0x00080000, CF_NOSTYLESEL = 0x00100000, CF_NOSIZESEL = 0x00200000,
};
enum : WORD {
  SIMULATED_FONTTYPE = 0x8000, PRINTER_FONTTYPE = 0x4000, SCREEN_FONTTYPE = 0x2000,
  BOLD_FONTTYPE = 0x0100, ITALIC_FONTTYPE = 0x0200, REGULAR_FONTTYPE = 0x0400,
};
BOOL ChooseFont(CHOOSEFONT* lpcf);

struct PRINTDLG {
  DWORD lStructSize;
  HWND hwndOwner;
  HGLOBAL hDevMode;
  HGLOBAL hDevNames;            // DEVNAMES: offsets of driver, device and output, then flags
  HDC hDC;
  DWORD Flags;
  WORD nFromPage, nToPage, nMinPage, nMaxPage, nCopies;
  HINSTANCE hInstance;
  LPARAM lCustData;
  COMMDLGHOOKPROC lpfnPrintHook;
  COMMDLGHOOKPROC lpfnSetupHook;
  LPCSTR lpPrintTemplateName;
  LPCSTR lpSetupTemplateName;
  HGLOBAL hPrintTemplate;
  HGLOBAL hSetupTemplate;
};
enum : DWORD {
  PD_ALLPAGES = 0x00000000, PD_SELECTION = 0x00000001, PD_PAGENUMS = 0x00000002,
  PD_NOSELECTION = 0x00000004, PD_NOPAGENUMS = 0x00000008, PD_COLLATE = 0x00000010,
  PD_PRINTTOFILE = 0x00000020, PD_PRINTSETUP = 0x00000040, PD_NOWARNING = 0x00000080,
  PD_RETURNDC = 0x00000100, PD_RETURNIC = 0x00000200, PD_RETURNDEFAULT = 0x00000400,
  PD_SHOWHELP = 0x00000800, PD_ENABLEPRINTHOOK = 0x00001000, PD_ENABLESETUPHOOK = 0x00002000,
  PD_ENABLEPRINTTEMPLATE = 0x00004000, PD_ENABLESETUPTEMPLATE = 0x00008000,
  PD_ENABLEPRINTTEMPLATEHANDLE = 0x00010000, PD_ENABLESETUPTEMPLATEHANDLE = 0x00020000,
  PD_USEDEVMODECOPIES = 0x00040000, PD_DISABLEPRINTTOFILE = 0x00080000,
  PD_HIDEPRINTTOFILE = 0x00100000,
};
// DEVNAMES: WORD offsets of the driver, device and output names, WORD flags (DN_DEFAULTPRN).
enum : WORD { dnDriverOffset = 0, dnDeviceOffset = 2, dnOutputOffset = 4, dnDefault = 6,
              dnSize = 8 };
constexpr WORD DN_DEFAULTPRN = 0x0001;
// The printer the stand-in offers: its pages go to PDF.
#define DLG_PRINTER_DRIVER "PDF"
#define DLG_PRINTER_DEVICE "PDF Printer"
#define DLG_PRINTER_PORT "FILE:"
BOOL PrintDlg(PRINTDLG* lppd);
// A DEVNAMES block of the three names, flagged as the default printer (0 without memory).
HGLOBAL DlgMakeDevNames(LPCSTR driver, LPCSTR device, LPCSTR port);

// CommDlgExtendedError answers
enum : DWORD {
  CDERR_DIALOGFAILURE = 0xFFFF, CDERR_STRUCTSIZE = 0x0001, CDERR_INITIALIZATION = 0x0002,
  CDERR_NOTEMPLATE = 0x0003, CDERR_NOHINSTANCE = 0x0004, CDERR_LOADSTRFAILURE = 0x0005,
  CDERR_FINDRESFAILURE = 0x0006, CDERR_LOADRESFAILURE = 0x0007, CDERR_LOCKRESFAILURE = 0x0008,
  CDERR_MEMALLOCFAILURE = 0x0009, CDERR_MEMLOCKFAILURE = 0x000A, CDERR_NOHOOK = 0x000B,
  PDERR_SETUPFAILURE = 0x1001, PDERR_NODEFAULTPRN = 0x1008, PDERR_CREATEICFAILURE = 0x100A,
  CFERR_NOFONTS = 0x2001, CFERR_MAXLESSTHANMIN = 0x2002,
  FNERR_SUBCLASSFAILURE = 0x3001, FNERR_INVALIDFILENAME = 0x3002, FNERR_BUFFERTOOSMALL = 0x3003,
};
DWORD CommDlgExtendedError();

// ---------------------------------------------------------------------------------------------
// Help: no help engine exists here. WinHelp opens nothing, tells the user that help is not
// installed (once per help file and run) and answers FALSE; HELP_QUIT answers TRUE.
enum : UINT {
  HELP_CONTEXT = 0x0001, HELP_QUIT = 0x0002, HELP_INDEX = 0x0003, HELP_CONTENTS = 0x0003,
  HELP_HELPONHELP = 0x0004, HELP_SETINDEX = 0x0005, HELP_SETCONTENTS = 0x0005,
  HELP_CONTEXTPOPUP = 0x0008, HELP_FORCEFILE = 0x0009, HELP_KEY = 0x0101,
  HELP_COMMAND = 0x0102, HELP_PARTIALKEY = 0x0105, HELP_MULTIKEY = 0x0201,
  HELP_SETWINPOS = 0x0203,
};
BOOL WinHelp(HWND hwnd, LPCSTR lpszHelpFile, UINT uCommand, DWORD dwData);
