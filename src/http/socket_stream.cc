#include "http/socket_stream.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "http/http_error.h"
#include "platform/socket.h"
#include "platform/system_error.h"

namespace orvane {

namespace {

// "<system description> (<code>)"
std::string describe(int e) { return systemErrorText(e) + " (" + std::to_string(e) + ")"; }

// Closes the socket unless released: a socket whose setup fails goes with the error.
struct SocketGuard {
  SocketHandle s;
  ~SocketGuard() {
    if (s != kNoSocket) closeSocket(s);
  }
};

constexpr std::chrono::milliseconds kSlice(50);  // waits without a wake-up pipe

// What a wait or receive of `context` throws once its time-out of `ms` is over.
std::runtime_error timedOut(std::string_view context, long long ms) {
  return std::runtime_error(std::string(context) + ": timed out after " + std::to_string(ms) +
                            " ms");
}

// The system's lookup (platform/socket.h) unless a test has set another.
std::atomic<SocketStream::Lookup> lookupFn{lookUpIpv4};

// One lookup on a thread of its own, which makes `done` readable when it has
// finished. The record lives as long as the thread or the waiting side needs
// it, whichever is longer.
struct LookupRun {
  std::mutex mutex;
  std::string error;
  std::uint32_t addr = 0;
  WakeUp done;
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
  if (run->done.ok()) {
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
        run->done.signal();
      }).detach();
    } catch (const std::system_error&) {
      started = false;
    }
    if (started) {
      wait(run->done.descriptor(), "Unable to resolve host '" + host + "'");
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

// --- Waiter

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
  wake_.signal();
  // The socket cannot be closed meanwhile: its receive leaves under the lock.
  if (receiving_ != -1) stopSocket(receiving_);
}

bool Waiter::enterReceive(std::intptr_t sock) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (interrupted()) return false;
  receiving_ = sock;
  return true;
}

void Waiter::leaveReceive() {
  std::lock_guard<std::mutex> lock(mutex_);
  receiving_ = -1;
}

long long Waiter::waitLeft(Clock::time_point start) const {
  auto left = std::chrono::ceil<std::chrono::milliseconds>(start + timeout() - Clock::now());
  if (left.count() <= 0) return 0;
  // Wake up for the request's deadline too when it comes before the time-out.
  if (deadlineEnd_)
    left = std::min(left, std::chrono::ceil<std::chrono::milliseconds>(*deadlineEnd_ - now_()));
  return std::max<long long>(std::min<long long>(left.count(), 1 << 30), 1);
}

void Waiter::resume() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!interrupted_.exchange(false)) return;
  wake_.drain();
}

short Waiter::wait(std::intptr_t sock, bool forWrite, std::string_view context) const {
  const auto start = Clock::now();
  const short events = forWrite ? kWritable : kReadable;
  for (;;) {
    if (interrupted()) throw std::runtime_error(std::string(context) + ": interrupted");
    long long left = waitLeft(start);
    if (left == 0) throw timedOut(context, timeout().count());
    checkDeadline();
    Watch fds[2] = {{sock, events, 0}, {wake_.descriptor(), kReadable, 0}};
    const std::size_t n = wake_.ok() ? 2 : 1;
    // Nothing wakes us: look at the flag now and then.
    if (n == 1) left = std::min<long long>(left, kSlice.count());
    int r = waitFor(fds, n, static_cast<int>(left));
    if (r < 0) {
      int e = socketError();
      if (interruptedCall(e)) continue;
      throw std::runtime_error(std::string(context) + ": " + describe(e));
    }
    if (r == 0 || (n == 2 && fds[1].ready)) continue;  // the loop head decides
    if (fds[0].ready) return fds[0].ready;
  }
}

// --- SocketStream

void SocketStream::setLookup(Lookup lookup) { lookupFn.store(lookup ? lookup : lookUpIpv4); }

std::unique_ptr<SocketStream> SocketStream::connect(const std::string& host, int port,
                                                    std::shared_ptr<Waiter> waiter) {
  startSockets();
  const std::uint16_t wirePort = static_cast<std::uint16_t>(port & 0xFFFF);
  const std::string context =
      "Unable to connect socket to " + host + ":" + std::to_string(wirePort);
  waiter->checkGoing(context);
  SocketGuard guard{openTcpSocket()};
  if (guard.s == kNoSocket) throw std::runtime_error("Unable to create socket");

  std::uint32_t addr = 0;
  if (!parseIpv4(host, &addr))
    addr = lookUp(host,
                  [&](std::intptr_t fd, std::string_view what) { waiter->wait(fd, false, what); });

  bool pending = false;
  if (int e = connectIpv4(guard.s, addr, wirePort)) {
    if (!stillConnecting(e)) throw std::runtime_error(context + ": " + describe(e));
    pending = true;
  }
  if (waiter->interrupted()) throw std::runtime_error(context + ": interrupted");
  std::unique_ptr<SocketStream> stream(new SocketStream(guard.s, std::move(waiter)));
  guard.s = kNoSocket;
  stream->blocking_ = blockingReceives() && makeReceivesBlock(stream->sock_);
  if (pending) {
    stream->connectContext_ = context;
    if (sendFailsWhileConnecting()) stream->finishConnect();
  }
  return stream;
}

void SocketStream::finishConnect() {
  const std::string context = std::move(connectContext_);
  connectContext_.clear();
  // Writable without an error condition: connected. Only a failure needs the
  // socket's error asked for.
  const short ready = waiter_->wait(sock_, true, context);
  if ((ready & (kFailed | kHungUp)) || !(ready & kWritable)) {
    int err = connectFailure(sock_);
    if (err == 0) err = refusedCode();
    throw std::runtime_error(context + ": " + describe(err));
  }
}

SocketStream::~SocketStream() { close(); }

void SocketStream::close() {
  if (sock_ == -1) return;
  closeSocket(sock_);
  sock_ = -1;
}

void SocketStream::write(std::string_view bytes) {
  const std::string_view context = "unable to write to stream";
  if (sock_ == -1) throw ConnectionLost(std::string(context));
  while (!bytes.empty()) {
    waiter_->checkGoing(connectContext_.empty() ? context : connectContext_);
    auto r = sendSome(sock_, bytes.data(), std::min<std::size_t>(bytes.size(), 1 << 30));
    if (r > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(r));
      connectContext_.clear();
      continue;
    }
    int e = r < 0 ? socketError() : 0;
    if (r < 0 && interruptedCall(e)) continue;
    if (!connectContext_.empty()) {
      // Still connecting, or the connection failed: that is connect's to say.
      if (r < 0 && wouldBlock(e)) {
        finishConnect();
        continue;
      }
      throw std::runtime_error(connectContext_ + ": " + describe(r < 0 ? e : refusedCode()));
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
  nb = b && receivesIntoTwo() ? cap(nb) : 0;
  if (!blocking_) return receiveAfterWait(a, na, b, nb);
  const auto start = Waiter::Clock::now();
  for (;;) {
    // Checked before each receive: a server that always has the next byte
    // ready would otherwise never meet the deadline.
    waiter_->checkGoing(context);
    const long long left = waiter_->waitLeft(start);
    if (left == 0) throw timedOut(context, waiter_->timeout().count());
    // The time-out is set again only when it changes: on a held connection,
    // until the deadline comes near, every receive finds it set.
    if (left != receiveTimeoutMs_ && setReceiveTimeout(sock_, static_cast<int>(left)))
      receiveTimeoutMs_ = left;
    if (!waiter_->enterReceive(sock_)) continue;  // interrupted: the loop head throws
    const long r = receiveSome(sock_, a, na, b, nb);
    const int e = r < 0 ? socketError() : 0;
    waiter_->leaveReceive();
    // An interruption shuts the socket down: its end is no end of the response.
    if (r <= 0 && waiter_->interrupted()) continue;
    if (r >= 0) {
      emptied_ = static_cast<std::size_t>(r) < na + nb;
      return static_cast<std::size_t>(r);
    }
    if (interruptedCall(e)) continue;
    if (!wouldBlock(e)) throw ConnectionLost(std::string(context) + ": " + describe(e));
    // The receive's time ran out: the loop head says whether the time-out's
    // or the deadline's.
  }
}

std::size_t SocketStream::receiveAfterWait(char* a, std::size_t na, char* b, std::size_t nb) {
  const std::string_view context = "unable to read from stream";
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
    waiter_->checkGoing(context);
    const long r = receiveSome(sock_, a, na, b, nb);
    if (r >= 0) {
      emptied_ = static_cast<std::size_t>(r) < na + nb;
      drained_ = emptied_ && waited && r > 0;
      return static_cast<std::size_t>(r);
    }
    int e = socketError();
    if (interruptedCall(e)) continue;
    if (!wouldBlock(e)) throw ConnectionLost(std::string(context) + ": " + describe(e));
    waited = true;
    waiter_->wait(sock_, false, context);
  }
}

bool SocketStream::readable() {
  if (sock_ == -1) return true;
  if (emptied_) return false;  // see socket_stream.h
  Watch fd = {sock_, kReadable, 0};
  return waitFor(&fd, 1, 0) != 0;
}

}  // namespace orvane
