// The keyboard commands: a table of rows (SDL 1.2 key symbol -> action), looked
// up for every key press of a frame. Letter keys arrive as their lower-case
// symbol whatever the Shift state, and modifiers are not looked at, so Shift+q
// quits like q.
//
// An action gets the Frame (frame.h). To add a key, write a function
// `void act(Frame& f)` (in the module it belongs to, using f.im, f.serif,
// f.opts and f.console as it needs) and add its row to the table in keys.cc.
// Actions run on the display thread, outside the frame's drawing guard.
//
// An action that can fail in an ordinary way (a save, a copy) reports it by
// throwing a std::exception with the text for the console, and its row names
// the status shown for it: pressKey prints the text as one line and sets that
// message (red, for 500 ms), and the slideshow goes on. An exception from a
// row without a failure message ends the program with the top-level error
// report (a display that cannot be restored).
#ifndef ORVANE_VIEWER_KEYS_H_
#define ORVANE_VIEWER_KEYS_H_

#include <SDL.h>

#include "viewer/frame.h"

namespace orvane {

struct KeyBinding {
  SDLKey sym;
  void (*action)(Frame& f);
  const char* failure = nullptr;  // the status after a failed action; null: none caught
};

// The row for `sym`, or null when the key is not bound.
const KeyBinding* findKey(SDLKey sym);

// Runs the action bound to `sym`, inside the guard its row asks for (above);
// returns false (and does nothing) for an unbound key.
bool pressKey(Frame& f, SDLKey sym);

}  // namespace orvane

#endif  // ORVANE_VIEWER_KEYS_H_
