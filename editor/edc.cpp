// The frame title and the settings by string id. Owns the current application's file name as
// the title shows it. Start-up, the frame and the file commands call it.
#include "editor/edc.h"

#include "editor/oed.h"
#include "platform/morven/morven.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/kernel/resource.h"
#include "platform/win/user/user.h"
#include "resources/fdxids.h"
#include "shell/msgbox.h"

namespace {
char g_fileName[144];

void Text(UINT id, LPSTR buf, int cb) {
  if (!LoadString(KrnProgramInstance(), id, buf, cb)) buf[0] = 0;
}
}  // namespace

int EdcGetProfileString(UINT keyId, UINT defaultId, LPSTR buffer, int size) {
  char key[128], def[128] = "";
  Text(keyId, key, sizeof key);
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
  return key[0] && WriteProfileString(MsgProductName(), key, text);
}

BOOL EdcWriteProfileInt(UINT keyId, int value) {
  char text[16];
  wsprintf(text, "%d", value);
  return EdcWriteProfileString(keyId, text);
}

void EdcSetFileName(LPCSTR name) { lstrcpyn(g_fileName, name ? name : "", sizeof g_fileName); }

void EdcSetTitle() {
  char full[WSPRINTF_MAX], title[150], name[144];
  if (g_fileName[0]) lstrcpyn(name, g_fileName, sizeof name);
  else Text(IDS_UNTITLED, name, sizeof name);
  wsprintf(full, "%s - %s", MsgProductName(), name);
  lstrcpyn(title, full, sizeof title);
  if (HWND frame = OedFrameWindow()) SetWindowText(frame, title);
  if (DWORD client = OedObjectClient()) MRVNRENAMECLIENT(client, name);
}
