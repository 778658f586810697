#include "viewer/keys.h"

#include <iterator>

#include "slideshow/serif.h"
#include "viewer/actions.h"
#include "viewer/viewer.h"

namespace {

void quit(Frame& f) { f.done = true; }
void pause(Frame& f) { f.serif.flipStop(); }
void shorter(Frame& f) { f.serif.speedUp(); }
void longer(Frame& f) { f.serif.speedDown(); }
void fullScreen(Frame& f) { toggleFullScreen(f.view, f.console); }

const KeyBinding keyTable[] = {
    {SDLK_q, quit},      {SDLK_ESCAPE, quit},  {SDLK_p, pause},      {SDLK_RIGHT, shorter},
    {SDLK_LEFT, longer}, {SDLK_f, fullScreen}, {SDLK_c, clipAction}, {SDLK_s, saveAction},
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
  k->action(f);
  return true;
}
