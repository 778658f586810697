#include "viewer/sdl_clock.h"

#include <SDL.h>

namespace orvane {

uint32_t SdlClock::ticks() { return SDL_GetTicks(); }

Clock& sdlClock() {
  // Never destroyed: a program that ends through exit() while the fetcher
  // runs (Xlib's handler of a fatal X error) runs the static destructors with
  // that thread still asking the time.
  static SdlClock* clock = new SdlClock;
  return *clock;
}

}  // namespace orvane
