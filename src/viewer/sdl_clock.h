// The production clock: SDL_GetTicks, and the steady clock for waits.
#ifndef ORVANE_VIEWER_SDL_CLOCK_H_
#define ORVANE_VIEWER_SDL_CLOCK_H_

#include "base/clock.h"

namespace orvane {

class SdlClock : public Clock {
 public:
  uint32_t ticks() override;
};

// The process-wide SdlClock. Never destroyed, so a thread may ask it the time
// while exit() runs.
Clock& sdlClock();

}  // namespace orvane

#endif  // ORVANE_VIEWER_SDL_CLOCK_H_
