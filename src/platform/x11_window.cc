#include "platform/x11_window.h"

#include <atomic>

namespace orvane {

namespace {

// Xlib calls the handler from inside whatever request syncs: it may only
// look at the event and note what it saw.
constexpr int kMaxWatched = 4;
std::atomic<XID> watched[kMaxWatched];
std::atomic<bool> gone{false};
int (*before)(Display*, XErrorEvent*) = nullptr;

bool ours(XID id) {
  for (const std::atomic<XID>& w : watched)
    if (w != 0 && w == id) return true;
  return false;
}

int onError(Display* dpy, XErrorEvent* e) {
  const bool windowError = e->error_code == BadWindow || e->error_code == BadDrawable;
  if (windowError && ours(e->resourceid)) {
    gone = true;
    return 0;
  }
  // Once the window is gone, SDL2 asks the dead window for its parent (in
  // full screen, as it leaves it at SDL_Quit), is told nothing and passes
  // the None it kept on: that error comes of the one above.
  if (windowError && gone && e->resourceid == None) return 0;
  return before ? before(dpy, e) : 0;
}

}  // namespace

void watchOwnWindows(std::initializer_list<Window> windows) {
  int n = 0;
  for (Window w : windows)
    if (w != 0 && n < kMaxWatched) watched[n++] = w;
  while (n < kMaxWatched) watched[n++] = 0;
  watchX11Errors();
}

void watchX11Errors() {
  // Once: a library that installs its handler later passes on to this one,
  // and one that puts back what it found at its start (SDL2 at SDL_Quit)
  // puts back this one.
  static bool installed = false;
  if (installed) return;
  installed = true;
  before = XSetErrorHandler(onError);
}

bool noteDestroyed(const XEvent& ev) {
  if (ev.type != DestroyNotify || !ours(ev.xdestroywindow.window)) return false;
  gone = true;
  return true;
}

bool ownWindowGone() { return gone; }

}  // namespace orvane
