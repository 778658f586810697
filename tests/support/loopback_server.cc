#include "support/loopback_server.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <stdexcept>

#include "platform/socket.h"  // startSockets
#include "platform/system_error.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
namespace {
using Native = SOCKET;
constexpr int kShutBoth = SD_BOTH;
constexpr int kNoSignal = 0;
void closeNative(Native s) { closesocket(s); }
long lastSocketError() { return WSAGetLastError(); }
}  // namespace
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
namespace {
using Native = int;
constexpr int kShutBoth = SHUT_RDWR;
#ifdef MSG_NOSIGNAL
constexpr int kNoSignal = MSG_NOSIGNAL;
#else
constexpr int kNoSignal = 0;
#endif
void closeNative(Native s) { ::close(s); }
long lastSocketError() { return errno; }
}  // namespace
#endif

namespace orvane {

namespace {

Native native(std::intptr_t s) { return static_cast<Native>(s); }

// False when the client has gone; there is nothing to report to it.
bool sendAll(Native s, std::string_view bytes) {
  while (!bytes.empty()) {
    auto r = ::send(s, bytes.data(), static_cast<int>(bytes.size()), kNoSignal);
    if (r <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(r));
  }
  return true;
}

// Length of a complete request at the start of `buf`, or 0 while it is incomplete.
std::size_t requestLength(const std::string& buf) {
  std::size_t eol = buf.find('\n');
  if (eol == std::string::npos) return 0;
  if (buf.substr(0, eol).find(" HTTP/") == std::string::npos) return eol + 1;  // HTTP/0.9
  std::size_t end = buf.find("\r\n\r\n");
  std::size_t sep = 4;
  if (end == std::string::npos) {
    end = buf.find("\n\n");
    sep = 2;
  }
  if (end == std::string::npos) return 0;
  std::string head = buf.substr(0, end);
  std::transform(head.begin(), head.end(), head.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  std::size_t body = 0;
  std::size_t at = head.find("\ncontent-length:");
  if (at != std::string::npos) body = std::strtoul(head.c_str() + at + 16, nullptr, 10);
  std::size_t total = end + sep + body;
  return buf.size() >= total ? total : 0;
}

// A connection of our own to the listener on `port`, which wakes its blocked
// accept. Without it the accepting thread cannot be joined, so a failure
// throws: out of the destructor that ends the process with the text, where
// join() would hang.
Native wakeAccept(int port) {
  Native s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  if (::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    const long code = lastSocketError();
    closeNative(s);
    throw std::runtime_error("loopback server: unable to wake the accepting thread: " +
                             systemErrorText(code));
  }
  return s;
}

}  // namespace

LoopbackServer::LoopbackServer(Script script) : script_(std::move(script)) { start(); }

LoopbackServer::LoopbackServer(Handler handler, int port)
    : handler_(std::move(handler)), port_(port) {
  start();
}

void LoopbackServer::start() {
  startSockets();
  Native s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<std::uint16_t>(port_));
#ifndef _WIN32
  if (port_ != 0) {
    int on = 1;
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  }
#endif
  socklen_t len = sizeof addr;
  if (::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(s, 64) != 0 ||
      ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    closeNative(s);
    throw std::runtime_error("loopback server: unable to listen on 127.0.0.1");
  }
  listener_ = static_cast<Socket>(s);
  port_ = ntohs(addr.sin_port);
  acceptor_ = std::thread(&LoopbackServer::acceptLoop, this);
}

LoopbackServer::~LoopbackServer() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    for (Socket s : open_) ::shutdown(native(s), kShutBoth);
  }
  Native wake = wakeAccept(port_);
  acceptor_.join();
  closeNative(wake);
  for (auto& t : threads_) t.join();
  closeNative(native(listener_));
}

std::string LoopbackServer::response(std::string_view body, std::string_view fields,
                                     std::string_view statusLine) {
  std::string r(statusLine);
  r += "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
  r += fields;
  r += "\r\n";
  r += body;
  return r;
}

void LoopbackServer::acceptLoop() {
  for (;;) {
    Native s = ::accept(native(listener_), nullptr, nullptr);
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) {
      if (s != static_cast<Native>(-1)) closeNative(s);
      return;
    }
    if (s == static_cast<Native>(-1)) continue;
    open_.insert(static_cast<Socket>(s));
    threads_.emplace_back(&LoopbackServer::serve, this, static_cast<Socket>(s), accepted_++);
    changed_.notify_all();
  }
}

void LoopbackServer::serve(Socket s, std::size_t index) {
  static const std::vector<Reply> kNone;
  const std::vector<Reply>& replies = handler_                 ? kNone
                                      : index < script_.size() ? script_[index]
                                                               : kNone;
  std::string pending;
  std::string request;
  for (std::size_t i = 0; readRequest(s, pending, request); ++i) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      requests_.push_back(request);
      changed_.notify_all();
    }
    if (!handler_ && i >= replies.size()) break;
    Reply reply = handler_ ? handler_(request) : replies[i];
    bool sent = sendAll(native(s), reply.bytes);
    if (reply.then == Reply::kRepeat) {
      // The destructor's shutdown ends this too: the next send fails.
      while (sent && !reply.more.empty()) sent = sendAll(native(s), reply.more);
      break;
    }
    if (reply.then == Reply::kReset) return finish(s, true);
    if (reply.then == Reply::kStall) {
      char buf[4096];
      while (::recv(native(s), buf, sizeof buf, 0) > 0) {
      }
      break;
    }
    if (reply.then == Reply::kClose || (!handler_ && i + 1 == replies.size())) break;
  }
  finish(s, false);
}

bool LoopbackServer::readRequest(Socket s, std::string& pending, std::string& request) {
  for (;;) {
    if (std::size_t n = requestLength(pending)) {
      request = pending.substr(0, n);
      pending.erase(0, n);
      return true;
    }
    char buf[4096];
    auto r = ::recv(native(s), buf, sizeof buf, 0);
    if (r <= 0) return false;
    pending.append(buf, static_cast<std::size_t>(r));
  }
}

void LoopbackServer::finish(Socket s, bool reset) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (reset) {
    linger l{};
    l.l_onoff = 1;
    l.l_linger = 0;
    ::setsockopt(native(s), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&l), sizeof l);
  }
  open_.erase(s);
  closeNative(native(s));
  ++finished_;
  changed_.notify_all();
}

std::size_t LoopbackServer::connections() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return accepted_;
}

std::size_t LoopbackServer::closed() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return finished_;
}

std::vector<std::string> LoopbackServer::requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

bool LoopbackServer::waitForRequests(std::size_t n) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return requests_.size() >= n; });
}

bool LoopbackServer::waitForClosed(std::size_t n) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return finished_ >= n; });
}

}  // namespace orvane
