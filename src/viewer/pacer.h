// When the frame loop draws, and when a frame may be left out. No SDL here:
// the loop passes the time in (SDL_GetTicks), so tests pass their own.
//
// Frames come every kFramePeriod ms. Between them the loop sleeps until an
// event or the fetcher wakes it (event_wait.h), or, where nothing can wake
// it, looks at events and at the fetcher's current picture in slices of at
// most kSlice ms: either way a key, the close button and a picture made
// current are acted on at once or within a slice. Once idle() (frames left
// out), a loop that can be woken sleeps until it is.
// A change of what the screen should show (another picture, a key's action,
// a window uncovered) makes the next frame come at once, and the period then
// counts from it. Each drawn frame blends the back buffer onto the screen
// once: `settle` frames after the last change the blend has converged and
// would change no pixel (blend.h, framesToSettle), so a frame then draws
// nothing at all (no clear, no blend, no flip) unless a status text shows; it
// is drawn over the blend in every frame, so frames go on while it shows and
// for `settle` more after it has gone.
#ifndef ORVANE_VIEWER_PACER_H_
#define ORVANE_VIEWER_PACER_H_

#include <cstdint>

namespace orvane {

class FramePacer {
 public:
  static constexpr uint32_t kFramePeriod = 100;
  static constexpr uint32_t kSlice = 8;
  // Until told better: more frames than any fade of a 32-bit screen takes.
  static constexpr int kSettleBound = 64;

  // The first frame is due at once.
  explicit FramePacer(int settle = kSettleBound) : settle_(settle), left_(settle) {}

  // What the screen should show has changed: the next frame comes at once,
  // and the fade runs its course again.
  void changed() {
    now_ = true;
    left_ = settle_;
  }
  // Whether a frame is due at `now` (milliseconds, wrapping like SDL's ticks).
  bool due(uint32_t now) const { return now_ || static_cast<int32_t>(now - next_) >= 0; }
  // Whether the due frame has anything to draw; `status`: a status text shows.
  bool mustDraw(bool status) const { return status || left_ > 0; }
  // Whether frames are being left out: the fade has converged and the last
  // frame showed no status text. Only a change (or a status text that comes)
  // gives the next frame something to draw.
  bool idle() const { return left_ == 0; }
  // The due frame has been drawn (`drawn`) or left out at `now`.
  void frameDone(uint32_t now, bool drawn, bool status) {
    if (status)
      left_ = settle_;
    else if (drawn && left_ > 0)
      --left_;
    now_ = false;
    next_ = now + kFramePeriod;
  }
  // How long the loop may wait at `now` before it looks at events again:
  // until the next frame, at most a slice; 0 when a frame is due.
  uint32_t wait(uint32_t now) const {
    const uint32_t left = untilDue(now);
    return left < kSlice ? left : kSlice;
  }
  // The time until the next frame is due (0: now), for a wait that events
  // end on their own (event_wait.h).
  uint32_t untilDue(uint32_t now) const { return due(now) ? 0 : next_ - now; }

 private:
  int settle_;
  int left_;           // frames still to draw before the fade has converged
  bool now_ = true;    // a change asks for a frame at once
  uint32_t next_ = 0;  // when the next frame is due
};

}  // namespace orvane

#endif  // ORVANE_VIEWER_PACER_H_
