/*
 * Serves SDL's millisecond tick count through one Clock, built on first use.
 */
#include "viewer/sdl_clock.h"

#include <SDL.h>

namespace orvane {

uint32_t SdlClock::ticks() { return SDL_GetTicks(); }

Clock& sdlClock() {
  static SdlClock clock;
  return clock;
}

}  // namespace orvane
