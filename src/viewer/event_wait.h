// The frame loop's wait between frames that ends as soon as there is
// something to do: an event from the desktop (keys, the close button, an
// uncovered window, the clipboard's requests) or wake() from another thread
// (the fetcher made a picture current). Under X11 it sleeps on the display
// connection and a wake-up (platform/wake.h) together; on Windows (SDL's
// windib driver) on the thread's window messages and the wake-up. With
// another video driver (SDL's dummy driver, directx) there is nothing to wait
// on, and blocks() is false: the loop then waits in short slices and looks
// for events after each.
#ifndef ORVANE_VIEWER_EVENT_WAIT_H_
#define ORVANE_VIEWER_EVENT_WAIT_H_

#include <cstdint>

#include "platform/wake.h"

namespace orvane {

class EventWait {
 public:
  // Finds what SDL's video (started before) can be waited on: the X display
  // connection or the window messages (platform/desktop.h); makes the
  // wake-up.
  EventWait();
  ~EventWait();
  EventWait(const EventWait&) = delete;
  EventWait& operator=(const EventWait&) = delete;

  // What wake() signals (null: none), for a signal handler to wake the loop
  // (platform/signals.h).
  WakeUp* wakeUp() { return wake_.ok() ? &wake_ : nullptr; }
  // Whether wait() sleeps until there is something to do.
  bool blocks() const { return (display_ >= 0 || messages_) && wake_.ok(); }
  // Ends the wait under way, or the next one. Thread-safe; never blocks.
  void wake();
  // Sleeps up to `ms` milliseconds, less when an event is waiting or comes,
  // `also` (a descriptor, X11 alone; -1: none) has input, or wake() is called
  // (then at once). Takes SDL's events into its queue first. Returns whether
  // wake() ended it. Where !blocks(), sleeps the `ms`. Display thread.
  bool wait(uint32_t ms, int also = -1);

 private:
  int display_ = -1;       // the X connection's descriptor
  bool messages_ = false;  // SDL's events come from window messages alone
  WakeUp wake_;
};

}  // namespace orvane

#endif  // ORVANE_VIEWER_EVENT_WAIT_H_
