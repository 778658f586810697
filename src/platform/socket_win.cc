#include "platform/socket.h"

// winsock2.h before windows.h, which would bring the old winsock.h.
// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
// clang-format on

namespace orvane {

namespace {

SOCKET toSocket(SocketHandle s) { return static_cast<SOCKET>(s); }

// Winsock's library, started on first use and released at exit.
struct WinsockLibrary {
  WinsockLibrary() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
  }
  ~WinsockLibrary() { WSACleanup(); }
};

}  // namespace

void startSockets() { static WinsockLibrary library; }

SocketHandle openTcpSocket() {
  SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return kNoSocket;
  u_long on = 1;
  if (ioctlsocket(s, FIONBIO, &on) != 0) {
    int e = WSAGetLastError();
    closesocket(s);
    WSASetLastError(e);
    return kNoSocket;
  }
  // Not inherited: Winsock sockets are not, unless made so. No SIGPIPE either.
  return static_cast<SocketHandle>(s);
}

void closeSocket(SocketHandle s) { closesocket(toSocket(s)); }

int socketError() { return WSAGetLastError(); }
bool wouldBlock(int code) { return code == WSAEWOULDBLOCK; }
bool stillConnecting(int code) { return code == WSAEWOULDBLOCK || code == WSAEINPROGRESS; }
bool interruptedCall(int code) { return code == WSAEINTR; }
int refusedCode() { return WSAECONNREFUSED; }
bool sendFailsWhileConnecting() { return true; }

int connectIpv4(SocketHandle s, std::uint32_t addr, std::uint16_t port) {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = addr;
  if (::connect(toSocket(s), reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) return 0;
  return WSAGetLastError();
}

int connectFailure(SocketHandle s) {
  int err = 0;
  int len = sizeof err;
  if (getsockopt(toSocket(s), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&err), &len) != 0)
    return WSAGetLastError();
  return err;
}

long sendSome(SocketHandle s, const char* p, std::size_t n) {
  return ::send(toSocket(s), p, static_cast<int>(n), 0);
}

long receiveSome(SocketHandle s, char* a, std::size_t na, char*, std::size_t) {
  return ::recv(toSocket(s), a, static_cast<int>(na), 0);
}

bool receivesIntoTwo() { return false; }

// A blocking Winsock receive is not reliably ended by shutdown() from another
// thread: receives wait in select with the wake-up.
bool blockingReceives() { return false; }
bool makeReceivesBlock(SocketHandle) { return false; }
bool setReceiveTimeout(SocketHandle, int) { return false; }
void stopSocket(SocketHandle s) { shutdown(toSocket(s), SD_BOTH); }

// select, not WSAPoll: before Windows 10 version 2004 WSAPoll never reports a
// failed connect, which select puts in the exception set.
int waitFor(Watch* watches, std::size_t n, int ms) {
  fd_set rd, wr, ex;
  FD_ZERO(&rd);
  FD_ZERO(&wr);
  FD_ZERO(&ex);
  for (std::size_t i = 0; i < n; ++i) {
    if (watches[i].events & kReadable) FD_SET(toSocket(watches[i].fd), &rd);
    if (watches[i].events & kWritable) FD_SET(toSocket(watches[i].fd), &wr);
    FD_SET(toSocket(watches[i].fd), &ex);
  }
  timeval tv{ms / 1000, (ms % 1000) * 1000};
  int r = select(0, &rd, &wr, &ex, &tv);
  for (std::size_t i = 0; i < n; ++i) {
    const SOCKET s = toSocket(watches[i].fd);
    watches[i].ready = r > 0 ? static_cast<short>((FD_ISSET(s, &rd) ? kReadable : 0) |
                                                  (FD_ISSET(s, &wr) ? kWritable : 0) |
                                                  (FD_ISSET(s, &ex) ? kFailed : 0))
                             : 0;
  }
  return r;
}

}  // namespace orvane
