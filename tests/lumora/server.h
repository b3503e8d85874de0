// A stand-in query-tool server for the tests: a window that answers message 1564 with the column
// settings and the query definition in the server's formats, from what the test put in
// LumoraServer(); an object of the store whose own data begins with that window's handle. Every
// block it hands over is recorded, so that a test can see that each was freed.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "fed/lumora.h"
#include "platform/morven/morven.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/user/user.h"

struct LumoraServerData {
  std::vector<BYTE> settings;
  std::string select, from, condition, order;
  std::vector<std::string> keyNames;
  bool noDefinition = false;
  std::vector<HGLOBAL> made;
};

inline LumoraServerData& LumoraServer() {
  static LumoraServerData data;
  return data;
}

inline HGLOBAL LumoraServerBlock(const void* data, size_t n) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (DWORD)std::max<size_t>(n, 1));
  memcpy(GlobalLock(h), data, n);
  GlobalUnlock(h);
  LumoraServer().made.push_back(h);
  return h;
}

inline LRESULT LumoraServerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg != kLumoraServerMessage) return DefWindowProc(hwnd, msg, wParam, lParam);
  LumoraServerData& s = LumoraServer();
  if (wParam == RegisterClipboardFormat("Tarvel:ColumnSettings")) return LumoraServerBlock(s.settings.data(), s.settings.size());
  if (wParam != RegisterClipboardFormat("Tarvel:QueryDef") || s.noDefinition) return 0;
  std::vector<BYTE> q(110, 0);
  memcpy(&q[0], "ORDERS", 6);
  memcpy(&q[9], "sysadm", 6);
  memcpy(&q[18], "secret", 6);
  const std::pair<WORD, const std::string*> kTexts[] = {{37, &s.select}, {39, &s.from}, {41, &s.condition}, {43, &s.order}};
  for (auto& t : kTexts)
    SetWord(q.data(), t.first, t.second->empty() ? 0 : LumoraServerBlock(t.second->c_str(), t.second->size() + 1));
  for (int i = 49; i < 107; i++) q[(size_t)i] = (BYTE)i;   // settings and longs, kept as received
  std::string names;
  for (const std::string& n : s.keyNames) names += n + '\0';
  names += '\0';
  SetWord(q.data(), 107, LumoraServerBlock(names.data(), names.size()));
  q[109] = 1;   // the form view
  return LumoraServerBlock(q.data(), q.size());
}

// The server's window, its class registered on first use; the data starts empty.
inline HWND LumoraServerWindow() {
  LumoraServer() = LumoraServerData{};
  WNDCLASS wc = {};
  wc.lpfnWndProc = LumoraServerProc;
  wc.hInstance = KrnProgramInstance();
  wc.lpszClassName = "LumoraTestServer";
  RegisterClass(&wc);
  return CreateWindow("LumoraTestServer", "", 0, 0, 0, 10, 10, 0, 0, KrnProgramInstance(), nullptr);
}

// A server object of the document whose own data names the window.
inline DWORD LumoraServerObject(DWORD doc, HWND window) {
  DWORD o = MRVNINSERTOBJECT(0, doc, "FormidexNote", 0, 0);
  BYTE native[6] = {0, 0, 'T', 'Q', 'D', 0};
  SetWord(native, 0, window);
  if (o) MrvnTestServerEvent(o, MRVN_CHANGED, native, sizeof native, nullptr);
  return o;
}
