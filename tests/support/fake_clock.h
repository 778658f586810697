// A clock for tests: time stands still until the test moves it or someone
// waits, and waitFor() returns at once after advancing the time by its
// argument (not at all when its event is set already).
// Thread-safe, so a fetcher thread can run over it.
#ifndef ORVANE_TESTS_SUPPORT_FAKE_CLOCK_H_
#define ORVANE_TESTS_SUPPORT_FAKE_CLOCK_H_

#include <atomic>
#include <cstdint>

#include "base/clock.h"
#include "base/event.h"

namespace orvane {

class FakeClock : public Clock {
 public:
  explicit FakeClock(uint32_t start = 0) : now_(start) {}

  uint32_t ticks() override { return now_; }
  bool waitFor(uint32_t ms, Event& wake) override {
    if (wake.isSet()) return true;
    now_ += ms;
    ++waits_;
    return wake.isSet();
  }

  void set(uint32_t t) { now_ = t; }
  void advance(uint32_t ms) { now_ += ms; }
  // How many times waitFor() waited.
  uint32_t waits() const { return waits_; }

 private:
  std::atomic<uint32_t> now_;
  std::atomic<uint32_t> waits_{0};
};

}  // namespace orvane

#endif  // ORVANE_TESTS_SUPPORT_FAKE_CLOCK_H_
