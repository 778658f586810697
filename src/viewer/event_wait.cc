#include "viewer/event_wait.h"

#include <SDL.h>

#ifndef _WIN32
#include <SDL_syswm.h>
#endif

#include "platform/socket.h"

namespace orvane {

#ifndef _WIN32

EventWait::EventWait() {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWMInfo(&info) != 1 || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display)
    return;
  display_ = ConnectionNumber(info.info.x11.display);
}

EventWait::~EventWait() = default;

void EventWait::wake() { wake_.signal(); }

bool EventWait::wait(uint32_t ms, int also) {
  // Events Xlib has read already (SDL_Flip's round trip reads them too) no
  // longer make the connection readable: SDL takes them into its queue here,
  // and a queue that holds one means no sleep.
  SDL_PumpEvents();
  SDL_Event queued;
  if (SDL_PeepEvents(&queued, 1, SDL_PEEKEVENT, SDL_ALLEVENTS) > 0) return false;
  // poll() on POSIX: the display's descriptor is no socket of ours, but
  // waitFor takes any descriptor there.
  Watch fds[3] = {
      {display_, kReadable, 0}, {wake_.descriptor(), kReadable, 0}, {also, kReadable, 0}};
  if (waitFor(fds, also >= 0 ? 3 : 2, static_cast<int>(ms)) > 0 && fds[1].ready) {
    wake_.drain();
    return true;
  }
  return false;
}

#else

EventWait::EventWait() = default;
EventWait::~EventWait() = default;
void EventWait::wake() { wake_.signal(); }
bool EventWait::wait(uint32_t ms, int) {
  SDL_Delay(ms);
  return false;
}

#endif

}  // namespace orvane
