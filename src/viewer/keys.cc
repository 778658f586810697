#include "viewer/keys.h"

#include <exception>
#include <iterator>

#include "platform/desktop.h"
#include "slideshow/serif.h"
#include "viewer/actions.h"
#include "viewer/viewer.h"

namespace orvane {

namespace {

void quit(Frame& f) { f.done = true; }
void pause(Frame& f) {
  f.serif.flipStop();
  // Awake while the slideshow plays; a paused one may let the screen blank.
  keepScreenAwake(!f.serif.paused());
}
void shorter(Frame& f) { f.serif.speedUp(); }
void longer(Frame& f) { f.serif.speedDown(); }
void fullScreen(Frame& f) { toggleFullScreen(f.view, f.console); }
// A key after the step in the same frame (s, c) acts on the picture now shown.
void next(Frame& f) {
  f.serif.next();
  takePicture(f);
}
void back(Frame& f) {
  f.serif.back();
  takePicture(f);
}

const KeyCommand kCommands[] = {
    {{{SDLK_q, "q"}, {SDLK_ESCAPE, "Escape"}}, "quit", quit},
    {{{SDLK_p, "p"}}, "pause or resume", pause},
    {{{SDLK_RIGHT, "Right"}}, "one second less between pictures (5 at the least)", shorter},
    {{{SDLK_LEFT, "Left"}}, "one second more between pictures", longer},
    {{{SDLK_f, "f"}}, "full screen on and off", fullScreen},
    {{{SDLK_n, "n"}, {SDLK_SPACE, "Space"}, {SDLK_PAGEDOWN, "Page Down"}},
     "the next picture now",
     next},
    {{{SDLK_BACKSPACE, "BackSpace"}, {SDLK_PAGEUP, "Page Up"}},
     "the picture shown before, from memory (up to 20)",
     back},
    {{{SDLK_s, "s"}},
     "save the shown picture's GIF into the save folder",
     saveAction,
     "Save failed"},
    {{{SDLK_c, "c"}}, "copy the address of the shown picture's page", clipAction, "Copy failed"},
};

}  // namespace

KeyCommands keyCommands() { return {std::begin(kCommands), std::end(kCommands)}; }

std::string keyNames(const KeyCommand& c) {
  std::string names;
  for (const Key& k : c.keys) {
    if (!k.name) break;
    if (!names.empty()) names += ", ";
    names += k.name;
  }
  return names;
}

const KeyCommand* findKey(SDLKey sym) {
  for (const KeyCommand& c : kCommands)
    for (const Key& k : c.keys)
      if (k.name && k.sym == sym) return &c;
  return nullptr;
}

bool pressKey(Frame& f, SDLKey sym) {
  const KeyCommand* k = findKey(sym);
  if (!k) return false;
  if (!k->failure) {
    k->action(f);
    return true;
  }
  try {
    k->action(f);
  } catch (const std::exception& e) {
    showFailure(f, k->failure, e.what());
  }
  return true;
}

void showFailure(Frame& f, const char* status, const std::string& text) {
  f.console(text);
  f.serif.setMsg(status);
  f.failed = text;
  f.failedUntil = clockOf(f).ticks() + kFailureTime;
}

}  // namespace orvane
