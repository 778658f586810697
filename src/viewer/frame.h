// What one pass of the frame loop works on: the window, the fetcher, the
// picture the frame took, and where its console lines go. Display thread only.
#ifndef ORVANE_VIEWER_FRAME_H_
#define ORVANE_VIEWER_FRAME_H_

#include <string>
#include <string_view>

#include "base/console.h"
#include "slideshow/image.h"
#include "viewer/options.h"

namespace orvane {

class Serif;
struct View;

struct Frame {
  Frame(View& view, Serif& serif) : view(view), serif(serif) {}

  View& view;    // the window (viewer.h)
  Serif& serif;  // the fetcher
  // The picture the frame took with get() at its head, or null. Holding the
  // reference keeps it whole for the frame's drawing and actions (image.h).
  ImagePtr im;
  bool done = false;  // set by a quit; the loop ends after this frame's events
  // The command line's: the service whose addresses c copies, the folder s
  // saves into.
  Options opts;
  // Where an action's console lines go: consoleLine, or a test's recorder.
  Console console = consoleLine;
  // The drawing guard's last error, empty after a frame drawn whole: a failure
  // that repeats frame after frame is printed once.
  std::string drawError;
};

}  // namespace orvane

#endif  // ORVANE_VIEWER_FRAME_H_
