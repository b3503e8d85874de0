// Saving the current application: Save and Save As in the Normal, Compiled, Text and Indented
// Text forms, and the save query before the outline goes away (a running application is ended
// first). The outline is written to a temporary file in the target's folder that is then renamed
// over the target, so the old file stays whole until the new one is complete.
#include <unistd.h>

#include <cstring>
#include <string>

#include "appfile/appfile.h"
#include "appfile/convert.h"
#include "appfile/textwrite.h"
#include "compiler/driver.h"
#include "editor/debug.h"
#include "editor/designwin.h"
#include "editor/edc.h"
#include "editor/include.h"
#include "editor/objects.h"
#include "editor/oed.h"
#include "editor/toolsbox.h"
#include "editor/view.h"
#include "fed/taborder.h"
#include "fed/wob.h"
#include "outline/doc.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/kernel/resource.h"
#include "platform/win/user/user.h"
#include "resources/fdxids.h"
#include "runtime/exec.h"
#include "runtime/usermode.h"
#include "shell/msgbox.h"

namespace {

enum Form { kNormal = 1, kCompiled = 2, kText = 3, kIndented = 4 };
constexpr int kNameBytes = 256;
int g_lastForm = 0;   // 0: as the outline was read (the text form setting), else the last choice
BOOL g_forUserMode;   // the save query of User Mode runs: the run takes the design windows

std::string Text(UINT id, const char* fallback) {
  char buf[128];
  return LoadString(KrnProgramInstance(), id, buf, sizeof buf) > 0 ? buf : fallback;
}

std::string OutlinePath() {
  BYTE* rec = DocCurRecord();
  if (!rec) return "";
  const OFSTRUCT* of = (const OFSTRUCT*)(rec + drOfStruct);
  return of->szPathName[0] ? of->szPathName : EdcFileName();
}

std::string FileTitle(const std::string& path) {
  size_t cut = path.find_last_of("\\/:");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Writes the current outline in a text form to a temporary file beside path, then renames it
// over path.
BOOL SaveText(const std::string& path, BOOL indented) {
  char temp[OFS_MAXPATHNAME + 16];
  if (!AppFileTempName(path.c_str(), temp)) return FALSE;
  OFSTRUCT of;
  HFILE file = OpenFile(temp, &of, OF_CREATE | OF_WRITE);
  if (file == HFILE_ERROR) return FALSE;
  std::string hostTemp = of.szPathName;
  BOOL was = AppTextIsIndented();
  AppTextSetIndented(indented);
  BOOL ok = AppFileWriteText(file);
  AppTextSetIndented(ok ? indented : was);
  _lclose(file);
  if (ok) ok = AppFileRenameOver(hostTemp.c_str(), path.c_str());
  if (!ok) AppFileDelete(hostTemp.c_str());
  return ok;
}

// A save or a save query while the application runs ends the run first.
void EndUserMode() {
  if (!RunIsUserMode()) return;
  RunDestroyUserWindows();
  CmpEndRun();
}

}  // namespace

BOOL OedQuerySaveBeforeRun() {
  g_forUserMode = TRUE;
  BOOL ok = OedQuerySave();
  g_forUserMode = FALSE;
  return ok;
}

BOOL OedCheckStopped() {
  if (!DbgIsStopped()) return FALSE;
  MsgBoxId(OedFrameWindow(), IDS_STOPPED, MB_OK | MB_ICONEXCLAMATION);
  return TRUE;
}

BOOL OedFileSaveAs(int withDialog) {
  if (!EdcCommitPendingEdit(TRUE)) return FALSE;
  EndUserMode();
  BYTE* rec = DocCurRecord();
  if (!rec) return FALSE;
  std::string path = OutlinePath();
  BOOL untitled = EdcFileName()[0] == 0;
  int form = g_lastForm ? g_lastForm : 0;
  if (!form && (GetWord(rec, drStateFlags) & DOCS_RUN_ONLY)) form = kCompiled;
  if (!form) {
    std::string p = path;
    BOOL text = p.size() > 4 && (p.compare(p.size() - 4, 4, ".apt") == 0 || p.compare(p.size() - 4, 4, ".APT") == 0);
    form = text ? (AppTextIsIndented() ? kIndented : kText) : kNormal;
  }
  if (withDialog || untitled) {
    char a[16] = "", t[16] = "";
    EdcGetExtension(0, a);
    EdcGetExtension(5, t);
    std::string fa[] = {"Normal (" + std::string(a) + ")", a, "Compiled (" + std::string(a) + ")", a,
                        "Text (" + std::string(t) + ")", t, "Indented Text (" + std::string(t) + ")", t};
    LPCSTR filters[8];
    for (int i = 0; i < 8; i++) filters[i] = fa[i].c_str();
    char name[kNameBytes] = "", full[kNameBytes] = "";
    if (!untitled) lstrcpyn(name, path.c_str(), sizeof name);
    int index = form;
    std::string title = Text(2062, "Formidex - Save As");
    EdcSaveCurrentDir();
    BOOL chosen = DlgGetSaveFileName(name, full, OedFrameWindow(), title.c_str(), filters, 8, &index,
                                     IDM_SAVEAS, nullptr, nullptr, nullptr, 0);
    EdcRestoreCurrentDir();
    OedUpdateAllViews();
    if (!chosen) return FALSE;
    path = full[0] ? full : name;
    form = index >= kNormal && index <= kIndented ? index : kNormal;
  } else if (access(path.c_str(), F_OK) == 0 && access(path.c_str(), W_OK) != 0) {
    MsgBoxId(OedFrameWindow(), 2035, MB_OK | MB_ICONEXCLAMATION, FileTitle(path).c_str());
    return FALSE;
  }
  OleUpdateObjectsBeforeSave();   // open objects brought up to date first, when the user agrees
  HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
  OedSaveViewLayout(form == kText || form == kIndented);
  if (form == kCompiled) {
    // The outline is compiled before anything is written: a compile error leaves no file.
    OedDestroyDesignWindows();
    if (!CmpCompileApplication(nullptr)) {
      OedCreateDesignWindows();
      SetCursor(old);
      return FALSE;
    }
  }
  rec = DocCurRecord();
  DocCloseFile(rec + drFile);
  BOOL ok = form == kNormal || form == kCompiled ? AppFileSaveFile(path.c_str(), FALSE)
                                                 : SaveText(path, form == kIndented);
  if (form == kCompiled && !g_forUserMode) OedCreateDesignWindows();
  SetCursor(old);
  if (!ok) {
    MsgBoxId(OedFrameWindow(), 2008, MB_OK | MB_ICONEXCLAMATION, FileTitle(path).c_str());
    return FALSE;
  }
  g_lastForm = form;
  rec = DocCurRecord();
  OFSTRUCT of = {};
  OpenFile(path.c_str(), &of, OF_PARSE);
  if (!of.szPathName[0]) lstrcpyn(of.szPathName, path.c_str(), sizeof of.szPathName);
  memcpy(rec + drOfStruct, &of, sizeof of);
  SetWord(rec, drFile, 0xFFFF);
  SetWord(rec, drOutlineFlags, GetWord(rec, drOutlineFlags) & ~DOCF_MODIFIED);
  EdcSetFileName(FileTitle(path).c_str());
  EdcSetTitle();
  if (HWND frame = OedFrameWindow()) SetActiveWindow(frame);
  // A library kept in a database goes back into its row as well.
  if (*EdcDatabaseSource()) return OedSaveDbInclude(path.c_str());
  return TRUE;
}

BOOL OedQuerySave() {
  BYTE* rec = DocCurRecord();
  if (!rec || !EdcCommitPendingEdit(TRUE)) return FALSE;
  // The numbers given in an open Tab Order box are the outline's before it is asked about.
  if (HWND tab = OedTabOrderBox()) FedTabOrderApply(tab);
  EndUserMode();
  if (!(GetWord(rec, drOutlineFlags) & DOCF_MODIFIED)) return TRUE;
  std::string name = EdcFileName()[0] ? EdcFileName() : Text(IDS_UNTITLED, "(untitled)");
  int answer = MsgBoxId(OedFrameWindow(), 2006, MB_YESNOCANCEL | MB_ICONQUESTION, name.c_str());
  if (answer == IDYES) return OedFileSaveAs(FALSE);
  return answer == IDNO;
}
