// The standard controls of the Windows 3.x stand-in: "edit", "button", "static", "listbox",
// "combobox" with its "COMBOLBOX" list, "scrollbar" and "mdiclient" with the frame and child
// defaults of MDI. Their styles, messages and notifications carry the Windows 3.x numbers (the
// control messages are numbered from WM_USER). Each class is one window procedure; all of them
// are registered by CtlRegisterClasses, which the program (or the test driver) calls once USER
// is up. The dialog manager, the form engine and platform/pellix build on these classes.
#pragma once

#include "platform/win/user/user.h"

// ---------------------------------------------------------------------------------------------
// Registration

// Registers every standard class as a global class (again after UserReset; a class already
// there is left alone). Answers FALSE when one could not be registered.
BOOL CtlRegisterClasses(HINSTANCE hInstance);

// ---------------------------------------------------------------------------------------------
// Dialog codes (WM_GETDLGCODE answers)
enum : LRESULT {
  DLGC_WANTARROWS = 0x0001,
  DLGC_WANTTAB = 0x0002,
  DLGC_WANTALLKEYS = 0x0004,
  DLGC_WANTMESSAGE = 0x0004,
  DLGC_HASSETSEL = 0x0008,
  DLGC_DEFPUSHBUTTON = 0x0010,
  DLGC_UNDEFPUSHBUTTON = 0x0020,
  DLGC_RADIOBUTTON = 0x0040,
  DLGC_WANTCHARS = 0x0080,
  DLGC_STATIC = 0x0100,
  DLGC_BUTTON = 0x2000,
};

// ---------------------------------------------------------------------------------------------
// Edit
constexpr DWORD ES_LEFT = 0x0000, ES_CENTER = 0x0001, ES_RIGHT = 0x0002, ES_MULTILINE = 0x0004,
                ES_UPPERCASE = 0x0008, ES_LOWERCASE = 0x0010, ES_PASSWORD = 0x0020,
                ES_AUTOVSCROLL = 0x0040, ES_AUTOHSCROLL = 0x0080, ES_NOHIDESEL = 0x0100,
                ES_OEMCONVERT = 0x0400, ES_READONLY = 0x0800, ES_WANTRETURN = 0x1000;
enum : UINT {
  EM_GETSEL = WM_USER + 0,
  EM_SETSEL = WM_USER + 1,
  EM_GETRECT = WM_USER + 2,
  EM_SETRECT = WM_USER + 3,
  EM_SETRECTNP = WM_USER + 4,
  EM_SCROLL = WM_USER + 5,
  EM_LINESCROLL = WM_USER + 6,
  EM_GETMODIFY = WM_USER + 8,
  EM_SETMODIFY = WM_USER + 9,
  EM_GETLINECOUNT = WM_USER + 10,
  EM_LINEINDEX = WM_USER + 11,
  EM_SETHANDLE = WM_USER + 12,
  EM_GETHANDLE = WM_USER + 13,
  EM_GETTHUMB = WM_USER + 14,
  EM_LINELENGTH = WM_USER + 17,
  EM_REPLACESEL = WM_USER + 18,
  EM_SETFONT = WM_USER + 19,
  EM_GETLINE = WM_USER + 20,
  EM_LIMITTEXT = WM_USER + 21,
  EM_CANUNDO = WM_USER + 22,
  EM_UNDO = WM_USER + 23,
  EM_FMTLINES = WM_USER + 24,
  EM_LINEFROMCHAR = WM_USER + 25,
  EM_SETWORDBREAK = WM_USER + 26,
  EM_SETTABSTOPS = WM_USER + 27,
  EM_SETPASSWORDCHAR = WM_USER + 28,
  EM_EMPTYUNDOBUFFER = WM_USER + 29,
  EM_GETFIRSTVISIBLELINE = WM_USER + 30,
  EM_SETREADONLY = WM_USER + 31,
  EM_SETWORDBREAKPROC = WM_USER + 32,
  EM_GETWORDBREAKPROC = WM_USER + 33,
  EM_GETPASSWORDCHAR = WM_USER + 34,
};
enum : WORD {
  EN_SETFOCUS = 0x0100,
  EN_KILLFOCUS = 0x0200,
  EN_CHANGE = 0x0300,
  EN_UPDATE = 0x0400,
  EN_ERRSPACE = 0x0500,
  EN_MAXTEXT = 0x0501,
  EN_HSCROLL = 0x0601,
  EN_VSCROLL = 0x0602,
};

// ---------------------------------------------------------------------------------------------
// Button
constexpr DWORD BS_PUSHBUTTON = 0x00, BS_DEFPUSHBUTTON = 0x01, BS_CHECKBOX = 0x02,
                BS_AUTOCHECKBOX = 0x03, BS_RADIOBUTTON = 0x04, BS_3STATE = 0x05,
                BS_AUTO3STATE = 0x06, BS_GROUPBOX = 0x07, BS_USERBUTTON = 0x08,
                BS_AUTORADIOBUTTON = 0x09, BS_OWNERDRAW = 0x0B, BS_LEFTTEXT = 0x20;
enum : UINT {
  BM_GETCHECK = WM_USER + 0,
  BM_SETCHECK = WM_USER + 1,
  BM_GETSTATE = WM_USER + 2,
  BM_SETSTATE = WM_USER + 3,
  BM_SETSTYLE = WM_USER + 4,
};
enum : WORD {
  BN_CLICKED = 0,
  BN_PAINT = 1,
  BN_HILITE = 2,
  BN_UNHILITE = 3,
  BN_DISABLE = 4,
  BN_DOUBLECLICKED = 5,
};
// The button's state word (window word 0, and the BM_GETSTATE answer): check state in bits
// 0-1, pushed 0x04, focus 0x08; 0x80 while a mouse press on the button is being tracked.
enum : WORD {
  BST_CHECKMASK = 0x0003,
  BST_PUSHED = 0x0004,
  BST_FOCUS = 0x0008,
  BST_MOUSEDOWN = 0x0080
};

// ---------------------------------------------------------------------------------------------
// Static
constexpr DWORD SS_LEFT = 0x00, SS_CENTER = 0x01, SS_RIGHT = 0x02, SS_ICON = 0x03,
                SS_BLACKRECT = 0x04, SS_GRAYRECT = 0x05, SS_WHITERECT = 0x06, SS_BLACKFRAME = 0x07,
                SS_GRAYFRAME = 0x08, SS_WHITEFRAME = 0x09, SS_USERITEM = 0x0A, SS_SIMPLE = 0x0B,
                SS_LEFTNOWORDWRAP = 0x0C, SS_NOPREFIX = 0x80;
enum : UINT { STM_SETICON = WM_USER + 0, STM_GETICON = WM_USER + 1 };

// ---------------------------------------------------------------------------------------------
// List box
constexpr DWORD LBS_NOTIFY = 0x0001, LBS_SORT = 0x0002, LBS_NOREDRAW = 0x0004,
                LBS_MULTIPLESEL = 0x0008, LBS_OWNERDRAWFIXED = 0x0010,
                LBS_OWNERDRAWVARIABLE = 0x0020, LBS_HASSTRINGS = 0x0040, LBS_USETABSTOPS = 0x0080,
                LBS_NOINTEGRALHEIGHT = 0x0100, LBS_MULTICOLUMN = 0x0200,
                LBS_WANTKEYBOARDINPUT = 0x0400, LBS_EXTENDEDSEL = 0x0800,
                LBS_DISABLENOSCROLL = 0x1000, LBS_STANDARD = 0x00A00003;
enum : UINT {
  LB_ADDSTRING = WM_USER + 1,
  LB_INSERTSTRING = WM_USER + 2,
  LB_DELETESTRING = WM_USER + 3,
  LB_RESETCONTENT = WM_USER + 5,
  LB_SETSEL = WM_USER + 6,
  LB_SETCURSEL = WM_USER + 7,
  LB_GETSEL = WM_USER + 8,
  LB_GETCURSEL = WM_USER + 9,
  LB_GETTEXT = WM_USER + 10,
  LB_GETTEXTLEN = WM_USER + 11,
  LB_GETCOUNT = WM_USER + 12,
  LB_SELECTSTRING = WM_USER + 13,
  LB_DIR = WM_USER + 14,
  LB_GETTOPINDEX = WM_USER + 15,
  LB_FINDSTRING = WM_USER + 16,
  LB_GETSELCOUNT = WM_USER + 17,
  LB_GETSELITEMS = WM_USER + 18,
  LB_SETTABSTOPS = WM_USER + 19,
  LB_GETHORIZONTALEXTENT = WM_USER + 20,
  LB_SETHORIZONTALEXTENT = WM_USER + 21,
  LB_SETCOLUMNWIDTH = WM_USER + 22,
  LB_SETTOPINDEX = WM_USER + 24,
  LB_GETITEMRECT = WM_USER + 25,
  LB_GETITEMDATA = WM_USER + 26,
  LB_SETITEMDATA = WM_USER + 27,
  LB_SELITEMRANGE = WM_USER + 28,
  LB_SETCARETINDEX = WM_USER + 31,
  LB_GETCARETINDEX = WM_USER + 32,
  LB_SETITEMHEIGHT = WM_USER + 33,
  LB_GETITEMHEIGHT = WM_USER + 34,
  LB_FINDSTRINGEXACT = WM_USER + 35,
};
enum : WORD {
  LBN_ERRSPACE = (WORD)-2,
  LBN_SELCHANGE = 1,
  LBN_DBLCLK = 2,
  LBN_SELCANCEL = 3,
  LBN_SETFOCUS = 4,
  LBN_KILLFOCUS = 5,
};
constexpr LRESULT LB_OKAY = 0, LB_ERR = -1, LB_ERRSPACE = -2;
// LB_DIR / CB_DIR (wParam): what a directory list takes. Files with no attributes are always
// listed unless DDL_EXCLUSIVE asks for only the kinds named.
enum : WPARAM {
  DDL_READWRITE = 0x0000,
  DDL_READONLY = 0x0001,
  DDL_HIDDEN = 0x0002,
  DDL_SYSTEM = 0x0004,
  DDL_DIRECTORY = 0x0010,
  DDL_ARCHIVE = 0x0020,
  DDL_POSTMSGS = 0x2000,
  DDL_DRIVES = 0x4000,
  DDL_EXCLUSIVE = 0x8000,
};

// ---------------------------------------------------------------------------------------------
// Combo box
constexpr DWORD CBS_SIMPLE = 0x0001, CBS_DROPDOWN = 0x0002, CBS_DROPDOWNLIST = 0x0003,
                CBS_OWNERDRAWFIXED = 0x0010, CBS_OWNERDRAWVARIABLE = 0x0020,
                CBS_AUTOHSCROLL = 0x0040, CBS_OEMCONVERT = 0x0080, CBS_SORT = 0x0100,
                CBS_HASSTRINGS = 0x0200, CBS_NOINTEGRALHEIGHT = 0x0400,
                CBS_DISABLENOSCROLL = 0x0800;
enum : UINT {
  CB_GETEDITSEL = WM_USER + 0,
  CB_LIMITTEXT = WM_USER + 1,
  CB_SETEDITSEL = WM_USER + 2,
  CB_ADDSTRING = WM_USER + 3,
  CB_DELETESTRING = WM_USER + 4,
  CB_DIR = WM_USER + 5,
  CB_GETCOUNT = WM_USER + 6,
  CB_GETCURSEL = WM_USER + 7,
  CB_GETLBTEXT = WM_USER + 8,
  CB_GETLBTEXTLEN = WM_USER + 9,
  CB_INSERTSTRING = WM_USER + 10,
  CB_RESETCONTENT = WM_USER + 11,
  CB_FINDSTRING = WM_USER + 12,
  CB_SELECTSTRING = WM_USER + 13,
  CB_SETCURSEL = WM_USER + 14,
  CB_SHOWDROPDOWN = WM_USER + 15,
  CB_GETITEMDATA = WM_USER + 16,
  CB_SETITEMDATA = WM_USER + 17,
  CB_GETDROPPEDCONTROLRECT = WM_USER + 18,
  CB_SETITEMHEIGHT = WM_USER + 19,
  CB_GETITEMHEIGHT = WM_USER + 20,
  CB_SETEXTENDEDUI = WM_USER + 21,
  CB_GETEXTENDEDUI = WM_USER + 22,
  CB_GETDROPPEDSTATE = WM_USER + 23,
  CB_FINDSTRINGEXACT = WM_USER + 24,
};
enum : WORD {
  CBN_ERRSPACE = (WORD)-1,
  CBN_SELCHANGE = 1,
  CBN_DBLCLK = 2,
  CBN_SETFOCUS = 3,
  CBN_KILLFOCUS = 4,
  CBN_EDITCHANGE = 5,
  CBN_EDITUPDATE = 6,
  CBN_DROPDOWN = 7,
  CBN_CLOSEUP = 8,
  CBN_SELENDOK = 9,
  CBN_SELENDCANCEL = 10,
};
constexpr LRESULT CB_OKAY = 0, CB_ERR = -1, CB_ERRSPACE = -2;
// The child ids of a combo box: its edit (or the static face of a drop-down list) and its list.
enum : int { CTL_COMBO_EDIT_ID = 1001, CTL_COMBO_LIST_ID = 1000 };

// ---------------------------------------------------------------------------------------------
// Scroll bar control
constexpr DWORD SBS_HORZ = 0x0000, SBS_VERT = 0x0001, SBS_TOPALIGN = 0x0002, SBS_LEFTALIGN = 0x0002,
                SBS_BOTTOMALIGN = 0x0004, SBS_RIGHTALIGN = 0x0004, SBS_SIZEBOXTOPLEFTALIGN = 0x0002,
                SBS_SIZEBOXBOTTOMRIGHTALIGN = 0x0004, SBS_SIZEBOX = 0x0008;
// What SetScrollPos/Range with SB_CTL do to a scroll-bar control: USER sends these.
enum : UINT {
  SBM_SETPOS = WM_USER + 0,
  SBM_GETPOS = WM_USER + 1,
  SBM_SETRANGE = WM_USER + 2,
  SBM_GETRANGE = WM_USER + 3,
  SBM_ENABLE_ARROWS = WM_USER + 4,
};

// ---------------------------------------------------------------------------------------------
// Owner-draw records (native forms)
enum : UINT { ODT_MENU = 1, ODT_LISTBOX = 2, ODT_COMBOBOX = 3, ODT_BUTTON = 4 };
enum : UINT { ODA_DRAWENTIRE = 1, ODA_SELECT = 2, ODA_FOCUS = 4 };
constexpr UINT ODS_SELECTED = 1, ODS_GRAYED = 2, ODS_DISABLED = 4, ODS_CHECKED = 8, ODS_FOCUS = 16;

struct DRAWITEMSTRUCT {
  UINT CtlType, CtlID, itemID, itemAction, itemState;
  HWND hwndItem;
  HDC hDC;
  RECT rcItem;
  DWORD itemData;
};
struct MEASUREITEMSTRUCT {
  UINT CtlType, CtlID, itemID, itemWidth, itemHeight;
  DWORD itemData;
};
struct COMPAREITEMSTRUCT {
  UINT CtlType, CtlID;
  HWND hwndItem;
  UINT itemID1;
  DWORD itemData1;
  UINT itemID2;
  DWORD itemData2;
};
struct DELETEITEMSTRUCT {
  UINT CtlType, CtlID, itemID;
  HWND hwndItem;
  DWORD itemData;
};

// ---------------------------------------------------------------------------------------------
// MDI
struct CLIENTCREATESTRUCT {
  HMENU hWindowMenu;
  UINT idFirstChild;
};
struct MDICREATESTRUCT {
  LPCSTR szClass;
  LPCSTR szTitle;
  HINSTANCE hOwner;
  int x, y, cx, cy;
  DWORD style;
  LPARAM lParam;
};
constexpr DWORD MDIS_ALLCHILDSTYLES = 0x0001;
enum : WPARAM {
  MDITILE_VERTICAL = 0x0000,
  MDITILE_HORIZONTAL = 0x0001,
  MDITILE_SKIPDISABLED = 0x0002
};

LRESULT DefFrameProc(HWND hwnd, HWND hwndMDIClient, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT DefMDIChildProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL TranslateMDISysAccel(HWND hwndClient, const MSG* lpmsg);
// The window menu the client lists its children in (WM_MDISETMENU changes it).
HMENU CtlMdiWindowMenu(HWND hwndClient);

// The tab stops a list box was last given by LB_SETTABSTOPS, in its dialog units (the window
// system has no message that reads them back): their count, -1 for no list box; at most room
// of them are copied to stops.
int CtlListTabStops(HWND hwndList, int* stops, int room);

// ---------------------------------------------------------------------------------------------
// Helpers the controls share, also used by platform/pellix.

// Sends the parent WM_COMMAND(id, MAKELONG(hwnd, code)), as every control notifies.
void CtlNotifyParent(HWND hwnd, WORD code);
// Asks the parent for the control's colours (WM_CTLCOLOR with kind in the high word); answers
// the brush to paint with (the system's default when the parent gives none).
HBRUSH CtlGetColors(HWND hwnd, HDC hdc, int kind);
// The font a control draws with: the one given by WM_SETFONT, else the system font.
HFONT CtlSystemFont();
// The dialog base units of a font (0: the system font's, GetDialogBaseUnits): its average
// character width (the letters' average for a variable pitch) and its height, in pixels.
void CtlDialogBaseUnits(HFONT font, int* cx, int* cy);
