#include "viewer/event_wait.h"

#include <SDL.h>

#ifndef _WIN32
#include <SDL_syswm.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace orvane {

#ifndef _WIN32

EventWait::EventWait() {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWMInfo(&info) != 1 || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display)
    return;
  if (::pipe(wake_) != 0) {
    wake_[0] = wake_[1] = -1;
    return;
  }
  for (int fd : wake_) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  display_ = ConnectionNumber(info.info.x11.display);
}

EventWait::~EventWait() {
  for (int fd : wake_)
    if (fd >= 0) ::close(fd);
}

void EventWait::wake() {
  if (wake_[1] < 0) return;
  char c = 1;
  [[maybe_unused]] auto r = ::write(wake_[1], &c, 1);  // a full pipe wakes as well
}

void EventWait::wait(uint32_t ms) {
  // Events Xlib has read already (SDL_Flip's round trip reads them too) no
  // longer make the connection readable: SDL takes them into its queue here,
  // and a queue that holds one means no sleep.
  SDL_PumpEvents();
  SDL_Event queued;
  if (SDL_PeepEvents(&queued, 1, SDL_PEEKEVENT, SDL_ALLEVENTS) > 0) return;
  pollfd fds[2] = {{display_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
  if (::poll(fds, 2, static_cast<int>(ms)) > 0 && fds[1].revents) {
    char buf[64];
    while (::read(wake_[0], buf, sizeof buf) > 0) {
    }
  }
}

#else

EventWait::EventWait() = default;
EventWait::~EventWait() = default;
void EventWait::wake() {}
void EventWait::wait(uint32_t ms) { SDL_Delay(ms); }

#endif

}  // namespace orvane
