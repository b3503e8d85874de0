// Editor services for the frame title and the program's settings by string id.
#pragma once

#include "platform/win/wintypes.h"

// GetProfileString in the program's section; key and default are string-table texts (no default
// id: empty default).
int EdcGetProfileString(UINT keyId, UINT defaultId, LPSTR buffer, int size);
UINT EdcGetProfileInt(UINT keyId, int defaultValue);
BOOL EdcWriteProfileString(UINT keyId, LPCSTR text);
BOOL EdcWriteProfileInt(UINT keyId, int value);

// The frame's title: the product name, " - " and the current application's file name
// ("(untitled)" for a new one); also renames the embedded-object client.
void EdcSetTitle();
// The current application's file name as the title shows it ("" for untitled).
void EdcSetFileName(LPCSTR name);

// The About box, modal, owned by owner; its dialog procedure.
void EdcAboutBox(HWND owner);
BOOL EDCDLGFNABOUT(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
