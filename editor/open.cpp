// Opening applications: the file dialog wrapper with its two-record stack (one dialog may open
// another, a third is refused), the filter block and default extension, the hook that presses OK
// at once or accepts an empty name; File > Open, loading a binary or text application in place of
// the current one, the NewApp template for new applications, and the empty application when
// nothing can be read. Owns the dialog records.
#include <cstring>
#include <string>
#include <vector>

#include "appfile/appfile.h"
#include "appfile/convert.h"
#include "appfile/textread.h"
#include "editor/debug.h"
#include "editor/designwin.h"
#include "editor/edc.h"
#include "editor/find.h"
#include "editor/incfile.h"
#include "editor/objects.h"
#include "editor/oed.h"
#include "editor/status.h"
#include "editor/toolsbox.h"
#include "editor/view.h"
#include "fed/picture.h"
#include "fed/wspec.h"
#include "outline/doc.h"
#include "outline/itype.h"
#include "outline/notify.h"
#include "outline/tree.h"
#include "platform/win/controls/controls.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/kernel/resource.h"
#include "platform/win/user/user.h"
#include "resources/fdxids.h"
#include "shell/msgbox.h"
#include "shell/prefs.h"

namespace {

constexpr int kNameBytes = 256;
constexpr UINT kFlagOpenFile = 2, kFlagEmptyName = 4, kFlagNoChangeDir = kDlgNoChangeDir;

struct FileDialogRecord {
  OPENFILENAME ofn;
  BOOL openAtOnce;
  DWORD helpContext;
  LPCSTR helpText;
  LPCSTR checkText;
  BOOL checkState;
  BOOL emptyAllowed;
  BOOL emptyChosen;
  LPCSTR cancelText;
  LPSTR iconFile;        // the save dialog's icon file (kNameBytes), or null without an icon edit
  char preview[kNameBytes];
  RECT canvas;
  BOOL hasCanvas;
  char file[kNameBytes];
  char title[kNameBytes];
};
FileDialogRecord g_records[2];
int g_depth;

std::string Text(UINT id, const char* fallback) {
  char s[512];
  return LoadString(KrnProgramInstance(), id, s, sizeof s) ? std::string(s) : std::string(fallback);
}

// The record of the dialog now running: the top of the stack (a nested dialog is modal over
// the one that opened it).
FileDialogRecord* Current(HWND) { return g_depth > 0 ? &g_records[g_depth - 1] : nullptr; }

// The text after the last '.' within the first 12 characters of a pattern.
std::string DefaultExtension(const std::string& pattern) {
  std::string head = pattern.substr(0, 12);
  size_t dot = head.rfind('.');
  if (dot == std::string::npos) return "";
  std::string ext = head.substr(dot + 1);
  size_t end = ext.find_first_of(";*?");
  return end == std::string::npos ? ext : ext.substr(0, end);
}

BOOL HasExtension(const char* name) {
  const char* base = name;
  for (const char* p = name; *p; p++)
    if (*p == '/' || *p == '\\' || *p == ':') base = p + 1;
  return strchr(base, '.') != nullptr;
}

void Title(const char* path, char* out, int size) {
  const char* base = path;
  for (const char* p = path; *p; p++)
    if (*p == '/' || *p == '\\' || *p == ':') base = p + 1;
  lstrcpyn(out, base, size);
}

HITEM AppItem() { return OutlFindChild(OutlDocRoot(), ITYP_Application, FALSE); }

// The outline shown when nothing could be read: only its Application Description.
void MakeEmptyApplication() {
  OedNoteRowsChanged();
  HOUTLINE h = DocNew(0, TRUE, FALSE);
  if (!h) FatalExit(0x80FF);
  DocSetCurrent(h);
  OutlInsertItem(OutlDocRoot(), 0, ITYP_Application, nullptr, FALSE, FALSE, FALSE);
  OutlRecountRows(TRUE);
  OedRestoreViews();
  EdcSetFileName("");
  EdcSetTitle();
  OedSetCompiledFlag(FALSE);
}

// A text outline carries no expansion: its document root and the Application Description show
// their first level.
void OpenFirstLevel() {
  HITEM root = OutlDocRoot();
  if (root && OutlGetVisibleRows(root) == 0) OutlUpdateRowCounts(1, root);
  HITEM app = AppItem();
  if (app && OutlGetVisibleRows(app) == 0) OutlUpdateRowCounts(1, app);
}

}  // namespace

UINT DLGFILEOPENHOOKPROC(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
  FileDialogRecord* r = Current(dlg);
  if (!r) return 0;
  switch (msg) {
    case WM_INITDIALOG:
      if (r->cancelText) SetDlgItemText(dlg, IDCANCEL, r->cancelText);
      if (r->checkText) {
        SetDlgItemText(dlg, chx1, r->checkText);
        CheckDlgButton(dlg, chx1, r->checkState ? 1 : 0);
      }
      if (r->openAtOnce) PostMessage(dlg, WM_COMMAND, IDOK, 0);
      return TRUE;
    case WM_COMMAND:
      if (wParam == IDOK && r->emptyAllowed && GetWindowTextLength(GetDlgItem(dlg, edt1)) == 0) {
        r->emptyChosen = TRUE;
        EndDialog(dlg, IDOK);
        return 1;
      }
      if (wParam == chx1) r->checkState = IsDlgButtonChecked(dlg, chx1) != 0;
      return 0;
  }
  return 0;
}

namespace {

constexpr int kIconEdit = 3301, kIconCanvas = 3303, kHelpButton = 1038;
constexpr UINT kDrawPreviewMessage = 0x300B;

// The icon picker: an open dialog of icon files, the current folder kept.
void PickIconFile(HWND dlg, FileDialogRecord* r) {
  char pattern[16] = "";
  EdcGetExtension(3, pattern);
  std::string filter = "Icon Files (" + std::string(pattern) + ")";
  LPCSTR filters[2] = {filter.c_str(), pattern};
  char name[kNameBytes] = "", full[kNameBytes] = "";
  GetDlgItemText(dlg, kIconEdit, name, sizeof name);
  int index = 1;
  EdcSaveCurrentDir();
  BOOL chosen = DlgGetOpenFileName(name, full, dlg, nullptr, filters, 2, &index, 0, nullptr, nullptr,
                                   "FILEEXESAVE", nullptr, nullptr, kDlgNoChangeDir);
  EdcRestoreCurrentDir();
  if (!chosen) return;
  SetDlgItemText(dlg, kIconEdit, full[0] ? full : name);
  lstrcpyn(r->preview, full[0] ? full : name, sizeof r->preview);
  InvalidateRect(dlg, nullptr, TRUE);
}

void DrawPreview(HWND dlg, FileDialogRecord* r) {
  if (!r->hasCanvas || !r->preview[0]) return;
  int w = 0, h = 0;
  HICON icon = PicLoadIconFile(KrnProgramInstance(), r->preview, &w, &h);
  if (!icon) return;
  HDC dc = GetDC(dlg);
  DrawIcon(dc, r->canvas.left, r->canvas.top, icon);
  ReleaseDC(dlg, dc);
  DestroyIcon(icon);
}

BOOL IsIconFile(LPCSTR name) {
  int w = 0, h = 0;
  HICON icon = PicLoadIconFile(KrnProgramInstance(), name, &w, &h);
  if (icon) DestroyIcon(icon);
  return icon != 0;
}

}  // namespace

UINT DLGFILESAVEASHOOKPROC(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  FileDialogRecord* r = Current(dlg);
  if (!r) return 0;
  switch (msg) {
    case WM_INITDIALOG:
      if (r->helpText) {
        SetDlgItemText(dlg, kHelpButton, r->helpText);
        ShowWindow(GetDlgItem(dlg, kHelpButton), SW_SHOW);
      }
      if (HWND edit = GetDlgItem(dlg, kIconEdit)) {
        SetWindowText(edit, r->iconFile ? r->iconFile : "");
        lstrcpyn(r->preview, r->iconFile ? r->iconFile : "", sizeof r->preview);
        // The canvas only marks where the preview is drawn.
        if (HWND canvas = GetDlgItem(dlg, kIconCanvas)) {
          GetWindowRect(canvas, &r->canvas);
          MapWindowPoints(0, dlg, (POINT*)&r->canvas, 2);
          r->hasCanvas = TRUE;
          DestroyWindow(canvas);
        }
      }
      break;
    case WM_PAINT:
      if (r->hasCanvas) PostMessage(dlg, kDrawPreviewMessage, 0, 0);
      return 0;
    case kDrawPreviewMessage:
      DrawPreview(dlg, r);
      return 1;
    case WM_DESTROY:
      r->preview[0] = 0;
      return 0;
    case WM_COMMAND:
      if (wParam == kHelpButton && r->iconFile) {
        PickIconFile(dlg, r);
        return 1;
      }
      if (wParam == kIconEdit && HIWORD((DWORD)lParam) == EN_KILLFOCUS) {
        GetDlgItemText(dlg, kIconEdit, r->preview, sizeof r->preview);
        InvalidateRect(dlg, nullptr, TRUE);
        return 0;
      }
      if (wParam == IDOK && r->iconFile) {
        char name[kNameBytes] = "";
        GetDlgItemText(dlg, kIconEdit, name, sizeof name);
        if (name[0] && !IsIconFile(name)) {
          char caption[128] = "";
          GetWindowText(dlg, caption, sizeof caption);
          MsgBoxText(dlg, Text(3201, "Cannot open icon file.").c_str(), caption, MB_OK | MB_ICONWARNING);
          return 1;
        }
        lstrcpyn(r->iconFile, name, kNameBytes);
      }
      break;
  }
  return DLGFILEOPENHOOKPROC(dlg, msg, wParam, lParam);
}

namespace {

// The open and the save dialog: one record on the stack each, the filter block, the default
// extension and the hook.
BOOL FileDialog(LPSTR name, LPSTR path, HWND owner, LPCSTR title, const LPCSTR* filters,
                int filterCount, int* filterIndex, DWORD helpContext, AppFileRef* opened,
                LPCSTR cancelText, LPCSTR templateName, LPCSTR checkText, BOOL* checkState,
                UINT flags, BOOL save, LPCSTR helpText = nullptr, LPSTR iconFile = nullptr) {
  if (g_depth >= 2 || !name || !path) return FALSE;
  if (save) flags &= ~(kFlagOpenFile | kFlagEmptyName);
  FileDialogRecord* r = &g_records[g_depth++];
  memset(r, 0, sizeof *r);
  BOOL result = FALSE;
  std::string block;
  for (int i = 0; i < filterCount; i++) {
    block += filters[i] ? filters[i] : "";
    block += '\0';
  }
  if (filterCount == 0 || (filters[filterCount - 1] && filters[filterCount - 1][0])) block += '\0';
  int index = filterIndex && *filterIndex > 0 ? *filterIndex : 1;
  std::string pattern = 2 * index - 1 < filterCount && filters[2 * index - 1] ? filters[2 * index - 1] : "";
  std::string ext = DefaultExtension(pattern);

  // A name that exists is opened without the dialog.
  if ((flags & kFlagOpenFile) && name[0] && opened) {
    char tryName[kNameBytes];
    lstrcpyn(tryName, name, sizeof tryName);
    if (!HasExtension(tryName) && !ext.empty() && lstrlen(tryName) + 1 + (int)ext.size() < kNameBytes) {
      lstrcat(tryName, ".");
      lstrcat(tryName, ext.c_str());
    }
    AppFileRefInit(opened);
    HFILE f = OpenFile(tryName, &opened->of, OF_READ | OF_SHARE_DENY_WRITE);
    if (f != HFILE_ERROR) {
      opened->hFile = (SHORT)f;
      Title(tryName, name, kNameBytes);
      g_depth--;
      return TRUE;
    }
  }

  r->openAtOnce = FALSE;
  r->helpContext = helpContext;
  // The save dialog's box starts checked whenever it has a text, but unattended (-t) its text is
  // not applied and it starts cleared; the open dialog's starts in the caller's state.
  const bool unattendedSave = save && EdcUnattended();
  r->checkText = unattendedSave ? nullptr : checkText;
  r->checkState = save ? checkText != nullptr && !unattendedSave : checkState ? *checkState : FALSE;
  r->emptyAllowed = (flags & kFlagEmptyName) != 0;
  r->cancelText = cancelText;
  r->helpText = helpText;
  r->iconFile = iconFile;
  lstrcpyn(r->file, name, sizeof r->file);
  OPENFILENAME& o = r->ofn;
  o.lStructSize = sizeof o;
  o.hwndOwner = owner;
  o.hInstance = KrnProgramInstance();
  o.lpstrFilter = block.c_str();
  o.nFilterIndex = index;
  o.lpstrFile = r->file;
  o.nMaxFile = sizeof r->file;
  o.lpstrFileTitle = r->title;
  o.nMaxFileTitle = sizeof r->title;
  o.lpstrTitle = title;
  o.Flags = save ? OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE
               : OFN_SHAREAWARE | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_ENABLEHOOK |
                     OFN_ENABLETEMPLATE;
  if (!checkText) o.Flags |= OFN_HIDEREADONLY;
  if (flags & kFlagNoChangeDir) o.Flags |= OFN_NOCHANGEDIR;
  o.lpstrDefExt = ext.empty() ? nullptr : ext.c_str();
  o.lCustData = (LPARAM)cancelText;
  o.lpfnHook = save ? DLGFILESAVEASHOOKPROC : DLGFILEOPENHOOKPROC;
  if (helpText) o.Flags |= OFN_SHOWHELP;
  o.lpTemplateName = templateName ? templateName : "FILEOPEN";
  if (save ? GetSaveFileName(&o) : GetOpenFileName(&o)) {
    result = TRUE;
    if (r->emptyChosen) {
      name[0] = path[0] = 0;
    } else {
      if (flags & kFlagOpenFile) {
        if (opened) {
          AppFileRefInit(opened);
          HFILE f = OpenFile(r->file, &opened->of, OF_READ | OF_SHARE_DENY_WRITE);
          if (f == HFILE_ERROR) result = FALSE;
          else opened->hFile = (SHORT)f;
        }
      }
      if (result) {
        lstrcpyn(path, r->file, kNameBytes);
        lstrcpyn(name, r->title[0] ? r->title : r->file, kNameBytes);
      }
    }
    if (result && filterIndex) *filterIndex = (int)o.nFilterIndex;
    if (result && checkState) *checkState = r->checkState;
  }
  memset(r, 0, sizeof *r);
  g_depth--;
  return result;
}

}  // namespace

BOOL DlgGetOpenFileName(LPSTR name, LPSTR path, HWND owner, LPCSTR title, const LPCSTR* filters,
                        int filterCount, int* filterIndex, DWORD helpContext, AppFileRef* opened,
                        LPCSTR cancelText, LPCSTR templateName, LPCSTR checkText, BOOL* checkState,
                        UINT flags) {
  return FileDialog(name, path, owner, title, filters, filterCount, filterIndex, helpContext, opened,
                    cancelText, templateName, checkText, checkState, flags, FALSE);
}

BOOL DlgGetSaveFileName(LPSTR name, LPSTR path, HWND owner, LPCSTR title, const LPCSTR* filters,
                        int filterCount, int* filterIndex, DWORD helpContext, LPCSTR templateName,
                        LPCSTR checkText, BOOL* checkState, UINT flags) {
  return FileDialog(name, path, owner, title, filters, filterCount, filterIndex, helpContext, nullptr,
                    nullptr, templateName, checkText, checkState, flags, TRUE);
}

BOOL DlgGetSaveFileNameWithIcon(LPSTR name, LPSTR path, HWND owner, LPCSTR title, const LPCSTR* filters,
                                int filterCount, int* filterIndex, DWORD helpContext, LPCSTR templateName,
                                LPCSTR checkText, BOOL* checkState, UINT flags, LPCSTR helpText,
                                LPSTR iconFile) {
  return FileDialog(name, path, owner, title, filters, filterCount, filterIndex, helpContext, nullptr,
                    nullptr, templateName, checkText, checkState, flags, TRUE, helpText, iconFile);
}

int DlgFileDialogDepth() { return g_depth; }

void OedAfterLoad(HWND) { OedRestoreViews(); }

BOOL OedLoadApplication(AppFileRef* opened, LPCSTR name, BOOL untitled, BOOL fromNewApp) {
  HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
  // Until the stored place is applied, the frame's moves are not the new application's.
  BOOL frozen = FedPositionsFrozen();
  FedSetPositionsFrozen(TRUE);
  if (DocCurRecord()) {
    OleDeleteAppObjects();   // the objects of the outline that goes
    OedCloseOtherViews(OedMainView());
    OedSetOpening(TRUE);
  }
  EdcSetFileName(untitled ? "" : name);
  EdcSetTitle();
  DbgFreeWatchList();   // the watch expressions belong to the application that goes
  // A search pass names items of the outline that goes now.
  EdcResetChangeState();
  // The design windows go with the items they show.
  OedDestroyDesignWindows();
  if (HOUTLINE cur = DocGetCurrent()) DocFree(cur);
  DocSetCurrent(0);
  // The main view of the previous outline is made again for the new one.
  if (HWND main = OedMainView()) {
    OedSetMainView(0);
    SendMessage(OedMdiClient(), WM_MDIDESTROY, main, 0);
  }
  OedSetOpening(TRUE);
  HOUTLINE loaded = 0;
  if (opened && opened->hFile >= 0) {
    FARPTR rec = AppFileRead(OedFrameWindow(), opened, FALSE, TRUE);
    if (rec == AF_NOT_BINARY) {
      _llseek(opened->hFile, 0, SEEK_BEGIN);
      loaded = AppFileLoad(OedFrameWindow(), opened);
      if (loaded) {
        DocSetCurrent(loaded);
        OutlRecountRows(TRUE);
        OpenFirstLevel();
        OedRestoreViews();   // binary files restore theirs through the load hook
        OedSetCompiledFlag(FALSE);
      }
    } else if (rec) {
      loaded = DocGetCurrent();
    }
    if (opened->hFile >= 0) DocCloseFile((BYTE*)&opened->hFile);
  }
  BOOL ok = loaded != 0;
  OedSetOpening(FALSE);
  OedNoteRowsChanged();
  if (!ok) {
    BOOL madeFromTemplate = FALSE;
    if (fromNewApp) {
      char setting[kNameBytes] = "";
      PrfGetString(IDS_KEY_NEWAPP, setting);
      MsgBoxId(OedFrameWindow(), IDS_NEWAPPMISSING, MB_OK, setting);
    } else {
      madeFromTemplate = OedOpenNewApp(TRUE);
    }
    // A template that failed made the empty application already.
    if (!madeFromTemplate && !DocCurRecord()) MakeEmptyApplication();
    SetCursor(old);
    FedSetPositionsFrozen(frozen);
    return madeFromTemplate;
  }
  // Libraries newer than when they were included come in again.
  IncCheckAtLoad(TRUE);
  // A freshly read outline is not modified (the binary reader clears it too).
  if (BYTE* r = DocCurRecord()) SetWord(r, drOutlineFlags, GetWord(r, drOutlineFlags) & ~DOCF_MODIFIED);
  OedCloseEmptyViews();
  OedInvalidateAllViews();
  SetCursor(old);
  // The frame takes the place and state stored with the application (start-up applies them
  // when it shows the frame).
  if (HWND frame = OedFrameWindow())
    if (IsWindowVisible(frame)) {
      FedApplyOutlinePosition(frame);
      BringWindowToTop(frame);
    }
  FedSetPositionsFrozen(frozen);
  OedCreateDesignWindows();
  // The Tools palette and the Options box open or close as the application keeps them (start-up
  // applies them once it shows the frame).
  if (HWND frame = OedFrameWindow())
    if (IsWindowVisible(frame) && !EdcBatchMode()) OedApplyStoredBoxes();
  return TRUE;
}

int OedFileOpen(LPCSTR name, int untitled, int fromNewApp) {
  if (DocCurRecord() && !OedQuerySave()) return 1;
  char a[16] = "", t[16] = "";
  EdcGetExtension(0, a);
  EdcGetExtension(5, t);
  std::string fa[] = {"Normal (" + std::string(a) + ")", a, "Compiled (" + std::string(a) + ")", a,
                      "Text (" + std::string(t) + ")", t, "Indented Text (" + std::string(t) + ")", t};
  LPCSTR filters[8];
  for (int i = 0; i < 8; i++) filters[i] = fa[i].c_str();
  char file[kNameBytes] = "", path[kNameBytes] = "";
  if (name) lstrcpyn(file, name, sizeof file);
  int index = 1;
  AppFileRef ref;
  AppFileRefInit(&ref);
  std::string title = Text(IDS_OPENTITLE, "Formidex - Open");
  if (!DlgGetOpenFileName(file, path, OedFrameWindow(), title.c_str(), filters, 8, &index, 515, &ref,
                          nullptr, nullptr, nullptr, nullptr, kFlagOpenFile)) {
    return 2;
  }
  // The title shows the file's name; the outline keeps the full path in its file reference.
  return OedLoadApplication(&ref, file, untitled, fromNewApp) ? 1 : 0;
}

BOOL OedOpenNewApp(int afterFailedLoad) {
  char setting[kNameBytes] = "";
  PrfGetString(IDS_KEY_NEWAPP, setting);
  BOOL blank = TRUE;
  for (const char* p = setting; *p; p++)
    if (*p != ' ' && *p != '\t') blank = FALSE;
  if (blank && afterFailedLoad) return FALSE;
  std::string name = setting;
  // A template named without a folder is looked up beside the program.
  if (!blank && name.find_first_of("/\\:") == std::string::npos) {
    char module[kNameBytes] = "";
    GetModuleFileName(KrnProgramInstance(), module, sizeof module);
    std::string dir = module;
    size_t slash = dir.find_last_of('/');
    if (slash != std::string::npos) name = dir.substr(0, slash + 1) + name;
  }
  OFSTRUCT of;
  if (blank || OpenFile(name.c_str(), &of, OF_EXIST) == HFILE_ERROR) {
    if (afterFailedLoad) {
      MsgBoxId(OedFrameWindow(), IDS_NEWAPPMISSING, MB_OK, setting);
      return FALSE;
    }
    // Nothing to read: the loader reports the template and makes the empty application.
    OedLoadApplication(nullptr, "", TRUE, FALSE);
    return FALSE;
  }
  return OedFileOpen(name.c_str(), TRUE, afterFailedLoad) == 1;
}
