// The Run commands of the IDE: Compile, User Mode and its end, the commands that wait for the
// running application to stop first, and Make Runtime / Make Executable, which compile the
// application and write it run-only (an executable behind the launcher, with an icon).
#include "editor/run.h"

#include <cstring>
#include <string>

#include "appfile/appfile.h"
#include "appfile/runonly.h"
#include "compiler/driver.h"
#include "editor/debug.h"
#include "editor/designwin.h"
#include "editor/edc.h"
#include "editor/oed.h"
#include "editor/status.h"
#include "editor/view.h"
#include "fed/wob.h"
#include "outline/attr.h"
#include "outline/doc.h"
#include "outline/itype.h"
#include "outline/tree.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/kernel/resource.h"
#include "platform/win/menu/menu.h"
#include "platform/win/user/user.h"
#include "resources/fdxids.h"
#include "runtime/eval.h"
#include "runtime/exec.h"
#include "shell/msgbox.h"

namespace {

// Size of the path and icon name buffers below; lstrcpyn and sizeof keep a longer name to 255
// characters and the terminator.
constexpr int kNameBytes = 256;

// LoadString returns 0 for a missing or empty string, and the fallback then stands in. A resource
// text over 511 characters is cut.
std::string Text(UINT id, const char* fallback) {
  char s[512];
  return LoadString(KrnProgramInstance(), id, s, sizeof s) > 0 ? std::string(s) : std::string(fallback);
}

HITEM AppItem() { return OutlFindChild(OutlDocRoot(), ITYP_Application, FALSE); }

BOOL IsIconWindowType(WORD type) {
  return type == ITYP_FormWindow || type == ITYP_TableWindow || type == ITYP_MDIWindow;
}

// A colon counts as a separator, so "C:app" gives "app"; a path that ends in a separator gives an
// empty title.
std::string FileTitle(const std::string& path) {
  size_t cut = path.find_last_of("\\/:");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// "Enable Runtime Checks Of External References?" of the design-time settings.
BOOL RuntimeChecksOn() {
  HITEM settings = OutlFindChild(AppItem(), ITYP_DesignOptions, FALSE);
  HITEM item = settings ? OutlFindChild(settings, ITYP_DoRuntimeExtVarChecks, FALSE) : 0;
  // A missing settings item or checks item counts as off, so OedMakeRunOnly then goes on without
  // its question.
  return item && AttrGetChoiceOrDefault(item, ATTR_OWN) == 1;
}

}  // namespace

void OedCheckUserModeMenu(BOOL on) {
  if (HWND frame = OedFrameWindow())
    if (HMENU menu = GetMenu(frame))
      CheckMenuItem(menu, IDM_USERMODE, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
}

BOOL OedIsCompiled() {
  BYTE* rec = DocCurRecord();
  return rec && (GetWord(rec, drOutlineFlags) & DOCF_CURRENT) != 0;
}

// FALSE outside user mode means the caller must carry out the command itself. In user mode the
// same command is queued again and the run is told to end, so the command meets this test once
// more when it is fetched.
BOOL OedPostAfterUserMode(HWND hwnd, WPARAM wParam, LPARAM lParam, BOOL system) {
  if (!WobIsUserMode()) return FALSE;
  if (!hwnd) hwnd = OedFrameWindow();
  PostMessage(hwnd, system ? WM_SYSCOMMAND : WM_COMMAND, wParam, lParam);
  // The message is already queued here, so the command is kept whichever way the run is ended.
  if (RunInErrorFrame()) KorQuit();
  else RunRequestQuit();
  return TRUE;
}

BOOL OedFrameSysCommand(HWND frame, WPARAM command, LPARAM lParam) {
  // Windows uses the low four bits of a system command itself, so 0xF062 must be masked to 0xF060
  // to match SC_CLOSE.
  UINT sc = (UINT)command & 0xFFF0;
  // Tested before the stopped check, so a close in user mode ends the run even while the debugger
  // is stopped. The unmasked command is what gets posted.
  if (sc == SC_CLOSE && OedPostAfterUserMode(frame, command, lParam, TRUE)) return TRUE;
  if ((sc == SC_CLOSE || sc == SC_MINIMIZE) && OedCheckStopped()) return TRUE;
  return FALSE;
}

void OedCompileCommand() {
  if (WobIsUserMode() || OedIsCompiled()) return;
  // Text still in the open edit has to reach the outline before it is compiled; a refused commit
  // leaves the design windows untouched.
  if (!EdcCommitPendingEdit(TRUE)) return;
  HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
  OedDestroyDesignWindows();
  CmpCompileApplication(nullptr);
  OedCreateDesignWindows();
  SetCursor(old);
  if (HWND frame = OedFrameWindow()) SetFocus(frame);
}

BOOL OedRunApplication() {
  HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
  // A quit request or halted state left by an earlier run must not carry over into this one.
  RunClearQuit();
  RunSetHalted(FALSE);
  OedDestroyDesignWindows();
  BOOL ok = CmpRunApplication(nullptr);
  SetCursor(old);
  // After a successful start the design windows stay destroyed until OedAfterUserMode makes them
  // again.
  if (ok) {
    OedCheckUserModeMenu(TRUE);
    return TRUE;
  }
  OedCreateDesignWindows();
  if (HWND frame = OedFrameWindow()) SetFocus(frame);
  return FALSE;
}

void OedAfterUserMode() {
  // Comes before the frame test, so the debugger hears of the end of the run even when the program
  // itself is ending.
  DbgEndOfRun();
  if (!OedFrameWindow()) return;   // the program is ending
  OedCreateDesignWindows();
  if (HWND frame = OedFrameWindow()) SetActiveWindow(frame);
  OedCheckUserModeMenu(FALSE);
}

void OedUserModeCommand() {
  if (WobIsUserMode()) {
    DbgDestroyDebugDialog();
    RunRequestQuit();
    return;
  }
  // A cancelled query or a failed save stops here; answering No still runs the application.
  if (OedQuerySaveBeforeRun()) OedRunApplication();
}

std::string OedFindAppIconFile() {
  // Walks only the direct children of the application in outline order, passing over windows whose
  // icon name is empty.
  for (HITEM item = OutlGetFirstChild(AppItem()); item; item = OutlGetNextSibling(item)) {
    if (!IsIconWindowType(OutlItemType(item))) continue;
    char name[kNameBytes] = "";
    AttrCopyValueText(item, ITYP_IconFile, name, sizeof name);
    if (name[0]) return name;
  }
  return "";
}

BOOL OedWriteRunOnly(LPCSTR target, BOOL executable, BOOL editWindows, LPCSTR iconFile) {
  HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
  OedDestroyDesignWindows();
  BOOL ok = FALSE, compiled = CmpCompileApplication(nullptr);
  if (compiled) {
    // The image goes to a temporary file beside the target, which replaces the target only once
    // it is whole; a failed write keeps the old target.
    ok = AppFileWriteSafely(target, [&](HFILE file) {
      return AppFileWriteRunOnly(file, editWindows, executable, executable ? iconFile : nullptr);
    });
  }
  OedCreateDesignWindows();
  SetCursor(old);
  if (HWND frame = OedFrameWindow()) SetActiveWindow(frame);
  // Only a failed write is reported here. After a failed compile nothing was written, and the
  // caller just gets FALSE.
  if (compiled && !ok)
    MsgBoxId(OedFrameWindow(), 2008, MB_OK | MB_ICONEXCLAMATION, FileTitle(target).c_str());
  return ok;
}

BOOL OedMakeRunOnly(BOOL executable) {
  if (!DocCurRecord() || !EdcCommitPendingEdit(TRUE)) return FALSE;
  // An unattended build skips the question and goes on as if answered Yes. Otherwise No is the
  // default button, so pressing Enter gives up.
  if (RuntimeChecksOn() && !EdcUnattended() &&
      MsgBoxId(OedFrameWindow(), 2764, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
    return FALSE;
  char pattern[16] = "";
  EdcGetExtension(executable ? 2 : 1, pattern);
  // The initial name: the application's path with the target's extension.
  char name[kNameBytes] = "", full[kNameBytes] = "";
  if (EdcFileName()[0]) {
    const OFSTRUCT* of = (const OFSTRUCT*)(DocCurRecord() + drOfStruct);
    std::string path = of->szPathName[0] ? of->szPathName : EdcFileName();
    size_t dot = path.rfind('.');
    size_t slash = path.find_last_of("\\/:");
    // Only a dot after the last separator starts an extension: in "C:\my.dir\app" the dot is at 5
    // and the separator at 9, so nothing is cut.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.resize(dot);
    std::string p = pattern;
    size_t pdot = p.rfind('.');
    // A pattern such as "*.abc" adds ".abc"; one without a dot adds nothing.
    path += pdot == std::string::npos ? "" : p.substr(pdot);
    lstrcpyn(name, path.c_str(), sizeof name);
  }
  std::string filterName = std::string(executable ? "Executable (" : "Runtime (") + pattern + ")";
  // The filter count passed to the dialog is of strings, not pairs, hence 2 for one text and its
  // pattern.
  LPCSTR filters[2] = {filterName.c_str(), pattern};
  std::string title = executable ? Text(2064, "Formidex - Make Executable") : Text(2063, "Formidex - Make Runtime");
  std::string check = Text(executable ? 2753 : 2759, executable ? "&EditWindows enabled" : "&EditWindows Ok");
  std::string iconText = Text(2065, "&Icon...");
  char icon[kNameBytes] = "";
  if (executable) lstrcpyn(icon, OedFindAppIconFile().c_str(), sizeof icon);
  int index = 1;
  BOOL editWindows = FALSE;
  EdcSaveCurrentDir();
  BOOL chosen = DlgGetSaveFileNameWithIcon(
      name, full, OedFrameWindow(), title.c_str(), filters, 2, &index, executable ? 33 : 14,
      executable ? "FILEEXESAVE" : nullptr, check.c_str(), &editWindows, kDlgNoChangeDir,
      executable ? iconText.c_str() : nullptr, executable ? icon : nullptr);
  // Done before the result is looked at, so a cancelled dialog restores the directory too.
  EdcRestoreCurrentDir();
  OedUpdateAllViews();
  if (!chosen) return FALSE;
  // The icon buffer stays empty for a runtime file, which gives a null icon here.
  return OedWriteRunOnly(full[0] ? full : name, executable, editWindows, icon[0] ? icon : nullptr);
}
