// The byte stream over one connected TCP socket (IPv4), and the waiter that
// bounds and interrupts its waits. The system's sockets and waits are
// platform/socket.h's, the wake-up platform/wake.h's.
//
// Connecting and sending never wait in a system call: every wait for them
// watches the socket and the waiter's wake-up together (where the system gave
// no wake-up, it waits in short slices instead) and gives up after the
// waiter's time-out. interrupt() makes the wake-up readable and leaves it so
// until resume(): a wait that starts after the interruption ends at once, so
// there is no window in which an interruption can be missed.
//
// Receives wait in the receive itself where the system allows it
// (platform/socket.h's blockingReceives: POSIX), bounded by the socket's
// receive time-out, so that a response costs the system calls of a plain
// blocking client: the waiter knows the socket it is blocked on, and
// interrupt() shuts that socket down, which ends the receive at once; the
// receive then throws "interrupted". Elsewhere (Windows) a receive that finds
// nothing waits like the rest.
//
// On top of the time-out of silence, the waiter holds the deadline of the
// request under way (startDeadline to stopDeadline): every wait, receive and
// send checks it, so a server that drips bytes or never ends its chunks cannot
// hold a request longer than that.
#ifndef ORVANE_HTTP_SOCKET_STREAM_H_
#define ORVANE_HTTP_SOCKET_STREAM_H_

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "http/stream.h"
#include "platform/wake.h"

namespace orvane {

// Shared by a client and the streams it opens. setTimeout, setDeadline,
// interrupt, resume and interrupted are thread-safe; the rest belongs to the
// thread that makes the requests.
class Waiter {
 public:
  using Clock = std::chrono::steady_clock;

  Waiter() = default;
  Waiter(const Waiter&) = delete;
  Waiter& operator=(const Waiter&) = delete;

  // Bounds each wait; values below 1 ms count as 1 ms. Default 30 s.
  void setTimeout(std::chrono::milliseconds t);
  std::chrono::milliseconds timeout() const {
    return std::chrono::milliseconds(timeoutMs_.load(std::memory_order_relaxed));
  }

  // Bounds a whole request, from connecting to the last byte of the response.
  // Values below 1 ms count as 1 ms. Default 120 s.
  void setDeadline(std::chrono::milliseconds t);
  std::chrono::milliseconds deadline() const {
    return std::chrono::milliseconds(deadlineMs_.load(std::memory_order_relaxed));
  }
  // The deadline counts from startDeadline until stopDeadline; outside, no
  // deadline applies.
  void startDeadline() { deadlineEnd_ = now_() + deadline(); }
  void stopDeadline() { deadlineEnd_.reset(); }
  // Throws HttpError "response not complete after <n> ms" once the deadline
  // has passed.
  void checkDeadline() const;
  // The clock of the deadline (tests make time pass without waiting). Set it
  // before the first request. The time-out of silence keeps the real clock.
  void setClock(std::function<Clock::time_point()> now) { now_ = std::move(now); }

  // Sticky: every wait in progress or to come fails until resume().
  void interrupt();
  void resume();
  bool interrupted() const { return interrupted_.load(std::memory_order_acquire); }

 private:
  friend class SocketStream;
  // Before each step of an exchange: throws std::runtime_error "<context>:
  // interrupted" after interrupt(), else the deadline's HttpError once it has passed.
  void checkGoing(std::string_view context) const;
  // Waits until `sock` is ready for reading (or writing); returns what it is
  // ready for (platform/socket.h: kReadable, kWritable, kFailed, kHungUp). Throws
  // std::runtime_error "<context>: interrupted", "<context>: timed out after
  // <n> ms" or "<context>: <system description>", or the deadline's HttpError.
  short wait(std::intptr_t sock, bool forWrite, std::string_view context) const;

  std::atomic<long long> timeoutMs_{30000};
  std::atomic<long long> deadlineMs_{120000};
  std::optional<Clock::time_point> deadlineEnd_;
  std::function<Clock::time_point()> now_ = [] { return Clock::now(); };
  std::atomic<bool> interrupted_{false};
  // Marks `sock` as blocked in a receive until leaveReceive(), for interrupt()
  // to end it; false (and nothing marked) once interrupted.
  bool enterReceive(std::intptr_t sock);
  void leaveReceive();
  // The milliseconds a wait that began at `start` may still take: the
  // time-out's rest, capped by the deadline's; 0 once the time-out is over.
  long long waitLeft(Clock::time_point start) const;

  std::mutex mutex_;              // keeps the flag, the wake-up's content and receiving_ in step
  WakeUp wake_;                   // without it (!ok()) waits look at the flag in slices
  std::intptr_t receiving_ = -1;  // the socket blocked in a receive, if any
};

class SocketStream : public Stream {
 public:
  // Creates a socket, resolves `host` (a dotted IPv4 address is used as it
  // stands; a name is looked up, IPv4 only) and connects to the low 16 bits of
  // `port`. Throws std::runtime_error: "Unable to create socket", "Unable to
  // resolve host '<host>'", "Address family mismatch", "Unable to connect
  // socket to <host>:<port>: <system description> (<code>)" or "Unable to
  // connect socket to <host>:<port>: timed out after <n> ms" / ": interrupted"
  // (the port as it goes on the wire), or the deadline's HttpError. The name
  // lookup runs on a thread of its own and is waited for like the socket
  // ("Unable to resolve host '<host>': interrupted" / ": timed out after <n>
  // ms", the deadline), so a resolver that takes long holds up neither
  // interrupt() nor the bounds; a lookup left behind finishes on its own.
  // On POSIX a connect still under way when this returns is finished by the
  // first write (or receive): the "Unable to connect socket ..." failures and
  // its time-out and interruption then come from there.
  static std::unique_ptr<SocketStream> connect(const std::string& host, int port,
                                               std::shared_ptr<Waiter> waiter);

  // The lookup connect() uses for a name: stores the IPv4 address (network
  // byte order) in `*addr` and returns "", or returns the failure's text.
  // Null restores the system's (getaddrinfo). Tests stand a slow resolver in
  // with it. Thread-safe; a lookup under way keeps the one it started with.
  using Lookup = std::string (*)(const std::string& host, std::uint32_t* addr);
  static void setLookup(Lookup lookup);
  ~SocketStream() override;

  // Never raises SIGPIPE; a peer that has gone gives ConnectionLost "unable to
  // write to stream".
  void write(std::string_view bytes) override;
  void close() override;

 protected:
  // Failures: ConnectionLost "unable to read from stream: <system description>
  // (<code>)"; std::runtime_error "...: timed out after <n> ms", "...:
  // interrupted"; the deadline's HttpError.
  std::size_t receive(char* buf, std::size_t n) override;
  // One receive into both (platform/socket.h's receiveSome: on Windows into
  // `a` alone).
  std::size_t receiveTwo(char* a, std::size_t na, char* b, std::size_t nb) override;
  // After a receive that took less than it asked for, the socket was empty:
  // then false without asking the system, so that a held connection's check
  // before its next request costs nothing. A close by the server since then
  // shows in that request's first read, which the client answers by sending
  // the request again on a new connection (see Http11).
  bool readable() override;

 private:
  SocketStream(std::intptr_t sock, std::shared_ptr<Waiter> waiter)
      : sock_(sock), waiter_(std::move(waiter)) {}

  std::intptr_t sock_;  // -1 once closed
  std::shared_ptr<Waiter> waiter_;
  // Waits for the end of a connect that was under way and throws connect's
  // failure texts.
  void finishConnect();

  // While a connect is under way: its failure texts' beginning. The first
  // send goes without waiting for the end of the handshake (on loopback it
  // has ended by then): only a send that would block waits for it, and a
  // failed connection fails that send with connect's text.
  std::string connectContext_;
  bool drained_ = false;            // wait before the next receive (see receiveTwo)
  bool emptied_ = false;            // the last receive emptied the socket
  bool blocking_ = false;           // receives wait in the system call (see the top)
  long long receiveTimeoutMs_ = 0;  // the socket's receive time-out, 0 while unset
  // receiveTwo without blocking receives: waits, then receives.
  std::size_t receiveAfterWait(char* a, std::size_t na, char* b, std::size_t nb);
};

}  // namespace orvane

#endif  // ORVANE_HTTP_SOCKET_STREAM_H_
