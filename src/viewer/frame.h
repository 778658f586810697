// What one pass of the frame loop works on: the window, the fetcher, the
// picture the frame took, and where its console lines go. Display thread only.
#ifndef ORVANE_VIEWER_FRAME_H_
#define ORVANE_VIEWER_FRAME_H_

#include <string>
#include <string_view>

#include "base/clock.h"
#include "base/console.h"
#include "slideshow/image.h"
#include "viewer/options.h"
#include "viewer/pacer.h"
#include "viewer/sdl_clock.h"

namespace orvane {

class EventWait;
class Saver;
class Serif;
struct View;

// What a frame draws over the picture, found once a frame: the status text
// (red, lower right) and the small line above it in the lower left (the
// reason behind "ERROR" or behind a failed key's status). Either may be empty.
struct Overlay {
  std::string status, reason;
  bool operator==(const Overlay& o) const { return status == o.status && reason == o.reason; }
  bool operator!=(const Overlay& o) const { return !(*this == o); }
  bool empty() const { return status.empty() && reason.empty(); }
};

struct Frame {
  Frame(View& view, Serif& serif) : view(view), serif(serif) {}

  View& view;    // the window (viewer.h)
  Serif& serif;  // the fetcher
  // The picture the loop last took with get(), or null. Holding the
  // reference keeps it whole for the frame's drawing and actions (image.h).
  ImagePtr im;
  // When frames are drawn and when one may be left out (pacer.h).
  FramePacer pacer;
  // The wait between frames that events and new pictures end (event_wait.h);
  // null: the loop waits in slices.
  EventWait* events = nullptr;
  bool done = false;  // set by a quit; the loop ends after this pass's events
  // The hooks have work left (ViewerHooks::eventsHandled): no wait this pass.
  bool hooksBusy = false;
  // The command line's: the service whose addresses c copies, the folder s
  // saves into.
  Options opts;
  // Where an action's console lines go: consoleLine, or a test's recorder.
  Console console = consoleLine;
  // The frame loop's time and the failure reason's; null: SDL's (sdl_clock.h).
  Clock* clock = nullptr;
  // Where s hands its saves, to run off this thread (saver.h); null: the
  // save runs in place, on this thread.
  Saver* saver = nullptr;
  // What the last frame drawn showed over the picture.
  Overlay shown;
  // The text of the last failed key action (a save, a copy), shown small
  // under its status until `failedUntil` (the clock's ticks).
  std::string failed;
  uint32_t failedUntil = 0;
  // The drawing guard's last error, empty after a frame drawn whole: a failure
  // that repeats frame after frame is printed once.
  std::string drawError;
};

// The frame's clock: its own, or SDL's.
inline Clock& clockOf(const Frame& f) { return f.clock ? *f.clock : sdlClock(); }

}  // namespace orvane

#endif  // ORVANE_VIEWER_FRAME_H_
