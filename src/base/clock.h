// The clock seam: every time limit of the slideshow (interval, message time,
// loading dots, back-off) and the fetcher loop's pauses go through a Clock, so
// the rules can be tested over a fake clock without waiting. (The frame
// loop's pause is a plain SDL_Delay: no rule depends on it.)
#ifndef ORVANE_BASE_CLOCK_H_
#define ORVANE_BASE_CLOCK_H_

#include <cstdint>

namespace orvane {

class Event;

class Clock {
 public:
  virtual ~Clock();

  // Milliseconds since the clock's origin (SDL: since SDL was initialised).
  // Unsigned 32-bit, so it wraps after 49.7 days: compare the time passed,
  // `now - then > span`, which stays right across the wrap, never a sum
  // `then + span < now`, which does not. Thread-safe.
  virtual uint32_t ticks() = 0;

  // Blocks the calling thread for about `ms` milliseconds or until `wake` is
  // set, whichever comes first; returns whether `wake` is set. This one waits
  // on the steady clock (base/event.h), which runs with SDL's ticks; a fake
  // clock moves its own time instead. Thread-safe.
  virtual bool waitFor(uint32_t ms, Event& wake);
};

}  // namespace orvane

#endif  // ORVANE_BASE_CLOCK_H_
