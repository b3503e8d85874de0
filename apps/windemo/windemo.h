// windemo's resource ids: the menu commands and the controls of its dialog box. Read by
// windemo.rc (through fdxrc) and by main.cpp.
#pragma once

#define IDM_CONTROLS 101
#define IDM_EXIT 102
#define IDM_BAND 103
#define IDM_GRAYED 104
#define IDM_ABOUT 105

#define IDC_NAME 201
#define IDC_NOTES 202
#define IDC_CHECK 203
#define IDC_THREESTATE 204
#define IDC_RADIO1 205
#define IDC_RADIO2 206
#define IDC_LIST 207
#define IDC_SIMPLE 208
#define IDC_DROPDOWN 209
#define IDC_DROPLIST 210
#define IDC_SCROLL 211
#define IDC_POSITION 212
#define IDC_TVEDIT 213
#define IDC_TVCHECK 214
#define IDC_TVMETER 215
#define IDC_TVBUTTON 216
#define IDC_APPLY 217

#ifdef FDX_RC_INVOKED
#define IDOK 1
#define IDCANCEL 2
#endif
