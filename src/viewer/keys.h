// The keyboard commands: one table of commands, each with the keys that give
// it (SDL 1.2 key symbols and the names the user reads), what it does and its
// action. The key handler looks a key press up in it; --help prints it
// (options.cc); the manual page, README.md and the Windows README.txt list
// the same commands in the same words, which tests/viewer/keys_test.cc
// checks. Letter keys arrive as their lower-case symbol whatever the Shift
// state, and modifiers are not looked at, so Shift+q quits like q.
//
// An action gets the Frame (frame.h). To add a key, write a function
// `void act(Frame& f)` (in the module it belongs to, using f.im, f.serif,
// f.opts and f.console as it needs), add its row to the table in keys.cc and
// its entry to the documents the test names.
// Actions run on the display thread, outside the frame's drawing guard.
//
// An action that can fail in an ordinary way (a save, a copy) reports it by
// throwing a std::exception with the text for the console, and its row names
// the status shown for it: pressKey prints the text as one line and sets that
// message (red, for 500 ms) with the text small under it for a few seconds
// (showFailure), and the slideshow goes on. An exception from a
// row without a failure message ends the program with the top-level error
// report (a display that cannot be restored).
#ifndef ORVANE_VIEWER_KEYS_H_
#define ORVANE_VIEWER_KEYS_H_

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "viewer/frame.h"

namespace orvane {

struct Key {
  SDLKey sym = SDLK_UNKNOWN;
  const char* name = nullptr;  // as the documents name it: "q", "Escape", "Page Down"
};

struct KeyCommand {
  static constexpr std::size_t kMaxKeys = 3;
  Key keys[kMaxKeys];  // the keys that give it, first ones used
  const char* does;    // what it does, in the words of --help and the READMEs
  void (*action)(Frame& f);
  const char* failure = nullptr;  // the status after a failed action; null: none caught
};

// Every command, in the order the documents list them. Static storage.
struct KeyCommands {
  const KeyCommand* first;
  const KeyCommand* last;
  const KeyCommand* begin() const { return first; }
  const KeyCommand* end() const { return last; }
};
KeyCommands keyCommands();

// The command's key names joined as the documents write them: "n, Space, Page Down".
std::string keyNames(const KeyCommand& c);

// The command that `sym` gives, or null when the key is not bound.
const KeyCommand* findKey(SDLKey sym);

// Runs the action bound to `sym`, inside the guard its row asks for (above);
// returns false (and does nothing) for an unbound key.
bool pressKey(Frame& f, SDLKey sym);

// How long a failed action's text stays under its status, in ms.
inline constexpr uint32_t kFailureTime = 4000;

// A failed action: `text` as a console line, `status` as the message, and
// `text` as the reason line under it for kFailureTime (Frame::failed).
void showFailure(Frame& f, const char* status, const std::string& text);

}  // namespace orvane

#endif  // ORVANE_VIEWER_KEYS_H_
