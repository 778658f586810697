// The keyboard commands: a table of rows (SDL 1.2 key symbol -> action), looked
// up for every key press of a frame. Letter keys arrive as their lower-case
// symbol whatever the Shift state, and modifiers are not looked at, so Shift+q
// quits like q.
//
// An action gets the Frame: what one frame of the loop works on. To add a key,
// write a function `void act(Frame& f)` (in the module it belongs to, using
// f.im, f.serif and f.console as it needs) and add its row to the table in
// keys.cc. Actions run on the display thread, outside the frame's drawing
// guard: an exception that escapes one ends the program with the top-level
// error report, so an action catches its own ordinary failures.
#ifndef ORVANE_KEYS_H_
#define ORVANE_KEYS_H_

#include <SDL.h>

#include <functional>
#include <string_view>

#include "console.h"
#include "image.h"

class Serif;
struct View;

struct Frame {
  Frame(View& view, Serif& serif) : view(view), serif(serif) {}

  View& view;   // the window (viewer.h)
  Serif& serif;     // the fetcher
  // The picture the frame took with get() at its head, or null. Holding the
  // reference keeps it whole for the frame's drawing and actions (image.h).
  ImagePtr im;
  bool done = false;  // set by a quit; the loop ends after this frame's events
  // Where an action's console lines go: consoleLine, or a test's recorder.
  std::function<void(std::string_view)> console = consoleLine;
};

struct KeyBinding {
  SDLKey sym;
  void (*action)(Frame& f);
};

// The row for `sym`, or null when the key is not bound.
const KeyBinding* findKey(SDLKey sym);

// Runs the action bound to `sym`; returns false (and does nothing) for an
// unbound key.
bool pressKey(Frame& f, SDLKey sym);

#endif  // ORVANE_KEYS_H_
