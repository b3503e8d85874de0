// The DDE built-ins and the run time's side of the conversations (see dde.h). Owns the three
// server and three client records and the conversation state: the initiate in progress, the
// answered flag the waits watch, the data a request waits for, the execute in progress and the
// command blocks still out with their servers. Every atom and block follows the protocol's
// rules of who frees what: a receiver deletes what it does not hand back, a sender frees a
// command block when its acknowledgement comes.
#include "builtins/dde.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "builtins/args.h"
#include "builtins/sysui.h"
#include "builtins/tblint.h"
#include "builtins/window.h"
#include "platform/vantor/number.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/user/user.h"
#include "runtime/usermode.h"
#include "runtime/winctl.h"
#include "shell/mem.h"

namespace {

DdeServerRecord g_servers[DDE_RECORDS];
DdeClientRecord g_clients[DDE_RECORDS];

struct Conversation {
  bool initiating = false;       // an initiate is being broadcast
  HWND initiator = 0;
  std::string application, topic;
  int lastClient = -1;           // the client record the last answered initiate filled
  bool answered = false;         // watched by the waits
  bool positive = false;         // the last acknowledgement's status
  int waits = 0;                 // waits running (the client built-ins refuse meanwhile)
  HWND waitWindow = 0;           // the window whose answer the innermost wait expects
  bool waitingForData = false;   // a request of requestWindow waits for its data
  HWND requestWindow = 0;
  bool received = false;
  std::string data;
  bool executing = false;
  std::vector<HGLOBAL> commands; // execute blocks whose acknowledgement has not come yet
};
Conversation g;

constexpr UINT kShare = GMEM_MOVEABLE | GMEM_DDESHARE | GMEM_ZEROINIT;
enum : WORD { ddeFlags = 0, ddeFormat = 2, ddeText = 4 };   // offsets in a data or options block

// A Number argument as the 32 bits a message word pair takes.
DWORD Dword(const BYTE* v) { return NumIsNull(v) ? 0 : (DWORD)(uint32_t)NumToInt64(v); }
BYTE* Result(BYTE* r, LONG n) { return KorNumberResult(r, n); }

std::string AtomName(ATOM atom) {
  char name[256] = "";
  if (!atom || !GlobalGetAtomName(atom, name, sizeof name)) return "";
  return name;
}
void DropAtom(ATOM atom) {
  if (atom) GlobalDeleteAtom(atom);
}
bool Fits(const std::string& name) { return name.size() < DDE_NAME_SIZE; }
void CopyName(char* to, const std::string& name) {
  size_t n = std::min(name.size(), (size_t)DDE_NAME_SIZE - 1);
  memcpy(to, name.data(), n);
  to[n] = 0;
}

// A block the protocol lets a receiver read: a live shareable global block.
bool IsShareBlock(HGLOBAL h) { return h && GlobalSize(h) && (GlobalFlags(h) & GMEM_DDESHARE); }

// The bytes of a shareable block (empty when it is none).
std::string BlockBytes(HGLOBAL h) {
  if (!IsShareBlock(h)) return "";
  DWORD size = GlobalSize(h);
  const char* p = (const char*)GlobalLock(h);
  if (!p) return "";
  std::string bytes(p, size);
  GlobalUnlock(h);
  return bytes;
}
// A block resized to the bytes and holding them; FALSE when it is none or cannot grow.
bool SetBlock(HGLOBAL h, const std::string& bytes) {
  // (A block of size 0, as KorDDEAlloc makes it, is discarded until it is first sized.)
  if (!h || !(GlobalFlags(h) & GMEM_DDESHARE) || bytes.empty()) return false;
  if (!GlobalReAlloc(h, (DWORD)bytes.size(), GMEM_MOVEABLE | GMEM_ZEROINIT)) return false;
  char* p = (char*)GlobalLock(h);
  if (!p) return false;
  memcpy(p, bytes.data(), bytes.size());
  GlobalUnlock(h);
  return true;
}
std::string Words(WORD a, WORD b) {
  BYTE w[4];
  SetWord(w, 0, a);
  SetWord(w, 2, b);
  return std::string((const char*)w, 4);
}
HGLOBAL NewBlock(const std::string& bytes) {
  HGLOBAL h = GlobalAlloc(kShare, (DWORD)std::max<size_t>(bytes.size(), 1));
  if (!h) return 0;
  if (!SetBlock(h, bytes)) {
    GlobalFree(h);
    return 0;
  }
  return h;
}

// The text of a data block: from offset 4 up to its first NUL, without its last two characters
// (every sender appends CR LF); FALSE unless the block holds CF_TEXT.
bool DataText(const std::string& block, WORD* flags, std::string* text, bool strip) {
  if (block.size() < ddeText) return false;
  *flags = GetWord((const BYTE*)block.data(), ddeFlags);
  if (GetWord((const BYTE*)block.data(), ddeFormat) != CF_TEXT) return false;
  *text = std::string(block.c_str() + ddeText, strnlen(block.data() + ddeText, block.size() - ddeText));
  if (strip) text->resize(text->size() >= 2 ? text->size() - 2 : 0);
  return true;
}

// Runs its work when the scope is left, also when an action that failed or quit while a wait
// let it run unwinds through the built-in.
template <class F>
struct Leaving {
  F work;
  ~Leaving() { work(); }
};
template <class F>
Leaving<F> OnLeave(F work) {
  return {work};
}

// ---- the records ------------------------------------------------------------------------------

DdeClientRecord* FindClient(HWND window, HWND server) {
  for (DdeClientRecord& c : g_clients)
    if (c.window && c.window == window && (!server || c.server == server)) return &c;
  return nullptr;
}
DdeServerRecord* FindConversation(HWND window, HWND client) {
  for (DdeServerRecord& s : g_servers)
    if (s.window && s.window == window && s.client && s.client == client) return &s;
  return nullptr;
}
void ClearClient(DdeClientRecord* c) {
  if (c) *c = {};
}
// The end of a server record's conversation: a copy made for it is freed.
void EndConversation(DdeServerRecord* s) {
  if (s->copy) *s = {};
  else s->client = 0, s->advise = 0;
}

// ---- the conversation steps -------------------------------------------------------------------

// Broadcasts the initiate; TRUE when a server answered (its client record is g.lastClient).
bool DdeInitiate(HWND window, const std::string& application, const std::string& topic) {
  g.answered = false;
  g.lastClient = -1;
  ATOM a = GlobalAddAtom(application.c_str()), t = GlobalAddAtom(topic.c_str());
  g.initiating = true;
  g.initiator = window;
  g.application = application;
  g.topic = topic;
  SendMessage(HWND_BROADCAST, WM_DDE_INITIATE, window, MAKELONG(a, t));
  g.initiating = false;
  g.initiator = 0;
  DropAtom(a);
  DropAtom(t);
  return g.answered && g.lastClient >= 0 && g_clients[g.lastClient].window == window;
}

// Lets the program's messages run until an answer for the window comes or the time-out passes.
// Only an answer addressed to the waiting window counts: an acknowledgement still on its way to
// another conversation of the program must not end this wait.
bool DdeWait(HWND window, const BYTE* timeout) {
  int64_t ms = NumIsNull(timeout) ? 0 : NumToInt64(timeout);
  if (ms < 0 || ms > 0xFFFF) ms = 0xFFFF;
  HWND saved = g.waitWindow;
  g.waitWindow = window;
  g.answered = false;
  g.waits++;
  auto restore = OnLeave([saved] {
    g.waits--;
    g.waitWindow = saved;
  });
  KorWaitMessages((UINT)ms, [](void*) { return g.answered; }, nullptr);
  return g.answered;
}

// Sends the text for the record's item to its client and waits for the acknowledgement.
bool DdePostData(DdeServerRecord* s, const std::string& text, const BYTE* timeout) {
  HGLOBAL block = NewBlock(Words(DDE_ACK | DDE_RELEASE, CF_TEXT) + text + "\r\n" + std::string(1, '\0'));
  if (!block) return false;
  ATOM item = GlobalAddAtom(s->item);
  if (!PostMessage(s->client, WM_DDE_DATA, s->window, MAKELONG(block, item))) {
    GlobalFree(block);
    DropAtom(item);
    return false;
  }
  return DdeWait(s->window, timeout);
}

// The client's side of a conversation that the built-in started and now ends.
// The terminate is sent, not posted: a terminate still queued would end the next conversation
// the same two windows start.
void Terminate(DdeClientRecord* c) {
  if (!c || !c->window) return;
  SendMessage(c->server, WM_DDE_TERMINATE, c->window, 0);
  ClearClient(c);
}

// ---- the client built-ins ---------------------------------------------------------------------

// Starts a conversation for a client built-in: not while a wait runs (one answered flag serves
// them all), not for a window that is gone. The client record, or nullptr.
DdeClientRecord* Start(HWND window, HSTRING app, HSTRING topic) {
  std::string a = KorTakeText(app), t = KorTakeText(topic);
  if (g.waits || !window || !IsWindow(window)) return nullptr;
  if (!DdeInitiate(window, a, t)) return nullptr;
  return &g_clients[g.lastClient];
}

WORD KorDDEStartSession(HWND window, HSTRING app, HSTRING topic, HSTRING itemArg, const BYTE* timeout) {
  std::string item = KorTakeText(itemArg);
  DdeClientRecord* c = Start(window, app, topic);
  if (!c) return FALSE;
  HWND server = c->server;
  // A link the server refused or left unanswered is no conversation.
  bool linked = false;
  auto end = OnLeave([&] {
    if (!linked) Terminate(FindClient(window, server));
  });
  HGLOBAL options = NewBlock(Words(0, CF_TEXT));
  ATOM atom = GlobalAddAtom(item.c_str());
  if (!options || !PostMessage(server, WM_DDE_ADVISE, window, MAKELONG(options, atom))) {
    if (options) GlobalFree(options);
    DropAtom(atom);
    return FALSE;
  }
  if (RunObjType(window) == RUN_OBJ_COLUMN) c->row = KtbContextRow(GetParent(window));
  linked = DdeWait(window, timeout) && g.positive;
  return linked ? TRUE : FALSE;
}

WORD KorDDERequest(HWND window, HSTRING app, HSTRING topic, HSTRING itemArg, const BYTE* timeout, HSTRING* out) {
  std::string item = KorTakeText(itemArg);
  DdeClientRecord* c = Start(window, app, topic);
  if (!c) return FALSE;
  HWND server = c->server;
  auto end = OnLeave([&] {
    g.waitingForData = false;
    g.requestWindow = 0;
    g.data.clear();
    Terminate(FindClient(window, server));
  });
  ATOM atom = GlobalAddAtom(item.c_str());
  if (!PostMessage(server, WM_DDE_REQUEST, window, MAKELONG(CF_TEXT, atom))) {
    DropAtom(atom);
    return FALSE;
  }
  g.waitingForData = true;
  g.requestWindow = window;
  g.received = false;
  DdeWait(window, timeout);
  if (!g.received) return FALSE;
  KorStoreString(out, g.data);
  return TRUE;
}

WORD KorDDESendExecute(HWND window, HSTRING app, HSTRING topic, HSTRING itemArg, const BYTE* timeout,
                       HSTRING commandArg) {
  KorTakeText(itemArg);
  std::string command = KorTakeText(commandArg);
  if (g.executing) {
    KorTakeText(app);
    KorTakeText(topic);
    return FALSE;
  }
  g.executing = true;
  auto end = OnLeave([] { g.executing = false; });
  bool acknowledged = false;
  if (DdeClientRecord* c = Start(window, app, topic)) {
    HWND server = c->server;
    auto done = OnLeave([&] { Terminate(FindClient(window, server)); });
    HGLOBAL block = NewBlock(command + std::string(1, '\0'));
    if (block && PostMessage(server, WM_DDE_EXECUTE, window, MAKELONG(0, block))) {
      g.commands.push_back(block);
      acknowledged = DdeWait(window, timeout) && g.positive;
    } else if (block) {
      GlobalFree(block);
    }
  }
  return acknowledged ? TRUE : FALSE;
}

WORD KorDDEStopSession(HWND window) {
  DdeClientRecord* c = FindClient(window, 0);
  if (!c) return FALSE;
  BOOL posted = PostMessage(c->server, WM_DDE_UNADVISE, window, MAKELONG(0, 0));
  ClearClient(c);
  return posted ? TRUE : FALSE;
}

// ---- the server built-ins ---------------------------------------------------------------------

WORD KorDDEStartServer(HWND window, HSTRING appArg, HSTRING topicArg, HSTRING itemArg) {
  std::string app = KorTakeText(appArg), topic = KorTakeText(topicArg), item = KorTakeText(itemArg);
  if (!window || !IsWindow(window) || !Fits(app) || !Fits(topic) || !Fits(item)) return FALSE;
  for (DdeServerRecord& s : g_servers)
    if (!s.window) {
      s = {};
      s.window = window;
      CopyName(s.application, app);
      CopyName(s.topic, topic);
      CopyName(s.item, item);
      return TRUE;
    }
  return FALSE;
}

WORD KorDDEStopServer(HWND window) {
  for (DdeServerRecord& s : g_servers)
    if (s.window && s.window == window) {
      if (s.client) PostMessage(s.client, WM_DDE_TERMINATE, window, 0);
      s = {};
    }
  return TRUE;
}

WORD KorDDESendToClient(HWND window, HSTRING dataArg, const BYTE* clientArg, const BYTE* timeout) {
  std::string text = KorTakeText(dataArg);
  HWND client = (HWND)KorLongOf(clientArg);
  if (!window) return FALSE;
  bool any = false, all = true;
  for (int i = 0; i < DDE_RECORDS; i++) {
    // A wait below runs the program's messages: each record is looked at as it stands now.
    DdeServerRecord* s = &g_servers[i];
    if (s->window != window || !s->client) continue;
    if (client ? s->client != client : !s->advise) continue;
    any = true;
    all = DdePostData(s, text, timeout) && all;
  }
  return any && all ? TRUE : FALSE;
}

// The command of an execute being handled: its block is the high word of lParam. At most the
// block's bytes are read, up to the first NUL; anything but a shareable block gives "".
HSTRING KorDDEGetExecuteString(const BYTE* lParam) {
  std::string bytes = BlockBytes((HGLOBAL)HIWORD(Dword(lParam)));
  return KorNewString(std::string(bytes.c_str(), strnlen(bytes.data(), bytes.size())));
}

// ---- the raw built-ins ------------------------------------------------------------------------

BYTE* KorDDEAddAtom(HSTRING name, BYTE* r) { return Result(r, GlobalAddAtom(KorTakeText(name).c_str())); }
BYTE* KorDDEDeleteAtom(const BYTE* atom, BYTE* r) { return Result(r, GlobalDeleteAtom((ATOM)Dword(atom))); }
BYTE* KorDDEFindAtom(HSTRING name, BYTE* r) { return Result(r, GlobalFindAtom(KorTakeText(name).c_str())); }
BYTE* KorDDEGetAtomName(const BYTE* atom, HSTRING* out, const BYTE* roomArg, BYTE* r) {
  LONG room = std::clamp<LONG>(KorLongOf(roomArg), 0, 255);
  char name[257] = "";
  UINT n = GlobalGetAtomName((ATOM)Dword(atom), name, (int)room + 1);
  KorStoreString(out, std::string(name, n));
  return Result(r, (LONG)n);
}
BYTE* KorDDEAlloc(BYTE* r) { return Result(r, MemGlobalAlloc(kShare, 0)); }
BYTE* KorDDEFree(const BYTE* block, BYTE* r) { return Result(r, GlobalFree((HGLOBAL)Dword(block))); }

BYTE* KorDDESend(HWND window, const BYTE* msg, HWND wParam, const BYTE* low, const BYTE* high, BYTE* r) {
  LPARAM lParam = (LPARAM)MAKELONG((WORD)Dword(low), (WORD)Dword(high));
  return Result(r, (LONG)(int32_t)SendMessage(window, (UINT)Dword(msg), wParam, lParam));
}
BYTE* KorDDESendAll(const BYTE* msg, HWND wParam, const BYTE* low, const BYTE* high, BYTE* r) {
  return KorDDESend(HWND_BROADCAST, msg, wParam, low, high, r);
}
BYTE* KorDDEPost(HWND window, const BYTE* msg, HWND wParam, const BYTE* low, const BYTE* high, BYTE* r) {
  LPARAM lParam = (LPARAM)MAKELONG((WORD)Dword(low), (WORD)Dword(high));
  return Result(r, (LONG)(int16_t)PostMessage(window, (UINT)Dword(msg), wParam, lParam));
}
WORD KorDDEExtract(const BYTE* wParam, const BYTE* lParam, HWND* window, BYTE* low, BYTE* high) {
  HWND w = (HWND)Dword(wParam);
  memcpy(window, &w, sizeof w);
  DWORD l = Dword(lParam);
  Result(low, LOWORD(l));
  Result(high, HIWORD(l));
  return TRUE;
}

WORD KorDDESetOptions(const BYTE* block, const BYTE* flags, const BYTE* format) {
  return SetBlock((HGLOBAL)Dword(block), Words((WORD)Dword(flags), (WORD)Dword(format))) ? TRUE : FALSE;
}
WORD KorDDEExtractOptions(const BYTE* block, BYTE* flags, BYTE* format) {
  std::string bytes = BlockBytes((HGLOBAL)Dword(block));
  if (bytes.size() < 4) return FALSE;
  Result(flags, GetWord((const BYTE*)bytes.data(), ddeFlags));
  Result(format, GetWord((const BYTE*)bytes.data(), ddeFormat));
  return TRUE;
}
WORD KorDDESetDataText(const BYTE* block, const BYTE* flags, HSTRING textArg) {
  std::string text = KorTakeText(textArg);
  return SetBlock((HGLOBAL)Dword(block), Words((WORD)Dword(flags), CF_TEXT) + text + std::string(1, '\0')) ? TRUE
                                                                                                            : FALSE;
}
WORD KorDDEExtractDataText(const BYTE* block, BYTE* flagsOut, HSTRING* out, const BYTE* room) {
  WORD flags = 0;
  std::string text;
  std::string bytes = BlockBytes((HGLOBAL)Dword(block));
  if (bytes.size() >= ddeText) Result(flagsOut, GetWord((const BYTE*)bytes.data(), ddeFlags));
  if (!DataText(bytes, &flags, &text, false) || (LONG)text.size() + 1 > KorLongOf(room)) return FALSE;
  return KorStoreString(out, text) ? TRUE : FALSE;
}
WORD KorDDESetCmd(const BYTE* block, HSTRING commandArg) {
  std::string command = KorTakeText(commandArg);
  return SetBlock((HGLOBAL)Dword(block), command + std::string(1, '\0')) ? TRUE : FALSE;
}
WORD KorDDEExtractCmd(const BYTE* block, HSTRING* out, const BYTE* room) {
  std::string bytes = BlockBytes((HGLOBAL)Dword(block));
  std::string command(bytes.c_str(), strnlen(bytes.data(), bytes.size()));
  if (bytes.empty() || (LONG)command.size() + 1 > KorLongOf(room)) return FALSE;
  return KorStoreString(out, command) ? TRUE : FALSE;
}

// ---- the messages -----------------------------------------------------------------------------

void Initiate(HWND window, HWND client, ATOM appAtom, ATOM topicAtom) {
  std::string app = AtomName(appAtom), topic = AtomName(topicAtom);
  DdeServerRecord* use = nullptr;
  DdeServerRecord* first = nullptr;
  for (DdeServerRecord& s : g_servers) {
    if (!s.window || s.window != window || app != s.application || topic != s.topic) continue;
    if (!first) first = &s;
    if (!s.client || s.client == client) {
      use = &s;
      break;
    }
  }
  if (!first) return;
  if (!use) {
    // A second client gets a copy of the record while one is free.
    for (DdeServerRecord& s : g_servers)
      if (!s.window) {
        s = *first;
        s.copy = 1;
        use = &s;
        break;
      }
    if (!use) return;
  }
  use->client = client;
  use->advise = 0;
  SendMessage(client, WM_DDE_ACK, window, MAKELONG(GlobalAddAtom(app.c_str()), GlobalAddAtom(topic.c_str())));
}

void Acknowledge(HWND window, HWND other, WORD low, WORD high) {
  if (g.initiating && window == g.initiator) {
    if (g.lastClient >= 0) {
      // One conversation per initiate: a further server that answers is let go at once.
      PostMessage(other, WM_DDE_TERMINATE, window, 0);
    } else if (AtomName(low) == g.application && AtomName(high) == g.topic) {
      DdeClientRecord* free = nullptr;
      for (DdeClientRecord& c : g_clients)
        if (!c.window) {
          free = &c;
          break;
        }
      if (free) {
        *free = {};
        free->window = window;
        free->server = other;
        g.lastClient = (int)(free - g_clients);
        g.answered = true;
      } else {
        // No room for the conversation: the server's record is let go again.
        PostMessage(other, WM_DDE_TERMINATE, window, 0);
      }
    }
    DropAtom(low);
    DropAtom(high);
    return;
  }
  if (window == g.waitWindow) {
    g.positive = (low & DDE_ACK) != 0;
    g.answered = true;
  }
  auto command = std::find(g.commands.begin(), g.commands.end(), (HGLOBAL)high);
  if (command != g.commands.end()) {
    GlobalFree(*command);
    g.commands.erase(command);
  } else if (high >= 0xC000) {
    DropAtom(high);
  }
}

void Data(HWND window, HWND server, HGLOBAL block, ATOM item) {
  DdeClientRecord* c = FindClient(window, server);
  if (!c) return;
  WORD flags = 0;
  std::string text;
  bool isText = DataText(BlockBytes(block), &flags, &text, true);
  if (isText && g.waitingForData && window == g.requestWindow) {
    g.data = text;
    g.received = true;
    g.answered = true;
  } else if (isText) {
    if (RunObjType(window) == RUN_OBJ_COLUMN) KtbSetContext(GetParent(window), c->row);
    KorShowWindowText(window, text.c_str());
  }
  if (!(flags & DDE_ACK) || !PostMessage(server, WM_DDE_ACK, window, MAKELONG(isText ? DDE_ACK : 0, item)))
    DropAtom(item);
  if (isText && (flags & DDE_RELEASE)) GlobalFree(block);
  LONG ignored = 0;
  if (isText) RunDispatchAppMessage(&ignored, window, KOM_DDE_DataChange, 0, 0);
}

}  // namespace

const DdeServerRecord* DdeServerRecords() { return g_servers; }
const DdeClientRecord* DdeClientRecords() { return g_clients; }

void DdeReset() {
  for (DdeServerRecord& s : g_servers) s = {};
  for (DdeClientRecord& c : g_clients) c = {};
  for (HGLOBAL h : g.commands) GlobalFree(h);
  g = Conversation();
}

void DdeWindowDestroyed(HWND window) {
  for (DdeServerRecord& s : g_servers)
    if (s.window && s.window == window) {
      if (s.client) PostMessage(s.client, WM_DDE_TERMINATE, window, 0);
      s = {};
    }
  for (DdeClientRecord& c : g_clients)
    if (c.window && c.window == window) Terminate(&c);
}

BOOL RunDdeMessage(LRESULT* result, HWND window, UINT message, WPARAM other, LPARAM lParam) {
  *result = 0;
  if (message < WM_DDE_FIRST || message > WM_DDE_LAST) return FALSE;
  WORD low = LOWORD(lParam), high = HIWORD(lParam);
  HWND from = (HWND)other;
  LONG ignored = 0;
  switch (message) {
    case WM_DDE_INITIATE:
      Initiate(window, from, low, high);
      break;
    case WM_DDE_TERMINATE:
      if (DdeServerRecord* s = FindConversation(window, from)) EndConversation(s);
      ClearClient(FindClient(window, from));
      break;
    case WM_DDE_ADVISE: {
      DdeServerRecord* s = FindConversation(window, from);
      bool ok = s && AtomName(high) == s->item;
      if (ok) s->advise = 1;
      if (!PostMessage(from, WM_DDE_ACK, window, MAKELONG(ok ? DDE_ACK : 0, high))) DropAtom(high);
      if (ok && IsShareBlock((HGLOBAL)low)) GlobalFree((HGLOBAL)low);
      break;
    }
    case WM_DDE_UNADVISE: {
      DdeServerRecord* s = FindConversation(window, from);
      // Item 0 stands for every item of the conversation.
      bool ok = s && (high == 0 || AtomName(high) == s->item);
      if (s) EndConversation(s);
      if (!PostMessage(from, WM_DDE_ACK, window, MAKELONG(ok ? DDE_ACK : 0, high))) DropAtom(high);
      break;
    }
    case WM_DDE_ACK:
      Acknowledge(window, from, low, high);
      break;
    case WM_DDE_DATA:
      Data(window, from, (HGLOBAL)low, high);
      break;
    case WM_DDE_REQUEST: {
      DdeServerRecord* s = FindConversation(window, from);
      bool ok = s && low == CF_TEXT && AtomName(high) == s->item;
      DropAtom(high);
      if (ok) RunDispatchAppMessage(&ignored, window, KOM_DDE_ClientRequest, other, 0);
      break;
    }
    case WM_DDE_EXECUTE:
      // Only a client in conversation with the window has its command handed on.
      if (FindConversation(window, from))
        RunDispatchAppMessage(&ignored, window, KOM_DDE_ClientExecute, other, (LPARAM)(LONG)MAKELONG(low, high));
      break;
  }
  return TRUE;
}

void KorFillDdeBuiltins(FARPROC* t) {
  t[152 - 1] = KrnProc(&KorDDEAddAtom);
  t[153 - 1] = KrnProc(&KorDDEDeleteAtom);
  t[154 - 1] = KrnProc(&KorDDEFindAtom);
  t[155 - 1] = KrnProc(&KorDDEGetAtomName);
  t[156 - 1] = KrnProc(&KorDDEAlloc);
  t[157 - 1] = KrnProc(&KorDDEFree);
  t[158 - 1] = KrnProc(&KorDDESend);
  t[159 - 1] = KrnProc(&KorDDEPost);
  t[160 - 1] = KrnProc(&KorDDEExtract);
  t[161 - 1] = KrnProc(&KorDDESetOptions);
  t[162 - 1] = KrnProc(&KorDDESetDataText);
  t[163 - 1] = KrnProc(&KorDDESetCmd);
  t[164 - 1] = KrnProc(&KorDDEExtractOptions);
  t[165 - 1] = KrnProc(&KorDDEExtractDataText);
  t[166 - 1] = KrnProc(&KorDDEExtractCmd);
  t[167 - 1] = KrnProc(&KorDDESendAll);
  t[436 - 1] = KrnProc(&KorDDEStartSession);
  t[437 - 1] = KrnProc(&KorDDEStopSession);
  t[438 - 1] = KrnProc(&KorDDERequest);
  t[439 - 1] = KrnProc(&KorDDESendExecute);
  t[440 - 1] = KrnProc(&KorDDEStartServer);
  t[441 - 1] = KrnProc(&KorDDEStopServer);
  t[442 - 1] = KrnProc(&KorDDESendToClient);
  t[510 - 1] = KrnProc(&KorDDEGetExecuteString);
}
