// Client records of the embedded-object library: a small table of registered clients with their
// document names and callbacks. Owns the table. The shell registers and unregisters; the frame
// title renames.
#include <cstring>
#include <vector>

#include "platform/morven/morven.h"

namespace {
struct Client {
  DWORD handle;
  MrvnClientRecord record;
};
constexpr size_t kMaxClients = 16;
std::vector<Client> g_clients;
DWORD g_nextHandle = 0x4D520001;   // "RM" in the high word, so that a handle is never 0

Client* Find(DWORD h) {
  for (Client& c : g_clients)
    if (c.handle == h) return &c;
  return nullptr;
}
}  // namespace

DWORD MRVNREGISTERCLIENT(const MrvnClientRecord* record) {
  if (!record || g_clients.size() >= kMaxClients) return 0;
  if (!record->bytes[mcrDocName] || !record->bytes[mcrModuleName]) return 0;
  if (GetWord(record->bytes, mcrVersion) != 16) return 0;
  Client c;
  c.handle = g_nextHandle++;
  c.record = *record;
  c.record.bytes[mcrDocName + 127] = 0;
  c.record.bytes[mcrModuleName + 79] = 0;
  g_clients.push_back(c);
  return c.handle;
}

BOOL MRVNUNREGISTERCLIENT(DWORD client) {
  for (size_t i = 0; i < g_clients.size(); i++) {
    if (g_clients[i].handle == client) {
      MrvnDeleteDocument(client);
      g_clients.erase(g_clients.begin() + (long)i);
      return TRUE;
    }
  }
  return FALSE;
}

BOOL MRVNRENAMECLIENT(DWORD client, LPCSTR docName) {
  Client* c = Find(client);
  if (!c) return FALSE;
  strncpy((char*)c->record.bytes + mcrDocName, docName ? docName : "", 127);
  c->record.bytes[mcrDocName + 127] = 0;
  return TRUE;
}

int MrvnClientCount() { return (int)g_clients.size(); }

LPCSTR MrvnClientDocName(DWORD client) {
  Client* c = Find(client);
  return c ? (LPCSTR)c->record.bytes + mcrDocName : "";
}

MRVNNOTIFYPROC MrvnClientNotify(DWORD client) {
  Client* c = Find(client);
  if (!c) return nullptr;
  return c->record.notify ? c->record.notify : [](int, DWORD, LPARAM) -> LONG { return TRUE; };
}
