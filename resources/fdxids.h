// Numbers of the program's own resources: string-table texts, menu commands, icons, cursors and
// bitmaps. Shared by the resource sources (fdx.rc) and the C++ code that loads them.
#ifndef FDX_RESOURCES_FDXIDS_H
#define FDX_RESOURCES_FDXIDS_H

// Texts loaded at start-up
#define IDS_UNTITLED          2002
#define IDS_CLIPFORMATNAME    2021
#define IDS_NONAME            2025
#define IDS_NONE              2026
#define IDS_PROMPT            2046
#define IDS_STANDARD          2072
#define IDS_PRODUCT           21001
#define IDS_MODULE            21002
#define IDS_EXEEXT            21003
#define IDS_HELPFILE          21004
#define IDS_CLASSDEFAULT      21442
#define IDS_CLASSDEFAULTLC    21435

// The attribute chooser: the marks of its header and file entries, and its captions from
// IDS_CHOOSER_FIRST on in the order of its table's caption list (24000 on names the window
// messages in the debugger's message trace)
#define IDS_READONLY_MARK     2741
#define IDS_APPENDPATH        21064
#define IDS_CHOOSER_FIRST     23000

// Messages
#define IDS_VIEWOUTLINE       2018
#define IDS_DISABLEDOPTION    2027
#define IDS_STOPPED           2037
#define IDS_ALIGN             2057
#define IDS_EVENSPACING       2058
#define IDS_EQUALSIZING       2073
#define IDS_RUNERRFAULT       2089
#define IDS_RUNERRFAULTARG    2090
#define IDS_FAULTSAVE         2091
#define IDS_FAULTEXIT         2092
#define IDS_NORESWINDOW       2104
#define IDS_NORESDIALOG       2109
// The debugger: the Debug dialog's captions and the texts of Eval's results
#define IDS_DBG_DATETIME      2728
#define IDS_DBG_COMPILEERROR  2729
#define IDS_DBG_HANDLE        2730
#define IDS_DBG_NUMBER        2731
#define IDS_DBG_SET           2732
#define IDS_DBG_STRING        2733
#define IDS_DBG_IF            2734
#define IDS_DBG_TEMPLATE      2735
#define IDS_DBG_STOPPED       2756
#define IDS_DBG_RUNNING       2757
#define IDS_DBG_CANNOTEVAL    2763
#define IDS_FONTSYSFIXED      2501
#define IDS_FONTSYSTEM        2502
#define IDS_MERGEQUERY        2508
#define IDS_NOAPPLICATION     2750
#define IDS_VERSIONMISMATCH   2752
#define IDS_ACTIVATEWINDOW    4950
#define IDS_HELPPROMPT        5050
#define IDS_MAINVIEW          5501
#define IDS_OPENTITLE         2043
#define IDS_NEWAPPMISSING     2724
#define IDS_VERSIONNUMBER     2743
#define IDS_VERSIONWORD       2744

// Settings keys and their default texts
#define IDS_KEY_NEWAPP        21010
#define IDS_KEY_APPEXT        21011
#define IDS_KEY_OUTLINEFONT   21012
#define IDS_DEF_OUTLINEFONT   21013
#define IDS_KEY_SLOWANIMATE   21014
#define IDS_DEF_SLOWANIMATE   21015
#define IDS_KEY_RUNEXT        21016
#define IDS_KEY_INCCHECK      21017
#define IDS_KEY_INCCOMMENTS   21018
#define IDS_KEY_INCENHANCE    21019
#define IDS_KEY_INCPATH       21020
#define IDS_KEY_BREAKENHANCE  21021
#define IDS_KEY_INCCOLOR      21022
#define IDS_KEY_BREAKCOLOR    21023
#define IDS_KEY_INCEDITOR     21025
#define IDS_KEY_GRID          21032
#define IDS_KEY_GRIDSHOW      21033
#define IDS_KEY_STATUSBAR     21043
#define IDS_KEY_EXEEXT        21050
#define IDS_KEY_ICONEXT       21052
#define IDS_KEY_TOOLBAR       21053
#define IDS_DEF_APTEXT        21054
#define IDS_KEY_RESEXT        21056
#define IDS_KEY_APTEXT        21057
#define IDS_DEF_APPEXT        21005
#define IDS_DEF_RUNEXT        21006
#define IDS_DEF_NEWAPP        21104
#define IDS_DEF_EXEEXT        21105
#define IDS_DEF_ICONEXT       21106
#define IDS_DEF_RESEXT        21107
#define IDS_ENH_NONE          21300
#define IDS_ENH_COLOR         21301
#define IDS_ENH_BOLD          21302
#define IDS_ENH_ITALIC        21303
#define IDS_ENH_UNDERLINE     21304
#define IDS_WINDOWATTRIBUTES  21358

// Menu commands (the prompt of command n is string 4000 + n)
#define IDM_DRAW_FIRST        203
#define IDM_CLASS_CREATEFROM  400
#define IDM_CLASS_NEW         401
#define IDM_CLASS_EDIT        402
#define IDM_NEW_FORM          403
#define IDM_NEW_TABLE         405
#define IDM_NEW_DIALOG        406
#define IDM_NEW_MDI           407
#define IDM_NEW_LUMORA        408
#define IDM_ABOUT             500
#define IDM_CLEAR             503
#define IDM_COPY              505
#define IDM_CUT               506
#define IDM_INSERTLINE        509
#define IDM_GRID              511
#define IDM_NEW               514
#define IDM_OPEN              515
#define IDM_PASTE             516
#define IDM_REFRESH           517
#define IDM_PRINTOUTLINE      518
#define IDM_SAVE              519
#define IDM_SAVEAS            520
#define IDM_MERGE             521
#define IDM_ITEMINFO          522
#define IDM_EDITITEM          523
#define IDM_UNDO              524
#define IDM_USERMODE          525
#define IDM_COMPILE           526
#define IDM_STATISTICS        528
#define IDM_MOVELEFT          580
#define IDM_MOVERIGHT         581
#define IDM_MOVEDOWN          582
#define IDM_MOVEUP            583
#define IDM_EXPANDONE         584
#define IDM_COLLAPSE          585
#define IDM_EXPANDALL         586
#define IDM_COLLAPSEOUTLINE   587
#define IDM_MAKERUNTIME       588
#define IDM_MAKEEXE           589
#define IDM_ALIGNGRID         600
#define IDM_TEMPPOS           602
#define IDM_SHOWGRID          606
#define IDM_SHOWWINDOW        608
#define IDM_HIDEWINDOW        609
#define IDM_PREFERENCES       741
#define IDM_ANIMATE           754
#define IDM_SLOWANIMATE       755
#define IDM_NOANIMATE         756
#define IDM_BREAKCLEAR        761
#define IDM_BREAKCLEARALL     762
#define IDM_BREAKFINDNEXT     763
#define IDM_BREAKSET          764
#define IDM_IMMEDIATE         765
#define IDM_EXIT              770
#define IDM_HELPINDEX         771
#define IDM_OPTIONSBOX        772
#define IDM_HELPFUNCTIONS     773
#define IDM_HELPMESSAGES      774
#define IDM_FIND              800
#define IDM_CHANGE            801
#define IDM_REPEATFIND        802
#define IDM_PRINTSETUP        803
#define IDM_TOOLPALETTE       804
#define IDM_BRINGFRONT        806
#define IDM_SENDBACK          807
#define IDM_COMMENT           808
#define IDM_UNCOMMENT         809
#define IDM_LIBBROWSER        810
#define IDM_TILEHORZ          812
#define IDM_CASCADE           813
#define IDM_ARRANGEICONS      814
#define IDM_CLOSEALL          815
#define IDM_NEWVIEW           816
#define IDM_STATUSBAR         817
#define IDM_PASTEFROM         820
#define IDM_PASTESPECIAL      821
#define IDM_LINKS             822
#define IDM_INSERTOBJECT      823
#define IDM_OBJECTVERB        824   // the object verb entry, filled with the verbs
#define IDM_FIRSTVERB         825   // the object verbs, 825-834
#define IDM_PASTELINK         836
#define IDM_PRESERVETOOL      837
#define IDM_TOOLBAR           839
#define IDM_DBBROWSER         840
#define IDM_TILEVERT          843
#define IDM_AUTOTILEVERT      844
#define IDM_AUTOTILEHORZ      845
#define IDM_NOAUTOTILE        846
#define IDM_ALIGNLEFT         910
#define IDM_ALIGNHCENTER      911
#define IDM_ALIGNRIGHT        912
#define IDM_ALIGNTOP          913
#define IDM_ALIGNVCENTER      914
#define IDM_ALIGNBOTTOM       915
#define IDM_SPACEHORZ         916
#define IDM_SPACEVERT         917
#define IDM_TABORDER          918
#define IDM_SIZEWIDTH         919
#define IDM_SIZEHEIGHT        920
#define IDM_SIZEBOTH          921
#define IDM_FIRSTMDICHILD     950

// Icons, cursors and bitmaps
#define IDI_FRAME             1
#define IDI_FIRSTITEMICON     11
#define IDI_LASTITEMICON      26
#define IDC_OUTLINEDRAG       1
#define IDC_OUTLINENODROP     2
#define IDB_FIRSTVIEWBITMAP   100
#define IDB_ITEMTYPEICONS     125
#define IDB_TOOLUP            126
#define IDB_TOOLDOWN          127
#define IDB_DBBTOOLUP         128   // the database browser's tool bar, released and pressed
#define IDB_DBBTOOLDOWN       129

// Custom resource types and names
#define RES_ITEMTYPES         260
#define RES_COUNTRIES         261

// The low-memory dialog and the icon control whose place the stop icon takes (its texts 2115-2117
// are named in shell/lowmem.h)
#define IDD_LOWMEMORY         21
#define IDC_LOWMEMICON        1204

// Show Window and Hide Window: the dialog and its two captions
#define IDD_HIDESHOW          24
#define IDS_HIDEWINDOWCAPTION 2703
#define IDS_SHOWWINDOWCAPTION 2704

// The database client's start-up and error texts
#define IDS_SQLERRNOTFOUND    3404
#define IDS_DBMSNOTAVAILABLE  3405

#endif
