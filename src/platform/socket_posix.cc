#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>

#include "platform/socket.h"

namespace orvane {

void startSockets() {}

SocketHandle openTcpSocket() {
#if defined(SOCK_NONBLOCK) && defined(SOCK_CLOEXEC)
  // Set at creation where the system can (Linux), in one call.
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
  if (fd < 0) return kNoSocket;
#else
  int fd = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (fd < 0) return kNoSocket;
  fcntl(fd, F_SETFD, FD_CLOEXEC);
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) {
    int e = errno;
    ::close(fd);
    errno = e;
    return kNoSocket;
  }
#endif
#ifdef SO_NOSIGPIPE
  int on = 1;  // where send() has no MSG_NOSIGNAL
  setsockopt(fd, SOL_SOCKET, SO_NOSIGPIPE, &on, sizeof on);
#endif
  return fd;
}

void closeSocket(SocketHandle s) { ::close(static_cast<int>(s)); }

int socketError() { return errno; }
bool wouldBlock(int code) { return code == EAGAIN || code == EWOULDBLOCK; }
bool stillConnecting(int code) { return code == EINPROGRESS; }
bool interruptedCall(int code) { return code == EINTR; }
int refusedCode() { return ECONNREFUSED; }
bool sendFailsWhileConnecting() { return false; }

int connectIpv4(SocketHandle s, std::uint32_t addr, std::uint16_t port) {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = addr;
  if (::connect(static_cast<int>(s), reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0)
    return 0;
  return errno;
}

int connectFailure(SocketHandle s) {
  int err = 0;
  socklen_t len = sizeof err;
  if (getsockopt(static_cast<int>(s), SOL_SOCKET, SO_ERROR, &err, &len) != 0) return errno;
  return err;
}

#ifdef MSG_DONTWAIT
constexpr int kDontWait = MSG_DONTWAIT;  // the socket itself may wait (makeReceivesBlock)
#else
constexpr int kDontWait = 0;
#endif

long sendSome(SocketHandle s, const char* p, std::size_t n) {
#ifdef MSG_NOSIGNAL
  constexpr int kFlags = MSG_NOSIGNAL | kDontWait;
#else
  constexpr int kFlags = kDontWait;  // SO_NOSIGPIPE is set on the socket instead
#endif
  return static_cast<long>(::send(static_cast<int>(s), p, n, kFlags));
}

long receiveSome(SocketHandle s, char* a, std::size_t na, char* b, std::size_t nb) {
  if (!b || nb == 0) return static_cast<long>(::recv(static_cast<int>(s), a, na, 0));
  iovec parts[2] = {{a, na}, {b, nb}};
  msghdr m{};
  m.msg_iov = parts;
  m.msg_iovlen = 2;
  return static_cast<long>(::recvmsg(static_cast<int>(s), &m, 0));
}

bool receivesIntoTwo() { return true; }

bool blockingReceives() { return kDontWait != 0; }

bool makeReceivesBlock(SocketHandle s) {
  // Only O_NONBLOCK is set on a socket of openTcpSocket: no need to ask.
  return fcntl(static_cast<int>(s), F_SETFL, 0) == 0;
}

bool setReceiveTimeout(SocketHandle s, int ms) {
  timeval tv{ms / 1000, (ms % 1000) * 1000};
  return setsockopt(static_cast<int>(s), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) == 0;
}

void stopSocket(SocketHandle s) { ::shutdown(static_cast<int>(s), SHUT_RDWR); }

int waitFor(Watch* watches, std::size_t n, int ms) {
  pollfd fds[4];
  if (n > 4) n = 4;
  for (std::size_t i = 0; i < n; ++i) {
    fds[i].fd = static_cast<int>(watches[i].fd);
    fds[i].events = static_cast<short>(((watches[i].events & kReadable) ? POLLIN : 0) |
                                       ((watches[i].events & kWritable) ? POLLOUT : 0));
    fds[i].revents = 0;
  }
  int r = ::poll(fds, n, ms);
  for (std::size_t i = 0; i < n; ++i) {
    const short e = r > 0 ? fds[i].revents : 0;
    watches[i].ready = static_cast<short>(
        ((e & POLLIN) ? kReadable : 0) | ((e & POLLOUT) ? kWritable : 0) |
        ((e & (POLLERR | POLLNVAL)) ? kFailed : 0) | ((e & POLLHUP) ? kHungUp : 0));
  }
  return r;
}

}  // namespace orvane
