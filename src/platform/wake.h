// The wake-up of a wait from another thread: a descriptor that signal()
// makes readable, for waitFor (platform/socket.h) to watch beside the ones it
// waits for; it stays readable until drain(). On POSIX a pipe (wake_posix.cc);
// on Windows, whose select() takes sockets alone, a UDP socket on the loopback
// interface that sends to itself (wake_win.cc), and beside it an event object
// that signal() sets too, so that waitWithMessages() can sleep on the wake-up
// and the thread's window messages at once.
#ifndef ORVANE_PLATFORM_WAKE_H_
#define ORVANE_PLATFORM_WAKE_H_

#include <cstdint>

namespace orvane {

class WakeUp {
 public:
  // Makes the descriptor; without one (the system refused), ok() is false
  // and the rest do nothing.
  WakeUp();
  ~WakeUp();
  WakeUp(const WakeUp&) = delete;
  WakeUp& operator=(const WakeUp&) = delete;

  bool ok() const { return ends_[0] != -1; }
  // What waitFor watches for readability.
  std::intptr_t descriptor() const { return ends_[0]; }
  // Makes it readable. Thread-safe; never blocks (a full pipe is readable too).
  void signal();
  // Takes every byte signal() left, so that it is no longer readable.
  void drain();

  // What ended waitWithMessages().
  enum class End { kTimeout, kMessage, kWake };
  // Sleeps up to `ms` milliseconds until signal() (then drains: kWake) or, on
  // Windows, until a window message comes for the calling thread (kMessage):
  // one that came after the thread last looked at its queue, so messages it
  // has seen and left there do not end it. POSIX has no window messages: the
  // pipe alone. Without ok(), sleeps the `ms`.
  End waitWithMessages(std::uint32_t ms);

 private:
  std::intptr_t ends_[2] = {-1, -1};  // read end, write end (the same socket on Windows)
  void* event_ = nullptr;             // Windows: the manual-reset event signal() sets
};

}  // namespace orvane

#endif  // ORVANE_PLATFORM_WAKE_H_
