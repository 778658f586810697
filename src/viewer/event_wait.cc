#include "viewer/event_wait.h"

#include <SDL.h>

#include "platform/desktop.h"
#include "platform/socket.h"

namespace orvane {

EventWait::EventWait()
    : display_(displayDescriptor()), messages_(display_ < 0 && displayMessages()) {}

EventWait::~EventWait() = default;

void EventWait::wake() { wake_.signal(); }

bool EventWait::wait(uint32_t ms, int also) {
  if (!blocks()) {
    SDL_Delay(ms);
    return false;
  }
  // Events Xlib has read already (SDL_Flip's round trip reads them too) no
  // longer make the connection readable, nor do messages the thread has seen
  // end a wait for new ones: SDL takes them into its queue here, and a queue
  // that holds one means no sleep.
  SDL_PumpEvents();
  SDL_Event queued;
  if (SDL_PeepEvents(&queued, 1, SDL_PEEKEVENT, SDL_ALLEVENTS) > 0) return false;
  if (messages_) return wake_.waitWithMessages(ms) == WakeUp::End::kWake;
  // The display's descriptor is no socket of ours, but waitFor takes any
  // descriptor where there is one (POSIX).
  Watch fds[3] = {
      {display_, kReadable, 0}, {wake_.descriptor(), kReadable, 0}, {also, kReadable, 0}};
  if (waitFor(fds, also >= 0 ? 3 : 2, static_cast<int>(ms)) > 0 && fds[1].ready) {
    wake_.drain();
    return true;
  }
  return false;
}

}  // namespace orvane
