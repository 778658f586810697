#include "http/socket_stream.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "base/system_error.h"
#include "http/http_error.h"

#ifdef _WIN32
// winsock2.h before windows.h, which would bring the old winsock.h.
// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
// clang-format on
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace orvane {

namespace {

#ifdef _WIN32
using Socket = SOCKET;
using PollFd = WSAPOLLFD;
constexpr Socket kNoSocket = INVALID_SOCKET;
constexpr int kSendFlags = 0;  // Winsock raises no SIGPIPE
int lastError() { return WSAGetLastError(); }
bool wouldBlock(int e) { return e == WSAEWOULDBLOCK; }
bool connecting(int e) { return e == WSAEWOULDBLOCK || e == WSAEINPROGRESS; }
bool interruptedCall(int e) { return e == WSAEINTR; }
// select, not WSAPoll: before Windows 10 version 2004 WSAPoll never reports a
// failed connect, which select puts in the exception set.
int pollFds(PollFd* fds, unsigned long n, int ms) {
  fd_set rd, wr, ex;
  FD_ZERO(&rd);
  FD_ZERO(&wr);
  FD_ZERO(&ex);
  for (unsigned long i = 0; i < n; ++i) {
    if (fds[i].events & POLLIN) FD_SET(fds[i].fd, &rd);
    if (fds[i].events & POLLOUT) FD_SET(fds[i].fd, &wr);
    FD_SET(fds[i].fd, &ex);
  }
  timeval tv{ms / 1000, (ms % 1000) * 1000};
  int r = select(0, &rd, &wr, &ex, &tv);
  for (unsigned long i = 0; i < n && r > 0; ++i)
    fds[i].revents = static_cast<short>((FD_ISSET(fds[i].fd, &rd) ? POLLIN : 0) |
                                        (FD_ISSET(fds[i].fd, &wr) ? POLLOUT : 0) |
                                        (FD_ISSET(fds[i].fd, &ex) ? POLLERR : 0));
  return r;
}
void closeSocket(Socket s) { closesocket(s); }
constexpr int kSocketFlags = 0;  // set after creation: setNonBlocking
constexpr int kRefused = WSAECONNREFUSED;
bool setNonBlocking(Socket s) {
  u_long on = 1;
  return ioctlsocket(s, FIONBIO, &on) == 0;
}
// Winsock's library, started on first use and released at exit.
struct WinsockLibrary {
  WinsockLibrary() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
  }
  ~WinsockLibrary() { WSACleanup(); }
};
#else
using Socket = int;
using PollFd = pollfd;
constexpr Socket kNoSocket = -1;
#ifdef MSG_NOSIGNAL
constexpr int kSendFlags = MSG_NOSIGNAL;
#else
constexpr int kSendFlags = 0;  // SO_NOSIGPIPE is set on the socket instead
#endif
int lastError() { return errno; }
bool wouldBlock(int e) { return e == EAGAIN || e == EWOULDBLOCK; }
bool connecting(int e) { return e == EINPROGRESS; }
bool interruptedCall(int e) { return e == EINTR; }
int pollFds(PollFd* fds, unsigned long n, int ms) { return ::poll(fds, n, ms); }
void closeSocket(Socket s) { ::close(s); }
// Non-blocking, and not inherited by the programs the process starts: set at
// creation where the system can (Linux), else by setNonBlocking afterwards.
#if defined(SOCK_NONBLOCK) && defined(SOCK_CLOEXEC)
constexpr int kSocketFlags = SOCK_NONBLOCK | SOCK_CLOEXEC;
#else
constexpr int kSocketFlags = 0;
#endif
constexpr int kRefused = ECONNREFUSED;
bool setNonBlocking(int fd) {
  fcntl(fd, F_SETFD, FD_CLOEXEC);  // programs the process starts do not inherit it
  int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}
#endif

// "<system description> (<code>)"
std::string describe(int e) { return systemErrorText(e) + " (" + std::to_string(e) + ")"; }

Socket toSocket(std::intptr_t s) { return static_cast<Socket>(s); }

// Closes the socket unless released: a socket whose setup fails goes with the error.
struct SocketGuard {
  Socket s;
  ~SocketGuard() {
    if (s != kNoSocket) closeSocket(s);
  }
};

constexpr std::chrono::milliseconds kSlice(50);  // waits without a wake-up pipe

// The system's lookup of an IPv4 address for `host`.
std::string systemLookup(const std::string& host, std::uint32_t* addr) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr)
    return "Unable to resolve host '" + host + "'";
  bool ipv4 = found->ai_family == AF_INET && found->ai_addr != nullptr &&
              found->ai_addrlen >= sizeof(sockaddr_in);
  if (ipv4) *addr = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
  freeaddrinfo(found);
  return ipv4 ? std::string() : "Address family mismatch";
}

std::atomic<SocketStream::Lookup> lookupFn{systemLookup};

// One lookup on a thread of its own, which makes `done` readable when it has
// finished: the read end of a pipe on POSIX; on Windows, whose select() takes
// sockets alone, a UDP socket on the loopback interface that sends to itself.
// The record lives as long as the thread or the waiting side needs it,
// whichever is longer.
struct LookupRun {
  std::mutex mutex;
  std::string error;
  std::uint32_t addr = 0;
#ifdef _WIN32
  Socket done = kNoSocket;
  bool open() {
    SocketGuard s{::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP)};
    if (s.s == kNoSocket) return false;
    sockaddr_in self{};
    self.sin_family = AF_INET;
    self.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int len = sizeof self;
    sockaddr* a = reinterpret_cast<sockaddr*>(&self);
    if (bind(s.s, a, sizeof self) != 0 || getsockname(s.s, a, &len) != 0 ||
        ::connect(s.s, a, sizeof self) != 0)
      return false;
    done = s.s;
    s.s = kNoSocket;
    return true;
  }
  std::intptr_t readEnd() const { return static_cast<std::intptr_t>(done); }
  void signal() {
    char c = 1;
    ::send(done, &c, 1, 0);
  }
  ~LookupRun() {
    if (done != kNoSocket) closeSocket(done);
  }
#else
  int done[2] = {-1, -1};
  bool open() {
    if (::pipe(done) != 0) return false;
    for (int fd : done) fcntl(fd, F_SETFD, FD_CLOEXEC);
    return true;
  }
  std::intptr_t readEnd() const { return static_cast<std::intptr_t>(done[0]); }
  void signal() {
    char c = 1;
    [[maybe_unused]] auto r = ::write(done[1], &c, 1);
  }
  ~LookupRun() {
    for (int fd : done)
      if (fd >= 0) ::close(fd);
  }
#endif
};

// The address of `host`, found through lookupFn on a thread of its own. The
// caller waits for it through `wait` (the waiter's wait on a descriptor), so
// that an interruption, the time-out and the deadline end the wait however
// long the resolver takes (the lookup then finishes on its own and is
// forgotten). Without a descriptor or a thread the lookup runs in place.
std::uint32_t lookUp(const std::string& host,
                     const std::function<void(std::intptr_t, std::string_view)>& wait) {
  const SocketStream::Lookup lookup = lookupFn.load();
  auto run = std::make_shared<LookupRun>();
  if (run->open()) {
    bool started = true;
    try {
      std::thread([run, host, lookup] {
        std::uint32_t a = 0;
        std::string why = lookup(host, &a);
        {
          std::lock_guard<std::mutex> lock(run->mutex);
          run->error = std::move(why);
          run->addr = a;
        }
        run->signal();
      }).detach();
    } catch (const std::system_error&) {
      started = false;
    }
    if (started) {
      wait(run->readEnd(), "Unable to resolve host '" + host + "'");
      std::lock_guard<std::mutex> lock(run->mutex);
      if (!run->error.empty()) throw std::runtime_error(run->error);
      return run->addr;
    }
  }
  std::uint32_t addr = 0;
  std::string why = lookup(host, &addr);
  if (!why.empty()) throw std::runtime_error(why);
  return addr;
}

}  // namespace

void startSockets() {
#ifdef _WIN32
  static WinsockLibrary library;
#endif
}

// --- Waiter

Waiter::Waiter() {
#ifndef _WIN32
  if (::pipe(wake_) == 0) {
    for (int fd : wake_) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
  } else {
    wake_[0] = wake_[1] = -1;
  }
#endif
}

Waiter::~Waiter() {
#ifndef _WIN32
  for (int fd : wake_)
    if (fd >= 0) ::close(fd);
#endif
}

void Waiter::setTimeout(std::chrono::milliseconds t) {
  timeoutMs_.store(std::max<long long>(t.count(), 1), std::memory_order_relaxed);
}

void Waiter::setDeadline(std::chrono::milliseconds t) {
  deadlineMs_.store(std::max<long long>(t.count(), 1), std::memory_order_relaxed);
}

void Waiter::checkDeadline() const {
  if (deadlineEnd_ && now_() >= *deadlineEnd_)
    throw HttpError("response not complete after " + std::to_string(deadline().count()) + " ms");
}

void Waiter::checkGoing(std::string_view context) const {
  if (interrupted()) throw std::runtime_error(std::string(context) + ": interrupted");
  checkDeadline();
}

void Waiter::interrupt() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (interrupted_.exchange(true)) return;
#ifndef _WIN32
  if (wake_[1] >= 0) {
    char c = 1;
    [[maybe_unused]] auto r = ::write(wake_[1], &c, 1);
  }
#endif
}

void Waiter::resume() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!interrupted_.exchange(false)) return;
#ifndef _WIN32
  char c;
  if (wake_[0] >= 0)
    while (::read(wake_[0], &c, 1) == 1) {
    }
#endif
}

short Waiter::wait(std::intptr_t sock, bool forWrite, std::string_view context) const {
  const auto limit = timeout();
  const auto deadline = Clock::now() + limit;
  const short events = forWrite ? POLLOUT : POLLIN;
  for (;;) {
    if (interrupted()) throw std::runtime_error(std::string(context) + ": interrupted");
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0)
      throw std::runtime_error(std::string(context) + ": timed out after " +
                               std::to_string(limit.count()) + " ms");
    checkDeadline();
    // Wake up for the request's deadline too when it comes before the time-out.
    if (deadlineEnd_)
      left = std::min(left, std::chrono::ceil<std::chrono::milliseconds>(*deadlineEnd_ - now_()));
    PollFd fds[2] = {};
    fds[0].fd = toSocket(sock);
    fds[0].events = events;
    unsigned long n = 1;
#ifndef _WIN32
    if (wake_[0] >= 0) {
      fds[1].fd = wake_[0];
      fds[1].events = POLLIN;
      n = 2;
    }
#endif
    if (n == 1) left = std::min(left, kSlice);  // nothing wakes us: look at the flag now and then
    int r = pollFds(fds, n, static_cast<int>(std::min<long long>(left.count(), 1 << 30)));
    if (r < 0) {
      int e = lastError();
      if (interruptedCall(e)) continue;
      throw std::runtime_error(std::string(context) + ": " + describe(e));
    }
    if (r == 0 || (n == 2 && fds[1].revents)) continue;  // the loop head decides
    if (fds[0].revents) return fds[0].revents;
  }
}

// --- SocketStream

void SocketStream::setLookup(Lookup lookup) { lookupFn.store(lookup ? lookup : systemLookup); }

std::unique_ptr<SocketStream> SocketStream::connect(const std::string& host, int port,
                                                    std::shared_ptr<Waiter> waiter) {
  startSockets();
  const std::uint16_t wirePort = static_cast<std::uint16_t>(port & 0xFFFF);
  const std::string context =
      "Unable to connect socket to " + host + ":" + std::to_string(wirePort);
  waiter->checkGoing(context);
  SocketGuard guard{::socket(AF_INET, SOCK_STREAM | kSocketFlags, IPPROTO_TCP)};
  if (guard.s == kNoSocket) throw std::runtime_error("Unable to create socket");

  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(wirePort);
  if (inet_pton(AF_INET, host.c_str(), &addr.sin_addr) != 1)
    addr.sin_addr.s_addr = lookUp(
        host, [&](std::intptr_t fd, std::string_view what) { waiter->wait(fd, false, what); });

  if (!kSocketFlags && !setNonBlocking(guard.s))
    throw std::runtime_error(context + ": " + describe(lastError()));
#ifdef SO_NOSIGPIPE
  int on = 1;
  setsockopt(guard.s, SOL_SOCKET, SO_NOSIGPIPE, &on, sizeof on);
#endif
  bool pending = false;
  if (::connect(guard.s, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    int e = lastError();
    if (!connecting(e)) throw std::runtime_error(context + ": " + describe(e));
    pending = true;
  }
  if (waiter->interrupted()) throw std::runtime_error(context + ": interrupted");
  std::unique_ptr<SocketStream> stream(
      new SocketStream(static_cast<std::intptr_t>(guard.s), std::move(waiter)));
  guard.s = kNoSocket;
  if (pending) {
    stream->connectContext_ = context;
#ifdef _WIN32
    stream->finishConnect();  // a send before the end of the handshake fails there
#endif
  }
  return stream;
}

void SocketStream::finishConnect() {
  const std::string context = std::move(connectContext_);
  connectContext_.clear();
  // Writable without an error condition: connected. Only a failure needs the
  // socket's error asked for.
  const short ready = waiter_->wait(sock_, true, context);
  if ((ready & (POLLERR | POLLHUP)) || !(ready & POLLOUT)) {
    int err = 0;
    socklen_t len = sizeof err;
    if (getsockopt(toSocket(sock_), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&err), &len) != 0)
      err = lastError();
    if (err == 0) err = kRefused;
    throw std::runtime_error(context + ": " + describe(err));
  }
}

SocketStream::~SocketStream() { close(); }

void SocketStream::close() {
  if (sock_ == -1) return;
  closeSocket(toSocket(sock_));
  sock_ = -1;
}

void SocketStream::write(std::string_view bytes) {
  const std::string_view context = "unable to write to stream";
  if (sock_ == -1) throw ConnectionLost(std::string(context));
  while (!bytes.empty()) {
    waiter_->checkGoing(connectContext_.empty() ? context : connectContext_);
    int n = static_cast<int>(std::min<std::size_t>(bytes.size(), 1 << 30));
    auto r = ::send(toSocket(sock_), bytes.data(), n, kSendFlags);
    if (r > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(r));
      connectContext_.clear();
      continue;
    }
    int e = r < 0 ? lastError() : 0;
    if (r < 0 && interruptedCall(e)) continue;
    if (!connectContext_.empty()) {
      // Still connecting, or the connection failed: that is connect's to say.
      if (r < 0 && wouldBlock(e)) {
        finishConnect();
        continue;
      }
      throw std::runtime_error(connectContext_ + ": " + describe(r < 0 ? e : kRefused));
    }
    if (r < 0 && wouldBlock(e)) {
      waiter_->wait(sock_, true, context);
      continue;
    }
    throw ConnectionLost(std::string(context));  // the peer takes no more bytes
  }
  drained_ = true;
}

std::size_t SocketStream::receive(char* buf, std::size_t n) {
  return receiveTwo(buf, n, nullptr, 0);
}

std::size_t SocketStream::receiveTwo(char* a, std::size_t na, char* b, std::size_t nb) {
  const std::string_view context = "unable to read from stream";
  if (sock_ == -1) return 0;
  if (!connectContext_.empty()) finishConnect();
  const auto cap = [](std::size_t k) { return std::min<std::size_t>(k, 1 << 30); };
  na = cap(na);
  nb = b ? cap(nb) : 0;
  // Right after a request the answer has hardly ever arrived yet: wait first
  // rather than spend a receive on "would block". Later in a response the
  // receive comes first, as long as the next bytes were there each time (a
  // sender that is ahead, say a file sent by sendfile); once one has found
  // the socket empty, after a receive that emptied it the wait comes first
  // again (a sender that writes piece by piece), until a receive fills all
  // it was given.
  bool waited = false;
  if (drained_) {
    drained_ = false;
    waited = true;
    waiter_->wait(sock_, false, context);
  }
  for (;;) {
    // Checked before each receive, not only in waits: a server that always
    // has the next byte ready would otherwise never meet the deadline.
    waiter_->checkGoing(context);
#ifdef _WIN32
    nb = 0;
    auto r = ::recv(toSocket(sock_), a, static_cast<int>(na), 0);
#else
    ssize_t r;
    if (nb == 0) {
      r = ::recv(sock_, a, na, 0);
    } else {
      iovec parts[2] = {{a, na}, {b, nb}};
      msghdr m{};
      m.msg_iov = parts;
      m.msg_iovlen = 2;
      r = ::recvmsg(sock_, &m, 0);
    }
#endif
    if (r >= 0) {
      emptied_ = static_cast<std::size_t>(r) < na + nb;
      drained_ = emptied_ && waited && r > 0;
      return static_cast<std::size_t>(r);
    }
    int e = lastError();
    if (interruptedCall(e)) continue;
    if (!wouldBlock(e)) throw ConnectionLost(std::string(context) + ": " + describe(e));
    waited = true;
    waiter_->wait(sock_, false, context);
  }
}

bool SocketStream::readable() {
  if (sock_ == -1) return true;
  if (emptied_) return false;  // see socket_stream.h
  PollFd fd = {};
  fd.fd = toSocket(sock_);
  fd.events = POLLIN;
  return pollFds(&fd, 1, 0) != 0;
}

}  // namespace orvane
