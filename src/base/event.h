// A flag that is set once, stays set, and ends the waits on it: how one thread
// tells another to stop waiting (the fetcher's pauses end at once on end()).
#ifndef ORVANE_BASE_EVENT_H_
#define ORVANE_BASE_EVENT_H_

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace orvane {

class Event {
 public:
  // Sets the flag and wakes every wait on it, now and later. Thread-safe.
  void set();

  // Unsets the flag: later waits block again until the next set(). Thread-safe.
  void clear();

  // Whether set() has been called since the last clear(). Thread-safe.
  bool isSet() const { return set_.load(); }

  // Blocks until the flag is set or `t` has passed on the steady clock,
  // whichever comes first; returns isSet(). Thread-safe.
  bool waitFor(std::chrono::milliseconds t);

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::atomic<bool> set_{false};
};

}  // namespace orvane

#endif  // ORVANE_BASE_EVENT_H_
