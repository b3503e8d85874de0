// Tools > Class > New and Edit: the New Class dialog (25) and the Edit Class dialog (60). Its palette is a tool box of the designer's
// object tools (the child kinds and then the four top-level kinds); the button chosen gives the
// object type and so the class type. OK or Apply checks the name and the type and appends the
// class definition to the application's Class Definitions; Apply then clears the dialog for the
// next class. Edit Class renames a class and rewrites its description. When a dialog closes,
// the class it made is selected and shown.
#include "editor/classdlg.h"

#include <cstring>
#include <string>

#include "compiler/clsname.h"
#include "editor/oed.h"
#include "editor/toolsbox.h"
#include "editor/view.h"
#include "fed/designops.h"
#include "fed/toolbox.h"
#include "outline/attr.h"
#include "outline/copy.h"
#include "outline/doc.h"
#include "outline/inherit.h"
#include "outline/itype.h"
#include "outline/notify.h"
#include "outline/select.h"
#include "outline/tree.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/gdi/gdi.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/kernel/resource.h"
#include "platform/win/user/user.h"
#include "resources/fdxids.h"
#include "shell/msgbox.h"

namespace {

enum : int {
  kNewClassDialog = 25,
  kName = 2501, kPalette = 2502, kBaseList = 2503, kCanvas = 2504, kDerivedGroup = 2505,
  kDescription = 2506, kSelect = 2508, kCustomize = 2509, kNew = 2510, kApply = 2511,
};
constexpr UINT kHelpMessage = 0x83FF;
constexpr DWORD kNewClassHelp = 25;
constexpr int kMaxClassName = 32;
// The palette: the twenty-four buttons of the object tools, two to a row.
constexpr int kPaletteButtons = 24, kPaletteColumns = 2;

struct ClassDialogState {
  HWND dialog;
  WORD classType;      // 0 while no palette button is chosen
  WORD objectType;
  HITEM createdClass;  // the class made by the last OK or Apply
};
ClassDialogState g_cld;

std::string ItemName(HITEM item) {
  WORD len = 0;
  const char* text = AttrGetItemValueText(item, ATTR_OWN, FALSE, &len);
  return text ? std::string(text, len) : std::string();
}

std::string DlgText(HWND dlg, int id) {
  HWND control = GetDlgItem(dlg, id);
  int len = control ? GetWindowTextLength(control) : 0;
  std::string text((size_t)len + 1, '\0');
  if (len) GetWindowText(control, &text[0], len + 1);
  text.resize((size_t)len);
  return text;
}

// The Tools box's four top-level kinds have no object-tool bitmap: their buttons show the
// kind's short name, in the two halves (normal, selected) that the tool bitmaps have.
HBITMAP LabelBitmap(HWND dlg, const char* label, int cellWidth, int cellHeight) {
  HDC screen = GetDC(dlg);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bm = CreateCompatibleBitmap(screen, cellWidth * 2, cellHeight);
  ReleaseDC(dlg, screen);
  if (!dc || !bm) {
    if (dc) DeleteDC(dc);
    if (bm) DeleteObject(bm);
    return 0;
  }
  HGDIOBJ old = SelectObject(dc, bm);
  HGDIOBJ oldFont = SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
  for (int half = 0; half < 2; half++) {
    RECT r = {half * cellWidth, 0, (half + 1) * cellWidth, cellHeight};
    FillRect(dc, &r, (HBRUSH)GetStockObject(half ? GRAY_BRUSH : LTGRAY_BRUSH));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, half ? RGB(255, 255, 255) : RGB(0, 0, 0));
    DrawText(dc, label, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  SelectObject(dc, oldFont);
  SelectObject(dc, old);
  DeleteDC(dc);
  return bm;
}

void FillPalette(HWND dlg) {
  HWND palette = GetDlgItem(dlg, kPalette);
  if (!palette) return;
  SendMessage(palette, TBX_SETGRID, 0, MAKELONG(kPaletteButtons / kPaletteColumns, kPaletteColumns));
  int cw = 24, ch = 22;
  static const char* const kTopLevelLabels[] = {"Form", "Dlg", "Tbl", "Lum"};
  for (int i = 0; i < kPaletteButtons; i++) {
    HBITMAP bm = i < 20 ? OedToolBitmap(1, i) : LabelBitmap(dlg, kTopLevelLabels[i - 20], cw, ch);
    if (!bm) continue;
    BITMAP info = {};
    if (i < 20 && GetObject(bm, sizeof info, &info)) {
      cw = info.bmWidth / 2;
      ch = info.bmHeight;
    }
    if (HBITMAP old = (HBITMAP)SendMessage(palette, TBX_SETBITMAP, (WPARAM)i, (LPARAM)bm)) DeleteObject(old);
  }
  DWORD size = (DWORD)SendMessage(palette, TBX_SIZEFORCELLS, 0, MAKELONG(cw, ch));
  SetWindowPos(palette, 0, 0, 0, LOWORD(size), HIWORD(size), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// "New": no type chosen, the name and the description emptied.
void ClearDialog(HWND dlg) {
  HWND palette = GetDlgItem(dlg, kPalette);
  int sel = palette ? (int)SendMessage(palette, TBX_GETSEL, 0, 0) : -1;
  if (sel >= 0) SendMessage(palette, TBX_SELECT, (WPARAM)sel, FALSE);
  g_cld.classType = g_cld.objectType = 0;
  SendDlgItemMessage(dlg, kBaseList, LB_RESETCONTENT, 0, 0);
  SetDlgItemText(dlg, kName, "");
  SetDlgItemText(dlg, kDescription, "");
}

void PaletteChanged(HWND dlg) {
  int sel = (int)SendDlgItemMessage(dlg, kPalette, TBX_GETSEL, 0, 0);
  WORD type = sel >= 0 ? OedToolItemType((WORD)sel, 1) : 0;
  WORD classType = type ? ClsObjectTypeToClassType(type) : 0;
  if (sel >= 0 && !classType) {
    MessageBeep(0);
    SendDlgItemMessage(dlg, kPalette, TBX_SELECT, (WPARAM)sel, FALSE);
  }
  g_cld.objectType = classType ? type : 0;
  g_cld.classType = classType;
  SendDlgItemMessage(dlg, kBaseList, LB_RESETCONTENT, 0, 0);
}

// OK and Apply: the checks, then the class. FALSE keeps the dialog as it is.
BOOL CreateFromDialog(HWND dlg) {
  std::string name = DlgText(dlg, kName);
  if (name.empty() || name.size() > (size_t)kMaxClassName) {
    MsgBoxId(dlg, 2078, MB_OK | MB_ICONEXCLAMATION);
    SetFocus(GetDlgItem(dlg, kName));
    return FALSE;
  }
  if (!g_cld.classType) {
    MsgBoxId(dlg, 2079, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  HITEM cls = CldCreateClassInApp(dlg, g_cld.classType, name.c_str(), DlgText(dlg, kDescription).c_str());
  if (!cls) return FALSE;
  g_cld.createdClass = cls;
  return TRUE;
}

void HelpContext(HWND dlg, DWORD context) {
  char file[32];
  if (!LoadString(KrnProgramInstance(), IDS_HELPFILE, file, sizeof file)) lstrcpyn(file, "fdxide.hlp", sizeof file);
  WinHelp(dlg, file, HELP_CONTEXT, context);
}

// After the dialog: the frame comes back when minimised, and the class is shown and selected.
void ShowCreatedClass(HITEM cls) {
  HWND frame = OedFrameWindow();
  if (frame && IsIconic(frame)) ShowWindow(frame, SW_RESTORE);
  if (frame) SetActiveWindow(frame);
  OedSyncViewScrollBars(OutlGetVisibleRow(cls));
  EdcSelectItem(cls, TRUE, FALSE, TRUE, 0);
  OedShowItem(cls, FALSE, FALSE);
}

}  // namespace

BOOL CldDialogOpen() { return g_cld.dialog != 0; }
HWND CldDialog() { return g_cld.dialog; }

BOOL CldCanMakeClass() {
  if (!DocGetCurrent()) return FALSE;
  HITEM first = OutlNextSelected(OutlDocRoot());
  if (!first || OutlNextSelected(first)) return FALSE;
  WORD t = OutlItemType(first);
  return (t >= 1 && t <= 20) || t == 22 || t == ITYP_DialogBox;
}

BOOL CldCanEditClass() {
  if (!DocGetCurrent()) return FALSE;
  for (HITEM c = OutlGetFirstChild(ClsClassDefinitions()); c; c = OutlGetNextSibling(c)) {
    WORD t = OutlItemType(c);
    if (t != ITYP_ClassSpinField && t != ITYP_ClassFunction && ClsClassTypeToObjectType(t) && !OutlIsIncludedItem(c))
      return TRUE;
  }
  return FALSE;
}

void CldForEachClassOfType(WORD objectType, void* context, CldClassFn fn) {
  struct Walk {
    WORD classType;
    void* context;
    CldClassFn fn;
  } walk = {ClsObjectTypeToClassType(objectType), context, fn};
  if (!walk.classType) return;
  ClsForEachClass([](HITEM cls, void* p) -> BOOL {
    Walk* w = (Walk*)p;
    return OutlItemType(cls) != w->classType || w->fn(cls, w->context);
  }, &walk);
}

int CldCountClassesOfType(WORD objectType) {
  int count = 0;
  CldForEachClassOfType(objectType, &count, [](HITEM cls, void* p) -> BOOL {
    if (!ItemName(cls).empty()) ++*(int*)p;
    return TRUE;
  });
  return count;
}

namespace {

// The class's Description: its first line set to text (made when missing and text is not empty).
BOOL SetClassDescription(HITEM cls, const char* text) {
  HITEM d = OutlFindChild(cls, ITYP_Description, FALSE);
  if (!d && (!text || !*text)) return TRUE;
  if (!d) d = OutlInsertLastChild(cls, ITYP_Description, nullptr);
  return d && AttrSetValueText(d, ATTR_OWN, text ? text : "", 0, TRUE);
}

// The class definition whose name equals name without regard to case, 0 when none.
HITEM FindClassNoCase(const std::string& name) {
  for (HITEM c = OutlGetFirstChild(ClsClassDefinitions()); c; c = OutlGetNextSibling(c))
    if (!lstrcmpi(ItemName(c).c_str(), name.c_str())) return c;
  return 0;
}

}  // namespace

HITEM CldCreateClassInApp(HWND owner, WORD classType, const char* name, const char* description) {
  HITEM defs = ClsClassDefinitions();
  HITEM globals = OutlFindPath(0, {ITYP_Application, ITYP_Globals});
  HITEM made = 0;   // a Class Definitions section made here goes again on failure
  if (!defs && globals) defs = made = OutlInsertLastChild(globals, ITYP_ClassDefines, nullptr);
  HITEM cls = defs ? OutlInsertLastChild(defs, classType, nullptr) : 0;
  BOOL ok = cls && AttrSetValueText(cls, ATTR_OWN, name, 1, TRUE) && SetClassDescription(cls, description);
  if (!ok) {
    if (cls) OutlDeleteTree(cls, FALSE);
    if (made) OutlDeleteTree(made, FALSE);
    MsgBoxId(owner, 2103, MB_OK | MB_ICONEXCLAMATION);
    return 0;
  }
  OutlUpdateRowCounts(1, made ? globals : defs);
  FedItemInserted(DocGetCurrent(), cls);
  OutlNoteItemChange(ATTR_OWN, made ? made : cls, made ? (WORD)ITYP_ClassDefines : classType, made != 0);
  return cls;
}

HITEM CldReplaceClassInApp(HWND owner, const char* oldName, const char* name, const char* description) {
  HITEM old = FindClassNoCase(oldName);
  HITEM defs = ClsClassDefinitions();
  if (!old || !defs) {
    MsgBoxId(owner, 2079, MB_OK | MB_ICONEXCLAMATION);
    return 0;
  }
  // The copy is made and named first: the old definition goes only once its successor exists.
  HOUTLINE outline = DocGetCurrent();
  OedBeginRowUpdate();
  HITEM cls = OutlCopyTree(outline, defs, old, outline, old, FALSE, FALSE, FALSE);
  BOOL ok = cls && AttrSetValueText(cls, ATTR_OWN, name, 1, TRUE) && SetClassDescription(cls, description);
  if (!ok) {
    if (cls) OutlDeleteTree(cls, FALSE);
    OedEndRowUpdate(1);
    MsgBoxId(owner, 2103, MB_OK | MB_ICONEXCLAMATION);
    return 0;
  }
  WORD type = OutlItemType(cls);
  DocReplaceItemRefs(cls, old, 0);
  OutlDeleteTree(old, FALSE);
  OutlUpdateRowCounts(1, defs);
  OedEndRowUpdate(1);
  FedItemInserted(outline, cls);
  OutlNoteItemChange(ATTR_OWN, cls, type, TRUE);
  AttrInheritAllClasses(type);
  return cls;
}

namespace {

enum : int {
  kEditClassDialog = 60, kEditCanvas = 6002, kEditDescription = 6003, kEditBaseList = 6004,
  kEditDerivedGroup = 6005, kEditSelect = 6006, kEditClasses = 6008, kEditCustomize = 6009,
};
constexpr DWORD kEditClassHelp = 60;
std::string g_editName;   // the class being edited, as its entry reads

void FillEditClasses(HWND dlg) {
  HWND combo = GetDlgItem(dlg, kEditClasses);
  for (HITEM c = OutlGetFirstChild(ClsClassDefinitions()); c; c = OutlGetNextSibling(c)) {
    WORD t = OutlItemType(c);
    if (t == ITYP_ClassSpinField || t == ITYP_ClassFunction || !ClsClassTypeToObjectType(t) || OutlIsIncludedItem(c))
      continue;
    LRESULT at = SendMessage(combo, CB_ADDSTRING, 0, (LPARAM)ItemName(c).c_str());
    if (at >= 0) SendMessage(combo, CB_SETITEMDATA, (WPARAM)at, (LPARAM)t);
  }
}

void EditSelectionChanged(HWND dlg) {
  HWND combo = GetDlgItem(dlg, kEditClasses);
  int sel = (int)SendMessage(combo, CB_GETCURSEL, 0, 0);
  if (sel < 0) return;
  int len = (int)SendMessage(combo, CB_GETLBTEXTLEN, (WPARAM)sel, 0);
  std::string text(len > 0 ? (size_t)len + 1 : 1, '\0');
  if (len > 0) SendMessage(combo, CB_GETLBTEXT, (WPARAM)sel, (LPARAM)&text[0]);
  text.resize(len > 0 ? (size_t)len : 0);
  g_editName = text;
  g_cld.classType = (WORD)SendMessage(combo, CB_GETITEMDATA, (WPARAM)sel, 0);
  g_cld.objectType = ClsClassTypeToObjectType(g_cld.classType);
  HITEM cls = FindClassNoCase(text);
  HWND bases = GetDlgItem(dlg, kEditBaseList);
  SendMessage(bases, LB_RESETCONTENT, 0, 0);
  for (HITEM b = OutlGetFirstChild(OutlFindChild(cls, ITYP_DerivedFrom, FALSE)); b; b = OutlGetNextSibling(b))
    if (OutlItemType(b) == ITYP_BaseClassRef) SendMessage(bases, LB_ADDSTRING, 0, (LPARAM)ItemName(b).c_str());
  EnableWindow(bases, SendMessage(bases, LB_GETCOUNT, 0, 0) > 0);
  HITEM d = cls ? OutlFindChild(cls, ITYP_Description, FALSE) : 0;
  SetDlgItemText(dlg, kEditDescription, d ? ItemName(d).c_str() : "");
}

BOOL ReplaceFromDialog(HWND dlg) {
  std::string name = DlgText(dlg, kEditClasses);
  if (name.empty() || name.size() > (size_t)kMaxClassName) {
    MsgBoxId(dlg, 2078, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  if (!g_cld.classType || g_editName.empty()) {
    MsgBoxId(dlg, 2079, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  HITEM cls = CldReplaceClassInApp(dlg, g_editName.c_str(), name.c_str(), DlgText(dlg, kEditDescription).c_str());
  if (!cls) return FALSE;
  g_cld.createdClass = cls;
  return TRUE;
}

}  // namespace

BOOL CALLBACK OEDDLGFNEDITCLASS(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      g_cld = {};
      g_cld.dialog = dlg;
      g_editName.clear();
      SendDlgItemMessage(dlg, kEditClasses, CB_LIMITTEXT, kMaxClassName, 0);
      // Base classes are chosen in Derive Classes and the class's object is designed in the
      // canvas: neither is offered by this dialog yet.
      for (int id : {kEditDerivedGroup, kEditSelect}) EnableWindow(GetDlgItem(dlg, id), FALSE);
      ShowWindow(GetDlgItem(dlg, kEditCustomize), SW_HIDE);
      FillEditClasses(dlg);
      SendDlgItemMessage(dlg, kEditClasses, CB_SETCURSEL, 0, 0);
      EditSelectionChanged(dlg);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kEditClasses:
          if (HIWORD(lParam) == CBN_SELCHANGE) EditSelectionChanged(dlg);
          return TRUE;
        case IDOK:
          if (ReplaceFromDialog(dlg)) EndDialog(dlg, 1);
          return TRUE;
        case IDCANCEL: EndDialog(dlg, 0); return TRUE;
      }
      return FALSE;
    case kHelpMessage: HelpContext(dlg, kEditClassHelp); return TRUE;
    case WM_DESTROY:
      g_cld.dialog = 0;
      return FALSE;
  }
  return FALSE;
}

void OedEditClassCommand(HWND owner) {
  DialogBox(KrnProgramInstance(), MAKEINTRESOURCE(kEditClassDialog), owner, OEDDLGFNEDITCLASS);
  HITEM cls = g_cld.createdClass;
  g_cld = {};
  g_editName.clear();
  if (cls) ShowCreatedClass(cls);
}

BOOL CALLBACK OEDDLGFNNEWCLASS(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      g_cld = {};
      g_cld.dialog = dlg;
      FillPalette(dlg);
      SendDlgItemMessage(dlg, kName, EM_LIMITTEXT, kMaxClassName, 0);
      // Base classes are chosen in Derive Classes, and the preview object is designed in the
      // canvas: neither is offered by this dialog yet.
      for (int id : {kBaseList, kDerivedGroup, kSelect}) EnableWindow(GetDlgItem(dlg, id), FALSE);
      ShowWindow(GetDlgItem(dlg, kCustomize), SW_HIDE);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kPalette:
          if (HIWORD(lParam) == TBXN_SELCHANGE) PaletteChanged(dlg);
          return TRUE;
        case kNew: ClearDialog(dlg); return TRUE;
        case kApply:
          if (CreateFromDialog(dlg)) PostMessage(dlg, WM_COMMAND, kNew, 0);
          return TRUE;
        case IDOK:
          if (CreateFromDialog(dlg)) EndDialog(dlg, 1);
          return TRUE;
        case IDCANCEL: EndDialog(dlg, g_cld.createdClass ? 1 : 0); return TRUE;
      }
      return FALSE;
    case kHelpMessage: HelpContext(dlg, kNewClassHelp); return TRUE;
    case WM_DESTROY:
      g_cld.dialog = 0;
      return FALSE;
  }
  return FALSE;
}

void OedNewClassCommand(HWND owner) {
  DialogBox(KrnProgramInstance(), MAKEINTRESOURCE(kNewClassDialog), owner, OEDDLGFNNEWCLASS);
  HITEM cls = g_cld.createdClass;
  g_cld = {};
  if (cls) ShowCreatedClass(cls);
}
