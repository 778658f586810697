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
  if ((e->error_code == BadWindow || e->error_code == BadDrawable) && ours(e->resourceid)) {
    gone = true;
    return 0;
  }
  return before ? before(dpy, e) : 0;
}

}  // namespace

void watchOwnWindows(std::initializer_list<Window> windows) {
  int n = 0;
  for (Window w : windows)
    if (w != 0 && n < kMaxWatched) watched[n++] = w;
  while (n < kMaxWatched) watched[n++] = 0;
  int (*old)(Display*, XErrorEvent*) = XSetErrorHandler(onError);
  if (old != onError) before = old;
}

bool noteDestroyed(const XEvent& ev) {
  if (ev.type != DestroyNotify || !ours(ev.xdestroywindow.window)) return false;
  gone = true;
  return true;
}

bool ownWindowGone() { return gone; }

}  // namespace orvane
