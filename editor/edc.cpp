// Editor services: the frame title, the settings by string id, the file patterns of the
// extension settings, the current-directory pair kept around file dialogs, and the About box.
// Owns the current application's file name as the title shows it and the title's modes (library
// editor, database library). Start-up, the frame and the file commands call it.
#include "editor/edc.h"

#include <unistd.h>

#include <cstring>
#include <string>

#include "editor/oed.h"
#include "platform/morven/morven.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/kernel/resource.h"
#include "platform/win/user/user.h"
#include "resources/fdxids.h"
#include "shell/msgbox.h"
#include "shell/prefs.h"

namespace {
// Empty stands for an untitled application; names are kept up to 143 characters plus the
// terminator.
char g_fileName[144];
BOOL g_libraryEditor;
// Held with its password; when not empty it takes the place of the file name in the title.
std::string g_dbSource;
std::string g_savedDir;
// Set between a save and its restore, so a restore without a save does nothing.
BOOL g_dirSaved;
constexpr int kTitleBytes = 150, kDirBytes = 288, kDirMax = 144;

// A string that does not load leaves buf empty, so callers can use it without checking.
void Text(UINT id, LPSTR buf, int cb) {
  if (!LoadString(KrnProgramInstance(), id, buf, cb)) buf[0] = 0;
}

// The database source "table/name/database/user/password" with the password shown as "*".
std::string MaskedSource(const std::string& source) {
  size_t pos = 0;
  for (int field = 0; field < 4; field++) {
    size_t slash = source.find('/', pos);
    if (slash == std::string::npos) return source;
    pos = slash + 1;
  }
  return pos < source.size() ? source.substr(0, pos) + "*" : source;
}
}  // namespace

int EdcGetProfileString(UINT keyId, UINT defaultId, LPSTR buffer, int size) {
  char key[128], def[128] = "";
  Text(keyId, key, sizeof key);
  // A defaultId of 0 means an empty default.
  if (defaultId) Text(defaultId, def, sizeof def);
  return GetProfileString(MsgProductName(), key, def, buffer, size);
}

UINT EdcGetProfileInt(UINT keyId, int defaultValue) {
  char key[128];
  Text(keyId, key, sizeof key);
  return GetProfileInt(MsgProductName(), key, defaultValue);
}

BOOL EdcWriteProfileString(UINT keyId, LPCSTR text) {
  char key[128];
  Text(keyId, key, sizeof key);
  // A key name that did not load is empty; nothing is written then and the result is FALSE.
  return key[0] && WriteProfileString(MsgProductName(), key, text);
}

BOOL EdcWriteProfileInt(UINT keyId, int value) {
  char text[16];
  wsprintf(text, "%d", value);
  return EdcWriteProfileString(keyId, text);
}

int EdcPrefFieldLength(UINT keyId) {
  struct Field {
    UINT key;
    int length;
  };
  static const Field kFields[] = {
      {IDS_KEY_NEWAPP, 128},     {IDS_KEY_APPEXT, 6},     {IDS_KEY_OUTLINEFONT, 40},
      {IDS_KEY_RUNEXT, 6},       {IDS_KEY_INCENHANCE, 30}, {IDS_KEY_INCPATH, 300},
      {IDS_KEY_BREAKENHANCE, 30}, {IDS_KEY_INCEDITOR, 200}, {IDS_KEY_EXEEXT, 6},
      {IDS_KEY_ICONEXT, 6},      {IDS_KEY_RESEXT, 6},     {IDS_KEY_APTEXT, 6},
  };
  for (const Field& f : kFields)
    if (f.key == keyId) return f.length;
  // 0 tells the caller that the setting has no length listed here.
  return 0;
}

// Appends to buffer, which must already hold a terminated string with room for 8 more characters:
// the setting is cut to 6 and may gain "*.". So "app" adds "*.app", while a setting with a dot in
// it is added as it stands.
void EdcGetExtension(int index, LPSTR buffer) {
  static const UINT kKeys[6] = {IDS_KEY_APPEXT, IDS_KEY_RUNEXT, IDS_KEY_EXEEXT,
                                IDS_KEY_ICONEXT, IDS_KEY_RESEXT, IDS_KEY_APTEXT};
  if (!buffer || index < 0 || index > 5) return;
  char setting[64] = "";
  PrfGetString(kKeys[index], setting);
  setting[6] = 0;
  std::string pattern = strchr(setting, '.') ? std::string(setting) : "*." + std::string(setting);
  lstrcat(buffer, pattern.c_str());
}

// Only stores the name, null counting as empty; the title changes at the next EdcSetTitle.
void EdcSetFileName(LPCSTR name) { lstrcpyn(g_fileName, name ? name : "", sizeof g_fileName); }
LPCSTR EdcFileName() { return g_fileName; }
void EdcSetLibraryEditor(BOOL on) { g_libraryEditor = on; }
BOOL EdcIsLibraryEditor() { return g_libraryEditor; }
void EdcSetDatabaseSource(LPCSTR source) { g_dbSource = source ? source : ""; }
// The full source, password included; the pointer holds only until the source is set again.
LPCSTR EdcDatabaseSource() { return g_dbSource.c_str(); }

// Builds "product - name", with "DB Include: " in front for a database source and " [Library
// Editor]" after the product in that mode. The name is the masked source, else the file name, else
// the untitled text.
void EdcSetTitle() {
  char product[64], name[160];
  lstrcpyn(product, MsgProductName(), sizeof product);
  if (!g_dbSource.empty()) lstrcpyn(name, MaskedSource(g_dbSource).c_str(), sizeof name);
  else if (g_fileName[0]) lstrcpyn(name, g_fileName, sizeof name);
  else Text(IDS_UNTITLED, name, sizeof name);
  std::string full;
  if (!g_dbSource.empty()) full = std::string("DB Include: ") + product;
  else full = product;
  if (g_libraryEditor) full += " [Library Editor]";
  full += " - ";
  full += name;
  char title[kTitleBytes];
  lstrcpyn(title, full.c_str(), sizeof title);   // a long name is cut, never overflows
  if (HWND frame = OedFrameWindow()) SetWindowText(frame, title);
  // The object client gets the bare name, without product or mode.
  if (DWORD client = OedObjectClient()) MRVNRENAMECLIENT(client, name);
}

void EdcActivateMainWindow() {
  if (HWND frame = OedFrameWindow()) {
    BringWindowToTop(frame);
    SetFocus(frame);
  }
}

// There is one slot, so a second save before the restore replaces the first. When getcwd fails the
// empty path makes the restore leave the directory alone.
void EdcSaveCurrentDir() {
  char dir[kDirBytes];
  g_savedDir = getcwd(dir, sizeof dir) ? dir : "";
  g_dirSaved = TRUE;
}

void EdcRestoreCurrentDir() {
  if (!g_dirSaved) return;
  // A folder that went away meanwhile leaves the current one in place.
  if (!g_savedDir.empty() && g_savedDir.size() < kDirMax && chdir(g_savedDir.c_str()) != 0) g_savedDir.clear();
  // Cleared even when the change failed, so each save serves one restore.
  g_dirSaved = FALSE;
}

void EdcOptionDisabled() { MsgBoxId(OedFrameWindow(), IDS_DISABLEDOPTION, MB_ICONEXCLAMATION); }

BOOL EDCDLGFNABOUT(HWND dlg, UINT msg, WPARAM, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG: {
      char version[24] = "", number[24] = "", text[40];
      Text(IDS_VERSIONWORD, version, sizeof version);
      Text(IDS_VERSIONNUMBER, number, sizeof number);
      std::string s = std::string(version) + number;
      lstrcpyn(text, s.c_str(), sizeof text);
      SetDlgItemText(dlg, kAboutVersionId, text);
      return TRUE;
    }
    case WM_COMMAND:
      // Any command closes the box, whichever control sent it.
      EndDialog(dlg, 0);
      return TRUE;
  }
  return FALSE;
}
