#include "viewer/keys.h"

#include <exception>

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
  f.paused = !f.paused;
  keepScreenAwake(!f.paused);
}
void shorter(Frame& f) { f.serif.speedUp(); }
void longer(Frame& f) { f.serif.speedDown(); }
void fullScreen(Frame& f) { toggleFullScreen(f.view, f.console); }
// A key after the step in the same frame (s, c) acts on the picture now shown.
void next(Frame& f) {
  f.serif.next();
  f.im = f.serif.get();
}
void back(Frame& f) {
  f.serif.back();
  f.im = f.serif.get();
}

const KeyBinding keyTable[] = {
    {SDLK_q, quit},
    {SDLK_ESCAPE, quit},
    {SDLK_p, pause},
    {SDLK_RIGHT, shorter},
    {SDLK_LEFT, longer},
    {SDLK_f, fullScreen},
    {SDLK_n, next},
    {SDLK_SPACE, next},
    {SDLK_PAGEDOWN, next},
    {SDLK_BACKSPACE, back},
    {SDLK_PAGEUP, back},
    {SDLK_c, clipAction, "Copy failed"},
    {SDLK_s, saveAction, "Save failed"},
};

}  // namespace

const KeyBinding* findKey(SDLKey sym) {
  for (const KeyBinding& k : keyTable)
    if (k.sym == sym) return &k;
  return nullptr;
}

bool pressKey(Frame& f, SDLKey sym) {
  const KeyBinding* k = findKey(sym);
  if (!k) return false;
  if (!k->failure) {
    k->action(f);
    return true;
  }
  try {
    k->action(f);
  } catch (const std::exception& e) {
    f.console(e.what());
    f.serif.setMsg(k->failure);
  }
  return true;
}

}  // namespace orvane
