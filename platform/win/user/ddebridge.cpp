// The DDE bridge between Formidex programs of one user on this machine. Each program that starts
// the bridge binds a datagram socket named by its process id in a rendezvous directory that
// only its owner may enter. A broadcast WM_DDE_INITIATE also goes to every other program
// there; each broadcasts it locally for a proxy window (class "Fdx:DdeProxy") that stands for
// the remote client, and the answers come back to the initiator, whose side makes a proxy for
// each remote server. A message that reaches a proxy travels with its atoms as names and its
// blocks as bytes; the far side makes new atoms and blocks for the real receiver. The proxy
// takes the receiver's part for what it was given (it deletes the atoms and frees the blocks
// the protocol gives a receiver), except an execute's command block, which goes back to its
// sender with the acknowledgement. Every datagram is checked (the sender's uid and pid from
// the kernel, the header, every length) before any of it is used. A program gone away ends
// its conversations: its proxies send WM_DDE_TERMINATE to their partners and go.
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>
#include <dirent.h>

#include <algorithm>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "platform/win/kernel/kernel.h"
#include "platform/win/user/usrint.h"

namespace {

constexpr char kProxyClass[] = "Fdx:DdeProxy";
constexpr DWORD kInitiateWaitMs = 500;
constexpr DWORD kLivenessMs = 250;
constexpr size_t kMaxProxies = 256;   // windows standing for remote ones, all programs together

struct Proxy {
  HWND hwnd;
  pid_t pid;
  HWND remote;
  std::set<HWND> partners;        // local windows that talked with it
  std::deque<HGLOBAL> sentCommands;   // local command blocks forwarded, awaiting their ack
  std::deque<HGLOBAL> madeCommands;   // command blocks made here for a local server
};

struct Bridge {
  int fd = -1;
  std::string dir, self;
  std::vector<Proxy> proxies;
  // The remote initiate being broadcast here: its proxy and the program that asked.
  HWND servingProxy = 0;
  // The local initiate being sent out: the client and the programs still to answer.
  HWND initiatingClient = 0;
  std::set<pid_t> pending;
  DWORD lastLiveness = 0;
  // When a read last found nothing (the host's clock, in nanoseconds), for UsrDdeBridgeGlance.
  int64_t emptyAt = 0;
  bool empty = false;
};
Bridge g;

DWORD Now() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (DWORD)(ts.tv_sec * 1000 + ts.tv_nsec / 1000000);
}

// ---- the directory and the socket -------------------------------------------------------------

std::string Directory() {
  if (const char* d = getenv("FORMIDEX_DDE_DIR"); d && *d) return d;
  if (const char* r = getenv("XDG_RUNTIME_DIR"); r && *r) return std::string(r) + "/formidex-dde";
  return "/tmp/formidex-dde-" + std::to_string(getuid());
}

// The directory, made owner-only; refused when it is not a real directory of this user that
// nobody else may enter.
bool SafeDirectory(const std::string& dir) {
  mkdir(dir.c_str(), 0700);
  struct stat st;
  if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  return st.st_uid == getuid() && (st.st_mode & 077) == 0;
}

std::string PathOf(pid_t pid) { return g.dir + "/" + std::to_string(pid); }

bool Address(pid_t pid, sockaddr_un* a, socklen_t* len) {
  std::string path = PathOf(pid);
  if (path.size() >= sizeof a->sun_path) return false;
  memset(a, 0, sizeof *a);
  a->sun_family = AF_UNIX;
  memcpy(a->sun_path, path.c_str(), path.size() + 1);
  *len = (socklen_t)(offsetof(sockaddr_un, sun_path) + path.size() + 1);
  return true;
}

// The other programs registered: names that are process ids, sockets of this user.
std::vector<pid_t> Peers() {
  std::vector<pid_t> peers;
  DIR* d = opendir(g.dir.c_str());
  if (!d) return peers;
  while (dirent* e = readdir(d)) {
    char* end = nullptr;
    long pid = strtol(e->d_name, &end, 10);
    if (!e->d_name[0] || *end || pid <= 0 || pid == getpid()) continue;
    struct stat st;
    std::string path = g.dir + "/" + e->d_name;
    if (lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != getuid()) continue;
    peers.push_back((pid_t)pid);
  }
  closedir(d);
  return peers;
}

void ProgramGone(pid_t pid);

bool SendTo(pid_t pid, const std::vector<BYTE>& packet) {
  sockaddr_un a;
  socklen_t len;
  if (g.fd < 0 || !Address(pid, &a, &len)) return false;
  for (;;) {
    if (sendto(g.fd, packet.data(), packet.size(), 0, (sockaddr*)&a, len) == (ssize_t)packet.size()) return true;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == ENOBUFS) {
      // The peer's queue is full: wait a moment for it to drain rather than drop the message.
      struct pollfd p = {g.fd, POLLOUT, 0};
      if (poll(&p, 1, 100) > 0) continue;
      return false;
    }
    // A socket left behind by a program that is gone.
    if ((errno == ECONNREFUSED || errno == ENOENT) && kill(pid, 0) != 0 && errno == ESRCH) {
      unlink(PathOf(pid).c_str());
      ProgramGone(pid);
    }
    return false;
  }
}

// ---- proxies ----------------------------------------------------------------------------------

Proxy* ProxyOf(HWND hwnd) {
  for (Proxy& p : g.proxies)
    if (p.hwnd == hwnd) return &p;
  return nullptr;
}

LRESULT ProxyProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

Proxy* ProxyFor(pid_t pid, HWND remote) {
  for (Proxy& p : g.proxies)
    if (p.pid == pid && p.remote == remote) return &p;
  if (g.proxies.size() >= kMaxProxies) return nullptr;
  WNDCLASS wc = {};
  if (!GetClassInfo(0, kProxyClass, &wc)) {
    wc.lpfnWndProc = ProxyProc;
    wc.lpszClassName = kProxyClass;
    if (!RegisterClass(&wc)) return nullptr;
  }
  HWND h = CreateWindow(kProxyClass, "", WS_POPUP, 0, 0, 0, 0, 0, 0, 0, nullptr);
  if (!h) return nullptr;
  g.proxies.push_back({h, pid, remote, {}, {}, {}});
  return &g.proxies.back();
}

void ProgramGone(pid_t pid) {
  std::vector<Proxy> gone;
  for (size_t i = 0; i < g.proxies.size();)
    if (g.proxies[i].pid == pid) {
      gone.push_back(g.proxies[i]);
      g.proxies.erase(g.proxies.begin() + (long)i);
    } else {
      i++;
    }
  g.pending.erase(pid);
  for (Proxy& p : gone) {
    for (HWND partner : p.partners)
      if (IsWindow(partner)) SendMessage(partner, WM_DDE_TERMINATE, p.hwnd, 0);
    for (HGLOBAL h : p.madeCommands) GlobalFree(h);
    DestroyWindow(p.hwnd);
  }
}

std::string AtomText(ATOM atom) {
  char name[256] = "";
  if (!atom || !GlobalGetAtomName(atom, name, sizeof name)) return "";
  return name;
}
void DropAtom(ATOM atom) {
  if (atom) GlobalDeleteAtom(atom);
}
std::string BlockBytes(HGLOBAL h, bool* ok) {
  *ok = false;
  DWORD size = h ? GlobalSize(h) : 0;
  if (!size || size > USER_DDE_MAX_BLOCK) return "";
  const char* p = (const char*)GlobalLock(h);
  if (!p) return "";
  std::string bytes(p, size);
  GlobalUnlock(h);
  *ok = true;
  return bytes;
}
HGLOBAL MakeBlock(const std::string& bytes) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, (DWORD)std::max<size_t>(bytes.size(), 1));
  if (!h) return 0;
  if (void* p = GlobalLock(h)) {
    memcpy(p, bytes.data(), bytes.size());
    GlobalUnlock(h);
  }
  return h;
}

// ---- forwarding -------------------------------------------------------------------------------

bool Forward(Proxy* p, WORD kind, HWND from, UINT msg, WORD low, WORD flags, const std::string& name1,
             const std::string& name2, const std::string& block) {
  UsrDdePacket packet;
  packet.kind = kind;
  packet.pid = (DWORD)getpid();
  packet.to = p ? p->remote : 0;
  packet.from = from;
  packet.message = (WORD)msg;
  packet.low = low;
  packet.flags = flags;
  packet.name1 = name1;
  packet.name2 = name2;
  packet.block = block;
  std::vector<BYTE> bytes;
  if (!UsrDdeWrite(packet, &bytes)) return false;
  return SendTo(p->pid, bytes);
}

// A message for a remote window reached its proxy: it goes out, and the proxy does the
// receiver's part for what it was given.
LRESULT ProxyProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Proxy* p = ProxyOf(hwnd);
  if (!p || msg < WM_DDE_FIRST || msg > WM_DDE_LAST || msg == WM_DDE_INITIATE)
    return DefWindowProc(hwnd, msg, wParam, lParam);
  HWND from = (HWND)wParam;
  WORD low = LOWORD(lParam), high = HIWORD(lParam);
  if (from && IsWindow(from)) p->partners.insert(from);
  bool ok = false;
  switch (msg) {
    case WM_DDE_ACK:
      if (g.servingProxy == hwnd) {
        // A local server answers the remote initiate.
        std::string app = AtomText(low), topic = AtomText(high);
        DropAtom(low);
        DropAtom(high);
        Forward(p, USR_DDE_INITIATE_ACK, from, msg, 0, 0, app, topic, "");
        return 0;
      }
      if (!p->madeCommands.empty() && p->madeCommands.front() == (HGLOBAL)high) {
        GlobalFree(p->madeCommands.front());
        p->madeCommands.pop_front();
        ok = Forward(p, USR_DDE_POST, from, msg, low, USR_DDE_COMMAND_ACK, "", "", "");
      } else {
        std::string item = high >= 0xC000 ? AtomText(high) : "";
        DropAtom(high >= 0xC000 ? high : 0);
        ok = Forward(p, USR_DDE_POST, from, msg, low, 0, item, "", "");
      }
      break;
    case WM_DDE_DATA:
    case WM_DDE_POKE:
    case WM_DDE_ADVISE: {
      bool have = false;
      std::string bytes = BlockBytes((HGLOBAL)low, &have);
      std::string item = AtomText(high);
      DropAtom(high);
      ok = have && Forward(p, USR_DDE_POST, from, msg, 0, USR_DDE_HAS_BLOCK, item, "", bytes);
      // An options block is the receiver's; a data block when it says so.
      bool release = msg == WM_DDE_ADVISE || (bytes.size() >= 2 && (GetWord((const BYTE*)bytes.data(), 0) & DDE_RELEASE));
      if (have && release) GlobalFree((HGLOBAL)low);
      break;
    }
    case WM_DDE_UNADVISE:
    case WM_DDE_REQUEST: {
      std::string item = AtomText(high);
      DropAtom(high);
      ok = Forward(p, USR_DDE_POST, from, msg, low, 0, item, "", "");
      break;
    }
    case WM_DDE_EXECUTE: {
      bool have = false;
      std::string bytes = BlockBytes((HGLOBAL)high, &have);
      ok = have && Forward(p, USR_DDE_POST, from, msg, 0, USR_DDE_HAS_BLOCK, "", "", bytes);
      if (ok) p->sentCommands.push_back((HGLOBAL)high);
      break;
    }
    case WM_DDE_TERMINATE:
      ok = Forward(p, USR_DDE_POST, from, msg, 0, 0, "", "", "");
      break;
  }
  return ok ? 1 : 0;
}

// A message from a remote window for a local one: new atoms and blocks, posted from its proxy.
void Deliver(const UsrDdePacket& m, pid_t pid) {
  HWND to = m.to;
  if (!to || !IsWindow(to) || ProxyOf(to)) return;
  Proxy* p = ProxyFor(pid, m.from);
  if (!p) return;
  p->partners.insert(to);
  WORD low = m.low, high = 0;
  HGLOBAL made = 0;
  ATOM atom = 0;
  switch (m.message) {
    case WM_DDE_ACK:
      if (m.flags & USR_DDE_COMMAND_ACK) {
        // The command block goes back to the client that sent it, which frees it.
        if (p->sentCommands.empty()) return;
        high = (WORD)p->sentCommands.front();
        p->sentCommands.pop_front();
      } else {
        high = atom = m.name1.empty() ? 0 : GlobalAddAtom(m.name1.c_str());
      }
      break;
    case WM_DDE_DATA:
    case WM_DDE_POKE:
    case WM_DDE_ADVISE:
      made = MakeBlock(m.block);
      if (!made) return;
      low = (WORD)made;
      high = atom = GlobalAddAtom(m.name1.c_str());
      break;
    case WM_DDE_UNADVISE:
    case WM_DDE_REQUEST:
      high = atom = m.name1.empty() ? 0 : GlobalAddAtom(m.name1.c_str());
      break;
    case WM_DDE_EXECUTE:
      made = MakeBlock(m.block);
      if (!made) return;
      low = 0;
      high = (WORD)made;
      break;
    case WM_DDE_TERMINATE:
      low = 0;
      break;
    default:
      return;
  }
  // A terminate is sent at once, as the initiates that may follow it are: one still queued
  // would end the next conversation of the same two windows.
  if (m.message == WM_DDE_TERMINATE) {
    SendMessage(to, WM_DDE_TERMINATE, p->hwnd, 0);
    return;
  }
  if (!PostMessage(to, m.message, p->hwnd, MAKELONG(low, high))) {
    if (made) GlobalFree(made);
    DropAtom(atom);
    return;
  }
  if (m.message == WM_DDE_EXECUTE) p->madeCommands.push_back(made);
}

// A remote program's initiate, broadcast here for a proxy of its client.
void ServeInitiate(const UsrDdePacket& m, pid_t pid) {
  Proxy* p = ProxyFor(pid, m.from);
  if (!p) return;
  HWND saved = g.servingProxy;
  g.servingProxy = p->hwnd;
  ATOM app = GlobalAddAtom(m.name1.c_str()), topic = GlobalAddAtom(m.name2.c_str());
  SendMessage(HWND_BROADCAST, WM_DDE_INITIATE, p->hwnd, MAKELONG(app, topic));
  DropAtom(app);
  DropAtom(topic);
  g.servingProxy = saved;
  if ((p = ProxyFor(pid, m.from))) Forward(p, USR_DDE_INITIATE_DONE, p->hwnd, WM_DDE_INITIATE, 0, 0, "", "", "");
}

// A remote server's answer to the local initiate: a proxy for it answers the client.
void TakeInitiateAnswer(const UsrDdePacket& m, pid_t pid) {
  Proxy* p = ProxyFor(pid, m.from);
  if (!p) return;
  if (!g.initiatingClient || m.to != g.initiatingClient || !IsWindow(m.to)) {
    // Too late: the remote server's record is let go again.
    PostMessage(p->hwnd, WM_DDE_TERMINATE, m.to, 0);
    return;
  }
  p->partners.insert(m.to);
  SendMessage(m.to, WM_DDE_ACK, p->hwnd, MAKELONG(GlobalAddAtom(m.name1.c_str()), GlobalAddAtom(m.name2.c_str())));
}

// Reads one datagram, checks its sender and its bytes, and handles it. FALSE when none waits.
bool ReadOne() {
  static BYTE buffer[USER_DDE_MAX_PACKET + 1];
  char control[CMSG_SPACE(sizeof(ucred))];
  iovec iov = {buffer, sizeof buffer};
  msghdr mh = {};
  mh.msg_iov = &iov;
  mh.msg_iovlen = 1;
  mh.msg_control = control;
  mh.msg_controllen = sizeof control;
  ssize_t n = recvmsg(g.fd, &mh, MSG_DONTWAIT);
  if (n < 0) return errno == EINTR;
  const ucred* cred = nullptr;
  for (cmsghdr* c = CMSG_FIRSTHDR(&mh); c; c = CMSG_NXTHDR(&mh, c))
    if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_CREDENTIALS && c->cmsg_len >= CMSG_LEN(sizeof(ucred)))
      cred = (const ucred*)CMSG_DATA(c);
  UsrDdePacket m;
  // Only this user's programs, each speaking for itself, and only whole, well-formed datagrams.
  if (!cred || cred->uid != getuid() || (mh.msg_flags & (MSG_TRUNC | MSG_CTRUNC))) return true;
  if (!UsrDdeRead(buffer, (size_t)n, &m) || (pid_t)m.pid != cred->pid || cred->pid == getpid()) return true;
  pid_t pid = cred->pid;
  switch (m.kind) {
    case USR_DDE_INITIATE: ServeInitiate(m, pid); break;
    case USR_DDE_INITIATE_ACK: TakeInitiateAnswer(m, pid); break;
    case USR_DDE_INITIATE_DONE: g.pending.erase(pid); break;
    case USR_DDE_POST: Deliver(m, pid); break;
  }
  return true;
}

void CheckLiveness() {
  DWORD now = Now();
  if ((int32_t)(now - g.lastLiveness) < (int32_t)kLivenessMs) return;
  g.lastLiveness = now;
  std::set<pid_t> pids;
  for (const Proxy& p : g.proxies) pids.insert(p.pid);
  for (pid_t pid : pids)
    if (kill(pid, 0) != 0 && errno == ESRCH) ProgramGone(pid);
}

}  // namespace

// ---- the packet -----------------------------------------------------------------------------------
// magic "FDXD", version 1, kind, pid, to, from, message, low, flags, name1 length, name2
// length (words) and block length (dword), then the names and the block.
namespace {
enum : size_t {
  dpMagic = 0, dpVersion = 4, dpKind = 6, dpPid = 8, dpTo = 12, dpFrom = 14, dpMessage = 16, dpLow = 18,
  dpFlags = 20, dpName1 = 22, dpName2 = 24, dpBlock = 26, dpHeader = 30,
};
constexpr BYTE kMagic[4] = {'F', 'D', 'X', 'D'};
bool NameOk(const std::string& s) { return s.size() <= 255 && s.find('\0') == std::string::npos; }
}  // namespace

BOOL UsrDdeWrite(const UsrDdePacket& m, std::vector<BYTE>* out) {
  if (!NameOk(m.name1) || !NameOk(m.name2) || m.block.size() > USER_DDE_MAX_BLOCK) return FALSE;
  out->assign(dpHeader, 0);
  memcpy(out->data(), kMagic, 4);
  BYTE* h = out->data();
  SetWord(h, dpVersion, 1);
  SetWord(h, dpKind, m.kind);
  SetDword(h, dpPid, m.pid);
  SetWord(h, dpTo, m.to);
  SetWord(h, dpFrom, m.from);
  SetWord(h, dpMessage, m.message);
  SetWord(h, dpLow, m.low);
  SetWord(h, dpFlags, m.flags);
  SetWord(h, dpName1, (WORD)m.name1.size());
  SetWord(h, dpName2, (WORD)m.name2.size());
  SetDword(h, dpBlock, (DWORD)m.block.size());
  out->insert(out->end(), m.name1.begin(), m.name1.end());
  out->insert(out->end(), m.name2.begin(), m.name2.end());
  out->insert(out->end(), m.block.begin(), m.block.end());
  return TRUE;
}

BOOL UsrDdeRead(const BYTE* data, size_t size, UsrDdePacket* m) {
  if (!data || size < dpHeader || size > USER_DDE_MAX_PACKET || memcmp(data, kMagic, 4) != 0) return FALSE;
  if (GetWord(data, dpVersion) != 1) return FALSE;
  m->kind = GetWord(data, dpKind);
  if (m->kind < USR_DDE_INITIATE || m->kind > USR_DDE_POST) return FALSE;
  m->pid = GetDword(data, dpPid);
  m->to = GetWord(data, dpTo);
  m->from = GetWord(data, dpFrom);
  m->message = GetWord(data, dpMessage);
  m->low = GetWord(data, dpLow);
  m->flags = GetWord(data, dpFlags);
  if (m->message < WM_DDE_FIRST || m->message > WM_DDE_LAST || !m->from) return FALSE;
  if (m->flags & ~(USR_DDE_HAS_BLOCK | USR_DDE_COMMAND_ACK)) return FALSE;
  size_t n1 = GetWord(data, dpName1), n2 = GetWord(data, dpName2);
  DWORD nb = GetDword(data, dpBlock);
  if (n1 > 255 || n2 > 255 || nb > USER_DDE_MAX_BLOCK || dpHeader + n1 + n2 + nb != size) return FALSE;
  const char* p = (const char*)data + dpHeader;
  m->name1.assign(p, n1);
  m->name2.assign(p + n1, n2);
  m->block.assign(p + n1 + n2, nb);
  if (!NameOk(m->name1) || !NameOk(m->name2)) return FALSE;
  // Each kind carries what it needs and no more.
  bool blockMessage = m->message == WM_DDE_DATA || m->message == WM_DDE_POKE || m->message == WM_DDE_ADVISE ||
                      m->message == WM_DDE_EXECUTE;
  if (m->kind == USR_DDE_POST && blockMessage != ((m->flags & USR_DDE_HAS_BLOCK) != 0)) return FALSE;
  if (m->kind != USR_DDE_POST && (m->message != WM_DDE_INITIATE && m->message != WM_DDE_ACK)) return FALSE;
  if (m->kind == USR_DDE_POST && (m->message == WM_DDE_INITIATE || !m->to)) return FALSE;
  if ((m->flags & USR_DDE_COMMAND_ACK) && m->message != WM_DDE_ACK) return FALSE;
  return TRUE;
}

BOOL UserDdeBridgeStart() {
  if (g.fd >= 0) return TRUE;
  g.dir = Directory();
  if (!SafeDirectory(g.dir)) return FALSE;
  int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return FALSE;
  int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on);
  g.fd = fd;
  sockaddr_un a;
  socklen_t len;
  unlink(PathOf(getpid()).c_str());
  mode_t old = umask(077);
  bool bound = Address(getpid(), &a, &len) && bind(fd, (sockaddr*)&a, len) == 0;
  umask(old);
  if (!bound) {
    close(fd);
    g.fd = -1;
    return FALSE;
  }
  g.self = PathOf(getpid());
  chmod(g.self.c_str(), 0600);
  return TRUE;
}

void UserDdeBridgeStop() {
  if (g.fd < 0) return;
  for (Proxy& p : g.proxies) {
    for (HGLOBAL h : p.madeCommands) GlobalFree(h);
    if (IsWindow(p.hwnd)) DestroyWindow(p.hwnd);
  }
  g.proxies.clear();
  close(g.fd);
  unlink(g.self.c_str());
  g = Bridge();
}

int UserDdeBridgeFd() { return g.fd; }

namespace {
int64_t NowNs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (int64_t)ts.tv_sec * 1000000000 + ts.tv_nsec;
}
}  // namespace

BOOL UserDdeBridgePoll() {
  if (g.fd < 0) return FALSE;
  bool any = false;
  for (int i = 0; i < 64 && ReadOne(); i++) any = true;
  g.empty = !any;
  if (!any) g.emptyAt = NowNs();
  CheckLiveness();
  return any;
}

bool UsrDdeBridgeResting() { return g.fd < 0 || (g.empty && NowNs() - g.emptyAt < 1000000); }

BOOL UsrDdeBridgeGlance() {
  if (UsrDdeBridgeResting()) return FALSE;
  return UserDdeBridgePoll();
}

void UsrDdeBridgeInitiate(HWND client, LPARAM lParam) {
  if (g.fd < 0 || !client || ProxyOf(client) || g.initiatingClient) return;
  std::string app = AtomText(LOWORD(lParam)), topic = AtomText(HIWORD(lParam));
  UsrDdePacket packet;
  packet.kind = USR_DDE_INITIATE;
  packet.pid = (DWORD)getpid();
  packet.from = client;
  packet.message = WM_DDE_INITIATE;
  packet.name1 = app;
  packet.name2 = topic;
  std::vector<BYTE> bytes;
  if (!UsrDdeWrite(packet, &bytes)) return;
  g.initiatingClient = client;
  g.pending.clear();
  for (pid_t pid : Peers())
    if (SendTo(pid, bytes)) g.pending.insert(pid);
  // The answers, while the initiates of others are served meanwhile.
  DWORD start = Now();
  while (!g.pending.empty()) {
    DWORD spent = Now() - start;
    if (spent >= kInitiateWaitMs) break;
    struct pollfd p = {g.fd, POLLIN, 0};
    if (poll(&p, 1, (int)(kInitiateWaitMs - spent)) > 0)
      while (ReadOne()) {
      }
  }
  g.pending.clear();
  g.initiatingClient = 0;
}

BOOL UsrIsDdeProxy(HWND hwnd) { return ProxyOf(hwnd) != nullptr; }

BOOL UsrDdeBridgeTalking() { return g.fd >= 0 && !g.proxies.empty(); }

BOOL UsrDdeBridgeWait(DWORD ms) {
  if (g.fd < 0) return FALSE;
  DWORD step = std::min<DWORD>(ms, 50);
  DWORD start = Now();
  struct pollfd p = {g.fd, POLLIN, 0};
  poll(&p, 1, (int)step);
  DWORD spent = Now() - start;
  if (KrnIsVirtualClock() && spent) KrnAdvanceClock(spent);
  return UserDdeBridgePoll();
}
