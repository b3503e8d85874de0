// USER of the Windows 3.x stand-in: window classes, windows and their trees, the message queue,
// input state (focus, activation, capture, keys, cursor, caret), timers, hooks, system metrics
// and colours, painting (update regions, DCs on windows, scrolling) and the default window
// procedure with the Windows 3.x non-client area and its move/size tracking, and the files
// dropped on windows.
// Every window-owning folder calls it; the display back ends (platform/display) plug in through
// UserSetDisplayDriver and feed host input through UserQueueMouseInput / UserQueueKeyInput.
#pragma once

#include "platform/win/wintypes.h"

typedef WORD ATOM;

// ---------------------------------------------------------------------------------------------
// Messages (the Windows 3.x numbers)
enum : UINT {
  WM_NULL = 0x0000,
  WM_CREATE = 0x0001,
  WM_DESTROY = 0x0002,
  WM_MOVE = 0x0003,
  WM_SIZE = 0x0005,
  WM_ACTIVATE = 0x0006,
  WM_SETFOCUS = 0x0007,
  WM_KILLFOCUS = 0x0008,
  WM_ENABLE = 0x000A,
  WM_SETREDRAW = 0x000B,
  WM_SETTEXT = 0x000C,
  WM_GETTEXT = 0x000D,
  WM_GETTEXTLENGTH = 0x000E,
  WM_PAINT = 0x000F,
  WM_CLOSE = 0x0010,
  WM_QUERYENDSESSION = 0x0011,
  WM_QUIT = 0x0012,
  WM_QUERYOPEN = 0x0013,
  WM_ERASEBKGND = 0x0014,
  WM_SYSCOLORCHANGE = 0x0015,
  WM_ENDSESSION = 0x0016,
  WM_SYSTEMERROR = 0x0017,
  WM_SHOWWINDOW = 0x0018,
  WM_CTLCOLOR = 0x0019,
  WM_WININICHANGE = 0x001A,
  WM_DEVMODECHANGE = 0x001B,
  WM_ACTIVATEAPP = 0x001C,
  WM_FONTCHANGE = 0x001D,
  WM_TIMECHANGE = 0x001E,
  WM_CANCELMODE = 0x001F,
  WM_SETCURSOR = 0x0020,
  WM_MOUSEACTIVATE = 0x0021,
  WM_CHILDACTIVATE = 0x0022,
  WM_QUEUESYNC = 0x0023,
  WM_GETMINMAXINFO = 0x0024,
  WM_PAINTICON = 0x0026,
  WM_ICONERASEBKGND = 0x0027,
  WM_NEXTDLGCTL = 0x0028,
  WM_SPOOLERSTATUS = 0x002A,
  WM_DRAWITEM = 0x002B,
  WM_MEASUREITEM = 0x002C,
  WM_DELETEITEM = 0x002D,
  WM_VKEYTOITEM = 0x002E,
  WM_CHARTOITEM = 0x002F,
  WM_SETFONT = 0x0030,
  WM_GETFONT = 0x0031,
  WM_QUERYDRAGICON = 0x0037,
  WM_COMPAREITEM = 0x0039,
  WM_COMPACTING = 0x0041,
  WM_COMMNOTIFY = 0x0044,
  WM_WINDOWPOSCHANGING = 0x0046,
  WM_WINDOWPOSCHANGED = 0x0047,
  WM_POWER = 0x0048,
  WM_NCCREATE = 0x0081,
  WM_NCDESTROY = 0x0082,
  WM_NCCALCSIZE = 0x0083,
  WM_NCHITTEST = 0x0084,
  WM_NCPAINT = 0x0085,
  WM_NCACTIVATE = 0x0086,
  WM_GETDLGCODE = 0x0087,
  WM_SYNCPAINT = 0x0088,
  WM_NCMOUSEMOVE = 0x00A0,
  WM_NCLBUTTONDOWN = 0x00A1,
  WM_NCLBUTTONUP = 0x00A2,
  WM_NCLBUTTONDBLCLK = 0x00A3,
  WM_NCRBUTTONDOWN = 0x00A4,
  WM_NCRBUTTONUP = 0x00A5,
  WM_NCRBUTTONDBLCLK = 0x00A6,
  WM_NCMBUTTONDOWN = 0x00A7,
  WM_NCMBUTTONUP = 0x00A8,
  WM_NCMBUTTONDBLCLK = 0x00A9,
  WM_KEYFIRST = 0x0100,
  WM_KEYDOWN = 0x0100,
  WM_KEYUP = 0x0101,
  WM_CHAR = 0x0102,
  WM_DEADCHAR = 0x0103,
  WM_SYSKEYDOWN = 0x0104,
  WM_SYSKEYUP = 0x0105,
  WM_SYSCHAR = 0x0106,
  WM_SYSDEADCHAR = 0x0107,
  WM_KEYLAST = 0x0108,
  WM_INITDIALOG = 0x0110,
  WM_COMMAND = 0x0111,
  WM_SYSCOMMAND = 0x0112,
  WM_TIMER = 0x0113,
  WM_HSCROLL = 0x0114,
  WM_VSCROLL = 0x0115,
  WM_INITMENU = 0x0116,
  WM_INITMENUPOPUP = 0x0117,
  WM_SYSTIMER = 0x0118,
  WM_MENUSELECT = 0x011F,
  WM_MENUCHAR = 0x0120,
  WM_ENTERIDLE = 0x0121,
  WM_MOUSEFIRST = 0x0200,
  WM_MOUSEMOVE = 0x0200,
  WM_LBUTTONDOWN = 0x0201,
  WM_LBUTTONUP = 0x0202,
  WM_LBUTTONDBLCLK = 0x0203,
  WM_RBUTTONDOWN = 0x0204,
  WM_RBUTTONUP = 0x0205,
  WM_RBUTTONDBLCLK = 0x0206,
  WM_MBUTTONDOWN = 0x0207,
  WM_MBUTTONUP = 0x0208,
  WM_MBUTTONDBLCLK = 0x0209,
  WM_MOUSELAST = 0x0209,
  WM_PARENTNOTIFY = 0x0210,
  WM_ENTERMENULOOP = 0x0211,
  WM_EXITMENULOOP = 0x0212,
  WM_MDICREATE = 0x0220,
  WM_MDIDESTROY = 0x0221,
  WM_MDIACTIVATE = 0x0222,
  WM_MDIRESTORE = 0x0223,
  WM_MDINEXT = 0x0224,
  WM_MDIMAXIMIZE = 0x0225,
  WM_MDITILE = 0x0226,
  WM_MDICASCADE = 0x0227,
  WM_MDIICONARRANGE = 0x0228,
  WM_MDIGETACTIVE = 0x0229,
  WM_MDISETMENU = 0x0230,
  WM_ENTERSIZEMOVE = 0x0231,
  WM_EXITSIZEMOVE = 0x0232,
  WM_DROPFILES = 0x0233,
  WM_CUT = 0x0300,
  WM_COPY = 0x0301,
  WM_PASTE = 0x0302,
  WM_CLEAR = 0x0303,
  WM_UNDO = 0x0304,
  WM_RENDERFORMAT = 0x0305,
  WM_RENDERALLFORMATS = 0x0306,
  WM_DESTROYCLIPBOARD = 0x0307,
  WM_DRAWCLIPBOARD = 0x0308,
  WM_PAINTCLIPBOARD = 0x0309,
  WM_VSCROLLCLIPBOARD = 0x030A,
  WM_SIZECLIPBOARD = 0x030B,
  WM_ASKCBFORMATNAME = 0x030C,
  WM_CHANGECBCHAIN = 0x030D,
  WM_HSCROLLCLIPBOARD = 0x030E,
  WM_QUERYNEWPALETTE = 0x030F,
  WM_PALETTEISCHANGING = 0x0310,
  WM_PALETTECHANGED = 0x0311,
  // Conversations between windows: wParam the sending window, lParam two words whose meaning
  // each message fixes (atoms of the global table and GMEM_DDESHARE blocks).
  WM_DDE_FIRST = 0x03E0,
  WM_DDE_INITIATE = 0x03E0,    // (application atom, topic atom); sent, usually to HWND_BROADCAST
  WM_DDE_TERMINATE = 0x03E1,   // (0, 0)
  WM_DDE_ADVISE = 0x03E2,      // (options block, item atom)
  WM_DDE_UNADVISE = 0x03E3,    // (format, item atom; 0: every item)
  WM_DDE_ACK = 0x03E4,         // initiate: (application, topic); execute: (status, command
                               // block); else (status, item atom)
  WM_DDE_DATA = 0x03E5,        // (data block, item atom)
  WM_DDE_REQUEST = 0x03E6,     // (format, item atom)
  WM_DDE_POKE = 0x03E7,        // (data block, item atom)
  WM_DDE_EXECUTE = 0x03E8,     // (0, command block)
  WM_DDE_LAST = 0x03E8,
  WM_USER = 0x0400,
};

// The status and option bits of DDE blocks and acknowledgements.
enum : WORD {
  DDE_ACK = 0x8000, DDE_BUSY = 0x4000, DDE_RELEASE = 0x2000, DDE_RESPONSE = 0x1000,
  DDE_ACKREQ = 0x8000, DDE_DEFERUPD = 0x4000, DDE_NODATA = 0x4000,
};

// ---------------------------------------------------------------------------------------------
// Window styles
enum : DWORD {
  WS_OVERLAPPED = 0x00000000,
  WS_POPUP = 0x80000000,
  WS_CHILD = 0x40000000,
  WS_MINIMIZE = 0x20000000,
  WS_VISIBLE = 0x10000000,
  WS_DISABLED = 0x08000000,
  WS_CLIPSIBLINGS = 0x04000000,
  WS_CLIPCHILDREN = 0x02000000,
  WS_MAXIMIZE = 0x01000000,
  WS_CAPTION = 0x00C00000,
  WS_BORDER = 0x00800000,
  WS_DLGFRAME = 0x00400000,
  WS_VSCROLL = 0x00200000,
  WS_HSCROLL = 0x00100000,
  WS_SYSMENU = 0x00080000,
  WS_THICKFRAME = 0x00040000,
  WS_GROUP = 0x00020000,
  WS_TABSTOP = 0x00010000,
  WS_MINIMIZEBOX = 0x00020000,
  WS_MAXIMIZEBOX = 0x00010000,
  WS_TILED = WS_OVERLAPPED,
  WS_ICONIC = WS_MINIMIZE,
  WS_SIZEBOX = WS_THICKFRAME,
  WS_CHILDWINDOW = WS_CHILD,
  WS_OVERLAPPEDWINDOW =
      WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX,
  WS_TILEDWINDOW = WS_OVERLAPPEDWINDOW,
  WS_POPUPWINDOW = WS_POPUP | WS_BORDER | WS_SYSMENU,
};
enum : DWORD {
  WS_EX_DLGMODALFRAME = 0x0001,
  WS_EX_NOPARENTNOTIFY = 0x0004,
  WS_EX_TOPMOST = 0x0008,
  WS_EX_ACCEPTFILES = 0x0010,
  WS_EX_TRANSPARENT = 0x0020,
};

// Class styles
enum : UINT {
  CS_VREDRAW = 0x0001,
  CS_HREDRAW = 0x0002,
  CS_KEYCVTWINDOW = 0x0004,
  CS_DBLCLKS = 0x0008,
  CS_OWNDC = 0x0020,
  CS_CLASSDC = 0x0040,
  CS_PARENTDC = 0x0080,
  CS_NOKEYCVT = 0x0100,
  CS_NOCLOSE = 0x0200,
  CS_SAVEBITS = 0x0800,
  CS_BYTEALIGNCLIENT = 0x1000,
  CS_BYTEALIGNWINDOW = 0x2000,
  CS_GLOBALCLASS = 0x4000,
};

// CreateWindow position default (the 16-bit 0x8000)
constexpr int CW_USEDEFAULT = -32768;

// ShowWindow
enum : int {
  SW_HIDE = 0,
  SW_SHOWNORMAL = 1,
  SW_NORMAL = 1,
  SW_SHOWMINIMIZED = 2,
  SW_SHOWMAXIMIZED = 3,
  SW_MAXIMIZE = 3,
  SW_SHOWNOACTIVATE = 4,
  SW_SHOW = 5,
  SW_MINIMIZE = 6,
  SW_SHOWMINNOACTIVE = 7,
  SW_SHOWNA = 8,
  SW_RESTORE = 9,
};
// WM_SHOWWINDOW lParam
enum : int { SW_PARENTCLOSING = 1, SW_OTHERZOOM = 2, SW_PARENTOPENING = 3, SW_OTHERUNZOOM = 4 };

// SetWindowPos
enum : UINT {
  SWP_NOSIZE = 0x0001,
  SWP_NOMOVE = 0x0002,
  SWP_NOZORDER = 0x0004,
  SWP_NOREDRAW = 0x0008,
  SWP_NOACTIVATE = 0x0010,
  SWP_FRAMECHANGED = 0x0020,
  SWP_DRAWFRAME = 0x0020,
  SWP_SHOWWINDOW = 0x0040,
  SWP_HIDEWINDOW = 0x0080,
  SWP_NOCOPYBITS = 0x0100,
  SWP_NOOWNERZORDER = 0x0200,
  SWP_NOREPOSITION = 0x0200,
};
constexpr HWND HWND_TOP = 0;
constexpr HWND HWND_BOTTOM = 1;
constexpr HWND HWND_TOPMOST = 0xFFFF;
constexpr HWND HWND_NOTOPMOST = 0xFFFE;
constexpr HWND HWND_DESKTOP = 0;
constexpr HWND HWND_BROADCAST = 0xFFFF;

// WM_SIZE wParam
enum : WPARAM {
  SIZE_RESTORED = 0,
  SIZE_MINIMIZED = 1,
  SIZE_MAXIMIZED = 2,
  SIZE_MAXSHOW = 3,
  SIZE_MAXHIDE = 4,
  SIZENORMAL = 0,
  SIZEICONIC = 1,
  SIZEFULLSCREEN = 2,
  SIZEZOOMSHOW = 3,
  SIZEZOOMHIDE = 4,
};
// WM_ACTIVATE wParam, WM_MOUSEACTIVATE answers
enum : WPARAM { WA_INACTIVE = 0, WA_ACTIVE = 1, WA_CLICKACTIVE = 2 };
enum : LRESULT { MA_ACTIVATE = 1, MA_ACTIVATEANDEAT = 2, MA_NOACTIVATE = 3 };

// WM_NCCALCSIZE answers
enum : LRESULT {
  WVR_ALIGNTOP = 0x0010,
  WVR_ALIGNLEFT = 0x0020,
  WVR_ALIGNBOTTOM = 0x0040,
  WVR_ALIGNRIGHT = 0x0080,
  WVR_HREDRAW = 0x0100,
  WVR_VREDRAW = 0x0200,
  WVR_REDRAW = 0x0300,
  WVR_VALIDRECTS = 0x0400,
};

// GetSystemMetrics
enum : int {
  SM_CXSCREEN = 0,
  SM_CYSCREEN = 1,
  SM_CXVSCROLL = 2,
  SM_CYHSCROLL = 3,
  SM_CYCAPTION = 4,
  SM_CXBORDER = 5,
  SM_CYBORDER = 6,
  SM_CXDLGFRAME = 7,
  SM_CYDLGFRAME = 8,
  SM_CYVTHUMB = 9,
  SM_CXHTHUMB = 10,
  SM_CXICON = 11,
  SM_CYICON = 12,
  SM_CXCURSOR = 13,
  SM_CYCURSOR = 14,
  SM_CYMENU = 15,
  SM_CXFULLSCREEN = 16,
  SM_CYFULLSCREEN = 17,
  SM_CYKANJIWINDOW = 18,
  SM_MOUSEPRESENT = 19,
  SM_CYVSCROLL = 20,
  SM_CXHSCROLL = 21,
  SM_DEBUG = 22,
  SM_SWAPBUTTON = 23,
  SM_RESERVED1 = 24,
  SM_RESERVED2 = 25,
  SM_RESERVED3 = 26,
  SM_RESERVED4 = 27,
  SM_CXMIN = 28,
  SM_CYMIN = 29,
  SM_CXSIZE = 30,
  SM_CYSIZE = 31,
  SM_CXFRAME = 32,
  SM_CYFRAME = 33,
  SM_CXMINTRACK = 34,
  SM_CYMINTRACK = 35,
  SM_CXDOUBLECLK = 36,
  SM_CYDOUBLECLK = 37,
  SM_CXICONSPACING = 38,
  SM_CYICONSPACING = 39,
  SM_MENUDROPALIGNMENT = 40,
  SM_PENWINDOWS = 41,
  SM_DBCSENABLED = 42,
  SM_CMETRICS = 43,
};

// System colours
enum : int {
  COLOR_SCROLLBAR = 0,
  COLOR_BACKGROUND = 1,
  COLOR_ACTIVECAPTION = 2,
  COLOR_INACTIVECAPTION = 3,
  COLOR_MENU = 4,
  COLOR_WINDOW = 5,
  COLOR_WINDOWFRAME = 6,
  COLOR_MENUTEXT = 7,
  COLOR_WINDOWTEXT = 8,
  COLOR_CAPTIONTEXT = 9,
  COLOR_ACTIVEBORDER = 10,
  COLOR_INACTIVEBORDER = 11,
  COLOR_APPWORKSPACE = 12,
  COLOR_HIGHLIGHT = 13,
  COLOR_HIGHLIGHTTEXT = 14,
  COLOR_BTNFACE = 15,
  COLOR_BTNSHADOW = 16,
  COLOR_GRAYTEXT = 17,
  COLOR_BTNTEXT = 18,
  COLOR_INACTIVECAPTIONTEXT = 19,
  COLOR_BTNHIGHLIGHT = 20,
  COLOR_ENDCOLORS = COLOR_BTNHIGHLIGHT,
};
// WM_CTLCOLOR types (HIWORD of lParam)
enum : int {
  CTLCOLOR_MSGBOX = 0,
  CTLCOLOR_EDIT = 1,
  CTLCOLOR_LISTBOX = 2,
  CTLCOLOR_BTN = 3,
  CTLCOLOR_DLG = 4,
  CTLCOLOR_SCROLLBAR = 5,
  CTLCOLOR_STATIC = 6,
};

// Virtual keys
enum : int {
  VK_LBUTTON = 0x01,
  VK_RBUTTON = 0x02,
  VK_CANCEL = 0x03,
  VK_MBUTTON = 0x04,
  VK_BACK = 0x08,
  VK_TAB = 0x09,
  VK_CLEAR = 0x0C,
  VK_RETURN = 0x0D,
  VK_SHIFT = 0x10,
  VK_CONTROL = 0x11,
  VK_MENU = 0x12,
  VK_PAUSE = 0x13,
  VK_CAPITAL = 0x14,
  VK_ESCAPE = 0x1B,
  VK_SPACE = 0x20,
  VK_PRIOR = 0x21,
  VK_NEXT = 0x22,
  VK_END = 0x23,
  VK_HOME = 0x24,
  VK_LEFT = 0x25,
  VK_UP = 0x26,
  VK_RIGHT = 0x27,
  VK_DOWN = 0x28,
  VK_SELECT = 0x29,
  VK_PRINT = 0x2A,
  VK_EXECUTE = 0x2B,
  VK_SNAPSHOT = 0x2C,
  VK_INSERT = 0x2D,
  VK_DELETE = 0x2E,
  VK_HELP = 0x2F,
  VK_NUMPAD0 = 0x60,
  VK_NUMPAD1 = 0x61,
  VK_NUMPAD2 = 0x62,
  VK_NUMPAD3 = 0x63,
  VK_NUMPAD4 = 0x64,
  VK_NUMPAD5 = 0x65,
  VK_NUMPAD6 = 0x66,
  VK_NUMPAD7 = 0x67,
  VK_NUMPAD8 = 0x68,
  VK_NUMPAD9 = 0x69,
  VK_MULTIPLY = 0x6A,
  VK_ADD = 0x6B,
  VK_SEPARATOR = 0x6C,
  VK_SUBTRACT = 0x6D,
  VK_DECIMAL = 0x6E,
  VK_DIVIDE = 0x6F,
  VK_F1 = 0x70,
  VK_F2 = 0x71,
  VK_F3 = 0x72,
  VK_F4 = 0x73,
  VK_F5 = 0x74,
  VK_F6 = 0x75,
  VK_F7 = 0x76,
  VK_F8 = 0x77,
  VK_F9 = 0x78,
  VK_F10 = 0x79,
  VK_F11 = 0x7A,
  VK_F12 = 0x7B,
  VK_F13 = 0x7C,
  VK_F14 = 0x7D,
  VK_F15 = 0x7E,
  VK_F16 = 0x7F,
  VK_NUMLOCK = 0x90,
  VK_SCROLL = 0x91,
  VK_OEM_1 = 0xBA,
  VK_OEM_PLUS = 0xBB,
  VK_OEM_COMMA = 0xBC,
  VK_OEM_MINUS = 0xBD,
  VK_OEM_PERIOD = 0xBE,
  VK_OEM_2 = 0xBF,
  VK_OEM_3 = 0xC0,
  VK_OEM_4 = 0xDB,
  VK_OEM_5 = 0xDC,
  VK_OEM_6 = 0xDD,
  VK_OEM_7 = 0xDE,
  VK_OEM_102 = 0xE2,
};

// WM_NCHITTEST answers
enum : int {
  HTERROR = -2,
  HTTRANSPARENT = -1,
  HTNOWHERE = 0,
  HTCLIENT = 1,
  HTCAPTION = 2,
  HTSYSMENU = 3,
  HTGROWBOX = 4,
  HTSIZE = 4,
  HTMENU = 5,
  HTHSCROLL = 6,
  HTVSCROLL = 7,
  HTMINBUTTON = 8,
  HTREDUCE = 8,
  HTMAXBUTTON = 9,
  HTZOOM = 9,
  HTLEFT = 10,
  HTRIGHT = 11,
  HTTOP = 12,
  HTTOPLEFT = 13,
  HTTOPRIGHT = 14,
  HTBOTTOM = 15,
  HTBOTTOMLEFT = 16,
  HTBOTTOMRIGHT = 17,
  HTBORDER = 18,
  HTSIZEFIRST = HTLEFT,
  HTSIZELAST = HTBOTTOMRIGHT,
};

// WM_SYSCOMMAND (the low four bits are ours: the hit code for sizing, 2 for a mouse move)
constexpr WPARAM SC_SIZE = 0xF000;
constexpr WPARAM SC_MOVE = 0xF010;
constexpr WPARAM SC_MINIMIZE = 0xF020;
constexpr WPARAM SC_MAXIMIZE = 0xF030;
constexpr WPARAM SC_NEXTWINDOW = 0xF040;
constexpr WPARAM SC_PREVWINDOW = 0xF050;
constexpr WPARAM SC_CLOSE = 0xF060;
constexpr WPARAM SC_VSCROLL = 0xF070;
constexpr WPARAM SC_HSCROLL = 0xF080;
constexpr WPARAM SC_MOUSEMENU = 0xF090;
constexpr WPARAM SC_KEYMENU = 0xF100;
constexpr WPARAM SC_ARRANGE = 0xF110;
constexpr WPARAM SC_RESTORE = 0xF120;
constexpr WPARAM SC_TASKLIST = 0xF130;
constexpr WPARAM SC_SCREENSAVE = 0xF140;
constexpr WPARAM SC_HOTKEY = 0xF150;
constexpr WPARAM SC_ICON = SC_MINIMIZE;
constexpr WPARAM SC_ZOOM = SC_MAXIMIZE;

// Mouse message key flags
enum : WPARAM {
  MK_LBUTTON = 0x01,
  MK_RBUTTON = 0x02,
  MK_SHIFT = 0x04,
  MK_CONTROL = 0x08,
  MK_MBUTTON = 0x10
};

// PeekMessage
enum : UINT { PM_NOREMOVE = 0x0000, PM_REMOVE = 0x0001, PM_NOYIELD = 0x0002 };

// GetWindow
enum : UINT {
  GW_HWNDFIRST = 0,
  GW_HWNDLAST = 1,
  GW_HWNDNEXT = 2,
  GW_HWNDPREV = 3,
  GW_OWNER = 4,
  GW_CHILD = 5
};

// Window and class words and longs
enum : int {
  GWL_WNDPROC = -4,
  GWW_HINSTANCE = -6,
  GWW_HWNDPARENT = -8,
  GWW_ID = -12,
  GWL_STYLE = -16,
  GWL_EXSTYLE = -20,
  GCL_MENUNAME = -8,
  GCW_HBRBACKGROUND = -10,
  GCW_HCURSOR = -12,
  GCW_HICON = -14,
  GCW_HMODULE = -16,
  GCW_CBWNDEXTRA = -18,
  GCW_CBCLSEXTRA = -20,
  GCL_WNDPROC = -24,
  GCW_STYLE = -26,
  GCW_ATOM = -32,
};

// Hooks
enum : int {
  WH_MSGFILTER = -1,
  WH_JOURNALRECORD = 0,
  WH_JOURNALPLAYBACK = 1,
  WH_KEYBOARD = 2,
  WH_GETMESSAGE = 3,
  WH_CALLWNDPROC = 4,
  WH_CBT = 5,
  WH_SYSMSGFILTER = 6,
  WH_MOUSE = 7,
  WH_HARDWARE = 8,
  WH_DEBUG = 9,
  WH_SHELL = 10,
};
enum : int { HC_ACTION = 0, HC_GETNEXT = 1, HC_SKIP = 2, HC_NOREMOVE = 3, HC_NOREM = 3 };
enum : int {
  MSGF_DIALOGBOX = 0,
  MSGF_MESSAGEBOX = 1,
  MSGF_MENU = 2,
  MSGF_MOVE = 3,
  MSGF_SIZE = 4,
  MSGF_SCROLLBAR = 5,
  MSGF_NEXTWINDOW = 6
};

// Scroll bars
enum : int { SB_HORZ = 0, SB_VERT = 1, SB_CTL = 2, SB_BOTH = 3 };
enum : WPARAM {
  SB_LINEUP = 0,
  SB_LINELEFT = 0,
  SB_LINEDOWN = 1,
  SB_LINERIGHT = 1,
  SB_PAGEUP = 2,
  SB_PAGELEFT = 2,
  SB_PAGEDOWN = 3,
  SB_PAGERIGHT = 3,
  SB_THUMBPOSITION = 4,
  SB_THUMBTRACK = 5,
  SB_TOP = 6,
  SB_LEFT = 6,
  SB_BOTTOM = 7,
  SB_RIGHT = 7,
  SB_ENDSCROLL = 8,
};

// RedrawWindow
enum : UINT {
  RDW_INVALIDATE = 0x0001,
  RDW_INTERNALPAINT = 0x0002,
  RDW_ERASE = 0x0004,
  RDW_VALIDATE = 0x0008,
  RDW_NOINTERNALPAINT = 0x0010,
  RDW_NOERASE = 0x0020,
  RDW_NOCHILDREN = 0x0040,
  RDW_ALLCHILDREN = 0x0080,
  RDW_UPDATENOW = 0x0100,
  RDW_ERASENOW = 0x0200,
  RDW_FRAME = 0x0400,
  RDW_NOFRAME = 0x0800,
};

// ScrollWindowEx flags
enum : UINT { SW_SCROLLCHILDREN = 0x0001, SW_INVALIDATE = 0x0002, SW_ERASE = 0x0004 };

// Standard cursors and icons
#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)
#define IDC_CROSS MAKEINTRESOURCE(32515)
#define IDC_UPARROW MAKEINTRESOURCE(32516)
#define IDC_SIZE MAKEINTRESOURCE(32640)
#define IDC_ICON MAKEINTRESOURCE(32641)
#define IDC_SIZENWSE MAKEINTRESOURCE(32642)
#define IDC_SIZENESW MAKEINTRESOURCE(32643)
#define IDC_SIZEWE MAKEINTRESOURCE(32644)
#define IDC_SIZENS MAKEINTRESOURCE(32645)
#define IDI_APPLICATION MAKEINTRESOURCE(32512)
#define IDI_HAND MAKEINTRESOURCE(32513)
#define IDI_QUESTION MAKEINTRESOURCE(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCE(32515)
#define IDI_ASTERISK MAKEINTRESOURCE(32516)

// ---------------------------------------------------------------------------------------------
// Records
struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};
typedef MSG* LPMSG;

struct WNDCLASS {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;  // a brush, or COLOR_xxx + 1
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
};
typedef WNDCLASS* LPWNDCLASS;

struct CREATESTRUCT {
  void* lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;  // the menu, or the child id
  HWND hwndParent;
  int cy, cx, y, x;
  LONG style;
  LPCSTR lpszName;
  LPCSTR lpszClass;
  DWORD dwExStyle;
};
typedef CREATESTRUCT* LPCREATESTRUCT;

struct MINMAXINFO {
  POINT ptReserved;
  POINT ptMaxSize;
  POINT ptMaxPosition;
  POINT ptMinTrackSize;
  POINT ptMaxTrackSize;
};

struct WINDOWPOS {
  HWND hwnd;
  HWND hwndInsertAfter;
  int x, y, cx, cy;
  UINT flags;
};
typedef WINDOWPOS* LPWINDOWPOS;

struct NCCALCSIZE_PARAMS {
  RECT rgrc[3];  // in: new window, old window, old client; out: new client
  WINDOWPOS* lppos;
};

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[16];
};
typedef PAINTSTRUCT* LPPAINTSTRUCT;

typedef HANDLE HDWP;
typedef BOOL (*WNDENUMPROC)(HWND, LPARAM);

// ---------------------------------------------------------------------------------------------
// Classes
ATOM RegisterClass(const WNDCLASS* lpwc);
BOOL UnregisterClass(LPCSTR lpszClassName, HINSTANCE hInstance);
BOOL GetClassInfo(HINSTANCE hInstance, LPCSTR lpszClassName, WNDCLASS* lpwc);
int GetClassName(HWND hwnd, LPSTR lpszClassName, int cchMax);
WORD GetClassWord(HWND hwnd, int offset);
WORD SetClassWord(HWND hwnd, int offset, WORD w);
LONG GetClassLong(HWND hwnd, int offset);
LONG SetClassLong(HWND hwnd, int offset, LONG l);
// Window procedures do not fit 32 bits; these read and set them whole.
WNDPROC GetClassWndProc(HWND hwnd);
WNDPROC SetClassWndProc(HWND hwnd, WNDPROC proc);

// Window words and longs. A native procedure address does not fit a LONG: GWL_WNDPROC and
// GCL_WNDPROC read and take a 32-bit token of the procedure (UserProcToLong / UserLongToProc),
// so that Win16-style subclassing through SetWindowLong works and the old procedure can be kept
// in a 32-bit field. The procedure forms below take the procedures themselves.
LONG UserProcToLong(WNDPROC proc);  // 0 for a null procedure
WNDPROC UserLongToProc(LONG l);     // 0 for a value that is no token
WORD GetWindowWord(HWND hwnd, int offset);
WORD SetWindowWord(HWND hwnd, int offset, WORD w);
LONG GetWindowLong(HWND hwnd, int offset);
LONG SetWindowLong(HWND hwnd, int offset, LONG l);
WNDPROC GetWindowProc(HWND hwnd);
WNDPROC SubclassWindow(HWND hwnd, WNDPROC proc);  // returns the previous procedure
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Properties
BOOL SetProp(HWND hwnd, LPCSTR lpszName, HANDLE h);
HANDLE GetProp(HWND hwnd, LPCSTR lpszName);
HANDLE RemoveProp(HWND hwnd, LPCSTR lpszName);

// ---------------------------------------------------------------------------------------------
// Windows
HWND CreateWindow(LPCSTR lpszClass, LPCSTR lpszName, DWORD style, int x, int y, int cx, int cy,
                  HWND hwndParent, HMENU hMenu, HINSTANCE hInstance, void* lpParam);
HWND CreateWindowEx(DWORD exStyle, LPCSTR lpszClass, LPCSTR lpszName, DWORD style, int x, int y,
                    int cx, int cy, HWND hwndParent, HMENU hMenu, HINSTANCE hInstance,
                    void* lpParam);
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
BOOL IsWindowVisible(HWND hwnd);
BOOL IsWindowEnabled(HWND hwnd);
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);
BOOL IsChild(HWND hwndParent, HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL fEnable);  // answers whether it was disabled before
HWND GetParent(HWND hwnd);                   // the parent of a child, the owner of a popup
HWND SetParent(HWND hwndChild, HWND hwndNewParent);
HWND GetWindow(HWND hwnd, UINT cmd);
HWND GetTopWindow(HWND hwnd);
HWND GetNextWindow(HWND hwnd, UINT cmd);
HWND GetDesktopWindow();
HWND GetLastActivePopup(HWND hwnd);
BOOL BringWindowToTop(HWND hwnd);
BOOL SetWindowPos(HWND hwnd, HWND hwndInsertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL MoveWindow(HWND hwnd, int x, int y, int cx, int cy, BOOL fRepaint);
HDWP BeginDeferWindowPos(int nNumWindows);
HDWP DeferWindowPos(HDWP hdwp, HWND hwnd, HWND hwndInsertAfter, int x, int y, int cx, int cy,
                    UINT flags);
BOOL EndDeferWindowPos(HDWP hdwp);
BOOL ShowWindow(HWND hwnd, int nCmdShow);  // answers whether it was visible before
BOOL OpenIcon(HWND hwnd);
void CloseWindow(HWND hwnd);  // minimises
void SetWindowText(HWND hwnd, LPCSTR lpsz);
int GetWindowText(HWND hwnd, LPSTR lpsz, int cchMax);
int GetWindowTextLength(HWND hwnd);
void GetWindowRect(HWND hwnd, RECT* lprc);
void GetClientRect(HWND hwnd, RECT* lprc);
void AdjustWindowRect(RECT* lprc, DWORD style, BOOL fMenu);
void AdjustWindowRectEx(RECT* lprc, DWORD style, BOOL fMenu, DWORD exStyle);
void ClientToScreen(HWND hwnd, POINT* lppt);
void ScreenToClient(HWND hwnd, POINT* lppt);
void MapWindowPoints(HWND hwndFrom, HWND hwndTo, POINT* lppt, UINT cPoints);
HWND WindowFromPoint(POINT pt);
HWND ChildWindowFromPoint(HWND hwndParent, POINT pt);  // pt in the parent's client coords
BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam);
BOOL EnumChildWindows(HWND hwndParent, WNDENUMPROC proc, LPARAM lParam);
HWND FindWindow(LPCSTR lpszClass, LPCSTR lpszTitle);
int GetDlgCtrlID(HWND hwnd);
HWND GetDlgItem(HWND hwndParent, int id);
BOOL FlashWindow(HWND hwnd, BOOL fInvert);

// The menu bar belongs to the menu layer; USER keeps the handle so that the non-client code
// reserves its lines.
HMENU GetMenu(HWND hwnd);
BOOL SetMenu(HWND hwnd, HMENU hmenu);
// The menu layer draws the bar into the window DC; USER calls it from its non-client painting.
// Until it is set, the bar is one menu line of COLOR_MENU.
typedef int (*USERDRAWMENUBARPROC)(HDC hdcWindow, const RECT* lprcBar, HWND hwnd, HMENU hmenu);
void UserSetMenuBarPainter(USERDRAWMENUBARPROC proc);
// The menu layer lays the bar out for the place USER gives it (left, top and right in window
// coordinates; the bottom is not used) and answers the height of its lines in pixels, 0 when it
// cannot. USER asks it in WM_NCCALCSIZE, so the bar wraps onto more lines when the window is
// made narrower and the client area gives up that height; without it the bar is one line.
typedef int (*USERMEASUREMENUBARPROC)(HWND hwnd, HMENU hmenu, const RECT* lprcBar);
void UserSetMenuBarMeasurer(USERMEASUREMENUBARPROC proc);
// The bar's rectangle in window coordinates as the last WM_NCCALCSIZE reserved it (the line
// below it not included); FALSE when the window shows no menu bar.
BOOL UserGetMenuBarRect(HWND hwnd, RECT* lprc);
// The system commands DefWindowProc does not carry out itself (SC_KEYMENU, SC_MOUSEMENU) go to
// the menu layer's handler.
typedef BOOL (*USERSYSCOMMANDPROC)(HWND hwnd, WPARAM wParam, LPARAM lParam);
void UserSetMenuCommandHandler(USERSYSCOMMANDPROC proc);
// A window's menus go with it: after WM_NCDESTROY USER hands the menu layer the window and the
// menu it shows (0 for a child or a window without one), which the layer destroys together with
// the window's own copy of the system menu.
typedef void (*USERMENUDESTROYPROC)(HWND hwnd, HMENU hmenu);
void UserSetMenuDestroyer(USERMENUDESTROYPROC proc);
// Layers that keep state per window (the clipboard's owner and viewer) hear of a window being
// destroyed before it receives WM_DESTROY. At most 8 handlers; adding one twice keeps one.
typedef void (*USERDESTROYNOTIFYPROC)(HWND hwnd);
BOOL UserAddDestroyNotify(USERDESTROYNOTIFYPROC proc);

// ---------------------------------------------------------------------------------------------
// Messages
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL PostAppMessage(HTASK hTask, UINT msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int nExitCode);
BOOL GetMessage(MSG* lpmsg, HWND hwnd, UINT wMsgFilterMin, UINT wMsgFilterMax);
BOOL PeekMessage(MSG* lpmsg, HWND hwnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT flags);
void WaitMessage();
BOOL TranslateMessage(const MSG* lpmsg);
LRESULT DispatchMessage(const MSG* lpmsg);
DWORD GetMessageTime();
DWORD GetMessagePos();  // MAKELONG(x, y) in screen coordinates
LONG GetMessageExtraInfo();
BOOL InSendMessage();
BOOL ReplyMessage(LRESULT result);
DWORD GetQueueStatus(UINT flags);
BOOL GetInputState();
BOOL SetMessageQueue(int cMsg);
// QS_ flags for GetQueueStatus
enum : UINT {
  QS_KEY = 0x0001,
  QS_MOUSEMOVE = 0x0002,
  QS_MOUSEBUTTON = 0x0004,
  QS_MOUSE = 0x0006,
  QS_POSTMESSAGE = 0x0008,
  QS_TIMER = 0x0010,
  QS_PAINT = 0x0020,
  QS_SENDMESSAGE = 0x0040,
  QS_ALLINPUT = 0x007F
};

// Timers
UINT SetTimer(HWND hwnd, UINT idTimer, UINT uTimeout, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT idTimer);

// Hooks. SetWindowsHook answers the previous hook of the chain, to be called by DefHookProc.
HOOKPROC SetWindowsHook(int idHook, HOOKPROC proc);
BOOL UnhookWindowsHook(int idHook, HOOKPROC proc);
HHOOK SetWindowsHookEx(int idHook, HOOKPROC proc, HINSTANCE hInstance, HTASK hTask);
BOOL UnhookWindowsHookEx(HHOOK hhook);
LRESULT CallNextHookEx(HHOOK hhook, int code, WPARAM wParam, LPARAM lParam);
LRESULT DefHookProc(int code, WPARAM wParam, LPARAM lParam, HOOKPROC* lplpfnNextHook);
BOOL CallMsgFilter(MSG* lpmsg, int nCode);

// ---------------------------------------------------------------------------------------------
// Input state
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
HWND SetCapture(HWND hwnd);
HWND GetCapture();
void ReleaseCapture();
HWND SetSysModalWindow(HWND hwnd);
HWND GetSysModalWindow();
int GetKeyState(int vk);       // as of the message last taken from the queue
int GetAsyncKeyState(int vk);  // as of now
void GetKeyboardState(BYTE* lpbKeyState);
void SetKeyboardState(const BYTE* lpbKeyState);
BOOL SwapMouseButton(BOOL fSwap);
UINT GetDoubleClickTime();
// The free share (percent) of the USER or GDI resource heap: the stand-in counts live windows
// (room for 1200) and live GDI objects (room for 2000) against those heaps.
enum : UINT { GFSR_SYSTEMRESOURCES = 0, GFSR_GDIRESOURCES = 1, GFSR_USERRESOURCES = 2 };
UINT GetFreeSystemResources(UINT fuSysResource);
void SetDoubleClickTime(UINT ms);

HCURSOR LoadCursor(HINSTANCE hInstance, LPCSTR lpszCursor);
HICON LoadIcon(HINSTANCE hInstance, LPCSTR lpszIcon);
// A program's bitmap resource (a packed DIB) as a bitmap of the screen's format; 0 when missing.
HBITMAP LoadBitmap(HINSTANCE hInstance, LPCSTR lpszBitmap);
HCURSOR SetCursor(HCURSOR hcur);
HCURSOR GetCursor();
int ShowCursor(BOOL fShow);
void GetCursorPos(POINT* lppt);
void SetCursorPos(int x, int y);
void ClipCursor(const RECT* lprc);
void GetClipCursor(RECT* lprc);
BOOL DrawIcon(HDC hdc, int x, int y, HICON hicon);
// Icons and cursors from device-format bits: the AND mask monochrome (rows word-aligned,
// top-down); the XOR image monochrome (bitsPixel 1) or 32 bits 0x00RRGGBB per pixel. 0 for
// another format, a size outside 1-256 or when 512 are made already.
HICON CreateIcon(HINSTANCE hInstance, int cx, int cy, BYTE planes, BYTE bitsPixel, const void* andBits,
                 const void* xorBits);
HCURSOR CreateCursor(HINSTANCE hInstance, int xHotSpot, int yHotSpot, int cx, int cy, const void* andBits,
                     const void* xorBits);
BOOL DestroyIcon(HICON hicon);      // FALSE for icons not made by CreateIcon
BOOL DestroyCursor(HCURSOR hcur);
// Our own: the size of an icon or cursor.
BOOL GetIconSize(HICON hicon, int* pcx, int* pcy);

void CreateCaret(HWND hwnd, HBITMAP hbm, int cx, int cy);
void DestroyCaret();
void HideCaret(HWND hwnd);
void ShowCaret(HWND hwnd);
void SetCaretPos(int x, int y);
void GetCaretPos(POINT* lppt);
void SetCaretBlinkTime(UINT ms);
UINT GetCaretBlinkTime();

// ---------------------------------------------------------------------------------------------
// System metrics and colours
int GetSystemMetrics(int index);
COLORREF GetSysColor(int index);
void SetSysColors(int cElements, const int* lpaElements, const COLORREF* lpaRgbValues);
HBRUSH UserGetSysColorBrush(int index);  // a brush USER keeps for each system colour
void MessageBeep(UINT type);

// ---------------------------------------------------------------------------------------------
// Painting
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* lpps);
void EndPaint(HWND hwnd, const PAINTSTRUCT* lpps);
void InvalidateRect(HWND hwnd, const RECT* lprc, BOOL fErase);
void InvalidateRgn(HWND hwnd, HRGN hrgn, BOOL fErase);
void ValidateRect(HWND hwnd, const RECT* lprc);
void ValidateRgn(HWND hwnd, HRGN hrgn);
BOOL GetUpdateRect(HWND hwnd, RECT* lprc, BOOL fErase);
int GetUpdateRgn(HWND hwnd, HRGN hrgn, BOOL fErase);
void UpdateWindow(HWND hwnd);
BOOL RedrawWindow(HWND hwnd, const RECT* lprcUpdate, HRGN hrgnUpdate, UINT flags);
HDC GetDC(HWND hwnd);
HDC GetWindowDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC hdc);
enum : DWORD {
  DCX_WINDOW = 0x01,
  DCX_CACHE = 0x02,
  DCX_CLIPCHILDREN = 0x08,
  DCX_CLIPSIBLINGS = 0x10,
  DCX_PARENTCLIP = 0x20,
  DCX_EXCLUDERGN = 0x40,
  DCX_INTERSECTRGN = 0x80,
  DCX_LOCKWINDOWUPDATE = 0x400,
  DCX_USESTYLE = 0x10000
};
HDC GetDCEx(HWND hwnd, HRGN hrgnClip, DWORD flags);
HWND WindowFromDC(HDC hdc);
BOOL LockWindowUpdate(HWND hwnd);
void ScrollWindow(HWND hwnd, int dx, int dy, const RECT* lprcScroll, const RECT* lprcClip);
int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* lprcScroll, const RECT* lprcClip,
                   HRGN hrgnUpdate, RECT* lprcUpdate, UINT flags);
BOOL ScrollDC(HDC hdc, int dx, int dy, const RECT* lprcScroll, const RECT* lprcClip,
              HRGN hrgnUpdate, RECT* lprcUpdate);

// Scroll bars of a window (WS_HSCROLL / WS_VSCROLL)
int SetScrollPos(HWND hwnd, int nBar, int nPos, BOOL fRedraw);
int GetScrollPos(HWND hwnd, int nBar);
void SetScrollRange(HWND hwnd, int nBar, int nMin, int nMax, BOOL fRedraw);
void GetScrollRange(HWND hwnd, int nBar, int* lpMin, int* lpMax);
void ShowScrollBar(HWND hwnd, int nBar, BOOL fShow);
BOOL EnableScrollBar(HWND hwnd, int nBar, UINT flags);

// Rectangles
BOOL SetRect(RECT* lprc, int l, int t, int r, int b);
BOOL SetRectEmpty(RECT* lprc);
BOOL CopyRect(RECT* dst, const RECT* src);
BOOL IsRectEmpty(const RECT* lprc);
BOOL EqualRect(const RECT* a, const RECT* b);
BOOL IntersectRect(RECT* dst, const RECT* a, const RECT* b);
BOOL UnionRect(RECT* dst, const RECT* a, const RECT* b);
BOOL SubtractRect(RECT* dst, const RECT* a, const RECT* b);
BOOL OffsetRect(RECT* lprc, int dx, int dy);
BOOL InflateRect(RECT* lprc, int dx, int dy);
BOOL PtInRect(const RECT* lprc, POINT pt);

// ---------------------------------------------------------------------------------------------
// Dropped files (the SHELL module's drop calls). A window that accepts files
// (WS_EX_ACCEPTFILES) gets WM_DROPFILES posted with wParam = an HDROP: a global block holding
// the drop point in the window's client coordinates, whether it lies in the client area, and the
// names in DOS form (Windows-1252). The receiver reads it with DragQueryFile / DragQueryPoint and
// frees it with DragFinish.
typedef HANDLE HDROP;
void DragAcceptFiles(HWND hwnd, BOOL fAccept);
// iFile 0xFFFF: the number of names. A NULL buffer: the length of name iFile. Else copies name
// iFile (cut to cb - 1 bytes, NUL-terminated) and answers the length copied. 0 for a bad handle
// or a name that is not there.
UINT DragQueryFile(HDROP hDrop, UINT iFile, LPSTR lpszFile, UINT cb);
// The drop point (client coordinates of the window that got it); TRUE when it is in the client
// area.
BOOL DragQueryPoint(HDROP hDrop, POINT* lppt);
void DragFinish(HDROP hDrop);

// ---------------------------------------------------------------------------------------------
// The stand-in's own entry points (no Win16 counterpart)

// Host input, queued as the drivers of Win16 queue it. Points are screen coordinates.
// UserQueueMouseInput takes WM_MOUSEMOVE or a button message (WM_LBUTTONDOWN ... WM_MBUTTONUP).
void UserQueueMouseInput(UINT msg, int x, int y);
// A key goes down (fDown) or up; ch is the Windows-1252 character the host produced for it
// (0 when none): TranslateMessage hands it out as WM_CHAR instead of its own mapping.
void UserQueueKeyInput(int vk, BOOL fDown, BYTE ch);
BOOL UserInputPending();
// Files dropped by the host at a screen point (host paths, UTF-8): the innermost window under
// the point that accepts files, else its nearest accepting ancestor, gets WM_DROPFILES with the
// names in DOS form (KrnHostToDosPath); names that Windows-1252 cannot spell are left out.
// Answers that window, 0 when none accepts or nothing is left to drop (nothing is posted then).
HWND UserDropFiles(int x, int y, const LPCSTR* lpszHostNames, int nNames);

// Scroll bars held on an arrow or the page area (window scroll bars and the "ScrollBar"
// control alike): the first repeat after USER_SCROLL_REPEAT_DELAY ms, then one every
// USER_SCROLL_REPEAT_RATE ms.
constexpr UINT USER_SCROLL_REPEAT_DELAY = 400;
constexpr UINT USER_SCROLL_REPEAT_RATE = 50;

// A display back end: shows the screen and waits for host input.
struct UserDisplayDriver {
  const char* name;
  // Waits until host input arrives or msTimeout passes (msTimeout 0xFFFFFFFF: no limit); queues
  // the input through UserQueue*Input. Answers TRUE when something was queued.
  BOOL (*pfnWait)(DWORD msTimeout);
  // Shows the screen if it changed since the last call (GdiGetScreen().serial tells); called
  // before every wait and by PeekMessage.
  void (*pfnFlush)();
  void (*pfnSetCursor)(HCURSOR hcur);
  void (*pfnClose)();
  // TRUE when a wait of no time would queue nothing and a flush would show nothing, known
  // without asking the host; 0 when only a wait can tell (the queue is then never quiet). A back
  // end that learns of host input only by asking may trust its last look for a bounded time.
  BOOL (*pfnQuiet)();
};
void UserSetDisplayDriver(const UserDisplayDriver* driver);
const UserDisplayDriver* UserGetDisplayDriver();
// The screen is created on first use: FORMIDEX_SCREEN=WxH, default 1024x768.
void UserInitScreen();

// With the kernel's virtual clock on (KrnUseVirtualClock, as tests do), an idle GetMessage
// moves the clock to the next timer instead of sleeping.

// Tells whether anything (posted, input, paint, timer due now) is waiting.
BOOL UserQueueHasWork();
// TRUE when a PeekMessage now would find nothing and do nothing: a look at the whole queue found
// it empty and since then nothing was posted, no input queued, no window made to need painting
// or shown, no timer set or become due, no quit posted, the DDE bridge's socket is not due for a
// read and the display back end has no input. Cheaper than the peek: for a caller that asks often
// (the run-time yield).
BOOL UserQueueQuiet();
// The due time of the next timer (GetTickCount scale), or 0xFFFFFFFF when no timer runs.
DWORD UserNextTimerDue();

// Ends every window and timer, empties the queue and resets focus, capture and metrics: the
// state of a fresh program (tests call it between cases).
void UserReset();

// Called whenever USER is about to wait for input (GetMessage, WaitMessage and its own modal
// loops, such as the move/size tracking), so that a test script can feed input; the proc
// answers FALSE when it has nothing to give. On the headless screen a modal loop of USER that
// gets no more input ends as if the mouse button were released.
typedef BOOL (*USERIDLEPROC)();
void UserSetModalIdleProc(USERIDLEPROC proc);
// Waits as WaitMessage does; answers TRUE when the idle proc acted meanwhile. A script may do
// its work at once (send messages, pump), leaving no input queued: a modal loop that asks this
// goes on waiting instead of taking the empty queue for the end of input.
BOOL UserWaitMessageScripted();

// Cursor shapes known to USER (for the back ends): the id of the standard cursor behind a
// handle (32512 ...), 0 when it is not a standard one.
WORD UserCursorId(HCURSOR hcur);
// The shape of a program's own cursor (LoadCursor with an instance): *pcx x *pcy pixels, rows
// top-down, each 0xAARRGGBB with alpha 0 for transparent and 0xFF for shown (pixels that invert
// the screen come as black). Valid for the whole run; nullptr for a standard cursor or a bad
// handle.
const DWORD* UserGetCursorImage(HCURSOR hcur, int* pcx, int* pcy, POINT* pptHot);

// The DDE bridge between the Formidex programs of this user: the program registers in the
// rendezvous directory ($FORMIDEX_DDE_DIR, else $XDG_RUNTIME_DIR/formidex-dde, else
// /tmp/formidex-dde-<uid>; owner-only, refused otherwise) and its broadcast initiates reach the
// others. The back ends' waits wake on UserDdeBridgeFd (-1 while stopped) and call
// UserDdeBridgePoll, which handles what arrived (TRUE when anything did). A block over
// USER_DDE_MAX_BLOCK bytes does not cross.
constexpr size_t USER_DDE_MAX_BLOCK = 60000;
BOOL UserDdeBridgeStart();
void UserDdeBridgeStop();
int UserDdeBridgeFd();
BOOL UserDdeBridgePoll();

// Registers the "USER" exports with the module table of the kernel.
void UserRegisterExports();
