// What the DDE bridge tests share: a private rendezvous directory for the test's programs, and
// the plain window and message loop of a forked far program.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <string.h>

#include <string>

#include "platform/win/kernel/kernel.h"
#include "platform/win/user/user.h"

// $FORMIDEX_DDE_DIR set to a fresh directory for the test's life, removed afterwards.
struct DdeRendezvous {
  std::string dir;
  DdeRendezvous() {
    char tmpl[] = "/tmp/fdx-dde-XXXXXX";
    if (mkdtemp(tmpl)) dir = tmpl;
    setenv("FORMIDEX_DDE_DIR", dir.c_str(), 1);
  }
  ~DdeRendezvous() {
    unsetenv("FORMIDEX_DDE_DIR");
    std::string rm = "rm -rf '" + dir + "'";
    if (!dir.empty() && system(rm.c_str()) != 0) {
    }
  }
  DdeRendezvous(const DdeRendezvous&) = delete;
  DdeRendezvous& operator=(const DdeRendezvous&) = delete;
};

// A hidden top-level window of a class of its own.
inline HWND DdeFarWindow(const char* cls, WNDPROC proc) {
  WNDCLASS wc = {};
  wc.lpfnWndProc = proc;
  wc.lpszClassName = cls;
  RegisterClass(&wc);
  return CreateWindow(cls, "", WS_POPUP, 0, 0, 0, 0, 0, 0, 0, nullptr);
}

// One round of a far program's loop: its messages, what the bridge brought, a short sleep.
inline void DdeFarPump() {
  MSG m;
  while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) DispatchMessage(&m);
  UserDdeBridgePoll();
  usleep(5000);
}
[[noreturn]] inline void DdeFarLoop() {
  for (;;) DdeFarPump();
}

// A far server's part of an initiate: the client is answered when it asks for Shop / Quotes.
inline void DdeFarAnswerInitiate(HWND server, WPARAM client, LPARAM lParam) {
  char a[64] = "", t[64] = "";
  GlobalGetAtomName(LOWORD(lParam), a, sizeof a);
  GlobalGetAtomName(HIWORD(lParam), t, sizeof t);
  if (!strcmp(a, "Shop") && !strcmp(t, "Quotes"))
    SendMessage((HWND)client, WM_DDE_ACK, server, MAKELONG(GlobalAddAtom("Shop"), GlobalAddAtom("Quotes")));
}

// A CF_TEXT data block with its flags and text (and the text's NUL).
inline HGLOBAL DdeFarDataBlock(WORD flags, const char* text) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, (DWORD)(4 + strlen(text) + 1));
  BYTE* p = (BYTE*)GlobalLock(h);
  SetWord(p, 0, flags);
  SetWord(p, 2, 1);
  strcpy((char*)p + 4, text);
  GlobalUnlock(h);
  return h;
}

// The text of a data block; the block is freed when its flags say the receiver frees it.
inline std::string DdeFarTakeData(HGLOBAL h) {
  std::string text;
  const char* p = (const char*)GlobalLock(h);
  WORD flags = p ? GetWord(p, 0) : 0;
  if (p && GlobalSize(h) > 4) text.assign(p + 4, strnlen(p + 4, GlobalSize(h) - 4));
  GlobalUnlock(h);
  if (flags & DDE_RELEASE) GlobalFree(h);
  return text;
}

// Forks a far program that joins the bridge with one window of the class and runs its loop
// until it is killed. The far program's process id once it is ready, else -1.
inline pid_t DdeFarStart(const char* cls, WNDPROC proc) {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  pid_t child = fork();
  if (child == 0) {
    close(ready[0]);
    bool ok = UserDdeBridgeStart() && DdeFarWindow(cls, proc);
    if (write(ready[1], ok ? "1" : "0", 1) != 1) _exit(2);
    DdeFarLoop();
  }
  close(ready[1]);
  char c = 0;
  bool ok = child > 0 && read(ready[0], &c, 1) == 1 && c == '1';
  close(ready[0]);
  return ok ? child : -1;
}
