// When the frame loop draws, and how far the fade has gone. No SDL here: the
// loop passes the time in (its Clock's ticks), so tests pass their own.
//
// The fade keeps its own pace, one blend step every kFramePeriod ms from the
// moment a picture became current (the first step at once), whatever else
// draws frames: at any time the screen has had
// min(settle, 1 + elapsed / kFramePeriod) blends of that picture, so what it
// shows is the same with or without keys. `settle` blends after the start
// the blend has converged and changes no pixel (blend.h, framesToSettle).
//
// A frame is drawn when blend steps are owed, when something over the
// picture has changed (a key's action, an uncovered window: changed(), which
// asks for a frame at once but owes no blend), or when what the loop finds
// to show over the picture (status, reason) differs from what the last frame
// showed. While such a text shows, the loop looks again every kFramePeriod ms
// (a message runs out, the loading dots grow) and draws only if it changed;
// a lasting text, one that changes only with a key or a wake-up from the
// fetcher ("PAUSE", "ERROR"), is looked at as seldom as nothing at all.
// Once the fade has converged and no text shows (idle()), the loop looks
// when woken (look(): the fetcher has something new) and otherwise only
// every idle period: kFramePeriod where nothing can wake it, longer where
// something can (setIdleLook).
//
// Between due frames the loop sleeps until an event or the fetcher wakes it
// (event_wait.h), or, where nothing can wake it, looks at events and at the
// fetcher's current picture in slices of at most kSlice ms.
#ifndef ORVANE_VIEWER_PACER_H_
#define ORVANE_VIEWER_PACER_H_

#include <cstdint>

namespace orvane {

class FramePacer {
 public:
  static constexpr uint32_t kFramePeriod = 100;  // ms per blend step, and between looks
  static constexpr uint32_t kSlice = 8;
  // Until told better: more blends than any fade of a 32-bit screen takes.
  static constexpr int kSettleBound = 64;

  // No picture yet, nothing to fade; the first frame is due at once.
  explicit FramePacer(int settle = kSettleBound) : settle_(settle), blended_(settle) {}

  // A picture became current at `now`: its fade starts, one blend at once.
  void newPicture(uint32_t now) {
    start_ = now;
    blended_ = 0;
    now_ = true;
  }
  // Something over the picture changed: a frame at once, no blend ahead of pace.
  void changed() { now_ = true; }

  // The loop was woken from outside: look at once whether anything changed.
  void look() { look_ = true; }
  // How long the loop goes without a look once idle(); kFramePeriod at first.
  void setIdleLook(uint32_t ms) { idleLook_ = ms; }

  // Whether a frame is due at `now` (milliseconds, wrapping like SDL's ticks).
  bool due(uint32_t now) const { return now_ || look_ || static_cast<int32_t>(now - next_) >= 0; }
  // Whether changed() asked for the due frame.
  bool asked() const { return now_; }
  // How many blend steps the frame at `now` owes the fade (0 once converged).
  int blendsDue(uint32_t now) const {
    const uint32_t steps = (now - start_) / kFramePeriod + 1;
    const int paced = steps >= static_cast<uint32_t>(settle_) ? settle_ : static_cast<int>(steps);
    return paced > blended_ ? paced - blended_ : 0;
  }
  // Whether the fade has converged and the last frame showed no text.
  bool idle() const { return blended_ >= settle_ && !looking_; }

  // The due frame at `now` is over: it blended `blends` steps (those it owed
  // when it drew, 0 when it drew nothing), and `shows` tells whether a text
  // stands over the picture, to be looked at again after a period unless it
  // is `lasting`.
  void frameDone(uint32_t now, int blends, bool shows, bool lasting = false) {
    blended_ += blends;
    if (blended_ > settle_) blended_ = settle_;
    now_ = look_ = false;
    looking_ = shows;
    const uint32_t look = now + (shows && !lasting ? kFramePeriod : idleLook_);
    if (blended_ < settle_) {
      const uint32_t step = start_ + static_cast<uint32_t>(blended_) * kFramePeriod;
      next_ = static_cast<int32_t>(look - step) < 0 ? look : step;
    } else {
      next_ = look;
    }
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
  uint32_t start_ = 0;  // when the fade began
  int blended_;         // blend steps done since then
  bool now_ = true;     // a frame is asked for at once
  bool look_ = false;   // a look is asked for at once
  uint32_t idleLook_ = kFramePeriod;
  bool looking_ = false;  // a text showed: look again after a period
  uint32_t next_ = 0;     // when the next frame is due
};

}  // namespace orvane

#endif  // ORVANE_VIEWER_PACER_H_
